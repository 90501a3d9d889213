// Integrated intensities and single-crystal data in the refinement cycle:
// the calculated intensities or flipping ratios of a pattern with their
// derivatives in the normal equations, the simulations without refinement,
// and the agreement factors of each phase with the chi2 they leave.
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

}  // namespace tlvr::engine
