// The output files of pelvan: the pairs list, the profile file for the
// plotting programs and the x-y file of the calculated G(r).
#include <algorithm>  // min
#include <cmath>      // fabs, pow, round

#include "pelvan.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

constexpr int list_unit = 10;

void open_output(int unit, const std::string& name) {
  if (fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::init_err_fortran_io();
    fatal_error("=> The file " + name + " cannot be created");
  }
}

// Points of the pattern that every array holds.
int points_held(const PDF_Pattern_Type& p, std::initializer_list<const std::vector<float>*> arrays) {
  int n = std::max(p.npts, 0);
  for (const auto* a : arrays) n = std::min(n, static_cast<int>(a->size()));
  return n;
}

// A point of the profile or x-y file: each number in its field, or, when
// the field would not read as a number (a value too wide for it, or one
// that runs into the field after it), as the shortest text of its value,
// the record moving right: never stars, never two numbers glued.
using fio::write_readable;

// The decimals of r in a file whose column gives it `least` decimals: as
// many more as the grid's step needs for every r to stand on its point,
// each written r within a thousandth of the step (and of the rounding of a
// single real) of the point's own, so that every r of the grid is written
// apart from its neighbours. Points of no grid (no step) keep `least`.
int r_decimals(const PDF_Pattern_Type& p, int least, int n) {
  constexpr int most = 10;
  const double step = std::fabs(static_cast<double>(p.step));
  if (!(step > 0.0)) return least;  // points of no grid
  for (int d = least; d < most; ++d) {
    const double unit = std::pow(10.0, -d);
    if (0.5 * unit <= 1.0e-3 * step) return d;
    bool on_grid = true;
    for (int i = 1; i <= n && on_grid; ++i) {
      const double r = at1(p.x, i);
      on_grid = std::fabs(std::round(r / unit) * unit - r) <= 1.0e-3 * step + 1.2e-7 * std::fabs(r);
    }
    if (on_grid) return d;
  }
  return most;
}

// The format of a point: two blanks, r in a field of `whole` digits before
// its point and `decimals` after it, then the other columns.
std::string point_format(int whole, int decimals, std::string_view columns) {
  return "(2X,F" + std::to_string(whole + 1 + decimals) + "." + std::to_string(decimals) + "," +
         std::string(columns) + ")";
}

void write_header(int unit, std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) fio::write_record(unit, line);
}

}  // namespace

void Write_Pairs_List(const Pairs_PDF_Type& pairs, std::optional<std::string_view> file_name) {
  const auto& job = Pdf_Job_Settings;
  const auto& table = Pair_Kind_Table;
  const std::string name(trimmed(file_name ? *file_name : std::string_view(job.pairs_file)));
  open_output(list_unit, name);
  const int k_total = std::max(pairs.num_kinds, 0);
  fio::write_record(list_unit, "# List of generated pairs for given compound of formula: " + job.formula);
  fio::write_formatted(list_unit, "(A,I5)", "# Number of different kind of pairs: ", k_total);
  fio::write_record(list_unit, "# Number of distances for each kind: ");
  const int k_listed = std::min({k_total, static_cast<int>(pairs.kinds.size()), static_cast<int>(table.labels.size())});
  for (int k = 1; k <= k_listed; ++k)
    fio::write_formatted(list_unit, "(I8,A)", at1(pairs.kinds, k).num_distances,
                         "      " + at1(table.labels, k));
  for (int k = 1; k <= k_listed; ++k) {
    const Pair_Kind_Distances& kind = at1(pairs.kinds, k);
    fio::write_record(list_unit, "# Label      bi          bj           amp");
    fio::write_formatted(list_unit, "(T3,A,T11,2F12.6,T36,F12.6)", tlvr::text::pad_to(at1(table.labels, k), 20),
                         at1(table.factors, k), at1(table.amp, k));
    fio::write_record(list_unit, "#   Num   Rij         fwhm        mult");
    for (int m = 1; m <= kind.num_distances; ++m)
      fio::write_formatted(list_unit, "(I6,T7,2F12.6,T32,I5)", m, at1(kind.distance, m), at1(kind.fwhm, m),
                           at1(kind.mult, m));
  }
  fio::close_unit(list_unit);
}

void Write_Pdf_Prf(std::string_view file_name) {
  const auto& job = Pdf_Job_Settings;
  const auto& p = PDF_Pattern;
  std::string name(trimmed(file_name));
  if (std::string_view(file_name).find(".prf") == std::string_view::npos) name += ".prf";
  int unit = 0;
  tlvr::string_utilities::get_logunit(unit);
  if (unit < 1) fatal_error("=> No free unit for the file " + name);
  open_output(unit, name);
  write_header(unit, {"Title: Observed-Calculated PDF(r) for " + job.observed_file,
                      "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)", "Pairs file: " + job.pairs_file});
  fio::write_formatted(unit, "(A,I6)", "NPOINTS: ", p.npts);
  write_header(unit, {"Legend_X    Distance(Angstroms)", "Legend_Y      G(R)"});
  const int n = points_held(p, {&p.x, &p.yobs, &p.sigma, &p.ycalc});
  // r rounded to the four decimals its columns 3 to 11 hold, or to those its
  // step needs (the other columns moving right).
  const std::string format = point_format(4, r_decimals(p, 4, n), "3F12.6");
  for (int i = 1; i <= n; ++i)
    write_readable(unit, format, at1(p.x, i), at1(p.yobs, i), at1(p.sigma, i), at1(p.ycalc, i));
  fio::close_unit(unit);
}

void Write_Pdf_Xys(std::optional<std::string_view> file_name) {
  const auto& job = Pdf_Job_Settings;
  const auto& p = PDF_Pattern;
  const std::string name(trimmed(file_name ? *file_name : std::string_view(job.observed_file)));
  open_output(list_unit, name);
  write_header(list_unit, {"XYDATA", "TITLE Calculated PDF(r) for '" + job.formula + "'", "# R           Gcalc(R)"});
  fio::write_formatted(list_unit, "(A,I6)", "NPOINTS: ", p.npts);
  write_header(list_unit, {"Legend_X    Distance", "Legend_Y      G(R)"});
  const int n = points_held(p, {&p.x, &p.ycalc});
  // r rounded to the three decimals its columns 3 to 12 hold, or to those
  // its step needs.
  const std::string format = point_format(6, r_decimals(p, 3, n), "F13.7");
  for (int i = 1; i <= n; ++i) write_readable(list_unit, format, at1(p.x, i), at1(p.ycalc, i));
  fio::close_unit(list_unit);
}

}  // namespace pelvan
