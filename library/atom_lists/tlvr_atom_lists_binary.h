// The atom-list block of the binary result files: a 4-byte count, then 339
// bytes per atom, little-endian, logicals true as four 0xFF bytes.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "tlvr_atom_lists.h"

namespace tlvr::atom_lists {

inline constexpr std::size_t bin_atom_record_size = 339;

// Writes the count and the records 1..natoms (texts blank-padded to their
// widths). Write failures show on the stream's state.
void Save_Atom_List_Binary(const Structure_Atom_List_Type& list, std::ostream& out);

// Reads a block written by Save_Atom_List_Binary. ok is false, with
// err_atom_lists set, when the count cannot be read, is negative, or promises
// more records than the stream holds (the list is then left empty), when
// storage cannot be obtained, or at the first record that cannot be read
// (records before it are complete, natoms keeps the count read). A count of
// 0 leaves the list's records as they were. wyckoff comes back as ".".
void Load_Atom_List_Binary(Structure_Atom_List_Type& list, std::istream& in, bool& ok);

}  // namespace tlvr::atom_lists
