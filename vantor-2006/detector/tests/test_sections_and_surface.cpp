// Cross sections on a plane image (bilinear interpolation is exact on it,
// on whole pixels and in a reciprocal cut), omega scans of a numor of our
// own, plot ranges, zone cells and the zone surface with its wheel and drag.
#include <gtest/gtest.h>

#include <cmath>

#include "sections_and_surface.h"

namespace det = vantor2006::detector;
namespace nd = tlvr::numor_data;

namespace {

// An image nx x ny with z = 2 x + 3 y + 1 in the coordinates of its axes,
// which start at x0 (y0) and step by `step`.
det::Detector_Image plane(int nx, int ny, float x0, float y0, float step) {
  det::Detector_Image image;
  det::Setup_Pixel_Image(nx, ny, image);
  for (int i = 1; i <= nx; ++i) image.x_axis[i - 1] = x0 + step * static_cast<float>(i - 1);
  for (int j = 1; j <= ny; ++j) image.y_axis[j - 1] = y0 + step * static_cast<float>(j - 1);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) image.at(i, j) = 2 * image.x_axis[i - 1] + 3 * image.y_axis[j - 1] + 1;
  return image;
}

TEST(DetectorSection, SamplesOfAPlaneLieOnThePlane) {
  struct Case {
    float x0, y0, step;
    std::array<float, 2> from, to;
  };
  // Pixels 1..10 x 1..8 (the line runs right to left, from the press point;
  // samples fall on whole pixels), and a reciprocal cut of step 0.05.
  const Case cases[] = {{1.0f, 1.0f, 1.0f, {10.0f, 8.0f}, {1.0f, 1.0f}},
                        {1.0f, 1.0f, 1.0f, {1.0f, 2.0f}, {10.0f, 2.0f}},
                        {-1.0f, 0.5f, 0.05f, {-0.98f, 0.5f}, {-0.56f, 0.85f}}};
  for (const Case& c : cases) {
    const det::Detector_Image image = plane(10, 8, c.x0, c.y0, c.step);
    const std::vector<std::array<float, 2>> points = det::Section_Line_Points(c.from, c.to);
    ASSERT_EQ(points.size(), 50u);
    EXPECT_EQ(points.front(), c.from);
    const std::vector<float> profile = det::Section_Profile(image, points);
    for (std::size_t p = 0; p < points.size(); ++p)
      EXPECT_NEAR(profile[p], 2 * points[p][0] + 3 * points[p][1] + 1, 2e-4f) << p;
  }
  // Whole pixels in the middle of the grid, and a point outside it (the
  // nearest edge).
  const det::Detector_Image image = plane(10, 8, 1.0f, 1.0f, 1.0f);
  const std::vector<float> v = det::Section_Profile(image, {{3.0f, 2.0f}, {7.0f, 5.0f}, {0.0f, -4.0f}, {12.0f, 3.0f}});
  EXPECT_FLOAT_EQ(v[0], 2 * 3 + 3 * 2 + 1);
  EXPECT_FLOAT_EQ(v[1], 2 * 7 + 3 * 5 + 1);
  EXPECT_FLOAT_EQ(v[2], image.at(1, 1));
  EXPECT_FLOAT_EQ(v[3], image.at(10, 3));
}

TEST(DetectorSection, OnlyTheSmallDetectorsHaveSections) {
  for (const char* name : {"KS8", "KR4", "KS8new", "KS8   "}) EXPECT_TRUE(det::Has_Section_Plots(name)) << name;
  for (const char* name : {"KP1", "KV5", "", "ks8", "Tundra"}) EXPECT_FALSE(det::Has_Section_Plots(name)) << name;
}

TEST(DetectorSection, OmegaScanOfTheNumorsFramesInEachScale) {
  nd::Crystal_Scan_Type scan;
  scan.n_frames = 3;
  scan.frame_values.allocate(4, 3, 0.0f);
  scan.frame_values(3, 1) = 16.0f;
  scan.frame_values(3, 2) = 0.0f;
  scan.frame_values(3, 3) = 49.0f;
  EXPECT_EQ(det::Omega_Profile(scan, 3, 0), (std::vector<float>{16, 0, 49}));
  EXPECT_EQ(det::Omega_Profile(scan, 3, 2), (std::vector<float>{4, 0, 7}));
  const std::vector<float> ln = det::Omega_Profile(scan, 3, 1);
  EXPECT_FLOAT_EQ(ln[0], std::log(16.0f));
  EXPECT_EQ(ln[1], 0.0f);
  // More cuts than frames in a reciprocal view: the numor's frames only.
  EXPECT_EQ(det::Omega_Profile(scan, 12, 0).size(), 3u);
  EXPECT_TRUE(det::Omega_Profile(scan, 0, 0).empty());
  const std::array<float, 4> r = det::Profile_Range(1.0f, 3.0f, {16, 10, 49});
  EXPECT_FLOAT_EQ(r[0], 1.0f);
  EXPECT_FLOAT_EQ(r[1], 3.0f);
  EXPECT_FLOAT_EQ(r[2], 0.9f * 10);
  EXPECT_FLOAT_EQ(r[3], 1.1f * 49);
  // A vertical line and equal values: widened by 0.5 on each side.
  EXPECT_EQ(det::Profile_Range(4.0f, 4.0f, {0, 0}), (std::array<float, 4>{3.5f, 4.5f, -0.5f, 0.5f}));
  EXPECT_EQ(det::Profile_Range(9.0f, 2.0f, {1}), (std::array<float, 4>{2.0f, 9.0f, 0.9f, 1.1f}));
}

TEST(DetectorZone, CellsVerticesAndFacetsOfAZone) {
  const det::Detector_Image image = plane(40, 30, 1.0f, 1.0f, 1.0f);
  const auto surface = det::Build_Zone_Surface(image, false, {10.4f, 14.6f, 20.5f, 25.5f});
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->cells, (std::array<int, 4>{10, 15, 21, 26}));
  EXPECT_EQ(surface->vertices.size(), 36u);
  EXPECT_EQ(surface->facets.size(), 25u);
  EXPECT_EQ(surface->facets[0], (std::array<int, 4>{1, 2, 8, 7}));
  EXPECT_EQ(surface->vertices[7], (std::array<float, 3>{11.0f, 22.0f, image.at(11, 22)}));
  // Past the image: clipped.
  EXPECT_EQ(det::Zone_Cells(image, false, {-5.0f, 100.0f, -3.0f, 1e12f}), (std::array<int, 4>{1, 40, 1, 30}));
  // Three columns refused, four accepted; reversed limits refused.
  EXPECT_FALSE(det::Build_Zone_Surface(image, false, {10.0f, 12.0f, 1.0f, 10.0f}));
  EXPECT_TRUE(det::Build_Zone_Surface(image, false, {10.0f, 13.0f, 1.0f, 10.0f}));
  EXPECT_FALSE(det::Build_Zone_Surface(image, false, {20.0f, 10.0f, 1.0f, 10.0f}));
  EXPECT_STREQ(det::zone_too_small, "You need to increase the zone to PLOT");
  // A reciprocal cut: the zone in h, k onto the cells of the cut's axes,
  // the vertices at the axis values, the heights the (scaled) image values.
  det::Detector_Image cut = plane(20, 20, -1.0f, 0.5f, 0.05f);
  det::Apply_Intensity_Scale(1, cut.values);
  const auto rs = det::Build_Zone_Surface(cut, true, {-0.9f, -0.6f, 0.6f, 0.9f});
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->cells[0], 2);
  EXPECT_EQ(rs->cells[2], 2);
  const auto [i1, i2, j1, j2] = rs->cells;
  EXPECT_EQ(rs->vertices.size(), static_cast<std::size_t>((i2 - i1 + 1) * (j2 - j1 + 1)));
  EXPECT_EQ(rs->vertices[0], (std::array<float, 3>{cut.x_axis[i1 - 1], cut.y_axis[j1 - 1], cut.at(i1, j1)}));
}

TEST(DetectorZone, WheelAndDrag) {
  float d = 40.0f;
  for (int s = 0; s < 20; ++s) d = det::Wheel_Distance(d, true);
  EXPECT_EQ(d, 10.0f);
  for (int s = 0; s < 200; ++s) d = det::Wheel_Distance(d, false);
  EXPECT_EQ(d, 500.0f);
  EXPECT_EQ(det::Drag_Turn({100, 50}, {10, 50}, 180), (std::array<float, 2>{90.0f, 0.0f}));
  EXPECT_EQ(det::Drag_Turn({10, 10}, {10, 40}, 180), (std::array<float, 2>{0.0f, 30.0f}));
}

}  // namespace
