// The text routines of pelvan: words, blanks, case, numbers and small edits
// of fixed-length texts.
#include "pelvan_text.h"

#include <cmath>  // fabs, trunc, round
#include <limits>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace pelvan {

namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;
using tlvr::text::trimmed_length;

namespace {

// The text without its leading and trailing blanks.
std::string adjusted(std::string_view text) { return std::string(tlvr::text::stripped(text)); }

// Shared by scan_word, which keeps the character in the word, and Remove_Escapes, which drops it;
// both must agree on it.
constexpr char escape_character = '\\';

// The text written back into a field of the caller's length.
void store(std::string& field, std::string_view value) { field = tlvr::text::pad_to(value, field.size()); }

bool is_delimiter(char c, std::string_view delimiters) { return delimiters.find(c) != std::string_view::npos; }

// The compacted work text without its trailing blanks.
std::string compacted(std::string_view text) {
  std::string work(text);
  Compact_Blanks(work);
  return std::string(trimmed(work));
}

// One word from the start of the work text, which keeps the rest: the scan of
// both word splitters. Backslashes are kept in the word; the delimiter that
// ended the word (the second of a blank and a delimiter) goes to `ended_by`.
std::string scan_word(std::string& work, std::string_view delimiters, char& ended_by) {
  // Blanks are compacted first, so the scan meets at most one blank in a row and needs to look
  // only one character ahead.
  work = compacted(adjusted(work));
  std::string word;
  ended_by = ' ';
  bool escaped = false;
  // Stays at the end when no delimiter is met: the whole text is then the word and nothing is left
  // over.
  std::size_t rest = work.size();  // where the work text goes on
  for (std::size_t i = 0; i < work.size(); ++i) {
    const char c = work[i];
    // This test comes before the delimiter test, so an escaped delimiter or a second backslash is
    // an ordinary character of the word.
    if (escaped) {
      word += c;
      escaped = false;
    } else if (c == escape_character) {
      word += c;
      escaped = true;
    } else if (is_delimiter(c, delimiters)) {
      ended_by = c;
      rest = i + 1;
      // With the delimiters blank and comma, "a ,b" ends its first word at the blank; the comma is
      // taken along, otherwise the next scan would find an empty word before b.
      if (c == ' ' && i + 1 < work.size() && is_delimiter(work[i + 1], delimiters)) {
        ended_by = work[i + 1];
        rest = i + 2;
      }
      break;
    } else {
      word += c;
    }
  }
  work = rest >= work.size() ? std::string() : adjusted(std::string_view(work).substr(rest));
  return word;
}

// Case change of the letters outside quoted parts.
template <class Change>
std::string unquoted_case(std::string_view text, Change change) {
  // The result has the trimmed length, not that of the caller's field. A quoted part ends only at
  // the character that opened it, so the apostrophe in "it's" within double quotes is plain text;
  // a quote never closed protects the rest of the text.
  std::string result(trimmed(text));
  char quote = 0;
  for (char& c : result) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      c = change(c);
    }
  }
  return result;
}

// The number of a text read as one double-precision number, with the status
// of the family.
int read_number(std::string_view text, double& number) {
  const std::string_view t = trimmed(text);
  // An exponent letter needs a digit at the end of the text: "1.5E" and "1.5E+" are refused here,
  // before the list-directed read sees them, while "1.5E3" goes on.
  if (t.find_first_of("Ee") != std::string_view::npos && (t.empty() || t.back() < '0' || t.back() > '9'))
    return exponent_without_digits;
  fio::Runtime_Error_Kept kept;
  return fio::read_list(t, number);
}

template <class Value>
void format_value(Value value, std::string& text, std::string_view descriptor) {
  fio::Runtime_Error_Kept kept;
  // Cleared first, so that a failure left by an earlier operation is not taken for one of this
  // write.
  fio::fortran_io_error = false;
  const std::string written = fio::fmt("(" + std::string(trimmed(descriptor)) + ")", value);
  if (fio::fortran_io_error) return;
  store(text, adjusted(written));
}

template <class Value>
void write_named(int unit, std::string_view name, Value value, std::string_view descriptor) {
  // The field has 32 characters, which also bounds the value printed. It starts blank, so a failed
  // write leaves an empty value after the equals sign.
  std::string value_text(32, ' ');
  format_value(value, value_text, descriptor);
  Trim_Trailing_Zeros(value_text);
  fio::write_list(unit, trimmed(name), " = ", trimmed(value_text));
}

// Partner of a bracket and the direction of the search (+1 forward).
bool partner_of(char c, char& partner, int& direction) {
  // Both lists have the same order: a bracket and its partner share an index, as "[" and "]" share
  // 1. Partner and direction are set only when the result is true.
  constexpr std::string_view openers = "([{<", closers = ")]}>";
  if (const std::size_t k = openers.find(c); k != std::string_view::npos) {
    partner = closers[k];
    direction = 1;
    return true;
  }
  if (const std::size_t k = closers.find(c); k != std::string_view::npos) {
    partner = openers[k];
    direction = -1;
    return true;
  }
  return false;
}

}  // namespace

void Split_Into_Words(std::string_view text, std::string_view delimiters, std::span<std::string> words, int& count,
                      std::size_t word_width) {
  std::string work = compacted(trimmed(text));
  for (std::string& w : words) w.clear();
  count = 0;
  while (!work.empty()) {
    // Counting goes on after the places are used up: "a,b,,c" split at commas into three places
    // stores a, b and an empty word, and count becomes 4.
    ++count;
    char ended_by = ' ';
    std::string word = scan_word(work, delimiters, ended_by);
    // Escapes go only after the scan, which needs them to tell a plain delimiter from an escaped
    // one.
    Remove_Escapes(word);
    if (static_cast<std::size_t>(count) <= words.size())
      words[static_cast<std::size_t>(count) - 1] = tlvr::text::cut_to(word, word_width);
  }
}

void Split_First_Word(std::string& text, std::string_view delimiters, std::string& word, char* delimiter) {
  if (delimiter) *delimiter = ' ';
  std::string work = compacted(adjusted(text));
  // A blank text returns here with the word untouched and the delimiter already set to a blank.
  if (work.empty()) {
    store(text, "");
    return;
  }
  char ended_by = ' ';
  // "CELL 4.0, 5.0" split at blanks and commas gives the word CELL and leaves "4.0, 5.0" in the
  // text, padded to its old length.
  word = scan_word(work, delimiters, ended_by);
  if (delimiter) *delimiter = ended_by;
  store(text, work);
}

void Remove_Escapes(std::string& text) {
  const std::string_view t = trimmed(text);
  std::string result;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == escape_character) {
      // The index moves on to the escaped character, so of two backslashes the second is kept. A
      // backslash at the very end has nothing after it and just disappears.
      if (++i < t.size()) result += t[i];
    } else {
      result += t[i];
    }
  }
  store(text, result);
}

void Compact_Blanks(std::string& text) {
  const std::string work = adjusted(text);
  const std::string_view t = work;
  std::string result;
  bool in_run = false;
  for (const char c : t) {
    // The code is taken as unsigned, so bytes above 127 are not negative where char is signed and
    // are kept.
    const auto code = static_cast<unsigned char>(c);
    if (c == ' ' || c == '\t') {
      if (!in_run) result += ' ';
      in_run = true;
    } else if (code >= 33) {
      // Only a visible character ends a run. A dropped control character does not, so blank,
      // control character, blank still gives a single blank.
      result += c;
      in_run = false;
    }
  }
  store(text, result);
}

void Remove_Blanks(std::string& text) {
  std::string result;
  for (const char c : adjusted(text))
    if (static_cast<unsigned char>(c) >= 33) result += c;
  store(text, result);
}

std::string Upper_Case_Unquoted(std::string_view text) {
  // Only the letters a to z change, by plain arithmetic and whatever the locale; other bytes pass
  // through.
  return unquoted_case(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

std::string Lower_Case_Unquoted(std::string_view text) {
  return unquoted_case(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

void Text_To_Double(std::string_view text, double& value, int& status) {
  // The read goes into a local number, so a failed read cannot disturb the caller's value.
  double number = 0.0;
  status = read_number(text, number);
  if (status == 0) value = number;
}

void Text_To_Real(std::string_view text, float& value, int& status) {
  double number = 0.0;
  status = read_number(text, number);
  if (status != 0) return;
  // The text was read in double precision, so a number too large for a float is caught before the
  // cast, whose result would be undefined.
  if (std::fabs(number) > 3.4028235e38) {
    status = number_out_of_range;
    return;
  }
  value = static_cast<float>(number);
}

void Text_To_Integer8(std::string_view text, long long& value, int& status) {
  double number = 0.0;
  status = read_number(text, number);
  if (status != 0) return;
  // 2^63 itself does not fit the type: only -2^63 is kept at that magnitude.
  constexpr double two_63 = 9223372036854775808.0;
  // Written as a negated condition so that a NaN, for which each comparison is false, is refused
  // too.
  if (!(number < two_63 && number >= -two_63)) {
    status = number_out_of_range;
    return;
  }
  value = static_cast<long long>(std::round(number));
}

void Text_To_Integer(std::string_view text, int& value, int& status) {
  double number = 0.0;
  status = read_number(text, number);
  if (status != 0) return;
  // The limit is tested before rounding and is the same for both signs, so -2147483648 gets
  // number_out_of_range. A NaN fails the comparison and is refused as well.
  if (!(std::fabs(number) <= 2147483647.0)) {
    status = number_out_of_range;
    return;
  }
  // Half a unit is added away from zero and the fraction cut off: 2.5 gives 3 and -2.5 gives -3.
  value = static_cast<int>(std::trunc(number >= 0.0 ? number + 0.5 : number - 0.5));
}

void Format_Double(double value, std::string& text, std::string_view descriptor) {
  format_value(value, text, descriptor);
}
void Format_Real(float value, std::string& text, std::string_view descriptor) {
  format_value(value, text, descriptor);
}
void Format_Integer8(long long value, std::string& text, std::string_view descriptor) {
  format_value(value, text, descriptor);
}
void Format_Integer(int value, std::string& text, std::string_view descriptor) {
  format_value(value, text, descriptor);
}

void Write_Named_Double(int unit, std::string_view name, double value, std::string_view descriptor) {
  write_named(unit, name, value, descriptor);
}
void Write_Named_Real(int unit, std::string_view name, float value, std::string_view descriptor) {
  write_named(unit, name, value, descriptor);
}
void Write_Named_Integer8(int unit, std::string_view name, long long value, std::string_view descriptor) {
  write_named(unit, name, value, descriptor);
}
void Write_Named_Integer(int unit, std::string_view name, int value, std::string_view descriptor) {
  write_named(unit, name, value, descriptor);
}

void Trim_Trailing_Zeros(std::string& text) {
  std::string_view t = trimmed(text);
  std::string exponent;
  // The exponent is set aside first, as its own zeros must stay: "0.1000E+01" splits into "0.1000"
  // and "E+01" and is joined again as "0.1E+01".
  if (const std::size_t e = t.find_first_of("eE"); e != std::string_view::npos) {
    exponent = std::string(trimmed(t.substr(e, 10)));
    t = t.substr(0, e);
  }
  std::string mantissa(trimmed(t));
  // Without a decimal point the zeros are part of the number: "100" must not become "1".
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    // One zero stays after a bare point: "100.000" loses its zeros down to "100." and ends as
    // "100.0".
    if (!mantissa.empty() && mantissa.back() == '.') mantissa += '0';
  }
  store(text, mantissa + exponent);
}

void Shift_Text(std::string& text, int count) {
  const long long length = static_cast<long long>(text.size());
  // Widened so that -n cannot overflow for the smallest int.
  const long long n = count;
  if (n == 0) return;
  if (n >= length || -n >= length) {
    store(text, "");
    return;
  }
  const auto shift = static_cast<std::size_t>(n > 0 ? n : -n);
  // The field keeps its length: "abcde" shifted by -2 becomes "cde" and two blanks, shifted by 2
  // it becomes two blanks and "abc", the last letters being lost.
  if (n < 0)
    store(text, std::string_view(text).substr(shift));
  else
    store(text, std::string(shift, ' ') + text);
}

void Insert_Text(std::string& text, std::string_view substring, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size() + 1) return;
  const auto at = static_cast<std::size_t>(position - 1);
  // Characters pushed past the end of the field are cut: "XY" put at position 3 of "abcd" gives
  // "abXY", while a field with two spare blanks holds "abXYcd".
  store(text, text.substr(0, at) + std::string(trimmed(substring)) + text.substr(at));
}

void Remove_Substring(std::string& text, std::string_view substring) {
  const std::size_t n = trimmed_length(substring);
  if (n == 0) return;
  // The search uses the substring with its trailing blanks, the removal only its trimmed length:
  // "ab " taken from "cab x" matches at the b's word end and leaves "c x", the blank staying.
  const std::size_t at = text.find(substring);
  if (at == std::string::npos) return;
  store(text, text.substr(0, at) + text.substr(at + n));
}

// Each search starts again from the beginning, so an occurrence formed by a removal goes too:
// taking "ab" from "aabb" leaves "ab", then nothing. A blank substring must return early, since
// Remove_Substring would change nothing and the loop would not end.
void Remove_All_Substrings(std::string& text, std::string_view substring) {
  // Each removal takes at least one non-blank character away, so the loop ends.
  if (trimmed_length(substring) == 0) return;
  while (text.find(substring) != std::string::npos) Remove_Substring(text, substring);
}

void Read_Significant_Line(int unit, std::string& line, int& status) {
  while (true) {
    status = fio::read_record(unit, line);
    if (status != 0) return;
    // Adjusted before the comment test, so an indented "!" also marks a comment. The line takes
    // the length of what was read and is not padded back to its earlier size.
    line = adjusted(line);
    if (!line.empty() && line[0] == '!') continue;
    // The cut is made at the first "!" wherever it stands, within quotes as well. Blanks before it
    // remain, so the line can end in blanks.
    if (const std::size_t bang = line.find('!'); bang != std::string::npos) line.erase(bang);
    if (trimmed_length(line) != 0) return;
  }
}

void Find_Matching_Delimiter(std::string_view text, int position, int& matching) {
  const int length = static_cast<int>(trimmed_length(text));
  // A position outside the text reads as a blank, which is no bracket, so it ends in the message
  // below instead of an index out of range.
  const char c = position >= 1 && static_cast<std::size_t>(position) <= text.size()
                     ? text[static_cast<std::size_t>(position - 1)]
                     : ' ';
  char partner = 0;
  int direction = 0;
  if (!partner_of(c, partner, direction)) {
    fio::write_record(6, std::string(1, c) + " is not a valid delimiter");
    return;
  }
  const std::string no_match = std::string(1, c) + " has no matching delimiter";
  // The starting bracket counts as one open level. In "(a(b)c)" from position 1 the depth goes to
  // 2 at 3, back to 1 at 5 and to 0 at 7, the match. Brackets of other kinds are ignored: in
  // "(a]b)" the match is 5.
  int depth = 1;
  for (int k = position + direction; k >= 1 && k <= length; k += direction) {
    const char here = text[static_cast<std::size_t>(k - 1)];
    if (here == c) ++depth;
    if (here == partner && --depth == 0) {
      matching = k;
      return;
    }
  }
  fio::write_record(6, no_match);
}

// Looks at the first character alone, and an empty text gives false. The ranges are spelled out,
// so the answer does not depend on the locale.
bool Is_Letter(std::string_view text) {
  return !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool Is_Digit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

}  // namespace pelvan
