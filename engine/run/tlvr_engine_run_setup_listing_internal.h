// Machinery the units of the set-up's echo share: the units it writes to,
// the run's title as the listings show it, the atoms of a phase and the lines
// that go to the listing, the summary or both.
#pragma once

#include <algorithm>  // max
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::detail {

inline constexpr int listing_unit = 7;
inline constexpr int summary_unit = 8;
inline constexpr int symmetry_unit = 3;
inline constexpr int run_summary_unit = 2;

// The run's title as the listings show it: without a leading "COMM", trimmed.
std::string Listed_Title();

// The note on the structure file that the phase's second flag line asks for
// (More not 0), to the listing and the summary.
void Write_Structure_File_Note(int phase);

// Atom `atom` of phase ph, the index-th of its phase: its Mult (the
// multiplicity of its position) and its occupancy / (Mult / M) in
// Relative_Occupancy; the position is that of its atom line, or `at`.
void store_multiplicity(int phase, int atom, int index);
void store_multiplicity(int phase, int atom, int index, const std::array<float, 3>& at);

// The positions of the atoms of phase ph in their order: those of their
// atom lines, or in a rigid-body phase those its groups give (its atom
// lines may hold placeholders), from the current values (angles in
// radians).
std::vector<std::array<float, 3>> atom_positions(int phase);

// The atom slot of the first atom of phase ph: the atoms of the phases
// before it come first.
inline int first_atom_of(int phase) {
  int before = 0;
  for (int q = 1; q < phase; ++q) before += std::max(0, at1(Phase_Flags, q).Nat);
  return before + 1;
}

// The atoms of phase ph that fit the atom table.
inline int atom_count(int phase) {
  return std::clamp(at1(Phase_Flags, phase).Nat, 0, Max_Atoms - first_atom_of(phase) + 1);
}

// A line to a unit of the run, nothing when the unit is not open.
inline void to_unit(int unit, std::string_view line) {
  if (fortran_io::is_unit_open(unit)) fortran_io::write_record(unit, line);
}
inline void to_listing(std::string_view line) { to_unit(listing_unit, line); }
inline void to_summary(std::string_view line) { to_unit(summary_unit, line); }
inline void to_both(std::string_view line) {
  to_listing(line);
  to_summary(line);
}

// The numbers of a listing line as the format lays them out, apart and
// each one whole (fmt_apart): a line with a value too wide for its field
// (an Rphi of -1234.567 in F10.5, a time-of-flight origin of 20000 in F8.3)
// writes that value as its shortest text, the rest of the line moving right.
template <class... Args>
std::string Listing_Row(std::string_view format, const Args&... items) {
  return fortran_io::fmt_apart(format, items...);
}

// The start of an atom's row: a blank, the label (6 characters), a blank and
// the species (4 characters).
std::string atom_row_start(int atom);
// The codeword of an atom parameter as the control file gives it, whether or
// not the codewords are decoded (the decoding leaves the multiplier in the
// cell).
float atom_codeword(int atom, int slot);
// The spherical-harmonics record of a SASH atom: its kind and count, the
// matrix to its local axes and the indices of its terms; the text lines (not
// the matrix rows) begin with `indent`.
void write_sash_description(int atom, std::string_view indent);
// The values (or codewords) of the atom's parameters first..first+count-1.
std::vector<float> atom_parameters(int atom, int first, int count, bool codes);

}  // namespace tlvr::engine::detail
