// Stand-in for the magnetic update of a cycle's results: the shift rule on
// the magnetic atom parameters, nothing listed. Removed when the magnetic
// update is built.
#include <algorithm>  // min

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

void shift_item(float& value, float multiplier, int number, float relaxation, int& out_of_limits,
                std::vector<bool>& stored) {
  float sigma = 0.0f, shift = 0.0f;
  Shift_Refined_Item(value, multiplier, number, relaxation, out_of_limits, sigma, shift);
  Record_Refined_Item(value, multiplier, number, sigma, shift, stored);
}

// Parameters first..last of the atoms offset + 1 .. offset + atoms: indices
// up to 12 with R_at, the rest with R_an.
void shift_atoms(int atoms, int offset, int first, int last, int& out_of_limits, std::vector<bool>& stored) {
  Atom_Parameters_Type& A = Atom_Parameters;
  const Refinement_Control_Type& c = Refinement_Control;
  for (int a = offset + 1; a <= std::min(offset + atoms, Max_Atoms); ++a)
    for (int k = first; k <= last; ++k)
      shift_item(A.Atom_Value(a, k), A.Atom_Code(a, k), A.Atom_Number(a, k), k <= 12 ? c.R_at : c.R_an,
                 out_of_limits, stored);
}

}  // namespace

void Update_Magnetic_Parameters(int atoms, int /*phase*/, int atom_offset, int& out_of_limits,
                                bool /*spherical_moments*/, bool /*list_output*/, bool /*list_summary*/,
                                std::vector<bool>& stored) {
  shift_atoms(atoms, atom_offset, 6, Atom_Parameter_Slots, out_of_limits, stored);
}

}  // namespace tlvr::engine
