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

}  // namespace

// Any non-zero status of the read counts as the end of input and sets input_ended for good, so
// later calls return at once without touching the keyboard unit. On false the line is always
// empty, which ask and ask_line rely on.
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
  // The prompt does not end its line, so without the flush it could stay in the buffer while the
  // program already waits for the answer.
  fio::flush_unit(screen_unit);
}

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
  // The result can be ignored: at the end of input the line is empty, and the padding turns it
  // into the blank field that callers take as a wish to leave.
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

// Only a negative count or a missing value repeats the question here; unreadable text is already
// asked again inside ask_free_format. The end of input must return, or the loop would never
// finish.
int ask_count(std::string_view prompt) {
  while (true) {
    int count = INT_MIN;  // stays when the answer gives no value
    if (!ask_free_format(prompt, count)) return 0;
    if (count >= 0) return count;
  }
}

void run_menu(std::span<const std::string_view> lines, std::span<const Menu_Choice> choices, bool whole_line) {
  while (true) {
    clear_screen();
    for (std::string_view line : lines) write_line(line.empty() ? title_line() : std::string(line));
    // The default field of two characters is enough for options such as "12"; a longer answer is
    // cut, so "123" also selects "12". A typed " 3" is left-adjusted to "3".
    const std::string choice = menu_choice(whole_line ? ask_line(" OPTION: ") : ask(" OPTION: ", 2));
    if (choice.empty() || choice == "0") return;
    // The search does not stop at a match, so the answers in a menu's table must differ, or one
    // answer would run several operations. After the operation returns, or when nothing matches,
    // the menu is drawn again.
    for (const Menu_Choice& c : choices)
      if (choice == c.answer) c.operation();
  }
}

}  // namespace crystal_calculator
