// The program as the user meets it: start-up with and without a file, the
// status bar, the menu states, Open, Save, Run with its start and the view
// of its output, the views, printing, help and the About box.
#include <regex>

#include "gnorlen_test_support.h"

namespace gnorlen_test {
namespace {

using Window = Gnorlen_Test;
// The dialog whose fields the steps type into and read back. Windows are numbered apart from it: 0
// is the main window, 1 the text view that Run and the view commands open.
constexpr int form = gn::form_dialog;
namespace f = gn::field;

// Gives 1 or 0, so that three calls in the order Save, Print, Run make one array to compare: {1,
// 0, 1} means that only Print is greyed.
int enabled(int command) { return drv::menu_state(command, gk::ItemEnabled); }

// Steps and answers are queued first, run() then carries them out, and then_exit() must come last
// to end the program. The steps write to locals by reference, so those are checked only after
// run() has returned.
TEST_F(Window, AnArgumentGivesTheDirectoryTheFileAndTheCode) {
  fs::create_directories(dir / "data");
  write_file(dir / "data" / "case1.red", {"TITLE Case one", "INPFIL case1.hkl", "CELL 5.4 5.4 5.4 90 90 90"});
  std::vector<std::string> parts;
  std::string title, current, cell;
  std::array<int, 3> states{};
  drv::user_step([&] {
    for (int part = 1; part <= 6; ++part) parts.push_back(drv::status_text(part));
    title = drv::window_title(0);
    current = fs::current_path().string();
    cell = drv::field_text(form, f::cell);
    states = {enabled(gn::cmd_save), enabled(gn::cmd_print), enabled(gn::cmd_run)};
    EXPECT_TRUE(drv::render_window_png(0, (dir / "gnorlen.png").string()));
  });
  then_exit();
  // The trailing slash matters: the program is expected to keep it in Working_Directory and in
  // status part 2, while the process's current directory, compared further down, is reported
  // without it.
  const std::string data = (dir / "data").string() + "/";
  EXPECT_EQ(run({data + "case1.red"}), 0);
  EXPECT_EQ(title, "GUI Norlen Program");
  // Odd parts are labels and even parts their values. The code is the file's name without its
  // folder and extension: data/case1.red gives case1.
  EXPECT_EQ(parts, (std::vector<std::string>{"Work Directory:", data, "Code File:", "case1", "Date:", fixed_date}));
  EXPECT_EQ(gn::File_Name, "case1.red");
  EXPECT_EQ(gn::Code, "case1");
  EXPECT_EQ(gn::Working_Directory, data);
  EXPECT_EQ(current, (dir / "data").string());
  // The form rewrites the numbers instead of showing the file's text: lengths take 12 columns with
  // six decimals, angles 12 columns with four, and two more blanks stand before the first angle.
  EXPECT_EQ(cell, "    5.400000    5.400000    5.400000       90.0000     90.0000     90.0000");
  EXPECT_EQ(states, (std::array<int, 3>{1, 1, 1}));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "gnorlen.png").string(), image, error)) << error;
  // The picture's content is not compared; it only has to be readable as PNG and wider than 200
  // pixels.
  EXPECT_GT(image.width, 200);
}

// The window opens whole on a screen of 1280 x 1024: its frame within it,
// the form inside the frame, and every twin matrix whole in its column, its
// ninth element included.
TEST_F(Window, TheWindowOpensWholeOnAScreenOf1280By1024) {
  fs::copy_file(fs::path(GNORLEN_TEST_DATA_DIR) / "full.red", dir / "full.red");
  std::vector<std::string> faults;
  std::string second_matrix;
  drv::user_step([&] {
    faults = drv::screen_faults();
    second_matrix = drv::grid_cell_text(form, f::domains, 1, 2);
  });
  then_exit();
  EXPECT_EQ(run({(dir / "full.red").string()}), 0);
  // Compared with an empty list instead of asking empty(), so that a failure prints the faults
  // themselves.
  EXPECT_EQ(faults, std::vector<std::string>{});
  // Only the end of the text is checked, because the ninth element stands last and would be the
  // first thing lost if the matrix were cut short.
  EXPECT_TRUE(second_matrix.ends_with("-1.0000")) << second_matrix;
}

// Escape on the form of the main window leaves it as it is: shown, with
// what the user typed, and no chooser opened; the program goes on.
TEST_F(Window, EscapeLeavesTheMainWindowAsItIs) {
  write_file(dir / "case1.red", {"TITLE Case one", "CELL 5.4 5.4 5.4 90 90 90"});
  bool shown = false;
  int client = 0;
  std::string title;
  drv::user_step([&] {
    drv::type_into(form, f::title, "typed");
    drv::dialog_key(form, drv::KeyEscape);
  });
  // The result is looked at in a step of its own, after the one that sent Escape, so that the
  // program has had its turn to act on the key.
  drv::user_step([&] {
    shown = drv::dialog_shown(form);
    client = drv::client_dialog(0);
    title = drv::field_text(form, f::title);
  });
  drv::answer_button("Save", 2);  // Exit asks about the typed title: No
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(client, form);
  EXPECT_EQ(title, "typed");
  ASSERT_EQ(drv::prompts().size(), 1u) << "no chooser, only the question at Exit";
  EXPECT_EQ(drv::prompts().front().title, "Save");
}

// The program gives up before its first user step and returns 1, so no exit is queued here. The
// flag set by the step shows that it was not reached.
TEST_F(Window, AMissingFileEndsTheProgram) {
  bool stepped = false;
  drv::user_step([&] { stepped = true; });
  EXPECT_EQ(run({"missing.red"}), 1);
  EXPECT_FALSE(stepped);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Cannot Found the Input Norlen File! (missing.red)"}));
  EXPECT_FALSE(drv::window_open(0));
}

TEST_F(Window, WithoutAnArgumentTheFormIsEmptyAndTheFileCommandsDisabled) {
  // Starts as the opposite of the expected {0, 0, 0}, so the test fails if the step that reads the
  // states does not run.
  std::array<int, 3> states{1, 1, 1};
  std::string code, status;
  std::vector<int> commands;
  drv::user_step([&] {
    for (const auto& b : drv::toolbar_buttons(0, gk::ToolbarMain)) commands.push_back(b.command);
    states = {enabled(gn::cmd_save), enabled(gn::cmd_print), enabled(gn::cmd_run)};
    code = drv::field_text(form, f::code);
    status = drv::status_text(2);
    drv::select_menu(gn::cmd_view_menu);  // the toolbar's view button does nothing
  });
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(states, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(code, "");
  EXPECT_EQ(status, fs::current_path().string());
  EXPECT_TRUE(drv::prompts().empty());
  EXPECT_EQ(commands, (std::vector<int>{40002, 40003, 40005, 40006, 0, 40008, 40009, 0, 40007}));
}

// Four snapshots are kept: after the good file is opened, after New, after the refused file, and
// after an edit. Only New greys the commands.
TEST_F(Window, OpenNewAndAFailedOpenSetTheFileCommands) {
  write_file(dir / "good.red", {"TITLE Good"});
  write_file(dir / "bad.red", {"KVEC x"});
  std::vector<std::array<int, 3>> states;
  auto keep = [&] { states.push_back({enabled(gn::cmd_save), enabled(gn::cmd_print), enabled(gn::cmd_run)}); };
  std::string title;
  drv::user_step([&] {
    drv::answer_file("Open Norlen Files", (dir / "good.red").string());
    drv::select_menu(gn::cmd_open);
  });
  drv::user_step([&] {
    keep();
    title = drv::field_text(form, f::title);
    drv::select_menu(gn::cmd_new);
  });
  // The good file is opened again after New because the refused Open must start from enabled
  // commands; from {0, 0, 0} it could not show that they are kept.
  drv::user_step([&] {
    keep();
    drv::answer_file("Open Norlen Files", (dir / "good.red").string());
    drv::select_menu(gn::cmd_open);
  });
  drv::user_step([&] {
    drv::answer_file("Open Norlen Files", (dir / "bad.red").string());
    drv::select_menu(gn::cmd_open);
  });
  drv::user_step([&] {
    keep();
    drv::type_into(form, f::title, "edited");
  });
  // The lambda is itself the step here, run after the edit of the step before it, and gives the
  // fourth snapshot.
  drv::user_step(keep);
  drv::answer_button("Save", 2);
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(title, "Good");
  // A failed Open keeps the job shown, and with it the file commands.
  EXPECT_EQ(states, (std::vector<std::array<int, 3>>{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error reading the propagation vector!"}));
  const auto opens = prompts_of(drv::PromptFileOpen);
  // Stops the test when no chooser was opened, since front() on an empty list is undefined.
  ASSERT_FALSE(opens.empty());
  EXPECT_EQ(opens.front().filter, "Norlen Input Files (*.red) |*.red|");
}

// Save is chosen twice, first cancelled and then accepted. The job is read with OUTFIL out1 from
// case1.red, so the written file tells whether the output code follows the file's name.
TEST_F(Window, SaveOffersTheCodeAndWritesTheCheckedForm) {
  write_file(dir / "case1.red", {"TITLE Case one", "OUTFIL out1", "CELL 5.4 5.4 5.4 90 90 90"});
  drv::user_step([&] {
    drv::type_into(form, f::title, "Changed");
    drv::answer("Save Norlen Files", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
    drv::select_menu(gn::cmd_save);
  });
  drv::user_step([&] {
    // Read between the two saves: once the second has written the file, a write by the cancelled
    // one could no longer be told apart.
    EXPECT_EQ(file_lines(dir / "case1.red").front(), "TITLE Case one") << "a cancel writes nothing";
    drv::answer_file("Save Norlen Files", (dir / "case1.red").string());
    drv::select_menu(gn::cmd_save);
  });
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  const auto saves = prompts_of(drv::PromptFileSave);
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].start_name, "case1.red");
  EXPECT_EQ(saves[0].filter, "Norlen Input Files (*.red) |*.red|");
  const auto lines = file_lines(dir / "case1.red");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TITLE Changed");
  // The file held out1; saving under the name case1.red makes the output code case1.
  EXPECT_EQ(lines[2], "OUTFIL case1");
  EXPECT_EQ(gn::Red_Data.output_code, "case1") << "the views then look for case1.out";
}

TEST_F(Window, AFailedSaveKeepsTheOldFileAndTheProgramGoesOn) {
  write_file(dir / "case1.red", {"TITLE Case one", "CELL 5.4 5.4 5.4 90 90 90"});
  // A directory already bears the chosen name, so it cannot be opened as a file for writing and
  // the save must fail.
  fs::create_directories(dir / "taken.red");
  bool went_on = false;
  drv::user_step([&] {
    drv::answer_file("Save Norlen Files", (dir / "taken.red").string());
    drv::select_menu(gn::cmd_save);
  });
  drv::user_step([&] { went_on = true; });
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  EXPECT_TRUE(went_on);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Save procedure was impossible for the Input Norlen File!"}));
  EXPECT_TRUE(fs::is_directory(dir / "taken.red"));
  EXPECT_EQ(file_lines(dir / "case1.red").front(), "TITLE Case one");
}

TEST_F(Window, RunStartsNorlenOnTheCodeAndShowsItsOutput) {
  write_file(dir / "case1.red", {"TITLE Case one", "OUTFIL case1"});
  // The test writes the output file itself, so that the view opened by Run has something to show.
  write_file(dir / "case1.out", {"norlen output"});
  std::string editor, child_title;
  bool dropped = true;
  drv::user_step([&] { drv::select_menu(gn::cmd_run); });
  drv::answer_button("Information Message", 1, true);
  drv::user_step([&] {
    child_title = drv::window_title(1);
    editor = drv::editor_text(1);
    drv::select_menu(gn::cmd_exit);  // not carried out while the view is open, and said
  });
  drv::user_step([&] { drv::request_close(0); });  // nor is the main window's close box
  // Both windows still being open shows that Exit and the close box were refused. The view is
  // closed here because the exit queued at the end would be refused as well while it is open.
  drv::user_step([&] {
    dropped = drv::window_open(0) && drv::window_open(1);
    drv::request_close(1);
  });
  drv::user_step([&] { EXPECT_FALSE(drv::window_open(1)); });
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"norlen", "case1"}));
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcBlocked);
  EXPECT_EQ(drv::processes()[0].directory, dir.string());
  EXPECT_EQ(child_title, "Norlen Text Editor");
  EXPECT_NE(editor.find("norlen output"), std::string::npos);
  EXPECT_TRUE(dropped);
  ASSERT_EQ(drv::prompts().size(), 2u);
  for (const auto& p : drv::prompts())
    EXPECT_EQ(p.message, "The window \"Norlen Text Editor\" is open: close it first, then choose the command again");
}

// Run starts norlen on the file as last saved: edits of the form are not
// written by it, only by Save.
TEST_F(Window, RunLeavesTheFileAsLastSaved) {
  const std::vector<std::string> saved = {"TITLE Case one", "OUTFIL case1", "CELL 5.4 5.4 5.4 90 90 90"};
  write_file(dir / "case1.red", saved);
  write_file(dir / "case1.out", {"norlen output"});
  drv::user_step([&] {
    drv::type_into(form, f::title, "Edited");
    drv::select_menu(gn::cmd_run);
  });
  // Run has opened the view of case1.out; it has to be closed before the exit can take effect.
  drv::user_step([&] { drv::request_close(1); });
  drv::answer_button("Save", 2);
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"norlen", "case1"}));
  EXPECT_EQ(file_lines(dir / "case1.red"), saved);
  EXPECT_TRUE(prompts_of(drv::PromptFileSave).empty());
}

// Three runs in turn: with a blank code, with a start that fails, and with a start that ends with
// status 3. The last two each give an error and then also the notice of the missing output, hence
// three notices and two errors.
TEST_F(Window, RunReportsABlankCodeAFailedStartAStatusAndAMissingOutput) {
  write_file(dir / "my case.red", {"TITLE t"});
  drv::user_step([&] { drv::type_into(form, f::title, "t"); });  // Run is enabled, the code still blank
  drv::user_step([&] { drv::select_menu(gn::cmd_run); });
  drv::user_step([&] {
    drv::answer_file("Open Norlen Files", (dir / "my case.red").string());
    drv::answer_button("Save", 2);  // the typed title is left
    drv::select_menu(gn::cmd_open);
  });
  drv::user_step([&] {
    // The outcomes are used in the order scripted: the Run in this step fails to start, and the
    // Run in the next step ends with status 3.
    drv::script_start_failure();
    drv::script_start(3);
    drv::select_menu(gn::cmd_run);
  });
  drv::user_step([&] { drv::select_menu(gn::cmd_run); });
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(infos(), (std::vector<std::string>{"The input file passed to Norlen program was empty!",
                                               "The file .out does not exist!", "The file .out does not exist!"}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"The program norlen could not be started",
                                                "The program norlen ended with the status 3"}));
  // The failed start counts as a process, while the Run with a blank code starts none.
  ASSERT_EQ(drv::processes().size(), 2u);
  EXPECT_EQ(drv::processes()[1].argv, (std::vector<std::string>{"norlen", "my case"})) << "one argument";
}

TEST_F(Window, TheViewCommandsShowTheirFiles) {
  write_file(dir / "case1.red", {"TITLE red file", "OUTFIL case1"});
  // Each file holds a different text, so a command that opened the wrong one would be noticed.
  for (const char* ext : {"out", "rej", "int"}) write_file(dir / (std::string("case1.") + ext), {std::string("the ") + ext});
  std::vector<std::string> texts;
  for (int command : {gn::cmd_view_out, gn::cmd_view_red, gn::cmd_view_rej, gn::cmd_view_int}) {
    // The command is captured by value because the step runs long after the loop variable is gone.
    // Each view is closed in the following step, so the next one is window 1 again.
    drv::user_step([command] { drv::select_menu(command); });
    drv::user_step([&] {
      texts.push_back(drv::editor_text(1));
      drv::request_close(1);
    });
  }
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_NE(texts[0].find("the out"), std::string::npos);
  EXPECT_NE(texts[1].find("TITLE red file"), std::string::npos);
  EXPECT_NE(texts[2].find("the rej"), std::string::npos);
  EXPECT_NE(texts[3].find("the int"), std::string::npos);
}

// The chosen file need not exist: data.hkl is not created, and only its path is put into the
// field.
TEST_F(Window, BrowseShowsTheChosenReflectionFile) {
  drv::user_step([&] {
    drv::answer_file("Select Reflections Files", (dir / "data.hkl").string());
    drv::push_button(form, f::browse);
  });
  std::string shown;
  std::array<int, 3> states{};
  drv::user_step([&] {
    shown = drv::field_text(form, f::input_file);
    states = {enabled(gn::cmd_save), enabled(gn::cmd_print), enabled(gn::cmd_run)};
  });
  // The path put in by Browse counts as a change of the form, so Exit asks about saving.
  drv::answer_button("Save", 2);
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(shown, (dir / "data.hkl").string());
  // Choosing a reflection file in an empty form enables Save and Run but leaves Print greyed.
  EXPECT_EQ(states, (std::array<int, 3>{1, 0, 1}));
  const auto opens = prompts_of(drv::PromptFileOpen);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].filter, "Reflection Files (*.hkl) |*.hkl|*.int|");
  // Split at the bars, the filter has a description, its pattern *.hkl and a lone *.int; the lone
  // item counts as a second description.
  EXPECT_EQ(gk::filter_descriptions(opens[0].filter).size(), 2u) << "the odd last item is taken as it is";
}

TEST_F(Window, PrintHelpAndAbout) {
  write_file(dir / "case1.red", {"TITLE printed"});
  const std::string pdf = (dir / "printed.pdf").string();
  std::string version, about_title;
  drv::user_step([&] {
    drv::answer("Print", [pdf](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, pdf, {1, gk::Portrait}); });
    gk::WHardcopyOptions();
    drv::select_menu(gn::cmd_print);
  });
  drv::user_step([&] {
    drv::answer("About...", [&](const drv::Prompt_Info& p) {
      about_title = p.title;
      // Read while the box is being answered, since the call names no dialog and the field belongs
      // to the About box.
      gk::WDialogGetString(gn::field::version, version);
      return drv::Prompt_Reply(gk::IdOk);
    });
    drv::select_menu(gn::cmd_about);
  });
  // Help is chosen once before the directory is set and once after; the single page expected at
  // the end shows that the first choice opened nothing.
  drv::user_step([&] { drv::select_menu(gn::cmd_manual); });
  drv::user_step([&] {
    gn::Pradex_Directory = "/opt/px";
    drv::select_menu(gn::cmd_manual);
  });
  then_exit();
  EXPECT_EQ(run({"case1.red"}), 0);
  const std::string printed = file_text(pdf);
  // With position 0, rfind can match only at the very start, so this is a test for the prefix; the
  // rest of the PDF is not examined.
  EXPECT_EQ(printed.rfind("%PDF-1.", 0), 0u);
  EXPECT_EQ(about_title, "About...");
  EXPECT_EQ(version, "Version: July - 2010");
  EXPECT_EQ(drv::help_pages(), (std::vector<std::string>{"/opt/px/Html/norlen.html"})) << "nothing without PRADEX";
}

}  // namespace
}  // namespace gnorlen_test
