// Iso-surface meshes of a periodic density map: cells of the grid classified
// corner by corner against a level, and groups of vertices at the midpoints
// of the crossed cell edges taken from the case table.
#include <algorithm>  // min, max
#include <array>
#include <cctype>  // toupper
#include <cmath>   // fabs
#include <span>
#include <string_view>
#include <vector>

#include "tlvr_density_maps.h"
#include "tlvr_density_maps_internal.h"

namespace tlvr::density_maps {

using detail::nearest_int;
using detail::wrapped;

namespace {

// Offsets of the eight cell corners and the corners each edge joins.
constexpr std::array<std::array<int, 3>, 8> corner_offsets{{
    {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
// Corner and edge numbers count from 1 here, so lookups subtract 1. The pairs don't all run from
// low to high: edge 4 goes from corner 4 back to corner 1.
constexpr std::array<std::array<int, 2>, 12> edge_corners{{
    {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {4, 8}, {3, 7}}};

// Values of the corners whose flags differ below this are taken as equal.
constexpr float equal_corner_values = 1.0e-5f;

// Leading blanks are skipped and two characters decide, so "  TRIANGLES" is true, while "Tr", an
// empty text or all blanks are false.
bool triangle_mode(std::string_view mode) {
  const std::size_t first = mode.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::string_view m = mode.substr(first, 2);
  return m == "TR" || m == "tr";
}

// The cells along one axis: the first cell index and their number.
struct Cell_Range {
  // Counted from 1 like the grid but not yet wrapped, so it can be zero or negative.
  long long first = 0;
  long long count = 0;
};

// The limits may come in either order, and the range is widened by one index at both ends. With a
// = 0, b = 1, n = 10 and step 3, lo is -1 and hi is 11, giving 5 cells at -1, 2, 5, 8 and 11. The
// step must be at least 1, which the caller checks.
Cell_Range cells_along(float a, float b, int n, int step) {
  const float fn = static_cast<float>(n);
  const long long lo = nearest_int(std::min(a, b) * fn) - 1LL;
  const long long hi = nearest_int(std::max(a, b) * fn) + 1LL;
  return {lo, (hi - lo + step) / step};
}

}  // namespace

// The size is also the stride between groups in a table row's edge list; an unknown type gives 0.
int mesh_group_size(int type) {
  static constexpr std::array<int, 7> sizes{0, 3, 4, 7, 10, 4, 7};
  return type >= 0 && type <= 6 ? sizes[static_cast<std::size_t>(type)] : 0;
}

// Corner k + 1 sets bit k. A pattern and its complement cross the same edges, so both fold onto
// one case: 128 to 255 for triangles, 0 to 127 otherwise. Corner 1 alone gives index 1, hence case
// 254 with triangles and 1 without.
int Corner_Flags_To_Case(const std::array<int, 8>& flags, bool triangles) {
  int index = 0;
  for (int k = 0; k < 8; ++k)
    if (flags[static_cast<std::size_t>(k)] != 0) index += 1 << k;
  if (triangles) return index < 128 ? 255 - index : index;
  return index < 128 ? index : 255 - index;
}

// Undoes the bit packing but not the folding: case 254 gives corner 1 clear and the rest set, even
// if it came from corner 1 alone.
std::array<int, 8> Case_To_Corner_Flags(int index) {
  std::array<int, 8> flags{};
  for (int k = 0; k < 8; ++k) flags[static_cast<std::size_t>(k)] = (index >> k) & 1;
  return flags;
}

// A real midpoint has exactly one coordinate of 0.5, as edge 2 gives (1, 0.5, 0), so the zero
// vector marks an edge number out of range.
Vec3<float> Edge_Midpoint(int edge) {
  if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
  const auto& [a, b] = edge_corners[static_cast<std::size_t>(edge - 1)];
  Vec3<float> m{};
  for (int c = 0; c < 3; ++c)
    m[c] = 0.5f * static_cast<float>(corner_offsets[static_cast<std::size_t>(a - 1)][c] +
                                     corner_offsets[static_cast<std::size_t>(b - 1)][c]);
  return m;
}

// Linear interpolation in cell fractions. On edge 4, with 2 at corner 1, 6 at corner 4 and level
// 3, t is 0.25 and the point (0, 0.25, 0). t is not clamped, so a level outside the two values
// lands off the edge.
Vec3<float> Edge_Crossing_Point(int edge, float level, const std::array<float, 8>& corners) {
  if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
  const auto& [a, b] = edge_corners[static_cast<std::size_t>(edge - 1)];
  const auto& oa = corner_offsets[static_cast<std::size_t>(a - 1)];
  const auto& ob = corner_offsets[static_cast<std::size_t>(b - 1)];
  // The end of the edge at coordinate 0 along it, and the one at 1.
  const bool a_low = oa[0] + oa[1] + oa[2] < ob[0] + ob[1] + ob[2];
  const float v0 = corners[static_cast<std::size_t>((a_low ? a : b) - 1)];
  const float v1 = corners[static_cast<std::size_t>((a_low ? b : a) - 1)];
  const float t = std::fabs(v1 - v0) <= equal_corner_values ? 0.5f : (level - v0) / (v1 - v0);
  Vec3<float> p{};
  for (int c = 0; c < 3; ++c) p[c] = oa[c] == ob[c] ? static_cast<float>(oa[c]) : t;
  return p;
}

// Vertices of successive levels follow one another without a separator, so a reader splits them by
// running sums of counts. Rows 1 to 3 hold fractional coordinates, row 4 the group type.
void Calc_Isosurface_Mesh(const Density_Map& rho, int nx, int ny, int nz, int nlevels, std::span<const float> levels,
                          std::string_view mode, std::vector<int>& counts, Matrix<float>& vertices,
                          const std::optional<std::array<float, 6>>& box,
                          const std::optional<std::array<int, 3>>& steps) {
  if (nlevels < 1) return;
  if (counts.size() < static_cast<std::size_t>(nlevels)) counts.resize(static_cast<std::size_t>(nlevels));
  std::fill(counts.begin(), counts.begin() + nlevels, 0);
  // A matrix that is large enough is reused uncleared; columns past the sum of the counts may hold
  // old values.
  if (vertices.rows < 4 || vertices.cols < max_mesh_vertices) vertices = Matrix<float>(4, max_mesh_vertices);
  const std::array<int, 3> s = steps.value_or(std::array<int, 3>{1, 1, 1});
  // The counts are already zero here, so a rejected grid or step reads as an empty mesh.
  if (!detail::grid_fits(rho, nx, ny, nz) || s[0] < 1 || s[1] < 1 || s[2] < 1) return;

  const std::array<float, 6> b = box.value_or(std::array<float, 6>{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
  const std::array<int, 3> n{nx, ny, nz};
  std::array<Cell_Range, 3> range{};
  for (int c = 0; c < 3; ++c) range[c] = cells_along(b[2 * c], b[2 * c + 1], n[c], s[c]);
  const bool triangles = triangle_mode(mode);
  // Vertex offsets of the edge midpoints in fractions of the cell, for the steps.
  std::array<Vec3<float>, 12> midpoint{};
  for (int e = 1; e <= 12; ++e) {
    const Vec3<float> m = Edge_Midpoint(e);
    for (int c = 0; c < 3; ++c)
      midpoint[e - 1][c] = m[c] * static_cast<float>(s[c]) / static_cast<float>(n[c]);
  }

  // Not reset between levels: they share one vertex capacity, and early levels can use it up.
  int stored = 0;
  // Levels requested beyond the span's end keep a count of 0.
  const int usable_levels = std::min(nlevels, static_cast<int>(levels.size()));
  for (int l = 1; l <= usable_levels; ++l) {
    const float lambda = levels[static_cast<std::size_t>(l - 1)];
    int& level_count = counts[static_cast<std::size_t>(l - 1)];
    for (long long cx = 0; cx < range[0].count; ++cx) {
      const long long x = range[0].first + cx * s[0];
      const std::array<int, 2> gx{wrapped(x, nx), wrapped(x + s[0], nx)};
      for (long long cy = 0; cy < range[1].count; ++cy) {
        const long long y = range[1].first + cy * s[1];
        const std::array<int, 2> gy{wrapped(y, ny), wrapped(y + s[1], ny)};
        for (long long cz = 0; cz < range[2].count; ++cz) {
          const long long z = range[2].first + cz * s[2];
          const std::array<int, 2> gz{wrapped(z, nz), wrapped(z + s[2], nz)};
          std::array<int, 8> flags{};
          for (std::size_t k = 0; k < 8; ++k) {
            const auto& o = corner_offsets[k];
            // A value equal to the level counts as inside; a NaN counts as outside.
            flags[k] = rho(gx[o[0]], gy[o[1]], gz[o[2]]) >= lambda ? 1 : 0;
          }
          const Mesh_Case_Row& row = Mesh_Case_Table[static_cast<std::size_t>(Corner_Flags_To_Case(flags, triangles))];
          if (row.groups == 0) continue;
          const int size = mesh_group_size(row.type);
          // Built from the unwrapped indices, so the surface continues past the cell faces instead
          // of folding back into 0 to 1.
          const Vec3<float> origin{static_cast<float>(x - 1) / static_cast<float>(nx),
                                   static_cast<float>(y - 1) / static_cast<float>(ny),
                                   static_cast<float>(z - 1) / static_cast<float>(nz)};
          for (int g = 0; g < row.groups; ++g) {
            // A group without room ends the cell; a smaller one later may fit.
            if (stored + size > max_mesh_vertices) break;
            for (int v = 0; v < size; ++v) {
              const int e = row.edges[static_cast<std::size_t>(g * size + v)];
              ++stored;
              for (int c = 0; c < 3; ++c) vertices(c + 1, stored) = origin[c] + midpoint[e - 1][c];
              vertices(4, stored) = static_cast<float>(row.type);
            }
            level_count += size;
          }
        }
      }
    }
  }
}

}  // namespace tlvr::density_maps
