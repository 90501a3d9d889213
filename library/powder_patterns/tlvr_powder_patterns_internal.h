// Machinery the units of the diffraction-pattern module share: raising the
// error, point counts taken from file values, the constant-step grid and
// the intensity range, keyword values of header lines, and the scope that
// keeps the text runtime's error state as the caller left it.
#pragma once

#include <string>
#include <string_view>

#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::powder_patterns::detail {

// Raises the module's error with the message (cut to 150 characters).
void set_error(std::string_view message);

// Point counts from values a file gives: the nearest integer (halves away
// from zero) or the integer part, held within the range of int; NaN gives 0,
// which every reader refuses as a count.
int nearest_count(double value);
int truncated_count(double value);

// x(i) = x_min + (i - 1) step for the points 1..npoints, (i - 1) taken to
// single precision first.
float grid_x(float x_min, float step, int i);
void fill_grid_x(Powder_Pattern_Type& pattern);

// y_min and y_max over the points 1..npoints; with no point the largest
// single-precision real and its negative.
void set_y_range(Powder_Pattern_Type& pattern);

// When the keyword stands in the line, `value` gets the text after it with
// its leading blanks removed, and the result is true.
bool keyword_value(std::string_view line, std::string_view keyword, std::string& value);

// The line with its leading blanks removed.
std::string_view shifted_left(std::string_view line);

// Reads the next record of the unit cut to `width` characters. Returns 0, < 0
// at the end of the file, > 0 on a read error.
int read_line(int unit, std::string& line, std::size_t width);

// The readers' own reads of numbers may fail on damaged files; they report
// that through the module's error, and give the text runtime's error state
// back as it was when the reader was entered.
using fortran_io::Runtime_Error_Kept;

}  // namespace tlvr::powder_patterns::detail
