// The console engine's program: the way of working chosen from the command
// line, the interactive mode with its question after each run, the log file,
// the banner and the closing stop.
#include <sys/utsname.h>  // uname: the running system

#include <algorithm>  // clamp
#include <exception>
#include <string>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::string_view code_prompt = "  ==> Give the code of the files (xx for xx.pcr): ";
constexpr std::string_view no_input_text = "  No input file has been provided! ";
constexpr std::string_view closing_text = " END ";

// What the program keeps between its steps: whether it waits for Enter
// before its end ("lprompt").
struct Console_Session {
  bool final_prompt = false;
};

// A prompt on standard output without ending the line, and the line typed
// (blank at the end of input).
std::string answer_to(std::string_view prompt) {
  fio::write_text_no_advance(fio::stdout_unit, prompt);
  fio::flush_unit(fio::stdout_unit);
  std::string line;
  if (fio::read_record(fio::stdin_unit, line) != 0) line.clear();
  return line;
}

// The closing stop: the text as the stop box writes it, then the end of the
// program with status 0.
[[noreturn]] void end_with_success(std::string_view text) {
  Stop_Warning_Box(text, 0);
  Stop_Program(text, 0);
}

void hand_over_to_sequential_mode(std::string_view command_line, std::string_view command_text,
                                  Console_Session& session, const std::function<void()>& run_refinement) {
  Sequential_Mode = 1;
  session.final_prompt = false;
  if (command_line.find("multi_pattern") != std::string_view::npos) Multi_Pattern_Run = true;
  Console_Sequential_Run(command_text, run_refinement);
}

// The data files of the patterns as the run left them, and the control file.
void write_data_file_list() {
  Write_Screen_Line(" ");
  Write_Screen_Line(" => Data Files : ");
  const int patterns = std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns);
  for (int n = 1; n <= patterns; ++n)
    Write_Screen_Line("            - " + std::string(text::trimmed(at1(Data_Codes, n))) +
                      std::string(text::trimmed(at1(Data_Extensions, n))));
  Write_Screen_Line(" => PCR  File  : " + std::string(text::trimmed(Control_Code)));
}

// Runs the control file, then again while the answer to the question after
// each run is "s" (asked only in the interactive mode). Returns the answer
// that ended the runs ("q" without the question).
char run_while_same_problem(const std::function<void()>& run_refinement, bool ask_after_each_run) {
  Sequential_Mode = 0;
  Numfile = 0;
  char answer = 's';
  while (answer == 's' || answer == 'S') {
    run_refinement();
    write_data_file_list();
    if (!ask_after_each_run) return 'q';
    fio::write_record(fio::stdout_unit, " => Do you want to continue (<cr>=N)? ");
    const std::string line = answer_to("         (s:same, a:another problem): ");
    answer = line.empty() ? ' ' : line.front();
  }
  return answer;
}

// Tells on the screen where the output goes, opens the log (replacing an
// older file of its name) and points the messages at it. A log that cannot
// be created ends the program before any run.
void open_console_log(std::string_view third_part) {
  std::string name(text::trimmed(third_part));
  if (third_part.find('\n') != std::string_view::npos && !name.empty()) name.pop_back();
  name = std::string(text::trimmed(name)) + ".log";

  const std::string extension(text::trimmed(at1(Data_Extensions, 1)));
  Write_Console_Banner();
  Write_Screen_Line("                       PCR file: " + std::string(text::trimmed(Control_Code)) + ".pcr");
  Write_Screen_Line("                       DAT file: " + std::string(text::trimmed(at1(Data_Codes, 1))) +
                    (extension.empty() ? std::string(".dat") : extension));
  Write_Screen_Line("    Pradex log-output in file: " + name);
  if (fio::open_unit(console_log_unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Open_File_Name = text::cut_to(name, file_name_width);
    Report_Open_Error(console_log_unit);
    Stop_Warning_Box(Error_Message, 1);
  }
  Message_Unit = console_log_unit;
  Write_Console_Banner();
}

// A run given wholly on the command line: the codes, the final prompt or the
// log, the banner and one run.
void command_line_run(const Console_Command_Line& line, Console_Session& session,
                      const std::function<void()>& run_refinement) {
  Control_Code = line.control_code;
  at1(Data_Codes, 1) = line.data_code;
  at1(Data_Extensions, 1) = line.data_extension;
  Command_Line_Data_File = line.data_given ? line.data_code + line.data_extension : std::string();
  if (line.third_part == "lprompt")
    session.final_prompt = true;
  else if (!line.third_part.empty())
    open_console_log(line.third_part);
  if (Message_Unit == screen_unit) Write_Console_Banner();
  run_while_same_problem(run_refinement, false);
}

// The code asked for, runs until the answer is neither "s" nor "a", and the
// code asked for again after "a". A blank code ends the program.
void interactive_mode(Console_Session& session, const std::function<void()>& run_refinement) {
  for (;;) {
    Write_Console_Banner();
    const std::string code(text::trimmed(answer_to(code_prompt)));
    if (code.empty()) Stop_Warning_Box(no_input_text, 1);
    if (code.size() > file_name_width)
      Stop_Warning_Box(" => The code of the files is longer than " + std::to_string(file_name_width) + " characters",
                       1);
    Control_Code = code;
    at1(Data_Codes, 1).clear();
    at1(Data_Extensions, 1).clear();
    if (Selects_Sequential_Mode(Control_Code)) {
      hand_over_to_sequential_mode("", "", session, run_refinement);
      return;
    }
    const char answer = run_while_same_problem(run_refinement, true);
    if (answer != 'a' && answer != 'A') return;
  }
}

void console_program(std::span<const std::string> arguments, const std::function<void()>& run_refinement) {
  Message_Unit = screen_unit;
  OS_Code = Running_System_Code();
  Console_Session session;
  const Console_Command_Line line = Read_Console_Arguments(arguments);
  if (line.text.empty())
    interactive_mode(session, run_refinement);
  else if (Selects_Sequential_Mode(line.first_word))
    hand_over_to_sequential_mode(line.text, line.after_first_word, session, run_refinement);
  else
    command_line_run(line, session, run_refinement);
  if (session.final_prompt) answer_to("  ==> Please press <Enter> to finish ...  ");
  end_with_success(closing_text);
}

std::string_view variant_line(std::string_view os_code) {
  if (os_code == "WIN") return "                 (Multi_Pattern: WindowsConsole-version)";
  if (os_code == "LIN") return "                     (Multi_Pattern: Linux-version)";
  if (os_code == "MAC") return "                     (Multi_Pattern: MacIntosh-version)";
  if (os_code == "SOL") return "                     (Multi_Pattern: Solaris-version)";
  return "                     (Multi_Pattern: generic-version)";
}

}  // namespace

std::string_view Console_Build_Tag() { return TLVR_BUILD_TAG; }

std::string Running_System_Code() {
  utsname system{};
  if (::uname(&system) == 0 && std::string_view(system.sysname) != "Linux") return "MAC";
  return "LIN";
}

void Write_Console_Banner() {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  Write_Screen_Line(stars);
  Write_Screen_Line("        ** PROGRAM " + std::string(Program_Name) + " (Version " + std::string(Program_Version) +
                    " - " + std::string(Console_Build_Tag()) + ") **");
  Write_Screen_Line(stars);
  Write_Screen_Line("                       M U L T I -- P A T T E R N                ");
  Write_Screen_Line("            Rietveld, Profile Matching & Integrated Intensity");
  Write_Screen_Line("                 Refinement of X-ray and/or Neutron Data");
  Write_Screen_Line(variant_line(OS_Code));
  Write_Screen_Line(" ");
}

int Engine_Main_Console(std::span<const std::string> arguments, const std::function<void()>& run_refinement) {
  const int status = Run_Until_Stop([&] {
    try {
      console_program(arguments, run_refinement);
    } catch (const std::exception& error) {
      Stop_Warning_Box(" => The program stops on an internal error: " + std::string(error.what()), 1);
    }
  });
  fio::close_unit(console_log_unit);
  fio::flush_unit(fio::stdout_unit);
  return status == 0 && Run_Failed ? stop_failure_status : status;
}

}  // namespace tlvr::engine
