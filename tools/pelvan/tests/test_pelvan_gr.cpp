// G(r) of pelvan: the first shell of fcc nickel, an independent direct sum of
// Gaussians over the pairs of a small cell, the super-cell, the limits of the
// pair search, the damping and the termination at Qmax, and the pair keys.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "pelvan.h"
#include "pelvan_testing.h"
#include "tlvr_fortran_io.h"

namespace {

using pelvan::PDF_Pattern;
using pelvan::Pdf_Job_Settings;
using pelvan_testing::read_job;

constexpr double four_pi = 4.0 * std::numbers::pi;

// Reads the job, sets the pair kinds, the default grid when the job has
// none and the shell, and computes G(r) with the pairs list, as the program
// does; the console is kept.
std::string compute_job(const std::string& qzf, bool fine = false) {
  const auto run = read_job(qzf);
  EXPECT_FALSE(run.ended) << run.console;
  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Set_Radiation_Factors();
  auto& p = PDF_Pattern;
  if (p.ycalc.empty()) {
    p.xmin = 0.1f;
    p.step = 0.01f;
    p.xmax = 20.0f;
    pelvan::Allocate_Pdf_Pattern(p, 1991);
    for (int i = 0; i < p.npts; ++i) p.x[static_cast<std::size_t>(i)] = p.xmin + static_cast<float>(i) * p.step;
  }
  Pdf_Job_Settings.write_pairs = true;
  const auto& l = Pdf_Job_Settings.cell.Lengths;
  pelvan::Set_Shell_Indices(Pdf_Job_Settings.cell, p.xmin, std::max({l[0], l[1], l[2]}) + p.xmax,
                            pelvan::Lattice_Shell);
  if (fine)
    pelvan::Compute_Pdf_Fine();
  else
    pelvan::Compute_Pdf();
  return console.output();
}

std::string nickel(const std::string& keywords) {
  return "Cell 3.524 3.524 3.524 90 90 90\nSpgr F m -3 m\nAtom Ni1 Ni 0 0 0 0.1 1.0\n" + keywords;
}

TEST(PelvanGr, FirstShellOfNickel) {
  const std::string console = compute_job(nickel("PDF_R 1.0 0.002 3.0\n"));
  EXPECT_NE(console.find(" => CPU-time used to calculate PDF: "), std::string::npos);
  EXPECT_NE(console.find(" => CPU-time used to construct Pairs_PDF histogram: "), std::string::npos);
  const auto& p = PDF_Pattern;
  const double rho0 = Pdf_Job_Settings.number_density;
  EXPECT_NEAR(rho0, 4.0 / (3.524 * 3.524 * 3.524), 1e-6);
  // The peak at a / sqrt 2, and 12 neighbours under it.
  std::size_t top = 0;
  for (std::size_t k = 0; k < p.ycalc.size(); ++k)
    if (p.ycalc[k] > p.ycalc[top]) top = k;
  EXPECT_NEAR(p.x[top], 3.524 / std::sqrt(2.0), 0.002);
  double integral = 0.0;
  for (std::size_t k = 1; k < p.x.size(); ++k) {
    if (p.x[k] < 2.1f || p.x[k] > 2.9f) continue;
    auto f = [&](std::size_t n) { return p.x[n] * (p.ycalc[n] + four_pi * rho0 * p.x[n]); };
    integral += 0.5 * (f(k) + f(k - 1)) * p.step;
  }
  EXPECT_NEAR(integral, 12.0, 0.12);
  // Below the first peak only the density term remains.
  for (std::size_t k = 0; k < p.x.size() && p.x[k] < 2.0f; ++k)
    EXPECT_NEAR(p.ycalc[k], -four_pi * rho0 * p.x[k], 1e-5) << p.x[k];
  // One kind: its first distance is the nearest-neighbour one, 12 of them.
  const auto& kind = pelvan::Pairs_PDF.kinds.at(0);
  EXPECT_NEAR(kind.distance.at(0), 2.4918f, 1e-4f);
  EXPECT_EQ(kind.mult.at(0), 4 * 12);
}

// G(r) by a direct sum over every atom of a P 1 cell, independent of the
// pair kinds, the shell and the keys: isotropic U, so that the width along
// every pair is 2.35482 sqrt(2 U).
std::vector<double> direct_sum(const std::vector<std::array<double, 3>>& x, const std::vector<double>& b,
                               std::array<double, 3> a, double u, const std::vector<float>& r_grid) {
  double mean_b = 0.0;
  for (const double bi : b) mean_b += bi / static_cast<double>(b.size());
  const double rho0 = static_cast<double>(x.size()) / (a[0] * a[1] * a[2]);
  const double h = 2.35482 * std::sqrt(2.0 * u);
  std::vector<double> g(r_grid.size(), 0.0);
  const int reach = 8;
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < x.size(); ++j)
      for (int n1 = -reach; n1 <= reach; ++n1)
        for (int n2 = -reach; n2 <= reach; ++n2)
          for (int n3 = -reach; n3 <= reach; ++n3) {
            const double dx = (x[j][0] + n1 - x[i][0]) * a[0], dy = (x[j][1] + n2 - x[i][1]) * a[1],
                         dz = (x[j][2] + n3 - x[i][2]) * a[2];
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (r < 0.1 || r > 9.0) continue;
            for (std::size_t k = 0; k < r_grid.size(); ++k) {
              const double d = r_grid[k] - r;
              g[k] += b[i] * b[j] / (mean_b * mean_b) * (0.93943727 / h) * std::exp(-2.7725887 * d * d / (h * h));
            }
          }
  for (std::size_t k = 0; k < r_grid.size(); ++k)
    g[k] = g[k] / static_cast<double>(x.size()) / r_grid[k] - four_pi * rho0 * r_grid[k];
  return g;
}

TEST(PelvanGr, DirectSumOverASmallCell) {
  const double u = 0.005;
  const std::string biso = std::to_string(u * 78.95683);
  const std::string qzf = "Cell 3.1 3.7 4.3 90 90 90\nSpgr P 1\n"
                          "Atom Fe1 Fe 0.10 0.20 0.30 " + biso + " 1.0\n"
                          "Atom O1 O 0.55 0.65 0.80 " + biso + " 1.0\n"
                          "Atom O2 O 0.40 0.90 0.15 " + biso + " 1.0\n"
                          "PDF_R 1.5 0.01 7.0\n";
  compute_job(qzf);
  const std::vector<double> expected = direct_sum({{0.10, 0.20, 0.30}, {0.55, 0.65, 0.80}, {0.40, 0.90, 0.15}},
                                                  {26, 8, 8}, {3.1, 3.7, 4.3}, u, PDF_Pattern.x);
  double largest = 0.0;
  for (const double e : expected) largest = std::max(largest, std::fabs(e));
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], expected[k], 1e-4 * largest) << PDF_Pattern.x[k];
}

TEST(PelvanGr, SuperCellGivesTheSameCurve) {
  const std::string base = "Cell 3.1 3.7 4.3 90 90 90\nSpgr P 21 21 21\nAtom Fe1 Fe 0.10 0.20 0.30 0.4 1.0\n"
                           "Atom O1 O 0.35 0.65 0.80 0.4 1.0\nPDF_R 1.0 0.01 6.0\n";
  compute_job(base);
  const std::vector<float> single = PDF_Pattern.ycalc;
  compute_job(base + "SUPCEL 2 2 2 N\n");
  float largest = 0.0f;
  for (const float g : single) largest = std::max(largest, std::fabs(g));
  ASSERT_EQ(PDF_Pattern.ycalc.size(), single.size());
  for (std::size_t k = 0; k < single.size(); ++k)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], single[k], 1e-4f * largest) << PDF_Pattern.x[k];
}

std::string one_atom(float a, const std::string& keywords) {
  const std::string s = std::to_string(a);
  return "Cell " + s + " " + s + " " + s + " 90 90 90\nSpgr P 1\nAtom Fe1 Fe 0 0 0 0.5 1.0\n" + keywords;
}

TEST(PelvanGr, LimitsOfThePairSearch) {
  struct Case {
    float a;
    std::string keywords;
    std::size_t pairs;
  };
  for (const Case& c : std::vector<Case>{{2.5f, "PDF_R 0.1 0.01 2.0\n", 6},     // exactly r_max + 0.5
                                         {2.5078125f, "PDF_R 0.1 0.01 2.0\n", 0},  // just beyond
                                         {2.0f, "PDF_R 2.5 0.01 2.5\n", 6 + 12},   // exactly r_min - 0.5
                                         {1.9921875f, "PDF_R 2.5 0.01 2.5\n", 12}}) {
    compute_job(one_atom(c.a, c.keywords));
    EXPECT_EQ(pelvan::Pairs_PDF.pair_keys.size(), c.pairs) << c.a << " " << c.keywords;
  }
  // No pair in range: only the density term, scaled.
  compute_job(one_atom(2.5078125f, "PDF_R 0.1 0.01 2.0\nSCALE_FACTOR 2\n"));
  const double rho0 = Pdf_Job_Settings.number_density;
  for (std::size_t k = 0; k < PDF_Pattern.x.size(); ++k)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], -2.0 * four_pi * rho0 * PDF_Pattern.x[k], 1e-5);
  for (const auto& kind : pelvan::Pairs_PDF.kinds) EXPECT_EQ(kind.num_distances, 0);
  // r_cut is inclusive: the first shell at exactly r_cut has half the width.
  compute_job(one_atom(2.5f, "PDF_R 1 0.01 4\n"));
  const float width = pelvan::Pairs_PDF.kinds[0].fwhm[0];
  compute_job(one_atom(2.5f, "PDF_R 1 0.01 4\nRCUT 2.5\nSRATIO 0.5\n"));
  EXPECT_FLOAT_EQ(pelvan::Pairs_PDF.kinds[0].fwhm[0], 0.5f * width);
  EXPECT_FLOAT_EQ(pelvan::Pairs_PDF.kinds[0].fwhm[1], pelvan::Pairs_PDF.kinds[0].fwhm[1]);
}

TEST(PelvanGr, WidthsWithoutPeaksAndTheOrigin) {
  // A DELTAS term larger than r^2 leaves nothing under the root: no peaks,
  // one warning; a grid point at r = 0 gets G = 0.
  const std::string console = compute_job(one_atom(2.5f, "PDF_R 0 0.01 3\nDELTAS 0 100\n"));
  EXPECT_NE(console.find(" => Warning! 6 pairs have a zero or undefined peak width and add no peak"),
            std::string::npos)
      << console;
  EXPECT_EQ(PDF_Pattern.ycalc[0], 0.0f);
  const double rho0 = Pdf_Job_Settings.number_density;
  for (std::size_t k = 1; k < PDF_Pattern.x.size(); ++k)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], -four_pi * rho0 * PDF_Pattern.x[k], 1e-5);
}

TEST(PelvanGr, DampingAndTermination) {
  const std::string base = one_atom(2.5f, "PDF_R 1 0.01 8\n");
  compute_job(base);
  const std::vector<float> plain = PDF_Pattern.ycalc;
  compute_job(base + "DAMP 0.1\n");
  for (std::size_t k = 0; k < plain.size(); k += 37)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], plain[k] * std::exp(-0.5 * std::pow(PDF_Pattern.x[k] * 0.1, 2)), 1e-4);
  // Qmax beyond the grid's frequencies: unchanged but for rounding.
  compute_job(base + "QMAX 1000\n");
  for (std::size_t k = 0; k < plain.size(); ++k) EXPECT_NEAR(PDF_Pattern.ycalc[k], plain[k], 2e-3);
  // A Qmax inside the band smooths the curve: sharp peaks lose height.
  compute_job(base + "QMAX 8\n");
  float top_plain = 0.0f, top_cut = 0.0f;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    top_plain = std::max(top_plain, plain[k]);
    top_cut = std::max(top_cut, PDF_Pattern.ycalc[k]);
  }
  EXPECT_LT(top_cut, top_plain);
  // iq = 1: every component cleared.
  compute_job(one_atom(2.5f, "PDF_R 1 0.01 1.2\nQMAX 3.5\n"));
  for (const float g : PDF_Pattern.ycalc) EXPECT_NEAR(g, 0.0f, 1e-6);
}

TEST(PelvanGr, FineHistogramAndKeys) {
  compute_job(nickel("PDF_R 1.0 0.01 6.0\n"));
  const auto keys = pelvan::Pairs_PDF.pair_keys;
  const std::vector<float> g = PDF_Pattern.ycalc;
  const auto coarse = pelvan::Pairs_PDF.kinds;
  compute_job(nickel("PDF_R 1.0 0.01 6.0\n"), true);
  EXPECT_EQ(PDF_Pattern.ycalc, g);
  EXPECT_EQ(pelvan::Pairs_PDF.pair_keys.size(), keys.size());
  ASSERT_EQ(pelvan::Pairs_PDF.kinds.size(), coarse.size());
  EXPECT_EQ(pelvan::Pairs_PDF.kinds[0].mult, coarse[0].mult);
  for (std::size_t m = 0; m < coarse[0].distance.size(); ++m)
    EXPECT_NEAR(pelvan::Pairs_PDF.kinds[0].distance[m], coarse[0].distance[m], 1e-4f);
  // Every key names a pair of the search: its central atom, a cell atom and a
  // translation of the shell, with the kind.
  for (const auto key : keys) {
    const auto [j, i, t, k] = pelvan::Unpack_Pair_Key(key);
    EXPECT_EQ(i, 1);
    EXPECT_GE(j, 1);
    EXPECT_LE(j, Pdf_Job_Settings.cell_atoms.natoms);
    EXPECT_GE(t, 1);
    EXPECT_LE(t, pelvan::Lattice_Shell.n_cells);
    EXPECT_EQ(k, 1);
  }
}

TEST(PelvanGr, DistancesMergedWithinHalfAStep) {
  // Fe and O on a line along a: the Fe-O kind has the distances 2.0 (twice)
  // and a - 2.0 (twice). Half a grid step is 0.005 A: 2.003 merges with 2.0,
  // 2.005 (exactly half a step away) does not.
  struct Case {
    float a;
    std::vector<int> mult;
  };
  for (const Case& c : std::vector<Case>{{4.003f, {4}}, {4.005f, {2, 2}}}) {
    const std::string a = std::to_string(c.a), x = std::to_string(2.0f / c.a);
    compute_job("Cell " + a + " 10 10 90 90 90\nSpgr P 1\nAtom Fe1 Fe 0 0 0 0.5 1.0\nAtom O1 O " + x +
                " 0 0 0.5 1.0\nPDF_R 1 0.01 3\n");
    const auto& kind = pelvan::Pairs_PDF.kinds.at(1);
    EXPECT_EQ(kind.mult, c.mult) << c.a;
    EXPECT_FLOAT_EQ(kind.distance.at(0), 2.0f);
  }
}

TEST(PelvanKeys, PackAndUnpack) {
  const std::vector<int> j{3, 1023, 1024}, i{7, 1, 0}, t{1000, 1048575, 1}, k{12, 16383, 16384};
  const auto keys = pelvan::Pack_Pair_Keys(j, i, t, k);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(pelvan::Unpack_Pair_Key(keys[0]), (std::array<int, 4>{3, 7, 1000, 12}));
  EXPECT_EQ(pelvan::Unpack_Pair_Key(keys[1]), (std::array<int, 4>{1023, 1, 1048575, 16383}));
  // Beyond their fields only the low bits are kept.
  EXPECT_EQ(pelvan::Unpack_Pair_Key(keys[2]), (std::array<int, 4>{0, 0, 1, 0}));
  // Bits above 53 are part of no field.
  const pelvan::Pair_Key high = keys[0] | (pelvan::Pair_Key{0x3ff} << 54);
  EXPECT_EQ(pelvan::Unpack_Pair_Key(high), pelvan::Unpack_Pair_Key(keys[0]));
  const auto rows = pelvan::Unpack_Pair_Keys(keys);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][2], 1048575);
  EXPECT_TRUE(pelvan::Unpack_Pair_Keys({}).empty());
}

TEST(PelvanGr, GaussianValues) {
  const std::vector<float> offsets{0.0f, 0.05f, -0.05f, 0.1f};
  const auto g = pelvan::Gaussian_Values(offsets, 0.1f);
  EXPECT_NEAR(g[0], 9.3943727f, 1e-5f);
  EXPECT_FLOAT_EQ(g[1], g[2]);
  EXPECT_NEAR(g[1], g[0] / 2.0f, 1e-5f);  // half height at half the full width
  EXPECT_NEAR(g[3], g[0] / 16.0f, 1e-5f);
}

}  // namespace
