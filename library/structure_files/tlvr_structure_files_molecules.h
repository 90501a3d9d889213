// Structure files of molecular crystals: QZF molecule blocks read into and
// written from a molecular crystal (free atoms plus rigid molecules), and
// the reading of any structure file into one.
#pragma once

#include <optional>
#include <string_view>

#include "tlvr_molecular_crystals.h"
#include "tlvr_structure_files.h"

namespace tlvr::structure_files {

using molecular_crystals::Molecular_Structure_Type;
using molecular_crystals::Rigid_Molecule_Type;

// ---- Reading -------------------------------------------------------------------
// The molecule blocks ("MOLE"/"MOLEX" instructions) of QZF phase block
// `phase` (1 when absent) become the crystal's molecules; a block without
// molecule lines leaves the crystal as it is. An "XYZ_FRAME p1 p2 p3" line
// after a molecule's lines (and before the next "MOLE" line) orients the
// molecule by the local frame of the three fractional points, centred on
// p3, in the crystal's cell. A block the molecule reader rejects stops the
// reading with its message; the molecules read before it stay.
void qzf_read_molecules(Structure_Lines lines, int nlines, Molecular_Structure_Type& crystal,
                        std::optional<int> phase = std::nullopt);

// As read_structure_file, into a molecular crystal: the cell, the group and
// the free atoms of the file, and for QZF files the molecule blocks. After a
// successful read in a cell with positive lengths every molecule is marked
// as placed in the crystal.
void read_structure_file_mol(std::string_view filename, Molecular_Structure_Type& crystal,
                             std::optional<std::string_view> mode = std::nullopt,
                             std::optional<int> phase = std::nullopt, Job_Header_Type* job = nullptr,
                             File_Lines_Type* lines = nullptr, std::optional<std::string_view> frame = std::nullopt);

// ---- Writing (to a unit the caller has opened; 6 when none is given) ------------
// The whole QZF file of the crystal: the head from its own cell and group,
// then its free atoms and molecule blocks.
void write_qzf_mol_crystal(int unit, const Molecular_Structure_Type& crystal,
                           std::optional<std::string_view> title = std::nullopt);
// The free-atom table (nothing when there are no free atoms), then one
// "MOLEX" block per molecule: placement, refinement codes and atoms.
void write_qzf_mol_blocks(const Molecular_Structure_Type& crystal, std::optional<int> unit = std::nullopt);
// The free-atom table alone ("!  No atoms ..." when there are none).
void write_qzf_atom_arrays(const Molecular_Structure_Type& crystal, std::optional<int> unit = std::nullopt);

}  // namespace tlvr::structure_files
