// The QZF input of pelvan: the structure through the library's reader, the
// program's keyword lines, the thermal parameters as U, the super-cell atoms,
// the formula checked against the atoms, the mean scattering length and the
// number density.
#include <algorithm>  // find
#include <array>
#include <cmath>      // isfinite, trunc
#include <cstdio>     // snprintf
#include <filesystem>
#include <limits>
#include <functional>
#include <optional>
#include <vector>

#include "pelvan.h"
#include "pelvan_internal.h"
#include "pelvan_text.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace pelvan {

namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace sf = tlvr::structure_files;
namespace sc = tlvr::scattering_chemistry;
using tlvr::at1;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// The text without its leading and trailing blanks.
std::string adjusted(std::string_view text) { return std::string(tlvr::text::stripped(text)); }

constexpr std::string_view radiation_not_understood = "Don't understand the radiation type";

// ---- one keyword line ------------------------------------------------------
// The keyword (upper case) and, as written, the text after the blank, tab or
// comma that ends it: the values, or the text of a title, a formula or a
// file name.
struct Keyword_Line {
  std::string_view written;
  std::string_view rest;  // of `written`, after the keyword's separator
  std::string keyword;
  std::string place;  // " in line 7 of abc.qzf", or "" for a line of no file

  // The text after the keyword, left-adjusted and cut to the field.
  std::string text(std::size_t width) const { return cut_to(adjusted(rest), width); }
  // The same text up to a "!" that begins a remark, as every keyword line
  // has it: for a formula or a file name, which hold no "!".
  std::string text_before_remark() const {
    const std::string whole = text(std::string::npos);
    return adjusted(std::string_view(whole).substr(0, whole.find('!')));
  }
};

// The line as written, for the messages that name it.
std::string written_line(const Keyword_Line& line) { return std::string(tlvr::text::trimmed(line.written)); }

// The values of the line after its keyword, as written.
std::string_view values_as_written(const Keyword_Line& line) { return line.rest; }

// The N numbers after the keyword, by the one rule of every keyword reader:
// a value that does not read, or too few or too many of them, ends the run
// naming the line and what the keyword takes (a silent default would run
// another job than the one asked for).
template <std::size_t N>
std::array<float, N> reals_of(const Keyword_Line& line, std::string_view takes) {
  const tlvr::string_utilities::Keyword_Numbers numbers =
      tlvr::string_utilities::read_keyword_numbers(values_as_written(line), N, N);
  if (!numbers.read())
    fatal_error("=> " + tlvr::string_utilities::keyword_line_refusal(line.keyword, line.place, takes, numbers.refusal,
                                                                      line.written));
  std::array<float, N> values{};
  for (std::size_t k = 0; k < N; ++k) values[k] = static_cast<float>(numbers.values[k]);
  return values;
}

float real_of(const Keyword_Line& line, std::string_view takes) { return reals_of<1>(line, takes)[0]; }

void listing_line(const std::string& text) { fio::write_record(Pdf_Job_Settings.out_unit, text); }

void warn(const std::string& text) {
  fio::write_record(console_unit, " => Warning! " + text);
  listing_line(" => Warning! " + text);
}

// A file name after a keyword, or the default for a blank one.
std::string file_name(const Keyword_Line& line, std::string_view default_name) {
  // A name is taken whole, however long.
  const std::string name = line.text_before_remark();
  return name.empty() ? std::string(default_name) : name;
}

// A points count that is not a whole number of the type is no count: the
// allocation refuses it.
int points_of(float first, float step, float last) {
  const float n = (last - first) / step + 1.02f;
  if (!std::isfinite(n) || n < 1.0f || n >= 2147483647.0f) return 0;
  return static_cast<int>(std::trunc(n));
}

// The cell of na x nb x nc cells of the given one; false when it is no cell
// (the cell's error state then says why).
bool super_cell_of(const Cell_Type& cell, const std::array<int, 3>& n, Cell_Type& super_cell) {
  const Vec3f lengths{static_cast<float>(n[0]) * cell.Lengths[0], static_cast<float>(n[1]) * cell.Lengths[1],
                      static_cast<float>(n[2]) * cell.Lengths[2]};
  cm::set_crystal_cell(lengths, cell.Angles, super_cell, std::string(1, cell.Cart_Frame));
  return !cm::crys_error;
}

// The repetitions na nb nc and the character (Y or N) that asks for the list
// of the super-cell atoms. Repetitions that cannot be read, or a fourth item
// other than Y or N, end the run naming the line (the run would be another
// job); a line without its character is ignored as a whole, with a warning
// that says so.
void supcel(const Keyword_Line& line) {
  namespace su = tlvr::string_utilities;
  auto& job = Pdf_Job_Settings;
  constexpr std::string_view takes = "three whole numbers and Y or N (the repetitions of the cell along a, b and c, "
                                     "and whether the atoms of the super-cell are listed)";
  const std::vector<std::string> words = su::keyword_value_words(values_as_written(line));
  const auto refuse = [&](const std::string& why) {
    fatal_error("=> " + su::keyword_line_refusal("SUPCEL", line.place, takes, why, line.written));
  };
  std::array<int, 3> n{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (k >= words.size()) refuse("it holds " + std::to_string(words.size()) + " of the three repetitions");
    const std::optional<int> whole = su::keyword_whole_number(words[k]);
    if (!whole) refuse("'" + su::printable_excerpt(words[k]) + "' is not a whole number");
    n[k] = *whole;
  }
  if (words.size() == 3) {
    warn("SUPCEL" + line.place + " gives no fourth item (Y or N): the line is ignored: " + written_line(line));
    return;
  }
  const std::string answer = su::u_case(words[3]);
  if (words.size() > 4 || (answer != "Y" && answer != "N"))
    refuse(words.size() > 4 ? "it holds " + std::to_string(words.size()) + " items, more than the four it takes"
                            : "its fourth item '" + su::printable_excerpt(words[3]) + "' is neither Y nor N");
  check_cell_repeats(n);
  // The super-cell is that of the structure's cell, whatever an earlier
  // SUPCEL line asked: it is built once the keyword lines are read.
  Cell_Type super_cell;
  if (!super_cell_of(job.cell, n, super_cell))
    fatal_error("=> The super-cell of SUPCEL" + line.place + " is no cell: " +
                adjusted(cm::cell_refusal(super_cell)) + ": " + written_line(line));
  job.cell_repeats = n;
  job.write_cell_atoms = answer == "Y";
}

void jobtype(const Keyword_Line& line) {
  auto& job = Pdf_Job_Settings;
  job.job_type = line.text(8);
  const char first = job.job_type.empty() ? ' ' : job.job_type[0];
  if (first == 'N' || first == 'n') {
    job.radiation = 1;
    fio::write_record(console_unit, " => Neutrons Job ....");
  } else if (first == 'X' || first == 'x') {
    job.radiation = 0;
    fio::write_record(console_unit, " => X-rays Job ....");
  } else {
    fatal_error(std::string(radiation_not_understood) + line.place + ": " + written_line(line));
  }
}

// PDFFILE (the column layout) or PDFGETFILE (the marker layout): the last
// such line names the observed pattern and its layout, which the run reads
// once the keyword lines are read.
void observed_file(const Keyword_Line& line, bool pdfget) {
  auto& job = Pdf_Job_Settings;
  job.use_observed = true;
  job.pdfget_layout = pdfget;
  job.observed_file = file_name(line, "pdf_pattern.dat");
  job.observed_line = {line.keyword, line.place, written_line(line)};
  listing_line(" => Observed PDF pattern is in '" + job.observed_file + "' file");
}

// A value of a message: "0.5", "1e+06".
std::string value_text(float v) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", static_cast<double>(v));
  return text.data();
}

[[noreturn]] void refuse_grid(const Keyword_Line& line, const std::string& why) {
  fatal_error("=> PDF_R" + line.place + ": " + why + ": " + written_line(line));
}

// The r grid asked for: three numbers, a step above 0, a first r from 0 to
// the last r and no more points than a pattern holds. A grid that cannot be
// had ends the run naming its line: the default grid would be another job.
void pdf_r(const Keyword_Line& line) {
  auto& job = Pdf_Job_Settings;
  auto& pattern = PDF_Pattern;
  const auto [first, step, last] = reals_of<3>(line, "three numbers (the first r, the r step and the last r, in angstrom)");
  const auto refuse = [&](const std::string& why) { refuse_grid(line, why); };
  if (!(step > 0.0f)) refuse("the r step " + value_text(step) + " is not above 0");
  if (first < 0.0f) refuse("the first r " + value_text(first) + " is below 0");
  if (first > last) refuse("the first r " + value_text(first) + " is above the last r " + value_text(last));
  const double points = (static_cast<double>(last) - first) / step + 1.02;
  if (!(points < static_cast<double>(most_pattern_points) + 1.0))
    refuse("the grid would have " + std::to_string(static_cast<long long>(std::min(points, 1.0e18))) +
           " points, more than the " + std::to_string(most_pattern_points) +
           " a pattern holds (give a larger step or a shorter range)");
  pattern.xmin = first;
  pattern.step = step;
  pattern.xmax = last;
  Allocate_Pdf_Pattern(pattern, points_of(first, step, last));
  Set_Grid_Points(pattern);
  job.r_range = {first, last};
}

// ---- what the keyword lines ask, once they are all read ------------------------

// The super-cell of the last SUPCEL line, built from the structure's cell.
void take_super_cell() {
  auto& job = Pdf_Job_Settings;
  if (job.cell_repeats != std::array<int, 3>{1, 1, 1}) {
    Cell_Type super_cell;
    super_cell_of(job.cell, job.cell_repeats, super_cell);  // a cell: its line checked it
    job.cell = super_cell;
    cm::write_crystal_cell(job.cell, job.out_unit);
  }
  if (job.write_cell_atoms) fio::write_record(console_unit, " => The generated atoms will be written in output file");
}

// The text of an r of a grid: "1.25", "0.5".
std::string r_text(float r) { return value_text(r); }

// The observed pattern the last PDFFILE or PDFGETFILE line names, on the r
// grid of the calculation: its G and sigma are those of the file (the
// profile file compares them with the calculated G). With a PDF_R grid,
// every r of the grid must be a point of the file (within a twentieth of
// the step); without one, the file's points, which must lie at equal steps
// of r, are the grid. A file that cannot be read whole, or that does not
// hold the grid, refuses the line.
void take_observed_pattern() {
  namespace sh = tlvr::system_helpers;
  auto& job = Pdf_Job_Settings;
  const Keyword_Line_Place& line = job.observed_line;
  const std::string& name = job.observed_file;
  const std::string_view takes = line.keyword == "PDFFILE"
                                     ? "the name of a file of observed points (r and G, or r, G and sigma, a line)"
                                     : "the name of a file of observed points after a line \"##### start data\"";
  const auto refuse = [&](const std::string& why) {
    fatal_error("=> " + tlvr::string_utilities::keyword_line_refusal(line.keyword, line.place, takes, why,
                                                                      line.written));
  };
  std::error_code ignored;
  if (!std::filesystem::exists(name, ignored)) refuse("the file " + name + " does not exist");
  if (const std::string why = sh::unreadable_input_message(name); !why.empty()) refuse(why);

  PDF_Pattern_Type grid = std::move(PDF_Pattern);
  PDF_Pattern = PDF_Pattern_Type{};
  const bool gridded = grid.npts >= 1 && static_cast<int>(grid.x.size()) == grid.npts;
  bool read = false;
  std::string why;
  if (job.pdfget_layout) {
    const float below = gridded ? grid.x.front() : -std::numeric_limits<float>::max();
    const float above = gridded ? grid.x.back() : std::numeric_limits<float>::max();
    Read_Marked_Pdf_File(name, below, above, read, &why);
  } else {
    Read_Column_Pdf_File(name, read, &why);
  }
  if (!read) refuse(name + " is not read: " + why);
  const PDF_Pattern_Type observed = std::move(PDF_Pattern);
  PDF_Pattern = std::move(grid);
  auto& p = PDF_Pattern;
  const auto n = static_cast<std::size_t>(observed.npts);  // the arrays may hold more
  for (std::size_t k = 1; k < n; ++k)
    if (!(observed.x[k] > observed.x[k - 1]))
      refuse("the r of " + name + " do not increase: point " + std::to_string(k + 1) + " at r = " +
             r_text(observed.x[k]) + " follows r = " + r_text(observed.x[k - 1]));
  // The r of the file's first and last points: read whole once more for a
  // marker file, which the reading above kept to the grid's range.
  const auto span_text = [&] {
    float first = n > 0 ? observed.x.front() : 0.0f, last = n > 0 ? observed.x[n - 1] : 0.0f;
    if (job.pdfget_layout && gridded) {
      PDF_Pattern_Type kept = std::move(PDF_Pattern);
      PDF_Pattern = PDF_Pattern_Type{};
      bool whole = false;
      std::string ignored;
      Read_Marked_Pdf_File(name, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), whole,
                           &ignored);
      if (whole && PDF_Pattern.npts >= 1 && static_cast<int>(PDF_Pattern.x.size()) >= PDF_Pattern.npts) {
        first = PDF_Pattern.x.front();
        last = PDF_Pattern.x[static_cast<std::size_t>(PDF_Pattern.npts - 1)];
      }
      PDF_Pattern = std::move(kept);
    }
    return "its points run from r = " + r_text(first) + " to " + r_text(last);
  };
  if (!gridded) {
    // The file's points are the grid: equal steps of r.
    if (n < 2) refuse(name + " holds one point: its r give no grid (give PDF_R)");
    const double first = observed.x.front(), step = (static_cast<double>(observed.x[n - 1]) - first) / (n - 1);
    for (std::size_t k = 0; k < n; ++k)
      if (std::fabs(observed.x[k] - (first + step * static_cast<double>(k))) > 0.05 * step)
        refuse("the r of " + name + " lie at no equal steps (point " + std::to_string(k + 1) + " at r = " +
               r_text(observed.x[k]) + "; " + span_text() + "): give PDF_R with a grid of its points");
    if (n > static_cast<std::size_t>(most_pattern_points))
      refuse(name + " holds " + std::to_string(n) + " points, more than the " + std::to_string(most_pattern_points) +
             " a pattern holds");
    p.xmin = observed.x.front();
    p.xmax = observed.x[n - 1];
    p.step = static_cast<float>(step);
    Allocate_Pdf_Pattern(p, static_cast<int>(n));
    Set_Grid_Points(p);
  }
  // Each r of the grid and the point of the file on it.
  const double tolerance = 0.05 * p.step;
  std::size_t j = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(p.npts); ++i) {
    while (j < n && observed.x[j] < p.x[i] - tolerance) ++j;
    if (j == n || std::fabs(observed.x[j] - p.x[i]) > tolerance)
      refuse("the grid of PDF_R has r = " + r_text(p.x[i]) + ", which is no point of " + name + " (" + span_text() +
             ")");
    p.yobs[i] = observed.yobs[j];
    p.sigma[i] = observed.sigma[j];
  }
  fio::write_formatted(console_unit, "(A,I0,A)", " => The observed pattern " + name + " gives ", p.npts,
                       " points of the grid");
}

using Keyword_Action = std::function<void(const Keyword_Line&)>;

// The keywords of pelvan and what each does to the job.
const std::vector<std::pair<std::string_view, Keyword_Action>>& keyword_table() {
  static const std::vector<std::pair<std::string_view, Keyword_Action>> table = {
      {"TITLE", [](const Keyword_Line& l) { Pdf_Job_Settings.title = l.text(text_width); }},
      {"SUPCEL", supcel},
      {"JOBTYPE", jobtype},
      // The formula is read whole: a part cut off would be another compound.
      {"CHEM_FORM", [](const Keyword_Line& l) { Pdf_Job_Settings.formula = l.text_before_remark(); }},
      // A density of 0 would drop the baseline -4 pi rho r of G(r); one below 0
      // stands for none given, which the run says it computes.
      {"DNS",
       [](const Keyword_Line& l) {
         constexpr std::string_view takes = "one number (the density, in g/cm3)";
         const float density = real_of(l, takes);
         if (density == 0.0f)
           fatal_error("=> " + tlvr::string_utilities::keyword_line_refusal(
                                   l.keyword, l.place, takes, "a density of 0 holds no atom (give none for the "
                                                              "density of the cell contents)",
                                   l.written));
         if (density < 0.0f)
           warn("DNS" + l.place + " gives a density below 0, which is none: the number density is computed from the "
                "contents of the cell");
         Pdf_Job_Settings.mass_density = density;
       }},
      {"PDFFILE", [](const Keyword_Line& l) { observed_file(l, false); }},
      {"PDFGETFILE", [](const Keyword_Line& l) { observed_file(l, true); }},
      {"PDF_R", pdf_r},
      {"SCALE_FACTOR", [](const Keyword_Line& l) { PDF_Pattern.scale = real_of(l, "one number (the scale of G(r))"); }},
      {"PDF_RANGE",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.r_range = reals_of<2>(l, "two numbers (the first and the last r of the range, in angstrom)");
       }},
      {"RCUT",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.r_cut = real_of(l, "one number (the distance up to which SRATIO applies, in angstrom)");
       }},
      {"SRATIO",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.s_ratio = real_of(l, "one number (the ratio of the widths up to RCUT)");
       }},
      {"DAMP",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.q_damp = real_of(l, "one number (the damping of the Q resolution, in 1/angstrom)");
       }},
      {"BROAD",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.q_broad = real_of(l, "one number (the broadening of the widths with r, in 1/angstrom)");
       }},
      {"DELTAS",
       [](const Keyword_Line& l) {
         const auto [d1, d2] = reals_of<2>(l, "two numbers (the sharpening terms delta1 and delta2)");
         Pdf_Job_Settings.delta1 = d1;
         Pdf_Job_Settings.delta2 = d2;
       }},
      {"QMAX",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.q_max = real_of(l, "one number (the largest Q of the data, in 1/angstrom)");
         Pdf_Job_Settings.apply_q_max = Pdf_Job_Settings.q_max > 3.0f;
         if (!Pdf_Job_Settings.apply_q_max)
           warn("QMAX" + l.place + " is 3 1/angstrom or below: no termination at Qmax is applied");
       }},
      {"PAIRFILE",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.write_pairs = true;
         Pdf_Job_Settings.pairs_file = file_name(l, "pdf_pairs.dat");
         fio::write_record(console_unit,
                           " => Information on calculated pairs is in '" + Pdf_Job_Settings.pairs_file + "' file");
       }},
      {"MODIF",
       [](const Keyword_Line& l) {
         Pdf_Job_Settings.use_modification = true;
         Pdf_Job_Settings.modification =
             reals_of<3>(l, "three numbers (the depth, the width and the centre of the modification function)");
       }},
      {"DEBUG",
       [](const Keyword_Line& l) {
         // The name is kept; no stage writes a debug file, so none is created.
         Pdf_Job_Settings.debug = true;
         Pdf_Job_Settings.debug_file = l.text_before_remark();
         Pdf_Job_Settings.debug_unit = Pdf_Job_Settings.debug_file.empty() ? console_unit : 10;
       }},
  };
  return table;
}

// ---- the structure ------------------------------------------------------------

void thermal_parameters_as_u() {
  auto& job = Pdf_Job_Settings;
  for (int i = 1; i <= job.atoms.natoms; ++i) {
    auto& atom = at1(job.atoms.atom, i);
    if (atom.thermal_kind == "isotr") {
      if (atom.biso <= 0.001f) {
        fio::write_record(console_unit, " => Warning! Atom " + std::string(trimmed(atom.label)) +
                                            " has a zero or negative Biso -> changed to Biso=0.1");
        atom.biso = 0.1f;
      }
      atom.u = cm::convert_betas_u(cm::get_betas_from_biso(atom.biso, job.cell), job.cell);
      atom.aniso_kind = "u_ij";
    } else if (atom.thermal_kind == "aniso" && atom.aniso_kind != "u_ij") {
      if (atom.aniso_kind == "beta") atom.u = cm::convert_betas_u(atom.u, job.cell);
      if (atom.aniso_kind == "b_ij") atom.u = cm::convert_b_u(atom.u);
    }
  }
}

// The occupancies stay as the file gives them (after the check of their
// convention): each site weighs its pairs, the formula and the number density
// with its own chemical occupancy, whatever the order of the atoms.
void require_atoms(const std::string& file) {
  if (Pdf_Job_Settings.atoms.natoms < 1) fatal_error("=> No atom in the file " + file);
}

std::string occupancy_text(float x) { return std::string(tlvr::text::stripped(fio::fmt("(F10.5)", x))); }

// The factors of the library's convention are m/M for a full site; factors
// given as chemical occupancies are turned into it, and what was done is
// warned about. True when a warning was given.
bool check_occupancy_convention() {
  auto& job = Pdf_Job_Settings;
  const tlvr::atom_lists::Site_Occupancy_Reading reading =
      tlvr::atom_lists::Occupancies_As_Site_Factors(job.atoms, job.space_group.Multiplicity);
  for (const std::string& line : reading.lines) warn(line);
  return !reading.lines.empty();
}

// What the run takes for every site after the warnings on occupancies: its
// chemical occupancy.
void list_occupancies_used() {
  const auto& job = Pdf_Job_Settings;
  std::string used;
  for (int i = 1; i <= job.atoms.natoms; ++i) {
    const auto& a = at1(job.atoms.atom, i);
    used += (i > 1 ? ", " : "") + std::string(trimmed(a.label)) + " " +
            occupancy_text(chemical_occupancy(a, job.space_group.Multiplicity));
  }
  warn("The run uses the chemical occupancies (1 for a full site): " + used);
}

void list_cell_atoms() {
  const auto& job = Pdf_Job_Settings;
  listing_line(" => List of atoms positions generated in the super-cell");
  for (int i = 1; i <= job.cell_atoms.natoms; ++i) {
    const auto& a = at1(job.cell_atoms.atom, i);
    fio::write_formatted(job.out_unit, "(3A,2X,3F12.6,7F12.5)", "Atom ", pad_to(a.label, 20),
                         pad_to(a.scatterer_symbol, 4), a.x, a.occ, a.u);
  }
  fio::flush_unit(job.out_unit);
}

int distinct_species(const Structure_Atom_List_Type& atoms) {
  std::vector<std::string> seen;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const std::string symbol = pad_to(at1(atoms.atom, i).chem_symbol, 2);
    if (std::find(seen.begin(), seen.end(), symbol) == seen.end()) seen.push_back(symbol);
  }
  return static_cast<int>(seen.size());
}

// The element a symbol names, as the scattering tables read it ("fe" and
// "Fe" are Fe).
std::string element_of(std::string_view symbol) {
  std::string element(2, ' ');
  sc::element_symbol_of(symbol, element);
  return std::string(trimmed(element));
}

void add_once(std::vector<std::string>& list, const std::string& element) {
  if (!element.empty() && std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
}

// The elements of `of` that `in` does not hold, joined by commas.
std::string missing_from(const std::vector<std::string>& of, const std::vector<std::string>& in) {
  std::string text;
  for (const std::string& e : of)
    if (std::find(in.begin(), in.end(), e) == in.end()) text += (text.empty() ? "" : ", ") + e;
  return text;
}

// The formula describes the atoms of the file: its species and theirs are
// the same elements. The counts are compared first (the formula names as
// many species as the atoms hold); either refusal names the species that
// are not on both sides.
void check_formula_species(std::span<const std::string> symbols, int distinct) {
  const auto& atoms = Pdf_Job_Settings.atoms;
  std::vector<std::string> of_atoms, of_formula;
  for (int i = 1; i <= atoms.natoms; ++i) add_once(of_atoms, element_of(at1(atoms.atom, i).chem_symbol));
  for (const std::string& symbol : symbols) add_once(of_formula, element_of(symbol));
  const std::string only_formula = missing_from(of_formula, of_atoms), only_atoms = missing_from(of_atoms, of_formula);
  std::string which;
  if (!only_formula.empty()) which = "The formula names " + only_formula + ", which no atom of the qzf file is";
  if (!only_atoms.empty())
    which += (which.empty() ? "The formula" : "; it") + std::string(" names no ") + only_atoms +
             ", which the atoms of the qzf file are";
  const int species = distinct_species(atoms);
  if (species != distinct) {
    std::vector<std::string> lines{"Error: There is a discrepancy in the number of different chemical species.",
                                   fio::fmt("(A,I2,A,I2,A)", "       I've found ", distinct, " in chemical formula and ",
                                            species, " on the list in the qzf file.")};
    if (!which.empty()) lines.push_back("       " + which + ".");
    fatal_error(lines);
  }
  if (!which.empty())
    fatal_error(std::vector<std::string>{
        "Error: The species of the chemical formula " + Pdf_Job_Settings.formula + " are not those of the qzf file.",
        "       " + which + "."});
}

// The formula, its concentrations, the mean scattering length, the species
// check and the number density.
void composition() {
  auto& job = Pdf_Job_Settings;
  const int multip = job.space_group.Multiplicity;
  if (!job.formula.empty()) {
    fio::write_record(console_unit, " => The formula you've entered is: " + job.formula);
  } else {
    job.formula = formula_of_atoms(job.atoms, multip);
    fio::write_record(console_unit, " => The calculated formula is: " + job.formula);
  }

  std::vector<std::string> symbols(formula_capacity);
  std::vector<float> counts(formula_capacity, 0.0f);
  int n = 0, d = 0;
  if (!Parse_Chemical_Formula(job.formula, symbols, counts, &n, &d))
    fatal_error("=> The chemical formula " + job.formula + " cannot be used");
  float total = 0.0f;
  for (int k = 0; k < n; ++k) total += counts[static_cast<std::size_t>(k)];
  if (!(total > 0.0f)) fatal_error("=> The chemical formula " + job.formula + " holds no atom");

  std::vector<float> concentration(static_cast<std::size_t>(n));
  job.mean_scattering_length = 0.0f;
  for (std::size_t k = 0; k < concentration.size(); ++k) {
    concentration[k] = counts[k] / total;
    job.mean_scattering_length += concentration[k] * Radiation_Factor(job.radiation, symbols[k]);
  }

  check_formula_species(std::span<const std::string>(symbols.data(), static_cast<std::size_t>(n)), d);

  if (job.mass_density < 0.0f) {
    job.number_density = super_cell_content() / job.cell.Dir_Vol;
  } else {
    float mean_mass = 0.0f;
    for (std::size_t k = 0; k < concentration.size(); ++k) {
      float mass = 0.0f;
      sc::atomic_mass_of(symbols[k], mass);
      mean_mass += concentration[k] * mass;
    }
    job.number_density = job.mass_density * 6.0221f / (mean_mass * 10.0f);
  }
  fio::write_formatted(console_unit, "(A,F9.6)", " => Number density of the compound is ", job.number_density);
}

}  // namespace

void apply_keyword_line(std::string_view line, std::string_view place) {
  namespace su = tlvr::string_utilities;
  Keyword_Line keyword_line;
  keyword_line.place = std::string(place);
  keyword_line.written = line;
  // The keyword ends at a blank, a tab or a comma alike.
  const su::Keyword_Line_Cut cut = su::cut_keyword_line(line);
  const std::string keyword = su::u_case(cut.keyword);
  if (keyword.empty() || keyword[0] == '!' || keyword.starts_with("ATOM")) return;
  keyword_line.rest = cut.rest;
  keyword_line.keyword = keyword;
  for (const auto& [name, action] : keyword_table())
    if (name == keyword) {
      action(keyword_line);
      return;
    }
}

void Read_Pdf_Input(std::string_view code, std::string_view mode) {
  auto& job = Pdf_Job_Settings;
  const float start = cpu_seconds();
  const std::string kind = tlvr::string_utilities::u_case(trimmed(mode));
  if (kind != "QZF" && kind != "CIF") fatal_error("Don't understand the mode you want");
  const bool qzf = kind == "QZF";

  const std::string file = std::string(trimmed(code)) + (qzf ? ".qzf" : ".cif");
  sf::init_err_structure_files();
  job.input_lines = File_Lines_Type{};
  sf::read_structure_file(file, job.cell, job.space_group, job.atoms, qzf ? "QZF" : "CIF", std::nullopt, nullptr,
                          qzf ? &job.input_lines : nullptr);
  if (sf::structure_error) fatal_error(std::string(trimmed(sf::structure_error_message)));
  // Every distance, width and density is computed in the cell: one without
  // a volume gives none.
  if (!cm::is_a_cell(job.cell))
    fatal_error("=> The cell of " + file + " is no cell: " + adjusted(cm::cell_refusal(job.cell)));

  listing_line("    Initial information taken from '" + std::string(trimmed(code)) + "." +
               Lower_Case_Unquoted(mode) + "' file");
  cm::write_crystal_cell(job.cell, job.out_unit);
  cs::write_spacegroup(job.space_group, job.out_unit);

  thermal_parameters_as_u();
  const bool occupancies_warned = check_occupancy_convention();
  require_atoms(file);
  // The pair kinds are bounded before anything is built for the atoms.
  check_pair_kinds(job.atoms.natoms, file);
  if (occupancies_warned) list_occupancies_used();
  tlvr::atom_lists::Print_Atom_List(job.atoms, 0, job.out_unit);
  // What the reader passed over (an atom without position) is said.
  for (const std::string& note : sf::structure_notes) warn(note);
  job.cell_repeats = {1, 1, 1};

  if (qzf) {
    for (int i = 1; i <= job.input_lines.nlines; ++i)
      apply_keyword_line(at1(job.input_lines.line, i), " in line " + std::to_string(i) + " of " + file);
    take_super_cell();
    if (job.use_observed) take_observed_pattern();
    if ((job.q_broad > 0.0f || job.delta1 > 0.0f || job.delta2 > 0.0f) && job.r_cut <= 0.0001f)
      job.r_cut = job.r_range[1];
    Build_Super_Cell_Atoms();
    cs::set_spacegroup("P 1", job.p1_group);
    if (job.write_cell_atoms) list_cell_atoms();
  } else {
    job.cell_atoms = job.atoms;
    // The cell atoms carry the chemical occupancy, as those of a super-cell.
    for (int i = 1; i <= job.cell_atoms.natoms; ++i)
      at1(job.cell_atoms.atom, i).occ = chemical_occupancy(at1(job.atoms.atom, i), job.space_group.Multiplicity);
  }

  composition();
  job.pair_count = pair_kinds_of(job.atoms.natoms);

  if (job.debug) {
    write_cpu_line(" => CPU-time used to read and execute statements in QZF-file: ", cpu_seconds() - start);
  }
}

}  // namespace pelvan
