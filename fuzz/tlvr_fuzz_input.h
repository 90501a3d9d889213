// Helpers of the fuzz targets: the fuzzer's byte buffer as text, cut into
// lines or fields, and a scratch file holding it for readers that take a
// file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace tlvr::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The lines of the text, split at '\n', a '\r' before it dropped; a last
// line without '\n' counts.
inline std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The text before the first '\n' and the text after it.
inline std::pair<std::string_view, std::string_view> split_first_line(std::string_view text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return {text, {}};
  return {text.substr(0, end), text.substr(end + 1)};
}

// The first byte chooses among `n` variants of a target (0 for an empty
// buffer) and is taken off the text; the digits '0', '1', ... choose variant
// 0, 1, ... so that a seed file shows its variant.
inline int take_choice(std::string_view& text, int n) {
  if (text.empty() || n <= 0) return 0;
  const int choice = static_cast<unsigned char>(text.front() - '0') % n;
  text.remove_prefix(1);
  return choice;
}

// Made once per process: a directory of its own in the temporary directory,
// named after the target, becomes the current directory, with a dimension
// file of small limits for the engine's readers. True when it was made just
// now (the caller then adds the files its inputs name).
inline bool enter_engine_scratch_directory(std::string_view target) {
  static bool entered = false;
  if (entered) return false;
  entered = true;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tlvr_fuzz_" + std::string(target) + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::ofstream("pradex.dim") << "MaxPOINT = 400 !\nMaxREFLX = 200 !\nMaxPARAM = 40 !\nMaxOVERL = 40 !\n";
  return true;
}

// A file of this process in the temporary directory that holds the text;
// removed when the object goes. Each one has a name of its own, so that a
// reader that keeps a file open between calls never mistakes it for the
// previous input.
class Scratch_File {
 public:
  Scratch_File(std::string_view text, std::string_view extension) {
    static unsigned long sequence = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("tlvr_fuzz_" + std::to_string(::getpid()) + "_" + std::to_string(++sequence) +
             std::string(extension));
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  ~Scratch_File() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  Scratch_File(const Scratch_File&) = delete;
  Scratch_File& operator=(const Scratch_File&) = delete;
  std::string name() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tlvr::fuzz
