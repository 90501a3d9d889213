// The x space of the plot: the elementary conversions between the
// scattering variables (2theta in degrees, time of flight in microseconds,
// energy in keV, Q, d-spacing, sin(theta)/lambda and s = 1/d) and the
// driver that chains them. Every conversion works in place on the plotted
// patterns of the store, their excluded regions and the plot window, one
// pass a pattern without temporary arrays; patterns that are not plotted
// keep their abscissae. A conversion that needs a wavelength or a p1
// coefficient asks for the missing ones first (the dialogs of
// program_dialogs.h) and changes nothing when one stays missing.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// The space codes of X_space 1 to 5: "2theta" (the raw space), "q", "d",
// "stl", "1sd"; "2theta" for any other value.
const char* x_space_code(int space);
// The name of x space `space` (1 the raw space the data-kind flags say) in
// the words of a message: "2theta", "time of flight", "energy", "Q", "d",
// "sin(theta)/lambda", "s = 1/d".
std::string x_space_words(int space);

// 2theta (degrees) of sin(theta) = s; 180.0 when s*s >= 1 or s is not a number.
void bragg_get_2theta(float s, float& two_theta);
// The d-spacing of a time of flight t with the calibration
// t = GLB1 + GLB8 d + GLB9 d^2 (the smaller root, also for a small DIFA
// GLB9); x = GLB8 d. Below 0.1 microseconds, and without a real root or a
// DIFC, x = d = 0.
void calcul_tof(float t, float& x, float& d);

// The elementary conversions (each returns 0; each asks for what it needs).
int passage_2theta_q();
int passage_q_2theta();
int passage_2theta_d();
int passage_d_2theta();
int passage_d_q_q_d();  // d <-> Q, its own inverse
int passage_q_stl();
int passage_stl_q();
int passage_stl_d_d_stl();  // sin(theta)/lambda <-> d
int passage_q_energy();
int passage_energy_q();
int passage_energy_d_d_energy();  // energy <-> d
int passage_tof_d();
int passage_d_tof();
int passage_q_tof_tof_q();
// Multiplies the x values of the plotted patterns, the excluded regions and
// the window by the factor.
void multiplication_x(float factor);

// Converts the plotted patterns from the space x1 to the space x2 (codes as
// above, "tof" and "energy" the same as "2theta": the data-kind flags say
// which raw space is meant); unknown codes or equal ones change nothing.
// Returns 0. `converted`, when given, receives whether the whole chain ran
// (false when a wavelength or a coefficient was refused, when the codes
// convert nothing, or when the raw space is not known). X_space is the
// caller's to change.
int transf_x_space(std::string_view x1, std::string_view x2, bool* converted = nullptr);

}  // namespace vantor
