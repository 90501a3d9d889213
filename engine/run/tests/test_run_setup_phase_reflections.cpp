// The set-up of each phase in each pattern: the calculation range, the
// dispersion column of integrated data, the scattering tables, the blocks of
// reflections with the Lorentz factors times the multiplicities, the source
// of the reflections by Irf and their listing.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace sc = tlvr::scattering_chemistry;

// Row i gets the indices 1 0 i, a position of 10 + 0.05 i and a factor of 1 + 0.5 i, so the
// listing tests can work out the expected numbers: row 1 is 1 0 1 at 10.05 with 1.5, row 2 is 1 0
// 2 at 10.10 with 2.0. The remainder keeps the last index below 100.
std::vector<Test_Reflection> reflections(int count, int mult) {
  std::vector<Test_Reflection> list;
  for (int i = 1; i <= count; ++i) list.push_back({{1, 0, i % 100}, mult, 10.0f + 0.05f * i, 1.0f + 0.5f * i});
  return list;
}

TEST(CalculationRange, ExcludedRegionsAtTheEndsCutTheDataRange) {
  struct Case {
    float low, high;  // the stored range
    float want_low, want_high;
  };
  // A stored range of zeros gives the whole usable range, and 20 to 90 lies inside it and stays. 5
  // to 150 is cut at both ends, while 13 to 14, though inside, is too narrow to be kept and gives
  // way to the whole range.
  const std::vector<Case> cases = {{0, 0, 12, 115}, {20, 90, 20, 90}, {5, 150, 12, 115}, {13, 14, 12, 115}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    Pattern_Flags_Type& p = Pattern_Slot(1);
    p.Thmin = 10.0f;
    p.Thmax = 120.0f;
    p.Nex = 2;
    // The first region covers the data start at 10 and moves the low end to 12; the second covers
    // the data end at 120 and moves the high end back to 115.
    Background_Points.Excluded_Low(1, 1) = 0.0f;
    Background_Points.Excluded_High(1, 1) = 12.0f;
    Background_Points.Excluded_Low(2, 1) = 115.0f;
    Background_Points.Excluded_High(2, 1) = 180.0f;
    // These two fields are both input and result: Set_Calculation_Range reads the stored range
    // from them and writes the final one back, so they must be filled before the call.
    p.Calc_Range_Low = c.low;
    p.Calc_Range_High = c.high;
    Set_Calculation_Range(1);
    EXPECT_FLOAT_EQ(p.Calc_Range_Low, c.want_low) << c.low << " " << c.high;
    EXPECT_FLOAT_EQ(p.Calc_Range_High, c.want_high) << c.low << " " << c.high;
  }
  // Without excluded regions the data range itself.
  Engine_Test_State state;
  Pattern_Slot(1).Thmin = 10.0f;
  Pattern_Slot(1).Thmax = 120.0f;
  Set_Calculation_Range(1);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Calc_Range_Low, 10.0f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Calc_Range_High, 120.0f);
}

TEST(PhaseInPattern, IntegratedXrayDataTakeTheColumnOfTheirWavelength) {
  struct Case {
    float lambda;
    int column;
  };
  // The two wavelengths select different columns, 3 and 5, so a column fixed before the file is
  // read could not satisfy both cases.
  for (const Case& c : std::vector<Case>{{1.5406f, 3}, {0.45f, 5}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    // The wavelength is known only once the integrated data are read.
    Write_Test_Integrated_File(1, c.lambda);
    Setup_Run();
    EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Integrated_Lambda, c.lambda);
    // The table must be filled before the silicon row is looked up, since the expected f' and f''
    // are taken from it and not written out here.
    sc::fill_dispersion_table();
    const sc::Dispersion_Row_Type& si = at1(sc::dispersion_table, sc::dispersion_row_of("si"));
    EXPECT_EQ(Species_Symbol(1, 1), "si");
    EXPECT_FLOAT_EQ(Species_Dfp(1, 1), at1(si.f_prime, c.column)) << c.lambda;
    EXPECT_FLOAT_EQ(Species_Dfpp(1, 1), at1(si.f_double_prime, c.column)) << c.lambda;
  }
}

TEST(PhaseInPattern, TwoPhasesTakeConsecutiveBlocksAndFoldTheirMultiplicitiesOnce) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  at1(Phase_Flags, 2).Jbt = 2;  // profile matching without atoms: no scattering tables
  at1(Phase_Flags, 2).Nat = 0;
  // The reciprocal metric of the cubic 5 angstrom cells, from which the
  // reflections are generated.
  for (int ph = 1; ph <= 2; ++ph) {
    tlvr::crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, ph));
    const auto& g = at1(Phase_Cell, ph).GR;
    // The diagonal terms stand once and the mixed terms doubled, in the order 23, 13, 12, so that
    // multiplying the six by hh, kk, ll, kl, hl and hk and adding gives the quadratic form of the
    // indices. For these cubic cells the three mixed terms vanish.
    const std::array<float, 6> metric = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
    // The six metric terms go to profile slots 6 to 11, slot 5 + k for term k; the array counts
    // from 0, hence k - 1.
    for (int k = 1; k <= 6; ++k) Profile_Parameters.Profile_Value(ph, 5 + k, 1) = metric[static_cast<std::size_t>(k - 1)];
  }
  std::vector<float> first_folded;
  // The whole set-up runs twice on the same state. If the second pass multiplied factors that were
  // already multiplied, the column would hold L times MLT squared and differ from the first pass.
  for (int run_number = 1; run_number <= 2; ++run_number) {
    // Generated reflections; the final checks set Irf 2 for profile matching.
    for (int ph = 1; ph <= 2; ++ph) Phase_Pattern(ph, 1).Irf = 0;
    Setup_Run();
    const Reflection_Block first = Phase_Reflection_Block(1, 1);
    const Reflection_Block second = Phase_Reflection_Block(2, 1);
    ASSERT_GE(first.last, first.first);
    EXPECT_EQ(second.first, first.last + 1);
    // Both phases have the same cell, so their blocks must be equally long.
    EXPECT_EQ(second.last - second.first, first.last - first.first);
    std::vector<float> folded;
    // One loop covers both phases because the second block starts right after the first, as
    // checked above.
    for (int i = first.first; i <= second.last; ++i) folded.push_back(Reflection_Arrays.REFS(i, 3, 1));
    // L times MLT, once per set-up.
    if (run_number == 1)
      first_folded = folded;
    else
      EXPECT_EQ(folded, first_folded);
  }
  // The list generated afresh holds L alone.
  const Reflection_Block first = Phase_Reflection_Block(1, 1);
  // Generating again overwrites the folded factors of phase 1 with plain L, which gives the
  // reference for the product below; first_folded keeps the values from before.
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  for (int i = first.first; i <= first.last; ++i) {
    // A multiplicity of 1 would leave L unchanged and the comparison below would prove nothing, so
    // each row must have more.
    EXPECT_GT(Reflection_Arrays.MLT(i, 1), 1) << i;
    // The vector counts from 0 and the rows from 1; i - 1 is the right element because the block
    // of phase 1 starts at row 1.
    EXPECT_FLOAT_EQ(first_folded[static_cast<std::size_t>(i - 1)],
                    Reflection_Arrays.REFS(i, 3, 1) * static_cast<float>(Reflection_Arrays.MLT(i, 1)))
        << i;
  }
  // The phase without atoms has no species: only the silicon of phase 1.
  EXPECT_EQ(N_Species(1), 1);
  EXPECT_EQ(Atom_Species(1, 1, 1), 1);
  // Zero marks an atom place without a species, here in phase 2.
  EXPECT_EQ(Atom_Species(2, 1, 1), 0);
  EXPECT_EQ(Recorded_Messages.screen.back(), " => End of preliminary calculations !");
}

TEST(PhaseInPattern, WorkingCopiesComeFromTheLastContributingPhase) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  Profile_Parameters_Type& P = Profile_Parameters;
  for (int ph = 1; ph <= 2; ++ph) {
    Phase_Pattern(ph, 1).Npr = 7;
    // Each value names its origin: 100 times the phase plus the slot, so 211 can only be slot 11
    // of phase 2.
    for (int slot : {3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 43, 44, 45})
      P.Profile_Value(ph, slot, 1) = static_cast<float>(100 * ph + slot);
  }
  Pattern_Slot(1).Lambda2_Uvw = true;
  // The order matters: both calls write the same working copies, and the second replaces what the
  // first left.
  Prepare_Phase_In_Pattern(1, 1);
  Prepare_Phase_In_Pattern(2, 1);
  const Pattern_Flags_Type& p = Pattern_Slot(1);
  EXPECT_EQ(p.Working_UVW[0], (std::array<float, 3>{203, 204, 205}));
  // With Lambda2_Uvw set, the widths of the second wavelength come from slots 43 to 45 and not
  // from 3 to 5.
  EXPECT_EQ(p.Working_UVW[1], (std::array<float, 3>{243, 244, 245}));
  EXPECT_EQ(p.Working_XY, (std::array<float, 2>{215, 216}));
  const auto& t = Laue_Working_Tensor;
  // Slots 6, 7 and 8 form the diagonal; 9 is the 23 term, 10 the 13 term and 11 the 12 term, each
  // placed on both sides of the diagonal to make the tensor symmetric.
  EXPECT_EQ(t[0], (std::array<float, 3>{206, 211, 210}));
  EXPECT_EQ(t[1], (std::array<float, 3>{211, 207, 209}));
  EXPECT_EQ(t[2], (std::array<float, 3>{210, 209, 208}));
  // Without its own second-wavelength widths the pattern takes U, V, W again.
  Pattern_Slot(1).Lambda2_Uvw = false;
  // Phase 1 is now the last one prepared, so the values are in the 100s; p is a reference and
  // shows the new copies.
  Prepare_Phase_In_Pattern(1, 1);
  EXPECT_EQ(p.Working_UVW[1], (std::array<float, 3>{103, 104, 105}));
}

TEST(ReflectionSource, IrfChoosesTheSourceAndRefusesIllegalValues) {
  struct Case {
    int irf;
    int refined;
    const char* screen;  // the first progress line, "" for none
  };
  // Irf 0 and -1 generate, 2 and -3 read. The rows with Pattern_Refined 0 expect silence, and -1
  // appears with both settings to show that the flag makes the difference.
  const std::vector<Case> cases = {{0, 1, " => Generating reflections for pattern: "},
                                   {-1, 1, " => Generating reflections for pattern: "},
                                   {-1, 0, ""},
                                   {2, 1, " => Reading reflections for pattern: "},
                                   {-3, 1, " => Reading reflections for pattern: "},
                                   {3, 0, ""}};
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Phase_Pattern(1, 1).Irf = c.irf;
    Pattern_Slot(1).Pattern_Refined = c.refined;
    try {
      Select_Reflection_Source(1, 1);
    } catch (const Program_Stop&) {
      // A builder that is not available stops the run after the progress lines.
    }
    if (std::string(c.screen).empty()) {
      EXPECT_TRUE(Recorded_Messages.screen.empty()) << c.irf;
      EXPECT_TRUE(Recorded_Messages.boxes.empty()) << c.irf;
      continue;
    }
    // The size is checked first because the next line indexes the messages; a failure here leaves
    // the whole test, with the cases after it.
    ASSERT_GE(Recorded_Messages.screen.size(), 2u) << c.irf;
    EXPECT_EQ(Recorded_Messages.screen[0], Message_Value_Text(c.screen, 1, 0.0f, 1)) << c.irf;
  }
  // Integrated intensities, or Laue data in a pattern of Uni 10.
  for (int uni : {0, 10}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Pattern_Slot(1).Uni = uni;
    Phase_Pattern(1, 1).Irf = -4;
    // The pattern's Laue file holds two reflections (the phase's
    // integrated-intensity file one).
    test_support::write_file("a.laue", {"Laue title", " 1 0 0  100.0 2.0  0 5.0 0 10 1.2 0 0",
                                        " 0 1 0  100.0 2.0  0 5.0 0 10 1.3 0 0"});
    at1(Laue_Patterns, 1).Laue_Sets = 1;
    at1(Laue_Patterns, 1).File_Names = {"a.laue"};
    Select_Reflection_Source(1, 1);
    EXPECT_EQ(at1(Laue_Data.Files_Read, 1), uni == 10);
    // The number of observations tells which file was read: two from the Laue file with Uni 10,
    // one from the integrated-intensity file with Uni 0.
    EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, uni == 10 ? 2 : 1);
  }
  for (int cry : {0, 4}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Run_Flags.Cry = cry;
    Phase_Pattern(1, 1).Irf = 5;
    if (cry == 0) {
      EXPECT_THROW(Select_Reflection_Source(1, 1), Program_Stop);
      ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
      EXPECT_EQ(Recorded_Messages.boxes[0].text, " Illegal IRF value");
    } else {
      // With Cry 4 the integrated reflections are generated whatever Irf says.
      EXPECT_NO_THROW(Select_Reflection_Source(1, 1));
      EXPECT_TRUE(Recorded_Messages.boxes.empty());
    }
  }
}

TEST(ReflectionListing, HeadersEverySixtyRowsOfThePatternsNumbering) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  Pattern_Slot(1).Ls1 = 1;
  // The 44 rows of phase 1 push phase 2 to rows 45 to 74, so its listing starts in the middle of a
  // page of sixty and crosses row 61.
  Store_Test_Reflections(1, 1, reflections(44, 2));
  std::vector<Test_Reflection> second = reflections(30, 3);
  second[0].hkl = {-2, 3, -4};
  Store_Test_Reflections(1, 2, second);
  // Row 45 is the first reflection of phase 2, the one given the indices -2 3 -4 above; only its
  // code changes sign.
  Reflection_Arrays.IREFS(45, 1) = -Reflection_Arrays.IREFS(45, 1);
  for (int ph : {1, 2}) Phase_Pattern(ph, 1).Npr = 7;
  List_Phase_Reflections(2, 1);
  const std::string header =
      "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ";
  std::vector<std::string> listing = listing_of(dir);
  std::vector<std::size_t> headers;
  for (std::size_t i = 0; i < listing.size(); ++i)
    if (listing[i] == header) headers.push_back(i);
  // The block starts at 45: its only header stands before row 61.
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(listing[headers[0] + 1], "");
  // A blank line separates the header from its first row, so the row is two lines on; its first
  // five characters are a space and the number in four places.
  EXPECT_EQ(listing[headers[0] + 2].substr(0, 5), "   61");
  // A negative code lists as its magnitude.
  EXPECT_TRUE(has_line(listing, fio::fmt("(1x,2i4,3x,3i4,i6,2f12.3,f14.4,3f8.3)", 45, 1, -2, 3, -4, 3, 0.1f, 10.05f,
                                         1.5f, 0.0f, 0.0f, 0.0f)));
  // Phase 1 from row 1 has its header at rows 1 and (past 44) none more; in
  // the time-of-flight form when its profile is not 7.
  Phase_Pattern(1, 1).Npr = 9;
  // Phase 1 now has 70 rows and passes row 61, so two headers are expected, before rows 1 and 61.
  Store_Test_Reflections(1, 1, reflections(70, 2));
  List_Phase_Reflections(1, 1);
  listing = listing_of(dir);
  const std::string tof_header =
      "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta";
  std::vector<std::string> rows_after;
  // The time-of-flight header differs in text from the earlier one, so the rows of phase 2 listed
  // above are not counted.
  for (std::size_t i = 0; i < listing.size(); ++i)
    if (listing[i] == tof_header) rows_after.push_back(listing[i + 2].substr(0, 5));
  EXPECT_EQ(rows_after, (std::vector<std::string>{"    1", "   61"}));
  EXPECT_TRUE(has_line(listing, fio::fmt("(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)", 2, 1, 1, 0, 2, 2, 0.1f, 10.1f, 2.0f, 0.0f,
                                         0.0f, 0.0f)));
  // Without Ls1 nothing is listed; an empty block writes nothing either.
  const std::size_t lines = listing.size();
  Pattern_Slot(1).Ls1 = 0;
  List_Phase_Reflections(1, 1);
  // Ls1 is switched on again so that only the empty block can keep the second call silent.
  Pattern_Slot(1).Ls1 = 1;
  Phase_Reflection_Count(2, 1) = 0;
  List_Phase_Reflections(2, 1);
  EXPECT_EQ(listing_of(dir).size(), lines);
}

TEST(ReflectionListing, PropagationVectorsAddTheirColumn) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Pattern_Slot(1).Ls1 = 1;
  at1(Phase_Flags, 1).Nvk = 1;
  Store_Test_Reflections(1, 1, reflections(1, 2));
  // This is the number of the propagation vector of row 1, printed between the last index and the
  // multiplicity.
  Reflection_Arrays.IHKL(1, 1) = 1;
  for (int npr : {7, 9}) {
    Phase_Pattern(1, 1).Npr = npr;
    List_Phase_Reflections(1, 1);
  }
  const std::vector<std::string> listing = listing_of(dir);
  EXPECT_TRUE(has_line(listing, "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       "
                                "HwG     ETA "));
  EXPECT_TRUE(has_line(listing, "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    "
                                "d-spacing      TOF_alpha      TOF_Beta"));
  EXPECT_TRUE(has_line(listing, fio::fmt("(1x,2i4,3x,3i4,i5,i6,2f12.3,f14.4,3f8.3)", 1, 1, 1, 0, 1, 1, 2, 0.1f, 10.05f,
                                         1.5f, 0.0f, 0.0f, 0.0f)));
  // The two forms share the columns but swap two widths: with profile 7 the vector number takes
  // five places and the multiplicity six, here six and five. The vector 1 and multiplicity 2
  // therefore end one place apart in the two rows.
  EXPECT_TRUE(has_line(listing, fio::fmt("(1x,2i4,3x,3i4,i6,i5,2f12.3,4f14.4)", 1, 1, 1, 0, 1, 1, 2, 0.1f, 10.05f, 1.5f,
                                         0.0f, 0.0f, 0.0f)));
}

}  // namespace
