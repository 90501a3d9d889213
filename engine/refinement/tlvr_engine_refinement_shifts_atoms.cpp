// The shifts of the atom parameters of a phase in each cycle.
#include <algorithm>
#include <cstdlib>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_shifts_internal.h"

namespace tlvr::engine {

namespace {

bool Nuclear_Phase(int phase) {
  const int jbt = std::abs(at1(Phase_Flags, phase).Jbt);
  if (jbt == 1 || jbt == 5) return false;
  if (jbt == 10 || jbt == 15) return at1(Phase_Symmetry, phase).MagMat == 0;
  return true;
}

bool Any_Pattern_In_Use() {
  for (int k = 1; k <= std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns); ++k)
    if (Pattern_Slot(k).Pattern_Refined == 1) return true;
  return false;
}

}  // namespace

void Update_Atom_Parameters(int phase, int& out_of_limits, bool /*list_output*/, bool /*list_summary*/,
                            std::vector<bool>& stored, bool& /*type3_seen*/) {
  Atom_Parameters_Type& A = Atom_Parameters;
  Shift_Results_Type& R = Shift_Results;
  int offset = 0;
  for (int p = 1; p < phase; ++p) offset += at1(Phase_Flags, p).Nat;
  const int count = std::min(at1(Phase_Flags, phase).Nat, Max_Atoms - offset);
  const int K = Nuclear_Phase(phase) && Any_Pattern_In_Use() ? 8 : 5;
  for (int a = offset + 1; a <= offset + count; ++a)
    for (int k = 1; k <= K; ++k) {
      float& v = A.Atom_Value(a, k);
      const float m = A.Atom_Code(a, k);
      const int h = A.Atom_Number(a, k);
      float& sigma = at1(R.Cycle_Sigma, k);
      float& shift = at1(R.Cycle_Shift, k);
      Shift_Refined_Item(v, m, h, Refinement_Control.R_at, out_of_limits, sigma, shift);
      Record_Refined_Item(v, m, h, sigma, shift, stored);
      if (sigma >= 1.0f) sigma = 0.999999f;
    }
}

}  // namespace tlvr::engine
