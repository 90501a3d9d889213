// Contour segments of a 2-D array, sections through a periodic map, a map
// resampled over a box of the cell, and the linear, bilinear and trilinear
// interpolation formulas.
#include <algorithm>  // fill, max, min
#include <array>
#include <cmath>  // fabs
#include <span>
#include <vector>

#include "tlvr_density_maps.h"
#include "tlvr_density_maps_internal.h"
#include "tlvr_math_general.h"  // modulo_lat

namespace tlvr::density_maps {

namespace {

// The segment a triangle of a cell carries, by the signs (-1, 0, 1, offset
// by 1) of its vertices m1, m2 (the cell centre) and m3:
//   1 m1 to m2         2 m2 to m3         3 m3 to m1
//   4 m1 to the crossing on m2-m3         5 m2 to the crossing on m3-m1
//   6 m3 to the crossing on m1-m2         7 crossings on m1-m2 and m2-m3
//   8 crossings on m2-m3 and m3-m1        9 crossings on m3-m1 and m1-m2
//   0 none.
constexpr int triangle_case[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                        {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                        {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

// Points on grid lines within this of a line belong to the cell starting there.
constexpr float section_line_tolerance = 1.0e-4f;
constexpr float box_tolerance = 1.0e-5f;

int sign_of(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// One end of a contour segment.
struct Point_2D {
  float x, y;
};

// The cell of a periodic axis of n grid steps holding the fraction u in
// [0, 1): its lower grid index a (the first whose line lies within the
// tolerance of u, or whose interval (a - 1, a] holds u; n when none does),
// its upper neighbour (1 after n) and the fraction of the step.
struct Cell_Position {
  int lower = 1;
  int upper = 1;
  float t = 0.0f;
};

Cell_Position cell_position(float u, int n, float tolerance) {
  const float du = 1.0f / static_cast<float>(n);
  int a = n;
  for (int c = 1; c <= n; ++c) {
    const float start = static_cast<float>(c - 1) * du;
    if (std::fabs(u - start) <= tolerance || (start < u && u <= static_cast<float>(c) * du)) {
      a = c;
      break;
    }
  }
  return {a, a == n ? 1 : a + 1, (u - static_cast<float>(a - 1) * du) / du};
}

// A box coordinate brought into [0, 1] by one lattice step.
float into_unit_interval(float v) {
  if (std::fabs(v) <= box_tolerance) return 0.0f;
  if (std::fabs(v - 1.0f) <= box_tolerance) return 1.0f;
  if (v < 0.0f) v += 1.0f;
  if (v > 1.0f) v -= 1.0f;
  return v;
}

// The cell along a box axis of n grid steps holding the coordinate x in
// [0, 1], as the resampling finds it.
Cell_Position box_cell(float x, int n) {
  const float fn = static_cast<float>(n);
  int a = n;
  for (int c = 1; c <= n; ++c) {
    const float start = static_cast<float>(c - 1) / fn;
    if (std::fabs(x - start) <= box_tolerance || (start < x && x <= static_cast<float>(c) / fn)) {
      a = c;
      break;
    }
  }
  float t = (x - static_cast<float>(a - 1) / fn) * fn;
  if (std::fabs(t) <= box_tolerance) t = 0.0f;
  return {a, a == n ? 1 : a + 1, t};
}

}  // namespace

float Segment_Crossing(int p, int q, std::span<const float> h, std::span<const float> c) {
  const auto inside = [&](int v) { return v >= 0 && static_cast<std::size_t>(v) < std::min(h.size(), c.size()); };
  if (!inside(p) || !inside(q)) return 0.0f;
  const auto P = static_cast<std::size_t>(p), Q = static_cast<std::size_t>(q);
  return (h[Q] * c[P] - h[P] * c[Q]) / (h[Q] - h[P]);
}

void Contour_Segments_2D(const Matrix<float>& d, int ilb, int iub, int jlb, int jub, std::span<const float> x,
                         std::span<const float> y, std::span<const float> z, int nc, int& count,
                         Matrix<float>& points) {
  if (iub < ilb || jub < jlb || nc < 1) return;
  const long long ni = static_cast<long long>(iub) - ilb + 1;
  const long long nj = static_cast<long long>(jub) - jlb + 1;
  if (d.rows < ni || d.cols < nj || static_cast<long long>(x.size()) < ni ||
      static_cast<long long>(y.size()) < nj || z.size() < static_cast<std::size_t>(nc))
    return;
  detail::make_room(points, 3, max_contour_points);
  count = std::clamp(count, 0, max_contour_points);

  const auto value = [&](int i, int j) { return d(i - ilb + 1, j - jlb + 1); };
  const auto xc = [&](int i) { return x[static_cast<std::size_t>(i - ilb)]; };
  const auto yc = [&](int j) { return y[static_cast<std::size_t>(j - jlb)]; };
  const float z_first = z[0];
  const float z_last = z[static_cast<std::size_t>(nc - 1)];

  for (int j = jub - 1; j >= jlb; --j) {
    for (int i = ilb; i <= iub - 1; ++i) {
      const std::array<float, 4> corner{value(i, j), value(i + 1, j), value(i + 1, j + 1), value(i, j + 1)};
      const float dmin = std::min({corner[0], corner[1], corner[2], corner[3]});
      const float dmax = std::max({corner[0], corner[1], corner[2], corner[3]});
      if (!(z_first <= dmax && z_last >= dmin)) continue;
      // Vertex 0 is the cell centre, vertices 1 to 4 the corners.
      const std::array<float, 5> xv{0.5f * (xc(i) + xc(i + 1)), xc(i), xc(i + 1), xc(i + 1), xc(i)};
      const std::array<float, 5> yv{0.5f * (yc(j) + yc(j + 1)), yc(j), yc(j), yc(j + 1), yc(j + 1)};
      for (int k = 1; k <= nc; ++k) {
        const float level = z[static_cast<std::size_t>(k - 1)];
        if (!(dmin <= level && level <= dmax)) continue;
        std::array<float, 5> h{};
        for (int m = 1; m <= 4; ++m) h[m] = corner[m - 1] - level;
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        std::array<int, 5> sh{};
        for (int m = 0; m <= 4; ++m) sh[m] = sign_of(h[m]);
        const auto crossing = [&](int p, int q) {
          return Point_2D{Segment_Crossing(p, q, h, xv), Segment_Crossing(p, q, h, yv)};
        };
        const auto vertex = [&](int p) { return Point_2D{xv[p], yv[p]}; };
        for (int m = 1; m <= 4; ++m) {
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          const int c = triangle_case[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
          if (c == 0) continue;
          Point_2D a{}, b{};
          switch (c) {
            case 1: a = vertex(m1), b = vertex(m2); break;
            case 2: a = vertex(m2), b = vertex(m3); break;
            case 3: a = vertex(m3), b = vertex(m1); break;
            case 4: a = vertex(m1), b = crossing(m2, m3); break;
            case 5: a = vertex(m2), b = crossing(m3, m1); break;
            case 6: a = vertex(m3), b = crossing(m1, m2); break;
            case 7: a = crossing(m1, m2), b = crossing(m2, m3); break;
            case 8: a = crossing(m2, m3), b = crossing(m3, m1); break;
            default: a = crossing(m3, m1), b = crossing(m1, m2); break;
          }
          if (count > max_contour_points - 2) continue;
          for (const Point_2D& p : {a, b}) {
            ++count;
            points(1, count) = p.x;
            points(2, count) = p.y;
            points(3, count) = static_cast<float>(k);
          }
        }
      }
    }
  }
}

void Map_Section_2D(const Density_Map& rho, int nx, int ny, int nz, int axis, int layer,
                    const std::array<float, 4>& limits, int ni, int nj, Matrix<float>& section) {
  if (section.rows < ni || section.cols < nj) section = Matrix<float>(ni, nj);
  std::fill(section.data.begin(), section.data.end(), 0.0f);
  if (axis < 1 || axis > 3 || ni < 2 || nj < 2 || !detail::grid_fits(rho, nx, ny, nz)) return;

  // The in-plane sizes and the fixed index of the plane.
  const std::array<int, 3> n{nx, ny, nz};
  const int nu = n[(axis - 1) % 3];
  const int nv = n[axis % 3];
  const int fixed = n[(axis + 1) % 3];
  int c = layer % (fixed + 1);
  if (c < 0) c += fixed + 1;
  if (c == 0) c = 1;
  const auto value = [&](int a, int b) {
    if (axis == 1) return rho(a, b, c);
    if (axis == 2) return rho(c, a, b);
    return rho(b, c, a);
  };

  const auto [ua, va, ub, vb] = limits;
  for (int i = 1; i <= ni; ++i) {
    const float u = math_general::modulo_lat(ua + (ub - ua) * static_cast<float>(i - 1) / static_cast<float>(ni - 1));
    const Cell_Position pu = cell_position(u, nu, section_line_tolerance);
    for (int j = 1; j <= nj; ++j) {
      const float v =
          math_general::modulo_lat(va + (vb - va) * static_cast<float>(j - 1) / static_cast<float>(nj - 1));
      const Cell_Position pv = cell_position(v, nv, section_line_tolerance);
      const float C = value(pu.lower, pv.lower);
      const float G = value(pu.upper, pv.lower);
      const float H = value(pu.lower, pv.upper);
      const float I = value(pu.upper, pv.upper);
      section(i, j) = C + pv.t * (H - C) + pu.t * ((G - C) + pv.t * (I - H - G + C));
    }
  }
}

void Resample_Map_Box(const Density_Map& rho, int nx, int ny, int nz, const std::array<float, 6>& box,
                      Density_Map& out) {
  if (!detail::grid_fits(rho, nx, ny, nz)) {
    out = Density_Map();
    return;
  }
  out = Density_Map(nx + 1, ny + 1, nz + 1);
  const std::array<int, 3> n{nx, ny, nz};
  bool unit_cell = true;
  for (int c = 0; c < 3; ++c)
    unit_cell = unit_cell && std::fabs(box[2 * c]) <= box_tolerance && std::fabs(box[2 * c + 1] - 1.0f) <= box_tolerance;
  if (unit_cell) {
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j)
        for (int i = 1; i <= nx + 1; ++i)
          out(i, j, k) = rho(i == nx + 1 ? 1 : i, j == ny + 1 ? 1 : j, k == nz + 1 ? 1 : k);
    return;
  }
  // Each output index along an axis has its grid cell and fraction.
  std::array<std::vector<Cell_Position>, 3> along;
  for (int c = 0; c < 3; ++c) {
    const float start = box[2 * c];
    const float length = std::fabs(box[2 * c + 1] - box[2 * c]);
    for (int i = 1; i <= n[c] + 1; ++i) {
      const float v = start + length * static_cast<float>(i - 1) / static_cast<float>(n[c]);
      along[c].push_back(box_cell(into_unit_interval(v), n[c]));
    }
  }
  for (int i = 1; i <= nx + 1; ++i) {
    const Cell_Position& px = along[0][static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= ny + 1; ++j) {
      const Cell_Position& py = along[1][static_cast<std::size_t>(j - 1)];
      for (int k = 1; k <= nz + 1; ++k) {
        const Cell_Position& pz = along[2][static_cast<std::size_t>(k - 1)];
        out(i, j, k) = Interpolate_Trilinear(
            px.t, py.t, pz.t, rho(px.lower, py.lower, pz.lower), rho(px.lower, py.lower, pz.upper),
            rho(px.lower, py.upper, pz.lower), rho(px.lower, py.upper, pz.upper), rho(px.upper, py.lower, pz.lower),
            rho(px.upper, py.lower, pz.upper), rho(px.upper, py.upper, pz.lower), rho(px.upper, py.upper, pz.upper));
      }
    }
  }
}

float Interpolate_Linear(float t, float f0, float f1) { return (1.0f - t) * f0 + t * f1; }

float Interpolate_Bilinear(float t, float u, float f00, float f01, float f10, float f11) {
  return f00 + t * (f10 - f00) + u * ((f01 - f00) + t * (f00 - f01 - f10 + f11));
}

float Interpolate_Trilinear(float t, float u, float w, float c000, float c001, float c010, float c011, float c100,
                            float c101, float c110, float c111) {
  return (c000 + t * (c100 - c000)) + u * ((c010 - c000) + t * (c000 - c010 - c100 + c110)) +
         w * (((c001 - c000) + t * (c000 - c001 - c100 + c101)) +
              u * ((c000 - c001 - c010 + c011) + t * (c010 - c000 + c001 - c011 + c100 - c101 - c110 + c111)));
}

}  // namespace tlvr::density_maps
