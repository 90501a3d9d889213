// The constant-wavelength fit driver, and the pieces both drivers share.
#include "fit_drivers.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "cw_peak_model.h"
#include "cw_simulation.h"
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "mouse_modes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "fit_input_file.h"
#include "fit_results.h"
#include "fit_plots.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
namespace lsq = tlvr::optimization_lsq;
using tlvr::at1;

// Runs one constant-wavelength job on the shared state in cwl_fit, vp, quendo_files and
// fit_points. The driver names the result files and starts the listing, settles which parameters
// are refined, and then either simulates or fits. A fit obtains a pattern, copies the points in
// range with their weights, repeats the least squares until it converges or is given up, judges
// the result and passes it to the writers. The helpers in detail do the separate steps and rely on
// that order, since each uses names, counts or ranges set by the one before.
constexpr int listing_unit = 7;

using detail::allocation_failure;
using detail::log_line;
using detail::select_points;

// Opens the appended files of a constant-wavelength job and writes the heads
// of new ones.
void open_cwl_result_files(const std::string& code) {
  namespace fs = std::filesystem;
  // With an error code, exists does not throw. A failed query reads as false, so the file is
  // treated as new and gets its head.
  std::error_code ec;
  Fit_Result_Files& r = quendo_files;
  // quendo_files is shared between jobs, so the names, flags and records of the previous job are
  // dropped first.
  r = Fit_Result_Files{};
  r.code = code;
  r.ref_name = code + std::string(refined_parameters_suffix);
  r.irf_name = code + "_PF.IRF";
  r.ipc_name = code + "_PF.IPC";
  r.rst_name = code + "_PF.RST";
  r.out_name = code + std::string(listing_suffix);
  r.ref_open = true;
  if (vp.create_IRF_file || cwl_fit.IRF == 1) {
    r.irf_open = true;
    // The head belongs to a new file alone: records of later jobs are appended under the one
    // already there.
    if (!fs::exists(r.irf_name, ec)) {
      add_record(r.irf, "! Resolution function (IRESO=8) : 2theta(deg.)  HG(deg.)   HL(deg.)     S_L    D_L");
      add_record(r.irf, fio::fmt("(5X,I3,A)", cwl_fit.Npeak, "      ! <<== include number of points in the following list"));
    }
  }
  if (vp.create_IPC_file && vp.IRF_known && vp.X_space == 1) {
    r.ipc_open = true;
    vp.IPC_file_exist = fs::exists(r.ipc_name, ec);
  }
  if (vp.X_space == 1) {
    r.rst_open = true;
    if (!fs::exists(r.rst_name, ec)) {
      add_record(r.rst, "! Vantor profile fitting results:");
      add_record(r.rst, "!   data file: " + trimmed(vp.fit_file_name));
      // Without a wavelength no d spacing can be given, so the other head leaves out that column
      // and its rule is 11 characters shorter.
      if (cwl_fit.Lambda1 > 1.0e-6f) {
        add_record(r.rst, fio::fmt("(A,F8.5)", "!    wave (A): ", cwl_fit.Lambda1));
        add_record(r.rst, "!");
        add_record(r.rst, "!   2theta(deg.) sig_2th        d(A)   Intensity     sig_int         FWHM    FWHM_sig         ETA     ETA_sig");
        add_record(r.rst, "!" + std::string(114, '-'));
      } else {
        add_record(r.rst, "!");
        add_record(r.rst, "!   2theta(deg.) sig_2th    Intensity     sig_int         FWHM    FWHM_sig         ETA     ETA_sig");
        add_record(r.rst, "!" + std::string(103, '-'));
      }
    }
  }
}

void listing(const std::string& format, auto&&... items) {
  fio::write_formatted(listing_unit, format, items...);
}

// The current pattern's title line of the listing and the log.
std::string job_title() {
  // A job title comes from fichier_reduit, from the path of the fitted pattern, or, when no
  // pattern has a record yet, from the name of the file about to be read.
  if (vp.fit_from_pik) return trimmed(vp.fichier_reduit);
  const int p = detail::fitted_pattern();
  return p >= 1 && p <= vp.data_file.size() ? trimmed(vp.data_file(p).path) : trimmed(vp.fit_file_name);
}

// Prints the parameters in their storage order: 1 to 3 global, 4 to 9 for the profile, then Nbac
// background values, then four per peak. The labels differ between log and listing, but the values
// come from the same places.
void write_cwl_start_values(bool to_log) {
  const Cwl_Fit_Data& f = cwl_fit;
  // Sends one format and its items to either destination, so that the tables below are written
  // once for both.
  auto put = [&](const std::string& format, auto&&... items) {
    if (to_log)
      log_line(fio::fmt(format, items...));
    else
      listing(format, items...);
  };
  if (!to_log) {
    put("(A,2F14.6)", " => Wave (A)               :", f.Lambda1, f.Lambda2);
    put("(/,A)", " => Global parameters                 Flag");
    const char* first[3] = {" => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:", " => Asymmetry parameter D_L:"};
    for (int i = 1; i <= 3; ++i) put("(A,F14.6,I3)", first[i - 1], f.value(i), f.flag(i));
    put("(/,A)", "      Profile Parameters for Pseudo-Voigt");
  } else {
    put("(A,2F14.6)", " => Wave (A)                :", f.Lambda1, f.Lambda2);
    put("(A)", " => Global parameters                   Flag");
    const char* first[3] = {" => Kalph2/Kalph1 ratio     : ", " => Asymmetry parameter(S_L): ",
                            " => Asymmetry parameter(D_L): "};
    for (int i = 1; i <= 3; ++i) put("(A,F14.6,I3)", first[i - 1], f.value(i), f.flag(i));
    put("(A)", "      Profile Parameters for Pseudo-Voigt");
  }
  put("(A)", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  put("(A)", "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  put(to_log ? "(A)" : "(A,/)", "    ETA  = Eta0 + X * 2T ");
  static const char* listing_labels[6] = {" => Parameter  U           :", " => Parameter  V           :",
                                          " => Parameter  W           :", " => Parameter  Z           :",
                                          " => Parameter Eta0         :", " => Parameter  X           :"};
  static const char* log_labels[6] = {" => Parameter  U        :", " => Parameter  V        :",
                                      " => Parameter  W        :", " => Parameter  Z        :",
                                      " => Parameter Eta0      :", " => Parameter  X        :"};
  // The label index is i - 4: parameter 4 takes label 0 (U) and parameter 9 takes label 5 (X).
  for (int i = 4; i <= 9; ++i)
    put("(A,F14.6,I3)", (to_log ? log_labels : listing_labels)[i - 4], f.value(i), f.flag(i));
  put("(/,A)", " => Background parameters");
  put("(A)", "      Scatt. Variable     Background  Flag");
  // Background values follow the nine fixed parameters, so background point 1 is parameter 10.
  for (int i = 1; i <= f.Nbac; ++i) put("(2F18.4,I4)", f.bg_pos(i), f.value(9 + i), f.flag(9 + i));
  put("(/,A,/)", "      Position      Intensity      D-Gamma         D-Eta          Flags");
  for (int k = 1; k <= f.Npeak; ++k) {
    // j is the first of four consecutive parameters of the peak: position, intensity, width shift
    // and mixing shift.
    const int j = f.peak_index(k);
    put("(F14.6,F14.2,2F14.6,5X,4I3)", f.value(j), f.value(j + 1), f.value(j + 2), f.value(j + 3), f.flag(j),
        f.flag(j + 1), f.flag(j + 2), f.flag(j + 3));
  }
}

}  // namespace

namespace detail {

void log_line(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// The points of the fitted range of pattern p, in ascending x when `sort`.
bool select_points(int p, float& lo, float& hi, bool sort, Fit_Points& pts) {
  // The count is held to the rows of X, so a larger nombre_de_points cannot lead past the store.
  const int npts = std::min(vp.nombre_de_points(p), vp.X.rows());
  std::vector<float> xs(static_cast<std::size_t>(std::max(npts, 0)));
  for (int i = 1; i <= npts; ++i) at1(xs, i) = vp.X(i, p);
  // Holds point numbers counted from 1. The pattern stays as stored; the loops below read it
  // through this order.
  std::vector<int> order;
  if (sort) {
    tlvr::math_general::sort_r(xs, npts, order);
  } else {
    order.resize(xs.size());
    for (int i = 1; i <= npts; ++i) at1(order, i) = i;
  }
  if (lo > hi) std::swap(lo, hi);
  // The fit works in single precision: a point is in the range as its x
  // there is.
  const auto inside = [&](int j) {
    const auto x = static_cast<float>(vp.X(j, p));
    return lo <= x && x <= hi;
  };
  // Counted before copying, so that the four arrays get their exact length in one allocation each.
  int n = 0;
  for (int i = 1; i <= npts; ++i)
    if (inside(at1(order, i))) ++n;
  try {
    pts.x.assign(static_cast<std::size_t>(n), 0.0f);
    pts.y.assign(static_cast<std::size_t>(n), 0.0f);
    pts.w.assign(static_cast<std::size_t>(n), 0.0f);
    pts.yc.assign(static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    // pts.n is not set on this path, so the caller has to drop the points. lo and hi may already
    // have been exchanged.
    return false;
  }
  int k = 0;
  for (int i = 1; i <= npts; ++i) {
    const int j = at1(order, i);
    if (!inside(j)) continue;
    ++k;
    at1(pts.x, k) = static_cast<float>(vp.X(j, p));
    at1(pts.y, k) = vp.Y(j, p);
    const float s = point_sigma(j, p);
    // The weight is 1 / sigma^2. A point with y = 100 and no sigma of its own has sigma 10 and
    // weight 0.01.
    at1(pts.w, k) = 1.0f / (s * s);
  }
  pts.n = n;
  // With no point in range lo and hi keep the requested limits, and front and back are not called
  // on empty vectors. The min and max are for points in stored order, which may descend.
  if (n > 0) {
    lo = std::min(pts.x.front(), pts.x.back());
    hi = std::max(pts.x.front(), pts.x.back());
  }
  return true;
}

void allocation_failure() {
  message_box(" => Decrease the X range", "Vantor message:  Error allocating arrays ! ");
  log_line(" => Error allocating arrays:  Decrease the X range !");
  log_line(" ");
}


int fitted_pattern() {
  // A shown number outside 1 to Npat falls back to the first pattern. 0 means that none is loaded,
  // so callers test p before using it as an index.
  if (vp.num_file_on_screen >= 1 && vp.num_file_on_screen <= vp.Npat) return vp.num_file_on_screen;
  return vp.Npat >= 1 ? 1 : 0;
}

void name_data_file(const std::string& code, bool pending) {
  if (vp.file_type.XRF) {
    // The fit profile names its data file on line 2 and the format on line
    // 3, each after the first ":".
    const std::string xrf = result_file_to_read(code, profile_table_suffix);
    std::ifstream in(xrf);
    std::string l1, l2, l3;
    int format = 0;
    // The checks run left to right and stop at the first failure. Both colons are confirmed before
    // a substr uses their position, as find's npos plus 1 would wrap to 0 and take the whole line.
    const bool read = static_cast<bool>(std::getline(in, l1)) && static_cast<bool>(std::getline(in, l2)) &&
                      static_cast<bool>(std::getline(in, l3)) && l2.find(':') != std::string::npos &&
                      l3.find(':') != std::string::npos &&
                      fio::read_list(std::string_view(l3).substr(l3.find(':') + 1), format) == 0;
    const std::string name = read ? trimmed(adjustl(l2.substr(l2.find(':') + 1))) : std::string();
    if (!name.empty()) {
      vp.fit_file_name = name;
      vp.fit_file_format = format;
      return;
    }
    // Unreadable: said, and the shown pattern's own record is taken.
    message_box(" Problem reading the data file name in " + xrf, "Vantor message:");
    log_line(" => Problem reading the data file name in " + xrf);
  }
  if (pending && vp.fit_file_pending) return;  // the file chosen in the dialog stands
  const int p = fitted_pattern();
  if (p < 1 || p > vp.data_file.size()) return;
  const Data_File_Features_Type& d = vp.data_file(p);
  // The raw file goes together with its own format number; mixing it with d.format would have the
  // file read by the wrong rules.
  if (pending && !trimmed(d.raw_path).empty()) {
    // A pattern converted from a raw file: that file and its format.
    vp.fit_file_name = trimmed(d.raw_path);
    vp.fit_file_format = d.raw_format;
  } else if (!trimmed(d.path).empty()) {
    vp.fit_file_name = trimmed(d.path);
    vp.fit_file_format = d.format;
  }
}

bool establish_pattern(bool pending) {
  const int p = fitted_pattern();
  if (p >= 1 && p <= vp.data_file.size() && vp.data_file(p).read_once) {
    // Copied into pattern 1 with counting sigmas, the only pattern left.
    const int n = std::min(vp.nombre_de_points(p), vp.X.rows());
    // Sigmas are stored when sigY has room for all n points. Otherwise they are left out and
    // point_sigma works from y.
    const bool sig = n <= vp.sigY.rows() && vp.sigY.columns() >= 1;
    for (int i = 1; i <= n; ++i) {
      const float y = vp.Y(i, p);
      vp.X(i, 1) = vp.X(i, p);
      vp.Y(i, 1) = y;
      const float s = std::sqrt(std::max(y, 0.0f));
      // A y of 400 gets sigma 20. A zero or negative y gets 1, as a sigma of 0 would make the
      // weight infinite.
      if (sig) vp.sigY(i, 1) = s <= 1.0e-5f ? 1.0f : s;
    }
    vp.nombre_de_points(1) = n;
    // The copied record brings its read_once mark along, so the next fit also works from memory
    // instead of reading the file.
    if (p != 1) vp.data_file(1) = vp.data_file(p);
    if (sig && vp.sigma.size() >= 1) vp.sigma(1) = true;
    // The count, the number plotted and the shown number change together, so that fitted_pattern
    // now gives 1.
    vp.Npat = vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
    if (vp.trace_pattern.size() >= 1) vp.trace_pattern(1) = true;
    return true;
  }
  const bool read = vp.Npat < 1 || (pending && vp.fit_file_pending);
  // Cleared before the read is tried, so a file that fails to load is not tried again by the next
  // fit.
  if (pending) vp.fit_file_pending = false;
  if (!read) return true;
  // With no name there is nothing to read, so a pattern already loaded has to serve.
  if (trimmed(vp.fit_file_name).empty()) return vp.Npat >= 1;
  vp.current_file_name = trimmed(vp.fit_file_name);
  vp.Num_file_format = vp.fit_file_format;
  const int before = vp.Npat;
  lecture_fichier();
  // Success needs the reader's own flag and a pattern count that has grown; with the flag alone an
  // old pattern could be fitted as if it were the new file.
  if (!vp.Lecture_ok || vp.Npat <= before) return false;
  // With 2 patterns loaded before, the new one is number 3 and is shown, which makes it the
  // pattern fitted_pattern returns.
  if (before >= 1) vp.num_file_on_screen = before + 1;  // the first pattern just read is the one fitted
  return true;
}

float point_sigma(int i, int p) {
  // The pattern's own sigma is used if it is flagged as present and lies inside sigY. Zero,
  // negative, infinite or NaN entries fall through to the estimate from y, so the result is
  // positive and can be divided by.
  if (p >= 1 && p <= vp.sigma.size() && vp.sigma(p).value && p <= vp.sigY.columns() && i <= vp.sigY.rows()) {
    const float s = vp.sigY(i, p);
    if (s > 0.0f && std::isfinite(s)) return s;
  }
  const float y = vp.Y(i, p);
  return y > 1.0e-5f ? std::sqrt(y) : 1.0f;
}

void window_line(int window, const std::string& text) {
  // The window is looked up for each line, so text for one that has been closed meanwhile is
  // dropped.
  if (window != 0 && rw::window_exists(window)) rw::write_scroll_line(window, kit_text(text));
}

int fitting_window(const std::string& title, float x, float y, float width, float height) {
  const int font = rw::select_font("courier", 10);
  const int window = rw::create_window(kit_text(title), rw::SCROLL_TEXT, x, y, width, height, font,
                                       rw::load_icon("vantor_icon"));
  rw::capture_mouse_events(window, drag_proc, rw::MOUSE_DRAG_OUT);
  return window;
}

void write_cycle_text(int window, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (trimmed(l).empty()) break;
    window_line(window, trimmed(l));
  }
}

// Runs the least squares again for each Yes. The controls and parameters are held by reference, so
// a new run starts from the values the last one reached, not from the starting ones. The loop ends
// on convergence, on No, or after one run when nobody is there to answer; c.reached tells the
// caller which kind of end it was.
float fit_until_answered(const lsq::Curve_Model& model, const std::function<void()>& curves,
                         lsq::Fit_Controls_Type& c, lsq::Fit_Parameters_Type& params, int npeak, Fit_Points& pts,
                         const lsq::Step_Limit& limit) {
  float chi2 = 0.0f;
  while (true) {
    std::vector<std::string> lines;
    lsq::marquardt_fit_v1(model, pts.x, pts.y, pts.w, pts.yc, pts.n, c, params, listing_unit, chi2, &lines, limit);
    write_cycle_text(vp.quendo_window, lines);
    // The limit of 15 is the one under which the driver allocates pts.curves; the two have to
    // change together, or curves would fill an array that was not allocated.
    if (npeak <= 15) curves();
    if (c.reached) return chi2;
    if (unattended()) {
      // Nobody answers a batch run: the question and the answer taken go
      // where its user reads, the standard error stream and the log.
      const std::string said = " => Profile fitting of " + trimmed(vp.fit_file_name) +
                               ": convergence not reached after " + std::to_string(c.icyc) +
                               " cycles (Chi2 = " + trimmed(adjustl(fio::fmt("(G12.5)", chi2))) +
                               "). Continue ? No: the results of the last cycle are kept, marked \"! not converged\"";
      std::fprintf(stderr, "%s\n", kit_text(said).c_str());
      std::fflush(stderr);
      log_line(said);
      return chi2;
    }
    if (message_box("Continue ?", "Profile fitting", rw::MB_YESNO | rw::MB_ICONQUESTION) != rw::IDYES) return chi2;
  }
}

bool no_fit(float chi2, bool reached, const Fit_Points& pts, int free_parameters) {
  if (!std::isfinite(chi2)) return true;
  if (reached) return false;
  double data = 0.0;
  const int n = std::min({pts.n, static_cast<int>(pts.y.size()), static_cast<int>(pts.w.size())});
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    data += static_cast<double>(pts.w[k]) * pts.y[k] * pts.y[k];
  }
  // Kept at 1 or more, as there may be as many parameters as points.
  data /= std::max(1, n - free_parameters);
  // The negated test also takes a NaN limit as no fit. The test for 0 covers data that are all
  // zero, where the limit itself is 0 and the first test would pass.
  return !(chi2 >= 1.0e-6 * data) || chi2 == 0.0f;
}

std::string untrusted_result(const std::string& title, bool reached, const std::vector<std::string>& problems,
                             bool box) {
  // The empty flag tells the caller that the records need no mark.
  if (reached && problems.empty()) return {};
  // Lack of convergence goes before unphysical values: when both hold, the flag names the first
  // and the text still lists the problems.
  const std::string flag = reached ? "! not physical" : "! not converged";
  std::string text = reached ? " Convergence reached, but the result is not physical:" : " Convergence not reached:";
  if (!reached) text += " the results are those of the last cycle.";
  for (const std::string& p : problems) text += "\n " + p;
  text += "\n The records of the result files carry \"" + flag + "\".";
  // Cuts the text at its line breaks so that each line gets its own log entry and prefix; the box
  // further down shows it whole.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    log_line(" =>" + text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  listing("(/,A)", " =>" + text.substr(0, text.find('\n')));
  for (const std::string& p : problems) listing("(A)", "    " + p);
  if (box && !unattended()) message_box(text, title);
  return flag;
}

void convergence_reached(const std::string& title, bool box, float lo, float hi) {
  if (box) message_box(" Convergence Reached! ", title);
  log_line(" => Profile fitting:  Convergence Reached !");
  log_line(" ");
  // The fitted range becomes an excluded region (never past the 100 places).
  if (!vp.quendo_calcul && vp.nombre_de_regions_exclues < vp.ALOW.size() &&
      vp.nombre_de_regions_exclues < vp.AHIGH.size()) {
    // Raised before use because the places count from 1: with 3 regions stored, the new one goes
    // to place 4.
    ++vp.nombre_de_regions_exclues;
    vp.ALOW(vp.nombre_de_regions_exclues) = lo;
    vp.AHIGH(vp.nombre_de_regions_exclues) = hi;
  }
  vp.plot_in_excluded_regions = true;
}

}  // namespace detail

// Runs a job in a fixed order: names and heads, parameter count, simulation or data, least
// squares, judgement, writers. The return value is 0 on each path, so a fit that gave nothing is
// told through outcome, and a job stopped for lack of data or memory leaves outcome as it was.
int cwl_profile_fitting(int& outcome) {
  Cwl_Fit_Data& f = cwl_fit;
  lsq::Fit_Controls_Type& c = f.cwl_controls;
  // The controls live in cwl_fit and outlast a job, so the mark of an earlier convergence is
  // removed.
  c.reached = false;
  const int p0 = detail::fitted_pattern();
  if (trimmed(vp.fit_file_name).empty() && p0 >= 1) vp.fit_file_name = vp.data_file(p0).path;
  const std::string file = trimmed(vp.fit_file_name);
  std::string code = name_stem(file);
  // When name_stem finds nothing to take off, the result files are named after jzx, so they cannot
  // take the name of the data file itself.
  if (code == file) code = "jzx";
  log_line(" > fit_file_name : " + file);
  log_line(" > file_code     : " + code);

  // Set before the result files are opened, since the head of a new IRF file states this count.
  f.Npeak = std::clamp(vp.npeak, 0, cwl_max_peaks);
  open_cwl_result_files(code);
  // Gathers what is written to the listing unit from here on; finish takes the text from it and
  // writes the listing file.
  fio::Unit_Redirect out(listing_unit);
  const std::string title = job_title();
  for (const char* l : {" ", " ", "            ------------------------------------ ",
                        "                  --- PROGRAM: QUENDO ---", "                 (version 3.0 October 1998) ",
                        "            ------------------------------------ "})
    listing("(A)", l);
  listing("(/,A,A)", " => TITLE: ", title);
  listing("(/,A)", " => 2Theta range, peaks and cycles read ");
  listing("(A,1X,F12.6)", " => 2Theta(init)    :", f.Ang_init);
  listing("(A,1X,F12.6)", " => 2Theta(fin )    :", f.Ang_fin);
  listing("(A,1X,I5)", " => Number of peaks :", f.Npeak);
  listing("(A,1X,I5)", " => Number of background points :", f.Nbac);
  listing("(A,1X,I5)", " => Number of cycles:", f.Ncyc);
  if (vp.log_file) {
    log_line(" ");
    log_line(" ");
    for (const char* l : {"            ------------------------------------ ", "                  --- PROGRAM: QUENDO ---",
                          "                 (version 4.0 December 2003) ",
                          "            ------------------------------------ "})
      log_line(l);
    log_line(" => TITLE: " + title);
    log_line(" => 2Theta range, peaks and cycles read ");
    log_line(fio::fmt("(A,1X,F12.6)", " => 2Theta(init)    :", f.Ang_init));
    log_line(fio::fmt("(A,1X,F12.6)", " => 2Theta(fin )    :", f.Ang_fin));
    log_line(fio::fmt("(A,1X,I5)", " => Number of peaks :", f.Npeak));
    log_line(fio::fmt("(A,1X,I5)", " => Number of background points :", f.Nbac));
    log_line(fio::fmt("(A,1X,I5)", " => Number of cycles:", f.Ncyc));
  }
  // A window still open from an earlier job is used again, so the text of successive jobs scrolls
  // in one place.
  if (vp.quendo_window == 0 || !rw::window_exists(vp.quendo_window))
    vp.quendo_window = detail::fitting_window("L.S. refinement of CWL data:", 0.05f, 0.05f, 0.45f, 0.35f);
  detail::window_line(vp.quendo_window, " TITLE: " + title);
  detail::window_line(vp.quendo_window, "");

  // Nine fixed parameters, Nbac background values and four per peak: 2 background points and 3
  // peaks make 23. The cap is the most the least squares can hold.
  const int npar = std::min(f.Nbac + 9 + 4 * f.Npeak, lsq::max_fit_parameters);
  f.cwl_params.np = npar;
  // These jobs go without Kalpha2: the ratio is set to 0 and its code cleared, ahead of the count
  // of refined parameters below.
  if (f.Jobt == 2 || f.Jobt == 4) {
    at1(f.cwl_params.code, 1) = 0;
    at1(f.cwl_params.pv, 1) = 0.0f;
  }
  if (f.Ncyc > 0) c.icyc = f.Ncyc;
  c.npvar = 0;
  for (int j = 1; j <= npar; ++j)
    if (f.flag(j) != 0) ++c.npvar;

  write_cwl_start_values(false);
  cw_diffraction_pv::set_nampar(f.Nbac, f.Npeak);
  listing("(/,A,I4,/)", " => Total number of refined parameters: ", c.npvar);
  if (vp.log_file) {
    write_cwl_start_values(true);
    log_line(fio::fmt("(A,I4)", " => Total number of refined parameters: ", c.npvar));
  }

  // Writes the gathered listing and closes the result files. Each return from here on has to be
  // preceded by it, or the job would leave no listing.
  auto finish = [&] {
    if (!write_output_file(quendo_files.out_name, out.output())) quendo_files.written = false;
    close_result_files();
  };
  // A simulation needs the parameters and the range but no measured points, so it leaves before a
  // pattern is sought.
  if (f.Jobt == 3 || f.Jobt == 4) {
    cwl_profile_simulation();
    finish();
    return 0;
  }

  // Has to precede establish_pattern, which reads the file named here if it finds that one is
  // needed.
  if (!vp.fit_from_pik) detail::name_data_file(code, true);
  // A fit from an input file reads the data file its reader named when no
  // pattern is loaded (the command starts from an empty store).
  if (!detail::establish_pattern(!vp.fit_from_pik)) {
    finish();
    return 0;
  }
  // Asked again because establish_pattern may have loaded a pattern or moved the fitted one to
  // place 1.
  const int p = detail::fitted_pattern();
  std::string short_name, directory;
  get_name_directory(trimmed(vp.fit_file_name), short_name, directory);
  if (!vp.fit_from_pik) {
    vp.fichier_reduit = short_name;
    vp.data_directory = directory;
  }
  Fit_Points& pts = fit_points;
  pts = Fit_Points{};
  // Ang_init and Ang_fin are passed by reference and come back as the first and last x taken, so
  // the steps below work with the range really covered by points.
  if (p < 1 || !select_points(p, f.Ang_init, f.Ang_fin, true, pts)) {
    if (p >= 1) allocation_failure();
    finish();
    return 0;
  }
  // The outer background points are moved to the ends of the range just found, which is why this
  // follows select_points.
  if (f.Nbac >= 1) {
    f.bg_pos(1) = f.Ang_init;
    f.bg_pos(std::min(f.Nbac, cwl_max_background)) = f.Ang_fin;
  }
  if (f.Npeak <= 15) {
    try {
      pts.curves.allocate(pts.n, std::max(f.Npeak, 1));
    } catch (const std::bad_alloc&) {
      allocation_failure();
      finish();
      return 0;
    }
  }

  const float chi2 = detail::fit_until_answered(
      cw_diffraction_pv::sum_pv_peaks,
      [&] { cw_diffraction_pv::cwl_sub_profile(pts.n, pts.x, f.Npeak, pts.curves); }, c, f.cwl_params, f.Npeak, pts,
      cw_diffraction_pv::limit_mixing_shifts);
  lsq::scale_deviations(f.cwl_params, chi2, listing_unit);
  // Convergence is said only of values a peak can have; the others are
  // kept, marked.
  const std::vector<std::string> problems = cwl_unphysical_peaks();
  // Set before the writers run, since the result records carry this mark.
  quendo_files.flag = detail::untrusted_result("Vantor message: profile fitting ", c.reached, problems,
                                               !vp.run_Vantor_by_command_line);
  if (c.reached && problems.empty())
    detail::convergence_reached("Vantor message: profile fitting ", !vp.run_Vantor_by_command_line, f.Ang_init,
                                f.Ang_fin);

  // Checked after the flag but before any result is written: the listing is still saved, while the
  // output files and the result window are passed over.
  if (detail::no_fit(chi2, c.reached, pts, c.npvar)) {
    outcome = 1;
    finish();
    return 0;
  }
  quendo_files.fitted = true;
  // The refined input file names a format that reads the same data again.
  std::string data;
  const int inst = refined_input_instrument(p, vp.fit_file_format, f.Inst, data);
  cwl_output_files(pts.n, pts.x, pts.y, pts.yc, inst, chi2, data);
  cwl_xrf_output_window(chi2, pts.n, pts.y, pts.yc, pts.w);
  finish();

  if (vp.create_IRF_file || f.IRF == 1) {
    log_line(" Create IRF file  : ");
    const std::string data = trimmed(vp.fit_file_name);
    log_line("  > fit_file_name : " + data);
    if (name_stem(data) != data)
      message_box(name_stem(data) + "_PF.IRF" + " FILE has been created", "Vantor message:");
  }
  // Comes after finish, so the result files are complete before the plot opens. Batch runs, the
  // automatic peak search, fits from a peak file and jobs with Cont at 1 go on without it.
  if (f.Cont != 1 && !vp.fit_from_pik && !vp.auto_peak_search && !vp.run_Vantor_by_command_line)
    cwl_fit_final_plot(pts.x, pts.y, pts.yc, pts.curves, pts.n, outcome);
  return 0;
}

}  // namespace vantor
