// The series machinery both sequential modes share (the console's and the
// windowed engine's): the settings of a series, the names of its numbered
// data files, the search of the width its numbers are written in, and after
// each run the removal of the run's listing and the copies of the outputs a
// series keeps under the data file's name.
//
//     Sequential_Series_Type series;          // yy, ".dat", 1 .. 12
//     series.Number_Width = Find_Number_Width(series, false).value_or(0);
//     Series_File_Code(series, 7);            // "yy7", or "yy0007" at width 4
//     Keep_Series_Outputs(series, "xx", "yy0007");   // xx.prf -> yy0007.prf ...
//
// Files are copied and removed through the file system, never a shell; a
// file that exists but cannot be copied or removed is named in a warning
// line of the engine's messages (the series' log while Message_Unit points
// at it).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::engine {

// The settings of a series that hold for all its runs. The run state it sets
// (Control_Code, Numfile, Save_Calc_Files, the temperature file) lives with
// the engine's data. Filled by the front end's command-text reader or its
// dialog; read by the series' runs and the copies.
struct Sequential_Series_Type {
  std::string Series_Code;            // the data files' stem, at most 256 characters
  std::string Extension = ".dat";     // with its dot, at most 6 characters
  bool Extension_Given = false;       // the code gave it; else the ".dat" above
  int First = 0;                      // first and last number, either order
  int Last = 0;
  bool Keep_Prf_Files = false;
  bool Keep_Hkl_Files = false;
  bool Keep_Mic_Files = false;        // MIC, STR and SIZ files together
  bool Keep_Dis_Files = false;
  bool Closing_Prompt_Flag = true;    // the console waits for Enter at the end
  int Number_Width = 0;               // 0 plain numbers, else 2..8 digits with leading zeros
};

inline constexpr std::size_t series_code_width = 256;

// Whether the first word of a command line asks for the sequential mode: the
// whole word is "seq" or "cyc", in any case. A longer word that merely begins
// so ("sequence", "cycle1") is the code of a control file.
bool Selects_Sequential_Mode(std::string_view word);

// The data-file code of number n: the series code and n in its own digits
// when the width is 0 or too small for n, else right-aligned in `width`
// digits with leading zeros.
std::string Series_File_Code(const Sequential_Series_Type& series, int n);

// The width in which the numbers of the series are written, found from the
// first file of the series, from the smaller of its two numbers up, that
// exists: 0 when it exists with its plain number (or `any_file` is set), else
// the first of the widths 8 down to one more than the number's digits whose
// name exists; nothing when no file of the series exists (or a number is
// below 0). The series then runs over its numbers in that width, a missing
// file marked as a run that could not be made.
std::optional<int> Find_Number_Width(const Sequential_Series_Type& series, bool any_file);

// Removes a file of the run; one that is missing is passed over, one that
// cannot be removed is named in a warning line.
void Remove_Series_File(const std::string& name);

// Copies a file that exists to its destination, replacing an older one; a
// missing source (or one that is no file, a folder) is passed over, a copy that fails is named in a warning line
// and gives false.
bool Copy_Series_File(const std::string& source, const std::string& destination);

// The outputs the options keep, copied from the names made from the control
// code to names made from the data files: `file` for this run's data file
// (xx.prf to <file>.prf, xx<p>.hkl to <file>_<p>.hkl, xx<p>.mic,
// xx_strain_<p>.str, xx_size_<p>.siz, xx_<p>.dis likewise), the data file of
// each pattern for the per-pattern PRF and HKL files of a multi-pattern
// series (xx_<q>.prf, xx<p>_<q>.hkl). A copy that fails fails the run
// (Note_Run_Failure) under the name of the file it was to write.
void Keep_Series_Outputs(const Sequential_Series_Type& series, const std::string& code, const std::string& file);

// A run of a series that did not end normally: its data file and why
// (Run_Failure_Reason).
struct Series_Run_Failure {
  std::string file;
  std::string why;
};

// One run for every number of the series from First to Last whose data file
// <code><number><extension> exists (every number in a multi-pattern series):
// Data_Codes(1) and Data_Extensions(1) name the file, `run_refinement` makes
// the run, Numfile grows by one, `report_run` gets the data file's name (for
// the front end's line of the run, after the run's listing and summary are
// removed -- plain files the run wrote only: one it could not open, a link,
// a device stays as it was -- and, for a run that ended normally, the
// outputs the options ask for are kept) and `log_line` gets a line of 80
// dashes. Each run is judged on its own (Run_Failed is cleared
// before it): a run that stops on an error ends there, marked failed with the
// stop's reason ("the run stopped: ...", Stop_Reason), and the series goes on
// with the next file (a stop asked for in the run-request file ends the
// program); a run that failed is said in the log and, when the runs write
// the sequential-results file (Rpa below -1), after its block in <code>.seq
// ("ABNORMAL_END <file>: <why>", a line the readers of the blocks pass
// over). `go_on`, when given, is asked before each run with its data file:
// false ends the series there (a stop of the user), the runs made so far
// judged as every run is. Returns the runs that failed, in their order;
// Run_Failed is left set when there is one.
std::vector<Series_Run_Failure> Run_Series(const Sequential_Series_Type& series, const std::string& code,
                                           const std::function<void()>& run_refinement,
                                           const std::function<void(const std::string& file)>& report_run,
                                           const std::function<void(std::string_view line)>& log_line,
                                           const std::function<bool(const std::string& file)>& go_on = {});

// The last lines of a series on the screen: the number of files processed
// (or that none was) and how the series ended: " => Normal end...Details in
// <code>.log file" when every run ended normally, else " => Abnormal end: n
// of the m runs did not end normally (<files>)...Details in <code>.log file".
std::vector<std::string> Series_End_Lines(const std::vector<Series_Run_Failure>& failures, const std::string& code);

// The screen's lines of a run of the series on the data file `file`: its name
// (or the running count of a multi-pattern series) from column 6 and the
// Chi2 of pattern 1 in exponent form (0.123E+01) from column 60 (72), over
// whatever reaches that far, or ": no Chi2" for a run that stopped before it
// had one of its own; then the line of a temperature the run could
// not read from the temperature file, when there is one; then, for a run
// that failed (Run_Failed), "      => The run did not end normally: <why>".
std::vector<std::string> Series_Run_Lines(const std::string& file);

// Tokens of a sequential command text: what follows its first word, leading
// blanks dropped (nothing without a blank); the first character of a rest,
// dropped with the blanks after it (a blank for an empty rest); an option
// character that turns its option on ("y" or "Y").
std::string_view After_First_Word(std::string_view text);
char Take_Option_Character(std::string_view& rest);
bool Option_Is_Yes(char c);
// The five option characters at the start of the rest, taken from it: keep
// PRF, HKL, MIC/STR/SIZ and DIS files into the series, write the CALC files
// into Save_Calc_Files.
void Take_Series_Options(std::string_view& rest, Sequential_Series_Type& series);
// "-temp" in the rest: the text after it, leading blanks dropped, becomes
// Temperature_File_Name and Use_Temperature_File is set.
void Take_Temperature_File(std::string_view rest);

}  // namespace tlvr::engine
