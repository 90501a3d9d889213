// Program starts on the code: the command table with and without the file of
// the code, the refinement run with its data-file choice, the runs after it,
// and the failures the toolbar reports.
#include <chrono>
#include <thread>

#include "tpx_test_support.h"

namespace tpx_test {
namespace {

// One command with the file it looks for and the two expected command lines, with that file
// present and without it.
struct Start_Case {
  int command;
  std::string file;  // the file of the code the command takes
  Argv with_file;
  Argv without_file;
};

TEST_F(Tpx_Test, EveryProgramCommandStartsItsProgramOnTheCode) {
  // Programs that run in a console carry the prefix my-term -x in front, the others start
  // directly. For 40007, 40113 and 40115 both command lines are equal: these programs get no
  // argument even when a file is there. 40105 is listed twice because it accepts x.inp as well as
  // x.bin.
  const std::vector<Start_Case> cases{
      {40006, "x.red", {"/opt/px/gnorlen", "x.red"}, {"/opt/px/gnorlen"}},
      {40118, "x.sat", {"my-term", "-x", "/opt/px/dravik", "x.sat"}, {"my-term", "-x", "/opt/px/dravik"}},
      {40053, "x.flts", {"my-term", "-x", "/opt/px/fendral", "x.flts"}, {"my-term", "-x", "/opt/px/fendral"}},
      {40101, "x.qzf", {"/opt/px/gkelvra", "x.qzf"}, {"/opt/px/gkelvra"}},
      {40110, "x.smb", {"/opt/px/gquellin", "x.smb"}, {"/opt/px/gquellin"}},
      {40103, "x.pcr", {"/opt/px/morvet", "x.pcr"}, {"/opt/px/morvet"}},
      {40007, "x.pcr", {"/opt/px/sorvan"}, {"/opt/px/sorvan"}},
      {40105, "x.inp", {"/opt/px/gorvex", "x.inp"}, {"/opt/px/gorvex"}},
      {40105, "x.bin", {"/opt/px/gorvex", "x.bin"}, {"/opt/px/gorvex"}},
      {40102, "x.dic", {"my-term", "-x", "/opt/px/dicvol06", "x.dic"}, {"my-term", "-x", "/opt/px/dicvol06"}},
      {40008, "x.dic", {"my-term", "-x", "/opt/px/dicvol06", "x.dic"}, {"my-term", "-x", "/opt/px/dicvol06"}},
      {40109, "x.inp", {"my-term", "-x", "/opt/px/treor90", "x.inp"}, {"my-term", "-x", "/opt/px/treor90"}},
      {40067, "x.qzf", {"my-term", "-x", "/opt/px/semrikc", "x.qzf"}, {"my-term", "-x", "/opt/px/semrikc"}},
      {40069, "x.qzf", {"my-term", "-x", "/opt/px/semrikcon", "x.qzf"}, {"my-term", "-x", "/opt/px/semrikcon"}},
      {40108, "x.prf", {"/opt/px/vantor", "x.prf"}, {"/opt/px/vantor"}},
      {40111, "x.prf", {"/opt/px/vantor-2006", "x.prf"}, {"/opt/px/vantor-2006"}},
      {40107, "x.pxt", {"/opt/px/px_studio", "x.pxt"}, {"/opt/px/px_studio"}},
      {40113, "x.pcr", {"/opt/px/semrik"}, {"/opt/px/semrik"}},
      {40115, "x.pcr", {"/opt/px/zevvo"}, {"/opt/px/zevvo"}},
  };
  open_on_code();
  for (const Start_Case& c : cases) {
    for (bool present : {true, false}) {
      SCOPED_TRACE(std::to_string(c.command) + (present ? " with " : " without ") + c.file);
      // Empties the directory so that a file left by the previous case cannot be picked up. The
      // code x stays set in the toolbar, because it was opened once before the loop.
      for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
      if (present) touch(dir / c.file);
      drv::start();
      // Some commands report a missing file in an error box before they start the program. The
      // answer is prepared for both passes, whether or not a box comes.
      drv::answer_button("Error Message", 1, true);
      tpx::Toolbar_Command_Dispatch(c.command);
      ASSERT_EQ(drv::processes().size(), 1u);
      EXPECT_EQ(drv::processes()[0].argv, present ? c.with_file : c.without_file);
      EXPECT_EQ(drv::processes()[0].flags, 0);
    }
  }
  // With the code blank every command starts its program without argument.
  touch(dir / "x.red");
  tpx::state.code.clear();
  drv::start();
  tpx::Toolbar_Command_Dispatch(40006);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, Argv{"/opt/px/gnorlen"});
}

TEST_F(Tpx_Test, RefreshingCommandsRefreshTheFileMenu) {
  open_on_code();
  EXPECT_EQ(drv::menu_state(40037, gk::ItemEnabled), 0);
  // The file appears after the toolbar has opened, so the item can become enabled only through a
  // refresh made by the command.
  touch(dir / "x.red");
  tpx::Toolbar_Command_Dispatch(40006);
  EXPECT_EQ(drv::menu_state(40037, gk::ItemEnabled), 1);
  touch(dir / "x.smb");
  tpx::Toolbar_Command_Dispatch(40103);  // morvet does not refresh
  // x.smb exists by now, yet the item stays disabled, which shows that the menu was not read
  // again.
  EXPECT_EQ(drv::menu_state(40033, gk::ItemEnabled), 0);
}

TEST_F(Tpx_Test, ProgramNamesWithoutSuiteDirectoryAndWithBlanks) {
  // Without the variable the programs lose their directory, and argv holds the bare name gkelvra.
  unsetenv("PRADEX");
  touch(dir / "my run.qzf");
  // The path given on the command line sets both the working directory and the code. Its blank
  // belongs to the code, and further down the file name is passed as one argument.
  open_toolbar({(dir / "my run.qzf").string()});
  EXPECT_EQ(tpx::state.code, "my run");
  tpx::Toolbar_Command_Dispatch(40101);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (Argv{"gkelvra", "my run.qzf"}));
  // The name in argv and the program that is really started are recorded apart: argv keeps the
  // bare name while the program is the full path that was found.
  EXPECT_EQ(drv::processes()[0].program, GKELVRA_PROGRAM) << "gkelvra found in its folder of the build tree";
  EXPECT_EQ(drv::processes()[0].directory, dir.string());
}

TEST_F(Tpx_Test, ExternalProgramsAndQuotedPaths) {
  // The quotes hold a path with a blank together. They are removed before the start, and the blank
  // does not split the path into two arguments.
  write_file(settings_file(), {"  Tools Defined = \"/opt/t/run t\" Text= MyTool"});
  open_on_code();
  tpx::Toolbar_Command_Dispatch(tpx::command_external_1);
  tpx::Toolbar_Command_Dispatch(tpx::command_external_2);  // not defined: nothing
  EXPECT_EQ(started(), (std::vector<Argv>{{"/opt/t/run t"}}));
  // An empty program name gives an empty vector, even though an argument was passed.
  EXPECT_EQ(tpx::Launch_Vector("", {"a"}, false, tpx::Program_Kind::suite), Argv{});
}

TEST_F(Tpx_Test, NewerEditorBuildIsLookedForInTheSuiteDirectory) {
  open_on_code();
  tpx::Toolbar_Command_Dispatch(tpx::command_nmorvet);
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_EQ(box_messages("Information Message"),
            std::vector<std::string>{"Sorry, this version of Morvet is not implemented yet!"});
  tpx::Toolbar_Command_Dispatch(tpx::command_help_button);
  // The box of the first command is still in the record, so the newest one is taken from the end.
  EXPECT_EQ(box_messages("Information Message").back(), "Sorry, It is under construction!");
}

TEST_F(Tpx_Test, AStartThatFailsOrEndsBadlyIsReported) {
  open_on_code();
  // Makes the next start fail. The program name in the box is then the one clue for the user, so
  // the test looks for the full path in it.
  drv::script_start_failure();
  tpx::Toolbar_Command_Dispatch(40007);
  ASSERT_EQ(box_messages("Error Message").size(), 1u);
  EXPECT_NE(box_messages("Error Message")[0].find("/opt/px/sorvan"), std::string::npos);

  // The control file and x.dat together let the engine run without the data-file picker, and x.prf
  // gives the run after it something to open.
  write_file(dir / "x.pcr", {"title"});
  touch(dir / "x.dat");
  touch(dir / "x.prf");
  tpx::settings.run_vantor = true;
  // The scripted engine ends with the status 1 and these lines of output. The box repeats them
  // after its own first line and drops the last line break.
  drv::script_start(1, " => Error reading the control file x.pcr, line 2\n Program interrupted\n");
  tpx::Toolbar_Command_Dispatch(tpx::command_engine);
  // Two boxes in total: the failed start from above and the bad end of the engine.
  ASSERT_EQ(box_messages("Error Message").size(), 2u);
  EXPECT_EQ(box_messages("Error Message")[1],
            "The program /opt/px/wpx2k ended with the status 1:\n => Error reading the control file x.pcr, line 2\n"
            " Program interrupted")
      << "the engine's own last lines tell why";
  // The run after the engine follows all the same.
  EXPECT_EQ(started().back(), (Argv{"/opt/px/vantor", "x.prf"}));
}

// A console program starts in the terminal the desktop has: the prefix's
// own when it is installed, else (for the default prefix) the desktop's
// x-terminal-emulator or the first of the usual ones; without one, a box
// says which is missing and nothing starts.
TEST_F(Tpx_Test, ConsoleProgramsStartInTheTerminalTheDesktopHas) {
  // One desktop: the console prefix in the settings, the terminals installed on it, and either the
  // expected command line or the expected box.
  struct Case {
    std::string what;
    std::string prefix;
    std::vector<std::string> installed;  // programs of the search path
    Argv argv;                           // empty: nothing started
    std::string box;                     // part of the error box
  };
  // The fallback keeps the option that belongs to the terminal: gnome-terminal gets -- where xterm
  // and x-terminal-emulator get -e. It applies to the default prefix alone. In the last case xterm
  // is installed, but my-term is what the user asked for, so a box names it and nothing starts.
  const Case cases[] = {
      {"the default's xterm", "xterm -e", {"xterm", "konsole"}, {"xterm", "-e", "/opt/px/dravik", "x.sat"}, ""},
      {"the desktop's choice first", "xterm -e", {"konsole", "x-terminal-emulator"},
       {"x-terminal-emulator", "-e", "/opt/px/dravik", "x.sat"}, ""},
      {"a usual one with its option", "xterm -e", {"gnome-terminal"}, {"gnome-terminal", "--", "/opt/px/dravik", "x.sat"},
       ""},
      {"no terminal at all", "xterm -e", {}, {},
       "The console program dravik cannot be started: no terminal is installed (x-terminal-emulator, gnome-terminal, "
       "konsole, xfce4-terminal, mate-terminal, terminator, alacritty or xterm): install one or set the prefix for "
       "console programs in the Settings"},
      {"the user's own terminal", "my-term -x", {"my-term", "xterm"}, {"my-term", "-x", "/opt/px/dravik", "x.sat"}, ""},
      {"the user's own terminal missing", "my-term -x", {"xterm"}, {},
       "The console program dravik cannot be started: the terminal my-term of the console prefix \"my-term -x\" is "
       "not installed: install it or set the prefix for console programs in the Settings"},
  };
  touch(dir / "x.sat");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder per case, because a terminal installed for an earlier case would otherwise
    // still be found.
    const fs::path folder = root / ("path" + std::to_string(++n));
    fs::create_directories(folder);
    for (const auto& program : c.installed) install_program(folder, program);
    // PATH holds this one folder, so terminals installed on the machine that runs the tests cannot
    // change the result.
    setenv("PATH", folder.c_str(), 1);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    // Written before the toolbar opens, as the prefix is read from the settings at that point.
    write_file(settings_file(), {"  Prefix = " + c.prefix});
    open_on_code();
    tpx::Toolbar_Command_Dispatch(40118);
    EXPECT_EQ(started(), c.argv.empty() ? std::vector<Argv>{} : std::vector<Argv>{c.argv});
    const auto boxes = box_messages("Error Message");
    if (c.box.empty())
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    else
      EXPECT_EQ(boxes, std::vector<std::string>{c.box});
  }
}

// ---- the refinement run

struct Engine_Case {
  // One refinement run: the files present, the choice of engine, and the command line that must
  // follow. A blank picked means that the run has to manage without the data-file picker.
  std::string name;
  std::vector<std::string> pcr;  // lines of x.pcr; empty: no control file
  bool data_file;                // x.dat present
  bool console;
  std::string picked;            // answer of the data-file picker; blank: none shown
  Argv argv;
  int flags;
};

TEST_F(Tpx_Test, RefinementRunTable) {
  const std::vector<std::string> three{"title", "line 2", "line 3"};
  // With x.dat present, or with a control file that needs no single data file, no picker comes.
  // The latter is told by NPATT in the title or by a job number such as -2 under the job line; a
  // job of 1, or abc where the number should stand, leads to the picker. The console engine also
  // takes a data name and lprompt: the data name is x again, or run1.xy once that was chosen.
  const std::vector<Engine_Case> cases{
      {"data file", three, true, false, "", {"/opt/px/wpx2k", "x"}, 2},
      {"console", three, true, true, "", {"my-term", "-x", "/opt/px/px2k", "x", "x", "lprompt"}, 2},
      {"chosen", three, false, false, "run1.xy", {"/opt/px/wpx2k", "x", "run1.xy"}, 2},
      {"chosen console", three, false, true, "run1.xy",
       {"my-term", "-x", "/opt/px/px2k", "x", "run1.xy", "lprompt"}, 2},
      {"NPATT", {"title NPATT 2", "a", "b", "c", "d", "e"}, false, false, "", {"/opt/px/wpx2k", "x"}, 2},
      {"job -2", {"title", "!Job Npr", "-2 5 1", "d", "e", "f"}, false, false, "", {"/opt/px/wpx2k", "x"}, 2},
      {"job 1", {"title", "!Job Npr", "1 5 1", "d", "e", "f"}, false, false, "run1.xy",
       {"/opt/px/wpx2k", "x", "run1.xy"}, 2},
      {"job no integer", {"title", "!Job Npr", "abc", "d", "e", "f"}, false, false, "run1.xy",
       {"/opt/px/wpx2k", "x", "run1.xy"}, 2},
      {"no control file", {}, true, false, "", {"/opt/px/wpx2k"}, 0},
  };
  for (const Engine_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Control and data files of the previous case would decide whether the picker appears, so the
    // directory is emptied first.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    if (!c.pcr.empty()) write_file(dir / "x.pcr", c.pcr);
    if (c.data_file) touch(dir / "x.dat");
    if (!c.picked.empty()) touch(dir / c.picked);
    // The cases open the toolbar again in the same process, so the state kept from the previous
    // round, such as the chosen data file, has to go first.
    tpx::Reset_Toolbar();
    open_on_code();
    // Set after opening, since opening reads the settings. Both values are set because the flag
    // and the engine name belong together, and the dialog that changes them as a pair is not used
    // here.
    tpx::settings.console_engine = c.console;
    tpx::settings.engine = c.console ? "px2k" : "wpx2k";
    drv::start();
    // Prepared after the new record begins and before the command, which does not return until its
    // picker has been answered.
    if (!c.picked.empty()) drv::answer_file("Select data file", (dir / c.picked).string());
    tpx::Toolbar_Command_Dispatch(tpx::command_engine);
    EXPECT_TRUE(drv::failures().empty()) << (drv::failures().empty() ? "" : drv::failures()[0]);
    ASSERT_EQ(drv::processes().size(), 1u);
    EXPECT_EQ(drv::processes()[0].argv, c.argv);
    EXPECT_EQ(drv::processes()[0].flags, c.flags);
    if (!c.picked.empty()) {
      // Exactly one prompt: the picker may neither be repeated nor be joined by another box.
      ASSERT_EQ(drv::prompts().size(), 1u);
      EXPECT_EQ(drv::prompts()[0].filter, "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|");
      // The name is kept without its directory, in the form in which the engine gets it as an
      // argument.
      EXPECT_EQ(tpx::state.data_file, c.picked);
    }
    if (c.pcr.empty()) {
      // Without x.pcr the code is cleared, which is why the engine in that case starts without an
      // argument.
      EXPECT_EQ(tpx::state.code, "");
    }
  }
}

TEST_F(Tpx_Test, CancelledDataFilePickerStartsNothing) {
  write_file(dir / "x.pcr", {"title"});
  open_on_code();
  drv::answer_button("Select data file", gk::CommonCancel);
  // Created after the toolbar opened. If the command went on past the cancelled picker and
  // refreshed the menu, item 40037 would become enabled.
  touch(dir / "x.red");
  tpx::Toolbar_Command_Dispatch(tpx::command_engine);
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_EQ(drv::menu_state(40037, gk::ItemEnabled), 0);  // not refreshed
}

TEST_F(Tpx_Test, RunsAfterTheEngineInOrder) {
  write_file(dir / "x.pcr", {"title"});
  // x.int serves as the data file, so no picker interrupts the run. The profile and the px_studio
  // file exist only under the numbered names x_1.prf and x1.pxt, so the runs after the engine must
  // find those when x.prf and x.pxt are missing.
  for (const char* name : {"x.int", "x.inp", "x_1.prf", "x1.pxt", "x.vesta", "x.cif"}) touch(dir / name);
  write_file(settings_file(), {"r_fourier", "r_w2006", "r_win", "r_pxt", "r_vesta", "  VESTA = /opt/v/vesta"});
  open_on_code();
  tpx::Toolbar_Command_Dispatch(tpx::command_engine);
  // The order matters as much as the programs: the engine comes first, because the runs after it
  // open files that a refinement writes.
  EXPECT_EQ(started(), (std::vector<Argv>{{"/opt/px/wpx2k", "x"},
                                          {"/opt/px/fourier", "x.inp"},
                                          {"/opt/px/vantor-2006", "x_1.prf"},
                                          {"/opt/px/vantor", "x_1.prf"},
                                          {"/opt/px/px_studio", "x1.pxt"},
                                          {"/opt/v/vesta", "x.vesta"}}));
  EXPECT_EQ(drv::processes()[1].flags, 3);
  EXPECT_TRUE(drv::prompts().empty());

  // None of the files: nothing more starts, no box.
  for (const char* name : {"x.inp", "x_1.prf", "x1.pxt", "x.vesta", "x.cif"}) fs::remove(dir / name);
  drv::start();
  tpx::Toolbar_Command_Dispatch(tpx::command_engine);
  EXPECT_EQ(started(), (std::vector<Argv>{{"/opt/px/wpx2k", "x"}}));
  EXPECT_TRUE(drv::prompts().empty());

  // The menu commands say what is missing and start without argument.
  drv::start();
  drv::answer_button("Error Message", 1, true);
  tpx::Toolbar_Command_Dispatch(tpx::command_vantor);
  tpx::Toolbar_Command_Dispatch(tpx::command_vantor_2006);
  tpx::Toolbar_Command_Dispatch(tpx::command_px_studio);
  tpx::Toolbar_Command_Dispatch(tpx::command_vesta);
  // Four commands but two boxes: px_studio and VESTA start without a file and say nothing about
  // it. A missing file is an error in the menu commands for Vantor, while the run after the engine
  // passes over it in silence.
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Sorry, good file for Vantor not found!",
                                                                      "Sorry, good file for Vantor-2006 not found!"}));
  EXPECT_EQ(started(), (std::vector<Argv>{{"/opt/px/vantor"}, {"/opt/px/vantor-2006"}, {"/opt/px/px_studio"},
                                          {"/opt/v/vesta"}}));
}

TEST_F(Tpx_Test, AfterARunWithNoRunAfterSettingOnlyTheFileMenuIsRefreshed) {
  write_file(dir / "x.pcr", {"title"});
  touch(dir / "x.dat");
  open_on_code();
  // Added after opening, so the enabled item at the end proves a refresh even though no further
  // program was started.
  touch(dir / "x.red");
  tpx::Toolbar_Command_Dispatch(tpx::command_engine);
  EXPECT_EQ(started().size(), 1u);
  EXPECT_EQ(drv::menu_state(40037, gk::ItemEnabled), 1);
}

TEST_F(Tpx_Test, WhileTheEngineRunsNoCommandIsCarriedOut) {
  // A stand-in engine that sleeps briefly, really started.
  const fs::path suite = root / "suite";
  fs::create_directories(suite);
  write_file(suite / "wpx2k", {"#!/bin/sh", "sleep 0.5", "echo done > engine_done"});
  // A file written by the test is not executable by itself, and the real start below needs that
  // permission.
  fs::permissions(suite / "wpx2k", fs::perms::owner_all);
  setenv("PRADEX", suite.c_str(), 1);
  write_file(dir / "x.pcr", {"title"});
  touch(dir / "x.dat");
  open_on_code();
  // From here on programs are really started and not just recorded.
  drv::run_processes(true);
  // The user's Exit is queued; the waited engine holds the loop until it ends.
  drv::select_menu(tpx::command_exit);
  tpx::Toolbar_Command_Dispatch(tpx::command_engine);
  // The mark is there as soon as the dispatch returns, so the command waited for the engine. The
  // Exit queued earlier is still pending at this point.
  EXPECT_TRUE(fs::exists(dir / "engine_done"));
  EXPECT_FALSE(tpx::state.exit_flag);
  // Serving the queue now carries out the Exit. It returns false because the toolbar's loop is to
  // end, in contrast to closing the editor window, where it returns true.
  EXPECT_FALSE(serve_queued());
  EXPECT_TRUE(tpx::state.exit_flag);
}

// A real start: the kit's argument recorder as the editor and as external
// program 1 gets a file name with a blank and quotes as one argument.
#ifdef TPX_ARGV_RECORDER
TEST_F(Tpx_Test, ARealStartPassesAFileNameAsOneArgument) {
  // A blank and both kinds of quotes: a command line put together as one string and split again
  // would break this name somewhere.
  const std::string name = "a b'c\"d.pcr";
  write_file(settings_file(), {std::string("  Editor = ") + TPX_ARGV_RECORDER,
                               std::string("  Tools Defined = ") + TPX_ARGV_RECORDER + " Text= Rec"});
  write_file(dir / name, {"old text"});
  open_on_code(name);
  EXPECT_EQ(tpx::state.current_file, name);
  drv::run_processes(true);
  tpx::Toolbar_Command_Dispatch(tpx::command_editor);
  // The recorder writes the arguments after its first into the file its first
  // names: the file of that exact name is emptied, and no other file appears.
  for (int i = 0; i < 100 && fs::file_size(dir / name) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The editor is not waited for, so the loop above polls for up to 100 times 50 ms, about five
  // seconds. The recorder gets no argument after the file name and has nothing to write, so the
  // old text gives way to an empty file.
  EXPECT_EQ(fs::file_size(dir / name), 0u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  // If the name were split at its blank, the recorder would have created another file, such as one
  // named a, and the count would be 2.
  EXPECT_EQ(files, 1);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (Argv{TPX_ARGV_RECORDER, name}));
  tpx::Toolbar_Command_Dispatch(tpx::command_external_1);
  // The external program gets no file name although a current file is set.
  EXPECT_EQ(drv::processes().back().argv, Argv{TPX_ARGV_RECORDER});
  EXPECT_TRUE(box_messages("Error Message").empty());
}
#endif

}  // namespace
}  // namespace tpx_test
