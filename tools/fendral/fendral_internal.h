// Machinery shared by the units of fendral: the common line rules of the
// input sections, failures of a reader, and number reading.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Sets input_error and the message (cut to 120 characters), clears ok.
void fail(bool& ok, std::string_view message);
// A message of a refused line: the text, " at line ", the line number.
std::string at_line(std::string_view what, int k);
// Console line through the text runtime.
void console(std::string_view line);

// List-directed values from the text; false on a bad or missing value.
template <class... Args>
bool read_values(std::string_view text, Args&&... outs) {
  tlvr::fortran_io::Runtime_Error_Kept kept;
  return tlvr::fortran_io::read_list(text, std::forward<Args>(outs)...) == 0;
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
