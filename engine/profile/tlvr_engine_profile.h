// The profile calculation of constant-wavelength patterns in the general
// calculation mode: the peak shapes of every profile code, the background at
// a point and its derivatives, the quantities of each reflection (position,
// widths, mixing, intensity and its derivative row), the run of reflections
// that reaches each point, the per-point sums with their derivatives and the
// normal equations, and the direct cell with its standard deviations from the
// refined reciprocal metric.
//
// Every routine reads and writes the engine's global data (state/) through
// the names of its records; the few records below are the profile's own
// module state: the peak-shape state that a caller fills before it asks for
// a peak value, the per-phase shape tables, the numerical profile of code 8
// and the first and last reflection of the point in hand.
//
// A cycle over one pattern, as the refinement cycle runs it:
//     Order_Reflections_Per_Point(p, npts);            // first cycle (or Ias 1)
//     int neg_g = 0, neg_l = 0;
//     Calc_Profile_Dispatch(p, neg_g, neg_l);          // YC, DERIV, VX, RJAC
// Calc_Profile_Dispatch computes every reflection once, lazily, in ascending
// order, just before the first point that needs it, and calls the per-point
// routine for every point; the normal-matrix terms of its points are summed
// in double precision and added to RJAC and VX when the pattern is done
// (Flush_Normal_Sums), so a caller that drives Calc_Profile_Points_Cw itself
// calls Flush_Normal_Sums after its last point.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"

namespace tlvr::engine {

// ===================================================== peak shapes
// The inputs of one peak evaluation, filled by the caller for the reflection
// and the point in hand. One record of module scope: calls must not overlap.
struct Peak_Shape_State_Type {
  int Phase = 1;          // phase (1..16) of the reflection
  bool Use_Asym = false;  // the reflection lies at or below the asymmetry limit
  bool Use_Hps = false;   // second switch of prof_val (other calculation modes only)
  float Delta = 0.0f;     // point minus peak
  float Fwhm = 0.0f;      // FWHM (of the left side for code 11)
  float Fwhm_Right = 0.0f;
  float Dlog = 0.0f;  // out: -dV/dx / V (0 where a code gives none)
  float Sat_Weight_Low = 0.0f;
  float Sat_Weight_High = 0.0f;
  float Sat_Shift = 0.0f;
  float S_L = 0.0f, D_L = 0.0f;
  float Tth_Point = 0.0f, Tth_Peak = 0.0f;
  float Dprof_1 = 0.0f, Dprof_2 = 0.0f, Dprof_3 = 0.0f, Dprof_4 = 0.0f, Dprof_5 = 0.0f;
  float Tof_Alpha = 0.0f, Tof_Beta = 0.0f, Tof_Fwhm = 0.0f, Tof_Eta = 0.0f;
  float Tof_Ic_Param = 0.0f, Tof_Ic_Scale = 0.0f;
};
inline Peak_Shape_State_Type Peak_Shape_State;

// Per phase and pattern (16 x 80): the mixing parameter eta (left side for
// code 11, the exponent m for code 6), eta of the right side of code 11, and
// the Pearson VII constants of the last exponent refreshed: the norm
// 2 G(m) sqrt(2^(1/m) - 1) / sqrt(pi), G(m) = Gamma(m)/Gamma(m - 1/2), the
// width factor 4 m (2^(1/m) - 1), the width factor without m, the square root
// sqrt(2^(1/m) - 1), the log-derivative terms a and b and the auxiliary term.
// Filled by the per-point routines (and Pearson_Vii_Constants) before a peak
// is evaluated; read by Peak_Shape_Value and the per-point derivatives.
struct Shape_Tables_Type {
  using Table = Engine_Array<float, 2>;
  Table Shape_Eta{{Max_Phases, Max_Patterns}};
  Table Shape_Eta_Right{{Max_Phases, Max_Patterns}};
  Table Pvii_Norm{{Max_Phases, Max_Patterns}};
  Table Pvii_Width_Factor{{Max_Phases, Max_Patterns}};
  Table Pvii_Width_Factor_Bare{{Max_Phases, Max_Patterns}};
  Table Pvii_Root{{Max_Phases, Max_Patterns}};
  Table Pvii_Log_A{{Max_Phases, Max_Patterns}};
  Table Pvii_Log_B{{Max_Phases, Max_Patterns}};
  Table Pvii_Auxiliary{{Max_Phases, Max_Patterns}};
  // The exponent whose constants the Pearson VII tables hold (0: none yet).
  Table Pvii_Exponent{{Max_Phases, Max_Patterns}};
};
inline Shape_Tables_Type Shape_Tables;

// The numerical profile of code 8: Num_Prof_Npts ascending reduced distances
// t = Delta/H (at most 150), Num_Prof_Ntab ascending 2theta values (at most
// 25) and the profile of unit FWHM at each abscissa for each angle. Filled by
// the set-up from the profile-shape file; read by Peak_Shape_Value.
inline constexpr int Max_Num_Prof_Points = 150;
inline constexpr int Max_Num_Prof_Tables = 25;
struct Numerical_Profile_Type {
  int Num_Prof_Npts = 0;
  int Num_Prof_Ntab = 0;
  std::array<float, Max_Num_Prof_Points> Num_Prof_Abscissa{};
  std::array<float, Max_Num_Prof_Tables> Num_Prof_Angles{};
  Engine_Array<float, 2> Num_Prof_Values{{Max_Num_Prof_Points, Max_Num_Prof_Tables}};
};
inline Numerical_Profile_Type Numerical_Profile;

inline constexpr std::string_view illegal_profile_text = " Illegal profile function request";
inline constexpr std::string_view pearson_vii_stop_text = " Pearson VII M-value unacceptable!";

// The normalised peak of profile code `code` (0..13) at the squared reduced
// distance x = (Delta/H)^2 (with Fwhm_Right on the right side of a code 11
// peak), for a peak at s (code 8 only), from the peak-shape state; sets Dlog
// (and Dprof_1..5 for codes 7 and 12). Any other code shows
// illegal_profile_text in the stop box, which ends the run.
float Peak_Shape_Value(int pattern, int code, float x, float s);

// Code 4: the derivative of the unnormalised three-component shape (without
// 1/H) by eta (which 1), the low weight (2), the high weight (3) or the side
// shift (4); any other `which` leaves `out` as it is.
void Tripled_Pv_Derivative(int pattern, int which, float& out);

// Fa = 2 z exp(-z^2), Fb = (4 z^2 - 3) Fa.
void Asymmetry_Terms(float z, float& Fa, float& Fb);

// Refreshes the Pearson VII tables of the state's phase in pattern p for the
// exponent m = Shape_Eta(phase, p). m below 0.6 (or not a number) writes
// " => Unacceptable M value in calculating Pearson VII function" with m to
// the listing and ends the run with pearson_vii_stop_text.
void Pearson_Vii_Constants(int pattern);

// G(m) = Gamma(m)/Gamma(m - 1/2) and its derivative at the 52 nodes m = 0.60,
// 0.62, ..., 1.62 (node j at 0.58 + 0.02 j).
inline constexpr int Pvii_Gamma_Nodes = 52;
extern const std::array<double, Pvii_Gamma_Nodes> Pvii_Gamma_Ratio;
extern const std::array<double, Pvii_Gamma_Nodes> Pvii_Gamma_Ratio_Slope;

// ===================================================== background
// Background_At_Point: BK(i, p), except for background code +1 (a curve from
// a file), which is read at the transformed x (1 + s16) x + s17 and scaled
// s14 BK + s15 (global slots 14..17 of the pattern).
float Background_At_Point(int point, int pattern);

// True when the pattern's background is given by points: Nba >= 2 read
// positive, or Nba >= 6 read negative.
bool Background_By_Points(int pattern);

// Whether the pattern's background is refined (Bkg_Refined, or a background
// point or coefficient with a parameter number), so that points without
// contributing reflections take part in the fit.
bool Background_Refined(int p);

// The analytic background of pattern p at x from the coefficients b(k) =
// global slot 13 + k: the polynomial of p = max(x, 0.1), t = p/Bkpos - 1,
// b1 + b2 t + ... + b9 t^8 + b10/p + b11/p^2 + b12/p^3 (b10 t^9 + b11 t^10 +
// b12 t^11 for time-of-flight and energy-dispersive patterns; with the six
// Debye-like terms of b13..b24 for code -1), the cosine series of code -4 or
// the Chebyshev series of code -5. The refinement cycle's background and the
// derivatives below use this one form.
float Background_Model_Value(int pattern, float x);

// The derivatives of Background_Model_Value by the coefficients: d[k - 1] for
// global slot 13 + k, k = 1 .. the count returned (at most 24).
inline constexpr int Max_Background_Terms = 24;
int Background_Model_Derivatives(int pattern, float x, std::span<float, Max_Background_Terms> d);

// Adds to DERIV the derivatives of the background at point i (x = TXV(i)) by
// the refined background parameters, when the pattern's background is
// refined; the background-points interval is kept per pattern between calls.
void Add_Background_Derivatives(int point, int pattern);

// Once per cycle for a background of code -2: BK += 2 x the Fourier-filtered
// residual Y - YC - BK (excluded regions 0), with a work array of work_size
// values (at least 4 (NPTS + nint(|window|))).
void Filtered_Background(int pattern, int work_size);

// ===================================================== cell and sigmas
// The direct cell (a, b, c, alpha, beta, gamma) of phase ph in pattern p
// from its metric slots 6..11 and their covariances taken from RJAC (the
// inverted normal matrix): on return K holds the covariances of the six
// coefficients off its diagonal and the six standard deviations on it.
using Metric_Covariance = std::array<std::array<float, 6>, 6>;  // K[j][i] = K(i, j)
void Cell_And_Sigmas_From_Metric(int pattern, Metric_Covariance& K, std::array<float, 6>& cell, int phase);
// The same propagation for a covariance K of the metric v (A..F) given by
// the caller, every variance multiplied by s: v comes back as the cell, the
// standard deviations on the diagonal of K.
void Cell_And_Sigmas_Scaled(Metric_Covariance& K, std::array<float, 6>& v, float s);

// ===================================================== reflections and points
// The first and last reflection of the point in hand of each pattern
// (decoded from KR by the pattern driver before each per-point call; both 0
// when no reflection reaches the point) and the driver's two point counters.
struct Point_Reflections_Type {
  std::array<int, Max_Patterns> FIRST{};
  std::array<int, Max_Patterns> LAST{};
  std::array<int, Max_Patterns> Points_Counted{};
  std::array<int, Max_Patterns> Points_With_Reflections{};
};
inline Point_Reflections_Type Point_Reflections;

// The services the per-reflection routine calls that live in other folders,
// reached through these pointers so that a test can put a model of its own
// in their place: the strain term (its 15 derivatives in the first entries of
// the 21), the size term of the Lorentzian width, the hkl-dependent peak
// shift, the structure factor of an ordinary phase, the intensity correction
// (which writes CORR of the reflection, multiplies the intensity and the
// derivatives built so far by it and adds its own) and the sorting of a
// pattern's reflections by position. The metric is the upper triangle
// M[0][0] = A, M[1][1] = B, M[2][2] = C, M[1][2] = D, M[0][2] = E,
// M[0][1] = F. A service set to null contributes nothing: no strain, size or
// shift term, no nuclear intensity, the correction CORR as it stands (the
// intensity and the derivatives multiplied by it), no sorting.
using Metric_Upper = crystal_metrics::Mat3<float>;
using Model_Derivative_Vector = Model_Derivatives;
struct Profile_Services_Type {
  void (*Strain)(int pattern, int reflection, float h, float k, float l, int phase, float& result, float q,
                 const Metric_Upper& metric, Model_Derivative_Vector* derivatives) = STRAIN;
  void (*Size_Broadening)(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                          float& result, float q, const Metric_Upper& metric,
                          Model_Derivative_Vector* derivatives) = Hkl_Condition_Broadening;
  void (*Peak_Shift)(int pattern, int reflection, int wavelength, float h, float k, float l, int phase, float t,
                     float& result, float q, const Metric_Upper& metric,
                     Model_Derivative_Vector* derivatives) = Anisotropic_Peak_Shift;
  void (*Structure_Factor)(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                           const std::array<float, 3>& hkl, float ss, float& fc2) = engine::Structure_Factor;
  void (*Structure_Factor_Jbt6)(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                                const std::array<float, 3>& hkl, float ss,
                                float& fc2) = engine::Structure_Factor_Jbt6;
  void (*Structure_Factor_Jbt15)(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                                 const std::array<float, 3>& hkl, float ss,
                                 float& fc2) = engine::Structure_Factor_Jbt15;
  void (*Strf_Rigid_Body)(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                          const std::array<float, 3>& hkl, float ss, float& fc2) = engine::Strf_Rigid_Body;
  void (*Preferred_Orientation)(int pattern, int wavelength, int reflection, int phase, float q, float ss,
                                const std::array<float, 3>& hkl, const Metric_Upper& metric, float sin2,
                                float& intensity, int derivatives) = engine::Preferred_Orientation;
  void (*Sort_Reflections)(int pattern, int list_length, int selector) = engine::Sort_Reflections;
  // The intensity factors of time-of-flight and energy-dispersive patterns.
  void (*Preferred_Orientation_Tof)(int pattern, int reflection, int phase, float q, float ss,
                                    const std::array<float, 3>& hkl, const Metric_Upper& metric, float& intensity,
                                    int derivatives) = engine::Preferred_Orientation_Tof;
  void (*Preferred_Orientation_Edx)(int pattern, int reflection, int phase, float q, float ss,
                                    const std::array<float, 3>& hkl, const Metric_Upper& metric, float& intensity,
                                    int derivatives) = engine::Preferred_Orientation_Edx;
};
inline Profile_Services_Type Profile_Services;

// Everything of reflection j of pattern p that the per-point sum needs:
// position, widths, mixing, intensity (FF, CORR) and its derivative row in
// ring slot (j mod MaxOVERL) + 1. A squared Gaussian width (or a Lorentzian
// width) below 0 is fixed to 1e-10 with a line on the listing and sets the
// flag to -1. A reflection beyond 2theta 180 keeps its record and gets a zero
// derivative row.
void Calc_Reflection_Profile_Cw(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);

// KR of every point of pattern p: LAST x MaxREFLX + FIRST of the reflections
// whose window reaches it, 0 for none, MaxREFLX inside an excluded region;
// the listings of Ls3 and Ls2; the stops of excessive overlap, no reflection
// and misused asymmetry or preferred-orientation parameters.
void Order_Reflections_Per_Point(int pattern, int points);
inline constexpr std::string_view excessive_overlap_text = " Excessive peak overlap";
inline constexpr std::string_view no_reflections_text = " NO REFLECTIONS FOUND -> Check your input data";
inline constexpr std::string_view asymmetry_usage_text = " Asymmetry parameters usage invalid !!";
inline constexpr std::string_view orientation_usage_text = " Preferred orientation usage invalid !!";

// Point i of pattern p at x: YC(i) and DERIV, and the point's weighted terms
// of the normal equations, summed until Flush_Normal_Sums. Reads what each
// refined parameter moves from the classification that
// Prepare_Profile_Pattern made for the pattern (Calc_Profile_Dispatch makes
// it at its start; a caller that drives the points itself calls it first,
// and again when the refined parameters or the profile codes change).
void Calc_Profile_Points_Cw(int point, int pattern, float x);
void Prepare_Profile_Pattern(int pattern);

// The point loop of a constant-wavelength pattern in the general mode: the
// reflections computed lazily, every point summed, the normal sums flushed
// into RJAC and VX.
void Calc_Profile_Dispatch(int pattern, int& negative_gaussian, int& negative_lorentzian);

// Adds the normal-equation terms summed since the last flush (in double) to
// the upper triangle of RJAC and to VX, and clears the sums.
void Flush_Normal_Sums();

// ===================================================== time of flight
// Everything of reflection r of a time-of-flight pattern p that the
// per-point sum needs: d, the position T (codes 7, 9 and 13 without Zero and
// the Dtt2 d^2 term, which the per-point sum adds), alpha and beta in REFS
// columns 4, 2, 5 and 6, the Gaussian variance in HALFG, the Lorentzian width
// in HALFL, eta in GAM, the total width in REFS column 1, the intensity and
// its derivative row. A negative variance (width) is fixed to 1e-10 with a
// line on the listing and sets its flag to -1.
void Calc_Reflection_Profile_Tof(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);
// Point i of pattern p at time of flight t: YC(i), DERIV and the point's
// weighted terms of the normal equations (as Calc_Profile_Points_Cw).
void Calc_Profile_Points_Tof(int point, int pattern, float t);
// The partials of the pseudo-Voigt width H and mixing eta of a peak of
// Gaussian variance sigma2 and Lorentzian width gamma: dH/dHG, dH/dHL,
// deta/dsigma2, deta/dgamma and deta/dH.
void Tof_Tch_Derivatives(float sigma2, float gamma, float H, float& dH_dHG, float& dH_dHL, float& deta_dsigma2,
                         float& deta_dgamma, float& deta_dH);
// Checks the pattern's phases (a phase type without a structure factor or a
// profile code without a kernel in time of flight stops the run) and
// classifies the refined parameters; Calc_Profile_Dispatch_Tof does it at
// its start, a caller that drives the points itself calls it first.
void Prepare_Profile_Pattern_Tof(int pattern);
// The point loop of a time-of-flight pattern.
void Calc_Profile_Dispatch_Tof(int pattern, int& negative_gaussian, int& negative_lorentzian);

// ===================================================== energy dispersive
// Reflection r of an energy-dispersive pattern: its energy E = Dtt1/d plus
// the hkl shift (without Zero and the Dtt2/d^2 term) in REFS column 2, d in
// column 4, the Gaussian FWHM in HALFG, for code 7 the Lorentzian FWHM, the
// mixing and the total width; the intensity and its derivative row.
void Calc_Reflection_Profile_Edx(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);
// Point i of pattern p at energy e, the peaks by Peak_Shape_Value within the
// window WDT.
void Calc_Profile_Points_Edx(int point, int pattern, float e);
void Prepare_Profile_Pattern_Edx(int pattern);
void Calc_Profile_Dispatch_Edx(int pattern, int& negative_gaussian, int& negative_lorentzian);

// ===================================================== pseudo-Voigt derivatives
// The terms of reflection r (ring slot n, first own parameter slot c0, 0 for
// none) at the point in hand added to DERIV: its stored row times the peak
// weight G and the relative derivative of the peak that each parameter
// moves, for a Thompson-Cox-Hastings peak of value V (code 7) whose
// derivatives the last peak evaluation left in the peak-shape state; Fa and
// Fb the asymmetry functions and A the asymmetry factor (1 for none);
// no_size: the phase has neither a size model nor Str >= 2. Nothing is added
// where V A <= 1e-10.
void Tch_Pv_Point_Derivatives(int pattern, int reflection, int n, int c0, float G, float V, float Fa, float Fb,
                              float A, bool no_size);
// The same for the pseudo-Voigt of code 12 in the fast modes; P the
// asymmetry sum (A = 1 - P).
void Pv_Point_Derivatives(int pattern, int n, int c0, float G, float V, float Fa, float Fb, float P, float A);

// ===================================================== optimised modes
// The pseudo-Voigt modes (every phase code 7) and the fast modes (plain
// nuclear or X-ray phases of codes 5, 7 and 12) of 2theta patterns: the same
// record and outputs as the general mode.
void Calc_Reflection_Profile_Pv(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);
void Calc_Profile_Points_Pv(int point, int pattern, float x);
void Calc_Profile_Dispatch_Pv(int pattern, int& negative_gaussian, int& negative_lorentzian);
void Calc_Reflection_Profile_Nuc(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);
void Calc_Profile_Points_Nuc(int point, int pattern, float x);
void Calc_Profile_Dispatch_Nuc(int pattern, int& negative_gaussian, int& negative_lorentzian);
// Whether the optimised routines (the fast ones, or with `pseudo_voigt` the
// pseudo-Voigt ones) compute pattern p with its whole model: false for a
// pattern that uses a part they leave out (a per-phase zero or sample shift,
// layer broadening, the weighting schemes Iwg 2 and 3, a transformed
// background curve with refined parameters; for the fast routines also
// special reflections, propagation vectors, shift models, object atoms,
// tabulated scattering factors and a mixing that grows with the width), so
// that the choice of the calculation mode gives it the general mode.
bool Optimised_Modes_Keep_Model(int pattern, bool pseudo_voigt);
// The structure factor of a phase of the fast modes (the contract of
// Structure_Factor, whose calculation it is).
void Structure_Factor_Nuc(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                          const std::array<float, 3>& hkl, float ss, float& fc2);
// The peak of code 5 (pseudo-Voigt), 7 or 12 at xsq = (Delta/Fwhm)^2 from
// the peak-shape state, as the fast per-point sum evaluates it; any other
// code stops the run with illegal_profile_text.
float Peak_Shape_Value_Fast(int pattern, int code, float xsq);

// ----------------------------------------------- the normal-matrix kernel
// The sums of rank-one terms a d' (a = w d for a point of weight w) over the
// upper triangle of an n x n matrix, in double, rows buffered in blocks so
// that the update runs as a rank-k product. Used by the per-point routine;
// its own type so that the benchmark can time it beside a BLAS update.
class Normal_Sums {
 public:
  // Clears the sums for n parameters (allocates only when n grows).
  void reset(int n);
  int size() const { return n_; }
  // Adds the point with derivatives d(0..n-1), weight w and residual r: the
  // matrix term w d d' and the vector term w r d.
  void add(const double* d, double w, double r);
  // Folds the buffered rows into the sums.
  void fold();
  // The sum of row k, column m (k <= m, 0-based) and of vector entry k,
  // after fold().
  double matrix(int k, int m) const { return upper_[static_cast<std::size_t>(m) * n_ + k]; }
  double vector(int k) const { return vector_[static_cast<std::size_t>(k)]; }
  static constexpr int block = 32;

 private:
  int n_ = 0;
  int rows_ = 0;
  std::vector<double> upper_;   // column m holds rows 0..m
  std::vector<double> vector_;
  std::vector<double> weighted_;  // block x n: w d of each buffered point
  std::vector<double> plain_;     // block x n: d
};

}  // namespace tlvr::engine

namespace tlvr::engine {

// ===================================================== one peak at one point
// The peak of reflection j of pattern p at x (2theta, time of flight or
// energy by the pattern's unit) as the per-point sums of the general mode
// weigh it: the normalised peak shape times the asymmetry factor, with the
// mixing, axial-divergence and time-of-flight inputs that those sums set and
// the same window. The intensity of the reflection is that value times the
// phase's scale, REFS column 3, FF and CORR. Writers that take a pattern
// apart after the last cycle (a phase's contribution, the reflections at a
// point) call it so that their sums equal the calculated profile. Phase is 0
// when the reflection's phase does not contribute to the pattern, its width
// is not positive, x lies outside its window or (time of flight) its profile
// code has no kernel there. Sets the peak-shape state as the sums do.
struct Point_Peak {
  int Phase = 0;
  float Value = 0.0f;     // normalised shape times the asymmetry factor
  float Position = 0.0f;  // the peak position with the zero and shifts
};
Point_Peak Reflection_Peak_At(int pattern, int reflection, float x);

}  // namespace tlvr::engine
