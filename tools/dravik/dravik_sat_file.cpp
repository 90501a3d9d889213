// The satellites file: its keywords, the conversion of every observation
// list to S = 1/d with a tolerance in S, the checks of what the search needs,
// and the header of the listing.
#include <algorithm>  // all_of, reverse
#include <cmath>      // sin, cos, asin, sqrt, isfinite
#include <limits>     // quiet_NaN
#include <span>
#include <string>

#include "dravik.h"
#include "dravik_internal.h"
#include "tlvr_crystallographic_symmetry.h"  // set_spacegroup
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace dravik {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

// Single-precision constants of the conversions.
constexpr float deg_to_rad = 0.017453292f;       // pi/180
constexpr float half_deg_to_rad = 0.008726646f;  // pi/360
constexpr float two_pi = 2.0f * tlvr::math_general::pi_v<float>;

// Tolerances when CWTOL or TOFTOL gives none.
constexpr float cw_default_tolerance = 0.3f;
constexpr float tof_default_tolerance = 20.0f;

// Messages carry the file name; they are console texts, not 150-character
// module messages.
constexpr std::size_t sat_message_width = 4096;

enum class List_Unit { two_theta, d_star, q, d, tof };

struct List_Keyword {
  std::string_view keyword;
  List_Unit unit;
};
constexpr std::array<List_Keyword, 5> list_keywords{{{"2THETA_LIST", List_Unit::two_theta},
                                                     {"D*_LIST", List_Unit::d_star},
                                                     {"Q_LIST", List_Unit::q},
                                                     {"D_LIST", List_Unit::d},
                                                     {"TOF_LIST", List_Unit::tof}}};

// One statement of the file: the upper-cased line cut at its keyword.
struct Statement {
  const std::vector<std::string>& lines;
  int line_number;  // from 1
  std::string_view keyword;
  std::string_view argument;
  std::string_view written;  // the argument in the case of the file, for the values as written
  std::string_view file_name;

  // " in line 12 of abc.sat", the place named by our messages.
  std::string place() const {
    return " in line " + std::to_string(line_number) + " of " + std::string(file_name);
  }
};

bool fail(std::string_view text) {
  tlvr::raise_error(sat_error, sat_error_message, text, sat_message_width);
  return false;
}

// -------------------------------------------------------------- the keywords

bool all_finite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The numbers of a keyword by the one rule of every keyword reader (each
// word one number, as many as the keyword takes): false with the message
// and, after it, what the line holds instead.
bool strict_numbers(const Statement& st, std::size_t least, std::size_t most, std::vector<double>& values,
                    const std::string& message) {
  const tlvr::string_utilities::Keyword_Numbers n = tlvr::string_utilities::read_keyword_numbers(st.written, least, most);
  const std::string_view given = tlvr::text::stripped(st.written);
  if (!n.read()) return fail(message + ": " + n.refusal + (given.empty() ? "" : ": " + std::string(given)));
  values = n.values;
  return true;
}

bool read_cell(const Statement& st) {
  Vec3f lengths{}, angles{};
  std::vector<double> six;
  if (!strict_numbers(st, 6, 6, six, " => Error reading the cell parameters" + st.place())) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    lengths[k] = static_cast<float>(six[k]);
    angles[k] = static_cast<float>(six[k + 3]);
  }
  // Only a real cell gives satellites: finite positive edges and angles
  // whose metric is positive definite.
  const bool finite = all_finite(lengths) && all_finite(angles);
  const bool positive = finite && std::all_of(lengths.begin(), lengths.end(), [](float a) { return a > 0.0f; }) &&
                        std::all_of(angles.begin(), angles.end(), [](float x) { return x > 0.0f && x < 180.0f; });
  if (!positive)
    return fail(" => The cell parameters" + st.place() + " are no cell (edges > 0, angles between 0 and 180): " +
                std::string(tlvr::text::stripped(st.argument)));
  double c[3];
  for (int i = 0; i < 3; ++i) c[i] = std::cos(static_cast<double>(angles[static_cast<std::size_t>(i)]) * 0.017453292519943295);
  if (!(1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2] > 1.0e-6))
    return fail(" => The cell angles" + st.place() + " make no cell: " + std::string(tlvr::text::stripped(st.argument)));
  Search_Settings.cell_lengths = lengths;
  Search_Settings.cell_angles = angles;
  Search_Settings.cell_given = true;
  return true;
}

// The lattice from the first letter of the symbol, or the letter alone. A
// space-group number leaves the lattice as it was; no symbol, a letter that
// names no lattice and a symbol the group builder refuses are refused: the
// search would run on a lattice the file does not give.
bool read_spgr(const Statement& st) {
  static constexpr std::string_view letters = "PRFICAB";
  const std::string_view symbol = tlvr::text::stripped(st.argument);
  const std::size_t code = symbol.empty() ? std::string_view::npos : letters.find(symbol.front());
  const bool number = !symbol.empty() && symbol.front() >= '0' && symbol.front() <= '9';
  if (!number && code == std::string_view::npos)
    return fail(" => SPGR" + st.place() + " gives no lattice: the symbol begins with its lattice letter (P, R, F, "
                "I, C, A or B)" + (symbol.empty() ? std::string() : ": " + std::string(symbol)));
  // A lattice letter alone gives the lattice; a symbol is read whole, as the
  // group builder reads it: a word after it (a remark among them) is refused
  // with the line.
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  if (symbol.size() > 1) tlvr::crystallographic_symmetry::set_spacegroup(symbol, group);
  if (symbol.size() > 1 && tlvr::crystallographic_symmetry::symm_error) {
    const std::string why(tlvr::text::stripped(tlvr::crystallographic_symmetry::symm_error_text));
    tlvr::crystallographic_symmetry::init_err_symm();
    return fail(" => SPGR" + st.place() + " names no space group: " + why);
  }
  if (!number) Search_Settings.lattice_code = static_cast<int>(code) + 1;
  return true;
}

// CWTOL lambda [tol] and TOFTOL dtt1 [tol]: the first number is required, the
// tolerance falls back to its default when it is missing; a value that does
// not read stops the reading.
bool read_instrument(const Statement& st, bool constant_wavelength) {
  auto& s = Search_Settings;
  std::vector<double> numbers;
  if (!strict_numbers(st, 1, 2, numbers,
                      " => Error reading the " + std::string(constant_wavelength ? "wavelength" : "dtt1") + " of " +
                          std::string(st.keyword) + st.place()))
    return false;
  const float constant = static_cast<float>(numbers[0]);
  const float tolerance = numbers.size() > 1 ? static_cast<float>(numbers[1])
                                             : (constant_wavelength ? cw_default_tolerance : tof_default_tolerance);
  if (!std::isfinite(constant) || !(constant > 0.0f) || !std::isfinite(tolerance) || tolerance < 0.0f)
    return fail(" => The " + std::string(constant_wavelength ? "wavelength" : "dtt1") + " and tolerance of " +
                std::string(st.keyword) + st.place() + " must be finite, the first above 0: " +
                std::string(tlvr::text::stripped(st.argument)));
  (constant_wavelength ? s.wavelength : s.dtt1) = constant;
  s.tolerance = tolerance;
  s.constant_wavelength = constant_wavelength;
  return true;
}

// Values of a keyword that must all be read; the setting keeps its value
// when they cannot be.
template <class T, std::size_t N>
bool read_values(const Statement& st, std::array<T, N>& setting, std::string_view message) {
  std::vector<double> numbers;
  if (!strict_numbers(st, N, N, numbers, std::string(message))) return false;
  std::array<T, N> values{};
  const std::vector<std::string> words = su::keyword_value_words(st.written);
  for (std::size_t k = 0; k < N; ++k) {
    if constexpr (std::is_integral_v<T>) {
      // A count or an order is a whole number, said as written when not.
      if (const std::string why = su::keyword_whole_number_refusal(words[k]); !why.empty())
        return fail(std::string(message) + ": " + why + ": " + std::string(tlvr::text::stripped(st.written)));
    }
    values[k] = static_cast<T>(numbers[k]);
  }
  setting = values;
  return true;
}

bool read_values(const Statement& st, int& setting, std::string_view message) {
  std::array<int, 1> one{setting};
  if (!read_values(st, one, message)) return false;
  setting = one[0];
  return true;
}

bool read_nsol(const Statement& st) {
  // Without a value the default number of solutions is kept.
  int nsol = 10;
  if (!tlvr::string_utilities::keyword_value_words(st.argument).empty() &&
      !read_values(st, nsol, " => Error reading NSOL" + st.place()))
    return false;
  if (nsol < 1 || nsol > max_solutions)
    return fail(" => NSOL " + std::to_string(nsol) + st.place() +
                ": the number of solutions kept must be from 1 to " + std::to_string(max_solutions));
  Search_Settings.nsol = nsol;
  return true;
}

// ------------------------------------------------------- observation lists

constexpr std::size_t most_row_values = 3;

bool uses_time_of_flight(List_Unit unit) {
  if (unit == List_Unit::two_theta) return false;
  if (unit == List_Unit::tof) return true;
  return !Search_Settings.constant_wavelength;
}

// One value converted with the wavelength, dtt1 and tolerance in force.
Observation_Type convert_observation(float v, List_Unit unit) {
  const auto& s = Search_Settings;
  const float lambda = s.wavelength;
  const float tol = s.tolerance;
  const float dtt1 = s.dtt1;
  Observation_Type o;
  o.value = v;
  switch (unit) {
    case List_Unit::two_theta:
      o.s_obs = 2.0f * std::sin(v * half_deg_to_rad) / lambda;
      o.x_obs = v;
      o.delta_s = tol * deg_to_rad * std::cos(v * half_deg_to_rad) / lambda;
      return o;
    case List_Unit::tof:
      o.s_obs = dtt1 / v;
      o.x_obs = v;
      o.delta_s = tol * dtt1 / (v * v);
      return o;
    case List_Unit::d_star: o.s_obs = v; break;
    case List_Unit::q: o.s_obs = v / two_pi; break;
    case List_Unit::d: o.s_obs = 1.0f / v; break;
  }
  const float S = o.s_obs;
  if (s.constant_wavelength) {
    const float half_sine = unit == List_Unit::d ? lambda / (2.0f * v) : lambda * S / 2.0f;
    o.x_obs = 2.0f * std::asin(half_sine) * rad_to_deg;
    o.delta_s = tol * half_deg_to_rad * std::sqrt(4.0f - (lambda * S) * (lambda * S)) / lambda;
  } else {
    o.x_obs = unit == List_Unit::d ? dtt1 * v : dtt1 / S;
    o.delta_s = tol * S * S / dtt1;
  }
  return o;
}

bool usable(const Observation_Type& o) {
  return std::isfinite(o.s_obs) && o.s_obs > 0.0f && std::isfinite(o.delta_s) &&
         std::isfinite(o.x_obs);
}

// A list keyword with its count, then one value at the start of each of the
// next count lines. The list replaces any list read before.
bool read_observation_list(const Statement& st, List_Unit unit) {
  const std::string keyword = std::string(st.keyword);
  int n = 0;
  if (!read_values(st, n, " => Error reading the number of observation in " + keyword + st.place())) return false;
  const int lines_after = static_cast<int>(st.lines.size()) - st.line_number;
  if (n < 1)
    return fail(" => " + keyword + st.place() + " announces " + std::to_string(n) +
                " observations: at least 1 is needed");
  if (n > max_observations)
    return fail(" => " + keyword + st.place() + " announces " + std::to_string(n) +
                " observations: at most " + std::to_string(max_observations) + " can be searched");
  if (n > lines_after)
    return fail(" => " + keyword + st.place() + " announces " + std::to_string(n) +
                " observations but only " + std::to_string(lines_after) + " lines follow it");
  if (uses_time_of_flight(unit) && Search_Settings.dtt1 == 0.0f)
    return fail(" => " + keyword + st.place() +
                " is converted by time of flight: give TOFTOL with a non-zero dtt1 before it");

  std::vector<float> values(static_cast<std::size_t>(n));
  std::vector<int> line_of(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const int line = st.line_number + i;
    // A row holds the position, and at most its intensity and background,
    // each read whole: a fourth value tells that the rows are not those the
    // count announces.
    const su::Keyword_Numbers row = su::read_keyword_numbers(at1(st.lines, line), 1, most_row_values);
    if (!row.read())
      return fail(" => The row of " + keyword + " in line " + std::to_string(line) + " of " +
                  std::string(st.file_name) + " takes the position, and at most its intensity and background: " +
                  row.refusal);
    at1(values, i) = static_cast<float>(row.values[0]);
    at1(line_of, i) = line;
  }
  // A row of numbers right after the last one counted is an observation the
  // count leaves out.
  if (const int after = st.line_number + n + 1; after <= static_cast<int>(st.lines.size())) {
    const std::vector<std::string> next = su::keyword_value_words(at1(st.lines, after));
    if (!next.empty() && su::keyword_number(next.front()))
      return fail(" => " + keyword + st.place() + " announces " + std::to_string(n) + " observations but line " +
                  std::to_string(after) + " holds one more");
  }
  // Only the ends are compared: S is to grow along a list given monotonic
  // the other way; a list that is not monotonic stays as given.
  const bool grows_with_s = unit == List_Unit::two_theta || unit == List_Unit::d_star || unit == List_Unit::q;
  if (grows_with_s ? values.front() > values.back() : values.back() > values.front()) {
    std::reverse(values.begin(), values.end());
    std::reverse(line_of.begin(), line_of.end());
  }
  std::vector<Observation_Type> items;
  items.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    items.push_back(convert_observation(values[i], unit));
    if (!usable(items.back()))
      return fail(" => The value of " + keyword + " in line " + std::to_string(line_of[i]) + " of " +
                  std::string(st.file_name) + " gives no usable S = 1/d and tolerance");
  }
  Observation_List.items = std::move(items);
  Observation_List.list_given = true;
  return true;
}

bool process_statement(const Statement& st) {
  auto& s = Search_Settings;
  const std::string_view kw = st.keyword;
  if (kw == "TITLE") {
    s.title = std::string(st.argument);
    return true;
  }
  if (kw == "SPGR") return read_spgr(st);
  if (kw == "CELL") return read_cell(st);
  if (kw == "CWTOL") return read_instrument(st, true);
  if (kw == "TOFTOL") return read_instrument(st, false);
  for (const List_Keyword& list : list_keywords)
    if (kw == list.keyword) return read_observation_list(st, list.unit);
  if (kw == "HARMONIC") return read_values(st, s.harmonic, " => Error reading the HARMONIC value" + st.place());
  if (kw == "NSOL") return read_nsol(st);
  if (kw == "K_COMMENSURATE") {
    s.commensurate_only = true;
    return true;
  }
  if (kw == "K_RANGE") {
    if (!read_values(st, s.k_range, " => Error reading the k-vectors range values" + st.place())) return false;
    if (!all_finite(s.k_range))
      return fail(" => The k-vectors range" + st.place() + " must hold finite values: " +
                  std::string(tlvr::text::stripped(st.argument)));
    return true;
  }
  if (kw == "K_DIV")
    return read_values(st, s.divisions, " => Error reading number of divisions of k-vector ranges" + st.place());
  if (kw == "LONG-OUTPUT") s.output_level = Output_Level::long_output;
  if (kw == "SHORT-OUTPUT") s.output_level = Output_Level::short_output;
  if (kw == "NO-OUTPUT") s.output_level = Output_Level::no_output;
  return true;  // any other keyword, a comment or a value line
}

// The grid divides each axis whose range is not degenerate by its divisions.
bool check_grid() {
  static constexpr std::array<std::string_view, 3> axes{"Kx", "Ky", "Kz"};
  const auto& s = Search_Settings;
  for (int axis = 1; axis <= 3; ++axis) {
    const float range = s.k_range[2 * axis - 1] - s.k_range[2 * axis - 2];
    const int divisions = at1(s.divisions, axis);
    if (range >= degenerate_range && divisions < 1)
      return fail(" => K_DIV gives " + std::to_string(divisions) + " divisions for the " +
                  std::string(at1(axes, axis)) + " range, which is not degenerate: at least 1 is needed");
  }
  // The grid is searched point by point: its size is bounded before the
  // search begins, not by the patience of the user.
  double points = 1.0;
  for (int axis = 1; axis <= 3; ++axis) {
    const float range = s.k_range[2 * axis - 1] - s.k_range[2 * axis - 2];
    if (range >= degenerate_range) points *= static_cast<double>(at1(s.divisions, axis)) + 1.0;
  }
  if (points > static_cast<double>(max_grid_points))
    return fail(" => K_DIV gives " + std::to_string(s.divisions[0]) + " " + std::to_string(s.divisions[1]) + " " +
                std::to_string(s.divisions[2]) + " divisions: the grid would hold " + fio::fmt("(ES10.3)", points) +
                " points, more than the limit of " + std::to_string(max_grid_points));
  return true;
}

void write_both(int first_unit, int second_unit, std::string_view line) {
  fio::write_record(first_unit, line);
  fio::write_record(second_unit, line);
}

}  // namespace

bool read_sat_lines(const std::vector<std::string>& lines, std::string_view file_name) {
  tlvr::clear_error(sat_error, sat_error_message);
  auto& s = Search_Settings;
  // What every file starts from; output level, K_COMMENSURATE, dtt1, the k
  // range and the divisions keep the values they have.
  s.title.clear();
  s.tolerance = cw_default_tolerance;
  s.nsol = 10;
  s.wavelength = 1.0f;
  s.constant_wavelength = true;
  s.harmonic = 0;
  s.lattice_code = 1;
  s.cell_given = false;
  Observation_List = Observation_List_Type{};

  for (int i = 1; i <= static_cast<int>(lines.size()); ++i) {
    // Keywords are matched on the upper-cased line without its leading blanks.
    const std::string line = su::u_case(tlvr::text::cut_to(at1(lines, i), sat_line_width));
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const std::string_view text = std::string_view(line).substr(start);
    // The keyword ends at a blank, a tab or a comma alike.
    const su::Keyword_Line_Cut cut = su::cut_keyword_line(text);
    const std::string_view keyword = cut.keyword;
    const std::string_view argument = cut.rest;
    const std::string as_written = tlvr::text::cut_to(at1(lines, i), sat_line_width);
    const std::string_view written =
        argument.empty() ? std::string_view()
                         : std::string_view(as_written).substr(static_cast<std::size_t>(argument.data() - line.data()));
    if (!process_statement(Statement{lines, i, keyword, argument, written, file_name})) return false;
  }
  if (!s.cell_given) return fail(" => No unit cell parameters have been provided!");
  if (!Observation_List.list_given)
    return fail(" => No list of satellite peak positions has been provided!");
  if (!s.commensurate_only && !check_grid()) return false;

  float sum = 0.0f;
  for (const Observation_Type& o : Observation_List.items) sum += o.delta_s / o.s_obs;
  Observation_List.r_exp = 100.0f * sum;
  Observation_List.r_acc = 2.0f * Observation_List.r_exp;
  return true;
}

void Read_Sat_File(int& error) {
  Read_Sat_Input(error);
  if (error == 0) write_listing_header(Listing_Unit);
}

void Read_Sat_Input(int& error) {
  error = 0;
  const std::string name(trimmed(Input_File_Name));
  // The file must be there and readable: one that is there but cannot be
  // read is said to be so.
  if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(name); !refusal.empty()) {
    fio::write_record(console_unit, " => " + refusal);
    error = 1;
    return;
  }
  int lun = -1;
  su::get_logunit(lun);
  const bool had_io_error = fio::fortran_io_error;
  if (lun < 1 || fio::open_unit(lun, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
    if (!had_io_error) fio::init_err_fortran_io();
    fio::write_record(console_unit, " => Warning! ... File: " + name + ", not found! ");
    error = 1;
    return;
  }
  fio::close_unit(lun);

  int count = 0;
  su::number_lines(name, count);
  if (count <= 0) {
    fio::write_record(console_unit, " => The file " + name + " contains nothing");
    error = 1;
    return;
  }
  std::vector<std::string> lines(static_cast<std::size_t>(count));
  su::reading_lines(name, count, lines, sat_line_width);
  if (su::string_error) {
    fio::write_record(console_unit, " => Error reading the lines of the file " + name);
    su::init_err_string();
    error = 1;
    return;
  }
  if (!read_sat_lines(lines, name)) {
    fio::write_record(console_unit, sat_error_message);
    error = 1;
  }
}

// The numbers the file gives are written whole when too wide for their
// fields, never as stars.
void write_listing_header(int u) {
  const auto& s = Search_Settings;
  const auto& items = Observation_List.items;
  const int n = static_cast<int>(items.size());
  write_banner(u, "   *********************************************", "   *            PROGRAM DRAVIK               *");
  fio::write_formatted(u, "(2A)", " => Title: ", tlvr::text::pad_to(s.title, sat_line_width));
  fio::write_formatted(u, "(A,I5)", " => NO. of observations:", n);
  if (s.constant_wavelength)
    fio::write_readable(u, "(A,F8.4)", " => Angular tolerance (degrees 2theta):", s.tolerance);
  else
    fio::write_readable(u, "(A,F12.4)", " => TOF tolerance (micro-seconds):", s.tolerance);
  fio::write_record(u, " => Cell parameters");
  fio::write_readable(u, "(3(A,F10.4))", "              a=", s.cell_lengths[0], "    b=", s.cell_lengths[1],
                      "      c=", s.cell_lengths[2]);
  fio::write_readable(u, "(3(A,F10.4))", "          alpha=", s.cell_angles[0], " beta=", s.cell_angles[1],
                      "  gamma=", s.cell_angles[2]);
  if (s.constant_wavelength)
    fio::write_readable(u, "(A,F8.5)", "     Wavelength=", s.wavelength);
  else
    fio::write_readable(u, "(A,F12.3)", "     TOF = dtt1 * d,  dtt1=", s.dtt1);
  fio::write_record(u, "");
  fio::write_formatted(u, "(A,I2)", " => Number of solutions to be retained: ", s.nsol);
  fio::write_record(u, " => Input superstructure reflections:");
  fio::write_record(u, "");
  if (s.constant_wavelength)
    fio::write_record(u, "     2*Theta      Dstar      Error(Dstar)");
  else
    fio::write_record(u, "             TOF       Dstar      Error(Dstar)");
  const std::string_view row =
      s.constant_wavelength ? "(5X,F7.3,4X,F7.4,4X,F7.4,I5)" : "(5X,F12.3,4X,F7.4,4X,F7.4,I5)";
  for (int i = 1; i <= n; ++i) {
    const Observation_Type& o = at1(items, i);
    fio::write_readable(u, row, o.x_obs, o.s_obs, o.delta_s, i);
  }
  fio::write_record(u, "");
  fio::write_record(u, " => The R_factor used below is defined as:");
  fio::write_record(u, "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  fio::write_formatted(u, "(A,I3,A)", "    (where the sum is extended to", n, " terms)");
  const std::string r_exp_line = fio::fmt("(A,F10.4)", " => The expected maximum R-factor for a solution is: ",
                                          Observation_List.r_exp);
  write_both(u, console_unit, r_exp_line);
  fio::write_record(u, "");
  fio::write_formatted(u, "(A,I2,A,I2)", " => Lattice = ", s.lattice_code, " => Harmonic index = ", s.harmonic);
  static constexpr std::array<std::string_view, 7> lattice_lines{
      " => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
      " => F-Centered lattice", " => I-Centered lattice",
      " => C-Centered lattice", " => A-Centered lattice",
      " => B-Centered lattice"};
  if (s.lattice_code >= 1 && s.lattice_code <= 7) fio::write_record(u, at1(lattice_lines, s.lattice_code));
  if (!s.commensurate_only) {
    fio::write_record(u, "");
    fio::write_record(u, " => Propagation vector to be searched between:");
    static constexpr std::array<std::string_view, 3> range_texts{
        "     (Kxmin, Kxmax) =  (", "     (Kymin, Kymax) =  (", "     (Kzmin, Kzmax) =  ("};
    for (int axis = 1; axis <= 3; ++axis)
      fio::write_formatted(u, "(A,2F8.4,A)", at1(range_texts, axis), s.k_range[2 * axis - 2],
                           s.k_range[2 * axis - 1], ")");
    fio::write_record(u, "");
  }
  for (const std::string_view line : {"", " => Writing partial results ...", ""}) write_both(u, console_unit, line);
}

}  // namespace dravik
