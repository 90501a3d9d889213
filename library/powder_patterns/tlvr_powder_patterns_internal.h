// Machinery the units of the diffraction-pattern module share: raising the
// error, point counts taken from file values, the constant-step grid and
// the intensity range, keyword values and blank-separated words of lines,
// the input file on a unit of its own, and the scope that keeps the text
// runtime's error state as the caller left it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::powder_patterns::detail {

// Raises the module's error with the message, kept whole.
void set_error(std::string_view message);
// The refusal of a writer whose pattern holds a value that is no finite
// number at point `point` (from 1), nothing written: " Point <i> holds a
// value that is not a finite number: nothing written to <name>" (the point
// first, as a long name is cut at the message's width).
void set_not_finite_error(std::string_view name, int point);

// Point counts from values a file gives: the nearest integer (halves away
// from zero) or the integer part, held within the range of int; NaN gives 0,
// which every reader refuses as a count.
int nearest_count(double value);
int truncated_count(double value);

// x(i) = x_min + (i - 1) step, (i - 1) taken to single precision first; and
// the x of the points 1..npoints in double precision, the decimal x_min +
// (i - 1) step of the numbers the header wrote (Grid_X).
float grid_x(float x_min, float step, int i);
void fill_grid_x(Powder_Pattern_Type& pattern);

// The points 1..n the pattern's x and y arrays hold: npoints, or fewer when
// an array is shorter (0 for npoints below 1).
int points_held(const Powder_Pattern_Type& pattern);

// y_min and y_max over the points 1..npoints; with no point the largest
// single-precision real and its negative.
void set_y_range(Powder_Pattern_Type& pattern);

// When the keyword stands in the line, `value` gets the text after it with
// its leading blanks removed, and the result is true.
bool keyword_value(std::string_view line, std::string_view keyword, std::string& value);

// The line with its leading blanks removed.
std::string_view shifted_left(std::string_view line);

// The words of the text: maximal runs of characters other than the blank.
std::vector<std::string_view> blank_words(std::string_view text);

// A fixed field of the line (columns first .. first + width - 1, from 1)
// read with the edit descriptor, e.g. "(F8.0)" or "(F9.3)" for three implied
// decimals; a field beyond the line's end reads as blank. Nothing when it
// does not read.
std::optional<float> fixed_field(std::string_view line, std::size_t first, std::size_t width,
                                 std::string_view format);

// Opens the file for writing (replacing it) on a free unit of the text
// runtime; -1, with " Error opening the file: <name> for writing!" raised,
// when it cannot be opened.
int open_for_writing(const std::string& name);

// Reads the next record of the unit cut to `width` characters. Returns 0, < 0
// at the end of the file, > 0 on a read error.
int read_line(int unit, std::string& line, std::size_t width);

// A file opened for reading on a free unit of the text runtime, closed when
// the object goes, whichever way the reading ends. A file that does not
// exist raises " The file <name> doesn't exist", one that cannot be opened
// " Error opening the file: <name>"; is_open() is then false.
class Input_File {
 public:
  explicit Input_File(const std::string& name);
  ~Input_File();
  Input_File(const Input_File&) = delete;
  Input_File& operator=(const Input_File&) = delete;
  bool is_open() const { return unit_ > 0; }
  int unit() const { return unit_; }
  // Closes the file now; the runtime's status of the close.
  int close();

 private:
  int unit_ = -1;
};

// The readers' own reads of numbers may fail on damaged files; they report
// that through the module's error, and give the text runtime's error state
// back as it was when the reader was entered.
using fortran_io::Runtime_Error_Kept;

}  // namespace tlvr::powder_patterns::detail
