// Coordinate conversions of molecules: the frame every conversion follows,
// spherical to Cartesian, the Z-matrix reference atoms of a Cartesian
// molecule, Cartesian and spherical to Z-matrix, and the Z-matrix
// coordinates of a single atom.
#pragma once

#include <optional>
#include <string_view>

#include "tlvr_crystal_metrics.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

// ---- The conversion frame -----------------------------------------------------
// Every conversion of a molecule from one coordinate kind to another runs the
// same steps: a given result record is emptied on entry (so a failing call
// leaves it empty), the input's kind and atom count are tested, the work is
// done on a complete copy of the input, and the copy is handed to the result
// record or, without one, back to the input. The error state is set on
// failure and never cleared.

// What one conversion tells the frame: the kind letter it accepts (upper case,
// compared exactly) and its three failure messages.
struct Conversion_Frame {
  std::string_view from_kind;
  std::string_view wrong_kind_message;
  std::string_view no_atoms_message;
  std::string_view not_dimensioned_message;
};

// Empties a given result record: no atoms, every field zero, false or empty.
void empty_conversion_result(Rigid_Molecule_Type* result);

// The kind and atom-count tests; on failure sets the error state with the
// frame's message and returns false.
bool conversion_input_accepted(const Rigid_Molecule_Type& molecule, const Conversion_Frame& frame);

// Hands the converted working copy out: into the result record (sized for the
// copy's atoms first; the frame's last message if that leaves it without
// atoms) or, without one, into the molecule itself.
void deliver_conversion(const Rigid_Molecule_Type& work, Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result,
                        std::string_view not_dimensioned_message);

// The whole frame around one conversion step. `convert` rewrites the working
// copy (coordinates and kind letter) and returns false after setting the
// error state when it fails; nothing is then handed out.
template <class Convert>
void run_conversion(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result, const Conversion_Frame& frame,
                    Convert&& convert) {
  if (result == &molecule) result = nullptr;  // the molecule as its own result: convert in place
  empty_conversion_result(result);
  if (!conversion_input_accepted(molecule, frame)) return;
  Rigid_Molecule_Type work;
  Clear_Molecule(work, molecule.n_atoms);
  work = molecule;
  if (!convert(work)) return;
  deliver_conversion(work, molecule, result, frame.not_dimensioned_message);
}

// A conversion made of two others, both run in place on the working copy.
// After each the error state is tested (a flag already set before the call
// counts as a failure of the first); a failure replaces the message by the
// chained conversion's own one for that step.
template <class First, class Second>
void run_chained_conversion(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result, const Conversion_Frame& frame,
                            First&& first, std::string_view first_failed_message, Second&& second,
                            std::string_view second_failed_message) {
  run_conversion(molecule, result, frame, [&](Rigid_Molecule_Type& work) {
    first(work);
    if (mol_error) {
      set_mol_error(first_failed_message);
      return false;
    }
    second(work);
    if (mol_error) {
      set_mol_error(second_failed_message);
      return false;
    }
    return true;
  });
}

// ---- Conversions ----------------------------------------------------------------

// Spherical (r, theta, phi in degrees, about the molecule's own origin) to
// Cartesian coordinates: x = r sin(theta) cos(phi), y = r sin(theta) sin(phi),
// z = r cos(theta). Only the coordinates and the kind letter change.
void Spherical_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// The Z-matrix reference atoms (N1, N2, N3) of every atom of a Cartesian
// molecule, stored in atom_conn; neighbours are atoms dmin <= d <= dmax apart
// (defaults 0.6 and 3.0), two hydrogens never. When some atom has no neighbour
// before it, the atoms are first renumbered. Works in place; has_connectivity
// is left to the caller.
void Connectivity(Rigid_Molecule_Type& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

// Cartesian to Z-matrix coordinates (distance to N1, bond angle at N1 towards
// N2, torsion about N1-N2 towards N3). Finds the connectivity of the input
// itself first when it has none. A molecule placed in a crystal gets its
// orientation (and, with a cell, its centre) re-expressed for the Z-matrix's
// own frame; without a cell its atom 1 must sit at the origin.
void Cartesian_to_Zmatrix(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                          const crystal_metrics::Cell_Type* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);

// Spherical to Z-matrix coordinates, through Cartesian ones, all on a working
// copy: the input is never touched when a result record is given.
void Spherical_to_ZMatrix(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                          const crystal_metrics::Cell_Type* cell = nullptr);

// ---- One atom ---------------------------------------------------------------------
// zm = (d, theta, tau): distance from ref_dist, bond angle at ref_dist towards
// ref_angle, torsion about ref_dist-ref_angle towards ref_torsion (degrees).
// x = ref_dist + d (cos theta e1 + sin theta cos tau e2 + sin theta sin tau n)
// with e1 along ref_angle - ref_dist, n along e1 x (ref_torsion - ref_angle),
// e2 = n x e1. No checks: degenerate reference points give undefined values.

// Places the atom x from zm and its reference atoms.
void Zmatrix_Point_To_Cartesian(const Vec3<float>& zm, Vec3<float>& x, const Vec3<float>& ref_dist,
                                const Vec3<float>& ref_angle, const Vec3<float>& ref_torsion);

// Measures zm of the atom x; a torsion within 0.001 of -180 is given as 180.
void Cartesian_Point_To_Zmatrix(Vec3<float>& zm, const Vec3<float>& x, const Vec3<float>& ref_dist,
                                const Vec3<float>& ref_angle, const Vec3<float>& ref_torsion);

}  // namespace tlvr::molecular_crystals
