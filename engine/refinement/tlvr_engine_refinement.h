// The least-squares refinement of a run: its cycle loop with the poll of the
// run-request file, the normal equations, the shifts and the statistics of
// each cycle, and the keyed summary records of the final cycle.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_math_3d.h"
#include "tlvr_engine_test_override.h"

namespace tlvr::engine {

// ---- The least-squares cycles ----------------------------------------------------
//
// The refinement loop of a run, cycles 1 .. NCY: each cycle evaluates the
// background of every powder pattern, computes every point with its
// derivatives into the normal equations (each reflection once, when the walk
// over the points first needs it), forms the global chi2, watches for
// divergence, adds the restraints, solves, lets Write_Cycle_Results apply
// and list the shifts, serves the run requests and the scene files, and
// tests convergence. On return `status` is 0 after a normal end (convergence,
// NCY cycles, a finish request, a one-pass calculation),
// lsq_singular_matrix when a diagonal element of the normal matrix vanished
// (no final output), lsq_diverged after an unrecoverable divergence (the
// final output runs; Refinement_Control.Run_Diverged keeps the control file
// from being rewritten). Either non-zero status is the run's failure.
inline constexpr int lsq_singular_matrix = 1;
inline constexpr int lsq_diverged = 2;
void Run_Lsq_Cycles(int& status, int refined_parameter_count);
// A test of the run driver may put this action in the loop's place.
inline Test_Override<void(int& status, int refined_parameter_count)> Run_Lsq_Cycles_Override =
    Program_Record(Run_Lsq_Cycles_Override);

// The title lines of the cycle's screen head: line 0 " Control file *.pcr: "
// and the control-file code, line h " Pattern: ", h (I3), two blanks and the
// data file of pattern h. Built at the entry of Run_Lsq_Cycles.
inline std::array<std::string, Max_Patterns + 1> Cycle_Title_Lines = Data_Record(Cycle_Title_Lines);

// Whether the loop serves the run-request file after each cycle when Ls2 of
// the first pattern is -4. The windowed build sets it at its start; in the
// console build the poll is an empty operation.
inline bool Cycle_Polls_Run_Requests = Program_Record(Cycle_Polls_Run_Requests);

// Writes the scene file of every phase after each cycle when Ls2 of the
// first pattern is 5. The scene files are the output's: the run driver sets
// this to Write_Cycle_Scene_Files before the cycles; while it is empty the
// cycles write none.
inline std::function<void()> Cycle_Scene_Writer = Run_Record(Cycle_Scene_Writer);

// The run request: reads the first line of the run-request file,
// $PRADEX/pradex.tmp (or ./pradex.tmp when PRADEX is unset or blank).
// "PRADEX STOP REQUIRED" stops the program with "PRADEX INTERRUPTED";
// "PRADEX FINISH REQUIRED" sets the refinement loop's cycle counter to
// NCY + 1. Anything else, an empty file or one that cannot be read is no
// request. The file is never written. The refinement loop of the windowed
// build calls it after each cycle when Ls2 of the first pattern is -4.
void Poll_Stop_Request(int& cycle);

// The background of the pattern at the start of a cycle, when it is analytic
// (Nba 0, -1, -3, -4, -5) or a list of points: BK from the current
// coefficients (points joined by straight lines), plus the additional
// background profiles; with |Job| below 2 every value below 0 or above the
// largest observed intensity of the pattern becomes 0. Over the NPTS points
// of the pattern only. Any other background is left as it is.
bool Analytic_Background(int pattern);
void Evaluate_Cycle_Background(int pattern);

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

// ---- Results of a cycle --------------------------------------------------------
//
// After the solution of a cycle, Write_Cycle_Results applies VX to every
// refinable item family by family (the shift rule and the family updates:
// "Shifts of a cycle" below): per phase the atoms, the magnetic parameters
// and the profile slots of the phase in each of its patterns, then per
// pattern the global slots with the pattern's reliability factors. `stored`
// has max(MaxPARAM, P) entries, all false at the start of every call.

// The nuclear switch of a phase: false for |Jbt| 1 and 5; for |Jbt| 10 and
// 15 true when the phase has no magnetic matrices (MagMat 0); true for every
// other phase type.
bool Phase_Is_Nuclear(int phase);

// The magnetic parameters of a phase that is not nuclear: `atoms` is Nat of
// the phase, `atom_offset` the atoms of the phases before it. In order:
//   - the populations of the phase's magnetic domains (R_pr), normalised to
//     a sum of 1 (the last population, or the last chirality population,
//     takes the rest), and their listing;
//   - the headers of the phase's moment description: user-defined (|Jbt| 5),
//     helix (Hel 2), basis functions (Isy -2, Cartesian), Cartesian or
//     spherical components; the atom lines below always follow the header;
//   - the positions of the atoms from the first earlier phase of type 6 or
//     -6 whose name holds "magph<n> " (n this phase), moved by its modes;
//   - per magnetic atom (N_t neither 0 nor 2) slots 6 to 12 (to 15 for
//     |Jbt| 5 and for basis functions) by the shift rule with R_at, the
//     guards (angles reduced modulo 360, the phase MagPh to its fractional
//     part, floors 0.0001 of Mr, Mi and 0.001 of Rm), the recording, the
//     perpendicularity of I to R (Hel 1, Jbt 1 or -1: Iz, or Iphi and
//     Itheta; a degenerate case keeps its value and warns), the moduli and
//     components with their deviations and the atom's lines;
//   - the sums of the moment restraints (Mom not 0).
void Update_Magnetic_Parameters(int atoms, int phase, int atom_offset, int& out_of_limits, bool spherical_moments,
                                bool list_output, bool list_summary, std::vector<bool>& stored);

// ---- Moments derived for the listings ---------------------------------------
//
// The covariance of three refined atom slots s..s+2 of an atom:
// m_i m_j RJAC(h_i, h_j), 0 where a slot is not refined.
using Covariance3 = std::array<std::array<double, 3>, 3>;
Covariance3 Moment_Slot_Covariance(int atom, int first_slot);
// The modulus of a moment given by its components v along the cell axes (in
// Bohr magnetons along unit vectors of a, b, c): |Cr_Orth_cel (v1/a, v2/b,
// v3/c)|, and its deviation sqrt(g C g) / |v| with g = G v, G the matrix of
// the unit axes' scalar products from the three cosines (alpha, beta, gamma).
// A modulus below 1e-12 gives 0 and 0; `negative` says that g C g was
// negative (its magnitude was used).
struct Moment_Modulus {
  float modulus = 0.0f;
  float sigma = 0.0f;
  bool negative = false;
};
Moment_Modulus Cartesian_Moment_Modulus(const crystal_metrics::Cell_Type& cell, const std::array<double, 3>& cosines,
                                        const std::array<float, 3>& v, const Covariance3& covariance);
// The components along the cell axes of a moment of modulus m and angles phi,
// theta (degrees) in the cell's Cartesian frame, L(i) (Orth_Cr_cel Vc)(i), and
// their deviations through the derivatives by m, phi and theta (the modulus
// derivative 0 below |m| 1e-12).
struct Moment_Components {
  std::array<float, 3> value{};
  std::array<float, 3> sigma{};
};
Moment_Components Spherical_Moment_Axis_Components(const crystal_metrics::Cell_Type& cell, float m, float phi,
                                                   float theta, const Covariance3& covariance);
// The cosines of the cell angles of the phase's moment metric: those of the
// phase's reference cell (Phase_Reference_Cell: the cell in the first refined
// pattern it contributes to), which the moduli take too.
std::array<double, 3> Magnetic_Cell_Cosines(int phase);

// The tag of each pattern's fit in the reliability listing: "M.L." for a
// pattern in use whose Iwg is 1, "L.S." for every other. Set at the start of
// every Write_Cycle_Results.
inline std::array<std::string, Max_Patterns> Fit_Method_Tags = Data_Record(Fit_Method_Tags);

// The results of cycle `cycle`: the shifts of every family, the listings of
// the cycle on units 7 and 8, the closing Chi2 line, the R-factors of the
// phases and the Fourier-filtered backgrounds. The status says which
// results are the run's final ones, listed on the summary (unit 8) too and
// on the listing whatever Sho says, with zero shifts: cycle_converged, the
// cycle of convergence; cycle_final_calculation, the model a run that did
// not converge ends with (the shifts of its last cycle applied, or a model
// put back), calculated once more after that cycle. Any other status is a
// cycle of the run.
inline constexpr int cycle_converged = 123;
inline constexpr int cycle_final_calculation = 124;
void Write_Cycle_Results(int cycle, int status);

// ---- Restraints ------------------------------------------------------------------
//
// Restraints are further observations of a cycle, added into the normal
// equations after the data and before the solution, each with the weight
// w = chi2 / sigma^2 (the covariance scaling by max(chi2, 1) of the solution
// brings it back to 1 / sigma^2 against the data). For a restrained quantity
// q with target t and derivative D_p with respect to refined parameter p
// (the derivative with respect to the item times its multiplier; terms of
// the same parameter summed over every atom and term of the restraint):
//     VX(p) += w (t - q) D_p,    RJAC(p, p') += w D_p D_p'  (p <= p').
// Only parameters 1..P (Run_Flags.Refined_Parameter_Count) receive terms.
//
// With Restraint_Use::values_only the restraints are evaluated at the
// current parameters, their values, statistics and sums stored as a cycle
// stores them, the normal equations untouched and no warning said: the model
// a run ends with, which no cycle solves.
enum class Restraint_Use { into_equations, values_only };
//
// The general linear restraints (Linear_Restraints): q = sum a_k VALX(q_k),
// stored in Current_Value; Refinement_Control.Linear_Restraint_Penalty gets
// the sum of w (t - q)^2 and Linear_Restraint_Squares the sum of
// ((t - q) / sigma)^2 (both 0 when NLI < 1).
void Apply_Linear_Restraints(float chi2, Restraint_Use use = Restraint_Use::into_equations);
// The soft restraints of every phase (Soft_Restraints): distances between
// atom i and the image s R x_j + t of atom j, angles i - j' - l' (degrees,
// vertex j', derivatives in degrees too), and magnetic moments (the modulus
// of parameters 6..8 along the cell axes for |Jbt| 1, 10 and 15, else
// parameter 6). R is rotation |code| of the reference table, s the sign of
// the code. Each distance and angle stores its Calculated value; each kind
// in a phase its statistics. A restraint with a missing atom, an operator
// outside 1..36, no sigma, or no derivative (coinciding positions, an angle
// of 0 or 180 degrees, a zero moment) is not applied, with a warning on the
// screen, and does not count. Refinement_Control.Restraint_Squares gets the
// sum of ((t - q) / sigma)^2 over the restraints applied.
void Apply_Distance_Angle_Restraints(float chi2, Restraint_Use use = Restraint_Use::into_equations);
// The distance of distance restraint `restraint` of phase `phase` between
// atom positions xi and xj (its operator and translation applied to xj),
// and the gradients of d^2 / 2 with respect to xi and xj. Zero gradients
// where d has none.
void Restraint_Distance(const std::array<float, 3>& xi, const std::array<float, 3>& xj, float& d,
                        std::array<float, 3>& gradient_i, std::array<float, 3>& gradient_j, int phase,
                        int restraint);
// The angle (degrees) of angle restraint `restraint` of phase `phase` at
// positions xi, xj (vertex) and xl with their operators, and its derivatives
// in degrees per unit fractional coordinate. Zero derivatives at 0 and 180.
void Restraint_Angle(const std::array<float, 3>& xi, const std::array<float, 3>& xj, const std::array<float, 3>& xl,
                     float& angle, std::array<float, 3>& derivative_i, std::array<float, 3>& derivative_j,
                     std::array<float, 3>& derivative_l, int phase, int restraint);
// The distance and angle restraints of a phase with their sums, after the
// phase's atoms in the cycle results: unit 7 when list_output, unit 8 when
// list_summary.
void List_Phase_Restraints(int phase, bool list_output, bool list_summary);
// The general linear restraints with their equations and sums, after the
// patterns in the cycle results.
void List_Linear_Restraints(bool list_output, bool list_summary);

// ---- Profile listings of a cycle --------------------------------------------
//
// The head of the profile parameters of phase `phase` in pattern `pattern`
// (" ==> PROFILE PARAMETERS FOR PATTERN#", or the scale, extinction and cell
// head for integrated intensities), then, after the cell update, the
// parameters themselves from Profile_Parameters and Shift_Results: value,
// shift and deviation on the output (list_output), value and deviation on the
// summary (list_summary), with the CELL, SIGM, NNVK, VECK and SCAL .. SIZE
// records on the run-parameter file (unit 2) when Rpa > 0 and list_summary.
void List_Profile_Header(int pattern, int phase, bool list_output, bool list_summary);
void List_Profile_Parameters(int pattern, int phase, bool list_output, bool list_summary);
// A value and its standard deviation as the summary lists them: two fields of
// `width` columns and `decimals` decimals (2F10.5), except where the
// deviation would show less than one unit of the last decimal there (as 0:
// an edge 4.156975(2), a W 2.62e-5(25); or rounded up to 1: a V of
// 0.0000083): then both take the decimals that show the deviation's two
// first digits. A number wider than its field stands whole after a blank:
// never stars.
std::string Value_Sigma_Fields(float value, float sigma, int width, int decimals);
// The same rule for a value and its deviation written "value(deviation)",
// Fw.d and F<sigma_width>.d (a volume 160.192(0.005) in F9.3 and F6.3), each
// field as many columns wider as decimals were added; a number wider than
// its field stands whole.
std::string Value_Sigma_Parenthesised(float value, float sigma, int width, int sigma_width, int decimals);
// The same rule for the atom tables' "value(esd)": the value in Fw.d, the
// deviation in units of the value's last decimal (rounded, as the value is)
// in `esd_width` columns, 0.12500(   3); a B of 0.45376 +/- 0.00048728 in
// F6.3 gives 0.45376( 49). Wider numbers stand whole.
std::string Value_Esd_Text(float value, float sigma, int width, int decimals, int esd_width);
// A value and its deviation in the summary's descriptors "(2Fw.d)" or
// "(nX,2Fw.d)" by the rule of Value_Sigma_Fields (after n blanks); any
// other descriptors as they write.
std::string Value_Sigma_Text(std::string_view format, float value, float sigma);

// ---- Fit statistics of a pattern (records: Pattern_Statistics in state/) ------
// The residual sums, R-factors, deviance and Durbin-Watson statistic of a
// powder pattern; Scor for the run's final results (status cycle_converged
// or cycle_final_calculation). `cycle` is the cycle it is called in.
void Correlated_Residuals_Scor(int pattern, int cycle, int status);
// Rexp, Chi2, the expected Durbin-Watson values, the corrected deviances and
// the N-sigma of the goodness of fit, with q = P div NPATT.
void Pattern_Agreement_Stats(int pattern);
// The reliability factors of a pattern on the screen, the listing (when
// list_output), the summary (when list_summary) and the keyed summary file.
void Write_Reliability_Factors(int pattern, bool list_output, bool list_summary, int cycle,
                               const std::array<std::string, Max_Patterns>& tags);

// ---- Shifts of a cycle ----------------------------------------------------------
//
// After the normal equations of a cycle are solved, each family of refinable
// items takes its shifts by one rule. For an item with parameter number h
// (0: not refined), multiplier m and value v, in a family with relaxation R:
//     sigma = |m sqrt(|RJAC(h,h)|)|,  shift = R m VX(h),
// added to v through Apply_Shift_With_Limits when the run has box limits
// (Nre not 0) and h is at most the number of refined parameters, else
// directly. The first item of the cycle with a positive multiplier records
// VALX(h), SVALX(h), DVX(h) and marks h in `stored`, which the cycle driver
// clears at the start of each cycle and sizes by the parameters of the run (a
// number beyond it records nothing). Items with h = 0 get sigma and shift 0.
// Guards that repair a value after it was recorded record the repaired value
// and deviation in its place, so that VALX and SVALX hold what is in use.
//
//     Update_Atom_Parameters(p, out, list_output, list_summary, stored);
//     for (each pattern k in use to which p contributes)
//       Update_Profile_Parameters(k, p, out, list_output, list_summary, stored);
//     ...
//     Update_Global_Parameters(k, out, list_output, list_summary, stored);
//     Write_Reliability_Factors(k, ...);   // the driver's, after each pattern
//
// The restraint listings of a phase and its magnetic update are the
// driver's too, between the atoms and the profile slots of the phase.
//
// Guards never stop the run: each firing writes its warning on the screen and
// on the listing (unit 7) and halves the item's multiplier for the rest of the
// run (the writer of the control file writes the halved multiplier back).

// One item through the shift rule: sigma and shift as above, the value
// moved. Returns true when the shift went through the box limits of its
// parameter (the parameter has limits of its own).
bool Shift_Refined_Item(float& value, float multiplier, int number, float relaxation, int& out_of_limits,
                        float& sigma, float& shift);
// The recording rule: records value, sigma, shift of the item when it is the
// first of its number in the cycle with a positive multiplier, or, for a
// parameter refined only through multipliers of 0 or below
// (Codeword_State.No_Positive_Multiplier), the first of its number in the
// cycle. Returns true when it recorded.
bool Record_Refined_Item(float value, float multiplier, int number, float sigma, float shift,
                         std::vector<bool>& stored);

// The 1800 profile slots of phase `phase` in pattern `pattern`: shifts with
// R_pr and the slot guards (a negative X, Y or Lorentzian strain of a
// profile function 7 or 4, a time-of-flight absorption term, sigma-1 or
// gamma-1), the phase guards (negative scale factors, time-of-flight
// extinction and absorption, preferred orientation out of range), the
// propagation vectors of the phase, the cell from the refined metric and the
// multi-axial preferred orientation of a March-Dollase function 2 or 3. The
// slot guards are skipped for a slot whose parameter has box limits.
void Update_Profile_Parameters(int pattern, int phase, int& out_of_limits, bool list_output, bool list_summary,
                               std::vector<bool>& stored);

// The direct cell of phase `phase` in pattern `pattern` from its refined
// metric slots 6 to 11: angles within 2e-5 degree of 90 (then of 120) are
// set exactly; Shift_Results.Slot_Shift(6..11) becomes the change of the
// direct cell and Phase_Pattern_Cell the new cell; VALX and SVALX of the
// metric parameters receive the direct values a, b, c, alpha, beta, gamma
// (only a and c for a phase on hexagonal axes, Laue classes 8 to 12, whose
// angle deviations are then 0); the volume terms are written and the phase's
// Cell_Type (Phase_Cell) is rebuilt with x along a and the deviations.
void Update_Cell_From_Metric(int pattern, int phase);
// The direct cell (Phase_Pattern_Cell) of phase `phase` in an excluded
// pattern whose metric slots follow those of a refined pattern
// (Follow_Shared_Codewords; `followed` marks the slots 6 to 11 that do), by
// the rule of Update_Cell_From_Metric, the followed slots taken as refined:
// the cell that refined pattern holds. Nothing else changes.
void Follow_Cell_From_Metric(int pattern, int phase, const std::array<bool, 6>& followed);
// The metric slots 6 to 11 of phase `phase` in pattern `pattern` taken from
// its direct cell (Phase_Pattern_Cell) as the control-file reader takes
// them: the coefficients of the reciprocal metric of the cell the updated
// control file holds. A single-precision metric does not always come back
// from the cell it gives: the model a run ends with is calculated with the
// metric a run started from its file will have.
void Take_Metric_From_Cell(int pattern, int phase);

// The 300 global slots of pattern `pattern` with R_gl: the wavelengths and
// their ratio, the microabsorption guards (P0 above 1, each negative term back
// to its value before the cycle), the guards of a file background's
// transforming coefficients, the working time-of-flight constants, and their
// listings on the output (list_output) and the summary (list_summary).
void Update_Global_Parameters(int pattern, int& out_of_limits, bool list_output, bool list_summary,
                              std::vector<bool>& stored);

// The atom parameters of phase `phase`: positions, B and occupancy (R_at),
// displacement waves (R_at), betas or rigid-group coordinates (R_an) and
// form-factor parameters (R_an, a shift above 10 in magnitude held at 0),
// with the phase's headers and atom tables on the output and the summary.
// `type3_seen` is the switch of the call of the cycle: set once a magnetic
// phase has an atom of kind 3, it stays set for the later phases.
void Update_Atom_Parameters(int phase, int& out_of_limits, bool list_output, bool list_summary,
                            std::vector<bool>& stored, bool& type3_seen);

// ---- Keyed summary file of the final cycle -------------------------------------
//
// The keyed summary file <code>.rpa is open on rpa_unit while Rpa > 0 (opened
// in append mode by the set-up, closed by the final output); every writer
// below tests Rpa > 0 itself. The records of the final cycle, in the order
// the cycle writes them:
//     Write_Rpa_Phase_Records(p);       // PHAS<p> name, SPGR, NATM, COND
//     Write_Rpa_Atom_Records(a);        // ATOM and SIGM of each atom, after its shifts
//     Write_Rpa_Pattern_Records(k);     // ZERO [LAMB] [MICR] and the background records
// The deviations are those the shifts of the item in work left in
// Shift_Results.Cycle_Sigma. A key followed by a phase number carries the
// number with all its digits ("PHAS12").
inline constexpr int rpa_unit = 2;
std::string Rpa_Key_With_Number(std::string_view key, int number);
void Write_Rpa_Phase_Records(int phase);
void Write_Rpa_Atom_Records(int atom);
void Write_Rpa_Pattern_Records(int pattern);

// ---- R-factors of a cycle --------------------------------------------------------
//
// For every pattern in use and every phase that contributes to it: the
// observed counts of each point (background removed) are shared among the
// phase's reflections in proportion to their calculated peaks, giving each
// reflection an observed intensity Io beside its calculated Ic; from them
// R_B = 100 sum|Io - Ic| / max(1, sum Io) and RF, the same over the square
// roots of the intensities per unit scale. R_B goes to Bragg_R_Factor and
// both are listed (the magnetic R-factor alone for a magnetic phase); a
// profile-matching phase (|Jbt| 2) has each FF multiplied by Io / Ic, so that
// its intensities are extracted anew in every cycle (a second-wavelength
// reflection takes the FF of its first-wavelength twin; a reflection in an
// excluded region keeps its FF). Phases with integrated data (|Irf| 4, or
// every phase when Cry is 4) go to Integrated_Agreement_Factors instead.
// list_output: the cycle is listed on the output (unit 7); the screen always
// gets the values. With Intensity_Extraction::kept the intensities of the
// profile-matching phases stay as they are: the final results of a run
// give the agreement of the model it ends with, whose intensities are those
// its Chi2 was calculated with and the reflection file of the phase saves
// for the next run.
enum class Intensity_Extraction { shared_out, kept };
void Phase_R_Factors(bool list_output, int cycle, Intensity_Extraction extraction = Intensity_Extraction::shared_out);

// ---- Principal displacements of anisotropic atoms ---------------------------------
//
// The betas of an atom (beta11, beta22, beta33, beta12, beta13, beta23, each
// times 1e4, as the cycle's summary lists them) on the cell of the phase
// (Phase_Reference_Cell): U = C (beta / 2 pi^2) C^t with C = Cr_Orth_cel, diagonalised.
// values are the principal mean-square displacements in square angstrom,
// eigenvector i in column i of vectors (the order of the values, unsorted);
// Ueq is the mean of the three values as they are, Beq = 8 pi^2 Ueq. Only
// when every value is 0 or above: the r.m.s. displacements and, row j, the
// angles in degrees of eigenvector j with the unit vectors of a, b and c.
struct Principal_Displacements {
  math_3d::Vec3f values{};
  math_3d::Mat3f vectors{};
  bool converged = true;  // the Jacobi sweeps converged
  bool positive_definite = false;
  float u_equiv = 0.0f;
  float b_equiv = 0.0f;
  math_3d::Vec3f rms{};
  math_3d::Mat3f angles{};
};
Principal_Displacements Principal_Displacements_Of(int phase, const std::array<float, 6>& beta);
// Lists them on the output file (unit 7): the values with their eigenvectors,
// a line for each negative value (and one when the diagonalisation did not
// converge), Ueq and Beq, and for a positive-definite tensor the r.m.s.
// displacements with their angles.
void U_Eigen_Analysis(int phase, const std::array<float, 6>& beta);

// ---- Further profile blocks of a cycle ----------------------------------------
//
// Update_Profile_Parameters lists the optional parameter families of a phase
// in a pattern beside its main block: List_Further_Parameters before the
// header (pattern 1 only, the phase's Furth further parameters in slots 98
// on, mode amplitudes clamped to +-Max_Amplitude when the phase's switch is
// on, whether or not anything is listed); after the multi-axial guards
// List_Multi_Axial_Orientation with the axes as the guards found them before
// their resets (the last fraction as derived there); then
// List_Microstructure_Parameters: the hkl-dependent shifts (Sol not 0), the
// additional strain parameters, the size model, the strain models, the
// Lorentzian strain mixing and the generalised size parameters, and on the
// output only the special reflections.
struct Pref_Axis_Copy {
  float r = 0.0f, r_sigma = 0.0f, f = 0.0f, f_sigma = 0.0f;
};
void List_Further_Parameters(int pattern, int phase, bool list_output, bool list_summary);
void List_Multi_Axial_Orientation(int pattern, int phase, const std::vector<Pref_Axis_Copy>& axes, bool list_output,
                                  bool list_summary);
void List_Microstructure_Parameters(int pattern, int phase, bool list_output, bool list_summary);

}  // namespace tlvr::engine
