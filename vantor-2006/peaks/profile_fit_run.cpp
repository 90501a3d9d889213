// The run of the constant-wavelength and time-of-flight profile fits.
#include "profile_fit_run.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot_state.h"
#include "peak_lists.h"
#include "profile_fit_model.h"
#include "profile_fit_names.h"
#include "profile_fit_roots.h"
#include "profile_fit_setup.h"  // pv_integral_factor
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_one_based.h"
#include "tlvr_optimization_lsq.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace {

namespace fio = tlvr::fortran_io;
namespace gk = tlvr::gui_kit;
namespace lsq = tlvr::optimization_lsq;
using tlvr::zero_based;
using tlvr::message_boxes::show_error_box;
using tlvr::text::trimmed;

enum class Variant { cw, tof };

constexpr const char* dashes = "            ------------------------------------ ";
float& value(int j) { return Profile_Fit.params.pv[zero_based(j)]; }
int code(int j) { return Profile_Fit.params.code[zero_based(j)]; }

// Index of the first parameter of peak k (from 1).
int first_peak_parameter(Variant v, int k) {
  const int nbck = Profile_Fit.nbck;
  return v == Variant::cw ? 9 + nbck + 4 * (k - 1) + 1 : 6 + nbck + 6 * (k - 1) + 1;
}

// The table entries that take part in the fit, in table order.
std::vector<int> selected_entries() {
  std::vector<int> out;
  const int n = std::clamp(Peak_Lists.nfit_peaks, 0, max_fit_peaks);
  for (int i = 1; i <= n; ++i)
    if (Peak_Lists.fit_peaks[zero_based(i)].selected > 0) out.push_back(i);
  return out;
}

// The values of the refined parameters in increasing index order.
std::vector<float> refined_values() {
  std::vector<float> a;
  for (int j = 1; j <= Profile_Fit.params.np; ++j)
    if (code(j) != 0) a.push_back(value(j));
  return a;
}

// The program lines between dashed lines, and the title.
void program_lines(int u, const char* program, const Powder_Pattern_Type& pattern) {
  fio::write_formatted(u, "(A)", dashes);
  fio::write_formatted(u, "(A)", program);
  fio::write_formatted(u, "(A)", "                 (version 4.0 April - 2009) ");
  fio::write_formatted(u, "(A)", dashes);
  fio::write_formatted(u, "(/,A)", " => TITLE: " + tlvr::text::cut_to(pattern.title, 180));
}

// The background table: x of each point, its parameter first + j and code.
void background_lines(int u, int first) {
  const auto& s = Profile_Fit;
  fio::write_formatted(u, "(/,A)", " => Background parameters");
  fio::write_formatted(u, "(A)", "      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= s.nbck; ++j)
    fio::write_formatted(u, "(2F18.4,I4)", s.bkg_x[zero_based(j)], value(first + j), code(first + j));
}

void header_cw(int u, const Powder_Pattern_Type& pattern, float xmin, float xmax, int np, int nrefined) {
  const auto& s = Profile_Fit;
  fio::write_formatted(u, "(A)", " ");
  fio::write_formatted(u, "(A)", " ");
  program_lines(u, "                  --- PROGRAM: QUENDO ---", pattern);
  fio::write_formatted(u, "(/,A)", " => 2Theta range, peaks and cycles read ");
  fio::write_formatted(u, "(A,1X,F12.6)", " => 2Theta(init)    :", xmin);
  fio::write_formatted(u, "(A,1X,F12.6)", " => 2Theta(fin )    :", xmax);
  fio::write_formatted(u, "(A,1X,I5)", " => Number of peaks :", np);
  fio::write_formatted(u, "(A,1X,I5)", " => Number of background points :", s.nbck);
  fio::write_formatted(u, "(A,1X,I5)", " => Number of cycles:", s.controls.icyc);
  fio::write_formatted(u, "(A,2F14.6)", " => Wave (A)               :", Peak_Lists.lambda1, Peak_Lists.lambda2);
  fio::write_formatted(u, "(/,A)", " => Global parameters                 Flag");
  const char* globals[] = {" => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:",
                           " => Asymmetry parameter D_L:"};
  for (int j = 1; j <= 3; ++j) fio::write_formatted(u, "(A,F14.6,I3)", globals[j - 1], value(j), code(j));
  fio::write_formatted(u, "(/,A)", "      Profile Parameters for Pseudo-Voigt");
  fio::write_formatted(u, "(A)", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  fio::write_formatted(u, "(A)", "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  fio::write_formatted(u, "(A,/)", "    ETA  = Eta0 + X * 2T ");
  const char* profile[] = {" => Parameter  U           :", " => Parameter  V           :",
                           " => Parameter  W           :", " => Parameter  Z           :",
                           " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int j = 4; j <= 9; ++j) fio::write_formatted(u, "(A,F14.6,I3)", profile[j - 4], value(j), code(j));
  background_lines(u, 9);
  fio::write_formatted(u, "(/,A,/)", "      Position      Intensity      D-Gamma         D-Eta          Flags");
  for (int k = 1; k <= np; ++k) {
    const int p = first_peak_parameter(Variant::cw, k);
    fio::write_formatted(u, "(F14.6,F14.2,2F14.6,5X,4I3)", value(p), value(p + 1), value(p + 2), value(p + 3),
                         code(p), code(p + 1), code(p + 2), code(p + 3));
  }
  fio::write_formatted(u, "(/,A,I4,/)", " => Total number of refined parameters: ", nrefined);
}

void header_tof(int u, const Powder_Pattern_Type& pattern, float xmin, float xmax, int np, int nrefined) {
  const auto& s = Profile_Fit;
  fio::write_formatted(u, "(A)", " ");
  program_lines(u, "                  --- PROGRAM: KELPTOR ---", pattern);
  fio::write_formatted(u, "(/,A)", " => TOF range, peaks and cycles read ");
  fio::write_formatted(u, "(A,F14.3)", " => TOF(init)       : ", xmin);
  fio::write_formatted(u, "(A,F14.3)", " => TOF(fin )       : ", xmax);
  fio::write_formatted(u, "(A,I5)", " => Number of peaks : ", np);
  fio::write_formatted(u, "(A,I5)", " => Number of background points : ", s.nbck);
  fio::write_formatted(u, "(A,I5)", " => Number of cycles: ", s.controls.icyc);
  fio::write_formatted(u, "(/,A)", " => Global parameters          Flag");
  const char* globals[] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                           " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int j = 1; j <= 6; ++j) fio::write_formatted(u, "(A,F14.6,I3)", globals[j - 1], value(j), code(j));
  background_lines(u, 6);
  fio::write_formatted(
      u, "(/,A,/)",
      "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  for (int k = 1; k <= np; ++k) {
    const int p = first_peak_parameter(Variant::tof, k);
    fio::write_formatted(u, "(F14.6,F14.2,4F14.6,5X,6I2)", value(p), value(p + 1), value(p + 2), value(p + 3),
                         value(p + 4), value(p + 5), code(p), code(p + 1), code(p + 2), code(p + 3), code(p + 4),
                         code(p + 5));
  }
  fio::write_formatted(u, "(/,A,I4,/)", " => Total number of refined parameters: ", nrefined);
}

// The fit points: strictly inside (xmin, xmax), in order, with weight 1 over
// the variance. A point without a positive variance (no variance array, or
// a variance of 0) takes weight 1 instead of an infinite one.
struct Fit_Points {
  std::vector<float> x, y, w, yc;
};

int points_inside(const Powder_Pattern_Type& pattern, float xmin, float xmax) {
  const int n = std::min<int>(pattern.npoints, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = tlvr::at1(pattern.x, i);
    if (xmin < x && x < xmax) ++count;
  }
  return count;
}

void copy_points(const Powder_Pattern_Type& pattern, float xmin, float xmax, Fit_Points& f) {
  const int n = std::min<int>(pattern.npoints, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  std::size_t j = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = tlvr::at1(pattern.x, i);
    if (!(xmin < x && x < xmax)) continue;
    f.x[j] = x;
    f.y[j] = tlvr::at1(pattern.y, i);
    const double v = static_cast<std::size_t>(i) <= pattern.sigma.size() ? tlvr::at1(pattern.sigma, i) : 0.0;
    f.w[j] = v > 0.0 ? static_cast<float>(1.0 / v) : 1.0f;
    ++j;
  }
}

// The resolution table of a constant-wavelength run: one line per peak
// with its refined position, its widths split from the first component's
// FWHM and eta, and S_L and D_L.
void write_resolution_table(const std::string& path, int np) {
  std::ofstream out;
  if (!Open_Resolution_File(path, np, out)) {
    show_error_box("Unable to write the file " + path);
    return;
  }
  const auto& s = Profile_Fit;
  for (int k = 1; k <= np && static_cast<std::size_t>(k) <= s.cw.size(); ++k) {
    const auto& e = s.cw[zero_based(k)];
    out << Resolution_Line(value(first_peak_parameter(Variant::cw, k)), e.h1, e.eta1, value(2), value(3)) << '\n';
  }
  if (!out) show_error_box("Unable to write the file " + path);
}

// The fitted curve into the profile's calculated values: the curve inside
// the range, the observed values outside.
void put_calculated(Powder_Pattern_Type& pattern, float xmin, float xmax, const std::vector<float>& yc) {
  const int n = std::min<int>(pattern.npoints, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  if (static_cast<int>(pattern.calc.size()) < n) pattern.calc.resize(static_cast<std::size_t>(n), 0.0f);
  pattern.alloc_calc = true;
  pattern.has_calc = true;
  std::size_t j = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = tlvr::at1(pattern.x, i);
    tlvr::at1(pattern.calc, i) = (xmin < x && x < xmax && j < yc.size()) ? yc[j++] : tlvr::at1(pattern.y, i);
  }
}

// Profile 1 drawn over the fitting range with its fitted curve, difference
// curve and the fitted positions as one row of reflection marks.
void draw_fit(Variant v, float xmin, float xmax, const Fit_Points& f, int np) {
  float ymax = -std::numeric_limits<float>::max(), ymin = std::numeric_limits<float>::max();
  for (std::size_t j = 0; j < f.y.size(); ++j) {
    ymax = std::max({ymax, f.y[j], f.yc[j]});
    ymin = std::min({ymin, f.y[j], f.yc[j]});
  }
  float d = ymax - ymin;
  if (!(d > 0.0f)) d = std::max(1.0f, std::fabs(ymax));  // a flat range still gets a band
  auto& s = Plot_State;
  const float band = 0.14f * d;
  s.PrfLoaded = true;
  s.TickBand = band;
  s.DiffBase = ymin - band;
  s.PrfPhases = 1;
  s.TickStep = band / 28.0f;
  s.TickLower[0] = band - 17.0f * band / 28.0f;
  s.TickUpper[0] = band - 10.0f * band / 28.0f;
  s.PrfShowCalc = s.PrfShowDiff = s.PrfShowRefl = true;
  s.ProfilePRFactive = 1;

  auto& rec = Profile_Record(1);
  const auto n = static_cast<std::size_t>(np);
  rec.nphases = 1;
  rec.nref = np;
  rec.refl_phase = std::vector<int>(n, 1);
  rec.refl_pos = std::vector<float>(n, 0.0f);
  rec.refl_code = std::vector<int>(n, 0);
  rec.refl_vk = std::vector<int>(n, 0);
  rec.refl_label = std::vector<std::string>(n);
  for (int k = 1; k <= np; ++k) tlvr::at1(*rec.refl_pos, k) = value(first_peak_parameter(v, k));

  plot_graph2d(1, xmin, xmax, ymin - 0.3f * d, ymax + 0.05f * d);
  s.PrfLoaded = false;
}

// The refined values into the fitting set-up and the table's selected
// entries (codes stay as the set-up has them).
void write_back(Variant v, const std::vector<int>& entries) {
  auto& pl = Peak_Lists;
  const int nbck = Profile_Fit.nbck;
  if (v == Variant::cw) {
    pl.alpha2_ratio = value(1);
    pl.S_L = value(2);
    pl.D_L = value(3);
    for (int g = 0; g < 6; ++g) pl.global_parameters[static_cast<std::size_t>(g)] = value(4 + g);
    pl.fit_range_left.y = value(10);
    pl.fit_range_right.y = value(9 + nbck);
  } else {
    for (int g = 0; g < 6; ++g) pl.global_parameters[static_cast<std::size_t>(g)] = value(1 + g);
    pl.fit_range_left.y = value(7);
    pl.fit_range_right.y = value(6 + nbck);
  }
  for (std::size_t k = 1; k <= entries.size(); ++k) {
    auto& e = pl.fit_peaks[zero_based(entries[k - 1])];
    const int p = first_peak_parameter(v, static_cast<int>(k));
    e.position = value(p);
    if (v == Variant::cw) {
      e.fwhm = value(p + 2);
      // The table holds a height; a FWHM of 0 leaves the integrated
      // intensity rather than an infinite height.
      const float width = pv_integral_factor * value(p + 2);
      e.intensity = width != 0.0f ? value(p + 1) / width : value(p + 1);
      e.eta_shift = value(p + 3);
    } else {
      e.intensity = value(p + 1);
      e.left_half_position = value(p + 2);
      e.half_height = value(p + 3);
      e.fwhm = value(p + 4);
      e.eta_shift = value(p + 5);
    }
  }
}

// The window answers while the fit works: once per pass over the points the
// waiting messages are taken, a repaint request served by the saved picture
// and its markers and a new size of the main window by a new picture; the
// others (commands, clicks, a close request) are dropped, as the busy cursor
// tells the user.
void serve_window() {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessagePeek(kind, m);
    if (kind == 0) return;
    if (kind == gk::Expose) Plot_Refresh_Markers();
    if (kind == gk::Resize && m.win == gk::MainWindow) Plot_Repaint();
  }
}

void run(Variant v, const std::string& file_name, Powder_Pattern_Type& pattern, int& error_flag) {
  error_flag = 0;
  auto& s = Profile_Fit;
  auto& pl = Peak_Lists;
  if (v == Variant::tof && s.d2tof == 0.0f) {
    show_error_box("The d to TOF coefficient is zero!");
    error_flag = 1;
    return;
  }

  // Start: controls, peaks, background points, stem, parameter count.
  s.controls.reached = false;
  s.controls.corrmax = 50;
  float chi2 = 0.0f;
  const std::vector<int> entries = selected_entries();
  const int np = static_cast<int>(entries.size());
  s.npeaks = np;
  if (s.nbck < 2) s.nbck = 2;
  if (static_cast<int>(s.bkg_x.size()) < s.nbck) s.bkg_x.resize(static_cast<std::size_t>(s.nbck), 0.0f);
  const float xmin = pl.fit_range_left.x, xmax = pl.fit_range_right.x;
  s.bkg_x[0] = xmin;
  s.bkg_x[1] = xmax;
  const std::string stem = Fit_Output_Stem(file_name);
  const int npar = v == Variant::cw ? CW_Parameter_Count(s.nbck, np) : TOF_Parameter_Count(s.nbck, np);
  s.params.np = std::min(npar, lsq::max_fit_parameters);
  int nrefined = 0;
  for (int j = 1; j <= s.params.np; ++j)
    if (code(j) != 0) ++nrefined;
  s.controls.npvar = nrefined;
  if (v == Variant::cw) {
    // The asymmetry switches hold for the whole run, also when S_L or D_L
    // are refined.
    s.asymmetric = value(2) + value(3) >= 1e-5f;
    s.half_sum = value(3) <= 1e-5f;
    if (s.half_sum) value(3) = 0.0f;
  }

  // The listing and its header.
  const std::string listing = stem + "_pf.out";
  int unit = -1;
  tlvr::string_utilities::get_logunit(unit);
  if (unit < 0 || fio::open_unit(unit, listing, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    show_error_box("Unable to write the file " + listing);
    error_flag = 1;
    return;
  }
  if (v == Variant::cw)
    header_cw(unit, pattern, xmin, xmax, np, nrefined);
  else
    header_tof(unit, pattern, xmin, xmax, np, nrefined);

  const int n = points_inside(pattern, xmin, xmax);
  if (n == 0) {
    fio::close_unit(unit);
    show_error_box("No point of the profile lies inside the fitting range!");
    error_flag = 1;
    return;
  }
  Fit_Points f;
  try {
    const auto size = static_cast<std::size_t>(n);
    f.x.resize(size);
    f.y.resize(size);
    f.w.resize(size);
    f.yc.resize(size);
  } catch (const std::bad_alloc&) {
    fio::close_unit(unit);
    show_error_box(v == Variant::cw ? "Error allocating Space for Fitting Procedure!"
                                    : "Error allocating Space for TOF Fitting Procedure!");
    error_flag = 1;
    return;
  }
  copy_points(pattern, xmin, xmax, f);

  // The fit, again from the values reached for as long as the user wants it
  // to go on.
  auto* const profile_model = v == Variant::cw ? &CW_Profile_Model : &TOF_Profile_Model;
  const lsq::Curve_Model model = [profile_model](int i, float x, float& y, std::span<const float> a,
                                                 std::optional<std::span<float>> d) {
    if (i == 1) serve_window();
    profile_model(i, x, y, a, d);
  };
  // The constant-wavelength fit keeps every mixing within 0 to 1.
  const lsq::Step_Limit limit = v == Variant::cw ? lsq::Step_Limit(CW_Limit_Mixing_Shifts) : lsq::Step_Limit();
  gk::WCursorShape(gk::CursorBusy);
  lsq::marquardt_fit_v1(model, f.x, f.y, f.w, f.yc, n, s.controls, s.params, unit, chi2, nullptr, limit);
  while (!s.controls.reached) {
    gk::WCursorShape(gk::CursorArrow);
    tlvr::message_boxes::ask_yes_no_box(not_converged_question);
    if (tlvr::message_boxes::last_box_button != 1) break;
    gk::WCursorShape(gk::CursorBusy);
    lsq::marquardt_fit_v1(model, f.x, f.y, f.w, f.yc, n, s.controls, s.params, unit, chi2, nullptr, limit);
  }
  gk::WCursorShape(gk::CursorArrow);
  // The deviations of the final list are those of the weights alone: scaled
  // by sqrt(Chi2) they hold the misfit too, and the listing gives them so.
  lsq::scale_deviations(s.params, chi2, unit, true);
  fio::close_unit(unit);

  // The curve and the per-peak widths at the values written back: the last
  // evaluation of a fit that stopped on a rejected trial is not at them.
  const std::vector<float> a = refined_values();
  for (int i = 1; i <= n; ++i) profile_model(i, tlvr::at1(f.x, i), tlvr::at1(f.yc, i), a, std::nullopt);

  if (v == Variant::cw && s.write_resolution && np > 0) write_resolution_table(stem + "_pf.IRF", np);
  put_calculated(pattern, xmin, xmax, f.yc);
  draw_fit(v, xmin, xmax, f, np);
  write_back(v, entries);
}

}  // namespace

std::string Fit_Output_Stem(std::string_view file_name) {
  const std::string name(trimmed(file_name));
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

void CW_Profile_Fit(const std::string& file_name, Powder_Pattern_Type& pattern, int& error_flag) {
  run(Variant::cw, file_name, pattern, error_flag);
}

void TOF_Profile_Fit(const std::string& file_name, Powder_Pattern_Type& pattern, int& error_flag) {
  run(Variant::tof, file_name, pattern, error_flag);
}

}  // namespace vantor2006
