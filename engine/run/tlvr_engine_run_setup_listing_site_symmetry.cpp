// The site-symmetry block of an atom in the symmetry file: its position and
// multiplicity, the operators of its site point group with their symmetry
// elements, its constraint codes and its complete orbit.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// Writes one atom's symmetry report to the symmetry unit in two parts, both worked out from the
// same position and the phase's space group. get_stabilizer supplies the operators that leave the
// atom in place, with their lattice shifts, and these drive the first part; an order below 2
// reduces it to the general-position message. get_orbit supplies the equivalent positions for the
// second part, which is written in either case. The code here only reads the engine state.
constexpr std::size_t operator_text_width = 40;
constexpr std::size_t element_text_width = 80;
// Columns 20 and 50 of the lines, as lengths of what precedes them.
constexpr std::size_t before_column_20 = 19;
constexpr std::size_t before_column_50 = 49;

}  // namespace

void Echo_Site_Symmetry(int phase, int atom, std::string_view label, const std::array<float, 3>& position,
                        int multiplicity) {
  const int u = detail::symmetry_unit;
  const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  const Atom_Parameters_Type& A = Atom_Parameters;
  const cs::Vec3<float> x{position[0], position[1], position[2]};
  const std::string padded_label = text::pad_to(label, atom_label_width);

  int orbit_size = 0;
  std::vector<cs::Vec3<float>> orbit;
  std::vector<int> orbit_operator;
  // orbit_operator runs parallel to orbit: its entry j is the number of the operator behind
  // position j and is used below to find the symbol.
  cs::get_orbit(x, group, orbit_size, orbit, &orbit_operator);
  int order = 0;
  std::vector<int> site_operator;
  std::vector<cs::Vec3<float>> lattice_shift;
  cs::get_stabilizer(x, group, order, site_operator, lattice_shift);

  fio::write_record(u, "");
  fio::write_formatted(u, "(3A,3F10.5,A,I3)", "  -> Information on Atom: ", padded_label, " at position: ", x[0], x[1],
                       x[2], "  Multiplicity: ", multiplicity);
  if (order < 2) {
    fio::write_record(u, "     The above atom is in a general position (no constraints in atom positions)");
  } else {
    fio::write_record(u, "     List of symmetry operators and symmetry elements of the site point group:");
    // Counting from 2 leaves out the first stabilizer entry, so a site of order 4 lists operators
    // 2, 3 and 4.
    for (int k = 2; k <= order && k <= static_cast<int>(site_operator.size()); ++k) {
      const int op = at1(site_operator, k);
      if (op < 1 || op > static_cast<int>(group.SymOp.size())) continue;
      const cs::Seitz_Operator_Type& s = at1(group.SymOp, op);
      // The shift is added to a copy of the translation. The operator as stored may take the atom
      // to the same site in another cell; with the lattice shift included, the printed symbol maps
      // the atom onto itself.
      cs::Vec3<float> t = s.Translation;
      if (k <= static_cast<int>(lattice_shift.size()))
        for (int c = 0; c < 3; ++c) t[c] += at1(lattice_shift, k)[c];
      const std::string op_text = cs::get_symsymbi(s.Rotation, t, operator_text_width);
      const std::string element = cs::symmetry_symbol_xyz(op_text, element_text_width);
      // The prefix takes 14 + 2 + 2 = 18 characters, so padding to 19 starts the operator text in
      // column 20.
      std::string line = text::pad_to(fio::fmt("(A,I2,A)", "     Operator ", k, ": "), before_column_20) + op_text;
      line = text::pad_to(line, before_column_50) + std::string(text::trimmed(element));
      fio::write_record(u, line);
    }
    if (Run_Flags.Aut) {
      fio::write_formatted(u, "(A,3F10.4)", "     Codes for atom coordinates  (Automatic Constraints):",
                           A.Atom_Code(atom, 1), A.Atom_Code(atom, 2), A.Atom_Code(atom, 3));
      // Codes 13 to 18 of the atom belong to the six betas, codes 1 to 3 to the coordinates.
      std::array<float, 6> betas{};
      for (int k = 0; k < 6; ++k) betas[static_cast<std::size_t>(k)] = A.Atom_Code(atom, 13 + k);
      fio::write_formatted(u, "(A,6F10.4)", "     Codes for anisotropic betas (Automatic Constraints):", betas);
    }
  }
  fio::write_record(u, "");
  fio::write_record(u, "     --> Complete orbit of the atom: " + padded_label);
  fio::write_record(u, "");
  const std::string trimmed_label(text::trimmed(label));
  for (int j = 1; j <= orbit_size && j <= static_cast<int>(orbit.size()); ++j) {
    std::string line = text::pad_to("         " + trimmed_label + "(" + fio::fmt("(I3)", j) + ")", before_column_20);
    const cs::Vec3<float>& p = at1(orbit, j);
    line += fio::fmt_apart("(3F9.5)", p[0], p[1], p[2]) + "    ";
    // Operator 0 means that none is recorded; the position is still printed, without a symbol.
    const int op = j <= static_cast<int>(orbit_operator.size()) ? at1(orbit_operator, j) : 0;
    if (op >= 1 && op <= static_cast<int>(group.SymopSymb.size()))
      line += std::string(text::trimmed(at1(group.SymopSymb, op)));
    fio::write_record(u, line);
  }
}

}  // namespace tlvr::engine
