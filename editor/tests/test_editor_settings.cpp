// The settings file: the keys by their first five characters, the tool
// lines, the defaults without a file, the file the first exit writes, ten
// tools at most, and values longer than 80 characters kept whole.
#include "editor_test_support.h"

namespace {

using namespace editor_test;

using EditorSettings = Editor_Test;

// The parser fills the shared ed::Settings, so each text starts from fresh defaults; otherwise the
// tools of one text would add to the next. The result is a copy, which keeps its values when a
// later call parses again.
ed::Editor_Settings parsed(const std::string& text) {
  ed::Settings = ed::Editor_Settings{};
  ed::Parse_Editor_Settings(text);
  return ed::Settings;
}

TEST_F(EditorSettings, KeysToolsAndComments) {
  EXPECT_EQ(parsed("   Editor=myedit\n").editor, "myedit");
  EXPECT_EQ(parsed("editor=x\n").editor, "") << "a key in lower case is not one";
  EXPECT_EQ(parsed("! Editor = no\n\n  Pradex = /opt/px2k\n").engine, "/opt/px2k");
  EXPECT_EQ(parsed("Browser = firefox\r\n").browser, "firefox");
  EXPECT_EQ(parsed("Unknown = 1\n").editor, "");
  // A tool line is split at Text=: the command stands before it and the text after it, both
  // without outer blanks. Without Text= the command serves as the text too.
  const ed::Editor_Settings both = parsed("  Tools Defined = mytool -a Text= My tool\n  Tools Defined = mytool\n");
  ASSERT_EQ(both.tools.size(), 2u);
  EXPECT_EQ(both.tools[0].command_line, "mytool -a");
  EXPECT_EQ(both.tools[0].text, "My tool");
  EXPECT_EQ(both.tools[1].command_line, "mytool");
  EXPECT_EQ(both.tools[1].text, "mytool");
  EXPECT_TRUE(parsed("  Tools Defined\n").tools.empty()) << "a tool line without = is ignored";
  EXPECT_EQ(parsed("Pradex = \n").engine, "") << "no engine read";
  std::string eleven;
  for (int k = 1; k <= 11; ++k) eleven += "Tools = t" + std::to_string(k) + "\n";
  // The Editor line stands after the eleventh tool line: an empty editor shows that the reading
  // stopped there and did not merely pass over the extra tool.
  eleven += "Editor = after\n";
  const ed::Editor_Settings ten = parsed(eleven);
  EXPECT_EQ(ten.tools.size(), 10u);
  EXPECT_EQ(ten.editor, "") << "the eleventh tool line ends the reading";
  const std::string long_directory = "/" + std::string(199, 'd');
  EXPECT_EQ(parsed("LastDirectory = " + long_directory + "\n").last_directory, long_directory);
}

TEST_F(EditorSettings, WithoutAFileTheEngineIsPx2kAndTheFirstExitWritesTheFile) {
  ed::Read_Editor_Settings();
  EXPECT_EQ(ed::Settings.engine, "px2k");
  EXPECT_EQ(ed::Settings.os_code, "UNIX");
  EXPECT_EQ(ed::Settings.help_folder, "/morvet_htman/");
  EXPECT_EQ(ed::Settings_File_Name(), (dir / ".pxs" / "morvet.set").string());
  EXPECT_FALSE(fs::exists(dir / ".pxs")) << "reading creates nothing";
  drv::user_step([] { drv::select_menu(ed::cmd_exit); });
  run_program({});
  // Compared as a whole, so the blanks count as well: the one after an empty value and the one
  // that makes up each separating line. The last directory is the working directory of the test.
  const std::string golden = "! External ASCII Editor for Morvet\n"
                             "  Editor = \n"
                             " \n"
                             "! Executable Pradex program\n"
                             "  Pradex = px2k\n"
                             " \n"
                             "! Browser for Linux version\n"
                             "  Browser = \n"
                             " \n"
                             "! Last Directory Worked\n"
                             "  LastDirectory = " + fs::current_path().string() + "\n"
                             " \n"
                             "! External Programs\n"
                             " \n";
  EXPECT_EQ(read(".pxs/morvet.set"), golden);
}

TEST_F(EditorSettings, ABlankEngineIsWrittenAsTheWindowedOneAndValuesComeBackWhole) {
  fs::create_directories(dir / ".pxs");
  const std::string long_tool = "mytool " + std::string(120, 'a');
  tool_tests::write_file(dir / ".pxs" / "morvet.set", "  Editor = myedit\n  Tools Defined = " + long_tool + " Text= Long\n");
  ed::Read_Editor_Settings();
  // The file exists but has no Pradex line, so the engine stays blank and does not become the px2k
  // that a start without a file gives; the writing then puts wpx2k in its place.
  EXPECT_EQ(ed::Settings.engine, "");
  ed::Write_Editor_Settings();
  const std::string written = read(".pxs/morvet.set");
  EXPECT_NE(written.find("\n  Pradex = wpx2k\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  Tools Defined = " + long_tool + " Text= Long\n"), std::string::npos) << written;
  ed::Read_Editor_Settings();
  EXPECT_EQ(ed::Settings.editor, "myedit");
  ASSERT_EQ(ed::Settings.tools.size(), 1u);
  EXPECT_EQ(ed::Settings.tools[0].command_line, long_tool);
  EXPECT_EQ(ed::Settings.last_directory, fs::current_path().string());
}

TEST_F(EditorSettings, ASettingsFileThatCannotBeWrittenIsSaid) {
  // A plain file called .pxs takes the name that the settings folder needs, so the folder cannot
  // be made. The reading goes through, while the writing returns false and names the path in its
  // box.
  tool_tests::write_file(dir / ".pxs", "a file where the folder should be");
  ed::Read_Editor_Settings();
  drv::answer_button("Error Message", 1);
  EXPECT_FALSE(ed::Write_Editor_Settings());
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_NE(drv::prompts()[0].message.find(ed::Settings_File_Name()), std::string::npos);
}

}  // namespace
