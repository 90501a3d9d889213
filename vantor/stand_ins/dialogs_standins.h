// Stand-ins of the dialogs not built yet. A dialog stand-in answers cancel
// (click_on_ok false) unless a test scripted its answer.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "jzx_box.h"
#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

// "Select reflexion to plot:": the scripted text is the label chosen among
// those offered; none cancels (click_on_ok false).
inline std::string select_hkl_dialog_box(const std::vector<std::string>& labels) {
  std::string offered;
  for (const std::string& l : labels) offered += l + "|";
  stand_in::record("select_hkl_dialog_box", offered);
  const auto a = stand_in::next_text("select_hkl_dialog_box");
  vp.click_on_ok = a.has_value();
  return a.value_or("");
}

}  // namespace vantor
