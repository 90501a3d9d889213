// The dispatcher, the File commands and the menu and toolbar states.
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "screen_drawing.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// Drives the dispatcher on a started program. A test calls start() first, since core is 0 until
// the main window is open, then sends command numbers straight to rw_control() without the event
// loop, so what a command changed can be checked as soon as command() returns.
class VantorDispatcher : public Started_Test {
 protected:
  int core = 0;
  void start(const std::string& settings = "[OPTIONS]\nwrite_log_file = Y\n") {
    start_in("dispatcher", settings);
    // The drv calls that read toolbars and drawn items take the kit's window number, while
    // rw_control() takes fenetre_principale, so the number is converted once here.
    core = rw::kit_window(open_main_window());
  }
  bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    // True means the command was handled here; false leaves it to the kit, as with its exit 16385.
    return rw_control(c, w, p, l);
  }
  void load(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    // The flag is up only while lecture_fichier() reads, with the name and format set by hand in
    // place of the choosers. A failed ASSERT below leaves load() only: the test body goes on after
    // it.
    vp.run_Vantor_by_command_line = true;
    lecture_fichier();
    vp.run_Vantor_by_command_line = false;
    ASSERT_TRUE(vp.Lecture_ok);
  }
  bool enabled(int id) { return drv::menu_state(id, gk::ItemEnabled) == 1; }
  bool shown(int id) {
    // A button missing from the toolbar counts as not shown, so a false result does not prove that
    // the button exists.
    for (const drv::Button_State& b : drv::toolbar_buttons(core, gk::ToolbarMain))
      if (b.command == id) return b.shown;
    return false;
  }
};

}  // namespace

TEST_F(VantorDispatcher, UnhandledSlotsAndTheKitsExit) {
  start();
  for (int id : {104, 2026, 2027, 2028, 2029, 2030, 5000}) {
    drv::answer_button("Vantor message: ", 1);
    EXPECT_TRUE(command(id)) << id << " counts as handled";
    EXPECT_EQ(drv::prompts().back().message, "Command not yet implemented");
  }
  const std::string log = read_file(vp.log_file_name);
  EXPECT_NE(log.find(" => WARNING: Command not yet implemented !\n \n"), std::string::npos);
  EXPECT_FALSE(command(16385)) << "the kit performs its own exit";
  EXPECT_EQ(read_file(vp.log_file_name), log) << "no log line";
  drv::answer_button("Vantor message: Environment variables:", 1);
  EXPECT_TRUE(command(1124)) << "a command of a later group reaches its handler";
  EXPECT_EQ(drv::prompts().back().title, "Vantor message: Environment variables:");
  // The exit through the loop: the close routine follows.
  drv::user_step([] { drv::select_menu(16385); });
  // The answer must be queued before the loop starts, because realwin_loop() returns only after
  // the exit has been confirmed.
  drv::answer_button("Vantor message: ", 1);
  rw::realwin_loop();
  EXPECT_EQ(drv::prompts().back().message, "Do you really want to quit Vantor?");
  EXPECT_FALSE(rw::window_exists(menu_module().fenetre_principale));
}

TEST_F(VantorDispatcher, OpenPatternFileLoadsDrawsAndRefuses) {
  start();
  write_file(dir->file("gauss.xy"), gaussian_pattern());
  // The 3 is a place in the list, not a format number: it leads to the filter of format 1 with
  // INSTRM=10, while place 4 stands for INSTRM=0 in the time of flight test.
  answer_choice(DATA_FORMATS, 3);
  drv::answer("Select a data file:", [&](const drv::Prompt_Info& p) {
    EXPECT_EQ(p.filter, " 1. X,Y data + INSTRM=10|*.XY;*.DAT;*.BGR;*.EPF;*.XYN|");
    return drv::Prompt_Reply(1, dir->file("gauss.xy"));
  });
  EXPECT_TRUE(command(101));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.scroll_name(SCROLL_PATTERN), dir->file("gauss.xy"));
  EXPECT_EQ(vp.data_directory, dir->path.string() + "/");
  EXPECT_FALSE(drv::drawn_items(core).empty());
  EXPECT_TRUE(enabled(130)) << "the menus follow what is loaded";
  EXPECT_NE(read_file(vp.log_file_name).find(" \n > Open a data file:\n"), std::string::npos);
  // A cancelled chooser changes nothing.
  const std::string directory = vp.data_directory;
  // A directory that holds none of the test's files: if the cancelled command stored a directory,
  // this value would be lost.
  vp.data_directory = "/elsewhere/";
  answer_choice(DATA_FORMATS, 0);
  EXPECT_TRUE(command(101));  // the chooser is left unanswered: cancelled
  drv::clear_failures();
  EXPECT_EQ(vp.data_directory, "/elsewhere/");
  EXPECT_EQ(vp.scroll_name(SCROLL_PATTERN), dir->file("gauss.xy"));
  EXPECT_EQ(vp.Npat, 1);
  // A full store refuses the file and reads nothing.
  vp.data_directory = directory;
  // The count is set to the limit by hand instead of loading 15 files. The refusal comes before
  // the format list, so the two lists counted below belong to the two earlier commands.
  vp.Npat = vp.MaxCourbes;
  drv::answer_button("Vantor Warning!", 1);
  EXPECT_TRUE(command(101));
  EXPECT_EQ(drv::prompts().back().message, "!! Max_Patterns =  15 in Vantor.set !!");
  EXPECT_EQ(prompts_titled(DATA_FORMATS), 2) << "the full store asks no format";
}

TEST_F(VantorDispatcher, TimeOfFlightRefusesAnotherFormatAndAsksAgain) {
  start("[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n  2  56 101\n");
  load("tof.xy", "2000 1\n2001 2\n");
  ASSERT_TRUE(vp.data_tof);
  drv::answer_button("Vantor message: ", 1);
  answer_choice(DATA_FORMATS, 4);  // INSTRM=0, constant wavelength
  // Answers queued for one title are used in order: the first list gets place 4, which is refused,
  // and the second list is cancelled, which ends the command.
  answer_choice(DATA_FORMATS, 0, rw::IDCANCEL);
  EXPECT_TRUE(command(101));
  // The boxes come as format list, refusal, format list, so the refusal is the last but one.
  EXPECT_EQ(drv::prompts()[drv::prompts().size() - 2].message,
            "! Constant wavelength data cannot be mixed with time of flight data !");
  EXPECT_EQ(prompts_titled(DATA_FORMATS), 2) << "the format is asked again, and cancelled";
  EXPECT_EQ(vp.Npat, 1) << "the loaded pattern stays";
}

TEST_F(VantorDispatcher, ViewFileSettingsFileResetAndPrint) {
  start();
  write_file(dir->file("notes.txt"), "line one\nline two\n");
  drv::answer_file("Select a file:", dir->file("notes.txt"));
  EXPECT_TRUE(command(115));
  const int view = rw::kit_window(scroll_window());
  EXPECT_EQ(drv::window_title(view), dir->file("notes.txt"));
  EXPECT_NE(drv::editor_text(view).find("line two"), std::string::npos);
  // Another settings file: the program is reset with its options.
  write_file(dir->file("other.set"), "[OPTIONS]\n  Y_scale = LOG\n");
  drv::answer("Select a Vantor setting file:", [&](const drv::Prompt_Info& p) {
    EXPECT_EQ(p.filter, "Vantor settings file|*.set|");
    return drv::Prompt_Reply(1, dir->file("other.set"));
  });
  EXPECT_TRUE(command(128));
  EXPECT_TRUE(vp.set_scale_Y.log);
  EXPECT_EQ(vp.vantor_file_setup, dir->file("other.set"));
  // Reset: the store emptied, the start screen, the powder toolbar, vantor.dir.
  load("a.xy", "10 1\n11 2\n");
  // load() only reads the file. Drawing and updating the menus bring the program to the state of a
  // plotted pattern, and the ASSERT on 130 makes sure that the reset has something to switch off.
  dessin();
  modification_menus();
  ASSERT_TRUE(enabled(130));
  vp.scroll_name(SCROLL_VIEW) = dir->file("a.xy");
  EXPECT_TRUE(command(127));
  EXPECT_EQ(vp.Npat, 0);
  EXPECT_FALSE(enabled(130));
  EXPECT_FALSE(shown(612));
  EXPECT_EQ(read_file(dir->file("vantor.dir")), vp.data_directory + "\n" + dir->file("a.xy") + "\n   1\n");
  bool start_screen = false;
  for (const drv::Drawn_Item& i : drv::drawn_items(core)) start_screen = start_screen || i.text == "Vantor,";
  EXPECT_TRUE(start_screen) << "the start screen is painted again";
  // Print with nothing loaded starts no print job.
  drv::answer_button("VANTOR WARNING !", 1);
  EXPECT_TRUE(command(130));
  EXPECT_EQ(drv::prompts().back().message, "! No data on screen!");
  // This goes through the boxes of the whole test, not just the last one, so a printer dialog
  // opened at any step would fail it.
  for (const drv::Prompt_Info& p : drv::prompts()) EXPECT_NE(p.kind, drv::PromptPrinter);
}

TEST_F(VantorDispatcher, MenuStatesFollowWhatIsLoaded) {
  start();
  modification_menus();
  for (int id : {205, 604, 608, 609, 403, 404, 405, 406, 407, 408, 409}) EXPECT_TRUE(enabled(id)) << id;
  for (int id : {121, 122, 401, 402, 512, 601, 602, 603}) EXPECT_FALSE(enabled(id)) << id;
  load("a.xy", "10 1\n11 2\n");
  modification_menus();
  for (int id : {601, 602, 603, 612, 121}) EXPECT_TRUE(enabled(id)) << id << " with one plotted pattern";
  EXPECT_TRUE(shown(612));
  // The second file joins the first in the store. Item 612 separates the two states: enabled and
  // shown with one pattern, disabled and hidden with two, while 601 to 603 stay enabled.
  load("b.xy", "10 3\n11 4\n");
  modification_menus();
  for (int id : {601, 602, 603, 604}) EXPECT_TRUE(enabled(id)) << id << " with two";
  for (int id : {605, 610, 611, 612, 616, 617, 618, 619, 620, 627}) EXPECT_FALSE(enabled(id)) << id << " with two";
  EXPECT_FALSE(shown(612));
  // The browsing groups.
  modif_toolbar("hkl  ");
  EXPECT_TRUE(vp.hkl_buttons);
  EXPECT_TRUE(shown(2013));
  EXPECT_TRUE(shown(2014));
  modif_toolbar("other");
  // Asking for another name does not hide the buttons that the hkl call brought up; here they go
  // when effacer_ecran() clears the screen.
  EXPECT_TRUE(shown(2013));
  modif_powder_toolbar();
  EXPECT_TRUE(shown(2005));
  rw::Paint ups;
  effacer_ecran(ups);
  EXPECT_FALSE(vp.powder_toolbar_enabled || vp.hkl_buttons || vp.PRF_buttons || vp.dist_buttons);
  for (int id : {2001, 2012, 2013, 2014, 2015, 2016, 2018, 2019}) EXPECT_FALSE(shown(id)) << id;
}

TEST_F(VantorDispatcher, SingleCrystalDataTakeTheirToolbarAndResetBringsThePowderOneBack) {
  start();
  load("a.xy", "10 1\n11 2\n");
  // Set by hand on an ordinary powder file, because dessin() picks the toolbar from this flag and
  // not from the file.
  vp.data_single_crystal = true;
  dessin();
  // The two toolbars are told apart by their number of buttons, 23 and 59, so adding or removing a
  // button means changing these numbers.
  EXPECT_EQ(drv::toolbar_buttons(core, gk::ToolbarMain).size(), 23u);
  EXPECT_TRUE(command(127));
  EXPECT_EQ(drv::toolbar_buttons(core, gk::ToolbarMain).size(), 59u);
}
