// Graph kinds of the presentation graphics: new graphs with their data-set
// styles, error bars, histograms, polar and pie graphs, keys, the slant of
// axis numbers, y-axis title positions and the clipping option.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

namespace detail {

// Sets are numbered from 1. A number outside the stored records yields a default style without
// raising an error, so drawing code can ask for a set that was never styled. The result is a copy;
// changes to it don't reach the target.
Plot_Set_Style set_style(const Draw_Target& t, int set) {
  if (set >= 1 && static_cast<std::size_t>(set) <= t.sets.size()) return t.sets[static_cast<std::size_t>(set - 1)];
  return Plot_Set_Style{};
}

// The writing counterpart of set_style: a set past the end makes the list grow, with default
// records filling the gap, while a number below 1 sets the error and gives null. The pointer
// refers into the vector, so use it before anything resizes or reassigns the sets.
Plot_Set_Style* set_style_record(Draw_Target& t, int set) {
  if (set < 1) {
    set_error(ErrOutOfRange);
    return nullptr;
  }
  if (static_cast<std::size_t>(set) > t.sets.size()) t.sets.resize(static_cast<std::size_t>(set));
  return &t.sets[static_cast<std::size_t>(set - 1)];
}

QColor blend(int a, int b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  QColor ca = colour_of(a), cb = colour_of(b);
  // Rounds to the nearest integer instead of truncating: from 0 to 255 at t = 0.5 the mix is
  // 127.5, which becomes 128.
  auto mix = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
  return QColor(mix(ca.red(), cb.red()), mix(ca.green(), cb.green()), mix(ca.blue(), cb.blue()));
}

}  // namespace detail

using namespace detail;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Width over height of the current target in pixels, so that discs stay round.
double pixel_aspect() {
  int w = 1, h = 1;
  target_pixels(w, h);
  return static_cast<double>(w) / static_cast<double>(std::max(1, h));
}

// A shape of the points in a colour, cut by the clipping option.
void add_coloured(Draw_Target& t, int shape, std::vector<QPointF> points, const QColor& colour, int fill = FillOutline,
                  int marker = 0) {
  // Colour and fill travel through the target's style, not through the item, so they must be in
  // place before add_clipped runs. The caller's style is put back afterwards.
  Draw_Style keep = t.style;
  t.style.colour = colour;
  t.style.fill = fill;
  t.style.exclusive_or = false;
  Draw_Item item;
  item.shape = shape;
  item.points = std::move(points);
  item.marker = marker;
  add_clipped(t, std::move(item));
  t.style = keep;
}

void add_polygon(Draw_Target& t, std::vector<QPointF> points, const QColor& colour, bool solid) {
  add_coloured(t, ShapePolygon, std::move(points), colour, solid ? FillSolid : FillOutline);
}

// A filled shape in its second colour with its outline in the first.
void add_filled_outlined(Draw_Target& t, const std::vector<QPointF>& points, const Plot_Set_Style& s) {
  // The solid area goes in before the outline, so the outline isn't covered by it. Without a solid
  // fill only the outline is added and colour2 goes unused.
  if (s.fill == FillSolid) add_polygon(t, points, colour_of(s.colour2), true);
  add_polygon(t, points, colour_of(s.colour), false);
}

void add_marker_at(Draw_Target& t, const QPointF& at, const Plot_Set_Style& s) {
  // With the flag on, the set's chosen symbol is used. Otherwise its stored marker counts, and a
  // cross replaces "no marker", so callers that want nothing drawn must test for that themselves.
  int marker = s.marker_flag ? s.symbol : (s.marker == PgNoMarker ? MarkerCross : s.marker);
  add_coloured(t, ShapeMarker, {at}, colour_of(s.colour), t.style.fill, marker);
}

void add_segments(Draw_Target& t, std::vector<QPointF> points, const QColor& colour) {
  // A single point can't form a segment, so shorter lists add nothing.
  if (points.size() >= 2) add_coloured(t, ShapeSegments, std::move(points), colour);
}

}  // namespace

// Starts a graph by replacing its description and all set styles. Negative counts become 0. The
// axis number angles and the clipping option are not touched and carry over from the previous
// graph.
void IPgNewGraph(int kind, int nsets, int nvalues, int ny, int options) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Pg_Graph_State& g = t->graph;
  g.kind = kind;
  g.nsets = std::max(0, nsets);
  g.nvalues = std::max(0, nvalues);
  g.ny = std::max(0, ny);
  g.options = options;
  g.levels.clear();
  g.box3d = false;
  Plot_Set_Style start;
  start.marker = PgNoMarker;
  start.line = PgSolidLine;
  // This discards every earlier record, so IPgStyle and IPgMarker calls meant for the new graph
  // have to come after it.
  t->sets.assign(static_cast<std::size_t>(g.nsets), start);
}

int InfoPgGraph(int item) {
  Draw_Target* t = current_target_or_error();
  if (!t) return 0;
  const Pg_Graph_State& g = t->graph;
  switch (item) {
    case 1: return g.kind;
    case 2: return g.nsets;
    case 3: return g.nvalues;
    case 4: return g.ny;
    case 5: return g.options;
    // An unknown item also returns 0, which is a valid count too; only the error tells the two
    // apart.
    default: set_error(ErrOutOfRange); return 0;
  }
}

void IPgStyle(int set, int marker_flag, int line, int fill, int colour1, int colour2) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style* s = set_style_record(*t, set);
  if (!s) return;
  s->marker_flag = marker_flag == PgMarkerFlag;
  // Takes the symbol already on record, while IPgMarker refreshes the marker when the flag is on.
  // The two calls therefore give the same result in either order.
  s->marker = s->marker_flag ? s->symbol : PgNoMarker;
  s->line = line < 0 ? PgNoLine : PgSolidLine;
  // The -1 means "no type of its own": drawing code applies a line type only when it is 0 or more.
  s->line_type = line < 0 ? -1 : std::clamp(line, static_cast<int>(SolidLine), static_cast<int>(DotDashLine));
  s->fill = fill == 1 ? FillSolid : FillOutline;
  s->colour = colour1;
  s->colour2 = colour2;
}

void IPgMarker(int set, int marker) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style* s = set_style_record(*t, set);
  if (!s) return;
  s->symbol = std::clamp(marker, static_cast<int>(MarkerCross), static_cast<int>(MarkerCircle));
  // Without the flag the symbol is just remembered, until IPgStyle turns markers on for the set.
  if (s->marker_flag) s->marker = s->symbol;
}

void IPgErrorBars(const std::vector<float>& x, const std::vector<float>& low, const std::vector<float>& high, int set) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style s = set_style(*t, set);
  std::size_t n = std::min({x.size(), low.size(), high.size()});
  // Caps a hundredth of the plot area wide on either side.
  float cap = 0.01f * (t->plot_units[2] - t->plot_units[0]);
  std::vector<QPointF> bars;
  // Each point gives three segments of two ends: the bar itself and a cap at both low and high.
  bars.reserve(6 * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(low[i]) || !std::isfinite(high[i])) continue;
    bars.push_back(plot_fraction(*t, x[i], low[i]));
    bars.push_back(plot_fraction(*t, x[i], high[i]));
    for (float y : {low[i], high[i]}) {
      // On an x axis from 0 to 200 the cap is 2, so a point at x = 50 gets caps from 48 to 52.
      bars.push_back(plot_fraction(*t, x[i] - cap, y));
      bars.push_back(plot_fraction(*t, x[i] + cap, y));
    }
  }
  add_segments(*t, std::move(bars), colour_of(s.colour));
}

void IPgHistogram(const std::vector<float>& x, const std::vector<float>& y, int set) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style s = set_style(*t, set);
  std::size_t n = std::min(x.size(), y.size());
  // Bars stand on zero when the axis reaches down to it, otherwise on the lower axis limit: limits
  // -5 to 10 give base 0, limits 2 to 10 give base 2.
  float base = std::max(0.0f, std::min(t->plot_units[1], t->plot_units[3]));
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    // Each bar reaches half way to its neighbours.
    float left = i > 0 ? 0.5f * (x[i] - x[i - 1]) : (n > 1 ? 0.5f * (x[1] - x[0]) : 0.5f);
    // The last bar has no right neighbour and reuses its left half-width; a lone bar is 1 unit
    // wide. For x = 1, 2, 4 the bars span 0.5 to 1.5, 1.5 to 3 and 3 to 5.
    float right = i + 1 < n ? 0.5f * (x[i + 1] - x[i]) : left;
    float x1 = x[i] - left, x2 = x[i] + right;
    std::vector<QPointF> bar = {plot_fraction(*t, x1, base), plot_fraction(*t, x2, base),
                                plot_fraction(*t, x2, y[i]), plot_fraction(*t, x1, y[i])};
    add_filled_outlined(*t, bar, s);
  }
}

void IPgPolar(const std::vector<float>& r, const std::vector<float>& theta, int set) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style s = set_style(*t, set);
  const auto& a = t->plot_area;
  QPointF low = to_fraction(*t, a[0], a[1]), high = to_fraction(*t, a[2], a[3]);
  QPointF centre = (low + high) / 2.0;
  double aspect = pixel_aspect();
  // Radius of the plot area in fractions of the target's height.
  double reach = 0.5 * std::min(std::fabs(high.y() - low.y()), std::fabs(high.x() - low.x()) * aspect);
  // The larger magnitude of the two horizontal limits maps to the full radius. If both are 0, a
  // radius of 1 avoids dividing by zero.
  float rmax = std::max(std::fabs(t->plot_units[0]), std::fabs(t->plot_units[2]));
  if (rmax <= 0.0f) rmax = 1.0f;
  std::vector<QPointF> points;
  std::size_t n = std::min(r.size(), theta.size());
  for (std::size_t i = 0; i < n; ++i) {
    // A skipped point leaves no gap: the polyline joins the points on either side of it.
    if (!std::isfinite(r[i]) || !std::isfinite(theta[i])) continue;
    double angle = theta[i] * Pi / 180.0;
    double q = r[i] / rmax * reach;
    // q is measured in target heights, so the horizontal part is divided by the aspect. On 800 by
    // 400 pixels, q = 0.3 is 120 pixels both ways: 0.15 of the width and 0.3 of the height.
    points.emplace_back(centre.x() + q * std::cos(angle) / aspect, centre.y() + q * std::sin(angle));
  }
  // The style is set here directly, not through add_coloured, because the line needs its line type
  // as well as its colour.
  Draw_Style keep = t->style;
  t->style.colour = colour_of(s.colour);
  t->style.exclusive_or = false;
  if (s.line_type >= 0) t->style.line_type = s.line_type;
  if (s.line != PgNoLine && points.size() >= 2) {
    Draw_Item line;
    line.shape = ShapePolyline;
    line.points = points;
    add_clipped(*t, std::move(line));
  }
  t->style = keep;
  if (s.marker_flag)
    for (const QPointF& p : points) add_marker_at(*t, p, s);
}

void IPgPieChart(const std::vector<float>& values) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  double total = 0.0;
  for (float v : values)
    if (std::isfinite(v) && v > 0.0f) total += v;
  // With no positive value there is nothing to share out, and the division by the total below
  // would fail.
  if (total <= 0.0) return;
  const auto& a = t->plot_area;
  QPointF low = to_fraction(*t, a[0], a[1]), high = to_fraction(*t, a[2], a[3]);
  QPointF centre = (low + high) / 2.0;
  double aspect = pixel_aspect();
  double radius = 0.5 * std::min(std::fabs(high.y() - low.y()), std::fabs(high.x() - low.x()) * aspect);
  double start = 0.0;  // fraction of the turn, clockwise from 12 o'clock
  for (std::size_t k = 0; k < values.size(); ++k) {
    double v = std::isfinite(values[k]) && values[k] > 0.0f ? values[k] : 0.0;
    if (v <= 0.0) continue;
    // Values 1 and 3 total 4, so the first slice runs from 0 to 0.25 of the turn and the second
    // from 0.25 to 1.
    double end = start + v / total;
    std::vector<QPointF> slice = {centre};
    // The arc gets 128 steps for a full turn, so a quarter takes 32; thin slices still get 2.
    int steps = std::max(2, static_cast<int>(std::ceil((end - start) * 128)));
    for (int i = 0; i <= steps; ++i) {
      double f = start + (end - start) * i / steps;
      // Turns the clockwise fraction into an ordinary angle: 0 gives 90 degrees, the top, and 0.25
      // gives 0 degrees, the right.
      double angle = Pi / 2.0 - 2.0 * Pi * f;
      slice.emplace_back(centre.x() + radius * std::cos(angle) / aspect, centre.y() + radius * std::sin(angle));
    }
    // The style follows the value's index, not the count of slices drawn, so a skipped value
    // doesn't shift the colours of later ones.
    Plot_Set_Style s = set_style(*t, static_cast<int>(k) + 1);
    Plot_Set_Style solid = s;
    // add_filled_outlined fills only solid styles, so the copy is forced to solid while the stored
    // set keeps its own fill.
    solid.fill = FillSolid;
    add_filled_outlined(*t, slice, solid);
    start = end;
  }
}

void IPgXScaleAngle(float degrees) {
  if (Draw_Target* t = current_target_or_error()) t->graph.x_scale_angle = degrees;
}

void IPgYScaleAngle(float degrees) {
  if (Draw_Target* t = current_target_or_error()) t->graph.y_scale_angle = degrees;
}

void IPgYLabelPosition(const std::string& text, const std::string& position) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // The first letter picks top, centre or bottom, the second vertical letters, reading downwards
  // (L) or reading upwards (R). Case is ignored, missing letters count as C and R, and further
  // letters have no effect.
  char place = position.size() >= 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(position[0]))) : 'C';
  char turn = position.size() >= 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(position[1]))) : 'R';
  if ((place != 'T' && place != 'C' && place != 'B') || (turn != 'V' && turn != 'L' && turn != 'R')) {
    set_error(ErrOutOfRange);
    return;
  }
  const auto& a = t->plot_area;
  float gx = a[0] - 0.09f * (t->units[2] - t->units[0]);
  float h = text_height(*t);
  if (turn == 'V') {
    // One letter a line, the column starting at the top, the centre or
    // ending at the bottom of the left side.
    float step = 1.1f * h;
    float total = step * static_cast<float>(text.size());
    // With text height 1, a plot area from 0 to 10 and four letters, the column is 4.4 high and
    // starts at 9, 6.2 or 3.4. In the last case the fourth letter lands at 0.1, just above the
    // bottom.
    float top = place == 'T' ? a[3] - h : (place == 'C' ? 0.5f * (a[1] + a[3]) + 0.5f * total - h : a[1] + total - h);
    for (std::size_t i = 0; i < text.size(); ++i)
      add_text(*t, gx, top - step * static_cast<float>(i), std::string(1, text[i]), 'C', 0.0f);
    return;
  }
  float angle = turn == 'R' ? 90.0f : -90.0f;
  // Reading upwards the text starts at its reference point; the justification
  // puts its start, middle or end at the bottom, centre or top.
  float gy = place == 'T' ? a[3] : (place == 'C' ? 0.5f * (a[1] + a[3]) : a[1]);
  // Keeps the text alongside the plot area. At the top, upward text must end there (R) and
  // downward text start there (L); at the bottom it is the other way round.
  char justify = place == 'C' ? 'C' : ((place == 'T') == (turn == 'R') ? 'R' : 'L');
  add_text(*t, gx, gy, text, justify, angle);
}

void IPgClipRectangle(const std::string& option) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  char c = option.empty() ? 'P' : static_cast<char>(std::toupper(static_cast<unsigned char>(option[0])));
  if (c != 'P' && c != 'G' && c != 'N') {
    set_error(ErrOutOfRange);
    return;
  }
  t->graph.clip = c;
}

void IPgKeySingle(int set, float gx, float gy, const std::string& text) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  Plot_Set_Style s = set_style(*t, set);
  float w = 0.04f * (t->units[2] - t->units[0]);
  float h = text_height(*t);
  char keep_clip = t->graph.clip;
  // Clipping is off while the sample is drawn, since a key may lie outside the plot area.
  t->graph.clip = 'N';
  // Sets shown as areas get a filled box as their sample; others get a short line, a marker or
  // both.
  if (s.fill == FillSolid || t->graph.kind == PgHistogram || t->graph.kind == PgPieChart ||
      t->graph.kind == PgGridGraph) {
    std::vector<QPointF> box = {to_fraction(*t, gx, gy), to_fraction(*t, gx + w, gy),
                                to_fraction(*t, gx + w, gy + h), to_fraction(*t, gx, gy + h)};
    Plot_Set_Style solid = s;
    solid.fill = FillSolid;
    // A set without a solid fill has its box filled in its first colour, so the sample shows the
    // colour its outlines have.
    if (s.fill != FillSolid) solid.colour2 = s.colour;
    add_filled_outlined(*t, box, solid);
  } else {
    if (s.line != PgNoLine) {
      Draw_Style keep = t->style;
      t->style.colour = colour_of(s.colour);
      if (s.line_type >= 0) t->style.line_type = s.line_type;
      add_line(*t, gx, gy + 0.5f * h, gx + w, gy + 0.5f * h);
      t->style = keep;
    }
    // The test is needed here because add_marker_at would draw a cross for a set without a marker.
    if (s.marker != PgNoMarker) add_marker_at(*t, to_fraction(*t, gx + 0.5f * w, gy + 0.5f * h), s);
  }
  t->graph.clip = keep_clip;
  add_text(*t, gx + 1.3f * w, gy + 0.1f * h, text, 'L', 0.0f);
}

void IPgKeyAll(const std::vector<std::string>& texts, float x1, float y1, float x2, float y2) {
  Draw_Target* t = current_target_or_error();
  if (!t || texts.empty()) return;
  // The two corners may be given in either order.
  float top = std::max(y1, y2), bottom = std::min(y1, y2);
  float left = std::min(x1, x2), right = std::max(x1, x2);
  float row = (top - bottom) / static_cast<float>(texts.size());
  // The square is limited by both the row height and the key's width. A key 8 wide and 4 high with
  // four texts has rows of 1 and squares of 0.8.
  float box = std::min(0.25f * (right - left), 0.8f * row);
  char keep_clip = t->graph.clip;
  t->graph.clip = 'N';
  for (std::size_t k = 0; k < texts.size(); ++k) {
    Plot_Set_Style s = set_style(*t, static_cast<int>(k) + 1);
    // Rows run downwards from the top, and y is the lower edge of the row: in that key the first
    // is at 3 above the bottom, the last on the bottom itself.
    float y = top - row * static_cast<float>(k + 1);
    std::vector<QPointF> square = {to_fraction(*t, left, y), to_fraction(*t, left + box, y),
                                   to_fraction(*t, left + box, y + box), to_fraction(*t, left, y + box)};
    add_polygon(*t, square, colour_of(s.colour), true);
    add_polygon(*t, square, QColor(0, 0, 0), false);
    add_text(*t, left + 1.3f * box, y + 0.2f * box, texts[k], 'L', 0.0f);
  }
  t->graph.clip = keep_clip;
}

}  // namespace tlvr::gui_kit
