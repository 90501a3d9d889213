// set_spacegroup in every mode against an independent implementation's
// groups, its named edge cases and failures, and the Laue classes and point
// groups that name the groups.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry_group_keys.h"
#include "symmetry_test_operators.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;
using namespace symmetry_group_keys;
using symmetry_test_operators::identity_rotation;

namespace {

std::set<std::string> keys_of(const Group_Symmetry_Type& g) {
  std::vector<std::pair<Mat3<int>, Vec3<float>>> ops;
  for (const auto& op : g.SymOp) ops.emplace_back(op.Rotation, op.Translation);
  return group_keys(ops, g.Latt_trans);
}

Group_Summary summary(const Group_Symmetry_Type& g) { return summary_of(keys_of(g), g.Num_Latt); }

struct Properties {
  int number = 0, order = 0, lattice_points = 0;
  bool centric = false, inversion_at_origin = false;
  std::string system, point_group, laue;
};

// Per tabulated row, the properties written by the fixture generator.
std::map<int, Properties> read_properties() {
  std::map<int, Properties> m;
  std::ifstream in(std::string(TLVR_TEST_DATA_DIR) + "/space_group_properties.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int row = 0, centric = 0, origin = 0;
    Properties p;
    s >> row >> p.number >> p.order >> p.lattice_points >> centric >> origin >> p.system >> p.point_group >> p.laue;
    p.centric = centric != 0;
    p.inversion_at_origin = origin != 0;
    m[row] = p;
  }
  return m;
}

// Setting-specific names of point groups and Laue classes in their abstract form.
std::string abstract_class(const std::string& s) {
  static const std::map<std::string, std::string> names = {
      {"m2m", "mm2"}, {"2mm", "mm2"}, {"-4m2", "-42m"}, {"312", "32"},     {"31m", "3m"},   {"-31m", "-3m"},
      {"-6m2", "-62m"}, {"m3", "m-3"}, {"m3m", "m-3m"}, {"-3m1", "-3m"}, {"-3m R", "-3m"}, {"-3 R", "-3"}};
  const auto it = names.find(s);
  return it == names.end() ? s : it->second;
}

const std::map<std::string, Group_Summary>& hall_truth() {
  static const auto m = read_fixture(std::string(TLVR_TEST_DATA_DIR) + "/symmetry_groups_hall.txt", ' ');
  return m;
}
const std::map<int, Properties>& properties() {
  static const auto m = read_properties();
  return m;
}

void prepare_tables() {
  if (tlvr::symmetry_tables::spgr_info.empty()) tlvr::symmetry_tables::set_spgr_info();
}

// The group built is the tabulated setting of `row`, with the properties the
// second implementation gives it.
void expect_group_of_row(const Group_Symmetry_Type& g, int row, const std::string& what) {
  const Properties& p = properties().at(row);
  EXPECT_EQ(summary(g), hall_truth().at(std::to_string(row))) << what;
  EXPECT_EQ(g.Multiplicity, p.order) << what;
  EXPECT_EQ(g.Num_Latt, p.lattice_points) << what;
  EXPECT_EQ(g.Centro_Code != 1, p.centric) << what;
  if (p.centric) {
    EXPECT_EQ(g.Centro_Code == 2, p.inversion_at_origin) << what;
  }
  EXPECT_EQ(g.Cryst_System, p.system) << what;
  EXPECT_EQ(abstract_class(g.Point_Group), p.point_group) << what;
  EXPECT_EQ(abstract_class(g.Laue_Class), p.laue) << what;
  // The order callers rely on: identity first, reduced set, inverted block,
  // centring blocks.
  ASSERT_GE(g.Multiplicity, 1) << what;
  EXPECT_EQ(g.SymOp[0].Rotation, identity_rotation) << what;
  EXPECT_EQ(g.Multiplicity, g.Num_Reduced * g.Num_Latt * (g.Centro_Code == 1 ? 1 : 2)) << what;
  EXPECT_EQ(static_cast<int>(g.SymopSymb.size()), g.Multiplicity) << what;
  const int block = g.Multiplicity / g.Num_Latt;
  for (int k = 1; k < g.Num_Latt; ++k)
    for (int j = 0; j < block; ++j) {
      EXPECT_EQ(g.SymOp[k * block + j].Rotation, g.SymOp[j].Rotation) << what;
    }
}

}  // namespace

// ---- set_spacegroup against the independent groups ---------------------------------------

TEST(SetSpacegroup, EveryNumberGivesItsFirstSetting) {
  prepare_tables();
  for (int number = 1; number <= 230; ++number) {
    Group_Symmetry_Type g;
    set_spacegroup(std::to_string(number), g);
    ASSERT_FALSE(symm_error) << number << ": " << symm_error_text;
    const int row = tlvr::symmetry_tables::first_row_of_number(number);
    EXPECT_EQ(g.Spg_Number, number);
    expect_group_of_row(g, row, std::to_string(number));
  }
}

TEST(SetSpacegroup, EveryTabulatedSymbolGivesItsSetting) {
  prepare_tables();
  using tlvr::symmetry_tables::spgr_info;
  for (int row = 1; row <= 612; ++row) {
    const auto& r = spgr_info[row - 1];
    Group_Symmetry_Type g;
    // Without a mode a text is a Hermann-Mauguin symbol first ("P 2").
    set_spacegroup(r.hall_symbol, g);
    ASSERT_FALSE(symm_error) << r.hall_symbol << ": " << symm_error_text;
    const int as_hm = tlvr::symmetry_tables::first_row_of_hm_symbol(r.hall_symbol);
    expect_group_of_row(g, as_hm > 0 ? as_hm : tlvr::symmetry_tables::first_row_of_hall_symbol(r.hall_symbol),
                        r.hall_symbol);
    set_spacegroup(r.hall_symbol, g, {}, std::nullopt, "hal");
    ASSERT_FALSE(symm_error) << r.hall_symbol << ": " << symm_error_text;
    EXPECT_EQ(summary(g), hall_truth().at(std::to_string(tlvr::symmetry_tables::first_row_of_hall_symbol(r.hall_symbol))));

    set_spacegroup(r.hm_symbol, g);
    ASSERT_FALSE(symm_error) << r.hm_symbol << ": " << symm_error_text;
    const int first = tlvr::symmetry_tables::first_row_of_hm_symbol(r.hm_symbol);
    expect_group_of_row(g, first, r.hm_symbol);
    EXPECT_EQ(g.Spg_Number, r.it_number) << r.hm_symbol;
  }
}

// The Bravais-lattice symbol of every tabulated setting, however the group
// is given (number, Hermann-Mauguin symbol, Hall symbol, its operators): the
// crystal family of its number and the centring letter of its symbol, and the
// rhombohedral lattice hR for the seven rhombohedral groups on hexagonal and
// on rhombohedral axes alike.
TEST(SetSpacegroup, EverySettingHasTheSymbolOfItsBravaisLattice) {
  prepare_tables();
  using tlvr::symmetry_tables::spgr_info;
  const auto family = [](int number) {
    if (number <= 2) return 'a';
    if (number <= 15) return 'm';
    if (number <= 74) return 'o';
    if (number <= 142) return 't';
    if (number <= 194) return 'h';
    return 'c';
  };
  const std::set<int> rhombohedral = {146, 148, 155, 160, 161, 166, 167};
  int rhombohedral_axes = 0;
  for (int row = 1; row <= 612; ++row) {
    const auto& r = spgr_info[row - 1];
    const std::string hm(tlvr::text::stripped(r.hm_symbol));
    const std::string expected = {family(r.it_number), rhombohedral.contains(r.it_number) ? 'R' : hm[0]};
    Group_Symmetry_Type g;
    set_spacegroup(r.hm_symbol, g);
    ASSERT_FALSE(symm_error) << hm;
    EXPECT_EQ(g.Latt_Symbol, expected) << hm;
    set_spacegroup(r.hall_symbol, g, {}, std::nullopt, "hal");
    ASSERT_FALSE(symm_error) << r.hall_symbol;
    EXPECT_EQ(g.Latt_Symbol, expected) << r.hall_symbol;
    // The same group from its operators, centring translations among them.
    std::vector<std::string> operators;
    for (const std::string& op : g.SymopSymb) operators.push_back(op);
    Group_Symmetry_Type from_operators;
    set_spacegroup(" ", from_operators, operators, static_cast<int>(operators.size()), "gen");
    ASSERT_FALSE(symm_error) << hm << " from its operators: " << symm_error_text;
    EXPECT_EQ(from_operators.Latt_Symbol, expected) << hm << " from its operators";
    if (rhombohedral.contains(r.it_number) && g.Latt_Letter == 'P') ++rhombohedral_axes;
  }
  EXPECT_EQ(rhombohedral_axes, 7);  // each rhombohedral group once on rhombohedral axes
  for (const int number : rhombohedral) {
    Group_Symmetry_Type g;
    set_spacegroup(std::to_string(number), g);
    EXPECT_EQ(g.Latt_Symbol, "hR") << number;
  }
}

// What the guide says of the settings: a symbol takes origin choice 2 and
// the hexagonal axes where a group has two, a number the first setting
// (origin choice 1), and a suffix chooses.
TEST(SetSpacegroup, ASymbolTakesOriginChoiceTwoANumberTheFirstSetting) {
  prepare_tables();
  struct Case {
    const char* given;
    const char* choice;
  };
  for (const Case& c : {Case{"F d -3 m", "2"}, Case{"227", "1"}, Case{"F d -3 m:1", "1"}, Case{"F d -3 m:2", "2"},
                        Case{"P n n n", "2"}, Case{"48", "1"}, Case{"R -3 m", "H"}, Case{"166", "H"},
                        Case{"R -3 m:H", "H"}, Case{"R -3 m:R", "R"}}) {
    Group_Symmetry_Type g;
    set_spacegroup(c.given, g);
    ASSERT_FALSE(symm_error) << c.given << ": " << symm_error_text;
    EXPECT_EQ(tlvr::text::stripped(g.Setting_Choice), c.choice) << c.given;
  }
}

TEST(SetSpacegroup, LaueClassesFromOperatorsAgreeWithTheTable) {
  prepare_tables();
  for (int row = 1; row <= 612; ++row) {
    Group_Symmetry_Type g;
    set_spacegroup(tlvr::symmetry_tables::spgr_info[row - 1].hall_symbol, g);
    ASSERT_FALSE(symm_error);
    std::string laue, pg;
    get_laue_pg(g, laue, pg);
    ASSERT_FALSE(symm_error) << row << symm_error_text;
    EXPECT_EQ(abstract_class(laue), properties().at(row).laue) << row;
    // Every name found is one of the tables'.
    EXPECT_GT(get_laue_num(laue), 0) << row << " " << laue;
    EXPECT_GT(get_pointgroup_num(pg), 0) << row << " " << pg;
    EXPECT_EQ(abstract_class(pg), properties().at(row).point_group) << row;
    // The table's own names and those found from the operators agree.
    EXPECT_EQ(abstract_class(laue), abstract_class(g.Laue_Class)) << row;
  }
}

TEST(SetSpacegroup, ExplicitGeneratorsOfEveryNumber) {
  prepare_tables();
  for (int number = 1; number <= 230; ++number) {
    Group_Symmetry_Type g;
    set_spacegroup(std::to_string(number), g, {}, std::nullopt, "ITC");
    ASSERT_FALSE(symm_error) << number << ": " << symm_error_text;
    EXPECT_EQ(g.Spg_Number, number);
    EXPECT_EQ(g.Setting_Type, "Generated from explicit IT generators");
    // The group is one of the tabulated settings of its number.
    int found = 0;
    for (int row = 1; row <= 612 && found == 0; ++row)
      if (properties().at(row).number == number && summary(g) == hall_truth().at(std::to_string(row))) found = row;
    ASSERT_GT(found, 0) << number;
    // Internally consistent: order, centring, centre, classes and the
    // operator order of that setting ("48" here is origin choice 2).
    expect_group_of_row(g, found, "ITC " + std::to_string(number));
  }
}

TEST(SetSpacegroup, UserGeneratorsRecoverTheirTableRow) {
  prepare_tables();
  for (int number = 1; number <= 230; ++number) {
    std::string text(130, ' ');
    tlvr::symmetry_tables::get_generators(std::to_string(number), text);
    std::vector<std::string> gens;
    std::string_view rest = tlvr::text::trimmed(text);
    while (true) {
      const auto semi = rest.find(';');
      gens.emplace_back(tlvr::text::stripped(rest.substr(0, semi)));
      if (semi == std::string_view::npos) break;
      rest = rest.substr(semi + 1);
    }
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, gens, static_cast<int>(gens.size()), "GEN");
    ASSERT_FALSE(symm_error) << number << ": " << symm_error_text;
    EXPECT_EQ(g.Spg_Number, number) << number << " " << g.Hall_Symbol;
    const int row = tlvr::symmetry_tables::first_row_of_hall_symbol(tlvr::text::stripped(g.Hall_Symbol), false);
    ASSERT_GT(row, 0) << number << " " << g.Hall_Symbol;
    EXPECT_EQ(summary(g), hall_truth().at(std::to_string(row))) << number << " " << g.Hall_Symbol;
    EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
  }
}

// ---- Named cases ------------------------------------------------------------------------------

TEST(SetSpacegroup, ANumberASymbolAndAHallSymbolGiveOneGroup) {
  Group_Symmetry_Type a, b, c;
  set_spacegroup("62", a);
  set_spacegroup("P N M A", b);
  set_spacegroup("-P 2ac 2n", c);
  ASSERT_FALSE(symm_error);
  EXPECT_TRUE(spgr_equal(a, b));
  EXPECT_TRUE(spgr_equal(a, c));
  EXPECT_EQ(a.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(b.HM_Symbol, "P n m a");
}

TEST(SetSpacegroup, ANumberGivesTheFirstSettingOfItsNumber) {
  Group_Symmetry_Type a;
  set_spacegroup("48", a);
  EXPECT_EQ(a.HM_Symbol, "P n n n:1");
  EXPECT_EQ(a.Setting_Choice, "1");
  // Origin choice 1 of number 48: the centre lies off the origin.
  EXPECT_EQ(a.Centro_Code, 0);
  EXPECT_EQ(a.Centro_Text.rfind("Centric (-1 not at origin)  Gen(-1):", 0), 0u) << a.Centro_Text;

  set_spacegroup("146", a);
  EXPECT_EQ(a.HM_Symbol, "R 3");
  EXPECT_TRUE(a.Hexagonal_Axes);
  EXPECT_EQ(a.Num_Latt, 3);
}

TEST(SetSpacegroup, TabulatedGeneratorsOfANumberWithTwoOriginChoices) {
  Group_Symmetry_Type b;
  set_spacegroup("48", b, {}, std::nullopt, "ITC");
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(b.Multiplicity, 8);
  EXPECT_EQ(b.Spg_Number, 48);
}

TEST(SetSpacegroup, ASymbolInLowerCaseFindsItsRow) {
  Group_Symmetry_Type a;
  set_spacegroup("p n m a", a);
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(a.Spg_Number, 62);
  EXPECT_EQ(a.HM_Symbol, "P n m a");
}

TEST(SetSpacegroup, OnlyATextThatIsOneWholeNumberIsANumber) {
  Group_Symmetry_Type a;
  set_spacegroup("P 2", a);
  EXPECT_EQ(a.Spg_Number, 3);
  set_spacegroup(" 227 ", a);
  EXPECT_EQ(a.Spg_Number, 227);
}

TEST(SetSpacegroup, SymbolsTheSymbolDecoderDoesNotReproduceAreBuiltFromTheirHallSymbols) {
  // Without a mode and with the mode "HMS": decoded, P N M 21 would lie a
  // quarter cell off the tabulated origin and C 4 2 21 be group 89.
  for (const char* symbol : {"P N M 21", "P 21 N M", "P M 21 N", "B A M B", "C 4 2 21", "C -4 B 2", "F -4 D 2"}) {
    for (const char* mode : {"", "HMS"}) {
      SCOPED_TRACE(std::string(symbol) + " mode '" + mode + "'");
      Group_Symmetry_Type a;
      if (*mode == '\0')
        set_spacegroup(symbol, a);
      else
        set_spacegroup(symbol, a, {}, std::nullopt, mode);
      ASSERT_FALSE(symm_error) << symm_error_text;
      EXPECT_EQ(a.Setting_Type, "Generated from Hall symbol");
    }
  }
}

// The operators of a group as texts, centring translations included.
std::set<std::string> operator_texts(const Group_Symmetry_Type& g) {
  std::set<std::string> texts;
  for (int k = 1; k <= g.Multiplicity && k <= static_cast<int>(g.SymopSymb.size()); ++k)
    texts.insert(g.SymopSymb[static_cast<std::size_t>(k - 1)]);
  return texts;
}

// Every row of the settings table: its Hermann-Mauguin symbol, without a mode
// and with the mode "HMS", builds the group its Hall symbol builds, at the
// same origin, with the row's number and symbols.
TEST(SetSpacegroup, EveryTabulatedSymbolGivesTheOperatorsOfItsHallSymbol) {
  prepare_tables();
  using tlvr::symmetry_tables::spgr_info;
  for (int row = 1; row <= 612; ++row) {
    const auto& r = spgr_info[row - 1];
    SCOPED_TRACE("row " + std::to_string(row) + " '" + r.hm_symbol + "' '" + r.hall_symbol + "'");
    Group_Symmetry_Type hall;
    set_spacegroup(r.hall_symbol, hall, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << symm_error_text;
    const std::set<std::string> expected = operator_texts(hall);
    ASSERT_EQ(static_cast<int>(expected.size()), hall.Multiplicity);
    for (const char* mode : {"", "HMS"}) {
      Group_Symmetry_Type g;
      if (*mode == '\0')
        set_spacegroup(r.hm_symbol, g);
      else
        set_spacegroup(r.hm_symbol, g, {}, std::nullopt, mode);
      ASSERT_FALSE(symm_error) << "mode '" << mode << "': " << symm_error_text;
      EXPECT_EQ(operator_texts(g), expected) << "mode '" << mode << "'";
      EXPECT_EQ(g.Spg_Number, r.it_number) << "mode '" << mode << "'";
      EXPECT_EQ(g.Hall_Symbol, r.hall_symbol) << "mode '" << mode << "'";
    }
  }
}

TEST(SetSpacegroup, ACentricCentredGroupListsReducedInvertedThenCentredOperators) {
  // A centric C group: reduced, inverted, then both shifted by (1/2,1/2,0).
  Group_Symmetry_Type a;
  set_spacegroup("C 2/m", a);
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(a.Multiplicity, 4 * a.Num_Reduced);
  EXPECT_EQ(a.SymopSymb[2], "-x,-y,-z");
  EXPECT_EQ(a.SymopSymb[4], "x+1/2,y+1/2,z");
}

TEST(SetSpacegroup, SymbolsSpelledOtherwiseGiveTheGroupOfTheirSetting) {
  prepare_tables();
  struct Case {
    std::string text;
    std::string tabulated;  // the setting's Hermann-Mauguin symbol in the table
  };
  const Case cases[] = {
      // Compact and parenthesised forms.
      {"P21/c", "P 21/C"},
      {"P2(1)/c", "P 21/C"},
      {"Pnma", "P N M A"},
      {"R-3m", "R -3 M"},
      {"P-1", "P -1"},
      {"Fm-3m", "F M -3 M"},
      {"P63/mmc", "P 63/M M C"},
      {"P 2(1) 2(1) 2(1)", "P 21 21 21"},
      // Full symbols.
      {"P 21/n 21/m 21/a", "P N M A"},
      {"P 21/c 2/m 21/a", "P C M A"},
      {"P 4/m 2/m 2/m", "P 4/M M M"},
      {"P 4/n 2/b 2/m", "P 4/N B M"},
      {"C 2/m 2/c 21/m", "C M C M"},
      {"P 63/m 2/m 2/c", "P 63/M M C"},
      {"P -3 2/m 1", "P -3 M 1"},
      {"R -3 2/m", "R -3 M"},
      {"P 2/m -3", "P M -3"},
      {"I 41/a -3 2/d", "I A -3 D"},
      {"F 41/d -3 2/m", "F D -3 M"},
      {"P 42/m -3 2/n", "P M -3 N"},
      // Origin and axes suffixes, also on compact and full symbols.
      {"I 41/a m d:2", "I 41/A M D"},
      {"I 41/a m d:1", "I 41/A M D:1"},
      {"F d -3 m:2", "F D -3 M"},
      {"Fd-3m:1", "F D -3 M:1"},
      {"F 41/d -3 2/m:1", "F D -3 M:1"},
      {"P 4/n m m:2", "P 4/N M M"},
      {"R -3 m:H", "R -3 M"},
      {"R-3m:R", "R -3 M:R"},
      {"R -3 2/m:R", "R -3 M:R"},
      // Hall symbols spelled otherwise than the table spells their setting.
      {"C 2 2 -1ac", "C C C A:1"},
      {"P 31 2 (0 0 4)", "P 31 1 2"},
      {"P 2x 2y", "P 2 2 2"},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.text, g);
    ASSERT_FALSE(symm_error) << c.text << ": " << symm_error_text;
    const int row = tlvr::symmetry_tables::first_row_of_hm_symbol(c.tabulated);
    ASSERT_GT(row, 0) << c.tabulated;
    EXPECT_EQ(g.Spg_Number, tlvr::symmetry_tables::spgr_info[row - 1].it_number) << c.text;
    EXPECT_TRUE(tlvr::text::blank_padded_equal(tlvr::string_utilities::u_case(g.HM_Symbol), c.tabulated)) << c.text;
    expect_group_of_row(g, row, c.text);
  }
}

TEST(SetSpacegroup, BrokenSymbolsAndOperatorListsGiveAnErrorAndNoGroup) {
  struct Case {
    std::string text;
    std::vector<std::string> ops;
    std::string mode;
    std::string message_part;  // empty: the decoder's own message
  };
  const Case cases[] = {
      {"P 21/x", {}, "", ""},
      {"Q 2", {}, "", ""},
      {"P n m a:2", {}, "", ""},  // one origin only
      {"P 6 4", {}, "", ""},      // a blank the table's "P 64" does not have
      // A character no symbol has, refused before its operators are made.
      {"P 4/m 2/m 2/q", {}, "", "'P 4/m 2/m 2/q' is no group number, table symbol or Hall symbol: no space-group "
                                "symbol has the character 'q'"},
      // Full symbols whose axes their short form's setting has not: P c m a
      // has a two-fold, not a screw, along b; P n -3 n has four-folds.
      {"P 21/c 21/m 21/a", {}, "", "The full symbol 'P 21/c 21/m 21/a' names axes that its setting P C M A has not"},
      {"P 42/n -3 2/n", {}, "", "names axes that its setting P N -3 N has not"},
      // Decoded symbols whose operators do not close or break their lattice.
      {"P 31 4", {}, "HMS", "The operators of 'P 31 4' form no space group: its operators do not close"},
      {"R 4", {}, "HMS", "form no space group: a rotation does not keep its lattice"},
      // Complete lists that are no group.
      {"P", {"x,y,z", "-y,x,z"}, "FIX", "The operators of 'P' form no space group: its operators do not close"},
      {"P", {"x,y,z", "-x,-y,z", "x,-y,-z"}, "FIX", "its operators do not close"},
      {" ", {"x,y,z", "-x,y,-z", "x,y+1/3,z"}, "FIX", "The operators of the given operators form no space group"},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.text, g, c.ops, c.ops.empty() ? std::nullopt : std::optional<int>(int(c.ops.size())), c.mode);
    EXPECT_TRUE(symm_error) << c.text;
    EXPECT_NE(symm_error_text.find(c.message_part), std::string::npos) << c.text << ": " << symm_error_text;
    EXPECT_EQ(g.Multiplicity, 0) << c.text;
    EXPECT_TRUE(g.SymOp.empty()) << c.text;
    EXPECT_EQ(g.Spg_Number, 0) << c.text;
  }
}

TEST(SetSpacegroup, AHallSymbolOutsideTheTableTakesItsClassesFromItsOperators) {
  Group_Symmetry_Type a;
  // The origin a twelfth off every tabulated setting's.
  set_spacegroup("P 2 2 (1 2 3)", a);
  ASSERT_FALSE(symm_error) << symm_error_text;
  EXPECT_EQ(a.Spg_Number, 0);
  EXPECT_EQ(a.HM_Symbol, "");
  EXPECT_EQ(a.Wyckoff_Set.Num_Orbits, 0);
  EXPECT_EQ(a.Point_Group, "222");
  EXPECT_EQ(a.Laue_Class, "mmm");
}

TEST(SetSpacegroup, FixedOperatorListsGiveConsistentGroups) {
  struct Case {
    std::string letter;
    std::vector<std::string> ops;
    int reduced, multiplicity, centro_code;
    Vec3<float> centre;
    char latt;
    std::string system, laue;
  };
  const Case cases[] = {
      {" ", {"x,y,z", "x+1/2,y+1/2,z", "-x,-y,-z"}, 1, 4, 2, {0, 0, 0}, 'C', "Triclinic", "-1"},
      {"P", {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}, 2, 4, 2, {0, 0, 0}, 'P', "Monoclinic", "2/m"},
      {"P", {"x,y,z", "-x+1/2,-y,-z"}, 1, 2, 0, {0.25f, 0, 0}, 'P', "Triclinic", "-1"},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.letter, g, c.ops, static_cast<int>(c.ops.size()), "FIX");
    ASSERT_FALSE(symm_error) << c.ops[1] << symm_error_text;
    EXPECT_EQ(g.Num_Reduced, c.reduced) << c.ops[1];
    EXPECT_EQ(g.Multiplicity, c.multiplicity) << c.ops[1];
    EXPECT_EQ(static_cast<int>(g.SymOp.size()), g.Multiplicity);
    EXPECT_EQ(g.Centro_Code, c.centro_code) << c.ops[1];
    EXPECT_EQ(g.Centre_Position, c.centre) << c.ops[1];
    EXPECT_EQ(g.Latt_Letter, c.latt) << c.ops[1];
    EXPECT_EQ(g.Cryst_System, c.system) << c.ops[1];
    EXPECT_EQ(g.Laue_Class, c.laue) << c.ops[1];
    EXPECT_EQ(g.Setting_Choice, "Fixed");
    EXPECT_EQ(g.HM_Symbol, "unknown");
  }
}

TEST(SetSpacegroup, FailuresLeaveNoOperators) {
  struct Case {
    std::string text;
    std::vector<std::string> gens;
    std::string mode;
    std::string message;
  };
  const Case cases[] = {
      {"0", {}, "", " Number of Space Group out of limits"},
      {"231", {}, "", " Number of Space Group out of limits"},
      {"P 1", {}, "XYZ", " Problems in SpaceGroup"},
      {" ", {}, "GEN", " Generators should be provided in GEN calling Set_SpaceGroup"},
      {" ", {}, "FIX", " Generators should be provided if FIX option is Used"},
      {"P 99", {}, "ITC", " Problems in SpaceGroup: P 99 => the HM symbol or the number is incorrect"},
      {" ", {"x,2y,z"}, "GEN",
       "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      // A text that cannot be read is not hidden by the texts after it.
      {" ", {"x,y;z", "x,y,z"}, "FIX", " Invalid character... ; in operator string"},
  };
  for (const auto& c : cases) {
    // The record held a group with special positions before: nothing of it
    // stays.
    Group_Symmetry_Type g;
    set_spacegroup("F d -3 m", g);
    ASSERT_FALSE(symm_error);
    set_spacegroup(c.text, g, c.gens, c.gens.empty() ? std::nullopt : std::optional<int>(int(c.gens.size())), c.mode);
    EXPECT_TRUE(symm_error) << c.text << " " << c.mode;
    EXPECT_EQ(symm_error_text, c.message) << c.text << " " << c.mode;
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_TRUE(g.SymOp.empty());
    EXPECT_EQ(g.Wyckoff_Set, Wyckoff_Set_Type{}) << c.text << " " << c.mode;
  }
}

TEST(SetSpacegroup, ARecordFilledAgainEqualsAFreshOne) {
  // A group of many special positions, then ones of fewer and of none.
  for (const char* next : {"P m -3 m", "P 21 21 21", "P 1"}) {
    Group_Symmetry_Type reused;
    set_spacegroup("F d -3 m", reused);
    set_spacegroup(next, reused);
    Group_Symmetry_Type fresh;
    set_spacegroup(next, fresh);
    EXPECT_EQ(reused, fresh) << next;
  }
}

TEST(SetSpacegroup, AGeneratorCountBeyondTheTextsIsRefused) {
  Group_Symmetry_Type g;
  const std::vector<std::string> one = {"x,y,z"};
  set_spacegroup(" ", g, one, 2, "GEN");
  EXPECT_TRUE(symm_error);
  EXPECT_TRUE(g.SymOp.empty());
}

TEST(SetSpacegroup, SpecialPositionsOfTheTable) {
  Group_Symmetry_Type g;
  set_spacegroup("P 21/c", g);
  ASSERT_FALSE(symm_error);
  ASSERT_EQ(g.Wyckoff_Set.Num_Orbits, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(g.Wyckoff_Set.Orbits[k].Orbit_Mult, 2);
    EXPECT_EQ(g.Wyckoff_Set.Orbits[k].Num_Points, 2);
  }
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Point_Texts[0], "0,0,0");
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Point_Texts[1], "0,1/2,1/2");
  set_spacegroup("F m -3 m", g);
  ASSERT_FALSE(symm_error);
  ASSERT_GT(g.Wyckoff_Set.Num_Orbits, 0);
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Orbit_Mult, 4);
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Num_Points, 1);
}

// The special positions a group gets are kept for its next construction:
// every setting of the table, built again after all the others, by its Hall
// symbol and by its Hermann-Mauguin symbol, is the record it was the first
// time, and each orbit counts its points once per lattice translation.
TEST(SetSpacegroup, EverySettingGetsTheSameSpecialPositionsEachTimeItIsBuilt) {
  tlvr::symmetry_tables::set_spgr_info();
  const auto& rows = tlvr::symmetry_tables::spgr_info;
  for (const char* mode : {"HAL", ""}) {
    const auto build = [mode](const tlvr::symmetry_tables::Setting_Row_Type& row) {
      Group_Symmetry_Type g;
      set_spacegroup(*mode ? row.hall_symbol : row.hm_symbol, g, {}, std::nullopt, mode);
      return g;
    };
    std::vector<Group_Symmetry_Type> first;
    for (const auto& row : rows) first.push_back(build(row));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Group_Symmetry_Type again = build(rows[r]);
      EXPECT_EQ(again, first[r]) << rows[r].hm_symbol << " " << mode;
      const Wyckoff_Set_Type& set = again.Wyckoff_Set;
      for (int k = 0; k < set.Num_Orbits; ++k)
        EXPECT_EQ(set.Orbits[k].Orbit_Mult, again.Num_Latt * set.Orbits[k].Num_Points)
            << rows[r].hm_symbol << " orbit " << k + 1;
    }
  }
}

// ---- Laue classes and point groups ---------------------------------------------------------

TEST(LaueClasses, NumbersOfTheNames) {
  EXPECT_EQ(get_laue_num("m-3m"), 14);
  EXPECT_EQ(get_laue_num("m3m"), 14);
  EXPECT_EQ(get_laue_num("  m3"), 13);
  EXPECT_EQ(get_laue_num("-3m"), 0);
  EXPECT_EQ(get_laue_num("M-3M"), 0);
  EXPECT_EQ(get_pointgroup_num("m3"), 36);
  EXPECT_EQ(get_pointgroup_num("-3m"), 23);
  EXPECT_EQ(get_pointgroup_num("6/mmm"), 34);
}

TEST(LaueClasses, NamesOfTheNumbersAndNumbersOutsideTheTables) {
  std::string s = "keep";
  get_laue_str(15, s);
  EXPECT_EQ(s, "m3");
  get_laue_str(0, s);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, " Laue Number Incorrect");
  EXPECT_EQ(s, "m3");
  get_pointgroup_str(41, s);
  EXPECT_EQ(s, "m3m");
  get_pointgroup_str(42, s);
  EXPECT_EQ(symm_error_text, " Point Group Number Incorrect");
}

TEST(LaueClasses, AGroupWithoutOperatorsHasNoClass) {
  Group_Symmetry_Type empty;
  std::string laue = "x", pg = "y";
  get_laue_pg(empty, laue, pg);
  EXPECT_EQ(symm_error_text, " No symmetry operators are given");
  EXPECT_EQ(laue, "");
  EXPECT_EQ(pg, "");
}

TEST(LaueClasses, OrthorhombicDirections) {
  struct Case {
    std::string hall, pg;
  };
  const Case cases[] = {{"P 2 2", "222"}, {"P 2 -2", "mm2"}, {"P -2 -2", "m2m"}, {"P -2 2", "2mm"}};
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.hall, g, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << c.hall;
    std::string laue, pg;
    get_laue_pg(g, laue, pg);
    EXPECT_EQ(pg, c.pg) << c.hall;
    EXPECT_EQ(laue, "mmm") << c.hall;
  }
}

// The classes whose symbols name directions of the cell (-4m2 and -42m, 32
// and 312, 3m and 31m, -6m2 and -62m, -3m and -31m) keep the names of their
// group's standard setting on other axes and origins: the groups given by
// cctbx's generators of P -4 m 2 ... R -3 m on the axes c, a, b or b, c, a,
// P -3 1 m with the origin at (1/3,0,0), R 3 m and R -3 m on b, a, -c; and
// m m 2 with its two-fold along [2 1 0] of hexagonal axes.
TEST(LaueClasses, ClassesThatNameCellDirectionsInOtherSettings) {
  struct Case {
    std::vector<std::string> gens;
    std::string pg, laue;
  };
  const Case cases[] = {
      {{"-z,-y,x", "x,y,-z"}, "-4m2", "4/mmm"},                                          // P -4 m 2
      {{"-x,z,-y", "-x,y,-z"}, "-42m", "4/mmm"},                                         // P -4 2 m
      {{"-z,-y,x", "x,y,-z", "x+1/2,y+1/2,z+1/2"}, "-4m2", "4/mmm"},                     // I -4 m 2
      {{"-x,z,-y", "-x,y,-z", "x+1/2,y+1/2,z+1/2"}, "-42m", "4/mmm"},                    // I -4 2 m
      {{"-x+z,y,-x", "-z,-y,-x"}, "312", "-31m"},                                        // P 3 1 2
      {{"x,-z,y-z", "-x,z,y"}, "32", "-3m1"},                                            // P 3 2 1
      {{"-x+z,y,-x", "-z,y,-x"}, "3m", "-3m1"},                                          // P 3 m 1
      {{"x,-z,y-z", "x,z,y"}, "31m", "-31m"},                                            // P 3 1 m
      {{"-x+1/3,-y,-z", "-y+2/3,x-y+1/3,z", "-y+2/3,-x+2/3,-z"}, "-31m", "-31m"},        // P -3 1 m
      {{"-x,-y,-z", "-x+z,y,-x", "z,-y,x"}, "-3m", "-3m1"},                              // P -3 m 1
      {{"-x,-y+z,-y", "-x,-z,-y"}, "-6m2", "6/mmm"},                                     // P -6 m 2
      {{"-z,-y,x-z", "z,y,x"}, "-62m", "6/mmm"},                                         // P -6 2 m
      {{"-y,x-y,z", "-y,-x,z", "x+1/3,y+2/3,z+2/3", "x+2/3,y+1/3,z+1/3"}, "3m", "-3m1"},  // R 3 m
      {{"-x,-y,-z", "-y,x-y,z", "y,x,-z", "x+1/3,y+2/3,z+2/3", "x+2/3,y+1/3,z+1/3"}, "-3m", "-3m1"},  // R -3 m
      {{"x,x-y,-z", "x,x-y,z"}, "mm2", "mmm"},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, c.gens, static_cast<int>(c.gens.size()), "GEN");
    ASSERT_GT(g.Multiplicity, 0) << c.gens[0] << symm_error_text;
    std::string laue, pg;
    get_laue_pg(g, laue, pg);
    EXPECT_FALSE(symm_error) << c.gens[0] << symm_error_text;
    EXPECT_EQ(pg, c.pg) << c.gens[0];
    EXPECT_EQ(laue, c.laue) << c.gens[0];
    EXPECT_EQ(g.Point_Group, c.pg) << c.gens[0];
  }
}
