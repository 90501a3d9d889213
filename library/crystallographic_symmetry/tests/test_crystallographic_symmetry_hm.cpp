// Hermann-Mauguin symbol decoding: every tabulated symbol against the group a
// second implementation builds from it, the operators the symbols of the
// standard settings must give, and the syntax checks with their messages.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "symmetry_group_keys.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using namespace symmetry_group_keys;

namespace {

// Decodes Hermann-Mauguin symbols with get_so_from_hms and checks the outcome as whole groups
// against a fixture, as single operators, and as error messages. decode starts from a zeroed
// Decoded, so whatever it returns was written by the call. The verdict, its message and the
// lattice stay outside the struct, in symm_error, symm_error_text and Lat_Num, and have to be read
// before the next symbol is decoded. The operators returned are a reduced set: inversion and
// centring are told by centric and lattice, and must be multiplied in before groups can be
// compared.
struct Decoded {
  int system = 0, centric = 0, lattice = 0, n = 0;
  Decoded_Rotations r{};
  Decoded_Translations t{};
  std::string bravais;
};

Decoded decode(std::string_view symbol) {
  Decoded d;
  get_so_from_hms(d.system, d.centric, d.lattice, d.n, d.r, d.t, d.bravais, symbol);
  return d;
}

// k counts operators from 1, as the tables below do, so operator 2 is r[1] and t[1]. k must not
// exceed d.n.
std::string text_of(const Decoded& d, int k) { return get_symsymbi(d.r[k - 1], d.t[k - 1]); }

TEST(HermannMauguinSymbols, EveryTabulatedSymbolGivesTheGroupOfItsSetting) {
  // Settings whose symbols the rules do not place at the tabulated origin;
  // groups of these settings are built from their Hall symbols instead.
  const std::set<std::string> built_from_hall = {"P N M 21", "P 21 N M", "P M 21 N", "B A M B",
                                                 "C 4 2 21", "C -4 B 2", "F -4 D 2"};
  // The symbols are the keys and hold blanks themselves, as "P 21 N M" does, so the fields are
  // split at '|'.
  const auto expected = read_fixture(std::string(TLVR_TEST_DATA_DIR) + "/symmetry_groups_hm.txt", '|');
  // A truncated fixture would otherwise let the loop pass after checking little or nothing.
  ASSERT_GT(expected.size(), 500u);
  for (const auto& [symbol, summary] : expected) {
    const Decoded d = decode(symbol);
    ASSERT_FALSE(symm_error) << symbol << ": " << symm_error_text;
    // centric 2 means an inversion at the origin, hence the zero centre. current_lattice() must be
    // read after decoding this same symbol, since the previous one may have had other centring.
    const auto keys = group_keys(expanded(d.n, d.r, d.t, d.centric == 2, {0, 0, 0}), current_lattice());
    if (built_from_hall.count(symbol)) {
      // The difference is pinned too: if the decoder comes to give the tabulated group for one of
      // these, this fails and the symbol has to leave the set.
      EXPECT_NE(summary_of(keys, Lat_Num), summary) << symbol;
    } else {
      EXPECT_EQ(summary_of(keys, Lat_Num), summary) << symbol;
    }
    // Only the first n entries are operators. Their translations lie in [0, 1), so a shift of a
    // whole cell has to come out as 0 and not as 1.
    for (int k = 0; k < d.n; ++k)
      for (float c : d.t[k]) {
        EXPECT_GE(c, 0.0f) << symbol;
        EXPECT_LT(c, 1.0f) << symbol;
      }
  }
}

TEST(HermannMauguinSymbols, OperatorsOfStandardSymbols) {
  // n counts the reduced set. For "F d -3 m" it is 24, which the inversion doubles and the four F
  // points multiply to the 192 operations of the cell.
  struct Case {
    const char* symbol;
    int system, centric, lattice, n;
    const char* bravais;
    std::vector<std::pair<int, const char*>> operators;  // number and text
  } cases[] = {
      {"P 21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"P21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"p 21/c", 2, 2, 1, 2, "mP", {{2, "-x,y+1/2,-z+1/2"}}},
      {"C 2/c", 2, 2, 4, 2, "mC", {{2, "-x,y,-z+1/2"}}},
      {"P 21 21 21", 3, 1, 1, 4, "oP", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x,y+1/2,-z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P m n 21", 3, 1, 1, 4, "oP", {{2, "-x,y,z"}, {3, "x+1/2,-y,z+1/2"}, {4, "-x+1/2,-y,z+1/2"}}},
      {"P c a 21", 3, 1, 1, 4, "oP", {{2, "-x+1/2,y,z+1/2"}, {3, "x+1/2,-y,z"}, {4, "-x,-y,z+1/2"}}},
      {"C m c a", 3, 2, 4, 4, "oC", {{2, "x+1/2,-y+1/2,-z"}, {3, "-x+1/2,y,-z+1/2"}, {4, "-x,-y+1/2,z+1/2"}}},
      {"I 41/a", 4, 2, 5, 4, "tI", {{2, "-y+3/4,x+1/4,z+1/4"}}},
      {"P 65 2 2", 6, 1, 1, 12, "hP", {{2, "x-y,x,z+5/6"}, {7, "y,x,-z+2/3"}}},
      {"R -3 m", 5, 2, 6, 6, "hR", {}},
      {"P 43 3 2", 7, 1, 1, 24, "cP", {{13, "y+1/4,x+3/4,-z+3/4"}}},
      {"P -1", 1, 2, 1, 1, "aP", {}},
      {"P 1", 1, 1, 1, 1, "aP", {}},
      {"P 65", 6, 1, 1, 6, "hP", {{2, "x-y,x,z+5/6"}}},
      {"F d -3 m", 7, 2, 7, 24, "cF", {}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.symbol);
    ASSERT_FALSE(symm_error) << c.symbol << ": " << symm_error_text;
    EXPECT_EQ(d.system, c.system) << c.symbol;
    EXPECT_EQ(d.centric, c.centric) << c.symbol;
    EXPECT_EQ(d.lattice, c.lattice) << c.symbol;
    EXPECT_EQ(d.n, c.n) << c.symbol;
    EXPECT_EQ(d.bravais, c.bravais) << c.symbol;
    EXPECT_EQ(text_of(d, 1), "x,y,z") << c.symbol;
    // The numbers pin the order of the operators as well as their texts. An empty list leaves just
    // the counts, the symbols and the identity checked.
    for (const auto& [k, text] : c.operators) EXPECT_EQ(text_of(d, k), text) << c.symbol << " operator " << k;
  }
  // Only the first 20 characters count.
  const Decoded d = decode("P 21 21 21          x");
  // The x is character 21, after ten characters of symbol and ten blanks, so it is never seen as a
  // bad letter.
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(d.n, 4);
}

TEST(HermannMauguinSymbols, BadSymbolsAreReportedByTheChecks) {
  // Two of the messages carry a carriage return in their middle, and the comparison is exact.
  const std::string cr = "\r";
  struct Case {
    std::string symbol;
    std::string message;
  } cases[] = {
      {"X 21", " Wrong space-group symbol: X 21"},
      {"P", " Wrong space-group symbol: P"},
      {"P 5", " The fivefold axis is not allowed"},
      {"P 4mm", " A rotation axis cannot be immediately followed by a plane" + cr + " within the same symmetry direction"},
      {"P m2 1 1", " A mirror plane cannot be immediately followed by a rotation axis" + cr +
                       " within the same symmetry direction"},
      {"P 2/mm", " The symbol: M has been repeated within the same symmetry direction"},
      {"P 2 23 1", " Screw axis: 2 3 not allowed"},
      {"P m/c 2 2", " There is more than one plane within the same symmetry direction"},
      {"P 2 2 2e", " The symbol: E is not allowed"},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.symbol);
    EXPECT_TRUE(symm_error) << c.symbol;
    EXPECT_EQ(symm_error_text, c.message) << c.symbol;
    // A refused symbol leaves n at 1. Decoded starts it at 0, so the call itself must have written
    // it.
    EXPECT_EQ(d.n, 1) << c.symbol;
  }
  // A monoclinic symbol needs a unique direction.
  const Decoded d = decode("P 1 1 1");
  EXPECT_TRUE(symm_error);
  EXPECT_FALSE(symm_error_text.empty());
  EXPECT_EQ(d.n, 1);
  // The grid check alone, and a good grid clearing an old error.
  HM_Direction_Grid grid{};
  // Value initialisation fills the grid with null characters, while an unused place is a blank.
  for (auto& row : grid) row.fill(' ');
  grid[0][0] = '2';
  grid[0][1] = '1';
  check_symbol_hm(grid);
  EXPECT_FALSE(symm_error);
}

}  // namespace
