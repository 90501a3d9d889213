// Stand-ins for the stages of the cycle that are not built yet: each records
// its call and changes nothing.
#include "tlvr_engine_refinement.h"

namespace tlvr::engine {

void Apply_Distance_Angle_Restraints(float /*chi2*/) { Cycle_Stand_In_Calls.emplace_back("Apply_Distance_Angle_Restraints"); }

void Apply_Linear_Restraints(float /*chi2*/) { Cycle_Stand_In_Calls.emplace_back("Apply_Linear_Restraints"); }

void List_Linear_Restraints(bool /*list_output*/, bool /*list_summary*/) {
  if (Run_Flags.NLI >= 1) Cycle_Stand_In_Calls.emplace_back("List_Linear_Restraints");
}

}  // namespace tlvr::engine
