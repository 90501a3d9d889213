// The profile simulation of the job types 3 and 4: the files it writes, the
// number of points, and the area of the simulated profile.
#include <cmath>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "cw_simulation.h"
#include "fit_test_support.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
using tlvr::at1;

namespace {

class VantorSimulation : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("simulation", "[OPTIONS]\n");
    cwl_fit = Cwl_Fit_Data{};
  }
  // A flat background of 10 over [20, 40] and peaks of FWHM 0.1 (W = 0.01).
  void set_job(const std::vector<float>& positions, float intensity, float w = 0.01f) {
    Cwl_Fit_Data& f = cwl_fit;
    f.Ang_init = 20.0f;
    f.Ang_fin = 40.0f;
    f.Nbac = 2;
    f.Npeak = static_cast<int>(positions.size());
    f.Jobt = 4;
    at1(f.cwl_params.pv, 6) = w;
    at1(f.cwl_params.pv, 8) = 0.5f;
    f.bg_pos(1) = 20.0f;
    f.bg_pos(2) = 40.0f;
    at1(f.cwl_params.pv, 10) = 10.0f;
    at1(f.cwl_params.pv, 11) = 10.0f;
    for (int k = 1; k <= f.Npeak; ++k) {
      at1(f.cwl_params.pv, f.peak_index(k)) = positions[static_cast<std::size_t>(k - 1)];
      at1(f.cwl_params.pv, f.peak_index(k) + 1) = intensity;
    }
  }
  static std::vector<std::pair<float, float>> points_of(const std::string& name) {
    std::vector<std::pair<float, float>> out;
    for (const std::string& l : lines_of_file(name)) {
      float x = 0, y = 0;
      EXPECT_EQ(tlvr::fortran_io::read_formatted(l, "(2F15.5)", x, y), 0) << l;
      out.emplace_back(x, y);
    }
    return out;
  }
};

}  // namespace

TEST_F(VantorSimulation, ASinglePeakWritesOnlyTheTotalWithItsArea) {
  set_job({30.0f}, 1000.0f);
  EXPECT_EQ(cwl_profile_simulation(), 0);
  EXPECT_TRUE(fs::exists(dir->file("profile.som")));
  EXPECT_FALSE(fs::exists(dir->file("profile_1.sim")));
  const auto pts = points_of(dir->file("profile.som"));
  int n = 0;
  determination_nombre_de_points(n);
  // 20 points per narrowest FWHM of 0.1 across 20 degrees, the count of
  // widths truncated (the FWHM in single precision is just above 0.1).
  EXPECT_GE(n, 20 * 199);
  EXPECT_LE(n, 20 * 200);
  ASSERT_EQ(static_cast<int>(pts.size()), n);
  EXPECT_EQ(n % 20, 0);
  EXPECT_NEAR(pts.front().first, 20.0f, 1e-4);
  EXPECT_NEAR(pts.back().first, 40.0f, 1e-4);
  const double step = 20.0 / (n - 1);
  double sum = 0;
  for (const auto& [x, y] : pts) sum += y;
  // The peak's intensity plus the background's integral (10 over 20 degrees).
  EXPECT_NEAR(sum * step, 1000.0 + 200.0, 0.01 * 1200.0);
  // The top of the peak: background plus intensity times the pseudo-Voigt's
  // height at its centre, 0.5 (2/(pi H)) + 0.5 (2 sqrt(ln 2/pi)/H).
  const double h = 0.1;
  const double top = 10.0 + 1000.0 * (0.5 * 2.0 / (M_PI * h) + 0.5 * 2.0 * std::sqrt(std::log(2.0) / M_PI) / h);
  float highest = 0;
  for (const auto& [x, y] : pts) highest = std::max(highest, y);
  EXPECT_NEAR(highest, top, 0.01 * top);
}

TEST_F(VantorSimulation, SeveralPeaksWriteOneFileEachAndASecondRunWritesCompleteFiles) {
  std::vector<float> positions;
  for (int k = 1; k <= 12; ++k) positions.push_back(20.5f + 1.5f * static_cast<float>(k));
  set_job(positions, 100.0f);
  cwl_profile_simulation();
  const std::string total = read_file(dir->file("profile.som"));
  const std::string fifth = read_file(dir->file("profile_5.sim"));
  EXPECT_TRUE(fs::exists(dir->file("profile_12.sim")));
  EXPECT_FALSE(fs::exists(dir->file("profile_13.sim")));
  const auto p5 = points_of(dir->file("profile_5.sim"));
  const auto all = points_of(dir->file("profile.som"));
  ASSERT_EQ(p5.size(), all.size());
  // The fifth peak's file: the background plus that peak alone, highest at
  // its position.
  std::size_t top = 0;
  for (std::size_t i = 0; i < p5.size(); ++i)
    if (p5[i].second > p5[top].second) top = i;
  EXPECT_NEAR(p5[top].first, positions[4], 0.01);
  EXPECT_NEAR(p5.front().second, 10.0f, 0.1f);
  cwl_profile_simulation();
  EXPECT_EQ(read_file(dir->file("profile.som")), total);
  EXPECT_EQ(read_file(dir->file("profile_5.sim")), fifth);
}

TEST_F(VantorSimulation, NoPositiveWidthWritesNoPoint) {
  set_job({30.0f, 32.0f}, 100.0f, 0.0f);
  int n = -1;
  determination_nombre_de_points(n);
  EXPECT_EQ(n, 0);
  cwl_profile_simulation();
  EXPECT_TRUE(fs::exists(dir->file("profile.som")));
  EXPECT_EQ(read_file(dir->file("profile.som")), "");
  // A range narrower than the narrowest peak: no point either.
  set_job({30.0f}, 100.0f, 900.0f);  // FWHM 30
  determination_nombre_de_points(n);
  EXPECT_EQ(n, 0);
}
