// Products of operators given as text, and the relations an operator
// imposes on the beta coefficients, checked against R beta R^T = beta (the
// operator takes the indices h to h R) and against published site rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

TEST(OperatorProducts, ProductsOfTexts) {
  struct Case {
    const char* first;
    const char* second;
    bool reduce;
    const char* product;
  } cases[] = {
      {"-x,-y,z", "x+1/2,y,-z", true, "-x+1/2,-y,-z"},
      {"-x,-y,z", "x+1/2,y,-z", false, "-x-1/2,-y,-z"},
      {"-y,x,z+1/4", "-y,x,z+1/4", true, "-x,-y,z+1/2"},
      {"x,y,z+3/4", "x,y,z+1/2", true, "x,y,z+1/4"},
      {"x,y,z+3/4", "x,y,z+1/2", false, "x,y,z+5/4"},
      // The product is whole, however short the first text.
      {"-y,x,z", "x+1/2,y+1/2,z", true, "-y+1/2,x+1/2,z"},
      {"x-y,x,z+1/6", "x-y,x,z+1/6", true, "-y,x-y,z+1/3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sym_prod_st(c.first, c.second, c.reduce), c.product) << c.first << " * " << c.second;
    EXPECT_FALSE(symm_error);
  }
  // A text that cannot be read is reported, whichever of the two it is.
  for (auto [a, b] : {std::pair{"x,q,z", "x,y,z"}, std::pair{"x,y,z", "x,q,z"}}) {
    EXPECT_EQ(sym_prod_st(a, b), "") << a << " * " << b;
    EXPECT_TRUE(symm_error) << a << " * " << b;
  }
}

// The action beta -> R beta R^T on a symmetric 3x3 matrix, written out here
// without the relation table of the library.
using Sym3 = std::array<std::array<double, 3>, 3>;
Sym3 transformed(const Mat3<int>& r, const Sym3& b) {
  Sym3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) out[i][j] += r[i][k] * b[k][l] * r[j][l];
  return out;
}
constexpr int pair_i[6] = {0, 1, 2, 0, 0, 1};
constexpr int pair_j[6] = {0, 1, 2, 1, 2, 2};
Sym3 from_components(const std::array<double, 6>& c) {
  Sym3 b{};
  for (int k = 0; k < 6; ++k) b[pair_i[k]][pair_j[k]] = b[pair_j[k]][pair_i[k]] = c[k];
  return b;
}

// Dimension of the space of invariant tensors: the mean of the traces of the
// action over the cyclic group the rotation generates.
int invariant_dimension(const Mat3<int>& r) {
  Mat3<int> power{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  double sum = 0.0;
  int order = 0;
  do {
    for (int k = 0; k < 6; ++k) {
      std::array<double, 6> unit{};
      unit[k] = 1.0;
      const Sym3 t = transformed(power, from_components(unit));
      sum += t[pair_i[k]][pair_j[k]];
    }
    ++order;
    Mat3<int> next{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) next[i][j] += power[i][k] * r[k][j];
    power = next;
  } while (power != Mat3<int>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} && order < 12);
  return static_cast<int>(std::lround(sum / order));
}

// Every point-group generator type, along the axes and the diagonals of
// cubic and hexagonal axes, proper and improper.
TEST(BetaRelations, SolveTheInvarianceEquations) {
  const char* operators[] = {
      "x,y,z",     "-x,-y,-z",   "-x,-y,z",   "-x,y,-z",  "x,-y,-z",   "x,y,-z",     "y,x,-z",   "-y,-x,-z",
      "-x,z,y",    "x,-z,-y",    "z,-y,x",    "-z,-y,-x", "-y,x,z",    "y,-x,z",     "x,-z,y",   "z,y,-x",
      "y,-x,-z",   "-x,z,-y",    "z,x,y",     "y,z,x",    "-z,-x,y",   "-y,-z,x",    "-z,-x,-y", "-y,x-y,z",
      "x-y,x,z",   "y,-x+y,z",   "-x+y,-x,z", "y,x,-z",   "x-y,-y,-z", "-x,-x+y,-z", "x,x-y,-z", "-x+y,y,-z",
      "y,-x+y,-z", "x-y,x,-z",   "-y,x-y,-z",
  };
  for (const char* text : operators) {
    Beta_Codes codes{};
    Beta_Multipliers multipliers{};
    sym_b_relations_st(text, codes, multipliers);
    ASSERT_FALSE(symm_error) << text << symm_error_text;
    Mat3<int> r{};
    read_xsym(text, 1, r);
    int free_count = 0;
    std::array<double, 6> free_values{};
    for (int k = 0; k < 6; ++k) {
      ASSERT_GE(codes[k], 1) << text;
      ASSERT_LE(codes[k], 6) << text;
      if (codes[k] == k + 1 && multipliers[k] == 1.0f) {
        ++free_count;
        free_values[k] = 0.37 * (k + 1) + 0.11 * k * k;  // distinct arbitrary values
      }
    }
    // A dependent component refers to a free one.
    std::array<double, 6> beta{};
    for (int k = 0; k < 6; ++k) {
      const int d = codes[k] - 1;
      if (d != k) {
        EXPECT_TRUE(codes[d] == d + 1 && multipliers[d] == 1.0f) << text << " component " << k + 1;
      }
      beta[k] = multipliers[k] * free_values[d];
    }
    // The tensor built from the relations is invariant, and the relations
    // leave exactly as many components free as the invariant space has.
    const Sym3 b = from_components(beta);
    const Sym3 t = transformed(r, b);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(t[i][j], b[i][j], 1e-6) << text;
    EXPECT_EQ(free_count, invariant_dimension(r)) << text;
  }
}

TEST(BetaRelations, PublishedRelations) {
  struct Case {
    const char* op;
    Beta_Codes codes;
    Beta_Multipliers multipliers;
  } cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"x+1/2,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
      // A four-fold along c: b22 = b11, b12 = b13 = b23 = 0.
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      // A three-fold along c in hexagonal axes: b22 = b11, b12 = b11/2.
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      // A two-fold along [110] of hexagonal axes: b22 = b11, b23 = -b13.
      {"y,x,-z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
      // A two-fold along a of hexagonal axes (site x,0,0 of P 3 2 1):
      // b22 = 2 b12 and b23 = 2 b13.
      {"x-y,-y,-z", {1, 2, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 2}},
      // A three-fold along [111]: b11 = b22 = b33, b12 = b13 = b23.
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Beta_Codes codes{};
    Beta_Multipliers multipliers{};
    sym_b_relations_st(c.op, codes, multipliers);
    EXPECT_FALSE(symm_error) << c.op;
    EXPECT_EQ(codes, c.codes) << c.op;
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(multipliers[k], c.multipliers[k]) << c.op << " component " << k + 1;
  }
}

TEST(BetaRelations, Failures) {
  Beta_Codes codes{};
  Beta_Multipliers multipliers{};
  // A text that cannot be read stays an error.
  sym_b_relations_st("x,y,q", codes, multipliers);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(codes, (Beta_Codes{-1, -1, -1, -1, -1, -1}));
  // A two-fold in a sheared basis: invariance ties some component to two
  // free ones, which one code cannot say.
  sym_b_relations_st("-x+z,-y+z,z", codes, multipliers);
  bool unresolved = false;
  for (int c : codes) unresolved = unresolved || c == -1;
  EXPECT_EQ(symm_error, unresolved);
  if (symm_error) {
    EXPECT_EQ(symm_error_text, "Symmetry relations in B Factors are wrong!");
  }
}

}  // namespace
