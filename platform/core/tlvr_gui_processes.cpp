// Starting programs with an argument vector (no shell ever sees it), waiting
// for their end with the windows repainted and the user's input held, the
// bound on a wait, and what the last start came to: whether the program
// started, the status it ended with, whether the bound ended it.
#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>

#include "tlvr_gui_kit_state.h"
#include "tlvr_system_helpers.h"  // command_words

namespace tlvr::gui_kit {

using namespace detail;

namespace {

// Polling interval of a waiting start, and how long a program ended at the
// bound is given to go before it is killed.
constexpr int PollMilliseconds = 100;
constexpr int TerminateGraceMilliseconds = 1000;

// The outcome of the last start.
void record_outcome(bool started, int exit_status, bool timed_out) {
  Kit_State& k = kit();
  k.last_start_started = started;
  k.last_start_status = exit_status;
  k.last_start_timed_out = timed_out;
  if (!started) set_error(ErrCommand);
}

// Waits for the program's end, or for the bound; the user's input meanwhile
// is held and queued at the end of the outermost wait.
void wait_for_end(QProcess& process) {
  Kit_State& k = kit();
  bool outer_wait = !k.waiting_start;
  k.waiting_start = true;
  QElapsedTimer clock;
  clock.start();
  bool timed_out = false;
  while (!process.waitForFinished(PollMilliseconds)) {
    if (process.state() == QProcess::NotRunning) break;
    if (k.start_time_limit > 0 && clock.elapsed() >= k.start_time_limit) {
      timed_out = true;
      process.terminate();
      if (!process.waitForFinished(TerminateGraceMilliseconds)) {
        process.kill();
        process.waitForFinished(-1);
      }
      break;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    refresh_canvases();
  }
  if (outer_wait) {
    k.waiting_start = false;
    while (!k.held.empty()) {
      k.queue.push_back(k.held.front());
      k.held.pop_front();
    }
  }
  bool normal = !timed_out && process.exitStatus() == QProcess::NormalExit;
  record_outcome(true, normal ? process.exitCode() : StatusAbnormalEnd, timed_out);
}

}  // namespace

std::vector<std::string> command_line_words(std::string_view line) { return system_helpers::command_words(line); }

void IOsCommand(const std::vector<std::string>& argv, int flags) {
  Kit_State& k = kit();
  if (argv.empty() || argv[0].empty()) {
    record_outcome(false, StatusAbnormalEnd, false);
    return;
  }
  if (k.session_hook) {
    std::error_code ec;
    hook::Process_Record record;
    record.argv = argv;
    record.flags = flags;
    record.directory = std::filesystem::current_path(ec).string();
    hook::Start_Outcome outcome;
    if (!k.session_hook->start_program(record, outcome)) {
      bool waits = (flags & ProcBlocked) != 0;
      record_outcome(outcome.started, outcome.started && waits ? outcome.exit_status : StatusAbnormalEnd, false);
      return;
    }
  }

  ensure_application();
  QString program = to_qt(argv[0]);
  QStringList arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) arguments << to_qt(argv[i]);
  if (!(flags & ProcBlocked)) {
    // A start without waiting has no status to tell.
    record_outcome(QProcess::startDetached(program, arguments), StatusAbnormalEnd, false);
    return;
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // The program reads an empty standard input: a question it asks ends at
  // once instead of waiting for a line nobody can type.
  process.setStandardInputFile(QProcess::nullDevice());
  if (flags & ProcHide) {
    // No window for the program: its console output goes nowhere.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
  } else {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  }
  process.start();
  if (!process.waitForStarted()) {
    record_outcome(false, StatusAbnormalEnd, false);
    return;
  }
  wait_for_end(process);
}

void IOsCommandLine(const std::string& line, int flags) { IOsCommand(command_line_words(line), flags); }

void IOsCommandTimeLimit(int milliseconds) { kit().start_time_limit = milliseconds > 0 ? milliseconds : 0; }

int InfoOsCommand(int item) {
  const Kit_State& k = kit();
  switch (item) {
    case CommandStarted: return k.last_start_started ? 1 : 0;
    case CommandExitStatus: return k.last_start_status;
    case CommandTimedOut: return k.last_start_timed_out ? 1 : 0;
    default: return 0;
  }
}

}  // namespace tlvr::gui_kit
