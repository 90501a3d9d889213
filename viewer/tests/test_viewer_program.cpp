// The program as a user runs it, headless under the kit's test driver: the
// command line, the window with its menu and toolbars, the view panel and the
// symmetry dialog, a missing file, the mouse in the view field, the
// continuous reading of a rewritten file, Exit; and the picture of a scene
// through OpenGL (skipped, with the kit's reason, where there is no GL).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <GL/gl.h>

#include "tlvr_gui_kit.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_program.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace gk = tlvr::gui_kit;
namespace fs = std::filesystem;

using ViewerProgram = Viewer_Test;

TEST(ViewerCommandLine, TheArgumentBecomesTheSceneFileName) {
  struct Case {
    const char* argument;
    const char* name;
  };
  for (const Case& c : {Case{"\"C:\\data\\abc\"", "C:\\data\\abc.pxt"}, Case{"abc.QZF", "abc.QZF"},
                        Case{"abc.pxt.old", "abc.pxt.old"}, Case{"abc", "abc.pxt"}, Case{"  x.Pxt", "x.Pxt"}})
    EXPECT_EQ(vw::Scene_File_From_Argument(c.argument), c.name) << c.argument;
}

TEST_F(ViewerProgram, WithoutArgumentTheViewIsEmpty) {
  drv::user_step([] {
    EXPECT_EQ(drv::window_title(gk::MainWindow), "PxStudio Ver-2.0");
    EXPECT_EQ(drv::client_dialog(gk::MainWindow), vw::View_Panel);
    EXPECT_EQ(drv::menu_titles(gk::MainWindow),
              (std::vector<std::string>{"&File", "Crystal Structure", "Magnetic structure", "Options", "&Help"}));
    EXPECT_EQ(drv::menu_state(40018, gk::ItemEnabled), 0) << "Polyhedra greyed";
    const auto files = drv::toolbar_buttons(gk::MainWindow, 1);
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[0].command, 40115);
    std::vector<int> display;
    for (const auto& b : drv::toolbar_buttons(gk::MainWindow, 2)) display.push_back(b.command);
    EXPECT_EQ(display, (std::vector<int>{40108, 0, 40103, 40104, 40102, 40101, 0, 40107, 40105, 0, 40106, 40110, 40116,
                                         40111, 0, 40109, 40112, 0, 40114, 40113}));
    EXPECT_EQ(gk::WResourceString(40121), "Edit *.pxt file");
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), "");
    gk::WDialogSelect(vw::Symmetry_Dialog);
    EXPECT_EQ(gk::WInfoGrid(1012, gk::GridRows), 0) << "an empty grid";
    EXPECT_FALSE(vw::scene().cell.has_value());
    EXPECT_TRUE(vw::scene().atoms.empty());
    EXPECT_EQ(vw::scene().scene_size, 0.0) << "nothing to draw but the background";
    EXPECT_GT(vw::view().redraws, 0);
    drv::select_menu(vw::Exit_Command);
  });
  EXPECT_EQ(run_program({}), 0);
  EXPECT_TRUE(drv::prompts().empty());
  EXPECT_FALSE(drv::window_open(gk::MainWindow));
}

// A missing file of the command line is said by name; the scene is the
// empty one of a fresh window (no group, no atoms), and the name is the one
// the scene is saved under.
TEST_F(ViewerProgram, AMissingFileIsReportedByNameAndTheSceneIsThatOfAFreshWindow) {
  const std::string missing = (dir / "absent").string();
  drv::answer_button("Error Message", 1);
  drv::user_step([&] {
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), missing + ".pxt");
    EXPECT_FALSE(vw::scene().group.has_value());
    EXPECT_TRUE(vw::scene().atoms.empty());
    EXPECT_FALSE(vw::Scene_Changed());
    drv::request_close(gk::MainWindow);
  });
  run_program({missing});
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_NE(drv::prompts()[0].message.find(missing + ".pxt"), std::string::npos) << drv::prompts()[0].message;
}

// A file of random bytes named on the command line is said not to be a
// scene file, by name; the view stays empty, and the file is no name to
// save the scene under (a save asks for one, and the file is left as it was).
TEST_F(ViewerProgram, AFileOfRandomBytesIsSaidNotToBeASceneFile) {
  std::string noise;
  std::uint32_t seed = 2718281828u;
  for (int i = 0; i < 8192; ++i) {
    seed = seed * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(seed >> 24));
  }
  noise.replace(300, 3, "\n# ");  // a line as a comment begins it
  const std::string file = scene_file(noise, "noise.pxt");
  drv::answer_button("Error Message", 1);
  drv::user_step([&] {
    EXPECT_TRUE(vw::scene().atoms.empty());
    EXPECT_FALSE(vw::scene().cell.has_value());
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), "") << "no file to save into";
    drv::request_close(gk::MainWindow);
  });
  run_program({file});
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message.find(" The file " + file + " is not a scene file: line "), 0u)
      << drv::prompts()[0].message;
  EXPECT_EQ(tool_tests::file_text(file), noise);
}

// A damaged scene opened over a shown one is reported with its name, its
// line and the value that does not read; the scene shown, and the file it is
// saved under, stay as they were, so that Save writes the scene shown, and the
// damaged file is left as it was.
TEST_F(ViewerProgram, ADamagedSceneIsReportedAndTheSceneShownIsKept) {
  const std::string good = scene_file("CELL 4 4 4 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\n", "good.pxt");
  struct Case {
    std::string text;
    std::string said;  // after " is damaged at line "
  };
  const Case cases[] = {
      {"CELL 5.43 abc 5 90 90 90\nATOM Na1 Na 0 0 0\n", "1: CELL gives no b (CELL 5.43 abc 5 90 90 90)"},
      {"CELL 5.43 5.43 5.43 90 90 90\nATOM Na1 Na 0 0 zz\n", "2: ATOM gives no z (ATOM Na1 Na 0 0 zz)"},
      {"CELL 5 5 5 90 90 90\nATOM Na1 Na 0 0 0\nBOND Na1 Na1 2.0\n", "3: BOND gives no dmax (BOND Na1 Na1 2.0)"},
      {"BOX 0 1 0 1 0\nATOM Na1 Na 0 0 0\n", "1: BOX gives no zmax (BOX 0 1 0 1 0)"},
      {"ATOM Na1 Na 0 0 0\n{\nK 0.5 x 0\nMATOM Na1 Na 0 0 0\n}\n", "3: K gives no ky (K 0.5 x 0)"},
      // A symbol with a word after it, which the group builder refuses: not
      // drawn in P 1.
      {"CELL 5 5 5 90 90 90\nSPACEG P -1 remark\nATOM Na1 Na 0 0 0\n",
       "2: SPACEG gives no space group: The symbol 'P -1 remark' is no group number, table symbol or Hall symbol: no "
       "space-group symbol has the character 'k' (SPACEG P -1 remark)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    drv::start();
    vw::Reset_Viewer_State();
    const std::string damaged = scene_file(c.text, "damaged.pxt");
    drv::answer_button("Error Message", 1);
    drv::user_step([&] {
      drv::answer_file("Open PxStudio files", damaged);
      drv::select_menu(40003);
    });
    std::size_t atoms = 0;
    std::string shown_file;
    float a = 0.0f;
    drv::user_step([&] {
      atoms = vw::scene().atoms.size();
      a = vw::scene().cell ? vw::scene().cell->a : 0.0f;
      shown_file = drv::field_text(vw::View_Panel, vw::File_Field);
      drv::select_menu(40004);  // Save
    });
    drv::user_step([] { drv::select_menu(vw::Exit_Command); });
    run_program({good});
    std::vector<std::string> boxes;
    for (const auto& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox) boxes.push_back(p.message);
    EXPECT_EQ(boxes, std::vector<std::string>{" The scene file " + damaged + " is damaged at line " + c.said +
                                              "; the scene is left as it was"});
    EXPECT_EQ(atoms, 1u);
    EXPECT_EQ(a, 4.0f);
    EXPECT_EQ(shown_file, good);
    EXPECT_EQ(tool_tests::file_text(damaged), c.text);
    // What Save wrote reads back as the scene shown.
    vw::Reset_Viewer_State();
    EXPECT_FALSE(vw::Read_Scene_File(good).refused);
    ASSERT_EQ(vw::scene().atoms.size(), 1u);
    EXPECT_EQ(trimmed(vw::scene().atoms[0].label), "Fe1");
    EXPECT_EQ(vw::scene().cell->a, 4.0f);
  }
}

// Escape in the view panel leaves the main window as it is: the panel, the
// view and the scene; the program goes on.
TEST_F(ViewerProgram, EscapeLeavesTheViewAndItsControls) {
  const std::string file = scene_file("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n");
  bool shown = false;
  int client = 0;
  std::size_t atoms = 0;
  drv::user_step([] { drv::dialog_key(vw::View_Panel, drv::KeyEscape); });
  drv::user_step([&] {
    shown = drv::dialog_shown(vw::View_Panel);
    client = drv::client_dialog(gk::MainWindow);
    atoms = vw::scene().atoms.size();
    drv::select_menu(vw::Exit_Command);
  });
  EXPECT_EQ(run_program({file}), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(client, vw::View_Panel);
  EXPECT_EQ(atoms, 1u);
  EXPECT_TRUE(drv::prompts().empty()) << drv::prompts().front().message;
}

TEST_F(ViewerProgram, AFileOfTheCommandLineIsShownAndTurnedByTheMouse) {
  const std::string file = scene_file("CELL 4 4 4 90 90 90\nSPACEG P -1\nROTAX 90 0 0 1\nATOM Fe1 Fe 0.1 0.2 0.3\n");
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().atoms.size(), 1u);
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), file);
    EXPECT_EQ(trimmed(drv::field_text(vw::Symmetry_Dialog, 1008)), "P -1");
    gk::WDialogSelect(vw::Symmetry_Dialog);
    EXPECT_EQ(gk::WInfoGrid(1012, gk::GridRows), 2);
    EXPECT_NEAR(vw::view().view_quaternion[3], std::sqrt(0.5f), 1e-5) << "the file's view";
    const auto size = drv::field_size(vw::View_Panel, vw::View_Field);
    EXPECT_EQ(vw::view().viewport_width, size[0]);
    EXPECT_EQ(vw::view().viewport_height, size[1]);
    // A drag in rotate mode turns the view; zoom mode zooms; 1005 centres.
    drv::mouse_in_field(gk::MouseButDown, vw::View_Panel, vw::View_Field, gk::LeftButton, size[0] / 2, size[1] / 2);
    drv::mouse_in_field(gk::MouseMove, vw::View_Panel, vw::View_Field, 0, size[0] / 2 + 40, size[1] / 2, gk::StateLeft);
    drv::mouse_in_field(gk::MouseButUp, vw::View_Panel, vw::View_Field, gk::LeftButton, size[0] / 2 + 40, size[1] / 2);
  });
  vw::Quaternion after_drag{};
  drv::user_step([&] {
    after_drag = vw::view().view_quaternion;
    EXPECT_GT(std::fabs(after_drag[2]), 0.01f) << "turned about y";
    EXPECT_TRUE(vw::glyphs().normal_quality);
    drv::click_check(vw::View_Panel, vw::Translate_Radio);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().mouse_mode, vw::Mouse_Translate);
    drv::mouse_in_field(gk::MouseButDown, vw::View_Panel, vw::View_Field, gk::LeftButton, 10, 10);
    drv::mouse_in_field(gk::MouseMove, vw::View_Panel, vw::View_Field, 0, 30, 15, gk::StateLeft);
    drv::mouse_in_field(gk::MouseButUp, vw::View_Panel, vw::View_Field, gk::LeftButton, 30, 15);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::view().pan_offset, (std::array<int, 2>{20, -5}));
    drv::push_button(vw::View_Panel, vw::Centre_Button);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::view().pan_offset, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(vw::view().view_quaternion, after_drag) << "the centring keeps the orientation";
    drv::select_menu(vw::Exit_Command);
  });
  run_program({file});
  EXPECT_TRUE(drv::prompts().empty());
}

TEST_F(ViewerProgram, ContinuousReadingFollowsARewrittenFileOncePerChange) {
  const std::string file = scene_file("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n");
  auto rewrite = [&](const std::string& text) {
    // A new size, so that the change shows whatever the clock's resolution.
    tool_tests::write_file(file, text);
  };
  auto look = [] { drv::fire_timer(vw::Continuous_Timer); };
  drv::user_step([&] { drv::click_check(vw::View_Panel, vw::Continuous_Box); });
  drv::user_step([&] {
    EXPECT_TRUE(vw::run_state().continuous_read);
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), "READ CONTINUOUS");
    vw::view().view_quaternion = {0, 0, 1, 0};
    look();
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().continuous_reads, 0) << "an unchanged file is not read again";
    rewrite("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\nATOM O1 O 0.5 0.5 0.5\n");
    look();
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().continuous_reads, 0) << "a change is read once it has stayed for one look";
    look();
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().continuous_reads, 1);
    EXPECT_EQ(vw::scene().atoms.size(), 2u);
    look();
    look();
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().continuous_reads, 1) << "not between changes";
    rewrite("CELL 4 4 4 90 90 90\nATOM O1 O 0.5 0.5 0.5\n");
    look();
    look();
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().continuous_reads, 2);
    EXPECT_EQ(vw::scene().atoms.size(), 1u);
    EXPECT_EQ(vw::view().view_quaternion, (vw::Quaternion{0, 0, 1, 0})) << "the orientation survives";
    drv::click_check(vw::View_Panel, vw::Continuous_Box);
  });
  drv::user_step([&] {
    EXPECT_FALSE(vw::run_state().continuous_read);
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), file);
    drv::select_menu(vw::Exit_Command);
  });
  run_program({file});
  EXPECT_TRUE(drv::prompts().empty()) << "continuous mode stays silent";
}

// The questions "Do you want to save the changes ?" asked so far.
int save_questions() {
  int questions = 0;
  for (const auto& p : drv::prompts())
    if (p.title == "Save" && p.message == "Do you want to save the changes ?") ++questions;
  return questions;
}

// An Open refused while an edit is applied keeps the file the scene came
// from as the one continuous mode follows: that file, unchanged, is not read
// again, and the edit is still asked about at Exit.
TEST_F(ViewerProgram, ARefusedOpenLeavesContinuousModeOnTheFileTheSceneCameFrom) {
  const std::string good = scene_file("CELL 4 4 4 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\n", "good.pxt");
  const std::string damaged = scene_file("CELL 4 abc 4 90 90 90\nATOM Na1 Na 0 0 0\n", "damaged.pxt");
  const auto look = [] { drv::fire_timer(vw::Continuous_Timer); };
  drv::answer_button("Error Message", 1, true);
  drv::answer_button("Save", 2, true);  // No: the question is what is looked at
  drv::user_step([] { drv::select_menu(40106); });  // an edit: the atoms hidden
  drv::user_step([&] {
    EXPECT_TRUE(vw::Scene_Changed());
    drv::answer_file("Open PxStudio files", damaged);
    drv::select_menu(40003);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().scene_file_name, good);
    drv::click_check(vw::View_Panel, vw::Continuous_Box);
  });
  drv::user_step([&] {
    look();
    look();
    look();
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().continuous_reads, 0) << "the file the scene came from did not change";
    EXPECT_TRUE(vw::Scene_Changed()) << "the edit is kept";
    ASSERT_EQ(vw::scene().atoms.size(), 1u);
    EXPECT_TRUE(vw::scene().atoms[0].hidden);
    drv::select_menu(vw::Exit_Command);
  });
  run_program({good});
  EXPECT_EQ(save_questions(), 2) << "the edit is asked about before the Open, and again at Exit";
}

// Every re-read of the scene's file while an edit is applied (continuous
// mode's look and Reload), with the file damaged, no scene, removed or a
// folder in its place: the scene, its group and the edit still to be asked
// about stay as they were; a refusal is told once (Reload: each time it is
// chosen), a removed file changes nothing in continuous mode.
TEST_F(ViewerProgram, ARefusedReReadLeavesTheSceneItsGroupAndItsEdit) {
  const std::string text = "CELL 4 4 4 90 90 90\nSPACEG P -1\nATOM Fe1 Fe 0.1 0.2 0.3\n";
  struct Fault {
    std::string what;
    std::function<void(const fs::path&)> make;
    bool told_in_continuous_mode;
  };
  const std::vector<Fault> faults = {
      {"damaged", [](const fs::path& f) { tool_tests::write_file(f, "CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0.1 zz 0.3\n"); },
       true},
      {"no scene", [](const fs::path& f) { tool_tests::write_file(f, std::string("\x01\x02 image\n", 9)); }, true},
      {"removed", [](const fs::path& f) { fs::remove(f); }, false},
      {"a folder in its place",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       true},
  };
  struct Way {
    std::string what;
    bool continuous;
  };
  for (const Way& way : {Way{"continuous mode", true}, Way{"Reload", false}}) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(way.what + ", " + fault.what);
      drv::start();
      vw::Reset_Viewer_State();
      const fs::path file = dir / "scene.pxt";
      std::error_code ec;
      fs::remove_all(file, ec);
      tool_tests::write_file(file, text);
      drv::answer_button("Error Message", 1, true);
      drv::answer_button("Save", 2, true);
      if (way.continuous) drv::user_step([] { drv::click_check(vw::View_Panel, vw::Continuous_Box); });
      drv::user_step([] { drv::select_menu(40106); });  // an edit: the atoms hidden
      drv::user_step([&] {
        fault.make(file);
        if (way.continuous) {
          drv::fire_timer(vw::Continuous_Timer);  // the change seen
          drv::fire_timer(vw::Continuous_Timer);  // and read, once it stayed
          drv::fire_timer(vw::Continuous_Timer);
          drv::fire_timer(vw::Continuous_Timer);
        } else {
          drv::select_menu(40118);
        }
      });
      std::size_t boxes = 0;
      drv::user_step([&] {
        for (const auto& p : drv::prompts()) boxes += p.title == "Error Message";
        ASSERT_EQ(vw::scene().atoms.size(), 1u);
        EXPECT_TRUE(vw::scene().atoms[0].hidden) << "the edit stays";
        ASSERT_TRUE(vw::scene().group.has_value());
        EXPECT_EQ(trimmed(vw::scene().group->HM_Symbol), "P -1") << "and the group";
        EXPECT_TRUE(vw::Scene_Changed()) << "and is still to be asked about";
        EXPECT_EQ(vw::run_state().continuous_reads, 0);
        drv::select_menu(vw::Exit_Command);
      });
      run_program({file.string()});
      EXPECT_EQ(boxes, way.continuous && !fault.told_in_continuous_mode ? 0u : 1u);
      EXPECT_EQ(save_questions(), 1) << "the edit is asked about at Exit";
      fs::remove_all(file, ec);
    }
  }
}

// ---- Pictures through OpenGL

struct Rgb {
  int r, g, b;
};

Rgb pixel(const gk::Rgba_Image& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

bool iron_coloured(Rgb c) {
  // Shaded iron: red above green above blue, clearly coloured.
  return c.r > c.g + 20 && c.g > c.b && c.r > 60;
}

TEST_F(ViewerProgram, PictureOfIronAtTheCornersOfACubicCell) {
  const std::string file = scene_file("CELL 4 4 4 90 90 90\nSPACEG P 1\nATOM Fe1 Fe 0 0 0\n");
  const std::string with_atoms = (dir / "atoms.png").string(), without = (dir / "frame.png").string();
  bool gl = false;
  drv::user_step([&] {
    gl = gl_or_skip();
    if (!gl) {
      drv::select_menu(vw::Exit_Command);
      return;
    }
    vw::Export_Scene_Image(with_atoms);
    vw::Set_Atoms_Hidden(true);
    vw::Export_Scene_Image(without);
    drv::select_menu(vw::Exit_Command);
  });
  drv::answer_button("Save", 2);  // the atoms hidden are an edit: Exit asks; No
  run_program({file});
  if (!gl) GTEST_SKIP() << "no OpenGL here: " << gk::gl_context_failure();
  gk::Rgba_Image image, frame;
  std::string error;
  ASSERT_TRUE(drv::read_png(with_atoms, image, error)) << error;
  ASSERT_TRUE(drv::read_png(without, frame, error)) << error;
  ASSERT_EQ(image.width, 600);
  ASSERT_EQ(image.height, 480);
  const Rgb centre = pixel(image, 300, 240);
  EXPECT_NEAR(centre.r, 230, 3) << "the background grey 0.9";
  EXPECT_NEAR(centre.g, 230, 3);
  // Four discs of iron's colour about their centres, each of a radius near 13 pixels.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{185, 355}, {415, 355}, {185, 125}, {415, 125}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    int inside = 0, reach = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -20; dx <= 20; ++dx)
        if (iron_coloured(pixel(image, x + dx, y + dy))) {
          ++inside;
          reach = std::max(reach, static_cast<int>(std::lround(std::hypot(dx, dy))));
        }
    EXPECT_NEAR(reach, 13, 3);
    EXPECT_GT(inside, 350) << "a filled disc";
    EXPECT_FALSE(iron_coloured(pixel(frame, x, y))) << "hidden atoms leave the frame alone";
  }
  long coloured = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) coloured += iron_coloured(pixel(frame, x, y));
  EXPECT_LT(coloured, 50) << "no atom drawn";
}

bool arrow_blue(Rgb c) { return c.b > c.r + 30 && c.b > c.g + 30; }

TEST_F(ViewerProgram, PictureOfAMomentAlongAAtTheCentreOfACubicCell) {
  const std::string file = scene_file(
      "CELL 4 4 4 90 90 90\nSPACEG P 1\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
      "MATOM Fe1 Fe 0.5 0.5 0.5 ENVELOP EDGE\nSKP 1 1 3 0 0 0 0 0 0 COLOR 0 0 1 1\n}\n");
  const std::string picture = (dir / "moment.png").string();
  bool gl = false, lists_made = false, lists_freed = true;
  drv::user_step([&] {
    gl = gl_or_skip();
    if (!gl) {
      drv::select_menu(vw::Exit_Command);
      return;
    }
    vw::Export_Scene_Image(picture);
    // The atom's block of 2 npos + 1 lists exists, and is freed with the atom.
    const vw::Scene_Magnetic_Atom& a = vw::structure().magnetic_atoms.at(0);
    const unsigned base = a.list_base;
    const int count = a.list_count;
    lists_made = base != 0 && count == 3;
    for (int i = 0; i < count; ++i) lists_made = lists_made && glIsList(base + unsigned(i));
    vw::Delete_Magnetic_Atom(1);
    for (int i = 0; i < count; ++i) lists_freed = lists_freed && !glIsList(base + unsigned(i));
    drv::select_menu(vw::Exit_Command);
  });
  drv::answer_button("Save", 2);  // the atom deleted is an edit: Exit asks; No
  run_program({file});
  if (!gl) GTEST_SKIP() << "no OpenGL here: " << gk::gl_context_failure();
  EXPECT_TRUE(lists_made);
  EXPECT_TRUE(lists_freed);
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(picture, image, error)) << error;
  ASSERT_EQ(image.width, 600);
  ASSERT_EQ(image.height, 480);
  // The arrow of 3 A along a, centred on the atom: blue on the horizontal
  // through the centre on both sides of the sphere, not above or below it.
  for (int x : {300 - 60, 300 - 40, 300 + 40, 300 + 60, 300 + 75}) {
    SCOPED_TRACE(x);
    bool blue = false;
    for (int y = 236; y <= 244; ++y) blue = blue || arrow_blue(pixel(image, x, y));
    EXPECT_TRUE(blue);
  }
  for (int y : {240 - 60, 240 + 60}) EXPECT_FALSE(arrow_blue(pixel(image, 300, y)));
}

// The window opens whole on a screen of 1280 x 1024 on a rock-salt scene:
// its frame within the screen, the view panel inside the window, every
// control of the panel whole.
TEST_F(ViewerProgram, TheWindowOpensWholeOnAScreenOf1280By1024) {
  const std::string file = scene_file(
      "TITLE Rock salt\nCELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na1 Na 0 0 0\nATOM Cl1 Cl 0.5 0.5 0.5\n",
      "nacl.pxt");
  std::vector<std::string> faults{"not looked at"};
  drv::user_step([&] {
    faults = drv::screen_faults();
    drv::select_menu(vw::Exit_Command);
  });
  run_program({file});
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
