// The fit drivers of the profile fitting: one constant-wavelength or
// time-of-flight job on the fit data, from the result files and the listing
// through the library's Marquardt least squares to the result writers, the
// result window and the fit plot.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_optimization_lsq.h"
#include "vantor_params.h"

namespace vantor {

// The points of a job: x ascending (constant wavelength) or as stored
// (time of flight), observed, weights, calculated; the per-peak curves when
// there are at most 15 peaks.
struct Fit_Points {
  std::vector<float> x, y, w, yc;
  Array2<float> curves;
  int n = 0;
};

// One constant-wavelength job; outcome becomes 1 when the least squares
// fitted nothing (detail::no_fit: no results are written). Returns 0.
int cwl_profile_fitting(int& outcome);
// One time-of-flight job, failed the same way. Returns 0.
int tof_profile_fitting(int& outcome);

// The points of the last job (for the result tests and the plots).
inline Fit_Points fit_points;

namespace detail {
// A line of the log when the log is on.
void log_line(const std::string& text);
// The points of pattern p inside [lo, hi] (exchanged when reversed), in
// ascending x when `sort`, else in their stored order; lo and hi become the
// first and last x taken. False when the arrays cannot be had.
bool select_points(int p, float& lo, float& hi, bool sort, Fit_Points& pts);
// The box and log lines of arrays that cannot be had.
void allocation_failure();
// The pattern the fit works on: the current one, else the first.
int fitted_pattern();
// Names the data file of the fit (fit_file_name, fit_file_format): with a
// fit profile on display from lines 2 and 3 of code + "_PF.xrf", else from
// the shown pattern's record unless (with `pending`) a file chosen in the
// file dialog waits. `pending` marks the constant-wavelength fit, for which
// a pattern converted from a raw file names that raw file and its format.
void name_data_file(const std::string& code, bool pending);
// The pattern the fit works on. One its reader marked as not to be read
// again is copied into pattern 1 with sigma sqrt(y) (1 where that is at
// most 1.0e-5) and becomes the only pattern; otherwise the data file is
// read when no pattern is loaded or, with `pending`, when a file chosen in
// the file dialog waits (the mark is cleared); else the loaded pattern is
// kept. False when none can be had.
bool establish_pattern(bool pending);
// Sigma of point i of pattern p: the pattern's own, else sqrt(y) (1 where
// y is at most 1.0e-5).
float point_sigma(int i, int p);
// The cycle text of the least squares, line by line up to the first empty
// one, into a text window.
void write_cycle_text(int window, const std::vector<std::string>& lines);
// A scrolling text window of the fitting procedure with its drags sent to
// the drag handler.
int fitting_window(const std::string& title, float x, float y, float width, float height);
void window_line(int window, const std::string& text);
// The least squares on the points, asking "Continue ?" until convergence or
// No; the per-peak curves after each run (at most 15 peaks); `limit` keeps
// every trial where the model holds. The final Chi2.
float fit_until_answered(const tlvr::optimization_lsq::Curve_Model& model, const std::function<void()>& curves,
                         tlvr::optimization_lsq::Fit_Controls_Type& c,
                         tlvr::optimization_lsq::Fit_Parameters_Type& params, int npeak, Fit_Points& pts,
                         const tlvr::optimization_lsq::Step_Limit& limit = {});
// Whether the least squares fitted nothing: a fit that ran no cycle leaves
// its Chi2 at 0, which an exact profile (a simulated one, an engine's
// calculated pattern) comes to as well. A fit that converged has fitted,
// whatever its Chi2; one that did not is taken as none when its Chi2 is not
// a number, or below 1.0e-6 of the Chi2 of the data themselves (sum of
// w y^2 over the degrees of freedom), a part that depends on the data's
// scale, not on an absolute value.
bool no_fit(float chi2, bool reached, const Fit_Points& pts, int free_parameters);
// A converged fit: its box (when `box`), the log lines, the fitted range
// [lo, hi] among the excluded regions (none past the last place, none in the
// mouse mode of the fitting), and the excluded regions shown.
void convergence_reached(const std::string& title, bool box, float lo, float hi);
// A result that is not to be trusted, told in a box titled `title` (not in a
// batch run) and in the log: a fit that did not converge, or one that did
// with values no peak can have (`problems`, one line each). The flag the
// result's records carry: "! not converged", "! not physical", or blank for
// a converged fit with no problem.
std::string untrusted_result(const std::string& title, bool reached, const std::vector<std::string>& problems,
                             bool box);
}  // namespace detail

}  // namespace vantor
