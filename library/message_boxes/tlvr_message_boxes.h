// Messages to the user: information, warning, error and question boxes and
// the information window. Console programs link the text-only twin, windowed
// programs the GUI variant; library routines call them in the same way.
//
// Both variants define every routine declared here, so code built against
// this header links with either:
//   - tlvr_console_messages (library/message_boxes/console/): lines on the console, answers
//     read from unit 5;
//   - the windowed variant over the GUI kit: modal boxes and a child window
//     titled "Info Window" with a text editor.
// The echo lines that the windowed boxes write to an open listing unit are
// written by the echo_* routines below (in the library itself), so that both
// variants and their tests share one definition of them.
//
// All message texts are fixed-length texts: trailing blanks are dropped
// before a text is shown or echoed, except where a routine says "at full
// length".
//
// Ending the program: a fatal error box (fatal flag given and true) ends the
// program with exit status 1 (a failure), with or without a unit. It is the
// only place in the library that ends a program.
//
//     show_error_box("Cell parameters missing", 6, "read_cell", true);   // never returns
//     show_info_box("Refinement finished");                              // console: " => Refinement finished" on unit 6
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tlvr::message_boxes {

// ----------------------------------------------------------------- state
// Width of the titles of the question boxes.
inline constexpr std::size_t box_title_width = 80;

// True while the information window exists (never true in the console twin,
// whose "window" is the console itself).
inline bool info_window_open = false;
// Handle of the information window as the kit returned it; -1 when none.
inline int info_window_handle = -1;
// Titles of the last yes-or-no and stop boxes (at most 80 characters,
// trailing blanks dropped; empty when the box had no title).
inline std::string yes_no_title;
inline std::string stop_title;

// Which button closed the last box: 1 for OK or Yes, 2 for No, 3 for the
// Cancel of ask_yes_no_cancel_box; 0 before any box. This is how a caller reads the answer of ask_yes_no_box and
// show_stop_box, which do not return it themselves.
inline int last_box_button = 0;

// Exit status of a program ended by a fatal error box.
inline constexpr int fatal_exit_status = 1;

// --------------------------------------------------------------- routines
// Information box. Windowed: box titled "Information Message"; with a unit,
// the echo lines of echo_info_lines. Console: one line " => " followed by the
// message at its full length, to the unit (6 when absent).
void show_info_box(std::string_view message, std::optional<int> unit = std::nullopt);

// Warning box. Windowed: box titled "Warning Message"; with a unit, the echo
// lines of echo_warning_lines. Console: the same echo lines, to the unit (6
// when absent).
void show_warning_box(std::string_view message, std::optional<int> unit = std::nullopt);

// Error box. Windowed: box titled "Error Message"; with a unit, the echo lines
// of echo_error_lines. Console: to the unit (6 when absent)
// " => Error in Subroutine: " and the routine name (when given), then
// " => Message Error: " and the message; when fatal, " => Fatal error: the
// program stops here." and the prompt " => Press <enter> to finish " on unit
// 6, one line read from unit 5 (end of input does not hold the program).
// With the fatal flag true the program ends (exit status fatal_exit_status);
// otherwise the routine returns.
void show_error_box(std::string_view message, std::optional<int> unit = std::nullopt,
                    std::optional<std::string_view> routine = std::nullopt,
                    std::optional<bool> fatal = std::nullopt);

// Yes-or-no question (question icon, Yes the default button); the title is
// blank when not given, never the previous call's. The answer is left in
// last_box_button. Console: the title (when not blank) as a scroll line, then
// the prompt " => " and the message on unit 6, and one line read from unit 5:
// an answer starting with "y" or "Y" is Yes, anything else (an empty line,
// end of input) is No.
void ask_yes_no_box(std::string_view message,
                    std::optional<std::string_view> title = std::nullopt);

// A question whose No loses something (the edits of an exit): Yes, No and
// Cancel (question icon, Yes the default button), the title kept in
// yes_no_title. last_box_button is 1 for Yes, 2 for No and 3 for Cancel;
// Escape and the close box answer Cancel, so that the caller keeps what the
// user has. Console: as ask_yes_no_box, but only an answer starting with
// "n" or "N" is No; anything else but Yes (an empty line, end of input) is
// Cancel.
void ask_yes_no_cancel_box(std::string_view message,
                           std::optional<std::string_view> title = std::nullopt);

// The same question with the stop icon; its title is kept in stop_title.
void show_stop_box(std::string_view message,
                   std::optional<std::string_view> title = std::nullopt);

// Appends the message as one line to the information window, opening it
// first when needed. Style 0 (or absent) and 1 choose the editor's options;
// any other style opens the window without an editor. Console: the message
// as one line on unit 6, as Show_Plain_Line.
void append_info_window(std::string_view message, std::optional<int> style = std::nullopt);

// Closes the information window when it is open; in every case afterwards
// info_window_open is false and info_window_handle is -1.
void close_info_window();

// The scroll line of a text: two blanks for a blank text; the trimmed text
// alone when its first or second character is "="; otherwise the arrow
// followed directly by the trimmed text.
std::string scroll_line_text(std::string_view text, std::string_view arrow = " =>");

// ------------------------------------------------- console routines only
// The scroll line of the text (scroll_line_text) on unit 6.
void Show_Scroll_Line(std::string_view text);

// Writes a line of one blank on unit 6, then the text (when given) at its
// full length without ending the line, and waits for one line on unit 5.
void Pause_For_Enter(std::optional<std::string_view> text = std::nullopt);

// The trimmed text as one line on unit 6.
void Show_Plain_Line(std::string_view text);

// ------------------------------------------ echo lines to a listing unit
// Every line is one blank followed by its text.
// " ", " " + message, " ".
void echo_info_lines(int unit, std::string_view message);
// "****", "**** WARNING: " + message, "****".
void echo_warning_lines(int unit, std::string_view message);
// "****", "**** ERROR: " + message, "****", " ", then "**** Subroutine: " +
// routine when a routine name is given, then, when fatal, an empty line and
// "**** The Program Will Stop Here.".
void echo_error_lines(int unit, std::string_view message,
                      std::optional<std::string_view> routine, bool fatal);

// Flushes the standard units and `unit` (when given) and ends the program
// with fatal_exit_status.
[[noreturn]] void end_program_after_fatal_error(std::optional<int> unit = std::nullopt);

}  // namespace tlvr::message_boxes
