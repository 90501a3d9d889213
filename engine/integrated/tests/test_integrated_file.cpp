// The integrated-intensity file of a phase: its header with the format of
// its reflection lines, the reflections stored at the top of the arrays with
// their codes and prepared factors, and the errors that end the run with the
// file, the line and the field named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "integrated_test_run.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
using tlvr::engine::integrated_test::Integrated_Test_Run;
namespace fio = tlvr::fortran_io;

constexpr std::string_view f2_format = "(3i4,2f10.2,i4,3f8.2)";

// A reflection line written by the format, every field of it.
template <class... T>
std::string line(std::string_view format, const T&... items) {
  return integrated_test::Reflection_Line(format, items...);
}

bool screen_has(const std::string& text) {
  return has_line(Recorded_Messages.screen, tlvr::message_boxes::scroll_line_text(text));
}

// The range of a Laue pattern is in sin(theta)/lambda and takes in every
// reflection read; that of another pattern is in its own unit (degrees)
// and stays as the control file gave it.
TEST(IntegratedFile, OnlyARangeInSinThetaOverLambdaTakesInTheReflections) {
  struct Case {
    int uni;
    float thmin, thmax;
  };
  const Case cases[] = {{0, 0.2f, 0.3f}, {10, 0.1f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uni);
    Integrated_Test_Run run;
    Pattern_Slot(1).Uni = c.uni;
    Integrated_Test_Run::Read({" Title of the data", "  (3i4,2f10.2,i4,3f8.2)", "  1.5406   0   0",
                               line(f2_format, 1, 0, 0, 100.0f, 2.0f, 1, 0.1f, 0.2f, 0.3f),
                               line(f2_format, 0, 1, 0, 50.0f, 5.0f, 1, 0.4f, 0.5f, 0.6f)});
    EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 2);
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, c.thmin);
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmax, c.thmax);
  }
}

TEST(IntegratedFile, CommentLinesWithParenthesesStandBeforeTheFormat) {
  Integrated_Test_Run run;
  Integrated_Test_Run::Read({" Title of the data", "! (h k l) F2 sigma (code)", " (not a format", "  (3i4,2f10.2,i4,3f8.2)",
                             "  1.5406   0   0", line(f2_format, 1, 0, 0, 100.0f, 2.0f, 1, 0.1f, 0.2f, 0.3f),
                             line(f2_format, 0, 1, 0, 50.0f, 5.0f, 1, 0.4f, 0.5f, 0.6f)});
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 2);
  // Phase 1 from the top slot down.
  EXPECT_FLOAT_EQ(R.FOBS(20, 1), 100.0f);
  EXPECT_FLOAT_EQ(R.SIGM(20, 1), 2.0f);
  EXPECT_FLOAT_EQ(R.FOBS(19, 1), 50.0f);
  EXPECT_EQ(Unpack_Reflection_Code(R.IREFS(20, 1)), (Reflection_Code{1, 1, {1, 0, 0}}));
  EXPECT_EQ(Unpack_Reflection_Code(R.IREFS(19, 1)), (Reflection_Code{1, 1, {0, 1, 0}}));
  EXPECT_EQ(R.ICOD(20, 1), 1);
  EXPECT_FLOAT_EQ(R.REFS(20, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(R.REFS(20, 3, 1), 0.3f);
  EXPECT_FLOAT_EQ(R.REFS(20, 4, 1), 0.1f);  // sin(theta)/lambda of a 5 angstrom plane
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Integrated_Lambda, 1.5406f);
  // The pattern's range, in degrees, stays as it was given.
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, 0.2f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmax, 0.3f);
  const std::vector<std::string> listing = run.Listing();
  EXPECT_TRUE(has_line(listing, " => Header of the Integrated Intensity file:"));
  EXPECT_TRUE(has_line(listing, " -> Title:  Title of the data"));
  EXPECT_TRUE(has_line(listing, " -> Format of data: (3i4,2f10.2,i4,3f8.2)"));
  EXPECT_TRUE(has_line(listing, " -> Wavelength (Angstr.):   1.5406"));
  EXPECT_TRUE(has_line(listing, " -> Type of data:  F2 and Sig(F2) have been input"));
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
  EXPECT_FALSE(fio::is_unit_open(15));
}

TEST(IntegratedFile, FormatWithTooFewRealsIsExtended) {
  struct Case {
    std::string format;
    std::string extended;  // "" when the format stays
  };
  const std::vector<Case> cases = {{"(3i4,2f8.2,i4,f8.4)", "(3i4,2f8.2,i4,f8.4,2f8.0)"},
                                   {"(3i4,2f8.2,i4,3f8.4)", ""},
                                   {"(3i4,2F8.2,i4,f8.4,f8.4,f8.4)", ""}};
  for (const Case& c : cases) {
    Integrated_Test_Run run;
    // A line of the one real the first format names, the others' reals 0:
    // the fields the reader adds read 0.
    Integrated_Test_Run::Read({"title", c.format, "1.5406 0 0", line(c.format, 1, 0, 0, 10.0f, 1.0f, 1, 0.5f)});
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    EXPECT_FLOAT_EQ(R.REFS(20, 1, 1), 0.5f) << c.format;
    EXPECT_FLOAT_EQ(R.REFS(20, 2, 1), 0.0f) << c.format;
    EXPECT_FLOAT_EQ(R.REFS(20, 3, 1), 0.0f) << c.format;
    const bool warned =
        screen_has(" WARNING: For integrated intensity data the program expect to read 3 final real numbers");
    EXPECT_EQ(warned, !c.extended.empty()) << c.format;
    if (!c.extended.empty()) {
      EXPECT_TRUE(screen_has(" WARNING: The format has been changed accordingly to: " + c.extended)) << c.format;
    }
  }
}

TEST(IntegratedFile, RepeatCountThatIsNoNumberCountsOne) {
  // (3i4,xf8.2) counts one real and gets four more; the code then meets an
  // f8.0 field, which the format check refuses before any line is read.
  Integrated_Test_Run run;
  EXPECT_THROW(Integrated_Test_Run::Read({"title", "(3i4,xf8.2)", "1.5406 0 0", "   1   0   0   10.00"}), Program_Stop);
  EXPECT_TRUE(screen_has(" WARNING: The format has been changed accordingly to: (3i4,xf8.2,4f8.0)"));
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, "Error reading the format item in the integrated intensity file");
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "x1.hkl, line 2, the format (3i4,xf8.2,4f8.0)"));
}

TEST(IntegratedFile, FDataBecomeF2) {
  Integrated_Test_Run run;
  Integrated_Test_Run::Read({"title", std::string(f2_format), "1.5406 1 0", line(f2_format, 1, 1, 0, 3.0f, 0.5f, 1)});
  EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(20, 1), 9.0f);
  EXPECT_FLOAT_EQ(Reflection_Arrays.SIGM(20, 1), 3.0f);
  EXPECT_EQ(Phase_Pattern(1, 1).Itypdata, 1);
  EXPECT_TRUE(has_line(run.Listing(), " -> Type of data:  F and Sig(F) have been converted to F2, Sig(F2)"));
}

TEST(IntegratedFile, FlippingRatiosWithUbMatrixAndNuclearFactors) {
  Integrated_Test_Run run;
  const std::string format = "(3i4,2f10.4,i4,6f8.3)";
  Integrated_Test_Run::Read({"flipping ratios", format, "! Lambda Itypdata iPow polarp polarm UB_mat ext nsf",
                             "  0.8400   2   1   0.0   0.0   1   0   1", "0.1 0.0 0.05", "0.0 0.2 0.0",
                             "0.0 0.0 0.3",
                             line(format, 1, 1, 1, 1.2f, 0.01f, 1, 0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f)});
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(1, 1);
  EXPECT_EQ(pp.iPow, 0);  // forced for flipping ratios
  EXPECT_EQ(pp.Itypdata, 2);
  EXPECT_FLOAT_EQ(pp.polarp, 1.0f);
  EXPECT_FLOAT_EQ(pp.polarm, 1.0f);
  EXPECT_EQ(pp.Nuclear_Sf_Given, 1);
  EXPECT_EQ(Integrated_Header, (Integrated_Header_Type{1.0f, 1.0f, 1}));
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  // v = UB (1, 1, 1) = (0.15, 0.2, 0.3): q = 1 - v3^2 / |v|^2.
  EXPECT_NEAR(R.GAM(20, 1), 1.0f - 0.09f / (0.0225f + 0.04f + 0.09f), 1.0e-6f);
  EXPECT_FLOAT_EQ(R.REFS(20, 5, 1), 0.11f);
  EXPECT_FLOAT_EQ(R.REFS(20, 6, 1), 0.22f);
  EXPECT_FLOAT_EQ(R.REFS(20, 1, 1), 0.33f);
  EXPECT_FLOAT_EQ(R.REFS(20, 2, 1), 0.44f);
  EXPECT_FLOAT_EQ(R.REFS(20, 3, 1), 0.55f);
  EXPECT_FLOAT_EQ(at1(Phase_Blocks, 1).Reflection_Matrix[0][2], 0.05f);
  const std::vector<std::string> listing = run.Listing();
  EXPECT_TRUE(has_line(listing, " => Header of the Flipping Ratios file:"));
  EXPECT_TRUE(has_line(listing, " -> Type of data:  Flipping Ratios  R= I+/I- have been input"));
  EXPECT_TRUE(has_line(listing, "   Polarization degree of beam +:   1.0000"));
  EXPECT_TRUE(has_line(listing, "   Polarization degree of beam -:   1.0000"));
  EXPECT_TRUE(has_line(listing, "   Nuclear structure factors read from input flipping-ratios file "));
  EXPECT_TRUE(has_line(listing, " -> Orientation Matrix (UB):   0.10000  0.00000  0.05000"));
  EXPECT_TRUE(has_line(listing, "                               0.00000  0.20000  0.00000"));
  // The flipping ratio counts by its distance from 1.
  EXPECT_NEAR(Phase_Integrated_Stats(1, 1).SumF2, 0.2f, 1.0e-6f);
}

TEST(IntegratedFile, PowderClusterTakesMultiplicityAndLorentzPolarisationAbsorption) {
  Integrated_Test_Run run;
  Integrated_Test_Run::Set_Phase(1, 5.0f, "P m -3 m");
  Integrated_Test_Run::Read({"powder", std::string(f2_format), "1.5406 0 2 0.3", "0.8 0.0 0.5",
                             line(f2_format, 1, 0, 0, 500.0f, 20.0f, 0), line(f2_format, 1, 1, 0, 400.0f, 20.0f, 0)});
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  // The Part's formulas worked by hand for 100 at 1.5406 angstrom: M = 0.8,
  // K = 0, mu R = 0.5 from the X-ray powder line.
  const auto lpa = [](double s) {
    const double s2 = (1.5406 * s) * (1.5406 * s);
    const double a = std::exp(((0.375 * s2 + 0.0927) * 0.5 - (1.7133 - 0.0368 * s2)) * 0.5);
    const double c2 = (1.0 - 2.0 * s2) * (1.0 - 2.0 * s2);
    return a / (2.0 * s2 * std::sqrt(1.0 - s2)) * (1.0 + 0.8 * c2);
  };
  EXPECT_EQ(R.MLT(20, 1), 6);
  EXPECT_EQ(R.MLT(19, 1), 12);
  EXPECT_NEAR(R.REFS(20, 1, 1), 6.0 * lpa(0.1), 6.0 * lpa(0.1) * 1.0e-5);
  EXPECT_NEAR(R.REFS(19, 1, 1), 12.0 * lpa(0.1 * std::sqrt(2.0)), 12.0 * lpa(0.1 * std::sqrt(2.0)) * 1.0e-5);
  EXPECT_EQ(R.ICOD(20, 1), 1);  // a code 0 becomes 1
  EXPECT_EQ(Phase_Pattern(1, 1).iPow, 2);
  const std::vector<std::string> listing = run.Listing();
  EXPECT_TRUE(has_line(listing, " -> Absorption ( muR   ):   0.3000"));
  EXPECT_TRUE(has_line(listing, " -> X-ray Powder data:"));
  EXPECT_TRUE(has_line(listing, "                     cos2(2theta_monok)=  0.8000"));
  EXPECT_TRUE(has_line(listing, "             Absorption correction(muR)=  0.5000"));
  EXPECT_TRUE(has_line(listing, " -> Type of data:  Powder integrated intensities of peak-clusters (C.W.)"));
}

TEST(IntegratedFile, PowderClusterBeyondTheWavelengthStops) {
  Integrated_Test_Run run;
  EXPECT_THROW(Integrated_Test_Run::Read({"powder", std::string(f2_format), "12.0 0 2 0.3", "0.8 0.0 0.5",
                                          line(f2_format, 1, 0, 0, 500.0f, 20.0f, 1)}),
               Program_Stop);
  const std::string text = " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:  1.00  0.00  0.00";
  EXPECT_TRUE(screen_has(text));
  EXPECT_TRUE(has_line(run.Listing(), " -> " + text));
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error in the list of reflections");
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "x1.hkl, line 5"));
}

TEST(IntegratedFile, TimeOfFlightSingleCrystalAndTheDminLine) {
  struct Case {
    float dmin;
    bool line_written;
  };
  for (const Case& c : std::vector<Case>{{0.001f, false}, {0.0011f, true}}) {
    Integrated_Test_Run run;
    Phase_Pattern(1, 1).Jtyp = -1;
    Phase_Pattern(1, 1).dlim = c.dmin;
    at1(Phase_Flags, 1).Ext_Model = 2;
    const std::string format = "(3i4,2f10.2,i4,4f8.3)";
    Integrated_Test_Run::Read({"tof", format, "1.0 0 0", line(format, 1, 0, 0, 100.0f, 2.0f, 1, 1.2f, 60.0f, 0.7f, 0.05f)});
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    // x4 1000 lambda^4 / (V^2 sin^2(2theta / 2)).
    EXPECT_NEAR(R.REFS(20, 1, 1), 0.05 * 1000.0 * std::pow(1.2, 4) / (125.0 * 125.0 * 0.25), 1.0e-7);
    EXPECT_NEAR(R.REFS(20, 2, 1), Bc_Gauss_Coef_A(0.5f), 1.0e-6f);
    EXPECT_NEAR(R.REFS(20, 3, 1), Bc_Gauss_Coef_B(0.5f), 1.0e-6f);
    EXPECT_FLOAT_EQ(R.REFS(20, 5, 1), 1.2f);
    EXPECT_FLOAT_EQ(R.REFS(20, 6, 1), 0.7f);
    const std::vector<std::string> listing = run.Listing();
    EXPECT_TRUE(has_line(listing, " -> T.O.F. Single Xtal data "));
    EXPECT_TRUE(has_line(listing, " -> Extinction correction of type: Becker-Coppens Gaussian  "));
    EXPECT_EQ(has_line(listing, " => Only reflections with d > dmin:  0.0011 Angstroms are considered"), c.line_written);
  }
}

TEST(IntegratedFile, CodesSigmasAndTheNegativePackingOfPhaseTen) {
  Integrated_Test_Run run;
  Phase_Pattern(10, 1).Num_ScaleFact = 3;
  Integrated_Test_Run::Read({"phase ten", std::string(f2_format), "1.5406 0 0",
                             line(f2_format, 1, 0, 0, 100.0f, 0.0f, 1), line(f2_format, 0, 1, 0, 100.0f, 2.0f, 3),
                             line(f2_format, 0, 0, 1, 100.0f, 2.0f, -1)},
                            10);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_EQ(Phase_Pattern(10, 1).NRefl_Obs, 3);
  EXPECT_LT(R.IREFS(20, 1), 0);
  EXPECT_EQ(Unpack_Reflection_Code(R.IREFS(20, 1)), (Reflection_Code{10, 1, {1, 0, 0}}));
  EXPECT_FLOAT_EQ(R.SIGM(20, 1), 2.0f);  // sigma 0 of a phase without propagation vectors
  EXPECT_EQ(R.ICOD(20, 1), 1);
  EXPECT_EQ(R.ICOD(19, 1), 3);  // the third of three scale factors
  EXPECT_EQ(R.ICOD(18, 1), 0);  // code -1
  EXPECT_EQ(Phase_Integrated_Stats(10, 1).Nobserv, 2);
}

// A code names the scale factor (or domain) its reflection is calculated
// with: one the control file does not give is refused with the file and the
// line, as the batch numbers of a SHELX file read as codes would be.
TEST(IntegratedFile, ACodeNamingAScaleTheControlFileDoesNotGiveIsRefused) {
  struct Case {
    const char* name;
    int scale_factors, domains, itypdata, code;
    std::string refused;  // "" when the code is taken
  };
  const Case cases[] = {
      {"one scale, code 1", 1, 0, 0, 1, ""},
      {"no count, code 1", 0, 0, 0, 1, ""},
      {"one scale, batch 2", 1, 0, 0, 2,
       "its code 2 names scale factor 2, but phase 1 declares 1 scale factor in pattern 1 (Num_ScaleFact on its scale"
       " line)"},
      {"one scale, batch 24", 1, 0, 0, 24, "its code 24 names scale factor 24"},
      {"24 scales, code 25", 24, 0, 0, 25, "its code 25 names scale factor 25, but phase 1 declares 24 scale factors"},
      {"eight scales, code 8", 8, 0, 0, 8, ""},
      {"three domains, code 3", 0, 3, 0, 3, ""},
      {"three domains, code 4", 0, 3, 0, 4, "its code 4 names domain 4, but phase 1 has 3 domains"},
      {"flipping ratios, code 6 of eight", 8, 0, 2, 6, ""},
      {"flipping ratios, code 7 of eight", 8, 0, 2, 7,
       "its code 7 names scale factor 7, but flipping ratios take scale factors 1 to 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Integrated_Test_Run run;
    Phase_Pattern(1, 1).Num_ScaleFact = c.scale_factors;
    at1(Phase_Flags, 1).N_Domains = c.domains;
    const std::string format = c.itypdata == 2 ? "(3i4,2f10.4,i4,5f8.3)" : std::string(f2_format);
    const std::vector<std::string> lines = {
        "codes", format, "0.84 " + std::to_string(c.itypdata) + " 0 0.9 0.8",
        line(format, 1, 0, 0, 1.1f, 0.01f, 1, 0.5f), line(format, 0, 1, 0, 1.2f, 0.01f, c.code, 0.5f)};
    if (c.refused.empty()) {
      Integrated_Test_Run::Read(lines);
      EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 2);
      EXPECT_EQ(Reflection_Arrays.ICOD(19, 1), c.code);
      continue;
    }
    EXPECT_THROW(Integrated_Test_Run::Read(lines), Program_Stop);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error in the list of reflections");
    EXPECT_TRUE(has_text(Recorded_Messages.screen, "x1.hkl, line 5, reflection     0    1    0: " + c.refused));
    EXPECT_FALSE(fio::is_unit_open(15));
  }
}

// Phase 2 with two propagation vectors; the file's count line and vectors
// come after the header.
std::vector<std::string> two_vector_file(const std::string& count, const std::string& second_vector,
                                         const std::vector<std::string>& reflections) {
  std::vector<std::string> lines = {"satellites", "(4i4,2f10.2,i4,3f8.2)", "1.5406 0 0", count, "1 0.0 0.0 0.5",
                                    second_vector};
  lines.insert(lines.end(), reflections.begin(), reflections.end());
  return lines;
}

void set_two_vectors() {
  at1(Phase_Flags, 2).Nvk = 2;
  at1(Phase_Blocks, 2).K_Vector = {{0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.0f}};
}

TEST(IntegratedFile, SatellitesOfAPhaseWithPropagationVectors) {
  Integrated_Test_Run run;
  set_two_vectors();
  // The second vector differs from the control file's: reported, reading goes on.
  Integrated_Test_Run::Read(two_vector_file("2", "2 0.5 0.0 0.1",
                                            {line("(4i4,2f10.2,i4,3f8.2)", 1, 0, 0, 2, 30.0f, 0.0f, 1),
                                             line("(4i4,2f10.2,i4,3f8.2)", 1, 0, 0, 0, 30.0f, 3.0f, 1)}),
                            2);
  EXPECT_TRUE(has_line(Recorded_Messages.screen,
                       Message_Value_Text(" Difference between read and supplied K-vectors: ", 2, 0.0f, 1)));
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_EQ(Phase_Pattern(2, 1).NRefl_Obs, 2);
  EXPECT_EQ(R.IHKL(20, 1), 2);
  EXPECT_FLOAT_EQ(R.SIGM(20, 1), 0.001f);  // sigma 0 of a phase with propagation vectors
  // sin(theta)/lambda of (1.5, 0, 0) with the control file's vector.
  EXPECT_NEAR(R.REFS(20, 4, 1), 0.15f, 1.0e-6f);
  EXPECT_EQ(Phase_Integrated_Stats(2, 1).Nobserv_Sat, 1);
  EXPECT_EQ(Phase_Integrated_Stats(2, 1).Nobserv_Fund, 1);
}

TEST(IntegratedFile, DamagedFilesEndTheRunNamingFileAndLine) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    bool two_vectors;
    int max_reflx;
    std::string box;
    std::string place;  // part of the location line
  };
  const std::string satellite = line("(4i4,2f10.2,i4,3f8.2)", 1, 0, 0, 1, 30.0f, 3.0f, 1);
  const std::vector<Case> cases = {
      {"index 200",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1),
        line(f2_format, 200, 0, 0, 9.0f, 1.0f, 1)},
       false, 20, " Error in the list of reflections", "x1.hkl, line 5, reflection   200    0    0"},
      {"nvk 3 of two vectors",
       two_vector_file("2", "2 0.5 0.0 0.0", {line("(4i4,2f10.2,i4,3f8.2)", 1, 0, 0, 3, 30.0f, 3.0f, 1)}), true, 20,
       " Error in the list of reflections", "x2.hkl, line 7, reflection     1    0    0: propagation vector 3"},
      // A format line cut short is named at its own line, not where the file
      // ends; a comment before it may hold parentheses.
      {"format not closed", {"t", "(3i4,2f10.2,i4,3f8.2", "1.5406 0 0"}, false, 20,
       "Error reading the format item in the integrated intensity file",
       "x1.hkl, line 2: the format line (3i4,2f10.2,i4,3f8.2 ends before its closing parenthesis: it is cut short"},
      {"format cut after a comment",
       {"t", "(hkl list, old instrument", "(3i4,2f13.4", "1.5406 0 0", "   1   0   0"}, false, 20,
       "Error reading the format item in the integrated intensity file",
       "x1.hkl, line 3: the format line (3i4,2f13.4 ends before its closing parenthesis"},
      {"no format line", {"t", "not a format", "1.5406 0 0"}, false, 20,
       "Error reading the format item in the integrated intensity file",
       "x1.hkl, line 3: the file ends before the format line"},
      {"unbalanced format", {"t", "(3i4,2(f10.2,i4,3f8.2)", "1.5406 0 0"}, false, 20,
       "Error reading the format item in the integrated intensity file",
       "x1.hkl, line 2, the format (3i4,2(f10.2,i4,3f8.2): an opening parenthesis without its closing one"},
      {"repeat count beyond the line", {"t", "(3i4,300f10.2)", "1.5406 0 0"}, false, 20,
       "Error reading the format item in the integrated intensity file", "x1.hkl, line 2, the format (3i4,300f10.2)"},
      {"unreadable header", {"t", std::string(f2_format), "lambda 0 0"}, false, 20,
       " Error reading the header line of the integrated intensity file", "x1.hkl, line 3, the header line"},
      {"no header", {"t", std::string(f2_format)}, false, 20,
       " Error reading the header line of the integrated intensity file",
       "x1.hkl, line 2, the header line: the file ends before it"},
      {"wrong number of vectors", two_vector_file("3", "2 0.5 0.0 0.0", {satellite}), true, 20,
       " Wrong number of k-vectors!!", "x2.hkl, line 4, the number of propagation vectors: 3"},
      {"unreadable vector", two_vector_file("2", "2 half 0.0 0.0", {satellite}), true, 20,
       " Error reading the k-vectors!!", "x2.hkl, line 6, propagation vector 2"},
      {"vector beyond a real", two_vector_file("2", "2 1e999 0.0 0.0", {satellite}), true, 20,
       " Error reading the k-vectors!!", "x2.hkl, line 6, propagation vector 2"},
      {"wavelength beyond a real", {"t", std::string(f2_format), "1e999 0 0"}, false, 20,
       " Error reading the header line of the integrated intensity file",
       "x1.hkl, line 3, the header line: not readable as finite numbers"},
      {"too many reflections",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1),
        line(f2_format, 0, 1, 0, 9.0f, 1.0f, 1), line(f2_format, 0, 0, 1, 9.0f, 1.0f, 1),
        line(f2_format, 1, 1, 0, 7.0f, 1.0f, 1)},
       false, 3, " Too many reflections", "x1.hkl, line 7: the reflection arrays are full"},
      {"no reflection", {"t", std::string(f2_format), "1.5406 0 0", "   0   0   0"}, false, 20, " Zero reflections!!",
       "x1.hkl, line 4: no reflection was read"},
      // A damaged line in the middle of the reflections: refused, never the
      // silent end of the data.
      {"damaged intensity",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1),
        "   1   1   1   5200x.5   1260.87   1", line(f2_format, 0, 1, 0, 8.0f, 1.0f, 1)},
       false, 20, " Error in the list of reflections",
       "x1.hkl, line 5: the line does not read by the format (3i4,2f10.2,i4,3f8.2)"},
      {"letters for the indices",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1), "   a   b   c",
        line(f2_format, 0, 1, 0, 8.0f, 1.0f, 1)},
       false, 20, " Error in the list of reflections", "x1.hkl, line 5: the line does not read by the format"},
      {"nan intensity",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1),
        "   1   1   1       nan      2.00   1    0.00    0.00    0.00", line(f2_format, 0, 1, 0, 8.0f, 1.0f, 1)},
       false, 20, " Error in the list of reflections",
       "x1.hkl, line 5, reflection     1    1    1: the observation NaN is no finite number within 1.8E+19"},
      {"infinite sigma",
       {"t", std::string(f2_format), "1.5406 0 0", "   1   1   1     100.0       inf   1    0.00    0.00    0.00"},
       false, 20,
       " Error in the list of reflections",
       "x1.hkl, line 4, reflection     1    1    1: the standard deviation Infinity is no finite number"},
      {"intensity 1e38",
       {"t", std::string(f2_format), "1.5406 0 0", "   1   1   1   1.0e+38      2.00   1    0.00    0.00    0.00"},
       false, 20,
       " Error in the list of reflections",
       "x1.hkl, line 4, reflection     1    1    1: the observation 0.10000E+39 is no finite number within 1.8E+19"},
      {"infinite real after the code",
       {"t", std::string(f2_format), "1.5406 0 0", "   1   1   1     100.0      2.00   1     inf    0.00    0.00"},
       false, 20,
       " Error in the list of reflections",
       "x1.hkl, line 4, reflection     1    1    1: the real x1 after the code is no finite number"},
      // A line cut short: once read with the fields it lacks as zeros.
      {"line cut after its intensity",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1), "   1   1   1     100.0",
        line(f2_format, 0, 1, 0, 8.0f, 1.0f, 1)},
       false, 20, " Error in the list of reflections",
       "x1.hkl, line 5: the line ends at column 22, inside or before the field of its sigma (columns 23-32 of the "
       "format (3i4,2f10.2,i4,3f8.2)): it is cut short"},
      {"last line cut inside its intensity",
       {"t", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1), "   1   1   1     1"},
       false, 20, " Error in the list of reflections",
       "x1.hkl, line 5: the line ends at column 18, inside or before the field of the observation (columns 13-22"},
      {"satellite line cut",
       two_vector_file("2", "2 0.5 0.0 0.0", {satellite.substr(0, 23)}), true, 20,
       " Error in the list of reflections",
       "x2.hkl, line 7: the line ends at column 23, inside or before the field of the observation (columns 17-26"},
  };
  for (const Case& c : cases) {
    Integrated_Test_Run run(c.max_reflx);
    const int phase = c.two_vectors ? 2 : 1;
    if (c.two_vectors) set_two_vectors();
    EXPECT_THROW(Integrated_Test_Run::Read(c.lines, phase), Program_Stop) << c.name;
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u) << c.name;
    EXPECT_EQ(Recorded_Messages.boxes[0].text, c.box) << c.name;
    EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1) << c.name;
    EXPECT_TRUE(has_text(Recorded_Messages.screen, c.place)) << c.name;
    EXPECT_TRUE(has_text(run.Listing(), c.place)) << c.name;
    EXPECT_FALSE(fio::is_unit_open(15)) << c.name;
    if (c.name == "index 200" || c.name == "damaged intensity") {
      // The line before is stored; nothing of the refused one.
      EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(20, 1), 9.0f);
      EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(19, 1), 0.0f);
    }
    if (c.name == "too many reflections") {
      // The three that fit, the first slot not reused.
      EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(1, 1), 9.0f);
      EXPECT_TRUE(has_line(run.Listing(), " -> Too many reflections!!! More than :   3"));
    }
    if (c.name == "no reflection") {
      EXPECT_TRUE(screen_has(" No reflection read: Probably the format given in the INT file is wrong"));
      EXPECT_TRUE(screen_has(" The used format is: (3i4,2f10.2,i4,3f8.2)"));
    }
  }
}

// A line holds every field up to and including its code: one that ends
// after its sigma (the code gone, the reflection would be excluded without a
// word) or inside its code is refused naming the file, the line and the
// field, the last line as any other, in nuclear and magnetic files alike; a
// line of zero indices ends the list however short.
TEST(IntegratedFile, ALineHoldsEveryFieldUpToItsCode) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    bool two_vectors;
    std::string place;
  };
  const std::string whole = line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1);
  // The layout the engine writes magnetic files in.
  const std::string magnetic_format = "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)";
  const auto magnetic_file = [&](const std::string& reflection) {
    return std::vector<std::string>{"satellites", magnetic_format, "1.5406 0 0", "2", "1 0.0 0.0 0.5", "2 0.5 0.0 0.0",
                                    reflection};
  };
  const std::string satellite = line(magnetic_format, 1, 0, 0, 1, 30.0f, 3.0f, 12);
  const std::string in_f2 = "of the format (3i4,2f10.2,i4,3f8.2)): it is cut short";
  const std::vector<Case> cases = {
      {"ends after its sigma",
       {"t", std::string(f2_format), "1.5406 0 0", whole, "   1   0   0      9.00      1.00", whole},
       false, "x1.hkl, line 5: the line ends at column 32, inside or before the field of the code (columns 33-36 " + in_f2},
      {"last line ends after its sigma",
       {"t", std::string(f2_format), "1.5406 0 0", whole, "   1   0   0      9.00      1.00"},
       false, "x1.hkl, line 5: the line ends at column 32, inside or before the field of the code"},
      {"satellite ends after its sigma", magnetic_file(satellite.substr(0, 42)), true,
       "x2.hkl, line 7: the line ends at column 42, inside or before the field of the code (columns 43-45"},
      {"satellite cut in its code", magnetic_file(satellite.substr(0, 44)), true,
       "x2.hkl, line 7: the line ends at column 44, inside or before the field of the code (columns 43-45"},
  };
  for (const Case& c : cases) {
    Integrated_Test_Run run;
    if (c.two_vectors) set_two_vectors();
    EXPECT_THROW(Integrated_Test_Run::Read(c.lines, c.two_vectors ? 2 : 1), Program_Stop) << c.name;
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u) << c.name;
    EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error in the list of reflections") << c.name;
    EXPECT_TRUE(has_text(Recorded_Messages.screen, c.place)) << c.name;
  }
  Integrated_Test_Run run;
  Integrated_Test_Run::Read({"t", std::string(f2_format), "1.5406 0 0", whole, "   0   0   0"}, 1);
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 1);
  EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(20, 1), 9.0f);
}

// Every reflection-line format the engine's writers declare (the .int of a
// calculation, the merged file, the Hkl 4 reflection file, the extracted
// intensities, and the layouts earlier builds wrote under the same format
// lines): a line is a record of its full width, so the reals after the code
// read as written, those a line leaves out as 0 (all present, some, none),
// and a line cut inside any field up to and including its code is refused,
// naming that field.
TEST(IntegratedFile, EveryWrittenFormatReadsTheRealsAfterTheCodeAsTheRecordGivesThem) {
  struct Writer_Format {
    std::string name;
    std::string format;                // the format line as the writer declares it
    std::vector<std::string> header;   // the lines after the format line, before the reflections
    bool vectors = false;              // phase 2, two propagation vectors
    bool ratios = false;               // flipping ratios: x1 is q
    bool powder = false;               // peak clusters: the reals are not kept
    std::vector<int> widths;           // h, k, l, (nvk,) G, sigma, code
    std::vector<int> real_ends;        // last column of each real after the code a whole line gives
  };
  const std::vector<std::string> single = {"1.5406 0 0"};
  const std::vector<std::string> satellites = {"1.5406 0 0", "2", "1 0.0 0.0 0.5", "2 0.5 0.0 0.0"};
  const std::vector<std::string> ratio_header = {"!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ",
                                                 fio::fmt("(F8.4,2I8,2F10.5,I5)", 0.84f, 2, 0, 0.9f, 0.8f, 0)};
  const std::vector<std::string> powder_header = {fio::fmt("(F9.5,2I4,F10.4)", 1.5406f, 0, 2, 0.05f),
                                                  fio::fmt("(2F10.4)", 0.8f, 0.0f)};
  const std::vector<Writer_Format> formats = {
      {".int and merged file", "(3i4,2f13.4,i3,4f8.4)", single, false, false, false, {4, 4, 4, 13, 13, 3},
       {49, 57, 65, 73}},
      {"merged file, wide Fcalc", "(3i4,2f13.4,i3,f14.4,3f8.4)", single, false, false, false, {4, 4, 4, 13, 13, 3},
       {55, 63, 71, 79}},
      {".int of satellites", "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)", satellites, true, false, false,
       {4, 4, 4, 4, 13, 13, 3}, {59, 73, 86}},
      {"merged file of satellites", "(4i4,2f13.4,i3,4f8.4)", satellites, true, false, false, {4, 4, 4, 4, 13, 13, 3},
       {53, 61, 69, 77}},
      {"merged file of satellites, wide Fcalc", "(4i4,2f13.4,i3,f14.2,3f8.4)", satellites, true, false, false,
       {4, 4, 4, 4, 13, 13, 3}, {59, 67, 75}},
      {".int of flipping ratios", "(3i4,2f13.6,i3,5f8.4)", ratio_header, false, true, false, {4, 4, 4, 13, 13, 3},
       {49, 57, 65, 73, 81}},
      {"Hkl 4 reflection file", "(3i4,2f14.4,i4)", single, false, false, false, {4, 4, 4, 14, 14, 4}, {}},
      {"Hkl 4 reflection file of satellites", "(4i4,2f14.4,i4)", satellites, true, false, false,
       {4, 4, 4, 4, 14, 14, 4}, {}},
      {"Hkl 4 reflection file, three reals declared", "(3i4,2f14.4,i4,3f8.4)", single, false, false, false,
       {4, 4, 4, 14, 14, 4}, {52, 60, 68}},
      {"extracted intensities", "(3i4,2f16.5,i4,3f14.4)", powder_header, false, false, true, {4, 4, 4, 16, 16, 4},
       {62, 76, 90}},
  };
  // Values every real field of the formats writes exactly (f14.2 among them).
  const std::vector<float> reals = {0.95f, 0.5f, 0.25f, 0.75f, 0.0625f};
  const float g = 1.234567f, sigma = 0.5f;
  for (const Writer_Format& w : formats) {
    const int ph = w.vectors ? 2 : 1;
    const std::vector<float> written(reals.begin(), reals.begin() + static_cast<std::ptrdiff_t>(w.real_ends.size()));
    const std::string whole = w.vectors ? fio::fmt(w.format, 10, 1, 0, 2, g, sigma, 1, written)
                                        : fio::fmt(w.format, 10, 1, 0, g, sigma, 1, written);
    const std::string next = w.vectors ? fio::fmt(w.format, 0, 1, 0, 1, 2.0f, 0.5f, 1, written)
                                       : fio::fmt(w.format, 0, 1, 0, 2.0f, 0.5f, 1, written);
    int code_end = 0;
    for (int width : w.widths) code_end += width;
    const auto file = [&](const std::string& tested) {
      std::vector<std::string> lines = {"written", w.format};
      lines.insert(lines.end(), w.header.begin(), w.header.end());
      lines.push_back(tested);
      lines.push_back(next);
      return lines;
    };
    const auto prepare = [&] {
      Integrated_Test_Run::Set_Phase(ph, 20.0f, "P 1");
      if (w.vectors) set_two_vectors();
    };

    // The reals present, some of them, none: those left out read as 0.
    for (std::size_t given = 0; given <= w.real_ends.size(); ++given) {
      const std::size_t end = given == 0 ? static_cast<std::size_t>(code_end)
                                         : static_cast<std::size_t>(w.real_ends[given - 1]);
      ASSERT_GE(whole.size(), end) << w.name;
      const std::string tested = whole.substr(0, end);
      SCOPED_TRACE(w.name + ", " + std::to_string(given) + " reals after the code: \"" + tested + "\"");
      Integrated_Test_Run run;
      prepare();
      ASSERT_NO_THROW(Integrated_Test_Run::Read(file(tested), ph));
      const Reflection_Arrays_Type& R = Reflection_Arrays;
      EXPECT_EQ(Phase_Pattern(ph, 1).NRefl_Obs, 2);
      EXPECT_NEAR(R.FOBS(20, 1), g, 5.0e-5f);
      EXPECT_FLOAT_EQ(R.SIGM(20, 1), sigma);
      EXPECT_EQ(R.ICOD(20, 1), 1);
      const auto x = [&](std::size_t c) { return c < given ? reals[c] : 0.0f; };
      if (w.ratios) {
        EXPECT_FLOAT_EQ(R.GAM(20, 1), x(0));
        for (int slot = 1; slot <= 3; ++slot) EXPECT_FLOAT_EQ(R.REFS(20, slot, 1), x(static_cast<std::size_t>(slot)));
      } else if (!w.powder) {
        for (int slot = 1; slot <= 3; ++slot)
          EXPECT_FLOAT_EQ(R.REFS(20, slot, 1), x(static_cast<std::size_t>(slot - 1))) << "x" << slot;
      }
    }

    // A line cut inside each field up to and including the code: refused.
    const std::vector<std::string> names =
        w.vectors ? std::vector<std::string>{"h", "k", "l", "nvk", "the observation", "its sigma", "the code"}
                  : std::vector<std::string>{"h", "k", "l", "the observation", "its sigma", "the code"};
    int start = 1;
    for (std::size_t f = 0; f < w.widths.size(); ++f) {
      const int end = start + w.widths[f] - 1;
      const std::string tested = whole.substr(0, static_cast<std::size_t>(end - 1));
      SCOPED_TRACE(w.name + ", cut inside " + names[f] + ": \"" + tested + "\"");
      Integrated_Test_Run run;
      prepare();
      EXPECT_THROW(Integrated_Test_Run::Read(file(tested), ph), Program_Stop);
      ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
      EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error in the list of reflections");
      const int line_number = 3 + static_cast<int>(w.header.size());
      EXPECT_TRUE(has_text(Recorded_Messages.screen, "x" + std::to_string(ph) + ".hkl, line " +
                                                         std::to_string(line_number) + ": the line ends at column "));
      EXPECT_TRUE(has_text(Recorded_Messages.screen,
                           ", inside or before the field of " + names[f] + " (columns " + std::to_string(start) + "-" +
                               std::to_string(end) + " of the format " + w.format + "): it is cut short"));
      // Nothing of the refused line is kept.
      EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(20, 1), 0.0f);
      start = end + 1;
    }

    // A field up to and including the code left blank, the columns kept,
    // in the first reflection line and in the last: refused naming it (read
    // as 0 it would be an observation of 0, a sigma of its own or an
    // excluded reflection).
    start = 1;
    for (std::size_t f = 0; f < w.widths.size(); ++f) {
      const int end = start + w.widths[f] - 1;
      for (const bool last : {false, true}) {
        std::vector<std::string> lines = file(whole);
        std::string& tested = lines[lines.size() - (last ? 1 : 2)];
        tested.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(w.widths[f]),
                       static_cast<std::size_t>(w.widths[f]), ' ');
        SCOPED_TRACE(w.name + ", " + names[f] + " blank in the " + (last ? "last" : "first") + " line: \"" + tested +
                     "\"");
        Integrated_Test_Run run;
        prepare();
        EXPECT_THROW(Integrated_Test_Run::Read(lines, ph), Program_Stop);
        ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
        EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error in the list of reflections");
        const int line_number = 3 + static_cast<int>(w.header.size()) + (last ? 1 : 0);
        EXPECT_TRUE(has_text(Recorded_Messages.screen, "x" + std::to_string(ph) + ".hkl, line " +
                                                           std::to_string(line_number) + ": "));
        // A field that ends the line left blank leaves the line cut before it.
        const bool ends_the_line = f + 1 == w.widths.size() && w.real_ends.empty();
        EXPECT_TRUE(has_text(Recorded_Messages.screen,
                             "the field of " + names[f] + " (columns " + std::to_string(start) + "-" +
                                 std::to_string(end) + " of the format " + w.format +
                                 (ends_the_line ? "): it is cut short" : ") holds no number")));
      }
      start = end + 1;
    }

    // A standard deviation below zero is no deviation: refused at its line.
    {
      const std::string negative = w.vectors ? fio::fmt(w.format, 10, 1, 0, 2, g, -0.1f, 1, written)
                                             : fio::fmt(w.format, 10, 1, 0, g, -0.1f, 1, written);
      SCOPED_TRACE(w.name + ", a sigma below zero: \"" + negative + "\"");
      Integrated_Test_Run run;
      prepare();
      EXPECT_THROW(Integrated_Test_Run::Read(file(negative), ph), Program_Stop);
      EXPECT_TRUE(has_text(Recorded_Messages.screen, "x" + std::to_string(ph) + ".hkl, line " +
                                                         std::to_string(3 + static_cast<int>(w.header.size())) +
                                                         ", reflection "));
      EXPECT_TRUE(has_text(Recorded_Messages.screen, ": the standard deviation -0.10000 is below zero"));
    }
  }
}

TEST(IntegratedFile, MissingFileStopsWithTheOpenMessage) {
  Integrated_Test_Run run;
  EXPECT_THROW(Read_Integrated_Intensities(1, 1), Program_Stop);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_NE(Recorded_Messages.boxes[0].text.find(" => Error opening a (hkl)-file: "), std::string::npos);
}

TEST(IntegratedFile, HeaderWithFewerFieldsTakesZeros) {
  // The files the system writes carry three values (six for flipping
  // ratios): the others read as 0.
  Integrated_Test_Run run;
  Integrated_Test_Run::Read({"t", std::string(f2_format), "   1.54060       0       0",
                             line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1, 0.1f, 0.2f, 0.3f)});
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 1);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).polarp, 0.0f);
  EXPECT_EQ(Phase_Pattern(1, 1).Nuclear_Sf_Given, 0);
}

TEST(IntegratedFile, PhasesFollowOneAnotherDownwardsWithTheirOwnHeaders) {
  Integrated_Test_Run run;
  Integrated_Test_Run::Read({"first", std::string(f2_format), "1.5406 0 0", line(f2_format, 1, 0, 0, 9.0f, 1.0f, 1),
                             line(f2_format, 0, 1, 0, 8.0f, 1.0f, 1)},
                            1);
  const std::string format = "(3i4,2f10.4,i4,5f8.3)";
  Integrated_Test_Run::Read({"second", format, "0.84 2 0 0.9 0.8", line(format, 1, 0, 0, 1.1f, 0.01f, 1, 0.5f)}, 2);
  EXPECT_EQ(Phase_Pattern(2, 1).NRefl_Obs, 1);
  EXPECT_EQ(Unpack_Reflection_Code(Reflection_Arrays.IREFS(18, 1)).phase, 2);
  // Each phase keeps the polarisations of its own file.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).polarp, 0.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern(2, 1).polarp, 0.9f);
  EXPECT_FLOAT_EQ(Phase_Pattern(2, 1).polarm, 0.8f);
  EXPECT_FLOAT_EQ(Reflection_Arrays.GAM(18, 1), 0.5f);
}

TEST(IntegratedFile, ReadsTheLayoutOfTheExtractedIntensitiesFile) {
  // The layout the end of a run writes for the extracted intensities of
  // constant-wavelength X-ray powder clusters: mu R on the header, the
  // monochromator and polarisation on the next line, merged members of a
  // group with -1.
  Integrated_Test_Run run;
  const std::string format = "(3i4,2f16.5,i4,3f14.4)";
  Integrated_Test_Run::Read({"! Phase No:   1 silicon                          Overlapped reflections re-grouped",
                             "(3i4,2f16.5,i4,3f14.4)                  ", fio::fmt("(F9.5,2I4,F10.4)", 1.5406f, 0, 2, 0.05f),
                             fio::fmt("(2F10.4)", 0.8f, 0.0f), line(format, 1, 0, 0, -1.0f, 3.0f, 1, 0.0f, 0.0f, 17.7f),
                             line(format, 0, 1, 0, 250.0f, 3.0f, 1, 0.0f, 0.0f, 17.7f)});
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_EQ(Phase_Pattern(1, 1).NRefl_Obs, 2);
  EXPECT_EQ(Phase_Pattern(1, 1).iPow, 2);
  EXPECT_FLOAT_EQ(R.FOBS(20, 1), -1.0f);
  EXPECT_EQ(Phase_Integrated_Stats(1, 1).Nobserv, 1);
  EXPECT_TRUE(has_line(run.Listing(), "             Absorption correction(muR)=  0.0500"));
}

TEST(IntegratedFile, TimeOfFlightLinesNeedFourReals) {
  // The format passes the check of five reals but gives three after the
  // code where time-of-flight lines carry four: no line reads.
  Integrated_Test_Run run;
  Phase_Pattern(1, 1).Jtyp = -1;
  EXPECT_THROW(Integrated_Test_Run::Read({"tof", std::string(f2_format), "1.0 0 0",
                                          line(f2_format, 1, 0, 0, 100.0f, 2.0f, 1, 1.2f, 60.0f, 0.7f)}),
               Program_Stop);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, " Error in the list of reflections");
  EXPECT_TRUE(has_line(run.Listing(), " => integrated-intensity file x1.hkl, line 4: the format (3i4,2f10.2,i4,3f8.2) "
                                      "gives fewer than the 4 reals a line needs after its code"));
}

}  // namespace
