// The pattern style, pen width, marker and colour dialogs.
#include "style_dialogs.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// The style codes 0 to 5 and the marker codes 1 to 8, in the order of their
// radio buttons.
constexpr std::array<const char*, 6> STYLES{"Non-continuous line", "Continuous line", "Dashed line",
                                            "Dotted line",         "Histogram",       "Filled area"};
constexpr std::array<const char*, 8> MARKERS{"Plus sign", "Cross",  "Star",          "Circle",
                                             "Filled Circle", "Square", "Filled square", "Vertical bar"};

void log(const std::string& text) {
  if (vp.log_file) write_log_file(trimmed(text));
}

rw::Dialog_t closing(int kind, int x, int y) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = 40};
}

bool known(int pattern) { return pattern >= 1 && pattern <= vp.pattern.size(); }

// Patterns 1 to Npat + sup, and those of them that are drawn.
std::vector<int> all_patterns() {
  std::vector<int> out;
  for (int p = 1; p <= vp.Npat + vp.sup && known(p); ++p) out.push_back(p);
  return out;
}
std::vector<int> plotted_patterns() {
  std::vector<int> out;
  for (int p : all_patterns())
    if (p <= vp.trace_pattern.size() && vp.trace_pattern(p)) out.push_back(p);
  return out;
}

std::string file_name(int pattern) {
  return pattern <= vp.data_file.size() ? trimmed(vp.data_file(pattern).name) : std::string();
}

// The title of a dialog for one pattern, or the one for all curves.
std::string title_for(int pattern, const char* all_curves) {
  std::string title = vp.same_for_all ? std::string(all_curves) : pattern_label(pattern);
  if (title.size() > 128) title.resize(128);
  return title;
}

// The 1-based position of the radio button checked among `count` items
// from `first`; 0 when none is.
int checked(const std::span<rw::Dialog_t> items, std::size_t first, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    if (items[first + k].value == 1) return static_cast<int>(k + 1);
  return 0;
}

// Where the colour chosen for pattern k alone goes: a profile's own curves
// have their records, every other pattern its ordinary one.
Pattern_Features_Type& colour_record(int k) {
  if (vp.file_type.RIETVELD) {
    if (k <= 4 && !vp.file_type.XRF) return vp.PRF_pattern(k);
    if (k <= 5 && vp.file_type.XRF) return vp.XRF_pattern(k);
    return vp.pattern(k);
  }
  return vp.file_type.MIC ? vp.MIC_pattern(k) : vp.pattern(k);
}

int chooser(int start, const std::string& caption) { return rw::choose_color(start, kit_text(caption)); }

}  // namespace

Pattern_Features_Type& feature_record(int i) {
  if (i <= 4 && vp.prof_fit_type.Pradex) return vp.PRF_pattern(i);
  if (i <= 5 && vp.file_type.XRF) return vp.XRF_pattern(i);
  if (vp.file_type.MIC) return vp.MIC_pattern(i);
  return vp.pattern(i);
}

void dialog_box_select_style(int i) {
  if (!known(i)) return;
  std::array<rw::Dialog_t, 9> items;
  const int current = feature_record(i).style;
  rw::set_dialog_item(items[0], {.kind = rw::DI_GROUP, .label = "Select pattern style:", .x = 5, .y = 5,
                                 .width = 130, .height = 86, .font = vp.bold_font});
  for (std::size_t k = 0; k < STYLES.size(); ++k)
    rw::set_dialog_item(items[1 + k], {.kind = rw::DI_RADIO, .label = STYLES[k],
                                       .value = current == static_cast<int>(k) ? 1 : 0, .x = 12,
                                       .y = 22 + 11 * static_cast<int>(k), .width = 115});
  rw::set_dialog_item(items[7], closing(rw::DI_OK, 20, 98));
  rw::set_dialog_item(items[8], closing(rw::DI_CANCEL, 80, 98));
  // The flag is cleared while the dialog is open and put back on Cancel:
  // it also tells the drawing to take the features from the records, so a
  // cancelled dialog must not undo the choices of earlier ones.
  const bool before = std::exchange(vp.modif_pattern_style, false);
  if (show_dialog(items, title_for(i, "Same style for all curves"), menu_module().fenetre_principale, 0.3f, 0.3f,
                  140) != rw::IDOK) {
    vp.modif_pattern_style = before;
    return;
  }
  vp.modif_pattern_style = true;
  // No radio checked (a code the table has not): the styles stay.
  if (const int position = checked(items, 1, STYLES.size()); position > 0) {
    if (vp.same_for_all) {
      for (int p : plotted_patterns()) feature_record(p).style = position - 1;
    } else {
      feature_record(i).style = position - 1;
    }
  }
  if (!vp.log_file) return;
  for (int k : all_patterns()) {
    const int style = feature_record(k).style;
    const std::string label = style >= 0 && style <= 5 ? STYLES[static_cast<std::size_t>(style)] : "";
    log(fio::fmt("(8X,I3,1X,A24,A24)", k, file_name(k), label));
  }
}

void dialog_box_select_marker(int i) {
  if (!known(i)) return;
  std::array<rw::Dialog_t, 13> items;
  const Pattern_Features_Type& current = feature_record(i);
  rw::set_dialog_item(items[0], {.kind = rw::DI_GROUP, .label = "Select type of marker:", .x = 5, .y = 5,
                                 .width = 130, .height = 108, .font = vp.bold_font});
  for (std::size_t k = 0; k < MARKERS.size(); ++k)
    rw::set_dialog_item(items[1 + k], {.kind = rw::DI_RADIO, .label = MARKERS[k],
                                       .value = current.marker == static_cast<int>(k + 1) ? 1 : 0, .x = 12,
                                       .y = 22 + 11 * static_cast<int>(k), .width = 115});
  rw::set_dialog_item(items[9], {.kind = rw::DI_STATIC, .label = "Select size of marker:", .x = 5, .y = 120,
                                 .width = 100, .font = vp.bold_font});
  rw::set_dialog_item(items[10], {.kind = rw::DI_EDIT, .text = fio::fmt("(F3.1)", current.size), .x = 105, .y = 118,
                                  .width = 30, .real_min = 0.0f, .real_max = 5.0f, .real_step = 0.5f,
                                  .format = "(F3.1)"});
  rw::set_dialog_item(items[11], closing(rw::DI_OK, 20, 138));
  rw::set_dialog_item(items[12], closing(rw::DI_CANCEL, 80, 138));
  const int code = show_dialog(items, title_for(i, "Same marker for all curves"), menu_module().fenetre_principale,
                               0.3f, 0.3f, 140);
  // Cancel keeps the flag as it was (see the style dialog).
  if (code != rw::IDOK) return;
  vp.modif_pattern_marker = true;
  // No radio checked (a pattern drawn without marker): the codes stay.
  const int marker = checked(items, 1, MARKERS.size());
  const std::string& typed = items[10].text;
  if (vp.same_for_all) {
    float size = 0.0f;
    if (!trimmed(typed).empty() && !read_real(typed, size)) return;
    for (int p : plotted_patterns()) {
      Pattern_Features_Type& f = feature_record(p);
      if (marker > 0) f.marker = marker;
      f.size = size;
    }
  } else {
    Pattern_Features_Type& f = feature_record(i);
    if (marker > 0) f.marker = marker;
    if (!read_real(typed, f.size)) return;
  }
  if (!vp.log_file) return;
  for (int k : all_patterns()) {
    const Pattern_Features_Type& f = feature_record(k);
    std::string label = f.marker >= 1 && f.marker <= 8 ? MARKERS[static_cast<std::size_t>(f.marker - 1)] : "";
    label.resize(16, ' ');
    log(fio::fmt("(8X,I3,1X,A24,A16,3X,F4.0)", k, file_name(k), label, f.size));
  }
}

void dialog_box_select_pen_width(int i) {
  if (!known(i)) return;
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Select pen width:", .x = 10, .y = 10,
                                 .width = 85, .font = vp.bold_font});
  // A plain text field: the text read as the user left it (an emptied one
  // means 0 for all curves), where a spinner would put back a number.
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = "1", .x = 100, .y = 9, .width = 30, .min = 1, .max = 5,
                                 .step = 1});
  rw::set_dialog_item(items[2], closing(rw::DI_OK, 20, 32));
  rw::set_dialog_item(items[3], closing(rw::DI_CANCEL, 80, 32));
  const bool before = std::exchange(vp.modif_pattern_pen_width, false);
  if (show_dialog(items, title_for(i, "For all curves:"), menu_module().fenetre_principale, 0.3f, 0.3f, 140) !=
      rw::IDOK) {
    vp.modif_pattern_pen_width = before;
    return;
  }
  vp.modif_pattern_pen_width = true;
  int width = 0;
  if (!(vp.same_for_all && trimmed(items[1].text).empty()) && !read_integer(items[1].text, width)) return;
  if (vp.same_for_all) {
    for (int p : plotted_patterns()) feature_record(p).pen_width = width;
    vp.common_pen_width = width;
  } else {
    feature_record(i).pen_width = width;
  }
  log(fio::fmt("(10X,I3,A,I3)", i, file_name(i), feature_record(i).pen_width));
}

void change_pattern_color() {
  // Every chooser cancelled: the flag as it was (see the style dialog).
  const bool before = std::exchange(vp.modif_pattern_color, false);
  if (vp.same_for_all) {
    // A negative answer is a Cancel, or the chooser's own failure.
    const int colour = chooser(vp.common_color, "Select color for all curves");
    if (colour < 0) {
      vp.modif_pattern_color = before;
      return;
    }
    vp.selected_color = colour;
    vp.modif_pattern_color = true;
    for (int p : plotted_patterns()) feature_record(p).color = colour;
    vp.common_color = colour;
    return;
  }
  for (int k : plotted_patterns()) {
    Pattern_Features_Type& target = colour_record(k);
    const int colour = chooser(target.color, title_for(k, ""));
    if (colour < 0) continue;
    vp.selected_color = colour;
    vp.modif_pattern_color = true;
    target.color = colour;
  }
  if (!vp.modif_pattern_color) vp.modif_pattern_color = before;
}

}  // namespace vantor
