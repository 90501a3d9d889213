// The reader of the ".flts" input: the frame, every section with its
// messages, and the capacities of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fendral_testing.h"

using namespace fendral_testing;
using fendral::Model;

namespace {

// One row of a table that run_cases plays through the reader: the body takes the place of one
// section in an otherwise good input, and the remaining fields say what the read must give. The
// line numbers in the messages count from the top of the whole input, so a row's numbers hold only
// while the sections above the replaced one keep their length.
struct Case {
  const char* what;
  std::string section;  // header (prefix) of the section replaced
  Lines body;
  bool ok;
  // Rows that read leave this empty, save "powder 5 60", which holds a line of the report that a
  // successful read prints. A refusal may be given by its beginning alone, without the section and
  // line that follow it.
  std::string message;  // input_error_message, or a console line when not ok without input_error
  // The default does nothing but can be called. An empty std::function would throw
  // std::bad_function_call, because run_cases calls check on every row without testing it.
  std::function<void()> check = [] {};
};

// Plays the rows in turn, each on a fresh Flts_Input so that no replaced section carries over to
// the next row. The results land in the global Model, so a row's check has to run before the next
// read. It also runs after a refusal: "lma options" looks at what was stored before the input was
// refused.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flts_Input input;
    input.with(c.section, c.body);
    expect_outcome(read(input), c.ok, c.message);
    c.check();
  }
}

// Of several title lines the last one stays, with its leading blanks removed and the remark passed
// over. The 4501 points are those of a 2theta range of 90 degrees at a step of 0.02: 90 / 0.02 +
// 1.
TEST(FltsFrame, ReadsTheBaseModelAndTheTitle) {
  Flts_Input input;
  input.with("TITLE", {"first title", "! a remark", "  second title"});
  const Reading r = read(input);
  ASSERT_TRUE(r.ok) << r.console;
  EXPECT_EQ(Model.title, "second title");
  EXPECT_EQ(Model.num_layer_types, 1);
  EXPECT_EQ(Model.calc_points, 4501);
}

TEST(FltsFrame, HeadersInAnyCaseAndIndentedAreFoundButNotInRemarks) {
  Lines lines = Flts_Input().lines();
  // The header is changed in three ways at once: indented, in lower case and followed by another
  // word. It must still be recognised by its keyword.
  for (std::string& l : lines)
    if (l == "INSTRUMENTAL") l = "   instrumental settings";
  EXPECT_TRUE(read(lines).ok);
  // Two lines down is just before the INSTRUMENTAL header. If the remark counted as a header,
  // STRUCTURAL would seem to stand before INSTRUMENTAL, the order refused below.
  lines.insert(lines.begin() + 2, "! STRUCTURAL is below");
  // The remark is not a header, so the sections still read.
  EXPECT_TRUE(read(lines).ok);

  Flts_Input swapped;
  std::swap(swapped.sections[1], swapped.sections[2]);
  EXPECT_FALSE(read(swapped).ok);
  EXPECT_EQ(Model.input_error_message,
            "ERROR: Radiation type, wavelength or UVW parameters missing! (section INSTRUMENTAL of line 9)");
}

// Values that read but would hang the engine or overflow its indices (NaN
// and infinite numbers, a wavelength of 0, extents beyond what can be
// calculated) are refused where they stand, naming the line and its text.
TEST(FltsValues, ValuesTheEngineCannotUseAreRefusedNamingTheLine) {
  // Unlike Case this has no outcome field, as every row is a refusal, and its message is compared
  // whole, down to the quoted line.
  struct Value_Case {
    std::string section;
    Lines body;
    std::string message;
  };
  const Lines instrument_tail = {"GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"};
  const auto instrumental = [&](const std::string& wavelength) {
    Lines body = {"RADIATION X-RAY", wavelength};
    body.insert(body.end(), instrument_tail.begin(), instrument_tail.end());
    return body;
  };
  const auto structural = [](const std::string& cell, const std::string& codes = "0 0 0 0") {
    return Lines{cell, codes, "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"};
  };
  // Three kinds of value are told apart. NaN, INF and 1e999 are not finite. 1e38 is finite even as
  // a float, so it passes that test and must be stopped by a range. 1e30/1e-30 has two finite
  // parts, but its quotient 1e60 is beyond a float. The reach messages follow from Qmax = 2
  // sin(50) / wavelength: for 0.001 this is 1532, times c = 2 gives 0.306E+04, and pi * Qmax^2 * a
  // * b * sin(gamma) gives the 0.399E+08 rows.
  const std::vector<Value_Case> cases = {
      {"INSTRUMENTAL", instrumental("WAVELENGTH nan"),
       "ERROR: the value NAN at line 5 is not a finite number: WAVELENGTH NAN"},
      {"INSTRUMENTAL", instrumental("WAVELENGTH inf"),
       "ERROR: the value INF at line 5 is not a finite number: WAVELENGTH INF"},
      {"INSTRUMENTAL", instrumental("WAVELENGTH 1.5406 1e999 0.5"),
       "ERROR: the value 1E999 at line 5 is not a finite number: WAVELENGTH 1.5406 1E999 0.5"},
      {"INSTRUMENTAL", instrumental("WAVELENGTH 0"),
       "ERROR: the wavelength must be above 0 (and a second one and the ratio not negative) at line 5: WAVELENGTH 0"},
      {"INSTRUMENTAL", instrumental("WAVELENGTH 0.001"),
       "ERROR: cell and wavelength reach too far in reciprocal space: 0.399E+08 rows (h,k) and c*Qmax 0.306E+04 up to "
       "2theta 100. (at most 0.100E+06 and 0.100E+05) (section STRUCTURAL of line 8)"},
      {"STRUCTURAL", structural("CELL nan 2.5 2.0 120"),
       "ERROR: the value NAN at line 9 is not a finite number: CELL NAN 2.5 2.0 120"},
      {"STRUCTURAL", structural("CELL 2.5 2.5 2.0 120", "nan 0 0 0"),
       "ERROR: the value NAN at line 10 is not a finite number: NAN 0 0 0"},
      {"STRUCTURAL", structural("CELL -1e38 2.5 2.0 120"),
       "ERROR: the cell lengths must be above 0 and gamma between 0 and 180 degrees at line 9: CELL -1e38 2.5 2.0 120"},
      {"STRUCTURAL", structural("CELL 1e38 2.5 2.0 120"),
       "ERROR: cell and wavelength reach too far in reciprocal space: 0.673E+39 rows (h,k) and c*Qmax 1.99 up to "
       "2theta 100. (at most 0.100E+06 and 0.100E+05) (section STRUCTURAL of line 8)"},
      {"STRUCTURAL", structural("CELL 2.5 2.5 1e38 120"),
       "ERROR: cell and wavelength reach too far in reciprocal space: 16.8 rows (h,k) and c*Qmax 0.994E+38 up to "
       "2theta 100. (at most 0.100E+06 and 0.100E+05) (section STRUCTURAL of line 8)"},
      {"LAYER 1", {"LSYM NONE", "ATOM C 1 nan 0 0 0 1", "0 0 0 0 0"},
       "ERROR: the value NAN at line 16 is not a finite number: ATOM C 1 NAN 0 0 0 1"},
      {"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 -1e38 0 1", "0 0 0 0 0"},
       "ERROR: the position of atom C lies more than 100 cells from its layer at line 16: ATOM C 1 0 0 -1e38 0 1"},
      {"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 -1e38 1", "0 0 0 0 0"},
       "ERROR: the Biso of atom C must lie between -100 and 1000 at line 16: ATOM C 1 0 0 0 -1e38 1"},
      {"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 1e30/1e-30 0 1", "0 0 0 0 0"},
       "ERROR reading the position of atom C: The fraction 1E30/1E-30 is not a finite number! at line 16: ATOM C 1 0 0 "
       "1e30/1e-30 0 1"},
      {"TRANSITIONS", {"LT 1 0 0 nan", "0 0 0 0"}, "ERROR: the value NAN at line 22 is not a finite number: LT 1 0 0 NAN"},
      {"TRANSITIONS", {"LT 1 0 0 1e38", "0 0 0 0"},
       "ERROR: the transition vector of LT 1 -> 1 reaches more than 100 cells at line 22: LT 1 0 0 1e38"},
      {"CALCULATION", {"SIMULATION", "POWDER 10 100 1e-9"},
       "ERROR: 2theta range and step give 90000000001 points, more than the 200001 the program calculates at line 26: "
       "POWDER 10 100 1e-9"},
      {"CALCULATION", {"SIMULATION", "POWDER 10 100 nan"},
       "ERROR: the value NAN at line 26 is not a finite number: POWDER 10 100 NAN"},
  };
  // A refusal has to show in four places: the returned result, the input_error flag, the stored
  // message and the console, where the same message follows an arrow. The texts differ in case:
  // the "not a finite number" messages quote the line in capitals, the range messages quote it as
  // it was written.
  for (const Value_Case& c : cases) {
    SCOPED_TRACE(c.message);
    Flts_Input input;
    input.with(c.section, c.body);
    const Reading r = read(input);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Model.input_error);
    EXPECT_EQ(Model.input_error_message, c.message);
    EXPECT_TRUE(tool_tests::has_line(r.console, " => " + c.message)) << r.console;
  }
}

// These two cases call Read_Flts_File itself, because a file that is not there cannot be made from
// lines of text. An absent file and an empty one must give different messages, each with the full
// path.
TEST(FltsFrame, MissingAndEmptyFiles) {
  tool_tests::Scratch_Directory dir("fendral_frame");
  EXPECT_FALSE(fendral::Read_Flts_File((dir / "x.flts").string()));
  EXPECT_EQ(Model.input_error_message, "ERROR :  The file " + (dir / "x.flts").string() + " doesn't exist");
  // Zero bytes, not even a line end: the file opens, but there is no line to read.
  tool_tests::write_file(dir / "e.flts", "");
  EXPECT_FALSE(fendral::Read_Flts_File((dir / "e.flts").string()));
  EXPECT_EQ(Model.input_error_message, "ERROR :  The file " + (dir / "e.flts").string() + " contains nothing");
}

TEST(FltsFrame, RealOrFraction) {
  // An empty message stands for a text that reads. The value of a refused text is given as 0, the
  // number the variable holds before the call.
  struct Fraction {
    const char* text;
    float value;
    const char* message;
  };
  // Numerator and denominator are reported apart, and a denominator of 0 counts as unreadable, so
  // no division by zero takes place. The last two texts have 21 characters: cut to 20, the second
  // would end in "e-0" and read as almost 10 instead of 0.1.
  const std::vector<Fraction> cases = {{"1/3", 0.333333f, ""},
                                       {"-2/3", -0.666667f, ""},
                                       {"0.25", 0.25f, ""},
                                       {"1/x", 0.0f, " Error reading the denominator of a fraction! -> x"},
                                       {"1/0", 0.0f, " Error reading the denominator of a fraction! -> 0"},
                                       {"a/2", 0.0f, " Error reading the numerator of a fraction! -> a"},
                                       {"abc", 0.0f, " Error reading a real number! "},
                                       // A number is read whole, its exponent past 20 characters too.
                                       {"1.0000000000000000E-1", 0.1f, ""},
                                       {"9.999999999998899e-02", 0.1f, ""}};
  for (const Fraction& c : cases) {
    SCOPED_TRACE(c.text);
    // The error flag and its text are globals of the reader. They are cleared before each text so
    // that an error from the previous one cannot be taken for this one's.
    fendral::read_error = false;
    fendral::read_error_message.clear();
    float value = 0.0f;
    fendral::Read_Real_Or_Fraction(c.text, value);
    // The flag is compared with whether a message is expected, so an error raised on a good text
    // fails here just as an unnoticed bad text does.
    EXPECT_EQ(fendral::read_error, *c.message != '\0');
    EXPECT_EQ(fendral::read_error_message, c.message);
    // The expected thirds are written with six decimals, about 3e-7 away from the real value,
    // hence a tolerance and not equality.
    EXPECT_NEAR(value, c.value, 1e-6);
  }
}

TEST(FltsSections, Instrumental) {
  const Lines gauss = {"GAUSSIAN 0.001 0 0.001 0 100000", "0 0 0 0 0"};
  // Takes its lines by value and appends the Gaussian profile with its codes, which a complete
  // section needs. Rows that test the profile itself write out the whole section instead.
  const auto body = [&](Lines first) {
    first.insert(first.end(), gauss.begin(), gauss.end());
    return first;
  };
  // Keywords are matched in any case but must be spelt out: XRAY and WAVELENGHT are both refused.
  // An optional second wavelength requires its ratio, and TRIM is taken after the numbers but not
  // before them. A line of codes belongs to the instruction above it even when blank, so a blank
  // one is refused as holding no value rather than skipped.
  run_cases({
      {"neutron in lower case", "INSTRUMENTAL", body({"radiation neutron", "WAVELENGTH 1.5"}), true, "",
       [] { EXPECT_EQ(Model.radiation, 1); }},
      {"XRAY", "INSTRUMENTAL", body({"RADIATION XRAY", "WAVELENGTH 1.5"}), false, "ERROR reading radiation type"},
      {"one wavelength", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGTH 1.5"}), true, "",
       [] { EXPECT_EQ(Model.ratio, 0.0f); }},
      {"two wavelengths", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGTH 1.5 1.6"}), false,
       "ERROR reading ratio: two wavelengths need their ratio after them at line 5: WAVELENGTH 1.5 1.6"},
      {"three numbers", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGTH 1.5 1.6 0.5"}), true, "",
       [] { EXPECT_FLOAT_EQ(Model.lambda2, 1.6f); }},
      {"misspelt WAVELENGHT", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGHT 1.5"}), false,
       "ERROR: Radiation type, wavelength or UVW parameters missing!"},
      // A tab is a blank, before a keyword and after it.
      {"tab-indented keyword", "INSTRUMENTAL", body({"RADIATION X-RAY", "\tWAVELENGTH\t1.5"}), true, "",
       [] { EXPECT_FLOAT_EQ(Model.lambda1, 1.5f); }},
      {"aberrations fixed", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGTH 1.5", "ABERRATIONS 0 0 0", "0 0 0"}),
       true, "", [] { EXPECT_FALSE(Model.use_aberrations); }},
      {"aberrations refined", "INSTRUMENTAL",
       body({"RADIATION X-RAY", "WAVELENGTH 1.5", "ABERRATIONS 0 0 0", "11 0 0"}), true, "",
       [] { EXPECT_TRUE(Model.use_aberrations); }},
      {"aberration codes blank", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGTH 1.5", "ABERRATIONS 0 0 0", ""}),
       false,
       "ERROR reading the refinement codes of the instrumental aberrations: it holds no value, fewer than the 3 it "
       "takes at line 7: "},
      {"gaussian", "INSTRUMENTAL", body({"RADIATION X-RAY", "WAVELENGTH 1.5"}), true, "",
       [] {
         // The Gaussian line gives its last number, 100000, to Dl. The Lorentzian row below gives
         // its last number, 5, to the same field, while Dg is the one that becomes 100000.
         EXPECT_EQ(Model.Dl, 100000.0f);
         EXPECT_EQ(Model.global_codes[9], 0.0f);
       }},
      {"lorentzian", "INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5", "LORENTZIAN 1 2 3 4 5", "0 0 0 0 0"}, true,
       "", [] {
         EXPECT_EQ(Model.Dg, 100000.0f);
         EXPECT_EQ(Model.Dl, 5.0f);
         // The row gives no number for the profile: 5 follows from the keyword LORENTZIAN. That it
         // equals the last value on the line is a coincidence of the numbers chosen.
         EXPECT_EQ(Model.profile_type, 5);
       }},
      {"trim before", "INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5", "GAUSSIAN TRIM 1 2 3 4 5", "0 0 0 0 0"},
       false,
       "ERROR reading Gaussian/Lorentzian instruction: 'TRIM' is not a number at line 6: GAUSSIAN TRIM 1 2 3 4 5"},
      {"trim after", "INSTRUMENTAL", {"RADIATION X-RAY", "WAVELENGTH 1.5", "PSEUDO-VOIGT 1 2 3 4 5 6 TRIM", "0 0 0 0 0 0"},
       true, "", [] { EXPECT_TRUE(Model.trim); }},
      {"pseudo-voigt codes short", "INSTRUMENTAL",
       {"RADIATION X-RAY", "WAVELENGTH 1.5", "PSEUDO-VOIGT 1 2 3 4 5 6", "0 0 0 0 0"}, false,
       "ERROR reading the refinement codes of the Pseudo-Voigt instruction: it holds 5 values, fewer than the 6 it "
       "takes at line 7: 0 0 0 0 0"},
  });
}

TEST(FltsSections, Structural) {
  // The two lines that close a complete section. Rows about NLAYERS or LWIDTH leave them out and
  // supply their own, so that neither instruction appears twice.
  const Lines rest = {"NLAYERS 1", "LWIDTH INFINITE"};
  const auto body = [&](Lines first) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  const Lines cell = {"CELL 2.5 2.5 2.0 120", "0 0 0 0"};
  const auto with_cell = [&](Lines more) {
    Lines all = cell;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The width rows step through the ways LWIDTH can fail: no width, one width, a word, zero, a
  // value out of range, three values. Both limits, 1 and 10000000, are themselves allowed.
  // 10000001 is still exact as a float, being below 2^24 = 16777216, so it does not round down
  // onto the limit and slip through.
  run_cases({
      {"gamma 120", "STRUCTURAL", body(with_cell({"SYMM 6/MMM"})), true, "",
       [] {
         // The angle is kept twice: in radians for the cell (120 degrees is 2.0943952) and in
         // degrees in slot 13 of the global values. Code that changes one has to keep the other in
         // step.
         EXPECT_FLOAT_EQ(Model.cell_gamma, 2.0943952f);
         EXPECT_EQ(Model.global_values[13], 120.0f);
         // Each symmetry has its number: 10 here, 6 for -3m and 3 for 2/M(2) in the rows below. P6
         // gets 0 and is still accepted, so 0 does not mean that the read failed.
         EXPECT_EQ(Model.symm_code, 10);
         // Without a number after the symmetry the tolerance is 1 percent. The input gives it in
         // percent and the model holds a fraction, so 2.5 in a row below becomes 0.025.
         EXPECT_FLOAT_EQ(Model.symm_tolerance, 0.01f);
       }},
      {"-3m", "STRUCTURAL", body(with_cell({"SYMM -3m"})), true, "", [] { EXPECT_EQ(Model.symm_code, 6); }},
      {"2/M(2)", "STRUCTURAL", body(with_cell({"SYMM 2/M(2)"})), true, "", [] { EXPECT_EQ(Model.symm_code, 3); }},
      {"tolerance", "STRUCTURAL", body(with_cell({"SYMM 6/MMM 2.5"})), true, "",
       [] { EXPECT_FLOAT_EQ(Model.symm_tolerance, 0.025f); }},
      {"unreadable tolerance", "STRUCTURAL", body(with_cell({"SYMM 6/MMM abc"})), false,
       "ERROR reading the SYMM instruction: the tolerance, in percent, after the symmetry: 'abc' is not a number at "
       "line 11: SYMM 6/MMM abc"},
      {"P6", "STRUCTURAL", body(with_cell({"SYMM P6"})), true, "", [] { EXPECT_EQ(Model.symm_code, 0); }},
      {"SYMM alone", "STRUCTURAL", body(with_cell({"SYMM"})), false, "ERROR reading the SYMM instruction"},
      {"cell unreadable", "STRUCTURAL", body({"CELL 2.5 2.5 x 120", "0 0 0 0", "SYMM -1"}), false,
       "ERROR reading cell parameters: 'x' is not a number at line 9: CELL 2.5 2.5 x 120"},
      {"cell codes", "STRUCTURAL", body({"CELL 2.5 2.5 2 120", "0 0", "SYMM -1"}), false,
       "ERROR reading the refinement codes of the cell parameters: it holds 2 values, fewer than the 4 it takes at "
       "line 10: 0 0"},
      {"NLAYERS 0", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 0", "LWIDTH INFINITE"}), false,
       "ERROR reading number of layer types. It can not be zero."},
      // A width that is missing or not a number is named; a zero width
      // keeps its message.
      {"LWIDTH alone", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH"}), false,
       "ERROR reading layer width parameters: the widths along a and b are missing"},
      {"LWIDTH 500", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 500"}), false,
       "ERROR reading layer width parameters: the width along b is missing"},
      {"LWIDTH 100", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 100", "0 0"}), false,
       "ERROR reading layer width parameters: the width along b is missing"},
      {"LWIDTH 100 abc", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 100 abc", "0 0"}), false,
       "ERROR reading layer width parameters: the width along b, abc, is not a number"},
      {"LWIDTH abc 100", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH abc 100", "0 0"}), false,
       "ERROR reading layer width parameters: the width along a, abc, is not a number"},
      {"LWIDTH 0 100", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 0 100", "0 0"}), false,
       "ERROR reading layer width parameters: width along a or b cannot be zero"},
      // Widths the spreading by the layer width cannot hold: beyond every
      // integer step of its table, below 0, narrower than an angstrom; the
      // width is named as the line gives it.
      {"LWIDTH 999999999999 300", "STRUCTURAL",
       with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 999999999999 300", "0 0"}), false,
       "ERROR: the layer width along a, 999999999999, is outside 1 to 10000000 angstroms (INFINITE for wider layers)"},
      {"LWIDTH 10000001 100", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 10000001 100", "0 0"}), false,
       "ERROR: the layer width along a, 10000001, is outside 1 to 10000000 angstroms (INFINITE for wider layers)"},
      {"LWIDTH 1e12", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 300 1e12", "0 0"}), false,
       "ERROR: the layer width along b, 1e12, is outside 1 to 10000000 angstroms (INFINITE for wider layers)"},
      {"LWIDTH -5 300", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH -5 300", "0 0"}), false,
       "ERROR: the layer width along a, -5, is outside 1 to 10000000 angstroms (INFINITE for wider layers)"},
      {"LWIDTH 500 0.5", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 500 0.5", "0 0"}), false,
       "ERROR: the layer width along b, 0.5, is outside 1 to 10000000 angstroms (INFINITE for wider layers)"},
      {"LWIDTH 1 1 1", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 1 1 1", "0 0"}), false,
       "ERROR reading layer width parameters: the line holds 3 values, not the 2 widths along a and b"},
      {"AVERCELL without volume", "STRUCTURAL",
       body(with_cell({"SYMM -1", "AVERCELL 2.5 2.5 6 90 90 180"})), false,
       "ERROR: the average cell is no cell (Bad cell parameters: the angle 180 is not below 180 degrees)"},
      {"AVERCELL flat", "STRUCTURAL", body(with_cell({"SYMM -1", "AVERCELL 2.5 2.5 6 170 170 170"})), false,
       "ERROR: the average cell is no cell (Bad cell parameters: the angles 170 170 170 enclose no volume)"},
      {"LWIDTH at the limits", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 1e7 1", "0 0"}), true, "",
       [] {
         // Equality is right here, not a tolerance: 1e7 and 1 are both exact as floats, and a
         // width at the limit must be stored unchanged.
         EXPECT_EQ(Model.diameter_a, 1.0e7f);
         EXPECT_EQ(Model.diameter_b, 1.0f);
       }},
      {"LWIDTH widths", "STRUCTURAL", with_cell({"SYMM -1", "NLAYERS 1", "LWIDTH 500 600", "0 0"}), true, "",
       [] {
         EXPECT_TRUE(Model.finite_width);
         // The second width, the one along b, is also kept in slot 15 of the global values, two
         // places after gamma in slot 13.
         EXPECT_EQ(Model.global_values[15], 600.0f);
       }},
      {"SPGR with remark", "STRUCTURAL", body(with_cell({"SYMM -1", "SPGR p 63/m m c ! remark"})), true, "",
       [] {
         // The symbol keeps its small letters and inner blanks. The remark is cut off together
         // with the blank before it, since the comparison allows no trailing blank.
         EXPECT_EQ(Model.spgr_symbol, "p 63/m m c");
         EXPECT_TRUE(Model.spgr_given);
       }},
      {"SPGR refused", "STRUCTURAL", body(with_cell({"SYMM -1", "SPGR Q 9 9"})), false,
       "Error in space group symbol: Q 9 9"},
      // A word after the symbol, before any remark, is part of it: refused.
      {"SPGR with a word", "STRUCTURAL", body(with_cell({"SYMM -1", "SPGR P -1 remark ! remark"})), false,
       "Error in space group symbol: P -1 remark"},
      {"CALCAVERCELL", "STRUCTURAL", body(with_cell({"SYMM -1", "CALCAVERCELL 2", "! vectors", "1 3"})), true, "",
       [] {
         // The remark between CALCAVERCELL and its numbers is skipped. The line gives two entries,
         // 1 and 3; the third entry holds 1 without being given.
         EXPECT_EQ(Model.aver_vector_list[0], 1);
         EXPECT_EQ(Model.aver_vector_list[1], 3);
         EXPECT_EQ(Model.aver_vector_list[2], 1);
         EXPECT_TRUE(Model.calc_aver_cell);
       }},
      {"PXT_CMD", "STRUCTURAL", body(with_cell({"SYMM -1", "PXT_CMD Box -1 1", "PXT_CMD seq 1"})), true, "",
       [] {
         EXPECT_EQ(Model.pxt_command_count, 2);
         // The text after the keyword keeps its case and is padded: "Box -1 1" has eight
         // characters and the ninth is a blank. Comparing the whole string with the bare command
         // would therefore fail.
         EXPECT_EQ(Model.pxt_commands[0].substr(0, 9), "Box -1 1 ");
         // Set by the second command although it is written "seq" in small letters.
         EXPECT_TRUE(Model.pxt_seq);
       }},
      {"unknown keyword", "STRUCTURAL", body(with_cell({"SYMM -1", "COLOR red"})), true,
       ""},
      {"missing NLAYERS", "STRUCTURAL", with_cell({"SYMM -1", "LWIDTH INFINITE"}), false,
       "ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!"},
  });
}

TEST(FltsSections, Layers) {
  // Unlike Case this replaces the list of LAYER sections, each a header with its body, because
  // these rows need several layers or different headers.
  struct Layer_Case {
    const char* what;
    std::vector<std::pair<std::string, Lines>> layers;
    // The number written after NLAYERS. It is separate from the number of sections listed above,
    // so that "header count" can announce 2 and give 1.
    int nlayers;
    bool ok;
    std::string message;
    std::function<void()> check = [] {};
  };
  const Lines atom = {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"};
  const std::vector<Layer_Case> cases = {
      {"2 = 2", {{"LAYER 1", atom}, {"LAYER 2 = 2", {}}}, 2, false, "ERROR: layer 2 cannot be equal to layer 2 (only to a layer defined before it) at line 18: LAYER 2 = 2"},
      {"3 = 0", {{"LAYER 1", atom}, {"LAYER 2", {}}, {"LAYER 3 = 0", {}}}, 3, false,
       "ERROR: layer 3 cannot be equal to layer 0 (only to a layer defined before it) at line 19: LAYER 3 = 0"},
      {"j not yet read", {{"LAYER 1", atom}, {"LAYER 5 = 3", {}}}, 2, false,
       "ERROR: layer 5 cannot be equal to layer 3 (only to a layer defined before it) at line 18: LAYER 5 = 3"},
      {"1, 2 = 1, 3",
       {{"LAYER 1", atom}, {"LAYER 2 = 1", {}}, {"LAYER 3", {"ATOM O 1 1/3 2/3 0.125 1.0 1/2", "0 0 0 0 0"}}},
       3,
       true,
       "",
       [] {
         // Layers are stored by distinct layer, not by section. Sections 1 and 2 share distinct
         // layer 1, and section 3 becomes distinct layer 2, which leaves two in all.
         EXPECT_EQ(Model.layer_equiv[0], 1);
         EXPECT_EQ(Model.layer_equiv[1], 1);
         EXPECT_EQ(Model.layer_equiv[2], 2);
         EXPECT_EQ(Model.num_distinct_layers, 2);
         EXPECT_EQ(Model.layer_defined, std::vector<bool>({true, false, true}));
         // A 0 marks a section with atoms of its own; otherwise the entry is the number of the
         // section it repeats. Numbers start at 1, so 0 is free for this.
         EXPECT_EQ(Model.layer_equal_to, std::vector<int>({0, 1, 0}));
         // The argument is the number of the distinct layer: layer(2) holds the atoms written
         // under LAYER 3.
         const fendral::Flts_Atom& o = Model.layer(2).atoms.at(0);
         EXPECT_NEAR(o.pos[0], 0.33333, 1e-5);
         EXPECT_NEAR(o.pos[1], 0.66667, 1e-5);
         EXPECT_FLOAT_EQ(o.occ, 0.5f);
         // Names are padded to four characters, and a longer one is cut and put in capitals:
         // "oxygen" in the next rows but one becomes "OXYG". A comparison with a plain "O" would
         // not match.
         EXPECT_EQ(o.name, "O   ");
       }},
      {"Biso as fraction", {{"LAYER 1", {"LSYM NONE", "ATOM O 1 0 0 0 1/2 1", "0 0 0 0 0"}}}, 1, false,
       "ERROR reading atomic parameters: the Biso of atom O: '1/2' is not a number at line 16: ATOM O 1 0 0 0 1/2 1"},
      {"oxygen", {{"LAYER 1", {"LSYM NONE", "ATOM oxygen 1 0 0 0 0 1", "0 0 0 0 0"}}}, 1, true, "",
       [] { EXPECT_EQ(Model.layer(1).atoms.at(0).name, "OXYG"); }},
      {"occupancy", {{"LAYER 1", {"LSYM NONE", "ATOM O 1 0 0 0 0 1.0001", "0 0 0 0 0"}}}, 1, false,
       "ERROR reading atomic parameters. Occupation must be between 0 and 1"},
      {"parameter missing", {{"LAYER 1", {"LSYM NONE", "ATOM O 7 0 0 0 0", "0 0 0 0 0"}}}, 1, false,
       "ERROR reading atomic parameters. Parameter missing in atom 7 from layer 1 at line 16: ATOM O 7 0 0 0 0"},
      {"codes with four numbers", {{"LAYER 1", {"LSYM NONE", "ATOM O 1 0 0 0 0 1", "0 0 0 0"}}}, 1, false,
       "ERROR reading atomic parameters refinement codes: it holds 4 values, fewer than the 5 it takes at line 17: "
       "0 0 0 0"},
      {"centrosymmetric extent",
       {{"LAYER 1", {"LSYM CENTROSYMMETRIC", "ATOM O 1 0 0 0.10 0 1", "0 0 0 0 0", "ATOM O 2 0 0 -0.02 0 1", "0 0 0 0 0"}}},
       1,
       true,
       "",
       [] {
         // The atoms lie at z = 0.10 and -0.02, but the centre of symmetry adds their images at
         // -0.10 and 0.02. The layer thus reaches from -0.10 to 0.10, lower than the lowest atom
         // written.
         EXPECT_FLOAT_EQ(Model.layer(1).high_z, 0.10f);
         EXPECT_FLOAT_EQ(Model.layer(1).low_z, -0.10f);
       }},
      {"no LSYM", {{"LAYER 1", {"ATOM O 1 0 0 0 0 1", "0 0 0 0 0"}}}, 1, false,
       "ERROR: layer symmetry or layer atomic parameters missing!"},
      {"bad LSYM", {{"LAYER 1", {"LSYM MIRROR"}}}, 1, false, "ERROR: error reading layer symmetry"},
      {"header count", {{"LAYER 1", atom}}, 2, false, "ERROR with the number of layer types: NLAYERS gives 2, the LAYER sections 1 (section LAYER 1 of line 14)"},
  };
  for (const Layer_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flts_Input input;
    input.with_layers(c.layers);
    input.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS " + std::to_string(c.nlayers),
                              "LWIDTH INFINITE"});
    Lines lt;
    // Writes one LT line with its codes for each ordered pair of layers. The first pair of every
    // group of n gets probability 1 and the others 0: for two layers 1, 0, 1, 0. The probabilities
    // from each layer then sum to 1, so the transitions give no cause for a refusal in a row about
    // layers.
    for (int k = 0; k < c.nlayers * c.nlayers; ++k) lt.insert(lt.end(), {"LT " + std::string(k % c.nlayers == 0 ? "1" : "0") + " 0 0 1", "0 0 0 0"});
    input.with("TRANSITIONS", lt);
    expect_outcome(read(input), c.ok, c.message);
    c.check();
  }
}

TEST(FltsSections, Stacking) {
  // Turns a position as the input counts it, from 1, into an index into the sequence. Position 0
  // must not be passed: the subtraction would give -1, a huge index once converted.
  const auto seq = [](int p) { return Model.explicit_sequence[static_cast<std::size_t>(p - 1)]; };
  run_cases({
      {"random 500", "STACKING", {"EXPLICIT", "RANDOM 500"}, true, "",
       [] {
         // The number of layers is held as a float and repeated in slot 16 of the global values.
         // It can be refined and need not be whole, as the row with 1022.9 shows.
         EXPECT_EQ(Model.num_layers, 500.0f);
         EXPECT_EQ(Model.global_values[16], 500.0f);
         EXPECT_FALSE(Model.infinite_thickness);
         EXPECT_TRUE(Model.draws_random_sequence);
       }},
      {"random without number", "STACKING", {"EXPLICIT", "RANDOM"}, false, "ERROR :  Number of layers is missing"},
      {"semirandom", "STACKING", {"EXPLICIT", "SEMIRANDOM 200", "SEQ 3 8 1 2"}, true, "",
       [&] {
         // SEQ 3 8 1 2 fills positions 3 to 8 with the two types in turn: 1 on 3, 5 and 7, and 2
         // on 4, 6 and 8. Position 9 lies past the end and stays 0, the mark of a position without
         // a layer.
         EXPECT_EQ(seq(3), 1);
         EXPECT_EQ(seq(5), 1);
         EXPECT_EQ(seq(7), 1);
         EXPECT_EQ(seq(4), 2);
         EXPECT_EQ(seq(8), 2);
         EXPECT_EQ(seq(9), 0);
       }},
      {"semirandom without SEQ", "STACKING", {"EXPLICIT", "SEMIRANDOM 200", "RANDOM"}, false,
       "ERROR : Layer explicit sequences missing"},
      {"SEQ beyond the table", "STACKING", {"EXPLICIT", "SEMIRANDOM 200", "SEQ 4990 5001 1 1"}, false,
       "ERROR: SEQ needs positions 1 <= first <= last <= 5000 and two layer types at line 21"},
      {"specific", "STACKING", {"EXPLICIT", "SPECIFIC", "1 1 1 ! remark", "! remark", "1 1"}, true, "",
       [&] {
         // Three layers before a remark and two after a line that is only a remark make one
         // sequence of five. Position 6 must be 0, so nothing from an earlier read may remain
         // behind the end.
         EXPECT_EQ(Model.num_layers, 5.0f);
         EXPECT_EQ(seq(5), 1);
         EXPECT_EQ(seq(6), 0);
       }},
      // A line longer than the reader holds is refused, not read cut (a
      // sequence of fewer layers); a long remark is no such line.
      {"a specific line of 1000 layers", "STACKING", {"EXPLICIT", "SPECIFIC", [] {
         // Builds 500 times "1 2 ", that is 2000 characters for 1000 layers. The number of layers
         // is well within the table; it is the length of the line, above 132, that must be
         // refused.
         std::string s;
         for (int k = 0; k < 500; ++k) s += "1 2 ";
         return s;
       }()}, false, "ERROR: the line is longer than the 132 characters a line may hold (split it) at line 21"},
      {"a long remark", "STACKING", {"EXPLICIT", "SPECIFIC", "1 1", "! " + std::string(200, 'x')}, true, "",
       [] { EXPECT_EQ(Model.num_layers, 2.0f); }},
      // A crystal of any number of layers is that finite crystal.
      {"recursive 1023", "STACKING", {"RECURSIVE", "1023", "0"}, true, "",
       [] {
         // The count alone must not turn the crystal into an infinite one, neither at 1023 nor at
         // a value just below it that is to be refined.
         EXPECT_FALSE(Model.infinite_thickness);
         EXPECT_EQ(Model.num_layers, 1023.0f);
       }},
      {"recursive 1022.9, refined", "STACKING", {"RECURSIVE", "1022.9", "11"}, true, "",
       [] { EXPECT_FALSE(Model.infinite_thickness); }},
      {"recursive zero", "STACKING", {"RECURSIVE", "0", "0"}, false, "ERROR :  Number of layers is missing"},
      {"recursive code is the next header", "STACKING", {"RECURSIVE", "100"}, false,
       "ERROR reading the refinement codes of the number of layers in the crystal: 'TRANSITIONS' is not a number at "
       "line 21: TRANSITIONS"},
      {"only remarks", "STACKING", {"! nothing"}, false, "ERROR: layer stacking parameters missing!"},
      {"unknown kind", "STACKING", {"EXPLICIT", "", "", "RANDOM 50"}, false, "ERROR reading explicit layer sequence"},
  });
  Flts_Input big;
  Lines body = {"EXPLICIT", "SPECIFIC"};
  // One hundred lines of 50 layers fill the table exactly, with 5000. Each line has 100
  // characters, under the limit of 132, so that the length of a line cannot be the reason for the
  // refusal.
  for (int line = 0; line < 100; ++line) body.push_back(std::string(50 * 2, ' ').replace(0, 100, [] {
    std::string s;
    for (int k = 0; k < 50; ++k) s += "1 ";
    return s;
  }()));
  body.push_back("1");
  big.with("STACKING", body);
  EXPECT_FALSE(read(big).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: the SPECIFIC sequence holds more than 5000 layers at line 121");
}

TEST(FltsSections, Transitions) {
  Flts_Input two;
  two.with_layers({{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}, {"LAYER 2 = 1", {}}});
  two.with("STRUCTURAL", {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 2", "LWIDTH INFINITE"});
  struct T_Case {
    const char* what;
    Lines body;
    bool ok;
    std::string message;
    std::function<void()> check = [] {};
  };
  // LT lines carry no layer numbers; their order decides: 1 to 1, 1 to 2, 2 to 1, 2 to 2. The
  // probabilities from a layer need not sum to 1 exactly: 0.49995 + 0.5 = 0.99995 is accepted, 0.5
  // + 0.4998 = 0.9998 is not.
  const std::vector<T_Case> cases = {
      {"order", {"LT 0.5 0 0 1", "0 0 0 0", "LT 0.5 1/3 2/3 1", "1 2 0 0", "LT 0.49995 2/3 1/3 1", "0 0 0 0",
                 "LT 0.5 0 0 1", "0 0 0 0", "FW 1 2 3 4 5 6", "0 0 0 0 0 0"},
       true, "", [] {
         // The second LT line, with tx = 1/3, must land on the pair 1 to 2, and the third, with
         // 2/3, on 2 to 1. The two values differ so that a swap of "from" and "to" would show.
         EXPECT_NEAR(Model.transition(1, 2).t[0], 1.0f / 3.0f, 1e-6);
         EXPECT_NEAR(Model.transition(2, 1).t[0], 2.0f / 3.0f, 1e-6);
         // Codes 1 and 2 without numbers: new parameters 1 and 2, both of multiplier 1.
         EXPECT_EQ(Model.transition(1, 2).codes[0], 1.0f);
         EXPECT_EQ(Model.transition(1, 2).codes[1], 1.0f);
         // The codes stand in the order alpha, tx, ty, tz. The line "1 2 0 0" therefore ties alpha
         // to parameter 1 and tx to parameter 2, and leaves ty and tz fixed with code 0.
         EXPECT_EQ(Model.transition(1, 2).param_no[0], 1);
         EXPECT_EQ(Model.transition(1, 2).param_no[1], 2);
         EXPECT_EQ(Model.transition(1, 2).codes[2], 0.0f);
         // An FW line belongs to the LT line before it, here the fourth, hence the pair 2 to 2.
         // For the same reason an FW line ahead of all LT lines is refused.
         EXPECT_EQ(Model.transition(2, 2).fw[4], 5.0f);
       }},
      {"sum", {"LT 0.5 0 0 1", "0 0 0 0", "LT 0.4998 0 0 1", "0 0 0 0", "LT 1 0 0 1", "0 0 0 0", "LT 0 0 0 1", "0 0 0 0"},
       false, "ERROR: the stacking probabilities from LAYER 1 sum to 0.99980, not 1 (section TRANSITIONS of line 22)"},
      {"codes with a word", {"LT 0.5 0 0 1", "1 2 x 4"}, false,
       "ERROR reading the refinement codes of LT (alpha, tx, ty and tz): 'x' is not a number at line 24: 1 2 x 4"},
      {"FW of five", {"LT 1 0 0 1", "0 0 0 0", "FW 1 2 3 4 5", "0 0 0 0 0 0"}, false,
       "ERROR reading fats waller parameters: it holds 5 values, fewer than the 6 it takes at line 25: FW 1 2 3 4 5"},
      {"FW first", {"FW 1 2 3 4 5 6", "0 0 0 0 0 0"}, false, "ERROR: FW line before the first LT line at line 23"},
      {"one LT too many",
       {"LT 1 0 0 1", "0 0 0 0", "LT 0 0 0 1", "0 0 0 0", "LT 1 0 0 1", "0 0 0 0", "LT 0 0 0 1", "0 0 0 0",
        "LT 0 0 0 1", "0 0 0 0"},
       false,
       "ERROR: more than 4 LT lines at line 31"},
      {"LT short", {"LT 1 0 0", "0 0 0 0"}, false, "ERROR: LT needs alpha, tx, ty and tz: it holds 3 values at line 23: LT 1 0 0"},
      {"bad vector", {"LT 1 0 x 1", "0 0 0 0"}, false, "ERROR reading transition vectors coordinates: Error reading a real number! at line 23: LT 1 0 x 1"},
      {"bad alpha", {"LT 1/0 0 0 1", "0 0 0 0"}, false, "ERROR reading layer probabilities: Error reading the denominator of a fraction! -> 0 at line 23: LT 1/0 0 0 1"},
      {"probabilities of 21 characters",
       {"LT 1.0000000000000000E-1 0 0 1", "0 0 0 0", "LT 9.000000000000000E-01 0 0 1", "0 0 0 0", "LT 1 0 0 1",
        "0 0 0 0", "LT 0 0 0 1", "0 0 0 0"},
       true, "", [] { EXPECT_NEAR(Model.transition(1, 1).alpha, 0.1f, 1e-7); }},
  };
  for (const T_Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy for each row, so that the transitions of one row do not reach the next and the two
    // layers remain in place.
    Flts_Input input = two;
    input.with("TRANSITIONS", c.body);
    expect_outcome(read(input), c.ok, c.message);
    c.check();
  }
}

TEST(FltsSections, Calculation) {
  // The number of points counts both ends of the range: (60 - 5) / 0.02 + 1 = 2751. The tests on
  // the range are apart from one another: a maximum above 180, a minimum above the maximum, and a
  // step of 2 in a range of only 1 degree each have their own message.
  run_cases({
      {"powder 5 60", "CALCULATION", {"SIMULATION", "POWDER 5 60 0.02"}, true,
       " => 2Theta max, 2Theta min, stepsize:   5.00  60.00   0.02", [] { EXPECT_EQ(Model.calc_points, 2751); }},
      {"powder 5 180", "CALCULATION", {"SIMULATION", "POWDER 5 180 0.05"}, true, "",
       [] {
         // The maximum is moved just below 180 degrees, but the number of points stays that of the
         // full range: (180 - 5) / 0.05 + 1 = 3501.
         EXPECT_EQ(Model.calc_points, 3501);
         EXPECT_FLOAT_EQ(Model.th2_max, 179.9999f);
       }},
      {"max above 180", "CALCULATION", {"SIMULATION", "POWDER 5 180.01 0.05"}, false,
       "ERROR: 2theta max exceeds 180 degrees."},
      {"min above max", "CALCULATION", {"SIMULATION", "POWDER 60 5 0.02"}, false,
       "ERROR: 2theta min is larger than 2theta max."},
      {"step too large", "CALCULATION", {"SIMULATION", "POWDER 5 6 2"}, false,
       "ERROR: 2theta increment is larger than 2theta max - 2theta min."},
      {"a value too many", "CALCULATION", {"SIMULATION", "POWDER 10 100 0.02 5"}, false,
       "ERROR reading 2theta ranges: the line holds 4 values, not the 3 of 2theta min, max and step"},
      {"a remark after the values", "CALCULATION", {"SIMULATION", "POWDER 5 60 0.02 ! the range"}, true, "",
       [] { EXPECT_EQ(Model.calc_points, 2751); }},
      {"sadp plane", "CALCULATION", {"SIMULATION", "SADP 5 1.0 0 1.0"}, false,
       "ERROR: Illegal reciprocal plane choice"},
      {"sadp scaling", "CALCULATION", {"SIMULATION", "SADP 1 1.0 2 1.0"}, false,
       "ERROR: Illegal intensity scaling type."},
      {"sadp brightness", "CALCULATION", {"SIMULATION", "SADP 1 1.0 1 0"}, false,
       "ERROR: Illegal value for brightness. Must be positive"},
      {"simulation alone", "CALCULATION", {"SIMULATION"}, false, "ERROR:  calculation parameters missing!"},
      {"lma options", "CALCULATION", {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"}, false,
       "ERROR: file details, file format, background file name or background calculation missing!",
       [] {
         // LMA also needs the experimental data, so this input is refused even though its options
         // are good. The check shows that they were stored before that: mode 4, and the 20 of
         // MAXFUN in icyc.
         EXPECT_EQ(Model.calc_mode, 4);
         EXPECT_EQ(Model.fit_controls.icyc, 20);
       }},
      {"nprint first", "CALCULATION", {"LMA", "NPRINT 1", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001"}, false,
       "ERROR:  calculation parameters missing!"},
  });
}

TEST(FltsSections, Experimental) {
  const Lines lma = {"LMA", "CORRMAX 50", "MAXFUN 20", "TOL 0.0001", "NPRINT 1"};
  struct E_Case {
    const char* what;
    Lines body;
    bool ok;
    std::string message;
    std::function<void()> check = [] {};
  };
  const std::vector<E_Case> cases = {
      {"file and chebyshev", {"  FILE Sample.DAT 0.001 11", "FFORMAT xys", "BGRCHEB 3", "! remark", "10 5 1", "0 0 0"}, true,
       "", [] {
         // The name of the file keeps its case, as file systems may tell capitals from small
         // letters, while the format below it is turned into capitals.
         EXPECT_EQ(Model.pattern_file, "Sample.DAT");
         EXPECT_FLOAT_EQ(Model.Scale_Factor, 0.001f);
         EXPECT_EQ(Model.global_codes[0], 1.0f);  // code 11: parameter 1, multiplier 1
         EXPECT_EQ(Model.global_param_no[0], 1);
         EXPECT_EQ(Model.pattern_format, "XYS");
         // The background follows the 17 fixed values in slots 0 to 16. The three coefficients 10,
         // 5 and 1 take slots 17 to 19, so the last one is in slot 19 and 20 slots are in use.
         EXPECT_EQ(Model.global_values[19], 1.0f);
         EXPECT_EQ(Model.n_global_slots, 20);
       }},
      {"patterns", {"FILE s.dat 1 0", "FFORMAT XYS", "BGRNUM 2", "BGRPATT a.dat 1 0", "BGRPATT b.dat 2 0 b.hkl",
                    "BGRPATT c.dat 3 0"},
       true, "", [] {
         // Three BGRPATT lines count as three, although BGRNUM says 2. Their scale factors 1, 2
         // and 3 take slots 17 to 19, the place the coefficients have in the row above.
         EXPECT_EQ(Model.n_bgr_patterns, 3);
         EXPECT_EQ(Model.n_global_slots, 20);
         // The file of reflections is optional and is kept at the index of its own pattern, here
         // the second, not in the order in which such files occur.
         EXPECT_EQ(Model.bgr_hkl_file[1], "b.hkl");
         EXPECT_EQ(Model.global_values[19], 3.0f);
       }},
      {"pattern with two items", {"FILE s.dat 1 0", "FFORMAT XYS", "BGRNUM 1", "BGRPATT a.dat 1"}, false,
       "ERROR reading background pattern instruction: it takes the file, its scale factor and the code, and "
       "optionally a file of reflections at line 34: BGRPATT a.dat 1"},
      {"background missing", {"FILE s.dat 1 0", "FFORMAT XYS", "BGRNUM 1"}, false,
       "ERROR: file details, file format, background file name or background calculation missing!"},
      {"excluded regions", {"FILE s.dat 1 0", "FFORMAT XYS", "BGRINTER bgr.dat", "EXCLUDED_REGIONS 2", "1 2", "3e1 4E1"},
       true, "", [] {
         EXPECT_EQ(Model.n_excluded_regions, 2);
         // Numbers with an exponent are read in either case of the letter; 3e1 is the lower end of
         // the second region, 30 degrees.
         EXPECT_EQ(Model.excluded_low[1], 30.0f);
         EXPECT_EQ(Model.background_file, "bgr.dat");
       }},
      // Fewer regions than the line declares: the file ends before them.
      {"excluded regions at the end", {"FILE s.dat 1 0", "FFORMAT XYS", "BGRINTER bgr.dat", "EXCLUDED_REGIONS 2", "1 2"},
       false, "ERROR: the file ends after 1 of the 2 excluded regions EXCLUDED_REGIONS declares at line 35: 1 2"},
      {"excluded region unreadable", {"FILE s.dat 1 0", "EXCLUDED_REGIONS 1", "1 x"}, false,
       "ERROR reading the excluded region number   1: 'x' is not a number at line 33: 1 x"},
      {"too many coefficients", {"FILE s.dat 1 0", "BGRCHEB 25"}, false, "ERROR: BGRCHEB count outside 0..24 at line 32"},
  };
  for (const E_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flts_Input input;
    // The calculation is switched to a refinement first: these rows test the file, its format and
    // the background as LMA demands them.
    input.with("CALCULATION", lma);
    input.with("EXPERIMENTAL", c.body);
    expect_outcome(read(input), c.ok, c.message);
    c.check();
  }
  Flts_Input sixteen;
  sixteen.with("CALCULATION", lma);
  Lines body = {"FILE s.dat 1 0", "FFORMAT XYS", "BGRNUM 16"};
  for (int k = 0; k < 16; ++k) body.push_back("BGRPATT a.dat 1 0");
  sixteen.with("EXPERIMENTAL", body);
  EXPECT_FALSE(read(sixteen).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: more than 15 BGRPATT lines at line 49");
}

TEST(FltsCapacities, OneTooMany) {
  // 21 LAYER sections.
  std::vector<std::pair<std::string, Lines>> layers = {{"LAYER 1", {"LSYM NONE", "ATOM C 1 0 0 0 0 1", "0 0 0 0 0"}}};
  for (int k = 2; k <= 21; ++k) layers.push_back({"LAYER " + std::to_string(k) + " = 1", {}});
  Flts_Input many;
  many.with_layers(layers);
  EXPECT_FALSE(read(many).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: more than 20 LAYER sections at line 37");
  // 201 atoms in a layer.
  Lines atoms = {"LSYM NONE"};
  for (int k = 1; k <= 201; ++k) atoms.insert(atoms.end(), {"ATOM C " + std::to_string(k) + " 0 0 0 0 1", "0 0 0 0 0"});
  Flts_Input crowded;
  // The prefix "LAYER" is enough to find the section, as the base input has a single layer.
  crowded.with("LAYER", atoms);
  EXPECT_FALSE(read(crowded).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: more than 200 atoms in layer 1, ATOM at line 416");
  // 41 PXT_CMD lines, and CALCAVERCELL out of bounds or without its vectors.
  Lines structural = {"CELL 2.5 2.5 2.0 120", "0 0 0 0", "SYMM 6/MMM", "NLAYERS 1", "LWIDTH INFINITE"};
  Lines pxt = structural;
  for (int k = 0; k < 41; ++k) pxt.push_back("PXT_CMD BOX");
  EXPECT_FALSE(read(Flts_Input().with("STRUCTURAL", pxt)).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: more than 40 PXT_CMD lines at line 54");
  Lines aver = structural;
  aver.push_back("CALCAVERCELL 32");
  EXPECT_FALSE(read(Flts_Input().with("STRUCTURAL", aver)).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: CALCAVERCELL count outside 0..31 at line 14");
  // A permitted count this time, followed by a remark and then the next section. The remark must
  // not pass for the line of vectors, and the message names the line of CALCAVERCELL, where the
  // vectors were announced.
  aver.back() = "CALCAVERCELL 2";
  aver.push_back("! no vectors follow");
  EXPECT_FALSE(read(Flts_Input().with("STRUCTURAL", aver)).ok);
  EXPECT_EQ(Model.input_error_message, "ERROR: CALCAVERCELL at line 14 has no line of transition vectors");
}

// Damaged copies of a good input never crash the reader.
TEST(FltsDamage, DamagedInputsAreRefusedOrRead) {
  // A fixed seed gives the same random numbers on each run, so a copy that brings the reader down
  // can be produced again.
  std::mt19937 random(92);
  Flts_Input input;
  // SEQ adds positions that become indices into the layer sequence, so damage to its digits also
  // tries the bounds of that table.
  input.with("STACKING", {"EXPLICIT", "SEMIRANDOM 20", "SEQ 1 20 1 1"});
  const std::string good = input.text();
  // Each copy is made from the good text, so damage does not pile up. The result of the read is
  // ignored, as a damaged copy may well remain readable. What fails the test is a crash or an
  // exception that leaves the reader, and a read that never ends would keep it from finishing.
  for (int k = 0; k < 300; ++k) {
    const std::string damaged = tool_tests::damaged_copy(good, 3, random);
    read(tool_tests::lines_of(damaged));
  }
  SUCCEED();
}

}  // namespace
