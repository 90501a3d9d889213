// Compiling Fortran format strings into edit programs, with a small cache.
#include "tlvr_fortran_io_internal.h"
#include "tlvr_fortran_io.h"  // longest_record

#include <cctype>  // toupper, isdigit
#include <map>
#include <memory>

namespace tlvr::fortran_io::detail {

namespace {

// The compiled formats seen so far, by their text. Bounded: formats built at
// run time with varying widths must not grow it without end.
constexpr std::size_t format_cache_limit = 256;
// The transparent comparator lets a string_view be looked up without building a string. The map
// owns the compiled formats, so a pointer handed out by cached_format lives only as long as its
// entry.
std::map<std::string, std::unique_ptr<Compiled_Format>, std::less<>> format_cache;

class Format_Parser {
 public:
  explicit Format_Parser(std::string_view s) : s_(s) {}

  // Makes one pass, appending an edit per bracket, literal or descriptor. A failure returns at
  // once, leaving in `out` the edits read so far, so `out` is usable only after true.
  bool parse(Compiled_Format& out, std::string& message) {
    skip_blanks();
    // Outer parentheses are optional: "(I3,F8.2)" and "I3,F8.2" are the same format.
    if (pos_ < s_.size() && s_[pos_] == '(' && matching_close(pos_) == last_non_blank()) {
      // Strips the pair only when the first '(' closes at the last non-blank character. In
      // "(I3),(F8.2)" it closes at index 3, not 10, so both pairs stay groups.
      ++pos_;
      end_ = last_non_blank();
    } else {
      end_ = s_.size();
    }
    // Indexes into out.edits of the groups still open, innermost last.
    std::vector<std::size_t> open_groups;
    std::size_t last_top_group = 0;
    bool have_top_group = false;
    while (true) {
      // Commas are mostly optional: "I3F8.2" gives two edits. One is needed before a repeat count,
      // because numbers may contain blanks: "I3 2X" reads as width 32 and then X.
      skip_separators();
      if (pos_ >= end_) break;
      const std::size_t start = pos_;
      char c = s_[pos_];
      if (c == '\'' || c == '"') {
        Edit e;
        e.kind = Edit_Kind::literal;
        if (!read_literal(e.text)) return fail(message, start, "unterminated text literal");
        out.edits.push_back(e);
        continue;
      }
      if (c == ')') {
        if (open_groups.empty()) return fail(message, start, "unbalanced ')'");
        Edit e;
        e.kind = Edit_Kind::group_close;
        e.partner = open_groups.back();
        // The closing edit is not pushed yet, so the current size is the index it is about to get.
        out.edits[open_groups.back()].partner = out.edits.size();
        // Only a group at the outermost level counts for reversion, and a later one replaces an
        // earlier one.
        if (open_groups.size() == 1) {
          last_top_group = open_groups.back();
          have_top_group = true;
        }
        open_groups.pop_back();
        out.edits.push_back(e);
        ++pos_;
        continue;
      }
      // -1 means no count was written, which X, T, ':', BN/BZ and S must tell apart from a written
      // 1.
      int repeat = -1;
      if (std::isdigit(static_cast<unsigned char>(c))) {
        repeat = read_number();
        skip_blanks();
        if (pos_ >= end_) return fail(message, start, "repeat count without a descriptor");
        // The count is consumed, so c moves on to what it applies to. A count before a quote or a
        // ')' ends in read_descriptor as an unknown descriptor.
        c = s_[pos_];
        if (repeat == 0) return fail(message, start, "zero repeat count");
      }
      if (c == '(') {
        Edit e;
        e.kind = Edit_Kind::group_open;
        e.repeat = repeat < 0 ? 1 : repeat;
        open_groups.push_back(out.edits.size());
        out.edits.push_back(e);
        ++pos_;
        continue;
      }
      Edit e;
      if (!read_descriptor(repeat, e, message, start)) return false;
      // The text starts at the repeat count, so messages show "3F8.2" and not "F8.2".
      e.text = std::string(s_.substr(start, pos_ - start));
      if (is_data_edit(e.kind)) out.has_data_edit = true;
      out.edits.push_back(e);
    }
    if (!open_groups.empty()) return fail(message, end_, "unbalanced '('");
    // Points at the group's opening edit, so its repeat count applies again: "(I3,2(F8.2),1X)"
    // restarts at edit 1, the '(' of 2(F8.2). With no group the whole format restarts.
    out.reversion = have_top_group ? last_top_group : 0;
    // Scans to the end, past the group itself. "(F8.2,(1X))" reverts to edit 1 and finds no data
    // edit there, so run_format reports an error if items remain instead of looping.
    for (std::size_t k = out.reversion; k < out.edits.size(); ++k)
      if (is_data_edit(out.edits[k].kind)) out.reversion_has_data_edit = true;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  // One past the last character to parse. With outer parentheses stripped it is the index of the
  // closing one, which the main loop therefore never meets.
  std::size_t end_ = 0;

  bool fail(std::string& message, std::size_t at, std::string_view what) const {
    // Positions in messages count from 1. The result is always false, so callers can return it
    // directly or put it after ||.
    message = "Format error: " + std::string(what) + " at position " + std::to_string(at + 1) +
              " of \"" + std::string(s_) + "\"";
    return false;
  }

  std::size_t last_non_blank() const {
    std::size_t n = s_.size();
    while (n > 0 && s_[n - 1] == ' ') --n;
    return n == 0 ? 0 : n - 1;
  }

  // Position of the ')' closing the '(' at `open`, literals skipped.
  std::size_t matching_close(std::size_t open) const {
    // Brackets inside quotes do not count, and a doubled quote stays inside its literal. An
    // unclosed '(' gives npos, which never equals last_non_blank, so parse treats it as a group
    // and reports it.
    int depth = 0;
    for (std::size_t i = open; i < s_.size(); ++i) {
      const char c = s_[i];
      if (c == '\'' || c == '"') {
        for (++i; i < s_.size(); ++i) {
          if (s_[i] == c) {
            if (i + 1 < s_.size() && s_[i + 1] == c) ++i;
            else break;
          }
        }
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return i;
    }
    return std::string_view::npos;
  }

  void skip_blanks() {
    while (pos_ < end_ && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  void skip_separators() {
    while (pos_ < end_ && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == ',')) ++pos_;
  }
  bool at_digit() {
    skip_blanks();
    return pos_ < end_ && std::isdigit(static_cast<unsigned char>(s_[pos_]));
  }
  // An unsigned number; blanks inside are allowed as in Fortran formats.
  int read_number() {
    long long v = 0;
    // at_digit moves over blanks before each digit, so "1 2" is 12. Without any digit the result
    // is 0, so callers check at_digit first.
    while (at_digit()) {
      v = v * 10 + (s_[pos_] - '0');
      if (v > longest_record) v = longest_record;  // far beyond any record; keeps the arithmetic safe
      ++pos_;
    }
    return static_cast<int>(v);
  }
  char upper_at(std::size_t i) const {
    // Past the end it gives '\0', which matches no descriptor letter, so looking one character
    // ahead needs no bounds check.
    return i < end_ ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i]))) : '\0';
  }

  bool read_literal(std::string& text) {
    const char q = s_[pos_++];
    while (pos_ < end_) {
      const char c = s_[pos_++];
      if (c == q) {
        // A doubled quote stands for one quote character: 'it''s' gives it's.
        if (pos_ < end_ && s_[pos_] == q) {
          text += q;
          ++pos_;
        } else {
          return true;
        }
      } else {
        text += c;
      }
    }
    return false;
  }

  // w, w.d and w.dEe after a descriptor letter; `need_d` for F, E, D, ES, G.
  bool read_width(Edit& e, bool need_d, bool allow_e, std::string& message, std::size_t start) {
    // Width 0 passes here; the G and L cases refuse it themselves.
    if (!at_digit()) return fail(message, start, "missing field width");
    e.w = read_number();
    skip_blanks();
    if (pos_ < end_ && s_[pos_] == '.') {
      ++pos_;
      if (!at_digit()) return fail(message, start, "missing digits after '.'");
      e.d = read_number();
    } else if (need_d) {
      return fail(message, start, "missing '.d' in the descriptor");
    }
    skip_blanks();
    // Where an exponent part is allowed, an E straight after the decimals belongs to this
    // descriptor: "E12.4E3" has three exponent digits. After F or D it starts the next descriptor.
    if (allow_e && upper_at(pos_) == 'E') {
      ++pos_;
      if (!at_digit()) return fail(message, start, "missing exponent digits");
      e.e = read_number();
      if (e.e == 0) return fail(message, start, "zero exponent digits");
    }
    return true;
  }

  bool read_descriptor(int repeat, Edit& e, std::string& message, std::size_t start) {
    const char c = upper_at(pos_);
    const char c2 = upper_at(pos_ + 1);
    e.repeat = repeat < 0 ? 1 : repeat;
    ++pos_;
    switch (c) {
      case 'A':
        e.kind = Edit_Kind::text_a;
        if (at_digit()) {
          e.w = read_number();
          if (e.w == 0) return fail(message, start, "zero width");
        }
        return true;
      case 'I':
        e.kind = Edit_Kind::integer_i;
        if (!read_width(e, false, false, message, start)) return false;
        // read_width stores the m of Iw.m in d. It moves to e, where the Edit keeps minimum
        // digits; without an m both end as -1.
        e.e = e.d;  // minimum digits
        e.d = -1;
        return true;
      case 'F':
        e.kind = Edit_Kind::fixed_f;
        return read_width(e, true, false, message, start);
      case 'D':
        e.kind = Edit_Kind::exp_d;
        return read_width(e, true, false, message, start);
      case 'E':
        if (c2 == 'S') {
          ++pos_;
          e.kind = Edit_Kind::sci_es;
          return read_width(e, true, true, message, start);
        }
        // EN is refused by name here; otherwise it would be reported as an E without a width.
        if (c2 == 'N') return fail(message, start, "unsupported descriptor");
        e.kind = Edit_Kind::exp_e;
        return read_width(e, true, true, message, start);
      case 'G':
        e.kind = Edit_Kind::general_g;
        if (!read_width(e, true, true, message, start)) return false;
        return e.w > 0 || fail(message, start, "zero width");
      case 'L':
        e.kind = Edit_Kind::logical_l;
        if (!read_width(e, false, false, message, start)) return false;
        return e.w > 0 || fail(message, start, "zero width");
      case 'X':
        if (repeat < 0) repeat = 1;  // a bare X is one blank
        e.kind = Edit_Kind::skip_x;
        // The count becomes the width, so 5X is one edit that run_format hands to the visitor
        // once, with w = 5.
        e.w = repeat;
        e.repeat = 1;
        return true;
      case 'T':
        if (repeat >= 0) return fail(message, start, "repeat count before T");
        if (c2 == 'L' || c2 == 'R') {
          ++pos_;
          e.kind = c2 == 'L' ? Edit_Kind::tab_left : Edit_Kind::tab_right;
        } else {
          e.kind = Edit_Kind::tab_t;
        }
        if (!at_digit()) return fail(message, start, "missing tab position");
        e.w = read_number();
        // Tn counts columns from 1, while TL0 and TR0 are accepted as moves of nothing.
        if (e.kind == Edit_Kind::tab_t && e.w == 0) return fail(message, start, "tab position 0");
        return true;
      case '/':
        // The repeat count stays on the edit, and run_format starts that many new records for it.
        e.kind = Edit_Kind::slash;
        return true;
      case ':':
        e.kind = Edit_Kind::colon;
        return repeat < 0 || fail(message, start, "repeat count before ':'");
      case 'B':
        if (c2 == 'N' || c2 == 'Z') {
          ++pos_;
          e.kind = c2 == 'N' ? Edit_Kind::blank_null : Edit_Kind::blank_zero;
          return repeat < 0 || fail(message, start, "repeat count before BN/BZ");
        }
        return fail(message, start, "unknown descriptor");
      case 'S':
        if (repeat >= 0) return fail(message, start, "repeat count before S/SP/SS");
        if (c2 == 'P') {
          ++pos_;
          e.kind = Edit_Kind::sign_plus;
        } else {
          if (c2 == 'S') ++pos_;
          e.kind = Edit_Kind::sign_default;
        }
        return true;
      default:
        return fail(message, start, "unknown descriptor");
    }
  }
};

}  // namespace

bool compile_format(std::string_view format, Compiled_Format& out, std::string& message) {
  // Clears what an earlier compilation left, since the parser only appends.
  out = Compiled_Format{};
  Format_Parser p(format);
  return p.parse(out, message);
}

const Compiled_Format* cached_format(std::string_view format, std::string& message) {
  if (auto it = format_cache.find(format); it != format_cache.end()) return it->second.get();
  // Compiled before the cache is touched, so a bad format evicts nothing. It is not remembered
  // either, and fails afresh on each call.
  auto compiled = std::make_unique<Compiled_Format>();
  if (!compile_format(format, *compiled, message)) return nullptr;
  // Clearing frees every cached format, so a pointer from an earlier call must not be kept across
  // a call that may bring in a new format.
  if (format_cache.size() >= format_cache_limit) format_cache.clear();
  auto [it, inserted] = format_cache.emplace(std::string(format), std::move(compiled));
  (void)inserted;
  return it->second.get();
}

std::string edit_name(const Edit& e) { return e.text; }

std::string format_run_message(Format_Run outcome, std::string_view format, std::size_t n_items) {
  const std::string quoted = "\"" + std::string(format) + "\"";
  switch (outcome) {
    case Format_Run::no_data_in_reversion:
      return "Format error: items remain and the part of " + quoted +
             " it reverts to has no data edit descriptor";
    case Format_Run::too_many_steps:
      // The same sum as step_limit in run_format, and the two must change together. For 2 items it
      // gives 10,002,000.
      return "Format error: " + quoted + " takes more than " +
             std::to_string(format_step_limit + format_steps_per_item * n_items) + " steps for " +
             std::to_string(n_items) + " items (a group repeats without end)";
    case Format_Run::finished: break;
  }
  return {};
}

}  // namespace tlvr::fortran_io::detail
