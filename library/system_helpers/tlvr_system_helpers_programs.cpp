// Outside programs: a command text cut into words, and a program started
// with an argument vector (never through a command interpreter), its
// standard output written to a file.
#include <fcntl.h>     // O_WRONLY, O_CREAT, O_TRUNC
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // STDOUT_FILENO

#include <cerrno>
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
