// What sorvan's tests share: a scratch directory that is the current
// directory for the life of the object (the program reads and writes there).
#pragma once

#include <filesystem>
#include <string>

#include "tool_tests.h"

namespace sorvan_tests {

struct In_Scratch {
  tool_tests::Scratch_Directory dir;
  std::filesystem::path previous;
  explicit In_Scratch(const std::string& name) : dir(name), previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path);
  }
  ~In_Scratch() { std::filesystem::current_path(previous); }
  In_Scratch(const In_Scratch&) = delete;
  In_Scratch& operator=(const In_Scratch&) = delete;
  void write(const std::string& name, const std::string& text) const { tool_tests::write_file(dir / name, text); }
  std::string read(const std::string& name) const { return tool_tests::file_text(dir / name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

}  // namespace sorvan_tests
