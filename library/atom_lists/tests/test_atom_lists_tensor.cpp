// Site-symmetry constraints of a second-rank tensor, checked against the
// invariant subspace of each site's stabiliser.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"

namespace al = tlvr::atom_lists;
namespace cs = tlvr::crystallographic_symmetry;
namespace fio = tlvr::fortran_io;

namespace {

using Mat3i = tlvr::math_3d::Mat3<int>;
using Sym = std::array<std::array<double, 3>, 3>;

// Expands the component order 11, 22, 33, 12, 13, 23 to a full matrix, so t[3] lands at both
// [0][1] and [1][0]. The off-diagonal pairs must both be filled, since the transformation sums
// over all nine entries.
Sym as_matrix(const al::Tensor6& t) {
  return {{{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}}};
}

// Computes R U R^T by summing over m and n. The second factor is indexed r[j][n], which is the
// transpose; the sums are in double, so rounding stays far below the tolerance of the comparison.
Sym transformed(const Mat3i& r, const Sym& u) {
  Sym out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n) out[i][j] += r[i][m] * u[m][n] * r[j][n];
  return out;
}

// Dimension of the tensors left invariant by the rotations: the mean of the
// character of the symmetric square, (tr(R)^2 + tr(R^2)) / 2.
int invariant_dimension(const std::vector<Mat3i>& rots) {
  // Traces do not depend on the choice of axes, so integer matrices on hexagonal axes serve as
  // well as orthogonal ones. The identity gives (9 + 3) / 2 = 6 and a twofold axis or a mirror (1
  // + 3) / 2 = 2, so a site with just one of those besides the identity has (6 + 2) / 2 = 4 free
  // components. The list must not be empty, because the sum is divided by its size.
  double sum = 0;
  for (const Mat3i& r : rots) {
    const int tr = r[0][0] + r[1][1] + r[2][2];
    int tr2 = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) tr2 += r[i][k] * r[k][i];
    sum += (tr * tr + tr2) / 2.0;
  }
  return static_cast<int>(std::lround(sum / static_cast<double>(rots.size())));
}

// One site to test. The pattern has one character per component in the order 11, 22, 33, 12, 13,
// 23: equal letters mean a shared code and 0 a component that vanishes. A free component has the
// letter of its own place, so "aaca00" ties 22 and 12 to 11 and leaves 33 as c.
struct Case {
  const char* group;
  al::Vec3f x;
  const char* letters;  // expected pattern, "" when only the invariance is checked
};

TEST(TensorConstraints, SpecialPositionsAgreeWithTheInvariantSubspaceOfTheStabiliser) {
  // The distinct letters of a pattern must match the dimension computed from the stabiliser:
  // "aacdee" has a, c, d and e, and its single mirror gives (6 + 2) / 2 = 4.
  const Case cases[] = {
      {"P 1", {0.1f, 0.2f, 0.3f}, "abcdef"},
      {"P m -3 m", {0, 0, 0}, "aaa000"},
      {"F m -3 m", {0.25f, 0.25f, 0.25f}, "aaa000"},
      {"P 21 3", {0.1f, 0.1f, 0.1f}, "aaaddd"},
      {"P 6/m m m", {1.0f / 3, 2.0f / 3, 0}, "aaca00"},
      {"P 6/m m m", {0, 0, 0}, "aaca00"},
      {"P -3", {0, 0, 0.2f}, "aaca00"},
      {"R -3 m", {0, 0, 0.3f}, "aaca00"},
      {"P 4/m m m", {0, 0, 0}, "aac000"},
      {"P 4/m m m", {0, 0.5f, 0}, "abc000"},
      {"P 4/m m m", {0.2f, 0.2f, 0.3f}, "aacdee"},
      {"I 41/a m d", {0, 0, 0}, ""},
      {"P 1 2 1", {0, 0.3f, 0}, "abc0e0"},
      {"P 1 1 2", {0, 0, 0.3f}, "abcd00"},
      {"P 2 2 2", {0, 0, 0.3f}, "abcd00"},
      {"C m c m", {0, 0.3f, 0.25f}, "abc000"},
      {"P 63/m m c", {1.0f / 3, 2.0f / 3, 0.25f}, "aaca00"},
      {"P 63/m m c", {0.2f, 0.4f, 0.25f}, ""},
      {"P -3 m 1", {0.5f, 0, 0}, ""},
      {"P 6 2 2", {0.3f, 0, 0}, ""},
      {"P m -3 m", {0.3f, 0.3f, 0.3f}, "aaaddd"},
      {"P m -3 m", {0.3f, 0, 0}, "abb000"},
      {"P m -3 m", {0.3f, 0.3f, 0}, "aacd00"},
      {"F d -3 m", {0.125f, 0.125f, 0.125f}, ""},
  };
  for (const Case& c : cases) {
    cs::Group_Symmetry_Type g;
    cs::set_spacegroup(c.group, g);
    ASSERT_FALSE(cs::symm_error) << c.group << cs::symm_error_text;
    int order = 0;
    std::vector<int> ops;
    std::vector<tlvr::math_3d::Vec3<float>> shifts;
    cs::get_stabilizer(c.x, g, order, ops, shifts);
    std::vector<Mat3i> rots;
    // Operator numbers count from 1, hence the subtraction; order says how many entries of ops are
    // read.
    for (int k = 0; k < order; ++k) rots.push_back(g.SymOp[static_cast<std::size_t>(ops[static_cast<std::size_t>(k)] - 1)].Rotation);

    // The six starting values all differ and none is zero, so a tie or a zero found afterwards was
    // imposed by the call and was not there by chance.
    al::Tensor6 u{0.0131f, 0.0217f, 0.0173f, 0.0031f, -0.0047f, 0.0059f};
    std::array<int, 6> codes{};
    al::Tensor6 mults{1, 1, 1, 1, 1, 1};
    int ncode = 10;
    std::string listing;
    {
      // The redirect captures what is written to unit 73 and lives only in this block, so each
      // case reads its own listing.
      fio::Unit_Redirect out(73);
      // The empty stabiliser argument makes the routine derive the operators from x itself; the
      // checks below use the rotations gathered above.
      al::Set_Tensor_Constraints(c.x, u, g, ncode, codes, mults, {}, 73);
      listing = out.output();
    }
    const std::string what = std::string(c.group) + " at " + std::to_string(c.x[0]) + "," +
                             std::to_string(c.x[1]) + "," + std::to_string(c.x[2]);
    // The constrained tensor is left in place by every operator of the site.
    const Sym m = as_matrix(u);
    for (const Mat3i& r : rots) {
      const Sym image = transformed(r, m);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(image[i][j], m[i][j], 1e-6) << what;
    }
    // As many free codes as the invariant subspace has dimensions.
    std::set<int> free_codes;
    // Tied components share a code and collapse to one entry of the set; vanishing ones have code
    // 0 and are left out.
    for (int code : codes)
      if (code != 0) free_codes.insert(code);
    EXPECT_EQ(static_cast<int>(free_codes.size()), invariant_dimension(rots)) << what;
    // All six components start without a code and with multiplier 1, so each draws a new number,
    // 11 to 16, including those that are later tied or vanish.
    EXPECT_EQ(ncode, 16) << what;
    if (*c.letters == '\0') continue;
    EXPECT_NE(listing.find(std::string(1, c.letters[0]) + " " + c.letters[1] + " " +
                                                   c.letters[2] + " " + c.letters[3] + " " + c.letters[4] + " " +
                                                   c.letters[5] + " "),
                                      std::string::npos)
        << what << "\n" << listing;
  }
}

TEST(TensorConstraints, CodesMultipliersAndTheGivenStabiliser) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 6/m m m", g);
  ASSERT_FALSE(cs::symm_error);
  int order = 0;
  std::vector<int> ops;
  std::vector<tlvr::math_3d::Vec3<float>> shifts;
  // The site operators come from the special position, while the call below gets a general x. The
  // expected relations can then only come from the operators passed in.
  cs::get_stabilizer({1.0f / 3, 2.0f / 3, 0}, g, order, ops, shifts);
  ops.resize(static_cast<std::size_t>(order));

  al::Tensor6 u{0.02f, 0.5f, 0.03f, 0.7f, 0.8f, 0.9f};
  std::array<int, 6> codes{3, 0, 0, 0, 0, 0};
  al::Tensor6 mults{1, 1, 0, 1, 1, 1};  // 33 not refined
  int ncode = 5;
  // The stabiliser given: x is not used.
  std::string listing;
  {
    fio::Unit_Redirect out(73);
    al::Set_Tensor_Constraints({0.9f, 0.9f, 0.9f}, u, g, ncode, codes, mults, ops, 73);
    listing = out.output();
  }
  // Exact comparison works here because 12 is half of 11, and halving a float is exact: 0.5 x 0.02
  // = 0.01. The starting values 0.5, 0.7, 0.8 and 0.9 are overwritten, and 33 is free and keeps
  // 0.03.
  EXPECT_EQ(u, (al::Tensor6{0.02f, 0.02f, 0.03f, 0.01f, 0.0f, 0.0f}));
  // 11 keeps the code 3 it came with and passes it to 22 and 12, whose newly drawn numbers are
  // dropped. 33 stays at 0 because its multiplier of 0 asked for no refinement.
  EXPECT_EQ(codes, (std::array<int, 6>{3, 3, 0, 3, 0, 0}));
  // The multiplier of 33 comes back as 1 although it went in as 0; its code of 0 is what still
  // marks it as not refined.
  EXPECT_EQ(mults, (al::Tensor6{1, 1, 1, 0.5f, 0, 0}));
  EXPECT_EQ(ncode, 9);  // 22, 12, 13 and 23 had no code and wanted one
  EXPECT_NE(listing.find("     Codes on TensVal       :      3    3    0    3    0    0\n"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("     Codes and multipliers:  a a c a 0 0   1.000  1.000  1.000  0.500  0.000  0.000\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("     Tensor_TOT matrix:  \n"), std::string::npos);
}

TEST(TensorConstraints, OppositeComponentKeepsThePartnersCode) {
  // On the diagonal mirror x, -x, z of the tetragonal group 23 is minus 13
  // and carries its code.
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 4/m m m", g);
  ASSERT_FALSE(cs::symm_error);
  al::Tensor6 u{0.01f, 0.012f, 0.02f, 0.003f, 0.004f, 0.001f};
  std::array<int, 6> codes{};
  al::Tensor6 mults{1, 1, 1, 1, 1, 1};
  int ncode = 0;
  // The y of 0.8 is -0.2 plus a lattice translation, which puts the site on the mirror. The
  // stabiliser and the unit are left to their defaults.
  al::Set_Tensor_Constraints({0.2f, 0.8f, 0.3f}, u, g, ncode, codes, mults);
  // Numbers 1 to 6 are drawn in component order; 22 then takes 1 from 11 and 23 takes 5 from 13,
  // so 2 and 6 are no longer in use.
  EXPECT_EQ(codes, (std::array<int, 6>{1, 1, 3, 4, 5, 5}));
  EXPECT_EQ(mults, (al::Tensor6{1, 1, 1, 1, 1, -1}));
  EXPECT_EQ(u[1], 0.01f);
  // The dependent value is the multiplier times the partner's value, -1 x 0.004, and the 0.001
  // given for 23 is discarded.
  EXPECT_EQ(u[5], -0.004f);
}

}  // namespace
