// The start-up configuration: defaults, the directories and the three
// directory files read at start, and the recent-file items of the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "start_up_configuration.h"
#include "program_stop.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::box_messages;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

// Runs the reading of the start-up directories, the recent-file functions and the program stop,
// and checks what they leave in Startup_Config, the message boxes, the menu and the current
// directory. These are shared by the whole process, as is the PRADEX variable, so the table-driven
// test sets them anew for each case. In the directory tests the files under .pxs are put in place
// before Read_Config_Dirs runs, and the checks follow it.
class StartupConfig : public Vantor2006_Test {};

TEST_F(StartupConfig, DefaultsOfThisSystem) {
  const Startup_Config_Type& c = Startup_Config;
  EXPECT_EQ(c.os_code, "LINU");
  EXPECT_EQ(c.path_sep, '/');
  EXPECT_EQ(c.line_break, "\r\n");
  EXPECT_EQ(c.text_editor, "gedit");
  EXPECT_EQ(c.console_prefix, "xterm -e");
  EXPECT_EQ(exe_name(exe_engine), "wpx2k");
  EXPECT_EQ(exe_name(exe_retrieval), "odrin");
  EXPECT_EQ(exe_name(exe_pair_distribution), "pelvan");
  EXPECT_EQ(c.prefs_file_name, "jzxplot050.set");
  EXPECT_EQ(c.recent_list_name, "vantor.mlf");
  EXPECT_EQ(c.start_dir, fs::current_path().string());
  // Colours are packed as red + 256 green + 65536 blue: this is (130, 200, 130), or 8570930, and
  // the text colour below is pure blue.
  EXPECT_EQ(c.welcome_back_colour, 130 + 256 * 200 + 65536 * 130);
  EXPECT_EQ(c.welcome_text_colour, 65536 * 255);
  EXPECT_TRUE(c.confirm_exit);
  // A lone dash marks an empty slot; the menu shows such a slot as "<Empty>".
  for (int n = 1; n <= recent_file_slots; ++n) EXPECT_EQ(recent_file(n), "-");
  // The version's digits go into the name without their point, 1.23 giving 123; a text of another
  // form gives an empty name.
  EXPECT_EQ(preferences_file_name("Version: 1.23"), "jzxplot123.set");
  EXPECT_EQ(preferences_file_name("Version 7"), "");
}

// One case: the environment and the three files, and what the reading
// leaves in the configuration and the current directory.
struct Dir_Case {
  const char* what;
  std::string pradex;                      // "<suite>" the suite folder, "<unset>" none
  // An empty optional means the file is not written at all, which differs from a file lacking the
  // wanted line: a tpx.set without LASTD keeps vantor.dir from being read, while an absent tpx.set
  // lets it be read.
  std::optional<std::vector<std::string>> tpx_set, vantor_dir, pradex_dir;
  std::string last_dir;                    // "<target>" the target folder
  std::string last_file;
  // Separate from last_dir, because a folder that does not exist is still kept there as text while
  // the current directory stays where it was.
  bool moved = false;                      // the current directory became the target
  bool warned = false;
};

// Without a usable PRADEX the reading warns and takes nothing from the directory files, even when
// tpx.set names a real folder. Otherwise the first valid LASTD line wins, so "/later" is ignored.
// The two lines of pradex.dir are joined, "/data/run/" and "si.pcr" giving "/data/run/si.pcr",
// unless the second has a separator of its own.
TEST_F(StartupConfig, DirectoriesFromTheEnvironmentAndTheDirectoryFiles) {
  const fs::path target = root / "target";
  fs::create_directories(target);
  const std::string t = target.string();
  const std::vector<Dir_Case> cases{
      {"no PRADEX", "<unset>", {{"LASTDIRECTORY=" + t}}, {}, {{"/a/", "b.pcr"}}, "", "", false, true},
      {"PRADEX names no folder", (root / "nowhere").string(), {{"LASTD=" + t}}, {}, {}, "", "", false, true},
      {"comment and blank-led line skipped, mixed case taken", "<suite>",
       {{"! LastDirectory=/comment", " LastDirectory=/blank/first", "NAME=x", "lastdirectory=" + t, "LASTD=/later"}},
       {{"/from/vantor.dir"}}, {}, t, "", true, false},
      {"blanks after the sign", "<suite>", {{"LastDirectory = " + t}}, {}, {}, t, "", true, false},
      {"tpx.set without LASTD leaves vantor.dir unread", "<suite>", {{"! nothing", "EDITOR=vi"}}, {{t}}, {}, "", "",
       false, false},
      {"vantor.dir without tpx.set", "<suite>", {}, {{t}}, {}, t, "", true, false},
      {"last_dir naming no folder", "<suite>", {}, {{"/no/such/folder"}}, {}, "/no/such/folder", "", false, false},
      {"pradex.dir joined", "<suite>", {}, {}, {{"/data/run/", "si.pcr"}}, "", "/data/run/si.pcr", false, false},
      {"pradex.dir second line with a separator", "<suite>", {}, {}, {{"/data/run/", "/other/si.pcr"}}, "",
       "/other/si.pcr", false, false},
      {"pradex.dir of one line", "<suite>", {}, {}, {{"/data/run/"}}, "", "", false, false},
      {"PRADEX ending with the separator", suite.string() + "/", {}, {}, {{"/d/", "x.pcr"}}, "", "/d/x.pcr", false,
       false},
  };
  for (const Dir_Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state and the driver start fresh in each case, or the warnings and paths of an earlier
    // case would be counted in this one.
    vantor2006_test::reset_program_state();
    init_configure();
    drv::start();
    drv::answer_button("Warning", 1, true);
    // A case that moved leaves the process in the target folder; without this return a later case
    // could not show that it stayed put.
    fs::current_path(work);
    fs::remove_all(home / ".pxs");
    if (c.pradex == "<unset>")
      unsetenv("PRADEX");
    else
      setenv("PRADEX", c.pradex == "<suite>" ? suite.c_str() : c.pradex.c_str(), 1);
    fs::create_directories(home / ".pxs");
    if (c.tpx_set) write_lines(home / ".pxs" / "tpx.set", *c.tpx_set);
    if (c.vantor_dir) write_lines(home / ".pxs" / "vantor.dir", *c.vantor_dir);
    if (c.pradex_dir) write_lines(home / ".pxs" / "pradex.dir", *c.pradex_dir);

    Read_Config_Dirs();

    EXPECT_EQ(box_messages("Warning").size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(box_messages("Warning")[0], "Pradex path not found...");
    }
    // The folder is kept without a trailing separator, also when PRADEX ends with one, as in the
    // last case.
    EXPECT_EQ(Startup_Config.install_dir, c.warned ? "" : suite.string());
    EXPECT_EQ(Startup_Config.user_dir, (home / ".pxs").string());
    EXPECT_EQ(Startup_Config.last_dir, c.last_dir);
    EXPECT_EQ(Startup_Config.last_file, c.last_file);
    EXPECT_EQ(fs::current_path(), c.moved ? target : work);
    // A directory file that is merely absent is passed over without an error box.
    EXPECT_TRUE(box_messages("Error Message").empty());
  }
}

TEST_F(StartupConfig, TheUserFolderIsMadeWhenMissingAndKeptWhenPresent) {
  ASSERT_FALSE(fs::exists(home / ".pxs"));
  Read_Config_Dirs();
  EXPECT_TRUE(fs::is_directory(home / ".pxs"));
  // This file would be lost if the second reading made the folder anew.
  write_lines(home / ".pxs" / "keep.me", {"kept"});
  Read_Config_Dirs();
  EXPECT_EQ(tool_tests::file_text(home / ".pxs" / "keep.me"), "kept\n");
}

TEST_F(StartupConfig, ADirectoryFileThatCannotBeOpenedStopsTheReading) {
  for (const char* name : {"tpx.set", "vantor.dir", "pradex.dir"}) {
    SCOPED_TRACE(name);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    fs::remove_all(home / ".pxs");
    // A folder exists under the name but cannot be opened as a file, so the open fails whatever
    // the user's permissions.
    fs::create_directories(home / ".pxs" / name);  // a folder of that name
    // For the first two names a readable pradex.dir is supplied, so an empty last_file shows that
    // the reading stopped before it; otherwise it would be "/d/x.pcr".
    if (std::string(name) != "pradex.dir") write_lines(home / ".pxs" / "pradex.dir", {"/d/", "x.pcr"});
    Read_Config_Dirs();
    EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{std::string("The file: ") + name + ", cannot be opened!"}));
    EXPECT_EQ(Startup_Config.last_file, "");  // pradex.dir unread
  }
}

TEST_F(StartupConfig, RecentFileItemsOfTheMenu) {
  Update_Recent_Menu();
  for (int n = 1; n <= recent_file_slots; ++n) {
    // Slots count from 1, the command array from 0.
    const int command = recent_file_commands[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(drv::menu_text(command), std::to_string(n) + ". <Empty>");
    EXPECT_EQ(drv::menu_state(command, gk::ItemEnabled), 0);
  }
  // recent_file gives the slot itself, so it can be assigned; the update after it brings the
  // item's text and enabled state in line.
  recent_file(2) = "/data/run.prf";
  Update_Recent_Menu();
  EXPECT_EQ(drv::menu_text(40067), "2. /data/run.prf");
  EXPECT_EQ(drv::menu_state(40067, gk::ItemEnabled), 1);
  EXPECT_EQ(drv::menu_state(40038, gk::ItemEnabled), 0);
}

TEST_F(StartupConfig, RecentFileSlotsByTheLoadingRule) {
  // Each new file enters at slot 1 and moves the others down, so pushing from e to a leaves a in
  // front.
  for (const char* f : {"e", "d", "c", "b", "a"}) Push_Recent_File(f);
  const auto slots = [] { return Startup_Config.recent_files; };
  using Slots = std::array<std::string, 5>;
  EXPECT_EQ(slots(), (Slots{"a", "b", "c", "d", "e"}));
  Push_Recent_File("c");  // slot 3 swaps with slot 1, slot 2 stays
  EXPECT_EQ(slots(), (Slots{"c", "b", "a", "d", "e"}));
  Push_Recent_File("c");  // slot 1: nothing changes
  EXPECT_EQ(slots(), (Slots{"c", "b", "a", "d", "e"}));
  Push_Recent_File("f");  // a sixth file drops slot 5
  EXPECT_EQ(slots(), (Slots{"f", "c", "b", "a", "d"}));
  // Matches d in slot 5, which swaps with f in slot 1; taken as a new name it would have moved
  // every slot down. The slot holds the name without its blanks.
  Push_Recent_File("d   ");  // compared without trailing blanks
  EXPECT_EQ(slots(), (Slots{"d", "c", "b", "a", "f"}));
}

TEST(ProgramStop, TheTextOnStandardErrorAndAFailingStatus) {
  // This style runs the test program again for the child process instead of only forking, which
  // keeps it reliable when threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The stop ends the process, so it runs in a child; the text is matched as a regular expression
  // anywhere in the child's standard error.
  EXPECT_EXIT(Program_Stop("Fault /qvx_io_files/Open_Prf_File/37"), ::testing::ExitedWithCode(1),
              "Fault /qvx_io_files/Open_Prf_File/37");
}

}  // namespace
