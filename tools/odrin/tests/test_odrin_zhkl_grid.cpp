// The reciprocal-space grid: the box and division dialogue, the file's
// header and layout, and the filling of empty interior cells.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "little_endian_words.h"
#include "odrin.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace nd = tlvr::numor_data;
using tlvr::test_support::int_at;
using tlvr::test_support::real_at;

// A KS8 omega scan of two frames whose stored (h,k,l) range is wider than
// what its pixels reach, so that the reachable range is that range exactly.
nd::Crystal_Scan_Type ks8_numor(int numor) {
  nd::Crystal_Scan_Type s;
  s.numor = numor;
  s.instrument = "KS8";
  s.scan_type = "omega";
  s.hkl_min = {-50.0f, -40.0f, -30.0f};
  s.hkl_max = {50.0f, 40.0f, 30.0f};
  s.angles = {0.0f, 0.0f, 10.0f, 20.0f, 0.0f};
  s.wavelength = 1.5f;
  s.n_frames = 2;
  s.n_pixels = 32 * 32;
  s.frame_values.allocate(7, 2);
  s.frame_values(4, 1) = 10.0f;
  s.frame_values(4, 2) = 10.5f;
  s.counts.allocate(32 * 32, 2, 3.7f);
  return s;
}

class OdrinZhklGrid : public ::testing::Test {
 protected:
  tool_tests::Scratch_Directory scratch{"odrin_zhkl_grid"};
  fs::path before = fs::current_path();
  void SetUp() override {
    fs::current_path(scratch.path);
    nd::Store_Instrument_UB(1.5f, nd::Default_UB);
    tlvr::diffractometer_geometry::Detector_Geometry_Setup(488.0f, 2.0f, 2.0f, 32, 32, 2);
  }
  void TearDown() override { fs::current_path(before); }

  std::string dialogue(const std::string& answers, bool& written) {
    tlvr::fortran_io::Unit_Redirect out(6);
    tlvr::fortran_io::Unit_Redirect in(5, answers);
    written = odrin::Write_Zhkl_Grid({ks8_numor(123), ks8_numor(125)}, 2);
    return out.output();
  }
};

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(OdrinZhklGrid, BoxAndDivisionsAskedUntilAccepted) {
  bool written = false;
  const std::string said = dialogue(
      "-50.001 -40 -30\n50 40 30\n"  // just outside the range
      "-50 -40 -30\n50 40 -30\n"     // l not below its upper bound
      "a b c\n"                      // not numbers
      "-50 -40 -30\n50 40 30\n"      // the range itself
      "501 501 501\n0 4 4\n4 5 6\n",
      written);
  EXPECT_TRUE(written);
  EXPECT_EQ(occurrences(said, " => Warning! given hmin,hmax out of range!"), 1) << said;
  EXPECT_EQ(occurrences(said, " => Warning! All hmin components have to be lower than hmax components!"), 1);
  EXPECT_EQ(occurrences(said, " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ..."), 1);
  EXPECT_NE(said.find(" => HKL range, hmin=( -50.000 -40.000 -30.000)   hmax=(  50.000  40.000  30.000)"),
            std::string::npos)
      << said;

  const std::string file = tool_tests::file_text(scratch / "Z_hkl_000123_000125.bin");
  ASSERT_EQ(file.size(), 112u + 4u * 4u * 5u * 6u);
  EXPECT_EQ(file.substr(0, 80), "Z_HKL Binary File" + std::string(63, ' '));
  // a* is the length of UB's first column: the reciprocal metric is UB^T UB.
  double a_star = 0.0;
  for (int i = 0; i < 3; ++i) a_star += nd::Default_UB[i][0] * nd::Default_UB[i][0];
  EXPECT_NEAR(real_at(file, 80), 100.0 * std::sqrt(a_star), 1e-3);
  EXPECT_EQ(int_at(file, 100), 4);
  EXPECT_EQ(int_at(file, 104), 5);
  EXPECT_EQ(int_at(file, 108), 6);
}

TEST_F(OdrinZhklGrid, EndOfInputWritesNoFile) {
  bool written = true;
  const std::string said = dialogue("-50 -40 -30\n", written);
  EXPECT_FALSE(written);
  EXPECT_FALSE(fs::exists(scratch / "Z_hkl_000123_000125.bin"));
  EXPECT_NE(said.find("no grid file is written"), std::string::npos);
}

TEST(OdrinGridCells, EmptyInteriorCellTakesTheMeanOfItsSixNeighbours) {
  const std::array<int, 3> n{3, 3, 3};
  const auto at = [](int h, int k, int l) { return static_cast<std::size_t>((h - 1) + 3 * ((k - 1) + 3 * (l - 1))); };
  std::vector<float> grid(27, 0.0f);
  grid[at(1, 2, 2)] = 6.0f;
  grid[at(3, 2, 2)] = 12.0f;
  grid[at(2, 1, 2)] = 3.0f;
  std::vector<float> filled = grid;
  odrin::Fill_Empty_Interior_Cells(filled, n);
  EXPECT_FLOAT_EQ(filled[at(2, 2, 2)], (6.0f + 12.0f + 3.0f) / 6.0f);
  // Face cells are never filled.
  for (std::size_t c = 0; c < grid.size(); ++c)
    if (c != at(2, 2, 2)) {
      EXPECT_EQ(filled[c], grid[c]) << c;
    }
  // With two divisions on an axis there is no interior.
  std::vector<float> thin(3 * 3 * 2, 0.0f);
  thin[0] = 5.0f;
  const std::vector<float> kept = thin;
  odrin::Fill_Empty_Interior_Cells(thin, {3, 3, 2});
  EXPECT_EQ(thin, kept);
}

}  // namespace
