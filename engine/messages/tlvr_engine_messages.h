// The engine's messages, at the bottom of its layers: the message and screen
// routines every subsystem reports through, the stop that ends the program,
// the pending error, the opener of run files by purpose with the codes and
// names it builds from, the run timer, the date and time, and integer formats.
// Nothing here uses another folder of the engine; the engine's state and
// everything above it use this.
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
//   the pending error, Error_Flag and Error_Message below, and returns; the
//   caller shows the message with Stop_Warning_Box(Error_Message, 1).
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
#include <vector>

#include "tlvr_engine_records.h"  // how each record below is made fresh

namespace tlvr::engine {

// ---------------------------------------------------------------- limits
// Patterns and phases of a run: the pattern and phase numbers of the run
// files' names, and the fixed limits of the engine's data model.
inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;

// Field widths of the texts below.
inline constexpr std::size_t file_name_width = 512;  // codes, directories, file names
inline constexpr std::size_t extension_width = 6;    // ".dat", ".xrdml", with the dot
inline constexpr std::size_t error_message_width = 512;
inline constexpr std::size_t date_time_text_width = 70;

// The unit that stands for the screen text (the console, or the windowed
// build's text window) in Message_Unit.
inline constexpr int screen_unit = 6;

// ------------------------------------------------------- codes of a run
// Control_Code: the control file's name without directory and extension.
// Filled by the main program, the input-file selection and the sequential
// driver; read by Open_Run_File for every name built from the code, by the
// run driver for " => PCR file code: ", and by the control-file reader, which
// takes it as the data-file code of a single pattern when no other is given.
inline std::string Control_Code = Program_Record(Control_Code);
// Data-file code and extension (with its dot, blank until one is chosen or
// found) of each pattern. Filled by the main program, the file selection and
// the sequential driver (pattern 1), and by the control-file reader (its
// prompt for pattern 1, the data-file lines of a multi-pattern file);
// Open_Run_File purpose 5 stores the extension of the file it opened.
inline std::array<std::string, Max_Patterns> Data_Codes = Program_Record(Data_Codes);
inline std::array<std::string, Max_Patterns> Data_Extensions = Program_Record(Data_Extensions);
// Each pattern's instrumental-resolution file as the control file names it,
// and whether its data file is itself its list of reflections. Filled by the
// control-file reader; read by Open_Run_File purposes 13 and 6 and by the
// readers of those files.
inline std::array<std::string, Max_Patterns> Resolution_File_Names = Data_Record(Resolution_File_Names);
inline std::array<bool, Max_Patterns> Reflections_In_Data_File = Data_Record(Reflections_In_Data_File);

// ------------------------------------------------------- run-file opening
// True while the current run's control file holds more than one pattern:
// per-pattern file names then carry "_" and the pattern number. Cleared by
// the run driver at the start of every run, set by Open_Run_File purpose 1000.
inline bool Pattern_Suffix_On = Run_Record(Pattern_Suffix_On);
// Name and unit of the file Open_Run_File tried last; Report_Open_Error
// quotes them.
inline std::string Open_File_Name = Run_Record(Open_File_Name);
inline int Open_File_Unit = Run_Record(Open_File_Unit);

// ------------------------------------------------- messages and errors
// Where message lines go: screen_unit for the screen text, any other value an
// open text file. Set by the main program at start; the sequential driver
// points it at its log for the length of each run.
inline int Message_Unit = Program_Record(Message_Unit, [] { return screen_unit; });
// The engine's pending error. Set by Report_Open_Error, Open_Run_File and the
// readers that report through it; cleared by the reset at the start of each
// control-file reading. Whoever finds the flag set shows the message in the
// stop box with the stop flag 1.
inline bool Error_Flag = Data_Record(Error_Flag);
inline std::string Error_Message = Data_Record(Error_Message);

// ------------------------------------------------------ date and time
// The last date query of Current_Date_Time (and of the run timer): year,
// month, day, difference from universal time in minutes, hour, minute,
// second, thousandths; and the text "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss"
// that the run driver prints into the listings and the set-up into the
// run-summary block. Zero and blank until the first query.
inline std::array<int, 8> Date_Time_Values = Run_Record(Date_Time_Values);
inline std::string Date_Time_Text = Run_Record(Date_Time_Text);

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
// The message line on the screen (Write_Screen_Line) and, when the run's
// listing (unit 7) is open, in it too.
void Report_Screen_And_Listing(std::string_view line);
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

// The text of the stop a user asks for through the run-request file: it
// ends the program, also in the middle of a series of runs.
inline constexpr std::string_view Stop_Request_Text = "PRADEX INTERRUPTED";

// The last line a message routine wrote (Write_Screen_Line,
// Write_Message_Value), trimmed: every body keeps it through
// Keep_Last_Message_Line, so that a stop whose box says only " Program
// interrupted" can be told by the line that explains it.
inline std::string Last_Message_Line = Program_Record(Last_Message_Line);
void Keep_Last_Message_Line(std::string_view line);
// Why a run stopped, in one line: the stop's text, or for the stop of a
// reader that said its fault in the lines before (" Program interrupted",
// or a data file's " Error on Intensity file, check your instr parameter! "
// after its "=> data file ..." line) the last of those lines; without a
// leading " => ".
std::string Stop_Reason(std::string_view stop_text);

// Messages of the run's threads. While a pass computes its blocks over the
// run's threads (Run_Blocks), every thread of the pass is quiet: a message
// from it would come out of order. Each message routine, and each routine of
// a pass that writes to a listing, calls Hold_Message first, which on a
// quiet thread throws Deferred_Message; the pass then computes that block
// again on the program's thread, in its place, where the message is shown.
inline thread_local bool Quiet_Thread = false;
struct Deferred_Message {};
inline void Hold_Message() {
  if (Quiet_Thread) throw Deferred_Message{};
}

// Runs a program's work. Returns 0 when it returns, or the exit status of the
// stop that ended it, after closing units 7 and 8 (the run's listing and
// summary keep what was written) and flushing the screen.
int Run_Until_Stop(const std::function<void()>& work);

// Set when a run failed without a stop: by Run_Refinement when its refinement
// loop ended on a failure (a singular matrix, a divergence), by the final
// output when the refined parameters could not be saved. A program that ends
// normally afterwards exits with stop_failure_status all the same.
inline bool Run_Failed = Program_Record(Run_Failed);
// Why the current run failed: the first reason noted since the run driver
// emptied it at the start of the run (a sequential series says it for each
// run that did not end normally). Note_Run_Failure marks the run failed
// (Run_Failed) and keeps the reason, without a leading " => ", when none is
// kept yet.
inline std::string Run_Failure_Reason = Run_Record(Run_Failure_Reason);
void Note_Run_Failure(std::string_view why);

// Says on the screen which files a write failed on since the last call (a
// full disk, an input/output error: the runtime notes every failed write of
// a unit connected to a file), one line " => Error writing file: <name> ..."
// each, and marks the run failed (Run_Failed). True when there was one.
// Called by the run driver after it closed the listings, and by
// Run_Until_Stop after a stop.
bool Report_Failed_Writes();

// The outputs of the current run that could not be opened for writing (a
// folder of that name, a folder that may not be written), each once in the
// order met. Emptied by the run driver at the start of every run and by
// Report_Failed_Writes, which marks the run failed when it holds one; the
// final output keeps the control file when it holds one and saves the
// refined parameters in code.new instead.
inline std::vector<std::string> Outputs_Not_Opened = Run_Record(Outputs_Not_Opened);
// A writer that could not open its output keeps its name in
// Outputs_Not_Opened (after its own message) and goes on without the file;
// Report_Output_Not_Opened says " => Error opening file: <name>" on the
// screen first, once in a run: a file that the run tries again in every
// cycle or step is said the first time only.
void Note_Output_Not_Opened(std::string_view name);
void Report_Output_Not_Opened(std::string_view name);
// Whether the output is already kept in Outputs_Not_Opened (and so said).
bool Output_Noted_Not_Opened(std::string_view name);
// The same for a library writer that left its error message: a message
// "Error opening the file: <name>" keeps the name; any other is not about an
// output that did not open.
void Note_Output_Not_Opened_In(std::string_view library_message);
// A writer whose output Open_Run_File could not open (the pending error
// set): keeps Open_File_Name in Outputs_Not_Opened and ends the program with
// the pending error in the stop box. Does nothing when the flag is clear.
void Stop_On_Output_Open_Error();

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

// The text followed by the count n as the edit iW writes it when n fits in
// W columns with a blank before it; a wider count follows whole, after a
// blank unless the text ends in one (never a field of stars, never a count
// run into the word before it): ("handle", 20, 5) gives "handle   20",
// ("handle", 70000, 5) "handle 70000", ("points, ", 123456, 5)
// "points, 123456".
std::string Text_And_Count(std::string_view text, long long n, int width);

// Stands where the windowed build refreshes its live plot; does nothing.
void Empty_Plot_Refresh();

// Sources of the clocks, for tests: the local date and time as the eight
// values of Date_Time_Values, and the run timer's clock in seconds, which
// only moves forward. When empty, the system's clocks are used: the local
// time and the processor time of the program (all its threads).
inline std::function<std::array<int, 8>()> Local_Date_Time_Source = Program_Record(Local_Date_Time_Source);
inline std::function<double()> Monotonic_Clock_Source = Program_Record(Monotonic_Clock_Source);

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
//     7  unit 9  code sfx.fou (p 0 or 1), code p sfx.fou (p >= 2)
//     8  unit 10 code sfx.hkl
//     9  unit 11 code.sav (appended)
//    10  unit 16 code p sfx.hkl, or hkl_out p sfx.hkl after an alternative name of purpose 6
//    11  unit 17 code sfx.prf; option <= -2: code sfx, digits of -option, .prf
//    12  unit 12 code sfx.bac, else dcode.bac, each only when it exists (read)
//   -12  unit 12 code sfx.bac (opened or created, written)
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
// A name of a write purpose that is kept from writing (an input file of the
// run, see Protect_Run_Inputs) is not opened: the pending error is then
// " => The output file <name> is an input file of the run: it is not
// overwritten" (Report_Input_Overwrite).
void Report_Input_Overwrite(std::string_view name);

// Writes the lines, each ended, into an output of the run that no unit holds
// (replacing the file, or after its contents with `append`); false when it
// was not written whole. A file that does not open is said on the screen and
// kept (Report_Output_Not_Opened), one whose write fails (a full disk) is
// noted among the runtime's failed writes: either fails the run and keeps
// its control file.
bool Write_Output_Lines(const std::string& file, const std::vector<std::string>& lines, bool append = false);

// The file purpose 5 opens for pattern n: the first of its names that is an
// existing file; empty when none is.
std::string Data_File_Of_Pattern(int n);
// The numerical resolution table the time-of-flight patterns refined
// without a resolution file export: <code>_tof.irf, named after the run so
// that a run of another control file in the same folder keeps its own.
std::string Tof_Irf_File_Name();
// Every name under which Open_Run_File may write a file of this run, for the
// patterns 0 to npatt and every phase and option, each once, and the
// resolution table above when the run writes it (`resolution_table`: a
// pattern of Exports_Tof_Resolution). A later run of the same code that
// reads the completed table as its resolution file does not write it, so
// that name is then free.
std::vector<std::string> Run_Output_Names(int npatt, bool resolution_table = false);
// Keeps the run's input files from being written for the rest of the run
// (the control file open on unit 1, each pattern's data file and resolution
// file as far as they exist), and checks that none of them has a name of
// Run_Output_Names: when one has, sets the pending error naming both and
// returns false, before any output is opened.
bool Protect_Run_Inputs(int npatt, bool resolution_table = false);

// ------------------------------------------- outputs a user's file may hold
// A run writes some of its files under names that a file of the user's, of
// a format the engine or the editor imports, may hold: the CIF report
// <code>.cif beside the structure imported into <code>.pcr, the SHELX file
// <code>.ins, a reflection list <code>.hkl. Such an output replaces only a
// file of the engine's own: one that holds the mark of its writer (lines
// the writer always writes), or an empty one, which holds nothing.
//
// The mark of a writer: its lines in order, each line of the file beginning
// with the mark's line; at the head of the file, or (`anywhere`) as
// consecutive lines anywhere among its first lines (a SHELX file, whose
// head is the format's, the user's and the engine's alike). A file is the
// engine's when it holds any one of the marks of its writer.
struct Engine_File_Mark {
  std::vector<std::string> lines;
  bool anywhere = false;
};
// Whether a file of the user's holds the name: a regular file is there that
// is not empty and holds none of the marks.
bool Users_File_Holds(const std::string& name, std::span<const Engine_File_Mark> marks);
// The name the output goes to in place of `name`: `name` itself when no file
// of the user's holds it; else the name with "_report" before its extension
// (rutile.cif: rutile_report.cif) when none holds that; else empty, for no
// name is free.
std::string Engine_Output_Name(const std::string& name, std::span<const Engine_File_Mark> marks);
// Engine_Output_Name, and what the run says (screen and listing) when the
// name is not `name`: the user's file is kept and the output (`what`: "CIF
// report", "SHELX file") goes to the other name, or none is free and the
// output is not written, which fails the run (Note_Output_Not_Opened).
std::string Engine_Output_Name_Said(const std::string& name, std::span<const Engine_File_Mark> marks,
                                    std::string_view what);
// For an output this run does not write: removes the files an earlier run
// of the engine left under `name` and beside it (its "_report" name), so
// that none is taken for this run's, but only a file of the engine's own by
// the marks (or empty), never a user's file, an input of the run (kept from
// writing) or anything but a regular file. The names removed.
std::vector<std::string> Remove_Earlier_Engine_File(const std::string& name, std::span<const Engine_File_Mark> marks);
// Open_Run_File for a write purpose whose file a user's file may hold (the
// SHELX file of purpose 17, the reflection list of purpose 8): the file is
// opened on the purpose's unit under the name Engine_Output_Name_Said gives
// the purpose's name, said when it is another. False when nothing is open:
// the pending error of a failed open, or no name free (no pending error;
// the run is failed and told).
bool Open_Engine_Run_File(int purpose, int n, int p, std::span<const Engine_File_Mark> marks, std::string_view what);
// The name a write purpose of Open_Run_File opens for pattern n and phase p
// (empty for another purpose).
std::string Run_File_Name(int purpose, int n, int p);

// ------------------------------------------------------------- run timer
// Mode 1 starts the run timer; mode 2 writes the processor time taken since
// then (by every thread of the program: "CPU Time") to the screen and to
// units 7 and 8 in seconds and in minutes; other modes do nothing.
void Cpu_Time_Report(int mode);

// ------------------------------------------------------ date pieces
namespace detail {
// "dd/mm/yyyy" of a date "yyyymmdd" as Current_Date_Time returns it.
std::string day_month_year(std::string_view date);
// "hh:mm:ss.sss" of a time "hhmmss.sss" as Current_Date_Time returns it.
std::string hours_minutes_seconds(std::string_view time);
}  // namespace detail

}  // namespace tlvr::engine
