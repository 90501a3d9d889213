// The magnetic CIF of a run holds the moments the engine computes, atom by
// atom and vector by vector: px2k calculates a magnetic phase of P 1 and
// writes <code>1.mcif beside the magnetic structure-factor file; the moments
// of the file's cells are those of m cos(2 pi k.L + phi) written here from
// numpy, and the file's structure, summed site by site, gives at every
// reflection of the .mstf a vector parallel to the engine's, by the one real
// factor of its sin(theta)/lambda. A reflection without vector takes no
// moment of atoms whose vectors are off the lattice (a single-crystal
// calculation lists them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>  // isdigit
#include <cmath>
#include <complex>
#include <iomanip>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;
using cplx = std::complex<double>;

struct Site {
  std::string label;
  std::array<double, 3> x{}, m{};
};

// The sites and moments of the two loops of the file.
std::vector<Site> mcif_sites(const fs::path& file) {
  const Lines lines = lines_of(file_text(file));
  std::vector<Site> sites;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != "_atom_site_occupancy") ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) {
    std::istringstream w(lines[i]);
    Site s;
    std::string type;
    w >> s.label >> type >> s.x[0] >> s.x[1] >> s.x[2];
    sites.push_back(s);
  }
  while (i < lines.size() && lines[i] != "_atom_site_moment_crystalaxis_z") ++i;
  std::size_t n = 0;
  for (++i; i < lines.size() && !lines[i].empty() && n < sites.size(); ++i, ++n) {
    std::istringstream w(lines[i]);
    std::string label;
    w >> label >> sites[n].m[0] >> sites[n].m[1] >> sites[n].m[2];
    EXPECT_EQ(label, sites[n].label);
  }
  EXPECT_EQ(n, sites.size()) << file;
  return sites;
}

// A row of the .mstf file: n, Q, the structure-factor vector and d.
struct Mstf_Row {
  int n = 0;
  std::array<double, 3> Q{};
  std::array<cplx, 3> M{};
  double d = 0.0;
};
std::vector<Mstf_Row> mstf_rows(const fs::path& file) {
  std::vector<Mstf_Row> rows;
  const Lines lines = lines_of(file_text(file));
  for (std::size_t i = 5; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_in(lines[i]);  // the reals: Q, M, Mp, d
    if (v.size() != 16) continue;
    Mstf_Row r;
    std::istringstream indices(lines[i]);
    int h = 0, k = 0, l = 0;
    indices >> h >> k >> l >> r.n;
    for (int c = 0; c < 3; ++c) {
      r.Q[c] = v[c];
      r.M[c] = {v[3 + c], v[6 + c]};
    }
    r.d = v[15];
    rows.push_back(r);
  }
  return rows;
}

// The file's structure at every reflection: sum over the sites of m exp(2 pi
// i Q.X), X the site in nuclear cells, per nuclear cell. It is the engine's
// vector times one real factor (form factor and the amplitude constant) that
// depends on d alone; a reflection without moment has none in the file.
void expect_structure_of_the_file(const std::vector<Site>& sites, const std::array<int, 3>& N,
                                  const std::vector<Mstf_Row>& rows) {
  const double cells = N[0] * N[1] * N[2];
  std::map<long, double> factor_of_d;
  int compared = 0;
  for (const Mstf_Row& r : rows) {
    std::array<cplx, 3> W{};
    for (const Site& s : sites) {
      double t = 0.0;
      for (int c = 0; c < 3; ++c) t += r.Q[c] * s.x[c] * N[c];
      const cplx e = std::polar(1.0 / cells, 2.0 * std::numbers::pi * t);
      for (int c = 0; c < 3; ++c) W[c] += s.m[c] * e;
    }
    double vv = 0.0, ww = 0.0, vw = 0.0;
    for (int c = 0; c < 3; ++c) {
      vv += std::norm(r.M[c]);
      ww += std::norm(W[c]);
      vw += (r.M[c] * std::conj(W[c])).real();
    }
    const std::string at = "Q " + std::to_string(r.Q[0]) + " " + std::to_string(r.Q[1]) + " " + std::to_string(r.Q[2]);
    if (vv < 1e-8) {
      EXPECT_LT(ww, 1e-6) << at;
      continue;
    }
    ASSERT_GT(ww, 1e-6) << at;
    const double lambda = vw / ww;
    EXPECT_GT(lambda, 0.0) << at;
    for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(r.M[c] - lambda * W[c]), 3e-5 + 2e-3 * std::sqrt(vv)) << at;
    const long d_key = std::lround(r.d * 1.0e3);
    const auto [it, fresh] = factor_of_d.emplace(d_key, lambda);
    if (!fresh) {
      EXPECT_NEAR(lambda, it->second, 2e-3 * it->second + 1e-5) << at;
    }
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// An atom line and its line of imaginary moments and phase.
std::string atom(const std::string& label, int vek, const std::string& x, const std::string& m,
                 const std::string& magph = "0.00000") {
  return label + "   MFE3  1  " + (vek < 0 ? "" : " ") + std::to_string(vek) + "  " + x + " 0.00000 1.00000  " + m +
         R"(
               0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00
            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 )" + magph;
}

// The phase's symbol (P 1 unless given), its one operator with its magnetic
// matrix, and its atoms, each with the codes of its second line.
std::string operators_and_atoms(const std::array<std::string, 2>& atoms, const std::string& symbol = "P 1") {
  std::string text = symbol + std::string(25 - std::min<std::size_t>(symbol.size(), 24), ' ') + R"(<--Space group symbol
!Nsym Cen Laue MagMat
   1   1   1   1
!
SYMM x,y,z
MSYM u,v,w,0.0
!
!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz
)";
  for (const std::string& a : atoms) text += a + "\n               0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";
  return text;
}

// A magnetic phase of P 1 with two atoms of magnetic-matrix set 1 and the
// SAVE_MAG_STRF command, calculated as a neutron pattern (Job 3).
std::string magnetic_phase_pcr(const std::string& cell, int nvk, const std::vector<std::string>& vectors,
                               const std::array<std::string, 2>& atoms) {
  std::string text = pattern_lines + R"(Fe magnetic
COMMANDS
SAVE_MAG_STRF
END COMMANDS
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   1   0  -1   0   0         0.000  )" +
                     std::to_string(nvk) + "   5   0\n" + operators_and_atoms(atoms);
  text += replaced(profile_lines, "   {a}   {a}   {c}  90.000000  90.000000  90.000000", cell);
  text += "! Propagation vectors:\n";
  for (const std::string& k : vectors) text += k + "          Propagation Vector\n    0.000000    0.000000    0.000000\n";
  return filled(text, magnetic_values({{"job", "3"}, {"nph", "1"}, {"ncy", " 1"}, {"refined", "0"},
                                       {"scale", "1.0000"}, {"c_scale", " 0.000"}}));
}

struct Expected_Moment {
  int i, j;        // the cell (i, j, 0) of the copy
  double m[3];     // its moment
};

// Every copy of the atom (at (x + i)/N) with its expected moment.
void expect_copies(const std::vector<Site>& sites, const std::string& label, const std::array<double, 3>& x,
                   const std::array<int, 3>& N, const std::vector<Expected_Moment>& expected) {
  int found = 0;
  for (const Site& s : sites)
    if (s.label.rfind(label + "_", 0) == 0) ++found;
  EXPECT_EQ(found, static_cast<int>(expected.size())) << label;
  for (const Expected_Moment& e : expected) {
    const std::array<double, 3> at = {(x[0] + e.i) / N[0], (x[1] + e.j) / N[1], x[2] / N[2]};
    const auto s = std::find_if(sites.begin(), sites.end(), [&](const Site& t) {
      return t.label.rfind(label + "_", 0) == 0 && std::fabs(t.x[0] - at[0]) + std::fabs(t.x[1] - at[1]) +
                                                           std::fabs(t.x[2] - at[2]) < 2e-5;
    });
    ASSERT_NE(s, sites.end()) << label << " in cell " << e.i << " " << e.j;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(s->m[c], e.m[c], 2e-5) << label << " in cell " << e.i << " " << e.j;
  }
}

// k = (1/3, 1/3, 0) on a hexagonal cell, given with its opposite (Nvk -1):
// the cells 3a x 3b hold m cos 2 pi (k.L + MagPh), m, -m/2, -m/2 along each
// axis for Fe1 and the phase 0.1 of Fe2 (numpy). Before, every copy was +m
// or -m.
TEST(ConsoleMagneticCif, AThirdOfTheLatticeModulatesTheMomentsByItsCosine) {
  const Program_Directory dir;
  dir.write("calc.pcr", magnetic_phase_pcr("   5.100000   5.100000   6.200000  90.000000  90.000000 120.000000", -1,
                                           {"   0.3333333   0.3333333   0.0000000"},
                                           {atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000"),
                                            atom("Fe2", 0, "0.60000 0.40000 0.50000", "-1.00000 2.50000  0.50000",
                                                 "0.10000")}));
  const Program_Result run = dir.start(px2k, {"calc"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<Site> sites = mcif_sites(dir.run() / "calc1.mcif");
  const std::array<int, 3> N = {3, 3, 1};
  // numpy: m cos(2 pi (k.L + phi)), k = (0.3333333, 0.3333333, 0).
  expect_copies(sites, "Fe1", {0.1, 0.2, 0.3}, N,
                {{0, 0, {3, 1, 2}}, {0, 1, {-1.5, -0.5, -1}}, {0, 2, {-1.5, -0.5, -1}},
                 {1, 0, {-1.5, -0.5, -1}}, {1, 1, {-1.5, -0.5, -1}}, {1, 2, {3, 1, 2}},
                 {2, 0, {-1.5, -0.5, -1}}, {2, 1, {3, 1, 2}}, {2, 2, {-1.5, -0.5, -1}}});
  expect_copies(sites, "Fe2", {0.6, 0.4, 0.5}, N,
                {{0, 0, {-0.809017, 2.022542, 0.404508}}, {0, 1, {0.913545, -2.283863, -0.456773}},
                 {0, 2, {-0.104528, 0.261320, 0.052264}}, {1, 0, {0.913545, -2.283863, -0.456773}},
                 {1, 1, {-0.104528, 0.261320, 0.052264}}, {1, 2, {-0.809017, 2.022543, 0.404509}},
                 {2, 0, {-0.104528, 0.261320, 0.052264}}, {2, 1, {-0.809017, 2.022543, 0.404509}},
                 {2, 2, {0.913545, -2.283863, -0.456773}}});
  expect_structure_of_the_file(sites, N, mstf_rows(dir.run() / "calc_ph1.mstf"));
}

// Two vectors, each atom with its own: Fe1 on k1 = (1/2, 0, 0) alternates
// along a only, Fe2 on k2 = (0, 1/2, 0) along b only. Before, both atoms
// carried the sum of both modulations.
TEST(ConsoleMagneticCif, EachAtomCarriesTheModulationOfItsOwnVector) {
  const Program_Directory dir;
  dir.write("two.pcr", magnetic_phase_pcr("   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000", 2,
                                          {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.5000000   0.0000000"},
                                          {atom("Fe1", 1, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000"),
                                           atom("Fe2", 2, "0.60000 0.70000 0.80000", "-1.00000 2.00000  0.50000")}));
  const Program_Result run = dir.start(px2k, {"two"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<Site> sites = mcif_sites(dir.run() / "two1.mcif");
  const std::array<int, 3> N = {2, 2, 1};
  expect_copies(sites, "Fe1", {0.1, 0.2, 0.3}, N,
                {{0, 0, {3, 1, 2}}, {0, 1, {3, 1, 2}}, {1, 0, {-3, -1, -2}}, {1, 1, {-3, -1, -2}}});
  expect_copies(sites, "Fe2", {0.6, 0.7, 0.8}, N,
                {{0, 0, {-1, 2, 0.5}}, {0, 1, {1, -2, -0.5}}, {1, 0, {-1, 2, 0.5}}, {1, 1, {1, -2, -0.5}}});
  expect_structure_of_the_file(sites, N, mstf_rows(dir.run() / "two_ph1.mstf"));
}

// Vectors equivalent to their opposites (2k on the lattice) with moment
// phases: the cell at L holds the real moment m cos 2 pi (k.L + MagPh),
// summed over the vectors of an atom of every vector, written here by hand;
// the engine's structure factors are those of the file's structure (so
// that I(Q) = I(-Q), shown on a single crystal below). Before, a phase off the multiples of 1/2 scattered as the
// complex coefficient (1.2435 at (1/2,0,0), 0.3316 at (-1/2,0,0)).
TEST(ConsoleMagneticCif, AVectorEquivalentToItsOppositeScattersAsTheRealModulation) {
  struct Case {
    std::string name;
    std::vector<std::string> k;
    std::array<int, 3> N;
    double magph1, magph2;
  };
  const std::vector<Case> cases = {
      {"k = (1/2,0,0)", {"   0.5000000   0.0000000   0.0000000"}, {2, 1, 1}, 0.1, 0.3},
      {"k = (0,1/2,1/2), MagPh 1/8", {"   0.0000000   0.5000000   0.5000000"}, {1, 2, 2}, 0.125, 0.0},
      {"k = (1/2,1/2,1/2)", {"   0.5000000   0.5000000   0.5000000"}, {2, 2, 2}, 0.2, 0.35},
      {"two vectors", {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.5000000   0.0000000"}, {2, 2, 1},
       0.1, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    const auto phase = [](double v) {
      std::ostringstream t;
      t << std::fixed << std::setprecision(5) << v;
      return t.str();
    };
    dir.write("half.pcr",
              magnetic_phase_pcr("   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000",
                                 static_cast<int>(c.k.size()), c.k,
                                 {atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000", phase(c.magph1)),
                                  atom("Fe2", 0, "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000",
                                       phase(c.magph2))}));
    const Program_Result run = dir.start(px2k, {"half"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Site> sites = mcif_sites(dir.run() / "half1.mcif");
    const auto cosine = [&](double magph) { return static_cast<double>(c.k.size()) * std::cos(2.0 * std::numbers::pi * magph); };
    const double c1 = cosine(c.magph1), c2 = cosine(c.magph2);
    const std::array<double, 3> N = {static_cast<double>(c.N[0]), static_cast<double>(c.N[1]), static_cast<double>(c.N[2])};
    EXPECT_EQ(sites.size(), 2u * static_cast<std::size_t>(c.N[0] * c.N[1] * c.N[2]));
    const double m1[3] = {3.0, 1.0, 2.0}, m2[3] = {-1.0, 2.5, 0.5};
    for (const Site& s : sites) {
      if (s.label == "Fe1_1") {
        EXPECT_NEAR(s.x[0], 0.1 / N[0], 1e-5);
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(s.m[q], m1[q] * c1, 2e-4) << s.label;
      }
      if (s.label == "Fe2_1") {
        EXPECT_NEAR(s.x[0], 0.6 / N[0], 1e-5);
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(s.m[q], m2[q] * c2, 2e-4) << s.label;
      }
    }
    const std::vector<Mstf_Row> rows = mstf_rows(dir.run() / "half_ph1.mstf");
    expect_structure_of_the_file(sites, c.N, rows);
  }
}

// Three vectors, and two given with their opposites (Nvk -2), write their
// file on the cell every vector repeats in, with the structure the engine
// calculates. Before, no file and no word.
TEST(ConsoleMagneticCif, ThreeVectorsAndTwoWithTheirOppositesWriteTheirFile) {
  struct Case {
    std::string name;
    int nvk;
    std::vector<std::string> k;
    std::array<int, 3> N;
  };
  const std::vector<Case> cases = {
      {"three vectors", 3,
       {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.5000000   0.0000000",
        "   0.0000000   0.0000000   0.5000000"},
       {2, 2, 2}},
      {"two vectors with their opposites", -2,
       {"   0.3333333   0.0000000   0.0000000", "   0.0000000   0.2500000   0.0000000"}, {3, 4, 1}},
      {"k = (1/2,0,0) given with its opposite", -1, {"   0.5000000   0.0000000   0.0000000"}, {2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    dir.write("multi.pcr",
              magnetic_phase_pcr("   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000", c.nvk, c.k,
                                 {atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000"),
                                  atom("Fe2", 0, "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000", "0.10000")}));
    const Program_Result run = dir.start(px2k, {"multi"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fs::exists(dir.run() / "multi1.mcif")) << run.output;
    const std::vector<Site> sites = mcif_sites(dir.run() / "multi1.mcif");
    EXPECT_EQ(sites.size(), 2u * static_cast<std::size_t>(c.N[0] * c.N[1] * c.N[2]));
    expect_structure_of_the_file(sites, c.N, mstf_rows(dir.run() / "multi_ph1.mstf"));
  }
}

// Given with its opposite (Nvk -1), an atom of the vector alone (Vek 1)
// scatters into the satellites of k and not into those of -k, as no real
// structure does: no file, and the screen and the listing say why. Before,
// the file's cosine modulation scattered where the engine gave 0.
TEST(ConsoleMagneticCif, AnAtomWithoutTheOppositeVectorGetsNoFileAndAReason) {
  const Program_Directory dir;
  dir.write("calc.pcr", magnetic_phase_pcr("   5.100000   5.100000   6.200000  90.000000  90.000000 120.000000", -1,
                                           {"   0.3333333   0.3333333   0.0000000"},
                                           {atom("Fe1", 1, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000"),
                                            atom("Fe2", 0, "0.60000 0.40000 0.50000", "-1.00000 2.50000  0.50000")}));
  const Program_Result run = dir.start(px2k, {"calc"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir.run() / "calc1.mcif"));
  const std::string reason =
      " => WARNING!: no magnetic CIF file for phase 1: its atom Fe1 (Vek 1) scatters into the satellites of k1 and "
      "not into those of -k1, as no real arrangement of moments does (Vek 0 or -1 takes both)";
  EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
  EXPECT_NE(file_text(dir.run() / "calc.out").find(reason), std::string::npos);
}

// A single-crystal calculation (Cry 4) of a magnetic phase of P 1 (or the
// symbol given) with its vectors (Nvk as given, negative for vectors the
// reader adds the opposites of) and its two atoms, on a cell of its own.
std::string crystal_pcr(int nvk, const std::vector<std::string>& vectors, const std::array<std::string, 2>& atoms,
                        const std::string& cell = "   4.200000   4.200000   4.200000  90.000000  90.000000  90.000000",
                        const std::string& symbol = "P 1") {
  std::string text = R"(COMM magnetic crystal, neutrons
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
    1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    60.0000   0.000   0.000
      0    !Number of refined parameters
Fe magnetic
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   1   4  -1   0   0         0.000  )" +
                     std::to_string(nvk) + "   5   0\n";
  text += operators_and_atoms(atoms, symbol);
  text += R"(!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
)" + cell + R"(
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
! Propagation vectors:
)";
  for (const std::string& k : vectors) text += k + "          Propagation Vector\n    0.000000    0.000000    0.000000\n";
  text += R"(!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat
  1.5406  0  0  0.0  0.0  0
)";
  return text;
}

// The same with one vector (k = (0, 0, 1/2) unless given) and the two atoms
// (on that vector, or as given).
std::string single_crystal_pcr(int vek, const std::string& k = "   0.0000000   0.0000000   0.5000000",
                               const std::array<std::string, 2>& atoms = {}) {
  return crystal_pcr(
      1, {k},
      atoms[0].empty() ? std::array<std::string, 2>{atom("Fe1", vek, "0.00000 0.00000 0.00000", "3.00000  0.00000  0.00000"),
                                                    atom("Fe2", vek, "0.50000 0.50000 0.50000", "0.00000  2.00000  0.00000")}
                       : atoms);
}

// k = (0, 0, 1/2) with the atoms on every vector (Vek 0) or on vector 1:
// the same structure, the same simulated intensities and the same magnetic
// CIF; the reflections without vector (the integer ones of the list) take no
// moment in either. Before, Vek 0 gave them the full moment.
TEST(ConsoleMagneticCif, AReflectionWithoutVectorTakesNoMomentOfAnAtomOfEveryVector) {
  std::vector<std::string> intensities, cifs;
  for (int vek : {0, 1}) {
    SCOPED_TRACE("Vek " + std::to_string(vek));
    const Program_Directory dir;
    dir.write("sx.pcr", single_crystal_pcr(vek));
    const Program_Result run = dir.start(px2k, {"sx"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = file_text(dir.run() / "sx.int");
    int without_vector = 0, satellites = 0;
    for (const std::string& line : lines_of(text)) {
      std::istringstream words(line);
      int h = 0, k = 0, l = 0, n = -1;
      double g = 0.0;
      if (!(words >> h >> k >> l >> n >> g) || line.find('.') == std::string::npos) continue;
      if (n == 0) {
        ++without_vector;
        EXPECT_EQ(g, 0.0) << line;
      } else if (g > 0.01) {
        ++satellites;
      }
    }
    EXPECT_GT(without_vector, 10);
    EXPECT_GT(satellites, 10);
    intensities.push_back(text);
    const std::vector<Site> sites = mcif_sites(dir.run() / "sx1.mcif");
    EXPECT_EQ(sites.size(), 4u);  // each atom in the two cells along c
    const std::string cif = file_text(dir.run() / "sx1.mcif");
    cifs.push_back(cif.substr(cif.find("data_")));  // after the date
  }
  EXPECT_EQ(intensities[0], intensities[1]);
  EXPECT_EQ(cifs[0], cifs[1]);
}

// One magnetic domain, the identity of population 1, written in each form
// the magnetic operators take: the intensities of the crystal without
// domains. Before, "MAGDOM u,v,w" was read with rows 1 0 0 / 0 1 0 / 0 1 0
// and changed them; an operator that does not read stops the run naming its
// line.
TEST(ConsoleMagneticCif, AnIdentityDomainInEachFormLeavesTheIntensities) {
  const std::string crystal = single_crystal_pcr(0, "   0.5000000   0.0000000   0.0000000",
                                                 {atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000"),
                                                  atom("Fe2", 0, "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000")});
  const auto with_domain = [&](const std::string& line) {
    return replaced(crystal, "Fe magnetic\n", "Fe magnetic\nCOMMANDS\n" + line + "\nEND COMMANDS\n");
  };
  const auto intensities = [](const std::string& pcr) {
    const Program_Directory dir;
    dir.write("sx.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"sx"});
    EXPECT_EQ(run.status, 0) << run.output;
    return file_text(dir.run() / "sx.int");
  };
  const std::string without = intensities(crystal);
  ASSERT_NE(without.find("0.5000"), std::string::npos);
  for (const std::string line : {"MAGDOM u,v,w : 1.0 0.0", "MAGDOM u,v,w,0.0 : 1.0 0.0", "MAGDOM MSYM u,v,w : 1.0 0.0"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(intensities(with_domain(line)), without);
  }
  const Program_Directory dir;
  dir.write("sx.pcr", with_domain("MAGDOM garbage : 0.3 0.0"));
  const Program_Result run = dir.start(px2k, {"sx"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Operator of the magnetic domain garbage of phase  1, line:     11"), std::string::npos)
      << run.output;
}

// A single crystal (Cry 4, cubic 4.2 A) of vectors equivalent to their
// opposites, with moment phases: every intensity of the .int equals that of
// its reflection at -Q, and is |M_perp|^2 of the file's moments summed here
// site by site times one factor of |Q| (the squared form factor and the
// constant). Before, (1/2,0,0) and (-1/2,0,0) gave 1.2435 and 0.3316.
TEST(ConsoleMagneticCif, ASingleCrystalScattersAlikeAtQAndMinusQ) {
  struct Case {
    std::string name, k;
    std::array<int, 3> N;
    double at_k = -1.0;  // the intensity at Q = +-k from a numpy sum over the moments, when known
  };
  const std::vector<Case> cases = {
      {"k = (1/2,0,0)", "   0.5000000   0.0000000   0.0000000", {2, 1, 1}, 0.2666},
      {"k = (0,1/2,1/2)", "   0.0000000   0.5000000   0.5000000", {1, 2, 2}},
      {"k = (1/2,1/2,1/2)", "   0.5000000   0.5000000   0.5000000", {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    dir.write("sx.pcr", single_crystal_pcr(0, c.k,
                                           {atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000", "0.10000"),
                                            atom("Fe2", 0, "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000",
                                                 "0.30000")}));
    const Program_Result run = dir.start(px2k, {"sx"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Site> sites = mcif_sites(dir.run() / "sx1.mcif");
    ASSERT_EQ(sites.size(), 2u * static_cast<std::size_t>(c.N[0] * c.N[1] * c.N[2]));
    struct Row {
      std::array<double, 3> Q;
      double G;
    };
    std::vector<Row> rows;
    for (const std::string& line : lines_of(file_text(dir.run() / "sx.int"))) {
      // h k l nvk, then Gcalc, sigma, code, y, q and Q.
      const std::vector<double> v = numbers_in(line);
      std::istringstream indices(line);
      int h = 0, k = 0, l = 0, n = 0;
      if (v.size() != 7 || !(indices >> h >> k >> l >> n) || n != 1) continue;
      rows.push_back({{v[4], v[5], v[6]}, v[0]});
    }
    ASSERT_GT(rows.size(), 30u);
    const double cells = c.N[0] * c.N[1] * c.N[2];
    std::map<long, double> factor_of_q;
    int pairs = 0, compared = 0;
    int at_k = 0;
    for (const Row& r : rows) {
      if (c.at_k >= 0.0 && std::fabs(std::fabs(r.Q[0]) - 0.5) + std::fabs(r.Q[1]) + std::fabs(r.Q[2]) < 1e-4) {
        EXPECT_NEAR(r.G, c.at_k, 1e-4);
        ++at_k;
      }
      const std::string at = "Q " + std::to_string(r.Q[0]) + " " + std::to_string(r.Q[1]) + " " + std::to_string(r.Q[2]);
      // The file's structure, its part perpendicular to Q (cubic axes).
      std::array<cplx, 3> W{};
      for (const Site& s : sites) {
        double t = 0.0;
        for (int q = 0; q < 3; ++q) t += r.Q[q] * s.x[q] * c.N[q];
        const cplx e = std::polar(1.0 / cells, 2.0 * std::numbers::pi * t);
        for (int q = 0; q < 3; ++q) W[q] += s.m[q] * e;
      }
      const double qq = r.Q[0] * r.Q[0] + r.Q[1] * r.Q[1] + r.Q[2] * r.Q[2];
      cplx along = 0.0;
      for (int q = 0; q < 3; ++q) along += W[q] * r.Q[q] / qq;
      double perpendicular = 0.0;
      for (int q = 0; q < 3; ++q) perpendicular += std::norm(W[q] - along * r.Q[q]);
      if (r.G < 1e-4) {
        EXPECT_LT(perpendicular, 1e-6) << at;
      } else {
        ASSERT_GT(perpendicular, 1e-6) << at;
        const auto [it, fresh] = factor_of_q.emplace(std::lround(qq * 1.0e4), r.G / perpendicular);
        if (!fresh) {
          EXPECT_NEAR(r.G, it->second * perpendicular, 6e-5 + 1e-3 * r.G) << at;  // G has four decimals
          ++compared;
        }
      }
      for (const Row& o : rows)
        if (std::fabs(o.Q[0] + r.Q[0]) + std::fabs(o.Q[1] + r.Q[1]) + std::fabs(o.Q[2] + r.Q[2]) < 1e-4) {
          EXPECT_NEAR(o.G, r.G, 2e-4 + 1e-3 * r.G) << at;
          ++pairs;
        }
    }
    EXPECT_GT(pairs, 20);
    EXPECT_GT(compared, 20);
    if (c.at_k >= 0.0) {
      EXPECT_EQ(at_k, 2);
    }
  }
}

// The <j0> form factor of Fe3+ (the published coefficients of MFE3) at s =
// sin(theta)/lambda.
double fe3_form_factor(double s2) {
  return 0.3972 * std::exp(-13.2442 * s2) + 0.6295 * std::exp(-4.9034 * s2) - 0.0314 * std::exp(-0.3496 * s2) + 0.0044;
}

// (0.2696 f)^2 |M_perp|^2 per nuclear cell of the structure of the file's
// sites (N the multiples of its magnetic cell) at Q, on an orthogonal cell
// of edges a.
double file_intensity(const std::vector<Site>& sites, const std::array<int, 3>& N, const std::array<double, 3>& a,
                      const std::array<double, 3>& Q) {
  const double cells = N[0] * N[1] * N[2];
  std::array<cplx, 3> M{};
  for (const Site& s : sites) {
    double t = 0.0;
    for (int c = 0; c < 3; ++c) t += Q[c] * s.x[c] * N[c];
    const cplx e = std::polar(1.0 / cells, 2.0 * std::numbers::pi * t);
    for (int c = 0; c < 3; ++c) M[c] += s.m[c] * e;
  }
  std::array<double, 3> q{};
  double qq = 0.0;
  for (int c = 0; c < 3; ++c) {
    q[c] = Q[c] / a[c];
    qq += q[c] * q[c];
  }
  cplx along = 0.0;
  for (int c = 0; c < 3; ++c) along += M[c] * q[c] / std::sqrt(qq);
  double perpendicular = 0.0;
  for (int c = 0; c < 3; ++c) perpendicular += std::norm(M[c] - along * q[c] / std::sqrt(qq));
  const double p = 0.2696 * fe3_form_factor(qq / 4.0);
  return p * p * perpendicular;
}

// Every number of vectors, each equivalent to its opposite or not, given with
// a positive or a negative Nvk, with moment phases, calculated on a single
// crystal (Cry 4): at each scattering vector the engine's intensity and that
// of the moments its magnetic CIF writes are the numpy sum of (0.2696 f)^2
// |M_perp|^2 over the structure the guide describes, m cos 2 pi (k.L +
// MagPh) summed over the vectors of each atom (the numbers written by
// scripts/generate_magnetic_vector_intensities.py). Vek -n takes vector n
// with its opposite. Before, a second vector of a positive Nvk scattered
// with its phases reversed (0.2276 where the structure gives 0.1837), and
// Vek -1 was refused.
TEST(ConsoleMagneticCif, EveryNumberOfVectorsScattersAsTheStructureItsFileHolds) {
  struct Reference {
    std::array<double, 3> Q;
    double intensity;
  };
  struct Case {
    std::string name;
    int nvk;
    std::vector<std::string> vectors;
    std::array<int, 2> vek;
    std::array<int, 3> N;
    std::vector<Reference> at;
  };
  const std::vector<Case> cases = {
      {"Nvk 1, k = (1/2,0,0)", 1, {"   0.5000000   0.0000000   0.0000000"}, {0, 0}, {2, 1, 1},
       {{{0.5000000, 0.0000000, 0.0000000}, 0.266631},
       {{1.5000000, 0.0000000, 0.0000000}, 0.168694},
       {{0.5000000, 1.0000000, 1.0000000}, 0.100766},
       {{-0.5000000, 0.0000000, 0.0000000}, 0.266631},
       {{-0.5000000, 1.0000000, 1.0000000}, 0.394334}}},
      {"Nvk 2, (1/2,0,0) and (0,1/2,0)", 2, {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.5000000   0.0000000"}, {0, 0}, {2, 2, 1},
       {{{0.5000000, 0.0000000, 0.0000000}, 0.266631},
       {{1.5000000, 0.0000000, 0.0000000}, 0.168694},
       {{0.5000000, 1.0000000, 1.0000000}, 0.100766},
       {{-0.5000000, 0.0000000, 0.0000000}, 0.266631},
       {{-0.5000000, 1.0000000, 1.0000000}, 0.394334},
       {{0.0000000, 0.5000000, 0.0000000}, 0.565298},
       {{1.0000000, 0.5000000, 0.0000000}, 0.185609},
       {{0.0000000, 1.5000000, 1.0000000}, 0.174600},
       {{0.0000000, -0.5000000, 0.0000000}, 0.565298},
       {{1.0000000, -0.5000000, 0.0000000}, 0.267400},
       {{0.0000000, 0.5000000, 1.0000000}, 0.346133}}},
      {"Nvk 3, (1/2,0,0), (0,1/2,0), (0,0,1/2)", 3, {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.5000000   0.0000000", "   0.0000000   0.0000000   0.5000000"}, {0, 0}, {2, 2, 2},
       {{{0.5000000, 0.0000000, 0.0000000}, 0.266631},
       {{1.5000000, 0.0000000, 0.0000000}, 0.168694},
       {{0.5000000, 1.0000000, 1.0000000}, 0.100766},
       {{-0.5000000, 0.0000000, 0.0000000}, 0.266631},
       {{-0.5000000, 1.0000000, 1.0000000}, 0.394334},
       {{0.0000000, 0.5000000, 0.0000000}, 0.565298},
       {{1.0000000, 0.5000000, 0.0000000}, 0.185609},
       {{0.0000000, 1.5000000, 1.0000000}, 0.174600},
       {{0.0000000, -0.5000000, 0.0000000}, 0.565298},
       {{1.0000000, -0.5000000, 0.0000000}, 0.267400},
       {{0.0000000, 0.5000000, 1.0000000}, 0.346133},
       {{0.0000000, 0.0000000, 0.5000000}, 0.491900},
       {{1.0000000, 0.0000000, 0.5000000}, 0.086249},
       {{0.0000000, 1.0000000, 1.5000000}, 0.182219},
       {{0.0000000, 0.0000000, -0.5000000}, 0.491900},
       {{1.0000000, 0.0000000, -0.5000000}, 0.436783},
       {{0.0000000, 1.0000000, 0.5000000}, 0.468886}}},
      {"Nvk -1, k = (1/3,0,0)", -1, {"   0.3333333   0.0000000   0.0000000"}, {0, 0}, {3, 1, 1},
       {{{0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{1.3333333, 0.0000000, 0.0000000}, 0.061485},
       {{0.3333333, 1.0000000, 1.0000000}, 0.026746},
       {{-0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{0.6666667, 0.0000000, 0.0000000}, 0.083516},
       {{-0.3333333, 1.0000000, 1.0000000}, 0.134405}}},
      {"Nvk -2, (1/3,0,0) and (0,1/4,0)", -2, {"   0.3333333   0.0000000   0.0000000", "   0.0000000   0.2500000   0.0000000"}, {0, 0}, {3, 4, 1},
       {{{0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{1.3333333, 0.0000000, 0.0000000}, 0.061485},
       {{0.3333333, 1.0000000, 1.0000000}, 0.026746},
       {{-0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{0.6666667, 0.0000000, 0.0000000}, 0.083516},
       {{-0.3333333, 1.0000000, 1.0000000}, 0.134405},
       {{0.0000000, 0.2500000, 0.0000000}, 0.184086},
       {{1.0000000, 0.2500000, 0.0000000}, 0.110772},
       {{0.0000000, 1.2500000, 1.0000000}, 0.064574},
       {{0.0000000, -0.2500000, 0.0000000}, 0.184086},
       {{1.0000000, -0.2500000, 0.0000000}, 0.037031},
       {{0.0000000, 0.7500000, 1.0000000}, 0.095155}}},
      {"Nvk -3, (1/3,0,0), (0,1/4,0), (0,0,1/2)", -3, {"   0.3333333   0.0000000   0.0000000", "   0.0000000   0.2500000   0.0000000", "   0.0000000   0.0000000   0.5000000"}, {0, 0}, {3, 4, 2},
       {{{0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{1.3333333, 0.0000000, 0.0000000}, 0.061485},
       {{0.3333333, 1.0000000, 1.0000000}, 0.026746},
       {{-0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{0.6666667, 0.0000000, 0.0000000}, 0.083516},
       {{-0.3333333, 1.0000000, 1.0000000}, 0.134405},
       {{0.0000000, 0.2500000, 0.0000000}, 0.184086},
       {{1.0000000, 0.2500000, 0.0000000}, 0.110772},
       {{0.0000000, 1.2500000, 1.0000000}, 0.064574},
       {{0.0000000, -0.2500000, 0.0000000}, 0.184086},
       {{1.0000000, -0.2500000, 0.0000000}, 0.037031},
       {{0.0000000, 0.7500000, 1.0000000}, 0.095155},
       {{0.0000000, 0.0000000, 0.5000000}, 0.491900},
       {{1.0000000, 0.0000000, 0.5000000}, 0.086249},
       {{0.0000000, 1.0000000, 1.5000000}, 0.182219},
       {{0.0000000, 0.0000000, -0.5000000}, 0.491900},
       {{1.0000000, 0.0000000, -0.5000000}, 0.436783},
       {{0.0000000, 1.0000000, 0.5000000}, 0.468886}}},
      {"Nvk 2, (1/3,0,0) with its opposite", 2, {"   0.3333333   0.0000000   0.0000000", "  -0.3333333   0.0000000   0.0000000"}, {0, 0}, {3, 1, 1},
       {{{0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{1.3333333, 0.0000000, 0.0000000}, 0.061485},
       {{0.3333333, 1.0000000, 1.0000000}, 0.026746},
       {{-0.3333333, 0.0000000, 0.0000000}, 0.316561},
       {{0.6666667, 0.0000000, 0.0000000}, 0.083516},
       {{-0.3333333, 1.0000000, 1.0000000}, 0.134405}}},
      {"Nvk -2, Vek -1 and -2", -2, {"   0.3333333   0.0000000   0.0000000", "   0.0000000   0.2500000   0.0000000"}, {-1, -2}, {3, 4, 1},
       {{{0.3333333, 0.0000000, 0.0000000}, 0.088450},
       {{1.3333333, 0.0000000, 0.0000000}, 0.060218},
       {{0.3333333, 1.0000000, 1.0000000}, 0.067887},
       {{-0.3333333, 0.0000000, 0.0000000}, 0.088450},
       {{0.6666667, 0.0000000, 0.0000000}, 0.081795},
       {{-0.3333333, 1.0000000, 1.0000000}, 0.131540},
       {{0.0000000, 0.2500000, 0.0000000}, 0.022423},
       {{1.0000000, 0.2500000, 0.0000000}, 0.104082},
       {{0.0000000, 1.2500000, 1.0000000}, 0.029601},
       {{0.0000000, -0.2500000, 0.0000000}, 0.022423},
       {{1.0000000, -0.2500000, 0.0000000}, 0.073253},
       {{0.0000000, 0.7500000, 1.0000000}, 0.054863}}},
  };
  const std::array<double, 3> a = {4.2, 4.6, 3.8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    dir.write("sx.pcr",
              crystal_pcr(c.nvk, c.vectors,
                          {atom("Fe1", c.vek[0], "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000", "0.10000"),
                           atom("Fe2", c.vek[1], "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000", "0.20000")},
                          "   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000"));
    const Program_Result run = dir.start(px2k, {"sx"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The rows of the .int: h k l nvk, Gcalc, sigma, code, y, q and Q.
    std::vector<Reference> rows;
    for (const std::string& line : lines_of(file_text(dir.run() / "sx.int"))) {
      const std::vector<double> v = numbers_in(line);
      std::istringstream indices(line);
      int h = 0, k = 0, l = 0, n = 0;
      if (v.size() != 7 || !(indices >> h >> k >> l >> n) || n == 0) continue;
      rows.push_back({{v[4], v[5], v[6]}, v[0]});
    }
    const std::vector<Site> sites = mcif_sites(dir.run() / "sx1.mcif");
    ASSERT_EQ(sites.size(), 2u * static_cast<std::size_t>(c.N[0] * c.N[1] * c.N[2]));
    for (const Reference& r : c.at) {
      const std::string at = "Q " + std::to_string(r.Q[0]) + " " + std::to_string(r.Q[1]) + " " + std::to_string(r.Q[2]);
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const Reference& w) {
        return std::fabs(w.Q[0] - r.Q[0]) + std::fabs(w.Q[1] - r.Q[1]) + std::fabs(w.Q[2] - r.Q[2]) < 3e-4;
      });
      ASSERT_NE(row, rows.end()) << at;
      // Gcalc has four decimals: half a unit of the last one, and the
      // engine's single precision.
      EXPECT_NEAR(row->intensity, r.intensity, 6e-5) << at;
      // The file's moments have five decimals and its positions five in the
      // magnetic cell: their rounding moves the intensity by a few parts in
      // 10^4 at most.
      EXPECT_NEAR(file_intensity(sites, c.N, a, r.Q), r.intensity, 3e-4 * r.intensity + 1e-5) << at;
    }
  }
}

// A vector not equivalent to its opposite, given with a positive Nvk
// without its opposite, is refused as a single one is, whatever the number
// of vectors, naming its line: its cosine would scatter into satellites of
// -k that the run does not calculate. Nothing is written and the control
// file stays as it was. Before, Nvk 2 and 3 ran and wrote a file of other
// intensities.
TEST(ConsoleMagneticCif, AVectorWithoutItsOppositeUnderAPositiveNvkIsRefused) {
  struct Case {
    std::string name;
    std::vector<std::string> vectors;
    int refused;  // the vector refused
    std::string message;
  };
  const std::string third = "   0.3333333   0.0000000   0.0000000", quarter = "   0.0000000   0.2500000   0.0000000",
                    half = "   0.5000000   0.0000000   0.0000000", half_c = "   0.0000000   0.0000000   0.5000000";
  const std::vector<Case> cases = {
      {"Nvk 1", {third}, 1, "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"},
      {"Nvk 2", {third, quarter}, 1,
       "  K1 is not equivalent to -K1 and the list holds no -K1: give the vectors once each with Nvk=-2, the opposites "
       "are added!"},
      {"Nvk 3", {half, quarter, half_c}, 2,
       "  K2 is not equivalent to -K2 and the list holds no -K2: give the vectors once each with Nvk=-3, the opposites "
       "are added!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    const std::string pcr =
        crystal_pcr(static_cast<int>(c.vectors.size()), c.vectors,
                    {atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000", "0.10000"),
                     atom("Fe2", 0, "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000", "0.20000")});
    dir.write("sx.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"sx"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    const Lines lines = lines_of(pcr);
    std::size_t line = 0;
    for (int seen = 0; line < lines.size(); ++line)
      if (lines[line].find("Propagation Vector") != std::string::npos && ++seen == c.refused) break;
    const std::string number = std::to_string(line + 1);
    EXPECT_NE(run.output.find("Please check your input file at line: " + std::string(6 - number.size(), ' ') + number +
                              " !"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir.run() / "sx.int"));
    EXPECT_FALSE(fs::exists(dir.run() / "sx1.mcif"));
    EXPECT_EQ(file_text(dir.run() / "sx.pcr"), pcr);
  }
}

// A run that says it writes no magnetic CIF leaves none from an earlier run
// under its name: (1/2 0 0) writes sx1.mcif, the same crystal at (0.123 0 0)
// with its opposite says why it writes none, and the file is gone. Before,
// the earlier file stayed beside the new outputs.
TEST(ConsoleMagneticCif, AMagneticCifTheRunDoesNotWriteIsNotLeftFromAnEarlierRun) {
  const Program_Directory dir;
  const std::array<std::string, 2> atoms = {
      atom("Fe1", 0, "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000", "0.10000"),
      atom("Fe2", 0, "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000", "0.20000")};
  dir.write("sx.pcr", crystal_pcr(1, {"   0.5000000   0.0000000   0.0000000"}, atoms));
  Program_Result run = dir.start(px2k, {"sx"});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::is_regular_file(dir.run() / "sx1.mcif"));
  dir.write("sx.pcr", crystal_pcr(-1, {"   0.1230000   0.0000000   0.0000000"}, atoms));
  run = dir.start(px2k, {"sx"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string reason =
      " => WARNING!: no magnetic CIF file for phase 1: its propagation vectors repeat in no magnetic cell of at most 4 "
      "nuclear cells along each axis";
  EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
  EXPECT_NE(file_text(dir.run() / "sx.out").find(reason), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.run() / "sx1.mcif"));
  EXPECT_TRUE(fs::exists(dir.run() / "sx.int"));
}


// The kind of every vector near 1/2, 1/3, 1/4 and 0 (0 to 2e-3 away along an
// axis), under Nvk +-1 and +-2, with its opposite listed or not, atoms on
// every vector, on vector n and on n with its opposite, on a primitive and a
// body-centred cell, calculated on a single crystal (Cry 4): each decided by
// the one rule (a component within 5e-6 of m/n, n = 1..4, stands for it),
// the run is refused at its line, or each point of the .int (named by the
// progenitor and vector the engine may list it under, exactly one of which
// it does) has the intensity of the numpy sum over the structure the guide
// describes, written by scripts/generate_magnetic_vector_kind_intensities.py,
// and the magnetic CIF, written on the cell the rule gives or not at all,
// holds a structure of the same intensities. Before, (1/2 0 0) under Nvk -1
// gave the atoms of Vek 1 no intensity at -k, (0.50001 0 0) was written on
// a cell of two as (0.5000 0 0), a vector 1e-5 from 1/2 or from 0 lost its
// satellites beside those of -k or the reflections, and (1/3 0 0) given with
// its opposite under Nvk -2 ran with every satellite twice.
TEST(ConsoleMagneticCif, EveryKindOfVectorScattersAsTheStructureItsFileHolds) {
  struct Key {
    int h, k, l, n;
    bool operator<(const Key& o) const { return std::tie(h, k, l, n) < std::tie(o.h, o.k, o.l, o.n); }
  };
  struct Reference {
    std::array<double, 3> Q;
    std::vector<Key> keys;  // the rows that may hold the point
    double intensity;
  };
  struct Case {
    std::string name;
    int nvk;
    std::vector<std::string> vectors;
    std::array<int, 2> vek;
    char lattice;
    std::string refusal;    // the refusal's text, empty for a run
    std::vector<int> cells;  // the magnetic CIF's cell, empty when none is written
    std::vector<Reference> at;
  };
  const std::vector<Case> cases = {
      {"Nvk -1, (1/2,0,0), Vek 1 and 1", -1, {"   0.5000000   0.0000000   0.0000000"}, {1, 1}, 'P', "", {2, 1, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.5000000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}, {1, 0, 0, 2}}, 0.266631},
        {{1.5000000, 0.0000000, 0.0000000}, {{1, 0, 0, 1}, {2, 0, 0, 2}}, 0.168694},
        {{-0.5000000, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}, {0, 0, 0, 2}}, 0.266631},
        {{0.5000000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}, {1, 1, 1, 2}}, 0.100766},
        {{0.5000000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}, {1, -1, -1, 2}}, 0.394334},
        {{2.5000000, 0.0000000, 0.0000000}, {{2, 0, 0, 1}, {3, 0, 0, 2}}, 0.072045},
        {{-1.5000000, 0.0000000, 0.0000000}, {{-2, 0, 0, 1}, {-1, 0, 0, 2}}, 0.168694},
        {{-0.5000000, 1.0000000, 1.0000000}, {{-1, 1, 1, 1}, {0, 1, 1, 2}}, 0.394334},
        {{-0.5000000, -1.0000000, -1.0000000}, {{-1, -1, -1, 1}, {0, -1, -1, 2}}, 0.100766}}},
      {"Nvk -2, (1/2,0,0) and (0,1/2,0), Vek 1 and 2", -2, {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.5000000   0.0000000"}, {1, 2}, 'P', "", {2, 2, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.5000000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}, {1, 0, 0, 3}}, 0.224122},
        {{1.5000000, 0.0000000, 0.0000000}, {{1, 0, 0, 1}, {2, 0, 0, 3}}, 0.141799},
        {{-0.5000000, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}, {0, 0, 0, 3}}, 0.224122},
        {{0.5000000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}, {1, 1, 1, 3}}, 0.132406},
        {{0.5000000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}, {1, -1, -1, 3}}, 0.360145},
        {{2.5000000, 0.0000000, 0.0000000}, {{2, 0, 0, 1}, {3, 0, 0, 3}}, 0.060559},
        {{0.0000000, 0.5000000, 0.0000000}, {{0, 0, 0, 2}, {0, 1, 0, 4}}, 0.008255},
        {{1.0000000, 0.5000000, 0.0000000}, {{1, 0, 0, 2}, {1, 1, 0, 4}}, 0.039185},
        {{-1.0000000, 0.5000000, 0.0000000}, {{-1, 0, 0, 2}, {-1, 1, 0, 4}}, 0.019404},
        {{0.0000000, 1.5000000, 1.0000000}, {{0, 1, 1, 2}, {0, 2, 1, 4}}, 0.008218},
        {{0.0000000, -0.5000000, -1.0000000}, {{0, -1, -1, 2}, {0, 0, -1, 4}}, 0.027345},
        {{2.0000000, 0.5000000, 0.0000000}, {{2, 0, 0, 2}, {2, 1, 0, 4}}, 0.019783},
        {{-1.5000000, 0.0000000, 0.0000000}, {{-2, 0, 0, 1}, {-1, 0, 0, 3}}, 0.141799},
        {{-0.5000000, 1.0000000, 1.0000000}, {{-1, 1, 1, 1}, {0, 1, 1, 3}}, 0.360145},
        {{-0.5000000, -1.0000000, -1.0000000}, {{-1, -1, -1, 1}, {0, -1, -1, 3}}, 0.132406},
        {{0.0000000, -0.5000000, 0.0000000}, {{0, -1, 0, 2}, {0, 0, 0, 4}}, 0.008255},
        {{1.0000000, -0.5000000, 0.0000000}, {{1, -1, 0, 2}, {1, 0, 0, 4}}, 0.019404},
        {{-1.0000000, -0.5000000, 0.0000000}, {{-1, -1, 0, 2}, {-1, 0, 0, 4}}, 0.039185},
        {{0.0000000, 0.5000000, 1.0000000}, {{0, 0, 1, 2}, {0, 1, 1, 4}}, 0.027345},
        {{0.0000000, -1.5000000, -1.0000000}, {{0, -2, -1, 2}, {0, -1, -1, 4}}, 0.008218},
        {{2.0000000, -0.5000000, 0.0000000}, {{2, -1, 0, 2}, {2, 0, 0, 4}}, 0.013924}}},
      {"Nvk 1, 1e-7 from (1/2,0,0)", 1, {"   0.5000001   0.0000000   0.0000000"}, {0, 0}, 'P', "", {2, 1, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.5000000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.266631},
        {{1.5000000, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.168694},
        {{-0.5000000, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.266631},
        {{0.5000000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.100766},
        {{0.5000000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.394334},
        {{2.5000000, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.072045}}},
      {"Nvk 1, 1e-6 from (0,1/2,0), Vek 1 and -1", 1, {"   0.0000000   0.5000010   0.0000000"}, {1, -1}, 'P', "", {1, 2, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.0000000, 0.5000000, 0.0000000}, {{0, 0, 0, 1}}, 0.565298},
        {{1.0000000, 0.5000000, 0.0000000}, {{1, 0, 0, 1}}, 0.185609},
        {{-1.0000000, 0.5000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.267400},
        {{0.0000000, 1.5000000, 1.0000000}, {{0, 1, 1, 1}}, 0.174600},
        {{0.0000000, -0.5000000, -1.0000000}, {{0, -1, -1, 1}}, 0.346133},
        {{2.0000000, 0.5000000, 0.0000000}, {{2, 0, 0, 1}}, 0.107248}}},
      {"Nvk 1, 1e-5 from (1/2,0,0)", 1, {"   0.5000100   0.0000000   0.0000000"}, {0, 0}, 'P', "put Nvk=-1!", {}, {}},
      {"Nvk -1, 1e-5 from (1/2,0,0)", -1, {"   0.5000100   0.0000000   0.0000000"}, {0, 0}, 'P', "", {},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.5000100, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.267339},
        {{1.5000100, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.080005},
        {{-0.4999900, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.126454},
        {{0.5000100, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.020364},
        {{0.5000100, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.166182},
        {{2.5000100, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.072236},
        {{-0.5000100, 0.0000000, 0.0000000}, {{0, 0, 0, 2}}, 0.267339},
        {{0.4999900, 0.0000000, 0.0000000}, {{1, 0, 0, 2}}, 0.126454},
        {{-1.5000100, 0.0000000, 0.0000000}, {{-1, 0, 0, 2}}, 0.080005},
        {{-0.5000100, 1.0000000, 1.0000000}, {{0, 1, 1, 2}}, 0.166182},
        {{-0.5000100, -1.0000000, -1.0000000}, {{0, -1, -1, 2}}, 0.020364},
        {{1.4999900, 0.0000000, 0.0000000}, {{2, 0, 0, 2}}, 0.169143}}},
      {"Nvk -1, 1e-4 from (0,0,1/2), Vek -1 and 0", -1, {"   0.0000000   0.0000000   0.4999000"}, {-1, 0}, 'P', "", {},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.0000000, 0.0000000, 0.4999000}, {{0, 0, 0, 1}}, 0.283860},
        {{1.0000000, 0.0000000, 0.4999000}, {{1, 0, 0, 1}}, 0.075973},
        {{-1.0000000, 0.0000000, 0.4999000}, {{-1, 0, 0, 1}}, 0.205995},
        {{0.0000000, 1.0000000, 1.4999000}, {{0, 1, 1, 1}}, 0.065902},
        {{0.0000000, -1.0000000, -0.5001000}, {{0, -1, -1, 1}}, 0.187116},
        {{2.0000000, 0.0000000, 0.4999000}, {{2, 0, 0, 1}}, 0.083978},
        {{0.0000000, 0.0000000, -0.4999000}, {{0, 0, 0, 2}}, 0.283860},
        {{1.0000000, 0.0000000, -0.4999000}, {{1, 0, 0, 2}}, 0.205995},
        {{-1.0000000, 0.0000000, -0.4999000}, {{-1, 0, 0, 2}}, 0.075973},
        {{0.0000000, 1.0000000, 0.5001000}, {{0, 1, 1, 2}}, 0.187116},
        {{0.0000000, -1.0000000, -1.4999000}, {{0, -1, -1, 2}}, 0.065902},
        {{2.0000000, 0.0000000, -0.4999000}, {{2, 0, 0, 2}}, 0.121477}}},
      {"Nvk -1, 1e-6 from (1/3,0,0), Vek 0 and -1", -1, {"   0.3333343   0.0000000   0.0000000"}, {0, -1}, 'P', "", {3, 1, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.3333333, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.316561},
        {{1.3333333, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.061485},
        {{-0.6666667, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.083516},
        {{0.3333333, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.026746},
        {{0.3333333, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.134405},
        {{2.3333333, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.097646},
        {{-0.3333333, 0.0000000, 0.0000000}, {{0, 0, 0, 2}}, 0.316561},
        {{0.6666667, 0.0000000, 0.0000000}, {{1, 0, 0, 2}}, 0.083516},
        {{-1.3333333, 0.0000000, 0.0000000}, {{-1, 0, 0, 2}}, 0.061485},
        {{-0.3333333, 1.0000000, 1.0000000}, {{0, 1, 1, 2}}, 0.134405},
        {{-0.3333333, -1.0000000, -1.0000000}, {{0, -1, -1, 2}}, 0.026746},
        {{1.6666667, 0.0000000, 0.0000000}, {{2, 0, 0, 2}}, 0.172446}}},
      {"Nvk -1, 2e-3 from (0,1/3,0)", -1, {"   0.0000000   0.3353333   0.0000000"}, {0, 0}, 'P', "", {},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.0000000, 0.3353333, 0.0000000}, {{0, 0, 0, 1}}, 0.182490},
        {{1.0000000, 0.3353333, 0.0000000}, {{1, 0, 0, 1}}, 0.127400},
        {{-1.0000000, 0.3353333, 0.0000000}, {{-1, 0, 0, 1}}, 0.033454},
        {{0.0000000, 1.3353333, 1.0000000}, {{0, 1, 1, 1}}, 0.052047},
        {{0.0000000, -0.6646667, -1.0000000}, {{0, -1, -1, 1}}, 0.114650},
        {{2.0000000, 0.3353333, 0.0000000}, {{2, 0, 0, 1}}, 0.117298},
        {{0.0000000, -0.3353333, 0.0000000}, {{0, 0, 0, 2}}, 0.182490},
        {{1.0000000, -0.3353333, 0.0000000}, {{1, 0, 0, 2}}, 0.033454},
        {{-1.0000000, -0.3353333, 0.0000000}, {{-1, 0, 0, 2}}, 0.127400},
        {{0.0000000, 0.6646667, 1.0000000}, {{0, 1, 1, 2}}, 0.114650},
        {{0.0000000, -1.3353333, -1.0000000}, {{0, -1, -1, 2}}, 0.052047},
        {{2.0000000, -0.3353333, 0.0000000}, {{2, 0, 0, 2}}, 0.147477}}},
      {"Nvk -1, 1e-3 from (1/4,0,0), Vek 1 and 0", -1, {"   0.2490000   0.0000000   0.0000000"}, {1, 0}, 'P', "", {},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.2490000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.329598},
        {{1.2490000, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.057983},
        {{-0.7510000, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.072908},
        {{0.2490000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.041767},
        {{0.2490000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.113121},
        {{2.2490000, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.108892},
        {{-0.2490000, 0.0000000, 0.0000000}, {{0, 0, 0, 2}}, 0.116325},
        {{0.7510000, 0.0000000, 0.0000000}, {{1, 0, 0, 2}}, 0.103409},
        {{-1.2490000, 0.0000000, 0.0000000}, {{-1, 0, 0, 2}}, 0.082241},
        {{-0.2490000, 1.0000000, 1.0000000}, {{0, 1, 1, 2}}, 0.033556},
        {{-0.2490000, -1.0000000, -1.0000000}, {{0, -1, -1, 2}}, 0.048439},
        {{1.7510000, 0.0000000, 0.0000000}, {{2, 0, 0, 2}}, 0.058800}}},
      {"Nvk -1, 1e-7 from (0,0,1/4)", -1, {"   0.0000000   0.0000000   0.2500001"}, {0, 0}, 'P', "", {1, 1, 4},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.0000000, 0.0000000, 0.2500000}, {{0, 0, 0, 1}}, 0.290323},
        {{1.0000000, 0.0000000, 0.2500000}, {{1, 0, 0, 1}}, 0.036451},
        {{-1.0000000, 0.0000000, 0.2500000}, {{-1, 0, 0, 1}}, 0.123311},
        {{0.0000000, 1.0000000, 1.2500000}, {{0, 1, 1, 1}}, 0.067083},
        {{0.0000000, -1.0000000, -0.7500000}, {{0, -1, -1, 1}}, 0.090607},
        {{2.0000000, 0.0000000, 0.2500000}, {{2, 0, 0, 1}}, 0.122976},
        {{0.0000000, 0.0000000, -0.2500000}, {{0, 0, 0, 2}}, 0.290323},
        {{1.0000000, 0.0000000, -0.2500000}, {{1, 0, 0, 2}}, 0.123311},
        {{-1.0000000, 0.0000000, -0.2500000}, {{-1, 0, 0, 2}}, 0.036451},
        {{0.0000000, 1.0000000, 0.7500000}, {{0, 1, 1, 2}}, 0.090607},
        {{0.0000000, -1.0000000, -1.2500000}, {{0, -1, -1, 2}}, 0.067083},
        {{2.0000000, 0.0000000, -0.2500000}, {{2, 0, 0, 2}}, 0.142749}}},
      {"Nvk 1, 1e-7 from 0", 1, {"   0.0000001   0.0000000   0.0000000"}, {0, 0}, 'P', "", {1, 1, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}, {1, 0, 0, 1}}, 0.123287},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}, {0, 1, 1, 1}}, 0.219867}}},
      {"Nvk -1, 1e-5 from 0", -1, {"   0.0000100   0.0000000   0.0000000"}, {0, 0}, 'P', "", {},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.0000100, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.311687},
        {{1.0000100, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.083938},
        {{-0.9999900, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.083938},
        {{0.0000100, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.118660},
        {{0.0000100, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.059105},
        {{2.0000100, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.126874},
        {{-0.0000100, 0.0000000, 0.0000000}, {{0, 0, 0, 2}}, 0.311687},
        {{0.9999900, 0.0000000, 0.0000000}, {{1, 0, 0, 2}}, 0.083938},
        {{-1.0000100, 0.0000000, 0.0000000}, {{-1, 0, 0, 2}}, 0.083938},
        {{-0.0000100, 1.0000000, 1.0000000}, {{0, 1, 1, 2}}, 0.059105},
        {{-0.0000100, -1.0000000, -1.0000000}, {{0, -1, -1, 2}}, 0.118660},
        {{1.9999900, 0.0000000, 0.0000000}, {{2, 0, 0, 2}}, 0.126877}}},
      {"Nvk 2, 1e-6 from (1/3,0,0) with its opposite", 2, {"   0.3333343   0.0000000   0.0000000", "  -0.3333343   0.0000000   0.0000000"}, {0, 0}, 'P', "", {3, 1, 1},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.3333333, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.316561},
        {{1.3333333, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.061485},
        {{-0.6666667, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.083516},
        {{0.3333333, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.026746},
        {{0.3333333, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.134405},
        {{2.3333333, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.097646},
        {{-0.3333333, 0.0000000, 0.0000000}, {{0, 0, 0, 2}}, 0.316561},
        {{0.6666667, 0.0000000, 0.0000000}, {{1, 0, 0, 2}}, 0.083516},
        {{-1.3333333, 0.0000000, 0.0000000}, {{-1, 0, 0, 2}}, 0.061485},
        {{-0.3333333, 1.0000000, 1.0000000}, {{0, 1, 1, 2}}, 0.134405},
        {{-0.3333333, -1.0000000, -1.0000000}, {{0, -1, -1, 2}}, 0.026746},
        {{1.6666667, 0.0000000, 0.0000000}, {{2, 0, 0, 2}}, 0.172446}}},
      {"Nvk 2, (1/3,0,0) and 1e-4 from (0,1/4,0)", 2, {"   0.3333333   0.0000000   0.0000000", "   0.0000000   0.2501000   0.0000000"}, {0, 0}, 'P', "K1 is not equivalent to -K1 and the list holds no -K1", {}, {}},
      {"Nvk -2, (1/3,0,0) with its opposite", -2, {"   0.3333333   0.0000000   0.0000000", "  -0.3333333   0.0000000   0.0000000"}, {0, 0}, 'P', "K2 is equivalent to -K1, which Nvk=-2 adds", {}, {}},
      {"Nvk 2, (1/2,0,0) twice", 2, {"   0.5000000   0.0000000   0.0000000", "   0.5000010   0.0000000   0.0000000"}, {0, 0}, 'P', "K2 is equivalent to K1", {}, {}},
      {"Nvk -2, 2e-3 from (1/2,0,0) and (0,0,1/2), Vek -1 and 2", -2, {"   0.5020000   0.0000000   0.0000000", "   0.0000000   0.0000000   0.5000000"}, {-1, 2}, 'P', "", {},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.5020000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.085567},
        {{1.5020000, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.054090},
        {{-0.4980000, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.085647},
        {{0.5020000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.050381},
        {{0.5020000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.137603},
        {{2.5020000, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.023085},
        {{0.0000000, 0.0000000, 0.5000000}, {{0, 0, 0, 2}, {0, 0, 1, 4}}, 0.046801},
        {{1.0000000, 0.0000000, 0.5000000}, {{1, 0, 0, 2}, {1, 0, 1, 4}}, 0.036355},
        {{-1.0000000, 0.0000000, 0.5000000}, {{-1, 0, 0, 2}, {-1, 0, 1, 4}}, 0.032019},
        {{0.0000000, 1.0000000, 1.5000000}, {{0, 1, 1, 2}, {0, 1, 2, 4}}, 0.014817},
        {{0.0000000, -1.0000000, -0.5000000}, {{0, -1, -1, 2}, {0, -1, 0, 4}}, 0.009317},
        {{2.0000000, 0.0000000, 0.5000000}, {{2, 0, 0, 2}, {2, 0, 1, 4}}, 0.018018},
        {{-0.5020000, 0.0000000, 0.0000000}, {{0, 0, 0, 3}}, 0.085567},
        {{0.4980000, 0.0000000, 0.0000000}, {{1, 0, 0, 3}}, 0.085647},
        {{-1.5020000, 0.0000000, 0.0000000}, {{-1, 0, 0, 3}}, 0.054090},
        {{-0.5020000, 1.0000000, 1.0000000}, {{0, 1, 1, 3}}, 0.137603},
        {{-0.5020000, -1.0000000, -1.0000000}, {{0, -1, -1, 3}}, 0.050381},
        {{1.4980000, 0.0000000, 0.0000000}, {{2, 0, 0, 3}}, 0.054235},
        {{0.0000000, 0.0000000, -0.5000000}, {{0, 0, -1, 2}, {0, 0, 0, 4}}, 0.046801},
        {{1.0000000, 0.0000000, -0.5000000}, {{1, 0, -1, 2}, {1, 0, 0, 4}}, 0.032019},
        {{-1.0000000, 0.0000000, -0.5000000}, {{-1, 0, -1, 2}, {-1, 0, 0, 4}}, 0.036355},
        {{0.0000000, 1.0000000, 0.5000000}, {{0, 1, 0, 2}, {0, 1, 1, 4}}, 0.009317},
        {{0.0000000, -1.0000000, -1.5000000}, {{0, -1, -2, 2}, {0, -1, -1, 4}}, 0.014817},
        {{2.0000000, 0.0000000, -0.5000000}, {{2, 0, -1, 2}, {2, 0, 0, 4}}, 0.016659}}},
      {"Nvk 2, (1/2,0,0) and 1e-7 from (0,0,1/2), Vek 1 and 0", 2, {"   0.5000000   0.0000000   0.0000000", "   0.0000000   0.0000000   0.5000001"}, {1, 0}, 'P', "", {2, 1, 2},
       {{{1.0000000, 0.0000000, 0.0000000}, {{1, 0, 0, 0}}, 0.000000},
        {{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{0.5000000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.266631},
        {{1.5000000, 0.0000000, 0.0000000}, {{1, 0, 0, 1}}, 0.168694},
        {{-0.5000000, 0.0000000, 0.0000000}, {{-1, 0, 0, 1}}, 0.266631},
        {{0.5000000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.100766},
        {{0.5000000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.394334},
        {{2.5000000, 0.0000000, 0.0000000}, {{2, 0, 0, 1}}, 0.072045},
        {{0.0000000, 0.0000000, 0.5000000}, {{0, 0, 0, 2}}, 0.046801},
        {{1.0000000, 0.0000000, 0.5000000}, {{1, 0, 0, 2}}, 0.036355},
        {{-1.0000000, 0.0000000, 0.5000000}, {{-1, 0, 0, 2}}, 0.032019},
        {{0.0000000, 1.0000000, 1.5000000}, {{0, 1, 1, 2}}, 0.014817},
        {{0.0000000, -1.0000000, -0.5000000}, {{0, -1, -1, 2}}, 0.009317},
        {{2.0000000, 0.0000000, 0.5000000}, {{2, 0, 0, 2}}, 0.018018}}},
      {"I, Nvk 1, (1,0,0)", 1, {"   1.0000000   0.0000000   0.0000000"}, {0, 0}, 'I', "", {1, 1, 1},
       {{{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{1.0000000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.493149},
        {{1.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.439109},
        {{1.0000000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 1.345860}}},
      {"I, Nvk -1, 1e-3 from (1,0,0)", -1, {"   1.0010000   0.0000000   0.0000000"}, {0, 0}, 'I', "", {},
       {{{0.0000000, 1.0000000, 1.0000000}, {{0, 1, 1, 0}}, 0.000000},
        {{1.0010000, 0.0000000, 0.0000000}, {{0, 0, 0, 1}}, 0.334864},
        {{1.0010000, 1.0000000, 1.0000000}, {{0, 1, 1, 1}}, 0.366303},
        {{1.0010000, -1.0000000, -1.0000000}, {{0, -1, -1, 1}}, 0.579483},
        {{-1.0010000, 0.0000000, 0.0000000}, {{0, 0, 0, 2}}, 0.334864},
        {{-1.0010000, 1.0000000, 1.0000000}, {{0, 1, 1, 2}}, 0.579483},
        {{-1.0010000, -1.0000000, -1.0000000}, {{0, -1, -1, 2}}, 0.366303},
        {{0.9990000, 0.0000000, 0.0000000}, {{2, 0, 0, 2}}, 0.335172}}},
  };
  const std::array<double, 3> a = {4.2, 4.6, 3.8};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Directory dir;
    const std::string pcr =
        crystal_pcr(c.nvk, c.vectors,
                    {atom("Fe1", c.vek[0], "0.10000 0.20000 0.30000", "3.00000  1.00000  2.00000", "0.10000"),
                     atom("Fe2", c.vek[1], "0.60000 0.55000 0.85000", "-1.00000 2.50000  0.50000", "0.20000")},
                    "   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000", std::string(1, c.lattice) + " 1");
    dir.write("sx.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"sx"});
    if (!c.refusal.empty()) {
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
      // At the line of the vector refused: the one the text names first.
      const std::size_t named = c.refusal.find('K');
      const int refused = named == std::string::npos || named + 1 >= c.refusal.size() || !std::isdigit(c.refusal[named + 1])
                              ? 1
                              : c.refusal[named + 1] - '0';
      const Lines lines = lines_of(pcr);
      std::size_t line = 0;
      for (int seen = 0; line < lines.size(); ++line)
        if (lines[line].find("Propagation Vector") != std::string::npos && ++seen == refused) break;
      const std::string number = std::to_string(line + 1);
      EXPECT_NE(run.output.find("Please check your input file at line: " + std::string(6 - number.size(), ' ') + number +
                                " !"),
                std::string::npos)
          << run.output;
      EXPECT_FALSE(fs::exists(dir.run() / "sx.int"));
      EXPECT_FALSE(fs::exists(dir.run() / "sx1.mcif"));
      EXPECT_EQ(file_text(dir.run() / "sx.pcr"), pcr);
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    // The rows of the .int by h k l nvk: Gcalc, sigma, code, y, q and Q.
    std::map<Key, double> rows;
    for (const std::string& line : lines_of(file_text(dir.run() / "sx.int"))) {
      const std::vector<double> v = numbers_in(line);
      std::istringstream indices(line);
      Key key{};
      if (v.size() != 7 || !(indices >> key.h >> key.k >> key.l >> key.n)) continue;
      EXPECT_TRUE(rows.emplace(key, v[0]).second) << line;
    }
    const bool written = !c.cells.empty();
    EXPECT_EQ(fs::exists(dir.run() / "sx1.mcif"), written);
    if (!written) {
      EXPECT_NE(run.output.find(" => WARNING!: no magnetic CIF file for phase 1: "), std::string::npos) << run.output;
    }
    std::vector<Site> sites;
    std::array<int, 3> N{1, 1, 1};
    if (written) {
      sites = mcif_sites(dir.run() / "sx1.mcif");
      for (std::size_t i = 0; i < 3; ++i) N[i] = c.cells[i];
      EXPECT_EQ(sites.size(), (c.lattice == 'I' ? 4u : 2u) * static_cast<std::size_t>(N[0] * N[1] * N[2]));
    }
    for (const Reference& r : c.at) {
      const std::string at = "Q " + std::to_string(r.Q[0]) + " " + std::to_string(r.Q[1]) + " " + std::to_string(r.Q[2]);
      std::vector<double> listed;
      for (const Key& k : r.keys)
        if (const auto row = rows.find(k); row != rows.end()) listed.push_back(row->second);
      ASSERT_EQ(listed.size(), 1u) << at << ": the point is listed once";
      // Gcalc has four decimals: half a unit of the last one, and the
      // engine's single precision.
      EXPECT_NEAR(listed.front(), r.intensity, 6e-5) << at;
      if (written) {
        EXPECT_NEAR(file_intensity(sites, N, a, r.Q), r.intensity, 3e-4 * r.intensity + 1e-5) << at;
      }
    }
  }
}

}  // namespace
