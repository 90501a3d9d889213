// The console engine on a refinement made to diverge, as a user meets one: a
// silicon pattern of our own (Cu Ka1, 20 to 80 degrees) refined with a second
// phase, aluminium, whose every peak lies in an excluded region or beyond the
// range, its scale 100 times that of silicon and refined with its mixing, W
// and cell. Its parameters act on the data only through peak tails; the fit
// is carried off within a few cycles. The run warns of the phase, says that
// a cycle raised chi2, never declares convergence on a worse fit, ends as
// the failure it is, and keeps the control file as it was, saying that it
// does so because the run diverged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// Silicon and aluminium under Cu Ka1; {nex} excluded regions ({excluded}),
// the codewords of the zero, the silicon scale and the aluminium scale,
// mixing, W and cell given as values.
const std::string two_phase_pcr = R"(Silicon with an aluminium phase whose peaks are all excluded
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   2   0   {nex}   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   50.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.040000    80.0000   0.000   0.000
{excluded}      {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.00000   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  (Polynomial of 6th degree)
   120.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
)" + silicon_atoms + R"(!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale1}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale1}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0
     0.000     0.000     0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000
   0.00000   0.00000   0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)" + aluminium_atoms + R"(!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale2}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale2}     {c_shape2}     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0
     0.000     0.000     {c_w2}      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   4.049500   4.049500   4.049500  90.000000  90.000000  90.000000
   {c_a2}   {c_a2}   {c_a2}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// Aluminium's (111) at 38.5, (200) at 44.7, (220) at 65.1 and (311) at 78.2
// degrees each in a region 0.3 degrees either side; (222) at 82.4 beyond
// the range. No silicon peak is near one.
const std::string aluminium_excluded = R"(! Excluded regions (LowT  HighT) for Pattern#  1
    38.150    38.800
    44.400    45.050
    64.800    65.400
    77.900    78.560
)";

// The warning of a run whose values go to code.new, before its reason.
const std::string not_saved = " =>  Current parameters not saved to the current PCR file: ";

bool has_text(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(ConsoleDivergence, AnExcludedPhaseRefinedFromAScaleFarOffIsSaidToDiverge) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc",
                    filled(two_phase_pcr, {{"job", "2"},
                                           {"nex", "0"},
                                           {"excluded", ""},
                                           {"ncy", " 1"},
                                           {"refined", "0"},
                                           {"c_zero", " 0.0"},
                                           {"scale1", "0.0050"},
                                           {"c_scale1", " 0.000"},
                                           {"scale2", "0.0000"},
                                           {"c_scale2", " 0.000"},
                                           {"c_shape2", "0.000"},
                                           {"c_w2", "0.000"},
                                           {"c_a2", "0.00000"}}),
                    "si.dat", "43");
  const std::string pcr = filled(two_phase_pcr, {{"job", "0"},
                                                 {"nex", "4"},
                                                 {"excluded", aluminium_excluded},
                                                 {"ncy", "20"},
                                                 {"refined", "6"},
                                                 {"c_zero", "11.0"},
                                                 {"scale1", "0.0045"},
                                                 {"c_scale1", "21.000"},
                                                 {"scale2", "1.0000"},
                                                 {"c_scale2", "31.000"},
                                                 {"c_shape2", "41.000"},
                                                 {"c_w2", "61.000"},
                                                 {"c_a2", "51.00000"}});
  dir.write("al.pcr", pcr);
  const Program_Result run = dir.start(px2k, {"al", "si.dat"});
  const Lines screen = run.lines();
  const Listing out = listing_of(dir.run() / "al.out");

  // The phase whose peaks nothing observes is named before its parameters
  // carry the fit away.
  const std::string unobserved =
      " => WARNING: no peak of phase 2 lies on the observed points of pattern 1 (all are excluded or out of range)";
  EXPECT_TRUE(screen_has_prefix(run, unobserved)) << run.output;
  EXPECT_TRUE(out.has(unobserved));
  // Its cell, which nothing observed holds, shrinks in the shifts of cycle 6
  // until the phase has no reflection in the range: the reflection list
  // follows the cell, and the run diverged, said on the screen and in the
  // listing; no cycle is declared converged.
  const std::string lost =
      " => The refinement diverged: after the shifts of cycle 6 phase 2 has no reflection in the range of pattern 1";
  EXPECT_TRUE(screen_has_prefix(run, lost)) << run.output;
  EXPECT_TRUE(out.has(lost));
  // A cycle that makes the fit worse is said, from what to what: the chi2 it
  // compares is that of the pattern's points, which each cycle's
  // reliability factors give (to three digits): "from X in cycle a to Y in
  // cycle b".
  const std::string rose = " => WARNING: the global Chi2 of all non-excluded points rose from ";
  std::vector<double> fit;
  for (const std::string& line : screen)
    if (starts_with(line, " => R-Factors:")) fit.push_back(numbers_in(line.substr(line.find("Chi2:") + 5)).at(0));
  for (const std::string& line : screen) {
    if (!starts_with(line, rose)) continue;
    const std::vector<double> v = numbers_in(line.substr(rose.size()));
    ASSERT_GE(v.size(), 2u) << line;
    const std::size_t from = line.find(" in cycle "), to = line.find(" in cycle ", from + 1);
    const int a = std::stoi(line.substr(from + 10)), b = std::stoi(line.substr(to + 10));
    ASSERT_TRUE(a >= 1 && b > a && static_cast<std::size_t>(b) <= fit.size()) << line;
    EXPECT_NEAR(v[0], fit[static_cast<std::size_t>(a - 1)], 0.006 * v[0]) << line;
    EXPECT_NEAR(v[1], fit[static_cast<std::size_t>(b - 1)], 0.006 * v[1]) << line;
  }
  EXPECT_FALSE(screen_has_prefix(run, " => Convergence reached at this CYCLE")) << run.output;
  EXPECT_FALSE(out.has(" =>  Convergence reached at this CYCLE !!!!"));
  // The mixing of aluminium, which nothing observed holds, goes outside its
  // range, and is said to.
  EXPECT_TRUE(screen_has_prefix(run, " => WARNING: after the shifts of cycle ")) << run.output;
  // The run is a failure, and says so.
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(has_text(screen, "WARNING: Abnormal end, final calculations and writing...")) << run.output;
  EXPECT_FALSE(has_text(screen, " Normal end, final calculations and writing..."));
  // The control file the user wrote is kept as it was, for the reason that
  // holds: the divergence.
  EXPECT_EQ(file_text(dir.run() / "al.pcr"), pcr);
  EXPECT_TRUE(screen_has_prefix(run, not_saved + "the refinement diverged")) << run.output;
  // The shifts and values of the cycles that carry the fit away are written
  // whole, however large, on the screen and in the listing.
  EXPECT_EQ(lines_with_stars(screen), Lines{});
  EXPECT_EQ(lines_with_stars(out.lines), Lines{});
}

// The Chi2 a control file names judges the run while it describes the
// file's parameters: a rerun of the demo's rewritten file begins at it and
// says nothing of it. A named Chi2 that no longer describes them (1.0 put
// into the demo, which starts from a = 5.425; the rewritten file with its
// B then fixed at 1.5, as a user edits it) gives way to the
// run's own first cycle, and the screen says so: the run, better at its end
// than at its start though above 1.2 times the Chi2 named, saves its values
// in the control file, not in silicon.new.
TEST(ConsoleDivergence, TheChi2AFileNamesJudgesTheRunWhileItDescribesTheFile) {
  const std::string replaced_note = " => The Chi2 the control file names (";
  struct Case {
    const char* what;
    bool said;
  };
  for (const Case c : {Case{"the rewritten file run again", false}, Case{"a Chi2 of 1.0 put into the demo", true},
                       Case{"the rewritten file with its B fixed at 1.5", true}}) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    std::string pcr = file_text(demo_dir / "silicon.pcr");
    if (std::string(c.what) == "a Chi2 of 1.0 put into the demo") {
      pcr.insert(pcr.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =      1.0000\n");
    } else {
      dir.write("silicon.pcr", pcr);
      const Program_Result first = dir.start(px2k, {"silicon"});
      ASSERT_EQ(first.status, 0) << first.output;
      pcr = file_text(dir.run() / "silicon.pcr");
      ASSERT_GT(named_chi2(dir.run() / "silicon.pcr"), 0.0);
      if (std::string(c.what) == "the rewritten file with its B fixed at 1.5") {
        // B of silicon (the last parameter, 9) fixed at 1.5.
        const Lines lines = lines_of(pcr);
        const auto atom = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return starts_with(l, "Si     SI "); });
        ASSERT_NE(atom, lines.end());
        const int at = static_cast<int>(atom - lines.begin()) + 1;
        pcr = with_field(with_field(pcr, at, 6, "1.50000"), at + 1, 4, "0.00");
        pcr = replaced(pcr, "      9    !Number of refined parameters", "      8    !Number of refined parameters");
      }
    }
    dir.write("silicon.pcr", pcr);
    const double named = named_chi2(dir.run() / "silicon.pcr");
    const Program_Result run = dir.start(px2k, {"silicon"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!")) << run.output;
    EXPECT_EQ(screen_has_prefix(run, replaced_note), c.said) << run.output;
    EXPECT_EQ(has_text(run.lines(), "is not that of its parameters (cycle 1: "), c.said) << run.output;
    EXPECT_FALSE(screen_has_prefix(run, not_saved)) << run.output;
    EXPECT_FALSE(fs::exists(dir.run() / "silicon.new"));
    if (!c.said) continue;
    EXPECT_NE(file_text(dir.run() / "silicon.pcr"), pcr) << "the refined values are saved";
    EXPECT_GT(named_chi2(dir.run() / "silicon.pcr"), 1.2 * named) << "the run ends above 1.2 times the Chi2 named";
  }
}

// The demo with every shift relaxed by 1.9, stopped by NCY: the run is
// judged, as it saves them, on the parameters its last shifts made,
// calculated once more. Stopped after 4 cycles those are 10 % above the
// lowest chi2 of the run (cycle 3): a normal end, saved. After 5 they are
// 83 % above it, though the chi2 of cycle 5 itself is only 10 % above:
// diverged, not saved, a failure.
TEST(ConsoleDivergence, ARunStoppedByNcyIsJudgedOnTheParametersItSaves) {
  struct Case {
    const char* ncy;
    bool diverged;
  };
  for (const Case& c : {Case{"  4", false}, Case{"  5", true}}) {
    SCOPED_TRACE(c.ncy);
    const Program_Directory dir;
    std::string pcr = replaced(file_text(demo_dir / "silicon.pcr"), " 20  0.10  1.00  1.00  1.00  1.00",
                               std::string(c.ncy) + "  0.10  1.90  1.90  1.90  1.90");
    dir.write("silicon.pcr", pcr);
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    const Program_Result run = dir.start(px2k, {"silicon"});
    EXPECT_EQ(run.status != 0, c.diverged) << run.output;
    const std::string rose = " => The refinement diverged: the global Chi2 of all non-excluded points rose from ";
    EXPECT_EQ(screen_has_prefix(run, rose), c.diverged) << run.output;
    if (c.diverged) {
      EXPECT_NE(run.output.find(" after the shifts of cycle 5 and did not come back"), std::string::npos) << run.output;
      EXPECT_TRUE(screen_has_prefix(run, not_saved + "the refinement diverged")) << run.output;
    }
    EXPECT_EQ(has_text(run.lines(), " Normal end, final calculations and writing..."), !c.diverged);
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr") == pcr, c.diverged);
    EXPECT_EQ(fs::exists(dir.run() / "silicon.new"), c.diverged);
  }
}

// The demo from a zero or a cell so far off that the shifts carry every
// peak beyond the pattern (the reflection list follows the parameters, so
// the pattern is then left no reflection in its range): the zero of 0.8
// degrees in the cycle whose
// shifts, small against the standard deviations that the lost peaks make
// huge, would have been a convergence, the cell a = 5.375 A in a later
// cycle, and in the last cycle of a run of as many; and from widths that
// start below zero at low angles, whose shifts leave them below zero at
// every reflection, or carry the cell off (the model the run keeps, that of
// the cycle before, has its cell and zero inside the pattern). Each is a
// divergence, said so with its cause: never "Convergence reached" or
// "Normal end", a status that is not that of a normal end, the control file
// kept as it was for that reason.
TEST(ConsoleDivergence, ShiftsThatCarryEveryPeakOffThePatternAreADivergence) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;
    const char* diverged;
  };
  const std::string cycles = " 20  0.10  1.00  1.00  1.00  1.00";
  const std::vector<Case> cases = {
      {"zero 0.8",
       {{"  0.00000   21.0  0.00000", "  0.80000   21.0  0.00000"}},
       " => The refinement diverged: after the shifts of cycle 2 no reflection reaches the points of pattern 1: it has "
       "no reflection in its range"},
      {"a = 5.375",
       {{"   5.425000   5.425000   5.425000", "   5.375000   5.375000   5.375000"}},
       " => The refinement diverged: after the shifts of cycle 5 no reflection reaches the points of pattern 1: it has "
       "no reflection in its range"},
      {"a = 5.375, five cycles",
       {{"   5.425000   5.425000   5.425000", "   5.375000   5.375000   5.375000"},
        {cycles, "  5  0.10  1.00  1.00  1.00  1.00"}},
       " => The refinement diverged: after the shifts of cycle 5 no reflection reaches the points of pattern 1: it has "
       "no reflection in its range"},
      {"U, V, W = -0.1, -0.01, 0.01",
       {{"   0.012000  -0.009000   0.007000", "  -0.100000  -0.010000   0.010000"}},
       " => The refinement diverged: after the shifts of cycle 1 no reflection reaches the points of pattern 1: the "
       "peak widths are below zero at every reflection on its points"},
      {"U, V, W = -1.374, 5.407, -3.818 to 80 degrees",
       {{"   0.012000  -0.009000   0.007000", "  -1.374000   5.407000  -3.818000"}, {"119.9500", " 80.0000"}},
       " => The refinement diverged: after the shifts of cycle 4 no reflection reaches the points of pattern 1: it has "
       "no reflection in its range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    std::string pcr = file_text(demo_dir / "silicon.pcr");
    for (const auto& [from, to] : c.changes) pcr = replaced(pcr, from, to);
    dir.write("silicon.pcr", pcr);
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    const Program_Result run = dir.start(px2k, {"silicon"});
    const Lines screen = run.lines();
    const Listing out = listing_of(dir.run() / "silicon.out");
    EXPECT_TRUE(screen_has_prefix(run, c.diverged)) << run.output;
    EXPECT_TRUE(out.has(c.diverged));
    EXPECT_FALSE(has_text(screen, "Convergence reached")) << run.output;
    EXPECT_FALSE(out.has(" =>  Convergence reached at this CYCLE !!!!"));
    EXPECT_FALSE(has_text(screen, " Normal end")) << run.output;
    EXPECT_TRUE(has_text(screen, "WARNING: Abnormal end, final calculations and writing...")) << run.output;
    EXPECT_FALSE(has_text(screen, "have you really reflections?")) << run.output;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), pcr);
    // The file is kept because the run diverged, which the screen says; the
    // chi2 fell over the cycles the run ends with, so the rule of a final
    // chi2 of 1.2 times the first is no reason given.
    EXPECT_TRUE(screen_has_prefix(run, not_saved + "the refinement diverged")) << run.output;
    EXPECT_FALSE(screen_has_prefix(run, not_saved + "final(Chi2) > 1.2*initial(Chi2)")) << run.output;
    EXPECT_EQ(lines_with_stars(screen), Lines{});
    EXPECT_EQ(lines_with_stars(out.lines), Lines{});
  }
}

// The demo from an input that leaves no peak on the points: widths below
// zero at every reflection, or a zero that leaves the range of the pattern
// without reflections. The run stops in its first cycle on its input, saying why, fails,
// and leaves the control file as it was.
TEST(ConsoleDivergence, AnInputThatLeavesNoPeakOnThePointsStopsSayingWhy) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"U, V, W = -1, 0, -1", "   0.012000  -0.009000   0.007000", "  -1.000000   0.000000  -1.000000",
       " => No reflection reaches the points of pattern 1: the peak widths are below zero at every reflection on its "
       "points"},
      {"zero 150", "  0.00000   21.0  0.00000", "150.00000   21.0  0.00000",
       " => No reflection reaches the points of pattern 1: it has no reflection in its range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Program_Directory dir;
    const std::string pcr = replaced(file_text(demo_dir / "silicon.pcr"), c.from, c.to);
    dir.write("silicon.pcr", pcr);
    fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
    const Program_Result run = dir.start(px2k, {"silicon"});
    EXPECT_TRUE(screen_has_prefix(run, c.why)) << run.output;
    EXPECT_TRUE(has_text(run.lines(), "NO REFLECTIONS FOUND -> Check your input data")) << run.output;
    EXPECT_FALSE(has_text(run.lines(), "Singular")) << run.output;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), pcr);
  }
}

}  // namespace
