// The pattern writers: XY, INSTRM = 0 resampled by the spline, and single
// scans with their buffer list. Each builds its whole text first and writes
// it in one go through write_output_file.
#include "pattern_writers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "program_services.h"
#include "save_dialogs.h"
#include "cw_peak_model.h"
#include "tof_peak_model.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
namespace rw = tlvr::realwin;

namespace {

// Shows the text in a box and leaves it in vp.info_text and the box's answer in vp.info_box. The
// log gets it only while logging is on. It does not stop the save: the caller still has to return
// false itself.
void failure(const std::string& text) {
  vp.info_text = text;
  vp.info_box = message_box(text, "Vantor message:");
  if (vp.log_file) {
    write_log_file(" => " + text);
    write_log_file(" ");
  }
}

// The sigma option of the XY writer, kept from one call to the next.
bool xy_sigma_option = false;

// Pattern p has sigmas that the store kept: with one sigma column only
// pattern 1's are there.
bool has_sigmas(int p) { return own_sigma_column(p) != 0; }
// When the store has fewer sigma columns than p, column 1 is read instead: with one column,
// pattern 3 gets the sigmas of pattern 1. The lookup does not say whose sigma it returns, so
// save_as_xy_file asks has_sigmas first.
double sigma_of(int i, int p) { return vp.sigY(i, vp.sigY.columns() >= p ? p : 1); }

// A value the file cannot hold as a number (a product beyond the reals)
// would be written as a text no reader takes: the first point of pattern p
// that the writer keeps (`kept` of its X) whose X, Y times coef or, with
// `with_sigma`, sigma times coef is no finite number is refused, the box
// naming it, and nothing is written. False then.
bool every_value_finite(int p, bool with_sigma, const std::string& name, const std::function<bool(double)>& kept,
                        double coef = 1.0) {
  for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
    const double x = vp.X(i, p);
    // A NaN X fails both limits of `kept`, so the writer's loop would drop the point without a
    // word. The second test sends it on to the refusal below instead. A point outside the range
    // with a finite X is skipped whatever its Y.
    if (!kept(x) && fio::within_single_precision(x)) continue;
    // The factor touches Y and sigma but not X. Without sigmas a 0 stands in, which passes the
    // test.
    const double y = vp.Y(i, p) * coef, s = with_sigma ? sigma_of(i, p) * coef : 0.0;
    if (!fio::within_single_precision(x) || !fio::within_single_precision(y) || !fio::within_single_precision(s)) {
      failure("! Point " + std::to_string(i) + " of " + trimmed(vp.data_file(p).name) +
              " holds a value that is not a finite number" + (coef != 1.0 ? " once multiplied by the factor" : "") +
              ": nothing written to " + name + " !");
      return false;
    }
  }
  return true;
}

// Only lengthens: a text already wider than `width` comes back uncut, unlike in right_in.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string rule() { return "!" + std::string(80, '-') + "\n"; }

// The header lines of the axes: the legends in UTF-8 (the "\xC5" of an
// angstrom as its two bytes), so that any text reader opens the file; no
// reader takes the header back.
std::string axis_lines() {
  return "! X_data : " + kit_text(trimmed(vp.legend_X.text)) + "\n! Y_data : " + kit_text(trimmed(vp.legend_Y.text)) +
         "\n";
}

// A factor of the header in the ten columns of F10.4 when that gives it
// back, else with every digit it has (1e-05, -123456, 1000000).
std::string factor_field(double factor) { return fio::exact_fixed_field(factor, 10, 4); }

// "abc.dat" gives "abc_dat.XY", a name without "." "_" + name + ".XY".
std::string xy_name_of(const std::string& name) {
  // The last dot counts: "a.b.dat" gives "a.b_dat.XY". The old extension stays in the name, so
  // "abc.dat" and "abc.xrd" do not end up in the same file.
  const std::size_t k = name.rfind('.');
  if (k == std::string::npos) return "_" + trimmed(name) + ".XY";
  return name.substr(0, k) + "_" + trimmed(name.substr(k + 1)) + ".XY";
}

// The description of the pattern's format in the list it belongs to; blank
// when it has none.
std::string format_description(int format) {
  // The index is held against the list's real size, so a list shorter than its range of format
  // numbers gives a blank instead of a read past its end.
  auto from = [](const Array1<Format_Entry>& list, int index) {
    return index >= 1 && index <= list.size() ? list(index).description : std::string();
  };
  // Each range of format numbers is shifted to the 1-based index of its own list: 53 becomes entry
  // 3 of the raw data list, 100 entry 1 of the fit list and 204 entry 4 of the last one. A number
  // between the ranges gives a blank.
  if (format >= 1 && format <= 16) return from(vp.vantor_data_file, format);
  if (format >= 51 && format <= 58) return from(vp.vantor_raw_data_file, format - 50);
  if (format >= 100 && format <= 106) return from(vp.prof_fit_file, format - 99);
  if (format >= 201 && format <= 204) return from(vp.MIC_file, format - 200);
  return {};
}

}  // namespace

// Writes the text to "<name>.part" and then renames that over the target, so a write that breaks
// off leaves the former file whole. Each failure is reported here through failure(), so the
// callers only pass the false on.
bool write_output_file(const std::string& name, const std::string& text) {
  std::error_code ec;
  // A file that exists must be one that can be rewritten.
  if (fs::exists(name, ec)) {
    // Append mode tries the right to write without emptying the file. The test is needed because a
    // rename can replace a write-protected file when its directory is writable.
    std::ofstream probe(name, std::ios::binary | std::ios::app);
    if (!probe) {
      failure("! Error opening the " + name + " file !");
      return false;
    }
  }
  // The part file lies beside the target, so the rename stays within one directory and need not
  // move data between volumes.
  const std::string part = name + ".part";
  bool opened = false, written = false;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    opened = static_cast<bool>(out);
    if (opened) {
      out << text;
      // Closing comes before the test because the last buffered text reaches the disk only here. A
      // full disk may show no earlier than this.
      out.close();
      written = !out.fail();
    }
  }
  if (written) {
    // The rename replaces an existing target. The error_code form reports a failure in `ec`
    // instead of throwing.
    fs::rename(part, name, ec);
    written = !ec;
  }
  if (!written) {
    // A half-written or unrenamed part file is taken away again. The outcome of the removal is
    // ignored, as the message below tells of the failure that matters.
    fs::remove(part, ec);
    failure(opened ? "! Error writing the " + name + " file !" : "! Error opening the " + name + " file !");
    return false;
  }
  return true;
}

// The row of a pattern with sigmas that is not a difference: fields of 11, 15 and 15 columns, 41
// characters when every value fits.
std::string xy_sigma_line(double x, double y, double sigma) {
  return fio::exact_fixed_field(x, 11, 4) + fio::exact_fixed_field(y, 15, 5) + fio::exact_fixed_field(sigma, 15, 5) +
         "\n";
}

// "a.b.dat" gives "a.b". A name without a dot gives an empty stem, not the whole name, which
// differs from the local `stem` of save_as_xy_file.
std::string stem_before_last_dot(const std::string& name) {
  const std::size_t k = name.rfind('.');
  return k == std::string::npos ? std::string() : name.substr(0, k);
}

// Takes one decimal and one column away for each power of ten of the factor, so the room before
// the decimals stays the same. A factor of 1 gives "F18.8", 250 (log 2.4, n = 2) gives "F16.6" and
// 1e8 gives "F10.0".
std::string get_yformat(float coef) {
  const double l = std::log10(static_cast<double>(coef));
  // The negated test also catches the NaN of a negative factor and the minus infinity of 0. Above
  // 1e8 the decimals would fall below zero. A factor under 1 takes this widest layout too.
  if (!(l >= 0.0) || l > 8.0) return "F18.8";
  // n lies between 0 and 8 here, so the width (10 to 18) fills I2 and the decimals (0 to 8) fit
  // I1, with no blank inside the format text.
  const int n = static_cast<int>(l);
  return "F" + fio::fmt("(I2)", 18 - n) + "." + fio::fmt("(I1)", 8 - n);
}

// Writes the shown pattern between Theta_ini and Theta_fin. A mode beginning "CMD" runs without
// the dialog and the closing box; an action beginning "SUBSTRACT" names and heads the file as the
// difference of patterns 1 and 2. False means no pattern, a refused value or a failed write, while
// a cancelled dialog returns true.
bool save_as_xy_file(const std::string& mode, const std::string& action, double coef) {
  const bool cmd = mode.substr(0, 3) == "CMD";
  const bool substract = action.substr(0, 9) == "SUBSTRACT";
  const int p = vp.num_file_on_screen;
  if (p < 1 || p > vp.nombre_de_points.size()) return false;
  std::string name;
  if (substract) {
    // Here a name without a dot is kept whole, so "a.dat" and "run7" give "a-run7.xy".
    auto stem = [](int q) {
      const std::string& n = vp.data_file(q).name;
      const std::size_t k = n.rfind('.');
      return k == std::string::npos ? trimmed(n) : n.substr(0, k);
    };
    name = stem(1) + "-" + stem(2) + ".xy";
  } else if (cmd) {
    name = xy_name_of(trimmed(vp.current_file_name));
  } else {
    // A pattern without a path keeps its name whole, "abc.dat" giving "abc.dat.XY". With a path
    // the name becomes "abc_dat.XY", and vp.data_directory moves to the directory of the source
    // file.
    const std::string path = trimmed(vp.data_file(p).path);
    if (path.empty()) {
      name = trimmed(vp.data_file(p).name) + ".XY";
    } else {
      std::string file, directory;
      get_name_directory(path, file, directory);
      vp.data_directory = directory;
      name = xy_name_of(file);
    }
  }
  // Stays true in batch mode, where no dialog asks: such a file has its header.
  bool header = true;
  if (!cmd) {
    dialog_box_2theta_limits_xy(header, xy_sigma_option);
    if (!vp.click_on_ok) return true;
  }
  // A batch save keeps the sigmas of a pattern that has them (a difference
  // curve carries those of its pairs of points); the menu writes them when
  // "Save esd's" is ticked.
  const bool own_sigma = has_sigmas(p) && (xy_sigma_option || cmd);
  // The range tested is that of the writing loop below, so a bad Y outside the limits does not
  // block the save. It runs after the dialog, once the sigma option is settled.
  if (!every_value_finite(p, own_sigma, name, [](double x) { return x >= vp.Theta_ini && x <= vp.Theta_fin; }, coef))
    return false;
  std::ostringstream out;
  if (header) {
    const std::string xy_line = "!     X         Y\n";
    const std::string xys_line = "!     X         Y        sig_Y\n";
    if (substract) {
      out << "! File 1 : " << trimmed(vp.data_file(1).path) << "\n";
      out << "! File 2 : " << trimmed(vp.data_file(2).path) << "\n";
      out << "! File_1 - file_2 data\n";
      // A sigma is multiplied by the size of the factor: a difference
      // scaled by a negative one keeps sigmas above zero.
      if (coef > 0.0)
        out << (own_sigma ? "! REM : data (and sigmas) have been multiplied by "
                          : "! REM : data have been multiplied by ")
            << factor_field(coef) << "\n";
      else if (coef < 0.0)
        out << "! REM : data have been multiplied by " << factor_field(coef)
            << (own_sigma ? ", sigmas by " + factor_field(-coef) : std::string()) << "\n";
      out << (own_sigma ? xys_line : xy_line);
    } else {
      out << "! Initial file:   " << trimmed(vp.data_file(p).path) << "\n";
      out << fio::fmt("(A,I3)", "! Initial format: ", vp.data_file(p).format) << "\n";
      if (vp.data_2theta) out << fio::fmt("(A,F10.5)", "! WAVE : ", vp.longueur_d_onde(p)) << "\n";
      // The factor the saved values carry: the pattern's own (its
      // multiplications since it was read) times the save's; the sigmas
      // carry its size.
      const double applied = coef * (p <= vp.total_coef_mult_Y.size() ? vp.total_coef_mult_Y(p) : 1.0);
      // The product goes into the header alone. The rows multiply by `coef` only, since the stored
      // Y already carries the pattern's own factor: a pattern multiplied by 2 and saved with 3
      // announces 6. A product of exactly 0 writes no line.
      if (applied > 0.0)
        out << "! REM : data have been multiplied by " << factor_field(applied) << "\n";
      else if (applied < 0.0)
        out << "! REM : data have been multiplied by " << factor_field(applied)
            << (own_sigma ? ", sigmas by " + factor_field(-applied) : std::string()) << "\n";
      out << axis_lines();
      out << (own_sigma ? xys_line : xy_line);
    }
    out << rule();
  }
  // Every value with the digits it needs to read back as itself, in the
  // columns of its layout, widened where it would not fit: a time of flight
  // of 100,000 or more, an intensity with decimals, close d values.
  const double sigma_coef = std::fabs(coef);
  // get_yformat takes a logarithm, so it is given the size of the factor and not its sign. The
  // layout serves only the rows of a difference with sigmas.
  const std::string yformat = get_yformat(static_cast<float>(sigma_coef));  // "Fw.d"
  const std::size_t point = yformat.find('.');
  // For "F16.6" the point stands at index 3: the two characters after the F give 16 and the rest
  // gives 6. This relies on get_yformat returning the form "Fw.d" without blanks.
  const int y_width = std::stoi(yformat.substr(1, point - 1)), y_decimals = std::stoi(yformat.substr(point + 1));
  int count = 0;
  for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
    const double x = vp.X(i, p);
    // Both limits belong to the range, and the negated form drops an X that is no number as well.
    if (!(x >= vp.Theta_ini && x <= vp.Theta_fin)) continue;
    ++count;
    // Three row layouts: a difference with sigmas takes 16 columns and twice the width worked out
    // above, any other pattern with sigmas the row of xy_sigma_line, and X and Y alone 11 and 10
    // columns.
    if (substract && own_sigma) {
      out << fio::exact_fixed_field(x, 16, 5) << fio::exact_fixed_field(vp.Y(i, p) * coef, y_width, y_decimals)
          << fio::exact_fixed_field(sigma_of(i, p) * sigma_coef, y_width, y_decimals) << "\n";
    } else if (own_sigma) {
      out << xy_sigma_line(x, vp.Y(i, p) * coef, sigma_of(i, p) * sigma_coef);
    } else {
      out << fio::exact_fixed_field(x, 11, 4) << fio::exact_fixed_field(vp.Y(i, p) * coef, 10, 0) << "\n";
    }
  }
  if (!write_output_file(name, out.str())) return false;
  // Set only after a successful write, so a failed save leaves the former count in vp.npts.
  vp.npts = count;
  if (!cmd) {
    vp.info_text = fio::fmt("(3A,I5,A)", " The ", trimmed(name), " has been created: it contains ", count, " points");
    vp.info_box = message_box(vp.info_text, "Vantor message:");
  }
  return true;
}

namespace {

// A value as a message shows it: the shortest text that reads back as it.
std::string shown_value(double value) { return fio::detail::shortest_text(fio::detail::Out_Item{value}); }

// The grid of an INSTRM = 0 file: THmin, the step and THmax, and the points
// it makes; `problem` says why there is none (empty when there is one).
struct Instrm_0_Grid {
  double ini = 0.0, step = 0.0, fin = 0.0;
  int points = 0;
  std::string problem;
};

// The grid over the shown pattern p of n points from THmin by the step to
// THmax: the spline needs two points and a step above 0 (the x values
// running upward), the batch rule twelve points; the number of points
// written stays within the store's limit.
Instrm_0_Grid instrm_0_grid(int p, double ini, double step, double fin, bool cmd) {
  // `points` starts at 0 and stays there on each refusal, so it is only of use while `problem` is
  // empty.
  Instrm_0_Grid g{ini, step, fin, 0, {}};
  const int n = vp.nombre_de_points(p);
  // The batch step divides by n - 11, so 12 points are the first count that gives a divisor above
  // zero.
  const int least = cmd ? 12 : 2;
  if (n < least) {
    g.problem = "the pattern holds " + std::to_string(n) + " point" + (n == 1 ? "" : "s") +
                ", and the file is resampled from " + std::to_string(least) + " or more";
    return g;
  }
  // The negated test also refuses a step that is no number. In batch mode a pattern whose x values
  // run downward arrives with a negative step, which is why the message looks at the direction
  // first.
  if (!(step > 0.0)) {
    g.problem = fin < ini ? "its x values run downward (from " + shown_value(vp.X(1, p)) + " to " +
                                shown_value(vp.X(n, p)) + "), and THmin, the step and THmax run upward"
                          : "the step " + shown_value(step) + " is not above 0";
    return g;
  }
  // One is added for the starting point and a half to round. From 10 to 20 by 0.1 this is
  // floor(101.5) = 101 points; by 4 it is floor(4.0) = 4 points, the last at 22, so the grid may
  // end up to half a step away from THmax.
  const double steps = std::floor((fin - ini) / step + 1.5);
  // A pattern already holding more than MaxPoints raises the limit to its own size. Without a
  // MaxPoints ten million stands in, which also keeps the cast to int below in range.
  const double limit = vp.MaxPoints > 0 ? std::max(vp.MaxPoints, n) : 1.0e7;
  // The negated comparison refuses a count that is no number, too. The message then tells a grid
  // that is too long from an empty one.
  if (!(steps >= 1.0) || steps > limit) {
    g.problem = "THmin " + shown_value(ini) + ", the step " + shown_value(step) + " and THmax " +
                shown_value(fin) + " make " + (steps >= 1.0 ? "more points than the " + std::to_string(
                                                                          static_cast<long long>(limit)) + " the store holds"
                                                                   : "no point");
    return g;
  }
  g.points = static_cast<int>(steps);
  return g;
}

// The batch grid: from the first x to the last of the shown pattern.
Instrm_0_Grid batch_instrm_0_grid() {
  const int p = vp.num_file_on_screen;
  const int n = vp.nombre_de_points(p);
  // With 11 points the divisor below would be 0 and with fewer negative. The zeros passed here are
  // not used, because instrm_0_grid refuses on the number of points first.
  if (n <= 11) return instrm_0_grid(p, 0.0, 0.0, 0.0, true);
  // The step makes a grid of n - 10 points: 111 points from 10 to 20 give a step of 10 / 100 = 0.1
  // and 101 points. The caller must have checked shown_pattern_held, as p is used as an index
  // unchecked.
  return instrm_0_grid(p, vp.X(1, p), (vp.X(n, p) - vp.X(1, p)) / static_cast<double>(n - 11), vp.X(n, p), true);
}

// Guards the indexing by the shown pattern and by vp.Npat in the writer below, so both must be at
// least 1.
bool shown_pattern_held() {
  const int p = vp.num_file_on_screen;
  return p >= 1 && p <= vp.nombre_de_points.size() && vp.Npat >= 1;
}

}  // namespace

std::string instrm_0_name() { return stem_before_last_dot(trimmed(vp.current_file_name)) + "_INSTRM0.dat"; }

// Answers ahead of a batch save whether it can be done: empty when it can, else the reason. It
// builds the same grid as the save itself, so both come to the same verdict as long as the pattern
// is unchanged.
std::string instrm_0_problem() {
  if (!shown_pattern_held()) return "no pattern is shown";
  return batch_instrm_0_grid().problem;
}

// Settles a grid, draws the shown pattern onto it by the spline and writes whole numbers, ten to a
// row, under a line with THmin, step and THmax. Once the grid is accepted its values replace
// vp.Theta_ini, Theta_step and Theta_fin, in batch mode too. A cancelled dialog returns true.
bool save_as_instrm_0_file(const std::string& mode) {
  const bool cmd = mode.substr(0, 3) == "CMD";
  const int p = vp.num_file_on_screen;
  if (!shown_pattern_held()) return false;
  const int n = vp.nombre_de_points(p);
  const int fmt_p = vp.data_file(p).format;
  // Chooses only the wording of the warnings. The multiplication by vp.nb_det_moy further down
  // applies to every format.
  const bool detectors = fmt_p == 3 || fmt_p == 7;
  if (!cmd && vp.raw_sigma(vp.Npat)) {
    vp.info_box = message_box(detectors ? " !! Data will be multiplied by the mean number of detector for each "
                                          "counting: sigmas will not be rigourously right !!"
                                        : " !! Warning: Sigmas will not be rigourously right !!",
                              "Vantor message:");
  }
  std::string name;
  bool header = true;
  Instrm_0_Grid grid;
  if (cmd) {
    name = instrm_0_name();
    grid = batch_instrm_0_grid();
  } else {
    dialog_box_2theta_limits(header);
    if (!vp.click_on_ok) return true;
    const std::string path = trimmed(vp.data_file(p).path);
    const std::string file = trimmed(vp.data_file(p).name);
    name = (path.empty() ? file : stem_before_last_dot(file)) + "_INSTRM0.dat";
    grid = instrm_0_grid(p, vp.Theta_ini, vp.Theta_step, vp.Theta_fin, false);
  }
  // Refused before vp.Theta_ini and its fellows are touched, so a bad grid leaves the limits as
  // they were.
  if (!grid.problem.empty()) {
    failure("! Problem with THmin, step & THmax: " + grid.problem + ": nothing written to " + name + " !");
    return false;
  }
  // Rounded to single precision first, so that the header line and the points of the spline start
  // from the very same numbers.
  vp.Theta_ini = static_cast<float>(grid.ini);
  vp.Theta_step = static_cast<float>(grid.step);
  const int m = grid.points;
  // THmax is worked out again from the number of points, so the header names the place of the last
  // value. A request for 10 to 20 by 4 makes 4 points and is written as ending at 22.
  vp.Theta_fin = vp.Theta_ini + vp.Theta_step * static_cast<float>(m - 1);
  std::ostringstream out;
  if (header) {
    out << "! INSTRM_0 file created by Vantor:\n";
    out << "!   Initial file:   " << trimmed(vp.data_directory) << trimmed(vp.fichier_reduit) << "\n";
    out << "!   Initial format: " << padded(format_description(vp.data_file(vp.Npat).format), 256) << "\n";
    out << "! \n";
    if (detectors) {
      out << "!   Initial data have been multiplied by the mean number of detector\n";
      out << "!   for each counting: sigmas will not be rigourously right !!\n";
    } else if (vp.raw_sigma(vp.Npat)) {
      out << "! !! Warning: Sigmas will not be rigourously right !!\n";
    }
    out << "! \n";
  } else {
    // Without the header four empty lines still come before the line of the grid.
    out << "\n\n\n\n";
  }
  out << fio::fmt("(3(1X,F14.6),2X,A)", vp.Theta_ini, vp.Theta_step, vp.Theta_fin, trimmed(vp.legend_main.text))
      << "\n";
  // The store counts points from 1 and these arrays from 0, so point i goes to index i - 1. All n
  // points are taken, not only those within the limits.
  std::vector<float> xa(static_cast<std::size_t>(n)), ya(xa.size()), y2(xa.size());
  for (int i = 1; i <= n; ++i) {
    xa[static_cast<std::size_t>(i - 1)] = vp.X(i, p);
    ya[static_cast<std::size_t>(i - 1)] = vp.nb_det_moy * vp.Y(i, p);
  }
  // Must come before the first splint call: it fills y2 from the whole curve once, and each
  // interpolation below then reads it. The grid check has already made sure of two points or more.
  derivee_seconde(xa, ya, n, y2);
  std::vector<long long> values(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) {
    float y = 0.0f;
    // Each position is counted from the start as k times the step and not by adding steps, so
    // rounding does not pile up along the grid.
    splint(xa, ya, y2, n, vp.Theta_ini + static_cast<float>(k) * vp.Theta_step, y);
    // Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2.
    values[static_cast<std::size_t>(k)] = static_cast<long long>(std::floor(static_cast<double>(y) + 0.5));
  }
  // With 101 points `full` is 100: ten rows of ten, then one row with the single value left.
  const int full = 10 * (m / 10);
  for (int k = 0; k < full; k += 10) {
    std::vector<long long> line(values.begin() + k, values.begin() + k + 10);
    out << fio::fmt("(10I8)", line) << "\n";
  }
  // The short row needs its own repeat count, and r is 1 to 9, so one digit holds it: r = 3 builds
  // "(3(I8))". A multiple of ten writes no short row.
  if (const int r = m % 10; r > 0) {
    std::vector<long long> line(values.begin() + full, values.end());
    out << fio::fmt("(" + fio::fmt("(I1)", r) + "(I8))", line) << "\n";
  }
  if (!write_output_file(name, out.str())) return false;
  vp.npts = m;
  if (!cmd) {
    vp.info_text = fio::fmt("(3A,I5,A)", " The ", trimmed(name), " has been created: it contains ", m, " points");
    vp.info_box = message_box(vp.info_text, "Vantor message:");
  }
  return true;
}

// Writes each pattern from 1 to Npat to its own file and then a list of them. A failed write stops
// at once: the scans already written stay, and the list is not made.
bool save_as_single_scans() {
  if (vp.Npat < 1) return false;
  std::string file, directory;
  get_name_directory(trimmed(vp.data_file(1).path).empty() ? vp.data_file(1).name : vp.data_file(1).path, file,
                     directory);
  vp.data_directory = directory;
  const std::string stem = stem_before_last_dot(file);
  // The scan numbers are filled with zeros to the width of the largest, so that the names sort in
  // scan order: with 12 scans the third is "_s03".
  const int digits = static_cast<int>(std::to_string(vp.Npat).size());
  std::string buffer;
  for (int k = 1; k <= vp.Npat; ++k) {
    std::string number = std::to_string(k);
    // k never exceeds Npat, so `number` is never longer than `digits` and the unsigned difference
    // cannot wrap round.
    number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    const std::string name = stem + "_s" + number + ".dat";
    std::ostringstream out;
    out << "! File created by Vantor \n";
    out << "! INITIAL .UXD FILE: " << trimmed(vp.scroll_name(SCROLL_RAW)) << "\n";
    out << fio::fmt("(A,I4)", "! SCAN #:            ", k) << "\n";
    out << padded("! PRADEX format:", 21) << "INSTRM_10 (X,Y,sig)\n";
    out << "! DATE:              " << trimmed(vp.experiment_date) << "\n";
    out << "! SAMPLE:            " << trimmed(vp.legend_main.text) << "\n";
    out << "! DIFFRACTOMETER:    \n";
    out << fio::fmt("(A,F10.5)", "! WAVE (A):          ", vp.longueur_d_onde(1)) << "\n";
    const float t = vp.temperature(k);
    // A temperature of 0.01 or less counts as none: the header line is left out, and the scan's
    // entry in the list is its bare name.
    if (t > 0.01f) out << fio::fmt("(A,F7.2)", "! TEMPERATURE        ", t) << "\n";
    out << fio::fmt("(A,I6)", "! NUMBER OF DATA:    ", vp.nombre_de_points(k)) << "\n";
    out << "! \n";
    for (int i = 1; i <= vp.nombre_de_points(k); ++i) {
      const double y = vp.Y(i, k);
      // sqrt(|Y|): a negative count of a subtracted scan gives no NaN.
      out << fio::fmt("(1X,3F15.5)", vp.X(i, k), y, std::sqrt(std::abs(y))) << "\n";
    }
    if (!write_output_file(name, out.str())) return false;
    buffer += (t > 0.01f ? fio::fmt("(A,5X,F7.2)", name, t) : name) + "\n";
  }
  // Comes last, so that the list names only files that were really written.
  if (!write_output_file(stem + "_scans.buf", buffer)) return false;
  vp.info_text = fio::fmt("(I4,A)", vp.Npat, " individual scan files have been created (INSTRM10 format).");
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  return true;
}

namespace {

// The save dialog of the three table writers: the kept name (or the
// proposal), the extension added when the name has none. False when
// cancelled.
bool choose_table_file(std::string& kept, const std::string& proposal, const std::string& filter,
                       const std::string& extension, bool split_after_extension, std::string& path) {
  // `kept` carries the last chosen name from one save to the next. The proposal is used only while
  // it is blank.
  std::string file = trimmed(kept).empty() ? proposal : kept;
  if (!rw::get_save_file_name(file, kit_text("Select a file name to save the data:"), vp.data_directory,
                              kit_text(filter)))
    return false;
  file = trimmed(file);
  if (file.empty()) return false;
  std::string name, directory;
  // The moment of the split decides what vp.fichier_reduit holds. Splitting first keeps the name
  // as typed, splitting later the name with its extension. With "data" typed and ".XYN" the first
  // way shows "data" in messages, while the file written is "data.XYN" in both cases.
  if (!split_after_extension) get_name_directory(file, name, directory);
  test_extension(file, extension);
  if (split_after_extension) get_name_directory(file, name, directory);
  vp.data_directory = directory;
  vp.fichier_reduit = name;
  // Reached only once a name was given, so a cancelled dialog leaves the remembered name alone.
  kept = file;
  path = file;
  return true;
}

// The name of the selected pattern's file cut before its last "." and the
// extension: the proposal of the column writers.
std::string proposed_table_name(const std::string& extension) {
  // Without a valid selected pattern the proposal is empty, not a bare extension.
  const int p = vp.num_file_on_screen;
  if (p < 1 || p > vp.data_file.size()) return {};
  const std::string name = trimmed(vp.data_file(p).name);
  const std::size_t k = name.rfind('.');
  return (k == std::string::npos ? name : name.substr(0, k)) + extension;
}

// The description block of the column writers when one pattern is shown.
void description_block(std::ostringstream& out, bool lower) {
  // With several patterns shown there is no single source to describe, so nothing is written, not
  // even the rule.
  if (vp.nb_pattern_to_plot != 1) return;
  // The results of a sequential run come from many files, so the run is described in place of a
  // path and a format. This branch returns without the closing rule.
  if (vp.file_type.PXSEQ_SEQ || vp.file_type.PXSEQ_hkl || vp.file_type.PXSEQ_dist) {
    out << "! Results of sequential run of Pradex:\n";
    // Leaves out the label altogether when its value is blank.
    auto item = [&](const char* label, const std::string& value) {
      if (!trimmed(value).empty()) out << label << trimmed(value) << "\n";
    };
    item("! Initial PCR file:     ", vp.file_name(FILE_NAME_PCR));
    item("! Data code:            ", vp.SEQ_dat_code);
    item("! First data file:      ", vp.SEQ_first_datafile);
    item("! Last data file:       ", vp.SEQ_last_datafile);
    if (vp.SEQ_nb_datafile != 0) out << fio::fmt("(A,I4)", "! Number of data files: ", vp.SEQ_nb_datafile) << "\n";
    item("! X legend:             ", vp.legend_X.text);
    return;
  }
  const int p = vp.num_file_on_screen;
  // `lower` changes only the first letter of the two labels; the XYY writer sets it and the XYN
  // writer does not.
  out << (lower ? "! initial file:   " : "! Initial file:   ") << trimmed(vp.data_file(p).path) << "\n";
  out << fio::fmt("(A,I3)", lower ? "! initial format: " : "! Initial format: ", vp.data_file(p).format) << "\n";
  if (vp.data_2theta) out << fio::fmt("(A,F10.5)", "! WAVE : ", vp.longueur_d_onde(p)) << "\n";
  out << axis_lines();
  out << rule();
}

void table_created(const std::string& name) {
  vp.info_text = " The multicolumns " + trimmed(name) + " file has been created";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  if (vp.log_file) {
    write_log_file("> Save data in " + trimmed(name));
    write_log_file(std::string(10, ' ') + padded(vp.sup_comment, 128));
  }
}

// The result is exactly `width` characters, which keeps the titles over their columns. At width 16
// a name of 20 characters is cut to its first 15 behind one blank, so neighbouring labels do not
// touch.
std::string right_in(const std::string& name, std::size_t width) {
  return name.size() < width ? std::string(width - name.size(), ' ') + name : " " + name.substr(0, width - 1);
}

}  // namespace

// Writes any pattern the caller names, not just the shown one, and all its points without limits
// on X. A cancelled dialog returns true; false means a bad index, a refused value or a failed
// write.
bool save_as_sup_file(int pattern) {
  const int p = pattern;
  if (p < 1 || p > vp.nombre_de_points.size()) return false;
  std::string path;
  if (!choose_table_file(vp.scroll_name(SCROLL_SUP), vp.scroll_name(SCROLL_SUP),
                         "Save data in a file (XY format)|*.*|", ".XY", true, path))
    return true;
  std::ostringstream out;
  out << "! " << trimmed(vp.sup_comment) << "\n";
  out << "!\n";
  out << "! Saved as Sup. File in Vantor\n";
  out << "! Saved in Directory: " << trimmed(vp.data_directory) << "\n";
  out << "! File: " << trimmed(vp.fichier_reduit) << "\n";
  out << rule();
  const bool sig = vp.sigma(p) && vp.sigma_arrays;
  // Every point is accepted by the filter because the loop below writes every point. The check
  // waits for the dialog, since its message names the file.
  if (!every_value_finite(p, sig, path, [](double) { return true; })) return false;
  // Each value in its F15.5 column after two blanks, with the digits it
  // needs to read back as itself, widened where it would not fit.
  const auto column = [](double v) { return fio::exact_fixed_field(v, 17, 5); };
  for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
    out << std::string(10, ' ') << column(vp.X(i, p)) << column(vp.Y(i, p));
    if (sig) out << column(sigma_of(i, p));
    out << "\n";
  }
  if (!write_output_file(path, out.str())) return false;
  if (vp.log_file) {
    write_log_file("> Save data in \"" + trimmed(vp.fichier_reduit) + "\" file");
    write_log_file(std::string(10, ' ') + trimmed(vp.sup_comment));
  }
  vp.info_text = "The " + trimmed(vp.fichier_reduit) + " has been created";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  return true;
}

// Puts the chosen patterns side by side: row r holds the r-th point of each, whatever its X.
// Shorter patterns are filled up with zeros, so every row has the same columns.
bool save_as_multi_file() {
  const int total = vp.Npat + vp.sup;
  if (total < 1) return false;
  std::vector<bool> x_column(static_cast<std::size_t>(total)), y_column(x_column.size());
  save_colonnes_dialog_box(total, x_column, y_column);
  if (!vp.click_on_ok) return true;
  std::string path;
  if (!choose_table_file(vp.scroll_name(SCROLL_XYN), proposed_table_name(".xyn"), "Multicolumns files|*.XYN|",
                         ".XYN", false, path))
    return true;
  // All points are tested, also those outside the frame, because an X column is written for the
  // whole pattern. Sigmas are tested only where a Y column will carry them.
  for (int k = 1; k <= total; ++k) {
    const std::size_t c = static_cast<std::size_t>(k - 1);
    if ((x_column[c] || y_column[c]) && !every_value_finite(k, y_column[c] && vp.trace_sigma, path, [](double) {
          return true;
        }))
      return false;
  }
  std::ostringstream out;
  out << "! XYN file created by Vantor\n";
  description_block(out, false);
  std::string title = "!";
  // One blank and 15 zeros make 16 characters, the width of the value fields, so a filled cell
  // takes exactly the place of a value.
  const std::string filler = " " + std::string(15, '0');
  for (int k = 1; k <= total; ++k) {
    const std::size_t c = static_cast<std::size_t>(k - 1);
    if (x_column[c]) {
      // The label has five characters for one, two or three digits: "  X_7", " X_42", "X_123".
      // With the 11 blanks below it fills the 16 columns of the field.
      const std::string label =
          k < 10 ? "  X_" + fio::fmt("(I1)", k) : k < 100 ? " X_" + fio::fmt("(I2)", k) : "X_" + fio::fmt("(I3)", k);
      // The first label gets one blank less, as the "!" already takes a column.
      title += std::string(title == "!" ? 10 : 11, ' ') + label;
    }
    if (y_column[c]) {
      const std::string name = trimmed(vp.data_file(k).name);
      std::string label = right_in(name, 16);
      if (vp.trace_sigma) {
        // The sigma label also comes to 16 characters: a name of 4 has 7 blanks, "sig(", the name
        // and ")". From 11 characters on the name is cut to 10 behind one blank.
        const std::string inner = name.size() < 11 ? name : name.substr(0, 10);
        label += (name.size() < 11 ? std::string(11 - name.size(), ' ') : " ") + "sig(" + inner + ")";
      }
      title = trimmed(title) + label;
    }
  }
  out << trimmed(title) << "\n";
  // Runs until no pattern has an r-th point. Patterns that were not ticked count here too; rows
  // that come out of them without a value are dropped by `number` below.
  for (int r = 1;; ++r) {
    bool any_left = false;
    for (int k = 1; k <= total; ++k) any_left = any_left || vp.nombre_de_points(k) >= r;
    if (!any_left) break;
    std::string row;
    bool number = false;
    for (int k = 1; k <= total; ++k) {
      const std::size_t c = static_cast<std::size_t>(k - 1);
      const bool has = vp.nombre_de_points(k) >= r;
      if (x_column[c]) {
        row += has ? fio::exact_fixed_field(vp.X(r, k), 16, 5) : filler;
        number = number || has;
      }
      if (y_column[c]) {
        // A cell without a value of its own (no point, or outside the frame)
        // gets the filler so that the columns stay aligned.
        const bool inside = has && vp.first_X < vp.X(r, k) && vp.X(r, k) < vp.last_X;
        if (inside) {
          row += fio::exact_fixed_field(vp.Y(r, k), 16, 5);
          if (vp.trace_sigma) row += fio::exact_fixed_field(sigma_of(r, k), 16, 5);
          number = true;
        } else {
          row += vp.trace_sigma ? filler + filler : filler;
        }
      }
    }
    // A row made only of filler is left out; one real X or Y is enough to keep it.
    if (number) out << trimmed(row) << "\n";
  }
  if (!write_output_file(path, out.str())) return false;
  table_created(vp.fichier_reduit);
  return true;
}

// Writes the patterns one block after another, each with its Y in a column of its own and the
// other cells blank. lecture_fichier_xyy tells the patterns apart by the column holding a block's
// first Y value, so that layout has to stay.
bool save_as_xyy_file() {
  const int total = vp.Npat + vp.sup;
  if (total < 1) return false;
  std::vector<bool> y_column(static_cast<std::size_t>(total));
  save_colonnes_yy_dialog_box(total, y_column);
  if (!vp.click_on_ok) return true;
  std::string path;
  if (!choose_table_file(vp.scroll_name(SCROLL_XYY), proposed_table_name(".xyy"), "XYY files|*.XYY|", ".XYY", true,
                         path))
    return true;
  // Uses the range of the writing loop, so a bad Y outside first_X to last_X does not stop the
  // save.
  for (int k = 1; k <= vp.Npat; ++k)
    if (y_column[static_cast<std::size_t>(k - 1)] &&
        !every_value_finite(k, vp.trace_sigma, path, [](double x) { return x >= vp.first_X && x <= vp.last_X; }))
      return false;
  std::ostringstream out;
  out << "! XYY file created by Vantor\n";
  description_block(out, true);
  const char tab = '\t';
  // The chosen pattern numbers in column order. Labels, blocks and cells all run through this one
  // list, which keeps them in step.
  std::vector<int> index_pat;
  std::string labels;
  for (int k = 1; k <= vp.Npat; ++k) {
    if (!y_column[static_cast<std::size_t>(k - 1)]) continue;
    index_pat.push_back(k);
    const std::string name = trimmed(vp.data_file(k).name);
    labels += tab + right_in(name, 15);
    if (vp.trace_sigma) {
      // After its tab the sigma label has 15 characters like the value cells: a name of 4 gets 6
      // blanks, "sig(", the name and ")". Longer names are cut to 9.
      const std::string inner = name.size() < 10 ? name : name.substr(0, 9);
      labels += tab + (name.size() < 10 ? std::string(10 - name.size(), ' ') : std::string(" ")) + "sig(" + inner + ")";
    }
  }
  // Cut to 14 characters so that, with the "!" and at least one blank, the label fills the 16
  // columns of the X field.
  const std::string x_legend = trimmed(vp.legend_X.text).substr(0, std::min<std::size_t>(14, trimmed(vp.legend_X.text).size()));
  out << "!" << (x_legend.size() < 14 ? std::string(15 - x_legend.size(), ' ') : std::string(" ")) << x_legend
      << trimmed(labels) << "\n";
  const std::string empty_cell = tab + std::string(15, ' ');
  // The outer loop picks the block and the inner one fills its cells. For two patterns without
  // sigmas the first block reads X, Y, blank and the second X, blank, Y.
  for (int p : index_pat) {
    for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
      const double x = vp.X(i, p);
      if (!(x >= vp.first_X && x <= vp.last_X)) continue;
      // Each value with the digits it needs to read back as it is, its field
      // widened where it would overflow.
      std::string row = fio::exact_fixed_field(x, 16, 5);
      for (int q : index_pat) {
        if (q == p) {
          row += tab + fio::exact_fixed_field(vp.Y(i, p), 15, 5);
          if (vp.trace_sigma) row += tab + fio::exact_fixed_field(sigma_of(i, p), 15, 5);
        } else {
          // Blank cells still carry their tabs, so each row has the same number of columns. With
          // sigmas each pattern takes two cells, filled or not.
          row += empty_cell;
          if (vp.trace_sigma) row += empty_cell;
        }
      }
      out << row << "\n";
    }
  }
  if (!write_output_file(path, out.str())) return false;
  table_created(vp.fichier_reduit);
  return true;
}

namespace {

// The file as it is (empty when there is none), for the writers that append.
std::string existing_text(const std::string& name) {
  // A file that does not open gives an empty text, so the first save of a list starts a new file.
  // Binary mode hands the old line ends back unchanged.
  std::ifstream in(name, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

// The save dialog of the point lists (no prompt): the kept name proposed,
// the extension added when the name has none, the path split into
// data_directory and fichier_reduit. False when cancelled.
bool choose_list_file(std::string& kept, const std::string& filter, const std::string& extension,
                      std::string& path) {
  // Unlike choose_table_file it has no proposal to fall back on, and it splits the path after the
  // extension is added, so vp.fichier_reduit shows the full file name.
  std::string file = kept;
  if (!rw::get_save_file_name(file, "", vp.data_directory, kit_text(filter))) return false;
  file = trimmed(file);
  if (file.empty()) return false;
  test_extension(file, extension);
  get_name_directory(file, vp.fichier_reduit, vp.data_directory);
  kept = file;
  path = file;
  return true;
}

// write_log_file is given one line at a time, so the block is cut at its line ends. The callers
// test vp.log_file beforehand.
void log_lines(const std::string& block) {
  std::istringstream in(block);
  for (std::string l; std::getline(in, l);) write_log_file(l);
}

constexpr double PI = 3.14159265358979323846;

// 2 asin(lambda/(2d)) in degrees, 180 when the sine would reach 1.
float bragg_two_theta(float lambda, float d) {
  // With lambda and d both 1.54 the sine is 0.5 and the result 60 degrees; with d = 0.5 it would
  // be 1.54 and 180 comes back. The negated test below catches a value that is no number as well.
  // The caller keeps d = 0 out.
  const double s = static_cast<double>(lambda) / (2.0 * d);
  if (!(s * s < 1.0)) return 180.0f;
  return static_cast<float>(2.0 * std::asin(s) * 180.0 / PI);
}

}  // namespace

// Adds the found peaks to the end of the chosen file, so repeated searches gather in one file. The
// PRN form has the bare rows only, without header lines in the file or in the log.
bool save_peak_search_results() {
  const bool prn = vp.save_as_PRN;
  std::string path;
  if (!choose_list_file(vp.scroll_name(SCROLL_APS),
                        prn ? "Save results of peak search (*.PRN)|*.PRN|" : "Save results of peak search (*.APS)|*.APS|",
                        prn ? ".prn" : ".aps", path))
    return true;
  std::ostringstream block, lines;
  const int p = vp.num_file_on_screen;
  if (!prn) {
    block << "! data file: " << (p >= 1 && p <= vp.data_file.size() ? trimmed(vp.data_file(p).name) : "") << "\n";
    block << "! Results of the automatic peaks search:  position   intensity    background\n";
    block << "!" << std::string(76, '-') << "\n";
  }
  // The number of peaks is the point count of the slot after the patterns and the supplementary
  // curves, while the values come from the peak arrays. The loop is therefore held to both sizes.
  const int curve = vp.Npat + vp.sup;
  const int peaks = curve >= 1 && curve <= vp.nombre_de_points.size() ? vp.nombre_de_points(curve) : 0;
  for (int k = 1; k <= peaks && k <= vp.position_pic.size(); ++k)
    lines << fio::fmt("(10X,3(2X,F15.5))", vp.position_pic(k), vp.intensite_pic(k), vp.background_pic(k)) << "\n";
  // Appending means writing the old text and the new one together again, so a failed write leaves
  // the earlier results in place.
  if (!write_output_file(path, existing_text(path) + block.str() + lines.str())) return false;
  if (vp.log_file) {
    if (!prn) {
      write_log_file(std::string(10, ' ') + "! " + trimmed(vp.fichier_reduit));
      write_log_file(std::string(10, ' ') +
                     "! Results of the automatic peaks search:    position   intensity   background");
      write_log_file(std::string(10, ' ') + "!" + std::string(77, '-'));
    }
    log_lines(lines.str());
  }
  return true;
}

// The points live as the last pattern, at index Npat, and leave the plot when Npat is lowered.
// That happens after a save or a "No"; a cancelled file dialog or a failed write keeps them for
// another try.
bool save_background_points() {
  if (vp.BG_num == 0) return true;
  if (message_box("Save background points ?", "", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDNO) {
    vp.Npat = std::max(0, vp.Npat - 1);
    vp.click_on_background_point = false;
    return true;
  }
  std::string path;
  if (!choose_list_file(vp.scroll_name(SCROLL_BACKGROUND), "Save as background file (*.BGR)|*.BGR; *.BF|", ".BGR",
                        path))
    return true;
  // Taken before Npat is lowered at the end. `p` is the pattern the points were set on and serves
  // only the header.
  const int curve = vp.Npat;
  const int p = vp.num_file_on_screen;
  const int n = curve >= 1 && curve <= vp.nombre_de_points.size() ? vp.nombre_de_points(curve) : 0;
  std::ostringstream header, lines;
  header << "! Data file : " << (p >= 1 && p <= vp.data_file.size() ? trimmed(vp.data_file(p).path) : "") << "\n";
  header << fio::fmt("(A,I4)", "! Format:    ", p >= 1 && p <= vp.data_file.size() ? vp.data_file(p).format : 0)
         << "\n";
  header << fio::fmt("(A,I6)", "! Number of background points: ", n) << "\n";
  header << "! background:  positions   intensity: \n";
  header << "!" << std::string(38, '-') << "\n";
  for (int i = 1; i <= n; ++i) lines << fio::fmt("(2(2X,F15.5))", vp.X(i, curve), vp.Y(i, curve)) << "\n";
  if (!write_output_file(path, existing_text(path) + header.str() + lines.str())) return false;
  vp.info_text = fio::fmt("(3A,I5,A)", " The ", trimmed(vp.fichier_reduit), " has been created: it contains ", n,
                          " background points");
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  if (vp.log_file) {
    write_log_file(fio::fmt("(10X,2A,I5,A)", "! background file: ", trimmed(vp.fichier_reduit) + ": ", n,
                            " background points"));
    write_log_file(std::string(10, ' ') + "! background:  positions   intensity: ");
    write_log_file(std::string(10, ' ') + "!" + std::string(38, '-'));
    log_lines(lines.str());
  }
  vp.BG_num = 0;
  // Only now, with the rows written and logged, may the slot of the points be given up.
  vp.Npat = std::max(0, vp.Npat - 1);
  vp.click_on_background_point = false;
  if (message_box("Edit background points file ?", "", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDYES)
    edition_fichier(trimmed(vp.scroll_name(SCROLL_BACKGROUND)));
  return true;
}

namespace {

// The native-X label of the titles of the X spaces 2 to 5.
const char* native_label(bool tof, bool energy) {
  // Time of flight is asked first and so wins over energy. Each label has 12 characters, trailing
  // blank included, so the titles keep their columns.
  if (tof) return "tof(micrsec)";
  if (energy) return "Energy(Kev) ";
  return "2Theta(deg.)";
}

}  // namespace

// Writes the selected points with X converted to d, Q, sinTh/l and the measured scale, added to
// the end of the chosen file. Like the background points they are the last pattern. Here, though,
// a cancelled file dialog or a failed write ends the selection as well.
bool save_selected_points() {
  if (vp.selected_points_number == 0) return true;
  // Lowers Npat, so it has to run after the rows have been read from the last pattern.
  auto end_selection = [] {
    vp.selected_points_number = 0;
    vp.Npat = std::max(0, vp.Npat - 1);
    vp.click_on_point = false;
  };
  if (message_box("Save selected points ?", "Vantor message:", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDNO) {
    vp.Npat = std::max(0, vp.Npat - 1);
    vp.click_on_point = false;
    return true;
  }
  // The pattern whose wavelength and p1 serve the conversions: the selected one, or with several
  // shown the first that is traced. If none is traced the selected one stays.
  int ref = vp.num_file_on_screen;
  if (vp.nb_pattern_to_plot != 1) {
    for (int k = 1; k <= vp.Npat && k <= vp.trace_pattern.size(); ++k)
      if (vp.trace_pattern(k)) {
        ref = k;
        break;
      }
  }
  // A constant that cannot be looked up becomes 0, which the tests below treat as not known.
  const bool ref_ok = ref >= 1 && ref <= vp.longueur_d_onde.size();
  const float lambda = ref_ok ? vp.longueur_d_onde(ref) : 0.0f;
  const float p1 = ref_ok && ref <= vp.p1.size() ? vp.p1(ref) : 0.0f;
  std::string path;
  if (!choose_list_file(vp.scroll_name(SCROLL_PIC), "Save selected points (.PIC)|*.PIC|", ".PIC", path)) {
    end_selection();
    return true;
  }
  // Makes the three cases exclusive: time of flight goes before energy, and 2theta is what
  // remains.
  const bool tof = vp.data_tof, energy = vp.data_energy && !vp.data_tof;
  const bool two_theta = !tof && !energy;
  const int space = vp.X_space;
  const char A = static_cast<char>(197);  // Å in Latin-1
  const std::string ang = std::string("(") + A + ")", inv = std::string("(") + A + "-1)";
  std::string title;
  bool full = true;
  const bool p1_ok = p1 >= 1.0e-6f;
  if (space == 1) {
    const std::string first = tof ? "#    tof(micrsec.)" : energy ? "#    Energy (KeV) " : "#     2Theta(deg.)";
    // The measured scale gives d only through a constant: the wavelength for 2theta, p1 for the
    // other two. Without it the rows hold just the number, X and the intensity.
    full = two_theta ? lambda >= 1.0e-6f : p1_ok;
    title = full ? first + "        d" + ang + "       Q" + inv + "      sinTh/l    intensity" : first + "   intensity";
  } else {
    const std::string native = native_label(tof, energy);
    full = two_theta || p1_ok || (energy && space != 2);
    if (space == 2) title = "#          Q" + inv + "        d" + ang + "      sinTh/l " + native + " intensity";
    else if (space == 3) title = "#            d" + ang + "      Q" + inv + "      sinTh/l " + native + " intensity";
    else if (space == 4) title = "#         sinTh/l      Q" + inv + "         d" + ang + " " + native + " intensity";
    else title = "#        1/d" + inv + "      Q" + inv + "         d" + ang + " " + native + " intensity";
  }
  std::ostringstream block, lines;
  if (two_theta && space == 1 && lambda >= 1.0e-6f) block << "#\n" << fio::fmt("(A,F15.5)", "# Wave (A): ", lambda) << "\n#\n";
  block << padded(title, 128) << "\n";
  block << "#" << std::string(80, '-') << "\n";
  const int curve = vp.Npat;
  const int n = curve >= 1 && curve <= vp.nombre_de_points.size() ? vp.nombre_de_points(curve) : 0;
  const float eps = 1.0e-6f;
  // Goes from d back to the measured scale: p1 * d for time of flight, p1 / d for energy, Bragg's
  // law for 2theta. A d of 0 returns 0 first, which keeps both divisions away from it.
  auto native_of = [&](float d) -> float {
    if (d == 0.0f) return 0.0f;
    if (tof) return p1 * d;
    if (energy) return p1 / d;
    return bragg_two_theta(lambda, d);
  };
  for (int i = 1; i <= n; ++i) {
    const double x = vp.X(i, curve), y = vp.Y(i, curve);
    // The columns between X and the intensity, in the order of the title of each space. They stay
    // 0 where X is too near 0 to divide by, and the row is still written.
    float c[4] = {0, 0, 0, 0};
    if (space == 1) {
      float d = 0.0f;
      if (two_theta) {
        // X is 2theta in degrees, so PI / 360 turns it into theta in radians. At X = 60 the sine
        // is 0.5, and a wavelength of 1.54 gives d = 1.54.
        const double st = std::sin(static_cast<double>(x) * PI / 360.0);
        d = std::abs(st) > 0.0 ? static_cast<float>(lambda / (2.0 * st)) : 0.0f;
      } else if (tof) {
        d = p1_ok ? x / p1 : 0.0f;
      } else {
        d = std::abs(x) > eps ? p1 / x : 0.0f;
      }
      c[0] = d;
      // Q is 2 PI / d and sinTh/l is 1 / (2d): d = 2 gives 3.14159 and 0.25.
      c[1] = d != 0.0f ? static_cast<float>(2.0 * PI / d) : 0.0f;
      c[2] = d != 0.0f ? 1.0f / (2.0f * d) : 0.0f;
    } else if (std::abs(x) > eps) {
      if (space == 2) {
        // X is Q here, so d = 2 PI / X; the other two columns follow from that d.
        const float d = static_cast<float>(2.0 * PI / x);
        c[0] = d, c[1] = 1.0f / (2.0f * d), c[2] = native_of(d);
      } else if (space == 3) {
        c[0] = static_cast<float>(2.0 * PI / x), c[1] = 1.0f / (2.0f * x), c[2] = native_of(x);
      } else if (space == 4) {
        // X is sinTh/l here: 0.25 gives d = 1 / 0.5 = 2 and Q = 4 PI * 0.25 = 3.14159, in
        // agreement with the other spaces.
        const float d = 1.0f / (2.0f * x);
        c[0] = static_cast<float>(4.0 * PI * x), c[1] = d, c[2] = native_of(d);
      } else {
        // X is 1/d here: 0.5 gives d = 2 and Q = 2 PI * 0.5 = 3.14159.
        const float d = 1.0f / x;
        c[0] = static_cast<float>(2.0 * PI * x), c[1] = d, c[2] = native_of(d);
      }
    }
    const std::string line = full ? fio::fmt("(1X,I3,5(1X,F15.5))", i, x, c[0], c[1], c[2], y)
                                  : fio::fmt("(1X,I3,2(1X,F15.5))", i, x, y);
    lines << trimmed(line) << "\n";
  }
  const bool written = write_output_file(path, existing_text(path) + block.str() + lines.str());
  if (written && vp.log_file) {
    write_log_file("! PIC file: " + trimmed(vp.fichier_reduit));
    write_log_file(trimmed(padded(title, 128)));
    write_log_file(std::string(80, '-'));
    log_lines(lines.str());
  }
  end_selection();
  return written;
}

// The width at an angle in degrees: the root of u tan² + v tan + w, taken at half the angle, plus
// z / cos. With u = v = 0, w = 0.01 and z = 0.05 an angle of 120 gives 0.1 + 0.05 / 0.5 = 0.2. A
// negative sum under the root counts as 0 and so gives no NaN.
float calcul_fwhm(float u, float v, float w, float z, float two_theta) {
  const double t = two_theta * PI / 360.0;
  const double tn = std::tan(t);
  const double g = u * tn * tn + v * tn + w;
  return static_cast<float>(std::sqrt(std::max(g, 0.0)) + z / std::cos(t));
}

namespace {

// A write error of a fitting input is told in its box; the fit goes on.
void write_fit_input(const std::string& name, const std::string& text) { write_output_file(name, text); }

// Gives 0 when no pattern is loaded or the list of formats is shorter than Npat.
int px_format_of_last() {
  return vp.Npat >= 1 && vp.Npat <= vp.PX_format.size() ? vp.PX_format(vp.Npat) : 0;
}

}  // namespace

// Writes the constant-wavelength fit as an input file from cwl_fit. The parameters sit in one
// numbered row: the global ones below 12, then four for each peak, so peak 1 has 12 to 15 and peak
// 3 has 20 to 23. Values and flags share these numbers.
void save_as_quendo_cwl_file() {
  const Cwl_Fit_Data& f = cwl_fit;
  std::ostringstream out;
  out << "TITLE: " << trimmed(vp.fichier_reduit) << "\n";
  out << fio::fmt("(2F10.4,8I6)", f.Ang_init, f.Ang_fin, f.Npeak, f.cwl_controls.icyc, 1, f.Inte, px_format_of_last(),
                  f.Jobt, f.Cont, 0)
      << "\n";
  // The mean FWHM of the peaks; 0 without a peak.
  double sum = 0.0;
  for (int k = 1; k <= f.Npeak; ++k) {
    const int j = 12 + 4 * (k - 1);
    // A peak's width is that of the global parameters 4 to 7 at its position, plus its own third
    // parameter.
    sum += calcul_fwhm(f.value(4), f.value(5), f.value(6), f.value(7), f.value(j)) + f.value(j + 2);
  }
  const float mean = f.Npeak > 0 ? static_cast<float>(sum / f.Npeak) : 0.0f;
  out << fio::fmt("(8F12.6)", f.Lambda1, f.Lambda2, f.value(10), f.value(11), f.value(2), f.value(3), mean, f.value(8))
      << "\n";
  // The flags follow the order of the values in the line above. The 24 blanks pass under the two
  // wavelengths, which have no flag, and the fixed 1 belongs to the mean width.
  out << fio::fmt("(24X,2I10,4I8)", f.flag(10), f.flag(11), f.flag(2), f.flag(3), 1, f.flag(8)) << "\n";
  for (int k = 1; k <= f.Npeak; ++k) {
    const int j = 12 + 4 * (k - 1);
    out << fio::fmt("(F14.6,F14.2,2F14.6,4I3)", f.value(j), f.value(j + 1), f.value(j + 2), f.value(j + 3),
                    f.flag(j), f.flag(j + 1), f.flag(j + 2), f.flag(j + 3))
        << "\n";
  }
  // The name is fixed and relative, so each call replaces the file of the one before in the
  // current directory.
  write_fit_input("old_quendo_CWL.pik", out.str());
}

// Writes the time-of-flight fit from tof_fit. Its numbered parameters are six global ones, then
// one for each background point, then six for each peak, so the peaks start further on as the
// background grows.
void save_as_quendo_tof_file() {
  const Tof_Fit_Data& f = tof_fit;
  // The held count goes into the header, the background loop and the peak index alike, so the
  // announced number and the rows written agree.
  const int nbac = std::clamp(f.Nbac, 0, tof_max_background);
  std::ostringstream out;
  out << "TITLE: " << trimmed(vp.fichier_reduit) << "\n";
  out << "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n";
  // The percentage is rounded to a whole number, 49.6 giving 50, as all the fields after the two
  // limits are integers.
  out << fio::fmt("(2F15.4,11I6)", f.TOF_init, f.TOF_fin, nbac, f.Npeak, f.tof_controls.icyc, px_format_of_last(),
                  f.Jobt, 0, f.tof_controls.iw, f.tof_controls.corrmax, 0,
                  static_cast<int>(std::floor(f.tof_controls.percent + 0.5f)))
      << "\n";
  out << fio::fmt("(F14.6,A)", f.d_to_tof, "  <=  d to T.O.F. coefficient") << "\n";
  out << "!  Global Profile Parameters:\n";
  // The labels stand in the order of parameters 1 to 6; a change of that order has to be made here
  // too.
  static const char* labels[6] = {" <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ",
                                  " <= Sig-2        &   ''   ", " <= Sig-1        &   ''   ",
                                  " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "};
  for (int i = 1; i <= 6; ++i)
    out << fio::fmt("(F14.4,4X,I2,5X,A)", f.value(i), f.flag(i), labels[i - 1]) << "\n";
  out << "!  Background Parameters:\n";
  out << "!       TOF        Background   Flag \n";
  for (int i = 1; i <= nbac; ++i)
    out << fio::fmt("(2F14.4,I6)", f.bg_pos(i), f.value(6 + i),
                    f.flag(6 + i))
        << "\n";
  out << "!  Reflection Parameters:\n";
  out << "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags\n";
  for (int k = 1; k <= f.Npeak; ++k) {
    // With two background points peak 1 takes 9 to 14 and peak 2 takes 15 to 20.
    const int j = 7 + nbac + 6 * (k - 1);
    std::vector<float> values;
    std::vector<int> flags;
    for (int m = 0; m < 6; ++m) {
      values.push_back(f.value(j + m));
      flags.push_back(f.flag(j + m));
    }
    // The six values and then the six flags are spread over the repeated fields, so each vector
    // must hold exactly six items.
    out << fio::fmt("(6F14.4,2X,6I2)", values, flags) << "\n";
  }
  write_fit_input("old_quendo_TOF.pik", out.str());
}

}  // namespace vantor
