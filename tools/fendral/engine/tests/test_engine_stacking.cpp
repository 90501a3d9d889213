// The stacking matrix and the average wavefunctions: closed forms of one
// layer type, the 2 x 2 path against the factorisation, the finite crystal
// against the direct sum over powers of T, and the uncertainty factors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>

#include "engine_test_models.h"
#include "fendral_engine.h"

using namespace engine_test;

namespace {

// Maps the one-based layer numbers of the engine onto the zero-based storage: layer type 1 is
// element 0. The vector is returned by reference so that sums can be collected in place.
Complex& at(Layer_Vector& v, int t) { return v[static_cast<std::size_t>(t - 1)]; }

// One layer type stacked on itself with a zero vector: T = 0.999.
std::unique_ptr<Engine_Data> one_layer_model(float layers) {
  auto e = model(1, 3, 3, 5, 90);
  set_transition(*e, 1, 1, 1.0, {0, 0, 0});
  e->crystal_layer_count = layers;
  // A layer count of zero stands for the infinite crystal here. The comparison is exact because
  // callers pass literals such as 0.0f, 1.0f and 2.0f.
  e->infinite_thickness = layers == 0.0f;
  prepare_basics(*e);
  prepared(*e);
  return e;
}

// A three-type model with probabilities, in-plane vectors and uncertainties.
std::unique_ptr<Engine_Data> three_layer_model() {
  auto e = model(3, 2.5, 2.5, 6.0, 120);
  // Each row sums to one, since a layer of type i must be followed by some layer. The zero for 3
  // -> 2 leaves one transition out.
  const double p[3][3] = {{0.5, 0.3, 0.2}, {0.1, 0.6, 0.3}, {0.4, 0.0, 0.6}};  // p[i][j]: i -> j
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      set_transition(*e, i, j, p[i - 1][j - 1], {(i + 2.0 * j) / 9.0, (2.0 * i - j) / 7.0, 1.0 + 0.05 * j});
  prepare_basics(*e);
  return e;
}

// Sets by hand the transition flags for tests that do not call prepared(), and declares every
// uncertainty zero. Call it after the probabilities have their final values, because it reads them
// once. The matrices are indexed (to, from), so (2, 1) belongs to 1 -> 2.
void mark_allowed(Engine_Data& e) {
  for (int i = 1; i <= e.layer_type_count; ++i)
    for (int j = 1; j <= e.layer_type_count; ++j) {
      e.transition_exists(j, i) = e.transition_prob(j, i) >= 1e-7;
      e.transition_no_uncertainty(j, i) = true;
    }
  e.uncertainty_common = e.uncertainty_common_zero = true;
}

}  // namespace

TEST(Wavefunctions, OneLayerTypeClosedForms) {
  const Layer_Vector f = {Complex(2.0, -1.0)};
  {
    auto e = one_layer_model(0.0f);
    Row_Setup(*e, 1, 0);
    Build_Stacking_Matrix(*e, 1, 0, 0.3);
    EXPECT_LT(std::abs(e->stacking_matrix(1, 1) - 0.999), 1e-15);
    // GET_S takes the right-hand side in s and overwrites it with the solution, so s must hold -f
    // before the call.
    Layer_Vector s = {-f[0]};
    ASSERT_TRUE(GET_S(*e, f, s, 1, 0, 0.3));
    EXPECT_LT(std::abs(s[0] - 1000.0 * f[0]), 1e-9);
  }
  for (float layers : {1.0f, 2.0f}) {
    auto e = one_layer_model(layers);
    Row_Setup(*e, 1, 0);
    Build_Stacking_Matrix(*e, 1, 0, 0.3);
    Layer_Vector s{};
    ASSERT_TRUE(GET_S2(*e, f, s, 1, 0, 0.3));
    const Complex expected = layers == 1.0f ? f[0] : f[0] + 0.5 * 0.999 * f[0];
    EXPECT_LT(std::abs(s[0] - expected), 1e-9) << layers;
    EXPECT_LT(std::abs(e->stacking_matrix(1, 1) + 0.001), 1e-15) << "T was put back for the last solve, which leaves T - I";
  }
}

TEST(Wavefunctions, FiniteCrystalIsTheWeightedSumOfPowers) {
  auto e = three_layer_model();
  e->infinite_thickness = false;
  e->crystal_layer_count = 7.0f;
  mark_allowed(*e);
  // The argument is the layer count plus one, 7 + 1 = 8: in closed form the sum is (T^(N+1) -
  // (N+1) T + N I) / (T - I)^2 applied to F, and T^8 is its highest power.
  ASSERT_TRUE(BINPOW(*e, 8.0f));
  const Layer_Vector f = {Complex(1.0, 0.5), Complex(-0.3, 2.0), Complex(0.7, -0.2)};
  Row_Setup(*e, 1, 2);
  Build_Stacking_Matrix(*e, 1, 2, 0.37);
  // The copy has to be taken before GET_S2, which changes the stacking matrix while it solves.
  const Complex_Matrix t = e->stacking_matrix;
  // psi = (1/N) sum_{k=0..N-1} (N - k) T^k F.
  Layer_Vector expected{}, term = f;
  for (int k = 0; k < 7; ++k) {
    // At this point term holds T^k F. The weights fall from 7/7 for k = 0 to 1/7 for k = 6.
    for (int i = 0; i < 3; ++i) expected[static_cast<std::size_t>(i)] += (7.0 - k) / 7.0 * term[static_cast<std::size_t>(i)];
    Layer_Vector next{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) at(next, i) += t(i, j) * term[static_cast<std::size_t>(j - 1)];
    term = next;
  }
  Layer_Vector s{};
  ASSERT_TRUE(GET_S2(*e, f, s, 1, 2, 0.37));
  for (int i = 0; i < 3; ++i)
    EXPECT_LT(std::abs(s[static_cast<std::size_t>(i)] - expected[static_cast<std::size_t>(i)]), 1e-11) << i;
}

TEST(Wavefunctions, TwoByTwoPathEqualsTheFactorisation) {
  auto e = model(2, 2.5, 2.5, 6.0, 120);
  set_transition(*e, 1, 1, 0.7, {0, 0, 1});
  set_transition(*e, 1, 2, 0.3, {1.0 / 3, 2.0 / 3, 1});
  set_transition(*e, 2, 1, 0.6, {2.0 / 3, 1.0 / 3, 1});
  set_transition(*e, 2, 2, 0.4, {0, 0, 1.1});
  prepare_basics(*e);
  mark_allowed(*e);
  Row_Setup(*e, 1, 1);
  Build_Stacking_Matrix(*e, 1, 1, 0.42);
  // The reference solution works on its own copy of T, because GET_S further down needs the matrix
  // without the identity taken off: it subtracts that itself.
  Complex_Matrix m = e->stacking_matrix;
  for (int i = 1; i <= 2; ++i) m(i, i) -= 1.0;
  const Layer_Vector f = {Complex(1.5, 0.2), Complex(-0.4, 0.9)};
  Layer_Vector by_lu = {-f[0], -f[1]};
  std::array<int, max_layer_types> ipvt{};
  // Starts nonzero, so the check below passes only if the factorisation sets it to zero.
  int info = 1;
  Complex_LU_Factor(m.data, max_layer_types, 2, ipvt, info);
  ASSERT_EQ(info, 0);
  Complex_LU_Solve(m.data, max_layer_types, 2, ipvt, by_lu, 0);
  Layer_Vector s = {-f[0], -f[1]};
  ASSERT_TRUE(GET_S(*e, f, s, 1, 1, 0.42));
  EXPECT_LT(std::abs(s[0] - by_lu[0]), 1e-12);
  EXPECT_LT(std::abs(s[1] - by_lu[1]), 1e-12);
}

TEST(StackingMatrix, ForbiddenTransitionsAndUndampedModuli) {
  auto e = three_layer_model();
  e->transition_prob(2, 3) = 0.0;  // 3 -> 2 forbidden, its vector stays
  mark_allowed(*e);
  Row_Setup(*e, 2, -1);
  Build_Stacking_Matrix(*e, 2, -1, 1.7);
  // Unlike the probabilities, the stacking matrix is indexed (from, to), so (3, 2) is the
  // transition 3 -> 2. A forbidden one gives an exact zero, hence the comparison without a
  // tolerance.
  EXPECT_EQ(e->stacking_matrix(3, 2), Complex(0.0, 0.0));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(std::abs(e->stacking_matrix(i, j)), 0.999 * e->transition_prob(j, i), 1e-15);
}

// Equal tensors on all transitions may be applied as one common factor. The test builds T that
// way, then clears the flag to force the factor of each transition, and expects the same matrix.
TEST(StackingMatrix, CommonTensorEqualsThePerTransitionFactors) {
  auto e = three_layer_model();
  Engine_Data& m = *e;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      m.stacking_uncertainty_c11(j, i) = 0.02;
      m.stacking_uncertainty_c22(j, i) = 0.03;
      m.stacking_uncertainty_c33(j, i) = 0.05;
      m.stacking_uncertainty_c12(j, i) = 0.01;
      m.stacking_uncertainty_c23(j, i) = 0.004;
      m.stacking_uncertainty_c13(j, i) = 0.006;
    }
  ASSERT_EQ(prepared(m), Preparation_Status::done);
  ASSERT_TRUE(m.uncertainty_common);
  EXPECT_FALSE(m.uncertainty_common_zero);
  Row_Setup(m, 2, 1);
  Build_Stacking_Matrix(m, 2, 1, 0.8);
  const Complex_Matrix common = m.stacking_matrix;
  m.uncertainty_common = false;
  // Row_Setup runs again after the flag is changed, so that both it and the matrix build see the
  // new choice.
  Row_Setup(m, 2, 1);
  Build_Stacking_Matrix(m, 2, 1, 0.8);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_LT(std::abs(common(i, j) - m.stacking_matrix(i, j)), 1e-15);
  // The factor itself: exp(-(C11 a0 h^2 + C22 b0 k^2)/4 - C12 ab0 h k / 2 - l (...)).
  const double damping =
      std::exp(-(0.25 * (0.02 * m.recip_hh * 4 + 0.03 * m.recip_kk) + 0.5 * 0.01 * m.recip_hk_root * 2) -
               0.8 * (0.25 * 0.05 * m.recip_ll * 0.8 + 0.5 * (0.004 * m.recip_kl_root * 1 + 0.006 * m.recip_hl_root * 2)));
  // For 1 -> 1 the probability is 0.5, and the modulus removes the phase, which leaves 0.999 * 0.5
  // times the damping at h = 2, k = 1, l = 0.8.
  EXPECT_NEAR(std::abs(common(1, 1)), 0.999 * 0.5 * damping, 1e-15);

  // A component that is the same negative value everywhere is not common:
  // its deviation is taken from the mean of the magnitudes.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m.stacking_uncertainty_c23(j, i) = -0.004;
  ASSERT_EQ(prepared(m), Preparation_Status::done);
  EXPECT_FALSE(m.uncertainty_common);
  EXPECT_DOUBLE_EQ(m.common_c23, 0.004);
}

TEST(Wavefunctions, SecondSolveWithoutRebuildingSolvesTMinusTwoI) {
  auto e = three_layer_model();
  mark_allowed(*e);
  Row_Setup(*e, 1, 0);
  Build_Stacking_Matrix(*e, 1, 0, 0.25);
  const Complex_Matrix t = e->stacking_matrix;
  const Layer_Vector f = {Complex(1, 0), Complex(0, 1), Complex(0.5, 0.5)};
  Layer_Vector s = f;
  ASSERT_TRUE(GET_S(*e, f, s, 1, 0, 0.25));
  Layer_Vector again = f;
  ASSERT_TRUE(GET_S(*e, f, again, 1, 0, 0.25));
  // (T - 2I) again = f.
  for (int i = 1; i <= 3; ++i) {
    Complex row{};
    for (int j = 1; j <= 3; ++j) row += (t(i, j) - (i == j ? 2.0 : 0.0)) * again[static_cast<std::size_t>(j - 1)];
    EXPECT_LT(std::abs(row - f[static_cast<std::size_t>(i - 1)]), 1e-12);
  }
}

TEST(Wavefunctions, SingularMatricesAreReported) {
  // Three layer types stacked only on themselves without damping: T = I.
  auto e = model(3, 1, 1, 1, 90);
  for (int t = 1; t <= 3; ++t) set_transition(*e, t, t, 1.0, {0, 0, 0});
  prepare_basics(*e);
  mark_allowed(*e);
  for (int i = 1; i <= 3; ++i) e->transition_damping(i, i) = 1.0;
  Row_Setup(*e, 1, -2);
  Build_Stacking_Matrix(*e, 1, -2, 0.5);
  const Layer_Vector f = {Complex(1, 2), Complex(-3, 0), Complex(0, 0.25)};
  Layer_Vector s = f;
  const std::string out = captured([&] { EXPECT_FALSE(GET_S(*e, f, s, 1, -2, 0.5)); });
  EXPECT_EQ(out,
            " GET_S: Solving for sequence produces a singular matrix.\n"
            " h =   1 k =  -2 l =  0.50000    \n"
            "     f( 1) = (  1.0000    ,  2.0000    )\n"
            "     f( 2) = ( -3.0000    ,  0.0000    )\n"
            "     f( 3) = (  0.0000    , 0.25000    )\n");

  e->infinite_thickness = false;
  e->crystal_layer_count = 3.0f;
  ASSERT_TRUE(BINPOW(*e, 4.0f));
  // The failed GET_S has already altered the matrix, so T is built afresh for the finite crystal.
  Build_Stacking_Matrix(*e, 1, -2, 0.5);
  const std::string finite = captured([&] { EXPECT_FALSE(GET_S2(*e, f, s, 1, -2, 0.5)); });
  EXPECT_NE(finite.find(" GET_S2:Solving for sequence produces a singular matrix.\n h =   1"), std::string::npos);

  // One layer type: a zero pivot is as singular as in the larger systems.
  auto one = model(1, 1, 1, 1, 90);
  set_transition(*one, 1, 1, 1.0, {0, 0, 0});
  prepare_basics(*one);
  mark_allowed(*one);
  // Makes T = 1, so the only pivot, T - 1, is exactly zero.
  one->transition_damping(1, 1) = 1.0;
  Row_Setup(*one, 0, 0);
  Build_Stacking_Matrix(*one, 0, 0, 0.0);
  Layer_Vector s1 = {Complex(1, 0)};
  const std::string single = captured([&] { EXPECT_FALSE(GET_S(*one, f, s1, 0, 0, 0.0)); });
  EXPECT_NE(single.find("singular matrix"), std::string::npos);
}
