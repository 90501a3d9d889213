// Run control of the engine: the run driver that takes one control file from
// reading to final output, the message routines every subsystem reports
// through, the opener of run files by purpose, the run timer and the poll of
// the run-request file.
//
// Messages
//   Write_Screen_Line, Write_Message_Value, Stop_Warning_Box,
//   Error_Message_Box, Get_Answer_Text and Refresh_Live_Plot are declared here and have one body
//   per build, chosen at link time: the console body (engine/console/), the
//   windowed body (engine/windowed/) and the recording body of the tests
//   (engine/test_support/). The bodies share Message_Value_Text, the library's
//   scroll_line_text and Stop_Program below.
//       Write_Screen_Line(" => Reading control file *.PCR ...");
//       Write_Message_Value(" Termination forced by user at cycle", 3, 0.0f, 1);
//
// Stopping
//   A stop box with a non-zero stop flag ends the program: it throws
//   Program_Stop, which unwinds to the program's main. Each main runs its
//   work inside Run_Until_Stop, which closes the listing and the summary with
//   what was written and gives the stop's exit status: non-zero for the stop
//   box, which the engine raises on its errors; a program that ends its
//   normal run through a stop of its own gives 0 (Stop_Program(text, 0)).
//       int main() { return Run_Until_Stop([] { Run_Refinement(); }); }
//
// Errors
//   A routine that fails (Open_Run_File, Report_Open_Error, the readers) sets
//   the pending error, Error_Flag and Error_Message of the engine's state, and
//   returns; the caller shows the message with Stop_Warning_Box(Error_Message, 1).
//
// Run files
//   Open_Run_File(purpose, pattern, phase) opens every file of a run on the
//   unit of its purpose (units of the library's Fortran-style runtime):
//       Open_Run_File(2, 0, 0);     // x.out on unit 7, x.sum on unit 8
//       Open_Run_File(19, 2, 3);    // x3_2.sub on unit 23 in a two-pattern run
//   The purposes are listed with the routine below.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tlvr::engine {

// ------------------------------------------------------ program identity
// Name with edition and version text of the engine, in its banners.
inline constexpr std::string_view Program_Name = "Pradex.2k";
inline constexpr std::string_view Program_Version = "5.60";

// The banner's program line "** PROGRAM <name> (Version <version>) **" after
// `lead` blanks, exactly as wide as the banner's row of 58 asterisks after the
// same lead (a longer name or version is never cut).
std::string Program_Line(std::size_t lead);

// --------------------------------------- message interface, one body per build
// One message line: two blanks for a blank text; the text unchanged when its
// first or second character is "="; otherwise an arrow and the text. Goes to
// the screen when Message_Unit is screen_unit, else to the unit Message_Unit.
void Write_Screen_Line(std::string_view text);
// One message line with a number (Message_Value_Text), to the same place.
void Write_Message_Value(std::string_view text, int integer_value, float real_value, int mode);
// Shows the text ("Stop/Warning Box"); with a non-zero stop flag the program
// ends there (Stop_Program), with 0 the routine returns.
void Stop_Warning_Box(std::string_view text, int stop);
// Shows the text in an error box titled "Error Message", or the given title
// (at most 80 characters). Never ends the program.
void Error_Message_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);
// The answer to a question the control-file reader would put to a user at a
// keyboard, cut to `width`; blank when no answer can be had (the windowed
// build, the end of input).
void Get_Answer_Text(std::string& text, std::size_t width = 512);
// Writes a line of diagnostics to the program's standard output as it is
// (the console build, buffered); the windowed build writes nothing.
void Write_Standard_Output_Line(std::string_view text);
// Redraws the live plot of the fit after a step of the refinement (counter:
// the cycle, or 1 after the cycles; 0 or less draws nothing). The windowed
// build draws its plot; the console build has none (Empty_Plot_Refresh).
void Refresh_Live_Plot(int counter);

// ------------------------------------------------ shared by the bodies
// The line of Write_Message_Value: " =>" (three blanks instead when the
// text's first or second character is "="), the text without trailing blanks,
// then by mode: 1 the integer in I8; 2 the real in `real_descriptor`; 3 the
// integer in I8, "and " and the real; any other mode nothing. The line comes
// without trailing blanks and is never cut.
std::string Message_Value_Text(std::string_view text, int integer_value, float real_value, int mode,
                               std::string_view real_descriptor = "G12.4");

// Exit status of a program ended by a stop box.
inline constexpr int stop_failure_status = 1;

// Thrown by Stop_Program to end the program. Not a std::exception, so that no
// handler of ordinary errors on the way to main can swallow a stop.
struct Program_Stop {
  std::string text;  // the stop box's text
  int exit_status = stop_failure_status;
};

// Ends the program: unwinds to Run_Until_Stop.
[[noreturn]] void Stop_Program(std::string_view text, int exit_status = stop_failure_status);

// Runs a program's work. Returns 0 when it returns, or the exit status of the
// stop that ended it, after closing units 7 and 8 (the run's listing and
// summary keep what was written) and flushing the screen.
int Run_Until_Stop(const std::function<void()>& work);

// ---------------------------------------------------- pending error and helpers
// Sets Error_Flag and puts the message into Error_Message (512 characters).
void Set_Pending_Error(std::string_view message);

// Sets the pending error " => Error opening file: <Open_File_Name> Unit:<unit
// in I2>".
void Report_Open_Error(int unit);

// The local date and time: `date` "yyyymmdd", `time` "hhmmss.sss"; refreshes
// Date_Time_Values and sets Date_Time_Text to
// "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss".
void Current_Date_Time(std::string& date, std::string& time);

// Seeds the library's uniform generator (random_uniform): from the clock when
// the first value is 0 (or there is none), else with the leading values, as
// many as the generator's seed holds.
void Set_Random_Seed(std::span<const int> seed);

// The format "(a,iK)" that writes a text and n in exactly its K digits, and K:
// 1 for 0 to 9, ..., 8 for 10,000,000 to 99,999,999; 9 for negative n and
// for n of 100,000,000 or more.
void Int_Format(int n, std::string& format);
void Int_Format(int n, std::string& format, int& digits);

// Stands where the windowed build refreshes its live plot; does nothing.
void Empty_Plot_Refresh();

// Sources of the clocks, for tests: the local date and time as the eight
// values of Date_Time_Values, and a monotonic clock in seconds. When empty,
// the system's clocks are used.
inline std::function<std::array<int, 8>()> Local_Date_Time_Source;
inline std::function<double()> Monotonic_Clock_Source;

// ------------------------------------------------------------ run files
// Opens the file of a purpose for pattern n (0 where none) and phase p (1 to
// 16; for purpose 11 the option). code is Control_Code, dcode
// Data_Codes(n), sfx the pattern suffix ("_" and n while Pattern_Suffix_On,
// "_" alone for n <= 0; nothing otherwise), p the phase's digits:
//    -1  unit 1  code.new (read)                     16  unit 19 code.new (write)
//     1  unit 1  code.pcr (read)                      2  units 7, 8 code.out, code.sum
//     3  unit 3  code.sym                             4  unit 2  code.rpa (appended)
//     5  unit 4  dcode + extension (".dat" when blank), then .uxd .acq .csv .udf .jcp .xrdml
//     6  unit 15 reflection list: dcode + extension when the data file holds it, else
//                code p sfx.hkl; then dcode sfx.int, hkl p sfx.hkl, code p sfx.int
//     7  unit 9  code sfx.fou                         8  unit 10 code sfx.hkl
//     9  unit 11 code.sav (appended)
//    10  unit 16 code p sfx.hkl, or hkl_out p sfx.hkl after an alternative name of purpose 6
//    11  unit 17 code sfx.prf; option <= -2: code sfx, digits of -option, .prf
//    12  unit 12 code sfx.bac, else dcode.bac, each only when it exists (read)
//   -12  unit 12 code sfx.bac, then dcode.bac (opened or created, written)
//    13  unit 13 Resolution_File_Names(n)             14  unit 14 code sfx.sim
//    15  unit 18 code p.sch                           17  unit 21 code.ins (n = 0), code sfx.inp
//    18  unit 22 code p.atm                           19  unit 23 code p sfx.sub
//    20  unit 24 code.shp, then global.shp (read)     21  unit 25 code sfx.cor, then cor sfx.cor (read)
//    22  unit 26 code p_cltr.int (n <= 1), code p sfx_cltr.int
//    24  unit 29 code p sfx.mic                       25  unit 31 code.spf
//    26  unit 32 edma.input                         1000  switches the pattern suffix on
// Every other file is written new. A unit still connected is closed first. A
// name that carries the phase needs a phase of 1 to 16 (for purpose 11 an
// option of -2 to -16); another phase is an error. On failure the pending
// error holds the purpose's message and the file is not open; the routine
// never shows anything.
void Open_Run_File(int purpose, int n, int p);

// ------------------------------------------------------------- run timer
// Mode 1 starts the run timer; mode 2 writes the time elapsed since then to
// the screen and to units 7 and 8 in seconds and in minutes; other modes do
// nothing.
void Cpu_Time_Report(int mode);

// ------------------------------------------------------------- run driver
// One run of the control file Control_Code: opens <code>.pcr (<code>.new
// when use_new_file is 1), the listing and the summary; writes their banners;
// has the control file read (passing `interactive` on), the run set up, the
// refinement or the search chosen by |Cry| made and the final output
// written; closes with the run time and the end lines. A fatal error ends the
// program through the stop box. Returns the run's error status: 0 when the
// run reached its final output, else the refinement loop's status (which it
// has reported itself).
int Run_Refinement(std::optional<int> interactive = std::nullopt, int use_new_file = 0);
// Set by Run_Refinement when a run's refinement loop ended on a failure (a
// singular matrix, a divergence); a program that ends normally afterwards
// exits with stop_failure_status all the same.
inline bool Run_Failed = false;

// ------------------------------------------------------------- set-up
// Prepares the run after its control file is read: data, reflections,
// scattering tables and the echo of the run conditions (its steps:
// tlvr_engine_run_setup.h). Errors are left in the pending error or in the
// engine's input-error state, whose code is then above 0.
void Setup_Run();

// ------------------------------------------------------------- run request
// Reads the first line of the run-request file, $PRADEX/pradex.tmp (or
// ./pradex.tmp when PRADEX is unset or blank). "PRADEX STOP REQUIRED" stops
// the program with "PRADEX INTERRUPTED"; "PRADEX FINISH REQUIRED" sets the
// refinement loop's cycle counter to NCY + 1. Anything else, an empty file or
// one that cannot be read is no request. The file is never written. The
// refinement loop of the windowed build calls it after each cycle when Ls2 of
// the first pattern is -4.
void Poll_Stop_Request(int& cycle);

}  // namespace tlvr::engine
