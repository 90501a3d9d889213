// vantor-2006's body of the engine's message routines, for the engine's
// control-file reader, which the import of a control file's phase runs:
// screen lines are not shown (the import says what failed), a stop ends the
// reading (not the program) by the engine's stop exception, which the
// reading turns into its refusal; an error box is the kit's; questions to a
// keyboard get a blank answer.
#include <optional>
#include <string>
#include <string_view>

#include "tlvr_engine_messages.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace tlvr::engine {

void Write_Screen_Line(std::string_view /*text*/) {}

void Write_Message_Value(std::string_view /*text*/, int /*integer_value*/, float /*real_value*/, int /*mode*/) {}

void Stop_Warning_Box(std::string_view text, int stop) {
  if (stop != 0) Stop_Program(text);
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  const std::string shown = title ? text::cut_to(text::trimmed(*title), 80) : std::string("Error Message");
  gui_kit::WMessageBox(gui_kit::OKOnly, gui_kit::ExclamationIcon, 1, std::string(text::trimmed(text)), shown);
}

void Write_Standard_Output_Line(std::string_view /*text*/) {}

void Get_Answer_Text(std::string& text, std::size_t /*width*/) { text.clear(); }

void Refresh_Live_Plot(int /*counter*/) {}

}  // namespace tlvr::engine
