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
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tlvr_engine_sequential.h"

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
  // The first word as given, which alone chooses the sequential mode, and
  // the text after it: the command text of that mode.
  std::string first_word;
  std::string after_first_word;
  // The first word without its extension (from the last "." of its last path
  // component on).
  std::string control_code;
  // The second word without its extension, and that extension cut to six
  // characters; the control code and a blank extension without a second word.
  std::string data_code;
  std::string data_extension;
  bool data_given = false;  // the line has a second word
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

// The month and year of the build and the site, as the banner names them
// ("Mar2025-Pradex").
std::string_view Console_Build_Tag();

// The operating-system code of the running system for OS_Code: "LIN" on
// Linux, "MAC" on any other system (as the windowed start-up decides).
std::string Running_System_Code();

// The console banner, eight lines through Write_Screen_Line; its seventh line
// names the system of OS_Code.
void Write_Console_Banner();

// ------------------------------------------------------- sequential mode
// One control file refined over a numbered series of data files, each run
// starting from the control file the run before wrote back:
//
//     px2k seq xx yy 1 10                      xx.pcr over yy1.dat ... yy10.dat
//     px2k seq xx yy.xy 10 1 yynnyn 100        yy10.xy down to yy1.xy, keeping
//                                              PRF and HKL files, writing the
//                                              calculated patterns, no closing
//                                              prompt, the count from 100
//     px2k seq xx yy 1 3 nnnnnn -temp t.dat    temperatures from t.dat
//     px2k seq                                 every setting asked for
//
// The command text: the control-file code (taken unchanged, the file is
// <code>.pcr), the data-file code (cut at the first "." of its file name into
// the series code and the extension, ".dat" without one), the first and the last number, then
// five option characters (keep PRF, HKL, MIC/STR/SIZ and DIS files, write the
// calculated patterns; "y" or "Y" turns one on, blanks between them allowed),
// a sixth ("n" or "N" removes the closing prompt), the starting count and
// "-temp" with the temperature file. The numbers are written plainly (yy1,
// yy2 ...) or, when the smallest of the range exists only so, with leading
// zeros to the width found (yy001 ...). The engine's messages go to
// <code>.log, the screen shows one Chi2 line per file run; after each run
// <code>.out and <code>.sum are removed and the chosen outputs copied under
// the data file's name (xx.prf to yy001.prf, xx2.hkl to yy001_2.hkl, ...).
// The starting control file is kept as <code>_init_save.pcr.

// The settings of a series (Sequential_Series_Type), the names of its
// files and the outputs it keeps: tlvr_engine_sequential.h.

// Reads the settings of a command text that is not blank into the series and
// the run state (Control_Code, Save_Calc_Files, Numfile, the temperature
// file). A text without a blank, a rest without a blank after the control
// code or without two integers after the data code ends the program with
// "  ==> Error in command line! cmd_line=" and the text being read; a code
// that holds a control character ends it with a message that says so.
void Read_Sequential_Command_Text(std::string_view command_text, Sequential_Series_Type& series);

// Asks for the control code, the data code, the two numbers and the four
// keep options on standard output and reads each answer from standard input.
// An empty answer or the end of input keeps the default (the control code
// as data code, the number 0, the option off); a blank control code, a code
// too long for its field or holding a control character, and an answer to a
// number that is not an integer end the program.
void Ask_Sequential_Settings(Sequential_Series_Type& series);


// The sequential mode, with the command text after the mode's first word
// (blank: the settings are asked for); `run_refinement` makes one run
// (Run_Refinement in px2k). Returns after the series; a malformed command
// text, a blank control code, a log that cannot be created and a series
// whose files cannot be named end the program with a non-zero status.
void Console_Sequential_Run(std::string_view command_text, const std::function<void()>& run_refinement);

// The program: reads the arguments, chooses the way of working, runs
// `run_refinement` (Run_Refinement in px2k) for each refinement and returns
// the exit status of the stop that ended it. The log, when one was opened, is
// closed before it returns.
int Engine_Main_Console(std::span<const std::string> arguments, const std::function<void()>& run_refinement);

}  // namespace tlvr::engine
