// Copy and removal of a phase in the engine's data: every value kept per
// phase, per phase and pattern, or per atom moves with its phase.
//
// Neither operation changes a count: Copy_Phase writes phase slot Nph + 1
// (and Nat(Nph + 1) = Nat(n)) and the caller raises Nph; Delete_Phase moves
// the later phases down one slot and closes up the atoms of the deleted
// phase, and the caller lowers Nph (until then slot Nph holds a duplicate of
// slot Nph - 1). The arrays of a run (reflections, points, the parameter
// vector) are not touched, and nothing derived is recomputed: reflection
// counts, R-factors, sums and the set-up's values move as they are.
//
// What moves, item by item, is the catalogue in
// tlvr_engine_phase_copy.cpp; each item is assigned slot to slot (phase
// slots for the phase items, atom slots for the atom items). Atom offsets
// are always recomputed from Nat.
#pragma once

namespace tlvr::engine {

enum class Phase_Edit_Status {
  done,
  no_phase,                 // delete: Nph is 0
  phase_out_of_range,       // n outside 1..Nph
  phase_limit,              // copy: all 16 phase slots in use
  atom_limit,               // copy: the atoms would exceed 830
  representation_limit,     // copy: the basis functions would exceed the 9 representation slots
  special_reflection_limit,  // copy: the special reflections would run beyond the 1800 profile slots
};

// Duplicates phase n (1..Nph) into slot Nph + 1 and its atoms after the last
// atom in use. Failures write their message on the screen and change nothing:
//   " => Error copying the Phase. You already have the maximum number of phases allowed!"
//   " => Error copying the Phase. The maximum number of atoms allowed was superada!"
// (the phase limit is tested first; exactly 830 atoms after the copy is
// allowed), and a phase number outside 1..Nph, representation slots of the
// basis functions or profile slots of the special reflections that would run
// out are refused with a message too.
//
// Two kinds of values are laid out after those of the earlier phases rather
// than by phase slot, and move so that each phase finds its own again: the
// representation slots of the shared basis-function tables (|MagMat| per
// phase) and, within each phase's profile slots, the values of its special
// reflections (five slots per row after the rows of the earlier phases in the
// same pattern). The form-factor records of SASH and multipolar atoms,
// listed in the order of the atoms that own them, follow their atoms: those
// of a deleted phase leave the list, a copy's are appended.
Phase_Edit_Status Copy_Phase(int n);

// Removes phase n (1..Nph): the phases above n move down one slot and the
// atoms of the following phases close the gap left by those of phase n (the
// top Nat(n) atom slots keep their old contents). With Nph 0 it writes
//   " => Error deleting Phase. None phase is defined at the moment!"
// and a phase number outside 1..Nph is refused with a message; nothing
// changes on failure.
Phase_Edit_Status Delete_Phase(int n);

// Puts phase slot n (1..16) back to what the reset of the engine's data
// gives it: every value kept per phase, or per phase and pattern, blank
// (name, symmetry, cell, flags, profile values with their codewords and
// numbers), but for the few values the reset sets otherwise (the first
// free profile slot, and for phase 1 its job type and its five profile
// defaults in pattern 1). Counts are not changed and no atom moves: the
// caller raising Nph to n gives it Nat 0. A phase added after the last one
// starts so, whatever a phase deleted before left in the slot. A slot
// outside 1..16 is refused with a message.
Phase_Edit_Status Clear_Phase(int n);

// Gives phase n (1..Nph) `nat` atoms: the atoms of the following phases
// move with every value kept per atom (codewords and their saved table
// included) so that each phase keeps its own; added atoms, at the end of the
// phase, start blank; removed atoms are the last ones of the phase, and the
// form-factor records they own leave their lists. Sets Nat(n). Atoms of all
// phases beyond 830 are refused with
//   " => Error changing the atoms of a Phase. The maximum number of atoms allowed is 830!"
// and nothing changes (so is a phase number outside 1..Nph).
Phase_Edit_Status Resize_Phase_Atoms(int n, int nat);

}  // namespace tlvr::engine
