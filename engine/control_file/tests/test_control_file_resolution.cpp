// The instrumental-resolution file: the four grammars of a pattern's block,
// its keywords and what they replace, two patterns reading one file, and the
// required lines whose absence stops the reading with the file named.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "resolution_file_cases.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;
namespace detail = tlvr::engine::detail;

using ResolutionFile = Control_File_Test;

// The six numbers stand for U, V, W, X, Y and Z in that order. The two lines differ in every value
// but Z, so a check on one element, such as U 0.01 against 0.04, tells which line was stored.
const std::string params1 = "  0.01  -0.02  0.03  0.1  0.2  0.0";
const std::string params2 = "  0.04  -0.05  0.06  0.3  0.4  0.0";

// The flags describe the pattern as the control file gives it, and the block holds what follows
// the title in the resolution file. The check takes no arguments and captures nothing: it looks at
// the global state left by the reading, so it has to run before the next case is read.
struct Case {
  std::string name;
  Single_Flags flags;
  std::vector<std::string> block;
  std::function<void()> check;
};

// A single pattern reading the block from inst.irf.
void read_cases(const std::vector<Case>& cases) {
  // An ASSERT that fails here returns from this function, so the cases after it are not run. The
  // trace puts the name of the case into each failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The helper supplies the title line, which is why no block starts with one although the title
    // is checked below.
    write_resolution_file("inst.irf", c.block);
    Single_File file;
    file.flags = c.flags;
    file.after_flags = {"inst.irf"};
    ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
    ASSERT_FALSE(Error_Flag) << Error_Message;
    // Holds for blocks closed by END as well as for those that run to the end of the file.
    EXPECT_FALSE(Resolution_Table.IRF_Kept_Open);
    c.check();
  }
}

// Both helpers return references to global state, so each check sees the values of the latest
// reading.
const Resolution_Table_Type& irf() { return Resolution_Table; }
const Pattern_Flags_Type& slot() { return Pattern_Slot(1); }

TEST_F(ResolutionFile, ConstantWavelengthKeywords) {
  const Single_Flags cw = {.Job = 0, .Res = 1};
  read_cases({
      {"two wavelengths", cw, {"! comment", params1, params2}, [] {
         EXPECT_EQ(irf().IRF_Title, "Instrument of the tests");
         // The first index is the wavelength and the second the pattern, so (2, 1) comes from
         // params2. The comment line ahead of the parameters takes no place in the count.
         EXPECT_EQ(irf().U_inst(1, 1), 0.01f);
         EXPECT_EQ(irf().Y_inst(2, 1), 0.4f);
       }},
      {"a keyword after the parameters is consumed", cw, {params1, "WAVE 0.5 0.6 0.2"}, [] {
         // The keyword stands where the second parameter line could be. The second wavelength then
         // takes the first one's parameters, Y 0.2, and the WAVE line is used up without effect:
         // its flag stays down.
         EXPECT_EQ(irf().Y_inst(2, 1), 0.2f);
         EXPECT_FALSE(at1(irf().IRF_Wave, 1));
       }},
      {"wavelengths, range, polarisation", cw, {"WAVE 0.5 0.6 0.25", "THRG 10 0.01 120", "RKK 0.7", params1},
       [] {
         EXPECT_EQ(slot().Lambda, (std::array<float, 2>{0.5f, 0.6f}));
         // The third number of WAVE is the weight of the second wavelength, and the first keeps
         // weight 1. The keywords work here because they come before the parameter line.
         EXPECT_EQ(slot().Lambda_Weight, (std::array<float, 2>{1.0f, 0.25f}));
         EXPECT_EQ(slot().Rpolarz, 0.7f);
         EXPECT_TRUE(at1(irf().IRF_Range, 1) && at1(irf().IRF_Rkk, 1) && at1(irf().IRF_Wave, 1));
       }},
      {"NEUT turns X-rays into neutrons, without Cthm", cw, {"JOBT NEUT", "CTHM 0.8", params1}, [] {
         EXPECT_EQ(slot().Job, 1);
         EXPECT_EQ(slot().Cthm, 0.0f);
         // The flag records that the CTHM line was met, even though its 0.8 is not taken over by
         // the neutron pattern.
         EXPECT_TRUE(at1(irf().IRF_Cthm, 1));
       }},
      {"neut keeps a job 3", {.Job = 3, .Res = 1}, {"JOBT neut", params1}, [] { EXPECT_EQ(slot().Job, 3); }},
      {"GEOM SYNC with a value", cw, {"GEOM SYNC 0.91", params1}, [] {
         EXPECT_EQ(slot().Ilo, 3);
         // The optional number after SYNC lands in the same field, and raises the same flag, as an
         // RKK line.
         EXPECT_EQ(slot().Rpolarz, 0.91f);
         EXPECT_TRUE(at1(irf().IRF_Rkk, 1));
       }},
      {"GEOM SYNC alone", cw, {"GEOM SYNC", params1}, [] {
         EXPECT_EQ(slot().Ilo, 3);
         // Without a number the geometry still changes to 3, but the flag stays down.
         EXPECT_FALSE(at1(irf().IRF_Rkk, 1));
       }},
      {"GEOM in mixed case", {.Ilo = 2, .Res = 1}, {"GEOM Sync 0.5", params1}, [] { EXPECT_EQ(slot().Ilo, 2); }},
      {"GEOM TRMF", cw, {"GEOM TRMF 12.5", params1}, [] {
         EXPECT_EQ(slot().Ilo, 4);
         EXPECT_EQ(slot().PSD, 12.5f);
       }},
      {"PROF 7 leaves the phases", {.Nph = 2, .Res = 1}, {"PROF 7 0.5 0.02 0.03", params1}, [] {
         EXPECT_EQ(slot().Npr, 7);
         // Phase 2 is checked because PROF 7 changes the profile number of the pattern only. Its
         // three numbers do not reach the phases.
         EXPECT_EQ(Profile_Parameters.Profile_Value(2, 17, 1), 0.0f);
       }},
      {"PROF 9 sets every phase", {.Nph = 2, .Res = 1}, {"PROF 9 0.5 0.02 0.03", params1}, [] {
         EXPECT_EQ(slot().Npr, 9);
         // The indices are phase, parameter and pattern. The numbers 0.5, 0.02 and 0.03 go to
         // parameters 17, 15 and 16 in that order, which is not the order of the indices.
         EXPECT_EQ(Profile_Parameters.Profile_Value(2, 17, 1), 0.5f);
         EXPECT_EQ(Profile_Parameters.Profile_Value(1, 15, 1), 0.02f);
         EXPECT_EQ(Profile_Parameters.Profile_Value(2, 16, 1), 0.03f);
       }},
      {"ASYM", cw, {"ASYM 0.02 0.01", params1}, [] {
         // ASYM is stored as a table of one row, whose second number 0.01 goes to IRF_DL.
         EXPECT_EQ(at1(irf().IRF_NPTS, 1), 1);
         EXPECT_EQ(irf().IRF_DL(1, 1), 0.01f);
         EXPECT_TRUE(at1(irf().IRF_Asym, 1));
       }},
      {"energy constants", {.Res = 1, .Uni = 2}, {"S2ENRG 6.2 0.01 0.5", "TWOTH 10.0", params1}, [] {
         // S2ENRG gives its zero last, unlike ZD2TOF, which gives it first: 6.2 is the linear
         // term, 0.01 the quadratic one and 0.5 the zero.
         EXPECT_EQ(at1(irf().Dtt1_i, 1), 6.2f);
         EXPECT_EQ(at1(irf().Zero_i, 1), 0.5f);
         EXPECT_EQ(at1(irf().TwoThetaBank, 1), 10.0f);
       }},
  });
}

TEST_F(ResolutionFile, TablesOfThreeAndFiveColumns) {
  read_cases({
      {"three columns over several lines", {.Res = 4}, {"! table", "WAVE 1.2 1.2 0.0", "  3", "10 0.1 0.01 20", "0.3",
                                                         "0.03  30 0.5 0.05"},
       [] {
         // The rows are read as a run of numbers, regardless of line ends. Row 2 is 20, 0.3, 0.03,
         // taken from the end of one line, the whole of the next and the start of a third; row 3
         // then begins at 30.
         EXPECT_EQ(at1(irf().IRF_NPTS, 1), 3);
         EXPECT_EQ(irf().IRF_X(2, 1), 20.0f);
         EXPECT_EQ(irf().IRF_GAM(3, 1), 0.05f);
         // A WAVE line ahead of the row count works for tables as it does for parameter lines.
         EXPECT_EQ(slot().Lambda[0], 1.2f);
       }},
      {"five columns", {.Res = 8}, {"  1", "10 0.1 0.01 0.02 0.03"}, [] { EXPECT_EQ(irf().IRF_DL(1, 1), 0.03f); }},
  });
}

TEST_F(ResolutionFile, TimeOfFlightKeywords) {
  // The time-of-flight cases start from this pattern, so a check can tell a value the file
  // replaced, such as the job or the profile number, from one it left alone.
  const Single_Flags tof = {.Job = -1, .Npr = 9, .Res = 5, .Uni = 1};
  read_cases({
      {"TOFC", tof, {"JOBT TOFC", "END"}, [] { EXPECT_EQ(slot().Job, -3); }},
      {"TOF keeps a job -3", {.Job = -3, .Npr = 9, .Res = 5, .Uni = 1}, {"JOBT TOF", "END"},
       [] { EXPECT_EQ(slot().Job, -3); }},
      {"D2TOF with two numbers", tof, {"ZD2TOF 5.0 7000.0 -1.0", "D2TOF 6900.0 -2.0", "END"}, [] {
         // With two numbers D2TOF replaces 7000 by 6900 but keeps the zero 5.0 that the ZD2TOF
         // line set before it.
         EXPECT_EQ(at1(irf().Zero_i, 1), 5.0f);
         EXPECT_EQ(at1(irf().Dtt1_i, 1), 6900.0f);
       }},
      {"D2TOF with three numbers", tof, {"D2TOF   6000.0   -2.0   5.0  ", "END"}, [] {
         // With three numbers the last is the zero. The extra blanks inside and after the numbers
         // must not change how many are counted, since the count selects the form.
         EXPECT_EQ(at1(irf().Zero_i, 1), 5.0f);
         EXPECT_EQ(at1(irf().Dtt2_i, 1), -2.0f);
       }},
      {"ZD2TOF of a Res 1 pattern", {.Job = -1, .Npr = 9, .Res = 1, .Uni = 1}, {"ZD2TOF 5.0 7000.0 -1.0", "END"},
       [] { EXPECT_EQ(at1(irf().Dtt1_i, 1), 0.0f); }},
      {"TOFRG and NPROF", tof, {"NPROF 13", "TOFRG 1000 2 20000", "END", "ignored after the end"}, [] {
         EXPECT_EQ(slot().Npr, 13);
         EXPECT_EQ(at1(irf().Tof_min, 1), 1000.0f);
         EXPECT_EQ(at1(irf().Tof_max, 1), 20000.0f);
         // The upper limit of TOFRG goes to the pattern's Thmax as well as to the resolution
         // table.
         EXPECT_EQ(slot().Thmax, 20000.0f);
         EXPECT_TRUE(at1(irf().IRF_Range, 1));
       }},
      {"constants", tof, {"SIGMA 1 2 3", "GAMMA 4 5 6", "ALFBE 0.1 0.2 0.3 0.4", "ZD2TOT 1 2 3 4 5", "END"}, [] {
         // SIGMA and GAMMA run from the highest coefficient down, so Sig0 is the last number, 3,
         // and Gamma2 the first, 4.
         EXPECT_EQ(at1(irf().Sig0_i, 1), 3.0f);
         EXPECT_EQ(at1(irf().Gamma2_i, 1), 4.0f);
         EXPECT_EQ(at1(irf().Beta1_i, 1), 0.4f);
         EXPECT_EQ(at1(irf().wcross_i, 1), 5.0f);
       }},
      {"two free-format lists", tof, {"LISTSIGGAM 3", "1 10 1 2 20 2", "3 30 3", "LISTALFBET 2", "1.5 0.1 0.2 2.5",
                                      "0.3 0.4", "END"},
       [] {
         // Both lists share one row count and one column of positions, so the later list decides
         // them: 2 rows with 2.5 in the second. Sigma 30 in row 3 remains from the first list,
         // beyond the final count.
         EXPECT_EQ(at1(irf().IRF_NPTS, 1), 2);
         EXPECT_EQ(irf().IRF_X(2, 1), 2.5f);
         EXPECT_EQ(irf().IRF_SIG(3, 1), 30.0f);
         EXPECT_TRUE(at1(irf().IRF_SigGam_Table, 1) && at1(irf().IRF_AlfBet_Table, 1));
         EXPECT_FALSE(at1(irf().IRF_Shift_Table, 1));
       }},
      {"six columns", tof, {"LIST_SIG_GAM_ALF_BET_SHIFT 2", "1 10 1 0.1 0.2 3", "2 20 2 0.3 0.4 4", "END"}, [] {
         // The columns are position, sigma, gamma, alpha, beta and shift, so the last number of
         // the second row is its shift, 4.
         EXPECT_EQ(irf().IRF_SHF(2, 1), 4.0f);
         EXPECT_TRUE(at1(irf().IRF_Shift_Table, 1) && at1(irf().IRF_SigGam_Table, 1));
       }},
      {"five columns", tof, {"LIST_SIG_GAM_ALF_BET 2", "1 10 1 0.1 0.2", "2 20 2 0.3 0.4", "END"}, [] {
         // The list of five columns leaves the shift at 0 and its flag down, while it still raises
         // the flag for alpha and beta.
         EXPECT_EQ(irf().IRF_SHF(2, 1), 0.0f);
         EXPECT_EQ(irf().IRF_BET(2, 1), 0.4f);
         EXPECT_FALSE(at1(irf().IRF_Shift_Table, 1));
         EXPECT_TRUE(at1(irf().IRF_AlfBet_Table, 1));
       }},
      {"an empty list sets no flag", tof, {"LIST_SIG_GAM_ALF_BET 0", "END"},
       [] { EXPECT_FALSE(at1(irf().IRF_SigGam_Table, 1)); }},
      {"the end of the file ends the block", tof, {"TWOTH 145.0"}, [] {
         EXPECT_EQ(at1(irf().TwoThetaBank, 1), 145.0f);
         EXPECT_EQ(at1(Global_Parameters.Bank_Angle, 1), 145.0f);  // in place of the control file's
       }},
      {"no TWOTH leaves the control file's bank", tof, {"SIGMA 1 2 3", "END"}, [] {
         // The control file's bank is given through 2 sin(theta). With sin(theta) = 0.7703 the
         // angle is about 100.76 degrees.
         EXPECT_NEAR(at1(Global_Parameters.Bank_Angle, 1), 2.0 * std::asin(0.7703) * 180.0 / 3.14159265358979, 1e-3);
       }},
  });
}

TEST_F(ResolutionFile, TwoPatternsShareOneFile) {
  write_file("a.dat");
  write_file("b.dat");
  // The second block follows the first directly, with no title of its own. Pattern 1 stops after
  // its two parameter lines, so the WAVE line is left for pattern 2, whose parameter lines come in
  // the opposite order.
  write_resolution_file("inst.irf", {params1, params2, "WAVE 0.7 0.7 0.0", params2, params1});
  Multi_File file;
  file.npatt = npatt_line(2, "1   1");
  file.patterns = {Pattern_Lines{.Res = 1}, Pattern_Lines{.Res = 1, .data_file = "b.dat"}};
  // Both patterns give the same name, and pattern 2 goes on where pattern 1 stopped. If it began
  // the file again, U_inst(1, 2) would be 0.01 and not 0.04.
  file.after_names = {"inst.irf", "inst.irf"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  ASSERT_FALSE(Error_Flag) << Error_Message;
  EXPECT_EQ(irf().U_inst(2, 1), 0.04f);
  EXPECT_EQ(irf().U_inst(1, 2), 0.04f);
  EXPECT_EQ(irf().U_inst(2, 2), 0.01f);
  EXPECT_TRUE(at1(irf().IRF_Wave, 2));
  EXPECT_FALSE(at1(irf().IRF_Wave, 1));
  EXPECT_FALSE(irf().IRF_Kept_Open);
}

TEST_F(ResolutionFile, RequiredLinesStopTheReadingWithTheFileNamed) {
  struct Failure {
    std::string name;
    Single_Flags flags;
    // An empty vector stands for a file without lines. The value is dereferenced below without a
    // test, so each case has to supply one.
    std::optional<std::vector<std::string>> lines;  // the whole file
    std::string message;
  };
  // The file has a count but no rows, which shows that the limit of 400 is tested before any row
  // is read.
  std::vector<std::string> long_table = {"title", "401"};
  const std::vector<Failure> cases = {
      {"empty file", {.Res = 1}, std::vector<std::string>{}, "inst.irf at line 1: the title line is missing"},
      {"no parameter line", {.Res = 1}, std::vector<std::string>{"title", "WAVE 1.5 1.5 0.0"},
       "inst.irf at line 3: the six parameters of the instrument are missing"},
      {"a short parameter line", {.Res = 1}, std::vector<std::string>{"title", "0.01 0.02"},
       "inst.irf at line 2: six parameters U, V, W, X, Y, Z expected"},
      {"a parameter line after a keyword", {.Res = 1}, std::vector<std::string>{"title", "JOBT CRX", "0.01 x 3 4 5 6"},
       "inst.irf at line 3: six parameters U, V, W, X, Y, Z expected"},
      {"401 rows", {.Res = 4}, long_table, "inst.irf at line 2: 401 rows, more than the 400 a table holds"},
      {"a count that is no number", {.Res = 4}, std::vector<std::string>{"title", "two"},
       "inst.irf at line 2: the number of rows of the table is unreadable"},
      {"a row that does not read", {.Res = 4}, std::vector<std::string>{"title", "2", "10 0.1 0.01", "20 x 0.02"},
       "inst.irf at line 4: the rows of the table are missing or unreadable"},
      {"rows cut", {.Res = 4}, std::vector<std::string>{"title", "2", "10 0.1 0.01"},
       "inst.irf at line 4: the rows of the table are missing or unreadable"},
      {"list rows cut", {.Job = -1, .Npr = 9, .Res = 5, .Uni = 1},
       std::vector<std::string>{"title", "LIST_SIG_GAM_ALF_BET 2", "1 10 1 0.1 0.2"},
       "inst.irf at line 4:  => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta"},
      {"a list row too short", {.Job = -1, .Npr = 9, .Res = 5, .Uni = 1},
       std::vector<std::string>{"title", "LIST_SIG_GAM_ALF_BET 2", "1 10 1 0.1 0.2", "2 20 2 0.2", "END"},
       "inst.irf at line 4:  => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases carry their own title, because a missing title is one of the failures; the helper
    // that adds one cannot be used.
    write_file("inst.irf", *c.lines);
    Single_File file;
    file.flags = c.flags;
    file.after_flags = {"inst.irf"};
    read_control_file(file.lines());
    EXPECT_TRUE(Error_Flag);
    EXPECT_EQ(Error_Message, "Error reading the instrumental resolution file " + c.message);
    EXPECT_FALSE(Resolution_Table.IRF_Kept_Open);
  }
}

// A TWOTH that gives no bank angle inside (0, 180) degrees stops the reading
// at its line.
TEST_F(ResolutionFile, ImpossibleBankAnglesStopTheReadingAtTheirLine) {
  struct Failure {
    Single_Flags flags;
    std::vector<std::string> lines;
    std::string value;
  };
  const Single_Flags tof = {.Job = -1, .Npr = 9, .Res = 5, .Uni = 1};
  const Single_Flags energy = {.Res = 1, .Uni = 2};
  // Values up to 2.0 are taken as 2 sin(theta) and larger ones as degrees. So 2.0 gives theta = 90
  // and a bank angle of 180, just outside the open range, exactly as the value 180 does.
  const std::vector<Failure> cases = {
      {tof, {"title", "SIGMA 1 2 3", "TWOTH -99999", "END"}, "-99999.0"},
      {tof, {"title", "TWOTH 0", "END"}, "0.00000"},
      {tof, {"title", "TWOTH 180", "END"}, "180.000"},
      {tof, {"title", "TWOTH 1e38", "END"}, "0.100000E+39"},
      {tof, {"title", "TWOTH NaN", "END"}, "NaN"},
      {energy, {"title", "TWOTH 2.0", params1}, "2.00000"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.value);
    write_file("inst.irf", c.lines);
    Single_File file;
    file.flags = c.flags;
    file.after_flags = {"inst.irf"};
    read_control_file(file.lines());
    EXPECT_TRUE(Error_Flag);
    // TWOTH is the third line only in the case of four lines, where SIGMA comes before it. A new
    // case of another shape needs this rule changed.
    const int line = c.lines.size() == 4 ? 3 : 2;
    EXPECT_EQ(Error_Message, "Error reading the instrumental resolution file inst.irf at line " +
                                 std::to_string(line) + ": TWOTH " + c.value +
                                 " gives no bank angle inside (0, 180) degrees (up to 2.0 it is 2 sin(theta))");
    EXPECT_FALSE(Resolution_Table.IRF_Kept_Open);
  }
}

TEST_F(ResolutionFile, ADamagedFileEndsWithAnErrorOrReads) {
  // The replacements include counts that are too large or negative, keywords without their values,
  // a number beyond the range of a float, an early END and the smallest 32-bit integer.
  const std::vector<std::string> damage = {"", "LIST_SIG_GAM_ALF_BET_SHIFT 99999", "LISTSIGGAM -5", "PROF x",
                                           "GEOM", "GEOM SYNC sync", "JOBT", "D2TOF 1e9999 1", "END",
                                           std::string(300, '9'), "-2147483648"};
  struct Block {
    Single_Flags flags;
    std::vector<std::string> lines;
  };
  const std::vector<Block> blocks = {
      {{.Res = 1}, {"title", "JOBT XRAY", "WAVE 1.5 1.5 0.5", "GEOM PSD 10", "PROF 9 1 2 3", params1, params2}},
      {{.Res = 4}, {"title", "WAVE 1.5 1.5 0.5", "2", "10 0.1 0.01", "20 0.2 0.02"}},
      {{.Job = -1, .Npr = 9, .Res = 5, .Uni = 1},
       {"title", "D2TOF 6000 -2", "LISTSIGGAM 2", "1 2 3 4 5 6", "LIST_SIG_GAM_ALF_BET 1", "1 2 3 4 5", "END"}},
  };
  for (const Block& b : blocks)
    for (std::size_t k = 0; k < b.lines.size(); ++k)
      for (const std::string& d : damage) {
        // A new copy for each replacement keeps one damaged line per file. The 11 replacements
        // over 7 + 5 + 7 lines, titles included, give 209 readings.
        std::vector<std::string> damaged = b.lines;
        damaged[k] = d;
        write_file("inst.irf", damaged);
        Single_File file;
        file.flags = b.flags;
        file.after_flags = {"inst.irf"};
        // Either outcome is accepted, because some replacements still make a readable file, such
        // as another text in place of the title. Only an exception fails the test.
        EXPECT_NO_THROW(read_control_file(file.lines())) << "line " << k + 1 << ": " << d;
      }
}

// The files every program that opens resolution files reads alike: the job
// the pattern runs, the wavelengths taken, and the line that stops the
// reading. A job word that gives no job leaves the pattern's job as it was.
TEST_F(ResolutionFile, TheFilesEveryProgramReadsAlike) {
  namespace rc = resolution_file_cases;
  for (const rc::Case& c : rc::cases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {rc::title_of(c)};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    write_file("inst.irf", lines);
    const bool time_of_flight = c.ireso == 5;
    // Two starting jobs separate a word that sets the job from one that leaves it: a job left
    // alone ends as 0 in one round and as 1 or -1 in the other.
    for (const int before : time_of_flight ? std::vector<int>{0, -1} : std::vector<int>{0, 1}) {
      Engine_Test_State fresh;
      // Read_Resolution_File is called directly here, without a control file, so the pattern
      // count, phase count, flags and file name it works from are set by hand first.
      Dimension_Limits.NPATT = 1;
      Run_Flags.Nph = 1;
      Pattern_Flags_Type& s = Pattern_Slot(1);
      s.Res = c.ireso;
      s.Uni = time_of_flight ? 1 : 0;
      s.Job = before;
      at1(Resolution_File_Names, 1) = "inst.irf";
      Read_Resolution_File(1);
      if (c.refused_at != 0) {
        ASSERT_TRUE(Error_Flag);
        EXPECT_NE(Error_Message.find("inst.irf at line " + std::to_string(c.refused_at) + ":"), std::string::npos)
            << Error_Message;
        continue;
      }
      ASSERT_FALSE(Error_Flag) << Error_Message;
      EXPECT_EQ(s.Job, c.job == rc::no_job ? before : rc::engine_job(c.job)) << "job before " << before;
      ASSERT_EQ(at1(irf().IRF_Wave, 1), c.wave);
      // The wavelengths are compared only if the file gives them; the flag itself is checked in
      // both cases.
      if (c.wave) {
        EXPECT_FLOAT_EQ(s.Lambda[0], c.lambda1);
        EXPECT_FLOAT_EQ(s.Lambda[1], c.lambda2);
        EXPECT_FLOAT_EQ(s.Lambda_Weight[1], c.ratio);
      }
    }
  }
}

TEST(ResolutionFileItems, CountLineItems) {
  struct Case {
    std::string text;
    int n;
  };
  // Padding and empty text add nothing to the count, and a word that is no number is not counted.
  for (const Case& c : std::vector<Case>{{"   6000.0    -2.0     5.0    ", 3},
                                         {"      ", 0},
                                         {"", 0},
                                         {"1 2", 2},
                                         {"6000.0 -2.0", 2},
                                         {"a", 0}})
    EXPECT_EQ(detail::Count_Line_Items(c.text), c.n) << "[" << c.text << "]";
}

}  // namespace
