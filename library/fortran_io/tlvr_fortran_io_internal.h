// Inside the Fortran-style text runtime: a format string compiled into a flat
// program of edit descriptors and group brackets, shared by the writer and the
// reader. Not for use outside the tlvr_fortran_io units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::fortran_io::detail {

// What one instruction of a compiled format does.
enum class Edit_Kind {
  group_open,   // '(' with its repeat count
  group_close,  // ')' closing the group opened at `partner`
  text_a,       // A / Aw
  integer_i,    // Iw / Iw.m
  fixed_f,      // Fw.d
  exp_e,        // Ew.d / Ew.dEe
  exp_d,        // Dw.d
  sci_es,       // ESw.d / ESw.dEe
  general_g,    // Gw.d / Gw.dEe
  logical_l,    // Lw
  skip_x,       // nX
  tab_t,        // Tn
  tab_left,     // TLn
  tab_right,    // TRn
  slash,        // '/': next record
  colon,        // ':': stop when no items remain
  literal,      // '...' or "..."
  blank_null,   // BN: blanks in numeric input fields are ignored
  blank_zero,   // BZ: blanks in numeric input fields are zeros
  sign_plus,    // SP: write '+' on positive numbers
  sign_default  // S / SS: no '+'
};

struct Edit {
  Edit_Kind kind = Edit_Kind::literal;
  int repeat = 1;        // repeat count of a data descriptor, a group or '/'
  int w = -1;            // field width (-1: none given)
  int d = -1;            // decimals or significant digits
  int e = -1;            // exponent digits (Ee), minimum digits (Iw.m)
  std::size_t partner = 0;  // matching bracket of a group
  std::string text;      // literal text; the descriptor as written, for messages
};

struct Compiled_Format {
  std::vector<Edit> edits;
  std::size_t reversion = 0;  // where the format restarts when items remain
  bool has_data_edit = false;
  bool reversion_has_data_edit = false;  // a data edit at or after `reversion`
};

// True for descriptors that take an item.
inline bool is_data_edit(Edit_Kind k) {
  return k == Edit_Kind::text_a || k == Edit_Kind::integer_i || k == Edit_Kind::fixed_f ||
         k == Edit_Kind::exp_e || k == Edit_Kind::exp_d || k == Edit_Kind::sci_es ||
         k == Edit_Kind::general_g || k == Edit_Kind::logical_l;
}

// Compiles a format (outer parentheses optional, case and blanks free).
// On an error returns false and sets `message`.
bool compile_format(std::string_view format, Compiled_Format& out, std::string& message);

// How a walk through a format ended.
enum class Format_Run {
  finished,              // no items left, or the visitor stopped the transfer
  no_data_in_reversion,  // items remain and the part the format reverts to takes none
  too_many_steps         // the format repeats without end between two items
};

// Steps one transfer may take: enough for any real format (a few per item),
// far below what a group repeated millions of times inside another needs.
inline constexpr std::size_t format_step_limit = 10'000'000;
inline constexpr std::size_t format_steps_per_item = 1'000;

// Walks a compiled format the way a Fortran data transfer does: data edits
// take the next item while items remain; at the final parenthesis with items
// remaining a new record starts and the format reverts. The visitor gets
// each edit to perform; data edits come with the index of their item.
// Visitor: bool data(const Edit&, std::size_t item); bool control(const Edit&);
// bool new_record(); each returns false to stop the transfer.
template <class Visitor>
Format_Run run_format(const Compiled_Format& f, std::size_t n_items, Visitor& v) {
  struct Frame {
    std::size_t open;
    int left;
  };
  std::vector<Frame> stack;
  std::size_t item = 0;
  std::size_t i = 0;
  const std::size_t end = f.edits.size();
  const std::size_t step_limit = format_step_limit + format_steps_per_item * n_items;
  for (std::size_t steps = 0;; ++steps) {
    if (steps > step_limit) return Format_Run::too_many_steps;
    if (i == end) {
      if (item >= n_items) return Format_Run::finished;
      if (!f.reversion_has_data_edit) return Format_Run::no_data_in_reversion;
      if (!v.new_record()) return Format_Run::finished;
      i = f.reversion;
      stack.clear();
      continue;
    }
    const Edit& e = f.edits[i];
    switch (e.kind) {
      case Edit_Kind::group_open:
        stack.push_back({i, e.repeat});
        ++i;
        break;
      case Edit_Kind::group_close:
        if (!stack.empty() && --stack.back().left > 0) {
          i = stack.back().open + 1;
        } else {
          if (!stack.empty()) stack.pop_back();
          ++i;
        }
        break;
      case Edit_Kind::colon:
        if (item >= n_items) return Format_Run::finished;
        ++i;
        break;
      case Edit_Kind::slash:
        for (int r = 0; r < e.repeat; ++r, ++steps)
          if (!v.new_record()) return Format_Run::finished;
        ++i;
        break;
      default:
        if (is_data_edit(e.kind)) {
          for (int r = 0; r < e.repeat; ++r) {
            if (item >= n_items) return Format_Run::finished;
            if (!v.data(e, item++)) return Format_Run::finished;
          }
        } else if (!v.control(e)) {
          return Format_Run::finished;
        }
        ++i;
        break;
    }
  }
}

// The message of a walk that ended in an error of the format; "" when it
// finished.
std::string format_run_message(Format_Run outcome, std::string_view format, std::size_t n_items);

// Compiled form of a format, kept in a small cache: the same few formats are
// used over and over by the readers and writers of the library.
const Compiled_Format* cached_format(std::string_view format, std::string& message);

// The descriptor as it stands in the format, for messages ("F8.3").
std::string edit_name(const Edit& e);

}  // namespace tlvr::fortran_io::detail
