// The density map by FFT against a direct evaluation of the synthesis
// rho(x) = scale / V (F000 + 1/2 sum over all h of F(h) exp(-2 pi i h.x))
// for structures of point atoms whose structure factors are summed here
// over the whole cell; Patterson maps, difference maps, and the edge cases
// of the expansion and the transform.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tool_tests.h"

namespace {

using fourier::Fourier_Job;
using fourier::Fourier_Map;
using fourier_testing::run_steps;
using tool_tests::has_line;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;
using Vec3f = tlvr::math_3d::Vec3f;
using Index = std::array<int, 3>;

constexpr double two_pi = 2.0 * std::numbers::pi;

struct Point_Atom {
  Vec3f x;
  double f;  // scattering power, the same at every angle
};

// Every atom of the cell: the images of each atom by the operators of the
// group, one per position modulo the lattice.
std::vector<Point_Atom> cell_contents(const std::string& symbol, const std::vector<Point_Atom>& atoms) {
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::crystallographic_symmetry::set_spacegroup(symbol, group);
  std::vector<Point_Atom> cell;
  for (const Point_Atom& atom : atoms) {
    for (const auto& op : group.SymOp) {
      Vec3f y{};
      for (int i = 0; i < 3; ++i) {
        double v = op.Translation[i];
        for (int j = 0; j < 3; ++j) v += op.Rotation[i][j] * static_cast<double>(atom.x[j]);
        y[i] = static_cast<float>(v - std::floor(v + 1e-6));
      }
      bool known = false;
      for (const Point_Atom& c : cell) {
        double d = 0;
        for (int i = 0; i < 3; ++i) {
          const double t = c.x[i] - y[i];
          d += std::abs(t - std::round(t));
        }
        known = known || (d < 1e-4 && c.f == atom.f);
      }
      if (!known) cell.push_back({y, atom.f});
    }
  }
  return cell;
}

std::complex<double> structure_factor(const std::vector<Point_Atom>& cell, const Index& h) {
  std::complex<double> f;
  for (const Point_Atom& a : cell)
    f += a.f * std::exp(std::complex<double>(0.0, two_pi * (h[0] * a.x[0] + h[1] * a.x[1] + h[2] * a.x[2])));
  return f;
}

// Every index of the box |h| <= hmax, |k| <= kmax, |l| <= lmax but the origin.
std::vector<Index> box(int hmax, int kmax, int lmax) {
  std::vector<Index> indices;
  for (int h = -hmax; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l)
        if (h != 0 || k != 0 || l != 0) indices.push_back({h, k, l});
  return indices;
}

// The reflection lines (h k l Fobs Fcalc phase) of the indices chosen.
std::string reflection_lines(const std::vector<Point_Atom>& cell, const std::vector<Index>& indices) {
  std::string text = "   h   k   l   Fobs   Fcalc   Phase\n";
  char line[160];
  for (const Index& h : indices) {
    const std::complex<double> f = structure_factor(cell, h);
    std::snprintf(line, sizeof line, "%d %d %d %.6f %.6f %.5f\n", h[0], h[1], h[2], std::abs(f), std::abs(f),
                  std::arg(f) * 180.0 / std::numbers::pi);
    text += line;
  }
  return text;
}

struct Coefficient {
  Index h;
  std::complex<double> c;
};

// The coefficient of every index of the box: F(h), or |F(h)|^2 for a
// Patterson map.
std::vector<Coefficient> coefficients(const std::vector<Point_Atom>& cell, const std::vector<Index>& full_box,
                                      bool patterson) {
  std::vector<Coefficient> list;
  for (const Index& h : full_box) {
    const std::complex<double> f = structure_factor(cell, h);
    list.push_back({h, patterson ? std::complex<double>(std::norm(f)) : f});
  }
  return list;
}

// scale / V (F000 + the sum of the coefficients over the whole box) at grid
// point (i, j, k), indices from 1: the density itself.
double direct_synthesis(const std::vector<Coefficient>& list, const Index& point) {
  const auto& job = Fourier_Job;
  double sum = 0.0;
  for (const Coefficient& c : list) {
    double hx = 0.0;
    for (int i = 0; i < 3; ++i) hx += c.h[i] * static_cast<double>(point[i] - 1) / job.grid[i];
    sum += (c.c * std::exp(std::complex<double>(0.0, -two_pi * hx))).real();
  }
  return job.scale / job.cell.Dir_Vol * (job.f000 + sum);
}

struct Map_Job {
  Scratch_Directory dir{"fourier_map"};
  std::string listing;
  // The job's directives with the reflection file of the lines given.
  Map_Job(const std::string& directives, const std::string& reflections) {
    const std::string file = (dir / "job.fou").string();
    write_file(file, reflections);
    listing = run_steps(directives + "file fou " + file + "\n", 4);
  }
};

// The largest difference between the map and the direct synthesis over the
// whole grid, relative to the map's largest absolute value.
double largest_relative_difference(const std::vector<Point_Atom>& cell, const std::vector<Index>& full_box,
                                   bool patterson) {
  const std::vector<Coefficient> list = coefficients(cell, full_box, patterson);
  const auto& rho = Fourier_Map.rho;
  const double scale = std::max(std::abs(Fourier_Map.rho_max), std::abs(Fourier_Map.rho_min));
  double worst = 0.0;
  for (int k = 1; k <= rho.nz(); ++k)
    for (int j = 1; j <= rho.ny(); ++j)
      for (int i = 1; i <= rho.nx(); ++i)
        worst = std::max(worst, std::abs(rho(i, j, k) - direct_synthesis(list, {i, j, k})));
  return worst / scale;
}

TEST(FourierMap, RockSaltAgainstTheDirectSynthesis) {
  const std::vector<Point_Atom> cell = cell_contents("F m -3 m", {{{0, 0, 0}, 11.0}, {{0.5f, 0.5f, 0.5f}, 17.0}});
  ASSERT_EQ(cell.size(), 8u);
  const std::vector<Index> full_box = box(4, 4, 4);
  // Only the reflections with h >= k >= l >= 0: the symmetry gives the rest.
  std::vector<Index> unique;
  for (const Index& h : full_box)
    if (h[0] >= h[1] && h[1] >= h[2] && h[2] >= 0) unique.push_back(h);
  Map_Job job("cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\nfour fcalc\ngrid 16 16 16\nf000 100 2\n",
              reflection_lines(cell, unique));
  ASSERT_FALSE(fourier::Fourier_Error) << job.listing;
  EXPECT_EQ(Fourier_Map.n_used, static_cast<int>(unique.size()));
  EXPECT_LT(largest_relative_difference(cell, full_box, false), 1e-4);
  // The highest density stands on the chlorine atoms.
  EXPECT_FLOAT_EQ(Fourier_Map.rho(9, 9, 9), Fourier_Map.rho_max);
  EXPECT_FLOAT_EQ(Fourier_Map.rho(9, 1, 1), Fourier_Map.rho_max);
}

TEST(FourierMap, AMonoclinicStructureItsDifferenceAndItsPatterson) {
  const std::vector<Point_Atom> atoms{{{0.11f, 0.23f, 0.37f}, 26.0}, {{0.31f, 0.07f, 0.18f}, 8.0},
                                      {{0.42f, 0.36f, 0.09f}, 8.0},  {{0.21f, 0.41f, 0.29f}, 6.0},
                                      {{0.05f, 0.13f, 0.44f}, 7.0},  {{0.38f, 0.27f, 0.41f}, 8.0}};
  const std::vector<Point_Atom> cell = cell_contents("P 21/c", atoms);
  ASSERT_EQ(cell.size(), 24u);
  const std::vector<Index> full_box = box(3, 3, 4);
  // One reflection of each set of equivalents and Friedel mates.
  std::vector<Index> unique;
  for (const Index& h : full_box)
    if (h[1] >= 0 && (h[0] > 0 || (h[0] == 0 && h[2] >= 0))) unique.push_back(h);
  const std::string cell_lines = "cell 6.1 7.2 8.3 90 101.5 90\nspgr P 1 21/c 1\ngrid 16 16 16\n";
  const std::string reflections = reflection_lines(cell, unique);
  struct Case {
    std::string synthesis;
    bool patterson;
  };
  std::vector<float> first_map;
  for (const Case& c : std::vector<Case>{{"four fcalc\nf000 58 1.5\n", false},
                                         {"four fobs\nf000 58 1.5\n", false},
                                         {"four patt fosq\n", true},
                                         {"four patt fcsq\n", true}}) {
    SCOPED_TRACE(c.synthesis);
    Map_Job job(cell_lines + c.synthesis, reflections);
    ASSERT_FALSE(fourier::Fourier_Error) << job.listing;
    EXPECT_LT(largest_relative_difference(cell, full_box, c.patterson), 1e-4);
    if (first_map.empty()) {
      first_map.assign(Fourier_Map.rho.values().begin(), Fourier_Map.rho.values().end());
      // Every maximum of the map lies at an atom, within a grid step.
      for (const Point_Atom& a : cell) {
        if (a.f < 20) continue;
        Index nearest{};
        for (int i = 0; i < 3; ++i) nearest[i] = static_cast<int>(std::lround(a.x[i] * 16)) % 16 + 1;
        float around = -1e30f;
        for (int dk = -1; dk <= 1; ++dk)
          for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di)
              around = std::max(around, Fourier_Map.rho((nearest[0] + di + 15) % 16 + 1, (nearest[1] + dj + 15) % 16 + 1,
                                                        (nearest[2] + dk + 15) % 16 + 1));
        EXPECT_FLOAT_EQ(around, Fourier_Map.rho_max);
      }
    } else if (!c.patterson) {
      // Fobs = Fcalc: the same map.
      const auto values = Fourier_Map.rho.values();
      EXPECT_TRUE(std::equal(values.begin(), values.end(), first_map.begin()));
    } else {
      EXPECT_FLOAT_EQ(Fourier_Map.rho(1, 1, 1), Fourier_Map.rho_max);  // the origin peak
    }
  }
  // Fobs = Fcalc: the difference map is zero.
  Map_Job difference(cell_lines + "four diff\nf000 58\n", reflections);
  EXPECT_FLOAT_EQ(Fourier_Map.rho_max, 58.0f / Fourier_Job.cell.Dir_Vol);
  EXPECT_FLOAT_EQ(Fourier_Map.rho_min, Fourier_Map.rho_max);
}

TEST(FourierMap, EdgeCasesOfTheExpansion) {
  const std::string p1bar = "cell 8 8 8 90 90 90\nspgr P -1\nfour fobs\ngrid 8 8 8\n";
  const float volume = 512.0f;
  // Real coefficients of a centric group: h and -h land on one point with
  // one value, and the map is the full synthesis 2 F cos(2 pi x) / V.
  Map_Job one(p1bar, "1 0 0 10 10 0\n");
  for (int i = 1; i <= 8; ++i)
    EXPECT_NEAR(Fourier_Map.rho(i, 3, 5), 2.0 * 10.0 / volume * std::cos(two_pi * (i - 1) / 8.0), 1e-6);
  EXPECT_EQ(Fourier_Map.n_used, 1);
  // Of two equivalent reflections the later one is kept.
  Map_Job two(p1bar, "1 0 0 10 10 0\n-1 0 0 4 4 0\n");
  EXPECT_NEAR(Fourier_Map.rho(1, 1, 1), 2.0 * 4.0 / volume, 1e-6);
  EXPECT_EQ(Fourier_Map.n_used, 2);
  // No reflection within the limits: no map, and the reason.
  Map_Job none(p1bar + "f000 100\nrefl sran 0.3 0.4\n", "1 0 0 10 10 0\n");
  EXPECT_TRUE(fourier::Fourier_Error);
  EXPECT_EQ(Fourier_Map.rho.size(), 0u);
  EXPECT_TRUE(tool_tests::has_line(none.listing,
                                   " => Message Error: None of the 1 reflections read lies within the limits of "
                                   "sin(theta)/lambda and above the sigma cut-off: no map is calculated"))
      << none.listing;
  // The sigma cut-off.
  Map_Job weak("cell 8 8 8 90 90 90\nspgr P -1\nfour fobs\ngrid 8 8 8\nform h k l fo si\nrefl sigm 3\n",
               "1 0 0 10 4\n2 0 0 10 3\n");
  EXPECT_EQ(Fourier_Map.n_used, 1);
  // Steps and limits.
  Map_Job steps("cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\ngrid 64 64 128\n", "1 0 0 10 10 0\n");
  EXPECT_EQ(Fourier_Map.map_step, (std::array<float, 3>{0.015625f, 0.015625f, 0.0078125f}));
  EXPECT_EQ(Fourier_Map.map_limits[2], (std::array<float, 2>{0.0f, 1.0f}));
  EXPECT_EQ(Fourier_Map.rho.nz(), 128);
}

TEST(FourierMap, AGridTheTransformCannotTakeEndsTheRunWithoutMapOrExports) {
  // Grids whose count of points overflows 64 bits as much as one too fine
  // for the transform: each ends the run, nothing is made.
  for (const char* grid : {"2097152 8 8", "999999999 999999999 999999999", "2147483647 2147483647 8"}) {
    SCOPED_TRACE(grid);
    Map_Job job(std::string("cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\ngrid ") + grid + "\n", "1 0 0 10 10 0\n");
    EXPECT_TRUE(fourier::Fourier_Error);
    EXPECT_EQ(Fourier_Map.rho.size(), 0u);
  }
  EXPECT_EQ(fourier::grid_refusal({999999999, 999999999, 999999999}),
            "The grid 999999999 x 999999999 x 999999999 has more points than the 16777216 a map may have");
  EXPECT_EQ(fourier::grid_refusal({256, 256, 256}), "");

  Scratch_Directory dir("fourier_big_grid");
  write_file(dir / "big.inp", "cell 8 8 8 90 90 90\nspgr P 1\nfour fobs\ngrid 2097152 8 8\nfile fou\n");
  write_file(dir / "big.fou", "1 0 0 10 10 0\n");
  const auto run = tool_tests::run_program(FOURIER_EXECUTABLE, {"big"}, "", dir.path);
  EXPECT_NE(run.status, 0);
  const std::string listing = tool_tests::file_text(dir / "big.fout");
  EXPECT_TRUE(has_line(listing, " => Message Error: The grid 2097152 x 8 x 8 cannot be transformed: each division "
                                "must be a power of two from 8 to 1048576"))
      << listing;
  EXPECT_TRUE(has_line(listing, "       Fourier Program finished in Error"));
  for (const char* name : {"big.vts", "big.pdb", "big.pgrid"}) EXPECT_FALSE(std::filesystem::exists(dir / name));
}

}  // namespace
