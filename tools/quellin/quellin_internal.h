// What the units of quellin share besides the program data: columns of
// input lines, small vector sums, the images of a point under G_k, and the
// stops on damaged or oversized input with their messages.
#pragma once

#include <string>
#include <string_view>

#include "quellin.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace quellin {

using tlvr::zero_based;

// Name of the input file, for the messages that point into it.
inline std::string input_file_name;

// A text of numbers read back in free format (the engine's BASR and BASI
// lines) or by people (the atoms of the listing and the block file): a
// value too wide for its field, or running into the field before it, is
// written as the shortest text of it after a blank, never as stars.
using tlvr::fortran_io::fmt_readable;

// Columns first .. last of a line (from 1), as far as the line reaches.
std::string column_range(std::string_view line, std::size_t first, std::size_t last);
// Column first to the end of the line.
std::string from_column(std::string_view line, std::size_t first);

inline Vec3f sum(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3f difference(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// R x + t of operator g of G_k.
Vec3f image_of(int g, const Vec3f& x);
// Brings each component of v into [0, 1) by whole cells and returns the
// lattice vector added to it.
Vec3f reduce_into_cell(Vec3f& v);

// The line cannot be read: " => Error reading " and the line, with where it
// stands, on the console; the program stops with status 1.
[[noreturn]] void stop_reading_error(std::string_view line, int line_number);
// A block whose lines end before all it announces are read.
[[noreturn]] void stop_block_cut_short(std::string_view header, int line_number);
// The input asks for more than a bound of the program's data: the bound on
// the console, and a stop with status 1.
[[noreturn]] void stop_at_limit(const std::string& what, int limit, const std::string& unit_text);
// The construction of G_k or its irreps meets a case it does not handle:
// the case on the console and a stop with status 1.
[[noreturn]] void refuse_construction(const std::string& why);
// The space group cannot be built: the two lines of the message and a stop.
[[noreturn]] void stop_without_space_group(std::string_view group_text);
// The console lines that say no space group was built from the text, with
// the library's reason.
void say_space_group_not_determined(std::string_view group_text);

}  // namespace quellin
