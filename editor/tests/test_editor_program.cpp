// The program as a user runs it, headless under the kit's test driver: the
// command line, the window with its menu, buttons and status bar, the
// Editor-menu items of the files present, Save giving back the file it
// read, the question on unsaved changes at exit, the user tools, the About
// box and a picture of the window.
#include <ctime>
#include <functional>
#include <regex>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "morvet_patterns.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorProgram = Editor_Test;

void exit_program() { drv::select_menu(ed::cmd_exit); }

TEST(EditorCommandLine, TheStemKeepsTheFolderAndCutsOnlyTheExtension) {
  struct Case {
    std::string argument, stem;
  };
  for (const Case& c : {Case{"x.pcr", "x"}, Case{"x", "x"}, Case{"sub/x.y.pcr", "sub/x.y"},
                        Case{"../d/x.y.pcr", "../d/x.y"}, Case{"./d.e/x", "./d.e/x"}, Case{"  abc.pcr ", "abc"}})
    EXPECT_EQ(ed::Stem_From_Argument(c.argument), c.stem) << c.argument;
  // No length is cut or taken whole: paths of 250 to 400 characters lose
  // only their extension.
  for (std::size_t length : {246u, 252u, 258u, 396u}) {
    const std::string stem = "d/" + std::string(length - 2, 'a');
    EXPECT_EQ(ed::Stem_From_Argument(stem + ".pcr"), stem) << length;
  }
}

TEST_F(EditorProgram, StartUpTable) {
  control_file(two_phase_text);
  fs::create_directories(dir / "sub");
  fs::copy_file(dir / "x.pcr", dir / "sub" / "x.y.pcr");
  struct Case {
    std::vector<std::string> arguments;
    std::string stem;
  };
  // A file whose path has more than 256 characters opens as a short one.
  const std::string long_folder = "sub/" + std::string(200, 'f');
  const std::string long_stem = long_folder + "/" + std::string(60, 'x');
  fs::create_directories(dir / long_folder);
  fs::copy_file(dir / "x.pcr", dir / (long_stem + ".pcr"));
  ASSERT_GT((dir / (long_stem + ".pcr")).string().size(), 256u);
  for (const Case& c : {Case{{}, ""}, Case{{"x.pcr"}, "x"}, Case{{"x"}, "x"}, Case{{"sub/x.y.pcr"}, "sub/x.y"},
                        Case{{long_stem + ".pcr"}, long_stem}, Case{{(dir / long_stem).string() + ".pcr"},
                                                                    (dir / long_stem).string()}}) {
    drv::start();
    ed::Reset_Editor_State();
    const bool loaded = !c.stem.empty();
    drv::user_step([&] {
      EXPECT_EQ(drv::window_title(gk::MainWindow), "Editor of PCR Files");
      EXPECT_EQ(drv::client_dialog(gk::MainWindow), ed::main_dialog);
      EXPECT_EQ(ed::Editor.Pcr_File_Stem, c.stem);
      EXPECT_EQ(drv::status_text(1), loaded ? c.stem : " ");
      for (int button : ed::main_buttons)
        EXPECT_EQ(drv::field_state(ed::main_dialog, button), loaded ? gk::FieldEnabled : gk::FieldDisabled)
            << button;
      for (int item : {40041, 40008, 40009, 40036, 40022, 40013})
        EXPECT_EQ(drv::menu_state(item, gk::ItemEnabled), loaded ? 1 : 0) << item;
      // The Editor items follow the files present: x.pcr, and no listing.
      EXPECT_EQ(drv::menu_state(40023, gk::ItemEnabled), loaded ? 1 : 0);
      EXPECT_EQ(drv::menu_state(40025, gk::ItemEnabled), 0);
      EXPECT_EQ(drv::menu_state(ed::cmd_new, gk::ItemEnabled), 1);
      exit_program();
    });
    EXPECT_EQ(run_program(c.arguments), 0);
    EXPECT_TRUE(drv::prompts().empty()) << "no box, no question at exit without changes";
    EXPECT_FALSE(drv::window_open(gk::MainWindow));
  }
}

TEST_F(EditorProgram, AMissingFileIsSaidAndLeavesNoStem) {
  drv::answer_button("Error Message", 1);
  drv::user_step([] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, "");
    EXPECT_EQ(drv::status_text(1), " ");
    exit_program();
  });
  run_program({"absent.pcr"});
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message, "The required input file wasn't found: absent.pcr");
}

TEST_F(EditorProgram, AFileShowsItsSummaryEnablesItsFilesAndSavesBackByteForByte) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  tool_tests::write_file(dir / "x_2.out", "listing\n");
  drv::user_step([&] {
    EXPECT_EQ(drv::status_text(1), "x");
    EXPECT_EQ(drv::status_text(2), "Profiles: 1");
    EXPECT_EQ(drv::status_text(3), "Phases: 2");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(drv::status_text(4), std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
                                       std::to_string(local.tm_year + 1900));
    EXPECT_TRUE(std::regex_match(drv::status_text(5), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << drv::status_text(5);
    for (const ed::Editor_Item& item : ed::editor_items)
      EXPECT_EQ(drv::menu_state(item.command, gk::ItemEnabled), item.command == 40023 || item.command == 40025 ? 1 : 0)
          << item.extension;
    EXPECT_EQ(en::Pattern_Slot(1).Nba, -3) << "the model holds Nba with the file's sign";
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Nvk, 4) << "the engine's model holds the pairs k, -k";
  });
  for (int save = 1; save <= 3; ++save)
    drv::user_step([&, save] {
      drv::select_menu(ed::cmd_save);
      drv::user_step([&, save] {
        EXPECT_EQ(read("x.pcr"), original) << "save " << save;
        EXPECT_TRUE(ed::Editor.Pcr_Saved);
      });
    });
  drv::user_step(exit_program);
  run_program({"x.pcr"});
  EXPECT_EQ(read("x.pcr"), original);
  EXPECT_TRUE(drv::prompts().empty());
}

// Exit by every path (File > Exit, the menu bar's Exit, the close box)
// asks before unsaved changes are lost, and every way of closing the
// question keeps them unless it says No: Yes saves and ends, No ends, and
// Cancel, Escape, the close box of the question and a Yes whose save is
// refused keep the program and the edit (a second Exit then answered No
// ends it).
TEST_F(EditorProgram, ExitAsksBeforeUnsavedChangesAreLost) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  struct Way {
    const char* name;
    std::function<void()> answer;  // the first question
    bool stays;
    bool saved;
    bool refused = false;  // the edit is one the save refuses
  };
  const std::vector<Way> ways = {
      {"Yes", [] { drv::answer_button("Save", 1); }, false, true},
      {"No", [] { drv::answer_button("Save", 2); }, false, false},
      {"Cancel", [] { drv::answer_button("Save", 3); }, true, false},
      {"Escape or the close box", [] { drv::answer_escape("Save"); }, true, false},
      {"Yes with a save that is refused", [] { drv::answer_button("Save", 1); }, true, false, true},
  };
  struct Path {
    const char* name;
    std::function<void()> exit;
  };
  const std::vector<Path> paths = {{"File > Exit", [] { drv::select_menu(ed::cmd_exit); }},
                                   {"Exit of the menu bar", [] { drv::select_menu(ed::cmd_exit_bar); }},
                                   {"the close box", [] { drv::request_close(gk::MainWindow); }}};
  for (const Path& path : paths)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(path.name) + ", " + way.name);
      tool_tests::write_file(dir / "x.pcr", original);
      drv::start();
      ed::Reset_Editor_State();
      drv::answer_button("Error Message", 1, true);
      way.answer();
      drv::user_step([&way] {
        en::Pcr_Title = "COMM Changed by hand";
        // A phase without its group: the save says so and writes nothing.
        if (way.refused) tlvr::at1(en::Phase_Symmetry, 2).Space_Group_Symbol.clear();
      });
      drv::user_step(path.exit);
      if (way.stays) {
        drv::user_step([] {
          EXPECT_TRUE(drv::window_open(gk::MainWindow)) << "the program goes on";
          EXPECT_EQ(en::Pcr_Title, "COMM Changed by hand") << "with the edit";
          EXPECT_TRUE(ed::Model_Changed_Since_File());
        });
        drv::answer_button("Save", 2);
        drv::user_step(path.exit);
      }
      EXPECT_EQ(run_program({"x"}), 0);
      std::vector<std::string> asked;
      for (const auto& p : drv::prompts())
        if (p.title == "Save") asked.push_back(p.message);
      EXPECT_EQ(asked, std::vector<std::string>(way.stays ? 2 : 1, "Do you want to save the changes ?"));
      ASSERT_FALSE(drv::prompts().empty());
      EXPECT_EQ(drv::prompts()[0].buttons, gk::YesNoCancel);
      if (way.saved)
        EXPECT_EQ(read("x.pcr").substr(0, 25), "COMM Changed by hand\n! Fi") << "Yes saves";
      else
        EXPECT_EQ(read("x.pcr"), original) << "the file as it was";
      EXPECT_TRUE(fs::exists(dir / ".pxs" / "morvet.set")) << "the settings are written at the end";
    }
}

TEST_F(EditorProgram, SevenUserToolsAndTheOtherProgramsOfTheToolsMenu) {
  fs::create_directories(dir / ".pxs");
  std::string settings = "! External Programs\n";
  for (int k = 1; k <= 7; ++k)
    settings += "  Tools Defined = tool" + std::to_string(k) + " -a \"two words\" Text= Tool " + std::to_string(k) + "\n";
  tool_tests::write_file(dir / ".pxs" / "morvet.set", settings);
  drv::answer_button("Information Message", 1, true);
  drv::user_step([] {
    EXPECT_EQ(drv::popup_commands(ed::cmd_first_tool),
              (std::vector<int>{40043, 40150, 40149, 40148, 40147, 40146, 40145}));
    EXPECT_EQ(drv::menu_text(40043), "Tool 1");
    EXPECT_EQ(drv::menu_text(40150), "Tool 7");
    EXPECT_EQ(drv::menu_text(40145), "Tool 2");
    drv::select_menu(40146);  // the third tool
  });
  drv::user_step([] {
    ASSERT_EQ(drv::processes().size(), 1u);
    EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"tool3", "-a", "two words"}));
    EXPECT_EQ(drv::processes()[0].flags, 0) << "no wait";
    drv::select_menu(ed::cmd_quellin);
    ed::Serve_Command(ed::cmd_gorvex);  // a command without a menu item
    drv::select_menu(ed::cmd_semrik);
    drv::select_menu(ed::cmd_moment);
  });
  drv::user_step([] {
    ASSERT_EQ(drv::processes().size(), 3u);
    // The command without a menu item is served at once, before the menu's.
    EXPECT_EQ(drv::processes()[1].argv, (std::vector<std::string>{"gorvex"}));
    EXPECT_EQ(drv::processes()[2].argv, (std::vector<std::string>{"gquellin"}));
    // Each found in its own folder of the build tree.
    EXPECT_EQ(drv::processes()[1].program, GORVEX_PROGRAM);
    EXPECT_EQ(drv::processes()[2].program, GQUELLIN_PROGRAM);
    EXPECT_EQ(drv::processes()[1].flags, 0);
    exit_program();
  });
  run_program({});
  ASSERT_EQ(drv::prompts().size(), 2u);
  for (const auto& p : drv::prompts()) EXPECT_EQ(p.message, "Sorry! This option is under construction!");
}

// Escape on the main window leaves it as it is: the picture, the summary
// and the buttons stay, and the program goes on.
TEST_F(EditorProgram, EscapeLeavesTheMainWindowAsItIs) {
  control_file(two_phase_text);
  bool shown = false;
  int client = 0;
  std::string label;
  drv::user_step([] { drv::dialog_key(ed::main_dialog, drv::KeyEscape); });
  drv::user_step([&] {
    shown = drv::dialog_shown(ed::main_dialog);
    client = drv::client_dialog(gk::MainWindow);
    label = drv::field_text(ed::main_dialog, 1002);
    exit_program();
  });
  run_program({"x"});
  EXPECT_TRUE(shown);
  EXPECT_EQ(client, ed::main_dialog);
  EXPECT_EQ(label, "General");
  EXPECT_TRUE(drv::prompts().empty()) << drv::prompts().front().message;
}

TEST_F(EditorProgram, WithoutToolsEmptyDoesNothing) {
  drv::user_step([] {
    EXPECT_EQ(drv::menu_text(40043), "Empty");
    EXPECT_EQ(drv::popup_commands(40043), (std::vector<int>{40043}));
    drv::select_menu(40043);
  });
  drv::user_step(exit_program);
  run_program({});
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_TRUE(drv::prompts().empty());
}

TEST_F(EditorProgram, TheButtonsReachTheirDialogsAndHelpItsPages) {
  control_file(two_phase_text);
  // Phases, Refinement and Patterns open their dialogs, closed here by Cancel.
  for (int button : {ed::button_phases, ed::button_refinement, ed::button_patterns}) {
    drv::user_step([button] { drv::push_button(ed::main_dialog, button); });
    drv::user_step([button] {
      const int dialog = button == ed::button_phases       ? ed::phases_dialog
                         : button == ed::button_refinement ? ed::refinement_dialog
                                                           : ed::patterns_dialog;
      EXPECT_TRUE(drv::dialog_shown(dialog)) << button;
      drv::push_button(dialog, 2);
    });
  }
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_output); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::output_dialog));
    drv::push_button(ed::output_dialog, 2);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_manual); });
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_restraints); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(139));
    drv::push_button(139, 2);
  });
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_constraints); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(129));
    drv::push_button(129, 2);
  });
  // The templates open their dialogs, closed here by Cancel and Exit.
  drv::user_step([] { drv::select_menu(ed::cmd_template); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(213));
    drv::push_button(213, 2);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_irf_template); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(305));
    drv::push_button(305, 1486);
  });
  drv::user_step(exit_program);
  run_program({"x"});
  // Without an installation's help pages the manual is the user's guide.
  ASSERT_EQ(drv::help_pages().size(), 1u);
  EXPECT_EQ(fs::path(drv::help_pages()[0]).filename(), "users_guide.md");
}

TEST_F(EditorProgram, AboutShowsTheVersionAndNoPerson) {
  drv::answer("About...", [](const drv::Prompt_Info&) {
    EXPECT_EQ(drv::field_text(102, 1351), "Morvet (version 2.00)");
    EXPECT_EQ(drv::field_text(102, 1312), "Apr-2005");
    for (int label = 1011; label <= 1015; ++label) EXPECT_EQ(drv::field_text(102, label).find('@'), std::string::npos);
    return drv::Prompt_Reply(1);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_about); });
  drv::user_step(exit_program);
  run_program({});
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].dialog, 102);
}

TEST_F(EditorProgram, TheWindowWithAFileRendersWithItsButtonsLabelsAndPicture) {
  control_file(two_phase_text);
  drv::user_step([&] {
    const std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(drv::render_window_png(gk::MainWindow, shot));
    tlvr::gui_kit::Rgba_Image image;
    std::string error;
    ASSERT_TRUE(drv::read_png(shot, image, error)) << error;
    EXPECT_GT(image.width, 300);
    EXPECT_GT(image.height, 200);
    // The picture's red profile and the labels' dark text are both drawn.
    int red = 0, dark = 0;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
      const int r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
      if (r > 150 && g < 60 && b < 60) ++red;
      if (r < 60 && g < 60 && b < 60) ++dark;
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(dark, 200);
    EXPECT_EQ(drv::field_text(ed::main_dialog, 1002), "General");
    EXPECT_EQ(drv::field_text(ed::main_dialog, 1015), "Information");
    exit_program();
  });
  run_program({"x"});
}

// The window opens whole on a screen of 1280 x 1024 on a control file of
// two phases, and so do the dialogs its buttons and its templates open: each
// frame within the screen, the main dialog inside the window, every control
// and every value of their grids whole.
TEST_F(EditorProgram, TheWindowAndItsDialogsOpenWholeOnAScreenOf1280By1024) {
  control_file(two_phase_text);
  struct Opened {
    std::function<void()> open;  // none for the main window
    int dialog;
    int close_button;
    std::vector<std::string> faults{"not shown"};
  };
  auto button = [](int b) { return [b] { drv::push_button(ed::main_dialog, b); }; };
  auto command = [](int c) { return [c] { drv::select_menu(c); }; };
  std::vector<Opened> opened = {{{}, ed::main_dialog, 0},
                                {button(ed::button_phases), ed::phases_dialog, 2},
                                {button(ed::button_refinement), ed::refinement_dialog, 2},
                                {button(ed::button_patterns), ed::patterns_dialog, 2},
                                {button(ed::button_output), ed::output_dialog, 2},
                                {button(ed::button_restraints), 139, 2},
                                {button(ed::button_constraints), 129, 2},
                                {command(ed::cmd_template), 213, 2},
                                {command(ed::cmd_irf_template), 305, 1486}};
  for (Opened& o : opened) {
    if (o.open) drv::user_step(o.open);
    drv::user_step([&o] {
      if (drv::dialog_shown(o.dialog)) o.faults = drv::screen_faults();
      if (o.close_button != 0) drv::push_button(o.dialog, o.close_button);
    });
  }
  drv::user_step(exit_program);
  run_program({"x"});
  for (const Opened& o : opened) EXPECT_EQ(o.faults, std::vector<std::string>{}) << "dialog " << o.dialog;
}

}  // namespace
