// kesmag on the data base the build installs (generated from the published
// tables by scripts/generate_magnetic_data.py): the 1651 groups by type,
// a few groups' operators and Wyckoff sites against International Tables
// and the table, and, where python3-spglib is installed, every operator of
// a few groups against that package's own tables (the program on it is in
// test_kesmag_program.cpp).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>  // gcd
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kesmag_testing.h"
#include "magnetic_database.h"
#include "tlvr_fixed_text.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace mdb = magnetic_database;
using tlvr::text::trimmed;

const fs::path suite_directory = KESMAG_SUITE_DIRECTORY;

class Published_Database : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    kesmag_testing::clear_module_data();
    kesmag_testing::Pradex_Setting setting(suite_directory.string());
    mdb::Read_Magnetic_Database(read_ok, read_message);
  }
  static void TearDownTestSuite() { kesmag_testing::clear_module_data(); }
  void SetUp() override { ASSERT_TRUE(read_ok) << read_message; }

  static const mdb::Magnetic_Group_Entry_Type& entry(int number) {
    return mdb::Magnetic_Groups.at(static_cast<std::size_t>(number - 1));
  }

  static inline bool read_ok = false;
  static inline std::string read_message;
};

TEST_F(Published_Database, TheGroupsByTypeAreThoseOfTheTables) {
  ASSERT_EQ(mdb::Magnetic_Groups.size(), 1651u);
  std::map<int, int> by_type;
  for (const auto& g : mdb::Magnetic_Groups) ++by_type[g.magnetic_type];
  EXPECT_EQ(by_type, (std::map<int, int>{{1, 230}, {2, 230}, {3, 674}, {4, 517}}));
  // Every family of the 230 space groups has its one group of type 1 and of type 2.
  std::set<int> colourless, grey;
  for (const auto& g : mdb::Magnetic_Groups) {
    if (g.magnetic_type == 1) colourless.insert(g.bns_number[0]);
    if (g.magnetic_type == 2) grey.insert(g.bns_number[0]);
  }
  EXPECT_EQ(colourless.size(), 230u);
  EXPECT_EQ(grey.size(), 230u);
  // The entries run in the order of the BNS numbers, and the Litvin numbers are 1 to 1651 once each.
  std::set<int> litvin;
  for (std::size_t k = 1; k < mdb::Magnetic_Groups.size(); ++k)
    EXPECT_LT(mdb::Magnetic_Groups[k - 1].bns_number, mdb::Magnetic_Groups[k].bns_number) << k;
  for (const auto& g : mdb::Magnetic_Groups) litvin.insert(g.og_number[2]);
  EXPECT_EQ(litvin.size(), 1651u);
  EXPECT_EQ(*litvin.begin(), 1);
  EXPECT_EQ(*litvin.rbegin(), 1651);
  // The point operators are numbered in their rows, the identity first.
  EXPECT_EQ(trimmed(mdb::Nonhexagonal_Point_Operators[0].symbol), "x,y,z");
  EXPECT_EQ(mdb::Nonhexagonal_Point_Operators[47].number, 48);
  EXPECT_EQ(trimmed(mdb::Hexagonal_Point_Operators[1].symbol), "x-y,x,z");
  EXPECT_EQ(mdb::Hexagonal_Point_Operators[23].number, 24);
}

// Groups whose ordering numbers are spglib's UNI numbers and whose general
// positions (the first site) and site counts are those of International
// Tables for the space group of the family.
TEST_F(Published_Database, AFewGroupsAsTheTablesGiveThem) {
  struct Case {
    int number;  // ordering number (BNS order)
    const char* bns_label;
    const char* bns_symbol;
    const char* og_label;
    int type;
    int operators;
    int lattice;  // translations listed, the three unit ones included
    int sites;
    int general_positions;
    int general_multiplicity;
    char general_letter;
  };
  const Case cases[] = {
      {1, "1.1", "P1", "1.1.1", 1, 1, 3, 1, 1, 1, 'a'},
      {19, "4.12", "P_C2_1", "5.6.24", 4, 4, 3, 3, 4, 4, 'c'},
      {454, "55.356", "Pbam'", "55.4.444", 3, 8, 3, 9, 8, 8, 'i'},
      {1333, "167.103", "R-3c", "167.1.1334", 1, 12, 5, 6, 12, 36, 'f'},
      {1500, "194.270", "P6_3/mm'c'", "194.8.1501", 3, 24, 3, 12, 24, 24, 'l'},
      {1650, "230.148", "Ia-3d'", "230.4.1650", 3, 48, 4, 8, 48, 96, 'h'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bns_label);
    const auto& g = entry(c.number);
    EXPECT_EQ(trimmed(g.bns_label), c.bns_label);
    EXPECT_EQ(trimmed(g.bns_symbol), c.bns_symbol);
    EXPECT_EQ(trimmed(g.og_label), c.og_label);
    EXPECT_EQ(g.magnetic_type, c.type);
    EXPECT_EQ(g.operator_count, c.operators);
    EXPECT_EQ(g.bns_lattice_count, c.lattice);
    ASSERT_EQ(g.site_count, c.sites);
    EXPECT_EQ(g.sites[0].position_count, c.general_positions);
    EXPECT_EQ(g.sites[0].multiplicity, c.general_multiplicity);
    EXPECT_EQ(g.sites[0].letter, std::string(1, c.general_letter));
    EXPECT_EQ(g.sites.back().letter, "a");
  }
}

// The operators of Pbam' (BNS 55.356): those of Pbam with the origin at -1,
// time reversal on 2x, 2y, -1 and m_z; and the one type-4 group's
// transformation and anti-translation.
TEST_F(Published_Database, OperatorsAndPositionsOfTwoGroups) {
  const auto& pbam = entry(454);
  const auto& rows = mdb::Nonhexagonal_Point_Operators;
  std::vector<std::tuple<std::string, std::array<int, 3>, int, int>> ops;
  for (const auto& op : pbam.bns_operators)
    ops.emplace_back(std::string(trimmed(rows.at(static_cast<std::size_t>(op.point_operator - 1)).symbol)),
                     op.translation.numerators, op.translation.denominator, op.time_reversal);
  const decltype(ops) expected = {
      {"x,y,z", {0, 0, 0}, 1, 1},   {"-x,-y,z", {0, 0, 0}, 1, 1},   {"-x,y,z", {1, 1, 0}, 2, 1},
      {"x,-y,z", {1, 1, 0}, 2, 1},  {"x,-y,-z", {1, 1, 0}, 2, -1},  {"-x,y,-z", {1, 1, 0}, 2, -1},
      {"-x,-y,-z", {0, 0, 0}, 1, -1}, {"x,y,-z", {0, 0, 0}, 1, -1},
  };
  EXPECT_EQ(ops, expected);
  // Site a of Pbam' (2a at 0,0,0 and 1/2,1/2,0): the moment is forced to zero
  // by -1', so its magnetic part is the zero matrix; the coordinates are fixed.
  const auto& site_a = pbam.sites.back();
  EXPECT_EQ(site_a.position_count, 2);
  EXPECT_EQ(site_a.multiplicity, 2);
  ASSERT_EQ(site_a.bns_positions.size(), 2u);
  for (const auto& p : site_a.bns_positions) {
    EXPECT_EQ(p.crystal_matrix, decltype(p.crystal_matrix){});
    EXPECT_EQ(p.magnetic_matrix, decltype(p.magnetic_matrix){});
  }
  EXPECT_EQ(site_a.bns_positions[1].translation.numerators, (std::array<int, 3>{1, 1, 0}));
  EXPECT_EQ(site_a.bns_positions[1].translation.denominator, 2);

  // P_C2_1 (BNS 4.12, OG 5.6.24 C_P2'): from OG to BNS the axes stay and the
  // origin moves by a/4; the C-centring becomes the anti-translation (1/2,1/2,0)'.
  const auto& pc = entry(19);
  EXPECT_EQ(pc.og_bns_matrix, (decltype(pc.og_bns_matrix){{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(pc.og_bns_origin.numerators, (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(pc.og_bns_origin.denominator, 4);
  ASSERT_EQ(pc.bns_operators.size(), 4u);
  EXPECT_EQ(pc.bns_operators[2].point_operator, 1);
  EXPECT_EQ(pc.bns_operators[2].translation.numerators, (std::array<int, 3>{1, 1, 0}));
  EXPECT_EQ(pc.bns_operators[2].time_reversal, -1);
  EXPECT_EQ(pc.og_operators.size(), 4u);
  EXPECT_FALSE(pc.og_lattice.empty());
}

// ---- Against spglib, where it is installed ---------------------------------------

using Operator = std::tuple<std::array<int, 9>, std::array<int, 6>, bool>;  // rotation by rows, t as 3 fractions, reversal

// A fraction reduced into [0, 1), as numerator and denominator.
std::array<int, 2> reduced(int numerator, int denominator) {
  numerator %= denominator;
  if (numerator < 0) numerator += denominator;
  const int g = std::gcd(numerator, denominator);
  return {numerator / g, denominator / g};
}

// The entry's operators with each of its lattice translations, translations modulo 1.
std::set<Operator> operators_of(const mdb::Magnetic_Group_Entry_Type& g) {
  const bool hexagonal = g.og_number[0] >= mdb::first_hexagonal_family && g.og_number[0] <= mdb::last_hexagonal_family;
  std::set<Operator> found;
  for (const auto& op : g.bns_operators) {
    const auto& row = hexagonal ? mdb::Hexagonal_Point_Operators.at(static_cast<std::size_t>(op.point_operator - 1))
                                : mdb::Nonhexagonal_Point_Operators.at(static_cast<std::size_t>(op.point_operator - 1));
    std::array<int, 9> rotation{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rotation[static_cast<std::size_t>(3 * i + j)] = row.matrix[i][j];
    for (const auto& l : g.bns_lattice) {
      std::array<int, 6> t{};
      for (std::size_t k = 0; k < 3; ++k) {
        const int d = op.translation.denominator * l.denominator;
        const auto f = reduced(op.translation.numerators[k] * l.denominator + l.numerators[k] * op.translation.denominator, d);
        t[2 * k] = f[0];
        t[2 * k + 1] = f[1];
      }
      found.emplace(rotation, t, op.time_reversal == -1);
    }
  }
  return found;
}

// spglib's operators of a group by its UNI number: one line each of nine
// rotation elements by rows, three translations as numerator and
// denominator, and the time reversal 0 or 1.
std::string spglib_operators(int number, int family, const fs::path& directory) {
  const std::string script =
      "import sys, spglib\n"
      "from fractions import Fraction\n"
      "family = int(sys.argv[2])\n"
      "hall = 0\n"
      "for h in range(1, 531):\n"
      "    t = spglib.get_spacegroup_type(h)\n"
      "    if t['number'] == family and t['choice'] == '2': hall = h\n"
      "d = spglib.get_magnetic_symmetry_from_database(int(sys.argv[1]), hall)\n"
      "for r, t, v in zip(d['rotations'], d['translations'], d['time_reversals']):\n"
      "    f = [Fraction(float(x)).limit_denominator(12) % 1 for x in t]\n"
      "    print(*[int(x) for x in r.flatten()], *[n for x in f for n in (x.numerator, x.denominator)], int(v))\n";
  return tool_tests::run_program("/usr/bin/python3", {"-c", script, std::to_string(number), std::to_string(family)},
                                 "", directory)
      .output;
}

bool spglib_installed(const fs::path& directory) {
  if (!fs::exists("/usr/bin/python3")) return false;
  return tool_tests::run_program("/usr/bin/python3", {"-c", "import spglib"}, "", directory).status == 0;
}

TEST_F(Published_Database, OperatorsOfAFewGroupsEqualSpglibs) {
  tool_tests::Scratch_Directory dir("kesmag_spglib");
  if (!spglib_installed(dir.path)) GTEST_SKIP() << "python3-spglib is not installed";
  // One group of each type, a centred one, a hexagonal and a trigonal one on
  // hexagonal axes, and a cubic one of origin choice 2.
  for (int number : {1, 19, 454, 1333, 1500, 1649, 1650, 1651}) {
    SCOPED_TRACE(number);
    const auto& g = entry(number);
    std::set<Operator> theirs;
    std::istringstream lines(spglib_operators(number, g.bns_number[0], dir.path));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::array<int, 9> r{};
      std::array<int, 6> t{};
      int reversal = 0;
      for (int& v : r) in >> v;
      for (int& v : t) in >> v;
      in >> reversal;
      ASSERT_FALSE(in.fail()) << line;
      theirs.emplace(r, t, reversal == 1);
    }
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(operators_of(g), theirs);
  }
}

}  // namespace
