// Molecules held as rigid bodies and molecular crystals (free atoms plus
// molecules in a cell and space group): the records and the module's error
// state, the own frame of a molecule, its coordinate conversions (Cartesian,
// fractional, spherical, Z-matrix), atom lists and chemical formulae of
// molecules and crystals, their fixed-column listings, and the readers of the
// keyword-format molecule blocks and free-atom lines.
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
#include "tlvr_math_3d.h"

namespace tlvr::molecular_crystals {

using math_3d::Mat3;
using math_3d::Vec3;

// ---- Module state -----------------------------------------------------------
// One error state for every routine of the module: a failing routine sets the
// flag and the message (at most 150 characters). Only Init_Err_Molec and the
// routines documented as calling it clear it.
inline bool mol_error = false;
inline std::string mol_error_message;
// Where a molecule reader found its fault: the number (from 1) of the line of
// the file or of the array of lines, or 0 when the fault is not on a line
// (set by the readers, cleared by Init_Err_Molec).
inline long long mol_error_line = 0;
// The message of Parse_Molecule_File when no block follows: the normal end of
// a list of molecules read one after another.
inline constexpr std::string_view molecule_not_found_in_file = "Molecule not found in file! ";

// Clears the flag and blanks the message.
void Init_Err_Molec();

// Sets the flag and stores the message cut to 150 characters.
void set_mol_error(std::string_view text);

// ---- Records ----------------------------------------------------------------
// Texts are fixed-width fields held without their trailing blanks (blank is
// the empty text). Letters the module tests are upper case only: coord_type
// "C" Cartesian (angstrom), "F" fractional, "S" spherical (distance, theta,
// phi), "Z" Z-matrix (distance, bond angle, torsion angle), blank unset;
// rotation_kind "E" Euler angles, anything else polar angles (phi, theta,
// chi), stored by the readers as "P". Angles are in degrees.
inline constexpr std::size_t mol_name_width = 80;
inline constexpr std::size_t mol_atom_label_width = 20;
inline constexpr std::size_t mol_atom_species_width = 4;
inline constexpr std::size_t mol_thermal_kind_width = 3;

// One molecule. The whole-molecule part first; then seventeen per-atom
// arrays that are sized together (n_atoms elements each) or all empty.
// Element k (from 0) of an array belongs to the atom numbered k + 1; the
// numbers that files and connectivity hold count from 1. Copying the record
// copies everything: two copies share no storage.
struct Rigid_Molecule_Type {
  std::string mol_name;
  int n_atoms = 0;
  bool in_crystal = false;         // centre is fractional in a cell; angles orient the molecule there
  bool has_orient_matrix = false;  // orient_matrix belongs to the current angles
  bool has_connectivity = false;   // atom_conn holds a valid Z-matrix connectivity
  std::string rotation_kind;       // 1 character
  std::string coord_type;          // 1 character
  std::string thermal_kind;        // 3 characters: "T", "L", "S" in positions 1..3 when given
  Vec3<float> centre{};
  Vec3<float> centre_mult{};
  Vec3<int> centre_code{};
  Vec3<float> angles{};
  Vec3<float> angles_mult{};
  Vec3<int> angles_code{};
  std::array<float, 6> t_tensor{};  // T11, T22, T33, T12, T13, T23
  std::array<float, 6> t_tensor_mult{};
  std::array<int, 6> t_tensor_code{};
  std::array<float, 6> l_tensor{};  // L11, L22, L33, L12, L13, L23
  std::array<float, 6> l_tensor_mult{};
  std::array<int, 6> l_tensor_code{};
  Mat3<float> s_tensor{};           // s_tensor[i-1][j-1] = Sij
  Mat3<float> s_tensor_mult{};
  Mat3<int> s_tensor_code{};
  Mat3<float> orient_matrix{};      // [row-1][column-1]

  std::vector<std::string> atom_label;
  std::vector<std::string> atom_species;
  std::vector<int> atom_aux_a;
  std::vector<std::array<int, 2>> atom_aux_b;
  std::vector<Vec3<float>> atom_coord;
  std::vector<Vec3<float>> atom_coord_mult;
  std::vector<Vec3<int>> atom_coord_code;
  std::vector<float> atom_biso;
  std::vector<float> atom_biso_mult;
  std::vector<int> atom_biso_code;
  std::vector<float> atom_occ;
  std::vector<float> atom_occ_mult;
  std::vector<int> atom_occ_code;
  std::vector<int> atom_aux_c;
  std::vector<std::array<int, 10>> atom_aux_d;
  std::vector<std::array<int, 10>> atom_aux_e;
  std::vector<Vec3<int>> atom_conn;  // N1, N2, N3 (numbers from 1, 0 none)

  friend bool operator==(const Rigid_Molecule_Type&, const Rigid_Molecule_Type&) = default;
};

// A molecular crystal. free_atoms and molecules hold n_free_atoms and
// n_molecules records (empty when the count is 0).
struct Molecular_Structure_Type {
  int n_free_atoms = 0;
  int n_molecules = 0;
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type space_group;
  std::vector<atom_lists::Structure_Atom_Type> free_atoms;
  std::vector<Rigid_Molecule_Type> molecules;
};

// Empties the molecule; with n > 0 sizes all per-atom arrays for n atoms
// (blank texts, zero numbers). Absent, 0 or negative n leaves no atoms.
// Never touches the error state.
void Clear_Molecule(Rigid_Molecule_Type& molecule, std::optional<int> n = std::nullopt);

// Empties the crystal (zero cell, empty group), then sizes the molecules
// (each cleared without atoms) and the free atoms (each cleared by
// Clear_Structure_Atom) for counts above 0. Never touches the error state.
void Clear_Molecular_Structure(Molecular_Structure_Type& crystal, std::optional<int> n_free_atoms = std::nullopt,
                               std::optional<int> n_molecules = std::nullopt);

// ---- Orientation -------------------------------------------------------------

// Orientation matrix m[row-1][column-1] from three angles in degrees. Code
// "E" (upper case only): Euler angles (alpha, beta, gamma), giving
// Rz(alpha) Rx(-beta) Rz(gamma); any other code: polar angles (phi, theta,
// chi), giving Rz(phi) Ry(theta) Rz(chi). Single precision, no failure.
void Euler_Rotation_Matrix(std::string_view code, float angle1, float angle2, float angle3, Mat3<float>& m);

// Exchanges atoms i and j (numbers from 1, both within 1..n_atoms) in all
// seventeen per-atom arrays together, so that routines that renumber atoms
// never leave an array behind. The connectivity values are not renumbered.
void swap_molecule_atoms(Rigid_Molecule_Type& molecule, int i, int j);

// ---- The own frame of a molecule --------------------------------------------
// Bringing three reference atoms to the head of its atom list, orienting its
// Cartesian coordinates on them, and turning fractional coordinates into
// Cartesian ones in the molecule's frame.

// Shortest distance (angstrom) that still fixes a frame axis: the x-axis atom
// must lie farther than this from the origin atom, and the xy-plane atom
// farther than this from the line through the two.
inline constexpr float frame_min_distance = 1.0e-4f;

// Moves atoms origin_atom, xaxis_atom and xyplane_atom (numbers from 1;
// absent: 1, 2, 3) to places 1, 2 and 3; the other atoms keep their order
// behind them. All seventeen per-atom arrays move together; with
// has_connectivity set, every connectivity entry is renumbered to follow its
// atom. Clears the error state on entry. Fails when two of the numbers are
// equal, when a number that is not already at its place names no atom, or when
// a result record is given for a molecule without atoms. The result goes to
// *result when given (emptied on entry, left empty on failure), else back into
// the molecule; a failing call never changes the molecule.
void Fix_Reference(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                   std::optional<int> origin_atom = std::nullopt, std::optional<int> xaxis_atom = std::nullopt,
                   std::optional<int> xyplane_atom = std::nullopt);

// Reorders the atoms with Fix_Reference, then re-expresses the Cartesian
// coordinates in the frame of atoms 1, 2, 3: atom 1 at the origin, atom 2 on
// +x, atom 3 in the xy plane with y > 0, right-handed. Only the coordinates
// change (besides what Fix_Reference does). *axes_matrix, when given, receives
// the frame axes e1, e2, e3 as its columns: shifted old position = axes times
// new position. Fails (besides Fix_Reference's failures) for fewer than three
// atoms and for reference atoms that coincide or lie on one line. Output as
// for Fix_Reference; the error state is that of this call alone.
void Fix_Orient_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                          std::optional<int> origin_atom = std::nullopt, std::optional<int> xaxis_atom = std::nullopt,
                          std::optional<int> xyplane_atom = std::nullopt, Mat3<float>* axes_matrix = nullptr);

// Fractional ("F") to Cartesian ("C") coordinates with the cell's
// orthogonalisation matrix C. A molecule placed in a crystal keeps its place:
// each atom becomes R^t C (f - centre), R being orient_matrix, or, without
// one, the matrix of rotation_kind and angles, which the result then carries
// (has_orient_matrix set). A molecule not placed in a crystal becomes C f and
// is then oriented on its atoms 1, 2, 3 by Fix_Orient_Cartesian (which clears
// the error state). Follows the conversion frame: result emptied on entry,
// handed the converted copy, else the molecule is converted in place.
void Fractional_to_Cartesian(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// ---- Coordinate conversions -------------------------------------------------
// Every conversion follows one shape: a given result record is emptied on
// entry, before any test; on failure mol_error is set with the message and
// nothing else is written; on success the result record, when given,
// receives the converted molecule and the molecule is left as it was, and
// without one the molecule itself is replaced by its converted form. None of
// them clears the error state: a caller that wants the outcome of one call
// runs Init_Err_Molec first and tests mol_error afterwards.

// Z-matrix ("Z") to Cartesian ("C") coordinates in the molecule's own frame:
// atom 1 at the origin with connectivity (0,0,0), atom 2 on +x with (1,0,0),
// atom 3 in the xy plane with (1,2,0) when its N1 is 1 and (2,1,0) otherwise,
// every further atom from its three reference atoms. A positive torsion puts
// the atom on the side of (R2-R1) x (R3-R2). An atom from the fourth on with a
// reference number 0 (or outside 1..n_atoms) keeps its three Z-matrix values.
void Zmatrix_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// Cartesian ("C") to fractional ("F") coordinates of the cell, for a molecule
// placed in a crystal: each atom x becomes centre + Orth_Cr_cel (M x), M the
// stored orientation matrix when has_orient_matrix is set, else the matrix
// of rotation_kind and angles, which is then stored with the flag set.
void Cartesian_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// Cartesian ("C") to spherical ("S") coordinates: each atom becomes
// (r, theta, phi) of its own position vector, angles in degrees, phi 0 on the
// polar axis (within the tolerance of the 3-D numerics).
void Cartesian_to_Spherical(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// Spherical (r, theta, phi in degrees, about the molecule's own origin) to
// Cartesian coordinates: x = r sin(theta) cos(phi), y = r sin(theta) sin(phi),
// z = r cos(theta). Only the coordinates and the kind letter change.
void Spherical_to_Cartesian(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// The Z-matrix reference atoms (N1, N2, N3) of every atom of a Cartesian
// molecule, stored in atom_conn; neighbours are atoms dmin <= d <= dmax apart
// (defaults 0.6 and 3.0), two hydrogens never. When some atom has no neighbour
// before it, the atoms are first renumbered. Works in place; has_connectivity
// is left to the caller.
void Connectivity(Rigid_Molecule_Type& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

// Cartesian to Z-matrix coordinates (distance to N1, bond angle at N1 towards
// N2, torsion about N1-N2 towards N3). Finds the connectivity of the input
// itself first when it has none. A molecule placed in a crystal gets its
// orientation (and, with a cell, its centre) re-expressed for the Z-matrix's
// own frame; without a cell its atom 1 must sit at the origin.
void Cartesian_to_Zmatrix(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                          const crystal_metrics::Cell_Type* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);

// Spherical to Z-matrix coordinates, through Cartesian ones, all on a working
// copy: the input is never touched when a result record is given.
void Spherical_to_ZMatrix(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr,
                          const crystal_metrics::Cell_Type* cell = nullptr);

// ---- Conversions chained through Cartesian coordinates ----------------------
// Each runs its two single conversions in place on a working copy. After each
// step the error flag is read as it stands (a flag set before the call counts
// as a failure of the first step) and a failure replaces the step's message
// with the chained routine's own; nothing is then written. Zmatrix_to_Fractional
// alone runs both steps untested and always hands out what they left.

// "Z" -> "F" through Zmatrix_to_Cartesian and Cartesian_to_Fractional. A
// molecule not placed in a crystal ends in Cartesian form, with the error of
// Cartesian_to_Fractional set.
void Zmatrix_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                           Rigid_Molecule_Type* result = nullptr);

// "S" -> "F" through Spherical_to_Cartesian and Cartesian_to_Fractional.
void Spherical_to_Fractional(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// "Z" -> "S" through Zmatrix_to_Cartesian and Cartesian_to_Spherical.
void Zmatrix_to_Spherical(Rigid_Molecule_Type& molecule, Rigid_Molecule_Type* result = nullptr);

// "F" -> "S" through Fractional_to_Cartesian and Cartesian_to_Spherical. For a
// molecule not placed in a crystal the first step orients it on its atoms
// 1, 2, 3 and clears the error state; fewer than three atoms then fail there.
void Fractional_to_Spherical(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                             Rigid_Molecule_Type* result = nullptr);

// "F" -> "Z" through Fractional_to_Cartesian and Cartesian_to_Zmatrix (given
// the cell). Fewer than three atoms fail in the second step.
void Fractional_to_Zmatrix(Rigid_Molecule_Type& molecule, const crystal_metrics::Cell_Type& cell,
                           Rigid_Molecule_Type* result = nullptr);

// ---- One atom in Z-matrix coordinates ---------------------------------------
// zm = (d, theta, tau): distance from ref_dist, bond angle at ref_dist towards
// ref_angle, torsion about ref_dist-ref_angle towards ref_torsion (degrees).
// x = ref_dist + d (cos theta e1 + sin theta cos tau e2 + sin theta sin tau n)
// with e1 along ref_angle - ref_dist, n along e1 x (ref_torsion - ref_angle),
// e2 = n x e1. No checks: degenerate reference points give undefined values.

// Places the atom x from zm and its reference atoms.
void Zmatrix_Point_To_Cartesian(const Vec3<float>& zm, Vec3<float>& x, const Vec3<float>& ref_dist,
                                const Vec3<float>& ref_angle, const Vec3<float>& ref_torsion);

// Measures zm of the atom x; a torsion within 0.001 of -180 is given as 180.
void Cartesian_Point_To_Zmatrix(Vec3<float>& zm, const Vec3<float>& x, const Vec3<float>& ref_dist,
                                const Vec3<float>& ref_angle, const Vec3<float>& ref_torsion);

// ---- Atom lists -------------------------------------------------------------
// Molecules and molecular crystals as plain atom lists: the atoms of one
// molecule in a chosen coordinate kind, and the free atoms of a crystal
// followed by the atoms of its placed molecules in fractional coordinates.

// The atoms of `mol` as a new list (whatever `atom_list` held is released),
// their coordinates converted to the kind named by the first non-blank
// character of `target_kind` ("F" when absent). Only the upper-case letters
// "C", "F", "S", "Z" are recognised, for the target and for the molecule's
// coord_type: any other pair keeps the molecule's own coordinates, without
// error. The molecule is never changed: conversions work on a copy. Each atom
// takes label, species (as scatterer_symbol, and its chemical symbol), atomic
// number, coordinates, occupancy and B with their refinement values;
// multiplicity 1, active, zero sigmas, "none" and "isotr". A conversion to or
// from fractional coordinates without `cell` sets "You need the Cell_Type on
// this routine"; a failing conversion leaves its own message. On failure the
// list is empty. The error state is never cleared here: a caller that tests
// it clears it before the call.
void Molecule_Atoms_To_List(const Rigid_Molecule_Type& mol, atom_lists::Structure_Atom_List_Type& atom_list,
                            std::optional<std::string_view> target_kind = std::nullopt,
                            const crystal_metrics::Cell_Type* cell = nullptr);

// One list for the crystal: room for the free atoms and for the atoms of every
// molecule; the free atoms as they stand, then the atoms of each molecule
// placed in the crystal, in fractional coordinates. Entries reserved for
// molecules not placed stay cleared atoms. The first molecule whose conversion
// fails (or any placed molecule when the error state is already set on entry)
// ends the filling; the list keeps what was written before it.
void Molecular_Structure_To_List(const Molecular_Structure_Type& mol_crys,
                                 atom_lists::Structure_Atom_List_Type& atom_list);

// ---- Chemical formulae ------------------------------------------------------
// Formulae and formula weights of atom lists, molecular crystals and single
// molecules, counted with the library's element table.

// Each routine writes the formula of a set of atoms into `formula`, which
// keeps its size (its declared length): the element symbols in order of
// atomic number, each followed at once by its count, the count written also
// when it is 1 ("H2O1"), the rest blank; a text too long for the field is
// cut. A count above 99999 is written "*****". The weight, when asked for, is
// the sum of count times atomic weight. Symbols are matched to the element
// table in any letter case; an atom whose symbol is no element's is left out.
// With no atoms the formula is blank, the weight 0 and the table untouched;
// otherwise the table is built when needed and released before returning.
// No error is reported.

// Atoms 1..natoms of the list, by their chem_symbol.
void Atom_List_Formula(const atom_lists::Structure_Atom_List_Type& atom_list, std::string& formula,
                       float* weight = nullptr);

// The free atoms by their chem_symbol, then the atoms of every molecule
// (placed in the crystal or not) by the first two characters of their
// species, taken as they stand: "Fe3+" counts as iron, "O2-" as nothing. "No
// atoms" means neither free atoms nor molecules.
void Molecular_Crystal_Formula(const Molecular_Structure_Type& mol_crys, std::string& formula,
                               float* weight = nullptr);

// The atoms of the molecule by the chemical symbol of their species (a digit,
// "+", "-" or "." in second place is blanked): "O2-" counts as oxygen.
void Molecule_Formula(const Rigid_Molecule_Type& mol, std::string& formula, float* weight = nullptr);

// ---- Listings ---------------------------------------------------------------
// Fixed-column listings of free atoms, molecules and molecular crystals.

// Each printer writes to the text unit given (6, the standard output, when
// absent) and hands that unit on to the listings it calls. Counts beyond the
// records at hand list only the records that are there.

// The free-atom block: the count, the column titles and atoms 1..n.
void Print_Free_Atoms(std::span<const atom_lists::Structure_Atom_Type> atoms, int n,
                      std::optional<int> unit = std::nullopt);

// The cell, the short space-group report, the free atoms and every molecule.
void Print_Molecular_Structure(const Molecular_Structure_Type& crystal, std::optional<int> unit = std::nullopt);

// One molecule: description, placement and tensors (in a crystal), atoms,
// geometrical centre (Cartesian and fractional molecules) and orientation
// matrix.
void Print_Molecule(const Rigid_Molecule_Type& molecule, std::optional<int> unit = std::nullopt);

// ---- Readers ----------------------------------------------------------------
// The keyword-format molecule blocks ("MOLE"/"MOLEX") and the free-atom
// lines of a molecular crystal.

// A molecule block:
//   MOLE[X] N_Atoms Molecule_Name Coordinates_Type
//   cx cy cz  a1 a2 a3  Euler|Polar  TLS        (MOLEX only)
//   six refinement codes of centre and angles   (MOLEX only)
//   T line, T codes, L line, L codes, S line, S codes (each pair when announced)
//   Label Species c1 c2 c3 [N1 N2 N3 [Biso [Occ]]] [VARY]   (N_Atoms times)
//   three or five refinement codes              (after an atom marked VARY)
// Lines after the instruction whose first non-blank is "!" are skipped, and
// a "!" ends every line read. Both readers empty the molecule and clear the
// module's error state on entry; a fault of the input sets mol_error and the
// message and leaves in the molecule what was read before it.

// Reads the next molecule block from the text unit, leaving the unit after
// the block's last line (or after the failing line).
void Parse_Molecule_File(int unit, Rigid_Molecule_Type& molecule);

// Reads a molecule block from lines i_start..i_end (numbered from 1; lines
// beyond the array are never read). On return i_start is the number of the
// last line read (the block's last line on success, the failing line on a
// fault), or the first number beyond the bound when the lines ran out.
void Parse_Molecule_Lines(std::span<const std::string> lines, int& i_start, int i_end,
                          Rigid_Molecule_Type& molecule);

// Reads the free atoms from the text unit: a line beginning with "ATOM" and
// holding the count n, then n atom lines "Label Species x y z [Biso [Occ]]
// [VARY]", each marked one followed by three or five refinement codes. The
// atoms are written into atoms(1..n), whose other fields stay as the caller
// prepared them. n is the announced count once it is read; a count larger
// than the array fails before any atom line is read.
void Parse_Free_Atoms(int unit, std::span<atom_lists::Structure_Atom_Type> atoms, int& n);

}  // namespace tlvr::molecular_crystals
