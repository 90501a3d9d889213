// Statistics of a density map and the search of its symmetry-unique peaks:
// the sub-grid refinement of a peak by a quadratic fit and the insertion of
// a peak into a peak list through the space group.
#include <algorithm>  // max, min, stable_sort
#include <array>
#include <cmath>  // log, sqrt, fabs, isfinite
#include <cstdlib>  // abs
#include <span>
#include <vector>

#include "tlvr_density_maps.h"
#include "tlvr_density_maps_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_geometry.h"  // Metric_Distance_Fract
#include "tlvr_math_3d.h"    // determ_a
#include "tlvr_math_general.h"  // modulo_lat

namespace tlvr::density_maps {

namespace cs = crystallographic_symmetry;
using detail::nearest_int;
using detail::wrapped;

namespace {

// Two peaks closer than this (angstrom) are one.
constexpr float repetition_distance = 0.25f;
// Tolerance on the upper bounds of the asymmetric unit.
constexpr float asu_upper_tolerance = 1.0e-5f;
// Coordinates within this of 0 or 1 are stored as 0.
constexpr float snap_distance = 0.001f;
// Full scale of the scaled map and the height of a band of the search.
constexpr int full_scale = 1000;
constexpr int band_height = 10;

// The operators the peak routines go through: the group's, or the identity
// alone for a group without operators.
std::span<const cs::Seitz_Operator_Type> operators_of(const cs::Group_Symmetry_Type& group) {
  static const cs::Seitz_Operator_Type identity{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.0f}};
  const std::size_t n = std::min(group.SymOp.size(), static_cast<std::size_t>(std::max(group.Multiplicity, 0)));
  if (n == 0) return {&identity, 1};
  return {group.SymOp.data(), n};
}

Vec3<float> reduced_image(const cs::Seitz_Operator_Type& op, const Vec3<float>& p) {
  return math_general::modulo_lat(cs::applyso(op, p));
}

// The first image inside the asymmetric-unit box, or the last image.
Vec3<float> into_asymmetric_unit(const Vec3<float>& p, const cs::Group_Symmetry_Type& group) {
  const auto& lower = group.Asym_Unit[0];
  const auto& upper = group.Asym_Unit[1];
  Vec3<float> image{};
  for (const auto& op : operators_of(group)) {
    image = reduced_image(op, p);
    bool inside = true;
    for (int c = 0; c < 3; ++c)
      inside = inside && image[c] >= lower[c] && image[c] <= upper[c] + asu_upper_tolerance;
    if (inside) break;
  }
  return image;
}

// True when p lies within the repetition distance of an image of one of
// the first `count` peaks of the list.
bool repeats_a_peak(const Vec3<float>& p, const cs::Group_Symmetry_Type& group, const crystal_metrics::Cell_Type& cell,
                    int count, const Matrix<float>& peaks) {
  for (int n = 1; n <= count; ++n) {
    const Vec3<float> q{peaks(1, n), peaks(2, n), peaks(3, n)};
    for (const auto& op : operators_of(group))
      if (geometry::Metric_Distance_Fract(p, reduced_image(op, q), cell) <= repetition_distance) return true;
  }
  return false;
}

// Moves the point into the asymmetric unit and stores it as the next column
// unless it repeats a stored peak. The list has room for it.
void store_unless_repeated(const Vec3<float>& position, float density, const cs::Group_Symmetry_Type& group,
                           const crystal_metrics::Cell_Type& cell, int& count, Matrix<float>& peaks) {
  const Vec3<float> p = into_asymmetric_unit(position, group);
  if (count > 0 && repeats_a_peak(p, group, cell, count, peaks)) return;
  ++count;
  peaks(1, count) = p[0];
  peaks(2, count) = p[1];
  peaks(3, count) = p[2];
  peaks(4, count) = density;
}

// Cramer's rule for H d = -g; false when H is singular.
bool stationary_offset(const math_3d::Mat3<float>& H, const std::array<float, 3>& g, std::array<float, 3>& d) {
  const float det = math_3d::determ_a(H);
  if (det == 0.0f) return false;
  for (int c = 0; c < 3; ++c) {
    auto m = H;
    for (int r = 0; r < 3; ++r) m[r][c] = -g[r];
    d[c] = math_3d::determ_a(m) / det;
  }
  return true;
}

float snapped(float v) {
  if (std::fabs(v) <= snap_distance) v = 0.0f;
  if (std::fabs(v - 1.0f) <= snap_distance) v = 0.0f;
  return v;
}

// Scaled value of the grid point (i, j, k), indices wrapped.
int scaled_at(const Scaled_Map& w, int i, int j, int k) {
  return w(wrapped(i, w.nx()), wrapped(j, w.ny()), wrapped(k, w.nz()));
}

// A local maximum over the 18 face and edge neighbours: strictly above those
// before the point in storage order, at least equal to those after it.
bool is_local_maximum(const Scaled_Map& w, int i, int j, int k, int v) {
  for (int c = -1; c <= 1; ++c)
    for (int b = -1; b <= 1; ++b)
      for (int a = -1; a <= 1; ++a) {
        const int nonzero = (a != 0) + (b != 0) + (c != 0);
        if (nonzero == 0 || nonzero == 3) continue;
        const bool before = c < 0 || (c == 0 && (b < 0 || (b == 0 && a < 0)));
        const int u = scaled_at(w, i + a, j + b, k + c);
        if (before ? !(v > u) : !(v >= u)) return false;
      }
  return true;
}

// First and last grid index of the search box along an axis of n points.
std::array<int, 2> box_indices(float lo, float hi, int n) {
  const float fn = static_cast<float>(n);
  const int first = lo >= 0.0f ? nearest_int(lo * fn) + 1 : nearest_int(lo * fn);
  const int last = std::min(nearest_int(hi * fn) + 1, n);
  return {first, last};
}

}  // namespace

void Init_Err_Maps() { clear_error(Err_Maps, Err_Maps_Message); }

void Map_Statistics(const Density_Map& rho, float& maximum, float& minimum, float& average, float& sigma) {
  Init_Err_Maps();
  const std::span<const float> v = rho.values();
  if (v.empty()) {
    raise_error(Err_Maps, Err_Maps_Message, "Some dimension on Rho is zero");
    return;
  }
  float high = v[0], low = v[0];
  float s1 = 0.0f, s2 = 0.0f;
  for (const float r : v) {
    high = std::max(high, r);
    low = std::min(low, r);
    s1 += r;
    s2 += r * r;
  }
  const float n = static_cast<float>(v.size());
  maximum = high;
  minimum = low;
  average = s1 / n;
  const float variance = s2 / n - average * average;
  sigma = variance > 1.0e-4f ? std::sqrt(variance) : 0.0f;
}

Vec3<float> Fit_Peak_Centre(const Scaled_Map& map, int i, int j, int k) {
  if (map.size() == 0) return {0.0f, 0.0f, 0.0f};
  // ln of the values at the offsets a, b, c in -1..1 (L[a + 1][b + 1][c + 1]);
  // the 8 corners are not used.
  float L[3][3][3] = {};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c)
        if ((a != 0) + (b != 0) + (c != 0) < 3)
          L[a + 1][b + 1][c + 1] = std::log(static_cast<float>(std::max(1, scaled_at(map, i + a, j + b, k + c))));
  // The value at offset o along axis `axis` and offsets p, q along the two
  // others (in their order x, y, z).
  const auto at = [&L](int axis, int o, int p, int q) {
    if (axis == 0) return L[o + 1][p + 1][q + 1];
    if (axis == 1) return L[p + 1][o + 1][q + 1];
    return L[p + 1][q + 1][o + 1];
  };
  std::array<float, 3> g{}, h{};
  for (int axis = 0; axis < 3; ++axis) {
    float up = 0.0f, down = 0.0f;  // the 5 points at offset +1 and at -1 along the axis
    float s1 = 0.0f;               // the 2 face points on the axis
    float s2 = 0.0f;               // the 4 face points off the axis
    float s3 = 0.0f;               // the 8 edge points off the axis' normal plane
    float s4 = 0.0f;               // the 4 edge points in that plane
    for (const int o : {-1, 1}) {
      s1 += at(axis, o, 0, 0);
      s2 += at(axis, 0, o, 0) + at(axis, 0, 0, o);
      float side = at(axis, o, 0, 0);
      for (const int e : {-1, 1}) {
        side += at(axis, o, e, 0) + at(axis, o, 0, e);
        s3 += at(axis, o, e, 0) + at(axis, o, 0, e);
        s4 += at(axis, 0, o, e);
      }
      (o == 1 ? up : down) = side;
    }
    g[axis] = (up - down) / 10.0f;
    h[axis] = (s1 - 6.0f * s2 + 5.0f * s3 - 2.0f * s4 - 10.0f * L[1][1][1]) / 21.0f;
  }
  const float hxy = (L[2][2][1] - L[2][0][1] - L[0][2][1] + L[0][0][1]) / 4.0f;
  const float hxz = (L[2][1][2] - L[2][1][0] - L[0][1][2] + L[0][1][0]) / 4.0f;
  const float hyz = (L[1][2][2] - L[1][2][0] - L[1][0][2] + L[1][0][0]) / 4.0f;
  const math_3d::Mat3<float> H{{{h[0], hxy, hxz}, {hxy, h[1], hyz}, {hxz, hyz, h[2]}}};
  std::array<float, 3> d{};
  if (!stationary_offset(H, g, d) ||
      !std::all_of(d.begin(), d.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 1.0f; }))
    d = {0.0f, 0.0f, 0.0f};
  const std::array<int, 3> index{i, j, k};
  const std::array<int, 3> n{map.nx(), map.ny(), map.nz()};
  Vec3<float> x{};
  for (int c = 0; c < 3; ++c) {
    const float fn = static_cast<float>(n[c]);
    x[c] = snapped(math_general::modulo_lat(static_cast<float>(index[c] - 1) / fn + d[c] / fn));
  }
  return x;
}

void Add_Map_Peak(const std::array<float, 4>& point, const cs::Group_Symmetry_Type& group,
                  const crystal_metrics::Cell_Type& cell, int& count, Matrix<float>& peaks) {
  count = std::clamp(count, 0, std::max(peaks.cols, 0));
  detail::make_room(peaks, 4, count + 1);
  store_unless_repeated({point[0], point[1], point[2]}, point[3], group, cell, count, peaks);
}

void Search_Peaks_Map(const Density_Map& rho, const cs::Group_Symmetry_Type& group,
                      const crystal_metrics::Cell_Type& cell, int& npeaks, Matrix<float>& peaks, bool absolute) {
  Init_Err_Maps();
  const int wanted = npeaks;
  if (peaks.rows < 4 || peaks.cols < wanted) peaks = Matrix<float>(4, wanted);
  std::fill(peaks.data.begin(), peaks.data.end(), 0.0f);
  npeaks = 0;
  if (wanted < 1 || rho.size() == 0) return;

  const auto [low, high] = std::minmax_element(rho.values().begin(), rho.values().end());
  const float top = std::max(*high, std::fabs(*low));
  if (!(top > 0.0f) || !std::isfinite(top)) return;
  const float scale = static_cast<float>(full_scale) / top;
  const int nx = rho.nx(), ny = rho.ny(), nz = rho.nz();
  Scaled_Map w(nx, ny, nz);
  {
    const auto from = rho.values();
    const auto to = w.values();
    for (std::size_t p = 0; p < from.size(); ++p) {
      const float s = from[p] * scale;
      const int v = std::isfinite(s) ? nearest_int(s) : 0;
      to[p] = absolute ? std::abs(v) : v;
    }
  }

  // The local maxima above 0 in the box, in storage order, each with the
  // band it first shows in: the highest of the levels 990, 980, .., 0 below it.
  struct Candidate {
    int band;
    int i, j, k;
  };
  std::vector<Candidate> candidates;
  const auto bx = box_indices(group.Asym_Unit[0][0], group.Asym_Unit[1][0], nx);
  const auto by = box_indices(group.Asym_Unit[0][1], group.Asym_Unit[1][1], ny);
  const auto bz = box_indices(group.Asym_Unit[0][2], group.Asym_Unit[1][2], nz);
  for (int k = bz[0]; k <= bz[1]; ++k)
    for (int j = by[0]; j <= by[1]; ++j)
      for (int i = bx[0]; i <= bx[1]; ++i) {
        const int v = scaled_at(w, i, j, k);
        if (v > 0 && is_local_maximum(w, i, j, k, v))
          candidates.push_back({band_height * ((v - 1) / band_height), i, j, k});
      }
  // A peak kept in one band is found again in every lower one and then
  // repeats itself, so the bands from the top, each in storage order, give
  // the list that scanning the box once per level gives.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.band > b.band; });
  for (const Candidate& c : candidates) {
    const float density = rho(wrapped(c.i, nx), wrapped(c.j, ny), wrapped(c.k, nz));
    store_unless_repeated(Fit_Peak_Centre(w, c.i, c.j, c.k), density, group, cell, npeaks, peaks);
    if (npeaks == wanted) break;
  }
}

}  // namespace tlvr::density_maps
