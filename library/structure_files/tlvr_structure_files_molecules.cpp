// QZF files of molecular crystals: the molecule blocks of a phase read into
// a molecular crystal, and the free-atom table and "MOLEX" blocks written
// from one.
#include <algorithm>  // min
#include <array>
#include <span>
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_molecular_crystals.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace fio = tlvr::fortran_io;
namespace mc = tlvr::molecular_crystals;
using text::cut_to;
using text::pad_to;
using text::trimmed;
using math_3d::Vec3;
using string_utilities::starts_with_nocase;

namespace {

// The free atoms the crystal holds (its count, within its array).
std::span<const Structure_Atom_Type> free_atoms_of(const Molecular_Structure_Type& crystal) {
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(crystal.n_free_atoms, 0)), crystal.free_atoms.size());
  return std::span(crystal.free_atoms).first(n);
}

// The atoms of a molecule that can be written: its count, within every
// per-atom array a block line uses.
std::size_t atoms_to_write(const Rigid_Molecule_Type& m) {
  std::size_t n = static_cast<std::size_t>(std::max(m.n_atoms, 0));
  for (std::size_t size : {m.atom_label.size(), m.atom_species.size(), m.atom_coord.size(), m.atom_conn.size(),
                           m.atom_biso.size(), m.atom_occ.size()})
    n = std::min(n, size);
  return n;
}

// The molecule name as one word of the instruction line: quoted when it
// holds blanks, so that it is read back whole.
std::string name_word(std::string_view name) {
  const std::string t(trimmed(name));
  return t.find(' ') == std::string::npos ? t : "\"" + t + "\"";
}

// The thermal type as the placement line's last word: its three positions,
// an unset one written "-" so that the word is never missing and announces
// only the tensors the record has.
std::string thermal_word(std::string_view kind) {
  std::string w = string_utilities::u_case(pad_to(kind, mc::mol_thermal_kind_width));
  for (char& c : w)
    if (c == ' ') c = '-';
  return w;
}

std::string atom_heading(std::string_view coord_type) {
  switch (coord_type.empty() ? ' ' : coord_type[0]) {
    case 'C':
    case 'c':
      return "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
    case 'f':
      return "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
    case 's':
      return "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
    case 'z':
      return "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default:
      return "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  }
}

void write_molecule_block(int unit, const Rigid_Molecule_Type& m) {
  const std::size_t n = atoms_to_write(m);
  const std::string given_letter = cut_to(m.rotation_kind, 1);
  const std::string angle_letter = given_letter.empty() ? std::string("P") : given_letter;
  const std::string thermal = thermal_word(m.thermal_kind);
  fio::write_formatted(unit, "(/,a,2x,i3,2x,a,2x,a)", std::string("MOLEX"), static_cast<int>(n),
                       name_word(m.mol_name), cut_to(m.coord_type, 1));
  fio::write_record(unit,
                    "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
  // Every real in its column, with the digits that give it back.
  const auto fields = [](std::span<const float> values, int width) {
    std::string line;
    for (const float v : values) line += detail::real_field(v, width, 5);
    return line;
  };
  fio::write_record(unit, fields(m.centre, 11) + fields(m.angles, 11) + "      " + angle_letter + "          " +
                              thermal);
  fio::write_formatted(unit, "(t1,6i10,2x,a)", m.centre_code, m.angles_code, std::string(" ! Refinemencodes"));
  // The tensor lines the thermal type announces, each followed by its codes.
  if (thermal[0] == 'T') {
    fio::write_record(unit, fields(m.t_tensor, 11));
    fio::write_formatted(unit, "(6i10)", m.t_tensor_code);
  }
  if (thermal[1] == 'L') {
    fio::write_record(unit, fields(m.l_tensor, 11));
    fio::write_formatted(unit, "(6i10)", m.l_tensor_code);
  }
  if (thermal[2] == 'S') {
    std::string s_line;  // the rows one after the other
    for (const auto& row : m.s_tensor) s_line += fields(row, 11);
    fio::write_record(unit, s_line);
    fio::write_formatted(unit, "(9i10)", m.s_tensor_code);
  }
  fio::write_record(unit, atom_heading(m.coord_type));
  for (std::size_t i = 0; i < n; ++i) {
    std::string line = pad_to(m.atom_label[i], mc::mol_atom_label_width) + "  " +
                       pad_to(m.atom_species[i], mc::mol_atom_species_width) + fields(m.atom_coord[i], 12);
    for (const int c : m.atom_conn[i]) line += fio::fmt("(i4)", c);
    line += detail::real_field(m.atom_biso[i], 12, 5) + detail::real_field(m.atom_occ[i], 12, 5);
    fio::write_record(unit, line);
  }
}

}  // namespace

void write_qzf_mol_crystal(int unit, const Molecular_Structure_Type& crystal, std::optional<std::string_view> title) {
  if (!detail::qzf_atoms_writable(free_atoms_of(crystal))) return;
  detail::write_qzf_head(unit, crystal.cell, crystal.space_group, title);
  write_qzf_mol_blocks(crystal, unit);
}

void write_qzf_mol_blocks(const Molecular_Structure_Type& crystal, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  const auto atoms = free_atoms_of(crystal);
  if (!detail::qzf_atoms_writable(atoms)) return;
  if (!atoms.empty()) detail::write_qzf_atom_table(lun, atoms, crystal.cell, &crystal.space_group);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(crystal.n_molecules, 0)), crystal.molecules.size());
  for (std::size_t k = 0; k < n; ++k) write_molecule_block(lun, crystal.molecules[k]);
}

void write_qzf_atom_arrays(const Molecular_Structure_Type& crystal, std::optional<int> unit) {
  detail::write_qzf_atom_table(unit.value_or(6), free_atoms_of(crystal), crystal.cell, &crystal.space_group);
}

// ---- Molecule blocks read from a phase block --------------------------------------

namespace {

// A line that starts a molecule block: its first word begins with "MOLE"
// (any case), as the molecule reader requires. A title or an atom label
// that merely holds the word is no molecule.
bool is_molecule_line(std::string_view line) {
  return starts_with_nocase(detail::adjusted(line), "MOLE");
}

// Searches lines current..last (from the line after the molecule's block)
// for its "XYZ_FRAME p1 p2 p3" line, stopping at the next line that begins
// with "MOLE". Three readable points
// orient the molecule in the cell: the angles of their local frame, the
// centre p3 and the orientation matrix of those angles. The current line
// moves past a frame line.
void read_molecule_frame(Structure_Lines lines, int& current, int last, const Cell_Type& cell,
                         Rigid_Molecule_Type& molecule) {
  for (int i = current; i <= last; ++i) {
    const std::string_view s = detail::adjusted(detail::line_at(lines, i));
    if (starts_with_nocase(s, "MOLE")) return;
    if (!starts_with_nocase(s, "XYZ_FRAME")) continue;
    std::array<Vec3<float>, 3> p{};
    if (fio::read_list(s.substr(9), p) == 0) {
      float phi = 0.0f, theta = 0.0f, chi = 0.0f;
      geometry::Get_Local_Frame(p[0], p[1], p[2], cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
      molecule.angles = {phi, theta, chi};
      molecule.centre = p[2];
      mc::Euler_Rotation_Matrix(molecule.rotation_kind, phi, theta, chi, molecule.orient_matrix);
      molecule.in_crystal = true;
      molecule.has_orient_matrix = true;
    }
    current = i + 1;
    return;
  }
}

}  // namespace

void qzf_read_molecules(Structure_Lines lines, int nlines, Molecular_Structure_Type& crystal,
                        std::optional<int> phase) {
  nlines = std::min<long long>(nlines, static_cast<long long>(lines.size()));
  int first = 0, last = 0;
  if (!detail::qzf_phase_block(lines, nlines, phase, first, last)) return;
  int count = 0;
  for (int i = first; i <= last; ++i)
    if (is_molecule_line(detail::line_at(lines, i))) ++count;
  if (count == 0) return;

  crystal.molecules.assign(static_cast<std::size_t>(count), Rigid_Molecule_Type{});
  crystal.n_molecules = count;
  // Lines inside a block may begin with MOLE too (an atom label): the count
  // is an upper bound, and the search goes on after each block's last line.
  int read = 0;
  int current = first;
  while (read < count) {
    int found = current;
    while (found <= last && !is_molecule_line(detail::line_at(lines, found))) ++found;
    if (found > last) break;
    Rigid_Molecule_Type& molecule = at1(crystal.molecules, read + 1);
    current = found;
    mc::Parse_Molecule_Lines(lines.first(static_cast<std::size_t>(nlines)), current, last, molecule);
    // The molecule reader's outcome becomes this module's.
    if (mc::mol_error) {
      detail::set_error(mc::mol_error_message);
      break;
    }
    init_err_structure_files();
    ++read;
    current = current + 1;
    read_molecule_frame(lines, current, last, crystal.cell, molecule);
  }
  crystal.n_molecules = read;
  crystal.molecules.resize(static_cast<std::size_t>(read));
}

}  // namespace tlvr::structure_files
