// The own frame of a molecule: bringing three reference atoms to the head of
// its atom list, orienting its Cartesian coordinates on them, and turning
// fractional coordinates into Cartesian ones in the molecule's frame.
#pragma once

#include <optional>

#include "tlvr_crystal_metrics.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// Shortest distance (angstrom) that still fixes a frame axis: the x-axis atom
// must lie farther than this from the origin atom, and the xy-plane atom
// farther than this from the line through the two.
inline constexpr float frame_min_distance = 1.0e-4f;

// Moves atoms origin_atom, xaxis_atom and xyplane_atom (numbers from 1;
// absent: 1, 2, 3) to places 1, 2 and 3; the other atoms keep their order
// behind them. All seventeen per-atom arrays move together; with
// has_connectivity set, every connectivity entry is renumbered to follow its
// atom. Clears the error state on entry. Fails when two of the numbers are
// equal, when a number that is not already at its place names no atom, or when
// a result record is given for a molecule without atoms. The result goes to
// *result when given (emptied on entry, left empty on failure), else back into
// the molecule; a failing call never changes the molecule.
void Fix_Reference(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                   std::optional<int> origin_atom = std::nullopt, std::optional<int> xaxis_atom = std::nullopt,
                   std::optional<int> xyplane_atom = std::nullopt);

// Reorders the atoms with Fix_Reference, then re-expresses the Cartesian
// coordinates in the frame of atoms 1, 2, 3: atom 1 at the origin, atom 2 on
// +x, atom 3 in the xy plane with y > 0, right-handed. Only the coordinates
// change (besides what Fix_Reference does). *axes_matrix, when given, receives
// the frame axes e1, e2, e3 as its columns: shifted old position = axes times
// new position. Fails (besides Fix_Reference's failures) for fewer than three
// atoms and for reference atoms that coincide or lie on one line. Output as
// for Fix_Reference; the error state is that of this call alone.
void Fix_Orient_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                          std::optional<int> origin_atom = std::nullopt, std::optional<int> xaxis_atom = std::nullopt,
                          std::optional<int> xyplane_atom = std::nullopt, Mat3<float>* axes_matrix = nullptr);

// Fractional ("F") to Cartesian ("C") coordinates with the cell's
// orthogonalisation matrix C. A molecule placed in a crystal keeps its place:
// each atom becomes R^t C (f - centre), R being orient_matrix, or, without
// one, the matrix of rotation_kind and angles, which the result then carries
// (has_orient_matrix set). A molecule not placed in a crystal becomes C f and
// is then oriented on its atoms 1, 2, 3 by Fix_Orient_Cartesian (which clears
// the error state). Follows the conversion frame: result emptied on entry,
// handed the converted copy, else the molecule is converted in place.
void Fractional_to_Cartesian(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

}  // namespace tlvr::molecular_crystals
