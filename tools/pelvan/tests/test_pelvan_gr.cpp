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
  pelvan_testing::set_shell_of_job();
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

// ---- an independent pair sum over every atom of the cell ---------------------
// A site of the asymmetric unit as the test gives it: position, scattering
// factor (the atomic number), chemical occupancy and U (U11 U22 U33 U12 U13
// U23, in A^2 along the axes of an orthogonal cell).
struct Test_Site {
  std::array<double, 3> x;
  double b, occupancy;
  std::array<double, 6> u;
};
// An operator x' = R x + t of the group, written out by the test.
struct Test_Operator {
  std::array<std::array<int, 3>, 3> r;
  std::array<double, 3> t;
};

// Every atom of the cell: the orbit of each site under the operators (each
// position once, reduced into the cell) with its U rotated as R U R^t by the
// operator that made it.
std::vector<Test_Site> cell_content(const std::vector<Test_Site>& sites, const std::vector<Test_Operator>& group) {
  std::vector<Test_Site> cell;
  for (const Test_Site& s : sites) {
    const std::size_t first = cell.size();
    for (const Test_Operator& op : group) {
      Test_Site copy = s;
      for (int m = 0; m < 3; ++m) {
        double v = op.t[m];
        for (int n = 0; n < 3; ++n) v += op.r[m][n] * s.x[n];
        copy.x[m] = v - std::floor(v);
      }
      bool known = false;
      for (std::size_t k = first; k < cell.size(); ++k) {
        double far = 0.0;
        for (int m = 0; m < 3; ++m) {
          const double d = cell[k].x[m] - copy.x[m];
          far = std::max(far, std::fabs(d - std::round(d)));
        }
        known = known || far < 1e-6;
      }
      if (known) continue;
      const double u[3][3] = {{s.u[0], s.u[3], s.u[4]}, {s.u[3], s.u[1], s.u[5]}, {s.u[4], s.u[5], s.u[2]}};
      double rotated[3][3] = {};
      for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n)
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) rotated[m][n] += op.r[m][p] * u[p][q] * op.r[n][q];
      copy.u = {rotated[0][0], rotated[1][1], rotated[2][2], rotated[0][1], rotated[0][2], rotated[1][2]};
      cell.push_back(copy);
    }
  }
  return cell;
}

// 2.35482 times the root of n^t (U_i + U_j) n, n = v / r the direction of
// the pair vector v (angstrom) in an orthogonal cell: the FWHM of its peak.
double pair_fwhm(const Test_Site& si, const Test_Site& sj, const double v[3], double r) {
  double u[6];
  for (int k = 0; k < 6; ++k) u[k] = si.u[k] + sj.u[k];
  const double e[3] = {v[0] / r, v[1] / r, v[2] / r};
  const double msd = u[0] * e[0] * e[0] + u[1] * e[1] * e[1] + u[2] * e[2] * e[2] +
                     2.0 * (u[3] * e[0] * e[1] + u[4] * e[0] * e[2] + u[5] * e[1] * e[2]);
  return 2.35482 * std::sqrt(msd);
}

// G(r) = (1/N) sum over every atom i of the cell and every atom j of the
// crystal of c_i c_j b_i b_j / <b>^2 g(r - r_ij; H_ij) / r - 4 pi rho0 r, with
// N = sum c_i, rho0 = N / V, <b> = sum c_i b_i / N, and H_ij = 2.35482 times
// the root of n^t (U_i + U_j) n along the pair.
std::vector<double> weighted_pair_sum(const std::vector<Test_Site>& cell, std::array<double, 3> a,
                                      const std::vector<float>& r_grid) {
  double n_atoms = 0.0, mean_b = 0.0;
  for (const Test_Site& s : cell) {
    n_atoms += s.occupancy;
    mean_b += s.occupancy * s.b;
  }
  mean_b /= n_atoms;
  const double rho0 = n_atoms / (a[0] * a[1] * a[2]);
  // Every pair whose peak (6 FWHM of it) reaches the grid.
  const double r_max = r_grid.back() + 4.0, step = r_grid[1] - r_grid[0];
  std::vector<double> g(r_grid.size(), 0.0);
  const std::array<int, 3> reach{static_cast<int>(r_max / a[0]) + 1, static_cast<int>(r_max / a[1]) + 1,
                                 static_cast<int>(r_max / a[2]) + 1};
  for (const Test_Site& si : cell)
    for (const Test_Site& sj : cell) {
      for (int n1 = -reach[0]; n1 <= reach[0]; ++n1)
        for (int n2 = -reach[1]; n2 <= reach[1]; ++n2)
          for (int n3 = -reach[2]; n3 <= reach[2]; ++n3) {
            const double v[3] = {(sj.x[0] + n1 - si.x[0]) * a[0], (sj.x[1] + n2 - si.x[1]) * a[1],
                                 (sj.x[2] + n3 - si.x[2]) * a[2]};
            const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (r < 0.1 || r > r_max) continue;
            const double h = pair_fwhm(si, sj, v, r);
            const double w = si.occupancy * sj.occupancy * si.b * sj.b / (mean_b * mean_b);
            for (std::size_t k = 0; k < r_grid.size(); ++k) {
              const double d = r_grid[k] - r;
              if (std::fabs(d) > 6.0 * h + step) continue;
              g[k] += w * (0.93943727 / h) * std::exp(-2.7725887 * d * d / (h * h));
            }
          }
    }
  for (std::size_t k = 0; k < r_grid.size(); ++k)
    g[k] = g[k] / n_atoms / r_grid[k] - four_pi * rho0 * r_grid[k];
  return g;
}

// The operators of P n m a and of I 21 3 as the tables of space groups give
// them (I 21 3 with its centring written out).
std::vector<Test_Operator> pnma() {
  const std::array<std::array<int, 3>, 3> one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  auto signs = [&](int sx, int sy, int sz) {
    auto r = one;
    r[0][0] = sx, r[1][1] = sy, r[2][2] = sz;
    return r;
  };
  std::vector<Test_Operator> ops = {{one, {0, 0, 0}},
                                    {signs(-1, -1, 1), {0.5, 0, 0.5}},
                                    {signs(-1, 1, -1), {0, 0.5, 0}},
                                    {signs(1, -1, -1), {0.5, 0.5, 0.5}}};
  for (std::size_t k = 0; k < 4; ++k) {
    Test_Operator inverted = ops[k];
    for (auto& row : inverted.r)
      for (int& v : row) v = -v;
    for (double& t : inverted.t) t = -t;
    ops.push_back(inverted);
  }
  return ops;
}

std::vector<Test_Operator> i213() {
  using R = std::array<std::array<int, 3>, 3>;
  const R e{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const R c{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};  // x,y,z -> z,x,y
  const std::vector<Test_Operator> twofold = {{e, {0, 0, 0}},
                                              {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5, 0, 0.5}},
                                              {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5, 0.5}},
                                              {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5, 0.5, 0}}};
  std::vector<Test_Operator> ops;
  R power = e;
  for (int p = 0; p < 3; ++p) {
    // The operators of the 2-fold set followed by the p-th power of the
    // threefold axis along [111]: x' = R2 (C^p x) + t2.
    for (const Test_Operator& op : twofold) {
      Test_Operator product{{}, op.t};
      for (int m = 0; m < 3; ++m)
        for (int n = 0; n < 3; ++n)
          for (int k = 0; k < 3; ++k) product.r[m][n] += op.r[m][k] * power[k][n];
      ops.push_back(product);
    }
    R next{};
    for (int m = 0; m < 3; ++m)
      for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 3; ++k) next[m][n] += c[m][k] * power[k][n];
    power = next;
  }
  const std::size_t primitive = ops.size();
  for (std::size_t k = 0; k < primitive; ++k) {
    Test_Operator centred = ops[k];
    for (double& t : centred.t) t += 0.5;
    ops.push_back(centred);
  }
  return ops;
}

std::string atom_lines(const std::vector<std::string>& labels, const std::vector<Test_Site>& sites,
                       const std::vector<std::string>& symbols) {
  std::string text;
  for (std::size_t k = 0; k < sites.size(); ++k) {
    const Test_Site& s = sites[k];
    text += "Atom " + labels[k] + " " + symbols[k] + " " + std::to_string(s.x[0]) + " " + std::to_string(s.x[1]) +
            " " + std::to_string(s.x[2]) + " 0.5 " + std::to_string(s.occupancy) + "\n";
    text += "U_ij";
    for (const double u : s.u) text += " " + std::to_string(u);
    text += "\n";
  }
  return text;
}

// A Na2Ca3Al2F14-like crystal in I 21 3: Ca on 12b (2-fold axis along a),
// Na on 8a and F on 24c, all anisotropic.
std::vector<Test_Site> nac_like_sites() {
  return {{{0.4696, 0.0, 0.25}, 20, 1.0, {0.0090, 0.0140, 0.0110, 0, 0, 0.0040}},
          {{0.083, 0.083, 0.083}, 11, 1.0, {0.0150, 0.0150, 0.0150, 0.0030, 0.0030, 0.0030}},
          {{0.13, 0.30, 0.41}, 9, 1.0, {0.0120, 0.0180, 0.0100, 0.0040, -0.0030, 0.0020}}};
}
const std::vector<std::string> nac_like_labels = {"Ca1", "Na1", "F1"};
std::string nac_like_job(const std::string& grid) {
  return "Title NAC-like\nCell 10.25 10.25 10.25 90 90 90\nSpgr I 21 3\n" +
         atom_lines(nac_like_labels, nac_like_sites(), {"Ca", "Na", "F"}) + "JOBTYPE X-rays\n" + grid + "\n";
}

// Mixed, partly occupied and anisotropic sites: G(r) is the occupancy-
// weighted pair sum over every atom of the cell with U rotated into each
// copy, whatever the order of the atoms; the formula and the number density
// are those of the chemical occupancies as given.
TEST(PelvanGr, OccupancyWeightedRotatedPairSums) {
  struct Case {
    std::string name, cell, group;
    std::array<double, 3> a;
    std::vector<Test_Operator> operators;
    std::vector<std::string> labels, symbols;
    std::vector<Test_Site> sites;
    std::string formula;
    double density;  // atoms per cubic angstrom
  };
  // La0.785Ca0.215MnO3: La and Ca share the A site, La given first.
  const Test_Site la{{0.02, 0.25, 0.995}, 57, 0.785, {0.0060, 0.0045, 0.0075, 0, 0.0010, 0}};
  const Test_Site ca{{0.02, 0.25, 0.995}, 20, 0.215, {0.0060, 0.0045, 0.0075, 0, 0.0010, 0}};
  const Test_Site mn{{0.0, 0.0, 0.5}, 25, 1.0, {0.0030, 0.0030, 0.0030, 0.0002, -0.0001, 0.0003}};
  const Test_Site o1{{0.49, 0.25, 0.07}, 8, 1.0, {0.0110, 0.0070, 0.0090, 0, -0.0020, 0}};
  const Test_Site o2{{0.27, 0.04, 0.73}, 8, 1.0, {0.0080, 0.0100, 0.0070, 0.0020, -0.0015, 0.0010}};
  const std::string lcmo_formula = "La3.140Ca0.860Mn4.000O12.000";
  const double lcmo_density = 20.0 / (5.47 * 7.72 * 5.53);
  // Nickel with its site half occupied.
  const Test_Site ni{{0, 0, 0}, 28, 0.5, {0.0050, 0.0050, 0.0050, 0, 0, 0}};
  std::vector<Test_Operator> fcc;
  for (const std::array<double, 3>& t : std::vector<std::array<double, 3>>{{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5},
                                                                           {0.5, 0.5, 0}})
    fcc.push_back({{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, t});

  const std::vector<Case> cases = {
      {"La first", "5.47 7.72 5.53", "P n m a", {5.47, 7.72, 5.53}, pnma(),
       {"La1", "Ca1", "Mn1", "O1", "O2"}, {"La", "Ca", "Mn", "O", "O"}, {la, ca, mn, o1, o2}, lcmo_formula,
       lcmo_density},
      {"Mn first", "5.47 7.72 5.53", "P n m a", {5.47, 7.72, 5.53}, pnma(),
       {"Mn1", "O1", "O2", "Ca1", "La1"}, {"Mn", "O", "O", "Ca", "La"}, {mn, o1, o2, ca, la},
       "Mn4.000O12.000Ca0.860La3.140", lcmo_density},
      {"NAC-like", "10.25 10.25 10.25", "I 21 3", {10.25, 10.25, 10.25}, i213(), nac_like_labels,
       {"Ca", "Na", "F"}, nac_like_sites(), "Ca12.000Na8.000F24.000", 44.0 / std::pow(10.25, 3)},
      {"half nickel", "3.524 3.524 3.524", "F m -3 m", {3.524, 3.524, 3.524}, fcc, {"Ni1"}, {"Ni"}, {ni},
       "Ni2.000", 2.0 / std::pow(3.524, 3)},
  };
  std::vector<std::vector<float>> lcmo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string console = compute_job("Title " + c.name + "\nCell " + c.cell + " 90 90 90\nSpgr " + c.group +
                                            "\n" + atom_lines(c.labels, c.sites, c.symbols) +
                                            "JOBTYPE X-rays\nPDF_R 1.5 0.01 7.0\n");
    EXPECT_EQ(Pdf_Job_Settings.formula, c.formula) << console;
    EXPECT_NEAR(Pdf_Job_Settings.number_density, c.density, 1e-6 * c.density);
    const std::vector<Test_Site> cell = cell_content(c.sites, c.operators);
    const std::vector<double> expected = weighted_pair_sum(cell, c.a, PDF_Pattern.x);
    double largest = 0.0;
    for (const double e : expected) largest = std::max(largest, std::fabs(e));
    ASSERT_EQ(PDF_Pattern.ycalc.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(PDF_Pattern.ycalc[k], expected[k], 2e-4 * largest) << PDF_Pattern.x[k];
    if (c.group == "P n m a") lcmo.push_back(PDF_Pattern.ycalc);
  }
  // The order of the atoms does not change G(r).
  ASSERT_EQ(lcmo.size(), 2u);
  double largest = 0.0;
  for (const float g : lcmo[0]) largest = std::max(largest, std::fabs(static_cast<double>(g)));
  for (std::size_t k = 0; k < lcmo[0].size(); ++k) EXPECT_NEAR(lcmo[1][k], lcmo[0][k], 1e-5 * largest) << k;
}

std::string one_atom(float a, const std::string& keywords) {
  const std::string s = std::to_string(a);
  return "Cell " + s + " " + s + " " + s + " 90 90 90\nSpgr P 1\nAtom Fe1 Fe 0 0 0 0.5 1.0\n" + keywords;
}

// The reach of a peak, 2.12 FWHM, for an isotropic pair of two atoms of
// Biso b: FWHM 2.35482 sqrt(2 b / (8 pi^2)).
double reach_of_biso(double b) { return 2.12 * 2.35482 * std::sqrt(2.0 * b / (8.0 * std::numbers::pi * std::numbers::pi)); }

TEST(PelvanGr, EveryPairWhosePeakReachesTheRange) {
  // One atom of a cubic P 1 cell: its six neighbours at a, twelve at a sqrt 2.
  // A shell takes part when its peak reaches the grid, however broad the
  // peak, and not otherwise.
  struct Case {
    std::string biso, grid;
    double first, last;  // of the grid
    double a_over;       // a as the end of the grid plus this many reaches
    bool below;          // the shell lies below the grid, not above it
    std::size_t pairs;
  };
  const std::vector<Case> cases = {
      {"0.5", "PDF_R 0.1 0.01 2.0\n", 0.1, 2.0, 0.99, false, 6},
      {"0.5", "PDF_R 0.1 0.01 2.0\n", 0.1, 2.0, 1.02, false, 0},
      {"4.0", "PDF_R 0.1 0.01 2.0\n", 0.1, 2.0, 0.99, false, 6},  // 1.6 angstrom beyond the end
      {"4.0", "PDF_R 0.1 0.01 2.0\n", 0.1, 2.0, 1.02, false, 0},
      {"0.5", "PDF_R 4.0 0.01 4.5\n", 4.0, 4.5, 0.99, true, 6 + 12},  // a sqrt 2 in the range
      {"0.5", "PDF_R 4.0 0.01 4.5\n", 4.0, 4.5, 1.02, true, 12},
  };
  for (const Case& c : cases) {
    const double reach = reach_of_biso(std::stod(c.biso));
    const double a = c.below ? c.first - c.a_over * reach - 0.005 : c.last + c.a_over * reach + 0.005;
    const std::string s = std::to_string(a);
    compute_job("Cell " + s + " " + s + " " + s + " 90 90 90\nSpgr P 1\nAtom Fe1 Fe 0 0 0 " + c.biso + " 1.0\n" +
                c.grid);
    EXPECT_EQ(pelvan::Pairs_PDF.pair_keys.size(), c.pairs) << a << " " << c.biso << " " << c.grid;
  }
  // No pair in range: only the density term, scaled.
  compute_job(one_atom(3.0f, "PDF_R 0.1 0.01 2.0\nSCALE_FACTOR 2\n"));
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

// Copper, F m -3 m, a = 3.615, Biso 4 (U = 4 / 8 pi^2, broad peaks that
// reach 1.6 angstrom beyond their centres): G(r) at every 0.05 angstrom of
// 1..6 by an independent pair sum over every atom pair to 83 angstrom, and
// the termination at Qmax of that whole curve, taken as odd in r and brought
// smoothly to zero from 30 to 70 angstrom (a limit that no longer moves:
// 20 to 60 gives the same to 3e-7). Computed once with numpy:
//   d = distances from the 4 atoms of the cell to every atom within 83 A;
//   G(r) = sum_d N(r; d, sigma) / 4 / r - 4 pi (4/a^3) r, sigma^2 = 2 B/(8 pi^2);
//   w(r) = 1 - t^3 (10 - 15 t + 6 t^2), t = clip((r - 30)/40, 0, 1);
//   G_q(x) = (h/pi) sum_k w G(r_k) [sin(q (x - r_k))/(x - r_k) - sin(q (x + r_k))/(x + r_k)],
//   r_k = 0.01, 0.02, ... 80.
// At Qmax 20 nothing of these broad peaks is cut: the terminated curve is the
// pair sum itself.
const std::vector<double> copper_pair_sum = {
-1.06391, -1.11701, -1.17002, -1.22285, -1.27538, -1.32736, -1.37841, -1.42792,
      -1.47495, -1.51807, -1.55524, -1.58358, -1.59922, -1.59718, -1.57128, -1.51426,
      -1.41810, -1.27457, -1.07609, -0.81685, -0.49409, -0.10940, 0.33016, 0.81132,
      1.31456, 1.81486, 2.28330, 2.68946, 3.00433, 3.20338, 3.26939, 3.19455,
      2.98150, 2.64323, 2.20175, 1.68579, 1.12786, 0.56117, 0.01663, -0.47949,
      -0.90723, -1.25389, -1.51409, -1.68932, -1.78695, -1.81894, -1.80034, -1.74760,
      -1.67690, -1.60245, -1.53501, -1.48059, -1.43969, -1.40703, -1.37207, -1.32023,
      -1.23481, -1.09944, -0.90077, -0.63113, -0.29061, 0.11169, 0.55748, 1.02051,
      1.46902, 1.86912, 2.18882, 2.40198, 2.49161, 2.45208, 2.28970, 2.02170,
      1.67378, 1.27656, 0.86169, 0.45811, 0.08927, -0.22861, -0.48675, -0.68294,
      -0.81972, -0.90229, -0.93655, -0.92780, -0.88027, -0.79752, -0.68355, -0.54410,
      -0.38779, -0.22671, -0.07605, 0.04715, 0.12605, 0.14642, 0.09907, -0.01827,
      -0.19995, -0.43240, -0.69514, -0.96271, -1.20699};
const std::vector<double> copper_terminated_at_9 = {
      -1.06902, -1.12412, -1.17786, -1.22981, -1.27980, -1.32792, -1.37446, -1.41972,
      -1.46373, -1.50593, -1.54477, -1.57734, -1.59917, -1.60412, -1.58449, -1.53150,
      -1.43590, -1.28887, -1.08318, -0.81425, -0.48133, -0.08838, 0.35533, 0.83509,
      1.33116, 1.81965, 2.27409, 2.66725, 2.97336, 3.17038, 3.24211, 3.17989,
      2.98379, 2.66296, 2.23524, 1.72583, 1.16532, 0.58708, 0.02440, -0.49241,
      -0.93862, -1.29710, -1.55952, -1.72655, -1.80719, -1.81709, -1.77624, -1.70616,
      -1.62709, -1.55533, -1.50125, -1.46812, -1.45178, -1.44155, -1.42179, -1.37436,
      -1.28130, -1.12768, -0.90399, -0.60802, -0.24576, 0.16863, 0.61390, 1.06363,
      1.48878, 1.86057, 2.15339, 2.34729, 2.42984, 2.39725, 2.25442, 2.01427,
      1.69614, 1.32383, 0.92317, 0.51979, 0.13700, -0.20576, -0.49400, -0.71854,
      -0.87537, -0.96509, -0.99203, -0.96330, -0.88789, -0.77594, -0.63823, -0.48594,
      -0.33047, -0.18338, -0.05627, 0.03961, 0.09393, 0.09810, 0.04636, -0.06309,
      -0.22708, -0.43673, -0.67721, -0.92817, -1.16492};

TEST(PelvanGr, CopperOverTheWholeRangeWithAndWithoutQmax) {
  struct Case {
    std::string keywords;
    const std::vector<double>* expected;
    double tolerance;  // of the largest |G|
  };
  const std::vector<Case> cases = {
      {"", &copper_pair_sum, 3e-4},
      {"QMAX 20\n", &copper_pair_sum, 3e-4},
      {"QMAX 9\n", &copper_terminated_at_9, 4e-3},
  };
  for (const Case& c : cases) {
    compute_job("Title Cu\nCell 3.615 3.615 3.615 90 90 90\nSpgr F m -3 m\nAtom Cu1 Cu 0 0 0 4.0 1.0\n"
                "JOBTYPE X\nPDF_R 1.0 0.01 6.0\n" + c.keywords);
    ASSERT_EQ(PDF_Pattern.ycalc.size(), 501u);
    double largest = 0.0;
    for (const double g : *c.expected) largest = std::max(largest, std::fabs(g));
    for (std::size_t k = 0; k < c.expected->size(); ++k)
      EXPECT_NEAR(PDF_Pattern.ycalc[5 * k], (*c.expected)[k], c.tolerance * largest)
          << c.keywords << " r = " << PDF_Pattern.x[5 * k];
  }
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
  // The terminated curve at a point is that of the whole curve, whatever the
  // range it is asked for: a short range far from the origin gives the
  // points of a long one.
  const std::string copper = "Cell 3.615 3.615 3.615 90 90 90\nSpgr F m -3 m\nAtom Cu1 Cu 0 0 0 4.0 1.0\nQMAX 9\n";
  compute_job(copper + "PDF_R 0.5 0.01 8\n");
  const std::vector<float> whole = PDF_Pattern.ycalc, whole_x = PDF_Pattern.x;
  float largest = 0.0f;
  for (const float g : whole) largest = std::max(largest, std::fabs(g));
  for (const std::string grid : {"PDF_R 3.5 0.01 3.7\n", "PDF_R 6.005 0.01 7.995\n"}) {
    compute_job(copper + grid);
    // The second grid lies half a step off the first: its points are
    // compared with the mean of their two neighbours.
    for (std::size_t k = 0; k < PDF_Pattern.x.size(); ++k) {
      const auto at = static_cast<std::size_t>(std::floor((PDF_Pattern.x[k] - 0.5f) / 0.01f + 1e-3f));
      const float f = (PDF_Pattern.x[k] - whole_x[at]) / 0.01f;
      const float expected = (1.0f - f) * whole[at] + f * whole[at + 1];
      EXPECT_NEAR(PDF_Pattern.ycalc[k], expected, 1e-2f * largest) << grid << PDF_Pattern.x[k];
    }
  }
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

// The pairs that the symmetry makes equivalent have one width: that of the
// shortest Ca-Ca distance with U rotated into each copy, which the pairs list
// gives, and the curve from one pair per distance of the histogram, weighted
// by its multiplicity, is the curve of every pair.
TEST(PelvanGr, EquivalentPairsHaveOneWidth) {
  // A fine grid: the histogram merges distances within half a step, and
  // pairs that are not equivalent lie further apart than that.
  compute_job(nac_like_job("PDF_R 1.5 0.001 7.0"));
  const std::vector<float> every_pair = PDF_Pattern.ycalc;
  // The widths of the Ca-Ca pairs at the shortest distance, over every Ca of
  // the cell and its neighbours.
  std::vector<Test_Site> calcium = cell_content({nac_like_sites()[0]}, i213());
  ASSERT_EQ(calcium.size(), 12u);
  const double a = 10.25;
  double shortest = 1e9;
  std::vector<std::pair<double, double>> pairs;  // distance, FWHM
  for (const Test_Site& si : calcium)
    for (const Test_Site& sj : calcium)
      for (int n1 = -1; n1 <= 1; ++n1)
        for (int n2 = -1; n2 <= 1; ++n2)
          for (int n3 = -1; n3 <= 1; ++n3) {
            const double v[3] = {(sj.x[0] + n1 - si.x[0]) * a, (sj.x[1] + n2 - si.x[1]) * a,
                                 (sj.x[2] + n3 - si.x[2]) * a};
            const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (r < 0.1) continue;
            pairs.emplace_back(r, pair_fwhm(si, sj, v, r));
            shortest = std::min(shortest, r);
          }
  double low = 1e9, high = 0.0;
  int count = 0;
  for (const auto& [r, h] : pairs)
    if (r < shortest + 1e-6) {
      low = std::min(low, h);
      high = std::max(high, h);
      ++count;
    }
  EXPECT_EQ(count, 12 * 4);  // four nearest Ca around each Ca
  EXPECT_NEAR(high, low, 1e-9);
  const auto& ca_ca = pelvan::Pairs_PDF.kinds.at(0);
  ASSERT_EQ(pelvan::Pair_Kind_Table.labels.at(0), "Ca1-Ca1");
  EXPECT_NEAR(ca_ca.distance.at(0), shortest, 1e-4);
  EXPECT_EQ(ca_ca.mult.at(0), 48);
  EXPECT_NEAR(ca_ca.fwhm.at(0), low, 1e-5);

  tlvr::fortran_io::Unit_Redirect console(6);
  pelvan::Update_Pdf();
  float largest = 0.0f;
  for (const float g : every_pair) largest = std::max(largest, std::fabs(g));
  for (std::size_t k = 0; k < every_pair.size(); ++k)
    EXPECT_NEAR(PDF_Pattern.ycalc[k], every_pair[k], 1e-4f * largest) << PDF_Pattern.x[k];
}

}  // namespace
