// Integrated intensities and single-crystal data: the readers of
// integrated-intensity and flipping-ratio files, the statistics of their
// observations, the extinction corrections of integrated intensities, the
// angle coefficients of the time-of-flight absorption, and the routines of
// the refinement cycle (the calculated intensities or flipping ratios of a
// pattern with their derivatives in the normal equations, the simulations
// without refinement, and the agreement factors of each phase with the chi2
// they leave).
//
// Reading
//   The run set-up calls Read_Integrated_Intensities(n, ph) for every phase
//   ph of a pattern n whose Irf is 4 or -4 (and whose Uni is not 10). The
//   file (<code><ph>.hkl, <data code>.int, ... on unit 15) carries its own
//   format on the line after its title; the reflections go to the top of
//   the pattern's reflection arrays, phase 1 uppermost:
//       Read_Integrated_Intensities(1, 1);
//       Phase_Pattern(1, 1).NRefl_Obs            // reflections kept
//       Reflection_Arrays.FOBS(Dimension_Limits.MaxREFLX, 1)   // the first one
//   Every error ends the run through the stop box, after a screen and
//   listing line that names the file, the line and the field.
//
// Extinction
//   A calculator stores the squared structure factor of reflection r in
//   FF(r, p) and calls Extinction_Correction, which sets CORR(r, p) and
//   overwrites DERIV at the numbers of the refined extinction parameters;
//   DERIV times the scale and CORR is then d(scale FF CORR)/dparameter. Each
//   pass ends with Write_Extinction_Warning().
//
// Refinement against integrated data
//   Each cycle calls, for every integrated-data pattern n,
//       Calc_Integrated_Intensities(n, NP);   // FF, CORR, RJAC, VX
//       Integrated_Agreement_Factors(n, ph, 2, cycle);   // Integrated_Chi2, R_Bragg
//   the cycle report the agreement factors with mode 0, the final output with
//   mode 1 (listing, .prf, <code>_bad_refl.hkl, the flipping-ratio .hkl and
//   the Fourier lines). A calculation run (Cry 4) writes <code>.int, which a
//   later run reads as its observations.
//
// Laue data (Uni 10)
//   The set-up calls Read_Laue_Raw_Data(n, ph) for every phase ph of a Laue
//   pattern n whose Irf is 4 or -4: the first call reads all of the
//   pattern's reflection files and every phase gets the reflections its
//   lines name (a file without the multiphase keyword gives them all to the
//   phase of the first call). Then Setup_Laue_Reflection_Matching() makes
//   the unique reflections of every Laue phase and matches each observed
//   fundamental reflection to the one it measures:
//       Laue_Data.Matched(n, r)               // its unique reflection, 0 none
//       at1(Laue_Data.Unique, ph).hkl[u - 1]  // the indices of that one
//   Every cycle, Calc_Laue_Intensities(n, NP) computes each unique structure
//   factor once and the calculated intensity of every observation with its
//   Lorentz factor, extinction, incident flux and detector efficiency.
//
// Test overrides
//   A test may put an action in place of the simulation of flipping ratios
//   that the set-up calls,
//       Simulate_Flipping_Ratios_Override = [](int p, std::array<float, 16>& f) { f.fill(2.0f); };
//   and the intensity calculation and agreement factors the cycle calls
//   meet Integrated_Routine_Override first (below).
#pragma once

#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_engine_messages.h"  // Engine_File_Mark
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_override.h"

namespace tlvr::engine {

// The intensities (or flipping ratios) of pattern `pattern`, their derivatives
// added into the upper triangle of RJAC and into VX; the Laue forms for Uni
// 10, the domains forms when some phase has domains.
void Calc_Laue_Intensities(int pattern, int refined_parameter_count);
void Calc_Laue_Intensities_Domains(int pattern, int refined_parameter_count);
// Per phase treated in the pattern (|Irf| 4, every phase when Cry is 4):
// ratio(phase) = the summed observed over the summed calculated intensities
// of its closed groups (the scales of the codes, no domain fractions), 0 when
// nothing is calculated; FF and CORR written. ratio is grown to Nph entries.
void Estimate_Integrated_Scales(int pattern, std::vector<float>& ratio);
void Calc_Integrated_Intensities(int pattern, int refined_parameter_count);
void Calc_Integrated_Intensities_Domains(int pattern, int refined_parameter_count);
// Calculation without refinement: FF and CORR of every reflection of each
// phase treated (|Irf| 4, every phase when Cry is 4) from the phase's
// atom-reflection table by its type (0 for a type without a routine), the
// extinction of the intensity itself, and the domains' line of the first
// cycle in <code>_mdom.hkl; no lambda/2 partner, no sums.
void Simulate_Sxtal_Intensities(int pattern);
// The agreement factors of the integrated data of one phase in one pattern;
// each leaves that phase's chi2 in Integrated_Chi2.
void Laue_Agreement_Factors(int pattern, int phase, int mode, int cycle);
void Integrated_Agreement_Factors(int pattern, int phase, int mode, int cycle);
// The columns of the rows of a pattern's Fourier file <code><_n>.fou for
// the Fourier program (|Fou| 3 to 6, 8 and above; 7 is the reflection list
// of the charge-flipping input), one decision for the rows of powder and of
// integrated data and for the input of the program written beside them,
// which names exactly these columns (a row of a value more is refused
// there): |Fou| 3 h k l A B Fobs; 6 h k l and the parts of a map with
// sigma(Fobs) (Fobs cos and sin of the calculated phase, or with -6 the
// calculated A and B); any other value h k l Fobs Fcalc and the phase in
// degrees, the program's columns when its input names none.
enum class Fourier_Columns { parts_and_fobs, map_parts_and_sigma, fobs_fcalc_phase };
Fourier_Columns Fourier_Program_Columns(int fou);

// Whether the final report of the integrated data of a phase in a pattern
// writes the reflection file <code><_n>.hkl: the flipping ratios of a
// crystal with Hkl 2 alone; no other integrated data give that file.
bool Writes_Integrated_Hkl_File(int pattern, int phase);
// How the reflection file <code><_n>.hkl of a pattern begins, as the
// engine writes it: the heading of a phase of the reflection analysis, the
// heading of the peak list of Hkl -2, or that of the flipping ratios. These
// mark the file as the engine's, which alone a run replaces or removes
// (Engine_Output_Name: a user's reflection or single-crystal data file
// under the name is kept).
inline constexpr std::string_view Reflection_File_Phase_Heading = ">Phase no.: ";
inline constexpr std::string_view Reflection_File_Peak_Heading = ">  h   k   l          Fwhm         F2 ";
inline constexpr std::string_view Flipping_Ratio_File_Heading = " => Flipping Ratios (I+/I-):";
std::array<Engine_File_Mark, 3> Reflection_File_Marks();
// The chi2 of the integrated data of phase ph in pattern p at
// at1(at1(Integrated_Chi2, p), ph). Written by the agreement factors; read by
// the refinement cycle.
inline std::array<std::array<float, Max_Phases>, Max_Patterns> Integrated_Chi2 = Data_Record(Integrated_Chi2);
// The (phase, pattern) pairs whose Chi2 was divided by 1 (no more
// observations than refined parameters), each warned once.
inline std::set<std::pair<int, int>> Integrated_Chi2_Warnings = Data_Record(Integrated_Chi2_Warnings);

// The test override that Calc_Integrated_Intensities(_Domains),
// Calc_Laue_Intensities_Domains and Integrated_Agreement_Factors call first
// with their name, the pattern and the phase of an agreement routine (0 for
// the others): when the test's action returns true it has done the
// routine's work and the routine returns; false lets the routine run.
inline Test_Override<bool(std::string_view routine, int pattern, int phase)> Integrated_Routine_Override =
    Program_Record(Integrated_Routine_Override);

// The calculated values of pattern n without normal equations: FF and CORR
// of every reflection of each phase treated (|Irf| 4, every phase when Cry
// is 4; the lambda/2 partners too), and per phase Scale_Ratio(phase) = the
// sum of its observations reaching the threshold over the sum of their
// calculated values (scale x FF x CORR of the group they close, without the
// lambda/2 term), 0 when that sum is not positive. A calculation run (Cry 4)
// also writes the calculated flipping ratios into FOBS. A phase not treated
// keeps its entry. A test may put an action in its place
// (Simulate_Flipping_Ratios_Override, below).
void Simulate_Flipping_Ratios(int n, std::array<float, 16>& Scale_Ratio);


// The data-reduction file .mrg of the reflection lines written to `unit`
// (merged with the space group and cell of `phase`), and the merged
// reflections of a magnetic phase in <code>_merged.int.
void Write_Mrg_File(int unit, int phase);
void Write_Merged_Int(int pattern, int phase, float& result);
inline Test_Override<void(int pattern, std::array<float, 16>& factors)> Simulate_Flipping_Ratios_Override =
    Program_Record(Simulate_Flipping_Ratios_Override);

// ------------------------------------------------------------ Laue data
// Reads the phase's Laue (or monochromatic) raw intensity data for the
// pattern (see "Laue data" above). Every error ends the run through the stop
// box after a screen and listing line naming the file, the line and the
// field.
void Read_Laue_Raw_Data(int pattern, int phase);
// The unique reflections of every phase of a Laue pattern, the match of
// every observation of every Laue pattern to them, and the histogram of the
// observed wavelengths in exp_wavelength_histogram.dat. Refuses a reference
// wavelength of Chebyshev corrections outside the pattern's range.
void Setup_Laue_Reflection_Matching();
// The match of the observations of pattern n (a Laue pattern) and its
// histogram file.
void Match_Laue_Reflections(int pattern);

// The unique reflections of one phase, by ascending sin(theta)/lambda: their
// indices, s, whether an observation measures them (only those are
// calculated) and their squared structure factor of the last cycle.
struct Laue_Unique_List {
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> s;
  std::vector<char> measured;
  std::vector<float> f2;
  int Count() const { return static_cast<int>(hkl.size()); }
  bool operator==(const Laue_Unique_List&) const = default;
};
// The wavelength and the correction factors of each calculated observation,
// at a running index that restarts with every phase (the correction file's
// columns); Count the entries the last phase wrote.
struct Laue_Correction_Listing {
  std::vector<float> lambda, flux, absorption, efficiency, extinction;
  std::vector<std::array<int, 3>> hkl;
  int Count = 0;
  int Size() const { return static_cast<int>(lambda.size()); }
  bool operator==(const Laue_Correction_Listing&) const = default;
};
// One reflection line of a Laue file, kept until its phase takes it.
struct Laue_Raw_Reflection {
  std::array<int, 3> hkl{};
  int nvk = 0;
  float intensity = 0.0f, sigma = 0.0f;
  std::array<float, 7> x{};  // x1, d, x3, x4, lambda, x6, x7
  int phase = 1;             // of the line (multiphase files), else the first call's
  int file = 1;              // 1-based among the pattern's files
  bool operator==(const Laue_Raw_Reflection&) const = default;
};
inline constexpr int Laue_Histogram_Bins = 100;
// The Laue part of a run. Reset by every run's set-up (Reset_Laue_Data);
// filled by the reader (Files_Read, Pending), the matching (Phase_Flag,
// Unique, Match, Histogram, Corrections sized) and the calculation (f2 of the
// unique lists, Corrections); read by the agreement factors and the final
// files of Laue data.
struct Laue_Data_Type {
  std::array<bool, Max_Patterns> Files_Read{};
  // The lines of each pattern (index pattern - 1) for each phase (phase - 1)
  // not yet taken by their phase.
  std::array<std::array<std::vector<Laue_Raw_Reflection>, Max_Phases>, Max_Patterns> Pending;
  std::array<int, Max_Phases> Phase_Flag{};  // 1: the phase has Laue data
  int Nphases = 0;
  std::array<Laue_Unique_List, Max_Phases> Unique;  // by phase number
  // The unique reflection each observation r of pattern p measures (0 none),
  // at [p - 1][r].
  std::array<std::vector<int>, Max_Patterns> Match;
  std::array<int, Laue_Histogram_Bins> Histogram{};
  Laue_Correction_Listing Corrections;
  int& Matched(int p, int r);
  bool operator==(const Laue_Data_Type&) const = default;
};
inline Laue_Data_Type Laue_Data = Data_Record(Laue_Data);
void Reset_Laue_Data();

// The wavelength-dependent corrections of Laue pattern n at lambda: with
// b_i = T_i(x(lambda)) - T_i(x(lambda_ref)) (Chebyshev polynomials of the
// wavelength reduced onto [-1, 1] by the pattern's range) and S = sum a_i b_i,
// the value exp(-S) (derivatives -exp(-S) b_i) or S (derivatives b_i); the
// derivatives are written when d is given and a holds terms.
float Chebyshev_Exp_Correction(int n, float lambda, std::span<const float> a, std::span<float> d = {});
float Chebyshev_Sum_Correction(int n, float lambda, std::span<const float> a, std::span<float> d = {});
// The flux of the pattern's incident spectrum (points N >= 3 of the control
// file, fluxes in global slots 41..) interpolated at lambda, with the
// refined-parameter numbers and weights of the two points; outside the
// points the flux 1 and in_range false, codes and weights left as they were.
// At the last point the flux is that point's.
struct Spectrum_Point_Weights {
  int i1 = 0, i2 = 0;
  float w1 = 0.0f, w2 = 0.0f;
  int j = 0;  // the lower point
};
float Incident_Spectrum_Interpolate(int n, float lambda, Spectrum_Point_Weights& weights, bool& in_range);
// The correction CORR(r, n) of observation r of phase ph: Lorentz factor,
// extinction (models 1 and 4), incident flux and detector efficiency, with
// the logarithmic derivatives of their refined coefficients written into
// DERIV; the structure derivatives already in DERIV(1..np) (logarithmic)
// take the extinction's share. hkl the indices of its unique reflection,
// s its sin(theta)/lambda, f2 its squared structure factor, index the
// running index of the correction listing.
void Laue_Correction(int n, int r, int ph, const std::array<float, 3>& hkl, float s, float lambda, float f2, int index,
                     int np);

// The squared structure factor of one reflection of a phase for the Laue
// calculators, by the phase type (nuclear, magnetic with domains and
// chiralities, or both); ivk the reflection's propagation vector, 0 for a
// fundamental. The structure routines add their derivatives to DERIV, the
// populations and the chiral fraction theirs here. Types that compute
// nothing give 0.
float Intensity_Sf_Dispatch(int n, int j, int phase, int nsym, int nat, int offset, int cen,
                            const std::array<int, 3>& hkl, const std::array<float, 3>& q, float s2, int ivk);

// ------------------------------------------------ calculated values
// The profile slot of the scale factor of each reflection code |ICOD| 0 .. 24
// (code 0 takes slot 1, as code 1 does); slot 35 is the lambda/2 fraction,
// slot 39 the chiral fraction.
inline constexpr std::array<int, 25> Scale_Slot_Table = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                         26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
inline constexpr int Lambda_Half_Slot = 35;

// The squared structure factor (nuclear and magnetic) of reflection j of
// phase `phase` in pattern n, or its flipping ratio for flipping-ratio data
// of a phase of type 10 or -10, by the phase type; hkl the integer indices,
// q = hkl plus the reflection's propagation vector, s2 = (sin theta/lambda)^2
// of q. The routines called add their derivatives to DERIV; the domain
// populations and the chiral fraction add theirs here. The magnetic part is
// kept in Magnetic_FF(j, n). Other phase types give 0.
float Integrated_Sf_Dispatch(int n, int j, int phase, int nsym, int nat, int offset, int cen,
                             const std::array<int, 3>& hkl, const std::array<float, 3>& q, float s2);

// The wavelength of the integrated data of phase ph in pattern n: that of
// its file, else (a calculation run reads none) that of the run's
// single-crystal line, else the pattern's first wavelength.
float Integrated_Wavelength(int n, int ph);

// The largest |Delta/sigma| of the cycle report made last, shared by all
// phases and patterns; the final report lists the reflections above 0.6 of
// it in <code>_bad_refl.hkl.
inline float Max_Dif_Sig = Data_Record(Max_Dif_Sig);

// The .int file of a calculation run (Cry 4): the calculated values of phase
// `phase` in pattern n as observations of a later run, <code>.int, replaced
// by every call.
void Write_Int_File(int phase, int n);

// ------------------------------- atom-reflection table of the searches
// The searches and the single-crystal simulation evaluate one phase's block
// of reflections many times with only its atoms and scales changing. They
// first fill the atom-reflection table of the block top .. low (top the
// highest slot): row (top - h) nat + i of column 1 of VAR holds the
// scattering factor of atom i at reflection h (f + f', the tabulated value
// for a tabulated species, the electron factor for Jtyp 4; 0 without a
// species), column 2 its magnetic form factor (left as it was for an atom
// without a magnetic species); the extinction correction of every reflection
// is formed on the way. The metric holds the reciprocal-metric coefficients
// A, B, C at (1,1), (2,2), (3,3) and those of kl, hl, hk at (2,3), (1,3),
// (1,2) (Metric_Coefficients). A block of more rows than MaxPOINT ends the
// run with its two messages; an empty block (top < low) changes nothing.
//     Precompute_Atom_Reflection_Table(1, ph, offset, block.last, block.first, metric);
//     Annealing_Partial_Sf(1, block.last, j, ph, nsym, nat, offset, cen, q, s2, value);
void Precompute_Atom_Reflection_Table(int pattern, int phase, int offset, int top, int low,
                                      const Metric_Coefficients& metric);
// The metric of phase ph in pattern n from its profile slots 6..11 (A, B, C
// of h^2, k^2, l^2, D, E, F of kl, hl, hk).
Metric_Coefficients Integrated_Metric(int n, int ph);
// M |F|^2 of reflection h of the block whose highest slot is top, from the
// table: the Friedel mean, or |F(h)|^2 for |Irf| 4 with |iPow| < 2. With
// Irf 3 or -4 the stored ASFA, BSFA join the sums; otherwise they receive
// the structure factor of the whole cell, as the nuclear structure factor
// stores it. No derivatives.
void Annealing_Partial_Sf(int pattern, int top, int h, int phase, int nsym, int nat, int offset, int cen,
                          const std::array<float, 3>& hkl, float s2, float& value);
// The same for a phase of type 6 or -6 whose atoms stand at their positions
// moved by the mode amplitudes (built when the phase's flag in
// Symmetry_Mode_Positions is 0).
void Precompute_Moments(int pattern, int top, int h, int phase, int nsym, int nat, int offset, int cen,
                        const std::array<float, 3>& hkl, float s2, float& value);

// ------------------------------------------ integrated-intensity files
// Reads the integrated-intensity (or flipping-ratio) file of phase `phase`
// in pattern `pattern`: the header with its format, wavelength, kind of
// data, polarisations, UB matrix and propagation vectors, then the
// reflections with their codes and prepared factors (REFS, GAM, MLT, ASFA,
// BSFA), the statistics and the weighting report. Stores the phase's header
// in Phase_Pattern(phase, pattern) and the UB matrix as the phase's
// Reflection_Matrix.
void Read_Integrated_Intensities(int pattern, int phase);

// The polarisation of a beam of flipping-ratio data: the value given, or 1
// (a fully polarised beam) for a value of 0.
float Beam_Polarisation(float given);

// A calculation run (Cry 4) reads no data file: what it calculates stands
// on the control file's single-crystal line. Takes that line for phase
// `phase` in pattern 1 where the header of an integrated-intensity file
// would put it: flipping ratios (itypd 2, with the polarisations of the two
// beams) or F^2 (any other itypd; iPow kept when |ipow| <= 1), and the UB
// matrix as the phase's Reflection_Matrix when the line gives one.
void Take_Calculation_Controls(int phase);

// The Becker-Coppens angle coefficients A and B of u = cos(2 theta), in the
// Lorentzian and Gaussian forms.
float Bc_Lorentz_Coef_A(float u);  // 0.285 u + 0.025
float Bc_Lorentz_Coef_B(float u);  // 0.15 - 0.2 (0.75 - u)^2 when u > 0, else -0.45 u
float Bc_Gauss_Coef_A(float u);    // (0.24 u + 0.48) u + 0.58
float Bc_Gauss_Coef_B(float u);    // 0.02 - 0.025 u
// The Lorentz-polarisation and absorption factor LpA of a powder peak
// cluster: A / (2 sin^2(theta) cos(theta)) with the absorption A of mu R,
// times the polarisation factor when jtyp is 0 or 2 (with K > 0 the
// constant K, else the monochromator's cos^2(2 theta) m).
float Powder_Lp_Absorption(int jtyp, float m, float k, float mur, float sin2_theta, float cos_theta);

// ------------------------------------- statistics of integrated observations
// Both readers of integrated data gather them in Phase_Integrated_Stats. The
// Laue reader keeps SumR and SumRw, sets the phase's Itypdata to 0 at the
// reset, always splits its sums by nvk and closes them as F^2 data.
enum class Integrated_Reader { intensity_file, laue };
void Reset_Integrated_Stats(int pattern, int phase, Integrated_Reader reader);
// Adds one kept observation (its FOBS g, SIGM sigma, nvk and ICOD).
void Add_Integrated_Observation(int pattern, int phase, float g, float sigma, int nvk, int icod,
                                Integrated_Reader reader);
// Closes the sums over the phase's reflections first .. first + count - 1
// (F data are turned into F^2 there) and makes MeanVariance the mean.
void Close_Integrated_Stats(int pattern, int phase, int first, int count, Integrated_Reader reader);
// The block of the statistics and the weighting scheme in the listing.
void Report_Integrated_Stats(int pattern, int phase);

// ------------------------------------------------------------ extinction
// The Becker-Coppens extinction factor y of a reflection of intensity factor
// q: path = (prefactor p, path length L, A, B), r the domain size, g the
// mosaic spread, mosaic 1 Gaussian, 2 Lorentzian, anything else none (y 1).
// The derivatives by r and g are written when asked for; at r = 0 or g = 0
// they take their finite limits.
// dy_dq, when asked, receives the derivative by the intensity factor q.
void Mosaic_Extinction_Factor(float q, const std::array<float, 4>& path, float r, float g, int mosaic, float& y,
                              float* dy_dr = nullptr, float* dy_dg = nullptr, float* dy_dq = nullptr);
// Fixes the extinction warning line on the reflection hkl (" ----> WARNING!:
// Extinction correction fixed to 1.0 for reflection: ...") and raises the
// run's extinction warning.
void Raise_Extinction_Warning(const std::array<float, 3>& hkl);
// The correction CORR(reflection, pattern) of an integrated intensity under
// the phase's Ext_Model (0 none, 1 Shelx-like isotropic, 2 and 3
// Becker-Coppens Gaussian and Lorentzian, 4 Shelx-like anisotropic), hkl
// the indices with the propagation vector added, s2 = (sin theta/lambda)^2
// and lambda the wavelength (time of flight: REFS slot 5). A negative Ext1 of
// model 1 is reset to 1e-5 in the parameter table. A reflection that sin
// theta > 1 (or a correction that cannot be formed) puts out of reach gets
// the multiplier alone and raises the extinction warning. ff_dcorr_dff, when
// given, receives FF dCORR/dFF (0 where CORR does not follow FF), the share
// of the correction in the derivative of FF CORR by a structure parameter:
// d(FF CORR)/dp = (CORR + FF dCORR/dFF) dFF/dp.
void Extinction_Correction(int pattern, int reflection, int phase, const std::array<float, 3>& hkl, float s2,
                           float lambda, float* ff_dcorr_dff = nullptr);
// The end of a calculator's pass: the extinction warning line to the screen
// while the warning is raised (for the rest of the run once it is).
void Write_Extinction_Warning();
// Names of the extinction models 0 to 4 as the listing prints them.
std::string_view Extinction_Model_Name(int model);

// ---------------------------------------------------- flipping ratios
// The flipping ratio R = I+/I- of reflection j of a phase of type 10 or -10
// whose data are flipping ratios, with the ten arguments of every structure
// factor (cen 1: the sum runs over the whole list; other values: over one
// operator of each pair related by the inversion at the origin, the sine
// sums left out but for the imaginary part of a model form factor, whose
// partner is its conjugate, and the stored components multiplied by cen). The nuclear part is summed over
// the first nops operators of the phase (or taken from REFS slots 5 and 6
// when the file gives it), the magnetic part from the atoms' MPOL weights and
// density models, times the scale of the reflection's code; GGI, CCI = cen
// (A_N, B_N), ASFA, BSFA = cen (A_M, B_M), Magnetic_FF = |F_M|^2 and, with
// Fou, FHASEN the phase of F_M. With the phase's extinction model the
// three intensity terms carry their extinction factors. The derivatives of R
// by the scale, the extinction parameters and the model parameters of atoms
// with N_t above 3 are added to DERIV (times the sign of each multiplier)
// when parameters are refined and |Cry| < 2. An I- below 1e-10 gives R = 1
// without derivatives and a warning naming the reflection (once a cycle).
void Multipole_Structure_Factor(int pattern, int reflection, int phase, int nops, int natoms, int first, int cen,
                                const std::array<float, 3>& h, float s2, float& ratio);

// The extinction factors of the three intensity terms of a flipping ratio,
// |F_N|^2 + G (|F_M|^2 + 2 Re), |F_N|^2 + G (|F_M|^2 - 2 Re) and G (1 - G)
// |F_M|^2 (G = GAM of the reflection, Re = A_N A_M + B_N B_M), under the
// phase's extinction model; dy[k][i] the derivative of factor k by Ext(i+1),
// dyF the derivatives of the three factors by A_M and B_M (dy1/dA_M, dy1/dB_M,
// dy2/dA_M, ...). The 000 reflection, |iPow| > 1 and models outside 1..4 give
// factors of 1; so does a reflection with sin^2(theta) >= 1 or a factor
// without a real value, which raises the extinction warning. Under models 2
// and 3 dy[k][0] and dy[k][1] are formed only when Ext1 or Ext2 is refined.
struct Flipping_Extinction {
  std::array<float, 3> y{1.0f, 1.0f, 1.0f};
  std::array<std::array<float, 6>, 3> dy{};
  std::array<float, 6> dyF{};
};
void Flipping_Ratio_Extinction(int pattern, int reflection, int phase, const std::array<float, 3>& hkl, float s2,
                               float AN, float BN, float AM, float BM, Flipping_Extinction& e);

// -------------------------------------- time-of-flight absorption
// The ten angle coefficients V1 .. V10 of the absorption models 2 and 4 of
// a time-of-flight pattern for a = half of the pattern's global value 9 (the
// run set-up stores them in Global_Parameters.Tof_Absorption_Coefficients):
// model 2 gives exp(-(V1 + V2 mu) mu), model 4 exp(-mu (V3 + mu (V4 + mu (V5 +
// mu V6)))) below mu = 3 and V10 + (V7 - V10) / (1 + V8 (mu - 3))^V9 above.
std::array<float, 10> Tof_Absorption_Coefficients(float a);

}  // namespace tlvr::engine
