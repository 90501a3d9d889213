// Stand-ins of the dialogs not built yet. A dialog stand-in answers cancel
// (click_on_ok false, no format) unless a test scripted its answer, with one
// exception: the two format dialogs answer with the settings' default
// pattern or raw-data format, and its filter, the first time a command asks,
// and cancel when it asks again, so that "&Open pattern file" reads a file
// and the refusal loops of the open commands end.
#pragma once

#include <string>

#include "stand_in_log.h"
#include "vantor_params.h"

namespace vantor {

namespace detail {
// The chooser filter of a format entry: "description|filter|".
inline std::string format_filter(const Array1<Format_Entry>& list, int index) {
  if (index < 1 || index > list.size()) return {};
  return list(index).description + "|" + list(index).filter + "|";
}
inline int default_format_answer(const char* routine, int format) {
  const bool first = stand_in::asked_in_command(routine) == 0;
  stand_in::record(routine);
  if (auto scripted = stand_in::next_answer(routine)) return *scripted;
  return first ? format : 0;
}
}  // namespace detail

// Sets Num_file_format (0 when cancelled) and the filter of that format.
inline void dialog_box_format(std::string& filter) {
  vp.Num_file_format = detail::default_format_answer("dialog_box_format", vp.my_PAT_default_format);
  filter = detail::format_filter(vp.vantor_data_file, vp.Num_file_format);
}
inline void dialog_box_format_raw_data(std::string& filter) {
  vp.Num_file_format = detail::default_format_answer("dialog_box_format_raw_data", vp.my_RAW_data_default_format);
  filter = detail::format_filter(vp.vantor_raw_data_file, vp.Num_file_format - 50);
}
// The profile formats: sets Num_file_format and click_on_ok.
inline void select_rietveld_format(std::string& filter) {
  stand_in::record("select_rietveld_format");
  const auto answer = stand_in::next_answer("select_rietveld_format");
  vp.click_on_ok = answer.has_value();
  if (answer) vp.Num_file_format = *answer;
  filter = detail::format_filter(vp.prof_fit_file, vp.Num_file_format - 99);
}
inline void pxmic_dialog_box() {
  stand_in::record("pxmic_dialog_box");
  vp.click_on_ok = false;
}
// The choice of the patterns to plot among nb_item items.
inline void dialog_box_select_files() {
  stand_in::record("dialog_box_select_files", std::to_string(vp.nb_item));
  vp.select_files = false;
  vp.click_on_ok = false;
}
inline void new_dialog_box_select_files() {
  stand_in::record("new_dialog_box_select_files", std::to_string(vp.nb_item));
  vp.select_files = false;
}
inline void dialog_box_select_detecteurs() { stand_in::record("dialog_box_select_detecteurs"); }
inline void dialog_box_select_sections() { stand_in::record("dialog_box_select_sections"); }
inline void orientation_box() { stand_in::record("orientation_box"); }
// The modeless "reading" boxes.
inline void create_reading_data_box(const std::string& kind) { stand_in::record("create_reading_data_box", kind); }

}  // namespace vantor
