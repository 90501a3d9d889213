// The engine of Tools > "Pradex" found beside the editor, in the build tree
// or on the PATH
// (and what is said when it is found nowhere), the engine of a settings
// file written while the editor runs, Help > Manual on the help
// folder's page or the user's guide, Ctrl+S, and a change of the background
// kind that starts the new kind from values that mean something for it.
#include <cmath>
#include <cstdlib>

#include "editor_test_support.h"
#include "morvet_patterns.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorMenus = Editor_Test;

void exit_program() { drv::select_menu(ed::cmd_exit); }

// PATH with a folder in front for the length of a test.
class Path_In_Front {
 public:
  explicit Path_In_Front(const fs::path& folder) {
    if (const char* p = std::getenv("PATH")) kept_ = p;
    ::setenv("PATH", (folder.string() + ":" + kept_).c_str(), 1);
  }
  ~Path_In_Front() { ::setenv("PATH", kept_.c_str(), 1); }
  Path_In_Front(const Path_In_Front&) = delete;
  Path_In_Front& operator=(const Path_In_Front&) = delete;

 private:
  std::string kept_;
};

// The engine is found as a user of the build runs the editor: the engine the
// settings name, in its own folder of the build tree (before the PATH), else
// on the PATH; found nowhere, the name is tried as it is and the box says
// where it was looked for and how to name it in the settings.
TEST_F(EditorMenus, TheEngineIsFoundInTheBuildTreeOrOnThePathAndOtherwiseSaidHowToNameIt) {
  control_file(two_phase_text);
  tool_tests::write_file(dir / "x.dat", "data\n");
  fs::create_directories(dir / "bin");
  for (const char* name : {"px2k", "px2k_on_path"}) {
    tool_tests::write_file(dir / "bin" / name, "#!/bin/sh\n");
    fs::permissions(dir / "bin" / name, fs::perms::owner_all);
  }
  struct Case {
    std::string engine;   // as the settings name it
    std::string started;  // argv[0] of the start
    bool found;
  };
  const Case cases[] = {
      {"px2k", PX2K_PROGRAM, true},  // the build tree's, though the PATH has one too
      {"px2k_on_path", (dir / "bin" / "px2k_on_path").string(), true},
      {"px2k_nowhere", "px2k_nowhere", false},
  };
  const Path_In_Front path(dir / "bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    drv::start();
    ed::Reset_Editor_State();
    fs::create_directories(dir / ".pxs");
    tool_tests::write_file(dir / ".pxs" / "morvet.set", "  Pradex = " + c.engine + "\n");
    if (!c.found) {
      drv::script_start_failure();
      drv::answer_button("Error Message", 1);
    } else {
      drv::answer_button("", 2);  // no reload
    }
    drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
    drv::user_step(exit_program);
    run_program({"x"});
    ASSERT_EQ(drv::processes().size(), 1u);
    EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{c.started, "x"}));
    if (c.found) continue;
    const std::string said = drv::prompts().back().message;
    EXPECT_NE(said.find("The engine px2k_nowhere was found neither beside the editor ("), std::string::npos) << said;
    EXPECT_NE(said.find("nor on the PATH"), std::string::npos) << said;
    EXPECT_NE(said.find("\"  Pradex = \" of the settings file " + (dir / ".pxs" / "morvet.set").string()),
              std::string::npos)
        << said;
  }
  // The engine of the suite's name is looked for in its folder of the build
  // tree too, and the box says so.
  ed::Settings.engine = "px2k";
  const std::string said = ed::Engine_Not_Found_Text();
  EXPECT_NE(said.find(", nor in its folder of the build tree (" + fs::path(PX2K_PROGRAM).parent_path().string() +
                      "), nor on the PATH"),
            std::string::npos)
      << said;
}

// The settings file written, as the box says, while the editor runs: the
// next Tools > "Pradex" starts the engine it names, without a restart, and
// the end of the editor keeps the file's lines instead of writing over them.
TEST_F(EditorMenus, ASettingsFileWrittenWhileTheEditorRunsCountsAtOnceAndIsKept) {
  control_file(two_phase_text);
  tool_tests::write_file(dir / "x.dat", "data\n");
  const fs::path engine = dir / "bin" / "my_px2k";
  ASSERT_FALSE(fs::exists(dir / ".pxs"));
  drv::script_start_failure();
  drv::answer_button("Error Message", 1);
  drv::answer_button("", 2);  // no reload
  drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
  drv::user_step([&] {
    fs::create_directories(dir / ".pxs");
    tool_tests::write_file(dir / ".pxs" / "morvet.set",
                           "! written by hand\n  Pradex = " + engine.string() + "\n  Editor = my_editor\n");
    drv::select_menu(ed::cmd_run_engine);
  });
  drv::user_step(exit_program);
  run_program({"x"});
  ASSERT_EQ(drv::processes().size(), 2u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{PX2K_PROGRAM, "x"})) << "the build tree's engine";
  EXPECT_EQ(drv::processes()[1].argv, (std::vector<std::string>{engine.string(), "x"}));
  const std::string kept = read(".pxs/morvet.set");
  EXPECT_NE(kept.find("\n  Pradex = " + engine.string() + "\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\n  Editor = my_editor\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\n  LastDirectory = "), std::string::npos) << kept;
}

TEST_F(EditorMenus, TheManualIsTheHelpFoldersPageElseTheUsersGuide) {
  // No installation folder: the user's guide shipped beside the program.
  drv::user_step([] { drv::select_menu(ed::cmd_manual); });
  drv::user_step(exit_program);
  run_program({});
  ASSERT_EQ(drv::help_pages().size(), 1u);
  const fs::path guide = drv::help_pages()[0];
  EXPECT_EQ(guide.filename(), "users_guide.md");
  EXPECT_EQ(tool_tests::file_text(guide), tool_tests::file_text(fs::path(USERS_GUIDE_DIR) / "users_guide.md"))
      << "the guide as the sources hold it";
  // An installation with its help pages: their index.
  fs::create_directories(dir / "inst" / "morvet_htman");
  tool_tests::write_file(dir / "inst" / "morvet_htman" / "index.htm", "<html></html>\n");
  ::setenv("PRADEX", (dir / "inst").c_str(), 1);
  drv::start();
  ed::Reset_Editor_State();
  drv::user_step([] { drv::select_menu(ed::cmd_manual); });
  drv::user_step(exit_program);
  run_program({});
  ::unsetenv("PRADEX");
  ASSERT_EQ(drv::help_pages().size(), 1u);
  EXPECT_EQ(fs::path(drv::help_pages()[0]), dir / "inst" / "morvet_htman" / "index.htm");
}

TEST_F(EditorMenus, CtrlSSavesLikeFileSave) {
  control_file(two_phase_text);
  const std::string before = read("x.pcr");
  drv::user_step([] {
    en::Profile_Parameters.Profile_Value(1, 1, 1) = 0.0123f;  // the scale of phase 1, changed
    drv::press_accelerator(gk::MainWindow, "Ctrl+S");
  });
  drv::user_step([&] {
    EXPECT_NE(read("x.pcr"), before);
    exit_program();
  });
  run_program({"x"});
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 1, 1), 0.0123f) << "the scale changed, read back";
  // With no file loaded Save is greyed, and so are its keys.
  drv::start();
  ed::Reset_Editor_State();
  drv::user_step([] { drv::press_accelerator(gk::MainWindow, "Ctrl+S"); });
  drv::user_step(exit_program);
  run_program({});
  for (const auto& p : drv::prompts()) EXPECT_NE(p.title, "Pradex Files (PCR)") << "nothing is saved";
}

// ------------------------------------------------------------ background kind

constexpr int patterns = ed::patterns_dialog;
constexpr int kind_page = ed::background_type_dialog;

float& coefficient(int k) { return en::Global_Parameters.Global_Value(en::Background_Slot_Offset + k, 1); }
float& code(int k) { return en::Global_Parameters.Global_Code(en::Background_Slot_Offset + k, 1); }

// The polynomial of the fixture's pattern: b1 + b2 t + b3 t^2 with
// t = x / Bkpos - 1 (Bkpos 70).
float polynomial_at(float x) {
  const float t = x / 70.0f - 1.0f;
  return 100.0f + 20.0f * t - 8.0f * t * t;
}

// The kind chosen on the background page and confirmed; the box that says
// what the new kind starts from, answered.
std::string choose_kind(int radio) {
  drv::answer_button("Information Message", 1);
  drv::user_step([] { drv::push_button(patterns, 1133); });
  drv::user_step([radio] {
    drv::click_check(kind_page, radio);
    drv::push_button(kind_page, 1);
  });
  drv::user_step([] { drv::push_button(patterns, 1); });
  ed::Patterns_Dialog();
  for (auto p = drv::prompts().rbegin(); p != drv::prompts().rend(); ++p)
    if (p->title == "Information Message") return p->message;
  return {};
}

class EditorBackgroundSwitch : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    ed::Store_Background_Kind(1, 0);
    en::Pattern_Slot(1).Bkpos = 70.0f;
    for (int k = 1; k <= 12; ++k) coefficient(k) = code(k) = 0.0f;
    coefficient(1) = 100.0f;
    coefficient(2) = 20.0f;
    coefficient(3) = -8.0f;
    code(1) = 1.0f;  // the level refined
  }
};

TEST_F(EditorBackgroundSwitch, ASeriesStartsAtTheLevelOfThePolynomial) {
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
  const float level = polynomial_at(0.5f * (s.Thmin + s.Thmax));
  const std::string said = choose_kind(1181);  // Fourier-cosine series
  save_and_read_back();
  EXPECT_EQ(s.Nba, -4);
  EXPECT_NEAR(coefficient(1), level, 1e-3f * level);
  for (int k = 2; k <= 18; ++k) EXPECT_EQ(coefficient(k), 0.0f) << k;
  EXPECT_NE(code(1), 0.0f) << "the level stays refined";
  for (int k = 2; k <= 18; ++k) EXPECT_EQ(code(k), 0.0f) << k;
  EXPECT_NE(said.find("The background of pattern 1 is now a Fourier-cosine series (Nba -4): its first coefficient is "
                      "the level of the previous background ("),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(") and the others start at 0."), std::string::npos) << said;
}

TEST_F(EditorBackgroundSwitch, PointsTakeTheHeightsOfThePolynomial) {
  const std::string said = choose_kind(1173);  // linear interpolation between points
  save_and_read_back();
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
  ASSERT_EQ(s.Nba, 10);
  for (int k = 1; k <= 10; ++k) {
    const float x = s.Thmin + (s.Thmax - s.Thmin) * static_cast<float>(k - 1) / 9.0f;
    EXPECT_NEAR(en::Background_Points.Background_Position(k, 1), x, 1e-3f) << k;
    EXPECT_NEAR(coefficient(k), polynomial_at(x), 1e-3f * std::abs(polynomial_at(x))) << k;
    EXPECT_EQ(code(k), 0.0f) << k;
  }
  EXPECT_NE(said.find("now 10 points with linear interpolation (Nba 10), placed evenly from"), std::string::npos)
      << said;
  EXPECT_NE(said.find("at the heights of the previous background"), std::string::npos) << said;
}

TEST_F(EditorBackgroundSwitch, APolynomialKeepsItsTermsAndTheFileCurveIsTakenAsItIs) {
  std::string said = choose_kind(1176);  // 12-coefficient polynomial
  save_and_read_back();
  EXPECT_EQ(en::Pattern_Slot(1).Nba, -3);
  EXPECT_EQ(coefficient(1), 100.0f);
  EXPECT_EQ(coefficient(2), 20.0f);
  EXPECT_EQ(coefficient(3), -8.0f);
  EXPECT_NE(said.find("it keeps the coefficients of the previous polynomial."), std::string::npos) << said;
  said = choose_kind(1172);  // the background file, transformed
  save_and_read_back();
  EXPECT_EQ(en::Pattern_Slot(1).Nba, 1);
  EXPECT_EQ(coefficient(1), 1.0f) << "scale 1";
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(coefficient(k), 0.0f) << k;
  EXPECT_NE(said.find("the curve is taken as it is"), std::string::npos) << said;
  // Back from the file to a polynomial: no level is known.
  said = choose_kind(1171);
  save_and_read_back();
  EXPECT_EQ(en::Pattern_Slot(1).Nba, 0);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(coefficient(k), 0.0f) << k;
  EXPECT_NE(said.find("its coefficients start at 0"), std::string::npos) << said;
}

TEST_F(EditorBackgroundSwitch, TheSameKindConfirmedChangesNothingAndSaysNothing) {
  const std::string before = rendered_model();
  drv::user_step([] { drv::push_button(patterns, 1133); });
  drv::user_step([] { drv::push_button(kind_page, 1); });
  drv::user_step([] { drv::push_button(patterns, 1); });
  ed::Patterns_Dialog();
  EXPECT_EQ(rendered_model(), before);
  for (const auto& p : drv::prompts()) EXPECT_NE(p.title, "Information Message");
}

}  // namespace
