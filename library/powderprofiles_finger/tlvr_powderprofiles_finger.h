// Peak shapes of constant-wavelength powder patterns: normalised Gaussian,
// Lorentzian and pseudo-Voigt with analytic derivatives, and prof_val, the
// pseudo-Voigt convolved with the weight function of axial divergence by
// Gauss-Legendre quadrature (normalised to unit area).
//
// Angles are in degrees (2theta of the point and of the peak, the full width
// at half maximum); S_L is source width / detector distance and D_L detector
// width / detector distance. Arguments and results are single precision; the
// quadrature of prof_val (its nodes, weights, kernels and sums) is carried
// out in double precision. The points of a pattern alternate between the
// reflections that reach them, so prof_val keeps the set-ups of the peaks met
// last (keyed exactly by 2theta0, S_L, D_L and the half-sum switch), on each
// thread its own table sized by set_prof_val_reach: each reflection's set-up
// is made once while it stays in reach. After the first calls it allocates
// nothing. Every routine may be called from several threads at once.
#pragma once

#include <array>
#include <span>

namespace tlvr::powderprofiles_finger {

// The 14 quadrature orders and the offsets of their entries in the tables:
// the n/2 positive abscissas of order gl_order[i], increasing, are entries
// gl_first[i] .. gl_first[i] + n/2 - 1 of the 1883-entry tables.
inline constexpr int gl_order_count = 14;
inline constexpr int gl_table_size = 1883;
inline constexpr std::array<int, gl_order_count> gl_order = {6,   10,  20,  40,  60,  80,  100,
                                                             150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, gl_order_count> gl_first = {0,   3,   8,   18,  38,  68,  108,
                                                             158, 233, 333, 483, 683, 983, 1383};

// The positive half of the Gauss-Legendre rule of order gl_order[index]: its
// n/2 abscissas in increasing order and their weights, single precision
// (roots of the Legendre polynomial by Newton iteration in double, rounded).
// Every reader of the tables takes them here: an order is made the first
// time it is asked for, once, whichever thread asks.
struct Gauss_Legendre_Half {
  std::span<const float> abscissa;
  std::span<const float> weight;
};
Gauss_Legendre_Half gl_rule(int index);

// True once init_prof_val has been called.
inline bool prof_val_ready = false;

// Makes the module ready for prof_val and sets prof_val_ready; the orders of
// the tables are made when a peak first needs them (gl_rule).
void init_prof_val();

// The largest number of peaks a caller alternates between at one point (the
// reflections within reach of a point of its pattern): the set-up table of
// each thread holds at least four times as many (and at least 64), so that
// a reflection's set-up stays while it is in reach. A larger number than
// before enlarges the tables at their next use; a smaller one keeps them.
void set_prof_val_reach(int peaks);
// The number of set-ups the table of each thread is sized for, and the
// number of set-ups the calling thread has made so far.
int prof_val_table_size();
long prof_val_setups_made();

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
// on either side the derivatives are the sum's own. A width that is not
// positive gives 0 and zero derivatives.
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
