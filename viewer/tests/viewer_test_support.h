// What the viewer's tests share: the fixture that starts each test from the
// viewer's state at program start under the kit's test driver, scene files
// written into a scratch directory of the test's own, and the look-ups of
// the scene's atoms.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>  // getenv
#include <string>
#include <vector>

#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_viewer_program.h"
#include "tlvr_viewer_reader.h"
#include "tlvr_viewer_scene.h"
#include "tlvr_viewer_structure.h"
#include "tool_tests.h"

namespace viewer_test {

namespace vw = tlvr::viewer;
namespace drv = tlvr::gui_kit::driver;

class Viewer_Test : public testing::Test {
 protected:
  tool_tests::Scratch_Directory dir{std::string("viewer_") +
                                    testing::UnitTest::GetInstance()->current_test_info()->name()};
  void SetUp() override {
    drv::start();
    vw::Reset_Viewer_State();
  }
  void TearDown() override {
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
    drv::stop();
  }
  // Writes the scene file and returns its path.
  std::string scene_file(const std::string& text, const std::string& name = "scene.pxt") const {
    tool_tests::write_file(dir / name, text);
    return (dir / name).string();
  }
  // Reads the text as a scene file, with a view to set.
  vw::Scene_Read_Result read(const std::string& text, vw::Quaternion* view = nullptr) const {
    return vw::Read_Scene_File(scene_file(text), view);
  }
};

// Runs the program with the arguments; the user's steps must be scripted before.
inline int run_program(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "px_studio");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return vw::px_studio_main(static_cast<int>(arguments.size()), argv.data());
}

// True with an OpenGL context; without one false, and a failure where the
// context is required (the run under a virtual display).
inline bool gl_or_skip() {
  if (tlvr::gui_kit::gl_context_active()) return true;
  if (std::getenv("TLVR_GUI_GL_REQUIRED")) ADD_FAILURE() << tlvr::gui_kit::gl_context_failure();
  return false;
}

inline bool near3(const vw::Vec3f& a, const vw::Vec3f& b, float tolerance = 1e-4f) {
  return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
         std::fabs(a[2] - b[2]) <= tolerance;
}

inline std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

}  // namespace viewer_test
