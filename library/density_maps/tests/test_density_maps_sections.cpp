// Contour segments (a radial function against its circles, inclusive
// levels, the capacity of the point list), sections through a map, the
// resampled box, and the interpolation formulas against the functions they
// reproduce exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "tlvr_density_maps.h"

using namespace tlvr::density_maps;

namespace {

// A map whose values tell their grid indices apart.
Density_Map indexed_map(int nx, int ny, int nz) {
  Density_Map rho(nx, ny, nz);
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) rho(i, j, k) = 100.0f * i + 10.0f * j + k;
  return rho;
}

}  // namespace

TEST(Interpolation, CornersAndTheFunctionsReproduced) {
  EXPECT_EQ(Interpolate_Linear(0, 3, 7), 3.0f);
  EXPECT_EQ(Interpolate_Linear(1, 3, 7), 7.0f);
  EXPECT_FLOAT_EQ(Interpolate_Linear(0.25f, 3, 7), 4.0f);
  const float f00 = 1, f01 = 2, f10 = 4, f11 = 8;
  EXPECT_EQ(Interpolate_Bilinear(0, 0, f00, f01, f10, f11), f00);
  EXPECT_EQ(Interpolate_Bilinear(1, 0, f00, f01, f10, f11), f10);
  EXPECT_EQ(Interpolate_Bilinear(0, 1, f00, f01, f10, f11), f01);
  EXPECT_EQ(Interpolate_Bilinear(1, 1, f00, f01, f10, f11), f11);
  // A function a + b t + c u + d t u (w) is reproduced at any point.
  const auto bil = [](float t, float u) { return 2.0f + 3.0f * t - 1.5f * u + 0.75f * t * u; };
  const auto tril = [](float t, float u, float w) {
    return 1.0f + 2.0f * t - u + 0.5f * w + 0.25f * t * u - 0.75f * u * w + 1.25f * t * w - 0.5f * t * u * w;
  };
  for (const float t : {0.0f, 0.3f, 1.0f})
    for (const float u : {0.0f, 0.6f, 1.0f}) {
      EXPECT_NEAR(Interpolate_Bilinear(t, u, bil(0, 0), bil(0, 1), bil(1, 0), bil(1, 1)), bil(t, u), 1e-5f);
      for (const float w : {0.0f, 0.45f, 1.0f})
        EXPECT_NEAR(Interpolate_Trilinear(t, u, w, tril(0, 0, 0), tril(0, 0, 1), tril(0, 1, 0), tril(0, 1, 1),
                                          tril(1, 0, 0), tril(1, 0, 1), tril(1, 1, 0), tril(1, 1, 1)),
                    tril(t, u, w), 1e-5f);
    }
}

TEST(ContourSegments, TheContoursOfARadialFunctionLieOnTheirCircles) {
  // d = distance from the origin on a grid of step 0.1 from -2 to 2.
  const int m = 41;
  Matrix<float> d(m, m);
  std::vector<float> x(m), y(m);
  for (int i = 0; i < m; ++i) x[i] = y[i] = -2.0f + 0.1f * i;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) d(i, j) = std::hypot(x[i - 1], y[j - 1]);
  const std::vector<float> z{0.55f, 1.0f, 1.72f};
  int count = 0;
  Matrix<float> points;
  Contour_Segments_2D(d, 1, m, 1, m, x, y, z, 3, count, points);
  EXPECT_EQ(points.rows, 3);
  EXPECT_EQ(points.cols, max_contour_points);
  ASSERT_GT(count, 0);
  EXPECT_EQ(count % 2, 0);
  std::array<int, 3> per_level{};
  const float cell = 0.1f * std::sqrt(2.0f);
  for (int p = 1; p <= count; ++p) {
    const int k = static_cast<int>(points(3, p));
    ASSERT_GE(k, 1);
    ASSERT_LE(k, 3);
    ++per_level[k - 1];
    EXPECT_LE(std::fabs(std::hypot(points(1, p), points(2, p)) - z[k - 1]), cell) << p;
  }
  // Each circle is drawn: its segments cover at least its circumference.
  for (int k = 0; k < 3; ++k) EXPECT_GT(per_level[k], 2 * static_cast<int>(2 * 3.14159f * z[k] / 0.1f)) << k;
  // Cells are visited from the top row down, each row from the left: the
  // first segment of the circle of radius 1.9 lies in the top row it crosses
  // (y from 1.8 to 1.9; the row above only touches it at a corner), left of
  // its top.
  int count2 = 0;
  Matrix<float> first;
  const std::vector<float> outer{1.9f};
  Contour_Segments_2D(d, 1, m, 1, m, x, y, outer, 1, count2, first);
  ASSERT_GT(count2, 0);
  EXPECT_GE(first(2, 1), 1.8f - 1e-4f);
  EXPECT_LT(first(1, 1), 0.0f);
}

TEST(ContourSegments, LevelsAtCornerValuesAndTheBoundsOfTheList) {
  // One cell with the values 0, 0, 0, 1 (d(i, j), i fastest): the level 0 of
  // its three low corners is processed, levels outside 0..1 are not.
  Matrix<float> d(2, 2);
  d(2, 2) = 1.0f;
  const std::vector<float> x{0.0f, 1.0f}, y{0.0f, 1.0f};
  struct Case {
    float level;
    bool segments;
  };
  const Case cases[] = {{0.0f, true}, {0.5f, true}, {-0.1f, false}, {1.1f, false}};
  for (const Case& c : cases) {
    int count = 0;
    Matrix<float> points;
    Contour_Segments_2D(d, 1, 2, 1, 2, x, y, std::vector<float>{c.level}, 1, count, points);
    EXPECT_EQ(count > 0, c.segments) << c.level;
  }
  // The level 0.5 crosses the cell in two segments (its centre is below).
  // With 149998 points stored one more segment fits; with 149999 none does,
  // and the columns stored before are kept.
  struct Room {
    int before, after;
  };
  for (const Room& r : {Room{0, 4}, Room{149998, 150000}, Room{149999, 149999}}) {
    Matrix<float> points(3, max_contour_points, -7.0f);
    int count = r.before;
    Contour_Segments_2D(d, 1, 2, 1, 2, x, y, std::vector<float>{0.5f}, 1, count, points);
    EXPECT_EQ(count, r.after) << r.before;
    if (r.before > 0) {
      EXPECT_EQ(points(1, r.before), -7.0f);
    }
  }
  // Bounds other than 1: d(i, j) is element (i - ilb + 1, j - jlb + 1).
  int count = 0;
  Matrix<float> points;
  Contour_Segments_2D(d, -3, -2, 5, 6, x, y, std::vector<float>{0.5f}, 1, count, points);
  EXPECT_EQ(count, 4);
  // Arrays smaller than the bounds: nothing is done.
  count = 0;
  Contour_Segments_2D(d, 1, 3, 1, 2, x, y, std::vector<float>{0.5f}, 1, count, points);
  EXPECT_EQ(count, 0);
}

TEST(ContourSegments, SegmentCrossing) {
  const std::array<float, 5> h{-1.0f, 3.0f, 0.0f, 0.0f, 0.0f}, c{0.0f, 4.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(Segment_Crossing(0, 1, h, c), 1.0f);
  EXPECT_EQ(Segment_Crossing(1, 0, h, c), 1.0f);
  EXPECT_EQ(Segment_Crossing(0, 5, h, c), 0.0f);
  EXPECT_EQ(Segment_Crossing(-1, 0, h, c), 0.0f);
}

TEST(MapSection, ReproducesTheGridPlanesOfEachAxis) {
  const int nx = 4, ny = 5, nz = 6;
  const Density_Map rho = indexed_map(nx, ny, nz);
  struct Case {
    int axis, layer, nu, nv;
    // The grid value at in-plane indices (a, b).
    float (*value)(const Density_Map&, int, int);
  };
  const Case cases[] = {
      {1, 3, nx, ny, [](const Density_Map& r, int a, int b) { return r(a, b, 3); }},
      {2, 2, ny, nz, [](const Density_Map& r, int a, int b) { return r(2, a, b); }},
      {3, 4, nz, nx, [](const Density_Map& r, int a, int b) { return r(b, 4, a); }},
      // Layer n + 1 is layer 1.
      {1, nz + 1, nx, ny, [](const Density_Map& r, int a, int b) { return r(a, b, 1); }},
  };
  for (const Case& c : cases) {
    Matrix<float> s;
    Map_Section_2D(rho, nx, ny, nz, c.axis, c.layer, {0.0f, 0.0f, 1.0f, 1.0f}, c.nu + 1, c.nv + 1, s);
    ASSERT_EQ(s.rows, c.nu + 1);
    ASSERT_EQ(s.cols, c.nv + 1);
    for (int i = 1; i <= c.nu + 1; ++i)
      for (int j = 1; j <= c.nv + 1; ++j) {
        const int a = i == c.nu + 1 ? 1 : i, b = j == c.nv + 1 ? 1 : j;
        EXPECT_NEAR(s(i, j), c.value(rho, a, b), 1e-3f) << c.axis << " " << i << " " << j;
      }
  }
  // A point in the middle of a cell is the mean of its four corners.
  Matrix<float> s;
  Map_Section_2D(rho, nx, ny, nz, 1, 1, {0.125f, 0.1f, 0.125f, 0.1f}, 2, 2, s);
  EXPECT_NEAR(s(1, 1), 0.25f * (rho(1, 1, 1) + rho(2, 1, 1) + rho(1, 2, 1) + rho(2, 2, 1)), 1e-3f);
  // An axis other than 1..3 or a grid beyond the map leaves zeros.
  for (const int axis : {0, 4}) {
    Map_Section_2D(rho, nx, ny, nz, axis, 1, {0, 0, 1, 1}, 3, 3, s);
    for (const float v : s.data) EXPECT_EQ(v, 0.0f);
  }
  Map_Section_2D(rho, nx + 1, ny, nz, 1, 1, {0, 0, 1, 1}, 3, 3, s);
  for (const float v : s.data) EXPECT_EQ(v, 0.0f);
}

TEST(ResampleMapBox, TheUnitCellAndAShiftedBox) {
  const int nx = 4, ny = 3, nz = 2;
  const Density_Map rho = indexed_map(nx, ny, nz);
  Density_Map out;
  // The unit cell: the map closed by its first planes.
  Resample_Map_Box(rho, nx, ny, nz, {0, 1, 0, 1, 0, 1}, out);
  ASSERT_EQ(out.nx(), nx + 1);
  ASSERT_EQ(out.ny(), ny + 1);
  ASSERT_EQ(out.nz(), nz + 1);
  for (int k = 1; k <= nz + 1; ++k)
    for (int j = 1; j <= ny + 1; ++j)
      for (int i = 1; i <= nx + 1; ++i)
        EXPECT_EQ(out(i, j, k), rho(i > nx ? 1 : i, j > ny ? 1 : j, k > nz ? 1 : k));
  // Half a cell along x: the box starts at its first value and spans the
  // distance of the pair, in either order.
  for (const std::array<float, 6> box : {std::array<float, 6>{0.5f, 1.5f, 0, 1, 0, 1},
                                         std::array<float, 6>{0.5f, -0.5f, 0, -1, 0, 1}}) {
    Resample_Map_Box(rho, nx, ny, nz, box, out);
    for (int k = 1; k <= nz + 1; ++k)
      for (int j = 1; j <= ny + 1; ++j)
        for (int i = 1; i <= nx + 1; ++i) {
          const int is = (i - 1 + nx / 2) % nx + 1;
          EXPECT_NEAR(out(i, j, k), rho(is, j > ny ? 1 : j, k > nz ? 1 : k), 1e-3f) << i << j << k;
        }
  }
  // A quarter step in: trilinear between grid points.
  Resample_Map_Box(rho, nx, ny, nz, {0.0625f, 1.0625f, 0, 1, 0, 1}, out);
  EXPECT_NEAR(out(1, 1, 1), 0.75f * rho(1, 1, 1) + 0.25f * rho(2, 1, 1), 1e-3f);
  // A grid beyond the map gives nothing.
  Resample_Map_Box(rho, nx, ny + 1, nz, {0, 1, 0, 1, 0, 1}, out);
  EXPECT_EQ(out.size(), 0u);
}
