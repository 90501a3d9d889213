// The final output: the order of its steps on a small two-pattern run, the
// rule that chooses between the control file and code.new, and the counting
// weights of patterns whose data file gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace tlvr::engine {
namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using namespace test_support;

// A run of `npatt` measured patterns of five points and two phases of a
// cubic cell, every phase in every pattern with 3 and 2 reflections; YC = i,
// background 10, Y = 20 + i. The listing and the summary are open; nothing
// asks for a file.
void small_run(int npatt) {
  Control_Code = "x";
  Allocate_Data_Patterns(npatt, 8);
  Profile_Parameters = Profile_Parameters_Type(npatt);
  Open_Run_File(2, 0, 0);
  if (npatt > 1) Open_Run_File(1000, 0, 0);
  Run_Flags.Nph = 2;
  Run_Flags.Pcr = 0;
  Refinement_Control.Chi2 = 1.0f;
  Refinement_Control.Current_Global_Chi2 = 1.0f;
  for (int p = 1; p <= npatt; ++p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    s.Job = 0;
    s.Prf = 0;
    at1(Measured_Patterns, p).NPTS = 5;
    s.Lambda = {1.54056f, 1.54439f};
    for (int i = 1; i <= 5; ++i) {
      Pattern_Points.TXV(i, p) = 10.0f + static_cast<float>(i);
      Pattern_Points.YC(i, p) = static_cast<float>(i);
      Pattern_Points.BK(i, p) = 10.0f;
      Pattern_Points.Y(i, p) = 20.0f + static_cast<float>(i);
    }
    for (int ph = 1; ph <= 2; ++ph) {
      Phase_Pattern(ph, p).Contribution = 1;
      Phase_Reflection_Count(ph, p) = 4 - ph;
      // A cubic cell of 5 A: the updated control file holds no cell its
      // reader would refuse.
      for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(ph, k, p) = k <= 3 ? 5.0f : 90.0f;
    }
  }
  at1(Phase_Flags, 2).Jbt = 1;
  // Their groups' symbols: the reader of the updated control file builds
  // each group from its symbol.
  for (int ph = 1; ph <= 2; ++ph) at1(Phase_Symmetry, ph).Space_Group_Symbol = "P m -3 m";
}

class FinalOutput : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(FinalOutput, StepsComeInTheirOrderWithTheFilesOfEachPattern) {
  small_run(2);
  Run_Flags.Pcr = 1;
  Run_Flags.Mat = 1;
  Run_Flags.Refined_Parameter_Count = 2;
  Run_Flags.Rpa = 1;
  Open_Run_File(4, 0, 0);
  Pattern_Slot(1).Ppl = 2;
  Pattern_Slot(1).Anm = -1;  // the reference of pattern 2's anomalous differences
  Pattern_Slot(2).Anm = 1;
  Pattern_Slot(1).Ipr = -1;
  Pattern_Slot(1).Prf = 3;
  Pattern_Slot(1).Ana = 1;
  Pattern_Slot(2).Prf = 1;
  Pattern_Slot(2).Fou = 2;
  Pattern_Slot(2).Ipr = 2;
  // Phase 2 is purely magnetic and shares the scene file of phase 1.
  at1(Phase_Commands, 1).Phase_Name = "iron magph2 host";
  at1(Phase_Symmetry, 1).Space_Group_Symbol = "P 1";
  at1(Phase_Symmetry, 2).Space_Group_Symbol.clear();  // its magnetic CIF names no parent group

  // Two refined parameters correlated at 90 %.
  for (int m = 1; m <= 2; ++m)
    for (int n = 1; n <= 2; ++n) Parameter_Vector.RJAC(m, n) = m == n ? 1.0f : 0.9f;
  Parameter_Vector.NAMPAR(1) = "Scale_ph1_pat1";
  Parameter_Vector.NAMPAR(2) = "Zero_pat1";

  at1(Spr_File_Names, 1) = "x_1";
  Final_Output(16, List_Atom_Masses);

  // The magnetic CIF of phase 2, written in the pass of pattern 1 only.
  EXPECT_TRUE(has_line(file_lines("x2.mcif"), "_parent_space_group.name_H-M  \"\""));
  // One scene file: phase 1's, with the magnetic block of phase 2 at its end;
  // the SHELX file of pattern 2.
  const std::vector<std::string> scene = file_lines("x1.pxt");
  EXPECT_EQ(std::count(scene.begin(), scene.end(), "{"), 1);
  EXPECT_EQ(scene.empty() ? std::string() : scene.back(), "}");
  // The anomalous differences of pattern 2 against pattern 1, the
  // profile-contribution file of pattern 1 (no profile-matching phase: no
  // points) and the contribution of each phase to pattern 2.
  EXPECT_EQ(file_lines("x_21.pgf").size(), 25u + 3u * (11u + 5u) + 1u);
  EXPECT_EQ(file_lines("x_1.spr"), (std::vector<std::string>{"! Npoi  Neff x-unit", "     0     0     0",
                                                             file_lines("x_1.spr").at(2),
                                                             file_lines("x_1.spr").at(3)}));
  EXPECT_FALSE(file_lines("x1_2.sub").empty());
  EXPECT_FALSE(file_lines("x2_2.sub").empty());
  EXPECT_FALSE(fs::exists("x2.pxt"));
  EXPECT_TRUE(fs::exists("x.ins"));
  EXPECT_FALSE(fio::is_unit_open(1));
  EXPECT_FALSE(fio::is_unit_open(2));
  // The background file of pattern 1, the analysis of its refinement in the
  // summary.
  EXPECT_FALSE(file_lines("x_1.bac").empty());
  EXPECT_FALSE(fs::exists("x_2.bac"));
  fio::close_unit(8);
  EXPECT_TRUE(has_text(file_lines("x.sum"), "ANALYSIS OF THE REFINEMENT FOR PATTERN #  1"));
  EXPECT_FALSE(has_text(file_lines("x.sum"), "ANALYSIS OF THE REFINEMENT FOR PATTERN #  2"));
  // Each pattern has its profile file; YC now includes the background.
  EXPECT_FALSE(file_lines("x_1.prf").empty());
  EXPECT_FALSE(file_lines("x_2.prf").empty());
  EXPECT_EQ(Pattern_Points.YC(1, 1), 11.0f);
  // The listing: the correlations, the final parameters, the limits report
  // last; the .rpa file ends with its rule.
  fio::close_unit(7);
  const std::vector<std::string> listing = file_lines("x.out");
  const auto at = [&](const std::string& part) {
    for (std::size_t k = 0; k < listing.size(); ++k)
      if (listing[k].find(part) != std::string::npos) return static_cast<long>(k);
    return -1L;
  };
  EXPECT_LT(-1L, at(" => Parameters with Correlation greater that 50% ==>"));
  EXPECT_LT(at(" => Parameters with Correlation greater that 50% ==>"), at(" Pattern#  1 Phase No:   1"));
  EXPECT_LT(at(" Pattern#  1 Phase No:   1"), at("BRAGG R-Factors and weight fractions for Pattern #  1"));
  EXPECT_LT(at("BRAGG R-Factors and weight fractions for Pattern #  1"), at(" Pattern#  2 Phase No:   2"));
  EXPECT_LT(at(" Pattern#  2 Phase No:   2"), at("BRAGG R-Factors and weight fractions for Pattern #  2"));
  EXPECT_LT(at("BRAGG R-Factors and weight fractions for Pattern #  2"), at(" SYMBOLIC NAMES AND FINAL VALUES"));
  EXPECT_LT(at(" SYMBOLIC NAMES AND FINAL VALUES"), at(" => Total approximate array memory"));
  // The limits report is last, but for what is said of the control file,
  // which is written after every other output.
  auto last = listing.rbegin();
  while (last != listing.rend() && last->starts_with(" => The control file ")) ++last;
  ASSERT_NE(last, listing.rend());
  EXPECT_EQ(last->substr(0, 14), "    NSOL    = ");
  EXPECT_EQ(file_lines("x.rpa").back(), std::string(80, '-'));
  // Y of a measured pattern keeps its observed values; BK its background.
  EXPECT_EQ(Pattern_Points.Y(1, 1), 21.0f);
  EXPECT_EQ(Pattern_Points.BK(1, 2), 10.0f);
}

TEST_F(FinalOutput, OnePatternRunsNameTheirFilesWithoutSuffix) {
  small_run(1);
  Pattern_Slot(1).Prf = 3;
  Final_Output(16, List_Atom_Masses);
  EXPECT_TRUE(fs::exists("x.prf"));
  EXPECT_FALSE(fs::exists("x_1.prf"));
  EXPECT_FALSE(fio::is_unit_open(17));
}

TEST_F(FinalOutput, SearchRunsPassOnlyTheFirstPatternAndCloseItsResolutionBlock) {
  small_run(2);
  Run_Flags.Cry = 2;
  for (int p = 1; p <= 2; ++p) {
    Pattern_Slot(p).Uni = 1;
    Pattern_Slot(p).Prf = 3;
  }
  Pattern_Slot(1).Pattern_Refined = 0;  // the pass starts at pattern 2
  Final_Output(16, List_Atom_Masses);
  fio::flush_unit(7);
  EXPECT_FALSE(has_text(file_lines("x.out"), "BRAGG R-Factors and weight fractions for Pattern #"));
  EXPECT_FALSE(fs::exists("x_2.prf"));
  // The resolution table: its header, the block of pattern 2 with its end
  // lines, none of pattern 1.
  const std::vector<std::string> irf = file_lines("x_tof.irf");
  ASSERT_EQ(irf.size(), 2u + 11u + 2u);
  EXPECT_EQ(irf[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  EXPECT_EQ(irf[2], "! ----------------------------------------------------  Bank 2");
  EXPECT_FALSE(has_text(irf, "Bank 1"));
  EXPECT_EQ(irf.back(), "END");
}

// The resolution table is named after the run's code: runs of two control
// files in one folder keep a table each, and the name is one of the run's
// outputs, so that an input of that name stops the run before it is written.
TEST_F(FinalOutput, ResolutionTableOfEachRunIsNamedAfterItsCode) {
  for (const std::string code : {"x", "y"}) {
    small_run(1);
    Control_Code = code;
    Run_Flags.Cry = 2;
    Pattern_Slot(1).Uni = 1;
    Pattern_Slot(1).Res = 0;
    Final_Output(16, List_Atom_Masses);
    fio::close_unit(7);
    fio::close_unit(8);
    const std::vector<std::string> names = Run_Output_Names(1, Exports_Tof_Resolution(1));
    EXPECT_NE(std::find(names.begin(), names.end(), code + "_tof.irf"), names.end()) << code;
    // A run with a resolution file (Res 5) writes no table, so it may read
    // the completed table of an earlier run under that name.
    Pattern_Slot(1).Res = 5;
    const std::vector<std::string> without_table = Run_Output_Names(1, Exports_Tof_Resolution(1));
    EXPECT_EQ(std::find(without_table.begin(), without_table.end(), code + "_tof.irf"), without_table.end()) << code;
  }
  for (const char* name : {"x_tof.irf", "y_tof.irf"}) {
    const std::vector<std::string> irf = file_lines(name);
    ASSERT_FALSE(irf.empty()) << name;
    EXPECT_EQ(irf[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)") << name;
    EXPECT_EQ(irf.back(), "END") << name;
  }
  EXPECT_FALSE(fs::exists("TOF_irf_file.irf"));
}

// The control file is written last: a stop on the way keeps it as it was,
// and the refined parameters go to x.new, the screen naming the output that
// failed: the profile file, or the background file written before the text
// of the control file is composed.
TEST_F(FinalOutput, FileThatCannotBeOpenedStopsTheRunAndKeepsTheControlFile) {
  struct Case {
    const char* output;
    int prf, ppl;
    const char* named;  // the file the stop names
  };
  const Case cases[] = {{"x.prf", 3, 0, "x.prf"}, {"x.bac", 0, 2, "x.bac"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Engine_Test_State fresh;
    Scratch_Directory here;
    small_run(1);
    at1(Data_Codes, 1) = "x";
    Run_Flags.Pcr = 1;
    Pattern_Slot(1).Prf = c.prf;
    Pattern_Slot(1).Ppl = c.ppl;
    write_file("x.pcr", {"the control file as it was read"});
    fs::create_directories(std::string(c.output) + "/inside");
    EXPECT_NE(Run_Until_Stop([] { Final_Output(16, List_Atom_Masses); }), 0);
    // The phases of the small run have no reflections: their warnings come
    // first and do not stop; the last box is the stop naming the file.
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    for (std::size_t i = 0; i + 1 < Recorded_Messages.boxes.size(); ++i)
      EXPECT_EQ(Recorded_Messages.boxes[i].stop, 0) << Recorded_Messages.boxes[i].text;
    EXPECT_NE(Recorded_Messages.boxes.back().text.find(c.named), std::string::npos);
    EXPECT_EQ(Recorded_Messages.boxes.back().stop, 1);
    EXPECT_EQ(file_lines("x.pcr"), std::vector<std::string>{"the control file as it was read"});
    EXPECT_FALSE(file_lines("x.new").empty());
    EXPECT_TRUE(has_line(Recorded_Messages.screen,
                         message_boxes::scroll_line_text(" => The output " + std::string(c.named) +
                                                         " could not be written: the control file x.pcr is kept as "
                                                         "it was; the refined parameters are in x.new")));
  }
}

// An output whose write fails (the full device behind its name) fails the
// run; the control file, written last, is then kept as it was and the
// refined parameters go to x.new. Without the fault the control file is
// rewritten.
TEST_F(FinalOutput, AnOutputThatCannotBeWrittenKeepsTheControlFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::vector<std::string> read = {"the control file as it was read"};
  for (const std::string full : {"x.prf", "x.out", "x.sum", ""}) {
    SCOPED_TRACE(full.empty() ? "every output written" : full + " on a full disk");
    Engine_Test_State fresh;
    Scratch_Directory here;
    write_file("x.pcr", read);
    if (!full.empty()) fs::create_symlink("/dev/full", full);
    small_run(1);
    Run_Flags.Pcr = 1;
    Pattern_Slot(1).Prf = 3;
    Final_Output(16, List_Atom_Masses);
    const std::string kept = " => The output " + full + " could not be written whole: the control file x.pcr is kept "
                             "as it was; the refined parameters are in x.new";
    EXPECT_EQ(has_line(Recorded_Messages.screen, message_boxes::scroll_line_text(kept)), !full.empty());
    if (full.empty()) {
      EXPECT_NE(file_lines("x.pcr"), read);
      EXPECT_FALSE(fs::exists("x.new"));
      continue;
    }
    EXPECT_EQ(file_lines("x.pcr"), read);
    EXPECT_FALSE(file_lines("x.new").empty());
    fio::close_unit(7);
    fio::close_unit(8);
    EXPECT_TRUE(Report_Failed_Writes());
    EXPECT_TRUE(Run_Failed);
  }
}

// ---------------------------------------------------------- the save rule

TEST_F(FinalOutput, SaveRuleChoosesBetweenTheControlFileAndNew) {
  struct Case {
    std::string name;
    int pcr, cry, sequential;
    bool calculated, diverged;
    float reference, final_chi2;
    std::string written;  // "pcr", "new" or "" for none
    bool warning;
  };
  const float below = std::nextafter(12.0f, 0.0f);
  const std::vector<Case> cases = {
      {"Pcr 0 keeps the file whatever the chi2", 0, 0, 0, false, false, 10.0f, 50.0f, "", false},
      {"exactly 1.2 times the reference diverts", 1, 0, 0, false, false, 10.0f, 12.0f, "new", true},
      {"slightly below rewrites", 1, 0, 0, false, false, 10.0f, below, "pcr", false},
      {"sequential mode rewrites", 1, 0, 1, false, false, 10.0f, 50.0f, "pcr", false},
      {"Monte Carlo rewrites", 1, 2, 0, false, false, 10.0f, 50.0f, "pcr", false},
      {"annealing rewrites", 1, -3, 0, false, false, 10.0f, 50.0f, "pcr", false},
      {"a calculated pattern rewrites", 1, 0, 0, true, false, 10.0f, 50.0f, "pcr", false},
      {"Pcr 2 writes new without warning", 2, 0, 0, false, false, 10.0f, 50.0f, "new", false},
      // Without a chi2 comment the reference is the chi2 of cycle 1. A
      // diverged run is said to be one, whether or not it also ended 1.2
      // times worse; Pcr 2 writes new whatever the run did.
      {"a diverged run goes to new", 1, 0, 0, false, true, 10.0f, 11.0f, "new", true},
      {"a diverged run that ended worse goes to new", 1, 0, 0, false, true, 10.0f, 50.0f, "new", true},
      {"a diverged run of Pcr 2 writes new without warning", 2, 0, 0, false, true, 10.0f, 50.0f, "new", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    Scratch_Directory here;
    small_run(1);
    Run_Flags.Pcr = c.pcr;
    Run_Flags.Cry = c.cry;
    Sequential_Mode = c.sequential;
    Refinement_Control.Current_Global_Chi2 = c.reference;
    Refinement_Control.Chi2 = c.final_chi2;
    Refinement_Control.Run_Diverged = c.diverged;
    Save_Refined_Parameters(c.calculated);
    // The text is written last, after the run's other outputs.
    EXPECT_FALSE(fs::exists("x.pcr"));
    EXPECT_FALSE(fs::exists("x.new"));
    Write_Saved_Parameters();
    EXPECT_EQ(fs::exists("x.pcr"), c.written == "pcr");
    EXPECT_EQ(fs::exists("x.new"), c.written == "new");
    const auto shown = [](std::string_view text) {
      return has_line(Recorded_Messages.screen, message_boxes::scroll_line_text(text));
    };
    EXPECT_EQ(shown(" W A R N I N G! "), c.warning);
    // The reason given is the rule that held: the divergence, the final
    // chi2 of 1.2 times the reference or more, or both.
    const bool worse = 5.0 * c.final_chi2 >= 6.0 * c.reference;
    EXPECT_EQ(shown(" Current parameters not saved to the current PCR file: the refinement diverged "),
              c.warning && c.diverged);
    EXPECT_EQ(shown(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) "),
              c.warning && worse);
    EXPECT_EQ(shown(" Current parameters are saved in a file of extension NEW "), c.warning);
    if (c.warning) {
      EXPECT_EQ(Run_Flags.Pcr, 2);
    }
    EXPECT_FALSE(Run_Failed);
  }
}

TEST_F(FinalOutput, NewFileThatCannotBeCreatedFailsTheRunAndTheOutputGoesOn) {
  small_run(1);
  Run_Flags.Pcr = 2;
  fs::create_directories("x.new/inside");
  Final_Output(16, List_Atom_Masses);
  EXPECT_TRUE(Run_Failed);
  EXPECT_FALSE(Error_Flag);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "x.new"));
  // No box but the warnings of phases without reflections in the range.
  for (const Recorded_Box& box : Recorded_Messages.boxes) EXPECT_EQ(box.text, no_observed_intensity_text);
  // The control file is written after the limits report, which ends the
  // listing before the error.
  fio::close_unit(7);
  const std::vector<std::string> listing = file_lines("x.out");
  ASSERT_GE(listing.size(), 2u);
  EXPECT_EQ(listing.back(), " => Error opening file: x.new (the refined parameters were not saved)");
  EXPECT_EQ(listing[listing.size() - 2].substr(0, 14), "    NSOL    = ");
}

// ------------------------------------------------------ counting weights

TEST_F(FinalOutput, CountingWeightsRescaleTheProfileOrLeaveItWhole) {
  struct Case {
    std::string name;
    std::vector<std::string> file;  // empty: no data file
    std::vector<float> yc, var, y;  // the first three points at the profile file
    std::string message;
  };
  // Seven points: five pairs on the first line, two on the second.
  const std::vector<std::string> head = {"h1", "h2", "h3", "h4", "10.0 0.1 10.6"};
  const std::string first_line = "     1       100     2       200     3       300     4       400     5       500";
  std::vector<std::string> whole = head, short_file = head;
  whole.push_back(first_line);
  whole.push_back("     6       600     7       700");
  short_file.push_back(first_line);
  const std::vector<float> yc0 = {11, 12, 13}, var0 = {0, 0, 0}, y0 = {21, 22, 23};
  const std::vector<Case> cases = {
      {"the weights scale YC by weight over their mean", whole, {2.75f, 6, 9.75f}, {1, 2, 3}, {100, 200, 300}, ""},
      {"a short file changes nothing", short_file, yc0, var0, y0,
       " => Reading of counting weights stopped at line 7 of a.dat (profile not rescaled)"},
      {"a missing file changes nothing", {}, yc0, var0, y0,
       " => Error opening the file of counting weights: a.dat (profile not rescaled)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    Scratch_Directory here;
    small_run(1);
    Pattern_Slot(1).Prf = 3;
    Pattern_Slot(1).Ins = -11;
    at1(Measured_Patterns, 1).NPTS = 7;
    if (!c.file.empty()) write_file("a.dat", c.file);
    Final_Output(16, List_Atom_Masses);
    std::vector<float> yc, var, y;
    for (int i = 1; i <= 3; ++i) {
      yc.push_back(Pattern_Points.YC(i, 1));
      var.push_back(Pattern_Points.VAR(i, 1));
      y.push_back(Pattern_Points.Y(i, 1));
    }
    EXPECT_EQ(yc, c.yc);
    EXPECT_EQ(var, c.var);
    EXPECT_EQ(y, c.y);
    if (!c.message.empty()) {
      EXPECT_TRUE(has_line(Recorded_Messages.screen, c.message));
    }
  }
}

}  // namespace
}  // namespace tlvr::engine
