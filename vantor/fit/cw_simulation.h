// The constant-wavelength profile simulation of the job types 3 and 4: the
// profile of the starting parameters (a symmetric pseudo-Voigt per peak, no
// Kalpha2, no asymmetry) over the job's range, in "profile.som" and, for
// several peaks, the background plus each peak in "profile_<k>.sim".
#pragma once

namespace vantor {

// Writes the simulation files of the current fit data. Returns 0.
int cwl_profile_simulation();

// The number of simulated points: 20 per narrowest FWHM across the range,
// the FWHM of each peak taken at its own position; peaks without a positive
// FWHM there take no part, and with none n is 0.
void determination_nombre_de_points(int& n);
// The FWHM of the peak whose first parameter is j, at 2theta x (degrees).
void calcul_fwhm(float x, int j, float& h);
// The mixing of that peak at x: eta0 + X x + its shift.
void calcul_eta(float x, int j, float& eta);
// The unit-area pseudo-Voigt of that peak at x with FWHM h and mixing eta.
void calcul_pv_function(float x, int j, float h, float eta, float& p);

}  // namespace vantor
