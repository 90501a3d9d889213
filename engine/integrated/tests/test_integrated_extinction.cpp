// Extinction corrections of integrated intensities: the multiplier, the
// models with their derivatives against central differences, the guards and
// the warning of a reflection out of reach, and the Becker-Coppens
// coefficients.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_message_boxes.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

// Reflection 1 of pattern 1, phase 1: its squared structure factor and the
// prepared factors of its line.
struct Extinction_Run {
  // As a member it is built before the constructor body allocates the arrays and destroyed after
  // the destructor body frees them, so the engine state outlives both steps.
  Engine_Test_State state;
  Extinction_Run() { Allocate_Data_Patterns(1, 100); }
  ~Extinction_Run() { Deallocate_Engine_Arrays(); }

  // Ext1 to Ext6 lie in profile slots 13 to 18, hence 12 + i. The number is the index in DERIV at
  // which the tests look for the derivative by this parameter; they leave it 0 where no derivative
  // is examined.
  static void Ext(int i, float value, int number = 0) {
    Profile_Parameters.Profile_Value(1, 12 + i, 1) = value;
    Profile_Parameters.Profile_Number(1, 12 + i, 1) = number;
  }
  // Returned by reference, so that a test can read back a value the correction has reset, or shift
  // a parameter while its number stays as set.
  static float& Ext_Value(int i) { return Profile_Parameters.Profile_Value(1, 12 + i, 1); }
  // For the Becker-Coppens models these are p and the coefficients A and B; for powder clusters
  // slot 1 is the correction itself.
  static void Refs(float p, float a, float b) {
    Reflection_Arrays.REFS(1, 1, 1) = p;
    Reflection_Arrays.REFS(1, 2, 1) = a;
    Reflection_Arrays.REFS(1, 3, 1) = b;
  }
  // CORR of the reflection, hkl and lambda as given, s2 from a cubic 5
  // angstrom cell.
  static float Corr(const std::array<float, 3>& hkl, float lambda = 1.54f) {
    // s2 is (sin(theta)/lambda)^2 = 1/(4 d^2), and 4 a^2 = 100 for a = 5. Thus 1 0 0 gives s2 =
    // 0.01 and, at 1.54, sin(theta) = 0.154.
    const float s2 = (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]) / 100.0f;
    Extinction_Correction(1, 1, 1, hkl, s2, lambda);
    return Reflection_Arrays.CORR(1, 1);
  }
  // A satellite of a phase given with Nvk -3 and the command EFF_MOMENT.
  static void Effective_Moment_Satellite() {
    // Call it while an Extinction_Run lives, since IHKL belongs to the allocated arrays. IHKL = 1
    // makes the reflection a satellite of vector 1; with these flags the tests expect the
    // multiplier 3, which a fundamental does not get.
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Nvk = 6;
    f.Nvk_Minus = "Y";
    f.K_Pairs_Completed = true;
    at1(Phase_Commands, 1).Eff_Moment = true;
    Reflection_Arrays.IHKL(1, 1) = 1;
  }
};

TEST(ExtinctionCorrection, MultiplierAndTheCasesWithoutAModel) {
  struct Case {
    std::string name;
    int model;
    std::array<float, 3> hkl;
    bool satellite;
    int ipow;
    float expected;
  };
  // The multiplier holds even where no model is applied, so 000 of a satellite gives 3. Clusters
  // come before both model and multiplier: the satellite with iPow 2 gives 0.37, not 3 x 0.37 =
  // 1.11.
  const std::vector<Case> cases = {
      {"000 under a model", 2, {0, 0, 0}, false, 0, 1.0f},
      {"000 of a satellite", 1, {0, 0, 0}, true, 0, 3.0f},
      {"powder clusters take REFS(1)", 0, {1, 1, 0}, true, 2, 0.37f},
      {"time-of-flight clusters too", 3, {1, 1, 0}, false, -2, 0.37f},
      {"model 0 of an effective moment", 0, {1, 1, 0}, true, 0, 3.0f},
      {"model 7 behaves as 0", 7, {1, 1, 0}, true, 0, 3.0f},
      {"model 0 of a fundamental", 0, {1, 1, 0}, false, 0, 1.0f},
  };
  for (const Case& c : cases) {
    Extinction_Run run;
    at1(Phase_Flags, 1).Ext_Model = c.model;
    Phase_Pattern(1, 1).iPow = c.ipow;
    if (c.satellite) Extinction_Run::Effective_Moment_Satellite();
    Extinction_Run::Refs(0.37f, 1.0f, 0.0f);
    // Ext1 is refined and FF is not zero, so a model that ran by mistake would change CORR and
    // overwrite the marker 42 in DERIV(1).
    Extinction_Run::Ext(1, 0.5f, 1);
    Parameter_Vector.DERIV(1) = 42.0f;
    Reflection_Arrays.FF(1, 1) = 100.0f;
    EXPECT_FLOAT_EQ(Extinction_Run::Corr(c.hkl), c.expected) << c.name;
    EXPECT_FLOAT_EQ(Parameter_Vector.DERIV(1), 42.0f) << c.name;  // no derivative written
  }
}

TEST(ExtinctionCorrection, NegativeIsotropicParameterIsReset) {
  Extinction_Run run;
  at1(Phase_Flags, 1).Ext_Model = 1;
  Extinction_Run::Ext(1, -0.2f);
  Reflection_Arrays.FF(1, 1) = 300.0f;
  const float corr = Extinction_Run::Corr({1, 0, 0});
  // The correction writes the reset value back into the parameter itself, so the refinement goes
  // on from 1e-5 and not from -0.2.
  EXPECT_FLOAT_EQ(Extinction_Run::Ext_Value(1), 1.0e-5f);
  const double sin_theta = 1.54 * 0.1;
  // Here m is about 3.60. With 1e-5 the factor is 0.999982, which the tolerance of 1e-6 still
  // tells from 1; with -0.2 left in place it would be about 1.89, an increase of the intensity.
  const double m = 0.001 * 1.54 * 1.54 * 1.54 * 300.0 / std::sin(2.0 * std::asin(sin_theta));
  EXPECT_NEAR(corr, 1.0 / std::sqrt(1.0 + 1.0e-5 * m), 1.0e-6);
}

// With all six parameters 0 the factor is 1, yet its slope is not 0. Skipping the model in that
// case would give a refinement started from zeros no gradient to leave them by.
TEST(ExtinctionCorrection, AnisotropicModelWithZerosKeepsItsDerivatives) {
  Extinction_Run run;
  at1(Phase_Flags, 1).Ext_Model = 4;
  Phase_Pattern(1, 1).Jtyp = 0;
  for (int i = 1; i <= 6; ++i) Extinction_Run::Ext(i, 0.0f, i);
  Reflection_Arrays.FF(1, 1) = 5000.0f;
  const std::array<float, 3> hkl = {1, 2, 3};
  EXPECT_FLOAT_EQ(Extinction_Run::Corr(hkl), 1.0f);
  const double s2 = 0.14;
  const double sin_theta = 1.54 * std::sqrt(s2);
  // About 0.0346 for this reflection. The factor is (1 + m sum(Ext_i t_i))^(-1/2), whose slope at
  // zero is -0.5 m t_i; for Ext1 the expected derivative is 5000 x -0.0173 x 1, about -86.6.
  const double m = 0.25 * 1.0e-6 * 1.54 * 1.54 * 1.54 * 5000.0 / (std::sin(2.0 * std::asin(sin_theta)) * s2);
  // The order of the terms is h^2, k^2, l^2, hk, hl, kl, the mixed ones without a factor 2.
  const std::array<double, 6> t = {1, 4, 9, 2, 3, 6};
  for (int i = 1; i <= 6; ++i)
    EXPECT_NEAR(Parameter_Vector.DERIV(i), 5000.0 * (-0.5 * m) * t[static_cast<std::size_t>(i - 1)],
                1.0e-5 * std::abs(5000.0 * m * t[static_cast<std::size_t>(i - 1)]))
        << i;
}

// Every model's derivatives: DERIV times CORR (the caller's scale taken as
// 1) against central differences of FF CORR by each refined parameter.
TEST(ExtinctionCorrection, DerivativesMatchCentralDifferences) {
  struct Case {
    std::string name;
    int model;
    int jtyp;
    std::vector<float> ext;  // Ext1 .. Extn, all refined
    bool satellite;          // multiplier 3 of an effective moment
    float tof_factor;        // REFS(6)
    std::array<float, 3> hkl;
    float ff;
    bool forward_in_ext2;  // g = 0 of the Gaussian: only the side g > 0 exists
  };
  // The isotropic rows start at 0.5, well above zero, because a negative value would be reset and
  // spoil the difference. The rows with a zero parameter test the limits where a formula dividing
  // by that parameter would break down.
  const std::vector<Case> cases = {
      {"isotropic", 1, 0, {0.5f}, false, 0.0f, {1, 1, 1}, 200.0f, false},
      {"isotropic of a satellite", 1, 0, {0.5f}, true, 0.0f, {1, 1, 1}, 200.0f, false},
      {"anisotropic", 4, 0, {0.1f, 0.2f, 0.3f, 0.05f, 0.04f, 0.03f}, false, 0.0f, {1, 2, 3}, 20000.0f, false},
      {"anisotropic of neutrons", 4, 1, {0.1f, 0.2f, 0.3f, 0.05f, 0.04f, 0.03f}, false, 0.0f, {1, 2, 1}, 100.0f, false},
      {"Gaussian", 2, 0, {0.3f, 0.2f}, false, 0.0f, {1, 1, 1}, 100.0f, false},
      {"Lorentzian", 3, 0, {0.3f, 0.2f}, false, 0.0f, {1, 1, 1}, 100.0f, false},
      {"Gaussian of a satellite", 2, 0, {0.3f, 0.2f}, true, 0.0f, {1, 1, 1}, 100.0f, false},
      {"Gaussian, domain size 0", 2, 0, {0.0f, 0.2f}, false, 0.0f, {1, 1, 1}, 100.0f, false},
      {"Lorentzian, domain size 0", 3, 0, {0.0f, 0.2f}, false, 0.0f, {1, 1, 1}, 100.0f, false},
      {"Lorentzian, mosaic spread 0", 3, 0, {0.3f, 0.0f}, false, 0.0f, {1, 1, 1}, 100.0f, false},
      {"Gaussian, mosaic spread 0", 2, 0, {0.3f, 0.0f}, false, 0.0f, {1, 1, 1}, 100.0f, true},
      {"time-of-flight Gaussian", 2, -1, {0.3f, 0.2f}, false, 2.5f, {1, 1, 1}, 100.0f, false},
  };
  for (const Case& c : cases) {
    Extinction_Run run;
    at1(Phase_Flags, 1).Ext_Model = c.model;
    Phase_Pattern(1, 1).Jtyp = c.jtyp;
    if (c.satellite) Extinction_Run::Effective_Moment_Satellite();
    Reflection_Arrays.REFS(1, 6, 1) = c.tof_factor;
    // The coefficients need not belong to this reflection or to the model of the row: they only
    // have to be the same in the analytic and the shifted calculations.
    Extinction_Run::Refs(0.5f, Bc_Gauss_Coef_A(0.6f), Bc_Gauss_Coef_B(0.6f));
    for (std::size_t i = 0; i < c.ext.size(); ++i)
      Extinction_Run::Ext(static_cast<int>(i) + 1, c.ext[i], static_cast<int>(i) + 1);
    Reflection_Arrays.FF(1, 1) = c.ff;
    const float lambda = c.jtyp == -1 ? 1.2f : 1.54f;
    const auto intensity = [&] { return c.ff * Extinction_Run::Corr(c.hkl, lambda); };
    // This call at the unshifted parameters also fills DERIV, which is read below. The bound in
    // the assertion is the multiplier alone, 3, 2.5 or 1, since extinction can only lower the
    // intensity.
    const float corr = Extinction_Run::Corr(c.hkl, lambda);
    ASSERT_TRUE(std::isfinite(corr) && corr > 0.0f && corr <= (c.satellite ? 3.0f : c.tof_factor > 0 ? 2.5f : 1.0f))
        << c.name;
    // Copied before any parameter is shifted: each later call of the correction writes DERIV anew
    // for the shifted values.
    std::vector<float> analytic;
    for (std::size_t i = 1; i <= c.ext.size(); ++i) analytic.push_back(Parameter_Vector.DERIV(static_cast<int>(i)) * corr);
    for (std::size_t i = 1; i <= c.ext.size(); ++i) {
      const int slot = static_cast<int>(i);
      const float p0 = c.ext[i - 1];
      // One percent of the parameter, 0.003 for 0.3, or a fixed 1e-4 at zero, where a relative
      // step would vanish and the quotient divide by 0.
      const float h = p0 != 0.0f ? 1.0e-2f * std::abs(p0) : 1.0e-4f;
      float numeric = 0.0f;
      // Puts the parameter back after each evaluation, so that the next slot is differentiated
      // with all the others at their start values.
      const auto at = [&](float p) {
        Extinction_Run::Ext_Value(slot) = p;
        const float value = intensity();
        Extinction_Run::Ext_Value(slot) = p0;
        return value;
      };
      if (c.forward_in_ext2 && slot == 2) {
        // Forward differences, extrapolated to h -> 0.
        const float d1 = (at(p0 + h) - at(p0)) / h;
        const float d2 = (at(p0 + 2.0f * h) - at(p0)) / (2.0f * h);
        // The error of a forward difference grows as h: d1 carries h f''/2 and d2, with the double
        // step, h f''. In 2 d1 - d2 these cancel, leaving an error of order h^2 like that of the
        // central difference.
        numeric = 2.0f * d1 - d2;
      } else {
        numeric = (at(p0 + h) - at(p0 - h)) / (2.0f * h);
      }
      // Relative 1e-3, and the rounding of FF CORR in single precision over 2h.
      const float rounding = 4.0f * std::numeric_limits<float>::epsilon() * std::abs(at(p0)) / h;
      // The rounding term matters most for the small step: with FF = 100 and CORR near 1 it is
      // about 0.016 at h = 0.003 but 0.48 at h = 1e-4.
      EXPECT_NEAR(analytic[i - 1], numeric, 1.0e-3f * std::abs(numeric) + rounding)
          << c.name << " Ext" << i;
    }
  }
}

TEST(ExtinctionCorrection, BeckerCoppensAgreesWithTheMosaicFactor) {
  for (int model : {2, 3}) {
    Extinction_Run run;
    at1(Phase_Flags, 1).Ext_Model = model;
    Extinction_Run::Refs(0.5f, 1.1f, 0.01f);
    Extinction_Run::Ext(1, 0.3f);
    Extinction_Run::Ext(2, 0.2f);
    Reflection_Arrays.FF(1, 1) = 100.0f;
    const float corr = Extinction_Run::Corr({1, 1, 1});
    const float sin_theta = 1.54f * std::sqrt(0.03f);
    // The path factor is lambda / sin(2 theta), about 3.00 here. The correction works it out
    // itself, whereas the factor takes it as an argument, second in the braces between p and A.
    const float path = 1.54f / std::sin(2.0f * std::asin(sin_theta));
    float y = 0.0f;
    // The numbering is shifted by one: models 2 and 3 of a phase are the mosaic types 1 (Gaussian)
    // and 2 (Lorentzian).
    Mosaic_Extinction_Factor(100.0f, {0.5f, path, 1.1f, 0.01f}, 0.3f, 0.2f, model - 1, y);
    EXPECT_NEAR(corr, y, 1.0e-6f) << model;
    // Without this check two factors of 1 would agree without testing anything.
    EXPECT_LT(y, 1.0f) << model;
  }
}

TEST(MosaicExtinctionFactor, EdgesOfTheFactor) {
  // The derivatives start at 5 so that the zeros expected below prove to have been written.
  float y = 0.0f, dy_dr = 5.0f, dy_dg = 5.0f;
  // No mosaic model: no extinction.
  Mosaic_Extinction_Factor(100.0f, {0.5f, 2.0f, 1.3f, -0.005f}, 0.3f, 0.2f, 0, y, &dy_dr, &dy_dg);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(dy_dr, 0.0f);
  EXPECT_EQ(dy_dg, 0.0f);
  // x = 0 (no intensity): y = 1.
  Mosaic_Extinction_Factor(0.0f, {0.5f, 2.0f, 1.3f, -0.005f}, 0.3f, 0.2f, 1, y, &dy_dr, &dy_dg);
  EXPECT_EQ(y, 1.0f);
  // x = 0 at r = 0 with y' = -1: dy/dr = -x/r = -p q / L, finite.
  for (int mosaic : {1, 2}) {
    Mosaic_Extinction_Factor(100.0f, {0.5f, 2.0f, 1.3f, -0.005f}, 0.0f, 0.2f, mosaic, y, &dy_dr, &dy_dg);
    EXPECT_EQ(y, 1.0f) << mosaic;
    // With p = 0.5, q = 100 and L = 2 this is -25. The slope by g is 0, because at r = 0 the
    // factor stays 1 whatever g is.
    EXPECT_FLOAT_EQ(dy_dr, -0.5f * 100.0f / 2.0f) << mosaic;
    EXPECT_EQ(dy_dg, 0.0f) << mosaic;
  }
  // Only y asked for.
  Mosaic_Extinction_Factor(100.0f, {0.5f, 2.0f, 1.3f, -0.005f}, 0.3f, 0.2f, 2, y);
  EXPECT_GT(y, 0.0f);
  EXPECT_LT(y, 1.0f);
}

TEST(BeckerCoppensCoefficients, PairsAndTheJumpOfTheLorentzianB) {
  EXPECT_NEAR(Bc_Gauss_Coef_A(1.0f), 1.30f, 1.0e-6f);
  EXPECT_NEAR(Bc_Gauss_Coef_B(1.0f), -0.005f, 1.0e-7f);
  EXPECT_NEAR(Bc_Lorentz_Coef_A(1.0f), 0.31f, 1.0e-6f);
  EXPECT_NEAR(Bc_Lorentz_Coef_B(1.0f), 0.1375f, 1.0e-6f);
  // The argument 0 gives 0 while 1e-6 already gives 0.0375, so a comparison that let 0 into the
  // positive branch would fail here.
  EXPECT_EQ(Bc_Lorentz_Coef_B(0.0f), 0.0f);
  EXPECT_NEAR(Bc_Lorentz_Coef_B(1.0e-6f), 0.0375f, 1.0e-6f);
  EXPECT_NEAR(Bc_Lorentz_Coef_B(-0.5f), 0.225f, 1.0e-7f);
}

TEST(ExtinctionCorrection, ReflectionOutOfReachRaisesAWarningThatStays) {
  Extinction_Run run;
  at1(Phase_Flags, 1).Ext_Model = 2;
  Extinction_Run::Refs(0.5f, 1.0f, 0.0f);
  Extinction_Run::Ext(1, 0.3f, 1);
  Extinction_Run::Ext(2, 0.2f, 2);
  Reflection_Arrays.FF(1, 1) = 100.0f;
  Parameter_Vector.DERIV(1) = 42.0f;
  // sin(theta) = 1.0001: out of reach of the wavelength.
  Extinction_Correction(1, 1, 1, {1, 2, 3}, (1.0001f / 1.54f) * (1.0001f / 1.54f), 1.54f);
  // s2 is handed over directly, as the helper would derive a reachable one from 1 2 3 (sin(theta)
  // = 0.576). The result is exactly 1, and the derivatives are left as they were although both
  // parameters are refined.
  EXPECT_EQ(Reflection_Arrays.CORR(1, 1), 1.0f);
  EXPECT_EQ(Parameter_Vector.DERIV(1), 42.0f);
  const std::string warning =
      " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00    2.00    3.00  Check cell "
      "parameters !!!";
  EXPECT_TRUE(Extinction_Warning_Raised);
  EXPECT_EQ(Extinction_Warning_Line, warning);
  // A later pass without such a reflection repeats the line.
  Extinction_Run::Corr({1, 1, 1});
  // A reflection within reach does not clear the flag, so the warning survives until it is
  // written.
  EXPECT_TRUE(Extinction_Warning_Raised);
  Write_Extinction_Warning();
  // Exactly one line shows that the correction itself prints nothing: it stores the text and the
  // writer puts it out. Writing does not clear it either, hence the second line below.
  ASSERT_EQ(Recorded_Messages.screen.size(), 1u);
  EXPECT_EQ(Recorded_Messages.screen[0], tlvr::message_boxes::scroll_line_text(warning));
  Write_Extinction_Warning();
  EXPECT_EQ(Recorded_Messages.screen.size(), 2u);
}

TEST(ExtinctionCorrection, CorrectionWithoutARealValueIsFixed) {
  // A negative anisotropic term larger than 1 has no real square root.
  Extinction_Run run;
  at1(Phase_Flags, 1).Ext_Model = 4;
  Extinction_Run::Ext(3, -1000.0f, 3);
  Reflection_Arrays.FF(1, 1) = 5000.0f;
  // Here m is about 0.062 and the term m Ext3 l^2 about -557, so the root would be taken of -556.
  // The reflection gets 1 and the same warning as one out of reach.
  EXPECT_EQ(Extinction_Run::Corr({0, 0, 3}), 1.0f);
  EXPECT_TRUE(Extinction_Warning_Raised);
}

TEST(ExtinctionModelNames, NamesOfTheModels) {
  EXPECT_EQ(Extinction_Model_Name(0), "No correction");
  EXPECT_EQ(Extinction_Model_Name(3), "Becker-Coppens Lorentzian");
  EXPECT_EQ(Extinction_Model_Name(4), "Shelx-like Anisotropic");
  // A number without a model takes the name of 0, just as the correction treats model 7 as 0.
  EXPECT_EQ(Extinction_Model_Name(9), "No correction");
}

}  // namespace
