// The least-squares refinement of a run: its cycle loop, and the pseudo-Voigt
// functions every peak shape of the engine is built on.
#pragma once

#include <functional>
#include <span>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

// The refinement loop of a run: on return `status` is 0 when the run may go
// on to the final output, non-zero when the loop met a fatal error that it
// has reported itself.
void Run_Lsq_Cycles(int& status, int refined_parameter_count);
// Until the loop is built, Run_Lsq_Cycles is a stand-in that leaves the
// status as it is and runs this action when one is set.
inline std::function<void(int& status, int refined_parameter_count)> Run_Lsq_Cycles_Stand_In;

// ---- Normal equations ----------------------------------------------------------
//
// Once per cycle the upper triangle of RJAC (1..P) holds the normal matrix A
// with the restraint terms and VX the right-hand side b. The solution mirrors
// A, checks its diagonal, inverts it by Gauss-Jordan elimination in double
// precision with implicit row scaling, and leaves the covariance matrix
// A^-1 max(chi2, 1) in RJAC and the shifts A^-1 b, damped where they change
// sign, in VX; Refinement_Control.Condition_Estimate receives
// ||A||inf ||A^-1||inf. The double work storage is sized by MaxPARAM and
// kept between calls.
//     std::vector<float> previous(P);    // zero at the start of the run
//     if (Solve_Normal_Equations(P, chi2, previous) == Normal_Solution::singular_diagonal) ...
// Damping: a shift whose sign differs from the parameter's previous shift and
// whose size is at least 0.75 of it is halved and not recorded; any other
// shift stands and becomes the previous shift. A previous shift of 0 is no
// previous shift: the shift stands.
enum class Normal_Solution { solved, singular_diagonal };
// A diagonal element below 1e-30 reports the first such parameter on the
// listing, the screen and a stop box that returns: singular_diagonal, nothing
// solved. A pivot below 1e-37 reports " Singular Matrix!! " in a stop box that
// ends the program. P = 0 solves nothing.
Normal_Solution Solve_Normal_Equations(int P, float chi2, std::span<float> previous_shift);
// The inversion alone, on the leading block of `matrix` of the given order:
// no mirror, no diagonal check, no covariance scaling, no damping; `vector`
// is replaced by the solution. Order 1 gives the reciprocal and condition 1;
// an order below 1 changes nothing and gives condition 0.
void Invert_Normal_Matrix(Engine_Array<float, 2>& matrix, Engine_Array<float, 1>& vector, int order,
                          float& condition);

// ---- Box limits -------------------------------------------------------------
//
// Adds an item's shift (relaxation x multiplier x VX(n)) to its value. A
// parameter n with limits (NUMPAR(n) not 0) is clipped into [VLIM1, VLIM2]
// by its first item of the cycle (IANA(n) 0), which records a clipped
// parameter in JPOUT (-n lower, +n upper) and its shift per unit multiplier
// in SHF(n) (the relaxed shift relaxation x VX(n) when the multiplier is 0);
// later items of n move by SHF(n) x their own multiplier, untested. A value
// exactly on a limit is inside.
void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int parameter, int& out_of_limits_count,
                             float relaxation);
// Lists the clipped parameters of the cycle with the limit each was fixed to,
// on the listing (unit 7) and, with `summary`, on the summary (unit 8).
void Report_Out_Of_Limits(bool summary, int out_of_limits_count, int refined_parameter_count);

// ---- Pseudo-Voigt functions --------------------------------------------------
//
// The engine's pseudo-Voigt functions: the Thompson-Cox-Hastings combination
// of a Gaussian and a Lorentzian width into the width and mixing parameter of
// a pseudo-Voigt, with their derivatives; the normalised and the unit-height
// pseudo-Voigt with their derivatives; and the split of a pseudo-Voigt into the
// Gaussian and Lorentzian widths of the Voigt of the same shape. Every peak
// shape of the engine (constant wavelength, time of flight, energy dispersive,
// the fast modes), the reflection generator, the resolution-file set-up and the
// size and strain files use these, and no other copy.
//
// Symbols (all single precision):
//   hg, hl   full widths at half maximum of the Gaussian and Lorentzian parts;
//   h        full width at half maximum of the pseudo-Voigt;
//   q        hl / h;
//   eta      Lorentzian fraction of the pseudo-Voigt, never below 1e-6;
//   x        (D / h)^2, D the distance from the peak centre in the unit of h.
// The normalised pseudo-Voigt of width h is P(D) = Pv_Peak(eta, x) / h, which
// integrates to 1 over D.
//
// Both widths zero (h = 0) is a reflection without width; callers skip such
// reflections. So that a stray one cannot carry a NaN into the normal matrix,
// it gives h = 0, q = 0, eta = 1e-6 and zero derivatives.
//
// The routines keep no state and may be called from anywhere.
// The smallest Lorentzian fraction the combination returns.
inline constexpr float tch_eta_floor = 1.0e-6f;

// h = S^0.2 with S the TCH polynomial of hg and hl, q = hl / h and eta the
// TCH cubic in q. Negative widths make S negative and give NaN: the width is
// the fifth root of S as it stands.
void Tch_Fwhm_Eta(float hg, float hl, float& h, float& eta);

// Three calculations chosen by `mode`; the outputs given as null pointers are
// absent:
//   mode 0: h = |S|^0.2 and q = hl / h, and eta when `eta` is given;
//   mode 1: dh/dhg and dh/dhl for the given h, written only when both
//           outputs are given;
//   mode 2: d eta / d q for the given q, written only when the output is given.
// Any other mode writes nothing.
void Tch_Fwhm_Eta_Derivatives(int mode, float hg, float hl, float& h, float& q, float* eta = nullptr,
                              float* dh_dhg = nullptr, float* dh_dhl = nullptr, float* deta_dq = nullptr);

// dh/dhg, dh/dhl, d eta/dhg and d eta/dhl at the widths hg, hl whose TCH
// width is h (q is formed here as hl / h).
void Tch_Derivatives(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                     float& deta_dhl);

// Pv(eta, x) = (1 - eta) 2 sqrt(ln 2 / pi) exp(-4 ln 2 x) + eta (2 / pi) / (1 + 4x).
float Pv_Peak(float eta, float x);

// -dPv/dx.
float Pv_Peak_Deriv_X(float eta, float x);

// dPv/d eta (independent of eta).
float Pv_Peak_Deriv_Eta(float x);

// The pseudo-Voigt of unit peak height: (1 - eta) exp(-4 ln 2 x) + eta / (1 + 4x).
float Pv_Unit_Peak(float eta, float x);

// Its derivative with respect to eta.
float Pv_Unit_Deriv_Eta(float x);

// Gaussian and Lorentzian widths hg, hl of the Voigt function whose ratio of
// width to integral breadth is that of the pseudo-Voigt (h, eta). A ratio
// below 2/pi (eta above 1) gives the pure Gaussian of the same integral
// breadth, hl = 0.
void Voigt_Fwhm_From_Breadth(float h, float eta, float& hg, float& hl);

}  // namespace tlvr::engine
