// Structure files: text files held as lines, the phases of CIF and control
// files, the readers and writers of QZF, CIF, SHELX and control files (into
// and from a cell, a space group and an atom list, or a molecular crystal),
// and the module's error state shared by them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_molecular_crystals.h"

namespace tlvr::structure_files {

// ---------------------------------------------------------------------------
// Module error state: set by every reader and writer of the module that
// fails; the caller tests the flag after the call.
inline bool structure_error = false;
inline std::string structure_error_message;  // whole, however long

void init_err_structure_files();

// What the last structure read passed over without failing, or the last
// SHELX file written changed, one sentence each ("Atom Du1 (line 25) has no
// position: it is not read"). Every structure reader, and the SHELX
// writer, empties it when it starts; programs show it with their listing.
inline std::vector<std::string> structure_notes;
// The notes as one text, a line each (for one message box).
std::string structure_notes_text();

// ---------------------------------------------------------------------------
// A text file in memory: nlines lines, numbered 1..nlines, each whole (of
// any length), trailing blanks dropped. line[zero_based(i)] (or
// at1(line, i)) is line i.

struct File_Lines_Type {
  int nlines = 0;
  std::vector<std::string> line;
};

// Reads the whole file into the record, which is emptied first. An empty or
// missing file leaves it empty with "The file <name> contains nothing", one
// that is there but cannot be read (a directory, no read permission) with
// "The file <name> cannot be read: " and the reason (the flag is raised,
// never cleared here).
void file_to_lines(std::string_view filename, File_Lines_Type& lines);

// ---------------------------------------------------------------------------
// Phase listings. A phase occupies the lines range[0] (first) to range[1]
// (last) of its file, numbered from 1.
using Phase_Line_Range = std::array<int, 2>;

// The phases of a CIF (extension starting "cif", any case) or a control file
// ("pcr"): their count, names and line ranges. The capacity is the smaller
// of names.size() and ranges.size(); phases beyond it are not listed. On
// entry the error state is cleared, the count set to 0, every name blanked
// and every range set to 0.
//     std::array<std::string, 10> names;
//     std::array<Phase_Line_Range, 10> ranges;
//     int n = 0;
//     count_phases_in_file("quartz.cif", n, names, ranges);
//     if (structure_error) ... structure_error_message ...
void count_phases_in_file(std::string_view filename, int& nphases, std::span<std::string> names,
                          std::span<Phase_Line_Range> ranges);

// Data blocks "data_<name>" of a CIF (the header in any case): every block
// is a phase but for a global one (data_global..., global_) that holds no
// atom sites, so that blocks named data_global_00001 or data_global holding
// structures are phases. Each block ends on the line before the next one,
// the last on the last line of the file.
void count_phases_in_cif(std::string_view filename, int& nphases, std::span<std::string> names,
                         std::span<Phase_Line_Range> ranges);

// Phases of a control file: the count from its phase-number line, each phase
// named by the first line not starting with "!" after its "Data for PHASE"
// line, where its range starts. Each phase ends on the line before the next
// one's name line, the last on the last line of the file.
void count_phases_in_pcr(std::string_view filename, int& nphases, std::span<std::string> names,
                         std::span<Phase_Line_Range> ranges);

// ---------------------------------------------------------------------------
// Structure readers. Every reader works on lines held in memory, numbered
// from 1 (lines[0] is line 1); first and last bound a search, both inclusive.
// Axis-convention texts are passed to set_crystal_cell ("A" when absent).
using Structure_Lines = std::span<const std::string>;
using crystal_metrics::Cell_Type;
using crystallographic_symmetry::Group_Symmetry_Type;
using atom_lists::Structure_Atom_List_Type;
using atom_lists::Structure_Atom_Type;

// Width of the lines the CIF writer puts out.
inline constexpr std::size_t structure_line_width = 132;

// Capacities of the readers' tables.
inline constexpr int max_symmetry_texts = 192;
inline constexpr int max_formula_words = 15;

// ---- QZF job description ----------------------------------------------------
using Range_Pair = std::array<float, 2>;  // lower, upper

struct Job_Header_Type {
  std::string title;  // at most 120 characters
  int num_phases = 0;
  int num_patterns = 0;
  int num_commands = 0;
  std::vector<std::string> pattern_kind;  // 16 characters, upper case
  std::vector<std::string> phase_name;    // 128 characters
  std::vector<std::string> command_line;  // 128 characters; empty without CMDL lines
  std::vector<Range_Pair> stl_range, q_range, d_range, two_theta_range, energy_range, tof_range,
      wavelengths;
  std::vector<float> wavelength_ratio, dtt1, dtt2;
};

// Reads the job description of lines first..last (TITLE, NPATT, PHASE_,
// CMDL, PATT_ lines). Sets no error of this module; a pattern line the
// free-format reader rejects leaves findfmt_status non-zero and ends the
// reading, and then raises structure_error naming the line.
void qzf_read_job_header(Structure_Lines lines, int first, int last, Job_Header_Type& job);

// ---- QZF phase blocks --------------------------------------------------------
// Reads phase block `phase` (1 when absent) into cell, group and atoms (and
// job). A block runs from its "phase_" line to the next one; a file without
// such a line is one block, and a file may hold any number of them. An
// occupancy not given becomes the full site's factor m/M; one given is
// kept, however small, zero (a vacant site) included. The cell must have
// the symmetry of the group (see read_structure_cif). A block that fails
// leaves cell, group and atoms empty.
void read_structure_qzf(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt, Job_Header_Type* job = nullptr);
// The "cell" line of first..last: six values with their standard
// deviations. A length outside [0, 10000) angstrom (zero marks molecules
// placed in no crystal), an angle outside (0, 180) degrees or a deviation
// no real holds is an error naming the line.
void qzf_read_cell_sigmas(Structure_Lines lines, int first, int last, Cell_Type& cell,
                          std::optional<std::string_view> frame = std::nullopt);
// The group of the text of a "spgr" or "spaceg" line, a symbol or number
// read whole (a word after it is part of it, and a symbol with one refused):
// false, with the error naming the symbol and why it makes no group, when it
// makes none.
bool qzf_read_group_symbol(std::string_view text, Group_Symmetry_Type& group);
// One "Atom label symbol x y z [Biso [Occ [moment [charge]]]] [# info]" line.
// The label is read whole, however long. A label or symbol opening with a
// single or a double quote runs to the same quote followed by a blank or
// the end of the line, as CIF quotes values (so "Na 1" and 'O" 2' are one
// label each); the information text begins at the first "#" outside such
// a word. Every word after the symbol is a number: one that is not ("3..5",
// "1e", ".") or that no real holds is an error naming the field.
void qzf_read_atom_line(std::string_view line, Structure_Atom_Type& atom);
// The same, with the number of values the line gives after the symbol (4 or
// more: its Biso; 5 or more: its occupancy, which a reader of the file
// otherwise takes from the atom's site).
void qzf_read_atom_line(std::string_view line, Structure_Atom_Type& atom, int& values_given);
// The same, with how far each coordinate may lie from the value written, as
// its word says it (half a unit of its last digit, or its standard
// deviation when larger; 0 for a whole number written without decimals):
// the allowance a reader places the atom on a special position within.
void qzf_read_atom_line(std::string_view line, Structure_Atom_Type& atom, int& values_given,
                        std::array<double, 3>& allowance);
// One "U_IJ"/"B_IJ"/"BETA" line of six values into the atom; kind is "u_ij",
// "b_ij" or "beta".
void qzf_read_aniso_line(std::string_view line, Structure_Atom_Type& atom, std::string_view kind);
// The atom lines of first..last, each with its anisotropic line, stored from
// the first record of the caller's list on (at most its size); natoms
// becomes the number stored. No multiplicities and no conversions.
void qzf_read_atom_list(Structure_Lines lines, int first, int last, Structure_Atom_List_Type& atoms);

// Labels (12 characters), one integer and the coordinates of atom lines.
struct Atom_Coordinates_Type {
  int natoms = 0;
  std::vector<std::string> label;
  std::vector<int> code;
  std::vector<std::array<float, 3>> x;
};
// The atom lines of first..last into the caller's record (at most its size).
void qzf_read_atom_arrays(Structure_Lines lines, int first, int last, Atom_Coordinates_Type& coordinates);

// ---- QZF single items ----------------------------------------------------------
// A QZF keyword counts only as the first word of its line (a title holding
// the word "cell" is not the cell line).
void qzf_read_cell_line(std::string& line, Cell_Type& cell);
void qzf_read_cell(Structure_Lines lines, int first, int last, Cell_Type& cell);
void qzf_read_wave(Structure_Lines lines, int first, int last, float& lambda1, float& lambda2, float& ratio);
void qzf_read_rngsl(Structure_Lines lines, int first, int last, float& lower, float& upper);
void qzf_read_spacegroup(Structure_Lines lines, int first, int last, std::string& symbol,
                         bool subgroup = false);
void qzf_read_trans(Structure_Lines lines, int first, int last, std::array<std::array<float, 3>, 3>& matrix,
                    std::array<float, 3>& origin);

// ---- CIF syntax ----------------------------------------------------------------
// The reading of CIF syntax that the structure readers use. Lines
// first..last (numbered from 1) are cut into data names and values by the
// CIF 1.1 rules: blanks, tabs and line ends separate tokens; "#" before a
// token starts a comment to the end of the line; a value in single or double
// quotes ends at the same quote followed by a blank or the end of the line
// (so 'O'Neil' is O'Neil); a line beginning with ";" opens a text field,
// which the next line beginning with ";" closes, and everything between is
// its value, whatever it holds; "loop_" is followed by its names, then by
// their values row after row, over as many lines as they take.

// One value: its text without quotes (a text field's lines joined by "\n",
// without a blank first line), the line where it starts, and how it was
// written: 0 bare, '\'' or '"' quoted, ';' a text field; a quoted value
// that the line ends before its closing quote is not closed, and holds the
// rest of its line. Only a bare "?" (unknown) or "." (inapplicable) stands
// for no value.
struct Cif_Value {
  std::string text;
  int line = 0;
  char delimiter = 0;
  bool closed = true;
  bool is_placeholder() const { return delimiter == 0 && (text == "?" || text == "."); }
};

// A loop, or a single item as a loop of one name: the names as written, the
// line of each, and the values row after row. A loop whose values stop in
// the middle of a row keeps them; complete_rows() leaves that row out.
struct Cif_Table {
  std::vector<std::string> names;
  std::vector<int> name_lines;
  std::vector<Cif_Value> values;
  bool looped = false;
  std::size_t complete_rows() const { return names.empty() ? 0 : values.size() / names.size(); }
  // Column of the name (numbered from 1, case ignored); 0 when absent.
  int column(std::string_view name) const;
  // The value of row and column, both numbered from 1.
  const Cif_Value& value(std::size_t row, int column) const;
};

// The data of a range of lines: its tables in the order of the file, and
// the first fault of its syntax (a text field or quote left open, an item
// without its value, a value that belongs to no name), with its line; an
// empty fault when there is none. Data-block and save-frame headers are
// passed over: the caller chooses the range of a block.
struct Cif_Text {
  std::vector<Cif_Table> tables;
  std::string fault;
  int fault_line = 0;
  // The table holding the name (case ignored), nullptr when none does; the
  // column of the name in it.
  const Cif_Table* find(std::string_view name, int* column = nullptr) const;
};

void read_cif_text(Structure_Lines lines, int first, int last, Cif_Text& text);

// Lines (numbered from 1) whose first word, leading blanks allowed, begins
// with "data_" or is "global_" (in any case: DATA_x and Data_x open blocks)
// outside text fields: the headers of the data blocks, the global ones
// among them.
std::vector<int> cif_block_header_lines(Structure_Lines lines);
// A header of global data ("data_global..." or "global_", any case), which
// ends a block and opens none that is numbered.
bool cif_global_header(std::string_view line);

// ---- CIF items ---------------------------------------------------------------
// Each reader reads the data names and values of first..last (read_cif_text)
// and takes its item from them; first moves to the line of the item's name
// and stays when the item is absent. A value may be written bare, quoted or
// as a text field (whose lines become one line, joined by blanks). Item
// names are tried in the older "_symmetry_" form and in the "_space_group_"
// form. A numeric item whose value does not read as a number (not "?" or
// ".") raises the module's error, naming the item and its line.
void cif_read_cell(Structure_Lines lines, int& first, int last, std::array<float, 6>& values,
                   std::array<float, 6>* std_devs = nullptr);
void cif_read_chemical_name(Structure_Lines lines, int& first, int last, std::string& name);
// Element symbols and counts of "_chemical_formula_sum" (at most the
// capacity of symbols, and of counts when given).
void cif_read_formula(Structure_Lines lines, int& first, int last, int& n_types, std::span<std::string> symbols,
                      std::span<float> counts = {});
void cif_read_hall_symbol(Structure_Lines lines, int& first, int last, std::string& symbol);
void cif_read_hm_symbol(Structure_Lines lines, int& first, int last, std::string& symbol);
// Wavelength in angstrom, 0.71073 when absent; a standard deviation is read.
void cif_read_wavelength(Structure_Lines lines, int& first, int last, float& wavelength);
// Operators of the symmetry loop, quoted or not (at most ops.size()).
void cif_read_symmetry_ops(Structure_Lines lines, int& first, int last, int& n, std::span<std::string> ops);
void cif_read_title(Structure_Lines lines, int& first, int last, std::string& title);
// The name of a powder phase ("_pd_phase_name").
void cif_read_phase_name(Structure_Lines lines, int& first, int last, std::string& name);
void cif_read_z(Structure_Lines lines, int& first, int last, int& z);
// The atom-site loop (the loop of "_atom_site_fract_x") and the anisotropic
// loop of first..last. A charge written in the type symbol ("Cr3+", "O2-")
// becomes the atom's charge.
void cif_read_atoms(Structure_Lines lines, int& first, int last, int& n, Structure_Atom_List_Type& atoms);
// Data block `block` (1 when absent; data_global is not a block, as in the
// phase listing) into cell, group and atoms. The operators the block lists
// define the group, unless the group of its Hermann-Mauguin symbol, else of
// its Hall symbol (read as a Hall symbol), holds each of them; then, and
// when no operators are listed, the symbol's group is taken, else the
// group number's. Listed operators that build no group are an error,
// whatever else the block gives. A number no real holds (1e39), a cell
// value outside the cell a file may give (lengths in (0, 10000) angstrom,
// angles in (0, 180) degrees) and a negative occupancy are errors naming
// the item and its line; so are a cell length not given and a cell item
// given as unknown ("?", "."), and a cell value the group does not allow
// beyond the precision of the digits given (every rotation of the group
// leaves the metric unchanged: a = b = c and 90 degrees in F m -3 m, gamma
// 120 on hexagonal axes), naming the item, its line and the value the
// group needs; an angle not given takes the value the lattice fixes (120
// for the gamma of hexagonal axes), else 90 degrees. A
// rhombohedral symbol or number that leaves the axes open takes the
// rhombohedral axes in a cell with a = b = c and alpha = beta = gamma other
// than 90. An atom given B and no U has U = B / 8 pi^2; anisotropic loops
// of U_ij, B_ij or beta_ij are read (the tensor ends as betas). An atom
// whose position is not given ("?", ".") is passed over, with a note in
// structure_notes. The chemical occupancy (1 where none is given) and its
// standard deviation both become factors: times site over general
// multiplicity. The blocks are numbered as the phase listing numbers
// them, however many there are. A text field left open is an error naming
// its line. A block that fails leaves cell, group and atoms empty.
void read_structure_cif(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int> block = std::nullopt);

// ---- SHELX -----------------------------------------------------------------
// The structure of a whole instruction or result file, up to its HKLF or
// END line (what follows them is no instruction and no atom). No CELL line,
// a ZERR line of other than Z and six deviations,
// a cell outside (0, 10000) angstrom and (0, 180) degrees, that the
// metrics refuse or that the group of LATT and SYMM does not allow (beyond
// the precision of its digits), a damaged atom line, a number of any
// instruction that does not read ("3..5", "1e"), a value no real holds, an atom whose
// type number no SFAC line gives, or no atoms at all is an error naming the
// line; a file that fails leaves cell, group and atoms empty.
void read_structure_shx(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt);
// Atom lines of first..last (up to HKLF or END), decoded with the free
// variables and the scattering types. An atom line is one whose first word
// is not an instruction, outside FRAG..FEND fragments: label, type, x, y, z
// [occupancy [U [peak]]], or the six U values for U; "=" continues a line
// on the next. A type number beyond the types given (1 to 15 without any)
// is an error naming the line. Occupancies and U values coded with free
// variables (10m + p, m up to the number of free variables given) are
// decoded; the sof of a "PART n sof" line replaces the occupancy of the
// atoms after it up to the next PART line, as SHELXL takes it. An isotropic
// U of -0.5 to -5 rides on the atom before that is not a hydrogen. A value
// that does not read, a count of values that fits neither form, a
// continuation the file cuts, a PART line without its number or a line of
// numbers that goes on from no line ending with "=" is an error naming the
// line and the field. A tab separates words as a blank does.
void shx_read_atoms(Structure_Lines lines, int first, int last, int n_fvar, std::span<const float> fvar,
                    std::span<const std::string> types, const Cell_Type& cell, Structure_Atom_List_Type& atoms);
void shx_read_cell(Structure_Lines lines, int& first, int last, std::array<float, 6>& cell_par,
                   std::array<float, 6>* std_devs = nullptr, float* wavelength = nullptr, int* z = nullptr);
// The types of every SFAC line of first..last, numbered on from one line to
// the next (the short form names a type a word, the long form one type and
// its coefficients), at most types.size(); first moves to the last SFAC
// line. UNIT gives the counts.
void shx_read_sfac_unit(Structure_Lines lines, int& first, int last, int& n_types, std::span<std::string> types,
                        std::span<float> counts = {});
// The free variables of every FVAR line of first..last, in order (SHELXL
// writes seven to a line and repeats the line): n_fvar is their number (1
// with the value 1.0 when there is none), values holds as many as fit.
// first moves to the last FVAR line.
void shx_read_fvar(Structure_Lines lines, int& first, int last, int& n_fvar, std::span<float> values);
void shx_read_latt(Structure_Lines lines, int& first, int last, int& latt);
// The operator texts of the SYMM lines from first on, and with `op_lines`
// the line of each.
void shx_read_symm(Structure_Lines lines, int& first, int last, int& n, std::span<std::string> ops,
                   std::vector<int>* op_lines = nullptr);
void shx_read_titl(Structure_Lines lines, int& first, int last, std::string& title);

// ---- Control-file phase --------------------------------------------------------
// The cell, the group and the atoms of phase `phase` (1 when absent) of a
// control file, read light: the phases found by the file's layout (after
// a "Data for PHASE" comment, else before the flag line or the space-group
// line), Nat, Jbt and Isy from the flag line, the symbol from the
// space-group line, the atoms after it, the cell from the line under its
// "alpha ... gamma" comment. Atoms of other kinds than ordinary ones (Jbt
// other than 0, 2, 6) and a phase that lists its operators (Isy not 0) are
// refused saying so: the engine's control-file reader reads them, and a
// program that imports a control file's phase reads it there.
void read_structure_pcr(Structure_Lines lines, int nlines, Cell_Type& cell, Group_Symmetry_Type& group,
                        Structure_Atom_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt);

// ---- QZF writers ----------------------------------------------------------------
// Write to a unit the caller has opened (6 when none is given): the head
// (title, cell with standard deviations, group) and the atom table. The
// group is written by its symbol when the reader builds the same operators
// from it, else by its operators, one SYMM line each. An anisotropic atom
// is followed by its values ("Beta", "U_ij" or "B_ij") and a comment line
// with the same tensor in the other form. No two values run together and
// none is cut; a value without a standard deviation keeps the digits that
// give it back. A label (and a chemical symbol) is written whole, bare
// when it can be, else between single or double quotes as the atom reader
// takes it back (as CIF quotes values); one that no quote can hold is
// refused, the module's error naming it, and nothing is written.
void Write_QZF(int unit, const Cell_Type& cell, const Group_Symmetry_Type& group,
               const Structure_Atom_List_Type& atoms, std::optional<std::string_view> title = std::nullopt);
void write_qzf_atom_lines(const Structure_Atom_List_Type& atoms, std::optional<int> unit, const Cell_Type& cell);

// ---- SHELX instruction file ------------------------------------------------------
// A starting .ins file: mode 0 Patterson, 1 direct methods, 2 refinement
// (with the atoms). The cell is written with the digits that give it back.
// Every group is written (shx_symmetry_lines). SFAC and UNIT list the
// chemical symbols of the atoms in order of first appearance and their
// numbers in the cell; each atom line carries its type number, a label the
// format holds (shx_atom_labels; a REM line and structure_notes say which
// were changed), its coordinates, its occupancy fixed (10 + occupancy, with
// the digits that give it back) and its Uiso or its six Uij. An atom whose
// occupancy or displacements the format would read as codes (beyond -5 to
// 5, an isotropic U of -0.5 or below) is refused before the file is
// opened, the module's error naming it. The file is opened on a free unit
// and closed; a file that cannot be opened raises the module's error.
void write_shx_ins_file(std::string_view filename, int mode, std::string_view title, float wavelength, int z,
                        const Cell_Type& cell, const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms);
// The element an atom's chemical symbol names, as SFAC writes it ("FE"):
// the letters that open it when they name one ("Fe3+" is Fe), else its
// first letter when that does ("Ow" of a water oxygen is O); empty when
// neither does. The instruction file's atoms take their SFAC type by it.
std::string element_of(std::string_view chem_symbol);
// The LATT line and the SYMM lines of the group, from which the SHELX
// reader builds its operators back: LATT with the code of its centring (P
// 1, I 2, R 3, F 4, A 5, B 6, C 7), positive only when the inversion is at
// the origin; SYMM lines for the reduced operators but the identity, with
// the inverted ones when the inversion is off the origin; a centring no
// code names gives LATT -1 and every operator.
std::vector<std::string> shx_symmetry_lines(const Group_Symmetry_Type& group);
// The same as a signed LATT code and the operator texts of the SYMM lines
// (upper case), for writers of their own layout.
struct Shx_Symmetry {
  int latt = 1;
  std::vector<std::string> symm;
};
Shx_Symmetry shx_symmetry(const Group_Symmetry_Type& group);
// Labels an instruction file holds for the atoms, in order: one to four
// letters and digits opening with a letter, naming no instruction, no two
// alike when case is ignored. A label that is one keeps it; another is
// cleaned of other characters and cut, or, when that is not free, becomes
// its element and a number ("Mo (1)" gives Mo1; Te2_1_445 and Te2_1_455
// give Te21 and Te1). Each label changed adds a sentence to notes. Empty,
// with the module's error, when no label is left.
std::vector<std::string> shx_atom_labels(std::span<const Structure_Atom_Type> atoms, std::vector<std::string>* notes);
// The line of an atom (two for an anisotropic one, joined by "="): label,
// type number, x y z (a coordinate beyond -5 to 5 taken into the cell),
// the occupancy fixed and the Uiso or U11 U22 U33 U23 U13 U12, each with
// the digits that give it back; the coordinates with the decimals they
// were read with, five at least, and, with the group, as many as the
// readers' site rule needs to place the atom where it stands.
std::vector<std::string> shx_atom_lines(std::string_view label, int type, const Structure_Atom_Type& atom,
                                        const Cell_Type& cell, const Group_Symmetry_Type* group = nullptr);

// ---- Coordinates as the writers write them -------------------------------------
// The texts of the atom's three coordinates as a structure writer writes
// them: each with the decimals it was read with (x_decimals), at least
// `least`, with its standard deviation in parentheses when `with_sd`, and
// with the digits that give it back; then, with the group, as many more
// decimals as the readers' site rule needs to place the atom where it
// stands: on the site it is on, or off every special position. A coordinate no file gave stands where its value is, on a site
// only within the rounding of single precision.
std::array<std::string, 3> coordinate_texts(const Structure_Atom_Type& atom, const Group_Symmetry_Type* group,
                                            int least, bool with_sd);

// ---- CIF writer ------------------------------------------------------------------
// A CIF of the structure: kind 0 the single-crystal and kind 1 the powder
// publication form (each in its global block, the other items "?"), kind 2
// or more the structural data alone (kind 3 and above without the section
// heading). Every kind writes the block name, group symbols and every
// operator, the cell with standard deviations and volume, the atoms with
// Uiso or Ueq, occupancy (the chemical occupancy, site multiplicity over
// general multiplicity undone, with its standard deviation) and type
// symbol, and the anisotropic loop. Labels and type symbols are quoted as
// CIF requires (a blank, a leading quote, "_" or "#", a reserved word);
// rows run over lines rather than past the line width. A file that cannot
// be opened raises the module's error.
void write_cif_submission_form(std::string_view filename, int kind, std::string_view block_name,
                               const Cell_Type& cell, const Group_Symmetry_Type& group,
                               const Structure_Atom_List_Type& atoms);

// A skeleton powder-profile block "data_profile" with its block number (0:
// "?") and the header of the profile loop, on a free unit.
void write_powder_cif(std::string_view filename, int block);

// ---- Any structure file ------------------------------------------------------
// Reads the file (or the caller's lines when lines->nlines is not 0; an
// empty record receives the file's lines) and hands it to the reader of the
// mode: "cif", "pcr", "shx", anything else QZF. The cell is built afresh.
// Lines are read whole, of any length. A reader's error names the file.
void read_structure_file(std::string_view filename, Cell_Type& cell, Group_Symmetry_Type& group,
                         Structure_Atom_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt,
                         std::optional<int> phase = std::nullopt, Job_Header_Type* job = nullptr,
                         File_Lines_Type* lines = nullptr, std::optional<std::string_view> frame = std::nullopt);

// ---- Molecular crystals ----------------------------------------------------------
// QZF molecule blocks read into and written from a molecular crystal (free
// atoms plus rigid molecules), and the reading of any structure file into one.
using molecular_crystals::Molecular_Structure_Type;
using molecular_crystals::Rigid_Molecule_Type;

// The molecule blocks ("MOLE"/"MOLEX" instructions) of QZF phase block
// `phase` (1 when absent) become the crystal's molecules; a block without
// molecule lines leaves the crystal as it is. An "XYZ_FRAME p1 p2 p3" line
// after a molecule's lines (and before the next "MOLE" line) orients the
// molecule by the local frame of the three fractional points, centred on
// p3, in the crystal's cell. A block the molecule reader rejects stops the
// reading with its message; the molecules read before it stay.
void qzf_read_molecules(Structure_Lines lines, int nlines, Molecular_Structure_Type& crystal,
                        std::optional<int> phase = std::nullopt);

// As read_structure_file, into a molecular crystal: the cell, the group and
// the free atoms of the file, and for QZF files the molecule blocks. After a
// successful read in a cell with positive lengths every molecule is marked
// as placed in the crystal.
void read_structure_file_mol(std::string_view filename, Molecular_Structure_Type& crystal,
                             std::optional<std::string_view> mode = std::nullopt,
                             std::optional<int> phase = std::nullopt, Job_Header_Type* job = nullptr,
                             File_Lines_Type* lines = nullptr, std::optional<std::string_view> frame = std::nullopt);

// The writers write to a unit the caller has opened (6 when none is given).

// The whole QZF file of the crystal: the head from its own cell and group,
// then its free atoms and molecule blocks.
void write_qzf_mol_crystal(int unit, const Molecular_Structure_Type& crystal,
                           std::optional<std::string_view> title = std::nullopt);
// The free-atom table (nothing when there are no free atoms), then one
// "MOLEX" block per molecule: placement, refinement codes and atoms.
void write_qzf_mol_blocks(const Molecular_Structure_Type& crystal, std::optional<int> unit = std::nullopt);
// The free-atom table alone ("!  No atoms ..." when there are none).
void write_qzf_atom_arrays(const Molecular_Structure_Type& crystal, std::optional<int> unit = std::nullopt);

// The charge of an ion symbol as the atom lines read it: the sign with the
// digit next to it, before or after, or 1 when no digit is written (Fe3+,
// Fe+3, O2- and O-2 give 3, 3, -2 and -2; Na+ and LI+ give 1); 0 without a
// sign.
float ion_charge_of_symbol(std::string_view symbol);

}  // namespace tlvr::structure_files
