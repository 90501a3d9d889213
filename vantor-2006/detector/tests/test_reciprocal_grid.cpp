// The reciprocal-space grid of a numor of our own (one bright pixel found at
// the h, k, l the library's pixel vector and the inverse UB give it, on a
// square and on a rectangular detector), the completion of empty cells, the
// cuts and projections of a grid, the frame images, scales and titles.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "reciprocal_grid.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_numor_data.h"

namespace nd = tlvr::numor_data;
namespace dg = tlvr::diffractometer_geometry;
namespace det = vantor2006::detector;

namespace {

// The library's orientation and detector kept and put back around a test.
class DetectorGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    detector_ = dg::Area_Detector_Parameters;
    detector_set_ = dg::Area_Detector_Is_Set;
    ub_set_ = nd::Current_UB_Set;
    wave_ = nd::Current_UB_Wave;
    ub_ = nd::Current_UB;
    ub_inv_ = nd::Current_UB_Inv;
    setting_ = nd::Current_Setting;
  }
  void TearDown() override {
    dg::Area_Detector_Parameters = detector_;
    dg::Area_Detector_Is_Set = detector_set_;
    nd::Current_UB_Set = ub_set_;
    nd::Current_UB_Wave = wave_;
    nd::Current_UB = ub_;
    nd::Current_UB_Inv = ub_inv_;
    nd::Current_Setting = setting_;
  }

 private:
  dg::Area_Detector_Parameters_Type detector_;
  bool detector_set_ = false, ub_set_ = false;
  float wave_ = 0.0f;
  nd::Matrix3 ub_{}, ub_inv_{}, setting_{};
};

// An omega scan of `frames` frames on a detector of nh columns and nv rows,
// every pixel counting 2 except one of 900 at (row, column, frame).
nd::Crystal_Scan_Type omega_scan(int nh, int nv, int frames, int row, int column, int frame) {
  nd::Crystal_Scan_Type scan;
  scan.numor = 4711;
  scan.scan_type = "omega";
  scan.angles = {0.0f, 10.0f, 20.0f, 40.0f, 0.0f};  // phi, chi, omega, gamma
  scan.hkl_min = {0.0f, 0.0f, 0.0f};
  scan.hkl_max = {0.0f, 0.0f, 0.0f};
  scan.n_frames = frames;
  scan.n_pixels = nh * nv;
  scan.frame_values.allocate(7, frames, 0.0f);
  for (int f = 1; f <= frames; ++f) scan.frame_values(4, f) = 20.0f + 0.5f * static_cast<float>(f);
  scan.counts.allocate(nh * nv, frames, 2.0f);
  if (frame >= 1) scan.counts((row - 1) * nh + column, frame) = 900.0f;
  return scan;
}

std::array<float, 3> hkl_of(int row, int column, int frame, const nd::Crystal_Scan_Type& scan) {
  dg::Vec3f z{};
  dg::Detector_Pixel_Vector(row, column, frame, scan, z);
  std::array<float, 3> q{};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) q[c] += nd::Current_UB_Inv[c][k] * z[k];
  return q;
}

TEST_F(DetectorGrid, TheBrightestCellLiesAtTheBrightPixelsHkl) {
  struct Case {
    int nh, nv, frames, row, column, frame;
  };
  // A square detector and a rectangular one (columns and rows differ, so
  // a mixed-up pixel order would put the count elsewhere).
  const Case cases[] = {{32, 32, 6, 9, 23, 4}, {640, 256, 3, 70, 455, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nh);
    nd::Store_Instrument_UB(1.2f, nd::Default_UB);
    ASSERT_TRUE(nd::Current_UB_Set);
    dg::Detector_Geometry_Setup(c.nh == 32 ? 60.0f : 500.0f, 1.0f, 1.0f, c.nh, c.nv, 2);
    const nd::Crystal_Scan_Type scan = omega_scan(c.nh, c.nv, c.frames, c.row, c.column, c.frame);
    det::Reciprocal_Grid grid;
    std::ostringstream out;
    ASSERT_TRUE(det::Build_Reciprocal_Grid(scan, grid, out));
    EXPECT_NE(out.str().find("   Initial divisions : "), std::string::npos);
    ASSERT_GT(grid.cells.size(), 0u);
    const std::size_t best = static_cast<std::size_t>(
        std::max_element(grid.cells.begin(), grid.cells.end()) - grid.cells.begin());
    const int h = static_cast<int>(best % grid.n_h) + 1;
    const int k = static_cast<int>((best / grid.n_h) % grid.n_k) + 1;
    const int l = static_cast<int>(best / (static_cast<std::size_t>(grid.n_h) * grid.n_k)) + 1;
    const std::array<float, 3> want = hkl_of(c.row, c.column, c.frame, scan);
    EXPECT_EQ(det::Grid_Cell_Of(grid, want), (std::array<int, 3>{h, k, l}));
    const std::array<float, 3> axis{grid.h_axis[h - 1], grid.k_axis[k - 1], grid.l_axis[l - 1]};
    for (int a = 0; a < 3; ++a) EXPECT_LE(std::abs(axis[a] - want[a]), 0.5f * grid.step[a] + 1e-5f) << a;
    EXPECT_GT(grid.at(h, k, l), 2.0f);
    // About as many cells as the numor has pixels.
    const double pixels = static_cast<double>(c.nh) * c.nv * c.frames;
    EXPECT_GT(static_cast<double>(grid.cells.size()), pixels / 4);
    EXPECT_LT(static_cast<double>(grid.cells.size()), pixels * 4);
  }
}

TEST_F(DetectorGrid, ANumorOfOneFrameBuildsAndNoFramesIsRefused) {
  nd::Store_Instrument_UB(1.2f, nd::Default_UB);
  dg::Detector_Geometry_Setup(60.0f, 1.0f, 1.0f, 16, 16, 2);
  det::Reciprocal_Grid grid;
  std::ostringstream out;
  ASSERT_TRUE(det::Build_Reciprocal_Grid(omega_scan(16, 16, 1, 1, 1, 0), grid, out));
  EXPECT_GE(grid.n_h, 1);
  EXPECT_GE(grid.n_k, 1);
  EXPECT_GE(grid.n_l, 1);
  for (const float v : grid.cells) EXPECT_TRUE(std::isfinite(v));
  for (const float s : grid.step) EXPECT_TRUE(std::isfinite(s));
  // The sixth line: the steps in inverse angstrom, not zeros.
  const std::string text = out.str();
  const std::size_t at = text.find("   h-steps(1/angstr) : ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.find(" 0.00000000 ", at), std::string::npos) << text;

  nd::Crystal_Scan_Type empty = omega_scan(16, 16, 1, 1, 1, 0);
  empty.n_frames = 0;
  det::Reciprocal_Grid kept = grid;
  EXPECT_FALSE(det::Build_Reciprocal_Grid(empty, grid, out));
  EXPECT_EQ(grid.cells, kept.cells);
}

TEST(DetectorGridCells, EmptyInteriorCellsTakeTheirNeighboursMean) {
  det::Reciprocal_Grid grid;
  grid.step = {1.0f, 1.0f, 1.0f};
  grid.allocate(3, 3, 4);
  // Cell (2, 2, 2) empty, its six neighbours 1..6; cell (2, 2, 3) 0.0005,
  // its neighbours 12 each (one of them the empty cell, which counts as it
  // was); border cell (1, 1, 1) empty.
  grid.at(1, 2, 2) = 1;
  grid.at(3, 2, 2) = 2;
  grid.at(2, 1, 2) = 3;
  grid.at(2, 3, 2) = 4;
  grid.at(2, 2, 1) = 5;
  grid.at(2, 2, 3) = 0.0005f;
  grid.at(1, 2, 3) = grid.at(3, 2, 3) = grid.at(2, 1, 3) = grid.at(2, 3, 3) = grid.at(2, 2, 4) = 12;
  det::Complete_Empty_Cells(grid);
  EXPECT_FLOAT_EQ(grid.at(2, 2, 2), (1 + 2 + 3 + 4 + 5 + 0.0005f) / 6);
  EXPECT_FLOAT_EQ(grid.at(2, 2, 3), (5 * 12.0f) / 6);
  EXPECT_EQ(grid.at(1, 1, 1), 0.0f);
}

TEST(DetectorGridCells, CellsHoldThePointsNearestTheirAxisValue) {
  det::Reciprocal_Grid grid;
  grid.min = {1.0f, 0.0f, -1.0f};
  grid.step = {0.1f, 0.5f, 0.0f};
  grid.allocate(5, 3, 1);
  EXPECT_FLOAT_EQ(grid.h_axis[2], 1.2f);
  EXPECT_EQ(det::Grid_Cell_Of(grid, {1.04f, 0.2f, 7.0f}), (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(det::Grid_Cell_Of(grid, {1.21f, 0.26f, -3.0f}), (std::array<int, 3>{3, 2, 1}));
  EXPECT_EQ(det::Grid_Cell_Of(grid, {0.9f, 1.3f, 0.0f}), (std::array<int, 3>{0, 0, 1}));
}

// A 4 x 5 x 6 grid whose cell (h, k, l) holds h + 10 k + 100 l.
det::Reciprocal_Grid numbered_grid(int nh, int nk, int nl) {
  det::Reciprocal_Grid grid;
  grid.min = {-1.0f, 0.5f, 2.0f};
  grid.step = {0.25f, 0.05f, 0.1f};
  grid.allocate(nh, nk, nl);
  for (int l = 1; l <= nl; ++l)
    for (int k = 1; k <= nk; ++k)
      for (int h = 1; h <= nh; ++h) grid.at(h, k, l) = static_cast<float>(h + 10 * k + 100 * l);
  return grid;
}

TEST(DetectorSlices, CutsAndProjectionsAlongEachAxis) {
  const det::Reciprocal_Grid grid = numbered_grid(4, 5, 6);
  struct Case {
    det::View_Axis view;
    int nx, ny;
  };
  for (const Case c : {Case{det::View_Axis::h, 5, 6}, Case{det::View_Axis::k, 4, 6}, Case{det::View_Axis::l, 4, 5}}) {
    det::Detector_Image cut, projection;
    det::Extract_Reciprocal_Slice(grid, c.view, 2, false, 0, cut);
    det::Extract_Reciprocal_Slice(grid, c.view, 2, true, 0, projection);
    ASSERT_EQ(cut.nx, c.nx);
    ASSERT_EQ(cut.ny, c.ny);
    EXPECT_EQ(cut.npix_frame, c.nx * c.ny);
    const int depth = c.view == det::View_Axis::h ? 4 : (c.view == det::View_Axis::k ? 5 : 6);
    for (int y = 1; y <= c.ny; ++y)
      for (int x = 1; x <= c.nx; ++x) {
        const auto value = [&](int d) {
          if (c.view == det::View_Axis::h) return grid.at(d, x, y);
          if (c.view == det::View_Axis::k) return grid.at(x, d, y);
          return grid.at(x, y, d);
        };
        EXPECT_EQ(cut.at(x, y), value(2));
        float sum = 0;
        for (int d = 1; d <= depth; ++d) sum += value(d);
        EXPECT_EQ(projection.at(x, y), sum);
      }
    EXPECT_EQ(cut.zone[0], cut.x_axis.front());
    EXPECT_EQ(cut.zone[1], cut.x_axis.back());
    EXPECT_EQ(cut.zone[2], cut.y_axis.front());
    EXPECT_EQ(cut.zone[3], cut.y_axis.back());
  }
  // An L cut at index 2 of a grid of three L cells: the zone from the first
  // and last h and k, the title with the cut's L.
  const det::Reciprocal_Grid three = numbered_grid(4, 5, 3);
  det::Detector_Image cut;
  det::Extract_Reciprocal_Slice(three, det::View_Axis::l, 2, false, 0, cut);
  EXPECT_EQ(cut.zone, (std::array<float, 4>{three.h_axis[0], three.h_axis[3], three.k_axis[0], three.k_axis[4]}));
  EXPECT_EQ(det::Detector_Image_Title(true, false, det::View_Axis::l, three, 0, 2),
            "Reciprocal Space contour plot cut at qL:   2.100");
  // No cell along an in-plane axis: an image without cells.
  det::Extract_Reciprocal_Slice(numbered_grid(0, 5, 3), det::View_Axis::l, 1, false, 0, cut);
  EXPECT_FALSE(cut.has_cells());
}

TEST(DetectorSlices, IntensityScales) {
  struct Case {
    int scale;
    std::vector<float> in, out;
  };
  const Case cases[] = {{1, {0.0f, 0.5f, 1.0f, std::exp(1.0f), -3.0f}, {0, 0, 0, 1, 0}},
                        {2, {-4.0f, 0.0f, 9.0f}, {0, 0, 3}},
                        {0, {-4.0f, 0.5f}, {-4.0f, 0.5f}}};
  for (const Case& c : cases) {
    std::vector<float> v = c.in;
    det::Apply_Intensity_Scale(c.scale, v);
    ASSERT_EQ(v.size(), c.out.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.out[i], 1e-6) << c.scale << " " << i;
  }
}

TEST(DetectorFrames, FrameImagesAndTheirSum) {
  // Three frames of a 4 x 3 detector: pixel p of frame f counts 10 f + p;
  // the last frame holds only 5 pixels (the missing ones count 0).
  nd::Crystal_Scan_Type scan;
  scan.numor = 123;
  scan.n_frames = 3;
  scan.counts.allocate(12, 3, 0.0f);
  for (int f = 1; f <= 3; ++f)
    for (int p = 1; p <= 12; ++p) scan.counts(p, f) = static_cast<float>(10 * f + p);
  det::Detector_Image image, sum;
  det::Setup_Pixel_Image(4, 3, image);
  EXPECT_EQ(image.zone, (std::array<float, 4>{1, 4, 1, 3}));
  EXPECT_EQ(image.npix_frame, 12);
  sum = image;
  det::Sum_Detector_Frames(scan, 2, false, 0, image);
  EXPECT_EQ(image.at(3, 2), 20 + 4 + 3);  // row 2, column 3
  det::Sum_Detector_Frames(scan, 0, true, 0, sum);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) {
      const int p = (j - 1) * 4 + i;
      EXPECT_EQ(sum.at(i, j), 10 + 20 + 30 + 3 * p);
    }
  det::Sum_Detector_Frames(scan, 2, false, 2, image);
  EXPECT_FLOAT_EQ(image.at(1, 1), std::sqrt(21.0f));
  nd::Crystal_Scan_Type short_scan = scan;
  short_scan.counts.allocate(5, 3, 1.0f);
  det::Sum_Detector_Frames(short_scan, 1, false, 0, image);
  EXPECT_EQ(image.at(1, 2), 1.0f);
  EXPECT_EQ(image.at(2, 2), 0.0f);
  // No pixels: nothing allocated.
  det::Detector_Image none;
  det::Setup_Pixel_Image(0, 0, none);
  EXPECT_FALSE(none.has_cells());
}

TEST(DetectorFrames, TitlesAndAxisTitles) {
  const det::Reciprocal_Grid grid = numbered_grid(2, 2, 2);
  using det::View_Axis;
  EXPECT_EQ(det::Detector_Image_Title(false, false, View_Axis::l, grid, 4711, 7),
            "2D contour plot, Numor:    4711  Frame:   7");
  EXPECT_EQ(det::Detector_Image_Title(false, false, View_Axis::l, grid, 12345678, 1000),
            "2D contour plot, Numor: *******  Frame: ***");
  EXPECT_EQ(det::Detector_Image_Title(false, true, View_Axis::l, grid, 1, 1),
            "2D contour plot of projection for all frames");
  EXPECT_EQ(det::Detector_Image_Title(true, true, View_Axis::k, grid, 1, 1),
            "Reciprocal Space contour plot projection along K:");
  EXPECT_EQ(det::Detector_Image_Title(true, false, View_Axis::h, grid, 1, 2),
            "Reciprocal Space contour plot cut at qH:  -0.750");
  EXPECT_EQ(det::Detector_Axis_Titles(false, View_Axis::l),
            (std::array<std::string, 2>{"X-Horizontal PIXEL", "Y-Vertical PIXEL"}));
  EXPECT_EQ(det::Detector_Axis_Titles(true, View_Axis::l), (std::array<std::string, 2>{" H-(r.l.u.)", " K-(r.l.u.)"}));
  EXPECT_EQ(det::Detector_Axis_Titles(true, View_Axis::k), (std::array<std::string, 2>{" H-(r.l.u.)", " L-(r.l.u.)"}));
  EXPECT_EQ(det::Detector_Axis_Titles(true, View_Axis::h), (std::array<std::string, 2>{" K-(r.l.u.)", " L-(r.l.u.)"}));
}

}  // namespace
