// The dialog conventions and the x-space, wavelength, coefficient,
// GSAS-kind and same-for-all dialogs.
#include "program_dialogs.h"

#include <array>
#include <cstdio>

#include "x_space.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "reader_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_session_hook.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// A static text, a radio button, a field and the closing buttons.
rw::Dialog_t static_text(const std::string& label, int x = -1, int y = -1, int width = 0, int font = 0) {
  return {.kind = rw::DI_STATIC, .label = label, .x = x, .y = y, .width = width, .font = font};
}
// value is 1 for the button shown as chosen; callers read the same member back after the dialog to
// learn the answer.
rw::Dialog_t radio(const std::string& label, bool set, int x = -1, int y = -1, int width = 0) {
  return {.kind = rw::DI_RADIO, .label = label, .value = set ? 1 : 0, .x = x, .y = y, .width = width};
}
rw::Dialog_t edit_text(const std::string& text, int x = -1, int y = -1, int width = 0) {
  return {.kind = rw::DI_EDIT, .text = text, .x = x, .y = y, .width = width};
}
// Any kind other than DI_OK is labelled "Cancel", so this suits only those two buttons.
rw::Dialog_t button(int kind, int x = -1, int y = -1, int width = 0) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = width};
}

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

}  // namespace

// Works on the caller's own items: the texts and values left in them after the return are the
// user's answer. The title is converted as a copy.
int show_dialog(std::span<rw::Dialog_t> items, const std::string& title, int parent, float x, float y, int width,
                int height) {
  // The kit shows UTF-8; the records go back to the program's Latin-1 after,
  // so that items kept between calls are converted once each way.
  auto each = [&](auto convert) {
    for (rw::Dialog_t& item : items) {
      item.label = convert(item.label);
      item.text = convert(item.text);
      for (std::string& e : item.entries) e = convert(e);
    }
  };
  // A command-file run nobody attends: the dialog is told on the standard
  // error stream and cancelled, as a box there is, instead of waiting.
  if (unattended()) {
    // Written and flushed before the decision below, so the title is reported whether the dialog
    // then runs or is cancelled.
    std::fprintf(stderr, "%s\n", kit_text(title).c_str());
    std::fflush(stderr);
    // Leaves before the conversion, so the items keep their Latin-1 texts and their starting
    // values. With a session hook installed the dialog goes on as usual.
    if (!tlvr::gui_kit::hook::installed()) return rw::IDCANCEL;
  }
  each([](const std::string& t) { return kit_text(t); });
  const int code = rw::dialog_box(items, kit_text(title), parent, x, y, width, height, vp.dialog_box_font);
  // Runs whatever button closed the dialog. Without it a kept item would be converted again at its
  // next showing: the Latin-1 byte C5 becomes C3 85 in UTF-8, and a second pass would turn those
  // into two characters.
  each([](const std::string& t) { return program_text(t); });
  return code;
}

std::string pattern_label(int pattern) {
  // Patterns count from 1. A number outside the loaded list gives a label without a name, such as
  // "  7- ", instead of reading past the list.
  const std::string name = pattern >= 1 && pattern <= vp.data_file.size() ? vp.data_file(pattern).name : "";
  return fio::fmt("(I3)", pattern) + "- " + trimmed(name);
}

std::string field_value(float value, std::size_t length) {
  std::string t = transf_variable_text_formate(value);
  // The text is cut, not rounded, so a number longer than the field loses its last characters.
  if (t.size() > length) t.resize(length);
  return t;
}

bool read_real(const std::string& text, float& value) {
  // Reads into a copy, so value changes only when the read succeeds and callers may pass a stored
  // setting directly. The copy starts from the present value, so a read that succeeds without
  // assigning leaves it as it was. A blank text counts as a failure.
  float v = value;
  if (trimmed(text).empty() || reading::list_values(text, v) != 0) return false;
  value = v;
  return true;
}
bool read_real(const std::string& text, double& value) {
  double v = value;
  if (trimmed(text).empty() || reading::list_values(text, v) != 0) return false;
  value = v;
  return true;
}

bool read_integer(const std::string& text, int& value) {
  // The same rule as for reals: an unreadable text leaves the stored count alone, which take_axis
  // relies on when it passes its count directly.
  int v = value;
  if (trimmed(text).empty() || reading::list_values(text, v) != 0) return false;
  value = v;
  return true;
}

// ---- "X space transformation"

void change_x_space_from_x1_to_x2() {
  // The position in this list, from 1, is the space number compared with X_space and handed to
  // x_space_code, so the order must not change.
  static const std::array<const char*, 5> labels{"2theta/tof/Energy", "Q (\xC5-1)", "d (\xC5)",
                                                 "SinTheta/l (\xC5-1)", "s=1/d (\xC5-1)"};
  const int space = vp.X_space;
  // Proposes the next space as the target: 1 proposes 2 and 3 proposes 4, while 4 and 5 go back to
  // 1.
  const int final_row = space + 2 <= 5 ? space + 1 : 1;
  std::array<rw::Dialog_t, 14> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_GROUP, .label = "Initial space:", .x = 5, .y = 10, .width = 90,
                                 .font = vp.bold_font});
  rw::set_dialog_item(items[6], {.kind = rw::DI_GROUP, .label = "Final space:", .x = 105, .y = 10, .width = 90,
                                 .font = vp.bold_font});
  // Each turn fills one line of both groups: items 1 to 5 for the initial space and 7 to 11 for
  // the final one, with the group frames at 0 and 6.
  for (int r = 1; r <= 5; ++r) {
    const int y = 10 + 11 * r;
    rw::set_dialog_item(items[r], radio(labels[r - 1], r == space, 10, y, 80));
    rw::set_dialog_item(items[6 + r], radio(labels[r - 1], r == final_row, 110, y, 80));
  }
  rw::set_dialog_item(items[12], button(rw::DI_OK, 30, 87));
  rw::set_dialog_item(items[13], button(rw::DI_CANCEL, 130, 87));
  if (show_dialog(items, "X space transformation", menu_module().fenetre_principale, 0.3f, 0.3f, 220) != rw::IDOK)
    return;
  int from = 0, to = 0;
  for (int r = 1; r <= 5; ++r) {
    if (items[r].value == 1) from = r;
    if (items[6 + r].value == 1) to = r;
  }
  // 0 means that no button of the group was set, as happens for the initial space if X_space lies
  // outside 1 to 5 and the user picks none. Equal spaces leave nothing to convert.
  if (from == 0 || to == 0 || from == to) return;
  transf_x_space(x_space_code(from), x_space_code(to));
  dessin();
}

// ---- "Select the X data space:"

void dialog_box_x_space() {
  static std::array<rw::Dialog_t, 6> items;
  // The items are made once and not rebuilt from vp, so later showings start from the buttons as
  // the user left them, after a Cancel too.
  static bool built = false;
  if (!built) {
    rw::set_dialog_item(items[0], radio("2Theta (deg.)", true, -1, -1, 200));
    rw::set_dialog_item(items[1], radio("t.o.f. (microsec.)", false, -1, -1, 200));
    rw::set_dialog_item(items[2], radio("Energy (KeV)", false, -1, -1, 200));
    rw::set_dialog_item(items[3], static_text(""));
    rw::set_dialog_item(items[4], button(rw::DI_OK));
    rw::set_dialog_item(items[5], button(rw::DI_CANCEL));
    built = true;
  }
  if (show_dialog(items, "Select the X data space:", menu_module().fenetre_principale, 0.3f, 0.3f, 100) != rw::IDOK)
    return;
  const bool kinds[3] = {items[0].value == 1, items[1].value == 1, items[2].value == 1};
  // With no button set the old kind stays whole. Past this point one is set, so the last branch of
  // the legend choice below can only mean energy.
  if (!kinds[0] && !kinds[1] && !kinds[2]) return;
  vp.data_2theta = kinds[0];
  vp.data_tof = kinds[1];
  vp.data_energy = kinds[2];
  vp.legend_X.text = kinds[0] ? vp.legend_2theta : kinds[1] ? vp.legend_tof : vp.legend_energy;
}

// ---- wavelength and coefficient

void select_longueurdonde(int j) {
  // Serves both as the starting text and as the place the typed number is read into; the pattern's
  // own wavelength is written only after the checks.
  vp.selected_lambda = vp.longueur_d_onde(j);
  const std::string label =
      vp.prof_fit_type.Pradex && vp.PX_Xtal ? trimmed(vp.PRF_reduit) : pattern_label(j);
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], static_text(label));
  rw::set_dialog_item(items[1], edit_text(field_value(vp.selected_lambda)));
  rw::set_dialog_item(items[2], button(rw::DI_OK));
  rw::set_dialog_item(items[3], button(rw::DI_CANCEL));
  const std::string title = j != vp.num_file_on_screen && vp.change_wl ? " Enter new wavelength (\xC5):"
                                                                         : " Enter wavelength (\xC5):";
  const int code = show_dialog(items, title, menu_module().fenetre_principale, 0.3f, 0.3f, 100);
  // Cleared before the checks, so blank, cancelled, unreadable and non-positive answers all end
  // with both flags false.
  vp.wl = vp.click_on_ok = false;
  if (trimmed(items[1].text).empty()) return;
  // The order matters: the read must come before the sign test. Typing "-1" puts -1 in
  // selected_lambda and is then refused, leaving the pattern's wavelength as it was.
  if (code != rw::IDOK || !read_real(items[1].text, vp.selected_lambda) || !(vp.selected_lambda > 0.0f)) return;
  vp.wl = vp.click_on_ok = true;
  vp.longueur_d_onde(j) = vp.selected_lambda;
  // A confirmed wavelength no longer counts as assumed, even if the user left the number
  // unchanged.
  if (j <= vp.data_file.size()) vp.data_file(j).wavelength_assumed = false;
}

void coefficient_passage(int j) {
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], static_text(pattern_label(j), -1, -1, 100));
  rw::set_dialog_item(items[1], edit_text(field_value(vp.p1(j))));
  rw::set_dialog_item(items[2], button(rw::DI_OK));
  rw::set_dialog_item(items[3], button(rw::DI_CANCEL));
  const std::string title = vp.data_tof ? "Enter p1 coefficient: t.o.f. = p1 . d(\xC5):"
                                        : "Enter p1 coefficient: energy (KeV) = p1 / d(\xC5):";
  const int code = show_dialog(items, title, menu_module().fenetre_principale, 0.3f, 0.3f, 100);
  vp.coef_p1 = false;
  if (trimmed(items[1].text).empty() || code != rw::IDOK) return;
  // Reads straight into the pattern's coefficient, so a number not above eps is stored although
  // coef_p1 stays false.
  if (!read_real(items[1].text, vp.p1(j))) return;
  if (vp.p1(j) > vp.eps) vp.coef_p1 = true;
}

// ---- "Type of GSAS data"

void gsas_data_kind(bool time_of_flight) {
  // The box and the log get separate texts, and Lecture_ok turns false to tell the caller that the
  // file was not accepted.
  auto refuse = [](const std::string& box, const std::string& logged) {
    vp.info_box = message_box(box, "Vantor message: ");
    log(logged);
    log(" ");
    vp.Lecture_ok = false;
  };
  if (!time_of_flight) {
    // With Npat at 1 there is no earlier pattern to agree with, so the file sets the kind. From
    // the second on, data_tof holds the kind already loaded and a different one is refused before
    // it is changed.
    if (vp.Npat != 1 && vp.data_tof)
      return refuse("! Constant wavelength data can not be midex with time of flight data !",
                    " => ! Constant wavelength data cannot be mixed with time of flight data !");
    vp.data_tof = false;
  } else {
    if (vp.Npat != 1 && !vp.data_tof)
      return refuse("! Time of flight data cannot be mixed with constant wavelength data !",
                    " => ! Time of flight data cannot be mixed with constant wavelength data !");
    vp.data_tof = true;
  }
}

void dialog_box_2theta_tof() {
  static std::array<rw::Dialog_t, 4> items;
  static bool built = false;
  if (!built) {
    rw::set_dialog_item(items[0], radio("Constant Wavelength data", true, -1, -1, 110));
    rw::set_dialog_item(items[1], radio("Time of flight data", false, -1, -1, 110));
    rw::set_dialog_item(items[2], button(rw::DI_OK));
    rw::set_dialog_item(items[3], button(rw::DI_CANCEL));
    built = true;
  }
  if (show_dialog(items, "      Type of GSAS data       ", menu_module().fenetre_principale, 0.3f, 0.3f, 120) !=
      rw::IDOK) {
    // Cancel abandons the file. A command-file run, where nobody answers,
    // reads it in the kind as it stands.
    if (!unattended()) vp.Lecture_ok = false;
    return;
  }
  // The answer goes through gsas_data_kind, so it meets the same mixing rule as a kind found in
  // the file. Nothing here sets Lecture_ok to true; an accepted answer leaves it as the caller had
  // it.
  if (items[0].value == 1) gsas_data_kind(false);
  else if (items[1].value == 1) gsas_data_kind(true);
}

// ---- the same-for-all question

void dialog_box_same_for_all(const std::string& word) {
  const std::string w = trimmed(word);
  std::array<rw::Dialog_t, 4> items;
  // The cuts hold both labels to 32 characters: "same " is 5 and takes 27 more, "one file, one "
  // is 14 and takes 18. A shorter word is used whole, and the title is not cut.
  rw::set_dialog_item(items[0], radio("same " + w.substr(0, 27), true));
  rw::set_dialog_item(items[1], radio("one file, one " + w.substr(0, 18), false));
  rw::set_dialog_item(items[2], button(rw::DI_OK));
  rw::set_dialog_item(items[3], button(rw::DI_CANCEL));
  const int code = show_dialog(items, "Select " + w, menu_module().fenetre_principale, 0.3f, 0.3f, 0);
  // On Cancel same_for_all keeps its earlier answer, so a caller has to look at click_on_ok first.
  vp.click_on_ok = false;
  if (code != rw::IDOK) return;
  vp.click_on_ok = true;
  vp.same_for_all = items[0].value == 1;
}

}  // namespace vantor
