// The console engine started as a subprocess in a scratch directory, with
// scripted standard input: what it wrote, its exit status and the files it
// left.
#pragma once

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

extern char** environ;

namespace tlvr::engine::console_test {

namespace fs = std::filesystem;

// Lines of text, as the screen or a file holds them.
using Lines = std::vector<std::string>;

inline Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string file_text(const fs::path& file) {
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

}  // namespace tlvr::engine::console_test
