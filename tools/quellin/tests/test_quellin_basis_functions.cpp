// The basis functions by projection operators, the Fourier coefficients
// written from them and the block for the engine's control file: the small
// cases of each step, the text surgery of the factored forms, and the
// properties of real structures (the count of basis vectors, and each basis
// vector kept by the projection operator of its irrep).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tool_tests.h"

namespace {

using quellin_testing::analyse_first_site;
using quellin_testing::Reading;
using quellin_testing::run_quellin;
using tool_tests::file_text;
using tool_tests::has_line;
using tool_tests::lines_of;
using tool_tests::Scratch_Directory;
using Complex = std::complex<float>;

// Builds the five lines of an input file with a single atom, always labelled A1 Fe. The arguments
// are inserted as they are, so a case can add further words to a line, as the "0.5 0 0 X" below
// does for KVEC.
std::string input(const std::string& group, const std::string& k, const std::string& vectors,
                  const std::string& atom) {
  return "TITLE test\nSPGR " + group + "\nKVEC " + k + "\nBASIR " + vectors + "\nATOM A1 Fe " + atom + "\n";
}

// The listing and the block file of a run on one input, which must end
// normally.
struct Run_Files {
  std::string output, qln, px;
};
// The program is given only the code: it reads code.smb in the scratch directory and leaves
// code.qln and code.px there. The status is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
Run_Files run_files(const std::string& code, const std::string& smb) {
  Scratch_Directory dir("quellin_" + code);
  tool_tests::write_file(dir / (code + ".smb"), smb);
  const auto run = run_quellin(dir, {code});
  EXPECT_EQ(run.status, 0) << run.output;
  return {run.output, file_text(dir / (code + ".qln")), file_text(dir / (code + ".px"))};
}

// With one atom and only the identity there is a single irrep, and the three components of the
// vector each carry it once. It is therefore contained 3 times, and the basis functions are the
// unit vectors along the axes.
TEST(QuellinBasisFunctions, TheTrivialGroupGivesTheUnitVectorsAndTheirBlock) {
  const auto [output, qln, px] = run_files("abc", input("P 1", "0 0 0", "AXI", "0.1 0.2 0.3"));
  EXPECT_TRUE(has_line(qln, " => Basis functions of Representation IRrep( 1) of dimension  1 contained 3 times in GAMMA"));
  EXPECT_TRUE(has_line(qln, " BsV( 1, 1: 1):Re (    1    0    0) ")) << qln;
  EXPECT_TRUE(has_line(qln, " BsV( 2, 1: 1):Re (    0    1    0) "));
  EXPECT_TRUE(has_line(qln, " BsV( 3, 1: 1):Re (    0    0    1) "));
  // Both spellings of the atom number, with and without the blank, are accepted.
  EXPECT_TRUE(has_line(qln, "       Sk( 1): (u,v,w)") || has_line(qln, "       Sk(1): (u,v,w)")) << qln;
  const std::string basr = "BASR   1  0  0   0  1  0   0  0  1";
  EXPECT_TRUE(has_line(px, basr)) << px;
  // Fixes the columns: after the four-letter key and a blank, each basis function takes nine
  // characters, three numbers of width 3, and one blank separates it from the next. The groups
  // therefore start at 5, 15 and 25.
  EXPECT_EQ(basr.substr(5, 9), "  1  0  0");
  EXPECT_EQ(basr.substr(15, 9), "  0  1  0");
  EXPECT_EQ(basr.substr(25, 9), "  0  0  1");
  EXPECT_TRUE(has_line(px, "BASI   0  0  0   0  0  0   0  0  0"));
  EXPECT_TRUE(has_line(px, "     1     1     1    -1     3"));
  EXPECT_TRUE(has_line(px, "  0  0  0"));
  EXPECT_TRUE(has_line(px, " ----- End-of-block of lines for PCR "));
  EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
}

// Coordinates too wide for their fields are written whole after a blank in
// the listing and the block file, never as stars.
TEST(QuellinBasisFunctions, CoordinatesTooWideForTheirFieldsAreWrittenWhole) {
  const auto [output, qln, px] = run_files("wide", input("P -1", "0.5 0 0 X", "AXI", "12345.1 0.2 -12345.3"));
  for (const std::string* text : {&qln, &px})
    for (const std::string& line : lines_of(*text))
      if (line.find("A1_") != std::string::npos) {
        // Only lines that name an atom of the site are searched for stars.
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
      }
  // The wide values appear with one decimal while 0.2000 between them keeps its four, so one wide
  // coordinate does not change the form of its neighbours.
  EXPECT_NE(px.find(" -> A1_1    :  12345.1  0.2000 -12345.3  : (x,y,z)"), std::string::npos) << px;
  EXPECT_NE(qln.find("Atom: A1_1     12345.1  0.2000 -12345.3"), std::string::npos) << qln;
}

// The tolerance is a global setting of the math library, so it is set for this test and put back
// to its default at the end; otherwise later tests in the same process would run with 0.002.
TEST(QuellinBasisFunctions, BasisVectorsRescaleToSimpleNumbers) {
  tlvr::math_general::set_epsg(0.002f);
  struct Case {
    std::vector<Complex> in, out;
  };
  // The first vector is doubled, which turns 0.5, 0.5i and 1.5 into 1, i and 3. The third is
  // halved, so that its largest component 2 becomes 1 and 0.7 becomes 0.35. The second and the
  // fourth must come back unchanged.
  for (const Case& c : std::vector<Case>{
           {{{0.5f, 0.0f}, {0.0f, 0.5f}, {1.5f, 0.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}, {3.0f, 0.0f}}},
           {{{0.7f, 0.0f}, {0.3f, 0.0f}, {0.0f, 0.0f}}, {{0.7f, 0.0f}, {0.3f, 0.0f}, {0.0f, 0.0f}}},
           {{{0.7f, 0.0f}, {2.0f, 0.0f}, {0.0f, 0.0f}}, {{0.35f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}}},
           {{{0.01f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}, {{0.01f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}},
       }) {
    // The rescaling works in place, so it is given a copy and the case stays intact.
    std::vector<Complex> x = c.in;
    quellin::rescale_basis_vector(x);
    for (std::size_t m = 0; m < x.size(); ++m) {
      EXPECT_NEAR(x[m].real(), c.out[m].real(), 1e-5) << m;
      EXPECT_NEAR(x[m].imag(), c.out[m].imag(), 1e-5) << m;
    }
  }
  // Values within 0.001 share one constant; integers give none.
  quellin::n_const = 0;
  // Signs do not count: 0.7071 and -0.7075 differ by 0.0004 in size and share r0, which keeps the
  // value met first. The 1.0 adds nothing, and 0.5 and -0.5 share r1, so two constants remain.
  EXPECT_TRUE(quellin::collect_constants(std::vector<Complex>{{0.7071f, -0.7075f}, {1.0f, 0.5f}, {-0.5f, 0.0f}}));
  ASSERT_EQ(quellin::n_const, 2);
  EXPECT_FLOAT_EQ(quellin::const_values(1), 0.7071f);
  EXPECT_FLOAT_EQ(quellin::const_values(2), 0.5f);
  tlvr::math_general::set_epsg_default();
}

// The constant moves in front of the bracket only if every term other than 0 carries it. One bare
// term, as v in r0.u+v, or a second constant, as r1 beside r0, leaves the components as they are.
// The last case, seven terms that all carry r0, is also expected back unfactored.
TEST(QuellinBasisFunctions, ACommonConstantIsTakenOutOfEveryTerm) {
  struct Case {
    std::string x, y, z, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"r0.u", "r0.v", "0", "r0.(u,v,0)"},
           {" 2u-v", "0", "0", "( 2u-v,0,0)"},  // blanks go when the line is packed
           {" r0.u-r0.v", "-r0.w", "0", "r0.(u-v,-w,0)"},
           {" r0.u+v", "0", "0", "( r0.u+v,0,0)"},
           {"r0.u", "r1.v", "0", "(r0.u,r1.v,0)"},
           {"-r0.u+r0.v-r0.w+r0.p-r0.q+r0.r-r0.a", "0", "0", "(-r0.u+r0.v-r0.w+r0.p-r0.q+r0.r-r0.a,0,0)"},
       })
    EXPECT_EQ(quellin::Factor_Common_Symbol(c.x, c.y, c.z), c.expected) << c.x;
}

// Equal real and imaginary parts of 0.7071 have modulus 1 and an angle of 45 degrees, an eighth of
// a turn, hence no factor in front and the phase 0.1250000. A negated imaginary part gives the
// same phase with a minus sign.
TEST(QuellinBasisFunctions, RealAndImaginaryPartsOfOneVectorBecomeAComplexFactorWithItsPhase) {
  quellin::n_const = 1;
  quellin::const_values(1) = 0.7071f;
  struct Case {
    std::string packed, expected;
  };
  // The phase form needs the same vector, up to sign, in both parts. With (v,0,0) against (u,v,w)
  // the two stay separate and only the product i.r0 is spelled out. A coefficient without an
  // imaginary part gains just the blank after the colon, and a bare label is returned as it is.
  for (const Case& c : std::vector<Case>{
           {"Sk(1):r0.(u,v,w)+ir0.(u,v,w)", "Sk(1): (r0+i.r0).(u,v,w) = (u,v,w) . exp{ 2.pi.i. 0.1250000}"},
           {"Sk(1):r0.(u,v,w)+ir0.(-u,-v,-w)", "Sk(1): (r0-i.r0).(u,v,w) = (u,v,w) . exp{-2.pi.i. 0.1250000}"},
           {"Sk(1):r0.(u,v,w)+ir0.(v,0,0)", "Sk(1): r0.(u,v,w)+i.r0.(v,0,0)"},
           {"Sk(1):(u,v,w)", "Sk(1): (u,v,w)"},
           {"Sk(2):", "Sk(2):"},
       })
    EXPECT_EQ(quellin::simplified_coefficient(c.packed), c.expected) << c.packed;
}

// The Fourier coefficients and the block of one atom with the given basis
// vectors (real parts, imaginary parts).
struct Written {
  std::string listing, block;
};
// Fills the program data by hand, so that the writing step is tested without the reader or the
// projection. The reset must come first because it would wipe the values set here. The data stay
// in place after the return, and the caller still reads n_const from them.
Written coefficients_of(const std::vector<std::array<Complex, 3>>& vectors) {
  quellin::reset_quellin_data();
  tlvr::math_general::set_epsg(0.002f);
  quellin::spgr_symbol = "P -1";
  quellin::n_sites = 1;
  quellin::site_n_atoms(1) = 1;
  quellin::site_atom_name(1, 1) = "A1_1";
  quellin::site_atom_xyz(1, 1) = "x,y,z";
  quellin::n_basis = static_cast<int>(vectors.size());
  quellin::basis_vec.fill({});
  for (int n = 1; n <= quellin::n_basis; ++n)
    for (int i = 1; i <= 3; ++i) quellin::basis_vec(i, n) = vectors[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)];
  quellin::n_const = 0;
  // The constants have to be collected before the writing, which names them r0, r1 and so on. They
  // are numbered in the order the basis vectors bring them in.
  for (int n = 1; n <= quellin::n_basis; ++n) {
    std::vector<Complex> column;
    for (int i = 1; i <= 3; ++i) column.push_back(quellin::basis_vec(i, n));
    quellin::collect_constants(column);
  }
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  tlvr::fortran_io::Unit_Redirect block(quellin::block_unit);
  quellin::Write_Fourier_Coefficients(1);
  // Both texts are taken while the redirections are still alive.
  Written w{listing.output(), block.output()};
  tlvr::math_general::set_epsg_default();
  return w;
}

TEST(QuellinBasisFunctions, CoefficientsAndBlockLinesOfOneAtom) {
  struct Case {
    std::vector<std::array<Complex, 3>> vectors;
    std::string sk, basr, basi;
  };
  const float r = 0.7071f;
  // Two vectors along x with lengths 2 and -1 add up to 2u-v. In the second case 0.7071 puts the
  // whole BASR line into four decimals, while the BASI line, all zeros, keeps its integers. A zero
  // vector leaves the Sk line bare but still writes its zeros to the block. An empty basr or basi
  // means that the line is not checked.
  for (const Case& c : std::vector<Case>{
           {{{Complex(2), 0, 0}, {Complex(-1), 0, 0}}, "       Sk(1): (2u-v,0,0)", "BASR   2  0  0  -1  0  0",
            "BASI   0  0  0   0  0  0"},
           {{{Complex(r), 0, 0}, {0, Complex(r), 0}}, "       Sk(1): r0.(u,v,0)",
            "BASR   0.7071  0.0000  0.0000   0.0000  0.7071  0.0000", "BASI   0  0  0   0  0  0"},
           {{{Complex(r, r), 0, 0}, {0, Complex(r, r), 0}, {0, 0, Complex(r, r)}},
            "       Sk(1): (r0+i.r0).(u,v,w) = (u,v,w) . exp{ 2.pi.i. 0.1250000}", "", ""},
           {{{Complex(r, -r), 0, 0}, {0, Complex(r, -r), 0}, {0, 0, Complex(r, -r)}},
            "       Sk(1): (r0-i.r0).(u,v,w) = (u,v,w) . exp{-2.pi.i. 0.1250000}", "", ""},
           {{{Complex(0), 0, 0}}, "       Sk(1):", "BASR   0  0  0", "BASI   0  0  0"},
           {{}, "       Sk(1):", "BASR", "BASI"},
       }) {
    const Written w = coefficients_of(c.vectors);
    EXPECT_TRUE(has_line(w.listing, c.sk)) << c.sk << "\n" << w.listing;
    for (const std::string& line : {c.basr, c.basi}) {
      if (!line.empty()) {
        EXPECT_TRUE(has_line(w.block, line)) << line << "\n" << w.block;
      }
    }
    // n_const still belongs to this case, since only the next call of coefficients_of resets it.
    // The heading of the constants must appear exactly when there are some.
    EXPECT_EQ(has_line(w.listing, "        Values of real constants r0,r1,..."), quellin::n_const > 0);
  }
  // No basis function: the count 0 and an empty indicator line.
  const std::vector<std::string> lines = lines_of(coefficients_of({}).block);
  // The key words stay even without values, so BASR and BASI stand alone on their lines. The
  // operator text after "SYMM " fills 60 columns: 5 characters of x,y,z and 55 blanks.
  const std::vector<std::string> expected = {"", " ----- Block-of-lines for PCR start just below this line",
                                             "P -1                           <--Space group symbol for hkl generation",
                                             "! Nsym   Cen  Laue Ireps N_Bas ",
                                             "     1     1     1    -1     0",
                                             "! Real(0)-Imaginary(1) indicator for Ci",
                                             "",
                                             "SYMM x,y,z" + std::string(55, ' '),
                                             "BASR",
                                             "BASI",
                                             " ----- End-of-block of lines for PCR "};
  EXPECT_EQ(lines, expected);
  // Guards the number of blanks typed into the expected line above, which is hard to see by eye.
  EXPECT_EQ(expected[2].size(), 71u);
}

// The operator of g on a vector of the site's atoms, as the projection uses
// it: V_g x_j placed on the image of j with the phase of its returning vector.
std::vector<std::complex<double>> acted(int g, const std::vector<std::complex<double>>& x, int n_atoms) {
  std::vector<std::complex<double>> y(x.size());
  for (int j = 1; j <= n_atoms; ++j) {
    const int p = quellin::atom_image(g, j);
    const double phi = -6.283185307179586 * quellin::atom_phase(g, j);
    const std::complex<double> f(std::cos(phi), std::sin(phi));
    for (int i = 0; i < 3; ++i)
      for (int t = 0; t < 3; ++t)
        y[static_cast<std::size_t>(3 * (p - 1) + i)] +=
            f * static_cast<double>(quellin::vec_rep(g)[i][t]) * x[static_cast<std::size_t>(3 * (j - 1) + t)];
  }
  return y;
}

// Checks the basis functions by their defining property rather than against stored numbers: a
// vector belongs to an irrep exactly when the projector of that irrep returns it unchanged. Each
// group is tried with axial and with polar vectors.
TEST(QuellinBasisFunctions, RealStructuresGiveAsManyBasisVectorsAsTheyContainAndProjectionsKeepThem) {
  struct Case {
    std::string group, k, atom;
  };
  for (const Case& c : std::vector<Case>{{"P n m a", "0 0 0", "0.1 0.25 0.3"},
                                         {"P 21/c", "0.5 0 0.5", "0.1 0.2 0.3"},
                                         {"F m -3 m", "0 0 0", "0.25 0.25 0.25"}}) {
    for (const std::string vectors : {"AXI", "POL"}) {
      const Reading r = analyse_first_site(input(c.group, c.k, vectors, c.atom));
      ASSERT_EQ(r.status, 0) << r.console;
      const int n_atoms = quellin::site_n_atoms(1);
      const int count = 3 * n_atoms;
      for (int nu = 1; nu <= quellin::n_irreps; ++nu) {
        // Irreps that the site does not contain have no basis vectors to test.
        if (quellin::n_nu_vec(nu) == 0) continue;
        // The basis vectors of this irrep alone: a run whose other irreps are absent.
        std::vector<int> kept(static_cast<std::size_t>(quellin::n_irreps) + 1);
        // All counts are saved, with index 0 unused so that the numbering matches that of the
        // irreps. The next loop then zeroes every count but that of nu, so basis_vec will hold the
        // vectors of nu alone.
        for (int mu = 1; mu <= quellin::n_irreps; ++mu) kept[static_cast<std::size_t>(mu)] = quellin::n_nu_vec(mu);
        for (int mu = 1; mu <= quellin::n_irreps; ++mu) quellin::n_nu_vec(mu) = mu == nu ? kept[static_cast<std::size_t>(mu)] : 0;
        tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
        tlvr::fortran_io::Unit_Redirect block(quellin::block_unit);
        tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
        quellin::Basis_Functions_Projection(1);
        // The projection must run without any message on the console.
        EXPECT_EQ(console.output(), "") << c.group << " " << vectors << " irrep " << nu;
        // Restored before the next pass: with the zeros left in place, every later irrep would be
        // skipped as absent.
        for (int mu = 1; mu <= quellin::n_irreps; ++mu) quellin::n_nu_vec(mu) = kept[static_cast<std::size_t>(mu)];
        const int d = quellin::irrep_dim(nu);
        // An irrep of dimension d contained n times must give n times d vectors, for example 4 for
        // one contained twice with dimension 2.
        EXPECT_EQ(quellin::n_basis, quellin::n_nu_vec(nu) * d) << c.group << " " << vectors << " irrep " << nu;
        for (int n = 1; n <= quellin::n_basis; ++n) {
          std::vector<std::complex<double>> x;
          for (int m = 1; m <= count; ++m) x.emplace_back(quellin::basis_vec(m, n));
          // The projector of the irrep, (d/|G|) sum over g of conj(chi(g)) T(g).
          std::vector<std::complex<double>> p(x.size());
          // The character is conjugated in the sum; without that, an irrep with complex characters
          // would be replaced by its conjugate and its own vectors would be projected away.
          for (int g = 1; g <= quellin::n_ops; ++g) {
            const std::complex<double> chi(quellin::irrep_char_re(nu, g), quellin::irrep_char_im(nu, g));
            const auto y = acted(g, x, n_atoms);
            for (std::size_t m = 0; m < x.size(); ++m) p[m] += std::conj(chi) * y[m];
          }
          double error = 0.0;
          // The factor d/|G| is applied here, once per component. The deviations of all components
          // are added up, so the limit below holds for the whole vector. It is far above double
          // rounding because the basis vectors are stored in single precision.
          for (std::size_t m = 0; m < x.size(); ++m)
            error += std::abs(p[m] * static_cast<double>(d) / static_cast<double>(quellin::n_ops) - x[m]);
          EXPECT_LT(error, 1e-3) << c.group << " " << vectors << " irrep " << nu << " vector " << n;
        }
      }
    }
  }
}


// The inversion maps this atom onto itself. Axial vectors do not change under it and fall into
// irrep 1, while polar vectors change sign and fall into irrep 2. The heading of the coordinates
// is therefore expected only for AXI, and the representation number tells which irrep was written.
TEST(QuellinBasisFunctions, ASiteWithoutIrrep1HasNoCoordinateListInTheBlockFile) {
  // Polar vectors of an atom on the inversion centre at k = 0: only the odd irrep.
  struct Case {
    std::string vectors;
    bool listed;
  };
  for (const Case& c : std::vector<Case>{{"POL", false}, {"AXI", true}}) {
    Scratch_Directory dir("quellin_no_irrep1");
    tool_tests::write_file(dir / "abc.smb", input("P -1", "0 0 0", c.vectors, "0 0 0"));
    const auto run = run_quellin(dir, {"abc"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string px = file_text(dir / "abc.px");
    EXPECT_EQ(has_line(px, "                 X       Y       Z           for site:  1"), c.listed) << c.vectors << "\n" << px;
    EXPECT_TRUE(has_line(px, c.listed ? "    Representation number    :  1 for Site:  1"
                                      : "    Representation number    :  2 for Site:  1"))
        << px;
  }
}

}  // namespace

namespace {

// Every line of both files must match, so a deliberate change of the output format also needs new
// golden fixtures.
TEST(QuellinBasisFunctions, GoldenListingAndBlockFileOfOneAtomInPMinus1) {
  Scratch_Directory dir("quellin_golden");
  tool_tests::write_file(dir / "pm1.smb", quellin_testing::fixture("pm1_k_half_zero_zero.smb"));
  const auto run = run_quellin(dir, {"pm1"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(lines_of(file_text(dir / "pm1.qln")), lines_of(quellin_testing::fixture("pm1_k_half_zero_zero.qln.golden")));
  EXPECT_EQ(lines_of(file_text(dir / "pm1.px")), lines_of(quellin_testing::fixture("pm1_k_half_zero_zero.px.golden")));
}

}  // namespace

namespace {

// The numbers of basis functions of the irreps in the block file, in order.
std::vector<int> basis_counts(const std::string& px) {
  std::vector<int> counts;
  for (const std::string& line : quellin_testing::lines_starting(px, "    Number of basis functions:"))
    counts.push_back(std::stoi(line.substr(31)));
  return counts;
}

// Hexagonal sites whose coordinates are given to five decimals or lie on
// general values: each irrep keeps exactly as many basis functions as it is
// contained times its dimension, so that together they span the 3N
// components of the site, and every irrep gets its block for the engine.
TEST(QuellinBasisFunctions, HexagonalSitesKeepOneBasisFunctionPerDimension) {
  struct Case {
    std::string fixture;
    std::vector<int> counts;  // per irrep contained, in order
    int components;           // 3 times the atoms of the site
  };
  // The counts must add up to the components: two atoms give 1 + 1 + 2 + 2 = 6 and six atoms give
  // 4 + 2 + 12 = 18.
  for (const Case& c : std::vector<Case>{{"p63mmc_k_2c.smb", {1, 1, 2, 2}, 6}, {"p63mmc_a_6h.smb", {4, 2, 12}, 18}}) {
    SCOPED_TRACE(c.fixture);
    Scratch_Directory dir("quellin_hexagonal");
    tool_tests::write_file(dir / "hex.smb", quellin_testing::fixture(c.fixture));
    const auto run = run_quellin(dir, {"hex"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
    const std::string px = file_text(dir / "hex.px");
    const std::vector<int> counts = basis_counts(px);
    EXPECT_EQ(counts, c.counts) << px;
    int total = 0;
    for (const int n : counts) total += n;
    EXPECT_EQ(total, c.components);
    // One block per irrep, each BASR and BASI line with three values per
    // basis function, readable as numbers.
    EXPECT_EQ(quellin_testing::lines_starting(px, " ----- End-of-block of lines for PCR").size(), c.counts.size());
    // The number of the current irrep, raised at each count line. The lookup of counts[irrep - 1]
    // relies on a count line coming before the first BASR or BASI line.
    std::size_t irrep = 0;
    for (const std::string& line : lines_of(px)) {
      if (line.rfind("    Number of basis functions:", 0) == 0) ++irrep;
      if (line.rfind("BASR ", 0) != 0 && line.rfind("BASI ", 0) != 0) continue;
      // Three values per basis function, so the irrep with 12 of them needs 36 numbers on one
      // line.
      std::vector<float> values(static_cast<std::size_t>(3 * c.counts[irrep - 1]), 0.0f);
      EXPECT_EQ(tlvr::fortran_io::read_list(std::string_view(line).substr(4), values), 0) << line;
      float extra = 0.0f;
      // Asking for one value more must fail. Together with the read above, this proves that the
      // line holds exactly the expected number of values.
      EXPECT_NE(tlvr::fortran_io::read_list(std::string_view(line).substr(4), values, extra), 0) << line;
      EXPECT_LE(line.size(), 512u);
      // The failed read was intended, so the error state is initialised again before the next
      // line.
      tlvr::fortran_io::init_err_fortran_io();
    }
  }
}

}  // namespace
