// The time-of-flight fit driver.
#include <algorithm>
#include <new>

#include "command_dispatcher.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "fit_drivers.h"
#include "fit_results.h"
#include "fit_plots.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
namespace lsq = tlvr::optimization_lsq;
using detail::log_line;
using tlvr::at1;

// Shared by listing(), the range lines and scale_deviations(), so their text ends up in one
// listing, in call order.
constexpr int listing_unit = 7;

void listing(const std::string& format, auto&&... items) {
  fio::write_formatted(listing_unit, format, items...);
}

// Writes one table to either the log or the listing; the listing formats are mostly wider and
// carry more decimals. The parameter numbering is 1-based: six global values first, then the
// background values, then six values per peak.
void write_tof_start_values(bool to_log) {
  const Tof_Fit_Data& f = tof_fit;
  auto put = [&](const std::string& format, auto&&... items) {
    if (to_log)
      log_line(fio::fmt(format, items...));
    else
      listing(format, items...);
  };
  put("(/,A)", to_log ? " => Global parameters        Flag" : " => Global parameters          Flag");
  static const char* labels[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                  " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int i = 1; i <= 6; ++i) put(to_log ? "(A,F12.4,I3)" : "(A,F14.6,I3)", labels[i - 1], f.value(i), f.flag(i));
  put("(/,A)", " => Background parameters");
  put("(A)", "      Scatt. Variable     Background  Flag");
  // Background values follow the six globals, so background point 1 is parameter 7 and point 3 is
  // parameter 9.
  for (int i = 1; i <= f.Nbac; ++i) put("(2F18.4,I4)", f.bg_pos(i), f.value(6 + i), f.flag(6 + i));
  put("(/,A,/)", "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  for (int k = 1; k <= f.Npeak; ++k) {
    const int j = f.peak_index(k);
    std::vector<float> v;
    std::vector<int> c;
    // Values and flags are gathered separately because the format prints all six values of a peak
    // first and then its six flags.
    for (int m = 0; m < 6; ++m) v.push_back(f.value(j + m)), c.push_back(f.flag(j + m));
    put(to_log ? "(F14.4,F14.2,4F14.5,5X,6I2)" : "(F14.6,F14.2,4F14.6,5X,6I2)", v, c);
  }
}

}  // namespace

// Returns 0 on every path, so the return value does not tell a fit from an early exit. outcome is
// set here only when no_fit() holds, and is otherwise left alone or handed to the final plot; the
// caller has to initialise it.
int tof_profile_fitting(int& outcome) {
  Tof_Fit_Data& f = tof_fit;
  lsq::Fit_Controls_Type& c = f.tof_controls;
  c.reached = false;
  const int p0 = detail::fitted_pattern();
  if (trimmed(vp.fit_file_name).empty() && p0 >= 1) vp.fit_file_name = vp.data_file(p0).path;
  const std::string file = trimmed(vp.fit_file_name);
  std::string code = name_stem(file);
  // A stem equal to the whole name counts as no stem; ref_name and out_name then consist of their
  // suffixes alone.
  if (code == file) code.clear();

  f.Npeak = std::clamp(vp.npeak, 0, tof_max_peaks);
  Fit_Result_Files& r = quendo_files;
  // r refers to the global quendo_files, so this reset clears what an earlier run left there,
  // including fitted and flag.
  r = Fit_Result_Files{};
  r.code = code;
  r.ref_name = code + std::string(refined_parameters_suffix);
  r.out_name = code + std::string(listing_suffix);
  r.ref_open = true;

  // Has to exist before the first listing() call and outlive the last finish(), which takes the
  // collected text from it.
  fio::Unit_Redirect out(listing_unit);
  std::string title;
  if (vp.fit_from_pik) {
    title = trimmed(vp.fichier_reduit);
  } else {
    const int p = detail::fitted_pattern();
    title = p >= 1 ? trimmed(vp.data_file(p).path) : file;
  }
  const char* program = "                  --- PROGRAM: QUENDO_TOF ---";
  for (const char* l : {" ", " ", "            ------------------------------------ ", program,
                        "                (version 0.1 January 2003) ", "            ------------------------------------ "})
    listing("(A)", l);
  listing("(/,A,A)", " => TITLE: ", title);
  listing("(/,A)", " => TOF range, peaks and cycles read ");
  auto range_lines = [&](auto&& put) {
    put(fio::fmt("(A,F14.3)", " => TOF(init)       : ", f.TOF_init));
    put(fio::fmt("(A,F14.3)", " => TOF(fin )       : ", f.TOF_fin));
    put(fio::fmt("(A,I5)", " => Number of peaks : ", f.Npeak));
    put(fio::fmt("(A,I5)", " => Number of background points : ", f.Nbac));
    put(fio::fmt("(A,I5)", " => Number of cycles: ", f.Ncyc));
  };
  range_lines([](const std::string& l) { fio::write_record(listing_unit, l); });
  if (vp.log_file) {
    log_line(" ");
    log_line(" ");
    const std::string log_program = std::string(19, ' ') + "--- PROGRAM: QUENDO_TOF ---";
    for (const std::string& l : {std::string("            ------------------------------------ "), log_program,
                                 std::string("                 (version 0.1 January 2003) "),
                                 std::string("            ------------------------------------ ")})
      log_line(l);
    log_line(" => TITLE: " + title);
    log_line(" => TOF range, peaks and cycles read ");
    range_lines([](const std::string& l) { log_line(l); });
  }
  if (vp.quendo_window == 0 || !rw::window_exists(vp.quendo_window))
    vp.quendo_window = detail::fitting_window("L.S. refinement of T.O.F. data:", 0.05f, 0.05f, 0.45f, 0.35f);
  detail::window_line(vp.quendo_window, " TITLE: " + title);
  detail::window_line(vp.quendo_window, "");

  // Six globals, the background values and six per peak: 4 background points and 3 peaks give 4 +
  // 6 + 18 = 28, capped at the array limit.
  const int npar = std::min(f.Nbac + 6 + 6 * f.Npeak, lsq::max_fit_parameters);
  f.tof_params.np = npar;
  // A zero or negative Ncyc leaves the cycle count already held in the controls.
  if (f.Ncyc > 0) c.icyc = f.Ncyc;
  // The controls persist in tof_fit between runs, so the count restarts from zero; each parameter
  // with a nonzero flag adds one.
  c.npvar = 0;
  for (int j = 1; j <= npar; ++j)
    if (f.flag(j) != 0) ++c.npvar;
  write_tof_start_values(false);
  tof_diffraction::set_nampar(f.Nbac, f.Npeak);
  listing("(/,A,I4,/)", " => Total number of refined parameters: ", c.npvar);
  if (vp.log_file) {
    write_tof_start_values(true);
    log_line(fio::fmt("(A,I4)", " => Total number of refined parameters: ", c.npvar));
  }
  // Every exit from here on must call this once, or the listing is not written and the result
  // files stay open. A failed write clears r.written, but the files are closed all the same.
  auto finish = [&] {
    if (!write_output_file(r.out_name, out.output())) r.written = false;
    close_result_files();
  };

  if (!vp.fit_from_pik) detail::name_data_file(code, false);
  if (!detail::establish_pattern(false)) {
    finish();
    return 0;
  }
  // Looked up afresh because establish_pattern() has run since the earlier lookups.
  const int p = detail::fitted_pattern();
  std::string short_name, directory;
  get_name_directory(trimmed(vp.fit_file_name), short_name, directory);
  if (!vp.fit_from_pik) {
    vp.fichier_reduit = short_name;
    vp.data_directory = directory;
  }
  Fit_Points& pts = fit_points;
  pts = Fit_Points{};
  // No pattern ends the run quietly, while a failed selection for a valid pattern is reported as
  // an allocation failure. Both still write the listing.
  if (p < 1 || !detail::select_points(p, f.TOF_init, f.TOF_fin, false, pts)) {
    if (p >= 1) detail::allocation_failure();
    finish();
    return 0;
  }
  // Pins the first and last background points to the ends of the fitted range. With a single point
  // both assignments hit index 1, and TOF_fin stays.
  if (f.Nbac >= 1) {
    f.bg_pos(1) = f.TOF_init;
    f.bg_pos(std::min(f.Nbac, tof_max_background)) = f.TOF_fin;
  }
  // Separate curves per peak are kept for at most 15 peaks; with 16, pts.curves stays as the reset
  // above left it. Zero peaks still get one column.
  if (f.Npeak <= 15) {
    try {
      pts.curves.allocate(pts.n, std::max(f.Npeak, 1));
    } catch (const std::bad_alloc&) {
      detail::allocation_failure();
      finish();
      return 0;
    }
  }
  // The driver receives the summed model to refine and a callback that fills pts.curves from the
  // selected points.
  const float chi2 = detail::fit_until_answered(
      tof_diffraction::sum_jorgensen_vondreele_peaks,
      [&] { tof_diffraction::tof_sub_profile_jorgensen_vondreele(pts.n, pts.x, f.Npeak, pts.curves); }, c,
      f.tof_params, f.Npeak, pts);
  // Writes to the listing unit too, so it must come before finish() collects the text.
  lsq::scale_deviations(f.tof_params, chi2, listing_unit);
  quendo_files.flag = detail::untrusted_result("Vantor message: Profile fitting ", c.reached, {},
                                               !vp.run_Vantor_by_command_line);
  if (c.reached) detail::convergence_reached("Vantor message: Profile fitting ", !vp.run_Vantor_by_command_line,
                                             f.TOF_init, f.TOF_fin);
  // Leaves r.fitted false and skips the output files and result window, yet the listing is still
  // saved.
  if (detail::no_fit(chi2, c.reached, pts, c.npvar)) {
    outcome = 1;
    finish();
    return 0;
  }
  r.fitted = true;
  tof_output_files(pts.n, pts.x, pts.y, pts.yc);
  tof_xrf_output_window(chi2, pts.n, pts.y, pts.yc, pts.w);
  finish();
  // Runs after finish(), so the listing is already written and the result files closed when the
  // plot appears. Skipped when Cont is 1, for input from a pik file and during automatic peak
  // search.
  if (f.Cont != 1 && !vp.fit_from_pik && !vp.auto_peak_search) tof_fit_final_plot(pts.x, pts.y, pts.yc, pts.n, outcome);
  return 0;
}

}  // namespace vantor
