// The sequential mode: the command texts, a series of the demo refined over
// numbered copies of its pattern with the log, the screen's Chi2 lines and
// the kept outputs, the numbering of the files, the dialog and its cancel.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "shifted_pattern_text.h"
#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

using Sequential = Windowed_Test;

// The parser is called directly, without a window or a run, because a well-formed text only fills
// the series record and program-wide settings.
TEST_F(Sequential, CommandTextsGiveCodesNumbersOptionsCountAndTemperatureFile) {
  struct Case {
    std::string text;
    std::string series_code, extension;
    int first, last;
    std::array<bool, 5> options;  // PRF, HKL, MIC/STR/SIZ, DIS, CALC
    int numfile;
    std::string temperature_file;
  };
  // The five option characters may stand together or apart and in either case. A first number
  // above the last is accepted as it stands (20 5), and blanks before or between words are
  // skipped. Only a dot in the file name starts an extension: cu.xy gives "cu" and ".xy", while
  // d.v1/cu keeps its directory dot and the default .dat.
  const Case cases[] = {
      {"a b 1 5 yynny", "b", ".dat", 1, 5, {true, true, false, false, true}, 0, ""},
      {"a b 1 5 y y n n y", "b", ".dat", 1, 5, {true, true, false, false, true}, 0, ""},
      {"a b 1 5 YyNnY", "b", ".dat", 1, 5, {true, true, false, false, true}, 0, ""},
      {"a b 1 5 nnnnn 100", "b", ".dat", 1, 5, {}, 100, ""},
      {"a b 20 5", "b", ".dat", 20, 5, {}, 0, ""},
      {"a cu.xy 1 2 nnnny -temp  temps.dat", "cu", ".xy", 1, 2, {false, false, false, false, true}, 0, "temps.dat"},
      {"a b 1 5 y n n n n y -temp temps.dat", "b", ".dat", 1, 5, {true, false, false, false, false}, 0, "temps.dat"},
      {"  a  d.v1/cu 1 2", "d.v1/cu", ".dat", 1, 2, {}, 0, ""},
  };
  for (const auto& c : cases) {
    // Part of the result lands in program-wide data, which would carry over between cases: the
    // count 100 of the fourth text would otherwise still stand in Numfile when the fifth expects
    // 0.
    reset_program_data();
    en::Sequential_Series_Type s;
    en::Read_Windowed_Command_Text(c.text, s);
    EXPECT_EQ(en::Control_Code, "a") << c.text;
    EXPECT_EQ(s.Series_Code, c.series_code) << c.text;
    EXPECT_EQ(s.Extension, c.extension) << c.text;
    EXPECT_EQ(s.First, c.first) << c.text;
    EXPECT_EQ(s.Last, c.last) << c.text;
    // The fifth option is not a member of the series but the program-wide Save_Calc_Files, so the
    // five flags are gathered here in the order of the table's column.
    const std::array<bool, 5> options = {s.Keep_Prf_Files, s.Keep_Hkl_Files, s.Keep_Mic_Files, s.Keep_Dis_Files,
                                         en::Save_Calc_Files};
    EXPECT_EQ(options, c.options) << c.text;
    EXPECT_EQ(en::Numfile, c.numfile) << c.text;
    EXPECT_EQ(en::Use_Temperature_File, !c.temperature_file.empty()) << c.text;
    EXPECT_EQ(en::Temperature_File_Name, c.temperature_file) << c.text;
  }
}

TEST_F(Sequential, AMalformedCommandTextEndsTheProgram) {
  // Windowed_Main does not run here, so the test opens the windows itself. While Text_Window is
  // not open, Append_Screen_Text drops its text and the error line checked below would be lost.
  gk::WindowOpen(0, -1, -1, 400, 300, 0, "Pradex Program");
  gk::WindowOpenChild(en::Text_Window, 0, -1, -1, 400, 200, "text");
  gk::WEditFile("", 8388652, 4);
  drv::answer_button("Stop/Warning Box", 1, true);
  // In turn: no data code, no numbers, a first number that is not an integer, and a missing last
  // number.
  for (const std::string text : {"a", "a b", "a b x 5", "a b 1"}) {
    en::Sequential_Series_Type s;
    bool ended = false;
    // The stop box ends the program by throwing Program_Stop; catching it here lets the loop go on
    // to the next text.
    try {
      en::Read_Windowed_Command_Text(text, s);
    } catch (const en::Program_Stop&) {
      ended = true;
    }
    EXPECT_TRUE(ended) << text;
    // The screen keeps the lines of the earlier texts too, so the command text at the end of the
    // line ties the match to this case. The first arrow comes from the screen writer, the second
    // belongs to the message.
    EXPECT_TRUE(has_line(screen_lines(drv::editor_text(en::Text_Window)),
                         " =>  ==> Error in command line! cmd_line=" + text))
        << text;
  }
  EXPECT_EQ(box_messages("Stop/Warning Box"), std::vector<std::string>(4, "Pradex stopped!"));
}

TEST_F(Sequential, ASeriesRefinesEachFileWithItsLogChi2LinesAndKeptOutputs) {
  // The control file is si.pcr and the first pattern si1.dat. The other two numbers get the same
  // pattern, so three runs can succeed without further data.
  copy_demo("si", "si1");
  for (const char* copy : {"si2.dat", "si3.dat"}) fs::copy_file(dir / "si1.dat", dir / copy);
  const std::string start = file_text(dir / "si.pcr");
  std::string screen;
  // Exit has to be scripted before run(), which returns only after the menu's Exit. The step
  // writes through the pointer, so `screen` must outlive the run.
  then_exit(&screen);
  // The series runs downwards from 3 to 1, and of the five options only the first, the PRF files,
  // is on.
  EXPECT_EQ(run({"seq", "si", "si", "3", "1", "ynnnn"}), 0);

  const auto lines = screen_lines(screen);
  std::vector<std::string> chi2_lines;
  for (const auto& l : lines)
    if (l.find("## Pradex processing") != std::string::npos) chi2_lines.push_back(l);
  ASSERT_EQ(chi2_lines.size(), 3u);
  const char* files[] = {"si3.dat", "si2.dat", "si1.dat"};
  for (std::size_t k = 0; k < 3; ++k) {
    // The screen writer's arrow, then the file from column 6 and the Chi2
    // from column 60 in E12.3.
    ASSERT_TRUE(chi2_lines[k].starts_with(" =>")) << k;
    // Without the three characters of the arrow, index 0 of `body` is column 1 of the written
    // line.
    const std::string body = chi2_lines[k].substr(3);
    // The 34 characters are 27 of blanks and fixed text and 7 of the file name.
    EXPECT_EQ(body.substr(0, 5 + 22 + 7), "      ## Pradex processing " + std::string(files[k]).substr(0, 2) +
                                              std::string(files[k]).substr(2))
        << body;
    EXPECT_EQ(body.substr(59, 9), ": Chi2 = ") << body;
    // 59 columns, the 9 characters of ": Chi2 = " and a number 12 wide make a line of 80. This
    // must hold before the substr below looks inside the number.
    ASSERT_EQ(body.size(), 59u + 9 + 12) << body;
    // In E12.3 the exponent fills the last four places, as in "   0.123E+01", so the E is at
    // offset 8 of the number. A nonzero Chi2 below 0.1 would show E- and fail.
    EXPECT_EQ(body.substr(59 + 9 + 8, 2), "E+") << body;
  }
  EXPECT_TRUE(has_text(lines, "M U L T I -- P A T T E R N"));
  EXPECT_TRUE(has_text(lines, "Sequential Mode"));
  EXPECT_TRUE(has_line(lines, "  Command line: si si 3 1 ynnnn") || has_line(lines, " =>  Command line: si si 3 1 ynnnn"));
  EXPECT_TRUE(has_line(lines, " => Number of processed files:       3"));
  EXPECT_TRUE(has_line(lines, " => Normal end...Details in si.log file"));
  EXPECT_FALSE(has_text(lines, "Reading control file"));  // the runs' messages went to the log

  const auto log = file_lines(dir / "si.log");
  // The heading is read by fixed index below, so a shorter log has to end the test here instead of
  // being read past its end.
  ASSERT_GT(log.size(), 17u);
  EXPECT_EQ(log[2], "        " + std::string(58, '*'));
  EXPECT_EQ(log[3], en::Program_Line(8));
  EXPECT_EQ(log[5], "           Rietveld, Profile Matching & Integrated Intensity");
  EXPECT_EQ(log[7], "             (Multi_Pattern: Windows-version - Sequential mode)");
  EXPECT_EQ(log[9], "                     L O G   F I L E");
  EXPECT_EQ(log[12], " => Analysis of data files of code: si");
  EXPECT_EQ(log[13], "    between  numbers    3 and    1");
  EXPECT_EQ(log[14], " => The code of the starting *.pcr file is:si");
  EXPECT_TRUE(has_line(log, " => Reading control file *.PCR ..."));
  // Only lines of exactly 80 dashes count; the number expected equals that of the runs.
  int dashes = 0;
  for (const auto& l : log) dashes += l == std::string(80, '-');
  EXPECT_EQ(dashes, 3);

  // The saved copy must equal the control file as it was before the first run, byte for byte.
  EXPECT_EQ(file_text(dir / "si_init_save.pcr"), start);
  EXPECT_FALSE(fs::exists(dir / "si.out"));
  EXPECT_FALSE(fs::exists(dir / "si.sum"));
  for (const char* kept : {"si1.prf", "si2.prf", "si3.prf"}) EXPECT_TRUE(fs::exists(dir / kept)) << kept;
  EXPECT_FALSE(fs::exists(dir / "si1_1.hkl"));
}

// The numbers of the series are written as the first file that exists
// writes them; every number of the series is a run, and the files that do
// not exist (data2.dat to data9.dat of a series 1 to 10 that holds data1.dat
// and data10.dat) are runs that failed, without Chi2, the series ending
// with status 1.
TEST_F(Sequential, NumbersAreWrittenPlainlyOrWithTheWidthTheSmallestFileHas) {
  struct Case {
    // The files put on disk, which may be fewer than the numbers of the series.
    std::vector<std::string> files;
    std::string text;
    // The names expected on the screen in order, including those of the failed runs.
    std::vector<std::string> processed;
    std::vector<std::string> failed;
  };
  const Case cases[] = {
      {{"data1.dat", "data10.dat"},
       "si data 1 10",
       {"data1.dat", "data2.dat", "data3.dat", "data4.dat", "data5.dat", "data6.dat", "data7.dat", "data8.dat",
        "data9.dat", "data10.dat"},
       {"data2.dat", "data3.dat", "data4.dat", "data5.dat", "data6.dat", "data7.dat", "data8.dat", "data9.dat"}},
      {{"data0001.dat", "data0002.dat"}, "si data 1 2", {"data0001.dat", "data0002.dat"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without the emptied directory, data1.dat of the first case would still be there for number 1
    // of the second, which must find data0001.dat.
    next_case();
    copy_demo("si", "si");
    for (const auto& f : c.files) fs::copy_file(dir / "si.dat", dir / f);
    std::string screen;
    then_exit(&screen);
    std::vector<std::string> arguments = {"seq"};
    // Cuts the text at its blanks. For "si data 1 2", `at` takes the values 0, 3, 8 and 10; the
    // last find gives npos, so the rest "2" is the final word and `at` becomes npos to end the
    // loop. Two blanks in a row would give an empty word.
    for (std::size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 1) {
      next = c.text.find(' ', at);
      arguments.push_back(c.text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    }
    EXPECT_EQ(run(arguments), c.failed.empty() ? 0 : 1);
    std::vector<std::string> processed, without_chi2;
    for (const auto& l : screen_lines(screen))
      if (const std::size_t at = l.find("## Pradex processing "); at != std::string::npos) {
        // The marker is 21 characters long; the name follows it up to the next colon, padded with
        // blanks that the next line removes.
        std::string name = l.substr(at + 21, l.find(':', at + 21) - at - 21);
        name.erase(name.find_last_not_of(' ') + 1);
        processed.push_back(name);
        if (l.ends_with(": no Chi2")) without_chi2.push_back(name);
      }
    EXPECT_EQ(processed, c.processed);
    EXPECT_EQ(without_chi2, c.failed);
  }
}

TEST_F(Sequential, NoNameThatFitsStopsTheSeriesBeforeAnyRun) {
  copy_demo("si", "si");
  drv::answer_button("Error Message", 1, true);
  std::string screen;
  then_exit(&screen);
  // The status is 0 because a naming error ends the series with a box and not with a failed run;
  // the program then goes on to Exit.
  EXPECT_EQ(run({"seq", "si", "zz", "15", "20"}), 0);
  const auto lines = screen_lines(screen);
  EXPECT_TRUE(has_line(lines, " =>  Command line: si zz 15 20"));
  EXPECT_TRUE(has_line(lines, " =>  Initial file name: zz15.dat"));
  // The file of the first number is simply not there: the box says so and
  // names it.
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"Abnormal end... data file not found: zz15.dat in " + dir.string() +
                                      " (nor with its number filled with zeros to 2 ... 8 digits)"}));
  EXPECT_FALSE(fs::exists(dir / "si.out"));
}

TEST_F(Sequential, TheDialogStartsASeriesAndASecondRunAsksAgain) {
  copy_demo("si", "si7");
  const std::string start = file_text(dir / "si.pcr");
  std::string browsed;
  // Browse first: the chosen control file, cut before its extension, fills
  // the field; then the rest of the settings and OK.
  drv::answer("Pradex Sequential Options", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(1002); });
  drv::answer_file("Select PCR file", (dir / "si.pcr").string());
  // Answers with the same title are used in order, so this one meets the dialog as it returns from
  // Browse. The field is read before it is overwritten, to capture what Browse put there.
  drv::answer("Pradex Sequential Options", [&](const drv::Prompt_Info&) {
    gk::WDialogGetString(1007, browsed);
    gk::WDialogPutString(1007, "si");
    gk::WDialogPutString(1009, "si");
    gk::WDialogPutString(1011, "dat");
    // Equal first and last numbers make a series of one file, si7.dat.
    gk::WDialogPutInteger(1014, 7);
    gk::WDialogPutInteger(1015, 7);
    gk::WDialogPutCheckBox(1017, 1);
    return drv::Prompt_Reply(gk::IdOk);
  });
  // The third answer is for the dialog that Run opens: the settings of the finished series do not
  // spare the user the question.
  drv::answer_button("Pradex Sequential Options", gk::IdCancel);
  // The mode must be chosen first, since Load opens the sequential dialog only in that mode. Load
  // also starts the series itself.
  drv::user_step([] { drv::select_menu(en::command_sequential); });
  drv::user_step([] { drv::select_menu(en::command_load); });
  drv::user_step([] { drv::select_menu(en::command_run); });
  std::string screen;
  then_exit(&screen);
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(browsed, (dir / "si").string());
  EXPECT_EQ(drv::menu_state(en::command_sequential, gk::ItemChecked), 1);
  EXPECT_EQ(drv::menu_state(en::command_normal, gk::ItemChecked), 0);
  const auto lines = screen_lines(screen);
  EXPECT_TRUE(has_text(lines, "## Pradex processing si7.dat"));
  EXPECT_TRUE(has_line(lines, " =>  Sequential run of Pradex cancelled!"));
  EXPECT_TRUE(fs::exists(dir / "si7.prf"));
  EXPECT_EQ(file_text(dir / "si_init_save.pcr"), start);
}

// The dialog's control file chosen in another directory: the series' data
// files are looked up beside it, and a series whose first file is not there
// is named in the box that says so.
TEST_F(Sequential, TheDialogFindsTheSeriesBesideTheChosenControlFile) {
  // The current directory stays `dir`, one level up, so the series can only be found through the
  // directory of the chosen control file.
  fs::create_directories(dir / "work");
  const fs::path demo(WPX2K_DEMO_DIR);
  fs::copy_file(demo / "silicon.pcr", dir / "work" / "si.pcr");
  fs::copy_file(demo / "silicon.dat", dir / "work" / "si7.dat");
  // The inner lambda holds its own copy of the code because it runs inside run(), long after the
  // loop variable is gone. It leaves field 1007 alone, so the path set by Browse stays in force.
  const auto fill = [](const std::string& data_code) {
    return [data_code](const drv::Prompt_Info&) {
      gk::WDialogPutString(1009, data_code);
      gk::WDialogPutInteger(1014, 7);
      gk::WDialogPutInteger(1015, 7);
      gk::WDialogPutCheckBox(1017, 1);
      return drv::Prompt_Reply(gk::IdOk);
    };
  };
  // Each round queues Browse, the file choice and the filled dialog for one of the two Loads
  // below: "si" finds its data file, "zz" does not.
  for (const std::string data_code : {"si", "zz"}) {
    drv::answer("Pradex Sequential Options", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(1002); });
    drv::answer_file("Select PCR file", (dir / "work" / "si.pcr").string());
    drv::answer("Pradex Sequential Options", fill(data_code));
  }
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] { drv::select_menu(en::command_sequential); });
  drv::user_step([] { drv::select_menu(en::command_load); });
  drv::user_step([] { drv::select_menu(en::command_load); });
  std::string screen;
  then_exit(&screen);
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(has_text(screen_lines(screen), "## Pradex processing si7.dat"));
  // A Chi2 the run computed, not 0.
  for (const auto& l : screen_lines(screen))
    if (l.find("## Pradex processing si7.dat") != std::string::npos && l.find("Chi2 = ") != std::string::npos) {
      const double chi2 = std::stod(l.substr(l.find("Chi2 = ") + 7));
      EXPECT_GT(chi2, 0.8) << l;
      EXPECT_LT(chi2, 1.3) << l;
    }
  // The outputs and the log are written beside the control file too, not in the current directory.
  EXPECT_TRUE(fs::exists(dir / "work" / "si7.prf"));
  EXPECT_TRUE(fs::exists(dir / "work" / "si.log"));
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"Abnormal end... data file not found: zz7.dat in " + (dir / "work").string() +
                                      " (nor with its number filled with zeros to 2 ... 8 digits)"}));
}

// Stop during a series finishes the run of its file and ends the series
// before the next one; the summary still names every run that did not end
// normally before the stop, and the status agrees with it.
TEST_F(Sequential, StopEndsTheSeriesAfterTheRunOfItsFile) {
  struct Case {
    const char* what;
    std::vector<double> shifts;  // of the files si7, si8, ... (-0.8: the run diverges)
    std::size_t stop_in;         // the run (from 0) during which Stop is chosen
    std::string last_line;
    int status;
  };
  // A stop alone leaves the status at 0 although si8.dat is never run. In the second case si7.dat
  // has already failed, so the stop in the run of si8.dat gives 1 failure among 2 runs and status
  // 1.
  const Case cases[] = {
      {"no run failed", {0.0, 0.0}, 0, " => Normal end...Details in si.log file", 0},
      {"the run before the stop diverged",
       {-0.8, 0.0, 0.0},
       1,
       " => Abnormal end: 1 of the 2 runs did not end normally (si7.dat)...Details in si.log file",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_program_data();
    copy_demo("si", "si7");
    for (std::size_t k = 0; k < c.shifts.size(); ++k) {
      std::ofstream(dir / ("si" + std::to_string(7 + k) + ".dat"), std::ios::binary) 
          << shifted_pattern_text::shifted(file_text(fs::path(WPX2K_DEMO_DIR) / "silicon.dat"), c.shifts[k]);
      // This loop resets only the program's data, so outputs of the previous case are removed by
      // hand; removing a file that is not there is no error.
      fs::remove(dir / ("si" + std::to_string(7 + k) + ".prf"));
    }
    fs::remove(dir / "si.log");
    // Stop once the runs before `stop_in` have their line on the screen.
    const std::string before = c.stop_in == 0 ? "" : "## Pradex processing si" + std::to_string(6 + c.stop_in) + ".dat";
    // Declared before it is assigned so that the lambda can capture it by reference and queue
    // itself again. It must live until run() returns.
    std::function<void()> stop;
    // With `stop_in` 0 Stop is chosen at the first busy step. With 1 the step keeps requeueing
    // itself until the line of si7.dat shows, so that Stop falls in the run of si8.dat.
    stop = [&stop, before] {
      if (before.empty() || has_text(screen_lines(drv::editor_text(en::Text_Window)), before))
        drv::select_menu(en::command_stop);
      else
        drv::busy_step(stop);
    };
    drv::busy_step(stop);
    std::string screen;
    then_exit(&screen);
    EXPECT_EQ(run({"seq", "si", "si", "7", std::to_string(6 + c.shifts.size())}), c.status) << screen;
    const auto lines = screen_lines(screen);
    // The run in which Stop was chosen still gets its line, hence <= and not <; later files must
    // have none.
    for (std::size_t k = 0; k < c.shifts.size(); ++k)
      EXPECT_EQ(has_text(lines, "## Pradex processing si" + std::to_string(7 + k) + ".dat"), k <= c.stop_in) << k;
    // Numbering starts at 7, so the run `stop_in` has file 7 + stop_in and the first one left out
    // is 8 + stop_in.
    EXPECT_TRUE(has_line(lines, " => Stop: the series ends before si" + std::to_string(8 + c.stop_in) + ".dat"))
        << screen;
    EXPECT_TRUE(has_line(lines, " => Number of processed files:       " + std::to_string(c.stop_in + 1))) << screen;
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has_line(lines, c.last_line)) << screen;
    EXPECT_EQ(has_text(lines, " => Normal end"), c.status == 0) << screen;
    EXPECT_TRUE(has_text(file_lines(dir / "si.log"), " => Termination forced by user at cycle"));
  }
}

}  // namespace
}  // namespace wpx2k_test
