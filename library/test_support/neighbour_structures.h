// Structures for the neighbour searches, made here from a fixed seed so that
// every build gets the same atoms: an organic-like molecular crystal of 143
// atoms in the asymmetric unit of P 1 21/c 1 (chains of atoms 1.42-1.58 A
// apart with tetrahedral-like angles, no two other atoms of the crystal
// nearer than 1.8 A, 1,912 neighbours within 3.2 A), and P 1
// cells of any number of atoms at the same density for the growth of a
// search with the size of the cell.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tlvr_math_3d.h"

namespace neighbour_structures {

using Vec3f = tlvr::math_3d::Vec3<float>;

struct Site {
  std::string label;
  Vec3f x{};
};

struct Structure {
  std::string group;
  Vec3f lengths{}, angles{};
  std::vector<Site> sites;
};

// A 64-bit linear congruential sequence: the same numbers on every platform.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  // Uniform in [0, 1).
  float next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>(state_ >> 40) / 16777216.0f;
  }

 private:
  std::uint64_t state_;
};

namespace detail {

// Fractional to Cartesian for a cell with a along x and b in the xy plane.
struct Frame {
  std::array<std::array<double, 3>, 3> m{};
  explicit Frame(const Vec3f& l, const Vec3f& a) {
    const double d = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(a[0] * d), cb = std::cos(a[1] * d), cg = std::cos(a[2] * d), sg = std::sin(a[2] * d);
    const double cy = (ca - cb * cg) / sg;
    const double cz = std::sqrt(1.0 - cb * cb - cy * cy);
    m = {{{l[0], l[1] * cg, l[2] * cb}, {0.0, l[1] * sg, l[2] * cy}, {0.0, 0.0, l[2] * cz}}};
  }
  // Shortest Cartesian length of the fractional difference over the shifts
  // -1..1 of its reduced form.
  double nearest(const std::array<double, 3>& f) const {
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(i)] - std::round(f[static_cast<std::size_t>(i)]);
    double best = 1e30;
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k) {
          const double u[3] = {r[0] + i, r[1] + j, r[2] + k};
          double s = 0.0;
          for (int p = 0; p < 3; ++p) {
            const double c = m[static_cast<std::size_t>(p)][0] * u[0] + m[static_cast<std::size_t>(p)][1] * u[1] +
                             m[static_cast<std::size_t>(p)][2] * u[2];
            s += c * c;
          }
          best = std::min(best, s);
        }
    return std::sqrt(best);
  }
  std::array<double, 3> to_fractional(const std::array<double, 3>& c) const {
    // Upper-triangular: back substitution.
    std::array<double, 3> f{};
    f[2] = c[2] / m[2][2];
    f[1] = (c[1] - m[1][2] * f[2]) / m[1][1];
    f[0] = (c[0] - m[0][1] * f[1] - m[0][2] * f[2]) / m[0][0];
    return f;
  }
  std::array<double, 3> to_cartesian(const std::array<double, 3>& f) const {
    std::array<double, 3> c{};
    for (std::size_t p = 0; p < 3; ++p) c[p] = m[p][0] * f[0] + m[p][1] * f[1] + m[p][2] * f[2];
    return c;
  }
};

inline std::array<double, 3> p21c_image(const std::array<double, 3>& x, int op) {
  switch (op) {
    case 1: return {-x[0], x[1] + 0.5, -x[2] + 0.5};
    case 2: return {-x[0], -x[1], -x[2]};
    case 3: return {x[0], -x[1] + 0.5, x[2] + 0.5};
    default: return x;
  }
}

}  // namespace detail

// The organic-like crystal: 11 chains of 13 atoms (C1..C143), P 1 21/c 1,
// a = 12.25, b = 19.38, c = 23.90 A, beta = 101.3 degrees (0.103 atoms per
// cubic angstrom).
inline Structure organic_like_143() {
  Structure s{"P 1 21/c 1", {12.25f, 19.38f, 23.90f}, {90.0f, 101.3f, 90.0f}, {}};
  const detail::Frame frame(s.lengths, s.angles);
  Sequence random(20240917);
  const double contact = 1.8;
  std::vector<std::array<double, 3>> placed;
  // True when x keeps 1.8 A from every image of every placed atom except the
  // last `bonded` ones (its own chain's neighbours), and from its own images.
  const auto free_at = [&](const std::array<double, 3>& x, std::size_t bonded) {
    const std::size_t checked = placed.size() >= bonded ? placed.size() - bonded : 0;
    for (int op = 0; op < 4; ++op) {
      for (std::size_t n = 0; n < placed.size(); ++n) {
        const auto y = detail::p21c_image(placed[n], op);
        const double d = frame.nearest({y[0] - x[0], y[1] - x[1], y[2] - x[2]});
        if (d < (n < checked || op != 0 ? contact : 1.3)) return false;
      }
      if (op != 0) {
        const auto y = detail::p21c_image(x, op);
        if (frame.nearest({y[0] - x[0], y[1] - x[1], y[2] - x[2]}) < contact) return false;
      }
    }
    return true;
  };
  const double pi = 3.14159265358979323846;
  while (placed.size() < 143) {
    const std::size_t start = placed.size();
    std::array<double, 3> x{random.next(), random.next(), random.next()};
    if (!free_at(x, 0)) continue;
    placed.push_back(x);
    std::array<double, 3> previous_bond{1.0, 0.0, 0.0};
    std::array<double, 3> before{0.0, 1.0, 0.0};
    int failures = 0;
    while (placed.size() - start < 13 && failures < 200) {
      // A bond of 1.42-1.58 A at 105-115 degrees to the previous one, any torsion.
      const double length = 1.42 + 0.16 * random.next();
      const double angle = (105.0 + 10.0 * random.next()) * pi / 180.0;
      const double torsion = 2.0 * pi * random.next();
      const auto& u = previous_bond;
      // A unit vector normal to u, from the bond before.
      std::array<double, 3> n{u[1] * before[2] - u[2] * before[1], u[2] * before[0] - u[0] * before[2],
                              u[0] * before[1] - u[1] * before[0]};
      double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (nn < 1e-6) {
        n = {u[1], -u[0], 0.0};
        nn = std::sqrt(n[0] * n[0] + n[1] * n[1]);
        if (nn < 1e-6) n = {0.0, u[2], -u[1]}, nn = std::fabs(u[2]) + std::fabs(u[1]);
      }
      for (double& v : n) v /= nn;
      const std::array<double, 3> w{u[1] * n[2] - u[2] * n[1], u[2] * n[0] - u[0] * n[2], u[0] * n[1] - u[1] * n[0]};
      std::array<double, 3> b{};
      for (std::size_t p = 0; p < 3; ++p)
        b[p] = std::cos(pi - angle) * u[p] +
               std::sin(pi - angle) * (std::cos(torsion) * n[p] + std::sin(torsion) * w[p]);
      const auto c0 = frame.to_cartesian(placed.back());
      const auto f = frame.to_fractional({c0[0] + length * b[0], c0[1] + length * b[1], c0[2] + length * b[2]});
      if (!free_at(f, std::min<std::size_t>(2, placed.size() - start))) {
        ++failures;
        continue;
      }
      placed.push_back(f);
      before = previous_bond;
      previous_bond = b;
    }
    if (placed.size() - start < 13) placed.resize(start);  // a chain that could not grow: started again
  }
  for (std::size_t n = 0; n < placed.size(); ++n) {
    Vec3f x{};
    for (std::size_t p = 0; p < 3; ++p) x[p] = static_cast<float>(placed[n][p] - std::floor(placed[n][p]));
    s.sites.push_back({"C" + std::to_string(n + 1), x});
  }
  return s;
}

// n atoms X1..Xn in a P 1 cell of 0.1 atoms per cubic angstrom (the cell's
// angles 88, 97, 93 degrees, edges in the ratio 1 : 1.1 : 1.2), no two
// nearer than 1.5 A.
inline Structure p1_cell_of(int n, std::uint64_t seed = 7) {
  const double volume = n / 0.1;
  const Vec3f angles{88.0f, 97.0f, 93.0f};
  const double edge = std::cbrt(volume / (1.1 * 1.2 * 0.99));
  Structure s{"P 1", {static_cast<float>(edge), static_cast<float>(1.1 * edge), static_cast<float>(1.2 * edge)}, angles, {}};
  const detail::Frame frame(s.lengths, s.angles);
  Sequence random(seed);
  std::vector<std::array<double, 3>> placed;
  while (static_cast<int>(placed.size()) < n) {
    const std::array<double, 3> x{random.next(), random.next(), random.next()};
    bool free = true;
    for (const auto& y : placed)
      if (frame.nearest({y[0] - x[0], y[1] - x[1], y[2] - x[2]}) < 1.5) {
        free = false;
        break;
      }
    if (free) placed.push_back(x);
  }
  for (std::size_t k = 0; k < placed.size(); ++k)
    s.sites.push_back({"X" + std::to_string(k + 1),
                       {static_cast<float>(placed[k][0]), static_cast<float>(placed[k][1]),
                        static_cast<float>(placed[k][2])}});
  return s;
}

}  // namespace neighbour_structures
