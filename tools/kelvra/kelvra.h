// kelvra: distances, angles, bond-length distribution, distortion of
// coordination polyhedra, bond-valence sums and bond-valence maps of a
// structure read from the code's QZF keyword file (or its CIF).
//
// The program works on its run state, one per run:
//   Run                   the code, the input kind and what the keyword scan
//                         of the QZF file set (Scan_Kelvra_Keywords)
// The console is unit 6 and the answer to the prompt comes from unit 5, all
// through the Fortran-style runtime; the listing, code + ".bvs", stays open
// on Listing_Unit for the whole run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_bond_valence.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_structure_files.h"

namespace kelvra {

// Width of the lines of the input file as the echo and the keyword scan take
// them, and of a stored BVPAR, BVELPAR or PXT_CMD line. The code is taken
// whole, however long.
inline constexpr std::size_t line_width = 256;
inline constexpr std::size_t command_width = 80;
inline constexpr std::size_t ion_width = 4;

inline constexpr int console_unit = 6;
inline constexpr int keyboard_unit = 5;

// The run state. The members below the code are those the keyword scan sets,
// with their values before the scan.
struct Kelvra_Run_Flags {
  std::string code;                  // stem of every file name, without trailing blanks
  bool code_given = false;           // the code came from the command line
  bool from_cif = false;             // the structure was read from code + ".cif"
  bool write_generated_cif = false;  // code + "_gen.cif" is written: a QZF input, or a scene
  bool bond_valence_possible = true; // false when an atom has no charge

  std::string keyword_error;  // the first keyword line that cannot be read, or empty
  std::vector<std::string> keyword_notes;  // values the scan changed, said in the listing
  std::string title;          // upper case, from the sixth character of the TITL line
  float dmax = 3.2f;          // distances, angstrom
  float dangle = 0.0f;        // angles about an atom, angstrom
  float tol = 30.0f;          // species tolerance, percent
  bool softbvs = false;
  bool distances = false;
  bool restraints = false;
  bool map_output = false;    // OUTMAP
  bool map_gorv = false;      // GORV on the OUTMAP line
  bool sum_map = false;       // MAP
  bool energy_map = false;    // BVEL
  bool distortion = false;    // VDIST
  std::vector<std::string> bvpar;    // upper case, at most 80 characters each
  std::vector<std::string> bvelpar;  // upper case, at most 80 characters each
  std::vector<std::string> pxt_cmd;  // case of the file, at most 80 characters each
  int na = 32, nb = 32, nc = 32;     // grid divisions of a map
  std::string Test_Ion;              // 4 characters, upper case ("LI+1"), blank-padded
  std::string test_ion_symbol;       // 2 characters, upper case ("LI", "O ")
  float test_ion_valence = 0.0f;     // 0 when the ion holds neither "+" nor "-"
  float drmax = 4.0f;                // map distance cutoff, angstrom
  float delta = 0.0f;                // valence units (sum map) or eV (energy map)

  double cpu_start = 0.0;            // processor time at the start, seconds

  bool input_chosen = false;    // code + ".qzf" or code + ".cif" is there and was read
  bool listing_opened = false;  // this run opened code + ".bvs"
  bool switches_known = false;  // the keywords are read (or the input is a CIF)
};

inline Kelvra_Run_Flags Run;
inline int Listing_Unit = 0;  // 0 when the listing is not open

// ---------------------------------------------------------------- keywords

// Sets the members of Run from the keyword lines of the QZF file, each line
// left-adjusted and matched on the first characters of its upper-case copy.
// A later MAP or BVEL line is the map of the run whole: its kind, grid, ion,
// cutoff and delta (0 when it gives none).
void Scan_Kelvra_Keywords(const tlvr::structure_files::File_Lines_Type& lines);

// A keyword line as the scan matches it: its keyword from column 1 (blanks
// and tabs before it passed over), the run of blanks, tabs and commas that
// ends the keyword written as one blank and every tab after it as a blank,
// padded to line_width.
// The front end matches its lines on the same text.
std::string Keyword_Line_At_Start(std::string_view written);

// A DMAX line and a TOL line as the file holds them, line `line_number`
// (from 1) of `file`, read as the run takes them: the distance limit and
// the angle limit (0 when the line gives the distance alone), the tolerance
// in % (30 for one below 0.001, with the note that says so). A line that
// does not read, or a distance limit not above 0, gives the error that
// names the file, the line and what it holds instead, and no values. The
// front end reads its lines through the same routines.
struct Dmax_Limits {
  float dmax = 0.0f;
  float dangle = 0.0f;
  std::string error;
};
Dmax_Limits Read_Dmax_Line(std::string_view line, int line_number, std::string_view file = "the input file");
struct Tolerance_Value {
  float tol = 30.0f;
  std::string note;
  std::string error;
};
Tolerance_Value Read_Tol_Line(std::string_view line, int line_number, std::string_view file = "the input file");

// Reads a map line (the upper-case key copy of a "MAP " or "BVEL" line:
// na nb nc, the test ion, drmax and, when given, delta) into the grid, the
// test ion and its symbol and valence, drmax and delta, and turns on the
// line's map switch. A line whose items do not read changes nothing and
// gives why ("'abc' is not a number"); empty when it was read.
std::string Read_Map_Line(std::string_view key);

// Writes "QZF_file.qzf" beside the CIF (in the directory of the code) from
// the structure read from code + ".cif", and says so on the console.
std::string generated_qzf_name(std::string_view code);
void Write_Qzf_From_Cif(const tlvr::crystal_metrics::Cell_Type& cell,
                        const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                        const tlvr::atom_lists::Structure_Atom_List_Type& atoms);

// ---------------------------------------------------------------- reports

// The distribution of contact lengths up to dmax for every ordered pair of
// chemical species, from the neighbour table of the distance search, on the
// unit.
void Bonds_Distribution(const tlvr::atom_lists::Structure_Atom_List_Type& atoms, float dmax, int unit);

// The polyhedron of counter-ions of every atom with at least three
// neighbours in the neighbour table, with its volume, centroid and measures
// of distortion, on the unit. Needs the species of the configuration.
void Polyhedra_Distortion(const tlvr::bond_valence::Bond_Valence_Config_Type& config,
                          const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                          const tlvr::crystal_metrics::Cell_Type& cell, int unit = console_unit);

// The scene file code + "_str.vesta" of a map run, from the title, the map
// switches and the first pxt_count PXT command lines of Run.
void Write_Kelvra_Vesta(int pxt_count);

// ---------------------------------------------------------------- program

// The whole run; args are the command-line arguments after the program name.
// Returns the exit status: 1 after every stop on an error (a missing input
// file, a structure the reader refuses, a cell that is no cell, a geometry,
// species, parameter, sum or map error), 0 after a normal end or a blank
// code at the prompt.
int Kelvra_Main(const std::vector<std::string>& args);

// The code an argument names: the text before its first ".qzf", then before
// its first ".cif".
std::string code_of_argument(std::string_view argument);

}  // namespace kelvra
