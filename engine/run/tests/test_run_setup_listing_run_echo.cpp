// The run-level echo of the set-up: the search counts and their refusals,
// the linear restraints, the side files and the run-summary block, and the
// echo of options, instruments, cycles, background points, excluded regions
// and scattering data with the values it settles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

// Steps 7 and 8 of the set-up.
void run_level_echo() {
  // The order matters for the checks below: the restraints are listed before the options heading,
  // and a Program_Stop thrown by the first call leaves the second one unrun.
  Echo_Search_Counts_And_Restraints();
  Echo_Options_And_Keyword_Block();
}

// Two patterns with every flag of the keyword block set apart.
void two_pattern_run() {
  // The first four characters, COMM, do not reach the files: the block expects "TITL Two patterns"
  // and the symmetry file " Two patterns".
  Pcr_Title = "COMMTwo patterns";
  // This code is the stem of the side files, so the tests look for x.rpa and x.sym in the scratch
  // directory.
  Control_Code = "x";
  at1(Data_Codes, 1) = "d1";
  at1(Data_Codes, 2) = "d2";
  Dimension_Limits.NPATT = 2;
  // The text is 40 characters long with its four leading blanks, and the expected record keeps
  // those blanks and adds 30 more behind, which makes a field of 70.
  Date_Time_Text = "    Date: 05/03/2024  Time: 09:07:03.123";
  Run_Flags_Type& f = Run_Flags;
  // Rpa = 1 is what makes the run write x.rpa; the tests that set it back to 0 find no such file
  // or do not read it. These flags belong to the run, so the columns taken from them, such as MAT,
  // NLIN and JCIL, repeat the same value in the rows of both patterns.
  f.Nph = 2, f.Dum = 1, f.Ias = 0, f.Nre = 0, f.Cry = 0, f.Mat = 1, f.Pcr = 1, f.NLI = 0, f.Rpa = 1, f.Sym = 0, f.Sho = 0;
  Pattern_Flags_Type& a = Pattern_Slot(1);
  a.Job = 0, a.Npr = 7, a.Nba = 2, a.Nex = 1, a.Nsc = 0, a.Nor = 0;
  a.Iwg = 0, a.Ilo = 0, a.Res = 0, a.Ste = 0, a.Uni = 0, a.Cor = 0;
  a.Ipr = 2, a.Ppl = 2, a.Ioc = 1, a.Ls1 = 0, a.Ls2 = 0, a.Ls3 = 1, a.Prf = 1;
  a.Ins = 10, a.Hkl = 0, a.Fou = 0, a.Ana = 0;
  Pattern_Flags_Type& b = Pattern_Slot(2);
  // Each field of the second pattern differs from that of the first, for example Nba 5 against 2
  // and Ins 12 against 10, so a row filled from the wrong pattern fails the comparison.
  b.Job = 1, b.Npr = 5, b.Nba = 5, b.Nex = 0, b.Nsc = -2, b.Nor = 1;
  b.Iwg = 1, b.Ilo = -1, b.Res = 3, b.Ste = 2, b.Uni = 1, b.Cor = 1;
  b.Ipr = 0, b.Ppl = 0, b.Ioc = 0, b.Ls1 = 1, b.Ls2 = 4, b.Ls3 = 0, b.Prf = 3;
  b.Ins = 12, b.Hkl = 5, b.Fou = 2, b.Ana = 1;
}

std::vector<std::string> expected_block() {
  // The comparison is exact, trailing blanks included. Each data file code fills 512 characters,
  // so "d1" is followed by 510 blanks. After the single GLB1 row of the run, each REM heading is
  // followed by one row per pattern. The output flags come twice: first in the wide OUT1 and OUT2
  // rows, then split over the narrower OUT1, OUT2 and OUT3 rows.
  return {"TITL Two patterns",
          "FILES => PCR-file : x",
          "FILES => DAT-files: d1" + std::string(510, ' ') + "d2" + std::string(510, ' '),
          "DATE & TIME     Date: 05/03/2024  Time: 09:07:03.123" + std::string(30, ' '),
          "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ",
          "GLB1     2       1       0       0       0",
          "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI",
          "GLB1     0       7       2       1       0       0",
          "GLB1     1       5       5       0      -2       1",
          "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ",
          "GLB2     0       0       0       0       0       0",
          "GLB2     1      -1       3       2       1       1",
          "REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF",
          "OUT1    2     2     1     1     1     0     0     1     0     1",
          "OUT1    0     0     0     1     1     1     4     0     0     3",
          "REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly",
          "OUT2   10     1     0     0     0     0     0",
          "OUT2   12     1     0     5     2     0     1",
          "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ",
          "OUT1    1     1     0     1     0     0",
          "REM    IOT   IPL   IPC  LST1  LST2  LST3  ",
          "OUT2    2     2     1     0     0     1",
          "OUT2    0     0     0     1     4     0",
          "REM  PL_PRF INSTR  JLKH JFOU  IANALY",
          "OUT3    1    10     0     0     0",
          "OUT3    3    12     5     2     1"};
}

// Two set-ups in one directory must leave two complete blocks in x.rpa, because the second run
// adds to the file instead of replacing it.
TEST(RunSetupSearchCounts, RunSummaryBlockIsAppendedOncePerRun) {
  Engine_Test_State state;
  Scratch_Directory dir;
  two_pattern_run();
  {
    // The redirects hold what is written to units 7 and 8 as text for as long as they are in
    // scope. The inner block ends them before the second run sets up its own pair.
    fio::Unit_Redirect listing(7), summary(8);
    run_level_echo();
    // With no search and no linear restraints the first step adds nothing, so the listing holds
    // just the options heading between two blank lines. The keyword block goes to x.rpa and must
    // not show up here.
    EXPECT_EQ(text_lines(listing.output()), (std::vector<std::string>{"", " ==> INPUT/OUTPUT OPTIONS:", ""}));
    // Unit 2 is the one behind x.rpa. It is closed so that the records are on disk when the file
    // is read, and so that the next run has to open the existing file again.
    fio::close_unit(2);
  }
  EXPECT_EQ(file_lines(dir.path() / "x.rpa"), expected_block());
  {
    fio::Unit_Redirect listing(7), summary(8);
    run_level_echo();
    fio::close_unit(2);
  }
  // The expected file is the same block twice in a row, with no separator between the two.
  std::vector<std::string> twice = expected_block();
  const std::vector<std::string> once = expected_block();
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(file_lines(dir.path() / "x.rpa"), twice);
  // Sym is 0 in this run, so no symmetry file may be created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.sym"));
}

// Checks the wrapping of the data file record, which holds at most twenty codes before it
// continues on the next line.
TEST(RunSetupSearchCounts, DataFileCodesTwentyToARecord) {
  Engine_Test_State state;
  Scratch_Directory dir;
  two_pattern_run();
  // 21 is the smallest number of patterns that needs a second record. Patterns 3 to 21 get a code
  // but no flags here, so the checks stay within the first five records and leave the rows per
  // pattern alone.
  Dimension_Limits.NPATT = 21;
  for (int n = 1; n <= 21; ++n) at1(Data_Codes, n) = "d" + std::to_string(n);
  {
    fio::Unit_Redirect listing(7), summary(8);
    run_level_echo();
    fio::close_unit(2);
  }
  const std::vector<std::string> lines = file_lines(dir.path() / "x.rpa");
  ASSERT_GE(lines.size(), 5u);
  std::string first = "FILES => DAT-files: ";
  // The full record is 20 characters of heading plus 20 fields of 512, that is 10260 characters.
  for (int n = 1; n <= 20; ++n) first += tlvr::text::pad_to("d" + std::to_string(n), 512);
  EXPECT_EQ(lines[2], first);
  // The continuation record carries the padded code alone, without the FILES heading.
  EXPECT_EQ(lines[3], tlvr::text::pad_to("d21", 512));
  // The date record comes directly after the continuation, which shows that no empty record is
  // written after the last code.
  EXPECT_EQ(lines[4].substr(0, 12), "DATE & TIME ");
}

// Both values of Sym create x.sym, but the title goes in for 1 alone; for 2 the file exists and is
// empty.
TEST(RunSetupSearchCounts, SymmetryFileTitleOnlyForSym1) {
  for (int sym : {1, 2}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    two_pattern_run();
    // With Rpa off and Sym on, the two side files are shown to depend on separate flags.
    Run_Flags.Rpa = 0;
    Run_Flags.Sym = sym;
    {
      fio::Unit_Redirect listing(7), summary(8);
      run_level_echo();
      // Unit 3 is the one behind x.sym; closing it puts the title on disk before the file is read.
      fio::close_unit(3);
    }
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "x.sym")) << sym;
    EXPECT_EQ(file_lines(dir.path() / "x.sym"),
              sym == 1 ? std::vector<std::string>{" Two patterns"} : std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.rpa"));
  }
}

// Covers the searches chosen by Cry: 2 and -2 for Montecarlo, 3 and -3 for Simulated Annealing. A
// search with Nre = 0 stops the run with a message box, while a positive count is listed and the
// set-up goes on.
TEST(RunSetupSearchCounts, SearchesWithNothingToVaryAreRefused) {
  struct Case {
    int cry, nre;
    std::string stop;  // empty: no stop
    std::string count_line;
    bool restraints_listed;
  };
  // The sign of Cry decides whether the count line is written: 3 prints "a number of   0
  // parameters" and -3 prints nothing, though both stop. The place of the stop differs as well.
  // Montecarlo stops before the restraints are listed, Simulated Annealing after them, which is
  // why the flag is false in the first two cases and true in the next two.
  const Case cases[] = {
      {2, 0, "Montecarlo search for 0 parameters???", " => Montecarlo search for a number of   0 parameters", false},
      {-2, 0, "Montecarlo search for 0 parameters???", "", false},
      {3, 0, "Simulated Annealing for 0 parameters???", " => Simulated Annealing for a number of   0 parameters", true},
      {-3, 0, "Simulated Annealing for 0 parameters???", "", true},
      {2, 3, "", " => Montecarlo search for a number of   3 parameters", true},
      {3, 12, "", " => Simulated Annealing for a number of  12 parameters", true},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    two_pattern_run();
    Run_Flags.Rpa = 0;
    Run_Flags.Cry = c.cry;
    Run_Flags.Nre = c.nre;
    Run_Flags.NLI = 1;
    // One restraint is enough to make its heading appear, so the heading tells how far the step
    // came before it stopped. The fields are name, number of coefficients, value, deviation,
    // coefficients and parameter numbers.
    Linear_Restraints.push_back({"sum", 1, 0.0f, 0.001f, {1.0f}, {1}});
    fio::Unit_Redirect listing(7), summary(8);
    if (c.stop.empty()) {
      run_level_echo();
      EXPECT_TRUE(Recorded_Messages.boxes.empty()) << c.cry;
    } else {
      // The refusal is recorded as a single message box with its stop mark set, and the stop then
      // arrives as an exception. The redirects were built outside this call, so the text written
      // before the throw can still be read below.
      EXPECT_THROW(run_level_echo(), Program_Stop) << c.cry;
      ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
      EXPECT_EQ(Recorded_Messages.boxes[0].text, c.stop);
      EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
    }
    const std::vector<std::string> lines = text_lines(listing.output());
    if (!c.count_line.empty()) {
      EXPECT_TRUE(has_line(lines, c.count_line)) << c.cry;
      // The count line goes to both units, the listing and the summary.
      EXPECT_TRUE(has_line(text_lines(summary.output()), c.count_line)) << c.cry;
    } else {
      EXPECT_FALSE(has_text(lines, "parameters")) << c.cry;
    }
    EXPECT_EQ(has_line(lines, " ==>  GLOBAL LINEAR RESTRAINTS"), c.restraints_listed) << c.cry;
    // The options heading belongs to what follows the search check, so it must be missing from
    // each run that was stopped.
    EXPECT_EQ(has_line(lines, " ==> INPUT/OUTPUT OPTIONS:"), c.stop.empty()) << c.cry;
  }
}

// Fixes the complete text of the restraint listing, including its order: heading, number of
// restraints, then a name line and a formula line for each restraint.
TEST(RunSetupSearchCounts, RestraintLinesEndWithArrowValueAndDeviation) {
  Engine_Test_State state;
  Scratch_Directory dir;
  two_pattern_run();
  Run_Flags.Rpa = 0;
  // This count has to agree with the number of restraints stored just below; the listing prints it
  // as "A set of  2".
  Run_Flags.NLI = 2;
  Linear_Restraints.push_back({"sum1", 1, 0.25f, 0.01f, {1.5f}, {12}});
  // A negative coefficient keeps its sign behind the joining plus, so the terms 1 and -1 read
  // "1.0000 * Par(  1) + -1.0000 * Par(  2)".
  Linear_Restraints.push_back({"diff", 2, 0.0f, 0.001f, {1.0f, -1.0f}, {1, 2}});
  fio::Unit_Redirect listing(7), summary(8);
  run_level_echo();
  const std::vector<std::string> expected = {"",
                                             " ==>  GLOBAL LINEAR RESTRAINTS",
                                             "",
                                             " =>  A set of  2 linear restraints have been provided:",
                                             "    Restraint named: sum1     with   1 coefficients",
                                             "  1.5000 * Par( 12) ->   0.25000+/-   0.01000",
                                             "    Restraint named: diff     with   2 coefficients",
                                             "  1.0000 * Par(  1) + -1.0000 * Par(  2) ->   0.00000+/-   0.00100",
                                             "",
                                             " ==> INPUT/OUTPUT OPTIONS:",
                                             ""};
  EXPECT_EQ(text_lines(listing.output()), expected);
  // Unlike the search count, the restraints go to the listing alone.
  EXPECT_TRUE(summary.output().empty());
}

// One powder pattern of X-rays with two phases and no output options.
void one_pattern_run() {
  Dimension_Limits.NPATT = 1;
  Run_Flags.Nph = 2;
  Run_Flags.Pcr = 0;
  Pattern_Flags_Type& p = Pattern_Slot(1);
  p.Job = 0, p.Ioc = 0, p.Prf = 0, p.Ins = 10;
  // Five cycles are requested so that a reduction to one can be told from a count that was left as
  // it was.
  Refinement_Control.NCY = 5;
}

// Checks when the requested number of cycles is replaced by one, which depends on the job of the
// pattern and on Cry.
TEST(RunSetupOptionsEcho, CyclesAreOneForCalculationsAndSearches) {
  struct Case {
    int job, cry, ncy;
  };
  // Jobs 2 and -3 reduce 5 cycles to 1, while 0, 1, -1, 4 and -4 keep them. With job 0, Cry 2 and
  // 3 also reduce them, but Cry 1 and -2 do not, so here the sign of Cry counts.
  const Case cases[] = {{0, 0, 5}, {1, 0, 5}, {-4, 0, 5}, {4, 0, 5}, {2, 0, 1}, {-3, 0, 1}, {-1, 0, 5},
                        {0, 2, 1}, {0, 3, 1}, {0, -2, 5}, {0, 1, 5}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    one_pattern_run();
    Pattern_Slot(1).Job = c.job;
    Run_Flags.Cry = c.cry;
    fio::Unit_Redirect listing(7), summary(8);
    Echo_Output_Options_And_Instrument();
    // The echo stores the settled number back into Refinement_Control, so code that runs
    // afterwards works with 1 and not with the 5 that was asked for.
    EXPECT_EQ(Refinement_Control.NCY, c.ncy) << c.job << " " << c.cry;
    EXPECT_TRUE(has_line(text_lines(listing.output()), fio::fmt("(A,I4)", " => Number of cycles: ", c.ncy)));
  }
}

// Compares a run without a search (Cry 0) with a Montecarlo search (Cry 2), which leaves out the
// factors for phases and patterns and the convergence limit.
TEST(RunSetupOptionsEcho, RelaxationFactorsAndConvergenceByCry) {
  for (int cry : {0, 2}) {
    Engine_Test_State state;
    one_pattern_run();
    Run_Flags.Cry = cry;
    // Only the coordinate factor is changed. The 1.00 expected for the others is what the fresh
    // test state holds, so a factor printed under the wrong label shows up as 0.50.
    Refinement_Control.R_at = 0.5f;
    fio::Unit_Redirect listing(7), summary(8);
    Echo_Output_Options_And_Instrument();
    const std::vector<std::string> lines = text_lines(listing.output());
    EXPECT_TRUE(has_line(lines, " => Relaxation factors ==>    for coordinates:  0.50"));
    EXPECT_TRUE(has_line(lines, " => for anisotropic temperature factors:  1.00"));
    // Each factor labelled by what it moves: R_pr the parameters of the
    // phases (the cell and the scale among them), R_gl those of the
    // patterns (the zero among them).
    EXPECT_EQ(has_line(lines, " => for the parameters of the phases (scale, cell, widths, shape, asymmetry, preferred"
                              " orientation, strain, size, propagation vectors, domains):  1.00"),
              cry == 0);
    EXPECT_EQ(has_line(lines, " => for the parameters of the patterns (zero, instrument, wavelength, background):  1.00"),
              cry == 0);
    EXPECT_EQ(has_line(lines, " => EPS-value for convergence:    0.1"), cry == 0);
    // The count of varied parameters closes the listing for both values of Cry.
    EXPECT_EQ(lines.back(), " => Number of Least-Squares parameters varied:     0");
  }
}

// Checks two decisions of the echo: a single phase has no merged reflection list, and the Ins code
// either names a data format or is reported as invalid.
TEST(RunSetupOptionsEcho, OnePhaseDropsTheMergedListAndFormatsAreNamed) {
  for (int phases : {1, 2}) {
    Engine_Test_State state;
    one_pattern_run();
    Run_Flags.Nph = phases;
    Pattern_Slot(1).Ls3 = 1;
    fio::Unit_Redirect listing(7), summary(8);
    Echo_Output_Options_And_Instrument();
    // The flag itself is cleared for one phase, not just left out of the listing, so a later
    // reader of Ls3 sees 0 as well. With two phases it stays 1.
    EXPECT_EQ(Pattern_Slot(1).Ls3, phases == 1 ? 0 : 1);
    const std::vector<std::string> lines = text_lines(listing.output());
    EXPECT_EQ(has_line(lines, " => Print merged reflection list"), phases == 2);
    EXPECT_TRUE(has_line(lines, " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:  1"));
  }
  // A fresh state removes what the loop has left behind before the invalid code is tried.
  Engine_Test_State state;
  one_pattern_run();
  Pattern_Slot(1).Ins = 13;
  fio::Unit_Redirect listing(7), summary(8);
  Echo_Output_Options_And_Instrument();
  // An unknown Ins such as 13 names no format in the listing. The message goes to the summary, and
  // the echo returns without stopping the run.
  EXPECT_FALSE(has_text(text_lines(listing.output()), "for pattern:"));
  EXPECT_TRUE(has_line(text_lines(summary.output()), " => Invalid instr parameter for pattern:  1"));
}

// Sets each optional value of the instrument block to something other than a default, so that all
// of its lines are printed, and checks which unit gets which line.
TEST(RunSetupOptionsEcho, InstrumentLinesOfAConstantWavelengthPattern) {
  Engine_Test_State state;
  one_pattern_run();
  Pattern_Flags_Type& p = Pattern_Slot(1);
  // The second weight, 0.5, is what appears as the Alpha2/Alpha1 ratio, and the Lambda2_Uvw flag
  // brings the line about separate U,V,W parameters.
  p.Ins = 4, p.Lambda = {1.5406f, 1.5444f}, p.Lambda_Weight = {1.0f, 0.5f}, p.Lambda2_Uvw = true;
  p.Cthm = 0.8f, p.Rpolarz = 0.1f, p.AsyLim = 40.0f, p.MuR = {0.5f, 0.5f}, p.Iabscor = 2, p.Wdt = 8.0f;
  fio::Unit_Redirect listing(7), summary(8);
  Echo_Output_Options_And_Instrument();
  const std::vector<std::string> expected_both = {"",
                                                  " => Data in BNBL(Synchrotron) format for pattern:  1",
                                                  " => Wavelengths:  1.54060 1.54440",
                                                  " => Cos(Monochromator angle)=   0.8000",
                                                  " => Polarization=   0.1000",
                                                  " => Absorption correction (AC), muR-eff =   0.5000  0.5000",
                                                  " => AC : Cylinder Debye-Scherrer (Hewat formula)",
                                                  " => Base of peaks: 2.0*HW*    8.00"};
  // The summary is compared as a whole, so it must not hold the three lines searched for in the
  // listing below.
  EXPECT_EQ(text_lines(summary.output()), expected_both);
  const std::vector<std::string> lines = text_lines(listing.output());
  for (const std::string& l : {std::string(" => Alpha2/Alpha1 ratio:   0.5000"),
                               std::string(" => Different U,V,W parameters for Lambda(2) will be read"),
                               std::string(" => Asymmetry correction for angles lower than   40.000 degrees")})
    EXPECT_TRUE(has_line(lines, l)) << l;
}

// Background points inside an excluded region cannot be refined, so the echo sets their codes to
// zero. Two overlapping regions are used to show that the message is repeated for each region that
// holds the point.
TEST(RunSetupOptionsEcho, BackgroundPointsInExcludedRegionsAreFixedOncePerRegion) {
  Engine_Test_State state;
  one_pattern_run();
  Pattern_Flags_Type& p = Pattern_Slot(1);
  p.Nba = 6;
  p.Nex = 2;
  const float positions[] = {10.0f, 30.0f, 35.0f, 50.0f, 60.0f, 70.0f};
  for (int k = 1; k <= 6; ++k) {
    // A background point is spread over two stores: its position in Background_Points, its height
    // and code in the global parameters at Background_Slot_Offset + k. Point 2, for example, has
    // position 30, height 102 and code 22.
    Background_Points.Background_Position(k, 1) = positions[k - 1];
    Global_Parameters.Global_Value(Background_Slot_Offset + k, 1) = 100.0f + static_cast<float>(k);
    Global_Parameters.Global_Code(Background_Slot_Offset + k, 1) = 11.0f * static_cast<float>(k);
  }
  // The region 34 to 36 lies within 30 to 40. The point at 30 sits exactly on the lower limit and
  // counts as excluded; the point at 35 is in both regions and is reported twice.
  Background_Points.Excluded_Low(1, 1) = 30.0f, Background_Points.Excluded_High(1, 1) = 40.0f;
  Background_Points.Excluded_Low(2, 1) = 34.0f, Background_Points.Excluded_High(2, 1) = 36.0f;
  fio::Unit_Redirect listing(7), summary(8);
  Echo_Output_Options_And_Instrument();
  const std::vector<std::string> lines = text_lines(listing.output());
  const auto start = std::find(lines.begin(), lines.end(), " => Background ==> ");
  ASSERT_NE(start, lines.end());
  // The table still shows the codes 22 and 33 of the two excluded points, because it is printed
  // before they are cleared. The messages come region by region: 30 and 35 for the first, then 35
  // again for the second.
  const std::vector<std::string> expected = {
      " => Background ==> ",
      "    Position   Intensity",
      "       10.00      101.00       11.00",
      "       30.00      102.00       22.00",
      "       35.00      103.00       33.00",
      "       50.00      104.00       44.00",
      "       60.00      105.00       55.00",
      "       70.00      106.00       66.00",
      "",
      " ",
      " => Background height fixed to      102.00 at point (in excluded region):        30.00",
      " => Background height fixed to      103.00 at point (in excluded region):        35.00",
      " => Background height fixed to      103.00 at point (in excluded region):        35.00",
      "",
      " => Excluded regions for Pattern#  1",
      "    From     to",
      "     30.0000     40.0000",
      "     34.0000     36.0000",
      ""};
  EXPECT_EQ(std::vector<std::string>(start, start + static_cast<long>(expected.size())), expected);
  // Points 2 and 3 end with code 0, which holds them fixed; the other four keep 11 times their
  // number.
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(Global_Parameters.Global_Code(Background_Slot_Offset + k, 1),
              k == 2 || k == 3 ? 0.0f : 11.0f * static_cast<float>(k));
}

// Follows the scattering data entered by the user through the echo, which rewrites some of the
// stored entries according to the radiation and also picks the heading and the form of the list.
TEST(RunSetupOptionsEcho, ScatteringDataFollowTheRadiation) {
  struct Case {
    int job, nsc;
    int type2;          // entry made type 2, 0 for none
    std::string first;  // first line of the block
    std::string name;   // symbol of entry 1 after the echo
    float dfp;          // Value1 of entry 1 after the echo
    float coefficient;  // first coefficient of entry 1 after the echo
  };
  // With job 1 the symbols stay in capitals and the first coefficient is cleared, unless an entry
  // of type 2 turns the block into scattering factors. With jobs 0 and 4 the symbols become lower
  // case. Job 4 also clears Value1, so 0.9 becomes 0, but keeps the coefficient 2.
  const Case cases[] = {
      {1, 2, 0, " => Scattering lengths (real & imaginary parts) ==>", "FE", 0.9f, 0.0f},
      {1, 2, 2, " => Scattering factors ==>", "FE", 0.9f, 2.0f},
      {0, 2, 0, " => Scattering factors ==>", "fe", 0.9f, 2.0f},
      {4, 2, 0, " => Scattering factors ==>", "fe", 0.0f, 2.0f},
      {0, -2, 0, " => Scattering factors ==>", "fe", 0.9f, 2.0f},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    one_pattern_run();
    Pattern_Flags_Type& p = Pattern_Slot(1);
    p.Job = c.job;
    p.Nsc = c.nsc;
    for (int i = 1; i <= 2; ++i) {
      Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(i, 1);
      e.Symbol = i == 1 ? "FE" : "O";
      e.Value1 = 0.9f;
      e.Value2 = 0.1f;
      e.Type = i == c.type2 ? 2 : 0;
      // The 2.0 serves as a marker: afterwards it shows whether an entry was kept, cleared to 0 or
      // replaced by values from a table.
      e.Table_Y[0] = 2.0f;
      e.Table_X[0] = 0.5f;
      e.Count = 1;
    }
    fio::Unit_Redirect listing(7), summary(8);
    Echo_Output_Options_And_Instrument();
    const std::vector<std::string> lines = text_lines(listing.output());
    EXPECT_TRUE(has_line(lines, c.first)) << c.job << " " << c.nsc;
    const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(1, 1);
    EXPECT_EQ(e.Symbol, c.name);
    EXPECT_EQ(e.Value1, c.dfp);
    EXPECT_EQ(e.Table_Y[0], c.coefficient);
    // A species of type 2 is completed from the X-ray table.
    if (c.type2 != 0) {
      EXPECT_EQ(Additional_Scattering.Entry(c.type2, 1).Symbol, "o");
      EXPECT_NE(Additional_Scattering.Entry(c.type2, 1).Table_Y[0], 2.0f);
    }
    // A negative Nsc means that the entry is a table to interpolate, so its one point is listed as
    // the pair 0.5 and 2.0. A positive Nsc lists the same array as coefficients.
    if (c.nsc < 0) {
      EXPECT_TRUE(has_line(lines, "     *(Tables for Linear Interpolation)*"));
      EXPECT_TRUE(has_line(lines, " => For fe   Dfp=  0.900000 Dfpp=  0.100000"));
      EXPECT_TRUE(has_line(lines, "       0.50000       2.00000"));
    } else if (c.first == " => Scattering factors ==>") {
      EXPECT_TRUE(has_text(lines, "    Coefficients:   2.000000  0.000000"));
    } else {
      EXPECT_TRUE(has_line(lines, "    For FE     0.900000  0.100000"));
    }
    EXPECT_EQ(has_text(lines, "Mott formula"), c.job == 4);
    // The three tables are released at the end of each case, so that the next one does not start
    // with those loaded here.
    tlvr::scattering_chemistry::free_element_table();
    tlvr::scattering_chemistry::free_dispersion_table();
    tlvr::scattering_chemistry::free_xray_ff_table();
  }
}

}  // namespace
