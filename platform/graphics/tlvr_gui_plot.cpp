// Presentation graphics, XY subset: a plot area in graphics units with user
// units over it, data sets drawn as markers or polylines, the frame, axes
// with tick marks and numbers, axis titles, the plot title, lines and
// rectangles in user units, and the conversion between the two unit systems.
#include <algorithm>  // max
#include <cctype>  // toupper
#include <cmath>
#include <cstdio>  // snprintf
#include <functional>
#include <optional>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

namespace detail {

void to_graphics(const Draw_Target& t, float x, float y, float& gx, float& gy) {
  const auto& a = t.plot_area;
  const auto& u = t.plot_units;
  float ux = u[2] - u[0], uy = u[3] - u[1];
  if (ux == 0.0f) ux = 1.0f;
  if (uy == 0.0f) uy = 1.0f;
  gx = a[0] + (x - u[0]) / ux * (a[2] - a[0]);
  gy = a[1] + (y - u[1]) / uy * (a[3] - a[1]);
}

QPointF plot_fraction(const Draw_Target& t, float x, float y) {
  float gx = 0.0f, gy = 0.0f;
  to_graphics(t, x, y, gx, gy);
  return to_fraction(t, gx, gy);
}

// Items in user units are cut at the frame of the plot area, at the
// graphics area or nowhere, as the clipping option says.
void add_clipped(Draw_Target& t, Draw_Item item) {
  if (t.graph.clip == 'N') {
    add_item(t, std::move(item));
    return;
  }
  QPointF low = to_fraction(t, t.plot_area[0], t.plot_area[1]);
  QPointF high = to_fraction(t, t.plot_area[2], t.plot_area[3]);
  if (t.graph.clip == 'G') {
    low = QPointF(t.area[0], t.area[1]);
    high = QPointF(t.area[2], t.area[3]);
  }
  item.clip = true;
  item.clip_rect = {static_cast<float>(low.x()), static_cast<float>(low.y()), static_cast<float>(high.x()),
                    static_cast<float>(high.y())};
  add_item(t, std::move(item));
}

void add_text(Draw_Target& t, float gx, float gy, const std::string& text, char justify, float rotation) {
  Draw_Style keep = t.style;
  t.style.justify = justify;
  t.style.rotation = rotation;
  Draw_Item item;
  item.shape = ShapeText;
  item.points = {to_fraction(t, gx, gy)};
  item.text = text;
  item.char_pixels_fraction = t.style.char_height * (t.area[3] - t.area[1]);
  add_item(t, std::move(item));
  t.style = keep;
}

void add_line(Draw_Target& t, float gx1, float gy1, float gx2, float gy2) {
  Draw_Item item;
  item.shape = ShapeLine;
  item.points = {to_fraction(t, gx1, gy1), to_fraction(t, gx2, gy2)};
  add_item(t, std::move(item));
}

std::string tick_label(double value, double step) {
  char buffer[64];
  double a = std::fabs(value);
  if (a != 0.0 && (a >= 1e6 || a < 1e-4)) {
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
  } else {
    int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 10), value);
  }
  return buffer;
}

void add_polyline_runs(Draw_Target& t, std::size_t n, const std::function<std::optional<QPointF>(std::size_t)>& point) {
  Draw_Item run;
  run.shape = ShapePolyline;
  auto flush = [&] {
    if (run.points.size() >= 2) add_clipped(t, run);
    run.points.clear();
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (std::optional<QPointF> p = point(i)) run.points.push_back(*p);
    else flush();
  }
  flush();
}

// Height of the text in graphics units of the y direction.
float text_height(const Draw_Target& t) { return t.style.char_height * (t.units[3] - t.units[1]); }

}  // namespace detail

using namespace detail;

namespace {

// A line or rectangle between two points in user units, cut at the frame.
void add_clipped_shape(int shape, float x1, float y1, float x2, float y2) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Draw_Item item;
  item.shape = shape;
  item.points = {plot_fraction(*t, x1, y1), plot_fraction(*t, x2, y2)};
  add_clipped(*t, std::move(item));
}

// Every how many ticks a number stands, so that the numbers of an axis do
// not run into one another at the target's size: 1, 2, 5, 10 ... ticks, the
// numbers keeping a gap of a third of their size (a digit is taken as 0.6 of
// the text height wide).
int numbered_tick_interval(const Draw_Target& t, const std::vector<double>& values, double step, bool x_axis) {
  int width = 1, height = 1;
  target_pixels(width, height);
  const auto& u = t.plot_units;
  const auto& a = t.plot_area;
  const double unit_span = x_axis ? u[2] - u[0] : u[3] - u[1];
  if (values.size() < 2 || unit_span == 0.0) return 1;
  // Pixels between two ticks, and the pixels a number takes along the axis.
  const double graphics_span = x_axis ? t.units[2] - t.units[0] : t.units[3] - t.units[1];
  const double area_pixels = x_axis ? (t.area[2] - t.area[0]) * width : (t.area[3] - t.area[1]) * height;
  const double tick_pixels =
      std::fabs(step / unit_span * (x_axis ? a[2] - a[0] : a[3] - a[1]) / graphics_span * area_pixels);
  const double text_pixels = t.style.char_height * (t.area[3] - t.area[1]) * height;
  std::size_t longest = 0;
  for (double v : values) longest = std::max(longest, tick_label(v, step).size());
  const double needed = (x_axis ? 0.6 * text_pixels * static_cast<double>(longest) : text_pixels) * 4.0 / 3.0;
  for (int every : {1, 2, 5, 10, 20, 50, 100})
    if (every * tick_pixels >= needed) return every;
  return 100;
}

// Tick marks ("T") and numbers ("N") along the bottom (x) or the left (y)
// side of the plot area; the numbers of every tick, or of every second or
// fifth ... where they would run into one another.
void draw_axis(const std::string& options, bool x_axis) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  bool ticks = options.find_first_of("Tt") != std::string::npos;
  bool numbers = options.find_first_of("Nn") != std::string::npos;
  if (t->graph.box3d) {
    draw_box_axis(*t, x_axis ? 1 : 2, ticks, numbers);
    return;
  }
  const auto& a = t->plot_area;
  const auto& u = t->plot_units;
  float length = 0.015f * (x_axis ? t->units[3] - t->units[1] : t->units[2] - t->units[0]);
  std::vector<double> values = x_axis ? axis_ticks(u[0], u[2]) : axis_ticks(u[1], u[3]);
  double step = values.size() >= 2 ? values[1] - values[0] : 1.0;
  const int every = numbers ? numbered_tick_interval(*t, values, step, x_axis) : 1;
  for (double v : values) {
    const bool numbered = numbers && std::llround(v / step) % every == 0;
    float gx = 0.0f, gy = 0.0f;
    float value = static_cast<float>(v);
    to_graphics(*t, x_axis ? value : u[0], x_axis ? u[1] : value, gx, gy);
    if (x_axis) {
      if (ticks) add_line(*t, gx, a[1], gx, a[1] + length);
      if (numbered) add_text(*t, gx, a[1] - 1.3f * text_height(*t), tick_label(v, step), t->graph.x_scale_angle == 0.0f ? 'C' : (t->graph.x_scale_angle > 0.0f ? 'R' : 'L'), t->graph.x_scale_angle);
    } else {
      if (ticks) add_line(*t, a[0], gy, a[0] + length, gy);
      if (numbered)
        add_text(*t, a[0] - 0.01f * (t->units[2] - t->units[0]), gy - 0.35f * text_height(*t), tick_label(v, step),
                 'R', t->graph.y_scale_angle);
    }
  }
}

}  // namespace

std::vector<double> axis_ticks(double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high)) return {};
  if (high < low) std::swap(low, high);
  double span = high - low;
  if (span <= 0.0) return {low};
  double raw = span / 10.0;
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double n = raw / magnitude;
  double step = (n <= 1.0 ? 1.0 : n <= 2.0 ? 2.0 : n <= 5.0 ? 5.0 : 10.0) * magnitude;
  std::vector<double> ticks;
  double first = std::ceil(low / step - 1e-9);
  for (double k = first;; k += 1.0) {
    double v = k * step;
    if (v > high + 1e-9 * step) break;
    ticks.push_back(std::fabs(v) < 1e-12 * step ? 0.0 : v);
  }
  return ticks;
}

void IPgArea(float x1, float y1, float x2, float y2) {
  if (Draw_Target* t = current_target_or_error()) t->plot_area = {x1, y1, x2, y2};
}

void IPgUnits(float xmin, float ymin, float xmax, float ymax) {
  if (Draw_Target* t = current_target_or_error()) t->plot_units = {xmin, ymin, xmax, ymax};
}

void IPgNewPlot(int nsets) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  t->sets.assign(static_cast<std::size_t>(std::max(0, nsets)), Plot_Set_Style{});
}

void IPgStyle(int set, int marker, int line, int colour) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  if (set < 1) {
    set_error(ErrOutOfRange);
    return;
  }
  if (static_cast<std::size_t>(set) > t->sets.size()) t->sets.resize(static_cast<std::size_t>(set));
  t->sets[static_cast<std::size_t>(set - 1)] = Plot_Set_Style{marker, line, colour};
}

void IPgXYPairs(const std::vector<float>& x, const std::vector<float>& y, int set) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style style;
  if (set >= 1 && static_cast<std::size_t>(set) <= t->sets.size()) style = t->sets[static_cast<std::size_t>(set - 1)];
  Draw_Style keep = t->style;
  t->style.colour = colour_of(style.colour);
  t->style.exclusive_or = false;
  if (style.line_type >= 0) t->style.line_type = style.line_type;
  std::size_t n = std::min(x.size(), y.size());
  if (style.line != PgNoLine) {
    // A point that is not a number breaks the polyline.
    add_polyline_runs(*t, n, [&](std::size_t i) -> std::optional<QPointF> {
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return std::nullopt;
      return plot_fraction(*t, x[i], y[i]);
    });
  }
  if (style.marker != PgNoMarker) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
      Draw_Item item;
      item.shape = ShapeMarker;
      item.marker = style.marker;
      item.points = {plot_fraction(*t, x[i], y[i])};
      add_clipped(*t, std::move(item));
    }
  }
  t->style = keep;
}

void IPgBorder() {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Draw_Style keep = t->style;
  t->style.fill = FillOutline;
  Draw_Item item;
  item.shape = ShapeRectangle;
  item.points = {to_fraction(*t, t->plot_area[0], t->plot_area[1]), to_fraction(*t, t->plot_area[2], t->plot_area[3])};
  add_item(*t, std::move(item));
  t->style = keep;
}

void IPgXScale(const std::string& options) { draw_axis(options, true); }

void IPgYScale(const std::string& options) { draw_axis(options, false); }

void IPgXLabel(const std::string& text, char justify) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  const auto& a = t->plot_area;
  bool right = justify == 'R' || justify == 'r';
  add_text(*t, right ? a[2] : 0.5f * (a[0] + a[2]), a[1] - 2.6f * text_height(*t), text, right ? 'R' : 'C', 0.0f);
}

void IPgYLabel(const std::string& text) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  const auto& a = t->plot_area;
  float gx = a[0] - 0.09f * (t->units[2] - t->units[0]);
  add_text(*t, gx, 0.5f * (a[1] + a[3]), text, 'C', 90.0f);
}

void IPgTitle(const std::string& text, char justify) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  const auto& a = t->plot_area;
  char j = static_cast<char>(std::toupper(static_cast<unsigned char>(justify)));
  float gx = j == 'L' ? a[0] : (j == 'R' ? a[2] : 0.5f * (a[0] + a[2]));
  add_text(*t, gx, a[3] + 0.6f * text_height(*t), text, j == 'L' || j == 'R' ? j : 'C', 0.0f);
}

void IPgJoin(float x1, float y1, float x2, float y2) { add_clipped_shape(ShapeLine, x1, y1, x2, y2); }

void IPgRectangle(float x1, float y1, float x2, float y2) { add_clipped_shape(ShapeRectangle, x1, y1, x2, y2); }

void IPgUnitsToGrUnits(float x, float y, float& gx, float& gy) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  to_graphics(*t, x, y, gx, gy);
}

void IPgUnitsFromGrUnits(float gx, float gy, float& x, float& y) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  const auto& a = t->plot_area;
  const auto& u = t->plot_units;
  float ax = a[2] - a[0], ay = a[3] - a[1];
  if (ax == 0.0f) ax = 1.0f;
  if (ay == 0.0f) ay = 1.0f;
  x = u[0] + (gx - a[0]) / ax * (u[2] - u[0]);
  y = u[1] + (gy - a[1]) / ay * (u[3] - u[1]);
}

}  // namespace tlvr::gui_kit
