// Input of the Fortran-style text runtime: records read by edit descriptors
// and list-directed, from text or from units.
#include <algorithm>  // max
#include <array>
#include <cctype>     // isdigit, tolower
#include <charconv>   // from_chars: correctly rounded conversion of the decimal text, to_chars
#include <limits>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"  // equal_nocase, starts_with_nocase
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"  // read_whole_fields
#include "tlvr_fortran_io_internal.h"

namespace tlvr::fortran_io::detail {

namespace {

// Yields the next record of a text (records separated by '\n') or of a
// unit: 0, or < 0 at the end, > 0 on a unit error. A record of a text is a
// view into it, one of a unit is kept in `storage`; either stays valid until
// the next record is asked for.
struct Record_Source {
  std::string_view text;
  std::size_t pos = 0;
  bool done = false;
  bool from_unit = false;
  int unit = 0;
  std::string storage;

  int operator()(std::string_view& rec) {
    if (from_unit) {
      const int st = read_record(unit, storage);
      rec = storage;
      return st;
    }
    if (done) return -1;
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      rec = text.substr(pos);
      done = true;
    } else {
      rec = text.substr(pos, nl - pos);
      pos = nl + 1;
      done = pos == text.size();  // a final '\n' ends the last record, it starts none
    }
    if (!rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
    return 0;
  }
};

Record_Source text_records(std::string_view text) {
  Record_Source source;
  source.text = text;
  return source;
}

Record_Source unit_records(int unit) {
  Record_Source source;
  source.from_unit = true;
  source.unit = unit;
  return source;
}

int input_failure(const std::string& message) {
  raise_error(fortran_io_error, fortran_io_error_message, message);
  return 1;
}

const char* target_type_name(const In_Target& t) {
  switch (t.index()) {
    case 0: return "integer";
    case 1: return "long integer";
    case 2: return "single real";
    case 3: return "double real";
    case 4: return "logical";
    default: return "text";
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The field as a number's text: blanks dropped (BN) or read as zeros after
// the first non-blank (BZ).
std::string numeric_text(std::string_view field, bool blank_zero) {
  std::string s;
  bool started = false;
  std::size_t end = field.size();
  if (!blank_zero)
    while (end > 0 && is_blank(field[end - 1])) --end;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = field[i];
    if (is_blank(c)) {
      if (blank_zero && started) s += '0';
    } else {
      s += c;
      started = true;
    }
  }
  return s;
}

// Whether blanks stand between the characters of a field (not only before
// and after them).
bool parted_by_a_blank(std::string_view field) {
  const std::size_t first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::size_t last = field.find_last_not_of(" \t");
  return field.substr(first, last - first + 1).find_first_of(" \t") != std::string_view::npos;
}

bool parse_integer(std::string_view s, long long& v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return false;
  unsigned long long mag = 0;
  const unsigned long long limit =
      neg ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ULL
          : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    const unsigned digit = static_cast<unsigned>(s[i] - '0');
    if (mag > (limit - digit) / 10) return false;
    mag = mag * 10 + digit;
  }
  v = neg ? static_cast<long long>(0ULL - mag) : static_cast<long long>(mag);
  return true;
}

// The text of a number being composed: on the stack while it is short (as
// every number of a data field is), in a string beyond.
class Number_Text {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  void push_back(char c) {
    if (size_ < small_.size()) {
      small_[size_] = c;
    } else {
      if (size_ == small_.size()) large_.assign(small_.data(), size_);
      large_ += c;
    }
    ++size_;
  }
  void append_integer(long long n) {
    std::array<char, 24> text{};
    const auto r = std::to_chars(text.data(), text.data() + text.size(), n);
    for (const char* c = text.data(); c != r.ptr; ++c) push_back(*c);
  }
  std::string_view view() const {
    return size_ <= small_.size() ? std::string_view(small_.data(), size_) : std::string_view(large_);
  }

 private:
  std::array<char, 64> small_{};
  std::string large_;
  std::size_t size_ = 0;
};

// A Fortran real: [sign] digits [. digits] [exponent], the exponent being a
// letter E, D or Q with an optional sign, or a sign alone, then digits.
// Without a point the last d digits are decimals. "" is zero.
template <class T>
bool parse_real(std::string_view s, int d, T& v) {
  if (s.empty()) {
    v = 0;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  const std::string_view rest = s.substr(i);
  if (text::equal_nocase(rest, "inf") || text::equal_nocase(rest, "infinity")) {
    v = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  if (text::starts_with_nocase(rest, "nan") && (rest.size() == 3 || rest[3] == '(')) {
    v = std::numeric_limits<T>::quiet_NaN();
    return true;
  }
  // The significant digits (leading zeros dropped), then "e" and the scale:
  // the text from_chars rounds correctly. Short numbers are composed on the
  // stack, long ones in a string.
  Number_Text digits;
  int n_digits = 0, frac = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      ++n_digits;
      if (point) ++frac;
      if (!digits.empty() || c != '0') digits.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (n_digits == 0) {
    // a lone point (with its sign) reads as zero; nothing else without digits does
    if (!point || i != s.size()) return false;
    v = neg ? -T(0) : T(0);
    return true;
  }
  long long ex = 0;
  if (i < s.size()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    if (c == 'e' || c == 'd' || c == 'q') ++i;
    else if (c != '+' && c != '-') return false;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
      if (ex < 100000) ex = ex * 10 + (s[i] - '0');
    }
    if (eneg) ex = -ex;
  }
  if (digits.empty()) {
    v = neg ? -T(0) : T(0);
    return true;
  }
  const std::size_t significant = digits.size();
  const long long scale = ex - (point ? frac : d);
  digits.push_back('e');
  digits.append_integer(scale);
  const std::string_view text = digits.view();
  T mag{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), mag);
  if (r.ec == std::errc::result_out_of_range) {
    // beyond the type: overflow to infinity, underflow to zero
    mag = scale + static_cast<long long>(significant) > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (r.ec != std::errc()) {
    return false;
  }
  v = neg ? -mag : mag;
  return true;
}

// T or F after optional blanks and an optional point; the rest is ignored.
bool parse_logical(std::string_view s, bool& v) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  if (i == s.size()) return false;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  if (c != 't' && c != 'f') return false;
  v = c == 't';
  return true;
}

// Stores an integer in an int target, checking its range.
bool store_integer(const In_Target& t, long long v) {
  if (auto* p = std::get_if<int*>(&t)) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    **p = static_cast<int>(v);
    return true;
  }
  *std::get<long long*>(t) = v;
  return true;
}

bool is_integer_target(const In_Target& t) { return t.index() <= 1; }
bool is_real_target(const In_Target& t) { return t.index() == 2 || t.index() == 3; }

// Converts a numeric text into an integer or real target. False when the text
// is not a number of that kind.
bool store_number(const In_Target& t, std::string_view text, int d) {
  if (is_integer_target(t)) {
    long long v = 0;
    if (!text.empty() && !parse_integer(text, v)) return false;
    return store_integer(t, v);
  }
  if (auto* f = std::get_if<float*>(&t)) return parse_real(text, d, **f);
  return parse_real(text, d, *std::get<double*>(t));
}

struct Reader {
  const std::vector<In_Target>& targets;
  Record_Source next;
  std::string_view rec;
  std::size_t pos = 0;
  bool blank_zero = false;
  bool whole_numbers = false;  // a number field parted by a blank is no number
  int status = 0;
  int held = 0;  // the items up to the last one whose field holds characters

  bool new_record() {
    pos = 0;
    status = next(rec);
    return status == 0;
  }

  std::string field(int w) {
    std::string f = pos < rec.size() ? std::string(rec.substr(pos, static_cast<std::size_t>(w))) : std::string();
    f.resize(static_cast<std::size_t>(w), ' ');
    return f;
  }

  // Whether the field is blank where the record holds characters after it
  // (from column `after`): a value left out of a record whose later values
  // stand in their columns, which a writer of the record never leaves.
  bool blank_before_a_value(std::string_view f, std::size_t after) const {
    return f.find_first_not_of(" \t") == std::string_view::npos && after < rec.size() &&
           rec.substr(after).find_first_not_of(" \t") != std::string_view::npos;
  }

  bool fail(const std::string& what, const Edit& e, std::size_t item, const std::string& f) {
    status = input_failure(what + " for item " + std::to_string(item + 1) + " (" + edit_name(e) +
                           ") in field '" + f + "' at column " + std::to_string(pos + 1));
    return false;
  }

  bool wrong_target(const Edit& e, std::size_t item) {
    status = input_failure("Cannot read the " + std::string(target_type_name(targets[item])) +
                           " item " + std::to_string(item + 1) + " with " + edit_name(e));
    return false;
  }

  bool read_text(const Edit& e, std::size_t item) {
    auto* s = std::get_if<std::string*>(&targets[item]);
    if (!s) return wrong_target(e, item);
    if (e.w < 0) {
      **s = pos < rec.size() ? std::string(rec.substr(pos)) : std::string();
      pos = std::max(pos, rec.size());
    } else {
      **s = field(e.w);
      pos += static_cast<std::size_t>(e.w);
    }
    return true;
  }

  bool read_logical(const Edit& e, std::size_t item) {
    auto* b = std::get_if<bool*>(&targets[item]);
    if (!b) return wrong_target(e, item);
    const std::string f = field(e.w);
    if (!parse_logical(f, **b)) return fail("Bad logical value", e, item, f);
    pos += static_cast<std::size_t>(e.w);
    return true;
  }

  bool data(const Edit& e, std::size_t item) {
    const In_Target& t = targets[item];
    if (e.kind == Edit_Kind::text_a) return read_text(e, item);
    if (e.kind == Edit_Kind::logical_l) return read_logical(e, item);
    if (e.kind == Edit_Kind::general_g) {
      if (std::holds_alternative<std::string*>(t)) return read_text(e, item);
      if (std::holds_alternative<bool*>(t)) return read_logical(e, item);
    }
    if (e.w == 0) {
      status = input_failure("Zero width " + edit_name(e) + " in an input format");
      return false;
    }
    const bool fits = e.kind == Edit_Kind::integer_i ? is_integer_target(t)
                      : e.kind == Edit_Kind::general_g ? is_integer_target(t) || is_real_target(t)
                                                       : is_real_target(t);
    if (!fits) return wrong_target(e, item);
    const std::string f = field(e.w);
    if (f.find_first_not_of(" \t") != std::string::npos) held = static_cast<int>(item) + 1;
    if (whole_numbers && !blank_zero && parted_by_a_blank(f))
      return fail(is_integer_target(t) ? "A blank inside the integer" : "A blank inside the real number", e, item, f);
    // A blank integer field stays the 0 of a blank field: the counter
    // numbers of the counter layouts, which a blank leaves 0, are integers.
    if (whole_numbers && !blank_zero && is_real_target(t) && blank_before_a_value(f, pos + static_cast<std::size_t>(e.w)))
      return fail("No real number, where values follow it,", e, item, f);
    const std::string text = numeric_text(f, blank_zero);
    if (!store_number(t, text, e.d < 0 ? 0 : e.d))
      return fail(is_integer_target(t) ? "Bad integer" : "Bad real number", e, item, f);
    pos += static_cast<std::size_t>(e.w);
    return true;
  }

  bool control(const Edit& e) {
    switch (e.kind) {
      case Edit_Kind::literal:
        status = input_failure("Text literal '" + e.text + "' in an input format");
        return false;
      case Edit_Kind::skip_x:
      case Edit_Kind::tab_right: pos += static_cast<std::size_t>(e.w); break;
      case Edit_Kind::tab_left:
        pos = pos > static_cast<std::size_t>(e.w) ? pos - static_cast<std::size_t>(e.w) : 0;
        break;
      case Edit_Kind::tab_t: pos = static_cast<std::size_t>(e.w - 1); break;
      case Edit_Kind::blank_null: blank_zero = false; break;
      case Edit_Kind::blank_zero: blank_zero = true; break;
      default: break;  // sign control concerns output only
    }
    return true;
  }
};

int read_formatted_from(Record_Source next, std::string_view format, const std::vector<In_Target>& t,
                        bool whole_numbers = false, int* held = nullptr) {
  std::string message;
  const Compiled_Format* f = cached_format(format, message);
  if (!f) return input_failure(message);
  if (!f->has_data_edit && !t.empty())
    return input_failure("Format \"" + std::string(format) + "\" has no descriptor for the items");
  Reader r{t, std::move(next), {}, 0, false, whole_numbers, 0, 0};
  if (!r.new_record()) return r.status;
  const Format_Run outcome = run_format(*f, t.size(), r);
  if (held) *held = r.held;
  if (outcome != Format_Run::finished) return input_failure(format_run_message(outcome, format, t.size()));
  return r.status;
}

// ------------------------------------------------------------ list-directed

struct List_Value {
  bool null = true;
  bool quoted = false;
  std::string text;
  std::size_t column = 0;
};

struct List_Reader {
  const std::vector<In_Target>& targets;
  Record_Source next;
  std::string_view rec;
  std::size_t pos = 0;
  std::size_t item = 0;
  bool slash = false;

  void skip_blanks() {
    while (pos < rec.size() && is_blank(rec[pos])) ++pos;
  }
  bool at_separator() const {
    return pos >= rec.size() || is_blank(rec[pos]) || rec[pos] == ',' || rec[pos] == '/';
  }

  // A constant that starts at pos: quoted text or characters up to a separator.
  int read_constant(List_Value& v) {
    v.null = false;
    v.column = pos + 1;
    const char q = rec[pos];
    if (q == '\'' || q == '"') {
      v.quoted = true;
      for (++pos; pos < rec.size(); ++pos) {
        if (rec[pos] == q) {
          if (pos + 1 < rec.size() && rec[pos + 1] == q) {
            v.text += q;
            ++pos;
          } else {
            ++pos;
            return 0;
          }
        } else {
          v.text += rec[pos];
        }
      }
      return input_failure("Unterminated quoted text at column " + std::to_string(v.column) +
                           " of list input '" + std::string(rec) + "'");
    }
    const std::size_t start = pos;
    while (!at_separator()) ++pos;
    v.text.assign(rec.substr(start, pos - start));
    return 0;
  }

  // After a value: blanks, then at most one comma, or a slash that ends it all.
  void skip_separator() {
    skip_blanks();
    if (pos < rec.size() && rec[pos] == ',') ++pos;
    else if (pos < rec.size() && rec[pos] == '/') slash = true;
  }

  int store(const List_Value& v) {
    const In_Target& t = targets[item];
    if (v.null) return 0;
    auto bad = [&](const char* what) {
      return input_failure(std::string(what) + " '" + v.text + "' for item " +
                           std::to_string(item + 1) + " at column " + std::to_string(v.column) +
                           " of list input");
    };
    if (auto* s = std::get_if<std::string*>(&t)) {
      **s = v.text;
      return 0;
    }
    if (auto* b = std::get_if<bool*>(&t)) {
      if (v.quoted || !parse_logical(v.text, **b)) return bad("Bad logical value");
      return 0;
    }
    if (v.quoted || !store_number(t, v.text, 0))
      return bad(is_integer_target(t) ? "Bad integer" : "Bad real number");
    return 0;
  }

  int run() {
    int st = next(rec);
    if (st != 0) return st;
    while (item < targets.size()) {
      skip_blanks();
      if (pos >= rec.size()) {
        pos = 0;
        st = next(rec);
        if (st != 0) return st;
        continue;
      }
      if (rec[pos] == '/') return 0;
      List_Value v;
      int repeat = 1;
      if (rec[pos] == ',') {
        ++pos;  // a null value, its comma its separator
      } else {
        // r*value or r*: the repeat count is digits right before a '*'
        std::size_t k = pos;
        while (k < rec.size() && std::isdigit(static_cast<unsigned char>(rec[k]))) ++k;
        if (k > pos && k < rec.size() && rec[k] == '*') {
          long long r = 0;
          if (!parse_integer(rec.substr(pos, k - pos), r) || r <= 0 || r > 1000000000)
            return input_failure("Bad repeat count at column " + std::to_string(pos + 1) +
                                 " of list input '" + std::string(rec) + "'");
          repeat = static_cast<int>(r);
          pos = k + 1;
          if (!at_separator() && (st = read_constant(v)) != 0) return st;
        } else if ((st = read_constant(v)) != 0) {
          return st;
        }
        skip_separator();
      }
      for (int r = 0; r < repeat && item < targets.size(); ++r, ++item)
        if ((st = store(v)) != 0) return st;
      if (slash) return 0;
    }
    return 0;
  }
};

}  // namespace

int read_items(std::string_view records, std::string_view format, const std::vector<In_Target>& t) {
  return read_formatted_from(text_records(records), format, t);
}

int read_whole_field_items(std::string_view records, std::string_view format, const std::vector<In_Target>& t,
                           int* held) {
  return read_formatted_from(text_records(records), format, t, true, held);
}

int read_items(int unit, std::string_view format, const std::vector<In_Target>& t) {
  return read_formatted_from(unit_records(unit), format, t);
}

int read_list_items(std::string_view text, const std::vector<In_Target>& t) {
  List_Reader r{t, text_records(text), {}, 0, 0, false};
  return r.run();
}

int read_list_items(int unit, const std::vector<In_Target>& t) {
  List_Reader r{t, unit_records(unit), {}, 0, 0, false};
  return r.run();
}

}  // namespace tlvr::fortran_io::detail
