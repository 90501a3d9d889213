// The banner's lines, the Gaussian row smoothing against its closed form,
// and the sharp-row test on a faultless crystal and on a row of nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "tlvr_fortran_io.h"

using namespace engine_test;

// Print_Banner without an argument writes to unit 6, the unit that captured redirects, so the
// lines can be compared as text. Each of the first twenty is padded to 55 characters, and the two
// empty ones have no padding at all.
TEST(Banner, TwentyLinesOfFiftyFiveAndTwoEmptyLines) {
  const auto lines = lines_of(captured([] { Print_Banner(); }));
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].size(), 55u) << i;
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21], "");
  // A blank in column 1 and 54 underscores make up the 55 characters.
  const std::string rule = " " + std::string(54, '_');
  for (int i : {0, 3, 4, 19}) EXPECT_EQ(lines[static_cast<std::size_t>(i)], rule) << i;
  for (int i : {1, 5, 8, 11, 17}) EXPECT_EQ(lines[static_cast<std::size_t>(i)], std::string(55, ' ')) << i;
  // Only for lines that hold text: on a blank line find_first_not_of gives npos and substr would
  // throw.
  auto stripped = [](const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
  };
  EXPECT_EQ(stripped(lines[2]), "_______ FENDRAL 2015 _______");
  EXPECT_EQ(stripped(lines[6]), "A computer program based on Lamex for");
  EXPECT_EQ(stripped(lines[7]), "refining faulted layered structures");
  EXPECT_EQ(stripped(lines[9]), "Authors of Lamex:");
  EXPECT_EQ(stripped(lines[12]), "Authors of FENDRAL:");
  EXPECT_EQ(stripped(lines[18]), "[version: Jan. 2015]");
  // Centred: the left margin is half the free width.
  EXPECT_EQ(lines[2].find('_'), (55 - 28) / 2);

  // The same lines on a unit of the caller's.
  const auto path = std::filesystem::temp_directory_path() / "fendral_banner_test.out";
  ASSERT_EQ(tlvr::fortran_io::open_unit(21, path.string(), tlvr::fortran_io::Open_Mode::write), 0);
  Print_Banner(21);
  // Closed before it is read back, so that every line has reached the file.
  tlvr::fortran_io::close_unit(21);
  std::ifstream in(path);
  std::vector<std::string> written;
  for (std::string l; std::getline(in, l);) written.push_back(l);
  EXPECT_EQ(written, lines);
  std::filesystem::remove(path);
}

TEST(Smudge, GaussianWeightsClippingAndRowEnds) {
  Engine_Data e;
  e.sadp_max_value = 255;
  // The sum of the weights exp(-j*j/2) for j from -5 to 5 at width 1, about 2.50664. SMUDGE
  // divides by it, so a sample well inside the row keeps its total.
  const double norm = 1 + 2 * (std::exp(-0.5) + std::exp(-2.0) + std::exp(-4.5) + std::exp(-8.0) + std::exp(-12.5));
  std::vector<double> row(41, 0.0);
  row[20] = 100.0;
  bool ok = true;
  SMUDGE(e, row, 41, 1.0, ok);
  EXPECT_TRUE(ok);
  for (int j = 0; j <= 5; ++j) {
    EXPECT_NEAR(row[static_cast<std::size_t>(20 + j)], 100.0 * std::exp(-j * j / 2.0) / norm, 1e-12) << j;
    EXPECT_NEAR(row[static_cast<std::size_t>(20 - j)], 100.0 * std::exp(-j * j / 2.0) / norm, 1e-12) << j;
  }
  // Six places from the spike: exactly 0, because the kernel ends at five places for width 1.
  EXPECT_EQ(row[26], 0.0);

  // A clipped sample at the row's first place: only the weight inside the row stays.
  std::vector<double> edge(10, 0.0);
  // 1000 is above sadp_max_value and counts as 255. The places left of the spike do not exist, and
  // their share is lost rather than folded back: the total is 255 * 1.75332 / 2.50664, about
  // 178.4.
  edge[0] = 1000.0;
  SMUDGE(e, edge, 10, 1.0, ok);
  double total = 0.0;
  for (double v : edge) total += v;
  EXPECT_NEAR(edge[0], 255.0 / norm, 1e-12);
  EXPECT_NEAR(total, 255.0 * (norm + 1) / 2 / norm, 1e-9);

  // The 900 is above the limit of 255 and still survives: width 0 skips the clipping as well as
  // the smoothing.
  std::vector<double> same = {3.0, 900.0, 1.0};
  SMUDGE(e, same, 3, 0.0, ok);
  EXPECT_EQ(same, (std::vector<double>{3.0, 900.0, 1.0})) << "width 0 leaves the row as it is";
}

TEST(SharpRows, FaultlessCrystalAndEmptyRow) {
  auto e = model(1, 3.0, 3.0, 6.0, 90);
  set_atoms(*e, 1, {{"O", 0, 0, 0}});
  set_transition(*e, 1, 1, 1.0, {0, 0, 1});
  constant_scatterer(*e, 1.0);
  prepare_basics(*e);
  // prepared comes after prepare_basics, the same order as in ready_for_calculation, where the
  // basics precede OPTIMZ.
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  e->theta_step = 0.0005;
  e->two_theta_max = 2.0;
  EXPECT_TRUE(Sharp_Row_Test(*e, 1, 0, 0.01)) << "the Bragg peak of a perfect stack at l = 0";

  // Only the scattering changes. The geometry and the stacking stay as prepared above, so the
  // different answer comes from f = 0 alone.
  constant_scatterer(*e, 0.0);
  EXPECT_FALSE(Sharp_Row_Test(*e, 1, 0, 0.05)) << "nothing scatters up to the limiting sphere";
}
