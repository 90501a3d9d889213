// What the units of tesklar share besides the program data: the console
// unit, the banner of the console and of the ".tpcr" file, the error lines
// of a molecule, and the test of what a block needs.
#pragma once

#include <string>
#include <string_view>

#include "tesklar.h"
#include "tlvr_fortran_io.h"

namespace tesklar {

inline constexpr int console_unit = 6;

// The three banner lines, the version line and the line of 18 blanks.
inline void write_program_banner(int unit) {
  namespace fio = tlvr::fortran_io;
  fio::write_record(unit, "  ----------------------------------------------------------------------");
  fio::write_record(unit, "  PROGRAM TESKLAR: Conversion of molecules to rigid bodies for Pradex");
  fio::write_record(unit, "  ----------------------------------------------------------------------");
  fio::write_record(unit, "                  (December 2004)");
  fio::write_record(unit, "                  ");
}

// Whether a work record can give a rigid-body block: it has atoms, and the
// fractional form has their positions.
bool has_block_values(const Molecule& record);

// The error lines of molecule n: into the ".tpcr" file with three blanks
// before the message, on the console with four.
void write_error_lines(int n, std::string_view message);

}  // namespace tesklar
