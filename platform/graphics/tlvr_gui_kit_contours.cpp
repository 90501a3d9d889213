// Contours over a regular grid: level lines by the library's contouring of
// 2-D arrays, cells with a missing corner left out; filled contours as patches of the
// value at their centres, and gridding of scattered points by
// inverse-distance means within a search ellipse.
#include <algorithm>
#include <cmath>

#include "tlvr_density_maps.h"
#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

// When the missing value is itself a NaN the comparison is true for every v, so the finite test is
// what rejects it. The comparison is exact, so a marker that has been through arithmetic no longer
// matches.
bool usable(float v, float missing) { return std::isfinite(v) && v != missing; }

// A longer vector than nx * ny passes and its tail is ignored. At least two columns and rows are
// needed because a cell has four corners and grid_fraction divides by nx - 1 and ny - 1.
bool grid_fits(const std::vector<float>& z, int nx, int ny) {
  if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
    set_error(ErrOutOfRange);
    return false;
  }
  return true;
}

// The levels of a grid graph: the given ones, or n evenly inside the z units.
std::vector<float> graph_levels(const Pg_Graph_State& g) {
  if (!g.levels.empty()) return g.levels;
  int n = std::max(1, g.nsets);
  std::vector<float> levels;
  // Dividing by n + 1 keeps both ends of the z units out: units 0 to 8 with three sets give 2, 4
  // and 6.
  for (int k = 1; k <= n; ++k)
    levels.push_back(g.z_units[0] + (g.z_units[1] - g.z_units[0]) * static_cast<float>(k) / static_cast<float>(n + 1));
  return levels;
}

// Grid coordinates (column, row) to fractions of the target over the plot units.
QPointF grid_fraction(const Draw_Target& t, float gi, float gj, int nx, int ny) {
  const auto& u = t.plot_units;
  // Positions between grid points are accepted. With nx = 5 and units 0 to 100, column 1.5 lands
  // at 37.5.
  float x = u[0] + gi / static_cast<float>(nx - 1) * (u[2] - u[0]);
  float y = u[1] + gj / static_cast<float>(ny - 1) * (u[3] - u[1]);
  return plot_fraction(t, x, y);
}

}  // namespace

// Segments come back in zero-based column and row numbers, which IPgContourPlot maps to the plot.
// A grid that is too small gives an empty result and sets no error, unlike grid_fits.
std::vector<Contour_Segment> contour_segments(const std::vector<float>& z, int nx, int ny, float level, float missing) {
  std::vector<Contour_Segment> out;
  if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) return out;
  auto at = [&](int i, int j) {
    return z[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
  };
  // The library's contouring of 2-D arrays, over column and row numbers.
  math_general::Matrix<float> d(nx, ny);
  // The matrix counts from 1 while z counts from 0 and is stored row by row. Missing values are
  // copied as ordinary numbers, so the library may draw lines through them until the filter below.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) d(i + 1, j + 1) = at(i, j);
  std::vector<float> columns(static_cast<std::size_t>(nx)), rows(static_cast<std::size_t>(ny));
  for (int i = 0; i < nx; ++i) columns[static_cast<std::size_t>(i)] = static_cast<float>(i);
  for (int j = 0; j < ny; ++j) rows[static_cast<std::size_t>(j)] = static_cast<float>(j);
  const float levels[] = {level};
  int count = 0;
  math_general::Matrix<float> points;
  density_maps::Contour_Segments_2D(d, 1, nx, 1, ny, columns, rows, levels, 1, count, points);
  // Pieces in a cell with a missing corner are left out.
  for (int k = 1; k + 1 <= count; k += 2) {
    // Points come in pairs, x in the first matrix row and y in the second, so k steps by two.
    Contour_Segment c{points(1, k), points(2, k), points(1, k + 1), points(2, k + 1)};
    // The midpoint names the cell a piece belongs to. The clamp is for pieces on the last column
    // or row: with nx = 5 a midpoint at 4.0 would give cell 4, but the last cell is 3.
    int i = std::clamp(static_cast<int>(std::floor(0.5f * (c.x1 + c.x2))), 0, nx - 2);
    int j = std::clamp(static_cast<int>(std::floor(0.5f * (c.y1 + c.y2))), 0, ny - 2);
    if (!usable(at(i, j), missing) || !usable(at(i + 1, j), missing) || !usable(at(i + 1, j + 1), missing) ||
        !usable(at(i, j + 1), missing))
      continue;
    out.push_back(c);
  }
  return out;
}

void IPgUnitsZ(float zmin, float zmax) {
  if (Draw_Target* t = current_target_or_error()) t->graph.z_units = {zmin, zmax};
}

// An empty list brings back the evenly spaced levels. IPgConFill2 searches the list from the
// front, so it relies on ascending order.
void IPgContourLevels(const std::vector<float>& levels) {
  if (Draw_Target* t = current_target_or_error()) t->graph.levels = levels;
}

void IPgConFillGranularity(int granularity) {
  // This is the number of patches along one cell side, so 50 means 2500 patches in a cell.
  if (Draw_Target* t = current_target_or_error()) t->graph.granularity = std::clamp(granularity, 1, 50);
}

void IPgContourPlot(const std::vector<float>& z, int nx, int ny) {
  Draw_Target* t = current_target_or_error();
  if (!t || !grid_fits(z, nx, ny)) return;
  std::vector<float> levels = graph_levels(t->graph);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    std::vector<Contour_Segment> segments = contour_segments(z, nx, ny, levels[k], t->graph.missing);
    if (segments.empty()) continue;
    Plot_Set_Style s = set_style(*t, static_cast<int>(k) + 1);
    // The target's own style is changed for each level, so it is kept here and put back before the
    // next one.
    Draw_Style keep = t->style;
    t->style.colour = colour_of(s.colour);
    t->style.exclusive_or = false;
    if (s.line_type >= 0) t->style.line_type = s.line_type;
    if (t->graph.options & PgGrossLines) t->style.line_width = 3.0f;
    Draw_Item item;
    item.shape = ShapeSegments;
    item.points.reserve(2 * segments.size());
    for (const auto& c : segments) {
      item.points.push_back(grid_fraction(*t, c.x1, c.y1, nx, ny));
      item.points.push_back(grid_fraction(*t, c.x2, c.y2, nx, ny));
    }
    add_clipped(*t, std::move(item));
    t->style = keep;
  }
}

void IPgConFill2(const std::vector<float>& z, int nx, int ny) {
  Draw_Target* t = current_target_or_error();
  if (!t || !grid_fits(z, nx, ny)) return;
  const Pg_Graph_State& g = t->graph;
  std::vector<float> levels = graph_levels(g);
  int nsets = std::max<int>(1, static_cast<int>(levels.size()));
  bool graded = (g.options & (PgGradedFill | PgSmoothFill)) != 0;
  bool smooth = (g.options & PgSmoothFill) != 0;
  // Smooth filling uses at least 8 patches per side, whatever smaller granularity is set.
  int sub = smooth ? std::max(8, g.granularity) : g.granularity;
  int first_colour = set_style(*t, 1).colour;
  int last_colour = set_style(*t, nsets).colour;
  float zspan = g.z_units[1] - g.z_units[0];
  auto colour_for = [&](float v) {
    if (graded) {
      float f = zspan != 0.0f ? (v - g.z_units[0]) / zspan : 0.0f;
      // Plain grading gives ten steps, 0/9 to 9/9. Half way, 0.5 * 9.999 floors to 4 and gives
      // 4/9; the factor just under 10 keeps 1.0 in the last step.
      if (!smooth) f = std::floor(std::clamp(f, 0.0f, 1.0f) * 9.999f) / 9.0f;
      return blend(first_colour, last_colour, f);
    }
    // A value equal to a level belongs to the band below it. With levels 2, 4 and 6, 3 takes set
    // 2, and 7 takes set 3 because the search stops at the last level.
    std::size_t k = 0;
    while (k + 1 < levels.size() && v > levels[k]) ++k;
    return colour_of(set_style(*t, static_cast<int>(k) + 1).colour);
  };
  auto at = [&](int i, int j) { return z[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)]; };
  Draw_Style keep = t->style;
  t->style.fill = FillSolid;
  t->style.exclusive_or = false;
  t->style.line_type = SolidLine;
  t->style.line_width = 1.0f;
  int columns = (nx - 1) * sub, rows = (ny - 1) * sub;
  float step = 1.0f / static_cast<float>(sub);
  for (int r = 0; r < rows; ++r) {
    int j = r / sub;
    // With sub = 4, patch row 6 is in cell row 1 at fy = 2.5 / 4 = 0.625, the patch centre.
    float fy = (static_cast<float>(r % sub) + 0.5f) * step;
    // Runs of patches of one colour along the row become one rectangle.
    int run_start = -1;
    QColor run_colour;
    auto flush = [&](int end) {
      if (run_start < 0) return;
      t->style.colour = run_colour;
      Draw_Item item;
      item.shape = ShapeRectangle;
      item.points = {grid_fraction(*t, static_cast<float>(run_start) * step, static_cast<float>(r) * step, nx, ny),
                     grid_fraction(*t, static_cast<float>(end) * step, static_cast<float>(r + 1) * step, nx, ny)};
      add_clipped(*t, std::move(item));
      run_start = -1;
    };
    for (int c = 0; c < columns; ++c) {
      int i = c / sub;
      float fx = (static_cast<float>(c % sub) + 0.5f) * step;
      float v00 = at(i, j), v10 = at(i + 1, j), v11 = at(i + 1, j + 1), v01 = at(i, j + 1);
      if (!usable(v00, g.missing) || !usable(v10, g.missing) || !usable(v11, g.missing) || !usable(v01, g.missing)) {
        // Closing the run here keeps its rectangle from covering the missing cell.
        flush(c);
        continue;
      }
      // Bilinear mean of the four corners; the weights add up to 1.
      float v = (1 - fx) * (1 - fy) * v00 + fx * (1 - fy) * v10 + fx * fy * v11 + (1 - fx) * fy * v01;
      QColor colour = colour_for(v);
      // Flushing resets run_start, so the next test opens a new run at this same patch.
      if (run_start >= 0 && colour != run_colour) flush(c);
      if (run_start < 0) {
        run_start = c;
        run_colour = colour;
      }
    }
    // A run reaching the right edge is still open here and would otherwise not be drawn.
    flush(columns);
  }
  t->style = keep;
}

// The missing value set here also decides which cells the contour and fill calls leave out. A zero
// size makes IPgGridScattered use the grid spacing.
void IPgGridRadii(float dx, float dy, float missing) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  t->graph.grid_dx = std::fabs(dx);
  t->graph.grid_dy = std::fabs(dy);
  t->graph.missing = missing;
}

// The grid must not be one of the input vectors, as it is refilled before they are read.
void IPgGridScattered(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& value,
                      std::vector<float>& grid, int nx, int ny) {
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  if (nx < 2 || ny < 2) {
    set_error(ErrOutOfRange);
    return;
  }
  const Pg_Graph_State& g = t->graph;
  const auto& u = t->plot_units;
  float sx = (u[2] - u[0]) / static_cast<float>(nx - 1), sy = (u[3] - u[1]) / static_cast<float>(ny - 1);
  // The stored size is the full width of the ellipse, so half of it is the radius; the fallback
  // radius is one grid step.
  float rx = g.grid_dx > 0.0f ? 0.5f * g.grid_dx : std::fabs(sx);
  float ry = g.grid_dy > 0.0f ? 0.5f * g.grid_dy : std::fabs(sy);
  // Plot units with no extent would leave a zero radius, which the distances are divided by.
  if (rx <= 0.0f) rx = 1.0f;
  if (ry <= 0.0f) ry = 1.0f;
  // Nodes with no point inside their ellipse keep this missing value.
  grid.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), g.missing);
  std::size_t n = std::min({x.size(), y.size(), value.size()});
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      float gx = u[0] + static_cast<float>(i) * sx, gy = u[1] + static_cast<float>(j) * sy;
      double sum = 0.0, weights = 0.0;
      bool exact = false;
      for (std::size_t p = 0; p < n && !exact; ++p) {
        if (!std::isfinite(x[p]) || !std::isfinite(y[p]) || !std::isfinite(value[p])) continue;
        // Dividing by the radii turns the ellipse into a unit circle, so d2 above 1 is outside.
        double dx = (x[p] - gx) / rx, dy = (y[p] - gy) / ry;
        double d2 = dx * dx + dy * dy;
        if (d2 > 1.0) continue;
        // A point practically on the node gives its value alone, avoiding a division by almost
        // zero. Among duplicates the first one wins.
        if (d2 < 1e-12) {
          sum = value[p];
          weights = 1.0;
          exact = true;
          break;
        }
        // Values 10 at d2 = 0.25 and 20 at d2 = 1 give (40 + 20) / (4 + 1) = 12.
        sum += value[p] / d2;
        weights += 1.0 / d2;
      }
      if (weights > 0.0)
        grid[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)] =
            static_cast<float>(sum / weights);
    }
}

}  // namespace tlvr::gui_kit
