// Profile files written by the engine's own writers, read back: the column
// layouts Prf=+3 and Prf=-3 and the older block layout of one pattern
// (tests/engine_prf_writer.cpp says what it holds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_record.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::Vantor2006_Test;

class EngineProfileFiles : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
#ifdef VANTOR2006_ENGINE_PRF_WRITER
    const tool_tests::Program_Run run = tool_tests::run_program(VANTOR2006_ENGINE_PRF_WRITER, {work.string()}, "", work);
    ASSERT_EQ(run.status, 0) << run.output;
#else
    GTEST_SKIP() << "built without the engine";
#endif
  }
  void read(const std::string& name) {
    Read_Prf_File((work / name).string(), pattern, profile, status, message);
    ASSERT_EQ(status, 0) << message;
  }
  Powder_Pattern_Type pattern;
  Profile_Type profile;
  int status = -1;
  std::string message;
};

TEST_F(EngineProfileFiles, TheColumnLayoutsComeBackAsWritten) {
  for (const char* name : {"plus3.prf", "minus3.prf"}) {
    SCOPED_TRACE(name);
    read(name);
    EXPECT_EQ(pattern.scattering_variable, "2theta");
    ASSERT_EQ(pattern.npoints, 8);
    EXPECT_EQ(profile.nphases, 2);
    // The points lose the zero the engine wrote them with; the reflections,
    // written with it, come back at their own positions.
    EXPECT_NEAR(pattern.x[0], 10.0f - 0.03f, 1e-4);
    EXPECT_NEAR(pattern.x[7], 13.5f - 0.03f, 1e-4);
    EXPECT_FLOAT_EQ(pattern.y[1], 1000.0f);
    EXPECT_FLOAT_EQ(pattern.calc[4], 610.0f);
    EXPECT_FLOAT_EQ(pattern.y_max, 1000.0f);
    ASSERT_EQ(profile.nref, 3);
    EXPECT_NEAR((*profile.refl_pos)[0], 11.0f, 1e-4);
    EXPECT_NEAR((*profile.refl_pos)[2], 13.0f, 1e-4);
    EXPECT_EQ(*profile.refl_phase, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(*profile.refl_vk, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(*profile.nvk, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ((*profile.vk)(3, 1, 2), 0.25f);
    EXPECT_EQ((*profile.refl_label)[1], " (  1  1  0) ph: 2, nvk[ 0.5000 0.0000 0.2500]");
    EXPECT_EQ((*profile.refl_label)[2], " (  2  0  0) ph: 1");
  }
}

TEST_F(EngineProfileFiles, TheOlderLayoutComesBackAsWritten) {
  read("blocks.prf");
  EXPECT_EQ(pattern.scattering_variable, "2theta");
  ASSERT_EQ(pattern.npoints, 8);
  EXPECT_FLOAT_EQ(pattern.x_min, 10.0f);
  EXPECT_FLOAT_EQ(pattern.x_max, 13.5f);
  EXPECT_NEAR(pattern.x[3], 11.5f - 0.03f, 1e-4);
  EXPECT_NEAR(pattern.y[1], 1000.0f, 0.05f);
  EXPECT_NEAR(pattern.calc[7], 125.0f, 0.05f);
  ASSERT_EQ(profile.nref, 3);
  EXPECT_EQ(*profile.refl_phase, (std::vector<int>{1, 2, 1}));
  EXPECT_FLOAT_EQ((*profile.refl_pos)[1], 12.0f);  // as read
  EXPECT_EQ(*profile.refl_vk, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ((*profile.refl_label)[1], " (  1  1  0) ph: 2, nvk[ 0.5000 0.0000 0.2500]");
  EXPECT_EQ(profile.nexcl, 0);
}

}  // namespace
