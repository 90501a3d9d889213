// The console engine started as a subprocess in a scratch directory, with
// scripted standard input: what it wrote, its exit status and the files it
// left.
#pragma once

#include <fcntl.h>         // O_RDONLY, O_WRONLY, O_CREAT, O_TRUNC
#include <spawn.h>         // posix_spawn
#include <sys/resource.h>  // setrlimit
#include <sys/wait.h>      // waitpid
#include <unistd.h>        // getpid, fork, execve

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>  // getenv
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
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

// Lines as a text, each ended.
inline std::string joined(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The control file with token `token` (from 1) of line `line` (from 1)
// replaced; the line is written again with blanks between its tokens.
inline std::string with_field(std::string text, int line, int token, const std::string& value) {
  Lines lines = lines_of(text);
  std::istringstream words(lines.at(static_cast<std::size_t>(line - 1)));
  std::vector<std::string> tokens;
  for (std::string w; words >> w;) tokens.push_back(w);
  tokens.at(static_cast<std::size_t>(token - 1)) = value;
  std::string rebuilt = " ";
  for (const std::string& t : tokens) rebuilt += " " + t;
  lines[static_cast<std::size_t>(line - 1)] = rebuilt;
  return joined(lines);
}

// The thread counts a run of the engine is compared at.
inline const std::vector<std::string> compared_thread_counts = {"1", "2", "3", "8"};

// A run's text with the lines that tell when it ran and how long it took (a
// date, a clock time, the CPU time and its minutes) masked: what is left is
// the same for every run of the same input.
inline std::string masked_run_text(const std::string& text) {
  static const std::regex clock(R"(\d\d:\d\d:\d\d|\d\d?/\d\d?/\d{4}|\d{4}-\d\d-\d\d|CPU|[0-9.]+ minutes\s*$)");
  std::string masked;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) masked += std::regex_search(line, clock) ? "<when>\n" : line + "\n";
  return masked;
}

// The first line where two texts differ, with its number, or nothing.
inline std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream in_a(a), in_b(b);
  std::string line_a, line_b;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a)), more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a && !more_b) return {};
    if (more_a != more_b || line_a != line_b)
      return "line " + std::to_string(n) + ": \"" + (more_a ? line_a : "(end)") + "\" against \"" + (more_b ? line_b : "(end)") + "\"";
  }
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
  // the run directory, its standard input reading `input`. With the
  // variable TLVR_COMPARE_THREAD_COUNTS set, a program that runs the engine
  // runs once for each thread count of compared_thread_counts, each from the
  // directory as it was before, and every file it leaves, its screen and its
  // status must be the same at every count (masked_run_text); the directory
  // keeps what the last run left.
  Program_Result start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = "") const {
    if (std::getenv("TLVR_COMPARE_THREAD_COUNTS") != nullptr && runs_the_engine(program))
      return start_at_thread_counts(program, arguments, input);
    return spawn(program, arguments, input, {});
  }

  // The same on one thread (the engine's and the linear-algebra library's,
  // whose every thread would reserve buffers of its own), within
  // `cpu_seconds` of processor time and `memory_bytes` of address space (not
  // set under the address sanitizer, whose shadow memory needs more): a
  // program that would run on or grow past them is ended by the system, its
  // status -1.
  Program_Result start_within(const std::string& program, const std::vector<std::string>& arguments,
                              rlim_t cpu_seconds, rlim_t memory_bytes) const {
#if defined(__SANITIZE_ADDRESS__)
    memory_bytes = RLIM_INFINITY;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    memory_bytes = RLIM_INFINITY;
#endif
#endif
    const fs::path in = root_ / "io" / "stdin";
    const fs::path out = root_ / "io" / "stdout";
    std::ofstream(in, std::ios::binary).flush();
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"PRADEX_THREADS=1", "OPENBLAS_NUM_THREADS=1"};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view variable(*e);
      if (variable.rfind("PRADEX_THREADS=", 0) != 0 && variable.rfind("OPENBLAS_NUM_THREADS=", 0) != 0)
        variables.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string run_dir = run().string(), in_name = in.string(), out_name = out.string();

    Program_Result result;
    const pid_t pid = ::fork();
    if (pid < 0) {
      ADD_FAILURE() << "cannot start " << program;
      return result;
    }
    if (pid == 0) {
      // Only calls that are safe between fork and exec.
      const int input = ::open(in_name.c_str(), O_RDONLY);
      const int output = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0 ||
          ::chdir(run_dir.c_str()) != 0)
        ::_exit(127);
      const rlimit cpu{cpu_seconds, cpu_seconds};
      const rlimit memory{memory_bytes, memory_bytes};
      if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.output = file_text(out);
    return result;
  }

 private:
  // The programs of the tests that run the engine.
  static bool runs_the_engine(const std::string& program) {
#if defined(PX2K_PROGRAM) && defined(GENERATE_CALCULATED_PATTERN_PROGRAM)
    return program == PX2K_PROGRAM || program == GENERATE_CALCULATED_PATTERN_PROGRAM;
#else
    (void)program;
    return false;
#endif
  }

  // What the run directory holds, by path within it: the text of each
  // regular file and, for a link, where it leads (a link is not followed:
  // it may lead to a device that never ends).
  std::map<std::string, std::string> run_files() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(run())) {
      const std::string name = entry.path().lexically_relative(run()).string();
      if (entry.is_symlink())
        contents[name] = "link to " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file())
        contents[name] = file_text(entry.path());
    }
    return contents;
  }

  // A copy of the folder `from` made as `to`: its files with their
  // permissions, its folders, its links as they were and the files of more
  // than one name still one file under each.
  static void copy_tree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    std::vector<std::pair<fs::path, fs::path>> linked;  // files of several names: source, copy
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      const fs::path copy = to / entry.path().lexically_relative(from);
      if (entry.is_symlink()) {
        fs::copy_symlink(entry.path(), copy);
      } else if (entry.is_directory()) {
        fs::create_directory(copy, entry.path());
      } else if (entry.is_regular_file()) {
        const auto same = std::find_if(linked.begin(), linked.end(),
                                       [&](const auto& l) { return fs::equivalent(l.first, entry.path()); });
        if (same != linked.end()) {
          fs::create_hard_link(same->second, copy);
          continue;
        }
        fs::copy_file(entry.path(), copy);
        if (entry.hard_link_count() > 1) linked.emplace_back(entry.path(), copy);
      }
    }
  }

  // The run directory made again as it was kept in `kept`.
  void restore_run(const fs::path& kept) const {
    for (const auto& entry : fs::directory_iterator(run())) fs::remove_all(entry.path());
    copy_tree(kept, run());
  }

  Program_Result start_at_thread_counts(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& input) const {
    const fs::path kept = root_ / "io" / "run_before";
    fs::remove_all(kept);
    copy_tree(run(), kept);
    Program_Result first;
    std::map<std::string, std::string> first_files;
    Program_Result last;
    for (const std::string& count : compared_thread_counts) {
      restore_run(kept);
      last = spawn(program, arguments, input, {"PRADEX_THREADS=" + count});
      const std::map<std::string, std::string> after = run_files();
      if (count == compared_thread_counts.front()) {
        first = last;
        first_files = after;
        continue;
      }
      const std::string run_name = fs::path(program).filename().string() + " on " + count + " threads";
      EXPECT_EQ(last.status, first.status) << run_name;
      EXPECT_EQ(first_difference(masked_run_text(last.output), masked_run_text(first.output)), "")
          << run_name << ": the screen";
      std::vector<std::string> names, first_names;
      for (const auto& [name, text] : after) names.push_back(name);
      for (const auto& [name, text] : first_files) first_names.push_back(name);
      EXPECT_EQ(names, first_names) << run_name << ": the files left";
      for (const auto& [name, text] : after) {
        const auto other = first_files.find(name);
        if (other == first_files.end()) continue;
        // A simulated pattern holds counting noise drawn from the clock: it
        // differs from run to run at any thread count.
        if (fs::path(name).extension() == ".sim") continue;
        EXPECT_EQ(first_difference(masked_run_text(text), masked_run_text(other->second)), "")
            << run_name << ": " << name << " differs from the run on " << compared_thread_counts.front() << " thread";
      }
    }
    fs::remove_all(kept);
    return last;
  }

  // Runs the program with its standard input reading `input`, with the
  // environment of the tests and `environment` ("NAME=value") on top.
  Program_Result spawn(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input, const std::vector<std::string>& environment) const {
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

    std::vector<std::string> variables = environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string variable = *e;
      const std::string name = variable.substr(0, variable.find('=') + 1);
      if (std::none_of(environment.begin(), environment.end(),
                       [&](const std::string& v) { return v.rfind(name, 0) == 0; }))
        variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    Program_Result result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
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

  fs::path root_;
};

}  // namespace tlvr::engine::console_test
