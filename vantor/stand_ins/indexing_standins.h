// Stand-ins of the indexing inputs, cell tools and outside programs not
// built yet: the editing and viewing of files, the browser and PDF
// reader, and the space-group and cell tools. Each records its call.
#pragma once

#include <string>
#include <vector>

#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

inline void edit_file(const std::string& pattern) { stand_in::record("edit_file", pattern); }
inline void edit_user_file(int n) { stand_in::record("edit_user_file", std::to_string(n)); }
inline void edit_vantor_set() { stand_in::record("edit_vantor_set"); }
inline void define_system_applications() {
  stand_in::record("define_system_applications");
  vp.click_on_ok = stand_in::next_answer("define_system_applications").value_or(0) != 0;
}
inline void run_viewer(const std::string& kind) { stand_in::record("run_viewer", kind); }
inline void run_pdf_reader(const std::string& file) { stand_in::record("run_pdf_reader", file); }
inline void launch_browser(const std::string& key) { stand_in::record("launch_browser", key); }
inline void vantor_hlp() { stand_in::record("vantor_hlp"); }
// Offers to open a written file in the viewer configured for its kind
// ("BMP", "PS", ...).
inline void launch_appli(const std::string& kind, const std::string& file) {
  stand_in::record("launch_appli", kind + " " + file);
}

}  // namespace vantor
