// The settings of a sequential series: taken from its command text, or asked
// for question by question on standard output and answered from standard
// input.
#include <filesystem>  // path::preferred_separator
#include <string>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::string_view command_line_error = "  ==> Error in command line! cmd_line=";
constexpr std::string_view no_input_text = "  No input file has been provided! ";

// Reads list-directed integers from a text and leaves the text runtime's
// error state as it was: a text that holds no integer is an answer, not a
// fault of the runtime.
template <class... Ints>
int read_integers(std::string_view text, Ints&... values) {
  const bool error = fio::fortran_io_error;
  const std::string message = fio::fortran_io_error_message;
  const int status = fio::read_list(text, values...);
  fio::fortran_io_error = error;
  fio::fortran_io_error_message = message;
  return status;
}

// The error of a malformed command text, with the part being read, on
// standard output; then the end of the program.
[[noreturn]] void refuse_command_text(std::string_view part) {
  const std::string line = std::string(command_line_error) + std::string(text::trimmed(part));
  fio::write_record(fio::stdout_unit, line);
  fio::flush_unit(fio::stdout_unit);
  Stop_Program(line);
}

// A code that names files: refused when it is too long for its field or
// holds a control character (which no file name built from it may carry).
void check_code(std::string_view code, std::size_t width, std::string_view what) {
  if (code.size() > width)
    Stop_Warning_Box(" => The code of " + std::string(what) + " is longer than " + std::to_string(width) +
                         " characters",
                     1);
  for (const char c : code)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      Stop_Warning_Box(" => The code of " + std::string(what) + " holds a control character", 1);
}

// The data-file code cut at the first "." of its last path component into
// the series code and the extension (".dat" without such a dot): the
// directories of "../data/yy" hold no extension.
void split_data_code(std::string_view code, Sequential_Series_Type& series) {
  const std::size_t component = code.rfind(std::filesystem::path::preferred_separator);
  const std::size_t dot = code.find('.', component == std::string_view::npos ? 0 : component + 1);
  if (dot == std::string_view::npos) {
    series.Series_Code = std::string(text::trimmed(code));
    series.Extension = ".dat";
  } else {
    series.Series_Code = std::string(code.substr(0, dot));
    series.Extension = text::cut_to(code.substr(dot), extension_width);
    series.Extension_Given = true;
  }
  check_code(series.Series_Code, series_code_width, "the data files");
}

// The prompt without ending the line and the line typed; nothing at the end
// of input.
std::optional<std::string> answer_to(std::string_view prompt) {
  fio::write_text_no_advance(fio::stdout_unit, prompt);
  fio::flush_unit(fio::stdout_unit);
  std::string line;
  if (fio::read_record(fio::stdin_unit, line) != 0) return std::nullopt;
  return line;
}

// A number asked for: a blank answer or the end of input keeps `value`; an
// answer that does not begin with an integer ends the program.
void ask_number(std::string_view prompt, int& value) {
  const std::optional<std::string> answer = answer_to(prompt);
  if (!answer) return;
  int typed = value;
  if (read_integers(*answer, typed) > 0)
    Stop_Warning_Box(" => The answer is not an integer: " + std::string(text::stripped(*answer)), 1);
  value = typed;
}

bool ask_yes(std::string_view prompt) {
  const std::optional<std::string> answer = answer_to(prompt);
  return answer && !answer->empty() && Option_Is_Yes(answer->front());
}

}  // namespace

void Read_Sequential_Command_Text(std::string_view command_text, Sequential_Series_Type& series) {
  const std::string_view text = text::stripped(command_text);
  if (text.find(' ') == std::string_view::npos) refuse_command_text(text);
  const std::string_view control = text.substr(0, text.find(' '));
  check_code(control, file_name_width, "the starting *.pcr file");
  Control_Code = std::string(control);

  std::string_view rest = After_First_Word(text);
  if (rest.find(' ') == std::string_view::npos) refuse_command_text(rest);
  const std::string_view data_code = rest.substr(0, rest.find(' '));
  rest = After_First_Word(rest);
  if (read_integers(rest, series.First, series.Last) != 0) refuse_command_text(rest);
  split_data_code(data_code, series);

  rest = After_First_Word(rest);  // the first number
  if (rest.find(' ') == std::string_view::npos) return;
  rest = After_First_Word(rest);  // the last number
  Take_Series_Options(rest, series);
  if (!rest.empty()) {
    const char closing = Take_Option_Character(rest);
    if (closing == 'n' || closing == 'N') series.Closing_Prompt_Flag = false;
  }
  if (!rest.empty() && read_integers(rest, Numfile) != 0) Numfile = 0;
  Take_Temperature_File(rest);
}

void Ask_Sequential_Settings(Sequential_Series_Type& series) {
  const std::string control(text::trimmed(answer_to("  ==> Code of the starting *.pcr file (xx for xx.pcr): ")
                                              .value_or(std::string())));
  if (text::stripped(control).empty()) Stop_Warning_Box(no_input_text, 1);
  check_code(control, file_name_width, "the starting *.pcr file");
  Control_Code = control;

  fio::write_record(fio::stdout_unit, "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
  std::string shown = control;
  if (shown.size() < 17) shown.resize(17, ' ');
  const std::string data(
      text::stripped(answer_to("                               (<cr> =" + shown + "): ").value_or(std::string())));
  split_data_code(data.empty() ? control : data, series);

  ask_number("  ==> Number of the starting *.dat file: ", series.First);
  ask_number("  ==> Number of the     last *.dat file: ", series.Last);
  series.Keep_Prf_Files = ask_yes("  ==> Do you want to save PRF files (<cr>=n)?: ");
  series.Keep_Hkl_Files = ask_yes("  ==> Do you want to save HKL files of each phase (<cr>=n)?: ");
  series.Keep_Mic_Files = ask_yes("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ");
  series.Keep_Dis_Files = ask_yes("  ==> Do you want to save DIS files of each phase (<cr>=n)?: ");
}

}  // namespace tlvr::engine
