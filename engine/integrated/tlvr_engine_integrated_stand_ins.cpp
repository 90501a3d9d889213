// Stand-ins for the integrated-intensity services of the set-up and the
// routines of the cycle until they are built.
#include "tlvr_engine_integrated.h"

namespace tlvr::engine {

namespace {
void record(const char* name, int pattern, int phase = 0) {
  Integrated_Stand_In_Calls.emplace_back(name);
  if (Integrated_Stand_In_Action) Integrated_Stand_In_Action(name, pattern, phase);
}
}  // namespace

void Calc_Laue_Intensities(int p, int) { record("Calc_Laue_Intensities", p); }
void Calc_Laue_Intensities_Domains(int p, int) { record("Calc_Laue_Intensities_Domains", p); }
void Calc_Integrated_Intensities(int p, int) { record("Calc_Integrated_Intensities", p); }
void Calc_Integrated_Intensities_Domains(int p, int) { record("Calc_Integrated_Intensities_Domains", p); }
void Simulate_Flipping_Ratios(int p, std::string&) { record("Simulate_Flipping_Ratios", p); }
void Simulate_Sxtal_Intensities(int p) { record("Simulate_Sxtal_Intensities", p); }
void Laue_Agreement_Factors(int p, int ph, int, int) { record("Laue_Agreement_Factors", p, ph); }
void Integrated_Agreement_Factors(int p, int ph, int, int) { record("Integrated_Agreement_Factors", p, ph); }

void Read_Laue_Raw_Data(int pattern, int phase) {
  if (Read_Laue_Raw_Data_Stand_In) Read_Laue_Raw_Data_Stand_In(pattern, phase);
}

void Simulate_Flipping_Ratios(int pattern, std::array<float, 16>& factors) {
  factors.fill(1.0f);
  if (Simulate_Flipping_Ratios_Stand_In) Simulate_Flipping_Ratios_Stand_In(pattern, factors);
}

}  // namespace tlvr::engine
