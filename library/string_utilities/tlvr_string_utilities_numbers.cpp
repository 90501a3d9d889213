// Numbers with standard deviations, value(digits), and the readers of
// keyword lines in a text file held as an array of lines.
#include <algorithm>
#include <cmath>  // fabs, isfinite, lround
#include <string>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_string_utilities_internal.h"

namespace tlvr::string_utilities {

using text::trimmed;
using text::trimmed_length;
using detail::power_of_ten;
using detail::set_string_error;

namespace {

constexpr std::string_view msg_blank_line = "Blank line";
constexpr std::string_view msg_bad_format = "Bad format";
constexpr std::string_view msg_wrong_std_format = "Wrong format using Standard values";
constexpr std::string_view msg_std_arrays = "Dimension of numeric arrays exceeded in GETNUM_STD";

// Reads a text that must hold exactly one number, as getnum reads it;
// false otherwise (no word, a word that is no number, a second word).
bool read_one_number(std::string_view text, float& value) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  std::size_t end = begin;
  while (end < text.size() && text[end] != ' ') ++end;
  if (end == begin) return false;
  for (std::size_t i = end; i < text.size(); ++i)
    if (text[i] != ' ') return false;
  const detail::Number_Word n = detail::read_number_word(text.substr(begin, end - begin));
  if (!n.error.empty()) return false;
  value = n.value;
  return true;
}

// Width of the run time's free-format text of a single-precision real
// without its trailing blanks: fixed notation with nine significant digits
// for magnitudes from 0.1 to 1.0e8, exponent notation otherwise.
bool free_format_is_fixed(float v) {
  const float a = std::fabs(v);
  return a == 0.0f || (a >= 0.1f && a < 1.0e8f);
}

int free_format_width(float v) { return free_format_is_fixed(v) ? 13 : 17; }

std::string free_format_text(float v) {
  if (!std::isfinite(v)) return fortran_io::fmt("(F17.8)", v);
  if (!free_format_is_fixed(v)) return fortran_io::fmt("(ES17.8E2)", v);
  const float a = std::fabs(v);
  int integer_digits = 1;
  for (float t = 10.0f; integer_digits < 9 && a >= t; t *= 10.0f) ++integer_digits;
  const int decimals = a < 1.0f ? 9 : 9 - integer_digits;
  return fortran_io::fmt("(F13." + std::to_string(decimals) + ")", v);
}

std::string without_blanks(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return r;
}

std::string with_sign_column(std::string s) {
  if (s.empty() || s[0] != '-') s.insert(s.begin(), ' ');
  return s;
}

// Step 1 of setnum_std: a value without standard deviation.
std::string plain_value_text(float value) {
  const std::string t = std::fabs(value) <= 999999.0f ? fortran_io::fmt("(F14.5)", value)
                                                      : free_format_text(value);
  return with_sign_column(std::string(text::stripped(t)));
}

}  // namespace

void getnum_std(std::string_view line, std::span<float> values, std::span<float> std_devs,
                int& count) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(std_devs.begin(), std_devs.end(), 0.0f);
  count = 0;
  init_err_string();
  if (trimmed_length(line) == 0) {
    set_string_error(msg_blank_line);
    return;
  }
  const std::size_t capacity = std::min(values.size(), std_devs.size());
  // The words are taken with a cursor, as cutst would take them off a copy.
  std::size_t pos = 0;
  for (;;) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos == line.size()) break;
    // The word, with its first "(" and first ")", in one pass.
    std::size_t a = std::string_view::npos, b = std::string_view::npos, end = pos;
    for (; end < line.size() && line[end] != ' '; ++end) {
      if (line[end] == '(' && a == std::string_view::npos) a = end - pos;
      if (line[end] == ')' && b == std::string_view::npos) b = end - pos;
    }
    const std::string_view word = line.substr(pos, end - pos);
    pos = end;
    const bool has_open = a != std::string::npos;
    const bool has_close = b != std::string::npos;
    if ((has_open && (!has_close || b < a)) || (has_close && !has_open)) {
      set_string_error(msg_wrong_std_format);
      return;
    }
    float value = 0.0f;
    float sigma = 0.0f;
    if (!has_open) {
      if (!read_one_number(word, value)) {
        set_string_error(msg_bad_format);
        return;
      }
    } else {
      const std::string_view number_part = word.substr(0, a);
      if (!read_one_number(number_part, value)) {
        set_string_error(msg_bad_format);
        return;
      }
      if (!read_one_number(word.substr(a + 1, b - a - 1), sigma)) {
        set_string_error(msg_bad_format);
        return;
      }
      // The digits in parentheses count in units of the last decimal written.
      const std::size_t dot = number_part.find('.');
      if (dot != std::string_view::npos)
        sigma = sigma / power_of_ten(static_cast<int>(a - dot - 1));
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      set_string_error(msg_std_arrays);
      return;
    }
    ++count;
    values[zero_based(count)] = value;
    std_devs[zero_based(count)] = sigma;
  }
}

void setnum_std(float value, float std_dev, std::string& text, std::size_t width) {
  // A standard deviation carries no sign.
  const float sigma = std::fabs(std_dev);
  if (sigma < 1.0e-7f) {
    text = text::cut_to(plain_value_text(value), width);
    return;
  }
  if (!std::isfinite(sigma)) {
    // No digits can be written for it: the value keeps its plain form.
    text = text::cut_to(plain_value_text(value) + "(*)", width);
    return;
  }

  // Smallest number of factors of 10 after which the standard deviation is
  // at least 2; its digits then run from 2 to 20.
  int n = 0;
  float scaled = sigma;
  while (scaled < 2.0f) {
    scaled *= 10.0f;
    ++n;
  }
  const long long s = std::llround(scaled);  // halves away from zero

  const std::string w = std::to_string(free_format_width(value));
  std::string t(trimmed(fortran_io::fmt("(F" + w + "." + std::to_string(n) + ")", value)));
  if (!t.empty() && t.back() == '.') t.pop_back();
  t += '(';
  const std::string digits = std::to_string(s);
  if (t.size() >= width || width - t.size() < digits.size() + 1)
    t += "*)";
  else
    t += digits + ")";
  text = text::cut_to(with_sign_column(without_blanks(t)), width);
}

// ---------------------------------------------------------------------------
// Keyword readers.

namespace {

// Position (0-based) in the left-adjusted, lower-cased line of the keyword
// as a word of its own (a blank or the line's ends on both sides),
// or npos.
std::size_t find_keyword(std::string_view line, std::string_view keyword) {
  if (keyword.empty()) return std::string_view::npos;
  for (std::size_t i = line.find(keyword); i != std::string_view::npos;
       i = line.find(keyword, i + 1)) {
    const std::size_t end = i + keyword.size();
    const bool starts_word = i == 0 || line[i - 1] == ' ';
    const bool ends_word = end >= line.size() || line[end] == ' ';
    if (starts_word && ends_word) return i;
  }
  return std::string_view::npos;
}

// The text after the keyword on the first matching line, in the case as
// written; `found` becomes the line's number, 0 when none matches.
std::string text_after_keyword(std::span<const std::string> lines, int first, int last,
                               std::string_view keyword, char comment, int& found) {
  found = 0;
  const std::string key = l_case(trimmed(left_adjusted(keyword)));
  const int stop = std::min<long long>(last, static_cast<long long>(lines.size()));
  for (int i = std::max(first, 1); i <= stop; ++i) {
    const std::string line = left_adjusted(lines[zero_based(i)]);
    if (trimmed_length(line) == 0 || line[0] == '!' || (comment != ' ' && line[0] == comment))
      continue;
    const std::size_t at = find_keyword(l_case(line), key);
    if (at == std::string_view::npos) continue;
    std::string rest = line.substr(at);
    cutst(rest);
    found = i;
    return std::string(trimmed(rest));
  }
  return {};
}

}  // namespace

void read_key_str(std::span<const std::string> lines, int& first, int last, std::string_view keyword,
                  std::string& text, char comment) {
  int found = 0;
  text = text_after_keyword(lines, first, last, keyword, comment, found);
  if (found > 0) first = found;
}

void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text, char comment) {
  read_key_str(lines, first, last, keyword, text, comment);
}

void read_key_strval(std::span<const std::string> lines, int& first, int last,
                     std::string_view keyword, std::string& text, std::span<float> values,
                     std::span<int> ints, int& count, char comment) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(ints.begin(), ints.end(), 0);
  count = 0;
  int found = 0;
  text = text_after_keyword(lines, first, last, keyword, comment, found);
  if (found == 0) return;
  first = found;
  if (trimmed_length(text) == 0) return;
  getnum(text, values, ints, count);
  if (count == 0) {
    std::fill(values.begin(), values.end(), 0.0f);
    std::fill(ints.begin(), ints.end(), 0);
  }
}

void read_key_value(std::span<const std::string> lines, int& first, int last,
                    std::string_view keyword, std::span<float> values, std::span<int> ints,
                    int& count, char comment, std::string* text) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(ints.begin(), ints.end(), 0);
  count = 0;
  if (text) text->clear();
  int found = 0;
  const std::string after = l_case(text_after_keyword(lines, first, last, keyword, comment, found));
  if (found == 0) return;
  getnum(after, values, ints, count);
  if (text) *text = after;
  if (!string_error) first = found;
}

void read_key_valuestd(std::span<const std::string> lines, int& first, int last,
                       std::string_view keyword, std::span<float> values,
                       std::span<float> std_devs, int& count, char comment) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(std_devs.begin(), std_devs.end(), 0.0f);
  count = 0;
  int found = 0;
  const std::string after = l_case(text_after_keyword(lines, first, last, keyword, comment, found));
  if (found == 0) return;
  getnum_std(after, values, std_devs, count);
  if (!string_error) first = found;
}

}  // namespace tlvr::string_utilities
