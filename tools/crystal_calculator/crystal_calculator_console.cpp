// The console conventions of the calculator: screens, prompts read into
// fixed fields, free-format lines and counts, pauses and the end of input.
#include <unistd.h>  // isatty, STDOUT_FILENO

#include <climits>  // INT_MIN

#include "crystal_calculator_internal.h"
#include "tlvr_message_boxes.h"

namespace crystal_calculator {

namespace {

// Home the cursor and erase the whole screen.
constexpr std::string_view terminal_clear_sequence = "\x1b[H\x1b[2J";

// One line of standard input; false (and input_ended) at its end.
bool read_answer_line(std::string& line) {
  line.clear();
  if (input_ended) return false;
  if (fio::read_record(keyboard_unit, line) != 0) {
    line.clear();
    input_ended = true;
    return false;
  }
  return true;
}

void write_prompt(std::string_view prompt) {
  fio::write_text_no_advance(screen_unit, prompt);
  fio::flush_unit(screen_unit);
}

}  // namespace

std::string title_line(int indent) { return std::string(static_cast<std::size_t>(indent), ' ') + std::string(title_text); }

void clear_screen() {
  if (isatty(STDOUT_FILENO) == 0) return;
  fio::write_text_no_advance(screen_unit, terminal_clear_sequence);
  fio::flush_unit(screen_unit);
}

void write_line(std::string_view text) { fio::write_record(screen_unit, text); }

void write_free_line(std::string_view text) { fio::write_list(screen_unit, text); }

void write_free_line(std::string_view text1, std::string_view text2) { fio::write_list(screen_unit, text1, text2); }

std::string rule_line(int lead, int count) {
  return std::string(static_cast<std::size_t>(lead), ' ') + std::string(static_cast<std::size_t>(count), '=');
}

void write_screen_head(std::span<const std::string_view> heading, int title_indent) {
  clear_screen();
  write_line(" ");
  write_line(title_line(title_indent));
  write_line(" ");
  for (std::string_view line : heading) write_line(line);
  write_line(" ");
  write_line(" ");
}

std::string ask(std::string_view prompt, std::size_t width) {
  write_prompt(prompt);
  std::string line;
  read_answer_line(line);
  return pad_to(line, width);
}

std::string ask_line(std::string_view prompt) {
  write_prompt(prompt);
  std::string line;
  read_answer_line(line);
  return line;
}

void pause(std::string_view text) {
  // At the end of input the pause reads nothing and returns at once.
  tlvr::message_boxes::Pause_For_Enter(text);
}

void show_message_and_pause(std::string_view message) {
  write_line(trimmed(message));
  pause();
}

std::string menu_choice(std::string_view field) { return std::string(trimmed(su::left_adjusted(field))); }

int ask_count(std::string_view prompt) {
  write_prompt(prompt);
  std::string line;
  while (read_answer_line(line)) {
    if (trimmed(line).find_first_not_of(' ') == std::string_view::npos) continue;  // an empty line waits on
    int count = INT_MIN;
    int status = 0;
    {
      fio::Runtime_Error_Kept kept;
      status = fio::read_list(line, count);
    }
    if (status == 0 && count >= 0) return count;
    write_prompt(prompt);
  }
  return 0;
}

}  // namespace crystal_calculator
