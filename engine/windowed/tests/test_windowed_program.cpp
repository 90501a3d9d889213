// The program as the user meets it: start-up with and without a job, the
// working-directory file, the window size, the jobs named on the command
// line, a run of the bundled demo through the window with its live plot,
// the editor started by Edit PCR, and the run-request file.
#include <cmath>

#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

using Program = Windowed_Test;

TEST_F(Program, ShortenComesFromTheEqualsSignOfItsLineElseSevenTenths) {
  struct Case {
    std::vector<std::string> lines;
    float shorten;
  };
  const Case cases[] = {
      {{"70000", "shorten = 0.9"}, 0.9f},
      {{"shorten 0.9"}, 0.7f},
      {{"shorten = large"}, 0.7f},
      {{"MaxPOINT 70000"}, 0.7f},
      {{"shorten=0.5", "shorten = 0.9"}, 0.5f},
      {{"shorten = 1"}, 1.0f},
      {{"shorten = 70"}, 0.7f},
      {{"shorten = 0"}, 0.7f},
      {{"shorten = -0.5"}, 0.7f},
  };
  for (const auto& c : cases) {
    write_file(dir / "pradex.dim", c.lines);
    EXPECT_FLOAT_EQ(en::Read_Shorten((dir / "pradex.dim").string()), c.shorten) << c.lines.front();
  }
  EXPECT_FLOAT_EQ(en::Read_Shorten((dir / "missing.dim").string()), 0.7f);
  EXPECT_EQ(en::Main_Window_Size(1000, 801, 0.9f), (std::array<int, 2>{900, 721}));
  EXPECT_EQ(en::Main_Window_Size(1000, 801, 0.7f), (std::array<int, 2>{700, 561}));
}

TEST_F(Program, WithoutArgumentsTheDirectoryFileIsCreatedAndHoldsTheDirectoryAndCodeAtExit) {
  write_file(dir / "home" / "pradex.dim", {"shorten = 0.9"});
  int width = 0;
  drv::user_step([&] {
    gk::WindowSelect(gk::MainWindow);
    width = gk::WInfoWindow(gk::WindowWidth);
    drv::select_menu(en::command_edit_pcr);  // before any job: nothing starts
  });
  then_exit();
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_EQ(en::OS_Kind, "UNIX");
  EXPECT_EQ(en::OS_Code, "LIN");
  EXPECT_EQ(en::Install_Directory, (dir / "home").string() + "/");
  EXPECT_EQ(width, en::Main_Window_Size(gk::WInfoScreen(gk::ScreenWidth), 1, 0.9f)[0]);
  EXPECT_EQ(file_lines(dir / "home" / ".pradex_dir"), (std::vector<std::string>{"", ""}));
}

TEST_F(Program, WithoutArgumentsTheRememberedDirectoryBecomesCurrent) {
  fs::create_directories(dir / "work");
  write_file(dir / "home" / ".pradex_dir", {(dir / "work").string(), "old"});
  std::string current;
  drv::user_step([&] {
    current = fs::current_path().string();
    drv::select_menu(en::command_exit);
  });
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(current, (dir / "work").string());
  EXPECT_EQ(file_lines(dir / "home" / ".pradex_dir"),
            (std::vector<std::string>{(dir / "work").string() + "/", ""}));
}

// The job of a command line whose control file the reader refuses (a title
// alone): the codes chosen before the run stay for the test to see.
struct Command_Line_Case {
  std::vector<std::string> arguments;
  std::vector<std::string> files;  // created with a title line
  std::vector<std::string> control_lines;  // the control file's lines, when not a title alone
  std::string control_code, data_code, data_extension;
  bool multi_pattern;
  bool data_dialog;
};

TEST_F(Program, CommandLineNamesTheControlFileAndFindsTheDataFile) {
  const Command_Line_Case cases[] = {
      {{"x.PCr"}, {"x.pcr", "x.dat"}, {}, "x", "x", ".dat", false, false},
      {{"x.pcr.bak"}, {}, {}, "x.pcr.bak", "", "", false, true},
      {{"x.pcr", "y.dat"}, {"x.pcr", "y.dat", "x.dat"}, {}, "x", "y", ".dat", false, false},
      {{"\"x.pcr\"", "\"y.xy\""}, {"x.pcr", "y.xy"}, {}, "x", "y", ".xy", false, false},
      // A data file named and missing stays the job's: the code's is not taken.
      {{"x", "y.dat"}, {"x.pcr", "x.uxd"}, {}, "x", "y", ".dat", false, false},
      {{"x"}, {"x.pcr", "x1.int"}, {}, "x", "x", ".int", false, false},
      {{"x"}, {"x.pcr", "x.dat", "x.xys"}, {}, "x", "x", ".dat", false, false},
      {{"x"}, {"x.pcr"}, {}, "x", "", "", false, true},
      {{"n"}, {}, {"title", "NPATT 2 1 1"}, "n", "", "", true, false},
      // The job line is the first line after the title that is no comment,
      // wherever it stands: a calculation (|Job| 2 or 3, Cry 4) is asked
      // for no data file; its data code is the control code.
      {{"j"}, {}, {"title", "!Job Npr", "  -3   5   1"}, "j", "j", "", false, false},
      {{"j"}, {}, [] {
         std::vector<std::string> lines = {"title"};
         for (int k = 0; k < 14; ++k) lines.push_back("! a comment");
         lines.push_back("   2   5   1");
         return lines;
       }(), "j", "j", "", false, false},
      {{"j"}, {}, {"title", "   0   5   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0"}, "j", "j", "",
       false, false},
      {{"j", "y.dat"}, {"y.dat"}, {"title", "   3   5   1"}, "j", "j", "", false, false},
      // A job line that does not read: the run is taken to read a data
      // file (the dialog cancelled, the reader refuses the line).
      {{"j"}, {}, {"title", "!Job Npr", "abc", "  -3   5   1"}, "j", "j", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    next_case();
    for (const auto& f : c.files) write_file(dir / f, {"a title"});
    if (!c.control_lines.empty()) write_file(dir / (c.control_code + ".pcr"), c.control_lines);
    answer_stop_boxes();
    drv::answer_button("Error Message", 1, true);
    if (c.data_dialog) drv::answer_button("Select data file", gk::CommonCancel);
    then_exit();  // the run stops, the window stays
    EXPECT_NE(run(c.arguments), 0);  // the reader refuses the control file
    EXPECT_EQ(en::Control_Code, c.control_code);
    EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), c.data_code);
    EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), c.data_extension);
    EXPECT_EQ(en::Multi_Pattern_Run, c.multi_pattern);
    int dialogs = 0;
    for (const auto& p : drv::prompts()) dialogs += p.title == "Select data file";
    EXPECT_EQ(dialogs, c.data_dialog ? 1 : 0);
    for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
  }
  EXPECT_EQ(box_messages("Stop/Warning Box").size(), 1u);
}

TEST_F(Program, AControlFileThatCannotBeOpenedShowsItsBoxAndTheRunStops) {
  answer_stop_boxes();
  drv::answer_button("Error Message", 1, true);
  drv::answer_button("Select data file", gk::CommonCancel);
  then_exit();
  EXPECT_EQ(run({"x.pcr.bak"}), en::stop_failure_status);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"! Error opening the x.pcr.bak.pcr file !"}));
  EXPECT_EQ(box_messages("Stop/Warning Box"),
            (std::vector<std::string>{" => Error opening file: x.pcr.bak.pcr Unit: 1"}));
}

// A job whose data file is missing stops saying so; once the user has put
// the file there, Run runs the job it was given: the data file of the code
// looked for again under every extension, or the file named on the command
// line (never another one in its place, even when the code's file exists).
TEST_F(Program, RunAfterACorrectedInputRunsTheJobItWasGiven) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    bool code_data_present;  // silicon.dat there from the start
    std::string missing;     // the data file the user puts there
    std::string code;        // the data code the job keeps
  };
  const std::vector<Case> cases = {
      {"the code's data file", {"silicon"}, false, "silicon.dat", "silicon"},
      {"a data file named", {"silicon.pcr", "nosuch.dat"}, false, "nosuch.dat", "nosuch"},
      {"a data file named while the code's is there", {"silicon.pcr", "nosuch.dat"}, true, "nosuch.dat", "nosuch"},
  };
  const fs::path demo(WPX2K_DEMO_DIR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_case();
    fs::copy_file(demo / "silicon.pcr", dir / "silicon.pcr");
    if (c.code_data_present) fs::copy_file(demo / "silicon.dat", dir / "silicon.dat");
    answer_stop_boxes();
    drv::answer_button("Select data file", gk::CommonCancel, true);
    std::string stopped;
    drv::user_step([&] {
      stopped = drv::editor_text(en::Text_Window);
      EXPECT_TRUE(en::Run_Failed);
      EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), c.code);
      fs::copy_file(demo / "silicon.dat", dir / c.missing);
      drv::select_menu(en::command_run);
    });
    std::string screen;
    then_exit(&screen);
    // The status of the session still tells that one of its runs failed.
    EXPECT_EQ(run(c.arguments), en::stop_failure_status);
    const std::vector<std::string> boxes = box_messages("Stop/Warning Box");
    ASSERT_EQ(boxes.size(), 1u) << "the first run stops, the second does not";
    EXPECT_NE(boxes[0].find("CODEFIL=" + c.code), std::string::npos) << boxes[0];
    EXPECT_TRUE(has_line(screen_lines(stopped), " => Correct the input and choose Load (or Run) for the next run."));
    EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), c.code);
    EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), ".dat") << "the extension found, not the last one tried";
    const std::string after_stop = screen.substr(std::min(screen.size(), stopped.size()));
    EXPECT_TRUE(has_line(screen_lines(after_stop), " => Normal end, final calculations and writing...")) << after_stop;
    EXPECT_TRUE(has_line(screen_lines(after_stop), " => Pattern:   1  " + c.code));
    EXPECT_TRUE(fs::exists(dir / "silicon.prf"));
  }
}

TEST_F(Program, RunBeforeAnyLoadEndsWithTheOpenErrorBox) {
  answer_stop_boxes();
  drv::user_step([] { drv::select_menu(en::command_run); });
  then_exit();
  EXPECT_EQ(run({}), en::stop_failure_status);
  ASSERT_EQ(box_messages("Stop/Warning Box").size(), 1u);
  EXPECT_EQ(box_messages("Stop/Warning Box")[0], " => Error opening file: .pcr Unit: 1");
}

TEST_F(Program, SequentialJobsOfTheCommandLineHandTheRestOnAsCommandText) {
  answer_stop_boxes();
  then_exit();
  EXPECT_EQ(run({"cyc", "p1", "p2"}), en::stop_failure_status);
  EXPECT_TRUE(has_line(screen_lines(stop_screen), " =>  ==> Error in command line! cmd_line=p1 p2"));
  EXPECT_EQ(box_messages("Stop/Warning Box"), (std::vector<std::string>{"Pradex stopped!"}));
  EXPECT_FALSE(en::Multi_Pattern_Run);
  EXPECT_EQ(en::Sequential_Mode, 1);

  next_case();
  answer_stop_boxes();
  then_exit();
  EXPECT_EQ(run({"SEQ", "multi_pattern", "p1"}), en::stop_failure_status);
  EXPECT_TRUE(en::Multi_Pattern_Run);
}

// Only the keyword itself starts a sequential job: a control file whose
// code begins so is opened as any other.
TEST_F(Program, ACodeThatBeginsLikeTheSequentialKeywordIsAControlFile) {
  answer_stop_boxes();
  drv::answer_button("Error Message", 1, true);
  drv::answer_button("Select data file", gk::CommonCancel);
  then_exit();
  EXPECT_EQ(run({"sequence1"}), en::stop_failure_status);
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"! Error opening the sequence1.pcr file !"}));
  EXPECT_EQ(en::Sequential_Mode, 0);
}

TEST_F(Program, TheDemoRunsThroughTheWindowWithItsPlotAndEditPcrStartsTheEditor) {
  copy_demo("a b", "a b");
  std::string screen;
  int bitmap = 0;
  gk::Rgba_Image plot;
  drv::user_step([&] {
    bitmap = en::Live_Plot_Bitmap;
    const std::string file = (dir / "plot.png").string();
    if (drv::render_canvas_png(en::Plot_Window, file)) {
      std::string error;
      EXPECT_TRUE(drv::read_png(file, plot, error)) << error;
    }
    drv::select_menu(en::command_edit_pcr);
  });
  then_exit(&screen);
  EXPECT_EQ(run({"a b"}), 0);

  const auto lines = screen_lines(screen);
  EXPECT_TRUE(has_line(lines, " =>              (Multi_Pattern:  Linux-version)"));
  EXPECT_TRUE(has_text(lines, " => START Date:"));
  EXPECT_TRUE(has_line(lines, " => Reading control file *.PCR ..."));
  EXPECT_TRUE(has_text(lines, " => END   Date:"));
  EXPECT_TRUE(has_text(lines, "CPU Time:"));
  EXPECT_EQ(en::Control_Code, "a b");
  EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), ".dat");
  EXPECT_TRUE(fs::exists(dir / "a b.out"));

  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"morvet", "a b.pcr"}));
  EXPECT_EQ(drv::processes()[0].program, MORVET_PROGRAM) << "the editor found in its folder of the build tree";
  EXPECT_EQ(file_lines(dir / "home" / ".pradex_dir"), (std::vector<std::string>{dir.string() + "/", "a b"}));

  // The plot of the last cycle is in the window: observed points in red,
  // the calculated curve in black, the difference in blue, marks in green.
  EXPECT_NE(bitmap, 0);
  ASSERT_GT(plot.width, 0);
  int red = 0, black = 0, blue = 0, green = 0;
  for (std::size_t k = 0; k + 3 < plot.rgba.size(); k += 4) {
    const int r = plot.rgba[k], g = plot.rgba[k + 1], b = plot.rgba[k + 2];
    red += r == 255 && g == 0 && b == 0;
    black += r == 0 && g == 0 && b == 0;
    blue += r == 0 && g == 0 && b == 255;
    green += r == 0 && g == 128 && b == 0;
  }
  EXPECT_GT(red, 50);
  EXPECT_GT(black, 200);
  EXPECT_GT(blue, 200);
  EXPECT_GT(green, 10);
}

// The demo with its control file asking for the plot and the run-request
// file after each cycle (Ls2 = -4).
void demo_with_requests(const fs::path& pcr) {
  std::vector<std::string> lines = file_lines(pcr);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k)
    if (lines[k].starts_with("!Ipr Ppl Ioc")) lines[k + 1] = "   0   0   1   0   1   0  -4   0   0   1  10   0   0   0   0   0   0";
  write_file(pcr, lines);
}

TEST_F(Program, TheRunRequestFileFinishesOrStopsTheRun) {
  copy_demo("si", "si");
  demo_with_requests(dir / "si.pcr");
  write_file(dir / "pradex.tmp", {"PRADEX FINISH REQUIRED"});
  std::string screen;
  then_exit(&screen);
  EXPECT_EQ(run({"si"}), 0);
  EXPECT_TRUE(has_line(screen_lines(screen), " => Termination forced by user at cycle       1"));
  EXPECT_TRUE(has_text(screen_lines(screen), " => END   Date:"));
  // A run the user stopped says so, on the screen and in its listing, in
  // the place of a normal end.
  EXPECT_TRUE(has_text(screen_lines(screen), " => The run was stopped at the user's request after cycle 1"));
  EXPECT_FALSE(has_text(screen_lines(screen), " => Normal end"));
  EXPECT_TRUE(has_text(file_lines(dir / "si.out"), " => The run was stopped at the user's request after cycle 1"));

  next_case();
  copy_demo("si", "si");
  demo_with_requests(dir / "si.pcr");
  write_file(dir / "pradex.tmp", {"PRADEX STOP REQUIRED"});
  answer_stop_boxes();
  EXPECT_EQ(run({"si"}), en::stop_failure_status);
  EXPECT_EQ(box_messages("Stop/Warning Box"), (std::vector<std::string>{"PRADEX INTERRUPTED"}));
}

// The window opens whole on a screen of 1280 x 1024, as it stands after a
// run of the silicon demo: its frame within the screen.
TEST_F(Program, TheWindowOpensWholeOnAScreenOf1280By1024) {
  copy_demo("silicon", "silicon");
  std::vector<std::string> faults{"not looked at"};
  drv::user_step([&] {
    faults = drv::screen_faults();
    drv::select_menu(en::command_exit);
  });
  EXPECT_EQ(run({"silicon"}), 0);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace wpx2k_test
