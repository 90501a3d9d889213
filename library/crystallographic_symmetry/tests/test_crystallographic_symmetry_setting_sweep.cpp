// Space groups in settings that no table holds: seeded random changes of
// basis and origin shifts of all 230 groups, their operators worked out
// apart from the library (group_settings.h). A few operators drawn at random
// that generate each group close into it; the Hall symbol the library gives
// the group (from its generators and from its change of setting) decodes
// into the same operators, also typed back where a number, Hermann-Mauguin
// or Hall symbol may be typed. The outside reader's check of the same
// symbols is outside_readers_read_our_hall_symbols.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "group_settings.h"
#include "space_groups.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using namespace tlvr::test_support;

namespace {

struct Sweep_Counts {
  int settings = 0;
  int hall_symbols = 0;
};

// The checks of one setting; the number of Hall symbols it gave.
int check_setting(const Group_Setting& setting, std::mt19937& random) {
  const Group_Symmetry_Type g = group_of(std::to_string(setting.number));
  const std::vector<Seitz_Operator_Type> expected = operators_in_setting(g, setting);
  const std::string what = setting.text();
  int symbols = 0;
  const auto decodes_back = [&](const std::string& hall, std::string_view mode) {
    Group_Symmetry_Type again;
    set_spacegroup(hall, again, {}, std::nullopt, mode);
    EXPECT_FALSE(symm_error) << what << " '" << hall << "': " << symm_error_text;
    EXPECT_TRUE(same_operator_set(operators_of(again), expected)) << what << " '" << hall << "' (" << mode << ")";
  };

  // Generators drawn from the group close into it.
  const std::vector<std::string> generators = random_generators(expected, random);
  Group_Symmetry_Type closed;
  set_spacegroup(" ", closed, generators, static_cast<int>(generators.size()), "GEN");
  EXPECT_FALSE(symm_error) << what << ": " << symm_error_text << " (" << generators.front() << " ...)";
  EXPECT_TRUE(same_operator_set(operators_of(closed), expected)) << what << " (" << generators.front() << " ...)";
  if (!closed.Hall_Symbol.empty()) {
    ++symbols;
    decodes_back(closed.Hall_Symbol, "HAL");
    decodes_back(closed.Hall_Symbol, "");
  }

  // The change of setting gives the same group, with a Hall symbol or the
  // contract's " The group has no Hall symbol on these axes".
  Group_Symmetry_Type moved;
  similar_transf_sg(setting.matrix(), setting.origin(), g, moved, "IT");
  if (symm_error) {
    EXPECT_EQ(symm_error_text, " The group has no Hall symbol on these axes") << what;
  }
  EXPECT_TRUE(same_operator_set(operators_of(moved), expected)) << what;
  EXPECT_EQ(moved.Hall_Symbol.empty(), symm_error) << what;
  if (!moved.Hall_Symbol.empty()) {
    ++symbols;
    decodes_back(moved.Hall_Symbol, "HAL");
  }
  return symbols;
}

TEST(SettingSweep, RandomSettingsOfEveryGroupCloseAndTheirHallSymbolsRebuildThem) {
  std::mt19937 random(218);
  int symbols = 0;
  // Changes of basis with origins in twelfths and in 24ths.
  for (const Group_Setting& s : random_settings(2024, 300, false, true)) symbols += check_setting(s, random);
  for (const Group_Setting& s : random_settings(2025, 230, false, false)) symbols += check_setting(s, random);
  EXPECT_GT(symbols, 100);
}

TEST(SettingSweep, EveryGroupWithItsOriginShiftedByTwelfthsHasAHallSymbol) {
  std::mt19937 random(230);
  for (const Group_Setting& s : random_settings(2026, 460, true, true)) {
    check_setting(s, random);
    Group_Symmetry_Type moved;
    similar_transf_sg(s.matrix(), s.origin(), group_of(std::to_string(s.number)), moved, "IT");
    EXPECT_FALSE(symm_error) << s.text() << ": " << symm_error_text;
  }
  // Shifts by 24ths: closed all the same, with or without a symbol.
  for (const Group_Setting& s : random_settings(2027, 300, true, false)) check_setting(s, random);
}

}  // namespace
