// Outside programs: a command text cut into words, programs found beside the
// running one, in their folders of its build tree or on the PATH, and a
// program started with an argument vector
// (never through a command interpreter), its standard output written to a
// file.
#include <fcntl.h>     // O_WRONLY, O_CREAT, O_TRUNC
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // STDOUT_FILENO, access

#include <algorithm>  // min, find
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

namespace {

// The folder of each program of the suite in the tree; the build puts the
// program's executable in the same folder of the build tree.
struct Program_Folder {
  std::string_view program, folder;
};
constexpr Program_Folder program_folders[] = {
    {"px2k", "engine/console"},
    {"wpx2k", "engine/windowed"},
    {"vantor", "vantor"},
    {"vantor-2006", "vantor-2006"},
    {"morvet", "editor"},
    {"px_studio", "viewer"},
    {"crystal_calculator", "tools/crystal_calculator"},
    {"dravik", "tools/dravik"},
    {"fendral", "tools/fendral"},
    {"fourier", "tools/fourier"},
    {"gkelvra", "tools/gkelvra"},
    {"gnorlen", "tools/gnorlen"},
    {"gorvex", "tools/gorvex"},
    {"gquellin", "tools/gquellin"},
    {"kelvra", "tools/kelvra"},
    {"kesmag", "tools/kesmag"},
    {"odrin", "tools/odrin"},
    {"pelvan", "tools/pelvan"},
    {"quellin", "tools/quellin"},
    {"quorin", "tools/quorin"},
    {"sorvan", "tools/sorvan"},
    {"symmetry_calculator", "tools/symmetry_calculator"},
    {"tesklar", "tools/tesklar"},
    {"tpx", "tools/tpx"},
    {"trindle", "tools/trindle"},
};

bool executable_file(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

bool bare_name(std::string_view name) { return !name.empty() && name.find('/') == std::string_view::npos; }

// The file the build tree holds for the program, or empty when the caller's
// folder is in no build tree or the name is no program of the suite.
std::filesystem::path in_build_tree(std::string_view name, std::string_view caller_directory) {
  const std::string_view folder = suite_program_folder(name);
  const std::string root = build_tree_root(caller_directory);
  if (folder.empty() || root.empty()) return {};
  return std::filesystem::path(root) / folder / name;
}

}  // namespace

std::string_view suite_program_folder(std::string_view name) {
  for (const Program_Folder& p : program_folders)
    if (p.program == name) return p.folder;
  return {};
}

std::string build_tree_root(std::string_view directory) {
  std::filesystem::path d = std::filesystem::path(directory).lexically_normal();
  if (!d.empty() && d.filename().empty()) d = d.parent_path();  // a final separator
  const std::string text = d.string();
  // The longest folder that ends the directory wins ("engine/console"
  // before a folder of one word).
  std::size_t best = 0;
  for (const Program_Folder& p : program_folders) {
    const std::string_view f = p.folder;
    if (f.size() <= best || text.size() <= f.size() + 1) continue;
    if (text.compare(text.size() - f.size(), f.size(), f) != 0 || text[text.size() - f.size() - 1] != '/') continue;
    best = f.size();
  }
  return best == 0 ? std::string() : text.substr(0, text.size() - best - 1);
}

std::string suite_program_from(std::string_view name, std::string_view caller_directory) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  if (name.empty()) return {};
  if (!caller_directory.empty()) {
    const std::filesystem::path beside = std::filesystem::path(caller_directory) / name;
    if (executable_file(beside)) return beside.string();
  }
  if (const std::filesystem::path built = in_build_tree(name, caller_directory); !built.empty() && executable_file(built))
    return built.string();
  return find_on_path(name);
}

std::string suite_program(std::string_view name) { return suite_program_from(name, executable_directory()); }

std::vector<std::string> suite_data_places(std::string_view relative, std::optional<std::string_view> pradex,
                                           std::string_view program_directory) {
  std::vector<std::string> places;
  const auto add = [&](const std::string& place) {
    if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  std::string installation(pradex ? *pradex : std::string_view());
  while (!installation.empty() && (installation.back() == ' ' || installation.back() == '\t')) installation.pop_back();
  const std::string wanted(relative);
  add(installation.empty() ? wanted : installation + (installation.ends_with('/') ? "" : "/") + wanted);
  if (!program_directory.empty()) {
    const std::filesystem::path program(program_directory);
    add((program / wanted).lexically_normal().string());
    add((program / std::filesystem::path(wanted).filename()).lexically_normal().string());
    if (const std::string root = build_tree_root(program_directory); !root.empty())
      add((std::filesystem::path(root) / wanted).lexically_normal().string());
    add((program.parent_path() / wanted).lexically_normal().string());
  }
  return places;
}

std::string suite_data_file(std::string_view relative, std::optional<std::string_view> pradex,
                            std::string_view program_directory) {
  const std::vector<std::string> places = suite_data_places(relative, pradex, program_directory);
  // The first place that holds something of the name: one that cannot be
  // read (a directory, a device) is the caller's to refuse, not to pass over
  // for another data file than the one the user put there.
  for (const std::string& place : places)
    if (input_file_state(place) != Input_File_State::missing) return place;
  return places.empty() ? std::string(relative) : places.front();
}

namespace {

// The places suite_program_from looks in for a bare name, in its order.
std::vector<std::string> search_places(std::string_view name, std::string_view caller_directory) {
  std::vector<std::string> places;
  if (!caller_directory.empty()) places.push_back("beside the running program (" + std::string(caller_directory) + ")");
  if (const std::filesystem::path built = in_build_tree(name, caller_directory); !built.empty())
    places.push_back("in its folder of the build tree (" + built.parent_path().string() + ")");
  places.push_back("on the PATH");
  return places;
}

}  // namespace

std::string suite_program_places(std::string_view name, std::string_view caller_directory) {
  const std::vector<std::string> places = search_places(name, caller_directory);
  std::string text;
  for (std::size_t i = 0; i < places.size(); ++i)
    text += (i == 0 ? "" : i + 1 == places.size() ? " or " : ", ") + places[i];
  return text;
}

std::string suite_program_not_found(std::string_view name) {
  if (!bare_name(name)) return {};
  const std::vector<std::string> places = search_places(name, executable_directory());
  if (places.size() == 1) return "it was not found " + places.front();
  std::string text = "it was found neither " + places.front();
  for (std::size_t i = 1; i < places.size(); ++i) text += ", nor " + places[i];
  return text;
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
