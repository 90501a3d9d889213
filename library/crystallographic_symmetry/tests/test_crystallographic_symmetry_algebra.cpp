// The operator algebra: equality and equivalence of operators, products,
// the one-character tests of the symbol readers, hexagonal axes and the
// comparison of groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "symmetry_test_operators.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using symmetry_test_operators::identity_rotation;
using symmetry_test_operators::operator_of;

// Checks the operator functions on small inputs whose answers can be worked out by hand. Operands
// are mostly parsed from coordinate texts by operator_of, so a failure here can also come from the
// text reader. Results are compared as matrices, translations or yes/no answers, and one product
// is also checked by its action on a point. Only the last test builds whole groups, through
// set_spacegroup, and so depends on the module's symm_error flag.
TEST(OperatorAlgebra, EqualityAndEquivalenceOfOperators) {
  struct Case {
    std::string a, b, latt;
    bool equal, equivalent;
  };
  // Equality allows a small rounding difference, 0.0001 but not 0.0003, and takes no lattice
  // shift. Equivalence needs the difference to be a lattice vector: (1/2,1/2,0) is one for C, but
  // not for P or A.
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
    EXPECT_EQ(equal_symop(operator_of(c.a), operator_of(c.b)), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(equiv_symop(operator_of(c.a), operator_of(c.b), c.latt), c.equivalent)
        << c.a << " " << c.b << " " << c.latt;
  }
}

TEST(OperatorAlgebra, ProductsApplyTheSecondOperatorFirst) {
  const auto screw = operator_of("-x,-y,z+1/2");
  const auto square = sym_prod(screw, screw);
  EXPECT_EQ(square.Rotation, identity_rotation);
  EXPECT_EQ(square.Translation, (Vec3<float>{0, 0, 0}));
  // The translations add to 1/2 + 1/2 = 1 along z; the default call above reduces that to 0, while
  // false keeps the whole cell.
  EXPECT_EQ(sym_prod(screw, screw, false).Translation, (Vec3<float>{0, 0, 1}));
  // The four-fold after the mirror, checked on a point.
  const auto four = operator_of("-y,x,z");
  const auto mirror = operator_of("x+1/2,-y,z");
  // The order shows in the result: mirror first takes v to (0.6,-0.2,0.3) and then to
  // (0.2,0.6,0.3), four-fold first would end at (0.3,-0.1,0.3).
  const auto p = product_symop(four, mirror);
  const Vec3<float> v{0.1f, 0.2f, 0.3f};
  const auto direct = applyso(four, applyso(mirror, v));
  const auto via = applyso(p, v);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(via[i], direct[i]);
}

TEST(OperatorAlgebra, NewOperatorsAreNoneOfTheFirstEntriesOfAList) {
  const std::vector<Seitz_Operator_Type> list = {operator_of("x,y,z"), operator_of("-x,-y,z")};
  const auto screw = operator_of("-x,-y,z+1/2");
  EXPECT_TRUE(is_new_op(screw, 0, list));
  EXPECT_TRUE(is_new_op(screw, 2, list));
  EXPECT_FALSE(is_new_op(operator_of("-x,-y,z"), 2, list));
  // The count limits the search, so the equal operator in second place is not seen.
  EXPECT_TRUE(is_new_op(operator_of("-x,-y,z"), 1, list));
}

TEST(OperatorAlgebra, CharacterTestsOfTheSymbolReaders) {
  EXPECT_TRUE(is_axis("3"));
  EXPECT_TRUE(is_axis("1 "));
  EXPECT_FALSE(is_axis("12"));
  EXPECT_TRUE(is_plane("M"));
  EXPECT_FALSE(is_plane("m"));
  EXPECT_TRUE(is_xyz("Y"));
  EXPECT_FALSE(is_xyz("w"));
  EXPECT_TRUE(is_digit("345"));
  EXPECT_FALSE(is_digit("a"));
}

TEST(OperatorAlgebra, HexagonalAxesFromTheRotationsAfterTheFirst) {
  const std::vector<Mat3<int>> hexagonal = {identity_rotation, operator_of("-y,x-y,z").Rotation};
  const std::vector<Mat3<int>> square = {identity_rotation, operator_of("-y,x,z").Rotation};
  EXPECT_TRUE(is_hexa(2, hexagonal));
  EXPECT_FALSE(is_hexa(2, square));
  // With a count of 1 only the identity is in range, and it does not tell the axes apart.
  EXPECT_FALSE(is_hexa(1, hexagonal));
}

TEST(OperatorAlgebra, GroupsCompareByTheirOperatorTexts) {
  Group_Symmetry_Type a, b, c, empty;
  set_spacegroup("P 1 21/c 1", a);
  set_spacegroup("-P 2ybc", b);
  set_spacegroup("P 2/m", c);
  ASSERT_FALSE(symm_error) << symm_error_text;
  // The order of the operator texts must not matter to the comparison.
  std::reverse(b.SymopSymb.begin(), b.SymopSymb.end());
  EXPECT_TRUE(spgr_equal(a, b));
  EXPECT_FALSE(spgr_equal(a, c));
  // Groups without operators do not count as equal, even to themselves.
  EXPECT_FALSE(spgr_equal(empty, empty));
}
