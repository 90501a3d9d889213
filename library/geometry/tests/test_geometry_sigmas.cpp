// Distances and angles with standard deviations: propagation from the cell
// and coordinate sigmas against finite differences, frame independence,
// rock salt, display names and the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"

namespace geo = tlvr::geometry;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
namespace fio = tlvr::fortran_io;
using geo::Vec3f;

using tlvr::test_support::group_of;

namespace {

constexpr int unit = 74;

// Without a frame the cell is built with nullopt, which leaves the choice of Cartesian axes to
// set_crystal_cell; "A" and "C" ask for a particular one.
cm::Cell_Type cell_of(Vec3f lengths, Vec3f angles, Vec3f lsig, Vec3f asig, const char* frame = nullptr) {
  cm::Cell_Type c;
  if (frame == nullptr)
    cm::set_crystal_cell(lengths, angles, c, std::nullopt, lsig, asig);
  else
    cm::set_crystal_cell(lengths, angles, c, frame, lsig, asig);
  return c;
}

// The derivatives must be taken in the same Cartesian frame as the cell, so the frame is read back
// from it. Cart_Frame is a single char without a terminator, hence the string_view with an
// explicit length of 1.
float sigma_of(const cm::Cell_Type& cell, const Vec3f& x0, const Vec3f& x1, const Vec3f& s0, const Vec3f& s1) {
  cm::Orth_Derivs d{};
  const char frame = cell.Cart_Frame;
  cm::get_deriv_orth_cell(cell, d, std::string_view(&frame, 1));
  float dist = 0, sigma = 0;
  geo::Metric_Distance_Sigma(cell, d, x0, x1, s0, s1, dist, sigma);
  return sigma;
}

// Error propagation by central differences of the distance, in double precision.
double numerical_sigma(Vec3f len, Vec3f ang, Vec3f lsig, Vec3f asig, Vec3f x0, Vec3f x1, Vec3f s0, Vec3f s1) {
  // The distance comes from the metric tensor as the square root of d * G * d. No Cartesian axes
  // are involved, so the same reference value serves for every frame.
  auto distance = [](std::array<double, 6> p, std::array<double, 3> a, std::array<double, 3> b) {
    // The angles stay in degrees up to this point, so the derivatives are per degree and match
    // deviations given in degrees.
    const double ca = std::cos(p[3] * std::numbers::pi / 180), cb = std::cos(p[4] * std::numbers::pi / 180), cg = std::cos(p[5] * std::numbers::pi / 180);
    const double g[3][3] = {{p[0] * p[0], p[0] * p[1] * cg, p[0] * p[2] * cb},
                            {p[0] * p[1] * cg, p[1] * p[1], p[1] * p[2] * ca},
                            {p[0] * p[2] * cb, p[1] * p[2] * ca, p[2] * p[2]}};
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += d[i] * g[i][j] * d[j];
    return std::sqrt(s);
  };
  const std::array<double, 6> p{len[0], len[1], len[2], ang[0], ang[1], ang[2]};
  const std::array<double, 6> sp{lsig[0], lsig[1], lsig[2], asig[0], asig[1], asig[2]};
  const std::array<double, 3> a{x0[0], x0[1], x0[2]}, b{x1[0], x1[1], x1[2]};
  double var = 0;
  // The step is far below the cell and coordinate values, yet large enough in double precision for
  // the difference of two distances to keep its digits.
  const double h = 1e-6;
  for (int k = 0; k < 6; ++k) {
    auto up = p, dn = p;
    up[static_cast<std::size_t>(k)] += h;
    dn[static_cast<std::size_t>(k)] -= h;
    const double der = (distance(up, a, b) - distance(dn, a, b)) / (2 * h);
    // The parameters are taken as independent, so each adds its squared derivative times its
    // variance, without cross terms.
    var += der * der * sp[static_cast<std::size_t>(k)] * sp[static_cast<std::size_t>(k)];
  }
  // Only the second point is moved. The distance depends on b - a, so the derivative for the first
  // point is the same with opposite sign, and once squared it serves for the variances of both.
  for (int l = 0; l < 3; ++l) {
    auto up = b, dn = b;
    up[static_cast<std::size_t>(l)] += h;
    dn[static_cast<std::size_t>(l)] -= h;
    const double der = (distance(p, a, up) - distance(p, a, dn)) / (2 * h);
    var += der * der * (s0[static_cast<std::size_t>(l)] * s0[static_cast<std::size_t>(l)] +
                        s1[static_cast<std::size_t>(l)] * s1[static_cast<std::size_t>(l)]);
  }
  return std::sqrt(var);
}

TEST(GeometrySigmas, DistanceSigmaAgreesWithFiniteDifferencesInEveryFrame) {
  struct Case {
    Vec3f len, ang, lsig, asig, x0, x1, s0, s1;
  };
  // A cubic cell where only a has a deviation, a triclinic one with all of them, and a hexagonal
  // one where the first point is exact. In the first case d = a / 2, so the result is 0.002 / 2 =
  // 0.001.
  const Case cases[] = {
      {{5.64f, 5.64f, 5.64f}, {90, 90, 90}, {0.002f, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {}, {}},
      {{7.1f, 8.3f, 9.2f}, {81, 97, 113}, {0.001f, 0.002f, 0.003f}, {0.01f, 0.02f, 0.03f},
       {0.1f, 0.2f, 0.3f}, {0.35f, -0.1f, 0.62f}, {1e-4f, 2e-4f, 3e-4f}, {3e-4f, 1e-4f, 2e-4f}},
      {{4.9f, 4.9f, 5.4f}, {90, 90, 120}, {0.001f, 0.001f, 0.002f}, {0, 0, 0.05f},
       {1.0f / 3, 2.0f / 3, 0.1f}, {0.0f, 0.0f, 0.3f}, {}, {5e-4f, 5e-4f, 0}},
  };
  for (const Case& c : cases) {
    const double want = numerical_sigma(c.len, c.ang, c.lsig, c.asig, c.x0, c.x1, c.s0, c.s1);
    // The cast gives all entries of the list one type; a bare nullptr next to string literals
    // would not compile.
    for (const char* frame : {static_cast<const char*>(nullptr), "A", "C"}) {
      const cm::Cell_Type cell = cell_of(c.len, c.ang, c.lsig, c.asig, frame);
      // The absolute part covers small deviations, where single precision limits the result, and
      // the relative part allows 0.1 percent on larger ones.
      EXPECT_NEAR(sigma_of(cell, c.x0, c.x1, c.s0, c.s1), want, 2e-6 + 1e-3 * want)
          << "frame " << (frame ? frame : "none") << " cell " << c.len[0];
    }
  }
}

TEST(GeometrySigmas, RockSaltDistancesScaleWithTheCellLength) {
  const float sa = 0.003f;
  const cm::Cell_Type cell = cell_of({5.64f, 5.64f, 5.64f}, {90, 90, 90}, {sa, sa, sa}, {0, 0, 0});
  const cs::Group_Symmetry_Type g = group_of("F m -3 m");
  al::Structure_Atom_List_Type atoms;
  al::Allocate_Atom_List(2, atoms);
  atoms.atom[0].label = "Na";
  atoms.atom[1].label = "Cl";
  atoms.atom[1].x = {0.5f, 0.5f, 0.5f};
  std::string text;
  {
    fio::Unit_Redirect out(unit);
    geo::Distances_Angles_With_Sigmas(3.0f, 3.0f, cell, g, atoms, unit);
    text = out.output();
  }
  ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)], 6);
    for (int s = 1; s <= 6; ++s) {
      EXPECT_NEAR(geo::neighbour_distance(s, i), 2.820f, 1e-4f);
      EXPECT_NEAR(geo::neighbour_distance_sigma(s, i), 2.820f * sa / 5.64f, 1e-6f);
      EXPECT_GE(geo::neighbour_operator(s, i), 1);
      // With two atoms, 3 - i is the other one: Na has only Cl neighbours within 3.0 and Cl only
      // Na.
      EXPECT_EQ(geo::neighbour_atom(s, i), 3 - i);
    }
  }
  // Angles at the centre: 12 of 90 and 3 of 180 degrees around each atom.
  int right = 0, straight = 0;
  // The pattern fixes Na as the middle atom and Cl as the last, so angles around Cl are not
  // counted.
  const std::string at_na = ")-( Na  )-( Cl  ): ";
  for (std::size_t at = text.find(at_na); at != std::string::npos; at = text.find(at_na, at + 1)) {
    // Seven characters are just enough to hold "180.00(", the longer of the two patterns.
    const std::string v = text.substr(at + at_na.size(), 7);
    if (v.rfind("90.00(", 0) == 0) ++right;
    if (v.rfind("180.00(", 0) == 0) ++straight;
  }
  EXPECT_EQ(right, 12);
  EXPECT_EQ(straight, 3);
  EXPECT_NE(text.find("    Distances less than  3.0000  to atom:  Na    0.0000  0.0000  0.0000"), std::string::npos);
  EXPECT_NE(text.find("   -  Angles around atom:  Cl    0.5000  0.5000  0.5000"), std::string::npos);
  EXPECT_NE(text.find("         ( Cl  ) :  0.00000  0.00000 -0.50000  ( Cl  ) :  0.00000  0.00000  0.50000\n"),
            std::string::npos);
  // The deviation is given in units of the last printed digit, so 0.0015 after four decimals
  // becomes (15).
  EXPECT_NE(text.find("     Atm-1   Atm-2   Atm-3            d12 = 2.8200(15)"), std::string::npos)
      << text.substr(0, 3000);
}

TEST(GeometrySigmas, DisplayNamesAndTheTableAgreeWithThePlainListing) {
  const cm::Cell_Type cell = cell_of({5.1f, 7.3f, 6.2f}, {90, 104.5f, 90}, {0, 0, 0}, {0, 0, 0});
  const cs::Group_Symmetry_Type g = group_of("P 1 21/c 1");
  struct Name {
    const char* label;
    const char* shown;
  };
  // Names are shown in a field of five characters: short ones are moved towards the middle with
  // blanks, and longer ones are cut, so Ca12345 becomes Ca123.
  const Name names[] = {{"O", "  O  "}, {"O1", " O1  "}, {"Fe1", " Fe1 "}, {"Fe12", "Fe12 "}, {"Ca12345", "Ca123"}};
  al::Structure_Atom_List_Type atoms;
  al::Allocate_Atom_List(5, atoms);
  const Vec3f xs[] = {{0.11f, 0.23f, 0.37f}, {0.71f, 0.05f, 0.88f}, {0.0f, 0.5f, 0.5f}, {0.4f, 0.4f, 0.1f},
                      {0.9f, 0.7f, 0.6f}};
  for (int k = 0; k < 5; ++k) {
    atoms.atom[static_cast<std::size_t>(k)].label = names[k].label;
    atoms.atom[static_cast<std::size_t>(k)].x = xs[k];
  }
  std::string text;
  {
    fio::Unit_Redirect out(unit);
    // A cutoff of 0 for the angles turns their part of the listing off, which is checked below.
    geo::Distances_Angles_With_Sigmas(3.5f, 0.0f, cell, g, atoms, unit);
    text = out.output();
  }
  for (const Name& n : names)
    EXPECT_NE(text.find(std::string("to atom: ") + n.shown), std::string::npos) << n.label;
  EXPECT_EQ(text.find("Angles around"), std::string::npos);
  std::vector<std::vector<std::pair<int, float>>> with_sigmas(5);
  for (int i = 1; i <= 5; ++i) {
    for (int s = 1; s <= geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)]; ++s) {
      with_sigmas[static_cast<std::size_t>(i - 1)].emplace_back(geo::neighbour_atom(s, i), geo::neighbour_distance(s, i));
      // Neither the cell nor the atoms have been given deviations here, so the propagated value
      // must be exactly zero.
      EXPECT_EQ(geo::neighbour_distance_sigma(s, i), 0.0f);
    }
    std::sort(with_sigmas[static_cast<std::size_t>(i - 1)].begin(), with_sigmas[static_cast<std::size_t>(i - 1)].end());
  }
  // This search fills the same global table again, which is why the earlier slots were copied and
  // sorted first. Both sides are sorted, so only the set of neighbours has to agree and not their
  // order.
  geo::Print_Distances_List(3.5f, 0.0f, cell, g, atoms);
  for (int i = 1; i <= 5; ++i) {
    std::vector<std::pair<int, float>> plain;
    for (int s = 1; s <= geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)]; ++s)
      plain.emplace_back(geo::neighbour_atom(s, i), geo::neighbour_distance(s, i));
    std::sort(plain.begin(), plain.end());
    const auto& mine = with_sigmas[static_cast<std::size_t>(i - 1)];
    ASSERT_EQ(plain.size(), mine.size()) << i;
    for (std::size_t n = 0; n < plain.size(); ++n) {
      EXPECT_EQ(plain[n].first, mine[n].first);
      EXPECT_NEAR(plain[n].second, mine[n].second, 1e-4f);
    }
  }
}

}  // namespace
