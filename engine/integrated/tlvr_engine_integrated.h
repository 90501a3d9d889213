// Integrated intensities and single-crystal data: the services the run
// set-up calls for phases whose reflections come from integrated intensities
// or Laue data and for flipping ratios, and the routines of the refinement
// cycle (the calculated intensities or flipping ratios of a pattern with
// their derivatives in the normal equations, the simulations without
// refinement, and the agreement factors of each phase with the chi2 they
// leave). Until their readers and calculations are built each routine is a
// stand-in: the set-up's run their test action (when one is set) and
// otherwise leave the data as they are,
//     Simulate_Flipping_Ratios_Stand_In = [](int p, std::array<float, 16>& f) { f.fill(2.0f); };
// and the cycle's record their calls.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

// The intensities (or flipping ratios) of pattern `pattern`, their derivatives
// added into the upper triangle of RJAC and into VX; the Laue forms for Uni
// 10, the domains forms when some phase has domains.
void Calc_Laue_Intensities(int pattern, int refined_parameter_count);
void Calc_Laue_Intensities_Domains(int pattern, int refined_parameter_count);
void Calc_Integrated_Intensities(int pattern, int refined_parameter_count);
void Calc_Integrated_Intensities_Domains(int pattern, int refined_parameter_count);
// Calculation without refinement.
void Simulate_Flipping_Ratios(int pattern, std::string& message);
void Simulate_Sxtal_Intensities(int pattern);
// The agreement factors of the integrated data of one phase in one pattern;
// each leaves that phase's chi2 in Integrated_Chi2.
void Laue_Agreement_Factors(int pattern, int phase, int mode, int cycle);
void Integrated_Agreement_Factors(int pattern, int phase, int mode, int cycle);
// The chi2 of the integrated data of phase ph in pattern p at
// at1(at1(Integrated_Chi2, p), ph). Written by the agreement factors; read by
// the refinement cycle.
inline std::array<std::array<float, Max_Phases>, Max_Patterns> Integrated_Chi2{};

// Until the routines above are built, each is a stand-in that appends its
// name to this list and runs the action when one is set (pattern, and the
// phase of an agreement routine, 0 for the others).
inline std::vector<std::string> Integrated_Stand_In_Calls;
inline std::function<void(const std::string& name, int pattern, int phase)> Integrated_Stand_In_Action;

// Reads the phase's Laue (or monochromatic) raw intensity data for the
// pattern.
void Read_Laue_Raw_Data(int pattern, int phase);
// Reads the phase's integrated-intensity file for the pattern (and stores
// the phase's reflection matrix and the wavelength of its data).
void Read_Integrated_Intensities(int pattern, int phase);
// Simulates the flipping ratios of the pattern with the current model and
// gives, for each phase, the ratio of its summed observed-like to its summed
// calculated-like contributions (0 when the calculated sum is not
// positive). The stand-in gives 1 for every phase.
void Simulate_Flipping_Ratios(int pattern, std::array<float, 16>& factors);
// Sets the coefficients of the cylinder correction of time-of-flight
// patterns from a (half of the pattern's global slot 9).
void Extinction_Angle_Coefficients(float a);

inline std::function<void(int pattern, int phase)> Read_Laue_Raw_Data_Stand_In;
inline std::function<void(int pattern, int phase)> Read_Integrated_Intensities_Stand_In;
inline std::function<void(int pattern, std::array<float, 16>& factors)> Simulate_Flipping_Ratios_Stand_In;
inline std::function<void(float a)> Extinction_Angle_Coefficients_Stand_In;

}  // namespace tlvr::engine
