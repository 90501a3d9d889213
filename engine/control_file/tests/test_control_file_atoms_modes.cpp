// The symmetry-mode block of a phase: polarisation vectors, the amplitude
// flags by their rules, the optional largest amplitude, the amplitude lines,
// and the damaged blocks that stop with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// Feeds small symmetry-mode blocks, written as strings, through the atom-line reader and checks
// what reaches Symmetry_Modes, the profile parameters and the stored error lines. The read helper
// puts the two lines of one atom before a block and prepares its phase, while block and amplitudes
// build well-formed blocks for the table-driven tests. The tables and unit 1 are global, so loops
// that read several times make a new Engine_Test_State per case and close unit 1 before the next.
// Tests needing another file shape write it, open unit 1, restart the line reader and call
// Read_Atom_Lines themselves.
class ModeLines : public ::testing::Test {
 protected:
  // Reads a mode phase `phase` of one atom whose mode block is `block`.
  int read(const std::vector<std::string>& block, int phase = 1) {
    std::vector<std::string> lines = {"Fe1  FE  0 0 0 0.5 1.0  0 0  0 0", " 0 0 0 0 0"};
    lines.insert(lines.end(), block.begin(), block.end());
    // The count stays at 2 after this call; the test of a later phase relies on that when it reads
    // phase 2 without setting it again.
    Run_Flags.Nph = 2;
    at1(Phase_Flags, phase).Jbt = 6;
    return read_atom_block(lines, phase, 1);
  }
  static std::vector<std::string> amplitudes(int n) {
    std::vector<std::string> lines;
    // The value is made by joining digits, not by dividing: A2 gets 0.2 and A12 gets 0.12, so the
    // values do not rise with k. The codeword is 0 throughout.
    for (int k = 1; k <= n; ++k) lines.push_back("A" + std::to_string(k) + " 0." + std::to_string(k) + " 0");
    return lines;
  }
  // The caller must give n equal to the count inside amplitude_line, or the block is damaged. The
  // lines of `after` go between the amplitude line and the amplitudes, the place of the optional
  // largest amplitude.
  static std::vector<std::string> block(const std::string& amplitude_line, int n,
                                        const std::vector<std::string>& after = {}) {
    std::vector<std::string> lines = {"V_MODES 1", " 1 Fe1 GM1+ 0.1 0.0 0.0 1.0", amplitude_line};
    lines.insert(lines.end(), after.begin(), after.end());
    const auto a = amplitudes(n);
    lines.insert(lines.end(), a.begin(), a.end());
    return lines;
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(ModeLines, TheBlockIsReadIntoTheModeTables) {
  ASSERT_EQ(read({"V_MODES 2", " 1 Fe1 GM1+ 0.1 0.2 0.3 0.5", " 2 Fe1 X3 1 0 0 1.0", "A_MODES 2 2",
                  "Max_Amplitude 1.5", "GM1+_1 0.25 11", "X3_1 -0.5 21"}),
            0)
      << error_lines()[0];
  // NEXT is not among the lines given above, so meeting it here shows that the reader took exactly
  // the block, neither leaving its last amplitude nor running past it.
  EXPECT_EQ(next_control_line(), "NEXT");
  EXPECT_TRUE(Symmetry_Modes.Modes_Present);
  ASSERT_EQ(Symmetry_Modes.Vector_Modes.size(), 2u);
  const Mode_Vector_Type& v = Symmetry_Modes.Vector_Modes[0][0];
  EXPECT_EQ(v.Nm, 1);
  EXPECT_EQ(v.Atm, "Fe1");
  EXPECT_EQ(v.Irrep, "GM1+");
  EXPECT_FLOAT_EQ(v.Vx, 0.1f);
  EXPECT_FLOAT_EQ(v.Vz, 0.3f);
  EXPECT_FLOAT_EQ(v.Coeff, 0.5f);
  const Phase_Modes_Type& m = Symmetry_Modes.Phase[0];
  EXPECT_EQ(m.N_vector_modes, 2);
  EXPECT_TRUE(m.Max_Amplitude_Given);
  EXPECT_FLOAT_EQ(m.Max_Amplitude, 1.5f);
  EXPECT_EQ(m.Amplitude_Name, (std::vector<std::string>{"GM1+_1", "X3_1"}));
  EXPECT_EQ(m.Amplitude_value, (std::vector<float>{0.25f, -0.5f}));
  EXPECT_EQ(m.Refinement_code, (std::vector<float>{11.0f, 21.0f}));
  // The amplitudes are refined in slots 98 and 99 of the first pattern.
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 99, 1), -0.5f);
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Code(1, 99, 1), 21.0f);
  EXPECT_EQ(Profile_Parameters.Profile_Parameter_Name(1, 98), "GM1+_1");
  EXPECT_EQ(at1(Phase_Flags, 1).Furth, 2);
  // Two amplitudes from slot 98 on end at 98 + 2 - 1 = 99, the slot that holds X3_1: the expected
  // number is the last slot taken, not the one after it.
  EXPECT_EQ(at1(Profile_Parameters.First_Free_Slot, 1), 99);
}

TEST_F(ModeLines, AmplitudeFlagsFollowTheirRules) {
  struct Case {
    std::string line;
    int na;
    std::vector<int> first;  // the leading flags; the rest up to NA repeat `rest`
    int rest;
  };
  std::string hundred_and_fifty = "A_MODES 150";
  for (int k = 0; k < 150; ++k) hundred_and_fifty += " 1";
  // What follows the count decides the form. In "12 3 2 -5 7" the 3 announces three amplitudes: 2
  // and 7 get 1, -5 gives amplitude 5 a 0, and the rest stay -1. "12 1 0 1" lists the flags
  // themselves. "2 2" is expected to store 2 as the first flag, unlike "12 12", which sets all to
  // 1. Of 150 listed flags the first 100 are kept and the rest are 0.
  const std::vector<Case> cases = {
      {"A_MODES 12 12", 12, {}, 1},
      {"A_MODES 12 -12", 12, {}, 0},
      {"A_MODES 12", 12, {}, -1},
      {"A_MODES 12 3 2 -5 7", 12, {-1, 1, -1, -1, 0, -1, 1}, -1},
      {"A_MODES 12 1 0 1", 12, {1, 0, 1}, 0},
      {"A_MODES 2 2", 2, {2, 0}, 0},
      {hundred_and_fifty, 150, std::vector<int>(100, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Engine_Test_State fresh;
    ASSERT_EQ(read(block(c.line, c.na)), 0) << error_lines()[0];
    EXPECT_EQ(next_control_line(), "NEXT");
    const auto& flags = Symmetry_Modes.Phase[0].Amplitude_Flags;
    for (int k = 0; k < c.na; ++k)
      EXPECT_EQ(flags[static_cast<std::size_t>(k)],
                k < static_cast<int>(c.first.size()) ? c.first[static_cast<std::size_t>(k)] : c.rest)
          << "flag " << k + 1;
    // Index NA is the flag just past the last amplitude, so a fill that runs one too far is caught
    // here.
    EXPECT_EQ(flags[static_cast<std::size_t>(c.na)], 0);
    fio::close_unit(1);
  }
}

TEST_F(ModeLines, TheLargestAmplitudeLineIsOptional) {
  struct Case {
    std::vector<std::string> after;
    bool given;
    float value;
  };
  // The keyword is found in mixed case too, and a value that is no number ("abc") still counts as
  // given, with 2.0 in its place.
  const std::vector<Case> cases = {
      {{"MAX_AMPLITUDE 0.75"}, true, 0.75f},
      {{"max_Amplitude abc"}, true, 2.0f},
      {{"! the amplitudes follow"}, false, 0.0f},
      {{}, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.empty() ? "(absent)" : c.after[0]);
    Engine_Test_State fresh;
    ASSERT_EQ(read(block("A_MODES 1 1", 1, c.after)), 0) << error_lines()[0];
    EXPECT_EQ(next_control_line(), "NEXT");
    EXPECT_EQ(Symmetry_Modes.Phase[0].Max_Amplitude_Given, c.given);
    EXPECT_FLOAT_EQ(Symmetry_Modes.Phase[0].Max_Amplitude, c.value);
    // Without the optional line the reader has already looked at the line of A1; the name shows
    // that it was handed back and not lost.
    EXPECT_EQ(Symmetry_Modes.Phase[0].Amplitude_Name, std::vector<std::string>{"A1"});
    fio::close_unit(1);
  }
  // The end of the file right after the amplitude line of a phase without
  // amplitudes: the line is absent.
  Engine_Test_State fresh;
  write_file("e.pcr", {"Fe1  FE  0 0 0 0.5 1.0  0 0  0 0", " 0 0 0 0 0", "V_MODES 1", " 1 Fe1 GM1+ 0 0 0 1.0", "A_MODES 0"});
  ASSERT_EQ(fio::open_unit(1, "e.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
  detail::Start_Line_Reader();
  at1(Phase_Flags, 1).Jbt = -6;
  Read_Atom_Lines(1, 1);
  // Meeting the end of the file while looking for an optional line must not remain as an error
  // status.
  EXPECT_EQ(su::findfmt_status, 0);
  EXPECT_FALSE(Symmetry_Modes.Phase[0].Max_Amplitude_Given);
}

TEST_F(ModeLines, ALaterPhaseMayNotHoldMoreVectorsThanTheOneBefore) {
  // No new Engine_Test_State follows this read: the comparison needs the one vector of phase 1
  // still in the tables when phase 2 comes with two.
  ASSERT_EQ(read({"V_MODES 1", " 1 Fe1 GM1+ 0 0 0 1.0", "A_MODES 0"}, 1), 0);
  fio::close_unit(1);
  // Phase 2 with the same count is accepted, with more it is refused.
  write_file("t.pcr", {"Fe1  FE  0 0 0 0.5 1.0  0 0  0 0", " 0 0 0 0 0", "V_MODES 2", " 1 Fe1 GM1+ 0 0 0 1.0",
                       " 2 Fe1 GM1+ 0 0 0 1.0", "A_MODES 0"});
  ASSERT_EQ(fio::open_unit(1, "t.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
  detail::Start_Line_Reader();
  at1(Phase_Flags, 1).Nat = 1;
  at1(Phase_Flags, 2).Jbt = 6;
  Read_Atom_Lines(2, 1);
  EXPECT_EQ(su::findfmt_status, 100);
  EXPECT_EQ(error_lines(),
            (std::vector<std::string>{
                " Allocation problem: The first phase must have the highest number of modes!",
                " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n)"}));
}

TEST_F(ModeLines, DamagedBlocksStopWithTheirMessage) {
  struct Case {
    std::vector<std::string> block;
    std::vector<std::string> error;  // the stored lines, or only the last when `last_only`
    bool last_only;
  };
  // With one vector line too few, the A_MODES line itself is tried as vector 2, hence the number 2
  // in the message. In "4 3 1 9 2" three amplitudes are named, and 9 exceeds the count of 4.
  const std::vector<Case> cases = {
      {{"V_MODES 0"}, {" Number of vector modes equal to ZERO !"}, false},
      {{"V_MODES 2", " 1 Fe1 GM1+ 0 0 0 1.0", "A_MODES 1"},
       {" Is the number of given polarisation vectors correct? Reading pol.vec. #      2"}, true},
      // A vector line without its coefficient: refused, not read with a
      // coefficient 0.
      {{"V_MODES 1", " 1 Fe1 GM1+ 0.1 0.0 0.0", "A_MODES 0"},
       {" Is the number of given polarisation vectors correct? Reading pol.vec. #      1"}, true},
      {{"V_MODES 1", " 1 Fe1 GM1+ 0 0 0 1.0", "A_MODES 3", "A1 0 0", "A2 x 0"},
       {" Is the number of given amplitudes correct? Reading amplitude #      2"}, true},
      {block("A_MODES 12 5 1 2", 12),
       {" Amplitude line of phase  1 (line     5): it names     5 amplitudes but gives     2"}, false},
      {block("A_MODES 4 3 1 9 2", 4),
       {" Amplitude line of phase  1 (line     5): amplitude     9 is beyond the last,     4"}, false},
      {block("A_MODES -4", 0), {" Amplitude line of phase  1 (line     5): the number of amplitudes is negative"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.back());
    Engine_Test_State fresh;
    EXPECT_NE(read(c.block), 0);
    const std::vector<std::string> error = error_lines();
    if (c.last_only) {
      ASSERT_FALSE(error.empty());
      EXPECT_EQ(error.back(), c.error.back());
    } else {
      EXPECT_EQ(error, c.error);
    }
    fio::close_unit(1);
  }
}

}  // namespace
