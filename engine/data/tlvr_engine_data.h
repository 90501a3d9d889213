// The engine's powder data: the measured pattern of each pattern of a run
// loaded from its data file by the layout its Ins selects.
//
// Loading
//   The run set-up calls Load_Powder_Pattern_Data(n) for every pattern whose
//   data are to be read, in pattern order, after the control file has been
//   read. The data file of pattern n is opened on unit 4 (its name with its
//   extension, or with ".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp",
//   ".xrdml" in turn), or read on where pattern n - 1 stopped when both name
//   the same file. The reader of the layout fills NPTS, Thmin, Step, Thmax
//   and the columns TXV, Y, VAR (and IWW) of the pattern; the common end
//   then thins the pattern by Ste, sets Ymax, clears YC, sets the x past the
//   last point and closes the file unless the next pattern reads on in it.
//       for (int n = 1; n <= Dimension_Limits.NPATT; ++n) Load_Powder_Pattern_Data(n);
//
// Errors
//   Every error ends the program through the stop box (Stop_Warning_Box with
//   its stop flag): a file that cannot be opened, a read error or an early
//   end of the file (" Error on Intensity file, check your instr parameter! "),
//   more points than MaxPOINT (" Too many points ", after the point-limit
//   lines). Nothing read before the error is undone.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"

namespace tlvr::engine {

// Loads the measured pattern of pattern n (1 .. NPATT).
void Load_Powder_Pattern_Data(int n);

// Steps shared by the readers of the layouts.
// Makes room for m points in every pattern: a standard MaxPOINT grows (by a
// quarter at least); a MaxPOINT the dimension file gives, or memory the
// machine has not, stops the program after the listing and screen lines of
// the point limit and the line of the dimension file to change.
void Check_Point_Limit(int m);
// Writes the DATT record of pattern n to the .rpa file (unit 2) when Rpa is
// 1 or more: "DATT ", Numor, the bank number and Tsamp.
void Write_Datt_Record(int n);
// The end every reader reaches after its last point of pattern n.
void Finish_Powder_Pattern(int n);
// Stops the program with the message of a damaged data file; a location
// ("data file a.dat, line 7, a data line: ...") goes first to the screen and
// the listing.
[[noreturn]] void Data_File_Error_Stop(std::string_view location = {});

// The readers of the layouts, each entered with unit 4 at the first line of
// the pattern's data.
void Read_Free_Format_Data(int n);
// The instrument layouts of Ins 1 to 8 and 11. The x of every point follows
// from Thmin and Step except in the x, intensity and deviation layout (Ins 7).
void Read_Old_KX7_Data(int n);            // Ins 1: range, (counter, intensity) pairs
void Read_Multidetector_Data(int n);      // Ins 2: 400 cells of 0.2 degrees
void Read_KW3_Data(int n);                // Ins 3: run heading, pairs, bank number
void Read_Synchrotron_Scan_Data(int n);   // Ins 4: intensity and deviation blocks
void Read_Synchrotron_Scans_Data(int n);  // Ins -4: dated scans with monitor counts
void Read_HB4_Data(int n);                // Ins 5: counting conditions, free-format points
void Read_KV5_Data(int n);                // Ins 6: step, Thmin, monitors, pairs to a terminator
void Read_Deviation_Points_Data(int n);   // Ins 7: x, intensity and deviation of every point
void Read_Dmc_Hrpt_Data(int n);           // Ins 8: range, intensity and deviation blocks
void Read_Variable_Time_Data(int n);      // Ins 11 and -11: (counting time, intensity) pairs
void Read_XY_Sigma_Data(int n);           // Ins 10: x, intensity and deviation, re-gridded on request
void Read_Isis_Data(int n);               // Ins 14 and -14: one bank of an ISIS multi-bank file
// Ins 9: the UXD file, its x grid from the heading, then the common end.
void Read_Uxd_Pattern(int n);
// Ins 13: the PANalytical reader chosen by the data file's extension
// (".csv", ".udf", ".jcp", ".xrdml" in any case), then the common end; any
// other extension stops the program naming it.
void Read_Panalytical_Data(int n);
// The readers of the commercial formats; each sets NPTS, Thmin, Step, Thmax
// and the points of pattern n and leaves the common end to its caller.
void Read_Uxd_Data(int n);   // Socabim UXD: keyword heading, intensities with or without 2theta
void Read_Gsas_Data(int n);  // GSAS: one bank, BANK line and fixed-column records
void Read_Jcp_Data(int n);   // PANalytical JCP: the JCAMP-DX scan, by the library's reader
void Read_Udf_Data(int n);   // PANalytical UDF
void Read_Csv_Data(int n);   // Philips X'Celerator csv
void Read_Xrdml_Data(int n); // PANalytical XRDML: the first 2theta scan in counts


// ------------------------------------------- intensity factors of a reflection
// The factor K of reflection r of phase ph in pattern p: the texture factor
// P of the pattern's model Nor (0 exponential, 1 March-Dollase over the
// equivalents of the reflection, 2 several directions, 3 several directions
// with an azimuthal average), the overall displacement factor exp(-2 Bov s2),
// and by the kind of pattern the microabsorption factor and the weight of the
// reflection's wavelength (constant wavelength) or the absorption and
// extinction factors (time of flight). Each routine stores K in CORR(r, p)
// and multiplies the intensity by it; with derivflag not 0 and parameters
// refined it first multiplies DERIV(1 .. NPAR) by K and then adds the
// derivatives by the refined parameters that enter K, with the sign of their
// codeword multipliers.
//     Preferred_Orientation(p, lambda, r, ph, q, q / 4, h, metric, sin2, intensity, 1);
// q = 1/d^2, s2 = (sin theta / lambda)^2, h the indices as reals, metric the
// phase's reciprocal-metric coefficients (upper triangle, as the profile
// routines take them). A model outside the variant's list stops the run with
// " Illegal value of NORI  ", " Illegal value of NORI for TOF " or
// " P.Orient. Model not available ". A March-Dollase parameter, a texture
// factor or a microabsorption factor at or below 1e-6 is taken as 1e-6 (its
// derivatives then omitted) and reported once per pattern.
void Preferred_Orientation(int p, int lambda, int r, int ph, float q, float s2, const std::array<float, 3>& h,
                           const crystal_metrics::Mat3<float>& metric, float sin2, float& intensity, int derivflag);
void Preferred_Orientation_Tof(int p, int r, int ph, float q, float s2, const std::array<float, 3>& h,
                               const crystal_metrics::Mat3<float>& metric, float& intensity, int derivflag);
void Preferred_Orientation_Edx(int p, int r, int ph, float q, float s2, const std::array<float, 3>& h,
                               const crystal_metrics::Mat3<float>& metric, float& intensity, int derivflag);

// The absorption factor A of a time-of-flight pattern's model Iabscor at the
// reflection's wavelength lambda_r, with a1 = (dA/dA1)/A and a2 = (dA/dA2)/A.
struct Tof_Absorption { float A = 1.0f, a1 = 0.0f, a2 = 0.0f; };
Tof_Absorption Tof_Absorption_Factor(int p, int ph, float lambda_r);
// The extinction factor E of reflection r of phase ph at lambda_r, with
// e = (dE/dExt)/E.
struct Tof_Extinction { float E = 1.0f, e = 0.0f; };
Tof_Extinction Tof_Extinction_Factor(int p, int r, int ph, float lambda_r);

// ------------------------------------------ preparation of the measured data
// What the run set-up does to the data of pattern n before the first cycle.
// Reads the intensity-correction file (<code>.cor, unit 25) after its title
// line: for Cor 1 up to 150 pairs (x, correction), for Cor 2 the correction
// type, function and count with the coefficients (and their standard
// deviations for type 2). Stops when the file cannot be opened, or when the
// second form announces more than 150 values.
void Read_Intensity_Corrections(int n);
// Divides the intensities of pattern n by the incident-spectrum function of
// its correction file (function 1 a polynomial, 2 the exponential form) and
// corrects the variances; points where the function is 0 keep their values
// (one warning line in the listing gives their count).
void Normalize_By_Incident_Spectrum(int n);
// Corrects the variances of pattern n by the table of <code>.wgt or
// corr_var.wgt: Var - fact * corr, corr interpolated linearly between the
// squares of the table's values at each point's 2theta, TOF, s or Q; a
// corrected variance not above 1e-6 keeps the statistical one. Writes the
// echo to the listing and the diagnostics test_var.xy and test_var2.xy.
// A missing file, an unreadable factor line or fewer than six table lines
// leave the variances as they are, with a warning.
void Read_Variance_Correction(int n, int npts);

// ---------------------------------------------------------- background
// The parts of the initial background that read files or join points.
// Reads the additional background profiles of pattern n (unit 99): their
// files are the profile's name field with ".bac", or the data code, "_", the
// profile number and ".bac"; the layout of Ins 10 skips six lines and reads
// x and value per point, any other skips one line and reads NPTS values.
// Allocates Background_Profile_Values on its first call of a set-up, and
// echoes the coefficients and the files in the listing. A file that cannot
// be opened or read stops the program.
void Read_Background_Profiles(int n);
// BK += c(j) PROF(., j, n) for the additional profiles of pattern n.
void Add_Background_Profiles(int n);
// Whether pattern n adds background profiles (extra-background mode 2 or 3);
// profile j scales by global slot Background_Profile_Slot(j).
bool Uses_Background_Profiles(int n);
int Background_Profile_Slot(int j);
// BK of pattern n from its .bac file (unit 12): NPTS values after the title
// for equally spaced points, else one (x, value) line per point, "!" lines
// skipped. Stops on a missing file or one that ends before its values.
void Read_Background_File(int n);
// The background points (p, h), increasing p, joined by straight lines into
// bk over the abscissas x: the points up to the first background point get
// its height (when it lies at or above x(1): the index by the step when
// `equal_steps`, else by bisection), a point at the last abscissa continues
// the last height flat (p and h are the caller's copies, with room for it),
// a segment shorter than 1e-4 has slope 0, and a point beyond the last
// segment keeps its value.
void Interpolate_Background_Points(std::vector<float> p, std::vector<float> h, std::span<const float> x,
                                   bool equal_steps, float step, std::span<float> bk);
// The natural cubic spline through the background points (p, h) into bk:
// the points before the first background point (when it lies above x(1))
// get its height, a point at the last abscissa continues the last height.
void Spline_Background_Points(std::vector<float> p, std::vector<float> h, std::span<const float> x,
                              bool equal_steps, float step, std::span<float> bk);
// Stops the program when a Fourier-filtered background of pattern n needs
// a transform longer than a MaxPOINT the dimension file gives (the transform
// has a store of its own, as long as the pattern needs, otherwise).
void Check_Fourier_Filter_Size(int n);
// The smallest power of two not below 2 (npts + window), 2 at least.
long long Fourier_Transform_Length(int npts, float window);

}  // namespace tlvr::engine

// ------------------------------------------------------- reflection lists
// The codes, the order and the intensity factors of the entries of a
// reflection list; the lists themselves, with the position and widths of each
// entry, are the profile's (tlvr_engine_profile.h).
namespace tlvr::engine {

// The packed code IREFS of a list entry: sign * (ph' 2^27 + j 2^24 +
// (h+128) 2^16 + (k+128) 2^8 + (l+128)), ph' = ph and sign +1 for phases
// 1..8, ph' = ph - 8 and sign -1 for phases 9..16, j the wavelength number
// (1 or 2). Indices are packed only within -127..127 (nothing otherwise, nor
// for a phase outside 1..16 or a wavelength outside 1..2); the decoder
// undoes the encoder. Every reader of IREFS in the engine goes through them.
struct Reflection_Code {
  int phase = 0;
  int wavelength = 0;
  std::array<int, 3> hkl{};
  bool operator==(const Reflection_Code&) const = default;
};
inline constexpr int Max_Packed_Index = 127;
std::optional<int> Pack_Reflection_Code(int phase, int wavelength, const std::array<int, 3>& hkl);
Reflection_Code Unpack_Reflection_Code(int code);

// Puts the reflections of phase sel of pattern p (its block of NREFPH(sel,
// p) entries), or with sel 1000 those of all the run's phases together, in
// ascending order of position REFS(., 2, p) and moves every per-reflection
// array of the selection along (all but the scratch Mhv), so that an index
// names one reflection in every array. The order is stable, positions that
// are not numbers last; a list already in order is left as it is after one
// pass. Nothing happens when nmax <= 0 or the selection is empty.
void Sort_Reflections(int p, int nmax, int sel);
// Gives entry n of pattern p in every per-reflection array (all but the
// scratch Mhv) the value a newly allocated array holds, as a list builder
// finds its entries at the set-up: nothing a list held before in that slot
// remains.
void Clear_Reflection_Entry(int n, int p);

// The decisions about the propagation vectors of a phase below are those of
// the rule of the kind of a vector (tlvr_propagation_vectors.h: one
// tolerance, no process-wide one), made on the vectors as they stand.
//
// Whether propagation vector v (1..Nvk) of the phase is a vector of the
// reciprocal lattice of its reflections (the lattice of its space group,
// centring included, or of its symbol when the phase lists its operators):
// k = 0 always is, (0 0 1) of an I lattice is not. Such a vector describes
// the structure of no vector at all: its satellites h + k fall on the
// reflections themselves, so the reflection generation enters none of them
// beside the reflections, and the moments it carries scatter into the
// reflections without vector.
bool Lattice_Propagation_Vector(int phase, int v);
// Whether one of the phase's propagation vectors is.
bool Any_Lattice_Propagation_Vector(int phase);
// Whether propagation vector v of the phase, as it stands now (refined or
// not), is equivalent to its opposite: 2k a vector of the reciprocal lattice
// of the phase's space group (k = (1/2 0 0), (1/2 1/2 1/2), k = 0); v = 0,
// a reflection without vector, is. Derived at every use, so that a refined
// k that leaves (1/2 0 0) is no longer taken as equivalent.
bool Vector_Equivalent_To_Opposite(int phase, int v);
// The vector of the phase's list that holds the opposite of vector v: v's
// partner Nvk/2 places on (or back) in a list that the reader completed
// with the opposites (Nvk given negative); otherwise v itself for a vector
// equivalent to its opposite, else the first other vector of the list
// equivalent to -k_v, 0 when the list holds none.
int Opposite_Vector(int phase, int v);
// Whether vectors u and v of the phase, as they stand, are equivalent (their
// difference a vector of the reciprocal lattice): their satellites coincide.
bool Vectors_Equivalent(int phase, int u, int v);
// Whether vector v of the phase is equivalent to the opposite of vector u.
bool Vector_Equivalent_To_Opposite_Of(int phase, int u, int v);
// The tables of a reflection list's duplicate test (detail::Satellite_Rules):
// per pair of vectors u, w = 0..nvk of the phase (0 the reflections
// themselves, whose vector is zero), whether satellites of u and w can be
// one point (k_u equivalent to k_w) and opposite points (k_u equivalent to
// -k_w).
void Satellite_Points(int phase, int nvk, std::vector<std::vector<char>>& same, std::vector<std::vector<char>>& opposite);
// Whether the phase is of a magnetic type whose structure factors take the
// propagation vectors through their half factor and sign (|Jbt| 1, 10, 15):
// every vector not equivalent to its opposite needs its opposite in the
// list, which a list given with a positive Nvk must hold itself.
bool Vectors_Need_Opposites(int phase);

// The primary reflections of phase ph of an integrated-intensity run (always
// in pattern 1), nmax the capacity of the scratch lists, ub the phase's UB
// matrix when it has one.
void Generate_Integrated_Reflections(int nmax, int ph, const std::optional<crystal_metrics::Mat3<float>>& ub);

// The intensity correction of pattern n at position x: the table of points
// (Cor 1) interpolated linearly, its first and last intervals extrapolated;
// otherwise the polynomial of the table's coefficients when Cor_Mode is 1,
// else 1.
float Intensity_Correction(int n, float x);
// 0.5 P d^4 Intensity_Correction(n, x), P = global parameter 9 of pattern n.
float Tof_Intensity_Factor(int n, float d, float x);

// The transmission of a cylinder of absorption product muR (radius 1) at the
// scattering angle two_theta (degrees), by quadrature over its section.
double Cylinder_Transmission(double mur, double two_theta);
// The Lorentz, polarisation and absorption factor of a reflection of phase
// ph in pattern p at wavelength g: x = sin^2(theta) with s = sin(theta), c =
// cos(theta) for constant wavelength, x = d for time of flight and energy;
// pos the position in the pattern's x unit. Times the intensity correction
// at pos except for energy; 1 for the x units Q and s. A divisor below 1e-6
// leaves its term out, with one warning per pattern.
float Lp_Absorption_Factor(int ph, int p, float x, float s, float c, float pos, int g);

}  // namespace tlvr::engine
