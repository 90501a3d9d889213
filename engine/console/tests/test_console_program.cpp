// The console engine as a program: px2k and its twin with a recording run,
// started as subprocesses in a scratch directory with scripted standard
// input. What the screen and the log show, the prompts, the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_test_lines.h"
#include "console_test_program.h"

namespace {

namespace console_test = tlvr::engine::console_test;
using console_test::file_text;
using console_test::Lines;
using console_test::lines_of;
using console_test::Program_Directory;
using console_test::Program_Result;
using console_test::shown;

// With no xx.pcr in its scratch directory px2k stops on the missing file, whereas the twin ends
// with status 0 there. Tests of arguments, prompts and logs therefore start the twin, and px2k
// serves where its own failure is expected.
const std::string px2k = PX2K_PROGRAM;
const std::string twin = PX2K_RECORDING_RUN_PROGRAM;

// The expected banner is the Linux variant's, so the whole-output comparisons below hold only for
// a program that prints that variant.
Lines banner() { return console_test::banner_lines(console_test::linux_variant); }

// The line of the recording run and the data-file list that follows a run.
Lines recorded_run(const std::string& code, const std::string& data, const std::string& extension) {
  // Code and data are given without their extensions: "xx", "yy", ".dat" yields a list entry
  // ending in "- yy.dat" and a PCR line ending in "xx". The second element is a line of two
  // blanks, which has to match as well.
  return {shown(" Run of " + code + ": data code [" + data + "], extension [" + extension + "]"), "  ",
          shown(" => Data Files : "), shown("            - " + data + extension), " => PCR  File  : " + code};
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Counts matches that do not overlap, since the search resumes after the whole piece: "aa" is
// found once in "aaa". The piece must not be empty, because the position would then never advance.
long count_of(const std::string& text, const std::string& piece) {
  long n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// No newline ends the prompt and the scripted input is not echoed, so whatever the program prints
// next stands on this same line. Several expectations below append their message directly to it.
const std::string code_prompt = "  ==> Give the code of the files (xx for xx.pcr): ";
const std::string continue_question =
    " => Do you want to continue (<cr>=N)? \n         (s:same, a:another problem): ";
const std::string end_line = " =>  END";

TEST(EngineConsoleProgram, OneRunFromTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string code, data, extension;
  };
  // Without a second argument the data code falls back to the control file's code, with an empty
  // extension. A .pcr ending is dropped from the first argument, "yy.dat" is split into "yy" and
  // ".dat", and the dots of "../data/yy" are not taken for an extension.
  const std::vector<Case> cases = {
      {{"xx"}, "xx", "xx", ""},
      {{"xx.pcr", "yy.dat"}, "xx", "yy", ".dat"},
      {{"xx", "y y"}, "xx", "y y", ""},
      {{"xx", "../data/yy"}, "xx", "../data/yy", ""},
      // Only the whole word "seq" or "cyc" is the sequential mode's: a code
      // that begins so is a control file like any other.
      {{"sequence"}, "sequence", "sequence", ""},
      {{"cycle1"}, "cycle1", "cycle1", ""},
      {{"SEQ2", "yy.dat"}, "SEQ2", "yy", ".dat"},
      {{"seq.pcr"}, "seq", "seq", ""},
      {{"Cyc.pcr", "cyc"}, "Cyc", "cyc", ""},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments.front();
    // Comparing every line, not just searching for some, also catches a stray prompt or message.
    EXPECT_EQ(result.lines(), joined({banner(), recorded_run(c.code, c.data, c.extension), {end_line}}))
        << result.output;
    EXPECT_TRUE(dir.files().empty());
  }
}

TEST(EngineConsoleProgram, FinalPromptWaitsForEnterAndWritesNoLog) {
  for (const std::string& input : {std::string("\n"), std::string()}) {  // Enter, or the end of input
    Program_Directory dir;
    const Program_Result result = dir.start(twin, {"xx", "yy", "lprompt"}, input);
    EXPECT_EQ(result.status, 0);
    std::string expected;
    // The raw output is compared here, because the closing line follows the prompt on the same
    // line and the newlines have to be exact.
    for (const std::string& line : joined({banner(), recorded_run("xx", "yy", "")})) expected += line + "\n";
    expected += "  ==> Please press <Enter> to finish ...  " + end_line + "\n";
    EXPECT_EQ(result.output, expected);
    EXPECT_TRUE(dir.files().empty());
  }
}

TEST(EngineConsoleProgram, LogFileTakesTheRun) {
  Program_Directory dir;
  // The older log has text that the new one lacks, so the equality below fails if the run appends
  // to the file instead of replacing it.
  dir.write("run1.log", "an older log\nof two lines\n");
  const Program_Result result = dir.start(twin, {"xx", "yy", "run1"});
  EXPECT_EQ(result.status, 0);
  // With a log named, the screen keeps the banner and the three file names, while the run's lines
  // and the closing line go to the log, which starts with a banner of its own.
  EXPECT_EQ(result.lines(), joined({banner(),
                                    {shown("                       PCR file: xx.pcr"),
                                     shown("                       DAT file: yy.dat"),
                                     shown("    Pradex log-output in file: run1.log")}}));
  EXPECT_EQ(lines_of(file_text(dir.run() / "run1.log")),
            joined({banner(), recorded_run("xx", "yy", ""), {end_line}}));
}

TEST(EngineConsoleProgram, LogNamesFromTheThirdPart) {
  struct Case {
    std::vector<std::string> arguments;
    std::string log;
  };
  // Arguments from the third on are joined with a blank, so "my", "log" and "my log" name the same
  // file. The capital LPROMPT is a log name, unlike the lower-case word that asks for the final
  // prompt, and a trailing newline is dropped from the name.
  const std::vector<Case> cases = {
      {{"xx", "yy", "LPROMPT"}, "LPROMPT.log"},
      {{"xx", "yy", "my", "log"}, "my log.log"},
      {{"xx", "yy", "my log"}, "my log.log"},
      {{"xx", "yy.xy", "run1\n"}, "run1.log"},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, c.arguments);
    EXPECT_EQ(result.status, 0) << c.log;
    EXPECT_EQ(dir.files(), std::vector<std::string>{c.log});
    EXPECT_EQ(lines_of(file_text(dir.run() / c.log)).back(), end_line) << c.log;
  }
}

TEST(EngineConsoleProgram, LogThatCannotBeCreatedEndsBeforeAnyRun) {
  Program_Directory dir;
  const Program_Result result = dir.start(twin, {"xx", "yy", "no/such/dir/run1"});
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.lines().back(), " => Error opening file: no/such/dir/run1.log Unit:34");
  // The recording run prints "Run of" whenever it is reached, so its absence shows that the
  // program ended first.
  EXPECT_EQ(result.output.find("Run of"), std::string::npos);
}

TEST(EngineConsoleProgram, NoCodeGivenAtThePrompt) {
  // An empty line, a line of blanks and the end of input all count as no code.
  for (const std::string& input : {std::string("\n"), std::string("   \n"), std::string()}) {
    Program_Directory dir;
    const Program_Result result = dir.start(px2k, {}, input);
    EXPECT_NE(result.status, 0);
    std::string expected;
    for (const std::string& line : banner()) expected += line + "\n";
    expected += code_prompt + shown("  No input file has been provided! ") + "\n";
    EXPECT_EQ(result.output, expected);
  }
}

TEST(EngineConsoleProgram, InteractiveRunsTheSameProblemOrAnother) {
  struct Case {
    std::string name, input;
    std::vector<std::string> runs;  // control codes in the order run
    long prompts;                   // code prompts shown
  };
  // Either case of "s" repeats the run without asking for a code, and "a" asks again. An empty
  // answer, "n", "q" or the end of input finishes with status 0. Unlike on the command line, a
  // typed "xx.pcr" keeps its ending.
  const std::vector<Case> cases = {
      {"same again", "xx\ns\nn\n", {"xx", "xx"}, 1},
      {"same again, capital", "xx\nS\n\n", {"xx", "xx"}, 1},
      {"another problem", "xx\na\nyy\nq\n", {"xx", "yy"}, 2},
      {"end of input", "xx\n", {"xx"}, 1},
      {"code as typed", "xx.pcr\n\n", {"xx.pcr"}, 1},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, {}, c.input);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(count_of(result.output, code_prompt), c.prompts) << c.name;
    // The banner's second line stands for the whole banner, which is shown once with each code
    // prompt and not again when the same problem is repeated.
    EXPECT_EQ(count_of(result.output, banner()[1]), c.prompts) << c.name;
    EXPECT_EQ(count_of(result.output, continue_question), static_cast<long>(c.runs.size())) << c.name;
    // A run's line follows the code prompt on the line the prompt began.
    std::vector<std::string> runs;
    const std::string run_mark = " =>  Run of ";
    for (const std::string& line : result.lines()) {
      const std::size_t at = line.find(run_mark);
      if (at == std::string::npos) continue;
      const std::size_t code = at + run_mark.size();
      // Takes the text between the mark and ": data": a line holding " =>  Run of xx: data code
      // []" gives "xx".
      runs.push_back(line.substr(code, line.find(": data", code) - code));
    }
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_NE(result.output.find(" =>  Run of " + c.runs.front() + ": data code [], extension []"), std::string::npos)
        << c.name;
    // The question spans two lines and its answer is not echoed, so the last line is the
    // question's second half with the closing line attached.
    EXPECT_EQ(result.lines().back(), continue_question.substr(continue_question.find('\n') + 1) + end_line)
        << c.name;
  }
}

TEST(EngineConsoleProgram, SequentialModeIsHandedTheTextAfterItsWord) {
  // The mode's own reading of the text shows what it was given: the codes in
  // its log, or the part it could not read.
  const std::string sequential_prompt = "  ==> Code of the starting *.pcr file (xx for xx.pcr): ";
  struct Case {
    std::vector<std::string> arguments;
    std::string input, last_line, log_line;
  };
  // The stray quote in the "b c" case shows that an argument containing a blank reaches the mode
  // in quotes, where c" is the part it cannot read. The cases without arguments reach the mode
  // through the code prompt, so both prompts and the message share one line.
  const std::vector<Case> cases = {
      {{"seq", "cu", "cu_", "1", "25", "yynny"},
       "",
       " => Press <Enter> to close this session ....",
       " => Analysis of data files of code: cu_"},
      {{"SEQ", "a"}, "", "  ==> Error in command line! cmd_line=a", ""},
      {{"Cyc", "a", "b c"}, "", "  ==> Error in command line! cmd_line=c\"", ""},
      {{"cyc", "a"}, "", "  ==> Error in command line! cmd_line=a", ""},
      {{}, "seq\n", code_prompt + sequential_prompt + shown("  No input file has been provided! "), ""},
      {{}, "Cyc\n", code_prompt + sequential_prompt + shown("  No input file has been provided! "), ""},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, c.arguments, c.input);
    EXPECT_NE(result.status, 0) << c.last_line;
    // This has to be an ASSERT: taking back() of an empty list is undefined.
    ASSERT_FALSE(result.lines().empty());
    EXPECT_EQ(result.lines().back(), c.last_line);
    EXPECT_EQ(result.output.find("Run of"), std::string::npos);
    if (!c.log_line.empty()) {
      // The log's name is fixed to the code of the first case, so a new case with a log_line must
      // use the code cu too.
      const Lines log = lines_of(file_text(dir.run() / "cu.log"));
      EXPECT_NE(std::find(log.begin(), log.end(), c.log_line), log.end()) << c.log_line;
    }
  }
}

TEST(EngineConsoleProgram, AnsweredCodeThatBeginsLikeTheKeywordIsRun) {
  for (const std::string code : {"CYCLE", "sequence", "seq1"}) {
    Program_Directory dir;
    // The first newline ends the code and the second is the empty answer to the continue question,
    // which ends the program normally.
    const Program_Result result = dir.start(twin, {}, code + "\n\n");
    EXPECT_EQ(result.status, 0) << code;
    EXPECT_NE(result.output.find(shown(" Run of " + code + ": data code [], extension []")), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Code of the starting"), std::string::npos) << code;
  }
}

TEST(EngineConsoleProgram, CodesLongerThanTheirFieldsAreRefused) {
  {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, {std::string(300, 'x')});
    EXPECT_NE(result.status, 0);
    // The refusal is the only line, so the length is checked before the banner is printed.
    EXPECT_EQ(result.lines(), Lines{" => The command line is longer than 256 characters: give shorter codes"});
  }
  {
    Program_Directory dir;
    // 513 characters are one more than the field holds, the shortest code that is refused.
    const Program_Result result = dir.start(twin, {}, std::string(513, 'x') + "\n");
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.lines().back(), code_prompt + " => The code of the files is longer than 512 characters");
    EXPECT_EQ(result.output.find("Run of"), std::string::npos);
  }
}

// The real run driver: a control file that cannot be opened stops the run
// with the open-error report, on the screen or in the log, and px2k ends
// with a non-zero status and no closing line.
TEST(EngineConsoleProgram, RunThatCannotOpenItsControlFileStops) {
  {
    Program_Directory dir;
    const Program_Result result = dir.start(px2k, {"xx"});
    EXPECT_NE(result.status, 0);
    // The list stops at the error, so the comparison also fails if a closing line is printed.
    EXPECT_EQ(result.lines(), joined({banner(), {" => Error opening file: xx.pcr Unit: 1"}}));
  }
  {
    Program_Directory dir;
    const Program_Result result = dir.start(px2k, {"xx", "yy", "run1"});
    EXPECT_NE(result.status, 0);
    const Lines log = lines_of(file_text(dir.run() / "run1.log"));
    // Once the log is open the run's error report goes there, after the log's banner.
    EXPECT_EQ(log, joined({banner(), {" => Error opening file: xx.pcr Unit: 1"}}));
  }
}

}  // namespace
