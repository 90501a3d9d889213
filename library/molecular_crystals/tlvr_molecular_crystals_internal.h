// Machinery the molecular-crystal units share: the frame every conversion of
// a molecule from one coordinate kind to another runs in.
#pragma once

#include <string_view>

#include "tlvr_molecular_crystals.h"

namespace tlvr::molecular_crystals {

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

// Sizes the seventeen per-atom arrays of the molecule for n atoms together
// (new atoms blank texts, zero numbers) and sets n_atoms to n.
void resize_molecule_atoms(Rigid_Molecule_Type& molecule, int n);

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

}  // namespace tlvr::molecular_crystals
