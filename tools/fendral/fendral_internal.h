// Machinery shared by the units of fendral: the common line rules of the
// input sections, failures of a reader, and number reading.
#pragma once

#include <algorithm>  // min
#include <cmath>      // isfinite
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "fendral.h"
#include "tlvr_fortran_io.h"

namespace fendral::detail {

// A line of a section after the common rules: upper-cased and left-adjusted,
// its keyword (first word, at most 25 characters) and its argument text;
// `kept` is the line left-adjusted with its case.
struct Section_Line {
  std::string upper;
  std::string keyword;
  std::string args;
  std::string kept;
};

// Line k (from 1) of the input; "" outside the file.
const std::string& flts_line(int k);
// Removes leading blanks (only blanks).
std::string left_adjust(std::string_view text);
std::string without_trailing_blanks(std::string_view text);
// The line split by the common rules; false for a blank or comment line.
bool section_line(int k, Section_Line& line);
// The first line of a section and its last (the line before the next
// header found after it).
struct Section_Extent {
  int first = 0;
  int last = -1;
};

// Sets input_error and the message (cut to 120 characters), clears ok. A
// message that names no line gets the line the readers took last, with its
// text.
void fail(bool& ok, std::string_view message);
// The same for what a whole section lacks: the section and its line.
void fail_in_section(bool& ok, std::string_view message, int header_line);
// A message of a refused line: the text, " at line ", the line number.
std::string at_line(std::string_view what, int k);
// Console line through the text runtime.
void console(std::string_view line);

// Whether a value read holds only finite numbers (texts and integers always).
template <class T>
bool finite_values(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isfinite(value);
  } else if constexpr (requires { value.begin(); value.end(); } && !std::is_same_v<T, std::string>) {
    for (const auto& v : value)
      if (!finite_values(v)) return false;
    return true;
  } else {
    return true;
  }
}

// List-directed values from the text; false on a bad or missing value, and on
// a value that reads as infinite or not-a-number (the engine would loop on it
// or form its indices from it).
template <class... Args>
bool read_values(std::string_view text, Args&&... outs) {
  tlvr::fortran_io::Runtime_Error_Kept kept;
  if (tlvr::fortran_io::read_list(text, outs...) != 0) return false;
  return (finite_values(outs) && ...);
}

// The number of values (words separated by blanks or commas) of a text, up
// to a "!" that begins a comment: a value too many is no value to pass over.
inline int value_count(std::string_view text) {
  text = text.substr(0, std::min(text.size(), text.find('!')));
  int n = 0;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" ,", at)) != std::string_view::npos) {
    ++n;
    at = text.find_first_of(" ,", at);
  }
  return n;
}

// One code slot of the model, as the passes over the codes visit them: its
// code and parameter number in place, its value as read, and where it is:
// global slot k; value k of atom a of distinct layer b; value k of the
// transition a -> b.
enum class Slot_Kind { global, atom, transition };
struct Code_Slot {
  float* code;
  std::int16_t* param_no;
  float value;
  Slot_Kind kind;
  int k, a, b;
};
using Slot_Visitor = std::function<void(const Code_Slot&)>;
// The global slots (when the EXPERIMENTAL section was read), the atoms of the
// distinct layers and the transitions, in this order.
void for_each_code_slot(Stacking_Model& m, const Slot_Visitor& visit);
std::string slot_name(const Code_Slot& slot);

}  // namespace fendral::detail
