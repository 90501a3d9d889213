// The updated control file: the fixed point of reading and writing over a
// corpus of our own control files, the lines of the edge cases, the
// safe replacement of the file and the Laue blocks of every model.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "../../integrated/tests/integrated_refinement_run.h"
#include "../../integrated/tests/laue_test_data.h"
#include "control_file_writer_test_files.h"

namespace control_file_writer_tests {
namespace {

// Everything the reader fills that the common snapshot leaves out.
struct Phase_Records {
  std::array<Phase_Commands_Type, Max_Phases> commands = Phase_Commands;
  std::array<Phase_Symmetry_Type, Max_Phases> symmetry = Phase_Symmetry;
  std::array<Bond_Valence_Type, Max_Phases> bond_valence = Bond_Valence;
  std::array<Soft_Restraints_Type, Max_Phases> restraints = Soft_Restraints;
  std::array<Magnetic_Domain_Set_Type, Max_Domain_Sets> domains = Magnetic_Domain_Sets;
  std::vector<Linear_Restraint_Type> linear = Linear_Restraints;
  Search_Control_Type search = Search_Control;
};

std::vector<std::string> phase_record_differences(const Phase_Records& a, const Phase_Records& b) {
  std::vector<std::string> d;
  if (a.commands != b.commands) d.push_back("Phase_Commands");
  if (a.symmetry != b.symmetry) d.push_back("Phase_Symmetry");
  if (a.bond_valence != b.bond_valence) d.push_back("Bond_Valence");
  if (a.restraints != b.restraints) d.push_back("Soft_Restraints");
  if (a.domains != b.domains) d.push_back("Magnetic_Domain_Sets");
  if (a.linear != b.linear) d.push_back("Linear_Restraints");
  if (a.search != b.search) d.push_back("Search_Control");
  return d;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += n + " ";
  return s;
}

// The index of the line after the first line equal to `line`.
std::string line_after(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t k = 0; k + 1 < lines.size(); ++k)
    if (lines[k] == line) return lines[k + 1];
  return "(no line " + line + ")";
}

// ----------------------------------------------------------- the corpus

Single_File single_cw() {
  Single_File f;
  f.title = "COMM iron, one pattern, old layout";
  f.flags.Nba = 0;
  f.rest = phase_lines({Phase_File_Block{}}, true);
  return f;
}

Single_File single_tof() {
  Single_File f;
  f.title = "COMM iron by time of flight";
  f.flags.Job = -1;
  f.flags.Uni = 1;
  f.flags.Npr = 9;
  f.flags.Nba = -3;
  f.flags.Nex = 1;
  f.cycle = "   5  0.10  1.00  1.00  1.00  1.00   2000.0  2.5  19000.0  0.000  0.000";
  f.instrument = tof_instrument_records(coefficient_pairs(2));
  Phase_File_Block iron;
  iron.patterns = {{1, 9, 1}};
  f.rest = phase_lines({iron}, true);
  return f;
}

Multi_File multi_one_pattern() {
  Multi_File f;
  f.title = "Iron with points, regions, limits and restraints";
  f.weights = "W_PAT  1.0";
  f.patterns = {Pattern_Lines{}};
  f.patterns[0].Nba = 3;
  f.patterns[0].Nex = 2;
  f.patterns[0].Iwg = 3;
  f.after_flags = {"WGHT  0.1  0.0  0.0  0.0  0.0  0.3333  refine"};
  f.Aut = 1;
  f.Nre = 2;
  f.NLI = 1;
  f.refined = 0;
  Phase_File_Block iron;
  iron.Nvk = -2;
  iron.after_profiles = {"  0.5  0.0  0.0", "  0.0  0.0  0.0", "  0.0  0.5  0.25", "  0.0  0.0  0.0"};
  iron.commands = {"FIX xyz", "! a comment in the block"};
  f.rest = phase_lines({iron}, false);
  f.closing = {"   1  0.0  1.5  0.0  0  Scale_ph1",  "   2  -0.5  0.5  0.0  0  Zero",
               "Sum_1  2  1.0  0.01", "  1.0  1  -1.0  2"};
  return f;
}

Multi_File three_patterns() {
  Multi_File f;
  f.title = "Three patterns: constant wavelength, time of flight, energy";
  f.weights = "W_PAT  0.25  0.25  0.5";
  Pattern_Lines cw, tof, energy;
  cw.Nba = -5;
  cw.Nex = 1;
  tof.Job = -1;
  tof.Uni = 1;
  tof.Nba = -1;
  tof.data_file = "b.dat";
  energy.Uni = 2;
  energy.Nba = 1;
  energy.data_file = "c.dat";
  f.patterns = {cw, tof, energy};
  f.Nph = 2;
  f.ranges = std::vector<std::string>{"  10.000  0.050  100.000  0.000  0.000", "  2000.0  2.5  19000.0",
                                      "  10.0  0.01  60.0"};
  std::vector<std::string> instrument = {"  0.01  0.0  0.0  0.0  0.0  0.0  1.5406  0.0  0"};
  append(instrument, coefficient_pairs(4));
  append(instrument, tof_instrument_records(coefficient_pairs(3)));
  append(instrument, {"  0.05  0.0  2.5  0.0  0.0  0.0  150.0  0.0  0", "  1.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0"});
  f.instrument = instrument;
  Phase_File_Block iron;
  iron.patterns = {{0, 7, 1}, {1, 9, 1}, {2, 5, 1}};
  Phase_File_Block copper;
  copper.name = "Copper";
  copper.symbol = "F m -3 m";
  copper.cell = "  3.6150  3.6150  3.6150  90.0  90.0  90.0  # room temperature";
  copper.Nat = 1;
  copper.atoms = {"Cu  Cu  0.0 0.0 0.0 0.5 1.0 0 0 0 0", "  0.0  0.0  0.0  0.0  0.0"};
  copper.patterns = {{0, 5, 1}, {1, 9, 0}, {2, 5, 1}};
  f.rest = phase_lines({iron, copper}, false);
  return f;
}

// A multi-pattern file of one pattern with the given background kind.
Multi_File one_pattern_file(const std::string& title, int nba) {
  Multi_File f;
  f.title = title;
  f.weights = "W_PAT  1.0";
  f.patterns = {Pattern_Lines{}};
  f.patterns[0].Nba = nba;
  return f;
}

Multi_File negative_points() {
  Multi_File f = one_pattern_file("Points without codes", -8);
  f.rest = phase_lines({Phase_File_Block{}}, false);
  return f;
}

// A pattern read with a negative ratio and a negative muR, its VARY and FIX
// lines, microabsorption and background profiles, a scattering factor with
// its coefficients and a Fourier-filtered background; a phase with its second
// flag line, bond-valence lines, a distance restraint and a phase zero.
Multi_File instrument_and_more() {
  Multi_File f = one_pattern_file("Signs, keywords and the further pattern lines", -2);
  f.patterns[0].Nsc = 1;
  f.patterns[0].Npr = 7;
  f.wavelengths = std::vector<std::string>{
      "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
      " 1.540560 1.544390 -0.50000   40.000  8.0000  0.9100 -0.3000   0.00   0.0000  0.3000", "VARY zero",
      "FIX sycos"};
  f.scattering = std::vector<std::string>{
      "! Additional scattering factors", "Xx     1.250  0.500   1",
      "  11.5  5.25  7.5  0.75  1.25  11.0  0.5  30.0  1.5"};
  f.instrument = std::vector<std::string>{"  0.01  0.0  0.0  0.0  0.0  0.0  1.5406  0.0  3",
                                          "  0.5  0.0  0.25  0.0  1.5  0.0",
                                          "  2  0.5  0.25",
                                          "  0.0  0.0",
                                          "! Codes of files containing additional background profiles",
                                          "  bk1  bk2",
                                          "  12.5"};
  Phase_File_Block iron;
  iron.More = 1;
  iron.Dis = 1;
  iron.more = {"   0   3   0   0   0   0      0"};
  iron.before_symmetry = {"  3.0  2.5  BVS", "  1  1  5.0", "FE+3", "O-2"};
  iron.patterns = {{0, 7, 1, 1, true}};
  iron.after_profiles = {"Fe1  Fe2   1  0.0  0.0  0.0  2.48  0.01"};
  f.rest = phase_lines({iron}, false);
  return f;
}

struct Corpus_Case {
  const char* name;
  std::vector<std::string> lines;
};

class Fixed_Point : public Writer_Test {};

// Both readings succeeded and gave the same data, and the text written from
// the second is the text written from the first.
void expect_fixed_point(const Round_Trip& r) {
  ASSERT_EQ(r.first_status, 0) << joined(error_lines());
  ASSERT_EQ(r.second_status, 0) << joined(error_lines()) << "\n" << r.first_text;
  // The files differ in length: the line the reader stopped at does too.
  Engine_State_Snapshot second = r.second;
  second.findfmt_line_number = r.first.findfmt_line_number;
  const std::vector<std::string> d = differences(r.first, second);
  EXPECT_TRUE(d.empty()) << joined(d) << "\n" << r.first_text;
  EXPECT_EQ(r.first_text, r.second_text);
}

TEST_F(Fixed_Point, ReadWriteReadGivesTheSameDataAndWriteAgainTheSameFile) {
  const Corpus_Case corpus[] = {
      {"old layout, constant wavelength", single_cw().lines()},
      {"old layout, time of flight", single_tof().lines()},
      {"one pattern: points, regions, Aut, limits, restraints, vectors", multi_one_pattern().lines()},
      {"three patterns and two phases", three_patterns().lines()},
      {"points without codes", negative_points().lines()},
      {"signs, keywords and the further pattern lines", instrument_and_more().lines()},
  };
  for (const Corpus_Case& c : corpus) {
    SCOPED_TRACE(c.name);
    expect_fixed_point(round_trip(c.lines));
  }
}

// The values a run did not refine keep every digit they were given, however
// narrow their fields (Dtt2 -0.98153 in F10.3, a Dtt1 too wide for it, a
// codeword with three decimals in F8.2), so that the rewrite reads back to
// the same model, every field; a refined value keeps its digits as well.
TEST_F(Fixed_Point, ValuesNotRefinedKeepEveryDigitTheyWereGiven) {
  Single_File f = single_tof();
  f.instrument = {"!  Zero  Code  Dtt1  Code  Dtt2  Code  2ThetaBank",
                  "  -3.5123456  0.0  1234567.5  0.0  -0.98153  0.125  145.00005"};
  append(*f.instrument, coefficient_pairs(2));
  const Round_Trip r = round_trip(f.lines());
  expect_fixed_point(r);
  const Global_Parameters_Type& G = Global_Parameters;
  EXPECT_EQ(G.Global_Value(1, 1), -3.5123456f) << r.first_text;
  EXPECT_EQ(G.Global_Value(2, 1), 1234567.5f) << r.first_text;
  EXPECT_EQ(G.Global_Value(3, 1), -0.98153f) << r.first_text;
  EXPECT_EQ(G.Global_Code(3, 1), 0.125f) << r.first_text;
  EXPECT_EQ(G.Global_Value(9, 1), 145.00005f) << r.first_text;
  const std::string zero_comment = "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1";
  EXPECT_EQ(line_after(text_lines(r.first_text), zero_comment),
            "-3.5123456    0.00  1234567.5    0.00  -0.98153   0.125 145.00005");

  // Refined, the zero keeps its digits: the next run starts from it.
  Global_Parameters.Global_Code(1, 1) = 11.0f;
  EXPECT_EQ(line_after(text_lines(Updated_Control_File_Text()), zero_comment),
            "-3.5123456   11.00  1234567.5    0.00  -0.98153   0.125 145.00005");
}

// The range a user gave (Thmin, Step, Thmax) comes back as given, though the
// data readers put the data's own range in its place (a step of 0.049999997
// for 0.05, an end of 130.04001 for a given 130.0), in either layout; without
// a range noted by the run the engine's range is written.
TEST_F(Fixed_Point, TheRangeGivenIsWrittenBackAsGiven) {
  for (const auto& lines : {single_cw().lines(), multi_one_pattern().lines()}) {
    ASSERT_EQ(read_control_file(lines), 0) << joined(error_lines());
    const Pattern_Flags_Type given = Pattern_Slot(1);
    Note_Given_Ranges();
    Pattern_Slot(1).Step = std::nextafter(given.Step, 0.0f);
    Pattern_Slot(1).Thmax = given.Thmax + 0.04001f;
    Pattern_Slot(1).Thmin = std::nextafter(given.Thmin, 100.0f);
    const std::string text = Updated_Control_File_Text();
    Forget_Given_Ranges();
    const std::string engine_text = Updated_Control_File_Text();
    ASSERT_EQ(read_control_file(text_lines(text)), 0) << text;
    EXPECT_EQ(Pattern_Slot(1).Thmin, given.Thmin) << text;
    EXPECT_EQ(Pattern_Slot(1).Step, given.Step) << text;
    EXPECT_EQ(Pattern_Slot(1).Thmax, given.Thmax) << text;
    ASSERT_EQ(read_control_file(text_lines(engine_text)), 0) << engine_text;
    EXPECT_EQ(Pattern_Slot(1).Step, std::nextafter(given.Step, 0.0f)) << engine_text;
    EXPECT_EQ(Pattern_Slot(1).Thmax, given.Thmax + 0.04001f) << engine_text;
  }
}

// Refined values of every magnitude from 1e-30 to 1e30 (and the narrow
// peak's W of 2.6219e-5) are written with the digits that read back as the
// same value: read, write and read give the same model in every field, in
// the columns of the fields where the value fits, widened where it does not.
TEST_F(Fixed_Point, RefinedValuesOfEveryMagnitudeReadBackAsThemselves) {
  std::vector<float> magnitudes{2.6219e-5f, 1.538e-4f, 3.2282e-5f};
  for (int e = -30; e <= 30; e += 5) magnitudes.push_back(std::pow(10.0f, static_cast<float>(e)));
  const std::string zero_comment = "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1";
  for (const float m : magnitudes) {
    SCOPED_TRACE(m);
    const std::array<float, 3> given{m, -3.7f * m, 1.2345678f * m};
    Single_File f = single_tof();
    std::string line = " ";
    for (std::size_t k = 0; k < 3; ++k) {
      std::array<char, 40> text{};
      const auto end = std::to_chars(text.data(), text.data() + text.size(), given[k]).ptr;
      line += " " + std::string(text.data(), end) + "  " + std::to_string(10 * (k + 1) + 1) + ".0";
    }
    f.instrument = {"!  Zero  Code  Dtt1  Code  Dtt2  Code  2ThetaBank", line + "  145.0"};
    append(*f.instrument, coefficient_pairs(2));
    const Round_Trip r = round_trip(f.lines());
    expect_fixed_point(r);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Global_Parameters.Global_Value(k + 1, 1), given[static_cast<std::size_t>(k)]) << r.first_text;
  }
}

// A value not refined that single precision cannot hold (Dtt1 22586.901,
// a Dtt2 of twelve decimals, a zero of eight figures) is written with the
// text its own field was read from; two fields whose texts round to one
// single-precision value keep each its own text, and a field read as a
// value a float holds exactly is written with that value's digits.
TEST_F(Fixed_Point, ValuesThatSinglePrecisionRoundsKeepTheTextTheyWereReadFrom) {
  struct Case {
    const char* what;
    std::array<const char*, 3> given;    // Zero, Dtt1, Dtt2
    std::array<const char*, 3> written;  // their fields in the rewritten line
  };
  const Case cases[] = {
      {"digits beyond single precision", {"-3.51234567", "22586.901", "-0.981525860367"},
       {"-3.51234567", "22586.901", "-0.981525860367"}},
      {"values a float holds exactly", {"-3.5", "22586.875", "-0.5"}, {"-3.500", "22586.875", "-0.500"}},
      {"two values of one float", {"0.0", "22586.901", "22586.9004"}, {"0.000", "22586.901", "22586.9004"}},
      {"values below single precision", {"1e-300", "22586.875", "2.2250738585072014e-308"},
       {"1e-300", "22586.875", "2.2250738585072014e-308"}},
  };
  const std::string zero_comment = "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Single_File f = single_tof();
    f.instrument = {"!  Zero  Code  Dtt1  Code  Dtt2  Code  2ThetaBank", std::string("  ") + c.given[0] + "  0.0  " +
                                                                          c.given[1] + "  0.0  " + c.given[2] +
                                                                          "  0.0  145.0"};
    append(*f.instrument, coefficient_pairs(2));
    const Round_Trip r = round_trip(f.lines());
    expect_fixed_point(r);
    std::istringstream line(line_after(text_lines(r.first_text), zero_comment));
    std::vector<std::string> fields;
    for (std::string w; line >> w;) fields.push_back(w);
    ASSERT_EQ(fields.size(), 7u) << r.first_text;
    EXPECT_EQ((std::array<std::string, 3>{fields[0], fields[2], fields[4]}),
              (std::array<std::string, 3>{c.written[0], c.written[1], c.written[2]}))
        << r.first_text;
  }
}

// The phase records the common snapshot leaves out come back as well.
TEST_F(Fixed_Point, PhaseRecordsComeBack) {
  for (const auto& lines : {multi_one_pattern().lines(), three_patterns().lines(), instrument_and_more().lines()}) {
    ASSERT_EQ(read_control_file(lines), 0) << joined(error_lines());
    const Phase_Records first;
    const std::string text = Updated_Control_File_Text();
    ASSERT_EQ(read_control_file(text_lines(text)), 0) << joined(error_lines());
    const Phase_Records second;
    EXPECT_TRUE(phase_record_differences(first, second).empty()) << joined(phase_record_differences(first, second));
  }
}

// ------------------------------------------------------------ edge lines

class Edge_Lines : public Writer_Test {
 protected:
  std::vector<std::string> written() { return text_lines(Updated_Control_File_Text()); }
};

TEST_F(Edge_Lines, LayoutFollowsTheTitle) {
  ASSERT_EQ(read_control_file(single_cw().lines()), 0);
  std::vector<std::string> l = written();
  EXPECT_EQ(l[1], "! Files => DAT-file: x,  PCR-file: x");
  EXPECT_FALSE(has_text(l, "NPATT"));

  Single_File other = single_cw();
  other.title = "Iron, one pattern";
  ASSERT_EQ(read_control_file(other.lines()), 0);
  l = written();
  EXPECT_FALSE(has_text(l, "! Files => DAT-file: "));
  EXPECT_EQ(l[1], "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)");
  EXPECT_EQ(l[2], "W_PAT   1.000");
  write_file("x.dat");
  ASSERT_EQ(read_control_file(l), 0) << joined(error_lines());
  EXPECT_FALSE(Old_Layout);
}

TEST_F(Edge_Lines, InputSignsAndForms) {
  ASSERT_EQ(read_control_file(negative_points().lines()), 0);
  Run_Flags.Rpa = -3;
  const std::vector<std::string> l = written();
  EXPECT_EQ(line_after(l, "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int"),
            "   0   5  -8   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1");
  EXPECT_EQ(line_after(l, "!Mat Pcr NLI Rpa Sym Sho"), "   0   1   0  -2   0   0");
  EXPECT_EQ(Pattern_Slot(1).Nba, -8);
  // A second writing leaves the sign as it is.
  EXPECT_EQ(written(), l);
}

TEST_F(Edge_Lines, ChiSquareComment) {
  ASSERT_EQ(read_control_file(single_cw().lines()), 0);
  EXPECT_FALSE(has_text(written(), "Current global Chi2"));
  Refinement_Control.Chi2 = 5.25f;
  const std::vector<std::string> l = written();
  EXPECT_EQ(l[1], "! Current global Chi2 (Bragg contrib.) =      5.250    ");
  ASSERT_EQ(read_control_file(l), 0);
  EXPECT_EQ(Refinement_Control.Current_Global_Chi2, 5.25f);
}

TEST_F(Edge_Lines, EightyPatternsOnOneLine) {
  ASSERT_EQ(read_control_file(negative_points().lines()), 0);
  Dimension_Limits.NPATT = 80;
  for (int p = 1; p <= 80; ++p) {
    Pattern_Slot(p).Pattern_Refined = p % 2;
    Pattern_Slot(p).W_PAT = 0.5f;
    Pattern_Slot(p).Int = p > 1;
  }
  const std::vector<std::string> l = written();
  std::string flags;
  for (int p = 1; p <= 80; ++p) flags += p % 2 ? " 1" : " 0";
  EXPECT_EQ(l[1], "NPATT     80      " + flags + " <- Flags for patterns (1:refined, 0: excluded)");
  EXPECT_EQ(l[2].size(), 7u + 80u * 6u);
  EXPECT_EQ(l[2].substr(0, 13), "W_PAT   0.500");
}

TEST_F(Edge_Lines, SymmetryLines) {
  ASSERT_EQ(read_control_file(multi_one_pattern().lines()), 0);
  EXPECT_EQ(line_after(written(), "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More"),
            "   2   0   0   0   0   0   0          0.0000  -2   0");
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  Phase_Symmetry_Type& sym = at1(Phase_Symmetry, 1);
  f.Isy = 2;
  sym.Centring_Count = 1;
  sym.Sym_Text = {"SYMM x,y,z"};
  sym.Sym_Text_Count = 1;
  std::vector<std::string> l = written();
  EXPECT_TRUE(has_line(l, "I m -3 m                 <--Space group symbol"));
  EXPECT_FALSE(has_text(l, "centring translations"));
  f.Isy = 1;
  sym.Nsym = 1;
  sym.Rot_Index = {-2};
  sym.Op_Translation = {{0.0f, 0.5f, 0.0f}};
  l = written();
  EXPECT_EQ(line_after(l, "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3"),
            "   1   0   0    0.000000   0   1   0    0.500000   0   0  -1    0.000000");
}

TEST_F(Edge_Lines, AnnealingStepsOfLimits) {
  ASSERT_EQ(read_control_file(multi_one_pattern().lines()), 0);
  Run_Flags.Cry = -3;
  Parameter_Vector.VX(1) = 0.5f;
  Parameter_Vector.DVX(1) = 0.0004f;
  Parameter_Vector.VX(2) = 0.005f;
  Parameter_Vector.DVX(2) = 0.25f;
  const std::vector<std::string> l = written();
  EXPECT_EQ(line_after(l, "! Limits for selected parameters (+ steps & BoundCond for SA):"),
            "   1      0.0000      1.5000     -0.0010   0  Scale_ph            ");
  EXPECT_TRUE(has_line(l, "   2     -0.5000      0.5000      0.2500   0  Zero                "));
  EXPECT_FALSE(has_text(l, "T_ini"));
}

TEST_F(Edge_Lines, AutomaticCodesWithProfileMatching) {
  ASSERT_EQ(read_control_file(multi_one_pattern().lines()), 0);
  Run_Flags.Refined_Parameter_Count = 7;
  EXPECT_EQ(line_after(written(), "!Nph Dum Ias Nre Cry Opt Aut"), "   1   0   0   2   0   0   1");
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 7);
  at1(Phase_Flags, 1).Jbt = 2;
  const std::vector<std::string> l = written();
  EXPECT_EQ(line_after(l, "!Nph Dum Ias Nre Cry Opt Aut"), "   1   0   0   2   0   0   0");
  EXPECT_TRUE(has_line(l, "       0    !Number of refined parameters"));
  EXPECT_EQ(line_after(l, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1"), "   2   5    0      0      0");
  EXPECT_EQ(Phase_Pattern(1, 1).Irf, 2);
}

TEST_F(Edge_Lines, CodewordsNumberedByHandKeepTheirCount) {
  // Aut off: the count read is written back, so that the next run refines
  // the same parameters.
  ASSERT_EQ(read_control_file(multi_one_pattern().lines()), 0);
  Run_Flags.Aut = false;
  Run_Flags.Refined_Parameter_Count = 9;
  const std::vector<std::string> l = written();
  EXPECT_EQ(line_after(l, "!Nph Dum Ias Nre Cry Opt Aut"), "   1   0   0   2   0   0   0");
  EXPECT_TRUE(has_line(l, "       9    !Number of refined parameters"));
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 9);
}

TEST_F(Edge_Lines, MagneticDomainPopulations) {
  ASSERT_EQ(read_control_file(single_cw().lines()), 0);
  Phase_Commands_Type& commands = at1(Phase_Commands, 1);
  commands.Command_Lines = {"MAGDOM -x,y,-z : 0.5 0.0", "magdom without a colon", "Magdom x,y,z: 0.5 0.0",
                            "MAGDOM " + std::string(110, ' ') + "x: 1.0 0.0"};
  commands.Domain_Set = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = 3;
  set.Population = {{{0.6f, 0.0f}, {0.3f, 0.0f}, {0.1f, 0.0f}}};
  set.Population_Code = {{{11.0f, 0.0f}, {21.0f, 0.0f}, {31.0f, 0.0f}}};
  const std::vector<std::string> l = written();
  const auto at = std::find(l.begin(), l.end(), "COMMANDS");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(at[1], "MAGDOM -x,y,-z :   0.60000   11.00");
  EXPECT_EQ(at[2], "magdom without a colon");
  EXPECT_EQ(at[3], "Magdom x,y,z:   0.30000   21.00");
  EXPECT_EQ(at[4], "MAGDOM " + std::string(110, ' ') + "x: 1.0 0.0");
  EXPECT_EQ(at[5], "END COMMANDS");
  EXPECT_EQ(at1(set.Population_Code, 3)[0], 0.0f);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "magnetic domain 3"));
}

TEST_F(Edge_Lines, SeriesNames) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"run_9", "run_10"}, {"run_0099", "run_100"}, {"a_b_7  ", "a_b_8"}, {"run", std::nullopt},
      {"run_", std::nullopt}, {"run_1a", std::nullopt}};
  for (const auto& [name, next] : cases) EXPECT_EQ(Next_Series_File_Name(name), next) << name;
}

// ---------------------------------------------------------------- safety

// A stream that takes `room` characters and then fails.
class Failing_Buffer : public std::streambuf {
 public:
  Failing_Buffer(std::ostream& sink, std::size_t room) : sink_(sink), room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_ == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    --room_;
    sink_.put(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::ostream& sink_;
  std::size_t room_;
};
class Failing_Stream : public std::ostream {
 public:
  Failing_Stream(const std::filesystem::path& file, std::size_t room)
      : std::ostream(nullptr), file_(file), buffer_(file_, room) {
    rdbuf(&buffer_);
  }

 private:
  std::ofstream file_;
  Failing_Buffer buffer_;
};

TEST_F(Writer_Test, AnInterruptedWriteLeavesTheControlFile) {
  write_file("x.pcr", {"the original"});
  const bool replaced = Replace_File_Safely("x.pcr", "a new text\nof two lines\n", [](const std::filesystem::path& f) {
    return std::make_unique<Failing_Stream>(f, 5);
  });
  EXPECT_FALSE(replaced);
  EXPECT_EQ(file_lines("x.pcr"), std::vector<std::string>{"the original"});
  EXPECT_FALSE(std::filesystem::exists("x.pcr.partial"));
  EXPECT_TRUE(Replace_File_Safely("x.pcr", "a new text\n"));
  EXPECT_EQ(file_lines("x.pcr"), std::vector<std::string>{"a new text"});
}

// The file behind the name is what is replaced: a symbolic link stays a
// link to the new text, a hard-linked file stays one file under both names,
// a read-only file is not touched; no partial file is left in any case.
TEST_F(Writer_Test, ReplacingWritesWhereLinksLeadAndLeavesReadOnlyFiles) {
  namespace fs = std::filesystem;
  fs::create_directories("kept");
  write_file("kept/x.pcr", {"the original"});
  fs::create_symlink("kept/x.pcr", "link.pcr");
  EXPECT_TRUE(Replace_File_Safely("link.pcr", "through the link\n"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("link.pcr")));
  EXPECT_EQ(file_lines("kept/x.pcr"), std::vector<std::string>{"through the link"});
  EXPECT_FALSE(fs::exists("kept/x.pcr.partial"));

  write_file("y.pcr", {"the original"});
  fs::create_hard_link("y.pcr", "y_other.pcr");
  EXPECT_TRUE(Replace_File_Safely("y.pcr", "both names\n"));
  EXPECT_TRUE(fs::equivalent("y.pcr", "y_other.pcr"));
  EXPECT_EQ(file_lines("y_other.pcr"), std::vector<std::string>{"both names"});
  // A write into the hard-linked file that fails puts the earlier text back.
  int streams = 0;
  const bool replaced = Replace_File_Safely("y.pcr", "a longer text that does not fit\n", [&](const fs::path& f) {
    // The partial file takes the whole text, the file itself fails.
    return std::make_unique<Failing_Stream>(f, ++streams == 1 ? 1000 : 5);
  });
  EXPECT_FALSE(replaced);
  EXPECT_EQ(file_lines("y_other.pcr"), std::vector<std::string>{"both names"});
  EXPECT_FALSE(fs::exists("y.pcr.partial"));

  write_file("z.pcr", {"read only"});
  fs::permissions("z.pcr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(Is_Read_Only_File("z.pcr"));
  EXPECT_FALSE(Replace_File_Safely("z.pcr", "not written\n"));
  EXPECT_EQ(file_lines("z.pcr"), std::vector<std::string>{"read only"});
  EXPECT_FALSE(fs::exists("z.pcr.partial"));
  fs::permissions("z.pcr", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(Is_Read_Only_File("z.pcr"));
  EXPECT_FALSE(Is_Read_Only_File("no_such.pcr"));
}

// A value that no field can hold (not a finite number): the control file is
// kept, the text goes to code.new and says where; a read-only control file
// is kept likewise, and the partial files of a killed run are removed, but
// nothing else of their names.
TEST_F(Writer_Test, TextThatWouldNotReadBackNeverReplacesTheControlFile) {
  ASSERT_EQ(read_control_file(single_cw().lines()), 0);
  const std::vector<std::string> original = file_lines("x.pcr");
  Run_Flags.Pcr = 1;
  Global_Parameters.Global_Value(1, 1) = std::numeric_limits<float>::infinity();  // the zero shift, refined
  Global_Parameters.Global_Code(1, 1) = 11.0f;
  const Updated_Control_File composed = Compose_Updated_Control_File();
  EXPECT_NE(composed.unreadable.find("a value does not fit its field at line"), std::string::npos)
      << composed.unreadable;
  const Control_File_Save save = Write_New_Pcr();
  EXPECT_FALSE(Error_Flag);
  EXPECT_EQ(save.kept, "x.pcr");
  EXPECT_EQ(save.written, "x.new");
  EXPECT_FALSE(save.kept_read_only);
  EXPECT_EQ(save.unreadable, composed.unreadable);
  EXPECT_EQ(file_lines("x.pcr"), original);
  EXPECT_EQ(file_lines("x.new"), text_lines(composed.text));

  Global_Parameters.Global_Value(1, 1) = 0.0f;
  Global_Parameters.Global_Code(1, 1) = 0.0f;
  std::filesystem::remove("x.new");
  std::filesystem::permissions("x.pcr", std::filesystem::perms::owner_read);
  const Control_File_Save read_only = Write_New_Pcr();
  EXPECT_TRUE(read_only.kept_read_only);
  EXPECT_TRUE(read_only.unreadable.empty());
  EXPECT_EQ(file_lines("x.pcr"), original);
  EXPECT_TRUE(std::filesystem::exists("x.new"));
  std::filesystem::permissions("x.pcr", std::filesystem::perms::owner_all);

  write_file("x.pcr.partial", {"left by a killed run"});
  write_file("x.new.partial", {"left by a killed run"});
  Remove_Partial_Control_Files();
  EXPECT_FALSE(std::filesystem::exists("x.pcr.partial"));
  EXPECT_FALSE(std::filesystem::exists("x.new.partial"));
  // A folder under the partial file's name is the user's: it stays, also
  // when empty, and the control file is not replaced through it.
  std::filesystem::create_directory("x.pcr.partial");
  std::filesystem::create_directories("x.new.partial/inside");
  Remove_Partial_Control_Files();
  EXPECT_TRUE(std::filesystem::is_directory("x.pcr.partial"));
  EXPECT_TRUE(std::filesystem::exists("x.new.partial/inside"));
  EXPECT_FALSE(Replace_File_Safely("x.pcr", "not written\n"));
  EXPECT_TRUE(std::filesystem::is_directory("x.pcr.partial"));
  EXPECT_EQ(file_lines("x.pcr"), original);
  std::filesystem::remove("x.pcr.partial");
  std::filesystem::remove_all("x.new.partial");
  EXPECT_FALSE(std::filesystem::exists("x.pcr.partial"));
  EXPECT_FALSE(std::filesystem::exists("x.new.partial"));
}

TEST_F(Writer_Test, TargetsOfTheUpdatedFile) {
  ASSERT_EQ(read_control_file(single_cw().lines()), 0);
  const std::vector<std::string> original = file_lines("x.pcr");
  Run_Flags.Pcr = 2;
  Recorded_Messages.screen.clear();
  Write_New_Pcr();
  EXPECT_FALSE(Error_Flag);
  EXPECT_EQ(file_lines("x.pcr"), original);
  const std::vector<std::string> written = file_lines("x.new");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(line_after(written, "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana").substr(16, 4),
            "   2");
  EXPECT_TRUE(Recorded_Messages.screen.empty());

  Run_Flags.Pcr = 1;
  Write_New_Pcr();
  EXPECT_EQ(file_lines("x.pcr"), text_lines(Updated_Control_File_Text()));

  std::filesystem::remove("x.new");
  std::filesystem::create_directory("x.new");
  Run_Flags.Pcr = 2;
  Write_New_Pcr();
  EXPECT_TRUE(Error_Flag);
  EXPECT_EQ(Error_Message, "Error opening file: x.new");
}

// ------------------------------------------------------- Laue blocks

// The Laue file of the integrated tests with its keys: every spectrum model,
// both absorption models and the efficiency, with VARY and FIX keywords.
std::string laue_file(const std::map<std::string, std::string>& changed) {
  return integrated_test::filled_keys(laue_test::laue_pcr, laue_test::base_keys(), changed);
}

std::string six_values(float first) {
  std::string line;
  for (int k = 0; k < 6; ++k) line += fio::fmt("(F10.4)", first + 0.125f * static_cast<float>(k));
  return line + "\n";
}

TEST_F(Writer_Test, LaueBlocksOfEveryModelComeBack) {
  write_file("laue1.int");
  write_file("laue2.int");
  write_file("flux.dat");
  std::string chebyshev = "VARY flux_3 eff_2\n  0.80000  2.00000  1.20000\n";
  for (int r = 0; r < 10; ++r) chebyshev += six_values(0.5f + static_cast<float>(r));
  std::string exponential = " 0.1 0.2 0.3 0.4\n 0.00 0.00 0.00 0.00\n";
  for (int r = 0; r < 4; ++r) exponential += six_values(-0.25f * static_cast<float>(r));
  struct Case {
    const char* what;
    std::map<std::string, std::string> keys;
    const char* header;
  };
  const Case cases[] = {
      {"monochromatic crystals", {{"spectrum", "0"}, {"spectrum_lines", ""}}, "! SXtal_Sets"},
      {"a histogram of five points", {}, "!    Wavelength         Flux             Code"},
      {"Chebyshev spectrum, exponential absorption, efficiency",
       {{"spectrum", "1"}, {"absorption", "1"}, {"efficiency", "1"}, {"spectrum_lines", chebyshev + exponential},
        {"efficiency_lines", six_values(1.0f) + six_values(2.0f)}},
       "! A, B, C, D coefficients (exponential) and codes"},
      {"a spectrum file and pseudo-spherical absorption",
       {{"spectrum", "2"},
        {"absorption", "2"},
        {"spectrum_lines", "FIX abs_2\nW_HISTOGRAM  flux.dat\n 1 2 3 4 5 6\n 0 0 0 0 0 0\n"}},
       "W_HISTOGRAM  flux.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Round_Trip r = round_trip(text_lines(laue_file(c.keys)));
    expect_fixed_point(r);
    EXPECT_TRUE(has_text(text_lines(r.first_text), c.header)) << r.first_text;
    EXPECT_TRUE(has_line(text_lines(r.first_text), "     laue2.int")) << r.first_text;
  }
}

// An integrated-intensity run reads its reflections in sin(theta)/lambda;
// its range stays in the degrees the file gave it, and is rewritten so.
TEST(IntegratedRange, TheRangeOfAnIntegratedIntensityPatternIsRewrittenInItsUnit) {
  using namespace tlvr::engine::integrated_test;
  const Integrated_Refinement_Run run({}, {{{1, 0, 0}}, {{0, 2, 0}}, {{1, 1, 1}, 50.0f}, {{2, 1, -1}, 30.0f}});
  EXPECT_EQ(Pattern_Slot(1).Thmin, 5.0f);
  EXPECT_EQ(Pattern_Slot(1).Thmax, 80.0f);
  const std::vector<std::string> lines = text_lines(Updated_Control_File_Text());
  const std::string cycle = line_after(lines, "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  std::istringstream fields(cycle);
  std::vector<std::string> w;
  for (std::string f; fields >> f;) w.push_back(f);
  ASSERT_GE(w.size(), 9u) << cycle;
  EXPECT_EQ(w[6], "5.0000") << cycle;
  EXPECT_EQ(w[8], "80.0000") << cycle;
}

}  // namespace
}  // namespace control_file_writer_tests
