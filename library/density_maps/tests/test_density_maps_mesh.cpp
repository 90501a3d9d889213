// The iso-surface mesh: the case table against the corner configurations,
// the case indices and edge points, a single grid point, a sphere (vertex
// radii, area and volume against the formulas), the margin and step rules,
// and the capacity of the vertex list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "tlvr_density_maps.h"

using namespace tlvr::density_maps;

namespace {

// Corner offsets and the corners joined by each edge, as the cell is drawn.
constexpr int corner_offset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int edge_ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                  {7, 8}, {8, 5}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};

std::set<int> crossed_edges(int index) {
  std::set<int> edges;
  for (int e = 0; e < 12; ++e)
    if (((index >> (edge_ends[e][0] - 1)) & 1) != ((index >> (edge_ends[e][1] - 1)) & 1)) edges.insert(e + 1);
  return edges;
}

std::vector<int> used_edges(const Mesh_Case_Row& row) {
  const int n = row.groups * mesh_group_size(row.type);
  return std::vector<int>(row.edges.begin(), row.edges.begin() + n);
}

struct Vertex {
  Vec3<float> x;
  int type;
};

// The mesh of one call, vertex by vertex.
std::vector<Vertex> mesh(const Density_Map& rho, std::vector<float> levels, const char* mode,
                         std::vector<int>* counts_out = nullptr,
                         const std::optional<std::array<float, 6>>& box = std::nullopt,
                         const std::optional<std::array<int, 3>>& steps = std::nullopt) {
  std::vector<int> counts;
  Matrix<float> v;
  Calc_Isosurface_Mesh(rho, rho.nx(), rho.ny(), rho.nz(), static_cast<int>(levels.size()), levels, mode, counts, v,
                       box, steps);
  int total = 0;
  for (const int c : counts) total += c;
  std::vector<Vertex> out;
  for (int n = 1; n <= total; ++n) out.push_back({{v(1, n), v(2, n), v(3, n)}, static_cast<int>(v(4, n))});
  if (counts_out) *counts_out = counts;
  return out;
}

}  // namespace

TEST(MeshCaseTable, EveryRowUsesExactlyTheCrossedEdges) {
  for (int index = 0; index < 256; ++index) {
    for (const bool triangles : {false, true}) {
      const int folded = Corner_Flags_To_Case(Case_To_Corner_Flags(index), triangles);
      ASSERT_TRUE(triangles ? folded >= 128 : folded <= 127) << index;
      const Mesh_Case_Row& row = Mesh_Case_Table[static_cast<std::size_t>(folded)];
      const std::vector<int> edges = used_edges(row);
      EXPECT_EQ(std::set<int>(edges.begin(), edges.end()), crossed_edges(index)) << index << " " << triangles;
      // Nothing stands after the groups.
      EXPECT_TRUE(std::all_of(row.edges.begin() + static_cast<long>(edges.size()), row.edges.end(),
                              [](int e) { return e == 0; }))
          << folded;
      if (triangles && folded != 255) {
        EXPECT_EQ(row.type, 1) << folded;
        EXPECT_GE(row.groups, 1) << folded;
        EXPECT_LE(row.groups, 4) << folded;
      }
    }
  }
  EXPECT_EQ(Mesh_Case_Table[0].groups, 0);
  EXPECT_EQ(Mesh_Case_Table[255].groups, 0);
  // Triangle rows kept as tabulated.
  const std::map<int, std::vector<int>> kept = {{128, {7, 8, 11}},
                                                {135, {3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}},
                                                {165, {1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
                                                {170, {1, 4, 5, 4, 5, 8, 2, 3, 6, 3, 6, 7}},
                                                {248, {3, 4, 12, 4, 9, 12, 9, 10, 12}},
                                                {252, {2, 4, 9, 2, 9, 10}},
                                                {254, {1, 4, 9}}};
  for (const auto& [row, edges] : kept) EXPECT_EQ(used_edges(Mesh_Case_Table[row]), edges) << row;
}

TEST(MeshCaseTable, CaseIndicesAndEdgePoints) {
  EXPECT_EQ(Case_To_Corner_Flags(0b10000101), (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Corner_Flags_To_Case({1, 0, 1, 0, 0, 0, 0, 1}, false), 255 - 0b10000101);
  EXPECT_EQ(Corner_Flags_To_Case({1, 0, 1, 0, 0, 0, 0, 1}, true), 0b10000101);
  EXPECT_EQ(Corner_Flags_To_Case({1, 0, 0, 0, 0, 0, 0, 0}, true), 254);
  for (int e = 1; e <= 12; ++e) {
    const int* a = corner_offset[edge_ends[e - 1][0] - 1];
    const int* b = corner_offset[edge_ends[e - 1][1] - 1];
    const Vec3<float> m = Edge_Midpoint(e);
    // Corner values chosen so that the level lies between the edge's ends:
    // the crossing point is where the linear profile along the edge meets it.
    std::array<float, 8> corners{};
    for (int k = 0; k < 8; ++k) corners[static_cast<std::size_t>(k)] = 1.0f + 3.0f * k;
    const float va = corners[static_cast<std::size_t>(edge_ends[e - 1][0] - 1)];
    const float vb = corners[static_cast<std::size_t>(edge_ends[e - 1][1] - 1)];
    const float level = 0.3f * va + 0.7f * vb;
    const Vec3<float> p = Edge_Crossing_Point(e, level, corners);
    std::array<float, 8> flat{};
    flat.fill(2.0f);
    const Vec3<float> middle = Edge_Crossing_Point(e, 2.5f, flat);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(m[c], 0.5f * (a[c] + b[c])) << e;
      EXPECT_EQ(middle[c], m[c]) << e;
      if (a[c] == b[c]) {
        EXPECT_EQ(p[c], static_cast<float>(a[c])) << e;
      } else {
        // Fraction from the corner at 0 to the corner at 1.
        const float v0 = a[c] == 0 ? va : vb, v1 = a[c] == 0 ? vb : va;
        EXPECT_NEAR(v0 + p[c] * (v1 - v0), level, 1e-4f) << e;
      }
    }
  }
  for (const int e : {0, 13, -1}) {
    EXPECT_EQ(Edge_Midpoint(e), (Vec3<float>{0, 0, 0}));
    EXPECT_EQ(Edge_Crossing_Point(e, 0.5f, {}), (Vec3<float>{0, 0, 0}));
  }
}

TEST(IsosurfaceMesh, ASinglePointGivesEightTrianglesHalfAStepAway) {
  const int n = 10;
  Density_Map rho(n, n, n);
  rho(5, 6, 7) = 1.0f;
  const Vec3<float> point{4.0f / n, 5.0f / n, 6.0f / n};
  for (const char* mode : {"TT", "TR"}) {
    const std::vector<Vertex> v = mesh(rho, {0.5f}, mode);
    ASSERT_EQ(v.size(), 24u) << mode;
    // Each of the six half-step points around the grid point is a vertex of
    // the four triangles of the cells sharing that edge.
    std::map<std::array<int, 3>, int> seen;
    for (const Vertex& x : v) {
      EXPECT_EQ(x.type, 1);
      std::array<int, 3> half{};
      int off = 0;
      for (int c = 0; c < 3; ++c) {
        const float d = (x.x[c] - point[c]) * n;
        EXPECT_NEAR(std::fabs(d), std::fabs(d) < 0.25f ? 0.0f : 0.5f, 1e-5f);
        half[c] = static_cast<int>(std::lround(2 * d));
        off += std::abs(half[c]);
      }
      EXPECT_EQ(off, 1);
      ++seen[half];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto& [h, count] : seen) EXPECT_EQ(count, 4);
  }
  // A level above every value, or at or below every value, gives nothing.
  for (const float level : {1.5f, 0.0f, -1.0f}) EXPECT_TRUE(mesh(rho, {level}, "TT").empty()) << level;
}

TEST(IsosurfaceMesh, TheModeChoosesTheRows) {
  // Two neighbouring points: cells holding both give a quadrilateral in the
  // polygon rows and two triangles in the triangle rows.
  Density_Map rho(8, 8, 8);
  rho(4, 4, 4) = rho(5, 4, 4) = 1.0f;
  struct Case {
    const char* mode;
    bool triangles;
  };
  const Case cases[] = {{"TR", true}, {"tr", true}, {"  TR", true}, {"Tr", false}, {"TT", false}, {"", false}};
  for (const Case& c : cases) {
    const std::vector<Vertex> v = mesh(rho, {0.5f}, c.mode);
    const bool any_quad = std::any_of(v.begin(), v.end(), [](const Vertex& x) { return x.type == 2; });
    EXPECT_EQ(any_quad, !c.triangles) << c.mode;
    EXPECT_EQ(v.size(), c.triangles ? 4u * 6 + 8 * 3 : 4u * 4 + 8 * 3) << c.mode;
  }
}

TEST(IsosurfaceMesh, ASphereLiesOnItsRadiusWithItsAreaAndVolume) {
  const int n = 48;
  const float R = 0.25f;  // 12 grid steps in a cubic cell of edge 1
  Density_Map rho(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        rho(i, j, k) = R - std::hypot((i - 1.0f) / n - 0.5f, (j - 1.0f) / n - 0.5f, (k - 1.0f) / n - 0.5f);
  const Vec3<float> c{0.5f, 0.5f, 0.5f};
  for (const char* mode : {"TT", "TR"}) {
    const std::vector<Vertex> v = mesh(rho, {0.0f}, mode);
    ASSERT_FALSE(v.empty());
    for (const Vertex& x : v)
      ASSERT_LE(std::fabs(std::hypot(x.x[0] - c[0], x.x[1] - c[1], x.x[2] - c[2]) - R), 0.5f / n + 1e-6f);
  }
  // The triangles enclose the sphere: the volume of the cones they span
  // from the centre against 4/3 pi R^3, their area against 4 pi R^2. With
  // the vertices at edge midpoints the surface is terraced: its area lies
  // 7 to 10 per cent above the sphere's at any grid size, while the volume
  // closes in on the sphere's.
  const std::vector<Vertex> t = mesh(rho, {0.0f}, "TR");
  double area = 0.0, volume = 0.0;
  for (std::size_t p = 0; p + 2 < t.size(); p += 3) {
    double a[3], b[3], o[3];
    for (int q = 0; q < 3; ++q) {
      o[q] = t[p].x[q] - c[q];
      a[q] = t[p + 1].x[q] - t[p].x[q];
      b[q] = t[p + 2].x[q] - t[p].x[q];
    }
    const double cr[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    area += 0.5 * std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]);
    volume += std::fabs(o[0] * cr[0] + o[1] * cr[1] + o[2] * cr[2]) / 6.0;
  }
  const double pi = std::numbers::pi;
  EXPECT_GT(area / (4.0 * pi * R * R), 1.0);
  EXPECT_LT(area / (4.0 * pi * R * R), 1.12);
  EXPECT_NEAR(volume / (4.0 / 3.0 * pi * R * R * R), 1.0, 0.03);
}

TEST(IsosurfaceMesh, MarginCellsReachBeyondTheCell) {
  // Cells run from x = -1 to nx + 1 and read the grid periodically: a point
  // at grid index nx - 1 is met again by the cell x = -1 (vertices down to
  // -2/nx), one at index 2 by the cell nx + 1 (vertices up to 1 + 1/nx).
  const int n = 10;
  struct Case {
    int i;
    float low, high;
  };
  const Case cases[] = {{n - 1, -2.0f / n, (n - 1.5f) / n}, {2, 0.5f / n, 1.0f + 1.0f / n}};
  for (const Case& c : cases) {
    Density_Map rho(n, n, n);
    rho(c.i, 5, 5) = 1.0f;
    const std::vector<Vertex> v = mesh(rho, {0.5f}, "TT");
    EXPECT_EQ(v.size(), 36u) << c.i;  // 8 cells and 4 met again
    float low = 9, high = -9;
    for (const Vertex& x : v) {
      low = std::min(low, x.x[0]);
      high = std::max(high, x.x[0]);
    }
    EXPECT_NEAR(low, c.low, 1e-6f) << c.i;
    EXPECT_NEAR(high, c.high, 1e-6f) << c.i;
  }
}

TEST(IsosurfaceMesh, StepsAndBoxes) {
  const int n = 12;
  // Cells of two grid steps read every second plane from the first cell
  // index (-1, that is 11): a plane at an even index is never seen.
  for (const int plane : {4, 5}) {
    Density_Map rho(n, n, n);
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= n; ++j) rho(plane, j, k) = 1.0f;
    const std::vector<Vertex> v = mesh(rho, {0.5f}, "TT", nullptr, std::nullopt, std::array<int, 3>{2, 2, 2});
    EXPECT_EQ(v.empty(), plane % 2 == 0) << plane;
    for (const Vertex& x : v) EXPECT_NEAR(x.x[0], (plane - 1.0f) / n + (x.x[0] * n < plane - 1 ? -1.0f : 1.0f) / n, 1e-6f);
  }
  // A box pair in reverse order is the same box.
  Density_Map rho(n, n, n);
  rho(5, 6, 7) = 1.0f;
  rho(6, 6, 7) = 0.7f;
  const auto forward = mesh(rho, {0.5f}, "TT", nullptr, std::array<float, 6>{0.3f, 0.6f, 0.2f, 0.7f, 0.4f, 0.8f});
  const auto reverse = mesh(rho, {0.5f}, "TT", nullptr, std::array<float, 6>{0.6f, 0.3f, 0.7f, 0.2f, 0.8f, 0.4f});
  ASSERT_FALSE(forward.empty());
  ASSERT_EQ(forward.size(), reverse.size());
  for (std::size_t p = 0; p < forward.size(); ++p) EXPECT_EQ(forward[p].x, reverse[p].x);
  // A box away from the feature sees nothing of it.
  EXPECT_TRUE(mesh(rho, {0.5f}, "TT", nullptr, std::array<float, 6>{0.7f, 0.9f, 0, 1, 0, 1}).empty());
}

TEST(IsosurfaceMesh, GroupsBeyondTheCapacityAreDroppedAndLaterOnesMayFit) {
  // Level 5 sees only the points of value 10 (the rest is 2.5 or 0): 41
  // isolated points (8 triangles each), 2 neighbouring pairs (4
  // quadrilaterals and 8 triangles each) and one point at grid index 2 on
  // all three axes, which 27 cells meet (the margin cells repeat two of
  // three): 41 x 24 + 2 x 40 + 81 = 1145 vertices. 131 such levels store
  // 149995 vertices.
  //
  // Level 2 sees only the three points of value 0 at the far corner of the
  // grid. The first cell (-1, -1, -1) has them as its corners 1, 2 and 3: a
  // group of 7, dropped (150002 > 150000), as are the groups of 7 of the
  // next cells along z; the cell (-1, 0, -1) holds one of them as corner 2:
  // a triangle, which fits (149998). Nothing fits after it.
  const int n = 32;
  Density_Map rho(n, n, n, 2.5f);
  int isolated = 0;
  for (int i = 4; i <= 28 && isolated < 41; i += 4)
    for (int j = 4; j <= 28 && isolated < 41; j += 4)
      for (int k = 8; k <= 28 && isolated < 41; k += 4, ++isolated) rho(i, j, k) = 10.0f;
  for (const int j : {8, 16}) rho(4, j, 4) = rho(5, j, 4) = 10.0f;
  rho(2, 2, 2) = 10.0f;
  rho(n - 1, n - 1, n - 1) = rho(n, n - 1, n - 1) = rho(n, n, n - 1) = 0.0f;

  std::vector<int> counts;
  mesh(rho, {5.0f}, "TT", &counts);
  ASSERT_EQ(counts, std::vector<int>{1145});

  Init_Err_Maps();
  std::vector<float> levels(131, 5.0f);
  levels.push_back(2.0f);
  const std::vector<Vertex> v = mesh(rho, levels, "TT", &counts);
  EXPECT_EQ(counts.back(), 3);
  EXPECT_EQ(std::count(counts.begin(), counts.end() - 1, 1145), 131);
  ASSERT_EQ(v.size(), 149998u);
  // The triangle of the cell (-1, 0, -1) over its edges 1, 2 and 10.
  const float h = 1.0f / n;
  const std::array<Vec3<float>, 3> expected{{{-1.5f * h, -1.0f * h, -2.0f * h},
                                             {-1.0f * h, -0.5f * h, -2.0f * h},
                                             {-1.0f * h, -1.0f * h, -1.5f * h}}};
  for (int q = 0; q < 3; ++q)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[149995u + q].x[c], expected[q][c], 1e-6f);
  EXPECT_FALSE(Err_Maps);
}

TEST(IsosurfaceMesh, NothingIsDoneWithoutLevelsOrWithAGridBeyondTheMap) {
  Density_Map rho(6, 6, 6);
  rho(3, 3, 3) = 1.0f;
  std::vector<int> counts{7, 7};
  Matrix<float> v;
  const float level = 0.5f;
  Calc_Isosurface_Mesh(rho, 6, 6, 6, 0, std::span<const float>(&level, 1), "TT", counts, v);
  EXPECT_EQ(counts, (std::vector<int>{7, 7}));
  Calc_Isosurface_Mesh(rho, 7, 6, 6, 1, std::span<const float>(&level, 1), "TT", counts, v);
  EXPECT_EQ(counts, (std::vector<int>{0, 7}));
  Calc_Isosurface_Mesh(rho, 6, 6, 6, 1, std::span<const float>(&level, 1), "TT", counts, v, std::nullopt,
                       std::array<int, 3>{1, 0, 1});
  EXPECT_EQ(counts[0], 0);
  Calc_Isosurface_Mesh(rho, 6, 6, 6, 1, std::span<const float>(&level, 1), "TT", counts, v);
  EXPECT_EQ(counts[0], 24);
  EXPECT_EQ(v.rows, 4);
  EXPECT_EQ(v.cols, max_mesh_vertices);
}
