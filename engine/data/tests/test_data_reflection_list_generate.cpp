// Generated reflection lists against an independent generator: a brute-force
// enumeration of the indices with the cubic metric, the reflection
// conditions of F d -3 m and multiplicities counted by applying the 48
// operations of m-3m; positions 2theta = 2 asin(lambda / 2d), time of flight
// Dtt1 d and energy Dtt1 / d.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using test_support::Engine_Test_State;
using tlvr::at1;

constexpr double pi = 3.14159265358979323846;
constexpr double silicon_a = 5.431;

// One phase of pattern 1 with the cubic cell a and the group `symbol`, the
// arrays allocated for max_reflx reflections; no widths, so that the window
// is the pattern's range.
class Generation_State {
 public:
  Generation_State(const std::string& symbol, double a, int max_reflx = 3000) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 100, max_reflx, 10, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Nph = 1;
    Phase_Flags_Type& pf = at1(Phase_Flags, 1);
    pf.Jbt = 0;
    pf.Nvk_Minus = "N";
    Phase_Pattern(1, 1).Contribution = 1;
    Phase_Pattern(1, 1).Npr = 5;
    tlvr::crystallographic_symmetry::set_spacegroup(symbol, at1(Phase_Space_Group, 1));
    at1(Phase_Symmetry, 1).Space_Group_Symbol = symbol;
    const float af = static_cast<float>(a);
    tlvr::crystal_metrics::set_crystal_cell({af, af, af}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    const float astar2 = static_cast<float>(1.0 / (a * a));
    for (int slot : {6, 7, 8}) Profile_Parameters.Profile_Value(1, slot, 1) = astar2;
    for (int slot : {3, 4, 5}) Profile_Parameters.Profile_Value(1, slot, 1) = 0.0f;
    Profile_Parameters.Profile_Value(1, 1, 1) = 1.0f;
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
  Generation_State state("F d -3 m", silicon_a);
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
  Generation_State state("F d -3 m", silicon_a);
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

}  // namespace
