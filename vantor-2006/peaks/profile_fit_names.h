// The names of the profile-fit parameters for nbck background points and np
// peaks, in the layouts of the constant-wavelength and time-of-flight fits.
#pragma once

#include "profile_fit_model.h"

namespace vantor2006 {

// Number of parameters of each layout.
constexpr int CW_Parameter_Count(int nbck, int np) { return nbck + 9 + 4 * np; }
constexpr int TOF_Parameter_Count(int nbck, int np) { return nbck + 6 + 6 * np; }

// Blank all names of Profile_Fit.params, then name the layout's parameters.
void Set_CW_Parameter_Names(int nbck, int np);
void Set_TOF_Parameter_Names(int nbck, int np);

}  // namespace vantor2006
