// QZF keyword files: the job description at the head of a file and the
// reading of one phase block into a cell, a space group and an atom list.
#include <algorithm>  // min, max
#include <array>
#include <cctype>  // isdigit
#include <cmath>   // sqrt, fabs, isfinite
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // sind, pi_v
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
using detail::set_error;
using string_utilities::starts_with_nocase;
using text::cut_to;
using text::pad_to;
using text::trimmed;
using text::trimmed_length;

namespace {

constexpr std::size_t job_copy_width = 120;

std::string chars_from(std::string_view s, std::size_t column, std::size_t width) {
  // Characters column..width (numbered from 1) of the text.
  s = s.substr(0, width);
  return column - 1 < s.size() ? std::string(s.substr(column - 1)) : std::string();
}

// The Q range (4 pi sin(theta)/lambda) of a sin(theta)/lambda range.
Range_Pair q_range_of(float stl_low, float stl_high) {
  return {4.0f * mg::pi_v<float> * stl_low, 4.0f * mg::pi_v<float> * stl_high};
}

// d of a time of flight, TOF = dtt1 d + dtt2 d^2.
float d_from_tof(float tof, float dtt1, float dtt2) {
  if (std::fabs(dtt2) < 1.0e-12f) return tof / dtt1;
  const float disc = dtt1 * dtt1 + 4.0f * dtt2 * tof;
  return disc < 0.0f ? tof / dtt1 : (-dtt1 + std::sqrt(disc)) / (2.0f * dtt2);
}

void set_pattern(Job_Header_Type& job, std::size_t n, const std::array<float, 5>& v) {
  const std::string kind = pad_to(job.pattern_kind[n], 9).substr(0, 9);
  if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA") {
    float l1 = v[0], l2 = v[1], ratio = v[2], t1 = v[3], t2 = v[4];
    if (l1 <= 1.0e-6f) l1 = 1.5405f;
    if (l2 <= 1.0e-6f) {
      l2 = l1;
      ratio = 0.0f;
    }
    if (t1 >= t2) t2 = 120.0f;
    const float s1 = mg::sind(t1 / 2.0f) / l1;
    const float s2 = mg::sind(t2 / 2.0f) / l2;
    job.wavelengths[n] = {l1, l2};
    job.wavelength_ratio[n] = ratio;
    job.two_theta_range[n] = {t1, t2};
    job.stl_range[n] = {s1, s2};
    job.q_range[n] = q_range_of(s1, s2);
    job.d_range[n] = {0.5f / s2, 0.5f / s1};
  } else if (kind == "NEUT_TOF ") {
    float c1 = v[0], c2 = v[1], f1 = v[2], f2 = v[3];
    if (c1 <= 1.0e-6f) c1 = 1000.0f;
    if (f1 >= f2) f2 = 2.0f * std::fabs(f1);
    job.dtt1[n] = c1;
    job.dtt2[n] = c2;
    job.tof_range[n] = {f1, f2};
    const float d1 = d_from_tof(f1, c1, c2), d2 = d_from_tof(f2, c1, c2);
    job.d_range[n] = {d1, d2};
    job.stl_range[n] = {0.5f / d2, 0.5f / d1};
    job.q_range[n] = q_range_of(job.stl_range[n][0], job.stl_range[n][1]);
  } else if (kind == "XRAY_ENER") {
    float k = v[0];
    if (k <= 1.0e-6f) k = 12.4f;
    job.dtt1[n] = k;
    job.dtt2[n] = 0.0f;
    job.energy_range[n] = {v[2], v[3]};
    const float e1 = v[2] <= 1.0e-5f ? 0.01f : v[2];
    const float e2 = v[3] <= 1.0e-5f ? 2.0f : v[3];
    job.d_range[n] = {k / e2, k / e1};
    job.stl_range[n] = {0.5f / job.d_range[n][1], 0.5f / job.d_range[n][0]};
    job.q_range[n] = q_range_of(job.stl_range[n][0], job.stl_range[n][1]);
  }
}

std::string padded_label(const Structure_Atom_Type& atom) { return pad_to(atom.label, atom_lists::atom_label_width); }

// Where the next word of the text at pos begins and ends: a word opening
// with a single or a double quote runs to the same quote followed by a
// blank or the end of the line, as CIF quotes values (its text is between
// the quotes, so 'O" 2' is O" 2 and "O'1" is O'1); any other word runs to
// the next blank. False for a quote that is not closed.
bool next_word(std::string_view s, std::size_t& pos, std::size_t& begin, std::size_t& end, bool& quoted) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (pos < s.size() && blank(s[pos])) ++pos;
  quoted = pos < s.size() && (s[pos] == '"' || s[pos] == '\'');
  if (quoted) {
    const char quote = s[pos];
    std::size_t close = pos + 1;
    while (close < s.size() && !(s[close] == quote && (close + 1 == s.size() || blank(s[close + 1])))) ++close;
    if (close >= s.size()) return false;
    begin = pos + 1;
    end = close;
    pos = close + 1;
    return true;
  }
  begin = pos;
  while (pos < s.size() && !blank(s[pos])) ++pos;
  end = pos;
  return true;
}

// Cuts the next word off the text (see next_word); false, with the text
// unchanged, for a quote that is not closed.
bool cut_word(std::string& rest, std::string& word) {
  std::size_t pos = 0, begin = 0, end = 0;
  bool quoted = false;
  if (!next_word(rest, pos, begin, end, quoted)) return false;
  word = rest.substr(begin, end - begin);
  rest.erase(0, pos);
  return true;
}

// The position of the "#" that opens an atom line's information text: the
// first one outside a quoted word; npos when there is none.
std::size_t information_start(std::string_view s) {
  std::size_t pos = 0, begin = 0, end = 0;
  bool quoted = false;
  while (pos < s.size()) {
    if (!next_word(s, pos, begin, end, quoted)) return s.find('#', begin);
    if (quoted) continue;
    if (const std::size_t h = s.substr(begin, end - begin).find('#'); h != std::string_view::npos) return begin + h;
  }
  return std::string_view::npos;
}

// The name of number k (from 0) of an atom line, for its messages.
constexpr std::array<std::string_view, 7> atom_numbers = {"x", "y", "z", "Biso", "occupancy", "moment", "charge"};

// The words of the text, each one number with an optional standard
// deviation, into values and deviations; a number no real holds is kept as
// infinity, for the caller to refuse. False at the first word that is no
// number: `bad` is its index.
struct Number_Words {
  std::vector<float> values, sds;
  std::vector<std::string> words;  // each value as written
  std::size_t bad = 0;
  std::string bad_word;
};
bool read_number_words(std::string_view text, Number_Words& out) {
  out = Number_Words{};
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) return true;
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view word = text.substr(pos, end - pos);
    pos = end;
    float v = 0.0f, sd = 0.0f;
    const detail::Number_Reading reading = detail::read_number(word, v, sd);
    if (reading == detail::Number_Reading::not_a_number) {
      out.bad = out.values.size();
      out.bad_word = std::string(word);
      return false;
    }
    out.values.push_back(v);
    out.sds.push_back(sd);
    out.words.emplace_back(word);
  }
}

bool is_aniso_keyword(std::string_view s, std::string& kind) {
  if (starts_with_nocase(s, "U_IJ")) kind = "u_ij";
  else if (starts_with_nocase(s, "B_IJ")) kind = "b_ij";
  else if (starts_with_nocase(s, "BETA")) kind = "beta";
  else return false;
  return true;
}

// One atom line into the atom (see qzf_read_atom_line); `given` is the
// number of values the line gives after the symbol (4 or more: its Biso,
// 5 or more: its occupancy). `allowance`, when asked for, gets how far each
// coordinate may lie from the value written (coordinate_allowance).
void read_atom_line(std::string_view line, Structure_Atom_Type& atom, int& given,
                    std::array<double, 3>* allowance = nullptr);

// Atom lines of first..last with their anisotropic lines into `out`, at
// most `capacity`, and whether each gives its occupancy into
// `occupancy_given` and the allowances of its coordinates into
// `allowances` when asked. The first failure is kept in `failure` (with its
// line); the other atoms are read on.
int read_atom_lines(Structure_Lines lines, int first, int last, std::vector<Structure_Atom_Type>& out,
                    std::size_t capacity, std::string& failure, std::vector<bool>* occupancy_given = nullptr,
                    std::vector<std::array<double, 3>>* allowances = nullptr) {
  last = std::min<long long>(last, static_cast<long long>(lines.size()));
  for (int i = std::max(first, 1); i <= last && out.size() < capacity; ++i) {
    const std::string_view s = adjusted(line_at(lines, i));
    if (!starts_with_nocase(s, "atom")) continue;
    Structure_Atom_Type atom;
    int given = 0;
    std::array<double, 3> allowance{};
    read_atom_line(s, atom, given, &allowance);
    int failed_line = i;  // the atom's line, or that of its anisotropic values
    if (!structure_error && i < static_cast<int>(lines.size())) {
      std::string kind;
      const std::string_view next = adjusted(line_at(lines, i + 1));
      if (is_aniso_keyword(next, kind)) {
        qzf_read_aniso_line(next, atom, kind);
        failed_line = i + 1;
      }
    }
    if (structure_error) {
      if (failure.empty())
        failure = std::string(trimmed(structure_error_message)) + " (line " + std::to_string(failed_line) + ")";
      structure_error = false;
      continue;
    }
    out.push_back(std::move(atom));
    if (occupancy_given) occupancy_given->push_back(given >= 5);
    if (allowances) allowances->push_back(allowance);
  }
  return static_cast<int>(out.size());
}

}  // namespace

// ---- Job description -------------------------------------------------------------

void qzf_read_job_header(Structure_Lines lines, int first, int last, Job_Header_Type& job) {
  job = Job_Header_Type{};
  su::init_findfmt(first);
  job.title = " General Job: Talvor";
  job.num_patterns = 1;
  std::vector<int> phase_lines, command_lines, pattern_lines;
  last = std::min<long long>(last, static_cast<long long>(lines.size()));
  for (int i = std::max(first, 1); i <= last; ++i) {
    const std::string copy = su::u_case(cut_to(adjusted(line_at(lines, i)), job_copy_width));
    if (copy.starts_with("TITLE")) job.title = chars_from(copy, 7, job_copy_width);
    if (copy.starts_with("NPATT")) {
      int n = 1;
      if (fortran_io::read_list(chars_from(copy, 7, job_copy_width), n) != 0) n = 1;
      job.num_patterns = n;
    }
    if (copy.starts_with("PHASE_")) phase_lines.push_back(i);
    if (copy.starts_with("CMDL")) command_lines.push_back(i);
    if (copy.starts_with("PATT_")) pattern_lines.push_back(i);
  }
  job.num_phases = std::max<int>(1, static_cast<int>(phase_lines.size()));
  job.num_patterns = std::max<int>(1, static_cast<int>(pattern_lines.size()));
  job.num_commands = static_cast<int>(command_lines.size());
  const auto np = static_cast<std::size_t>(job.num_patterns);
  job.pattern_kind.assign(np, std::string());
  job.phase_name.assign(static_cast<std::size_t>(job.num_phases), std::string());
  for (auto* r : {&job.stl_range, &job.q_range, &job.d_range, &job.two_theta_range, &job.energy_range,
                  &job.tof_range, &job.wavelengths})
    r->assign(np, Range_Pair{});
  job.wavelength_ratio.assign(np, 0.0f);
  job.dtt1.assign(np, 0.0f);
  job.dtt2.assign(np, 0.0f);
  if (job.num_commands > 0) job.command_line.assign(static_cast<std::size_t>(job.num_commands), std::string());

  if (pattern_lines.empty()) {
    job.pattern_kind[0] = "XRAY_2THE";
    job.wavelengths[0] = {1.5405f, 1.5405f};
    job.two_theta_range[0] = {0.0f, 120.0f};
    const float s = mg::sind(60.0f) / 1.5405f;
    job.stl_range[0] = {0.0f, s};
    job.q_range[0] = q_range_of(0.0f, s);
    job.d_range[0] = {0.5f / s, std::numeric_limits<float>::infinity()};
  } else {
    for (std::size_t n = 0; n < pattern_lines.size(); ++n) {
      const int at = pattern_lines[n];
      std::string text = chars_from(su::u_case(cut_to(adjusted(line_at(lines, at)), job_copy_width)), 8,
                                    job_copy_width);
      std::string format;
      su::findfmt(0, text, "9fffff", format);
      std::array<float, 5> v{};
      std::string kind;
      if (su::findfmt_status != 0 ||
          fortran_io::read_formatted(text, format, kind, v[0], v[1], v[2], v[3], v[4]) != 0) {
        set_error(" Error reading the pattern line " + std::to_string(at) + ": " +
                  std::string(su::findfmt_message_text(su::findfmt_status)));
        return;
      }
      job.pattern_kind[n] = cut_to(trimmed(adjusted(su::u_case(kind))), 16);
      set_pattern(job, n, v);
    }
  }
  if (phase_lines.empty()) {
    job.phase_name[0] = job.title;
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
      job.phase_name[k] = std::string(trimmed(chars_from(adjusted(line_at(lines, phase_lines[k])), 8, job_copy_width)));
  }
  for (std::size_t k = 0; k < command_lines.size(); ++k)
    job.command_line[k] = std::string(trimmed(chars_from(adjusted(line_at(lines, command_lines[k])), 8, job_copy_width)));
}

// ---- Lines of a phase block --------------------------------------------------------

void qzf_read_cell_sigmas(Structure_Lines lines, int first, int last, Cell_Type& cell,
                          std::optional<std::string_view> frame) {
  init_err_structure_files();
  std::string rest;
  std::array<float, 6> v{}, s{};
  const int at = detail::keyword_line(lines, first, last, "cell", &rest);
  if (at == 0) {
    set_error(" Bad Cell Parameters...");
    return;
  }
  Number_Words numbers;
  const bool all_numbers = read_number_words(rest, numbers);
  if (!all_numbers || numbers.values.size() != 6) {
    set_error(" Bad Cell Parameters... (line " + std::to_string(at) + ": " +
              (all_numbers ? std::to_string(numbers.values.size()) + " values where six are read"
                           : "value " + std::to_string(numbers.bad + 1) + " '" +
                                 su::printable_excerpt(numbers.bad_word) + "' is not a number") +
              ")");
    return;
  }
  std::copy_n(numbers.values.begin(), 6, v.begin());
  std::copy_n(numbers.sds.begin(), 6, s.begin());
  constexpr std::array<std::string_view, 6> value_names = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (std::size_t k = 0; k < 6; ++k)
    if (!std::isfinite(v[k])) {
      set_error(" => Cell line " + std::to_string(at) + ": the " + std::string(value_names[k]) +
                " value is too large a number");
      return;
    }
  // A cell no file may give (lengths in (0, 10000) angstrom, angles in
  // (0, 180) degrees) is refused before any arithmetic on it; a length of
  // zero is kept: it marks a file of molecules placed in no crystal.
  constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  const auto or_one = [](float length) { return length == 0.0f ? 1.0f : length; };
  if (const std::optional<std::size_t> k =
          cm::cell_value_out_of_range({or_one(v[0]), or_one(v[1]), or_one(v[2])}, {v[3], v[4], v[5]})) {
    set_error(" => Cell line " + std::to_string(at) + ": " + cm::cell_value_refusal(v[*k], *k, names[*k]));
    return;
  }
  if (!std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); })) {
    set_error(" => Cell line " + std::to_string(at) + ": a standard deviation is too large a number");
    return;
  }
  cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, detail::frame_or_default(frame),
                       cm::Vec3<float>{s[0], s[1], s[2]}, cm::Vec3<float>{s[3], s[4], s[5]});
}

bool qzf_read_group_symbol(std::string_view text, Group_Symmetry_Type& group) {
  init_err_structure_files();
  // The symbol is read whole: a word after it, beyond the width of the
  // record's field, is part of what the line says.
  const std::string symbol(text::stripped(text));
  return detail::build_group(symbol, group, {}, {},
                             " => Problems with the space group '" + su::printable_excerpt(symbol) + "'");
}

void qzf_read_atom_line(std::string_view line, Structure_Atom_Type& atom) {
  int given = 0;
  read_atom_line(line, atom, given);
}

void qzf_read_atom_line(std::string_view line, Structure_Atom_Type& atom, int& values_given) {
  read_atom_line(line, atom, values_given);
}

void qzf_read_atom_line(std::string_view line, Structure_Atom_Type& atom, int& values_given,
                        std::array<double, 3>& allowance) {
  allowance = {};
  read_atom_line(line, atom, values_given, &allowance);
}

namespace {

void read_atom_line(std::string_view line, Structure_Atom_Type& atom, int& given, std::array<double, 3>* allowance) {
  given = 0;
  init_err_structure_files();
  atom_lists::Clear_Structure_Atom(atom);
  std::string rest(adjusted(line));
  if (const std::size_t h = information_start(rest); h != std::string::npos) {
    atom.info = cut_to(trimmed(adjusted(rest.substr(h + 1))), atom_lists::atom_info_width);
    rest.resize(h);
  }
  std::string key, label, word;
  // Words are separated by blanks or tabs, the keyword's too.
  if (!cut_word(rest, key) || !starts_with_nocase(key, "ATOM")) {
    set_error(" Error reading the ATOM keyword");
    return;
  }
  // A label or symbol with blanks is written between double quotes.
  if (!cut_word(rest, label) || !cut_word(rest, word)) {
    const std::string_view open = adjusted(rest);
    set_error("Error reading the label or symbol of atom:" + pad_to(label, atom_lists::atom_label_width) + ": a " +
              (!open.empty() && open.front() == '\'' ? "single" : "double") + " quote is not closed");
    return;
  }
  // The label is read whole, however long, as the writers write it.
  atom.label = label;
  word = cut_to(word, 5);
  atom.scatterer_symbol = cut_to(word, atom_lists::scatterer_symbol_width);
  atom.chem_symbol = detail::chemical_symbol_of(word);
  // Every word after the symbol is a number: one that is not ("3..5",
  // "1e", ".") is an error naming its field.
  Number_Words numbers;
  if (!read_number_words(rest, numbers)) {
    const std::string field =
        numbers.bad < atom_numbers.size() ? std::string(atom_numbers[numbers.bad]) : "number " + std::to_string(numbers.bad + 1);
    set_error("Error reading parameters of atom:" + std::string(trimmed(atom.label)) + ": the " + field +
              " value '" + su::printable_excerpt(numbers.bad_word) + "' is not a number");
    return;
  }
  constexpr std::size_t max_numbers = 10;
  const int n = static_cast<int>(std::min(numbers.values.size(), max_numbers));
  std::array<float, max_numbers> v{}, s{};
  std::copy_n(numbers.values.begin(), n, v.begin());
  std::copy_n(numbers.sds.begin(), n, s.begin());
  if (n < 1) {
    set_error("Error reading parameters of atom:" + padded_label(atom));
    return;
  }
  if (n < 3) {
    set_error("Error reading Coordinates of atom:" + padded_label(atom));
    return;
  }
  for (std::size_t k = 0; k < std::min<std::size_t>(static_cast<std::size_t>(n), atom_numbers.size()); ++k)
    if (!std::isfinite(v[k]) || !std::isfinite(s[k])) {
      set_error("Error reading parameters of atom:" + std::string(trimmed(atom.label)) + ": the " +
                std::string(atom_numbers[k]) + " value is too large a number");
      return;
    }
  for (std::size_t k = 0; k < 3; ++k)
    if (const std::string beyond = detail::coordinate_beyond_cells(atom_numbers[k], v[k], numbers.words[k]);
        !beyond.empty()) {
      set_error("Error reading Coordinates of atom:" + std::string(trimmed(atom.label)) + ": " + beyond);
      return;
    }
  atom.x = {v[0], v[1], v[2]};
  atom.x_std = {s[0], s[1], s[2]};
  for (std::size_t k = 0; k < 3; ++k) atom.x_decimals[k] = detail::coordinate_decimals(numbers.words[k]);
  if (allowance)
    for (std::size_t k = 0; k < 3; ++k) (*allowance)[k] = detail::coordinate_allowance(numbers.words[k], s[k]);
  if (n >= 4) {
    atom.biso = v[3];
    atom.biso_std = s[3];
  }
  if (n >= 5) {
    atom.occ = v[4];
    atom.occ_std = s[4];
  }
  if (n >= 6) atom.moment = v[5];
  if (n >= 7) atom.charge = v[6];
  if (std::fabs(atom.charge) < 1.0e-5f) atom.charge = detail::charge_of_symbol(word);
  given = n;
}

}  // namespace

void qzf_read_aniso_line(std::string_view line, Structure_Atom_Type& atom, std::string_view kind) {
  init_err_structure_files();
  atom.aniso_kind = std::string(kind);
  // The values after the keyword, which a blank or a tab ends.
  const std::string_view typed = adjusted(line);
  const std::size_t keyword_end = typed.find_first_of(" \t");
  const std::string rest(keyword_end == std::string_view::npos ? std::string_view() : typed.substr(keyword_end));
  Number_Words numbers;
  const bool all_numbers = read_number_words(rest, numbers);
  const auto finite = [](float x) { return std::isfinite(x); };
  if (all_numbers && numbers.values.size() == 6)
    for (std::size_t k = 0; k < 6; ++k)
      if (!finite(numbers.values[k]) || !finite(numbers.sds[k])) {
        set_error("  Error reading the anisotropic thermal parameters of atom:" + std::string(trimmed(atom.label)) +
                  ": value " + std::to_string(k + 1) + " is too large a number");
        return;
      }
  if (!all_numbers || numbers.values.size() != 6) {
    set_error(all_numbers ? "  Error reading the anisotropic thermal parameters of atom:" + padded_label(atom)
                          : "  Error reading the anisotropic thermal parameters of atom:" +
                                std::string(trimmed(atom.label)) + ": value " + std::to_string(numbers.bad + 1) +
                                " '" + su::printable_excerpt(numbers.bad_word) + "' is not a number");
    return;
  }
  std::copy_n(numbers.values.begin(), 6, atom.u.begin());
  std::copy_n(numbers.sds.begin(), 6, atom.u_std.begin());
  atom.thermal_kind = "aniso";
}

void qzf_read_atom_list(Structure_Lines lines, int first, int last, Structure_Atom_List_Type& atoms) {
  std::vector<Structure_Atom_Type> read;
  std::string failure;
  const int n = read_atom_lines(lines, first, last, read, atoms.atom.size(), failure);
  for (int k = 1; k <= n; ++k) at1(atoms.atom, k) = at1(read, k);
  atoms.natoms = n;
  if (!failure.empty()) set_error(failure);
}

void qzf_read_atom_arrays(Structure_Lines lines, int first, int last, Atom_Coordinates_Type& coordinates) {
  const std::size_t capacity = std::min({coordinates.label.size(), coordinates.code.size(), coordinates.x.size()});
  std::size_t count = 0;
  last = std::min<long long>(last, static_cast<long long>(lines.size()));
  Structure_Atom_Type atom;
  for (int i = std::max(first, 1); i <= last && count < capacity; ++i) {
    const std::string_view s = adjusted(line_at(lines, i));
    if (!starts_with_nocase(s, "atom")) continue;
    qzf_read_atom_line(s, atom);
    if (structure_error) continue;
    coordinates.label[count] = cut_to(atom.label, 12);
    coordinates.code[count] = 0;
    coordinates.x[count] = atom.x;
    ++count;
  }
  coordinates.natoms = static_cast<int>(count);
}

// ---- One phase block -----------------------------------------------------------------

bool detail::qzf_phase_block(Structure_Lines lines, int nlines, std::optional<int> phase, int& first, int& last) {
  nlines = std::min<long long>(nlines, static_cast<long long>(lines.size()));
  std::vector<int> starts;
  for (int i = 1; i <= nlines; ++i)
    if (starts_with_nocase(adjusted(line_at(lines, i)), "phase_")) starts.push_back(i);
  const int nblocks = std::max<int>(1, static_cast<int>(starts.size()));
  if (starts.empty()) starts.push_back(1);
  const int p = phase.value_or(1);
  if (p < 1 || p > nblocks) {
    set_error(" => Phase " + std::to_string(p) + " is not in this file (it holds " + std::to_string(nblocks) + ")");
    return false;
  }
  first = at1(starts, p);
  last = p < nblocks ? at1(starts, p + 1) : nlines;
  return true;
}

namespace {

void read_qzf_structure(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> phase, Job_Header_Type* job);

}  // namespace

void read_structure_qzf(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> phase, Job_Header_Type* job) {
  read_qzf_structure(lines, nlines, cell, group, atoms, frame, phase, job);
  if (!structure_error) return;
  // A block that fails leaves no part of a structure behind: neither its
  // cell nor the atoms read before the failing one.
  cell = Cell_Type{};
  detail::reset_group(group);
  atoms = Structure_Atom_List_Type{};
}

namespace {

// The structure of one phase block; the module's error raised on failure.
void read_qzf_structure(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> phase, Job_Header_Type* job) {
  if (job) *job = Job_Header_Type{};
  structure_notes.clear();
  atom_lists::Free_Atom_List(atoms);
  atoms.natoms = 0;
  detail::reset_group(group);
  nlines = std::min<long long>(nlines, static_cast<long long>(lines.size()));

  int first = 0, last = 0;
  if (!detail::qzf_phase_block(lines, nlines, phase, first, last)) return;

  if (job) {
    qzf_read_job_header(lines, first, last, *job);
    if (structure_error) return;
  }
  qzf_read_cell_sigmas(lines, first, last, cell, frame);
  if (structure_error) return;

  // Space group: a symbol or number, else generators, else the operators.
  std::string symbol;
  int symbol_line = detail::keyword_line(lines, first, last, "spgr", &symbol);
  if (symbol_line == 0 || trimmed_length(symbol) == 0)
    symbol_line = detail::keyword_line(lines, first, last, "spaceg", &symbol);
  if (trimmed_length(symbol) != 0) {
    if (!qzf_read_group_symbol(symbol, group)) {
      structure_error_message = std::string(trimmed(structure_error_message)) + " (line " +
                                std::to_string(symbol_line) + ")";
      return;
    }
  } else {
    std::vector<std::string> gen, symm;
    std::vector<int> gen_lines, symm_lines;  // the line of each
    for (int i = first; i <= last; ++i) {
      const std::string s = su::l_case(adjusted(line_at(lines, i)));
      if (s.starts_with("gen")) {
        gen.push_back(cut_to(adjusted(chars_from(s, 5, s.size())), 40));
        gen_lines.push_back(i);
      }
      if (s.starts_with("symm")) {
        symm.push_back(cut_to(adjusted(chars_from(s, 6, s.size())), 40));
        symm_lines.push_back(i);
      }
    }
    std::vector<std::string>& ops = gen.empty() ? symm : gen;
    const std::vector<int>& op_lines = gen.empty() ? symm_lines : gen_lines;
    if (ops.empty()) {
      // A group line that gives no symbol is named, as every refused line
      // is.
      std::string why;
      for (const std::string_view keyword : {"spgr", "spaceg"})
        if (const int at = detail::keyword_line(lines, first, last, keyword, nullptr); at > 0) {
          const std::string_view written = adjusted(line_at(lines, at));
          why = ": the " + std::string(written.substr(0, written.find_first_of(" \t"))) +
                " line gives no symbol (line " + std::to_string(at) + ")";
          break;
        }
      set_error(" Problems reading the Space Group symbol/number" + why);
      return;
    }
    if (static_cast<int>(ops.size()) > max_symmetry_texts) {
      set_error(" => More than " + std::to_string(max_symmetry_texts) + " operator lines in this phase ");
      return;
    }
    // Gen lines are generators, which the closure completes; symm lines are
    // the group's whole list.
    if (!(gen.empty() ? detail::build_listed_group(ops, group, " => Problems with the symm lines", lines, false,
                                                   op_lines)
                      : detail::build_group({}, group, ops, "gen", " => Problems with the gen lines", lines, op_lines)))
      return;
  }

  // The cell must be one of the group, beyond the precision of its digits
  // (a cell of zero lengths places molecules in no crystal).
  if (std::string rest; cell.Lengths[0] > 0.0f && cell.Lengths[1] > 0.0f && cell.Lengths[2] > 0.0f) {
    const int at = detail::keyword_line(lines, first, last, "cell", &rest);
    detail::Given_Cell given;
    std::vector<std::string> words;
    for (std::size_t pos = 0, b = 0, e = 0; pos < rest.size();) {
      bool quoted = false;
      if (!next_word(rest, pos, b, e, quoted) || e == b) break;
      words.push_back(rest.substr(b, e - b));
    }
    if (words.size() == 6) {
      for (std::size_t k = 0; k < 3; ++k) {
        given.values[k] = cell.Lengths[k];
        given.values[k + 3] = cell.Angles[k];
      }
      for (std::size_t k = 0; k < 6; ++k) {
        given.precision[k] = detail::digits_precision(words[k]);
        given.sd[k] = k < 3 ? cell.Lengths_Sig[k] : cell.Angles_Sig[k - 3];
      }
      constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
      const std::array<float, 6> as_given = given.values;
      if (const std::optional<detail::Cell_Refusal> refusal = detail::cell_against_group(given, group, names)) {
        set_error(" => Cell line " + std::to_string(at) + ": " +
                  detail::cell_refusal_text(given, *refusal, names[refusal->index], group));
        detail::reset_group(group);
        return;
      }
      // A cell taken within its standard deviations is the group's.
      if (given.values != as_given) {
        const Cell_Type read = cell;
        cm::set_crystal_cell({given.values[0], given.values[1], given.values[2]},
                             {given.values[3], given.values[4], given.values[5]}, cell,
                             detail::frame_or_default(frame), read.Lengths_Sig, read.Angles_Sig);
      }
    }
  }

  // Atoms, indented or not; a failed atom is reported after the others are read.
  std::vector<Structure_Atom_Type> read;
  std::vector<bool> occupancy_given;
  std::vector<std::array<double, 3>> allowances;
  std::string failure;
  read_atom_lines(lines, first, last, read, static_cast<std::size_t>(nlines), failure, &occupancy_given, &allowances);
  atoms.natoms = static_cast<int>(read.size());
  atoms.atom = std::move(read);
  if (!failure.empty()) {
    set_error(failure);
    return;
  }
  const float m_general = static_cast<float>(group.Multiplicity);
  for (int i = 1; i <= atoms.natoms; ++i) {
    Structure_Atom_Type& a = at1(atoms.atom, i);
    a.mult = detail::place_on_site(a, group, at1(allowances, i));
    // An occupancy not given is the full site's; one given is kept, zero
    // (a vacant site) and small ones included.
    if (!occupancy_given[zero_based(i)]) a.occ = static_cast<float>(a.mult) / m_general;
    if (a.thermal_kind == "aniso") {
      // Standard deviations are converted with their values, staying in the
      // units of the values.
      if (a.aniso_kind == "u_ij") {
        a.u = cm::convert_u_betas(a.u, cell);
        a.u_std = cm::convert_u_betas(a.u_std, cell);
      }
      if (a.aniso_kind == "b_ij") {
        a.u = cm::convert_b_betas(a.u, cell);
        a.u_std = cm::convert_b_betas(a.u_std, cell);
      }
      a.aniso_kind = "beta";
    }
  }
}

}  // namespace

}  // namespace tlvr::structure_files
