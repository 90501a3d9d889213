// The engine's control file (.pcr, or the .new file of an earlier run): its
// reader, which turns one control file into the engine's global data.
//
// Reading
//   The run driver opens the control file on unit 1 and calls
//   Read_Control_File once per run. The reader releases and re-creates the
//   dynamic arrays for the sizes of pradex.dim, resets the engine's data and
//   reads the records in their fixed order; on return the control file stays
//   open after the last line read.
//       Open_Run_File(1, 0, 0);
//       Read_Control_File(Symmetry_Constraints);
//       if (Error_Flag) ...                               // the pending error
//       if (string_utilities::findfmt_status != 0) ...    // the reader's error lines
//
// The reader's error state
//   The reader reports through the free-format reader's state: the code
//   findfmt_status (0 none, -1 end of file, -2 an unreadable title, 100 the
//   reader's own errors, other values findfmt's) and the lines of
//   findfmt_messages (five at most, the oldest dropped). A failure of the
//   resolution-file reader is the pending error (Error_Flag) instead. Every
//   record reader returns at once when either is set; what was read stays.
//
// The reader's steps
//   Each step below is a routine of its own that the reader calls at its
//   place in the sequence. The phase blocks, the atom lines and the phase
//   parameters each hold a test override (<routine>_Override, declared at
//   the end), through which the reader's tests read files without those
//   blocks or lines.
#pragma once

#include <array>
#include <filesystem>  // Reading_Folder
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_override.h"

namespace tlvr::engine {

// The structure of one phase of a control file as the engine reads it: its
// name, its cell (as its cell line of pattern 1 gives it), its group and
// its atoms (label, chemical symbol from the type, position with its site
// multiplicity, Biso, the occupancy as the file gives it, and the six
// betas of an anisotropic atom, U type "beta").
struct Control_File_Phase {
  std::string name;
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type group;
  atom_lists::Structure_Atom_List_Type atoms;
};
// Reads the control file `path` (extension .pcr) with the engine's reader,
// as a run reads it, into the engine's global data (the files it names are
// found beside it), and gives the structure of each of its phases. Empty on
// success, else the reason ("Error reading the control file x.pcr: " and
// the reader's lines, the pending error or the stop text); the phases are
// then none. For the programs that import a phase of a control file.
std::string Read_Control_File_Phases(const std::string& path, std::vector<Control_File_Phase>& phases);

// Reads the control file open on unit 1 into the engine's global data.
// `symmetry_constraints` makes the automatic constraints of the reading
// once the phase blocks are read, with the flags 0: the codewords'
// Symmetry_Constraints, which the caller passes because the codewords stand
// above the reader (an empty function makes none). `plot_request` is 1 for an interactive run of the
// windowed engine (the first pattern then redraws after every cycle unless
// some pattern already does), absent for the command-line and sequential
// runs.
using Reading_Constraints = std::function<void(int flags)>;
void Read_Control_File(const Reading_Constraints& symmetry_constraints,
                       std::optional<int> plot_request = std::nullopt);
// The values every reading starts from before the engine's reset
// (Reset_Engine_Data leaves them to the reader): Opt and Aut off, the
// single-pattern layout of one pattern, every slot refined with the weight 1
// for pattern 1 and 0 for the others, no Chi2 of an earlier run, no phase
// cell kept. The reader's first step; a program that starts a model of its
// own (an editor's New or import) starts from them too.
void Set_Starting_Values();

// The text a real value of the control file was read from, where the
// single-precision copy the engine holds rounds it (22586.901, held as
// 22586.900390625; -0.981525860367): found by the place in the engine's data
// the value was read into, and only while that place holds the copy read. A
// value the run did not change is written back with the text of its own
// field, so that the rewritten file keeps every digit it was given there; a
// value read exactly, a value read into a place of the reader's own before
// the engine's data take it, and every other field, have none. Filled line
// by line as the reader reads, emptied when a reading starts.
std::optional<std::string> Text_Read_For(const void* place, float value);

// What the last reading keeps for the writer of the file it read: the texts
// of Text_Read_For and the weights of Pattern_Weights_As_Given. A program
// that keeps its model through a reading that may fail (an editor opening
// another file) takes it with the engine's data and puts it back with them.
// A text of Text_Read_For: the field as written and the copy it was read
// as, by the place it was read into.
struct Value_Text {
  std::string text;
  float copy = 0.0f;
};
struct Reading_Memory {
  std::map<const void*, Value_Text> texts;
  std::vector<float> given_weights, normalised_weights;
};
Reading_Memory Take_Reading_Memory();
void Put_Reading_Memory(const Reading_Memory& memory);

// The working directory of the files the control file names (resolution,
// reflection and data files, looked for beside it as a run in its folder
// finds them): the folder given while the object lives, the directory
// before restored when the reading ends however it ends. An empty folder
// leaves the working directory as it is.
class Reading_Folder {
 public:
  explicit Reading_Folder(const std::filesystem::path& folder) {
    std::error_code ignored;
    before_ = std::filesystem::current_path(ignored);
    if (!folder.empty()) moved_ = (std::filesystem::current_path(folder, ignored), !ignored);
  }
  ~Reading_Folder() {
    std::error_code ignored;
    if (moved_) std::filesystem::current_path(before_, ignored);
  }
  Reading_Folder(const Reading_Folder&) = delete;
  Reading_Folder& operator=(const Reading_Folder&) = delete;

 private:
  std::filesystem::path before_;
  bool moved_ = false;
};

// The weights the W_PAT line gives, one per pattern, as the file gave them
// (the run refines with them brought to a sum of 1 over the refined
// patterns); while the patterns hold the weights their reading left, else
// the weights they hold. The writer of the control file writes these, so
// that the weight of an excluded pattern stays what was given.
std::vector<float> Pattern_Weights_As_Given();

// The range values of pattern 1 as the single-pattern layout's cycle line
// gives them: Thmin, Step, Thmax, PSD, Sent0.
using Range_Values = std::array<float, 5>;

// The block of pattern p in its resolution file (after its name has been
// checked), opened with its title unless the block of the pattern before
// left the same file open; a failure is the pending error.
void Read_Resolution_File(int pattern);
// A keyword line of a resolution file's keyword block as the engine reads
// it, shared by every program that opens these files: the line is
// left-adjusted; keywords are recognised at its start in upper case only, in
// the engine's order (a longer keyword before its prefix), and the values
// are the text from the keyword's column on. No keyword: an empty keyword.
struct Resolution_Keyword_Line {
  std::string_view keyword;
  std::string_view values;
};
Resolution_Keyword_Line Resolution_Keyword_Of_Line(std::string_view adjusted_line, bool time_of_flight);
// The job after a JOBT line whose values are given, from the job before it:
// in a constant-wavelength block NEUC 3, NEUT 1 (unless 3), XR... 0 (unless
// 2), CRX 2; in a time-of-flight block TOF... -1 (unless -3), TOFC -3; each
// word in upper case or all in lower case. Any other word keeps the job.
int Resolution_Job_Of_Values(std::string_view values, bool time_of_flight, int job);
// The wavelength lines of every pattern, each followed by its VARY and FIX
// lines (or the Laue block of a Laue pattern); with a resolution file its
// wavelengths, Cthm and polarisation take precedence.
void Read_Wavelength_Lines();
// The optional VARY and FIX lines of pattern p, each taken when its first
// word is the keyword, kept whole for the keyword tests of the pattern's
// later records; any other line is left to the next record.
void Read_Vary_Fix_Lines(int pattern);
// The reflection files, spectrum, absorption and detector lines of a Laue or
// single-crystal pattern p, with its VARY and FIX lines, into Laue_Patterns
// and the pattern's global slots. Refused with the reader's error: fewer
// than one reflection file, a negative spectrum model or one of more than
// 260 histogram points, a file that is missing. "abs_" in the VARY line
// frees at most the 12 terms of each variable.
void Read_Laue_Pattern_Lines(int pattern);
// The range of every pattern: the values of the cycle line (single-pattern
// layout) or one range line per powder pattern; a range the resolution file
// gave combines with it value by value (the larger).
void Read_Range_Lines(const Range_Values& cycle_line_range);
// The range defaults and, for powder patterns, the background points, the
// excluded regions and the "backgd" keywords (Cry = 0 only).
void Read_Background_Lines();
// The additional scattering factors of the patterns that have them.
void Read_Scattering_Factor_Lines();
// Writes the instrumental resolution of pattern p to the run's listing
// (.out); a time-of-flight pattern of kind 5 whose tables replace analytic
// coefficients has those set to 0.
void Echo_Resolution(int p);

// The instrument and background lines of every pattern, the phase blocks and
// the closing sections of limits, searches and restraints.
void Load_Powder_Pattern_Blocks();
// The line of the control file read last that gave the number of refined
// parameters (0 when none was read), and the number it gave.
int Refined_Parameter_Count_Line();
int Refined_Parameter_Count_Declared();
// The phase blocks, each with its name, commands, flag lines, space group,
// atoms, parameters and restraints. Tests that need no phase block set
// Read_Phase_Blocks_Override: its action then takes the place of the blocks.
void Read_Phase_Blocks();
// The first records of phase n: its name line, its optional commands block,
// then its flag lines and symmetry; `atoms` receives the phase's Nat.
void Read_Phase_Commands(int phase, int& atoms);
// The flag lines, bond-valence lines, space group and symmetry lines of phase
// n.
void Read_Phase_Flag_Lines(int phase);
// The space-group line of phase n: the cleaned symbol (from the phase's
// reflection files for |Jbt| = 3), the group built from a Hermann-Mauguin or
// Hall symbol (Isy = 0) or the user centring (anti)translations (Isy = 2);
// then its symmetry block.
void Read_Space_Group_Line(int phase);
// The symmetry block of phase n after its space-group line: the reduced list
// of operators with the factors that restore the group, the magnetic and
// displacement matrices, basis functions and time reversal, as Isy and Jbt
// ask. `max_matrices` is the largest number of matrices per operator (8).
void Read_Magnetic_Symmetry(int phase, const std::string& symbol, int max_matrices);
// Makes current (the library's Lat_Num, Lat_Tr, Lat_Symb, Lat_Type) the
// lattice whose points the structure factors of phase n count: for a phase
// whose group is built from its symbol (Isy 0), the group's own lattice (a
// rhombohedral group on rhombohedral axes is primitive, a group given by
// number or Hall symbol keeps its centring); for a phase whose operators the
// user lists, the lattice its symbol's letter declares, or the centring
// translations of its Shubnikov block (Isy 2). Every writer that counts or
// writes the centring of a phase takes it from here.
void Set_Phase_Lattice(int phase);
// Makes current the lattice of a built group: that of its letter (P when
// blank) when the letter's lattice holds the group's Num_Latt points, else
// the group's own translations (a Z lattice). A rhombohedral group on
// rhombohedral axes ("R -3 m :R", letter P) is primitive, whatever its
// symbol begins with. Clears the library's error state first.
void Set_Group_Lattice(const crystallographic_symmetry::Group_Symmetry_Type& group);
// The `atoms` atom lines of phase n.
void Read_Atom_Lines(int phase, int atoms);
// The profile, scale, cell and other parameter lines of phase n for every
// pattern.
void Read_Phase_Parameters(int phase);
// The axial-divergence ratios S_L and D_L (slots 41 and 42) of a phase in a
// pattern whose peak shape takes them (Npr 7 outside time of flight, Npr
// 12, a pattern whose Job is not -1): the source and detector half-heights
// over the diffractometer radius, from 0 to 1. The first one outside, as
// "S_L = -1 of phase 1 (name), pattern 1, outside 0..1...", or nothing. The
// reader refuses such a value; the writer of the updated control file does
// not put one into the control file.
std::optional<std::string> Asymmetry_Ratio_Out_Of_Range(int phase, int pattern);
// The cell of the phase in the pattern as its Laue class ties it
// (Phase_Pattern_Cell) when it is no cell: an edge not above 0 or of 10000
// angstrom or more, an angle not inside 0..180 degrees (an angle given as 0 is read as 90),
// a value that is no number, or angles that give no volume. The fault, as
// "The cell of phase 1 (name) in pattern 1: the cell value -5.431 of a is
// not a cell length (above 0 and below 10000 angstrom)", or nothing. The
// reader refuses such a cell, which no reflection list, metric or distance
// can start from (a negative edge sends the generation of reflections
// through an endless range of indices); the writer of the updated control
// file does not put one into the control file.
std::optional<std::string> Cell_Out_Of_Range(int phase, int pattern);
// The same for angles as the control file gives them (before the Laue class
// fixes them), with unit edges: angles without volume are refused even where
// the class would replace them.
std::optional<std::string> Given_Cell_Angles_Fault(int phase, int pattern, const std::array<float, 3>& given);
// What the reader says when the Laue class replaced the angles given (by
// more than 0.001 degree): " => The angles 95, 90 and 90 of phase 1 (name)
// in pattern 1 are not those of its Laue class: 90, 90 and 90 are taken";
// nothing when it kept them.
std::optional<std::string> Cell_Angles_Taken(int phase, int pattern, const std::array<float, 3>& given);
// The same for the edges (" => The edges 5.425, 5.425 and 5.435 of phase 1
// ... are not those of its Laue class: 5.425, 5.425 and 5.425 are taken"),
// when one was replaced by more than a millionth of its value.
std::optional<std::string> Cell_Edges_Taken(int phase, int pattern, const std::array<float, 3>& given);
// The half-width parameters of the phase in the pattern (U, V, W, X, Y,
// GauSiz and LorSiz) all zero, below 1e-6 together, in a pattern without a
// resolution file (Res 0), outside the scale-factor layout of integrated
// intensities: no peak would have a width. The fault, as "Phase 1 (name)
// has zero half-width parameters (U, V, W, X, Y) in pattern 2 and the
// pattern no resolution file (Res 0)", or nothing. The reader refuses such
// a block; the writer of the updated control file does not put one into
// the control file.
std::optional<std::string> Half_Widths_Missing(int phase, int pattern);
// A phase whose space group the reader would build from its symbol (Isy 0)
// while the symbol is blank, as "Phase 2 (name) has no space-group symbol"
// or "Phase 2 has no name and no space-group symbol", or nothing.
// The reader refuses such a line; the writer of the updated control file
// does not put one into the control file.
std::optional<std::string> Space_Group_Symbol_Missing(int phase);
// A count of patterns (NPATT) the reader refuses: "no pattern" when it is
// below 1, the count and the limit above Max_Patterns; or nothing.
std::optional<std::string> Pattern_Count_Out_Of_Range();
// The distance, angle and moment restraints of phase n.
void Read_Soft_Constraints(int phase);
// Ties the cell of phase n in pattern p by the phase's Laue class: the
// values of Current_Cell and the cell codewords (Profile_Code slots 6..11)
// that the class fixes are set, Current_Metric gets the cell's
// reciprocal-metric coefficients, and the first call for the phase after a
// reading keeps its cell in Phase_Cell. The caller sets Current_Cell from the
// cell line and stores the coefficients in the slots afterwards.
void Apply_Cell_Constraints(int phase, int pattern);
// The limits of selected parameters, the controls of the global searches and
// of single-crystal runs, and the general linear restraints.
void Read_Limits_And_Search_Records();
// The profile-intensity file (.spr) of pattern p, for a simulated annealing
// on integrated profile intensities: its name as the control file gives it,
// ".spr" appended when it holds no dot. Fills Spr_File_Data (and Num_Ref
// when it is 0) and gives 0; a file that cannot be opened or read gives 100
// with the reader's error lines naming the file (and the record), the table
// left as it was.
int Read_Spr_File(int pattern);
// The name of that file for pattern p, as the reader opens it and the end of
// a run writes it: Spr_File_Names(p) without trailing blanks, with ".spr"
// appended when the file-name part (after the last directory separator)
// holds no ".".
std::string Spr_File_Path(int pattern);

// True when the number that follows the first one or two letters of an atom
// label (6 characters) is 1: the second character is a digit 1..9 and the
// text from there on reads as 1, or, when it is not, the third character is
// such a digit and the text from there reads as 1. "C1", "Fe1" and "C01"
// give true, "C10", "C1a", "Cab1" and "Ca" false.
bool Label_Number_Is_One(std::string_view label);
// True when no character "1" to "9" occurs in the label (0 does not count):
// the atom of a rigid-body phase is a free atom.
bool Has_No_Digit(std::string_view label);

// The refinement flags of the amplitudes of a symmetry-mode phase as its
// amplitude line sets them: `na` amplitudes and the integers that follow
// the count on the line (the first 100 are taken). Gives the reason when
// the line names more amplitudes than it gives or one beyond the last.
std::optional<std::string> Amplitude_Flags_Of_Line(int na, const std::vector<int>& given,
                                                   std::array<int, Max_Amplitude_Flags>& flags);

// The test overrides of the phase blocks, of the atom lines of a phase
// (phase, atoms) and of its parameter lines (phase).
inline Test_Override<void()> Read_Phase_Blocks_Override = Program_Record(Read_Phase_Blocks_Override);
inline Test_Override<void(int, int)> Read_Atom_Lines_Override = Program_Record(Read_Atom_Lines_Override);
inline Test_Override<void(int)> Read_Phase_Parameters_Override = Program_Record(Read_Phase_Parameters_Override);

}  // namespace tlvr::engine
