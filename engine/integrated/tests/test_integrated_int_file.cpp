// The .int file of a calculation run: its layouts (with and without a UB
// matrix and propagation vectors), every reflection of intensity data
// written, each call replacing the file, and each layout read back by the
// integrated-intensity reader with the same reflections, values and q.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "integrated_refinement_run.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::integrated_test;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// Four reflections with distinct indices. The runs below hold them from the highest array slot
// downwards, so the first two lie in slots top and top - 1, and the expected file lines rely on
// that order.
const std::vector<Test_Line> four = {{{1, 0, 0}, 3000.0f, 30.0f, 1},
                                     {{0, 1, 1}, 100.0f, 5.0f, 1},
                                     {{1, 1, 0}, 4000.0f, 40.0f, 1},
                                     {{-1, 1, 1}, 200.0f, 5.0f, 1}};

// What a reflection of the arrays holds, for the comparison after reading.
struct Held {
  std::array<int, 3> hkl{};
  // Taken from IHKL: the number of the propagation vector the reflection goes with. Only the
  // propagation vector test compares it.
  int t = 0;
  float fobs = 0, gam = 0;
};
// Copies the entries out by value, so a snapshot taken before read_back() stays valid after the
// reader has refilled the same arrays. The reflections fill the arrays from slot MaxREFLX
// downwards, so element i of the result is slot MaxREFLX - i, and count must not exceed the number
// of reflections held.
std::vector<Held> held(int count) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::vector<Held> out;
  for (int j = Dimension_Limits.MaxREFLX; j > Dimension_Limits.MaxREFLX - count; --j)
    out.push_back({Unpack_Reflection_Code(R.IREFS(j, 1)).hkl, R.IHKL(j, 1), R.FOBS(j, 1), R.GAM(j, 1)});
  return out;
}

// x.int becomes the phase's file x1.hkl and is read again.
void read_back() {
  // Without overwrite_existing, copy_file reports an error as soon as an x1.hkl is already there.
  std::filesystem::copy_file("x.int", "x1.hkl", std::filesystem::copy_options::overwrite_existing);
  try {
    // The reader gives up by throwing Program_Stop. It is turned into a non-fatal failure that
    // shows the screen messages and the file's text, so the calling test goes on to its
    // comparisons with whatever the reader left in the arrays.
    Read_Integrated_Intensities(1, 1);
  } catch (const Program_Stop&) {
    std::string said;
    for (const std::string& line : Recorded_Messages.screen) said += line + "\n";
    std::string file;
    for (const std::string& line : file_lines("x1.hkl")) file += line + "\n";
    ADD_FAILURE() << "the file does not read back:\n" << said << file;
  }
}

// Calculated values in FOBS, as the agreement factors of a calculation run
// leave them.
void calculated_observations() {
  // Has to come first: the loop below builds FOBS from the FF and CORR of this calculation, for
  // the NRefl_Obs reflections counted from the top slot down.
  Calc_Integrated_Intensities(1, 0);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int j = Dimension_Limits.MaxREFLX; j > Dimension_Limits.MaxREFLX - Phase_Pattern(1, 1).NRefl_Obs; --j)
    R.FOBS(j, 1) = 2.0f * R.FF(j, 1) * R.CORR(j, 1);
}

TEST(IntegratedIntFile, LayoutWithoutMatrixOrVectorsWritesEveryReflection) {
  Integrated_Refinement_Run run({}, four, "1.5406 0 0");
  calculated_observations();
  // Taken before read_back(), which overwrites the arrays these values come from.
  const std::vector<Held> before = held(4);
  Write_Int_File(1, 1);
  const std::vector<std::string> lines = file_lines("x.int");
  // Five header lines and one line for each of the four reflections.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "COMM P21/c crystal, X-rays");
  EXPECT_EQ(lines[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(lines[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(lines[3], "  1.5406       0       0");
  EXPECT_EQ(lines[4], "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  // Every field the format declares, the two reals after q zeros.
  EXPECT_EQ(lines[5], fio::fmt("(3I4,2F13.4,I3,4F8.4)", std::array<int, 3>{1, 0, 0}, R.FOBS(top, 1), 0.1f, 1,
                               R.CORR(top, 1), R.GAM(top, 1), 0.0f, 0.0f));
  read_back();
  const std::vector<Held> after = held(4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i].hkl, before[i].hkl) << i;
    // F13.4 rounds to four decimals, an error of up to 5e-5; the limit leaves a little more for
    // float arithmetic.
    EXPECT_NEAR(after[i].fobs, before[i].fobs, 6.0e-5f) << i;
  }
  // The pseudo-sigma is not a measured one: 0.1 is written with the reflection and must come back
  // as its sigma.
  EXPECT_EQ(Reflection_Arrays.SIGM(top, 1), 0.1f);

  // A second call replaces the file; no reflection leaves the header alone.
  Phase_Pattern(1, 1).NRefl_Obs = 2;
  // Five header lines and two reflections give 7. Appending to the first file would give 9 + 7 =
  // 16.
  Write_Int_File(1, 1);
  EXPECT_EQ(file_lines("x.int").size(), 7u);
  Phase_Pattern(1, 1).NRefl_Obs = 0;
  Write_Int_File(1, 1);
  EXPECT_EQ(file_lines("x.int").size(), 5u);
}

// A file of the user's under the name (measured intensities, whose values
// are not headed as calculated ones) is kept, run after run: the
// calculation goes to x_report.int and the screen says so; an .int of the
// engine's (a calculation of any kind) or an empty file is replaced.
TEST(IntegratedIntFile, AUsersFileUnderTheNameIsKept) {
  Integrated_Refinement_Run run({}, four, "1.5406 0 0");
  calculated_observations();
  // The third and fourth lines equal those the engine writes, so they cannot tell the two kinds of
  // file apart; the format and the column titles differ.
  const std::vector<std::string> users = {"my crystal", "(3i4,2f10.2,i3)", "!  Lambda  Itypdata  iPow ",
                                          "  1.5406       0       0", "!  h   k   l      Fobs     sigma  Cod",
                                          "   1   0   0   3000.00     30.00  1"};
  // In the second pass x_report.int already exists from the first, and the outcome must be the
  // same. Clearing the screen messages makes each pass prove that the notice is given again.
  for (int call = 1; call <= 2; ++call) {
    write_file("x.int", users);
    Recorded_Messages.screen.clear();
    Write_Int_File(1, 1);
    EXPECT_EQ(file_lines("x.int"), users);
    const std::vector<std::string> written = file_lines("x_report.int");
    ASSERT_GE(written.size(), 5u);
    EXPECT_EQ(written[4], "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    EXPECT_TRUE(has_text(Recorded_Messages.screen, " => x.int is not a file of calculated intensities of the "
                                                     "engine's (it does not hold the lines the engine writes in one): "
                                                     "it is kept, and the file of calculated intensities goes to "
                                                     "x_report.int"));
  }
  // The list is built before the body first runs, so the text of x_report.int is already copied
  // when the body removes that file. The two cases are an empty x.int and one holding the engine's
  // own output.
  for (const std::vector<std::string>& before : {std::vector<std::string>{}, file_lines("x_report.int")}) {
    // Removed first, so that its absence after the call shows that this call wrote to x.int
    // instead.
    std::filesystem::remove("x_report.int");
    write_file("x.int", before);
    Write_Int_File(1, 1);
    EXPECT_FALSE(std::filesystem::exists("x_report.int"));
    ASSERT_GE(file_lines("x.int").size(), 5u);
    EXPECT_EQ(file_lines("x.int")[4], "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  }
}

TEST(IntegratedIntFile, FlippingRatiosWithAMatrixReadBackWithTheirQ) {
  Integrated_Refinement_Run run({}, four, "1.5406 0 0");
  calculated_observations();
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(1, 1);
  pp.Itypdata = 2;
  pp.polarp = 0.95f;
  pp.polarm = 0.9f;
  Phase_Block_Type& block = at1(Phase_Blocks, 1);
  block.Reflection_Matrix_Given = true;
  // Not symmetric, so a matrix written with rows and columns exchanged would fail the three line
  // checks below.
  block.Reflection_Matrix = {{{0.19f, 0.01f, 0.02f}, {0.0f, 0.16f, -0.03f}, {0.01f, 0.0f, 0.14f}}};
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  // q of each reflection from the matrix, as the generation of a calculation
  // run sets it: 1 - v3^2 / |v|^2 with v = UB h.
  const auto q_of = [&](const std::array<int, 3>& h) {
    // For h = (1, 0, 0), v is the first column, (0.19, 0, 0.01), and q = 1 - 0.0001 / 0.0362 =
    // 0.99724. An h of (0, 0, 0) would divide zero by zero; the set has none.
    std::array<double, 3> v{};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) v[r] += block.Reflection_Matrix[r][c] * h[c];
    return 1.0 - v[2] * v[2] / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  };
  for (int j = top; j > top - 4; --j) {
    // Gives 1.01, 1.02, 1.03 and 1.04 from the top slot down, so that exchanged reflections show
    // up in the values too.
    R.FOBS(j, 1) = 1.0f + 0.01f * static_cast<float>(top - j + 1);
    R.GAM(j, 1) = static_cast<float>(q_of(Unpack_Reflection_Code(R.IREFS(j, 1)).hkl));
  }
  Write_Int_File(1, 1);
  const std::vector<std::string> lines = file_lines("x.int");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(lines[3], "  1.5406       2       0   0.95000   0.90000    1");
  EXPECT_EQ(lines[4], "   0.1900   0.0100   0.0200");
  EXPECT_EQ(lines[5], "   0.0000   0.1600  -0.0300");
  EXPECT_EQ(lines[6], "   0.0100   0.0000   0.1400");
  const std::vector<Held> before = held(4);
  read_back();
  EXPECT_EQ(pp.NRefl_Obs, 4);
  const std::vector<Held> after = held(4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i].hkl, before[i].hkl) << i;
    EXPECT_NEAR(after[i].fobs, before[i].fobs, 6.0e-5f) << i;
    // Tighter than four decimals allow: the q of (1, 0, 0), 0.99724, cut to 0.9972 would already
    // be off by about 4e-5.
    EXPECT_NEAR(after[i].gam, before[i].gam, 1.0e-5) << i;
  }
}

TEST(IntegratedIntFile, FlippingRatiosWithoutAMatrixCarryQFirstAndTheirPolarisations) {
  Integrated_Refinement_Run run({}, four, "1.5406 0 0");
  calculated_observations();
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(1, 1);
  pp.Itypdata = 2;
  pp.polarp = 0.93f;
  pp.polarm = 0.88f;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  // Each q is exact in four decimals, so the values read back can be compared as equal floats.
  const std::array<float, 4> q = {0.25f, 0.0f, 0.5f, 1.0f};  // q = 0: no magnetic signal
  const std::array<float, 4> ratio = {1.0123457f, 1.1f, 0.987654f, 1.234567f};
  for (int j = top; j > top - 4; --j) {
    R.FOBS(j, 1) = ratio[static_cast<std::size_t>(top - j)];
    R.GAM(j, 1) = q[static_cast<std::size_t>(top - j)];
  }
  const std::vector<Held> before = held(4);
  Write_Int_File(1, 1);
  const std::vector<std::string> lines = file_lines("x.int");
  // Five header lines and all four reflections: the one with q = 0 is written as well and is
  // dropped only on reading.
  ASSERT_EQ(lines.size(), 8u);
  // The file says it holds flipping ratios, with the polarisations they
  // were calculated with, and gives each the reals its reader takes.
  EXPECT_EQ(lines[1], "(3i4,2f13.6,i3,5f8.4)");
  EXPECT_EQ(lines[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(lines[3], "  1.5406       2       0   0.93000   0.88000    0");
  EXPECT_EQ(lines[4], "!  h   k   l   Flip.ratio   pseudo-sig  Cod q(=sin^2(gam)  (extinction terms, not used)");
  // Cleared so that the type and polarisations checked after reading can only have come from the
  // file.
  pp.polarp = pp.polarm = 0.0f;
  pp.Itypdata = 0;
  read_back();
  EXPECT_EQ(pp.Itypdata, 2);
  EXPECT_FLOAT_EQ(pp.polarp, 0.93f);
  EXPECT_FLOAT_EQ(pp.polarm, 0.88f);
  ASSERT_EQ(pp.NRefl_Obs, 3);
  const std::vector<Held> after = held(3);
  // Positions in the earlier snapshot of the reflections that survive reading. Position 1, with q
  // = 0, is missing, so after[1] is compared with before[2].
  const std::array<std::size_t, 3> kept = {0, 2, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i].hkl, before[kept[i]].hkl) << i;
    EXPECT_FLOAT_EQ(after[i].gam, before[kept[i]].gam) << i;
    // Six decimals round by up to 5e-7: 1.0123457 is written as 1.012346, about 3e-7 away.
    EXPECT_NEAR(after[i].fobs, before[kept[i]].fobs, 6.0e-7f) << i;
  }
}

TEST(IntegratedIntFile, ValuesWiderThanTheFieldWidenTheDeclaredFormat) {
  struct Case {
    int itypdata;
    float value;
    const char* format;
  };
  // In each case the width is the length of the longest value plus two. 3.0e9 with four decimals
  // takes 15 characters, giving 17; 123456789 is held as the float 123456792 and takes 14, giving
  // 16; 2.5e7 with six decimals takes 15, giving 17.
  for (const Case c : {Case{0, 3.0e9f, "(3i4,2f17.4,i3,4f8.4)"}, Case{0, 123456789.0f, "(3i4,2f16.4,i3,4f8.4)"},
                       Case{2, 2.5e7f, "(3i4,2f17.6,i3,5f8.4)"}}) {
    Integrated_Refinement_Run run({}, four, "1.5406 0 0");
    calculated_observations();
    Phase_Pattern(1, 1).Itypdata = c.itypdata;
    Reflection_Arrays_Type& R = Reflection_Arrays;
    const int top = Dimension_Limits.MaxREFLX;
    R.FOBS(top - 2, 1) = c.value;
    // A flipping ratio with q = 0 would be dropped on reading, and the count of four below would
    // fail for the last case.
    for (int j = top; j > top - 4; --j) R.GAM(j, 1) = 0.5f;
    const std::vector<Held> before = held(4);
    Write_Int_File(1, 1);
    const std::vector<std::string> lines = file_lines("x.int");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.format) << c.value;
    // A Fortran field too narrow for its number is filled with asterisks, which could not be read
    // back.
    for (const std::string& line : lines) EXPECT_EQ(line.find('*'), std::string::npos) << line;
    read_back();
    ASSERT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 4) << c.value;
    const std::vector<Held> after = held(4);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(after[i].hkl, before[i].hkl) << i;
      // The relative part covers float spacing: neighbouring floats near 3.0e9 are 256 apart, and
      // 1.0e-7 of the value allows 300.
      EXPECT_NEAR(after[i].fobs, before[i].fobs, 6.0e-5f + 1.0e-7f * std::fabs(before[i].fobs)) << c.value << " " << i;
    }
  }
}

TEST(IntegratedIntFile, PropagationVectorsDeclareTheFormatTheyAreWrittenIn) {
  Integrated_Refinement_Run run({}, four, "1.5406 0 0");
  calculated_observations();
  at1(Phase_Flags, 1).Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.25f}};
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  // The second and fourth reflections go with vector 1. This must precede the snapshot and the
  // write, which both take the number from IHKL.
  R.IHKL(top - 1, 1) = 1;
  R.IHKL(top - 3, 1) = 1;
  const std::vector<Held> before = held(4);
  Write_Int_File(1, 1);
  const std::vector<std::string> lines = file_lines("x.int");
  // Seven header lines, two more than without vectors (their count, then the one vector), and four
  // reflections.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)");
  EXPECT_EQ(lines[4], "    1");
  EXPECT_EQ(lines[5], "    1   0.50000   0.00000   0.25000");
  EXPECT_EQ(lines[6], "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  // Index 8 is the second reflection, after seven header lines. The last three reals are the
  // indices with the vector added: (0, 1, 1) + (0.5, 0, 0.25) = (0.5, 1, 1.25).
  EXPECT_EQ(lines[8], fio::fmt("(4I4,2F13.4,I3,2F14.4,4X,3F9.4)", std::array<int, 4>{0, 1, 1, 1}, R.FOBS(top - 1, 1),
                               0.1f, 1, R.CORR(top - 1, 1), R.GAM(top - 1, 1), std::array<float, 3>{0.5f, 1.0f, 1.25f}));
  read_back();
  ASSERT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 4);
  const std::vector<Held> after = held(4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i].hkl, before[i].hkl) << i;
    EXPECT_EQ(after[i].t, before[i].t) << i;
    EXPECT_NEAR(after[i].fobs, before[i].fobs, 6.0e-5f) << i;
  }
  // No reflection: the header with its vectors.
  Phase_Pattern(1, 1).NRefl_Obs = 0;
  Write_Int_File(1, 1);
  EXPECT_EQ(file_lines("x.int").size(), 7u);
}

}  // namespace
