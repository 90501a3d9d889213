// The run-request file: which first lines are requests, where the file is
// looked for, and that the engine leaves it as it found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fs = std::filesystem;

// A finish request is expected to push the counter just past the limit, to ncy + 1 = 11, while an
// ignored file must leave it at 3. The tests tell the two outcomes apart by the counter alone, so
// cycle_polled must never be set to ncy + 1.
constexpr int ncy = 10;
constexpr int cycle_polled = 3;

// The cycle counter after one poll of the file in the current directory
// holding `content` (no file when nullopt).
int counter_after_poll(const std::optional<std::string>& content) {
  // Binary mode keeps "\r\n" and a missing final newline as the case gives them. With nullopt
  // nothing is written and nothing is removed, so a file left by an earlier poll is still seen.
  if (content) std::ofstream("pradex.tmp", std::ios::binary) << *content;
  Refinement_Control.NCY = ncy;
  int cycle = cycle_polled;
  Poll_Stop_Request(cycle);
  return cycle;
}

TEST(RunRequest, FirstLinesThatFinishTheRefinement) {
  struct Case {
    std::optional<std::string> content;
    bool finishes;
  };
  // Blanks around the request and a trailing carriage return are tolerated; lower case, a doubled
  // inner blank and extra words are not. An empty first line hides a request on the second.
  const std::vector<Case> cases = {
      {"PRADEX FINISH REQUIRED\n", true},
      {"   PRADEX FINISH REQUIRED   \n", true},
      {"PRADEX FINISH REQUIRED", true},
      {"PRADEX FINISH REQUIRED\r\n", true},
      {"pradex finish required\n", false},
      {"PRADEX FINISH REQUIRED NOW\n", false},
      {"PRADEX  FINISH REQUIRED\n", false},
      {"WAITING COMMAND\n", false},
      {"\nPRADEX FINISH REQUIRED\n", false},
      {"", false},
      {"PRADEX FINI", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    // A new scratch directory for each case keeps the nullopt case from finding the file of the
    // case before it.
    Scratch_Directory dir;
    Pradex_Variable pradex(std::nullopt);
    EXPECT_EQ(counter_after_poll(c.content), c.finishes ? ncy + 1 : cycle_polled)
        << '"' << c.content.value_or("(no file)") << '"';
    EXPECT_TRUE(Recorded_Messages.boxes.empty());
  }
}

TEST(RunRequest, FileOfTheInstallationDirectory) {
  struct Case {
    std::string name;
    std::optional<std::string> pradex;  // relative to the scratch directory; nullopt: unset
    std::string request_file;           // where the request is written
  };
  const std::vector<Case> cases = {
      {"unset", std::nullopt, "pradex.tmp"},
      {"blank", "   ", "pradex.tmp"},
      {"directory", "install", "install/pradex.tmp"},
      {"directory with a separator", "install/", "install/pradex.tmp"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    fs::create_directory("install");
    // A named directory is joined to the scratch path. The unset and all-blank values go through
    // unchanged, since joining blanks would turn them into a directory name.
    const std::optional<std::string> pradex =
        c.pradex && c.pradex->find_first_not_of(' ') != std::string::npos
            ? std::optional<std::string>((dir.path() / *c.pradex).string())
            : c.pradex;
    Pradex_Variable variable(pradex);
    std::ofstream(c.request_file) << "PRADEX FINISH REQUIRED\n";
    // A request in the other place is not seen.
    std::ofstream(c.request_file == "pradex.tmp" ? "install/pradex.tmp" : "pradex.tmp") << "PRADEX STOP REQUIRED\n";
    Refinement_Control.NCY = ncy;
    int cycle = cycle_polled;
    // The file in the other place holds a stop request, so reading the wrong one gives a non-zero
    // result here and not just a wrong counter.
    EXPECT_EQ(Run_Until_Stop([&] { Poll_Stop_Request(cycle); }), 0) << c.name;
    EXPECT_EQ(cycle, ncy + 1) << c.name;
  }
}

TEST(RunRequest, StopRequestEndsTheProgram) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex(dir.path().string());
  write_file("pradex.tmp", {"  PRADEX STOP REQUIRED"});
  int cycle = cycle_polled;
  EXPECT_NE(Run_Until_Stop([&] { Poll_Stop_Request(cycle); }), 0);
  EXPECT_EQ(cycle, cycle_polled);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, "PRADEX INTERRUPTED");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
}

TEST(RunRequest, TheFileIsLeftAsItWas) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex(std::nullopt);
  const std::string content = "PRADEX FINISH REQUIRED\nsecond line\n";
  // An unremoved finish request finishes every later poll too.
  EXPECT_EQ(counter_after_poll(content), ncy + 1);
  // The helper resets the counter to 3 and writes nothing this time, so 11 can come only from the
  // file still lying there.
  EXPECT_EQ(counter_after_poll(std::nullopt), ncy + 1);
  EXPECT_EQ(file_lines("pradex.tmp"), (std::vector<std::string>{"PRADEX FINISH REQUIRED", "second line"}));
}

TEST(RunRequest, AFileThatCannotBeReadIsNoRequest) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex(std::nullopt);
  // A directory under the request's name exists but has no first line to read.
  fs::create_directory("pradex.tmp");
  EXPECT_EQ(counter_after_poll(std::nullopt), cycle_polled);
}

}  // namespace
