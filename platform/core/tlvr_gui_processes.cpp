// Starting programs with an argument vector (no shell ever sees it), a
// program of the suite found where a build puts it, waiting
// for their end with the windows repainted and the user's input held, the
// bound on a wait, and what the last start came to: whether the program
// started, the status it ended with, whether the bound ended it, and the end
// of what it wrote.
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>  // fwrite, fflush: a shown program's output passed on
#include <filesystem>

#include "tlvr_gui_kit_state.h"
#include "tlvr_system_helpers.h"  // command_words, suite_program

namespace tlvr::gui_kit {

using namespace detail;

namespace {

// Polling interval of a waiting start, and how long a program ended at the
// bound is given to go before it is killed.
constexpr int PollMilliseconds = 100;
constexpr int TerminateGraceMilliseconds = 1000;
// How much of a waited program's output is kept: enough for its last lines.
constexpr std::size_t OutputKeptBytes = 16384;
// The longest line told in a failure text; a longer one is cut there.
constexpr std::size_t OutputLineWidth = 300;

// Appends to the kept output, dropping its beginning beyond the limit.
void keep_output(const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  std::string& kept = kit().last_start_output;
  kept.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (kept.size() > OutputKeptBytes) kept.erase(0, kept.size() - OutputKeptBytes);
}

// What the program wrote since the last look (its standard output and
// error in one stream, in the order written): kept, and passed on to this
// program's standard output when the program has a window.
void take_output(QProcess& process, bool shown) {
  const QByteArray bytes = process.readAllStandardOutput();
  keep_output(bytes);
  if (!shown || bytes.isEmpty()) return;
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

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
void wait_for_end(QProcess& process, bool shown) {
  Kit_State& k = kit();
  bool outer_wait = !k.waiting_start;
  k.waiting_start = true;
  QElapsedTimer clock;
  clock.start();
  bool timed_out = false;
  while (!process.waitForFinished(PollMilliseconds)) {
    take_output(process, shown);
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
  take_output(process, shown);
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
  k.last_start_output.clear();
  k.last_start_not_found.clear();
  k.last_start_waited = (flags & ProcBlocked) != 0;
  if (argv.empty() || argv[0].empty()) {
    record_outcome(false, StatusAbnormalEnd, false);
    return;
  }
  // A program of the suite started by its name is found as the user of a
  // build runs it: beside this program, in its own folder of the build tree,
  // then on the PATH.
  const std::string found = system_helpers::suite_program(argv[0]);
  if (k.session_hook) {
    std::error_code ec;
    hook::Process_Record record;
    record.argv = argv;
    record.flags = flags;
    record.directory = std::filesystem::current_path(ec).string();
    record.program = found;
    hook::Start_Outcome outcome;
    if (!k.session_hook->start_program(record, outcome)) {
      bool waits = (flags & ProcBlocked) != 0;
      record_outcome(outcome.started, outcome.started && waits ? outcome.exit_status : StatusAbnormalEnd, false);
      if (outcome.started && waits) k.last_start_output = outcome.output;
      return;
    }
  }

  if (found.empty()) {
    k.last_start_not_found = system_helpers::suite_program_not_found(argv[0]);
    record_outcome(false, StatusAbnormalEnd, false);
    return;
  }
  ensure_application();
  QString program = to_qt(found);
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
  // Its output is read as it comes: the end is kept, so that a failure can
  // be told with the program's own last lines; a program with a window
  // (no ProcHide) has it passed on to this program's console as well.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  if (!process.waitForStarted()) {
    record_outcome(false, StatusAbnormalEnd, false);
    return;
  }
  wait_for_end(process, (flags & ProcHide) == 0);
}

void IOsCommandLine(const std::string& line, int flags) { IOsCommand(command_line_words(line), flags); }

void IOsCommandTimeLimit(int milliseconds) { kit().start_time_limit = milliseconds > 0 ? milliseconds : 0; }

std::string InfoOsCommandOutput(int lines) {
  std::vector<std::string> found;
  std::string line;
  auto end_line = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > OutputLineWidth) line.resize(OutputLineWidth);
    found.push_back(line);
    line.clear();
  };
  for (const char c : kit().last_start_output) {
    if (c == '\n') end_line();
    else line += c;
  }
  if (!line.empty()) end_line();
  while (!found.empty() && found.back().find_first_not_of(" \t\r") == std::string::npos) found.pop_back();
  const std::size_t wanted = lines > 0 ? static_cast<std::size_t>(lines) : 0;
  const std::size_t first = found.size() > wanted ? found.size() - wanted : 0;
  std::string text;
  for (std::size_t i = first; i < found.size(); ++i) text += (i > first ? "\n" : "") + found[i];
  return text;
}

std::string command_failure_text(const std::string& program) {
  const Kit_State& k = kit();
  if (!k.last_start_started)
    return "The program " + program + " could not be started" +
           (k.last_start_not_found.empty() ? std::string() : ": " + k.last_start_not_found);
  // A start that was not waited for has no end of its own to tell.
  if (!k.last_start_waited || k.last_start_status == 0) return {};
  std::string text = "The program " + program;
  if (k.last_start_timed_out) text += " was ended after running too long";
  else if (k.last_start_status == StatusAbnormalEnd) text += " did not end normally";
  else text += " ended with the status " + std::to_string(k.last_start_status);
  const std::string lines = InfoOsCommandOutput();
  if (!lines.empty()) text += ":\n" + lines;
  return text;
}

std::string command_not_found_text() { return kit().last_start_not_found; }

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
