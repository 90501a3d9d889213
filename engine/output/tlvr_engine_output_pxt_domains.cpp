// The scene files of the magnetic domains of a phase: one file per domain
// of its set, holding the magnetic atoms with positions and moments turned
// by the domain's operation, in the grammar of the phase's own scene file.
#include <algorithm>  // copy
#include <array>
#include <cstdlib>
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_pxt_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using math_3d::Vec3f;

namespace {

using namespace scene;

// Write_Pxt_Domains checks the phase and its domain set, works out where the phase's atoms start,
// and hands one open unit at a time to write_domain. That function writes the header, the cell and
// the block of operators and atoms in the order of the grammar. Positions and moments come from
// the shared Atom_Parameters through the helpers of the scene namespace, and each moment is turned
// by the domain's rotation only after a helper has built it. A file that cannot be opened is
// reported and passed over, so the remaining domains are still written.
Vec3f rotate(const math_3d::Mat3<int>& r, const Vec3f& v) {
  Vec3f out{};
  for (int i = 0; i < 3; ++i) out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  return out;
}

void write_domain(int phase, int offset, const Magnetic_Domain_Set_Type& set, int e, int unit) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const Atom_Parameters_Type& a = Atom_Parameters;
  const math_3d::Mat3<int>& r = at1(set.Domain_Rotation, e);
  const Vec3f& t = at1(set.Domain_Translation, e);
  const std::string symbol = text::pad_to(s.Space_Group_Symbol, space_group_symbol_width);
  fio::write_record(unit, fio::fmt("(A,I2)", "!   FILE for Pradex Studio: Magnetic Domain #", e));
  fio::write_record(unit, "!Title: " + text::pad_to(at1(Phase_Commands, phase).Phase_Name, 164));
  fio::write_record(unit, "SPACEG " + symbol);
  float cell[6];
  const std::array<float, 6> values = Phase_Reference_Cell_Values(phase);
  std::copy(values.begin(), values.end(), cell);
  Write_Cell_And_Box(unit, cell, at1(Phase_Blocks, phase).Cell_Info, false);
  fio::write_record(unit, " ");
  fio::write_record(unit, "{");
  fio::write_record(unit, "LATTICE " + Phase_Lattice_Letter(phase));
  Write_K_Lines(unit, phase);
  const bool basis = f.Isy == -2;
  // Basis-function atoms are written further down as one explicit copy per operator, so their
  // block lists the identity alone, as does a phase without operator texts.
  if (!s.Sym_Text.empty() && !basis) {
    for (const std::string& line : s.Sym_Text) fio::write_record(unit, text::trimmed(line));
  } else {
    fio::write_record(unit, identity_symm_line);
    fio::write_record(unit, identity_msym_line);
  }
  // The position of an atom in the domain: turned and shifted when some
  // domain of the set is a full operator.
  const auto position = [&](int i) {
    const Vec3f x{a.Atom_Value(i, 1), a.Atom_Value(i, 2), a.Atom_Value(i, 3)};
    // Without Translated the atoms stay where they are and only their moments are turned.
    if (!set.Translated) return x;
    Vec3f y = rotate(r, x);
    // The result is not brought back into the cell: 0.75 under the identity with a shift of 0.5 is
    // written as 1.25.
    for (int k = 0; k < 3; ++k) y[k] += t[k];
    return y;
  };
  // Declared outside the loop because an atom without ENVELOP keeps the envelope text of the atom
  // before it.
  Magnetic_Atom_Texts texts;
  // Atom slots are global and count from 1: with an offset of 4 and 3 atoms the loop runs over
  // slots 5 to 7.
  for (int i = offset + 1; i <= offset + f.Nat && i <= Max_Atoms; ++i) {
    const int nt = at1(a.N_t, i);
    if (basis && (nt == 0 || nt == 2)) continue;
    Take_Magnetic_Atom_Texts(at1(a.Atom_Remark, i), false, texts);
    const std::string element = Magnetic_Element(at1(a.Atom_Type, i));
    // The sign of the vector index is dropped and 0 stands for the first vector: -2 gives 2 and 0
    // gives 1.
    const int k_index = std::max(std::abs(at1(a.Vek, i)), 1);
    const Vec3f x = position(i);
    if (!basis) {
      Vec3f re{}, im{};
      Moment_Components(phase, i, re, im);
      fio::write_record(unit, Matom_Line(at1(a.Atom_Label, i), element, x, texts.envelope));
      fio::write_record(unit,
                        Skp_Line(k_index, at1(a.Mag, i), rotate(r, re), rotate(r, im), a.Atom_Value(i, 12), texts.display));
      continue;
    }
    for (int j = 1; j <= Basis_Operator_Count(phase); ++j) {
      Vec3f re{}, im{};
      Basis_Moment(phase, i, j, re, im);
      // The copy's label takes ten columns.
      fio::write_record(unit, Matom_Line(text::pad_to(Copy_Label(at1(a.Atom_Label, i), j), 10), element,
                                         Apply_Operator(phase, j, x), texts.envelope));
      fio::write_record(unit, Skp_Line(k_index, 1, rotate(r, re), rotate(r, im), a.Atom_Value(i, 12), texts.display));
    }
  }
  fio::write_record(unit, "}");
}

}  // namespace

void Write_Pxt_Domains(int phase) {
  if (phase < 1 || phase > Max_Phases) return;
  const int number = at1(Phase_Commands, phase).Domain_Set;
  if (number < 1 || number > Max_Domain_Sets) return;
  const Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, number);
  if (set.Twin) return;
  int offset = 0;
  // The atoms of all phases share one list, so after phases of 4 and 6 atoms phase 3 has an offset
  // of 10.
  for (int k = 1; k < phase; ++k) offset += at1(Phase_Flags, k).Nat;
  // With the control code "abc", domain 3 of phase 2 goes to abc_ph2_dom3.pxt.
  const std::string stem = std::string(text::trimmed(Control_Code)) + "_ph" + std::to_string(phase) + "_dom";
  for (int e = 1; e <= std::min(set.Domain_Count, Max_Domains); ++e) {
    const std::string name = stem + std::to_string(e) + ".pxt";
    // A unit left negative counts as a failed opening, and open_unit is then not called.
    int unit = -1;
    string_utilities::get_logunit(unit);
    if (unit < 0 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      Write_Screen_Line(" => Error opening the scene file of a magnetic domain: " + name);
      if (fio::is_unit_open(listing_file_unit))
        fio::write_record(listing_file_unit, " => Error opening the scene file of a magnetic domain: " + name);
      Note_Output_Not_Opened(name);
      continue;
    }
    write_domain(phase, offset, set, e, unit);
    // Closed on each pass, so no more than one domain file is open at a time.
    fio::close_unit(unit);
  }
}

}  // namespace tlvr::engine
