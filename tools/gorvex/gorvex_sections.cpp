// The map resampled over the user's fractional limits into Plot_Grid,
// oblique layers and general planes sampled in Cartesian space into
// Section_Array, and the coordinate conversions they use.
#include <cmath>

#include "gorvex.h"

namespace gorvex {

namespace {

// One tolerance serves the whole conversion chain: matrix results this close to zero become
// exactly zero, and positions this close to a grid line count as on it. It is absolute, so it
// weighs more in cell units on a fine grid.
constexpr float snap_eps = 1e-4f;
float snapped(float v) { return std::abs(v) <= snap_eps ? 0.0f : v; }
// A zero step gives fraction 0 instead of a division by zero.
float step_fraction(float c, float lo, float step) { return step > 0.0f ? snapped((c - lo) / step) : 0.0f; }
float to_rad(float d) { return d * static_cast<float>(M_PI / 180.0); }

// Reduced into [0, 1) by adding 10 and keeping the fractional part.
float reduced(float u) {
  // floor, unlike a cast to int, keeps this right below -10 too: -10.25 gives -0.25 - (-1) = 0.75.
  // An input of 1 comes back as 0, whereas fold_into_cell keeps it at 1.
  const float r = u + 10.0f;
  return r - std::floor(r);
}

// The cell index I (from 1) of a folded coordinate over n divisions, the next
// index with wrap-around, and the fraction within the cell.
struct Cell_Position {
  int i = 1, next = 1;
  float f = 0.0f;
};
// A cell owns its upper edge, so a point on a grid line falls in the cell before it with fraction
// 1. With n = 4, u = 0.3 gives cell 2, next 3 and fraction 0.2; u = 0.25 gives cell 1 with
// fraction 1; u = 1 gives cell 4, whose next index wraps to 1. A coordinate outside 0 to 1 by more
// than the tolerance keeps the default position, as does n <= 0.
Cell_Position locate(float u, int n) {
  Cell_Position p;
  if (n <= 0) return p;
  const auto qualifies = [u, n](int i) {
    if (i < 1 || i > n) return false;
    const float lo = static_cast<float>(i - 1) / static_cast<float>(n);
    const float hi = static_cast<float>(i) / static_cast<float>(n);
    return std::abs(u - lo) <= snap_eps || (lo < u && u <= hi);
  };
  // The first index that qualifies: the cell holding u, or one whose start
  // lies within the tolerance below it; a scan only where rounding leaves
  // both candidates out.
  const float un = u * static_cast<float>(n);
  const int holding = static_cast<int>(std::ceil(un));
  const int within = static_cast<int>(std::ceil((u - snap_eps) * static_cast<float>(n))) + 1;
  int found = 0;
  for (const int i : {std::min(holding, within), std::max(holding, within)})
    if (found == 0 && qualifies(i)) found = i;
  if (found == 0 && u >= -snap_eps && u <= 1.0f + snap_eps)
    for (int i = 1; i <= n && found == 0; ++i)
      if (qualifies(i)) found = i;
  if (found == 0) return p;  // both corners grid index 1
  // An index below the two candidates can qualify only through the tolerance
  // of grids finer than it; look back while one does.
  while (found > 1 && qualifies(found - 1)) --found;
  p.i = found;
  p.next = p.i + 1 == n + 1 ? 1 : p.i + 1;
  p.f = snapped((u - static_cast<float>(p.i - 1) / static_cast<float>(n)) * static_cast<float>(n));
  return p;
}

// Interpolates along w, then v, then u between the eight corners of the cell. The coordinates must
// already be reduced to one period, since locate does not fold them. Indices that wrap to 1 let
// the last cell blend into the first.
float trilinear(float u, float v, float w) {
  const Cell_Position x = locate(u, Map_Grid[0]), y = locate(v, Map_Grid[1]), z = locate(w, Map_Grid[2]);
  const auto r = [](int i, int j, int k) { return rho(i, j, k); };
  return ((r(x.i, y.i, z.i) * (1 - z.f) + r(x.i, y.i, z.next) * z.f) * (1 - y.f) +
          (r(x.i, y.next, z.i) * (1 - z.f) + r(x.i, y.next, z.next) * z.f) * y.f) *
             (1 - x.f) +
         ((r(x.next, y.i, z.i) * (1 - z.f) + r(x.next, y.i, z.next) * z.f) * (1 - y.f) +
          (r(x.next, y.next, z.i) * (1 - z.f) + r(x.next, y.next, z.next) * z.f) * y.f) *
             x.f;
}

Vec3 mat_vec(const tlvr::math_3d::Mat3<float>& m, const Vec3& x) {
  Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return r;
}

// Axes (horizontal, vertical, layer) of a section axis, as map axes 0..2.
}  // namespace

// The three orders are cyclic shifts of one another, which keeps the handedness of the axes.
// Section axis 3, for example, has map axis 2 across, 0 up and 1 as layer. A value other than 2 or
// 3 gets the order of axis 1.
std::array<int, 3> section_axes(int axis) {
  if (axis == 2) return {1, 2, 0};
  if (axis == 3) return {2, 0, 1};
  return {0, 1, 2};
}

// An input near 1 stays 1 rather than becoming 0; locate then takes the last cell with fraction 1,
// which reads the same grid point through the wrap. So -0.25 gives 0.75, and 2 gives 0.
float fold_into_cell(float u) {
  if (std::abs(u) <= snap_eps) return 0.0f;
  if (std::abs(u - 1.0f) <= snap_eps) return 1.0f;
  // Every period folds, not only one: a limit of -1.5 finds the value of 0.5.
  float f = u - std::floor(u);
  if (f <= snap_eps) f = 0.0f;
  if (1.0f - f <= snap_eps) f = 1.0f;
  return f;
}

Section_Frame section_frame(int axis) {
  Section_Frame s;
  const auto ax = section_axes(axis);
  for (std::size_t d = 0; d < 3; ++d) {
    const int a = ax[d];
    const auto& lim = Plot_Limits[static_cast<std::size_t>(a)];
    s.start[d] = lim[0];
    s.end[d] = lim[1];
    s.divisions[d] = Map_Grid[static_cast<std::size_t>(a)];
    // The step is a magnitude: limits 0 and 0.5 over 50 divisions give 0.01.
    s.step[d] = s.divisions[d] > 0 ? std::abs(lim[1] - lim[0]) / static_cast<float>(s.divisions[d]) : 0.0f;
  }
  return s;
}

// Fills n + 1 points along each axis, so both limits have a sample. When the limits are one whole
// cell the map values are copied directly, with index n + 1 read from index 1; other limits go
// through folding and interpolation. Plot_Steps must already match Plot_Limits and Map_Grid.
void Extract_Map_Section() {
  const auto& n = Map_Grid;
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0) return;
  const bool whole_cell = std::abs(Plot_Limits[0][0]) <= snap_eps && std::abs(Plot_Limits[1][0]) <= snap_eps &&
                          std::abs(Plot_Limits[2][0]) <= snap_eps && std::abs(Plot_Limits[0][1] - 1) <= snap_eps &&
                          std::abs(Plot_Limits[1][1] - 1) <= snap_eps && std::abs(Plot_Limits[2][1] - 1) <= snap_eps;
  for (int k = 1; k <= n[2] + 1; ++k)
    for (int j = 1; j <= n[1] + 1; ++j)
      for (int i = 1; i <= n[0] + 1; ++i) {
        if (whole_cell) {
          plot_grid(i, j, k) = rho(i <= n[0] ? i : 1, j <= n[1] ? j : 1, k <= n[2] ? k : 1);
          continue;
        }
        const float u = fold_into_cell(Plot_Limits[0][0] + static_cast<float>(i - 1) * Plot_Steps[0]);
        const float v = fold_into_cell(Plot_Limits[1][0] + static_cast<float>(j - 1) * Plot_Steps[1]);
        const float w = fold_into_cell(Plot_Limits[2][0] + static_cast<float>(k - 1) * Plot_Steps[2]);
        plot_grid(i, j, k) = trilinear(u, v, w);
      }
  const auto& ang = Map_Cell.Angles;
  // Each view is oblique when the angle between its two in-plane axes is not 90 degrees: view 1
  // spans axes 0 and 1 and so depends on the third angle. Flags are set here but not cleared.
  if (std::abs(ang[2] - 90.0f) > snap_eps) Oblique_Flags[0] = 1;
  if (std::abs(ang[0] - 90.0f) > snap_eps) Oblique_Flags[1] = 1;
  if (std::abs(ang[1] - 90.0f) > snap_eps) Oblique_Flags[2] = 1;
}

// Adds one layer to the section on a Cartesian grid of 2n + 1 points each way, so the caller must
// clear the section before the first layer. View_Units has to be set beforehand. The sizes
// returned are the full ones, even where the loops stop at the array bounds.
void Add_Oblique_Layer(int m, int& size_h, int& size_v) {
  const Section_Frame s = section_frame(Section_Axis);
  const auto ax = section_axes(Section_Axis);
  const int nh = s.divisions[0], nv = s.divisions[1], nl = s.divisions[2];
  const int layer = m == nl + 1 ? 1 : m;
  size_h = 2 * nh + 1;
  size_v = 2 * nv + 1;
  Vec3 origin{};
  origin[static_cast<std::size_t>(ax[0])] = s.start[0];
  origin[static_cast<std::size_t>(ax[1])] = s.start[1];
  origin[static_cast<std::size_t>(ax[2])] = s.start[2] + static_cast<float>(m - 1) * s.step[2];
  Vec3 c = Frac_To_Cart(origin);
  for (float& v : c) v = snapped(v);
  for (int i = 1; i <= size_h && i <= Section_NH; ++i)
    for (int j = 1; j <= size_v && j <= Section_NV; ++j) {
      const float e = View_Units.h_min + static_cast<float>(i - 1) * View_Units.h_step;
      const float f = View_Units.v_min + static_cast<float>(j - 1) * View_Units.v_step;
      // Only the component of c along the section's normal is used; e and f replace the in-plane
      // ones, placed in the order that section_axes gives.
      Vec3 p = Section_Axis == 1 ? Vec3{e, f, c[2]} : Section_Axis == 2 ? Vec3{c[0], e, f} : Vec3{f, c[1], e};
      Vec3 x = mat_vec(Map_Cell.Orth_Cr_cel, p);
      for (float& v : x) v = snapped(v);
      const std::size_t a0 = static_cast<std::size_t>(ax[0]), a1 = static_cast<std::size_t>(ax[1]);
      const Cell_Position p1 = locate(reduced(x[a0]), Map_Grid[a0]);
      const Cell_Position p2 = locate(reduced(x[a1]), Map_Grid[a1]);
      // Grid indices of a corner (first in-plane, second in-plane).
      const auto at = [&](int i1, int i2) {
        std::array<int, 3> g{};
        g[a0] = i1;
        g[a1] = i2;
        g[static_cast<std::size_t>(ax[2])] = layer;
        return rho(g[0], g[1], g[2]);
      };
      const float r00 = at(p1.i, p2.i), r01 = at(p1.i, p2.next), r10 = at(p1.next, p2.i),
                  r11 = at(p1.next, p2.next);
      const float t1 = p1.f, t2 = p2.f;
      // Bilinear form: corners 1, 3, 5 and 7 (r00, r01, r10, r11) with both fractions 0.5 give 1 +
      // 1 + 2 + 0 = 4, their mean.
      const float value = r00 + t2 * (r01 - r00) + t1 * (r10 - r00) + t1 * t2 * (r11 - r01 - r10 + r00);
      // The sign test applies to this layer's value, not to the running sum, and zero counts as
      // positive.
      if (Sum_All || (Sum_Positive && value >= 0.0f) || (Sum_Negative && value < 0.0f)) section(i, j) += value;
    }
}

// Adds 50 by 50 samples, hence 49 intervals, for each offset along the plane's normal.
// Contributions are summed, not averaged, onto what the section already holds. An extent of zero
// gets a step of 1.
void Sample_Plane_Section() {
  float hs = std::abs(Plane_Limits[1] - Plane_Limits[0]) / 49.0f;
  float vs = std::abs(Plane_Limits[3] - Plane_Limits[2]) / 49.0f;
  if (hs <= snap_eps) hs = 1.0f;
  if (vs <= snap_eps) vs = 1.0f;
  std::vector<float> offsets;
  if (!Add_Layers_Mode) {
    offsets.push_back(Plane_Offset);
  } else {
    // The signs of Add_From and Add_To do not matter: offset 1 with 2 and 3 runs from -1 to 4, in
    // eleven layers 0.5 apart.
    const float from = Plane_Offset - std::abs(Add_From), to = Plane_Offset + std::abs(Add_To);
    if (to - from <= snap_eps) {
      offsets.push_back(from);
    } else {
      for (int t = 0; t <= 10; ++t) offsets.push_back(from + (to - from) * static_cast<float>(t) / 10.0f);
    }
  }
  const float ct = std::cos(to_rad(Plane_Tilt)), st = std::sin(to_rad(Plane_Tilt));
  const float cp = std::cos(to_rad(Plane_Azimuth)), sp = std::sin(to_rad(Plane_Azimuth));
  for (const float t : offsets)
    for (int p = 1; p <= 50 && p <= Section_NH; ++p)
      for (int q = 1; q <= 50 && q <= Section_NV; ++q) {
        const float h = Plane_Limits[0] + static_cast<float>(p - 1) * hs;
        const float v = Plane_Limits[2] + static_cast<float>(q - 1) * vs;
        // This is Plane_Frame_To_Cart written out, with the sines and cosines taken once outside
        // the loops. The two must stay in agreement, or the pointer would report coordinates of
        // another point than the one sampled.
        const float s = h * ct + t * st;
        const Vec3 c{cp * s - sp * v, sp * s + cp * v, t * ct - h * st};
        Vec3 x = mat_vec(Map_Cell.Orth_Cr_cel, c);
        for (float& u : x) u = reduced(snapped(u));
        section(p, q) += trilinear(x[0], x[1], x[2]);
      }
}

// Interpolates in the section array as last filled, so the origin, steps and counts chosen here
// must repeat those of the filling code: 50 points in a plane, 2n + 1 in an oblique view, n + 1
// otherwise. Plane mode is tested first because it overrides the view's oblique flag. A point
// outside gives 0.
float Section_Density_At_Point(float h, float v) {
  float h0 = 0, hstep = 1, v0 = 0, vstep = 1;
  int nh = 1, nv = 1;
  if (Plane_Mode) {
    h0 = Plane_Limits[0];
    v0 = Plane_Limits[2];
    hstep = std::abs(Plane_Limits[1] - Plane_Limits[0]) / 49.0f;
    vstep = std::abs(Plane_Limits[3] - Plane_Limits[2]) / 49.0f;
    if (hstep <= snap_eps) hstep = 1;
    if (vstep <= snap_eps) vstep = 1;
    nh = nv = 50;
  } else if (Oblique_Flags[static_cast<std::size_t>(Section_Axis - 1)] != 0) {
    const Section_Frame s = section_frame(Section_Axis);
    nh = 2 * s.divisions[0] + 1;
    nv = 2 * s.divisions[1] + 1;
    h0 = View_Units.h_min;
    v0 = View_Units.v_min;
    hstep = View_Units.h_step;
    vstep = View_Units.v_step;
  } else {
    const Section_Frame s = section_frame(Section_Axis);
    nh = s.divisions[0] + 1;
    nv = s.divisions[1] + 1;
    h0 = s.start[0];
    v0 = s.start[1];
    hstep = s.step[0];
    vstep = s.step[1];
  }
  nh = std::min(nh, Section_NH);
  nv = std::min(nv, Section_NV);
  // n points bound n - 1 cells, so index i + 1 stays within the array. The first match wins: with
  // start 0, step 0.1 and 11 points, 0.25 falls in cell 3. Zero means no cell.
  const auto cell_of = [](float c, float start, float step, int n) {
    for (int i = 1; i < n; ++i) {
      const float lo = start + static_cast<float>(i - 1) * step, hi = start + static_cast<float>(i) * step;
      if (std::abs(c - lo) <= snap_eps || (lo <= c && c <= hi)) return i;
    }
    return 0;
  };
  const int i = cell_of(h, h0, hstep, nh), j = cell_of(v, v0, vstep, nv);
  if (i == 0 || j == 0) return 0.0f;
  const float t1 = step_fraction(h, h0 + static_cast<float>(i - 1) * hstep, hstep);
  const float t2 = step_fraction(v, v0 + static_cast<float>(j - 1) * vstep, vstep);
  const float r00 = section(i, j), r01 = section(i, j + 1), r10 = section(i + 1, j), r11 = section(i + 1, j + 1);
  return r00 + t2 * (r01 - r00) + t1 * (r10 - r00) + t1 * t2 * (r11 - r01 - r10 + r00);
}

Vec3 Frac_To_Cart(const Vec3& x) {
  Vec3 r = mat_vec(Map_Cell.Cr_Orth_cel, x);
  for (float& v : r) v = snapped(v);
  return r;
}
Vec3 Cart_To_Frac(const Vec3& x) {
  Vec3 r = mat_vec(Map_Cell.Orth_Cr_cel, x);
  for (float& v : r) v = snapped(v);
  return r;
}
// The three rotations turn the axes, not the vector: at 90 degrees about X, (0, 1, 0) becomes (0,
// 0, -1).
Vec3 Rotate_About_X(const Vec3& v, float a) {
  const float c = std::cos(to_rad(a)), s = std::sin(to_rad(a));
  return {v[0], v[1] * c + v[2] * s, -v[1] * s + v[2] * c};
}
Vec3 Rotate_About_Y(const Vec3& v, float a) {
  const float c = std::cos(to_rad(a)), s = std::sin(to_rad(a));
  return {v[0] * c - v[2] * s, v[1], v[0] * s + v[2] * c};
}
Vec3 Rotate_About_Z(const Vec3& v, float a) {
  const float c = std::cos(to_rad(a)), s = std::sin(to_rad(a));
  return {v[0] * c + v[1] * s, -v[0] * s + v[1] * c, v[2]};
}
Vec3 Cart_To_Plane_Frame(const Vec3& v) { return Rotate_About_Y(Rotate_About_Z(v, Plane_Azimuth), Plane_Tilt); }
// The inverse of Cart_To_Plane_Frame: opposite angles, applied in reverse order.
Vec3 Plane_Frame_To_Cart(const Vec3& v) { return Rotate_About_Z(Rotate_About_Y(v, -Plane_Tilt), -Plane_Azimuth); }

float Depth_Colour_Index(float value, float vmin, float vmax) {
  // An empty range has one shade, the middle one.
  if (std::abs(vmax - vmin) <= 0.0f) return 89.0f;
  // The scale runs downwards: vmin gives 95 and vmax 83, so 2.5 in a range of 0 to 10 gives 92.
  // Values below vmin are held at 95; those above vmax go below 83.
  return std::min(95.0f, ((value - vmin) * 83.0f - (value - vmax) * 95.0f) / (vmax - vmin));
}

}  // namespace gorvex
