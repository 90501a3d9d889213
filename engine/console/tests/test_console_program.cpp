// The console engine as a program: px2k and its twin with a recording run,
// started as subprocesses in a scratch directory with scripted standard
// input. What the screen and the log show, the prompts, the exit statuses.
#include <fcntl.h>     // O_RDONLY, O_WRONLY, O_CREAT, O_TRUNC
#include <spawn.h>     // posix_spawn
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // getpid

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_test_lines.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace console_test = tlvr::engine::console_test;
using console_test::shown;

// Lines of text, as the screen or a file holds them.
using Lines = std::vector<std::string>;

Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a program run left: its exit status (-1 when a signal ended it) and
// everything it wrote to standard output and standard error.
struct Program_Result {
  int status = -1;
  std::string output;
  Lines lines() const { return lines_of(output); }
};

// A new empty directory for the program to run in, and one beside it for
// the scripted input and the captured output; both removed afterwards.
class Program_Directory {
 public:
  Program_Directory() {
    static int made = 0;
    root_ = fs::temp_directory_path() / ("tlvr_px2k_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
    fs::remove_all(root_);
    fs::create_directories(root_ / "run");
    fs::create_directories(root_ / "io");
  }
  ~Program_Directory() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Program_Directory(const Program_Directory&) = delete;
  Program_Directory& operator=(const Program_Directory&) = delete;

  fs::path run() const { return root_ / "run"; }
  void write(const std::string& name, const std::string& text = "") const {
    std::ofstream(run() / name, std::ios::binary) << text;
  }
  // The files of the run directory, by name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(run())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the program with these arguments (an argument vector, no shell) in
  // the run directory, its standard input reading `input`.
  Program_Result start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = "") const {
    const fs::path in = root_ / "io" / "stdin";
    const fs::path out = root_ / "io" / "stdout";
    std::ofstream(in, std::ios::binary) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, run().c_str());

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Program_Result result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return result;
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.output = file_text(out);
    return result;
  }

 private:
  fs::path root_;
};

const std::string px2k = PX2K_PROGRAM;
const std::string twin = PX2K_RECORDING_RUN_PROGRAM;

Lines banner() { return console_test::banner_lines(console_test::linux_variant); }

// The line of the recording run and the data-file list that follows a run.
Lines recorded_run(const std::string& code, const std::string& data, const std::string& extension) {
  return {shown(" Run of " + code + ": data code [" + data + "], extension [" + extension + "]"), "  ",
          shown(" => Data Files : "), shown("            - " + data + extension), " => PCR  File  : " + code};
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

long count_of(const std::string& text, const std::string& piece) {
  long n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

const std::string code_prompt = "  ==> Give the code of the files (xx for xx.pcr): ";
const std::string continue_question =
    " => Do you want to continue (<cr>=N)? \n         (s:same, a:another problem): ";
const std::string end_line = " =>  END";

TEST(EngineConsoleProgram, OneRunFromTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string code, data, extension;
  };
  const std::vector<Case> cases = {
      {{"xx"}, "xx", "xx", ""},
      {{"xx.pcr", "yy.dat"}, "xx", "yy", ".dat"},
      {{"xx", "y y"}, "xx", "y y", ""},
      {{"xx", "../data/yy"}, "xx", "../data/yy", ""},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments.front();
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
    for (const std::string& line : joined({banner(), recorded_run("xx", "yy", "")})) expected += line + "\n";
    expected += "  ==> Please press <Enter> to finish ...  " + end_line + "\n";
    EXPECT_EQ(result.output, expected);
    EXPECT_TRUE(dir.files().empty());
  }
}

TEST(EngineConsoleProgram, LogFileTakesTheRun) {
  Program_Directory dir;
  dir.write("run1.log", "an older log\nof two lines\n");
  const Program_Result result = dir.start(twin, {"xx", "yy", "run1"});
  EXPECT_EQ(result.status, 0);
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
  EXPECT_EQ(result.output.find("Run of"), std::string::npos);
}

TEST(EngineConsoleProgram, NoCodeGivenAtThePrompt) {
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
    EXPECT_EQ(count_of(result.output, banner()[1]), c.prompts) << c.name;
    EXPECT_EQ(count_of(result.output, continue_question), static_cast<long>(c.runs.size())) << c.name;
    // A run's line follows the code prompt on the line the prompt began.
    std::vector<std::string> runs;
    const std::string run_mark = " =>  Run of ";
    for (const std::string& line : result.lines()) {
      const std::size_t at = line.find(run_mark);
      if (at == std::string::npos) continue;
      const std::size_t code = at + run_mark.size();
      runs.push_back(line.substr(code, line.find(": data", code) - code));
    }
    EXPECT_EQ(runs, c.runs) << c.name;
    EXPECT_NE(result.output.find(" =>  Run of " + c.runs.front() + ": data code [], extension []"), std::string::npos)
        << c.name;
    EXPECT_EQ(result.lines().back(), continue_question.substr(continue_question.find('\n') + 1) + end_line)
        << c.name;
  }
}

TEST(EngineConsoleProgram, SequentialModeIsHandedTheTextAfterItsWord) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input, command_text;
  };
  const std::vector<Case> cases = {
      {{"seq", "cu", "cu_", "1", "25", "yynny"}, "", "cu cu_ 1 25 yynny"},
      {{"SEQ", "a"}, "", "a"},
      {{"Cyc", "a", "b c"}, "", "a \"b c\""},
      {{"sequence1", "a", "b"}, "", "a b"},
      {{}, "seq\n", ""},
      {{}, "CYCLE\n", ""},
  };
  for (const Case& c : cases) {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, c.arguments, c.input);
    EXPECT_NE(result.status, 0) << c.command_text;
    const Lines lines = result.lines();
    ASSERT_GE(lines.size(), 2u);
    // In the interactive mode the line follows the code prompt.
    EXPECT_EQ(lines[lines.size() - 2], (c.input.empty() ? "" : code_prompt) + shown(" => Command text: " + c.command_text));
    EXPECT_EQ(lines.back(), " => The sequential mode is not built yet");
    EXPECT_EQ(result.output.find("Run of"), std::string::npos);
  }
}

TEST(EngineConsoleProgram, CodesLongerThanTheirFieldsAreRefused) {
  {
    Program_Directory dir;
    const Program_Result result = dir.start(twin, {std::string(300, 'x')});
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.lines(), Lines{" => The command line is longer than 256 characters: give shorter codes"});
  }
  {
    Program_Directory dir;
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
    EXPECT_EQ(result.lines(), joined({banner(), {" => Error opening file: xx.pcr Unit: 1"}}));
  }
  {
    Program_Directory dir;
    const Program_Result result = dir.start(px2k, {"xx", "yy", "run1"});
    EXPECT_NE(result.status, 0);
    const Lines log = lines_of(file_text(dir.run() / "run1.log"));
    EXPECT_EQ(log, joined({banner(), {" => Error opening file: xx.pcr Unit: 1"}}));
  }
}

}  // namespace
