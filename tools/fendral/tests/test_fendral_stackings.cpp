// The stackings of fendral as users run them: the page's example with its
// sequence written with tabs, stacks and probabilities the model cannot
// have, finite crystals of any thickness as recursive or explicit stacks,
// and the symmetry of the pattern: twins of one crystal give one powder
// pattern, whatever symmetry the input names, as cctbx computes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fendral_testing.h"

using namespace fendral_testing;

namespace {

// The page's example with a part of it replaced.
std::string example_with(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string text = tool_tests::file_text(FENDRAL_EXAMPLE_FILE);
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// A run of fendral on the text as model.flts in a folder of its own (each
// run its own, so that runs compared are apart).
struct Fendral_Run {
  tool_tests::Scratch_Directory dir{tool_tests::numbered_scratch_name("fendral_stackings")};
  tool_tests::Program_Run run;
  explicit Fendral_Run(const std::string& flts) {
    tool_tests::write_file(dir / "model.flts", flts);
    run = fendral_run(dir.path, {"model.flts"});
  }
  std::vector<float> pattern() const { return pattern_values(tool_tests::file_text(dir / "model1.dat")); }
  std::string listing() const { return tool_tests::file_text(dir / "model1.out"); }
};

// The largest difference of two patterns over the largest value of the first.
double relative_difference(const std::vector<float>& a, const std::vector<float>& b) {
  EXPECT_EQ(a.size(), b.size());
  double largest = 0.0, difference = 0.0;
  for (std::size_t p = 0; p < std::min(a.size(), b.size()); ++p) {
    largest = std::max(largest, static_cast<double>(std::fabs(a[p])));
    difference = std::max(difference, static_cast<double>(std::fabs(a[p] - b[p])));
  }
  return largest > 0.0 ? difference / largest : difference;
}

const std::string stacking = "  RECURSIVE\n  INFINITE\n";

// The page's example, its stacking and its sequences as a user writes them:
// a SPECIFIC sequence written with tabs is all its layers, a keyword
// followed by a tab is read; a stack without layers, an LWIDTH INFINITE with
// a value and probabilities outside 0 to 1 end the run naming what is
// wrong, with no pattern.
TEST(FendralStackings, TheExampleWithItsLinesWrittenAsUsersWriteThem) {
  std::string tabbed_66;
  for (int k = 0; k < 66; ++k) tabbed_66 += (k % 33 == 0 ? (k ? "\n  " : "  ") : "\t") + std::string(k % 2 ? "2" : "1");
  struct Case {
    std::vector<std::pair<std::string, std::string>> changes;
    std::string said;  // in the listing for a run that ends normally
  };
  for (const Case& c : {Case{{{stacking, "  EXPLICIT\n  SPECIFIC\n  1\t2\t1\t2\n"}}, " Sequence for    4 layers is:"},
                        Case{{{stacking, "  EXPLICIT\n  SPECIFIC\n" + tabbed_66 + "\n"}}, " Sequence for   66 layers is:"},
                        Case{{{stacking, "  EXPLICIT\n  SPECIFIC\n  1 2 1 2\t1 2\n"}}, " Sequence for    6 layers is:"},
                        Case{{{"WAVELENGTH 1.5406", "WAVELENGTH\t1.5406"}}, " Stacking is to be treated RECURSIVELY"}}) {
    SCOPED_TRACE(c.said);
    const Fendral_Run r(example_with(c.changes));
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_NE(r.listing().find(c.said), std::string::npos) << r.listing();
    const std::vector<float> y = r.pattern();
    EXPECT_GT(*std::max_element(y.begin(), y.end()), 1.0f);
  }
  struct Refusal {
    std::vector<std::pair<std::string, std::string>> changes;
    std::string said;
  };
  for (const Refusal& c : {
           Refusal{{{stacking, "  EXPLICIT\n  SPECIFIC\n"}}, "ERROR: the SPECIFIC sequence holds no layer"},
           Refusal{{{stacking, "  EXPLICIT\n  SPECIFIC\n! the layers are missing\n"}},
                   "ERROR: the SPECIFIC sequence holds no layer"},
           Refusal{{{"LWIDTH INFINITE", "LWIDTH INFINITE 3"}},
                   "ERROR reading layer width parameters: INFINITE takes no value, and the line holds 1 more at line "
                   "14: LWIDTH INFINITE 3"},
           Refusal{{{"LT 0.1 1/3 2/3 1", "LT -0.1 1/3 2/3 1"}, {"LT 0.9 2/3 1/3 1", "LT 1.1 2/3 1/3 1"}},
                   "ERROR: the probability of LT 1 -> 1, -0.1, lies outside 0 to 1 at line 29: LT -0.1 1/3 2/3 1"},
       }) {
    SCOPED_TRACE(c.said);
    const Fendral_Run r(example_with(c.changes));
    EXPECT_EQ(r.run.status, 1) << r.run.output;
    EXPECT_NE(r.run.output.find(c.said), std::string::npos) << r.run.output;
    EXPECT_TRUE(tool_tests::has_line(r.run.output, " => FENDRAL was terminated abnormally!") ||
                r.run.output.find(" => ERROR in model.flts") != std::string::npos)
        << r.run.output;
    EXPECT_FALSE(std::filesystem::exists(r.dir / "model1.dat"));
  }
}

// Faultless AB graphite (the example without its faults) as a crystal of N
// layers, stacked recursively and as the explicit sequence ABAB...: one
// pattern, and its 002 peak grows with N towards that of the infinite
// crystal, never above it. A crystal of 2000 layers is that crystal (the
// listing says so), one of 2e7 the infinite one, with a warning.
TEST(FendralStackings, AFiniteCrystalIsThatCrystalAsARecursiveOrAnExplicitStack) {
  const std::vector<std::pair<std::string, std::string>> faultless = {
      {"LT 0.1 1/3 2/3 1\n    0 0 0 0\n  LT 0.9 2/3 1/3 1\n    0 0 0 0\n  LT 0.9 1/3 2/3 1\n    0 0 0 0\n"
       "  LT 0.1 2/3 1/3 1",
       "LT 0 1/3 2/3 1\n    0 0 0 0\n  LT 1 2/3 1/3 1\n    0 0 0 0\n  LT 1 1/3 2/3 1\n    0 0 0 0\n  LT 0 2/3 1/3 1"},
      {"POWDER 10 100 0.02", "POWDER 24 29 0.01"}};
  const auto with_stacking = [&](const std::string& stack) {
    auto changes = faultless;
    changes.push_back({stacking, stack});
    return example_with(changes);
  };
  const Fendral_Run infinite(with_stacking(stacking));
  ASSERT_EQ(infinite.run.status, 0) << infinite.run.output;
  const std::vector<float> y_infinite = infinite.pattern();
  const float infinite_peak = *std::max_element(y_infinite.begin(), y_infinite.end());
  float last_peak = 0.0f;
  for (const int n : {66, 200, 2000}) {
    SCOPED_TRACE(n);
    const Fendral_Run recursive(with_stacking("  RECURSIVE\n  " + std::to_string(n) + "\n  0\n"));
    ASSERT_EQ(recursive.run.status, 0) << recursive.run.output;
    std::string sequence;
    for (int k = 0; k < n; ++k) sequence += (k % 40 == 0 ? "\n  " : " ") + std::string(k % 2 ? "2" : "1");
    const Fendral_Run explicit_stack(with_stacking("  EXPLICIT\n  SPECIFIC" + sequence + "\n"));
    ASSERT_EQ(explicit_stack.run.status, 0) << explicit_stack.run.output;
    const std::vector<float> y = recursive.pattern();
    EXPECT_LT(relative_difference(y, explicit_stack.pattern()), 1e-5);
    const float peak = *std::max_element(y.begin(), y.end());
    EXPECT_GT(peak, last_peak);
    EXPECT_LT(peak, infinite_peak);
    last_peak = peak;
    const std::string count = std::to_string(n);
    EXPECT_NE(recursive.listing().find(" There are " + std::string(5 - count.size(), ' ') + count +
                                       " layers along the fault direction"),
              std::string::npos)
        << recursive.listing();
  }
  const Fendral_Run thick(with_stacking("  RECURSIVE\n  2E7\n  0\n"));
  ASSERT_EQ(thick.run.status, 0) << thick.run.output;
  EXPECT_TRUE(tool_tests::has_line(thick.run.output,
                                   " => WARNING: a crystal of 2E7 layers is taken as infinitely thick: a finite crystal "
                                   "is computed up to 16777214 layers (line 26)"))
      << thick.run.output;
  EXPECT_NE(thick.listing().find(" Number of layers along the fault direction is INFINITE"), std::string::npos);
  EXPECT_EQ(thick.pattern(), y_infinite);
}

// Cubic diamond as bilayers of carbon stacked along [111]: layer type 1 and
// its twin, type 2, each repeated. Whatever symmetry the input names (one it
// does not have included, 6/MMM, whose check says so and searches the
// symmetry instead), the crystal and its twin give one pattern; the peaks'
// integrated intensities are those cctbx computes for diamond.
std::string diamond(const std::string& symmetry, const std::string& stack) {
  return "TITLE\n  cubic diamond as stacked bilayers\nINSTRUMENTAL\n  RADIATION X-RAY\n  WAVELENGTH 1.5406\n"
         "  PSEUDO-VOIGT 0.02 -0.005 0.01 0.0 5000 5000 TRIM\n    0 0 0 0 0 0\nSTRUCTURAL\n"
         "  CELL 2.5222 2.5222 2.0594 120\n    0 0 0 0\n  SYMM " + symmetry + "\n  NLAYERS 2\n  LWIDTH INFINITE\n"
         "LAYER 1\n  LSYM NONE\n  ATOM C 1 0 0 0 0.3 1\n    0 0 0 0 0\n  ATOM C 2 1/3 2/3 1/4 0.3 1\n    0 0 0 0 0\n"
         "LAYER 2\n  LSYM NONE\n  ATOM C 1 0 0 0 0.3 1\n    0 0 0 0 0\n  ATOM C 2 2/3 1/3 1/4 0.3 1\n    0 0 0 0 0\n"
         "STACKING\n" + stack +
         "TRANSITIONS\n  LT 1 1/3 2/3 1\n    0 0 0 0\n  LT 0 0 0 1\n    0 0 0 0\n  LT 0 0 0 1\n    0 0 0 0\n"
         "  LT 1 2/3 1/3 1\n    0 0 0 0\nCALCULATION\n  SIMULATION\n  POWDER 40 145 0.02\n";
}

std::string repeated(int type, int layers) {
  std::string s = "  EXPLICIT\n  SPECIFIC\n ";
  for (int k = 0; k < layers; ++k) s += " " + std::to_string(type);
  return s + "\n";
}

// The integrated intensity of the peak at two_theta: the pattern within
// `half` degrees above the straight line through the window's ends.
double peak_area(const std::vector<float>& y, double two_theta, double half) {
  const auto index = [](double x) { return static_cast<std::size_t>(std::lround((x - 40.0) / 0.02)); };
  const std::size_t lo = index(two_theta - half), hi = index(two_theta + half);
  double sum = 0.0;
  for (std::size_t p = lo; p <= hi; ++p)
    sum += y[p] - (y[lo] + (y[hi] - y[lo]) * static_cast<double>(p - lo) / static_cast<double>(hi - lo));
  return sum;
}

TEST(FendralStackings, TwinsOfOneCrystalGiveOnePowderPatternWhateverSymmetryIsNamed) {
  const Fendral_Run reference(diamond("-1", repeated(1, 60)));
  ASSERT_EQ(reference.run.status, 0) << reference.run.output;
  const std::vector<float> y = reference.pattern();
  struct Case {
    std::string symmetry, stack;
    std::string said;
  };
  for (const Case& c : {Case{"6/MMM", repeated(1, 60), "Diffraction point symmetry is found to be '-3M'"},
                        Case{"6/MMM", repeated(2, 60), "Diffraction point symmetry is found to be '-3M'"},
                        Case{"-1", repeated(2, 60), ""}, Case{"-3M", repeated(1, 60), ""},
                        Case{"UNKNOWN", repeated(1, 60), ""}, Case{"-3M", "  RECURSIVE\n  60\n  0\n", ""}}) {
    SCOPED_TRACE(c.symmetry + " " + c.stack);
    const Fendral_Run r(diamond(c.symmetry, c.stack));
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_LT(relative_difference(y, r.pattern()), 2e-4);
    if (c.symmetry == "6/MMM") {
      EXPECT_TRUE(tool_tests::has_line(r.run.output, "=> The diffraction data do not fit the point group symmetry "
                                                     "'6/MMM':"))
          << r.run.output;
      EXPECT_NE(r.run.output.find(", beyond the tolerance of one part in 100"), std::string::npos) << r.run.output;
      EXPECT_TRUE(tool_tests::has_line(r.run.output, c.said)) << r.run.output;
    }
  }

  // The infinite crystal's peaks against cctbx: m |F|^2 (1 + cos^2 2theta) /
  // (sin^2 theta cos theta) of diamond at a = 3.5668 and B = 0.3.
  const Fendral_Run infinite(diamond("-3M", "  RECURSIVE\n  INFINITE\n"));
  ASSERT_EQ(infinite.run.status, 0) << infinite.run.output;
  tool_tests::Scratch_Directory dir("fendral_cctbx_diamond");
  tool_tests::write_file(dir / "diamond.py",
                         "import sys, math\n"
                         "try:\n    from cctbx import crystal, xray\n    from cctbx.array_family import flex\n"
                         "except ImportError:\n    sys.exit(3)\n"
                         "cs = crystal.symmetry(unit_cell=(3.5668, 3.5668, 3.5668, 90, 90, 90), "
                         "space_group_symbol='F d -3 m :1')\n"
                         "s = xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer("
                         "[xray.scatterer('C1', (0, 0, 0), b=0.3)]))\n"
                         "f = s.structure_factors(d_min=0.8, algorithm='direct').f_calc()\n"
                         "for h, fc, m in zip(f.indices(), f.data(), f.multiplicities().data()):\n"
                         "    t = math.asin(1.5406 / 2 / cs.unit_cell().d(h))\n"
                         "    lp = (1 + math.cos(2 * t) ** 2) / (math.sin(t) ** 2 * math.cos(t))\n"
                         "    print(2 * math.degrees(t), m * abs(fc) ** 2 * lp)\n");
  const tool_tests::Program_Run cctbx = tool_tests::run_program("/usr/bin/python3", {"diamond.py"}, "", dir.path);
  if (cctbx.status == 3 || cctbx.status == 127 || cctbx.status == -1) GTEST_SKIP() << "cctbx is not installed";
  ASSERT_EQ(cctbx.status, 0) << cctbx.output;
  std::vector<std::pair<double, double>> peaks;  // 2theta and intensity
  std::istringstream in(cctbx.output);
  for (double t = 0, i = 0; in >> t >> i;)
    if (t > 41.0 && t < 143.0 && i > 1e-6) peaks.push_back({t, i});  // 222 is extinct
  ASSERT_EQ(peaks.size(), 5u) << cctbx.output;  // 111, 220, 311, 400, 331
  std::sort(peaks.begin(), peaks.end());
  const std::vector<float> y_infinite = infinite.pattern();
  const double first = peak_area(y_infinite, peaks[0].first, 3.0);
  for (const auto& [two_theta, intensity] : peaks) {
    SCOPED_TRACE(two_theta);
    EXPECT_NEAR(peak_area(y_infinite, two_theta, 3.0) / first, intensity / peaks[0].second,
                0.015 * intensity / peaks[0].second);
  }
}

}  // namespace
