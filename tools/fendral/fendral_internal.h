// Machinery shared by the units of fendral: the common line rules of the
// input sections, failures of a reader, and number reading.
#pragma once

#include <algorithm>  // min
#include <cmath>      // isfinite
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
  std::string kept_args;  // the argument text with its case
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
// A line of a section whose first word is a number is a line of values or
// of refinement codes; one that no keyword line took (its keyword line left
// out) fails the reading at its line, naming the lines it would belong to.
// True when it did.
bool refuse_orphan_values(bool& ok, const Section_Line& line, int k, std::string_view owners);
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

// ---- the values of a line, read whole ----------------------------------------
// Every number of a keyword line or of the line of codes, of values or of
// layers after it is read by the keyword rule of the library: the words of
// the line (split at blanks, tabs and commas, up to a "!" that begins a
// remark) are exactly the fields the line holds, each one number whole
// ("3e1" is 30), a whole number for a count or a number, and a fraction n/m
// only where the input takes one (positions, stacking vectors, occupancies
// and probabilities).
struct Fraction_Field {
  float& value;
};
struct Field {
  enum class Kind { real, real64, whole, fraction } kind;
  void* target;
};
inline void add_fields(std::vector<Field>& f, float& x) { f.push_back({Field::Kind::real, &x}); }
inline void add_fields(std::vector<Field>& f, double& x) { f.push_back({Field::Kind::real64, &x}); }
inline void add_fields(std::vector<Field>& f, int& x) { f.push_back({Field::Kind::whole, &x}); }
inline void add_fields(std::vector<Field>& f, Fraction_Field x) { f.push_back({Field::Kind::fraction, &x.value}); }
inline void add_fields(std::vector<Field>& f, std::span<float> x) {
  for (float& v : x) add_fields(f, v);
}
inline void add_fields(std::vector<Field>& f, std::span<int> x) {
  for (int& v : x) add_fields(f, v);
}
// Reads the fields from the words of the text; they are set only when every
// field reads. False with `why` otherwise: "'2.5' is not a whole number",
// "'x' is not a number", "it holds 3 values, more than the 2 it takes".
bool read_field_list(std::string_view text, const std::vector<Field>& fields, std::string& why);
template <class... Fields>
bool read_fields(std::string_view text, std::string& why, Fields&&... fields) {
  std::vector<Field> list;
  (add_fields(list, std::forward<Fields>(fields)), ...);
  return read_field_list(text, list, why);
}
// The words of a line's values, split and cut at a remark as above.
std::vector<std::string> value_words(std::string_view text);
// The fields from the text, or the reader's failure "<message>: <why>"
// at the line taken last (fail) and false.
void fail(bool& ok, std::string_view message);
template <class... Fields>
bool values_or_fail(bool& ok, std::string_view message, std::string_view text, Fields&&... fields) {
  std::string why;
  if (read_fields(text, why, std::forward<Fields>(fields)...)) return true;
  fail(ok, std::string(message) + ": " + why);
  return false;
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
