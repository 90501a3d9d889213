// What the units of the kit's graphs share: plot units to graphics units and
// fractions, items cut by the clipping option, texts and lines in graphics
// units, tick labels, the data-set styles and colours of a graph.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit::detail {

void to_graphics(const Draw_Target& t, float x, float y, float& gx, float& gy);
QPointF plot_fraction(const Draw_Target& t, float x, float y);
void add_clipped(Draw_Target& t, Draw_Item item);
void add_text(Draw_Target& t, float gx, float gy, const std::string& text, char justify, float rotation);
void add_line(Draw_Target& t, float gx1, float gy1, float gx2, float gy2);
std::string tick_label(double value, double step);
// Polylines through the points 0 .. n - 1, cut by the clipping option; a
// point without a place (nullopt) ends one line and the next begins after it.
void add_polyline_runs(Draw_Target& t, std::size_t n, const std::function<std::optional<QPointF>(std::size_t)>& point);
// Height of the text in graphics units of the y direction.
float text_height(const Draw_Target& t);

// The style of data set `set` from 1 (the kit's when it has none).
Plot_Set_Style set_style(const Draw_Target& t, int set);
// The style record of a set, made when missing; null for a set below 1.
Plot_Set_Style* set_style_record(Draw_Target& t, int set);
// 3-D graphs: a point of the box (-0.5 .. 0.5 along axis 1, axis 2 and the
// vertical) in graphics units with its depth (larger is farther), or as a
// fraction of the target; the ticks and numbers of one axis of the box
// (1 axis 1, 2 axis 2, 3 the vertical).
struct Box_Point_Fraction {
  QPointF at;
  double depth;
};
void box_to_graphics(const Draw_Target& t, double a, double b, double c, float& gx, float& gy, double* depth);
Box_Point_Fraction box_fraction(const Draw_Target& t, double a, double b, double c);
void draw_box_axis(Draw_Target& t, int axis, bool ticks, bool numbers);

// Picture files of a target: the lower-case extension of a file name, BMP
// and SVG (set ErrFileAccess and give false on failure).
std::string lower_extension(const std::string& filename);
bool write_image_bmp(const QImage& image, const std::string& filename);
bool write_target_svg(const Draw_Target& target, int width, int height, const std::string& filename);

// The selected GL target: its context made current with its frame bound
// (false when there is none), the drawing target it shows on (null for a
// dialog field), and its frame shown on that target or field (only when
// that is `only`, unless null).
bool gl_make_current(int& width, int& height);
Draw_Target* gl_draw_target();
void gl_show_frame(const Draw_Target* only);

// The outlines of a text in the kit's family 101-104, one character cell a
// unit high, reading along +x from the origin (alignment 0), about it (1) or
// up to it (2), y up; each a closed polygon without the closing repeat.
std::vector<std::vector<QPointF>> text_outlines(const std::string& text, int family, int alignment);

// A colour between two kit colours, t from 0 (a) to 1 (b).
QColor blend(int a, int b, float t);

}  // namespace tlvr::gui_kit::detail
