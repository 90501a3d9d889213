// Windowed twin of the message module: information, warning, error and
// question boxes through the GUI kit, their echo to a listing unit, and the
// scrolling "Info Window".
//
// The kit's messages/: the windowed bodies of the library's message routines
// (tlvr_message_boxes.h), a library of their own that the windowed programs
// link. They use the kit's public header only.
#include "tlvr_message_boxes.h"

#include <cmath>  // lround

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace tlvr::message_boxes {

namespace {

namespace gk = tlvr::gui_kit;

// Option words of the editor of the "Info Window": style 0 read-only, style 1
// editable; they differ in the option bit 8 alone.
constexpr int info_editor_style_0 = 8388652;  // hexadecimal 80002C
constexpr int info_editor_style_1 = 8388644;  // hexadecimal 800024
constexpr int info_editor_font = 4;

// A modal box with the first button as default; the button that closed it
// is kept for the caller.
void show_box(int buttons, int icon, std::string_view message, std::string_view title) {
  gk::WMessageBox(buttons, icon, 1, std::string(text::trimmed(message)), std::string(text::trimmed(title)));
  last_box_button = gk::WInfoDialog(gk::ExitButtonCommon);
}

}  // namespace

void show_info_box(std::string_view message, std::optional<int> unit) {
  show_box(gk::OKOnly, gk::InformationIcon, message, "Information Message");
  if (unit) echo_info_lines(*unit, message);
}

void show_warning_box(std::string_view message, std::optional<int> unit) {
  show_box(gk::OKOnly, gk::ExclamationIcon, message, "Warning Message");
  if (unit) echo_warning_lines(*unit, message);
}

void show_error_box(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                    std::optional<bool> fatal) {
  show_box(gk::OKOnly, gk::ExclamationIcon, message, "Error Message");
  bool stop = fatal.value_or(false);
  if (unit) echo_error_lines(*unit, message, routine, stop);
  if (stop) end_program_after_fatal_error(unit);
}

void ask_yes_no_box(std::string_view message, std::optional<std::string_view> title) {
  yes_no_title = title ? text::cut_to(*title, box_title_width) : std::string();
  show_box(gk::YesNo, gk::QuestionIcon, message, yes_no_title);
}

void ask_yes_no_cancel_box(std::string_view message, std::optional<std::string_view> title) {
  yes_no_title = title ? text::cut_to(*title, box_title_width) : std::string();
  // Escape and the close box answer as the last button: Cancel.
  show_box(gk::YesNoCancel, gk::QuestionIcon, message, yes_no_title);
}

void show_stop_box(std::string_view message, std::optional<std::string_view> title) {
  stop_title = title ? text::cut_to(*title, box_title_width) : std::string();
  show_box(gk::YesNo, gk::StopIcon, message, stop_title);
}

void append_info_window(std::string_view message, std::optional<int> style) {
  if (!info_window_open) {
    // Half the screen height, to the nearest pixel; the kit's defaults else.
    int height = static_cast<int>(std::lround(gk::WInfoScreen(gk::ScreenHeight) / 2.0));
    gk::WindowOpenChild(info_window_handle, 0, gk::KitDefault, gk::KitDefault, gk::KitDefault, height,
                        "Info Window");
    int s = style.value_or(0);
    if (s == 0) gk::WEditFile("", info_editor_style_0, info_editor_font);
    if (s == 1) gk::WEditFile("", info_editor_style_1, info_editor_font);
    info_window_open = true;
  }
  gk::WindowSelect(info_window_handle);
  int position = gk::WInfoEditor(info_window_handle, gk::EditTextLength) + 1;
  gk::WEditPutTextPart(std::string(text::trimmed(message)) + "\r\n", position);
  gk::WindowSelect(gk::MainWindow);
}

void close_info_window() {
  if (info_window_open) gk::WindowCloseChild(info_window_handle);
  info_window_handle = -1;
  info_window_open = false;
}

// The console's own routines, for code written for either variant: their
// lines go to the "Info Window", the windowed program's scroll, and the pause
// is a box the user closes.
void Show_Scroll_Line(std::string_view text) {
  std::string_view t = text::trimmed(text);
  if (t.empty())
    append_info_window("  ");
  else if (text[0] == '=' || (text.size() > 1 && text[1] == '='))
    append_info_window(t);
  else
    append_info_window(" =>" + std::string(t));
}

void Pause_For_Enter(std::optional<std::string_view> text) { show_info_box(text.value_or("")); }

void Show_Plain_Line(std::string_view text) { append_info_window(text); }

}  // namespace tlvr::message_boxes
