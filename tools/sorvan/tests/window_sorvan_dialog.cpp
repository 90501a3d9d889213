// The sorvan dialog headless: start-up from the control file, the format
// list and its field states, the checks of Run, Browse inspecting the file
// chosen, a run into the information window and Exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "sorvan_program.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "tlvr_message_boxes.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace s = sorvan;

// Strips blanks at both ends. A text of blanks alone has no first character to keep, and is
// returned as empty before substr could be given npos.
std::string trimmed(const std::string& t) {
  const auto a = t.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// Gives each test its own directory, a fresh program state and a running GUI driver. A test queues
// user actions through the driver, calls serve to let the program handle them, and then reads the
// fields, the recorded prompts or the files written.
class Sorvan_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and the process number keep runs that go on at the same time apart. Whatever
    // an earlier process with the same number left there is removed first.
    dir = fs::temp_directory_path() / ("sorvan_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The old directory is kept before the change, so that TearDown can go back to it. The tests
    // name control files relative to the working directory, and so depend on this change.
    start = fs::current_path();
    fs::current_path(dir);
    // Clears a suite directory set in the user's environment, which would otherwise change what
    // the help test sees on its first request.
    unsetenv("PRADEX");
    drv::start();
    // The answers are prepared before anything can open a box, as no user is there to press a
    // button. They are kept by title, the empty title included.
    for (const char* t : {"Error Message", "Warning Message", "Information Message", ""})
      drv::answer_button(t, 1, true);
    // The program keeps its state in a global, s::state, which all tests of this process share.
    s::Reset_Sorvan_State();
  }
  void TearDown() override {
    // Windows are closed while the driver still runs, and the working directory is left before it
    // is deleted.
    gk::WindowClose();
    tlvr::message_boxes::close_info_window();
    drv::stop();
    fs::current_path(start);
    fs::remove_all(dir);
  }
  // Serves the queued messages; false when the program would end.
  static bool serve() {
    for (;;) {
      // Starts from zero on each turn, since zero after the peek is the sign that no message was
      // left.
      int kind = 0;
      gk::Win_Message m;
      gk::WMessagePeek(kind, m);
      if (kind == 0) return true;
      if (!s::Sorvan_Dispatch(kind, m)) return false;
    }
  }
  // Returns the texts of the message boxes with this title in the order shown. The record grows
  // over the whole test, so a later call also returns the earlier boxes.
  static std::vector<std::string> boxes(const std::string& title) {
    std::vector<std::string> out;
    for (const auto& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox && p.title == title) out.push_back(p.message);
    return out;
  }
  static std::string text(int field) { return trimmed(drv::field_text(s::dialog_sorvan, field)); }
  // Each field is checked together with its label. A mixed state makes both this and powder_states
  // false, so a test asks for the one it expects and not for the negation of the other.
  static bool single_states() {
    return drv::field_state(s::dialog_sorvan, s::field_n_sigma) == gk::FieldEnabled &&
           drv::field_state(s::dialog_sorvan, s::label_n_sigma) == gk::FieldEnabled &&
           drv::field_state(s::dialog_sorvan, s::field_max_angle) == gk::FieldDisabled &&
           drv::field_state(s::dialog_sorvan, s::label_max_angle) == gk::FieldDisabled &&
           drv::field_state(s::dialog_sorvan, s::field_fwhm) == gk::FieldDisabled &&
           drv::field_state(s::dialog_sorvan, s::label_fwhm) == gk::FieldDisabled;
  }
  static bool powder_states() {
    return drv::field_state(s::dialog_sorvan, s::field_n_sigma) == gk::FieldDisabled &&
           drv::field_state(s::dialog_sorvan, s::label_n_sigma) == gk::FieldDisabled &&
           drv::field_state(s::dialog_sorvan, s::field_max_angle) == gk::FieldEnabled &&
           drv::field_state(s::dialog_sorvan, s::label_max_angle) == gk::FieldEnabled &&
           drv::field_state(s::dialog_sorvan, s::field_fwhm) == gk::FieldEnabled &&
           drv::field_state(s::dialog_sorvan, s::label_fwhm) == gk::FieldEnabled;
  }
  // The dialog is selected first because WDialogGetMenu is given just the field and works on the
  // current dialog. Entries count from one.
  static int menu_entry(int field) {
    gk::WDialogSelect(s::dialog_sorvan);
    int e = 0;
    gk::WDialogGetMenu(field, e);
    return e;
  }
  fs::path dir, start;
};

// Opens without a control file and checks the start values, among them a wavelength of zero, which
// a powder run would refuse.
TEST_F(Sorvan_Window, DefaultsWithoutArgument) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  EXPECT_TRUE(drv::dialog_shown(s::dialog_sorvan));
  EXPECT_EQ(menu_entry(s::field_system), 1);
  EXPECT_EQ(menu_entry(s::field_format), 1);
  EXPECT_EQ(text(s::field_threshold), "3.00");
  EXPECT_EQ(text(s::field_n_sigma), "3.00");
  EXPECT_EQ(text(s::field_wavelength), "0.0000");
  gk::WDialogSelect(s::dialog_sorvan);
  // Starts at the opposite of the expected value, so a call that left it alone would fail the
  // check.
  int checked = 0;
  gk::WDialogGetCheckBox(s::field_centred, checked);
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(single_states());
  EXPECT_TRUE(drv::render_dialog_png(s::dialog_sorvan, (dir / "sorvan.png").string()));
  EXPECT_GT(fs::file_size(dir / "sorvan.png"), 0u);
  // Exit without a run closes quietly.
  drv::push_button(s::dialog_sorvan, s::button_exit);
  // Exit is the case in which serve has to return false; no run has taken place, so no information
  // window may be open.
  EXPECT_FALSE(serve());
  EXPECT_FALSE(tlvr::message_boxes::info_window_open);
}

// The dialog is landscape, its rows side by side, with Run and Exit at the
// top right; every control shows whole and clear of the others.
TEST_F(Sorvan_Window, TheDialogIsLandscapeWithRunAndExitAtTheTopRight) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  EXPECT_EQ(drv::layout_faults(s::dialog_sorvan), std::vector<std::string>{});
  const std::string picture = (dir / "sorvan.png").string();
  ASSERT_TRUE(drv::render_dialog_png(s::dialog_sorvan, picture));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(picture, image, error)) << error;
  // The width must be more than 1.75 times the height: for a height of 400 the limit is 800 - 100
  // = 700.
  EXPECT_GT(image.width, 2 * image.height - image.height / 4) << image.width << " x " << image.height;
  const auto run = drv::field_rect(s::dialog_sorvan, s::button_run);
  const auto exit = drv::field_rect(s::dialog_sorvan, s::button_exit);
  const auto code = drv::field_rect(s::dialog_sorvan, s::field_code);
  // A rectangle is left, top, width, height. Both buttons must begin in the right-hand quarter of
  // the picture and end within its top third, so b[1] + b[3] is the lower edge.
  for (const auto& b : {run, exit}) {
    EXPECT_GT(b[0], image.width * 3 / 4) << "at the right";
    EXPECT_LT(b[1] + b[3], image.height / 3) << "at the top";
  }
  EXPECT_LT(run[1], exit[1]) << "Run above Exit";
  EXPECT_GT(run[0], code[0] + code[2]) << "beside the code";
  // These fields hold numbers or names that the user must be able to read, so a layout that
  // squeezes them below 40 in width fails.
  for (int field : {s::field_code, s::field_wavelength, s::field_threshold, s::field_max_angle})
    EXPECT_GE(drv::field_size(s::dialog_sorvan, field)[0], 40) << field;
}

// The dialog, sorvan's window, opens whole on a screen of 1280 x 1024.
TEST_F(Sorvan_Window, TheDialogOpensWholeOnAScreenOf1280By1024) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
}

// Covers a good control file given by its full path, and then one with an illegal system given by
// its bare name.
TEST_F(Sorvan_Window, StartedWithTheControlFile) {
  fs::create_directories(dir / "data" / "s");
  tool_tests::write_file(dir / "data" / "s" / "abc.qzf",
                         "TITL from the file\nSYST h\nCENT n\nPOWD\nANGM 100\nCELL 4 4 6 90 90 120\nLAMB 1.5406\n");
  ASSERT_TRUE(s::Sorvan_Open({(dir / "data" / "s" / "abc.qzf").string()}));
  // Opening moves the program into the directory of the control file, so names inside that file
  // are found beside it.
  EXPECT_EQ(fs::current_path(), dir / "data" / "s");
  EXPECT_EQ(text(s::field_code), "abc");
  EXPECT_EQ(text(s::field_title), "from the file");
  // The small h in the file is accepted and selects the fifth system; the keyword POWD selects the
  // fourth format and with it the powder fields.
  EXPECT_EQ(menu_entry(s::field_system), 5);
  EXPECT_EQ(menu_entry(s::field_format), 4);
  EXPECT_TRUE(powder_states());
  EXPECT_EQ(text(s::field_wavelength), "1.5406");
  // Lengths are written with four decimals and angles with three, each in eight columns. The
  // blanks before the first number are gone because text trims the field.
  EXPECT_EQ(text(s::field_cell), "4.0000  4.0000  6.0000  90.000  90.000 120.000");
  gk::WDialogSelect(s::dialog_sorvan);
  // Starts at 1, so the zero below has to come from CENT n.
  int checked = 1;
  gk::WDialogGetCheckBox(s::field_centred, checked);
  EXPECT_EQ(checked, 0);
  gk::WindowClose();

  // The argument abc reads abc.qzf; an illegal system ends before the dialog.
  fs::current_path(dir);
  tool_tests::write_file(dir / "abc.qzf", "SYST X\n");
  s::Reset_Sorvan_State();
  // The name is completed with .qzf. The illegal system makes the start fail with a message and a
  // nonzero status, before a dialog is shown.
  EXPECT_FALSE(s::Sorvan_Open({"abc"}));
  EXPECT_EQ(s::state.control_file, "abc.qzf");
  EXPECT_NE(s::state.exit_status, 0);
  EXPECT_FALSE(drv::dialog_shown(s::dialog_sorvan));
  bool seen = false;
  for (const auto& p : drv::prompts()) seen |= p.message == "Illegal crystal system: X";
  EXPECT_TRUE(seen);
}

TEST_F(Sorvan_Window, HelpOpensThePageOfTheSuite) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  // Help is a command and not a button with a field, so its message is built here and handed to
  // Sorvan_Dispatch without going through the queue.
  gk::Win_Message m;
  m.value1 = s::command_help;
  ASSERT_TRUE(s::Sorvan_Dispatch(gk::PushButton, m));
  EXPECT_TRUE(drv::help_pages().empty());  // no suite directory: nothing opened
  setenv("PRADEX", "/opt/suite", 1);
  // The program is started afresh after the variable is set, so the second request comes from a
  // start that had the suite directory.
  s::Reset_Sorvan_State();
  gk::WindowClose();
  ASSERT_TRUE(s::Sorvan_Open({}));
  ASSERT_TRUE(s::Sorvan_Dispatch(gk::PushButton, m));
  // Removed before the assertions, because a failed ASSERT leaves the test at once and would skip
  // it.
  unsetenv("PRADEX");
  // Exactly one page: the first request, made without a suite directory, must not have added any.
  ASSERT_EQ(drv::help_pages().size(), 1u);
  EXPECT_EQ(drv::help_pages()[0], "/opt/suite/Html/sorvan.html");
}

TEST_F(Sorvan_Window, FormatListSwitchesTheFields) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  // Entry 4 is the powder format and entry 2 a single-crystal one. The list counts from one and
  // hkl_format from zero, so entry 2 is stored as 1.
  drv::choose_entry(s::dialog_sorvan, s::field_format, 4);
  ASSERT_TRUE(serve());
  EXPECT_TRUE(s::state.cond.powder);
  EXPECT_TRUE(powder_states());
  drv::choose_entry(s::dialog_sorvan, s::field_format, 2);
  ASSERT_TRUE(serve());
  EXPECT_FALSE(s::state.cond.powder);
  EXPECT_EQ(s::state.cond.hkl_format, 1);
  EXPECT_TRUE(single_states());
}

TEST_F(Sorvan_Window, RunRefusesBadInput) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  // A cell needs exactly six numbers. Five and seven are both refused, and the dialog stays open,
  // as the true result of serve shows.
  for (const char* cell : {"4 4 4 90 90", "4 4 4 90 90 90 1"}) {
    drv::type_into(s::dialog_sorvan, s::field_cell, cell);
    drv::push_button(s::dialog_sorvan, s::button_run);
    ASSERT_TRUE(serve());
  }
  EXPECT_EQ(boxes("Error Message"), (std::vector<std::string>{"Bad Cell Parameters!", "Bad Cell Parameters!"}));
  drv::type_into(s::dialog_sorvan, s::field_cell, "4 4 4 90 90 90");
  // The cell is now good but no reflection file has been named, so Run gets one step further and
  // ends in a warning instead of an error.
  drv::push_button(s::dialog_sorvan, s::button_run);
  ASSERT_TRUE(serve());
  EXPECT_EQ(boxes("Warning Message"),
            (std::vector<std::string>{"Please, Check your Input Information. Try again!"}));
  // The listing takes its name from the code, which is empty here, so a run that started by
  // mistake would leave a file called .spg.
  EXPECT_FALSE(fs::exists(dir / ".spg"));
  // The blank seventh system entry: the decided box, the dialog stays.
  drv::type_into(s::dialog_sorvan, s::field_hkl_file, "x.hkl");
  drv::choose_entry(s::dialog_sorvan, s::field_system, 7);
  drv::push_button(s::dialog_sorvan, s::button_run);
  ASSERT_TRUE(serve());
  // The last box is taken, since the two about the cell are still in the record.
  EXPECT_EQ(boxes("Error Message").back(), "Crystallographic system was undefined!");
  EXPECT_TRUE(drv::dialog_shown(s::dialog_sorvan));
}

// Chooses three files one after the other in the same dialog, so each must also replace what the
// one before it had set.
TEST_F(Sorvan_Window, BrowseInspectsTheFile) {
  ASSERT_TRUE(s::Sorvan_Open({}));
  tool_tests::write_file(dir / "pw.int",
                         "Pattern of x Lambda: 1.5406 CELL: 5.431 5.431 5.431 90 90 90\n8  SPGr: F d -3 m <- from\n");
  // The answer to the file chooser has to be ready before Browse is pressed. The file holds its
  // two header lines and no reflections, which is enough for the fields.
  drv::answer_file("Load Reflections File", (dir / "pw.int").string());
  drv::push_button(s::dialog_sorvan, s::button_browse);
  ASSERT_TRUE(serve());
  EXPECT_EQ(menu_entry(s::field_format), 4);
  EXPECT_TRUE(powder_states());
  EXPECT_EQ(text(s::field_wavelength), "1.5406");
  // The cell appears as it is written in the file; the one from the CIF below is formatted anew,
  // 7.1 becoming 7.10000.
  EXPECT_EQ(text(s::field_cell), "5.431 5.431 5.431 90 90 90");
  EXPECT_EQ(menu_entry(s::field_system), 6);
  // The code is the file name without its extension, and the stored file name has lost its
  // directory.
  EXPECT_EQ(text(s::field_code), "pw");
  EXPECT_EQ(s::state.cond.hkl_file, "pw.int");

  // A CIF in capitals: its cell, its system from the group, its wavelength.
  tool_tests::write_file(dir / "X.CIF",
                         "data_x\n_cell_length_a 7.1\n_cell_length_b 8.2\n_cell_length_c 9.3\n_cell_angle_alpha 90\n"
                         "_cell_angle_beta 101.5\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
                         "_diffrn_radiation_wavelength 0.71073\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                         "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n");
  drv::answer_file("Load Reflections File", (dir / "X.CIF").string());
  drv::push_button(s::dialog_sorvan, s::button_browse);
  ASSERT_TRUE(serve());
  EXPECT_TRUE(s::state.cond.cif_file);
  EXPECT_EQ(menu_entry(s::field_format), 3);
  // The system goes from entry 6, left by the cubic powder file, to entry 1, monoclinic, for P 1
  // 21/c 1.
  EXPECT_EQ(menu_entry(s::field_system), 1);
  EXPECT_NE(text(s::field_cell).find("7.10000"), std::string::npos) << text(s::field_cell);
  EXPECT_NE(text(s::field_cell).find("101.5000"), std::string::npos) << text(s::field_cell);
  EXPECT_EQ(text(s::field_wavelength), "0.71073");

  // An .hkl file afterwards clears the mark: a single-crystal list.
  tool_tests::write_file(dir / "sc.hkl", "   1   0   0  100.00    1.00\n");
  drv::answer_file("Load Reflections File", (dir / "sc.hkl").string());
  drv::push_button(s::dialog_sorvan, s::button_browse);
  ASSERT_TRUE(serve());
  // If the CIF mark stayed set, the plain list would be treated as a CIF in the next run.
  EXPECT_FALSE(s::state.cond.cif_file);
  EXPECT_EQ(menu_entry(s::field_format), 1);
  EXPECT_TRUE(single_states());
}

TEST_F(Sorvan_Window, RunFillsTheInformationWindowAndExitEndsIt) {
  std::ostringstream o;
  for (int h = 0; h <= 3; ++h)
    for (int k = 0; k <= 3; ++k)
      for (int l = 0; l <= 3; ++l) {
        // The indices start at zero, so their sum is zero for 0 0 0 alone. That leaves 4 * 4 * 4 -
        // 1 = 63 reflections, all with 100 sigmas and none absent.
        if (h + k + l == 0) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, 1000.0, 10.0);
        o << line;
      }
  tool_tests::write_file(dir / "p.hkl", o.str());
  tool_tests::write_file(dir / "p.qzf", "FILE p.hkl\nSYST O\nCELL 4 5 6 90 90 90\n");
  ASSERT_TRUE(s::Sorvan_Open({"p.qzf"}));
  drv::push_button(s::dialog_sorvan, s::button_run);
  ASSERT_TRUE(serve());
  // The code p comes from the name of the control file, and the listing is p.spg in the same
  // directory.
  ASSERT_TRUE(fs::exists(dir / "p.spg"));
  ASSERT_TRUE(tlvr::message_boxes::info_window_open);
  const std::string info = drv::editor_text(tlvr::message_boxes::info_window_handle);
  EXPECT_NE(info.find(" => LIST OF POSSIBLE SPACE GROUPS, a total of"), std::string::npos);
  // With no absences at all, groups without conditions must be among those possible, and P 2 2 2
  // is the simplest orthorhombic one.
  EXPECT_NE(info.find("P 2 2 2"), std::string::npos);
  drv::push_button(s::dialog_sorvan, s::button_exit);
  EXPECT_FALSE(serve());
  // The window is read again after Exit, because the closing line is added to its text at that
  // point.
  const std::string after = drv::editor_text(tlvr::message_boxes::info_window_handle);
  EXPECT_NE(after.find(" Program finished OK!"), std::string::npos);
  EXPECT_EQ(s::state.exit_status, 0);
}

TEST_F(Sorvan_Window, TooFewGoodReflectionsEndTheProgram) {
  // The second reflection has 1 / 10 = 0.1 sigmas, so at most one is good where five are needed.
  tool_tests::write_file(dir / "f.hkl", "   1   0   0 1000.00   10.00\n   0   1   0    1.00   10.00\n");
  tool_tests::write_file(dir / "f.qzf", "FILE f.hkl\nSYST O\nCELL 4 5 6 90 90 90\n");
  ASSERT_TRUE(s::Sorvan_Open({"f.qzf"}));
  drv::push_button(s::dialog_sorvan, s::button_run);
  // Here Run itself ends the program. Bad input in the fields leaves the dialog open, but too few
  // good reflections is a stop, with a nonzero exit status.
  EXPECT_FALSE(serve());
  EXPECT_NE(s::state.exit_status, 0);
  bool seen = false;
  // The two sentences are looked for one by one, so the check does not depend on the line break
  // between them.
  for (const auto& p : drv::prompts())
    seen |= p.message.find("Too few GOOD reflections!") != std::string::npos &&
            p.message.find("Humm..., re-measure your crystal!") != std::string::npos;
  EXPECT_TRUE(seen);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before WInitialise, because Qt chooses its platform when the application object is made.
  // The offscreen platform needs no display, and the 1 replaces a value already in the
  // environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // GoogleTest takes its own options out of argc and argv first, so the GUI kit sees what remains.
  testing::InitGoogleTest(&argc, argv);
  tlvr::gui_kit::WInitialise(argc, argv);
  // The result is kept so that the GUI kit can be shut down after the last test and before the
  // process returns it.
  const int result = RUN_ALL_TESTS();
  tlvr::gui_kit::WTerminate();
  return result;
}
