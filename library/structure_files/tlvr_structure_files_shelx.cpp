// SHELX structure reader: cell, lattice, operators, scattering types, free
// variables and the atom lines of an instruction or result file.
#include <algorithm>  // min, max, fill
#include <array>
#include <cctype>  // toupper, tolower
#include <cmath>   // fabs, floor, isfinite, trunc
#include <cstdio>  // snprintf
#include <limits>  // infinity: a number no real holds
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // eight_pi2_v: U to B
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace mg = tlvr::math_general;
using detail::adjusted;
using detail::line_at;
using text::trimmed;
using text::trimmed_length;

namespace {

constexpr int max_types = 15;

// What follows the label on an atom line, field by field: isotropic lines
// end with U and a peak height, anisotropic ones with the six U values.
constexpr auto iso_fields = std::to_array<std::string_view>({"type", "x", "y", "z", "occupancy", "U", "peak height"});
constexpr auto aniso_fields = std::to_array<std::string_view>(
    {"type", "x", "y", "z", "occupancy", "U11", "U22", "U33", "U23", "U13", "U12"});
// Words an atom line is split into at most; more are reported as that many.
constexpr int max_atom_words = 32;
// Words of one SFAC line at most: a long line of types, or a type with the
// fourteen numbers of its long form.
constexpr int max_sfac_words = 128;

std::string first_word_upper(std::string_view line) {
  const std::string_view s = adjusted(line);
  return su::u_case(s.substr(0, s.find_first_of(" \t")));
}


// The text of a line without its comment ("!" to the end) and its blanks;
// tabs separate words as blanks do.
std::string without_comment(std::string_view line) {
  std::string text(adjusted(line.substr(0, line.find('!'))));
  std::replace(text.begin(), text.end(), '\t', ' ');
  return std::string(adjusted(text));
}

// Whether the text goes on on the next line: it ends with "=".
bool continues(std::string_view text) { return !text.empty() && text.back() == '='; }

// The first line of start..end whose first word is the instruction; 0 when
// none is.
int find_instruction(Structure_Lines lines, int start, int end, std::string_view key) {
  end = std::min<long long>(end, static_cast<long long>(lines.size()));
  for (int i = std::max(start, 1); i <= end; ++i)
    if (first_word_upper(lines[zero_based(i)]) == key) return i;
  return 0;
}

// The last line of the structure: the line before the first HKLF or END
// line (nothing after them is an instruction or an atom), else `end`.
int structure_end(Structure_Lines lines, int start, int end) {
  end = std::min<long long>(end, static_cast<long long>(lines.size()));
  for (int i = std::max(start, 1); i <= end; ++i) {
    const std::string key = first_word_upper(without_comment(lines[zero_based(i)]));
    if (key == "HKLF" || key == "END") return i - 1;
  }
  return end;
}

// The words of a text separated by blanks (tabs are blanks already).
std::vector<std::string_view> blank_separated_words(std::string_view text) {
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return words;
    text.remove_prefix(b);
    words.push_back(text.substr(0, text.find(' ')));
    text.remove_prefix(words.back().size());
  }
}

// Every line of start..end holding the instruction `key`, with its "="
// continuation lines joined to it (the "=" dropped): its line number and
// its text. The first and last such line go to first_line and last_line (0
// when there is none).
struct Instruction_Text {
  int line = 0;
  std::string text;
};
std::vector<Instruction_Text> instruction_texts(Structure_Lines lines, int start, int end, std::string_view key,
                                                int& first_line, int& last_line) {
  std::vector<Instruction_Text> found;
  first_line = last_line = 0;
  end = std::min<long long>(end, static_cast<long long>(lines.size()));
  for (int i = std::max(start, 1); i <= end; ++i) {
    std::string text = without_comment(lines[zero_based(i)]);
    if (first_word_upper(text) != key) continue;
    if (first_line == 0) first_line = i;
    last_line = i;
    const int at = i;
    while (continues(text) && i < end) {
      text.pop_back();
      text += ' ' + without_comment(lines[zero_based(++i)]);
    }
    if (continues(text)) text.pop_back();
    found.push_back({at, std::move(text)});
  }
  return found;
}

// The numbers of the long form of SFAC after its type: the four a and b
// coefficients, c, f', f", mu, r and wt.
constexpr int sfac_long_form_numbers = 14;

// The scattering types of every SFAC line of start..end, numbered on from
// one line to the next: the short form names one type a word ("SFAC C H
// O"), the long form one type and its fourteen numbers ("SFAC Fe 11.77 4.76
// ...", over "=" continuation lines), each a number by the file's one rule.
// Each type is cut to its first 2 characters. The lines of the first and
// last SFAC line go to first_line and last_line (0 when there is none). A
// line that does not hold what its form names (no type, a coefficient that
// does not read, more or fewer than fourteen numbers, a number among the
// types of the short form) raises the module's error naming its line; the
// types read before it are returned.
std::vector<std::string> sfac_types(Structure_Lines lines, int start, int end, int& first_line, int& last_line) {
  std::vector<std::string> types;
  for (const Instruction_Text& sfac : instruction_texts(lines, start, end, "SFAC", first_line, last_line)) {
    const std::string& text = sfac.text;
    std::vector<std::string> words(max_sfac_words);
    int nw = 0;
    su::getword(std::string_view(text).substr(4), words, nw);
    su::init_err_string();
    nw = std::clamp(nw, 0, max_sfac_words);
    const std::string at = " => SFAC line " + std::to_string(sfac.line);
    if (nw == 0) {
      detail::set_error(at + " names no scattering type");
      return types;
    }
    double v = 0.0;
    const auto is_number = [&](int k) {
      return detail::read_number(words[static_cast<std::size_t>(k)], v) != detail::Number_Reading::not_a_number;
    };
    if (is_number(0)) {
      detail::set_error(at + ": '" + su::printable_excerpt(words[0]) + "' is a number, where a scattering type is "
                        "named");
      return types;
    }
    const bool long_form = nw >= 2 && is_number(1);
    for (int k = 1; long_form && k < nw; ++k)
      if (!is_number(k)) {
        detail::set_error(at + ": the coefficient " + std::to_string(k) + " of " + su::printable_excerpt(words[0]) +
                          " '" + su::printable_excerpt(words[static_cast<std::size_t>(k)]) + "' is not a number");
        return types;
      }
    if (long_form && nw - 1 != sfac_long_form_numbers) {
      detail::set_error(at + " gives " + std::to_string(nw - 1) + " numbers for " + su::printable_excerpt(words[0]) +
                        ", where the long form gives " + std::to_string(sfac_long_form_numbers) +
                        " (a1 b1 a2 b2 a3 b3 a4 b4 c f' f\" mu r wt)");
      return types;
    }
    for (int k = 1; !long_form && k < nw; ++k)
      if (is_number(k)) {
        detail::set_error(at + ": '" + su::printable_excerpt(words[static_cast<std::size_t>(k)]) +
                          "' is a number among the types (the long form names one type and its " +
                          std::to_string(sfac_long_form_numbers) + " numbers)");
        return types;
      }
    for (int k = 0; k < (long_form ? 1 : nw); ++k)
      types.push_back(text::cut_to(words[static_cast<std::size_t>(k)], 2));
  }
  return types;
}

// The free variables of every FVAR line of start..end, in order (SHELXL
// writes seven to a line and repeats the line), over "=" continuation
// lines. The first and last FVAR line go to first_line and last_line (0
// when there is none). A value that does not read, or that no real holds,
// or a line without values raises the module's error naming its line; the
// values read before it are returned.
std::vector<float> fvar_values(Structure_Lines lines, int start, int end, int& first_line, int& last_line) {
  std::vector<float> values;
  for (const Instruction_Text& fvar : instruction_texts(lines, start, end, "FVAR", first_line, last_line)) {
    const std::vector<std::string_view> words = blank_separated_words(std::string_view(fvar.text).substr(4));
    if (words.empty()) {
      detail::set_error(" => FVAR line " + std::to_string(fvar.line) + " gives no value");
      return values;
    }
    for (const std::string_view word : words) {
      double v = 0.0;
      const detail::Number_Reading r = detail::read_number(word, v);
      if (r != detail::Number_Reading::read) {
        detail::set_error(" => FVAR line " + std::to_string(fvar.line) + ": " +
                          (r == detail::Number_Reading::too_large ? std::string("a value is too large a number")
                                                                 : detail::refused_value(word, r)));
        return values;
      }
      values.push_back(static_cast<float>(v));
    }
  }
  return values;
}

// The numbers of the first line of start..end that holds the instruction
// (its "=" continuation lines joined), each word read by the one rule of
// every number of the file ("3..5" and "1e" are none); a number no real
// holds is kept as infinity, for the caller to refuse in its own words.
// `names` names the values in messages ("value 4" beyond them). False,
// with the module's error naming the line and the value, for a word that
// is no number; `line` is 0 when no line holds the instruction.
struct Instruction_Numbers {
  int line = 0;
  std::vector<std::string> words;
  std::vector<double> values;
};
bool read_instruction_numbers(Structure_Lines lines, int start, int end, std::string_view key,
                              std::span<const std::string_view> names, Instruction_Numbers& out) {
  out = Instruction_Numbers{};
  int first_line = 0, last_line = 0;
  const std::vector<Instruction_Text> found = instruction_texts(lines, start, end, key, first_line, last_line);
  if (found.empty()) return true;
  out.line = found.front().line;
  for (const std::string_view word : blank_separated_words(std::string_view(found.front().text).substr(key.size()))) {
    double v = 0.0;
    const detail::Number_Reading r = detail::read_number(word, v);
    if (r == detail::Number_Reading::not_a_number) {
      const std::size_t k = out.values.size();
      const std::string name = k < names.size() ? std::string(names[k]) + " value" : "value " + std::to_string(k + 1);
      detail::set_error(" => " + std::string(key) + " line " + std::to_string(out.line) + ": the " + name + " '" +
                        su::printable_excerpt(word) + "' is not a number");
      return false;
    }
    out.words.emplace_back(word);
    out.values.push_back(r == detail::Number_Reading::read ? v : std::numeric_limits<double>::infinity());
  }
  return true;
}

constexpr std::array<std::string_view, 7> cell_value_names = {"wavelength", "a", "b", "c", "alpha", "beta", "gamma"};
constexpr std::array<std::string_view, 7> zerr_value_names = {"Z", "a", "b", "c", "alpha", "beta", "gamma"};
constexpr std::array<std::string_view, 1> latt_value_names = {"lattice code"};

// The text after the instruction; start moves to the line.
std::string instruction_text(Structure_Lines lines, int& start, int end, std::string_view key) {
  const int at = find_instruction(lines, start, end, key);
  if (at == 0) return {};
  start = at;
  const std::string_view s = adjusted(line_at(lines, at));
  const std::size_t blank = s.find_first_of(" \t");
  return blank == std::string_view::npos ? std::string() : std::string(adjusted(s.substr(blank)));
}

// A value as a message shows it ("1e+38").
std::string value_text(double v) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", v);
  return text.data();
}

// One atom as its line (with its continuation lines) gives it; `words` are
// the label and the values, read in double precision (the codes 10m + p
// keep the digits of p). False, with the module's error raised naming the
// line and the field, when a value does not read or the type is no whole
// number.
bool atom_values(const std::vector<std::string>& words, int line, std::array<double, 12>& v, int& type) {
  const bool aniso = words.size() == aniso_fields.size() + 1;
  const std::span<const std::string_view> fields =
      aniso ? std::span<const std::string_view>(aniso_fields) : std::span<const std::string_view>(iso_fields);
  const std::string label = su::printable_excerpt(words[0]);
  const std::size_t n_values = words.size() - 1;
  if (!aniso && (n_values < 4 || n_values > iso_fields.size())) {
    detail::set_error(" => Atom " + label + " on line " + std::to_string(line) + ": " + std::to_string(n_values) +
                      " values after the label, where 4 to 7, or 11 with the anisotropic ones, are read");
    return false;
  }
  for (std::size_t k = 1; k < words.size(); ++k) {
    const detail::Number_Reading r = detail::read_number(words[k], v[k]);
    const bool whole_type = k != 1 || v[1] == std::trunc(v[1]);
    if (r != detail::Number_Reading::read || !whole_type) {
      detail::set_error(" => Atom " + label + " on line " + std::to_string(line) + ": the " +
                        std::string(fields[k - 1]) + " value '" + su::printable_excerpt(words[k]) +
                        (r == detail::Number_Reading::too_large ? "' is too large a number"
                         : whole_type                           ? "' is not a number"
                                                                : "' is not a whole number"));
      return false;
    }
  }
  type = std::fabs(v[1]) < 1.0e6 ? static_cast<int>(v[1]) : 0;
  return true;
}

float ueq_of(const Structure_Atom_Type& a) { return a.ueq; }

// A "PART n [sof]" line: the part number and, when given, the site
// occupation factor of the atoms after it (as coded), else none. False,
// with the module's error naming the line, for a value that does not read.
bool part_values(std::string_view text, int line, std::optional<double>& sof) {
  std::vector<std::string> words(4);
  int nw = 0;
  su::getword(text, words, nw);
  su::init_err_string();
  nw = std::clamp(nw, 0, 4);
  constexpr std::array<std::string_view, 2> names = {"part number", "sof"};
  if (nw < 2) {
    detail::set_error(" => PART line " + std::to_string(line) + " gives no part number");
    return false;
  }
  if (nw > 3) {
    detail::set_error(" => PART line " + std::to_string(line) + " gives a value after its part number and sof: '" +
                      su::printable_excerpt(words[3]) + "'");
    return false;
  }
  std::array<double, 2> v{};
  for (int k = 1; k < nw && k <= 2; ++k) {
    const std::string& word = words[static_cast<std::size_t>(k)];
    if (const detail::Number_Reading r = detail::read_number(word, v[static_cast<std::size_t>(k - 1)]);
        r != detail::Number_Reading::read) {
      detail::set_error(" => PART line " + std::to_string(line) + ": the " +
                        std::string(names[static_cast<std::size_t>(k - 1)]) + " value '" +
                        su::printable_excerpt(word) + "'" +
                        (r == detail::Number_Reading::too_large ? " is too large a number" : " is not a number"));
      return false;
    }
  }
  sof = nw >= 3 ? std::optional<double>(v[1]) : std::nullopt;
  return true;
}

}  // namespace

namespace detail {

bool is_shelx_instruction(std::string_view word) {
  // A restraint may carry a residue suffix (DFIX_CCF3): four characters
  // name the instruction.
  static constexpr auto instructions = std::to_array<std::string_view>({
      "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND", "BUMP", "CELL",
      "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "END",  "EQIV",
      "ESEL", "EXTI", "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE",
      "HTAB", "INIT", "ISOR", "L.S.", "LATT", "LAUE", "LIST", "LONE", "MERG", "MOLE", "MORE", "MOVE", "MPLA",
      "NCSY", "NEUT", "OMIT", "PART", "PATT", "PHAN", "PLAN", "PRIG", "PSEE", "REM",  "RESI", "RIGU", "RTAB",
      "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "SPIN", "STIR", "SUMP", "SWAT", "SYMM", "TEMP",
      "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR"});
  const std::string key = su::u_case(word.substr(0, std::min<std::size_t>(word.size(), 4)));
  return std::find(instructions.begin(), instructions.end(), key) != instructions.end();
}

bool shelx_decode(double q, int n_fvar, std::span<const float> fvar, double& value, int& m) {
  // Codes 10m + p are decoded for m below this; a larger value is no code
  // (1e38 would name no variable a file gives).
  constexpr double max_coded_value = 1.0e6;
  const double aq = std::fabs(q);
  m = 0;
  if (aq <= 5.0) {
    value = q;
    return true;
  }
  if (!std::isfinite(q) || aq >= max_coded_value) {
    m = -1;
    return false;
  }
  m = static_cast<int>(std::floor(aq / 10.0 + 0.5));
  const double p = aq - 10.0 * static_cast<double>(m);
  double fv = 1.0;  // a fixed parameter's
  if (m >= 2) {
    if (m > n_fvar || m > static_cast<int>(fvar.size())) return false;
    fv = static_cast<double>(fvar[zero_based(m)]);
  }
  value = q > 0.0 ? p * fv : p * (1.0 - fv);
  return true;
}

}  // namespace detail

namespace {

// shx_read_atoms, with how far the coordinates of each atom read may lie
// from the values written (coordinate_allowance of their words) into
// `allowances` when asked for.
void read_atoms(Structure_Lines lines, int first, int last, int n_fvar, std::span<const float> fvar,
                std::span<const std::string> types, const Cell_Type& cell, Structure_Atom_List_Type& atoms,
                std::vector<std::array<double, 3>>* allowances) {
  atoms = Structure_Atom_List_Type{};  // no records and no count
  if (allowances) allowances->clear();
  last = std::min<long long>(last, static_cast<long long>(lines.size()));
  int n_types = 0;
  for (const auto& t : types)
    if (trimmed_length(t) != 0) ++n_types;
  std::vector<Structure_Atom_Type> read;
  std::vector<int> source_line;
  // The site occupation factor of the PART the atom stands in, as coded,
  // when its PART line gives one: it replaces the atom's own, as SHELXL
  // takes it, up to the next PART line.
  std::vector<std::optional<double>> part_sof;
  std::optional<double> current_part_sof;
  // The values of each atom as the file codes them, x y z, occupancy,
  // isotropic U and the six U values (11 22 33 12 13 23).
  struct Coded_Values {
    std::array<double, 3> x{};
    double occ = 1.0;
    double u_iso = 0.0;
    std::array<double, 6> u{};
  };
  std::vector<Coded_Values> coded_values;
  bool continued = false;  // the line before ended with "=": this one goes on with it
  bool in_fragment = false;  // between FRAG and FEND: a fragment's geometry, not atoms
  for (int i = std::max(first, 1); i <= last; ++i) {
    const std::string text = without_comment(line_at(lines, i));
    const bool was_continued = continued;
    continued = continues(text);
    if (text.empty() || was_continued) continue;
    const std::string key = first_word_upper(text);
    // What follows HKLF or END is not part of the structure.
    if (key == "HKLF" || key == "END") break;
    if (key.starts_with("FRAG")) in_fragment = true;
    if (key.starts_with("FEND")) in_fragment = false;
    if (key == "PART" && !in_fragment) {
      // Its values with those of its "=" continuation lines.
      std::string part = text;
      for (int j = i; continues(part) && j < last;) {
        part.pop_back();
        part += ' ' + without_comment(line_at(lines, ++j));
      }
      if (continues(part)) part.pop_back();
      if (!part_values(part, i, current_part_sof)) return;
      continue;
    }
    // A line of numbers goes on from a line ending with "=": one that
    // follows none is what is left of a damaged atom (its first line cut
    // before its "="), not a line to pass over.
    if (double v = 0.0; !in_fragment && detail::read_number(key, v) != detail::Number_Reading::not_a_number) {
      detail::set_error(" => Line " + std::to_string(i) + " holds numbers but goes on from no line (the line " +
                        "before does not end with '=')");
      return;
    }
    // Only a line opening with a name can be an atom; instructions are not.
    if (in_fragment || !std::isalpha(static_cast<unsigned char>(key[0])) || detail::is_shelx_instruction(key)) continue;

    // The atom's text with its continuation lines.
    const int atom_line = i;
    std::string joined(text);
    while (continues(joined)) {
      joined.pop_back();
      if (i == last) {
        detail::set_error(" => Atom " + su::printable_excerpt(first_word_upper(text)) + " on line " +
                          std::to_string(atom_line) + " goes on with '=' past the end of the file");
        return;
      }
      ++i;
      const std::string more = without_comment(line_at(lines, i));
      if (more.empty()) {
        detail::set_error(" => Atom " + su::printable_excerpt(first_word_upper(text)) + " on line " +
                          std::to_string(atom_line) + " goes on with '=' onto an empty line");
        return;
      }
      joined += ' ';
      joined += more;
    }
    continued = false;
    std::vector<std::string> words(max_atom_words);
    int nw = 0;
    su::getword(joined, words, nw);
    words.resize(static_cast<std::size_t>(std::clamp<int>(nw, 0, max_atom_words)));
    std::array<double, 12> v{};
    int type = 0;
    if (!atom_values(words, atom_line, v, type)) return;
    // The type numbers the SFAC types; a file without SFAC leaves the
    // chemical symbols blank.
    if (type < 1 || (n_types > 0 && type > n_types) || (n_types == 0 && type > max_types)) {
      detail::set_error(" => Atom " + su::printable_excerpt(words[0]) + " on line " + std::to_string(atom_line) +
                        ": the type number " + su::printable_excerpt(words[1]) + " names no SFAC type (" +
                        (n_types > 0 ? "the SFAC lines give " + std::to_string(n_types)
                                     : "there is no SFAC line") + ")");
      return;
    }

    Structure_Atom_Type a;
    // The label as the file writes it, however long: atoms the file keeps
    // apart stay apart.
    a.label = std::string(trimmed(words[0]));
    std::string symbol = type <= static_cast<int>(types.size()) ? std::string(trimmed(at1(types, type))) : "";
    a.chem_symbol = detail::chemical_symbol_of(symbol.substr(0, 2));
    a.aniso_kind = "u_ij";
    Coded_Values c;
    c.x = {v[2], v[3], v[4]};
    if (words.size() >= 6) c.occ = v[5];
    if (words.size() == 7 || words.size() == 8) {
      c.u_iso = v[6];
      a.thermal_kind = "isotr";
    } else if (words.size() == aniso_fields.size() + 1) {
      c.u = {v[6], v[7], v[8], v[11], v[10], v[9]};
      a.thermal_kind = "aniso";
    }
    for (std::size_t k = 0; k < 3; ++k) a.x_decimals[k] = detail::coordinate_decimals(words[k + 2]);
    read.push_back(std::move(a));
    coded_values.push_back(c);
    source_line.push_back(atom_line);
    part_sof.push_back(current_part_sof);
    if (allowances)
      allowances->push_back({detail::coordinate_allowance(words[2], 0.0), detail::coordinate_allowance(words[3], 0.0),
                             detail::coordinate_allowance(words[4], 0.0)});
  }

  // Every parameter is decoded by SHELX's rule of 10m + p (the sof of a
  // PART line in place of the atom's own occupancy).
  for (std::size_t k = 0; k < read.size(); ++k) {
    Structure_Atom_Type& a = read[k];
    const Coded_Values& c = coded_values[k];
    int m = 0;
    double coded = 0.0;
    const auto undefined = [&](std::string_view field) {
      if (m < 0)
        detail::set_error(" => The " + std::string(field) + " " + value_text(coded) +
                          " of the atom on line " + std::to_string(source_line[k]) +
                          " lies beyond the codes of every free variable");
      else
        detail::set_error(" Free variable " + std::to_string(m) + " of the atom on line " +
                          std::to_string(source_line[k]) + " is not defined by FVAR");
    };
    const auto decode = [&](double q, std::string_view field, float& value) {
      coded = q;
      double decoded = 0.0;
      if (!detail::shelx_decode(q, n_fvar, fvar, decoded, m)) {
        undefined(field);
        return false;
      }
      value = static_cast<float>(decoded);
      return true;
    };
    constexpr std::array<std::string_view, 3> x_names = {"x", "y", "z"};
    for (std::size_t j = 0; j < 3; ++j) {
      if (!decode(c.x[j], x_names[j], a.x[j])) return;
      if (const std::string beyond = detail::coordinate_beyond_cells(x_names[j], a.x[j], value_text(a.x[j]));
          !beyond.empty()) {
        detail::set_error(" => Atom " + su::printable_excerpt(a.label) + " on line " +
                          std::to_string(source_line[k]) + ": " + beyond);
        return;
      }
    }
    if (!decode(part_sof[k].value_or(c.occ), "occupancy", a.occ)) return;
    if (a.thermal_kind == "aniso") {
      for (std::size_t j = 0; j < 6; ++j)
        if (!decode(c.u[j], "U value", a.u[j])) return;
      a.ueq = cm::u_equiv(cell, a.u);
      a.biso = mg::eight_pi2_v<float> * a.ueq;
    } else if (c.u_iso < 0.0 && -c.u_iso >= 0.5 && -c.u_iso <= 5.0) {
      // A riding U: -U times the Ueq of the atom before that is no hydrogen;
      // with no such atom it would be read as a negative U.
      std::optional<std::size_t> carrier;
      for (std::size_t j = k; j-- > 0 && !carrier;)
        if (read[j].chem_symbol != "H") carrier = j;
      if (!carrier) {
        detail::set_error(" => Atom " + su::printable_excerpt(read[k].label) + " on line " +
                          std::to_string(source_line[k]) + ": the riding U " + value_text(c.u_iso) + " (" +
                          value_text(-c.u_iso) + " times the Ueq of the atom before it) follows no atom " +
                          (k == 0 ? "" : "that is no hydrogen ") + "whose Ueq it could take");
        return;
      }
      a.ueq = static_cast<float>(-c.u_iso) * ueq_of(read[*carrier]);
      a.biso = mg::eight_pi2_v<float> * a.ueq;
    } else if (!decode(c.u_iso, "U value", a.ueq)) {
      return;
    }
  }
  atoms.natoms = static_cast<int>(read.size());
  atoms.atom = std::move(read);
}

}  // namespace

void shx_read_atoms(Structure_Lines lines, int first, int last, int n_fvar, std::span<const float> fvar,
                    std::span<const std::string> types, const Cell_Type& cell, Structure_Atom_List_Type& atoms) {
  read_atoms(lines, first, last, n_fvar, fvar, types, cell, atoms, nullptr);
}

void shx_read_cell(Structure_Lines lines, int& first, int last, std::array<float, 6>& cell_par,
                   std::array<float, 6>* std_devs, float* wavelength, int* z) {
  cell_par.fill(0.0f);
  if (std_devs) std_devs->fill(0.0f);
  if (wavelength) *wavelength = 0.0f;
  if (z) *z = 0;
  Instruction_Numbers cell_line;
  if (!read_instruction_numbers(lines, first, last, "CELL", cell_value_names, cell_line)) return;
  if (cell_line.line != 0) first = cell_line.line;
  if (cell_line.values.size() == 7) {
    if (wavelength) *wavelength = static_cast<float>(cell_line.values[0]);
    for (std::size_t k = 0; k < 6; ++k) cell_par[k] = static_cast<float>(cell_line.values[k + 1]);
  }
  Instruction_Numbers zerr;
  if (!read_instruction_numbers(lines, first, last, "ZERR", zerr_value_names, zerr)) return;
  if (zerr.line != 0) first = zerr.line;
  if (zerr.values.size() == 7) {
    // Z counts formula units: a value no integer holds is no Z.
    if (z && std::isfinite(zerr.values[0]) && std::fabs(zerr.values[0]) < 1.0e6) *z = static_cast<int>(zerr.values[0]);
    if (std_devs)
      for (std::size_t k = 0; k < 6; ++k) (*std_devs)[k] = static_cast<float>(zerr.values[k + 1]);
  }
}

void shx_read_sfac_unit(Structure_Lines lines, int& first, int last, int& n_types, std::span<std::string> types,
                        std::span<float> counts) {
  n_types = 0;
  for (auto& t : types) t.clear();
  for (auto& c : counts) c = 0.0f;
  int first_sfac = 0, last_sfac = 0;
  const std::vector<std::string> all = sfac_types(lines, first, last, first_sfac, last_sfac);
  n_types = static_cast<int>(std::min(all.size(), types.size()));
  std::copy_n(all.begin(), n_types, types.begin());
  if (last_sfac != 0) first = last_sfac;
  if (counts.empty()) return;
  Instruction_Numbers unit;
  if (!read_instruction_numbers(lines, first, last, "UNIT", {}, unit)) return;
  if (unit.line != 0) first = unit.line;
  for (std::size_t k = 0; k < counts.size() && k < unit.values.size(); ++k)
    counts[k] = static_cast<float>(unit.values[k]);
}

void shx_read_fvar(Structure_Lines lines, int& first, int last, int& n_fvar, std::span<float> values) {
  std::fill(values.begin(), values.end(), 1.0f);
  int first_line = 0, last_line = 0;
  const std::vector<float> all = fvar_values(lines, first, last, first_line, last_line);
  n_fvar = 1;
  if (all.empty()) return;
  n_fvar = static_cast<int>(all.size());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = k < all.size() ? all[k] : 0.0f;
  first = last_line;
}

void shx_read_latt(Structure_Lines lines, int& first, int last, int& latt) {
  latt = 1;
  Instruction_Numbers code;
  if (!read_instruction_numbers(lines, first, last, "LATT", latt_value_names, code) || code.line == 0) return;
  first = code.line;
  // The codes are 1 to 7, negative for a lattice without inversion.
  if (code.values.size() == 1) {
    const double c = code.values[0];
    if (std::isfinite(c) && c == std::trunc(c) && std::fabs(c) >= 1.0 && std::fabs(c) <= 7.0) {
      latt = static_cast<int>(c);
      return;
    }
  }
  if (code.values.empty()) {
    detail::set_error(" => LATT line " + std::to_string(first) +
                      " gives no lattice code (an integer from 1 to 7 or -1 to -7)");
    return;
  }
  int at = first;
  detail::set_error(" => LATT " + su::printable_excerpt(instruction_text(lines, at, last, "LATT")) + " on line " +
                    std::to_string(first) + ": the lattice code is an integer from 1 to 7 or -1 to -7");
}

void shx_read_symm(Structure_Lines lines, int& first, int last, int& n, std::span<std::string> ops,
                   std::vector<int>* op_lines) {
  n = 0;
  for (auto& op : ops) op.clear();
  if (op_lines) op_lines->clear();
  while (static_cast<std::size_t>(n) < ops.size()) {
    int at = first;
    if (find_instruction(lines, first, last, "SYMM") == 0) break;
    const std::string text = instruction_text(lines, at, last, "SYMM");
    if (trimmed_length(text) == 0) break;
    ops[static_cast<std::size_t>(n++)] = text;
    if (op_lines) op_lines->push_back(at);
    first = at + 1;
  }
}

void shx_read_titl(Structure_Lines lines, int& first, int last, std::string& title) {
  title = instruction_text(lines, first, last, "TITL");
}

namespace {

// The structure of the whole file; the module's error raised on failure.
void read_shx_structure(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame) {
  structure_notes.clear();
  atoms = Structure_Atom_List_Type{};  // no records and no count
  detail::reset_group(group);
  nlines = std::min<long long>(nlines, static_cast<long long>(lines.size()));
  int start = 1;

  // Nothing after HKLF or END is an instruction or an atom.
  nlines = structure_end(lines, 1, nlines);

  // The cell: a CELL line of the wavelength and six parameters, which the
  // metrics accept.
  const int cell_line = find_instruction(lines, start, nlines, "CELL");
  if (cell_line == 0) {
    detail::set_error(" => No CELL line in this file");
    return;
  }
  Instruction_Numbers cell_numbers;
  if (!read_instruction_numbers(lines, cell_line, nlines, "CELL", cell_value_names, cell_numbers)) return;
  if (const std::size_t n = cell_numbers.values.size(); n != 7) {
    detail::set_error(" => The CELL line " + std::to_string(cell_line) + " gives " + std::to_string(n) +
                      " numbers where the wavelength and six cell parameters are read");
    return;
  }
  // The deviations: a ZERR line gives Z and six of them, or is damaged.
  if (const int zerr_line = find_instruction(lines, 1, nlines, "ZERR"); zerr_line != 0) {
    Instruction_Numbers zerr;
    if (!read_instruction_numbers(lines, zerr_line, nlines, "ZERR", zerr_value_names, zerr)) return;
    if (const std::size_t n = zerr.values.size(); n != 7) {
      detail::set_error(" => The ZERR line " + std::to_string(zerr_line) + " gives " + std::to_string(n) +
                        " numbers where Z and the six standard deviations of the cell are read");
      return;
    }
  }
  // The UNIT line holds numbers only, by the rule of every other
  // instruction ("4x" and "1e" are none).
  Instruction_Numbers unit;
  if (!read_instruction_numbers(lines, 1, nlines, "UNIT", {}, unit)) return;
  for (std::size_t k = 0; k < unit.values.size(); ++k)
    if (!std::isfinite(unit.values[k])) {
      detail::set_error(" => UNIT line " + std::to_string(unit.line) + ": the value '" +
                        su::printable_excerpt(unit.words[k]) + "' is too large a number");
      return;
    }
  for (std::size_t k = 0; k < cell_numbers.values.size(); ++k)
    if (!std::isfinite(cell_numbers.values[k])) {
      detail::set_error(" => CELL line " + std::to_string(cell_line) + ": the " + std::string(cell_value_names[k]) +
                        " value '" + su::printable_excerpt(cell_numbers.words[k]) + "' is too large a number");
      return;
    }
  std::array<float, 6> par{}, sd{};
  shx_read_cell(lines, start, nlines, par, &sd);
  if (structure_error) return;
  constexpr std::array<std::string_view, 6> cell_names = {"a", "b", "c", "alpha", "beta", "gamma"};
  if (const std::optional<std::size_t> k = cm::cell_value_out_of_range({par[0], par[1], par[2]},
                                                                       {par[3], par[4], par[5]})) {
    detail::set_error(" => CELL line " + std::to_string(cell_line) + ": " +
                      cm::cell_value_refusal(par[*k], *k, cell_names[*k]));
    return;
  }
  if (const int zerr = find_instruction(lines, 1, nlines, "ZERR");
      zerr != 0 && std::find_if(sd.begin(), sd.end(), [](float v) { return !std::isfinite(v); }) != sd.end()) {
    detail::set_error(" => ZERR line " + std::to_string(zerr) + ": a standard deviation is too large a number");
    return;
  }
  cm::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, detail::frame_or_default(frame),
                       cm::Vec3<float>{sd[0], sd[1], sd[2]}, cm::Vec3<float>{sd[3], sd[4], sd[5]});
  if (cm::crys_error || !(par[0] > 0.0f && par[1] > 0.0f && par[2] > 0.0f)) {
    detail::set_error(" => The cell of the CELL line " + std::to_string(cell_line) + " is no cell" +
                      (cm::crys_error ? ": " + std::string(adjusted(cm::crys_error_text)) : std::string()));
    return;
  }

  int latt = 1;
  // The LATT line read, which the operators the lattice adds name.
  int latt_line = 0, latt_last = 0;
  instruction_texts(lines, start, nlines, "LATT", latt_line, latt_last);
  shx_read_latt(lines, start, nlines, latt);
  if (structure_error) return;

  // Generators: the SYMM texts, the inversion of a centric lattice, then the
  // centring translations. A SYMM line holds its operator: a bare one is a
  // line cut short, which would leave the group without its operators.
  {
    int first_symm = 0, last_symm = 0;
    for (const Instruction_Text& symm : instruction_texts(lines, 1, nlines, "SYMM", first_symm, last_symm))
      if (trimmed_length(std::string_view(symm.text).substr(4)) == 0) {
        detail::set_error(" => SYMM line " + std::to_string(symm.line) + " gives no operator (SYMM x, y, z is read)");
        return;
      }
  }
  std::vector<std::string> gens(max_symmetry_texts - 4);
  std::vector<int> gen_lines;  // the line of each operator; the LATT line for those it adds
  int nsymm = 0;
  shx_read_symm(lines, start, nlines, nsymm, gens, &gen_lines);
  if (nsymm == static_cast<int>(gens.size()) && find_instruction(lines, start, nlines, "SYMM") != 0) {
    detail::set_error(" => Too many SYMM lines in this file ");
    return;
  }
  gens.resize(static_cast<std::size_t>(nsymm));
  for (auto& g : gens) g = text::cut_to(g, 60);
  if (latt > 0) gens.emplace_back("-X,-Y,-Z");
  static const std::array<std::vector<std::string_view>, 8> centrings = {{
      {},
      {},
      {"X+1/2,Y+1/2,Z+1/2"},
      {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"},
      {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"},
      {"X,Y+1/2,Z+1/2"},
      {"X+1/2,Y,Z+1/2"},
      {"X+1/2,Y+1/2,Z"},
  }};
  const int code = latt < 0 ? -latt : latt;
  if (code >= 1 && code <= 7)
    for (std::string_view t : centrings[static_cast<std::size_t>(code)]) gens.emplace_back(t);
  gen_lines.resize(gens.size(), latt_line);
  // The identity, which the format does not write, is one of the list; it
  // names no line.
  gens.insert(gens.begin(), "X,Y,Z");
  gen_lines.insert(gen_lines.begin(), 0);
  if (!detail::build_listed_group(gens, group, " => Problems building the group of LATT and SYMM", lines, true,
                                  gen_lines))
    return;
  // The cell must be one of the group, beyond the precision of its digits
  // and the deviations of its ZERR line; a cell taken within those
  // deviations is the group's.
  detail::Given_Cell given;
  for (std::size_t k = 0; k < 6; ++k) {
    given.values[k] = par[k];
    given.precision[k] = detail::digits_precision(cell_numbers.words[k + 1]);
    given.sd[k] = sd[k];
  }
  if (const std::optional<detail::Cell_Refusal> refusal = detail::cell_against_group(given, group, cell_names)) {
    detail::set_error(" => CELL line " + std::to_string(cell_line) + ": " +
                      detail::cell_refusal_text(given, *refusal, cell_names[refusal->index], group) +
                      " (the group of LATT and SYMM)");
    return;
  }
  if (given.values != par) {
    par = given.values;
    cm::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, detail::frame_or_default(frame),
                         cm::Vec3<float>{sd[0], sd[1], sd[2]}, cm::Vec3<float>{sd[3], sd[4], sd[5]});
  }

  // Every SFAC line of the file, the types numbered on from one to the next;
  // a UNIT line gives the number of atoms of each of them.
  int first_sfac = 0, last_sfac = 0;
  const std::vector<std::string> types = sfac_types(lines, 1, nlines, first_sfac, last_sfac);
  if (structure_error) return;
  if (last_sfac > start) start = last_sfac;
  if (unit.line != 0 && unit.values.size() != types.size()) {
    detail::set_error(" => The UNIT line " + std::to_string(unit.line) + " gives " +
                      std::to_string(unit.values.size()) + " numbers where the SFAC lines give " +
                      std::to_string(types.size()) + " types, one number each");
    return;
  }
  // Every FVAR line of the file, its values numbered on from one line to
  // the next; the atoms are read from the last of them.
  int first_fvar = 0, last_fvar = 0;
  std::vector<float> fv = fvar_values(lines, start, nlines, first_fvar, last_fvar);
  if (structure_error) return;
  if (last_fvar != 0) start = last_fvar;
  const int nfv = fv.empty() ? 1 : static_cast<int>(fv.size());
  if (fv.empty()) fv.push_back(1.0f);

  std::vector<std::array<double, 3>> allowances;
  read_atoms(lines, start, nlines, nfv, fv, types, cell, atoms, &allowances);
  if (structure_error) return;
  if (atoms.natoms == 0) {
    detail::set_error(" => No atom lines in this file");
    return;
  }
  for (int i = 1; i <= atoms.natoms; ++i) {
    Structure_Atom_Type& a = at1(atoms.atom, i);
    a.mult = detail::place_on_site(a, group, at1(allowances, i));
    if (a.thermal_kind == "aniso") {
      a.ueq = cm::u_equiv(cell, a.u);
      a.biso = mg::eight_pi2_v<float> * a.ueq;
      a.u = cm::convert_u_betas(a.u, cell);
      a.aniso_kind = "beta";
    } else {
      a.biso = mg::eight_pi2_v<float> * a.ueq;
    }
  }
}

}  // namespace

void read_structure_shx(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame) {
  read_shx_structure(lines, nlines, cell, group, atoms, frame);
  if (!structure_error) return;
  // A file that fails leaves no part of a structure behind.
  cell = Cell_Type{};
  detail::reset_group(group);
  atoms = Structure_Atom_List_Type{};  // no records and no count
}

}  // namespace tlvr::structure_files
