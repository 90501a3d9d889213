// The free-format data-line reader: checks the next data line of an input
// file against the fields a reader expects and builds the fixed-column
// format that reads exactly those fields, or explains why it cannot.
#include <algorithm>
#include <array>
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_string_utilities_internal.h"

namespace tlvr::string_utilities {

using detail::is_digit;
using text::trimmed;
using text::trimmed_length;

namespace {

// The message table is numbered by status, from -2 (read errors) to 12; this
// is the one place where a status becomes a position in the table.
constexpr int findfmt_first_status = -2;
constexpr int findfmt_last_status = 12;
constexpr std::size_t findfmt_table_index(int status) {
  return static_cast<std::size_t>(status - findfmt_first_status);
}
constexpr std::array<std::string_view, findfmt_last_status - findfmt_first_status + 1>
    findfmt_table = {
        "FindFMT: data line FORTRAN read error nber:",
        "FindFMT: End of file !",
        "FindFMT: no error",
        "FindFMT: empty format descriptor (0 field) !",
        "FindFMT: data string, read error !",
        "FindFMT: integer field found real !",
        "FindFMT: begged dot, sign or 'e' character !",
        "FindFMT: invalid character in an integer field !",
        "FindFMT: invalid field in format descriptor !",
        "FindFMT: invalid character in a numeric field !",
        "FindFMT: 0 character in current field !",
        "FindFMT: format string length exceeded !",
        "FindFMT: separator missing !",
        "FindFMT: incomplete E or D format !",
        "FindFMT: incomplete number !",
};

// Statuses of the message table.
constexpr int st_empty_fields = 1;
constexpr int st_integer_found_real = 3;
constexpr int st_begged_character = 4;
constexpr int st_invalid_integer_char = 5;
constexpr int st_invalid_field_code = 6;
constexpr int st_invalid_numeric_char = 7;
constexpr int st_no_character = 8;
constexpr int st_format_full = 9;
constexpr int st_separator_missing = 10;
constexpr int st_incomplete_exponent = 11;
constexpr int st_incomplete_number = 12;

enum class Field_Kind { integer, real, character, invalid };

struct Field_Code {
  Field_Kind kind = Field_Kind::invalid;
  int max_chars = 0;  // character fields: at most this many characters
};

// The character of the line at position i (from 1); a blank past its end.
char char_at(std::string_view line, int i) {
  return (i >= 1 && static_cast<std::size_t>(i) <= line.size()) ? line[zero_based(i)] : ' ';
}

bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Decodes one field code of the upper-cased field text.
Field_Code sgetftmfield(char code) {
  if (code == 'I') return {Field_Kind::integer, 0};
  if (code == 'F') return {Field_Kind::real, 0};
  if (code >= '1' && code <= '9') return {Field_Kind::character, code - '0'};
  if (code >= 'A' && code <= 'E') return {Field_Kind::character, 10 + (code - 'A')};
  return {};
}

// Result of scanning one field: its status, the width or skipped columns and
// characters it takes, and where the scan stopped.
struct Field_Scan {
  int status = 0;
  int width = 0;    // numeric: columns consumed; character: characters taken
  int skipped = 0;  // character: columns skipped before the word
  int position = 0;
};

// Scans a numeric field from position p + 1; p becomes its last character.
Field_Scan treatnumerfield(std::string_view line, int L, int& p, bool real) {
  Field_Scan r;
  const int start = p + 1;
  int i = p;  // last position consumed
  bool signed_field = false;
  const auto fail = [&](int status, int position) {
    r.status = status;
    r.position = position;
    return r;
  };

  // Leading blanks and sign.
  for (;;) {
    if (i + 1 > L) {
      if (signed_field) return fail(st_incomplete_number, i + 1);
      p = i;
      r.width = i - start + 1;
      if (r.width == 0) r.status = st_no_character;
      r.position = i;
      return r;
    }
    const char c = char_at(line, i + 1);
    if (c == ' ') {
      if (signed_field) return fail(st_incomplete_number, i + 1);
      ++i;
      continue;
    }
    if (is_sign(c)) {
      if (signed_field) return fail(st_begged_character, i + 1);
      signed_field = true;
      ++i;
      continue;
    }
    break;
  }

  // The first character of the number itself.
  const int q = i + 1;
  const char first = char_at(line, q);
  if (p > 1 && q == start) return fail(st_separator_missing, q);
  bool dot_seen = false;
  bool exponent_seen = false;
  enum class Previous { digit, dot, exponent, exponent_sign } prev = Previous::digit;
  if (first == '.') {
    if (!real) return fail(st_integer_found_real, q);
    dot_seen = true;
    prev = Previous::dot;
  } else if (is_exponent_letter(first)) {
    return fail(real ? st_incomplete_exponent : st_invalid_integer_char, q);
  } else if (!is_digit(first)) {
    return fail(st_invalid_numeric_char, q);
  }
  ++i;

  // The body of the number.
  while (i + 1 <= L) {
    const int k = i + 1;
    const char c = char_at(line, k);
    if (is_digit(c)) {
      prev = Previous::digit;
    } else if (c == '.') {
      if (!real) return fail(st_integer_found_real, k);
      if (dot_seen || exponent_seen) return fail(st_begged_character, k);
      dot_seen = true;
      prev = Previous::dot;
    } else if (c == ' ') {
      if (prev == Previous::exponent_sign) return fail(st_incomplete_number, k);
      break;
    } else if (is_sign(c)) {
      if (prev == Previous::exponent_sign) return fail(st_begged_character, k);
      if (!(real && prev == Previous::exponent)) break;  // the next field begins
      prev = Previous::exponent_sign;
    } else if (is_exponent_letter(c)) {
      if (!real) return fail(st_invalid_integer_char, k);
      if (prev == Previous::exponent_sign) return fail(st_incomplete_exponent, k);
      if (exponent_seen) return fail(st_begged_character, k);
      exponent_seen = true;
      prev = Previous::exponent;
    } else {
      return fail(st_invalid_numeric_char, k);
    }
    ++i;
  }
  if (i + 1 > L && prev == Previous::exponent_sign) return fail(st_incomplete_number, i + 1);
  p = i;
  r.width = i - start + 1;
  r.position = i;
  return r;
}

// Scans a character field of at most max_chars characters from position p + 1.
Field_Scan treatmcharfield(std::string_view line, int L, int& p, int max_chars) {
  Field_Scan r;
  int i = p;
  if (p > 1) {
    const char c = char_at(line, i + 1);
    if (c != ' ') {
      r.status = st_separator_missing;
      r.position = i + 1;
      return r;
    }
    ++i;
    ++r.skipped;
  }
  while (i + 1 <= L && char_at(line, i + 1) == ' ') {
    ++i;
    ++r.skipped;
  }
  while (r.width < max_chars && i + 1 <= L && char_at(line, i + 1) != ' ') {
    ++i;
    ++r.width;
  }
  if (r.width == 0) {
    r.status = st_no_character;
    r.position = i + 1;
    return r;
  }
  p = i;
  r.position = i;
  return r;
}

std::string integer_descriptor(int w) { return "i" + std::to_string(w); }
std::string real_descriptor(int w) { return "f" + std::to_string(w) + ".0"; }
std::string character_descriptor(int skipped, int n) {
  const std::string a = "a" + std::to_string(n);
  return skipped > 0 ? "tr" + std::to_string(skipped) + "," + a : a;
}

// Appends a descriptor and its comma; false when the format text is full.
bool buildfmt(std::string& format, std::string_view descriptor) {
  if (format.size() + descriptor.size() + 1 > findfmt_format_length) return false;
  format += descriptor;
  format += ',';
  return true;
}

// Step 9: the error lines and the line number to check.
void report_findfmt_error(std::string_view line, int position) {
  findfmt_err(line, position);
  add_message_line(findfmt_messages, " => Please check your input file at line: " +
                                         fortran_io::fmt("(I6)", findfmt_line_number) + " !");
}

}  // namespace

std::string_view findfmt_message_text(int status) {
  if (status < findfmt_first_status || status > findfmt_last_status) return {};
  return trimmed(findfmt_table[findfmt_table_index(status)]);
}

void add_message_line(Message_Lines_Type& record, std::string_view text) {
  if (record.count < 0) record.count = 0;
  if (record.count >= message_lines_capacity) {
    std::rotate(record.lines.begin(), record.lines.begin() + 1, record.lines.end());
    record.count = message_lines_capacity - 1;
  }
  record.lines[static_cast<std::size_t>(record.count)] = text::cut_to(text, message_line_width);
  ++record.count;
}

void init_findfmt(int start_line) {
  findfmt_line_number = start_line;
  findfmt_messages = Message_Lines_Type{};
}

void inc_linenum(int n) { findfmt_line_number += n; }

void findfmt_err(std::string_view line, int position) {
  const int status = findfmt_status;
  if (status == 0 || status == -1) return;
  findfmt_messages = Message_Lines_Type{};

  if (status < -1) {
    const int system_status = -100 - status;
    add_message_line(findfmt_messages,
                     " " + std::string(findfmt_message_text(findfmt_first_status)) +
                         fortran_io::fmt("(I4)", system_status));
  } else if (status <= findfmt_last_status) {
    add_message_line(findfmt_messages, " " + std::string(findfmt_message_text(status)));
  } else {
    add_message_line(findfmt_messages, " FMT decode error number:" + fortran_io::fmt("(I2)", status));
  }

  const std::size_t n = std::max<std::size_t>(trimmed_length(line), 1);
  const std::string shown = std::string(line.substr(0, std::min(n, line.size()))) +
                            std::string(n > line.size() ? n - line.size() : 0, ' ');
  const bool quoted = n < 130;
  add_message_line(findfmt_messages, quoted ? " '" + shown + "'" : " " + shown);

  if (position <= 0) return;
  const std::size_t dashes = static_cast<std::size_t>(position);
  if (quoted)
    add_message_line(findfmt_messages,
                     position == 1 ? std::string(" ") + "  ^----" : " " + std::string(dashes, '-') + "^");
  else
    add_message_line(findfmt_messages, " " + std::string(dashes - 1, '-') + "^");
}

void findfmt(int lun, std::string& line, std::string_view fields, std::string& format,
             int debug_unit) {
  format = "(";
  findfmt_status = 0;
  findfmt_fields_found = 0;
  ++findfmt_line_number;

  const std::string codes(trimmed(u_case(fields)));
  if (codes.empty()) {
    findfmt_status = st_empty_fields;
    report_findfmt_error(line, 0);
    return;
  }

  if (lun >= 1) {
    for (;;) {
      const int st = fortran_io::read_record(lun, line);
      if (st < 0) {
        findfmt_status = -1;
        add_message_line(findfmt_messages, " => Non FATAL End of file !,  logical unit: " +
                                               fortran_io::fmt("(I4)", lun));
        return;
      }
      if (st > 0) {
        findfmt_status = -100 - st;
        report_findfmt_error(line, 0);
        return;
      }
      if (debug_unit > 0) fortran_io::write_record(debug_unit, trimmed(line));
      // A line of blanks and tabs alone is a blank line.
      if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '!' || line[0] == '#') {
        ++findfmt_line_number;
        continue;
      }
      break;
    }
  }

  // A tab is a blank wherever it stands: one column, so that the format
  // built reads the caller's line (which gets the blanks too) column for
  // column.
  std::replace(line.begin(), line.end(), '\t', ' ');
  const int L = static_cast<int>(trimmed_length(line));
  int p = 0;
  const auto fail = [&](int status, int position) {
    findfmt_status = status;
    report_findfmt_error(line, position);
  };

  // Once the line is exhausted the remaining fields read one blank column
  // each, which gives 0 or a blank text.
  bool exhausted = false;
  for (const char c : codes) {
    const Field_Code code = sgetftmfield(c);
    std::string descriptor;
    switch (code.kind) {
      case Field_Kind::invalid:
        fail(st_invalid_field_code, p);
        return;
      case Field_Kind::integer:
      case Field_Kind::real: {
        const bool real = code.kind == Field_Kind::real;
        if (exhausted) {
          descriptor = real ? real_descriptor(1) : integer_descriptor(1);
          break;
        }
        const Field_Scan s = treatnumerfield(line, L, p, real);
        if (s.status == st_no_character) {
          findfmt_status = st_no_character;  // nothing to point at
          return;
        }
        if (s.status != 0) {
          fail(s.status, s.position);
          return;
        }
        descriptor = real ? real_descriptor(s.width) : integer_descriptor(s.width);
        break;
      }
      case Field_Kind::character: {
        if (exhausted) {
          descriptor = character_descriptor(1, code.max_chars);
          break;
        }
        if (L == 0 && p == 0) {
          descriptor = character_descriptor(0, code.max_chars);
          break;
        }
        const Field_Scan s = treatmcharfield(line, L, p, code.max_chars);
        if (s.status != 0) {
          fail(s.status, s.position);
          return;
        }
        descriptor = character_descriptor(s.skipped, s.width);
        break;
      }
    }
    if (!buildfmt(format, descriptor)) {
      fail(st_format_full, p);
      return;
    }
    if (!exhausted && L > 0) ++findfmt_fields_found;
    exhausted = p >= L;
  }
  format.back() = ')';
}

// ---------------------------------------------------------------------------

namespace {

// An unsigned number written with digits only; anything else counts as 0.
// A number above the longest record (a width or count no record has) is
// kept as one more than it, so that the caller refuses it.
long long digits_value(std::string_view s) {
  if (s.empty()) return 0;
  long long v = 0;
  for (char c : s) {
    if (!is_digit(c)) return 0;
    v = std::min<long long>(10 * v + (c - '0'), fortran_io::longest_record + 1LL);
  }
  return v;
}

}  // namespace

void numcol_from_numfmt(std::string_view format, int& columns) {
  columns = 0;
  std::string work;
  for (char c : u_case(format))
    if (c != ' ') work.push_back(c);
  work = work.size() >= 2 ? work.substr(1, work.size() - 2) : std::string();

  bool illegal = false;
  long long total = 0;
  std::size_t from = 0;
  while (from <= work.size() && !illegal) {
    const std::size_t comma = std::min(work.find(',', from), work.size());
    std::string_view d = std::string_view(work).substr(from, comma - from).substr(0, 10);
    d = d.substr(0, std::min(d.find('.'), d.size()));
    const std::size_t letter = d.find_first_of("FIGEX");
    if (letter == std::string_view::npos) {
      illegal = true;
      columns = 0;
      break;
    }
    long long repeat = 1;
    long long width = 0;
    if (letter == 0) {
      width = digits_value(d.substr(1));
    } else if (d[letter] == 'X') {
      width = digits_value(d.substr(0, letter));
    } else {
      repeat = digits_value(d.substr(0, letter));
      width = digits_value(d.substr(letter + 1));
    }
    // Columns beyond the longest record are no record's: the format is
    // refused, and the sum never leaves the integers.
    total += repeat * width;
    if (total > fortran_io::longest_record) {
      illegal = true;
      break;
    }
    from = comma + 1;
  }
  columns = illegal ? 0 : static_cast<int>(total);
  if (illegal || columns == 0)
    detail::set_string_error("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
}

}  // namespace tlvr::string_utilities
