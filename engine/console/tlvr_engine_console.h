// The console engine px2k: its entry with the command line, the interactive
// mode, the final prompt and the log file; its banner; the hand-over to the
// sequential mode. The console bodies of the message routines (lines on
// standard output or in the log, answers from standard input) are declared
// with the run driver and built beside this header.
//
//     px2k                      asks for the code of the files
//     px2k xx                   runs xx.pcr; the data file is xx (extensions tried)
//     px2k xx.pcr yy.dat        runs xx.pcr on yy.dat
//     px2k xx yy lprompt        ... and waits for Enter before it ends
//     px2k xx yy run1           ... with the output of the run in run1.log
//     px2k seq <command text>   the sequential mode ("seq" or "cyc", any case)
//
// Every line goes through Write_Screen_Line to Message_Unit, so into the log
// once it is open; the prompts are written to standard output and answered
// from standard input (an answer at the end of input is blank). The program
// ends through a stop: the closing " END " with exit status 0, a stop on an
// error (a run that cannot go on, no code given, a command line too long)
// with a non-zero status.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tlvr::engine {

// Width of the joined command line and unit of the log file.
inline constexpr std::size_t console_command_line_width = 256;
inline constexpr int console_log_unit = 34;

// The process's arguments taken apart. Each argument is one word (its
// surrounding blanks dropped, blank arguments left out).
struct Console_Command_Line {
  // The words joined by single blanks, a word that holds a blank in double
  // quotes; blank when there is no word.
  std::string text;
  // The text after the first word: the command text of the sequential mode.
  std::string after_first_word;
  // The first word without its extension (from the last "." of its last path
  // component on).
  std::string control_code;
  // The second word without its extension, and that extension cut to six
  // characters; the control code and a blank extension without a second word.
  std::string data_code;
  std::string data_extension;
  // The further words joined by single blanks: "lprompt" or the log's name.
  std::string third_part;
};

// Takes the arguments apart. A joined command line longer than 256
// characters is refused: the stop box names the limit and the program ends.
Console_Command_Line Read_Console_Arguments(std::span<const std::string> arguments);

// Splits a file name at the last "." of its last path component into the
// code and the extension with its dot; without such a "." the whole name is
// the code and the extension is blank ("../data/yy" has none).
void Split_File_Extension(std::string_view name, std::string& code, std::string& extension);

// True when the first three characters of the word, in lower case, are "seq"
// or "cyc": the word selects the sequential mode.
bool Selects_Sequential_Mode(std::string_view word);

// The month and year of the build and the site, as the banner names them
// ("Mar2025-Pradex").
std::string_view Console_Build_Tag();

// The operating-system code of the running system for OS_Code: "LIN" on
// Linux, "MAC" on any other system (as the windowed start-up decides).
std::string Running_System_Code();

// The console banner, eight lines through Write_Screen_Line; its seventh line
// names the system of OS_Code.
void Write_Console_Banner();

// The sequential mode: one control file applied to a numbered series of data
// files, with the command text after the mode's first word (blank: the mode
// asks for its settings). Until it is built, a stand-in that says so and
// stops the program with a non-zero status.
void Console_Sequential_Run(std::string_view command_text);

// The program: reads the arguments, chooses the way of working, runs
// `run_refinement` (Run_Refinement in px2k) for each refinement and returns
// the exit status of the stop that ended it. The log, when one was opened, is
// closed before it returns.
int Engine_Main_Console(std::span<const std::string> arguments, const std::function<void()>& run_refinement);

}  // namespace tlvr::engine
