// Stand-ins for the integrated-intensity services of the set-up and the
// routines of the cycle until they are built, and the call record of the
// built routines of the cycle.
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"

namespace tlvr::engine {

namespace detail {
bool Integrated_Call_Replaced(const char* name, int pattern, int phase) {
  Integrated_Stand_In_Calls.emplace_back(name);
  if (!Integrated_Stand_In_Action) return false;
  Integrated_Stand_In_Action(name, pattern, phase);
  return true;
}
}  // namespace detail

}  // namespace tlvr::engine
