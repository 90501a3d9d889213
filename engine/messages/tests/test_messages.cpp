// The message routines, the stop, the pending error, the date and time, the
// random seed and integer formats.
#include <gtest/gtest.h>

#include <time.h>  // clock_gettime, CLOCK_THREAD_CPUTIME_ID

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_random_generators.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;

TEST(RunMessages, ScreenLinesOnTheScreenAndOnAMessageUnit) {
  struct Case {
    std::string text;
    std::string line;
  };
  const std::vector<Case> cases = {
      {" ", "  "},
      {"", "  "},
      {"abc  ", " =>abc"},
      {" => Reading control file *.PCR ...", " => Reading control file *.PCR ..."},
      {"=x  ", "=x"},
      {" =x", " =x"},
      {"  ab", " =>  ab"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Write_Screen_Line(c.text);
    EXPECT_EQ(Recorded_Messages.screen, std::vector<std::string>{c.line}) << '"' << c.text << '"';

    // A sequential run points the messages at its log: the same line goes there.
    fio::Unit_Redirect log(41);
    Message_Unit = 41;
    Write_Screen_Line(c.text);
    EXPECT_EQ(log.output(), c.line + "\n") << '"' << c.text << '"';
    EXPECT_EQ(Recorded_Messages.screen.size(), 1u);
  }
}

TEST(RunMessages, MessageValueModes) {
  struct Case {
    std::string text;
    int integer_value;
    float real_value;
    int mode;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"=x", 5, 0.0f, 1, "   =x       5"},
      {" =x", 5, 0.0f, 1, "    =x       5"},
      {" word", 12, 0.0f, 1, " => word      12"},
      {" Termination forced by user at cycle  ", 3, 0.0f, 1, " => Termination forced by user at cycle       3"},
      {" scale", 0, 1.5f, 2, " => scale   1.500"},
      {" scale", 0, 1234.4f, 2, " => scale   1234."},
      {" scale", 0, 2.5e-3f, 2, " => scale  0.2500E-02"},
      {" n", 3, 2.5f, 3, " => n       3and    2.500"},
      {" text  ", 7, 1.0f, 4, " => text"},
      {" text", 7, 1.0f, 0, " => text"},
      // Values too wide for their fields are written whole, never as stars.
      {" wide", 123456789, 0.0f, 1, " => wide 123456789"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Message_Value_Text(c.text, c.integer_value, c.real_value, c.mode), c.line)
        << '"' << c.text << "\" mode " << c.mode;
    Engine_Test_State state;
    Write_Message_Value(c.text, c.integer_value, c.real_value, c.mode);
    EXPECT_EQ(Recorded_Messages.screen, std::vector<std::string>{c.line});
  }
  // A line longer than the 132-character field is written whole.
  const std::string long_text = " " + std::string(140, 'w');
  EXPECT_EQ(Message_Value_Text(long_text, 42, 0.0f, 1), " =>" + long_text + "      42");
  // Another build's field for the real.
  EXPECT_EQ(Message_Value_Text(" scale", 0, 1.5f, 2, "F16.4"), " => scale          1.5000");
  EXPECT_EQ(Message_Value_Text(" Global user-weigthed Chi2 (Bragg contrib.): ", 0, 1.25e11f, 2, "F16.4"),
            " => Global user-weigthed Chi2 (Bragg contrib.): 1.25e+11");
}

TEST(RunMessages, IntegerFormatsWriteEveryDigitOnce) {
  struct Case {
    int n;
    std::string format;
    int digits;
  };
  const std::vector<Case> cases = {
      {-3, "(a,i9)", 9},       {0, "(a,i1)", 1},         {5, "(a,i1)", 1},
      {9, "(a,i1)", 1},        {10, "(a,i2)", 2},        {99, "(a,i2)", 2},
      {99'999'999, "(a,i8)", 8}, {100'000'000, "(a,i9)", 9}, {2'147'483'647, "(a,i9)", 9},
  };
  for (const Case& c : cases) {
    std::string format;
    int digits = 0;
    Int_Format(c.n, format, digits);
    EXPECT_EQ(format, c.format) << c.n;
    EXPECT_EQ(digits, c.digits) << c.n;
    std::string format_only;
    Int_Format(c.n, format_only);
    EXPECT_EQ(format_only, c.format);
    // The runtime writes a number below 10^9 in exactly its own digits.
    if (c.n >= 0 && c.n < 1'000'000'000) {
      EXPECT_EQ(fio::fmt(format, "yy", c.n), "yy" + std::to_string(c.n));
    }
  }
}

TEST(RunMessages, StopBoxReturnsOnlyWithoutTheStopFlag) {
  Engine_Test_State state;
  bool after_warning = false;
  bool after_stop = false;
  const int status = Run_Until_Stop([&] {
    Stop_Warning_Box(" Only a warning  ", 0);
    after_warning = true;
    Stop_Warning_Box(" Fatal", 1);
    after_stop = true;
  });
  EXPECT_TRUE(after_warning);
  EXPECT_FALSE(after_stop);
  EXPECT_NE(status, 0);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 2u);
  EXPECT_EQ(Recorded_Messages.boxes[0].title, "Stop/Warning Box");
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Only a warning");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 0);
  EXPECT_EQ(Recorded_Messages.boxes[1].text, " Fatal");
  EXPECT_EQ(Run_Until_Stop([] {}), 0);
}

TEST(RunMessages, AStopClosesTheListingsWithWhatWasWritten) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Control_Code = "x";
  Open_Run_File(2, 0, 0);
  ASSERT_FALSE(Error_Flag) << Error_Message;
  EXPECT_NE(Run_Until_Stop([] {
              fio::write_record(7, " listing line");
              fio::write_record(8, " summary line");
              Stop_Warning_Box(" stop", 1);
            }),
            0);
  EXPECT_FALSE(fio::is_unit_open(7));
  EXPECT_FALSE(fio::is_unit_open(8));
  EXPECT_EQ(file_lines("x.out"), std::vector<std::string>{" listing line"});
  EXPECT_EQ(file_lines("x.sum"), std::vector<std::string>{" summary line"});
}

TEST(RunMessages, OpenErrorReportNamesTheFileAndUnit) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Control_Code = "x";
  std::filesystem::create_directory("x.out");  // a listing that cannot be written
  Open_Run_File(2, 0, 0);
  EXPECT_TRUE(Error_Flag);
  EXPECT_EQ(Error_Message, " => Error opening file: x.out Unit: 7");
  EXPECT_FALSE(fio::is_unit_open(8));

  Open_File_Name = "listing.out";
  Report_Open_Error(17);
  EXPECT_EQ(Error_Message, " => Error opening file: listing.out Unit:17");

  // The pending error holds 512 characters; a longer message is cut there.
  Open_File_Name = std::string(600, 'n');
  Report_Open_Error(1);
  EXPECT_EQ(Error_Message, " => Error opening file: " + std::string(512 - 24, 'n'));
}

TEST(RunMessages, DateAndTimeTexts) {
  Engine_Test_State state;
  Local_Date_Time_Source = [] { return std::array<int, 8>{2024, 3, 5, 60, 9, 7, 3, 45}; };
  std::string date, time;
  Current_Date_Time(date, time);
  EXPECT_EQ(date, "20240305");
  EXPECT_EQ(time, "090703.045");
  EXPECT_EQ(Date_Time_Text, "    Date: 05/03/2024  Time: 09:07:03.045");
  EXPECT_EQ(Date_Time_Values, (std::array<int, 8>{2024, 3, 5, 60, 9, 7, 3, 45}));

  // The system's clock, in the same shape.
  Local_Date_Time_Source = nullptr;
  Current_Date_Time(date, time);
  EXPECT_EQ(date.size(), 8u);
  EXPECT_EQ(time.size(), 10u);
  EXPECT_EQ(Date_Time_Text.size(), 40u);
  EXPECT_EQ(Date_Time_Text.substr(0, 10), "    Date: ");
}

TEST(RunMessages, RandomSeedOfTheLibrarysGenerator) {
  namespace rg = tlvr::random_generators;
  const auto draws = [] {
    std::vector<float> v;
    for (int k = 0; k < 5; ++k) v.push_back(rg::random_uniform());
    return v;
  };
  const std::vector<int> pair = {17, 42};
  Set_Random_Seed(pair);
  const std::vector<float> first = draws();
  Set_Random_Seed(pair);
  EXPECT_EQ(draws(), first);
  // The control file's eight slots: only the leading values the seed holds count.
  const std::vector<int> slots = {17, 42, 7, 7, 7, 7, 7, 7};
  Set_Random_Seed(slots);
  EXPECT_EQ(draws(), first);
  const std::vector<int> other = {17, 43};
  Set_Random_Seed(other);
  EXPECT_NE(draws(), first);

  // 0 seeds from the clock: two seedings give two sequences.
  const std::vector<int> from_clock = {0, 42};
  Set_Random_Seed(from_clock);
  const std::vector<float> clock_first = draws();
  Set_Random_Seed(from_clock);
  EXPECT_NE(draws(), clock_first);
}

TEST(RunMessages, ProgramLineIsAsWideAsTheBanner) {
  for (std::size_t lead : {std::size_t{2}, std::size_t{8}}) {
    const std::string line = Program_Line(lead);
    EXPECT_EQ(line.size(), lead + 58);
    EXPECT_EQ(line.substr(0, lead + 11), std::string(lead, ' ') + "** PROGRAM ");
    EXPECT_EQ(line.substr(line.size() - 3), " **");
  }
}

// The run timer reports the processor time of the program, every thread
// of it, not the time on the wall: four threads that each take 0.2 s of
// processor time make at least 0.8 s, however long the machine takes to
// give it them, and a wait of 0.3 s makes next to none.
TEST(RunMessages, TheRunTimerReportsTheProcessorTimeOfEveryThread) {
  const auto thread_seconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
  };
  struct Case {
    const char* what;
    int threads;  // each taking 0.2 s of processor time; 0: a wait
    double low, high;
  };
  const std::vector<Case> cases = {{"four busy threads", 4, 0.8, 1.0e9}, {"a wait", 0, 0.0, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    Monotonic_Clock_Source = nullptr;
    Cpu_Time_Report(1);
    if (c.threads == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::thread> busy;
    for (int t = 0; t < c.threads; ++t)
      busy.emplace_back([&thread_seconds] {
        volatile double sink = 0.0;
        while (thread_seconds() < 0.2) sink = sink + 1.0;
      });
    for (std::thread& t : busy) t.join();
    Cpu_Time_Report(2);
    double reported = -1.0;
    for (const std::string& line : Recorded_Messages.screen)
      if (line.find("CPU Time:") != std::string::npos) reported = std::stod(line.substr(line.find(':') + 1));
    EXPECT_GE(reported, c.low);
    EXPECT_LE(reported, c.high);
  }
}

}  // namespace
