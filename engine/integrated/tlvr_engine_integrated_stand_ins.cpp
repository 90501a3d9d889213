// Stand-ins for the integrated-intensity services of the set-up and the
// routines of the cycle until they are built, and the call record of the
// built routines of the cycle.
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"

namespace tlvr::engine {

namespace {
void record(const char* name, int pattern, int phase = 0) { detail::Integrated_Call_Replaced(name, pattern, phase); }
}  // namespace

namespace detail {
bool Integrated_Call_Replaced(const char* name, int pattern, int phase) {
  Integrated_Stand_In_Calls.emplace_back(name);
  if (!Integrated_Stand_In_Action) return false;
  Integrated_Stand_In_Action(name, pattern, phase);
  return true;
}
}  // namespace detail

void Simulate_Flipping_Ratios(int p, std::string&) { record("Simulate_Flipping_Ratios", p); }
// Until the simulation is built, the calculated values come from the
// refinement's calculator without normal equations.
void Simulate_Sxtal_Intensities(int p) {
  if (!detail::Integrated_Call_Replaced("Simulate_Sxtal_Intensities", p, 0)) Calc_Integrated_Intensities(p, 0);
}


void Simulate_Flipping_Ratios(int pattern, std::array<float, 16>& factors) {
  factors.fill(1.0f);
  if (Simulate_Flipping_Ratios_Stand_In) Simulate_Flipping_Ratios_Stand_In(pattern, factors);
}

}  // namespace tlvr::engine
