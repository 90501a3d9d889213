// Coordinate conversions of molecules: the shared conversion frame and
// spherical to Cartesian coordinates.
#include "tlvr_molecular_crystals_zmatrix.h"

#include <string>

#include "tlvr_math_general.h"  // sind_sp, cosd_sp

namespace tlvr::molecular_crystals {

// ---- The conversion frame -----------------------------------------------------

void empty_conversion_result(Rigid_Molecule_Type* result) {
  // A null result stands for conversion in place, as in deliver_conversion, and leaves nothing to
  // empty.
  if (result) *result = Rigid_Molecule_Type{};
}

bool conversion_input_accepted(const Rigid_Molecule_Type& molecule, const Conversion_Frame& frame) {
  // The kind is tested before the atom count, so an empty molecule of the wrong kind reports the
  // wrong kind.
  if (molecule.coord_type != frame.from_kind) {
    set_mol_error(frame.wrong_kind_message);
    return false;
  }
  if (molecule.n_atoms < 1) {
    set_mol_error(frame.no_atoms_message);
    return false;
  }
  return true;
}

void deliver_conversion(const Rigid_Molecule_Type& work, Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result,
                        std::string_view not_dimensioned_message) {
  // Without a result the input is overwritten; with one, molecule stays untouched.
  if (!result) {
    molecule = work;
    return;
  }
  // Clear_Molecule dimensions the result for the atom count of work. A count still not positive
  // afterwards means this failed, and the error is set before anything is copied.
  Clear_Molecule(*result, work.n_atoms);
  if (result->n_atoms <= 0) {
    set_mol_error(not_dimensioned_message);
    return;
  }
  *result = work;
}

// ---- Conversions ----------------------------------------------------------------

void Spherical_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result) {
  static constexpr Conversion_Frame frame{
      "S", "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Cartesian: No atoms are defined",
      "Error in Spherical to Cartesian: The optional variable was not dimensioned!"};
  run_conversion(molecule, result, frame, [](Rigid_Molecule_Type& work) {
    for (auto& xyz : work.atom_coord) {
      // Copies are taken because xyz is overwritten below. Angles are in degrees, theta from the z
      // axis and phi from x in the xy plane: (2, 90, 0) becomes (2, 0, 0) up to rounding.
      const float r = xyz[0], theta = xyz[1], phi = xyz[2];
      const float st = math_general::sind_sp(theta), ct = math_general::cosd_sp(theta);
      const float sp = math_general::sind_sp(phi), cp = math_general::cosd_sp(phi);
      xyz = {st * cp * r, st * sp * r, ct * r};
    }
    // The kind must change along with the coordinates, or a second call would accept them as
    // spherical again.
    work.coord_type = std::string(1, 'C');  // from a temporary: a literal trips a false -Wrestrict of gcc 12
    return true;
  });
}

}  // namespace tlvr::molecular_crystals
