// The resolution dialogs.
#include "resolution_dialogs.h"

#include <array>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

// Asks the user for the instrumental resolution parameters and the 2theta range they apply to, and
// stores the answers in the shared state of the program. Each dialog fills an item list, shows it,
// puts defaults into blank fields and only then reads the texts into cwl_fit, vp or the caller's
// limits. vp.click_on_ok carries the outcome: it is cleared after the box returns and set again
// only when OK was pressed and the fields read. The diffractometer box works from the preset table
// below and hands over to the U, V, W, Z box for the last entry.
const Diffractometer_Preset diffractometer_presets[8] = {
    {"  conventionnal diffractometer (U=0.008; V=-0.008; W=0.009)", 0.008f, -0.008f, 0.009f},
    // The label reads 0.016; the preset has always set 0.015.
    {"  INEL CPS120 (U=0.016; V=-0.01; W=0.008)", 0.015f, -0.01f, 0.008f},
    {"  synchrotron radiation (U=0.0; V=0.0; W=0.002)", 0.0f, 0.0f, 0.002f},
    {"  HC6 (QVR) l=2.343A (U=0.113; V=-0.208; W=0.223)", 0.113f, -0.208f, 0.223f},
    {"  HB4 (QVR) l=2.42A  (U=0.81 ; V=-0.28 ; W=0.08)", 0.81f, -0.28f, 0.08f},
    {"  HE3 (QVR) l=1.225A (U=0.306; V=-0.468; W=0.236)", 0.306f, -0.468f, 0.236f},
    {"  KV5 (NRX) l=1.59A  (U=0.086; V=-0.229; W=0.254)", 0.086f, -0.229f, 0.254f},
    {"  other diffractometer (enter your own U,V,W values)", 0.0f, 0.0f, 0.0f}};

namespace {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

rw::Dialog_t label_at(const std::string& text, int x, int y, int width = 0, int font = 0) {
  return {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width, .font = font};
}
// The number is turned into text and cut to 16 characters, so a later read sees what the field
// shows and not the full float.
rw::Dialog_t field_at(float value, int x, int y) {
  std::string t = transf_variable_text_formate(value);
  if (t.size() > 16) t.resize(16);
  return {.kind = rw::DI_EDIT, .text = t, .x = x, .y = y, .width = 40};
}
// Any kind other than DI_OK gets the Cancel label.
rw::Dialog_t closing(int kind, int x = -1, int y = -1) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y};
}

// Does nothing unless a log file is in use, so callers need no test of their own.
void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// Blank parameter fields read "0.0"; four "0.0" make W 0.05.
void default_parameters(rw::Dialog_t& u, rw::Dialog_t& v, rw::Dialog_t& w, rw::Dialog_t& fourth) {
  // The defaults are written into the items themselves, so a field left blank shows "0.0" the next
  // time kept items are displayed.
  for (rw::Dialog_t* f : {&u, &v, &w, &fourth})
    if (trimmed(f->text).empty()) f->text = "0.0";
  // The comparison is on the text and not on the number: "0" or "0.00" does not count as zero here
  // and leaves W as typed.
  auto zero = [](const rw::Dialog_t& f) { return adjustl(f.text) == "0.0"; };
  if (zero(u) && zero(v) && zero(w) && zero(fourth)) w.text = "0.05";
}
// Blank limits become the same 0 to 179 range that check_limits falls back on. This has to run
// before read_fields, which would otherwise meet an empty text.
void default_limits(rw::Dialog_t& lo, rw::Dialog_t& hi) {
  if (trimmed(lo.text).empty()) lo.text = "0.0";
  if (trimmed(hi.text).empty()) hi.text = "179.";
}

// The fields in order into the targets; false at the first that does not read.
bool read_fields(std::initializer_list<std::pair<const rw::Dialog_t*, float*>> fields) {
  // Targets are written one by one as the texts are read, so a failure on the third field leaves
  // the first two already changed.
  for (const auto& [item, target] : fields)
    if (!read_real(item->text, *target)) return false;
  return true;
}

// Brings the limits just read into a usable range. A start below -179 becomes 0 and an end above
// 179 becomes 179. If the range is then reversed or narrower than one degree, both ends are
// replaced: 30 to 20, or 10 to 10.5, gives 0 to 179. A negative start such as -50 is kept.
void check_limits(float& lo, float& hi) {
  if (lo < -179.0f) lo = 0.0f;
  if (hi > 179.0f) hi = 179.0f;
  if (lo > hi || hi - lo < 1.0f) {
    lo = 0.0f;
    hi = 179.0f;
  }
}

// Returns a reference, so the same call serves as a read target and on the left of an assignment.
// In these dialogs 4, 5, 6 and 7 stand for U, V, W and Z.
float& procedure(int i) { return at1(cwl_fit.cwl_params.pv, i); }

// U, V, W, Z of four fields into the fitting procedure, then my_U .. my_Z.
bool read_uvwz(const rw::Dialog_t* f) {
  // f must point to four items in the order U, V, W, Z. The my_ copies below are made only when
  // all four read; after a failure they keep their old values although part of the fitting
  // procedure may have changed.
  if (!read_fields({{&f[0], &procedure(4)}, {&f[1], &procedure(5)}, {&f[2], &procedure(6)}, {&f[3], &procedure(7)}}))
    return false;
  vp.my_U = procedure(4), vp.my_V = procedure(5), vp.my_W = procedure(6), vp.my_Z = procedure(7);
  return true;
}

// The main window, used as the parent of the dialogs here.
int parent() { return menu_module().fenetre_principale; }

}  // namespace

void dialog_box_caglioti_params(float& tth_min, float& tth_max) {
  // 0, 1 texts; 2..9 the U, V, W, Z labels and fields; 10..13 the limits;
  // 14, 15 OK and Cancel. Kept between showings, so that the fields show
  // what the user left in them; made again when the parameters they start
  // from (the fitted ones, or my_U .. my_Z) are no longer as the dialog
  // left them: an IRF file read, a fit, a diffractometer chosen.
  struct Start {
    // Part of the comparison, so going from unfitted to fitted values remakes the items even if
    // the numbers agree.
    bool fitted;
    std::array<float, 6> values;  // U, V, W, Z and, when fitted, the fitted range
    bool operator==(const Start&) const = default;
  };
  // Takes the current starting values. It is called once before the box, to decide whether the
  // kept items still hold, and once after it, to record the state the dialog leaves behind.
  const auto start_now = [] {
    const Cwl_Fit_Data& f = cwl_fit;
    // The fitted values are taken only when all four flags are set; with one of them at 0, all
    // four parameters come from my_U .. my_Z.
    const bool fitted = f.flag(4) != 0 && f.flag(5) != 0 && f.flag(6) != 0 && f.flag(7) != 0;
    if (fitted) return Start{true, {f.value(4), f.value(5), f.value(6), f.value(7), f.Ang_init, f.Ang_fin}};
    // The two range places are filled with 0 when nothing is fitted, so the caller's limits play
    // no part in the comparison.
    return Start{false, {vp.my_U, vp.my_V, vp.my_W, vp.my_Z, 0.0f, 0.0f}};
  };
  static Kept_Items<Start> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  if (const Start start = start_now(); kept.stale(start)) {
    items.assign(16, rw::Dialog_t{});
    rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Enter U,V,W,Z  instrumental parameters:",
                                   .width = 250, .font = vp.bold_font});
    rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC,
                                   .label = "[Modified Caglioti formula: FWHM = SQRT(U.tg2(q) + V.tg(q) + W) + Z/cos(q)]",
                                   .width = 250});
    const char* names[4] = {"U:", "V:", "W:", "Z:"};
    // Parameter i has its label at item 2 + 2i and its field at 3 + 2i: W, with i = 2, has label 6
    // and field 7, on the line y = 58.
    for (int i = 0; i < 4; ++i) {
      rw::set_dialog_item(items[static_cast<std::size_t>(2 + 2 * i)], label_at(names[i], 10, 34 + 12 * i));
      rw::set_dialog_item(items[static_cast<std::size_t>(3 + 2 * i)],
                          field_at(start.values[static_cast<std::size_t>(i)], 25, 34 + 12 * i));
    }
    rw::set_dialog_item(items[10], label_at("2theta_min (deg.):", 10, 94));
    // The caller's limits reach the fields only when the items are made again; otherwise the texts
    // last entered are shown.
    rw::set_dialog_item(items[11], field_at(start.fitted ? start.values[4] : tth_min, 75, 94));
    rw::set_dialog_item(items[12], label_at("2theta_max (deg.):", 10, 106));
    rw::set_dialog_item(items[13], field_at(start.fitted ? start.values[5] : tth_max, 75, 106));
    rw::set_dialog_item(items[14], closing(rw::DI_OK, 75, 130));
    rw::set_dialog_item(items[15], closing(rw::DI_CANCEL, 150, 130));
  }
  const int code = show_dialog(items, "Instrumental resolutions:", parent(), 0.3f, 0.3f, 250);
  // Runs whatever button was pressed, so blank fields are filled in the kept items after a Cancel
  // too.
  default_parameters(items[3], items[5], items[7], items[9]);
  default_limits(items[11], items[13]);
  vp.click_on_ok = false;
  // These are copies for read_uvwz, which wants the four fields side by side. They must be taken
  // after the defaults are in, or a blank field would be copied blank.
  const rw::Dialog_t fields[4] = {items[3], items[5], items[7], items[9]};
  // The tests run from left to right: after a Cancel nothing is read, and U, V, W, Z are stored
  // before the limits are tried. A limit that does not read therefore leaves the new parameters in
  // place with click_on_ok false.
  if (code == rw::IDOK && read_uvwz(fields) && read_fields({{&items[11], &tth_min}, {&items[13], &tth_max}})) {
    check_limits(tth_min, tth_max);
    vp.click_on_ok = true;
  }
  // Taken after the reads, so that the values this dialog has just stored are not seen as an
  // outside change at the next call.
  kept.left = start_now();
}

void dialog_box_irf_hg_hl(float& tth_min, float& tth_max, int mode) {
  // 0..2 texts; 3..14 the six labels and fields (U V W, then the second
  // row); 15..18 the limits; 19, 20 OK and Cancel. Kept between showings, so
  // that the fields show what the user left in them; made again for the
  // other form and when my_U .. my_Z are no longer as the dialog left them
  // (an IRF file read, the other resolution dialogs).
  struct Shown {
    // The form is compared along with the values, because the labels depend on it and must be made
    // again when it changes.
    int mode;
    std::array<float, 6> values;
    bool operator==(const Shown&) const = default;
  };
  const auto shown = [mode] { return Shown{mode, {vp.my_U, vp.my_V, vp.my_W, vp.my_X, vp.my_Y, vp.my_Z}}; };
  static Kept_Items<Shown> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  if (const Shown now = shown(); kept.stale(now)) {
    items.assign(21, rw::Dialog_t{});
    // Only -1 selects the FWHM/ETA form; any other mode gives HG/HL.
    const bool hg_hl = mode != -1;
    rw::set_dialog_item(items[0],
                        {.kind = rw::DI_STATIC, .label = "Enter IRF parameters:", .width = 250, .font = vp.bold_font});
    rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC,
                                   .label = hg_hl ? "  HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                                                  : "  FWHM** = U.tan**2(theta) + V.tan(theta) + W",
                                   .width = 250});
    rw::set_dialog_item(items[2], {.kind = rw::DI_STATIC,
                                   .label = hg_hl ? "  HL    = X.tan(theta) + Y/cos(theta) + Z"
                                                  : "  ETA    = Eta0 + X.2theta + Y.2theta**",
                                   .width = 250});
    const char* first[3] = {"U:", "V:", "W:"};
    const char* second_hg[3] = {"X:", "Y:", "Z:"};
    // In the ETA form the second row still uses my_X, my_Y and my_Z, in that order, so Eta0 is
    // kept in my_X, the X of the formula in my_Y and its Y in my_Z.
    const char* second_eta[3] = {"Eta0:", "X:", "Y:"};
    for (int i = 0; i < 6; ++i) {
      // Six parameters on two rows of three. For i = 4, row is 1 and col is 1: the label is item
      // 11 at x = 80, y = 70, the field is item 12, and its text goes to my_Y below.
      const int row = i / 3, col = i % 3;
      const char* name = row == 0 ? first[col] : (hg_hl ? second_hg[col] : second_eta[col]);
      rw::set_dialog_item(items[static_cast<std::size_t>(3 + 2 * i)], label_at(name, 10 + 70 * col, 58 + 12 * row));
      rw::set_dialog_item(items[static_cast<std::size_t>(4 + 2 * i)],
                          field_at(now.values[static_cast<std::size_t>(i)], 25 + 70 * col, 58 + 12 * row));
    }
    rw::set_dialog_item(items[15], label_at("2theta_min (deg.):", 10, 94));
    rw::set_dialog_item(items[16], field_at(tth_min, 75, 94));
    rw::set_dialog_item(items[17], label_at("2theta_max (deg.):", 10, 106));
    rw::set_dialog_item(items[18], field_at(tth_max, 75, 106));
    rw::set_dialog_item(items[19], closing(rw::DI_OK, 75, 130));
    rw::set_dialog_item(items[20], closing(rw::DI_CANCEL, 150, 130));
  }
  const int code = show_dialog(items, "Instrumental resolution:", parent(), 0.3f, 0.3f, 250);
  default_parameters(items[4], items[6], items[8], items[10]);
  default_limits(items[16], items[18]);
  vp.click_on_ok = false;
  // The six values go straight into vp, in field order, and the fitting procedure is not touched.
  // The limits are read last, so they are unchanged when a parameter fails.
  if (code == rw::IDOK &&
      read_fields({{&items[4], &vp.my_U},
                   {&items[6], &vp.my_V},
                   {&items[8], &vp.my_W},
                   {&items[10], &vp.my_X},
                   {&items[12], &vp.my_Y},
                   {&items[14], &vp.my_Z}}) &&
      read_fields({{&items[16], &tth_min}, {&items[18], &tth_max}})) {
    check_limits(tth_min, tth_max);
    vp.click_on_ok = true;
  }
  // Uses the mode of this call, so the next call in the same form finds the items still valid if
  // the six values have not moved.
  kept.left = shown();
}

void dialog_box_irf_ireso_4(float& tth_min, float& tth_max) {
  static std::array<rw::Dialog_t, 7> items;
  // The items are built once and not compared with anything afterwards: the caller's limits fill
  // the fields at the first call, and later calls open with the texts left in them.
  static bool built = false;
  if (!built) {
    rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Enter 2theta limits for IRF calculation:",
                                   .width = 250, .font = vp.bold_font});
    rw::set_dialog_item(items[1], label_at("2theta_min (deg.):", 10, 58));
    rw::set_dialog_item(items[2], field_at(tth_min, 75, 58));
    rw::set_dialog_item(items[3], label_at("2theta_max (deg.):", 10, 70));
    rw::set_dialog_item(items[4], field_at(tth_max, 75, 70));
    rw::set_dialog_item(items[5], closing(rw::DI_OK, 75, 94));
    rw::set_dialog_item(items[6], closing(rw::DI_CANCEL, 150, 94));
    built = true;
  }
  const int code = show_dialog(items, "Instrumental resolution:", parent(), 0.3f, 0.3f, 250);
  default_limits(items[2], items[4]);
  vp.click_on_ok = false;
  if (code != rw::IDOK) return;
  // The limits are checked only after both have read; if the second fails, the first is already
  // stored as typed.
  if (!read_fields({{&items[2], &tth_min}, {&items[4], &tth_max}})) return;
  check_limits(tth_min, tth_max);
  vp.click_on_ok = true;
}

void dialog_box_u_v_w() {
  // Kept between showings, so that the fields show what the user left in
  // them; made again when my_U .. my_Z are no longer as the dialog left them
  // (an IRF file read, the other resolution dialogs).
  const auto shown = [] { return std::array<float, 4>{vp.my_U, vp.my_V, vp.my_W, vp.my_Z}; };
  static Kept_Items<std::array<float, 4>> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  if (const std::array<float, 4> now = shown(); kept.stale(now)) {
    items.assign(12, rw::Dialog_t{});
    rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Enter U,V,W,Z instrumental parameters:",
                                   .width = 200, .font = vp.bold_font});
    rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC,
                                   .label = "(Modified Caglioti formula: FWHM = SQRT(U.tg2(q) + V.tg(q) + W) + Z/cos(q))",
                                   .width = 200});
    const char* names[4] = {"U:", "V:", "W:", "Z:"};
    for (int i = 0; i < 4; ++i) {
      rw::set_dialog_item(items[static_cast<std::size_t>(2 + 2 * i)], label_at(names[i], 10, 34 + 12 * i));
      rw::set_dialog_item(items[static_cast<std::size_t>(3 + 2 * i)],
                          field_at(now[static_cast<std::size_t>(i)], 25, 34 + 12 * i));
    }
    rw::set_dialog_item(items[10], closing(rw::DI_OK, 50, 82));
    rw::set_dialog_item(items[11], closing(rw::DI_CANCEL, 125, 82));
  }
  const int code = show_dialog(items, "Instrumental resolutions:", parent(), 0.3f, 0.3f, 200);
  default_parameters(items[3], items[5], items[7], items[9]);
  vp.click_on_ok = false;
  const rw::Dialog_t fields[4] = {items[3], items[5], items[7], items[9]};
  // Success means all four values are in both the fitting procedure and my_U .. my_Z.
  // dialog_box_diffractometer reads click_on_ok to learn the result.
  if (code == rw::IDOK && read_uvwz(fields)) vp.click_on_ok = true;
  kept.left = shown();
}

void dialog_box_diffractometer() {
  // 0 the X-ray frame; 1..3 presets 1 to 3; 4 blank; 5 the neutron heading;
  // 6..9 presets 4 to 7; 10 blank; 11 preset 8; 12 blank; 13, 14 OK, Cancel.
  static std::array<rw::Dialog_t, 15> items;
  static bool built = false;
  // Item number of each preset, in table order. The gaps are the headings and blank lines, so
  // items 4, 5 and 10 are skipped.
  static const int preset_item[8] = {1, 2, 3, 6, 7, 8, 9, 11};
  if (!built) {
    rw::set_dialog_item(items[0], {.kind = rw::DI_GROUP, .label = "X-Rays powder diffractometer:", .width = 240,
                                   .font = vp.bold_font});
    // Only the first preset starts selected. As the items are static and built once, later
    // showings keep the radio buttons as they were left.
    for (int p = 0; p < 8; ++p)
      rw::set_dialog_item(items[static_cast<std::size_t>(preset_item[p])],
                          {.kind = rw::DI_RADIO, .label = diffractometer_presets[p].label, .value = p == 0 ? 1 : 0,
                           .width = 220});
    rw::set_dialog_item(items[4], {.kind = rw::DI_STATIC, .label = ""});
    rw::set_dialog_item(items[5], {.kind = rw::DI_STATIC, .label = "Neutron powder diffractometer:", .width = 220,
                                   .font = vp.bold_font});
    rw::set_dialog_item(items[10], {.kind = rw::DI_STATIC, .label = ""});
    rw::set_dialog_item(items[12], {.kind = rw::DI_STATIC, .label = ""});
    rw::set_dialog_item(items[13], closing(rw::DI_OK));
    rw::set_dialog_item(items[14], closing(rw::DI_CANCEL));
    built = true;
  }
  std::string title = "      Select your diffractometer:";
  title.resize(39, ' ');
  const int code = show_dialog(items, title, parent(), 0.2f, 0.05f, 250);
  // Entry of the pattern on screen, or 1 when that number is outside the array, for example 0 with
  // no pattern shown. The size tests below also cover an empty array, where even 1 does not exist.
  const int p = vp.num_file_on_screen >= 1 && vp.num_file_on_screen <= vp.my_diffracto.size() ? vp.num_file_on_screen
                                                                                               : 1;
  // The old choice is cleared before the button is looked at, so a Cancel leaves the pattern with
  // no diffractometer.
  if (p <= vp.my_diffracto.size()) vp.my_diffracto(p) = 0;
  if (code != rw::IDOK) return;
  int choice = 0;
  // Turns the selected button into a preset number from 1 to 8; choice stays 0 if none is
  // selected.
  for (int k = 0; k < 8; ++k)
    if (items[static_cast<std::size_t>(preset_item[k])].value == 1) choice = k + 1;
  // Preset numbers start at 1 and the table at 0, hence choice - 1. A preset sets only U, V and W
  // of the fitting procedure; Z and my_U .. my_Z stay as they were.
  if (choice >= 1 && choice <= 7) {
    procedure(4) = diffractometer_presets[choice - 1].u;
    procedure(5) = diffractometer_presets[choice - 1].v;
    procedure(6) = diffractometer_presets[choice - 1].w;
  } else if (choice == 8) {
    // The user's own values are stored by that dialog. If it does not end with OK and readable
    // fields, the choice falls back to 0 and nothing is logged.
    dialog_box_u_v_w();
    choice = vp.click_on_ok ? 8 : 0;
  }
  if (p <= vp.my_diffracto.size()) vp.my_diffracto(p) = choice;
  if (choice != 0) {
    log(" => diffractometer: " + std::string(diffractometer_presets[choice - 1].label));
    log("    => instrumental resolution parameters: ");
    // The values are read back from the fitting procedure, so presets and typed values are logged
    // alike: a U of 0.008 is written as 0.00800 in ten places.
    log("                 U:" + fio::fmt("(F10.5)", procedure(4)));
    log("                 V:" + fio::fmt("(F10.5)", procedure(5)));
    log("                 W:" + fio::fmt("(F10.5)", procedure(6)));
  }
}

}  // namespace vantor
