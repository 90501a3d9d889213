// The result files and result windows of the profile fitting.
//
// A job collects the blocks it adds to the files that gather one block per
// job (REF, IRF, IPC, RST) and appends each whole at the end of the job:
// nothing already in a file is removed, a repeated job adds a complete block
// of its own, and a write that fails is told in a box naming the file. The
// refined input (_PF.new) and the profile tables (_PF.xrf, _TOF.prf) are
// replaced, each written in one go.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The suffixes of a job's result files after its stem, the names its result
// window lists (a file system that tells case apart finds them so).
inline constexpr std::string_view listing_suffix = "_PF.out";
inline constexpr std::string_view refined_parameters_suffix = "_PF.ref";
inline constexpr std::string_view profile_table_suffix = "_PF.xrf";
inline constexpr std::string_view refined_input_suffix = "_PF.new";
inline constexpr std::string_view tof_profile_suffix = "_TOF.prf";
// The stem of the running job's files without its folder, as its result
// window lists them.
std::string listed_stem();
// A result file of the stem to read: the name a job writes, or, when only
// that one exists, the name of an older job's file (its suffix upper-cased).
std::string result_file_to_read(const std::string& stem, std::string_view suffix);

// The appended files of the running job and what it adds to them.
struct Fit_Result_Files {
  std::string code;  // the stem the files are named from
  std::string ref_name, irf_name, ipc_name, rst_name, out_name;
  bool ref_open = false, irf_open = false, ipc_open = false, rst_open = false;
  std::string ref, irf, ipc, rst;  // records added by this job
  // A result not to be trusted ("! not converged", "! not physical") ends
  // each of its per-peak records in the refined-parameters file and the
  // results table; blank for a trusted one.
  std::string flag;
  // The job fitted its points and wrote its results (a fit whose Chi2
  // vanishes writes none), and every file of the job written so far was
  // written whole (a write that fails clears it).
  bool fitted = false;
  bool written = true;
};
inline Fit_Result_Files quendo_files;

// A record's end: the flag after two blanks; nothing for a trusted result.
std::string flagged(const std::string& flag);

// The name up to (not including) its last "." in the file-name part; the
// whole name when it has none.
std::string name_stem(const std::string& name);
// One record added to a block.
void add_record(std::string& block, const std::string& line);
// Appends a block to its file (created when missing); false with the box
// "! Error writing the <name> file !" when it cannot be written.
bool append_block(const std::string& name, const std::string& block);
// Appends the open blocks of the job to their files and closes them; a
// block that cannot be appended clears the job's `written`.
void close_result_files();

// Refined input and profile table of a constant-wavelength fit; `data`,
// when not blank, is the file of the fitted pattern that the refined input
// names in a comment below its title (see refined_input_instrument).
void cwl_output_files(int n, std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                      int inst, float chi2, const std::string& data = {});
// The instrument code a refined input file gives its data, so that it reads
// the same points again: the code of the data's own format; for a format
// no code selects (bank, CPI, PANalytical, ISIS, Rigaku and SPC files, the
// multiscans and the multidetector files), the pattern p fitted is written
// beside the job's other files as x, y, sigma columns (the layout of format
// 1, code 10), every value as it reads back and each sigma the one the fit
// weighted its point with, as stem + "_PF.xys", and code 10 is given with
// that name in `data`. The job's own code (`inst`) when that file cannot be
// written (the box said why; the job's `written` is cleared).
int refined_input_instrument(int p, int format, int inst, std::string& data);
// The comment line of a refined input file that names that file of the
// fitted points ("! Data file: <name> (x, y, sigma: format 1)" and its line
// end); empty when `data` is blank.
std::string data_file_comment(const std::string& data);
// The same of a time-of-flight fit.
void tof_output_files(int n, std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc);

// The result windows: the report of the job, with the per-peak records of
// the appended files.
void cwl_xrf_output_window(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w);
void tof_xrf_output_window(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w);

// What no peak can have among the refined values of a constant-wavelength
// job, one line a problem naming its peak: a position outside the fitted
// range, an intensity that is not positive, a FWHM that is not positive or
// wider than the range, a mixing eta outside 0 to 1, a value that is not a
// number. Empty when every peak is physical.
std::vector<std::string> cwl_unphysical_peaks();

// The agreement factors of a fit: Rp, Rwp and Rexp in percent.
struct Agreement_Factors {
  double rp = 0, rwp = 0, rexp = 0;
};
Agreement_Factors agreement_factors(int n, std::span<const float> yobs, std::span<const float> ycalc,
                                    std::span<const float> w, int refined);

}  // namespace vantor
