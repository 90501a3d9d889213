// Time-of-flight peak shapes: erfc and exponential integral against
// published values, unit area, limits, guards and analytic derivatives
// against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>  // DBL_MAX, DBL_MIN, LDBL_MAX_EXP
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "tlvr_math_general.h"  // pi
#include "tlvr_tof_profiles.h"

using namespace tlvr::tof_profiles;
using tlvr::math_general::pi;

namespace {

// Restores the module switch after each test.
struct Lorentz_Switch {
  explicit Lorentz_Switch(bool on) { tof_lorentz_on = on; }
  ~Lorentz_Switch() { tof_lorentz_on = false; }
};

// Integral over dt from -inf to inf by the trapezoid rule in s, dt = c sinh s.
double area(const std::function<float(float)>& shape, double c) {
  const double ds = 5e-4;
  double sum = 0;
  for (double s = -12; s <= 12; s += ds) {
    const double dt = c * std::sinh(s);
    sum += shape(static_cast<float>(dt)) * c * std::cosh(s) * ds;
  }
  return sum;
}

struct Params {
  float dt, alpha, beta, h, eta, kappa;
};

constexpr float lambda_1 = 1.2f, lambda_2 = 1.25f;  // wavelength 1.5 angstrom

float shape_value(int shape, const Params& p, Tof_Shape_Derivs_Type* d = nullptr) {
  float v = 0;
  switch (shape) {
    case 0: tof_jorgensen(p.dt, p.alpha, p.beta, p.h, v, d); break;  // h holds sigma^2
    case 1: tof_jorgensen_vondreele(p.dt, p.alpha, p.beta, p.h, p.eta, v, d); break;
    default: tof_ikeda_carpenter(p.dt, lambda_1, p.alpha, p.beta, p.h, p.eta, p.kappa, lambda_2, v, d); break;
  }
  return v;
}

}  // namespace

TEST(TofErfc, ApproximationAndSymmetry) {
  for (double x : {-3.0, -1.2, -0.3, 0.0, 0.1, 0.7, 1.5, 2.5, 4.0}) {
    EXPECT_NEAR(derfcc(x), std::erfc(x), 1.2e-7 * std::erfc(std::abs(x))) << x;
    EXPECT_NEAR(erfcc(static_cast<float>(x)), std::erfc(x), 3e-7) << x;
    EXPECT_NEAR(derfcc(-x), 2.0 - derfcc(x), 1e-7) << x;  // erfc(0) itself is 1 within 3e-8
    EXPECT_NEAR(derfccp(x), -2.0 / std::sqrt(pi) * std::exp(-x * x), 1e-12) << x;
    EXPECT_NEAR(erfccp(static_cast<float>(x)), derfccp(x), 1e-7) << x;
  }
  EXPECT_NEAR(erfcc(0.0f), 1.0f, 1.2e-7f);
}

// erfcx(z) = e^(z^2) erfc(z) in long double: from erfc itself up to z = 50
// (erfc(50) is near 1e-1088, within the range), beyond by its asymptotic
// series 1/(z sqrt(pi)) sum (-1)^n (2n - 1)!! / (2 z^2)^n, whose terms fall
// below 1e-30 of the first by the twelfth.
long double erfcx_reference(long double z) {
  if (z <= 50) return std::erfc(z) * std::exp(z * z);
  long double sum = 1, term = 1;
  for (int n = 1; n <= 12; ++n) {
    term *= -(2 * n - 1) / (2 * z * z);
    sum += term;
  }
  return sum / (z * std::sqrt(static_cast<long double>(pi)));
}

// e^v erfc(z) in long double, whose range holds e^v and e^(v - z^2) for |v|
// up to 11000.
long double exp_times_erfc_reference(long double v, long double z) {
  if (z >= 0) return std::exp(v - z * z) * erfcx_reference(z);
  return std::exp(v) * std::erfc(z);
}

TEST(TofErfc, ExponentialTimesErfcInClosedFormForEveryArgument) {
  ASSERT_GT(LDBL_MAX_EXP, DBL_MAX_EXP) << "the reference needs an extended long double";
  std::vector<std::pair<double, double>> arguments;
  for (double v : {-1.0e6, -700.0, -50.0, -1.0, 0.0, 0.5, 3.0, 40.0, 300.0, 700.0, 710.0, 5.0e3, 1.0e5, 1.0e6, 1.0e38})
    for (double z : {-30.0, -10.0, -3.0, -0.5, 0.0, 0.2, 1.0, 4.0, 10.0, 26.9, 27.0, 30.0})
      arguments.emplace_back(v, z);
  // The pairs the back-to-back shapes form: v = (a/2)(a sigma^2 + 2 dt) and
  // z = (dt + a sigma^2)/sqrt(2 sigma^2), so that v - z^2 = -dt^2/(2 sigma^2),
  // for rise and decay constants up to 1000 and v up to 1e6.
  for (double a : {0.1, 1.0, 10.0, 100.0, 1000.0})
    for (double sigma2 : {0.5, 25.0, 2.0})
      for (double dt : {-60.0, -5.0, 0.0, 7.0, 50.0}) {
        const double v = 0.5 * a * (a * sigma2 + 2.0 * dt), z = (dt + a * sigma2) / std::sqrt(2.0 * sigma2);
        if (v <= 1.0e6 && z <= 1.0e4) arguments.emplace_back(v, z);
      }
  for (const auto& [v, z] : arguments) {
    const double got = exp_times_erfc(v, z);
    const long double want = exp_times_erfc_reference(v, z);
    if (want > DBL_MAX) {
      EXPECT_TRUE(std::isinf(got) && got > 0) << "v " << v << " z " << z << ": " << got;
    } else if (want < DBL_MIN) {
      EXPECT_LE(got, 2.0 * DBL_MIN) << "v " << v << " z " << z;
      EXPECT_GE(got, 0.0) << "v " << v << " z " << z;
    } else {
      EXPECT_NEAR(got / static_cast<double>(want), 1.0, 2.0e-7) << "v " << v << " z " << z << ": " << got << " "
                                                                << static_cast<double>(want);
    }
  }
}

// The area of a back-to-back peak stays 1 as its rise and decay constants
// grow from 0.1 to 100: the shape tends to the Gaussian of its width, and no
// term vanishes on the way.
TEST(TofShapes, AreaStaysOneAsRiseAndDecayGrow) {
  Lorentz_Switch off(false);
  for (float alpha : {0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f, 100.0f})
    for (float beta : {0.1f, alpha, 100.0f}) {
      SCOPED_TRACE("alpha " + std::to_string(alpha) + " beta " + std::to_string(beta));
      EXPECT_NEAR(area([=](float dt) { return shape_value(0, {dt, alpha, beta, 25.0f, 0, 0}); }, 10), 1.0, 1e-4);
      EXPECT_NEAR(area([=](float dt) { return shape_value(1, {dt, alpha, beta, 12.0f, 0, 0}); }, 10), 1.0, 1e-4);
    }
  // Sharp exponentials under a wide peak of large times of flight: the
  // Gaussian of the same area, point by point.
  const float sigma2 = 400.0f;
  for (float dt : {-50.0f, -20.0f, 0.0f, 15.0f, 45.0f}) {
    const double gauss = std::exp(-dt * dt / (2.0 * sigma2)) / std::sqrt(2.0 * pi * sigma2);
    EXPECT_NEAR(shape_value(0, {dt, 100.0f, 100.0f, sigma2, 0, 0}), gauss, 2e-3 * gauss) << dt;
  }
}

TEST(TofExponentialIntegral, PublishedValuesOnBothBranches) {
  struct Case {
    std::complex<double> z, want;
  };
  // exp(z) E1(z) from the series of E1 and Ei summed to 80 digits.
  const Case cases[] = {
      {{1, 0}, {0.59634736232319407, 0}},
      {{5, 0}, {0.17042217628473219, 0}},                        // series
      {{15, 0}, {0.062720279107409238, 0}},                      // continued fraction
      {{25, 0}, {0.038514698844904022, 0}},
      {{-15, 0}, {-0.071873540492410709, -9.610204828046063e-07}},  // series, principal branch
      {{-25, 0}, {-0.041746477450664531, -4.3630262419638404e-11}},  // fraction less i pi e^z
  };
  for (const Case& k : cases) {
    const std::complex<double> got = expi_e1(k.z);
    // The 120-term fraction converges slowest on the negative real axis.
    EXPECT_NEAR(got.real(), k.want.real(), 1e-9 * std::abs(k.want)) << k.z;
    EXPECT_NEAR(got.imag(), k.want.imag(), 1e-9 * std::abs(k.want)) << k.z;
  }
  // Just off the cut (|Im z| above 1e-9) the i pi e^z term is not subtracted.
  const double jump = expi_e1({-25, 2e-9}).imag() - expi_e1({-25, 0}).imag();
  EXPECT_NEAR(jump, 4.3630262419638404e-11, 5e-12);
  EXPECT_EQ(expi_e1({0, 0}), std::complex<double>(1e300, 0));
  // Series and continued fraction meet continuously where the branch changes.
  for (const std::complex<double> z : {std::polar(10.0, 0.3), std::polar(10.0, 1.2), std::polar(10.0, 1.5)}) {
    const std::complex<double> in = expi_e1(z * (1 - 1e-12)), out = expi_e1(z * (1 + 1e-12));
    EXPECT_NEAR(std::abs(in - out), 0.0, 1e-8 * std::abs(in)) << z;
  }
}

TEST(TofShapes, UnitArea) {
  Lorentz_Switch off(false);
  EXPECT_NEAR(area([](float dt) { return shape_value(0, {dt, 0.5f, 0.05f, 25.0f, 0, 0}); }, 10), 1.0, 2e-4);
  EXPECT_NEAR(area([](float dt) { return shape_value(1, {dt, 0.3f, 0.04f, 8.0f, 0.7f, 0}); }, 10), 1.0, 2e-4);
  EXPECT_NEAR(area([](float dt) { return shape_value(2, {dt, 0.1f, 0.02f, 10.0f, 0.3f, 100.0f}); }, 10), 1.0,
              2e-4);
  Lorentz_Switch on(true);
  EXPECT_NEAR(area([](float dt) { return shape_value(1, {dt, 0.3f, 0.04f, 8.0f, 0.7f, 0}); }, 10), 1.0, 2e-4);
  EXPECT_NEAR(area([](float dt) { return shape_value(1, {dt, 0.3f, 0.04f, 8.0f, 1.0f, 0}); }, 10), 1.0, 2e-4);
  EXPECT_NEAR(area([](float dt) { return shape_value(2, {dt, 0.1f, 0.02f, 10.0f, 0.3f, 100.0f}); }, 10), 1.0,
              2e-4);
}

TEST(TofShapes, SharpExponentialsLeaveThePseudoVoigt) {
  // With rise and decay much faster than the width the convolution is close
  // to the normalised Gaussian or Lorentzian of width H itself (exponentials
  // of 1/10 add 0.02 to a variance of 6.5).
  const float h = 6.0f;
  for (float dt : {-9.0f, -3.0f, 0.0f, 2.0f, 7.5f}) {
    const double sigma2 = h * h / (8 * std::log(2.0));
    const double gauss = std::exp(-dt * dt / (2 * sigma2)) / std::sqrt(2 * pi * sigma2);
    const double lorentz = (h / 2) / (pi * (dt * dt + h * h / 4));
    Lorentz_Switch on(true);
    EXPECT_NEAR(shape_value(1, {dt, 10, 10, h, 0, 0}), gauss, 2e-2 * gauss + 1e-5) << dt;
    EXPECT_NEAR(shape_value(1, {dt, 10, 10, h, 1, 0}), lorentz, 1e-2 * lorentz) << dt;
  }
}

TEST(TofShapes, GaussianPartAloneWhenLorentzianIsOff) {
  Lorentz_Switch off(false);
  const float h = 5.0f, sigma2 = h * h * 0.18033688011112042f;
  for (float eta : {0.0f, 0.4f, 1.0f})
    for (float dt : {-12.0f, 0.0f, 3.0f, 20.0f}) {
      Tof_Shape_Derivs_Type d, dj;
      d.Eta = 9;
      float v = 0, vj = 0;
      tof_jorgensen_vondreele(dt, 0.4f, 0.05f, h, eta, v, &d);
      tof_jorgensen(dt, 0.4f, 0.05f, sigma2, vj, &dj);
      EXPECT_NEAR(v, vj, 1e-6f * vj);
      EXPECT_EQ(d.Eta, 0.0f);
      EXPECT_NEAR(d.Dt, dj.Dt, 1e-5f * std::abs(dj.Dt) + 1e-12f);
      EXPECT_NEAR(d.Sigma2, dj.Sigma2, 1e-4f * std::abs(dj.Sigma2) + 1e-12f);
    }
}

TEST(TofShapes, FiniteWhereTheExponentialAloneWouldOverflow) {
  // u = (alpha/2)(alpha sigma^2 + 2 dt) = 1000: e^u overflows in double.
  Tof_Shape_Derivs_Type d;
  float v = -1;
  tof_jorgensen(999.5f, 1.0f, 0.05f, 1.0f, v, &d);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_GE(v, 0.0f);
  // Far on the rising side the value vanishes and so do the derivatives.
  d = {1, 1, 1, 1, 1, 1, 1};
  tof_jorgensen(-400.0f, 0.5f, 0.05f, 4.0f, v, &d);
  EXPECT_LT(v, 1e-30f);
  EXPECT_EQ(d.Alpha, 0.0f);
  EXPECT_EQ(d.Beta, 0.0f);
  EXPECT_EQ(d.Dt, 0.0f);
  EXPECT_EQ(d.Sigma2, 0.0f);
  EXPECT_EQ(d.Fwhm, 0.0f);
  EXPECT_EQ(d.Eta, 1.0f);  // not written by this shape
  // The moderator shape uses the asymptotic erfc for z >= 27 and stays smooth
  // across the switch: z of the beta term is (beta sigma^2 - dt)/sqrt(2 sigma^2).
  const float sigma2 = 10.0f * 10.0f * 0.18033688011112042f, beta = 0.02f;
  const float dt27 = beta * sigma2 - 27.0f * std::sqrt(2.0f * sigma2);
  float below = 0, above = 0;
  tof_ikeda_carpenter(dt27 * 1.0001f, lambda_1, 0.1f, beta, 10.0f, 0.0f, 100.0f, lambda_2, above, nullptr);
  tof_ikeda_carpenter(dt27 * 0.9999f, lambda_1, 0.1f, beta, 10.0f, 0.0f, 100.0f, lambda_2, below, nullptr);
  EXPECT_TRUE(std::isfinite(above));
  EXPECT_NEAR(above, below, 0.02f * std::abs(below) + 1e-30f);
  tof_ikeda_carpenter(beta * sigma2 - 30.0f * std::sqrt(2.0f * sigma2), lambda_1, 0.1f, beta, 10.0f, 0.0f, 100.0f,
                      lambda_2, v, &d);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(d.Alpha));
}

TEST(TofShapes, ParametersOutsideTheirRangeGiveZero) {
  struct Case {
    int shape;
    Params p;
  };
  const Case cases[] = {
      {0, {1, 0.5f, 0.05f, 0.0f, 0, 0}},      // sigma^2 = 0
      {0, {1, 0.5f, 0.05f, -4.0f, 0, 0}},
      {0, {1, 0.0f, 0.0f, 4.0f, 0, 0}},       // alpha + beta = 0
      {1, {1, 0.5f, 0.05f, 0.0f, 0.5f, 0}},   // H = 0
      {1, {1, -0.5f, 0.5f, 3.0f, 0.5f, 0}},
      {2, {1, 0.1f, 0.1f, 5.0f, 0.5f, 100}},  // beta = alpha
      {2, {1, 0.1f, 0.02f, 5.0f, 0.5f, 0}},   // kappa = 0
      {2, {1, 0.1f, 0.02f, -5.0f, 0.5f, 100}},
  };
  for (bool on : {false, true}) {
    Lorentz_Switch sw(on);
    for (const Case& k : cases) {
      Tof_Shape_Derivs_Type d{1, 1, 1, 1, 1, 1, 1};
      EXPECT_EQ(shape_value(k.shape, k.p, &d), 0.0f) << k.shape << " " << k.p.alpha << " " << k.p.beta << " " << k.p.h << " " << on;
      EXPECT_EQ(d.Alpha, 0.0f);
      EXPECT_EQ(d.Dt, 0.0f);
      EXPECT_EQ(d.Fwhm, 0.0f);
      EXPECT_EQ(shape_value(k.shape, k.p), 0.0f);
    }
  }
}

TEST(TofShapes, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    int shape;
    bool lorentz;
    Params p;
  };
  const Case cases[] = {
      {0, false, {0, 0.5f, 0.05f, 25.0f, 0, 0}}, {1, false, {0, 0.3f, 0.04f, 8.0f, 0.6f, 0}},
      {1, true, {0, 0.3f, 0.04f, 8.0f, 0.6f, 0}}, {2, false, {0, 0.1f, 0.02f, 10.0f, 0.3f, 100.0f}},
      {2, true, {0, 0.1f, 0.02f, 10.0f, 0.3f, 100.0f}}, {2, true, {0, 0.2f, 0.03f, 6.0f, 0.8f, 40.0f}},
      // Rise and decay fast against the width, where e^v erfc(z) is a
      // product of a huge and a tiny factor.
      {0, false, {0, 60.0f, 20.0f, 100.0f, 0, 0}}, {1, false, {0, 60.0f, 20.0f, 20.0f, 0.6f, 0}},
      {1, true, {0, 60.0f, 20.0f, 20.0f, 0.6f, 0}}, {2, false, {0, 40.0f, 10.0f, 20.0f, 0.3f, 100.0f}},
  };
  const int written[] = {5, 6, 7};
  for (const Case& k : cases) {
    Lorentz_Switch sw(k.lorentz);
    for (float dt : {-15.0f, -4.0f, 0.0f, 3.0f, 12.0f, 40.0f}) {
      Params p = k.p;
      p.dt = dt;
      Tof_Shape_Derivs_Type d;
      const float v = shape_value(k.shape, p, &d);
      ASSERT_GT(v, 0.0f);
      const float got[7] = {d.Alpha, d.Beta, d.Dt, d.Sigma2, d.Fwhm, d.Eta, d.Kappa};
      // Parameter of each field and its step; field 4 (Sigma2) is checked
      // through H for the pseudo-Voigt shapes.
      for (int f = 0; f < written[k.shape]; ++f) {
        if (k.shape > 0 && f == 3) continue;
        if (k.shape == 0 && f == 4) continue;
        float Params::*member = nullptr;
        switch (f) {
          case 0: member = &Params::alpha; break;
          case 1: member = &Params::beta; break;
          case 2: member = &Params::dt; break;
          case 3: member = &Params::h; break;
          case 4: member = &Params::h; break;
          case 5: member = &Params::eta; break;
          default: member = &Params::kappa; break;
        }
        const float x = p.*member;
        const float step = f == 2 ? 0.01f : 1e-3f * std::max(std::abs(x), 0.1f);
        Params up = p, down = p;
        up.*member = x + step;
        down.*member = x - step;
        const double fd = (double(shape_value(k.shape, up)) - shape_value(k.shape, down)) /
                          (double(up.*member) - double(down.*member));
        EXPECT_NEAR(got[f], fd, 2e-3 * std::abs(fd) + 2e-4 * v / std::max(std::abs(x), 0.1f))
            << "shape " << k.shape << " lorentz " << k.lorentz << " dt " << dt << " field " << f + 1;
      }
      if (k.shape > 0) {
        EXPECT_NEAR(d.Sigma2, d.Fwhm / (p.h * 0.36067376022224085), 1e-5 * std::abs(d.Sigma2));
      }
    }
  }
}
