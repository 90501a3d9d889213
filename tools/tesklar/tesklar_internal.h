// What the units of tesklar share besides the program data: the console
// unit, the banner of the console and of the ".tpcr" file, the error lines
// of a molecule, and the test of what a block needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The labels of a block's atoms, four columns each, so that the control file
// reads the block as one rigid body: its first label numbered 1 and every
// other numbered on (C1, C2, ... as the reader tells a body's atoms by the
// number after one or two letters). Labels that break the body (labels that
// restart per element, C1 ... C6 N1 O1, or carry no such number) are listed
// in `breaking`; the block then names every atom by a stem, the first
// letters of the molecule's name (or of its first label), and the atom's
// place in the molecule, unless a molecule of 1000 atoms or more leaves no
// room for the number (`renamed` false, the labels kept).
struct Body_Labels {
  std::vector<std::string> labels;
  std::vector<std::string> breaking;
  bool renamed = false;
};
Body_Labels body_labels(const Molecule& record);

// Every block written puts each atom where the input has it: the atoms of
// the spherical, Cartesian and Z-matrix records (but the form of
// failed_form) are matched to Mol_Fractional's where the record places them
// (Spherical_Input_Atoms ... Zmatrix_Input_Atoms), and a record that puts an
// atom elsewhere is emptied, so that its block is left out, with the error
// lines of molecule n.
void leave_out_misplacing_blocks(int n, int failed_form);

// The error lines of molecule n: into the ".tpcr" file with three blanks
// before the message, on the console with four.
void write_error_lines(int n, std::string_view message);

}  // namespace tesklar
