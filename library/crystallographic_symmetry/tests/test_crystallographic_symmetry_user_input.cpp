// Groups as users name them today: the double-glide symbols, numbers and
// settings the Wyckoff table does not key (their special positions carried
// from a keyed setting), symbols that name no group with a message saying
// why, generators whose translations no space group has, and a setting
// change to a cell far too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

// The operator texts of a group, as a set.
std::set<std::string> operator_set(const Group_Symmetry_Type& g) {
  std::set<std::string> s;
  for (int k = 0; k < g.Multiplicity; ++k) s.insert(std::string(tlvr::text::trimmed(g.SymopSymb[k])));
  return s;
}

// A symbol as written and its tabulated form give the same group and
// operators.
struct Spelling_Case {
  std::string written;
  std::string tabulated;
  int number;
};

void expect_the_tabulated_group(const std::vector<Spelling_Case>& cases) {
  for (const Spelling_Case& c : cases) {
    Group_Symmetry_Type written, tabulated;
    set_spacegroup(c.written, written);
    ASSERT_FALSE(symm_error) << c.written << ": " << symm_error_text;
    set_spacegroup(c.tabulated, tabulated);
    ASSERT_FALSE(symm_error) << c.tabulated << ": " << symm_error_text;
    EXPECT_EQ(written.Spg_Number, c.number) << c.written;
    EXPECT_EQ(operator_set(written), operator_set(tabulated)) << c.written;
  }
}

TEST(GroupsAsWrittenToday, DoubleGlideSymbolsAreTheTablesSymbols) {
  expect_the_tabulated_group({{"C m c e", "C m c a", 64},     {"C m m e", "C m m a", 67},
                                   {"C c c e", "C c c a", 68},     {"A e m 2", "A b m 2", 39},
                                   {"A e a 2", "A b a 2", 41},     {"Cmce", "C m c a", 64},
                                   {"C c c e:1", "C c c a:1", 68}, {"B m e b", "B m a b", 64},
                                   {"B b m b", "B a m b", 66}});
  // B b m b: the mirror normal to a carries the glide b/2 of its symbol.
  Group_Symmetry_Type g;
  set_spacegroup("B b m b", g);
  ASSERT_FALSE(symm_error);
  EXPECT_TRUE(operator_set(g).count("-x,y+1/2,z") == 1 || operator_set(g).count("-x,y+1/2,z+1/2") == 1)
      << tlvr::text::trimmed(g.Hall_Symbol);
}

TEST(GroupsAsWrittenToday, SymbolsThatNameNoGroupSayWhy) {
  struct Case {
    std::string text;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"xyz", "begins with P, A, B, C, I, R or F"},
      {"P 4 3 2 1", "its rotations generate no space group"},
      {"C m c q", "no group number, table symbol or Hall symbol"},
      // A lattice letter alone is neither kind of symbol: "P 1" is group 1.
      {"P", "a lattice letter alone names no group"},
      {"-P", "a lattice letter alone names no group"},
      {"F", "a lattice letter alone names no group"},
      {"i", "a lattice letter alone names no group"},
      {"R", "a lattice letter alone names no group"},
  };
  for (const Case& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.text, g);
    ASSERT_TRUE(symm_error) << c.text;
    EXPECT_NE(symm_error_text.find("'" + c.text + "'"), std::string::npos) << symm_error_text;
    EXPECT_NE(symm_error_text.find(c.says), std::string::npos) << symm_error_text;
    EXPECT_EQ(symm_error_text.find("IBRAVL"), std::string::npos) << symm_error_text;
    EXPECT_EQ(g.Multiplicity, 0);
  }
}

// Symbols with a character that no Hermann-Mauguin or Hall symbol uses were
// read as Hall symbols with that character passed over ("P 63/q" ran as
// P 63): each is refused with the symbol and what was not understood.
TEST(GroupsAsWrittenToday, MistypedSymbolsAreRefusedWithWhatWasNotUnderstood) {
  struct Case {
    std::string text;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"P 63/q", "no space-group symbol has the character 'q'"},
      {"p 21/k", "no space-group symbol has the character 'k'"},
      {"F d -3 l", "no space-group symbol has the character 'l'"},
      {"P 4/n;m m", "no space-group symbol has the character ';'"},
      {"I 41/a m g", "no space-group symbol has the character 'g'"},
      {"P 6\xE2\x82\x83/m", "no space-group symbol has the character '\xE2\x82\x83'"},  // a subscript 3
      {"P 63/m m m", "as a Hall symbol the character '/' is not understood"},
      {"PX 2", "as a Hall symbol the character 'X' is not understood"},
      {"P 2 (0 0 t)", "no space-group symbol has the character 't'"},
      {"P 2 (0 0 x)", "as a Hall symbol the character 'X' is not understood"},
  };
  for (const Case& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.text, g);
    ASSERT_TRUE(symm_error) << c.text << " was built as " << g.HM_Symbol << " (" << g.Spg_Number << ")";
    EXPECT_NE(symm_error_text.find(" The symbol '" + c.text + "' is no group number, table symbol or Hall symbol: "),
              std::string::npos)
        << symm_error_text;
    EXPECT_NE(symm_error_text.find(c.says), std::string::npos) << c.text << ": " << symm_error_text;
    EXPECT_EQ(g.Multiplicity, 0) << c.text;
  }
  // The same characters in a Hall symbol asked for as one.
  Group_Symmetry_Type g;
  set_spacegroup("-P 2ybc/q", g, {}, std::nullopt, "HAL");
  ASSERT_TRUE(symm_error);
  EXPECT_EQ(tlvr::text::stripped(symm_error_text), "The character / of the Hall symbol is not understood");
}

// Symbols as structure files and users write them: any case, blanks or
// none, subscripts in parentheses or after an underscore, bars after their
// digit, origin and axes suffixes, long monoclinic and full orthorhombic
// forms, double glides and Hall symbols; each gives the operators of the
// tabulated symbol.
TEST(GroupsAsWrittenToday, SymbolsAsFilesWriteThemGiveTheirGroup) {
  expect_the_tabulated_group({
      {"p 63/m", "P 63/m", 176},          {"P63/m", "P 63/m", 176},
      {"P 6_3/m", "P 63/m", 176},         {"P 6(3)/m m c", "P 63/m m c", 194},
      {"P 2_1/c", "P 21/c", 14},          {"P 1 21/c 1", "P 21/c", 14},
      {"P 1 2_1/n 1", "P 1 21/n 1", 14},  {"P 21/b 21/c 21/a", "P b c a", 61},
      {"P 2_1 2_1 2_1", "P 21 21 21", 19}, {"Fm3-m", "F m -3 m", 225},
      {"F m 3 m", "F m -3 m", 225},       {"R 3- m:H", "R -3 m", 166},
      {"R -3 m:R", "R -3 m:R", 166},      {"r -3 m:r", "R -3 m:R", 166},
      {"I a 3-", "I a -3", 206},          {"F d -3 m:1", "F d -3 m:1", 227},
      {"Fd-3m:2", "F d -3 m", 227},       {"F d 3 m", "F d -3 m", 227},
      {"I 41/a m d:2", "I 41/a m d", 141}, {"C m c e", "C m c a", 64},
      {"-P 2ybc", "P 21/c", 14},          {"P 31 2c (0 0 1)", "P 31 1 2", 151},
  });
}

// The Hall symbol of every setting, as the report writes it, typed where a
// number, a Hermann-Mauguin or a Hall symbol is read, gives that setting's
// operators: the three c-unique symbols that are also the Hermann-Mauguin
// symbols of b-unique settings have their axis written.
TEST(GroupsAsWrittenToday, HallSymbolsAsWrittenReadBackAsTheirSetting) {
  Group_Symmetry_Type g;
  set_spacegroup("P 1", g);
  const auto& table = tlvr::symmetry_tables::spgr_info;
  ASSERT_EQ(table.size(), 612u);
  int changed = 0;
  for (const auto& row : table) {
    Group_Symmetry_Type as_hall, typed;
    set_spacegroup(row.hall_symbol, as_hall, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << row.hall_symbol << ": " << symm_error_text;
    const std::string written = unambiguous_hall_symbol(row.hall_symbol);
    changed += written != std::string(tlvr::text::trimmed(row.hall_symbol));
    set_spacegroup(written, typed);
    ASSERT_FALSE(symm_error) << written << ": " << symm_error_text;
    EXPECT_EQ(operator_set(typed), operator_set(as_hall)) << row.hm_symbol << " written " << written;
  }
  EXPECT_EQ(changed, 3);
  struct Case {
    std::string hall, written;
  };
  const Case cases[] = {
      {"P 2", "P 2z"},          {" A 2", " A 2z"},        {"I 2", "I 2z"},
      {"P 2y", "P 2y"},         {"-P 2ybc", "-P 2ybc"},   {" P 2 (0 0 1)", " P 2 (0 0 1)"},
      {"From: P 2", "From: P 2"}, {"", ""},             {"unknown", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(unambiguous_hall_symbol(c.hall), c.written) << c.hall;
  // The report writes it so.
  set_spacegroup("P 1 1 2", g);
  tlvr::fortran_io::Unit_Redirect out(6);
  write_spacegroup(g, 6);
  EXPECT_NE(out.output().find(" =>            Hall Symbol: P 2z\n"), std::string::npos) << out.output();
}

// Every special position listed lies on a site of the multiplicity the
// listing gives it, and the orbit texts are distinct.
void expect_sound_positions(const Group_Symmetry_Type& g, const std::string& name) {
  for (int k = 0; k < g.Wyckoff_Set.Num_Orbits; ++k) {
    const Wyckoff_Orbit_Type& orbit = g.Wyckoff_Set.Orbits[k];
    // A point of the representative: its free parameters set to values no
    // special position has.
    Mat3<int> a{};
    Vec3<float> t{};
    read_xsym(orbit.Point_Texts[0], 1, a, t, false);
    const Vec3<float> free{0.1173f, 0.2291f, 0.3317f};
    Vec3<float> x{};
    for (int i = 0; i < 3; ++i) x[i] = t[i] + a[i][0] * free[0] + a[i][1] * free[1] + a[i][2] * free[2];
    EXPECT_EQ(get_multip_pos(x, g), orbit.Orbit_Mult) << name << " position " << k + 1 << " " << orbit.Point_Texts[0];
    std::set<std::string> texts(orbit.Point_Texts.begin(), orbit.Point_Texts.begin() + orbit.Num_Points);
    EXPECT_EQ(static_cast<int>(texts.size()), orbit.Num_Points) << name;
  }
}

TEST(GroupsAsWrittenToday, EverySettingHasTheSpecialPositionsOfItsNumber) {
  struct Case {
    std::string text;
    std::string keyed;  // the keyed setting of the same number
  };
  const std::vector<Case> cases = {{"14", "P 21/c"},        {"P 1 21/n 1", "P 21/c"}, {"C 1 2/c 1", "C 2/c"},
                                   {"P b n m", "P n m a"},  {"-P 2ybc", "P 21/c"},   {"P 21/c 1 1", "P 21/c"},
                                   {"A e a 2", "A b a 2"},  {"I 1 2/a 1", "C 2/c"}};
  for (const Case& c : cases) {
    Group_Symmetry_Type g, keyed;
    set_spacegroup(c.text, g);
    ASSERT_FALSE(symm_error) << c.text << ": " << symm_error_text;
    set_spacegroup(c.keyed, keyed);
    ASSERT_FALSE(symm_error) << c.keyed;
    ASSERT_GT(keyed.Wyckoff_Set.Num_Orbits, 0) << c.keyed;
    EXPECT_EQ(g.Wyckoff_Set.Num_Orbits, keyed.Wyckoff_Set.Num_Orbits) << c.text;
    for (int k = 0; k < keyed.Wyckoff_Set.Num_Orbits; ++k)
      EXPECT_EQ(g.Wyckoff_Set.Orbits[k].Orbit_Mult, keyed.Wyckoff_Set.Orbits[k].Orbit_Mult) << c.text << " " << k;
    expect_sound_positions(g, c.text);
  }
  // The standard setting of P 21/c keeps the table's own texts.
  Group_Symmetry_Type g;
  set_spacegroup("14", g);
  EXPECT_EQ(tlvr::text::trimmed(g.Wyckoff_Set.Orbits[0].Point_Texts[0]), "0,0,0");
  // The carried positions are written in the parameters of the setting:
  // the mirror position x,1/4,z of P n m a is x,y,1/4 in P b n m.
  set_spacegroup("P b n m", g);
  EXPECT_EQ(tlvr::text::trimmed(g.Wyckoff_Set.Orbits[2].Point_Texts[0]), "x,y,1/4");
  // The module's state is that of the group built, not of the keyed
  // setting built on the way.
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(Lat_Symb, 'P');
}

TEST(GroupsAsWrittenToday, OrbitTextsOfFullWidthStayApart) {
  Group_Symmetry_Type g;
  set_spacegroup("F d -3 m", g);
  ASSERT_FALSE(symm_error);
  tlvr::fortran_io::Unit_Redirect out(731);
  write_wyckoff(g.Wyckoff_Set, g.HM_Symbol, 731);
  // Every line of points: the texts that start at columns 30, 50 and 70 or
  // after are each followed by a blank or the end of the line, so no two
  // triplets run together (each holds exactly two commas).
  std::string line;
  for (std::istringstream lines(out.output()); std::getline(lines, line);) {
    if (line.size() < 30 || line.find(',') == std::string::npos) continue;
    std::istringstream words(line.substr(29));
    for (std::string w; words >> w;) EXPECT_EQ(std::count(w.begin(), w.end(), ','), 2) << line;
  }
}

TEST(GroupsAsWrittenToday, TranslationsNoSpaceGroupHasAreRefusedAtOnce) {
  for (const std::vector<std::string>& generators :
       {std::vector<std::string>{"x+0.0149,y+1/2,z"}, std::vector<std::string>{"-x,-y,z+1/5"},
        std::vector<std::string>{"-x+0.1,-y,-z", "x+2/67,y,z"}}) {
    Group_Symmetry_Type g;
    set_spacegroup("", g, generators, static_cast<int>(generators.size()), "GEN");
    EXPECT_TRUE(symm_error) << generators[0];
    EXPECT_NE(symm_error_text.find("no multiple of 1/24"), std::string::npos) << symm_error_text;
  }
  // Translations of real groups still close, also those in eighths of a
  // group whose origin is moved by an eighth (P 4 with the origin at
  // (1/8,0,0): whole, without a Hall symbol).
  Group_Symmetry_Type g;
  const std::vector<std::string> screw = {"-y,x-y,z+1/3"};
  set_spacegroup("", g, screw, 1, "GEN");
  EXPECT_FALSE(symm_error) << symm_error_text;
  const std::vector<std::string> eighths = {"-y+7/8,x+1/8,z"};
  set_spacegroup("", g, eighths, 1, "GEN");
  EXPECT_FALSE(symm_error) << symm_error_text;
  EXPECT_EQ(g.Hall_Symbol, "");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_NE(std::find(g.SymopSymb.begin(), g.SymopSymb.end(), "y+7/8,-x+7/8,z"), g.SymopSymb.end());
}

TEST(GroupsAsWrittenToday, ASettingChangeToAHugeCellIsRefusedAtOnce) {
  Group_Symmetry_Type g;
  set_spacegroup("P 21/c", g);
  ASSERT_FALSE(symm_error);
  Real_Operator_Group_Type moved;
  setting_change_nonconv({{{99999999.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}, {0.0f, 0.0f, 0.0f}, g,
                         moved);
  EXPECT_TRUE(symm_error);
  EXPECT_NE(symm_error_text.find("more lattice translations"), std::string::npos) << symm_error_text;
  Group_Symmetry_Type rebuilt;
  similar_transf_sg({{{99999999.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}, {0.0f, 0.0f, 0.0f}, g,
                    rebuilt);
  EXPECT_TRUE(symm_error);
}

}  // namespace
