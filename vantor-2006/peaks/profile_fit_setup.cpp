// The set-up dialogs of the profile fit of selected peaks.
#include "profile_fit_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "plot_state.h"
#include "peak_lists.h"
#include "profile_fit_irf.h"
#include "profile_fit_model.h"
#include "profile_fit_names.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

constexpr int background_points = 2;
constexpr int least_peak_rows = 5;

void error_box(const std::string& message) { tlvr::message_boxes::show_error_box(message); }

// The entries of the fitting-peak table, within its capacity.
int table_entries() { return std::clamp(Peak_Lists.nfit_peaks, 0, max_fit_peaks); }

Fit_Peak_Record& entry(Peak_Lists_Type& lists, int i) { return lists.fit_peaks[static_cast<std::size_t>(i - 1)]; }

// Both set-ups refuse to open without a background line or a peak to fit.
bool may_open() {
  if (!Peak_Lists.fit_range_left.set || !Peak_Lists.fit_range_right.set) {
    error_box("ERROR: The background line is not yet selected!");
    return false;
  }
  if (table_entries() == 0) {
    error_box("ERROR: No peak has been selected!");
    return false;
  }
  return true;
}

void put_real(int grid, int column, float value) { gk::WGridPutCellReal(grid, column, 1, value); }
void put_tick(int grid, int column, int row, int code) { gk::WGridPutCellCheckBox(grid, column, row, code != 0 ? 1 : 0); }

// A real cell read into `value`; false, and `value` as it was, when the
// cell holds no finite number.
bool read_real(int grid, int column, int row, float& value) {
  gk::InfoError(1);
  float read = value;
  gk::WGridGetCellReal(grid, column, row, read);
  if (gk::InfoError(1) != gk::ErrNone || !std::isfinite(read)) return false;
  value = read;
  return true;
}

int read_tick(int grid, int column, int row) {
  int ticked = 0;
  gk::WGridGetCellCheckBox(grid, column, row, ticked);
  return ticked != 0 ? 1 : 0;
}

// Reals of one row at the given columns, all or none.
template <std::size_t N>
bool read_reals(int grid, int row, const std::array<int, N>& columns, std::array<float, N>& values) {
  std::array<float, N> read = values;
  bool all = true;
  for (std::size_t k = 0; k < N; ++k) all = read_real(grid, columns[k], row, read[k]) && all;
  if (all) values = read;
  return all;
}

// The cycles of a spin field; an unreadable or out-of-range entry keeps them.
void read_cycles(int field, int& cycles) {
  gk::InfoError(1);
  int read = cycles;
  gk::WDialogGetInteger(field, read);
  if (gk::InfoError(1) == gk::ErrNone) cycles = read;
}

void put_cycles(int field, int cycles) {
  gk::WDialogRangeInteger(field, 0, 1000);
  gk::WDialogPutInteger(field, cycles);
}

// The background grid: x and y of both ends of the fitting range, each
// followed by its refinement tick.
void put_background(int grid, const Peak_Lists_Type& lists) {
  put_real(grid, 1, lists.fit_range_left.x);
  put_real(grid, 2, lists.fit_range_left.y);
  put_tick(grid, 3, 1, lists.fit_range_left.code);
  put_real(grid, 4, lists.fit_range_right.x);
  put_real(grid, 5, lists.fit_range_right.y);
  put_tick(grid, 6, 1, lists.fit_range_right.code);
}

bool read_background(int grid, Peak_Lists_Type& lists) {
  std::array<float, 4> v{lists.fit_range_left.x, lists.fit_range_left.y, lists.fit_range_right.x,
                         lists.fit_range_right.y};
  if (!read_reals(grid, 1, std::array<int, 4>{1, 2, 4, 5}, v)) return false;
  lists.fit_range_left.x = v[0];
  lists.fit_range_left.y = v[1];
  lists.fit_range_right.x = v[2];
  lists.fit_range_right.y = v[3];
  lists.fit_range_left.code = read_tick(grid, 3, 1);
  lists.fit_range_right.code = read_tick(grid, 6, 1);
  return true;
}

// The six global parameters in the odd columns, their ticks in the even ones.
void put_globals(int grid, const Peak_Lists_Type& lists) {
  for (int k = 0; k < 6; ++k) {
    put_real(grid, 2 * k + 1, lists.global_parameters[static_cast<std::size_t>(k)]);
    put_tick(grid, 2 * k + 2, 1, lists.global_codes[static_cast<std::size_t>(k)]);
  }
}

bool read_globals(int grid, Peak_Lists_Type& lists) {
  std::array<float, 6> v = lists.global_parameters;
  if (!read_reals(grid, 1, std::array<int, 6>{1, 3, 5, 7, 9, 11}, v)) return false;
  lists.global_parameters = v;
  for (int k = 0; k < 6; ++k) lists.global_codes[static_cast<std::size_t>(k)] = read_tick(grid, 2 * k + 2, 1);
  return true;
}

// Rows for the table entries, at least five; the rows after the last entry
// cannot be edited.
void size_peak_grid(int grid, int entries, int columns) {
  gk::WGridRows(grid, std::max(entries, least_peak_rows));
  for (int row = entries + 1; row <= least_peak_rows; ++row)
    for (int column = 1; column <= columns; ++column) gk::WGridStateCell(grid, column, row, gk::FieldReadOnly);
}

void peak_row_error(int i) {
  char line[16];
  std::snprintf(line, sizeof line, "%2d", i);
  error_box(std::string(" Error in the Peak parameters on line: ") + line + "!");
}

// A peak dropped from this fit: it keeps its values but no flag.
void drop_peak(Fit_Peak_Record& peak) {
  peak.selected = 0;
  peak.refine.fill(0);
}

// Waits for a push button of the dialog, serving the main window's repaints;
// closing the dialog or the main window is a Cancel.
int next_button(int dialog) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::Expose) {
      Plot_Refresh_Markers();
      continue;
    }
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog)) return gk::IdCancel;
    if (kind == gk::PushButton && m.win == dialog) {
      gk::WDialogSelect(dialog);
      return m.value1;
    }
  }
}

// The name less its extension: the text before the last "." of the file's
// own name (a "." in a folder's name is no extension).
std::string without_extension(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// "Load IRF file": the user picks a resolution file, its name goes into the
// dialog's file field, and the file is read into Irf_Fit_Record. True when
// it was read (the reader shows its own failures).
bool load_resolution_file(int dialog, int file_field) {
  std::string name;
  gk::IOsDirName(name);
  gk::WSelectFile("Instrumental Resolution Files|*.irf|", gk::LoadDialog, name, "Vantor: TOF Fitting Procedure");
  const bool chosen = gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK;
  gk::WDialogSelect(dialog);
  if (!chosen) {
    gk::WDialogPutString(file_field, " ");
    return false;
  }
  gk::WDialogPutString(file_field, name);
  const std::string path(trimmed(name));
  if (path.empty()) return false;
  int error = 1;
  Read_Irf_Fitting(without_extension(path), error);
  return error == 0;
}

// The values and codes of parameters 1..npar, the rest cleared.
struct Vector_Builder {
  Fit_Parameters_Type params;
  int next = 0;
  void add(float value, int code) {
    params.pv[static_cast<std::size_t>(next)] = value;
    params.code[static_cast<std::size_t>(next)] = static_cast<std::int16_t>(code != 0 ? 1 : 0);
    ++next;
  }
};

// The two background values with their codes.
void add_background(Vector_Builder& vector, const Peak_Lists_Type& lists) {
  vector.add(lists.fit_range_left.y, lists.fit_range_left.code);
  vector.add(lists.fit_range_right.y, lists.fit_range_right.code);
}

// The values of every selected entry, in table order, with its first N
// refinement flags as codes; the number of peaks appended.
template <std::size_t N, class Values>
int add_selected_peaks(Vector_Builder& vector, const Peak_Lists_Type& lists, int entries, Values values_of) {
  int npeaks = 0;
  for (int i = 1; i <= entries; ++i) {
    const auto& p = lists.fit_peaks[static_cast<std::size_t>(i - 1)];
    if (p.selected <= 0) continue;
    ++npeaks;
    const std::array<float, N> v = values_of(i, p);
    for (std::size_t m = 0; m < N; ++m) vector.add(v[m], p.refine[m]);
  }
  return npeaks;
}

// Keeps the edited set-up and puts the vector, the cycles and the work
// values of the run into Profile_Fit.
void keep(Peak_Lists_Type& edited, Vector_Builder& vector, int npeaks) {
  auto& fit = Profile_Fit;
  Peak_Lists = std::move(edited);
  vector.params.np = vector.next;
  fit.params = std::move(vector.params);
  fit.controls.icyc = Peak_Lists.fit_cycles;
  fit.nbck = background_points;
  fit.bkg_x = {Peak_Lists.fit_range_left.x, Peak_Lists.fit_range_right.x};
  fit.npeaks = npeaks;
}

// ---- constant wavelength

constexpr int cw_peak_columns = 9;

void put_cw_peaks(const Peak_Lists_Type& lists, int entries) {
  const int g = grid_cw_peaks;
  size_peak_grid(g, entries, cw_peak_columns);
  for (int i = 1; i <= entries; ++i) {
    const auto& p = lists.fit_peaks[static_cast<std::size_t>(i - 1)];
    put_tick(g, 1, i, p.selected);
    gk::WGridPutCellReal(g, 2, i, p.position);
    put_tick(g, 3, i, p.refine[0]);
    gk::WGridPutCellReal(g, 4, i, p.intensity * pv_integral_factor * p.fwhm);
    put_tick(g, 5, i, p.refine[1]);
    gk::WGridPutCellReal(g, 6, i, p.fwhm);
    put_tick(g, 7, i, p.refine[2]);
    gk::WGridPutCellReal(g, 8, i, p.eta_shift);
    put_tick(g, 9, i, p.refine[3]);
  }
}

void put_cw_fields(const Peak_Lists_Type& lists) {
  put_cycles(field_cw_cycles, lists.fit_cycles);
  gk::WDialogPutRadioButton(radio_cw_output_none);
  put_background(grid_cw_background, lists);
  put_real(grid_cw_wavelengths, 1, lists.lambda1);
  put_real(grid_cw_wavelengths, 2, lists.lambda2);
  put_real(grid_cw_wavelengths, 3, lists.alpha2_ratio);
  put_tick(grid_cw_wavelengths, 4, 1, lists.alpha2_ratio_code);
  put_globals(grid_cw_profile, lists);
  put_real(grid_cw_asymmetry, 1, lists.S_L);
  put_tick(grid_cw_asymmetry, 2, 1, lists.S_L_code);
  put_real(grid_cw_asymmetry, 3, lists.D_L);
  put_tick(grid_cw_asymmetry, 4, 1, lists.D_L_code);
  put_cw_peaks(lists, table_entries());
}

// The values of the resolution file that the constant-wavelength fit uses,
// into their cells.
void put_cw_resolution() {
  const auto& r = Irf_Fit_Record;
  if (r.given[irf_wave] != 0)
    for (int k = 0; k < 3; ++k) put_real(grid_cw_wavelengths, k + 1, r.wave[static_cast<std::size_t>(k)]);
  if (r.given[irf_asym] != 0) {
    put_real(grid_cw_asymmetry, 1, r.asym[0]);
    put_real(grid_cw_asymmetry, 3, r.asym[1]);
  }
  if (r.given[irf_six_numbers] != 0) {
    // U, V, W, X, Eta0 and Z of the first six-number line; the grid shows
    // U, V, W, Z, Eta0, X.
    const std::array<int, 6> column{1, 3, 5, 11, 9, 7};
    for (std::size_t k = 0; k < 6; ++k) put_real(grid_cw_profile, column[k], r.six[k][0]);
  }
}

// OK of the constant-wavelength dialog: false, with its message shown and
// nothing kept, on an unreadable field of the four global grids.
bool accept_cw() {
  Peak_Lists_Type edited = Peak_Lists;
  read_cycles(field_cw_cycles, edited.fit_cycles);
  int output = 0;
  gk::WDialogGetRadioButton(radio_cw_output_none, output);
  if (!read_background(grid_cw_background, edited)) {
    error_box(" Error in the limits of Background definitions!");
    return false;
  }
  std::array<float, 3> wave{edited.lambda1, edited.lambda2, edited.alpha2_ratio};
  if (!read_reals(grid_cw_wavelengths, 1, std::array<int, 3>{1, 2, 3}, wave)) {
    error_box(" Error in the wavelength fields!");
    return false;
  }
  edited.lambda1 = wave[0];
  edited.lambda2 = wave[1];
  edited.alpha2_ratio = wave[2];
  edited.alpha2_ratio_code = read_tick(grid_cw_wavelengths, 4, 1);
  if (!read_globals(grid_cw_profile, edited)) {
    error_box(" Errors in the Profiles parameters!");
    return false;
  }
  std::array<float, 2> asym{edited.S_L, edited.D_L};
  if (!read_reals(grid_cw_asymmetry, 1, std::array<int, 2>{1, 3}, asym)) {
    error_box(" Errors in the Asymmetry parameters!");
    return false;
  }
  edited.S_L = asym[0];
  edited.D_L = asym[1];
  edited.S_L_code = read_tick(grid_cw_asymmetry, 2, 1);
  edited.D_L_code = read_tick(grid_cw_asymmetry, 4, 1);

  // The peak rows: the fit takes the integrated intensity of the grid; the
  // table keeps the height it stands for, so that a set-up opened again
  // before a run has written back shows the same value.
  const int entries = table_entries();
  std::vector<float> integrated(static_cast<std::size_t>(entries), 0.0f);
  for (int i = 1; i <= entries; ++i) {
    auto& p = entry(edited, i);
    std::array<float, 4> v{p.position, p.intensity * pv_integral_factor * p.fwhm, p.fwhm, p.eta_shift};
    if (!read_reals(grid_cw_peaks, i, std::array<int, 4>{2, 4, 6, 8}, v)) {
      peak_row_error(i);
      drop_peak(p);
      continue;
    }
    p.position = v[0];
    integrated[static_cast<std::size_t>(i - 1)] = v[1];
    p.fwhm = v[2];
    p.eta_shift = v[3];
    const float width = pv_integral_factor * p.fwhm;
    p.intensity = width != 0.0f ? v[1] / width : v[1];
    p.selected = read_tick(grid_cw_peaks, 1, i);
    for (int m = 0; m < 4; ++m) p.refine[static_cast<std::size_t>(m)] = read_tick(grid_cw_peaks, 2 * m + 3, i);
  }

  // Without a first wavelength the second line has no position (it would
  // stand at 0 degrees and take its share of the intensity away): the job
  // is one line, its ratio 0 and not refined.
  if (!(edited.lambda1 > 0.0f)) {
    edited.alpha2_ratio = 0.0f;
    edited.alpha2_ratio_code = 0;
  }
  Vector_Builder vector;
  vector.add(edited.alpha2_ratio, edited.alpha2_ratio_code);
  vector.add(edited.S_L, edited.S_L_code);
  vector.add(edited.D_L, edited.D_L_code);
  for (std::size_t k = 0; k < 6; ++k) vector.add(edited.global_parameters[k], edited.global_codes[k]);
  add_background(vector, edited);
  const int npeaks = add_selected_peaks<4>(vector, edited, entries, [&](int i, const Fit_Peak_Record& p) {
    return std::array<float, 4>{p.position, integrated[static_cast<std::size_t>(i - 1)], p.fwhm, p.eta_shift};
  });
  // Without a first wavelength the quotient is 0 rather than undefined.
  const float quotient = edited.lambda1 != 0.0f ? edited.lambda2 / edited.lambda1 : 0.0f;
  keep(edited, vector, npeaks);
  Profile_Fit.lambda_quotient = quotient;
  Profile_Fit.write_resolution = output == radio_cw_output_irf;
  Profile_Fit.write_ipc = output == radio_cw_output_ipc;
  Set_CW_Parameter_Names(background_points, npeaks);
  return true;
}

// ---- time of flight

constexpr int tof_peak_columns = 13;

std::array<float, 6> tof_values(const Fit_Peak_Record& p) {
  return {p.position, p.intensity, p.left_half_position, p.half_height, p.fwhm, p.eta_shift};
}

// The d-to-TOF coefficient shows three digits; a field the user leaves as it
// was shown stands for the exact value put into it.
struct Shown_Coefficient {
  float value = 0.0f;
  std::string text;
};
Shown_Coefficient shown_coefficient;

void put_coefficient(float value) {
  gk::WDialogPutReal(field_tof_d2tof, value, "(G12.3)");
  shown_coefficient.value = value;
  gk::WDialogGetString(field_tof_d2tof, shown_coefficient.text);
}

// The coefficient of the field; an unreadable entry keeps `value`.
void read_coefficient(float& value) {
  std::string text;
  gk::WDialogGetString(field_tof_d2tof, text);
  if (text == shown_coefficient.text) {
    value = shown_coefficient.value;
    return;
  }
  gk::InfoError(1);
  float read = value;
  gk::WDialogGetReal(field_tof_d2tof, read);
  if (gk::InfoError(1) == gk::ErrNone && std::isfinite(read)) value = read;
}

void put_tof_fields(const Peak_Lists_Type& lists) {
  put_cycles(field_tof_cycles, lists.fit_cycles);
  put_coefficient(lists.d_to_tof);
  put_background(grid_tof_background, lists);
  put_globals(grid_tof_globals, lists);
  const int entries = table_entries();
  const int g = grid_tof_peaks;
  size_peak_grid(g, entries, tof_peak_columns);
  for (int i = 1; i <= entries; ++i) {
    const auto& p = lists.fit_peaks[static_cast<std::size_t>(i - 1)];
    put_tick(g, 1, i, p.selected);
    const auto v = tof_values(p);
    for (int m = 0; m < 6; ++m) {
      gk::WGridPutCellReal(g, 2 * m + 2, i, v[static_cast<std::size_t>(m)]);
      put_tick(g, 2 * m + 3, i, p.refine[static_cast<std::size_t>(m)]);
    }
  }
}

void put_tof_resolution() {
  const auto& r = Irf_Fit_Record;
  if (r.given[irf_d2tof] != 0) put_coefficient(r.d2tof[0]);
  if (r.given[irf_sigma] != 0)
    for (int k = 0; k < 3; ++k) put_real(grid_tof_globals, 2 * k + 5, r.sigma[static_cast<std::size_t>(k)]);
}

// OK of the time-of-flight dialog: false, with its message shown, when the
// background or the global grid has an unreadable cell (the dialog stays).
bool accept_tof() {
  Peak_Lists_Type edited = Peak_Lists;
  read_cycles(field_tof_cycles, edited.fit_cycles);
  read_coefficient(edited.d_to_tof);
  if (!read_background(grid_tof_background, edited)) {
    error_box("Background values were undefined! Please check it!");
    return false;
  }
  if (!read_globals(grid_tof_globals, edited)) {
    error_box("Profiles values were undefined! Please check it!");
    return false;
  }
  const int entries = table_entries();
  for (int i = 1; i <= entries; ++i) {
    auto& p = entry(edited, i);
    auto v = tof_values(p);
    if (!read_reals(grid_tof_peaks, i, std::array<int, 6>{2, 4, 6, 8, 10, 12}, v)) {
      peak_row_error(i);
      drop_peak(p);
      continue;
    }
    p.position = v[0];
    p.intensity = v[1];
    p.left_half_position = v[2];
    p.half_height = v[3];
    p.fwhm = v[4];
    p.eta_shift = v[5];
    p.selected = read_tick(grid_tof_peaks, 1, i);
    for (int m = 0; m < 6; ++m) p.refine[static_cast<std::size_t>(m)] = read_tick(grid_tof_peaks, 2 * m + 3, i);
  }

  Vector_Builder vector;
  for (std::size_t k = 0; k < 6; ++k) vector.add(edited.global_parameters[k], edited.global_codes[k]);
  add_background(vector, edited);
  const int npeaks =
      add_selected_peaks<6>(vector, edited, entries, [](int, const Fit_Peak_Record& p) { return tof_values(p); });
  const float coefficient_kept = edited.d_to_tof;
  keep(edited, vector, npeaks);
  Profile_Fit.d2tof = coefficient_kept;
  Set_TOF_Parameter_Names(background_points, npeaks);
  return true;
}

void close_dialog(int dialog) {
  gk::WDialogUnload(dialog);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace

void CW_Fit_Setup(int& status) {
  status = -1;
  if (!may_open()) return;
  const int dialog = dialog_cw_fit_setup;
  gk::WDialogLoad(dialog);
  gk::WDialogSelect(dialog);
  Profile_Fit.write_resolution = false;
  Profile_Fit.write_ipc = false;
  put_cw_fields(Peak_Lists);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_button(dialog);
    if (button == gk::IdCancel) break;
    if (button == button_load_irf) {
      if (load_resolution_file(dialog, field_cw_irf_file)) put_cw_resolution();
    } else if (button == gk::IdOk) {
      // An unreadable global field closes the dialog as a Cancel does.
      if (accept_cw()) status = 0;
      break;
    }
  }
  close_dialog(dialog);
}

void TOF_Fit_Setup(int& status) {
  status = -1;
  if (!may_open()) return;
  const int dialog = dialog_tof_fit_setup;
  gk::WDialogLoad(dialog);
  gk::WDialogSelect(dialog);
  put_tof_fields(Peak_Lists);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_button(dialog);
    if (button == gk::IdCancel) break;
    if (button == button_load_irf) {
      if (load_resolution_file(dialog, field_tof_irf_file)) put_tof_resolution();
    } else if (button == gk::IdOk && accept_tof()) {
      status = 0;
      break;
    }
  }
  close_dialog(dialog);
}

}  // namespace vantor2006
