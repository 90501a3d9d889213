// The file commands under the driver: the rewrite of the file by another
// program noticed once, New, Close, Save As, Reload and Print, and the
// failures of the reader (a stop on the space group, bad records, a
// truncated file, a damaged picture) that leave the editor running with
// nothing to write.
#include <functional>
#include <regex>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "morvet_patterns.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_png.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorFiles = Editor_Test;

void exit_program() { drv::select_menu(ed::cmd_exit); }
// A message that does nothing (the "Empty" user tool), after which the
// program checks its file.
void idle_message() { drv::select_menu(ed::cmd_first_tool); }

// Moves the file's time relative to what it is now, so the test needs neither a wait nor the
// clock. Negative seconds make the file older.
void shift_time(const fs::path& file, int seconds) {
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(seconds));
}

// The program compares the file with the stamp it keeps after each message, so every change is
// followed by an idle message and judged in the next step.
TEST_F(EditorFiles, ARewriteByAnotherProgramIsAskedAboutOnce) {
  control_file(two_phase_text);
  const fs::path file = dir / "x.pcr";
  int questions = 0;
  // The driver's list of prompts grows over the whole run. The count starts from zero at each
  // call, so an unchanged 1 later on means that no new question was asked.
  auto count_questions = [&] {
    questions = 0;
    for (const auto& p : drv::prompts())
      if (p.message == "The PCR File was modified by external program\nRe-load PCR File?") ++questions;
    return questions;
  };
  drv::answer_button("", 2);  // No
  drv::user_step([&] {
    shift_time(file, 10);
    idle_message();
  });
  drv::user_step([&] {
    EXPECT_EQ(count_questions(), 1) << "a newer file asks";
    // The title is changed in the model only, so a reload nobody agreed to would show as the
    // file's title coming back.
    en::Pcr_Title = "COMM kept in the model";
    idle_message();
  });
  drv::user_step([&] {
    EXPECT_EQ(count_questions(), 1) << "the same change is not asked about again";
    EXPECT_EQ(en::Pcr_Title, "COMM kept in the model") << "No keeps the model";
    // After the earlier 10 seconds forward, this puts the file 90 seconds behind its first time,
    // older than any state the program has seen.
    shift_time(file, -100);
    idle_message();
  });
  drv::user_step([&] {
    EXPECT_EQ(count_questions(), 1) << "an older copy asks nothing";
    // The same time, another size.
    const auto time = fs::last_write_time(file);
    // Writing sets a new time, so the old one is put back afterwards. The stamp is then taken
    // afresh and its first element lowered by one: the other six agree with the file, and that
    // element alone must raise the question.
    tool_tests::write_file(file, read("x.pcr") + "\n");
    fs::last_write_time(file, time);
    ed::Editor.Pcr_File_Stamp = ed::File_Stamp(file.string());
    ed::Editor.Pcr_File_Stamp[0] -= 1;
    // Replaces the No given at the start, from this step on.
    drv::answer_button("", 1);  // Yes
    idle_message();
  });
  drv::user_step([&] {
    EXPECT_EQ(count_questions(), 2) << "another size at the same time asks";
    EXPECT_EQ(en::Pcr_Title, "COMM Two phases for the editor") << "Yes reloads";
    exit_program();
  });
  run_program({"x"});
}

TEST_F(EditorFiles, NewSaveAsCloseAndReload) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  drv::answer_file("Pradex Files (PCR)", (dir / "copy.pcr").string());
  std::string saved_as;
  drv::user_step([] { drv::select_menu(ed::cmd_save_as); });
  drv::user_step([&] {
    saved_as = read("copy.pcr");
    // Save As moves the editor over to the copy. Reload and Close below therefore act on copy.pcr,
    // and x.pcr must stay as it was to the end.
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, (dir / "copy").string());
    EXPECT_EQ(ed::Settings.last_directory, dir.path.string());
    EXPECT_FALSE(ed::Editor.Pcr_Saved) << "Save As leaves Pcr_Saved";
    EXPECT_TRUE(fs::exists(dir / "copy.pcr"));
    // An edit that is not saved, so that the reload in the same step has something to throw away.
    en::Pcr_Title = "COMM edited";
    drv::select_menu(ed::cmd_reload);
  });
  drv::user_step([&] {
    EXPECT_EQ(en::Pcr_Title, "COMM Two phases for the editor") << "Reload reads the file again";
    EXPECT_EQ(drv::status_text(1), (dir / "copy").string());
    drv::select_menu(ed::cmd_close);
  });
  // Close leaves the editor with no file: the stem is empty, the counts are zero, and the commands
  // that need a model are disabled until New or Open.
  drv::user_step([&] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, "");
    EXPECT_EQ(drv::status_text(2), "Profiles: 0");
    EXPECT_EQ(drv::status_text(3), "Phases: 0");
    EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldDisabled);
    EXPECT_EQ(drv::menu_state(ed::cmd_save, gk::ItemEnabled), 0);
    drv::select_menu(ed::cmd_new);
  });
  drv::user_step([&] {
    // New gives an empty model that can be edited and saved at once, although it has no pattern
    // yet and its title is the bare COMM.
    EXPECT_TRUE(ed::Editor.Pcr_Is_New);
    EXPECT_EQ(en::Pcr_Title, "COMM");
    EXPECT_FALSE(fs::exists(dir / "copy.pcr.partial"));
    EXPECT_EQ(en::Dimension_Limits.NPATT, 0);
    EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldEnabled);
    EXPECT_EQ(drv::menu_state(ed::cmd_save, gk::ItemEnabled), 1);
    exit_program();
  });
  run_program({"x"});
  // Close rewrites the file it read (the comment line of the data file names
  // the code the reading took it from).
  auto without_second_line = [](const std::string& t) { return t.substr(0, t.find('\n')) + t.substr(t.find('\n', t.find('\n') + 1)); };
  // Both texts are compared with their second line cut out: "a", "b", "c" on three lines becomes
  // "a", "c". Everything else must match exactly.
  EXPECT_EQ(without_second_line(read("copy.pcr")), without_second_line(saved_as));
  EXPECT_EQ(read("x.pcr"), original);
}

TEST_F(EditorFiles, OpenLoadsTheChosenFileAndKeepsItsFolder) {
  fs::create_directories(dir / "d");
  control_file(two_phase_text);
  // The file is moved into a subfolder so that the remembered folder differs from the one the test
  // runs in.
  fs::rename(dir / "x.pcr", dir / "d" / "x.pcr");
  drv::answer_button("Pradex Files (PCR)", 2);  // the first Open is cancelled
  drv::user_step([] { drv::select_menu(ed::cmd_open); });
  drv::user_step([&] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, "");
    // Queued inside the step, once the first Open has used up its Cancel, so that the second Open
    // gets the file.
    drv::answer_file("Pradex Files (PCR)", (dir / "d" / "x.pcr").string());
    drv::select_menu(ed::cmd_open);
  });
  drv::user_step([&] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, (dir / "d" / "x").string());
    EXPECT_EQ(ed::Settings.last_directory, (dir / "d").string());
    EXPECT_EQ(drv::status_text(3), "Phases: 2");
    EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldEnabled);
    exit_program();
  });
  // No argument, so the program starts with no file and the stem is still empty after the
  // cancelled Open.
  run_program({});
  // Exactly the two Open boxes: neither the cancelled one nor the loading may bring up a message.
  // The assertion also guards the indexing below.
  ASSERT_EQ(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[0].start_name, "*.pcr");
  EXPECT_EQ(drv::prompts()[0].filter, "Pradex Input File|*.pcr|");
}

// The print: the chosen listing printed as text into the PDF file the
// printer options name, with pages for all of it; a print the kit cannot
// make is said with the kit's reason.
TEST_F(EditorFiles, PrintAsksForAFileAndPrintsIt) {
  control_file(two_phase_text);
  std::string listing;
  for (int i = 1; i <= 120; ++i) listing += " Cycle: " + std::to_string(i) + "  => R-Factors: 12.3  14.5\n";
  tool_tests::write_file(dir / "x.out", listing);
  const std::string pdf = (dir / "printed.pdf").string();
  drv::answer_file("Print Pradex Files", (dir / "x.out").string());
  drv::user_step([pdf] {
    // The output file is set in the printer options before the command is chosen, since the print
    // goes to whatever file they name at that moment.
    gk::WHardcopyOptionsFile(pdf);
    drv::select_menu(ed::cmd_print);
  });
  drv::user_step(exit_program);
  run_program({"x"});
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts()[0].filter, "Pradex Files|*.pcr;*.out|");
  const std::string printed = tool_tests::file_text(pdf);
  // rfind with position 0 can match only at the very start, so this tests that the file begins
  // with the PDF header.
  EXPECT_EQ(printed.rfind("%PDF-1.", 0), 0u);
  std::smatch m;
  // Takes the page count from the page tree of the PDF. It is an assertion because the captured
  // number is converted below.
  ASSERT_TRUE(std::regex_search(printed, m, std::regex("/Type /Pages\\s*/Kids\\s*\\[[^\\]]*\\]\\s*/Count (\\d+)")));
  EXPECT_GE(std::stoi(m[1]), 2) << "120 lines take more than one page";
  for (const auto& p : drv::prompts()) EXPECT_NE(p.title, "Error Message") << p.message;
}

TEST_F(EditorFiles, APrintThatCannotBeMadeIsSaid) {
  control_file(two_phase_text);
  const std::string pdf = (dir / "never.pdf").string();
  // gone.out is never created, so the box hands over a name that cannot be read. The error box
  // that follows needs its own answer for the run to go on.
  drv::answer_file("Print Pradex Files", (dir / "gone.out").string());
  drv::answer_button("Error Message", 1);
  drv::user_step([pdf] {
    gk::WHardcopyOptionsFile(pdf);
    drv::select_menu(ed::cmd_print);
  });
  drv::user_step(exit_program);
  run_program({"x"});
  bool told = false;
  for (const auto& p : drv::prompts())
    told = told || (p.title == "Error Message" && p.message.find("gone.out") != std::string::npos);
  EXPECT_TRUE(told) << "the kit's reason, naming the file, in a box";
  // A print that fails must not leave an empty or half-made PDF behind.
  EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(EditorFiles, AStopOfTheReaderIsShownAndNothingIsWritten) {
  tool_tests::write_file(dir / "x.pcr", bad_group_text);
  const std::string original = read("x.pcr");
  drv::answer_button("Error Message", 1);
  // By the time this step runs, the failed read and its box are over. The stem still names the
  // file, but Save, the engine run and the General button are disabled, so nothing can be written
  // from a model that was not read.
  drv::user_step([] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, "x") << "the stem stays shown";
    EXPECT_EQ(drv::status_text(1), "x");
    EXPECT_EQ(drv::menu_state(ed::cmd_save, gk::ItemEnabled), 0);
    EXPECT_EQ(drv::menu_state(ed::cmd_run_engine, gk::ItemEnabled), 0);
    EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldDisabled);
    drv::select_menu(ed::cmd_close);
  });
  drv::user_step(exit_program);
  EXPECT_EQ(run_program({"x"}), 0);
  // One box for the whole run: Close and Exit after the failed read add no question of their own.
  ASSERT_EQ(drv::prompts().size(), 1u);
  const std::string& message = drv::prompts()[0].message;
  EXPECT_EQ(drv::prompts()[0].title, "Error Message");
  const std::string ending = " when checking space group";
  // Keeps the subtraction in the next check from wrapping round, as sizes are unsigned.
  ASSERT_GE(message.size(), ending.size());
  EXPECT_EQ(message.substr(message.size() - ending.size()), ending) << message;
  EXPECT_NE(message.find("x.pcr"), std::string::npos) << "the box names its file: " << message;
  EXPECT_EQ(read("x.pcr"), original) << "Close and Exit write nothing after a failed read";
}

TEST_F(EditorFiles, AReloadThatFailsIsSaidAndLeavesNothingToWrite) {
  control_file(two_phase_text);
  const std::string good = read("x.pcr");
  // The first third of a good file, cut without regard to line ends.
  const std::string broken = good.substr(0, good.size() / 3);
  drv::answer_button("Error Message", 1);
  // The file is broken inside a step, when the good one has already been loaded; the test is about
  // a reload, not the first read.
  drv::user_step([&] {
    tool_tests::write_file(dir / "x.pcr", broken);
    ed::Editor.Pcr_File_Stamp = ed::File_Stamp((dir / "x.pcr").string());  // no outside-change question
    drv::select_menu(ed::cmd_reload);
  });
  drv::user_step([&] {
    // The flag marks the model as not coming whole from the file. Exit must then leave the broken
    // file exactly as it is.
    EXPECT_TRUE(ed::Editor.Read_Failed);
    EXPECT_EQ(drv::menu_state(ed::cmd_save, gk::ItemEnabled), 0);
    EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldDisabled);
    exit_program();
  });
  run_program({"x"});
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].title, "Error Message");
  EXPECT_EQ(read("x.pcr"), broken) << "Exit writes nothing over it";
}

TEST_F(EditorFiles, DamagedFilesGiveMessagesNeverACrash) {
  control_file(two_phase_text);
  const std::string good = read("x.pcr");
  std::string bad_record = good;
  // Nine characters are replaced by nine, so the columns stay put and the only damage is a letter
  // inside a number.
  bad_record.replace(bad_record.find(" 20  0.10"), 9, " 2x  0.10");
  struct Case {
    std::string name, text;
  };
  // The binary text is given an explicit length because it begins with a zero byte, at which a
  // plain C string would end.
  std::vector<Case> cases = {{"record", bad_record}, {"truncated", good.substr(0, good.size() / 2)},
                             {"empty", ""}, {"binary", std::string("\0\xff\x01garbage\n\n", 13)}};
  // Cuts at 200, 597, 994 and so on to the end of the file, so the text breaks off in many
  // different records and places within a line. The position also names the file, as in cut597.
  for (std::size_t cut = 200; cut < good.size(); cut += 397) cases.push_back({"cut" + std::to_string(cut), good.substr(0, cut)});
  for (const Case& c : cases) {
    drv::start();
    ed::Reset_Editor_State();
    tool_tests::write_file(dir / (c.name + ".pcr"), c.text);
    // Each control file has a damaged picture beside it under the same name: the PNG signature is
    // right but no valid chunk follows. The program has to survive both at once.
    tool_tests::write_file(dir / (c.name + ".png"), "\x89PNG\r\n\x1a\n damaged");
    drv::answer_button("Error Message", 1, true);
    drv::user_step(exit_program);
    EXPECT_EQ(run_program({c.name}), 0) << c.name;
    // A case may bring up more than one box, so only the first is looked at; no box at all would
    // mean the damage went unnoticed.
    ASSERT_FALSE(drv::prompts().empty()) << c.name;
    EXPECT_EQ(drv::prompts()[0].title, "Error Message") << c.name;
    EXPECT_FALSE(drv::prompts()[0].message.empty()) << c.name;
    EXPECT_EQ(read(c.name + ".pcr"), c.text) << c.name << ": the file is left as it was";
  }
  // The reader's lines of a bad record, one a line.
  drv::start();
  ed::Reset_Editor_State();
  drv::answer_button("Error Message", 1);
  drv::user_step(exit_program);
  // The record file is still there from the loop above. Run once more by itself, it must give a
  // single box holding several lines.
  run_program({"record"});
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_NE(drv::prompts()[0].message.find('\n'), std::string::npos) << drv::prompts()[0].message;
}

TEST_F(EditorFiles, AFileThatCannotBeWrittenIsSaidAndKeptWhole) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  // Write permission is taken away before the run; the file can still be read, so loading works
  // and only the save fails.
  fs::permissions(dir / "x.pcr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  drv::answer_button("Error Message", 1);
  std::array<int, 7> stamp{};
  drv::user_step([&] {
    // Taken after loading and before the failed save, so the next step can tell whether that save
    // touched the stamp.
    stamp = ed::Editor.Pcr_File_Stamp;
    en::Pcr_Title = "COMM Not to be lost";
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step([&] {
    EXPECT_FALSE(ed::Editor.Pcr_Saved) << "a failed write is no save";
    EXPECT_EQ(ed::Editor.Pcr_File_Stamp, stamp) << "the stamp is not renewed";
    // The model still holds the edit after the failure, so making the file writable and saving
    // again is all it takes to keep it.
    fs::permissions(dir / "x.pcr", fs::perms::owner_write, fs::perm_options::add);
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step(exit_program);
  run_program({"x"});
  ASSERT_GE(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].title, "Error Message");
  EXPECT_NE(drv::prompts()[0].message.find("x.pcr"), std::string::npos) << drv::prompts()[0].message;
  // "COMM Not to be lost" is 19 characters, so this compares the whole title at the head of the
  // file.
  EXPECT_EQ(read("x.pcr").substr(0, 19), "COMM Not to be lost") << "the second save, once writable";
  // Neither the failed save nor the good one may leave the partial file behind.
  EXPECT_FALSE(fs::exists(dir / "x.pcr.partial"));
  (void)original;
}

// Pixels of the window's picture by colour: the blue of the code's own
// picture, the red of the resource picture's profile.
std::array<int, 2> blue_and_red_pixels(const fs::path& shot) {
  // The window is drawn to a file and read back as pixels, so the counts are of what is really
  // shown. These checks do not stop the function: after a failure the counts simply stay low.
  EXPECT_TRUE(drv::render_window_png(gk::MainWindow, shot.string()));
  gk::Rgba_Image image;
  std::string error;
  EXPECT_TRUE(drv::read_png(shot.string(), image, error)) << error;
  std::array<int, 2> n{};
  // Four bytes a pixel; the bound i + 3 skips an incomplete last pixel instead of reading past the
  // end.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const int r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
    // No pixel is counted twice, since blue needs b above 200 and red needs b below 60. White,
    // grey and black fall into neither count.
    if (r < 30 && g < 30 && b > 200) ++n[0];
    if (r > 150 && g < 60 && b < 60) ++n[1];
  }
  return n;
}

TEST_F(EditorFiles, TheCodesPictureIsShownAndADamagedOneLeavesTheResources) {
  control_file(two_phase_text);
  control_file(two_phase_text, "y");
  gk::Rgba_Image blue;
  blue.width = blue.height = 48;
  // 48 by 48 gives 2304 opaque blue pixels. The test asks for more than 1000 of them in the
  // window, so it does not depend on the exact size at which the picture is drawn.
  for (int k = 0; k < blue.width * blue.height; ++k) blue.rgba.insert(blue.rgba.end(), {0, 0, 255, 255});
  std::string error;
  ASSERT_TRUE(gk::write_png((dir / "x.png").string(), blue, error)) << error;
  tool_tests::write_file(dir / "y.png", "\x89PNG\r\n\x1a\n damaged");
  drv::user_step([&] {
    const auto shown = blue_and_red_pixels(dir / "x_shot.png");
    EXPECT_GT(shown[0], 1000) << "x.png shown";
    drv::select_menu(ed::cmd_close);
  });
  drv::user_step([&] {
    const auto closed = blue_and_red_pixels(dir / "closed.png");
    EXPECT_LT(closed[0], 10) << "Close puts the resource picture back";
    EXPECT_GT(closed[1], 50);
    // The second file is loaded by setting the stem and calling the loader directly, without a
    // file box. This is done after Close, so a blue picture seen now could only be a leftover.
    ed::Editor.Pcr_File_Stem = "y";
    ed::Load_Pcr_File();
    drv::resize_window(gk::MainWindow, 700, 500);
  });
  drv::user_step([&] {
    const auto damaged = blue_and_red_pixels(dir / "y_shot.png");
    EXPECT_LT(damaged[0], 10);
    EXPECT_GT(damaged[1], 50) << "a damaged picture leaves the resource's";
    exit_program();
  });
  run_program({"x"});
  // Unlike a damaged control file, a damaged picture is passed over without a message.
  EXPECT_TRUE(drv::prompts().empty());
}

}  // namespace

namespace {

// A model its reader would refuse is not saved by any path: Save, Save As
// onto the file and the save before a run each show why (the phase and what
// it lacks, or that no pattern is left), write nothing, and start no run.
TEST_F(EditorFiles, AModelItsReaderWouldRefuseIsNotSavedByAnyPath) {
  struct Change {
    const char* what;
    // Run before the program starts, so it only queues user steps. It has to be called after the
    // driver's start and ahead of the step that chooses the command.
    std::function<void()> steps;  // through the dialogs, ending back at the main window
    std::string said;
  };
  // The control file has two phases and one pattern. The added empty phase is therefore number 3,
  // and a single Delete leaves no pattern.
  const Change changes[] = {
      {"an added phase left empty",
       [] {
         drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_phases); });
         drv::user_step([] { drv::push_button(ed::phases_dialog, 1207); });  // Add Phase
         drv::user_step([] { drv::push_button(ed::phases_dialog, 1); });
       },
       "Phase 3 has no name and no space-group symbol"},
      {"the only pattern deleted",
       [] {
         drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_patterns); });
         drv::user_step([] { drv::push_button(ed::patterns_dialog, 1139); });  // Delete
         drv::user_step([] { drv::push_button(ed::patterns_dialog, 1); });
       },
       "There is no pattern: a control file holds 1 to 80"},
  };
  struct Path {
    const char* what;
    int command;
  };
  const Path paths[] = {{"Save", ed::cmd_save}, {"Save As", ed::cmd_save_as}, {"the save before a run", ed::cmd_run_engine}};
  // Every change is tried with every path, six runs in all, each with a fresh driver, editor state
  // and control file.
  for (const Change& change : changes)
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(change.what) + ", " + path.what);
      drv::start();
      ed::Reset_Editor_State();
      control_file(two_phase_text);
      const std::string before = read("x.pcr");
      fs::create_directories(dir / ".pxs");
      // The settings name a real engine program. Without it a run could fail to start for that
      // reason alone, and the empty process list below would prove nothing.
      tool_tests::write_file(dir / ".pxs" / "morvet.set", std::string("  Pradex = ") + PX2K_PROGRAM + "\n");
      // Save As is pointed at the very file that was opened, so the check that x.pcr is unchanged
      // holds for this path too.
      if (path.command == ed::cmd_save_as) drv::answer_file("Pradex Files (PCR)", (dir / "x.pcr").string());
      drv::answer_button("Error Message", 1);
      // The model still differs from the file after the refusal, so the exit asks about saving.
      drv::answer_button("Save", 2);  // the exit's question: no
      change.steps();
      drv::user_step([&] { drv::select_menu(path.command); });
      drv::user_step(exit_program);
      run_program({"x"});
      std::vector<std::string> errors;
      for (const auto& p : drv::prompts())
        if (p.title == "Error Message") errors.push_back(p.message);
      ASSERT_EQ(errors.size(), 1u);
      // Only the beginning and the end of the message are compared, leaving open how the path
      // before x.pcr is written.
      const std::string tail = "x.pcr was not written: " + change.said;
      EXPECT_EQ(errors[0].rfind("The control file ", 0), 0u) << errors[0];
      EXPECT_TRUE(errors[0].ends_with(tail)) << errors[0];
      EXPECT_EQ(read("x.pcr"), before) << "the file on disk is unchanged";
      EXPECT_FALSE(fs::exists(dir / "x.pcr.partial"));
      EXPECT_TRUE(drv::processes().empty()) << "no run on the file";
      // The text refused is one the engine's reader refuses too.
      std::string why_not;
      // The refused model is still in memory once the program has ended. Rendering it gives both
      // its text and the reason, which must be the one shown in the box. This has to come before
      // rendering_of, which reads a file into the same globals.
      tool_tests::write_file(dir / "refused.pcr", ed::Render_Pcr_Model(why_not));
      EXPECT_EQ(why_not, change.said);
      std::string failure;
      EXPECT_EQ(rendering_of("refused", &failure), "");
      EXPECT_NE(failure, "");
    }
}

// Edits made after a save are written before the file is used: the run of
// the engine reads the file on disk, and Close would lose them. The number
// of cycles typed into the Refinement dialog after Save is in the file the
// engine is started on, and in the file that Close leaves.
TEST_F(EditorFiles, EditsAfterASaveAreWrittenBeforeARunOrAClose) {
  struct Path {
    const char* what;
    int command;
    bool runs;
  };
  const Path paths[] = {{"the run", ed::cmd_run_engine, true}, {"Close", ed::cmd_close, false}};
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    drv::start();
    ed::Reset_Editor_State();
    control_file(two_phase_text);
    fs::create_directories(dir / ".pxs");
    tool_tests::write_file(dir / ".pxs" / "morvet.set", std::string("  Pradex = ") + PX2K_PROGRAM + "\n");
    std::string on_disk_at_run;
    // The save comes first, so the edit that follows is made on a model already marked as saved.
    // The command must notice the later change by itself.
    drv::user_step([] { drv::select_menu(ed::cmd_save); });
    drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_refinement); });
    drv::user_step([] {
      drv::type_into(ed::refinement_dialog, 1045, "7");
      drv::push_button(ed::refinement_dialog, 1);
    });
    drv::user_step([&] { drv::select_menu(path.command); });
    drv::user_step([&] {
      // The file is read before the exit is chosen, so the text is what the run or Close left on
      // disk and not something the exit wrote.
      on_disk_at_run = read("x.pcr");
      exit_program();
    });
    run_program({"x"});
    // The engine is started once for the run and not at all for Close.
    EXPECT_EQ(drv::processes().size(), path.runs ? 1u : 0u);
    // The engine's reader finds the cycles typed in the file.
    en::Reset_Engine_Data();
    std::string failure;
    EXPECT_NE(rendering_of("x", &failure), "") << failure;
    // The engine's data was reset before the file was read, so the 7 comes from the file and is
    // not left over from the dialog.
    EXPECT_EQ(en::Refinement_Control.NCY, 7);
    // The exit had nothing more to write: the edit was already on disk when the step after the
    // command ran.
    EXPECT_EQ(read("x.pcr"), on_disk_at_run);
  }
}

}  // namespace
