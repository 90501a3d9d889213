// The result files and the result window of a time-of-flight fit.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "pattern_writers.h"
#include "small_routines.h"
#include "tch_width_split.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "tof_peak_model.h"
#include "vantor_params.h"
#include "fit_drivers.h"
#include "fit_input_file.h"
#include "fit_results.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
namespace td = tof_diffraction;
using tlvr::at1;

// Reports a time-of-flight fit from the values held in tof_fit. One function writes the refined
// input file and a tab-separated profile; the other fills the result window and adds the peak
// table to the record in quendo_files.ref. Both take the parameter text from parameter_blocks, so
// file and window show the same numbers, and tof_fit must hold the final values before either is
// called. The window function also splits the peak widths through the shared tch state,
// overwriting what it held.
constexpr double pi = 3.14159265358979;

// The order is that of parameters 1 to 6 in tof_fit, since parameter_blocks pairs entry i - 1 with
// parameter i.
const char* tof_comments[6] = {" <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ", " <= Sig-2        &   ''   ",
                               " <= Sig-1        &   ''   ", " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "};

// Gives 0 when no pattern is loaded or Npat lies beyond the table, so data_file is not indexed out
// of range.
int last_pattern_format() { return vp.Npat >= 1 && vp.Npat <= vp.data_file.size() ? vp.data_file(vp.Npat).format : 0; }

// The global, background and reflection blocks of the refined input, shared
// with the result window.
std::vector<std::string> parameter_blocks() {
  const Tof_Fit_Data& f = tof_fit;
  std::vector<std::string> l;
  l.push_back("!  Global Profile Parameters:");
  for (int i = 1; i <= 6; ++i) l.push_back(fio::fmt_readable("(F14.4,4X,I2,5X,A)", f.value(i), f.flag(i), tof_comments[i - 1]));
  l.push_back("!  Background Parameters:");
  l.push_back("!       TOF        Background   Flag ");
  // Background heights follow the six globals, so point i is parameter 6 + i; its TOF is not a
  // parameter and comes from background_pos.
  for (int i = 1; i <= f.Nbac; ++i) l.push_back(fio::fmt_readable("(2F14.4,I6)", f.bg_pos(i), f.value(6 + i), f.flag(6 + i)));
  l.push_back("!  Reflection Parameters:");
  l.push_back("!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags");
  for (int k = 1; k <= f.Npeak; ++k) {
    // Each peak owns six consecutive parameters. With Nbac = 2, peak 1 starts at 9 and peak 2 at
    // 15.
    const int j = f.peak_index(k);
    std::vector<float> v;
    std::vector<int> c;
    for (int m = 0; m < 6; ++m) v.push_back(f.value(j + m)), c.push_back(f.flag(j + m));
    l.push_back(fio::fmt_readable("(6F14.4,2X,6I2)", v, c));
  }
  return l;
}

// Writes to the window whose handle is in vp.quendo_text_window, so that handle has to be set
// before the first call.
void show(const std::string& text) { detail::window_line(vp.quendo_text_window, trimmed(text)); }

}  // namespace

void tof_output_files(int n, std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc) {
  const Tof_Fit_Data& f = tof_fit;
  // Cut to the shortest span, so that at1 stays inside all three.
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(yobs.size()), static_cast<int>(ycalc.size())});
  const std::string stem = quendo_files.code;
  // The instrument code that reads the same points again: that of the last
  // pattern's format, or, for a format no code selects, that of the file of
  // the fitted points written beside the job's files, which it names.
  std::string data;
  const int inst = refined_input_instrument(detail::fitted_pattern(), last_pattern_format(), f.Inst, data);
  std::ostringstream o;
  o << "TITLE: " << trimmed(vp.fichier_reduit) << "\n";
  o << data_file_comment(data);
  o << "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n";
  // Jobt is written as 1 and Constr as 0 whatever tof_fit holds. Percent comes from tof_controls
  // and is rounded to a whole number for its I6 field: 12.5 becomes 13.
  o << fio::fmt_readable("(2F15.4,11I6)", f.TOF_init, f.TOF_fin, f.Nbac, f.Npeak, f.Ncyc, inst, 1, f.Cont,
                f.Weight, f.Corr, 0, static_cast<int>(std::lround(f.tof_controls.percent)))
    << "\n";
  o << fio::fmt_readable("(F14.6,A)", f.d_to_tof, "  <=  d to T.O.F. coefficient") << "\n";
  for (const std::string& l : parameter_blocks()) o << l << "\n";
  write_output_file(stem + std::string(refined_input_suffix), o.str());

  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int i = 1; i <= n; ++i) ymin = std::min(ymin, at1(yobs, i)), ymax = std::max(ymax, at1(yobs, i));
  // Places the difference curve below the data: its zero line lies a fifth of the observed range
  // under the lowest point, and the reflection marks a tenth under it. With yobs from 200 to 1200,
  // off is 0 and posr is 100.
  const float range = ymax - ymin, off = ymin - 0.2f * range;
  const int posr = static_cast<int>(std::trunc(ymin - 0.1f * range));
  // Larger intensities get fewer decimals so that the numbers still fit eight characters: a
  // maximum of 1200 selects f8.2 and prints as 1200.00.
  const int decimals = ymax < 100.0f ? 4 : ymax < 1000.0f ? 3 : ymax < 10000.0f ? 2 : ymax < 100000.0f ? 1 : 0;
  const std::string f8 = "f8." + std::to_string(decimals);
  const std::string first = "(f12.4,4(a," + f8 + "),a,f12.4,a,i8,a,3i3,a,i3)";
  const std::string second = "(f12.4,4(a," + f8 + "))";
  const std::string tab = "\t";
  std::ostringstream t;
  t << "TITLE: " << trimmed(vp.fichier_reduit) << "\n";
  t << fio::fmt("(I3,I7,5F12.5,I5)", 1, n, 1.0f, 1.0f, 0.0f, f.d_to_tof, 0.0f, 1) << "\n";
  t << fio::fmt("(3I5)", f.Npeak, 0, 0) << "\n";
  t << " T.O.F." << tab << "Yobs" << tab << "Ycal" << tab << "Yobs-Ycal" << tab << "Backg" << tab << "Bragg" << tab
    << "Posr" << tab << "(hkl)" << tab << "K\n";
  for (int i = 1; i <= n; ++i) {
    const float xi = at1(x, i), yo = at1(yobs, i), yc = at1(ycalc, i);
    // The peak list shares the rows of the points: row i also carries the position of peak i,
    // which has nothing to do with the x of that row. With three peaks, rows 1 to 3 use the long
    // format and the others stop after the background.
    if (i <= f.Npeak)
      t << fio::fmt(first, xi, tab, yo, tab, yc, tab, yo - yc + off, tab, td::backa_tof(xi), tab,
                    f.value(f.peak_index(i)), tab, posr, tab + "(", 0, 0, 0, ")" + tab, 0)
        << "\n";
    else
      t << fio::fmt(second, xi, tab, yo, tab, yc, tab, yo - yc + off, tab, td::backa_tof(xi)) << "\n";
  }
  write_output_file(stem + std::string(tof_profile_suffix), t.str());
}

// Must run with the refined values and their deviations in tof_fit. chi2 is printed as handed in,
// while the other agreement factors are computed here from the spans.
void tof_xrf_output_window(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w) {
  const Tof_Fit_Data& f = tof_fit;
  const auto& spv = f.tof_params.spv;
  // Standard deviation of parameter i, or 0 when the index lies outside the stored list.
  auto sp = [&](int i) { return i >= 1 && i <= static_cast<int>(spv.size()) ? at1(spv, i) : 0.0f; };
  Fit_Result_Files& r = quendo_files;
  const std::string file = trimmed(vp.fit_file_name);
  // A window still open from an earlier fit is reused and keeps its text; a new one is made only
  // when there is none.
  if (vp.quendo_text_window == 0 || !rw::window_exists(vp.quendo_text_window))
    vp.quendo_text_window =
        detail::fitting_window("Time of flight data profile refinement: ", 0.5f, 0.05f, 0.45f, 0.35f);
  const int p = detail::fitted_pattern();
  const std::string pattern_name = p >= 1 ? vp.data_file(p).name : std::string();
  add_record(r.ref, "");
  if (vp.fit_from_pik) {
    add_record(r.ref, " => TITLE: " + trimmed(vp.fichier_reduit));
  } else {
    std::string name = pattern_name;
    // The record gets the name at a fixed width of 256 characters, padded or cut; the window shows
    // it trimmed.
    name.resize(256, ' ');
    add_record(r.ref, " => TITLE: " + name);
  }
  if (vp.quendo_again) {
    show("");
    show(std::string(120, '-'));
    show(" Data file            : " + file);
    show("");
  }
  show(" Data file            : " + file);
  if (vp.fit_from_pik) {
    show(" Input parameters file: " + trimmed(vp.file_name(FILE_NAME_PIK)));
    show("");
    show(" => TITLE: " + trimmed(vp.fichier_reduit));
  } else {
    show("");
    show(" => TITLE: " + trimmed(pattern_name));
  }
  show("! TOF(init)    TOF(fin)    No. of Peaks ");
  show(fio::fmt("(2F12.4,I9)", f.TOF_init, f.TOF_fin, f.Npeak));
  show(fio::fmt("(F14.6,A)", f.d_to_tof, "  <=  d to T.O.F. coefficient"));
  for (const std::string& l : parameter_blocks()) show(l);
  const std::string head = "!    TOF-Bragg          d(A)     Intensity      Variance          FWHM"
                           "         Alpha          Beta           Eta         HG**2            HG            HL"
                           "        beta*G        beta*L         beta*";
  show("");
  show(head);
  add_record(r.ref, trimmed(head));
  for (int j = 1; j <= f.Npeak; ++j) {
    const int k = f.peak_index(j);
    // A zero coefficient gives d = 0 instead of a division by zero; the variance is then Sig-0
    // plus the peak's shift.
    const float d = f.d_to_tof != 0.0f ? f.value(k) / f.d_to_tof : 0.0f;
    // The same variance as the peak model uses, written out in powers of d, with the peak's own
    // shift added last.
    const float var = f.value(3) * d * d * d * d + f.value(4) * d * d + f.value(5) + f.value(k + 2);
    // The absolute value matches shape_of in the model, so a negative variance still prints the
    // width that was used for the curve.
    const float fwhm = static_cast<float>(std::sqrt(8.0 * std::log(2.0) * std::fabs(var)));
    const float alpha = f.value(1) + f.value(k + 3), beta = f.value(2) + f.value(k + 4);
    const float eta = f.value(6) + f.value(k + 5);
    // tch_split takes its input from tch.h and tch.eta and leaves its answer in tch.hg and tch.hl,
    // so both inputs must be set anew for each peak.
    tch.h = fwhm;
    tch.eta = eta;
    // A mixing outside 0 to 1 gives the first root search no change of sign; the function then
    // ends here, before this peak's row, the agreement factors and the file list.
    if (!tch_split(false)) return;
    const float hg = tch.hg, hl = tch.hl;
    // Integral breadths from the widths: pi/2 times HL for the Lorentzian part and half of
    // sqrt(pi/ln 2) times HG for the Gaussian. A width of 10 gives 15.708 and 10.645.
    const float beta_l = static_cast<float>(hl * pi / 2.0);
    const float beta_g = static_cast<float>(0.5 * hg * std::sqrt(pi / std::log(2.0)));
    // Breadth of the whole pseudo-Voigt; it becomes the Lorentzian formula at eta = 1 and the
    // Gaussian one at eta = 0.
    const float beta_pv = static_cast<float>(0.5 * pi * fwhm / (eta + std::sqrt(pi * std::log(2.0)) * (1.0 - eta)));
    const std::string values = fio::fmt("(14F14.4)", f.value(k), d, f.value(k + 1), var, fwhm, alpha, beta, eta,
                                        hg * hg, hg, hl, beta_g, beta_l, beta_pv);
    // The 14X skips the d column, so the two deviations stand under the position and the
    // intensity.
    const std::string sigmas = fio::fmt("(F14.4,14X,F14.4)", sp(k), sp(k + 1));
    show(values);
    show(sigmas);
    add_record(r.ref, trimmed(values) + flagged(r.flag));
    add_record(r.ref, trimmed(sigmas));
  }
  const Agreement_Factors af = agreement_factors(n, yobs, ycalc, w, f.tof_controls.npvar);
  show("!");
  show("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ");
  show(fio::fmt("(2F10.1,2X,F10.4,2X,G14.6)", static_cast<float>(af.rp), static_cast<float>(af.rwp),
                static_cast<float>(af.rexp), chi2));
  const std::string stem = listed_stem();
  // Only names a file in the window; it neither writes it nor checks that it exists.
  const auto listed = [&stem](std::string_view suffix, const std::string& what) {
    show("    . " + stem + std::string(suffix) + ":  " + what);
  };
  show("");
  show(" Output files:");
  listed(refined_input_suffix, "input file with refined parameters ");
  listed(listing_suffix, "summary of the fitting procedure");
  listed(refined_parameters_suffix, "refined profile parameters (positions, intensities, H ... )");
  listed(tof_profile_suffix, "calculated and observed profiles");
}

}  // namespace vantor
