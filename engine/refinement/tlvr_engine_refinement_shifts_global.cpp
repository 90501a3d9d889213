// The shifts of the global slots of a pattern in each cycle.
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_shifts_internal.h"

namespace tlvr::engine {

void Update_Global_Parameters(int pattern, int& out_of_limits, bool /*list_output*/, bool /*list_summary*/,
                              std::vector<bool>& stored) {
  Global_Parameters_Type& G = Global_Parameters;
  Shift_Results_Type& R = Shift_Results;
  for (int s = 1; s <= Global_Parameter_Slots; ++s) {
    float& v = G.Global_Value(s, pattern);
    const float m = G.Global_Code(s, pattern);
    const int h = G.Global_Number(s, pattern);
    float& sigma = at1(R.Cycle_Sigma, s);
    float& shift = at1(R.Cycle_Shift, s);
    Shift_Refined_Item(v, m, h, Refinement_Control.R_gl, out_of_limits, sigma, shift);
    Record_Refined_Item(v, m, h, sigma, shift, stored);
  }
}

}  // namespace tlvr::engine
