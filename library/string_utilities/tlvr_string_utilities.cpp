// String utilities: case, blanks, substrings, words, numbers of a line and
// file-name pieces.
#include "tlvr_string_utilities.h"

#include <algorithm>
#include <array>
#include <cctype>   // tolower
#include <climits>  // INT_MAX, INT_MIN
#include <cstdint>
#include <cstdlib>  // strtof
#include <filesystem>  // exists
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities_internal.h"

namespace tlvr::string_utilities {

using text::trimmed;
using text::trimmed_length;
using detail::is_digit;
using detail::set_string_error;

namespace {

constexpr std::string_view msg_unbalanced_quotes = "Non balanced quotes!";
constexpr std::string_view msg_dire_exceeded = "Dimension of DIRE exceeded";
constexpr std::string_view msg_not_a_number = "The variable cannot be computed as a number in GETNUM ";
constexpr std::string_view msg_digit_limits = "Limits of digit variable exceeded in GETNUM";
constexpr std::string_view msg_getnum_arrays = "Dimension of numeric arrays exceeded in GETNUM";
constexpr std::string_view msg_positions_array =
    "Dimension of positions array exceeded in Get_Substring_Positions";

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_blank(std::string_view s) { return trimmed_length(s) == 0; }

}  // namespace

void init_err_string() { clear_error(string_error, string_error_message); }

namespace detail {

void set_string_error(std::string_view message) {
  raise_error(string_error, string_error_message, message);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Case and blanks.

std::string l_case(std::string_view text) {
  std::string r(text);
  lcase(r);
  return r;
}

std::string left_adjusted(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  std::string r(s.substr(b));
  r.resize(s.size(), ' ');
  return r;
}

std::string u_case(std::string_view text) {
  std::string r(text);
  ucase(r);
  return r;
}

void lcase(std::string& text) {
  const std::size_t n = trimmed_length(text);
  for (std::size_t i = 0; i < n; ++i) text[i] = to_lower(text[i]);
}

void ucase(std::string& text) {
  const std::size_t n = trimmed_length(text);
  for (std::size_t i = 0; i < n; ++i) text[i] = to_upper(text[i]);
}

std::string pack_string(std::string_view text) {
  const std::size_t n = trimmed_length(text);
  std::string r;
  r.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != ' ') r.push_back(text[i]);
  r.resize(n, ' ');
  return r;
}

std::string printable_excerpt(std::string_view text, std::size_t max_length) {
  constexpr std::string_view hex_digits = "0123456789ABCDEF";
  std::string r;
  for (std::size_t i = 0; i < text.size() && i < max_length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      r += "\\x";
      r += hex_digits[c >> 4];
      r += hex_digits[c & 0xF];
    } else {
      r += static_cast<char>(c);
    }
  }
  if (text.size() > max_length) r += "...";
  return r;
}

// ---------------------------------------------------------------------------
// Substrings.

int string_count(std::string_view text, std::string_view substr) {
  const std::string_view sub = trimmed(substr);
  const std::size_t n = sub.size();
  if (n == 0) return 0;  // a blank substring would be found without end
  std::string_view work = trimmed(text);
  int count = 0;
  for (;;) {
    const std::size_t i = work.find(sub);
    if (i == std::string_view::npos) return count;
    ++count;
    // The tail starts at the occurrence's last character, so that two counted
    // occurrences may share one; a one-character substring moves on by one.
    work = work.substr(n == 1 ? i + 1 : i + n - 1);
  }
}

std::string strip_string(std::string_view text, std::string_view substr) {
  const std::string_view t = trimmed(text);
  const std::string_view sub = trimmed(substr);
  const std::size_t i = sub.empty() ? std::string_view::npos : t.rfind(sub);
  std::string r(i == std::string_view::npos ? t : t.substr(0, i));
  r.resize(t.size(), ' ');
  return r;
}

void get_substring_positions(std::string_view text, std::string_view substr, std::span<int> pos,
                             int& nsubs) {
  nsubs = 0;
  const std::string_view sub = trimmed(substr);
  const std::string_view t = trimmed(text);
  if (sub.empty() || t.size() < sub.size()) return;
  for (std::size_t i = 0; i + sub.size() <= t.size(); ++i) {
    if (t.compare(i, sub.size(), sub) != 0) continue;
    if (static_cast<std::size_t>(nsubs) >= pos.size()) {
      set_string_error(msg_positions_array);
      return;
    }
    pos[static_cast<std::size_t>(nsubs)] = one_based(i);
    ++nsubs;
  }
}

void sstring_replace(std::string& text, std::string_view substr, std::string_view repl,
                     std::string& warning) {
  warning.clear();
  const std::size_t width = text.size();
  // A blank substring occurs in every blank-padded text: nothing to replace.
  if (is_blank(substr)) return;
  const auto assign = [&](std::string s) {
    s.resize(width, ' ');
    text = std::move(s);
  };

  if (repl.find(substr) == std::string_view::npos) {
    // Each replacement removes one occurrence; the guard only protects
    // against replacements that keep rebuilding the substring.
    std::size_t guard = 4 * width + 16;
    for (std::size_t i = text.find(substr); i != std::string::npos && guard > 0;
         i = text.find(substr), --guard) {
      std::string s(text.substr(0, i));
      s += repl;
      s += trimmed(std::string_view(text).substr(i + substr.size()));
      assign(std::move(s));
    }
    return;
  }

  // The replacement holds the substring: cut the text into the pieces between
  // occurrences and join them with the replacement.
  constexpr std::size_t piece_width = 1024;
  std::vector<int> positions(std::max<std::size_t>(text.size(), 1));
  int k = 0;
  get_substring_positions(text, substr, positions, k);
  if (k == 0) return;
  for (int j = 1; j < k; ++j) {
    if (positions[zero_based(j + 1)] - positions[zero_based(j)] > static_cast<int>(piece_width)) {
      warning = " => Warning! ... string too long to be fetch into the splitted_string";
      break;
    }
  }
  const std::size_t sublen = substr.size();
  const std::string_view t(text);
  const auto piece = [&](std::size_t from, std::size_t to_excl) {
    if (from >= to_excl || from >= t.size()) return std::string_view{};
    return trimmed(t.substr(from, std::min(to_excl, t.size()) - from).substr(0, piece_width));
  };
  std::string joined;
  for (int j = 1; j <= k; ++j) {
    const std::size_t start = j == 1 ? 0 : zero_based(positions[zero_based(j - 1)]) + sublen;
    const std::size_t end = zero_based(positions[zero_based(j)]);
    joined = std::string(trimmed(joined.substr(0, std::min(joined.size(), width))));
    joined += piece(start, end);
    joined += repl;
  }
  joined = std::string(trimmed(joined.substr(0, std::min(joined.size(), width))));
  joined += piece(zero_based(positions[zero_based(k)]) + sublen, t.size());
  if (joined.size() > width) joined.resize(width);
  assign(std::move(joined));
}

bool equal_sets_text(std::span<const std::string> set1, int n1, std::span<const std::string> set2,
                     int n2) {
  if (n1 != n2) return false;
  if (!set1.empty() && !set2.empty() && set1.front().size() != set2.front().size()) return false;
  if (n1 <= 0) return true;
  if (static_cast<std::size_t>(n1) > set1.size() || static_cast<std::size_t>(n2) > set2.size())
    return false;  // the counts name members the arrays do not hold
  for (int i = 1; i <= n1; ++i) {
    const std::string& a = set1[zero_based(i)];
    bool found = false;
    for (int j = 1; j <= n2 && !found; ++j) found = text::blank_padded_equal(a, set2[zero_based(j)]);
    if (!found) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Words.

void cutst(std::string& line, int* rest_length, std::string* word, int* word_length) {
  if (rest_length) *rest_length = 0;
  if (word_length) *word_length = 0;
  if (word) word->clear();
  // The line is shifted in place: a long line cut word by word is not copied
  // at each word.
  const std::size_t width = line.size();
  const auto shift_left = [&line, width](std::size_t from) {
    line.erase(0, from);
    line.resize(width, ' ');
  };
  std::size_t start = 0;
  while (start < width && line[start] == ' ') ++start;
  shift_left(start);
  if (is_blank(line)) return;

  std::string w;
  if (width == 1) {
    w = line;
    line = " ";
  } else {
    const std::size_t b = line.find(' ');
    if (b == std::string::npos) {
      w = line;
      line.assign(width, ' ');
    } else {
      w.assign(line, 0, b);
      std::size_t rest = b;
      while (rest < width && line[rest] == ' ') ++rest;
      shift_left(rest);
    }
  }
  if (word_length) *word_length = static_cast<int>(trimmed_length(w));
  if (word) *word = std::string(trimmed(w));
  if (rest_length) *rest_length = static_cast<int>(trimmed_length(line));
}

// The words are taken with a cursor over the line, as cutst would take them
// one by one off a copy, without copying the rest at each word.
void getword(std::string_view line, std::span<std::string> words, int& count) {
  init_err_string();
  count = 0;
  std::size_t pos = 0;
  for (;;) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::string_view rest = line.substr(pos);
    std::string_view word;
    if (!rest.empty() && rest[0] == '"') {
      const std::size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) {
        set_string_error(msg_unbalanced_quotes);
        return;
      }
      word = trimmed(rest.substr(1, close - 1));
      pos += close + 1;
    } else {
      std::size_t end = 0;
      while (end < rest.size() && rest[end] != ' ') ++end;
      word = rest.substr(0, end);
      pos += end;
    }
    if (word.empty()) return;
    if (static_cast<std::size_t>(count) >= words.size()) {
      set_string_error(msg_dire_exceeded);
      return;
    }
    ++count;
    words[zero_based(count)].assign(word);
  }
}

namespace {

// The exponent letter in either case (the word is read as if upper-cased).
bool exponent_letter(char c) { return c == 'E' || c == 'e'; }

}  // namespace

detail::Number_Word detail::read_number_word(std::string_view w) {
  Number_Word r;
  // The first exponent letter and the first point, found while checking.
  std::size_t e = std::string_view::npos, d = std::string_view::npos;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const char c = w[i];
    if (is_digit(c) || c == '-') continue;
    if (exponent_letter(c)) {
      if (e == std::string_view::npos) e = i;
      continue;
    }
    if (c == '.') {
      if (d == std::string_view::npos) d = i;
      continue;
    }
    if (c == '+' && i > 0 && exponent_letter(w[i - 1])) continue;
    r.error = msg_not_a_number;
    return r;
  }
  const bool negative = !w.empty() && w[0] == '-';
  const std::size_t start = negative ? 1 : 0;  // 0-based start of the mantissa
  const std::size_t mantissa_end = e == std::string_view::npos ? w.size() : e;  // exclusive
  if (d == std::string_view::npos) d = mantissa_end;

  // The mantissa's digits as one integer, with the power of ten of its last
  // digit; the value is that decimal number rounded once to the nearest
  // real, so that every text reads as the number it writes.
  std::string digits;
  std::int64_t integer_part = 0;
  if (start < mantissa_end) {
    int p = static_cast<int>(d) - static_cast<int>(start) - 1;
    for (std::size_t i = start; i < mantissa_end; ++i) {
      const char c = w[i];
      if (c == '.') continue;
      if (c == '-') {
        r.error = msg_digit_limits;
        return r;
      }
      const int g = c - '0';
      digits += c;
      // The integer part is held at the integer limits rather than wrapping.
      if (p >= 0) integer_part = std::min<std::int64_t>(10 * integer_part + g, INT_MAX);
      --p;
    }
  }
  const long long last_digit_power = static_cast<long long>(d) - static_cast<long long>(start) -
                                     static_cast<long long>(digits.size());

  int exponent = 0;
  bool negative_exponent = false;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    if (i < w.size() && w[i] == '-') {
      negative_exponent = true;
      ++i;
    } else if (i < w.size() && w[i] == '+') {
      ++i;
    }
    for (; i < w.size(); ++i) {
      if (!is_digit(w[i])) {
        r.error = msg_digit_limits;
        return r;
      }
      exponent = std::min(10 * exponent + (w[i] - '0'), 1000);
    }
  }
  float value = 0.0f;
  if (!digits.empty()) {
    const long long power = last_digit_power + (negative_exponent ? -exponent : exponent);
    value = std::strtof((digits + "e" + std::to_string(power)).c_str(), nullptr);
  }
  r.value = negative ? -value : value;
  r.integer_part = static_cast<int>(negative ? -integer_part : integer_part);
  return r;
}

void getnum(std::string_view line, std::span<float> values, std::span<int> ints, int& count) {
  init_err_string();
  count = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(ints.begin(), ints.end(), 0);
  const std::size_t capacity = std::min(values.size(), ints.size());
  // The words of the line, taken with a cursor as cutst would take them off
  // a copy; the reader takes the exponent letter in either case.
  const std::string_view text = line;
  std::size_t pos = 0;
  const auto skip_blanks = [&] {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  };
  for (;;) {
    skip_blanks();
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ') ++end;
    const std::string_view word = text.substr(pos, end - pos);
    if (word.empty()) return;
    pos = end;
    const detail::Number_Word n = detail::read_number_word(word);
    if (!n.error.empty()) {
      set_string_error(n.error);
      return;
    }
    if (static_cast<std::size_t>(count) >= capacity) {
      set_string_error(msg_getnum_arrays);
      return;
    }
    ++count;
    values[zero_based(count)] = n.value;
    ints[zero_based(count)] = n.integer_part;
    skip_blanks();
    if (pos == text.size()) return;
  }
}

// ---------------------------------------------------------------------------
// File-name pieces.

void get_basename(std::string_view path, std::string_view separator, std::string& basename) {
  const std::string_view sep = trimmed(separator);
  const std::size_t i = sep.empty() ? std::string_view::npos : path.rfind(sep);
  basename = std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

void get_dirname(std::string_view path, std::string& directory) {
  // Paths written on either system are understood: the last separator of
  // either kind ends the directory.
  const std::size_t i = path.find_last_of("\\/");
  directory = std::string(i == std::string_view::npos ? path : path.substr(0, i));
}

void get_extension(std::string_view path, std::string& extension, bool with_dot) {
  const std::string_view p = trimmed(path);
  const std::size_t i = p.rfind('.');
  if (i == std::string_view::npos)
    extension.clear();
  else
    extension = std::string(p.substr(with_dot ? i : i + 1));
}

// ---------------------------------------------------------------------------
// Units and text files.

namespace {

constexpr int last_free_unit = 499;

bool file_exists(std::string_view filename) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::string(trimmed(filename))), ec);
}

// Opens the file for reading on the first free unit; -1 when that fails.
int open_for_reading(std::string_view filename) {
  int lun = -1;
  get_logunit(lun);
  if (lun < 1) return -1;
  const bool had_error = fortran_io::fortran_io_error;
  const int st = fortran_io::open_unit(lun, std::string(trimmed(filename)),
                                       fortran_io::Open_Mode::read, fortran_io::File_Status::old);
  if (st != 0) {
    if (!had_error) fortran_io::init_err_fortran_io();
    return -1;
  }
  return lun;
}

}  // namespace

void get_logunit(int& lun) {
  for (int u = 1; u <= last_free_unit; ++u) {
    if (!fortran_io::is_unit_open(u)) {
      lun = u;
      return;
    }
  }
  lun = -1;
}

namespace {

// Counts the lines of a file, up to the first whose start matches the start
// text (no case), when one is given.
void count_file_lines(std::string_view filename, int& n, const std::string_view* start_text) {
  n = 0;
  if (!file_exists(filename)) return;
  const int lun = open_for_reading(filename);
  if (lun < 1) {
    set_string_error("No free unit to open the file " + std::string(trimmed(filename)));
    return;
  }
  const std::string_view start = start_text ? trimmed(*start_text) : std::string_view();
  std::string line;
  while (fortran_io::read_record(lun, line) == 0) {
    if (start_text) {
      if (line.size() > file_line_width) line.resize(file_line_width);
      if (starts_with_nocase(left_adjusted(line), start)) break;
    }
    ++n;
  }
  fortran_io::close_unit(lun);
}

}  // namespace

void number_lines(std::string_view filename, int& n, std::string_view start_text) {
  count_file_lines(filename, n, &start_text);
}

void number_lines(std::string_view filename, int& n) { count_file_lines(filename, n, nullptr); }

void reading_lines(std::string_view filename, int nlines, std::span<std::string> lines,
                   std::size_t line_width) {
  init_err_string();
  if (!file_exists(filename)) {
    set_string_error("The file" + std::string(trimmed(filename)) + " does not exist ");
    return;
  }
  const int lun = open_for_reading(filename);
  if (lun < 1) {
    set_string_error("No free unit to open the file " + std::string(trimmed(filename)));
    return;
  }
  // Never more lines than the array holds; lines past the end of the file
  // are left blank and reported.
  const int wanted = std::max(nlines, 0);
  const int to_read = std::min<long long>(wanted, static_cast<long long>(lines.size()));
  std::string line;
  for (int i = 1; i <= to_read; ++i) {
    if (fortran_io::read_record(lun, line) != 0) {
      for (int j = i; j <= to_read; ++j) lines[zero_based(j)].clear();
      set_string_error("End of file reached before line " + std::to_string(i) + " of " +
                       std::string(trimmed(filename)));
      break;
    }
    lines[zero_based(i)] = text::cut_to(line, line_width);
  }
  fortran_io::close_unit(lun);
  if (!string_error && wanted > to_read)
    set_string_error("Dimension of lines array exceeded reading " + std::string(trimmed(filename)));
}

}  // namespace tlvr::string_utilities
