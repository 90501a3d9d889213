// The Fourier input file: one directive per line, recognised by its first
// four letters, read into the Fourier job.
#include <algorithm>  // min, max, replace
#include <cmath>      // isfinite, trunc
#include <optional>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::cut_to;
using tlvr::text::pad_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

constexpr std::string_view default_title = " !****  Fourier Maps Calculations Program ****!";
constexpr float zero_occupancy = 1.0e-7f;

// A directive line: the words after the directive's own word, in lower case
// and in the case written (the two texts have their words at the same
// places).
struct Directive {
  std::string rest;
  std::string kept_rest;
};

void read_title(const Directive& d) {
  Fourier_Job.title = cut_to(trimmed(d.rest), title_width);
  Fourier_Job.written_title = cut_to(trimmed(d.kept_rest), title_width);
  if (Fourier_Job.title.empty()) Fourier_Job.title = Fourier_Job.written_title = std::string(default_title);
  Fourier_Job.has_title = 1;
}

// The message of a directive whose values do not read as it takes them,
// then what they hold instead (the field and the value as written), before
// the line is named.
void refuse_values(std::string_view message, std::string_view why) {
  fourier_error(message);
  if (!why.empty()) fourier_info(why);
}

void read_cell(const Directive& d) {
  if (const std::string why = values_refusal(d.kept_rest, 6, 6); !why.empty())
    return refuse_values("Cell Parameters in Input File", why);
  const Line_Numbers numbers = numbers_of(d.kept_rest);
  const auto& v = numbers.value;
  // An angle of 0 is no angle of a cell (the library would take it as 90).
  static constexpr std::array<std::string_view, 6> items = {"a", "b", "c", "alpha", "beta", "gamma"};
  if (const std::optional<std::size_t> k = cm::cell_value_out_of_range({v[0], v[1], v[2]}, {v[3], v[4], v[5]})) {
    fourier_error("Cell Parameters in Input File: " + cm::cell_value_refusal(v[*k], *k, items[*k]));
    return;
  }
  cm::init_err_crys();
  cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, Fourier_Job.cell);
  if (cm::crys_error) {
    fourier_error(cm::crys_error_text);
    cm::init_err_crys();
    return;
  }
  Fourier_Job.has_cell = 1;
}

void read_f000(const Directive& d) {
  if (const std::string why = values_refusal(d.kept_rest, 0, 2); !why.empty())
    return refuse_values("F000 Parameters in Input File", why);
  const Line_Numbers numbers = numbers_of(d.kept_rest);
  Fourier_Job.f000 = numbers.n == 0 ? 0.0f : numbers.value[0];
  if (numbers.n == 2) Fourier_Job.scale = numbers.value[1];
}

// The symbol up to a remark after "!", read whole: a word after it is
// refused with it, as the group builder refuses it.
void read_space_group(const Directive& d) {
  const std::string symbol = su::u_case(su::text_before_remark(d.kept_rest));
  Fourier_Job.group_symbol = cut_to(symbol, group_symbol_width);
  cs::init_err_symm();
  cs::set_spacegroup(symbol, Fourier_Job.group);
  if (cs::symm_error) {
    fourier_error(cs::symm_error_text);
    cs::init_err_symm();
    return;
  }
  Fourier_Job.has_group = 1;
}

// An atom directive holds x, y, z and at most the occupancy.
constexpr std::size_t atom_directive_numbers = 4;

void read_atom(const Directive& d) {
  if (take_atom_line(d.kept_rest, directive_label_width, "Coordinates of the atom are wrong",
                     "You have exceeded the maximum number of atoms, skipping...", atom_directive_numbers))
    Fourier_Job.has_atoms = 1;
}

void read_synthesis(const Directive& d) {
  Fourier_Job_Type& job = Fourier_Job;
  std::string rest = d.rest;
  const std::string kind = pad_to(cut_word(rest), 4);
  // A later four line is the map of the run whole: nothing of the options of
  // an earlier one stays beside it.
  job.signed_fobs = false;
  job.list_reflections = false;
  job.use_mem_density = false;
  job.mem_file.clear();
  if (kind == "fobs") {
    job.synthesis = fobs_synthesis;
    if (d.rest.find("msf") != std::string::npos) job.signed_fobs = true;
    if (d.rest.find("sflist") != std::string::npos) job.list_reflections = true;
    const std::size_t mem = d.rest.find("mem");
    if (mem != std::string::npos) {
      job.use_mem_density = true;
      job.mem_file = std::string(stripped(std::string_view(d.kept_rest).substr(mem + 3)));
      if (opening_named_files && !file_exists(job.mem_file)) {
        fourier_error("File with Maximum Entropy Density doesn't exist!");
        return;
      }
    }
  } else if (kind == "fcal") {
    job.synthesis = fcalc_synthesis;
  } else if (kind == "diff") {
    job.synthesis = difference_synthesis;
  } else if (kind == "patt") {
    const std::string which = pad_to(cut_word(rest), 4);
    if (which == "fosq") {
      job.synthesis = patterson_fobs;
    } else if (which == "fcsq") {
      job.synthesis = patterson_fcalc;
    } else {
      fourier_error("Patterson type wrong");
      return;
    }
  } else if (kind == "aabb" || kind == "user") {
    job.synthesis = ab_synthesis;
  } else {
    fourier_error("Fourier Synthesis Type Wrong");
    return;
  }
  job.has_synthesis = 1;
}

// Row `row` (0-based) and on of the matrix from the following lines, three
// numbers each.
void read_matrix_rows(Numbered_Lines& lines, int row) {
  for (; row < 3; ++row) {
    if (lines.next() != 0) {
      fourier_error("Reading the Matrix...");
      return;
    }
    const std::string row_line = cut_to(lines.record, input_line_width);
    if (const std::string why = values_refusal(row_line, 3, 3); !why.empty())
      return refuse_values("Invalid format for transformation U matrix", why);
    const Line_Numbers numbers = numbers_of(row_line);
    std::copy_n(numbers.value.begin(), 3, Fourier_Job.transform[row].begin());
  }
}

void read_transformation(const Directive& d, Numbered_Lines& lines) {
  std::string rest = d.rest;
  Fourier_Job.has_transform = 1;
  if (pad_to(cut_word(rest), 4) != "matr") return;
  const Line_Numbers numbers = numbers_of(rest);
  auto& matrix = Fourier_Job.transform;
  if (numbers.unread) {
    refuse_values("In U transformation matrix", numbers.refusal);
  } else if (numbers.n == 0) {
    read_matrix_rows(lines, 0);
  } else if (numbers.n == 3) {
    std::copy_n(numbers.value.begin(), 3, matrix[0].begin());
    read_matrix_rows(lines, 1);
  } else if (numbers.n == 9) {
    for (int row = 0; row < 3; ++row) std::copy_n(numbers.value.begin() + 3 * row, 3, matrix[row].begin());
  } else {
    refuse_values("In U transformation matrix",
                  "it holds " + std::to_string(numbers.n) + " values, where it takes none, 3 or 9");
  }
}

void read_limits(const Directive& d) {
  Fourier_Job_Type& job = Fourier_Job;
  std::string rest = d.rest;
  const std::string kind = pad_to(cut_word(rest), 4);
  const Line_Numbers numbers = numbers_of(rest);
  const auto& v = numbers.value;
  // Values that are not the count its kind takes are refused saying what
  // they hold.
  const std::size_t count = kind == "sran" ? 2 : 1;
  const std::string why = values_refusal(rest, count, count);
  if (kind == "sran") {
    if (!why.empty()) return refuse_values("You must write the values for (Smax-Smin) range", why);
    job.s_max = std::max(v[0], v[1]);
    job.s_min = std::min(v[0], v[1]);
    job.s_max_given = true;
  } else if (kind == "smax") {
    if (!why.empty()) return refuse_values("Write the value for Smax", why);
    job.s_max = v[0];
    job.s_max_given = true;
  } else if (kind == "smin") {
    if (!why.empty()) return refuse_values("Write the value for Smin", why);
    job.s_min = v[0];
  } else if (kind == "sigm") {
    if (!why.empty()) return refuse_values("Write the value for Sigma", why);
    job.sigma_cut = v[0];
  } else {
    return fourier_error("In reflections limits");
  }
  job.has_limits = 1;
}

// The divisions Nx, Ny, Nz: three whole numbers of at least 1 (a fraction,
// a count of none or one beyond the integers would be replaced by another
// grid without the user knowing it).
void read_grid(const Directive& d) {
  if (const std::string why = values_refusal(d.kept_rest, 3, 3); !why.empty())
    return refuse_values("In Grid values", why);
  const Line_Numbers numbers = numbers_of(d.kept_rest);
  static constexpr std::array<std::string_view, 3> axes = {"Nx", "Ny", "Nz"};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const std::string& word = numbers.word[axis];
    const std::string why = su::keyword_whole_number_refusal(word);
    if (!why.empty() || numbers.integer[axis] < 1)
      return refuse_values("In Grid values: the divisions are whole numbers of at least 1, not " +
                               su::printable_excerpt(word, 20),
                           why.empty() ? std::string() : std::string(axes[axis]) + " " + why);
  }
  std::copy_n(numbers.integer.begin(), 3, Fourier_Job.grid.begin());
  Fourier_Job.has_grid = 1;
}

// The column of a code word of the form directive, by its first two
// characters; -1 for a word that is none of the codes.
int column_of_code(std::string_view word) {
  struct Code {
    std::string_view start;
    int column;
  };
  static constexpr std::array<Code, 9> codes{{{"h ", col_h},
                                              {"k ", col_k},
                                              {"l ", col_l},
                                              {"a ", col_a},
                                              {"b ", col_b},
                                              {"fo", col_fobs},
                                              {"fc", col_fcalc},
                                              {"si", col_sigma},
                                              {"ph", col_phase}}};
  const std::string start = pad_to(word, 2);
  for (const Code& c : codes)
    if (start == c.start) return c.column;
  return -1;
}

// The line of the form directive, which the check of the columns against
// the synthesis names.
int form_line_number = 0;
std::string form_line;

void read_columns(const Directive& d) {
  Fourier_Job_Type& job = Fourier_Job;
  job.columns = {};
  int position = 0;
  // The codes are separated by blanks, tabs or commas, as every value.
  for (const std::string& word : su::keyword_value_words(d.rest)) {
    if (position >= static_cast<int>(numbers_per_line)) break;
    ++position;
    const int quantity = column_of_code(word);
    if (quantity < 0) return fourier_error("In the format instructions");
    job.columns[quantity] = position;
  }
  if (position == 0) return fourier_error("You are using an incorrect format for reading data...");
  job.has_form = 1;
}

void read_files(const Directive& d) {
  Fourier_Job_Type& job = Fourier_Job;
  std::string rest = d.rest;
  std::string kept = d.kept_rest;
  const std::string kind = cut_word(rest);
  cut_word(kept);
  const std::string name(stripped(kept));
  if (kind.starts_with("bin")) {
    job.write_binary = 1;
    if (!name.empty()) job.binary_file = has_extension(name) ? name : name + ".bin";
  } else if (kind.starts_with("fou")) {
    if (!name.empty()) job.reflection_file = name;
    if (opening_named_files) {
      close_and_forget(reflection_unit);
      reflection_unit = open_for_reading(job.reflection_file);
      if (reflection_unit == 0)
        return fourier_error(opening_refusal("Opening the HKL - F's Data File: ", job.reflection_file));
    }
    job.file_kind = (job.file_kind == 2 || job.file_kind == 3) ? 3 : 1;
  } else if (kind.starts_with("atom")) {
    if (job.has_atoms != 0) return fourier_error("Atom command incompatible with atoms file");
    if (name.empty()) return fourier_error("In File command...");
    job.atoms_file = name;
    if (opening_named_files) {
      close_and_forget(atoms_unit);
      atoms_unit = open_for_reading(job.atoms_file);
      if (atoms_unit == 0) return fourier_error(opening_refusal("Opening the ATM Data File: ", job.atoms_file));
    }
    job.file_kind = (job.file_kind == 1 || job.file_kind == 3) ? 3 : 2;
  } else {
    fourier_error("In File command...");
  }
}

void read_lists(const Directive& d) {
  Fourier_Job_Type& job = Fourier_Job;
  std::string rest = d.rest;
  const std::string kind = pad_to(cut_word(rest), 4);
  if (kind == "atom") {
    job.list_kind = (job.list_kind == 2 || job.list_kind == 3) ? 3 : 1;
  } else if (kind == "dist") {
    job.list_kind = (job.list_kind == 1 || job.list_kind == 3) ? 3 : 2;
    const Line_Numbers numbers = numbers_of(rest);
    const auto& v = numbers.value;
    if (numbers.unread) return refuse_values("In List Dist values", numbers.refusal);
    if (numbers.n == 1 || numbers.n > 3)
      return refuse_values("In List Dist values",
                           "it holds " + std::to_string(numbers.n) + " values, where it takes none, 2 or 3");
    // The distance search grows with the cube of its limit (the third
    // number only filters the angles of the distances found).
    for (int k = 0; k < std::min(numbers.n, 3); ++k) {
      const float limit = v[static_cast<std::size_t>(k)];
      if (std::isfinite(limit) && (k == 2 || (limit >= 0.0f && limit <= max_list_distance))) continue;
      return fourier_error(fio::fmt("(A,F0.1,A)", "The distance limits must be from 0 to ", max_list_distance,
                                    " angstrom: " + su::printable_excerpt(rest, 30)));
    }
    if (numbers.n >= 2) {
      job.dist_min = std::min(v[0], v[1]);
      job.dist_max = std::max(v[0], v[1]);
    }
    if (numbers.n == 3) job.angle_max = v[2];
  } else {
    fourier_error("In List command...");
  }
}

void read_scan(const Directive& d) {
  constexpr std::string_view no_count = "You need indicate the number of peaks to found...";
  if (const std::string why = values_refusal(d.kept_rest, 1, 1); !why.empty()) return refuse_values(no_count, why);
  const Line_Numbers numbers = numbers_of(d.kept_rest);
  if (const std::string why = su::keyword_whole_number_refusal(numbers.word[0]); !why.empty())
    return refuse_values(no_count, why);
  // The peaks are listed in memory: a count beyond the stated limit is
  // refused before anything is allocated for it.
  if (!all_finite(numbers) || numbers.value[0] < 0.0f || numbers.value[0] > static_cast<float>(max_scan_peaks))
    return fourier_error(fio::fmt("(A,I0,A)", "The number of peaks to search must be from 0 to ", max_scan_peaks,
                                  ": " + su::printable_excerpt(d.rest, 20)));
  Fourier_Job.n_peaks = numbers.integer[0];
  Fourier_Job.has_scan = 1;
}

// A line that would hand on a file name cut at column 80: a file directive,
// or a four directive naming a maximum-entropy file.
bool names_a_file(std::string_view key, std::string_view lower_line) {
  return key == "file" || (key == "four" && lower_line.find("mem") != std::string_view::npos);
}

// Every atom's multiplicity from its position; an atom without occupancy
// gets the one of its site.
void complete_atoms() {
  Fourier_Job_Type& job = Fourier_Job;
  if (job.has_group == 0 || job.group.Multiplicity <= 0) return;
  for (int i = 0; i < job.atoms.natoms; ++i) {
    auto& atom = job.atoms.atom[static_cast<std::size_t>(i)];
    atom.mult = cs::get_multip_pos(atom.x, job.group);
    if (atom.occ <= zero_occupancy)
      atom.occ = static_cast<float>(atom.mult) / static_cast<float>(job.group.Multiplicity);
  }
}

}  // namespace

std::string cut_word(std::string& text) {
  // A word ends at a blank, a tab or a comma, as the directive's own.
  const su::Keyword_Line_Cut cut = su::cut_keyword_line(text);
  std::string word(cut.keyword);
  text = std::string(stripped(cut.rest));
  return word;
}

Line_Numbers numbers_of(std::string_view text) {
  Line_Numbers numbers;
  for (const std::string& word : su::keyword_value_words(text)) {
    if (numbers.n >= static_cast<int>(numbers_per_line)) {
      numbers.unread = true;
      numbers.refusal = "it holds more than the " + std::to_string(numbers_per_line) + " values a line may hold";
      break;
    }
    const std::optional<double> value = su::keyword_number(word);
    if (!value) {
      numbers.unread = true;
      numbers.refusal = "'" + su::printable_excerpt(word) + "' is not a number";
      break;
    }
    const auto k = static_cast<std::size_t>(numbers.n++);
    numbers.value[k] = static_cast<float>(*value);
    numbers.integer[k] = su::keyword_whole_number(word).value_or(0);
    numbers.word[k] = word;
  }
  return numbers;
}

std::string values_refusal(std::string_view text, std::size_t least, std::size_t most) {
  return su::read_keyword_numbers(text, least, most).refusal;
}

bool all_finite(const Line_Numbers& numbers) {
  if (numbers.unread) return false;
  for (int k = 0; k < numbers.n && k < static_cast<int>(numbers.value.size()); ++k)
    if (!std::isfinite(numbers.value[static_cast<std::size_t>(k)])) return false;
  return true;
}

bool reads_as_number(std::string_view word) { return su::keyword_number(trimmed(word)).has_value(); }

bool take_atom_line(std::string_view text, std::size_t label_width, std::string_view coordinates_text,
                    std::string_view full_text, std::size_t most_numbers) {
  std::string rest(text);
  const std::string word = cut_word(rest);
  if (reads_as_number(word)) {
    fourier_error("Name of the atom not found");
    return false;
  }
  if (const std::string why = values_refusal(rest, 3, most_numbers); !why.empty()) {
    refuse_values(coordinates_text, why);
    return false;
  }
  const Line_Numbers numbers = numbers_of(rest);
  auto& list = Fourier_Job.atoms;
  if (list.natoms >= max_atoms) {
    fourier_info(full_text);
    return true;
  }
  auto& atom = list.atom[static_cast<std::size_t>(list.natoms)];
  tlvr::atom_lists::Clear_Structure_Atom(atom);
  atom.label = cut_to(word, label_width);
  std::string symbol(2, ' ');
  tlvr::scattering_chemistry::element_symbol_of(atom.label, symbol);
  atom.chem_symbol = std::string(trimmed(symbol));
  atom.x = {numbers.value[0], numbers.value[1], numbers.value[2]};
  atom.active = true;
  atom.occ = numbers.n == 4 ? numbers.value[3] : 0.0f;
  ++list.natoms;
  return true;
}

// The quantity of the reflection file a synthesis cannot do without, when
// the form directive gives no column of it; empty when the columns serve.
std::string missing_column(const Fourier_Job_Type& job) {
  const auto& c = job.columns;
  const bool amplitude_obs = c[col_fobs] != 0;
  const bool amplitude_calc = c[col_fcalc] != 0 || c[col_a] != 0 || c[col_b] != 0;
  switch (job.synthesis) {
    case fobs_synthesis:
    case patterson_fobs:
      return amplitude_obs ? std::string() : "the observed amplitudes (fo)";
    case fcalc_synthesis:
    case patterson_fcalc:
      return amplitude_calc ? std::string() : "the calculated amplitudes (fc, or a and b)";
    case difference_synthesis:
      if (!amplitude_obs) return "the observed amplitudes (fo)";
      return amplitude_calc ? std::string() : "the calculated amplitudes (fc, or a and b)";
    case ab_synthesis:
      return c[col_a] != 0 || c[col_b] != 0 ? std::string() : "the parts A and B (a, b)";
    default:
      return {};
  }
}

// A synthesis from columns that hold none of its amplitudes would be a map
// of zeros: refused naming the form directive.
void check_columns_for_the_synthesis() {
  const Fourier_Job_Type& job = Fourier_Job;
  if (Fourier_Error || job.has_form == 0 || job.has_synthesis == 0 || job.use_mem_density) return;
  const std::string missing = missing_column(job);
  // A synthesis of amplitudes with phases from columns that hold none (no
  // ph, a or b) takes every phase as 0, in every group alike: said, since
  // the map then is that of those phases.
  const bool takes_phases = job.synthesis == fobs_synthesis || job.synthesis == fcalc_synthesis ||
                            job.synthesis == difference_synthesis;
  if (missing.empty() && takes_phases && !job.signed_fobs && job.columns[col_phase] == 0 &&
      job.columns[col_a] == 0 && job.columns[col_b] == 0)
    fourier_info("The format instructions give no column of phases (ph, or a and b): every phase is taken as 0");
  if (missing.empty()) return;
  fourier_error("The synthesis takes " + missing + ", and the format instructions give no column of them");
  report_faulty_line(Fourier_Job.input_file, form_line_number, form_line);
}

namespace {

// The directive lines in turn up to the end directive or the first line
// refused, then the check of the columns against the synthesis.
void read_directives(Numbered_Lines& lines) {
  Fourier_Error = false;
  form_line_number = 0;
  form_line.clear();
  while (!Fourier_Error) {
    const int status = lines.next();
    if (status < 0) break;
    if (status > 0) {
      fourier_error("Reading instructions on Input File");
      break;
    }
    // A tab separates words as a blank does.
    std::string record = cut_to(lines.record, input_line_width);
    std::replace(record.begin(), record.end(), '\t', ' ');
    const std::string line(stripped(record));
    if (line.empty() || line[0] == '!') continue;
    const std::string lower = su::l_case(line);
    // The directive is its first word, ended by a blank, a tab or a comma,
    // and known by its first four letters.
    const su::Keyword_Line_Cut cut = su::cut_keyword_line(line);
    const std::string key = pad_to(su::l_case(cut.keyword), 4);
    if (key == "end ") break;

    if (names_a_file(key, lower) && trimmed(lines.record).size() > input_line_width) {
      fourier_error("Reading instructions on Input File");
      fourier_info(fio::fmt("(A,I0,3A)", "Line ", lines.line_number, " of ", trimmed(Fourier_Job.input_file),
                            " holds a file name past column 80"));
      break;
    }

    Directive d{su::l_case(stripped(cut.rest)), std::string(stripped(cut.rest))};

    if (key == "titl") read_title(d);
    else if (key == "cell") read_cell(d);
    else if (key == "f000") read_f000(d);
    else if (key == "spgr") read_space_group(d);
    else if (key == "atom") read_atom(d);
    else if (key == "four") read_synthesis(d);
    else if (key == "tran") read_transformation(d, lines);
    else if (key == "refl") read_limits(d);
    else if (key == "grid") read_grid(d);
    else if (key == "form") {
      read_columns(d);
      form_line_number = lines.line_number;
      form_line = lines.record;
    }
    else if (key == "file") read_files(d);
    else if (key == "list") read_lists(d);
    else if (key == "scan") read_scan(d);
    else fourier_error("Unknown command name: " + su::printable_excerpt(key, 4));

    if (Fourier_Error) report_faulty_line(Fourier_Job.input_file, lines.line_number, lines.record);
  }
  check_columns_for_the_synthesis();
}

}  // namespace

void Read_Fourier_Input() {
  Numbered_Lines lines{input_unit};
  read_directives(lines);
  complete_atoms();
}

void Read_Fourier_Directives(std::istream& text, const std::string& file_name, std::vector<std::string>& messages) {
  Reset_Fourier_Job();
  Fourier_Job.input_file = file_name;
  // The messages and the files go back to the run's ways however the
  // reading ends.
  struct Front_End_Reading {
    explicit Front_End_Reading(std::vector<std::string>& kept) {
      kept_messages = &kept;
      opening_named_files = false;
    }
    ~Front_End_Reading() {
      kept_messages = nullptr;
      opening_named_files = true;
    }
    Front_End_Reading(const Front_End_Reading&) = delete;
    Front_End_Reading& operator=(const Front_End_Reading&) = delete;
  } reading(messages);
  Numbered_Lines lines{text};
  read_directives(lines);
}

}  // namespace fourier
