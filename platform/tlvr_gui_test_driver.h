// Headless driver of a windowed program for tests: injects messages, answers
// modal prompts by title through scripted responders, reads back what the
// windows show, logs the processes started and renders windows to PNG. While
// the driver is active nothing ever waits: a prompt nobody answers and a wait
// on an empty message queue are recorded as failures and return at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tlvr::gui_kit::driver {

// Starts test mode: closes every window, empties queues, logs and responders,
// switches the message kinds back to their start values.
void start();
// Leaves test mode (the windows are closed as by start()).
void stop();
bool active();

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
// that the kit converts the position to graphics units itself.
void mouse_at_pixel(int kind, int window, int button, int px, int py);
void key(int window, int code);
void request_close(int window);  // the user closes the window (0 main, or a child)
void fire_timer();
void resize_window(int window, int width, int height);

// A step of the user, taken when the program waits for a message with none
// queued: steps are taken one at a time, in the order given, so a test can
// script a whole session before it runs the program's loop.
void user_step(std::function<void()> step);

// ---- prompts
inline constexpr int PromptMessageBox = 1;
inline constexpr int PromptFileOpen = 2;
inline constexpr int PromptFileSave = 3;
inline constexpr int PromptDirectory = 4;
inline constexpr int PromptDialog = 5;  // a resource dialog shown modal

struct Prompt_Info {
  int kind = 0;
  std::string title;
  std::string message;  // message boxes
  int buttons = 0;      // button set of a message box
  int icon = 0;
  int default_button = 0;
  std::string filter;   // choosers
  int flags = 0;
  std::string start_name;  // the file or directory name the chooser was given
  int dialog = 0;          // resource dialogs
};

struct Prompt_Reply {
  int button = 1;    // 1 the first button / OK; 2 the second / Cancel ...
  std::string text;  // the chosen file or directory
};

using Responder = std::function<Prompt_Reply(const Prompt_Info&)>;

// Answers the next prompt of this title (once; `repeat` answers all of them).
// A responder for a modal dialog may put and get fields of the current
// dialog before it returns the push button that closes it.
void answer(const std::string& title, Responder responder, bool repeat = false);
void answer_button(const std::string& title, int button, bool repeat = false);
void answer_file(const std::string& title, const std::string& path);
// Every prompt shown so far, in order, with the values it was shown with.
const std::vector<Prompt_Info>& prompts();

// ---- reading back
std::string field_text(int dialog, int field);  // as the control shows it
int field_state(int dialog, int field);         // FieldEnabled, ... ; -1 when missing
bool dialog_shown(int dialog);
int menu_state(int command, int item_kind);
std::string menu_text(int command);
std::string status_text(int part);              // part from 1
std::string editor_text(int window);
bool editor_read_only(int window);  // the user may not type into the window's editor
std::string window_title(int window);
bool window_open(int window);
int queued_messages();

// ---- processes and help pages: recorded, run only when asked
struct Process_Record {
  std::vector<std::string> argv;
  int flags = 0;
  std::string directory;  // current directory at the start
};
const std::vector<Process_Record>& processes();
void run_processes(bool run);
const std::vector<std::string>& help_pages();

// ---- pictures
// The whole window as it appears (menu, status bar, editor, drawing).
bool render_window_png(int window, const std::string& filename);
// The drawing of a window's canvas alone, at its current size.
bool render_canvas_png(int window, const std::string& filename);
bool render_bitmap_png(int handle, const std::string& filename);

}  // namespace tlvr::gui_kit::driver
