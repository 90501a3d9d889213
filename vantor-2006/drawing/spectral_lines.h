// The wavelengths of the spectral-line markers: the tube's anode chosen from
// the built-in table, or the lines typed, stored in profile 1's pattern
// record (conversion 1 K-alpha1, 2 K-alpha2, 4 K-beta).
#pragma once

namespace vantor2006 {

inline constexpr int dialog_spectral_lines = 191;
inline constexpr int menu_spectral_anode = 1712;  // 1 "User define", 2.. the anodes
inline constexpr int grid_spectral_lines = 1713;  // rows K-alpha1, K-alpha2, K-beta, L-alpha1 (W)

// The option of the anode whose K-alpha1 lies within 0.01 of lambda1; 1
// ("User define") when none does or lambda1 is 0.05 or less.
int Spectral_Anode_Option(float lambda1);

// Runs the dialog; changes the stored wavelengths when the user confirms.
void Settings_SpectralLines();

}  // namespace vantor2006
