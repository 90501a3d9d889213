// Screen drawing of the patterns, the plot primitives, and the frame with
// its tics and graduations. Everything draws in fractions of the drawing
// surface (x from the left, y from the top), so that the main window, the
// printer page and a bitmap share one drawing.
#pragma once

#include <string>

#include "tlvr_realwin.h"

namespace vantor {

namespace rw = tlvr::realwin;

// The patterns of the store: those loaded and those calculations added after
// them (never beyond the store), and the points of one, never beyond its slots.
int last_pattern();
int points_of(int pattern);

// The full redraw of the main window (nothing while nothing is loaded).
void dessin();
// The complete plot on a surface whose painting pass the caller opened.
void plot_patterns(rw::Paint& surface);
void calcul_extrema();
void calcul_yextrema_range();
void trace_des_points(rw::Paint& surface);
void trace_3dlines(rw::Paint& surface);
void get_plot_features(int pattern);
void plot_3d_options(const std::string& sign);

// The texts inside the plot: the axis legends (the 2theta, time-of-flight
// and sin(theta)/lambda legends with their Greek letters) and the main title
// (centred when its x is negative); the file names of the shown patterns, one
// line each below the header, with a sample of each one's marker and line;
// the labels of the reflections (indices, positions, d-spacings) above the
// curves, at the top-left corner of each text.
void display_legendes(rw::Paint& surface);
void display_file_name(rw::Paint& surface);
void display_reflexion_text(rw::Paint& surface);
// The wavelength of the reflection labels: that of the pattern on screen when
// one is plotted, else of the first shown pattern (0, or pattern 1's when
// asked, when none is shown).
float labels_wavelength(bool pattern_1_when_none = false);
// The first point of pattern 1, from the second on, whose X exceeds x (the
// last point when none does); by bisection when pattern 1's X increases.
int first_point_beyond(float x, bool increasing);
bool pattern_1_increasing();
// A reflection's position in F12.4, with " [d = <d> A]" as asked (2theta
// data with a wavelength only; otherwise the position alone).
std::string reflection_position_text(float position, float lambda, bool show_position, bool show_d);

// Plot primitives at the current point (vp.pixel_X, vp.pixel_Y).
void trace_symbole(rw::Paint& surface, int marker, float size, int colour);
void plot_error_bar(rw::Paint& surface, float half_length);
void gestion_parties_cachees(rw::Paint& surface, int pattern);
void plot_polygone(rw::Paint& surface, int n, int pattern);
void filled_polygone(int pattern, int n, int i1, int i2);
void test_zone_exclue(int i, int pattern, bool& excluded);
void trace_zero_difference(rw::Paint& surface);
void trace_ligne_horizontale(rw::Paint& surface);
void trace_ligne_verticale(rw::Paint& surface);

// Frame, tics and graduations.
void new_graduations();
// Both in double: the graduations are multiples of a power of ten, which
// single precision would carry noise into (8999999488 for 9e9).
void graduations_automatiques(double& xmin, double& xmax, double& step, int& n, double& first, double& last);
void new_graduations_automatiques(double& xmin, double& xmax, double& step, int& n, double& first, double& last);
void new_trace_cadre(rw::Paint& surface);
void draw_extra_minor_tics(rw::Paint& surface, const std::string& axis, float spacing);
// The label of a graduation value with the decimals of its axis: a value no
// 32-bit integer or field of 16 columns holds is written in the fewest
// digits (of at most 15) that read as it.
std::string graduation_label(double value, int decimals);
// The most decimals determ_format gives the graduation values first + i step,
// i = from to n, at most max_decimals.
int axis_decimals(double first, double step, int from, int n, int max_decimals);
// Where graduation i of the value lies from the frame's first edge, for a
// frame `extent` long: i / nb of it when both ends are automatic, else by
// the value's place in the zoom range.
float graduation_position(int i, bool automatic_ends, float value, float zoom_min, float delta, float extent,
                          int nb);

// The world-to-window transform of the plot.
float window_x(float x);
float window_y(float y);

}  // namespace vantor
