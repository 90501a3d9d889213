// The recording body of the engine's message routines, linked by the tests in
// place of the console or windowed body. Lines for the screen are kept as the
// screen text window would show them; lines for another message unit are
// written to it, as in the windowed build.
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace tlvr::engine {

using test_support::Recorded_Messages;

namespace {

constexpr std::size_t box_title_width = 80;

void put_message_line(const std::string& line) {
  if (Message_Unit == screen_unit)
    Recorded_Messages.screen.push_back(line);
  else
    fortran_io::write_record(Message_Unit, line);
}

}  // namespace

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
  Recorded_Messages.boxes.push_back({"Stop/Warning Box", std::string(text::trimmed(text)), stop});
  if (stop != 0) Stop_Program(text);
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  Hold_Message();
  Recorded_Messages.boxes.push_back(
      {title ? text::cut_to(*title, box_title_width) : std::string("Error Message"), std::string(text::trimmed(text)), 0});
}

void Write_Standard_Output_Line(std::string_view text) {
  Hold_Message();
  Recorded_Messages.standard_output.emplace_back(text);
}

void Refresh_Live_Plot(int counter) {
  Hold_Message();
  Recorded_Messages.plot_refreshes.push_back(counter);
}

void Get_Answer_Text(std::string& text, std::size_t width) {
  Hold_Message();
  text.clear();
  if (Recorded_Messages.answers.empty()) return;
  text = text::cut_to(Recorded_Messages.answers.front(), width);
  Recorded_Messages.answers.pop_front();
}

}  // namespace tlvr::engine
