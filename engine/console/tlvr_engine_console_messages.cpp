// The console bodies of the engine's message routines: every line goes to
// the unit Message_Unit (standard output, or the log a console program
// chose), with " => " before a text that does not begin with "="; answers
// are lines of standard input. A stop box with the stop flag ends the program
// with a non-zero status: the engine stops so on its errors, and a program
// ends its normal run with a stop of status 0 of its own (Stop_Program).
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

constexpr std::string_view console_arrow = " => ";
constexpr std::string_view console_real_field = "F16.4";

void write_console_line(std::string_view text) {
  fio::write_record(Message_Unit, message_boxes::scroll_line_text(text, console_arrow));
}

}  // namespace

void Write_Screen_Line(std::string_view text) {
  Hold_Message();
  Keep_Last_Message_Line(text);
  write_console_line(text);
}

void Write_Message_Value(std::string_view text, int integer_value, float real_value, int mode) {
  Hold_Message();
  const std::string line = Message_Value_Text(text, integer_value, real_value, mode, console_real_field);
  Keep_Last_Message_Line(line);
  fio::write_record(Message_Unit, line);
}

void Stop_Warning_Box(std::string_view text, int stop) {
  Hold_Message();
  write_console_line(text);
  if (stop == 0) return;
  fio::flush_unit(Message_Unit);
  Stop_Program(text);
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> /*title*/) {
  Hold_Message();
  write_console_line(text);
}

void Write_Standard_Output_Line(std::string_view text) {
  Hold_Message();
  fio::write_record(fio::stdout_unit, text);
}

void Refresh_Live_Plot(int /*counter*/) {
  Hold_Message();
  Empty_Plot_Refresh();
}

void Get_Answer_Text(std::string& text, std::size_t width) {
  Hold_Message();
  std::string line;
  if (fio::read_record(fio::stdin_unit, line) != 0) line.clear();
  text = text::cut_to(line, width);
}

}  // namespace tlvr::engine
