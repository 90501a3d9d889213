// The numbers of keyword lines, read by one rule for every program: words
// split at blanks, tabs and commas, a comment from "!", each word one
// number, as many as the keyword takes, and the refusal in one form.
#include <algorithm>  // all_of, min, replace
#include <cerrno>
#include <cmath>    // fabs, isfinite, trunc
#include <cstdlib>  // strtod
#include <limits>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_string_utilities_dimension.h"
#include "tlvr_string_utilities_internal.h"

namespace tlvr::string_utilities {

namespace {

// The length of the number the word is, or 0 when it is none: [sign]
// digits [. digits] [exponent letter [sign] digits], a digit in the mantissa.
bool number_form(std::string_view w) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < w.size() && detail::is_digit(w[i])) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && detail::is_digit(w[i])) ++i, ++digits;
  }
  // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-" do
  // not.
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E' || w[i] == 'd' || w[i] == 'D')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < w.size() && detail::is_digit(w[i])) ++i;
    // An exponent letter must be followed by a digit, so "1e" and "1e+" are refused.
    if (i == start) return false;
  }
  // Characters left over make the word no number: "1.5x" stops at 3 of 4.
  return i == w.size();
}

std::string count_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

}  // namespace

Keyword_Line_Cut cut_keyword_line(std::string_view line) {
  Keyword_Line_Cut cut;
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    // On a blank line both starts stand at the line's end, so they remain valid positions for
    // substr.
    cut.keyword_start = cut.rest_start = line.size();
    return cut;
  }
  const std::size_t end = std::min(line.find_first_of(keyword_separators, start), line.size());
  cut.keyword_start = start;
  cut.keyword = line.substr(start, end - start);
  // A keyword with nothing after it gives npos here. Without the min, the substr below would
  // throw.
  cut.rest_start = std::min(line.find_first_not_of(keyword_separators, end), line.size());
  cut.rest = line.substr(cut.rest_start);
  return cut;
}

// Splits by hand so that runs of separators make no empty words: "1,,2" gives two words, and an
// omitted value leaves no gap in the list.
std::vector<std::string> keyword_value_words(std::string_view text) {
  const std::size_t comment = text.find('!');
  if (comment != std::string_view::npos) text = text.substr(0, comment);
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    // The carriage return counts as a separator, so the last word of a line ending in CR LF does
    // not carry it.
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  // The last word has no separator after it to push it.
  if (!word.empty()) words.push_back(word);
  return words;
}

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view text_before_remark(std::string_view text) {
  text = text.substr(0, text.find('!'));
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<double> keyword_number(std::string_view word) {
  // The form is tested first because strtod alone would also take "inf", "nan", hexadecimal and a
  // number followed by other text.
  if (!number_form(word)) return std::nullopt;
  std::string text(word);
  // strtod does not know the exponent letter d: "1.5D3" is passed on as "1.5e3" and gives 1500.
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // The value is returned as a double but must lie within float range, so "1e39" is refused
  // although a double can hold it.
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    return std::nullopt;
  return value;
}

std::optional<int> keyword_whole_number(std::string_view word) {
  const std::optional<double> value = keyword_number(word);
  // The test is on the value, not the spelling: "3.0" and "1e2" give 3 and 100. The magnitude is
  // checked before the cast, which would be undefined beyond int; -2147483648 is refused too, its
  // magnitude being one above the largest int.
  if (!value || std::trunc(*value) != *value || std::fabs(*value) > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

// Makes the same tests as keyword_whole_number in the same order, so the text is empty exactly
// when that function gives a value. The two must change together.
std::string keyword_whole_number_refusal(std::string_view word) {
  const std::optional<double> value = keyword_number(word);
  const std::string written = "'" + printable_excerpt(word) + "'";
  if (!value) return written + " is not a number";
  if (std::trunc(*value) != *value) return written + " is not a whole number";
  if (std::fabs(*value) > std::numeric_limits<int>::max())
    return written + " is beyond the largest whole number, " + std::to_string(std::numeric_limits<int>::max());
  return {};
}

std::optional<double> keyword_number_or_fraction(std::string_view word) {
  const std::size_t slash = word.find('/');
  if (slash == std::string_view::npos) return keyword_number(word);
  // The cut is at the first slash, and each side must be a number by itself: "-1/4" gives -0.25,
  // while "1/" and "1/2/3" are refused.
  const std::optional<double> numerator = keyword_number(word.substr(0, slash));
  const std::optional<double> denominator = keyword_number(word.substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
  return *numerator / *denominator;
}

// Either values holds between least and most numbers and refusal is left untouched, or refusal is
// set and values is empty. A partial list is never returned.
Keyword_Numbers read_keyword_numbers(std::string_view text, std::size_t least, std::size_t most, bool fractions) {
  Keyword_Numbers result;
  const std::vector<std::string> words = keyword_value_words(text);
  for (const std::string& word : words) {
    const std::optional<double> value = fractions ? keyword_number_or_fraction(word) : keyword_number(word);
    if (!value) {
      result.refusal = "'" + printable_excerpt(word) + "' is not a number";
      result.values.clear();
      return result;
    }
    result.values.push_back(*value);
  }
  const std::size_t n = result.values.size();
  if (n >= least && n <= most) return result;
  // A value too many whose last two words are digits joined by a comma
  // alone: a decimal comma.
  const std::string_view stripped_text = text::stripped(text.substr(0, std::min(text.size(), text.find('!'))));
  // A sign is allowed only on the word before the comma, as in "-0,5".
  const auto digits = [](const std::string& w, bool sign) {
    const std::size_t from = sign && !w.empty() && (w[0] == '+' || w[0] == '-') ? 1 : 0;
    return w.size() > from && std::all_of(w.begin() + static_cast<std::ptrdiff_t>(from), w.end(), detail::is_digit);
  };
  std::string hint;
  // With most = 1, "1,5" gives the words 1 and 5 and the text ends in "1,5", so the hint proposes
  // 1.5. "1, 5" gets no hint, because the blank breaks that match.
  if (n == most + 1 && words.size() >= 2) {
    const std::string& before = words[words.size() - 2];
    if (digits(before, true) && digits(words.back(), false) && stripped_text.ends_with(before + "," + words.back()))
      hint = " (a decimal comma separates two values: write " + before + "." + words.back() + ")";
  }
  result.refusal = n > most ? "it holds " + count_text(n) + ", more than the " + std::to_string(most) + " it takes" + hint
                            : "it holds " + (n == 0 ? std::string("no value") : count_text(n)) + ", fewer than the " +
                                  std::to_string(least) + " it takes";
  result.values.clear();
  return result;
}

// A line number of 0 or less gives an empty place, and the file name is then dropped too. The
// leading blank lets the result follow a keyword directly.
std::string keyword_line_place(int line, std::string_view file) {
  if (line <= 0) return {};
  return " in line " + std::to_string(line) + (file.empty() ? std::string() : " of " + std::string(file));
}

std::string keyword_line_refusal(std::string_view keyword, std::string_view place, std::string_view takes,
                                 std::string_view why, std::string_view written) {
  // The place is joined to the keyword without a blank, so it must bring its own, as the text of
  // keyword_line_place does.
  return std::string(keyword) + std::string(place) + " takes " + std::string(takes) + ": " + std::string(why) + ": " +
         std::string(text::stripped(written));
}

Dimension_Line dimension_line_read(std::string_view raw) {
  Dimension_Line read;
  // Cut before anything is searched, so a "!" or "=" beyond dimension_line_width has no effect.
  std::string line(raw.substr(0, std::min(raw.size(), dimension_line_width)));
  std::replace(line.begin(), line.end(), '\t', ' ');
  const std::size_t bang = std::min(line.find('!'), line.size());
  const std::size_t equals = line.find('=');
  std::size_t from = 0;
  if (equals != std::string::npos) {
    if (equals > bang) return read;
    read.name = std::string(text::stripped(line.substr(0, equals)));
    from = equals + 1;
  }
  // At this point from is at most bang, so the length cannot wrap around.
  const std::vector<std::string> words = keyword_value_words(std::string_view(line).substr(from, bang - from));
  if (words.empty()) return read;
  if (words.size() > 1) {
    read.problem = "it gives " + std::to_string(words.size()) + " values (" + words[0] + " " + words[1] +
                   (words.size() > 2 ? " ..." : "") + "), a limit is one";
    return read;
  }
  // A single word that is no number is passed over silently, with neither value nor problem. A
  // number that is fractional or beyond int, such as 2.5, sets a problem below.
  if (!keyword_number(words[0])) return read;
  read.value = keyword_whole_number(words[0]);
  if (!read.value) read.problem = "its value " + words[0] + " is no whole number a limit can be";
  return read;
}

// A line without a name stands for the limit at its own place. A name that matches none gives
// nothing and does not fall back on the place.
std::optional<std::size_t> dimension_line_limit(const Dimension_Line& read, std::size_t place) {
  if (read.name.empty()) return place;
  for (std::size_t k = 0; k < dimension_limit_names.size(); ++k)
    if (text::equal_nocase(read.name, dimension_limit_names[k])) return k;
  return std::nullopt;
}

Dimension_Limits_Read read_dimension_limits(std::span<const std::string> lines) {
  Dimension_Limits_Read limits;
  for (std::size_t place = 0; place < dimension_limit_count && place < lines.size(); ++place) {
    const Dimension_Line read = dimension_line_read(lines[place]);
    const std::optional<std::size_t> k = dimension_line_limit(read, place);
    if (!k) continue;
    // Problems and values are recorded separately, so a limit can hold a problem from one line and
    // a value from another.
    if (!read.problem.empty()) {
      limits.problem[*k] = read.problem;
      limits.problem_line[*k] = static_cast<int>(place) + 1;
    }
    if (!read.value) continue;
    // A later line for the same limit replaces the earlier value: if the first line names limit 2
    // (from 0), a nameless third line with a number overwrites it. Line numbers are stored from 1.
    limits.value[*k] = read.value;
    limits.line[*k] = static_cast<int>(place) + 1;
  }
  return limits;
}

}  // namespace tlvr::string_utilities
