// pelvan: the pair distribution function G(r) of a crystal described in a
// QZF file. The PDF module: the job record read from the input, the G(r)
// pattern record, the pair kinds of the asymmetric unit, the atoms of the
// super-cell and the lattice translations of the spherical shell, and the
// program flow that runs the stages in order.
//
// The stages pass no arguments to one another: they share the module records
// below, one instance each, set by the stage that owns it and kept until the
// program ends:
//   Pdf_Job_Settings   Read_Pdf_Input (the main flow sets the pairs-list name)
//   PDF_Pattern        Read_Pdf_Input (PDF_R) or the main flow's default grid
//   Pair_Kind_Table    Set_Radiation_Factors
//   Lattice_Shell      Set_Shell_Indices
// Console output goes to unit 6, answers come from unit 5 and the listing
// xx_pdf.out is unit out_unit, all through the Fortran-style runtime.
//
// A fatal condition writes its message, " => Press <enter> to finish ",
// reads one line (the end of the input ends the wait) and ends the run by
// throwing Run_Ended, which Pdf_Main turns into the exit status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_structure_files.h"

namespace pelvan {

using Cell_Type = tlvr::crystal_metrics::Cell_Type;
using Group_Symmetry_Type = tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using Structure_Atom_List_Type = tlvr::atom_lists::Structure_Atom_List_Type;
using File_Lines_Type = tlvr::structure_files::File_Lines_Type;
using Vec3f = tlvr::math_3d::Vec3<float>;
using Tensor6 = tlvr::crystal_metrics::Tensor6;

inline constexpr int console_unit = 6;
inline constexpr int keyboard_unit = 5;
// Width of the code, the file names and the other long texts of the job.
inline constexpr std::size_t text_width = 140;
// Places of the parsed formula.
inline constexpr int formula_capacity = 20;

// The end of a run that stopped on a fatal condition, after its message and
// the wait for Enter.
struct Run_Ended {
  int status = 1;
};

// ------------------------------------------------------------ the job record
// A keyword line as the refusals that follow the reading of all the lines
// name it: its keyword, its place (" in line 7 of abc.qzf") and its text.
struct Keyword_Line_Place {
  std::string keyword, place, written;
};

// Texts are held without their trailing blanks, cut to their widths.
struct Pdf_Job_Settings_Type {
  std::string title;                // TITLE
  std::string job_type;             // JOBTYPE, 8 characters as written
  int radiation = 0;                // 0 X-rays, 1 neutrons
  std::string formula;              // CHEM_FORM, else calculated from the atoms
  float mass_density = -1.0f;       // DNS, g/cm3; negative: not given
  float number_density = 0.0f;      // atoms per cubic angstrom
  float mean_scattering_length = 0.0f;
  std::int64_t pair_count = 0;      // n(n+1)/2 for the n atoms of `atoms`
  std::array<int, 3> cell_repeats{1, 1, 1};  // SUPCEL na nb nc
  bool write_cell_atoms = false;    // SUPCEL ... Y
  std::array<float, 2> r_range{0.0f, 0.0f};  // PDF_RANGE, PDF_R
  float q_max = 0.0f;               // QMAX, 1/angstrom
  bool apply_q_max = false;
  float delta1 = 0.0f, delta2 = 0.0f;  // DELTAS
  float r_cut = 0.0f;               // RCUT
  float s_ratio = 1.0f;             // SRATIO
  float q_broad = 0.0f;             // BROAD
  float q_damp = 0.0f;              // DAMP
  bool use_modification = false;    // MODIF
  std::array<float, 3> modification{0.95f, 10.0f, 0.0f};
  bool use_observed = false;        // PDFFILE or PDFGETFILE: an observed pattern is read
  bool pdfget_layout = true;        // PDFFILE, PDFGETFILE
  std::string observed_file;
  Keyword_Line_Place observed_line;  // the line that named observed_file
  bool write_pairs = false;         // PAIRFILE
  std::string pairs_file;
  bool debug = false;               // DEBUG: CPU times of the stages
  std::string debug_file;
  int debug_unit = 6;
  int out_unit = 1;                 // unit of the listing xx_pdf.out
  Cell_Type cell;                   // the super-cell once SUPCEL is read
  Group_Symmetry_Type space_group;
  Group_Symmetry_Type p1_group;     // "P 1", the group of the super-cell
  Structure_Atom_List_Type atoms;   // asymmetric unit: U values, occupancies as given
  Structure_Atom_List_Type cell_atoms;  // every atom of the super-cell
  File_Lines_Type input_lines;
};
inline Pdf_Job_Settings_Type Pdf_Job_Settings;

// ------------------------------------------------------- the G(r) pattern
// After Allocate_Pdf_Pattern the four arrays hold npts zeros each, numbered
// 1..npts; an array without elements is one not allocated.
struct PDF_Pattern_Type {
  int npts = 0;
  float xmin = 0.0f, xmax = 0.0f, step = 0.0f;
  float ymin = 0.0f, ymax = 0.0f;
  float scale = 1.0f;  // SCALE_FACTOR, applied to the calculated G
  float ysum = 0.0f;
  std::vector<float> x, yobs, ycalc, sigma;
};
inline PDF_Pattern_Type PDF_Pattern;

// ------------------------------------------------------------ the pair kinds
// Kinds are numbered from 1, row by row over the upper triangle of the atoms
// of the asymmetric unit: (1,1), (1,2), ..., (1,M), (2,2), ..., (M,M).
struct Pair_Kind_Table_Type {
  int n_atoms = 0;                  // M
  std::vector<int> kind_index;      // M x M, symmetric; kind_of(i, j)
  std::vector<std::string> labels;  // "Fe1-O1", cut to 20 characters
  std::vector<std::array<float, 2>> factors;  // (b_i, b_j)
  std::vector<float> amp;           // b_i b_j / <b>^2
  std::vector<Tensor6> tensor;      // R11 R22 R33 R12 R13 R23 of R = G A U A G

  int kind_of(int i, int j) const {
    return kind_index[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n_atoms) +
                      static_cast<std::size_t>(j - 1)];
  }
};
inline Pair_Kind_Table_Type Pair_Kind_Table;

// --------------------------------------------------------- the lattice shell
// Translations in whole cell edges, the origin first, by ascending length.
struct Lattice_Shell_Type {
  int n_cells = 0;
  std::vector<Vec3f> translations;
};
inline Lattice_Shell_Type Lattice_Shell;

// ------------------------------------------------------------ the pair histogram
// A 64-bit pair key packs four indices: the neighbour j in cell_atoms (bits 0
// to 9), the central atom i (10 to 19), the lattice translation t (20 to 39)
// and a fourth value (40 to 53): the kind in pair_keys, the multiplicity of a
// distance in the keys of a kind. An index beyond its field keeps its low bits.
using Pair_Key = std::int64_t;

// The distinct distances of one pair kind, ascending, each with the sum of
// the central multiplicities of its pairs, the key and the width of its first
// pair.
struct Pair_Kind_Distances {
  int num_distances = 0;
  int kind = 0;
  std::vector<int> mult;
  std::vector<Pair_Key> keys;
  std::vector<float> distance;  // angstrom, rounded to the histogram's unit
  std::vector<float> fwhm;
};

struct Pairs_PDF_Type {
  int num_kinds = 0;
  std::vector<Pair_Key> pair_keys;  // every pair, by ascending distance
  std::vector<Pair_Kind_Distances> kinds;  // kinds(k), numbered from 1
  // A stored index did not fit its field: the keys do not name their pairs.
  bool keys_truncated = false;
};
inline Pairs_PDF_Type Pairs_PDF;

// ============================================================== the routines

// The program: code, input check, listing, reading, pair kinds, grid, shell,
// CPU time and the wait for Enter. Returns the exit status: 0 after a whole
// run, non-zero after an abort or a fatal condition.
int Pdf_Main(const std::vector<std::string>& args);

// The code a command-line argument stands for: everything from the last point
// of its file part on is removed ("xx.qzf" and "xx" give "xx", "a.b.qzf"
// gives "a.b", "../run/xx" stays as it is).
std::string code_of_argument(std::string_view argument);

// Gives the pattern four zeroed arrays of n points (of its own npts when n
// is absent). A count of 0 or less writes "Attempt to allocate PDF_Pattern
// with 0-dimension " from column 5 on the console and leaves the arrays.
void Allocate_Pdf_Pattern(PDF_Pattern_Type& pattern, std::optional<int> n = std::nullopt);
// The r of the grid's points, x(i) = xmin + (i - 1) step in single
// precision, for every point the pattern holds: one rule for every grid.
void Set_Grid_Points(PDF_Pattern_Type& pattern);

// Factor and eight-character unit of a CPU time in seconds: seconds below
// 60 s, hours above 3600 s, minutes between (the time rounded to whole
// seconds first).
void Cpu_Time_Units(float seconds, float& factor, std::string& unit);

// Processor time of the process, in seconds.
float cpu_seconds();

// Reads the job from the code followed by ".qzf" (mode "QZF") or ".cif"
// (mode "CIF") into Pdf_Job_Settings and the grid of PDF_Pattern, writes the
// echo of the input to the listing, builds the super-cell atoms, checks the
// formula against the atoms and derives the mean scattering length and the
// number density. Ends the run (Run_Ended) on the fatal input errors.
void Read_Pdf_Input(std::string_view code, std::string_view mode);

// One keyword line of the input applied to the job, as Read_Pdf_Input
// applies each line of the file; lines that hold no keyword of pelvan are
// passed over.
void apply_keyword_line(std::string_view line, std::string_view place = {});

// The atoms of the super-cell from the asymmetric unit, its space group and
// the cell repetitions, cell by cell: each atom's orbit with its tensor
// rotated by the operator of each position, labels such as Fe1_003_000102.
// Labels longer than 8 characters, repetitions outside 1..99 and orbits of
// more than 999 positions end the run with a message naming the limit.
void Build_Super_Cell_Atoms();

// Numbers the pair kinds of the asymmetric-unit atoms and gives each its
// label, scattering factors, amplitude and displacement tensor (that of the
// two atoms as given; the pairs of G(r) take the neighbour's U as rotated
// into its copy).
void Set_Radiation_Factors();

// Scattering factor of a label or symbol: the atomic number for X-rays
// (radiation 0), the coherent neutron scattering length for neutrons (1), 0
// for a symbol the element table does not hold.
float Radiation_Factor(int radiation, std::string_view label);

// The chemical formula of the job's atoms for n formula units, such as
// "Sr1.000Ti1.000O3.000": each species (in order of first appearance) with
// the sum of its occupancies times n.
void Formula_From_Atom_List(int n, std::string& text);

// The lattice translations whose length lies in the spherical shell that
// holds every pair between rmin and r0, the origin first, by length.
void Set_Shell_Indices(const Cell_Type& cell, float rmin, float r0, Lattice_Shell_Type& shell);

// ---- G(r) ---------------------------------------------------------------------
// The distances between which the pairs of G(r) are searched: every pair
// whose peak (2.12 FWHM on each side) can reach the curve lies within them,
// whatever the widths its displacements, DELTAS, BROAD and SRATIO give. The
// curve is that of the grid of PDF_Pattern or, with the termination at
// Qmax, of the grid extended below it to r > 0 and 10 angstrom beyond it,
// which the termination of the whole curve reaches. Ends the run when BROAD
// widens the peaks as fast as the distances grow. The main flow sizes the
// lattice shell with it, once the pair kinds are set.
struct Pair_Search_Limits {
  float lo = 0.0f, hi = 0.0f;
};
Pair_Search_Limits Pair_Search_Range();

// G(r) of the job on the grid of PDF_Pattern: one normalised Gaussian of its
// own width per pair of a central atom and a cell atom shifted by a lattice
// translation, weighted by the kind's amplitude and the chemical occupancies
// of its two atoms, its width from the U of the central atom and of the cell
// atom (rotated into that copy), normalised per atom of the cell content and
// with the number density, scaled, damped and
// terminated at Qmax; the pair keys by distance and, when write_pairs is set,
// the histogram of each kind (distances in units of 1e-4 angstrom, of 1e-6
// in Compute_Pdf_Fine). Adds to ycalc, which holds zeros after allocation.
// Every pair whose peak reaches the curve takes part. The termination at
// Qmax is that of the whole curve: computed from r > 0 to 10 angstrom beyond
// the range, brought smoothly to zero over those 10 angstrom, taken as odd
// in r, cut at Qmax and cut back to the range.
// With a super-cell the central atoms are taken in its frame (coordinates
// divided by the repetitions, multiplicities multiplied by them). A pair
// whose width is zero or undefined adds no peak and is counted in a warning.
void Compute_Pdf();
void Compute_Pdf_Fine();

// Keys of the four index arrays, element by element (the last three at least
// as long as the first).
std::vector<Pair_Key> Pack_Pair_Keys(std::span<const int> j, std::span<const int> i, std::span<const int> t,
                                     std::span<const int> k);
// Fields 1 to 4 of a key, and of every key of a list (row n for key n).
std::array<int, 4> Unpack_Pair_Key(Pair_Key key);
std::vector<std::array<int, 4>> Unpack_Pair_Keys(std::span<const Pair_Key> keys);

// The normalised Gaussian of full width h at each offset:
// (0.93943727/h) exp(-2.7725887 d^2/h^2).
std::vector<float> Gaussian_Values(std::span<const float> offsets, float fwhm);

// G(r) again from the pairs of the last construction, with the positions,
// widths and weights as they are now: Recalculate_Pdf takes every stored pair
// key and rebuilds the keys and (with write_pairs) the histogram, with
// "oups in pair " and the kind's label for a kind whose total multiplicity
// changed; Update_Pdf takes one pair per distance of the histogram, weighted
// by the distance's multiplicity. Both replace ycalc. Keys whose indices did
// not fit their fields, or a histogram that is missing, are refused with a
// message and leave ycalc as it was.
void Recalculate_Pdf();
void Update_Pdf();

// ---- set-up steps on their own ---------------------------------------------------
// The atoms of one cell (labels such as Fe1_003, in cell fractions) tiled
// over the cell repetitions of the job into the list: labels Fe1_003_000102,
// coordinates in the super-cell, ic fastest, site multiplicity 1.
struct Cell_Atom_Entries {
  std::vector<std::string> labels, chem_symbols, scatterer_symbols, thermal_kinds;
  std::vector<float> occupancies;
  std::vector<Vec3f> coordinates;
  std::vector<Tensor6> u;
};
void Replicate_Cell_Atoms(const Cell_Atom_Entries& entries, int n, Structure_Atom_List_Type& list);

// The displacement tensor of every pair kind again from the present U values
// of the asymmetric-unit atoms; nothing else of the pair-kind table changes.
void Set_Pair_Tensors();

// ---- peaks and transforms ------------------------------------------------------------
// A table of reals: rows of columns (data(i)[0] is row i, column 1), or for
// peaks one column per kind (positions[k][i] is peak i of kind k).
using Data_Table = std::vector<std::vector<float>>;

// Adds to ycalc one Gaussian per peak of every kind: weight multiplicity
// times the kind's weight, evaluated within five FWHM of its centre. A width
// of 0 or less adds no peak; counts beyond a column are cut to it.
void Calculate_All_Gaussians(const Data_Table& positions, const Data_Table& widths,
                             std::span<const float> kind_weights, const std::vector<std::vector<int>>& multiplicities,
                             std::span<const int> counts);
// The values of Gaussian_Values into the caller's array.
void Gaussian_Profile(std::span<const float> offsets, float fwhm, std::vector<float>& values);

// G(r) = (2/pi) sum Q dQ y sin(Q r) M(Q, r) of the rows (Q, y) of a measured
// structure function, into yobs; M is the modification function of MODIF (1
// without it). Two forms, by vectors and by matrices, with the same result.
// Data of fewer than two rows or columns, or a modification width of 0, are
// refused with a message and leave yobs as it was.
void Fourier_Transform_Data(const Data_Table& data);
void Fourier_Transform_Data_Mat(const Data_Table& data);
// P(i, j) = u(i) v(j).
Data_Table Outer_Product(std::span<const float> u, std::span<const float> v);

// ---- observed PDF files -------------------------------------------------------------
// Read into PDF_Pattern: the marker layout (header lines, "##### start data",
// four "#" lines, then r, G, an ignored number and sigma per line), keeping
// from the last point at or below the lower limit to the first at or above
// the upper one; and the column layout ("!" or "#" comments, then r, G and
// optionally sigma, at least 30 lines after the first data line; two columns
// give sigma = sqrt(G - Gmin + 0.01 (Gmax - Gmin))). read tells whether a
// point was read; a file that cannot be opened ends the run with a message
// naming it. With `refusal` given, the file is read whole, as a file a user
// names: every line of the data holds exactly the numbers of a point (the
// marker layout's points are read to the end of the file), the points end
// only where nothing but blank lines and remarks follows, and a file that
// is not read gets in `refusal` why (the line and what it holds).
void Read_Marked_Pdf_File(std::string_view file_name, float lower, float upper, bool& read,
                          std::string* refusal = nullptr);
void Read_Column_Pdf_File(std::string_view file_name, bool& read, std::string* refusal = nullptr);

// A table of numbers (rows of columns) after a header of comment lines
// (first character "_", ";", "!", "#" or the extra one) and empty lines;
// comment and empty lines among the rows are passed over. Columns are
// separated by the delimiter (a blank when absent; runs of blanks count as
// one) and counted on the first row; shape receives the numbers of rows and
// columns. A field that is no number is left 0.
void Read_Observed_Pdf(std::string_view file_name, Data_Table& table, std::array<float, 2>& shape,
                       std::optional<std::string_view> delimiter = std::nullopt,
                       std::optional<std::string_view> comment = std::nullopt);

// ---- the output files ------------------------------------------------------------
// The pairs list (to pairs_file without a name), the profile file (".prf"
// appended to a name that does not hold it) and the x-y file (to
// observed_file without a name). A file that cannot be created ends the run
// with a message naming it.
void Write_Pairs_List(const Pairs_PDF_Type& pairs, std::optional<std::string_view> file_name = std::nullopt);
void Write_Pdf_Prf(std::string_view file_name);
void Write_Pdf_Xys(std::optional<std::string_view> file_name = std::nullopt);

// ---- the chemical formula ----------------------------------------------
// Parses a formula such as "Ca3(PO4)2" into entries of symbol and count, in
// text order (a symbol written twice gives two entries); the capacity is the
// smaller of the two spans. Blanks between symbols are skipped; a group that
// starts with a number multiplies the group before it and the rest of it is
// parsed as a group of its own ("(NH4)2SO4"). Returns false, with its message
// on the console and no entries, for more groups or entries than the capacity
// or a number that cannot be read.
bool Parse_Chemical_Formula(std::string_view formula, std::span<std::string> symbols, std::span<float> counts,
                            int* entries = nullptr, int* distinct = nullptr);

// Parses one group without parentheses ("PO4", "Fe2O3") into symbols and
// counts, consuming the text of the group; a number at the start of the group
// has no symbol and is passed over. Returns false when a count cannot be read.
bool Parse_Formula_Group(std::string& group, std::span<std::string> symbols, std::span<float> counts, int& entries);

// ---- the fatal ending -----------------------------------------------------
// The wait that ends every run: " => Press <enter> to finish " after an
// empty line, one line read.
void wait_for_enter();
// A fatal condition: an empty line and each message line from column 2, the
// wait for Enter, then Run_Ended.
[[noreturn]] void fatal_error(std::span<const std::string> lines);
[[noreturn]] void fatal_error(const std::string& line);

}  // namespace pelvan
