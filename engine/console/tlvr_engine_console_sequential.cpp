// The sequential mode of the console engine: the series log, the numbering
// of the data files, one run per existing file with its Chi2 line (and a
// temperature it could not read) on the screen, and after each run the listing removed and the chosen outputs kept
// under the data file's name.
#include <string>
#include <vector>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::string_view illegal_names_text = " => Abnormal end... Illegal format of names of data files! ";
constexpr std::string_view closing_prompt = " => Press <Enter> to close this session ....";

void to_screen(std::string_view line) { fio::write_record(fio::stdout_unit, line); }
void to_log(std::string_view line) { fio::write_record(console_log_unit, line); }

// The closing prompt and the line typed after it (not used).
void closing_prompt_and_answer() {
  fio::write_text_no_advance(fio::stdout_unit, closing_prompt);
  fio::flush_unit(fio::stdout_unit);
  std::string line;
  fio::read_record(fio::stdin_unit, line);
}

std::string_view variant_text(std::string_view os_code) {
  if (os_code == "WIN") return "           (WindowsConsole-version - Sequential mode)";
  if (os_code == "LIN") return "            (LinuxConsole-version - Sequential mode)";
  if (os_code == "MAC") return "           (MacOS Console-version - Sequential mode)";
  return "                (Console-version - Sequential mode)";
}

// Creates the log <code>.log (an older one is written again from its start)
// and points the engine's messages at it; a log that cannot be created ends
// the program.
void open_series_log(const std::string& code) {
  const std::string name = code + ".log";
  if (fio::open_unit(console_log_unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Open_File_Name = text::cut_to(name, file_name_width);
    Report_Open_Error(console_log_unit);
    Stop_Warning_Box(Error_Message, 1);
  }
  Message_Unit = console_log_unit;
}

void write_log_header(const Sequential_Series_Type& series, const std::string& code) {
  const std::string stars = "   " + std::string(58, '*');
  to_log("");
  to_log("");
  const std::string texts[] = {stars,
                               "   ** PROGRAM " + std::string(Program_Name) + " (Version " +
                                   std::string(Program_Version) + " - " + std::string(Console_Build_Tag()) + ") **",
                               stars,
                               "                  M U L T I -- P A T T E R N                ",
                               "       Rietveld, Profile Matching & Integrated Intensity",
                               "            Refinement of X-ray and/or Neutron Data",
                               std::string(variant_text(OS_Code))};
  for (const std::string& text : texts)
    to_log("     " + text);
  to_log("");
  to_log("                       L O G   F I L E");
  to_log("");
  to_log("");
  to_log(" => Analysis of data files of code: " + std::string(text::trimmed(series.Series_Code)));
  to_log(fio::fmt("(A,I4,A,I4)", "    between  numbers ", series.First, " and ", series.Last));
  to_log(" => The code of the starting *.pcr file is:" + code);
}

void write_running_lines() {
  const std::string dashes = "    " + std::string(76, '-');
  to_screen("");
  to_screen(dashes);
  to_screen("    -- Running Pradex (Version " + std::string(Program_Version) + " - " + std::string(Console_Build_Tag()) +
            ") in sequential mode ... ");
  to_screen(dashes);
  to_screen("");
}

// The screen's lines of a file run: its Chi2 line and what the run could not
// read of the temperature file.
void write_run_lines(const std::string& name) {
  for (const std::string& line : Series_Run_Lines(name)) to_screen(line);
}

void write_summary(const Sequential_Series_Type& series, const std::string& code,
                   const std::vector<Series_Run_Failure>& failures) {
  to_screen("");
  to_screen("");
  to_screen("    ");
  for (const std::string& line : Series_End_Lines(failures, code)) to_screen(line);
  if (series.Closing_Prompt_Flag) closing_prompt_and_answer();
}

}  // namespace

void Console_Sequential_Run(std::string_view command_text, const std::function<void()>& run_refinement) {
  Control_Code.clear();
  at1(Data_Extensions, 1).clear();
  Numfile = 0;
  Sequential_Series_Type series;
  if (text::stripped(command_text).empty())
    Ask_Sequential_Settings(series);
  else
    Read_Sequential_Command_Text(command_text, series);
  at1(Data_Extensions, 1) = series.Extension;
  const std::string code(text::trimmed(Control_Code));

  open_series_log(code);
  write_log_header(series, code);
  to_screen(" ");
  to_screen("");

  const std::optional<int> width = Find_Number_Width(series, Multi_Pattern_Run);
  if (!width) {
    Sequential_Series_Type plain = series;
    plain.Number_Width = 0;
    const std::string extension(text::trimmed(series.Extension));
    to_screen(" => No data file of the series exists: " + Series_File_Code(plain, series.First) + extension + " to " +
              Series_File_Code(plain, series.Last) + extension +
              " (nor with the numbers filled with zeros to 2 ... 8 digits)" +
              (series.Extension_Given ? std::string()
                                      : "; a series given without an extension reads .dat files"));
    to_screen(illegal_names_text);
    closing_prompt_and_answer();
    Stop_Program(illegal_names_text);
  }
  series.Number_Width = *width;
  // The runs write their results back into <code>.pcr: the file the series
  // starts from is kept.
  // Without that copy the series does not start: its runs would leave no
  // trace of the model the user gave.
  if (!Copy_Series_File(code + ".pcr", code + "_init_save.pcr")) {
    to_screen(" => Abnormal end: the starting control file " + code + ".pcr could not be kept as " + code +
              "_init_save.pcr, no file was run...Details in " + code + ".log file");
    Run_Failed = true;
    if (series.Closing_Prompt_Flag) closing_prompt_and_answer();
    return;
  }
  write_running_lines();
  const std::vector<Series_Run_Failure> failures = Run_Series(series, code, run_refinement, write_run_lines, to_log);
  write_summary(series, code, failures);
}

}  // namespace tlvr::engine
