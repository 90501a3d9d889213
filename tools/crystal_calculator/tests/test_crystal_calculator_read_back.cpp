// What the Space Groups options print, typed back into them: the Hall
// symbol of every setting of the table, the Hall symbols derived from the
// table's generators, and the operators of groups moved to random bases and
// origins, which are read as generators and give the same group again.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "crystal_calculator_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_symmetry_tables.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;
namespace cs = tlvr::crystallographic_symmetry;

std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// The operators option 2 lists for a text typed at its space-group question.
std::set<std::string> listed_for(const std::string& typed) {
  return as_set(printed_operators(run_dialogue(cc::List_Symmetry_Operators, {typed, "S", "", ""})));
}

// Every setting of the table, typed by its Hermann-Mauguin symbol into
// option 1: the Hall symbol the report prints, typed into option 2, lists
// the operators of the report.
TEST(PrintedSymbolsReadBack, TheHallSymbolOfEverySettingOfTheTable) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 1", g);
  int rows = 0;
  for (const auto& row : tlvr::symmetry_tables::spgr_info) {
    const std::string typed(tlvr::text::trimmed(row.hm_symbol));
    const std::string report = run_dialogue(cc::Space_Group_Information, {typed, "", ""});
    const std::string hall = printed_after(report, hall_label);
    ASSERT_FALSE(hall.empty()) << typed << report;
    const std::set<std::string> reported = as_set(printed_operators(report));
    ASSERT_FALSE(reported.empty()) << typed;
    EXPECT_EQ(listed_for(hall), reported) << typed << " printed as " << hall;
    ++rows;
  }
  EXPECT_EQ(rows, 612);
}

// The Hall symbol option 4 derives from the table's generators of each
// group, typed into option 2, lists the operators option 3 builds from the
// same generators.
TEST(PrintedSymbolsReadBack, TheHallSymbolsOfTheTablesGenerators) {
  for (int number = 1; number <= 230; ++number) {
    const std::vector<std::string> answers = {"y", std::to_string(number), ""};
    const std::string hall = printed_after(run_dialogue(cc::Hall_Symbol_From_Generators, answers), calculated_label);
    ASSERT_FALSE(hall.empty()) << number;
    const std::set<std::string> built = as_set(printed_operators(run_dialogue(cc::Group_From_Generators, answers)));
    EXPECT_EQ(listed_for(hall), built) << number << " printed as " << hall;
  }
}

// Each group in its standard setting is moved by option 10 to a drawn basis
// and origin; the Hall symbol it prints reads back as its operators, and
// the operators it prints are read, as typed generators, by
// options 3 and 4: option 3 builds the operators printed, and option 4
// either prints a Hall symbol that option 2 reads as those operators or
// says that the group has no Hall symbol on these axes.
TEST(PrintedSymbolsReadBack, TheOperatorsOfAGroupInANewBasisAndOrigin) {
  std::uint32_t seed = 2024u;
  int without_symbol = 0, with_symbol = 0;
  for (int draw = 0; draw < 460; ++draw) {
    const int number = draw / 2 + 1;
    const Drawn_Setting s = drawn_setting(seed, draw % 2 == 1);
    const std::string moved = moved_by_option_10(number, s);
    const std::vector<std::string> printed = printed_operators(moved);
    ASSERT_FALSE(printed.empty()) << number << moved;
    const std::set<std::string> wanted = as_set(printed);
    // The Hall symbol option 10 prints is one option 2 reads as the group.
    if (const std::string shown = printed_after(moved, hall_label); !shown.empty()) {
      EXPECT_EQ(listed_for(shown), wanted) << number << " printed as " << shown;
    }
    std::vector<std::string> generators = generators_of(printed);
    ASSERT_TRUE(printed.size() == 1 || !generators.empty()) << number << ": " << cs::symm_error_text;
    ASSERT_LE(generators.size(), 10u) << number;
    if (generators.empty()) generators.push_back("x,y,z");
    std::vector<std::string> answers = {"n", std::to_string(generators.size())};
    answers.insert(answers.end(), generators.begin(), generators.end());
    answers.push_back("");
    const std::string built = run_dialogue(cc::Group_From_Generators, answers);
    EXPECT_EQ(as_set(printed_operators(built)), wanted) << number << built;
    const std::string derived = run_dialogue(cc::Hall_Symbol_From_Generators, answers);
    const std::string hall = printed_after(derived, calculated_label);
    if (hall.empty()) {
      EXPECT_NE(derived.find(" The group has no Hall symbol on these axes\n"), std::string::npos) << number << derived;
      EXPECT_EQ(derived.find("Error"), std::string::npos) << number << derived;
      ++without_symbol;
      continue;
    }
    EXPECT_EQ(listed_for(hall), wanted) << number << " printed as " << hall;
    ++with_symbol;
  }
  // Both kinds of settings are met.
  EXPECT_GT(with_symbol, 200) << without_symbol;
  EXPECT_GT(without_symbol, 100) << with_symbol;
}

}  // namespace
