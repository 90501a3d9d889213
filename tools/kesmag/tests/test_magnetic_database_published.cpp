// kesmag on the data base the build installs (generated from the published
// tables by scripts/generate_magnetic_data.py): the 1651 groups by type,
// a few groups' operators and Wyckoff sites against International Tables
// and the table, and, where python3-spglib is installed, every operator of
// a few groups against that package's own tables (the program on it is in
// test_kesmag_program.cpp).
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>  // gcd
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kesmag.h"
#include "kesmag_testing.h"
#include "magnetic_database.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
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

// ---- Every group of the table ------------------------------------------------------
// What the reports and the menu make of each of the 1651 groups, against
// what the group's own numbers say: the four keys of the menu find it, the
// Seitz symbol of every operator names the rotation of its matrix, and the
// printed OG-BNS transformation carries its BNS operators onto its OG ones.

using Vec = std::array<long long, 3>;
using Matrix = mdb::Mat3<int>;

// All translations of the table are multiples of 1/denominator.
constexpr long long common_denominator = 96;

Vec scaled(const mdb::Rational_Vector_Type& t) {
  Vec v{};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(common_denominator * t.numerators[k] % t.denominator, 0) << t.numerators[k] << "/" << t.denominator;
    v[k] = common_denominator * t.numerators[k] / t.denominator;
  }
  return v;
}

Vec times(const Matrix& m, const Vec& v) {
  Vec r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
  return r;
}

Matrix product(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

int determinant(const Matrix& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The transpose of the matrix of cofactors: m times it is det(m) times the unit matrix.
Matrix adjugate(const Matrix& m) {
  Matrix r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const std::size_t r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      r[i][j] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
    }
  return r;
}

// A lattice given by vectors that span it, as a triangular basis (row k
// zero before column k, positive at k), so that a vector reduced by it
// column by column into 0 <= v[k] < basis[k][k] is the one representative
// of its coset. Empty when the vectors do not span three dimensions.
using Basis = std::array<Vec, 3>;
std::optional<Basis> triangular_basis(std::vector<Vec> rows) {
  Basis basis{};
  for (std::size_t c = 0; c < 3; ++c) {
    std::size_t pivot = rows.size();
    for (bool reduced = false; !reduced;) {
      pivot = rows.size();
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i][c] != 0 && (pivot == rows.size() || std::llabs(rows[i][c]) < std::llabs(rows[pivot][c]))) pivot = i;
      if (pivot == rows.size()) return std::nullopt;
      reduced = true;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == pivot || rows[i][c] == 0) continue;
        const long long q = rows[i][c] / rows[pivot][c];
        for (std::size_t k = 0; k < 3; ++k) rows[i][k] -= q * rows[pivot][k];
        if (rows[i][c] != 0) reduced = false;
      }
    }
    basis[c] = rows[pivot];
    if (basis[c][c] < 0)
      for (long long& x : basis[c]) x = -x;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(pivot));
  }
  return basis;
}

Vec reduced_by(Vec v, const Basis& basis) {
  for (std::size_t c = 0; c < 3; ++c) {
    const long long a = basis[c][c];
    const long long q = (v[c] >= 0 ? v[c] : v[c] - a + 1) / a;  // floor
    for (std::size_t k = 0; k < 3; ++k) v[k] -= q * basis[c][k];
  }
  return v;
}

bool hexagonal_group(const mdb::Magnetic_Group_Entry_Type& g) {
  return g.og_number[0] >= mdb::first_hexagonal_family && g.og_number[0] <= mdb::last_hexagonal_family;
}

// The library's Seitz labels of the group's axes, as the menu chooses them.
void cs_axes_for(const mdb::Magnetic_Group_Entry_Type& g) { tlvr::crystallographic_symmetry::Hexa_Axes = hexagonal_group(g); }

const Matrix& point_matrix(const mdb::Magnetic_Group_Entry_Type& g, int point_operator) {
  return hexagonal_group(g) ? mdb::Hexagonal_Point_Operators.at(static_cast<std::size_t>(point_operator - 1)).matrix
                            : mdb::Nonhexagonal_Point_Operators.at(static_cast<std::size_t>(point_operator - 1)).matrix;
}

// The rotation label of a point operator worked out from its matrix (on
// hexagonal axes when asked): the order from the trace of its proper part,
// the axis from the sum of its powers, the sense from the turn of a vector
// about the axis (the sign of det[axis, v, R v], which the hexagonal basis
// keeps). An axis is written by its letters, the one it has the fewest minus
// signs of its two directions, and on a tie the one with the minus on its
// first letter ("-xy", "3xy-z"); the three further twofold axes of the
// hexagonal axes, [2,1,0], [1,2,0] and [1,-1,0], are named 1, 2 and 3 as in
// the published tables. A turn against the axis adds "-1" to a three-,
// four- or sixfold rotation; the improper operator is "-" before its proper
// part, and "m" with the axis of a twofold one.
std::string rotation_label(const Matrix& w, bool hexagonal) {
  const int d = determinant(w);
  Matrix r = w;
  for (auto& row : r)
    for (int& x : row) x *= d;
  const int order = std::map<int, int>{{3, 1}, {-1, 2}, {0, 3}, {1, 4}, {2, 6}}.at(r[0][0] + r[1][1] + r[2][2]);
  if (order == 1) return d > 0 ? "1" : "-1";
  Vec axis{};
  for (std::size_t e = 0; e < 3 && axis == Vec{}; ++e) {
    Vec x{};
    x[e] = 1;
    for (int k = 0; k < order; ++k, x = times(r, x))
      for (std::size_t c = 0; c < 3; ++c) axis[c] += x[c];
  }
  const long long g = std::gcd(std::gcd(axis[0], axis[1]), axis[2]);
  int negative = 0, nonzero = 0;
  long long first = 0;
  for (long long& c : axis) {
    c /= g;
    negative += c < 0;
    nonzero += c != 0;
    if (first == 0) first = c;
  }
  if (2 * negative > nonzero || (2 * negative == nonzero && first > 0))
    for (long long& c : axis) c = -c;
  std::string axis_text;
  if (hexagonal && axis[2] == 0 && std::llabs(axis[0]) + std::llabs(axis[1]) > 2) {
    axis_text = axis == Vec{2, 1, 0} ? "1" : axis == Vec{1, 2, 0} ? "2" : "?";
  } else if (hexagonal && axis == Vec{-1, 1, 0}) {
    axis_text = "3";
  } else {
    for (std::size_t c = 0; c < 3; ++c)
      if (axis[c] != 0) axis_text += std::string(axis[c] < 0 ? "-" : "") + "xyz"[c];
  }
  // The turn: x is a unit vector off the axis, turned is R x.
  Vec x{};
  for (std::size_t e = 0; e < 3; ++e) {
    x = {};
    x[e] = 1;
    const Vec c = {axis[1] * x[2] - axis[2] * x[1], axis[2] * x[0] - axis[0] * x[2], axis[0] * x[1] - axis[1] * x[0]};
    if (c != Vec{}) break;
  }
  const Vec turned = times(r, x);
  const long long sense = axis[0] * (x[1] * turned[2] - x[2] * turned[1]) -
                          axis[1] * (x[0] * turned[2] - x[2] * turned[0]) +
                          axis[2] * (x[0] * turned[1] - x[1] * turned[0]);
  std::string label = std::to_string(order) + axis_text + (order > 2 && sense < 0 ? "-1" : "");
  if (d > 0) return label;
  return order == 2 ? "m" + axis_text : "-" + label;
}

// A fraction text of the symbols ("-1/4", "0", "2") as numerator and
// denominator in lowest terms; {0, 0} for a text that is none.
std::array<long long, 2> fraction_of(const std::string& text) {
  std::istringstream in(text);
  long long n = 0, d = 1;
  char slash = 0;
  in >> n;
  if (in.fail()) return {0, 0};
  if (in >> slash) {
    if (slash != '/' || !(in >> d) || d <= 0) return {0, 0};
  }
  const long long g = std::gcd(n, d);
  return {n / g, d / g};
}

std::array<long long, 2> fraction_of(long long n, long long d) {
  const long long g = std::gcd(n, d);
  return {n / g, d / g};
}

// The operator symbols that the listing of entry k gives under a heading.
std::vector<std::string> listed_symbols(const std::string& listing, const std::string& heading) {
  std::vector<std::string> symbols;
  const std::vector<std::string> lines = tool_tests::lines_of(listing);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(heading)) continue;
    const int n = std::stoi(lines[i].substr(heading.size()));
    for (int j = 1; j <= n && i + static_cast<std::size_t>(j) < lines.size(); ++j)
      symbols.push_back(lines[i + static_cast<std::size_t>(j)]);
  }
  return symbols;
}

std::string listing_of(int number) {
  constexpr int unit = 77;
  fio::connect_unit_to_string(unit);
  mdb::Write_Magnetic_Group_Listing(number, unit);
  std::string text = fio::unit_output(unit);
  fio::close_unit(unit);
  return text;
}

// Each operator symbol "(label|t1,t2,t3)", primed for time reversal, against the operator.
void expect_symbols_of(const mdb::Magnetic_Group_Entry_Type& g, const std::vector<mdb::Magnetic_Operator_Type>& ops,
                       const std::vector<std::string>& symbols, const char* setting) {
  ASSERT_EQ(symbols.size(), ops.size()) << setting;
  for (std::size_t j = 0; j < ops.size(); ++j) {
    const std::string& s = symbols[j];
    const mdb::Magnetic_Operator_Type& op = ops[j];
    SCOPED_TRACE(std::string(setting) + " operator " + std::to_string(j + 1) + " " + s);
    const std::size_t bar = s.find('|');
    const std::size_t close = s.find(')');
    ASSERT_TRUE(s.starts_with("(") && bar != std::string::npos && close != std::string::npos && bar < close);
    EXPECT_EQ(s.substr(1, bar - 1), rotation_label(point_matrix(g, op.point_operator), hexagonal_group(g)));
    std::istringstream parts(s.substr(bar + 1, close - bar - 1));
    std::size_t k = 0;
    for (std::string part; std::getline(parts, part, ','); ++k) {
      ASSERT_LT(k, 3u);
      EXPECT_EQ(fraction_of(part), fraction_of(op.translation.numerators[k], op.translation.denominator)) << k;
    }
    EXPECT_EQ(k, 3u);
    EXPECT_EQ(s.substr(close + 1), op.time_reversal == -1 ? "'" : "");
  }
}

// The transformation symbol "(p1,p2,p3; A,B,C)" read back: P with column j
// the BNS basis vector j written in the OG axes (A is "c", "2a", "a+b", ...),
// and the origin p scaled by the common denominator.
bool read_transformation(const std::string& symbol, Matrix& p, Vec& origin) {
  if (!symbol.starts_with("(") || !symbol.ends_with(")")) return false;
  const std::size_t semicolon = symbol.find("; ");
  if (semicolon == std::string::npos) return false;
  std::istringstream origins(symbol.substr(1, semicolon - 1));
  std::size_t k = 0;
  for (std::string part; std::getline(origins, part, ','); ++k) {
    const auto f = fraction_of(part);
    if (k >= 3 || f[1] == 0 || common_denominator % f[1] != 0) return false;
    origin[k] = f[0] * (common_denominator / f[1]);
  }
  if (k != 3) return false;
  p = {};
  std::istringstream columns(symbol.substr(semicolon + 2, symbol.size() - semicolon - 3));
  std::size_t j = 0;
  for (std::string column; std::getline(columns, column, ','); ++j) {
    if (j >= 3 || column.empty()) return false;
    std::size_t at = 0;
    while (at < column.size()) {
      int sign = 1;
      if (column[at] == '+' || column[at] == '-') sign = column[at++] == '-' ? -1 : 1;
      int coefficient = 0;
      bool digits = false;
      for (; at < column.size() && std::isdigit(static_cast<unsigned char>(column[at])); ++at, digits = true)
        coefficient = 10 * coefficient + (column[at] - '0');
      if (at >= column.size() || column[at] < 'a' || column[at] > 'c') return false;
      p[static_cast<std::size_t>(column[at++] - 'a')][j] += sign * (digits ? coefficient : 1);
    }
  }
  return j == 3;
}

using Operator_Coset = std::tuple<Matrix, Vec, int>;  // rotation, translation reduced by the lattice, time reversal

std::set<Operator_Coset> cosets(const mdb::Magnetic_Group_Entry_Type& g,
                                const std::vector<mdb::Magnetic_Operator_Type>& ops, const Basis& lattice) {
  std::set<Operator_Coset> found;
  for (const auto& op : ops)
    found.emplace(point_matrix(g, op.point_operator), reduced_by(scaled(op.translation), lattice), op.time_reversal);
  return found;
}

std::optional<Basis> lattice_of(const std::vector<mdb::Rational_Vector_Type>& vectors, const Matrix* p = nullptr) {
  std::vector<Vec> rows;
  for (const auto& t : vectors) rows.push_back(p ? times(*p, scaled(t)) : scaled(t));
  return triangular_basis(rows);
}

TEST_F(Published_Database, EveryGroupIsFoundByEachOfItsFourKeys) {
  std::map<std::string, int> bns_symbols, og_symbols;
  for (const auto& g : mdb::Magnetic_Groups) {
    ++bns_symbols[g.bns_symbol];
    ++og_symbols[g.og_symbol];
  }
  for (int e = 1; e <= mdb::group_count; ++e) {
    const auto& g = entry(e);
    SCOPED_TRACE(g.bns_label + " " + g.og_label);
    EXPECT_EQ(kesmag::entry_of_litvin_number(g.og_number[2]), e);
    // The labels as the file writes them, not as the menu rebuilds them.
    EXPECT_EQ(kesmag::entry_of_key(kesmag::Group_Key::og_number, g.og_label), e);
    EXPECT_EQ(kesmag::entry_of_key(kesmag::Group_Key::bns_number, g.bns_label), e);
    // A symbol that two groups share finds the first of them.
    const int bns_found = kesmag::entry_of_key(kesmag::Group_Key::bns_symbol, g.bns_symbol);
    const int og_found = kesmag::entry_of_key(kesmag::Group_Key::og_symbol, g.og_symbol);
    ASSERT_TRUE(bns_found >= 1 && bns_found <= e) << bns_found;
    ASSERT_TRUE(og_found >= 1 && og_found <= e) << og_found;
    EXPECT_EQ(entry(bns_found).bns_symbol, g.bns_symbol);
    EXPECT_EQ(entry(og_found).og_symbol, g.og_symbol);
    if (bns_symbols[g.bns_symbol] == 1) {
      EXPECT_EQ(bns_found, e);
    }
    if (og_symbols[g.og_symbol] == 1) {
      EXPECT_EQ(og_found, e);
    }
  }
  EXPECT_EQ(kesmag::entry_of_litvin_number(0), 0);
  EXPECT_EQ(kesmag::entry_of_litvin_number(1652), 0);
}

TEST_F(Published_Database, EverySeitzSymbolNamesTheMatrixOfItsOperator) {
  for (int e = 1; e <= mdb::group_count; ++e) {
    const auto& g = entry(e);
    SCOPED_TRACE(g.bns_label + " " + g.bns_symbol);
    cs_axes_for(g);
    const std::string listing = listing_of(e);
    expect_symbols_of(g, g.bns_operators, listed_symbols(listing, "# Operators:"), "BNS");
    if (g.magnetic_type == 4) expect_symbols_of(g, g.og_operators, listed_symbols(listing, "# Operators (OG) :"), "OG");
  }
}

TEST_F(Published_Database, ThePrintedTransformationCarriesTheBnsOperatorsOntoTheOgOnes) {
  int type4 = 0;
  for (int e = 1; e <= mdb::group_count; ++e) {
    const auto& g = entry(e);
    if (g.magnetic_type != 4) continue;
    ++type4;
    SCOPED_TRACE(g.bns_label + " " + g.bns_symbol + " " + g.og_symbol + " " + mdb::transformation_symbol(g));
    Matrix p{};
    Vec origin{};
    ASSERT_TRUE(read_transformation(mdb::transformation_symbol(g), p, origin));
    const int det = determinant(p);
    ASSERT_GT(det, 0);
    // The BNS lattice written in the OG axes is the OG lattice.
    const auto og_lattice = lattice_of(g.og_lattice);
    const auto bns_lattice = lattice_of(g.bns_lattice, &p);
    ASSERT_TRUE(og_lattice && bns_lattice);
    for (const Vec& b : *bns_lattice) EXPECT_EQ(reduced_by(b, *og_lattice), Vec{});
    for (const Vec& o : *og_lattice) EXPECT_EQ(reduced_by(o, *bns_lattice), Vec{});
    // x(OG) = P x(BNS) + p: the operator (W, w) of the BNS axes is
    // (P W P^-1, P w + p - P W P^-1 p) in the OG axes.
    std::set<Operator_Coset> carried;
    for (const auto& op : g.bns_operators) {
      Matrix w = product(product(p, point_matrix(g, op.point_operator)), adjugate(p));
      for (auto& row : w)
        for (int& x : row) {
          ASSERT_EQ(x % det, 0);
          x /= det;
        }
      Vec t = times(p, scaled(op.translation));
      const Vec wp = times(w, origin);
      for (std::size_t k = 0; k < 3; ++k) t[k] += origin[k] - wp[k];
      carried.emplace(w, reduced_by(t, *og_lattice), op.time_reversal);
    }
    EXPECT_EQ(carried, cosets(g, g.og_operators, *og_lattice));
  }
  EXPECT_EQ(type4, 517);
}

// The faults that the whole-table tests guard against, as a user met them.
TEST_F(Published_Database, AFewSymbolsAsTheTablesGiveThem) {
  struct Case {
    const char* bns_label;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"3.1", {"(1|0,0,0)", "(2y|0,0,0)"}, {"(4x-1|0,0,0)"}},
      {"62.446", {"(2z|1/2,0,1/2)", "(2x|1/2,1/2,1/2)'", "(mz|1/2,0,1/2)", "(mx|1/2,1/2,1/2)'"}, {"(4"}},
      {"191.234", {"(6z|0,0,0)", "(m1|0,0,0)", "(23|0,0,0)"}, {}},
      {"18.20", {"(1/2,0,1/4; c,2a,b)"}, {}},
      {"49.274", {"(0,0,0; b,c,a)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bns_label);
    const int e = kesmag::entry_of_key(kesmag::Group_Key::bns_number, c.bns_label);
    ASSERT_GT(e, 0);
    cs_axes_for(entry(e));
    const std::string listing = listing_of(e);
    for (const std::string& p : c.present) EXPECT_NE(listing.find(p), std::string::npos) << p << "\n" << listing;
    for (const std::string& a : c.absent) EXPECT_EQ(listing.find(a), std::string::npos) << a << "\n" << listing;
  }
}

}  // namespace
