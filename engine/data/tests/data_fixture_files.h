// The small data files of the data readers' tests (their tests/data/
// folder), read by name for the tests of every layout.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_engine_test_support.h"

namespace tlvr::engine::test_support {

// The lines of the fixture; a fixture that is missing or empty fails the
// test that asks for it.
inline std::vector<std::string> fixture(const std::string& name) {
  const std::vector<std::string> lines = file_lines(std::filesystem::path(TLVR_TEST_DATA_DIR) / name);
  EXPECT_FALSE(lines.empty()) << name;
  return lines;
}

}  // namespace tlvr::engine::test_support
