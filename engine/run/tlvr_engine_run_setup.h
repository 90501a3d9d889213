// The step routines of the run set-up. Setup_Run (declared with the run
// driver in tlvr_engine_run.h) calls them in a fixed order: the tables and the
// codewords, the first pass over the patterns with the run conditions, the
// run-level echo, the second pass with the global parameters and the points,
// the background, the loop over the phases, the second decoding, the limits
// and names of the varied parameters, the final checks and the calculation
// modes. A calculation (some pattern with |Job| 2 or 3, or -2, -3) ends the
// set-up after " => End of preliminary calculations !"; a codeword error
// found after the phases ends it after its screen warning.
//
// Tests see the order of the set-up through the steps it enters:
//     Setup_Step_Observer = [](int step) { if (step == 5) ...; };
//     Setup_Run();
//     // Setup_Steps_Run holds 1 .. 32.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_records.h"

namespace tlvr::engine {

// ------------------------------------------------------------ observation
// The numbers (1..32) of the steps Setup_Run entered, in order; cleared at
// the start of each set-up.
inline std::vector<int> Setup_Steps_Run = Run_Record(Setup_Steps_Run);
// Called with the step's number as Setup_Run enters each step (tests).
inline std::function<void(int step)> Setup_Step_Observer = Program_Record(Setup_Step_Observer);

// A pattern whose points are calculated on a grid, not read: |Job| of 2 or
// more, electron data (Job 4) excepted. Both early ends of the set-up and the
// forced single cycle use this one test.
bool Is_Calculated_Pattern(int n);
// Some pattern of the run is a calculation.
bool Run_Has_Calculated_Pattern();
// Whether the set-up checks the parameter numbers against the declared count
// (step 29: no hole below it, no number above it): a refinement by least
// squares, not a calculation or a search.
bool Run_Checks_Parameter_Numbering();

// ------------------------------------------------ steps built with the set-up
// Step 1: the element, anomalous-dispersion, X-ray form-factor and magnetic
// form-factor tables of the library.
void Fill_Setup_Tables();
// Step 31: their release.
void Free_Setup_Tables();
// The start of every set-up: the records the set-up fills (intensity
// correction tables, X-ray flags, numerical profile) get their fresh values
// and the additional background profiles are released.
void Reset_Setup_Data();
// Step 3: " => DAT file code: " with the relative contribution of every
// pattern (listing and summary), then " => Title:" to the summary.
void Write_Data_File_Lines();
// Step 4: reads the numerical peak shape once per set-up (flag below).
void Read_Numerical_Profile();
// Cleared by Setup_Run before its first pass: the numerical profile has been
// read during this set-up.
inline bool Numerical_Profile_Read = Data_Record(Numerical_Profile_Read);
// Step 6: the run-conditions header of pattern n; |Job| above 4 stops.
void Echo_Run_Conditions(int n);
// Step 10: the pattern banner and the global parameters with their codes.
void Echo_Global_Parameters(int n);
// Step 11: microabsorption, the background models, the conversion
// coefficients and the peak-shift parameters of pattern n.
void Echo_Pattern_Models(int n);
// Step 12: the points of pattern n: the grid of a calculation, or the
// measured data normalised and with their variances, and the temperature.
void Set_Pattern_Points(int n);
// Step 14: the initial background of every powder pattern by its kind, the
// additional background profiles read first and added last.
void Set_Initial_Background();
// Steps 5 and 13 (the correction file and the size check of a
// Fourier-filtered background) are the data routines
// Read_Intensity_Corrections and Check_Fourier_Filter_Size
// (tlvr_engine_data.h).
// Step 15: the anomalous-dispersion column of every pattern.
void Set_Anomalous_Dispersion_Columns();
// After the scattering tables of every phase: for each X-ray pattern whose
// wavelength is not the tabulated line of its column, the listing names the
// elements that took f' and f'' of that line and says how a user gives the
// terms of the pattern's wavelength.
void Write_Anomalous_Dispersion_Notes();

// ------------------------------------------------------- the other steps
// Step 7: the parameter counts of the global searches, the linear restraints,
// and the opening of the symmetry and run-summary files.
void Echo_Search_Counts_And_Restraints();
// Step 8: " ==> INPUT/OUTPUT OPTIONS:", the symmetry file's title and the
// keyword block of the run-summary file.
void Echo_Options_And_Keyword_Block();
// Step 9: output options, data format, instrument, cycles, relaxation,
// background points, scattering data, resolution and the parameter count.
void Echo_Output_Options_And_Instrument();
// Step 10 of an integrated-intensity pattern (Uni 10), instead of the powder
// steps 10 to 13.
void Set_Up_Integrated_Intensity_Pattern(int n);
// Step 16: the phase header; then, per pattern the phase contributes to, the
// kind of refinement, the magnetic domains and the phase's peak shape and
// preferred-orientation vector.
void Echo_Phase_Header(int phase);
void Echo_Refinement_Kind(int phase, int n);
// Echo_Magnetic_Domains: the domains of the phase's magnetic-domain set;
// when pattern n has Hkl 10 the header of its block in <code>_mdom.hkl (unit
// 30, left open), which the first block of a set-up starts anew and the
// later blocks follow (Domain_Contributions_Started, cleared by Setup_Run).
void Echo_Magnetic_Domains(int phase, int n);
inline bool Domain_Contributions_Started = Data_Record(Domain_Contributions_Started);
void Echo_Phase_Shape_And_Orientation(int phase, int n);
// Step 17: " =>-------> Data for PHASE:" with the counts, the magnetic counts,
// the symmetry echo to a unit, the space group and the phase's header in the
// symmetry file.
void Echo_Phase_Counts(int phase);
void Echo_Magnetic_Counts(int phase);
void Echo_Symmetry(int phase, int unit);
void Echo_Space_Group(int phase);
void Write_Symmetry_File_Phase_Header(int phase);
// Step 18: covalent radii, the initial atom parameters (rigid bodies and
// crystal-and-magnetic rows by kind), the symmetry modes, the multiple cell
// and the cell content. Echo_Site_Symmetry is the site-symmetry block the
// atom tables call for each atom when Sym is 1.
void Set_Covalent_Radii(int phase);
void List_Initial_Atom_Parameters(int phase);
void Echo_Site_Symmetry(int phase, int atom, std::string_view label, const std::array<float, 3>& position,
                        int multiplicity);
void List_Crystal_Magnetic_Atoms(int phase);
// The atoms of the phase that the reader placed on their special positions,
// each with the coordinates given and those taken, on the screen and in the
// listing.
void Echo_Atoms_Placed_On_Sites(int phase);
void List_Rigid_Body_Atoms(int phase);
void Echo_Symmetry_Modes(int phase);
void Echo_Multiple_Cell_Matrix(int phase);
void Echo_Cell_Content(int phase);
// The mass S of the cell content of phase ph (atomic mass units) and f^2 S,
// f the first-site factor, from the current occupancies: stores f, the
// multiplicities and the occupation numbers divided by f; with `print` the
// atom lines go to the listing. The end-of-run output takes f^2 S as ATZ.
void List_Atom_Masses(int phase, float& cell_mass, float& atz, bool print);
// The entry (1..48 cubic, 1..24 hexagonal) of the operation tables that an
// operator number of a phase's symmetry stands for: cubic numbers are 1..48
// with -k for k + 24; hexagonal ones are stored as 24 + n, -k meaning
// k - 12. 0 when the number names no entry.
int Operator_Table_Entry(int number, bool hexagonal);
// Step 20, per pattern the phase contributes to: profile parameters, the
// further or integrated-intensity parameters, size and strain, shifts, the
// cell constraints; once per phase the cell and the local axes.
// Echo_Profile_Parameters: the heading, the cell volume (Cell_Volume; a cell
// without a volume stops, naming phase and pattern), the cylinder
// correction of time-of-flight patterns, the fixed scale of profile matching
// with a constant scale, the March-Dollase value moved off 1 and the block
// of values. Echo_Further_Profile_Parameters: the lines after the block
// (negative X and Y of profile 7 become 0.001) and the codewords;
// Echo_Integrated_Phase_Parameters the scale factors or domain fractions,
// extinction, cell and lambda/2 of integrated intensities and their
// codewords. Echo_Profile_Codewords writes the codewords and, through
// Echo_Microstructure_Codewords, the strain, size, TLS and symmetry-mode
// lines, clamping the mode amplitudes into their interval.
void Echo_Profile_Parameters(int phase, int n);
void Echo_Profile_Codewords(int phase, int n);
void Echo_Microstructure_Codewords(int phase, int n);
// The codeword of a profile slot as the control file gives it (number times
// 10 plus the multiplier), whether or not the codewords are decoded.
float Profile_Codeword(int phase, int slot, int n);
// The volume of a cell (a, b, c, alpha, beta, gamma in degrees); nothing
// when the angles close no cell.
std::optional<float> Phase_Pattern_Cell_Volume(const std::array<float, 6>& cell);
// The size and strain models of the phase (when its Str is below 2) and its
// shift model, with the descriptions of size model n and strain model m
// (codes without one write nothing); the shift echo counts the conditions
// without an index in N_Zero_Shift_Conditions.
void Echo_Harmonic_Broadening(int& n);
void Echo_Strain_Model(int& m);
void Echo_Further_Profile_Parameters(int phase, int n);
void Echo_Integrated_Phase_Parameters(int phase, int n);
void Echo_Size_Strain_Models(int phase, int n);
void Echo_Shift_Model(int phase, int n);
void Set_Cell_Constraints(int phase, int n);
// The cell of the phase in pattern n, the first it contributes to.
void Echo_Cell_And_Local_Axes(int phase, int n);
// Set_Local_Axes: once per phase, the rotation to the local axes of every
// MULT, DIPO, QUAD, HXAP and DISP atom (Local_Axes of its multipolar
// record), from its definition line by Set_Rotation_Matrix or as the
// rotation by minus its angle about its axis (crystal components), listed.
void Set_Local_Axes(int phase);
// The rotation whose columns are the local axes a definition line gives: the
// codes of the first and second axes (1..3, different), then four labels of
// atoms of the phase (the atoms after atoms_before); the first axis points
// from atom 1 to atom 2, the second lies in the plane with atom 3 to atom 4.
// A line that cannot be used (codes, a label of no atom, coincident atoms,
// parallel directions) gives the unit matrix and its warning in the listing.
void Set_Rotation_Matrix(int atoms_before, int phase, std::string_view line,
                         std::array<std::array<float, 3>, 3>& rotation);
// Step 21: propagation vectors and the soft constraints.
void Echo_Propagation_Vectors_And_Constraints(int phase);
// Step 22, per pattern the phase contributes to: the working peak widths,
// the reflections by Irf, the range, column and scattering tables, the
// initial multipolar form factors, the reflection listing and the folding of
// multiplicities.
// The calculation range of pattern n from its data range and its first and
// last excluded regions, keeping a stored range that lies inside and is
// wider than 1% of the upper end.
void Set_Calculation_Range(int n);
// Prepare_Phase_In_Pattern: the working copies of the peak widths and the
// tensor of slots 6 to 11, and the calculation range of the pattern.
// Set_Phase_Scattering_Tables: the anomalous-dispersion column and the
// scattering tables; Setup_Run calls it before the reflections unless |Irf|
// is 4 (whose column needs the wavelength read with the reflections).
// Select_Reflection_Source: by Cry and Irf; " Illegal IRF value " stops.
void Prepare_Phase_In_Pattern(int phase, int n);
void Select_Reflection_Source(int phase, int n);
void Set_Phase_Scattering_Tables(int phase, int n);
// Set_Initial_Multipolar_Form_Factors: the initial form factor of every
// multipolar, orbital and MPOL atom of the phase in pattern n at
// sin(theta)/lambda 0.01 .. 1.00, ten values a line: MPOL atoms by their
// weighted <jL> sum, the models by the dispatch along the local x axis. A
// model whose powers need factorials beyond the exact ones stops the run
// with the message naming the atom.
void Set_Initial_Multipolar_Form_Factors(int phase, int n);
void List_Phase_Reflections(int phase, int n);
// Steps 25 and 26: the limits echo with the conversion of cell limits, and
// the settings of a global search.
// Echo_Parameter_Limits also turns limits given on the direct cell into
// limits on the reciprocal-metric elements of slots 6 to 11 (A, B, C for a,
// b, c; F, E, D = 2 GR(2,3), 2 GR(1,3), 2 GR(1,2) for alpha, beta, gamma),
// each pair the smaller and the larger value of the cells at the lower and
// the upper limits, each limit line once in a run from its direct limits,
// which Phase_Cell_Bounds keeps for the writer of the control file; the
// search settings are written for Cry 2 and 3 exactly.
void Echo_Parameter_Limits();
void Echo_Global_Search_Settings();
// The conversion of Echo_Parameter_Limits: true when some cell limit was
// converted.
bool Convert_Cell_Limits();
// Step 27: names and initial values of the varied parameters.
void List_Varied_Parameters();
// Step 29: the hole check, the zero-count repair, and per pattern the check
// of points against reflections and the flipping-ratio rescaling. The flag
// is raised by the first pattern with a phase whose Irf is 4 outside a Cry 4
// run and stays raised for the later patterns; the rescaling needs it.
void Check_Normal_Matrix_Holes();
// Beside the hole check: an item coded with a parameter number above the
// declared number of refined parameters would not be refined. Each is said
// on the screen and in the listing with its name, its codeword, its number
// and the count declared (with its line), then the stop box ends the run.
void Check_Codes_Above_Count();
void Repair_Zero_Counts();
void Check_Points_And_Reflections(int n);
void Rescale_Flipping_Ratios(int n, bool& raised);
// The presence map of the hole check: present[n] set for every parameter
// number 1 .. present.size() - 1 that some item carries (global and profile
// slots of every pattern, atom parameters, propagation vectors, magnetic
// domains); a number first met among the atoms of a phase counts in its
// Refined_Atom_Parameters, which the map clears first.
void Mark_Parameter_Presence(std::vector<char>& present);
// Step 32: the calculation mode of every pattern (Calculation_Mode of its
// slot), with its name in the listing. A pattern that uses what only the
// general routines compute (a phase's own shifts, special reflections,
// propagation vectors, shift models, layer broadening, object atoms,
// tabulated species, weighting schemes 2 and 3, a background curve at a
// transformed abscissa) keeps CM_GENERAL.
void Choose_Calculation_Modes();
// The names of the calculation modes 0..18, 15 characters each.
inline constexpr std::array<std::string_view, 19> Calculation_Mode_Names = {
    "CM_GENERAL     ", "CM_NEUTRONS_N  ", "CM_NEUTRONS_NM ", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB ",
    "CM_XRAYS       ", "CM_XRAYS_MIC   ", "CM_XRAYS_RB    ", "CM_PROFILEMATCH", "CM_GENERAL     ",
    "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N  ", "PV_NEUTRONS_NM ", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB ",
    "PV_XRAYS       ", "PV_XRAYS_MIC   ", "PV_XRAYS_RB    ", "PV_PROFILEMATCH"};

}  // namespace tlvr::engine
