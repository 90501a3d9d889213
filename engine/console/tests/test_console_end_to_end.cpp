// The console engine from a control file to its refined values, as a user
// runs it: patterns of our own calculated by the engine (Job 2, through
// generate_calculated_pattern, with counting noise from a fixed seed), then
// refined by px2k from perturbed values in a scratch directory. The refined
// values are read from the listing the run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>  // strtod
#include <functional>
#include <iomanip>
#include <map>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "shifted_pattern_text.h"

namespace {

using namespace tlvr::engine::console_test;

// The bundled demo, run as `make demo` runs it: silicon from a = 5.425 A
// back to 5.4310 A with scale, zero, background, U, V, W and B.
TEST(ConsoleEndToEnd, DemoRefinesSiliconBackToItsCell) {
  const Program_Directory dir;
  for (const char* name : {"silicon.pcr", "silicon.dat"}) fs::copy_file(demo_dir / name, dir.run() / name);
  Program_Result run;
  const Listing out = converged_run(dir, {"silicon"}, "silicon", run);
  const Lines screen = run.lines();
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen.back(), " =>  END");
  for (const char* name : {"silicon.sum", "silicon.prf"}) EXPECT_TRUE(fs::exists(dir.run() / name)) << name;
  // The files the README and px2k's page say the demo leaves, and no other.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"silicon.dat", "silicon.out", "silicon.pcr", "silicon.prf",
                                                    "silicon.sum", "silicon1.pxt"}));
  expect_within_three_sigma(out.zero(), 0.02, "the zero shift");
  expect_within_three_sigma(out.atom("Si", 3), 0.45, "B of Si");
  // The cell and the scale from the final list of the refined parameters,
  // and from the profile parameters of each cycle once the cycle lists them.
  const std::optional<Refined> a = out.final_value("Cell_A_ph1_pat1");
  expect_within_three_sigma(a, 5.4310, "a");
  expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 0.005, "the scale");
  if (const auto cell = out.cell()) expect_within_three_sigma((*cell)[0], 5.4310, "a");

  // The control file is rewritten with the refined cell.
  const Lines pcr = lines_of(file_text(dir.run() / "silicon.pcr"));
  const auto cell_comment = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) {
    return starts_with(l, "!     a          b         c        alpha");
  });
  ASSERT_TRUE(cell_comment != pcr.end() && cell_comment + 1 != pcr.end());
  const std::vector<double> written = numbers_in(*(cell_comment + 1));
  ASSERT_EQ(written.size(), 6u) << *(cell_comment + 1);
  if (a) {
    EXPECT_NEAR(written[0], a->value, 5.0e-6);
  }

  // A second run from the rewritten file refines the same parameters and
  // converges at once with the same chi2 (the values the file holds are
  // rounded to its fields, so the first cycle may still move them by about
  // the convergence limit). Its first cycle gives the global chi2 that the
  // first run ended with and wrote in the file: the points with a Bragg
  // contribution follow from the model alone. So the run ends no worse than
  // it started and rewrites the control file.
  const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";
  const std::vector<double> chi2_run1 = factor_values(screen, global_chi2);
  ASSERT_FALSE(chi2_run1.empty()) << run.output;
  const auto written_chi2 = [&dir] { return named_chi2(dir.run() / "silicon.pcr"); };
  EXPECT_NEAR(written_chi2(), chi2_run1.back(), 5.0e-4);
  const fs::file_time_type rewritten = fs::last_write_time(dir.run() / "silicon.pcr");
  Program_Result again;
  const Listing second = converged_run(dir, {"silicon"}, "silicon", again);
  const Lines screen2 = again.lines();
  const std::vector<double> chi2_run2 = factor_values(screen2, global_chi2);
  ASSERT_FALSE(chi2_run2.empty()) << again.output;
  EXPECT_NEAR(chi2_run2.front(), chi2_run1.back(), 1.0e-3 * chi2_run1.back()) << again.output;
  EXPECT_FALSE(screen_has_prefix(again, " =>  Current parameters not saved to the current PCR file")) << again.output;
  EXPECT_FALSE(fs::exists(dir.run() / "silicon.new"));
  EXPECT_NE(fs::last_write_time(dir.run() / "silicon.pcr"), rewritten);
  EXPECT_NEAR(written_chi2(), chi2_run2.back(), 5.0e-4);
  const auto converged = std::find_if(screen2.begin(), screen2.end(), [](const std::string& l) {
    return starts_with(l, " => Convergence reached at this CYCLE !!!!: CYCLE No.");
  });
  ASSERT_TRUE(converged != screen2.end()) << again.output;
  const std::string cycle = converged->substr(converged->find("No.") + 3);
  EXPECT_LE(std::stoi(cycle), 2) << *converged;
  const std::optional<double> chi2_first = out.chi2(), chi2_second = second.chi2();
  ASSERT_TRUE(chi2_first && chi2_second);
  EXPECT_NEAR(*chi2_second, *chi2_first, 0.01 * *chi2_first);
  expect_within_three_sigma(second.final_value("Cell_A_ph1_pat1"), 5.4310, "a of the second run");
}

// The Chi2 the rewritten control file names is that of the parameters it
// holds, so that a run started from it begins there. A run stopped by NCY
// holds the parameters its last shifts made, which no cycle calculated: the
// file names their Chi2, which the final results of the run give, not that
// of the last cycle. A converged run holds the parameters its last shifts,
// below their limits, made, calculated once more in its cycle of
// convergence, whose Chi2 it names. The same holds for profile matching,
// whose file then reads the intensities of the model the run ended with
// from the phase's reflection file (Irf 2), and for parameters released
// from zero. A run that diverged keeps the control file: a run started from
// it begins where the first began. Every other run ends normally: one that
// rewrites its control file names a Chi2 within a fifth of the lowest of
// the run (profile matching stopped after two cycles among them); one whose
// final Chi2 is 1.2 times its first or more keeps the control file and
// writes its values to code.new, from which a run starts at the Chi2 it
// names. The rewritten file gives a profile-matching phase Irf 2, so that
// the next run reads the intensities saved for it, and leaves a Rietveld
// phase's Irf 0.
TEST(ConsoleEndToEnd, ARerunStartsAtTheChi2TheRewrittenFileNames) {
  const std::string demo = file_text(demo_dir / "silicon.pcr");
  const auto cycles = [](const std::string& ncy) {
    return [ncy](std::string t) { return with_field(t, 12, 1, ncy); };
  };
  // Profile matching of the demo (Jbt 2) without B, which it does not refine.
  const auto matching = [](const std::string& ncy) {
    return [ncy](std::string t) {
      t = with_field(t, 12, 1, ncy);
      t = replaced(t, "   1   0   0 0.0 0.0 1.0   0   0   0", "   1   0   0 0.0 0.0 1.0   2   0   0");
      t = replaced(t, "      9    !Number", "      8    !Number");
      return replaced(t, "    91.00      0.00", "     0.00      0.00");
    };
  };
  struct Case {
    std::string what;
    std::function<std::string(std::string)> pcr;
    bool converges = false, saved = true;
    bool last_shifts_move = false;  // the last shifts change the Chi2 by more than 1 %
    bool to_new = false;            // the values go to code.new: final Chi2 >= 1.2 x the first
  };
  const auto w_start = [](std::string t) {
    return replaced(t, "   0.012000  -0.009000   0.007000", "   0.012000  -0.009000 123.456789");
  };
  const std::vector<Case> cases = {
      {"stopped by NCY after one cycle", cycles("  1")},
      {"stopped by NCY after two cycles", cycles("  2"), false, true, true},
      {"stopped by NCY after three cycles", cycles("  3")},
      {"stopped by NCY after five cycles", cycles("  5")},
      {"converged", cycles(" 20"), true},
      {"profile matching stopped by NCY after one cycle", matching("  1")},
      {"profile matching stopped by NCY after two cycles", matching("  2")},
      {"profile matching stopped by NCY after three cycles", matching("  3")},
      {"profile matching stopped by NCY after five cycles", matching("  5")},
      {"SyCos and SySin released from zero, converged",
       [](std::string t) {
         t = with_field(t, 12, 1, " 60");
         t = replaced(t, "  0.00000   21.0  0.00000    0.0  0.00000    0.0", "  0.00000   21.0  0.00000  101.0  0.00000  111.0");
         return replaced(t, "      9    !Number", "     11    !Number");
       },
       true},
      {"W started at 123.456789: diverged, the file kept", w_start, false, false},
      // Its one shift lowers the Chi2 of all points (44.5 to 41.6) and
      // raises the global Chi2 from 44.48 to 56.37.
      {"W started at 123.456789, stopped by NCY after one cycle",
       [&](std::string t) { return cycles("  1")(w_start(t)); }, false, true, false, true},
  };
  const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    const std::string pcr = c.pcr(demo);
    dir.write("silicon.pcr", pcr);
    const Program_Result first = dir.start(px2k, {"silicon"});
    EXPECT_EQ(screen_has_prefix(first, " => Convergence reached at this CYCLE !!!!: CYCLE No."), c.converges)
        << first.output;
    if (!c.saved) {
      // The shifts of its second cycle take a to 0.18 A: no reflection is
      // left in the range.
      EXPECT_TRUE(screen_has_prefix(first, " => The refinement diverged: after the shifts of cycle 2 no reflection "
                                           "reaches the points of pattern 1: it has no reflection in its range"))
          << first.output;
      EXPECT_NE(first.status, 0) << first.output;
      EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), pcr);
      const std::vector<double> first_chi2 = factor_values(first.lines(), global_chi2);
      ASSERT_FALSE(first_chi2.empty()) << first.output;
      const Program_Result again = dir.start(px2k, {"silicon"});
      const std::vector<double> rerun = factor_values(again.lines(), global_chi2);
      ASSERT_FALSE(rerun.empty()) << again.output;
      EXPECT_NEAR(rerun.front(), first_chi2.front(), 1.0e-5 * first_chi2.front() + 1.0e-4) << again.output;
      continue;
    }
    ASSERT_EQ(first.status, 0) << first.output;
    // The Chi2 lines of the cycles, and those of the final results of a run
    // that did not converge.
    Lines cycle_lines = first.lines(), final_lines;
    const auto final_results = std::find(cycle_lines.begin(), cycle_lines.end(),
                                         " => Results for the parameters the run ends with, calculated once more (no "
                                         "convergence)");
    EXPECT_EQ(final_results != cycle_lines.end(), !c.converges) << first.output;
    final_lines.assign(final_results, cycle_lines.end());
    cycle_lines.erase(final_results, cycle_lines.end());
    const std::vector<double> cycles_chi2 = factor_values(cycle_lines, global_chi2);
    ASSERT_FALSE(cycles_chi2.empty()) << first.output;
    // The Chi2 of the model the run ends with: that of its final results, or
    // of its cycle of convergence.
    double ended = cycles_chi2.back();
    if (!c.converges) {
      const std::vector<double> final_chi2 = factor_values(final_lines, global_chi2);
      ASSERT_EQ(final_chi2.size(), 1u) << first.output;
      ended = final_chi2.front();
    }
    // The file the values went to, the other kept as it was.
    const std::string saved = c.to_new ? "silicon.new" : "silicon.pcr";
    EXPECT_EQ(fs::exists(dir.run() / "silicon.new"), c.to_new);
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr") == pcr, c.to_new);
    EXPECT_EQ(screen_has_prefix(first, " =>  Current parameters not saved to the current PCR file: final(Chi2) > "
                                       "1.2*initial(Chi2)"),
              c.to_new)
        << first.output;
    EXPECT_NE(first.output.find(" Normal end, final calculations and writing..."), std::string::npos) << first.output;
    const double named = named_chi2(dir.run() / saved);
    ASSERT_GT(named, 0.0);
    EXPECT_NEAR(named, ended, 5.0e-4 * ended);
    const std::vector<double> run_chi2 = factor_values(first.lines(), global_chi2);
    const double lowest = *std::min_element(run_chi2.begin(), run_chi2.end());
    if (c.to_new)
      EXPECT_GE(named, 1.2 * run_chi2.front() * (1.0 - 5.0e-4)) << first.output;
    else
      EXPECT_LE(named, 1.2 * lowest) << first.output;
    // Irf of the phase in the rewritten file (its multi-pattern layout).
    const Lines written = lines_of(file_text(dir.run() / saved));
    const auto irf_heading = std::find_if(written.begin(), written.end(), [](const std::string& l) {
      return starts_with(l, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1");
    });
    ASSERT_TRUE(irf_heading != written.end() && irf_heading + 1 != written.end());
    const bool matched = c.what.find("profile matching") != std::string::npos;
    int irf = -1;
    std::istringstream(*(irf_heading + 1)) >> irf;
    EXPECT_EQ(irf, matched ? 2 : 0) << *(irf_heading + 1);
    if (c.last_shifts_move) {
      EXPECT_GT(std::fabs(named - cycles_chi2.back()), 0.01 * named) << "the last cycle's Chi2 " << cycles_chi2.back();
    }
    // The summary's final figures are those of the parameters saved (its
    // Chi2 line has three digits).
    const std::vector<double> summary = factor_values(lines_of(file_text(dir.run() / "silicon.sum")), global_chi2);
    ASSERT_FALSE(summary.empty());
    EXPECT_NEAR(summary.back(), named, 2.0e-3 * named);
    if (c.to_new) fs::copy_file(dir.run() / "silicon.new", dir.run() / "silicon.pcr", fs::copy_options::overwrite_existing);
    const Program_Result again = dir.start(px2k, {"silicon"});
    const std::vector<double> rerun = factor_values(again.lines(), global_chi2);
    ASSERT_FALSE(rerun.empty()) << again.output;
    EXPECT_EQ(again.output.find("Reading reflections for pattern:") != std::string::npos, matched) << again.output;
    // The second run's first cycle calculates the model the first ended with
    // (the screen gives four decimals).
    EXPECT_NEAR(rerun.front(), ended, 1.0e-5 * ended + 1.0e-4) << again.output;
  }
}

// The demo with Opt 1: the set-up gives the X-ray pattern the fast mode, and
// the refinement ends with the same values as in the general mode.
TEST(ConsoleEndToEnd, FastModeRefinesTheDemoToTheGeneralModesValues) {
  std::optional<Refined> a[2], scale[2];
  for (int opt = 0; opt <= 1; ++opt) {
    const Program_Directory dir;
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    Lines pcr = lines_of(file_text(demo_dir / "silicon.pcr"));
    ASSERT_GT(pcr.size(), 3u);
    ASSERT_TRUE(starts_with(pcr[1], "!Job Npr Nph") && pcr[1].find("Opt Aut") != std::string::npos) << pcr[1];
    // Opt is the next to last of the 19 flags of the line below.
    std::string& flags = pcr[2];
    ASSERT_EQ(flags.size(), 76u) << flags;
    flags[71] = static_cast<char>('0' + opt);
    std::string text;
    for (const std::string& l : pcr) text += l + "\n";
    dir.write("silicon.pcr", text);
    Program_Result run;
    const Listing out = converged_run(dir, {"silicon"}, "silicon", run);
    EXPECT_EQ(out.has(" => Calculation mode for patter#:   1  CM_XRAYS       "), opt == 1);
    a[opt] = out.final_value("Cell_A_ph1_pat1");
    scale[opt] = out.final_value("Scale_ph1_pat1");
  }
  ASSERT_TRUE(a[0] && a[1] && scale[0] && scale[1]);
  EXPECT_NEAR(a[1]->value, a[0]->value, 1e-6 * a[0]->value);
  EXPECT_NEAR(scale[1]->value, scale[0]->value, 1e-5 * scale[0]->value);
  EXPECT_NEAR(a[1]->sigma, a[0]->sigma, 1e-3 * a[0]->sigma);
}

// A synchrotron-sized pattern: 144,445 points of silicon with the Cu Ka
// doublet and an excluded region, calculated and refined back from a cell,
// zero and scale far off, without a dimension file (the point arrays take
// the pattern whole). With a dimension file whose MaxPOINT is smaller, the
// run stops naming the file, its line and the line to write.
TEST(ConsoleEndToEnd, APatternOfMorePointsThanTheStandardLimitRefinesWithoutADimensionFile) {
  const auto with_region = [](std::string pcr) {
    // Nex 1 on the flag line, the region after the range line.
    pcr = replaced(pcr, "   5   1   0   0   0", "   5   1   0   1   0");
    return replaced(pcr, "   0.000   0.000\n      ", "   0.000   0.000\n  145.0000  150.0000\n      ");
  };
  const std::map<std::string, std::string> doublet = {
      {"lambda2", "1.544390"}, {"ratio", "0.50000"}, {"step", "0.000900"}, {"thmax", "150.0000"}};
  const auto values = [&](std::map<std::string, std::string> changed) {
    changed.insert(doublet.begin(), doublet.end());
    return silicon_values(changed);
  };
  const Program_Directory dir;
  calculate_pattern(dir, "big_calc",
                    with_region(filled(silicon_pcr, values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"},
                                                            {"zero", "0.02000"}, {"c_zero", " 0.0"},
                                                            {"scale", "0.0050"}, {"c_scale", " 0.000"}}))),
                    "big.dat", "48");
  ASSERT_FALSE(fs::exists(dir.run() / "pradex.dim"));
  const std::string refine =
      with_region(filled(silicon_pcr, values({{"job", "0"}, {"ncy", "15"}, {"refined", "3"}, {"zero", "-0.03000"},
                                              {"c_zero", "21.0"}, {"scale", "0.0035"}, {"c_scale", "11.000"},
                                              {"a", "5.426000"}, {"c", "5.426000"}, {"c_a", " 31.00000"},
                                              {"c_c", " 31.00000"}})));
  dir.write("big.pcr", refine);
  Program_Result run;
  const Listing out = converged_run(dir, {"big", "big.dat"}, "big", run);
  EXPECT_FALSE(screen_has_prefix(run, " => Program can handle")) << run.output;
  EXPECT_TRUE(std::any_of(out.lines.begin(), out.lines.end(), [](const std::string& l) {
    return l.find("No. of points:") != std::string::npos && l.find(" 144445") != std::string::npos;
  })) << "the listing names another count of points";
  expect_within_three_sigma(out.zero(), 0.02, "the zero shift");
  expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 0.005, "the scale");
  expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 5.431, "a");

  // A dimension file that keeps MaxPOINT below the pattern.
  dir.write("big.pcr", refine);
  dir.write("pradex.dim", "MaxPOINT = 100000 ! points\nMaxREFLX = 20000 ! reflections\n"
                          "MaxPARAM = 500 ! parameters\nMaxOVERL = 2024 ! overlaps\n");
  const Program_Result limited = dir.start(px2k, {"big", "big.dat"});
  EXPECT_NE(limited.status, 0) << limited.output;
  EXPECT_TRUE(screen_has_prefix(limited, " => Program can handle 100000 points, 144445 points were input"))
      << limited.output;
  EXPECT_TRUE(screen_has_prefix(limited, " => MaxPOINT = 100000 (line 1 of the dimension file pradex.dim in the "
                                         "working directory) holds fewer than the 144445 needed"))
      << limited.output;
  EXPECT_TRUE(screen_has_prefix(limited, " => Write that line as:  MaxPOINT = 180556  ! points of one pattern"))
      << limited.output;
  EXPECT_EQ(file_text(dir.run() / "big.pcr"), refine);
}

// Two patterns in the NPATT layout, the head typed as users type it (single
// blanks, an indented W_PAT after a comment): NPATT 2 1 0 refines pattern 1
// only. Its zero and scale come back to the values the pattern was made
// from; the zero of the excluded pattern 2, coded 31, keeps its 0.30000 and
// its code, its scale its code 41, and the rewritten head says 1 0, the
// weights given and Aut 0; the file with pattern 2 switched on again refines
// all four parameters.
TEST(ConsoleEndToEnd, TheNpattHeadTypedByFieldsRefinesThePatternsItNames) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc",
                    filled(silicon_pcr, silicon_values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"}, {"zero", "0.02000"},
                                                        {"c_zero", " 0.0"}, {"scale", "0.0050"}, {"c_scale", " 0.000"}})),
                    "si.dat", "49");
  // A file named by two patterns in a row is read on as a file of banks:
  // the second pattern has a copy of its own.
  fs::copy_file(dir.run() / "si.dat", dir.run() / "si2.dat");
  const std::string t =
      joint_silicon_pcr("COMM silicon in two patterns, the second excluded\nNPATT 2 1 0\n! the weights\n  W_PAT 0.3 0.7\n",
                        {{"si.dat", "0.00000", "21.0", "11.000"}, {"si2.dat", "0.30000", "31.0", "41.000"}}, 4, "5.431000",
                        "    0.00000");
  dir.write("two.pcr", t);
  Program_Result run;
  const Listing out = converged_run(dir, {"two"}, "two", run);
  expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 0.005, "the scale of pattern 1");
  const std::optional<Refined> zero = final_parameter(out.lines, "Zero_pat1");
  expect_within_three_sigma(zero, 0.02, "the zero of pattern 1");
  EXPECT_FALSE(final_parameter(out.lines, "Zero_pat2").has_value()) << final_list(out.lines);
  const Lines pcr = lines_of(file_text(dir.run() / "two.pcr"));
  const auto npatt = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return starts_with(l, "NPATT"); });
  ASSERT_NE(npatt, pcr.end());
  EXPECT_NE(npatt->find("2       1 0"), std::string::npos) << *npatt;
  ASSERT_NE(npatt + 1, pcr.end());
  EXPECT_EQ(npatt[1], "W_PAT   0.300 0.700") << npatt[1];
  // The line `offset` lines after the nth line that begins with `head`.
  const auto line_after = [&pcr](const std::string& head, int nth, std::size_t offset = 1) {
    int seen = 0;
    for (std::size_t i = 0; i + offset < pcr.size(); ++i)
      if (starts_with(pcr[i], head) && ++seen == nth) return pcr[i + offset];
    return std::string();
  };
  const auto words = [](const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
  };
  const std::vector<std::string> flags = words(line_after("!Nph Dum Ias Nre Cry Opt Aut", 1));
  ASSERT_EQ(flags.size(), 7u);
  EXPECT_EQ(flags[6], "0") << "Aut as the file gave it";
  const std::vector<double> zero2 = numbers_in(line_after("!  Zero    Code", 2));
  ASSERT_GE(zero2.size(), 2u);
  EXPECT_EQ(zero2[0], 0.3);
  EXPECT_EQ(zero2[1], 31.0);
  const std::vector<double> scale2 = numbers_in(line_after("!  Scale        Shape1", 2, 2));
  ASSERT_GE(scale2.size(), 1u);
  EXPECT_EQ(scale2[0], 41.0);
  const auto count = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) {
    return l.find("!Number of refined parameters") != std::string::npos;
  });
  ASSERT_NE(count, pcr.end());
  EXPECT_EQ(words(*count).front(), "4") << *count;

  // Pattern 2 switched on again: the four parameters the file gave are refined.
  std::string both = file_text(dir.run() / "two.pcr");
  both.replace(both.find("1 0 <- Flags"), 3, "1 1");
  dir.write("both.pcr", both);
  const Program_Result again = dir.start(px2k, {"both"});
  EXPECT_EQ(again.status, 0) << again.output;
  const Listing second = listing_of(dir.run() / "both.out");
  EXPECT_TRUE(final_parameter(second.lines, "Zero_pat2").has_value()) << final_list(second.lines);
  EXPECT_TRUE(second.final_value("Scale_ph1_pat2").has_value()) << final_list(second.lines);
}

// Six patterns of silicon, each calculated with a zero and a scale of its
// own, refined together from one start: the shared cell and the zero and
// scale of every pattern come back to the values each was made from. The
// points of each pattern move three of the thirteen parameters.
TEST(ConsoleEndToEnd, SixPatternsRefinedTogetherComeBackToTheValuesEachWasMadeFrom) {
  const Program_Directory dir;
  constexpr int count = 6;
  const auto zero_of = [](int k) { return -0.03 + 0.01 * k; };
  const auto scale_of = [](int k) { return 0.0040 + 0.0005 * k; };
  const auto fixed = [](double v, int digits) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(digits) << v;
    return text.str();
  };
  for (int k = 1; k <= count; ++k)
    calculate_pattern(dir, "si_calc",
                      filled(silicon_pcr, silicon_values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"},
                                                          {"zero", fixed(zero_of(k), 5)}, {"c_zero", " 0.0"},
                                                          {"scale", fixed(scale_of(k), 4)}, {"c_scale", " 0.000"}})),
                      "si" + std::to_string(k) + ".dat", std::to_string(60 + k));
  std::vector<Silicon_Pattern> patterns;
  std::string head = "COMM silicon in six patterns\nNPATT 6", weights = "W_PAT";
  for (int k = 1; k <= count; ++k) {
    patterns.push_back({"si" + std::to_string(k) + ".dat", "0.00000", std::to_string(2 * k) + "1.0",
                        std::to_string(2 * k + 1) + "1.000"});
    head += " 1";
    weights += " 1.0";
  }
  const std::string t = joint_silicon_pcr(head + "\n" + weights + "\n", patterns, 13, "5.431500", "   11.00000");
  dir.write("six.pcr", t);
  Program_Result run;
  const Listing out = converged_run(dir, {"six"}, "six", run);
  expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 5.431, "a");
  for (int k = 1; k <= count; ++k) {
    const std::string n = std::to_string(k);
    expect_within_three_sigma(final_parameter(out.lines, "Zero_pat" + n), zero_of(k), "the zero of pattern " + n);
    expect_within_three_sigma(out.final_value("Scale_ph1_pat" + n), scale_of(k), "the scale of pattern " + n);
  }
}

// A pattern calculated by the engine from one control file (Job 2), then
// refined from another with the scale and the zero shift perturbed.
TEST(ConsoleEndToEnd, CalculatedPatternRefinesBackFromPerturbedScaleAndZero) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc",
                    filled(silicon_pcr, silicon_values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"}, {"zero", "0.02000"},
                                                        {"c_zero", " 0.0"}, {"scale", "0.0050"}, {"c_scale", " 0.000"}})),
                    "si.dat", "43");
  dir.write("si.pcr", filled(silicon_pcr, silicon_values({{"job", "0"}, {"ncy", "15"}, {"refined", "2"}, {"zero", "0.00000"},
                                                          {"c_zero", "21.0"}, {"scale", "0.0040"}, {"c_scale", "11.000"}})));
  Program_Result run;
  const Listing out = converged_run(dir, {"si", "si.dat"}, "si", run);
  EXPECT_TRUE(out.has(" =>  Convergence reached at this CYCLE !!!!"));
  EXPECT_TRUE(out.has(" =>  Parameter shifts set to zero"));
  expect_within_three_sigma(out.zero(), 0.02, "the zero shift");
  expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 0.005, "the scale");
}

// A calculation in the layout with the NPATT line, as the editor's Simple
// Calculation template writes it (one pattern, a blank data-file line, rock
// salt): px2k runs it in an empty directory without any data file, and its
// profile file holds the calculated pattern, whose strongest peak is the 200
// reflection where Bragg's law puts it, for X-rays and for neutrons.
const std::string rock_salt_calculation_pcr = R"(COMM Rock salt
NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   0.000
!Nph Dum Ias Nre Cry Opt Aut
   1   0   0   0   0   0   1
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   {job}   7   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
!
!File names of data(patterns) files

!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   4   0   3   0   0   0   0  !-> Patt#: 1
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000    0.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
  1  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1
     1.0000   0.020000   150.0000   0.000   0.000
!
!
       0    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
       0.000       0.000       0.000       0.000       0.000       0.000
        0.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
Rock salt
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   2   0   0   0   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   0    2      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
  0.000  0.000  0.000  0.000  0.000  0.000  0.000
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Na1    Na      0.00000  0.00000  0.00000  1.20000   0.02083   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
Cl1    Cl      0.50000  0.50000  0.50000  1.10000   0.02083   0   0   0    0
                  0.00     0.00     0.00     0.00      0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
 0.10000E-02   0.00000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.004133  -0.007618   0.006255   0.018961   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   5.640000   5.640000   5.640000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
)";

TEST(ConsoleEndToEnd, ACalculationOfTheNpattLayoutRunsWithoutAnyDataFile) {
  const double two_theta_200 = 2.0 * std::asin(1.540560 / (2.0 * 5.64 / 2.0)) * 180.0 / std::numbers::pi;
  for (const std::string job : {"2", "3"}) {
    SCOPED_TRACE("Job " + job);
    const Program_Directory dir;
    dir.write("nacl.pcr", filled(rock_salt_calculation_pcr, {{"job", job}}));
    const Program_Result run = dir.start(px2k, {"nacl"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> files = dir.files();
    for (const char* data : {".int", ".dat", "nacl.dat", "nacl.int"})
      EXPECT_EQ(std::find(files.begin(), files.end(), data), files.end()) << data;
    EXPECT_TRUE(Listing{lines_of(file_text(dir.run() / "nacl.out"))}.has(
        job == "2" ? " => Pattern calculation, X-ray" : " => Pattern calculation, Neutrons"));
    // The profile points: 2theta, Yobs, Ycal, Yobs-Ycal, background.
    const std::vector<std::array<double, 5>> points = profile_points(dir.run() / "nacl.prf");
    ASSERT_EQ(points.size(), 7451u) << "1 to 150 degrees in steps of 0.02";
    const auto strongest =
        std::max_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a[2] < b[2]; });
    EXPECT_GT((*strongest)[2], 1.0);
    EXPECT_NEAR((*strongest)[0], two_theta_200, 0.02) << "the 200 reflection";
    EXPECT_EQ(points.front()[2], 0.0) << "no peak at 1 degree";
  }
}

// A control file whose code begins with a keyword of the sequential mode
// runs as any other; only the keyword itself starts that mode.
TEST(ConsoleEndToEnd, ACodeThatBeginsLikeTheSequentialKeywordIsRun) {
  for (const std::string code : {"sequence", "cycle1", "SEQ_2", "seq.pcr"}) {
    SCOPED_TRACE(code);
    const Program_Directory dir;
    const std::string stem = code.substr(0, code.find('.'));
    dir.write(stem + ".pcr", filled(rock_salt_calculation_pcr, {{"job", "2"}}));
    const Program_Result run = dir.start(px2k, {code});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir.run() / (stem + ".out")));
    EXPECT_TRUE(fs::exists(dir.run() / (stem + ".prf")));
    EXPECT_FALSE(fs::exists(dir.run() / (stem + ".log")));
    EXPECT_EQ(run.output.find("Code of the starting"), std::string::npos) << run.output;
  }
  // The keyword itself asks for the settings of a series.
  const Program_Directory dir;
  const Program_Result run = dir.start(px2k, {"seq"});
  EXPECT_NE(run.output.find("  ==> Code of the starting *.pcr file (xx for xx.pcr): "), std::string::npos)
      << run.output;
}

// The only pattern of a file excluded (NPATT 1 0) leaves nothing to
// calculate: the run is refused at the NPATT line, and the control file is
// kept as it was, with every code it holds.
TEST(ConsoleEndToEnd, AnNpattLineThatExcludesItsOnlyPatternIsRefusedAtItsLine) {
  const Program_Directory dir;
  const std::string pcr = replaced(filled(rock_salt_calculation_pcr, {{"job", "2"}}), "NPATT      1       1 <-",
                                   "NPATT      1       0 <-");
  dir.write("nacl.pcr", pcr);
  const Program_Result run = dir.start(px2k, {"nacl"});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("The NPATT line excludes every pattern"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("check your input file at line:      2 !"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Convergence reached"), std::string::npos) << run.output;
  EXPECT_EQ(file_text(dir.run() / "nacl.pcr"), pcr);
  EXPECT_FALSE(fs::exists(dir.run() / "nacl.new"));
}

// A calculation rewrites its control file with the data name it read: the
// rewrites that follow give the same file, the data name included.
TEST(ConsoleEndToEnd, ACalculationsRewriteKeepsItsDataName) {
  for (const std::string name : {"", "nacl", "patterns/nacl_2"}) {
    SCOPED_TRACE("data name [" + name + "]");
    const Program_Directory dir;
    dir.write("nacl.pcr", replaced(filled(rock_salt_calculation_pcr, {{"job", "2"}}),
                                   "!File names of data(patterns) files\n\n",
                                   "!File names of data(patterns) files\n" + name + "\n"));
    std::vector<std::string> texts;
    for (int run_number = 1; run_number <= 3; ++run_number) {
      const Program_Result run = dir.start(px2k, {"nacl"});
      ASSERT_EQ(run.status, 0) << run.output;
      texts.push_back(file_text(dir.run() / "nacl.pcr"));
    }
    const Lines first = lines_of(texts[0]);
    const auto names = std::find(first.begin(), first.end(), "!File names of data(patterns) files");
    ASSERT_TRUE(names != first.end() && names + 1 != first.end());
    EXPECT_EQ(*(names + 1), name);
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(texts[2], texts[1]);
  }
}

// A data file named on the command line: the single-pattern layout reads it;
// a control file of the NPATT layout names the data file of each pattern
// itself, so the one named is not used, and the screen says so and names the
// file read. A name the control file gives too, or none, says nothing. The
// single-pattern layout with the comment the engine writes there ("! Files
// => DAT-file: ..." under a COMM title) names its data file as well: the run
// reads that file, says so, and its rewrite keeps the name.
TEST(ConsoleEndToEnd, ADataFileNamedOnTheCommandLineIsReadOrSaidNotToBe) {
  std::string npatt = filled(rock_salt_calculation_pcr, {{"job", "2"}});
  const std::string blank_name = "!File names of data(patterns) files\n\n";
  npatt.replace(npatt.find(blank_name), blank_name.size(), "!File names of data(patterns) files\nnacl.dat\n");
  const std::string not_used = " => The data file named on the command line, other.dat, is not used: the control file "
                               "names the data file of each pattern";
  struct Case {
    std::vector<std::string> arguments;
    bool said;
  };
  for (const Case& c : std::vector<Case>{{{"nacl", "other.dat"}, true},
                                         {{"nacl", "nacl.dat"}, false},
                                         {{"nacl", "nacl"}, false},
                                         {{"nacl"}, false}}) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "no data file");
    const Program_Directory dir;
    dir.write("nacl.pcr", npatt);
    dir.write("other.dat", "not a pattern\n");
    const Program_Result run = dir.start(px2k, c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    const Lines screen = run.lines();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), not_used), c.said ? 1 : 0) << run.output;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), " => Data file read: nacl.dat"), c.said ? 1 : 0)
        << run.output;
  }

  // The single-pattern layout runs on the file named.
  const Program_Directory dir;
  fs::copy_file(demo_dir / "silicon.pcr", dir.run() / "si.pcr");
  fs::copy_file(demo_dir / "silicon.dat", dir.run() / "other.dat");
  const Program_Result run = dir.start(px2k, {"si", "other.dat"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Reading intensity file of pattern  1  other.dat")) << run.output;
  EXPECT_FALSE(screen_has_prefix(run, " => The data file named on the command line")) << run.output;

  const std::string files_comment = "! Files => DAT-file: si.dat,  PCR-file: si";
  for (const Case& c : std::vector<Case>{{{"si", "other.dat"}, true}, {{"si", "si.dat"}, false}, {{"si"}, false}}) {
    SCOPED_TRACE("the Files comment, " + (c.arguments.size() > 1 ? c.arguments[1] : "no data file"));
    const Program_Directory named;
    std::string pcr = file_text(demo_dir / "silicon.pcr");
    pcr = "COMM " + pcr.substr(0, pcr.find('\n') + 1) + files_comment + "\n" + pcr.substr(pcr.find('\n') + 1);
    named.write("si.pcr", pcr);
    fs::copy_file(demo_dir / "silicon.dat", named.run() / "si.dat");
    named.write("other.dat", "not a pattern\n");
    const Program_Result named_run = named.start(px2k, c.arguments);
    ASSERT_EQ(named_run.status, 0) << named_run.output;
    const Lines screen = named_run.lines();
    EXPECT_TRUE(screen_has_prefix(named_run, " => Reading intensity file of pattern  1  si.dat")) << named_run.output;
    EXPECT_EQ(std::count(screen.begin(), screen.end(),
                         " => The data file named on the command line, other.dat, is not used: the control file "
                         "names the data file of each pattern"),
              c.said ? 1 : 0)
        << named_run.output;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), " => Data file read: si.dat"), c.said ? 1 : 0)
        << named_run.output;
    const Lines rewritten = lines_of(file_text(named.run() / "si.pcr"));
    EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), files_comment), 1) << file_text(named.run() / "si.pcr");
  }
}

// Rutile, tetragonal P 42/m n m: two cell constants, a position (x, x, 0)
// and two B.
const std::string rutile_pcr = pattern_lines + R"(TiO2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
P 42/m n m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Ti     TI     0.00000  0.00000  0.00000  {b_ti}  0.12500   0   0   0    0
                0.00     0.00     0.00    {c_b_ti}      0.00
O      O      {x_o}  {x_o}  0.00000  {b_o}  0.25000   0   0   0    0
              {c_x_o}   {c_x_o}     0.00   {c_b_o}      0.00
)" + profile_lines;

// A tetragonal pattern calculated by the engine, refined back from its cell
// perturbed by 0.2 % (a shorter, c longer), with the scale, zero, U, V, W,
// the oxygen position and both B perturbed.
TEST(ConsoleEndToEnd, TetragonalPatternRefinesBackToItsCellAndStructure) {
  const Program_Directory dir;
  const std::map<std::string, std::string> truth = {
      {"title", "Rutile, Cu Ka1"}, {"step", "0.050000"}, {"thmax", " 79.9500"}, {"background", "200.000"},
      {"nph", "1"},           {"lambda2", "1.540560"}, {"ratio", "0.00000"},
      {"job", "2"},           {"ncy", " 1"},           {"refined", " 0"},         {"zero", "0.01500"},
      {"c_zero", " 0.00"},    {"b_ti", "0.40000"},     {"c_b_ti", "  0.00"},      {"x_o", "0.30480"},
      {"c_x_o", "  0.00"},    {"b_o", "0.60000"},      {"c_b_o", "  0.00"},       {"scale", "0.0300"},
      {"c_scale", "  0.000"}, {"u", "0.010000"},       {"v", "-0.008000"},        {"w", "0.006000"},
      {"c_u", " 0.000"},      {"c_v", " 0.000"},       {"c_w", " 0.000"},         {"a", "4.593700"},
      {"c", "2.958700"},      {"c_a", "  0.00000"},    {"c_c", "  0.00000"}};
  calculate_pattern(dir, "rutile_calc", filled(rutile_pcr, truth), "rutile.dat", "44");
  std::map<std::string, std::string> start = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"job", "0"},           {"ncy", "20"},        {"refined", "10"},     {"zero", "0.00000"},
           {"c_zero", "21.00"},    {"b_ti", "0.20000"},  {"c_b_ti", " 91.00"},  {"x_o", "0.30000"},
           {"c_x_o", " 81.00"},    {"b_o", "0.90000"},   {"c_b_o", "101.00"},   {"scale", "0.0240"},
           {"c_scale", " 11.000"}, {"u", "0.012000"},    {"v", "-0.009000"},    {"w", "0.007000"},
           {"c_u", "51.000"},      {"c_v", "61.000"},    {"c_w", "71.000"},     {"a", "4.584500"},
           {"c", "2.964600"},      {"c_a", " 31.00000"}, {"c_c", " 41.00000"}})
    start[key] = value;
  dir.write("rutile.pcr", filled(rutile_pcr, start));
  Program_Result run;
  const Listing out = converged_run(dir, {"rutile", "rutile.dat"}, "rutile", run);
  expect_within_three_sigma(out.zero(), 0.015, "the zero shift");
  expect_within_three_sigma(out.atom("O", 0), 0.3048, "x of O");
  expect_within_three_sigma(out.atom("O", 1), 0.3048, "y of O");
  expect_within_three_sigma(out.atom("Ti", 3), 0.40, "B of Ti");
  expect_within_three_sigma(out.atom("O", 3), 0.60, "B of O");
  // The cell from the final list of the refined parameters: a and c back
  // within 3 standard deviations; from the profile parameters of each cycle,
  // once the cycle lists them, also the angles of the Laue class exact.
  expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 4.5937, "a");
  expect_within_three_sigma(out.final_value("Cell_C_ph1_pat1"), 2.9587, "c");
  if (const auto cell = out.cell()) {
    expect_within_three_sigma((*cell)[0], 4.5937, "a");
    expect_within_three_sigma((*cell)[1], 4.5937, "b");
    expect_within_three_sigma((*cell)[2], 2.9587, "c");
    for (std::size_t k = 3; k < 6; ++k) {
      EXPECT_EQ((*cell)[k].value, 90.0);
      EXPECT_EQ((*cell)[k].sigma, 0.0);
    }
  }
}

// Two phases under the Cu Ka1/Ka2 doublet: silicon and rock salt, each with
// its own scale and cell (their profile lines filled apart, phase by phase).
std::string two_phase_pcr(const std::map<std::string, std::string>& values) {
  const auto phase = [&](const std::string& n) {
    return filled(profile_lines, {{"scale", values.at("scale" + n)},
                                  {"c_scale", values.at("c_scale" + n)},
                                  {"u", "0.010000"},
                                  {"v", "-0.008000"},
                                  {"w", "0.006000"},
                                  {"c_u", " 0.000"},
                                  {"c_v", " 0.000"},
                                  {"c_w", " 0.000"},
                                  {"a", values.at("a" + n)},
                                  {"c", values.at("a" + n)},
                                  {"c_a", values.at("c_a" + n)},
                                  {"c_c", values.at("c_a" + n)}});
  };
  std::map<std::string, std::string> pattern = values;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"title", "Silicon and rock salt, Cu Ka1 and Ka2"}, {"nph", "2"}, {"lambda2", "1.544390"},
           {"ratio", "0.50000"}, {"step", "0.030000"}, {"thmax", " 99.9900"}, {"background", "150.000"}})
    pattern[key] = value;
  for (const char* key : {"scale1", "c_scale1", "scale2", "c_scale2", "a1", "c_a1", "a2", "c_a2"}) pattern.erase(key);
  return filled(pattern_lines, pattern) + silicon_atoms + phase("1") + R"(NaCl
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Na     NA     0.00000  0.00000  0.00000  0.90000  0.02083   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
Cl     CL     0.50000  0.50000  0.50000  0.70000  0.02083   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)" + phase("2");
}

// A two-phase pattern of the doublet calculated by the engine, refined back
// from perturbed scales, cells and zero shift: each phase keeps its own
// values, and the second wavelength is calculated with the first.
TEST(ConsoleEndToEnd, TwoPhasesUnderTwoWavelengthsRefineBackToTheirValues) {
  const Program_Directory dir;
  const std::map<std::string, std::string> truth = {
      {"job", "2"},         {"ncy", " 1"},         {"refined", " 0"},        {"zero", "0.01000"},
      {"c_zero", " 0.00"},  {"scale1", "0.0050"},  {"c_scale1", "  0.000"},  {"scale2", "0.0100"},
      {"c_scale2", "  0.000"}, {"a1", "5.431000"}, {"c_a1", "  0.00000"},    {"a2", "5.640000"},
      {"c_a2", "  0.00000"}};
  calculate_pattern(dir, "two_calc", two_phase_pcr(truth), "two.dat", "45");
  std::map<std::string, std::string> start = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"job", "0"},          {"ncy", "20"},          {"refined", " 5"},       {"zero", "0.00000"},
           {"c_zero", "11.00"},   {"scale1", "0.0040"},   {"c_scale1", " 21.000"}, {"scale2", "0.0120"},
           {"c_scale2", " 31.000"}, {"a1", "5.427000"},   {"c_a1", " 41.00000"},   {"a2", "5.645000"},
           {"c_a2", " 51.00000"}})
    start[key] = value;
  dir.write("two.pcr", two_phase_pcr(start));
  Program_Result run;
  const Listing out = converged_run(dir, {"two", "two.dat"}, "two", run);
  expect_within_three_sigma(out.zero(), 0.01, "the zero shift");
  expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 0.005, "the scale of silicon");
  expect_within_three_sigma(out.final_value("Scale_ph2_pat1"), 0.010, "the scale of rock salt");
  expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 5.431, "a of silicon");
  expect_within_three_sigma(out.final_value("Cell_A_ph2_pat1"), 5.640, "a of rock salt");
}

// Silicon and rock salt whose Na is half present (Occ 0.01042 on 4a), each
// with the ATZ of its cell given, its cell mass (8 x 28.0855 = 224.684 and
// 4 x (0.5 x 22.98977 + 35.453) = 187.790), which the engine's first-site
// rule makes 93.92 for the rock salt: the
// fractions are those of the given values, W = S V ATZ (Hill and Howard),
// in a calculation (Job 2, which lists the volumes and fractions of its
// model) and after a refinement of the scales, whose rewritten control file
// keeps the given ATZ.
std::string given_atz_pcr(const std::map<std::string, std::string>& values) {
  std::string pcr = two_phase_pcr(values);
  pcr = replaced(pcr, "Na     NA     0.00000  0.00000  0.00000  0.90000  0.02083",
                 "Na     NA     0.00000  0.00000  0.00000  0.90000  0.01042");
  const std::string flags = "   0   0   0   0   0         0.000   0   5   0";
  const std::size_t si = pcr.find(flags), nacl = pcr.find(flags, pcr.find("NaCl\n"));
  EXPECT_NE(si, std::string::npos);
  EXPECT_NE(nacl, std::string::npos);
  pcr.replace(nacl, flags.size(), "   0   0   0   0   0       187.790   0   5   0");
  pcr.replace(si, flags.size(), "   0   0   0   0   0       224.684   0   5   0");
  return pcr;
}

// The Fract(%) values of the weight-fraction summary of a listing, phase by
// phase, and the volumes.
std::vector<double> listed_after(const Listing& out, const std::string& key) {
  std::vector<double> v;
  for (const std::string& line : out.lines)
    if (const std::size_t at = line.find(key); starts_with(line, " => Bragg R-factor:") && at != std::string::npos)
      v.push_back(numbers_in(line.substr(at + key.size())).at(0));
  return v;
}

TEST(ConsoleEndToEnd, GivenAtzGivesTheWeightFractionsAndStaysInTheFile) {
  const Program_Directory dir;
  const std::map<std::string, std::string> truth = {
      {"job", "2"},         {"ncy", " 1"},         {"refined", " 0"},        {"zero", "0.00000"},
      {"c_zero", " 0.00"},  {"scale1", "0.0050"},  {"c_scale1", "  0.000"},  {"scale2", "0.0100"},
      {"c_scale2", "  0.000"}, {"a1", "5.431000"}, {"c_a1", "  0.00000"},    {"a2", "5.640000"},
      {"c_a2", "  0.00000"}};
  const double v1 = std::pow(5.431, 3), v2 = std::pow(5.64, 3);
  const auto fraction = [&](double s1, double s2) {
    const double w1 = s1 * v1 * 224.684, w2 = s2 * v2 * 187.790;
    return std::array<double, 2>{100.0 * w1 / (w1 + w2), 100.0 * w2 / (w1 + w2)};
  };
  calculate_pattern(dir, "atz_calc", given_atz_pcr(truth), "atz.dat", "47");
  const Program_Result calc = dir.start(px2k, {"atz_calc"});
  ASSERT_EQ(calc.status, 0) << calc.output;
  const Listing model = listing_of(dir.run() / "atz_calc.out");
  // The listing says the given value is used, and the run uses it.
  EXPECT_TRUE(model.has(" => The given value of ATZ is        187.79 the program has calculated:          93.92"));
  const std::vector<double> volumes = listed_after(model, "Vol:");
  const std::vector<double> fractions = listed_after(model, "Fract(%):");
  ASSERT_EQ(volumes.size(), 2u) << calc.output;
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_NEAR(volumes[0], v1, 1.0e-3);
  EXPECT_NEAR(volumes[1], v2, 1.0e-3);
  const std::array<double, 2> by_hand = fraction(0.005, 0.010);
  EXPECT_NEAR(fractions[0], by_hand[0], 0.01);
  EXPECT_NEAR(fractions[1], by_hand[1], 0.01);

  std::map<std::string, std::string> start = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"job", "0"}, {"ncy", "20"}, {"refined", " 2"}, {"scale1", "0.0040"}, {"c_scale1", " 11.000"},
           {"scale2", "0.0120"}, {"c_scale2", " 21.000"}})
    start[key] = value;
  dir.write("atz.pcr", given_atz_pcr(start));
  Program_Result run;
  const Listing out = converged_run(dir, {"atz", "atz.dat"}, "atz", run);
  const std::optional<Refined> s1 = out.final_value("Scale_ph1_pat1"), s2 = out.final_value("Scale_ph2_pat1");
  ASSERT_TRUE(s1 && s2) << final_list(out.lines);
  expect_within_three_sigma(s1, 0.005, "the scale of silicon");
  expect_within_three_sigma(s2, 0.010, "the scale of rock salt");
  const std::vector<double> refined = listed_after(out, "Fract(%):");
  ASSERT_EQ(refined.size(), 2u);
  const std::array<double, 2> of_scales = fraction(s1->value, s2->value);
  EXPECT_NEAR(refined[0], of_scales[0], 0.01);
  EXPECT_NEAR(refined[1], of_scales[1], 0.01);
  EXPECT_NEAR(refined[0], by_hand[0], 0.3);
  // The rewritten file keeps both given values.
  const std::string rewritten = file_text(dir.run() / "atz.pcr");
  EXPECT_NE(rewritten.find("187.790   0   5   0"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("224.684   0   5   0"), std::string::npos) << rewritten;
}

// A rigid group of three atoms in P 21 21 21 (degrees, spherical internal
// coordinates): C1 on the group origin, C2 and C3 placed from it by theta,
// phi and chi.
std::string rigid_group_pcr(const std::map<std::string, std::string>& values) {
  std::string profile = profile_lines;
  const std::string square = "{a}   {a}   {c}";
  profile.replace(profile.find(square), square.size(), "{a}   {b}   {c}");
  std::map<std::string, std::string> pattern = values;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"title", "Rigid group, Cu Ka1"}, {"nph", "1"}, {"lambda2", "1.540560"}, {"ratio", "0.00000"},
           {"step", "0.040000"}, {"thmax", " 70.0000"}, {"zero", "0.00000"}, {"c_zero", " 0.00"},
           {"background", "200.000"}})
    pattern[key] = value;
  for (const char* key : {"theta", "c_theta", "x0", "c_x0"}) pattern.erase(key);
  return filled(pattern_lines, pattern) +
         filled(R"(Rigid group
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   4   0   0   0   0         0.000   0   5   0
P 21 21 21               <--Space group symbol
)" + rigid_group_atoms,
                {{"theta", values.at("theta")}, {"c_theta", values.at("c_theta")}, {"x0", values.at("x0")},
                 {"c_x0", values.at("c_x0")}}) +
         filled(profile, {{"scale", "3.0000"}, {"c_scale", " 0.000"}, {"u", "0.010000"}, {"v", "-0.008000"},
                          {"w", "0.006000"}, {"c_u", " 0.000"}, {"c_v", " 0.000"}, {"c_w", " 0.000"},
                          {"a", "6.000000"}, {"b", "7.000000"}, {"c", "8.000000"}, {"c_a", "  0.00000"},
                          {"c_c", "  0.00000"}});
}

// A pattern of the rigid group calculated by the engine, refined back from
// its first angle turned by 3 degrees and its origin moved by 0.06 A along
// a. The angle is refined in radians and listed, as the control file gives
// it, in degrees; the first run leaves the orientation file of the phase.
TEST(ConsoleEndToEnd, RigidGroupRefinesBackToItsAngleAndOrigin) {
  const Program_Directory dir;
  const std::map<std::string, std::string> truth = {{"job", "2"},         {"ncy", " 1"},       {"refined", " 0"},
                                                    {"theta", "40.00000"}, {"c_theta", "  0.00"}, {"x0", "0.20000"},
                                                    {"c_x0", "  0.00"}};
  calculate_pattern(dir, "rigid_calc", rigid_group_pcr(truth), "rigid.dat", "46");
  EXPECT_TRUE(fs::exists(dir.run() / "rigid_calc1.ort"));
  std::map<std::string, std::string> start = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"job", "0"}, {"ncy", "15"}, {"refined", " 2"}, {"theta", "43.00000"}, {"c_theta", " 11.00"},
           {"x0", "0.21000"}, {"c_x0", " 21.00"}})
    start[key] = value;
  dir.write("rigid.pcr", rigid_group_pcr(start));
  Program_Result run;
  const Listing out = converged_run(dir, {"rigid", "rigid.dat"}, "rigid", run);
  expect_within_three_sigma(out.final_value("ThRGB_C1_ph1"), 40.0, "theta of the group");
  EXPECT_NE(std::find_if(out.lines.begin(), out.lines.end(),
                         [](const std::string& l) {
                           return l.find(" : ThRGB_C1_ph1 ") != std::string::npos && l.ends_with(" ) degrees");
                         }),
            out.lines.end());
  expect_within_three_sigma(out.final_value("X_RGB_C1_ph1"), 0.2, "x of the group origin");
}

// The rigid group's atom lines keep x = y = z = 0, which in P 1 21/c 1 is a
// centre of symmetry (multiplicity 2): the listing takes the multiplicities,
// the cell content, ATZ and the density from the positions the group gives
// its atoms (general, multiplicity 4).
TEST(ConsoleEndToEnd, RigidGroupListingFollowsThePositionsOfTheGroup) {
  const double mass = 4.0 * (2.0 * 12.011 + 15.999);  // 4 x (C + C + O)
  const double volume = 6.0 * 7.0 * 8.0;
  for (const std::string group : {"P 21 21 21", "P 1 21/c 1"}) {
    SCOPED_TRACE(group);
    const Program_Directory dir;
    std::string pcr = rigid_group_pcr({{"job", "2"}, {"ncy", " 1"}, {"refined", " 0"}, {"theta", "40.00000"},
                                       {"c_theta", "  0.00"}, {"x0", "0.20000"}, {"c_x0", "  0.00"}});
    std::string symbol = group;
    symbol.resize(25, ' ');
    pcr = replaced(pcr, "P 21 21 21               <--Space group symbol", symbol + "<--Space group symbol");
    dir.write("body.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"body"});
    ASSERT_EQ(run.status, 0) << run.output;
    const Listing out = listing_of(dir.run() / "body.out");
    // The atom rows of the initial parameters end with Spc and Mult.
    const auto initial = std::find(out.lines.begin(), out.lines.end(), " => Initial parameters ==>");
    ASSERT_TRUE(initial != out.lines.end());
    for (const char* label : {"C1", "C2", "C3"}) {
      const auto row = std::find_if(initial, out.lines.end(),
                                    [&](const std::string& l) { return starts_with(l, " " + std::string(label) + " "); });
      ASSERT_TRUE(row != out.lines.end()) << label;
      ASSERT_GE(row->size(), 5u);
      EXPECT_EQ(row->substr(row->size() - 5), "    4") << *row;
    }
    const long content = out.last(" => The chemical content of the unit cell is:");
    ASSERT_GE(content, 0);
    EXPECT_EQ(numbers_in(out.lines[static_cast<std::size_t>(content + 1)]), (std::vector<double>{4.0, 4.0, 4.0}));
    const long atz = out.last(" => The suggested value of ATZ is");
    ASSERT_GE(atz, 0);
    EXPECT_NEAR(numbers_in(out.lines[static_cast<std::size_t>(atz)]).at(0), mass, 0.05);
    const long density = out.last(" => The density (volumic mass) of the compound is:");
    ASSERT_GE(density, 0);
    EXPECT_NEAR(numbers_in(out.lines[static_cast<std::size_t>(density)]).at(0), mass * 1.66054 / volume, 2.0e-3);
  }
}

TEST(ConsoleEndToEnd, AntiferromagneticMomentRefinesBackFromAPoorStart) {
  const Program_Directory dir;
  calculate_pattern(dir, "mno_calc",
                    filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                          {"scale", "3.0000"}, {"c_scale", " 0.000"},
                                                          {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                    "mno.dat", "45");
  dir.write("mno.pcr", filled(magnetic_pcr, magnetic_values({{"job", "1"}, {"ncy", "20"}, {"refined", "2"},
                                                             {"scale", "2.4000"}, {"c_scale", "11.000"},
                                                             {"rx", "2.50000"}, {"c_rx", " 21.00"}})));
  Program_Result run;
  const Listing out = converged_run(dir, {"mno", "mno.dat"}, "mno", run);
  const std::optional<Refined> moment = out.final_value("Rx_Mn_ph2");
  expect_within_three_sigma(moment, 4.0, "the moment");
  if (moment) {
    EXPECT_LT(moment->sigma, 0.2) << "the magnetic peaks determine the moment";
  }
  expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 3.0, "the scale");
  // The end of the run lists the magnetic reflections of the phase.
  const Lines hkl = lines_of(file_text(dir.run() / "mno2.hkl"));
  ASSERT_GT(hkl.size(), 6u);
  EXPECT_TRUE(starts_with(hkl[0], "! Phase No:   2 MnO magnetic"));
  EXPECT_EQ(hkl[2], " Number of propagation vectors:  1");
}

// A refinement of k under a positive Nvk, on the MnO pattern calculated at
// another vector: a list given with a positive Nvk is read only when it holds
// the opposite of each of its vectors, so a shift that would take a vector
// off that (k alone at (0 0 1/2), k of the pair k, -k refined without -k) is
// stopped in every cycle, the screen and the listing say so and how to
// refine it, the run does not say it converged, and the rewritten control
// file holds the vectors as they were: px2k reads it and its rerun starts at
// the Chi2 it names. A pair whose codewords move both vectors together keeps
// its opposites and refines, without a word. Before, k went to 0.49000245
// under Nvk 1 and the rerun was refused ("K is not equivalent to -K ... put
// Nvk=-1!").
TEST(ConsoleEndToEnd, ARefinedVectorUnderAPositiveNvkKeepsItsOpposite) {
  const std::string vector_lines = R"(   0.0000000   0.0000000   0.5000000          Propagation Vector  1
    0.000000    0.000000    0.000000
)";
  const std::string nvk_field = "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0         0.000   1   5   0";
  const auto with_vectors = [&](std::string pcr, int nvk, const std::string& lines) {
    pcr = replaced(pcr, nvk_field, nvk_field.substr(0, nvk_field.size() - 10) + (nvk < 0 ? "  " : "   ") +
                                       std::to_string(nvk) + "   5   0");
    return replaced(pcr, vector_lines, lines);
  };
  const auto vector = [](const std::string& kz, const std::string& code) {
    return "   0.0000000   0.0000000   " + kz + "          Propagation Vector  1\n    0.000000    0.000000   " + code +
           "\n";
  };
  struct Case {
    std::string what;
    std::string data_kz;  // the vector the pattern is calculated at
    int nvk;
    std::string vectors;  // the lines of the refinement's vectors
    int stopped;          // the vector whose shifts are stopped, 0 for none
    std::string kept;     // the vector line the rewritten file holds, empty when it moves
  };
  const std::vector<Case> cases = {
      {"k alone at (0 0 1/2)", "0.4900000", 1, vector("0.5000000", "21.000000"), 1,
       "   0.0000000   0.0000000   0.5000000          Propagation Vector  1"},
      {"k of a pair refined without -k", "0.3200000", 2,
       vector("0.3333333", "21.000000") + vector("-0.3333333", " 0.000000"), 1,
       "   0.0000000   0.0000000   0.3333333          Propagation Vector  1"},
      {"a pair refined together", "0.3200000", 2, vector("0.3333333", "21.000000") + vector("-0.3333333", "-21.000000"),
       0, ""},
  };
  const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    calculate_pattern(dir, "mno_calc",
                      with_vectors(filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                                         {"scale", "3.0000"}, {"c_scale", " 0.000"},
                                                                         {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                                   -1, vector(c.data_kz, " 0.000000")),
                      "mno.dat", "45");
    const std::string pcr =
        with_vectors(with_field(filled(magnetic_pcr, magnetic_values({{"job", "1"}, {"ncy", " 8"}, {"refined", "2"},
                                                                      {"scale", "3.0000"}, {"c_scale", "11.000"},
                                                                      {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                                5, 5, "1"),  // Pcr 1
                     c.nvk, c.vectors);
    dir.write("mno.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"mno", "mno.dat"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string warning = " WARNING, propagation vector K" + std::to_string(c.stopped) +
                                " of phase 2 fixed to its previous value: its shift would leave it not equivalent to -K" +
                                std::to_string(c.stopped) + ", which the list given with Nvk=" + std::to_string(c.nvk) +
                                " does not hold (" +
                                (c.nvk == 1 ? std::string("put Nvk=-1 to refine it")
                                            : "give the vectors once each with Nvk=-" + std::to_string(c.nvk) +
                                                  " to refine it") +
                                ")";
    const std::string listing = file_text(dir.run() / "mno.out");
    if (c.stopped != 0) {
      EXPECT_NE(run.output.find(warning), std::string::npos) << run.output;
      EXPECT_NE(listing.find(warning), std::string::npos);
      EXPECT_FALSE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
    } else {
      EXPECT_EQ(run.output.find(" WARNING, propagation vector"), std::string::npos) << run.output;
    }
    const Lines written = lines_of(file_text(dir.run() / "mno.pcr"));
    const auto first_vector = std::find_if(written.begin(), written.end(), [](const std::string& l) {
      return l.find("Propagation Vector  1") != std::string::npos;
    });
    ASSERT_TRUE(first_vector != written.end());
    if (!c.kept.empty()) {
      EXPECT_EQ(*first_vector, c.kept);
    } else {
      const double kz = numbers_in(*first_vector).at(2);
      EXPECT_LT(std::fabs(kz - 0.32), std::fabs(1.0 / 3.0 - 0.32)) << *first_vector;
    }
    // The rewritten file runs again from the Chi2 it names.
    const double named = named_chi2(dir.run() / "mno.pcr");
    ASSERT_GT(named, 0.0);
    const Program_Result again = dir.start(px2k, {"mno", "mno.dat"});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find(" => The Chi2 the control file names"), std::string::npos) << again.output;
    const std::vector<double> rerun = factor_values(again.lines(), global_chi2);
    ASSERT_FALSE(rerun.empty()) << again.output;
    EXPECT_NEAR(rerun.front(), named, 5.0e-4 * named + 1.0e-3) << again.output;
  }
}

// Body-centred MnO2 (I 4/m m m), the nuclear phase of the magnetic
// structures below.
const std::string mno2_nuclear_phase = R"(MnO2 nuclear
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
I 4/m m m                <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Mn     MN     0.00000  0.00000  0.00000  0.50000  0.06250   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O      O      0.00000  0.50000  0.00000  0.60000  0.12500   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)";

// A structure of Mn at the origin with its moment of {rx} Bohr magnetons
// along a, a ferromagnet or an antiferromagnet (the body centre carrying the
// opposite moment), in one magnetic kind: type 1 (Cartesian components),
// type -1 (spherical components), type 5 (the axial component of a cone of
// half angle 0 about a, or 180 for the reversed moment), each a magnetic
// phase beside the nuclear MnO2 above; or type 10, one phase of Mn and O,
// nuclear and magnetic at once. The phases of operators take the body centre
// as an operator (an anti-translation for the antiferromagnet) of the
// symbol P 1; the cone, which has no operators, lists both atoms. The
// magnetic atoms take vector `vek`, and the phase the vector (0 0 kz) when
// nvk is 1; {commands} opens the magnetic phase beside the nuclear one.
std::string moment_structure_pcr(int jbt, bool antiferro, int nvk, int vek, const std::string& kz) {
  const std::string v = std::to_string(vek);
  const std::string operators = std::string(R"(!Nsym Cen Laue MagMat
   2   1   1   1
!
SYMM x,y,z
MSYM u,v,w,0.0
SYMM x+1/2,y+1/2,z+1/2
)") + (antiferro ? "MSYM -u,-v,-w,0.0\n" : "MSYM u,v,w,0.0\n") + "!\n";
  const std::string head = "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  const std::string flags = "   0   0         0.000   " + std::to_string(nvk) + "   5   0\n";
  std::string text = pattern_lines;
  if (jbt == 10) {
    text += "Mn, nuclear and magnetic\n" + head + "   2   0   0 0.0 0.0 1.0  10   0  -1" + flags +
            "P 1                      <--Space group symbol\n" + operators +
            R"(!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ     N_t Spc
Mn    MMN2  1   )" + v + R"(  0.00000 0.00000 0.00000 0.50000 1.00000   1   0
               0.00    0.00    0.00    0.00    0.00
      {rx}  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
      {c_rx}    0.00    0.00    0.00    0.00    0.00    0.00
O     O     0   0  0.00000 0.50000 0.00000 0.60000 1.00000   0   0
               0.00    0.00    0.00    0.00    0.00
)";
  } else {
    text += mno2_nuclear_phase + profile_lines + "MnO2 magnetic\n{commands}" + head;
    const std::string rest = R"(
               0.00    0.00    0.00    0.00    0.00  {c_rx}    0.00    0.00
)";
    if (jbt == 5) {
      text += "   2   0   0 0.0 0.0 1.0   5   0   0" + flags + "P 1                      <--Space group symbol\n" +
              "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Mom     Phic   Phase\n";
      const std::string cone_axis = R"(             0.00000  90.00000 0.00000 0.00000 0.00000 0.00000 0.00000
               0.00    0.00    0.00    0.00    0.00    0.00    0.00
)";
      text += "Mn1   MMN2  1   " + v + "  0.00000 0.00000 0.00000 0.50000 1.00000  {rx}  0.00000  0.00000" + rest +
              cone_axis;
      text += "Mn2   MMN2  1   " + v + "  0.50000 0.50000 0.50000 0.50000 1.00000  {rx}  " +
              (antiferro ? "180.00000" : "  0.00000") + "  0.00000" + rest + cone_axis;
    } else {
      text += "   1   0   0 0.0 0.0 1.0  " + std::string(jbt == -1 ? "-1" : " 1") + "   0  -1" + flags +
              "P 1                      <--Space group symbol\n" + operators +
              (jbt == -1 ? "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rm      Rphi  Rtheta\n"
                         : "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n") +
              "Mn    MMN2  1   " + v + "  0.00000 0.00000 0.00000 0.50000 1.00000  {rx}  0.00000  " +
              (jbt == -1 ? "90.00000" : " 0.00000") + rest + R"(            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000
               0.00    0.00    0.00    0.00    0.00    0.00    0.00
)";
    }
  }
  text += profile_lines;
  if (nvk != 0) text += R"(! Propagation vectors:
   0.0000000   0.0000000   )" + kz + R"(          Propagation Vector  1
    0.000000    0.000000    0.000000
)";
  return text;
}

// A neutron pattern of an antiferromagnet with k = 0: body-centred MnO2
// whose Mn at the origin and at the body centre carry opposite moments along
// a, described by two magnetic operators of one site (the centring taken as
// an anti-translation). The magnetic reflections are those with h + k + l
// odd, at H = hkl. The magnetic phase is written once without propagation
// vectors (Nvk 0) and once with the vector k = (0, 0, 0) (Nvk 1); {commands}
// and {thmax} serve the structure-factor file below.
std::string k_zero_antiferromagnet_pcr(int nvk) { return moment_structure_pcr(1, true, nvk, 0, "0.0000000"); }

std::map<std::string, std::string> k_zero_values(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> values =
      magnetic_values({{"title", "MnO2, neutrons, k = 0"}, {"a", "4.000000"}, {"c", "6.000000"}, {"commands", ""}});
  for (const auto& [key, value] : changed) values[key] = value;
  return values;
}

// The lines of the magnetic reflection list of a phase (H, K, L, Mult,
// F2(calc), d), whichever header the count of vectors gives it; H, K, L are
// the reflection's real indices, hkl + k of its vector (Qx, Qy, Qz).
std::vector<std::vector<double>> magnetic_reflections(const fs::path& file, int nvk) {
  std::vector<std::vector<double>> rows;
  const Lines lines = lines_of(file_text(file));
  for (std::size_t i = nvk == 0 ? 3 : 6; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_in(lines[i]);
    std::vector<double> integers;
    std::istringstream words(lines[i]);
    for (int k = 0, x = 0; k < (nvk == 0 ? 4 : 5) && words >> x; ++k) integers.push_back(x);
    if (v.empty() || integers.size() < (nvk == 0 ? 4u : 5u)) continue;
    if (nvk != 0) {
      integers.erase(integers.begin() + 3);  // the vector number
      if (v.size() < 6) continue;
      for (std::size_t q = 0; q < 3; ++q) integers[q] = std::round(v[2 + q]);
    }
    rows.push_back({integers[0], integers[1], integers[2], integers[3], v[1], v.back()});
  }
  return rows;
}

// Nvk 0 and Nvk 1 with k = 0 describe the same structure: the engine
// calculates the same pattern from both (the same counts for the same
// seed), lists the same magnetic reflections with the same intensities, and
// refines the moment back from half its value in both.
TEST(ConsoleEndToEnd, AKZeroAntiferromagnetIsTheSameWithAndWithoutItsVector) {
  std::vector<std::string> data;
  std::vector<std::vector<std::vector<double>>> listed;
  for (int nvk : {0, 1}) {
    SCOPED_TRACE("Nvk " + std::to_string(nvk));
    const Program_Directory dir;
    calculate_pattern(dir, "afm_calc",
                      filled(k_zero_antiferromagnet_pcr(nvk),
                             k_zero_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"}, {"scale", "3.0000"},
                                            {"c_scale", " 0.000"}, {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                      "afm.dat", "48");
    data.push_back(file_text(dir.run() / "afm.dat"));
    dir.write("afm.pcr", filled(k_zero_antiferromagnet_pcr(nvk),
                                k_zero_values({{"job", "1"}, {"ncy", "20"}, {"refined", "2"}, {"scale", "2.4000"},
                                               {"c_scale", "11.000"}, {"rx", "2.00000"}, {"c_rx", " 21.00"}})));
    Program_Result run;
    const Listing out = converged_run(dir, {"afm", "afm.dat"}, "afm", run);
    expect_within_three_sigma(out.final_value("Rx_Mn_ph2"), 4.0, "the moment");
    expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 3.0, "the scale");
    listed.push_back(magnetic_reflections(dir.run() / "afm2.hkl", nvk));
  }
  EXPECT_EQ(data[0], data[1]) << "the calculated patterns differ";
  ASSERT_GT(listed[0].size(), 15u);
  ASSERT_EQ(listed[0].size(), listed[1].size());
  for (std::size_t r = 0; r < listed[0].size(); ++r) {
    const std::vector<double>&a = listed[0][r], &b = listed[1][r];
    for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(a[c], b[c]) << "reflection " << r;
    EXPECT_NE(static_cast<int>(a[0] + a[1] + a[2]) % 2, 0) << "h + k + l odd";
    EXPECT_NEAR(a[4], b[4], 1.0e-3) << "F2(calc) of reflection " << r;
    EXPECT_NEAR(a[5], b[5], 1.0e-5) << "d of reflection " << r;
  }
}

// A structure whose moments repeat from cell to cell is the same written
// without propagation vectors (Nvk 0), with k = (0 0 0) or with a vector of
// the reciprocal lattice, k = (0 0 1) of the lattice P of the symbol (the
// body centre is one of the listed operators), its atoms on that vector, in
// every magnetic kind: the engine calculates the same pattern from the three
// (the same counts for the same seed), lists the same reflections with the
// same F2 for the phases of operators, and refines the moment back from
// half its value in each. Before, a phase of type 10 with a vector gave its
// reflections the nuclear part alone, and the atoms of a vector did not
// scatter into the reflections without vector.
TEST(ConsoleEndToEnd, AZeroOrLatticeVectorGivesTheStructureWithoutVectors) {
  struct Structure {
    int jbt;
    bool antiferro;
    const char* moment;  // the refined moment's name
  };
  const std::vector<Structure> structures = {
      {10, false, "Rx_Mn_ph1"},   {10, true, "Rx_Mn_ph1"},   {1, false, "Rx_Mn_ph2"},    {1, true, "Rx_Mn_ph2"},
      {-1, false, "Rmom_Mn_ph2"}, {-1, true, "Rmom_Mn_ph2"}, {5, false, "Rmom_Mn1_ph2"}, {5, true, "Rmom_Mn1_ph2"},
  };
  struct Setting {
    const char* name;
    int nvk, vek;
    const char* kz;
  };
  const std::vector<Setting> settings = {
      {"Nvk 0", 0, 0, "0.0000000"}, {"k = 0", 1, 1, "0.0000000"}, {"k = (0 0 1)", 1, 1, "1.0000000"}};
  for (const Structure& st : structures) {
    SCOPED_TRACE("type " + std::to_string(st.jbt) + (st.antiferro ? ", antiferromagnet" : ", ferromagnet"));
    const int phase = st.jbt == 10 ? 1 : 2;
    const auto values = [&](const std::map<std::string, std::string>& changed) {
      std::map<std::string, std::string> v = k_zero_values(changed);
      v["nph"] = std::to_string(phase);
      return v;
    };
    std::vector<std::string> data;
    std::vector<std::vector<std::vector<double>>> listed;
    for (const Setting& set : settings) {
      SCOPED_TRACE(set.name);
      const Program_Directory dir;
      const auto pcr = [&] { return moment_structure_pcr(st.jbt, st.antiferro, set.nvk, set.vek, set.kz); };
      calculate_pattern(dir, "m_calc",
                        filled(pcr(), values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"}, {"scale", "3.0000"},
                                              {"c_scale", " 0.000"}, {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                        "m.dat", "49");
      data.push_back(file_text(dir.run() / "m.dat"));
      dir.write("m.pcr", filled(pcr(), values({{"job", "1"}, {"ncy", "20"}, {"refined", "2"}, {"scale", "2.4000"},
                                               {"c_scale", "11.000"}, {"rx", "2.00000"}, {"c_rx", " 21.00"}})));
      Program_Result run;
      const Listing out = converged_run(dir, {"m", "m.dat"}, "m", run);
      expect_within_three_sigma(out.final_value(st.moment), 4.0, "the moment");
      expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 3.0, "the scale");
      // The phases of operators list their reflections with F2(calc).
      if (st.jbt != 5) listed.push_back(magnetic_reflections(dir.run() / ("m" + std::to_string(phase) + ".hkl"), set.nvk));
    }
    ASSERT_EQ(data.size(), settings.size());
    for (std::size_t i = 1; i < data.size(); ++i) EXPECT_TRUE(data[i] == data[0]) << "the calculated patterns differ: " << settings[i].name;
    if (listed.empty()) continue;
    ASSERT_GT(listed[0].size(), 10u);
    for (std::size_t i = 1; i < listed.size(); ++i) {
      SCOPED_TRACE(settings[i].name);
      EXPECT_EQ(listed[i].size(), listed[0].size());
      for (std::size_t r = 0; r < std::min(listed[0].size(), listed[i].size()); ++r) {
        const std::vector<double>&a = listed[0][r], &b = listed[i][r];
        for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(b[c], a[c]) << "reflection " << r;
        EXPECT_NEAR(b[4], a[4], 1.0e-3 * std::max(1.0, a[4])) << "F2(calc) of reflection " << r;
      }
    }
  }
}

// The structure-factor file (SAVE_MAG_STRF) of a phase with a propagation
// vector lists reflections beyond the end of the pattern too: their d is the
// d of their indices in the cell and their vectors those the engine
// calculates for them when the pattern reaches them (2theta up to 120
// degrees instead of 80).
TEST(ConsoleEndToEnd, TheMagneticStructureFactorFileIsRightBeyondThePattern) {
  const Program_Directory dir;
  std::map<std::string, std::string> calc = k_zero_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                           {"scale", "3.0000"}, {"c_scale", " 0.000"},
                                                           {"rx", "4.00000"}, {"c_rx", "  0.00"},
                                                           {"commands", "COMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n"}});
  calculate_pattern(dir, "afm_calc", filled(k_zero_antiferromagnet_pcr(1), calc), "afm.dat", "48");
  const auto entries = [&](const std::string& code, const std::string& thmax) {
    calc["thmax"] = thmax;
    dir.write(code + ".pcr", filled(k_zero_antiferromagnet_pcr(1), calc));
    const Program_Result run = dir.start(px2k, {code, "afm.dat"});
    EXPECT_EQ(run.status, 0) << run.output;
    std::map<std::array<int, 3>, std::vector<double>> by_hkl;
    const Lines lines = lines_of(file_text(dir.run() / (code + "_ph2.mstf")));
    for (std::size_t i = 5; i < lines.size(); ++i) {
      std::istringstream words(lines[i]);
      std::array<int, 3> hkl{};
      int n = 0;
      words >> hkl[0] >> hkl[1] >> hkl[2] >> n;
      by_hkl[hkl] = numbers_in(lines[i]);
    }
    return by_hkl;
  };
  const auto short_range = entries("short", " 80.0000"), long_range = entries("long", "120.0000");
  int beyond = 0, with_moment = 0;
  for (const auto& [hkl, v] : short_range) {
    ASSERT_EQ(v.size(), 16u);
    const double h = hkl[0], k = hkl[1], l = hkl[2];
    const double d = 1.0 / std::sqrt((h * h + k * k) / 16.0 + l * l / 36.0);
    EXPECT_NEAR(v[15], d, 1.0e-4) << h << " " << k << " " << l;
    const double two_theta = 2.0 * std::asin(1.54056 / (2.0 * d)) * 180.0 / std::numbers::pi;
    if (two_theta < 80.0) continue;
    ++beyond;
    const auto other = long_range.find(hkl);
    ASSERT_NE(other, long_range.end());
    for (std::size_t c = 3; c < 16; ++c) EXPECT_NEAR(v[c], other->second[c], 2.0e-5) << h << " " << k << " " << l;
    if (std::fabs(v[3]) > 0.01) ++with_moment;
  }
  EXPECT_GT(beyond, 10);
  EXPECT_GT(with_moment, 5);
}

// The reflection file (Hkl) of a magnetic powder calculation heads each
// phase with the number of reflections it lists: those of the data range,
// as its rows are, in every kind of file. Before, the magnetic phase was
// counted with the reflections beyond Thmax that only the structure-factor
// file lists.
TEST(ConsoleEndToEnd, TheReflectionFileCountsTheReflectionsItLists) {
  for (const int kind : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("Hkl " + std::to_string(kind));
    const Program_Directory dir;
    std::string pcr = filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                            {"scale", "1.0000"}, {"c_scale", " 0.000"},
                                                            {"rx", "4.00000"}, {"c_rx", "  0.00"}}));
    pcr = replaced(pcr, "   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0",
                   "   0   0   1   0   0   0   0   0   0   0  10   0   0   " + std::to_string(kind) + "   0   0   0");
    dir.write("mno.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"mno"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Each heading with its count, and the rows after it: lines of six
    // numbers or more (the vector lines hold four).
    std::vector<std::pair<int, int>> phases;  // counted, listed
    for (const std::string& line : lines_of(file_text(dir.run() / "mno.hkl"))) {
      if (starts_with(line, ">Phase no.:")) {
        const std::size_t at = line.find(" reflections");
        ASSERT_NE(at, std::string::npos) << line;
        phases.emplace_back(std::stoi(line.substr(line.rfind(' ', at - 1))), 0);
        continue;
      }
      std::istringstream words(line);
      std::string word;
      int numbers = 0;
      bool all = true;
      while (words >> word) {
        char* end = nullptr;
        std::strtod(word.c_str(), &end);
        all = all && end != word.c_str() && *end == '\0';
        ++numbers;
      }
      if (!phases.empty() && all && numbers >= 6) ++phases.back().second;
    }
    ASSERT_EQ(phases.size(), 2u);
    for (const auto& [counted, listed] : phases) {
      EXPECT_GT(listed, 5);
      EXPECT_EQ(counted, listed);
    }
  }
}

// The demo's control file with one output flag of the line after "!Ipr Ppl
// Ioc" changed: flag k (0 Ipr ... 9 Prf ... 16 Ana) becomes the value.
std::string demo_with_flag(std::size_t k, int value) {
  Lines pcr = lines_of(file_text(demo_dir / "silicon.pcr"));
  std::string text;
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (i > 0 && starts_with(pcr[i - 1], "!Ipr Ppl Ioc")) {
      std::string& flags = pcr[i];
      EXPECT_GE(flags.size(), 4 * k + 4) << flags;
      std::string field = std::to_string(value);
      field.insert(0, 4 - std::min<std::size_t>(4, field.size()), ' ');
      flags.replace(4 * k, 4, field);
    }
    text += pcr[i] + "\n";
  }
  return text;
}

// The Chi2 of the pattern as the last cycle left it reaches its readers: the
// one-line summary of each file of a series and the IGOR profile file (Prf
// 2), each as the listing prints it, not 0.
TEST(ConsoleEndToEnd, TheLastCyclesChi2ReachesTheSeriesSummaryAndTheIgorFile) {
  {
    const Program_Directory dir;
    fs::copy_file(demo_dir / "silicon.pcr", dir.run() / "si.pcr");
    for (const char* name : {"si1.dat", "si2.dat"}) fs::copy_file(demo_dir / "silicon.dat", dir.run() / name);
    const Program_Result run = dir.start(px2k, {"seq", "si", "si", "1", "2", "nnnnnn"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<double> chi2;
    for (const std::string& line : run.lines())
      if (line.find("## Pradex processing si") != std::string::npos && line.find(": Chi2 = ") != std::string::npos)
        chi2.push_back(numbers_in(line.substr(line.find(": Chi2 = ")))[0]);
    ASSERT_EQ(chi2.size(), 2u) << run.output;
    // Both files are the demo's pattern: the second run starts from the
    // first's refined values and ends with the same fit, near 1.
    for (double value : chi2) {
      EXPECT_GT(value, 0.8);
      EXPECT_LT(value, 1.3);
    }
  }
  const Program_Directory dir;
  fs::copy_file(demo_dir / "silicon.dat", dir.run() / "si.dat");
  dir.write("si.pcr", demo_with_flag(9, 2));
  Program_Result run;
  const Listing out = converged_run(dir, {"si"}, "si", run);
  const std::string igor = file_text(dir.run() / "si.prf");
  const std::size_t at = igor.find("Chi2 = ");
  ASSERT_NE(at, std::string::npos) << "no Chi2 in the IGOR file";
  const std::vector<double> written = numbers_in(igor.substr(at, 40));
  ASSERT_FALSE(written.empty());
  ASSERT_TRUE(out.chi2().has_value());
  EXPECT_NEAR(written[0], *out.chi2(), 0.01 * *out.chi2());
}

// The demo's pattern with every angle moved by `shift` degrees.
std::string shifted_pattern(double shift) {
  return shifted_pattern_text::shifted(file_text(demo_dir / "silicon.dat"), shift);
}

// A series of the demo's pattern in which one file lies 0.8 degrees below
// it, so that its run diverges (its shifts carry every peak off the
// points): that run is marked on the screen with why, after its line, and
// in its place in the sequential-results file, with no block of its values;
// the others are not; the
// series ends with the status of a failure and a last line that says so.
// The series of good files alone ends normally, with no mark.
TEST(ConsoleEndToEnd, ASeriesMarksEveryRunThatDidNotEndNormally) {
  struct Case {
    const char* what;
    std::vector<double> shifts;  // of the files si1, si2, ...
    std::vector<std::string> failed;
  };
  const Case cases[] = {{"every run ends normally", {0.0, 0.0}, {}},
                        {"the second run diverges", {0.0, -0.8, 0.0}, {"si2.dat"}}};
  const std::string mark = "      => The run did not end normally: the refinement diverged";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    // Rpa -3: the runs write the sequential-results file si.seq.
    dir.write("si.pcr", with_field(file_text(demo_dir / "silicon.pcr"), 6, 12, "-3"));
    for (std::size_t k = 0; k < c.shifts.size(); ++k)
      dir.write("si" + std::to_string(k + 1) + ".dat", shifted_pattern(c.shifts[k]));
    const Program_Result run =
        dir.start(px2k, {"seq", "si", "si", "1", std::to_string(c.shifts.size()), "nnnnnn"});
    EXPECT_EQ(run.status, c.failed.empty() ? 0 : 1) << run.output;
    const Lines screen = run.lines();
    // The screen: each run's line, and the mark after those of the failed.
    for (std::size_t k = 0; k < c.shifts.size(); ++k) {
      const std::string file = "si" + std::to_string(k + 1) + ".dat";
      const auto line = std::find_if(screen.begin(), screen.end(), [&](const std::string& l) {
        return l.find("## Pradex processing " + file) != std::string::npos;
      });
      ASSERT_TRUE(line != screen.end()) << run.output;
      const bool failed = std::find(c.failed.begin(), c.failed.end(), file) != c.failed.end();
      EXPECT_EQ(line + 1 != screen.end() && starts_with(*(line + 1), mark), failed) << file << "\n" << run.output;
    }
    ASSERT_FALSE(screen.empty());
    if (c.failed.empty()) {
      EXPECT_EQ(screen.back(), " => Normal end...Details in si.log file") << run.output;
    } else {
      EXPECT_EQ(screen.back(), " => Abnormal end: 1 of the 3 runs did not end normally (si2.dat)...Details in si.log file")
          << run.output;
      EXPECT_FALSE(screen_has_prefix(run, " => Normal end")) << run.output;
    }
    // The sequential-results file: one block per run that ended normally;
    // the failed one gives no block (its values are no result), only the
    // line that says why, in its place in the series.
    const Lines seq = lines_of(file_text(dir.run() / "si.seq"));
    std::vector<std::string> order;
    for (const std::string& l : seq) {
      if (starts_with(l, "NEW_REFINEMENT")) order.push_back("block");
      if (starts_with(l, "ABNORMAL_END")) {
        order.push_back(l.substr(0, l.find(':')));
        EXPECT_NE(l.find(": the refinement diverged: "), std::string::npos) << l;
      }
    }
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < c.shifts.size(); ++k) {
      const std::string file = "si" + std::to_string(k + 1) + ".dat";
      if (std::find(c.failed.begin(), c.failed.end(), file) != c.failed.end())
        expected.push_back("ABNORMAL_END  " + file);
      else
        expected.push_back("block");
    }
    EXPECT_EQ(order, expected);
  }
}

// The templates of the user's guide (engine/console/examples/), as a user
// runs them: the pattern made from its calculation file, then the template
// refined from its poor starting values, converging to the values the
// pattern was made from. Each holds rutile: the same atoms and cell, on a
// zero in degrees (constant wavelength) or in microseconds (time of flight).
TEST(ConsoleEndToEnd, TheGuidesTemplatesRefineBackToTheirCalculations) {
  const fs::path examples = PX2K_EXAMPLES_DIR;
  struct Template {
    std::string code;
    double zero;
    std::vector<std::pair<std::string, double>> widths;  // refined names and their true values
  };
  const std::vector<Template> templates = {
      {"xray_bragg_brentano", 0.015, {{"U-Cagl_ph1_pat1", 0.010}, {"V-Cagl_ph1_pat1", -0.008}, {"W-Cagl_ph1_pat1", 0.006}}},
      {"neutron_constant_wavelength", 0.015, {{"U-Cagl_ph1_pat1", 0.010}, {"V-Cagl_ph1_pat1", -0.008}, {"W-Cagl_ph1_pat1", 0.006}}},
      {"time_of_flight", 5.0, {{"Sig-1_ph1_pat1", 150.0}}},
  };
  for (const Template& t : templates) {
    const std::string& code = t.code;
    SCOPED_TRACE(code);
    const Program_Directory dir;
    for (const std::string& name : {code + ".pcr", code + "_calc.pcr"})
      fs::copy_file(examples / name, dir.run() / name);
    const Program_Result made = dir.start(generator, {code + "_calc", code + ".dat", "47"});
    ASSERT_EQ(made.status, 0) << made.output;
    Program_Result run;
    const Listing out = converged_run(dir, {code}, code, run);
    expect_within_three_sigma(out.zero(), t.zero, "the zero shift");
    expect_within_three_sigma(out.atom("O", 0), 0.3048, "x of O");
    expect_within_three_sigma(out.atom("Ti", 3), 0.40, "B of Ti");
    expect_within_three_sigma(out.atom("O", 3), 0.60, "B of O");
    expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 4.5937, "a");
    expect_within_three_sigma(out.final_value("Cell_C_ph1_pat1"), 2.9587, "c");
    for (const auto& [name, truth] : t.widths) expect_within_three_sigma(out.final_value(name), truth, name);
    EXPECT_TRUE(fs::exists(dir.run() / (code + ".prf")));
  }
}

// The reflection listings of a time-of-flight calculation and of a
// refinement both give under HwG the Gaussian FWHM of each reflection,
// sqrt(8 ln 2 (Sigma-2 d^4 + Sigma-1 d^2 + Sigma-0)) in microseconds: the
// guide's template calculated with Sigma-1 = 150, and refined back to its
// own Sigma-1 (Sigma-2 and Sigma-0 0 in both).
TEST(ConsoleEndToEnd, TheTimeOfFlightListingsGiveTheGaussianFwhmUnderHwG) {
  const fs::path examples = PX2K_EXAMPLES_DIR;
  const Program_Directory dir;
  for (const std::string name : {"time_of_flight.pcr", "time_of_flight_calc.pcr"})
    fs::copy_file(examples / name, dir.run() / name);
  const Program_Result made = dir.start(generator, {"time_of_flight_calc", "time_of_flight.dat", "47"});
  ASSERT_EQ(made.status, 0) << made.output;
  const Program_Result calculated = dir.start(px2k, {"time_of_flight_calc"});
  ASSERT_EQ(calculated.status, 0) << calculated.output;
  Program_Result run;
  const Listing refined = converged_run(dir, {"time_of_flight"}, "time_of_flight", run);
  const std::optional<Refined> sig1 = refined.final_value("Sig-1_ph1_pat1");
  ASSERT_TRUE(sig1.has_value());
  struct Case {
    const char* what;
    std::string listing;
    double sigma1;
  };
  for (const Case& c : {Case{"the calculation", "time_of_flight_calc.out", 150.0},
                        Case{"the refinement", "time_of_flight.out", sig1->value}}) {
    SCOPED_TRACE(c.what);
    const Lines lines = lines_of(file_text(dir.run() / c.listing));
    const auto heading = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
      return starts_with(l, "   No.  Code     H   K   L  Mult     Hw     2theta/TOF") && l.find(" HwG ") != std::string::npos;
    });
    ASSERT_TRUE(heading != lines.rend());
    int rows = 0;
    for (auto row = heading.base(); row != lines.end(); ++row) {
      std::istringstream in(*row);
      std::vector<double> v;
      for (double x = 0; in >> x;) v.push_back(x);
      // The row's numbers up to TOF_beta (CORR may follow).
      if (v.size() < 17) {
        if (rows > 0) break;
        continue;
      }
      ++rows;
      const double d = v[14], fwhm = std::sqrt(8.0 * std::log(2.0) * c.sigma1 * d * d);
      EXPECT_NEAR(v[11], fwhm, 0.0006 + 1.0e-5 * fwhm) << *row;
    }
    EXPECT_GT(rows, 20);  // the last page of the listing
  }
}

// The laboratory X-ray templates polarise as their comment says: Cthm is
// cos^2(2thetaM) of a graphite (002) monochromator (d = 3.354 A) at the
// template's mean Cu Ka wavelength, in the refinement and in the
// calculation alike, and the comment says which set-up it is.
TEST(ConsoleEndToEnd, TheXrayTemplatesPolariseAsTheirGraphiteMonochromator) {
  const fs::path examples = PX2K_EXAMPLES_DIR;
  for (const char* name : {"xray_bragg_brentano.pcr", "xray_bragg_brentano_calc.pcr"}) {
    SCOPED_TRACE(name);
    const std::string text = file_text(examples / name);
    EXPECT_NE(text.find("graphite (002) monochromator in the diffracted beam"), std::string::npos);
    const Lines lines = lines_of(text);
    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return starts_with(l, "! Lambda1  Lambda2    Ratio"); });
    ASSERT_TRUE(header != lines.end() && header + 1 != lines.end());
    const std::vector<double> v = numbers_in(*(header + 1));
    ASSERT_GE(v.size(), 6u) << *(header + 1);
    const double mean_wavelength = (v[0] + v[2] * v[1]) / (1.0 + v[2]);
    const double two_theta_m = 2.0 * std::asin(mean_wavelength / (2.0 * 3.354));
    EXPECT_NEAR(v[5], std::pow(std::cos(two_theta_m), 2), 1.0e-4);
  }
}

// A tetragonal antiferromagnet with k = (1/2, 0, 0): Fe at the origin with
// the moment (3, 0, 2) Bohr magnetons along a and c, reversed from cell to
// cell along a, over a nuclear phase FeO. The same structure is described by
// its Cartesian components, by modulus and angles, and by the coefficients of
// three basis functions along the axes; each is calculated by the engine (Job
// 3) and refined back from a poor moment.
struct Moment_Description {
  const char* name;
  const char* jbt;
  const char* isy;
  const char* symmetry;
  std::array<const char*, 3> truth, start, codes;
};

const char* const operator_block = R"(!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM x,y,z
MSYM u,v,w,0.0
!
)";
const char* const basis_block = R"(! Nsym   Cen  Laue Ireps N_Bas
   1   1   1   1   3
! Real(0)-Imaginary(1) indicator for Ci
   0   0   0
SYMM x,y,z
BASR  1 0 0  0 1 0  0 0 1
)";

const std::vector<Moment_Description> moment_descriptions = {
    {"Cartesian", " 1", "-1", operator_block, {"3.00000", "0.00000", "2.00000"}, {"2.00000", "0.00000", "1.00000"},
     {" 21.00", "  0.00", " 31.00"}},
    {"spherical", "-1", "-1", operator_block, {"3.60555", "0.00000", "56.30993"}, {"2.50000", "0.00000", "40.00000"},
     {" 21.00", "  0.00", " 31.00"}},
    {"basis functions", " 1", "-2", basis_block, {"3.00000", "0.00000", "2.00000"}, {"2.00000", "0.00000", "1.00000"},
     {" 21.00", "  0.00", " 31.00"}},
};

std::string antiferromagnet_pcr(const Moment_Description& d, const std::array<const char*, 3>& moment,
                                const std::array<const char*, 3>& codes) {
  std::string text = pattern_lines + R"(FeO nuclear
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
P 4/m m m                <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.00000  0.00000  0.00000  0.40000  0.06250   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O      O      0.50000  0.50000  0.50000  0.60000  0.06250   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)" + profile_lines + R"(FeO magnetic
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0  )" + d.jbt + "   0  " + d.isy + R"(   0   0         0.000   1   5   0
P 1                      <--Space group symbol
)" + d.symmetry + R"(!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
Fe    MFE3  1   0  0.00000 0.00000 0.00000 0.40000 1.00000 )" +
                     moment[0] + " " + moment[1] + " " + moment[2] + R"(
               0.00    0.00    0.00    0.00    0.00 )" +
                     codes[0] + "  " + codes[1] + "  " + codes[2] + R"(
            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000
               0.00    0.00    0.00    0.00    0.00    0.00    0.00
)" + profile_lines + R"(! Propagation vectors:
   0.5000000   0.0000000   0.0000000          Propagation Vector  1
    0.000000    0.000000    0.000000
)";
  return text;
}

std::map<std::string, std::string> antiferromagnet_values(const std::map<std::string, std::string>& changed) {
  std::map<std::string, std::string> values = magnetic_values({{"title", "FeO, neutrons"}, {"a", "4.200000"},
                                                               {"c", "3.800000"}, {"thmax", " 90.0000"}});
  for (const auto& [key, value] : changed) values[key] = value;
  return values;
}

// The numbers of the summary line that follows the first line starting
// with `prefix` after the last line `after`.
std::vector<double> summary_numbers(const Lines& sum, const std::string& after, const std::string& prefix) {
  long from = -1;
  for (std::size_t i = 0; i < sum.size(); ++i)
    if (sum[i] == after) from = static_cast<long>(i);
  if (from < 0) return {};
  for (std::size_t i = static_cast<std::size_t>(from); i < sum.size(); ++i)
    if (starts_with(sum[i], prefix)) return numbers_in(sum[i]);
  return {};
}

TEST(ConsoleEndToEnd, AntiferromagnetRefinesBackInEveryMomentDescription) {
  std::vector<double> moduli;
  for (const Moment_Description& d : moment_descriptions) {
    SCOPED_TRACE(d.name);
    const Program_Directory dir;
    calculate_pattern(dir, "afm_calc",
                      filled(antiferromagnet_pcr(d, d.truth, {"  0.00", "  0.00", "  0.00"}),
                             antiferromagnet_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                     {"scale", "3.0000"}, {"c_scale", " 0.000"}})),
                      "afm.dat", "47");
    dir.write("afm.pcr", filled(antiferromagnet_pcr(d, d.start, d.codes),
                                antiferromagnet_values({{"job", "1"}, {"ncy", "25"}, {"refined", "3"},
                                                        {"scale", "2.6000"}, {"c_scale", "11.000"}})));
    Program_Result run;
    const Listing out = converged_run(dir, {"afm", "afm.dat"}, "afm", run);
    const Lines sum = lines_of(file_text(dir.run() / "afm.sum"));
    expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 3.0, "the scale");
    const std::string first = std::string(d.name) == "Cartesian" ? "Rx_Fe_ph2"
                              : std::string(d.name) == "spherical" ? "Rmom_Fe_ph2" : "C1_Fe_ph2";
    const std::string third = std::string(d.name) == "Cartesian" ? "Rz_Fe_ph2"
                              : std::string(d.name) == "spherical" ? "RThet_Fe_ph2" : "C3_Fe_ph2";
    const std::optional<Refined> p1 = out.final_value(first), p3 = out.final_value(third);
    expect_within_three_sigma(p1, std::stod(d.truth[0]), first);
    expect_within_three_sigma(p3, std::stod(d.truth[2]), third);
    if (std::string(d.name) == "Cartesian") {
      // The summary lists the components, |M| and their deviations.
      const std::vector<double> line = summary_numbers(sum, " ==> MAGNETIC MOMENT PARAMETERS:", " Fe ");
      ASSERT_GE(line.size(), 5u);
      EXPECT_NEAR(line[0], p1->value, 1e-3);
      EXPECT_NEAR(line[2], p3->value, 1e-3);
      EXPECT_NEAR(line[3], std::hypot(p1->value, p3->value), 2e-4);
      moduli.push_back(line[3]);
      const Lines out_lines = out.lines;
      const long at = out.last(" Fe  ");
      ASSERT_GE(at, 0);
      const std::vector<double> listed = numbers_in(out_lines[static_cast<std::size_t>(at)]);
      ASSERT_GE(listed.size(), 11u);
      EXPECT_GT(listed[10], 0.0) << "the deviation of |M|";
      EXPECT_LT(listed[10], 0.1);
    } else if (std::string(d.name) == "spherical") {
      // Modulus and angles, then the components along the axes with their
      // deviations.
      const long at = [&] {
        for (long i = static_cast<long>(sum.size()) - 1; i > 0; --i)
          if (starts_with(sum[static_cast<std::size_t>(i - 1)], " Fe ")) return i;
        return -1L;
      }();
      ASSERT_GE(at, 0);
      const std::vector<double> axes = numbers_in(sum[static_cast<std::size_t>(at)]);
      ASSERT_EQ(axes.size(), 6u) << sum[static_cast<std::size_t>(at)];
      EXPECT_NEAR(axes[0], p1->value * std::sin(p3->value * std::numbers::pi / 180.0), 2e-3);
      EXPECT_NEAR(axes[4], p1->value * std::cos(p3->value * std::numbers::pi / 180.0), 2e-3);
      EXPECT_GT(axes[1], 0.0);
      EXPECT_GT(axes[5], 0.0);
      moduli.push_back(p1->value);
    } else {
      moduli.push_back(std::hypot(p1->value, p3->value));
    }
  }
  ASSERT_EQ(moduli.size(), 3u);
  EXPECT_NEAR(moduli[1], moduli[0], 0.02) << "spherical and Cartesian |M|";
  EXPECT_NEAR(moduli[2], moduli[0], 0.02) << "basis functions and Cartesian |M|";
  EXPECT_NEAR(moduli[0], std::sqrt(13.0), 0.05);
}

}  // namespace

namespace {

// The generator writes counts too wide for their column whole (a scale of
// 9,000,000 gives counts above 1e10, no row of stars) and px2k reads every
// row it wrote; an intensity no count can stand for is refused, naming its
// point, and no file is written.
TEST(ConsoleGenerator, CountsOfEveryMagnitudeAreWrittenWholeOrRefused) {
  struct Case {
    std::string scale;
    bool written;
  };
  for (const Case& c : {Case{"0.0050   ", true}, Case{"9000000.0", true}, Case{"1.0E+30  ", false}}) {
    SCOPED_TRACE(c.scale);
    const Program_Directory dir;
    dir.write("s.pcr", replaced(file_text(demo_dir / "silicon_job2.pcr"), "  0.0050       0.40000",
                                "  " + c.scale + "    0.40000"));
    const Program_Result made = dir.start(generator, {"s", "p1.dat", "5"});
    if (!c.written) {
      EXPECT_EQ(made.status, 1) << made.output;
      EXPECT_NE(made.output.find("p1.dat was not written"), std::string::npos) << made.output;
      EXPECT_NE(made.output.find(" => The calculated intensity of point "), std::string::npos) << made.output;
      EXPECT_FALSE(fs::exists(dir.run() / "p1.dat"));
      continue;
    }
    ASSERT_EQ(made.status, 0) << made.output;
    const Lines rows = lines_of(file_text(dir.run() / "p1.dat"));
    ASSERT_GT(rows.size(), 6u);
    double largest = 0.0;
    std::size_t points = 0;
    for (std::size_t i = 6; i < rows.size(); ++i) {
      std::istringstream in(rows[i]);
      double x = 0.0, y = 0.0, sigma = 0.0;
      std::string rest;
      ASSERT_TRUE(in >> x >> y >> sigma && !(in >> rest)) << rows[i];
      EXPECT_EQ(rows[i].find('*'), std::string::npos) << rows[i];
      EXPECT_NEAR(sigma, std::sqrt(std::max(y, 1.0)), 0.006 + 1e-7 * sigma) << rows[i];
      largest = std::max(largest, y);
      ++points;
    }
    EXPECT_EQ(points, 2000u);
    if (c.scale.starts_with("9000000")) {
      EXPECT_GT(largest, 1.0e10);
    }
    // px2k reads the file it wrote: every point, no row refused.
    dir.write("p1.pcr", file_text(demo_dir / "silicon.pcr"));
    const Program_Result read = dir.start(px2k, {"p1"});
    EXPECT_EQ(read.output.find("Error reading a profile DATA file"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("Calculation of Yi for all points"), std::string::npos) << read.output;
  }
}

// Values of the control file that no shift moves stay as they were given
// (a preferred-orientation fraction far out of its range), and a value the
// reader adjusts is said on the screen: the run neither changes a value
// silently nor judges itself by a model it changed.
TEST(ConsoleEndToEnd, ValuesNoShiftMovesStayAsGivenAndAdjustedOnesAreSaid) {
  struct Case {
    const char* what;
    std::string from, to;  // in the demo's control file
    int line = 0, field = 0;
    std::string field_value;
    std::string screen;  // a line the screen must hold, or empty
    std::string kept;    // text the rewritten file must hold, or empty
  };
  const std::string pref = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00";
  const std::vector<Case> cases = {
      {"a Pref2 of 123.456789", pref, "  0.00000  123.456789  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00",
       0, 0, "", "", "123.456789"},
      {"a Pref2 of -7.654321", pref, "  0.00000  -7.654321  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00",
       0, 0, "", "", "-7.654321"},
      {"an Eps of 0", "", "", 12, 2, "0.00",
       " => WARNING: Eps 0.00000000 (line 12) is below 0.001: the cycles test convergence with Eps 0.01", ""},
      {"a Shape1 of 1e-9", "  0.0040       0.40000", "  0.0040       1.0E-09", 0, 0, "",
       " => WARNING: Shape1 of phase 1 in pattern 1 (9.99999972E-10, line 35) is below 0.00001, the least mixing of "
       "the pseudo-Voigt: it becomes 0.00001",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    std::string pcr = file_text(demo_dir / "silicon.pcr");
    if (!c.from.empty()) pcr = replaced(pcr, c.from, c.to);
    if (c.line > 0) pcr = with_field(pcr, c.line, c.field, c.field_value);
    dir.write("silicon.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"silicon"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(screen_has_prefix(run, " WARNING, Pref. Or.")) << run.output;
    EXPECT_FALSE(screen_has_prefix(run, " =>  Current parameters not saved")) << run.output;
    if (!c.screen.empty()) {
      EXPECT_TRUE(screen_has_prefix(run, c.screen)) << run.output;
    }
    if (!c.kept.empty()) {
      EXPECT_NE(file_text(dir.run() / "silicon.pcr").find(c.kept), std::string::npos) << file_text(dir.run() / "silicon.pcr");
    }
  }
}

// A run that needs more than a limit of its dimension file stops with the
// line to write, and that line holds the run at once: the overlap is counted
// over every point before the refusal (the demo's atom in P 1 in a cell of
// 8.425 A: 168 reflections reach the most crowded point, 3 the first one
// beyond 2), and the rows of MaxPOINT count the points and the reflections
// of the pattern, which the advice names.
TEST(ConsoleEndToEnd, TheAdvisedDimensionLineHoldsTheRunInOneStep) {
  struct Case {
    const char* limit;
    std::string dimension_file;
    std::string counted;  // what the advice says the need counts, or empty
    std::string advised;  // the line advised
    bool crowded;         // the demo's atom in P 1 of 8.425 A, one cycle
  };
  const std::string reflections = "MaxREFLX = 60000 ! reflections\nMaxPARAM = 500 ! parameters\n";
  // The line advised holds a quarter more than the count, the room of a
  // refinement that remakes its lists: 168 overlaps advise 210.
  const std::vector<Case> cases = {
      {"MaxOVERL", "MaxPOINT = 200000 ! points\n" + reflections + "MaxOVERL = 2 ! overlaps\n", "",
       "MaxOVERL = 210  ! reflections that reach one point", true},
      {"MaxPOINT", "MaxPOINT = 2000 ! points\n" + reflections + "MaxOVERL = 2024 ! overlaps\n", " (the 2000 points and ",
       "", false},
      // A limit far below the pattern: its points are advised with room for
      // the reflections that share their rows.
      {"MaxPOINT", "MaxPOINT = 100 ! points\n" + reflections + "MaxOVERL = 2024 ! overlaps\n", "", "", false},
      // A list that outgrows MaxREFLX is counted to its end (12 entries, two
      // spare): one step, not one more at each run.
      {"MaxREFLX", "MaxPOINT = 200000 ! points\nMaxREFLX = 5  ! x\nMaxPARAM = 500 ! parameters\n"
                   "MaxOVERL = 2024 ! overlaps\n",
       "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Program_Directory dir;
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    std::string pcr = file_text(demo_dir / "silicon.pcr");
    if (c.crowded) {
      pcr = replaced(pcr, "F d -3 m                 <--Space group symbol", "P 1                      <--Space group symbol");
      pcr = replaced(pcr, "   5.425000   5.425000   5.425000", "   8.425000   8.425000   8.425000");
      pcr = with_field(pcr, 12, 1, "1");
    }
    dir.write("silicon.pcr", pcr);
    dir.write("pradex.dim", c.dimension_file);
    const Program_Result refused = dir.start(px2k, {"silicon"});
    EXPECT_NE(refused.status, 0) << refused.output;
    const std::string write = " => Write that line as:  ";
    std::string advised;
    for (const std::string& line : refused.lines())
      if (starts_with(line, write)) advised = line.substr(write.size());
    ASSERT_TRUE(starts_with(advised, std::string(c.limit) + " = ")) << refused.output;
    if (!c.advised.empty()) {
      EXPECT_EQ(advised, c.advised);
    }
    if (!c.counted.empty()) {
      EXPECT_NE(refused.output.find(c.counted), std::string::npos) << refused.output;
      EXPECT_NE(refused.output.find(" reflections of pattern 1, and one row more)"), std::string::npos)
          << refused.output;
    }
    Lines dimension = lines_of(c.dimension_file);
    for (std::string& line : dimension)
      if (starts_with(line, c.limit)) line = advised;
    std::string text;
    for (const std::string& line : dimension) text += line + "\n";
    dir.write("pradex.dim", text);
    // The crowded model is no model of the silicon pattern: its one cycle
    // is run, whatever it gives.
    const Program_Result run = dir.start(px2k, {"silicon"});
    if (!c.crowded) {
      EXPECT_EQ(run.status, 0) << run.output;
    }
    EXPECT_FALSE(screen_has_prefix(run, write)) << run.output;
    EXPECT_FALSE(screen_has_prefix(run, " =>  Excessive peak overlap")) << run.output;
    EXPECT_TRUE(screen_has_prefix(run, " => Writing results for cycle")) << run.output;
  }
}

// A list that a later cycle remakes larger than a limit of the dimension
// file (the demo's widths started at a third of theirs and each peak's
// window 60 widths wide, so that the windows of neighbouring peaks come to
// overlap as the widths grow; MaxOVERL holding just the reflections that
// reach one point at the start): the run ends
// with the parameters of the cycle before, keeps them in silicon.new (the
// control file stays as it was), says why with the advice, and ends with
// status 1; the advised line then holds the run.
TEST(ConsoleEndToEnd, AListALaterCycleOutgrowsEndsTheRunWithTheCycleBeforeKept) {
  const Program_Directory dir;
  fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
  const std::string pcr =
      replaced(replaced(file_text(demo_dir / "silicon.pcr"), "   0.012000  -0.009000   0.007000",
                        "   0.004000  -0.003000   0.002300"),
               "   70.000  10.0000  0.0000", "   70.000  60.0000  0.0000");
  dir.write("silicon.pcr", pcr);
  const auto dimension_file = [&](const std::string& overlaps) {
    dir.write("pradex.dim", "MaxPOINT = 200000 ! points\nMaxREFLX = 20000 ! reflections\nMaxPARAM = 500 ! "
                            "parameters\nMaxOVERL = " + overlaps + " ! overlaps\n");
  };
  // What the start needs, as a limit of 1 says it.
  dimension_file("1");
  const Program_Result counted = dir.start(px2k, {"silicon"});
  ASSERT_NE(counted.status, 0) << counted.output;
  const std::string head = "holds fewer than the ";
  const std::size_t at = counted.output.find(head);
  ASSERT_NE(at, std::string::npos) << counted.output;
  const int start_need = std::stoi(counted.output.substr(at + head.size()));
  ASSERT_GE(start_need, 2);

  dimension_file(std::to_string(start_need));
  const Program_Result stopped = dir.start(px2k, {"silicon"});
  EXPECT_NE(stopped.status, 0) << stopped.output;
  EXPECT_TRUE(screen_has_prefix(stopped, " => The run stopped in cycle ")) << stopped.output;
  EXPECT_NE(stopped.output.find(": MaxOVERL = " + std::to_string(start_need) + " holds fewer than the "),
            std::string::npos)
      << stopped.output;
  EXPECT_TRUE(screen_has_prefix(stopped, " => The run ends with the parameters of cycle ")) << stopped.output;
  EXPECT_TRUE(screen_has_prefix(stopped, " => Write that line as:  MaxOVERL = ")) << stopped.output;
  EXPECT_FALSE(screen_has_prefix(stopped, " => Normal end")) << stopped.output;
  EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), pcr);
  ASSERT_TRUE(fs::exists(dir.run() / "silicon.new"));
  EXPECT_NE(file_text(dir.run() / "silicon.new"), pcr) << "the last cycle's parameters are kept";

  // The line advised at the stop holds the run.
  std::string advised;
  const std::string write = " => Write that line as:  ";
  for (const std::string& line : stopped.lines())
    if (starts_with(line, write)) advised = line.substr(write.size());
  dir.write("pradex.dim", "MaxPOINT = 200000 ! points\nMaxREFLX = 20000 ! reflections\nMaxPARAM = 500 ! "
                          "parameters\n" + advised + "\n");
  Program_Result run;
  converged_run(dir, {"silicon"}, "silicon", run);
}

// The generator writes x with the decimals its step needs, each x computed
// in double precision: every x reads back as its own point, the step whole
// (no jitter of single-precision sums at a step of 0.000123), and px2k
// reads the file. A step that those digits and the single precision the
// engine reads x in cannot hold (0.000001 from 28.44) is refused, naming the
// points, and no file is written.
TEST(ConsoleGenerator, XIsWrittenWithTheDecimalsOfItsStep) {
  struct Case {
    std::string thmin, step, thmax;
    int decimals;  // 0: the step is refused
  };
  // Each range holds the (111) reflection at 28.44 degrees.
  for (const Case& c : {Case{"20.0000", "0.050000", "119.9500", 4}, Case{"28.0000", "0.000050", "29.0000", 5},
                        Case{"27.5000", "0.001250", "29.5000", 5}, Case{"28.4000", "0.000123", "28.6460", 6},
                        Case{"28.4400", "0.000001", "28.4700", 0}}) {
    SCOPED_TRACE(c.step);
    const Program_Directory dir;
    std::string pcr = file_text(demo_dir / "silicon_job2.pcr");
    pcr = with_field(with_field(with_field(pcr, 14, 7, c.thmin), 14, 8, c.step), 14, 9, c.thmax);
    dir.write("g.pcr", pcr);
    const Program_Result made = dir.start(generator, {"g", "g.dat", "5"});
    if (c.decimals == 0) {
      EXPECT_NE(made.status, 0) << made.output;
      EXPECT_NE(made.output.find("cannot be written: points"), std::string::npos) << made.output;
      EXPECT_NE(made.output.find("g.dat was not written"), std::string::npos) << made.output;
      EXPECT_FALSE(fs::exists(dir.run() / "g.dat"));
      continue;
    }
    ASSERT_EQ(made.status, 0) << made.output;
    const Lines rows = lines_of(file_text(dir.run() / "g.dat"));
    ASSERT_GT(rows.size(), 8u);
    const double step = std::stod(c.step);
    double previous = 0.0;
    for (std::size_t i = 6; i < rows.size(); ++i) {
      std::istringstream in(rows[i]);
      std::string x;
      ASSERT_TRUE(static_cast<bool>(in >> x)) << rows[i];
      EXPECT_EQ(x.size() - x.find('.') - 1, static_cast<std::size_t>(c.decimals)) << rows[i];
      if (i > 6) {
        EXPECT_NEAR(std::stod(x) - previous, step, 1.0e-9) << rows[i];
      }
      previous = std::stod(x);
    }
    dir.write("g2.pcr", with_field(with_field(with_field(file_text(demo_dir / "silicon.pcr"), 12, 7, c.thmin), 12, 8,
                                              c.step),
                                   12, 9, c.thmax));
    const Program_Result read = dir.start(px2k, {"g2", "g.dat"});
    EXPECT_EQ(read.output.find("the step is 0"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("Calculation of Yi for all points"), std::string::npos) << read.output;
  }
}

// A cycle count of four digits is written whole and reads back: the
// rewritten control file runs again.
TEST(ConsoleEndToEnd, ACycleCountOfFourDigitsIsWrittenWhole) {
  const Program_Directory dir;
  fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
  dir.write("silicon.pcr", with_field(file_text(demo_dir / "silicon.pcr"), 12, 1, "1000"));
  Program_Result run;
  converged_run(dir, {"silicon"}, "silicon", run);
  EXPECT_EQ(run.output.find("would not read back"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir.run() / "silicon.new"));
  const Lines pcr = lines_of(file_text(dir.run() / "silicon.pcr"));
  const auto head = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return starts_with(l, "!NCY"); });
  ASSERT_TRUE(head != pcr.end() && head + 1 != pcr.end());
  // Wider than its field, the count is written whole after a blank.
  EXPECT_TRUE(starts_with(*(head + 1), " 1000 ")) << *(head + 1);
  Program_Result again;
  converged_run(dir, {"silicon"}, "silicon", again);
}

// The summary of the demo: the volume's deviation follows from the one
// refined a (3 a^2 sigma_a, not the root of three), and the atom table and
// the Bragg summary give every deviation its digits (no B of esd 0, no
// stars).
TEST(ConsoleEndToEnd, TheSummaryGivesTheDeviationsOfTheRefinedValues) {
  const Program_Directory dir;
  for (const char* name : {"silicon.pcr", "silicon.dat"}) fs::copy_file(demo_dir / name, dir.run() / name);
  Program_Result run;
  const Listing out = converged_run(dir, {"silicon"}, "silicon", run);
  const std::optional<Refined> a = out.final_value("Cell_A_ph1_pat1");
  const std::optional<Refined> b = out.final_value("Biso_Si_ph1");
  ASSERT_TRUE(a && b) << final_list(out.lines);
  const Lines sum = lines_of(file_text(dir.run() / "silicon.sum"));
  // "Vol:  160.192( 0.005)": the deviation's decimals and value.
  const auto volume = std::find_if(sum.begin(), sum.end(), [](const std::string& l) { return l.find("Vol:") != std::string::npos; });
  ASSERT_NE(volume, sum.end());
  EXPECT_EQ(volume->find('*'), std::string::npos) << *volume;
  const std::string v = volume->substr(volume->find("Vol:") + 4);
  const std::string sigma_text = v.substr(v.find('(') + 1, v.find(')') - v.find('(') - 1);
  const double sigma_v = std::stod(sigma_text);
  const double unit = std::pow(10.0, -static_cast<double>(sigma_text.size() - sigma_text.find('.') - 1));
  EXPECT_NEAR(sigma_v, 3.0 * a->value * a->value * a->sigma, 0.5 * unit + 1.0e-3 * sigma_v) << *volume;
  // The atom line: "Si   0.12500(   0) ... 0.425( 49) ...", B in the
  // decimals that show its deviation, the deviation rounded.
  const auto atom = std::find_if(sum.begin(), sum.end(), [](const std::string& l) { return starts_with(l, " Si  "); });
  ASSERT_NE(atom, sum.end());
  EXPECT_EQ(atom->find('*'), std::string::npos) << *atom;
  std::vector<std::string> pairs;
  for (std::size_t at = atom->find('('); at != std::string::npos; at = atom->find('(', at + 1)) {
    std::size_t start = atom->rfind(' ', at);
    pairs.push_back(atom->substr(start + 1, atom->find(')', at) - start));
  }
  ASSERT_EQ(pairs.size(), 5u) << *atom;
  const std::string& b_text = pairs[3];
  const std::string value = b_text.substr(0, b_text.find('('));
  const int decimals = static_cast<int>(value.size() - value.find('.') - 1);
  const long long esd = std::stoll(b_text.substr(b_text.find('(') + 1));
  EXPECT_GT(esd, 0) << *atom;
  // Rounded at the value's last decimal, as the value is (0.425( 49) for
  // 0.42503 +/- 0.04877).
  EXPECT_EQ(esd, std::llround(b->sigma * std::pow(10.0, decimals))) << *atom;
  EXPECT_NEAR(std::stod(value), b->value, 0.5 * std::pow(10.0, -decimals) + 1.0e-7) << *atom;
}

}  // namespace
