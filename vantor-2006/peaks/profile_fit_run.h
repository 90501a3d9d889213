// The run of a profile fit of the selected peaks of the first profile: the
// constant-wavelength and the time-of-flight variant. A run takes the points
// between the two background points, writes the starting state into the
// listing <stem>_pf.out, fits with the library's Marquardt routine and the
// model functions (asking whether to go on while it has not converged),
// appends the resolution table of a constant-wavelength run to
// <stem>_pf.IRF when the set-up asked for it, writes the refined values back
// into the fitting set-up and the fitting-peak table, puts the fitted curve
// into the profile's calculated values and draws profile 1 with the fitted
// positions as reflection marks.
//
// The set-up (CW_Fit_Setup / TOF_Fit_Setup) fills Profile_Fit first: the
// parameter vector with its codes and names, the cycles, nbck, the
// wavelength quotient (CW), the d-to-TOF coefficient (TOF) and the
// resolution-output choice.
#pragma once

#include <string>
#include <string_view>

#include "profile_record.h"

namespace vantor2006 {

// The stem of the output names: the name up to the character before its
// last "."; the trimmed name when it has no "." (or only at its first
// character).
std::string Fit_Output_Stem(std::string_view file_name);

// The two runs: file_name names the outputs (the first profile's file name),
// pattern is the first profile's record (its calculated values receive the
// fitted curve). error_flag is 0, or 1 when the run stopped before the fit:
// no work space, the listing not created, no point inside the fitting range,
// or (TOF) a d-to-TOF coefficient of 0. Every refusal is shown in an error
// box; nothing is then written back or drawn.
void CW_Profile_Fit(const std::string& file_name, Powder_Pattern_Type& pattern, int& error_flag);
void TOF_Profile_Fit(const std::string& file_name, Powder_Pattern_Type& pattern, int& error_flag);

// The question asked after a fit that has not converged.
inline constexpr std::string_view not_converged_question = "Convergence not reached!. Do you want continue?";

}  // namespace vantor2006
