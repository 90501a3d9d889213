// The instrument records of every powder pattern: the count of refined
// parameters, the instrument line with its keywords, the bank of a
// time-of-flight or energy-dispersive pattern, the thermal-neutron and
// microabsorption lines, the extra background profiles and the background
// models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "control_file_test_files.h"

namespace {

using namespace control_file_tests;

using InstrumentLines = Control_File_Test;

// Both accessors take a slot number and a pattern number; the pattern defaults to 1 because the
// cases here check the first pattern. value gives the parameter itself, code its codeword.
float value(int slot, int p = 1) { return Global_Parameters.Global_Value(slot, p); }
float code(int slot, int p = 1) { return Global_Parameters.Global_Code(slot, p); }

// One control file and what reading it must leave behind. A case gives just the flags and records
// it cares about; read_cases supplies the rest.
struct Case {
  std::string name;
  Single_Flags flags;
  std::vector<std::string> vary_fix;
  std::vector<std::string> instrument;
  std::function<void()> check;
  // The return code expected from the reader: 0 for a good file, 100 for the refused one below.
  int code = 0;
  // Left empty, the messages are not compared at all, so an empty list does not assert that there
  // were none.
  std::vector<std::string> errors = {};
};

// Builds a file for each case, reads it, then runs the case's check against the global state the
// read has just filled, so a check must not rely on an earlier case. A wrong return code ends this
// function and skips the remaining cases, while the calling test goes on.
void read_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Single_File file;
    file.flags = c.flags;
    file.wavelengths = wavelength_records(c.flags.Uni);
    // VARY and FIX lines go straight after the wavelength records. The records must be assigned
    // first, since append writes into that object.
    append(*file.wavelengths, c.vary_fix);
    file.instrument = c.instrument;
    // Four refined parameters are announced in every case, which is the count the first test
    // expects back for Job 0 and expects as 0 for Job 2.
    file.refined = 4;
    file.rest = {"! Pattern to plot", "  5.0  60.0  1"};
    ASSERT_EQ(read_control_file(file.lines()), c.code) << error_lines()[0];
    if (!c.errors.empty()) {
      EXPECT_EQ(error_lines(), c.errors);
    }
    // Called for refused files too, so a case with nothing to check still needs an empty lambda;
    // calling an empty std::function would throw.
    c.check();
  }
}

const std::string six_zeros = "  0.0  0.0  0.0  0.0  0.0  0.0";

TEST_F(InstrumentLines, InstrumentLineAndItsKeywords) {
  read_cases({
      {"values and codewords",
       {.Job = 0},
       {},
       {"  0.05  11.0  -0.1  0.0  0.2  0.0  1.5406  0.0  0", six_zeros, six_zeros},
       [] {
         // The line holds value and codeword in turn: 0.05 and 11.0 go to slot 1, -0.1 opens slot
         // 2. The seventh number, 1.5406, lands in slot 9 and not in slot 4.
         EXPECT_EQ(value(1), 0.05f);
         EXPECT_EQ(code(1), 11.0f);
         EXPECT_EQ(value(2), -0.1f);
         EXPECT_EQ(value(9), 1.5406f);
         EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 4);
       }},
      {"VARY frees small codewords, FIX clears",
       {.Job = 0},
       {"VARY zero sycos sysin", "FIX sysin"},
       {"  0.05  21.0  -0.1  0.0005  0.2  31.0  1.5406  0.0  0", six_zeros, six_zeros},
       [] {
         // VARY leaves a real codeword alone, so 21.0 stays, but turns the small 0.0005 into 1.0.
         // Slot 3 is named by both lines: its 31.0 ends as 0.0 because FIX clears whatever is
         // there.
         EXPECT_EQ(code(1), 21.0f);
         EXPECT_EQ(code(2), 1.0f);
         EXPECT_EQ(code(3), 0.0f);
       }},
      {"keywords are whole words in their case",
       {.Job = 0},
       {"VARY Zero dtt1t"},
       {"  0.0  0.0  0.0  0.0  0.0  0.0  1.5406  0.0  0", six_zeros, six_zeros},
       [] {
         // "Zero" differs in case from the keyword zero used above, and dtt1t must not free slot 2
         // here by its resemblance to a shorter word.
         EXPECT_EQ(code(1), 0.0f);
         EXPECT_EQ(code(2), 0.0f);
       }},
      {"a simulation refines nothing", {.Job = 2}, {}, {"  0.0  0.0  0.0  0.0  0.0  0.0  1.54  0.0  0", six_zeros, six_zeros},
       [] { EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 0); }},
  });
  // A single-crystal run reads no instrument line and refines nothing yet.
  Single_File crystal;
  // Nre is written as 2 and the count as 5, yet both must be 0 after the read.
  crystal.flags = {.Nre = 2, .Cry = 4};
  crystal.refined = 5;
  ASSERT_EQ(read_control_file(crystal.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 0);
  EXPECT_EQ(Run_Flags.Nre, 0);
}

TEST_F(InstrumentLines, BankOfTimeOfFlightAndEnergyPatterns) {
  // Returns a check for the bank angle in degrees and for slot 9. It captures by copy because the
  // closure outlives the parameters. The codeword must be 0 even though the files write 11.0 after
  // the bank value.
  const auto bank = [](float expected_angle, float expected_slot) {
    return [=] {
      EXPECT_NEAR(at1(Global_Parameters.Bank_Angle, 1), expected_angle, 1e-3f);
      EXPECT_NEAR(value(9), expected_slot, 1e-6f);
      EXPECT_EQ(code(9), 0.0f);
    };
  };
  // A bank angle of 150 degrees has theta 75, so slot 9 holds 2 sin(75), about 1.93185. In the
  // other direction 1.9 gives 2 asin(0.95), about 143.61 degrees.
  const float two_sin_75 = 2.0f * std::sin(75.0f * 3.14159265f / 180.0f);
  read_cases({
      {"up to 2.0 it is 2 sin(theta)", {.Job = -1, .Npr = 9, .Uni = 1}, {},
       {"  0.0 0.0 7000.0 0.0 -1.0 0.0 1.9 11.0 0", six_zeros, six_zeros},
       bank(static_cast<float>(2.0 * std::asin(0.95) * 180.0 / 3.14159265358979), 1.9f)},
      {"above 2.0 the angle", {.Job = -1, .Npr = 9, .Uni = 1}, {},
       {"  0.0 0.0 7000.0 0.0 -1.0 0.0 150.0 11.0 0", six_zeros, six_zeros}, bank(150.0f, two_sin_75)},
      {"seven numbers", {.Job = -1, .Npr = 9, .Uni = 1}, {},
       {"  5.0 0.0 7000.0 0.0 -1.0 0.0 150.0", six_zeros, six_zeros}, [] {
         // With the line ending after the bank value, the missing ninth number counts as 0.
         EXPECT_EQ(Pattern_Slot(1).MORE, 0);
         EXPECT_EQ(at1(Global_Parameters.Effective_Dtt1, 1), 7000.0f);
       }},
      {"energy constant from the bank", {.Job = 0, .Npr = 9, .Uni = 2}, {},
       {"  0.0 0.0 0.0 0.0 0.0 0.0 150.0 0.0 0", six_zeros, six_zeros}, [=] {
         // Slot 2 is written as 0.0 and computed from the bank: 12.398419 / 1.93185 is about
         // 6.418. The next case has a bank of 0.0005, and there the slot stays 0.
         EXPECT_NEAR(value(2), 12.398419f / two_sin_75, 1e-4f);
         EXPECT_EQ(at1(Global_Parameters.Effective_Dtt1, 1), value(2));
       }},
      {"no energy constant from a tiny bank", {.Job = 0, .Npr = 9, .Uni = 2}, {},
       {"  0.0 0.0 0.0 0.0 0.0 0.0 0.0005 0.0 0", six_zeros, six_zeros}, [] { EXPECT_EQ(value(2), 0.0f); }},
      {"thermal neutrons", {.Job = -1, .Npr = 10, .Uni = 1}, {"VARY dtt1t width"},
       {"  0.0 0.0 7000.0 0.0 -1.0 0.0 150.0 0.0 0", "  1.0 6900.0 -2.0 0.3 0.05", "  0.0 0.0 0.0 0.0 41.0",
        six_zeros, six_zeros},
       [] {
         // The extra line fills slots from 4 on, so its second number is slot 5 and its fifth is
         // slot 8. The codes line follows the same order, which puts 41.0 on slot 8.
         EXPECT_EQ(value(5), 6900.0f);
         EXPECT_EQ(code(2), 0.0f);
         EXPECT_EQ(code(5), 1.0f);
         EXPECT_EQ(code(8), 41.0f);
         EXPECT_EQ(at1(Global_Parameters.Effective_Dtt1t, 1), 6900.0f);
       }},
  });
}

// A bank value that gives no angle inside (0, 180) degrees, as 2 sin(theta)
// (up to 2.0) or as 2theta, is refused naming the field and the line, for
// time-of-flight and energy-dispersive patterns.
TEST_F(InstrumentLines, ImpossibleBankAnglesAreRefusedNamingTheFieldAndTheLine) {
  // written is the text put in the file, read the same number as the message prints it. An empty
  // read marks the value that fails earlier, in the field check.
  struct Bad {
    std::string written, read;
  };
  // NaN is no number to the field check, which points at its column.
  const std::vector<Bad> values = {{"-99999.0", "-99999.0"}, {"0.0", "0.00000"}, {"180.0", "180.000"},
                                   {"1e38", "0.100000E+39"},  {"NaN", ""},        {"2.0", "2.00000"},
                                   {"-1.5", "-1.50000"},      {"250.0", "250.000"}};
  for (const int uni : {1, 2})
    for (const Bad& b : values) {
      SCOPED_TRACE((uni == 1 ? "time of flight, " : "energy dispersive, ") + b.written);
      Single_File file;
      file.flags = {.Job = uni == 1 ? -1 : 0, .Npr = 9, .Uni = uni};
      file.wavelengths = wavelength_records(uni);
      file.instrument = {"  0.0 0.0 7000.0 0.0 -1.0 0.0 " + b.written + " 0.0 0", six_zeros, six_zeros};
      file.refined = 4;
      file.rest = {"! Pattern to plot", "  5.0  60.0  1"};
      const std::vector<std::string> lines = file.lines();
      // The line number is found by searching for the instrument text rather than fixed, so the
      // test survives a change in the records before it. The index counts from 0, the message from
      // 1.
      const auto at = std::find(lines.begin(), lines.end(), file.instrument->front());
      ASSERT_NE(at, lines.end());
      const int line = static_cast<int>(at - lines.begin()) + 1;
      const std::string at_line = " => Please check your input file at line: " + fio::fmt("(I6)", line) + " !";
      if (b.read.empty()) {
        EXPECT_NE(read_control_file(lines), 0);
        const std::vector<std::string> errors = error_lines();
        // The size is asserted first because the checks below index up to the fourth message.
        ASSERT_EQ(errors.size(), 4u);
        EXPECT_EQ(errors[0], " FindFMT: invalid character in a numeric field !");
        EXPECT_EQ(errors[2].find('^'), errors[1].find("NaN"));
        EXPECT_EQ(errors[3], at_line);
        continue;
      }
      EXPECT_EQ(read_control_file(lines), 100);
      // Comparing the whole list also proves that no other message is added.
      EXPECT_EQ(error_lines(), (std::vector<std::string>{
                                   " 2ThetaBank (field 7) " + b.read +
                                       " of pattern 1 gives no bank angle inside (0, 180) degrees (up to 2.0 it is "
                                       "2 sin(theta))",
                                   at_line}));
    }
}

TEST_F(InstrumentLines, MicroabsorptionAndExtraBackgroundProfiles) {
  // The ninth number of the instrument line selects the extra records: 1 the microabsorption line,
  // 2 the background profiles, 3 both in that order.
  read_cases({
      {"microabsorption", {.Job = 0}, {"VARY P0 Tau", "FIX Tau"},
       {"  0.0 0.0 0.0 0.0 0.0 0.0 1.54 0.0 1", "  0.5 0.0 0.2 31.0 0.1 0.0", six_zeros, six_zeros}, [] {
         // Three pairs fill slots 10 to 12. VARY frees P0 in slot 10, the untouched 31.0 stays in
         // slot 11, and Tau, named by both lines, ends fixed.
         EXPECT_EQ(value(11), 0.2f);
         EXPECT_EQ(code(10), 1.0f);
         EXPECT_EQ(code(11), 31.0f);
         EXPECT_EQ(code(12), 0.0f);
       }},
      {"Microabs fixes the three", {.Job = 0}, {"FIX Microabs"},
       {"  0.0 0.0 0.0 0.0 0.0 0.0 1.54 0.0 1", "  0.5 11.0 0.2 21.0 0.1 31.0", six_zeros, six_zeros},
       [] { EXPECT_EQ(code(10) + code(11) + code(12), 0.0f); }},
      {"two profiles with their codes", {.Job = 0}, {"VARY add_back"},
       {"  0.0 0.0 0.0 0.0 0.0 0.0 1.54 0.0 2", "  2  0.5  0.7", "  0.0  41.0",
        "! Codes of files containing additional background profiles", "  bkg1  bkg2", six_zeros, six_zeros},
       [] {
         EXPECT_EQ(at1(Global_Parameters.Background_Profile_Count, 1), 2);
         // Profile n has its value in slot 290 + n, so the second one, 0.7, is in slot 292. VARY
         // raises the zero codeword to 1.0 and keeps 41.0.
         EXPECT_EQ(value(292), 0.7f);
         EXPECT_EQ(code(291), 1.0f);
         EXPECT_EQ(code(292), 41.0f);
         EXPECT_EQ(at1(at1(Global_Parameters.Background_Profile_Code, 1), 2), "bkg2");
       }},
      {"no codes line", {.Job = 0}, {},
       {"  0.0 0.0 0.0 0.0 0.0 0.0 1.54 0.0 3", "  0.5 0.0 0.2 0.0 0.1 0.0", "  1  0.5", "  0.0", six_zeros,
        six_zeros},
       [] { EXPECT_EQ(at1(at1(Global_Parameters.Background_Profile_Code, 1), 1), ""); }},
      {"eleven profiles", {.Job = 0}, {}, {"  0.0 0.0 0.0 0.0 0.0 0.0 1.54 0.0 2", "  11  0.5"}, [] {}, 100,
       {" Too many profiles contributing to background of pattern#   1"}},
  });
}

TEST_F(InstrumentLines, BackgroundModels) {
  const std::string line = "  1.0  2.0  3.0  4.0  5.0  6.0";
  // Not all zero: the -0.5 shows that a negative value is replaced as well as a zero one.
  const std::string zeros = "  0.0  0.0  -0.5  0.0  0.0  0.0";
  const std::string codes = "  0.0  0.0  0.0  0.0  0.0  0.0";
  const std::string instrument = "  0.0 0.0 0.0 0.0 0.0 0.0 1.54 0.0 0";
  // Groups of six start at slot 14, so two end at slot 25 and three at 31. The last slot must hold
  // the 6.0 that ends a group, and the next must be 0, which shows that no further group was
  // taken.
  const auto present = [](int last_slot) {
    return [=] {
      EXPECT_EQ(value(last_slot), 6.0f);
      EXPECT_EQ(value(last_slot + 1), 0.0f);
    };
  };
  read_cases({
      {"polynomial, back_ frees the first slots", {.Nba = 0}, {"VARY back_4"}, {instrument, line, codes}, [] {
         // back_4 frees four slots from 14, so 17 is the last one freed and 18 keeps its 0.
         EXPECT_EQ(value(19), 6.0f);
         EXPECT_EQ(code(17), 1.0f);
         EXPECT_EQ(code(18), 0.0f);
       }},
      {"back_ beyond the 24 slots", {.Nba = -5}, {"VARY back_30"},
       {instrument, line, codes, line, codes, line, codes, line, codes}, [] {
         // Thirty is cut to the 24 coefficients of the four groups, slots 14 to 37; slot 38 must
         // stay untouched.
         EXPECT_EQ(code(37), 1.0f);
         EXPECT_EQ(code(38), 0.0f);
       }},
      {"Debye-like: the last six at least 1e-5", {.Nba = -1}, {},
       {instrument, line, codes, line, codes, zeros, codes}, [] {
         // The second group goes to slot 26, not 20, leaving a gap that stays 0. The third starts
         // at 32, where 0.0 and -0.5 both lie below 1e-5 and become 1.0.
         EXPECT_EQ(value(26), 1.0f);
         EXPECT_EQ(value(32), 1.0f);
         EXPECT_EQ(value(34), 1.0f);
         EXPECT_EQ(value(20), 0.0f);
       }},
      {"Fourier filtering", {.Nba = -2}, {}, {instrument, "  3.5"},
       [] { EXPECT_EQ(at1(Global_Parameters.Fourier_Window, 1), 3.5f); }},
      {"polynomial of 9th degree", {.Nba = -3}, {}, {instrument, line, codes, line, codes}, present(25)},
      {"cosine series, optional group absent", {.Nba = -4}, {}, {instrument, line, codes, line, codes, "! end"},
       present(25)},
      {"cosine series, optional group present", {.Nba = -4}, {}, {instrument, line, codes, line, codes, line, codes},
       present(31)},
      {"Chebychev, third group only", {.Nba = -5}, {}, {instrument, line, codes, line, codes, line, codes, "! end"},
       present(31)},
      {"transformation coefficients", {.Nba = 1}, {}, {instrument, "  0.0  0.5  0.6  0.7", "  0.0  0.0  0.0  11.0"},
       [] {
         // The first coefficient is written as 0.0 and becomes 1.0; the fourth keeps its 0.7 and
         // its codeword.
         EXPECT_EQ(value(14), 1.0f);
         EXPECT_EQ(value(17), 0.7f);
         EXPECT_EQ(code(17), 11.0f);
       }},
      {"background points: nothing more", {.Nba = 2}, {}, {instrument}, [] { EXPECT_EQ(value(17), 0.0f); }},
  });
}

}  // namespace
