// Map statistics, the quadratic refinement of a peak, the insertion of a
// peak through the space group, and the peak search on maps of Gaussian
// blobs at known sites (checked against the sites and their images, and
// against a search that scans the box once per level).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "crystal_cells.h"
#include "space_groups.h"
#include "tlvr_density_maps.h"
#include "tlvr_math_3d.h"

using namespace tlvr::density_maps;
using crystal_cells::make_cell;
using tlvr::crystal_metrics::Cell_Type;
using tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using tlvr::test_support::group_of;

namespace {

// A blob: fractional site, height and width in angstrom.
struct Blob {
  Vec3<float> site;
  float height;
  float sigma;
};

// The nearest lattice image of the difference, component by component.
Vec3<float> nearest_difference(const Vec3<float>& a, const Vec3<float>& b) {
  Vec3<float> d{};
  for (int c = 0; c < 3; ++c) d[c] = a[c] - b[c] - std::round(a[c] - b[c]);
  return d;
}

// Sum of Gaussians at every symmetry image of the blobs, minus `offset`
// (which keeps the far tails below zero, where no peak is looked for).
Density_Map blob_map(int n, const std::vector<Blob>& blobs, const Group_Symmetry_Type& g, const Cell_Type& cell,
                     float offset) {
  Density_Map rho(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const Vec3<float> p{(i - 1.0f) / n, (j - 1.0f) / n, (k - 1.0f) / n};
        double v = -offset;
        for (const Blob& b : blobs)
          for (const auto& op : g.SymOp) {
            const auto cart = tlvr::math_3d::times(
                cell.Cr_Orth_cel, nearest_difference(p, tlvr::crystallographic_symmetry::applyso(op, b.site)));
            const double r2 = cart[0] * cart[0] + cart[1] * cart[1] + cart[2] * cart[2];
            v += b.height * std::exp(-r2 / (2.0 * b.sigma * b.sigma));
          }
        rho(i, j, k) = static_cast<float>(v);
      }
  return rho;
}

// Largest distance in grid steps, over the three axes, from the peak to the
// nearest symmetry image of the site.
float grid_steps_to_site(const Vec3<float>& peak, const Vec3<float>& site, const Group_Symmetry_Type& g, int n) {
  float best = 1.0e9f;
  for (const auto& op : g.SymOp) {
    const auto d = nearest_difference(peak, tlvr::crystallographic_symmetry::applyso(op, site));
    best = std::min(best, n * std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])}));
  }
  return best;
}

Vec3<float> column(const Matrix<float>& peaks, int n) { return {peaks(1, n), peaks(2, n), peaks(3, n)}; }

void expect_near(const Vec3<float>& a, const Vec3<float>& b, float tolerance = 2e-6f) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], tolerance) << c;
}

}  // namespace

TEST(MapStatistics, ValuesAndTheEmptyMap) {
  Init_Err_Maps();
  float mx = 7, mn = 7, av = 7, sg = 7;
  Map_Statistics(Density_Map(0, 4, 4), mx, mn, av, sg);
  EXPECT_TRUE(Err_Maps);
  EXPECT_EQ(Err_Maps_Message, "Some dimension on Rho is zero");
  EXPECT_EQ((std::array<float, 4>{mx, mn, av, sg}), (std::array<float, 4>{7, 7, 7, 7}));

  Map_Statistics(Density_Map(2, 2, 2, 1.0f), mx, mn, av, sg);
  EXPECT_FALSE(Err_Maps);
  EXPECT_EQ((std::array<float, 4>{mx, mn, av, sg}), (std::array<float, 4>{1, 1, 1, 0}));

  // 1..8: mean 4.5, population variance 5.25.
  Density_Map rho(2, 2, 2);
  for (std::size_t p = 0; p < 8; ++p) rho.values()[p] = static_cast<float>(p + 1);
  Map_Statistics(rho, mx, mn, av, sg);
  EXPECT_EQ(mx, 8.0f);
  EXPECT_EQ(mn, 1.0f);
  EXPECT_FLOAT_EQ(av, 4.5f);
  EXPECT_NEAR(sg, std::sqrt(5.25f), 1e-5f);

  // A variance at or below 1e-4 gives sigma 0.
  rho = Density_Map(2, 1, 1);
  rho(1, 1, 1) = 1.0f;
  rho(2, 1, 1) = 1.01f;  // variance 2.5e-5
  Map_Statistics(rho, mx, mn, av, sg);
  EXPECT_EQ(sg, 0.0f);
}

TEST(FitPeakCentre, RecoversTheCentreOfAGaussian) {
  // Scaled map of a Gaussian (3 grid steps wide) centred off the grid point
  // (5, 6, 7) by the offset; ln of it is a quadratic whose stationary point
  // the fit finds.
  struct Case {
    std::array<float, 3> offset;
  };
  const Case cases[] = {{{0.0f, 0.0f, 0.0f}}, {{0.3f, -0.2f, 0.1f}}, {{-0.45f, 0.4f, -0.35f}}};
  const int n = 16;
  for (const Case& c : cases) {
    Scaled_Map w(n, n, n);
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          const double r2 = std::pow(i - 5 - c.offset[0], 2) + std::pow(j - 6 - c.offset[1], 2) +
                            std::pow(k - 7 - c.offset[2], 2);
          w(i, j, k) = static_cast<int>(std::lround(1000.0 * std::exp(-r2 / 18.0)));
        }
    const Vec3<float> x = Fit_Peak_Centre(w, 5, 6, 7);
    EXPECT_NEAR(x[0], (4 + c.offset[0]) / n, 0.01f / n);
    EXPECT_NEAR(x[1], (5 + c.offset[1]) / n, 0.01f / n);
    EXPECT_NEAR(x[2], (6 + c.offset[2]) / n, 0.01f / n);
  }
}

TEST(FitPeakCentre, KeepsTheGridPointWhenTheFitCannotBeUsed) {
  const int n = 10;
  // A flat neighbourhood (all values at most 1: logarithms 0, singular fit).
  Scaled_Map flat(n, n, n, 1);
  expect_near(Fit_Peak_Centre(flat, 3, 4, 5), {0.2f, 0.3f, 0.4f});
  // A slope with little curvature puts the stationary point beyond one step.
  Scaled_Map slope(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        slope(i, j, k) = static_cast<int>(std::lround(
            900.0 * std::exp(-(std::pow(i - 7.5, 2) + std::pow(j - 4, 2) + std::pow(k - 5, 2)) / 50.0)));
  expect_near(Fit_Peak_Centre(slope, 3, 4, 5), {0.2f, 0.3f, 0.4f});
  // Neighbours wrap around the cell: the point (1, 1, 1) of a Gaussian at
  // the origin is the origin, and the last point of one just below 1 snaps
  // to 0, as does a centre within 0.001 of 0.
  struct Case {
    float centre;  // in grid steps from grid point 1
    int i;
    float expected;
  };
  const Case cases[] = {{0.0f, 1, 0.0f}, {19.985f, 20, 0.0f}, {0.01f, 1, 0.0f}, {0.05f, 1, 0.0025f}};
  for (const Case& c : cases) {
    const int m = 20;
    Scaled_Map w(m, 3, 3);
    for (int i = 1; i <= m; ++i) {
      double d = i - 1 - c.centre;
      d -= m * std::round(d / m);
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) {
          const double r2 = d * d + std::pow(j - 2, 2) + std::pow(k - 2, 2);
          w(i, j, k) = static_cast<int>(std::lround(1000.0 * std::exp(-r2 / 18.0)));
        }
    }
    EXPECT_NEAR(Fit_Peak_Centre(w, c.i, 2, 2)[0], c.expected, 2e-4f) << c.centre;
  }
}

TEST(AddMapPeak, RepeatsWithinAQuarterAngstromOfASymmetryImage) {
  const Group_Symmetry_Type g = group_of("P 1 21/c 1");
  const Cell_Type cell = make_cell({10, 10, 10}, {90, 90, 90});
  Matrix<float> peaks;
  int count = 0;
  Add_Map_Peak({0.3f, 0.1f, 0.4f, 5.0f}, g, cell, count, peaks);
  ASSERT_EQ(count, 1);
  expect_near(column(peaks, 1), {0.3f, 0.1f, 0.4f});
  EXPECT_EQ(peaks(4, 1), 5.0f);
  // Near the inversion image (0.7, 0.9, 0.6): 0.2 A away repeats, 0.3 A
  // away is a new peak, stored in the asymmetric unit (y at most 1/4).
  Add_Map_Peak({0.72f, 0.9f, 0.6f, 4.0f}, g, cell, count, peaks);
  EXPECT_EQ(count, 1);
  Add_Map_Peak({0.73f, 0.9f, 0.6f, 4.0f}, g, cell, count, peaks);
  ASSERT_EQ(count, 2);
  expect_near(column(peaks, 2), {0.27f, 0.1f, 0.4f});
  EXPECT_EQ(peaks(4, 2), 4.0f);
}

TEST(AddMapPeak, AsymmetricUnitBoundsAndTheLastImage) {
  // P -1 with a box from 0.1 to 0.6 along x: the upper bound has a
  // tolerance of 1e-5, the lower one none; a point with no image inside
  // is stored as its image by the last operator.
  Group_Symmetry_Type g = group_of("P -1");
  g.Asym_Unit = {{{0.1f, 0.0f, 0.0f}, {0.6f, 1.0f, 1.0f}}};
  const Cell_Type cell = make_cell({10, 10, 10}, {90, 90, 90});
  struct Case {
    float x;
    float stored_x;
  };
  const Case cases[] = {{0.600005f, 0.600005f}, {0.60002f, 0.39998f}, {0.1f, 0.1f}, {0.099995f, 0.900005f}};
  for (const Case& c : cases) {
    Matrix<float> peaks;
    int count = 0;
    Add_Map_Peak({c.x, 0.5f, 0.5f, 1.0f}, g, cell, count, peaks);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(peaks(1, 1), c.stored_x, 2e-6f) << c.x;
  }
}

TEST(SearchPeaksMap, FindsTheSymmetryUniqueSitesOfAMonoclinicMap) {
  const Group_Symmetry_Type g = group_of("P 1 21/c 1");
  const Cell_Type cell = make_cell({9, 10, 11}, {90, 105, 90});
  const std::vector<Blob> blobs = {{{0.13f, 0.07f, 0.31f}, 1.0f, 0.6f},
                                   {{0.61f, 0.18f, 0.77f}, 0.8f, 0.6f},
                                   {{0.37f, 0.12f, 0.05f}, 0.55f, 0.6f}};
  const int n = 48;
  const Density_Map rho = blob_map(n, blobs, g, cell, 0.02f);
  int npeaks = 10;
  Matrix<float> peaks;
  Search_Peaks_Map(rho, g, cell, npeaks, peaks);
  ASSERT_EQ(npeaks, 3);
  EXPECT_EQ(peaks.rows, 4);
  EXPECT_EQ(peaks.cols, 10);
  for (int p = 1; p <= 3; ++p) {
    const Vec3<float> x = column(peaks, p);
    // In order of height, within a tenth of a grid step of its site, in the
    // asymmetric unit, with the density of its grid point.
    EXPECT_LE(grid_steps_to_site(x, blobs[p - 1].site, g, n), 0.1f) << p;
    EXPECT_LE(x[1], 0.25f + 1e-5f);
    EXPECT_NEAR(peaks(4, p), blobs[p - 1].height - 0.02f, 0.1f * blobs[p - 1].height) << p;
  }
  for (int p = 4; p <= 10; ++p)
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(peaks(r, p), 0.0f);

  // Asking for one peak gives the highest and stops.
  npeaks = 1;
  Search_Peaks_Map(rho, g, cell, npeaks, peaks);
  ASSERT_EQ(npeaks, 1);
  EXPECT_LE(grid_steps_to_site(column(peaks, 1), blobs[0].site, g, n), 0.1f);
}

TEST(SearchPeaksMap, TheAbsoluteValueFindsMinimaWithTheirNegativeDensity) {
  const Group_Symmetry_Type g = group_of("P 1");
  const Cell_Type cell = make_cell({8, 8, 8}, {90, 90, 90});
  const std::vector<Blob> blobs = {{{0.25f, 0.25f, 0.25f}, 0.6f, 0.6f}, {{0.7f, 0.6f, 0.5f}, -1.0f, 0.6f}};
  const int n = 32;
  const Density_Map rho = blob_map(n, blobs, g, cell, 0.0f);
  // Without the option the maximum comes first; with it the deeper minimum,
  // then the maximum.
  for (const bool absolute : {false, true}) {
    int npeaks = absolute ? 2 : 1;
    Matrix<float> peaks;
    Search_Peaks_Map(rho, g, cell, npeaks, peaks, absolute);
    ASSERT_EQ(npeaks, absolute ? 2 : 1);
    for (int p = 1; p <= npeaks; ++p) {
      const Blob& b = blobs[absolute ? 2 - p : 0];
      EXPECT_LE(grid_steps_to_site(column(peaks, p), b.site, g, n), 0.1f) << absolute << p;
      EXPECT_NEAR(peaks(4, p), b.height, 0.1f) << absolute << p;
    }
  }
}

TEST(SearchPeaksMap, EqualNeighboursAndMapsWithoutPeaks) {
  const Group_Symmetry_Type g = group_of("P 1");
  const Cell_Type cell = make_cell({8, 8, 8}, {90, 90, 90});
  // Two equal neighbouring maxima: only the first in storage order is one.
  Density_Map rho(8, 8, 8);
  rho(3, 4, 5) = rho(4, 4, 5) = 2.0f;
  int npeaks = 5;
  Matrix<float> peaks;
  Search_Peaks_Map(rho, g, cell, npeaks, peaks);
  ASSERT_EQ(npeaks, 1);
  EXPECT_EQ(peaks(4, 1), 2.0f);
  EXPECT_GE(peaks(1, 1), 2.0f / 8);
  EXPECT_LT(peaks(1, 1), 3.0f / 8);
  EXPECT_EQ(peaks(2, 1), 3.0f / 8);

  // A map zero everywhere, and a wanted number below 1, give no peak.
  for (const int wanted : {3, 0}) {
    npeaks = wanted;
    Search_Peaks_Map(wanted ? Density_Map(4, 4, 4) : rho, g, cell, npeaks, peaks);
    EXPECT_EQ(npeaks, 0);
    EXPECT_FALSE(Err_Maps);
  }
}

namespace {

// The search as scanning the box once per level 1000, 990, .., 0 would do
// it, each local maximum above the level refitted and offered again.
int search_level_by_level(const Density_Map& rho, const Group_Symmetry_Type& g, const Cell_Type& cell, int wanted,
                          Matrix<float>& peaks) {
  peaks = Matrix<float>(4, wanted);
  const auto [lo, hi] = std::minmax_element(rho.values().begin(), rho.values().end());
  const float scale = 1000.0f / std::max(*hi, std::fabs(*lo));
  const int n[3] = {rho.nx(), rho.ny(), rho.nz()};
  Scaled_Map w(n[0], n[1], n[2]);
  for (std::size_t p = 0; p < rho.size(); ++p) w.values()[p] = static_cast<int>(std::lround(rho.values()[p] * scale));
  const auto wrap = [](int i, int m) { return (i - 1 + 2 * m) % m + 1; };
  const auto at = [&](int i, int j, int k) { return w(wrap(i, n[0]), wrap(j, n[1]), wrap(k, n[2])); };
  int first[3], last[3];
  for (int c = 0; c < 3; ++c) {
    const float lo_c = g.Asym_Unit[0][c], hi_c = g.Asym_Unit[1][c];
    first[c] = static_cast<int>(std::lround(lo_c * n[c])) + (lo_c >= 0 ? 1 : 0);
    last[c] = std::min(static_cast<int>(std::lround(hi_c * n[c])) + 1, n[c]);
  }
  int count = 0;
  for (int level = 1000; level >= 0; level -= 10)
    for (int k = first[2]; k <= last[2]; ++k)
      for (int j = first[1]; j <= last[1]; ++j)
        for (int i = first[0]; i <= last[0]; ++i) {
          const int v = at(i, j, k);
          if (v <= level) continue;
          bool maximum = true;
          for (int c = -1; c <= 1; ++c)
            for (int b = -1; b <= 1; ++b)
              for (int a = -1; a <= 1; ++a) {
                const int off = std::abs(a) + std::abs(b) + std::abs(c);
                if (off == 0 || off == 3) continue;
                const bool before = c < 0 || (c == 0 && (b < 0 || (b == 0 && a < 0)));
                const int u = at(i + a, j + b, k + c);
                maximum = maximum && (before ? v > u : v >= u);
              }
          if (!maximum) continue;
          const Vec3<float> x = Fit_Peak_Centre(w, i, j, k);
          Add_Map_Peak({x[0], x[1], x[2], rho(wrap(i, n[0]), wrap(j, n[1]), wrap(k, n[2]))}, g, cell, count, peaks);
          if (count == wanted) return count;
        }
  return count;
}

}  // namespace

TEST(SearchPeaksMap, GivesTheListOfALevelByLevelScan) {
  // Many blobs of graded heights, some sharing a band; the list, its order
  // and the stop at the wanted count are those of the level-by-level scan.
  struct Case {
    const char* group;
    int wanted;
  };
  const Case cases[] = {{"P 1 21/c 1", 40}, {"P 1 21/c 1", 7}, {"C 1 2/c 1", 40}, {"P -1", 40}};
  for (const Case& c : cases) {
    const Group_Symmetry_Type g = group_of(c.group);
    const Cell_Type cell = make_cell({9, 10, 11}, {90, 100, 90});
    std::vector<Blob> blobs;
    for (int b = 0; b < 12; ++b)
      blobs.push_back({{std::fmod(0.137f * b + 0.05f, 1.0f), std::fmod(0.071f * b + 0.02f, 0.5f),
                        std::fmod(0.293f * b + 0.11f, 1.0f)},
                       1.0f - 0.006f * b,
                       0.5f});
    const Density_Map rho = blob_map(24, blobs, g, cell, 0.03f);
    Matrix<float> expected, found;
    const int expected_count = search_level_by_level(rho, g, cell, c.wanted, expected);
    int npeaks = c.wanted;
    Search_Peaks_Map(rho, g, cell, npeaks, found);
    EXPECT_EQ(npeaks, expected_count) << c.group;
    EXPECT_GT(npeaks, 3) << c.group;
    EXPECT_EQ(found.data, expected.data) << c.group;
  }
}
