// Fixture of the kit's tests: each test runs under the test driver, and
// leaves no unanswered prompt or waited-for message behind.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>  // getpid

#include <filesystem>
#include <string>

#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"

// A path in the temporary directory that no other test process uses, so that
// several test runs on one machine never meet in their files.
inline std::filesystem::path scratch_path(const std::string& name) {
  return std::filesystem::temp_directory_path() / (std::to_string(getpid()) + " " + name);
}

class Kit_Test : public testing::Test {
 protected:
  void SetUp() override { tlvr::gui_kit::driver::start(); }
  void TearDown() override {
    for (const auto& f : tlvr::gui_kit::driver::failures()) ADD_FAILURE() << "driver: " << f;
    tlvr::gui_kit::driver::stop();
  }

 public:
  // Empties the queue of what opening windows sent (resize, expose).
  static void drain_messages() {
    int kind = 0;
    tlvr::gui_kit::Win_Message m;
    do tlvr::gui_kit::WMessagePeek(kind, m);
    while (kind != 0);
  }
  // The next message, which the test expects to be waiting.
  static int next_message(tlvr::gui_kit::Win_Message& m) {
    int kind = 0;
    tlvr::gui_kit::WMessagePeek(kind, m);
    return kind;
  }
};
