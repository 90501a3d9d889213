// The general and pattern lines of the control file in both layouts: the
// flags they give, the NPATT header and its weights, the weighting lines, the
// data-file prompt and names, and the settings the reader forces.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control_file_test_files.h"

namespace {

using namespace control_file_tests;
namespace fs = std::filesystem;

using ControlFileLayout = Control_File_Test;

// Describes one run twice, in the single-pattern layout and as an NPATT file of one pattern, and
// compares whole structures, so that a flag set by only one of the two readings shows up.
TEST_F(ControlFileLayout, SinglePatternAndNpattFilesOfOneRunGiveTheSameFlags) {
  Single_File single;
  // Designated initialisers must keep the order in which the members are declared; a flag left out
  // keeps its default.
  single.flags = {.Job = -1,
                  .Npr = 6,
                  .Nph = 2,
                  .Nba = 4,
                  .Nex = 1,
                  .Nsc = 2,
                  .Nor = 1,
                  .Dum = 1,
                  .Iwg = 1,
                  .Ilo = 3,
                  .Ias = 1,
                  .Res = 0,
                  .Ste = 2,
                  .Nre = 3,
                  .Cry = 0,
                  .Uni = 2,
                  .Cor = 1,
                  .Opt = 1,
                  .Aut = 1};
  single.output = {.Ipr = 2,
                   .Ppl = 1,
                   .Ioc = 2,
                   .Mat = 1,
                   .Pcr = 2,
                   .Ls1 = 1,
                   .Ls2 = 3,
                   .Ls3 = 1,
                   .NLI = 2,
                   .Prf = 3,
                   .Ins = 10,
                   .Rpa = 1,
                   .Sym = 1,
                   .Hkl = 2,
                   .Fou = 1,
                   .Sho = 1,
                   .Ana = 1};
  // This layout carries five more numbers after the first six; the cycle line of the NPATT file
  // further down ends after the six.
  single.cycle = "  12  0.20  0.90  0.80  0.70  0.60   10.000  0.050  100.000  0.000  0.000";
  ASSERT_EQ(read_control_file(single.lines()), 0) << error_lines()[0];
  EXPECT_TRUE(Old_Layout);
  // Copies, not references: the second reading writes into the same globals, and a reference would
  // compare them with themselves.
  const Run_Flags_Type single_run = Run_Flags;
  const Refinement_Control_Type single_control = Refinement_Control;
  const Pattern_Flags_Type single_pattern = Pattern_Slot(1);
  const Global_Parameters_Type single_globals = Global_Parameters;
  const Background_Points_Type single_background = Background_Points;
  const Additional_Scattering_Type single_scattering = Additional_Scattering;

  write_file("a.dat");
  Multi_File multi;
  multi.npatt = npatt_line(1, "1");
  multi.weights = "W_PAT  1.0";
  // Flags of the whole run sit on the file object, those of one pattern in its Pattern_Lines. A
  // flag added to the single layout above has to go to the matching side here.
  multi.Nph = 2, multi.Dum = 1, multi.Ias = 1, multi.Nre = 3, multi.Opt = 1, multi.Aut = 1;
  Pattern_Lines& p = multi.patterns[0];
  // The assignment replaces the whole first pattern, so any member not named here falls back to
  // its default and not to an earlier setting.
  p = {.Job = -1,
       .Npr = 6,
       .Nba = 4,
       .Nex = 1,
       .Nsc = 2,
       .Nor = 1,
       .Iwg = 1,
       .Ilo = 3,
       .Res = 0,
       .Ste = 2,
       .Uni = 2,
       .Cor = 1,
       .Anm = 0,
       .Int = 0,
       .data_file = "a.dat",
       .Ipr = 2,
       .Ppl = 1,
       .Ioc = 2,
       .Ls1 = 1,
       .Ls2 = 3,
       .Ls3 = 1,
       .Prf = 3,
       .Ins = 10,
       .Hkl = 2,
       .Fou = 1,
       .Ana = 1};
  multi.Mat = 1, multi.Pcr = 2, multi.NLI = 2, multi.Rpa = 1, multi.Sym = 1, multi.Sho = 1;
  multi.cycle = "  12  0.20  0.90  0.80  0.70  0.60";
  ASSERT_EQ(read_control_file(multi.lines()), 0) << error_lines()[0];
  EXPECT_FALSE(Old_Layout);
  EXPECT_EQ(Dimension_Limits.NPATT, 1);
  EXPECT_TRUE(Run_Flags == single_run);
  EXPECT_TRUE(Refinement_Control == single_control);
  EXPECT_TRUE(Pattern_Slot(1) == single_pattern);
  EXPECT_TRUE(Global_Parameters == single_globals);
  EXPECT_TRUE(Background_Points == single_background);
  EXPECT_TRUE(Additional_Scattering == single_scattering);
  // The equalities above would also hold if both readings skipped a block. These values show that
  // background points, scattering entries and flags were really read.
  EXPECT_EQ(Background_Points.Background_Position(4, 1), 40.0f);
  EXPECT_EQ(Additional_Scattering.Entry(2, 1).Symbol, "Fe");
  EXPECT_EQ(Run_Flags.Nre, 3);
  EXPECT_TRUE(Run_Flags.Opt);
  EXPECT_EQ(Refinement_Control.NCY, 12);
  EXPECT_EQ(Refinement_Control.R_gl, 0.6f);
  EXPECT_EQ(Pattern_Slot(1).Ins, 10);
  // The background count was given as a positive 4, hence the sign 1; a negative count is stored
  // as its magnitude with the sign -1.
  EXPECT_EQ(Pattern_Slot(1).Nba_Sign, 1);
  EXPECT_TRUE(Pattern_Slot(1).Perp_Displacement);
}

TEST_F(ControlFileLayout, TheNpattKeywordInCapitalsOrLowerCaseOnly) {
  write_file("a.dat");
  struct Case {
    std::string keyword;
    bool multi;
  };
  // Only the two uniform spellings count as the keyword; there is no general folding of case.
  for (const Case& c : std::vector<Case>{{"NPATT", true}, {"npatt", true}, {"Npatt", false}, {"NPatt", false}}) {
    Multi_File file;
    file.npatt = npatt_line(1, "1", c.keyword);
    file.weights = "W_PAT 1.0";
    // The file has the same shape in each case, so the spelling of the keyword alone decides which
    // layout is tried.
    const int code = read_control_file(file.lines());
    if (c.multi) {
      EXPECT_EQ(code, 0) << c.keyword;
      EXPECT_FALSE(Old_Layout) << c.keyword;
      continue;
    }
    // Read as the single-pattern flag line, which it is not.
    EXPECT_GT(code, 0) << c.keyword;
    // The layout flag is set even though the reading fails, which shows that the choice of layout
    // comes before the flag line is read.
    EXPECT_TRUE(Old_Layout) << c.keyword;
    EXPECT_EQ(error_lines().back(), " => Please check your input file at line:      3 !") << c.keyword;
  }
}

TEST_F(ControlFileLayout, CurrentGlobalChi2FromTheCommentOfAnEarlierRun) {
  struct Case {
    std::string comment;
    float chi2;
  };
  // Both the wording of the comment and a readable number are needed; otherwise the value is
  // 1.0e8. The third case follows one that read 5.5 and the loop resets nothing itself, so it also
  // shows that an earlier value is not carried into the next reading.
  const std::vector<Case> cases = {
      {"! Current global Chi2 (Bragg contrib.) =      12.34", 12.34f},
      {"    ! Current global Chi2 (Bragg contrib.) = 5.5", 5.5f},
      {"! Current global Chi2 (Bragg contrib.) = unknown", 1.0e8f},
      {"! Chi2 of nothing = 3.0", 1.0e8f},
  };
  for (const Case& c : cases) {
    Single_File file;
    file.title = "COMM chi2";
    std::vector<std::string> lines = file.lines();
    lines.insert(lines.begin() + 1, c.comment);
    ASSERT_EQ(read_control_file(lines), 0) << c.comment;
    EXPECT_EQ(Refinement_Control.Current_Global_Chi2, c.chi2) << c.comment;
  }
}

TEST_F(ControlFileLayout, PatternWeightsOfTheNpattHeader) {
  write_file("a.dat");
  write_file("b.dat");
  struct Case {
    std::string name;
    std::string npatt;
    std::vector<std::string> before_weights;
    std::string weights;
    std::array<int, 2> refined;
    std::array<float, 2> weight;
  };
  // The weights are divided by the sum over the refined patterns only. With flags 1 0 and weights
  // 0.3 0.7 the sum is 0.3, giving 1 and 0.7 / 0.3 = 2.33, so an excluded pattern keeps a scaled
  // weight above 1. With both refined, 3 and 7 are divided by 10. The typed variants must give the
  // same numbers, including a D as exponent letter and a keyword with no blank after it.
  const std::vector<Case> cases = {
      {"second pattern excluded", npatt_line(2, "1   0"), {}, "W_PAT  0.3  0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"no flags", npatt_line(2), {}, "W_PAT  0.3  0.7", {1, 1}, {0.3f, 0.7f}},
      // The same lines as users type them.
      {"single blanks", "NPATT 2 1 0", {}, "W_PAT 0.3 0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"first pattern excluded", "NPATT 2 0 1", {}, "W_PAT 0.3 0.7", {0, 1}, {0.3f / 0.7f, 1.0f}},
      {"extra blanks", "NPATT   2   1 0", {}, "W_PAT    0.3    0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"tabs", "NPATT\t2\t1\t0", {}, "W_PAT\t0.3\t0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"indented", "   NPATT 2 1 0", {}, "   W_PAT 0.3 0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"tab indented", "\tNPATT 2 0 1", {}, "\tW_PAT 0.3 0.7", {0, 1}, {0.3f / 0.7f, 1.0f}},
      {"count touching the keyword", "NPATT2 1 0", {}, "W_PAT0.3 0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"commas", "NPATT 2, 1, 0", {}, "W_PAT 0.3, 0.7", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"the writer's remark after the flags",
       "NPATT   2  1 0 <- Flags for patterns (1:refined, 0: excluded)",
       {},
       "W_PAT 0.3 0.7",
       {1, 0},
       {1.0f, 0.7f / 0.3f}},
      {"lower case", "npatt 2 1 1", {}, "w_pat 0.3 0.7", {1, 1}, {0.3f, 0.7f}},
      {"weights to be normalised", "NPATT 2 1 1", {}, "W_PAT 3 7", {1, 1}, {0.3f, 0.7f}},
      {"exponents", "NPATT 2 1 1", {}, "W_PAT 3e-1 7D-1", {1, 1}, {0.3f, 0.7f}},
      // Numbers below the normal doubles are the numbers they are (a weight
      // too small for a real of the run is 0 there).
      {"a subnormal weight", "NPATT 2 1 1", {}, "W_PAT 1e-310 0.7", {1, 1}, {0.0f, 1.0f}},
      {"the smallest subnormal", "NPATT 2 1 1", {}, "W_PAT 0.3 4.9e-324", {1, 1}, {1.0f, 0.0f}},
      {"just below the normal doubles", "NPATT 2 1 1", {}, "W_PAT 2.2e-308 0.7", {1, 1}, {0.0f, 1.0f}},
      {"a remark after the weights", "NPATT 2 1 0", {}, "W_PAT 0.3 0.7 ! as measured", {1, 0}, {1.0f, 0.7f / 0.3f}},
      {"comments before the weights",
       "NPATT 2 1 0",
       {"! Weights of the patterns", "", "  ! one per pattern"},
       "W_PAT 0.3 0.7",
       {1, 0},
       {1.0f, 0.7f / 0.3f}},
  };
  for (const Case& c : cases) {
    Multi_File file;
    file.npatt = c.npatt;
    file.before_weights = c.before_weights;
    file.weights = c.weights;
    // Two patterns are needed to match the count of the header, and the second names its own file,
    // written above.
    file.patterns = {Pattern_Lines{}, Pattern_Lines{}};
    file.patterns[1].data_file = "b.dat";
    ASSERT_EQ(read_control_file(file.lines()), 0) << c.name << ": " << error_lines()[0];
    EXPECT_EQ(Dimension_Limits.NPATT, 2) << c.name;
    for (int p = 1; p <= 2; ++p) {
      EXPECT_EQ(Pattern_Slot(p).Pattern_Refined, at1(c.refined, p)) << c.name;
      // The expected values come from a division in float, so a difference of a few units in the
      // last place is allowed.
      EXPECT_FLOAT_EQ(Pattern_Slot(p).W_PAT, at1(c.weight, p)) << c.name;
    }
  }
}

TEST_F(ControlFileLayout, AnNpattHeaderWithoutAValuePerPatternIsRefusedNamingItsLine) {
  write_file("a.dat");
  write_file("b.dat");
  // The number in brackets is the number of patterns, so this text fits only headers that announce
  // two.
  const std::string usage = " => The line after NPATT is W_PAT followed by one weight per pattern (2)";
  struct Case {
    std::string name;
    std::string npatt;
    std::vector<std::string> before_weights;
    std::string weights;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one flag for two patterns",
       "NPATT 2 1",
       {},
       "W_PAT 0.3 0.7",
       {" The NPATT line gives 1 flag for 2 patterns",
        " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern",
        " => Please check your input file at line:      3 !"}},
      {"a flag that is no integer",
       "NPATT 2 1 0.5",
       {},
       "W_PAT 0.3 0.7",
       {" Flag 2 of the NPATT line (\"0.5\") is no integer",
        " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern",
        " => Please check your input file at line:      3 !"}},
      // Flags are 0 or 1, one per pattern, and one pattern at least is refined.
      {"a flag of 2",
       "NPATT 2 1 2",
       {},
       "W_PAT 0.3 0.7",
       {" Flag 2 of the NPATT line (\"2\") is neither 0 nor 1",
        " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern",
        " => Please check your input file at line:      3 !"}},
      {"a flag of -1",
       "NPATT 2 -1 1",
       {},
       "W_PAT 0.3 0.7",
       {" Flag 1 of the NPATT line (\"-1\") is neither 0 nor 1",
        " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern",
        " => Please check your input file at line:      3 !"}},
      {"a flag more than patterns",
       "NPATT 2 1 0 1",
       {},
       "W_PAT 0.3 0.7",
       {" The NPATT line gives more values than its 2 patterns have flags: \"1\"",
        " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern",
        " => Please check your input file at line:      3 !"}},
      {"every pattern excluded",
       npatt_line(2, "0   0"),
       {},
       "W_PAT 0.3 0.7",
       {" The NPATT line excludes every pattern: no pattern is left to refine",
        " => Give at least one pattern the flag 1", " => Please check your input file at line:      3 !"}},
      {"a weight more than patterns",
       "NPATT 2 1 0",
       {},
       "W_PAT 0.3 0.7 0.9",
       {" The W_PAT line gives more weights than the 2 patterns: \"0.9\"", usage,
        " => Please check your input file at line:      4 !"}},
      {"a first flag typed with a star",
       "NPATT 2 *1 0 <- Flags for patterns",
       {},
       "W_PAT 0.3 0.7",
       {" Flag 1 of the NPATT line (\"*1\") is no integer",
        " => Give one flag per pattern (1 refined, 0 excluded), or none to refine every pattern",
        " => Please check your input file at line:      3 !"}},
      {"one weight for two patterns",
       "NPATT 2 1 1",
       {},
       "W_PAT 0.3",
       {" The W_PAT line gives 1 weight for 2 patterns", usage, " => Please check your input file at line:      4 !"}},
      {"no weight",
       "NPATT 2 1 1",
       {"! weights"},
       "W_PAT",
       {" The W_PAT line gives 0 weights for 2 patterns", usage, " => Please check your input file at line:      5 !"}},
      {"words for weights",
       "NPATT 2 1 1",
       {},
       "W_PAT  heavy light",
       {" Weight 1 of the W_PAT line (\"heavy\") is no finite number of at least 0", usage,
        " => Please check your input file at line:      4 !"}},
      {"nan", "NPATT 2 1 1", {}, "W_PAT 0.3 nan",
       {" Weight 2 of the W_PAT line (\"nan\") is no finite number of at least 0", usage,
        " => Please check your input file at line:      4 !"}},
      {"inf", "NPATT 2 1 1", {}, "W_PAT inf 0.3",
       {" Weight 1 of the W_PAT line (\"inf\") is no finite number of at least 0", usage,
        " => Please check your input file at line:      4 !"}},
      {"beyond a real", "NPATT 2 1 1", {}, "W_PAT 0.3 1e39",
       {" Weight 2 of the W_PAT line (\"1e39\") is no finite number of at least 0", usage,
        " => Please check your input file at line:      4 !"}},
      {"negative", "NPATT 2 1 1", {}, "W_PAT 0.3 -0.7",
       {" Weight 2 of the W_PAT line (\"-0.7\") is no finite number of at least 0", usage,
        " => Please check your input file at line:      4 !"}},
      // A file without its W_PAT line: the general flag line is not taken as
      // the weights.
      {"no W_PAT line",
       "NPATT 2 1 1",
       {},
       "! comment in place of the weights",
       {" No W_PAT line after the NPATT line", usage, " => Please check your input file at line:      6 !"}},
      {"no number of patterns",
       "NPATT  two 1 1",
       {},
       "W_PAT 0.3 0.7",
       {" The NPATT line gives no number of patterns: \"two\" is not an integer",
        " => Please check your input file at line:      3 !"}},
  };
  for (const Case& c : cases) {
    Multi_File file;
    file.npatt = c.npatt;
    file.before_weights = c.before_weights;
    file.weights = c.weights;
    file.patterns = {Pattern_Lines{}, Pattern_Lines{}};
    file.patterns[1].data_file = "b.dat";
    // The exact code 100 goes with refusals that carry a message of their own; tests of a line
    // that merely fails to read ask only for a code above 0.
    EXPECT_EQ(read_control_file(file.lines()), 100) << c.name;
    EXPECT_EQ(error_lines(), c.lines) << c.name;
  }
}

TEST_F(ControlFileLayout, WeightingLines) {
  struct Case {
    std::string name;
    bool multi;
    std::vector<std::string> lines;
    Weight_Scheme_Type scheme;
  };
  // A default-constructed scheme is the expected result when no weighting line is present.
  const Weight_Scheme_Type fresh{};
  // The first member tells whether the scheme is refined, and only the word "refine" sets it.
  // Where two lines are given, the second replaces all six values, but the mark set by the first
  // is expected to stay although the second says "kept". The case without a line follows one that
  // set the mark, so it also shows that a new reading starts from the default scheme.
  const std::vector<Case> cases = {
      {"refined scheme", false, {"WGHT  0.05 0.1 0.2 0.3 0.4 0.5 refine"}, {true, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"another word", false, {"Wght  0.05 0.1 0.2 0.3 0.4 0.5 fixed"}, {false, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"comment first",
       false,
       {"! a, b, c, d, e, f", "wght  0.05 0.1 0.2 0.3 0.4 0.5 refine"},
       {true, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"later line replaces",
       false,
       {"WGHT  0.05 0.1 0.2 0.3 0.4 0.5 refine", "WGHT  0.06 0 0 0 0 0.25 kept"},
       {true, 0.06f, 0, 0, 0, 0, 0.25f}},
      {"no line at all", false, {}, fresh},
      // The same lines as users type them.
      {"single blanks, no word", false, {"WGHT 0.05 0.1 0.2 0.3 0.4 0.5"}, {false, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"indented", false, {"   WGHT 0.05 0.1 0.2 0.3 0.4 0.5 refine"}, {true, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"tabs", true, {"\tWGHT\t0.05\t0.1\t0.2\t0.3\t0.4\t0.5\trefine"}, {true, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
      {"values touching the keyword", false, {"WGHT0.05 0.1 0.2 0.3 0.4 0.5"}, {false, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
  };
  for (const Case& c : cases) {
    int code = 0;
    if (c.multi) {
      write_file("a.dat");
      Multi_File file;
      file.npatt = npatt_line(1, "1");
      file.weights = "W_PAT 1.0";
      // Both layouts use the same Iwg of 3 in all cases, the one without a weighting line
      // included, so that line is optional even then.
      file.patterns[0].Iwg = 3;
      file.after_flags = c.lines;
      code = read_control_file(file.lines());
    } else {
      Single_File file;
      file.flags.Iwg = 3;
      file.after_flags = c.lines;
      code = read_control_file(file.lines());
    }
    ASSERT_EQ(code, 0) << c.name;
    EXPECT_TRUE(Reflection_Arrays.WGHT(1) == c.scheme) << c.name;
  }
}

TEST_F(ControlFileLayout, AWeightingLineWithoutItsSixRealsIsRefusedNamingItsLine) {
  struct Case {
    std::string name;
    bool multi;
    std::string line;
    std::string first;  // the first error line; the second says what the line takes
  };
  // This second error line is the same in each case, so the table holds only the first one.
  const std::string takes = " => It takes the six reals a, b, c, d, e, f of the weighting scheme, then \"refine\" to refine them";
  // Counting stops at the first item that is no finite number, and the message quotes it: "0.05
  // 0.1 refine 0.3 0.4 0.5" has six items after the keyword's first two are counted, yet only 2
  // numbers count, and "nan" ends the count at 3. When the line simply ends, nothing is quoted.
  const std::vector<Case> cases = {
      {"two values, single layout", false, "WGHT  0.05 0.1", " The WGHT line of pattern 1 gives 2 numbers"},
      {"two values, NPATT layout", true, "WGHT  0.05 0.1", " The WGHT line of pattern 1 gives 2 numbers"},
      {"a word among the values", false, "WGHT 0.05 0.1 refine 0.3 0.4 0.5",
       " The WGHT line of pattern 1 gives 2 numbers before \"refine\""},
      {"nan", false, "WGHT 0.05 0.1 0.2 nan 0.4 0.5", " The WGHT line of pattern 1 gives 3 numbers before \"nan\""},
      {"keyword alone", true, "  WGHT", " The WGHT line of pattern 1 gives 0 numbers"},
  };
  for (const Case& c : cases) {
    int code = 0;
    int line = 0;
    if (c.multi) {
      write_file("a.dat");
      Multi_File file;
      file.npatt = npatt_line(1, "1");
      file.weights = "W_PAT 1.0";
      file.patterns[0].Iwg = 3;
      file.after_flags = {c.line};
      const std::vector<std::string> lines = file.lines();
      // The position is looked up because the NPATT layout puts more lines ahead of this one; the
      // 1 added turns the index into a line number. The text must match a line of the file
      // exactly.
      line = static_cast<int>(std::find(lines.begin(), lines.end(), c.line) - lines.begin()) + 1;
      code = read_control_file(lines);
    } else {
      Single_File file;
      file.flags.Iwg = 3;
      file.after_flags = {c.line};
      line = 5;
      code = read_control_file(file.lines());
    }
    EXPECT_EQ(code, 100) << c.name;
    EXPECT_EQ(error_lines(), (std::vector<std::string>{c.first, takes, " => Please check your input file at line: " +
                                                                    fio::fmt("(I6)", line) + " !"}))
        << c.name;
  }
}

TEST_F(ControlFileLayout, AWeightingKeywordInOtherCasesIsTheNextRecord) {
  Single_File file;
  file.flags.Iwg = 3;
  // "WGHT", "Wght" and "wght" are accepted in the test of the weighting lines; this mixture is
  // not, so the line is left for the next record.
  file.after_flags = {"WgHT  0.05 0.1 0.2 0.3 0.4 0.5 refine"};
  EXPECT_GT(read_control_file(file.lines()), 0);
  // The line after the flag line, read as the output line.
  EXPECT_EQ(error_lines().back(), " => Please check your input file at line:      5 !");
  // A line that is not recognised must not leave part of its values in the scheme.
  EXPECT_TRUE(Reflection_Arrays.WGHT(1) == Weight_Scheme_Type{});
}

TEST_F(ControlFileLayout, DataFileOfASinglePatternFromThePrompt) {
  struct Case {
    std::string given;   // the name already known (command line)
    std::string answer;  // the answer typed
    std::string name, extension;
    bool asked;
  };
  // The extension begins at the last dot of the file name, so "run.1.xrdml" splits into "run.1"
  // and ".xrdml", while the dot in the directory "old.dir" is no extension. A blank answer takes
  // the run's own name x, the default shown in the prompt. A name already known suppresses the
  // question, and the typed answer is ignored.
  const std::vector<Case> cases = {
      {"", "run7.xy", "run7", ".xy", true},
      {"", "run7", "run7", "", true},
      {"", "  ", "x", "", true},
      {"", "old.dir/run7", "old.dir/run7", "", true},
      {"", "run.1.xrdml", "run.1", ".xrdml", true},
      {"cmd", "run7.xy", "cmd", "", false},
  };
  // A file whose comments name no data file (the "! Files =>" line of the
  // single-pattern layout left out).
  std::vector<std::string> unnamed = Single_File{}.lines();
  // The text must equal the helper's line to the letter: if it is not found, erase gets the end
  // iterator, which is undefined behaviour.
  unnamed.erase(std::find(unnamed.begin(), unnamed.end(), "! Files => DAT-file: x"));
  for (const Case& c : cases) {
    // Recorded messages, names and extensions are globals that outlast a reading. They are cleared
    // first and the known name is set afterwards; the other way round it would be wiped.
    Recorded_Messages = {};
    Data_Codes = {};
    Data_Extensions = {};
    at1(Data_Codes, 1) = c.given;
    Recorded_Messages.answers = {c.answer};
    ASSERT_EQ(read_control_file(unnamed), 0) << c.answer;
    EXPECT_EQ(at1(Data_Codes, 1), c.name) << c.answer;
    EXPECT_EQ(at1(Data_Extensions, 1), c.extension) << c.answer;
    const std::vector<std::string> prompt = {"==> Give the name of data file (yy for yy.dat)",
                                             " =>                           (yy.uxd, or yy.acq)",
                                             " =>                 (<cr> =x):"};
    // An empty list is expected when nothing is asked, so any other screen message in that case
    // fails too.
    EXPECT_EQ(Recorded_Messages.screen, c.asked ? prompt : std::vector<std::string>{}) << c.answer;
  }
}

// The comment the engine writes into a file of the single-pattern layout
// ("! Files => DAT-file: <file>,  PCR-file: <code>") names its data file:
// the reading takes it whatever the command line gave, asks for none, and a
// file named on the command line that is not it is said not to be used; a
// sequential series supplies its own files.
TEST_F(ControlFileLayout, TheFilesCommentOfASinglePatternNamesItsDataFile) {
  struct Case {
    std::string comment;
    std::string given, named_on_command_line;
    int sequential;
    std::string name, extension;
    bool said;
  };
  // The message depends on the full name from the command line, not on the code: "run9.xy" agrees
  // with the comment and is silent, "other.dat" differs and is reported, and an empty name is
  // silent even though the code "cmd" is replaced. In a sequential series the code "yy001" stays
  // and the comment is ignored.
  const std::vector<Case> cases = {
      {"! Files => DAT-file: run9.xy,  PCR-file: x", "", "", 0, "run9", ".xy", false},
      {"! Files => DAT-file: run9.xy,  PCR-file: x", "other", "other.dat", 0, "run9", ".xy", true},
      {"! Files => DAT-file: run9.xy,  PCR-file: x", "run9", "run9.xy", 0, "run9", ".xy", false},
      {"! Files => DAT-file: old.dir/run9", "cmd", "", 0, "old.dir/run9", "", false},
      {"! Files => DAT-file: run9.xy,  PCR-file: x", "yy001", "", 1, "yy001", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment + " [" + c.given + "]");
    Recorded_Messages = {};
    Data_Codes = {};
    Data_Extensions = {};
    at1(Data_Codes, 1) = c.given;
    // The code and the file named on the command line are separate globals, so a case can set one
    // without the other.
    Command_Line_Data_File = c.named_on_command_line;
    Sequential_Mode = c.sequential;
    std::vector<std::string> lines = Single_File{}.lines();
    *std::find(lines.begin(), lines.end(), "! Files => DAT-file: x") = c.comment;
    ASSERT_EQ(read_control_file(lines), 0);
    // Set back at once, so that the last case does not leave the sequential mode on.
    Sequential_Mode = 0;
    EXPECT_EQ(at1(Data_Codes, 1), c.name);
    EXPECT_EQ(at1(Data_Extensions, 1), c.extension);
    EXPECT_FALSE(has_text(Recorded_Messages.screen, "Give the name of data file"));
    // The expected text contains the name given on the command line, so a message that quotes the
    // file of the comment instead would not match.
    EXPECT_EQ(has_text(Recorded_Messages.screen, "The data file named on the command line, " + c.named_on_command_line +
                                                     ", is not used"),
              c.said);
  }
}

TEST_F(ControlFileLayout, DataFileNamesOfAnNpattFile) {
  struct Case {
    std::string name;
    std::string line;
    std::vector<std::string> files;  // present on disk
    std::string code, extension;
    int sequential = 0;
    bool multi_pattern_run = false;
  };
  // Without an extension .dat is tried before .int: with both files present the first is taken. A
  // sequential series keeps the name it supplied, seq7.dat, and passes over the line in the file,
  // unless it is a multi-pattern run, where the line counts again.
  const std::vector<Case> cases = {
      {"with extension", "run12.xy", {"run12.xy"}, "run12", ".xy"},
      {"without extension, .dat present", "run12", {"run12.dat", "run12.int"}, "run12", ".dat"},
      {"without extension, .int present", "run12", {"run12.int"}, "run12", ".int"},
      {"two dots", "run.1.xrdml", {"run.1.xrdml"}, "run.1", ".xrdml"},
      {"dot in the directory", "old.dir/run12", {"old.dir/run12.dat"}, "old.dir/run12", ".dat"},
      {"sequential series", "run12.xy", {"seq7.dat"}, "seq7", ".dat", 1, false},
      {"sequential multi-pattern series", "run12.xy", {"run12.xy"}, "run12", ".xy", 1, true},
  };
  // One case keeps its file in this directory, which must exist before the file can be written.
  fs::create_directory("old.dir");
  for (const Case& c : cases) {
    Data_Codes = {};
    Data_Extensions = {};
    // These presets play the name supplied by a series. In the other cases the reading has to
    // overwrite them, so a name left untouched shows as seq7.
    at1(Data_Codes, 1) = "seq7";
    at1(Data_Extensions, 1) = ".dat";
    Sequential_Mode = c.sequential;
    Multi_Pattern_Run = c.multi_pattern_run;
    for (const std::string& f : c.files) write_file(f);
    Multi_File file;
    file.npatt = npatt_line(1, "1");
    file.weights = "W_PAT 1.0";
    // The leading blanks must not become part of the file name.
    file.patterns[0].data_file = "   " + c.line;
    std::vector<std::string> lines = file.lines();
    EXPECT_EQ(read_control_file(lines), 0) << c.name;
    EXPECT_EQ(at1(Data_Codes, 1), c.code) << c.name;
    EXPECT_EQ(at1(Data_Extensions, 1), c.extension) << c.name;
    // Files left behind would change later cases: run12.dat from the second case would be found in
    // the third, which expects .int.
    for (const std::string& f : c.files) fs::remove(f);
  }
}

TEST_F(ControlFileLayout, CalculatedPatternsOfAnNpattFileNeedNoDataFile) {
  struct Case {
    std::string name;
    int job, integrated;
    std::string line;  // the data-file line; no such file is on disk
    std::string code, extension;
    bool reads;
  };
  // A blank line names no file, and a calculation opens none: no extension
  // is guessed for either, so that the name written back reads back the same.
  const std::vector<Case> cases = {
      {"X-ray calculation, blank name", 2, 0, "", "", "", true},
      {"neutron calculation, named file", 3, 0, "calc.xy", "calc", ".xy", true},
      {"time-of-flight calculation", -3, 0, "calc", "calc", "", true},
      {"X-ray calculation, negative job", -2, 0, "calc.dat", "calc", ".dat", true},
      {"X-ray refinement", 0, 0, "calc.xy", "calc", ".xy", false},
      {"neutron refinement", 1, 0, "", "", "", false},
      {"electron refinement", 4, 0, "calc.xy", "calc", ".xy", false},
      {"calculation of integrated intensities", 3, 1, "calc.int", "calc", ".int", false},
  };
  for (const Case& c : cases) {
    // Cleared for each case, as the names are also checked after a refusal and could otherwise
    // stem from the case before.
    Data_Codes = {};
    Data_Extensions = {};
    Multi_File file;
    file.npatt = npatt_line(1, "1");
    file.weights = "W_PAT 1.0";
    file.patterns[0].Job = c.job;
    file.patterns[0].Int = c.integrated;
    file.patterns[0].data_file = c.line;
    EXPECT_EQ(read_control_file(file.lines()), c.reads ? 0 : 100) << c.name;
    EXPECT_EQ(at1(Data_Codes, 1), c.code) << c.name;
    EXPECT_EQ(at1(Data_Extensions, 1), c.extension) << c.name;
    if (!c.reads) {
      // The message joins code and extension as stored, so for the blank name two blanks stand
      // between "file:" and "does".
      EXPECT_EQ(error_lines(), (std::vector<std::string>{" The data file: " + c.code + c.extension +
                                                         " does not exist! -> Pattern#  1"}))
          << c.name;
    }
  }
}

TEST_F(ControlFileLayout, SettingsForcedAfterTheGeneralLines) {
  // Each check is a function without captures that looks at the globals, so it has to run directly
  // after its own reading, before the next one overwrites them.
  struct Case {
    std::string name;
    Single_Flags flags;
    Single_Output output;
    std::string cycle;
    int sequential = 0;
    std::function<void()> check;
  };
  const std::string cycle = default_cycle_line;
  // The inputs are mostly chosen to differ from the forced values, so that a missing correction
  // shows. The bound on Eps is inclusive: 0.001 is kept, while 0.0005 becomes 0.01, not the bound
  // itself. A cycle count of 0 or -3 becomes 1.
  const std::vector<Case> cases = {
      {"Laue block without Cry",
       {.Uni = 10},
       {},
       cycle,
       0,
       [] {
         // The case leaves Cry at its default; the value 10 of Uni alone brings the 1. The NPATT
         // layout does not do this, as the test after this one shows.
         EXPECT_EQ(Run_Flags.Cry, 1);
         EXPECT_TRUE(Pattern_Slot(1).Int);
       }},
      {"annealing backwards",
       {.Npr = 7, .Nba = 3, .Cry = -3},
       {.Ppl = 1, .Ioc = 0, .Mat = 1, .Ls1 = 1, .Ls2 = 2, .Sho = 1},
       cycle,
       0,
       [] {
         EXPECT_FALSE(Pattern_Slot(1).Int);
         // Both signs of Cry 3 give the second dimension an extent of 2, against 1 for powder; the
         // sign shows in Int, which is false for -3 and true for 3.
         EXPECT_EQ(Pattern_Points.Y.extent(1), 2);
         // The profile, background, plot and list flags given as 7, 3, 1 and 1 are cleared.
         EXPECT_EQ(Pattern_Slot(1).Npr, 0);
         EXPECT_EQ(Pattern_Slot(1).Nba, 0);
         EXPECT_EQ(Pattern_Slot(1).Ppl, 0);
         EXPECT_EQ(Pattern_Slot(1).Ls1, 0);
         // Ioc is raised from 0 to 1, whereas Ls2 keeps its 2, so not every output flag is
         // touched.
         EXPECT_EQ(Pattern_Slot(1).Ioc, 1);
         EXPECT_EQ(Pattern_Slot(1).Ls2, 2);
         EXPECT_EQ(Run_Flags.Mat, 0);
         EXPECT_EQ(Run_Flags.Sho, 0);
       }},
      {"annealing",
       {.Cry = 3},
       {},
       cycle,
       0,
       [] {
         EXPECT_TRUE(Pattern_Slot(1).Int);
         EXPECT_EQ(Pattern_Points.Y.extent(1), 2);
       }},
      {"powder", {}, {}, cycle, 0, [] { EXPECT_EQ(Pattern_Points.Y.extent(1), 1); }},
      {"small Eps", {}, {}, "   5  0.0005  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000", 0,
       [] { EXPECT_EQ(Refinement_Control.Eps, 0.01f); }},
      {"Eps at its bound", {}, {}, "   5  0.001  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000", 0,
       [] { EXPECT_EQ(Refinement_Control.Eps, 0.001f); }},
      {"no cycles", {}, {}, "   0  0.1  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000", 0,
       [] { EXPECT_EQ(Refinement_Control.NCY, 1); }},
      {"negative cycles", {}, {}, "  -3  0.1  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000", 0,
       [] { EXPECT_EQ(Refinement_Control.NCY, 1); }},
      {"Opt 2",
       {.Opt = 2, .Aut = 1},
       {},
       cycle,
       0,
       [] {
         // Opt is a truth value in the run flags, and 2 does not count as true; the first test of
         // this file shows 1 doing so. Aut is judged on its own.
         EXPECT_FALSE(Run_Flags.Opt);
         EXPECT_TRUE(Run_Flags.Aut);
       }},
      {"single crystal",
       {.Job = 1, .Nph = 3, .Cry = 4},
       {},
       cycle,
       0,
       [] {
         // A single crystal has its job turned into the calculating one: 1 becomes 3, 0 becomes 2
         // and 4 becomes -4, the last two in the rows below. Its three phases are cut to one.
         EXPECT_EQ(Pattern_Slot(1).Job, 3);
         EXPECT_EQ(Run_Flags.Nph, 1);
       }},
      {"single crystal of X-rays", {.Job = 0, .Cry = 4}, {}, cycle, 0, [] { EXPECT_EQ(Pattern_Slot(1).Job, 2); }},
      {"single crystal, job 4", {.Job = 4, .Cry = 4}, {}, cycle, 0, [] { EXPECT_EQ(Pattern_Slot(1).Job, -4); }},
      {"sequential, Rpa 1",
       {},
       {.Ipr = 2, .Rpa = 1, .Sym = 1, .Fou = 1},
       cycle,
       1,
       [] {
         // A sequential run keeps an Rpa of 1, but 0 and -1 both become -2, as the two rows below
         // check.
         EXPECT_EQ(Run_Flags.Rpa, 1);
         EXPECT_EQ(Run_Flags.Sym, 0);
         EXPECT_EQ(Run_Flags.Pcr, 1);
         EXPECT_EQ(Run_Flags.Sho, 1);
         // The output asked for by Ipr 2 and Fou 1 is switched off for the pattern, just as Sym is
         // for the run.
         EXPECT_EQ(Pattern_Slot(1).Ipr, 0);
         EXPECT_EQ(Pattern_Slot(1).Fou, 0);
       }},
      {"sequential, Rpa 0", {}, {.Rpa = 0}, cycle, 1, [] { EXPECT_EQ(Run_Flags.Rpa, -2); }},
      {"sequential, Rpa -1", {}, {.Rpa = -1}, cycle, 1, [] { EXPECT_EQ(Run_Flags.Rpa, -2); }},
      {"margins of Dum 3",
       {.Dum = 3},
       {},
       cycle,
       0,
       [] {
         EXPECT_EQ(Pattern_Slot(1).Excluded_Margin_Factor, 1.0f);
         // The file has one pattern, yet slot 80 is set as well: the margin factor is not limited
         // to the patterns in use.
         EXPECT_EQ(Pattern_Slot(80).Excluded_Margin_Factor, 1.0f);
       }},
      {"no phase", {.Nph = 0}, {}, cycle, 0, [] { EXPECT_EQ(Run_Flags.Nph, 1); }},
      {"neutrons, flat sample",
       {.Job = 3, .Ilo = 0},
       {},
       cycle,
       0,
       [] { EXPECT_TRUE(Pattern_Slot(1).Perp_Displacement); }},
      {"X-rays, displacement geometry",
       {.Job = 0, .Ilo = -2},
       {},
       cycle,
       0,
       [] { EXPECT_TRUE(Pattern_Slot(1).Perp_Displacement); }},
      {"X-rays, plain geometry",
       {.Job = 0, .Ilo = 1},
       {},
       cycle,
       0,
       [] { EXPECT_FALSE(Pattern_Slot(1).Perp_Displacement); }},
      {"negative background",
       {.Nba = -8},
       {},
       cycle,
       0,
       [] {
         // The negative count is split into magnitude and sign, so code that loops over Nba can
         // use it directly.
         EXPECT_EQ(Pattern_Slot(1).Nba, 8);
         EXPECT_EQ(Pattern_Slot(1).Nba_Sign, -1);
       }},
      {"scattering-factor count",
       {.Nsc = -3},
       {},
       cycle,
       0,
       [] {
         // Here the sign stays in Nsc itself and the magnitude goes to a separate count, the
         // reverse of what happens to the background.
         EXPECT_EQ(Pattern_Slot(1).Nsc, -3);
         EXPECT_EQ(Pattern_Slot(1).Nsc_Count, 3);
       }},
      {"profile points named after the run", {}, {.Ipr = -1}, cycle, 0, [] { EXPECT_EQ(at1(Spr_File_Names, 1), "x"); }},
  };
  for (const Case& c : cases) {
    // Assigned in each round, so that a sequential case does not affect the ones after it.
    Sequential_Mode = c.sequential;
    Single_File file;
    file.flags = c.flags;
    file.output = c.output;
    file.cycle = c.cycle;
    // The known name avoids the dependence on a prompt and is also the name that the last case
    // expects for its profile points.
    at1(Data_Codes, 1) = "x";
    ASSERT_EQ(read_control_file(file.lines()), 0) << c.name << ": " << error_lines()[0];
    // The checks live in the table and do not know their case, so the trace adds its name to their
    // failures.
    SCOPED_TRACE(c.name);
    c.check();
  }
}

TEST_F(ControlFileLayout, ALaueBlockInAnNpattFileKeepsCry) {
  write_file("a.dat");
  Multi_File file;
  file.npatt = npatt_line(1, "1");
  file.weights = "W_PAT 1.0";
  // The same Uni of 10 forces Cry to 1 in the single layout; in this layout Cry stays 0 as given.
  file.patterns[0].Uni = 10;
  ASSERT_EQ(read_control_file(file.lines()), 0);
  EXPECT_EQ(Run_Flags.Cry, 0);
}

TEST_F(ControlFileLayout, RunsThatAreNotPowderRefinementsHaveOnePattern) {
  write_file("a.dat");
  write_file("b.dat");
  write_resolution_file("inst.irf");
  Multi_File file;
  file.npatt = npatt_line(2, "1   1");
  // This value makes the run something other than a powder refinement, so the announced two
  // patterns are reduced to one after the reading.
  file.Cry = 2;
  // The first pattern is given settings that belong to a powder pattern, so that there is
  // something to clear.
  file.patterns = {Pattern_Lines{.Npr = 7, .Nba = 2, .Nex = 1, .Res = 1, .Ste = 1},
                   Pattern_Lines{.data_file = "b.dat"}};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Dimension_Limits.NPATT, 1);
  const Pattern_Flags_Type& s = Pattern_Slot(1);
  // The five were given as 7, 2, 1, 1 and 1, so any single one left in place makes the sum differ
  // from 0.
  EXPECT_EQ(s.Npr + s.Nba + s.Nex + s.Res + s.Ste, 0);
  // The arrays keep the extents of the file's two patterns.
  EXPECT_EQ(Pattern_Points.YC.extent(1), 2);
}

TEST_F(ControlFileLayout, ResolutionAndProfilePointsFileNames) {
  write_resolution_file("inst.irf");
  Single_File file;
  file.flags.Res = 1;
  // The name follows a comment line and is indented; the comment has to be skipped and the blanks
  // dropped for the name to come out as "inst.irf".
  file.after_flags = {"! Resolution file for Pattern#   1", "   inst.irf"};
  file.output.Ioc = 0;
  // With -2 the name of the profile-points file is read from a line after the output flags, while
  // -1 names it after the run, as the last case of the forced settings shows.
  file.output.Ipr = -2;
  file.after_output = {"!Profile points", "  sa_points.spr"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  EXPECT_EQ(at1(Resolution_File_Names, 1), "inst.irf");
  EXPECT_EQ(at1(Spr_File_Names, 1), "sa_points.spr");
  // Ioc was given as 0 and is raised to 1, here in a run without any annealing.
  EXPECT_EQ(Pattern_Slot(1).Ioc, 1);
}

}  // namespace
