// The settings file tpx.set: the writer's lines, the reader's table of
// cases, and a write that fails.
#include <functional>

#include "tpx_test_support.h"

namespace tpx_test {
namespace {

// The fixture's tpx.set holds only the prefix, so the rest of the expected text comes from the
// assignments below or from defaults.
TEST_F(Tpx_Test, SettingsAreWrittenInTheTableOrder) {
  // Has to run before the assignments, because reading fills in defaults and would overwrite them.
  tpx::Read_Tpx_Settings();
  tpx::settings.run_fourier = true;
  tpx::settings.console_engine = true;
  tpx::settings.editor = "/usr/bin/my-edit";
  tpx::settings.browser = "/usr/bin/my-browse";
  // The count decides how many of the three tool slots are written: with 1, a single "Tools
  // Defined" line appears.
  tpx::settings.external_count = 1;
  tpx::settings.external[0] = {"MyTool", "/opt/t/run-t"};
  ASSERT_TRUE(tpx::Write_Tpx_Settings());
  // Switches that are off leave no line at all, while empty values such as VESTA keep their key
  // with nothing after the "= ". Sections are closed by a line holding one blank, not by an empty
  // line. LastDirectory is the current directory, which the fixture set to its work folder.
  const std::vector<std::string> golden{
      "! Behaviour of programs after running Pradex from the Toolbar",
      "r_fourier     !Run Fourier after Pradex",
      "r_px2k        !Run px2k (Pradex console) instead of wpx2k",
      " ",
      "! External ASCII Editor for the Toolbar",
      "  Editor = /usr/bin/my-edit",
      " ",
      "! Executable VESTA program",
      "  VESTA = ",
      " ",
      "! Browser program version",
      "  Browser = /usr/bin/my-browse",
      " ",
      "! PDF Viewer program",
      "  PDFViewer = ",
      " ",
      "! PS Viewer program version",
      "  PSViewer = ",
      " ",
      "! Behaviour of the toolbar (Always on Top - onTop, or Expose)",
      "  Behaviour = Expose",
      " ",
      "! Prefix for launching console programs",
      "  Prefix = my-term -x",
      " ",
      "! External Programs",
      "  Tools Defined = /opt/t/run-t Text= MyTool",
      " ",
      "! Last Working Directory",
      "  LastDirectory = " + dir.string(),
      " ",
  };
  EXPECT_EQ(file_lines(settings_file()), golden);
  // Called without a word, a successful write shows no message box.
  EXPECT_TRUE(drv::prompts().empty());
}

// One row of the reading table; the check is a function so that a row can look at just the fields
// its lines affect.
struct Read_Case {
  std::string name;
  std::vector<std::string> lines;
  std::function<void(const tpx::Toolbar_Settings_Type&)> check;
};

TEST_F(Tpx_Test, SettingsReadingTable) {
  using S = tpx::Toolbar_Settings_Type;
  const std::vector<Read_Case> cases{
      {"only r_fourier", {"r_fourier"},
       [](const S& s) {
         EXPECT_TRUE(s.run_fourier);
         EXPECT_FALSE(s.run_vantor);
         EXPECT_EQ(s.browser, "firefox");
         // The row's file replaces the fixture's, so the my-term prefix is gone and the default
         // applies.
         EXPECT_EQ(s.prefix, "xterm -e");
         EXPECT_EQ(s.engine, "wpx2k");
         EXPECT_EQ(s.behaviour, "Expose");
         // Derived from PRADEX, which the fixture sets to /opt/px: a separator is added first, and
         // the folders and the dimension file are then appended to the result.
         EXPECT_EQ(s.suite_directory, "/opt/px/");
         EXPECT_EQ(s.help_folder, "/opt/px/Html/");
         EXPECT_EQ(s.documents_folder, "/opt/px/Docs/");
         EXPECT_EQ(s.dimension_file, "/opt/px/pradex.dim");
       }},
      {"empty values", {"  Editor =", "  Browser =", "  Prefix =", "  Editor = x", "  Editor ="},
       [](const S& s) {
         // The later line wins: "x" is read and then emptied again. An empty editor is a valid
         // value, whereas an empty browser or prefix ends up as its default.
         EXPECT_EQ(s.editor, "");
         EXPECT_EQ(s.browser, "firefox");
         EXPECT_EQ(s.prefix, "xterm -e");
       }},
      {"lower-case key", {"editor = x", "! Editor = y", "", "r_px2k  !console"},
       [](const S& s) {
         // Keys are case-sensitive and lines starting with "!" are comments, so neither x nor y
         // arrives.
         EXPECT_EQ(s.editor, "");
         // The text behind the switch word is ignored, and the one switch sets both the flag and
         // the engine name.
         EXPECT_TRUE(s.console_engine);
         EXPECT_EQ(s.engine, "px2k");
       }},
      {"tools",
       {"  Tools Defined = /a/very/long/path/to/a/program", "  Tools Defined = /b Text= B",
        "  Tools Defined = /c Text= C", "  Tools Defined = /d Text= D", "  Tools without equal"},
       [](const S& s) {
         // Four lines carry a path but there are three slots, so /d is dropped; the line without
         // an equal sign is not counted.
         EXPECT_EQ(s.external_count, 3);
         EXPECT_EQ(s.external[0].path, "/a/very/long/path/to/a/program");
         // Without "Text=" the path itself supplies the label.
         EXPECT_EQ(s.external[0].label, "/a/very/long/path/to");  // its first 20 characters
         EXPECT_EQ(s.external[1].path, "/b");
         EXPECT_EQ(s.external[1].label, "B");
         EXPECT_EQ(s.external[2].label, "C");
       }},
      {"behaviour cut", {"  Behaviour = onTopAndMoreWords", "  VESTA = /v/vesta"},
       [](const S& s) {
         // The value is cut to ten characters, and the line after it is still read normally.
         EXPECT_EQ(s.behaviour, "onTopAndMo");
         EXPECT_EQ(s.vesta, "/v/vesta");
       }},
  };
  for (const Read_Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(settings_file(), c.lines);
    // The settings are one global object, so without this a switch set by an earlier row could
    // still be on in the next.
    tpx::Reset_Toolbar();
    tpx::Read_Tpx_Settings();
    c.check(tpx::settings);
  }
}

TEST_F(Tpx_Test, KeysInAnotherOrderAreWrittenBackInTheTableOrder) {
  // The five switches stand here as vesta, pxt, win, w2006, fourier, with other keys between them,
  // so their order in the file differs from the expected one throughout.
  write_file(settings_file(), {"  LastDirectory = /nowhere", "r_vesta", "r_pxt", "  Prefix = my-term -x", "r_win",
                               "r_w2006", "r_fourier"});
  tpx::Read_Tpx_Settings();
  ASSERT_TRUE(tpx::Write_Tpx_Settings());
  const auto lines = file_lines(settings_file());
  // Stops the test before the iterators below could run past the end of a short file.
  ASSERT_GE(lines.size(), 7u);
  // Takes indexes 1 to 5: index 0 is the section's heading, and the five switches follow it.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
            (std::vector<std::string>{"r_fourier     !Run Fourier after Pradex", "r_pxt         !Run PX_Studio after Pradex",
                                      "r_win         !Run Vantor after Pradex",
                                      "r_w2006       !Run Vantor -2006 after Pradex",
                                      "r_vesta       !Run VESTA after Pradex"}));
}

TEST_F(Tpx_Test, AFailedWriteKeepsTheOldFileAndSaysSo) {
  const std::string old = file_text(settings_file());
  tpx::Read_Tpx_Settings();
  // A folder without write permission (when the tests run with rights that
  // ignore it, a folder in the way of the temporary file).
  fs::permissions(home / ".pxs", fs::perms::owner_read | fs::perms::owner_exec);
  // An account such as root still gets write access here, so removing the permission would not
  // make the write fail.
  if (::access((home / ".pxs").c_str(), W_OK) == 0) {
    fs::permissions(home / ".pxs", fs::perms::owner_all);
    // The inner folder keeps tpx.set.new from being empty, so it can neither be opened as a file
    // nor removed by a plain delete.
    fs::create_directories(home / ".pxs" / "tpx.set.new" / "in-the-way");
  }
  EXPECT_FALSE(tpx::Write_Tpx_Settings());
  fs::permissions(home / ".pxs", fs::perms::owner_all);
  EXPECT_EQ(file_text(settings_file()), old);
  // The fixture has a standing answer for this box, so the failed write does not wait for a user.
  // Exactly one box is expected, and the check must hold before element 0 is read.
  ASSERT_EQ(box_messages("Error Message").size(), 1u);
  EXPECT_NE(box_messages("Error Message")[0].find(settings_file().string()), std::string::npos);
}

}  // namespace
}  // namespace tpx_test
