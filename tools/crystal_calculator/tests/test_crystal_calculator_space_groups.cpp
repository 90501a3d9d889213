// The options of the Space Groups menu, each run as a dialogue with a
// script of answers: published group data, the layouts, the generator entry
// and the library's failures shown as results.
#include <gtest/gtest.h>

#include <set>

#include "appended_symbols.h"
#include "crystal_calculator_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_symmetry_tables.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;
using tool_tests::Scratch_Directory;

// ------------------------------------------------------------- option 6

TEST(LaueClassAndPointGroup, PublishedClassesStoredAndDerived) {
  struct Case {
    std::string group;
    std::string laue;
    std::string point_group;
  };
  // Laue classes and point groups of International Tables, in the library's
  // notation (-3m1 for the Laue class of R -3 m on hexagonal axes).
  const Case cases[] = {
      {"P 21/c", "2/m", "2/m"},    {"P n m a", "mmm", "mmm"},  {"F m -3 m", "m-3m", "m-3m"},
      {"F d -3 m:2", "m-3m", "m-3m"}, {"R -3 m", "-3m1", "-3m"}, {"P 6/m m m", "6/mmm", "6/mmm"},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Laue_Class_And_Point_Group, {c.group, "", ""});
    const std::string result = line_after(out, "   ====");
    EXPECT_EQ(result, cc::laue_result_line(c.laue, c.point_group, c.laue, c.point_group)) << c.group;
    EXPECT_EQ(result.size(), 59u) << c.group;
  }
  EXPECT_EQ(cc::laue_result_line("2/m", "2/m", "m-3m", "-3m"),
            "      2/m            2/m               m-3m           -3m  ");
}

TEST(LaueClassAndPointGroup, BadGroupShowsTheMessageAndAsksAgain) {
  const std::string out = run_dialogue(cc::Laue_Class_And_Point_Group, {"231", "", ""});
  EXPECT_TRUE(tool_tests::has_line(out, " Space Group (HM/Hall/Num):  Number of Space Group out of limits")) << out;
  EXPECT_EQ(count_lines(out, "     Determination of the Laue class and Point Group "), 2);
  // A blank answer leaves at once, without a pause.
  EXPECT_EQ(pauses(run_dialogue(cc::Laue_Class_And_Point_Group, {""})), 0);
}

// ------------------------------------------------------- options 3 and 4

// The published Hall symbols of table generators; for typed generators of
// settings the table does not hold (the four-fold along x, P 63 2 2 with the
// origin at (1/3,0,0), as cctbx gives their generators) a symbol that gives
// the operators again; for a group that no Hall symbol writes (its lattice
// centred by (1/3,0,0)) the library's message instead of a symbol.
TEST(HallSymbolFromGenerators, TableGeneratorsGiveThePublishedHallSymbols) {
  struct Case {
    std::vector<std::string> answers;
    std::string hall;  // empty: no Hall symbol
  };
  const Case cases[] = {
      {{"y", "14", ""}, "-P 2ybc"},
      {{"y", "62", ""}, "-P 2ac 2n"},
      {{"y", "166", ""}, "-R 3 2\""},
      {{"y", "225", ""}, "-F 4 2 3"},
      {{"n", "2", "x+1/2,-y+1/2,-z", "x+3/4,z+3/4,-y+3/4", ""}, " P 4xbd"},
      {{"n", "2", "x-y,x+1/3,z+1/2", "-y+2/3,-x+2/3,-z+1/2", ""}, " P 6bc 2n (2 0 0)"},
      {{"n", "2", "x+1/3,y,z", "-x,-y,z", ""}, ""},
      // Screw axes along a and b: the screw digit right after the order,
      // then the axis, as Hall's notation is read.
      {{"n", "1", "x+1/3,-z,y-z", ""}, " P 31x"},
      {{"n", "1", "x+2/3,-z,y-z", ""}, " P 32x"},
      {{"n", "1", "z,y+3/4,-x", ""}, " P 43y"},
      {{"n", "1", "x+1/6,y-z,y", ""}, " P 61x"},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Hall_Symbol_From_Generators, c.answers);
    if (c.hall.empty()) {
      EXPECT_NE(out.find(":  The group has no Hall symbol on these axes\n"), std::string::npos) << out;
      EXPECT_EQ(out.find("Calculated Hall Symbol"), std::string::npos) << out;
    } else {
      // The whole symbol, in a field of at least 16 characters.
      const std::string shown = tlvr::text::pad_to(c.hall, std::max<std::size_t>(c.hall.size(), 16));
      EXPECT_TRUE(tool_tests::has_line(out, "   Calculated Hall Symbol : " + shown)) << out;
    }
    EXPECT_EQ(pauses(out), 1) << c.answers[1];  // then back in the menu
  }
}

// The operator texts of a listing of option 2 (" => SYMM(  i): text"), as
// a set.
std::set<std::string> listed_operators(const std::string& out) {
  const std::vector<std::string> ops = printed_operators(out);
  return {ops.begin(), ops.end()};
}

// Generators typed as users type them: the symbol printed for their group
// reads as one group in the library and in other readers of Hall symbols
// (no face diagonal after an axis other than z, an axis written where Hall's
// rules give none), is printed whole, and typed back into the "HM/Hall/Num"
// field of option 2 lists the operators option 3 builds from the same
// generators. Groups no such symbol writes say " The group has no Hall
// symbol on these axes", for their generators are right.
TEST(HallSymbolFromGenerators, PrintedSymbolsTypedBackListTheGroupOfTheGenerators) {
  struct Case {
    std::vector<std::string> generators;
    int multiplicity;
    bool has_symbol;
  };
  const Case cases[] = {
      // A -2xc 2'vw as it was printed: its two-fold is a face diagonal of x.
      {{"x,y+1/2,z+1/2", "-x,-z+1/4,-y+1/4", "-x,y,z+1/2"}, 8, false},
      // I a -3 d with a shifted origin.
      {{"-z+11/12,y+1/4,x+7/12", "z-1/3,-x+1/2,y-1/3"}, 96, true},
      // I 41/a m d on the axes b, c, a with the origin at (5/12,1/4,1/12):
      // a symbol longer than 16 characters.
      {{"z+5/12,y+1/4,-x+1/12", "-x+1/2,-y+1/12,z", "-x+1/2,-y+1/12,-z+1/6"}, 32, true},
      // A four-fold makes the centring (0,1/2,0) of the translation (1/2,0,0).
      {{"-y,x,z", "x+1/2,y,z"}, 16, false},
      {{"-y,x,z", "x+1/2,y,z", "x,y+1/2,z"}, 16, false},
      // A translation of 4/3 is one of 1/3.
      {{"-y,x-y,z+4/3", "y,x,-z"}, 6, true},
      // A two-fold of determinant 1 in a setting with coefficients up to 3.
      {{"x-2y+2z+1/2,2x-3y+2z+1/2,2x-2y+z"}, 2, false},
      // Thirds written to three decimals.
      {{"x-y,x,z+0.333", "-y,-x,-z+0.667"}, 12, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answers = {"n", std::to_string(c.generators.size())};
    answers.insert(answers.end(), c.generators.begin(), c.generators.end());
    answers.push_back("");
    const std::string report = run_dialogue(cc::Group_From_Generators, answers);
    EXPECT_TRUE(tool_tests::has_line(report, " =>   General multiplicity:" + tlvr::fortran_io::fmt("(I4)", c.multiplicity)))
        << report;
    const std::string out = run_dialogue(cc::Hall_Symbol_From_Generators, answers);
    const std::size_t at = out.find("   Calculated Hall Symbol : ");
    if (!c.has_symbol) {
      EXPECT_EQ(at, std::string::npos) << out;
      EXPECT_NE(out.find(":  The group has no Hall symbol on these axes\n"), std::string::npos) << out;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t from = at + 28;
    const std::string symbol(tlvr::text::trimmed(out.substr(from, out.find('\n', from) - from)));
    // Operators of the generators, by the library, and of the symbol typed
    // back.
    cc::cs::Group_Symmetry_Type g;
    cc::cs::set_spacegroup(" ", g, c.generators, static_cast<int>(c.generators.size()), "GEN");
    std::set<std::string> expected(g.SymopSymb.begin(), g.SymopSymb.end());
    const std::string listing = run_dialogue(cc::List_Symmetry_Operators, {symbol, "S", ""});
    const std::set<std::string> listed = listed_operators(listing);
    EXPECT_EQ(listed.size(), expected.size()) << symbol;
    for (const std::string& op : expected) EXPECT_EQ(listed.count(op), 1u) << symbol << ": " << op;
  }
}

// Hall symbols as the program prints them, typed into the "HM/Hall/Num"
// field, read as Hall symbols; an origin shift written as x,y,z is read as
// the same shift in twelfths, another change of basis refused saying so.
TEST(SpaceGroupInformation, HallSymbolsAsPrintedReadAsHallSymbols) {
  struct Case {
    std::string typed;
    std::string same_as;  // a Hall symbol of the same group, or empty when refused
  };
  const Case cases[] = {
      {" P -4c 2", "P -4c 2"},
      {"P 61 2 (x,y,z+5/12)", "P 61 2 (0 0 5)"},
      {" I 4yav 2av -1av (0 -1 1)", "I 4yav 2av -1av (0 -1 1)"},
      {"P 61 2 (y,x,z)", ""},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::List_Symmetry_Operators, {c.typed, "S", "", ""});
    if (c.same_as.empty()) {
      EXPECT_NE(out.find("The change of basis (Y,X,Z) is no origin shift"),
                std::string::npos)
          << out;
      continue;
    }
    cc::cs::Group_Symmetry_Type g;
    cc::cs::set_spacegroup(c.same_as, g, {}, std::nullopt, "HAL");
    ASSERT_FALSE(cc::cs::symm_error) << c.same_as;
    EXPECT_EQ(listed_operators(out), std::set<std::string>(g.SymopSymb.begin(), g.SymopSymb.end())) << c.typed << out;
  }
  // As a Hermann-Mauguin symbol, P -4 c 2 is another group.
  EXPECT_NE(listed_operators(run_dialogue(cc::List_Symmetry_Operators, {"P -4 c 2", "S", ""})),
            listed_operators(run_dialogue(cc::List_Symmetry_Operators, {" P -4c 2", "S", ""})));
}

TEST(GroupFromGenerators, TypedGeneratorsOfP21cGiveFourOperators) {
  const std::string out = run_dialogue(cc::Group_From_Generators, {"n", "2", "-x,y+1/2,-z+1/2", "-x,-y,-z", ""});
  EXPECT_TRUE(tool_tests::has_line(out, " =>   General multiplicity:   4")) << out;
  EXPECT_TRUE(tool_tests::has_line(out, " => Hermann-Mauguin Symbol: P 1 21/c 1")) << out;
  EXPECT_EQ(pauses(out), 1);
  // A generator that is no operator: the library's message, and a new pass
  // that a count of 0 leaves.
  const std::string bad = run_dialogue(cc::Group_From_Generators, {"n", "1", "x,y", "", "n", "0"});
  EXPECT_EQ(count_lines(bad, "     Space Group from Generators (Jones Faithful representation)"), 2) << bad;
  EXPECT_EQ(pauses(bad), 1);
}

// The report counts the centring vectors it lists: a lattice no letter
// names (centred by (1/3,0,0), or by (1/2,0,0) which a four-fold makes
// three vectors of) as the C and I lattices.
TEST(GroupFromGenerators, CentringVectorsAreCountedAsListed) {
  struct Case {
    std::vector<std::string> generators;
    std::string count_line;
    int listed;
  };
  const Case cases[] = {
      {{"x+1/3,y,z"}, " => Non-conventional Centring vectors:  2", 2},
      {{"-y,x,z", "x+1/2,y,z"}, " => Non-conventional Centring vectors:  3", 3},
      {{"-x,-y,z", "x+1/2,y+1/2,z"}, " => Centring vectors:  1", 1},
      {{"-x,-y,z", "x+1/2,y+1/2,z+1/2"}, " => Centring vectors:  1", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answers = {"n", std::to_string(c.generators.size())};
    answers.insert(answers.end(), c.generators.begin(), c.generators.end());
    answers.push_back("");
    const std::string out = run_dialogue(cc::Group_From_Generators, answers);
    EXPECT_TRUE(tool_tests::has_line(out, c.count_line)) << out;
    EXPECT_EQ(occurrences(out, " => Latt("), c.listed) << out;
  }
}

// ------------------------------------------------------- generator entry

TEST(GeneratorEntry, TableByNumberOrSymbolAndTheTablesMessage) {
  const std::vector<std::string> group_14 = {"  => Generator #  1:  -x,y+1/2,-z+1/2              ",
                                             "  => Generator #  2:  -x,-y,-z                     "};
  for (const std::string symbol : {"14", "P 21/c", "p 21/c"}) {
    const std::string out = run_dialogue(cc::Hall_Symbol_From_Generators, {"y", symbol, ""});
    EXPECT_EQ(occurrences(out, "  => Generator #"), 2) << symbol;
    EXPECT_NE(out.find(group_14[0] + "\n" + group_14[1] + "\n"), std::string::npos) << out;
  }
  // The compact symbol is not a row of the generator table.
  const std::string out = run_dialogue(cc::Hall_Symbol_From_Generators, {"y", "P21/c", "", "n", "0"});
  const std::string message = " => " + tlvr::text::pad_to(" Error in the symbol or number of the space group", 150);
  EXPECT_EQ(message.size(), 154u);
  EXPECT_NE(out.find(message + "\n  \n \n" + pause_line), std::string::npos) << out;
}

TEST(GeneratorEntry, CountQuestion) {
  // Empty lines wait on; a word or a negative number asks again; above 10
  // is 10, and the tenth prompt shows its two digits.
  std::vector<std::string> answers = {"n", "", "two", "-1", "12"};
  for (int i = 0; i < 10; ++i) answers.push_back("x,y,z");
  answers.push_back("");
  const std::string out = run_dialogue(cc::Hall_Symbol_From_Generators, answers);
  EXPECT_EQ(occurrences(out, " Give the number of generators (max 10): "), 3) << out;
  EXPECT_NE(out.find(" -> Give the generator number 10: "), std::string::npos);
  EXPECT_EQ(out.find(" -> Give the generator number 11: "), std::string::npos);
  // A count of 0 leaves at once, without a pause.
  EXPECT_EQ(pauses(run_dialogue(cc::Group_From_Generators, {"n", "0"})), 0);
}

TEST(GeneratorEntry, TableListsAreCutAtEverySemicolon) {
  const auto pieces = cc::split_generator_list(" x,y,z; -x,-y,z;-x,y,-z   ");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], tlvr::text::pad_to(" x,y,z", 30));
  EXPECT_EQ(pieces[1], tlvr::text::pad_to(" -x,-y,z", 30));
  EXPECT_EQ(pieces[2], tlvr::text::pad_to("-x,y,-z", 30));
  EXPECT_EQ(cc::generator_line(1, " -x,-y,-z"), "  => Generator #  1:  -x,-y,-z                     ");
}

// ------------------------------------------------------------- option 5

TEST(CompareTwoGroups, SecondGroupFromTheSettingsTable) {
  tlvr::symmetry_tables::set_spgr_info();
  struct Case {
    std::string text;
    std::string symbol;
    std::string mode;
  };
  const Case cases[] = {
      {"14", "P 1 21/C 1", "HMS"},   {"p 1 21/c 1", "P 1 21/C 1", "HMS"}, {"P N N N:1", "P 2 2 -1n", "HAL"},
      {"-p 2ybc", "-P 2ybc", "HAL"}, {"14 15", "", ""},                  {"P 21/c x", "", ""},
  };
  for (const Case& c : cases) {
    const cc::Table_Group named = cc::table_group_of(tlvr::text::pad_to(c.text, 80));
    EXPECT_EQ(named.symbol, c.symbol) << c.text;
    EXPECT_EQ(named.mode, c.mode) << c.text;
  }
}

TEST(CompareTwoGroups, Verdicts) {
  struct Case {
    std::vector<std::string> answers;
    std::string verdict;  // "" for none
  };
  const Case cases[] = {
      {{"2", "y", "14", "P 21/c", ""}, "   These Space Groups are EQUAL"},
      {{"2", "y", "14", "13", ""}, "   These Space Groups are NOT EQUAL"},
      {{"2", "n", "3", "-x,-y,z", "-x,y,-z", "-x+1/2,-y+1/2,-z+1/2", "P N N N:1", ""}, "   These Space Groups are EQUAL"},
      {{"1", "y", "14", "y", "P 1 21/c 1", ""}, ""},  // not the short symbol of the generator table
      {{"1", "y", "62", "n", "3", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "-x,-y,-z", ""}, "   These Space Groups are EQUAL"},
      {{"2", "y", "14", "14 15"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answers = c.answers;
    answers.push_back("");
    const std::string out = run_dialogue(cc::Compare_Two_Groups, answers);
    if (c.verdict.empty()) {
      EXPECT_EQ(out.find("These Space Groups"), std::string::npos) << out;
    } else {
      EXPECT_TRUE(tool_tests::has_line(out, c.verdict)) << out;
    }
  }
  // Two numbers name no row: the screen again, without a message or pause.
  const std::string out = run_dialogue(cc::Compare_Two_Groups, {"2", "y", "14", "14 15", ""});
  EXPECT_EQ(count_lines(out, "       Comparison of Two Space Groups"), 2);
  EXPECT_EQ(pauses(out), 0);
  EXPECT_NE(run_dialogue(cc::Compare_Two_Groups, {"3", ""}).find(" OPTION:   Wrong Option\n"), std::string::npos);
}

// ------------------------------------------------------------- option 9

TEST(NonstandardGroups, GeneratorLineIsCutAtSemicolons) {
  struct Case {
    std::string line;
    std::size_t count;
  };
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += (i ? ";" : "") + std::string("x,y,z");
  const Case cases[] = {
      {"-x,-y,z;-x,y,-z", 2}, {"-x,-y,z;-x,y,-z;", 2}, {"-x,-y,z;-x,y,-z;   ", 2}, {eleven, 10}, {"x,y,z", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(cc::split_generator_line(c.line).size(), c.count) << c.line;
  EXPECT_EQ(cc::split_generator_line("-x,-y,z ; x,y,-z ")[1], " x,y,-z");
}

TEST(NonstandardGroups, IdentitySettingEndsAfterTheReport) {
  for (const std::string setting : {"", " a, b, c ; 0,0,0"}) {
    const std::string out = run_dialogue(cc::Nonstandard_Group_From_Generators, {"-x,-y,z;-x,y,-z", "", setting, ""});
    EXPECT_EQ(pauses(out), 2) << setting;
    EXPECT_EQ(out.find(" => Setting: "), std::string::npos) << setting;
  }
  // An origin shift makes it another setting.
  const std::string shifted =
      run_dialogue(cc::Nonstandard_Group_From_Generators, {"-x,-y,z;-x,y,-z", "", "a,b,c;0,0,0.5", ""});
  EXPECT_NE(shifted.find(" => Setting: a'=a, b'=b, c'=c  -> Origin: (0,0,1/2)"), std::string::npos) << shifted;
}

TEST(NonstandardGroups, CentredNewCellListsItsCentringVector) {
  const std::string out =
      run_dialogue(cc::Nonstandard_Group_From_Generators, {"-x,-y,z;-x,y,-z", "", "a-b,a+b,c;0,0,0", ""});
  EXPECT_TRUE(tool_tests::has_line(out, "   Lattice centring vector #   1   (1/2,1/2,0)")) << out;
  EXPECT_EQ(count_lines_starting(out, "SymmOp"), 8);
  EXPECT_TRUE(tool_tests::has_line(out, cc::nonstandard_operator_line(5, "x+1/2,y+1/2,z", "t (1/2,1/2,0)")));
  // Columns: "SymmOp" 1-6, the number 7-10, ":" 11, the text from 14, the
  // symbol from 62.
  const std::string line = cc::nonstandard_operator_line(12, "-x,-y,z", "2 0,0,z");
  EXPECT_EQ(line, "SymmOp  12:  -x,-y,z" + std::string(41, ' ') + "Symbol: 2 0,0,z");
  EXPECT_EQ(line.find("Symbol: "), 61u);
}

TEST(NonstandardGroups, FailuresShowTheirMessages) {
  struct Case {
    std::vector<std::string> answers;
    std::string message;
  };
  const Case cases[] = {
      {{"2x,y,z", ""}, "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      {{"-x,-y,z", "", "a,b;0,0,0", ""}, " Bad matrix setting...: "},
      {{"-x,-y,z", "", "a,a,c;0,0,0", ""}, "Inversion Matrix Failed on: Setting_Change_NonConv"},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Nonstandard_Group_From_Generators, c.answers);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // After the message a new pass asks for generators again.
    EXPECT_EQ(count_lines(out, "                Generation of Non-standard Space Groups     "), 2) << out;
  }
}

// ------------------------------------------------------------- option 8

TEST(ConvertOperatorNotations, FourConversionsEachFromTheGivenGroup) {
  const std::string out = run_dialogue(cc::Convert_Operator_Notations, {"P 21/c", "", "", "", "", ""});
  EXPECT_EQ(pauses(out), 5);
  std::size_t at = 0;
  for (const std::string code : {"ML", "KO", "ZA", "BC"}) {
    at = out.find("\n  IT -> " + code + "\n", at);
    ASSERT_NE(at, std::string::npos) << code;
    // The transformation shown is that of a conversion of the group as given.
    cc::cs::Group_Symmetry_Type fresh;
    cc::cs::set_spacegroup("P 21/c", fresh);
    std::string applied;
    std::string inverse;
    cc::cs::setting_change_conv("IT", code, fresh, applied, inverse);
    EXPECT_NE(out.find("             Applied Transformation: " + tlvr::text::pad_to(applied, 35), at), std::string::npos)
        << code;
  }
  EXPECT_EQ(pauses(run_dialogue(cc::Convert_Operator_Notations, {""})), 0);
}

TEST(ConvertOperatorNotations, GroupWithoutNumberShowsTheLibrarysMessage) {
  const std::string out = run_dialogue(cc::Convert_Operator_Notations, {"P 2x (0 0 3)", "", "", "", "", ""});
  EXPECT_EQ(count_lines(out, " Space Group Not Defined..."), 4) << out;
  EXPECT_EQ(out.find("Applied Transformation"), std::string::npos);
}

// ------------------------------------------------------------ option 10

TEST(GroupInNewBasis, FractionsAreReadAndLinesOfOtherValuesRefused) {
  // An origin written as fractions is the origin written as decimals.
  const std::string decimals = run_dialogue(cc::Group_In_New_Basis, {"75", "1 0 0", "0 1 0", "0 0 1", "0.25 0 0", ""});
  const std::string fractions = run_dialogue(cc::Group_In_New_Basis, {"75", "1 0 0", "0 1 0", "0 0 1", "1/4 0 0", ""});
  EXPECT_NE(decimals.find("-y+3/4,x+1/4,z"), std::string::npos) << decimals;
  EXPECT_EQ(fractions, decimals);
  // Fractions in the matrix: a' = a/2 is no lattice translation of P 1.
  const std::string half = run_dialogue(cc::Group_In_New_Basis, {"P 1", "1/2 0 0", "0 1 0", "0 0 1", "0 0 0", ""});
  EXPECT_NE(half.find("is no lattice translation of the group"), std::string::npos) << half;
  EXPECT_EQ(count_lines(half, "     Space Group in a new base and origin"), 2);
  // A line of other words, or of more or fewer than three values, is
  // refused naming it, and the option asks again.
  struct Case {
    std::vector<std::string> answers;
    std::string message;
  } cases[] = {
      {{"P 1", "1 0 0 1/2", "", ""}, " Row 1 of the P matrix: the line holds 4 values, not three"},
      {{"P 1", "1 0 0", "0 1", "", ""}, " Row 2 of the P matrix: the line holds 2 values, not three"},
      {{"P 1", "1 0 0", "0 1 0", "0 0 1", "a b c", "", ""}, " The new origin: 'a' is no number or fraction"},
      {{"P 1", "1 0 0", "0 1 0", "0 0 1", "1/0 0 0", "", ""}, " The new origin: '1/0' is no number or fraction"},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Group_In_New_Basis, c.answers);
    EXPECT_TRUE(tool_tests::has_line(out, c.message)) << out;
    EXPECT_EQ(out.find("General multiplicity"), std::string::npos) << out;
    EXPECT_EQ(count_lines(out, "     Space Group in a new base and origin"), 2) << out;
  }
  // Rotations that are not integral in the new basis: the library's message
  // instead of the report of an empty group.
  const std::string real = run_dialogue(cc::Group_In_New_Basis, {"P 4", "1 0 0", "0 2 0", "0 0 1", "0 0 0", ""});
  EXPECT_NE(real.find("\nNo copy was possible for SpgN to Spg\n"), std::string::npos) << real;
  EXPECT_EQ(real.find("Information on Space Group"), std::string::npos);
}

TEST(GroupInNewBasis, CentredCellOfP4) {
  const std::string out = run_dialogue(cc::Group_In_New_Basis, {"P 4", "1 1 0", "-1 1 0", "0 0 1", "0 0 0", ""});
  EXPECT_NE(out.find(" => Latt( 1): (1/2,1/2,0)"), std::string::npos) << out;
  EXPECT_NE(out.find(" =>   General multiplicity:   8"), std::string::npos);
}

// The Hall symbol of the group in its new basis, one the space-group
// question reads back as this group (not "From:" and the old one, which
// names none): P m m m with its origin at (1/4,0,0), P 41 2 2 on the axes
// c, a, b; none where no Hall symbol writes the group, as the question
// reads Hall symbols (a cell doubled along a, centred by (1/2,0,0); P 61 2 2
// on the axes b, c, a, whose two-folds about face diagonals of the b axis
// are read otherwise by other readers of Hall symbols).
TEST(GroupInNewBasis, TheHallSymbolPrintedIsOneTheProgramReadsBack) {
  struct Case {
    std::vector<std::string> answers;
    std::string hall;  // "" when none is printed, "*" for any
  };
  const Case cases[] = {
      {{"47", "1 0 0", "0 1 0", "0 0 1", "1/4 0 0", ""}, "P 2a 2 -1a"},
      {{"P 41 2 2", "0 1 0", "0 0 1", "1 0 0", "0 0 0", ""}, "*"},
      {{"47", "2 0 0", "0 1 0", "0 0 1", "0 0 0", ""}, ""},
      {{"P 61 2 2", "0 0 1", "1 0 0", "0 1 0", "0 0 0", ""}, ""},
  };
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Group_In_New_Basis, c.answers);
    const std::string label = " =>            Hall Symbol: ";
    const std::size_t at = out.find(label);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string printed(tlvr::text::stripped(out.substr(at + label.size(), out.find('\n', at) - at - label.size())));
    EXPECT_EQ(printed.find("From:"), std::string::npos) << out;
    if (c.hall.empty()) {
      EXPECT_EQ(printed, "") << out;
      continue;
    }
    if (c.hall != "*") {
      EXPECT_EQ(printed, c.hall) << out;
    }
    ASSERT_FALSE(printed.empty()) << out;
    const std::vector<std::string> ops = printed_operators(out);
    EXPECT_EQ(listed_operators(run_dialogue(cc::List_Symmetry_Operators, {printed, "S", ""})),
              std::set<std::string>(ops.begin(), ops.end()))
        << printed;
  }
}

// ------------------------------------------------------------- option 7

TEST(SymbolsOfOperators, TableByNumberOrSymbolAndParserMessages) {
  const std::string by_number = run_dialogue(cc::Symbols_Of_Operators, {"y", "14", "", "n", "0"});
  const std::string by_symbol = run_dialogue(cc::Symbols_Of_Operators, {"y", "p 21/c", "", "n", "0"});
  EXPECT_EQ(by_number.substr(by_number.find("  => Generator #")), by_symbol.substr(by_symbol.find("  => Generator #")));
  EXPECT_TRUE(tool_tests::has_line(by_number, "    Symbol:       -x,y+1/2,-z+1/2   2 (0,1/2,0) 0,y,1/4")) << by_number;
  EXPECT_TRUE(tool_tests::has_line(by_number, "    Symbol:       -x,-y,-z   -1 0,0,0"));
  const std::string rejected = run_dialogue(cc::Symbols_Of_Operators, {"n", "2", "q,y,z", "y,x,z", "", "n", "0"});
  EXPECT_TRUE(tool_tests::has_line(rejected, " Generator: 1     : " + tlvr::text::pad_to("q,y,z", 30)));
  EXPECT_EQ(line_after(rejected, " Generator: 1     : "), " Invalid character... q in operator string") << rejected;
  EXPECT_TRUE(tool_tests::has_line(rejected, "    Symbol:       y,x,z   m x,x,z"));
}

// ------------------------------------------------------------- option 2

TEST(ListSymmetryOperators, BufferOfTwoOperatorsPerLine) {
  cc::cs::Group_Symmetry_Type fm3m;
  cc::cs::set_spacegroup("F m -3 m", fm3m);
  const auto full = cc::operator_lines(fm3m);
  ASSERT_EQ(full.size(), 96u);
  for (const std::string& line : full) EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(full[0].substr(0, 39), tlvr::text::pad_to(" => SYMM(  1): x,y,z", 39));
  EXPECT_EQ(full[0].substr(39, 12), " => SYMM(  2");
  EXPECT_EQ(full[95].substr(39, 12), " => SYMM(192");

  cc::cs::Group_Symmetry_Type p1;
  cc::cs::set_spacegroup("P 1", p1);
  const auto single = cc::operator_lines(p1);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], tlvr::text::pad_to(" => SYMM(  1): x,y,z", 80));
}

TEST(ListSymmetryOperators, ScreenOrFile) {
  Scratch_Directory dir("cc_symoper");
  const std::string listing_head = " Full list of Symmetry Operators for space group: ";
  // An empty answer lists on the screen and pauses.
  const auto screen = run_calculator(space_group_script("2", {"P 1", "", ""}), dir.path);
  EXPECT_NE(screen.output.find(listing_head + "P 1\n"), std::string::npos);
  EXPECT_NE(screen.output.find(" => SYMM(  1): x,y,z" + std::string(60, ' ') + "\n \n" + pause_line), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "symoper.dat"));
  // "f" writes the file and returns at once; a second listing replaces it.
  const auto first = run_calculator(space_group_script("2", {"F m -3 m", "f", "2", "P 1", "F"}), dir.path);
  EXPECT_EQ(pauses(first.output), 0);
  EXPECT_EQ(first.output.find(listing_head), std::string::npos);
  const std::string file = tool_tests::file_text(dir / "symoper.dat");
  EXPECT_EQ(file, listing_head + "P 1\n" + std::string(" ") + std::string(60, '=') +
                      "\n General Multiplicity:    1\n\n" + tlvr::text::pad_to(" => SYMM(  1): x,y,z", 80) + "\n");
  // A file that cannot be written: a line naming it and the pause, nothing
  // else.
  Scratch_Directory blocked("cc_symoper_blocked");
  std::filesystem::create_directory(blocked / "symoper.dat");
  const auto refused = run_calculator(space_group_script("2", {"P 1", "F", ""}), blocked.path);
  EXPECT_NE(refused.output.find("F)?  The file symoper.dat cannot be opened for writing\n \n" + pause_line),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find(listing_head), std::string::npos);
}

}  // namespace

// ------------------------------------------------- groups as users name them

namespace {

TEST(SpaceGroupInformation, GroupsByNumberOrInOtherSettingsListTheirSpecialPositions) {
  for (const std::string group : {"14", "P 1 21/n 1", "C 1 2/c 1", "P b n m", "-P 2ybc", "C m c e"}) {
    const std::string out = run_dialogue(cc::Space_Group_Information, {group, "", ""});
    EXPECT_NE(out.find(" => Special Wyckoff Positions for "), std::string::npos) << group << out;
  }
  // 4a of P 1 21/n 1, a centre of symmetry: two points, the origin first.
  const std::string n = run_dialogue(cc::Space_Group_Information, {"P 1 21/n 1", "", ""});
  EXPECT_NE(n.find("0,0,0"), std::string::npos) << n;
}

TEST(SpaceGroupInformation, SymbolsThatNameNoGroupSayWhatIsWrong) {
  const std::string out = run_dialogue(cc::Space_Group_Information, {"xyz", "", "P 4 3 2 1", "", ""});
  EXPECT_NE(out.find("The symbol 'xyz' is no group number, table symbol or Hall symbol: a Hall symbol begins with P"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("The symbol 'P 4 3 2 1' is no group number, table symbol or Hall symbol: as a Hall symbol its "
                     "rotations generate no space group"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("IBRAVL"), std::string::npos);
}

// Every symbol of the table with a word, a remark or a "!" appended, typed
// at the space-group question: its page gives no remarks, so each is
// refused saying why (a text that is itself a symbol of the table aside),
// and the question is asked again; no group is reported for it.
TEST(SpaceGroupInformation, ASymbolWithAWordAfterItIsRefused) {
  int refused = 0;
  for (const auto& c : tlvr::test_support::appended_symbols()) {
    if (c.whole_is_a_symbol) continue;
    const std::string out = run_dialogue(cc::Space_Group_Information, {c.text, ""});
    EXPECT_EQ(out.find(" =>            Hall Symbol: "), std::string::npos) << c.text << out;
    EXPECT_NE(out.find("is no group number, table symbol or Hall symbol"), std::string::npos) << c.text << out;
    ++refused;
  }
  EXPECT_GT(refused, 6000);
  // The published cases: none is read as an inversion off the origin.
  for (const char* typed : {"P -1 remark", "P -1 dark", "C -1 d", "P 2 2 -1n a"}) {
    const std::string out = run_dialogue(cc::Space_Group_Information, {typed, ""});
    EXPECT_EQ(out.find("-x+1/2"), std::string::npos) << typed << out;
  }
}

TEST(GroupInNewBasis, ARowOfAHugeNumberIsRefusedAtOnce) {
  const std::string out =
      run_dialogue(cc::Group_In_New_Basis, {"P 21/c", "99999999 0 0", "0 1 0", "0 0 1", "0 0 0", ""});
  EXPECT_NE(out.find("would hold more lattice translations than the 192 held"), std::string::npos) << out;
}

}  // namespace
