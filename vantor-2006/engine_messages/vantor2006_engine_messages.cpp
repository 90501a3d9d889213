// vantor-2006's body of the engine's message routines, for the engine's
// control-file reader, which the import of a control file's phase runs:
// screen lines are not shown (the import says what failed), a stop ends the
// reading (not the program) by the engine's stop exception, which the
// reading turns into its refusal; an error box is the program's; questions
// to a keyboard get a blank answer.
#include <optional>
#include <string>
#include <string_view>

#include "tlvr_engine_messages.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"

namespace tlvr::engine {

void Write_Screen_Line(std::string_view /*text*/) {}

void Write_Message_Value(std::string_view /*text*/, int /*integer_value*/, float /*real_value*/, int /*mode*/) {}

void Stop_Warning_Box(std::string_view text, int stop) {
  if (stop != 0) Stop_Program(text);
}

// The program's own error box (the library's), whatever the title.
void Error_Message_Box(std::string_view text, std::optional<std::string_view> /*title*/) {
  message_boxes::show_error_box(text::trimmed(text));
}

void Write_Standard_Output_Line(std::string_view /*text*/) {}

void Get_Answer_Text(std::string& text, std::size_t /*width*/) { text.clear(); }

void Refresh_Live_Plot(int /*counter*/) {}

}  // namespace tlvr::engine
