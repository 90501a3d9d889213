// The profile calculation of constant-wavelength patterns in the general
// calculation mode: the peak shapes of every profile code, the background at
// a point and its derivatives with the Fourier filter of a filtered
// background, the reflection lists of each phase with the position, widths,
// resolution and starting intensity of every entry, the quantities of each
// reflection in a cycle (position, widths, mixing, intensity and its
// derivative row), the run of reflections that reaches each point, the
// per-point sums with their derivatives and the normal equations, and the
// direct cell with its standard deviations from the refined reciprocal metric.
// The pseudo-Voigt functions the peak shapes are built on have a header of
// their own, tlvr_engine_profile_peak_shapes.h.
//
// Every routine reads and writes the engine's global data (state/) through
// the names of its records; the few records below are the profile's own
// module state: the peak-shape state that a caller fills before it asks for
// a peak value, the per-phase shape tables, the numerical profile of code 8
// and the first and last reflection of the point in hand.
//
// A cycle over one pattern, as the refinement cycle runs it:
//     Place_Reflections(p, Calc_Reflection_Window_Cw);  // the windows of the cycle's model
//     Order_Reflections_Per_Point(p, npts);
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
#include <functional>
#include <optional>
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
// and the point in hand. One record per thread: the threads of a point pass
// each fill their own (Run_Point_Pass gives every block the record as the
// pass found it on the calling thread).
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
inline thread_local Peak_Shape_State_Type Peak_Shape_State;

// Per phase and pattern (16 x 80): the mixing parameter eta (left side for
// code 11, the exponent m for code 6), eta of the right side of code 11, and
// the Pearson VII constants of the last exponent refreshed: the norm
// 2 G(m) sqrt(2^(1/m) - 1) / sqrt(pi), G(m) = Gamma(m)/Gamma(m - 1/2), the
// width factor 4 m (2^(1/m) - 1), the width factor without m, the square root
// sqrt(2^(1/m) - 1), the log-derivative terms a and b and the auxiliary term.
// Filled by the per-point routines (and Pearson_Vii_Constants) before a peak
// is evaluated; read by Peak_Shape_Value and the per-point derivatives. One
// set per thread, like the peak-shape state.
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
inline thread_local Shape_Tables_Type Shape_Tables;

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
inline Numerical_Profile_Type Numerical_Profile = Data_Record(Numerical_Profile);

inline constexpr std::string_view illegal_profile_text = " Illegal profile function request";
inline constexpr std::string_view pearson_vii_stop_text = " Pearson VII M-value unacceptable!";

// The normalised peak of profile code `code` (0..13) at the squared reduced
// distance x = (Delta/H)^2 (with Fwhm_Right on the right side of a code 11
// peak), for a peak at s (code 8 only), from the peak-shape state; sets Dlog
// (and Dprof_1..5 for codes 7 and 12). Any other code shows
// illegal_profile_text in the stop box, which ends the run.
float Peak_Shape_Value(int pattern, int code, float x, float s);
// The same value where no derivative is wanted (the R-factor pass): codes 7
// and 12 skip their derivative sums and leave Dprof_1..5 as they were.
float Peak_Shape_Value_Only(int pattern, int code, float x, float s);

// The fade of a peak at the end of its window (WDT widths from its top): a
// factor that is 1 up to 0.8 of the window and falls smoothly to 0 at its
// end, its value and slope continuous there, so that no point's
// intensity, and no chi2, jumps when a width or position moves the end of
// the window across a point. x2 is the squared reduced distance
// (Delta/H)^2 of the per-point sums, wdt2 = WDT^2; dln_dx2 is the
// derivative of the factor's logarithm by x2 (0 where it is 1). Beyond the
// window, or at its end, the factor is 0: the peak adds nothing there.
struct Window_Fade {
  float value = 1.0f;
  float dln_dx2 = 0.0f;
};
Window_Fade Peak_Window_Fade(float x2, float wdt2);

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

// ----------------------------------------------- Fourier-filtered background
// The low-pass Fourier filter of a sampled profile with the two in-place
// radix-2 transforms it is built on. A complex sequence of nn values is 2 nn
// reals, real and imaginary parts alternating: value k (k = 0 .. nn-1) has its
// real part at position 2k+1 and its imaginary part at 2k+2 (positions from
// 1, so at [2k] and [2k+1] of the span). The packed spectrum of n real values
// (n a power of two) takes the same n reals: position 1 holds F(0), position
// 2 holds F(n/2), positions 2k+1 and 2k+2 the real and imaginary parts of
// F(k), k = 1 .. n/2-1, with F(k) = sum over j = 0 .. n-1 of
// x(j+1) exp(+2 pi i j k / n). The transforms do not normalise. The length of
// a sequence is the length of the span handed over: pass a subspan to
// transform part of an array. Nothing here keeps state between calls; the
// filter ends the program when its padded sequence does not fit the caller's
// array.
// In place, G(k) = sum over j of data(j) exp(isign 2 pi i j k / nn), k = 0 ..
// nn-1, for the nn = data.size() / 2 complex values of `data` (isign +1 or
// -1, no normalisation: +1 then -1 gives nn times the input). nn must be a
// power of two; another length throws std::invalid_argument.
void Complex_Fourier_Transform(std::span<float> data, int isign);

// isign = +1: replaces the n = data.size() real values by their packed
// spectrum. isign = -1: replaces a packed spectrum by the real sequence whose
// spectrum it is, multiplied by n/2. n must be a power of two of at least 2;
// another length throws std::invalid_argument.
void Real_Fourier_Transform(std::span<float> data, int isign);

// Text shown when the padded sequence of Fourier_Filter exceeds the array.
inline constexpr std::string_view too_many_filter_points_text = "=> Too many points for Fourier filtering!";

// Low-pass filter of the n values y(1..n) of `y`, whose size is the capacity
// of the caller's array, with smoothing width w (in points):
//   - the sequence is padded with zeros to m values, m the smallest power of
//     two that is at least 2 and at least trunc(n + 2w); when m exceeds the
//     capacity the program ends through the stop box with
//     too_many_filter_points_text;
//   - only the first L = m/2 values are transformed; the spectrum pair j
//     (positions 2j+1, 2j+2 for j = 1 .. L-1) is weighted with
//     max(0, (1 - (w/m)^2 j^2) / L) and every pair after the first zero
//     weight is zero; F(0) is divided by L and position 2 weighted with
//     max(0, (1 - w^2/4) / L);
//   - the inverse transform leaves one half of the smoothed sequence in
//     y(1..L). y(L+1..m) are not transformed: they keep their contents times
//     the weights, so padding zeros stay zero.
// No trend is removed: the transform is circular and the ends of the data
// blend with the zeros after them.
// The background caller passes twice its number of points as n, its data in
// y(1..npts) with zeros after, and adds 2 y(i) to its result; a work array of
// 4 (npts + nint(w)) values always holds the padded sequence.
void Fourier_Filter(std::span<float> y, int n, float w);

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
// The variance of the cell volume of the phase in the pattern, propagated
// from the covariance of its refined metric terms to first order with their
// correlations (a cubic cell of one refined a: (3 a^2 sigma_a)^2); 0 when no
// metric term is refined.
double Cell_Volume_Variance_From_Metric(int pattern, int phase);

// ===================================================== reflection lists
// The lists of reflections the run's set-up builds for each phase in each
// pattern, with the position, widths, factor and starting intensity of every
// entry; the codes, the order and the intensity factors of an entry are the
// data's (tlvr_engine_data.h).
//
// The reflection list of phase ph in pattern p, built at the end of the
// pattern's list (after the phases with smaller numbers) and sorted by
// position: from the phase's cell and symmetry (Irf 0 or -1), or from the
// phase's reflection file (Irf 1, 2, 3, -2, -3). max_reflx is the capacity
// passed on to Sort_Reflections. Every error ends the run.
void Generate_Reflections(int p, int max_reflx, int ph);
void Read_Phase_Reflections(int p, int max_reflx, int ph);
// The numbers of the reflections of phase ph in pattern n as a list builder
// leaves them: its block follows the blocks of the phases before it (empty:
// last < first).
struct Reflection_Block {
  int first = 1;
  int last = 0;
};
Reflection_Block Phase_Reflection_Block(int phase, int n);
// The multiplicity of every entry of the block of phase ph in pattern n
// folded into its factor (column 3 of REFS) and Factor_Multiplier; once
// after the builder.
void Fold_Multiplicities(int phase, int n);
// The reflection list of pattern p made again from the parameters of the
// cycle, as the set-up would make it from them: the generated lists of its
// phases (Irf 0 or -1 at the set-up) generated again, in phase order, the
// entries of a profile-matching phase keeping their intensities; the lists
// read from a file keep their entries, whose factors, instrumental parts
// and position columns are taken at their new positions. Nothing is listed.
// A pattern whose phases' lists are all generated from their cells (no
// profile matching) has its list made again only when something it is made
// from has changed since it was last made (the cell, wavelength, zero,
// widths, range, propagation vectors, any value of the phases in the
// pattern); else the list that was made from the same values is put back,
// the same bit for bit.
void Rebuild_Reflection_List(int p);
// Forgets the lists Rebuild_Reflection_List keeps (at the start and the end
// of a run's cycles).
void Forget_Made_Reflection_Lists();

// One entry of a list: both list builders make an entry (one reflection of a phase at one
// wavelength) in three steps: the values shared by the whole list of the
// phase in the pattern, taken once; the position of the reflection at
// wavelength j, which may reject it; the columns of the entry.
//
//     const Reflection_List_Constants c = Prepare_Reflection_List_Constants(p, ph, nu, rho0);
//     R.IHKL(n, p) = kv; R.MLT(n, p) = m;     // read by the shift and the intensity
//     if (auto e = Reflection_Entry_Position(c, n, j, H, s); e && in_window(e->x))
//       Set_Reflection_Entry_Quantities(c, *e, n, Starting_Intensity::from_phase);
//
// H are the real indices (the propagation vector added), s = sin(theta)/
// lambda = 1/(2d).
struct Reflection_List_Constants {
  int p = 1, ph = 1;
  int uni = 0;
  int npr = 0;          // the phase's profile function in the pattern
  int jbt = 0;
  float nu = 1.0f;      // multiplier of the factor (Nvk for an effective-moment phase)
  float rho0 = 0.0f;    // reflection density of the list (0: none)
  float z0 = 0.0f;      // zero of the pattern with its instrumental value
  std::array<std::array<float, 3>, 2> uvw{};  // U, V, W of each wavelength
  float X = 0.0f, Y = 0.0f, IG = 0.0f, xi = 0.0f;
  float Ur = 0.0f, Vr = 0.0f, Wr = 0.0f, Shp1 = 0.0f, Shp2 = 0.0f;
  crystal_metrics::Mat3<float> metric{};  // upper triangle of the phase's reciprocal metric
  float Sig2 = 0.0f, Sig1 = 0.0f, Sig0 = 0.0f, Gam2 = 0.0f, Gam1 = 0.0f, Gam0 = 0.0f;
  float a0 = 0.0f, b0 = 0.0f, a1 = 0.0f, b1 = 0.0f, a0t = 0.0f, b0t = 0.0f, a1t = 0.0f, b1t = 0.0f;
  float dtt1 = 0.0f, dtt2 = 0.0f, dtt1t = 0.0f, dtt2t = 0.0f;
  float zero_epithermal = 0.0f, zero_thermal = 0.0f, x_cross = 0.0f, w_cross = 0.0f;
  float sycos = 0.0f, sysin = 0.0f;
  bool perpendicular = false;  // SyCos is a perpendicular displacement
  int layer_kind = 0, layer_order = 0;
  float scale = 0.0f;
  float g9 = 0.0f;  // global parameter 9 of the pattern
};
Reflection_List_Constants Prepare_Reflection_List_Constants(int p, int ph, float nu, float rho0);

// The position of a reflection at wavelength j (1, 2): x the full position
// in the pattern's x unit, x_B the one kept in REFS(., 2) (without the zero
// and the instrument terms, with them for the two-regime time of flight).
struct Reflection_Entry_Place {
  int j = 1;
  std::array<float, 3> H{};
  float s = 0.0f, d = 0.0f, q = 0.0f;  // sin(theta)/lambda, d, 1/d^2
  float sin2 = 0.0f, sin_t = 0.0f, cos_t = 1.0f, tan_t = 0.0f, tan2 = 0.0f;  // 2theta only
  float x_B = 0.0f, x = 0.0f;
  float n_e = 1.0f;  // epithermal fraction of the two-regime time of flight
  float rho = 0.0f;
};
// Nothing for a 2theta pattern when sin^2(theta) is below 1e-10 or not below
// 1 at that wavelength, for an x unit outside 0..4, or for d not above 0.
// Entry n's IHKL and Shift_Coefficient are read by the hkl-dependent shift.
std::optional<Reflection_Entry_Place> Reflection_Entry_Position(const Reflection_List_Constants& c, int n, int j,
                                                               const std::array<float, 3>& H, float s);

// The starting intensity FF of an entry of a profile-matching phase (|Jbt|
// 2): from_phase takes the structure factor of a phase with atoms and the
// observed pattern for one without; from_pattern always the observed pattern
// at the entry's position; none leaves FF alone.
enum class Starting_Intensity { from_phase, from_pattern, none };
// Writes REFS(n, 1..6), HALFG, HALFL, GAM, GGI, CCI, ALFI, BETI,
// Factor_Multiplier and, for a profile-matching phase, CORR and FF of entry
// n of pattern c.p; MLT(n) must be set. Negative squared widths give width 0.
void Set_Reflection_Entry_Quantities(const Reflection_List_Constants& c, const Reflection_Entry_Place& e, int n,
                                     Starting_Intensity start);
// The part of an entry that follows its position: column 3 of REFS, the
// factor of Lp_Absorption_Factor at the place times Factor_Multiplier(n),
// the instrumental parts GGI, CCI, ALFI, BETI (SL_I, DL_I) at the place and
// the position columns 2 and 4. Returns the factor.
float Set_Reflection_Entry_Factors(const Reflection_List_Constants& c, const Reflection_Entry_Place& e, int n);

// The instrumental resolution of reflection entry r of pattern p, for its
// wavelength k (1 or 2): the Gaussian term GGI (a square) and the Lorentzian
// width CCI of a constant-wavelength or energy-dispersive entry from the
// analytic form of the pattern's resolution kind or from its table, with the
// asymmetry SL_I, DL_I. s is 2theta in degrees (or the energy), t2 tan^2
// theta (E^2), t1 tan theta (E), cs cos theta (1).
void Set_Reflection_Resolution(int p, int k, int r, float s, float t2, float t1, float cs);
// The same for a time-of-flight entry at the d-spacing d, from the pattern's
// tables: GGI and CCI (sigma^2, gamma), ALFI and BETI, and the shift SL_I.
void Interpolate_Resolution_Table(int p, int r, float d);

// ===================================================== reflections and points
// The first and last reflection of the point in hand of each pattern
// (decoded from KR by the pattern driver before each per-point call; both 0
// when no reflection reaches the point) and the driver's two point counters.
// One record per thread: the first and last reflection are those of the
// point the thread has in hand; the counters are those of the program's
// thread, which orders the reflections and drives the passes.
struct Point_Reflections_Type {
  std::array<int, Max_Patterns> FIRST{};
  std::array<int, Max_Patterns> LAST{};
  std::array<int, Max_Patterns> Points_Counted{};
  std::array<int, Max_Patterns> Points_With_Reflections{};
};
inline thread_local Point_Reflections_Type Point_Reflections;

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
inline Profile_Services_Type Profile_Services = Program_Record(Profile_Services);

// Everything of reflection j of pattern p that the per-point sum needs:
// position, widths, mixing, intensity (FF, CORR) and its derivative row in
// ring slot (j mod MaxOVERL) + 1. A squared Gaussian width (or a Lorentzian
// width) below 0 is fixed to 1e-10 with a line on the listing and sets the
// flag to -1. A reflection beyond 2theta 180 keeps its record and gets a zero
// derivative row.
void Calc_Reflection_Profile_Cw(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);

// The position and widths of reflection j of pattern p from the current
// parameters, as the per-reflection routine of its kind computes them (REFS
// columns 1, 2 and 4, and for time of flight 5 and 6, HALFG, HALFL, GAM),
// and nothing else: no intensity, no derivative row, no line or flag for a
// width fixed at 1e-10. The window of the reflection on the points follows
// from them (Order_Reflections_Per_Point).
using Reflection_Window_Routine = void (*)(int reflection, int pattern);
void Calc_Reflection_Window_Cw(int reflection, int pattern);
void Calc_Reflection_Window_Pv(int reflection, int pattern);
void Calc_Reflection_Window_Nuc(int reflection, int pattern);
void Calc_Reflection_Window_Tof(int reflection, int pattern);
void Calc_Reflection_Window_Edx(int reflection, int pattern);
// Every reflection of pattern p placed by `window` from the current
// parameters. The refinement cycle places them before it orders them per
// point, so that the points each reflection reaches, and with them the
// points with a Bragg contribution and the chi2, follow from the model of
// the cycle alone, whatever the cycles before it were.
void Place_Reflections(int pattern, Reflection_Window_Routine window);
// Whether the reflections of a pattern reach its points, and when none does
// why: every peak (its position with the zero and displacement shifts) lies
// beyond the points or in excluded regions, or the peaks on them have their
// widths below zero, fixed at 1e-10 (or not finite), and so reach no point;
// `no_reflections` for a pattern without any, `other` for windows that miss
// the points for none of these reasons. `lowest` and
// `highest` are the positions of the peaks, `first_point` and `last_point`
// the span of the points, in the pattern's x unit.
struct Reflection_Reach {
  enum class Cause { reached, beyond_points, widths_below_zero, no_reflections, other };
  Cause cause = Cause::reached;
  float lowest = 0.0f, highest = 0.0f, first_point = 0.0f, last_point = 0.0f;
  bool reached() const { return cause == Cause::reached; }
};
// Whether some reflection of pattern p, its list made again and placed by
// `window` from the current parameters (Rebuild_Reflection_List), reaches a
// point of the pattern outside its excluded regions with a peak of positive
// width, with the reflection count of each phase in that list when
// `phase_counts` is given; the list and its records are left as they were.
// The refinement asks it of the model that the shifts of its last cycle
// made, which no later cycle calculates.
Reflection_Reach Reflections_Reach_Points(int pattern, Reflection_Window_Routine window,
                                          std::array<int, Max_Phases>* phase_counts = nullptr);
// The same of the reflections of pattern p as they are placed now.
Reflection_Reach Placed_Reflections_Reach_Points(int pattern);

// KR of every point of pattern p: LAST x MaxREFLX + FIRST of the reflections
// whose window reaches it, 0 for none, MaxREFLX inside an excluded region;
// the listings of Ls3 and Ls2; the stops of excessive overlap, no reflection
// and misused asymmetry or preferred-orientation parameters. False when no
// point outside the excluded regions is reached by a reflection: the run
// stops then with no_reflections_text unless `stop_without_reflections` is
// false (a refinement whose parameters have carried every peak away says so
// itself).
bool Order_Reflections_Per_Point(int pattern, int points, bool stop_without_reflections = true);
// The highest reflection of pattern p that a walk over its points computes
// (the largest LAST of KR), 0 for none: the reflections after it, beyond the
// data range, keep what the reflection list gave them.
int Last_Reflection_Reached(int pattern);
// The d-spacing of reflection r of pattern p and its magnetic structure
// factor from the current parameters, N F into Mhv(1..3, r), as the
// per-reflection routines compute them for the phase's type (nothing for a
// phase without a magnetic part); 0 for a reflection without a positive
// 1/d^2. For a reflection that the walk over the points does not reach.
float Magnetic_Reflection_Vector(int pattern, int r);
// Whether no reflection of phase ph in pattern p has its peak (its position
// with the zero and displacement shifts, as the ordering places its window)
// on the points of the pattern outside its excluded regions: the pattern
// then observes nothing of the phase but the tails of its peaks. True for a
// phase without reflections in the pattern.
bool Phase_Peaks_All_Excluded(int phase, int pattern);
// The lowest and highest pseudo-Voigt mixing eta of the peaks of phase ph in
// pattern p, for the peak shapes whose mixing is made of refinable slots:
// V17 + V15 T + V33 H at each reflection of a constant-wavelength pattern
// with Npr 5, 11 or 12 (and V49 + V50 T on the right side of Npr 11), and
// V17 + V15 T in an energy-dispersive pattern with Npr 5. Nothing for the
// other shapes and for a phase without reflections in the pattern.
struct Mixing_Range {
  float low = 0.0f, high = 0.0f;
};
std::optional<Mixing_Range> Pseudo_Voigt_Mixing_Range(int phase, int pattern);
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

// The point pass of a pattern over the run's threads (Run_Blocks): the
// points in fixed blocks of Normal_Sums::block; before the blocks that need
// them, the reflections, each computed once, in ascending order, on the
// calling thread, as many at a time as the overlap ring holds for those
// blocks (a block that needs more than the ring holds computes them point
// by point, as its points reach them); the point routine for every point
// that a reflection reaches, and for every other point that is not excluded
// when `background_points` (else YC 0); each block's normal sums added to
// those of the calling thread in block order. A point routine that keeps
// per-point state in module records finds, at the start of each block, the
// peak-shape state and the shape tables as the pass found them. The counts
// are those of the points summed (not excluded) and of those a reflection
// reaches.
// The module records that the per-point and per-reflection sums fill as
// they go (the peak-shape state, the shape tables, the time-of-flight
// switch), taken on the calling thread when made: every block of a pass
// over the run's threads starts from them, so that what a block computes
// does not depend on the blocks a thread computed before it.
class Peak_Scratch {
 public:
  Peak_Scratch();
  // Gives the calling thread the records as they were taken.
  void restore() const;
  // The same for the computations of pattern p alone: the shape tables of
  // its phases in that pattern (what its per-point and per-reflection sums
  // read), not those of the other patterns; p 0 gives them all.
  void restore(int p) const;

 private:
  Peak_Shape_State_Type state_;
  Shape_Tables_Type tables_;
  bool tof_lorentz_on_ = false;
};

// f(n) for n = 0 .. count - 1 over the run's threads, in fixed blocks of
// `per_block`, each block from the peak-shape records as they were at the
// call (a Peak_Scratch): the passes over the reflections of a phase whose
// results are kept per reflection and added up in their order afterwards,
// and those that place each reflection of a pattern on its own.
void Run_Reflection_Blocks(int count, const std::function<void(int n)>& f, int per_block = 16);

// f(first, last) over points 1 .. npts in fixed blocks of points, the
// blocks on any thread in any order: the passes that compute each point, or
// each block's own values, on their own.
void Run_Point_Blocks(int npts, const std::function<void(int first, int last)>& f);

using Reflection_Routine = void (*)(int reflection, int pattern, int& negative_gaussian, int& negative_lorentzian);
using Point_Routine = void (*)(int point, int pattern, float x);
struct Point_Pass_Counts {
  int points = 0;
  int with_reflections = 0;
};
Point_Pass_Counts Run_Point_Pass(int pattern, Reflection_Routine reflection, Point_Routine point,
                                 bool background_points, int& negative_gaussian, int& negative_lorentzian);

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
// The folded sums of one block of points over the columns its points touch
// (ascending): what a block of a point pass keeps until it is added, in
// block order, to the sums of the pass, as large as those columns make it.
class Block_Normal_Sums {
 public:
  int size() const { return static_cast<int>(columns_.size()); }
  // The parameter (0-based) of entry j.
  int column(int j) const { return columns_[static_cast<std::size_t>(j)]; }
  // The sum of entries i and j (i <= j) of the matrix, and of entry j of the
  // vector.
  double matrix(int i, int j) const { return upper_[static_cast<std::size_t>(j) * columns_.size() + i]; }
  double vector(int j) const { return vector_[static_cast<std::size_t>(j)]; }

 private:
  friend class Normal_Sums;
  std::vector<int> columns_;
  std::vector<double> upper_;  // column j holds rows 0..j
  std::vector<double> vector_;
};

// The sums of rank-one terms w d d' (a point of weight w and derivatives d)
// over the upper triangle of an n x n matrix, in double, the rows sqrt(w) d
// buffered in blocks so that the update runs as one symmetric rank-k update
// of the BLAS per block. Used by the per-point routine; its own type so that
// the benchmark can time it beside a plain BLAS update.
class Normal_Sums {
 public:
  // Clears the sums for n parameters (allocates only when n grows; the
  // matrix only when a fold first adds to it).
  void reset(int n);
  int size() const { return n_; }
  // Adds the point with derivatives d(0..n-1), weight w and residual r: the
  // matrix term w d d' and the vector term w r d. A block of buffered rows
  // is folded when the next point would not fit.
  void add(const double* d, double w, double r);
  // The same for a point whose derivatives are 0 outside `columns` (each
  // once, in any order): the same sums, at the cost of those columns alone.
  void add(const double* d, std::span<const int> columns, double w, double r);
  // Folds the buffered rows into the sums.
  void fold();
  // Adds the folded sums of another of the same size.
  void add_sums(const Normal_Sums& other);
  // The points added since the reset, as the sums of one block of a point
  // pass: folded into `block` alone, from zero, over the columns they touch
  // (the same rank-k updates as fold() would make of them); these sums are
  // left empty, as after reset(n).
  void fold_block(Block_Normal_Sums& block);
  // Adds the sums of a block of the same parameters.
  void add_sums(const Block_Normal_Sums& block);
  // The sum of row k, column m (k <= m, 0-based) and of vector entry k,
  // after fold().
  double matrix(int k, int m) const {
    return upper_.empty() ? 0.0 : aligned(upper_)[static_cast<std::size_t>(m) * n_ + k];
  }
  double vector(int k) const { return vector_[static_cast<std::size_t>(k)]; }
  static constexpr int block = 256;

 private:
  // The matrix, made (zero) when first needed.
  double* matrix_storage();
  // The buffered rows' update over their active columns alone, gathered
  // side by side: of the matrix (fold_active), or of the m x m triangle c
  // over columns_ (gathered_update).
  void fold_active();
  void gathered_update(double* c);
  // The buffered rows cleared after a fold where the columns they were
  // written in are known (rows_clean_), so that a point of few columns
  // writes those alone.
  void clear_rows();
  // The matrix and the buffers start on a 64-byte boundary within their
  // vectors (spare doubles allocated for it), so that every rank-k update
  // sees them aligned alike, in whichever sums of a pass they stand.
  static constexpr std::size_t spare = 8;
  static const double* aligned(const std::vector<double>& v);
  static double* aligned(std::vector<double>& v);
  int n_ = 0;
  int rows_ = 0;           // buffered points of positive (or zero) weight
  int negative_rows_ = 0;  // and of negative weight, taken away
  std::vector<double> upper_;   // column m holds rows 0..m; empty until a fold adds to it
  std::vector<double> vector_;
  std::vector<double> rows_buffer_;      // block x n: sqrt(w) d of each buffered point
  std::vector<double> negative_buffer_;  // block x n: sqrt(-w) d
  // Whether every entry of both buffers is 0 but those of the buffered rows
  // in the columns of written_ (where points of few columns wrote), or (false)
  // a point of every column wrote whole rows.
  bool rows_clean_ = false;
  std::vector<int> written_;
  std::vector<char> in_written_;
  // The columns with a derivative other than 0 in a buffered point (1), and
  // those in the sums since the reset: the matrix is 0 wherever its row or
  // column is not among them, so that a point touching few of many
  // parameters (one pattern of many) costs in their number alone.
  std::vector<char> active_;
  std::vector<char> touched_;
  // The active columns, their buffered rows and matrix gathered.
  std::vector<int> columns_;
  std::vector<double> gathered_rows_, gathered_upper_;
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
