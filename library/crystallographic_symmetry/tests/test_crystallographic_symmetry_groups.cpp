// Space groups as wholes: closure of generators, set_spacegroup in every
// mode against an independent implementation's groups, Laue classes, the
// operator algebra, orbits and site multiplicities, Hall symbols derived from
// operators and translationengleiche subgroups.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "symmetry_group_keys.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;
using namespace symmetry_group_keys;

namespace {

const Mat3<int> I3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The error flag is not looked at here, so a mistyped text in a test would show up later as an odd
// operator.
Seitz_Operator_Type op_of(const std::string& text) {
  Seitz_Operator_Type op;
  read_xsym(text, 1, op.Rotation, op.Translation);
  return op;
}

// The centring vectors go in beside the operators, and the result is a set, so neither the order
// of SymOp nor a repeated key changes it.
std::set<std::string> keys_of(const Group_Symmetry_Type& g) {
  std::vector<std::pair<Mat3<int>, Vec3<float>>> ops;
  for (const auto& op : g.SymOp) ops.emplace_back(op.Rotation, op.Translation);
  return group_keys(ops, g.Latt_trans);
}

Group_Summary summary(const Group_Symmetry_Type& g) { return summary_of(keys_of(g), g.Num_Latt); }

// One row of the properties file. The two flags are separate because a centric group may have its
// centre away from the origin.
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
    // Blank lines and lines starting with # carry no row.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int row = 0, centric = 0, origin = 0;
    Properties p;
    // The order of extraction is the column order of the file. Fields are split at white space, so
    // the names must hold no blanks, and the two flags arrive as integers.
    s >> row >> p.number >> p.order >> p.lattice_points >> centric >> origin >> p.system >> p.point_group >> p.laue;
    p.centric = centric != 0;
    p.inversion_at_origin = origin != 0;
    m[row] = p;
  }
  return m;
}

// Setting-specific names of point groups and Laue classes in their abstract form.
std::string abstract_class(const std::string& s) {
  // The same abstract group has several names, depending on how its elements lie along the axes:
  // m2m and 2mm are both mm2. The library reports the oriented name, the fixture the abstract one,
  // so library names pass through here before they are compared.
  static const std::map<std::string, std::string> names = {
      {"m2m", "mm2"}, {"2mm", "mm2"}, {"-4m2", "-42m"}, {"312", "32"},     {"31m", "3m"},   {"-31m", "-3m"},
      {"-6m2", "-62m"}, {"m3", "m-3"}, {"m3m", "m-3m"}, {"-3m1", "-3m"}, {"-3m R", "-3m"}, {"-3 R", "-3"}};
  const auto it = names.find(s);
  // A name that is not a key is already abstract and comes back unchanged.
  return it == names.end() ? s : it->second;
}

// Read on the first call and kept for the rest of the run, as many tests look up hundreds of rows.
// Keys are row numbers as text, hence the std::to_string at the lookups.
const std::map<std::string, Group_Summary>& hall_truth() {
  static const auto m = read_fixture(std::string(TLVR_TEST_DATA_DIR) + "/symmetry_groups_hall.txt", ' ');
  return m;
}
const std::map<int, Properties>& properties() {
  static const auto m = read_properties();
  return m;
}

// The tables are shared by the whole program and filled just when empty, so each test can call
// this first and still run alone or in any order.
void prepare_tables() {
  if (tlvr::symmetry_tables::spgr_info.empty()) tlvr::symmetry_tables::set_spgr_info();
}

// The group built is the tabulated setting of `row`, with the properties the
// second implementation gives it.
void expect_group_of_row(const Group_Symmetry_Type& g, int row, const std::string& what) {
  // at() throws for a row that is not in the file, where operator[] would need a non-const map and
  // would compare against default values.
  const Properties& p = properties().at(row);
  EXPECT_EQ(summary(g), hall_truth().at(std::to_string(row))) << what;
  EXPECT_EQ(g.Multiplicity, p.order) << what;
  EXPECT_EQ(g.Num_Latt, p.lattice_points) << what;
  // Centro_Code is 1 without a centre, 2 with the centre at the origin and 0 with the centre
  // elsewhere, so "not 1" means centric.
  EXPECT_EQ(g.Centro_Code != 1, p.centric) << what;
  // Without a centre the question of where it lies has no answer, so the second flag is compared
  // for centric groups alone.
  if (p.centric) {
    EXPECT_EQ(g.Centro_Code == 2, p.inversion_at_origin) << what;
  }
  EXPECT_EQ(g.Cryst_System, p.system) << what;
  EXPECT_EQ(abstract_class(g.Point_Group), p.point_group) << what;
  EXPECT_EQ(abstract_class(g.Laue_Class), p.laue) << what;
  // The order callers rely on: identity first, reduced set, inverted block,
  // centring blocks.
  ASSERT_GE(g.Multiplicity, 1) << what;
  EXPECT_EQ(g.SymOp[0].Rotation, I3) << what;
  // For C 2/m this is 2 reduced operators times 2 lattice points times 2 for the inversion, 8 in
  // all; F m -3 m gives 24 * 4 * 2 = 192.
  EXPECT_EQ(g.Multiplicity, g.Num_Reduced * g.Num_Latt * (g.Centro_Code == 1 ? 1 : 2)) << what;
  EXPECT_EQ(static_cast<int>(g.SymopSymb.size()), g.Multiplicity) << what;
  // The number of operators per lattice point. Operator k * block + j is operator j followed by
  // the k-th centring vector, so the rotations must repeat from block to block; in C 2/m the block
  // is 4 and operator 4 has the rotation of operator 0.
  const int block = g.Multiplicity / g.Num_Latt;
  for (int k = 1; k < g.Num_Latt; ++k)
    for (int j = 0; j < block; ++j) {
      EXPECT_EQ(g.SymOp[k * block + j].Rotation, g.SymOp[j].Rotation) << what;
    }
}

}  // namespace

// ---- Operator algebra ----------------------------------------------------------

TEST(OperatorAlgebra, EqualityAndEquivalenceOfOperators) {
  // Equality takes translations as they stand, so -x+1 differs from -x, while equivalence allows a
  // lattice vector of the given letter between them. Equality is the looser of the two in
  // tolerance: 0.5001 against 1/2 is equal but not equivalent, and 0.5003 is neither.
  struct Case {
    std::string a, b, latt;
    bool equal, equivalent;
  };
  // The C and A cases share their operators. The difference (1/2,1/2,0) is a vector of the C
  // lattice but not of A, whose centring is (0,1/2,1/2).
  const Case cases[] = {
      {"-x,-y,z", "-x+1,-y,z", "P", false, true},
      {"x+1/2,y,z", "x+0.5001,y,z", "P", true, false},
      {"x+1/2,y,z", "x+0.5003,y,z", "P", false, false},
      {"-x+1/2,-y+1/2,z", "-x,-y,z", "C", false, true},
      {"-x+1/2,-y+1/2,z", "-x,-y,z", "P", false, false},
      {"-x+1/2,-y+1/2,z", "-x,-y,z", "A", false, false},
      {"-x,-y,z", "x,y,z", "P", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equal_symop(op_of(c.a), op_of(c.b)), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(equiv_symop(op_of(c.a), op_of(c.b), c.latt), c.equivalent) << c.a << " " << c.b << " " << c.latt;
  }
}

TEST(OperatorAlgebra, ProductsApplyTheSecondOperatorFirst) {
  const auto screw = op_of("-x,-y,z+1/2");
  // Applying the screw twice moves z by 1/2 + 1/2 = 1, a whole cell, which the default product
  // reduces to 0. The call with false below keeps the 1.
  const auto square = sym_prod(screw, screw);
  EXPECT_EQ(square.Rotation, I3);
  EXPECT_EQ(square.Translation, (Vec3<float>{0, 0, 0}));
  EXPECT_EQ(sym_prod(screw, screw, false).Translation, (Vec3<float>{0, 0, 1}));
  // The four-fold after the mirror: (y,-x... ) checked on a point.
  const auto four = op_of("-y,x,z");
  const auto mirror = op_of("x+1/2,-y,z");
  // The order shows in the numbers: the mirror takes (0.1,0.2,0.3) to (0.6,-0.2,0.3) and the
  // four-fold takes that to (0.2,0.6,0.3). The other order would give (0.3,-0.1,0.3).
  const auto p = product_symop(four, mirror);
  const Vec3<float> v{0.1f, 0.2f, 0.3f};
  const auto direct = applyso(four, applyso(mirror, v));
  const auto via = applyso(p, v);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(via[i], direct[i]);
  const std::vector<Seitz_Operator_Type> list = {op_of("x,y,z"), op_of("-x,-y,z")};
  // The count says how many leading entries are compared. With 0 everything is new, and with 1 the
  // two-fold axis counts as new although it stands second in the list.
  EXPECT_TRUE(is_new_op(screw, 0, list));
  EXPECT_TRUE(is_new_op(screw, 2, list));
  EXPECT_FALSE(is_new_op(op_of("-x,-y,z"), 2, list));
  EXPECT_TRUE(is_new_op(op_of("-x,-y,z"), 1, list));
}

// The accepted forms differ between the tests: is_axis takes 1 with a trailing blank but not 12,
// is_digit takes 345, and is_plane wants a capital where is_xyz takes Y.
TEST(OperatorAlgebra, CharacterTestsAndHexagonalAxes) {
  EXPECT_TRUE(is_axis("3"));
  EXPECT_TRUE(is_axis("1 "));
  EXPECT_FALSE(is_axis("12"));
  EXPECT_TRUE(is_plane("M"));
  EXPECT_FALSE(is_plane("m"));
  EXPECT_TRUE(is_xyz("Y"));
  EXPECT_FALSE(is_xyz("w"));
  EXPECT_TRUE(is_digit("345"));
  EXPECT_FALSE(is_digit("a"));
  const std::vector<Mat3<int>> hexagonal = {I3, op_of("-y,x-y,z").Rotation};
  const std::vector<Mat3<int>> square = {I3, op_of("-y,x,z").Rotation};
  EXPECT_TRUE(is_hexa(2, hexagonal));
  EXPECT_FALSE(is_hexa(2, square));
  // With a count of 1 the identity alone is examined, so the hexagonal matrix behind it must not
  // be noticed.
  EXPECT_FALSE(is_hexa(1, hexagonal));
}

TEST(OperatorAlgebra, GroupsCompareByTheirOperatorTexts) {
  Group_Symmetry_Type a, b, c, empty;
  set_spacegroup("P 1 21/c 1", a);
  set_spacegroup("-P 2ybc", b);
  set_spacegroup("P 2/m", c);
  ASSERT_FALSE(symm_error) << symm_error_text;
  // Reversing one list shows that the order of the operators has no part in the comparison.
  std::reverse(b.SymopSymb.begin(), b.SymopSymb.end());
  EXPECT_TRUE(spgr_equal(a, b));
  EXPECT_FALSE(spgr_equal(a, c));
  // Two groups without operators do not compare equal, not even a group with itself, so a group
  // that was never set matches nothing.
  EXPECT_FALSE(spgr_equal(empty, empty));
}

// ---- Centring vectors -------------------------------------------------------------

TEST(CentringVectors, CompletedAndNamed) {
  // Count is the number of centring vectors without the zero vector, one less than the lattice
  // points per cell: F has 3 here and 4 points.
  struct Case {
    std::vector<Vec3<float>> given;
    int count;
    char letter;
  };
  const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  // The set is closed under addition. Twice (2/3,1/3,1/3) is (1/3,2/3,2/3) after reduction, so R
  // ends with 2 vectors, and (1/4,1/4,1/4) brings its double and triple, 3 in all. Repeated and
  // zero vectors are dropped, and Z names a lattice without a conventional letter.
  const Case cases[] = {
      {{}, 0, 'P'},
      {{{tt, t, t}}, 2, 'R'},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, 3, 'F'},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}}, 1, 'C'},
      {{{0.5f, 0, 0}}, 1, 'Z'},
      // A whole-cell part is no centring: (1/2,1/2,1) is C.
      {{{0.5f, 0.5f, 1.0f}}, 1, 'C'},
      {{{0.5f, 0.5f, 0.5f}}, 1, 'I'},
      {{{0.25f, 0.25f, 0.25f}}, 3, 'Z'},
  };
  for (const auto& c : cases) {
    // Count and list are changed in place, so the call works on a copy and the case keeps its
    // input for the messages.
    auto v = c.given;
    int n = static_cast<int>(v.size());
    char letter = ' ';
    get_centring_vectors(n, v, letter);
    EXPECT_EQ(n, c.count) << c.given.size();
    EXPECT_EQ(letter, c.letter) << c.given.size();
    for (int k = 0; k < n; ++k)
      for (float x : v[k]) {
        // Components must lie in the half-open range from 0 to 1, so a whole-cell part must come
        // back as 0 and not as 1.
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
      }
  }
}

// ---- Closure from generators ---------------------------------------------------------

TEST(ClosureFromGenerators, LatticeCentreAndReducedSet) {
  // Here n is the expected size of the reduced set, without inverted and centred copies, and not
  // the number of generators. The centring_code field holds the code of the inversion centre,
  // while letter and lattice_index describe the lattice.
  struct Case {
    std::vector<std::string> gens;
    int n;
    int centring_code;
    Vec3<float> centre;
    char letter;
    int lattice_index;
  };
  // Centre and lattice may appear first among the products: -x,-y,z times x,y,-z is the inversion,
  // and -x,-y,z with -x+1/2,-y+1/2,z leaves the translation (1/2,1/2,0), hence C. An inversion
  // with translation (1/2,1/2,1/2) has its centre at half of that, 1/4 on each axis.
  const Case cases[] = {
      {{"x,y,z"}, 1, 1, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "x+1/2,y+1/2,z"}, 2, 1, {0, 0, 0}, 'C', 4},
      {{"-x,-y,z", "-x,-y,-z"}, 2, 2, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "-x+1/2,-y+1/2,-z+1/2"}, 2, 0, {0.25f, 0.25f, 0.25f}, 'P', 1},
      {{"-x,-y,z", "x,y,-z"}, 2, 2, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "-x+1/2,-y+1/2,z"}, 2, 1, {0, 0, 0}, 'C', 4},
      {{"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}, 1, 1, {0, 0, 0}, 'F', 7},
      // C and I together hold (0,0,1/2) as well: no conventional lattice.
      {{"x+1/2,y+1/2,z", "x+1/2,y+1/2,z+1/2"}, 1, 1, {0, 0, 0}, 'Z', 8},
      {{"x+1/3,y,z"}, 1, 1, {0, 0, 0}, 'Z', 8},
      // A whole-cell translation is no centring, and an inversion shifted
      // by a whole cell is still at the origin.
      {{"x+1,y,z", "-x+1,-y,-z"}, 1, 2, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "-x,-y,z", "x,y,z"}, 2, 1, {0, 0, 0}, 'P', 1},
      // The cubic group from mirrors alone: the inversion appears among the
      // products and the reduced set is the proper half.
      {{"x,y,-z", "z,x,y", "y,x,z", "-x,y,z"}, 24, 2, {0, 0, 0}, 'P', 1},
  };
  for (const auto& c : cases) {
    std::vector<Mat3<int>> r;
    std::vector<Vec3<float>> t;
    for (const auto& g : c.gens) {
      const auto op = op_of(g);
      r.push_back(op.Rotation);
      t.push_back(op.Translation);
    }
    // n goes in as the number of generators and comes out as the size of the reduced set, and r
    // and t are overwritten with the operators found.
    int system = 0, code = 0, index = 0, n = static_cast<int>(r.size()), ngen = 0;
    std::string lsym;
    Vec3<float> centre{};
    char letter = ' ';
    // The flag is global, so it is cleared by hand to keep a failure of an earlier test from being
    // taken for one of this call.
    symm_error = false;
    get_so_from_gener(system, code, index, n, r, t, lsym, centre, ngen, letter);
    const std::string what = c.gens.front() + " ...";
    ASSERT_FALSE(symm_error) << what << symm_error_text;
    EXPECT_EQ(n, c.n) << what;
    EXPECT_EQ(code, c.centring_code) << what;
    EXPECT_EQ(centre, c.centre) << what;
    EXPECT_EQ(letter, c.letter) << what;
    EXPECT_EQ(index, c.lattice_index) << what;
    // The identity must come first even when the generators do not include it, as with -x,-y,z in
    // front.
    EXPECT_EQ(r[0], I3) << what;
    EXPECT_EQ(lsym.size(), 2u) << what;
    EXPECT_EQ(lsym[1], c.letter) << what;
  }
  // The current lattice is the one found.
  std::vector<Mat3<int>> r = {op_of("-x,-y,z").Rotation, I3};
  // The second generator is the identity with (1/2,1/2,0), a pure translation, which makes the
  // lattice C.
  std::vector<Vec3<float>> t = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  int system = 0, code = 0, index = 0, n = 2, ngen = 0;
  std::string lsym;
  Vec3<float> centre{};
  char letter = ' ';
  get_so_from_gener(system, code, index, n, r, t, lsym, centre, ngen, letter);
  // Lat_Num is a global that the call leaves set. It counts lattice points, the origin and
  // (1/2,1/2,0), so it is 2 here.
  EXPECT_EQ(Lat_Num, 2);
  EXPECT_EQ(lsym, "mC");
  EXPECT_EQ(ngen, 1);
}

TEST(ClosureFromGenerators, InfiniteGroupsFail) {
  // A four-fold rotation and the hexagonal three-fold act on the same xy plane in one integer
  // basis. No finite group holds both, so their products never close and the search must end at
  // its limit.
  std::vector<Mat3<int>> r = {op_of("-y,x,z").Rotation, op_of("z,x,y").Rotation, op_of("x,-z,y").Rotation,
                              op_of("-y,x-y,z").Rotation};
  std::vector<Vec3<float>> t(4, Vec3<float>{0, 0, 0});
  int system = 0, code = 0, index = 0, n = 4, ngen = 0;
  std::string lsym;
  Vec3<float> centre{};
  char letter = ' ';
  symm_error = false;
  get_so_from_gener(system, code, index, n, r, t, lsym, centre, ngen, letter);
  EXPECT_TRUE(symm_error);
  // rfind from position 0 can match at the start alone, which makes this a prefix test; what
  // follows the colon is left open.
  EXPECT_EQ(symm_error_text.rfind(" Dimension of Table exceeded (II): ", 0), 0u) << symm_error_text;
}

// ---- set_spacegroup against the independent groups ---------------------------------------

TEST(SetSpacegroup, EveryNumberGivesItsFirstSetting) {
  prepare_tables();
  for (int number = 1; number <= 230; ++number) {
    Group_Symmetry_Type g;
    set_spacegroup(std::to_string(number), g);
    ASSERT_FALSE(symm_error) << number << ": " << symm_error_text;
    // A number may have several settings in the table, and a bare number must select the first of
    // them.
    const int row = tlvr::symmetry_tables::first_row_of_number(number);
    EXPECT_EQ(g.Spg_Number, number);
    expect_group_of_row(g, row, std::to_string(number));
  }
}

TEST(SetSpacegroup, EveryTabulatedSymbolGivesItsSetting) {
  prepare_tables();
  using tlvr::symmetry_tables::spgr_info;
  // Rows count from 1 while spgr_info is indexed from 0, hence the row - 1.
  for (int row = 1; row <= 612; ++row) {
    const auto& r = spgr_info[row - 1];
    Group_Symmetry_Type g;
    // Without a mode a text is a Hermann-Mauguin symbol first ("P 2").
    set_spacegroup(r.hall_symbol, g);
    ASSERT_FALSE(symm_error) << r.hall_symbol << ": " << symm_error_text;
    // A positive row means the text is also a Hermann-Mauguin symbol, and that reading wins.
    // Otherwise the group must be that of the Hall symbol.
    const int as_hm = tlvr::symmetry_tables::first_row_of_hm_symbol(r.hall_symbol);
    expect_group_of_row(g, as_hm > 0 ? as_hm : tlvr::symmetry_tables::first_row_of_hall_symbol(r.hall_symbol),
                        r.hall_symbol);
    // The mode forces the Hall reading, so the expected row is looked up by Hall symbol alone.
    // Lower case is accepted, and g is used again, so nothing of the earlier group may remain in
    // it.
    set_spacegroup(r.hall_symbol, g, {}, std::nullopt, "hal");
    ASSERT_FALSE(symm_error) << r.hall_symbol << ": " << symm_error_text;
    EXPECT_EQ(summary(g), hall_truth().at(std::to_string(tlvr::symmetry_tables::first_row_of_hall_symbol(r.hall_symbol))));

    set_spacegroup(r.hm_symbol, g);
    ASSERT_FALSE(symm_error) << r.hm_symbol << ": " << symm_error_text;
    // A Hermann-Mauguin symbol may stand in more than one row, so the group is compared with the
    // first row that has it and not with the row of the loop. The number must still be that of
    // this row.
    const int first = tlvr::symmetry_tables::first_row_of_hm_symbol(r.hm_symbol);
    expect_group_of_row(g, first, r.hm_symbol);
    EXPECT_EQ(g.Spg_Number, r.it_number) << r.hm_symbol;
  }
}

TEST(SetSpacegroup, LaueClassesFromOperatorsAgreeWithTheTable) {
  prepare_tables();
  for (int row = 1; row <= 612; ++row) {
    Group_Symmetry_Type g;
    set_spacegroup(tlvr::symmetry_tables::spgr_info[row - 1].hall_symbol, g);
    ASSERT_FALSE(symm_error);
    std::string laue, pg;
    // Classes are worked out here from the operators, without the names stored in the group, which
    // gives the later comparison with g.Laue_Class its meaning.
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
    // The empty list and std::nullopt stand for "no user generators" and are written out to reach
    // the mode argument.
    set_spacegroup(std::to_string(number), g, {}, std::nullopt, "ITC");
    ASSERT_FALSE(symm_error) << number << ": " << symm_error_text;
    EXPECT_EQ(g.Spg_Number, number);
    EXPECT_EQ(g.Setting_Type, "Generated from explicit IT generators");
    // The group is one of the tabulated settings of its number.
    int found = 0;
    for (int row = 1; row <= 612 && found == 0; ++row)
      if (properties().at(row).number == number && summary(g) == hall_truth().at(std::to_string(row))) found = row;
    // Must come before the next check, as row 0 is not in the fixture and at() would throw.
    ASSERT_GT(found, 0) << number;
    // Internally consistent: order, centring, centre, classes and the
    // operator order of that setting ("48" here is origin choice 2).
    expect_group_of_row(g, found, "ITC " + std::to_string(number));
  }
}

TEST(SetSpacegroup, UserGeneratorsRecoverTheirTableRow) {
  prepare_tables();
  for (int number = 1; number <= 230; ++number) {
    // The buffer is handed over as 130 blanks, and the unused rest is trimmed off before the text
    // is split.
    std::string text(130, ' ');
    tlvr::symmetry_tables::get_generators(std::to_string(number), text);
    std::vector<std::string> gens;
    std::string_view rest = tlvr::text::trimmed(text);
    while (true) {
      const auto semi = rest.find(';');
      // Without a further semicolon semi is npos and substr takes all that is left, so the last
      // generator is stored before the loop ends. A text with no semicolon gives one generator.
      gens.emplace_back(tlvr::text::stripped(rest.substr(0, semi)));
      if (semi == std::string_view::npos) break;
      rest = rest.substr(semi + 1);
    }
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, gens, static_cast<int>(gens.size()), "GEN");
    ASSERT_FALSE(symm_error) << number << ": " << symm_error_text;
    EXPECT_EQ(g.Spg_Number, number) << number << " " << g.Hall_Symbol;
    // The setting is found through the Hall symbol derived from the operators, which need not be
    // the first one of the number. The symbol may begin with a blank, as in " P 1", hence the
    // stripping.
    const int row = tlvr::symmetry_tables::first_row_of_hall_symbol(tlvr::text::stripped(g.Hall_Symbol), false);
    ASSERT_GT(row, 0) << number << " " << g.Hall_Symbol;
    EXPECT_EQ(summary(g), hall_truth().at(std::to_string(row))) << number << " " << g.Hall_Symbol;
    EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
  }
}

TEST(SetSpacegroup, NamedEdgeCases) {
  prepare_tables();
  Group_Symmetry_Type a, b, c;
  // The same group by number, by Hermann-Mauguin symbol in capitals and by Hall symbol.
  set_spacegroup("62", a);
  set_spacegroup("P N M A", b);
  set_spacegroup("-P 2ac 2n", c);
  ASSERT_FALSE(symm_error);
  EXPECT_TRUE(spgr_equal(a, b));
  EXPECT_TRUE(spgr_equal(a, c));
  // A number is turned into the Hall symbol of its row first, so the setting type names that route
  // and not the input.
  EXPECT_EQ(a.Setting_Type, "Generated from Hall symbol");
  // The symbol kept is the spelling of the table, not the one typed in.
  EXPECT_EQ(b.HM_Symbol, "P n m a");

  set_spacegroup("48", a);
  EXPECT_EQ(a.HM_Symbol, "P n n n:1");
  EXPECT_EQ(a.Setting_Choice, "1");
  // Origin choice 1 of number 48: the centre lies off the origin.
  EXPECT_EQ(a.Centro_Code, 0);
  EXPECT_EQ(a.Centro_Text.rfind("Centric (-1 not at origin)  Gen(-1):", 0), 0u) << a.Centro_Text;
  set_spacegroup("48", b, {}, std::nullopt, "ITC");
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(b.Multiplicity, 8);
  EXPECT_EQ(b.Spg_Number, 48);

  set_spacegroup("146", a);
  EXPECT_EQ(a.HM_Symbol, "R 3");
  EXPECT_TRUE(a.Hexagonal_Axes);
  // R on hexagonal axes has three lattice points: the origin, (2/3,1/3,1/3) and (1/3,2/3,2/3).
  EXPECT_EQ(a.Num_Latt, 3);

  set_spacegroup("p n m a", a);
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(a.Spg_Number, 62);
  EXPECT_EQ(a.HM_Symbol, "P n m a");

  // A symbol holding one number is not that number.
  set_spacegroup("P 2", a);
  EXPECT_EQ(a.Spg_Number, 3);
  // Blanks around a number do not stop it from being read as one.
  set_spacegroup(" 227 ", a);
  EXPECT_EQ(a.Spg_Number, 227);

  set_spacegroup("C 4 2 21", a);
  EXPECT_EQ(a.Setting_Type, "Generated from Hall symbol");

  // A centric C group: reduced, inverted, then both shifted by (1/2,1/2,0).
  set_spacegroup("C 2/m", a);
  ASSERT_FALSE(symm_error);
  EXPECT_EQ(a.Multiplicity, 4 * a.Num_Reduced);
  // With 2 reduced operators the indices run 0-1 reduced, 2-3 inverted and 4-7 the same four
  // shifted, so 2 is the inversion and 4 the bare centring.
  EXPECT_EQ(a.SymopSymb[2], "-x,-y,-z");
  EXPECT_EQ(a.SymopSymb[4], "x+1/2,y+1/2,z");

  // A Hall symbol the table does not hold.
  set_spacegroup("P 2x 2y", a);
  ASSERT_FALSE(symm_error) << symm_error_text;
  // Number, symbol and special positions come from the table and stay empty, while point group and
  // Laue class below must still be found from the operators.
  EXPECT_EQ(a.Spg_Number, 0);
  EXPECT_EQ(a.HM_Symbol, "");
  EXPECT_EQ(a.Wyckoff_Set.Num_Orbits, 0);
  EXPECT_EQ(a.Point_Group, "222");
  EXPECT_EQ(a.Laue_Class, "mmm");
}

TEST(SetSpacegroup, FixedOperatorListsGiveConsistentGroups) {
  prepare_tables();
  // A blank letter leaves the lattice to be found from the listed translations, as in the C case.
  // The listed operators may hold centring and inversion mixed in, and reduced counts what remains
  // without them.
  struct Case {
    std::string letter;
    std::vector<std::string> ops;
    int reduced, multiplicity, centro_code;
    Vec3<float> centre;
    char latt;
    std::string system, laue;
  };
  // The first list has three operators but multiplicity 4, since centring and inversion together
  // also give -x+1/2,-y+1/2,-z. In the last, the translation 1/2 puts the centre at 1/4.
  const Case cases[] = {
      {" ", {"x,y,z", "x+1/2,y+1/2,z", "-x,-y,-z"}, 1, 4, 2, {0, 0, 0}, 'C', "Triclinic", "-1"},
      {"P", {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}, 2, 4, 2, {0, 0, 0}, 'P', "Monoclinic", "2/m"},
      {"P", {"x,y,z", "-x+1/2,-y,-z"}, 1, 2, 0, {0.25f, 0, 0}, 'P', "Triclinic", "-1"},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.letter, g, c.ops, static_cast<int>(c.ops.size()), "FIX");
    // The second operator labels the case, because the first is x,y,z in all of them.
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
  prepare_tables();
  // Messages are compared in full, including a leading blank where there is one, so a change of
  // wording in the library shows up here.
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
    Group_Symmetry_Type g;
    // An empty list is passed without a count, to test a missing argument and not a count of zero.
    set_spacegroup(c.text, g, c.gens, c.gens.empty() ? std::nullopt : std::optional<int>(int(c.gens.size())), c.mode);
    EXPECT_TRUE(symm_error) << c.text << " " << c.mode;
    EXPECT_EQ(symm_error_text, c.message) << c.text << " " << c.mode;
    // After a failure the group must look unset, so that a caller who misses the flag finds no
    // operators to use.
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_TRUE(g.SymOp.empty());
  }
  // A count beyond the texts given is refused.
  Group_Symmetry_Type g;
  const std::vector<std::string> one = {"x,y,z"};
  set_spacegroup(" ", g, one, 2, "GEN");
  EXPECT_TRUE(symm_error);
  EXPECT_TRUE(g.SymOp.empty());
}

TEST(SetSpacegroup, SpecialPositionsOfTheTable) {
  prepare_tables();
  Group_Symmetry_Type g;
  set_spacegroup("P 21/c", g);
  ASSERT_FALSE(symm_error);
  // An ASSERT, because the loop below indexes four orbits.
  ASSERT_EQ(g.Wyckoff_Set.Num_Orbits, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(g.Wyckoff_Set.Orbits[k].Orbit_Mult, 2);
    EXPECT_EQ(g.Wyckoff_Set.Orbits[k].Num_Points, 2);
  }
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Point_Texts[0], "0,0,0");
  // The glide x,-y+1/2,z+1/2 takes the origin to 0,1/2,1/2.
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Point_Texts[1], "0,1/2,1/2");
  set_spacegroup("F m -3 m", g);
  ASSERT_FALSE(symm_error);
  ASSERT_GT(g.Wyckoff_Set.Num_Orbits, 0);
  // Orbit_Mult counts the whole cell and Num_Points the listed points without centring copies: 4
  // lattice points times 1 point for F, against 2 and 2 in the primitive cell above.
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Orbit_Mult, 4);
  EXPECT_EQ(g.Wyckoff_Set.Orbits[0].Num_Points, 1);
}

// ---- Laue classes and point groups ---------------------------------------------------------

TEST(LaueClasses, NumbersAndTexts) {
  // Both spellings of a cubic class give one number, and leading blanks are ignored. A result of 0
  // means the name is unknown: case matters, and -3m is no Laue name without its orientation
  // although it is a point group.
  EXPECT_EQ(get_laue_num("m-3m"), 14);
  EXPECT_EQ(get_laue_num("m3m"), 14);
  EXPECT_EQ(get_laue_num("  m3"), 13);
  EXPECT_EQ(get_laue_num("-3m"), 0);
  EXPECT_EQ(get_laue_num("M-3M"), 0);
  EXPECT_EQ(get_pointgroup_num("m3"), 36);
  EXPECT_EQ(get_pointgroup_num("-3m"), 23);
  EXPECT_EQ(get_pointgroup_num("6/mmm"), 34);
  std::string s = "keep";
  get_laue_str(15, s);
  // Number and text do not round-trip: 15 gives m3, but m3 gives 13.
  EXPECT_EQ(s, "m3");
  get_laue_str(0, s);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, " Laue Number Incorrect");
  // A number out of range sets the error and leaves the caller's string as it was.
  EXPECT_EQ(s, "m3");
  get_pointgroup_str(41, s);
  EXPECT_EQ(s, "m3m");
  get_pointgroup_str(42, s);
  EXPECT_EQ(symm_error_text, " Point Group Number Incorrect");
  Group_Symmetry_Type empty;
  std::string laue = "x", pg = "y";
  // Unlike the functions above, this one empties both strings when it fails.
  get_laue_pg(empty, laue, pg);
  EXPECT_EQ(symm_error_text, " No symmetry operators are given");
  EXPECT_EQ(laue, "");
  EXPECT_EQ(pg, "");
}

TEST(LaueClasses, OrthorhombicDirections) {
  struct Case {
    std::string hall, pg;
  };
  // The symbol names what lies along x, y and z in turn. In "P -2 -2" the mirrors are normal to z
  // and x and their product is a two-fold along y, hence m2m. The names are compared raw, since
  // abstract_class would make three of them the same.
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

// ---- Generators ------------------------------------------------------------------------------

TEST(Generators, CheckedAndNamed) {
  struct Case {
    std::string text;
    bool ok;
    std::string kind;
  };
  // The translation does not settle the name: "m or g" and "2 or 21" stay open between the plain
  // element and the one with a glide or screw part. It may also stand before the letter, as in
  // 1/2-x.
  const Case cases[] = {
      {"x+1/2,-y,z", true, "m or g  [undet. loc.]"},
      {"-x,-y,z+1/2", true, "2 or 21  [undet. loc.]"},
      {"-y,x-y,z+1/3", true, "3 or 31/32  [undet. loc.]"},
      {"-x,-y,-z", true, "-1  [undet. loc.]"},
      {"1/2-x,-y,z", true, "2 or 21  [undet. loc.]"},
      {"1/2+x,y,z", true, "1  [undet. loc.]"},
      {"x,2y,z", false, "  [undet. loc.]"},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that does not set it fails the test.
    bool ok = !c.ok;
    std::string kind;
    check_generator(c.text, ok, kind);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(symm_error, !c.ok) << c.text;
  }
}

TEST(Generators, HallSymbolsOfGroups) {
  prepare_tables();
  struct Case {
    std::vector<std::string> gens;
    std::string hall;
    int number;
  };
  // The first character is a minus for a centre at the origin and otherwise a blank. In "-P 2ybc"
  // the y is the axis, and b and c are halves along y and z. In the C case the shift (1/2,1/2,0)
  // is itself a lattice vector and leaves no trace in the symbol.
  const Case cases[] = {
      {{"x,y,z"}, " P 1", 1},
      {{"-x,-y,-z"}, "-P 1", 2},
      {{"-x,y,-z+1/2", "-x,-y,-z"}, "-P 2yc", 13},
      {{"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "-P 2ybc", 14},
      {{"-x,-y,z", "-x,y,z"}, " P 2 -2", 25},
      {{"-x+1/2,y+1/2,-z", "x+1/2,y+1/2,z"}, " C 2y", 5},
      // Four-fold along x: no tabulated setting, so no table row labels it.
      {{"x,-z,y"}, " P 2x", 0},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, c.gens, static_cast<int>(c.gens.size()), "GEN");
    ASSERT_FALSE(symm_error) << c.gens[0] << symm_error_text;
    EXPECT_EQ(g.Hall_Symbol, c.hall) << c.gens[0];
    EXPECT_EQ(g.Spg_Number, c.number) << c.gens[0];
    if (c.number == 0) {
      EXPECT_EQ(g.HM_Symbol, "Unknown");
      EXPECT_EQ(g.Setting_Choice, "User-");
    }
  }
}

// ---- Orbits and site multiplicities ----------------------------------------------------------

TEST(Orbits, SiteMultiplicitiesOfSpecialPositions) {
  prepare_tables();
  struct Case {
    std::string group;
    Vec3<float> x;
    int multiplicity;
  };
  const Case cases[] = {
      {"P m -3 m", {0, 0, 0}, 1},          {"P m -3 m", {0, 0.5f, 0.5f}, 3},
      {"P m -3 m", {0.2f, 0.2f, 0.2f}, 8},  // three-fold axis
      {"P m -3 m", {0.3f, 0, 0}, 6},        // four-fold axis
      {"P m -3 m", {0.1f, 0.3f, 0}, 24},    // mirror
      {"P m -3 m", {0.1f, 0.2f, 0.3f}, 48}, {"F m -3 m", {0, 0, 0}, 4},
      {"F m -3 m", {0.25f, 0.25f, 0.25f}, 8}, {"F m -3 m", {0.11f, 0.23f, 0.37f}, 192},
      {"P 4/m m m", {0, 0, 0.3f}, 2},       // four-fold axis
      {"P 4/m m m", {0.2f, 0.2f, 0}, 4},    {"P 4/m m m", {0.1f, 0.3f, 0}, 8},
      {"R -3 m", {0, 0, 0.3f}, 6},          // three-fold axis, hexagonal axes
      {"R -3 m", {0, 0, 0}, 3},             {"R -3 m", {0.2f, 0.8f, 0.1f}, 18},
      {"P 21/c", {0, 0, 0}, 2},             {"P 21/c", {0.1f, 0.2f, 0.3f}, 4},
      {"P 6/m m m", {1.0f / 3, 2.0f / 3, 0}, 2},
      {"F d -3 m", {0.125f, 0.125f, 0.125f}, 8}, {"F d -3 m", {0, 0, 0}, 16},
      {"F d -3 m", {0.3f, 0.3f, 0.3f}, 32},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.group, g);
    ASSERT_FALSE(symm_error) << c.group << symm_error_text;
    // The multiplicity counts points in the whole cell, centring included, so the origin of F m -3
    // m gives 4 and not 1.
    EXPECT_EQ(get_multip_pos(c.x, g), c.multiplicity) << c.group << " " << c.x[0] << "," << c.x[1] << "," << c.x[2];
    // The occupation factor is multiplicity over group order, 4 / 192 for that origin and 1 for a
    // general position.
    EXPECT_FLOAT_EQ(get_occ_site(c.x, g), float(c.multiplicity) / float(g.Multiplicity)) << c.group;
    // The stabiliser and the orbit agree: |orbit| |stabiliser| = order.
    int order = 0;
    std::vector<int> ops;
    std::vector<Vec3<float>> shifts;
    get_stabilizer(c.x, g, order, ops, shifts);
    EXPECT_EQ(order * c.multiplicity, g.Multiplicity) << c.group;
  }
}

TEST(Orbits, OrbitsStabilisersAndTolerance) {
  prepare_tables();
  Group_Symmetry_Type g;
  set_spacegroup("F m -3 m", g);
  int mult = 0;
  std::vector<Vec3<float>> orbit;
  get_orbit({0, 0, 0}, g, mult, orbit);
  EXPECT_EQ(mult, 4);
  // The last flag leaves out centring copies, which reduces the four points of the F lattice to
  // one.
  get_orbit({0, 0, 0}, g, mult, orbit, nullptr, true);
  EXPECT_EQ(mult, 1);

  set_spacegroup("P -1", g);
  std::vector<int> index;
  // The inversion gives -0.3, which is brought into the cell as 0.7; the later call with the final
  // flag keeps -0.3. The indices are operator numbers counted from 1.
  get_orbit({0.3f, 0.2f, 0.1f}, g, mult, orbit, &index);
  ASSERT_EQ(mult, 2);
  EXPECT_FLOAT_EQ(orbit[1][0], 0.7f);
  EXPECT_EQ(index, (std::vector<int>{1, 2}));
  get_orbit({0.3f, 0.2f, 0.1f}, g, mult, orbit, nullptr, false, true);
  EXPECT_NEAR(orbit[1][0], -0.3f, 1e-5f);
  get_orbit({1.3f, 0, 0}, g, mult, orbit);
  // The first point stays as given, even outside the cell, while its images are reduced: -1.3
  // becomes 0.7.
  EXPECT_FLOAT_EQ(orbit[0][0], 1.3f);
  EXPECT_NEAR(orbit[1][0], 0.7f, 1e-5f);

  int order = 0;
  std::vector<int> ops;
  std::vector<Vec3<float>> shifts;
  get_stabilizer({0.5f, 0, 0}, g, order, ops, shifts);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(ops[1], 2);
  // The inversion takes 1/2 to -1/2, and the shift (1,0,0) brings it back. Each shift belongs to
  // the operator at the same place in ops.
  EXPECT_EQ(shifts[1], (Vec3<float>{1, 0, 0}));
  get_stabilizer({0.1f, 0.2f, 0.3f}, g, order, ops, shifts);
  EXPECT_EQ(order, 1);

  // The caller's integrality tolerance survives the multiplicity.
  tlvr::math_general::set_epsg(1.0e-3f);
  get_multip_pos({0, 0, 0}, g);
  EXPECT_FLOAT_EQ(tlvr::math_general::epsg, 1.0e-3f);
  // The tolerance is global, so it is put back for the tests that follow.
  tlvr::math_general::set_epsg_default();
}

TEST(Orbits, SubOrbitsAndPointTexts) {
  prepare_tables();
  Group_Symmetry_Type g;
  set_spacegroup("P 2/m", g);
  int mult = 0;
  std::vector<Vec3<float>> orbit;
  std::vector<int> labels;
  // The subgroup is a list of operator numbers counted from 1 and closed by 0.
  const std::vector<int> identity_only = {1, 0};
  get_suborbits({0.1f, 0.2f, 0.3f}, g, identity_only, mult, orbit, labels);
  EXPECT_EQ(mult, 4);
  // With the identity alone each of the four points is a suborbit of its own. The two-fold axis
  // below joins them in pairs, 4 / 2 = 2 suborbits. The label list may be longer than the orbit,
  // so just its first four entries are compared.
  EXPECT_EQ(std::vector<int>(labels.begin(), labels.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
  const std::vector<int> two_fold = {1, 2, 0};
  get_suborbits({0.1f, 0.2f, 0.3f}, g, two_fold, mult, orbit, labels);
  EXPECT_EQ(std::vector<int>(labels.begin(), labels.begin() + 4), (std::vector<int>{1, 1, 2, 2}));

  int count = 0;
  // The size of the list is its capacity: the general position has 4 points, but the call must
  // stop at 3.
  std::vector<std::string> texts(3);
  wyckoff_orbit(g, "x,y,z", count, texts);
  EXPECT_EQ(count, 3);  // the caller's three entries bound the count
  texts.assign(48, "");
  wyckoff_orbit(g, "x,1/2,0", count, texts);
  // The mirror x,-y,z takes 1/2 to -1/2, the same point modulo the cell, so four operators leave
  // two points.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(texts[0], "x,1/2,0");
  EXPECT_EQ(texts[1], "-x,1/2,0");
  wyckoff_orbit(g, " ", count, texts);
  EXPECT_EQ(count, 0);
}

// ---- Subgroups ---------------------------------------------------------------------------

TEST(Subgroups, TranslationengleicheSubgroupsOfP2OverM) {
  prepare_tables();
  Group_Symmetry_Type g;
  set_spacegroup("P 1 2/m 1", g);
  ASSERT_FALSE(symm_error);
  std::vector<Group_Symmetry_Type> subs(10);
  int count = 0;
  get_t_subgroups(g, subs, count);
  ASSERT_EQ(count, 5);
  // P 1, P -1, P 2, P 2/m and P m, in the order they are found; the group itself is in the list.
  const int numbers[] = {1, 2, 3, 10, 6};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(subs[k].Spg_Number, numbers[k]) << k;

  // The caller's vector limits how many subgroups are returned and is not enlarged, so shorter
  // ones get the first of the same list.
  std::vector<Group_Symmetry_Type> two(2);
  get_t_subgroups(g, two, count);
  EXPECT_EQ(count, 2);
  std::vector<Group_Symmetry_Type> one(1);
  get_t_subgroups(g, one, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(one[0].Spg_Number, 1);

  set_spacegroup("C 2/c", g);
  get_t_subgroups(g, subs, count);
  ASSERT_GT(count, 0);
  // Subgroups of this kind keep all translations, so the smallest one still has the C centring,
  // with the identity as its one reduced operator.
  EXPECT_EQ(subs[0].Latt_Letter, 'C');
  EXPECT_EQ(subs[0].Num_Reduced, 1);
}
