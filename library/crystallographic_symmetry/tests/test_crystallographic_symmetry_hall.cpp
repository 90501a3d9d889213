// Hall-symbol decoding: every tabulated Hall symbol against the group a
// second implementation builds from it, and the decoder's own edge cases.
#include <gtest/gtest.h>

#include <string>

#include "symmetry_group_keys.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;
using namespace symmetry_group_keys;

namespace {

struct Decoded {
  int system = 0, centring = 0, lattice = 0, n = 0, generators = 0;
  Decoded_Rotations r{};
  Decoded_Translations t{};
  std::string symbol;
  Vec3<float> centre{};
};

Decoded decode(std::string_view hall) {
  Decoded d;
  get_so_from_hall(d.system, d.centring, d.lattice, d.n, d.r, d.t, d.symbol, d.centre, d.generators, hall);
  return d;
}

std::set<std::string> keys_of(const Decoded& d) {
  return group_keys(expanded(d.n, d.r, d.t, d.centring != 1, d.centre), current_lattice());
}

TEST(HallSymbols, EveryTabulatedSymbolGivesTheGroupOfItsSetting) {
  using namespace tlvr::symmetry_tables;
  const std::string path = std::string(TLVR_TEST_DATA_DIR) + "/symmetry_groups_hall.txt";
  const auto expected = read_fixture(path, ' ');
  const auto expected_keys = read_fixture_keys(path);
  ASSERT_EQ(expected.size(), 612u);
  ASSERT_FALSE(expected_keys.empty());
  for (int row = 1; row <= spgr_info_rows; ++row) {
    const std::string hall(setting_rows[row - 1].hall_symbol);
    const Decoded d = decode(hall);
    ASSERT_FALSE(symm_error) << row << " " << hall << ": " << symm_error_text;
    const auto keys = keys_of(d);
    EXPECT_EQ(summary_of(keys, Lat_Num), expected.at(std::to_string(row))) << row << " " << hall;
    if (expected_keys.count(std::to_string(row))) {
      EXPECT_EQ(keys, expected_keys.at(std::to_string(row))) << hall;
    }
    // The crystal system is that of the group's number.
    const int number = setting_rows[row - 1].it_number;
    const int system = number <= 2 ? 1 : number <= 15 ? 2 : number <= 74 ? 3 : number <= 142 ? 4
                     : number <= 167 ? 5 : number <= 194 ? 6 : 7;
    EXPECT_EQ(d.system, system) << row << " " << hall;
    // The reduced set holds each rotation once and starts with the identity.
    EXPECT_EQ(d.r[0], (Mat3<int>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}})) << hall;
    EXPECT_EQ(d.t[0], (Vec3<float>{0, 0, 0})) << hall;
    std::set<Mat3<int>> rotations(d.r.begin(), d.r.begin() + d.n);
    EXPECT_EQ(static_cast<int>(rotations.size()), d.n) << hall;
  }
}

TEST(HallSymbols, EdgeCasesOfTheDecoder) {
  struct Case {
    const char* hall;
    int n, centring, lattice, generators;
    const char* lattice_symbol;
    Vec3<float> centre;
  } cases[] = {
      {"P 1", 1, 1, 1, 1, "aP", {0, 0, 0}},
      {"-P 1", 1, 2, 1, 1, "aP", {0, 0, 0}},
      {"P -1", 1, 2, 1, 1, "aP", {0, 0, 0}},
      {"P 2 -1", 4, 2, 1, 2, "aP", {0, 0, 0}},
      {"P 2 2 3 -1n", 12, 0, 1, 3, "cP", {0.25f, 0.25f, 0.25f}},
      {"P 2ac 2ab -1ab", 4, 0, 1, 2, "oP", {0.25f, 0.25f, 0}},
      {"p 2ac 2ab", 4, 1, 1, 2, "oP", {0, 0, 0}},
      {"P 31 2c (0 0 1)", 6, 1, 1, 2, "hP", {0, 0, 0}},
      {"-F 4 2 3", 24, 2, 7, 3, "cF", {0, 0, 0}},
      {"  -C 2yc", 2, 2, 4, 1, "mC", {0, 0, 0}},
      // An origin shift moves the inversion with the rotations (as cctbx
      // reads these symbols): to the shift, or from the centre of "-1n".
      {"-P 2 2 (1 0 0)", 4, 0, 1, 2, "oP", {1.0f / 12, 0, 0}},
      {"P 2 -1n (1 0 0)", 2, 0, 1, 1, "mP", {1.0f / 3, 0.25f, 0.25f}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.hall);
    ASSERT_FALSE(symm_error) << c.hall << ": " << symm_error_text;
    EXPECT_EQ(d.n, c.n) << c.hall;
    EXPECT_EQ(d.centring, c.centring) << c.hall;
    EXPECT_EQ(d.lattice, c.lattice) << c.hall;
    EXPECT_EQ(d.generators, c.generators) << c.hall;
    EXPECT_EQ(d.symbol, c.lattice_symbol) << c.hall;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.centre[i], c.centre[i]) << c.hall;
  }
  // The inversion written as an element of "P 2 -1" and the mirror it makes.
  const Decoded d = decode("P 2 -1");
  std::set<std::string> texts;
  for (int k = 0; k < d.n; ++k) texts.insert(get_symsymbi(d.r[k], d.t[k]));
  EXPECT_EQ(texts, (std::set<std::string>{"x,y,z", "-x,-y,z", "-x,-y,-z", "x,y,-z"}));
  // The lattice letter of the symbol becomes the current lattice.
  decode("-F 4 2 3");
  EXPECT_EQ(Lat_Symb, 'F');
  EXPECT_EQ(Lat_Num, 4);
}

TEST(HallSymbols, TranslationsOfScrewsAndOriginShifts) {
  struct Case {
    const char* hall;
    const char* operator_text;  // an operator the reduced set holds
  } cases[] = {
      {"P 31 2c (0 0 1)", "-y,x-y,z+1/3"},
      {"P 61 2 (0 0 -1)", "x-y,x,z+1/6"},
      {"P 6a1", "x-y,x,z+1/6"},
      {"P 61a", "x-y+1/2,x,z+1/6"},
      {"P 2 2 (1 2 3)", "-x+1/6,-y+1/3,z"},
      {"-P 2ac 2n", "-x+1/2,-y,z+1/2"},
      {"P 2 -1n (1 0 0)", "-x+1/6,-y,z"},
      {"P 2 2 -1n (100)", "-x+1/6,y,-z"},  // the shift written without blanks
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.hall);
    ASSERT_FALSE(symm_error) << c.hall << ": " << symm_error_text;
    std::set<std::string> texts;
    for (int k = 0; k < d.n; ++k) texts.insert(get_symsymbi(d.r[k], d.t[k]));
    EXPECT_TRUE(texts.count(c.operator_text)) << c.hall << " lacks " << c.operator_text;
  }
}

TEST(HallSymbols, BadSymbolsFailWithAMessage) {
  struct Case {
    const char* hall;
    const char* message;  // empty: any non-blank message
  } cases[] = {
      {"Q 2", " IBRAVL is Equal Zero"},
      {"", " IBRAVL is Equal Zero"},
      {"P 5", ""},
      {"P 4 4'", ""},
      {"P  2", ""},
      {"P 21", ""},
      {"P 2 2 3 2 2", ""},
      {"P 4 2 (0 0 1 1)", ""},
      {"P 4 2 (0 0 1", ""},
      {"P 3* 31", ""},
      {"P 3 3x", " Dimension of Table exceeded (II)"},
      // Symbols whose operators are no group modulo their lattice.
      {"C 3", " The Hall symbol does not describe a space group"},
      {"-B 4z1", " The Hall symbol does not describe a space group"},
      {"P 2xu", " The Hall symbol does not describe a space group"},
      {"-I 1xb 2x", " The Hall symbol does not describe a space group"},
      // A lattice letter alone holds no matrix symbol ("P 1" does).
      {"P", " The Hall symbol is a lattice letter alone: it holds at least one matrix symbol, as P 1 does"},
      {"-P", " The Hall symbol is a lattice letter alone: it holds at least one matrix symbol, as P 1 does"},
      {" f ", " The Hall symbol is a lattice letter alone: it holds at least one matrix symbol, as P 1 does"},
      {"I (0 0 1)", " The Hall symbol is a lattice letter alone: it holds at least one matrix symbol, as P 1 does"},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.hall);
    EXPECT_TRUE(symm_error) << c.hall;
    EXPECT_FALSE(symm_error_text.empty()) << c.hall;
    if (*c.message) {
      EXPECT_EQ(symm_error_text, c.message) << c.hall;
    }
    EXPECT_EQ(d.n, 0) << c.hall;
  }
}

}  // namespace
