// Pattern texts for the tests of the diffraction-pattern module: written to
// files of their own, or served by an in-memory unit of the text runtime.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_string_utilities.h"

namespace powder_patterns_test {

// The unit the reader tests connect to their texts.
inline constexpr int reader_unit = 47;

// A folder of its own for each test (tests run in parallel), removed after it.
class Pattern_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    tlvr::powder_patterns::Init_Err_Patterns();
    tlvr::fortran_io::init_err_fortran_io();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("tlvr_patterns_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    tlvr::powder_patterns::Init_Err_Patterns();
  }

  // Writes the text into the test's folder and gives the file's path.
  std::string write_file(const std::string& name, const std::string& text) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The file's text, "" when it cannot be read.
  static std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

// Runs a reader on the text through an in-memory unit.
template <class Reader>
void read_text(Reader reader, const std::string& text, tlvr::powder_patterns::Powder_Pattern_Type& pattern) {
  tlvr::fortran_io::Unit_Redirect unit(reader_unit, text);
  reader(reader_unit, pattern);
}

// A pattern of y = f(x) on first..last at the step (the point count rounded),
// x_min, x_max, step and constant_step set.
template <class F>
tlvr::powder_patterns::Powder_Pattern_Type sampled_pattern(float first, float last, float step, F f) {
  tlvr::powder_patterns::Powder_Pattern_Type p;
  const int n = static_cast<int>(std::lround((last - first) / step)) + 1;
  tlvr::powder_patterns::New_Powder_Pattern(p, n);
  for (int i = 0; i < n; ++i) {
    p.x[i] = first + static_cast<float>(i) * step;
    p.y[i] = f(p.x[i]);
  }
  p.x_min = first;
  p.x_max = p.x[n - 1];
  p.step = step;
  p.constant_step = true;
  return p;
}

// The text of fixture `name` in the module's tests/data.
inline std::string fixture_path(const std::string& name) { return std::string(TLVR_TEST_DATA_DIR) + "/" + name; }

}  // namespace powder_patterns_test
