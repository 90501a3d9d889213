// Echo lines of the message boxes on a listing unit, the scroll-line text,
// and the end of a program after a fatal error; shared by the console and
// windowed message routines.
#include <cstdlib>  // exit
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace tlvr::message_boxes {

namespace fio = tlvr::fortran_io;
using text::trimmed;

namespace {

// One echo line: a blank, then the text.
void echo_line(int unit, std::string_view text) { fio::write_formatted(unit, "(1X,A)", text); }

}  // namespace

void echo_info_lines(int unit, std::string_view message) {
  echo_line(unit, " ");
  echo_line(unit, " " + std::string(trimmed(message)));
  echo_line(unit, " ");
}

void echo_warning_lines(int unit, std::string_view message) {
  echo_line(unit, "****");
  echo_line(unit, "**** WARNING: " + std::string(trimmed(message)));
  echo_line(unit, "****");
}

void echo_error_lines(int unit, std::string_view message,
                      std::optional<std::string_view> routine, bool fatal) {
  echo_line(unit, "****");
  echo_line(unit, "**** ERROR: " + std::string(trimmed(message)));
  echo_line(unit, "****");
  echo_line(unit, " ");
  if (routine) echo_line(unit, "**** Subroutine: " + std::string(trimmed(*routine)));
  if (fatal) {
    echo_line(unit, "");
    echo_line(unit, "**** The Program Will Stop Here.");
  }
}

std::string scroll_line_text(std::string_view text, std::string_view arrow) {
  const std::string_view t = trimmed(text);
  if (t.empty()) return "  ";
  if (text[0] == '=' || (text.size() > 1 && text[1] == '=')) return std::string(t);
  return std::string(arrow) + std::string(t);
}

void end_program_after_fatal_error(std::optional<int> unit) {
  if (unit) fio::flush_unit(*unit);
  fio::flush_unit(fio::stdout_unit);
  fio::flush_unit(fio::stderr_unit);
  std::exit(fatal_exit_status);
}

}  // namespace tlvr::message_boxes
