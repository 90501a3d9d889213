// Text-only twin of the message module, for console programs and tests:
// messages are lines on the console (or the unit given), answers are lines
// read from unit 5.
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace tlvr::message_boxes {

namespace fio = tlvr::fortran_io;
using text::trimmed;

namespace {

// First characters of the lines typed at the pauses; kept, never read again.
char pause_answer = ' ';
char finish_answer = ' ';

// Reads one line from standard input and gives its first character (a blank
// for an empty line or the end of input, which ends the wait as well).
char first_character_of_answer() {
  std::string line;
  if (fio::read_record(fio::stdin_unit, line) != 0 || line.empty()) return ' ';
  return line.front();
}

// A question on the console; the answer goes to last_box_button: 1 for an
// answer starting with "y" or "Y", else 2, or with `cancel` 2 only for one
// starting with "n" or "N" and 3 for anything else.
void ask_on_console(std::string_view message, std::string_view title, bool cancel = false) {
  if (!title.empty()) Show_Scroll_Line(title);
  fio::write_text_no_advance(fio::stdout_unit, " => " + std::string(trimmed(message)) + " ");
  const char answer = first_character_of_answer();
  if (answer == 'y' || answer == 'Y')
    last_box_button = 1;
  else if (!cancel || answer == 'n' || answer == 'N')
    last_box_button = 2;
  else
    last_box_button = 3;
}

}  // namespace

void show_info_box(std::string_view message, std::optional<int> unit) {
  fio::write_record(unit.value_or(fio::stdout_unit), " => " + std::string(message));
  last_box_button = 1;
}

void show_warning_box(std::string_view message, std::optional<int> unit) {
  echo_warning_lines(unit.value_or(fio::stdout_unit), message);
  last_box_button = 1;
}

void show_error_box(std::string_view message, std::optional<int> unit,
                    std::optional<std::string_view> routine, std::optional<bool> fatal) {
  const int lun = unit.value_or(fio::stdout_unit);
  if (routine)
    fio::write_record(lun, " => Error in Subroutine: " + std::string(trimmed(*routine)));
  fio::write_record(lun, " => Message Error: " + std::string(trimmed(message)));
  last_box_button = 1;
  if (!fatal.value_or(false)) return;
  fio::write_record(lun, " => Fatal error: the program stops here.");
  fio::flush_unit(lun);
  fio::write_text_no_advance(fio::stdout_unit, " => Press <enter> to finish ");
  fio::flush_unit(fio::stdout_unit);
  finish_answer = first_character_of_answer();
  end_program_after_fatal_error(lun);
}

void ask_yes_no_box(std::string_view message, std::optional<std::string_view> title) {
  yes_no_title = title ? text::cut_to(*title, box_title_width) : std::string();
  ask_on_console(message, yes_no_title);
}

void ask_yes_no_cancel_box(std::string_view message, std::optional<std::string_view> title) {
  yes_no_title = title ? text::cut_to(*title, box_title_width) : std::string();
  ask_on_console(message, yes_no_title, true);
}

void show_stop_box(std::string_view message, std::optional<std::string_view> title) {
  stop_title = title ? text::cut_to(*title, box_title_width) : std::string();
  ask_on_console(message, stop_title);
}

void append_info_window(std::string_view message, std::optional<int> /*style*/) {
  Show_Plain_Line(message);
}

void close_info_window() {
  info_window_handle = -1;
  info_window_open = false;
}

void Show_Scroll_Line(std::string_view text) { fio::write_record(fio::stdout_unit, scroll_line_text(text)); }

void Pause_For_Enter(std::optional<std::string_view> text) {
  fio::write_record(fio::stdout_unit, " ");
  if (text) fio::write_text_no_advance(fio::stdout_unit, *text);
  fio::flush_unit(fio::stdout_unit);
  pause_answer = first_character_of_answer();
}

void Show_Plain_Line(std::string_view text) { fio::write_record(fio::stdout_unit, trimmed(text)); }

}  // namespace tlvr::message_boxes
