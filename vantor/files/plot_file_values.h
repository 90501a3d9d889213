// What the two plot files (the .jzx plot file and the graphics file) share:
// the order of their nine colours and four legend places, the numbers of
// their limit, graduation, text, grid and frame lines written in one layout
// and read with one rule, and names written as one free-format item.
#pragma once

#include <functional>
#include <string>

#include "reader_support.h"
#include "tlvr_fortran_io.h"
#include "vantor_params.h"

namespace vantor::plot_values {

// Colour k (0 to 8): main title, X legend, Y legend, X graduations, Y
// graduations, background screen, background text, background plot, frame.
int& colour_field(int k);
// Legend place k (0 to 3): X legend, Y legend, main title, file names.
Legend_Record& position_record(int k);

int flag(bool b);
// The text padded with blanks to `width` columns.
std::string padded(std::string text, std::size_t width);
// A name or title as one free-format item: between double quotes when a
// blank, a comma or a slash would end it (or when it is empty or begins with
// a quote), bare otherwise.
std::string item_text(const std::string& text);

// The number of numbers of a value text (0 for a blank one); Lecture_ok is
// kept.
int count_of(const std::string& value);
// List-directed values of a text; true when all read, each real as a finite
// number ("nan", "inf" or a value beyond its type, such as 1e39 for a real
// of single precision or 1e400, does not read).
template <class... Args>
bool read_values(const std::string& text, Args&... values) {
  return reading::list_values(text, values...) == 0;
}

// A real in 15 columns with 5 decimals, or, when that does not hold it with
// a blank before it (|x| from 1e9 up), in 15 columns of scientific form:
// either reads back as the same number.
std::string real_text(float x);

// The values written on the limits line of axis 'X' or 'Y': the zoom range,
// the first and last graduation in use, and the automatic-end and extra
// minor-tic flags: four times 2X and `real_text`, then "(3(2X,I2))".
std::string limits_text(char axis);
// A limits line read: 2 values (the range), 6 (with the first and last
// graduation and the two automatic-end flags) or 7 (with the extra minor
// tics flag) into the axis' zoom range, graduation limits and flags; false
// (nothing stored) for another count or a value that does not read.
bool read_limits(char axis, const std::string& value);

// The numbers of major intervals (0 automatic) and of minor intervals of
// both axes, "(4I3)" (each written whole when I3 cannot hold it).
std::string graduations_text();
// 2 values (the major intervals; no minor ones) or 4; another count reads
// nothing. The automatic graduations follow the major counts. False when a
// value does not read.
bool read_graduations(const std::string& value);

// The X, Y and negative graduation texts and the file-name legend written,
// "(4I3)" of 1 or 0.
std::string write_text_flags();
std::string grid_text();
// The frame width, its line thickness and the tic thicknesses and lengths,
// "(F5.2,9(2X,I3))".
std::string frame_text();
// 1 value (the width), 6 (width, frame line, then the major and minor
// thickness and length shared by both axes) or 10 (as written); then the
// width outside 0.2 .. 0.8 becomes 0.7 (the one read kept in largeur_tmp)
// and each thickness or length outside 0 .. 9 its default. False (nothing
// stored) for another count or a value that does not read.
bool read_frame(const std::string& value);

// A legend place line: the label, x and y in F6.3 and the rotation in F5.1
// (each written whole when its field cannot hold it).
std::string position_text(const std::string& label, const Legend_Record& legend);

// A colour value: a colour text "RGB(r,g,b)" or one integer; false when it
// does not read.
bool read_colour(const std::string& text, int& colour);

// A reading that fails leaves the store as it was: the settings are kept
// aside while `read` runs and put back when it gives false (the point
// arrays, which the plot-file readers write only once the whole file has
// read, stay where they are); the failure's message line and box are kept.
// Lecture_ok tells the outcome.
bool read_keeping_store(const std::function<bool()>& read);

}  // namespace vantor::plot_values
