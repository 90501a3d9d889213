// The instrumental resolution of a reflection entry: the analytic forms of
// each resolution kind, the lookup in a 2theta, energy or d-spacing table,
// the asymmetry, and the guard of a negative width.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

class ReflectionResolution : public ::testing::Test {
 protected:
  ReflectionResolution() {
    Dimension_Limits = {1, 10, 10, 5, 5};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
  }
  Engine_Test_State state;

  static void constants(int k, std::array<float, 6> c) {
    Resolution_Table_Type& r = Resolution_Table;
    r.U_inst(k, 1) = c[0], r.V_inst(k, 1) = c[1], r.W_inst(k, 1) = c[2];
    r.X_inst(k, 1) = c[3], r.Y_inst(k, 1) = c[4], r.Z_inst(k, 1) = c[5];
  }
  // Rows of x and the given columns.
  static void table(const std::vector<std::vector<float>>& rows,
                    const std::vector<Resolution_Table_Type::Table*>& columns) {
    Resolution_Table_Type& r = Resolution_Table;
    at1(r.IRF_NPTS, 1) = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      r.IRF_X(static_cast<int>(i + 1), 1) = rows[i][0];
      for (std::size_t c = 0; c < columns.size(); ++c) (*columns[c])(static_cast<int>(i + 1), 1) = rows[i][c + 1];
    }
  }
  static float ggi(int entry = 1) { return Reflection_Arrays.GGI(entry, 1); }
  static float cci(int entry = 1) { return Reflection_Arrays.CCI(entry, 1); }
};

TEST_F(ReflectionResolution, AnalyticForms) {
  Pattern_Slot(1).Res = 1;
  constants(1, {0.01f, -0.02f, 0.03f, 0.1f, 0.2f, 0.0f});
  constants(2, {0.05f, -0.02f, 0.03f, 0.1f, 0.2f, 0.0f});
  const float cs = std::cos(45.0f * 3.14159265f / 180.0f);
  Set_Reflection_Resolution(1, 1, 1, 90.0f, 1.0f, 1.0f, cs);
  EXPECT_NEAR(ggi(), 0.02f, 1e-6f);
  EXPECT_NEAR(cci(), 0.38284f, 1e-5f);
  // The entry of the second wavelength has its own constants.
  Set_Reflection_Resolution(1, 2, 2, 90.0f, 1.0f, 1.0f, cs);
  EXPECT_NEAR(ggi(2), 0.06f, 1e-6f);
  // Without ASYM the asymmetry is left as it was.
  Reflection_Arrays.SL_I(1, 1) = 0.7f;
  Set_Reflection_Resolution(1, 1, 1, 90.0f, 1.0f, 1.0f, cs);
  EXPECT_EQ(Reflection_Arrays.SL_I(1, 1), 0.7f);
  at1(Resolution_Table.IRF_Asym, 1) = true;
  Resolution_Table.IRF_SL(1, 1) = 0.02f;
  Resolution_Table.IRF_DL(1, 1) = 0.01f;
  Set_Reflection_Resolution(1, 1, 1, 90.0f, 1.0f, 1.0f, cs);
  EXPECT_EQ(Reflection_Arrays.SL_I(1, 1), 0.02f);
  EXPECT_EQ(Reflection_Arrays.DL_I(1, 1), 0.01f);

  Pattern_Slot(1).Res = 3;
  constants(1, {0.0f, 0.0f, 0.04f, 0.001f, 0.02f, 0.3f});
  Set_Reflection_Resolution(1, 1, 1, 10.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(ggi(), 0.04f, 1e-6f);
  EXPECT_NEAR(cci(), 0.1f + 0.2f + 0.3f, 1e-6f);
}

TEST_F(ReflectionResolution, PseudoVoigtFormRecombinesToItsWidthAndShape) {
  Pattern_Slot(1).Res = -1;
  for (const float eta : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
    constants(1, {0.0f, 0.0f, 0.04f, eta, 0.0f, 0.0f});
    Set_Reflection_Resolution(1, 1, 1, 30.0f, 0.07f, 0.27f, 0.96f);
    const double hg = std::sqrt(ggi()), hl = cci();
    // The usual combination of a Gaussian and a Lorentzian width into the
    // width and mixing of a pseudo-Voigt.
    const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                  4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) +
                                  std::pow(hl, 5),
                              0.2);
    const double q = hl / h;
    EXPECT_NEAR(h, 0.2, 0.002) << eta;
    // The two approximations agree on the mixing to 0.02.
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 0.02) << eta;
  }
  // A negative square of the width is guarded, with one warning a pattern.
  constants(1, {0.0f, 0.0f, -0.04f, 0.5f, 0.0f, 0.0f});
  Set_Reflection_Resolution(1, 1, 1, 30.0f, 0.07f, 0.27f, 0.96f);
  Set_Reflection_Resolution(1, 1, 2, 30.0f, 0.07f, 0.27f, 0.96f);
  EXPECT_GT(ggi(2), 0.0f);
  EXPECT_LT(ggi(2), 1.0e-9f);
  int warnings = 0;
  for (const std::string& line : Recorded_Messages.screen) warnings += line.find("WARNING") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(ReflectionResolution, TablesOf2ThetaOrEnergy) {
  Resolution_Table_Type& r = Resolution_Table;
  Pattern_Slot(1).Res = 4;
  table({{10.0f, 0.1f, 0.01f}, {20.0f, 0.3f, 0.03f}}, {&r.IRF_SIG, &r.IRF_GAM});
  struct Case {
    float s, ggi, cci;
  };
  for (const Case& c : std::vector<Case>{
           {15.0f, 0.04f, 0.02f}, {5.0f, 0.01f, 0.01f}, {10.0f, 0.01f, 0.01f}, {20.0f, 0.09f, 0.03f}, {25.0f, 0.09f, 0.03f}}) {
    Set_Reflection_Resolution(1, 2, 1, c.s, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(ggi(), c.ggi, 1e-6f) << c.s;
    EXPECT_NEAR(cci(), c.cci, 1e-6f) << c.s;
  }
  // A table of five columns gives the asymmetry too, whatever ASYM said.
  Pattern_Slot(1).Res = 8;
  at1(r.IRF_Asym, 1) = true;
  table({{10.0f, 0.1f, 0.01f, 0.02f, 0.04f}, {20.0f, 0.3f, 0.03f, 0.04f, 0.08f}},
        {&r.IRF_SIG, &r.IRF_GAM, &r.IRF_SL, &r.IRF_DL});
  Set_Reflection_Resolution(1, 1, 1, 15.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(Reflection_Arrays.SL_I(1, 1), 0.03f, 1e-6f);
  EXPECT_NEAR(Reflection_Arrays.DL_I(1, 1), 0.06f, 1e-6f);
  // One row gives that row everywhere; an empty table writes nothing.
  table({{10.0f, 0.2f, 0.5f, 0.0f, 0.0f}}, {&r.IRF_SIG, &r.IRF_GAM, &r.IRF_SL, &r.IRF_DL});
  for (const float s : {3.0f, 10.0f, 30.0f}) {
    Set_Reflection_Resolution(1, 1, 1, s, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(ggi(), 0.04f, 1e-6f) << s;
    EXPECT_EQ(cci(), 0.5f) << s;
  }
  Reflection_Arrays.GGI(1, 1) = 0.0f;
  at1(r.IRF_NPTS, 1) = 0;
  Set_Reflection_Resolution(1, 1, 1, 17.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(ggi(), 0.0f);
}

TEST_F(ReflectionResolution, TimeOfFlightTables) {
  Resolution_Table_Type& r = Resolution_Table;
  Pattern_Slot(1).Uni = 1;
  table({{1.0f, 10.0f, 1.0f, 0.1f, 0.01f, 2.0f}, {2.0f, 20.0f, 3.0f, 0.3f, 0.03f, 4.0f}},
        {&r.IRF_SIG, &r.IRF_GAM, &r.IRF_ALF, &r.IRF_BET, &r.IRF_SHF});
  at1(r.IRF_AlfBet_Table, 1) = true;
  Interpolate_Resolution_Table(1, 1, 1.5f);
  EXPECT_NEAR(Reflection_Arrays.ALFI(1, 1), 0.2f, 1e-6f);
  EXPECT_NEAR(Reflection_Arrays.BETI(1, 1), 0.02f, 1e-6f);
  EXPECT_EQ(ggi(), 0.0f);
  EXPECT_EQ(Reflection_Arrays.SL_I(1, 1), 0.0f);
  at1(r.IRF_SigGam_Table, 1) = at1(r.IRF_Shift_Table, 1) = true;
  Interpolate_Resolution_Table(1, 1, 1.5f);
  EXPECT_NEAR(ggi(), 15.0f, 1e-5f);
  EXPECT_NEAR(cci(), 2.0f, 1e-6f);
  EXPECT_NEAR(Reflection_Arrays.SL_I(1, 1), 3.0f, 1e-6f);
}

}  // namespace
