// Outside programs: a command text cut into words, programs found beside the
// running one or on the PATH, and a program started with an argument vector
// (never through a command interpreter), its standard output written to a
// file.
#include <fcntl.h>     // O_WRONLY, O_CREAT, O_TRUNC
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // STDOUT_FILENO, access

#include <algorithm>  // min
#include <cerrno>
#include <cstdlib>     // getenv
#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_system_helpers.h"

extern char** environ;

namespace tlvr::system_helpers {

std::vector<std::string> command_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;  // "" is an empty word
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    word += c;
    in_word = true;
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string executable_directory() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

std::string find_on_path(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string_view directories(path);
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::string_view directory = directories.substr(start, end - start);
    if (!directory.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(directory) / name;
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

std::string suite_program(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  if (name.empty()) return {};
  if (const std::string beside = executable_directory(); !beside.empty()) {
    const std::filesystem::path candidate = std::filesystem::path(beside) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return find_on_path(name);
}

namespace {

// The file actions of a start: the working directory of the program when one
// is given, then standard output to the file, created or emptied (a relative
// name is taken in that working directory).
class Output_To_File {
 public:
  Output_To_File(const std::string& file, const std::string& working_directory) {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    if (ok_ && !working_directory.empty())
      ok_ = posix_spawn_file_actions_addchdir_np(&actions_, working_directory.c_str()) == 0;
    if (ok_)
      ok_ = posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644) == 0;
  }
  ~Output_To_File() { posix_spawn_file_actions_destroy(&actions_); }
  Output_To_File(const Output_To_File&) = delete;
  Output_To_File& operator=(const Output_To_File&) = delete;
  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

}  // namespace

int run_program(const std::vector<std::string>& argv, const std::string& output_file,
                const std::string& working_directory) {
  if (argv.empty() || argv.front().empty()) return -1;
  Output_To_File actions(output_file, working_directory);
  if (!actions.ok()) return -1;
  std::vector<char*> args;
  std::vector<std::string> copies(argv);
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args.front(), actions.get(), nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (!WIFEXITED(status)) return -1;
  // The child that could not run the program ends with 127.
  return WEXITSTATUS(status);
}

}  // namespace tlvr::system_helpers
