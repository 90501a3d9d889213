// End-of-run output: the final-output driver, and the small numerical
// routines beside the result-file writers that other parts of the engine call.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tlvr_math_3d.h"

namespace tlvr::engine {

// Writes every end-of-run result of the run (updated control file, result
// files); the argument is the number of phase slots, 16.
void Final_Output(int phase_slots);
// Until the final output is built, Final_Output is a stand-in that runs this
// action when one is set.
inline std::function<void(int phase_slots)> Final_Output_Stand_In;

// ---- The updated control file ----------------------------------------------
//
// At the end of a run the control file is written again with the refined
// values and their codewords, in the reader's order and layout, so that the
// next run continues from the result:
//     if (Run_Flags.Pcr != 0) {
//       ... the caller sets Pcr to 2 when the result must go to code.new ...
//       Write_New_Pcr();
//       if (Error_Flag) ...             // "Error opening file: x.new"
//     }
// Pcr 1 replaces the control file that was read (the file open on unit 1,
// else code.pcr); any other Pcr writes code.new. The file is first written
// complete beside its target and then renamed over it, so that a failed
// write leaves the earlier file as it was.
//
// The writer puts the run's values back into their input form in the
// engine's data, and the writers called after it see them so: the signs of
// Nba, of the wavelength ratio and muR and of the annealing Accept, Irf 2 for
// phases of type 2 and -2, the steps of limited parameters in an annealing
// run, the cell limits of refined cell parameters, the layout flag, the count
// of refined parameters with Aut off, slot 9 of time-of-flight and energy
// patterns (their bank angle), the codeword of the last magnetic domain and,
// in a sequential series of multi-pattern files, the data-file names (each
// advanced to the next file of its series). Every change is idempotent.
void Write_New_Pcr();
// The text Write_New_Pcr writes (with the same changes to the engine's
// data), for callers that want it in memory.
std::string Updated_Control_File_Text();
// The name of the next file of a numbered series: the number after the last
// "_" of the name (trailing blanks ignored) plus one, written without leading
// zeros ("run_0099" -> "run_100"); nothing when the name has no "_" or no
// digits, or other characters, after it.
std::optional<std::string> Next_Series_File_Name(std::string_view name);

// Writes `text` to target + ".partial" and renames it over `target` once the
// whole text is written; on any failure the partial file is removed, the
// target is left untouched and the result is false. `open_stream` makes the
// stream for the partial file (a null result is an open failure); without it
// a binary file stream is used.
using Output_Stream_Opener = std::function<std::unique_ptr<std::ostream>(const std::filesystem::path&)>;
bool Replace_File_Safely(const std::filesystem::path& target, std::string_view text,
                         const Output_Stream_Opener& open_stream = {});

// The blocks of the control file that the writer cannot write yet (symmetry
// modes, rigid bodies, magnetic and multipolar atoms, scale-factor lines of
// integrated data, peak-shift, size and strain models, Laue blocks): the
// first one the run's data needs, named with its phase or pattern, or
// nothing. The run set-up stops a run that would write an updated control
// file (Pcr not 0) when there is one.
std::optional<std::string> Unwritable_Control_File_Block();

// Writes the scene file of a phase to the open unit: the atom offset is the
// number of atoms of the earlier phases, the selector the phase whose title
// holds the phase's "magph" key (its file already open), -1 for a magnetic
// phase without such a key, -10 for a phase of type 10, 0 otherwise. Until it
// is built, a stand-in that runs this action when one is set.
void Write_Pxt_File(int phase, int atom_offset, int unit, int magnetic_selector);
inline std::function<void(int phase, int atom_offset, int unit, int magnetic_selector)> Write_Pxt_File_Stand_In;

// ---- Numerical helpers of the writers ----------------------------------------
//
// Small numerical routines beside the result-file writers that other parts of
// the engine call too: a range test; a magnetic moment given by its modulus
// and two angles turned into components along crystal axes; a matrix applied
// to a vector, and a point written in another frame; and the low-pass Fourier
// filter of a sampled profile (the Fourier-filtered background) with the two
// in-place radix-2 transforms it is built on.
//
// Conventions:
//   - single precision, angles in degrees;
//   - a matrix is math_3d::Mat3<float>: r[i-1][j-1] is R(i, j), row i and
//     column j;
//   - a complex sequence of nn values is 2 nn reals, real and imaginary parts
//     alternating: value k (k = 0 .. nn-1) has its real part at position
//     2k+1 and its imaginary part at 2k+2 (positions from 1, so at [2k] and
//     [2k+1] of the span);
//   - the packed spectrum of n real values (n a power of two) takes the same
//     n reals: position 1 holds F(0), position 2 holds F(n/2), positions
//     2k+1 and 2k+2 the real and imaginary parts of F(k), k = 1 .. n/2-1, with
//     F(k) = sum over j = 0 .. n-1 of x(j+1) exp(+2 pi i j k / n).
// The transforms do not normalise. The length of a sequence is the length of
// the span handed over: pass a subspan to transform part of an array.
//
// Nothing here keeps state between calls. The filter ends the program when its
// padded sequence does not fit the caller's array.
using math_3d::Mat3f;
using math_3d::Vec3f;

// lo <= x <= hi, limits included; false when any of the three is not a number.
bool In_Range(float x, float lo, float hi);

// Components along the unit vectors of the axes a, b and c of a cell with c
// perpendicular to a and b and angle gamma between a and b, of the vector of
// length m whose polar angle from c is theta and whose azimuth, in the ab
// plane from a towards b, is phi:
//   (m sin theta (cos phi - sin phi cos gamma / sin gamma),
//    m sin theta sin phi / sin gamma, m cos theta).
// gamma = 0 or 180 divides by zero: the caller avoids it.
Vec3f Spherical_Moment_Components(float m, float phi, float theta, float gamma);

// s(i) (R u)(i) with u = (m sin theta cos phi, m sin theta sin phi, m cos theta)
// the Cartesian vector of the moment and s three scale factors.
Vec3f Spherical_To_Crystal_Moment(float m, float phi, float theta, const Mat3f& r, const Vec3f& s);

// R v + k t; with k = 0 the matrix alone, whatever t holds.
Vec3f Transform_Vector(const Mat3f& r, const Vec3f& v, const Vec3f& t, int k);

// Replaces p by the components of p - p0 along the three columns of R,
// R^t (p - p0): with an orthonormal frame stored as the columns of R, the
// coordinates of the point p in that frame with origin p0. Transform_Vector(R,
// p', p0, 1) gives the point back.
void Change_Frame(const Mat3f& r, const Vec3f& p0, Vec3f& p);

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

// ---- The profile file, the reflection files and the parameter listings -----
//
// Writers the final output calls after the last cycle; each writes to a unit
// the final output has opened (through Open_Run_File) and leaves it open.

// Unit numbers of the files these writers use (as Open_Run_File opens them):
// the listing, the Fourier file .fou, the reflection file .hkl, the summary
// of successive runs .sav, the per-phase reflection file of a
// profile-matching phase, and the profile file .prf.
inline constexpr int listing_file_unit = 7;
inline constexpr int fourier_file_unit = 9;
inline constexpr int reflection_file_unit = 10;
inline constexpr int summary_reflection_file_unit = 11;
inline constexpr int phase_reflection_file_unit = 16;
inline constexpr int profile_file_unit = 17;

// The profile file of pattern n in its column layout (Prf 3 or -3; any other
// Prf returns at once): a header, then per point x, Yobs, Ycal, the
// difference and the background TAB-separated, and the reflections (after the
// points with 3, beside them with -3). YC must already hold the total
// calculated profile; ymax is the largest of 0, Y and YC over the points,
// bmin the smallest background. The intensities are written times a scale s
// (a power of ten, 1 down) that brings m = s ymax below 1e6, with as many
// decimals as m leaves room for; the difference is offset by -m/4 and the
// background by -s bmin/4, so that the values always fit their fields.
// nvk_total (the propagation vectors of all phases) only decides whether the
// vector lines are written. With Prf -3 and more reflections than points the
// file takes the layout 3 and Prf of the pattern becomes 3.
void Write_Prf_File(int n, int nref, int nvk_total, float bmin, float ymax);
// The profile file of pattern n in its block layout (Prf 1): Y, YC, the
// packed reflection codes and positions as blocks of numbers. zero is the
// pattern's zero point.
void Write_Prf_Short(int n, int nvk_total, int nref, float zero, float ymax);

// The correlations of the refined parameters in the listing (unit 7), when
// there are at least two and Mat is not 0: with Mat 3 first the inverse of
// the least-squares matrix with the last shifts, then every pair whose
// correlation exceeds 50 % in magnitude, with its sign.
void List_Correlations();
// The refined parameters with their final values and standard deviations in
// the listing (after a simulated annealing, Cry 3, their averages).
void List_Refined_Parameters();

// ---- Keyed summary file, analysis of the refinement, background and simulated files ----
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

// The seed the analysis of the refinement and the simulated pattern hand to
// Set_Random_Seed: all zeros (the clock, so that two runs differ) unless a
// caller such as a test sets one.
inline std::array<int, 2> Simulation_Seed{};

// Appends to the summary (unit 8) the analysis of refined pattern p: the
// global indicators (expected Rp from simulated counting noise, residuals
// over four regions, the reflection range and average width), the effective
// number of reflections, the per-phase indicators, the analysis of the
// standard deviations and of the correlated parameters, the warnings and the
// verdict; with Rpa > 0 the EXRP, REFL, REFP, SOLV and SCOR records. The
// columns hold one value per phase (at least nph): the chi2 of the phase's
// integrated intensities, its R-Bragg, its RF and its sum of observed
// intensities, which is replaced by the phase's fraction of the total.
void Analyse_Refinement(int pattern, int nph, int n_refined, std::span<float> bragg_chi2, std::span<float> r_bragg,
                        std::span<float> rf, std::span<float> sum_iobs);

// The background (Ppl 2), difference (Ppl 3) or zero-corrected difference
// plus background (Ppl 4) file <code><_n>.bac of refined pattern p, while YC
// holds the calculated profile without background. Other Ppl values write
// nothing. A file that cannot be opened ends the run through the stop box.
void Write_Background_File(int pattern);

// Replaces the observed profile of calculation pattern p (|Job| > 1, Job not
// 4, Dum not 0) by Poisson deviates of itself and writes them as integers to
// <code>.sim (<code>_<n>.sim in a run of several patterns). Other patterns
// are left as they are.
void Write_Simulated_Pattern(int pattern);

}  // namespace tlvr::engine
