// The ".tpcr" file: its header and the rigid-body blocks of a molecule in
// spherical, Cartesian and Z-matrix internal coordinates, laid out as the
// rigid-body atoms of the engine's control file with every refinement code 0.
#include <algorithm>  // max, min
#include <cctype>     // isalpha, isdigit
#include <string>
#include <vector>

#include "tesklar.h"
#include "tesklar_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tesklar {

namespace fio = tlvr::fortran_io;
using tlvr::text::pad_to;

namespace {

// What distinguishes the three blocks.
struct Block_Kind {
  int form;
  const Molecule& record;
  const std::vector<int>& input_atoms;  // the atom of Mol_Fractional of each atom
  std::string_view title;
  std::string_view columns;  // the second comment line
  float p6;                  // P6 of the first atom
  int kind;
};

constexpr std::size_t label_columns = 4;

// The number of a label made of one or two letters and then digits alone
// (C1, Ca12): the form whose number the control-file reader reads to tell
// the first atom of a body (number 1) from its further atoms; 0 for any
// other label.
int stem_number(std::string_view label) {
  std::size_t letters = 0;
  while (letters < label.size() && std::isalpha(static_cast<unsigned char>(label[letters]))) ++letters;
  if (letters < 1 || letters > 2 || letters == label.size()) return 0;
  int n = 0;
  for (std::size_t k = letters; k < label.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(label[k]))) return 0;
    n = 10 * n + (label[k] - '0');
  }
  return n;
}

// The letters that begin a text, at most `width` of them.
std::string leading_letters(std::string_view text, std::size_t width) {
  std::string letters;
  for (char c : text) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || letters.size() == width) break;
    letters.push_back(c);
  }
  return letters;
}

// A record of a block: each number in its field, or whole after a blank when
// it does not fit there (a B of 123456.7), never as stars, so that the
// engine reads the block back as the values written.
using fio::write_readable;

// Name and species, four columns each.
std::string name_fields(const std::string& label, const Molecule& m, std::size_t i) {
  return pad_to(label, label_columns) + " " + pad_to(m.atom_species[i], 4) + "  ";
}

void write_block(int u, const Block_Kind& b) {
  const Molecule& m = b.record;
  const Molecule& f = Mol_Fractional;
  // The input atom that atom i of the block stands for: its position in the
  // crystal is that atom's, and so is its name. The names are those of the
  // molecule's own order, one per atom in every block, whatever order a
  // block lists its atoms in (the Z-matrix numbers them anew, from the same
  // first atom).
  const auto source = [&](std::size_t i) {
    return b.input_atoms.size() == static_cast<std::size_t>(m.n_atoms) ? static_cast<std::size_t>(b.input_atoms[i]) : i;
  };
  const std::vector<std::string> names = body_labels(f).labels;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < static_cast<std::size_t>(m.n_atoms); ++i)
    labels.push_back(source(i) < names.size() ? names[source(i)] : body_labels(m).labels[i]);
  fio::write_record(u, "");
  fio::write_record(u, b.title);
  fio::write_record(u, "");
  fio::write_record(u, "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  fio::write_record(u, b.columns);

  // The first atom carries the place and orientation of the whole body.
  write_readable(u, "(A,6F9.5,2F9.3,I3)", name_fields(labels[0], m, 0), f.atom_coord[source(0)],
                 f.atom_biso[source(0)], f.atom_occ[source(0)],
                 b.p6, m.angles[1], m.angles[0], 0);
  write_readable(u, "(11X,8F9.2)", std::array<float, 8>{});
  write_readable(u, "(2X,F9.5,2F9.3,3F9.5,2F9.3,2I6)", m.atom_coord[0][0], m.atom_coord[0][1],
                 m.atom_coord[0][2], m.centre, m.angles[2], 0.0f, 1, b.kind);
  write_readable(u, "(2X,7F9.2)", std::array<float, 7>{});

  for (std::size_t i = 1; i < static_cast<std::size_t>(m.n_atoms); ++i) {
    const std::string atom = name_fields(labels[i], m, i);
    if (b.form == zmatrix_form)
      write_readable(u, "(A,5F9.5,8X,3I4,7X,I3)", atom, f.atom_coord[source(i)], m.atom_biso[i], m.atom_occ[i],
                     m.atom_conn[i], 0);
    else
      write_readable(u, "(A,5F9.5,20X,A,I3)", atom, f.atom_coord[source(i)], m.atom_biso[i], m.atom_occ[i],
                     " 0 0 0 ", 0);
    write_readable(u, "(11X,5F9.2)", std::array<float, 5>{});
    write_readable(u, "(2X,F9.5,2F9.3)", m.atom_coord[i][0], m.atom_coord[i][1], m.atom_coord[i][2]);
    write_readable(u, "(2X,3F9.2)", std::array<float, 3>{});
  }
}

}  // namespace

Body_Labels body_labels(const Molecule& m) {
  Body_Labels b;
  const auto n = static_cast<std::size_t>(std::max(m.n_atoms, 0));
  for (std::size_t i = 0; i < n && i < m.atom_label.size(); ++i) {
    const std::string label = tlvr::text::cut_to(tlvr::text::trimmed(m.atom_label[i]), label_columns);
    const int number = stem_number(label);
    if (i == 0 ? number != 1 : number < 2) b.breaking.push_back(label);
    b.labels.push_back(label);
  }
  if (b.breaking.empty()) return b;
  // A stem and the atom's place in the molecule, within the four columns.
  const std::size_t digits = std::to_string(n).size();
  if (digits >= label_columns) {
    b.renamed = false;
    return b;
  }
  const std::size_t width = std::min<std::size_t>(2, label_columns - digits);
  std::string stem = leading_letters(tlvr::text::trimmed(m.mol_name), width);
  if (stem.empty() && !b.labels.empty()) stem = leading_letters(b.labels[0], width);
  if (stem.empty()) stem = "M";
  for (std::size_t i = 0; i < b.labels.size(); ++i) b.labels[i] = stem + std::to_string(i + 1);
  b.renamed = true;
  return b;
}

bool has_block_values(const Molecule& record) {
  return record.n_atoms > 0 && Mol_Fractional.n_atoms >= record.n_atoms;
}

void write_tpcr_header(int unit) {
  write_program_banner(unit);
  fio::write_record(unit, "  Information about the unit cell and reference frames: ");
}

void Write_Tpcr_Molecule(const int& failed_form) {
  constexpr std::string_view sphere_cartesian_columns =
      "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND";
  const std::array<Block_Kind, 3> blocks{{
      {spherical_form, Mol_Spherical, Spherical_Input_Atoms, " => Spherical internal coordinates r,the,phi",
       sphere_cartesian_columns, 1.0f, 0},
      {cartesian_form, Mol_Cartesian, Cartesian_Input_Atoms, " => Cartesian internal coordinates xc,yc,zc",
       sphere_cartesian_columns, 1.0f, 1},
      {zmatrix_form, Mol_Zmatrix, Zmatrix_Input_Atoms, " => Z-matrix type: distance - bond angle - torsion angle",
       "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND", 4.0f, 3},
  }};
  for (const Block_Kind& b : blocks)
    if (b.form != failed_form && has_block_values(b.record)) write_block(Output_Unit, b);
}

}  // namespace tesklar
