// Molecule blocks and free-atom lines of the keyword format read into the
// molecular-crystal records.
#include "tlvr_molecular_crystals.h"

#include <algorithm>  // min, max
#include <array>
#include <climits>    // INT_MAX
#include <cmath>      // isfinite
#include <optional>
#include <string_view>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_molecular_crystals_internal.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::molecular_crystals {

namespace {

using string_utilities::cutst;
using string_utilities::getnum;
using string_utilities::getword;
using string_utilities::u_case;
using string_utilities::left_adjusted;
using text::cut_to;
using text::pad_to;
using text::trimmed;

// Lines of a molecule block are read as texts of this width, words are kept
// to word_width characters and at most max_words of them count on a line.
constexpr std::size_t block_line_width = 150;
constexpr std::size_t word_width = 20;
constexpr int max_words = 10;
constexpr std::size_t max_numbers = 10;
// Free-atom lines are read as texts of this width.
constexpr std::size_t free_atom_line_width = 80;
constexpr std::size_t free_atom_label_width = 6;
constexpr std::size_t free_atom_chem_width = 2;

constexpr std::string_view msg_bad_atom_count = "Error reading the number of atoms in a molecule: ";
constexpr std::string_view msg_unknown_coordinates = "Coordinates Type for Molecule Unknown! ";
constexpr std::string_view msg_bad_placement = "Error reading the position and angles of the molecule: ";
constexpr std::string_view msg_bad_t = "Error reading the tensor T of the molecule: ";
constexpr std::string_view msg_bad_t_codes = "Error reading the codes of tensor T of the molecule: ";
constexpr std::string_view msg_bad_l = "Error reading the tensor L of the molecule: ";
constexpr std::string_view msg_bad_l_codes = "Error reading the codes of the tensor L of the molecule: ";
constexpr std::string_view msg_bad_s = "Error reading the tensor S of the molecule: ";
constexpr std::string_view msg_bad_s_codes = "Error reading the code of tensor S of the molecule: ";
constexpr std::string_view msg_missing_line = "Error reading Molecule information! ";
constexpr std::string_view msg_lone_marker = "Error reading Molecule information (II)! ";
constexpr std::string_view msg_bad_atom = "Error reading the atoms in the molecule: ";
constexpr std::string_view msg_bad_zmatrix = "The Z-matrix connectivity is wrong: ";
constexpr std::string_view msg_bad_atom_codes = "Error reading the refinement codes of atoms in the molecule: ";

constexpr std::string_view msg_no_free_atoms = "Atoms Information not found in file! ";
constexpr std::string_view msg_no_free_count = "Number of Free atoms not found in file! ";
constexpr std::string_view msg_free_incomplete = "Free atoms Information was incomplete ";
constexpr std::string_view msg_free_codes = "Error reading the refinement codes of free atoms ";
constexpr std::string_view msg_free_capacity = "Number of Free atoms larger than the space given for them! ";

// What distinguishes the file reader from the in-memory reader.
struct Reader_Texts {
  std::string_view not_found;
  std::string_view bad_instruction;
  bool normalise_torsion;  // torsion angles of a Z-matrix brought into -180..180
};

constexpr Reader_Texts file_reader{
    molecule_not_found_in_file,
    "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", true};
constexpr Reader_Texts lines_reader{
    "Not found Molecule", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ",
    false};

// A line of a block with its tabs written as blanks: words are separated by
// blanks or tabs, as in the atom lines of the structure files.
std::string tabs_as_blanks(std::string line) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  return line;
}

// Next line of an open unit: its first `width` characters, tabs as blanks,
// then left-adjusted. False at the end of the file or when a record cannot
// be read.
struct Unit_Lines {
  int unit;
  std::size_t width;
  bool ended = false;
  bool next(std::string& line) {
    std::string record;
    if (fortran_io::read_record(unit, record) != 0) {
      ended = true;
      return false;
    }
    line = left_adjusted(pad_to(tabs_as_blanks(record), width));
    return true;
  }
  // The line of the last read, or the one past the end when the file ended.
  long long line_number() const { return fortran_io::record_number(unit) + (ended ? 1 : 0); }
};

// Next line of an array held in memory, tabs as blanks, left-adjusted and
// then cut to the block width. `current` is the number of the last line
// read.
struct Memory_Lines {
  std::span<const std::string> lines;
  int last;     // highest number that may be read
  int current;  // number of the last line read
  bool ran_out = false;
  bool next(std::string& line) {
    if (current >= last) {
      ran_out = true;
      return false;
    }
    ++current;
    line = pad_to(left_adjusted(tabs_as_blanks(lines[zero_based(current)])), block_line_width);
    return true;
  }
  long long line_number() const { return ran_out ? current + 1 : current; }
};

using string_utilities::starts_with_nocase;

// Blanks everything from the first "!" on.
void remove_comment(std::string& line) {
  const std::size_t bang = line.find('!');
  if (bang != std::string::npos) std::fill(line.begin() + static_cast<std::ptrdiff_t>(bang), line.end(), ' ');
}

// The next line of the block that is not a comment line, its trailing
// comment removed.
template <class Source>
bool next_data_line(Source& source, std::string& line) {
  do {
    if (!source.next(line)) return false;
  } while (!line.empty() && line[0] == '!');
  remove_comment(line);
  return true;
}

// Words of a line, each kept to word_width characters. One element more than
// max_words lets a line with too many words be told from one with exactly
// max_words.
struct Line_Words {
  std::array<std::string, max_words + 1> word;
  int count = 0;
};

Line_Words split_words(std::string_view line) {
  Line_Words w;
  getword(line, w.word, w.count);
  for (auto& s : w.word) s = cut_to(s, word_width);
  return w;
}

// The words of the instruction line: its keyword ends at a blank, a tab or
// a comma, the run of them after it one separator, as every keyword line
// has it, and its values are separated by blanks or commas (a name in
// double quotes keeps what it holds).
Line_Words instruction_words(std::string_view line) {
  const string_utilities::Keyword_Line_Cut cut = string_utilities::cut_keyword_line(line);
  std::string values(cut.rest);
  bool quoted = false;
  for (char& c : values) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) c = ' ';
  }
  return split_words(std::string(cut.keyword) + " " + values);
}

// The numbers of a line up to the first word that is not one; that word
// (empty when every word read) and whether every value read is finite.
struct Line_Numbers {
  std::array<float, max_numbers> value{};
  std::array<int, max_numbers> integer{};
  int count = 0;
  std::string stopped_at;
  bool finite = true;
};

Line_Numbers read_numbers(std::string_view text) {
  Line_Numbers n;
  getnum(text, n.value, n.integer, n.count);
  if (string_utilities::string_error) {
    Line_Words w;
    getword(text, w.word, w.count);
    if (n.count < w.count) n.stopped_at = std::string(trimmed(w.word[static_cast<std::size_t>(n.count)]));
    string_utilities::init_err_string();
  }
  for (int k = 0; k < n.count; ++k) n.finite = n.finite && std::isfinite(n.value[static_cast<std::size_t>(k)]);
  return n;
}

// A line whose numbers all read and are finite, and exactly `count` of them.
bool exactly(const Line_Numbers& n, int count) { return n.count == count && n.finite && n.stopped_at.empty(); }

// A word read as a whole number by the rule of every keyword reader ("6e0"
// is 6; "2.5" and "6x" are none).
bool read_whole_number(std::string_view word, int& n) {
  const std::optional<int> value = string_utilities::keyword_whole_number(trimmed(word));
  if (!value) return false;
  n = *value;
  return true;
}

// A fault of the block at the source's current line.
template <class Source>
void fail_at(const Source& source, std::string_view message) {
  set_mol_error(message);
  mol_error_line = source.line_number();
}

template <class Source>
void fail_with_name(const Source& source, std::string_view message, const Rigid_Molecule_Type& molecule,
                    std::string_view detail = {}) {
  fail_at(source, std::string(message) + std::string(trimmed(molecule.mol_name)) + std::string(detail));
}

std::string upper_letter(std::string_view word) { return u_case(word.substr(0, std::min<std::size_t>(1, word.size()))); }

// Placement, placement codes and the announced tensor lines of an extended
// block. False (with the error set) on a fault.
template <class Source>
bool read_placement(Source& source, Rigid_Molecule_Type& molecule) {
  std::string line;
  if (!next_data_line(source, line)) {
    fail_at(source, msg_missing_line);
    return false;
  }
  const Line_Words w = split_words(line);
  if (w.count != 8) {
    fail_with_name(source, msg_bad_placement, molecule);
    return false;
  }
  auto three_numbers = [&w](int first, Vec3<float>& target) {
    const std::string joined = std::string(trimmed(w.word[zero_based(first)])) + "   " +
                               std::string(trimmed(w.word[zero_based(first + 1)])) + "   " +
                               std::string(trimmed(w.word[zero_based(first + 2)]));
    const Line_Numbers n = read_numbers(joined);
    if (!exactly(n, 3)) return false;
    std::copy_n(n.value.begin(), 3, target.begin());
    return true;
  };
  if (!three_numbers(1, molecule.centre) || !three_numbers(4, molecule.angles)) {
    fail_with_name(source, msg_bad_placement, molecule);
    return false;
  }
  molecule.rotation_kind = upper_letter(w.word[6]);
  const std::string tensors = pad_to(u_case(w.word[7]), 3);
  molecule.thermal_kind = cut_to(tensors, mol_thermal_kind_width);

  if (!next_data_line(source, line)) {
    fail_at(source, msg_missing_line);
    return false;
  }
  const Line_Numbers codes = read_numbers(line);
  if (!exactly(codes, 6)) {
    fail_with_name(source, msg_bad_placement, molecule);
    return false;
  }
  std::copy_n(codes.value.begin(), 3, molecule.centre_mult.begin());
  std::copy_n(codes.value.begin() + 3, 3, molecule.angles_mult.begin());

  molecule.in_crystal = true;
  if (molecule.rotation_kind != "E") molecule.rotation_kind = "P";
  Euler_Rotation_Matrix(molecule.rotation_kind, molecule.angles[0], molecule.angles[1], molecule.angles[2],
                        molecule.orient_matrix);
  molecule.has_orient_matrix = true;

  // One tensor line of `count` numbers into `target`, its message on a fault.
  auto tensor_line = [&](int count, std::span<float> target, std::string_view message) {
    if (!next_data_line(source, line)) {
      fail_at(source, msg_missing_line);
      return false;
    }
    const Line_Numbers n = read_numbers(line);
    if (!exactly(n, count)) {
      fail_with_name(source, message, molecule);
      return false;
    }
    std::copy_n(n.value.begin(), count, target.begin());
    return true;
  };
  if (tensors[0] == 'T' && (!tensor_line(6, molecule.t_tensor, msg_bad_t) ||
                            !tensor_line(6, molecule.t_tensor_mult, msg_bad_t_codes)))
    return false;
  if (tensors[1] == 'L' && (!tensor_line(6, molecule.l_tensor, msg_bad_l) ||
                            !tensor_line(6, molecule.l_tensor_mult, msg_bad_l_codes)))
    return false;
  if (tensors[2] == 'S') {
    // Nine numbers row by row into the 3 x 3 tensor.
    std::array<float, 9> rows{};
    if (!tensor_line(9, rows, msg_bad_s)) return false;
    for (std::size_t k = 0; k < 9; ++k) molecule.s_tensor[k / 3][k % 3] = rows[k];
    if (!tensor_line(9, rows, msg_bad_s_codes)) return false;
    for (std::size_t k = 0; k < 9; ++k) molecule.s_tensor_mult[k / 3][k % 3] = rows[k];
  }
  return true;
}

// A Z-matrix connectivity (N1, N2, N3 as read) for atom number i. Reference
// atoms must precede the atom; atom 3 needs two of them and every later atom
// three. A negative number never names an atom.
bool connectivity_is_bad(const Vec3<int>& n, int i) {
  for (int k : n)
    if (k >= i || k < 0) return true;
  if (i == 3 && (n[0] == 0 || n[1] == 0)) return true;
  if (i >= 4 && (n[0] == 0 || n[1] == 0 || n[2] == 0)) return true;
  return false;
}

// One atom line (and its codes line) into atom number i. False (with the
// error set) on a fault.
template <class Source>
bool read_atom(Source& source, const Reader_Texts& texts, int i, Rigid_Molecule_Type& molecule) {
  std::string line;
  if (!next_data_line(source, line)) {
    fail_at(source, msg_missing_line);
    return false;
  }
  // The atom gets its place in the arrays when its line is there.
  resize_molecule_atoms(molecule, i);
  const std::size_t k = zero_based(i);
  std::string word;
  cutst(line, nullptr, &word);
  molecule.atom_label[k] = cut_to(word, mol_atom_label_width);
  cutst(line, nullptr, &word);
  molecule.atom_species[k] = cut_to(word, mol_atom_species_width);

  // The marker is the last word; it is cut off with the blank before it.
  std::string rest = line;
  const Line_Words w = split_words(rest);
  const bool marked = w.count >= 1 && w.count <= max_words &&
                      starts_with_nocase(w.word[zero_based(w.count)], "VARY");
  if (marked) {
    const std::size_t last = rest.find_last_not_of(' ');
    const std::size_t blank = rest.find_last_of(' ', last);
    if (blank == std::string::npos) {
      fail_at(source, msg_lone_marker);
      return false;
    }
    std::fill(rest.begin() + static_cast<std::ptrdiff_t>(blank) + 1, rest.end(), ' ');
  }

  // The line of an atom is whole: a label and a species (no frame line or
  // instruction line standing where an atom is expected, no blank line),
  // then the three coordinates, at most the three reference atoms, B and
  // the occupancy, each word one number read whole. A cut line or a line of
  // something else would be an atom at values it was not given.
  const std::string label(trimmed(molecule.atom_label[k]));
  const auto refuse_atom = [&](const std::string& why) {
    fail_with_name(source, msg_bad_atom, molecule,
                   ", atom " + (label.empty() ? std::to_string(i) : label) + ": " + why);
    return false;
  };
  if (label.empty()) return refuse_atom("a blank line stands where the atom is expected");
  if (starts_with_nocase(label, "XYZ_FRAME")) return refuse_atom("the XYZ_FRAME line stands where the atom is expected");
  if (trimmed(molecule.atom_species[k]).empty()) return refuse_atom("its line holds no species after the label");
  if (string_utilities::keyword_number(trimmed(molecule.atom_species[k])))
    return refuse_atom("its species " + std::string(trimmed(word)) + " is a number (the line is no atom line)");
  const std::vector<std::string> words = string_utilities::keyword_value_words(rest);
  const Line_Numbers n = read_numbers(rest);
  if (n.count > 8) {
    fail_with_name(source, msg_bad_atom, molecule);
    return false;
  }

  // A word that is no number, or a value that is not finite, would leave
  // the atom with values it was not given.
  if (!n.stopped_at.empty()) {
    fail_with_name(source, msg_bad_atom, molecule, ", atom " + std::string(trimmed(molecule.atom_label[k])) +
                                                       ": " + n.stopped_at + " is not a number");
    return false;
  }
  if (!n.finite) {
    fail_with_name(source, msg_bad_atom, molecule,
                   ", atom " + std::string(trimmed(molecule.atom_label[k])) + ": a value is not finite");
    return false;
  }
  for (const std::string& w : words)
    if (!string_utilities::keyword_number(w)) return refuse_atom("'" + w + "' is not a number");
  // A Z-matrix gives its first atom no coordinate, atom 2 its distance and
  // atom 3 its distance and angle; every other atom holds all three (a line
  // cut before them, a label and a species alone, is no atom at 0, 0, 0).
  const std::size_t needed = molecule.coord_type == "Z" ? std::min<std::size_t>(static_cast<std::size_t>(i) - 1, 3) : 3;
  if (words.size() < needed)
    return refuse_atom("it holds " + std::to_string(words.size()) + " of the " + std::to_string(needed) +
                       (needed == 1 ? " coordinate" : " coordinates") + " it takes");
  for (std::size_t c = 3; c < std::min<std::size_t>(words.size(), 6); ++c)
    if (const std::string why = string_utilities::keyword_whole_number_refusal(words[c]); !why.empty())
      return refuse_atom("the reference atom " + why);
  const Vec3<int> conn{n.integer[3], n.integer[4], n.integer[5]};
  std::copy_n(n.value.begin(), 3, molecule.atom_coord[k].begin());
  molecule.atom_conn[k] = conn;
  molecule.atom_biso[k] = n.count >= 7 ? n.value[6] : 0.5f;
  molecule.atom_occ[k] = n.count >= 8 ? n.value[7] : 1.0f;

  const bool bad = connectivity_is_bad(conn, i);
  if (molecule.coord_type == "Z") {
    if (i == 2 && conn == Vec3<int>{0, 0, 0}) molecule.atom_conn[k][0] = 1;
    if (texts.normalise_torsion) {
      float& torsion = molecule.atom_coord[k][2];
      if (torsion > 180.0f) torsion -= 360.0f;
      if (torsion < -180.0f) torsion += 360.0f;
    }
    if (bad) {
      fail_at(source, std::string(msg_bad_zmatrix) + std::string(trimmed(rest)));
      return false;
    }
  } else if (bad) {
    molecule.has_connectivity = false;
  }

  molecule.atom_coord_mult[k] = {};
  molecule.atom_biso_mult[k] = 0.0f;
  molecule.atom_occ_mult[k] = 0.0f;
  if (!marked) return true;
  if (!next_data_line(source, line)) {
    fail_with_name(source, msg_bad_atom_codes, molecule);
    return false;
  }
  const Line_Numbers codes = read_numbers(line);
  if (!exactly(codes, 3) && !exactly(codes, 5)) {
    fail_with_name(source, msg_bad_atom_codes, molecule);
    return false;
  }
  std::copy_n(codes.value.begin(), 3, molecule.atom_coord_mult[k].begin());
  if (codes.count == 5) {
    molecule.atom_biso_mult[k] = codes.value[3];
    molecule.atom_occ_mult[k] = codes.value[4];
  }
  return true;
}

template <class Source>
void read_molecule_block(Source& source, const Reader_Texts& texts, Rigid_Molecule_Type& molecule) {
  Clear_Molecule(molecule);
  Init_Err_Molec();

  std::string line;
  do {
    if (!source.next(line)) {
      fail_at(source, texts.not_found);
      return;
    }
  } while (!starts_with_nocase(line, "MOLE"));
  const bool extended = starts_with_nocase(line, "MOLEX");

  remove_comment(line);
  const Line_Words w = instruction_words(line);
  if (w.count != 4) {
    fail_at(source, texts.bad_instruction);
    return;
  }
  int n_atoms = 0;
  if (!read_whole_number(w.word[1], n_atoms) || n_atoms < 1) {
    fail_at(source, std::string(msg_bad_atom_count) + std::string(trimmed(line)));
    return;
  }
  // The per-atom arrays grow with the atom lines read, not with the count
  // announced: a count beyond what the input holds ends at its last line.
  molecule.mol_name = w.word[2];

  const std::string letter = upper_letter(w.word[3]);
  if (letter != "C" && letter != "F" && letter != "S" && letter != "Z") {
    fail_at(source, msg_unknown_coordinates);
    return;
  }
  molecule.coord_type = letter;

  molecule.centre = {};
  molecule.angles = {};
  molecule.thermal_kind.clear();
  molecule.t_tensor = {};
  molecule.l_tensor = {};
  molecule.s_tensor = {};
  molecule.in_crystal = false;
  molecule.has_orient_matrix = false;
  if (extended && !read_placement(source, molecule)) return;

  molecule.has_connectivity = true;
  for (int i = 1; i <= n_atoms; ++i)
    if (!read_atom(source, texts, i, molecule)) return;
}

}  // namespace

void Parse_Molecule_File(int unit, Rigid_Molecule_Type& molecule) {
  Unit_Lines source{unit, block_line_width};
  read_molecule_block(source, file_reader, molecule);
}

void Parse_Molecule_Lines(std::span<const std::string> lines, int& i_start, int i_end,
                          Rigid_Molecule_Type& molecule) {
  const int last = std::min(i_end, static_cast<int>(std::min<std::size_t>(lines.size(), INT_MAX)));
  Memory_Lines source{lines, last, std::max(i_start, 1) - 1};
  read_molecule_block(source, lines_reader, molecule);
  i_start = source.ran_out ? source.current + 1 : source.current;
}

void Parse_Free_Atoms(int unit, std::span<atom_lists::Structure_Atom_Type> atoms, int& n) {
  Init_Err_Molec();
  n = 0;
  Unit_Lines source{unit, free_atom_line_width};

  std::string line;
  do {
    if (!source.next(line)) {
      set_mol_error(msg_no_free_atoms);
      return;
    }
  } while (!starts_with_nocase(line, "ATOM"));
  cutst(line);
  // One element more than five lets a sixth number be told from none.
  std::array<float, 6> value{};
  std::array<int, 6> integer{};
  int count = 0;
  getnum(line, value, integer, count);
  if (count != 1) {
    set_mol_error(msg_no_free_count);
    return;
  }
  n = integer[0];
  if (n < 1) return;
  if (static_cast<std::size_t>(n) > atoms.size()) {
    set_mol_error(msg_free_capacity);
    return;
  }

  for (int i = 1; i <= n; ++i) {
    std::string record;
    if (fortran_io::read_record(unit, record) != 0) {
      set_mol_error(msg_free_incomplete);
      return;
    }
    line = pad_to(record, free_atom_line_width);
    std::string label, species;
    cutst(line, nullptr, &label);
    cutst(line, nullptr, &species);
    species = cut_to(species, 4);
    std::string rest = u_case(line);
    const std::size_t marker = rest.find("VARY");
    const bool marked = marker != std::string::npos;
    if (marked) rest.resize(marker);

    getnum(rest, std::span(value).first(5), std::span(integer).first(5), count);
    auto& atom = atoms[zero_based(i)];
    atom.label = cut_to(label, free_atom_label_width);
    atom.chem_symbol = cut_to(species, free_atom_chem_width);
    atom.x = count >= 3 ? Vec3<float>{value[0], value[1], value[2]} : Vec3<float>{};
    atom.biso = count >= 4 ? value[3] : 0.0f;
    atom.occ = count >= 5 ? value[4] : 1.0f;
    if (!marked) continue;

    do {
      if (!source.next(line)) {
        set_mol_error(msg_free_codes);
        return;
      }
    } while (line[0] == '!');
    getnum(line, value, integer, count);
    if (count != 3 && count != 5) {
      set_mol_error(msg_free_codes);
      return;
    }
    std::copy_n(value.begin(), 3, atom.x_mult.begin());
    if (count == 5) {
      atom.biso_mult = value[3];
      atom.occ_mult = value[4];
    }
  }
}

}  // namespace tlvr::molecular_crystals
