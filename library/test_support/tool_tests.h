// What the tests of the tools share: files and a scratch directory of the
// test's own, a program started there by an argument vector with a script of
// answers on its standard input, the lines of a text, and damaged copies of
// a good input file.
#pragma once

#include <fcntl.h>     // open
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, execv, dup2, chdir, getpid

#include <algorithm>  // sort
#include <cstdlib>  // getenv
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tool_tests {

// The whole content of a file ("" when it cannot be read).
inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What tells a test's scratch folder from those of other runs of the same
// test: the process number, so that test runs on one machine never meet in
// their files; "docs" while the tests draw the pictures of docs/
// (TLVR_DOCS_PICTURES set), so that a folder a picture shows is named alike
// on every run (scripts/generate_docs_pictures.sh lets one such run go at a
// time).
inline std::string scratch_tag() {
  const char* pictures = std::getenv("TLVR_DOCS_PICTURES");
  return pictures && *pictures ? std::string("docs") : std::to_string(getpid());
}

// A name for the scratch folder of one of several runs of a test that live
// side by side ("stem_1", "stem_2", ...): a Scratch_Directory of a name in
// use empties that folder.
inline std::string numbered_scratch_name(const std::string& stem) {
  static int made = 0;
  return stem + "_" + std::to_string(++made);
}

// A fresh directory in the temporary directory, named by scratch_tag() and
// the test, removed with everything in it at the end.
struct Scratch_Directory {
  std::filesystem::path path;
  explicit Scratch_Directory(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (scratch_tag() + "_" + name)) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Scratch_Directory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// The names of the files a folder holds, sorted.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a text, without their ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

inline bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text))
    if (l == line) return true;
  return false;
}

// Every run of one to three blanks, tabs and commas, as a keyword line may
// hold them after its keyword: each is one separator.
inline std::vector<std::string> separator_runs() {
  std::vector<std::string> runs;
  const std::string separators = " \t,";
  for (std::size_t length = 1; length <= 3; ++length) {
    std::vector<std::size_t> pick(length, 0);
    while (true) {
      std::string run;
      for (const std::size_t k : pick) run += separators[k];
      runs.push_back(run);
      std::size_t place = 0;
      while (place < length && ++pick[place] == separators.size()) pick[place++] = 0;
      if (place == length) break;
    }
  }
  return runs;
}

// The text with each of its blanks up to position `end` (the whole text by
// default) written as the run.
inline std::string blanks_as(const std::string& text, const std::string& run, std::size_t end = std::string::npos) {
  std::string written;
  for (std::size_t k = 0; k < text.size(); ++k) written += text[k] == ' ' && k <= end ? run : std::string(1, text[k]);
  return written;
}

// The run as the traces show it: "<blank><tab><comma>".
inline std::string shown_run(const std::string& run) {
  std::string shown;
  for (const char c : run) shown += c == ' ' ? "<blank>" : c == '\t' ? "<tab>" : "<comma>";
  return shown;
}

// A copy of the text cut at a random place, with `hits` random bytes
// overwritten in what is left.
inline std::string damaged_copy(const std::string& text, int hits, std::mt19937& random) {
  std::string copy = text.substr(0, text.empty() ? 0 : random() % text.size());
  for (int hit = 0; hit < hits && !copy.empty(); ++hit) copy[random() % copy.size()] = static_cast<char>(random() % 256);
  return copy;
}

struct Program_Run {
  int status = -1;     // exit status; -1 when the program did not end normally
  std::string output;  // standard output and standard error, in the order written
};

// Runs the program in `directory` with the arguments and the text as its
// standard input, and waits for it. With a watchdog of some seconds a
// program that has not ended by then is stopped (SIGALRM) and its status is
// -1: a test of a request that must end does not hang when it does not.
inline Program_Run run_program(const std::string& executable, const std::vector<std::string>& args,
                               const std::string& input, const std::filesystem::path& directory,
                               unsigned watchdog_seconds = 0) {
  const std::filesystem::path in_file = directory / ".program_input";
  const std::filesystem::path out_file = directory / ".program_output";
  write_file(in_file, input);
  Program_Run run;
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> words{executable};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int in = open(in_file.c_str(), O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(directory.c_str()) != 0)
      _exit(127);
    if (watchdog_seconds > 0) alarm(watchdog_seconds);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  int wait_status = 0;
  if (pid > 0 && waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status))
    run.status = WEXITSTATUS(wait_status);
  run.output = file_text(out_file);
  std::filesystem::remove(in_file);
  std::filesystem::remove(out_file);
  return run;
}

}  // namespace tool_tests
