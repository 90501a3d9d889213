// The run driver with its later stages replaced through their test
// overrides: the order of the stages, the listings' banners, dates and end
// lines, the fatal errors on the way, and the run timer.
#include <gtest/gtest.h>

#include <algorithm>  // count, find
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

// The control file x.pcr of a run with the given job flag: a single-pattern
// file, or for two patterns a multi-pattern file with its two data files,
// every pattern a calculation so that the set-up needs no data. Its
// first pattern redraws after every cycle only when the run asks for it (Ls2
// is 1 in the file). A powder refinement has a wavelength line.
void write_control_file(int cry, int npatt) {
  const std::string c = std::to_string(cry);
  const std::string wavelength = "  1.5406  1.5444  0.5  40.0  8.0  0.91  0.0  0.0  0.0  0.0";
  const std::vector<std::string> instrument = {"  0.0  0.0  0.0  0.0  0.0  0.0  1.5406  0.0  0",
                                               "  0.0  0.0  0.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0  0.0"};
  // A count other than 1 falls through to the two-pattern layout below, whatever its value, so a
  // third layout needs its own branch.
  if (npatt == 1) {
    std::vector<std::string> lines = {
        "COMM a control file",
        "   2   5   1   0   0   0   0   0   0   0   0   0   0   0   " + c + "   0   0   0   0",
        "   0   0   1   0   1   0   1   0   0   1   0   0   0   0   0   0   0"};
    // The optional lines test for exact values of the flag. Cry 0 adds the wavelength and
    // instrument lines, 2, 3 and 4 add their own controls, and 1 or a negative flag such as -3
    // adds nothing.
    if (cry == 0) lines.push_back(wavelength);
    lines.push_back("   5  0.1  1.0  1.0  1.0  1.0  10.0  0.05  100.0  0  0");
    lines.push_back("   0");
    if (cry == 0) lines.insert(lines.end(), instrument.begin(), instrument.end());
    // The search and single-crystal controls after the phase blocks.
    if (cry == 2) lines.push_back("  100  1  0  1");
    if (cry == 3) lines.insert(lines.end(), {"  10.0  0.9  0.1  90  5  0", "  100  1  0  1  0", "  0  0"});
    if (cry == 4) lines.push_back("  0.8  0  0  0.0  0.0  0");
    write_file("x.pcr", lines);
    return;
  }
  // The data files are named in the control file written next, so they have to exist before a run
  // reads it.
  write_file("a.dat");
  write_file("b.dat");
  write_file("x.pcr", {"COMM two patterns", "NPATT    2   1   1", "W_PAT  0.5  0.5",
                       "   1   0   0   0   " + c + "   0   0",
                       "   2   5   0   0   0   0   0   0   0   0   0   0   0   0",
                       "   2   5   0   0   0   0   0   0   0   0   0   0   0   0", "a.dat", "b.dat",
                       "   0   1   0   0   0   0", "   0   0   1   0   1   0   1   0   0   0   0",
                       "   0   0   1   0   1   0   1   0   0   0   0", wavelength, wavelength,
                       "   5  0.1  1.0  1.0  1.0  1.0", "  10.0  0.05  100.0  0  0", "  10.0  0.05  100.0  0  0",
                       "   0", instrument[0], instrument[1], instrument[2], instrument[0], instrument[1],
                       instrument[2]});
}

// What the phase block of the control file leaves, stood in: phase 1 in the
// space group P 1.
void read_phase_in_p1() {
  at1(Phase_Symmetry, 1).Space_Group_Symbol = "P 1";
  tlvr::crystallographic_symmetry::set_spacegroup("P 1", at1(Phase_Space_Group, 1));
}

// A run of x.pcr in a scratch directory, every stage recording its call (the
// reading where it reaches its pattern blocks, the set-up at its first step).
class RunDriver : public ::testing::Test {
 protected:
  // Besides googletest, the tests that loop over cases call this again after building a fresh
  // engine state, to put back the names, the control file and the overrides. It does not reset
  // stages, reader_interactive or lsq_status, so a loop that compares stages clears them itself.
  void SetUp() override {
    Control_Code = "x";
    at1(Data_Codes, 1) = "x";
    write_control_file(0, 1);
    // The flag is sampled here, during the reading. The file gives Ls2 as 1, so a 4 can only have
    // come from the argument of the run.
    Read_Phase_Blocks_Override = [this] {
      stages.push_back("read");
      read_phase_in_p1();
      reader_interactive = Pattern_Slot(1).Ls2 == 4;
    };
    // The observer is called with the number of a set-up step. Recording step 1 alone leaves one
    // "setup" entry however many steps follow.
    Setup_Step_Observer = [this](int step) {
      if (step == 1) stages.push_back("setup");
    };
    // The status goes back through the reference, and lsq_status is read at the time of the call,
    // so a test can choose the outcome after SetUp has installed this override.
    Run_Lsq_Cycles_Override = [this](int& status, int) {
      stages.push_back("lsq");
      status = lsq_status;
    };
    Simulated_Annealing_Override = [this](int, int) { stages.push_back("annealing"); };
    Monte_Carlo_Search_Override = [this](int) { stages.push_back("monte carlo"); };
    // The argument becomes part of the recorded name, so a test expecting "final output 16" checks
    // the slot count as well as the order.
    Final_Output_Override = [this](int slots) { stages.push_back("final output " + std::to_string(slots)); };
  }

  // Monotonic readings the run timer takes, in turn.
  void clock_readings(std::deque<double> readings) {
    // The closure owns its copy of the readings, and mutable lets it consume them. The last one is
    // kept and repeated, so a further call to the clock is harmless, but the list must hold at
    // least one reading.
    Monotonic_Clock_Source = [readings]() mutable {
      const double t = readings.front();
      if (readings.size() > 1) readings.pop_front();
      return t;
    };
  }

  Engine_Test_State state;
  Scratch_Directory dir;
  std::vector<std::string> stages;
  bool reader_interactive = false;  // the reading made pattern 1 redraw after every cycle
  int lsq_status = 0;
};

const std::string stars = std::string(8, ' ') + std::string(58, '*');

// The date and time are constants, so the head matches only while the engine's date source gives 5
// March 2024, 09:07:03.123. The program line is asked of the engine, so a change of its text needs
// no edit here.
std::vector<std::string> listing_head() {
  return {"",
          "",
          stars,
          Program_Line(8),
          stars,
          "                       M U L T I -- P A T T E R N                 ",
          "            Rietveld, Profile Matching & Integrated Intensity     ",
          "                 Refinement of X-ray and/or Neutron Data",
          "",
          "",
          "    Date: 05/03/2024  Time: 09:07:03.123",
          "",
          " => PCR file code: x"};
}

// The first lines of `lines` are `head` and its last lines `tail`.
void expect_head_and_tail(const std::vector<std::string>& lines, const std::vector<std::string>& head,
                          const std::vector<std::string>& tail) {
  // Requiring the sum of both sizes keeps head and tail from overlapping and keeps the iterators
  // below inside the vector. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  ASSERT_GE(lines.size(), head.size() + tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(tail.size()), lines.end()), tail);
}

TEST_F(RunDriver, OneRunFromReadingToFinalOutput) {
  // The elapsed time is 161.5 - 100.0 = 61.5 seconds, and 61.5 / 60 = 1.025 minutes. These are the
  // figures expected in both listings and on the screen.
  clock_readings({100.0, 161.5});
  // Two different zeros are checked: the inner one is the status the run returns, the outer one
  // says that no stop cut the run short.
  EXPECT_EQ(Run_Until_Stop([] { EXPECT_EQ(Run_Refinement(), 0); }), 0);
  EXPECT_EQ(stages, (std::vector<std::string>{"read", "setup", "lsq", "final output 16"}));

  // The set-up's echo of the run conditions lies between the banner and the
  // end lines.
  const std::vector<std::string> tail = {"",
                                         " ",
                                         "              CPU Time:    61.500 seconds",
                                         std::string(23, ' ') + "     1.025 minutes",
                                         "",
                                         " => Run finished at:     Date: 05/03/2024  Time: 09:07:03.123"};
  expect_head_and_tail(file_lines("x.out"), listing_head(), tail);
  expect_head_and_tail(file_lines("x.sum"), listing_head(), tail);
  // The run has to close its listing units itself. A unit left open could hold back lines and
  // would still be in use when a later run starts in the same process.
  EXPECT_FALSE(fio::is_unit_open(7));
  EXPECT_FALSE(fio::is_unit_open(8));

  expect_head_and_tail(Recorded_Messages.screen,
                       {"  ", " => START Date:05/03/2024  Time => 09:07:03.123", " => Reading control file *.PCR ..."},
                       {" => End of preliminary calculations !", "  ", "  ",
                        " =>              CPU Time:    61.500 seconds", " =>" + std::string(23, ' ') + "     1.025 minutes",
                        "  ", " => END   Date:05/03/2024  Time => 09:07:03.123"});
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
}

TEST_F(RunDriver, InteractiveFlagIsPassedToTheReader) {
  // The second run gives no argument and must see the file's own value again, which shows that the
  // flag does not carry over between runs in one process.
  Run_Refinement(1);
  EXPECT_TRUE(reader_interactive);
  Run_Refinement();
  EXPECT_FALSE(reader_interactive);
}

TEST_F(RunDriver, JobFlagChoosesTheRefinementOrASearch) {
  struct Case {
    int cry;
    std::string stage;
  };
  // The sign of the flag plays no part in the choice: 3 and -3 anneal, 2 and -2 go to the Monte
  // Carlo search. The other values listed here, 4 included, go to least squares.
  const std::vector<Case> cases = {{3, "annealing"}, {-3, "annealing"}, {2, "monte carlo"}, {-2, "monte carlo"},
                                   {0, "lsq"},       {1, "lsq"},        {-1, "lsq"},        {4, "lsq"}};
  // A search varies at least one parameter (the set-up refuses one that
  // varies none).
  Setup_Step_Observer = [this](int step) {
    if (step != 1) return;
    stages.push_back("setup");
    // Set at the first step so that it is in place before the later steps look at it. This
    // observer replaces the one from SetUp, which is why it also has to record "setup".
    Run_Flags.Nre = 1;
  };
  for (const Case& c : cases) {
    stages.clear();
    write_control_file(c.cry, 1);
    Run_Refinement();
    EXPECT_EQ(stages, (std::vector<std::string>{"read", "setup", c.stage, "final output 16"})) << "Cry " << c.cry;
  }
}

TEST_F(RunDriver, FailedRefinementGivesNoFinalOutputButTheEndLines) {
  // A singular matrix and a divergence both mark the run as failed and both come back as its
  // status. They differ in the final output, which is skipped here and still written after a
  // divergence.
  lsq_status = lsq_singular_matrix;
  EXPECT_EQ(Run_Refinement(), lsq_singular_matrix);
  EXPECT_EQ(stages, (std::vector<std::string>{"read", "setup", "lsq"}));
  EXPECT_TRUE(Run_Failed);
  const std::vector<std::string> listing = file_lines("x.out");
  ASSERT_FALSE(listing.empty());
  // The finishing line shows that the failure came back through the normal end of the run and not
  // through a stop.
  EXPECT_EQ(listing.back(), " => Run finished at:     Date: 05/03/2024  Time: 09:07:03.123");
  EXPECT_EQ(Recorded_Messages.screen.back(), " => END   Date:05/03/2024  Time => 09:07:03.123");
}

TEST_F(RunDriver, DivergedRefinementStillWritesTheFinalOutputAndFails) {
  lsq_status = lsq_diverged;
  EXPECT_EQ(Run_Refinement(), lsq_diverged);
  EXPECT_EQ(stages, (std::vector<std::string>{"read", "setup", "lsq", "final output 16"}));
  EXPECT_TRUE(Run_Failed);
}

TEST_F(RunDriver, MissingControlFileStopsBeforeAnyListing) {
  std::filesystem::remove("x.pcr");
  EXPECT_NE(Run_Until_Stop([] { Run_Refinement(); }), 0);
  EXPECT_TRUE(Error_Flag);
  EXPECT_EQ(Error_Message, " => Error opening file: x.pcr Unit: 1");
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " => Error opening file: x.pcr Unit: 1");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
  // Neither listing may exist, so the control file has to be opened before the listings are
  // created. With the order reversed, a mistyped name would leave new listings behind or replace
  // old ones.
  EXPECT_FALSE(std::filesystem::exists("x.out"));
  EXPECT_FALSE(std::filesystem::exists("x.sum"));
  EXPECT_TRUE(stages.empty());
}

TEST_F(RunDriver, UpdatedControlFileOnRequest) {
  // After the renaming only x.new is left, so a run that still looked for x.pcr would stop as in
  // the test above. Four recorded stages mean that it went through to the final output.
  std::filesystem::rename("x.pcr", "x.new");
  EXPECT_EQ(Run_Until_Stop([] { Run_Refinement(std::nullopt, 1); }), 0);
  EXPECT_EQ(stages.size(), 4u);
}

TEST_F(RunDriver, ReaderAndSetUpErrorsStopTheRun) {
  struct Case {
    std::string name;
    int reader_code;    // the free-format reader's error code after reading
    int setup_code;     // and after the set-up
    bool engine_lines;  // the set-up leaves lines in the engine's input-error state
    std::string heading;
    std::vector<std::string> stages;
    std::vector<std::string> shown;  // the screen's lines after the heading
  };
  const std::vector<std::string> reader_lines = {" =>  first error line", " =>  second error line"};
  // The two stages treat the code differently. After the reading any non-zero code stops the run,
  // so -1 does too; after the set-up 100 stops it but -1 does not. Lines in the engine's own error
  // state stop it even when the reader's code is 0.
  const std::vector<Case> cases = {
      {"reader error", 3, 0, false, " => Error reading the PCR file:", {"read"}, reader_lines},
      {"negative reader code", -1, 0, false, " => Error reading the PCR file:", {"read"}, reader_lines},
      {"set-up error", 0, 100, false, " => Error during treating the content of the PCR file:", {"read", "setup"},
       reader_lines},
      {"codeword error of the set-up", 0, 0, true, " => Error during treating the content of the PCR file:",
       {"read", "setup"}, {" =>  a faulty code", " =>  its limit"}},
      {"negative set-up code goes on", 0, -1, false, "", {"read", "setup", "lsq", "final output 16"}, {}},
  };
  for (const Case& c : cases) {
    // Each case needs an engine state without the codes, messages and boxes of the case before.
    // The overrides are then installed again by SetUp, and two of them are replaced below.
    Engine_Test_State fresh;
    SetUp();
    stages.clear();
    // The code is assigned even when it is 0, so the set-up's call overwrites what the reading
    // left. The stored lines start with two blanks, and the screen puts " =>" before them: "
    // first error line" is shown as " =>  first error line".
    const auto leave_error = [](int code) {
      su::findfmt_status = code;
      if (code == 0) return;
      su::add_message_line(su::findfmt_messages, "  first error line");
      su::add_message_line(su::findfmt_messages, "  second error line");
    };
    Read_Phase_Blocks_Override = [&] {
      stages.push_back("read");
      read_phase_in_p1();
      leave_error(c.reader_code);
    };
    Setup_Step_Observer = [&](int step) {
      if (step != 1) return;
      stages.push_back("setup");
      leave_error(c.setup_code);
      if (c.engine_lines) {
        Store_Error_Line("  a faulty code");
        Store_Error_Line("  its limit");
      }
    };
    const int status = Run_Until_Stop([] { Run_Refinement(); });
    EXPECT_EQ(stages, c.stages) << c.name;
    // An empty heading marks the case that is expected to run to its end, so the checks of a stop
    // are passed over.
    if (c.heading.empty()) {
      EXPECT_EQ(status, 0) << c.name;
      continue;
    }
    EXPECT_NE(status, 0) << c.name;
    const std::vector<std::string>& screen = Recorded_Messages.screen;
    std::vector<std::string> expected = {c.heading};
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    ASSERT_GE(screen.size(), expected.size()) << c.name;
    // Comparing the end of the screen also shows that nothing follows the error lines: a stopped
    // run prints no timer or end lines there.
    EXPECT_EQ(std::vector<std::string>(screen.end() - static_cast<std::ptrdiff_t>(expected.size()), screen.end()),
              expected)
        << c.name;
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u) << c.name;
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " Program interrupted") << c.name;
    // The listing keeps what was written before the stop, and is closed.
    const std::vector<std::string> listing = file_lines("x.out");
    ASSERT_GE(listing.size(), listing_head().size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.begin() + static_cast<std::ptrdiff_t>(listing_head().size())),
              listing_head())
        << c.name;
    EXPECT_FALSE(fio::is_unit_open(7)) << c.name;
  }
}

TEST_F(RunDriver, PendingErrorOfTheReaderOrTheSetUpStopsTheRun) {
  for (const bool in_reader : {true, false}) {
    Engine_Test_State fresh;
    SetUp();
    Recorded_Messages = {};
    // The error is only noted here and the stage returns normally, so the driver itself has to
    // look for it after the reading and after the set-up. The box then shows this text and not the
    // general " Program interrupted".
    const auto fail = [] { Set_Pending_Error("Error opening Instrumental Resolution File: inst.irf"); };
    if (in_reader)
      Read_Phase_Blocks_Override = fail;
    else
      Setup_Step_Observer = [&](int step) {
        if (step == 1) fail();
      };
    EXPECT_NE(Run_Until_Stop([] { Run_Refinement(); }), 0);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, "Error opening Instrumental Resolution File: inst.irf");
  }
}

TEST_F(RunDriver, ARunStartsWithoutThePendingErrorOfAnEarlierRun) {
  // An earlier run's caller took a failed opening as a warning only.
  Set_Pending_Error(" => Error opening a BAC-file: x.bac");
  EXPECT_EQ(Run_Until_Stop([] { Run_Refinement(); }), 0);
  EXPECT_FALSE(Error_Flag);
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(stages.size(), 4u);
}

TEST_F(RunDriver, ExtinctionWarningFollowsTheFinalOutput) {
  Final_Output_Override = [](int) {
    Extinction_Warning_Raised = true;
    Extinction_Warning_Line = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    1   2   3";
  };
  Run_Refinement();
  const std::vector<std::string>& screen = Recorded_Messages.screen;
  const auto warning = std::find(screen.begin(), screen.end(),
                                 " => ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    1   2   3");
  ASSERT_NE(warning, screen.end());
  // Two screen lines lie between the warning and the timer's line. The time is zero because this
  // test sets no clock readings of its own.
  EXPECT_EQ(*(warning + 3), " =>              CPU Time:     0.000 seconds");
}

TEST_F(RunDriver, PatternSuffixBelongsToOneRun) {
  std::vector<std::string> profiles;
  Final_Output_Override = [&](int) {
    // The name has to be taken while the unit is open. Opening file kind 11 for pattern 1 connects
    // unit 17, and the name it gets shows whether the pattern suffix is in force.
    Open_Run_File(11, 1, 0);
    profiles.push_back(fio::file_of_unit(17));
    fio::close_unit(17);
  };
  // The two-pattern run must come first: its suffix gives x_1.prf, and a suffix left over from it
  // would turn the second name into x_1.prf as well.
  write_control_file(0, 2);
  EXPECT_EQ(Run_Until_Stop([] { Run_Refinement(); }), 0);
  write_control_file(0, 1);
  EXPECT_EQ(Run_Until_Stop([] { Run_Refinement(); }), 0);
  EXPECT_EQ(profiles, (std::vector<std::string>{"x_1.prf", "x.prf"}));
  // The second run's listing is its own.
  const std::vector<std::string> listing = file_lines("x.out");
  // Both runs write this line to x.out, so a count of 2 would mean that the second run had
  // appended to the first one's listing.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), " => PCR file code: x"), 1);
}

TEST(RunTimer, ElapsedTimeIsTheMonotonicClocksWhateverTheDate) {
  struct Case {
    std::string name;
    std::array<int, 8> start_date, end_date;
    double start, end;
    std::string seconds, minutes;
  };
  // The last four numbers of a date are hour, minute, second and millisecond. From the 31st at
  // 23:00 to the 1st at 01:00 is 7200 seconds, or 120 minutes, whereas a difference of day numbers
  // would go backwards by 30 days.
  const std::vector<Case> cases = {
      {"same day", {2024, 3, 5, 60, 10, 0, 0, 0}, {2024, 3, 5, 60, 10, 1, 1, 500}, 5.0, 66.5,
       "    61.500", "     1.025"},
      {"across midnight", {2024, 3, 5, 60, 23, 59, 50, 0}, {2024, 3, 6, 60, 0, 0, 10, 0}, 86390.0, 86410.0,
       "    20.000", "     0.333"},
      {"from the 31st to the 1st", {2024, 1, 31, 60, 23, 0, 0, 0}, {2024, 2, 1, 60, 1, 0, 0, 0}, 0.0, 7200.0,
       "  7200.000", "   120.000"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    std::deque<std::array<int, 8>> dates = {c.start_date, c.end_date};
    Local_Date_Time_Source = [&dates] {
      const auto d = dates.front();
      if (dates.size() > 1) dates.pop_front();
      return d;
    };
    std::deque<double> readings = {c.start, c.end};
    // Unlike the date source above, this one drops every reading it gives, so a case allows
    // exactly two: one at the start of the timer and one at its report.
    Monotonic_Clock_Source = [&readings] {
      const double t = readings.front();
      readings.pop_front();
      return t;
    };
    std::string date, time;
    Current_Date_Time(date, time);
    // Mode 1 takes the starting reading and mode 2 reports the difference. The listings have to be
    // open before the report, and Control_Code has to be set before they are opened because it
    // gives them their name.
    Cpu_Time_Report(1);
    Control_Code = "x";
    Open_Run_File(2, 0, 0);
    Cpu_Time_Report(2);
    // Closing both units puts their lines on disk before they are read back. No banner was
    // written, so the timer's four lines are the whole of each file.
    fio::close_unit(7);
    fio::close_unit(8);
    const std::vector<std::string> expected = {"", " ", "              CPU Time:" + c.seconds + " seconds",
                                               std::string(23, ' ') + c.minutes + " minutes"};
    EXPECT_EQ(file_lines("x.out"), expected) << c.name;
    EXPECT_EQ(file_lines("x.sum"), expected) << c.name;
    // The stored date is that of the end, so the report refreshes it even though the elapsed time
    // does not depend on it.
    EXPECT_EQ(Date_Time_Values, c.end_date) << c.name;
  }
}

TEST(RunTimer, OtherModesDoNothing) {
  Engine_Test_State state;
  // Modes other than 1 and 2 must return before they touch the date or the screen, so the stored
  // date stays all zeros.
  for (int mode : {0, 3, -1}) Cpu_Time_Report(mode);
  EXPECT_TRUE(Recorded_Messages.screen.empty());
  EXPECT_EQ(Date_Time_Values, (std::array<int, 8>{}));
}

}  // namespace
