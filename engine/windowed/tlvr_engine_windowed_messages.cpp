// The windowed bodies of the engine's message routines: a message line lands
// at the end of the screen text window, or in the file Message_Unit names
// (the log of a sequential series, flushed line by line); boxes are the GUI
// kit's; questions get a blank answer, there being no keyboard input.
#include <chrono>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::engine {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

constexpr std::size_t box_title_width = 80;

void put_message_line(const std::string& line) {
  if (Message_Unit == screen_unit) {
    Append_Screen_Text(line);
    return;
  }
  fio::write_record(Message_Unit, line);
  fio::flush_unit(Message_Unit);
}

}  // namespace

void Append_Screen_Text(std::string_view text) {
  if (Text_Window < 0) return;
  gk::WindowSelect(Text_Window);
  const int length = gk::WInfoEditor(Text_Window, gk::EditTextLength);
  gk::WEditPutTextPart(std::string(text::trimmed(text)) + "\r\n", length + 1);
  // While a job runs the windows repaint (the new lines shown, a moved or
  // uncovered window drawn again) at most every tenth of a second; the
  // messages stay queued for the plot's refresh between cycles.
  if (!Job_Running) return;
  using clock = std::chrono::steady_clock;
  static clock::time_point last_repaint{};
  if (const clock::time_point now = clock::now(); now - last_repaint >= std::chrono::milliseconds(100)) {
    last_repaint = now;
    gk::IOsWait(0);
  }
}

void Write_Screen_Line(std::string_view text) {
  Hold_Message();
  Keep_Last_Message_Line(text);
  put_message_line(message_boxes::scroll_line_text(text));
}

void Write_Message_Value(std::string_view text, int integer_value, float real_value, int mode) {
  Hold_Message();
  const std::string line = Message_Value_Text(text, integer_value, real_value, mode);
  Keep_Last_Message_Line(line);
  put_message_line(line);
}

void Stop_Warning_Box(std::string_view text, int stop) {
  Hold_Message();
  gk::WMessageBox(gk::OKOnly, gk::StopIcon, 1, std::string(text::trimmed(text)), "Stop/Warning Box");
  if (stop != 0) Stop_Program(text);
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  Hold_Message();
  const std::string shown = title ? text::cut_to(text::trimmed(*title), box_title_width) : std::string("Error Message");
  gk::WMessageBox(gk::OKOnly, gk::ExclamationIcon, 1, std::string(text::trimmed(text)), shown);
}

void Write_Standard_Output_Line(std::string_view /*text*/) {
  Hold_Message();
}

void Get_Answer_Text(std::string& text, std::size_t /*width*/) {
  Hold_Message();
  text.clear();
}

}  // namespace tlvr::engine
