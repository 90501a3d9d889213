// The editor's body of the engine's message routines: screen lines (the
// texts of the pattern administration among them) are kept, not shown; the
// stop/warning routine is Editor_Stop_Warning; an error box is the kit's;
// questions to a keyboard get a blank answer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvet_patterns.h"
#include "morvet_shell.h"
#include "tlvr_engine_messages.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace tlvr::engine {

void Write_Screen_Line(std::string_view text) {
  // The latest lines only: the reader writes its own on every reading.
  std::vector<std::string>& lines = editor::Engine_Screen_Lines;
  if (lines.size() >= 64) lines.erase(lines.begin(), lines.begin() + 32);
  lines.emplace_back(text);
}

void Write_Message_Value(std::string_view /*text*/, int /*integer_value*/, float /*real_value*/, int /*mode*/) {}

void Stop_Warning_Box(std::string_view text, int stop) { editor::Editor_Stop_Warning(text, stop); }

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  const std::string shown = title ? text::cut_to(text::trimmed(*title), 80) : std::string("Error Message");
  gui_kit::WMessageBox(gui_kit::OKOnly, gui_kit::ExclamationIcon, 1, std::string(text::trimmed(text)), shown);
}

void Write_Standard_Output_Line(std::string_view /*text*/) {}

void Get_Answer_Text(std::string& text, std::size_t /*width*/) { text.clear(); }

void Refresh_Live_Plot(int /*counter*/) {}

}  // namespace tlvr::engine
