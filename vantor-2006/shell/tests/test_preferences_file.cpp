// The preferences file: written and read back, older files without the
// optional lines, damaged and missing files, and where it is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "start_up_configuration.h"
#include "file_commands.h"
#include "preferences.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace fs = std::filesystem;

// Every field of the record and of the configuration's preferences given a
// value of its own, unlike its default.
void change_every_preference() {
  Plot_Preferences_Type& p = Plot_Preferences;
  int v = 1000;
  for (Profile_Style& s : p.profiles) s = {++v, 3, 4, ++v, 7, 9, false};
  p.single_title = "Single title";
  p.multi_title = "  Multi title led by blanks";
  p.frame_background = ++v;
  p.frame_foreground = ++v;
  p.title = {++v, 2, 3, 4, 22};
  p.x_label = {++v, 4, 2, 9, 16};
  p.y_label = {++v, 10, 4, 8, 14};
  p.legend_position = 4, p.legend_font = 2, p.legend_style = 5, p.legend_size = 11;
  p.x_scale = {++v, 1, 3, 2, 13};
  p.y_scale = {++v, 2, 4, 3, 9};
  p.calc_curve = {++v, 3, 2, 4, 6};
  p.diff_curve = {++v, 1, 5, 3, 7};
  p.refl_colour = ++v, p.refl_pitch = 3, p.refl_live_mode = true;
  p.excl_colour = ++v, p.excl_show = false, p.excl_ignore_sides = true, p.excl_match_foreground = false;
  p.hide_negative = false;
  p.contour_title = std::string(110, 'c');
  p.contour_background = ++v, p.contour_foreground = ++v, p.contour_min_z = ++v, p.contour_max_z = ++v;
  p.contour_type = 5, p.granularity = 12, p.contour_levels = 44;
  for (int& c : p.fill_colours) c = ++v;
  p.graph3d_title = "3-D";
  p.graph3d_background = ++v;
  p.surface_title = "Surface";
  p.surface_background = ++v, p.surface_lattice = ++v, p.surface_min_z = ++v, p.surface_max_z = ++v;
  p.surface_type = 4;
  p.quick_background = ++v, p.quick_foreground = ++v, p.quick_match_foreground = false, p.quick_curve = ++v;

  Startup_Config_Type& c = Startup_Config;
  c.window_width = 1024, c.window_height = 768;
  c.welcome_back_colour = rgb(1, 2, 3), c.welcome_text_colour = rgb(4, 5, 6), c.confirm_exit = false;
  c.save_context = true, c.use_internal_editor = true;
  c.install_dir = "/opt/pradex suite";
  c.text_editor = "vim", c.web_browser = "lynx", c.pdf_reader = "evince", c.cif_viewer = "cifview";
  c.ps_viewer = "gv", c.compress_prog = "xz";
  exe_name(exe_engine) = "/usr/local/bin/px2k";
  c.console_prefix = "konsole -e";
}

struct Saved_Preferences {
  Plot_Preferences_Type plot;
  Startup_Config_Type config;
};

class Preferences : public Vantor2006_Test {
 protected:
  fs::path file() const { return home / ".pxs" / "jzxplot050.set"; }
  void write(const char* target = "global") {
    int ierr = 99;
    std::string message;
    Write_Preferences(ierr, message, target);
    ASSERT_EQ(ierr, 0) << message;
  }
  // Reads the file, returning ierr and the message.
  std::pair<int, std::string> read(const fs::path& path) {
    int ierr = 99;
    std::string message = "unchanged";
    Read_Preferences(path.string(), ierr, message);
    return {ierr, message};
  }
};

TEST_F(Preferences, WrittenAndReadBackEveryField) {
  change_every_preference();
  const Saved_Preferences saved{Plot_Preferences, Startup_Config};
  write();
  Plot_Preferences = Plot_Preferences_Type{};
  init_configure();
  const auto [ierr, message] = read(file());
  ASSERT_EQ(ierr, 0) << message;
  EXPECT_EQ(message, "unchanged");
  EXPECT_TRUE(Plot_Preferences == saved.plot);
  for (std::size_t r = 0; r < saved.plot.profiles.size(); ++r)
    EXPECT_TRUE(Plot_Preferences.profiles[r] == saved.plot.profiles[r]) << "row " << r + 1;
  const Startup_Config_Type& c = Startup_Config;
  const Startup_Config_Type& s = saved.config;
  EXPECT_EQ(c.window_width, s.window_width);
  EXPECT_EQ(c.window_height, s.window_height);
  EXPECT_EQ(c.welcome_back_colour, s.welcome_back_colour);
  EXPECT_EQ(c.welcome_text_colour, s.welcome_text_colour);
  EXPECT_EQ(c.confirm_exit, s.confirm_exit);
  EXPECT_EQ(c.save_context, s.save_context);
  EXPECT_EQ(c.use_internal_editor, s.use_internal_editor);
  EXPECT_EQ(c.install_dir, s.install_dir);
  EXPECT_EQ(c.text_editor, s.text_editor);
  EXPECT_EQ(c.web_browser, s.web_browser);
  EXPECT_EQ(c.pdf_reader, s.pdf_reader);
  EXPECT_EQ(c.cif_viewer, s.cif_viewer);
  EXPECT_EQ(c.ps_viewer, s.ps_viewer);
  EXPECT_EQ(c.compress_prog, s.compress_prog);
  EXPECT_EQ(c.exe_names[0], "/usr/local/bin/px2k");
  EXPECT_EQ(c.console_prefix, "konsole -e");
}

TEST_F(Preferences, TheLinesAsWritten) {
  Startup_Config.install_dir = suite.string();
  write();
  const std::vector<std::string> lines = tool_tests::lines_of(tool_tests::file_text(file()));
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
  EXPECT_EQ(lines[1], "Vantor-2006 Version: 0.50 June 2013");
  EXPECT_EQ(lines[3], "  800  500   8571010  16711680  T");
  EXPECT_EQ(lines[5], "  F  F");
  EXPECT_EQ(lines[6], suite.string());  // the installation directory, trimmed
  EXPECT_EQ(lines[7], "gedit" + std::string(195, ' '));
  EXPECT_EQ(lines[13], "wpx2k");
  EXPECT_EQ(lines[14], "xterm -e");
  EXPECT_EQ(lines[16], "       255         0         1       255         2         5  T");
  EXPECT_EQ(lines[29].size(), 50u);
  EXPECT_EQ(lines[44].size(), 120u);
  EXPECT_EQ(lines[47].size(), 200u);
  EXPECT_EQ(lines[58], "  12632256");
}

TEST_F(Preferences, OlderFilesWithoutTheEngineOrThePrefixLines) {
  change_every_preference();
  const int quick_curve = Plot_Preferences.quick_curve;
  write();
  const std::vector<std::string> lines = tool_tests::lines_of(tool_tests::file_text(file()));
  for (const int dropped : {2, 1}) {  // lines 14 and 15, then line 15 only
    SCOPED_TRACE(dropped);
    std::vector<std::string> older(lines);
    older.erase(older.begin() + 13 + (dropped == 1 ? 1 : 0), older.begin() + 15);
    write_lines(work / "older.set", older);
    init_configure();
    const auto [ierr, message] = read(work / "older.set");
    EXPECT_EQ(ierr, 0) << message;
    EXPECT_EQ(Startup_Config.console_prefix, "xterm -e");
    EXPECT_EQ(exe_name(exe_engine), dropped == 2 ? "wpx2k" : "/usr/local/bin/px2k");
    EXPECT_EQ(Startup_Config.compress_prog, "xz");
    EXPECT_EQ(Plot_Preferences.quick_curve, quick_curve);
  }
}

TEST_F(Preferences, AnEngineWithoutItsNameIsTakenForThePrefix) {
  exe_name(exe_engine) = "myengine";
  write();
  init_configure();
  const auto [ierr, message] = read(file());
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(message, "Error reading setting of profiles data");
  EXPECT_EQ(Startup_Config.console_prefix, "myengine");
  EXPECT_EQ(exe_name(exe_engine), "wpx2k");
}

TEST_F(Preferences, ABlankPrefixIsAnEmptyLineThatChangesNothing) {
  Startup_Config.console_prefix = "";
  write();
  EXPECT_EQ(tool_tests::lines_of(tool_tests::file_text(file()))[14], "");
  init_configure();
  const auto [ierr, message] = read(file());
  EXPECT_EQ(ierr, 0) << message;
  EXPECT_EQ(Startup_Config.console_prefix, "xterm -e");
}

// A file cut after line 20 has the rows of lines 17 to 20: rows 1 to 4 take
// the file's values, the others keep theirs.
TEST_F(Preferences, ACutFileKeepsWhatWasRead) {
  change_every_preference();
  write();
  std::vector<std::string> lines = tool_tests::lines_of(tool_tests::file_text(file()));
  lines.resize(20);
  write_lines(work / "cut.set", lines);
  const Plot_Preferences_Type written = Plot_Preferences;
  Plot_Preferences = Plot_Preferences_Type{};
  const auto [ierr, message] = read(work / "cut.set");
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(message, "Error reading setting of profiles data");
  for (std::size_t r = 0; r < 4; ++r) EXPECT_TRUE(Plot_Preferences.profiles[r] == written.profiles[r]) << r;
  for (std::size_t r = 4; r < 12; ++r)
    EXPECT_TRUE(Plot_Preferences.profiles[r] == Plot_Preferences_Type{}.profiles[r]) << r;
}

TEST_F(Preferences, DamagedLines) {
  write();
  const std::vector<std::string> good = tool_tests::lines_of(tool_tests::file_text(file()));
  struct Case {
    std::size_t line;  // from 1
    std::string text;
    std::string message;  // empty: the reading goes on
  };
  const std::vector<Case> cases{
      {4, "  800  abc", "Error reading main window preferences values"},
      {33, "    123456  x", ""},  // never stops: the frame background is taken, the rest kept
      {38, "bad", "Error reading graphic 2D preferences values"},
      {48, "1 2 3", ""},
      {59, "x", "Error reading QuickView preferences values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines(good);
    lines[c.line - 1] = c.text;
    write_lines(work / "damaged.set", lines);
    Plot_Preferences = Plot_Preferences_Type{};
    const auto [ierr, message] = read(work / "damaged.set");
    EXPECT_EQ(ierr, c.message.empty() ? 0 : -1);
    EXPECT_EQ(message, c.message.empty() ? "unchanged" : c.message);
  }
  EXPECT_EQ(Plot_Preferences.frame_background, Plot_Preferences_Type{}.frame_background);
  std::vector<std::string> lines(good);
  lines[31] = "    123456  x";
  write_lines(work / "damaged.set", lines);
  read(work / "damaged.set");
  EXPECT_EQ(Plot_Preferences.frame_background, 123456);
  EXPECT_EQ(Plot_Preferences.frame_foreground, Plot_Preferences_Type{}.frame_foreground);
}

TEST_F(Preferences, AFileThatCannotBeReadLeavesTheRecord) {
  change_every_preference();
  const Plot_Preferences_Type before = Plot_Preferences;
  for (const fs::path& path : {work / "absent.set", work}) {
    const auto [ierr, message] = read(path);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(message, "Unable to read setting file");
    EXPECT_TRUE(Plot_Preferences == before);
  }
}

TEST_F(Preferences, LocalAndGlobalBothWriteTheUserFolder) {
  ASSERT_FALSE(fs::exists(home / ".pxs"));
  write("local");
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_FALSE(fs::exists(work / "jzxplot050.set"));
  fs::remove(file());
  write("global");
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(preferences_path("local"), file().string());

  // A user folder that cannot be made: the file is not written.
  fs::remove_all(home / ".pxs");
  write_lines(home / ".pxs", {"a file in the way"});
  int ierr = 0;
  std::string message;
  Write_Preferences(ierr, message, "local");
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(message, "Unable to write setting file");
}

}  // namespace
