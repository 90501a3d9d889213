// The toolbar's start-up, window, status line, menus and quitting.
#include "tpx_test_support.h"

namespace tpx_test {
namespace {

// Each row writes its own tpx.set, opens the toolbar and compares both the state and the eight
// parts of the status line.
TEST_F(Tpx_Test, StartUpTakesTheCommandLineOrTheRememberedDirectory) {
  fs::create_directories(root / "last");
  struct Case {
    std::vector<std::string> arguments;
    // Whether the row's tpx.set contains a LastDirectory line.
    bool remembered;
    std::string directory, code, type;
  };
  // The slash is added because the working directory is kept with a separator at its end, although
  // the file stores it without one.
  const std::string last = (root / "last").string() + "/";
  // An argument is split at its last slash and then at the first dot of the name: "x.y.pcr" gives
  // code "x" and type "y.pcr". The type holds at most five characters, so "abcdefg" becomes
  // "abcde". With three arguments none is used, and the current directory is taken.
  const std::vector<Case> cases{
      {{}, true, last, "", ""},
      {{"/data/run1/x.y.pcr"}, false, "/data/run1/", "x", "y.pcr"},
      {{"/data/run1/x.y.pcr", "a", "b"}, false, dir.string() + "/", "", ""},
      {{"/data/run1/code.abcdefg"}, false, "/data/run1/", "code", "abcde"},
  };
  for (const Case& c : cases) {
    // The second and third rows share their first argument, so a failure in either carries the
    // same trace text.
    SCOPED_TRACE(c.arguments.empty() ? "no argument" : c.arguments[0]);
    // The first row's remembered directory becomes the current one; without going back, the third
    // row would not find the directory it expects.
    fs::current_path(dir);
    // Writing replaces the whole file, so the prefix has to be given again. Rows without a
    // remembered directory get an empty line, which the reader skips.
    write_file(settings_file(), {"  Prefix = my-term -x",
                                 c.remembered ? "  LastDirectory = " + (root / "last").string() : ""});
    // Clears the code and type left by the row before; the third row expects both to be blank.
    tpx::Reset_Toolbar();
    open_toolbar(c.arguments);
    EXPECT_EQ(tpx::state.working_directory, c.directory);
    EXPECT_EQ(tpx::state.code, c.code);
    EXPECT_EQ(tpx::state.type, c.type);
    const std::vector<std::string> parts{"Working Directory:", tpx::Directory_Display_Form(c.directory), "Code File:",
                                         c.code, "Type:", c.type, "Date:", "07/03/2011"};
    // Status parts count from 1 and the vector from 0. Labels and values alternate, and the date
    // is the fixture's fixed day, month and year.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(drv::status_text(i + 1), parts[static_cast<std::size_t>(i)]) << i + 1;
  }
}

// Needs no fixture, as the display form depends on the string alone.
TEST(Tpx_Display, LongDirectoriesShowTheirEnds) {
  const std::string eighty = "/abcd" + std::string(74, 'x') + "/";
  ASSERT_EQ(eighty.size(), 80u);
  const std::string shown = tpx::Directory_Display_Form(eighty);
  // Characters 5 to 12 are replaced by three dots: 5 + 3 + 67 gives the 75 characters checked
  // next.
  EXPECT_EQ(shown, eighty.substr(0, 5) + "..." + eighty.substr(13));
  EXPECT_EQ(shown.size(), 75u);
  EXPECT_EQ(tpx::Directory_Display_Form("/short/"), "/short/");
}

// The launcher opens whole on a screen of 1280 x 1024 on a control file:
// its frame within the screen.
TEST_F(Tpx_Test, TheToolbarOpensWholeOnAScreenOf1280By1024) {
  write_file(dir / "silicon.pcr", {"COMM silicon"});
  open_on_code("silicon.pcr");
  // Comparing with an empty list makes a failure print the faults themselves.
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
}

TEST_F(Tpx_Test, WindowMenusAndExternalPrograms) {
  open_toolbar();
  EXPECT_EQ(drv::window_title(0), "Pradex Suite ToolBar");
  // The default behaviour is "Expose"; the second half of the test sets "onTop" and expects the
  // opposite.
  EXPECT_FALSE(drv::window_on_top(0));
  for (int command : tpx::external_commands) {
    EXPECT_EQ(drv::menu_state(command, gk::ItemEnabled), 0);
    EXPECT_EQ(drv::menu_text(command), "---- Not Defined ----");
  }
  EXPECT_TRUE(drv::render_window_png(0, (dir / "tpx.png").string()));
  tlvr::gui_kit::Rgba_Image image;
  std::string error;
  // Reading the picture back shows that the file is a decodable PNG, not merely that something was
  // written.
  EXPECT_TRUE(drv::read_png((dir / "tpx.png").string(), image, error)) << error;

  // Starts the driver afresh, so that index 0 below means the second toolbar's window.
  drv::start();
  write_file(settings_file(), {"  Tools Defined = /opt/t/run-t Text= MyTool", "  Behaviour = onTop"});
  tpx::Reset_Toolbar();
  open_toolbar();
  EXPECT_TRUE(drv::window_on_top(0));
  EXPECT_EQ(drv::menu_state(tpx::command_external_1, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_text(tpx::command_external_1), "MyTool");
  // One defined tool enables the first item only.
  EXPECT_EQ(drv::menu_state(tpx::command_external_2, gk::ItemEnabled), 0);
}

TEST_F(Tpx_Test, ResourcesHoldEveryDialogControlTheToolbarUses) {
  // Each entry gives a dialog, a control in it and the field kind the toolbar expects there. A
  // control added to the code needs an entry here to be covered.
  const std::vector<gk::Control_Use> uses{
      {101, 1048, gk::FieldInteger}, {101, 1049, gk::FieldInteger}, {101, 1050, gk::FieldInteger},
      {101, 1051, gk::FieldInteger}, {101, 1052, gk::FieldReal},    {102, 1021, gk::FieldString},
      {102, 1022, gk::FieldString},  {102, 1023, gk::FieldString},  {103, 1046, gk::FieldString},
      {103, 1047, gk::FieldButton},  {108, 1014, gk::FieldString},  {108, 1015, gk::FieldString},
      {108, 1053, gk::FieldString},  {108, 1001, gk::FieldString},  {108, 1003, gk::FieldString},
      {108, 1005, gk::FieldString},  {108, 1020, gk::FieldString},  {108, 1024, gk::FieldString},
      {108, 1019, gk::FieldString},  {108, 1023, gk::FieldString},  {108, 1027, gk::FieldString},
      {108, 1032, gk::FieldCheckBox}, {108, 1011, gk::FieldCheckBox}, {108, 1029, gk::FieldCheckBox},
      {108, 1031, gk::FieldCheckBox}, {108, 1028, gk::FieldCheckBox}, {108, 1012, gk::FieldCheckBox},
      {108, 1030, gk::FieldCheckBox}, {108, 1045, gk::FieldString},  {108, 1033, gk::FieldButton},
      {108, 1040, gk::FieldButton},  {108, 1041, gk::FieldButton},  {108, 1042, gk::FieldButton},
      {108, 1043, gk::FieldButton},  {108, 1054, gk::FieldButton},  {108, 1034, gk::FieldButton},
      {108, 1035, gk::FieldButton},  {108, 1036, gk::FieldButton},
  };
  EXPECT_TRUE(gk::check_control_uses(gk::program_resources(), uses).empty());
  // The loop below walks this same table and would not notice a lost entry, so the size is fixed
  // separately.
  EXPECT_EQ(tpx::File_Kinds().size(), 34u);
  open_toolbar();
  for (const auto& kind : tpx::File_Kinds()) EXPECT_EQ(drv::menu_text(kind.command), kind.label);
  EXPECT_EQ(drv::menu_text(40066), "SUP (Output File of Dravik)");
  EXPECT_EQ(gk::WResourceString(tpx::command_engine), "Run Pradex");
}

TEST_F(Tpx_Test, ClosingAsksAndExitDoesNot) {
  open_toolbar();
  // Button 2 is No, so the close request is asked about and then dropped.
  drv::answer_button("Exit", 2);
  drv::request_close(0);
  // True means the queue ran empty without a message ending the program.
  EXPECT_TRUE(serve_queued());
  ASSERT_EQ(drv::prompts().size(), 1u);
  const auto& p = drv::prompts()[0];
  EXPECT_EQ(p.message, "Do you really want to quit the Pradex Suite toolbar ?");
  EXPECT_EQ(p.buttons, gk::YesNo);
  EXPECT_EQ(p.icon, gk::QuestionIcon);
  EXPECT_EQ(p.default_button, 1);
  drv::answer_button("Exit", 1);
  drv::request_close(0);
  EXPECT_FALSE(serve_queued());
  // The menu command ends the program without a question, so the prompt count stays at the two
  // from the close requests.
  drv::select_menu(tpx::command_exit);
  EXPECT_FALSE(serve_queued());
  EXPECT_EQ(drv::prompts().size(), 2u);
}

TEST_F(Tpx_Test, MainWritesTheSettingsAtTheEnd) {
  // Has to be arranged beforehand, because Tpx_Main runs its own loop and returns only after the
  // exit command.
  drv::user_step([] { drv::select_menu(tpx::command_exit); });
  std::string name = "tpx";
  // Only the program name is passed, so the working directory does not come from the command line.
  char* argv[] = {name.data()};
  EXPECT_EQ(tpx::Tpx_Main(1, argv), 0);
  const auto lines = file_lines(settings_file());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " ");
  // The last section ends with a blank line, which puts LastDirectory second from the end.
  EXPECT_EQ(lines[lines.size() - 2], "  LastDirectory = " + dir.string());
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
}  // namespace tpx_test
