// The instrumental resolution: widths at one angle, the FWHM and IRF curves,
// and the instrumental-resolution files.
#include "instrument_resolution.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "cw_peak_model.h"
#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "pattern_writers.h"
#include "resolution_dialogs.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "reader_support.h"
#include "tch_width_split.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;
using tlvr::at1;

// Reads instrumental-resolution files into shared parameters, computes peak widths from them and
// turns the widths into curves. vp.IRESO decides both how a file is parsed and which width formula
// applies, so it has to be set before read_irf_file, and the parameters have to be known before a
// curve is calculated. The curve commands step through 2theta, write .xy files and load these back
// as patterns to be drawn. A failed read is reported through vp.Lecture_ok and a cancelled dialog
// through vp.click_on_ok, while a negative width marks an angle where the formula has no solution.
constexpr double pi = 3.141592653589793;
const std::string caption = "Vantor message:";

// theta in radians of a 2theta in degrees.
double theta_of(float two_theta) { return 0.5 * two_theta * pi / 180.0; }

// The list-directed reals of a text; false unless all `count` read.
bool read_reals(const std::string& text, std::vector<float>& out, std::size_t count) {
  // Reads into a copy, so out keeps its old content when fewer than count numbers are found.
  std::vector<float> v(count, 0.0f);
  if (reading::list_values(text, v) != 0) return false;
  out = v;
  return true;
}

// The limits line of the curve files.
std::string limits_line(float lo, float hi) { return fio::fmt("(A,3F6.1)", "! ", lo, 1.0f, hi); }

std::string point_line(float x, float y) { return fio::fmt("(1X,F6.2,1X,F8.4)", x, y); }
std::string problem_line(float x) { return fio::fmt("(1X,F6.2,1X,A)", x, "problem"); }

// Loads a written curve as a new pattern.
void load_curve(const std::string& name) {
  // lecture_fichier gets the format and the file name through vp, so the file must be complete on
  // disk by now.
  vp.Num_file_format = 1;
  vp.current_file_name = name;
  lecture_fichier();
}

// The diffractometer of pattern 1 as recorded by its dialog.
int recorded_diffractometer() { return vp.my_diffracto.size() >= 1 ? vp.my_diffracto(1) : 0; }

// A line begins with the keyword after its leading blanks.
bool keyword(const std::string& line, const std::string& word) {
  // A plain prefix test, case-sensitive and without a check for the end of the word: JOBTYPE also
  // matches JOBT.
  const std::string l = adjustl(line);
  return l.compare(0, word.size(), word) == 0;
}
// Characters from position `from` (1-based) of the left-aligned line.
std::string after(const std::string& line, std::size_t from) {
  // For "WAVE 1.5406" and from = 5 the result is " 1.5406"; a line shorter than from gives an
  // empty text.
  const std::string l = adjustl(line);
  return l.size() >= from ? l.substr(from - 1) : std::string();
}

void irf_failure(const std::string& text) {
  vp.info_box = message_box(text, caption);
  vp.Lecture_ok = false;
}

// The table of a resolution file of kind 4 or 8.
bool read_table(std::istream& in, const std::string& name) {
  std::string line;
  bool have = false;
  // Only lines starting with ! or # are passed over; a blank line ends the search and is taken as
  // data.
  while (read_line(in, line) == 0) {
    const std::string l = adjustl(line);
    if (!l.empty() && (l[0] == '!' || l[0] == '#')) continue;
    have = true;
    break;
  }
  // The wavelength line is optional. When present, the number of points must follow on the very
  // next line, as comments are no longer skipped there.
  if (have && keyword(line, "WAVE")) {
    if (!read_wave(after(line, 5))) {
      vp.Lecture_ok = false;
      return false;
    }
    have = read_line(in, line) == 0;
  }
  if (!have) {
    irf_failure("Problem reading " + name + " file ");
    return false;
  }
  std::vector<float> count;
  // The count is read as a real, so a fraction such as 12.5 or a negative number has to be refused
  // explicitly.
  if (!read_reals(line, count, 1) || count[0] != std::floor(count[0]) || count[0] < 0) {
    irf_failure("Problem reading number of points in " + name + " file ");
    return false;
  }
  const int n = static_cast<int>(count[0]);
  // The rows in free form: a row may span lines.
  std::string rest, more;
  while (read_line(in, more) == 0) rest += more + "\n";
  std::vector<float> values;
  if (!read_reals(rest, values, static_cast<std::size_t>(3 * n))) {
    irf_failure("Problem reading values of HG,HL in " + name + " file ");
    return false;
  }
  // The table holds 100 rows, more when the file has more.
  const int capacity = std::max(100, n);
  // The arrays are replaced only when too small, so after a shorter table old rows can remain
  // behind the new ones; npts_IRF marks the end of the valid rows.
  for (Array1<float>* a : {&vp.X_IRESO_4, &vp.HG_IRESO_4, &vp.HL_IRESO_4})
    if (!a->allocated() || a->size() < capacity) a->allocate(capacity);
  vp.npts_IRF = n;
  // The values run row by row as angle, HG, HL: row 2 takes values[3], values[4] and values[5].
  for (int i = 1; i <= n; ++i) {
    vp.X_IRESO_4(i) = values[static_cast<std::size_t>(3 * (i - 1))];
    vp.HG_IRESO_4(i) = values[static_cast<std::size_t>(3 * (i - 1) + 1)];
    vp.HL_IRESO_4(i) = values[static_cast<std::size_t>(3 * (i - 1) + 2)];
  }
  return true;
}

// The keyword block of a time-of-flight resolution file.
bool read_tof_block(std::istream& in, const std::string& name) {
  std::string line;
  // Counts SIGMA lines, so a bank is recognised by having one.
  int banks = 0;
  const bool multi = vp.file_type.multi_bank;
  const int wanted = std::max(vp.selected_BANK, 1);
  auto numbers = [&](std::size_t count, std::vector<float>& v) { return read_reals(after(line, 6), v, count); };
  while (read_line(in, line) == 0) {
    const std::string l = adjustl(line);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    std::vector<float> v;
    if (keyword(l, "END")) {
      // With multi-bank data and selected_BANK 2, the first END finds banks at 1 and reading goes
      // on; the lines of the second bank overwrite the values of the first, and the second END
      // stops. A keyword that the second bank lacks keeps the value of the first.
      if (banks == vp.selected_BANK || (!multi && banks >= 1)) break;
    } else if (keyword(l, "JOBT")) {
      vp.JOBT_string = after(l, 5);
      vp.JOBT_logical = true;
    } else if (keyword(l, "TOFRG")) {
      vp.TOFRG_string = after(l, 6);
      vp.TOFRG_logical = true;
    } else if (keyword(l, "TWOTH")) {
      vp.TWOTH_string = after(l, 6);
      vp.TWOTH_logical = true;
    } else if (keyword(l, "D2TOF")) {
      if (numbers(1, v)) {
        tof_fit.d_to_tof = v[0];
        vp.D2TOT_string = after(l, 6);
        vp.D2TOT_logical = true;
      }
    } else if (keyword(l, "SIGMA")) {
      if (numbers(3, v)) vp.sig2 = v[0], vp.sig1 = v[1], vp.sig0 = v[2];
      at1(tof_fit.tof_params.pv, 3) = vp.sig2;
      at1(tof_fit.tof_params.pv, 4) = vp.sig1;
      at1(tof_fit.tof_params.pv, 5) = vp.sig0;
      ++banks;
    } else if (keyword(l, "GAMMA")) {
      if (numbers(3, v)) vp.gamma2 = v[0], vp.gamma1 = v[1], vp.gamma0 = v[2];
    } else if (keyword(l, "ALFBE")) {
      if (numbers(4, v)) vp.alfa0 = v[0], vp.beta0 = v[1], vp.alfa1 = v[2], vp.beta1 = v[3];
    } else if (keyword(l, "ALFBT")) {
      if (numbers(4, v)) vp.alfa0t = v[0], vp.beta0t = v[1], vp.alfa1t = v[2], vp.beta1t = v[3];
    }
  }
  // Multi-bank data must contain the selected bank: asking for bank 5 in a file with 3 ends here.
  // Otherwise one bank of any number is enough.
  if (multi && banks < wanted) {
    irf_failure("! NO IRF defined for the BANK #" + fio::fmt("(I1)", vp.selected_BANK) + " in the " + name +
                " IRF file !");
    return false;
  }
  if (banks == 0) {
    irf_failure("Problem reading " + name + " file ");
    return false;
  }
  return true;
}

// The keyword block of an angle-dispersive resolution file, up to its line
// of six parameters.
bool read_cwl_block(std::istream& in, const std::string& name) {
  std::string line;
  // The loop ends at the first line that is neither a comment nor a known keyword. That line must
  // hold the six parameters, so an unknown keyword before it fails the read, and whatever follows
  // it is not read.
  while (read_line(in, line) == 0) {
    const std::string l = adjustl(line);
    if (!l.empty() && (l[0] == '!' || l[0] == '#')) continue;
    struct Text_Keyword {
      const char* word;
      std::string* text;
      bool* flag;
    };
    // Ties each keyword to the text and the flag it fills. The text is taken from position 5,
    // which suits the four-letter words and also RKK followed by one blank.
    const Text_Keyword texts[] = {{"JOBT", &vp.JOBT_string, &vp.JOBT_logical}, {"THRG", &vp.THRG_string, &vp.THRG_logical},
                                  {"CTHM", &vp.CTHM_string, &vp.CTHM_logical}, {"RKK", &vp.RKK_string, &vp.RKK_logical},
                                  {"GEOM", &vp.GEOM_string, &vp.GEOM_logical}, {"PROF", &vp.PROF_string, &vp.PROF_logical}};
    bool matched = false;
    for (const Text_Keyword& k : texts)
      if (!l.empty() && keyword(l, k.word)) {
        *k.text = after(l, 5);
        *k.flag = true;
        matched = true;
        break;
      }
    if (matched) continue;
    if (keyword(l, "ASYM")) {
      std::vector<float> v;
      // asym_param and the fit parameters 2 and 3 change only when both numbers are read; the flag
      // below is set either way.
      if (read_reals(after(l, 6), v, 2)) {
        vp.asym_param = {v[0], v[1]};
        at1(cwl_fit.cwl_params.pv, 2) = v[0];
        at1(cwl_fit.cwl_params.pv, 3) = v[1];
      }
      vp.ASYM_logical = true;
      continue;
    }
    if (keyword(l, "WAVE")) {
      if (!read_wave(after(l, 5))) {
        vp.Lecture_ok = false;
        return false;
      }
      continue;
    }
    std::vector<float> v;
    if (!read_reals(l, v, 6)) {
      irf_failure("Problem reading " + name + " file ");
      return false;
    }
    // The file gives U, V, W, X, Y, Z in this order. The first three also go to the fit parameters
    // 4 to 6, the indices from which caglioti_formula takes u, v and w.
    vp.my_U = v[0], vp.my_V = v[1], vp.my_W = v[2], vp.my_X = v[3], vp.my_Y = v[4], vp.my_Z = v[5];
    Cwl_Fit_Data& f = cwl_fit;
    at1(f.cwl_params.pv, 4) = vp.my_U;
    at1(f.cwl_params.pv, 5) = vp.my_V;
    at1(f.cwl_params.pv, 6) = vp.my_W;
    for (int k = 1; k <= f.Npeak; ++k) at1(f.cwl_params.pv, f.peak_index(k) + 2) = 0.0f;
    // For IRESO -1, my_X and my_Y are the constant and the slope of eta in 2theta, as
    // irf_calculation uses them, and the fit holds them as parameters 8 and 9. For the other kinds
    // they are not copied.
    if (vp.IRESO == -1) {
      at1(f.cwl_params.pv, 8) = vp.my_X;
      at1(f.cwl_params.pv, 9) = vp.my_Y;
    }
    vp.IRF_known = true;
    return true;
  }
  // The file ends before its parameter line.
  irf_failure("Problem reading " + name + " file ");
  return false;
}

void info_line(const std::string& text) {
  if (vp.IRF_IRESO_window != 0 && rw::window_exists(vp.IRF_IRESO_window))
    rw::write_scroll_line(vp.IRF_IRESO_window, kit_text(text));
}

}  // namespace

// Tests U*tan**2 + V*tan + W first, because a negative square has no real root. At 2theta = 90 the
// tangent is 1, so U = 0.1, V = -0.2, W = 0.05 give -0.05: a message appears and fwhm becomes
// -0.1, the mark at which fwhm_calculation stops its curve.
void caglioti_formula(float two_theta, float& fwhm) {
  const double t = theta_of(two_theta);
  const float u = cwl_fit.value(4), v = cwl_fit.value(5), w = cwl_fit.value(6);
  const double tn = std::tan(t);
  const float h2 = static_cast<float>(u * tn * tn + v * tn + w);
  if (h2 < 0.0f) {
    message_box("! Square of FWHM negative: check your U,V,W,Z parameters !", caption);
    fwhm = -0.1f;
    return;
  }
  // The width the fit gives a peak there: Z adds to the root.
  fwhm = cw_diffraction_pv::instrument_fwhm(two_theta);
}

// IRESO chooses the formula: direct for 1 and -2, solved from H and eta for -1, while other values
// leave both arguments as they came. A negative square sets hg to -0.1, and hl may then be unset,
// so a caller must test hg before using either. For IRESO 1 at 2theta = 90 (tangent 1), U = 0.04,
// V = -0.02, W = 0.02 give a square of 0.04 and hg = 0.2.
void calcul_hg_hl(float two_theta, float& hg, float& hl) {
  const double t = theta_of(two_theta);
  const double tn = std::tan(t), c = std::cos(t);
  float hg2 = 0.0f;
  if (vp.IRESO == -2) {
    hg2 = static_cast<float>(vp.my_U * tn * tn + vp.my_V * tn + vp.my_W + vp.my_Z / c);
    hl = 0.0f;
  } else if (vp.IRESO == 1) {
    hg2 = static_cast<float>(vp.my_U * tn * tn + vp.my_V * tn + vp.my_W);
    hl = static_cast<float>(vp.my_X * tn + vp.my_Y / c + vp.my_Z);
  } else if (vp.IRESO == -1) {
    const float h2 = static_cast<float>(vp.my_U * tn * tn + vp.my_V * tn + vp.my_W);
    if (h2 < 0.0f) {
      message_box("! Square of H negative: check your U,V,W parameters !", caption);
      hg = -0.1f;
      return;
    }
    const float h = std::sqrt(h2);
    // zbrent is handed only the function and its interval, so the inputs travel through the shared
    // tch: tch.eta has to be set before this call, as irf_calculation does. The root q is HL/H,
    // which lies between 0 and 1.
    const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
    tch.ratio = q;
    // A failed solve is read from the shared flag, since the return value is just a number.
    if (!vp.Lecture_ok) {
      message_box("! Problem to solve the TCH equations !", caption);
      hg = -0.1f;
      return;
    }
    hl = q * h;
    // Both go into tch before the second solve, which looks for the Gaussian width between 0 and
    // the full width h.
    tch.h = h;
    tch.hl = hl;
    hg = zbrent(fgau, 0.0f, h, 1.0e-6f);
    return;
  } else {
    return;
  }
  if (hg2 < 0.0f) {
    message_box("! Square of HG negative: check U,V,W parameters !", caption);
    hg = -0.1f;
    return;
  }
  hg = std::sqrt(hg2);
}

void calcul_beta(float beta_g, float beta_l, float& beta) {
  const double sqrt_pi = std::sqrt(pi);
  // With beta_l = 0, k is 0, d is 0.5 * 2 = 1 and beta equals beta_g; k = 1 gives d of about
  // 0.423. beta_g is a divisor and must not be 0, so a purely Lorentzian width cannot be passed.
  const double k = beta_l / (beta_g * sqrt_pi);
  const double d = 0.5 * std::sqrt(pi * k * k + 4.0) - 0.5 * k * sqrt_pi - 0.234 * k * std::exp(-2.176 * k);
  beta = static_cast<float>(beta_g / d);
}

void fwhm_calculation() {
  float lo = 10.0f, hi = 150.0f;
  if (recorded_diffractometer() == 0) {
    dialog_box_caglioti_params(lo, hi);
  } else {
    // A diffractometer is known: its parameters and the proposed limits.
    vp.click_on_ok = true;
  }
  if (!vp.click_on_ok) return;
  std::ostringstream out;
  out << fio::fmt("(4(A,F7.4))", "! Instrumental resolution fonction: U = ", vp.my_U, " V = ", vp.my_V, " W = ",
                  vp.my_W, " Z = ", vp.my_Z)
      << "\n";
  out << "! Modified Caglioti formula: FWHM = SQRT(U*TAN2(theta) + V.TAN(theta) + W) + Z/cos(theta)\n";
  out << limits_line(lo, hi) << "\n";
  // One point per whole degree with both ends included: 10 to 150 gives 141 points, and a limit of
  // 10.7 starts at 10.
  const int i0 = static_cast<int>(std::trunc(lo)), i1 = static_cast<int>(std::trunc(hi));
  for (int k = 0; k <= i1 - i0; ++k) {
    const float x = static_cast<float>(i0 + k);
    float fwhm = 0;
    caglioti_formula(x, fwhm);
    // The curve stops at the first angle without a width and names it in the file; the points
    // before it are kept.
    if (fwhm < 0.0f) {
      out << problem_line(x) << "\n";
      break;
    }
    out << point_line(x, fwhm) << "\n";
  }
  const bool written = write_output_file("caglioti.xy", out.str());
  message_box("Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file", caption);
  // Without the file there is nothing to load, so the flag below is set only after a successful
  // write.
  if (!written) return;
  vp.caglioti_IRF = true;
  load_curve("caglioti.xy");
  if (vp.Lecture_ok) {
    dessin();
    modification_menus();
  }
}

void irf_calculation() {
  float lo = 10.0f, hi = 150.0f;
  // With no recorded diffractometer, only IRESO 1, -1, 4 and 8 open a dialog. For another value
  // click_on_ok keeps what an earlier dialog left in it.
  if (recorded_diffractometer() == 0) {
    if (vp.IRESO == 1)
      dialog_box_irf_hg_hl(lo, hi, 1);
    else if (vp.IRESO == -1)
      dialog_box_irf_hg_hl(lo, hi, -1);
    else if (vp.IRESO == 4 || vp.IRESO == 8)
      dialog_box_irf_ireso_4(lo, hi);
  } else {
    vp.click_on_ok = true;
  }
  if (!vp.click_on_ok) return;
  // These two select the formulas quoted in the headings; for the tables of kinds 4 and 8 no
  // formula is quoted.
  const bool one = vp.IRESO == 1, minus = vp.IRESO == -1;
  const std::string dashes = "!  " + std::string(65, '-');
  const std::string uvw = fio::fmt("(3(A,F7.4))", "!      U = ", vp.my_U, ";  V = ", vp.my_V, ";  W = ", vp.my_W);
  const std::string xyz = fio::fmt("(3(A,F7.4))", "!      X = ", vp.my_X, ";  Y = ", vp.my_Y, ";  Z = ", vp.my_Z);
  std::ostringstream g, l, h;
  g << "!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.\n" << dashes << "\n"
    << "!  Instrumental resolution fonction:\n";
  if (one)
    g << "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W\n!   (HL    = X.tan(theta) + Y/cos(theta) + Z)\n"
      << uvw << "\n";
  if (minus)
    g << "!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W\n!   (ETA     = Eta_0 + X.2theta  + Y.2theta**2)\n"
      << uvw << "\n";
  g << limits_line(lo, hi) << "\n";
  l << "!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.\n" << dashes << "\n"
    << "!  Instrumental resolution fonction:\n";
  if (one) l << "!   (HG**2 = U.tan**2(theta) + V.tan(theta) + W)\n!   HL    = X.tan(theta) + Y/cos(theta) + Z\n";
  if (minus)
    l << "!   (FWHM**2 = U.tan**2(theta) + V.tan(theta) + W)\n!   ETA     = Eta_0 + X.2theta  + Y.2theta**2\n";
  l << xyz << "\n" << limits_line(lo, hi) << "\n";
  h << "!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.\n" << dashes << "\n" << "!  Instrumental resolution fonction:\n";
  if (one) h << "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W\n!   HL    = X.tan(theta) + Y/cos(theta) + Z\n";
  if (minus) h << "!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W\n!   ETA     = Eta_0 + X.2theta  + Y.2theta**2\n";
  h << "!   T.C.H.: H = f(HG; HL)\n" << limits_line(lo, hi) << "\n";
  const int i0 = static_cast<int>(std::trunc(lo)), i1 = static_cast<int>(std::trunc(hi));
  for (int k = 0; k <= i1 - i0; ++k) {
    const int n = i0 + k;
    const float x = static_cast<float>(n);
    float hg = 0, hl = 0;
    if (vp.IRESO == 1 || vp.IRESO == -1) {
      // Eta_0, X and Y of the heading are my_X, my_Y and my_Z here: 0.5, 0.001 and 0 give eta =
      // 0.6 at an angle of 100. It must be set before calcul_hg_hl, which solves for the ratio of
      // widths that yields this eta.
      if (minus) tch.eta = vp.my_X + vp.my_Y * x + vp.my_Z * static_cast<float>(n * n);
      calcul_hg_hl(x, hg, hl);
      // Only the Gaussian file records the failing angle, but all three curves end there.
      if (hg < 0.0f) {
        g << problem_line(x) << "\n";
        break;
      }
    } else if ((vp.IRESO == 4 || vp.IRESO == 8) && vp.npts_IRF >= 2 && vp.X_IRESO_4.size() >= vp.npts_IRF) {
      // A table has no formula, so both widths are interpolated from its rows; with fewer than two
      // rows they stay 0.
      interpolation_cubic_spline(vp.X_IRESO_4.data(), vp.HG_IRESO_4.data(), vp.npts_IRF, x, hg);
      interpolation_cubic_spline(vp.X_IRESO_4.data(), vp.HL_IRESO_4.data(), vp.npts_IRF, x, hl);
    }
    g << point_line(x, hg) << "\n";
    l << point_line(x, hl) << "\n";
    h << point_line(x, tch_fwhm(hg, hl)) << "\n";
  }
  // The chain stops at the first file that cannot be written, and then none of the three is
  // loaded.
  const bool written = write_output_file("IRF_HG.xy", g.str()) && write_output_file("IRF_HL.xy", l.str()) &&
                       write_output_file("IRF_Hpv.xy", h.str());
  message_box("\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created", caption);
  if (!written) return;
  vp.NPROF7_IRF = true;
  vp.IRF_known = true;
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}) load_curve(name);
  if (vp.Lecture_ok) {
    dessin();
    modification_menus();
  }
}

bool read_wave(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  if (fields.empty()) return false;
  std::vector<float> v;
  // Up to three fields must all be numbers. With more, none is parsed: the wavelengths stay as
  // they were and the line still counts as read.
  if (fields.size() <= 3 && !read_reals(text, v, fields.size())) return false;
  if (fields.size() == 1) {
    vp.alpha1 = vp.alpha2 = v[0];
    vp.ratio_I = 1.0f;
  } else if (fields.size() == 2) {
    vp.alpha1 = v[0];
    vp.alpha2 = v[1];
    // Two wavelengths closer than vp.eps are treated as one, with ratio_I = 1; a pair further
    // apart gets 0.5, because the line gives no ratio of its own.
    if (std::fabs(vp.alpha2 - vp.alpha1) < vp.eps) {
      vp.alpha2 = vp.alpha1;
      vp.ratio_I = 1.0f;
    } else {
      vp.ratio_I = 0.5f;
    }
  } else if (fields.size() == 3) {
    vp.alpha1 = v[0], vp.alpha2 = v[1], vp.ratio_I = v[2];
  }
  vp.WAVE_logical = true;
  vp.Lecture_ok = true;
  return true;
}

void read_irf_file(const std::string& show) {
  const bool window = show == "yes";
  // Cleared first, so that a keyword missing from this file does not show the text of an earlier
  // one.
  vp.JOBT_logical = vp.THRG_logical = vp.CTHM_logical = vp.RKK_logical = vp.GEOM_logical = vp.PROF_logical =
      vp.ASYM_logical = false;
  const std::string name = trimmed(vp.IRF_file_name);
  std::ifstream in(name, std::ios::binary);
  std::string title;
  // The first line is taken as a title and is not searched for keywords, so parameters have to
  // start on the second.
  if (!in || read_line(in, title) != 0) {
    irf_failure("Problem reading " + name + " file ");
    return;
  }
  bool good = true;
  if (vp.IRESO == 0) {
    // Nothing more is read.
  } else if (vp.IRESO == 4 || vp.IRESO == 8) {
    // Tables are recognised by IRESO before the kind of data is looked at, so both kinds share one
    // reader.
    good = read_table(in, name);
  } else if (vp.data_tof) {
    good = read_tof_block(in, name);
  } else if (vp.data_2theta) {
    good = read_cwl_block(in, name);
  }
  if (!good) return;
  if (vp.IRESO != 0 && vp.IRESO != 4 && vp.IRESO != 8)
    for (int i = 1; i <= 9; ++i) at1(cwl_fit.cwl_params.code, i) = 0;
  if (vp.IRESO != 0) vp.IRF_known = true;
  if (window) write_irf_info();
}

void select_ireso_value() {
  // codes and labels run in parallel, and radio button i sits at items[i + 1] behind the group
  // box, so a new kind has to be added in step everywhere, including the array sizes and the
  // loops.
  static const int codes[7] = {-1, 1, 2, 3, 4, 5, 8};
  static const char* labels[7] = {"IRESO = -1", "IRESO =  1", "IRESO =  2", "IRESO =  3",
                                  "IRESO =  4", "IRESO =  5 (TOF data)", "IRESO =  8 (idem IRESO=4 with S_L, D_L)"};
  std::vector<rw::Dialog_t> items(10);
  rw::set_dialog_item(items[0], {.kind = rw::DI_GROUP, .label = "", .width = 150});
  for (int i = 0; i < 7; ++i)
    rw::set_dialog_item(items[static_cast<std::size_t>(i + 1)],
                        {.kind = rw::DI_RADIO, .label = labels[i],
                         .value = (vp.data_tof ? codes[i] == 5 : codes[i] == 4) ? 1 : 0, .width = 150});
  rw::set_dialog_item(items[8], {.kind = rw::DI_OK, .label = "OK"});
  rw::set_dialog_item(items[9], {.kind = rw::DI_CANCEL, .label = "Cancel"});
  const int code = show_dialog(items, "Select IRESO value:", menu_module().fenetre_principale, 0.3f, 0.3f, 160);
  vp.click_on_ok = false;
  // Cancel therefore also drops the earlier choice and leaves 0, for which read_irf_file reads no
  // more than the title.
  vp.IRESO = 0;
  if (code != rw::IDOK) return;
  for (int i = 0; i < 7; ++i)
    if (items[static_cast<std::size_t>(i + 1)].value == 1) vp.IRESO = codes[i];
  // The kind of data follows from the choice, 5 being time of flight, so that read_irf_file goes
  // to the matching reader.
  vp.data_tof = vp.IRESO == 5;
  vp.data_2theta = !vp.data_tof;
  vp.click_on_ok = true;
}

void select_irf_file(const std::string& mode) {
  vp.click_on_ok = false;
  std::string file = trimmed(vp.IRF_file_name);
  if (!get_open_file_name(file, "Select an IRF file:", trimmed(vp.data_directory), "IRF files|*.IRF|")) return;
  vp.IRF_file_name = file;
  select_ireso_value();
  if (!vp.click_on_ok) return;
  read_irf_file("yes");
  // Curves are made for these four kinds only; for 2, 3 and 5 the file is just read and shown. The
  // mode is matched on its first four letters, so "calc" and "calculate" do the same.
  if (vp.Lecture_ok && (vp.IRESO == 1 || vp.IRESO == -1 || vp.IRESO == 4 || vp.IRESO == 8) &&
      mode.compare(0, 4, "calc") == 0)
    irf_calculation();
}

void write_irf_info() {
  // The earlier window is destroyed before its handle is overwritten, so at most one such window
  // is open.
  if (vp.IRF_IRESO_window != 0 && rw::window_exists(vp.IRF_IRESO_window)) rw::destroy_window(vp.IRF_IRESO_window);
  const int font = rw::select_font("courier", 10);
  vp.IRF_IRESO_window = rw::create_window(kit_text(" Instrumental Resolution Function:  "), rw::SCROLL_TEXT, 0.2f,
                                          0.05f, 0.6f, 0.35f, font, rw::load_icon("vantor_icon"));
  rw::capture_mouse_events(vp.IRF_IRESO_window, drag_proc, rw::MOUSE_DRAG_OUT);
  info_line(" => Instrumental Resolution read from file: " + trimmed(vp.IRF_file_name));
  info_line("");
  if (vp.WAVE_logical) info_line(" WAVE " + fio::fmt("(3F10.5)", vp.alpha1, vp.alpha2, vp.ratio_I));
  const std::pair<bool, std::pair<const char*, const std::string*>> texts[] = {
      {vp.JOBT_logical, {" JOBT ", &vp.JOBT_string}}, {vp.THRG_logical, {" THRG ", &vp.THRG_string}},
      {vp.CTHM_logical, {" CTHM ", &vp.CTHM_string}}, {vp.RKK_logical, {" RKK  ", &vp.RKK_string}},
      {vp.GEOM_logical, {" GEOM ", &vp.GEOM_string}}, {vp.PROF_logical, {" PROF ", &vp.PROF_string}}};
  for (const auto& [on, t] : texts)
    if (on) info_line(t.first + trimmed(*t.second));
  if (vp.ASYM_logical) info_line(" ASYM " + fio::fmt("(2(2X,F8.4))", vp.asym_param[0], vp.asym_param[1]));
  if (vp.TOFRG_logical) info_line(" TOFRG " + trimmed(vp.TOFRG_string));
  if (vp.D2TOT_logical) info_line(" D2TOT " + trimmed(vp.D2TOT_string));
  if (vp.TWOTH_logical) info_line(" TWOTH " + trimmed(vp.TWOTH_string));
  info_line("");
  info_line(" => The resolution function is IRESOL:" + fio::fmt("(I4)", vp.IRESO));
  info_line("    Input resolution parameters:");
  if (vp.IRESO == 4 || vp.IRESO == 8) {
    info_line("");
    info_line("    2-Theta    Gaussian-HW   Lorentzian-HW");
    info_line("");
    for (int i = 1; i <= vp.npts_IRF && i <= vp.X_IRESO_4.size(); ++i)
      info_line(fio::fmt("(F12.4,2X,F12.6,3X,F12.6)", vp.X_IRESO_4(i), vp.HG_IRESO_4(i), vp.HL_IRESO_4(i)));
    info_line(" ");
    return;
  }
  if (vp.data_tof) {
    if (vp.IRESO != 5) return;
    info_line("");
    info_line("        Dtt1_i");
    info_line(fio::fmt("(F14.5)", tof_fit.d_to_tof));
    info_line("");
    info_line("        Sig2          Sig1          Sig0");
    info_line(fio::fmt("(3F14.5)", vp.sig2, vp.sig1, vp.sig0));
    info_line("");
    info_line("      Gamma2        Gamma1        Gamma0");
    info_line(fio::fmt("(3F14.5)", vp.gamma2, vp.gamma1, vp.gamma0));
    info_line("");
    info_line("      Alpha0         Beta0         Alpha1        Beta1");
    info_line(fio::fmt("(4F14.5)", vp.alfa0, vp.beta0, vp.alfa1, vp.beta1));
    info_line("");
    return;
  }
  if (vp.IRESO == -1) {
    info_line("   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS   ");
    info_line("   ETA  = XINS +YINS *q +ZINS *q*q");
    info_line("   (HG and HL are calculated for each reflection)");
  } else if (vp.IRESO == 1) {
    info_line("   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS   ");
    info_line("   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS");
  } else if (vp.IRESO == 2) {
    info_line("   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS   ");
    info_line("   HL    = (XINS*2q+YINS)*2q+ZINS");
  } else if (vp.IRESO == 3) {
    info_line("   HG**2 = (UINS*2q+VINS)*2q+WINS   ");
    info_line("   HL    = (XINS*2q+YINS)*2q+ZINS");
  }
  info_line(" ");
  info_line("   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
  info_line("");
  info_line(fio::fmt("(6F11.5)", vp.my_U, vp.my_V, vp.my_W, vp.my_X, vp.my_Y, vp.my_Z));
}

}  // namespace vantor
