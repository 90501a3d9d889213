// What a start comes to: recorded starts answer with the status the test
// scripts; real starts tell a program that failed from one that could not
// start, and a program that does not end is ended at the bound.
#include <algorithm>  // count

#include "gui_test_support.h"
#include "tlvr_system_helpers.h"  // executable_directory, find_on_path

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiProcesses = Kit_Test;

namespace {

struct Outcome {
  int started;
  int status;
  int timed_out;
  int error;
};

Outcome last_outcome() {
  return {gk::InfoOsCommand(gk::CommandStarted), gk::InfoOsCommand(gk::CommandExitStatus),
          gk::InfoOsCommand(gk::CommandTimedOut), gk::InfoError(1)};
}

void expect_outcome(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_EQ(got.started, want.started) << what;
  EXPECT_EQ(got.status, want.status) << what;
  EXPECT_EQ(got.timed_out, want.timed_out) << what;
  EXPECT_EQ(got.error, want.error) << what;
}

}  // namespace

TEST_F(GuiProcesses, RecordedStartsAnswerWithTheScriptedOutcome) {
  struct Case {
    const char* what;
    int script;  // exit status, or -99 for a start that fails, or -98 for nothing scripted
    int flags;
    Outcome want;
  };
  const Case cases[] = {
      {"waiting, hidden, status 3", 3, gk::ProcBlocked + gk::ProcHide, {1, 3, 0, gk::ErrNone}},
      {"waiting, status 1", 1, gk::ProcBlocked, {1, 1, 0, gk::ErrNone}},
      {"not waiting has no status", 7, 0, {1, gk::StatusAbnormalEnd, 0, gk::ErrNone}},
      {"could not start", -99, gk::ProcBlocked, {0, gk::StatusAbnormalEnd, 0, gk::ErrCommand}},
      {"nothing scripted: started, status 0", -98, gk::ProcBlocked, {1, 0, 0, gk::ErrNone}},
  };
  for (const auto& c : cases) {
    if (c.script == -99) drv::script_start_failure();
    else if (c.script != -98) drv::script_start(c.script);
    gk::IOsCommand({"quellin", "code"}, c.flags);
    expect_outcome(last_outcome(), c.want, c.what);
  }
  EXPECT_EQ(drv::processes().size(), std::size(cases)) << "every start is recorded, none is run";
}

TEST_F(GuiProcesses, RealStartsTellFailureFromAProgramThatCannotStart) {
  drv::run_processes(true);
  struct Case {
    std::vector<std::string> argv;
    Outcome want;
  };
  const Case cases[] = {
      {{"/bin/true"}, {1, 0, 0, gk::ErrNone}},
      {{"/bin/false"}, {1, 1, 0, gk::ErrNone}},
      {{TLVR_ARGV_RECORDER}, {1, 2, 0, gk::ErrNone}},  // ends with 2 when given no file
      {{"/no/such/program/anywhere"}, {0, gk::StatusAbnormalEnd, 0, gk::ErrCommand}},
  };
  for (const auto& c : cases) {
    gk::IOsCommand(c.argv, gk::ProcBlocked + gk::ProcHide);
    expect_outcome(last_outcome(), c.want, c.argv[0]);
  }
  gk::IOsCommand({"/no/such/program/anywhere"}, 0);
  expect_outcome(last_outcome(), {0, gk::StatusAbnormalEnd, 0, gk::ErrCommand}, "not waiting, cannot start");
}

TEST_F(GuiProcesses, ProgramThatDoesNotEndIsEndedAtTheBound) {
  drv::run_processes(true);
  gk::IOsCommandTimeLimit(200);
  gk::IOsCommand({"/bin/sleep", "600"}, gk::ProcBlocked + gk::ProcHide);
  expect_outcome(last_outcome(), {1, gk::StatusAbnormalEnd, 1, gk::ErrNone}, "sleep");
  // A program that ends within the bound keeps its own status.
  gk::IOsCommand({"/bin/false"}, gk::ProcBlocked);
  expect_outcome(last_outcome(), {1, 1, 0, gk::ErrNone}, "false within the bound");
}

TEST_F(GuiProcesses, AWaitingStartReadsAnEmptyStandardInput) {
  drv::run_processes(true);
  gk::IOsCommandTimeLimit(20000);  // a program left waiting for input would end at the bound
  gk::IOsCommand({"/bin/cat"}, gk::ProcBlocked + gk::ProcHide);
  expect_outcome(last_outcome(), {1, 0, 0, gk::ErrNone}, "cat reads the end of its input at once");
}

// A waited program's last lines of standard output and error are kept, in
// the order written, for the front end to tell why it failed; a recorded
// start tells the output the test scripts.
TEST_F(GuiProcesses, TheLastLinesOfAFailedProgramAreTold) {
  drv::run_processes(true);
  for (int flags : {gk::ProcBlocked + gk::ProcHide, gk::ProcBlocked}) {
    SCOPED_TRACE(flags);
    gk::IOsCommand({"/bin/sh", "-c",
                    "i=1; while [ $i -le 30 ]; do echo line $i; i=$((i+1)); done; echo ' => Fatal: no group' >&2; "
                    "echo; echo '   '; exit 3"},
                   flags);
    EXPECT_EQ(gk::InfoOsCommand(gk::CommandExitStatus), 3);
    EXPECT_EQ(gk::InfoOsCommandOutput(3), "line 29\nline 30\n => Fatal: no group") << "blank lines at the end dropped";
    EXPECT_EQ(gk::command_failure_text("sh"), "The program sh ended with the status 3:\n" + gk::InfoOsCommandOutput());
    const std::string told = gk::command_failure_text("sh");
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 12) << "the twelve last lines";
  }
  gk::IOsCommand({"/bin/true"}, gk::ProcBlocked + gk::ProcHide);
  EXPECT_EQ(gk::command_failure_text("true"), "") << "a program that ended well";
  gk::IOsCommand({"/no/such/program"}, gk::ProcBlocked + gk::ProcHide);
  EXPECT_EQ(gk::command_failure_text("program"), "The program program could not be started");
  gk::IOsCommand({"/bin/sh", "-c", "echo gone; exit 1"}, 0);
  EXPECT_EQ(gk::InfoOsCommandOutput(), "") << "a start not waited for keeps nothing";
  EXPECT_EQ(gk::command_failure_text("sh"), "");
  drv::run_processes(false);
  drv::script_start(1, " => Generators of the Space group: Q 9 z not determined!\n");
  gk::IOsCommand({"quellin", "job"}, gk::ProcBlocked + gk::ProcHide);
  EXPECT_EQ(gk::command_failure_text("quellin"),
            "The program quellin ended with the status 1:\n => Generators of the Space group: Q 9 z not determined!");
}

// A bare name is started as the program the suite's search finds for it; a
// name found nowhere is not started, and the failure says where it was
// looked for. The record of a start tells the file the kit would start.
TEST_F(GuiProcesses, ABareNameIsFoundOrToldWhereItWasLookedFor) {
  const std::string self_folder = tlvr::system_helpers::executable_directory();
  const std::string sh = tlvr::system_helpers::find_on_path("sh");
  ASSERT_FALSE(sh.empty());
  struct Case {
    std::vector<std::string> argv;
    std::string program;
  };
  const Case cases[] = {
      {{"sh", "-c", "exit 0"}, sh},
      {{"/bin/true"}, "/bin/true"},
      {{"no_such_tlvr_program"}, ""},
  };
  for (const Case& c : cases) gk::IOsCommand(c.argv, gk::ProcBlocked);
  ASSERT_EQ(drv::processes().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(drv::processes()[i].program, cases[i].program) << cases[i].argv[0];

  drv::run_processes(true);
  gk::IOsCommand({"sh", "-c", "exit 4"}, gk::ProcBlocked + gk::ProcHide);
  expect_outcome(last_outcome(), {1, 4, 0, gk::ErrNone}, "sh found on the PATH");
  for (int flags : {gk::ProcBlocked + gk::ProcHide, 0}) {
    gk::IOsCommand({"no_such_tlvr_program", "x"}, flags);
    expect_outcome(last_outcome(), {0, gk::StatusAbnormalEnd, 0, gk::ErrCommand}, "found nowhere");
    EXPECT_EQ(gk::command_failure_text("no_such_tlvr_program"),
              "The program no_such_tlvr_program could not be started: it was found neither beside the running "
              "program (" + self_folder + "), nor on the PATH");
  }
}
