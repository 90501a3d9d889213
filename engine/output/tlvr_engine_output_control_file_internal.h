// The machinery the units of the updated control file share: the text being
// built, line by line through the formatted-output runtime, and the writers
// of its blocks in file order.
#pragma once

#include <string>
#include <string_view>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::detail {

// The updated control file as it grows: each call adds the records that the
// format makes of the items, every record ended by a new line.
class Pcr_Text {
 public:
  template <class... Args>
  void put(std::string_view format, const Args&... items) {
    text_ += fortran_io::fmt(format, items...);
    text_ += '\n';
  }
  // A line written as it stands (a comment from literals, a copied line).
  void line(std::string_view text) {
    text_ += text;
    text_ += '\n';
  }
  // A line of its text without trailing blanks.
  void trimmed(std::string_view text) { line(text::trimmed(text)); }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// "-> Patt#" suffixes and the like: the pattern or phase number as I2 and I3.
std::string i2(int n);
std::string i3(int n);

// The line "!" that separates blocks.
inline void separator(Pcr_Text& out) { out.line("!"); }

// The blocks in file order; each reads the engine's data and changes only
// what the file's conventions ask (signs restored, forced flags).
void Write_Instrument_Lines(Pcr_Text& out);           // wavelength or absorption lines, VARY and FIX
void Write_Cycle_And_List_Lines(Pcr_Text& out);       // cycles, ranges, points, regions, factors, count
void Write_Zero_And_Background_Lines(Pcr_Text& out);  // zero lines, microabsorption, background
// The block of phase ph; `sash_records` counts the SASH records written so
// far in this file.
void Write_Phase_Block(Pcr_Text& out, int phase, int& sash_records);
// The profile block of phase ph in pattern p with its special reflections.
void Write_Profile_Block(Pcr_Text& out, int phase, int pattern);
void Write_Closing_Blocks(Pcr_Text& out);  // limits, searches, restraints, plot range

}  // namespace tlvr::engine::detail
