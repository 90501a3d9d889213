// The representations of a site: images, returning vectors and phases of
// its atoms, the vector and permutation characters, and their decomposition
// into the irreps of G_k, checked on small cases and on the sum rule of
// real structures.
#include <gtest/gtest.h>

#include <complex>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tool_tests.h"

namespace {

using quellin_testing::analyse_first_site;
using quellin_testing::Reading;
using tool_tests::has_line;
using tool_tests::lines_of;

// Builds the shortest input used here, one keyword line after another with a single atom. The
// label A1 and the species Fe are fixed, so atom holds only the three coordinates, and vectors is
// the BASIR option that chooses axial or polar vectors.
std::string input(const std::string& group, const std::string& k, const std::string& vectors,
                  const std::string& atom) {
  return "TITLE test\nSPGR " + group + "\nKVEC " + k + "\nBASIR " + vectors + "\nATOM A1 Fe " + atom + "\n";
}

int count_lines_starting(const std::string& text, const std::string& prefix) {
  return static_cast<int>(quellin_testing::lines_starting(text, prefix).size());
}

TEST(QuellinSiteRepresentations, AnAtomFixedByEveryOperatorCarriesThePhaseOfItsLatticeVector) {
  // The inversion takes (1/2,0,0) to (-1/2,0,0): one cell back along a, phase
  // k.d = 1/2 and the character exp(-i pi) = -1.
  for (const std::string vectors : {"AXI", "POL"}) {
    const Reading r = analyse_first_site(input("P -1", "0.5 0 0", vectors, "0.5 0 0"));
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(quellin::n_ops, 2);
    // k = (1/2,0,0) and -k differ by (1,0,0), a reciprocal lattice vector, so the two count as
    // equivalent.
    ASSERT_TRUE(quellin::k_minus_k);
    EXPECT_EQ(quellin::atom_image(2, 1), 1);
    // The returning vector leads from the image back to the atom: 1/2 - (-1/2) = +1 along a. Its
    // sign matters to the phase whenever k.d is not a multiple of 1/2.
    EXPECT_EQ(quellin::return_vec(2, 1), (quellin::Vec3f{1.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(quellin::atom_phase(2, 1), 0.5f);
    EXPECT_EQ(quellin::atom_sign(1), '-');
    EXPECT_FLOAT_EQ(quellin::chi_perm_re(2), -1.0f);
    EXPECT_FLOAT_EQ(quellin::chi_vec(1), 3.0f);
    const bool axial = vectors == "AXI";
    // chi_vec is the trace of the vector part alone, without the atom's phase: the inversion
    // leaves an axial vector as it is (+3) and reverses a polar one (-3).
    EXPECT_FLOAT_EQ(quellin::chi_vec(2), axial ? 3.0f : -3.0f) << vectors;
    EXPECT_EQ(quellin::vec_rep(2)[0][0], axial ? 1 : -1) << vectors;
    // The whole character is chi_vec times the permutation character. For the inversion this is 3
    // * -1 = -3 for axial vectors, three times the irrep odd under it, and -3 * -1 = +3 for polar
    // ones, three times the even irrep.
    EXPECT_TRUE(has_line(r.listing, axial ? " -> GAMMA(Magnetic):   3 Irep_k( 2)" : " -> GAMMA(Mechanic):   3 Irep_k( 1)"))
        << r.listing;
    EXPECT_TRUE(has_line(r.listing, " -> GAMMA(Permutation):   1 Irep_k( 2)")) << r.listing;
    EXPECT_EQ(has_line(r.listing, " => Exchange multiplets: "), axial) << vectors;
    EXPECT_TRUE(r.console.empty()) << r.console;
  }
}

TEST(QuellinSiteRepresentations, AtTheZoneCentreThePermutationCharacterCountsTheAtomsLeftInPlace) {
  // Pnma with an atom on 4c and one on a general position (two groups of atom lines).
  for (const std::string atom : {"0.1 0.25 0.3", "0.1 0.2 0.3"}) {
    const Reading r = analyse_first_site(input("P n m a", "0 0 0", "AXI", atom));
    ASSERT_EQ(r.status, 0) << r.console;
    const int n = quellin::site_n_atoms(1);
    for (int g = 1; g <= quellin::n_ops; ++g) {
      // Counts the atoms that operator g maps onto themselves. On 4c the identity and the mirror
      // at y = 1/4 each keep all four and the other six operators keep none; on the general
      // position only the identity keeps its eight.
      int in_place = 0;
      for (int j = 1; j <= n; ++j) {
        in_place += quellin::atom_image(g, j) == j;
        EXPECT_FLOAT_EQ(quellin::atom_phase(g, j), 0.0f);
        EXPECT_EQ(quellin::atom_sign(j), '+');
      }
      EXPECT_FLOAT_EQ(quellin::chi_perm_re(g), static_cast<float>(in_place)) << atom << " g " << g;
      EXPECT_FLOAT_EQ(quellin::chi_perm_im(g), 0.0f);
    }
    // The listing breaks the atoms into groups, so the four atoms of 4c need one Vector line per
    // operator and the eight general ones need two, 16 in all. The Atoms line stays at one per
    // operator.
    const int groups = n > 4 ? 2 : 1;
    EXPECT_EQ(count_lines_starting(r.listing, "      Vector:"), groups * quellin::n_ops) << atom;
    EXPECT_EQ(count_lines_starting(r.listing, "       Atoms:"), quellin::n_ops) << atom;
  }
}

// The tolerance set here is shared state, so it is put back at the end for the tests that follow.
TEST(QuellinSiteRepresentations, MultiplicitiesAreRoundedAndWarnedAboutAsTheirValuesSay) {
  tlvr::math_general::set_epsg(0.001f);
  struct Case {
    std::complex<double> value;
    int expected;
    std::string warning;  // empty: none
  };
  // With a tolerance of 0.001, 0.9996 is off by 0.0004 and passes silently, while 0.998 is off by
  // 0.002 and is warned about. A half rounds away from zero, -0.5 to -1. The imaginary part has a
  // tighter limit: 0.0002 passes and 0.00021 does not. A warning never changes the rounded result.
  for (const Case& c : std::vector<Case>{
           {{0.9996, 0.0}, 1, ""},
           {{0.998, 0.0}, 1, " => Warning! Non-integer N_nu! -> 0.99800"},
           {{0.4, 0.0}, 0, " => Warning! Non-integer N_nu! -> 0.40000"},
           {{-0.5, 0.0}, -1, " => Warning! Non-integer N_nu! ->-0.50000"},
           {{1.0, 0.0002}, 1, ""},
           {{1.0, 0.00021}, 1, " => Warning! Imaginary N_nu! -> 0.00021"},
       }) {
    // Made anew for each case, so that the output compared below holds the warning of this case
    // alone.
    tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
    // The sum over four operators of a multiplicity c.value.
    EXPECT_EQ(quellin::rounded_multiplicity(4.0 * c.value, 4, "N_nu", ""), c.expected) << c.value;
    const std::string out = console.output();
    EXPECT_EQ(lines_of(out), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.value;
  }
  tlvr::math_general::set_epsg_default();
}

// The decomposition reads its operators, irreps and characters from shared data, hence the reset
// before the few values are set by hand. The permutation character is not among them, so the irrep
// is expected in neither representation even though chi_vec(1) is 3.
TEST(QuellinSiteRepresentations, NothingContainedGivesTheBareLabelsAndNoMixing) {
  quellin::reset_quellin_data();
  quellin::polar_flag = 0;
  quellin::n_ops = 1;
  quellin::n_irreps = 1;
  quellin::irrep_dim(1) = 1;
  quellin::irrep_char_re(1, 1) = 1.0f;
  quellin::chi_vec(1) = 3.0f;
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  quellin::Decompose_Representations();
  const std::string text = listing.output();
  EXPECT_TRUE(has_line(text, " -> GAMMA(Magnetic):")) << text;
  EXPECT_TRUE(has_line(text, " -> GAMMA(Permutation):")) << text;
  EXPECT_TRUE(has_line(text, "    No mixing of representations allowed for isotropic exchange")) << text;
}

// The character of the identity is the dimension of a representation, so the multiplicities
// weighted by the irrep dimensions must add up to it: three components per atom for the vectors,
// one per atom for the permutation. For Pnma 4c these are 12 and 4.
TEST(QuellinSiteRepresentations, RealStructuresDecomposeIntoWholeMultiplicities) {
  struct Case {
    std::string group, k, atom;
    bool regular;  // k = 0 and a general position: the permutation representation is the regular one
  };
  for (const Case& c : std::vector<Case>{{"P n m a", "0 0 0", "0.1 0.25 0.3", false},
                                         {"P 21/c", "0.5 0 0.5", "0.1 0.2 0.3", false},
                                         {"F m -3 m", "0 0 0", "0.25 0.25 0.25", false},
                                         {"F m -3 m", "0 0 0", "0.11 0.23 0.37", true},
                                         {"P n m a", "0 0 0", "0.1 0.2 0.3", true}}) {
    for (const std::string vectors : {"AXI", "POL"}) {
      const Reading r = analyse_first_site(input(c.group, c.k, vectors, c.atom));
      ASSERT_EQ(r.status, 0) << c.group << r.console;
      // Warnings of non-integer or imaginary multiplicities go to the console, so an empty console
      // shows that rounding hid nothing.
      EXPECT_TRUE(r.console.empty()) << c.group << " " << vectors << "\n" << r.console;
      int vec_sum = 0;
      int perm_sum = 0;
      for (int nu = 1; nu <= quellin::n_irreps; ++nu) {
        vec_sum += quellin::n_nu_vec(nu) * quellin::irrep_dim(nu);
        perm_sum += quellin::n_nu_perm(nu) * quellin::irrep_dim(nu);
        EXPECT_GE(quellin::n_nu_vec(nu), 0);
        if (c.regular) {
          // A regular representation contains each irrep as often as its dimension. The sum below
          // is then that of the squared dimensions, 48 for F m -3 m and 8 for P n m a.
          EXPECT_EQ(quellin::n_nu_perm(nu), quellin::irrep_dim(nu)) << c.group << " irrep " << nu;
        }
      }
      EXPECT_EQ(vec_sum, 3 * quellin::site_n_atoms(1)) << c.group << " " << vectors;
      EXPECT_EQ(perm_sum, quellin::site_n_atoms(1)) << c.group << " " << vectors;
    }
  }
}

}  // namespace
