// The instrumental resolution of a constant-wavelength diffractometer: the
// FWHM by the modified Caglioti formula, the Gaussian and Lorentzian widths
// of the loaded resolution function, the integral breadth of a Voigt
// profile, the FWHM and IRF curves written as two-column files and loaded
// back, and the instrumental-resolution (.irf) files with their
// information window.
#pragma once

#include <string>

namespace vantor {

// FWHM at 2theta (degrees) from the fitting procedure's U, V, W, Z, the
// width the fit gives a peak there: sqrt(U tan^2 + V tan + W) + Z/cos; -0.1
// with the box "! Square of FWHM negative: check your U,V,W,Z parameters !"
// when the square under the root is negative.
void caglioti_formula(float two_theta, float& fwhm);
// HG and HL (degrees) at 2theta for the kind IRESO of the loaded function
// (-2, 1, -1); other kinds leave them unchanged. hg = -0.1 on a problem.
void calcul_hg_hl(float two_theta, float& hg, float& hl);
// The integral breadth of a Voigt profile of Gaussian and Lorentzian
// breadths beta_g and beta_l.
void calcul_beta(float beta_g, float beta_l, float& beta);

// Command 623: the FWHM curve "caglioti.xy", one value per degree.
void fwhm_calculation();
// Command 624 (and after a resolution file read in "calc" mode): the curves
// "IRF_HG.xy", "IRF_HL.xy" and "IRF_Hpv.xy".
void irf_calculation();

// Command 625 ("calc") and the parameter dialogs ("fit"): a resolution file
// chosen, its kind asked, the file read.
void select_irf_file(const std::string& mode);
// The dialog of the kind of resolution function; sets IRESO, data_tof and
// data_2theta, click_on_ok.
void select_ireso_value();
// Reads the resolution file vp.IRF_file_name for the kind vp.IRESO; "yes"
// opens the information window afterwards. Lecture_ok false on failure.
void read_irf_file(const std::string& show);
// The wavelength line (the text after "WAVE"); false when it does not parse.
bool read_wave(const std::string& text);
// The information window of the loaded resolution function.
void write_irf_info();

}  // namespace vantor
