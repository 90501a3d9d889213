// Site-symmetry constraints of positions and betas: on every special
// position of the tabulated settings (and of monoclinic groups turned to the
// unique axis c) the codewords must keep the atom on its site under random
// shifts, keep the betas invariant, and leave as many free parameters as the
// fixed space of the site's operators has dimensions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_math_general.h"
#include "tlvr_symmetry_tables.h"

namespace {

using namespace tlvr::engine;
namespace cs = tlvr::crystallographic_symmetry;
using cs::Mat3;
using cs::Vec3;

cs::Group_Symmetry_Type group_of(const std::string& symbol) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup(symbol, g);
  return g;
}

// The point of a coordinate triplet ("x,2x,1/4") at generic parameters.
Vec3<float> point_of(const std::string& text) {
  Mat3<int> r{};
  Vec3<float> t{};
  cs::read_xsym(text, 1, r, t, false);
  const std::array<double, 3> g = {0.1372, 0.2913, 0.4137};
  Vec3<float> x{};
  for (int i = 0; i < 3; ++i) x[i] = static_cast<float>(r[i][0] * g[0] + r[i][1] * g[1] + r[i][2] * g[2] + t[i]);
  return x;
}

// Rank of the rows by elimination with partial pivoting.
int rank_of(std::vector<std::vector<double>> rows) {
  if (rows.empty()) return 0;
  const std::size_t n = rows[0].size();
  int rank = 0;
  for (std::size_t col = 0; col < n && rank < static_cast<int>(rows.size()); ++col) {
    std::size_t pivot = static_cast<std::size_t>(rank);
    for (std::size_t r = pivot; r < rows.size(); ++r)
      if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col])) pivot = r;
    if (std::fabs(rows[pivot][col]) < 1e-9) continue;
    std::swap(rows[pivot], rows[static_cast<std::size_t>(rank)]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == static_cast<std::size_t>(rank)) continue;
      const double f = rows[r][col] / rows[static_cast<std::size_t>(rank)][col];
      for (std::size_t c = 0; c < n; ++c) rows[r][c] -= f * rows[static_cast<std::size_t>(rank)][c];
    }
    ++rank;
  }
  return rank;
}

std::vector<Mat3<int>> site_rotations(const cs::Group_Symmetry_Type& g, const Site_Stabilizer& s) {
  std::vector<Mat3<int>> r;
  for (int k = 1; k <= s.order; ++k) r.push_back(g.SymOp[static_cast<std::size_t>(s.operators[k - 1] - 1)].Rotation);
  return r;
}

// Free coordinates and free betas of a site by its rotations alone.
int free_positions(const std::vector<Mat3<int>>& rotations) {
  std::vector<std::vector<double>> rows;
  for (const Mat3<int>& R : rotations)
    for (int i = 0; i < 3; ++i) {
      std::vector<double> row(3);
      for (int j = 0; j < 3; ++j) row[j] = R[i][j] - (i == j ? 1.0 : 0.0);
      rows.push_back(row);
    }
  return 3 - rank_of(rows);
}

constexpr std::array<std::array<int, 2>, 6> beta_index = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};

Mat3<double> tensor_of(const std::array<double, 6>& b) {
  Mat3<double> t{};
  for (int k = 0; k < 6; ++k) t[beta_index[k][0]][beta_index[k][1]] = t[beta_index[k][1]][beta_index[k][0]] = b[k];
  return t;
}

// R b R^T - b as six components.
std::array<double, 6> beta_defect(const Mat3<int>& R, const std::array<double, 6>& b) {
  const Mat3<double> t = tensor_of(b);
  std::array<double, 6> d{};
  for (int k = 0; k < 6; ++k) {
    const int i = beta_index[k][0], j = beta_index[k][1];
    double v = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) v += R[i][a] * t[a][c] * R[j][c];
    d[k] = v - b[k];
  }
  return d;
}

int free_betas(const std::vector<Mat3<int>>& rotations) {
  std::vector<std::vector<double>> rows;
  for (const Mat3<int>& R : rotations) {
    std::array<std::vector<double>, 6> block;
    for (auto& row : block) row.assign(6, 0.0);
    for (int col = 0; col < 6; ++col) {
      std::array<double, 6> unit{};
      unit[col] = 1.0;
      const std::array<double, 6> d = beta_defect(R, unit);
      for (int k = 0; k < 6; ++k) block[k][col] = d[k];
    }
    for (auto& row : block) rows.push_back(row);
  }
  return 6 - rank_of(rows);
}

// The shifts that random parameter shifts give through the codewords, and
// how many distinct parameters they use.
template <std::size_t N>
std::array<double, N> shifts_of(const std::array<float, N>& codes, std::mt19937& rng, int& parameters) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> p(2000);
  for (double& v : p) v = u(rng);
  std::array<double, N> d{};
  std::vector<int> used;
  for (std::size_t i = 0; i < N; ++i) {
    const Decoded_Codeword c = Decode_Codeword(codes[i]);
    if (c.number == 0) continue;
    d[i] = c.multiplier * p[static_cast<std::size_t>(c.number)];
    if (std::find(used.begin(), used.end(), c.number) == used.end()) used.push_back(c.number);
  }
  parameters = static_cast<int>(used.size());
  return d;
}

std::string codes_text(const float* codes, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " " + std::to_string(codes[i]);
  return s;
}

// Checks one site; an empty text when the codewords are sound.
std::string check_site(const cs::Group_Symmetry_Type& g, const Vec3<float>& x, std::mt19937& rng) {
  tlvr::math_general::set_epsg(0.001f);
  Site_Stabilizer s;
  cs::get_stabilizer(x, g, s.order, s.operators, s.translations);
  const std::vector<Mat3<int>> rotations = site_rotations(g, s);
  std::string fault;

  int lcode = 0;
  std::array<float, 3> xyz = {1.0f, 1.0f, 1.0f};
  Get_atompos_ctr(x, g, lcode, xyz, &s);
  int n_xyz = 0;
  const std::array<double, 3> dx = shifts_of(xyz, rng, n_xyz);
  for (const Mat3<int>& R : rotations)
    for (int i = 0; i < 3; ++i) {
      const double image = R[i][0] * dx[0] + R[i][1] * dx[1] + R[i][2] * dx[2];
      if (std::fabs(image - dx[i]) > 1e-5) fault = " leaves the site";
    }
  if (n_xyz != free_positions(rotations))
    fault += " free xyz " + std::to_string(n_xyz) + " instead of " + std::to_string(free_positions(rotations));

  lcode = 0;
  std::array<float, 6> bcodes = {1, 1, 1, 1, 1, 1};
  std::array<float, 6> betas = {0.011f, 0.013f, 0.017f, 0.003f, 0.005f, 0.007f};
  get_atombet_ctr(x, betas, g, lcode, bcodes, &s);
  int n_beta = 0;
  const std::array<double, 6> db = shifts_of(bcodes, rng, n_beta);
  std::array<double, 6> values{};
  for (int k = 0; k < 6; ++k) values[k] = betas[k];
  for (const Mat3<int>& R : rotations) {
    for (double d : beta_defect(R, db))
      if (std::fabs(d) > 1e-5) fault += " betas shifted off the site";
    for (double d : beta_defect(R, values))
      if (std::fabs(d) > 1e-6) fault += " beta values off the site";
  }
  if (n_beta != free_betas(rotations))
    fault += " free betas " + std::to_string(n_beta) + " instead of " + std::to_string(free_betas(rotations));
  tlvr::math_general::set_epsg_default();
  if (fault.empty()) return {};
  return fault + " | xyz" + codes_text(xyz.data(), 3) + " | betas" + codes_text(bcodes.data(), 6);
}

// Monoclinic groups of the tabulated unique axis b turned to unique axis c
// (a' = c, b' = a, c' = b: x' = z, y' = x, z' = y).
cs::Group_Symmetry_Type to_unique_c(cs::Group_Symmetry_Type g) {
  const auto perm = [](const Vec3<float>& v) { return Vec3<float>{v[2], v[0], v[1]}; };
  const std::array<int, 3> old_of = {2, 0, 1};  // new coordinate i is old coordinate old_of[i]
  for (cs::Seitz_Operator_Type& op : g.SymOp) {
    Mat3<int> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = op.Rotation[old_of[i]][old_of[j]];
    op.Rotation = r;
    op.Translation = perm(op.Translation);
  }
  g.Setting_Choice = "c";
  return g;
}

TEST(SiteConstraints, EverySpecialPositionKeepsItsSiteAndItsFreedom) {
  if (tlvr::symmetry_tables::wyckoff_info.empty()) tlvr::symmetry_tables::set_wyckoff_info();
  std::mt19937 rng(20261220);
  std::vector<std::string> faults;
  int sites = 0;
  for (const auto& row : tlvr::symmetry_tables::wyckoff_info) {
    const cs::Group_Symmetry_Type g = group_of(row.Symbol);
    if (cs::symm_error || g.SymOp.empty()) {
      cs::init_err_symm();
      continue;
    }
    // Every point of every special orbit: equivalent sites are written with
    // other expressions (x,x,z next to x,y,y and -x,y,-x ...).
    std::vector<std::string> positions = {"x,y,z"};
    for (int k = 0; k < g.Wyckoff_Set.Num_Orbits; ++k) {
      const cs::Wyckoff_Orbit_Type& orbit = g.Wyckoff_Set.Orbits[static_cast<std::size_t>(k)];
      positions.insert(positions.end(), orbit.Point_Texts.begin(), orbit.Point_Texts.begin() + orbit.Num_Points);
    }
    if (g.Wyckoff_Set.Num_Orbits == 0)
      positions.insert(positions.end(), row.Positions.begin(), row.Positions.begin() + row.Num_Special);
    for (const std::string& p : positions) {
      const Vec3<float> x = point_of(p);
      ++sites;
      if (std::string f = check_site(g, x, rng); !f.empty()) faults.push_back(row.Symbol + " " + p + ":" + f);
      const bool monoclinic = g.Spg_Number >= 3 && g.Spg_Number <= 15;
      if (monoclinic) {
        const Vec3<float> xc = {x[2], x[0], x[1]};
        if (std::string f = check_site(to_unique_c(g), xc, rng); !f.empty())
          faults.push_back(row.Symbol + " (unique c) " + p + ":" + f);
      }
    }
  }
  EXPECT_GT(sites, 1000);
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " sites:\n" << all;
}

}  // namespace
