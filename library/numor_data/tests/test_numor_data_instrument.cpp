// The current instrument: definition files read keyword by keyword, the
// orientation stored, the keyword form read back, files rewritten in place
// with their backup, and the default instruments.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::write_numor;

namespace {

using Lines = std::vector<std::string>;

// Every test starts without an instrument or an orientation.
class Instrument : public numor_test::Numor_Test {
 protected:
  // The instrument and its orientation are globals, so they outlive a test. Tests that loop over
  // cases also call this by hand, so that a case can't pass on values left by the one before it. A
  // global added to the orientation must be reset here too.
  void SetUp() override {
    Numor_Test::SetUp();
    Current_Instrm = Instrument_Setup_Type{};
    Current_Instrm_Set = false;
    Current_UB_Set = false;
    Current_UB_Wave = 0.0f;
    Current_UB = {};
    Current_UB_Inv = {};
    Current_Setting = {};
  }
};

// Binary mode keeps a "\r" and a missing final newline, which the rewrite test compares byte for
// byte. A file that can't be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a caller can read it back at once.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The current instrument in its keyword form, as a file.
std::string written_definition(const std::string& name) {
  // The redirect and the print must name the same unit, since the text is collected from what is
  // written to that unit.
  constexpr int unit = 71;
  tlvr::fortran_io::Unit_Redirect out(unit);
  Print_Instrument_Setup(unit, true);
  // The empty numor is written just to obtain a path in the scratch folder; the next line replaces
  // its contents with the collected text.
  const std::string path = write_numor({}, name);
  write_text(path, out.output());
  return path;
}

// Rows of a times columns of b. The braces set c to zero, which the sums need because they add to
// it in place.
Matrix3 product(const Matrix3& a, const Matrix3& b) {
  Matrix3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// A tolerance of 0 demands equal values, used where the library is expected to do the same float
// arithmetic as product(). Failures print indices counted from 1.
void expect_matrix_near(const Matrix3& a, const Matrix3& b, float tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tolerance) << what << " (" << i + 1 << ", " << j + 1 << ")";
}

// The keyword line and its three rows, and below it the same matrix as a value. The two must be
// changed together, because tests read the first and compare with the second.
const Lines ub_block{"UBMAT", "  0.1 0.0 0.0", "  0.0 0.2 0.0", "  0.0 0.0 0.25"};
const Matrix3 ub_of_block{{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.25f}}};

// The first list is taken by value, so the caller's own list stays as it was and can be extended
// again for another case.
Lines with(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

}  // namespace

// The current instrument and its orientation, as one value, with the names
// of the fields in which two such values differ.
struct Instrument_State {
  // The initialisers copy the globals at the moment an object is made, so writing
  // Instrument_State{} takes a snapshot of the current state that later reads don't alter.
  Instrument_Setup_Type instrument = Current_Instrm;
  bool instrument_set = Current_Instrm_Set;
  bool ub_set = Current_UB_Set;
  float wave = Current_UB_Wave;
  Matrix3 ub = Current_UB, inverse = Current_UB_Inv, setting = Current_Setting;
};

// An empty result means that the two states are equal. Tests compare it with an empty list, so
// that a failure prints the names of the fields that changed.
std::vector<std::string> differing_fields(const Instrument_State& a, const Instrument_State& b) {
  std::vector<std::string> names;
// The field is used twice, as a member of both states and, through #x, as the text of its name.
// Writing !(a == b) needs no operator != of the field's type.
#define INSTRUMENT_FIELD(x) \
  if (!(a.x == b.x)) names.push_back(#x)
  INSTRUMENT_FIELD(instrument.info);
  INSTRUMENT_FIELD(instrument.name_instrm);
  INSTRUMENT_FIELD(instrument.geom);
  INSTRUMENT_FIELD(instrument.bl_frame);
  INSTRUMENT_FIELD(instrument.dist_units);
  INSTRUMENT_FIELD(instrument.angl_units);
  INSTRUMENT_FIELD(instrument.det_type);
  INSTRUMENT_FIELD(instrument.dist_sdetr);
  INSTRUMENT_FIELD(instrument.lambda_min);
  INSTRUMENT_FIELD(instrument.lambda_max);
  INSTRUMENT_FIELD(instrument.vert_size);
  INSTRUMENT_FIELD(instrument.horiz_size);
  INSTRUMENT_FIELD(instrument.anode_gap);
  INSTRUMENT_FIELD(instrument.cathode_gap);
  INSTRUMENT_FIELD(instrument.vert_pxel);
  INSTRUMENT_FIELD(instrument.horiz_pxel);
  INSTRUMENT_FIELD(instrument.geom_code);
  INSTRUMENT_FIELD(instrument.ipsd);
  INSTRUMENT_FIELD(instrument.setting);
  INSTRUMENT_FIELD(instrument.num_ang);
  INSTRUMENT_FIELD(instrument.ang_names);
  INSTRUMENT_FIELD(instrument.ang_limits);
  INSTRUMENT_FIELD(instrument.ang_offsets);
  INSTRUMENT_FIELD(instrument.num_disp);
  INSTRUMENT_FIELD(instrument.disp_names);
  INSTRUMENT_FIELD(instrument.disp_limits);
  INSTRUMENT_FIELD(instrument.disp_offsets);
  INSTRUMENT_FIELD(instrument.det_offset);
  INSTRUMENT_FIELD(instrument.det_alphas);
  INSTRUMENT_FIELD(instrument_set);
  INSTRUMENT_FIELD(ub_set);
  INSTRUMENT_FIELD(wave);
  INSTRUMENT_FIELD(ub);
  INSTRUMENT_FIELD(inverse);
  INSTRUMENT_FIELD(setting);
#undef INSTRUMENT_FIELD
  // A safety net for a field added to the instrument but not to the list above: if the
  // instrument's own comparison sees a difference that no line named, the result still isn't
  // empty.
  if (names.empty() && !(a.instrument == b.instrument)) names.push_back("instrument");
  return names;
}

TEST_F(Instrument, KeywordsValuesAndBlocks) {
  // A reference to the global, not a copy, so the checks below see what the latest read stored.
  // SetUp assigns to the same object, so it stays valid between cases.
  const Instrument_Setup_Type& in = Current_Instrm;
  struct Case {
    const char* what;
    Lines lines;
    std::function<void()> check;
  };
  // Each check is a lambda that runs after its file is read; it captures by reference, and nothing
  // in it is evaluated while the table is built.
  const Case cases[] = {
      {"keyword in lower case", {"   ! a comment after blanks", "wave 1.54"},
       [&] {
         // WAVE gives a single value, which is expected in both limits.
         EXPECT_FLOAT_EQ(in.lambda_min, 1.54f);
         EXPECT_FLOAT_EQ(in.lambda_max, 1.54f);
       }},
      {"wavelength limits with a UB matrix", with({"WAVE_LIMITS 0.7 5.5"}, ub_block),
       [&] {
         EXPECT_FLOAT_EQ(in.lambda_min, 0.7f);
         EXPECT_FLOAT_EQ(in.lambda_max, 5.5f);
         EXPECT_TRUE(Current_UB_Set);
         EXPECT_FLOAT_EQ(Current_UB_Wave, 2.4f);  // half the difference of the limits
         // Without a SETTING line the matrix must be stored exactly as the file gives it, hence
         // the tolerance of 0; the inverse is computed, so its product with UB may be off by
         // rounding.
         expect_matrix_near(Current_UB, ub_of_block, 0.0f, "UB");
         expect_matrix_near(product(Current_UB, Current_UB_Inv), Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-6f,
                            "UB x inverse");
       }},
      {"no wavelength", with({"NAME D10"}, ub_block),
       [&] {
         EXPECT_EQ(in.name_instrm, "D10");
         // The default of 0.5 fills both limits, and the wavelength of the orientation is 0.5 as
         // well: half the difference of equal limits would have given 0.
         EXPECT_EQ(in.lambda_min, 0.5f);
         EXPECT_EQ(in.lambda_max, 0.5f);
         EXPECT_EQ(Current_UB_Wave, 0.5f);
       }},
      {"geometry code and text", {"GEOM 2 Eulerian cradle 4-circle"},
       [&] {
         EXPECT_EQ(in.geom_code, 2);
         // The geometry is cut by a window of 15 characters that starts at the code: "2 " takes
         // two of them and "Eulerian crad" the other 13.
         EXPECT_EQ(in.geom, "Eulerian crad");
       }},
      {"detector type with its code", {"DET_TYPE Flat_rect ipsd 1", "DIST_DET 488.0 mm"},
       [&] {
         // The text keeps the words "ipsd 1" although the number is also stored on its own.
         // Writing the definition again has to allow for this; see the test of repeated cycles.
         EXPECT_EQ(in.det_type, "Flat_rect ipsd 1");
         EXPECT_EQ(in.ipsd, 1);
         EXPECT_EQ(in.dist_sdetr, 488.0f);
       }},
      {"detector type without a code", {"DET_TYPE Flat_rect"}, [&] { EXPECT_EQ(in.ipsd, 2); }},
      {"no angular block after a negative count", {"NUM_ANG -1", "ANG_LIMITS", "WAVE 1.2"},
       [&] {
         // With a count of -1 the ANG_LIMITS block takes no rows, so the WAVE line right after it
         // must still be read as a keyword and not as a motor.
         EXPECT_EQ(in.num_ang, -1);
         EXPECT_FLOAT_EQ(in.lambda_min, 1.2f);
       }},
      {"motors over several lines",
       {"NUM_ANG 2", "ANG_LIMITS", "  2Theta 2.0", "", "  130.0 0.5 trailing words", "'Om ega' -1,49,0.25", "WAVE 1.1"},
       [&] {
         // A motor is a name, two limits and an offset, and these may run over line ends and blank
         // lines. Once the offset 0.5 is read, the rest of its line is dropped and the next motor
         // starts on a new line. Quotes keep the blank inside a name, and commas separate values
         // as blanks do.
         EXPECT_EQ(in.ang_names[0], "2Theta");
         EXPECT_EQ(in.ang_limits[0], (std::array<float, 2>{2.0f, 130.0f}));
         EXPECT_EQ(in.ang_offsets[0], 0.5f);
         EXPECT_EQ(in.ang_names[1], "Om ega");
         EXPECT_EQ(in.ang_limits[1], (std::array<float, 2>{-1.0f, 49.0f}));
         EXPECT_FLOAT_EQ(in.lambda_max, 1.1f);
       }},
      {"setting by columns", with({"SETTING 0 1 0  -1 0 0  0 0 1", "WAVE 1.0"}, ub_block),
       [&] {
         // The nine numbers fill the matrix column by column: 0 1 0 is the first column and -1 0 0
         // the second, so the first row reads 0 -1 0.
         const Matrix3 setting{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
         EXPECT_EQ(in.setting, setting);
         EXPECT_EQ(Current_Setting, setting);
         // The stored matrix is the setting times the rows of the file: here its first row becomes
         // 0 -0.2 0 and its second 0.1 0 0.
         expect_matrix_near(Current_UB, product(setting, ub_of_block), 0.0f, "setting x UB");
       }},
      {"efficiencies of a detector of 3 x 2 pixels", {"DIM_XY 30 20 3 2", "DET_ALPHAS", "0.1 0.2", "0.3", "0.4", "0.5 0.6"},
       [&] {
         // The last two numbers of DIM_XY are the pixel counts: 3 horizontal give the rows and 2
         // vertical the columns. Values are taken row by row across line ends, so "0.3" and "0.4"
         // on separate lines make up row 2.
         ASSERT_EQ(in.det_alphas.rows, 3);
         ASSERT_EQ(in.det_alphas.columns, 2);
         EXPECT_FLOAT_EQ(in.det_alphas(1, 2), 0.2f);
         EXPECT_FLOAT_EQ(in.det_alphas(2, 2), 0.4f);
         EXPECT_FLOAT_EQ(in.det_alphas(3, 1), 0.5f);
         EXPECT_EQ(in.horiz_pxel, 3);
         EXPECT_EQ(in.vert_pxel, 2);
       }},
      {"comments only", {"# nothing", "", "!"},
       [&] {
         // A file without any keyword is accepted and yields the defaults: 32 x 32 efficiencies of
         // 1, wavelength limits of 0.5 and no orientation.
         EXPECT_EQ(in.det_alphas.rows, 32);
         EXPECT_EQ(in.det_alphas.columns, 32);
         EXPECT_EQ(in.det_alphas.data, std::vector<float>(32 * 32, 1.0f));
         EXPECT_EQ(in.lambda_min, 0.5f);
         EXPECT_FALSE(Current_UB_Set);
       }},
      {"a Laue instrument keeps its efficiencies", {"GEOM 3 Laue"},
       [&] { EXPECT_FALSE(in.det_alphas.allocated); }},
  };
  for (const Case& c : cases) {
    SetUp();
    Read_Current_Instrm(write_numor(c.lines, "instrument.def"));
    EXPECT_FALSE(err_numor) << c.what << ": " << err_numor_message;
    EXPECT_TRUE(Current_Instrm_Set) << c.what;
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST_F(Instrument, DamagedDefinitionFilesNameTheKeyword) {
  struct Case {
    Lines lines;
    std::string suffix;
  };
  // Each suffix follows "Error in file: " and the path. A count of 0 before ANG_LIMITS is reported
  // like a missing one, unlike the -1 accepted above. A detector of 100000 x 100000 pixels would
  // need 10^10 efficiencies, more than a 32-bit int can count, and is refused at DIM_XY. A DIM_XY
  // after DET_ALPHAS is refused because the efficiencies were already read for 2 x 2 pixels.
  const Case cases[] = {
      {{"ANG_LIMITS", "Omega 1 2 0"}, ", Number of angular motors missing!"},
      {{"NUM_ANG 0", "ANG_LIMITS"}, ", Number of angular motors missing!"},
      {{"DISP_LIMITS"}, ", Number of displacement motors missing!"},
      {{"NUM_ANG 16"}, ", the number of angular motors is above 15"},
      {{"NUM_DISP 11"}, ", the number of displacement motors is above 10"},
      {{"NUM_ANG 2", "ANG_LIMITS", "Omega 1 2 0"}, ", reading the angular limits"},
      {{"DIST_DET mm 488"}, ", reading the distance sample-detector"},
      {{"DET_TYPE Flat_rect ipsd one"}, ", reading the type of detector (ipsd)"},
      {{"GEOM Eulerian"}, ", reading the geometry code"},
      {{"WAVE_LIMITS 0.7"}, ", reading the wavelength limits"},
      {{"DIM_XY 1 2 3"}, ", reading the dimensions of the detector"},
      {{"DIM_XY 1 1 100000 100000"}, ", reading the dimensions of the detector"},
      {{"DIM_XY 1 1 2 2", "DET_ALPHAS", "1 1", "1 1", "DIM_XY 1 1 4 4"},
       ", the dimensions of the detector come after its efficiencies"},
      {{"DIM_XY 1 1 2 2", "DET_ALPHAS", "1 1", "1"}, ", reading the efficiency of 2D-detector"},
      {{"UBMAT", "1 0 0", "0 1 0"}, ", reading the UB-matrix"},
      {{"SETTING 1 0 0 0 1 0 0 0"}, ", reading the setting vectors"},
      {{"DET_OFF 1 2 x"}, ", reading the detector offsets"},
      {{"GAPS_DET 2"}, ", reading the gaps between anodes and between cathodes"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string file = write_numor(c.lines, "damaged.def");
    Read_Current_Instrm(file);
    EXPECT_TRUE(err_numor) << c.suffix;
    EXPECT_EQ(err_numor_message, "Error in file: " + file + c.suffix);
    EXPECT_FALSE(Current_Instrm_Set) << c.suffix;
    EXPECT_FALSE(Current_UB_Set) << c.suffix;
    // The refusal must also leave the error flag of the Fortran reader clear, or a later read
    // could be taken for a failed one.
    EXPECT_FALSE(tlvr::fortran_io::fortran_io_error) << c.suffix;
  }

  SetUp();
  const std::string missing = (numor_test::scratch_folder() / "no_such.def").string();
  // A marker that shows whether a refused read touched the instrument.
  Current_Instrm.name_instrm = "kept";
  // The trailing blanks are dropped before the file is opened and named, so the message ends with
  // the bare path.
  Read_Current_Instrm(missing + "   ");
  EXPECT_EQ(err_numor_message, "Error opening the file: " + missing);
  EXPECT_EQ(Current_Instrm.name_instrm, "kept");
  // Still 0 from SetUp and not the default 0.5: a file that can't be opened must not even put the
  // defaults in place.
  EXPECT_EQ(Current_Instrm.lambda_min, 0.0f);

  // A singular orientation refuses the file, naming it.
  Init_Err_Numor();
  // The third row is zero, so the determinant is 0. Each line reads well by itself and the refusal
  // comes from the orientation, yet the name must remain "kept" and not become D9.
  const std::string singular = write_numor({"NAME D9", "UBMAT", "1 0 0", "0 1 0", "0 0 0"}, "singular.def");
  Read_Current_Instrm(singular);
  EXPECT_EQ(err_numor_message, "Error in file: " + singular + ", Singular UB or Setting Matrix");
  EXPECT_FALSE(Current_Instrm_Set);
  EXPECT_FALSE(Current_UB_Set);
  EXPECT_EQ(Current_Instrm.name_instrm, "kept");
}

// A file refused at any of its lines, by a faulty line or a singular
// orientation, leaves the instrument and the orientation of the file read
// before it; a file that gives fewer keywords, read after either, holds what
// it gives and the defaults, with no orientation, as the same file read
// first; and so a good file read after another.
TEST_F(Instrument, AFileRefusedAtAnyLineOrReadAfterAnotherIsAsReadFirst) {
  const Lines full{"INFO every keyword", "NAME D19", "GEOM 2 four-circle", "BLFR z-up", "DIST_UNITS mm",
                   "ANGL_UNITS deg", "DET_TYPE Flat_rect ipsd 1", "DIST_DET 488", "WAVE 1.5", "DIM_XY 3 2 3 2",
                   "GAPS_DET 2 2", "SETTING 0 1 0 -1 0 0 0 0 1", "NUM_ANG 2", "ANG_LIMITS", "Phi -180 180 0.5",
                   "Chi 0 90 0.25", "NUM_DISP 1", "DISP_LIMITS", "X -5 5 0.1", "DET_OFF 1 2 3", "DET_ALPHAS",
                   "0.1 0.2", "0.3 0.4", "0.5 0.6", "UBMAT", "0.1 0 0", "0 0.2 0", "0 0 0.25"};
  // Its values differ from those of the full file, so anything a refused read leaves behind shows
  // up as a changed field.
  const Lines first{"INFO the file before", "NAME D10", "WAVE 0.8", "NUM_ANG 1", "ANG_LIMITS", "Omega -10 10 0.75",
                    "UBMAT", "0.2 0 0", "0 0.2 0", "0 0 0.2"};
  // It gives no wavelength, motors or orientation, so a value carried over from an earlier file
  // would show in those fields.
  const Lines fewer{"NAME D9", "DIM_XY 30 20 4 4"};
  // The refused files: a faulty line put before each line of the full file
  // and after its last, read as a keyword line or as a row of its block, and
  // an orientation without a determinant.
  struct Refused {
    std::string what;
    Lines lines;
  };
  std::vector<Refused> refused;
  // The bound is inclusive, so the last round puts the line after the end: 28 lines give 29 files.
  // Inside a block the line is taken as a row; before "Phi", for example, DIST_DET is read as a
  // motor's name and "mm" fails as its first limit.
  for (std::size_t at = 0; at <= full.size(); ++at) {
    Lines lines = full;
    lines.insert(lines.begin() + static_cast<long>(at), "DIST_DET mm 488");
    refused.push_back({"a faulty line at line " + std::to_string(at + 1), lines});
  }
  // The singular block comes after the valid UBMAT of the full file, so the first orientation must
  // not hide the second.
  refused.push_back({"a singular orientation", with(full, {"UBMAT", "1 0 0", "0 1 0", "0 0 0"})});
  // Reads without a reset and returns the state that results. Whether SetUp comes first is left to
  // the caller, since the carry-over between reads is what is tested.
  const auto read = [](const Lines& lines, const std::string& name) {
    Read_Current_Instrm(write_numor(lines, name));
    return Instrument_State{};
  };
  SetUp();
  // The reference states: each file read directly after SetUp. The comparisons below are made
  // against these.
  const Instrument_State fewer_alone = read(fewer, "fewer.def");
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_FALSE(fewer_alone.ub_set);
  SetUp();
  const Instrument_State full_alone = read(full, "full.def");
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(full_alone.ub_set);

  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    SetUp();
    const Instrument_State before = read(first, "first.def");
    ASSERT_FALSE(err_numor) << err_numor_message;
    const std::string file = write_numor(r.lines, "refused.def");
    Read_Current_Instrm(file);
    EXPECT_TRUE(err_numor);
    EXPECT_TRUE(err_numor_message.starts_with("Error in file: " + file + ", ")) << err_numor_message;
    // The refused read must leave the state exactly as the first file set it, even where many good
    // lines came before the faulty one.
    EXPECT_EQ(differing_fields(Instrument_State{}, before), std::vector<std::string>{});
    // Clears the error raised on purpose, so that the check after the next read reports that read
    // alone. SetUp is not called here, because the next file must cope with the state left behind.
    Init_Err_Numor();
    EXPECT_EQ(differing_fields(read(fewer, "fewer.def"), fewer_alone), std::vector<std::string>{});
    EXPECT_FALSE(err_numor) << err_numor_message;
  }
  // The list holds pointers, so the files aren't copied. With "full" the same file is also read
  // twice in a row, which must give the same state as one read.
  for (const auto& [what, lines] : {std::pair{"first", &first}, std::pair{"full", &full}}) {
    SCOPED_TRACE(std::string("after the ") + what + " file");
    SetUp();
    read(*lines, "before.def");
    EXPECT_EQ(differing_fields(read(fewer, "fewer.def"), fewer_alone), std::vector<std::string>{});
    SetUp();
    read(*lines, "before.def");
    EXPECT_EQ(differing_fields(read(full, "full.def"), full_alone), std::vector<std::string>{});
  }
}

// A singular orientation is refused with the orientation, its setting
// included, left as it was.
TEST_F(Instrument, ASingularOrientationLeavesTheStoredOne) {
  const Matrix3 setting{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Store_Instrument_UB(1.2f, ub_of_block, setting);
  ASSERT_FALSE(err_numor) << err_numor_message;
  // Taken after the good orientation is stored, as the state that both refusals must preserve.
  const Instrument_State stored;
  // Once without a setting and once with a valid one that differs from the stored one. The
  // wavelength of 2.0 differs from 1.2 too, so a store that gets partway before the refusal is
  // noticed.
  for (const auto& other : {std::optional<Matrix3>{}, std::optional<Matrix3>(Matrix3{{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}})}) {
    Init_Err_Numor();
    Store_Instrument_UB(2.0f, Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, other);
    EXPECT_EQ(err_numor_message, "Singular UB or Setting Matrix");
    EXPECT_EQ(differing_fields(Instrument_State{}, stored), std::vector<std::string>{});
  }
}

TEST_F(Instrument, DefaultsReadBackFromTheirKeywordForm) {
  for (const bool laue : {true, false}) {
    SetUp();
    Default_Instrument_Setup(laue);
    const Instrument_Setup_Type defaults = Current_Instrm;
    const Matrix3 ub = Current_UB;
    const float wave = Current_UB_Wave;
    // The Laue default sets its wavelength by itself: half the difference of its limits, 0.7 and
    // 5.5, would be 2.4 and not 2.0.
    EXPECT_FLOAT_EQ(wave, laue ? 2.0f : 0.71f);
    if (laue) {
      EXPECT_EQ(defaults.lambda_min, 0.7f);
      EXPECT_EQ(defaults.lambda_max, 5.5f);
      EXPECT_EQ(defaults.det_alphas.rows, 2560);
      EXPECT_EQ(defaults.det_alphas.columns, 1980);
    }
    const std::string file = written_definition(laue ? "laue.def" : "four_circle.def");
    const std::string text = file_text(file);
    // Comparing "not found" with laue checks both ways in one line: the Laue form must lack the
    // block and the four-circle form must have it.
    EXPECT_EQ(text.find("UBMAT") == std::string::npos, laue) << text;
    EXPECT_EQ(text.find("DET_ALPHAS") == std::string::npos, laue) << text;
    EXPECT_EQ(text.find("DISP_LIMITS"), std::string::npos);

    // Both are spoiled before the read, so the values compared below must come from the file and
    // can't be leftovers of the defaults.
    Current_Instrm.info = "changed";
    Current_UB = {};
    Read_Current_Instrm(file);
    ASSERT_FALSE(err_numor) << err_numor_message;
    // Starts from the defaults and changes just the fields known not to survive the trip through
    // the keyword form; a difference in another field fails the test.
    Instrument_Setup_Type expected = defaults;
    // The wavelength limits come from WAVE; the type states its code. The
    // geometry is read from a window of 15 characters that begins with the
    // code, so a text of more than 12 characters comes back cut.
    expected.lambda_min = expected.lambda_max = wave;
    expected.det_type = "Flat_rect ipsd   2";
    if (!laue) expected.geom = "4C-Diff High";
    // The Laue form gives no efficiencies: a Laue instrument read has none.
    if (laue) expected.det_alphas = Frame_Array{};
    EXPECT_EQ(Current_Instrm, expected) << (laue ? "Laue" : "four-circle");
    if (laue) {
      EXPECT_EQ(Current_UB, Matrix3{});  // no UBMAT: nothing stored
    } else {
      // The matrix passes through decimal text, so it is compared within 1e-7 and not for
      // equality.
      expect_matrix_near(Current_UB, ub, 1e-7f, "UB read back");
    }
  }
}

TEST_F(Instrument, WrittenAndReadBackTheDetectorTypeStays) {
  // The detector type already carries its code. The keyword form adds the code to a type that
  // lacks it, as the test above shows, and must not add it here a second time.
  Read_Current_Instrm(write_numor({"DET_TYPE Flat_rect ipsd 1", "GEOM 2 four-circle", "NUM_ANG 1", "ANG_LIMITS",
                                   "Phi -180 180 0", "NUM_DISP 1", "DISP_LIMITS", "X -5 5 0.1", "DIM_XY 3 2 3 2",
                                   "DET_ALPHAS", "0.1 0.2", "0.3 0.4", "0.5 0.6", "SETTING 0 1 0 -1 0 0 0 0 1",
                                   "WAVE 1.5", "UBMAT", "0.1 0 0", "0 0.2 0", "0 0 0.25"},
                                  "cycle.def"));
  ASSERT_FALSE(err_numor) << err_numor_message;
  const Instrument_Setup_Type first = Current_Instrm;
  // Each round writes what the round before has read, so a small change per cycle, such as a
  // repeated code or a shifted digit, would add up and show at the end.
  for (int cycle = 1; cycle <= 3; ++cycle) {
    Read_Current_Instrm(written_definition("cycle_" + std::to_string(cycle) + ".def"));
    ASSERT_FALSE(err_numor) << err_numor_message;
  }
  EXPECT_EQ(Current_Instrm.det_type, "Flat_rect ipsd 1");
  EXPECT_EQ(Current_Instrm, first);
}

TEST_F(Instrument, TheListingShowsTheOrientation) {
  Default_Instrument_Setup();
  tlvr::fortran_io::Unit_Redirect out(72);
  // Without the second argument the listing for people is printed, not the keyword form that can
  // be read back.
  Print_Instrument_Setup(72);
  const std::string text = out.output();
  // The newlines tie a text to the start or the end of its line, so that column positions are
  // checked as well. A change in field width in the listing breaks these strings.
  const std::vector<std::string> expected_lines{
      " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---\n",
      "\n        GEOM: 4C-Diff High-Ch\n",
      "\n  DIST_SDETR:  488.000 mm  \n",
      "\n  HORIZ_PXEL:    32\n",
      "\n         2Theta          2.000  130.000    0.000\n",
      "\n   e2_COMPNT:    0.000   1.000   0.000\n",
      "\n    -0.098945   0.004508  -0.158891        ",
      "\n  WAVELENGTH:  0.7100 angstroms\n",
  };
  for (const std::string& line : expected_lines) EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST_F(Instrument, RewriteChangesOnlyTheWavelengthAndTheOrientation) {
  // 200 characters, to show that a rewrite copies long lines whole.
  const std::string long_line = "# " + std::string(198, 'x');
  const Lines original{"! instrument of our own", long_line, "NAME D19", "  WAVE 1.5 angstrom", "# UBMAT in a comment",
                       "UBMAT", "1 0 0", "0 1 0", "0 0 1", "DIST_DET 488", "last line without a newline"};
  std::string bytes;
  // The last line is recognised by its address and not by its text, so a line with the same words
  // earlier in the list would still get its newline.
  for (const std::string& line : original) bytes += line + (&line == &original.back() ? "" : "\n");
  // "NAME D19" has 8 characters, so the "\r" lands just before that line's newline.
  bytes.insert(bytes.find("NAME D19") + 8, "\r");  // one line ended the other way
  const std::string file = write_numor({}, "rewrite.def");
  write_text(file, bytes);
  // Removes a backup that may be left over, as the checks below rely on its absence.
  std::filesystem::remove(file + ".bak");

  // The 0.05 off the diagonal makes the matrix unsymmetric, so writing columns in place of rows
  // would be caught.
  const Matrix3 ub{{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.05f}, {0.0f, 0.0f, 0.25f}}};
  // No instrument has been read yet, so the rewrite must refuse before it makes a backup or
  // touches the file.
  Rewrite_Instrument_File(file, 1.54f, ub);
  EXPECT_EQ(err_numor_message, " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  EXPECT_EQ(file_text(file), bytes);

  Init_Err_Numor();
  Read_Current_Instrm(file);
  ASSERT_FALSE(err_numor) << err_numor_message;
  // Set in memory, not in the file. The rewrite must write the plain matrix to the file and store
  // the setting times that matrix as the current orientation.
  Current_Instrm.setting = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Rewrite_Instrument_File(file, 1.54f, ub);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(file_text(file + ".bak"), bytes);
  // Built from the original bytes with two replacements, so the comment lines, the single "\r" and
  // the missing last newline must come through unchanged.
  std::string expected = bytes;
  const auto replace = [&expected](const std::string& from, const std::string& to) {
    expected.replace(expected.find(from), from.size(), to);
  };
  replace("  WAVE 1.5 angstrom", "  WAVE    1.54000");
  // The search text includes the newline and the old rows, so it passes over the word UBMAT in the
  // comment line. The new rows have seven decimals.
  replace("UBMAT\n1 0 0\n0 1 0\n0 0 1\n",
          "UBMAT\n   0.1000000   0.0000000   0.0000000\n   0.0000000   0.2000000   0.0500000\n"
          "   0.0000000   0.0000000   0.2500000\n");
  EXPECT_EQ(file_text(file), expected);
  EXPECT_FLOAT_EQ(Current_UB_Wave, 1.54f);
  expect_matrix_near(Current_UB, product(Current_Instrm.setting, ub), 0.0f, "setting x UB");
  EXPECT_EQ(Current_Instrm.lambda_min, 1.5f);  // the instrument itself is not changed

  // Refusals leave the file, its backup and the orientation as they were.
  struct Case {
    Lines lines;
    Matrix3 ub;
    std::string message;
  };
  const Matrix3 singular{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
  // A message that begins with a comma is preceded by the file name, as built in the loop; the
  // singular matrix is reported without it.
  const Case cases[] = {
      {{"NAME D9", "UBMAT", "1 0 0", "0 1 0", "0 0 1"}, ub, ", no WAVE line to rewrite"},
      {{"WAVE 1.5", "NAME D9"}, ub, ", no UBMAT line followed by three rows"},
      {{"WAVE 1.5", "UBMAT", "1 0 0", "0 1 0"}, ub, ", no UBMAT line followed by three rows"},
      {{"WAVE 1.5", "UBMAT", "1 0 0", "0 1 0", "0 0 1"}, singular, "Singular UB or Setting Matrix"},
  };
  const Matrix3 stored = Current_UB;
  for (const Case& c : cases) {
    Init_Err_Numor();
    const std::string refused = write_numor(c.lines, "refused.def");
    std::filesystem::remove(refused + ".bak");
    const std::string before = file_text(refused);
    Rewrite_Instrument_File(refused, 2.0f, c.ub);
    const std::string message = c.message.starts_with(",") ? "Error in file: " + refused + c.message : c.message;
    // The expected text is cut to 150 characters, the length at which the message is cut; a long
    // scratch path can take it past that.
    EXPECT_EQ(err_numor_message, message.substr(0, 150));
    EXPECT_EQ(file_text(refused), before) << c.message;
    EXPECT_FALSE(std::filesystem::exists(refused + ".bak")) << c.message;
    EXPECT_EQ(Current_UB, stored) << c.message;
    // The calls pass 2.0, so 1.54 shows that a refusal doesn't store the new wavelength.
    EXPECT_FLOAT_EQ(Current_UB_Wave, 1.54f) << c.message;
  }
  Init_Err_Numor();
  Rewrite_Instrument_File(file + ".none", 2.0f, ub);
  EXPECT_EQ(err_numor_message, "Error opening the file: " + file + ".none => ZERO lines found!");
}

TEST_F(Instrument, EveryCutOrDamagedLineOfADefinitionFileIsSurvived) {
  const Lines full{"INFO test", "GEOM 2 four-circle", "DET_TYPE Flat_rect ipsd 1", "DIM_XY 3 2 3 2", "NUM_ANG 2",
                   "ANG_LIMITS", "Phi -180 180 0", "Chi 0 90 0", "NUM_DISP 1", "DISP_LIMITS", "X -5 5 0.1",
                   "DET_ALPHAS", "0.1 0.2", "0.3 0.4", "0.5 0.6", "SETTING 0 1 0 -1 0 0 0 0 1", "WAVE 1.5", "UBMAT",
                   "0.1 0 0", "0 0.2 0", "0 0 0.25", "DET_OFF 1 2 3"};
  // Each of these replaces one line in turn: an empty line, keywords out of place, counts that
  // don't fit the rows that follow, a negative dimension, 1e40, which is beyond the range of a
  // float, with empty values and a slash, and a quote that is never closed.
  const std::string damage[] = {"", "UBMAT", "DET_ALPHAS", "NUM_ANG 15", "DIM_XY 1 1 -4 7", "x 1e40 , , /", "'"};
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SetUp();
    Read_Current_Instrm(write_numor(Lines(full.begin(), full.begin() + static_cast<long>(cut)), "cut.def"));
    // A file cut short may be read or refused, but one of the two must be reported. A cut at 0
    // gives an empty file.
    EXPECT_TRUE(Current_Instrm_Set || err_numor) << cut;
    for (const std::string& d : damage) {
      // The last cut is the whole file, which has no line at that index to damage.
      if (cut == full.size()) break;
      SetUp();
      Lines damaged = full;
      damaged[cut] = d;
      Read_Current_Instrm(write_numor(damaged, "damaged.def"));
      const Frame_Array& alphas = Current_Instrm.det_alphas;
      // Whether the file was read or refused, the array must hold as many values as its dimensions
      // say. The casts come before the product, so that it can't overflow an int.
      EXPECT_EQ(alphas.data.size(), static_cast<std::size_t>(alphas.rows) * static_cast<std::size_t>(alphas.columns));
    }
  }
}
