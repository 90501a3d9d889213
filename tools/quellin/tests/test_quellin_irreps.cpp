// The small cases of the construction of irreps and of the choice of the
// chain of generators: complex numbers as module and phase, the phase of a
// translation difference, one- and two-generator chains, the candidates of
// centred lattices and the improper generator.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using quellin_testing::lines_starting;
using quellin_testing::read_input;
using quellin_testing::Reading;
using tool_tests::has_line;

TEST(QuellinIrreps, ComplexNumbersAsModuleAndPhaseInTwelfthsOfPi) {
  struct Case {
    float re, im;
    float rho, phi;
  };
  for (const Case& c : {Case{1, 0, 1, 0}, {0, 1, 1, 6}, {-1, 0, 1, 12}, {0, -1, 1, 18}, {0, 0, 0, 0},
                        {-0.5f, 0.8660254f, 1, 8}, {-0.5f, -0.8660254f, 1, 16},
                        // A small negative imaginary part (up to 0.05) keeps the upper half-plane.
                        {1, -0.049f, 1.0012f, 0.1870f}, {-1, -0.04f, 1.0008f, 11.8473f}}) {
    float rho = -1, phi = -1;
    quellin::Complex_To_Module_Phase({c.re, c.im}, rho, phi);
    EXPECT_NEAR(rho, c.rho, 1e-4) << c.re << "," << c.im;
    EXPECT_NEAR(phi, c.phi, 1e-3) << c.re << "," << c.im;
    EXPECT_GE(phi, 0.0f);
    EXPECT_LT(phi, 24.0f);
  }
  // A cosine that comes out just below -1 is taken as -1: phase 12.
  float rho = 0, phi = 0;
  quellin::Complex_To_Module_Phase({-1.0000001f, 1e-8f}, rho, phi);
  EXPECT_NEAR(phi, 12.0f, 1e-4);
}

TEST(QuellinIrreps, ThePhaseOfATranslationDifference) {
  auto op = [](int t1, int t2, int t3) {
    quellin::Seitz_Matrix m = quellin::identity_seitz();
    m[0][3] = t1;
    m[1][3] = t2;
    m[2][3] = t3;
    return m;
  };
  // 24 k.(t_a - t_b), in [0, 24).
  EXPECT_NEAR(quellin::Translation_Phase_Difference({0.5f, 0, 0}, op(24, 0, 0), op(0, 0, 0)), 12.0f, 1e-6);
  EXPECT_NEAR(quellin::Translation_Phase_Difference({0.25f, 0, 0}, op(-24, 0, 0), op(0, 0, 0)), 18.0f, 1e-6);
  EXPECT_NEAR(quellin::Translation_Phase_Difference({1.0f / 3, 0, 0}, op(72, 0, 0), op(0, 0, 0)), 0.0f, 1e-6);
  // A remainder within 1e-4 below 24 is 0, a tiny negative one too.
  EXPECT_EQ(quellin::Translation_Phase_Difference({0.999999f, 0, 0}, op(24, 0, 0), op(0, 0, 0)), 0.0f);
  EXPECT_EQ(quellin::Translation_Phase_Difference({1.0e-7f, 0, 0}, op(-24, 0, 0), op(0, 0, 0)), 0.0f);
}

// The phases (fractions of 2 pi) of the 1 x 1 matrices of operator g of G_k
// as constructed, before the listing shifts them.
std::vector<float> one_dimensional_phases(int g) {
  std::vector<float> phases;
  for (int nu = 1; nu <= quellin::n_irreps; ++nu) phases.push_back(quellin::irrep_phase(1, 1, nu, g));
  return phases;
}

TEST(QuellinIrreps, SmallChains) {
  // No generator: one irrep of dimension 1.
  Reading r = read_input("SPGR P 1\nKVEC 0.1 0.2 0.3 GP\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::n_ops, 1);
  EXPECT_EQ(quellin::n_irreps, 1);
  EXPECT_EQ(quellin::irrep_module(1, 1, 1, 1), 1.0f);
  EXPECT_TRUE(has_line(r.listing, " The little group can be generated from the following elements: "));
  EXPECT_EQ(lines_starting(r.listing, "  => GENk("), std::vector<std::string>{"  => GENk(1): x,y,z"});

  // A screw axis whose square is the translation (0,1,0), with k = (0,1/2,0):
  // D(2_1) = +-exp(i pi/2).
  r = read_input("SPGR P 21\nKVEC 0 0.5 0\n");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(quellin::n_irreps, 2);
  EXPECT_NEAR(one_dimensional_phases(2)[0], 0.25f, 1e-5);
  EXPECT_NEAR(one_dimensional_phases(2)[1], 0.75f, 1e-5);

  // k = 0 and a three-fold axis: D(3) = 1, exp(2 pi i/3), exp(4 pi i/3).
  r = read_input("SPGR P 3\nKVEC 0 0 0\n");
  ASSERT_EQ(quellin::n_irreps, 3);
  const std::vector<float> three = one_dimensional_phases(2);
  EXPECT_NEAR(three[0], 0.0f, 1e-5);
  EXPECT_NEAR(three[1], 1.0f / 3, 1e-5);
  EXPECT_NEAR(three[2], 2.0f / 3, 1e-5);

  // The two-fold axis, then the inversion: (+1,+1), (+1,-1), (-1,+1), (-1,-1),
  // -1 held as module 1 and phase 1/2.
  r = read_input("SPGR P 2/m\nKVEC 0 0 0\n");
  ASSERT_EQ(quellin::n_irreps, 4);
  const int two = 2;
  const int inversion = 3;
  ASSERT_EQ(quellin::op_rot(inversion), (quellin::Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  const float signs[4][2] = {{0, 0}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}};
  for (int nu = 1; nu <= 4; ++nu) {
    EXPECT_EQ(quellin::irrep_module(1, 1, nu, two), 1.0f);
    EXPECT_NEAR(quellin::irrep_phase(1, 1, nu, two), signs[nu - 1][0], 1e-5) << nu;
    EXPECT_NEAR(quellin::irrep_phase(1, 1, nu, inversion), signs[nu - 1][1], 1e-5) << nu;
  }
}

TEST(QuellinIrreps, TheChainOfGenerators) {
  // k = 0 takes the whole point part; the inversion is the last generator.
  Reading r = read_input("SPGR P 4/m m m\nKVEC 0 0 0\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::n_ops, 16);
  std::vector<std::string> generators = lines_starting(r.listing, "  => GENk(");
  ASSERT_FALSE(generators.empty());
  EXPECT_EQ(generators.back(), "  => GENk(4): -x,-y,-z");
  EXPECT_TRUE(has_line(r.listing, " The little group can be generated from the following 4 elements:-"));

  // Improper operators without the inversion: a mirror with a diagonal
  // matrix after the proper rotations.
  r = read_input("SPGR P m m 2\nKVEC 0 0 0\n");
  generators = lines_starting(r.listing, "  => GENk(");
  ASSERT_EQ(generators.size(), 2u);
  EXPECT_EQ(generators[0], "  => GENk(1): -x,-y,z");
  EXPECT_TRUE(generators[1] == "  => GENk(2): x,-y,z" || generators[1] == "  => GENk(2): -x,y,z") << generators[1];

  // The element listing keeps the translations of the products.
  r = read_input("SPGR P 21/c\nKVEC 0 0 0\n");
  EXPECT_TRUE(has_line(r.listing, "  Operator of Gk Number( 4): x,-y-1/2,z-1/2")) << r.listing;
}

TEST(QuellinIrreps, CandidatesOfCentredLattices) {
  struct Case {
    const char* group;
    const char* k;
    int order;
  };
  for (const Case& c : {// k = (0,0,1): the operators sending k to -k pass with g = (0,0,-2).
                        Case{"C m m m", "0 0 1", 8}, {"I m m m", "0 0 1", 8},
                        // k = (0,0,1/2): g = (0,0,-1) passes the C test, fails the I test.
                        {"C m m m", "0 0 0.5", 8}, {"I m m m", "0 0 0.5", 4},
                        // Rhombohedral centring on hexagonal axes.
                        {"R -3 m", "0 0 1.5", 12}, {"R -3 m", "0 0 0.5", 6}}) {
    const Reading r = read_input(std::string("SPGR ") + c.group + "\nKVEC " + c.k + "\n");
    ASSERT_EQ(r.status, 0) << c.group << "\n" << r.console;
    EXPECT_EQ(quellin::n_ops, c.order) << c.group << " k = " << c.k;
  }
}

TEST(QuellinIrreps, AChainStepOfIndexFourIsRefused) {
  // A four-fold axis taken from the trivial group in one step.
  quellin::reset_quellin_data();
  quellin::Seitz_List ops{};
  ops[1] = quellin::identity_seitz();
  ops[2] = quellin::seitz_of({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {});
  int next = 2;
  ASSERT_TRUE(quellin::Extend_Group_By_Generator(ops, 2, ops, next, 2));
  ASSERT_EQ(next, 5);
  tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
  int order_built = 0;
  int status = 0;
  try {
    quellin::Construct_Little_Group_Irreps({0, 0, 0}, {1, 2, 0, 0, 0, 0, 0, 0}, 1, 4, ops, order_built);
  } catch (const quellin::Program_Stop& stop) {
    status = stop.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(has_line(console.output(),
                       " => The irreps of G_k cannot be constructed: a step of the chain has the index 4 (only 2 and 3 "
                       "are handled)"))
      << console.output();
}

}  // namespace
