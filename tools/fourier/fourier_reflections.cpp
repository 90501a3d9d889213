// The reflections of a Fourier job: the job checked for completeness, the
// atoms file and the reflection file read, the limits of sin(theta)/lambda,
// the grid of the map, and the Fourier coefficients of each synthesis.
#include <algorithm>  // min, max
#include <climits>    // INT_MAX, INT_MIN
#include <cmath>      // sqrt, fabs, fmod, trunc, isfinite
#include <limits>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace cs = tlvr::crystallographic_symmetry;
namespace mg = tlvr::math_general;
using tlvr::text::cut_to;

namespace {

// Before the first reflection, lines that begin with no number are
// headings; the fourth such line is an error. A line that begins with a
// number is a reflection, the first one too: from it on, every line holds
// the columns the format instructions name.
constexpr int header_lines_allowed = 3;
// From this counted line on, and after the first reflection, a line holding
// "Phase" starts the next phase of a refinement's reflection file and ends
// the list.
constexpr int first_phase_line = 6;
constexpr double grid_step = 0.25;  // angstrom, without a grid directive
constexpr int smallest_power = 3;
constexpr int largest_power = 20;

// Whether a line before the first reflection is a heading: one that begins
// with no number (a title, the names of the columns, a blank line). A line
// of numbers, however few, is a reflection and is read as one.
bool is_heading(const Line_Numbers& numbers) { return numbers.n == 0; }

// The atoms file, one atom a line, replaces the atoms of the job.
void read_atoms_file() {
  Fourier_Job_Type& job = Fourier_Job;
  job.atoms.natoms = 0;
  Numbered_Lines lines{atoms_unit};
  while (true) {
    const int status = lines.next();
    if (status < 0) break;
    if (status > 0) {
      fourier_error("Reading the Atom File...");
      break;
    }
    if (!take_atom_line(lines.record, atoms_file_label_width, "In coordinates of the atom",
                        "You have exceeded the maximum number of atoms"))
      break;
  }
  if (Fourier_Error) report_faulty_line(job.atoms_file, lines.line_number, lines.record);
  close_and_forget(atoms_unit);
}

// The value of a quantity in a line's numbers; 0 for a quantity without a
// column.
float column_value(const Line_Numbers& numbers, int quantity) {
  const int column = Fourier_Job.columns[quantity];
  return column > 0 ? numbers.value[static_cast<std::size_t>(column - 1)] : 0.0f;
}

int column_index(const Line_Numbers& numbers, int quantity) {
  const int column = Fourier_Job.columns[quantity];
  return column > 0 ? numbers.integer[static_cast<std::size_t>(column - 1)] : 0;
}

// The reflection file into the list, up to its end, the zero reflection,
// the next phase or the first error.
void read_reflection_file() {
  const Fourier_Job_Type& job = Fourier_Job;
  const auto& columns = job.columns;
  int counted = 0;
  int short_lines = 0;
  bool reflection_read = false;
  // The columns a reflection line holds: as many as the format names (the
  // last column of a quantity), the default form's six without it.
  const int width = *std::max_element(columns.begin(), columns.end());
  Numbered_Lines lines{reflection_unit};
  while (true) {
    const int status = lines.next();
    if (status < 0) return;
    if (status > 0) {
      fourier_error("In the Reflections File");
      report_faulty_line(job.reflection_file, lines.line_number, lines.record);
      return;
    }
    const std::string line = cut_to(lines.record, input_line_width);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if ((++counted >= first_phase_line || reflection_read) && line.find("Phase") != std::string::npos) return;
    const Line_Numbers numbers = numbers_of(line);
    // A line that begins with numbers is a reflection: a value of it that
    // does not read (a number too large for a real, "2x") is refused, not
    // passed over as a heading.
    if (numbers.unread && numbers.n > 0) {
      fourier_error("A value of the reflection is not a finite number: " + numbers.refusal);
      report_faulty_line(job.reflection_file, lines.line_number, lines.record);
      return;
    }
    if (!reflection_read && is_heading(numbers)) {
      if (++short_lines > header_lines_allowed) {
        fourier_error("In the Reflections File...");
        report_faulty_line(job.reflection_file, lines.line_number, lines.record);
        return;
      }
      continue;
    }
    // A blank line among the reflections holds nothing to read.
    if (reflection_read && su::keyword_value_words(line).empty()) continue;
    if (numbers.n != width) {
      fourier_error("In the Reflections File");
      fourier_info("A reflection holds the " + std::to_string(width) + " columns the format instructions name: this "
                   "line holds " + std::to_string(numbers.n) + (numbers.n == 1 ? " value" : " values"));
      report_faulty_line(job.reflection_file, lines.line_number, lines.record);
      return;
    }
    reflection_read = true;
    // A value that reads as an infinity (a number of thousands of digits)
    // would make the map NaN: refused where it is read.
    if (!all_finite(numbers)) {
      fourier_error("A value of the reflection is not a finite number");
      report_faulty_line(job.reflection_file, lines.line_number, lines.record);
      return;
    }
    // An index is a whole number: 1.5 read as 1 would be another reflection.
    for (const int quantity : {col_h, col_k, col_l}) {
      const int column = columns[quantity];
      if (column < 1 || column > numbers.n) continue;
      const std::string why =
          tlvr::string_utilities::keyword_whole_number_refusal(numbers.word[static_cast<std::size_t>(column - 1)]);
      if (why.empty()) continue;
      fourier_error("In the Reflections File");
      fourier_info("The index in column " + std::to_string(column) + " is no whole number: " + why);
      report_faulty_line(job.reflection_file, lines.line_number, lines.record);
      return;
    }
    const tlvr::math_3d::Vec3<int> hkl{column_index(numbers, col_h), column_index(numbers, col_k),
                                       column_index(numbers, col_l)};
    if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) return;
    float fobs = column_value(numbers, col_fobs);
    float fcalc = column_value(numbers, col_fcalc);
    float phase = column_value(numbers, col_phase);
    const float a = column_value(numbers, col_a);
    const float b = column_value(numbers, col_b);
    if (columns[col_fcalc] == 0) fcalc = (a != 0.0f || b != 0.0f) ? std::sqrt(a * a + b * b) : 0.0f;
    if (columns[col_phase] == 0) phase = std::fabs(a) > 0.0f ? mg::atan2d_sp(b, a) : 0.0f;
    if (job.signed_fobs) {
      fcalc = std::fabs(fobs);
      phase = fobs >= 0.0f ? 0.0f : 180.0f;
      fobs = std::fabs(fobs);
    }
    if (n_reflections >= max_reflections) {
      fourier_info(fio::fmt("(A,I0,A)", "You have more than ", max_reflections, " reflections"));
      return;
    }
    Hkl_Record_Type& r = reflections[static_cast<std::size_t>(n_reflections++)];
    r = Hkl_Record_Type{};
    r.Hkl = hkl;
    r.F_Obs = fobs;
    r.Sigma_F_Obs = column_value(numbers, col_sigma);
    r.Stl = tlvr::reflections_utilities::hs_i(hkl, job.cell);
    r.F_Calc = fcalc;
    r.Weight = 1.0f;
    r.Phase = std::fmod(phase + 3600.0f, 360.0f);
    r.A_Part = a;
    r.B_Part = b;
  }
}

// Divisions of the cell for a grid step of about 0.25 angstrom, raised
// above twice the largest index of each axis.
std::array<int, 3> divisions_from_cell(const std::array<long long, 3>& largest_index) {
  std::array<int, 3> grid{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double steps = std::trunc(static_cast<double>(Fourier_Job.cell.Lengths[axis]) / grid_step + 0.5);
    long long n = std::isfinite(steps) ? static_cast<long long>(std::clamp(steps, -1.0, static_cast<double>(INT_MAX)))
                                       : (steps > 0.0 ? INT_MAX : 0);
    if (n <= 2 * largest_index[axis]) n = 2 * largest_index[axis] + 1;
    grid[axis] = power_of_two_division(n);
  }
  return grid;
}

// Index ranges, the sin(theta)/lambda limits and the grid, from the list.
void set_ranges_limits_and_grid() {
  Fourier_Job_Type& job = Fourier_Job;
  float s_low = std::numeric_limits<float>::max();
  float s_high = -std::numeric_limits<float>::max();
  for (auto& range : index_range) range = {INT_MAX, INT_MIN};
  for (int i = 0; i < n_reflections; ++i) {
    const Hkl_Record_Type& r = reflections[static_cast<std::size_t>(i)];
    for (std::size_t axis = 0; axis < 3; ++axis) {
      index_range[axis][0] = std::min(index_range[axis][0], r.Hkl[axis]);
      index_range[axis][1] = std::max(index_range[axis][1], r.Hkl[axis]);
    }
    s_low = std::min(s_low, r.Stl);
    s_high = std::max(s_high, r.Stl);
  }

  if (job.has_limits == 0) {
    job.s_min = s_low;
    job.s_max = s_high;
  } else {
    job.s_min = std::max(job.s_min, s_low);
    job.s_max = job.s_max_given ? std::min(job.s_max, s_high) : s_high;
  }

  // An empty list bounds no index: the grid then follows from the cell.
  std::array<long long, 3> largest_index{};
  if (n_reflections > 0)
    for (std::size_t axis = 0; axis < 3; ++axis)
      largest_index[axis] = std::max(-static_cast<long long>(index_range[axis][0]),
                                     static_cast<long long>(index_range[axis][1]));

  if (job.has_grid == 0) {
    job.grid = divisions_from_cell(largest_index);
    return;
  }
  bool too_coarse = false;
  for (std::size_t axis = 0; axis < 3; ++axis) too_coarse = too_coarse || job.grid[axis] <= 2 * largest_index[axis];
  const std::array<int, 3> given = job.grid;
  if (too_coarse) {
    fourier_info("Modifying your Grid dimensions: Grid > 2 H max");
    job.grid = divisions_from_cell(largest_index);
  } else {
    for (int& n : job.grid) n = power_of_two_division(n);
  }
  // A grid other than the one given is said, with the one taken.
  if (job.grid != given)
    fourier_info(fio::fmt("(A,I0,A,I0,A,I0,A,I0,A,I0,A,I0,A)", "The grid ", given[0], " ", given[1], " ", given[2],
                          " is taken as ", job.grid[0], " x ", job.grid[1], " x ", job.grid[2],
                          " (powers of two for the transform)"));
}

}  // namespace

std::string grid_refusal(const std::array<int, 3>& grid) {
  // The product is compared as it grows, so that it never overflows.
  long long points = 1;
  bool too_many = false;
  for (const int n : grid) {
    const long long divisions = std::max(n, 1);
    too_many = too_many || points > max_map_points / divisions;
    if (!too_many) points *= divisions;
  }
  if (!too_many) return {};
  return fio::fmt("(A,I0,A,I0,A,I0,A,I0,A)", "The grid ", grid[0], " x ", grid[1], " x ", grid[2],
                  " has more points than the ", max_map_points, " a map may have");
}

int power_of_two_division(long long n) {
  if (n > (1LL << largest_power)) return static_cast<int>(std::min<long long>(n, INT_MAX));
  int p = smallest_power;
  while ((1LL << p) < n) ++p;
  return 1 << p;
}

void Read_Fourier_Reflections() {
  Fourier_Error = false;
  Fourier_Job_Type& job = Fourier_Job;
  if (job.has_cell == 0) return fourier_error("You must provide cell parameters");
  if (job.has_group == 0) return fourier_error("You must provide the symbol of the Space Group");

  if (job.file_kind == 2 || job.file_kind == 3) {
    read_atoms_file();
    if (Fourier_Error) return;
    job.has_atoms = 1;
  }
  given_occupancies.assign(static_cast<std::size_t>(std::max(job.atoms.natoms, 0)), 0.0f);
  for (int i = 0; i < job.atoms.natoms; ++i) {
    auto& atom = job.atoms.atom[static_cast<std::size_t>(i)];
    const float site_factor = cs::get_occ_site(atom.x, job.group);
    given_occupancies[static_cast<std::size_t>(i)] = atom.occ > 1.0e-7f ? atom.occ : site_factor;
    atom.occ = site_factor;
  }

  if (job.has_synthesis == 0) return fourier_error("You need give the type of Fourier synthesis");
  if (job.use_mem_density) return;
  if (job.file_kind != 1 && job.file_kind != 3) return fourier_error("You must provide a Reflections File");

  n_reflections = 0;
  if (job.has_form == 0) {
    job.columns = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  } else if (job.columns[col_h] == 0 || job.columns[col_k] == 0 || job.columns[col_l] == 0) {
    fourier_error("No defined HKL-index");
    close_and_forget(reflection_unit);
    return;
  }
  read_reflection_file();
  close_and_forget(reflection_unit);
  set_ranges_limits_and_grid();
  // The grid follows the largest indices: a map too large for them is
  // refused here, before the map is made.
  const bool transformable_sizes = std::all_of(job.grid.begin(), job.grid.end(), [](int n) { return n <= 1 << largest_power; });
  if (const std::string refusal = grid_refusal(job.grid); !refusal.empty() && !Fourier_Error && transformable_sizes) {
    fourier_error(refusal);
    const auto largest = [](std::size_t axis) {
      return std::max(-static_cast<long long>(index_range[axis][0]), static_cast<long long>(index_range[axis][1]));
    };
    fourier_info(fio::fmt("(A,3(1X,I0))", "The largest indices of the reflections, |h| |k| |l|:", largest(0),
                          largest(1), largest(2)));
  }
}

void Set_Fourier_Coefficients() {
  const int synthesis = Fourier_Job.synthesis;
  for (int i = 0; i < n_reflections; ++i) {
    Hkl_Record_Type& r = reflections[static_cast<std::size_t>(i)];
    const float c = mg::cosd_sp(r.Phase);
    const float s = mg::sind_sp(r.Phase);
    float& aa = r.Aux_1;
    float& bb = r.Aux_2;
    switch (synthesis) {
      case fobs_synthesis:
        aa = r.Weight * r.F_Obs * c;
        bb = r.Weight * r.F_Obs * s;
        break;
      case fcalc_synthesis:
        aa = r.Weight * r.F_Calc * c;
        bb = r.Weight * r.F_Calc * s;
        break;
      case difference_synthesis:
        aa = (r.F_Obs - r.F_Calc) * c;
        bb = (r.F_Obs - r.F_Calc) * s;
        break;
      case patterson_fobs:
        aa = r.F_Obs * r.F_Obs;
        bb = 0.0f;
        break;
      case patterson_fcalc:
        aa = r.F_Calc * r.F_Calc;
        bb = 0.0f;
        break;
      default:
        aa = r.A_Part;
        bb = r.B_Part;
        break;
    }
  }
}

}  // namespace fourier
