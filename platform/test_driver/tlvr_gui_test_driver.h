// Headless driver of a windowed program for tests: injects messages, answers
// modal prompts by title through scripted responders, reads back what the
// windows show, logs the processes started, renders windows to PNG and reads
// PNG files back. While the driver is active nothing ever waits: a prompt
// nobody answers and a wait on an empty message queue are recorded as
// failures and return at once. It drives the kit through the kit's session
// hook and lives in its own library, tlvr_gui_test_driver.
//
// The kit's test_driver/: a library of its own, linked only by tests and
// benchmarks. It reads the state of core/ and reads and writes PNG through
// hardcopy/.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_gui_png.h"           // Rgba_Image
#include "tlvr_gui_session_hook.h"  // prompt and process records

namespace tlvr::gui_kit::driver {

// Starts test mode: closes every window, empties queues, logs and responders,
// switches the message kinds back to their start values, lets the clock run
// and installs the driver as the kit's session hook.
void start();
// Leaves test mode (the windows are closed as by start()); the logs stay.
void stop();
bool active();
// The date and time the kit gives the program (IOsDate, IOsTime, the date
// and time of status bars) from now until the next start(), in place of the
// system clock's.
void fix_clock(int year, int month, int day, int hour, int minute, int second);

// What went wrong during the test: unanswered prompts, waits on an empty
// queue, injections aimed at something that does not exist.
const std::vector<std::string>& failures();
void clear_failures();

// ---- injecting messages (they pass through the widgets where there is one)
void select_menu(int command);            // a menu or toolbar command, as the user picks it
void push_button(int dialog, int button);  // a push button of a shown dialog
void type_into(int dialog, int field, const std::string& text);  // the user edits a field
void choose_entry(int dialog, int field, int entry);             // the user picks a list entry
void click_check(int dialog, int field);                         // the user toggles a box or radio
void mouse(int kind, int window, int button, float gx, float gy);  // MouseButDown/Up/Move
// The same as a toolkit mouse event at a pixel of the window's canvas, so
// that the kit converts the position to graphics units itself (over the text
// of a window that shows text in place of its drawing). `state` is
// a sum of the kit's State values: Ctrl and Shift held, and the buttons held
// besides the one pressed or released (a drag moves with its button held).
void mouse_at_pixel(int kind, int window, int button, int px, int py, int state = 0);
// The same over a pixel of a drawing field (PICTURE ... DRAWING) of a shown dialog.
void mouse_in_field(int kind, int dialog, int field, int button, int px, int py, int state = 0);
// The size of a control of a loaded dialog in pixels, as the user sees it ({0, 0} when missing).
std::array<int, 2> field_size(int dialog, int field);
// Where a control lies in the picture of its dialog (render_dialog_png):
// left, top, width, height in pixels; all 0 when it is missing.
std::array<int, 4> field_rect(int dialog, int field);
// What of a loaded dialog does not show whole at the kit's default font, as
// the user sees it, one line each naming the control: a control that lies
// outside its dialog, two controls that overlap (a group frame and a control
// inside it, below its title, do not), a label, push button, check box,
// radio button, drop-down list or group frame whose text does not fit it, a
// field whose number does not show whole, a grid
// column whose title or cell text does not fit, a grid that shows fewer
// whole rows than its resource gives it (or than it has, or GridRowsShown,
// when fewer). Empty
// when everything shows whole. A dialog that is not shown is laid out at
// the size it would be shown at.
std::vector<std::string> layout_faults(int dialog);
// The user turns the wheel over a pixel of the canvas: notches > 0 away from
// them, < 0 towards them.
void wheel(int window, int px, int py, int notches, int state = 0);
// The user double-clicks a button at a pixel of the canvas: press, release,
// the second press and its release, as the toolkit reports them.
void double_click(int window, int button, int px, int py, int state = 0);
// The user presses a key in the window (StateCtrl and StateShift in `state`).
void key(int window, int code, int state = 0);
// Keys as the kit's KeyDown messages number them: a key that types a
// character by that character's code, the others by the toolkit's number.
inline constexpr int KeyEnter = 13;
inline constexpr int KeyEscape = 27;
inline constexpr int KeyTab = 9;
// The user presses a key in a shown dialog, where its focus is (a number
// as above; StateCtrl and StateShift in `state`). Enter presses the default
// button, Escape closes the dialog as its Cancel button does.
void dialog_key(int dialog, int code, int state = 0);
// The user presses the keys a menu command of the window takes as its
// accelerator ("Ctrl+S"): the command is chosen as from its menu when it is
// enabled, nothing happens when it is greyed; a failure when no command of
// the window has those keys.
void press_accelerator(int window, const std::string& keys);
void request_close(int window);  // the user closes the window (0 main, or a child)
void fire_timer(int timer = 1);
// Timer messages the kit has sent of that timer since the driver started.
long timer_ticks(int timer = 1);
// Whether the repeating timer runs (started and not stopped with period 0).
bool timer_running(int timer = 1);
void resize_window(int window, int width, int height);
// The user brings a page of a tab control to the front.
void choose_tab(int dialog, int tab, int page);
// The text of a page's tab as the user sees it; blank when there is none.
std::string tab_text(int dialog, int tab, int page);
// The user clicks an item of a tree view (its branch must be expanded).
void click_tree_item(int dialog, int field, int item);
// The user drags a trackbar to a value, or presses its arrow (page false)
// or page keys `steps` times (negative steps go down).
void move_trackbar(int dialog, int field, int value);
void step_trackbar(int dialog, int field, int steps, bool page);
// The user presses the Up or Down key (large: Page Up or Page Down) in a
// real field `steps` times (negative steps go down).
void step_spinner(int dialog, int field, int steps, bool large);
// The user edits a grid cell: types a text, picks a menu entry, ticks a box.
void edit_cell(int dialog, int grid, int column, int row, const std::string& text);
void choose_cell_entry(int dialog, int grid, int column, int row, int entry);
void click_cell_check(int dialog, int grid, int column, int row);

// A step of the user, taken when the program waits for a message with none
// queued: steps are taken one at a time, in the order given, so a test can
// script a whole session before it runs the program's loop.
void user_step(std::function<void()> step);
// A step of the user taken while the program is at work: when the program
// looks for messages without waiting (WMessagePeek) and none is queued, the
// next of these steps is taken; the program serves the messages it gives,
// and its next look that finds the queue empty takes no step, so that a
// program that serves its window once per stretch of work (a refinement
// cycle) takes one step per stretch. Steps left over stay unused.
void busy_step(std::function<void()> step);
int busy_steps_left();

// ---- prompts
using hook::PromptMessageBox;
using hook::PromptFileOpen;
using hook::PromptFileSave;
using hook::PromptDirectory;
using hook::PromptDialog;
using hook::PromptColour;
using hook::PromptFont;
using hook::PromptPrinter;
using hook::PromptPopupMenu;
using hook::Prompt_Info;
using hook::Prompt_Reply;

using Responder = std::function<Prompt_Reply(const Prompt_Info&)>;

// Answers the next prompt of this title (once; `repeat` answers all of them).
// A responder for a modal dialog may put and get fields of the current
// dialog before it returns the push button that closes it. Choosers read
// the reply's numbers: the colour; the font's size, bold and italic (its
// family in the text); the printer's copies and orientation (the printer
// in the text, or a file to print into when the text ends in .pdf or .ps).
void answer(const std::string& title, Responder responder, bool repeat = false);
void answer_button(const std::string& title, int button, bool repeat = false);
// The user closes the next prompt of this title with Escape or its close
// box: a message box answers as its last button (Cancel, or No where it has
// none), a chooser or dialog as Cancel.
void answer_escape(const std::string& title, bool repeat = false);
void answer_file(const std::string& title, const std::string& path);
// Answers a multi-file chooser with several files of one directory.
void answer_files(const std::string& title, const std::string& directory, const std::vector<std::string>& names);
// Answers the next pop-up menu with the command chosen (0: none).
void answer_popup(int command);
// Every prompt shown so far, in order, with the values it was shown with.
const std::vector<Prompt_Info>& prompts();

// ---- reading back
std::string field_text(int dialog, int field);  // as the control shows it
int field_state(int dialog, int field);         // FieldEnabled, ... ; -1 when missing
bool dialog_shown(int dialog);
// The title bar of a shown dialog, modal or not, as the user sees it; blank
// when it is not shown.
std::string dialog_title(int dialog);
int menu_state(int command, int item_kind);
// Whether a menu command shows a check box, ticked or not: true for a toggle,
// false for a plain command and for a command no window has.
bool menu_shows_check_box(int command);
std::string menu_text(int command);
// The commands of the popup that holds the command, in menu order (0 for a
// separator or a popup); empty when no popup holds it.
std::vector<int> popup_commands(int command);
std::string status_text(int part, int window = 0);  // part from 1
int status_style(int part, int window = 0);  // StatusFlat or StatusSunken; -1 when missing
// A toolbar button as the user sees it; a separator has the command 0.
struct Button_State {
  int command = 0;
  bool shown = true;
  bool enabled = true;
  bool checked = false;
  std::string text;  // as the button shows it
  std::string tip;   // its tool tip
};
// The buttons of a window's toolbar slot, in order; empty for an empty slot.
std::vector<Button_State> toolbar_buttons(int window, int slot);
// Where a button begins along its bar, pixels; -1 when the bar has none of it.
int toolbar_button_left(int window, int slot, int command);
// Where a toolbar slot's bar begins across its window's frame, pixels; -1
// when the slot is empty.
int toolbar_left_in_window(int window, int slot);
// Where a toolbar slot's bar lies in its window's frame: left, top, width,
// height in pixels; all 0 when the slot is empty.
std::array<int, 4> toolbar_rect(int window, int slot);
// The buttons of a slot's bar that do not show on it (behind its overflow
// mark at the window's size); 0 when every button shows.
int toolbar_overflow(int window, int slot);
// The titles of a window's menu bar; empty when it has none.
std::vector<std::string> menu_titles(int window);
bool window_on_top(int window);
// The dialog a window shows as its client area or in its dialog pane; 0 none.
int client_dialog(int window);
// The user drags the divider of a split window to `pixels` from the left;
// where it is now (-1 when the window is not split).
void move_divider(int window, int pixels);
int divider_position(int window);
std::string editor_text(int window);
bool editor_read_only(int window);  // the user may not type into the window's editor
std::string window_title(int window);
int palette_colour(int number);  // the palette entry, as IGrColourN draws it
bool window_open(int window);
// Where a window's frame stands on the screen and its size: left, top,
// width, height in pixels (all 0 when there is no such window).
std::array<int, 4> window_frame(int window);
// What of the windows and dialogs now shown does not show whole on a screen
// of 1280 x 1024 pixels, one line each: a window (or a dialog shown as a
// window of its own) larger than that screen, a dialog shown inside a window
// (as its client area or in its dialog pane) that reaches outside it, and
// the layout faults of every dialog shown (see layout_faults), each line
// naming its dialog. Empty when everything shows whole. What waits to be
// laid out is laid out first, as the kit's message loop lays it out.
std::vector<std::string> screen_faults();
int queued_messages();

// ---- processes and help pages: recorded, run only when asked
using hook::Process_Record;
const std::vector<Process_Record>& processes();
void run_processes(bool run);
// What the next recorded (not run) starts stand for, one a start in order: a
// program that started and, when waited for, ended with this status after
// writing that output (standard output and error); or one that could not be
// started. With none left a start stands for a program that started and
// ended with status 0.
void script_start(int exit_status, const std::string& output = {});
void script_start_failure();
const std::vector<std::string>& help_pages();
// Lets the kit open the help pages it is asked for (in its help window or
// the outside viewer); off at start.
void show_help_pages(bool show);
// The text the kit's help window shows; blank when it is not open.
std::string help_window_text();

// ---- the recorded drawing of a window's canvas, item by item as it is
// replayed: the shape (the kit's Shape numbers: 1 line, 2 polyline, 3
// rectangle, 4 polygon, 5 ellipse given by its centre and a point of its
// circle, 6 marker, 7 text, 8 image, 9 separate lines), its points in
// fractions of the canvas with y from the top, its colour (red + 256 green +
// 65536 blue), line width in pixels and line type, whether it is filled, the
// text of a text, its width as drawn in its font at the canvas's current
// size, a fraction of the canvas's width, and its font's size in points (0
// for a text the kit sizes to the canvas, and for the other shapes).
struct Drawn_Item {
  int shape = 0;
  std::vector<std::array<float, 2>> points;
  int colour = 0;
  float line_width = 1.0f;
  int line_type = 0;
  bool filled = false;
  std::string text;
  float text_width = 0.0f;
  float text_points = 0.0f;
};
std::vector<Drawn_Item> drawn_items(int window);
// The same of an off-screen bitmap (empty for a handle not open).
std::vector<Drawn_Item> drawn_bitmap_items(int handle);

// ---- pictures
// The whole window as it appears (menu, status bar, editor, drawing).
bool render_window_png(int window, const std::string& filename);
// The drawing of a window's canvas alone, at its current size.
bool render_canvas_png(int window, const std::string& filename);
bool render_bitmap_png(int handle, const std::string& filename);
// A loaded dialog as it appears, and where a grid cell lies in that picture
// (left, top, width, height in pixels; all 0 when it is not to be seen).
bool render_dialog_png(int dialog, const std::string& filename);
std::array<int, 4> grid_cell_rect(int dialog, int grid, int column, int row);
// The state the program gave a grid cell (FieldDisabled, FieldEnabled,
// FieldReadOnly); -1 when the dialog, the grid or the cell is missing.
int grid_cell_state(int dialog, int grid, int column, int row);
// The label of a grid's row as the user sees it; blank when it has none or
// there is no such row.
std::string grid_row_label(int dialog, int grid, int row);
// A grid cell as the user sees it: its text (a menu cell the entry's text, a
// check box "1" ticked or "0"), blank when the cell is missing; its text
// colour (red + 256 green + 65536 blue), -1 when it has the grid's default
// or is missing.
std::string grid_cell_text(int dialog, int grid, int column, int row);
int grid_cell_colour(int dialog, int grid, int column, int row);
// The title of a grid's column (blank when missing), and the grid's rows and
// columns ({-1, -1} when the dialog or the grid is missing).
std::string grid_column_title(int dialog, int grid, int column);
std::array<int, 2> grid_size(int dialog, int grid);
// Reads a non-interlaced PNG of 8-bit grey, grey-alpha, RGB, RGBA or palette
// pixels into RGBA; false with `error` naming the file and the fault.
bool read_png(const std::string& filename, Rgba_Image& image, std::string& error);

}  // namespace tlvr::gui_kit::driver
