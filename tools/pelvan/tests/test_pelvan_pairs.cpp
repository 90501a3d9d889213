// The pair kinds of the asymmetric unit (labels, factors, amplitudes and
// displacement tensors), the formula of an atom list, and the lattice
// translations of the spherical shell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"

namespace {

using pelvan::Pair_Kind_Table;
using pelvan::Pdf_Job_Settings;
using pelvan_testing::cubic_job;
using pelvan_testing::read_job;

// Kinds are unordered pairs of atoms, so two atoms give three kinds. The flattened 2 x 2 index {1,
// 2, 2, 3} counts kinds from 1 and holds the mixed kind twice, once for each order of the atoms.
TEST(PelvanPairKinds, KindsOfTwoAtoms) {
  const auto run = read_job(cubic_job("Atom Fe1 Fe 0 0 0 0.5 1.0\nAtom O1 O 0.5 0.5 0.5 0.5 1.0\n", "JOBTYPE X\n"));
  ASSERT_FALSE(run.ended) << run.console;
  // Reading the job fills Pdf_Job_Settings, and this step builds the shared Pair_Kind_Table from
  // it, so it has to follow the read and be repeated after any change to the atoms.
  pelvan::Set_Radiation_Factors();
  const auto& t = Pair_Kind_Table;
  EXPECT_EQ(t.labels, (std::vector<std::string>{"Fe1-Fe1", "Fe1-O1", "O1-O1"}));
  EXPECT_EQ(t.factors, (std::vector<std::array<float, 2>>{{26, 26}, {26, 8}, {8, 8}}));
  EXPECT_EQ(t.kind_index, (std::vector<int>{1, 2, 2, 3}));
  const float b = Pdf_Job_Settings.mean_scattering_length;
  // One full atom of each element gives (26 + 8) / 2 = 17. Each amplitude is the product of the
  // two factors over 17 squared, for example 208 / 289 = 0.72 for Fe1-O1.
  EXPECT_FLOAT_EQ(b, 17.0f);
  const std::vector<float> products{676, 208, 64};
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.amp[k], products[k] / (b * b));
}

// Numbers run along the rows of the upper triangle: row 1 takes kinds 1 to 3, row 2 takes 4 and 5,
// and (3,3) is 6. A lookup below the diagonal must give the kind of its mirror image.
TEST(PelvanPairKinds, KindsNumberedOverTheUpperTriangle) {
  const auto run = read_job(cubic_job("Atom LongLab Fe 0 0 0 0.5 1.0\nAtom Oxyg O 0.5 0 0 0.5 1.0\n"
                                      "Atom Na1 Na 0 0.5 0 0.5 1.0\n",
                                      ""));
  ASSERT_FALSE(run.ended) << run.console;
  pelvan::Set_Radiation_Factors();
  const auto& t = Pair_Kind_Table;
  // The structure reader keeps the whole label.
  EXPECT_EQ(t.labels, (std::vector<std::string>{"LongLab-LongLab", "LongLab-Oxyg", "LongLab-Na1", "Oxyg-Oxyg",
                                                "Oxyg-Na1", "Na1-Na1"}));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(t.kind_of(i, j), t.kind_of(j, i));
  EXPECT_EQ(t.kind_of(2, 3), 5);
  EXPECT_EQ(t.kind_of(3, 1), 3);
  // Joined labels are cut at 20 characters.
  Pdf_Job_Settings.atoms.atom[0].label = "ABCDEFGHIJK";
  Pdf_Job_Settings.atoms.atom[1].label = "LMNOPQRSTUV";
  // The table keeps the old labels until it is rebuilt; t is a reference to it and so sees the new
  // ones.
  pelvan::Set_Radiation_Factors();
  // 11 letters, the hyphen and 8 letters make 20 characters, so only the second label loses its
  // end.
  EXPECT_EQ(t.labels[1], "ABCDEFGHIJK-LMNOPQRS");
}

TEST(PelvanPairKinds, DisplacementAlongEveryDirection) {
  // U = 0.01 on two isotropic atoms of a cubic cell: d^T R d / r^2 = 0.02 for
  // any d, in the cell and in a super-cell of it.
  for (const std::string supcel : {"", "SUPCEL 2 1 3 N\n"}) {
    // The atom line takes B = 8 pi^2 U, and 8 pi^2 is 78.95683, so U = 0.01 is written as about
    // 0.79.
    const float biso = 0.01f * 78.95683f;
    const auto run = read_job(cubic_job("Atom Fe1 Fe 0 0 0 " + std::to_string(biso) + " 1.0\nAtom O1 O 0.5 0.5 0.5 " +
                                            std::to_string(biso) + " 1.0\n",
                                        supcel, 5.0f));
    ASSERT_FALSE(run.ended) << run.console;
    pelvan::Set_Radiation_Factors();
    const auto& cell = Pdf_Job_Settings.cell;
    for (const auto& r6 : Pair_Kind_Table.tensor) {
      // The six stored values are in the order 11, 22, 33, 12, 13, 23 and are unfolded here into
      // the symmetric matrix.
      const float r[3][3] = {{r6[0], r6[3], r6[4]}, {r6[3], r6[1], r6[5]}, {r6[4], r6[5], r6[2]}};
      for (const pelvan::Vec3f& d : {pelvan::Vec3f{1, 0, 0}, pelvan::Vec3f{0.3f, -0.7f, 0.2f}, pelvan::Vec3f{1, 1, 1}}) {
        float q = 0.0f, r2 = 0.0f;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            // The components of d are fractions of the cell edges, so its squared length needs the
            // metric tensor GD. The ratio of the two sums is the mean-square displacement along d,
            // 0.01 from each atom of the pair.
            q += d[i] * r[i][j] * d[j];
            r2 += d[i] * cell.GD[i][j] * d[j];
          }
        EXPECT_NEAR(q / r2, 0.02f, 2e-6f) << supcel;
      }
    }
  }
}

TEST(PelvanPairKinds, AmplitudesNeedAMeanScatteringLength) {
  // An element the table does not hold scatters nothing: <b> is 0.
  const auto run = read_job(cubic_job("Atom Q1 Q 0 0 0 0.5 1.0\n", ""));
  ASSERT_FALSE(run.ended) << run.console;
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  // Amplitudes are divided by the square of the mean, so a zero mean has to end the run before the
  // division. Both units are redirected first because the ending prints a message and then asks
  // for Enter.
  EXPECT_THROW(pelvan::Set_Radiation_Factors(), pelvan::Run_Ended);
  EXPECT_NE(console.output().find(" => The mean scattering length of the formula Q1.000 is zero"), std::string::npos)
      << console.output();
}

TEST(PelvanPairKinds, RadiationFactors) {
  EXPECT_EQ(pelvan::Radiation_Factor(0, "Fe1"), 26.0f);
  // A symbol that is not found gives 0 without ending the run, unlike an unknown radiation type,
  // which throws below. The zero only becomes fatal when it makes the mean scattering length zero.
  EXPECT_EQ(pelvan::Radiation_Factor(0, "Zz"), 0.0f);
  EXPECT_NEAR(pelvan::Radiation_Factor(1, "O2-"), 0.5803f, 1e-4f);
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  EXPECT_THROW(pelvan::Radiation_Factor(2, "Fe"), pelvan::Run_Ended);
  EXPECT_EQ(console.output(), "\n Don't understand the radiation type\n\n => Press <enter> to finish \n");
}

TEST(PelvanPairKinds, FormulaOfTheAtomList) {
  const auto run = read_job(cubic_job("Atom Sr1 Sr 0 0 0 0.5 1.0\nAtom Ti1 Ti 0.5 0.5 0.5 0.5 1.0\n"
                                      "Atom O1 O 0.5 0.5 0 0.5 1.0\nAtom O2 O 0.5 0 0.5 0.5 1.0\nAtom O3 O 0 0.5 0.5 0.5 1.0\n",
                                      ""));
  ASSERT_FALSE(run.ended) << run.console;
  std::string text;
  pelvan::Formula_From_Atom_List(1, text);
  // Atoms of one element are added up, here three O atoms, and elements keep the order of their
  // first appearance rather than the alphabet's.
  EXPECT_EQ(text, "Sr1.000Ti1.000O3.000");
  // The first argument multiplies every count, so 3 O become 12. The text of the previous call is
  // replaced, not extended.
  pelvan::Formula_From_Atom_List(4, text);
  EXPECT_EQ(text, "Sr4.000Ti4.000O12.000");
}

// ---- the lattice shell -------------------------------------------------------------

pelvan::Cell_Type cell_of(pelvan::Vec3f lengths, pelvan::Vec3f angles) {
  pelvan::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell(lengths, angles, cell, "A");
  return cell;
}

// Length of a vector given in cell fractions, as the root of v^T GD v. It holds for oblique cells
// too, where a plain sum of squares would miss the cross terms.
float length_of(const pelvan::Cell_Type& cell, const pelvan::Vec3f& v) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += v[i] * cell.GD[i][j] * v[j];
  return std::sqrt(s);
}

TEST(PelvanShell, TranslationsOfTheShell) {
  struct Case {
    float a, rmin, rmax;
    int n_cells;
  };
  for (const Case& c : std::vector<Case>{{5.0f, 1.0f, 5.0f, 203}, {4.0f, 0.1f, 20.0f, 1935}}) {
    const auto cell = cell_of({c.a, c.a, c.a}, {90, 90, 90});
    pelvan::Lattice_Shell_Type shell;
    pelvan::Set_Shell_Indices(cell, c.rmin, c.a + c.rmax, shell);
    EXPECT_EQ(shell.n_cells, c.n_cells);
    ASSERT_EQ(shell.translations.size(), static_cast<std::size_t>(c.n_cells));
    EXPECT_EQ(shell.translations[0], (pelvan::Vec3f{0, 0, 0}));
    // Translations are sorted by length. Many have equal lengths, which may differ by rounding,
    // hence the small tolerance.
    for (std::size_t m = 1; m < shell.translations.size(); ++m)
      EXPECT_LE(length_of(cell, shell.translations[m - 1]), length_of(cell, shell.translations[m]) + 1e-4f);
    // After the origin come the six neighbours along the axes, each one cell edge away.
    for (std::size_t m = 1; m <= 6; ++m) EXPECT_FLOAT_EQ(length_of(cell, shell.translations[m]), c.a);
    // Independent count: the lattice points of the ball of radius
    // r0 + sqrt(3) a (the origin is the only one below 0.1).
    const float r_out = c.a + c.rmax + std::sqrt(3.0f) * c.a;
    int count = 0;
    // For a = 5 and rmax = 5, r_out is 18.66, or 3.73 edges, so m = 4 and the cube of indices from
    // -4 to 4 encloses the whole ball. The points with i^2 + j^2 + k^2 up to 13 number 203.
    const int m = static_cast<int>(r_out / c.a) + 1;
    for (int i = -m; i <= m; ++i)
      for (int j = -m; j <= m; ++j)
        for (int k = -m; k <= m; ++k)
          count += static_cast<float>(i * i + j * j + k * k) * c.a * c.a <= r_out * r_out ? 1 : 0;
    EXPECT_EQ(count, c.n_cells);
  }
}

TEST(PelvanShell, InnerRadiusAndObliqueCells) {
  // rmin beyond the longest diagonal: translations shorter than rmin - d are
  // left out, the origin stays first.
  const auto cell = cell_of({3, 3, 3}, {90, 90, 90});
  pelvan::Lattice_Shell_Type shell;
  pelvan::Set_Shell_Indices(cell, 15.0f, 20.0f, shell);
  EXPECT_EQ(shell.translations[0], (pelvan::Vec3f{0, 0, 0}));
  // The diagonal of the 3 A cube is 5.196, so the inner limit is 9.804. The loop starts at 1
  // because the origin is exempt from it.
  const float r_in = 15.0f - std::sqrt(27.0f);
  for (std::size_t m = 1; m < shell.translations.size(); ++m)
    EXPECT_GE(length_of(cell, shell.translations[m]), r_in - 1e-4f);
  // Monoclinic, beta above 90: the longest body diagonal is (-1, 1, 1), which
  // sets the outer radius.
  const auto mono = cell_of({5, 6, 7}, {90, 110, 90});
  // With cos 110 = -0.342 the a-c cross term lengthens (-1, 1, 1) to about 11.57, while (1, 1, 1)
  // is only about 9.28.
  const float d = length_of(mono, {-1, 1, 1});
  EXPECT_GT(d, length_of(mono, {1, 1, 1}));
  // The shell still holds the translations of the cubic cell; the upper bound below holds only if
  // this call replaces them.
  Set_Shell_Indices(mono, 0.1f, 7.0f, shell);
  float longest = 0.0f;
  for (const auto& t : shell.translations) longest = std::max(longest, length_of(mono, t));
  EXPECT_LE(longest, 7.0f + d + 1e-3f);
  // The lower bound is about 16.57. An outer radius set from (1, 1, 1) would reach only 16.28 and
  // fail here.
  EXPECT_GT(longest, 7.0f + d - 2.0f);
}

}  // namespace
