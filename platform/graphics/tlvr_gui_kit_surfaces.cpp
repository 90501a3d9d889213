// 3-D graphs of the presentation graphics: a box over the plot units and the
// z units seen from a rotation and an elevation (orthographic), surfaces of
// grids painted far facets first, 3-D curves, and the scales along the
// box's front edges and its vertical edge.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Box_Point {
  double a, b, c;  // -0.5 .. 0.5 along axis 1, axis 2 and the vertical
};

// Cosines and sines of the rotation (cr, sr) and the elevation (ce, se), worked out once so that
// projecting many points needs no further trigonometry.
struct View {
  double cr, sr, ce, se;
};

View view_of(const Pg_Graph_State& g) {
  double r = g.rotation * Pi / 180.0, e = std::clamp(static_cast<double>(g.elevation), -90.0, 90.0) * Pi / 180.0;
  return {std::cos(r), std::sin(r), std::cos(e), std::sin(e)};
}

// Screen across, screen up, and depth (larger is farther from the viewer).
void project(const View& v, const Box_Point& p, double& u, double& s, double& depth) {
  // Turns the floor by the rotation, then tilts it by the elevation; w is the distance into the
  // box before the tilt. At elevation 0, s is the height c and depth is w; at 90 the view is
  // straight down, s is w and a higher point is nearer.
  u = p.a * v.cr + p.b * v.sr;
  double w = -p.a * v.sr + p.b * v.cr;
  s = p.c * v.ce + w * v.se;
  depth = w * v.ce - p.c * v.se;
}

// Maps low..high to -0.5..0.5, so 10 in 0..10 gives 0.5. Reversed limits work, values outside the
// limits land outside the box, and equal limits put everything at the centre.
double normalised(double value, double low, double high) {
  double span = high - low;
  return span != 0.0 ? (value - low) / span - 0.5 : 0.0;
}

}  // namespace

namespace detail {

// A point of the box to graphics units: the box's outline fills the plot area.
void box_to_graphics(const Draw_Target& t, double a, double b, double c, float& gx, float& gy, double* depth) {
  View v = view_of(t.graph);
  double u = 0.0, s = 0.0, d = 0.0;
  project(v, {a, b, c}, u, s, d);
  // Half the diagonal of the unit floor, the furthest across a corner gets at any rotation.
  // Scaling by it keeps the box's size steady while it turns; at rotation 0 the box fills only
  // about 0.71 of the width.
  const double half_u = std::sqrt(0.5);
  // Greatest screen height of a box corner over all rotations: half the vertical plus half the
  // floor diagonal, each foreshortened. At elevation 30 this is 0.433 + 0.354 = 0.787.
  const double half_s = 0.5 * std::fabs(v.ce) + half_u * std::fabs(v.se);
  const auto& area = t.plot_area;
  gx = static_cast<float>(area[0] + (u / half_u + 1.0) * 0.5 * (area[2] - area[0]));
  gy = static_cast<float>(area[1] + (s / (half_s > 0.0 ? half_s : 1.0) + 1.0) * 0.5 * (area[3] - area[1]));
  if (depth) *depth = d;
}

Box_Point_Fraction box_fraction(const Draw_Target& t, double a, double b, double c) {
  float gx = 0.0f, gy = 0.0f;
  double d = 0.0;
  box_to_graphics(t, a, b, c, gx, gy, &d);
  return {to_fraction(t, gx, gy), d};
}

// Ticks and numbers of one axis of the box (1 axis 1, 2 axis 2, 3 the
// vertical) along its edge nearest the viewer at the bottom, the vertical
// at the left-most corner.
void draw_box_axis(Draw_Target& t, int axis, bool ticks, bool numbers) {
  View v = view_of(t.graph);
  double low = axis == 1 ? t.plot_units[0] : (axis == 2 ? t.plot_units[1] : t.graph.z_units[0]);
  double high = axis == 1 ? t.plot_units[2] : (axis == 2 ? t.plot_units[3] : t.graph.z_units[1]);
  // The edge: the other floor coordinate on the near side; the vertical at
  // the corner that lands furthest left.
  double other = 0.0, ca = -0.5, cb = -0.5;
  if (axis == 1) {
    double d1 = 0, d2 = 0, u = 0, s = 0;
    // Compares the middles of the two parallel floor edges; the smaller depth is the nearer one.
    // At rotation 0 and elevation 30 the depths are -0.183 and 0.683, so the edge at -0.5 is
    // taken.
    project(v, {0.0, -0.5, -0.5}, u, s, d1);
    project(v, {0.0, 0.5, -0.5}, u, s, d2);
    other = d1 < d2 ? -0.5 : 0.5;
  } else if (axis == 2) {
    double d1 = 0, d2 = 0, u = 0, s = 0;
    project(v, {-0.5, 0.0, -0.5}, u, s, d1);
    project(v, {0.5, 0.0, -0.5}, u, s, d2);
    other = d1 < d2 ? -0.5 : 0.5;
  } else {
    // Starts above any possible u, which stays within about 0.71. The height passed below does not
    // matter, as u does not depend on it, and on a tie the first corner tried is kept.
    double best = 1e9;
    for (double a : {-0.5, 0.5})
      for (double b : {-0.5, 0.5}) {
        double u = 0, s = 0, d = 0;
        project(v, {a, b, 0.0}, u, s, d);
        if (u < best) {
          best = u;
          ca = a;
          cb = b;
        }
      }
  }
  auto at = [&](double f) -> Box_Point {
    if (axis == 1) return {f, other, -0.5};
    if (axis == 2) return {other, f, -0.5};
    return {ca, cb, f};
  };
  float h = text_height(t);
  float angle = axis == 1 ? t.graph.x_scale_angle : (axis == 2 ? t.graph.y_scale_angle : 0.0f);
  std::vector<double> values = axis_ticks(low, high);
  // The step sets the decimals of the labels. Equal limits yield a single tick, for which 1.0
  // stands in and gives a whole number.
  double step = values.size() >= 2 ? values[1] - values[0] : 1.0;
  for (double value : values) {
    // Uses the limits in their given order although axis_ticks sorts them, so a reversed axis
    // still gets its numbers at the right places.
    double f = normalised(value, low, high);
    Box_Point p = at(f);
    float gx = 0.0f, gy = 0.0f;
    box_to_graphics(t, p.a, p.b, p.c, gx, gy, nullptr);
    // Ticks point away from the box: outwards on the floor, left on the vertical.
    Box_Point q = p;
    // Moves 0.03 box units outwards, since other is 0.5 in size. The shift is made in the box and
    // then projected, so ticks turn with the view.
    if (axis == 1) q.b += other * 0.06;
    else if (axis == 2) q.a += other * 0.06;
    else {
      q.a += ca * 0.06;
      q.b += cb * 0.06;
    }
    float qx = 0.0f, qy = 0.0f;
    box_to_graphics(t, q.a, q.b, q.c, qx, qy, nullptr);
    if (ticks) add_line(t, gx, gy, qx, qy);
    if (numbers) {
      // The number continues the direction of the tick at 2.2 times its length, which is why q is
      // needed even when no ticks are drawn.
      float nx = gx + 2.2f * (qx - gx), ny = gy + 2.2f * (qy - gy) - 0.35f * h;
      // Justified so that the text runs away from the box: it ends at the point when the tick goes
      // left and starts there when it goes right.
      add_text(t, nx, ny, tick_label(value, step), axis == 3 || qx < gx ? 'R' : (qx > gx ? 'L' : 'C'), angle);
    }
  }
}

}  // namespace detail

// Points are projected when they are added, so the angles have to be set before the surface,
// curves and scales; what is already drawn does not turn.
void IPgViewAngles(float rotation, float elevation) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  t->graph.rotation = rotation;
  t->graph.elevation = std::clamp(elevation, -90.0f, 90.0f);
}

// wall1 colours the far wall across axis 2, wall2 the far wall across axis 1 and wall3 the floor;
// lattice is the colour of the mesh lines.
void IPgSurfaceColours(int lattice, int wall1, int wall2, int wall3) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  t->graph.lattice = lattice;
  t->graph.walls = {wall1, wall2, wall3};
}

void IPgUnitsToGrUnits3D(float a, float b, float c, float& gx, float& gy) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  box_to_graphics(*t, normalised(a, t->plot_units[0], t->plot_units[2]), normalised(b, t->plot_units[1], t->plot_units[3]),
                  normalised(c, t->graph.z_units[0], t->graph.z_units[1]), gx, gy, nullptr);
}

void IPgSurface(const std::vector<float>& z, int nx, int ny) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  // At least two nodes each way are needed, as node() divides by nx - 1 and ny - 1. The sizes are
  // widened before multiplying so that the product cannot overflow int.
  if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
    set_error(ErrOutOfRange);
    return;
  }
  Pg_Graph_State& g = t->graph;
  // From here on IPgXScale and IPgYScale draw along the box's edges, so they belong after the
  // surface or curve.
  g.box3d = true;
  const int options = g.options;
  View v = view_of(g);
  // Values are stored with i running fastest. The grid spans the whole floor whatever the plot
  // units are, and heights beyond the z units are flattened onto the box's bottom or top.
  auto node = [&](int i, int j) -> Box_Point {
    float value = z[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
    return {static_cast<double>(i) / (nx - 1) - 0.5, static_cast<double>(j) / (ny - 1) - 0.5,
            std::clamp(normalised(value, g.z_units[0], g.z_units[1]), -0.5, 0.5)};
  };
  auto usable = [&](int i, int j) {
    float value = z[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
    return std::isfinite(value) && value != g.missing;
  };
  Draw_Style keep = t->style;
  t->style.exclusive_or = false;
  t->style.line_type = SolidLine;
  t->style.line_width = 1.0f;
  // The fill goes in before the outline, so the edges stay visible on their own facet while nearer
  // facets can still cover them.
  auto polygon = [&](const std::vector<Box_Point>& corners, const QColor& fill, bool outline, const QColor& edge) {
    Draw_Item item;
    item.shape = ShapePolygon;
    for (const auto& c : corners) item.points.push_back(box_fraction(*t, c.a, c.b, c.c).at);
    t->style.colour = fill;
    t->style.fill = FillSolid;
    add_item(*t, item);
    if (outline) {
      t->style.colour = edge;
      t->style.fill = FillOutline;
      add_item(*t, std::move(item));
    }
  };
  if (options & SurfaceWalls) {
    // The floor and the two walls on the far side.
    double u = 0, s = 0, d1 = 0, d2 = 0;
    // The greater depth marks the far side here, the reverse of the choice in draw_box_axis. Walls
    // are added before the facets, which then paint over them.
    project(v, {-0.5, 0.0, 0.0}, u, s, d1);
    project(v, {0.5, 0.0, 0.0}, u, s, d2);
    double wa = d1 > d2 ? -0.5 : 0.5;
    project(v, {0.0, -0.5, 0.0}, u, s, d1);
    project(v, {0.0, 0.5, 0.0}, u, s, d2);
    double wb = d1 > d2 ? -0.5 : 0.5;
    QColor black(0, 0, 0);
    polygon({{-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}}, colour_of(g.walls[2]), true, black);
    polygon({{-0.5, wb, -0.5}, {0.5, wb, -0.5}, {0.5, wb, 0.5}, {-0.5, wb, 0.5}}, colour_of(g.walls[0]), true, black);
    polygon({{wa, -0.5, -0.5}, {wa, 0.5, -0.5}, {wa, 0.5, 0.5}, {wa, -0.5, 0.5}}, colour_of(g.walls[1]), true, black);
  }
  struct Cell {
    int i, j;
    double depth;
  };
  std::vector<Cell> cells;
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      // One unusable corner drops the whole facet and leaves a hole there.
      if (!usable(i, j) || !usable(i + 1, j) || !usable(i + 1, j + 1) || !usable(i, j + 1)) continue;
      Box_Point c00 = node(i, j), c11 = node(i + 1, j + 1);
      double u = 0, s = 0, d = 0;
      // One depth stands for the whole facet: that of its centre, at the mean of the four corner
      // heights.
      project(v, {0.5 * (c00.a + c11.a), 0.5 * (c00.b + c11.b), 0.25 * (node(i, j).c + node(i + 1, j).c + c11.c + node(i, j + 1).c)}, u, s, d);
      cells.push_back({i, j, d});
    }
  // Painter's order: the farthest facets first.
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& x, const Cell& y) { return x.depth > y.depth; });
  int first = set_style(*t, 1).colour, second = set_style(*t, 2).colour;
  // At least one band, otherwise the upper bound of the clamp below would fall under its lower
  // bound.
  int bands = std::max(1, g.nsets);
  // The light comes from the viewer's side and from above: the direction
  // towards the viewer (against the growth of depth) tilted upwards.
  double lx = 0.5 * v.sr * v.ce, ly = -0.5 * v.cr * v.ce, lz = 0.5 * v.se + 0.8;
  double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  lx /= ln;
  ly /= ln;
  lz /= ln;
  QColor lattice = colour_of(g.lattice);
  for (const Cell& cell : cells) {
    Box_Point c00 = node(cell.i, cell.j), c10 = node(cell.i + 1, cell.j), c11 = node(cell.i + 1, cell.j + 1),
              c01 = node(cell.i, cell.j + 1);
    // Runs from 0 at the bottom of the box to 1 at the top, because node() limits c.
    double height = 0.25 * (c00.c + c10.c + c11.c + c01.c) + 0.5;
    QColor colour = colour_of(first);
    if (options & SurfaceHeightColour) colour = blend(first, second, static_cast<float>(height));
    if (options & SurfaceBands) {
      // With 4 bands a height of 0.6 gives 2 and so the colour of set 3; a height of exactly 1
      // would give 4 and is held at 3.
      int k = std::clamp(static_cast<int>(height * bands), 0, bands - 1);
      colour = colour_of(set_style(*t, k + 1).colour);
    }
    // Uniform comes last and overrides height colours and bands; shading then darkens whichever
    // colour was chosen.
    if (options & SurfaceUniform) colour = colour_of(first);
    if (options & SurfaceShaded) {
      // The facet's normal from its diagonals.
      double ax = c11.a - c00.a, ay = c11.b - c00.b, az = c11.c - c00.c;
      double bx = c01.a - c10.a, by = c01.b - c10.b, bz = c01.c - c10.c;
      double nxv = ay * bz - az * by, nyv = az * bx - ax * bz, nzv = ax * by - ay * bx;
      double nn = std::sqrt(nxv * nxv + nyv * nyv + nzv * nzv);
      // The absolute value lights both faces of a facet alike, so the direction of the normal does
      // not matter.
      double lambert = nn > 0.0 ? std::fabs(nxv * lx + nyv * ly + nzv * lz) / nn : 1.0;
      // Keeps at least 0.35 of the colour. A lambert of 0.5 gives 0.675, turning a component of
      // 255 into 172.
      double f = 0.35 + 0.65 * lambert;
      colour = QColor(static_cast<int>(colour.red() * f), static_cast<int>(colour.green() * f),
                      static_cast<int>(colour.blue() * f));
    }
    polygon({c00, c10, c11, c01}, colour, (options & SurfaceMesh) != 0, lattice);
  }
  t->style = keep;
  t->dirty = true;
}

// Draws as many points as the shortest vector has. Unlike surface heights, values outside the z
// units are not flattened but leave the box, cut only by the clipping option. No depth is compared
// with a surface.
void IPgXYZTriples(const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& c, int set) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  t->graph.box3d = true;
  Plot_Set_Style s = set_style(*t, set);
  std::size_t n = std::min({a.size(), b.size(), c.size()});
  Draw_Style keep = t->style;
  t->style.colour = colour_of(s.colour);
  t->style.exclusive_or = false;
  if (s.line_type >= 0) t->style.line_type = s.line_type;
  add_polyline_runs(*t, n, [&](std::size_t i) -> std::optional<QPointF> {
    // An unusable coordinate ends the current run; a run left with a single point is not drawn.
    if (!std::isfinite(a[i]) || !std::isfinite(b[i]) || !std::isfinite(c[i])) return std::nullopt;
    return box_fraction(*t, normalised(a[i], t->plot_units[0], t->plot_units[2]),
                        normalised(b[i], t->plot_units[1], t->plot_units[3]),
                        normalised(c[i], t->graph.z_units[0], t->graph.z_units[1]))
        .at;
  });
  t->style = keep;
}

void IPgZScale(const std::string& options) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  draw_box_axis(*t, 3, options.find_first_of("Tt") != std::string::npos, options.find_first_of("Nn") != std::string::npos);
}

}  // namespace tlvr::gui_kit
