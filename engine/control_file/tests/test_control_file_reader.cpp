// The reader's driver: its error texts, the debug listing, the order of its
// steps and what a step reads, the plot settings at its end, and that every
// reading starts from the same state whatever was read before.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <filesystem>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;
namespace detail = tlvr::engine::detail;
namespace fs = std::filesystem;

using ControlFileReader = Control_File_Test;

const std::string end_of_file = " => Non FATAL End of file !,  logical unit:    1";
std::string check_line(int n) { return " => Please check your input file at line: " + fio::fmt("(I6)", n) + " !"; }

std::vector<std::string> first_lines(const std::vector<std::string>& lines, std::size_t n) {
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST_F(ControlFileReader, ErrorsEndTheReadingWithTheirLines) {
  write_file("a.dat");
  struct Case {
    std::string name;
    std::vector<std::string> file;
    int code;
    std::vector<std::string> lines;
  };
  Single_File background;
  background.flags.Nba = 300;
  Single_File regions;
  regions.flags.Nex = 31;
  Single_File too_many_phases;
  too_many_phases.flags.Nph = 17;
  Single_File missing_irf;
  missing_irf.flags.Res = 1;
  missing_irf.after_flags = {"inst.irf"};
  Single_File cut_in_weights;
  cut_in_weights.flags.Iwg = 3;
  Single_File spr_name;
  spr_name.output.Ipr = -2;
  Single_File damaged;
  damaged.flags.Npr = 0;
  std::vector<std::string> damaged_lines = damaged.lines();
  damaged_lines[3] = "   0   5x  1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  std::vector<std::string> huge_integer = Single_File{}.lines();
  huge_integer[3] = "   0   99999999999   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  Single_File plot;
  plot.rest = {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "   5.000   60.000   2"};
  // Wavelengths no instrument gives.
  const auto with_wavelengths = [](const std::string& lambdas) {
    Single_File f;
    f.wavelengths = std::vector<std::string>{"! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR",
                                             lambdas + "  0.50000   40.000  8.0000  0.9100  0.0000   0.00   0.0000  0.0000"};
    return f.lines();
  };

  Multi_File missing_data;
  missing_data.npatt = npatt_line(1, "1");
  missing_data.patterns[0].data_file = "run12.dat";
  Multi_File two_backgrounds;
  two_backgrounds.patterns = {Pattern_Lines{.Nba = 300}, Pattern_Lines{.Nba = 5}};
  // Each limit error ends with the line of the pattern's flags.
  auto nba_lines = [](int line) {
    return std::vector<std::string>{"         Number of backg. points/pattern: 300",
                                    " Maximum Number of backg. points/pattern: 277", " Too many background points",
                                    " => Please check your input file at line: " + fio::fmt("(I6)", line) + " !"};
  };
  const std::vector<Case> cases = {
      {"empty file", {}, -2, {"  Error reading the *.PCR at the first line"}},
      {"missing data file", missing_data.lines(), 100, {" The data file: run12.dat does not exist! -> Pattern#  1"}},
      {"too many background points", background.lines(), 100, nba_lines(4)},
      {"too many background points in pattern 1 of 2", two_backgrounds.lines(), 100, nba_lines(8)},
      {"too many excluded regions",
       regions.lines(),
       100,
       {"          Number of excl. regions/pattern:   31", "  Maximum number of excl. regions/pattern:   30",
        " Too many excluded regions", " => Please check your input file at line:      4 !"}},
      {"file cut after the flag line",
       first_lines(Single_File{}.lines(), 4),
       -1,
       {end_of_file, " => The control file ends at line 4: a line of 17 integers was expected after it", check_line(5)}},
      {"81 patterns",
       {"COMM", npatt_line(81), "W_PAT"},
       100,
       {"         Number of patterns (NPATT):  81", " Maximum Number of patterns (NPATT):  80",
        " Wrong number of patterns", check_line(2)}},
      {"no pattern",
       {"COMM", npatt_line(0), "W_PAT"},
       100,
       {"         Number of patterns (NPATT):   0", " Maximum Number of patterns (NPATT):  80",
        " Wrong number of patterns", check_line(2)}},
      {"unreadable pattern count",
       {"COMM", "NPATT  two", "W_PAT"},
       100,
       {" The NPATT line gives no number of patterns: \"two\" is not an integer", check_line(2)}},
      {"file cut in the comments", {"COMM", "! a comment"}, -1, {end_of_file, check_line(3)}},
      {"file cut after the NPATT line", {"COMM", "! a comment", npatt_line(1)}, -1, {end_of_file, check_line(4)}},
      {"file cut in the weighting lines", first_lines(cut_in_weights.lines(), 4), -1, {end_of_file, check_line(5)}},
      {"file cut before a data-file name", first_lines(missing_data.lines(), 8), -1, {end_of_file, check_line(9)}},
      {"missing resolution file", missing_irf.lines(), 100, {" The IRF file: inst.irf does not exist! -> Pattern#  1"}},
      {"file cut before the resolution file",
       first_lines(missing_irf.lines(), 4),
       100,
       {" Error reading the name of resolution file of pattern   1"}},
      {"file cut before the profile-points file",
       first_lines(spr_name.lines(), 6),
       100,
       {" Error reading the name of *.spr file of pattern   1"}},
      {"17 phases",
       too_many_phases.lines(),
       100,
       {"         Number of phases:  17", " Maximum Number of phases:  16", " Wrong number of phases", check_line(4)}},
      {"a Lambda1 of 2147483648",
       with_wavelengths(" 2147483648 1.544390"),
       100,
       {" Lambda1 of pattern 1 (2.14748365E+09) is no wavelength an instrument gives",
        " => Give it in angstroms, above 0 and at most 100", check_line(8)}},
      {"a negative Lambda2",
       with_wavelengths(" 1.540560 -1.544390"),
       100,
       {" Lambda2 of pattern 1 (-1.54438996) is no wavelength an instrument gives",
        " => Give it in angstroms, 0 or above and at most 100", check_line(8)}},
      {"no Lambda1",
       with_wavelengths(" 0.0 1.544390"),
       100,
       {" Lambda1 of pattern 1 (0.00000000) is no wavelength an instrument gives",
        " => Give it in angstroms, above 0 and at most 100", check_line(8)}},
      {"pattern to plot beyond the patterns",
       plot.lines(),
       100,
       {"         Pattern to plot:   2", "      Number of patterns:   1", " Wrong pattern to plot",
        check_line(static_cast<int>(plot.lines().size()))}},
  };
  // Stored lines keep no trailing blanks.
  for (const Case& c : cases) {
    at1(Data_Codes, 1) = "x";
    EXPECT_EQ(read_control_file(c.file), c.code) << c.name;
    EXPECT_EQ(error_lines(), c.lines) << c.name;
    EXPECT_FALSE(detail::Debug_Listing_On()) << c.name;
  }

  // findfmt's own lines end with the line to check.
  EXPECT_GT(read_control_file(damaged_lines), 0);
  EXPECT_EQ(error_lines().back(), check_line(4));
  EXPECT_EQ(read_control_file(huge_integer), -101);
  EXPECT_EQ(error_lines().back(), check_line(4));
}

TEST_F(ControlFileReader, AFileCutOrDamagedAnywhereEndsWithAnErrorOrReads) {
  write_file("a.dat");
  write_file("b.dat");
  write_resolution_file("inst.irf");
  Multi_File file;
  file.npatt = npatt_line(2, "1   1");
  file.patterns = {Pattern_Lines{.Iwg = 3, .Ipr = -2}, Pattern_Lines{.Nba = -8, .Res = 1, .data_file = "b.dat"}};
  file.after_flags = {"WGHT  0.05 0 0 0 0 0.3 refine"};
  file.after_names = {"inst.irf"};
  file.after_output = {"points.spr"};
  file.rest = {"! Pattern to plot", "  5.0  60.0  2"};
  const std::vector<std::string> lines = file.lines();
  // Every line of a file may end it early; the last lines are optional.
  for (std::size_t n = 0; n <= lines.size(); ++n) {
    const int code = read_control_file(first_lines(lines, n));
    if (n < lines.size() - 2) {
      EXPECT_NE(code, 0) << n << " lines";
      EXPECT_GE(su::findfmt_messages.count, 1) << n << " lines";
    }
  }
  // Any line may hold anything.
  const std::vector<std::string> damage = {"", "-2147483648 -2147483648", "99999999999", "1e9999 ! x", "\t\t\t",
                                           "NPATT", "WGHT", "Pattern to plot", std::string(600, '7')};
  for (std::size_t k = 0; k < lines.size(); ++k)
    for (const std::string& d : damage) {
      std::vector<std::string> damaged = lines;
      damaged[k] = d;
      EXPECT_NO_THROW(read_control_file(damaged)) << "line " << k + 1 << ": " << d;
    }
}

TEST_F(ControlFileReader, ADebugListingHoldsEveryLineOnceInOrder) {
  Single_File file;
  file.title = "COMM a listing PRINT_Pcr";
  file.flags.Iwg = 3;
  file.after_flags = {"! weights", "WGHT  0.05 0 0 0 0 0.3 refine"};
  file.rest = {"! the end", "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "   5.000   60.000   1", "trailing line"};
  // The search for the VARY and FIX lines gives the cycle line back twice.
  const std::vector<std::string> lines = file.lines();
  ASSERT_EQ(read_control_file(lines), 0) << error_lines()[0];
  // The reading ends with the record after "Pattern to plot".
  const std::vector<std::string> read = first_lines(lines, lines.size() - 1);
  EXPECT_EQ(file_lines("debug_PCR.lst"), read);
  EXPECT_EQ(detail::Control_Line_Count(), static_cast<int>(read.size()));

  // Each reading replaces the listing; a title without the word writes none.
  Single_File second;
  second.title = "COMM print_pcr again";
  ASSERT_EQ(read_control_file(second.lines()), 0);
  EXPECT_EQ(file_lines("debug_PCR.lst"), second.lines());
  fs::remove("debug_PCR.lst");
  ASSERT_EQ(read_control_file(Single_File{}.lines()), 0);
  EXPECT_FALSE(fs::exists("debug_PCR.lst"));
}

TEST_F(ControlFileReader, LaterStepsInTheirOrder) {
  // The phase blocks, replaced, record what the steps before them read.
  write_file("a.dat");
  write_file("b.dat");
  write_resolution_file("inst.irf");
  std::vector<std::string> steps;
  const auto read_so_far = [] {
    return fio::fmt("(F8.4,F8.2,F8.3)", Pattern_Slot(2).Lambda[0], Pattern_Slot(2).Thmax,
                    Resolution_Table.W_inst(2, 2)) +
           " " + Additional_Scattering.Entry(1, 2).Symbol;
  };
  Read_Phase_Blocks_Override = [&] { steps.push_back("phases" + read_so_far()); };

  Multi_File two;
  two.npatt = npatt_line(2, "1   1");
  two.patterns = {Pattern_Lines{}, Pattern_Lines{.Nsc = 1, .Res = 1, .data_file = "b.dat"}};
  two.after_names = {"inst.irf"};
  ASSERT_EQ(read_control_file(two.lines()), 0) << error_lines()[0];
  EXPECT_EQ(steps, (std::vector<std::string>{"phases  1.5406  100.00   0.030 Fe"}));

  // A step that fails ends the reading there.
  steps.clear();
  write_resolution_file("inst.irf", {"  0.01  -0.02"});
  read_control_file(two.lines());
  EXPECT_TRUE(Error_Flag);
  EXPECT_TRUE(steps.empty());
  write_resolution_file("inst.irf");
  Read_Phase_Blocks_Override = [] { detail::Set_Reader_Error(100, {" a failing block "}); };
  EXPECT_EQ(read_control_file(two.lines()), 100);
  EXPECT_EQ(steps, std::vector<std::string>{});

  // The Laue block of a pattern is read at its place among the wavelength
  // lines.
  Read_Phase_Blocks_Override = no_phase_blocks;
  two.patterns[0].Uni = 10;
  ASSERT_EQ(read_control_file(two.lines()), 0) << error_lines()[0];
  EXPECT_EQ(at1(Laue_Patterns, 1).File_Names, std::vector<std::string>{"laue.int"});
  EXPECT_TRUE(at1(Laue_Patterns, 2).File_Names.empty());
}

TEST_F(ControlFileReader, StepsReadThroughTheLineReaderWithTrueLineNumbers) {
  // Comments and optional lines before a damaged cycle line are counted.
  Single_File file;
  file.wavelengths = wavelength_records(0);
  append(*file.wavelengths, {"! refined", "VARY zero", "  FIX backgd"});
  file.cycle = "   5  0.1O";
  const std::vector<std::string> lines = file.lines();
  const int cycle_line = static_cast<int>(std::find(lines.begin(), lines.end(), file.cycle) - lines.begin()) + 1;
  EXPECT_GT(read_control_file(lines), 0);
  EXPECT_EQ(error_lines().back(), check_line(cycle_line));
  EXPECT_EQ(at1(Vary_Fix_Lines, 1).Fix_Text, "  FIX backgd");
}

TEST_F(ControlFileReader, PlotSettingsAtTheEnd) {
  write_file("a.dat");
  write_file("b.dat");
  struct Case {
    std::string name;
    std::optional<int> plot_request;
    int ls2_first, ls2_second;
    std::vector<std::string> rest;
    int plot_pattern;
    std::array<float, 2> range;
    int ls2_first_after, ls2_second_after;
  };
  const std::vector<Case> cases = {
      {"interactive, pattern 2 redraws", 1, 1, 4, {}, 1, {10.0f, 100.0f}, 1, 4},
      {"interactive, no pattern redraws", 1, 1, 0, {}, 1, {10.0f, 100.0f}, 4, 0},
      {"not interactive", std::nullopt, 1, 0, {}, 1, {10.0f, 100.0f}, 1, 0},
      {"no live plot", std::nullopt, 0, 0, {}, 1, {10.0f, 100.0f}, 4, 0},
      {"pattern to plot",
       std::nullopt,
       1,
       0,
       {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", "  5.0  60.0  2"},
       2,
       {5.0f, 60.0f},
       1,
       4},
      // Pattern 0 is pattern 1, over the record's range (written back 0).
      {"pattern to plot 0", std::nullopt, 0, 1, {"! Pattern to plot", "  5.0  60.0  0"}, 1, {5.0f, 60.0f}, 4, 1},
      // The comment with no record after it: the plot of a file without it.
      {"no record after the comment", std::nullopt, 1, 1, {"! Pattern to plot"}, 1, {10.0f, 100.0f}, 1, 1},
  };
  for (const Case& c : cases) {
    Multi_File file;
    file.npatt = npatt_line(2, "1   1");
    file.patterns = {Pattern_Lines{.Ls2 = c.ls2_first}, Pattern_Lines{.data_file = "b.dat", .Ls2 = c.ls2_second}};
    file.rest = c.rest;
    ASSERT_EQ(read_control_file(file.lines(), c.plot_request), 0) << c.name << ": " << error_lines()[0];
    EXPECT_EQ(Run_Flags.Plot_Pattern, c.plot_pattern) << c.name;
    EXPECT_EQ(Run_Flags.Plot_Pattern_Read, c.name == "pattern to plot 0" ? 0 : c.plot_pattern) << c.name;
    EXPECT_EQ(Pattern_Slot(c.plot_pattern).Plot_Range, c.range) << c.name;
    EXPECT_EQ(Pattern_Slot(1).Ls2, c.ls2_first_after) << c.name;
    EXPECT_EQ(Pattern_Slot(2).Ls2, c.ls2_second_after) << c.name;
  }
}

// The plot record is read whole, as every data line: one cut short, with a
// value too many, a pattern that is no whole number, a repeat count or a
// star typed into a number is refused at its line, naming what it was read
// as, and nothing of it is taken.
TEST_F(ControlFileReader, APlotRecordThatDoesNotReadWholeIsRefusedAtItsLine) {
  write_file("a.dat");
  write_file("b.dat");
  struct Case {
    std::string record;
    std::string said;  // a line of the refusal
  };
  const std::vector<Case> cases = {
      {"  5.0", "ends after 1 value, where the plot line holds 3 values (2Th1/TOF1 2Th2/TOF2 Pattern)"},
      {"  5.0  60.0", "ends after 2 values, where the plot line holds 3 values"},
      {"  5.0  60.0  2  7", "holds 4 values, where the plot line holds 3 values"},
      {"  5.0  60.0  1.", "integer field found real"},
      {"  5.0  1*60.0  2", "invalid character in a numeric field"},
      {"  2*5.0  2", "the plot line"},
      {"  5.0  6x.0  2", "invalid character in a numeric field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Multi_File file;
    file.npatt = npatt_line(2, "1   1");
    file.patterns = {Pattern_Lines{}, Pattern_Lines{.data_file = "b.dat"}};
    file.rest = {"!  2Th1/TOF1    2Th2/TOF2  Pattern to plot", c.record};
    const std::vector<std::string> lines = file.lines();
    EXPECT_GT(read_control_file(lines), 0);
    const std::vector<std::string> said = error_lines();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), check_line(static_cast<int>(lines.size())));
    std::string all;
    for (const std::string& line : said) all += line + " ";
    EXPECT_NE(all.find(c.said), std::string::npos) << all;
    EXPECT_FALSE(Run_Flags.Plot_Line_Read);
  }
}

// Ls2 0 of the plotted pattern is taken as 4, and the listing says so, as
// the rewritten control file will show it, whichever front end reads it:
// the console engine (no plot request) and the windowed one (its plot
// request, which takes the first pattern's Ls2 as 4 first). An Ls2 of 4 is
// kept silently, and so is any other without the request.
TEST_F(ControlFileReader, LsTwoZeroOfThePlottedPatternIsFourAndTheListingSaysSo) {
  write_file("a.dat");
  const auto said = [](int ls2) {
    return " => Ls2 " + std::to_string(ls2) +
           " of the plotted pattern 1 is taken as 4 (the plot follows every cycle): the control file is rewritten "
           "with Ls2 4";
  };
  struct Case {
    int ls2;
    std::optional<int> plot_request;
    bool noted;
  };
  for (const Case& c : {Case{0, std::nullopt, true}, Case{1, std::nullopt, false}, Case{4, std::nullopt, false},
                        Case{0, 1, true}, Case{1, 1, true}, Case{4, 1, false}}) {
    SCOPED_TRACE("Ls2 " + std::to_string(c.ls2) + (c.plot_request ? " with the plot request" : ""));
    Multi_File file;
    file.patterns = {Pattern_Lines{.Ls2 = c.ls2}};
    tlvr::fortran_io::Unit_Redirect listing(7);
    ASSERT_EQ(read_control_file(file.lines(), c.plot_request), 0) << error_lines()[0];
    EXPECT_EQ(Pattern_Slot(1).Ls2, c.ls2 == 0 || c.plot_request ? 4 : c.ls2);
    EXPECT_EQ(listing.output().find(said(c.ls2)) != std::string::npos, c.noted) << listing.output();
    EXPECT_EQ(listing.output().find("is taken as 4") != std::string::npos, c.noted) << "said once at most";
  }
}

TEST_F(ControlFileReader, ClosingRulesOfASinglePattern) {
  // An integrated phase of a powder run has no live plot, which the plotted
  // pattern then gets back; a run of integrated data takes its reflections
  // as integrated intensities.
  Read_Phase_Blocks_Override = [] { Phase_Pattern(2, 1).Irf = 4; };
  Single_File powder;
  powder.flags.Nph = 2;
  powder.output.Ls2 = 1;
  ASSERT_EQ(read_control_file(powder.lines()), 0);
  EXPECT_EQ(Pattern_Slot(1).Ls2, 4);

  Read_Phase_Blocks_Override = no_phase_blocks;
  Single_File integrated;
  integrated.flags.Cry = 1;
  ASSERT_EQ(read_control_file(integrated.lines()), 0);
  EXPECT_EQ(Phase_Pattern(1, 1).Irf, 4);
}

// What a large file leaves that a small one does not set: four phases with
// atoms, restraints and named parameters, VARY and FIX lines, weights, a
// resolution file, live plots and a listing; then a simulated annealing.
void read_a_large_file() {
  write_file("a1.dat");
  write_file("a2.dat");
  write_file("a3.dat");
  write_resolution_file("inst.irf");
  Read_Phase_Blocks_Override = [] {
    for (int n = 1; n <= 4; ++n) {
      at1(Phase_Flags, n) = {.Nat = 2, .Dis = 3, .Ang = 1, .Jbt = n, .N_Domains = 2};
      for (int p = 1; p <= 3; ++p) Phase_Pattern(n, p) = {.Contribution = 1, .Irf = 2, .Npr = 7, .Jtyp = 1};
      at1(Atom_Parameters.Atom_Label, 2 * n) = "Fe" + std::to_string(n);
      Atom_Parameters.Atom_Value(2 * n, 5) = 1.0f;
      Atom_Parameters.Atom_Code(2 * n, 1) = 21.0f;
      Profile_Parameters.Profile_Value(n, 6, 3) = 0.04f;
      Profile_Parameters.Profile_Parameter_Name(n, 98) = "P_user";
      at1(Profile_Parameters.First_Free_Slot, n) = 98;
    }
    Run_Flags.Restraints_Present = true;
    Run_Flags.Domains_Present = true;
    Phase_Cell_Stored.fill(true);
    Parameter_Vector.NAMPAR(3) = "Cell_a_ph1";
    Reflection_Arrays.Code_ph(1, 1) = 3;
  };
  Multi_File large;
  large.title = "COMM large print_pcr";
  large.comments = {"! Current global Chi2 (Bragg contrib.) =      42.0"};
  large.npatt = npatt_line(3, "1   1   0");
  large.weights = "W_PAT  0.2  0.3  0.5";
  large.Nph = 4, large.Opt = 1;
  large.patterns = {Pattern_Lines{.Nba = 2, .Nex = 1, .Nsc = 2, .Iwg = 3, .data_file = "a1.dat", .Ls2 = 4},
                    Pattern_Lines{.Job = 1, .Res = 1, .data_file = "a2.dat"},
                    Pattern_Lines{.Uni = 1, .data_file = "a3.dat", .Ipr = -2}};
  large.after_flags = {"WGHT  0.05 0 0 0 0 0.3 refine"};
  large.after_names = {"inst.irf"};
  large.after_output = {"large.spr"};
  large.wavelengths = wavelength_records(0);
  append(*large.wavelengths, {"VARY backgd ratio", "FIX zero"});
  append(*large.wavelengths, wavelength_records(0));
  append(*large.wavelengths, {"VARY ratio"});
  append(*large.wavelengths, wavelength_records(1));
  append(*large.wavelengths, {"FIX zero"});
  large.rest = {"! Pattern to plot", "  2.0  90.0  3"};
  ASSERT_EQ(read_control_file(large.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Run_Flags.Plot_Pattern, 3);
  EXPECT_FLOAT_EQ(Pattern_Slot(2).W_PAT, 0.6f);
  // Then a simulated annealing over four phases.
  Read_Phase_Blocks_Override = no_phase_blocks;
  Single_File annealing;
  annealing.flags.Nph = 4;
  annealing.flags.Cry = 3;
  ASSERT_EQ(read_control_file(annealing.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Pattern_Points.Y.extent(1), 2);
}

TEST_F(ControlFileReader, AReadingAfterAnotherGivesTheStateOfAFreshProgram) {
  Single_File small;
  small.flags.Nph = 1;
  small.flags.Cry = 0;
  const auto read_small = [&] {
    Read_Phase_Blocks_Override = [] { at1(Phase_Flags, 1).Nat = 1; };
    ASSERT_EQ(read_control_file(small.lines()), 0) << error_lines()[0];
  };

  read_a_large_file();
  // The data file of pattern 1 is kept from one run to the next (the command
  // line gives it): a fresh program is given the same one.
  const std::string data_code = at1(Data_Codes, 1);
  const std::string data_extension = at1(Data_Extensions, 1);
  read_small();
  const Engine_State_Snapshot after_large = engine_state_snapshot();

  {
    Engine_Test_State fresh;
    Control_Code = "x";
    at1(Data_Codes, 1) = data_code;
    at1(Data_Extensions, 1) = data_extension;
    read_small();
    EXPECT_EQ(differences(after_large, engine_state_snapshot()), std::vector<std::string>{});
  }
}

}  // namespace
