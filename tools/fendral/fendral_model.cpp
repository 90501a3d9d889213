// The stacking model, the frame of the ".flts" input (its lines, its section
// headers and the title), the common line rules and the number reader of
// fractions.
#include <algorithm>
#include <array>
#include <cmath>  // isfinite
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "fendral_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace fendral {

namespace su = tlvr::string_utilities;

namespace detail {

namespace {
// The line the readers took last: a failure names it.
int last_line_taken = 0;
}  // namespace

const std::string& flts_line(int k) {
  static const std::string empty;
  if (k < 1 || k > static_cast<int>(Model.flts_lines.size())) return empty;
  last_line_taken = k;
  return Model.flts_lines[tlvr::zero_based(k)];
}

std::string left_adjust(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

bool section_line(int k, Section_Line& line) {
  line.kept = left_adjust(flts_line(k));
  line.upper = su::u_case(line.kept);
  if (without_trailing_blanks(line.upper).empty()) return false;
  if (line.upper[0] == '!' || line.upper[0] == '{') return false;
  // The keyword ends at a blank, a tab or a comma alike.
  const su::Keyword_Line_Cut cut = su::cut_keyword_line(line.upper);
  line.keyword = std::string(cut.keyword.substr(0, std::min(cut.keyword.size(), keyword_width)));
  line.args = left_adjust(cut.rest);
  line.kept_args = left_adjust(std::string_view(line.kept).substr(cut.rest_start));
  return true;
}

std::vector<std::string> value_words(std::string_view text) { return su::keyword_value_words(text); }

bool read_field_list(std::string_view text, const std::vector<Field>& fields, std::string& why) {
  const std::vector<std::string> words = value_words(text);
  const auto count = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); };
  // Every word is a number first (a word beyond the fields too), as the
  // keyword rule has it; then the line holds as many as it takes.
  for (std::size_t k = fields.size(); k < words.size(); ++k)
    if (!su::keyword_number(words[k])) {
      why = "'" + su::printable_excerpt(words[k]) + "' is not a number";
      return false;
    }
  std::vector<double> values(fields.size());
  for (std::size_t k = 0; k < fields.size() && k < words.size(); ++k) {
    const std::string& w = words[k];
    const std::string shown = "'" + su::printable_excerpt(w) + "'";
    if (fields[k].kind == Field::Kind::whole) {
      const std::optional<int> n = su::keyword_whole_number(w);
      if (!n) {
        why = shown + " is not a whole number";
        return false;
      }
      values[k] = *n;
      continue;
    }
    if (fields[k].kind == Field::Kind::fraction) {
      // The number reader of the input's fractions, its error state kept.
      const bool had_error = read_error;
      const std::string had_message = read_error_message;
      read_error = false;
      float value = 0.0f;
      Read_Real_Or_Fraction(w, value);
      const bool refused = read_error;
      if (refused) why = std::string(tlvr::text::stripped(read_error_message));
      read_error = had_error;
      read_error_message = had_message;
      if (refused) return false;
      values[k] = value;
      continue;
    }
    const std::optional<double> v = su::keyword_number(w);
    if (!v) {
      why = shown + " is not a number";
      return false;
    }
    values[k] = *v;
  }
  if (words.size() != fields.size()) {
    why = "it holds " + (words.empty() ? std::string("no value") : count(words.size())) + ", " +
          (words.size() > fields.size() ? "more" : "fewer") + " than the " + std::to_string(fields.size()) +
          " it takes";
    return false;
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    switch (fields[k].kind) {
      case Field::Kind::real:
      case Field::Kind::fraction: *static_cast<float*>(fields[k].target) = static_cast<float>(values[k]); break;
      case Field::Kind::real64: *static_cast<double*>(fields[k].target) = values[k]; break;
      case Field::Kind::whole: *static_cast<int*>(fields[k].target) = static_cast<int>(values[k]); break;
    }
  }
  return true;
}

void fail(bool& ok, std::string_view message) {
  std::string text(message);
  // The line and its text: the field that could not be used stands there.
  if (text.find(" at line ") == std::string::npos && last_line_taken > 0 &&
      last_line_taken <= static_cast<int>(Model.flts_lines.size()))
    text += " at line " + std::to_string(last_line_taken) + ": " +
            without_trailing_blanks(left_adjust(Model.flts_lines[tlvr::zero_based(last_line_taken)]));
  Model.input_error = true;
  Model.input_error_message = text.substr(0, error_message_width);
  ok = false;
}

void fail_in_section(bool& ok, std::string_view message, int header_line) {
  const std::string where =
      header_line > 0 ? " (section " + without_trailing_blanks(left_adjust(flts_line(header_line))) + " of line " +
                            std::to_string(header_line) + ")"
                      : std::string(" (the section is missing)");
  Model.input_error = true;
  Model.input_error_message = (std::string(message) + where).substr(0, error_message_width);
  ok = false;
}

std::string at_line(std::string_view what, int k) { return std::string(what) + " at line " + std::to_string(k); }

bool refuse_orphan_values(bool& ok, const Section_Line& line, int k, std::string_view owners) {
  if (!su::keyword_number_or_fraction(line.keyword)) return false;
  fail(ok, at_line("ERROR: a line of values or refinement codes without its " + std::string(owners) + " line", k) +
               ": " + without_trailing_blanks(line.kept));
  return true;
}

void console(std::string_view line) { tlvr::fortran_io::write_record(tlvr::fortran_io::stdout_unit, line); }

}  // namespace detail

using namespace detail;

int Leading_Word_Length(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) return static_cast<int>(blank);
  return static_cast<int>(without_trailing_blanks(text).size());
}

void Read_Real_Or_Fraction(std::string_view text, float& value) {
  // The word is read whole, by the keyword rule: one cut to a field would
  // lose its exponent, one read as far as it reads ("1,5") would be another.
  const std::string_view t = tlvr::text::stripped(text);
  const auto number = [](std::string_view w, float& v) {
    const std::optional<double> read = su::keyword_number(w);
    if (read) v = static_cast<float>(*read);
    return read.has_value();
  };
  const std::size_t slash = t.find('/');
  if (slash == std::string_view::npos) {
    if (!number(t, value)) {
      read_error = true;
      read_error_message = " Error reading a real number! ";
    }
    return;
  }
  const std::string_view before = t.substr(0, slash);
  const std::string_view after = t.substr(slash + 1);
  float numerator = 0.0f;
  float denominator = 0.0f;
  if (!number(before, numerator)) {
    read_error = true;
    read_error_message = " Error reading the numerator of a fraction! -> " + std::string(before);
    return;
  }
  // A zero denominator is refused like an unreadable one: no infinite value.
  if (!number(after, denominator) || denominator == 0.0f) {
    read_error = true;
    read_error_message = " Error reading the denominator of a fraction! -> " + without_trailing_blanks(after);
    return;
  }
  if (!std::isfinite(numerator / denominator)) {
    read_error = true;
    read_error_message = " The fraction " + without_trailing_blanks(t) + " is not a finite number!";
    return;
  }
  value = numerator / denominator;
}

void Init_Stacking_Model() {
  Stacking_Model& m = Model;
  for (Distinct_Layer& layer : m.layers) layer = Distinct_Layer{};
  m.layer_equiv.fill(0);
  m.explicit_sequence.fill(0);
  for (Flts_Transition& t : m.transitions) t = Flts_Transition{};
  m.cheb_coeffs.fill(0.0f);
  m.bgr_pattern_scale.fill(0.0f);
  m.bgr_pattern_file.fill(std::string());
  m.bgr_hkl_file.fill(std::string());
  m.refined_value.fill(0.0f);
  m.refined_multiplier.fill(0.0f);
  m.refined_param_no.fill(0);
  m.param_value.fill(0.0f);
  m.trim = false;
  m.finite_width = false;
  m.explicit_stacking = false;
  m.recursive_stacking = false;
  m.infinite_thickness = false;
  m.input_error = false;
  m.input_error_message.clear();
}

void Find_Flts_Sections() {
  static constexpr std::array<std::string_view, 8> headers = {"TITLE",    "INSTRUMENTAL", "STRUCTURAL",
                                                               "LAYER",    "STACKING",     "TRANSITIONS",
                                                               "CALCULATION", "EXPERIMENTAL"};
  const std::array<int*, 8> targets = {&Model.title_line,       &Model.instrumental_line, &Model.structural_line,
                                       &Model.layer_line,       &Model.stacking_line,     &Model.transitions_line,
                                       &Model.calculation_line, &Model.experimental_line};
  std::size_t next = 0;
  for (int k = 1; k <= Model.flts_line_count && next < headers.size(); ++k) {
    const std::string line = su::u_case(left_adjust(flts_line(k)));
    if (line.compare(0, headers[next].size(), headers[next]) != 0) continue;
    *targets[next] = k;
    if (next == 3) Engine.layer_type_count = 1;
    ++next;
  }
}

bool Read_Title_Section() {
  for (int k = Model.title_line + 1; k < Model.instrumental_line; ++k) {
    const std::string line = left_adjust(flts_line(k));
    if (without_trailing_blanks(line).empty() || line[0] == '!' || line[0] == '{') continue;
    Model.title = line;
  }
  return true;
}

namespace {

void clear_codes() {
  Model.global_param_no.fill(0);
  Model.global_codes.fill(0.0f);
  for (Distinct_Layer& layer : Model.layers)
    for (Flts_Atom& atom : layer.atoms) {
      atom.codes.fill(0.0f);
      atom.param_no.fill(0);
    }
  for (Flts_Transition& t : Model.transitions) {
    t.codes.fill(0.0f);
    t.param_no.fill(0);
  }
}

// A word that reads as a number that is not finite (NAN, INF, 1E999): the
// engine would loop on it (a wavelength) or form its index bounds from it.
bool non_finite_number(const std::string& word) {
  double value = 0.0;
  tlvr::fortran_io::Runtime_Error_Kept kept;
  if (tlvr::fortran_io::read_list(word, value) != 0) return false;
  std::string extra;
  // A word of one number only: "nan.dat" is a name, not a number.
  return !std::isfinite(value) && tlvr::fortran_io::read_list(word, value, extra) != 0;
}

// The keywords whose lines hold names and texts, not values.
bool text_keyword(const std::string& keyword) {
  static constexpr std::array<std::string_view, 8> keywords = {"PXT_CMD",  "FILE",     "BGRINTER", "BGRPATT",
                                                               "FFORMAT",  "SPGR",     "SYMM",     "LOCAL_OPTIMIZER"};
  return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

// Every value of the sections after the title is finite; the first that is
// not fails the reading, naming its line and the value.
void refuse_non_finite_values(bool& ok) {
  const int first = Model.instrumental_line > 0 ? Model.instrumental_line : 1;
  for (int k = first; k <= Model.flts_line_count; ++k) {
    Section_Line l;
    if (!section_line(k, l) || text_keyword(l.keyword)) continue;
    std::vector<std::string> words(l.upper.size() / 2 + 2);
    int count = 0;
    su::getword(l.upper, words, count);
    su::init_err_string();
    for (int w = 0; w < count; ++w)
      if (non_finite_number(words[static_cast<std::size_t>(w)])) {
        fail(ok, "ERROR: the value " + words[static_cast<std::size_t>(w)] + " at line " + std::to_string(k) +
                     " is not a finite number: " + without_trailing_blanks(l.upper));
        return;
      }
  }
}

std::string fio_number(double x) { return std::string(tlvr::text::stripped(tlvr::fortran_io::fmt("(G10.3)", x))); }

}  // namespace

bool Check_Pattern_Extent() {
  // What a powder pattern of the model asks of the engine: the rows (h, k)
  // within the largest Q its 2theta range reaches, and how far along them c
  // takes it. A range still to come from the observed pattern is checked
  // when it is known.
  const Stacking_Model& m = Model;
  const bool powder = m.pattern_kind == pattern_powder || m.calc_mode == mode_lma;
  if (!powder || !(m.th2_max > 0.0f)) return true;
  const double lambda = m.lambda2 > 0.0f ? std::min(m.lambda1, m.lambda2) : m.lambda1;
  const double half_angle = std::min(m.th2_max, 180.0f) * 0.5 * 0.017453292519943295;
  const double q_max = 2.0 * std::sin(half_angle) / lambda;
  const double rows = 3.141592653589793 * q_max * q_max * m.cell_a * m.cell_b * std::sin(m.cell_gamma);
  if (rows <= max_reciprocal_rows && m.cell_c * q_max <= max_c_extent) return true;
  bool ok = true;
  fail_in_section(ok,
                  "ERROR: cell and wavelength reach too far in reciprocal space: " +
                      fio_number(rows) + " rows (h,k) and c*Qmax " +
                      fio_number(m.cell_c * q_max) + " up to 2theta " + fio_number(m.th2_max) +
                      " (at most " + fio_number(max_reciprocal_rows) + " and " +
                      fio_number(max_c_extent) + ")",
                  m.structural_line);
  return false;
}

namespace {

// Lines of the file longer than the reader holds, which it does not cut.
std::vector<int> lines_too_long;

// Takes a line of the file at most flts_line_width characters long; a longer
// one is kept cut and noted, unless what stands beyond is blank or the line
// is a comment. A tab is a blank, as in every reader of the suite: it
// separates a keyword from its values and one value from the next.
std::string held_line(std::string line, int number) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  if (line.size() > flts_line_width) {
    const std::string upper = left_adjust(line);
    const bool comment = !upper.empty() && (upper[0] == '!' || upper[0] == '{');
    if (!comment && line.find_first_not_of(' ', flts_line_width) != std::string::npos)
      lines_too_long.push_back(number);
    line.resize(flts_line_width);
  }
  return line;
}

// A line cut at the width the reader holds would be read as another line
// (a sequence of fewer layers, a number without its last digits).
void refuse_lines_too_long(bool& ok) {
  if (lines_too_long.empty()) return;
  Model.input_error = true;
  Model.input_error_message = "ERROR: the line is longer than the " + std::to_string(flts_line_width) +
                              " characters a line may hold (split it) at line " +
                              std::to_string(lines_too_long.front());
  ok = false;
}

bool read_sections() {
  bool ok = true;
  Model.flts_line_count = static_cast<int>(Model.flts_lines.size());
  Find_Flts_Sections();
  Read_Output_Naming();
  last_line_taken = 0;
  Read_Title_Section();
  refuse_lines_too_long(ok);
  if (ok) refuse_non_finite_values(ok);
  if (!ok) {
    console(" => " + Model.input_error_message);
    return false;
  }
  using Reader = void (*)(bool&);
  static constexpr std::array<Reader, 7> readers = {Read_Instrumental_Section, Read_Structural_Section,
                                                    Read_Layer_Section,        Read_Stacking_Section,
                                                    Read_Transitions_Section,  Read_Calculation_Section,
                                                    Read_Experimental_Section};
  for (std::size_t r = 0; r < readers.size(); ++r) {
    if (r == 6 && Model.calc_mode == mode_simulation) break;
    readers[r](ok);
    if (!ok) {
      console(" => " + Model.input_error_message);
      return false;
    }
  }
  // What follows concerns the model as a whole, not a line of it.
  last_line_taken = 0;
  if (!Check_Pattern_Extent()) {
    console(" => " + Model.input_error_message);
    return false;
  }
  const int np = Number_Refinement_Codes(ok);
  if (ok) Name_Refined_Slots(np, ok);
  if (!ok) {
    console(" => " + Model.input_error_message);
    return false;
  }
  if (Model.calc_mode == mode_lma) {
    if (Model.n_refined_slots == 0) console(" => WARNING: No parameters are being refined!");
    Model.fit_controls.npvar = np;
    for (int k = 1; k <= np; ++k) tlvr::at1(Model.fit_vector.pv, k) = tlvr::at1(Model.param_value, k);
    for (int k = 1; k <= Model.n_refined_slots; ++k)
      tlvr::at1(Model.fit_vector.code, tlvr::at1(Model.refined_param_no, k)) = 1;
    Model.fit_vector.np = np;
  }
  return true;
}

}  // namespace

bool Load_Flts_Lines(std::string_view file_name) {
  const std::string name(file_name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  Model.flts_lines.clear();
  lines_too_long.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Model.flts_lines.push_back(held_line(line, static_cast<int>(Model.flts_lines.size()) + 1));
  }
  Model.flts_line_count = static_cast<int>(Model.flts_lines.size());
  Find_Flts_Sections();
  return true;
}

bool Read_Flts_File(std::string_view file_name) {
  last_line_taken = 0;
  Init_Stacking_Model();
  clear_codes();
  const std::string name = without_trailing_blanks(file_name);
  if (!Load_Flts_Lines(name)) {
    const std::string refusal = tlvr::system_helpers::unreadable_input_message(name);
    Model.input_error = true;
    Model.input_error_message = "ERROR :  " + (refusal.empty() ? "The file " + name + " doesn't exist" : refusal);
    return false;
  }
  if (Model.flts_line_count == 0) {
    Model.input_error = true;
    Model.input_error_message = "ERROR :  The file " + name + " contains nothing";
    return false;
  }
  read_error = false;
  read_error_message.clear();
  return read_sections();
}

bool Read_Flts_Lines(const std::vector<std::string>& lines) {
  last_line_taken = 0;
  Init_Stacking_Model();
  clear_codes();
  Model.flts_lines.clear();
  lines_too_long.clear();
  for (const std::string& l : lines)
    Model.flts_lines.push_back(held_line(l, static_cast<int>(Model.flts_lines.size()) + 1));
  read_error = false;
  read_error_message.clear();
  return read_sections();
}

}  // namespace fendral
