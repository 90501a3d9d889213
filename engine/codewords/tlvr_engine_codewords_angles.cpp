// Which atom slots and refined parameters of the rigid-body phases are
// angles, for the one conversion between the degrees of the files and the
// radians of the run.
#include <algorithm>  // min
#include <cstdlib>    // abs
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"  // Label_Number_Is_One, Has_No_Digit
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

// The phase of atom `atom` (0 beyond the atoms of every phase).
int phase_of(int atom) {
  int last = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    last += at1(Phase_Flags, ph).Nat;
    if (atom <= last) return ph;
  }
  return 0;
}

}  // namespace

std::vector<int> Rigid_Body_Angle_Slots(int atom) {
  if (atom < 1 || atom > Max_Atoms) return {};
  const int phase = phase_of(atom);
  if (phase == 0 || std::abs(at1(Phase_Flags, phase).Jbt) != 4) return {};
  const Atom_Parameters_Type& A = Atom_Parameters;
  const std::size_t i = zero_based(atom);
  const std::string& label = A.Atom_Label[i];
  if (A.Vek[i] < 1 || Has_No_Digit(label)) return {};
  std::vector<int> slots;
  if (Label_Number_Is_One(label)) slots = {7, 8, 15};
  const int kind = A.Mag[i];
  if (kind == 0 || kind == 3) {
    slots.push_back(10);
    slots.push_back(11);
  } else if (kind == 2) {
    slots.push_back(10);
  }
  return slots;
}

bool Rigid_Body_Angle_Parameter(int number) {
  if (number < 1 || !Atom_Parameters.Atom_Number.allocated()) return false;
  int atoms = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) atoms += at1(Phase_Flags, ph).Nat;
  for (int a = 1; a <= std::min(atoms, Max_Atoms); ++a)
    for (int slot : Rigid_Body_Angle_Slots(a))
      if (Atom_Parameters.Atom_Number(a, slot) == number) return true;
  return false;
}

}  // namespace tlvr::engine
