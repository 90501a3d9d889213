// The engine's list of input-error lines: storing a line, and taking over the
// lines the free-format reader keeps in its own five-line record.
#include <string>
#include <string_view>

#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace su = string_utilities;

void Store_Error_Line(std::string_view line) {
  Engine_Error_State.Code = 100;
  Engine_Error_State.Lines.push_back(text::cut_to(line, error_line_width));
}

void Take_Findfmt_Error_Lines() {
  if (su::findfmt_status != 0) Engine_Error_State.Code = su::findfmt_status;
  for (int i = 0; i < su::findfmt_messages.count && i < static_cast<int>(su::findfmt_messages.lines.size()); ++i)
    Engine_Error_State.Lines.push_back(text::cut_to(su::findfmt_messages.lines[static_cast<std::size_t>(i)],
                                                    error_line_width));
}

}  // namespace tlvr::engine
