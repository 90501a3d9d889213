// Generated reflection lists against an independent generator: a brute-force
// enumeration of the indices with the cubic metric, the reflection
// conditions of F d -3 m and multiplicities counted by applying the 48
// operations of m-3m; positions 2theta = 2 asin(lambda / 2d), time of flight
// Dtt1 d and energy Dtt1 / d.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_engine_threads.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using test_support::Engine_Test_State;
using tlvr::at1;

constexpr double pi = 3.14159265358979323846;
constexpr double silicon_a = 5.431;

// Phase `phase` of pattern 1 (the phases before it without reflections)
// with the cell (lengths, angles) and the group `symbol`, the arrays
// allocated for max_reflx reflections; no widths, so that the window is the
// pattern's range.
class Generation_State {
 public:
  Generation_State(const std::string& symbol, const std::array<double, 3>& lengths,
                   const std::array<double, 3>& angles = {90.0, 90.0, 90.0}, int phase = 1, int max_reflx = 3000) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 100, max_reflx, 10, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Nph = phase;
    Phase_Flags_Type& pf = at1(Phase_Flags, phase);
    pf.Jbt = 0;
    pf.Nvk_Minus = "N";
    Phase_Pattern(phase, 1).Contribution = 1;
    Phase_Pattern(phase, 1).Npr = 5;
    tlvr::crystallographic_symmetry::set_spacegroup(symbol, at1(Phase_Space_Group, phase));
    at1(Phase_Symmetry, phase).Space_Group_Symbol = symbol;
    tlvr::crystal_metrics::Cell_Type& cell = at1(Phase_Cell, phase);
    tlvr::crystal_metrics::set_crystal_cell(
        {static_cast<float>(lengths[0]), static_cast<float>(lengths[1]), static_cast<float>(lengths[2])},
        {static_cast<float>(angles[0]), static_cast<float>(angles[1]), static_cast<float>(angles[2])}, cell);
    const auto& g = cell.GR;
    const std::array<float, 6> metric = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
    for (int slot = 6; slot <= 11; ++slot) Profile_Parameters.Profile_Value(phase, slot, 1) = metric[slot - 6];
    for (int slot : {3, 4, 5}) Profile_Parameters.Profile_Value(phase, slot, 1) = 0.0f;
    Profile_Parameters.Profile_Value(phase, 1, 1) = 1.0f;
    Pattern_Flags_Type& f = Pattern_Slot(1);
    f.Job = 0;
    f.Uni = 0;
    f.Npr = 5;
    f.Res = 0;
    f.Thmin = 10.0f;
    f.Step = 0.02f;
    f.Thmax = 140.0f;
    f.Lambda = {1.5406f, 1.5406f};
  }
  ~Generation_State() { Deallocate_Engine_Arrays(); }

 private:
  Engine_Test_State state_;
};

// A reflection class of the independent generator: sorted absolute indices.
using Key = std::array<int, 3>;
Key canonical(std::array<int, 3> h) {
  for (int& i : h) i = std::abs(i);
  std::sort(h.begin(), h.end(), std::greater<>());
  return h;
}

// The number of distinct images of h under the 48 operations of m-3m (the
// permutations of the indices with every choice of signs).
int cubic_multiplicity(const std::array<int, 3>& h) {
  std::set<std::array<int, 3>> images;
  std::array<int, 3> perm = {0, 1, 2};
  do {
    for (int signs = 0; signs < 8; ++signs) {
      std::array<int, 3> k{};
      for (int i = 0; i < 3; ++i) k[i] = ((signs >> i) & 1 ? -1 : 1) * h[perm[i]];
      images.insert(k);
    }
  } while (std::next_permutation(perm.begin(), perm.end()));
  return static_cast<int>(images.size());
}

// F d -3 m: all indices of one parity; an index 0 asks the other two to sum
// to a multiple of 4 (0kl: k + l = 4n, h00: h = 4n).
bool fd3m_allowed(const Key& h) {
  const int parity = std::abs(h[0]) % 2;
  for (int i : h)
    if (std::abs(i) % 2 != parity) return false;
  for (int z = 0; z < 3; ++z)
    if (h[z] == 0 && (h[(z + 1) % 3] + h[(z + 2) % 3]) % 4 != 0) return false;
  return true;
}

struct Expected {
  double d;
  int multiplicity;
};
// The allowed classes with d in [dmin, dmax].
std::map<Key, Expected> brute_force_fd3m(double a, double dmin, double dmax) {
  std::map<Key, Expected> out;
  const int top = static_cast<int>(a / dmin) + 1;
  for (int h = -top; h <= top; ++h)
    for (int k = -top; k <= top; ++k)
      for (int l = -top; l <= top; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double d = a / std::sqrt(static_cast<double>(h * h + k * k + l * l));
        const Key key = canonical({h, k, l});
        if (d < dmin || d > dmax || !fd3m_allowed(key)) continue;
        out[key] = {d, cubic_multiplicity(key)};
      }
  return out;
}

// The entries of phase 1 in pattern 1 by class, checking that each class is
// entered once per wavelength.
struct Entry {
  Key key;
  int wavelength;
  float position, column4;
  int multiplicity;
};
std::vector<Entry> entries() {
  std::vector<Entry> out;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
    const Reflection_Code c = Unpack_Reflection_Code(R.IREFS(n, 1));
    EXPECT_EQ(c.phase, 1);
    out.push_back({canonical(c.hkl), c.wavelength, R.REFS(n, 2, 1), R.REFS(n, 4, 1), R.MLT(n, 1)});
  }
  return out;
}

void expect_ordered(const std::vector<Entry>& list) {
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].position, list[i].position) << i;
}

TEST(GenerateReflections, SiliconListEqualsABruteForceEnumeration) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
  const double lambda = 1.5406;
  const Pattern_Flags_Type& f = Pattern_Slot(1);
  const double dmax = lambda / (2.0 * std::sin(f.Thmin / 2.0 * pi / 180.0));
  const double dmin = lambda / (2.0 * std::sin(f.Thmax / 2.0 * pi / 180.0));
  const std::map<Key, Expected> expected = brute_force_fd3m(silicon_a, dmin, dmax);
  ASSERT_GT(expected.size(), 10u);
  EXPECT_TRUE(expected.contains({2, 2, 2}));   // allowed by the group, not by the site
  EXPECT_FALSE(expected.contains({2, 0, 0}));
  EXPECT_FALSE(expected.contains({4, 2, 0}));

  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  const std::vector<Entry> list = entries();
  ASSERT_EQ(list.size(), expected.size());
  std::set<Key> seen;
  for (const Entry& e : list) {
    ASSERT_TRUE(expected.contains(e.key)) << e.key[0] << e.key[1] << e.key[2];
    EXPECT_TRUE(seen.insert(e.key).second) << "entered twice";
    const Expected& x = expected.at(e.key);
    EXPECT_EQ(e.wavelength, 1);
    EXPECT_EQ(e.multiplicity, x.multiplicity) << e.key[0] << e.key[1] << e.key[2];
    EXPECT_NEAR(e.position, 2.0 * std::asin(lambda / (2.0 * x.d)) * 180.0 / pi, 1.0e-4);
    EXPECT_NEAR(lambda / (2.0 * std::sqrt(e.column4)), x.d, 1.0e-5 * x.d);
  }
  expect_ordered(list);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
    EXPECT_EQ(R.IHKL(n, 1), 0);
    EXPECT_GT(R.REFS(n, 3, 1), 0.0f);
  }
}

TEST(GenerateReflections, TwoWavelengthsEnterEachReflectionTwiceInTheWindow) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
  Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  const std::vector<Entry> list = entries();
  const Pattern_Flags_Type& f = Pattern_Slot(1);
  std::map<std::pair<Key, int>, int> by_wavelength;
  for (const Entry& e : list) ++by_wavelength[{e.key, e.wavelength}];
  std::size_t expected_count = 0;
  for (int j = 1; j <= 2; ++j) {
    const double lambda = f.Lambda[static_cast<std::size_t>(j - 1)];
    const double dmax = lambda / (2.0 * std::sin(f.Thmin / 2.0 * pi / 180.0));
    const double dmin = lambda / (2.0 * std::sin(f.Thmax / 2.0 * pi / 180.0));
    for (const auto& [key, x] : brute_force_fd3m(silicon_a, dmin, dmax)) {
      ++expected_count;
      EXPECT_EQ((by_wavelength[{key, j}]), 1) << key[0] << key[1] << key[2] << " at wavelength " << j;
    }
  }
  EXPECT_EQ(list.size(), expected_count);
  for (const Entry& e : list) {
    const double d = silicon_a / std::sqrt(static_cast<double>(e.key[0] * e.key[0] + e.key[1] * e.key[1] + e.key[2] * e.key[2]));
    const double lambda = f.Lambda[static_cast<std::size_t>(e.wavelength - 1)];
    EXPECT_NEAR(e.position, 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / pi, 1.0e-4);
  }
  expect_ordered(list);
}

// A monoclinic P 21/c phase: 2/m multiplicities from the four operations,
// the conditions h0l: l = 2n and 0k0: k = 2n.
TEST(GenerateReflections, MonoclinicListEqualsABruteForceEnumeration) {
  const double a = 5.2, b = 7.1, c = 6.3, beta = 104.0;
  Generation_State state("P 1 21/c 1", {a, b, c}, {90.0, beta, 90.0});
  const double lambda = 1.5406;
  const Pattern_Flags_Type& f = Pattern_Slot(1);
  Pattern_Slot(1).Thmax = 70.0f;
  const double dmax = lambda / (2.0 * std::sin(f.Thmin / 2.0 * pi / 180.0));
  const double dmin = lambda / (2.0 * std::sin(f.Thmax / 2.0 * pi / 180.0));
  const double sb = std::sin(beta * pi / 180.0), cb = std::cos(beta * pi / 180.0);
  const auto inverse_d2 = [&](int h, int k, int l) {
    return h * h / (a * a * sb * sb) + k * k / (b * b) + l * l / (c * c * sb * sb) - 2.0 * h * l * cb / (a * c * sb * sb);
  };
  // Classes: the images under 1, 2 along b, -1 and m, and their Friedel mates.
  std::map<std::set<std::array<int, 3>>, Expected> expected;
  for (int h = -12; h <= 12; ++h)
    for (int k = -12; k <= 12; ++k)
      for (int l = -12; l <= 12; ++l) {
        if ((h == 0 && k == 0 && l == 0) || (k == 0 && l % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0)) continue;
        const double d = 1.0 / std::sqrt(inverse_d2(h, k, l));
        if (d < dmin || d > dmax) continue;
        const std::set<std::array<int, 3>> images = {{h, k, l}, {-h, k, -l}, {-h, -k, -l}, {h, -k, l}};
        expected[images] = {d, static_cast<int>(images.size())};
      }
  ASSERT_GT(expected.size(), 30u);
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  ASSERT_EQ(Phase_Reflection_Count(1, 1), static_cast<int>(expected.size()));
  std::set<std::set<std::array<int, 3>>> seen;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
    const std::array<int, 3> h = Unpack_Reflection_Code(R.IREFS(n, 1)).hkl;
    const std::set<std::array<int, 3>> images = {h, {-h[0], h[1], -h[2]}, {-h[0], -h[1], -h[2]}, {h[0], -h[1], h[2]}};
    ASSERT_TRUE(expected.contains(images)) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_TRUE(seen.insert(images).second);
    const Expected& x = expected.at(images);
    EXPECT_EQ(R.MLT(n, 1), x.multiplicity);
    EXPECT_NEAR(R.REFS(n, 2, 1), 2.0 * std::asin(lambda / (2.0 * x.d)) * 180.0 / pi, 1.0e-4);
    if (n > 1) {
      EXPECT_LE(R.REFS(n - 1, 2, 1), R.REFS(n, 2, 1));
    }
  }
}

// A hexagonal P 63/m m c phase measured with neutrons: the classes of the
// 24 operations of 6/mmm (permutations and a common sign of h, k, i = -h-k,
// the sign of l) and the condition l = 2n when two of h, k, i are equal.
TEST(GenerateReflections, HexagonalNeutronListEqualsABruteForceEnumeration) {
  const double a = 3.21, c = 5.21, lambda = 1.594;
  Generation_State state("P 63/m m c", {a, a, c}, {90.0, 90.0, 120.0});
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Job = 1;
  f.Thmax = 155.0f;
  f.Lambda = {static_cast<float>(lambda), static_cast<float>(lambda)};
  const double dmax = lambda / (2.0 * std::sin(f.Thmin / 2.0 * pi / 180.0));
  const double dmin = lambda / (2.0 * std::sin(f.Thmax / 2.0 * pi / 180.0));
  const auto images_of = [](int h, int k, int l) {
    std::set<std::array<int, 3>> images;
    std::array<int, 3> hki = {h, k, -h - k};
    std::sort(hki.begin(), hki.end());
    do {
      for (int sign : {1, -1})
        for (int ls : {1, -1}) images.insert({sign * hki[0], sign * hki[1], ls * l});
    } while (std::next_permutation(hki.begin(), hki.end()));
    return images;
  };
  std::map<std::set<std::array<int, 3>>, Expected> expected;
  for (int h = -8; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -12; l <= 12; ++l) {
        const int i = -h - k;
        if ((h == 0 && k == 0 && l == 0) || ((h == k || k == i || h == i) && l % 2 != 0)) continue;
        const double d = 1.0 / std::sqrt(4.0 / 3.0 * (h * h + h * k + k * k) / (a * a) + l * l / (c * c));
        if (d < dmin || d > dmax) continue;
        const std::set<std::array<int, 3>> images = images_of(h, k, l);
        expected[images] = {d, static_cast<int>(images.size())};
      }
  ASSERT_GT(expected.size(), 20u);
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  ASSERT_EQ(Phase_Reflection_Count(1, 1), static_cast<int>(expected.size()));
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
    const std::array<int, 3> h = Unpack_Reflection_Code(R.IREFS(n, 1)).hkl;
    const auto found = expected.find(images_of(h[0], h[1], h[2]));
    ASSERT_NE(found, expected.end()) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_EQ(R.MLT(n, 1), found->second.multiplicity) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(R.REFS(n, 2, 1), 2.0 * std::asin(lambda / (2.0 * found->second.d)) * 180.0 / pi, 1.0e-4);
    expected.erase(found);
  }
}

// The working group: a magnetic phase with magnetic symmetry keeps only its
// lattice and Laue class (I 41/a m d is generated as I 4/m m m); a symbol
// "P 1" rebuilt from the phase's symbol becomes "P -1" and stays so.
TEST(GenerateReflections, WorkingGroupOfTheGeneration) {
  const auto codes = [] {
    std::set<std::array<int, 3>> out;
    for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n)
      out.insert(Unpack_Reflection_Code(Reflection_Arrays.IREFS(n, 1)).hkl);
    return out;
  };
  std::set<std::array<int, 3>> lattice_only;
  {
    Generation_State state("I 4/m m m", {4.0, 4.0, 9.0});
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    lattice_only = codes();
  }
  {
    Generation_State state("I 41/a m d", {4.0, 4.0, 9.0});
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    EXPECT_LT(codes().size(), lattice_only.size());
    at1(Phase_Flags, 1).Jbt = 10;
    at1(Phase_Symmetry, 1).Mag_Below = 1;
    tlvr::fortran_io::Unit_Redirect listing(7);
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    EXPECT_EQ(codes(), lattice_only);
    EXPECT_TRUE(test_support::has_line(test_support::text_lines(listing.output()),
                                       " => Only Lattice reflection conditions are considered (magnetic phase)"));
  }

  Generation_State triclinic("P 1", {4.0, 4.5, 5.0}, {80.0, 95.0, 100.0});
  at1(Phase_Flags, 1).Jbt = 1;
  at1(Phase_Flags, 1).Isy = 1;
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P -1");
  EXPECT_GT(Phase_Reflection_Count(1, 1), 10);
}

// Time of flight (Dtt1 d), energy (Dtt1 / d) and s = 1/d patterns: the
// window of each kind and the positions.
// Pattern 1 of neutrons in the x unit uni from thmin to thmax: in 2theta at
// the wavelength of the state, otherwise with Dtt1 dtt1, a bank at
// 2 sin(theta) = 1 and back-to-back exponential peaks.
void set_neutron_pattern(int uni, float thmin, float thmax, float dtt1) {
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Uni = uni;
  f.Job = 1;
  f.Thmin = thmin;
  f.Thmax = thmax;
  if (uni != 0) {
    f.Lambda = {1.0f, 1.0f};
    Phase_Pattern(1, 1).Npr = 9;
  }
  at1(Global_Parameters.Effective_Dtt1, 1) = dtt1;
  Global_Parameters.Global_Value(9, 1) = 1.0f;
}

TEST(GenerateReflections, DispersivePatternsPlaceEveryReflectionByItsD) {
  struct Case {
    int uni;
    float thmin, thmax, dtt1;
    double dmin, dmax;  // the d range the window leaves
    double (*position)(double d, double dtt1);
  };
  const auto tof_dmin = [](double tmin, double dtt1) {
    const double r = tmin / dtt1;
    return std::max(0.1, r - (r < 0.5 ? 0.05 : r < 0.6 ? 0.08 : r < 0.7 ? 0.1 : 0.15));
  };
  const std::vector<Case> cases = {
      {1, 5000.0f, 15000.0f, 7000.0f, tof_dmin(5000.0, 7000.0), 15000.0 / 7000.0,
       [](double d, double dtt1) { return dtt1 * d; }},
      {2, 10.0f, 60.0f, 71.1f, 71.1 / 60.0, 71.1 / 10.0, [](double d, double dtt1) { return dtt1 / d; }},
      {4, 0.2f, 1.1f, 0.0f, 1.0 / 1.1, 1.0 / 0.2, [](double d, double) { return 1.0 / d; }},
  };
  for (const Case& c : cases) {
    Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
    set_neutron_pattern(c.uni, c.thmin, c.thmax, c.dtt1);
    const std::map<Key, Expected> expected = brute_force_fd3m(silicon_a, c.dmin, c.dmax);
    try {
      Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    } catch (const Program_Stop& stop) {
      FAIL() << stop.text;
    }
    const std::vector<Entry> list = entries();
    ASSERT_EQ(list.size(), expected.size()) << "Uni " << c.uni;
    for (const Entry& e : list) {
      ASSERT_TRUE(expected.contains(e.key));
      const Expected& x = expected.at(e.key);
      EXPECT_EQ(e.multiplicity, x.multiplicity);
      EXPECT_NEAR(e.position, c.position(x.d, c.dtt1), 2.0e-6 * c.position(x.d, c.dtt1)) << "Uni " << c.uni;
      EXPECT_NEAR(e.column4, x.d, 1.0e-5 * x.d);
    }
    expect_ordered(list);
  }
}

// A magnetic phase with k = (1/2, 0, 0) given as Nvk -1 and only satellites
// (Irf -1): the origin satellite first with multiplicity 1, no reflection
// without its vector, no entry equal to another or to its opposite.
TEST(GenerateReflections, SatellitesOfAMagneticPhase) {
  Generation_State state("P m -3 m", {4.0, 4.0, 4.0});
  Phase_Flags_Type& pf = at1(Phase_Flags, 1);
  pf.Jbt = 10;
  pf.Nvk = 1;
  pf.Nvk_Minus = "Y";
  at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.0f}};
  Phase_Pattern(1, 1).Irf = -1;
  Pattern_Slot(1).Thmax = 60.0f;
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int count = Phase_Reflection_Count(1, 1);
  ASSERT_GT(count, 5);
  std::vector<std::array<float, 3>> seen;
  bool origin_found = false;
  for (int n = 1; n <= count; ++n) {
    EXPECT_EQ(R.IHKL(n, 1), 1);
    const std::array<int, 3> g = Unpack_Reflection_Code(R.IREFS(n, 1)).hkl;
    const std::array<float, 3> H = {g[0] + 0.5f, static_cast<float>(g[1]), static_cast<float>(g[2])};
    if (g == std::array<int, 3>{0, 0, 0}) {
      origin_found = true;
      EXPECT_EQ(R.MLT(n, 1), 1);
    }
    for (const std::array<float, 3>& S : seen) {
      EXPECT_FALSE(S == H) << n;
      EXPECT_FALSE((S == std::array<float, 3>{-H[0], -H[1], -H[2]})) << n;
    }
    seen.push_back(H);
    // The position is that of H itself.
    const double d = 4.0 / std::sqrt(static_cast<double>(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]));
    EXPECT_NEAR(R.REFS(n, 2, 1), 2.0 * std::asin(1.5406 / (2.0 * d)) * 180.0 / pi, 1.0e-4);
  }
  EXPECT_TRUE(origin_found);
}

// LAYER_C with N 2 on a tetragonal phase: (0 0 2) is entered with the factor
// doubled, (0 0 1) and (0 0 3) are not.
TEST(GenerateReflections, LayerRuleAndMultiplier) {
  Generation_State state("P 4/m m m", {4.0, 4.0, 6.0});
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  std::map<std::array<int, 3>, float> plain;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n)
    plain[Unpack_Reflection_Code(R.IREFS(n, 1)).hkl] = R.REFS(n, 3, 1);
  ASSERT_TRUE(plain.contains({0, 0, 1}) && plain.contains({0, 0, 2}) && plain.contains({0, 0, 3}));

  at1(Phase_Commands, 1).Layer_Kind = 3;
  at1(Phase_Commands, 1).Supercell_Order = 2;
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  std::map<std::array<int, 3>, float> layered;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n)
    layered[Unpack_Reflection_Code(R.IREFS(n, 1)).hkl] = R.REFS(n, 3, 1);
  EXPECT_FALSE(layered.contains({0, 0, 1}));
  EXPECT_FALSE(layered.contains({0, 0, 3}));
  ASSERT_TRUE(layered.contains({0, 0, 2}));
  EXPECT_FLOAT_EQ(layered.at({0, 0, 2}), 2.0f * plain.at({0, 0, 2}));
  ASSERT_TRUE(layered.contains({1, 0, 1}));
  EXPECT_FLOAT_EQ(layered.at({1, 0, 1}), plain.at({1, 0, 1}));
  std::size_t odd_on_axis = 0;
  for (const auto& [h, factor] : plain) odd_on_axis += h[0] == 0 && h[1] == 0 && h[2] % 2 != 0 ? 1 : 0;
  EXPECT_EQ(layered.size(), plain.size() - odd_on_axis);
}

// DLIM 0.001 changes nothing and writes no line; 0.0011 writes the limit; a
// limit of 1.8 leaves only the reflections with d above it.
TEST(GenerateReflections, LowerDLimit) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
  tlvr::fortran_io::Unit_Redirect out(7);
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  const int all = Phase_Reflection_Count(1, 1);
  const std::string limit_line = " => Generation of reflections limited by user to d > dmin: ";
  struct Case {
    float dlim;
    bool limited;
  };
  for (const Case& c : {Case{0.001f, false}, Case{0.0011f, true}}) {
    Phase_Pattern(1, 1).dlim = c.dlim;
    tlvr::fortran_io::Unit_Redirect listing(7);
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    EXPECT_EQ(Phase_Reflection_Count(1, 1), all);
    EXPECT_EQ(test_support::has_text(test_support::text_lines(listing.output()), limit_line), c.limited) << c.dlim;
  }
  Phase_Pattern(1, 1).dlim = 1.8f;
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  const std::vector<Entry> list = entries();
  EXPECT_EQ(list.size(), brute_force_fd3m(silicon_a, 1.8, 100.0).size());
  for (const Entry& e : list) EXPECT_GT(1.5406 / (2.0 * std::sqrt(e.column4)), 1.8);
}

// Phase 9 after eight phases without reflections: its block starts at entry
// 1 and its codes are negative with phase 1's bits.
TEST(GenerateReflections, PhaseNineWritesNegativeCodes) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a}, {90.0, 90.0, 90.0}, 9);
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 9);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  ASSERT_GT(Phase_Reflection_Count(9, 1), 10);
  for (int n = 1; n <= Phase_Reflection_Count(9, 1); ++n) {
    ASSERT_LT(R.IREFS(n, 1), 0);
    const Reflection_Code c = Unpack_Reflection_Code(R.IREFS(n, 1));
    EXPECT_EQ(c.phase, 9);
    EXPECT_EQ(-R.IREFS(n, 1), *Pack_Reflection_Code(1, c.wavelength, c.hkl));
  }
}

// A list that does not fit stops the run with the box of too many
// reflections.
TEST(GenerateReflections, TooManyReflectionsStopTheRun) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a}, {90.0, 90.0, 90.0}, 1, 8);
  EXPECT_THROW(Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1), Program_Stop);
  ASSERT_FALSE(test_support::Recorded_Messages.boxes.empty());
  EXPECT_EQ(test_support::Recorded_Messages.boxes.back().text, " Too many reflections");
  EXPECT_EQ(test_support::Recorded_Messages.boxes.back().stop, 1);
}

// A profile-matching phase without atoms starts from the observed pattern:
// FF LP Scale CORR MLT = max(|Y - BK| H, 0.001) at the nearest point.
TEST(GenerateReflections, ProfileMatchingStartsFromTheObservedPattern) {
  for (const float background : {0.0f, 250.0f}) {
    Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
    at1(Phase_Flags, 1).Jbt = 2;
    Profile_Parameters.Profile_Value(1, 5, 1) = 0.01f;  // W: every width 0.1
    Profile_Parameters.Profile_Value(1, 1, 1) = 2.0f;
    const Pattern_Flags_Type& f = Pattern_Slot(1);
    const int npts = static_cast<int>((f.Thmax - f.Thmin) / f.Step) + 1;
    Deallocate_Engine_Arrays();
    Dimension_Limits.MaxPOINT = npts + 1;
    Allocate_Engine_Arrays();
    at1(Measured_Patterns, 1).NPTS = npts;
    at1(Measured_Patterns, 1).Constant_Step = 1;
    for (int i = 1; i <= npts; ++i) {
      Pattern_Points.TXV(i, 1) = f.Thmin + static_cast<float>(i - 1) * f.Step;
      Pattern_Points.Y(i, 1) = 250.0f;
      Pattern_Points.BK(i, 1) = background;
    }
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    ASSERT_GT(Phase_Reflection_Count(1, 1), 10);
    for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
      EXPECT_NEAR(R.REFS(n, 1, 1), 0.1f, 1.0e-6f);
      const float product = R.FF(n, 1) * R.REFS(n, 3, 1) * 2.0f * R.CORR(n, 1) * static_cast<float>(R.MLT(n, 1));
      const float expected = background == 0.0f ? 25.0f : 0.001f;
      EXPECT_NEAR(product, expected, 1.0e-4f * expected) << n;
    }
  }
}

// A profile-matching phase with atoms starts from their structure factor:
// one atom at the origin scattering 1 with occupancy o gives FF = o^2 for
// every reflection.
TEST(GenerateReflections, ProfileMatchingWithAtomsStartsFromTheirStructureFactor) {
  for (const float occupancy : {1.0f, 0.5f}) {
    Generation_State state("P m -3 m", {4.0, 4.0, 4.0});
    at1(Phase_Flags, 1).Jbt = 2;
    at1(Phase_Flags, 1).Nat = 1;
    Phase_Symmetry_Type& sym = at1(Phase_Symmetry, 1);
    sym.Rot_Index = {1};
    sym.Op_Translation = {{0.0f, 0.0f, 0.0f}};
    sym.Nsym = 1;
    sym.Cen = 1;
    sym.Sym_Factor = 1.0f;
    sym.Sym_Factor_Sq = 1;
    Atom_Parameters.Atom_Value(1, 5) = occupancy;
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    ASSERT_GT(Phase_Reflection_Count(1, 1), 10);
    for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n)
      EXPECT_NEAR(Reflection_Arrays.FF(n, 1), occupancy * occupancy, 1.0e-5f) << n;
  }
}

// The cell of phase 1 (cubic) with its metric slots, as the refinement
// leaves a refined cell.
void set_cubic_cell(double a) {
  tlvr::crystal_metrics::Cell_Type& cell = at1(Phase_Cell, 1);
  const float af = static_cast<float>(a);
  tlvr::crystal_metrics::set_crystal_cell({af, af, af}, {90.0f, 90.0f, 90.0f}, cell);
  const auto& g = cell.GR;
  const std::array<float, 6> metric = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
  for (int slot = 6; slot <= 11; ++slot) Profile_Parameters.Profile_Value(1, slot, 1) = metric[slot - 6];
}

// Every column of the entries of pattern 1 a list builder writes, in order.
struct Listed_Entry {
  int code, vector, multiplicity;
  std::array<float, 6> refs;
  float multiplier, ff;
  bool operator==(const Listed_Entry&) const = default;
};
std::vector<Listed_Entry> listed_entries() {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::vector<Listed_Entry> out;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
    Listed_Entry e{R.IREFS(n, 1), R.IHKL(n, 1), R.MLT(n, 1), {}, R.Factor_Multiplier(n, 1), R.FF(n, 1)};
    for (int c = 1; c <= 6; ++c) e.refs[static_cast<std::size_t>(c - 1)] = R.REFS(n, c, 1);
    out.push_back(e);
  }
  return out;
}

// A list made again after the cell was refined 0.3 % longer is the list the
// refined cell generates: the reflections the new limits let in and out
// (against the brute-force enumeration at the new cell), their positions,
// widths and factors to the bit as a generation from the refined cell gives
// them (the factor of column 3 the multiplicity times 1 / (2 sin^2 cos) of a
// neutron pattern, 0.5 sin(theta_bank) d^4 in time of flight, d^2 in energy),
// and the intensities a profile-matching refinement gave the reflections
// kept.
TEST(RebuildReflectionList, TheListOfARefinedCellIsTheOneItGenerates) {
  struct Case {
    int uni;
    float thmin, thmax, dtt1;
    double dmin, dmax;  // the d range at the refined cell
    double (*factor)(double d);
  };
  constexpr double a1 = silicon_a * 1.003;
  const double lambda = 1.5406;
  const auto tof_dmin = [](double tmin, double dtt1) {
    const double r = tmin / dtt1;
    return std::max(0.1, r - (r < 0.5 ? 0.05 : r < 0.6 ? 0.08 : r < 0.7 ? 0.1 : 0.15));
  };
  const std::vector<Case> cases = {
      // 2theta 20 .. 94.74 degrees of neutrons (d from 1.0470): (511) and
      // (333) of the refined cell (1.0483) enter at the top.
      {0, 20.0f, 94.74f, 0.0f, lambda / (2.0 * std::sin(47.37 * pi / 180.0)), lambda / (2.0 * std::sin(10.0 * pi / 180.0)),
       [](double d) {
         const double s = 1.5406 / (2.0 * d), c = std::sqrt(1.0 - s * s);
         return 1.0 / (2.0 * s * s * c);
       }},
      // Time of flight up to d 3.14: (111) of the refined cell (3.1450) leaves.
      {1, 5000.0f, 21980.0f, 7000.0f, tof_dmin(5000.0, 7000.0), 21980.0 / 7000.0,
       [](double d) { return 0.5 * d * d * d * d; }},
      // Energies up to 67.9 keV (d from 1.0471): (511) and (333) enter.
      {2, 10.0f, 67.9f, 71.1f, 71.1 / 67.9, 71.1 / 10.0, [](double d) { return d * d; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Uni " + std::to_string(c.uni));
    Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
    set_neutron_pattern(c.uni, c.thmin, c.thmax, c.dtt1);
    at1(Phase_Flags, 1).Jbt = 2;  // profile matching: intensities of its own
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    Fold_Multiplicities(1, 1);
    // The intensities the refinement gave the reflections, by their codes.
    std::map<int, float> given;
    for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
      Reflection_Arrays.FF(n, 1) = 1000.0f + static_cast<float>(n);
      given[Reflection_Arrays.IREFS(n, 1)] = Reflection_Arrays.FF(n, 1);
    }
    const std::size_t before = static_cast<std::size_t>(Phase_Reflection_Count(1, 1));

    set_cubic_cell(a1);
    Rebuild_Reflection_List(1);
    const std::vector<Listed_Entry> rebuilt = listed_entries();
    const std::map<Key, Expected> expected = brute_force_fd3m(a1, c.dmin, c.dmax);
    ASSERT_EQ(rebuilt.size(), expected.size());
    EXPECT_NE(rebuilt.size(), before) << "the refined cell lets reflections in or out";
    bool kept_any = false, new_any = false;
    for (const Listed_Entry& e : rebuilt) {
      const Key key = canonical(Unpack_Reflection_Code(e.code).hkl);
      ASSERT_TRUE(expected.contains(key)) << key[0] << key[1] << key[2];
      const Expected& x = expected.at(key);
      EXPECT_NEAR(e.refs[2], x.multiplicity * c.factor(x.d), 2.0e-5 * x.multiplicity * c.factor(x.d))
          << key[0] << key[1] << key[2];
      EXPECT_EQ(e.multiplier, static_cast<float>(x.multiplicity));
      if (given.contains(e.code)) {
        EXPECT_EQ(e.ff, given.at(e.code));
        kept_any = true;
      } else {
        new_any = true;
      }
    }
    EXPECT_TRUE(kept_any);
    EXPECT_TRUE(c.uni == 1 || new_any);  // in time of flight (111) leaves

    // The same list the refined cell generates, the kept intensities aside.
    Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
    Fold_Multiplicities(1, 1);
    std::vector<Listed_Entry> fresh = listed_entries();
    ASSERT_EQ(fresh.size(), rebuilt.size());
    for (std::size_t n = 0; n < fresh.size(); ++n) {
      if (given.contains(fresh[n].code)) fresh[n].ff = given.at(fresh[n].code);
      EXPECT_EQ(fresh[n], rebuilt[n]) << "entry " << n + 1;
    }
  }
}

// Every column of entries 1 .. count + 1 of pattern 1 (the one after the
// last, which a generation may have begun and left).
struct Entry_Columns {
  int code, vector, multiplicity, special_code;
  bool special;
  std::array<float, 6> refs;
  std::array<float, 8> more;
  bool operator==(const Entry_Columns&) const = default;
};
std::vector<Entry_Columns> entry_columns() {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::vector<Entry_Columns> out;
  for (int n = 1; n <= std::min(Phase_Reflection_Count(1, 1) + 1, R.REFS.extent(0)); ++n) {
    Entry_Columns e{R.IREFS(n, 1), R.IHKL(n, 1), R.MLT(n, 1), R.ICOD(n, 1), R.SPEC_REF(n, 1), {}, {}};
    for (int c = 1; c <= 6; ++c) e.refs[static_cast<std::size_t>(c - 1)] = R.REFS(n, c, 1);
    e.more = {R.HALFG(n, 1), R.HALFL(n, 1), R.GAM(n, 1), R.GGI(n, 1), R.CCI(n, 1), R.FF(n, 1), R.CORR(n, 1),
              R.Factor_Multiplier(n, 1)};
    out.push_back(e);
  }
  return out;
}

// What a cycle does to the list between two rebuilds: the positions,
// widths, intensities and corrections of every entry taken again.
void calculate_over_the_list() {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int n = 1; n <= Phase_Reflection_Count(1, 1); ++n) {
    for (int c : {1, 2, 4}) R.REFS(n, c, 1) += 0.125f;
    R.HALFG(n, 1) = 0.5f;
    R.FF(n, 1) = 100.0f + static_cast<float>(n);
    R.CORR(n, 1) = 0.75f;
  }
}

// A list made again from what made it before is the list a list made afresh
// from those values is, every column of every entry, and so is a list made
// again after any of them changed: a cycle that refines nothing the list is
// made from puts back the list it made, one that refines the cell, the zero,
// a width or the range makes the list of the new values.
TEST(RebuildReflectionList, AListMadeAgainIsTheListMadeAfreshFromTheSameValues) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [] {}},
      {"the cell 0.1 % longer", [] { set_cubic_cell(silicon_a * 1.001); }},
      {"the zero", [] { Global_Parameters.Global_Value(1, 1) = 0.05f; }},
      {"W", [] { Profile_Parameters.Profile_Value(1, 5, 1) = 0.02f; }},
      {"the end of the range", [] { Pattern_Slot(1).Thmax = 120.0f; }},
      {"the wavelength", [] { Pattern_Slot(1).Lambda = {1.5f, 1.5f}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rebuilt = [&c](bool made_before) {
      Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
      Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
      Fold_Multiplicities(1, 1);
      Forget_Made_Reflection_Lists();
      if (made_before) Rebuild_Reflection_List(1);
      calculate_over_the_list();
      c.change();
      Rebuild_Reflection_List(1);
      std::vector<Entry_Columns> columns = entry_columns();
      Forget_Made_Reflection_Lists();
      return columns;
    };
    const std::vector<Entry_Columns> again = rebuilt(true), afresh = rebuilt(false);
    ASSERT_GT(afresh.size(), 10u);
    ASSERT_EQ(again.size(), afresh.size());
    for (std::size_t n = 0; n < afresh.size(); ++n) EXPECT_EQ(again[n], afresh[n]) << "entry " << n + 1;
  }
}

// One entry made by the three steps of the list builders.
struct Made_Entry {
  std::optional<Reflection_Entry_Place> place;
};
Made_Entry make_entry(const std::array<float, 3>& H, int multiplicity = 8) {
  const Reflection_List_Constants c = Prepare_Reflection_List_Constants(1, 1, 1.0f, 0.0f);
  const float s = 0.5f * std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]) / static_cast<float>(silicon_a);
  Reflection_Arrays.MLT(1, 1) = multiplicity;
  Made_Entry m{Reflection_Entry_Position(c, 1, 1, H, s)};
  if (m.place) Set_Reflection_Entry_Quantities(c, *m.place, 1, Starting_Intensity::none);
  return m;
}

// The widths of an entry by the phase's profile function: the pseudo-Voigt
// of code 7 from its Gaussian and Lorentzian parts (with the instrumental
// parts of a resolution kind 1), the two sides of the split profile with its
// low- and high-angle terms.
TEST(ReflectionEntryQuantities, ConstantWavelengthWidthsByProfileFunction) {
  struct Case {
    int npr;
    std::array<float, 3> H;
    int res;
  };
  for (const Case& k : {Case{7, {1, 1, 1}, 0}, Case{7, {5, 3, 3}, 0}, Case{7, {3, 1, 1}, 1}, Case{11, {1, 1, 1}, 0},
                        Case{11, {5, 3, 3}, 0}}) {
    Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
    Phase_Pattern(1, 1).Npr = k.npr;
    Pattern_Slot(1).Res = k.res;
    const float Ui = 0.01f, Wi = 0.002f, Yi = 0.015f;
    Resolution_Table.U_inst(1, 1) = Ui;
    Resolution_Table.W_inst(1, 1) = Wi;
    Resolution_Table.Y_inst(1, 1) = Yi;
    const auto set = [](int slot, float v) { Profile_Parameters.Profile_Value(1, slot, 1) = v; };
    const float U = 0.02f, V = -0.01f, W = 0.005f, X = 0.03f, Y = 0.04f, IG = 0.001f;
    const float Ur = 0.03f, Vr = -0.02f, Wr = 0.006f, Shp1 = 0.002f, Shp2 = 0.003f;
    set(3, U), set(4, V), set(5, W), set(15, X), set(16, Y), set(34, IG);
    set(46, Ur), set(47, Vr), set(48, Wr), set(41, Shp1), set(42, Shp2);
    const Made_Entry m = make_entry(k.H);
    ASSERT_TRUE(m.place.has_value());
    const double d = silicon_a / std::sqrt(static_cast<double>(k.H[0] * k.H[0] + k.H[1] * k.H[1] + k.H[2] * k.H[2]));
    const double sn = 1.5406 / (2.0 * d), th = std::asin(sn), t = std::tan(th), cs = std::cos(th);
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    EXPECT_NEAR(R.REFS(1, 2, 1), 2.0 * th * 180.0 / pi, 1.0e-4);
    EXPECT_NEAR(R.REFS(1, 4, 1), sn * sn, 1.0e-6);
    const double base = U * t * t + V * t + W + IG / (cs * cs);
    const double ggi = k.res == 1 ? Ui * t * t + Wi : 0.0, cci = k.res == 1 ? Yi / cs : 0.0;
    EXPECT_NEAR(R.GGI(1, 1), ggi, 1.0e-6);
    EXPECT_NEAR(R.CCI(1, 1), cci, 1.0e-6);
    if (k.npr == 7) {
      const double hg = std::sqrt(base + ggi), hl = Y / cs + X * t + cci;
      float h = 0.0f, eta = 0.0f;
      Tch_Fwhm_Eta(static_cast<float>(hg), static_cast<float>(hl), h, eta);
      EXPECT_NEAR(R.HALFG(1, 1), hg, 1.0e-5);
      EXPECT_NEAR(R.HALFL(1, 1), hl, 1.0e-5);
      EXPECT_NEAR(R.REFS(1, 1, 1), h, 1.0e-5);
      EXPECT_NEAR(R.GAM(1, 1), eta, 1.0e-5);
    } else {
      const bool low = 2.0 * th * 180.0 / pi <= 90.0;
      const double left = base + (low ? Shp1 / (t * t) : 0.0);
      const double right = Ur * t * t + Vr * t + Wr + IG / (cs * cs) + (low ? 0.0 : Shp2 / (t * t));
      EXPECT_NEAR(R.REFS(1, 1, 1), std::sqrt(left), 1.0e-5) << k.H[0];
      EXPECT_NEAR(R.HALFL(1, 1), std::sqrt(right), 1.0e-5) << k.H[0];
    }
  }
}

// The two-regime time of flight: the epithermal fraction n_e mixes both
// zeros and d-to-TOF laws, the list's zero is 0, and the decay constants
// follow the same mixture.
TEST(ReflectionEntryQuantities, TwoRegimeTimeOfFlight) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a});
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Uni = 1;
  f.Job = 1;
  f.Lambda = {1.0f, 1.0f};
  Phase_Pattern(1, 1).Npr = 10;
  Global_Parameters_Type& G = Global_Parameters;
  const auto glob = [&](int slot, float v) { G.Global_Value(slot, 1) = v; };
  glob(1, 3.0f), glob(4, -2.0f), glob(7, 0.6f), glob(8, 4.0f), glob(9, 1.0f);
  at1(G.Effective_Dtt1, 1) = 7000.0f;
  at1(G.Effective_Dtt1t, 1) = 6900.0f;
  at1(G.Effective_Dtt2t, 1) = 5.0f;
  const auto set = [](int slot, float v) { Profile_Parameters.Profile_Value(1, slot, 1) = v; };
  set(14, 0.1f), set(35, 0.05f), set(36, 0.2f), set(37, 0.01f);
  set(60, 0.3f), set(61, 0.02f), set(62, 0.04f), set(63, 0.005f);
  for (const std::array<float, 3>& H : {std::array<float, 3>{1, 1, 1}, {4, 0, 0}, {8, 4, 4}}) {
    const Made_Entry m = make_entry(H);
    ASSERT_TRUE(m.place.has_value());
    const double d = silicon_a / std::sqrt(static_cast<double>(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]));
    const double ne = 0.5 * std::erfc((0.6 - 1.0 / d) * 4.0);
    const double x = ne * (3.0 + 7000.0 * d) + (1.0 - ne) * (-2.0 + 6900.0 * d - 5.0 / d);
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    EXPECT_NEAR(R.REFS(1, 2, 1), x, 2.0e-6 * x);
    EXPECT_NEAR(m.place->x, x, 2.0e-6 * x);
    EXPECT_NEAR(R.REFS(1, 4, 1), d, 1.0e-5 * d);
    const double alpha = 1.0 / ((0.2 * d + 0.1) * ne + (0.3 - 0.04 / d) * (1.0 - ne));
    const double beta = 1.0 / ((0.01 * d + 0.05) * ne + (0.02 - 0.005 / d) * (1.0 - ne));
    EXPECT_NEAR(R.REFS(1, 5, 1), alpha, 1.0e-5 * alpha);
    EXPECT_NEAR(R.REFS(1, 6, 1), beta, 1.0e-5 * beta);
  }
}

// Special reflections (2 2 0) and (1 1 1) of phase 2, three of phase 1
// before them, phase 2's free slots from 97.
void set_special_reflections() {
  Phase_Pattern(1, 1).Nsp_Ref = 3;
  Phase_Pattern(2, 1).Nsp_Ref = 2;
  at1(Profile_Parameters.First_Free_Slot, 2) = 97;
  Special_Reflections.Rows = Engine_Array<std::array<int, 4>, 3>({Special_Reflection_Rows_Minimum, 2, 1});
  Special_Reflections.Rows(1, 2, 1) = {2, 2, 0, 0};
  Special_Reflections.Rows(2, 2, 1) = {1, 1, 1, 0};
}

// A special reflection's key takes its entry to the phase's profile slots of
// that reflection, after those of the phases before it.
TEST(GenerateReflections, SpecialReflectionsGetTheirSlots) {
  Generation_State state("F d -3 m", {silicon_a, silicon_a, silicon_a}, {90.0, 90.0, 90.0}, 2);
  set_special_reflections();
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 2);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  int special = 0;
  for (int n = 1; n <= Phase_Reflection_Count(2, 1); ++n) {
    const std::array<int, 3> h = Unpack_Reflection_Code(R.IREFS(n, 1)).hkl;
    const bool is111 = h == std::array<int, 3>{1, 1, 1}, is220 = h == std::array<int, 3>{2, 2, 0};
    EXPECT_EQ(R.SPEC_REF(n, 1), is111 || is220);
    if (is111 || is220) {
      EXPECT_EQ(R.ICOD(n, 1), 97 + 1 + 5 * 3 + (is111 ? 5 : 0));
    }
    special += R.SPEC_REF(n, 1) ? 1 : 0;
  }
  EXPECT_EQ(special, 2);
}

// Every column of every reflection slot of pattern 1, as bytes, by array.
std::vector<std::string> reflection_slot_bytes() {
  std::vector<std::string> out;
  For_Each_Engine_Array([&](std::string_view name, Array_Shape shape, int, auto& array) {
    if (shape != Array_Shape::reflections && shape != Array_Shape::reflection_slots) return;
    if (!array.allocated()) return;
    std::string bytes(name);
    bytes += ':';
    for (const auto& v : array.elements()) {
      using Value = std::remove_cvref_t<decltype(v)>;
      if constexpr (std::is_trivially_copyable_v<Value>)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
      else
        bytes += std::string(v) + '\n';
    }
    out.push_back(std::move(bytes));
  });
  return out;
}

// A list made over several threads is the list made on one, to the bit in
// every column of every slot (the one after the last entry too): one and
// two wavelengths, the window cutting the second wavelength's entries,
// widths, a layer rule, a lower d limit, special reflections, a phase
// after others, a list at its limit and one beyond it.
TEST(GenerateReflections, AListMadeOverThreadsIsTheListMadeOnOne) {
  struct Case {
    const char* name;
    std::string group;
    std::array<double, 3> lengths, angles;
    int phase, max_reflx;
    std::function<void()> set;
  };
  const std::array<double, 3> square = {90.0, 90.0, 90.0};
  const std::vector<Case> cases = {
      {"silicon", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 1, 3000, [] {}},
      {"two wavelengths cut by the window", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 1, 3000,
       [] {
         Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
         Pattern_Slot(1).Thmax = 126.0f;
       }},
      {"a second wavelength whose last entries fall beyond the window", "F d -3 m",
       {silicon_a, silicon_a, silicon_a}, square, 1, 3000,
       [] {
         Pattern_Slot(1).Lambda = {1.5406f, 1.75f};
         Pattern_Slot(1).Thmax = 100.0f;
       }},
      {"monoclinic with widths", "P 1 21/c 1", {7.1, 9.3, 11.2}, {90.0, 103.7, 90.0}, 1, 20000,
       [] {
         Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
         Profile_Parameters.Profile_Value(1, 3, 1) = 0.02f;
         Profile_Parameters.Profile_Value(1, 4, 1) = -0.01f;
         Profile_Parameters.Profile_Value(1, 5, 1) = 0.005f;
       }},
      {"layer rule", "P 4/m m m", {4.0, 4.0, 6.0}, square, 1, 3000,
       [] {
         at1(Phase_Commands, 1).Layer_Kind = 3;
         at1(Phase_Commands, 1).Supercell_Order = 2;
       }},
      {"lower d limit", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 1, 3000,
       [] { Phase_Pattern(1, 1).dlim = 1.1f; }},
      {"special reflections of a second phase", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 2, 3000,
       set_special_reflections},
      {"at its limit", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 1, 15, [] {}},
      {"a slot short of it", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 1, 14, [] {}},
      {"beyond its limit", "F d -3 m", {silicon_a, silicon_a, silicon_a}, square, 1, 8, [] {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> one;
    int one_count = 0;
    bool one_stopped = false;
    for (const int threads : {1, 4}) {
      Generation_State state(c.group, c.lengths, c.angles, c.phase, c.max_reflx);
      c.set();
      const Run_Threads pool(threads);
      const bool stopped = Run_Until_Stop([&] { Generate_Reflections(1, Dimension_Limits.MaxREFLX, c.phase); }) != 0;
      if (threads == 1) {
        one = reflection_slot_bytes();
        one_count = Phase_Reflection_Count(c.phase, 1);
        one_stopped = stopped;
        EXPECT_TRUE(stopped || one_count > 5) << c.name;
        continue;
      }
      EXPECT_EQ(stopped, one_stopped) << c.name;
      EXPECT_EQ(Phase_Reflection_Count(c.phase, 1), one_count) << c.name;
      EXPECT_TRUE(reflection_slot_bytes() == one) << c.name;
    }
  }
}

}  // namespace
