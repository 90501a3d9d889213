// The Gaussian/Lorentzian split of a pseudo-Voigt
// width: the split goes back through the published mixing formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "profile_fit_roots.h"

namespace {

using namespace vantor2006;

// The widths of the split go back through the mixing formulas to the eta
// and FWHM they came from.
TEST(Split_Widths, RoundTripOfAKnownPair) {
  for (auto [g, l] : {std::pair{0.08, 0.03}, std::pair{0.05, 0.05}, std::pair{0.2, 0.01}, std::pair{0.01, 0.1}}) {
    const double h = std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                                  4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                              0.2);
    // For g = l = 0.05, h is about 0.0817, q about 0.612 and eta about 0.683.
    const double q = l / h;
    const double eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    float hg = 0, hl = 0;
    ASSERT_TRUE(Split_Widths(float(h), float(eta), hg, hl));
    // Each width is below 1, so the max gives 1 and the tolerance is an absolute 1e-4.
    EXPECT_NEAR(hg, g, 1e-4 * std::max(1.0, g)) << g << " " << l;
    EXPECT_NEAR(hl, l, 1e-4 * std::max(1.0, l)) << g << " " << l;
  }
}

TEST(Split_Widths, OutsideTheLimitsNoSplit) {
  // No split yields -7, so finding it in hg after the three refusals shows that they left it
  // alone.
  float hg = -7, hl = -7;
  EXPECT_FALSE(Split_Widths(0.1f, 0.0f, hg, hl));
  EXPECT_FALSE(Split_Widths(0.1f, 1.01f, hg, hl));
  EXPECT_FALSE(Split_Widths(1e-7f, 0.5f, hg, hl));
  EXPECT_EQ(hg, -7.0f);
  EXPECT_TRUE(Split_Widths(0.1f, 1.0f, hg, hl));  // eta exactly 1 is split
  // At eta 1 the mixing formula gives HL / H = 1, which leaves the Gaussian width at its limit of
  // 0; the root must still be a finite number.
  EXPECT_TRUE(std::isfinite(hg));
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A file that is empty or cannot be opened gives an empty string, which then shows up as a wrong
// line count.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Resolution_File, CreatedWithHeaderThenAppended) {
  // The process id keeps concurrent runs apart: a table left by another run would be appended to
  // and change the line count.
  const auto dir = std::filesystem::temp_directory_path() / ("v2006_res_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = (dir / "sample_pf.IRF").string();
  {
    // The block's end closes the stream, so the lines are on disk before the file is opened again.
    std::ofstream out;
    ASSERT_TRUE(Open_Resolution_File(path, 3, out));
    for (float t : {20.0f, 30.0f, 40.0f}) out << Resolution_Line(t, 0.1f, 0.0f, 0.01f, 0.02f) << '\n';
  }
  {
    std::ofstream out;
    ASSERT_TRUE(Open_Resolution_File(path, 3, out));
    out << Resolution_Line(50.0f, 0.1f, 0.5f, 0.0f, 0.0f) << '\n';
  }
  std::istringstream text(read_all(path));
  std::vector<std::string> lines;
  for (std::string l; std::getline(text, l);) lines.push_back(l);
  // Two header lines + 3 points + 1 appended point; a repeated header would make 8.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
  EXPECT_EQ(lines[1], "       3    <<<< Include number of points in the following list");
  // Eta 0 has no split, so stars replace both widths while S_L and D_L are still printed.
  EXPECT_EQ(lines[2], "    20.000000     ******    ******    0.010000    0.020000");
  EXPECT_EQ(lines[4].substr(0, 13), "    40.000000");
  // A blank, the 12-wide position, another blank and four 12-wide fields make 62 characters.
  EXPECT_EQ(lines[5].size(), 1u + 12u + 1u + 4u * 12u);
  EXPECT_EQ(lines[5].substr(0, 13), "    50.000000");
  std::filesystem::remove_all(dir);
}

}  // namespace
