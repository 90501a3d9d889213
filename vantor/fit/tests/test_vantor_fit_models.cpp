// The peak models of the profile fitting: every derivative of the
// constant-wavelength and time-of-flight sums against central differences,
// and the rules of the models (single line, mixing as it is, cut-offs, width
// guards, names, the absolute variance, the Lorentzian switch).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"
#include "tof_peak_model.h"

using namespace vantor;
namespace cw = vantor::cw_diffraction_pv;
namespace td = vantor::tof_diffraction;
using tlvr::at1;

namespace {

// The constant-wavelength data of three peaks on two background points,
// every parameter refined.
void three_cwl_peaks(int jobt, bool asymmetry) {
  Cwl_Fit_Data& f = cwl_fit;
  f = Cwl_Fit_Data{};
  f.Jobt = jobt;
  f.Nbac = 2;
  f.Npeak = 3;
  f.bg_pos(1) = 30.0f;
  f.bg_pos(2) = 50.0f;
  f.Lambda1 = 1.540598f;
  f.Lambda2 = jobt == 1 ? 1.544390f : 1.540598f;
  f.lambda_ratio = f.Lambda2 / f.Lambda1;
  f.asymmetry_on = asymmetry;
  f.asymmetry_sl_only = false;
  const std::vector<float> globals = {0.5f, asymmetry ? 0.02f : 0.0f, asymmetry ? 0.015f : 0.0f, 0.02f, -0.01f,
                                      0.012f, 0.004f, 0.4f, 0.003f, 120.0f, 180.0f};
  std::vector<float> v = globals;
  const float peaks[3][4] = {{36.0f, 5000.0f, 0.01f, 0.05f}, {40.0f, 9000.0f, 0.02f, -0.03f},
                             {44.5f, 3000.0f, -0.005f, 0.02f}};
  for (const auto& p : peaks) v.insert(v.end(), p, p + 4);
  f.cwl_params.np = static_cast<int>(v.size());
  for (int j = 1; j <= f.cwl_params.np; ++j) {
    at1(f.cwl_params.pv, j) = at1(v, j);
    at1(f.cwl_params.code, j) = 1;
  }
  tlvr::powderprofiles_finger::init_prof_val();
}

std::vector<float> free_values(const tlvr::optimization_lsq::Fit_Parameters_Type& p) {
  std::vector<float> a;
  for (int j = 1; j <= p.np; ++j)
    if (at1(p.code, j) != 0) a.push_back(at1(p.pv, j));
  return a;
}

using Model = void (*)(int, float, float&, std::span<const float>, std::optional<std::span<float>>);

// The slope of the model by free value k at x: a least-squares line through
// 21 points over +-step (the asymmetric profile's quadrature is single
// precision and rough on the finest scales; a line averages that out).
double slope(Model model, std::vector<float> a, std::size_t k, float step, float x) {
  const float keep = a[k];
  double st = 0, tt = 0, st0 = 0, t0 = 0;
  for (int i = -10; i <= 10; ++i) {
    a[k] = keep + step * static_cast<float>(i) / 10.0f;
    float y = 0;
    model(1, x, y, a, std::nullopt);
    const double t = static_cast<double>(a[k]) - keep;
    st += t * y;
    tt += t * t;
    st0 += y;
    t0 += t;
  }
  // Centred: the rounded offsets need not sum to 0.
  return (st - t0 * st0 / 21.0) / (tt - t0 * t0 / 21.0);
}

// The derivative of the model at x with respect to each free value, against
// a central difference over +-steps_k.
void check_derivatives(Model model, std::vector<float> a, float x, const std::vector<std::string>& names,
                       const std::vector<float>& steps, const std::string& what,
                       const std::vector<bool>& skip = {}) {
  std::vector<float> der(a.size());
  float y = 0;
  model(1, x, y, a, std::span<float>(der));
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k < skip.size() && skip[k]) continue;
    const float h = steps[k];
    // Central differences over +-h, by a least-squares line through 21
    // points: single-precision positions (the Ka2 one computed through asin)
    // round on the finest scales and the line averages that out.
    const double numeric = slope(model, a, k, h, x);
    const double noise = 8.0 * 6.0e-8 * std::fabs(y) / h;
    EXPECT_NEAR(der[k], numeric, 1.0e-3 * std::max(std::fabs(numeric), std::fabs(static_cast<double>(der[k]))) + noise)
        << what << " parameter " << names[k] << " at x = " << x;
  }
  model(1, x, y, a, std::nullopt);  // leave the work quantities at a
}

}  // namespace

TEST(VantorFitModels, ConstantWavelengthDerivatives) {
  // Steps: ratio, S_L, D_L, U, V, W, Z, eta0, X, two heights, and per peak
  // position, intensity, width and mixing shifts.
  // (The Ka2 position is single precision: a position step of 1e-3 keeps its
  // rounding out of the difference.)
  const std::vector<float> all_steps = {1e-3f, 2e-5f, 2e-5f, 1e-4f, 1e-4f, 1e-4f, 1e-4f, 1e-3f, 2e-5f, 0.1f, 0.1f,
                                        1e-3f, 1.0f,  1e-4f, 1e-3f, 1e-3f, 1.0f,  1e-4f, 1e-3f, 1e-3f, 1.0f,  1e-4f,
                                        1e-3f};
  for (const int jobt : {1, 2}) {
    for (const bool asym : {false, true}) {
      three_cwl_peaks(jobt, asym);
      cw::set_nampar(2, 3);
      std::vector<std::string> names;
      for (int j = 1; j <= cwl_fit.cwl_params.np; ++j) names.push_back(at1(cwl_fit.cwl_params.nampar, j));
      if (jobt == 2) {
        // As the driver sets a single line: no ratio, not refined.
        at1(cwl_fit.cwl_params.pv, 1) = 0.0f;
        at1(cwl_fit.cwl_params.code, 1) = 0;
      }
      std::vector<std::string> free_names;
      std::vector<float> floors;
      for (int j = 1; j <= cwl_fit.cwl_params.np; ++j)
        if (at1(cwl_fit.cwl_params.code, j) != 0) {
          free_names.push_back(at1(names, j));
          floors.push_back(at1(all_steps, j));
        }
      const std::vector<float> a = free_values(cwl_fit.cwl_params);
      float y = 0;
      cw::sum_pv_peaks(1, 30.0f, y, a, std::nullopt);
      const float g = cw::fwhm1(2);
      const float pos2 = at1(cw::cwl_work.peak, 2).pos2;
      // Both flanks and the top of the middle peak, the Ka2 top, and a flank
      // of the other peaks.
      const std::vector<float> points = {40.0f - 0.6f * g, 40.0f, 40.0f + 0.4f * g, pos2, 36.0f + 0.3f * cw::fwhm1(1),
                                         44.5f - 0.5f * cw::fwhm1(3)};
      // With asymmetry the derivatives by S_L, D_L and the positions are the
      // asymmetric profile's own, whose quadrature nodes move with them: they
      // follow the slope of the value to a fraction of their largest size over
      // the peaks (the kernel's own accuracy). Every other derivative is held
      // to 1e-3.
      std::vector<bool> divergence(a.size(), false);
      for (std::size_t k = 0; k < a.size(); ++k)
        divergence[k] = asym && (free_names[k].rfind("Asym", 0) == 0 || free_names[k].rfind("Bragg_Pos", 0) == 0);
      const std::string what = "Jobt " + std::to_string(jobt) + (asym ? " with asymmetry" : " symmetric");
      std::vector<double> scale(a.size(), 0.0);
      std::vector<std::vector<float>> ders;
      for (const float x : points) {
        check_derivatives(cw::sum_pv_peaks, a, x, free_names, floors, what, divergence);
        std::vector<float> der(a.size());
        cw::sum_pv_peaks(1, x, y, a, std::span<float>(der));
        for (std::size_t k = 0; k < a.size(); ++k) scale[k] = std::max(scale[k], std::fabs(double(der[k])));
        ders.push_back(der);
      }
      for (std::size_t k = 0; k < a.size(); ++k) {
        if (!divergence[k]) continue;
        const float step = free_names[k].rfind("Asym", 0) == 0 ? 2.0e-4f : 2.0e-3f;
        for (std::size_t m = 0; m < points.size(); ++m)
          EXPECT_NEAR(ders[m][k], slope(cw::sum_pv_peaks, a, k, step, points[m]), 0.25 * scale[k])
              << what << " parameter " << free_names[k] << " at x = " << points[m];
      }
    }
  }
}

namespace {

// Two time-of-flight peaks on two background points; `lorentz` puts a
// mixing in play.
void two_tof_peaks(bool lorentz) {
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.Nbac = 2;
  f.Npeak = 2;
  f.d_to_tof = 10000.0f;
  f.bg_pos(1) = 19000.0f;
  f.bg_pos(2) = 21500.0f;
  std::vector<float> v = {0.05f, 0.02f, 1.0f, 25.0f, 4.0f, lorentz ? 0.3f : 0.0f, 50.0f, 70.0f};
  const float peaks[2][6] = {{20000.0f, 40000.0f, 3.0f, 0.002f, -0.001f, lorentz ? 0.05f : 0.0f},
                             {20400.0f, 25000.0f, -2.0f, -0.003f, 0.002f, lorentz ? -0.04f : 0.0f}};
  for (const auto& p : peaks) v.insert(v.end(), p, p + 6);
  f.tof_params.np = static_cast<int>(v.size());
  for (int j = 1; j <= f.tof_params.np; ++j) {
    at1(f.tof_params.pv, j) = at1(v, j);
    at1(f.tof_params.code, j) = 1;
  }
  if (!lorentz) {
    // gamma and every shift of it 0 and fixed: the kernel's Lorentzian part is off
    at1(f.tof_params.code, 6) = 0;
    for (int k = 1; k <= 2; ++k) at1(f.tof_params.code, f.peak_index(k) + 5) = 0;
  }
}

}  // namespace

TEST(VantorFitModels, TimeOfFlightDerivatives) {
  for (const bool lorentz : {false, true}) {
    two_tof_peaks(lorentz);
    td::set_nampar(2, 2);
    std::vector<std::string> names;
    std::vector<float> floors;
    const std::vector<float> scale = {1e-4f, 1e-4f, 1e-3f, 1e-3f, 1e-2f, 1e-3f, 0.1f, 0.1f};
    for (int j = 1; j <= tof_fit.tof_params.np; ++j) {
      if (at1(tof_fit.tof_params.code, j) == 0) continue;
      names.push_back(at1(tof_fit.tof_params.nampar, j) + "#" + std::to_string(j));
      if (j <= 8) {
        floors.push_back(scale[static_cast<std::size_t>(j - 1)]);
      } else {
        static const float peak_floor[6] = {0.02f, 1.0f, 0.01f, 1e-4f, 1e-4f, 1e-3f};
        floors.push_back(peak_floor[(j - 9) % 6]);
      }
    }
    const std::vector<float> a = free_values(tof_fit.tof_params);
    for (const float x : {19960.0f, 19990.0f, 20000.0f, 20015.0f, 20080.0f, 20400.0f, 20430.0f}) {
      check_derivatives(td::sum_jorgensen_vondreele_peaks, a, x, names, floors,
                        lorentz ? "with the Lorentzian part" : "Gaussian part alone");
      EXPECT_EQ(tlvr::tof_profiles::tof_lorentz_on, lorentz);
    }
  }
}

// The rules of the models, one row each.
TEST(VantorFitModels, ModelRules) {
  namespace pp = tlvr::powderprofiles_finger;
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  // One peak at 40 degrees of width 0.125 (W = 1/64) on a flat background of 100.
  auto one_peak = [](int jobt) {
    three_cwl_peaks(jobt, false);
    Cwl_Fit_Data& f = cwl_fit;
    f.Npeak = 1;
    f.cwl_params.np = 2 + 9 + 4;
    const float v[15] = {0.5f, 0, 0, 0, 0, 1.0f / 64.0f, 0, 0.5f, 0, 100.0f, 100.0f, 40.0f, 10000.0f, 0, 0};
    for (int j = 1; j <= 15; ++j) at1(f.cwl_params.pv, j) = v[j - 1];
  };
  auto eval = [](float x, std::vector<float>* der = nullptr) {
    const std::vector<float> a = free_values(cwl_fit.cwl_params);
    float y = 0;
    if (der) {
      der->assign(a.size(), 0.0f);
      cw::sum_pv_peaks(1, x, y, a, std::span<float>(*der));
    } else {
      cw::sum_pv_peaks(1, x, y, a, std::nullopt);
    }
    return y;
  };
  const std::vector<Case> cases = {
      {"Jobt 2: no Ka2 part, no ratio derivative",
       [&] {
         one_peak(2);
         std::vector<float> der;
         const float y = eval(40.1f, &der);
         const float p1 = pp::prof_val_value(0.5f, 0.125f, 0, 0, 40.1f, 40.0f, false, false);
         EXPECT_NEAR(y, 100.0f + 10000.0f / 1.5f * p1, 1e-2f);
         EXPECT_EQ(der[0], 0.0f);
         EXPECT_FALSE(at1(cw::cwl_work.peak, 1).has2);
       }},
      {"a mixing is taken as it is, on 0 and outside 0 to 1 too (the fit's step limit keeps it within), with its "
       "true derivative",
       [&] {
         for (const float eta0 : {-0.2f, 0.0f, cw::mixing_margin}) {
           one_peak(1);
           at1(cwl_fit.cwl_params.pv, 8) = eta0;
           std::vector<float> der;
           const float y = eval(40.05f, &der);
           const auto p = at1(cw::cwl_work.peak, 1);
           EXPECT_FLOAT_EQ(p.eta1, eta0);
           const float p1 = pp::prof_val_value(eta0, p.fwhm1, 0, 0, 40.05f, 40.0f, false, false);
           const float p2 = pp::prof_val_value(eta0, p.fwhm2, 0, 0, 40.05f, p.pos2, false, false);
           EXPECT_NEAR(y, 100.0f + p.area1 * p1 + p.area2 * p2, 2e-2f) << eta0;
           // By eta0 against a central difference.
           const float h = 1.0e-3f;
           at1(cwl_fit.cwl_params.pv, 8) = eta0 + h;
           const double up = eval(40.05f);
           at1(cwl_fit.cwl_params.pv, 8) = eta0 - h;
           const double down = eval(40.05f);
           const double numeric = (up - down) / (2.0 * h);
           EXPECT_NE(der[7], 0.0f) << eta0;
           EXPECT_NEAR(der[7], numeric, 1e-3 * std::fabs(numeric) + 8.0 * 6.0e-8 * std::fabs(y) / h) << eta0;
         }
       }},
      {"the step limit keeps every width above the floor: a shift of the width or of Z that would take it to or "
       "below zero is cut to the floor, the other shifts whole",
       [&] {
         for (const int jobt : {2, 1})
           for (const int shifted : {14, 7}) {
             one_peak(jobt);
             const std::vector<float> a = free_values(cwl_fit.cwl_params);
             std::vector<float> b = a;
             b[static_cast<std::size_t>(shifted - 1)] = -0.5f;
             b[11] = 40.01f;  // the position moves too
             cw::limit_mixing_shifts(a, b);
             // The narrower component: the Kalpha2 line of a doublet, at the
             // higher angle, when Z shrinks it.
             const float theta = 0.5f * b[11] * 3.14159265f / 180.0f;
             const float theta2 = jobt == 1 ? std::asin(cwl_fit.lambda_ratio * std::sin(theta)) : theta;
             const float width = 0.125f + b[6] / std::cos(theta2) + b[13];
             EXPECT_NEAR(width, cw::width_floor, 2e-6f) << jobt << " " << shifted;
             EXPECT_GT(width, 0.0f);
             EXPECT_EQ(b[11], 40.01f) << "a position is no width";
           }
       }},
      {"exactly 40 FWHM: no Ka1 term, a Ka2 term",
       [&] {
         one_peak(2);
         EXPECT_FLOAT_EQ(eval(45.0f), 100.0f) << "2 (45 - 40) / 0.125 = 80 exactly";
         EXPECT_GT(eval(std::nextafter(45.0f, 0.0f)), 100.0f);
         one_peak(1);
         at1(cwl_fit.cwl_params.pv, 12) = 20.0f;  // Ka1 far below
         eval(20.0f);
         const auto p = at1(cw::cwl_work.peak, 1);
         float x = p.pos2 + 40.0f * p.fwhm2;
         while (std::fabs(2.0f * (x - p.pos2) / p.fwhm2) > 80.0f) x = std::nextafter(x, 0.0f);
         while (std::fabs(2.0f * (x - p.pos2) / p.fwhm2) < 80.0f) x = std::nextafter(x, 100.0f);
         ASSERT_EQ(std::fabs(2.0f * (x - p.pos2) / p.fwhm2), 80.0f);
         EXPECT_GT(eval(x), 100.0f) << "the Ka2 bound is inclusive";
         EXPECT_FLOAT_EQ(eval(std::nextafter(x + 1.0e-4f, 100.0f)), 100.0f);
       }},
      {"Z at most 1e-6: no Z derivative",
       [&] {
         one_peak(2);
         std::vector<float> der;
         at1(cwl_fit.cwl_params.pv, 7) = 1.0e-6f;
         eval(40.05f, &der);
         EXPECT_EQ(der[6], 0.0f);
         at1(cwl_fit.cwl_params.pv, 7) = 2.0e-6f;
         eval(40.05f, &der);
         EXPECT_NE(der[6], 0.0f);
       }},
      {"a negative width argument gives H = 0 and finite values",
       [&] {
         one_peak(1);
         at1(cwl_fit.cwl_params.pv, 6) = -0.01f;
         at1(cwl_fit.cwl_params.pv, 14) = 0.1f;  // the width shift alone
         std::vector<float> der;
         const float y = eval(40.02f, &der);
         EXPECT_TRUE(std::isfinite(y));
         EXPECT_FLOAT_EQ(cw::fwhm1(1), 0.1f);
         for (float d : der) EXPECT_TRUE(std::isfinite(d));
         EXPECT_EQ(der[3], 0.0f);
         EXPECT_EQ(der[5], 0.0f);
         at1(cwl_fit.cwl_params.pv, 14) = 0.0f;  // no width at all: the background alone
         EXPECT_FLOAT_EQ(eval(40.0f, &der), 100.0f);
         for (float d : der) EXPECT_TRUE(std::isfinite(d));
       }},
      {"names of peak 10, the 100th background point and the TOF beta shift",
       [&] {
         cw::set_nampar(100, 10);
         EXPECT_EQ(at1(cwl_fit.cwl_params.nampar, 109), "background_100");
         EXPECT_EQ(at1(cwl_fit.cwl_params.nampar, 100 + 10 + 36), "Bragg_Pos_10");
         EXPECT_EQ(at1(cwl_fit.cwl_params.nampar, 1), "Ka2/Ka1-ratio");
         EXPECT_EQ(at1(cwl_fit.cwl_params.nampar, 3000), "");
         td::set_nampar(2, 3);
         EXPECT_EQ(at1(tof_fit.tof_params.nampar, 2 + 7 + 12 + 4), "Shf__Beta_3");
         EXPECT_EQ(at1(tof_fit.tof_params.nampar, 2 + 7 + 12 + 5), "") << "the mixing shift has no name";
       }},
      {"a negative sigma^2 + dS is taken by its absolute value",
       [&] {
         two_tof_peaks(false);
         const int j = tof_fit.peak_index(1) + 2;
         const std::vector<float> a0 = free_values(tof_fit.tof_params);
         float y0 = 0;
         at1(tof_fit.tof_params.pv, j) = 0.0f;
         td::sum_jorgensen_vondreele_peaks(1, 20010.0f, y0, free_values(tof_fit.tof_params), std::nullopt);
         const float s2 = at1(td::tof_work.peak, 1).sigma2;
         at1(tof_fit.tof_params.pv, j) = -2.0f * s2;
         float y1 = 0;
         td::sum_jorgensen_vondreele_peaks(1, 20010.0f, y1, free_values(tof_fit.tof_params), std::nullopt);
         EXPECT_FLOAT_EQ(y0, y1);
         (void)a0;
       }},
      {"the Lorentzian part switches on with a refined gamma",
       [&] {
         two_tof_peaks(false);
         float y = 0;
         td::sum_jorgensen_vondreele_peaks(1, 20000.0f, y, free_values(tof_fit.tof_params), std::nullopt);
         EXPECT_FALSE(tlvr::tof_profiles::tof_lorentz_on);
         at1(tof_fit.tof_params.code, 6) = 1;
         td::sum_jorgensen_vondreele_peaks(1, 20000.0f, y, free_values(tof_fit.tof_params), std::nullopt);
         EXPECT_TRUE(tlvr::tof_profiles::tof_lorentz_on);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(VantorFitModels, BackgroundOutsideItsPointsExtendsTheEndIntervals) {
  three_cwl_peaks(2, false);
  cwl_fit.Nbac = 3;
  cwl_fit.bg_pos(3) = 60.0f;
  at1(cwl_fit.cwl_params.pv, 12) = 200.0f;  // the third height (the parameters shift, unused here)
  at1(cwl_fit.cwl_params.pv, 10) = 100.0f;
  at1(cwl_fit.cwl_params.pv, 11) = 140.0f;
  EXPECT_FLOAT_EQ(cw::backa_cwl(40.0f), 120.0f);
  EXPECT_FLOAT_EQ(cw::backa_cwl(20.0f), 80.0f) << "the first interval extended";
  EXPECT_FLOAT_EQ(cw::backa_cwl(70.0f), 260.0f) << "the last interval extended";
  cwl_fit.Nbac = 1;
  EXPECT_FLOAT_EQ(cw::backa_cwl(70.0f), 100.0f) << "one point: flat";
  cwl_fit.Nbac = 0;
  EXPECT_FLOAT_EQ(cw::backa_cwl(70.0f), 0.0f);
}
