// The set-ups of the least-squares fit of selected peaks: the dialog of the
// constant-wavelength fit (170) and of the time-of-flight fit (178). Each
// shows the fitting set-up of Peak_Lists (cycles, background line, global
// parameters, the fitting-peak table) with the refinement ticks, can take
// starting values from an instrumental-resolution file, and on OK keeps the
// edited values and builds the fit's parameter vector in Profile_Fit.
#pragma once

namespace vantor2006 {

// Dialog 170: constant wavelength.
inline constexpr int dialog_cw_fit_setup = 170;
inline constexpr int field_cw_cycles = 1612;
inline constexpr int radio_cw_output_none = 1621, radio_cw_output_irf = 1622, radio_cw_output_ipc = 1623;
inline constexpr int grid_cw_background = 1624;   // Xmin, Ymin, tick, X max, Y max, tick
inline constexpr int grid_cw_wavelengths = 1614;  // Lambda1, Lambda2, I (Ka2/Ka1), tick
inline constexpr int grid_cw_profile = 1615;      // U, V, W, Z, Eta, X, each with its tick
inline constexpr int grid_cw_asymmetry = 1619;    // S_L, D_L, each with its tick
inline constexpr int grid_cw_peaks = 1625;        // selected, then four values with their ticks
inline constexpr int field_cw_irf_file = 1632;
// Dialog 178: time of flight.
inline constexpr int dialog_tof_fit_setup = 178;
inline constexpr int field_tof_cycles = 1051;
inline constexpr int field_tof_d2tof = 1631;
inline constexpr int grid_tof_background = 1052;  // as the constant-wavelength one
inline constexpr int grid_tof_globals = 1053;     // Alpha, Beta, Sig_2, Sig_1, Sig_0, Eta with ticks
inline constexpr int grid_tof_peaks = 1630;       // selected, then six values with their ticks
inline constexpr int field_tof_irf_file = 1035;
// Both dialogs.
inline constexpr int button_load_irf = 1050;

// The constant-wavelength table holds a peak height; the dialog shows and
// the fit works on the integrated intensity height x this factor x FWHM.
inline constexpr float pv_integral_factor = 1.6064467f;

// Status 0: OK pressed, the set-up kept and Profile_Fit's vector, names,
// cycles and work values built. -1: refused before opening (no background
// line, no fitting peak), cancelled, or (constant wavelength) closed on an
// unreadable field; the set-up and Profile_Fit are then as they were.
void CW_Fit_Setup(int& status);
void TOF_Fit_Setup(int& status);

}  // namespace vantor2006
