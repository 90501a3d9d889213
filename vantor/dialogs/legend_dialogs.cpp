// The legend and reflection-text dialogs.
#include "legend_dialogs.h"

#include <array>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Does nothing unless vp.log_file is set, so callers can log without testing it first.
void log(const std::string& text) {
  if (vp.log_file) write_log_file(trimmed(text));
}

// The kind picks the item type and the caption together: DI_OK gives "OK", and any other kind
// gives "Cancel". Both buttons are 40 wide.
rw::Dialog_t closing(int kind, int x, int y) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y, .width = 40};
}
rw::Dialog_t bold(const std::string& text, int x, int y, int width) {
  return {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width, .font = vp.bold_font};
}
// A tick is stored as 1 or 0 in value, and the dialogs below read it back by comparing value with
// 1.
rw::Dialog_t box(const std::string& text, bool ticked, int x = -1, int y = -1, int width = 0) {
  return {.kind = rw::DI_CHECK, .label = text, .value = ticked ? 1 : 0, .x = x, .y = y, .width = width};
}

// The same face and attributes, made again for a text turned anew.
void remake(int& font) {
  rw::Font_Data data;
  // A zero handle, or a font whose data cannot be read, is left as it is. Otherwise the new handle
  // replaces the old one through the reference, so the vp field passed in is updated directly.
  if (font == 0 || !rw::get_font_data(font, data)) return;
  font = rw::select_font(data.name, data.size, data.italic, data.underline, data.strikeout, data.bold);
}

}  // namespace

// Items come in pairs: text r has its label at 2r and its edit box at 2r + 1, which fills 0 to 5,
// with OK at 6 and Cancel at 7. Nothing is redrawn here; change_legende tells the caller whether
// the texts were taken.
void dialog_box_legende() {
  std::array<rw::Dialog_t, 8> items;
  Legend_Record* const records[3] = {&vp.legend_X, &vp.legend_Y, &vp.legend_main};
  const char* const labels[3] = {"X legend:", "Y legend:", "Main title:"};
  for (int r = 0; r < 3; ++r) {
    const auto k = static_cast<std::size_t>(2 * r);
    rw::set_dialog_item(items[k], bold(labels[r], 10, 10 + 22 * r, 60));
    rw::set_dialog_item(items[k + 1],
                        {.kind = rw::DI_EDIT, .text = records[r]->text, .x = 10, .y = 20 + 22 * r, .width = 250});
  }
  rw::set_dialog_item(items[6], closing(rw::DI_OK, 80, 80));
  rw::set_dialog_item(items[7], closing(rw::DI_CANCEL, 150, 80));
  // Cleared before the dialog is shown, so leaving by anything but OK returns with it false and
  // the three texts untouched.
  vp.change_legende = false;
  if (show_dialog(items, "Enter plot legend:", menu_module().fenetre_principale, 0.3f, 0.3f, 270) != rw::IDOK) return;
  vp.change_legende = true;
  // Reads the edit boxes at items 1, 3 and 5. adjustl moves leading blanks to the end, so trimmed
  // has to come after it for both ends to be stripped.
  for (int r = 0; r < 3; ++r) records[r]->text = trimmed(adjustl(items[static_cast<std::size_t>(2 * r + 1)].text));
  const std::string blanks(10, ' ');
  log(blanks + ". legend on X: " + vp.legend_X.text);
  log(blanks + ". legend on Y: " + vp.legend_Y.text);
  log(blanks + ". main legend: " + vp.legend_main.text);
}

// The 21 items are three column headings, four rows of four (a label and three edit boxes) and two
// buttons. Row r starts at 3 + 4r, so the main legend's label is item 11 and its X, Y and rotation
// are items 12 to 14. The building and reading loops both rely on this numbering.
void select_legends_positions() {
  struct Row {
    const char* label;
    const char* logged;
    // A reference into vp, so a value stored through a row changes the legend itself even though
    // the table of rows is const.
    Legend_Record& record;
    const char* rotation_message;
  };
  const std::array<Row, 4> rows{{{"X legend:", " X legend:       ", vp.legend_X, "!! Rotation value 0. - 360. range !!"},
                                 {"Y legend:", " Y legend:       ", vp.legend_Y,
                                  "!! Rotation value in the 0. - 360. range !!"},
                                 {"Main legend:", " Main legend:    ", vp.legend_main,
                                  "!! Rotation in the 0. - 360. range !!"},
                                 {"Files names:", " files names:    ", vp.legend_filename,
                                  "!! Rotation in the 0. - 360. range !!"}}};
  std::array<rw::Dialog_t, 21> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "X position [0.-1.]:", .x = 70, .y = 5, .width = 60});
  rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC, .label = "Y position [0.-1.]:", .x = 135, .y = 5, .width = 60});
  rw::set_dialog_item(items[2], {.kind = rw::DI_STATIC, .label = "Rotation [0.-360.]:", .x = 200, .y = 5, .width = 60});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = 18 + 11 * static_cast<int>(r);
    const std::size_t k = 3 + 4 * r;
    const Legend_Record& l = rows[r].record;
    rw::set_dialog_item(items[k], bold(rows[r].label, 5, y, 60));
    const float values[3] = {l.position_X, l.position_Y, l.rotation};
    for (std::size_t c = 0; c < 3; ++c)
      rw::set_dialog_item(items[k + 1 + c], {.kind = rw::DI_EDIT, .text = field_value(values[c]),
                                             .x = 70 + 65 * static_cast<int>(c), .y = y, .width = 55});
  }
  rw::set_dialog_item(items[19], closing(rw::DI_OK, 90, 70));
  rw::set_dialog_item(items[20], closing(rw::DI_CANCEL, 160, 70));
  const int code = show_dialog(items, "Enter positions and rotation values:", menu_module().fenetre_principale, 0.3f,
                               0.3f, 270);
  // Cleared for Cancel and for every early return below; it becomes true again once all four rows
  // have passed.
  vp.click_on_ok = false;
  if (code != rw::IDOK) return;
  // Returns nothing, which lets the checks below show their message and leave the dialog in one
  // return statement.
  auto warn = [](const char* text) { vp.info_box = message_box(text, "Vantor WARNING !"); };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::size_t k = 3 + 4 * r;
    Legend_Record& l = rows[r].record;
    // The main legend is recognised by its address, so the order of the rows can change without
    // touching this test.
    const bool main = &l == &vp.legend_main;
    float v = 0.0f;
    // Text that cannot be read as a number ends the dialog without a message; the range checks are
    // what give warnings.
    if (!read_real(items[k + 1].text, v)) return;
    // The main title has no lower limit on X, because a negative X stands for the centred format:
    // -1 passes there but is refused for the other three texts. 1.2 is refused for all four.
    if (main ? v > 1.0f : (v < 0.0f || v > 1.0f)) return warn(main ? "!! X < 1. !!" : "!! X position in the 0. - 1. range !!");
    l.position_X = v;
    if (!read_real(items[k + 2].text, v)) return;
    if (v < 0.0f || v > 1.0f) return warn("!! Y position in the 0. - 1. range !!");
    l.position_Y = v;
    if (!read_real(items[k + 3].text, v)) return;
    if (v < 0.0f || v > 360.0f) return warn(rows[r].rotation_message);
    l.rotation = v;
    // Tested once X and rotation are both stored, since it concerns the pair. A main title at X =
    // -1 turned by 90 is refused, while a rotation no greater than eps counts as zero and passes.
    if (main && l.position_X < 0.0f && l.rotation > vp.eps)
      return warn("!! Centered format and non zero rotation value are incompatible !!");
  }
  // The fonts made again for the new angles (the symbol font turns with the
  // X legend).
  remake(vp.legend_main.font);
  remake(vp.legend_X.font);
  remake(vp.symbol_font);
  remake(vp.legend_Y.font);
  remake(vp.legend_filename.font);
  vp.click_on_ok = true;
  // The logged labels are padded to one width so the numbers line up. X 0.5, Y 0.25 and rotation
  // 90 are written as " 0.500 0.250 90.0".
  for (const Row& r : rows)
    log(r.logged + fio::fmt("(2F6.3,F5.1)", r.record.position_X, r.record.position_Y, r.record.rotation));
}

// The reflection-text dialogs keep their boxes between showings, each made
// again when the flags it shows are no longer as the dialog left them (a
// new file read, another of these dialogs, the peak-search settings).

void reflexion_text_dialog_box1() {
  // What the box depends on: which flag it sets and whether that flag is on. Loading or dropping a
  // reflection file changes comments, so the box is made again with the right label even if the
  // tick would be the same.
  struct Shown {
    bool comments, ticked;
    bool operator==(const Shown&) const = default;
  };
  // The box sets the comments flag while a reflection file is loaded, the
  // positions flag otherwise, and is labelled and ticked for the one it sets.
  const auto shown = [] { return Shown{vp.reflexion_file, vp.reflexion_file ? vp.indices_hkl.write : vp.write_position}; };
  static Kept_Items<Shown> kept;
  if (const Shown now = shown(); kept.stale(now)) {
    kept.items.assign(3, rw::Dialog_t{});
    rw::set_dialog_item(kept.items[0], box(now.comments ? "Write reflexions comments" : "Write reflexions position",
                                           now.ticked, 10, 10, 120));
    rw::set_dialog_item(kept.items[1], closing(rw::DI_OK, 10, 30));
    rw::set_dialog_item(kept.items[2], closing(rw::DI_CANCEL, 70, 30));
  }
  const int code =
      show_dialog(kept.items, "- Reflexion text -", menu_module().fenetre_principale, 0.3f, 0.3f, 140);
  if (code == rw::IDOK) {
    if (vp.reflexion_file) vp.indices_hkl.write = kept.items[0].value == 1;
    else vp.write_position = kept.items[0].value == 1;
  }
  // Taken after the flags are stored, so the dialog's own changes do not count as outside ones at
  // the next call. It also runs after Cancel, which keeps the boxes as the user left them while
  // the flags stay unchanged.
  kept.left = shown();
  if (code == rw::IDOK) dessin();
}

// Works like the one-box dialog, but its two ticks go to two independent flags: d-spacings can be
// chosen here without turning write_position on.
void reflexion_text_dialog_box_2t_d() {
  struct Shown {
    bool positions, d;
    bool operator==(const Shown&) const = default;
  };
  const auto shown = [] { return Shown{vp.write_position, vp.peak_search_write_d}; };
  static Kept_Items<Shown> kept;
  if (const Shown now = shown(); kept.stale(now)) {
    kept.items.assign(4, rw::Dialog_t{});
    rw::set_dialog_item(kept.items[0], box("Write reflexions position", now.positions, 10, 10, 120));
    rw::set_dialog_item(kept.items[1], box("Write reflexions d_hkl", now.d, 10, 21, 120));
    rw::set_dialog_item(kept.items[2], closing(rw::DI_OK, 10, 40));
    rw::set_dialog_item(kept.items[3], closing(rw::DI_CANCEL, 70, 40));
  }
  const int code =
      show_dialog(kept.items, "- Reflexion text -", menu_module().fenetre_principale, 0.3f, 0.3f, 140);
  if (code == rw::IDOK) {
    vp.write_position = kept.items[0].value == 1;
    vp.peak_search_write_d = kept.items[1].value == 1;
  }
  kept.left = shown();
  if (code == rw::IDOK) dessin();
}

namespace {

// What the per-phase dialog is made from: its item count and, phase by
// phase, the indices, position and d flags.
struct Phase_Flags {
  // The item count is part of the comparison, so a change in the number of phases rebuilds the
  // dialog.
  int items = 0;
  std::vector<bool> flags;
  bool operator==(const Phase_Flags&) const = default;
};

// Gives three flags a phase, in the order of the dialog's columns: those of phase 2 are entries 3,
// 4 and 5.
Phase_Flags phase_flags(int phases) {
  Phase_Flags f{vp.nb_item, {}};
  for (int i = 1; i <= phases; ++i)
    for (const Array1<Logical>* a : {&vp.write_indices_reflexion, &vp.write_position_reflexion, &vp.write_d_reflexion})
      f.flags.push_back(phase_flag(*a, i, false));
  return f;
}

}  // namespace

void reflexion_text_dialog_box3() {
  static Kept_Items<Phase_Flags> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  // Inverts nb_item = 4 NPHASE + 3: 11 items give 2 phases, and counts below 7 give none.
  const int phases = std::max(0, (vp.nb_item - 3) / 4);
  if (const Phase_Flags now = phase_flags(phases); kept.stale(now)) {
    vp.tmp_nb_item = vp.nb_item;
    // At least three items are made, so the heading and the two buttons, which are placed from the
    // end of the list, have separate places even without phases. With 11 items the phases fill 1
    // to 8, OK is 9 and Cancel is 10.
    items.assign(static_cast<std::size_t>(std::max(3, vp.nb_item)), rw::Dialog_t{});
    rw::set_dialog_item(items[0], bold(" Phase      Write indices     Write position     Write d(A)", 5, 5, 230));
    for (int i = 1; i <= phases; ++i) {
      // First item of the phase, its number label; the three boxes follow it. Phase 2 starts at 5,
      // with its boxes at 6, 7 and 8. The reading loop after the dialog uses the same formula.
      const auto k = static_cast<std::size_t>(1 + 4 * (i - 1));
      const int y = 5 + 11 * i;
      rw::set_dialog_item(items[k], {.kind = rw::DI_STATIC, .label = fio::fmt("(I2)", i) + ": ", .x = 10, .y = y,
                                     .width = 20});
      rw::set_dialog_item(items[k + 1], box("", phase_flag(vp.write_indices_reflexion, i, false), 70, y, 10));
      rw::set_dialog_item(items[k + 2], box("", phase_flag(vp.write_position_reflexion, i, false), 140, y, 10));
      rw::set_dialog_item(items[k + 3], box("", phase_flag(vp.write_d_reflexion, i, false), 210, y, 10));
    }
    rw::set_dialog_item(items[items.size() - 2], closing(rw::DI_OK, 70, 20 + 11 * phases));
    rw::set_dialog_item(items[items.size() - 1], closing(rw::DI_CANCEL, 140, 20 + 11 * phases));
  }
  vp.click_on_ok = false;
  const int code = show_dialog(items, "- Reflexion text -", menu_module().fenetre_principale, 0.3f, 0.3f, 250);
  if (code == rw::IDOK) {
    vp.click_on_ok = true;
    int indices = 0, positions = 0, d = 0;
    for (int i = 1; i <= phases; ++i) {
      const auto k = static_cast<std::size_t>(1 + 4 * (i - 1));
      const bool a = items[k + 1].value == 1, b = items[k + 2].value == 1, c = items[k + 3].value == 1;
      // The phase count comes from nb_item and not from these arrays, so each write is checked
      // against the size of its own array.
      if (i <= vp.write_indices_reflexion.size()) vp.write_indices_reflexion(i) = a;
      if (i <= vp.write_position_reflexion.size()) vp.write_position_reflexion(i) = b;
      if (i <= vp.write_d_reflexion.size()) vp.write_d_reflexion(i) = c;
      indices += a ? 1 : 0;
      positions += b ? 1 : 0;
      d += c ? 1 : 0;
    }
    // The general flags follow from the phase ticks. A d tick alone is enough for write_position:
    // with only the d box of phase 2 ticked, indices_hkl.write becomes false and write_position
    // true.
    vp.indices_hkl.write = indices > 0;
    vp.write_position = positions > 0 || d > 0;
  }
  kept.left = phase_flags(phases);
  if (code == rw::IDOK) dessin();
}

}  // namespace vantor
