// The microstructure output: the apparent size of a Lorentzian size width
// against the Scherrer value computed here, the total breadth against the
// integral breadth of the exact Voigt profile, the averages of the .mic file
// against its own lines, the reflections without broadening and those
// limited by the resolution; the size and strain files of an isotropic
// model; the diagrams read back by our map reader and by an outside reader
// of VTK files; the names of the files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_density_maps.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr double pi = 3.14159265358979323846;
constexpr float lambda = 1.5406f;
// The edge bounds which reflections the tests can use: the arcsine in reflection() needs lambda no
// larger than 2d, which for 4.0 and 1.5406 means h^2 + k^2 + l^2 of at most 26. The largest used
// here, 3 1 0, gives lambda / 2d = 0.609.
constexpr float cell_a = 4.0f;

// One cubic phase in one 2theta pattern with a resolution function, all its
// profile slots 0 but the metric, and `n` reflections.
void phase_in_pattern(int patterns = 1) {
  // The limits go in before the arrays are allocated, and the reset comes before any value below
  // is written, so a test must call this function first and set its own slots afterwards.
  Dimension_Limits = {patterns, 100, 40, 4, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  Control_Code = "abc";
  for (int p = 1; p <= patterns; ++p) {
    Pattern_Flags_Type& pat = Pattern_Slot(p);
    pat.Uni = 0;
    pat.Res = 1;
    pat.Lambda = {lambda, lambda};
    Phase_Pattern(1, p).Contribution = 1;
    Phase_Pattern(1, p).Npr = 7;
    for (int s = 1; s <= Profile_Parameter_Slots; ++s) Profile_Parameters.Profile_Value(1, s, p) = 0.0f;
    // Slots 6 to 8 take 1 / a^2 = 1 / 16 = 0.0625 and the remaining slots stay 0, which is the
    // cubic form 1 / d^2 = (h^2 + k^2 + l^2) / a^2. It has to follow the loop that zeroes all the
    // slots.
    for (int s = 6; s <= 8; ++s) Profile_Parameters.Profile_Value(1, s, p) = 1.0f / (cell_a * cell_a);
    for (int k = 1; k <= 3; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, p) = cell_a;
    for (int k = 4; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, p) = 90.0f;
  }
  tlvr::crystal_metrics::set_crystal_cell({cell_a, cell_a, cell_a}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
}

// Reflection j of pattern 1 with indices hkl and the widths given: total
// Gaussian and Lorentzian FWHM, instrumental Gaussian and Lorentzian FWHM.
struct Widths {
  // The order here is observed Gaussian, observed Lorentzian, then the two instrumental widths.
  // Mic_Line holds them as the file prints them, each observed width beside its instrumental one,
  // so a brace list for one does not fit the other.
  float hgo, hlo, hgi, hli;
};
// Fills row j of the shared reflection arrays and returns the matching record, so both describe
// the same reflection. d comes from the cubic formula and 2theta from Bragg's law: 1 1 0 gives d =
// 4 / sqrt(2) = 2.828 and 2theta = 31.61 degrees. The indices must not all be 0, since d divides
// by their length. Calling it again with the same j overwrites the row.
Analysed_Reflection reflection(int j, const std::array<int, 3>& hkl, const Widths& w) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const double d = cell_a / std::sqrt(double(hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]));
  const double tth = 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / pi;
  R.IREFS(j, 1) = *Pack_Reflection_Code(1, 1, hkl);
  R.REFS(j, 4, 1) = static_cast<float>(d);
  R.REFS(j, 2, 1) = static_cast<float>(tth);
  R.REFS(j, 1, 1) = w.hgo + w.hlo;
  R.GAM(j, 1) = 0.5f;
  R.HALFG(j, 1) = w.hgo;
  R.HALFL(j, 1) = w.hlo;
  // The instrumental Gaussian width is stored squared, 0.05 becoming 0.0025, while the Lorentzian
  // one on the next line is stored as it is.
  R.GGI(j, 1) = w.hgi * w.hgi;
  R.CCI(j, 1) = w.hli;
  Analysed_Reflection r;
  r.Number = j;
  r.Phase = 1;
  r.Pattern = 1;
  r.hkl = hkl;
  r.Icalc = 100.0f;
  r.Iobs = 101.0f;
  return r;
}

// The numbers of a reflection line of layout CW-I.
struct Mic_Line {
  double s, hgo, hgi, hlo, hli, beta_g, beta_l, beta, beta_vo, size, strain;
  std::string text;
};
// Reads by column, not by blanks: eleven fields of ten characters, so numbers that touch are still
// separated. std::stod throws where a field holds no number, so a line marked as resolution
// limited must not be passed here; its columns 80 to 89 hold the start of the remark.
Mic_Line parse(const std::string& line) {
  auto f = [&](std::size_t at, std::size_t w) { return std::stod(line.substr(at, w)); };
  Mic_Line m{};
  // The order of the pointers is the order of the columns; entry k is read from column 10 k.
  double* v[9] = {&m.s, &m.hgo, &m.hgi, &m.hlo, &m.hli, &m.beta_g, &m.beta_l, &m.beta, &m.beta_vo};
  for (std::size_t k = 0; k < 9; ++k) *v[k] = f(10 * k, 10);
  m.size = f(90, 10);
  m.strain = f(100, 10);
  m.text = line;
  return m;
}

// What unit 29 received while the action ran.
template <class F>
std::vector<std::string> mic_lines(F&& action) {
  // The redirect must exist before the action writes and is read before it goes out of scope, so
  // the action has to produce all its lines within this one call.
  fio::Unit_Redirect out(29);
  action();
  return tool_tests::lines_of(out.output());
}

// Only the Lorentzian size slot is set, so the result must be pure size. The width varies as Y /
// cos theta and the Scherrer formula multiplies by cos theta, so the angle cancels and the choice
// of reflection does not affect the expected size.
TEST(ApparentSize, LorentzianSizeWidthGivesTheScherrerValue) {
  Engine_Test_State state;
  phase_in_pattern();
  const float Y = 0.08f;  // Lorentzian size width times cos theta, degrees
  Profile_Parameters.Profile_Value(1, 16, 1) = Y;
  Phase_Analysis_Result sums;
  Analysed_Reflection r = reflection(1, {1, 1, 0}, {0.06f, 0.1f, 0.05f, 0.02f});
  const std::vector<std::string> lines = mic_lines([&] { Apparent_Size_Strain(r, sums); });
  ASSERT_EQ(lines.size(), 1u);
  const Mic_Line m = parse(lines[0]);
  // Scherrer: L = lambda / (beta cos theta), beta the integral breadth in
  // radians of the Lorentzian of FWHM Y / cos theta, (pi / 2) FWHM.
  const double beta_2theta = pi / 2.0 * Y * pi / 180.0;  // times cos theta
  // With Y = 0.08 the breadth is 0.0021932 radians and the size 1.5406 / 0.0021932, about 702.4
  // angstrom.
  const double scherrer = lambda / beta_2theta;
  EXPECT_NEAR(m.size, scherrer, 1.0e-4 * scherrer);
  EXPECT_DOUBLE_EQ(m.strain, 0.0);
  EXPECT_EQ(sums.N_Size, 1);
  // The strain of 0 is printed on the line but not counted, so it cannot pull down a later
  // average.
  EXPECT_EQ(sums.N_Strain, 0);
  EXPECT_NEAR(sums.Sum_Size, scherrer, 1.0e-4 * scherrer);
}

// The de Keijser breadth of the sample's Voigt against the exact integral
// breadth beta_G exp(-k^2) / erfc(k), k = beta_L / (sqrt(pi) beta_G).
TEST(ApparentSize, TotalBreadthIsTheVoigtIntegralBreadth) {
  Engine_Test_State state;
  phase_in_pattern();
  // The three cases cover different mixtures: k comes out near 0.31, 3.35 and 0.59, so the second
  // is mostly Lorentzian and the other two lean to the Gaussian side.
  const Widths cases[] = {{0.12f, 0.05f, 0.05f, 0.01f}, {0.06f, 0.2f, 0.04f, 0.02f}, {0.3f, 0.3f, 0.1f, 0.1f}};
  int j = 0;
  for (const Widths& w : cases) {
    Phase_Analysis_Result sums;
    Analysed_Reflection r = reflection(++j, {2, 1, 1}, w);
    const std::vector<std::string> lines = mic_lines([&] { Apparent_Size_Strain(r, sums); });
    ASSERT_EQ(lines.size(), 1u);
    const Mic_Line m = parse(lines[0]);
    const double theta = Reflection_Arrays.REFS(j, 2, 1) / 2.0 * pi / 180.0;
    // From s = 2 sin(theta) / lambda follows ds = cos(theta) / lambda times d(2theta), with the
    // angle in radians.
    const double q = std::cos(theta) / lambda * pi / 180.0;  // degrees 2theta to 1/angstrom
    // The instrument is removed in quadrature for Gaussian widths and by plain subtraction for
    // Lorentzian ones. The first case gives sqrt(0.0144 - 0.0025) = 0.109 and 0.05 - 0.01 = 0.04.
    // The observed Gaussian width must not be below the instrumental one, or the root is not a
    // number.
    const double hg = std::sqrt(w.hgo * w.hgo - w.hgi * w.hgi), hl = w.hlo - w.hli;
    // Integral breadth is area over height: about 1.0645 times the FWHM for a Gaussian and pi / 2,
    // about 1.5708 times, for a Lorentzian.
    const double beta_g = 0.5 * std::sqrt(pi / std::log(2.0)) * hg * q;
    const double beta_l = pi / 2.0 * hl * q;
    const double k = beta_l / (std::sqrt(pi) * beta_g);
    const double voigt = beta_g * std::exp(-k * k) / std::erfc(k);
    // The file prints breadths times 1000, hence the factor. The two components are compared with
    // a small absolute tolerance, the combined breadth below within one percent of the exact one.
    EXPECT_NEAR(m.beta_g, 1000.0 * beta_g, 2.0e-4);
    EXPECT_NEAR(m.beta_l, 1000.0 * beta_l, 2.0e-4);
    EXPECT_NEAR(m.beta / 1000.0, voigt, 0.01 * voigt) << lines[0];
  }
}

// One sums object collects all four reflections, and the averages written from it are compared
// with averages recomputed from the printed lines. The tolerances therefore have to allow for the
// rounding of the printed numbers.
TEST(ApparentSize, AveragesAreTheMeansOfTheListedLines) {
  Engine_Test_State state;
  phase_in_pattern();
  Phase_Flags[0].Size_Model = 0;
  Profile_Parameters.Profile_Value(1, 16, 1) = 0.05f;  // Y
  Profile_Parameters.Profile_Value(1, 34, 1) = 0.004f;  // GauSiz
  Profile_Parameters.Profile_Value(1, 3, 1) = 0.01f;    // U
  Profile_Parameters.Profile_Value(1, 15, 1) = 0.03f;   // X
  Phase_Analysis_Result sums;
  const std::array<std::array<int, 3>, 4> hkls = {{{1, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 1, 0}}};
  std::vector<std::string> lines = mic_lines([&] {
    int j = 0;
    for (const auto& hkl : hkls) {
      Analysed_Reflection r = reflection(++j, hkl, {0.1f, 0.1f, 0.05f, 0.02f});
      // Each reflection its own extra Lorentzian term, so the sizes differ.
      Reflection_Arrays.SPEC_REF(j, 1) = true;
      // The codes are 205, 210, 215 and 220, and each value goes into the slot four above its
      // code: 209, 214, 219 and 224, with 0.02, 0.04, 0.06 and 0.08. No two reflections share a
      // slot.
      Reflection_Arrays.ICOD(j, 1) = 200 + 5 * j;
      Profile_Parameters.Profile_Value(1, 204 + 5 * j, 1) = 0.02f * static_cast<float>(j);
      Apparent_Size_Strain(r, sums);
    }
    // Written inside the same redirect and after the loop, so that the sums are complete and the
    // averages follow the four reflection lines.
    Write_Mic_Averages(1, 1, sums);
  });
  // Four reflections, an empty line, the size average and the strain average. The assertion stops
  // the test before the fixed indices below could run past the end.
  ASSERT_EQ(lines.size(), 7u);
  double size = 0, size2 = 0, strain = 0, strain2 = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const Mic_Line m = parse(lines[k]);
    size += m.size, size2 += m.size * m.size, strain += m.strain, strain2 += m.strain * m.strain;
  }
  size /= 4, size2 /= 4, strain /= 4, strain2 /= 4;
  EXPECT_EQ(lines[4], "");
  const std::string size_text = "  Average apparent size   and standard deviation (anisotropy): ";
  const std::string strain_text = "  Average maximum strain and standard deviation (anisotropy): ";
  ASSERT_EQ(lines[5].substr(0, size_text.size()), size_text);
  ASSERT_EQ(lines[6].substr(0, strain_text.size()), strain_text);
  EXPECT_NEAR(std::stod(lines[5].substr(size_text.size(), 9)), size, 0.02);
  // The deviation starts 11 characters after the mean: nine for the mean and two between. It is
  // the root of the mean square less the squared mean, dividing by n and not n - 1; sizes 100 and
  // 300 would give sqrt(50000 - 40000) = 100. The absolute value keeps a tiny negative rounding
  // difference out of the root.
  EXPECT_NEAR(std::stod(lines[5].substr(size_text.size() + 11, 9)), std::sqrt(std::fabs(size2 - size * size)), 0.05);
  EXPECT_NEAR(std::stod(lines[6].substr(strain_text.size(), 9)), strain, 2.0e-4);
  // These bounds make sure that real broadening was averaged; without them two zeros would also
  // agree.
  EXPECT_GT(size, 100.0);
  EXPECT_GT(strain, 1.0);
}

TEST(ApparentSize, ReflectionsWithoutBroadeningAndResolutionLimited) {
  Engine_Test_State state;
  phase_in_pattern();
  Phase_Analysis_Result sums;
  std::vector<std::string> lines = mic_lines([&] {
    // Observed and instrumental widths are equal, so nothing is left for the sample and both
    // breadths are 0.
    Analysed_Reflection none = reflection(1, {1, 1, 0}, {0.0f, 0.02f, 0.0f, 0.02f});
    Apparent_Size_Strain(none, sums);
    // The observed Lorentzian width is smaller than the instrumental one, 0.01 - 0.02 = -0.01, so
    // there is no sample width to analyse.
    Analysed_Reflection limited = reflection(2, {2, 0, 0}, {0.05f, 0.01f, 0.05f, 0.02f});
    Apparent_Size_Strain(limited, sums);
    Write_Mic_Averages(1, 1, sums);
  });
  ASSERT_GE(lines.size(), 2u);
  const Mic_Line m = parse(lines[0]);
  // A reflection without broadening still gets a full line, with 99999.00 in the size column. The
  // counts checked below stay 0, so that figure does not enter the averages.
  EXPECT_EQ(lines[0].substr(90, 20), "  99999.00    0.0000");
  EXPECT_DOUBLE_EQ(m.beta_g, 0.0);
  EXPECT_DOUBLE_EQ(m.beta_l, 0.0);
  EXPECT_EQ(lines[1].substr(56), "     2     0     0     0 <- Resolution limited");
  EXPECT_EQ(sums.N_Size, 0);
  EXPECT_EQ(sums.N_Strain, 0);
  // The first two lines belong to the reflections, and the size assertion above makes the offset
  // valid. Comparing the whole remainder also catches extra lines.
  const std::vector<std::string> tail(lines.begin() + 2, lines.end());
  const std::vector<std::string> expected = {
      "",
      "  Average apparent size cannot be calculated (no size broadening)! ",
      "  Possible reasons: (1) The broadening of reflections is resolution limited",
      "                    (2) No size parameter has been refined",
      "                    (3) The resolution function is not properly given",
      "",
      "  Average apparent strain cannot be calculated! ",
      "  Possible reasons: (1) The broadening of reflections is resolution limited",
      "                    (2) No strain parameter has been refined",
      "                    (3) The resolution function is not properly given"};
  EXPECT_EQ(tail, expected);
}

TEST(MicFile, HeaderCarriesTheCodeAndTheStartOfTheRun) {
  Engine_Test_State state;
  phase_in_pattern();
  at1(Phase_Commands, 1).Phase_Name = "Iron";
  Run_Start_Date_Time = "    Date: 05/03/2024  Time: 09:07:03.123";
  std::vector<std::string> lines = mic_lines([] { Write_Mic_Header(1, 1); });
  ASSERT_EQ(lines.size(), 51u);
  // The name is padded to 30 characters, four of Iron and 26 blanks.
  EXPECT_EQ(lines[2], "!  Pattern No:  1 Phase No:   1 Iron" + std::string(26, ' '));
  // A label of 21 characters is followed by the code in a field of 512, so the line keeps its
  // length whatever the code is.
  EXPECT_EQ(lines[3].size(), 21u + 512u);
  EXPECT_EQ(lines[3].substr(0, 24), "!  Code of PCR-file: abc");
  EXPECT_EQ(lines[4], "!  Date and Time   : " + tlvr::text::pad_to(Run_Start_Date_Time, 70));
  // Both percent signs are expected in the output; this is a plain string, not a format.
  EXPECT_EQ(lines[15], "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  // Only this flag changes between the two calls, and the 51 lines give way to a single notice.
  Pattern_Slot(1).Uni = 1;
  lines = mic_lines([] { Write_Mic_Header(1, 1); });
  EXPECT_EQ(lines, std::vector<std::string>{"!   Microstructural analysis not available at present for T.O.F."});
}

// The phase number follows the code without padding, and the pattern number is added after an
// underscore only when the suffix is on: phase 12 of pattern 3 gives abc12_3.mic.
TEST(MicFile, NamesCarryThePhaseAndThePatternOfSeveral) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Control_Code = "abc";
  const struct {
    bool several;
    int pattern, phase;
    const char* name;
  } cases[] = {{false, 1, 2, "abc2.mic"}, {true, 3, 2, "abc2_3.mic"}, {true, 3, 12, "abc12_3.mic"}};
  for (const auto& c : cases) {
    Pattern_Suffix_On = c.several;
    Open_Run_File(24, c.pattern, c.phase);
    EXPECT_FALSE(Error_Flag);
    // Each case opens its file on unit 29, so the unit is released before the next one.
    fio::close_unit(29);
    EXPECT_TRUE(std::filesystem::exists(c.name)) << c.name;
  }
}

// ---------------------------------------------------- size and strain files

// The table lines of a size or strain file: those after the dashes.
std::vector<std::string> table_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  bool table = false;
  while (std::getline(in, line)) {
    if (table) lines.push_back(line);
    // Tested after the push, so the dashed line itself stays out of the table. A file that is
    // absent or has no such line gives an empty result, which the callers' size assertions report.
    if (line == " " + std::string(92, '-')) table = true;
  }
  return lines;
}

TEST(SizeStrainFiles, IsotropicSizeIsTheScherrerValueInEveryDirection) {
  Engine_Test_State state;
  Scratch_Directory dir;
  phase_in_pattern();
  const float Y = 0.08f;
  Profile_Parameters.Profile_Value(1, 16, 1) = Y;
  Write_Size_File(1, 1);
  const std::vector<std::string> table = table_of("abc_size_1.siz");
  ASSERT_EQ(table.size(), 91u * 361u);
  const double scherrer = lambda / (pi / 2.0 * Y * pi / 180.0);
  // The step 97 has no common factor with 361, so the 339 sampled lines move through phi instead
  // of repeating a few columns of it.
  for (std::size_t k = 0; k < table.size(); k += 97) {
    ASSERT_GE(table[k].size(), 36u);
    EXPECT_NEAR(std::stod(table[k].substr(16, 10)), scherrer, 2.0e-4 * scherrer) << table[k];
  }
  // phi = 0 and phi = 360 of one theta are the same direction.
  EXPECT_EQ(table[361 * 45].substr(16), table[361 * 45 + 360].substr(16));
  // The single call above also wrote the diagrams, beside the table.
  EXPECT_TRUE(std::filesystem::exists("abc_size_1.bin"));
  EXPECT_TRUE(std::filesystem::exists("abc_size_1.vts"));
  EXPECT_TRUE(std::filesystem::exists("abc_size_1.ggrid"));
}

TEST(SizeStrainFiles, StrainOfAnEnergyPatternIsZeroAndEachPatternKeepsItsFiles) {
  Engine_Test_State state;
  Scratch_Directory dir;
  phase_in_pattern(2);
  // Pattern 2 gets a strain slot that would count in a 2theta pattern, so the zeros checked at the
  // end come from its kind and not from empty parameters.
  Pattern_Slot(2).Uni = 2;
  Profile_Parameters.Profile_Value(1, 15, 2) = 0.05f;  // X, used only by 2theta patterns
  Profile_Parameters.Profile_Value(1, 16, 1) = 0.08f;
  Profile_Parameters.Profile_Value(1, 16, 2) = 0.08f;
  for (int p = 1; p <= 2; ++p) {
    Write_Size_File(1, p);
    Write_Strain_File(1, p);
  }
  // With two patterns the names end in phase and pattern. The existence checks come after all four
  // writes, so a shared name would leave one of them missing.
  for (const char* name : {"abc_size_1_1.siz", "abc_size_1_2.siz", "abc_strain_1_1.str", "abc_strain_1_2.str"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  const std::vector<std::string> table = table_of("abc_strain_1_2.str");
  ASSERT_EQ(table.size(), 91u * 361u);
  for (std::size_t k = 0; k < table.size(); k += 211) EXPECT_EQ(table[k].substr(16, 20), "    0.0000    0.0000");
}

// ---------------------------------------------------------------- diagrams

TEST(SizeStrainDiagrams, MapFileAndVtkGridHoldTheBody) {
  Engine_Test_State state;
  Scratch_Directory dir;
  phase_in_pattern();
  Pcr_Title = "iron";
  Profile_Parameters.Profile_Value(1, 16, 1) = 0.08f;
  Write_Size_File(1, 1);

  std::ifstream in("abc_size_1.bin", std::ios::binary);
  tlvr::density_maps::Bin_Map_File map;
  bool ok = false;
  tlvr::density_maps::read_bin_map_file(map, in, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(map.Title, "Average-Size Diagram");
  EXPECT_EQ(map.Version, "04.06");
  // There are 61 points along each edge, and index i stands for the coordinate (i - 31) / 30: 1 is
  // -1, 31 the centre and 61 is +1.
  ASSERT_EQ(map.Values.nx(), 61);
  ASSERT_EQ(map.Values.nz(), 61);
  EXPECT_EQ(map.Atoms.natoms, 1);
  EXPECT_EQ(map.Atoms.atom[0].label, "Fedum");
  // An isotropic body normalised to 1/1.05: the sphere inside the cube.
  EXPECT_FLOAT_EQ(map.Values(31, 31, 31), 20.0f);
  // At the eight corners r = sqrt(3), well outside the sphere.
  for (int x : {1, 61})
    for (int y : {1, 61})
      for (int z : {1, 61}) EXPECT_FLOAT_EQ(map.Values(x, y, z), 0.0f);
  EXPECT_FLOAT_EQ(map.Values(31, 31, 61), 0.0f);  // r = 1 beyond 1/1.05
  EXPECT_FLOAT_EQ(map.Values(31, 31, 60), 0.0f);   // r = 29/30 too
  EXPECT_FLOAT_EQ(map.Values(31, 31, 59), 20.0f);  // r = 28/30 within it

  // The last 61^3 values of the file, x slowest and z fastest.
  const std::uintmax_t size = std::filesystem::file_size("abc_size_1.bin");
  // 61^3 = 226981 floats of 4 bytes make 907924 bytes. The file must be larger than that, which
  // also keeps the unsigned subtraction below from wrapping.
  ASSERT_GT(size, 907924u);
  std::ifstream raw("abc_size_1.bin", std::ios::binary);
  raw.seekg(static_cast<std::streamoff>(size - 907924u));
  std::vector<float> grid(61 * 61 * 61);
  raw.read(reinterpret_cast<char*>(grid.data()), 907924);
  // A short read sets the fail state, so an incomplete grid stops here and is not compared.
  ASSERT_TRUE(raw);
  // Mismatches are counted and reported once, since a wrong axis order would otherwise print a
  // failure for thousands of points. Exact comparison is right because both sides come from the
  // same stored floats.
  std::size_t k = 0, mismatches = 0;
  for (int x = 1; x <= 61; ++x)
    for (int y = 1; y <= 61; ++y)
      for (int z = 1; z <= 61; ++z) mismatches += grid[k++] != map.Values(x, y, z);
  EXPECT_EQ(mismatches, 0u);

  // The outside reader of VTK files.
  tool_tests::write_file("read.py",
                         "import sys\n"
                         "from vtkmodules.vtkIOXML import vtkXMLStructuredGridReader\n"
                         "r = vtkXMLStructuredGridReader()\n"
                         "r.SetFileName(sys.argv[1])\n"
                         "r.Update()\n"
                         "g = r.GetOutput()\n"
                         "a = g.GetPointData().GetArray('density')\n"
                         "print(g.GetNumberOfPoints(), a.GetNumberOfTuples(), a.GetRange()[0], a.GetRange()[1])\n");
  // Needs a Python at this path with the VTK modules installed; otherwise the status is not 0 and
  // the program's output is shown. The script and the grid are named relative to the directory
  // passed here.
  const tool_tests::Program_Run run = tool_tests::run_program(
      "/usr/bin/python3", {"read.py", "abc_size_1.vts"}, "", std::filesystem::current_path());
  EXPECT_EQ(run.status, 0) << run.output;
  // One value for each of the 61^3 points, with the same extremes as the map: 0 outside the body
  // and 20 within.
  EXPECT_EQ(run.output, "226981 226981 0.0 20.0\n");
}

}  // namespace
