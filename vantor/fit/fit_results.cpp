// The result files of both kinds of fit and the constant-wavelength result
// window with its instrumental corrections, sizes and strains.
#include "fit_results.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cw_peak_model.h"
#include "command_dispatcher.h"
#include "pattern_writers.h"
#include "instrument_resolution.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "tch_width_split.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"
#include "fit_drivers.h"
#include "fit_input_file.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
namespace cw = cw_diffraction_pv;
using tlvr::at1;

// Kept in double: the breadth formulas below are worked out in double and narrowed to float at the
// end.
constexpr double pi = 3.14159265358979;
// Stands in the reports where a peak has no Gaussian and Lorentzian parts to print.
const std::string stars = "    ******";

// Goes through trimmed(), so a line whose padding must survive is sent to detail::window_line
// directly instead.
void show(const std::string& text) { detail::window_line(vp.quendo_text_window, trimmed(text)); }

// Reuses the window while its handle is set and the window still exists, so results of successive
// fits gather in one place; the title counts only when a new window has to be made.
void open_result_window(const std::string& title) {
  if (vp.quendo_text_window == 0 || !rw::window_exists(vp.quendo_text_window))
    vp.quendo_text_window = detail::fitting_window(title, 0.5f, 0.05f, 0.45f, 0.35f);
}

// Integral breadths of a split peak.
struct Breadths {
  // Gaussian and Lorentzian FWHM, then the integral breadths made from them, in the same unit as
  // the widths.
  float hg = 0, hl = 0, beta_g = 0, beta_l = 0;
};
// Takes its widths from the shared tch state, so tch.h and tch.eta must be set and tch_split()
// must have succeeded just before. The breadth is area over height: a Lorentzian FWHM of 0.1 gives
// 0.1 * pi / 2 = 0.1571, a Gaussian one 0.5 * 0.1 * sqrt(pi / ln 2) = 0.1064.
Breadths breadths_of_split() {
  Breadths b;
  b.hg = tch.hg;
  b.hl = tch.hl;
  b.beta_l = static_cast<float>(b.hl * pi / 2.0);
  b.beta_g = static_cast<float>(0.5 * b.hg * std::sqrt(pi / std::log(2.0)));
  return b;
}
// Area over height of a pseudo-Voigt of this width. At eta = 1 the divisor is 1 and the result is
// the Lorentzian pi/2 * fwhm; at eta = 0 it is sqrt(pi * ln 2) = 1.4757 and the result is the
// Gaussian 1.0645 * fwhm. Within 0 to 1 the divisor cannot reach zero, and the caller rules out an
// eta beyond that range first.
float pseudo_voigt_breadth(float fwhm, float eta) {
  return static_cast<float>(0.5 * pi * fwhm / (eta + std::sqrt(pi * std::log(2.0)) * (1.0 - eta)));
}

// Entry i - 1 labels global parameter i, so the order must follow parameters 1 to 9. The texts
// stand behind the value and code in the refined input file, where the block reader takes just the
// first two items of a line and passes over the rest.
const char* cwl_comments[9] = {" <= Kalph2/Kalph1 ratio      &  Flag ",
                               " <= Asymmetry parameter(S_L) &    \"  ",
                               " <= Asymmetry parameter(D_L) &    \"  ",
                               " <= Parameter  U             &    \"  ",
                               " <= Parameter  V             &    \"  ",
                               " <= Parameter  W             &    \"  ",
                               " <= Parameter  Z             &    \"  ",
                               " <= Parameter Eta0           &    \"  ",
                               " <= Parameter  X             &    \"  "};

// The instrumental widths at 2theta for the loaded function.
void instrumental_widths(float two_theta, float& hg, float& hl) {
  // Zero is also the answer for an IRESO not handled below or a table too short to interpolate;
  // the correction then subtracts nothing from the observed widths.
  hg = hl = 0.0f;
  if (vp.IRESO == -2 || vp.IRESO == -1 || vp.IRESO == 1) {
    calcul_hg_hl(two_theta, hg, hl);
  } else if ((vp.IRESO == 4 || vp.IRESO == 8) && vp.npts_IRF >= 2 && vp.X_IRESO_4.size() >= vp.npts_IRF) {
    // Both widths are interpolated over the same tabulated positions, which is why one test of the
    // table serves the two calls.
    interpolation_cubic_spline(vp.X_IRESO_4.data(), vp.HG_IRESO_4.data(), vp.npts_IRF, two_theta, hg);
    interpolation_cubic_spline(vp.X_IRESO_4.data(), vp.HL_IRESO_4.data(), vp.npts_IRF, two_theta, hl);
  }
}

// One line of the IRF-correction section: shown, and written to the IPC
// block unless only the window takes it.
void ipc_line(const std::string& text, bool to_file = true) {
  // The IPC text is only gathered in memory here; it reaches the disk through append_block.
  show(text);
  if (to_file) add_record(quendo_files.ipc, text);
}

void ipc_head() {
  // The heading goes to the file just when no IPC file existed beforehand, so that results
  // appended to an existing one do not repeat it. The window gets the heading in both cases.
  const bool file = !vp.IPC_file_exist;
  ipc_line("! ", file);
  ipc_line("! => Data file name: " + trimmed(vp.fit_file_name), file);
  ipc_line("! ", file);
  ipc_line("!" + std::string(94, '-'), file);
  ipc_line("!  Instrumental resolution function is defined : ", file);
  ipc_line("!  intrinsic profile components can be determined.      ", file);
  if (!trimmed(vp.IRF_file_name).empty()) {
    ipc_line("!  IRF file: " + trimmed(vp.IRF_file_name), file);
    // The IRESO number is meant for the window alone, whatever the state of the file.
    ipc_line(fio::fmt("(A,I1)", "!  IRESO = ", vp.IRESO), false);
  }
  ipc_line("!  ", file);
  if (vp.IRESO == 1) {
    ipc_line("!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W     ", file);
    ipc_line("!       HLi    = X.tan(theta) + Y/cos(theta) + Z        ", file);
    ipc_line(fio::fmt("(3(A,F7.4))", "!  with: U = ", vp.my_U, ";  V = ", vp.my_V, ";  W = ", vp.my_W), file);
    ipc_line(fio::fmt("(3(A,F7.4))", "!        X = ", vp.my_X, ";  Y = ", vp.my_Y, ";  Z = ", vp.my_Z), file);
  }
  for (const char* l :
       {"! ", "! The following items are output:",
        "!  d* : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM",
        "!                              HLo, HLi: observed and instrumental Lorentzian FWHM",
        "!                    betaG*, betaL*, beta*: Gaussian, Lorentzian and total Sample Integral Breadth"})
    ipc_line(l, file);
  ipc_line("!  \"beta*\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)", file);
  for (const char* l : {"!  Integral breadths (Beta*) are given in reciprocal lattice units (1/angstroms) x 1000",
                        "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
                        "!  Apparent size     = 1/beta* ", "!  Max_strain (%%)   = 1/2 beta*_strain * d(hkl)", "! "})
    ipc_line(l, file);
  // The byte C5 is the angstrom letter in Latin-1, a single byte and not UTF-8. The line is left
  // out when there is no usable wavelength.
  if (cwl_fit.Lambda1 > vp.eps)
    ipc_line(fio::fmt("(A,F15.5)", std::string("! WAVE (") + '\xC5' + ") = ", cwl_fit.Lambda1), file);
  ipc_line("! ", file);
  // The column titles of the long record that irf_corrections writes for a peak; a change of order
  // or width there has to be matched here.
  ipc_line("! Position        d*      HGo     HGi      HG     HLo     HLi      HL   BetaGo* BetaGi*  BetaG* BetaLo* "
           "BetaLi*  BetaL*    Beta*  beta*/(d*)**2  (beta*/d*)**2     app_size   max_strain",
           file);
  ipc_line("! ", file);
}

// Whether peak j has no Voigt widths.
bool non_voigtian(int j) { return cw::fwhm1(j) < 1.0e-6f || cw::eta1(j) > 1.0f || cw::eta1(j) < 0.0f; }

// The IRF-correction section; false when a root search failed.
bool irf_corrections() {
  const Cwl_Fit_Data& f = cwl_fit;
  // Sums for the mean and the standard deviation, in double because squares of float sizes lose
  // digits quickly.
  double sum_size = 0, sum_size2 = 0, sum_strain = 0, sum_strain2 = 0;
  ipc_head();
  const float to_rad = static_cast<float>(pi / 180.0);
  for (int j = 1; j <= f.Npeak; ++j) {
    const int k = f.peak_index(j);
    const float tth = f.value(k);
    const float theta = 0.5f * tth * to_rad;
    const bool wave = f.Lambda1 > vp.eps;
    // d* = 2 sin(theta) / lambda = 1/d. With lambda 1.54 and 2theta 30, theta is 15 degrees and d*
    // = 0.5176 / 1.54 = 0.3361. Zero marks a missing wavelength, and the divisions below test for
    // it.
    const float dstar = wave ? 2.0f * std::sin(theta) / f.Lambda1 : 0.0f;
    // Must come before the split: a width near zero or an eta outside 0 to 1 has no Voigt
    // components. The peak gets a line saying so and adds nothing to the sums.
    if (non_voigtian(j)) {
      if (wave)
        ipc_line(fio::fmt("(2(1X,F9.4),A)", tth, dstar, "   <<< problem: non Voigtian profile !"));
      else
        ipc_line(fio::fmt("(1X,F9.4,A)", tth, "   <<< problem: non Voigtian profile !"));
      continue;
    }
    // tch is shared state: the input is loaded, tch_split() replaces hg and hl, and
    // breadths_of_split() copies them before another peak overwrites them.
    tch.h = cw::fwhm1(j);
    tch.eta = cw::eta1(j);
    // A failed root search ends the whole section, not just this peak; lines already gathered stay
    // in the IPC block.
    if (!tch_split()) return false;
    const Breadths o = breadths_of_split();
    float hgi = 0, hli = 0;
    instrumental_widths(tth, hgi, hli);
    const float beta_li = static_cast<float>(hli * pi / 2.0);
    const float beta_gi = static_cast<float>(0.5 * hgi * std::sqrt(pi / std::log(2.0)));
    // Tested before the square roots, which would give NaN for a negative difference. It happens
    // when the observed Gaussian width is below the instrumental one. The breadths are tested as
    // well, since they were rounded to float separately.
    if (o.hg * o.hg < hgi * hgi || o.beta_g * o.beta_g - beta_gi * beta_gi < 0.0f) {
      ipc_line(fio::fmt("(1X,F9.4,A)", tth, "   <<< problem: HG_sample negative !!"));
      continue;
    }
    // Gaussian parts subtract in squares and Lorentzian parts linearly, as their widths add under
    // convolution. HGo 0.10 with HGi 0.06 leaves 0.08; HLo 0.05 with HLi 0.02 leaves 0.03.
    const float hg = std::sqrt(o.hg * o.hg - hgi * hgi);
    const float beta_g = std::sqrt(o.beta_g * o.beta_g - beta_gi * beta_gi);
    const float hl = o.hl - hli;
    const float beta_l = o.beta_l - beta_li;
    float beta_s = 0;
    // Joins the two sample breadths into one total, returned in beta_s; size and strain are
    // derived from this total.
    calcul_beta(beta_g, beta_l, beta_s);
    // The order is that of the printed columns; b[6], the total, is the one used further on.
    float b[7] = {o.beta_g, beta_gi, beta_g, o.beta_l, beta_li, beta_l, beta_s};
    float ratio1 = 0, ratio2 = 0, size = 0, strain = 0;
    if (wave) {
      // From degrees of 2theta to reciprocal units times 1000: beta* = beta * cos(theta) / lambda
      // with beta in radians. A breadth of 0.1 degrees at theta 15 and lambda 1.54 becomes 0.9659
      // * 0.1 * 1000 * 0.017453 / 1.54 = 1.095.
      for (float& v : b) v = std::cos(theta) * v * 1000.0f * to_rad / f.Lambda1;
      // b[6] already carries the factor 1000, so 1000 / b[6] is 1/beta*: 1.095 gives an apparent
      // size of about 913 angstroms. A zero breadth reports size 0 instead of dividing by zero.
      size = b[6] != 0.0f ? 1000.0f / b[6] : 0.0f;
      strain = dstar != 0.0f ? 5.0f * b[6] / dstar : 0.0f;
      ratio1 = dstar != 0.0f ? b[6] / (dstar * dstar) : 0.0f;
      ratio2 = dstar != 0.0f ? (b[6] / dstar) * (b[6] / dstar) : 0.0f;
      sum_size += size;
      sum_size2 += static_cast<double>(size) * size;
      sum_strain += strain;
      sum_strain2 += static_cast<double>(strain) * strain;
    } else {
      // Without a wavelength nothing can be expressed in reciprocal units, so these columns print
      // as zero while the widths in degrees remain valid.
      for (float& v : b) v = 0.0f;
    }
    ipc_line(fio::fmt("(2(1X,F9.4),1X,6(1X,F7.4),4X,6(1X,F7.4),2X,F7.4,8X,F7.4,8X,F7.2,4X,F9.2,4X,F9.4)", tth, dstar,
                      o.hg, hgi, hg, o.hl, hli, hl, b[0], b[1], b[2], b[3], b[4], b[5], b[6], ratio1, ratio2, size,
                      strain));
  }
  if (f.Npeak > 1) {
    const double mean_size = sum_size / f.Npeak, mean_strain = sum_strain / f.Npeak;
    // Root of the mean square minus the squared mean, with the sign taken off because rounding can
    // push nearly equal terms slightly below zero. Sizes 400 and 600 give mean 500, mean square
    // 260000 and deviation sqrt(10000) = 100.
    const double dev_size = std::sqrt(std::fabs(mean_size * mean_size - sum_size2 / f.Npeak));
    const double dev_strain = std::sqrt(std::fabs(mean_strain * mean_strain - sum_strain2 / f.Npeak));
    ipc_line(" ");
    ipc_line(fio::fmt("(2(A,F9.2),A)", "   >> Average apparent size and standard deviation (anisotropy): ",
                      static_cast<float>(mean_size), " (", static_cast<float>(dev_size), ")"));
    ipc_line(fio::fmt("(2(A,F9.4),A)", "   >> Average max strain and standard deviation (anisotropy)   : ",
                      static_cast<float>(mean_strain), " (", static_cast<float>(dev_strain), ")"));
    // Goes to the file alone, to set this section off from one appended later.
    add_record(quendo_files.ipc, "");
  }
  return true;
}

// A failure is remembered in quendo_files.written and does not stop the caller, so the remaining
// files are still attempted.
void write_replaced(const std::string& name, const std::string& text) {
  if (!write_output_file(name, text)) quendo_files.written = false;
}

// The widths and mixings of the peaks (the model's work quantities) at the
// refined values of a constant-wavelength job; the free values.
std::vector<float> refresh_cwl_widths() {
  const Cwl_Fit_Data& f = cwl_fit;
  std::vector<float> a;
  // Free parameters are those with a nonzero code, packed in parameter order; the model expects
  // its vector in that order.
  for (int j = 1; j <= f.cwl_params.np; ++j)
    if (f.flag(j) != 0) a.push_back(f.value(j));
  std::vector<float> der(a.size());
  float y = 0;
  // Called for its side effect: one evaluation at the start of the range brings fwhm1, eta1 and
  // their derivatives into line with the refined values. The y and der it returns are dropped.
  cw::sum_pv_peaks(1, f.Ang_init, y, a, std::span<float>(der));
  return a;
}

// Five significant digits without the padding of the field, so the number fits into a sentence.
std::string value_text(float v) { return trimmed(adjustl(fio::fmt("(G12.5)", v))); }

}  // namespace

// An empty flag leaves the record unchanged; otherwise two blanks keep the flag apart from the
// last number.
std::string flagged(const std::string& flag) { return flag.empty() ? std::string() : "  " + flag; }

std::vector<std::string> cwl_unphysical_peaks() {
  const Cwl_Fit_Data& f = cwl_fit;
  // Needed first: fwhm1 and eta1 below read the model's work quantities, which may still belong to
  // other parameter values.
  refresh_cwl_widths();
  // Ordered here so that a range entered from high to low is judged in the same way.
  const float lo = std::min(f.Ang_init, f.Ang_fin), hi = std::max(f.Ang_init, f.Ang_fin);
  std::vector<std::string> problems;
  for (int j = 1; j <= f.Npeak; ++j) {
    const int k = f.peak_index(j);
    const std::string peak = "peak " + std::to_string(j) + ": ";
    const float position = f.value(k), intensity = f.value(k + 1), fwhm = cw::fwhm1(j), eta = cw::eta1(j);
    // Tested before the limits because comparisons with NaN are false, and a NaN position would
    // pass as lying inside the range. The peak then gets this one message, while a finite peak can
    // collect several.
    if (!std::isfinite(position) || !std::isfinite(intensity) || !std::isfinite(fwhm) || !std::isfinite(eta)) {
      problems.push_back(peak + "a refined value is not a number");
      continue;
    }
    if (position < lo || position > hi)
      problems.push_back(peak + "the position " + value_text(position) + " lies outside the fitted range " +
                         value_text(lo) + " - " + value_text(hi));
    if (!(intensity > 0.0f)) problems.push_back(peak + "the intensity " + value_text(intensity) + " is not positive");
    if (!(fwhm > 0.0f))
      problems.push_back(peak + "the FWHM " + value_text(fwhm) + " is not positive");
    else if (fwhm > hi - lo)
      problems.push_back(peak + "the FWHM " + value_text(fwhm) + " is wider than the fitted range");
    // The limits themselves are allowed: 0 is a pure Gaussian and 1 a pure Lorentzian.
    if (eta < 0.0f || eta > 1.0f) problems.push_back(peak + "the mixing eta " + value_text(eta) + " lies outside 0 to 1");
  }
  return problems;
}

// Cuts the last extension only, and only when its dot lies in the file name: "a/b.c.dat" gives
// "a/b.c", while "run.1/data" comes back whole because the dot belongs to the directory. Both
// slash directions count as separators.
std::string name_stem(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// The result files' common stem without its directory, as the result window lists it.
std::string listed_stem() {
  const std::string& code = quendo_files.code;
  const std::size_t slash = code.find_last_of("/\\");
  return slash == std::string::npos ? code : code.substr(slash + 1);
}

// Falls back to the suffix in capitals only when the usual name is absent and the capital one is
// there. If neither exists the usual name is returned, so the caller must still be ready for an
// open that fails.
std::string result_file_to_read(const std::string& stem, std::string_view suffix) {
  const std::string written = stem + std::string(suffix);
  std::string older = stem;
  // The cast matters: toupper is undefined for a negative char.
  for (const char ch : suffix) older += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // With an error code, exists() reports a failed lookup as false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(written, ec) && std::filesystem::exists(older, ec)) return older;
  return written;
}

// Builds up text in memory; the files are touched when append_block writes the block out.
void add_record(std::string& block, const std::string& line) {
  block += line;
  block += '\n';
}

// Adds to what the file already holds. An empty block still creates a missing file. True on
// success; a failure is shown in a box, kept in vp.info_text and, when logging is on, written to
// the log.
bool append_block(const std::string& name, const std::string& block) {
  if (block.empty()) {
    std::ofstream touch(name, std::ios::binary | std::ios::app);
    if (touch) return true;
  } else {
    std::ofstream out(name, std::ios::binary | std::ios::app);
    if (out) {
      out << block;
      // Closed before the test, because the last buffered bytes are written at the close and a
      // full disk may show up only then.
      out.close();
      if (!out.fail()) return true;
    }
  }
  const std::string text = "! Error writing the " + name + " file !";
  vp.info_text = text;
  vp.info_box = message_box(text, "Vantor message:");
  if (vp.log_file) {
    write_log_file(" => " + text);
    write_log_file(" ");
  }
  return false;
}

// Writes the blocks gathered during the fit and resets them, so a second call writes nothing. One
// failed file clears `written` but does not keep the others from being tried.
void close_result_files() {
  Fit_Result_Files& r = quendo_files;
  if (r.ref_open && !append_block(r.ref_name, r.ref)) r.written = false;
  if (r.irf_open && !append_block(r.irf_name, r.irf)) r.written = false;
  if (r.rst_open && !append_block(r.rst_name, r.rst)) r.written = false;
  // Unlike the other three, an empty IPC block is skipped, so no empty IPC file is created.
  if (r.ipc_open && !r.ipc.empty() && !append_block(r.ipc_name, r.ipc)) r.written = false;
  r.ref.clear(), r.irf.clear(), r.rst.clear(), r.ipc.clear();
  r.ref_open = r.irf_open = r.rst_open = r.ipc_open = false;
}

// Profile factors in percent. Observed 100 and 300, calculated 90 and 330, weights 1/100 and
// 1/300: s = 400, sa = 40 and sw = 1 + 3 = 4, so Rp = 10 and Rwp = 100 * sqrt(4/400) = 10. With
// one refined parameter Rexp = 100 * sqrt(1/400) = 5.
Agreement_Factors agreement_factors(int n, std::span<const float> yobs, std::span<const float> ycalc,
                                    std::span<const float> w, int refined) {
  double s = 0, sa = 0, sw = 0;
  // The count is cut to the shortest array, so a shorter calculated or weight array cannot be read
  // past its end.
  n = std::min({n, static_cast<int>(yobs.size()), static_cast<int>(ycalc.size()), static_cast<int>(w.size())});
  for (int i = 1; i <= n; ++i) {
    const double d = static_cast<double>(at1(yobs, i)) - at1(ycalc, i);
    s += at1(yobs, i);
    sa += std::fabs(d);
    sw += at1(w, i) * d * d;
  }
  Agreement_Factors a;
  // An empty pattern or one whose counts do not sum above zero has no meaningful ratio; the
  // factors keep their initial values.
  if (s <= 0.0) return a;
  a.rp = 100.0 * sa / s;
  // The plain sum s is the divisor; it equals the sum of w * y * y when each weight is 1/y.
  a.rwp = 100.0 * std::sqrt(sw / s);
  // Held at zero when there are more refined parameters than points, which would otherwise put a
  // negative number under the root.
  a.rexp = 100.0 * std::sqrt(std::max(0.0, (n - refined) / s));
  return a;
}

// Finds the instrument code that lets the refined input file be fitted again. `data` stays empty
// when the fitted file's own format has a code; otherwise the points are written to a new file,
// named in `data`, and the code of that format is returned. When this cannot be done the given
// inst comes back.
int refined_input_instrument(int p, int format, int inst, std::string& data) {
  data.clear();
  const int own = pik_instrument_code(format);
  if (own >= 0) return own;
  if (p < 1 || p > vp.nombre_de_points.size()) return inst;
  const std::string name = quendo_files.code + "_PF.xys";
  std::ostringstream out;
  out << "! The points fitted from " << trimmed(vp.fit_file_name) << " (format " << format
      << "): x, y and the sigma of each\n";
  // Limited to the rows of the table, in case the stored number of points exceeds them.
  for (int i = 1; i <= std::min(vp.nombre_de_points(p), vp.X.rows()); ++i)
    out << xy_sigma_line(vp.X(i, p), vp.Y(i, p), detail::point_sigma(i, p));
  if (!write_output_file(name, out.str())) {
    quendo_files.written = false;
    return inst;
  }
  data = name;
  // Format 1 sits at index 10 of the instrument table, so the refined file carries Inst 10.
  return pik_instrument_code(1);
}

// The leading "!" makes the input reader pass over the line, so it informs the user without
// shifting the lines that count. The directory is dropped.
std::string data_file_comment(const std::string& data) {
  if (data.empty()) return {};
  std::string file, directory;
  get_name_directory(data, file, directory);
  return "! Data file: " + file + " (x, y, sigma: format 1)\n";
}

// Writes the refined input file, laid out as read_cwl_block expects it, and then the profile
// table. Lines starting with "!" are skipped on reading; the others must keep their order: title,
// controls, wavelengths, nine globals, background, peaks.
void cwl_output_files(int n, std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                      int inst, float chi2, const std::string& data) {
  const Cwl_Fit_Data& f = cwl_fit;
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(yobs.size()), static_cast<int>(ycalc.size())});
  const std::string code = quendo_files.code;
  std::ostringstream o;
  o << " => TITLE: " << trimmed(vp.fichier_reduit) << "\n";
  o << data_file_comment(data);
  o << "! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight Corr Constr  Percent   IRF\n";
  // The order must be that of the optional_values call in read_cwl_block. The inst argument is
  // written rather than f.Inst, since the data may have been saved anew in another format.
  o << fio::fmt_readable("(2F10.4,9I6,1X,I6,3X,I6,I6)", f.Ang_init, f.Ang_fin, f.Nbac, f.Npeak, f.Ncyc, f.Inte, inst, f.Jobt,
                f.Cont, f.Weight, f.Corr, f.cwl_controls.constr ? 1 : 0,
                static_cast<int>(std::lround(f.cwl_controls.percent)), vp.create_IRF_file ? 1 : 0)
    << "\n";
  o << fio::fmt_readable("(2F12.6,A)", f.Lambda1, f.Lambda2, "  <=  Lambda1 & Lambda2") << "\n";
  o << "!  Global Profile Parameters:\n";
  for (int i = 1; i <= 9; ++i) o << fio::fmt_readable("(F16.6,4X,I2,5X,A)", f.value(i), f.flag(i), cwl_comments[i - 1]) << "\n";
  o << "!  Background Parameters:\n!    2Theta/TOF/Energy   Background    Flag\n";
  // Background height i is parameter 9 + i, after the nine globals, the same offset the reader
  // uses.
  for (int i = 1; i <= f.Nbac; ++i) o << fio::fmt_readable("(2F14.4,I6)", f.bg_pos(i), f.value(9 + i), f.flag(9 + i)) << "\n";
  o << "!  Reflection Parameters:\n!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags \n";
  for (int j = 1; j <= f.Npeak; ++j) {
    const int k = f.peak_index(j);
    // Four values and then their four codes, not pairs: the reader takes the items in that order.
    o << fio::fmt_readable("(F14.6,F14.2,2F14.6,4I3)", f.value(k), f.value(k + 1), f.value(k + 2), f.value(k + 3), f.flag(k),
                  f.flag(k + 1), f.flag(k + 2), f.flag(k + 3))
      << "\n";
  }
  o << fio::fmt("(A,G14.6)", "!  Chi2 = ", chi2) << "\n";
  write_replaced(code + std::string(refined_input_suffix), o.str());

  // The profile table.
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int i = 1; i <= n; ++i) ymin = std::min(ymin, at1(yobs, i)), ymax = std::max(ymax, at1(yobs, i));
  // Places the extra curves below the data. With counts from 100 to 1100 the range is 1000: the
  // zero of the difference curve lies at 100 - 200 = -100 and the peak marks at 100 - 100 = 0.
  const float range = ymax - ymin, off = ymin - 0.2f * range, posr = ymin - 0.1f * range;
  std::ostringstream t;
  if (vp.fit_from_pik) {
    const std::string title = trimmed(f.title);
    // A title read from an earlier refined file already carries the mark and must not get it
    // twice.
    t << (title.find("=> TITLE:") != std::string::npos ? title : " => TITLE: " + title) << "\n";
  } else {
    t << " => TITLE: " << trimmed(vp.legend_main.text) << "\n";
  }
  t << " => Data file name: " << trimmed(vp.data_directory) + trimmed(vp.fichier_reduit) << "\n";
  t << fio::fmt("(A,I4)", " => Instrm        : ", vp.Num_file_format) << "\n";
  t << fio::fmt("(A,2F9.5)", " => Lambda(1&2)   : ", f.Lambda1, f.Lambda2) << "\n";
  t << fio::fmt("(A,I9)", " => Numb.of.points: ", n) << "\n";
  t << fio::fmt("(A,I9)", " => Numb.of.peaks : ", f.Npeak) << "\n";
  t << "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta\n";
  for (int i = 1; i <= n; ++i) {
    const float xi = at1(x, i), yo = at1(yobs, i), yc = at1(ycalc, i);
    // The peak list shares the first rows of the table: row i holds point i on the left and,
    // independently, peak i on the right. Rows beyond the last peak carry the point columns alone.
    if (i <= f.Npeak) {
      const int k = f.peak_index(i);
      t << fio::fmt("(F10.4,4F10.2,F10.4,F10.2,1X,F10.2,2F8.4)", xi, yo, yc, yo - yc + off, cw::backa_cwl(xi),
                    f.value(k), posr, f.value(k + 1), cw::fwhm1(i), cw::eta1(i))
        << "\n";
    } else {
      t << fio::fmt("(F10.4,4F10.2)", xi, yo, yc, yo - yc + off, cw::backa_cwl(xi)) << "\n";
    }
  }
  write_replaced(code + std::string(profile_table_suffix), t.str());
}

void cwl_xrf_output_window(float chi2, int n, std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w) {
  const Cwl_Fit_Data& f = cwl_fit;
  const auto& pv = f.cwl_params.pv;
  const auto& spv = f.cwl_params.spv;
  // The sigma of parameter i, or 0 when the sigma array does not reach that far.
  auto sp = [&](int i) { return i >= 1 && i <= static_cast<int>(spv.size()) ? at1(spv, i) : 0.0f; };
  (void)pv;
  Fit_Result_Files& r = quendo_files;
  const std::string file = trimmed(vp.fit_file_name);
  open_result_window("Constant wavelength data profile refinement:");
  // The blank record separates this fit from earlier ones, since the block is appended to its
  // file.
  add_record(r.ref, "");
  add_record(r.ref, " => TITLE: " + file);
  // A repeated fit writes into the same window, so a rule sets it off from the previous results.
  if (vp.quendo_again) {
    show("");
    show(std::string(120, '-'));
    show(" Data file            : " + file);
    show("");
  }
  show("");
  show(" Data file            : " + file);
  if (vp.fit_from_pik) {
    show(" Input parameters file: " + trimmed(vp.file_name(FILE_NAME_PIK)));
    show("");
    show(" => TITLE: " + trimmed(vp.fichier_reduit));
  } else {
    show(" => TITLE: " + file);
  }
  show("! 2Theta(in)    2Theta(fin)    No. of Peaks ");
  show(fio::fmt("(2F12.4,I9)", f.Ang_init, f.Ang_fin, f.Npeak));
  show(fio::fmt("(A,2F14.6)", " => Wave (A)                :", f.Lambda1, f.Lambda2));
  static const char* labels[9] = {" => Kalph2/Kalph1 ratio     :", " => Asymmetry parameter(S_L):",
                                  " => Asymmetry parameter(D_L):", " => Parameter  U            :",
                                  " => Parameter  V            :", " => Parameter  W            :",
                                  " => Parameter  Z            :", " => Parameter Eta0          :",
                                  " => Parameter  X            :"};
  for (int i = 1; i <= 9; ++i) show(fio::fmt("(A,2F14.6)", labels[i - 1], f.value(i), sp(i)));
  show("   Scatt. Variable       Background           Sigma");
  for (int i = 1; i <= f.Nbac; ++i) show(fio::fmt("(3F18.4)", f.bg_pos(i), f.value(9 + i), sp(9 + i)));
  add_record(r.ref, "!   Position      Sigma     Intensity       Sigma       FWHM        Sigma       Eta         Sigma"
                    "       HG**2          HG        HL       Beta_G       Beta_L       Beta        Imax");
  show("");
  show("!   Position      Sigma     Intensity       Sigma     Shf_FWHM       Sigma     Shf_Eta       Sigma"
       "        FWHM       Sigma         eta       Sigma       HG**2          HG          HL      Beta_G"
       "      Beta_L        Beta        Imax");

  // Must precede the loop, which reads widths, mixings and derivatives from the model's work
  // quantities. The returned free values are needed again for the peak heights.
  const std::vector<float> a = refresh_cwl_widths();

  for (int j = 1; j <= f.Npeak; ++j) {
    const int k = f.peak_index(j);
    const auto& p = at1(cw::cwl_work.peak, j);
    // Error propagation without correlations: the sigma of the peak's own shift and those of U, V,
    // W and Z, each times the width's derivative, add in squares. A shift sigma of 0.003 with a
    // single other term of 0.004 gives 0.005.
    const float sfwhm = std::sqrt(sp(k + 2) * sp(k + 2) + std::pow(sp(4) * p.dg1_du, 2.0f) +
                                  std::pow(sp(5) * p.dg1_dv, 2.0f) + std::pow(sp(6) * p.dg1_dw, 2.0f) +
                                  std::pow(sp(7) * p.dg1_dz, 2.0f));
    // The same for the mixing; the sigma of Eta0 enters with factor 1 because Eta0 adds directly
    // to eta.
    const float seta = std::sqrt(sp(k + 3) * sp(k + 3) + sp(8) * sp(8) + std::pow(sp(9) * p.de1_dx, 2.0f));
    float imax = 0;
    // The model evaluated at the peak's own position, reported as Imax.
    cw::sum_pv_peaks(2, f.value(k), imax, a, std::nullopt);
    // Integral breadth as area over height: intensity 500 and height 2500 give 0.2. This value is
    // printed for a peak without Voigt widths; otherwise the pseudo-Voigt breadth replaces it
    // below.
    float beta = imax != 0.0f ? f.value(k + 1) / imax : 0.0f;
    const float g = cw::fwhm1(j), e = cw::eta1(j);
    if (non_voigtian(j)) {
      // The five star fields stand for HG**2, HG, HL, Beta_G and Beta_L, which need a valid split.
      add_record(r.ref, fio::fmt("(2F12.6,1X,2F12.2,1X,4F12.6,5A,F12.6,1X,F12.1)", f.value(k), sp(k), f.value(k + 1),
                                 sp(k + 1), g, sfwhm, e, seta, stars, stars, stars, stars, stars, beta, imax) +
                            flagged(r.flag));
      show(fio::fmt("(2F12.6,1X,2F12.2,1X,8F12.6,5A,F12.6,1X,F12.2)", f.value(k), sp(k), f.value(k + 1), sp(k + 1),
                    f.value(k + 2), sp(k + 2), f.value(k + 3), sp(k + 3), g, sfwhm, e, seta, stars, stars, stars, stars,
                    stars, beta, imax));
      if (vp.create_IRF_file)
        add_record(r.irf, fio::fmt("(1X,F12.6,1X,2A,2F12.6)", f.value(k), stars, stars, f.value(2), f.value(3)));
    } else {
      tch.h = g;
      tch.eta = e;
      // A failed split leaves the function at once, so the remaining peaks, the agreement factors
      // and the list of files are not shown. Records gathered up to here stay in their blocks.
      if (!tch_split()) return;
      const Breadths b = breadths_of_split();
      beta = pseudo_voigt_breadth(g, e);
      add_record(r.ref, fio::fmt("(2F12.6,1X,2F12.2,1X,10F12.6,F12.2)", f.value(k), sp(k), f.value(k + 1), sp(k + 1),
                                 g, sfwhm, e, seta, b.hg * b.hg, b.hg, b.hl, b.beta_g, b.beta_l, beta, imax) +
                            flagged(r.flag));
      show(fio::fmt("(2F12.6,1X,2F12.2,1X,14F12.6,F12.2)", f.value(k), sp(k), f.value(k + 1), sp(k + 1),
                    f.value(k + 2), sp(k + 2), f.value(k + 3), sp(k + 3), g, sfwhm, e, seta, b.hg * b.hg, b.hg, b.hl,
                    b.beta_g, b.beta_l, beta, imax));
      // The record holds position, Gaussian and Lorentzian FWHM and the two asymmetry parameters,
      // global parameters 2 and 3.
      if (vp.create_IRF_file)
        add_record(r.irf, fio::fmt("(1X,F12.6,1X,4F12.6)", f.value(k), b.hg, b.hl, f.value(2), f.value(3)));
    }
    if (vp.X_space == 1) {
      if (f.Lambda1 > vp.eps) {
        // Bragg's law with half of 2theta in radians: lambda 1.54 at 30 degrees gives 1.54 / (2 *
        // 0.2588) = 2.975.
        const float d = f.Lambda1 / (2.0f * std::sin(0.5f * f.value(k) * static_cast<float>(pi / 180.0)));
        add_record(r.rst, fio::fmt("(2F12.6,F12.5,2F12.2,1X,4F12.6)", f.value(k), sp(k), d, f.value(k + 1), sp(k + 1),
                                   g, sfwhm, e, seta) + flagged(r.flag));
      } else {
        // Without a wavelength the d column is left out rather than filled with zero, so the row
        // is one number shorter.
        add_record(r.rst, fio::fmt("(2F12.6,2F12.2,1X,4F12.6)", f.value(k), sp(k), f.value(k + 1), sp(k + 1), g,
                                   sfwhm, e, seta) + flagged(r.flag));
      }
    }
  }

  // The count of refined parameters lowers the degrees of freedom in Rexp.
  const Agreement_Factors af = agreement_factors(n, yobs, ycalc, w, f.cwl_controls.npvar);
  // Padded to 256 characters and sent past show(), which would trim the padding off.
  auto untrimmed = [](std::string s) {
    s.resize(256, ' ');
    return s;
  };
  detail::window_line(vp.quendo_text_window, untrimmed("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 "));
  detail::window_line(vp.quendo_text_window,
                      untrimmed(fio::fmt("(2F10.1,2X,F10.4,2X,G14.6)", static_cast<float>(af.rp),
                                         static_cast<float>(af.rwp), static_cast<float>(af.rexp), chi2)));

  if (vp.IRF_known && vp.create_IPC_file) {
    if (vp.X_space == 1) {
      // On a failed root search the IPC block is not written here and the function ends before the
      // list of output files.
      if (!irf_corrections()) return;
      if (r.ipc_open) {
        append_block(r.ipc_name, r.ipc);
        // Cleared and marked closed after writing, so close_result_files() does not append the
        // same section a second time.
        r.ipc.clear();
        r.ipc_open = false;
      }
      vp.info_box = message_box(name_stem(file) + "_PF.IPC" + " FILE has been created", "Vantor message:");
    } else {
      message_box("!! Data are not angular dispersive: IRF corrections can not be performed !!", "Vantor message:");
    }
  }

  const std::string stem = listed_stem();
  show("");
  show(" Output files:");
  // Uses the stem without directory and the same suffix constants the writers use, so the listed
  // names follow a change of suffix.
  const auto listed = [&stem](std::string_view suffix, const std::string& what) {
    show("    . " + stem + std::string(suffix) + ":  " + what);
  };
  listed(refined_input_suffix, "input file with refined parameters ");
  listed(listing_suffix, "summary of the fitting procedure");
  listed(refined_parameters_suffix, "refined profile parameters (positions, intensities, H ... and sigmas)");
  listed(profile_table_suffix, "calculated and observed profiles");
  if (vp.create_IRF_file)
    show("    . " + stem + "_PF.IRF:  instrumental resolution file");
  else if (vp.create_IPC_file)
    show("    . " + stem + "_PF.IPC:  intrinsic profile components");
  show(std::string(80, '*'));
}

}  // namespace vantor
