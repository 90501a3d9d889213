// Number fields of the Fortran-style runtime for files whose readers take
// numbers in free format and must get every value back whole: the writers of
// data columns (x, intensity, sigma) that a reader loads again.
#pragma once

#include <string>

namespace tlvr::fortran_io {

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
