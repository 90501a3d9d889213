// The block of a Laue or single-crystal pattern: options, reflection files,
// spectrum, absorption and efficiency coefficients, the VARY and FIX
// keywords on their slots, and the damaged blocks refused with their
// messages.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// Writes small Laue blocks to a control file, runs the block reader on them and compares the
// tables it fills, or the error lines it leaves, with hand-worked values. The fixture's read adds
// the line NEXT, opens unit 1, starts the line reader and hands back findfmt_status; the tests
// then look at Laue_Patterns, Pattern_Slot and the value and codeword slots of Global_Parameters.
// Since read leaves unit 1 open, a test that reads again closes it first.
class LaueLines : public ::testing::Test {
 protected:
  // Reads `lines` then "NEXT" as the Laue block of pattern g; gives the
  // reader's error code. The file stays open so that the next line shows
  // where the reading stopped.
  int read(std::vector<std::string> lines, int g = 1) {
    // NEXT serves twice: after a good block it must still be unread, and in a block that is too
    // short it is the line the reader meets instead, as when two files are announced and one is
    // named.
    lines.push_back("NEXT");
    write_file("laue.pcr", lines);
    EXPECT_EQ(fio::open_unit(1, "laue.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
    detail::Start_Line_Reader();
    Read_Laue_Pattern_Lines(g);
    return su::findfmt_status;
  }
  float code(int slot, int g = 1) { return Global_Parameters.Global_Code(slot, g); }
  float value(int slot, int g = 1) { return Global_Parameters.Global_Value(slot, g); }

  Engine_Test_State state;
  Scratch_Directory dir;
};

std::string six(int first) {
  std::string line;
  // six(41) gives 41.5 to 46.5, so a coefficient list started at its first slot puts k + 0.5 in
  // slot k, and a misplaced line shows at once.
  for (int k = first; k < first + 6; ++k) line += " " + std::to_string(k) + ".5";
  return line;
}

TEST_F(LaueLines, AWholeLaueBlockFillsItsSlots) {
  write_file("a.int");
  write_file("b.int");
  // Two files, then model 1 for the spectrum, the absorption and the efficiency, so three groups
  // of coefficients follow the keyword lines. The last number, 0.0, is Delta, which must come out
  // as 0.01.
  std::vector<std::string> lines = {"!  Laue_Sets   Inc_Spect. Abs_Model  Det_Eff ...", "   2   1   1   1   0.05  0.80  0.0",
                                    "! the files", "# another comment", "  a.int", "b.int", "VARY flux_ 60 multiphase",
                                    "FIX abs_ 5", "  0.8  3.2  1.1"};
  // Ten lines of six fill slots 41 to 100: the last one starts at 41 + 6 * 9 = 95.
  for (int r = 0; r < 10; ++r) lines.push_back(six(41 + 6 * r));
  lines.insert(lines.end(), {" 13.5 14.5 15.5 16.5", " 11.0 21.0 0.0 0.0"});
  // These 24 coefficients go to slots 17 to 40, after the four of slots 13 to 16 with their
  // codeword line; the twelve of slots 1 to 12 come last.
  for (int r = 0; r < 4; ++r) lines.push_back(six(17 + 6 * r));
  lines.push_back(six(1));
  lines.push_back(six(7));
  ASSERT_EQ(read(lines), 0) << error_lines()[0];
  EXPECT_EQ(next_control_line(), "NEXT");
  // Every line of the block counts, comments included.
  EXPECT_EQ(detail::Control_Line_Count(), static_cast<int>(lines.size()) + 1);
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, 1);
  EXPECT_EQ(laue.File_Names, (std::vector<std::string>{"a.int", "b.int"}));
  EXPECT_FLOAT_EQ(laue.Delta, 0.01f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, 0.05f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmax, 0.80f);
  EXPECT_FLOAT_EQ(laue.Lambda_min, 0.8f);
  EXPECT_FLOAT_EQ(laue.Lambda_norm, 1.1f);
  EXPECT_TRUE(laue.Multiphase);
  for (int slot : {1, 12, 13, 16, 17, 40, 41, 100}) EXPECT_FLOAT_EQ(value(slot), slot + 0.5f) << slot;
  EXPECT_FLOAT_EQ(code(13), 11.0f);
  EXPECT_FLOAT_EQ(code(14), 21.0f);
  // "flux_ 60" frees the slots up to 41 + 60 - 1 = 100 and stops there; the blank between name and
  // number is allowed.
  EXPECT_FLOAT_EQ(code(41), 1.0f);
  EXPECT_FLOAT_EQ(code(100), 1.0f);
  EXPECT_FLOAT_EQ(code(101), 0.0f);
}

TEST_F(LaueLines, HistogramsOfTheControlFileAndOfAFile) {
  write_file("a.int");
  write_file("flux.dat");
  // The 3 in second place is the number of histogram points, each a line of position, value and
  // codeword. Absorption model 2 then takes a single line of six values for slots 13 to 18 and a
  // line of codewords.
  ASSERT_EQ(read({"1 3 2 0 0.0 1.0 0.02", "a.int", " 0.5 10.0 11.0", " 1.0 20.0 0.0", " 2.0 15.0 21.0",
                  " 1 2 3 4 5 6", " 1 1 0 0 0 0"}),
            0)
      << error_lines()[0];
  EXPECT_EQ(next_control_line(), "NEXT");
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, 1);
  EXPECT_EQ(laue.Histogram_Points, 3);
  EXPECT_FLOAT_EQ(Background_Points.Background_Position(2, 1), 1.0f);
  // Point n keeps its value in slot 40 + n, so the third is in slot 43. The first and last
  // positions, 0.5 and 2.0, become the wavelength limits.
  EXPECT_FLOAT_EQ(value(43), 15.0f);
  EXPECT_FLOAT_EQ(code(41), 11.0f);
  EXPECT_FLOAT_EQ(laue.Lambda_min, 0.5f);
  EXPECT_FLOAT_EQ(laue.Lambda_max, 2.0f);
  EXPECT_FLOAT_EQ(code(14), 1.0f);
  EXPECT_FLOAT_EQ(value(18), 6.0f);
  fio::close_unit(1);
  // Lines before the keyword line are passed over.
  ASSERT_EQ(read({"1 2 0 0 0.0 1.0 0.02", "a.int", "  0.5 1.0", "  W_HISTOGRAM   flux.dat"}, 2), 0) << error_lines()[0];
  EXPECT_EQ(at1(Laue_Patterns, 2).Histogram_File, "flux.dat");
  EXPECT_EQ(next_control_line(), "NEXT");
}

TEST_F(LaueLines, KeywordsOnTheSlotsOfTheirModels) {
  write_file("a.int");
  struct Case {
    std::string vary, fix;
    float start;                          // every codeword before the keywords
    std::vector<std::array<int, 2>> one;  // slot ranges whose codewords become 1
    std::vector<std::array<int, 2>> zero; // ranges that become or stay 0
  };
  // VARY abs_n or flux_n frees the first n coefficients, and FIX fixes those from the nth on. For
  // abs_ the count applies to both halves, 17 to 28 and 29 to 40: FIX abs_3 leaves 17, 18, 29 and
  // 30 free. eff_12 frees eleven slots. A count of 0 or below changes nothing, and one too large,
  // as in abs_20, stops at the end of the group.
  const std::vector<Case> cases = {
      {"VARY eff_12", "", 0.0f, {{1, 11}}, {{12, 12}}},
      {"VARY flux_300", "", 0.0f, {{41, 300}}, {{40, 40}}},
      {"VARY abs_3", "", 0.0f, {{17, 19}, {29, 31}}, {{16, 16}, {20, 28}, {32, 40}}},
      {"VARY abs_20", "", 0.0f, {{17, 40}}, {{41, 41}, {16, 16}}},
      {"VARY eff_0 flux_-2", "", 0.0f, {}, {{1, 300}}},
      {"", "FIX abs_3", 1.0f, {{17, 18}, {29, 30}, {41, 41}}, {{19, 28}, {31, 40}}},
      {"", "FIX flux_1", 1.0f, {{40, 40}}, {{41, 300}}},
      {"", "FIX flux_0", 1.0f, {{41, 300}}, {}},
  };
  for (const Case& c : cases) {
    Engine_Test_State fresh;
    for (int k = 1; k <= Global_Parameter_Slots; ++k) Global_Parameters.Global_Code(k, 1) = c.start;
    // Models 0 0 0 bring no coefficient or codeword lines, so the codewords checked come from the
    // start value and the keywords alone.
    std::vector<std::string> lines = {"1 0 0 0 0.0 1.0 0.02", "a.int"};
    if (!c.vary.empty()) lines.push_back(c.vary);
    if (!c.fix.empty()) lines.push_back(c.fix);
    ASSERT_EQ(read(lines), 0) << c.vary << c.fix << error_lines()[0];
    fio::close_unit(1);
    for (const auto& r : c.one)
      for (int k = r[0]; k <= r[1]; ++k) EXPECT_FLOAT_EQ(code(k), 1.0f) << c.vary << c.fix << " slot " << k;
    for (const auto& r : c.zero)
      for (int k = r[0]; k <= r[1]; ++k) EXPECT_FLOAT_EQ(code(k), 0.0f) << c.vary << c.fix << " slot " << k;
  }
  // "abs_" frees its slots whatever their codewords were.
  Global_Parameters.Global_Code(18, 1) = 21.0f;
  ASSERT_EQ(read({"1 0 0 0 0.0 1.0 0.02", "a.int", "VARY abs_3"}), 0);
  EXPECT_FLOAT_EQ(code(18), 1.0f);
}

TEST_F(LaueLines, DamagedBlocksAreRefusedWithTheirMessages) {
  write_file("a.int");
  struct Case {
    std::vector<std::string> lines;
    std::string message;  // the last error line, or "" for a findfmt error
  };
  // 261 points would run to slot 40 + 261 = 301, past the 300 that flux_ reaches. The rows with an
  // empty message fail while names or numbers are read: a letter O inside 1.O, a point line with
  // one number, a coefficient list cut off by NEXT.
  const std::vector<Case> cases = {
      {{"0 0 0 0 0.0 1.0 0.02", "a.int"}, " Too few reflection files for pattern#   1"},
      {{"1 -1 0 0 0.0 1.0 0.02", "a.int"}, " Wrong incident spectrum model of pattern#   1"},
      {{"1 261 0 0 0.0 1.0 0.02", "a.int"}, " Too many histogram points"},
      {{"1 0 0 0 0.0 1.0 0.02", "x.int"}, " The LAUE reflection file: x.int does not exist! -> Pattern#  1"},
      {{"2 0 0 0 0.0 1.0 0.02", "a.int"}, ""},  // "NEXT" names no file either
      {{"1 2 0 0 0.0 1.0 0.02", "a.int", "W_HISTOGRAM none.dat"},
       " The F(L) histogram file: none.dat does not exist! -> Pattern#  1"},
      {{"1 0 0 0 0.0 1.O 0.02"}, ""},
      {{"1 3 0 0 0.0 1.0 0.02", "a.int", "0.5 1 0", "0.6"}, ""},
      {{"1 1 1 1 0.0 1.0 0.02", "a.int", "1 2 3", "1 2 3 4 5 6"}, ""},
  };
  for (const Case& c : cases) {
    Engine_Test_State fresh;
    EXPECT_NE(read(c.lines), 0) << c.lines[0];
    fio::close_unit(1);
    const std::vector<std::string> errors = error_lines();
    ASSERT_FALSE(errors.empty()) << c.lines[0];
    if (!c.message.empty()) {
      EXPECT_EQ(errors.back(), c.message) << c.lines[0];
    }
  }
  // A block cut short: the names, the histogram keyword.
  for (const std::vector<std::string>& cut :
       {std::vector<std::string>{"2 0 0 0 0.0 1.0 0.02", "a.int"}, std::vector<std::string>{"1 2 0 0 0.0 1.0 0.02", "a.int"}}) {
    Engine_Test_State fresh;
    // The read helper would add NEXT, so these files are written and opened by hand to end exactly
    // where the block is cut.
    write_file("cut.pcr", cut);
    ASSERT_EQ(fio::open_unit(1, "cut.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
    detail::Start_Line_Reader();
    Read_Laue_Pattern_Lines(1);
    fio::close_unit(1);
    EXPECT_EQ(su::findfmt_status, 100);
    ASSERT_FALSE(error_lines().empty());
    EXPECT_NE(error_lines().back().find("of pattern   1"), std::string::npos) << error_lines().back();
  }
}

}  // namespace
