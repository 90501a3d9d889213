// Orbits, stabilisers, site multiplicities, sub-orbits and the point texts
// of an orbit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;

TEST(Orbits, SiteMultiplicitiesOfSpecialPositions) {
  struct Case {
    std::string group;
    Vec3<float> x;
    int multiplicity;
  };
  const Case cases[] = {
      {"P m -3 m", {0, 0, 0}, 1},          {"P m -3 m", {0, 0.5f, 0.5f}, 3},
      {"P m -3 m", {0.2f, 0.2f, 0.2f}, 8},  // three-fold axis
      {"P m -3 m", {0.3f, 0, 0}, 6},        // four-fold axis
      {"P m -3 m", {0.1f, 0.3f, 0}, 24},    // mirror
      {"P m -3 m", {0.1f, 0.2f, 0.3f}, 48}, {"F m -3 m", {0, 0, 0}, 4},
      {"F m -3 m", {0.25f, 0.25f, 0.25f}, 8}, {"F m -3 m", {0.11f, 0.23f, 0.37f}, 192},
      {"P 4/m m m", {0, 0, 0.3f}, 2},       // four-fold axis
      {"P 4/m m m", {0.2f, 0.2f, 0}, 4},    {"P 4/m m m", {0.1f, 0.3f, 0}, 8},
      {"R -3 m", {0, 0, 0.3f}, 6},          // three-fold axis, hexagonal axes
      {"R -3 m", {0, 0, 0}, 3},             {"R -3 m", {0.2f, 0.8f, 0.1f}, 18},
      {"P 21/c", {0, 0, 0}, 2},             {"P 21/c", {0.1f, 0.2f, 0.3f}, 4},
      {"P 6/m m m", {1.0f / 3, 2.0f / 3, 0}, 2},
      {"F d -3 m", {0.125f, 0.125f, 0.125f}, 8}, {"F d -3 m", {0, 0, 0}, 16},
      {"F d -3 m", {0.3f, 0.3f, 0.3f}, 32},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.group, g);
    ASSERT_FALSE(symm_error) << c.group << symm_error_text;
    EXPECT_EQ(get_multip_pos(c.x, g), c.multiplicity) << c.group << " " << c.x[0] << "," << c.x[1] << "," << c.x[2];
    EXPECT_FLOAT_EQ(get_occ_site(c.x, g), float(c.multiplicity) / float(g.Multiplicity)) << c.group;
    // The stabiliser and the orbit agree: |orbit| |stabiliser| = order.
    int order = 0;
    std::vector<int> ops;
    std::vector<Vec3<float>> shifts;
    get_stabilizer(c.x, g, order, ops, shifts);
    EXPECT_EQ(order * c.multiplicity, g.Multiplicity) << c.group;
  }
}

TEST(Orbits, OrbitsOfAPoint) {
  Group_Symmetry_Type g;
  set_spacegroup("F m -3 m", g);
  int mult = 0;
  std::vector<Vec3<float>> orbit;
  get_orbit({0, 0, 0}, g, mult, orbit);
  EXPECT_EQ(mult, 4);
  get_orbit({0, 0, 0}, g, mult, orbit, nullptr, true);
  EXPECT_EQ(mult, 1);

  set_spacegroup("P -1", g);
  std::vector<int> index;
  get_orbit({0.3f, 0.2f, 0.1f}, g, mult, orbit, &index);
  ASSERT_EQ(mult, 2);
  EXPECT_FLOAT_EQ(orbit[1][0], 0.7f);
  EXPECT_EQ(index, (std::vector<int>{1, 2}));
  get_orbit({0.3f, 0.2f, 0.1f}, g, mult, orbit, nullptr, false, true);
  EXPECT_NEAR(orbit[1][0], -0.3f, 1e-5f);
  get_orbit({1.3f, 0, 0}, g, mult, orbit);
  EXPECT_FLOAT_EQ(orbit[0][0], 1.3f);
  EXPECT_NEAR(orbit[1][0], 0.7f, 1e-5f);
}

TEST(Orbits, StabilisersOfAPointWithTheirCellShifts) {
  Group_Symmetry_Type g;
  set_spacegroup("P -1", g);
  int order = 0;
  std::vector<int> ops;
  std::vector<Vec3<float>> shifts;
  get_stabilizer({0.5f, 0, 0}, g, order, ops, shifts);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(ops[1], 2);
  EXPECT_EQ(shifts[1], (Vec3<float>{1, 0, 0}));
  get_stabilizer({0.1f, 0.2f, 0.3f}, g, order, ops, shifts);
  EXPECT_EQ(order, 1);
}

TEST(Orbits, TheMultiplicityKeepsTheCallersTolerance) {
  Group_Symmetry_Type g;
  set_spacegroup("P -1", g);
  tlvr::math_general::set_epsg(1.0e-3f);
  get_multip_pos({0, 0, 0}, g);
  EXPECT_FLOAT_EQ(tlvr::math_general::epsg, 1.0e-3f);
  tlvr::math_general::set_epsg_default();
}

TEST(Orbits, SubOrbitsOfASubgroup) {
  Group_Symmetry_Type g;
  set_spacegroup("P 2/m", g);
  int mult = 0;
  std::vector<Vec3<float>> orbit;
  std::vector<int> labels;
  const std::vector<int> identity_only = {1, 0};
  get_suborbits({0.1f, 0.2f, 0.3f}, g, identity_only, mult, orbit, labels);
  EXPECT_EQ(mult, 4);
  EXPECT_EQ(std::vector<int>(labels.begin(), labels.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
  const std::vector<int> two_fold = {1, 2, 0};
  get_suborbits({0.1f, 0.2f, 0.3f}, g, two_fold, mult, orbit, labels);
  EXPECT_EQ(std::vector<int>(labels.begin(), labels.begin() + 4), (std::vector<int>{1, 1, 2, 2}));
}

TEST(Orbits, PointTextsOfAnOrbit) {
  Group_Symmetry_Type g;
  set_spacegroup("P 2/m", g);
  int count = 0;
  std::vector<std::string> texts(3);
  wyckoff_orbit(g, "x,y,z", count, texts);
  EXPECT_EQ(count, 3);  // the caller's three entries bound the count
  texts.assign(48, "");
  wyckoff_orbit(g, "x,1/2,0", count, texts);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(texts[0], "x,1/2,0");
  EXPECT_EQ(texts[1], "-x,1/2,0");
  wyckoff_orbit(g, " ", count, texts);
  EXPECT_EQ(count, 0);
}

namespace {

// The orbit by the plain definition: every image compared with every point
// kept so far, modulo the lattice and, with_centring, its centring vectors.
std::vector<Vec3<float>> orbit_by_search(const Vec3<float>& x, const Group_Symmetry_Type& g, bool with_centring,
                                         std::vector<int>& index) {
  namespace mg = tlvr::math_general;
  auto same = [&](const Vec3<float>& p, const Vec3<float>& y) {
    const Vec3<float> d{p[0] - y[0], p[1] - y[1], p[2] - y[2]};
    if (mg::zbelongv(d)) return true;
    if (!with_centring) return false;
    for (int k = 1; k < std::min<int>(g.Num_Latt, static_cast<int>(g.Latt_trans.size())); ++k)
      if (mg::zbelongv(Vec3<float>{d[0] - g.Latt_trans[k][0], d[1] - g.Latt_trans[k][1], d[2] - g.Latt_trans[k][2]}))
        return true;
    return false;
  };
  int n = std::min<int>(g.Multiplicity, static_cast<int>(g.SymOp.size()));
  if (with_centring && g.Num_Latt > 1) n = std::min(n, g.Multiplicity / g.Num_Latt);
  std::vector<Vec3<float>> orbit{x};
  index.assign(1, 1);
  for (int k = 1; k < n; ++k) {
    const Vec3<float> y = mg::modulo_lat(applyso(g.SymOp[k], x));
    if (std::none_of(orbit.begin(), orbit.end(), [&](const Vec3<float>& p) { return same(p, y); })) {
      orbit.push_back(y);
      index.push_back(k + 1);
    }
  }
  return orbit;
}

}  // namespace

// Points on and just off special positions, with offsets on either side of
// the tolerance, in every tabulated setting: the site a point is taken on
// lies near it and is its own site, the orbit holds the
// images of the point under the operators whose images of the site the plain
// search keeps, and the multiplicity is the group's order over the
// stabiliser's.
TEST(Orbits, OrbitsAreThoseOfTheirSiteInEverySetting) {
  namespace mg = tlvr::math_general;
  tlvr::symmetry_tables::set_spgr_info();
  const Vec3<float> bases[] = {{0, 0, 0},          {0.25f, 0.25f, 0.25f}, {0.125f, 0.125f, 0.125f},
                               {0.5f, 0, 0.5f},    {0.17f, 0.17f, 0.17f}, {0.23f, 0, 0},
                               {0.31f, 0.5f, 0},   {1.0f / 3, 2.0f / 3, 0.19f}, {0.21f, 0.42f, 0.11f},
                               {0.27f, 0.73f, 0.5f}, {0.13f, 0.29f, 0.43f}, {0.999f, 1.0009f, -0.0011f}};
  const Vec3<float> offsets[] = {{0, 0, 0}, {0.0009f, 0, 0}, {0, -0.0011f, 0.001f}, {0.0005f, 0.0005f, -0.0015f}};
  // Images of a point and of its site differ by the rotation of their
  // difference: at most twice the tolerance, and the rounding.
  const auto near_modulo_cell = [](const Vec3<float>& a, const Vec3<float>& b) {
    for (int i = 0; i < 3; ++i) {
      const float d = a[i] - b[i];
      if (std::fabs(d - std::nearbyint(d)) > 2.0f * site_tolerance + 1.0e-4f) return false;
    }
    return true;
  };
  for (const auto& row : tlvr::symmetry_tables::spgr_info) {
    Group_Symmetry_Type g;
    set_spacegroup(row.hall_symbol, g, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << row.hall_symbol;
    for (const auto& b : bases)
      for (const auto& o : offsets) {
        const Vec3<float> x{b[0] + o[0], b[1] + o[1], b[2] + o[2]};
        const Vec3<float> site = get_site_position(x, g);
        // Placed on a line near a point, it goes on to the point.
        for (int i = 0; i < 3; ++i)
          ASSERT_LE(std::fabs(site[i] - x[i]), 2.0f * site_tolerance + 1.0e-5f)
              << row.hall_symbol << " " << x[0] << "," << x[1] << "," << x[2] << " -> " << site[0] << "," << site[1] << "," << site[2];
        ASSERT_EQ(get_site_position(site, g), site) << row.hall_symbol << " " << x[0] << "," << x[1] << "," << x[2];
        int order = 0;
        std::vector<int> ops;
        std::vector<Vec3<float>> shifts;
        get_stabilizer(x, g, order, ops, shifts);
        const int multiplicity = get_multip_pos(x, g);
        ASSERT_EQ(multiplicity * order, g.Multiplicity) << row.hall_symbol << " " << x[0] << "," << x[1] << "," << x[2];
        for (int k = 0; k < order; ++k) {
          const Vec3<float> y = applyso(g.SymOp[static_cast<std::size_t>(ops[k] - 1)], site);
          for (int i = 0; i < 3; ++i) ASSERT_NEAR(y[i] + shifts[k][i], site[i], 2.0e-5f) << row.hall_symbol;
        }
        for (bool primitive : {false, true}) {
          std::vector<int> want_index, index;
          const auto want = orbit_by_search(site, g, primitive, want_index);
          int mult = 0;
          std::vector<Vec3<float>> orbit;
          get_orbit(x, g, mult, orbit, &index, primitive);
          ASSERT_EQ(index, want_index) << row.hall_symbol << " " << x[0] << "," << x[1] << "," << x[2];
          ASSERT_EQ(orbit.front(), x);
          for (std::size_t k = 1; k < orbit.size(); ++k) {
            ASSERT_EQ(orbit[k], mg::modulo_lat(applyso(g.SymOp[static_cast<std::size_t>(index[k] - 1)], x)));
            ASSERT_TRUE(near_modulo_cell(orbit[k], want[k])) << row.hall_symbol;
          }
          ASSERT_EQ(multiplicity, static_cast<int>(want.size()) * (primitive ? std::max(g.Num_Latt, 1) : 1))
              << row.hall_symbol;
        }
      }
  }
}

// The site rule on the sites where coordinates are written to three
// decimals or a hair off: a position whose coordinates each lie within the
// tolerance of the nearest point of a special position takes that site's
// multiplicity and is placed on it; one beyond keeps the orbit of the site it
// is on (a general position its full orbit). Multiplicities are the
// tabulated ones of the sites.
TEST(Orbits, ThePositionsNearASpecialPositionTakeItsSite) {
  struct Case {
    std::string group;
    Vec3<float> x;
    int multiplicity;
    Vec3<float> site;  // where it is taken; x itself when it stays
  };
  constexpr float third = 1.0f / 3, two_thirds = 2.0f / 3;
  const Case cases[] = {
      {"P 63/m m c", {0.333f, 0.667f, 0.341f}, 4, {third, two_thirds, 0.341f}},     // 4f
      {"P 63/m m c", {0.3343f, 0.6657f, 0.25f}, 2, {third, two_thirds, 0.25f}},     // 2c
      {"P 63/m m c", {0.3343f, 0.6657f, 0.2509f}, 2, {third, two_thirds, 0.25f}},   // 2c
      {"P 63/m m c", {0.3345f, 0.6657f, 0.33f}, 12, {0.3344f, 0.6656f, 0.33f}},     // 12k x,-x,z, off the axis
      {"P -3 m 1", {0.33341f, 0.66659f, 0.25f}, 2, {third, two_thirds, 0.25f}},     // 2d
      {"P 63/m", {0.333f, 0.667f, 0.02f}, 4, {third, two_thirds, 0.02f}},           // 4f
      {"P 3 2 1", {0.333f, 0.667f, 0.2f}, 2, {third, two_thirds, 0.2f}},            // 2d
      {"P 3 2 1", {0.3345f, 0.667f, 0.2f}, 6, {0.3345f, 0.667f, 0.2f}},             // general
      {"P 6/m m m", {0.2f, 0.399f, 0.0f}, 6, {0.1995f, 0.399f, 0.0f}},              // 6l
      {"P 6/m m m", {0.2f, 0.3975f, 0.0f}, 12, {0.2f, 0.3975f, 0.0f}},              // 12p, 0.00125 off 6l
      {"P 63/m m c", {0.041f, 0.081f, 0.25f}, 6, {0.0405f, 0.081f, 0.25f}},         // 6h
      {"P 63/m m c", {0.041f, 0.085f, 0.25f}, 12, {0.041f, 0.085f, 0.25f}},         // 12j
      {"P 63/m m c", {0.041f, 0.085f, 0.2515f}, 24, {0.041f, 0.085f, 0.2515f}},     // general
      {"P a -3", {0.00038f, 0.00011f, 0.0005f}, 4, {0, 0, 0}},                      // 4a
      {"P a -3", {0.0025f, 0.0003f, 0.0002f}, 24, {0.0025f, 0.0003f, 0.0002f}},     // general
      {"P -1", {0.0009f, 0, 0}, 1, {0, 0, 0}},
      {"P -1", {1.0009f, -0.0002f, 0.4995f}, 1, {1, 0, 0.5f}},                      // another cell
      {"P -1", {0.0011f, 0, 0}, 2, {0.0011f, 0, 0}},
      {"F m -3 m", {0.2509f, 0.25f, 0.2492f}, 8, {0.25f, 0.25f, 0.25f}},            // 8c
      {"F m -3 m", {0.2512f, 0.2512f, 0.2512f}, 32, {0.2512f, 0.2512f, 0.2512f}},   // 32f, 0.0012 off 8c
      {"I a -3 d", {0.1255f, 0, 0.2495f}, 24, {0.125f, 0, 0.25f}},                  // 24c
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.group, g);
    ASSERT_FALSE(symm_error) << c.group << symm_error_text;
    const std::string where = c.group + " " + std::to_string(c.x[0]) + "," + std::to_string(c.x[1]) + "," +
                              std::to_string(c.x[2]);
    const Vec3<float> site = get_site_position(c.x, g);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(site[i], c.site[i], 2.0e-6f) << where;
    EXPECT_EQ(get_multip_pos(c.x, g), c.multiplicity) << where;
    EXPECT_EQ(get_multip_pos(site, g), c.multiplicity) << where;
    EXPECT_FLOAT_EQ(get_occ_site(c.x, g), float(c.multiplicity) / float(g.Multiplicity)) << where;
    int mult = 0;
    std::vector<Vec3<float>> orbit;
    get_orbit(c.x, g, mult, orbit);
    EXPECT_EQ(mult, c.multiplicity) << where;
    int order = 0;
    std::vector<int> ops;
    std::vector<Vec3<float>> shifts;
    get_stabilizer(c.x, g, order, ops, shifts);
    EXPECT_EQ(order * c.multiplicity, g.Multiplicity) << where;
  }
}

namespace {

// d is a translation of the lattice, centring vectors included.
bool centred_lattice_vector(const Group_Symmetry_Type& g, const Vec3<float>& d) {
  namespace mg = tlvr::math_general;
  if (mg::zbelongv(d)) return true;
  for (int k = 1; k < std::min<int>(g.Num_Latt, static_cast<int>(g.Latt_trans.size())); ++k)
    if (mg::zbelongv(Vec3<float>{d[0] - g.Latt_trans[k][0], d[1] - g.Latt_trans[k][1], d[2] - g.Latt_trans[k][2]}))
      return true;
  return false;
}

}  // namespace

// The point texts of every special position of every tabulated setting,
// read back at generic values of x, y and z, are the orbit of the
// representative's point: as many points, none two alike modulo the
// centred lattice, each an image of the first under the group.
TEST(Orbits, PointTextsReadBackAreTheOrbitOfTheirRepresentative) {
  tlvr::symmetry_tables::set_spgr_info();
  const Vec3<float> xyz{0.1372f, 0.2913f, 0.4187f};
  const auto point_of = [&](const std::string& text) {
    Mat3<int> r{};
    Vec3<float> t{};
    read_xsym(text, 1, r, t, false);
    EXPECT_FALSE(symm_error) << text;
    Vec3<float> p{};
    for (int i = 0; i < 3; ++i) p[i] = r[i][0] * xyz[0] + r[i][1] * xyz[1] + r[i][2] * xyz[2] + t[i];
    return p;
  };
  int checked = 0;
  for (const auto& row : tlvr::symmetry_tables::spgr_info) {
    Group_Symmetry_Type g;
    set_spacegroup(row.hall_symbol, g, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << row.hall_symbol;
    for (int k = 0; k < g.Wyckoff_Set.Num_Orbits; ++k) {
      const auto& w = g.Wyckoff_Set.Orbits[k];
      ASSERT_GE(w.Num_Points, 1) << row.hall_symbol;
      const Vec3<float> x = point_of(w.Point_Texts[0]);
      int mult = 0;
      std::vector<Vec3<float>> orbit;
      get_orbit(x, g, mult, orbit, nullptr, true);
      ASSERT_EQ(w.Num_Points, mult) << row.hall_symbol << " " << w.Point_Texts[0];
      EXPECT_EQ(w.Orbit_Mult, get_multip_pos(x, g)) << row.hall_symbol << " " << w.Point_Texts[0];
      std::vector<bool> met(orbit.size(), false);
      for (int i = 0; i < w.Num_Points; ++i) {
        const Vec3<float> p = tlvr::math_general::modulo_lat(point_of(w.Point_Texts[i]));
        const auto found = std::find_if(orbit.begin(), orbit.end(), [&](const Vec3<float>& q) {
          return centred_lattice_vector(g, Vec3<float>{q[0] - p[0], q[1] - p[1], q[2] - p[2]});
        });
        ASSERT_NE(found, orbit.end()) << row.hall_symbol << " " << w.Point_Texts[i];
        EXPECT_FALSE(met[found - orbit.begin()]) << row.hall_symbol << " " << w.Point_Texts[i] << " twice";
        met[found - orbit.begin()] = true;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}
