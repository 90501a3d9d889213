// The entry check of the integrated routines that a test may replace
// (Integrated_Routine_Override).
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"

namespace tlvr::engine {

namespace detail {
bool Integrated_Routine_Replaced(std::string_view routine, int pattern, int phase) {
  return Integrated_Routine_Override && Integrated_Routine_Override(routine, pattern, phase);
}
}  // namespace detail

}  // namespace tlvr::engine
