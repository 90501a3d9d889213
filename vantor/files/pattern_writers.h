// The pattern writers: the selected pattern as an XY file inside limits, as
// an engine free-format INSTRM = 0 file resampled on a constant step, and the
// scans of a multiscan as INSTRM = 10 files with their buffer list. Every
// written file goes through write_output_file, which keeps an existing file
// of that name intact when the new one cannot be written.
#pragma once

#include <string>

namespace vantor {

// Writes the text as the file `name` (its full path): first beside it as
// name + ".part", then moved over it. A file that cannot be opened shows
// "! Error opening the <name> file !", a write that fails "! Error writing
// the <name> file !" (caption "Vantor message:", logged when the log is on)
// and removes the partial file; false then, and any earlier file of that
// name is left as it was.
bool write_output_file(const std::string& name, const std::string& text);

// The edit descriptor of Y for the multiplier coef: "F18.8" below 1 and
// above 1.0e8, otherwise F(18 - N).(8 - N) with N the whole part of
// log10(coef).
std::string get_yformat(float coef);

// Menu 121 (empty texts, 1.0), the batch SAVE_AS_XY ("CMD", "", 1.0) and the
// batch SUBSTRACT ("CMD", "SUBSTRACT", its multiplier). False when a file
// should have been written and was not.
bool save_as_xy_file(const std::string& mode = {}, const std::string& action = {}, double coef = 1.0);
// Menu 122 (any mode) or the batch SAVE_AS_INSTRM_0 ("CMD"). A pattern that
// gives no grid (fewer than 2 points, or 12 in the batch; x values that run
// downward, as d values do; more points than the store holds) is refused:
// "! Problem with THmin, step & THmax: <why>: nothing written to <name> !".
bool save_as_instrm_0_file(const std::string& mode = {});
// The batch's INSTRM = 0 file: the part of current_file_name before its
// last "." and "_INSTRM0.dat"; and why the shown pattern gives none (empty
// when it gives one), in the words of the refusal above.
std::string instrm_0_name();
std::string instrm_0_problem();
// Menu 123.
bool save_as_single_scans();

// Menu 117: the pattern as a sup file (X, Y and the sigmas when the store
// keeps one column per pattern).
bool save_as_sup_file(int pattern);
// Menu 119: chosen X and Y columns side by side by point number (.XYN).
bool save_as_multi_file();
// Menu 120: one X column and a Y (and sigma) column per chosen pattern,
// tab-separated, the file the XYY reader loads (.XYY).
bool save_as_xyy_file();

// The point lists, appended to the chosen file: the peak-search results
// (.APS, or .PRN when save_as_PRN is set), the background points (.BGR) and
// the picked points (.PIC) with d, Q and sin(theta)/lambda. The background
// and picked-point writers do nothing unless their selection is active.
bool save_peak_search_results();
bool save_background_points();
bool save_selected_points();

// The starting state of a peak-profile fit kept as "old_quendo_CWL.pik"
// or "old_quendo_TOF.pik" in the working directory (rewritten each time).
void save_as_quendo_cwl_file();
void save_as_quendo_tof_file();
// The FWHM of a peak at 2theta by the Caglioti law and Z/cos(theta).
float calcul_fwhm(float u, float v, float w, float z, float two_theta);

// One point of an X, Y, sigma file (1X,F10.4,2F15.5), each value with the
// digits it needs to read back as itself (up to seventeen significant
// digits), widened where it would not fit.
std::string xy_sigma_line(double x, double y, double sigma);

// The file name cut before its last "." (empty when it holds none).
std::string stem_before_last_dot(const std::string& name);

}  // namespace vantor
