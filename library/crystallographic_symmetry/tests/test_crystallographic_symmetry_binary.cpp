// Operator codes, translation and setting texts, multiplication tables and
// binary group blocks: layout, round trips and damaged blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "little_endian_words.h"
#include "reflections_test_groups.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using tlvr::test_support::int_at;
using tlvr::test_support::put_word_at;

namespace {

// A group record in the order the constructor keeps its operators (the
// reduced set, its inverted copies, then the centring copies), with texts,
// a generator count and Wyckoff orbits to travel in the block.
Group_Symmetry_Type group_from_hall(const std::string& hall) {
  // The names and classes set here are the same for every Hall symbol, so a group made from "P 1"
  // also carries 2/m. They are only content for the block, not a description of the operators.
  Group_Symmetry_Type g = reflections_test_groups::group_from_hall(hall, 15, "2/m", "Monoclinic", "b1");
  g.HM_Symbol = "C 1 2/c 1";
  g.Point_Group = "2/m";
  g.Setting_Type = "Generated from Hall symbol";
  g.Hexagonal_Axes = false;
  g.Latt_Text = "Centred lattice";
  g.Centro_Text = g.Centro_Code == 1 ? "Acentric" : "Centric (-1 at origin)";
  g.Num_Generators = 2;
  // Two orbits of different length, two points and one, make the block's orbit records differ in
  // size.
  g.Wyckoff_Set.Num_Orbits = 2;
  g.Wyckoff_Set.Orbits[0].Num_Points = 2;
  g.Wyckoff_Set.Orbits[0].Origin_Text = "0,0,0";
  g.Wyckoff_Set.Orbits[0].Point_Texts[0] = "0,0,0";
  g.Wyckoff_Set.Orbits[0].Point_Texts[1] = "0,0,1/2";
  g.Wyckoff_Set.Orbits[1].Num_Points = 1;
  g.Wyckoff_Set.Orbits[1].Point_Texts[0] = "0,y,1/4";
  g.Asym_Unit = {{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}};
  return g;
}

std::string block_of(const Group_Symmetry_Type& g) {
  std::ostringstream out(std::ios::binary);
  write_bin_spacegroup(g, out);
  return out.str();
}

// Callers set ok to the opposite of the expected answer first, so a reader that leaves it
// untouched fails the test.
Group_Symmetry_Type read_block(const std::string& bytes, bool& ok) {
  std::istringstream in(bytes, std::ios::binary);
  Group_Symmetry_Type g;
  read_bin_spacegroup(g, in, ok);
  return g;
}

TEST(BinaryGroupBlocks, LayoutOfTheFields) {
  Group_Symmetry_Type p1;
  p1.Spg_Number = 1;
  p1.HM_Symbol = "P 1";
  p1.Num_Latt = 1;
  p1.Latt_trans = {{0, 0, 0}};
  p1.Multiplicity = 1;
  p1.Num_Reduced = 1;
  p1.SymOp = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}};
  p1.SymopSymb = {"x,y,z"};
  // The fixed fields take 355 bytes, a lattice vector 12 and an operator 98. With one of each and
  // no orbits that is 355 + 12 + 98 = 465.
  EXPECT_EQ(block_of(p1).size(), 465u);

  const Group_Symmetry_Type g = group_from_hall("-C 2yc");
  const std::string b = block_of(g);
  // Bytes taken by the 2 lattice vectors and the 8 operators. Fields behind them move by these
  // amounts, so their offsets are written with l and m.
  const std::size_t l = 12 * 2, m = 98 * 8;
  // An orbit takes 44 bytes plus 40 for each of its point texts, here two and then one.
  EXPECT_EQ(b.size(), 355 + l + m + (44 + 2 * 40) + (44 + 40));
  EXPECT_EQ(int_at(b, 0), 15);
  EXPECT_EQ(b.substr(4, 20), "C 1 2/c 1           ");
  EXPECT_EQ(int_at(b, 157), 0);
  EXPECT_EQ(b[161], 'C');
  EXPECT_EQ(int_at(b, 164), 2);
  EXPECT_EQ(int_at(b, 319 + l), 8);
  // Operator 2 is -x,y,-z+1/2: its rotation column by column, then its text.
  const std::size_t op2 = 327 + l + 98;
  const std::int32_t columns[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(int_at(b, op2 + 4 * k), columns[k]);
  // The text follows 36 bytes of rotation and 12 of translation, and is padded with blanks to 50.
  EXPECT_EQ(b.substr(op2 + 48, 50).substr(0, 12), "-x,y,-z+1/2 ");
  EXPECT_EQ(int_at(b, 351 + l + m), 2);
}

TEST(BinaryGroupBlocks, WrittenAndReadBackUnchanged) {
  for (const char* hall : {"-C 2yc", "P 1", "-F 4 2 3", "P 61 2 (0 0 -1)"}) {
    Group_Symmetry_Type g = group_from_hall(hall);
    g.Hexagonal_Axes = std::string(hall).find('6') != std::string::npos;
    // This text and the orbit's multiplicity and label are filled so that their loss shows: the
    // block does not hold them, and the record read back has them empty or 0.
    g.Gen_Symbols = "not stored";
    g.Wyckoff_Set.Orbits[0].Orbit_Mult = 4;
    g.Wyckoff_Set.Orbits[0].Site_Label = "4e";
    const std::string first = block_of(g);
    bool ok = false;
    const Group_Symmetry_Type back = read_block(first, ok);
    ASSERT_TRUE(ok) << hall;
    // Equal bytes alone would not reveal a field that the block leaves out, hence the comparison
    // of the records below.
    EXPECT_EQ(block_of(back), first) << hall;
    Group_Symmetry_Type expected = g;
    expected.Gen_Symbols.clear();
    expected.Wyckoff_Set.Orbits[0].Orbit_Mult = 0;
    expected.Wyckoff_Set.Orbits[0].Site_Label.clear();
    EXPECT_EQ(back, expected) << hall;
  }
}

TEST(BinaryGroupBlocks, DamagedBlocksAreRefused) {
  const Group_Symmetry_Type g = group_from_hall("-C 2yc");
  const std::string good = block_of(g);
  // Each proper prefix must be refused, from the empty block to the one that lacks only its last
  // byte.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    bool ok = true;
    read_block(good.substr(0, cut), ok);
    EXPECT_FALSE(ok) << "cut at " << cut;
  }
  const std::size_t l = 12 * 2, m = 98 * 8;
  struct Case {
    std::size_t offset;
    std::int32_t value;
    const char* field;
  } cases[] = {
      {157, 5, "logical"},
      {164, 1000, "Num_Latt"},
      {164, -1, "Num_Latt"},
      {319 + l, -3, "Multiplicity"},
      {319 + l, 0x7fffffff, "Multiplicity"},
      {351 + l + m, 27, "Num_Orbits"},
      {351 + l + m, -1, "Num_Orbits"},
      {355 + l + m, 49, "Num_Points"},
      {355 + l + m, -2, "Num_Points"},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    put_word_at(bad, c.offset, static_cast<std::uint32_t>(c.value));
    bool ok = true;
    const Group_Symmetry_Type back = read_block(bad, ok);
    EXPECT_FALSE(ok) << c.field << " " << c.value;
    // Even after a refusal the orbit count must stay within the limit, so that a loop over the
    // orbits remains inside their array.
    EXPECT_LE(back.Wyckoff_Set.Num_Orbits, max_orbits);
  }
}

TEST(OperatorCodes, WrittenAndReadBack) {
  struct Case {
    int n;
    Vec3<float> t;
    const char* code;
  } cases[] = {
      {1, {0, 0, 0}, ""},   {0, {1, 0, 0}, ""},          {2, {0, 0, 0}, "_2"},
      {3, {0, 1, 0}, "_3.565"}, {12, {-1, 0, 1}, "_12.456"}, {1, {0.2f, -0.4f, 1.1f}, "_1.556"},
  };
  for (const Case& c : cases) {
    const std::string code = write_symtrans_code(c.n, c.t);
    EXPECT_EQ(code, c.code);
    if (code.empty()) continue;
    int n = 0;
    Vec3<float> t{};
    // The code is read from behind an atom label, as it stands in a list of atoms.
    read_symtrans_code("Cu1" + code, n, t);
    EXPECT_FALSE(symm_error);
    EXPECT_EQ(n, c.n);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i], static_cast<float>(std::lround(c.t[i])));
  }
  int n = 0;
  // The nines show that reading a blank code really writes the zero shift.
  Vec3<float> t{9, 9, 9};
  // A shift beyond one digit cannot be coded: its digit is "*", and such a code does not read back.
  EXPECT_EQ(write_symtrans_code(2, {5.0f, 0.0f, -6.0f}), "_2.*5*");
  read_symtrans_code("   ", n, t);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t, (Vec3<float>{0, 0, 0}));
  for (const char* bad : {"_x", "_3.5a5", "_", "_3.56", "_2.*5*"}) {
    read_symtrans_code(bad, n, t);
    EXPECT_TRUE(symm_error) << bad;
    EXPECT_EQ(n, 1) << bad;
  }
}

TEST(OperatorCodes, TranslationAndSettingTexts) {
  // Here a positive number has a blank where the minus sign would stand, and a zero has none;
  // get_trasfm_symbol below writes no such blanks.
  EXPECT_EQ(get_transl_symbol({0.5f, 0, 0.25f}), "( 1/2,0, 1/4)");
  EXPECT_EQ(get_transl_symbol({-0.25f, 0.5f, 1}), "(-1/4, 1/2, 1)");
  EXPECT_EQ(get_transl_symbol({0, 0, 0}), "(0,0,0)");
  const Mat3<int> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(get_trasfm_symbol(identity, {0, 0, 0}), "(0,0,0; a,b,c)");
  EXPECT_EQ(get_trasfm_symbol(identity, {0.5f, 0, 0.25f}), "(1/2,0,1/4; a,b,c)");
  // Each row of the matrix gives one new axis: (-1,1,0) becomes -a+b.
  EXPECT_EQ(get_trasfm_symbol({{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "(0,0,0; a+b,-a+b,c)");
}

// table(i, j) is a Latin square whose row and column 1 count up.
void expect_group_table(const std::vector<std::vector<int>>& table, int n) {
  // A table of the wrong size ends the check here, before the loops index it.
  ASSERT_EQ(static_cast<int>(table.size()), n);
  for (int i = 0; i < n; ++i) {
    // Entries are operator numbers from 1. The identity is operator 1, so its row and column
    // repeat the other factor's number.
    EXPECT_EQ(table[0][i], i + 1);
    EXPECT_EQ(table[i][0], i + 1);
    std::set<int> row(table[i].begin(), table[i].end()), column;
    for (int j = 0; j < n; ++j) column.insert(table[j][i]);
    EXPECT_EQ(static_cast<int>(row.size()), n);
    EXPECT_EQ(static_cast<int>(column.size()), n);
  }
}

TEST(MultiplicationTables, ProductsFindTheirOperators) {
  std::vector<std::vector<int>> table;
  init_err_symm();
  set_spg_mult_table(group_from_hall("-P 1"), table);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(table, (std::vector<std::vector<int>>{{1, 2}, {2, 1}}));
  const Group_Symmetry_Type c2m = group_from_hall("-C 2y");
  set_spg_mult_table(c2m, table);
  EXPECT_FALSE(symm_error);
  expect_group_table(table, 4);
  // The default table leaves out the centring copies, 4 of the 8 operators; true takes them all.
  // For the F group below that is 48 times 4 lattice points, 192.
  set_spg_mult_table(c2m, table, true);
  EXPECT_FALSE(symm_error);
  expect_group_table(table, 8);
  const Group_Symmetry_Type fm3m = group_from_hall("-F 4 2 3");
  set_spg_mult_table(fm3m, table, true);
  EXPECT_FALSE(symm_error);
  expect_group_table(table, 192);
  // An operator list that is no group.
  Group_Symmetry_Type broken = c2m;
  // The shifted two-fold still squares to the identity, but its products with the inversion carry
  // a shift of 0.1 along x that no operator in the list has.
  broken.SymOp[1].Translation = {0.1f, 0, 0};
  set_spg_mult_table(broken, table);
  EXPECT_TRUE(symm_error);
  // The symbol in the message is the fixed one from group_from_hall, although the operators come
  // from "-C 2y".
  EXPECT_EQ(symm_error_text, " Problems constructing the multiplication Table of the space group: C 1 2/c 1");
}

}  // namespace
