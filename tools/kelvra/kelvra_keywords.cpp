// The keyword lines of kelvra's QZF file, and the QZF file written for the
// user from a CIF input.
#include <algorithm>
#include <array>
#include <cmath>  // lround
#include <optional>
#include <vector>
#include <filesystem>
#include <string>
#include <string_view>

#include "kelvra.h"
#include "kelvra_internal.h"
#include "tlvr_bond_valence.h"  // species_symbol
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"  // ion_charge_of_symbol

namespace kelvra {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

bool begins(std::string_view key, std::string_view word) { return key.substr(0, word.size()) == word; }

// A stored list line: left-adjusted, cut to 80 characters, trailing blanks
// dropped.
std::string list_line(std::string_view text) {
  return tlvr::text::cut_to(tlvr::text::stripped(text), command_width);
}

// The text after the first blank of the key copy, taken from `source` (the
// key copy itself, or the line in the case of the file).
std::string after_first_blank(std::string_view key, std::string_view source) {
  const std::size_t blank = key.find(' ');
  return blank == std::string_view::npos ? std::string() : list_line(text_from(source, blank + 1));
}

// The text after the keyword of a stored list line, its words joined by
// one blank (the parameter routines split their lines at blanks alone).
std::string list_words(std::string_view text) {
  std::string joined;
  for (const std::string& word : su::keyword_value_words(text)) joined += (joined.empty() ? "" : " ") + word;
  return list_line(joined);
}

// The valence of the test ion, written in any notation the atom lines
// accept (O2-, O-2, LI1+, LI+1, NA+); an ion without a charge leaves it as it
// was.
void read_valence(std::string_view ion, float& valence) {
  const float charge = tlvr::structure_files::ion_charge_of_symbol(trimmed(ion));
  if (charge != 0.0f) valence = charge;
}

// The first keyword line of the file that does not read stops the run: it
// is named with what its keyword takes and what it holds instead.
void refuse_line(int i, const tlvr::structure_files::File_Lines_Type& lines, std::string_view keyword,
                 std::string_view takes, std::string_view why) {
  if (!Run.keyword_error.empty()) return;
  Run.keyword_error = " => " + tlvr::string_utilities::keyword_line_refusal(
                                   keyword, tlvr::string_utilities::keyword_line_place(i + 1, "the input file"), takes,
                                   why, lines.line[static_cast<std::size_t>(i)]);
}

}  // namespace

std::string Keyword_Line_At_Start(std::string_view written) {
  const su::Keyword_Line_Cut cut = su::cut_keyword_line(written);
  // The run of separators after the keyword is one blank.
  std::string line(cut.keyword);
  if (!cut.rest.empty()) line += " " + std::string(cut.rest);
  // Tabs between the values read as the blanks they stand for.
  std::replace(line.begin(), line.end(), '\t', ' ');
  return pad_to(line, std::max(line_width, line.size()));
}

std::string Read_Map_Line(std::string_view key) {
  namespace su = tlvr::string_utilities;
  // na nb nc, the test ion, the distance cutoff and, when given, delta.
  const std::vector<std::string> words = su::keyword_value_words(text_from(key, 4));
  if (words.size() < 5 || words.size() > 6)
    return "it holds " + std::to_string(words.size()) + " items, not the 5 or 6 it takes";
  std::array<int, 3> n{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (const std::string why = su::keyword_whole_number_refusal(words[k]); !why.empty()) return why;
    n[k] = *su::keyword_whole_number(words[k]);
  }
  // A grid of no point along an axis gives no map at all.
  for (std::size_t k = 0; k < 3; ++k)
    if (n[k] < 1) return "the grid takes at least 1 point along each axis, not " + words[k];
  // A later map line is a map of its own: delta is that of its line, or 0.
  float numbers[2] = {0.0f, 0.0f};
  for (std::size_t k = 4; k < words.size(); ++k) {
    const std::optional<double> value = su::keyword_number(words[k]);
    if (!value) return "'" + su::printable_excerpt(words[k]) + "' is not a number";
    numbers[k - 4] = static_cast<float>(*value);
  }
  // A cutoff of 0 or below finds no neighbour: the map would be zero
  // everywhere. A delta is a window of the values above the lowest (or about
  // the ideal valence): one below 0 holds nothing.
  if (!(numbers[0] > 0.0f))
    return "the distance cutoff must be above 0 (it sums the neighbours up to it), not " + words[4];
  if (words.size() == 6 && !(numbers[1] >= 0.0f)) return "delta must be 0 or above (a window), not " + words[5];
  Run.na = n[0];
  Run.nb = n[1];
  Run.nc = n[2];
  Run.Test_Ion = su::u_case(pad_to(words[3], ion_width));
  Run.drmax = numbers[0];
  Run.delta = numbers[1];
  std::string symbol(2, ' ');
  tlvr::scattering_chemistry::element_symbol_of(Run.Test_Ion, symbol);
  Run.test_ion_symbol = su::u_case(pad_to(symbol, 2));
  read_valence(Run.Test_Ion, Run.test_ion_valence);
  // The ion is named as the species table names its species (O2-, O-2 and
  // o-2 are all O-2), so that the map finds it however the line writes it.
  if (const long charge = std::lround(Run.test_ion_valence);
      charge != 0 && static_cast<float>(charge) == Run.test_ion_valence && !trimmed(Run.test_ion_symbol).empty())
    Run.Test_Ion = pad_to(tlvr::bond_valence::species_symbol(trimmed(Run.test_ion_symbol), static_cast<int>(charge)),
                          ion_width);
  // The kind of map is that of the last map line, as its grid and ion are.
  Run.sum_map = begins(key, "MAP");
  Run.energy_map = !Run.sum_map;
  return {};
}

Dmax_Limits Read_Dmax_Line(std::string_view written, int line_number, std::string_view file) {
  const std::string line = Keyword_Line_At_Start(written);
  const std::string place = "Line " + std::to_string(line_number) + " of " + std::string(file) + ", \"" +
                            std::string(trimmed(written)) + "\": ";
  // The distance limit, then the angle limit; a line with one number gives
  // the distance and no angles. A line whose numbers cannot be read stops
  // the run: a silent default would list other distances than the ones
  // asked for.
  const su::Keyword_Numbers numbers = su::read_keyword_numbers(text_from(line, 4), 1, 2);
  Dmax_Limits limits;
  if (!numbers.read()) {
    limits.error = place + "the distance and angle limits of DMAX cannot be read";
    return limits;
  }
  limits.dmax = static_cast<float>(numbers.values[0]);
  limits.dangle = numbers.values.size() > 1 ? static_cast<float>(numbers.values[1]) : 0.0f;
  // A distance limit of 0 or below lists nothing: the run would end with an
  // empty table that reads as a perfect structure.
  if (!(limits.dmax > 0.0f))
    limits.error = place + "the distance limit of DMAX must be above 0 (it lists the distances up to it)";
  return limits;
}

Tolerance_Value Read_Tol_Line(std::string_view written, int line_number, std::string_view file) {
  const std::string line = Keyword_Line_At_Start(written);
  // A tolerance that does not read stops the run; one below 0.001 takes the
  // default of 30 %.
  const su::Keyword_Numbers numbers = su::read_keyword_numbers(text_from(line, 3), 1, 1);
  Tolerance_Value tol;
  if (!numbers.read()) {
    tol.error = su::keyword_line_refusal("TOL", su::keyword_line_place(line_number, file),
                                         "one number (the tolerance of the bond-length limits, in %)",
                                         numbers.refusal, written);
    return tol;
  }
  if (numbers.values[0] >= 0.001) {
    tol.tol = static_cast<float>(numbers.values[0]);
  } else {
    tol.tol = 30.0f;
    tol.note = "TOL in line " + std::to_string(line_number) + " of " + std::string(file) + ", \"" +
               std::string(trimmed(written)) + "\": a tolerance below 0.001 % is none; the default of 30 % is taken";
  }
  return tol;
}

void Scan_Kelvra_Keywords(const tlvr::structure_files::File_Lines_Type& lines) {
  const int n = std::min<int>(lines.nlines, static_cast<int>(lines.line.size()));
  for (int i = 0; i < n; ++i) {
    // The keyword from column 1 and the run of blanks, tabs and commas that
    // ends it one blank: the prefixes below are matched on it alike.
    const std::string line = Keyword_Line_At_Start(lines.line[static_cast<std::size_t>(i)]);
    const std::string key = su::u_case(line);
    if (begins(key, "TITL")) {
      Run.title = std::string(trimmed(text_from(key, 5)));
    } else if (begins(key, "BVPAR")) {
      Run.bvpar.push_back(list_words(after_first_blank(key, key)));
    } else if (begins(key, "PXT_CMD")) {
      Run.pxt_cmd.push_back(after_first_blank(key, line));
    } else if (begins(key, "BVELPAR")) {
      Run.bvelpar.push_back(list_words(after_first_blank(key, key)));
    } else if (begins(key, "DMAX")) {
      const Dmax_Limits limits = Read_Dmax_Line(lines.line[static_cast<std::size_t>(i)], i + 1);
      if (!limits.error.empty()) {
        if (Run.keyword_error.empty()) Run.keyword_error = " => " + limits.error;
      } else {
        Run.dmax = limits.dmax;
        Run.dangle = limits.dangle;
      }
    } else if (begins(key, "SOFTBVS")) {
      Run.softbvs = true;
    } else if (begins(key, "TOL")) {
      const Tolerance_Value tol = Read_Tol_Line(lines.line[static_cast<std::size_t>(i)], i + 1);
      if (!tol.error.empty()) {
        if (Run.keyword_error.empty()) Run.keyword_error = " => " + tol.error;
      } else {
        Run.tol = tol.tol;
        if (!tol.note.empty()) Run.keyword_notes.push_back(tol.note);
      }
    } else {
      if (begins(key, "DISTAN")) Run.distances = true;
      if (begins(key, "RESTR")) Run.restraints = true;
      if (begins(key, "OUTMAP")) {
        Run.map_output = true;
        if (key.find("GORV") != std::string::npos) Run.map_gorv = true;
      }
      if (begins(key, "MAP ") || begins(key, "BVEL")) {
        if (const std::string why = Read_Map_Line(key); !why.empty())
          refuse_line(i, lines, begins(key, "MAP ") ? "MAP" : "BVEL",
                      "three whole numbers (the grid), the test ion, the distance cutoff and, when given, delta", why);
      } else if (begins(key, "VDIST"))
        Run.distortion = true;
    }
  }
}

std::string generated_qzf_name(std::string_view code) {
  // Beside the CIF: the code's directory, the fixed name.
  return (std::filesystem::path(std::string(code)).parent_path() / "QZF_file.qzf").string();
}

void Write_Qzf_From_Cif(const tlvr::crystal_metrics::Cell_Type& cell,
                        const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                        const tlvr::atom_lists::Structure_Atom_List_Type& atoms) {
  const std::string name = generated_qzf_name(Run.code);
  int unit = 0;
  su::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::write_record(console_unit, " => The file " + name + " cannot be written");
    return;
  }
  fio::write_record(unit, "Title  QZF-file generated from CIF file: " + Run.code + ".cif");
  tlvr::structure_files::Write_QZF(unit, cell, group, atoms);
  fio::close_unit(unit);
  fio::write_record(console_unit, " => A QZF-file has been generated from CIF -> " + name);
  fio::write_record(console_unit, "    This file may be used to add instructions for KELVRA");
}

}  // namespace kelvra
