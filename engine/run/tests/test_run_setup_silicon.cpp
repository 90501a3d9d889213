// A one-phase constant-wavelength run of silicon through the whole set-up:
// its generated reflections against an independent enumeration, the Lorentz
// factors times the multiplicities once per set-up, also in a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_one_based.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;

constexpr double a = 5.431;
constexpr double lambda = 1.5406;
constexpr double pi = std::numbers::pi;

// The reflection classes of F d -3 m (sorted absolute indices) with d and
// multiplicity, between 2theta 10 and 90 degrees: F-centring, and with an
// index 0 the other two summing to a multiple of 4.
struct Expected {
  double d;
  int mult;
};
std::map<std::array<int, 3>, Expected> silicon_classes() {
  std::map<std::array<int, 3>, Expected> out;
  const double dmin = lambda / (2.0 * std::sin(45.0 * pi / 180.0));
  const double dmax = lambda / (2.0 * std::sin(5.0 * pi / 180.0));
  for (int h = 0; h <= 12; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h == 0) continue;
        const bool same_parity = (h % 2 == k % 2) && (k % 2 == l % 2);
        if (!same_parity) continue;
        if (l == 0 && (h + k) % 4 != 0) continue;
        const double d = a / std::sqrt(static_cast<double>(h * h + k * k + l * l));
        if (d < dmin || d > dmax) continue;
        std::set<std::array<int, 3>> images;
        std::array<int, 3> perm = {0, 1, 2};
        const std::array<int, 3> v = {h, k, l};
        do {
          for (int s = 0; s < 8; ++s)
            images.insert({(s & 1 ? -1 : 1) * v[perm[0]], (s & 2 ? -1 : 1) * v[perm[1]], (s & 4 ? -1 : 1) * v[perm[2]]});
        } while (std::next_permutation(perm.begin(), perm.end()));
        out[{h, k, l}] = {d, static_cast<int>(images.size())};
      }
  return out;
}

std::array<int, 3> canonical(std::array<int, 3> h) {
  for (int& i : h) i = std::abs(i);
  std::sort(h.begin(), h.end(), std::greater<>());
  return h;
}

// The silicon pattern p1.dat and its phase in the engine's data, ready for
// Setup_Run.
void prepare_silicon() {
  std::vector<std::string> data = {"  10.0  0.05  90.0"};
  data.insert(data.end(), 160, "  100  100  100  100  100  100  100  100  100  100");
  data.push_back("  100");
  write_file("p1.dat", data);
  Pattern_Slot(1).Lambda = {1.5406f, 1.5406f};
  Phase_Pattern(1, 1).Irf = 0;
  Phase_Pattern(1, 1).Npr = 5;
  at1(Phase_Flags, 1).Nvk_Minus = "N";
  at1(Phase_Symmetry, 1).Space_Group_Symbol = "F d -3 m";
  tlvr::crystallographic_symmetry::set_spacegroup("F d -3 m", at1(Phase_Space_Group, 1));
  tlvr::crystal_metrics::Cell_Type& cell = at1(Phase_Cell, 1);
  tlvr::crystal_metrics::set_crystal_cell({5.431f, 5.431f, 5.431f}, {90.0f, 90.0f, 90.0f}, cell);
  const auto& g = cell.GR;
  const std::array<float, 6> metric = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
  for (int k = 1; k <= 6; ++k) {
    Profile_Parameters.Profile_Value(1, 5 + k, 1) = metric[static_cast<std::size_t>(k - 1)];
    Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = k <= 3 ? 5.431f : 90.0f;
  }
  Profile_Parameters.Profile_Value(1, 1, 1) = 1.0f;
}

TEST(SetupSilicon, GeneratedListEqualsAnIndependentEnumeration) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  prepare_silicon();

  const std::map<std::array<int, 3>, Expected> expected = silicon_classes();
  ASSERT_GT(expected.size(), 5u);
  std::vector<float> folded;
  for (int run_number = 1; run_number <= 2; ++run_number) {
    Setup_Run();
    EXPECT_EQ(Recorded_Messages.screen.back(), " => End of preliminary calculations !");
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    const int count = Phase_Reflection_Count(1, 1);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    std::set<std::array<int, 3>> seen;
    std::vector<float> lorentz;
    for (int i = 1; i <= count; ++i) {
      const std::array<int, 3> key = canonical(Unpack_Reflection_Code(R.IREFS(i, 1)).hkl);
      ASSERT_TRUE(expected.contains(key)) << key[0] << key[1] << key[2];
      EXPECT_TRUE(seen.insert(key).second);
      const Expected& x = expected.at(key);
      EXPECT_EQ(R.MLT(i, 1), x.mult);
      EXPECT_NEAR(R.REFS(i, 2, 1), 2.0 * std::asin(lambda / (2.0 * x.d)) * 180.0 / pi, 1.0e-3);
      lorentz.push_back(R.REFS(i, 3, 1));
    }
    if (run_number == 1) folded = lorentz;
    EXPECT_EQ(lorentz, folded);  // folded once in each set-up
  }
  // The list as generated, before the folding: L alone.
  const std::vector<float> before = folded;
  Generate_Reflections(1, Dimension_Limits.MaxREFLX, 1);
  for (int i = 1; i <= Phase_Reflection_Count(1, 1); ++i)
    EXPECT_FLOAT_EQ(Reflection_Arrays.REFS(i, 3, 1) * static_cast<float>(Reflection_Arrays.MLT(i, 1)),
                    before[static_cast<std::size_t>(i - 1)]);
}

// A refined pattern of weight 0 adds nothing to the fit: the set-up says so
// on the screen before the first cycle; with a weight, or with nothing
// refined, it says nothing.
TEST(SetupSilicon, ARefinedPatternOfWeightZeroIsSaidOnTheScreen) {
  const std::string warning =
      " => W A R N I N G : Pattern#  1 is refined with the weight W_PAT = 0: it adds nothing to the refinement "
      "(give it a weight above 0 on the W_PAT line)";
  struct Case {
    float weight;
    bool refined;
    bool said;
  };
  for (const Case& c : {Case{0.0f, true, true}, Case{1.0f, true, false}, Case{0.0f, false, false}}) {
    SCOPED_TRACE(std::to_string(c.weight) + (c.refined ? " refined" : " not refined"));
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    prepare_silicon();
    Pattern_Slot(1).W_PAT = c.weight;
    Refinement_Control.NCY = 3;
    Run_Flags.Aut = true;
    if (c.refined) Profile_Parameters.Profile_Code(1, 1, 1) = 1.0f;  // the scale, numbered at the set-up
    Setup_Run();
    const std::vector<std::string>& screen = Recorded_Messages.screen;
    const auto said = std::find(screen.begin(), screen.end(), warning);
    EXPECT_EQ(said != screen.end(), c.said);
    if (said != screen.end()) {
      EXPECT_EQ(*(said + 1), " => End of preliminary calculations !");
    }
  }
}

}  // namespace
