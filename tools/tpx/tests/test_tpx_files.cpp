// The files of the working directory, the pickers, the editor and browser,
// and the documents of the Help menu.
#include "tpx_test_support.h"

namespace tpx_test {
namespace {

TEST_F(Tpx_Test, FileMenuShowsTheKindsOfTheDirectory) {
  touch(dir / "x.kup");
  open_toolbar();
  EXPECT_EQ(drv::menu_state(40018, gk::ItemEnabled), 0);  // PCR: no .pcr file
  EXPECT_EQ(drv::menu_state(40066, gk::ItemEnabled), 1);  // SUP: a .kup file
  // The new file appears after the menu was built, so the item changes only with the explicit
  // refresh that follows.
  touch(dir / "y.pcr");
  tpx::Refresh_File_Menu();
  EXPECT_EQ(drv::menu_state(40018, gk::ItemEnabled), 1);
}

// Two commands split the same name differently. For x.y.pcr, command 40018 cuts at the first dot
// and gives x and Y.PCR, while the search command cuts at the last dot and gives x.y and PCR. Both
// turn the type into capitals.
TEST_F(Tpx_Test, PickersSplitCodeAndTypeTheirOwnWay) {
  fs::create_directories(root / "other");
  touch(root / "other" / "x.y.pcr");
  open_toolbar();
  drv::answer_file("Select Pradex Suite Files", (root / "other" / "x.y.pcr").string());
  tpx::Toolbar_Command_Dispatch(40018);
  // The working directory is held with a slash at its end, and the status line shows it that way
  // too.
  EXPECT_EQ(tpx::state.working_directory, (root / "other").string() + "/");
  EXPECT_EQ(tpx::state.code, "x");
  EXPECT_EQ(tpx::state.type, "Y.PCR");
  EXPECT_EQ(drv::status_text(2), (root / "other").string() + "/");
  EXPECT_EQ(drv::status_text(4), "x");
  EXPECT_EQ(drv::status_text(6), "Y.PCR");
  EXPECT_EQ(drv::prompts().back().filter, "Input Control File|*.pcr|");

  drv::answer_file("Select Pradex Suite Files", (root / "other" / "x.y.pcr").string());
  tpx::Toolbar_Command_Dispatch(tpx::command_search_input);
  EXPECT_EQ(tpx::state.code, "x.y");
  EXPECT_EQ(tpx::state.type, "PCR");
  EXPECT_TRUE(fs::exists(settings_file()));
  // The settings keep the directory without the closing slash that the state carries. The line is
  // the second from the end of the file, hence the index -2.
  EXPECT_EQ(file_lines(settings_file()).end()[-2], "  LastDirectory = " + (root / "other").string());

  // A path without a separator is dropped; a cancelled picker changes nothing.
  drv::answer_file("Select Pradex Suite Files", "plain.pcr");
  tpx::Toolbar_Command_Dispatch(40018);
  EXPECT_EQ(tpx::state.code, "x.y");
  drv::answer_button("Select Pradex Suite Files", gk::CommonCancel);
  tpx::Toolbar_Command_Dispatch(40018);
  EXPECT_EQ(tpx::state.code, "x.y");
}

TEST_F(Tpx_Test, ClearingTheFileKeepsItForTheEditor) {
  write_file(settings_file(), {"  Editor = /usr/bin/my-edit"});
  open_on_code();
  // Clearing blanks the code and type on the status line but leaves state.current_file, which is
  // why the editor still gets x.pcr below.
  tpx::Toolbar_Command_Dispatch(tpx::command_clear_file);
  EXPECT_EQ(drv::status_text(4), "");
  EXPECT_EQ(drv::status_text(6), "");
  tpx::Toolbar_Command_Dispatch(tpx::command_editor);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (Argv{"/usr/bin/my-edit", "x.pcr"}));
  EXPECT_EQ(drv::processes()[0].flags, 0);
  // With the current file emptied as well, the editor starts without an argument instead of with
  // an empty one.
  tpx::state.current_file.clear();
  tpx::Toolbar_Command_Dispatch(tpx::command_editor);
  // The record of starts was not reset, so the second start is at index 1.
  EXPECT_EQ(drv::processes()[1].argv, Argv{"/usr/bin/my-edit"});
}

TEST_F(Tpx_Test, SelectingTheWorkingDirectory) {
  fs::create_directories(root / "picked");
  touch(root / "picked" / "a.pcr");
  open_toolbar();
  // The cancel comes first, while the directory is still the original one, so a change made in
  // spite of it would be visible.
  drv::answer_button("Select Working Directory", gk::CommonCancel);
  tpx::Toolbar_Command_Dispatch(tpx::command_select_directory);
  EXPECT_EQ(tpx::state.working_directory, dir.string() + "/");
  EXPECT_FALSE(fs::exists(home / ".pxs" / "tpx.set.new"));
  drv::answer_file("Select Working Directory", (root / "picked").string());
  tpx::Toolbar_Command_Dispatch(tpx::command_select_directory);
  EXPECT_EQ(tpx::state.working_directory, (root / "picked").string() + "/");
  EXPECT_EQ(drv::status_text(2), (root / "picked").string() + "/");
  // The picked directory holds a.pcr, so the enabled item shows that the choice also refreshed the
  // file menu.
  EXPECT_EQ(drv::menu_state(40018, gk::ItemEnabled), 1);
  EXPECT_EQ(file_lines(settings_file()).end()[-2], "  LastDirectory = " + (root / "picked").string());
}

// No editor is set here, so the command opens the toolbar's own window and starts no process, as
// the last check confirms.
TEST_F(Tpx_Test, BuiltInEditorOneAtATime) {
  write_file(dir / "x.pcr", {"line one"});
  open_on_code();
  tpx::Toolbar_Command_Dispatch(tpx::command_editor);
  const int window = tpx::state.editor_window;
  ASSERT_GT(window, 0);
  EXPECT_EQ(drv::window_title(window), "Pradex Suite Editor");
  EXPECT_NE(drv::editor_text(window).find("line one"), std::string::npos);
  // A second command while the window is open must leave the same window in place. A new one would
  // overwrite the stored number and the first could no longer be tracked.
  tpx::Toolbar_Command_Dispatch(tpx::command_editor);
  EXPECT_EQ(tpx::state.editor_window, window);
  // The close request is queued and takes effect when the loop is served. Serving returns true
  // here because the toolbar itself goes on.
  drv::request_close(window);
  EXPECT_TRUE(serve_queued());
  // The number goes back to -1, which marks that no editor is open.
  EXPECT_EQ(tpx::state.editor_window, -1);
  EXPECT_FALSE(drv::window_open(window));
  EXPECT_TRUE(drv::processes().empty());
}

TEST_F(Tpx_Test, BrowserCommandsOpenTheirAddresses) {
  open_toolbar();
  for (int command : {tpx::command_news_web, tpx::command_updates, tpx::command_semrikc_web})
    tpx::Toolbar_Command_Dispatch(command);
  EXPECT_EQ(started(), (std::vector<Argv>{{"firefox", tpx::news_address},
                                          {"firefox", tpx::download_address},
                                          {"firefox", tpx::calculator_address}}));
  // Begins a new record of starts, since the three from above would otherwise spoil the check for
  // none.
  drv::start();
  // With no browser set, the command does nothing, and no program with an empty name is started.
  tpx::settings.browser.clear();
  tpx::Toolbar_Command_Dispatch(tpx::command_news_web);
  EXPECT_TRUE(drv::processes().empty());
}

TEST_F(Tpx_Test, DocumentsOfTheHelpMenu) {
  write_file(settings_file(), {"  Editor = /usr/bin/my-edit"});
  open_toolbar();
  struct Case {
    int command;
    // One of the two expectations is filled per case: a page for the help viewer, or the command
    // line of the editor for a plain text document. An empty page selects the editor branch below.
    std::string help_page;
    Argv editor;
  };
  const std::vector<Case> cases{
      {40074, "/opt/px/Html/quellin.html", {}},
      {40077, "/opt/px/Docs/quellin.pdf", {}},
      {40079, "", {"/usr/bin/my-edit", "/opt/px/Docs/quellin.inf"}},
      {40061, "", {"/usr/bin/my-edit", "/opt/px/Docs/px2k.inf"}},
      {40100, "", {"/usr/bin/my-edit", "/opt/px/Html/SEMRIKc/SEMRIKC_news.txt"}},
      {40050, "/opt/px/morvet_htman/index.htm", {}},
      {40072, "/opt/px/Html/SEMRIKc/semrikc.html", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Clears the pages and starts of the previous case, so the comparisons below see this
    // command's effect alone.
    drv::start();
    tpx::Toolbar_Command_Dispatch(c.command);
    if (c.help_page.empty()) {
      EXPECT_TRUE(drv::help_pages().empty());
      EXPECT_EQ(started(), std::vector<Argv>{c.editor});
    } else {
      EXPECT_EQ(drv::help_pages(), std::vector<std::string>{c.help_page});
      EXPECT_TRUE(drv::processes().empty());
    }
  }
}

TEST_F(Tpx_Test, AboutBox) {
  open_toolbar();
  std::string program, version;
  // The fields exist only while the box is open, so they are copied out in the callback before its
  // reply closes the box.
  drv::answer("About...", [&](const drv::Prompt_Info&) {
    program = drv::field_text(tpx::dialog_about, tpx::field_about_program);
    version = drv::field_text(tpx::dialog_about, tpx::field_about_version);
    return drv::Prompt_Reply(1);
  });
  tpx::Toolbar_Command_Dispatch(tpx::command_about);
  EXPECT_EQ(program, "Toolbar Pradex Suite Program (2.05)");
  EXPECT_EQ(version, "July-2011");
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
}  // namespace tpx_test
