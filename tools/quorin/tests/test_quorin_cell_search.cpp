// The unit-cell search on the reciprocal-lattice points of cells the test
// knows, turned into a random orientation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

#include "quorin_test_support.h"
#include "tlvr_crystal_metrics.h"

namespace quorin_test {
namespace {

namespace cm = tlvr::crystal_metrics;
using Search_Test = Quorin_Test;
using Vec3f = tlvr::math_3d::Vec3f;
using Mat3f = tlvr::math_3d::Mat3f;
using Vec3i = tlvr::math_3d::Vec3<int>;

// A rotation from three angles (radians) about z, y and z.
Mat3f rotation(double a, double b, double c) {
  const auto rz = [](double t) {
    return std::array<std::array<double, 3>, 3>{
        {{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
  };
  const std::array<std::array<double, 3>, 3> ry{
      {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}}};
  const auto mul = [](const auto& x, const auto& y) {
    std::array<std::array<double, 3>, 3> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) r[i][j] += x[i][k] * y[k][j];
    return r;
  };
  const auto m = mul(rz(a), mul(ry, rz(c)));
  Mat3f out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = static_cast<float>(m[i][j]);
  return out;
}

// The reciprocal-lattice points of the cell within 1/d_min, turned by the
// rotation, with optional noise; `keep` chooses the indices (centring).
std::vector<Vec3i> fill_points(const cm::Cell_Type& cell, float d_min, const Mat3f& rot, float noise,
                               bool (*keep)(const Vec3i&)) {
  std::vector<Vec3i> hkl;
  auto& q = q::model;
  q.points_3d.clear();
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> u(-noise, noise);
  const int lim = 30;
  for (int h = -lim; h <= lim; ++h)
    for (int k = -lim; k <= lim; ++k)
      for (int l = -lim; l <= lim; ++l) {
        const Vec3i v{h, k, l};
        if ((h == 0 && k == 0 && l == 0) || !keep(v)) continue;
        Vec3f c{};
        for (int i = 0; i < 3; ++i) c[i] = cell.BL_M[i][0] * h + cell.BL_M[i][1] * k + cell.BL_M[i][2] * l;
        const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (len > 1.0f / d_min) continue;
        Vec3f p{};
        for (int i = 0; i < 3; ++i) p[i] = rot[i][0] * c[0] + rot[i][1] * c[1] + rot[i][2] * c[2] + u(rng);
        q.points_3d.push_back({p[0], p[1], p[2], 100.0f, 1.0f / len});
        hkl.push_back(v);
      }
  q.n_points_3d = static_cast<int>(q.points_3d.size());
  q.point_shown.assign(q.points_3d.size(), true);
  q.point_hkl.assign(q.points_3d.size(), Vec3i{});
  q.d_min = d_min;
  return hkl;
}

bool all(const Vec3i&) { return true; }
bool f_centred(const Vec3i& h) { return (h[0] + h[1]) % 2 == 0 && (h[1] + h[2]) % 2 == 0; }

// point_hkl is an integer unimodular transform of the generating indices:
// the matrix found from three points indexes every other point.
void expect_consistent_indices(const std::vector<Vec3i>& gen) {
  const auto& found = q::model.point_hkl;
  // Solve M with found = M gen from three independent generators.
  std::vector<std::size_t> pick;
  for (std::size_t i = 0; i < gen.size() && pick.size() < 3; ++i) {
    if (pick.empty()) pick.push_back(i);
    else if (pick.size() == 1) {
      const auto& a = gen[pick[0]];
      const auto& b = gen[i];
      if (a[1] * b[2] - a[2] * b[1] != 0 || a[2] * b[0] - a[0] * b[2] != 0 || a[0] * b[1] - a[1] * b[0] != 0)
        pick.push_back(i);
    } else {
      const auto& a = gen[pick[0]];
      const auto& b = gen[pick[1]];
      const auto& c = gen[i];
      const int det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                      a[2] * (b[0] * c[1] - b[1] * c[0]);
      if (det != 0) pick.push_back(i);
    }
  }
  ASSERT_EQ(pick.size(), 3u);
  Mat3f g{}, f{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      g[i][j] = static_cast<float>(gen[pick[j]][i]);
      f[i][j] = static_cast<float>(found[pick[j]][i]);
    }
  const Mat3f gi = tlvr::math_3d::invert_sp(g);
  Mat3f m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += f[i][k] * gi[k][j];
  for (std::size_t b = 0; b < gen.size(); ++b)
    for (int i = 0; i < 3; ++i) {
      const float v = m[i][0] * gen[b][0] + m[i][1] * gen[b][1] + m[i][2] * gen[b][2];
      ASSERT_NEAR(v, found[b][i], 1e-3f) << "point " << b;
    }
}

TEST_F(Search_Test, MonoclinicPointsGiveTheirCellAndIndices) {
  const cm::Cell_Type known = [] {
    cm::Cell_Type c{};
    cm::set_crystal_cell(Vec3f{5.1f, 7.3f, 9.2f}, Vec3f{90.0f, 97.0f, 90.0f}, c);
    return c;
  }();
  for (const float noise : {0.0f, 0.002f}) {
    SCOPED_TRACE(noise);
    console.str("");
    const auto gen = fill_points(known, 1.2f, rotation(0.7, 1.1, -2.3), noise, all);
    bool found = false;
    q::SEARCH_SHORTEST_VECTORS(found);
    ASSERT_TRUE(found) << console.str();
    const auto& cell = q::model.cells[0];
    std::array<float, 3> l{cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
    std::sort(l.begin(), l.end());
    // Exact points: 0.1 % and 0.1 degree; with the noise 0.5 % and 0.5 degree.
    const float lt = noise == 0.0f ? 1e-3f : 5e-3f, at = noise == 0.0f ? 0.1f : 0.5f;
    EXPECT_NEAR(l[0], 5.1f, 5.1f * lt);
    EXPECT_NEAR(l[1], 7.3f, 7.3f * lt);
    EXPECT_NEAR(l[2], 9.2f, 9.2f * lt);
    EXPECT_NEAR(cell.Lengths[1], 7.3f, 7.3f * lt);  // b unique
    EXPECT_NEAR(cell.Angles[0], 90.0f, at);
    EXPECT_NEAR(cell.Angles[1], 97.0f, at);
    EXPECT_NEAR(cell.Angles[2], 90.0f, at);
    const std::string out = console.str();
    const auto first = out.find(" -> Cell #   1: ");
    ASSERT_NE(first, std::string::npos) << out;
    const std::string line = out.substr(first, out.find('\n', first) - first);
    EXPECT_NE(line.find("onoclinic"), std::string::npos) << line;
    const float r = std::stof(line.substr(line.find("RFactor:") + 8));
    if (noise == 0.0f) {
      EXPECT_LT(r, 1e-3f) << line;
      expect_consistent_indices(gen);
    }
    EXPECT_NE(out.find(" => Printing the list of distinct cells"), std::string::npos);
  }
}

// With beta 103 the cell is 3.07 degrees from a B-centred orthorhombic
// lattice (a, b, a + 2c), inside the search's two-fold tolerance of 5
// degrees: that cell, of twice the volume, is the one reported.
TEST_F(Search_Test, APseudoOrthorhombicMonoclinicCellIsReportedAsBCentred) {
  cm::Cell_Type known{};
  cm::set_crystal_cell(Vec3f{5.1f, 7.3f, 9.2f}, Vec3f{90.0f, 103.0f, 90.0f}, known);
  fill_points(known, 1.2f, rotation(0.7, 1.1, -2.3), 0.0f, all);
  bool found = false;
  q::SEARCH_SHORTEST_VECTORS(found);
  ASSERT_TRUE(found) << console.str();
  EXPECT_NE(console.str().find(" -> Cell #   1:    5.100   7.300  17.954   90.00   86.93   90.00  RFactor:   0.0000  "
                               "Cell-Type: Orthorhombic, B-centred cell\n"),
            std::string::npos)
      << console.str();
  EXPECT_NEAR(q::model.cells[0].Dir_Vol, 2.0f * known.Dir_Vol, 1e-3f * known.Dir_Vol);
}

TEST_F(Search_Test, FCentredCubicPointsGiveTheCubicCell) {
  cm::Cell_Type known{};
  cm::set_crystal_cell(Vec3f{6.0f, 6.0f, 6.0f}, Vec3f{90.0f, 90.0f, 90.0f}, known);
  fill_points(known, 1.0f, rotation(-0.4, 0.9, 1.7), 0.0f, f_centred);
  bool found = false;
  q::SEARCH_SHORTEST_VECTORS(found);
  ASSERT_TRUE(found) << console.str();
  const std::string out = console.str();
  const auto first = out.find(" -> Cell #   1: ");
  ASSERT_NE(first, std::string::npos) << out;
  const std::string line = out.substr(first, out.find('\n', first) - first);
  EXPECT_NE(line.find("Cubic, F-centred cell"), std::string::npos) << line;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(q::model.cells[0].Lengths[i], 6.0f, 6e-3f);
    EXPECT_NEAR(q::model.cells[0].Angles[i], 90.0f, 0.1f);
  }
}

TEST_F(Search_Test, NoPointsListZeroCountsAndKeepTheModel) {
  q::model.points_3d.clear();
  q::model.n_points_3d = 0;
  q::model.point_shown.clear();
  q::model.cells[0].Lengths = {3.0f, 4.0f, 5.0f};
  bool found = true;
  q::SEARCH_SHORTEST_VECTORS(found);
  EXPECT_FALSE(found);
  const std::string out = console.str();
  EXPECT_NE(out.find(" => Number of spot + inter-spot vectors:      0\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => There are      0 non-parallel vectors\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => A total of    0 different cells has been found\n"), std::string::npos) << out;
  EXPECT_EQ(q::model.cells[0].Lengths[0], 3.0f);
}

// A tilt series about the common a* of an orthorhombic cell (5, 7, 9): the
// planes through a* and (0 k l), each turned about x by the angle of (0 k l)
// from b*. The last plane's second vector lies beyond d_min: not indexed.
TEST_F(Search_Test, TiltSeriesOfPlanesGivesTheCellAndTheirZoneAxes) {
  const double as = 1.0 / 5.0, bs = 1.0 / 7.0, cs = 1.0 / 9.0;
  const int kl[6][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {1, 2}, {3, 1}};
  auto& q = q::model;
  q.xyz_min = {-10.0f, -10.0f, -10.0f};
  q.xyz_max = {10.0f, 10.0f, 10.0f};
  for (int p = 0; p < 6; ++p) {
    auto& pl = q::ed.ed_planes[static_cast<std::size_t>(p)];
    const double y = kl[p][0] * bs, z = kl[p][1] * cs;
    pl.u1 = static_cast<float>(as);
    pl.u2 = static_cast<float>(std::sqrt(y * y + z * z));
    pl.angle = 90.0f;
    pl.ref_angle = static_cast<float>(std::atan2(z, y) * 180.0 / 3.14159265358979323846);
    pl.in_use = true;
  }
  q::ed.n_ed_planes = 6;
  q.ed_planes_read = true;
  q.d_min = 2.5f;
  q::GEN_CARTESIAN_ED(q::ed.ed_planes, 6, 2.5f);
  ASSERT_EQ(q::ed.ed_planes[5].spot2, 0);
  bool found = false;
  q::SEARCH_SHORTEST_VECTORS(found);
  ASSERT_TRUE(found) << console.str();
  std::array<float, 3> l{q.cells[0].Lengths[0], q.cells[0].Lengths[1], q.cells[0].Lengths[2]};
  std::sort(l.begin(), l.end());
  EXPECT_NEAR(l[0], 5.0f, 5e-3f);
  EXPECT_NEAR(l[1], 7.0f, 7e-3f);
  EXPECT_NEAR(l[2], 9.0f, 9e-3f);
  const std::string out = console.str();
  for (int p = 0; p < 6; ++p) {
    const auto& pl = q::ed.ed_planes[static_cast<std::size_t>(p)];
    char head[64];
    std::snprintf(head, sizeof head, "  Reciprocal plane #%3d  basis indices: (", p + 1);
    if (p == 5) {
      EXPECT_EQ(out.find(head), std::string::npos);
      continue;
    }
    EXPECT_NE(out.find(head), std::string::npos) << out;
    const auto& z = q.ed_zone_axes[static_cast<std::size_t>(p)];
    EXPECT_EQ(z[0] * pl.hkl1[0] + z[1] * pl.hkl1[1] + z[2] * pl.hkl1[2], 0) << p;
    EXPECT_EQ(z[0] * pl.hkl2[0] + z[1] * pl.hkl2[1] + z[2] * pl.hkl2[2], 0) << p;
    EXPECT_EQ(std::gcd(std::gcd(std::abs(z[0]), std::abs(z[1])), std::abs(z[2])), 1) << p;
    // The second basis vector of plane p is (0 k l) of the cell: its length.
    const auto& c = q.cells[0];
    Vec3f hc{};
    for (int i = 0; i < 3; ++i)
      hc[i] = c.BL_M[i][0] * pl.hkl2[0] + c.BL_M[i][1] * pl.hkl2[1] + c.BL_M[i][2] * pl.hkl2[2];
    EXPECT_NEAR(std::sqrt(hc[0] * hc[0] + hc[1] * hc[1] + hc[2] * hc[2]), pl.u2, 1e-3f) << p;
  }
  EXPECT_NE(out.find("    uvw =["), std::string::npos);
}

// The search's boundaries, each on it, just inside and just beyond.
TEST(Search_Bounds, EachBoundaryOnTheSideItsRuleGives) {
  namespace cs = q::cell_search;
  const float rmax = 1.0f / 0.7f;
  // Lengths: 0.008 and rmax taken; a (3, 4, 5) vector of length 0.008 too.
  EXPECT_TRUE(cs::vector_taken(0.008f, rmax));
  EXPECT_TRUE(cs::vector_taken(std::sqrt(0.0048f * 0.0048f + 0.0064f * 0.0064f), rmax));
  EXPECT_FALSE(cs::vector_taken(0.00799f, rmax));
  EXPECT_TRUE(cs::vector_taken(rmax, rmax));
  EXPECT_FALSE(cs::vector_taken(rmax * 1.0001f, rmax));
  // Members differing from the leader by 0.008 are not averaged.
  EXPECT_TRUE(cs::same_length(0.3f, 0.3079f));
  EXPECT_FALSE(cs::same_length(0.3f, 0.308f));
  // Angles: the angle of two float vectors meant to be 5 and 175 degrees apart.
  const double d = 3.14159265358979323846 / 180.0;
  const auto angle = [&](double degrees) {
    const Vec3f a{1.0f, 0.0f, 0.0f}, b{static_cast<float>(std::cos(degrees * d)), static_cast<float>(std::sin(degrees * d)), 0.0f};
    const double c = (static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1]) /
                     std::sqrt(static_cast<double>(b[0]) * b[0] + static_cast<double>(b[1]) * b[1]);
    return std::acos(std::clamp(c, -1.0, 1.0)) / d;
  };
  EXPECT_FALSE(cs::parallel(angle(5.0)));
  EXPECT_TRUE(cs::parallel(angle(4.99)));
  EXPECT_FALSE(cs::antiparallel(angle(175.0)));
  EXPECT_TRUE(cs::antiparallel(angle(175.01)));
  // Volumes: 40 and 8000 in the window, a little beyond out.
  EXPECT_TRUE(cs::volume_in_window(40.0f));
  EXPECT_TRUE(cs::volume_in_window(8000.0f));
  EXPECT_TRUE(cs::volume_in_window(1.0f / (0.05f * 0.05f * 0.05f)));
  EXPECT_FALSE(cs::volume_in_window(39.99f));
  EXPECT_FALSE(cs::volume_in_window(8001.0f));
  // Exactly 5 per cent from an accepted volume: no duplicate.
  EXPECT_FALSE(cs::duplicate_volume(105.0f, 100.0f));
  EXPECT_FALSE(cs::duplicate_volume(95.0f, 100.0f));
  EXPECT_TRUE(cs::duplicate_volume(104.99f, 100.0f));
  // R exactly 0.2 accepted; the R of a representative off by 0.2 in one index.
  EXPECT_TRUE(cs::r_accepted(0.2f));
  EXPECT_TRUE(cs::r_accepted(static_cast<float>(0.6 / 3.0)));
  EXPECT_FALSE(cs::r_accepted(0.2001f));
}

// Primitive cubic lattices whose cell volume is exactly at the window's
// bounds are found; a little beyond them nothing is (every basis of lattice
// vectors has a volume of the cell's divided by a whole number).
TEST_F(Search_Test, CellsAtTheVolumeBoundsAreFound) {
  struct Case {
    float a, d_min;
    bool found;
  };
  const float a40 = std::cbrt(40.0f);
  const Case cases[] = {{20.0f, 6.0f, true}, {20.05f, 6.0f, false}, {a40, 1.2f, true}, {0.995f * a40, 1.2f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    console.str("");
    cm::Cell_Type cell{};
    cm::set_crystal_cell({c.a, c.a, c.a}, {90, 90, 90}, cell);
    fill_points(cell, c.d_min, rotation(0, 0, 0), 0.0f, all);
    bool found = false;
    q::SEARCH_SHORTEST_VECTORS(found);
    EXPECT_EQ(found, c.found) << console.str();
    if (c.found) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(q::model.cells[0].Lengths[i], c.a, 1e-3f * c.a);
      EXPECT_NE(console.str().find("Cell-Type: Cubic, P"), std::string::npos) << console.str();
    } else {
      EXPECT_NE(console.str().find(" => A total of    0 different cells has been found\n"), std::string::npos);
    }
  }
}

// With three representatives only the triple (1, 2, 3) is tried; with two
// none. The points lie on the axes: their differences reach beyond rmax
// but for the one along x, which becomes the shortest representative.
TEST_F(Search_Test, ThreeRepresentativesGiveOneTriple) {
  auto set = [](const std::vector<Vec3f>& pts) {
    q::model.points_3d.clear();
    for (const auto& p : pts) q::model.points_3d.push_back({p[0], p[1], p[2], 100.0f, 1.0f});
    q::model.n_points_3d = static_cast<int>(pts.size());
    q::model.point_shown.assign(pts.size(), true);
    q::model.point_hkl.assign(pts.size(), Vec3i{});
    q::model.d_min = 1.0f / 0.31f;
  };
  set({{0.2f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.3f}, {0.304f, 0, 0}});
  bool found = false;
  q::SEARCH_SHORTEST_VECTORS(found);
  std::string out = console.str();
  EXPECT_NE(out.find(" => Number of spot + inter-spot vectors:      5\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => There are      3 non-parallel vectors\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => A total of    1 different cells has been found\n"), std::string::npos) << out;
  EXPECT_TRUE(found);
  // The representative along x is the difference of the two points on it
  // (the point at 0.2 differs from it by more than 0.008: not averaged).
  EXPECT_NE(out.find("     1     1    0.1040: [   -0.1040    0.0000    0.0000]\n"), std::string::npos) << out;

  console.str("");
  set({{0.2f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.3f}});
  q::SEARCH_SHORTEST_VECTORS(found);
  out = console.str();
  EXPECT_NE(out.find(" => There are      2 non-parallel vectors\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => A total of    0 different cells has been found\n"), std::string::npos) << out;
  EXPECT_FALSE(found);
}

// A lattice with no two-fold axis is listed as its Niggli cell.
TEST_F(Search_Test, TriclinicLatticeIsListedAsItsNiggliCell) {
  cm::Cell_Type cell{};
  cm::set_crystal_cell({5.1f, 6.3f, 7.4f}, {77.0f, 83.0f, 95.0f}, cell);
  fill_points(cell, 1.6f, rotation(0.3, 1.1, -0.4), 0.0f, all);
  bool found = false;
  q::SEARCH_SHORTEST_VECTORS(found);
  ASSERT_TRUE(found) << console.str();
  EXPECT_NE(console.str().find("  Cell-Type: Triclinic cell (Niggli Cell)\n"), std::string::npos) << console.str();
  EXPECT_NEAR(q::model.cells[0].Dir_Vol, cell.Dir_Vol, 1e-3f * cell.Dir_Vol);
}

}  // namespace
}  // namespace quorin_test
