// The pieces of the calculated pattern (Chebyshev background, excluded
// regions, background patterns, aberrations), the profile file with the
// average cell, and the scene file of the stacked layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "fendral_testing.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"

using namespace fendral_testing;
using fendral::Engine;
using fendral::Model;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;

namespace {

// Unit that profile, scene and refined_file connect to a string. Each closes it again before
// returning, so one test can call them repeatedly with the same number.
constexpr int memory_unit = 77;

// A pattern of n points from x0 in steps of dx, intensity y, variance y.
void set_pattern(int n, float x0, float dx, float y) {
  // The observed pattern is a global that fresh does not reset, so it is emptied here; without
  // that the push_back calls below would add to the points of an earlier test.
  auto& p = fendral::Observed_Pattern;
  p = {};
  p.npoints = n;
  p.step = dx;
  for (int i = 0; i < n; ++i) {
    p.x.push_back(x0 + static_cast<float>(i) * dx);
    p.y.push_back(y);
    // sigma holds the variance, not the standard deviation: with y = 4 a difference of 2 is
    // divided by sqrt(4) and gives a residual of 1.
    p.sigma.push_back(y);
    p.calc.push_back(0.0f);
    p.background.push_back(0.0f);
  }
  // front and back need at least one point, so n must be 1 or more. The last x is x0 + (n - 1) *
  // dx, for example 19 + 8 * 0.5 = 23.
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  // The lower limit equals the constant intensity. A test that wants a range starting at zero sets
  // y_min itself after this call.
  p.y_min = y;
}

// Model, Engine, Refinement and Groups are globals shared by the tests of the program, so a test
// that fills them by hand starts here. It must come before set_pattern and before any assignment
// to those globals, since it discards what they hold.
void fresh() {
  Model = fendral::Stacking_Model{};
  Engine = tlvr::fendral::Engine_Data{};
  fendral::Refinement = {};
  fendral::Groups = {};
}

// What Calc_Average_Cell writes, and the console.
struct Profile {
  Lines lines;
  std::string console;
};

// Runs Calc_Average_Cell on the global pattern with both outputs caught in memory: the profile
// file through memory_unit and the console through the redirect of unit 6. The caller must have
// filled Model, Engine and the pattern beforehand.
Profile profile() {
  fio::connect_unit_to_string(memory_unit);
  fio::Unit_Redirect out(6);
  fendral::Calc_Average_Cell(fendral::Observed_Pattern, memory_unit);
  // Both texts are fetched here because the unit is closed on the next line and the redirect ends
  // with the function.
  Profile p{tool_tests::lines_of(fio::unit_output(memory_unit)), out.output()};
  fio::close_unit(memory_unit);
  return p;
}

// The five fields of a point line: x, then four TAB-separated values.
std::vector<std::string> fields(const std::string& line) {
  // The result has one entry more than the line has TABs: adjacent TABs give an empty field, and a
  // line without a TAB comes back whole as the only field. Blanks are kept, so the tests can
  // compare column widths too.
  std::vector<std::string> f;
  std::size_t start = 0;
  for (std::size_t t = line.find('\t'); t != std::string::npos; t = line.find('\t', start)) {
    f.push_back(line.substr(start, t - start));
    start = t + 1;
  }
  f.push_back(line.substr(start));
  return f;
}

// Compares whole lines, leading and trailing blanks included, so an expected text must be padded
// exactly as the writer pads it.
bool contains_line(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ------------------------------------------------------ the calculated pattern

TEST(FendralCost, ChebyshevTermsFromDegreeOne) {
  fresh();
  set_pattern(11, 10.0f, 1.0f, 5.0f);
  // Two coefficients stand for degrees 1 and 2; there is no constant term. The x range 10 to 20 is
  // mapped to t from -1 to 1, so the expected values are -3 - 2 = -5 at the first point, 0 + 2 = 2
  // in the middle and 3 - 2 = 1 at the last.
  Model.n_cheb = 2;
  Model.cheb_coeffs[0] = 3.0f;
  Model.cheb_coeffs[1] = -2.0f;
  std::vector<float> bk(11);
  fendral::Chebyshev_Background(bk);
  for (int i = 0; i < 11; ++i) {
    const double t = -1.0 + 0.2 * i;
    EXPECT_NEAR(bk[static_cast<std::size_t>(i)], 3.0 * t - 2.0 * (2.0 * t * t - 1.0), 1e-5) << i;
  }
}

TEST(FendralCost, ExcludedRegionsAndPointsWithoutVarianceHaveNoResidual) {
  fresh();
  set_pattern(9, 19.0f, 0.5f, 4.0f);  // 19.0 .. 23.0
  fendral::Observed_Pattern.sigma[7] = 0.0f;  // 22.5
  Model.Scale_Factor = 1.0f;
  // Both limits belong to the region: the points 20.0, 20.5, 21.0, 21.5 and 22.0, at indices 2 to
  // 6, drop out. With the point at 22.5, which has no variance, that leaves indices 0, 1 and 8
  // with a residual.
  Model.n_excluded_regions = 1;
  Model.excluded_low = {20.0f};
  Model.excluded_high = {22.0f};
  Model.fit_controls.npvar = 1;
  fendral::Refinement.spectrum.assign(9, 2.0);
  // The start value 99 shows that the function writes a 0 for a point it leaves out, instead of
  // skipping the entry.
  std::vector<float> fvec(9, 99.0f);
  float chi2 = 0.0f, r = 0.0f;
  fendral::Calc_Pattern_And_Residuals(fendral::Observed_Pattern, chi2, fvec, r);
  const std::vector<float> expected = {1, 1, 0, 0, 0, 0, 0, 0, 1};  // (4 - 2) / sqrt(4)
  EXPECT_EQ(fvec, expected);
  // Three residuals of 1 give a sum of squares of 3. The divisor 8 is the 9 points of the pattern
  // less the 1 refined parameter, so points without a residual still count in it.
  EXPECT_NEAR(chi2, 3.0 / 8.0, 1e-6);
  // Three differences of 2 over three intensities of 4 give 6 / 12, hence 50 percent.
  EXPECT_NEAR(r, 100.0 * 6.0 / 12.0, 1e-4);
  // No observed intensity outside the regions: R is 0, not a division by 0.
  for (double& y : fendral::Observed_Pattern.y) y = 0.0f;
  fendral::Calc_Pattern_And_Residuals(fendral::Observed_Pattern, chi2, fvec, r);
  EXPECT_EQ(r, 0.0f);
}

// Checks Interpolate_To_Observed against a spline built here from the same spectrum. The
// calculated grid runs from 10 to 20 in steps of 0.1, and the observed points from 12 to 18, so
// the shifted positions stay well inside the grid and no end effect enters.
TEST(FendralCost, ZeroShiftAndAberrationsMoveTheSplinePoint) {
  fresh();
  Model.th2_min = 10.0f;
  Model.d_theta = 0.1f;
  Model.calc_points = 101;
  Engine.spectrum_point_count = 101;
  std::vector<float> g(101), s(101), d2(101);
  for (int i = 0; i < 101; ++i) {
    g[static_cast<std::size_t>(i)] = 10.0f + 0.1f * static_cast<float>(i);
    Engine.broadened_spectrum[static_cast<std::size_t>(i)] = 100.0 + 50.0 * std::sin(0.3 * i);
    s[static_cast<std::size_t>(i)] = static_cast<float>(Engine.broadened_spectrum[static_cast<std::size_t>(i)]);
  }
  tlvr::math_general::spline(g, s, 101, 1.0e35f, 1.0e35f, d2);
  set_pattern(31, 12.0f, 0.2f, 1.0f);
  fendral::Interpolate_To_Observed(0.05f, 0.02f, -0.03f);
  for (int j = 0; j < 31; ++j) {
    const float t = fendral::Observed_Pattern.x[static_cast<std::size_t>(j)];
    // The corrections are subtracted from the observed angle: the zero shift, the second argument
    // times the cosine of half the angle, and the third times the sine of the full angle. The
    // third is -0.03, hence the plus sign. For t = 12 this gives 12 - 0.05 - 0.0199 + 0.0062,
    // about 11.936.
    const float q = t - 0.05f - 0.02f * std::cos(t / 2.0f * std::numbers::pi_v<float> / 180.0f) +
                    0.03f * std::sin(t * std::numbers::pi_v<float> / 180.0f);
    float y = 0.0f;
    tlvr::math_general::splint(g, s, d2, 101, q, y);
    EXPECT_NEAR(fendral::Refinement.spectrum[static_cast<std::size_t>(j)], y, 1e-3) << t;
  }
}

TEST(FendralCost, BackgroundPatternFilesAndTheirReflectionLists) {
  tool_tests::Scratch_Directory dir("fendral_bgr_patterns");
  fresh();
  set_pattern(5, 10.0f, 1.0f, 1.0f);
  const std::string pattern = (dir / "p.dat").string(), list = (dir / "p.hkl").string();
  // The three leading numbers are spread over two lines and separated by a comma as well as a line
  // end, and the five intensities are split 3 and 2. Reading must go by values, not by lines.
  tool_tests::write_file(dir / "p.dat", "1, 2\n3\n10 20 30\n40 50\n");
  std::string hkl = "head 1\nhead 2\nhead 3\n";
  // Three heading lines come before the reflections. Row r holds h = r, k = 0, l = 1, an integer,
  // a real and the angle 10 + r + 0.25, so the seventh ends in 17.25, a value a float holds
  // exactly.
  for (int r = 1; r <= 7; ++r) hkl += std::to_string(r) + " 0 1 2 1.5 " + std::to_string(10 + r) + ".25\n";
  tool_tests::write_file(dir / "p.hkl", hkl);
  Model.n_bgr_patterns = 1;
  Model.bgr_pattern_file[0] = pattern;
  Model.bgr_hkl_file[0] = list;
  {
    // The inner block ends this redirect of unit 6 before the loop below opens its own.
    fio::Unit_Redirect out(6);
    ASSERT_TRUE(fendral::Read_Background_Patterns()) << out.output();
  }
  const auto& r = fendral::Refinement;
  EXPECT_EQ(r.bgr_pattern_table, (std::vector<float>{10, 20, 30, 40, 50}));
  ASSERT_EQ(r.bgr_reflection_count, std::vector<int>{7});
  EXPECT_EQ(r.bgr_hkl[6], (std::array<int, 3>{7, 0, 1}));
  EXPECT_EQ(r.bgr_position[6], 17.25f);

  // Damaged files: one message naming the file and what was short.
  struct Case {
    std::string pattern_text, list_text, message;
  };
  const std::vector<Case> cases = {
      {"1 2 3\n10 20 30\n", hkl, " => ERROR reading " + pattern + ": it holds fewer than the 5 intensities of the observed points"},
      {"1 2\n", hkl, " => ERROR reading " + pattern + ": its three leading numbers cannot be read"},
      {"1 2 3\n1 2 3 4 5\n", "h\nh\nh\n1 0 0 2 1.0 x\n", " => ERROR reading " + list +
           ": reflection 1 (line 4) is not h, k, l, an integer, a real and 2theta"},
  };
  for (const Case& c : cases) {
    tool_tests::write_file(dir / "p.dat", c.pattern_text);
    tool_tests::write_file(dir / "p.hkl", c.list_text);
    fio::Unit_Redirect out(6);
    EXPECT_FALSE(fendral::Read_Background_Patterns());
    EXPECT_TRUE(tool_tests::has_line(out.output(), c.message)) << out.output();
  }
  // This name is never written to the scratch directory, so opening the file must fail with a
  // message of its own.
  Model.bgr_pattern_file[0] = (dir / "missing.dat").string();
  fio::Unit_Redirect out(6);
  EXPECT_FALSE(fendral::Read_Background_Patterns());
  EXPECT_TRUE(tool_tests::has_line(out.output(), " => ERROR reading " + Model.bgr_pattern_file[0] +
                                                     ": the background pattern file cannot be opened"));
}

// ---------------------------------------------------------------- profile file

TEST(FendralProfile, ScaleDecimalsAndOffsets) {
  struct Case {
    float ymax;
    int decimals;
    std::string largest;  // the field of g ymax
  };
  // A maximum of a million or more is divided by ten until it is below that: 2.5e6 takes one step
  // to 250000 and 5.0e7 two steps to 500000, both without decimals. The value 50 is left alone and
  // gets four. Each result fills a field of eight columns.
  const std::vector<Case> cases = {{50.0f, 4, " 50.0000"}, {2.5e6f, 0, " 250000."}, {5.0e7f, 0, " 500000."}};
  for (const Case& c : cases) {
    fresh();
    set_pattern(5, 19.0f, 1.0f, c.ymax);
    // set_pattern made y_min equal to ymax; here the range has to start at zero.
    fendral::Observed_Pattern.y_min = 0.0f;
    Model.n_excluded_regions = 1;
    Model.excluded_low = {20.0f};
    Model.excluded_high = {21.0f};
    const Profile p = profile();
    // Five heading lines, the limits of the excluded region being one of them, and five points.
    // The points therefore start at index 5: x = 19 is lines[5], and the region limits 20 and 21
    // are lines[6] and lines[7].
    ASSERT_EQ(p.lines.size(), 10u);
    EXPECT_EQ(p.lines[2], "     0     0     1");
    EXPECT_EQ(p.lines[3], "      20.00000      21.00000");
    const std::vector<std::string> first = fields(p.lines[5]);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[1], c.largest) << c.ymax;
    const std::size_t dot = first[1].find('.');
    EXPECT_EQ(first[1].size() - dot - 1, static_cast<std::size_t>(c.decimals));
    // At both limits of the region the difference is exactly -h/4.
    float g = 1.0f, h = c.ymax;
    // Repeats the scaling of the written file in float, with the factor built up by
    // multiplication, so that the expected numbers carry the same kind of rounding.
    while (h >= 1.0e6f) {
      g *= 0.1f;
      h = c.ymax * g;
    }
    const std::string quarter = fio::fmt("(F8." + std::to_string(c.decimals) + ")", -h / 4.0f);
    EXPECT_EQ(fields(p.lines[6])[3], quarter);
    EXPECT_EQ(fields(p.lines[7])[3], quarter);
    // Outside the region the calculated intensity is 0, so the difference is the scaled maximum,
    // lowered by h/4 like the whole difference curve: 50 - 12.5 = 37.5 in the first case.
    EXPECT_EQ(fields(p.lines[5])[3], fio::fmt("(F8." + std::to_string(c.decimals) + ")", g * c.ymax - h / 4.0f));
  }
  EXPECT_EQ(fio::fmt("(F8.4)", 50.0f - 12.5f), " 37.5000");
}

TEST(FendralProfile, NinePhaseEntriesSplitTheCountLine) {
  fresh();
  set_pattern(3, 10.0f, 1.0f, 10.0f);
  Model.n_bgr_patterns = 8;
  // The phases are the average cell, here without reflections, and the eight lists, which makes
  // nine counts: 0 and then 1 to 8.
  fendral::Refinement.bgr_reflection_count = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int j = 0; j < 8; ++j) Model.bgr_hkl_file[static_cast<std::size_t>(j)] = "list" + std::to_string(j);
  const Profile p = profile();
  ASSERT_GE(p.lines.size(), 4u);
  EXPECT_EQ(p.lines[1].substr(0, 10), "  9      3");
  // Eight counts fit on a line and are followed by as many zeros. The ninth count goes to the next
  // line with its own zero, and the last number there is the count of excluded regions. The column
  // headings thus move from index 3 to index 4.
  EXPECT_EQ(p.lines[2], "     0     1     2     3     4     5     6     7     0     0     0     0     0     0     0     0");
  EXPECT_EQ(p.lines[3], "     8     0     0");
  EXPECT_EQ(p.lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
}

TEST(FendralProfile, AverageCellFromTheListedStackingVectors) {
  fresh();
  set_pattern(3, 10.0f, 1.0f, 10.0f);
  Engine.cell_a = 2.5;
  Engine.cell_b = 3.0;
  Engine.cell_c = 2.0;
  Engine.cell_gamma = std::numbers::pi / 2.0;
  // The first index is the layer stacked on top and the second the layer below it, so (2, 1) is
  // the step from layer 1 to layer 2.
  Engine.transition_vector(2, 1) = {1.0 / 3.0, 2.0 / 3.0, 1.0};
  Engine.transition_vector(1, 2) = {2.0 / 3.0, 1.0 / 3.0, 1.0};
  Model.num_layer_types = 2;
  Model.calc_aver_cell = true;
  // Two vectors need three listed layers, since each vector joins a layer to the next one. The
  // steps 1 to 2 and 2 to 1 add up to (1, 1, 2).
  Model.n_aver_vectors = 2;
  Model.aver_vector_list[0] = 1;
  Model.aver_vector_list[1] = 2;
  Model.aver_vector_list[2] = 1;
  const Profile p = profile();
  // With a right angle between a and b the lengths along the axes are 2.5, 3 and 2 * 2 = 4, so the
  // c length is sqrt(31.25), about 5.59.
  EXPECT_NEAR(Model.aver_cell_lengths[2], std::sqrt(2.5 * 2.5 + 9.0 + 16.0), 1e-4);
  EXPECT_TRUE(tool_tests::has_line(p.console, " => The average c vector is      1.00000     1.00000     2.00000"));
  EXPECT_TRUE(tool_tests::has_line(p.console, " => The average cell is:")) << p.console;

  // An empty list, and a layer that is not a layer type, give no cell.
  for (const int n : {0, 1}) {
    // Cleared so that the length found above cannot be taken for a result of this round.
    Model.aver_cell_lengths = {};
    Model.n_aver_vectors = n;
    // Only two layer types exist, so 3 is out of range. With n = 0 the list is empty and the
    // entries do not matter.
    Model.aver_vector_list[0] = 3;
    Model.aver_vector_list[1] = 3;
    const Profile q = profile();
    EXPECT_EQ(Model.aver_cell_lengths[2], 0.0f);
    EXPECT_NE(q.console.find(" => The average cell cannot be calculated: "), std::string::npos) << q.console;
    EXPECT_EQ(q.lines[2].substr(0, 6), "     0");
  }
}

TEST(FendralProfile, TicksOfAHexagonalAverageCell) {
  fresh();
  set_pattern(3, 10.0f, 1.0f, 10.0f);
  Model.th2_max = 80.0f;
  Model.zero_shift = 0.1f;
  Engine.wavelength = 1.5406;
  Model.aver_cell_given = true;
  Model.spgr_given = true;
  tlvr::crystal_metrics::set_crystal_cell({2.5f, 2.5f, 6.8f}, {90.0f, 90.0f, 120.0f}, Model.aver_cell);
  tlvr::crystallographic_symmetry::set_spacegroup("P 63/m m c", Model.spgr);
  const Profile p = profile();
  ASSERT_GT(Engine.bragg_count, 3);
  for (int i = 0; i < Engine.bragg_count; ++i) {
    const auto [h, k, l] = Engine.bragg_hkl[static_cast<std::size_t>(i)];
    // The screw axis of P 63/m m c forbids 00l with odd l, so such reflections may not be listed.
    EXPECT_FALSE(h == 0 && k == 0 && l % 2 != 0) << l;
    // The spacing formula of a hexagonal cell with a = 2.5 and c = 6.8. For 002 it gives d = 3.4,
    // which puts the line near 26.19 degrees and, with the zero shift of 0.1 added, near 26.29.
    const double inv_d2 = 4.0 / 3.0 * (h * h + h * k + k * k) / (2.5 * 2.5) + l * l / (6.8 * 6.8);
    const double two_theta = 2.0 * std::asin(1.5406 * std::sqrt(inv_d2) / 2.0) * 180.0 / std::numbers::pi + 0.1;
    EXPECT_NEAR(Engine.bragg_two_theta[static_cast<std::size_t>(i)], two_theta, 2e-3) << h << k << l;
    // The list is sorted by angle. The small allowance lets reflections at practically the same
    // angle stand in either order.
    if (i > 0) {
      EXPECT_LE(Engine.bragg_two_theta[static_cast<std::size_t>(i - 1)],
                Engine.bragg_two_theta[static_cast<std::size_t>(i)] + 1e-4);
    }
  }
  // The first tick line: position, eight empty columns four times, 0, (hkl), 0 and 1.
  const std::string& tick = p.lines[7];
  // With four heading lines and three points, indices 0 to 6 are taken and the ticks begin at
  // index 7.
  const auto [h, k, l] = Engine.bragg_hkl[0];
  EXPECT_EQ(tick, fio::fmt("(F12.4)", Engine.bragg_two_theta[0]) + "\t        \t        \t        \t        \t       0\t(" +
                      fio::fmt("(3I3)", h, k, l) + ")\t  0  1");
}

// The reflections of a background pattern's list: their positions moved by
// the zero shift and drawn one tick step below those of the average crystal.
TEST(FendralProfile, TicksOfABackgroundPatternList) {
  fresh();
  set_pattern(3, 10.0f, 1.0f, 160.0f);  // h = 160: tick step 10
  Model.zero_shift = 0.05f;
  Model.n_bgr_patterns = 2;
  // Only the second pattern is given a list name. The count line checked below has two entries, 0
  // for the average cell and 2 for this list, and none for the first pattern.
  Model.bgr_hkl_file[1] = "second.hkl";
  fendral::Refinement.bgr_reflection_count = {0, 2};
  // Each pattern owns list_room consecutive entries in the shared arrays, used or not. The second
  // pattern therefore starts at index 2, and the two zero entries before it belong to the first.
  fendral::Refinement.list_room = 2;
  fendral::Refinement.bgr_hkl = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 2}};
  fendral::Refinement.bgr_position = {0.0f, 0.0f, 21.5f, 30.25f};
  const Profile p = profile();
  ASSERT_EQ(p.lines.size(), 9u);
  EXPECT_EQ(p.lines[2], "     0     2     0     0     0");
  // The angle is 21.5 + 0.05, and the tick height -10 is one step below the 0 of the average
  // crystal's ticks.
  EXPECT_EQ(p.lines[7], "     21.5500\t        \t        \t        \t        \t     -10\t(  1  0  0)\t  0  1");
  EXPECT_EQ(p.lines[8].substr(0, 12), "     30.3000");
}

// ------------------------------------------------------------------ scene file

struct Scene {
  bool kept = false;
  Lines lines;
  std::string console;
};

// Stores the commands with their count, which must agree, and runs Write_Flts_Pxt with file and
// console caught in memory. scene_model has to be called first, because it resets Model and fills
// the layers the writer uses.
Scene scene(const Lines& commands) {
  Model.pxt_commands = commands;
  Model.pxt_command_count = static_cast<int>(commands.size());
  fio::connect_unit_to_string(memory_unit);
  fio::Unit_Redirect out(6);
  Scene s;
  s.kept = fendral::Write_Flts_Pxt(memory_unit);
  s.lines = tool_tests::lines_of(fio::unit_output(memory_unit));
  s.console = out.output();
  fio::close_unit(memory_unit);
  return s;
}

// Two layer types: 1 with one carbon at z 0.1, centrosymmetric; 2 with Fe3+
// numbered 12 at (0.5, 0.5, 0).
void scene_model(double alpha_11, double alpha_12) {
  fresh();
  Model.title = "scene test";
  Engine.cell_a = Engine.cell_b = 2.5;
  Engine.cell_c = 4.0;
  Engine.cell_gamma = 2.0 * std::numbers::pi / 3.0;
  Engine.layer_type_count = 2;
  Engine.layer_actual_map[0] = 1;
  Engine.layer_actual_map[1] = 2;
  tlvr::fendral::Layer_Atom c;
  c.type_name = "C   ";
  c.number = 1;
  c.position = {0.0, 0.0, 0.1};
  Engine.actual_layers[0].atoms = {c};
  // A centrosymmetric layer lists half of its atoms, so the one carbon at z = 0.1 appears in the
  // scene twice, the second time at -0.1 with a c at the end of its name.
  Engine.actual_layers[0].symmetry = tlvr::fendral::centrosymmetric_layer;
  tlvr::fendral::Layer_Atom fe = c;
  fe.type_name = "Fe3+";
  fe.number = 12;
  fe.position = {0.5, 0.5, 0.0};
  // Twelve equal atoms make a layer of type 2 easy to tell apart in the atom counts: it adds 12, a
  // layer of type 1 adds 2.
  Engine.actual_layers[1].atoms = std::vector<tlvr::fendral::Layer_Atom>(12, fe);
  Engine.transition_prob(1, 1) = alpha_11;
  Engine.transition_prob(2, 1) = alpha_12;
  Engine.transition_prob(1, 2) = 1.0;
  Engine.transition_vector(1, 1) = {0.0, 0.0, 1.0};
  Engine.transition_vector(2, 1) = {0.0, 0.0, 1.0};
  Engine.transition_vector(1, 2) = {0.0, 0.0, 1.0};
}

TEST(FendralScene, OneLayerInItsCell) {
  scene_model(1.0, 0.0);
  const Scene s = scene({"SEQ 1 1"});
  ASSERT_TRUE(s.kept) << s.console;
  // The default initial vector of 0.25 moves the carbons from z = 0.1 and -0.1 to 0.35 and 0.15.
  // In the layer cell of height 4 that is 1.4 and 0.6, or 0.7 and 0.3 of the written height of 2.
  // An atom name holds the element with its number, then the layer type and the position in the
  // sequence.
  const Lines expected = {"! ",
                          "!File Generated by the program FENDRAL",
                          "!Title: scene test",
                          "SPACEG  P 1",
                          "CELL      2.50000     2.50000     2.00000    90.00000    90.00000   120.00000",
                          "box -1.30 1.30  -1.30 1.30 -0.1 1.1",
                          "Atom C1_1_1          C        0.00000     0.00000     0.70000",
                          "Atom C1_1_1c         C        0.00000     0.00000     0.30000",
                          " "};
  EXPECT_EQ(s.lines, expected);
  EXPECT_TRUE(tool_tests::has_line(s.console, " => Number of layers and atoms for PX_Studio:     1    2"));
}

TEST(FendralScene, SequencesCommandsAndRefusals) {
  struct Case {
    Lines commands;
    double alpha_11, alpha_12;
    bool kept;
    std::vector<std::string> console;  // lines the console must hold
    std::vector<std::string> file;     // lines the file must hold
    int atoms;                         // atom lines of the file
  };
  const std::string refused = " => Error reading the sequence of layers! No PXT file will be generated ...";
  // The first number of a SEQ is its count of layers. In the first case layer 1 cannot follow
  // itself, so one layer with 2 atoms is left. In the second, 0.00009 lies below the limit of
  // 0.0001, so layer 2 goes and two layers of type 1 remain. The third has a lower-case keyword
  // and a semicolon that splits one line into two commands, the second keeping its leading blank;
  // the fourth shows that a semicolon inside quotes does not split.
  const std::vector<Case> cases = {
      {{"SEQ 3 1 1 1"}, 0.0, 1.0, true,
       {" => The sequence has been modified by eliminating impossible stacking (alpha < 0.0001)! Check your "
        "PXT_COMMAND SEQ lines!",
        " => The final number of layers is:   1", " => The effective sequence is the following:", "    SEQ:   1"},
       {}, 2},
      {{"SEQ 3 1 2 1"}, 1.0, 0.00009, true, {"    SEQ:   1  1"}, {}, 4},
      {{"seq 2 1 2", "CONN C C 0.0 1.6; RADIUS C 0.5"}, 0.5, 0.5, true, {},
       {"CONN C C 0.0 1.6", " RADIUS C 0.5"}, 14},
      {{"SEQ 1 2", "TITLE \"a;b\";X"}, 0.5, 0.5, true, {}, {"TITLE \"a;b\"", "X"}, 12},
      {{"SEQ 1 2"}, 0.5, 0.5, true, {}, {"Atom Fe12_2_1        Fe       0.50000     0.50000     0.50000"}, 12},
      {{"SEQ 2 1 5"}, 0.5, 0.5, false, {refused}, {}, 0},
      {{"SEQ 2 1 x"}, 0.5, 0.5, false, {refused}, {}, 0},
      {{"SEQ -1"}, 0.5, 0.5, false, {refused}, {}, 0},
      // A SEQ holds exactly its count of layer types, each a whole number.
      {{"SEQ 2 1 1 1"}, 0.5, 0.5, false, {refused}, {}, 0},
      {{"SEQ 2 1 1.5"}, 0.5, 0.5, false, {refused}, {}, 0},
      {{"SEQ 2.5 1 1"}, 0.5, 0.5, false, {refused}, {}, 0},
      {{"SEQ 2e0 1 1E0"}, 1.0, 0.0, true, {}, {}, 4},
      {{"BOX 0 1 0 1 0 1"}, 0.5, 0.5, false, {refused}, {}, 0},
      {{"SEQ 1 1", "STACK_VECT 0 0 q"}, 1.0, 0.0, true,
       {" => Error reading the initial stacking vector for PXT...", "    Taking the default value: [0.0, 0.0, 0.25] "},
       {"STACK_VECT 0 0 q"}, 2},
  };
  for (const Case& c : cases) {
    scene_model(c.alpha_11, c.alpha_12);
    const Scene s = scene(c.commands);
    EXPECT_EQ(s.kept, c.kept) << c.commands.front() << "\n" << s.console;
    for (const std::string& l : c.console) EXPECT_TRUE(tool_tests::has_line(s.console, l)) << l << "\n" << s.console;
    for (const std::string& l : c.file) EXPECT_TRUE(contains_line(s.lines, l)) << l;
    // A refused scene is judged by its result and its console message alone.
    if (c.kept) {
      EXPECT_EQ(std::count_if(s.lines.begin(), s.lines.end(), [](const std::string& l) { return l.starts_with("Atom "); }),
                c.atoms)
          << c.commands.front();
    }
    // SEQ commands are used up by the program and not copied into the scene, unlike CONN or
    // RADIUS. The lower-case one of the third case would show up here.
    for (const std::string& l : s.lines) EXPECT_EQ(l.find("seq"), std::string::npos) << l;
  }
}

// A SEQ line that would pass 1000 layers ends the scan: the layers read
// before it stay, and a BOX line after it is not taken. (An input line holds
// 60 layers at most, so the sequence grows over many SEQ lines.)
TEST(FendralScene, TheSequenceStopsBeforeItPasses1000Layers) {
  scene_model(1.0, 0.0);
  std::string seq = "SEQ 60";
  for (int k = 0; k < 60; ++k) seq += " 1";
  ASSERT_LE(seq.size(), fendral::flts_line_width);
  // Sixteen lines give 960 layers and the seventeenth would make 1020, so it is dropped whole. At
  // 2 atoms a layer the console reports 1920 atoms, and the box stays at its default.
  Lines commands(17, seq);
  commands.push_back("BOX 0 1 0 1 0 1");
  const Scene s = scene(commands);
  ASSERT_TRUE(s.kept);
  EXPECT_TRUE(tool_tests::has_line(s.console, " => Number of layers and atoms for PX_Studio:   960 1920"));
  EXPECT_TRUE(contains_line(s.lines, "box -1.30 1.30  -1.30 1.30 -0.1 1.1"));
}

}  // namespace

// ------------------------------------------------------------ refined input file

Lines refined_file() {
  fendral::Load_Model_Into_Engine(Model);
  fio::connect_unit_to_string(memory_unit);
  fendral::Write_New_Flts(Model, memory_unit);
  const Lines lines = tool_tests::lines_of(fio::unit_output(memory_unit));
  fio::close_unit(memory_unit);
  return lines;
}

// The line after the first that begins with the text.
std::string line_after(const Lines& lines, const std::string& start) {
  const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
  // Gives a text no file line is expected to hold when nothing matches or the match is the last
  // line, so a comparison fails readably instead of reading past the end.
  return at == lines.end() || at + 1 == lines.end() ? std::string("(none)") : *(at + 1);
}

TEST(FendralRefinedFile, LayoutOfTheSections) {
  Flts_Input input;
  input.with("INSTRUMENTAL", {"RADIATION ELECTRON", "WAVELENGTH 0.0251", "PSEUDO-VOIGT 0.1 -0.2 0.3 0.4 5000 6000 TRIM",
                              "0 0 0 0 0 0"});
  input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 3", "LWIDTH INFINITE",
                            "CALCAVERCELL 0", ""});
  input.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0.1 0 0 0.5 1", "41 0 0 0 0"}},
                     {"LAYER 2", {"LSYM CENTROSYMMETRIC", "ATOM O 2 0 0 0.2 0.5 1", "0 0 0 31 0"}},
                     {"LAYER 3 = 1", {}}});
  Lines lt;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) lt.insert(lt.end(), {i == j ? "LT 1 0 0 1" : "LT 0 0 0 1", "0 0 0 0"});
  input.with("TRANSITIONS", lt);
  input.with("STACKING", {"RECURSIVE", "50", "0"});
  input.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 100", "TOL 0.0001", "NPRINT 50"});
  input.with("EXPERIMENTAL", {"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRNUM 1", "BGRPATT a.dat 0.5 21"});
  ASSERT_TRUE(read(input).ok) << Model.input_error_message;
  const Lines lines = refined_file();
  for (const std::string l : {" Radiation      ELECTRON", " LAYER 3 = 1", " LAYER 1", " LAYER 2", " Nprint     50",
                               "CalcAverCell  0", " BgrNum  1", " RECURSIVE", "  50.0", "   0.0", " Symm  6/MMM       "})
    EXPECT_TRUE(contains_line(lines, l)) << l;
  EXPECT_EQ(line_after(lines, "CalcAverCell"), "");
  EXPECT_EQ(line_after(lines, "  50.0"), "   0.0");
  // The stack has 50 layers, so the keyword for an infinite one may not stand on a line of its
  // own.
  EXPECT_FALSE(contains_line(lines, " INFINITE"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("BOXP") != std::string::npos; }), 0);
  const std::string pv = line_after(lines, "!instr. broadening");
  EXPECT_EQ(pv.size(), 91u);
  EXPECT_TRUE(pv.starts_with(" Pseudo-Voigt   ") && pv.ends_with(" TRIM")) << pv;
  // The code 41 of the first atom parameter returns on the line below the atom, set in by 24
  // blanks.
  EXPECT_EQ(line_after(lines, " Atom C"), std::string(24, ' ') + "41.00      0.00      0.00      0.00      0.00");
  EXPECT_EQ(line_after(lines, "!         a            b            c          gamma"),
            " Cell      2.500000    2.500000    2.000000      120.00");
  std::string centro = " LSYM   CentroSymmetric";
  // The writer pads this line to 88 columns, and contains_line compares trailing blanks too.
  centro.resize(88, ' ');
  EXPECT_TRUE(contains_line(lines, centro));
  EXPECT_EQ(line_after(lines, "!Pattern file"), " BgrPatt    a.dat                      0.50000         21.00");
  EXPECT_TRUE(contains_line(lines, "!Pattern file           Filename      Scale factor     code"));

  // An infinite recursive stack, and an explicit semirandom one.
  input.with("STACKING", {"RECURSIVE", "INFINITE"});
  ASSERT_TRUE(read(input).ok);
  EXPECT_EQ(line_after(refined_file(), " RECURSIVE"), "!number of layers");
  EXPECT_TRUE(contains_line(refined_file(), " INFINITE"));
  EXPECT_EQ(line_after(refined_file(), " INFINITE"), "  ");
  input.with("STACKING", {"EXPLICIT", "SEMIRANDOM 100", "SEQ 1 2 1 2"});
  ASSERT_TRUE(read(input).ok) << Model.input_error_message;
  const Lines semi = refined_file();
  EXPECT_TRUE(contains_line(semi, " SEMIRANDOM  100.0")) << line_after(semi, "!stacking type");
  EXPECT_TRUE(contains_line(semi, " SEQ    1    2    1    2"));
}

// A SPECIFIC sequence of layer types above 9 is written in fields of three
// columns, 25 to a line, and layer types from 10 on keep their label apart:
// the file reads back as written.
TEST(FendralRefinedFile, SpecificSequenceReadsBack) {
  Flts_Input input;
  input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 12", "LWIDTH INFINITE"});
  std::vector<std::pair<std::string, Lines>> layers = {{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}};
  for (int t = 2; t <= 12; ++t) layers.push_back({"LAYER " + std::to_string(t) + " = 1", {}});
  input.with_layers(layers);
  Lines lt;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) lt.insert(lt.end(), {j == i % 12 + 1 ? "LT 1 0 0 1" : "LT 0 0 0 1", "0 0 0 0"});
  input.with("TRANSITIONS", lt);
  std::string sequence;
  for (int k = 0; k < 30; ++k) sequence += " " + std::to_string(k % 12 + 1);
  input.with("STACKING", {"EXPLICIT", "SPECIFIC", sequence});
  input.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 100", "TOL 0.0001", "NPRINT 0"});
  input.with("EXPERIMENTAL", {"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRINTER b.txt"});
  ASSERT_TRUE(read(input).ok) << Model.input_error_message;
  // A copy is needed, since reading the written file back replaces the contents of Model.
  const auto written = Model.explicit_sequence;
  const Lines lines = refined_file();
  const std::string first = line_after(lines, " SPECIFIC");
  // Thirteen fields of three columns make 39 characters. The full line holds 25 fields, hence 75,
  // and the remaining five layers go to the next line.
  EXPECT_EQ(first.substr(0, 39), "  1  2  3  4  5  6  7  8  9 10 11 12  1");
  EXPECT_EQ(first.size(), 75u);
  EXPECT_TRUE(contains_line(lines, " LAYER 12 = 1"));  // not " LAYER12 = 1", which no reader takes
  EXPECT_TRUE(contains_line(lines, " LAYER 2 = 1"));
  ASSERT_TRUE(read(lines).ok) << Model.input_error_message;
  EXPECT_EQ(Model.num_layers, 30.0f);
  EXPECT_EQ(Model.explicit_sequence, written);
}

// The refined file of a crystal of any thickness the engine computes reads
// back as that crystal: its count, too wide for the field, is written whole.
TEST(FendralRefinedFile, AThickCrystalReadsBack) {
  // The largest count is just below 2 to the power 24, up to which a float holds whole numbers
  // exactly, so the comparison after reading back can be exact.
  for (const char* layers : {"50", "123456", "16777214"}) {
    SCOPED_TRACE(layers);
    Flts_Input input;
    input.with("STACKING", {"RECURSIVE", layers, "0"});
    input.with("CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 100", "TOL 0.0001", "NPRINT 0"});
    input.with("EXPERIMENTAL", {"FILE obs.dat 1.0 11", "FFORMAT FREE", "BGRINTER b.txt"});
    ASSERT_TRUE(read(input).ok) << Model.input_error_message;
    const float written = Model.num_layers;
    const Lines lines = refined_file();
    // Fortran formatting fills a field with asterisks when a number is too wide for it, so a
    // single asterisk would mean a lost value.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find('*') != std::string::npos; }),
              0);
    ASSERT_TRUE(read(lines).ok) << Model.input_error_message;
    EXPECT_EQ(Model.num_layers, written);
    EXPECT_FALSE(Model.infinite_thickness);
  }
}

TEST(FendralRefinedFile, CodesBackInCodeForm) {
  Model = fendral::Stacking_Model{};
  Model.n_global_slots = 4;
  Model.global_codes = {0.0f, 1.0f, -0.5f, 0.0f};
  Model.global_param_no = {0, 3, 2, 1};
  // A code joins the parameter number and the multiplier as 10 * number + |multiplier|, with the
  // sign of the multiplier. Number 3 with 1.0 gives 31, number 2 with -0.5 gives -20.5, and number
  // 1 with 0 gives 10. Parameter number 0 means not refined and stays 0.
  fendral::Restore_Refinement_Codes(Model);
  EXPECT_EQ(Model.global_codes[0], 0.0f);
  EXPECT_EQ(Model.global_codes[1], 31.0f);
  EXPECT_EQ(Model.global_codes[2], -20.5f);
  EXPECT_EQ(Model.global_codes[3], 10.0f);
}
