// Fractions, axis-code combinations and setting transformations of the
// string utilities.
#include "tlvr_string_utilities.h"

#include <algorithm>  // clamp, copy, remove
#include <array>
#include <bit>        // bit_cast
#include <cstdint>
#include <cmath>      // fabs, isfinite, llround
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_fixed_text.h"        // trimmed, pad_to
#include "tlvr_fortran_io.h"        // fmt: I and F edit descriptors; read_list
#include "tlvr_math_general.h"      // zbelongn, negligibler
#include "tlvr_one_based.h"
#include "tlvr_string_utilities_internal.h"

namespace tlvr::string_utilities {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
using detail::set_string_error;
using text::trimmed;

namespace {

constexpr std::string_view msg_illegal_symbol = " The provided symbol is illegal: ";

// The field widths of one family of fraction texts.
struct Fraction_Rules {
  int max_numerator;
  int max_denominator;
  const char* positive_integer;  // after a "+"
  const char* other_integer;
  std::size_t positive_integer_width;  // the widths of those two I fields
  std::size_t other_integer_width;
  bool decimal_zero_is_positive;
  const char* positive_decimal;  // after a "+"
  const char* other_decimal;
  std::size_t slot_width;        // of a component of frac_trans_*
};

constexpr Fraction_Rules one_digit{9, 9, "(I2)", "(I3)", 2, 3, true, "(F7.3)", "(F8.4)", 8};
constexpr Fraction_Rules two_digit{24, 24, "(I3)", "(I4)", 3, 4, false, "(F9.4)", "(F10.4)", 10};

std::string without_blanks(std::string_view s) {
  std::string r(s);
  r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
  return r;
}

// The fraction n/d (1 <= n, 2 <= d, within the rules' maxima) nearest the
// magnitude within epsg, the smallest numerator first and then the smallest
// denominator; {0, 0} when there is none. While epsg < 1/48 each denominator
// has at most one such numerator, the nearest integer to magnitude*d, so one
// pass over the denominators finds the same fraction as the search over every
// pair; a wider epsg searches every pair in that order.
std::pair<int, int> smallest_fraction(float magnitude, const Fraction_Rules& rules) {
  const auto matches = [magnitude](int n, int d) {
    return mg::negligibler(static_cast<float>(n) / static_cast<float>(d) - magnitude);
  };
  if (!(mg::epsg < 1.0f / 48.0f) || !(magnitude < static_cast<float>(rules.max_numerator) + 1.0f)) {
    for (int n = 1; n <= rules.max_numerator; ++n)
      for (int d = 2; d <= rules.max_denominator; ++d)
        if (matches(n, d)) return {n, d};
    return {0, 0};
  }
  // Below 1/1176 the numerators of the matches grow with their denominators
  // (each match is at least 1/24 - epsg), so the first match is the one.
  const bool first_is_smallest = mg::epsg < 1.0f / 1176.0f;
  std::pair<int, int> best{0, 0};
  for (int d = 2; d <= rules.max_denominator; ++d) {
    // magnitude*d is positive: adding one half and truncating rounds it.
    const int n = static_cast<int>(magnitude * static_cast<float>(d) + 0.5f);
    if (n < 1 || n > rules.max_numerator || !matches(n, d)) continue;
    if (first_is_smallest) return {n, d};
    if (best.first == 0 || n < best.first) best = {n, d};
  }
  return best;
}

// The number text of the rules, blanks removed, "+" kept; may_keep is
// false when the text came through the field writer.
std::string written_fraction_text(float v, const Fraction_Rules& rules, bool& may_keep) {
  may_keep = true;
  if (mg::zbelongn(v)) {
    // Beyond the widest field every integer is asterisks; the clamp keeps the
    // rounding defined.
    const long long n = std::llround(std::clamp(v, -1.0e15f, 1.0e15f));
    // An integer that fits its field is its digits; only one that does not
    // goes to the field writer for its asterisks.
    std::string digits = std::to_string(n);
    if (v > 0.0f) {
      if (digits.size() <= rules.positive_integer_width) return digits.insert(0, 1, '+');
      may_keep = false;
      return without_blanks(fio::fmt(rules.positive_integer, n)).insert(0, 1, '+');
    }
    if (digits.size() <= rules.other_integer_width) return digits;
    may_keep = false;
    return without_blanks(fio::fmt(rules.other_integer, n));
  }
  if (const auto [n, d] = smallest_fraction(std::fabs(v), rules); n > 0) {
    // Numerator and denominator stay within the rules' maxima, so their
    // fields (I1 for one digit, I0 for two) hold exactly their digits.
    std::string text(1, v > 0.0f ? '+' : '-');
    text += std::to_string(n);
    text += '/';
    text += std::to_string(d);
    return text;
  }
  may_keep = false;
  const bool positive = rules.decimal_zero_is_positive ? v >= 0.0f : v > 0.0f;
  if (positive) return without_blanks(fio::fmt(rules.positive_decimal, v)).insert(0, 1, '+');
  return without_blanks(fio::fmt(rules.other_decimal, v));
}

// The number text of the rules, as a view valid until the next call on the
// thread. Operator and orbit texts ask for the same few numbers over and
// over, so the integer and fraction texts of a value under a tolerance are
// kept in a small table by the value's bits and the view is of the kept
// text; texts of the field writer are written each time into `spare`.
std::string_view fraction_text_view(float v, const Fraction_Rules& rules, std::string& spare) {
  struct Known_Text {
    std::uint32_t value_bits = 0, tolerance_bits = 0;
    const Fraction_Rules* rules = nullptr;
    std::size_t length = 0;
    std::array<char, 16> text{};
  };
  thread_local std::array<Known_Text, 256> known{};
  const std::uint32_t v_bits = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t t_bits = std::bit_cast<std::uint32_t>(mg::epsg);
  Known_Text& slot = known[(v_bits * 2654435761u) >> 24];
  if (slot.rules == &rules && slot.value_bits == v_bits && slot.tolerance_bits == t_bits)
    return {slot.text.data(), slot.length};
  bool may_keep = false;
  spare = written_fraction_text(v, rules, may_keep);
  if (may_keep && spare.size() <= slot.text.size()) {
    slot.value_bits = v_bits;
    slot.tolerance_bits = t_bits;
    slot.rules = &rules;
    slot.length = spare.size();
    std::copy(spare.begin(), spare.end(), slot.text.begin());
  }
  return spare;
}

std::string fraction_text(float v, const Fraction_Rules& rules) {
  std::string spare;
  const std::string_view text = fraction_text_view(v, rules, spare);
  return text.data() == spare.data() ? spare : std::string(text);
}

std::string fraction_triple(const std::array<float, 3>& v, const Fraction_Rules& rules) {
  std::string text = "(";
  for (std::size_t k = 0; k < 3; ++k) {
    std::string s = fraction_text(v[k], rules).substr(0, rules.slot_width);
    if (const std::size_t plus = s.find('+'); plus != std::string::npos) s.erase(plus, 1);
    text += s;
    text += k < 2 ? "," : ")";
  }
  return text;
}

// A real read in free format from the text; false when it is not a number.
bool read_real(std::string_view text, float& value) {
  const bool had_error = fio::fortran_io_error;
  float x = 0.0f;
  const int status = fio::read_list(text, x);
  if (status != 0) {
    if (!had_error) fio::init_err_fortran_io();
    return false;
  }
  value = x;
  return true;
}

// Positions (from 1) of the characters of `set` outside double quotes, up
// to the trimmed length of the text.
std::vector<int> positions_outside_quotes(std::string_view text, std::string_view set) {
  std::vector<int> positions;
  const std::size_t n = text::trimmed_length(text);
  bool quoted = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && set.find(text[i]) != std::string_view::npos) positions.push_back(one_based(i));
  }
  return positions;
}

// The text with the character at position p (from 1) blanked when p > 0.
void blank_position(std::string& s, std::size_t p) {
  if (p != std::string::npos) s[p] = ' ';
}

}  // namespace

// ---------------------------------------------------------------------------
// Fraction texts.

void get_fraction_1dig(float value, std::string& text) { text = fraction_text(value, one_digit); }
std::string get_fraction_1dig(float value) { return fraction_text(value, one_digit); }
void get_fraction_2dig(float value, std::string& text) { text = fraction_text(value, two_digit); }
std::string get_fraction_2dig(float value) { return fraction_text(value, two_digit); }
std::string_view get_fraction_2dig_view(float value, std::string& spare) {
  return fraction_text_view(value, two_digit, spare);
}

void frac_trans_1dig(const std::array<float, 3>& v, std::string& text) {
  text = fraction_triple(v, one_digit);
}

void frac_trans_2dig(const std::array<float, 3>& v, std::string& text) {
  text = fraction_triple(v, two_digit);
}

std::string frac_trans_1dig(const std::array<float, 3>& v, std::size_t width) {
  return text::cut_to(fraction_triple(v, one_digit), width);
}

std::string frac_trans_2dig(const std::array<float, 3>& v, std::size_t width) {
  return text::cut_to(fraction_triple(v, two_digit), width);
}

// ---------------------------------------------------------------------------
// Reading fractions and combinations.

void read_fract(std::string_view text, float& value) {
  const std::string_view t = trimmed(text);
  if (text::stripped(t).empty()) {
    value = 1.0f;
    return;
  }
  if (t.size() == 1 && (t[0] == '+' || t[0] == '-')) {
    value = t[0] == '+' ? 1.0f : -1.0f;
    return;
  }
  const std::size_t slash = t.find('/');
  if (slash == std::string_view::npos) {
    if (!read_real(t, value)) {
      value = 0.0f;
      set_string_error(std::string(msg_illegal_symbol) + std::string(t));
    }
    return;
  }
  float numerator = 0.0f;
  float denominator = 0.0f;
  const std::string_view before = t.substr(0, slash);
  const std::string_view after = t.substr(slash + 1);
  if (!read_real(before, numerator)) {
    value = 0.0f;
    set_string_error(std::string(msg_illegal_symbol) + std::string(trimmed(before)));
    return;
  }
  // A zero denominator is as illegal as a part that is not a number.
  if (!read_real(after, denominator) || denominator == 0.0f) {
    value = 0.0f;
    set_string_error(std::string(msg_illegal_symbol) + std::string(trimmed(after)));
    return;
  }
  value = numerator / denominator;
}

void get_separator_pos(std::string_view text, char separator, std::span<int> positions,
                       int& count) {
  count = 0;
  for (const int p : positions_outside_quotes(text, std::string_view(&separator, 1))) {
    if (static_cast<std::size_t>(count) >= positions.size()) break;
    positions[static_cast<std::size_t>(count)] = p;
    ++count;
  }
}

void get_num_string(std::string_view text, std::array<float, 3>& v, std::string_view codes) {
  const std::string code = text::pad_to(codes, 3);
  const std::vector<int> signs = positions_outside_quotes(text, "+-");
  v = {0.0f, 0.0f, 0.0f};
  if (signs.size() > 3) {
    set_string_error(std::string(msg_illegal_symbol) + std::string(trimmed(text)));
    return;
  }
  // Terms start at each sign (a sign in the first position belongs to the
  // first term); a "+" is dropped, a "-" heads its term.
  std::vector<std::string> terms;
  std::size_t start = 0;
  for (const int p : signs) {
    const std::size_t at = zero_based(p);
    if (at == 0) continue;
    terms.push_back(without_blanks(text.substr(start, at - start)));
    start = at;
  }
  terms.push_back(without_blanks(text.substr(start)));
  for (std::string& t : terms)
    if (!t.empty() && t[0] == '+') t.erase(0, 1);

  std::array<bool, 3> met{false, false, false};
  for (std::string& term : terms) {
    std::size_t k = 0;
    std::size_t at = std::string::npos;
    for (; k < 3; ++k) {
      if (code[k] == ' ') continue;
      at = term.find(code[k]);
      if (at != std::string::npos) break;
    }
    if (at == std::string::npos) continue;  // a constant adds nothing
    if (met[k]) {
      set_string_error(std::string(msg_illegal_symbol) + std::string(trimmed(text)));
      return;
    }
    met[k] = true;
    // "a", "a/2", "-a/2": the letter stands for 1; "2a", "-a", "1/2a": it goes.
    const bool leads = at == 0 || (at == 1 && term[0] == '-');
    const bool alone = term.size() == 1;
    const bool before_slash = at + 1 < term.size() && term[at + 1] == '/';
    if (alone || (before_slash && leads))
      term[at] = '1';
    else
      term.erase(at, 1);
    read_fract(term, v[k]);  // "-" gives -1, an empty term 1
  }
}

void get_mat_from_symb(std::string_view symbol, std::array<std::array<float, 3>, 3>& matrix,
                       std::string_view codes) {
  init_err_string();
  const std::size_t first = symbol.find(',');
  const std::size_t last = symbol.rfind(',');
  if (first == std::string_view::npos || first == last) {
    // Three rows need two commas; fewer would leave rows silently empty.
    matrix = {};
    set_string_error(std::string(msg_illegal_symbol) + std::string(trimmed(symbol)));
    return;
  }
  const std::array<std::string_view, 3> parts{symbol.substr(0, first),
                                             symbol.substr(first + 1, last - first - 1),
                                             symbol.substr(last + 1)};
  for (std::size_t k = 0; k < 3; ++k) get_num_string(without_blanks(parts[k]), matrix[k], codes);
}

void get_transf(std::string_view text, std::array<std::array<float, 3>, 3>& matrix,
                std::array<float, 3>& origin, std::optional<std::string_view> codes) {
  init_err_string();
  const std::string code = text::pad_to(codes.value_or("abc;"), 4);
  const char separator = code[3];

  std::string work(text);
  blank_position(work, work.find('('));
  blank_position(work, work.find(')'));
  work = left_adjusted(l_case(work));

  const std::size_t sep = work.find(separator);
  if (sep == std::string::npos) {
    set_string_error(" No appropriate separator (" + std::string(1, separator) +
                     ") is present in the input string:" + std::string(trimmed(text)));
    return;
  }
  std::string_view matrix_part = std::string_view(work).substr(0, sep);
  std::string_view origin_part = std::string_view(work).substr(sep + 1);
  if (matrix_part.find(code[0]) == std::string_view::npos) std::swap(matrix_part, origin_part);

  get_mat_from_symb(matrix_part, matrix, code.substr(0, 3));
  if (string_error) set_string_error(" Bad matrix setting...: " + string_error_message);

  const std::vector<int> commas = positions_outside_quotes(origin_part, ",");
  if (commas.size() != 2) {
    set_string_error(" Bad origin setting...: " + std::string(trimmed(origin_part)));
    return;
  }
  const std::size_t c1 = zero_based(commas[0]);
  const std::size_t c2 = zero_based(commas[1]);
  const std::array<std::string_view, 3> parts{origin_part.substr(0, c1),
                                             origin_part.substr(c1 + 1, c2 - c1 - 1),
                                             origin_part.substr(c2 + 1)};
  for (std::size_t k = 0; k < 3; ++k) {
    const bool had_error = string_error;
    string_error = false;
    read_fract(parts[k], origin[k]);
    if (string_error) {
      set_string_error(" Bad origing setting...: " + string_error_message + " :: " +
                       std::string(trimmed(origin_part)));
    } else {
      string_error = had_error;
    }
  }
}

}  // namespace tlvr::string_utilities
