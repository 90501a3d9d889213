// The reflection listing of a phase: the phase heading, the layout chosen by
// the profile kind, the propagation vectors and the phase type, the exact
// rows, and the column heading repeated every 60 listed reflections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;

// Fills entry 1 of the reflection arrays with the values the rows print but Analysed_Reflection
// does not carry. The limits are set before the allocation, and the values come last so the reset
// cannot wipe them.
void arrays() {
  Dimension_Limits = {1, 20, 80, 4, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Reflection_Arrays.REFS(1, 4, 1) = 3.5f;
  // Entries 5 and 6 show up only in the Npr 9 row, as TOF_alpha 0.250000 and TOF_beta 0.062500.
  Reflection_Arrays.REFS(1, 5, 1) = 0.25f;
  Reflection_Arrays.REFS(1, 6, 1) = 0.0625f;
  Reflection_Arrays.FF(1, 1) = 411.5f;
  Reflection_Arrays.CORR(1, 1) = 2.0f;
}

// Only Listed_Number depends on n. Number stays 1, so a long listing needs just the one entry
// filled by arrays().
Analysed_Reflection reflection(int n) {
  Analysed_Reflection r;
  r.Number = 1;
  r.Phase = 1;
  r.Pattern = 1;
  r.Code = 1;
  r.hkl = {1, 1, 0};
  r.Ivk = 1;
  r.Real_Hkl = {1.5f, 1.0f, 0.25f};
  r.Mult = 12;
  r.M = 1.5f;
  r.Hw = 0.1f;
  r.x0 = 25.0f;
  r.Icalc = 1234.5f;
  r.Imag = 55.5f;
  r.Iobs = 1230.31f;
  r.Sigma = 35.125f;
  // Four decimals tell the field widths apart: 0.0626 prints as 0.062600 for Npr 7 but as 0.063
  // for Npr 9.
  r.HwG = 0.0626f;
  r.HwL = 0.0312f;
  r.Eta = 0.5f;
  r.Hw_Right = 0.125f;
  r.Eta_Right = 0.375f;
  r.Listed = true;
  // This, not Number, is what the No. column prints and what decides when the column heading is
  // due.
  r.Listed_Number = n;
  return r;
}

TEST(ReflectionListing, PhaseHeading) {
  Engine_Test_State state;
  // Phase_Commands counts from 0, so index 1 is phase 2, the first argument of the call below; the
  // second argument is the pattern.
  Phase_Commands[1].Phase_Name = "Silicon standard with a name longer than thirty";
  fio::Unit_Redirect out(7);
  Write_Phase_Listing_Heading(2, 3);
  const std::vector<std::string> lines = text_lines(out.output());
  const std::string dashes = " " + std::string(110, '-');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], dashes);
  // The name is cut to its first 30 characters, which ends it at the l of "longer".
  EXPECT_EQ(lines[2], " Pattern#  3 Phase No:   2 Phase name: Silicon standard with a name l");
  EXPECT_EQ(lines[3], dashes);
}

// The heading and the row of each layout for one reflection.
TEST(ReflectionListing, LayoutsByProfileKindVectorsAndPhaseType) {
  struct Case {
    int npr, nvk, jbt, uni;
    std::string heading, row;
  };
  // With Npr 5 and no vectors the row carries StrFactor^2. Jbt 10 replaces it with Imag, unless
  // Nvk is nonzero: then IVK and the real indices H1 to H3 (1.5, 1.0, 0.25) are listed and Imag is
  // dropped. Npr 11 prints Hw and Eta as the left-hand values, 0.100 and 0.500, beside Hw_Right
  // and Eta_Right.
  const std::vector<Case> cases = {
      {5, 0, 0, 0,
       "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     "
       "StrFactor^2    d-hkl       CORR",
       "      1   1      1   1   0    12  0.100000  0.500000      25.000     1234.5     1230.3     35.125        "
       "411.5000  3.500000      2.000000"},
      {6, 0, 10, 0,
       "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Imag       Iobs      "
       "Sigma      d-hkl     CORR",
       "      1   1      1   1   0    12  0.100000  0.500000      25.000     1234.5       55.5     1230.3     "
       "35.125  3.500000      2.000000"},
      {5, 1, 10, 0,
       "   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma      "
       "H1     H2    H3      d-hkl     CORR",
       "      1   1      1   1   0    1    12  0.100000  0.500000      25.000     1234.5     1230.3     35.125  "
       "1.5000  1.0000  0.2500  3.500000      2.000000"},
      {7, 0, 0, 0,
       "   No.  Code     H   K   L  Mult     Hw         2theta      Icalc       Iobs      Sigma      HwG     HwL       "
       "ETA       d-hkl        CORR",
       "      1   1      1   1   0    12  0.100000      25.000     1234.5     1230.3     35.125  0.062600  0.031200  "
       "0.500000  3.500000      3.000000"},
      {9, 0, 0, 1,
       "   No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc       Iobs      Sigma    HwG     HwL     "
       "ETA     d-hkl  TOF_alpha  TOF_beta     CORR",
       "      1   1      1   1   0    12     0.100      25.000     1234.5     1230.3     35.125   0.063   0.031   "
       "0.500  3.500000  0.250000  0.062500"},
      {11, 0, 0, 0,
       "   No.  Code     H   K   L  Mult    Hw    2theta/TOF      Icalc       Iobs      Sigma    HwL     HwR     "
       "ETAL    ETAR       d-hkl     CORR",
       "      1   1      1   1   0    12   0.100      25.000     1234.5     1230.3     35.125   0.100   0.125   "
       "0.500   0.375  3.500000      2.000000"},
  };
  for (const Case& c : cases) {
    // A new state for each case keeps the flags of one layout from reaching the next.
    Engine_Test_State state;
    arrays();
    // The layout switches are set after arrays(), whose reset could otherwise undo them.
    Phase_Pattern(1, 1).Npr = c.npr;
    Phase_Flags[0].Nvk = c.nvk;
    Phase_Flags[0].Jbt = c.jbt;
    Pattern_Slot(1).Uni = c.uni;
    fio::Unit_Redirect out(7);
    Write_Reflection_Listing_Row(reflection(1));
    const std::vector<std::string> lines = text_lines(out.output());
    // Listed number 1 brings the heading with it: a blank line, the heading, a blank line, then
    // the row.
    ASSERT_EQ(lines.size(), 4u) << c.npr;
    EXPECT_EQ(lines[0], "") << c.npr;
    EXPECT_EQ(lines[1], c.heading) << c.npr;
    EXPECT_EQ(lines[2], "") << c.npr;
    EXPECT_EQ(lines[3], c.row) << c.npr;
  }
}

// The column heading comes before reflections 1 and 61 only.
TEST(ReflectionListing, HeadingRepeatsEverySixtyReflections) {
  Engine_Test_State state;
  arrays();
  Phase_Pattern(1, 1).Npr = 5;
  fio::Unit_Redirect out(7);
  for (int n = 1; n <= 61; ++n) Write_Reflection_Listing_Row(reflection(n));
  const std::vector<std::string> lines = text_lines(out.output());
  int headings = 0;
  // StrFactor^2 marks a heading here because the Npr 5 layout without vectors has that column and
  // the rows hold only numbers.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("StrFactor^2") != std::string::npos) {
      ++headings;
      // The row after a heading sits two lines below it, past a blank line; the check stops the
      // test before an index beyond the end.
      ASSERT_LT(i + 2, lines.size());
      // The first seven characters are the right-aligned listed number.
      EXPECT_EQ(lines[i + 2].substr(0, 7), headings == 1 ? "      1" : "     61");
    }
  EXPECT_EQ(headings, 2);
  // 61 rows plus three lines for each of two headings make 67, so a stray blank line also fails
  // the test.
  EXPECT_EQ(lines.size(), 61u + 2u * 3u);
}

}  // namespace
