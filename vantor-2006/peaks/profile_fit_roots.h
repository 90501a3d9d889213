// The two residuals that split a fitted pseudo-Voigt's
// FWHM and eta into Gaussian and Lorentzian widths for the resolution table
// of a constant-wavelength peak fit.
#pragma once

namespace vantor2006 {

// The shared inputs of the residuals.
inline float Target_Eta = 0.0f;
inline float Target_Fwhm = 0.0f;
inline float Lorentz_Width = 0.0f;

// target eta - (1.36603 q - 0.47719 q^2 + 0.11116 q^3)
float Eta_Residual(float q);
// target FWHM - (G^5 + 2.69269 G^4 L + 2.42843 G^3 L^2 + 4.47163 G^2 L^3
//                + 0.07842 G L^4 + L^5)^(1/5), L the Lorentzian width
float Fwhm_Residual(float g);

// The Gaussian and Lorentzian widths of a pseudo-Voigt of FWHM h and mixing
// eta by the two residuals; false (widths untouched) when h < 1e-6 or eta
// lies outside [1e-6, 1].
bool Split_Widths(float h, float eta, float& hg, float& hl);

}  // namespace vantor2006

#include <fstream>
#include <string>

namespace vantor2006 {

// The resolution table of a constant-wavelength fit: when `path` does not
// exist it is created with its header and count line (np peaks), otherwise
// opened for appending; false when it cannot be opened.
bool Open_Resolution_File(const std::string& path, int np, std::ofstream& out);
// One line of the table: the peak's refined 2theta, then its Gaussian and
// Lorentzian widths split from FWHM h and eta (or two star fields when the
// split is refused), then S_L and D_L.
std::string Resolution_Line(float two_theta, float h, float eta, float s_l, float d_l);

}  // namespace vantor2006
