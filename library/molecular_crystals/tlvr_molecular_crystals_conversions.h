// Molecule conversions out of Z-matrix form and out of Cartesian form (into
// fractional and spherical coordinates), and the conversions chained through
// Cartesian coordinates.
//
// Every conversion follows one shape: a given result record is emptied on
// entry, before any test; on failure mol_error is set with the message and
// nothing else is written; on success the result record, when given,
// receives the converted molecule and the molecule is left as it was, and
// without one the molecule itself is replaced by its converted form. None of
// them clears the error state: a caller that wants the outcome of one call
// runs Init_Err_Molec first and tests mol_error afterwards.
#pragma once

#include "tlvr_crystal_metrics.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// Z-matrix ("Z") to Cartesian ("C") coordinates in the molecule's own frame:
// atom 1 at the origin with connectivity (0,0,0), atom 2 on +x with (1,0,0),
// atom 3 in the xy plane with (1,2,0) when its N1 is 1 and (2,1,0) otherwise,
// every further atom from its three reference atoms. A positive torsion puts
// the atom on the side of (R2-R1) x (R3-R2). An atom from the fourth on with a
// reference number 0 (or outside 1..n_atoms) keeps its three Z-matrix values.
void Zmatrix_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// Cartesian ("C") to fractional ("F") coordinates of the cell, for a molecule
// placed in a crystal: each atom x becomes centre + Orth_Cr_cel (M x), M the
// stored orientation matrix when has_orient_matrix is set, else the matrix
// of rotation_kind and angles, which is then stored with the flag set.
void Cartesian_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// Cartesian ("C") to spherical ("S") coordinates: each atom becomes
// (r, theta, phi) of its own position vector, angles in degrees, phi 0 on the
// polar axis (within the tolerance of the 3-D numerics).
void Cartesian_to_Spherical(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// ---- Chained through Cartesian coordinates ------------------------------------------
// Each runs its two single conversions in place on a working copy. After each
// step the error flag is read as it stands (a flag set before the call counts
// as a failure of the first step) and a failure replaces the step's message
// with the chained routine's own; nothing is then written. Zmatrix_to_Fractional
// alone runs both steps untested and always hands out what they left.

// "Z" -> "F" through Zmatrix_to_Cartesian and Cartesian_to_Fractional. A
// molecule not placed in a crystal ends in Cartesian form, with the error of
// Cartesian_to_Fractional set.
void Zmatrix_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                           Rigid_Molecule_Type* result = nullptr);

// "S" -> "F" through Spherical_to_Cartesian and Cartesian_to_Fractional.
void Spherical_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// "Z" -> "S" through Zmatrix_to_Cartesian and Cartesian_to_Spherical.
void Zmatrix_to_Spherical(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// "F" -> "S" through Fractional_to_Cartesian and Cartesian_to_Spherical. For a
// molecule not placed in a crystal the first step orients it on its atoms
// 1, 2, 3 and clears the error state; fewer than three atoms then fail there.
void Fractional_to_Spherical(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// "F" -> "Z" through Fractional_to_Cartesian and Cartesian_to_Zmatrix (given
// the cell). Fewer than three atoms fail in the second step.
void Fractional_to_Zmatrix(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                           Rigid_Molecule_Type* result = nullptr);

}  // namespace tlvr::molecular_crystals
