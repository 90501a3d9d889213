// Pseudo-Voigt functions: the limiting widths, the peak values at the centre
// and at half maximum, the normalisation by quadrature, every derivative
// against a central difference, the TCH width against the width of a Voigt
// profile formed by numerical convolution, and the Voigt split recombined.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>
#include "tlvr_engine_profile_peak_shapes.h"


using namespace tlvr::engine;

namespace {

struct Tch_Result {
  float h = -1.0f;
  float q = -1.0f;
  float eta = -1.0f;
};

// Both forms of the combination: the plain routine and mode 0.
Tch_Result plain_tch(float hg, float hl) {
  Tch_Result r;
  Tch_Fwhm_Eta(hg, hl, r.h, r.eta);
  r.q = r.h == 0.0f ? 0.0f : hl / r.h;
  return r;
}

Tch_Result mode0_tch(float hg, float hl) {
  Tch_Result r;
  Tch_Fwhm_Eta_Derivatives(0, hg, hl, r.h, r.q, &r.eta);
  return r;
}

// Central difference of a single-precision function, divided by the step the
// two rounded arguments really span.
double central_difference(const std::function<float(float)>& f, float at, float step) {
  const float lo = at - step, hi = at + step;
  return (static_cast<double>(f(hi)) - static_cast<double>(f(lo))) / (static_cast<double>(hi) - lo);
}

// Full width at half maximum of the Voigt profile of Gaussian width hg and
// Lorentzian width hl, by Simpson convolution in double precision and bisection
// on the half-maximum point.
double voigt_fwhm(double hg, double hl) {
  const double sigma = hg / (2.0 * std::sqrt(2.0 * std::numbers::ln2));
  const double gamma = 0.5 * hl;
  auto profile = [&](double x) {
    const int intervals = 4000;
    const double lo = -9.0 * sigma, step = 18.0 * sigma / intervals;
    double sum = 0.0;
    for (int i = 0; i <= intervals; ++i) {
      const double t = lo + i * step;
      const double weight = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      const double g = std::exp(-0.5 * t * t / (sigma * sigma));
      const double u = x - t;
      sum += weight * g * gamma / (u * u + gamma * gamma);
    }
    return sum;
  };
  const double half = 0.5 * profile(0.0);
  double lo = 0.0, hi = hg + hl;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (profile(mid) > half ? lo : hi) = mid;
  }
  return lo + hi;
}

}  // namespace

TEST(TchCombination, LimitingWidthsAndFloorOfEta) {
  struct Case {
    float hg, hl, h, q, eta;
  };
  const Case cases[] = {
      {0.3f, 0.0f, 0.3f, 0.0f, 1.0e-6f},  // pure Gaussian: eta stops at the floor, not at 0
      {0.0f, 0.2f, 0.2f, 1.0f, 1.0f},     // pure Lorentzian: 1.36603 - 0.47719 + 0.11116
      {0.0f, 0.0f, 0.0f, 0.0f, 1.0e-6f},  // no width: finite, no division
  };
  for (const auto& c : cases) {
    for (const auto& r : {plain_tch(c.hg, c.hl), mode0_tch(c.hg, c.hl)}) {
      const std::string where = "hg " + std::to_string(c.hg) + " hl " + std::to_string(c.hl);
      EXPECT_FLOAT_EQ(r.h, c.h) << where;
      EXPECT_FLOAT_EQ(r.q, c.q) << where;
      EXPECT_NEAR(r.eta, c.eta, 1.0e-6f * c.eta) << where;
    }
  }
}

TEST(TchCombination, ZeroWidthGivesZeroDerivatives) {
  float h = 0.0f, q = 0.0f, dh_dhg = 7.0f, dh_dhl = 7.0f, deta_dhg = 7.0f, deta_dhl = 7.0f;
  Tch_Fwhm_Eta_Derivatives(1, 0.0f, 0.0f, h, q, nullptr, &dh_dhg, &dh_dhl);
  EXPECT_EQ(dh_dhg, 0.0f);
  EXPECT_EQ(dh_dhl, 0.0f);
  dh_dhg = dh_dhl = 7.0f;
  Tch_Derivatives(0.0f, 0.0f, 0.0f, dh_dhg, dh_dhl, deta_dhg, deta_dhl);
  for (float v : {dh_dhg, dh_dhl, deta_dhg, deta_dhl}) EXPECT_EQ(v, 0.0f);
}

TEST(TchCombination, ModeZeroTakesTheMagnitudeOfTheSumThePlainRoutineDoesNot) {
  // A negative Gaussian width makes the sum negative.
  EXPECT_TRUE(std::isnan(plain_tch(-0.1f, 0.0f).h));
  EXPECT_FLOAT_EQ(mode0_tch(-0.1f, 0.0f).h, 0.1f);
}

TEST(TchCombination, OptionalOutputsAreWrittenOnlyWhenAllArePresent) {
  const float untouched = -99.0f;
  float h = 0.5f, q = 0.4f, eta = untouched, a = untouched, b = untouched, slope = untouched;
  Tch_Fwhm_Eta_Derivatives(1, 0.3f, 0.3f, h, q, nullptr, &a, nullptr);
  Tch_Fwhm_Eta_Derivatives(1, 0.3f, 0.3f, h, q, nullptr, nullptr, &b);
  EXPECT_EQ(a, untouched);
  EXPECT_EQ(b, untouched);
  Tch_Fwhm_Eta_Derivatives(1, 0.3f, 0.3f, h, q, &eta, &a, &b, &slope);  // mode 1: widths only
  EXPECT_NE(a, untouched);
  EXPECT_NE(b, untouched);
  EXPECT_EQ(eta, untouched);
  EXPECT_EQ(slope, untouched);
  EXPECT_EQ(h, 0.5f);
  a = b = untouched;
  for (int mode : {-1, 3, 9}) {
    Tch_Fwhm_Eta_Derivatives(mode, 0.3f, 0.3f, h, q, &eta, &a, &b, &slope);
    EXPECT_EQ(h, 0.5f);
    EXPECT_EQ(q, 0.4f);
    for (float v : {eta, a, b, slope}) EXPECT_EQ(v, untouched) << "mode " << mode;
  }
  Tch_Fwhm_Eta_Derivatives(0, 0.3f, 0.3f, h, q);  // eta absent: width and q only
  EXPECT_NE(h, 0.5f);
}

TEST(PseudoVoigt, CentreAndHalfMaximum) {
  for (float eta : {0.0f, 0.3f, 1.0f}) {
    EXPECT_FLOAT_EQ(Pv_Peak(eta, 0.0f), 0.93943727f * (1.0f - eta) + 0.63661975f * eta) << eta;
    EXPECT_FLOAT_EQ(Pv_Unit_Peak(eta, 0.0f), 1.0f) << eta;
  }
  // D = h/2 is x = 0.25: half the peak for each pure shape.
  for (float eta : {0.0f, 1.0f}) {
    EXPECT_NEAR(Pv_Peak(eta, 0.25f), 0.5f * Pv_Peak(eta, 0.0f), 1.0e-6f) << eta;
    EXPECT_NEAR(Pv_Unit_Peak(eta, 0.25f), 0.5f, 1.0e-6f) << eta;
  }
}

TEST(PseudoVoigt, NormalisedPeakIntegratesToOne) {
  // D = (h/2) tan(t) maps the whole line onto (-pi/2, pi/2); the midpoint rule
  // never evaluates the ends.
  const float h = 0.7f;
  const int intervals = 20000;
  const double step = std::numbers::pi / intervals;
  for (float eta : {0.0f, 0.5f, 1.0f}) {
    double sum = 0.0;
    for (int i = 0; i < intervals; ++i) {
      const double t = -0.5 * std::numbers::pi + (i + 0.5) * step;
      const double d = 0.5 * h * std::tan(t);
      const auto x = static_cast<float>((d / h) * (d / h));
      const double jacobian = 0.5 * h / (std::cos(t) * std::cos(t));
      sum += Pv_Peak(eta, x) / h * jacobian * step;
    }
    EXPECT_NEAR(sum, 1.0, 1.0e-4) << "eta " << eta;
  }
}

TEST(PseudoVoigt, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    std::string what;
    double analytic;
    double difference;
    double scale;  // size of the derivative's natural unit
  };
  std::vector<Case> cases;
  const std::pair<float, float> widths[] = {{0.1f, 0.05f}, {0.3f, 0.3f}, {0.05f, 0.4f}, {1.2f, 0.02f}, {0.02f, 1.0f}};
  for (auto [hg, hl] : widths) {
    const std::string at = " at hg " + std::to_string(hg) + " hl " + std::to_string(hl);
    const Tch_Result r = plain_tch(hg, hl);
    float dh_dhg, dh_dhl, deta_dhg, deta_dhl, m1_dhg, m1_dhl, deta_dq;
    Tch_Derivatives(hg, hl, r.h, dh_dhg, dh_dhl, deta_dhg, deta_dhl);
    float h = r.h, q = r.q;
    Tch_Fwhm_Eta_Derivatives(1, hg, hl, h, q, nullptr, &m1_dhg, &m1_dhl);
    Tch_Fwhm_Eta_Derivatives(2, hg, hl, h, q, nullptr, nullptr, nullptr, &deta_dq);
    const float dg = 1.0e-3f * r.h, dl = 1.0e-3f * r.h;
    const auto h_of_hg = [hl](float g) { return plain_tch(g, hl).h; };
    const auto h_of_hl = [hg](float l) { return plain_tch(hg, l).h; };
    const auto eta_of_hg = [hl](float g) { return plain_tch(g, hl).eta; };
    const auto eta_of_hl = [hg](float l) { return plain_tch(hg, l).eta; };
    const double fd_dhg = central_difference(h_of_hg, hg, dg);
    const double fd_dhl = central_difference(h_of_hl, hl, dl);
    cases.push_back({"dh/dhg" + at, dh_dhg, fd_dhg, 1.0});
    cases.push_back({"dh/dhl" + at, dh_dhl, fd_dhl, 1.0});
    cases.push_back({"mode 1 dh/dhg" + at, m1_dhg, fd_dhg, 1.0});
    cases.push_back({"mode 1 dh/dhl" + at, m1_dhl, fd_dhl, 1.0});
    cases.push_back({"deta/dhg" + at, deta_dhg, central_difference(eta_of_hg, hg, dg), 1.0 / r.h});
    cases.push_back({"deta/dhl" + at, deta_dhl, central_difference(eta_of_hl, hl, dl), 1.0 / r.h});
    // eta depends on q alone: its slope along any change of the widths is
    // d eta / d q; take the change of the width that moves q most.
    Tch_Result lo = mode0_tch(hg, hl - dl), hi = mode0_tch(hg, hl + dl);
    const Tch_Result lo_g = mode0_tch(hg - dg, hl), hi_g = mode0_tch(hg + dg, hl);
    if (std::abs(hi_g.q - lo_g.q) > std::abs(hi.q - lo.q)) lo = lo_g, hi = hi_g;
    cases.push_back({"deta/dq" + at, deta_dq, (static_cast<double>(hi.eta) - lo.eta) / (hi.q - lo.q), 1.0});
  }
  for (float eta : {0.0f, 0.4f, 1.0f}) {
    for (float x : {0.0f, 0.1f, 0.5f, 2.0f}) {
      const std::string at = " at eta " + std::to_string(eta) + " x " + std::to_string(x);
      const auto pv_of_x = [eta](float v) { return Pv_Peak(eta, v); };
      const auto pv_of_eta = [x](float e) { return Pv_Peak(e, x); };
      const auto unit_of_eta = [x](float e) { return Pv_Unit_Peak(e, x); };
      cases.push_back({"-dPv/dx" + at, Pv_Peak_Deriv_X(eta, x), -central_difference(pv_of_x, x, 1.0e-3f), 1.0});
      cases.push_back({"dPv/deta" + at, Pv_Peak_Deriv_Eta(x), central_difference(pv_of_eta, eta, 1.0e-3f), 1.0});
      cases.push_back(
          {"dPv_unit/deta" + at, Pv_Unit_Deriv_Eta(x), central_difference(unit_of_eta, eta, 1.0e-3f), 1.0});
    }
  }
  for (const auto& c : cases)
    EXPECT_NEAR(c.analytic, c.difference, 1.0e-3 * (std::abs(c.difference) + c.scale)) << c.what;
}

TEST(TchCombination, WidthMatchesTheVoigtProfile) {
  const float hg = 1.0f;
  for (float ratio : {0.0f, 0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 7.5f, 10.0f}) {
    const float hl = ratio * hg;
    const double truth = ratio == 0.0f ? hg : voigt_fwhm(hg, hl);
    EXPECT_NEAR(plain_tch(hg, hl).h, truth, 5.0e-3 * truth) << "hl/hg " << ratio;
  }
}

TEST(VoigtSplit, RecombinedByTchGivesThePseudoVoigtBack) {
  const float h = 0.4f;
  for (float eta : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.99f, 1.0f}) {
    float hg = 0.0f, hl = 0.0f;
    Voigt_Fwhm_From_Breadth(h, eta, hg, hl);
    ASSERT_TRUE(std::isfinite(hg) && std::isfinite(hl)) << eta;
    const Tch_Result r = mode0_tch(hg, hl);
    EXPECT_NEAR(r.h, h, 0.01f * h) << "eta " << eta;
    EXPECT_NEAR(r.eta, eta, 0.02f) << "eta " << eta;
  }
}

TEST(VoigtSplit, BelowTheLorentzianRatioTheGaussianOfEqualBreadth) {
  // eta = 1 gives the ratio 2/pi exactly: the square-root branch with a
  // Lorentzian part. Just above 1 the ratio falls below 2/pi: a Gaussian of
  // the pseudo-Voigt's integral breadth h / Pv(eta, 0), whose width is that
  // breadth times 2 sqrt(ln 2 / pi).
  const float h = 0.4f;
  float hg = 0.0f, hl = 0.0f;
  Voigt_Fwhm_From_Breadth(h, 1.0f, hg, hl);
  EXPECT_GT(hl, 0.9f * h);
  const float eta = 1.0001f;
  Voigt_Fwhm_From_Breadth(h, eta, hg, hl);
  EXPECT_EQ(hl, 0.0f);
  EXPECT_NEAR(hg, h / Pv_Peak(eta, 0.0f) * 2.0 * std::sqrt(std::numbers::ln2 / std::numbers::pi), 1.0e-6f);
}
