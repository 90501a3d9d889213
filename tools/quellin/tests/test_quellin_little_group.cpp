// The little group G_k and its irreps constructed along the chain of
// generators, checked by the properties that determine them: the squares of
// the dimensions add up to the order, at k = 0 there are as many irreps as
// classes, the characters are orthonormal, and the matrices multiply as the
// operators do, D(g) D(h) = exp(2 pi i k.tau) D(gh) with tau the lattice
// translation between the product and the listed element. Matrices of genuine
// representations with orthonormal characters, as many as that count allows,
// are the irreps of the group: no other table of them can differ but by
// their order.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fixed_text.h"
#include "tool_tests.h"

namespace {

using Complex = std::complex<double>;
using quellin_testing::read_input;
using quellin_testing::Reading;
using quellin_testing::Rotation;
using tool_tests::has_line;

constexpr double two_pi = 6.283185307179586;

Complex element(int a, int b, int nu, int g) {
  return std::polar(static_cast<double>(quellin::irrep_module(a, b, nu, g)),
                    two_pi * static_cast<double>(quellin::irrep_phase(a, b, nu, g)));
}

Complex character(int nu, int g) {
  return {quellin::irrep_char_re(nu, g), quellin::irrep_char_im(nu, g)};
}

// The operator of G_k with the rotation, 0 when there is none.
int operator_with_rotation(const Rotation& r) {
  for (int g = 1; g <= quellin::n_ops; ++g)
    if (quellin::op_rot(g) == r) return g;
  return 0;
}

const Rotation identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Classes of the rotations of G_k (the point group), by brute force.
int number_of_classes() {
  auto inverse_of = [](int h) {
    for (int g = 1; g <= quellin::n_ops; ++g)
      if (quellin_testing::product(quellin::op_rot(h), quellin::op_rot(g)) == identity) return g;
    return 0;
  };
  std::set<std::set<Rotation>> classes;
  for (int g = 1; g <= quellin::n_ops; ++g) {
    std::set<Rotation> cls;
    for (int h = 1; h <= quellin::n_ops; ++h) {
      const int hi = inverse_of(h);
      if (hi == 0) return 0;
      cls.insert(quellin_testing::product(quellin_testing::product(quellin::op_rot(h), quellin::op_rot(g)),
                                          quellin::op_rot(hi)));
    }
    classes.insert(cls);
  }
  return static_cast<int>(classes.size());
}

struct Gk_Case {
  const char* group;
  quellin::Vec3f k;
};

std::string input_of(const Gk_Case& c) {
  return "SPGR " + std::string(c.group) + "\nKVEC " + std::to_string(c.k[0]) + " " + std::to_string(c.k[1]) + " " +
         std::to_string(c.k[2]) + "\n";
}

// Every property of the irreps of G_k as they stand after the listing.
void expect_irreps_of_gk(const std::string& what, bool k_is_zero) {
  const int n = quellin::n_ops;
  int squares = 0;
  for (int nu = 1; nu <= quellin::n_irreps; ++nu) squares += quellin::irrep_dim(nu) * quellin::irrep_dim(nu);
  EXPECT_EQ(squares, n) << what;
  if (k_is_zero) {
    EXPECT_EQ(quellin::n_irreps, number_of_classes()) << what;
  }
  for (int nu = 1; nu <= quellin::n_irreps; ++nu)
    for (int mu = 1; mu <= quellin::n_irreps; ++mu) {
      Complex sum = 0.0;
      for (int g = 1; g <= n; ++g) sum += character(nu, g) * std::conj(character(mu, g));
      EXPECT_NEAR(std::abs(sum - Complex(nu == mu ? n : 0, 0)), 0.0, 1e-4 * n) << what << " irreps " << nu << ", " << mu;
    }
  const quellin::Vec3f& k = quellin::kvec;
  for (int g = 1; g <= n; ++g)
    for (int h = 1; h <= n; ++h) {
      const Rotation rgh = quellin_testing::product(quellin::op_rot(g), quellin::op_rot(h));
      const int m = operator_with_rotation(rgh);
      ASSERT_NE(m, 0) << what;
      // tau is a translation of the lattice, centring vectors included.
      quellin::Vec3f tau{};
      double k_tau = 0.0;
      for (int i = 0; i < 3; ++i) {
        float t = quellin::op_trans(g)[i] - quellin::op_trans(m)[i];
        for (int j = 0; j < 3; ++j) t += static_cast<float>(quellin::op_rot(g)[i][j]) * quellin::op_trans(h)[j];
        tau[i] = t;
        k_tau += static_cast<double>(k[i]) * t;
      }
      ASSERT_TRUE(tlvr::crystallographic_symmetry::lattice_trans(tau, quellin::lattice_symbol)) << what;
      const Complex factor = std::polar(1.0, two_pi * k_tau);
      for (int nu = 1; nu <= quellin::n_irreps; ++nu) {
        const int d = quellin::irrep_dim(nu);
        for (int a = 1; a <= d; ++a)
          for (int b = 1; b <= d; ++b) {
            Complex product = 0.0;
            for (int l = 1; l <= d; ++l) product += element(a, l, nu, g) * element(l, b, nu, h);
            ASSERT_NEAR(std::abs(product - factor * element(a, b, nu, m)), 0.0, 1e-4)
                << what << " irrep " << nu << " g " << g << " h " << h << " (" << a << "," << b << ")";
          }
      }
    }
}

TEST(QuellinLittleGroup, IrrepsOfGkForATableOfGroupsAndVectors) {
  for (const Gk_Case& c : {Gk_Case{"P 1", {0.1f, 0.23f, 0.37f}}, {"P -1", {0, 0, 0}}, {"P 21/c", {0, 0, 0}},
                           {"P 21/c", {0.5f, 0, 0.5f}}, {"P n m a", {0, 0, 0}}, {"P n m a", {0, 0, 0.5f}},
                           {"P 4/m m m", {0.5f, 0.5f, 0}}, {"R -3 m", {0, 0, 0}}, {"P 6/m m m", {0, 0, 0}},
                           {"P 6/m m m", {1.0f / 3, 1.0f / 3, 0}}, {"I m -3 m", {0, 0, 0}}, {"I m -3 m", {1, 0, 0}},
                           {"F m -3 m", {0, 0, 0}}, {"F m -3 m", {0, 0, 1}}, {"F m -3 m", {0.5f, 0.5f, 0.5f}},
                           {"P 41 21 2", {0, 0, 0}}, {"P 63/m m c", {0, 0, 0}}, {"I a -3 d", {0, 0, 0}}}) {
    const std::string what = std::string(c.group) + " k = " + std::to_string(c.k[0]) + "," + std::to_string(c.k[1]) +
                             "," + std::to_string(c.k[2]);
    const Reading r = read_input(input_of(c));
    ASSERT_EQ(r.status, 0) << what << "\n" << r.console;
    expect_irreps_of_gk(what, c.k == quellin::Vec3f{0, 0, 0});
  }
}

// On rhombohedral axes the cell is primitive: every rotation of R -3 m
// leaves k = (1/2, 1/2, 1/2) invariant modulo the reciprocal lattice, as it
// does the same point, (0, 0, 3/2), on hexagonal axes, where the obverse
// centring decides.
TEST(QuellinLittleGroup, TheRhombohedralLatticeOnEitherAxesKeepsTheWholePointGroupAtT) {
  struct Case {
    const char* group;
    quellin::Vec3f k;
  };
  for (const Case& c : {Case{"R -3 m :R", {0.5f, 0.5f, 0.5f}}, Case{"R -3 m", {0.0f, 0.0f, 1.5f}}}) {
    const Reading r = read_input(input_of({c.group, c.k}));
    ASSERT_EQ(r.status, 0) << c.group << "\n" << r.console;
    EXPECT_EQ(quellin::n_ops, 12) << c.group;
    expect_irreps_of_gk(c.group, false);
  }
}

TEST(QuellinLittleGroup, EveryCrystalClassAtKZeroIsConstructed) {
  // One symmorphic group of each of the 32 classes, by its number.
  for (int number : {1, 2, 3, 6, 10, 16, 25, 47, 75, 81, 83, 89, 99, 111, 123, 143, 147, 149, 156, 162, 168, 174,
                     175, 177, 183, 187, 191, 195, 200, 207, 215, 221}) {
    const Reading r = read_input("SPGR " + std::to_string(number) + "\nKVEC 0 0 0\n");
    ASSERT_EQ(r.status, 0) << number << "\n" << r.console;
    expect_irreps_of_gk("group " + std::to_string(number), true);
  }
}

// The operators that leave a vector invariant are decided by the rule of the
// kind of a vector, as the engine decides it: in P 4/m m m the diagonal
// mirror and two-fold axis keep (0.1 0.1 0), and (0.1 0.100004 0), within
// the rule's tolerance of it, but not (0.1 0.10005 0), which only the
// identity and the mirror across c keep. Before, a tolerance of 1e-4 of its
// own took the last for the first. (The input's snapping to fractions within
// 0.001 comes first and is unchanged: 0.50001 is read as 1/2.)
TEST(QuellinLittleGroup, TheOperatorsThatKeepAVectorAreDecidedByTheRuleOfItsKind) {
  struct Case {
    const char* k;
    int gk;
  };
  for (const Case& c : {Case{"0.1 0.1 0", 4}, Case{"0.1 0.100004 0", 4}, Case{"0.1 0.10005 0", 2}}) {
    const Reading r = read_input(std::string("SPGR P 4/m m m\nKVEC ") + c.k + "\n");
    ASSERT_EQ(r.status, 0) << c.k << "\n" << r.console;
    EXPECT_EQ(quellin::n_gk, c.gk) << c.k;
    EXPECT_FALSE(quellin::k_minus_k) << c.k;
  }
  const Reading r = read_input("SPGR P 2/m\nKVEC 0.50001 0 0\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::n_gk, 4);
  EXPECT_TRUE(quellin::k_minus_k);
}

}  // namespace
