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
#include <vector>

#include "tlvr_engine_messages.h"  // Engine_File_Mark
#include "tlvr_engine_records.h"
#include "tlvr_math_3d.h"
#include "tlvr_engine_test_override.h"

namespace tlvr::engine {

// Writes every end-of-run result of the run, in a fixed order: the
// background files, the text of the updated control file (or code.new), the
// correlations, the calculated profiles with their background, then pattern
// by pattern the weight fractions, scene and structure files, the reflection
// analysis of every phase, the profile files, and at the end the analysis of
// the refinement, the final parameters, the .rpa closing line and the limits
// report; last, once all of them are written, the updated control file
// itself (Write_Saved_Parameters), so that a run whose outputs failed keeps
// its control file. The argument is the size of the per-phase
// weight-fraction vectors (16). Errors of an Open_Run_File end the program
// through the stop box, the refined parameters going to code.new and the
// control file kept, even when the stop comes before the text is composed
// (a background file that cannot be opened); an output that another writer
// could not open (Outputs_Not_Opened) keeps the control file the same way
// and makes the run fail; an updated control file that cannot be written is
// reported on the screen and in the listing and makes the run fail
// (Run_Failed).
// `cell_masses` gives the mass of the cell content of a phase and its ATZ
// from the current occupancies, as the run's set-up lists them: the set-up's
// List_Atom_Masses (tlvr_engine_run_setup.h), which the caller passes because
// the run stands above the output; the end of run takes the new ATZ of every
// phase with atoms from it (an empty function leaves ATZ as it is).
using Cell_Mass_Routine = std::function<void(int phase, float& cell_mass, float& atz, bool print)>;
void Final_Output(int max_phases, const Cell_Mass_Routine& cell_masses);
// Whether the final output of pattern n exports its peak widths to the
// resolution table Tof_Irf_File_Name: a time-of-flight pattern (Uni 1)
// without a resolution file (Res 0).
bool Exports_Tof_Resolution(int n);
// A test of the run driver may put this action in the final output's place.
inline Test_Override<void(int max_phases)> Final_Output_Override = Program_Record(Final_Output_Override);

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
// complete beside its target and then put in its place, so that a failed
// write leaves the earlier file as it was.
//
// The control file that was read is never replaced by a text that its reader
// would refuse (a number too wide for its field, run into the field before
// it, or not finite; an S_L or D_L out of range), nor when it is read-only: it is kept as it was and the
// text goes to code.new (code.new.new when code.new is the control file).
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
struct Control_File_Save {
  std::filesystem::path written;  // the file the text went to (or was meant for)
  std::filesystem::path kept;     // the control file kept as it was instead of replaced; empty when not
  bool kept_read_only = false;    // it was kept for being read-only
  std::string unreadable;         // why the text would not read back ("a value does not fit its field at line 12, ..."), or empty
  bool operator==(const Control_File_Save&) const = default;
};
Control_File_Save Write_New_Pcr();
// Write_New_Pcr in its two halves, for a run that writes the control file
// after its other outputs: Prepare_New_Pcr composes the text and chooses the
// file (the changes to the engine's data and the files read are those of
// that moment), Commit_New_Pcr writes it (false with the pending error set,
// as Write_New_Pcr sets it, and Open_File_Name the file that could not be
// written: the partial file beside it when that name is taken by something
// the run did not make). Keep_Control_File sends a text meant to replace
// the control file to code.new instead (nothing when it goes elsewhere or
// the file is already kept).
struct Pending_Control_File {
  Control_File_Save save;
  std::string text;
  bool replaces_control_file = false;  // the text was meant for the control file that was read
  bool operator==(const Pending_Control_File&) const = default;
};
Pending_Control_File Prepare_New_Pcr();
// The values of a text composed before the run's final results that the
// final output gives later take those results: the R_Bragg of each phase in
// each pattern, which the reflection analysis of the pattern pass computes
// (a refinement of integrated intensities has it from its cycles). Called
// on the text before it is written.
void Carry_Final_Results(std::string& text);
void Keep_Control_File(Pending_Control_File& pending);
bool Commit_New_Pcr(const Pending_Control_File& pending);
// The text Write_New_Pcr writes (with the same changes to the engine's
// data), and why it would not read back (empty when it would): the first
// number that does not fit its field, no pattern (or more than the reader
// takes), a phase whose group is built from a blank symbol, a refined S_L
// or D_L outside the range the reader takes, or a cell that is no cell; for
// callers that want it in memory.
struct Updated_Control_File {
  std::string text;
  std::string unreadable;
};
// The text after a run (End_Of_Run: the fixed fields of the file, Irf 2 for
// the profile-matching phases, Aut and the count of refined parameters by
// the rule of such phases), or of the
// model as it is held (As_Held, the editor's save): every real number in a
// form that reads back as the same value, and the layout, Irf, Aut and the
// count of refined parameters as held, so that the file reads back to the
// same model.
enum class Control_File_Form { End_Of_Run, As_Held };
Updated_Control_File Compose_Updated_Control_File(Control_File_Form form = Control_File_Form::End_Of_Run);
std::string Updated_Control_File_Text();
// The range of each pattern (Thmin, Step, Thmax) as its control file gave it:
// noted by the run driver once the file is read (Note_Given_Ranges), since
// the data readers put the data's own range in its place (a step of
// 0.049999997 for 0.05, an end of 130.04 for 130.0). The control file written
// at the end of a run gives back the range given; the reset of each job, or
// Forget_Given_Ranges alone, makes the writer take the engine's range again.
void Note_Given_Ranges();
void Forget_Given_Ranges();
// The name of the next file of a numbered series: the number after the last
// "_" of the name (trailing blanks ignored) plus one, written without leading
// zeros ("run_0099" -> "run_100"); nothing when the name has no "_" or no
// digits, or other characters, after it.
std::optional<std::string> Next_Series_File_Name(std::string_view name);

// Writes `text` to a file in place of `target`: to the partial file
// (file + ".partial") beside it first, then renamed over it once the whole
// text is written. A symbolic link is written through: its target is the
// file replaced and the link stays. A file with other hard links is written
// in place once the partial file is complete, so that every name keeps
// seeing it (its earlier text is put back when that write fails). A
// read-only file is not touched, nor is anything but a plain file under the
// partial file's name (a folder, a link: the user's, not the run's). A name
// that holds no regular file (a device, a pipe) is written into, never
// replaced: a full device fails the write; a folder fails it. On any
// failure the partial file the run wrote is removed, the file is left as it
// was and the result is false. `open_stream` makes
// each stream written (a null result is an open failure); without it a
// binary file stream is used.
using Output_Stream_Opener = std::function<std::unique_ptr<std::ostream>(const std::filesystem::path&)>;
bool Replace_File_Safely(const std::filesystem::path& target, std::string_view text,
                         const Output_Stream_Opener& open_stream = {});
// A file that exists and is not to be written: no write permission in its
// mode (whoever runs the program), or none for this process.
bool Is_Read_Only_File(const std::filesystem::path& file);
// Removes the partial files a run killed while it replaced the control file
// (or code.new) may have left, plain files only: called by the run driver
// once the control file is open.
void Remove_Partial_Control_Files();

// Writes the scene file of a phase for the structure viewer to the open
// unit (never opening or closing it): the atom offset is the number of atoms
// of the earlier phases, the selector the phase whose title holds the
// phase's "magph" key (its file already open: only the magnetic block is
// written), -1 for a magnetic phase in its own file, -10 for a phase of type
// 10, 0 otherwise (other values below -1 count as an appended block).
//     fio::open_unit(u, "abc1.pxt", fio::Open_Mode::write, fio::File_Status::replace);
//     Write_Pxt_File(1, 0, u, 0);
void Write_Pxt_File(int phase, int atom_offset, int unit, int magnetic_selector);
// The scene file of the current structure of an annealed mode phase (Jbt 6
// or -6) on an open unit: title, SPACEG, CELL and box lines, one atom line
// per atom at its position moved by the mode amplitudes with the shown part
// of its attributes (a COLOR name as four numbers), then the BOND, CONN and
// POLY lines of the attributes. A phase without atoms writes nothing.
void Write_Annealing_Pxt(int phase, int unit);
// One listing of the current magnetic structure of an annealed phase on the
// snapshot unit: the operators (MULT and SYMM lines, the first listing of
// the phase in the run), the multiplicity, then for every magnetic atom its
// distinct positions in the cell with their moment parts and phase.
void Write_Annealing_Magnetic(int phase, int offset, int unit);
// Whether a phase's magnetic listing has had its header in this run.
inline std::array<bool, 16> Annealing_Magnetic_Header_Written =
    Data_Record(Annealing_Magnetic_Header_Written);  // one per phase

// The scene file of every phase after a refinement cycle (Ls2 5 of the first
// pattern): code<n>.pxt opened anew on unit 130 + n and closed after the last
// phase, a magnetic phase written into the file of its host phase when that
// one is open; a file that cannot be opened is reported on the screen. The
// run driver hands it to the cycles as their Cycle_Scene_Writer.
void Write_Cycle_Scene_Files();

// ---- Numerical helpers of the writers ----------------------------------------
//
// Small numerical routines beside the result-file writers that other parts of
// the engine call too: a range test; a magnetic moment given by its modulus
// and two angles turned into components along crystal axes; a matrix applied
// to a vector, and a point written in another frame.
//
// Conventions:
//   - single precision, angles in degrees;
//   - a matrix is math_3d::Mat3<float>: r[i-1][j-1] is R(i, j), row i and
//     column j.
//
// Nothing here keeps state between calls.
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
// The block layout of Write_Prf_Short for pattern n with other lines in the
// places of its title line, its zero, its three instrument values and its
// two curves (as many points as the shorter of the two), written with
// `block_format`; the reflections, excluded regions and vectors of pattern
// n as Write_Prf_Short writes them.
struct Prf_Blocks {
  std::string title_line;
  float zero = 0.0f;
  std::array<float, 3> instrument{};
  std::span<const float> first, second;
  std::string block_format;
  int nref = 0;
  int nvk_total = 0;
};
void Write_Prf_Blocks(int n, const Prf_Blocks& blocks);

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
// The keyed summary file <code>.rpa (rpa_unit and its records of the final
// cycle: tlvr_engine_refinement.h) takes the analysis records below too.

// The seed the analysis of the refinement and the simulated pattern hand to
// Set_Random_Seed unless a caller such as a test sets one: all zeros, which
// draws the noise of a simulated pattern from the clock (two runs differ)
// and that of the analysis's expected Rp from the pattern's own counts (two
// runs of one input give the same summary).
inline std::array<int, 2> Simulation_Seed = Program_Record(Simulation_Seed);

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

// ---- The final output: save rule, limits report, end-of-run writers ----------
//
// Step 5 of the final output: nothing when Pcr is 0. Otherwise the refined
// parameters go to code.new, with the three warning lines on the screen, when
// the run is a least-squares run (|Cry| <= 1) without pattern-calculation
// patterns, outside the sequential mode, Pcr is not already 2 and the final
// chi2 (Refinement_Control.Chi2) is not below 1.2 times the reference
// (Current_Global_Chi2: the previous run's chi2 from the control file's
// comment, or the chi2 of cycle 1), and always after an unrecoverable
// divergence; Pcr then stays 2. Otherwise Pcr 1 rewrites the control file
// and 2 writes code.new. The text is composed here, with the values of this
// moment, and written by Write_Saved_Parameters once every other output is
// written. A control file kept by the writer is said on the screen and in
// the listing: read-only, or with the value that does not fit its field,
// which also marks the run failed. `calculated_pattern` says whether a
// refined pattern is a pattern-calculation pattern (|Job| > 1 and Job not 4).
void Save_Refined_Parameters(bool calculated_pattern);
// Writes the text Save_Refined_Parameters chose (nothing when it chose none),
// after the listing and the summary are flushed. An output that could not
// be opened (Outputs_Not_Opened), an output whose write failed (fortran_io's
// failed writes) or a run that stopped before its outputs were written
// (`stopped`) keeps the control file as it was: the text meant for it goes
// to code.new, which the screen and the listing say, naming the first output
// that failed. A
// file that cannot be written is reported with its name on the screen and in
// the listing, the run is marked failed (Run_Failed) and the pending error
// is cleared.
void Write_Saved_Parameters(bool stopped = false);

// The array-size and limits report at the end of the listing on `unit`: the
// four dimensions of the run, the memory of the arrays (Allocated_Array_Bytes,
// in I9, wider only when the count needs it) and the table of fixed limits.
void Write_Memory_Report(int unit);

// What the reflection analysis of a phase in a pattern leaves for the
// driver: the number of extracted intensities it stored for
// Write_Integrated_Intensities, and the running sums and counts of the
// apparent sizes and strains for the microstructure file.
struct Phase_Analysis_Result {
  int Stored_Count = 0;
  int N_Size = 0;
  int N_Strain = 0;
  float Sum_Size = 0.0f, Sum_Strain = 0.0f, Sum_Size2 = 0.0f, Sum_Strain2 = 0.0f;
};

// The phase whose scene file a purely magnetic phase (|Jbt| 1 or 5) is
// written into: the lowest-numbered earlier phase whose name holds "magph"
// and the phase number (one digit and a blank, or two digits); 0 for none.
int Magnetic_Scene_Host(int phase);

// The end-of-run writers the final output calls, in its order, each in its
// own unit. Their files are named from Control_Code with the pattern suffix
// of several-pattern runs.

// Anomalous-difference files of a pattern against the reference pattern
// (2theta patterns only; a pair that gives no finite curves is reported on
// the screen and skipped):
//   - Write_Pgf_File: the Lorentz-polarisation corrected observed and
//     calculated differences and their misfit against 2 sin(theta)/lambda1,
//     on a grid as long as the longer pattern over the range both cover, in
//     <code>_<a><t>.pgf (<code>_<a>_<t>.pgf when a number has two digits or
//     more);
//   - Write_Anomalous_Difference: the calculated profile rebuilt with the
//     reference's structure factors (Profile_From_Reference), its counting
//     noise drawn with Simulation_Seed, the differences in the block layout
//     of the profile file (<code>_<a><t>.prf) and four curves in the .pgf.
void Write_Pgf_File(int pattern, int reference, int points, int reference_points);
void Write_Anomalous_Difference(int pattern, int reference, int points);
// Replaces y(1..m) by the curve (x(1..n) ascending, y(1..n)) at the grid
// points x0 + (k-1) dx, linearly interpolated; a grid point outside the
// curve takes the nearer end value. y must hold m values.
void Interpolate_On_Grid(int n, std::span<const float> x, std::span<float> y, float x0, float dx, int m);
// The calculated profile of pattern a at its points (out holds one value per
// point) with the squared structure factor of partner(j) of pattern t in
// the place of FF of each reflection j of a (partner(j) 0: none, the
// reflection adds nothing).
void Profile_From_Reference(int a, int t, std::span<const int> partner, std::span<float> out);
// The base name (the run's code, "_", the two pattern numbers) of the
// graphics and profile files of a pair, and the data-file name of a pattern
// (its code and extension).
std::string Pgf_File_Base(int pattern, int reference);
std::string Pattern_Data_File_Name(int pattern);
// A graphics file: the main legend lines, the x legend, the ranges, the data
// file names after each block's label, the x values and the curves with
// their block texts. Reports a file that cannot be written on the screen
// and gives false.
struct Pgf_Curve {
  std::string label, title, size_line, colour_line, style_line;
  std::vector<float> y;
};
struct Pgf_Graphics {
  std::vector<std::string> legends;
  std::string x_legend;
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
  std::string file_names;
  std::vector<float> x;
  std::vector<Pgf_Curve> curves;
};
bool Write_Pgf_Graphics(const std::string& name, const Pgf_Graphics& graphics);
// Structures from symmetry modes of a phase of type 6 or -6.
void Write_Mode_Structures(int phase, int atoms);
// Scene files of the magnetic domains of a phase.
void Write_Pxt_Domains(int phase);
// Profile-contribution file of a pattern (Ipr -1, Cry 0).
void Write_Spr_File(int pattern, int points);
// The time-of-flight resolution table file, open on
// Final_Output_Results.Tof_Irf_Unit: its header, then per exported pattern
// its bank header before the pattern pass and its end lines after it.
void Write_Tof_Irf_Header();
void Write_Tof_Irf_Bank_Header(int pattern);
void Write_Tof_Irf_Bank_End(int pattern);
// The rows written to the bank block begun last and the d-spacing of its last
// row: set to 0 by Write_Tof_Irf_Bank_Header, advanced by Write_Tof_Irf_Row
// (a row only for a d more than 0.001 beyond the last), read by
// Write_Tof_Irf_Bank_End.
struct Tof_Irf_Bank_Counters {
  int Rows = 0;
  float Last_D = 0.0f;
};
inline Tof_Irf_Bank_Counters Tof_Irf_Bank = Data_Record(Tof_Irf_Bank);
// Weight fractions of the phases in the pattern into
// Final_Output_Results.Weight_Fraction and Weight_Fraction_Sd (max_phases
// each).
void Compute_Weight_Fractions(int pattern, int max_phases);
// Magnetic CIF file of a phase; the atom offset is the number of atoms of the
// phases before it.
void Write_Mcif_File(int phase, int atom_offset);
// Structure-drawing input of a phase.
void Write_Sch_File(int phase);
// QZF file of a phase and its bond-valence analysis.
void Write_Qzf_Phase_File(int phase);
// Set for a phase of type 6 or -6 by the writer of its structures from
// symmetry modes when it has written the phase's QZF file in this final
// output; Write_Qzf_Phase_File analyses only such a file and clears the mark.
inline std::array<bool, 16> Mode_Structure_Qzf_Written = Data_Record(Mode_Structure_Qzf_Written);
// Inputs of structure-solution and Fourier programs for a pattern.
void Write_Shelx_Ins(int pattern);
void Write_Superflip_Input(int pattern);
void Write_Edma_Input(int pattern);
void Write_Fourier_Input(int pattern);
// The text of an operator's action on a magnetic moment (an axial vector):
// det(R) R times the time-inversion sign, written in x,y,z form with u, v, w
// for x, y, z ("-u,-v,w"), blank-padded to at least 20 characters.
inline constexpr std::size_t magnetic_operator_symbol_width = 20;
std::string Magnetic_Operator_Symbol(const math_3d::Mat3<int>& rotation, int time_inversion);
// The block of a pattern in the open .sav file (unit 11): its header, and its
// end mark after the pattern's phases.
void Write_Sav_Pattern_Header(int pattern);
void Write_Sav_Pattern_End(int pattern);
// Heading of the per-phase reflection file of a profile-matching phase, open
// on unit 16.
void Write_Phase_Hkl_Heading(int phase, int pattern);
// The phase heading of the reflection listing.
void Write_Phase_Listing_Heading(int phase, int pattern);
// The reflection analysis of a phase in a pattern: the final intensities and
// agreement factors into the result tables, the reflection listing and the
// rows of the open reflection files.
Phase_Analysis_Result Analyse_Phase_Reflections(int phase, int pattern);
// Extracted integrated intensities of a profile-matching phase (|Jvi| 11, 12).
void Write_Integrated_Intensities(int stored_count, int phase, int pattern);
// The microstructure file of a phase, open on unit 29: its header before the
// analysis, the average size and strain lines after it (profile function 7).
void Write_Mic_Header(int phase, int pattern);
void Write_Mic_Averages(int phase, int pattern, const Phase_Analysis_Result& sums);
// Size and strain files of a phase (|Jvi| 5).
void Write_Size_File(int phase, int pattern);
void Write_Strain_File(int phase, int pattern);
// Bragg R-factor and weight-fraction summary of a pattern.
void Write_Bragg_Summary(int pattern);
// Atom-coordinate file of a phase.
void Write_Atm_File(int phase, int atom_offset);
// Calculated pattern of a sequential run.
void Write_Calc_File(int pattern, float ymax);
// Profile files of a pattern: the plain column files and the Grace project
// (their own files), the short, IGOR and column layouts of the .prf file open
// on unit 17.
void Write_Pl_Files(int pattern, int reflections, float bmin, float ymax);
void Write_Pl_Files_Alt5(int pattern, int reflections, float bmin, float ymax);
void Write_Pl_Files_Alt6(int pattern, int reflections, float bmin, float ymax);
void Write_Agr_File(int pattern, int reflections, float ymax, int points);
void Write_Igor_File(int pattern, int reflections, int phases, int points);
// The points of a pattern in the listing.
void List_Profile_Points(int pattern);
// The magnetic reflections of a phase in its reflection file of the pattern
// (coinciding reflections merged, RF2 over those not excluded), and for a
// phase with SAVE_MAG_STRF in pattern 1 the file <code>_ph<n>.mstf of every
// reflection's magnetic structure factor (Mhv) and interaction vector. A
// reflection file that cannot be opened stops the run; an .mstf file that
// cannot be opened is reported and left out.
void Write_Mstf_File(int pattern, int reflections, int phase);
// VESTA file, CIF files and the sequential-results file.
void Write_Phase_Vesta();
void Write_Cif_Files();
void Write_Sequential_Results();
// Contribution of a phase to a pattern: the file <code><phase><_n>.sub
// (Ipr 2 the phase alone, above 2 on the background), the contributions
// recomputed with Reflection_Peak_At so that those of all phases and the
// background sum to the calculated profile. Phase_Contribution gives the
// phase's contribution at each point of the pattern (NPTS values).
void Write_Sub_File(int pattern, int phase);
std::vector<float> Phase_Contribution(int pattern, int phase);

// ---- Reflection analysis, reflection listing and weight fractions ------------
//
// Analyse_Phase_Reflections (declared above with the final output's writers)
// shares the observed profile of a pattern out among the reflections of the
// phase in proportion to their calculated peaks (the Rietveld partition): it
// reads YC with the background included, as the final output leaves it before
// its pattern pass, and the peak of each reflection from the profile's own
// peak-shape routine. It leaves R-Bragg, Rf, the sum of the observed
// intensities and the Bragg chi2 in the result tables of
// Final_Output_Results, R-Bragg also in Bragg_R_Factor and the R_Bragg of the
// phase in the pattern; a sum of observed intensities below 1e-6 shows
// no_observed_intensity_text in the warning box without stopping. Every
// analysed reflection gives the record below, which goes in turn to the
// reflection files, the listing and the size and strain analysis.
// Compute_Weight_Fractions sets a Brindley coefficient below 1e-4 to 1 in the
// phase data; Write_Bragg_Summary writes nothing when Cry is not 0 or the
// pattern holds integrated intensities, and with Rpa > 0 one BRAG line per
// phase, its number with all its digits.

// One analysed reflection of a phase in a pattern.
struct Analysed_Reflection {
  int Number = 0;  // X, the reflection's row in the pattern's reflection arrays
  int Phase = 0;
  int Pattern = 0;
  int Code = 0;  // RC, 0..7
  std::array<int, 3> hkl{};
  int Ivk = 0;                      // propagation vector of a satellite (IHKL), 0 otherwise
  std::array<float, 3> Real_Hkl{};  // h, k, l plus the propagation vector Ivk
  int Mult = 0;                     // MLT
  float M = 0.0f;                   // intensity factor, REFS column 3
  float x0 = 0.0f;                  // position as stored, REFS column 2
  float Hw = 0.0f;                  // FWHM, REFS column 1
  float Position = 0.0f;            // x0 with the zero point and the shifts
  float Window_Left = 0.0f, Window_Right = 0.0f;
  float d = 0.0f;  // d-spacing
  float S = 0.0f;  // profile area inside the window
  float R = 0.0f;  // observed share of the area
  float V = 0.0f;  // variance sum
  float q = 1.0f;  // sqrt(S / R)
  float Sigma_F_Rel = 0.0f;
  float Icalc = 0.0f;       // calculated intensity inside the window
  float Icalc_Full = 0.0f;  // |Scale M FF CORR|
  float Iobs = 0.0f;
  float Imag = 0.0f;  // magnetic part, phases of type 10
  float Sigma = 0.0f;
  float Fobs = 0.0f, Fcalc = 0.0f, Sigma_F = 0.0f;
  // The observed squared structure factor on the calculated scale: FF times
  // the reflection's share of the observed intensity, Iobs / Icalc (R / S),
  // and 0 where the partition gives it no share (R not above 1e-8); its
  // standard deviation, sigma times FF / Icalc. The powder CIF's F^2meas
  // and the amplitudes of the Fourier file are these.
  float F2_Meas = 0.0f, Sigma_F2_Meas = 0.0f;
  float HwG = 0.0f, HwL = 0.0f, Eta = 0.0f;  // widths and mixing of the profile kind
  float Hw_Right = 0.0f, Eta_Right = 0.0f;   // right side of a split peak
  // The value and deviation written to the reflection file of a
  // profile-matching phase: intensities for Jbt 2, amplitudes for Jbt -2.
  float Phase_File_Value = 0.0f, Phase_File_Deviation = 0.0f;
  bool Listed = false;    // the reflection goes to the listing
  int Listed_Number = 0;  // its running number there (1 for the first)
};

inline constexpr std::string_view no_observed_intensity_text = "Sum(Iobs)=0: have you really reflections?";
// Called with every analysed reflection after its outputs, when set (the
// tests watch the walk with it).
inline std::function<void(const Analysed_Reflection&)> Analysed_Reflection_Observer =
    Program_Record(Analysed_Reflection_Observer);

// The listing row of a listed reflection (and before reflections 1, 61, 121
// ... the column heading of its layout), on the listing file.
void Write_Reflection_Listing_Row(const Analysed_Reflection& r);

// The outputs of other writers that the walk calls for each analysed
// reflection, in this order: the rows of the .fou and .hkl files (each
// decides from the pattern's flags and the code whether it writes); BSFA of
// the reflection is set after them; for a reflection of code 1 of a
// profile-matching phase the rows of its per-phase reflection file and of the
// .sav file (after its extracted values are stored); then for a listed
// reflection the listing row, in layout T3 of a time-of-flight pattern the row
// of the resolution table (the writer tests the pattern's export mark) and,
// for the profile kinds 7, 9, 10 and 13 with Res not 0, the apparent size
// and strain of the reflection, which adds its counts and sums to those of
// the phase. The phase blocks of the .fou and .hkl files are headed before
// the first reflection and closed after the last; the heading of the .hkl
// counts the `listed` rows that follow it, the reflections of the data range
// that Reflection_File_Lists takes (code 1, or every code in kind 1 of a
// measured pattern).
bool Reflection_File_Lists(const Analysed_Reflection& r);
void Write_Reflection_File_Headings(int phase, int pattern, int listed);
void Write_Reflection_File_Rows(const Analysed_Reflection& r);
void Write_Phase_Reflection_Rows(const Analysed_Reflection& r);
void Write_Reflection_File_Endings(int phase, int pattern);
void Write_Tof_Irf_Row(const Analysed_Reflection& r);
void Apparent_Size_Strain(const Analysed_Reflection& r, Phase_Analysis_Result& sums);

// ---- CIF report, powder CIF, VESTA file, sequential results, extracted intensities ----
//
// With Rpa -1 the final output writes Write_Phase_Vesta and then
// Write_Cif_Files: with Cry not 0 the report <code>.cif of pattern 1; with
// one powder pattern <code>.cif and <data file>_prof.cif; with several
// patterns, pattern by pattern, the powder CIF of a pattern not of
// integrated intensities and then its report <code>_<n>.cif. Consecutive
// powder CIFs of one data file share one file, each block with a name of its
// own. Data-block names hold only letters, digits, "-", "." and "_" (any other
// character becomes "_"), and two blocks of one file never share a name.
// A file that cannot be written is named on the screen.

// The CIF report of pattern n with the phases 1..nphase (0: the global
// block alone); the file is replaced.
void Write_Cif_Report(const std::string& file_name, int nphase, int n);
// The report of a run replaces only a file of its own, by the rule of the
// engine's outputs (Engine_Output_Name): one that begins with the two lines
// of the report's head (Cif_Report_Mark, those of every earlier run's
// report), an empty one, or a name that holds no regular file. Where a file
// of the user's holds the report's name (the structure imported into
// <code>.pcr, kept as <code>.cif), the file is kept and the report goes to
// <stem>_report.cif (Write_Cif_Files says so on the screen and in the
// listing); where that name too holds a file of the user's, no report is
// written, the run says why and fails (the control file kept). The powder
// CIF <data>_prof.cif follows the same rule by the lines that begin its
// blocks. The name pattern n's report is written under, empty for none; the
// VESTA file imports that file.
std::string Cif_Report_File(int n);
Engine_File_Mark Cif_Report_Mark();
// The powder-profile block of pattern n, after the contents of the file when
// the previous powder CIF of the run went to the same file.
void Write_Powder_Cif(const std::string& file_name, int n);
// Settings of the report's head and of its neutron rows: the comment line
// that sends the user to the core dictionary, the line naming whom to tell
// of errors (it begins with "#" and eleven blanks), and the literature
// reference of the neutron scattering lengths (one token after a blank).
inline std::string Cif_Dictionary_Line = Program_Record(Cif_Dictionary_Line, [] {
  return std::string("# For the definitions of the items see the core CIF dictionary (cif_core.dic) of its publisher.");
});
inline std::string Cif_Maintainer_Line =
    Program_Record(Cif_Maintainer_Line, [] { return std::string("#           the maintainer of this installation"); });
inline std::string Neutron_Scattering_Length_Source = Program_Record(
    Neutron_Scattering_Length_Source, [] { return std::string(" V.F._Sears_Neutron_News_3_26_(1992)"); });

// The block a run adds to <code>.seq (Rpa -2 and -3): with Rpa -3 the file
// is replaced and Rpa becomes -2, so that later runs append. A parameter
// whose deviation exceeds twice its magnitude is written 0 with its
// magnitude as deviation. The R-factors, volumes and weight fractions are
// those of pattern 1.
std::vector<std::string> Sequential_Results_Block();

// The regrouping of the extracted intensities of a list ordered by
// position: reflection k joins the next one when their separation is below
// cw/2 times their summed widths, or below half of it while the next
// intensity is below ci times the running sum. A joined reflection gets
// intensity -1 and flag 0; the reflection closing a group carries the summed
// intensity, the root of the summed squared deviations, flag 1 and the size
// of its group (the last reflection always closes a group).
struct Grouped_Intensities {
  std::vector<int> Size;
  std::vector<int> Flag;
};
Grouped_Intensities Group_Extracted_Intensities(std::span<float> fobs, std::span<float> sigm,
                                                std::span<const float> position, std::span<const float> fwhm, float cw,
                                                float ci);

}  // namespace tlvr::engine
