// The primary reflections of an integrated-intensity phase against values
// computed here: the reflections of a cubic cell within the 2theta range
// (d = a / sqrt(h^2 + k^2 + l^2)), the satellites of a propagation vector
// with the signs the rules give, the reversed copy at the top of the arrays,
// the range limits and the overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

constexpr double a = 4.0;
constexpr double lambda = 1.5406;

class IntegratedReflections : public ::testing::Test {
 protected:
  explicit IntegratedReflections(int max_reflx = 400) { prepare("P m -3 m", max_reflx); }
  static void prepare(const std::string& symbol, int max_reflx) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 10, max_reflx, 10, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Nph = 1;
    at1(Phase_Flags, 1).Nvk_Minus = "N";
    tlvr::crystallographic_symmetry::set_spacegroup(symbol, at1(Phase_Space_Group, 1));
    const float af = static_cast<float>(a);
    tlvr::crystal_metrics::set_crystal_cell({af, af, af}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    Single_Crystal_Control.Lambda = static_cast<float>(lambda);
    Pattern_Slot(1).Thmin = 0.0f;
    Pattern_Slot(1).Thmax = 60.0f;
  }
  static void with_vector(std::array<float, 3> k, bool negative = false) {
    at1(Phase_Flags, 1).Nvk = 1;
    at1(Phase_Flags, 1).Nvk_Minus = negative ? "Y" : "N";
    at1(Phase_Blocks, 1).K_Vector = {k};
  }
  static int count() { return Phase_Reflection_Count(1, 1); }
  static Reflection_Code code(int r) { return Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, 1)); }

  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(IntegratedReflections, CubicCellWithinTheRangeInOrderAndCopiedToTheTop) {
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  Generate_Integrated_Reflections(400, 1, std::nullopt);
  fio::close_unit(7);
  // 2theta <= 60 degrees: d >= lambda, h^2 + k^2 + l^2 from 1 to 6.
  ASSERT_EQ(count(), 6);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const std::array<int, 6> multiplicity = {6, 12, 8, 6, 24, 24};
  for (int r = 1; r <= 6; ++r) {
    SCOPED_TRACE(r);
    const std::array<int, 3> h = code(r).hkl;
    EXPECT_EQ(h[0] * h[0] + h[1] * h[1] + h[2] * h[2], r);
    const double s = std::sqrt(static_cast<double>(r)) / (2.0 * a);
    EXPECT_NEAR(R.REFS(r, 4, 1), s, 1.0e-6);
    EXPECT_NEAR(R.REFS(r, 2, 1), 2.0 * std::asin(s * lambda) * 180.0 / 3.14159265358979, 1.0e-4);
    EXPECT_EQ(R.MLT(r, 1), multiplicity[static_cast<std::size_t>(r - 1)]);
    EXPECT_EQ(R.IHKL(r, 1), 0);
    EXPECT_EQ(code(r).phase, 1);
    EXPECT_EQ(code(r).wavelength, 1);
    EXPECT_FLOAT_EQ(R.GAM(r, 1), 1.0f);
    // The reversed copy.
    const int t = 401 - r;
    EXPECT_EQ(R.IREFS(t, 1), R.IREFS(r, 1));
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(R.REFS(t, c, 1), R.REFS(r, c, 1));
    EXPECT_EQ(R.ICOD(t, 1), 1);
    EXPECT_FLOAT_EQ(R.SIGM(t, 1), 0.1f);
  }
  const Integrated_Phase_Sums_Type& sums = at1(Integrated_Phase_Sums, 1);
  EXPECT_EQ(sums.Total_Reflections, 6);
  EXPECT_EQ(sums.Summed_Reflections, 6);
  EXPECT_FLOAT_EQ(sums.SumF2, 1.0f);
  // Thmin 0: s_min 0.001, d_max 500.
  const std::vector<std::string> out = file_lines("x.out");
  EXPECT_TRUE(has_text(out, "dmax:500.0000 A   and      dmin:  1.5406 A"));
  EXPECT_TRUE(has_line(out, " => The final number of reflections is:      6"));
}

TEST_F(IntegratedReflections, SatellitesOfAPropagationVector) {
  // A triclinic group keeps h + k and -h + k apart; with k = (0 0 1/3) no
  // satellite is equivalent to another.
  prepare("P -1", 400);
  const float third = 1.0f / 3.0f;
  with_vector({0.0f, 0.0f, third});
  Generate_Integrated_Reflections(400, 1, std::nullopt);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  std::set<std::array<int, 4>> entries;  // code h, k, l and IHKL
  int origin = 0;
  for (int r = 1; r <= count(); ++r) {
    const std::array<int, 3> h = code(r).hkl;
    entries.insert({h[0], h[1], h[2], R.IHKL(r, 1)});
    if (h == std::array<int, 3>{0, 0, 0}) {
      ++origin;
      EXPECT_EQ(R.IHKL(r, 1), 1);
      EXPECT_EQ(R.MLT(r, 1), 2);
    }
  }
  EXPECT_EQ(origin, 1);
  // Every fundamental reflection has its satellite h + k; those with a zero
  // index also -h + k, the others not.
  int with_zero = 0, without = 0;
  for (const auto& e : entries) {
    if (e[3] != 0) continue;
    const double s_sat = std::sqrt(e[0] * e[0] + e[1] * e[1] + (e[2] + third) * (e[2] + third)) / (2.0 * a);
    if (s_sat <= std::sin(30.0 * 3.14159265358979 / 180.0) / lambda - 1e-5) {
      EXPECT_TRUE(entries.count({e[0], e[1], e[2], 1})) << e[0] << e[1] << e[2];
    }
    const bool zero = e[0] == 0 || e[1] == 0 || e[2] == 0;
    const bool opposite = entries.count({-e[0], -e[1], -e[2], 1}) != 0;
    const double s_opp = std::sqrt(e[0] * e[0] + e[1] * e[1] + (third - e[2]) * (third - e[2])) / (2.0 * a);
    if (zero && s_opp <= std::sin(30.0 * 3.14159265358979 / 180.0) / lambda - 1e-5) {
      EXPECT_TRUE(opposite) << e[0] << e[1] << e[2];
      ++with_zero;
    }
    if (!zero) {
      EXPECT_FALSE(opposite) << e[0] << e[1] << e[2];
      ++without;
    }
  }
  EXPECT_GT(with_zero, 0);
  EXPECT_GT(without, 0);
  // The positions ascend.
  for (int r = 2; r <= count(); ++r) EXPECT_LE(R.REFS(r - 1, 2, 1), R.REFS(r, 2, 1));
}

// A vector of the reciprocal lattice, k = 0 or (1 0 -1), gives the list of
// the phase without vectors: with Irf 0 every reflection once without vector
// (no satellite of 000, none on the reflections); with Irf -1 the same
// reflections, each as the satellite of the vector whose progenitor h - k
// gives them back. Before, (1 0 -1) added 000 + k and took reflections
// away from the list as satellites.
TEST_F(IntegratedReflections, AVectorOfTheReciprocalLatticeGivesTheListWithoutVectors) {
  struct Entry {
    std::array<int, 3> H;  // real indices
    int vector, multiplicity;
    float s;
    bool operator<(const Entry& o) const { return H < o.H; }
  };
  const auto entries = [&](const std::vector<std::array<float, 3>>& k, int irf) {
    prepare("P -1", 400);
    at1(Phase_Flags, 1).Nvk = static_cast<int>(k.size());
    at1(Phase_Blocks, 1).K_Vector = k;
    Phase_Pattern(1, 1).Irf = irf;
    Generate_Integrated_Reflections(400, 1, std::nullopt);
    std::vector<Entry> made;
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    for (int r = 1; r <= count(); ++r) {
      std::array<int, 3> H = code(r).hkl;
      const int v = R.IHKL(r, 1);
      if (v >= 1)
        for (std::size_t i = 0; i < 3; ++i) H[i] += static_cast<int>(std::lround(k[static_cast<std::size_t>(v - 1)][i]));
      made.push_back({H, v, R.MLT(r, 1), R.REFS(r, 4, 1)});
    }
    std::sort(made.begin(), made.end());
    return made;
  };
  const std::vector<Entry> without = entries({}, 0);
  ASSERT_GT(without.size(), 20u);
  for (const std::array<float, 3>& k : {std::array<float, 3>{0.0f, 0.0f, 0.0f}, std::array<float, 3>{1.0f, 0.0f, -1.0f}}) {
    for (int irf : {0, -1}) {
      SCOPED_TRACE("k = (" + std::to_string(k[0]) + " " + std::to_string(k[2]) + "), Irf " + std::to_string(irf));
      const std::vector<Entry> got = entries({k}, irf);
      ASSERT_EQ(got.size(), without.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].H, without[i].H) << i;
        EXPECT_EQ(got[i].vector, irf == -1 ? 1 : 0) << i;
        EXPECT_EQ(got[i].multiplicity, without[i].multiplicity) << i;
        EXPECT_FLOAT_EQ(got[i].s, without[i].s) << i;
      }
    }
  }
}

TEST_F(IntegratedReflections, SignOfNvkSatellitesOnlyAndTheUBMatrix) {
  with_vector({0.5f, 0.0f, 0.0f}, true);
  Phase_Pattern(1, 1).Irf = -1;
  const tlvr::crystal_metrics::Mat3<float> ub = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  Generate_Integrated_Reflections(400, 1, ub);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  ASSERT_GT(count(), 1);
  for (int r = 1; r <= count(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(R.IHKL(r, 1), 1);  // no fundamental reflection
    const std::array<int, 3> h = code(r).hkl;
    const std::array<float, 3> u = {h[0] + 0.5f, static_cast<float>(h[1]), static_cast<float>(h[2])};
    if (h == std::array<int, 3>{0, 0, 0}) {
      EXPECT_EQ(R.MLT(r, 1), 1);
    }
    // u is the packed indices plus k; with UB the identity GAM = 1 - u3^2 / |u|^2.
    const float n2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    EXPECT_NEAR(R.GAM(r, 1), 1.0f - u[2] * u[2] / n2, 1.0e-5f);
  }
}

TEST_F(IntegratedReflections, LimitsAndOverflow) {
  // A d limit of 1.9 keeps h^2 + k^2 + l^2 up to 4.
  Phase_Pattern(1, 1).dlim = 1.9f;
  Generate_Integrated_Reflections(400, 1, std::nullopt);
  EXPECT_EQ(count(), 4);
  // More than MaxREFLX / 2 - 2 reflections stop the run.
  Phase_Pattern(1, 1).dlim = 0.0f;
  prepare("P m -3 m", 10);
  EXPECT_THROW(Generate_Integrated_Reflections(10, 1, std::nullopt), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, " Too many reflections");
}

}  // namespace
