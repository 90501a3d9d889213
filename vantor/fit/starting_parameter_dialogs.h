// The starting-parameter dialogs of the profile fitting: one for
// constant-wavelength and one for time-of-flight data, shown after the mouse
// selection and before every fit. Each shows the current fit data, a value
// box with a refinement check beside each parameter and a row per selected
// peak with a check that keeps it, and ends in one of four outcomes: fit
// (OK), cancel (Cancel or the close box), load a resolution file, add peaks.
//
// Items of the constant-wavelength dialog, numbered from 0 (the kit's field
// is the number + 1):
//   0-3 Xmin label and box, Xmax label and box; 4-10 lambda1, lambda2 (label
//   and box each), the ratio label, box and check; 11-16 left and right
//   background (label, box, check each); 17-22 S_L, D_L; 23-31 U, V, W;
//   32-34 Z; 35-40 Eta0, X; 41-45 the column headings; then 10 per peak: its
//   number, the keep check, and box and check of position, intensity, width
//   shift and mixing shift; then the cycles label and box, the three output
//   radio buttons (none, .IRF, .IPC), and OK, Cancel, "Add peak(s)",
//   "Load IRF file". 10 npeak + 55 items in all.
// Items of the time-of-flight dialog:
//   0-3 Xmin, Xmax; 4-5 the d-to-TOF coefficient (label, box); 6-11 left and
//   right background; 12-17 global alpha and beta; 18-26 Sig_2, Sig_1,
//   Sig_0; 27-29 global eta; 30-36 the column headings; then 14 per peak: its
//   number, the keep check, box and check of position, intensity and the
//   sigma, alpha, beta and eta shifts; then the cycles label and box, and
//   the four buttons. 14 npeak + 43 items in all.
#pragma once

namespace vantor {

// The constant-wavelength dialog. OK reads every box back into the fit data
// (an empty box reads 0; a box that does not read shows the dialog again
// and nothing is taken), drops the peaks whose keep check is cleared (all
// of them are kept when every check is cleared) and those outside the
// range, and sets quendo_calcul. Cancel clears quendo_calcul, add_peaks and
// load_irf_file; "Load IRF file" sets load_irf_file and asks for the file;
// "Add peak(s)" sets add_peaks and quendo_calcul.
void cwl_dialog_box_quendo_parameters();
// The time-of-flight dialog; alpha, beta and eta are proposed from the
// loaded resolution at the middle of the range whenever the coefficient is
// above eps. Lecture_ok is false when the dialog must be shown again (no
// coefficient entered).
void tof_dialog_box_quendo_parameters();

// The starting alpha, beta and eta of a time-of-flight fit from the
// resolution constants at d-spacing d (Thompson-Cox-Hastings mixing).
struct Tof_Start_Profile {
  float alpha = 0, beta = 0, eta = 0;
};
Tof_Start_Profile tof_start_profile(float d);

}  // namespace vantor
