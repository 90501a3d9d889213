// Peak shapes of constant-wavelength powder patterns: normalised Gaussian,
// Lorentzian and pseudo-Voigt with analytic derivatives, and prof_val, the
// pseudo-Voigt convolved with the weight function of axial divergence by
// Gauss-Legendre quadrature (normalised to unit area).
//
// Angles are in degrees (2theta of the point and of the peak, the full width
// at half maximum); S_L is source width / detector distance and D_L detector
// width / detector distance. Everything is single precision. The points of
// a pattern alternate between the reflections that reach them, so prof_val
// keeps the set-ups of the last peaks met (128 of them, keyed exactly by
// 2theta0, S_L, D_L and the half-sum switch): each reflection's set-up is
// made once while it stays in reach. After the first calls it allocates
// nothing.
#pragma once

#include <array>

namespace tlvr::powderprofiles_finger {

// The 14 quadrature orders and the offsets of their entries in the tables:
// the n/2 positive abscissas of order gl_order[i], increasing, stand at
// gl_abscissa[gl_first[i] .. gl_first[i] + n/2 - 1], their weights likewise.
inline constexpr int gl_order_count = 14;
inline constexpr int gl_table_size = 1883;
inline constexpr std::array<int, gl_order_count> gl_order = {6,   10,  20,  40,  60,  80,  100,
                                                             150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, gl_order_count> gl_first = {0,   3,   8,   18,  38,  68,  108,
                                                             158, 233, 333, 483, 683, 983, 1383};
inline std::array<float, gl_table_size> gl_abscissa{};
inline std::array<float, gl_table_size> gl_weight{};

// True once init_prof_val has filled the tables.
inline bool prof_val_ready = false;

// Fills gl_abscissa and gl_weight (roots of the Legendre polynomials by
// Newton iteration in double, rounded to single) and sets prof_val_ready.
void init_prof_val();

// Normalised Gaussian of full width fwhm at x for a peak at x0, with its
// derivatives by x0 and by the width; zero beyond 6 widths.
void gaussian(float x, float x0, float fwhm, float& d_pos, float& d_fwhm, float& value);
// Normalised Lorentzian, likewise (no cut-off).
void lorentzian(float x, float x0, float fwhm, float& d_pos, float& d_fwhm, float& value);
// eta L + (1 - eta) G and its derivatives.
void psvoigtian(float x, float x0, float eta, float fwhm, float& d_pos, float& d_fwhm, float& d_eta, float& value);
// (The three give 0 and zero derivatives for a width that is not positive.)

// The pseudo-Voigt at 2theta = tth of a reflection at tth0, with axial
// divergence when `asymmetric`; derivatives by the peak position, the width,
// eta, S_L and D_L. With `half_sum` (or D_L below 1e-6) the two height ratios
// are (S_L -/+ D_L)/2, otherwise S_L and D_L themselves. Ratios that leave no
// divergence (the larger not positive) give the symmetric shape with zero
// S_L and D_L derivatives. The profile is the weighted sum over quadrature
// nodes between 2phi_min and 2theta0 (1000 nodes per degree of that extent,
// in the orders of the tables), and the derivatives are those of that sum:
// the nodes move with 2theta0, S_L and D_L and their weights change with
// them. Where the extent crosses to another order the sum steps a little;
// on either side the derivatives are the sum's own.
void prof_val(float eta, float fwhm, float s_l, float d_l, float tth, float tth0, float& d_tth0, float& d_fwhm,
              float& d_eta, float& d_s_l, float& d_d_l, float& value, bool asymmetric, bool half_sum);

// The value of prof_val alone, bit for bit the same, without the derivative
// sums (the passes that need no derivatives).
float prof_val_value(float eta, float fwhm, float s_l, float d_l, float tth, float tth0, bool asymmetric,
                     bool half_sum);

// Closed-form integral term D(2psi) of the weight function (radians).
float dfunc_int(float twopsi, float twoth0);
// Closed-form term E(y) = (ln|1 + sin y| - ln|sin y - 1|)/4 (radians).
float extra_int(float y);

}  // namespace tlvr::powderprofiles_finger
