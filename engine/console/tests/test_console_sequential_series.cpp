// The sequential mode as a program: px2k, and its twin whose run is a
// recording double that writes a run's files, started on numbered series of
// data files of our own. The screen's Chi2 lines, the log, the files removed
// and kept, the chain of control files from run to run, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_test_lines.h"
#include "console_test_program.h"
#include "tlvr_engine_console.h"

namespace {

using namespace tlvr::engine::console_test;

const std::string px2k = PX2K_PROGRAM;
const std::string twin = PX2K_SERIES_RUN_PROGRAM;

const std::string closing_prompt = " => Press <Enter> to close this session ....";
const std::string end_line = " =>  END";

// The screen's line for a file run: the name from column 6, ": Chi2 = " and
// the value in columns 60 to 80 over whatever reaches that far.
std::string chi2_line(const std::string& name, const std::string& value) {
  std::string line = "      ## Pradex processing " + name;
  line.resize(std::max<std::size_t>(line.size(), 80), ' ');
  return line.replace(59, 21, ": Chi2 = " + value);
}

// The same for a run that stopped before it had a Chi2 of its own.
std::string no_chi2_line(const std::string& name) {
  std::string line = "      ## Pradex processing " + name;
  line.resize(std::max<std::size_t>(line.size(), 59), ' ');
  return line.replace(59, std::string::npos, ": no Chi2");
}

// A control file of the double: its phases and patterns and the Chi2 of its
// runs in turn.
std::string control_file(int phases, int patterns, const std::string& chi2) {
  return "phases " + std::to_string(phases) + "\npatterns " + std::to_string(patterns) + "\nchi2 " + chi2 + "\n";
}

// The data files of the runs in the order the double made them, from its
// message lines in the log.
Lines runs_in(const Lines& log) {
  Lines runs;
  const std::string mark = " =>  Run of xx.pcr on ";
  for (const std::string& line : log)
    if (line.rfind(mark, 0) == 0) runs.push_back(line.substr(mark.size(), line.find(" after ") - mark.size()));
  return runs;
}

Lines chi2_lines_of(const Lines& screen) {
  Lines found;
  for (const std::string& line : screen)
    if (line.rfind("      ## Pradex", 0) == 0) found.push_back(line);
  return found;
}

// The files of the directory whose names begin with the prefix.
Lines files_beginning(const Program_Directory& dir, const std::string& prefix) {
  Lines found;
  for (const std::string& name : dir.files())
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  return found;
}

TEST(EngineConsoleSequentialSeries, ThreeFilesWithTheirOutputsKept) {
  Program_Directory dir;
  const std::string start = control_file(2, 1, "1.234 12.34 1234.5");
  dir.write("xx.pcr", start);
  for (const std::string name : {"yy001.dat", "yy002.dat", "yy003.dat"}) dir.write(name, "data\n");
  const Program_Result result = dir.start(twin, {"seq", "xx", "yy", "1", "3", "yynnyn", "100"});
  EXPECT_EQ(result.status, 0) << result.output;

  const std::string dashes = "    " + std::string(76, '-');
  const std::string tag(tlvr::engine::Console_Build_Tag());
  EXPECT_EQ(result.lines(), (Lines{" ", "", "", dashes,
                                   "    -- Running Pradex (Version 5.60 - " + tag + ") in sequential mode ... ",
                                   dashes, "", chi2_line("yy001.dat", "   0.123E+01"),
                                   chi2_line("yy002.dat", "   0.123E+02"), chi2_line("yy003.dat", "   0.123E+04"), "",
                                   "", "    ",
                                   " => Number of processed files:   103", " => Normal end...Details in xx.log file"}));

  // The outputs kept under each data file's name, each from its own run; the
  // listing and summary gone; the starting control file saved.
  for (const std::string n : {"001", "002", "003"}) {
    const std::string made = "of the run on yy" + n + ".dat\n";
    EXPECT_EQ(file_text(dir.run() / ("yy" + n + ".prf")), "profile " + made);
    EXPECT_EQ(file_text(dir.run() / ("yy" + n + "_1.hkl")), "reflections of phase 1 " + made);
    EXPECT_EQ(file_text(dir.run() / ("yy" + n + "_2.hkl")), "reflections of phase 2 " + made);
  }
  EXPECT_EQ(files_beginning(dir, "yy001"), (Lines{"yy001.dat", "yy001.prf", "yy001_1.hkl", "yy001_2.hkl"}));
  EXPECT_FALSE(fs::exists(dir.run() / "xx.out"));
  EXPECT_FALSE(fs::exists(dir.run() / "xx.sum"));
  EXPECT_EQ(file_text(dir.run() / "xx_init_save.pcr"), start);
  EXPECT_EQ(file_text(dir.run() / "xx.pcr"), start + "run yy001.dat\nrun yy002.dat\nrun yy003.dat\n");

  // The log: its header, then each run, which found the control file the run
  // before wrote back and no listing left, with a line of dashes after it.
  const Lines log = lines_of(file_text(dir.run() / "xx.log"));
  const std::string stars = "        " + std::string(58, '*');
  const Lines header = {"",
                        "",
                        stars,
                        "        ** PROGRAM Pradex.2k (Version 5.60 - " + tag + ") **",
                        stars,
                        "                       M U L T I -- P A T T E R N                ",
                        "            Rietveld, Profile Matching & Integrated Intensity",
                        "                 Refinement of X-ray and/or Neutron Data",
                        "                 (LinuxConsole-version - Sequential mode)",
                        "",
                        "                       L O G   F I L E",
                        "",
                        "",
                        " => Analysis of data files of code: yy",
                        "    between  numbers    1 and    3",
                        " => The code of the starting *.pcr file is:xx"};
  ASSERT_GT(log.size(), header.size());
  EXPECT_EQ(Lines(log.begin(), log.begin() + static_cast<long>(header.size())), header);
  const std::string dash_line(80, '-');
  const std::string settings = ": listing gone, mode 1, count ";
  EXPECT_EQ(Lines(log.begin() + static_cast<long>(header.size()), log.end()),
            (Lines{" =>  Run of xx.pcr on yy001.dat after 0 runs" + settings + "100, calc on, temperatures off",
                   dash_line,
                   " =>  Run of xx.pcr on yy002.dat after 1 runs" + settings + "101, calc on, temperatures off",
                   dash_line,
                   " =>  Run of xx.pcr on yy003.dat after 2 runs" + settings + "102, calc on, temperatures off",
                   dash_line, end_line}));
}

// Every number of the series is a run: the files that exist are run in the
// order of the numbers, and a file that is missing, first, in the middle or
// last, is marked as a run that could not be made (its line without a Chi2,
// under it why, the series then ending with status 1 and the files named).
TEST(EngineConsoleSequentialSeries, NumbersRunAndMissingFilesMarked) {
  struct Case {
    std::vector<std::string> words;  // after "seq xx yy"
    std::vector<std::string> files;
    Lines series;  // the data files of the series' numbers, in order
    Lines runs;    // those that exist, which the double runs
    std::string count;  // the count line's number, in five characters
  };
  const std::vector<Case> cases = {
      {{"1", "10"},
       {"yy1.dat", "yy2.dat", "yy3.dat", "yy4.dat", "yy5.dat", "yy6.dat", "yy7.dat", "yy8.dat", "yy9.dat", "yy10.dat"},
       {"yy1.dat", "yy2.dat", "yy3.dat", "yy4.dat", "yy5.dat", "yy6.dat", "yy7.dat", "yy8.dat", "yy9.dat", "yy10.dat"},
       {"yy1.dat", "yy2.dat", "yy3.dat", "yy4.dat", "yy5.dat", "yy6.dat", "yy7.dat", "yy8.dat", "yy9.dat", "yy10.dat"},
       "   10"},
      {{"4", "1"}, {"yy1.dat", "yy2.dat", "yy4.dat"}, {"yy4.dat", "yy3.dat", "yy2.dat", "yy1.dat"},
       {"yy4.dat", "yy2.dat", "yy1.dat"}, "    4"},
      {{"1", "5"}, {"yy1.dat", "yy3.dat", "yy5.dat", "yy6.dat"}, {"yy1.dat", "yy2.dat", "yy3.dat", "yy4.dat", "yy5.dat"},
       {"yy1.dat", "yy3.dat", "yy5.dat"}, "    5"},
      {{"0", "2"}, {"yy0.dat", "yy1.dat", "yy2.dat"}, {"yy0.dat", "yy1.dat", "yy2.dat"},
       {"yy0.dat", "yy1.dat", "yy2.dat"}, "    3"},
      // The first file missing: the numbering is found from the next.
      {{"1", "3"}, {"yy002.dat", "yy003.dat"}, {"yy001.dat", "yy002.dat", "yy003.dat"}, {"yy002.dat", "yy003.dat"},
       "    3"},
      {{"1", "3", "nnnnny", "5"}, {"yy001.dat", "yy003.dat", "yy2.dat"}, {"yy001.dat", "yy002.dat", "yy003.dat"},
       {"yy001.dat", "yy003.dat"}, "    8"},
      {{"99", "101"}, {"yy099.dat", "yy101.dat"}, {"yy099.dat", "yy100.dat", "yy101.dat"}, {"yy099.dat", "yy101.dat"},
       "    3"},
      {{"3", "1"}, {"yy1.dat", "yy2.xy", "yy3.dat"}, {"yy3.dat", "yy2.dat", "yy1.dat"}, {"yy3.dat", "yy1.dat"}, "    3"},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    dir.write("xx.pcr", control_file(1, 1, "1 2 3"));
    for (const std::string& name : c.files) dir.write(name, "data\n");
    std::vector<std::string> arguments = {"seq", "xx", "yy"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    const Program_Result result = dir.start(twin, arguments, "\n");
    const std::string shown = c.words.front() + " " + c.words[1];
    Lines missing;
    for (const std::string& name : c.series)
      if (std::find(c.runs.begin(), c.runs.end(), name) == c.runs.end()) missing.push_back(name);
    EXPECT_EQ(result.status, missing.empty() ? 0 : 1) << shown;
    EXPECT_EQ(runs_in(lines_of(file_text(dir.run() / "xx.log"))), c.runs) << shown;
    // The double's Chi2 list gives 1, 2 and 3 to the first three runs, 0 after.
    Lines chi2_lines;
    std::size_t made = 0;
    for (const std::string& name : c.series) {
      if (std::find(missing.begin(), missing.end(), name) != missing.end()) {
        chi2_lines.push_back(no_chi2_line(name));
        continue;
      }
      chi2_lines.push_back(chi2_line(name, made < 3 ? "   0." + std::to_string(made + 1) + "00E+01" : "   0.000E+00"));
      ++made;
    }
    const Lines screen = result.lines();
    EXPECT_EQ(chi2_lines_of(screen), chi2_lines) << shown;
    for (const std::string& name : missing) {
      const auto line = std::find(screen.begin(), screen.end(), no_chi2_line(name));
      ASSERT_NE(line, screen.end()) << name;
      ASSERT_NE(line + 1, screen.end()) << name;
      EXPECT_EQ(*(line + 1), "      => The run did not end normally: the data file " + name +
                                 " does not exist (a series given without an extension reads .dat files: give the "
                                 "extension with the code of the data files, e.g. yy.xy)")
          << shown;
    }
    ASSERT_GE(screen.size(), 3u);
    EXPECT_EQ(screen[screen.size() - 3], " => Number of processed files: " + c.count) << shown;
    std::string files;
    for (const std::string& name : missing) files += (files.empty() ? "" : ", ") + name;
    EXPECT_EQ(screen[screen.size() - 2],
              missing.empty() ? " => Normal end...Details in xx.log file"
                              : " => Abnormal end: " + std::to_string(missing.size()) + " of the " +
                                    std::to_string(std::stoi(c.count)) + " runs did not end normally (" + files +
                                    ")...Details in xx.log file")
        << shown;
    EXPECT_EQ(screen.back(), closing_prompt) << shown;
  }
}

TEST(EngineConsoleSequentialSeries, LongNamesAreOverwrittenByTheChi2FromColumn60) {
  Program_Directory dir;
  const std::string code(60, 'L');
  dir.write("xx.pcr", control_file(1, 1, "0.5"));
  dir.write(code + "7.dat", "data\n");
  const Program_Result result = dir.start(twin, {"seq", "xx", code, "7", "7", "nnnnnn"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(chi2_lines_of(result.lines()), Lines{chi2_line(code + "7.dat", "   0.500E+00")});
}

TEST(EngineConsoleSequentialSeries, OutputsKeptByTheOptions) {
  struct Case {
    std::string options;
    int phases;
    Lines kept;  // the files of the fifth data file besides itself
  };
  const std::vector<Case> cases = {
      {"nnnnnn", 2, {}},
      {"ynnnnn", 2, {"yy005.prf"}},
      {"nnynnn", 2,
       {"yy005_1.mic", "yy005_2.mic", "yy005_size_1.siz", "yy005_size_2.siz", "yy005_strain_1.str",
        "yy005_strain_2.str"}},
      {"nnnynn", 2, {"yy005_1.dis", "yy005_2.dis"}},
      {"nynnnn", 12,
       {"yy005_1.hkl", "yy005_10.hkl", "yy005_11.hkl", "yy005_12.hkl", "yy005_2.hkl", "yy005_3.hkl", "yy005_4.hkl",
        "yy005_5.hkl", "yy005_6.hkl", "yy005_7.hkl", "yy005_8.hkl", "yy005_9.hkl"}},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    dir.write("xx.pcr", control_file(c.phases, 1, "1"));
    dir.write("yy005.dat", "data\n");
    const Program_Result result = dir.start(twin, {"seq", "xx", "yy", "5", "5", c.options});
    EXPECT_EQ(result.status, 0) << c.options;
    Lines kept = files_beginning(dir, "yy005");
    kept.erase(std::find(kept.begin(), kept.end(), "yy005.dat"));
    EXPECT_EQ(kept, c.kept) << c.options;
  }
  Program_Directory dir;
  dir.write("xx.pcr", control_file(12, 1, "1"));
  dir.write("yy005.dat", "data\n");
  dir.start(twin, {"seq", "xx", "yy", "5", "5", "nynnnn"});
  EXPECT_EQ(file_text(dir.run() / "yy005_12.hkl"), "reflections of phase 12 of the run on yy005.dat\n");
}

TEST(EngineConsoleSequentialSeries, MultiPatternRunsEveryNumber) {
  Program_Directory dir;
  dir.write("xx.pcr", control_file(1, 2, "1 2 3"));
  const Program_Result result = dir.start(twin, {"seq", "xx", "multi_pattern", "1", "3", "yynnnn", "-temp", "t.dat"});
  EXPECT_EQ(result.status, 0);
  Lines expected;
  for (const std::string n : {"  1", "  2", "  3"}) {
    std::string line = "      ## Pradex processing sequential multi_pattern file number: " + n;
    line.resize(71, ' ');
    expected.push_back(line + ": Chi2 = " + "   0." + n.substr(2) + "00E+01");
  }
  EXPECT_EQ(chi2_lines_of(result.lines()), expected);
  EXPECT_EQ(runs_in(lines_of(file_text(dir.run() / "xx.log"))),
            (Lines{"multi_pattern1.dat", "multi_pattern2.dat", "multi_pattern3.dat"}));
  // The profiles and reflections of each pattern under the data file the run
  // gave that pattern.
  EXPECT_EQ(files_beginning(dir, "pattern"),
            (Lines{"pattern1_run1.prf", "pattern1_run1_1.hkl", "pattern1_run2.prf", "pattern1_run2_1.hkl",
                   "pattern1_run3.prf", "pattern1_run3_1.hkl", "pattern2_run1.prf", "pattern2_run1_1.hkl",
                   "pattern2_run2.prf", "pattern2_run2_1.hkl", "pattern2_run3.prf", "pattern2_run3_1.hkl"}));
  EXPECT_EQ(file_text(dir.run() / "pattern2_run3.prf"), "profile of the run on multi_pattern3.dat\n");
  const std::string log = file_text(dir.run() / "xx.log");
  EXPECT_NE(log.find("count 0, calc off, temperatures from [t.dat]"), std::string::npos);
}

TEST(EngineConsoleSequentialSeries, SettingsAskedForWhenTheTextIsBlank) {
  Program_Directory dir;
  dir.write("xx.pcr", control_file(1, 1, "1 2"));
  dir.write("yy1.xy", "data\n");
  dir.write("yy2.xy", "data\n");
  const Program_Result result = dir.start(twin, {"seq"}, "xx\nyy.xy\n1\n2\ny\n\n\n\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(runs_in(lines_of(file_text(dir.run() / "xx.log"))), (Lines{"yy1.xy", "yy2.xy"}));
  EXPECT_TRUE(fs::exists(dir.run() / "yy2.prf"));
  EXPECT_EQ(result.lines().back(), closing_prompt);
}

TEST(EngineConsoleSequentialSeries, SeriesThatEndWithAnError) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> files;
    std::string last_line;  // of the screen
    bool log_written;
  };
  const std::string abnormal = " => Abnormal end... Illegal format of names of data files! ";
  const std::vector<Case> cases = {
      {"no data file", {"seq", "xx", "yy", "1", "3", "nnnnnn"}, "", {"yy01.xy"}, abnormal + "\n" + closing_prompt, true},
      {"below zero", {"seq", "xx", "yy", "-1", "3"}, "", {"yy1.dat", "yy0.dat"}, abnormal + "\n" + closing_prompt, true},
      {"numbers unread", {"seq", "xx", "yy", "a", "b"}, "", {"yy1.dat"}, "  ==> Error in command line! cmd_line=a b",
       false},
      {"number answer", {"seq"}, "xx\nyy\n1\nlast\n", {"yy1.dat"},
       "                               (<cr> =xx               ):   ==> Number of the starting *.dat file:   ==> "
       "Number of the     last *.dat file:  => The answer is not an integer: last",
       false},
      {"input ends", {"seq"}, "xx\nyy\n", {"yy1.dat"}, abnormal + "\n" + closing_prompt, true},
      {"log not created", {"seq", "no/such/xx", "yy", "1", "3"}, "", {"yy1.dat"},
       " => Error opening file: no/such/xx.log Unit:34", false},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    dir.write("xx.pcr", control_file(1, 1, "1"));
    for (const std::string& name : c.files) dir.write(name, "data\n");
    const Program_Result result = dir.start(twin, c.arguments, c.input);
    EXPECT_NE(result.status, 0) << c.name;
    const Lines screen = result.lines();
    ASSERT_FALSE(screen.empty()) << c.name;
    const std::string tail =
        c.last_line.find('\n') == std::string::npos ? screen.back() : screen[screen.size() - 2] + "\n" + screen.back();
    EXPECT_EQ(tail, c.last_line) << c.name;
    EXPECT_EQ(fs::exists(dir.run() / "xx.log"), c.log_written) << c.name;
    if (c.log_written) {
      const Lines log = lines_of(file_text(dir.run() / "xx.log"));
      EXPECT_EQ(log.back(), " => The code of the starting *.pcr file is:xx") << c.name;
    }
    EXPECT_TRUE(runs_in(lines_of(file_text(dir.run() / "xx.log"))).empty()) << c.name;
    EXPECT_FALSE(fs::exists(dir.run() / "xx_init_save.pcr")) << c.name;
  }
}

// A run that cannot open its control file stops, and so does every run of
// the series after it: each is listed without a Chi2 and marked under its
// line and in the log, and the series ends abnormally naming them all.
TEST(EngineConsoleSequentialSeries, RunsThatStopAreMarkedAndTheSeriesGoesOn) {
  Program_Directory dir;
  dir.write("yy1.dat", "data\n");
  dir.write("yy2.dat", "data\n");
  const Program_Result result = dir.start(px2k, {"seq", "xx", "yy", "1", "2", "nnnnnn"});
  EXPECT_EQ(result.status, 1);
  const Lines screen = result.lines();
  const std::string why = "the run stopped: Error opening file: xx.pcr Unit: 1";
  for (const std::string name : {"yy1.dat", "yy2.dat"}) {
    const auto line = std::find(screen.begin(), screen.end(), no_chi2_line(name));
    ASSERT_NE(line, screen.end()) << result.output;
    ASSERT_NE(line + 1, screen.end());
    EXPECT_EQ(*(line + 1), "      => The run did not end normally: " + why);
  }
  EXPECT_EQ(screen.back(),
            " => Abnormal end: 2 of the 2 runs did not end normally (yy1.dat, yy2.dat)...Details in xx.log file");
  const Lines log = lines_of(file_text(dir.run() / "xx.log"));
  EXPECT_EQ(std::count(log.begin(), log.end(), " => Error opening file: xx.pcr Unit: 1"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), " => The run on yy2.dat did not end normally: " + why), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string(80, '-')), 2);
}

// A kept output that cannot be written (a folder of its name) fails its run
// under the kept file's name; the folder is left as it is and the series
// goes on. The same runs with nothing in the way end normally.
TEST(EngineConsoleSequentialSeries, KeptOutputThatCannotBeWrittenFailsItsRun) {
  struct Case {
    std::string options, blocked, why;
  };
  const std::vector<Case> cases = {
      {"ynnnnn", "yy1.prf", "the output yy1.prf could not be written (a copy of xx.prf)"},
      {"nynnnn", "yy1_1.hkl", "the output yy1_1.hkl could not be written (a copy of xx1.hkl)"},
      {"nnnynn", "yy1_1.dis", "the output yy1_1.dis could not be written (a copy of xx_1.dis)"},
      {"ynnnnn", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + " " + c.blocked);
    Program_Directory dir;
    dir.write("xx.pcr", control_file(1, 1, "1 2"));
    dir.write("yy1.dat", "data\n");
    dir.write("yy2.dat", "data\n");
    if (!c.blocked.empty()) fs::create_directories(dir.run() / c.blocked / "inside");
    const Program_Result result = dir.start(twin, {"seq", "xx", "yy", "1", "2", c.options});
    const Lines screen = result.lines();
    const Lines log = lines_of(file_text(dir.run() / "xx.log"));
    EXPECT_EQ(runs_in(log), (Lines{"yy1.dat", "yy2.dat"}));
    if (c.blocked.empty()) {
      EXPECT_EQ(result.status, 0) << result.output;
      EXPECT_EQ(screen.back(), " => Normal end...Details in xx.log file");
      continue;
    }
    EXPECT_EQ(result.status, 1) << result.output;
    const auto line = std::find(screen.begin(), screen.end(), chi2_line("yy1.dat", "   0.100E+01"));
    ASSERT_NE(line, screen.end()) << result.output;
    EXPECT_EQ(*(line + 1), "      => The run did not end normally: " + c.why);
    EXPECT_EQ(screen.back(), " => Abnormal end: 1 of the 2 runs did not end normally (yy1.dat)...Details in xx.log file");
    EXPECT_TRUE(fs::exists(dir.run() / c.blocked / "inside"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& l) {
                              return l.rfind(" => Warning: the file ", 0) == 0 &&
                                     l.find(" could not be copied to " + c.blocked + ": ") != std::string::npos;
                            }),
              1);
  }
}

// The starting control file that cannot be kept beside it (a folder of that
// name): no file is run, the control file is left as it was.
TEST(EngineConsoleSequentialSeries, StartingFileThatCannotBeKeptStartsNoRun) {
  Program_Directory dir;
  const std::string start = control_file(1, 1, "1");
  dir.write("xx.pcr", start);
  dir.write("yy1.dat", "data\n");
  fs::create_directories(dir.run() / "xx_init_save.pcr" / "inside");
  const Program_Result result = dir.start(twin, {"seq", "xx", "yy", "1", "1", "nnnnnn"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.lines().back(), " => Abnormal end: the starting control file xx.pcr could not be kept as "
                                   "xx_init_save.pcr, no file was run...Details in xx.log file");
  EXPECT_TRUE(runs_in(lines_of(file_text(dir.run() / "xx.log"))).empty());
  EXPECT_EQ(file_text(dir.run() / "xx.pcr"), start);
  EXPECT_TRUE(fs::exists(dir.run() / "xx_init_save.pcr" / "inside"));
}

}  // namespace
