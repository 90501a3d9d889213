// The shared helpers of the structure-file readers, the group step among them.
#include <algorithm>  // min, max
#include <array>
#include <charconv>  // to_chars: the shortest text of a value
#include <cmath>     // fabs, isfinite, pow, cos, acos
#include <limits>    // the largest single-precision real
#include <cctype>     // toupper, tolower
#include <cstdio>     // snprintf
#include <optional>
#include <span>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files_internal.h"

#include "tlvr_crystal_metrics.h"            // cell_volume_factor
#include "tlvr_crystallographic_symmetry.h"  // set_spacegroup, get_multip_pos

namespace tlvr::structure_files::detail {

namespace cs = tlvr::crystallographic_symmetry;
namespace su = tlvr::string_utilities;

// The message is kept whole: a refusal cut short would not say why.
void set_error(std::string_view message) {
  raise_error(structure_error, structure_error_message, message, std::string::npos);
}

std::string_view line_at(Structure_Lines lines, int i) {
  if (i < 1 || static_cast<std::size_t>(i) > lines.size()) return {};
  return lines[zero_based(i)];
}

std::string_view adjusted(std::string_view line) {
  const std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return line.substr(b, line.find_last_not_of(" \t") - b + 1);
}

int keyword_line(Structure_Lines lines, int first, int last, std::string_view keyword, std::string* rest) {
  const int stop = std::min<long long>(last, static_cast<long long>(lines.size()));
  for (int i = std::max(first, 1); i <= stop; ++i) {
    const std::string_view s = adjusted(lines[zero_based(i)]);
    if (s.empty() || s.front() == '!') continue;
    const std::string_view word = s.substr(0, s.find_first_of(" \t"));
    if (word.size() != keyword.size() || !string_utilities::starts_with_nocase(word, keyword)) continue;
    if (rest) *rest = std::string(adjusted(s.substr(word.size())));
    return i;
  }
  return 0;
}

int open_for_writing(std::string_view filename) {
  int lun = 0;
  string_utilities::get_logunit(lun);
  const std::string name(text::trimmed(filename));
  if (lun <= 0 || fortran_io::open_unit(lun, name, fortran_io::Open_Mode::write) != 0) {
    set_error(" => The file " + name + " cannot be opened for writing");
    return 0;
  }
  return lun;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number that opens the word ([sign] digits [. digits]
// [e [sign] digits], at least one digit before the exponent); 0 when the
// word opens with none.
std::size_t number_length(std::string_view w) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < w.size() && is_digit(w[i])) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && is_digit(w[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < w.size() && (w[j] == '+' || w[j] == '-')) ++j;
    const std::size_t exponent_start = j;
    while (j < w.size() && is_digit(w[j])) ++j;
    if (j == exponent_start) return 0;  // "1e": an exponent without digits
    i = j;
  }
  return i;
}

// A character CIF does not allow to open a bare value.
bool opens_no_bare_value(char c) {
  return c == '_' || c == '#' || c == '$' || c == '\'' || c == '"' || c == ';' || c == '[' || c == ']';
}

// A quote that, followed by a blank, would end a value between such quotes.
bool quote_ends_inside(std::string_view value, char quote) {
  for (std::size_t i = 0; i + 1 < value.size(); ++i)
    if (value[i] == quote && (value[i + 1] == ' ' || value[i + 1] == '\t')) return true;
  return false;
}

}  // namespace

Number_Reading read_number(std::string_view word, float& value, float& sd) {
  const std::size_t n = number_length(word);
  if (n == 0) return Number_Reading::not_a_number;
  // What follows the number: nothing, or its deviation in parentheses, a
  // number without sign.
  const std::string_view rest = word.substr(n);
  if (!rest.empty()) {
    if (rest.size() < 3 || rest.front() != '(' || rest.back() != ')') return Number_Reading::not_a_number;
    const std::string_view deviation = rest.substr(1, rest.size() - 2);
    if (!is_digit(deviation.front()) && deviation.front() != '.') return Number_Reading::not_a_number;
    if (number_length(deviation) != deviation.size()) return Number_Reading::not_a_number;
  }
  // The reading of the digits is the one of every number of the library;
  // a leading "+" is not part of it.
  const std::string_view text = word.front() == '+' ? word.substr(1) : word;
  std::array<float, 2> v{}, s{};
  int count = 0;
  su::getnum_std(text, v, s, count);
  const bool read = !su::string_error && count == 1;
  su::init_err_string();
  if (!read) return Number_Reading::not_a_number;
  // The value is the real nearest to its digits (the digit-by-digit sum of
  // the free-format reader may lie a rounding away, so that a value written
  // with the digits that give it back would not come back); digits beyond
  // every real are too large, digits below every real (1e-50) read as the
  // free-format reader gives them.
  const std::string_view digits = text.substr(0, n - (word.front() == '+' ? 1 : 0));
  float nearest = 0.0f;
  const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), nearest);
  value = fault == std::errc() && end == digits.data() + digits.size() ? nearest : v[0];
  if (fault == std::errc::result_out_of_range)
    value = std::fabs(v[0]) < 1.0f ? v[0] : std::numeric_limits<float>::infinity();
  sd = s[0];
  return std::isfinite(value) && std::isfinite(sd) ? Number_Reading::read : Number_Reading::too_large;
}

Number_Reading read_number(std::string_view word, double& value) {
  if (word.empty() || number_length(word) != word.size()) return Number_Reading::not_a_number;
  const std::string_view text = word.front() == '+' ? word.substr(1) : word;
  double v = 0.0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (fault == std::errc::result_out_of_range) return Number_Reading::too_large;
  if (fault != std::errc() || end != text.data() + text.size()) return Number_Reading::not_a_number;
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return Number_Reading::too_large;
  value = v;
  return Number_Reading::read;
}

namespace {

// The places of a number's last digit below its unit: the decimals of its
// mantissa less its exponent ("5.431" 3, "2.5e-1" 2, "90" 0, "5e2" -2).
int last_digit_places(std::string_view number) {
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
  }
  return decimals - exponent;
}

}  // namespace

double digits_precision(std::string_view word) {
  const std::size_t n = number_length(word);
  if (n == 0) return 0.0;
  return 0.5 * std::pow(10.0, -last_digit_places(word.substr(0, n)));
}

std::string refused_value(std::string_view word, Number_Reading reading) {
  return "the value '" + su::printable_excerpt(word) + "'" +
         (reading == Number_Reading::too_large ? " is too large a number" : " is not a number");
}

std::string value_with_sd(float value, float sd) {
  constexpr std::size_t width = 30;
  std::string t;
  su::setnum_std(value, sd, t, width);
  // A deviation whose digits do not fit: the value alone.
  if (t.find('*') != std::string::npos) su::setnum_std(value, 0.0f, t, width);
  t = std::string(text::trimmed(t));
  if (t.find('(') != std::string::npos || value == 0.0f || !std::isfinite(value)) return t;
  // Digits that do not give the value back exactly (1/12 written 0.08333,
  // 8.3e-6 written 0.00001, 1.00003517 written 1.00004) are replaced by the
  // shortest text that does.
  float back = 0.0f, ignored = 0.0f;
  if (read_number(text::stripped(t), back, ignored) == Number_Reading::read && back == value) return t;
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return (value < 0.0f ? "" : " ") + std::string(buffer.data(), written.ptr);
}

std::string value_with_sd_kept(float value, float sd) {
  const std::string rounded = value_with_sd(value, sd);
  const std::string_view written = text::stripped(rounded);
  const std::size_t open = written.find('(');
  if (open == std::string_view::npos) return rounded;  // its digits give the value back
  const auto gives_back = [&](std::string_view t) {
    float back = 0.0f, back_sd = 0.0f;
    return read_number(t, back, back_sd) == Number_Reading::read && back == value ? std::optional<float>(back_sd)
                                                                                  : std::nullopt;
  };
  if (const std::optional<float> s = gives_back(written); s && *s == sd) return rounded;
  // More decimals, the deviation in units of the last of them, until both
  // read back; else the first that gives the value back.
  const std::size_t point = written.find('.');
  const int decimals = point == std::string_view::npos || point > open ? 0 : static_cast<int>(open - point - 1);
  std::string first_exact;
  for (int d = decimals; d <= decimals + 12; ++d) {
    const double digits = std::round(static_cast<double>(std::fabs(sd)) * std::pow(10.0, d));
    if (!(digits < 1.0e15)) break;
    std::array<char, 96> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*f(%.0f)", d, static_cast<double>(value), digits);
    const std::optional<float> s = gives_back(buffer.data());
    if (!s) continue;
    const std::string t = (value < 0.0f ? "" : " ") + std::string(buffer.data());
    if (*s == sd) return t;
    if (first_exact.empty()) first_exact = t;
  }
  return first_exact.empty() ? rounded : first_exact;
}

std::string real_field(float value, int width, int decimals) {
  const std::string t =
      fortran_io::fmt("(f" + std::to_string(width) + "." + std::to_string(decimals) + ")", value);
  float back = 0.0f, sd = 0.0f;
  if (t.find('*') == std::string::npos && read_number(text::stripped(t), back, sd) == Number_Reading::read &&
      back == value)
    return t;
  const std::string digits(text::stripped(value_with_sd(value, 0.0f)));
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  return digits.size() < w ? std::string(w - digits.size(), ' ') + digits : ' ' + digits;
}

std::string cif_value(std::string_view value) {
  const bool blank_inside = value.find_first_of(" \t") != std::string_view::npos;
  const bool reserved = text::starts_with_nocase(value, "data_") || text::starts_with_nocase(value, "save_") ||
                        text::equal_nocase(value, "loop_") || text::equal_nocase(value, "stop_") ||
                        text::equal_nocase(value, "global_");
  if (!value.empty() && !blank_inside && !opens_no_bare_value(value.front()) && !reserved && value != "?" &&
      value != ".")
    return std::string(value);
  if (value.find_first_of("\n\r") != std::string_view::npos) return {};
  if (!quote_ends_inside(value, '\'') && !value.ends_with('\'')) return "'" + std::string(value) + "'";
  if (!quote_ends_inside(value, '"') && !value.ends_with('"')) return '"' + std::string(value) + '"';
  return {};
}

std::array<std::string, 2> cif_text_field(std::string_view value) { return {";" + std::string(value), ";"}; }

void add_note(std::string note) { structure_notes.push_back(std::move(note)); }

}  // namespace tlvr::structure_files::detail

std::string tlvr::structure_files::structure_notes_text() {
  std::string text;
  for (const std::string& note : structure_notes) text += (text.empty() ? "" : "\n") + note;
  return text;
}

namespace tlvr::structure_files::detail {

void reset_group(Group_Symmetry_Type& group) { crystallographic_symmetry::detail::clear_group(group); }

namespace {

// The line holds the operator text whole: not as the end of a longer one
// ("x,y,z+1/3" in "-x,y,z+1/3") nor as its beginning.
bool holds_operator_text(std::string_view line, std::string_view upper_text) {
  const auto continues = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '/' || c == '.' || c == ',' ||
           c == '*';
  };
  const std::string upper = su::u_case(line);
  for (std::size_t at = upper.find(upper_text); at != std::string::npos; at = upper.find(upper_text, at + 1)) {
    const std::size_t end = at + upper_text.size();
    if ((at == 0 || !continues(upper[at - 1])) && (end == upper.size() || !continues(upper[end]))) return true;
  }
  return false;
}

// Operator k of ops as "operator 'X, Y+Y, Z' in line 5: ", naming its line:
// the one op_lines gives (none for 0), or without them the first of the
// lines that holds its text whole.
std::string operator_and_line(std::span<const std::string> ops, std::size_t k, Structure_Lines lines,
                              std::span<const int> op_lines) {
  const std::string text(text::trimmed(ops[k]));
  std::string where;
  if (!op_lines.empty()) {
    if (k < op_lines.size() && op_lines[k] > 0) where = " in line " + std::to_string(op_lines[k]);
  } else {
    for (std::size_t i = 0; i < lines.size() && !text.empty(); ++i)
      if (holds_operator_text(lines[i], su::u_case(text))) {
        where = " in line " + std::to_string(i + 1);
        break;
      }
  }
  return "operator '" + su::printable_excerpt(text) + "'" + where + ": ";
}

// The first operator text that is no crystallographic operator, else the
// one the reason names (a translation no cell holds, say), as
// operator_and_line gives it; "" when neither. It comes before the reason.
std::string refused_operator(std::span<const std::string> ops, Structure_Lines lines, std::string_view reason,
                             std::span<const int> op_lines) {
  const bool error = cs::symm_error;
  const std::string message = cs::symm_error_text;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    bool ok = false;
    cs::check_generator(ops[k], ok);
    cs::symm_error = error;
    cs::symm_error_text = message;
    if (!ok) return operator_and_line(ops, k, lines, op_lines);
  }
  // The longest text the reason holds: "x,y,z" is part of "-x,y,z".
  const std::string upper_reason = su::u_case(reason);
  std::optional<std::size_t> named;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const std::string_view text = text::stripped(ops[k]);
    if ((!named || text.size() > text::stripped(ops[*named]).size()) && !text.empty() &&
        upper_reason.find(su::u_case(text)) != std::string::npos)
      named = k;
  }
  return named ? operator_and_line(ops, *named, lines, op_lines) : std::string();
}

}  // namespace

bool try_group(std::string_view symbol, Group_Symmetry_Type& group, std::span<const std::string> ops,
               std::string_view mode, std::string& reason, Structure_Lines lines, std::span<const int> op_lines) {
  reset_group(group);
  if (ops.empty())
    cs::set_spacegroup(symbol, group, {}, std::nullopt, mode);
  else
    cs::set_spacegroup(" ", group, ops, static_cast<int>(ops.size()), mode);
  if (!cs::symm_error && group.Multiplicity > 0 && !group.SymOp.empty()) return true;
  reason = cs::symm_error ? std::string(text::trimmed(cs::symm_error_text)) : std::string("the group has no operators");
  reason = refused_operator(ops, lines, reason, op_lines) + reason;
  reset_group(group);
  return false;
}

bool build_group(std::string_view symbol, Group_Symmetry_Type& group, std::span<const std::string> ops,
                 std::string_view mode, std::string_view context, Structure_Lines lines,
                 std::span<const int> op_lines) {
  std::string reason;
  if (try_group(symbol, group, ops, mode, reason, lines, op_lines)) return true;
  set_error(std::string(context) + " -> " + reason);
  return false;
}

bool try_listed_group(std::span<const std::string> ops, Group_Symmetry_Type& group, std::string& reason,
                      Structure_Lines lines, const Group_Symmetry_Type* named, bool lattice_copies,
                      std::span<const int> op_lines) {
  reset_group(group);
  cs::Listed_Group_Completion completion;
  cs::set_spacegroup_from_list(ops, group, completion, named, lattice_copies);
  if (!cs::symm_error && group.Multiplicity > 0 && !group.SymOp.empty()) {
    if (!completion.added.empty()) {
      std::string added;
      for (const std::string& op : completion.added) added += (added.empty() ? "" : "; ") + op;
      add_note("The symmetry operators given hold " + std::to_string(completion.held) + " of the " +
               std::to_string(group.Multiplicity) + " operators of their group, which is completed with " + added);
    }
    return true;
  }
  if (completion.refused_operator > 0) {
    reason = operator_and_line(ops, static_cast<std::size_t>(completion.refused_operator - 1), lines, op_lines) +
             completion.refusal;
  } else {
    reason = cs::symm_error ? std::string(text::trimmed(cs::symm_error_text)) : std::string("the group has no operators");
    reason = refused_operator(ops, lines, reason, op_lines) + reason;
  }
  reset_group(group);
  return false;
}

bool build_listed_group(std::span<const std::string> ops, Group_Symmetry_Type& group, std::string_view context,
                        Structure_Lines lines, bool lattice_copies, std::span<const int> op_lines) {
  std::string reason;
  if (try_listed_group(ops, group, reason, lines, nullptr, lattice_copies, op_lines)) return true;
  set_error(std::string(context) + " -> " + reason);
  return false;
}

bool holds_operators(const Group_Symmetry_Type& group, const Group_Symmetry_Type& part) {
  const auto m = static_cast<std::size_t>(std::max(group.Multiplicity, 0));
  const auto n = static_cast<std::size_t>(std::max(part.Multiplicity, 0));
  if (m == 0 || n == 0 || group.SymOp.size() < m || part.SymOp.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    bool found = false;
    for (std::size_t j = 0; j < m && !found; ++j) found = cs::equiv_symop(part.SymOp[i], group.SymOp[j], "P");
    if (!found) return false;
  }
  return true;
}

namespace {

// The six independent components of a metric, G11 G22 G33 G12 G13 G23.
using Metric6 = std::array<double, 6>;
constexpr std::array<std::array<int, 2>, 6> metric_index = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
// The metric component each cell value sets: a, b, c the diagonal, alpha
// G23, beta G13, gamma G12.
constexpr std::array<std::size_t, 6> component_of_value = {0, 1, 2, 5, 4, 3};
constexpr double rad = 3.14159265358979323846 / 180.0;

Metric6 metric_of(const std::array<double, 6>& p) {
  return {p[0] * p[0], p[1] * p[1], p[2] * p[2], p[0] * p[1] * std::cos(p[5] * rad),
          p[0] * p[2] * std::cos(p[4] * rad), p[1] * p[2] * std::cos(p[3] * rad)};
}

std::array<double, 6> parameters_of(const Metric6& g) {
  const double a = std::sqrt(std::max(g[0], 0.0)), b = std::sqrt(std::max(g[1], 0.0)),
               c = std::sqrt(std::max(g[2], 0.0));
  const auto angle = [&](double gij, double x, double y) {
    return x > 0.0 && y > 0.0 ? std::acos(std::clamp(gij / (x * y), -1.0, 1.0)) / rad : 90.0;
  };
  return {a, b, c, angle(g[5], b, c), angle(g[4], a, c), angle(g[3], a, b)};
}

// R^T G R of a metric.
Metric6 transformed(const Metric6& g, const cs::Mat3<int>& r) {
  std::array<std::array<double, 3>, 3> m{};
  for (std::size_t k = 0; k < 6; ++k) {
    const auto [i, j] = metric_index[k];
    m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = m[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = g[k];
  }
  Metric6 out{};
  for (std::size_t k = 0; k < 6; ++k) {
    const auto [i, j] = metric_index[k];
    double sum = 0.0;
    for (std::size_t p = 0; p < 3; ++p)
      for (std::size_t q = 0; q < 3; ++q)
        sum += r[p][static_cast<std::size_t>(i)] * m[p][q] * r[q][static_cast<std::size_t>(j)];
    out[k] = sum;
  }
  return out;
}

// Removes from v its parts along the orthonormal vectors; false when
// nothing is left of it, else v is made of unit length.
template <std::size_t N>
bool orthonormalised(std::array<double, N>& v, const std::vector<std::array<double, N>>& basis) {
  for (const auto& b : basis) {
    double dot = 0.0;
    for (std::size_t k = 0; k < N; ++k) dot += v[k] * b[k];
    for (std::size_t k = 0; k < N; ++k) v[k] -= dot * b[k];
  }
  double norm = 0.0;
  for (double x : v) norm += x * x;
  norm = std::sqrt(norm);
  if (norm < 1.0e-9) return false;
  for (double& x : v) x /= norm;
  return true;
}

// An orthonormal basis of the metrics the group's rotations leave
// unchanged: the averaging over the rotations projects onto them, so its
// columns span them.
std::vector<Metric6> invariant_basis(const Group_Symmetry_Type& group, std::size_t nops) {
  std::vector<Metric6> basis;
  for (std::size_t j = 0; j < 6; ++j) {
    // A unit metric vector stands for a symmetric matrix: an off-diagonal
    // component is held once and counted twice.
    Metric6 unit{};
    unit[j] = 1.0;
    Metric6 column{};
    for (std::size_t o = 0; o < nops; ++o) {
      const Metric6 t = transformed(unit, group.SymOp[o].Rotation);
      for (std::size_t k = 0; k < 6; ++k) column[k] += t[k];
    }
    for (double& v : column) v /= static_cast<double>(nops);
    if (orthonormalised(column, basis)) basis.push_back(column);
  }
  return basis;
}

// The invariant metric nearest to g in the weighted least squares of
// (invariant - g)_k, weight[k] each: (B^T W B) c = B^T W g, solved by
// elimination with partial pivoting. Nothing for a singular system.
std::optional<Metric6> invariant_fit(const std::vector<Metric6>& basis, const Metric6& g, const Metric6& weight) {
  const std::size_t n = basis.size();
  std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c)
      for (std::size_t k = 0; k < 6; ++k) m[r][c] += basis[r][k] * weight[k] * basis[c][k];
    for (std::size_t k = 0; k < 6; ++k) m[r][n] += basis[r][k] * weight[k] * g[k];
  }
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    std::swap(m[col], m[pivot]);
    if (std::fabs(m[col][col]) < 1.0e-300) return std::nullopt;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (std::size_t c = col; c <= n; ++c) m[r][c] -= f * m[col][c];
    }
  }
  Metric6 invariant{};
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t k = 0; k < 6; ++k) invariant[k] += m[r][n] / m[r][r] * basis[r][k];
  return invariant;
}

// The invariant metric whose largest change of a component, in units of
// that component's tolerance, is least (the Chebyshev fit), by Lawson's
// reweighting of least squares: a weight grows with the change its
// component still has to make.
std::optional<Metric6> invariant_minimax_fit(const std::vector<Metric6>& basis, const Metric6& g,
                                             const Metric6& tolerance) {
  Metric6 u{};
  u.fill(1.0 / 6.0);
  std::optional<Metric6> fit;
  double best = std::numeric_limits<double>::infinity();
  std::optional<Metric6> best_fit;
  for (int iteration = 0; iteration < 500; ++iteration) {
    Metric6 weight{};
    for (std::size_t k = 0; k < 6; ++k) weight[k] = u[k] / (tolerance[k] * tolerance[k]);
    fit = invariant_fit(basis, g, weight);
    if (!fit) return best_fit;
    Metric6 r{};
    double worst = 0.0, sum = 0.0;
    for (std::size_t k = 0; k < 6; ++k) {
      r[k] = std::fabs((*fit)[k] - g[k]) / tolerance[k];
      worst = std::max(worst, r[k]);
    }
    if (worst < best) {
      best = worst;
      best_fit = fit;
    }
    for (std::size_t k = 0; k < 6; ++k) sum += u[k] * r[k];
    if (!(sum > 0.0)) break;  // every component unchanged: g is invariant
    double largest = 0.0;
    for (std::size_t k = 0; k < 6; ++k) {
      u[k] = u[k] * r[k] / sum;
      largest = std::max(largest, u[k]);
    }
    // A weight that reached 0 could not grow again.
    for (double& w : u) w = std::max(w, 1.0e-12 * largest);
  }
  return best_fit;
}

// The worst value of the cell against the wanted one, in units of its
// allowance: its index and how far it lies (beyond 1 when outside).
std::pair<std::optional<std::size_t>, double> worst_value(const Given_Cell& cell, const std::array<double, 6>& p,
                                                          const std::array<double, 6>& wanted,
                                                          const std::array<double, 6>& allowance) {
  std::optional<std::size_t> index;
  double worst = 1.0;
  for (std::size_t k = 0; k < 6; ++k) {
    if (!cell.given[k]) continue;
    const double off_by = std::fabs(wanted[k] - p[k]) / (allowance[k] * (1.0 + 1.0e-6));
    if (off_by > worst) {
      worst = off_by;
      index = k;
    }
  }
  return {index, worst};
}

// A value the lattice fixes is exact ("120", not 119.99999).
float lattice_value(double v) { return static_cast<float>(std::fabs(v - std::round(v)) < 1.0e-6 ? std::round(v) : v); }

std::string shown_value(double v) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.7g", v);
  return std::string(buffer.data());
}

// The group's symbol as a message names it; empty for a group built from
// operators that no symbol names ("Unknown").
std::string group_name(const Group_Symmetry_Type& group) {
  std::string symbol(text::trimmed(group.HM_Symbol));
  if (text::starts_with_nocase(symbol, "Unknown")) symbol.clear();
  return symbol;
}

}  // namespace

std::optional<Cell_Refusal> cell_against_group(Given_Cell& cell, const Group_Symmetry_Type& group,
                                               std::span<const std::string_view> names) {
  const auto nops = std::min<std::size_t>(static_cast<std::size_t>(std::max(group.Multiplicity, 0)), group.SymOp.size());
  if (nops == 0) return std::nullopt;
  std::array<double, 6> p{};
  for (std::size_t k = 0; k < 6; ++k) p[k] = cell.given[k] ? static_cast<double>(cell.values[k]) : 90.0;
  const Metric6 g = metric_of(p);
  // Angles that enclose no volume make no cell at all: that is said by
  // whoever builds the cell, by the same volume factor, not here.
  const crystal_metrics::Vec3<float> angles{static_cast<float>(p[3]), static_cast<float>(p[4]),
                                            static_cast<float>(p[5])};
  if (!(crystal_metrics::cell_volume_factor(angles) > crystal_metrics::smallest_volume_factor) || p[0] <= 0.0 ||
      p[1] <= 0.0 || p[2] <= 0.0)
    return std::nullopt;
  const std::vector<Metric6> basis = invariant_basis(group, nops);

  // How far each value may lie from the group's: the precision of its
  // digits, with its standard deviation a few times over, and the rounding
  // of single precision; 0 for a value not given.
  std::array<double, 6> digits_allow{}, allowance{};
  for (std::size_t k = 0; k < 6; ++k) {
    if (!cell.given[k]) continue;
    digits_allow[k] = cell.precision[k] + 4.0e-7 * std::fabs(p[k]);
    allowance[k] = digits_allow[k] + sd_allowance * std::fabs(cell.sd[k]);
  }
  // How far each metric component may move, the allowances carried over
  // (first order); an angle not given moves freely.
  const auto metric_tolerance = [&](const std::array<double, 6>& allow) {
    Metric6 tolerance{};
    for (std::size_t k = 0; k < 3; ++k) tolerance[k] = 2.0 * p[k] * allow[k];
    constexpr std::array<std::array<std::size_t, 3>, 3> off = {{{0, 1, 5}, {0, 2, 4}, {1, 2, 3}}};  // i j angle
    for (std::size_t k = 0; k < 3; ++k) {
      const auto [i, j, angle] = off[k];
      const double cosine = std::cos(p[angle] * rad), sine = std::sin(p[angle] * rad);
      tolerance[3 + k] = std::fabs(p[j] * cosine) * allow[i] + std::fabs(p[i] * cosine) * allow[j] +
                         (cell.given[angle] ? p[i] * p[j] * sine * allow[angle] * rad : 1.0e9 * p[i] * p[j]);
    }
    const double scale = std::max({g[0], g[1], g[2]});
    for (double& t : tolerance) t = std::max(t, 1.0e-12 * scale);
    return tolerance;
  };
  const Metric6 tolerance = metric_tolerance(allowance);
  Metric6 weight{};
  for (std::size_t k = 0; k < 6; ++k) weight[k] = 1.0 / tolerance[k];

  // The weighted least change says which value stands out when the cell
  // is refused; the cell is taken when it, or the fit of the least largest
  // change, lies within every allowance (4.0500, 4.0501, 4.0500 are one
  // cubic edge of 4.05005).
  const std::optional<Metric6> least = invariant_fit(basis, g, weight);
  if (!least) return std::nullopt;
  std::array<double, 6> wanted = parameters_of(*least);
  const auto [refused, off_by] = worst_value(cell, p, wanted, allowance);
  if (refused) {
    const std::optional<Metric6> minimax = invariant_minimax_fit(basis, g, tolerance);
    const std::array<double, 6> closest = minimax ? parameters_of(*minimax) : wanted;
    if (!minimax || worst_value(cell, p, closest, allowance).first) return Cell_Refusal{*refused, wanted[*refused]};
    wanted = closest;
  }

  // A value taken only within its standard deviations is the group's:
  // the whole cell then is, and the notes say so. The values that already
  // lie within their digits of that cell are kept as written when a cell of
  // the group holds them so and every other value within its allowance (a
  // hexagonal gamma of 120.003(1) is 120 with a = b kept as given).
  const bool by_deviations = worst_value(cell, p, wanted, digits_allow).first.has_value();
  std::array<bool, 6> kept{};
  if (by_deviations) {
    std::array<double, 6> pinned = allowance;
    bool any = false;
    for (std::size_t k = 0; k < 6; ++k) {
      kept[k] = cell.given[k] && std::fabs(wanted[k] - p[k]) <= digits_allow[k];
      if (kept[k]) pinned[k] = 4.0e-7 * std::fabs(p[k]);
      any = any || kept[k];
    }
    const std::optional<Metric6> held = any ? invariant_minimax_fit(basis, g, metric_tolerance(pinned)) : std::nullopt;
    const std::array<double, 6> holding = held ? parameters_of(*held) : wanted;
    if (held && !worst_value(cell, p, holding, allowance).first && !worst_value(cell, p, holding, pinned).first)
      wanted = holding;
    else
      kept = {};
  }
  std::string changes;
  for (std::size_t k = 0; k < 6; ++k) {
    if (cell.given[k] && (!by_deviations || kept[k])) continue;
    const float v = k < 3 ? static_cast<float>(wanted[k]) : lattice_value(wanted[k]);
    if (cell.given[k] && v != cell.values[k] && k < names.size())
      changes += std::string(changes.empty() ? "" : ", ") + std::string(names[k]) + " " +
                 shown_value(cell.values[k]) + " as " + shown_value(v);
    cell.values[k] = v;
  }
  if (!changes.empty()) {
    const std::string symbol = group_name(group);
    add_note("The cell is taken as its group" + (symbol.empty() ? std::string() : " " + symbol) +
             " gives it, the values given lying within " + std::to_string(static_cast<int>(sd_allowance)) +
             " standard deviations of it: " + changes);
  }
  return std::nullopt;
}

bool group_fixes_angle(const Group_Symmetry_Type& group, std::size_t angle, const std::array<bool, 6>& given) {
  const auto nops = std::min<std::size_t>(static_cast<std::size_t>(std::max(group.Multiplicity, 0)), group.SymOp.size());
  if (nops == 0 || angle < 3 || angle > 5) return false;
  const std::vector<Metric6> basis = invariant_basis(group, nops);
  // The component of every invariant metric as a row of coefficients over
  // the basis: the angle is fixed when its row is a combination of the
  // rows of the values given.
  const auto row_of = [&](std::size_t component) {
    std::array<double, 6> row{};
    for (std::size_t r = 0; r < basis.size(); ++r) row[r] = basis[r][component];
    return row;
  };
  std::vector<std::array<double, 6>> given_rows;
  for (std::size_t k = 0; k < 6; ++k) {
    if (!given[k] || k == angle) continue;
    std::array<double, 6> row = row_of(component_of_value[k]);
    if (orthonormalised(row, given_rows)) given_rows.push_back(row);
  }
  std::array<double, 6> row = row_of(component_of_value[angle]);
  return !orthonormalised(row, given_rows);
}

std::string cell_refusal_text(const Given_Cell& cell, const Cell_Refusal& refusal, std::string_view name,
                              const Group_Symmetry_Type& group) {
  const std::size_t k = refusal.index;
  const std::string symbol = group_name(group);
  const double sd = std::fabs(cell.sd[k]);
  return std::string(name) + " " + shown_value(cell.values[k]) + " is no value of the group" +
         (symbol.empty() ? std::string() : " " + symbol) + ", whose cell needs " + shown_value(refusal.wanted) +
         (sd > 0.0 ? " (the digits and " + std::to_string(static_cast<int>(sd_allowance)) +
                         " standard deviations given allow " + shown_value(cell.precision[k] + sd_allowance * sd) + ")"
                   : " (the digits given allow " + shown_value(cell.precision[k]) + ")");
}

double coordinate_allowance(std::string_view word, double sd) {
  const std::string_view number = word.substr(0, word.find('('));
  const std::size_t point = number.find('.');
  const bool decimals = point != std::string_view::npos && point + 1 < number.size() &&
                        std::isdigit(static_cast<unsigned char>(number[point + 1]));
  const bool exact = !decimals && number.find_first_of("eE") == std::string_view::npos;
  return std::max(exact ? 0.0 : digits_precision(word), std::fabs(sd));
}

int coordinate_decimals(std::string_view word) {
  return std::clamp(last_digit_places(word.substr(0, number_length(word))), 0, 60);
}

std::string coordinate_beyond_cells(std::string_view name, float value, std::string_view word) {
  if (std::fabs(value) <= cs::max_site_coordinate) return {};
  return "the " + std::string(name) + " value '" + su::printable_excerpt(word) + "' lies more than " +
         std::to_string(static_cast<int>(cs::max_site_coordinate)) +
         " cells from the origin, where no fractional coordinate of an atom lies";
}

}  // namespace tlvr::structure_files::detail

namespace tlvr::structure_files {

using detail::coordinate_allowance;
using detail::read_number;
using detail::Number_Reading;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// The coordinate to `decimals` places, with its deviation in units of the
// last of them (at least one) when it has one.
std::string decimals_text(float value, float sd, int decimals) {
  std::array<char, 128> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, static_cast<double>(value));
  std::string t(buffer.data());
  if (sd > 0.0f) {
    const double units = std::max(1.0, std::round(static_cast<double>(sd) * std::pow(10.0, decimals)));
    std::snprintf(buffer.data(), buffer.size(), "(%.0f)", units);
    t += buffer.data();
  }
  return t;
}

// The places after the point of a number's text (its deviation aside).
int places_of(std::string_view t) {
  const std::string_view number = t.substr(0, t.find('('));
  const std::size_t point = number.find('.');
  if (point == std::string_view::npos || number.find_first_of("eE") != std::string_view::npos) return -1;
  return static_cast<int>(number.size() - point - 1);
}

// The text a writer gives a coordinate it holds without digits of its own:
// with its deviation, the digits of value_with_sd_kept; without, `least`
// decimals when they give the value back, else the shortest text that does.
std::string own_text(float value, float sd, int least, bool with_sd) {
  if (with_sd) return std::string(text::stripped(detail::value_with_sd_kept(value, sd)));
  const std::string t = decimals_text(value, 0.0f, least);
  double back = 0.0;
  if (read_number(t, back) == Number_Reading::read && static_cast<float>(back) == value) return t;
  std::array<char, 48> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), written.ptr);
}

// How far a coordinate held may lie from its value, as the digits it was
// read with say: 0 for a whole number, for one no file gave, and for one
// those digits no longer give (placed on a site, or set since it was read),
// which stands where its value is.
double held_allowance(const Structure_Atom_Type& atom, std::size_t k) {
  const int d = atom.x_decimals[k];
  if (d <= 0) return 0.0;
  double back = 0.0;
  if (read_number(decimals_text(atom.x[k], 0.0f, d), back) != Number_Reading::read ||
      static_cast<float>(back) != atom.x[k])
    return 0.0;
  return std::max(0.5 * std::pow(10.0, -d), static_cast<double>(std::fabs(atom.x_std[k])));
}

}  // namespace

std::array<std::string, 3> coordinate_texts(const Structure_Atom_Type& atom, const Group_Symmetry_Type* group,
                                            int least, bool with_sd) {
  std::array<std::string, 3> texts;
  std::array<int, 3> decimals{};
  for (std::size_t k = 0; k < 3; ++k) {
    const float sd = with_sd ? atom.x_std[k] : 0.0f;
    texts[k] = own_text(atom.x[k], sd, least, with_sd);
    const int own = places_of(texts[k]);
    decimals[k] = std::max(own, atom.x_decimals[k]);
    if (own >= 0 && decimals[k] > own) texts[k] = decimals_text(atom.x[k], sd, decimals[k]);
  }
  if (!group || group->Multiplicity < 1) return texts;
  for (float x : atom.x)
    if (!(std::fabs(x) <= cs::max_site_coordinate)) return texts;
  // Where the atom stands: the site of its coordinates as held.
  const cs::Site_Within stands =
      cs::site_within(atom.x, *group, {held_allowance(atom, 0), held_allowance(atom, 1), held_allowance(atom, 2)});
  constexpr int most_decimals = 12;
  for (;;) {
    cs::Vec3<float> back{};
    std::array<double, 3> allowance{};
    bool readable = true;
    for (std::size_t k = 0; k < 3; ++k) {
      float sd = 0.0f;
      readable = readable && read_number(texts[k], back[k], sd) == Number_Reading::read;
      allowance[k] = coordinate_allowance(texts[k], sd);
    }
    if (!readable) return texts;
    const cs::Site_Within read = cs::site_within(back, *group, {allowance[0], allowance[1], allowance[2]});
    bool same = read.multiplicity == stands.multiplicity;
    for (std::size_t k = 0; k < 3 && same; ++k)
      same = std::fabs(static_cast<double>(read.position[k]) - stands.position[k]) <=
             allowance[k] + 2.0 * std::numeric_limits<float>::epsilon() * std::max(1.0f, std::fabs(atom.x[k]));
    if (same) return texts;
    // One more decimal in every coordinate: the site couples them.
    bool more = false;
    for (std::size_t k = 0; k < 3; ++k) {
      if (decimals[k] < 0 || decimals[k] >= most_decimals) continue;
      ++decimals[k];
      texts[k] = decimals_text(atom.x[k], with_sd ? atom.x_std[k] : 0.0f, decimals[k]);
      more = true;
    }
    if (!more) return texts;
  }
}

}  // namespace tlvr::structure_files

namespace tlvr::structure_files::detail {

namespace {

std::string triplet(const std::array<float, 3>& v) {
  return shown_value(v[0]) + " " + shown_value(v[1]) + " " + shown_value(v[2]);
}

// An allowance as the notes write it, in fixed notation with the seven
// significant digits a deviation read in single precision holds and no
// trailing zeros (0.0005, 0.000005, 0.00015, 0.002).
std::string allowance_text(double a) {
  std::array<char, 64> buffer{};
  const int decimals = a > 0.0 ? std::clamp(6 - static_cast<int>(std::floor(std::log10(a))), 1, 30) : 1;
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, a);
  std::string t(buffer.data());
  while (t.size() > 1 && t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

}  // namespace

int place_on_site(Structure_Atom_Type& atom, const Group_Symmetry_Type& group, const std::array<double, 3>& allowance) {
  if (group.Multiplicity < 1) return 1;
  const cs::Site_Within site = cs::site_within(atom.x, group, {allowance[0], allowance[1], allowance[2]});
  const bool one = allowance[0] == allowance[1] && allowance[1] == allowance[2];
  const std::string allowed = one ? allowance_text(allowance[0])
                                  : allowance_text(allowance[0]) + ", " + allowance_text(allowance[1]) + ", " +
                                        allowance_text(allowance[2]);
  // Digits finer than single precision holds: the site is decided at the
  // precision the coordinates are held in, and said.
  const std::string held = site.held_precision_decides
                               ? ", finer than single precision holds them: the site is decided at the precision "
                                 "they are held in"
                               : "";
  if (site.position != atom.x) {
    add_note("Atom " + su::printable_excerpt(atom.label) + " at " + triplet(atom.x) +
             " lies within the precision of its coordinates (" + allowed + held +
             ") of a special position of its group: it is placed there, at " + triplet(site.position));
    atom.x = site.position;
  } else if (site.held_precision_decides) {
    add_note("Atom " + su::printable_excerpt(atom.label) + " at " + triplet(atom.x) + " is given to more digits (" +
             allowed + ") than single precision holds: its site is decided at the precision its coordinates are " +
             "held in, where it lies " +
             (site.multiplicity < group.Multiplicity
                  ? "on a special position of its group, of multiplicity " + std::to_string(site.multiplicity)
                  : std::string("off every special position of its group")));
  }
  return std::max(1, site.multiplicity);
}

int place_on_site(Structure_Atom_Type& atom, const Group_Symmetry_Type& group) {
  if (group.Multiplicity < 1) return 1;
  const std::array<float, 3> site = cs::get_site_position(atom.x, group);
  if (site != atom.x) {
    add_note("Atom " + su::printable_excerpt(atom.label) + " at " + triplet(atom.x) + " lies within " +
             shown_value(cs::site_tolerance) + " of a special position of its group: it is placed there, at " +
             triplet(site));
    atom.x = site;
  }
  return std::max(1, cs::get_multip_pos(atom.x, group));
}

std::string chemical_symbol_of(std::string_view word) {
  std::string symbol;
  if (word.empty()) return symbol;
  symbol += static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])))
    symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return symbol;
}

// The charge written in a symbol word: the sign with the digit next to it,
// or 1 when no digit is written (Fe3+, Fe+3 and O2- give 3, 3 and -2; Na+
// gives 1).
float charge_of_symbol(std::string_view w) {
  std::size_t s = w.find('+');
  float sign = 1.0f;
  if (s == std::string_view::npos) {
    s = w.find('-');
    sign = -1.0f;
  }
  if (s == std::string_view::npos || s == 0) return 0.0f;
  auto digit = [&](std::size_t k) { return k < w.size() && std::isdigit(static_cast<unsigned char>(w[k])); };
  if (digit(s - 1)) return sign * static_cast<float>(w[s - 1] - '0');
  if (digit(s + 1)) return sign * static_cast<float>(w[s + 1] - '0');
  return sign;
}

}  // namespace tlvr::structure_files::detail

namespace tlvr::structure_files {

float ion_charge_of_symbol(std::string_view symbol) { return detail::charge_of_symbol(symbol); }

}  // namespace tlvr::structure_files
