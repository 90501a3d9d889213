// Listings of free atoms, molecules and molecular crystals in fixed columns.
#include "tlvr_molecular_crystals.h"

#include <algorithm>  // min
#include <array>
#include <cmath>      // abs
#include <string>
#include <string_view>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // to_rad

namespace tlvr::molecular_crystals {

namespace {

using fortran_io::write_formatted;
using text::blank_padded_equal;
using text::pad_to;
using text::trimmed;

// Padded to the same width as the titles of the centre, angle, T-tensor and L-tensor lines, so
// that each refinement code stands under the value it belongs to. A change to one of those titles
// has to keep this width.
constexpr std::string_view codes_title = "                         Refinement codes: ";

// Number of records that can be listed when the count says n.
std::size_t listed(int n, std::size_t available) {
  // The test for n < 1 has to come before the cast: a negative count turned into std::size_t would
  // be huge, and min would then pick every record. With 3 records, n = 5 gives 3 and n = -1 gives
  // 0.
  return n < 1 ? 0 : std::min(static_cast<std::size_t>(n), available);
}

// The text is passed as data to an (A) edit descriptor, so parentheses, commas or quotes in it are
// not read as part of a format.
void write_text(int unit, std::string_view text) { write_formatted(unit, "(A)", text); }

// A line of atom values: each number in its field, or whole after a blank
// when it does not fit there or would run into the field before it (a B of
// 123456.7 after the connectivity), never as stars.
using fortran_io::write_readable;

// The coordinate letter of a molecule, either case, as an upper-case letter
// ('?' for any other).
char coordinate_letter(std::string_view coord_type) {
  // Only the first character decides. An empty text is read as a blank and ends as '?', which
  // still gives a full listing under neutral titles.
  const char c = coord_type.empty() ? ' ' : coord_type[0];
  switch (c) {
    case 'C': case 'c': return 'C';
    case 'F': case 'f': return 'F';
    case 'S': case 's': return 'S';
    case 'Z': case 'z': return 'Z';
    default: return '?';
  }
}

std::string_view description_line(char letter) {
  switch (letter) {
    case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z': return "            Type of Molecular description: Z-MATRIX";
    default: return "            Type of Molecular description: UNKNOWN ";
  }
}

// Column titles of the atom lines; the last two columns only in a crystal.
std::string atom_titles(char letter, bool in_crystal) {
  std::string_view head;
  switch (letter) {
    case 'C': head = "Atom    Type        XC          YC          ZC    N1  N2  N3 "; break;
    case 'F': head = "Atom    Type        X           Y           Z     N1  N2  N3 "; break;
    case 'S': head = "Atom    Type    distance      Theta       Phi     N1  N2  N3 "; break;
    case 'Z': head = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "; break;
    default: head = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "; break;
  }
  std::string titles(head);
  // These two titles belong to the biso and occupancy fields that Print_Molecule writes under the
  // same in_crystal test; the two places must change together.
  if (in_crystal) titles += "     Biso        Occ ";
  return titles;
}

// A place beyond the end of the text reads as a blank, so a short or empty thermal_kind simply
// matches no tensor letter.
char position(std::string_view text, std::size_t k) { return k < text.size() ? text[k] : ' '; }

// The placement block of a molecule in a crystal.
void write_placement(const Rigid_Molecule_Type& m, int unit) {
  write_readable(unit, "(A,3F11.5)", "         Fractional coordinates of centre: ", m.centre);
  write_readable(unit, "(A,3F11.5)", codes_title, m.centre_mult);
  // Only an exact "E" is titled as Euler angles; every other rotation_kind, a blank one included,
  // gets the polar title.
  const std::string_view orientation = m.rotation_kind == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                                              : "   Orientation POLAR angles (PHI,THE,CHI): ";
  // The stored angles are in degrees; the radians exist for this line only and are formed in
  // double before they are rounded to five decimals. An angle of 180 is followed by 3.14159.
  std::array<double, 3> radians{};
  for (std::size_t k = 0; k < 3; ++k) radians[k] = static_cast<double>(m.angles[k]) * math_general::to_rad;
  write_formatted(unit, "(A,3F11.5,A,3F9.5,A)", orientation, m.angles, " (radians:", radians, ")");
  write_readable(unit, "(A,3F11.5)", codes_title, m.angles_mult);
  // Each tensor letter counts only at its own place: T first, L second, S third. "TLS" lists all
  // three tensors and "T S" lists T and S, but "LS" lists none, since L stands in the first place
  // and S in the second.
  if (position(m.thermal_kind, 0) == 'T') {
    write_readable(unit, "(A,6F11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.t_tensor);
    write_readable(unit, "(A,6F11.5)", codes_title, m.t_tensor_mult);
  }
  if (position(m.thermal_kind, 1) == 'L') {
    write_readable(unit, "(A,6F11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.l_tensor);
    write_readable(unit, "(A,6F11.5)", codes_title, m.l_tensor_mult);
  }
  if (position(m.thermal_kind, 2) == 'S') {
    constexpr std::string_view row_titles[3] = {"       S-tensor             (S11,S12,S13): ",
                                                "     + Refinement codes     (S21,S22,S23): ",
                                                "                            (S31,S32,S33): "};
    // Values and codes share a line here, unlike the other tensors: three elements of row r, five
    // blanks, then their three codes.
    for (std::size_t r = 0; r < 3; ++r)
      write_readable(unit, "(A,3F11.5,5X,3F11.5)", row_titles[r], m.s_tensor[r], m.s_tensor_mult[r]);
  }
}

}  // namespace

// The count line shows n as given, while the table stops at the records that atoms really holds.
// Without a unit the listing goes to standard output.
void Print_Free_Atoms(std::span<const atom_lists::Structure_Atom_Type> atoms, int n, std::optional<int> unit) {
  const int u = unit.value_or(fortran_io::stdout_unit);
  write_text(u, " ");
  write_formatted(u, "(A,I4)", " => Number of Free Atoms: ", n);
  write_text(u, " ");
  write_formatted(u, "(T5,A)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  write_formatted(u, "(T5,A)", std::string(68, '='));
  // The chemical symbol and the coordinates overwrite the label's tail.
  for (std::size_t i = 0; i < listed(n, atoms.size()); ++i) {
    const auto& a = atoms[i];
    // The label fills columns 5 to 24, then T16 steps back to put the symbol in columns 16 and 17,
    // and T21 starts the numbers at column 21. The order matters: a label written last would blank
    // out the symbol. The five F11.4 fields take the three coordinates, the occupancy and the B
    // value.
    write_readable(u, "(T5,A,T16,A,T21,5F11.4)", pad_to(a.label, 20), pad_to(a.chem_symbol, 2), a.x, a.occ,
                   a.biso);
  }
}

void Print_Molecular_Structure(const Molecular_Structure_Type& crystal, std::optional<int> unit) {
  const int u = unit.value_or(fortran_io::stdout_unit);
  write_formatted(u, "(/,/,A)", "      Molecular Crystal Information  ");
  write_text(u, "      ----------------------------- ");
  write_text(u, " ");
  crystal_metrics::write_crystal_cell(crystal.cell, u);
  write_text(u, " ");
  write_text(u, " ");
  crystallographic_symmetry::write_spacegroup(crystal.space_group, u);
  write_text(u, " ");
  // Tested here because Print_Free_Atoms writes its heading and a count even for zero atoms.
  if (crystal.n_free_atoms > 0) {
    write_text(u, " ");
    // The resolved unit u is handed on, as to the other writers, so that the whole listing ends up
    // in one place.
    Print_Free_Atoms(crystal.free_atoms, crystal.n_free_atoms, u);
    write_text(u, " ");
  }
  for (std::size_t i = 0; i < listed(crystal.n_molecules, crystal.molecules.size()); ++i) {
    write_text(u, " ");
    Print_Molecule(crystal.molecules[i], u);
    write_text(u, " ");
  }
}

void Print_Molecule(const Rigid_Molecule_Type& m, std::optional<int> unit) {
  const int u = unit.value_or(fortran_io::stdout_unit);
  const std::string name(trimmed(m.mol_name));
  // This letter steers the description line, the column titles and whether a geometrical centre is
  // written at all.
  const char letter = coordinate_letter(m.coord_type);

  write_formatted(u, "(/,/,A,A)", " =>  MOLECULE of name :  ", name);
  write_text(u, description_line(letter));
  write_formatted(u, "(A,I3)", "                          Number of atoms: ", m.n_atoms);
  if (m.in_crystal) write_placement(m, u);
  write_formatted(u, "(T29,A)", atom_titles(letter, m.in_crystal));

  // Atoms that stand for no scatterer stay out of the geometrical centre:
  // "ZE" in a crystal, "DU" outside one.
  const std::string_view left_out = m.in_crystal ? "ZE" : "DU";
  Vec3<float> sum{};
  // The loop reads nine per-atom arrays with one index, so the shortest of them sets the limit. If
  // n_atoms is 10 but one array holds 8 entries, 8 atoms are listed.
  const std::size_t available =
      std::min({m.atom_label.size(), m.atom_species.size(), m.atom_coord.size(), m.atom_conn.size(),
                m.atom_biso.size(), m.atom_occ.size(), m.atom_coord_mult.size(), m.atom_biso_mult.size(),
                m.atom_occ_mult.size()});
  for (std::size_t i = 0; i < listed(m.n_atoms, available); ++i) {
    const std::string label = pad_to(m.atom_label[i], mol_atom_label_width);
    const std::string species = pad_to(m.atom_species[i], mol_atom_species_width);
    if (m.in_crystal) {
      write_readable(u, "(T29,A,2X,A,3F12.5,3I4,2F12.5)", label, species, m.atom_coord[i], m.atom_conn[i],
                     m.atom_biso[i], m.atom_occ[i]);
      const auto& c = m.atom_coord_mult[i];
      // The second line appears only if at least one of the five codes differs from zero by more
      // than 1.0e-5; the absolute value lets negative codes count too.
      const bool coded = std::abs(c[0]) > 1.0e-5f || std::abs(c[1]) > 1.0e-5f || std::abs(c[2]) > 1.0e-5f ||
                         std::abs(m.atom_biso_mult[i]) > 1.0e-5f || std::abs(m.atom_occ_mult[i]) > 1.0e-5f;
      // The 12X skips the width of the three I4 connectivity numbers above, which keeps the last
      // two codes under the B value and the occupancy.
      if (coded)
        write_readable(u, "(T41,3F12.5,12X,2F12.5)", c, m.atom_biso_mult[i], m.atom_occ_mult[i]);
    } else {
      write_readable(u, "(T29,A,2X,A,3F12.5,3I4)", label, species, m.atom_coord[i], m.atom_conn[i]);
    }
    if (!blank_padded_equal(m.atom_species[i], left_out))
      for (std::size_t k = 0; k < 3; ++k) sum[k] += m.atom_coord[i][k];
  }

  // Spherical and Z-matrix triples mix lengths with angles, so their sums describe no point in
  // space; an unknown kind is left out as well.
  if (letter == 'C' || letter == 'F') {
    // Without atoms the sums stay zero and are written as they are.
    Vec3<float> centre = sum;
    if (m.n_atoms > 0)
      for (auto& x : centre) x /= static_cast<float>(m.n_atoms);
    write_readable(u, "(/,/,A,A,A,3F10.5)", "  => Geometrical centre of molecule ( ", name, " ):", centre);
  }
  write_formatted(u, "(/,A,A,A)", "  => Euler Matrix of molecule ( ", name, " ):");
  // The rows are written as stored, for a molecule in a crystal or not; nothing here derives the
  // matrix from the angles listed above.
  for (const auto& row : m.orient_matrix) write_readable(u, "(T29,3F10.5)", row);
}

}  // namespace tlvr::molecular_crystals
