// The starting-parameter dialogs of the profile fitting.
#include "starting_parameter_dialogs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cw_peak_model.h"
#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "pattern_writers.h"
#include "instrument_resolution.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "reader_support.h"
#include "text_documents.h"
#include "tof_peak_model.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace rw = tlvr::realwin;
namespace lsq = tlvr::optimization_lsq;
using tlvr::at1;

enum class Outcome { fit, cancel, load_irf, add_peaks };

// The columns of the rows of labelled boxes, dialog units: where a label
// stands, its box (wide enough for a number of thirteen figures) and the
// box's check, from the label. The box stands clear of the widest label
// by some letters, so that a dialog font of wider letters fits too.
constexpr int column_x[3] = {10, 155, 300};
constexpr int box_from_label = 72;
constexpr int box_width = 60;
constexpr int check_from_label = 134;

// The items of a dialog as they are made, each placed at x, y in dialog
// units; every maker returns the item's number.
struct Items {
  std::vector<rw::Dialog_t> list;
  int add(rw::Dialog_t item) {
    list.emplace_back();
    rw::set_dialog_item(list.back(), std::move(item));
    return static_cast<int>(list.size()) - 1;
  }
  int label(const std::string& text, int x, int y, int width = 70) {
    return add({.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width, .height = 10});
  }
  int box(float value, int x, int y, int width = box_width) {
    return add({.kind = rw::DI_EDIT, .text = field_value(value), .x = x, .y = y, .width = width});
  }
  int box(int value, int x, int y, int width) {
    return add({.kind = rw::DI_EDIT, .text = std::to_string(value), .x = x, .y = y, .width = width});
  }
  int check(bool on, int x, int y) {
    return add({.kind = rw::DI_CHECK, .value = on ? 1 : 0, .x = x, .y = y, .width = 10});
  }
  int radio(const std::string& text, bool on, int x, int y, int width) {
    return add({.kind = rw::DI_RADIO, .label = text, .value = on ? 1 : 0, .x = x, .y = y, .width = width});
  }
  // OK, Cancel and the two push buttons that end the dialog with their
  // outcome (set by show()).
  void buttons(int y) {
    add({.kind = rw::DI_OK, .label = "OK", .x = 50, .y = y});
    add({.kind = rw::DI_CANCEL, .label = "Cancel", .x = 150, .y = y});
    add({.kind = rw::DI_PUSH, .label = "Add peak(s)", .x = 250, .y = y});
    add({.kind = rw::DI_PUSH, .label = "Load IRF file", .x = 350, .y = y, .width = 50});
  }
  const rw::Dialog_t& operator[](int i) const { return list[static_cast<std::size_t>(i)]; }
  bool ticked(int i) const { return (*this)[i].value == 1; }
};

// A real of a box: an empty box reads 0; false when the text does not read.
bool box_real(const Items& items, int i, float& value) {
  const std::string& t = items[i].text;
  if (trimmed(t).empty()) {
    value = 0.0f;
    return true;
  }
  return read_real(t, value);
}
bool box_integer(const Items& items, int i, int& value) {
  const std::string& t = items[i].text;
  if (trimmed(t).empty()) {
    value = 0;
    return true;
  }
  int v = 0;
  if (reading::list_values(t, v) != 0) return false;
  value = v;
  return true;
}

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// Shows the dialog and tells its outcome; the close box is a Cancel.
Outcome show(Items& items, const std::string& title, int width) {
  Outcome outcome = Outcome::cancel;
  // The two push buttons set the outcome of this showing and close.
  const std::size_t n = items.list.size();
  items.list[n - 2].change = [&outcome](int dialog, rw::Dialog_t&) {
    outcome = Outcome::add_peaks;
    rw::close_dialog(dialog);
  };
  items.list[n - 1].change = [&outcome](int dialog, rw::Dialog_t&) {
    outcome = Outcome::load_irf;
    rw::close_dialog(dialog);
  };
  const int code = show_dialog(items.list, title, menu_module().fenetre_principale, 0.15f, 0.05f, width);
  if (code == rw::IDOK) return Outcome::fit;
  return outcome;
}

// Moves the peaks marked in `kept` to the front of the vector in their
// order, each with its `per` values and codes from index `first` on; the
// count of them.
int pack_peaks(lsq::Fit_Parameters_Type& p, int first, int per, const std::vector<bool>& kept) {
  int n = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (!kept[k]) continue;
    const int from = first + per * static_cast<int>(k), to = first + per * n;
    if (from != to)
      for (int j = 0; j < per; ++j) {
        at1(p.pv, to + j) = at1(p.pv, from + j);
        at1(p.code, to + j) = at1(p.code, from + j);
      }
    ++n;
  }
  return n;
}

// The peaks kept by their checks (all of them when every check is cleared),
// then those strictly inside the range; npeak is set, and with none inside
// the warning is shown and logged.
void keep_peaks(lsq::Fit_Parameters_Type& p, int first, int per, const std::vector<bool>& kept, float lo, float hi,
                const std::string& warning, const std::string& caption, int selected_per_peak) {
  const int npeak = static_cast<int>(kept.size());
  const int ticked = static_cast<int>(std::count(kept.begin(), kept.end(), true));
  int n = npeak;
  if (ticked > 0 && ticked < npeak) n = pack_peaks(p, first, per, kept);
  std::vector<bool> inside(static_cast<std::size_t>(n));
  int in = 0;
  for (int k = 0; k < n; ++k) {
    const float x = at1(p.pv, first + per * k);
    inside[static_cast<std::size_t>(k)] = lo < x && x < hi;
    in += inside[static_cast<std::size_t>(k)] ? 1 : 0;
  }
  if (in == 0) {
    message_box(warning, caption);
    log(" => " + warning.substr(1));
    log(" ");
    vp.npeak = 0;
    return;
  }
  if (in < n) n = pack_peaks(p, first, per, inside);
  vp.npeak = n;
  if (n != npeak) vp.quendo_selected_point = selected_per_peak * n + 2;
}

void allocation_problem() { message_box(" >> Allocation problem: dialog !", "Vantor message:"); }

// ---- the rows both dialogs have

// Where the shared rows are: the range, the two background heights, the
// first peak row (its number) and the number of cycles.
struct Common_Items {
  int lo = 0, hi = 0, bg1 = 0, bg1_check = 0, bg2 = 0, bg2_check = 0, first_peak = 0, cycles = 0;
};

void range_row(Items& it, Common_Items& c, float lo, float hi) {
  it.label("Xmin:", column_x[0], 5);
  c.lo = it.box(lo, column_x[0] + box_from_label, 5);
  it.label("Xmax:", column_x[1], 5);
  c.hi = it.box(hi, column_x[1] + box_from_label, 5);
}

// A parameter: its label at x, its box and its check after it.
std::pair<int, int> parameter_row(Items& it, const char* label, float value, bool ticked, int x, int y) {
  it.label(label, x, y);
  const int box = it.box(value, x + box_from_label, y);
  return {box, it.check(ticked, x + check_from_label, y)};
}

// The background heights, parameters `first` and `first` + 1; both checks
// ticked for a new selection.
void background_row(Items& it, Common_Items& c, const lsq::Fit_Parameters_Type& p, int first) {
  const bool again = vp.quendo_again;
  std::tie(c.bg1, c.bg1_check) =
      parameter_row(it, "Left background:", at1(p.pv, first), !again || at1(p.code, first) != 0, column_x[0], 27);
  std::tie(c.bg2, c.bg2_check) = parameter_row(it, "Right background:", at1(p.pv, first + 1),
                                               !again || at1(p.code, first + 1) != 0, column_x[1], 27);
}

// The headings at y and a row per peak below, `per` values from index
// `first` on, each check ticked as `ticked` (peak, column) says or by its
// code; then the cycles and the y of that row.
int peak_rows(Items& it, Common_Items& c, const lsq::Fit_Parameters_Type& p, int first, int per, int npeak,
              const std::vector<std::string>& headings, int y, const std::function<bool(int, int)>& ticked,
              int ncyc) {
  static const int heading_x[7] = {5, 65, 140, 225, 305, 385, 465};
  for (std::size_t h = 0; h < headings.size() && h < 7; ++h) it.label(headings[h], heading_x[h], y, h == 0 ? 60 : 75);
  for (int k = 1; k <= npeak; ++k) {
    y += 11;
    const int j = first + per * (k - 1);
    const int number = it.label(std::to_string(k), 10, y, 15);
    if (k == 1) c.first_peak = number;
    it.check(true, 25, y);
    for (int col = 0; col < per; ++col) {
      it.box(at1(p.pv, j + col), 50 + 80 * col, y);
      it.check(ticked(k, col) || at1(p.code, j + col) != 0, 50 + box_width + 2 + 80 * col, y);
    }
  }
  y += 22;
  it.label("Number of cycles:", 10, y);
  c.cycles = it.box(ncyc, column_x[0] + box_from_label, y, 20);
  return y;
}

// The shared rows of an OK into p (range, background, peaks, cycles);
// false at the first box that does not read.
bool read_common(const Items& it, const Common_Items& c, lsq::Fit_Parameters_Type& p, float& lo, float& hi, int bg,
                 int first, int per, int npeak, int& ncyc, std::vector<bool>& kept) {
  auto code = [&](int i, bool on) { at1(p.code, i) = static_cast<std::int16_t>(on ? 1 : 0); };
  if (!box_real(it, c.lo, lo) || !box_real(it, c.hi, hi)) return false;
  if (!box_real(it, c.bg1, at1(p.pv, bg)) || !box_real(it, c.bg2, at1(p.pv, bg + 1))) return false;
  kept.assign(static_cast<std::size_t>(npeak), true);
  for (int k = 1; k <= npeak; ++k) {
    const int row = c.first_peak + (2 + 2 * per) * (k - 1), j = first + per * (k - 1);
    for (int col = 0; col < per; ++col) {
      if (!box_real(it, row + 2 + 2 * col, at1(p.pv, j + col))) return false;
      code(j + col, it.ticked(row + 3 + 2 * col));
    }
    kept[static_cast<std::size_t>(k - 1)] = it.ticked(row + 1);
  }
  if (!box_integer(it, c.cycles, ncyc)) return false;
  ncyc = std::min(ncyc, 99);
  code(bg, it.ticked(c.bg1_check));
  code(bg + 1, it.ticked(c.bg2_check));
  return true;
}

// ---- constant wavelength

// What the dialog shows of the fit data and where.
struct Cwl_Items {
  Items items;
  Common_Items common;
  int lambda1 = 0, lambda2 = 0, ratio = 0, ratio_check = 0;
  int global[9] = {}, global_check[9] = {};  // boxes and checks of parameters 1..9 (0 unused)
  int no_output = 0, irf_output = 0, ipc_output = 0;
};

Cwl_Items cwl_items() {
  const Cwl_Fit_Data& f = cwl_fit;
  const bool again = vp.quendo_again;
  const int npeak = std::clamp(vp.npeak, 0, cwl_max_peaks);
  Cwl_Items d;
  Items& it = d.items;
  it.list.reserve(static_cast<std::size_t>(10 * npeak + 55));
  range_row(it, d.common, f.Ang_init, f.Ang_fin);
  it.label("lambda1 (\xC5):", column_x[0], 16);
  d.lambda1 = it.box(vp.alpha1, column_x[0] + box_from_label, 16);
  it.label("lambda2 (\xC5):", column_x[1], 16);
  d.lambda2 = it.box(vp.alpha2, column_x[1] + box_from_label, 16);
  it.label("I(Ka2)/I(Ka1) ratio:", column_x[2], 16);
  d.ratio = it.box(f.value(1), column_x[2] + box_from_label, 16);
  d.ratio_check = it.check(f.flag(1) != 0, column_x[2] + check_from_label, 16);
  background_row(it, d.common, f.cwl_params, 10);
  // The global parameters in their rows: label, parameter, x of the label,
  // y, and whether the check starts ticked whatever the code.
  struct Global {
    const char* label;
    int i, x, y;
    bool ticked;
  };
  const Global globals[] = {
      {"Asymmetry (S_L):", 2, column_x[0], 38, false},
      {"Asymmetry (D_L):", 3, column_x[1], 38, false},
      {"U:", 4, column_x[0], 49, false},
      {"V:", 5, column_x[1], 49, false},
      {"W:", 6, column_x[2], 49, !again && npeak >= 2 && vp.IRESO == 0},
      {"Z:", 7, column_x[0], 60, false},
      {"Eta0:", 8, column_x[0], 71, !again && vp.IRESO != -1 && vp.IRESO != 1},
      {"X:", 9, column_x[1], 71, false}};
  for (const Global& g : globals)
    std::tie(d.global[g.i - 1], d.global_check[g.i - 1]) =
        parameter_row(it, g.label, f.value(g.i), g.ticked || f.flag(g.i) != 0, g.x, g.y);
  // New peaks have their position and intensity refined, a single one its
  // width too.
  const int y = peak_rows(it, d.common, f.cwl_params, f.peak_index(1), 4, npeak,
                          {" Peak", " Position", " Intensity", " Shift FWHM", " Shift eta"}, 93,
                          [&](int, int col) { return !again && (col < 2 || (col == 2 && npeak == 1)); }, f.Ncyc);
  d.no_output = it.radio("no .IRF/.IPC output file", !vp.create_IRF_file && !vp.create_IPC_file, 150, y, 105);
  d.irf_output = it.radio("Create .IRF file", vp.create_IRF_file, 260, y, 80);
  d.ipc_output = it.radio("Create .IPC file", vp.create_IPC_file && !vp.create_IRF_file, 345, y, 80);
  it.buttons(y + 22);
  return d;
}

// The boxes of an OK into a copy of the fit data; false (nothing taken) at
// the first box that does not read.
struct Cwl_Reading {
  Cwl_Fit_Data f;
  float alpha1 = 0, alpha2 = 0;
  std::vector<bool> kept;
};
bool read_cwl(const Cwl_Items& d, Cwl_Reading& r) {
  const Items& it = d.items;
  Cwl_Fit_Data& f = r.f;
  auto pv = [&](int i) -> float& { return at1(f.cwl_params.pv, i); };
  auto code = [&](int i, bool on) { at1(f.cwl_params.code, i) = static_cast<std::int16_t>(on ? 1 : 0); };
  const int npeak = std::clamp(vp.npeak, 0, cwl_max_peaks);
  if (!read_common(it, d.common, f.cwl_params, f.Ang_init, f.Ang_fin, 10, f.peak_index(1), 4, npeak, f.Ncyc, r.kept))
    return false;
  if (!box_real(it, d.lambda1, r.alpha1) || !box_real(it, d.lambda2, r.alpha2) || !box_real(it, d.ratio, pv(1)))
    return false;
  for (int i = 2; i <= 9; ++i)
    if (!box_real(it, d.global[i - 1], pv(i))) return false;
  f.bg_pos(1) = f.Ang_init;
  f.bg_pos(2) = f.Ang_fin;
  f.Lambda1 = r.alpha1;
  f.Lambda2 = r.alpha2;
  // The checks of U, V, Z and X are not read: their codes stay.
  code(1, it.ticked(d.ratio_check));
  for (int i : {2, 3, 6, 8}) code(i, it.ticked(d.global_check[i - 1]));
  return true;
}

// The IRF and IPC outputs from the radio buttons.
void cwl_outputs(const Cwl_Items& d) {
  const Items& it = d.items;
  if (it.ticked(d.irf_output)) {
    vp.create_IRF_file = true;
    vp.create_IPC_file = false;
  } else if (it.ticked(d.ipc_output)) {
    vp.create_IRF_file = false;
    vp.create_IPC_file = true;
    if (!vp.IRF_known) {
      message_box("!! I.R.F. missing : intrinsic components can not be calculated !!", "Vantor message:");
    } else if (!vp.Lecture_ok) {
      message_box("Problem reading the " + trimmed(vp.IRF_file_name) + " IRF file", "Vantor message:");
      vp.IRF_known = false;
      vp.create_IPC_file = false;
    }
  } else {
    vp.create_IRF_file = vp.create_IPC_file = false;
  }
}

void cwl_accept(const Cwl_Items& d, Cwl_Reading& r) {
  cwl_fit = std::move(r.f);
  Cwl_Fit_Data& f = cwl_fit;
  vp.alpha1 = r.alpha1;
  vp.alpha2 = r.alpha2;
  vp.ratio_I = f.value(1);
  cwl_outputs(d);
  keep_peaks(f.cwl_params, f.peak_index(1), 4, r.kept, f.Ang_init, f.Ang_fin,
             " !! No reflexions in the angular range !!", "Vantor warning:", 2);
  f.Npeak = vp.npeak;
  const float eps = vp.eps;
  if (f.Lambda1 < eps || f.Lambda2 < eps || f.value(1) < eps) {
    f.Jobt = 2;
    f.lambda_ratio = 1.0f;
  } else {
    f.lambda_ratio = f.Lambda2 / f.Lambda1;
    f.Jobt = 1;
  }
  f.Cont = 0;
  f.Inte = 1;
  vp.add_peaks = vp.load_irf_file = false;
  vp.quendo_calcul = true;
  if (vp.file_type.QUENDO) save_as_quendo_cwl_file();
}

// What every outcome ends with: eta0 kept above 1.0e-4, the asymmetry
// switches, and the help text closed.
void cwl_after() {
  Cwl_Fit_Data& f = cwl_fit;
  if (f.value(8) < 1.0e-4f) at1(f.cwl_params.pv, 8) = 2.0e-4f;
  if (f.value(2) > 1.0e-6f || f.value(3) > 1.0e-6f) f.asymmetry_on = true;
  if (f.value(3) < 1.0e-6f) {
    f.asymmetry_sl_only = true;
    at1(f.cwl_params.pv, 3) = 0.0f;
  }
  close_help_text();
}

// ---- time of flight

struct Tof_Items {
  Items items;
  Common_Items common;
  int coefficient = 0;
  int global[6] = {}, global_check[6] = {};
};

Tof_Items tof_items() {
  const Tof_Fit_Data& f = tof_fit;
  const bool again = vp.quendo_again;
  const int npeak = std::clamp(vp.npeak, 0, tof_max_peaks);
  Tof_Items d;
  Items& it = d.items;
  it.list.reserve(static_cast<std::size_t>(14 * npeak + 43));
  range_row(it, d.common, f.TOF_init, f.TOF_fin);
  it.label("d to TOF coeff.:", column_x[0], 16);
  d.coefficient = it.box(f.d_to_tof, column_x[0] + box_from_label, 16);
  background_row(it, d.common, f.tof_params, 7);
  struct Global {
    const char* label;
    int x, y;
  };
  const Global globals[6] = {{"Global-Alpha:", column_x[0], 38}, {"Global-Beta:", column_x[1], 38},
                             {"Sig_2:", column_x[0], 49},        {"Sig_1:", column_x[1], 49},
                             {"Sig_0:", column_x[2], 49},        {"Global_eta:", column_x[0], 60}};
  for (int i = 1; i <= 6; ++i)
    std::tie(d.global[i - 1], d.global_check[i - 1]) =
        parameter_row(it, globals[i - 1].label, f.value(i), f.flag(i) != 0, globals[i - 1].x, globals[i - 1].y);
  const int y = peak_rows(it, d.common, f.tof_params, f.peak_index(1), 6, npeak,
                          {" Peak", " TOF-bragg", " Intensity", " Shift_sigma", " Shift_alpha", " Shift_beta",
                           " Shift_Eta"},
                          82, [&](int, int col) { return !again && col < 2; }, f.Ncyc);
  it.buttons(y + 22);
  return d;
}

struct Tof_Reading {
  Tof_Fit_Data f;
  std::vector<bool> kept;
};
// Every box into a copy of the fit data; false (nothing taken) at the first
// box that does not read.
bool read_tof(const Tof_Items& d, Tof_Reading& r) {
  const Items& it = d.items;
  Tof_Fit_Data& f = r.f;
  const int npeak = std::clamp(vp.npeak, 0, tof_max_peaks);
  if (!read_common(it, d.common, f.tof_params, f.TOF_init, f.TOF_fin, 7, f.peak_index(1), 6, npeak, f.Ncyc, r.kept))
    return false;
  if (!box_real(it, d.coefficient, f.d_to_tof)) return false;
  for (int i = 1; i <= 6; ++i) {
    if (!box_real(it, d.global[i - 1], at1(f.tof_params.pv, i))) return false;
    at1(f.tof_params.code, i) = static_cast<std::int16_t>(it.ticked(d.global_check[i - 1]) ? 1 : 0);
  }
  f.bg_pos(1) = f.TOF_init;
  f.bg_pos(2) = f.TOF_fin;
  return true;
}

}  // namespace

void cwl_dialog_box_quendo_parameters() {
  Cwl_Fit_Data& f = cwl_fit;
  f.Nbac = 2;
  auto fix = [&](int i, float value) {
    at1(f.cwl_params.pv, i) = value;
    at1(f.cwl_params.code, i) = 0;
  };
  if (!vp.IRF_known) {
    fix(4, 0.0f);
    fix(5, 0.0f);
  }
  fix(7, 0.0f);
  fix(9, vp.IRESO == -1 ? f.value(9) : 0.0f);
  if (f.value(8) < 1.0e-4f) fix(8, 1.0e-4f);
  if (f.Ncyc == 0) f.Ncyc = 30;
  vp.create_IRF_file_previous_run = vp.create_IRF_file;
  if (f.value(1) < vp.eps) at1(f.cwl_params.pv, 1) = vp.ratio_I;

  Cwl_Items d;
  try {
    d = cwl_items();
  } catch (const std::bad_alloc&) {
    allocation_problem();
    return;
  }
  while (true) {
    const Outcome outcome = show(d.items, "Starting parameters for CWL data profile fitting procedure", 460);
    if (outcome == Outcome::fit) {
      Cwl_Reading r{cwl_fit, 0, 0, {}};
      // A box that does not read: the dialog again, nothing taken.
      if (!read_cwl(d, r)) continue;
      cwl_accept(d, r);
    } else if (outcome == Outcome::cancel) {
      vp.add_peaks = vp.load_irf_file = vp.quendo_calcul = false;
    } else if (outcome == Outcome::load_irf) {
      vp.add_peaks = vp.quendo_calcul = false;
      vp.load_irf_file = true;
      select_irf_file("fit");
    } else {
      vp.add_peaks = true;
      vp.load_irf_file = false;
      vp.quendo_calcul = true;
    }
    break;
  }
  cwl_after();
}

Tof_Start_Profile tof_start_profile(float d) {
  Tof_Start_Profile s;
  if (!(d > 0.0f)) return s;
  const double d2 = static_cast<double>(d) * d, d4 = d2 * d2;
  s.alpha = static_cast<float>(vp.alfa1 / d + vp.alfa0);
  s.beta = static_cast<float>(vp.beta1 / d4 + vp.beta0);
  const double g = std::sqrt(std::max(0.0, 8.0 * std::log(2.0) * (vp.sig2 * d4 + vp.sig1 * d2 + vp.sig0)));
  const double l = vp.gamma2 * d2 + vp.gamma1 * d + vp.gamma0;
  const double sum = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                     4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
  const double h = sum > 0.0 ? std::pow(sum, 0.2) : 0.0;
  const double q = h > 0.0 ? l / h : 0.0;
  s.eta = static_cast<float>(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q);
  return s;
}

void tof_dialog_box_quendo_parameters() {
  Tof_Fit_Data& f = tof_fit;
  f.Nbac = 2;
  if (f.Ncyc == 0) f.Ncyc = 30;
  if (f.d_to_tof > vp.eps) {
    const Tof_Start_Profile s = tof_start_profile((f.TOF_init + f.TOF_fin) / (2.0f * f.d_to_tof));
    at1(f.tof_params.pv, 1) = s.alpha;
    at1(f.tof_params.pv, 2) = s.beta;
    at1(f.tof_params.pv, 6) = s.eta;
  }
  Tof_Items d;
  try {
    d = tof_items();
  } catch (const std::bad_alloc&) {
    allocation_problem();
    return;
  }
  while (true) {
    const Outcome outcome = show(d.items, "Starting parameters for TOF data profile fitting procedure", 550);
    vp.Lecture_ok = true;
    if (outcome == Outcome::fit) {
      Tof_Reading r{tof_fit, {}};
      if (!read_tof(d, r)) continue;
      const int p = vp.num_file_on_screen;
      if (p >= 1 && p <= vp.p1.size()) vp.p1(p) = r.f.d_to_tof;
      if (r.f.d_to_tof < vp.eps) {
        // The range and the coefficient are taken; the dialog comes back.
        f.TOF_init = r.f.TOF_init, f.TOF_fin = r.f.TOF_fin, f.d_to_tof = r.f.d_to_tof;
        f.bg_pos(1) = f.TOF_init, f.bg_pos(2) = f.TOF_fin;
        message_box(" d to TOF coefficient must absolutely be entered !", "Vantor warning!");
        vp.add_peaks = vp.load_irf_file = vp.quendo_calcul = false;
        vp.Lecture_ok = false;
        break;
      }
      tof_fit = std::move(r.f);
      keep_peaks(tof_fit.tof_params, tof_fit.peak_index(1), 6, r.kept, tof_fit.TOF_init, tof_fit.TOF_fin,
                 " !! No reflexions in the TOF range !!", "Vantor warning!", 1);
      tof_fit.Npeak = vp.npeak;
      tof_fit.Cont = 0;
      vp.add_peaks = vp.load_irf_file = false;
      vp.quendo_calcul = true;
      if (vp.file_type.QUENDO) save_as_quendo_tof_file();
    } else if (outcome == Outcome::cancel) {
      vp.add_peaks = vp.load_irf_file = vp.quendo_calcul = false;
    } else if (outcome == Outcome::load_irf) {
      vp.add_peaks = vp.quendo_calcul = false;
      vp.load_irf_file = true;
      select_irf_file("fit");
      vp.Lecture_ok = true;
    } else {
      vp.add_peaks = true;
      vp.load_irf_file = false;
      vp.quendo_calcul = true;
    }
    break;
  }
  close_help_text();
}

}  // namespace vantor
