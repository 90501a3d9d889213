// Number fields of the Fortran-style runtime for the files of data columns
// (x, intensity, sigma): fields written so that a reader taking numbers in
// free format gets every value back whole, and records of fixed columns read
// so that every field holds one whole number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_fortran_io.h"

namespace tlvr::fortran_io {

namespace detail {
int read_whole_field_items(std::string_view records, std::string_view format, const std::vector<In_Target>& t,
                           int* held = nullptr);
}  // namespace detail

// read_formatted for records of data as the format's own writers write
// them, each number whole in its field: a number field holds one number, or
// nothing where the record holds nothing after it (a record that ends
// early). A field whose characters a blank parts ("- 1", "12 5": what a
// word or a sign alone in place of a value leaves when the values after it
// move over) is refused as no number, where read_formatted takes its
// characters together (BN) and so reads another value; so is a blank real
// field before a value of the record, which read_formatted reads as 0 (a
// blank integer field is 0 for both: the counter numbers of data records,
// which a blank leaves 0). Returns as read_formatted; after BZ, blanks are
// zeros as there.
//       read_whole_fields("  - 1 ", "(F6.0)", x)          -> > 0; read_formatted gives x = -1
//       read_whole_fields("      12.5", "(F6.0,F4.0)", x, y) -> > 0; read_formatted gives x = 0
//       read_whole_fields("  12.5", "(F6.0,F4.0)", x, y)    -> 0, x = 12.5, y = 0
//       read_whole_fields("  12.5", "(F6.0)", x)          -> 0, x = 12.5
template <class... Args>
int read_whole_fields(std::string_view records, std::string_view format, Args&&... outs) {
  std::vector<detail::In_Target> t;
  (detail::push_target(t, outs), ...);
  return detail::read_whole_field_items(records, format, t);
}

// read_whole_fields, and in `held` the items of the record up to the last
// one whose field holds characters: those its values stand in (a record of
// points that ends before the field of a point it must hold holds fewer).
//       read_whole_fields_held(" 12.5  3.0", "(3F5.0)", held, x, y, z)  -> 0, held = 2, z = 0
template <class... Args>
int read_whole_fields_held(std::string_view records, std::string_view format, int& held, Args&&... outs) {
  std::vector<detail::In_Target> t;
  (detail::push_target(t, outs), ...);
  held = 0;
  return detail::read_whole_field_items(records, format, t, &held);
}

// The value fixed-point with the decimals asked for, and with as many more as
// it needs to read back as the same value (one that would need nine more is
// written in its shortest form instead), right-justified in `width` columns,
// or in a wider field where it needs one. The field always begins with a
// blank, so that fields written one after the other stay apart. A value that
// is no finite number is written as Fw.d writes it, after a blank. A double
// reads back as the same double: up to seventeen significant digits.
//       exact_fixed_field(57.999f, 10, 0)    -> "    57.999"
//       exact_fixed_field(1234.5f, 10, 4)    -> " 1234.5000"
//       exact_fixed_field(123456.5f, 10, 4)  -> " 123456.5000"
//       exact_fixed_field(16777217.0, 15, 5) -> " 16777217.00000"
std::string exact_fixed_field(float value, int width, int decimals);
std::string exact_fixed_field(double value, int width, int decimals);

// The number a file wrote for a value read in single precision, for a
// double-precision store fed by a single-precision reader: the float's exact
// value where it has at most nine significant digits (0.0205078125f), else
// the shortest decimal text that reads back as the float (10.05f gives
// 10.05, not 10.050000190734863, so that a save writes 10.05 again). A
// value that is no finite number stays as it is.
double written_value(float value);

// Whether a value held in double precision is one every data file and
// program holds: a finite number within the single-precision reals (1e39
// is not, as it is not when read in single precision).
bool within_single_precision(double value);

}  // namespace tlvr::fortran_io
