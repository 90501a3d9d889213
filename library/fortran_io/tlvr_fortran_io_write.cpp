// Formatted output of the Fortran-style text runtime: items written into
// records by edit descriptors, with Fortran's widths, rounding and overflow.
#include <algorithm>  // min, max, sort
#include <array>
#include <charconv>   // to_chars: exact, correctly rounded decimal forms
#include <system_error>  // errc
#include <cmath>      // isnan, isinf, signbit, fabs, isfinite
#include <cstdlib>    // abs, strtol
#include <limits>
#include <type_traits>  // is_same_v
#include <utility>    // move

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_fortran_io_internal.h"

namespace tlvr::fortran_io {

namespace detail {

namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

// Right-justifies `s` in `w` columns; w = 0 keeps the text as it is.
std::string right_justified(const std::string& s, int w) {
  if (w == 0) return s;
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string integer_field(long long v, int w, int m, bool plus) {
  const unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                       : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  if (m == 0 && mag == 0) digits.clear();
  if (m > 0 && static_cast<int>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (w == 0 && digits.empty()) digits = "0";
  const std::string sign = v < 0 ? "-" : (plus ? "+" : "");
  return right_justified(sign + digits, w);
}

// Infinity and NaN as Fortran writes them in a field of w columns.
template <class T>
std::string special_field(T x, int w) {
  if (std::isnan(x)) return w == 0 ? "NaN" : (w < 3 ? stars(w) : right_justified("NaN", w));
  const bool neg = std::signbit(x);
  const int avail = w == 0 ? 9 : w;
  std::string s;
  if (avail >= (neg ? 9 : 8)) s = neg ? "-Infinity" : "Infinity";
  else if (avail >= (neg ? 4 : 3)) s = neg ? "-Inf" : "Inf";
  else return stars(w);
  return right_justified(s, w);
}

// Exact decimal text of |x| with `precision` digits in the given form. The
// text is as long as it needs to be: 309 digits before the point for the
// largest double, and any number of digits after it.
template <class T>
std::string decimal_text(T x, std::chars_format form, int precision) {
  std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
  while (true) {
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<T>(std::fabs(x)), form, precision);
    if (r.ec == std::errc{}) {
      buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
      return buf;
    }
    buf.resize(2 * buf.size());
  }
}

// Fw.d. The leading zero before the point is written only when the field has
// room for it; a negative value that rounds to zero keeps its sign.
template <class T>
std::string fixed_field(T x, int w, int d, bool plus) {
  if (!std::isfinite(x)) return special_field(x, w);
  std::string body = decimal_text(x, std::chars_format::fixed, d);
  if (d == 0) body += '.';
  const std::string sign = std::signbit(x) ? "-" : (plus ? "+" : "");
  std::string s = sign + body;
  const bool zero_optional = body.size() > 1 && body[0] == '0' && body[1] == '.';
  if (zero_optional && (w == 0 || static_cast<int>(s.size()) > w) && d > 0)
    s = sign + body.substr(1);
  return right_justified(s, w);
}

// The exponent part of E, D and ES fields: "E+03", "+103" beyond 99 without
// Ee, or "E+003" with e digits. Empty when the exponent does not fit.
std::string exponent_part(int ex, int e, char letter) {
  const int mag = std::abs(ex);
  const char sign = ex < 0 ? '-' : '+';
  std::string digits = std::to_string(mag);
  if (e < 0) {
    if (mag <= 99) return std::string{letter, sign} + (mag < 10 ? "0" : "") + digits;
    if (mag <= 999) return std::string{sign} + digits;
    return {};
  }
  if (static_cast<int>(digits.size()) > e) return {};
  return std::string{letter, sign} + std::string(static_cast<std::size_t>(e) - digits.size(), '0') +
         digits;
}

// Significant digits of |x| rounded to n digits, with the decimal exponent of
// the first digit (x = 0.d1d2... * 10^(exp+1)).
template <class T>
void significant_digits(T x, int n, std::string& digits, int& exp10) {
  if (x == 0) {
    digits.assign(static_cast<std::size_t>(n), '0');
    exp10 = -1;
    return;
  }
  const std::string s = decimal_text(x, std::chars_format::scientific, n - 1);
  const std::size_t epos = s.find('e');
  digits.clear();
  for (std::size_t i = 0; i < epos; ++i)
    if (s[i] != '.') digits += s[i];
  exp10 = static_cast<int>(std::strtol(s.c_str() + epos + 1, nullptr, 10));
}

// Ew.d, Dw.d (0.ddddE+xx) and ESw.d (d.ddddE+xx).
template <class T>
std::string exponent_field(T x, int w, int d, int e, char letter, bool scientific, bool plus) {
  if (!std::isfinite(x)) return special_field(x, w);
  std::string digits;
  int ex = 0;
  significant_digits(x, scientific ? d + 1 : d, digits, ex);
  std::string mantissa;
  int written_exp;
  if (scientific) {
    mantissa = digits.substr(0, 1) + "." + digits.substr(1);
    written_exp = x == 0 ? 0 : ex;
  } else {
    mantissa = "0." + digits;
    written_exp = x == 0 ? 0 : ex + 1;
  }
  const std::string ep = exponent_part(written_exp, e, letter);
  if (ep.empty()) return stars(w);
  const std::string sign = std::signbit(x) ? "-" : (plus ? "+" : "");
  std::string s = sign + mantissa + ep;
  if (!scientific && static_cast<int>(s.size()) > w) s = sign + mantissa.substr(1) + ep;
  return right_justified(s, w);
}

// Gw.d of a real: fixed form for magnitudes from 0.1 to 10^d (after rounding
// to d significant digits) followed by the blanks an exponent would take,
// exponent form otherwise.
template <class T>
std::string general_field(T x, int w, int d, int e, bool plus) {
  if (!std::isfinite(x)) return special_field(x, w);
  const int n = e < 0 ? 4 : e + 2;
  if (d == 0) return exponent_field(x, w, 1, e, 'E', false, plus);
  if (x == 0) return fixed_field(x, w - n, d - 1, plus) + std::string(static_cast<std::size_t>(n), ' ');
  std::string digits;
  int ex = 0;
  significant_digits(x, d, digits, ex);
  if (ex < -1 || ex >= d) return exponent_field(x, w, d, e, 'E', false, plus);
  const int s = ex + 1;  // digits before the point
  if (w - n <= 0) return stars(w);
  const std::string f = fixed_field(x, w - n, d - s, plus);
  if (f[0] == '*') return stars(w);
  return f + std::string(static_cast<std::size_t>(n), ' ');
}

// The current output record with Fortran's positioning: T, TL, TR and X move
// without writing; blanks fill any gap once something is written beyond it.
struct Record {
  std::string text;
  std::size_t pos = 0;
  void put(const std::string& s) {
    if (text.size() < pos) text.resize(pos, ' ');
    text.replace(pos, std::min(s.size(), text.size() - pos), s);
    pos += s.size();
  }
};

bool integer_value(const Out_Item& it, long long& v) {
  if (auto* l = std::get_if<long long>(&it)) v = *l;
  else if (auto* i = std::get_if<int>(&it)) v = *i;
  else return false;
  return true;
}

const char* item_type_name(const Out_Item& it) {
  switch (it.index()) {
    case 0:
    case 5: return "integer";
    case 1: return "single real";
    case 2: return "double real";
    case 3: return "logical";
    default: return "text";
  }
}

// What one formatted write may produce. Far beyond any listing; a format
// that asks for more (huge widths or positions repeated in groups) is refused
// before it exhausts the memory.
constexpr std::size_t max_output_length = std::size_t{1} << 26;

struct Writer {
  const std::vector<Out_Item>& items;
  std::string out;
  Record rec;
  bool plus = false;
  bool failed = false;
  std::string message;
  std::vector<Item_Field>* fields = nullptr;  // where each item went, when asked
  std::size_t record = 0;                     // records ended so far

  bool too_long() {
    failed = true;
    message = "Output of more than " + std::to_string(max_output_length) + " characters";
    return false;
  }

  bool fits(std::size_t more) const { return more <= max_output_length - out.size(); }

  bool put(const std::string& s) {
    if (rec.pos > max_output_length || !fits(std::max(rec.text.size(), rec.pos + s.size()))) return too_long();
    rec.put(s);
    return true;
  }

  bool new_record() {
    if (!fits(rec.text.size() + 1)) return too_long();
    out += rec.text;
    out += '\n';
    rec = Record{};
    ++record;
    return true;
  }

  bool wrong_item(const Edit& e, std::size_t item) {
    failed = true;
    message = "Cannot write the " + std::string(item_type_name(items[item])) + " item " +
              std::to_string(item + 1) + " with " + edit_name(e);
    return false;
  }

  template <class T>
  std::string real_field(const Edit& e, T x) {
    switch (e.kind) {
      case Edit_Kind::fixed_f: return fixed_field(x, e.w, e.d, plus);
      case Edit_Kind::exp_e: return exponent_field(x, e.w, e.d, e.e, 'E', false, plus);
      case Edit_Kind::exp_d: return exponent_field(x, e.w, e.d, e.e, 'D', false, plus);
      case Edit_Kind::sci_es: return exponent_field(x, e.w, e.d, e.e, 'E', true, plus);
      default: return general_field(x, e.w, e.d, e.e, plus);
    }
  }

  // Writes the item and, when asked, records where its field went.
  bool data(const Edit& e, std::size_t item) {
    const std::size_t column = rec.pos;
    if (!write_item(e, item)) return false;
    if (fields) {
      const Out_Item& it = items[item];
      const bool number = std::holds_alternative<float>(it) || std::holds_alternative<double>(it) ||
                          std::holds_alternative<int>(it) || std::holds_alternative<long long>(it);
      fields->push_back({record, column, rec.pos - column, number});
    }
    return true;
  }

  bool write_item(const Edit& e, std::size_t item) {
    const Out_Item& it = items[item];
    if ((e.kind == Edit_Kind::exp_e || e.kind == Edit_Kind::exp_d) && e.d == 0) {
      failed = true;
      message = "Output with " + edit_name(e) + ": no significant digits";
      return false;
    }
    switch (e.kind) {
      case Edit_Kind::text_a: {
        if (!std::holds_alternative<std::string_view>(it)) return wrong_item(e, item);
        const std::string_view s = std::get<std::string_view>(it);
        if (e.w < 0) return put(std::string(s));
        if (static_cast<int>(s.size()) >= e.w) return put(std::string(s.substr(0, e.w)));
        return put(std::string(static_cast<std::size_t>(e.w) - s.size(), ' ') + std::string(s));
      }
      case Edit_Kind::integer_i:
      {
        long long v = 0;
        if (!integer_value(it, v)) return wrong_item(e, item);
        return put(integer_field(v, e.w, e.e, plus));
      }
      case Edit_Kind::logical_l:
        if (!std::holds_alternative<bool>(it)) return wrong_item(e, item);
        return put(right_justified(std::get<bool>(it) ? "T" : "F", e.w));
      case Edit_Kind::general_g:
        // G takes integers, logicals and texts as I, L and A of the same width.
        if (long long v = 0; integer_value(it, v)) {
          return put(integer_field(v, e.w, -1, plus));
        }
        if (auto* b = std::get_if<bool>(&it)) {
          return put(right_justified(*b ? "T" : "F", e.w));
        }
        if (auto* s = std::get_if<std::string_view>(&it)) {
          Edit a = e;
          a.kind = Edit_Kind::text_a;
          (void)s;
          return write_item(a, item);
        }
        [[fallthrough]];
      default:
        if (auto* f = std::get_if<float>(&it)) {
          return put(real_field(e, *f));
        }
        if (auto* d = std::get_if<double>(&it)) {
          return put(real_field(e, *d));
        }
        return wrong_item(e, item);
    }
  }

  bool control(const Edit& e) {
    switch (e.kind) {
      case Edit_Kind::literal: return put(e.text);
      case Edit_Kind::skip_x:
      case Edit_Kind::tab_right: rec.pos += static_cast<std::size_t>(e.w); break;
      case Edit_Kind::tab_left:
        rec.pos = rec.pos > static_cast<std::size_t>(e.w) ? rec.pos - static_cast<std::size_t>(e.w) : 0;
        break;
      case Edit_Kind::tab_t: rec.pos = static_cast<std::size_t>(e.w - 1); break;
      case Edit_Kind::sign_plus: plus = true; break;
      case Edit_Kind::sign_default: plus = false; break;
      default: break;  // BN and BZ concern input only
    }
    return true;
  }
};

// A real in list-directed output: `digits` significant digits, fixed form
// from 0.1 up to 10^digits followed by e+2 blanks, else the scientific form
// with e exponent digits, right-justified in w columns.
template <class T>
std::string list_real(T x, int w, int digits, int e) {
  if (!std::isfinite(x)) return special_field(x, w);
  const int n = e + 2;
  std::string sig;
  int ex = -1;
  if (x != 0) significant_digits(x, digits, sig, ex);
  if (ex < -1 || ex >= digits) return exponent_field(x, w, digits - 1, e, 'E', true, false);
  const int decimals = x == 0 ? digits - 1 : digits - (ex + 1);
  return fixed_field(x, w - n, decimals, false) + std::string(static_cast<std::size_t>(n), ' ');
}

}  // namespace

std::string list_items(const std::vector<Out_Item>& items) {
  std::string r;
  bool previous_text = false;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Out_Item& it = items[k];
    const bool text = std::holds_alternative<std::string_view>(it);
    if (k == 0 || !(text && previous_text)) r += ' ';
    previous_text = text;
    if (auto* s = std::get_if<std::string_view>(&it)) r += *s;
    else if (auto* i = std::get_if<int>(&it)) r += integer_field(*i, 11, -1, false);
    else if (auto* l = std::get_if<long long>(&it)) r += integer_field(*l, 20, -1, false);
    else if (auto* b = std::get_if<bool>(&it)) r += *b ? 'T' : 'F';
    else if (auto* f = std::get_if<float>(&it)) r += list_real(*f, 16, 9, 2);
    else r += list_real(std::get<double>(it), 25, 17, 3);
  }
  return r;
}

std::string format_items(std::string_view format, const std::vector<Out_Item>& items,
                         std::vector<Item_Field>* fields) {
  if (fields) fields->clear();
  std::string message;
  const Compiled_Format* f = cached_format(format, message);
  if (!f) {
    raise_error(fortran_io_error, fortran_io_error_message, message);
    return {};
  }
  if (!f->has_data_edit && !items.empty()) {
    raise_error(fortran_io_error, fortran_io_error_message,
                "Format \"" + std::string(format) + "\" has no descriptor for the items");
    return {};
  }
  Writer w{items, {}, {}, false, false, {}, fields};
  const Format_Run outcome = run_format(*f, items.size(), w);
  if (outcome != Format_Run::finished) {
    w.failed = true;
    w.message = format_run_message(outcome, format, items.size());
  }
  if (!w.failed && !w.fits(w.rec.text.size())) w.too_long();
  if (w.failed) {
    if (fields) fields->clear();
    raise_error(fortran_io_error, fortran_io_error_message, w.message);
    return {};
  }
  w.out += w.rec.text;
  return w.out;
}

namespace {

// ---- Numbers for a free-format reader

bool separates(char c) { return c == ' ' || c == ','; }

bool finite_item(const Out_Item& item) {
  if (const float* f = std::get_if<float>(&item)) return std::isfinite(*f);
  if (const double* d = std::get_if<double>(&item)) return std::isfinite(*d);
  return true;
}

// Whether the token, read list-directed into the item's type, gives a
// number (`exact`: the item's own value).
bool token_reads_as(std::string_view token, const Out_Item& item, Free_Read_Numbers numbers) {
  Runtime_Error_Kept kept;
  const bool exact = numbers == Free_Read_Numbers::exact;
  if (const float* f = std::get_if<float>(&item)) {
    float v = 0.0f;
    return read_list(token, v) == 0 && std::isfinite(v) && (!exact || v == *f);
  }
  if (const double* d = std::get_if<double>(&item)) {
    double v = 0.0;
    return read_list(token, v) == 0 && std::isfinite(v) && (!exact || v == *d);
  }
  long long v = 0;
  const long long want = std::holds_alternative<int>(item) ? std::get<int>(item) : std::get<long long>(item);
  return read_list(token, v) == 0 && v == want;
}

// The field as the reader takes it: one token that neither the text before
// it nor the text after it runs into.
bool field_reads_back(std::string_view line, const Item_Field& f, const Out_Item& item, Free_Read_Numbers numbers) {
  if (f.column + f.width > line.size()) return false;
  const std::string_view field = line.substr(f.column, f.width);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = field.find_last_not_of(' ');
  const std::string_view token = field.substr(first, last - first + 1);
  if (token.find(' ') != std::string_view::npos) return false;
  if (first == 0 && f.column > 0 && !separates(line[f.column - 1])) return false;
  const std::size_t after = f.column + f.width;
  if (last + 1 == f.width && after < line.size() && !separates(line[after])) return false;
  return token_reads_as(token, item, numbers);
}

}  // namespace

// The shortest text that reads back as the item's value; nine (seventeen)
// significant digits where a reader's rounding of the shortest might differ.
std::string shortest_text(const Out_Item& item) {
  std::array<char, 64> buffer{};
  char* const begin = buffer.data();
  char* const end = begin + buffer.size();
  std::string text;
  if (const float* f = std::get_if<float>(&item)) {
    text.assign(begin, std::to_chars(begin, end, *f).ptr);
    if (!token_reads_as(text, item, Free_Read_Numbers::exact))
      text.assign(begin, std::to_chars(begin, end, *f, std::chars_format::general, 9).ptr);
  } else if (const double* d = std::get_if<double>(&item)) {
    text.assign(begin, std::to_chars(begin, end, *d).ptr);
    if (!token_reads_as(text, item, Free_Read_Numbers::exact))
      text.assign(begin, std::to_chars(begin, end, *d, std::chars_format::general, 17).ptr);
  } else {
    text = std::to_string(std::holds_alternative<int>(item) ? std::get<int>(item) : std::get<long long>(item));
  }
  return text;
}

std::vector<std::string> split_records(std::string_view records) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = records.find('\n', start);
    lines.emplace_back(records.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::string join_records(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    if (r > 0) out += '\n';
    out += lines[r];
  }
  return out;
}

std::vector<std::size_t> number_fields_right_to_left(const std::vector<Item_Field>& fields, std::size_t items,
                                                     std::size_t records) {
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < fields.size() && k < items; ++k)
    if (fields[k].number && fields[k].record < records) order.push_back(k);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return fields[a].record != fields[b].record ? fields[a].record < fields[b].record
                                                : fields[a].column > fields[b].column;
  });
  return order;
}

std::string field_replacement(const Item_Field& f, const std::string& text) {
  const std::size_t room = f.column == 0 ? f.width : (f.width > 0 ? f.width - 1 : 0);
  return text.size() <= room ? std::string(f.width - text.size(), ' ') + text : " " + text;
}

std::string separate_joined_numbers(std::string records, std::vector<Item_Field>& fields,
                                    const Joined_Field_Test& joined) {
  // Fields in item order lie in order within each record; a blank put in
  // front of one moves it and every later field of its record.
  std::size_t record = 0, record_start = 0, shift = 0;
  for (Item_Field& f : fields) {
    if (f.record != record) {
      for (; record < f.record; ++record) {
        const std::size_t nl = records.find('\n', record_start);
        if (nl == std::string::npos) return records;
        record_start = nl + 1;
      }
      shift = 0;
    }
    f.column += shift;
    if (!f.number) continue;
    const std::size_t end = records.find('\n', record_start);
    const std::string_view line = std::string_view(records).substr(
        record_start, end == std::string::npos ? std::string::npos : end - record_start);
    if (!joined(line, f)) continue;
    records.insert(record_start + f.column, 1, ' ');
    ++f.column;
    ++shift;
  }
  return records;
}

bool touches_previous_number(std::string_view record, const std::vector<Item_Field>& fields, std::size_t k) {
  const Item_Field& f = fields[k];
  if (f.column == 0 || f.column >= record.size() || f.width == 0 || record[f.column] == ' ') return false;
  if (record[f.column - 1] == ' ') return false;
  for (std::size_t j = k; j-- > 0;) {
    const Item_Field& before = fields[j];
    if (before.record != f.record) return false;
    if (before.width == 0) continue;
    return before.number && before.column + before.width == f.column;
  }
  return false;
}

std::string format_items_apart(std::string_view format, const std::vector<Out_Item>& items) {
  std::vector<Item_Field> fields;
  std::string records = format_items(format, items, &fields);
  records = separate_joined_numbers(std::move(records), fields, [&fields](std::string_view line, const Item_Field& f) {
    return touches_previous_number(line, fields, static_cast<std::size_t>(&f - fields.data()));
  });
  // A finite number too wide for its field (its field of asterisks) is
  // written whole: the line is then the one a free-format reader takes back
  // (fmt_readable), every number of it whole and apart.
  const std::vector<std::string> lines = split_records(records);
  for (std::size_t k = 0; k < fields.size() && k < items.size(); ++k) {
    const Item_Field& f = fields[k];
    if (!f.number || f.width == 0 || !finite_item(items[k])) continue;
    if (f.record >= lines.size() || f.column + f.width > lines[f.record].size()) continue;
    if (std::string_view(lines[f.record]).substr(f.column, f.width).find_first_not_of('*') != std::string_view::npos)
      continue;
    int unwritten = -1;
    return format_free_read(format, items, Free_Read_Numbers::readable, unwritten);
  }
  return records;
}

std::string format_free_read(std::string_view format, const std::vector<Out_Item>& items,
                             Free_Read_Numbers numbers, int& unwritten) {
  unwritten = -1;
  std::vector<Item_Field> fields;
  const std::string records = format_items(format, items, &fields);
  std::vector<std::string> lines = split_records(records);
  for (const std::size_t k : number_fields_right_to_left(fields, items.size(), lines.size())) {
    const Item_Field& f = fields[k];
    std::string& line = lines[f.record];
    if (!finite_item(items[k])) {
      if (unwritten < 0 || static_cast<int>(k) < unwritten) unwritten = static_cast<int>(k);
      continue;
    }
    if (field_reads_back(line, f, items[k], numbers)) continue;
    std::string written = field_replacement(f, shortest_text(items[k]));
    const std::size_t begin = std::min(f.column, line.size());
    const std::size_t end = std::min(f.column + f.width, line.size());
    if (end < line.size() && !separates(line[end])) written += ' ';
    line.replace(begin, end - begin, written);
  }
  return join_records(lines);
}

}  // namespace detail

namespace {

// The digits beyond those asked for that always give a value back: nine
// for a single-precision value, seventeen for a double-precision one.
template <class T>
constexpr int exact_digits = std::is_same_v<T, float> ? 9 : 17;

template <class T>
std::string exact_fixed_field_of(T value, int width, int decimals) {
  const int least = std::max(decimals, 0);
  // The field of the value's text with d decimals: at least `width` columns,
  // and always room for a blank and the zero before the point.
  auto field = [&](int d) {
    const std::string shortest = detail::fixed_field(value, 0, d, false);
    const bool zero_dropped = shortest.starts_with(".") || shortest.starts_with("-.");
    const int needed = static_cast<int>(shortest.size()) + (zero_dropped ? 1 : 0) + 1;
    return detail::fixed_field(value, std::max(width, needed), d, false);
  };
  if (!std::isfinite(value)) return " " + detail::fixed_field(value, std::max(width - 1, 3), least, false);
  const detail::Out_Item item = value;
  // A value with more significant digits than always read back below the
  // decimals asked for is written in its shortest form instead.
  for (int d = least; d <= least + exact_digits<T>; ++d) {
    std::string text = field(d);
    if (detail::token_reads_as(text, item, Free_Read_Numbers::exact)) return text;
  }
  const std::string text = detail::shortest_text(item);
  const int w = std::max(width, static_cast<int>(text.size()) + 1);
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

}  // namespace

std::string exact_fixed_field(float value, int width, int decimals) {
  return exact_fixed_field_of(value, width, decimals);
}
std::string exact_fixed_field(double value, int width, int decimals) {
  return exact_fixed_field_of(value, width, decimals);
}

bool within_single_precision(double value) {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

double written_value(float value) {
  if (!std::isfinite(value)) return value;
  // A float whose exact value has at most nine significant digits (0.5,
  // 0.0205078125) is that value; any other is the shortest text that reads
  // back as it.
  std::array<char, 32> text{};
  const auto nine = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific, 8).ptr;
  double v = value;
  std::from_chars(text.data(), nine, v);
  if (v == static_cast<double>(value)) return v;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  std::from_chars(text.data(), end, v);
  return v;
}

}  // namespace tlvr::fortran_io
