// The magnetic block of a scene file: lattice, propagation vectors, magnetic
// operators and the MATOM and SKP lines of the magnetic atoms, by the
// description of the moments (basis functions, cones, direct components);
// and the symbol of an operator acting on a moment.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
#include "tlvr_engine_magnetic.h"  // Basis_Coefficient
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_pxt_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using math_3d::Mat3f;
using math_3d::Vec3f;

// Write_Magnetic_Block writes the lattice letter, the K lines, the operators and then the atoms
// through one of three writers: cones for type 5, basis functions for Isy -2, direct components
// otherwise. The writers walk the phase's slots of the shared Atom_Parameters, build real and
// imaginary moment parts and pass them to the line builders. The vector numbers on the SKP lines
// count the K lines written earlier, so both must keep the same order. Magnetic_Operator_Symbol
// supplies the MSYM texts when the operators come from the space group.
std::string Magnetic_Operator_Symbol(const math_3d::Mat3<int>& rotation, int time_inversion) {
  // A moment is an axial vector, so it turns with the determinant times the rotation, and time
  // inversion flips it once more. The inversion centre with time sign 1 gives sign -1, and -1
  // times the negative identity leaves the moment as u,v,w.
  const int sign = math_3d::determ_a_i(rotation) < 0 ? -time_inversion : time_inversion;
  math_3d::Mat3<int> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = sign * rotation[i][j];
  // The translation is zero because shifting an atom does not change the direction of its moment.
  std::string text = cs::get_symsymbi(m, {0.0f, 0.0f, 0.0f});
  for (char& c : text) {
    if (c == 'x') c = 'u';
    if (c == 'y') c = 'v';
    if (c == 'z') c = 'w';
  }
  // The width is at least the length of the text, so a long symbol is never cut.
  return text::pad_to(text, std::max<std::size_t>(text.size(), magnetic_operator_symbol_width));
}

namespace scene {

namespace {

using string_utilities::u_case;

Vec3f scaled(const Vec3f& v, const Vec3f& s) { return {v[0] * s[0], v[1] * s[1], v[2] * s[2]}; }
Vec3f times(float k, const Vec3f& v) { return {k * v[0], k * v[1], k * v[2]}; }

// The operator lines of the block.
void write_symmetry(int unit, int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  const int jbt = std::abs(f.Jbt);
  // Cone moments are written atom by atom, so any operators given for the phase are left out here.
  if (jbt == 5) {
    fio::write_record(unit, identity_symm_line);
    fio::write_record(unit, identity_msym_line);
    return;
  }
  if (f.Isy != -2 && !s.Sym_Text.empty()) {
    for (const std::string& line : s.Sym_Text) fio::write_record(unit, text::trimmed(line));
    if (s.Cen != 2) return;
    // A centrosymmetric group given by half its operators: the other half.
    for (const std::string& raw : s.Sym_Text) {
      // Leading blanks would hide the SYMM word from the test below.
      const std::string line = string_utilities::left_adjusted(raw);
      // Other lines, such as MSYM, are repeated as they are: the centre reverses both the
      // determinant and the entries of a rotation, so the product that acts on the moment stays
      // the same.
      if (!text::starts_with_nocase(line, "SYMM")) {
        fio::write_record(unit, text::trimmed(line));
        continue;
      }
      math_3d::Mat3<int> r{};
      math_3d::Vec3<float> t{};
      cs::read_xsym(line, 5, r, t);
      for (auto& row : r)
        for (int& e : row) e = -e;
      fio::write_record(unit, "SYMM " + cs::get_symsymbi(r, t));
    }
    return;
  }
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  // The stored time signs are used only when the first operator carries sign 1; otherwise the
  // block falls through to the identity lines.
  if (jbt == 10 && at1(s.Time_Reversal, 1) == 1) {
    // The operators and their symbols are read with the same index, so the shorter list sets the
    // limit.
    const int n = std::min<int>(g.Num_Reduced, static_cast<int>(std::min(g.SymOp.size(), g.SymopSymb.size())));
    // The SYMM line takes the stored symbol, while the MSYM line is derived from the rotation and
    // the sign, with 0.0 as its phase.
    const auto write_op = [&](int j, int sign) {
      fio::write_record(unit, "SYMM " + text::pad_to(at1(g.SymopSymb, j), 50));
      fio::write_record(unit, "MSYM " + std::string(text::trimmed(Magnetic_Operator_Symbol(at1(g.SymOp, j).Rotation,
                                                                                            sign))) + ",0.0");
    };
    // The signs of the operators fill places 1 to n and that of the centre place n + 1. With n = 4
    // and a centre sign of -1, operator 6 gets the opposite of the sign of operator 2.
    for (int j = 1; j <= n; ++j) write_op(j, at1(s.Time_Reversal, j));
    // The centrosymmetric half: operator N + j with the sign of the centre
    // times that of operator j.
    if (g.Centro_Code == 2 && 2 * n <= static_cast<int>(std::min(g.SymOp.size(), g.SymopSymb.size())) &&
        n + 1 <= Max_Symmetry_Operators + 1)
      for (int j = 1; j <= n; ++j) write_op(n + j, at1(s.Time_Reversal, n + 1) * at1(s.Time_Reversal, j));
    return;
  }
  fio::write_record(unit, identity_symm_line);
  fio::write_record(unit, identity_msym_line);
}

Vec3f position(int i) {
  return {Atom_Parameters.Atom_Value(i, 1), Atom_Parameters.Atom_Value(i, 2), Atom_Parameters.Atom_Value(i, 3)};
}

// Moments as basis functions of the phase's representations.
void write_basis_atoms(int unit, int phase, int offset, bool appended) {
  const Atom_Parameters_Type& a = Atom_Parameters;
  const int nsym = Basis_Operator_Count(phase);
  Magnetic_Atom_Texts texts;
  for (int i = offset + 1; i <= offset + at1(Phase_Flags, phase).Nat && i <= Max_Atoms; ++i) {
    const int nt = at1(a.N_t, i);
    // Only atoms whose N_t is neither 0 nor 2 are expanded into copies.
    if (nt == 0 || nt == 2) continue;
    Take_Magnetic_Atom_Texts(at1(a.Atom_Remark, i), appended, texts);
    const std::string element = Magnetic_Element(at1(a.Atom_Type, i));
    const Vec3f x = position(i);
    const int vek = std::abs(at1(a.Vek, i));
    for (int j = 1; j <= nsym; ++j) {
      Vec3f re{}, im{};
      Basis_Moment(phase, i, j, re, im);
      fio::write_record(unit, Matom_Line(Copy_Label(at1(a.Atom_Label, i), j), element, Apply_Operator(phase, j, x),
                                         texts.envelope));
      fio::write_record(unit, Skp_Line(vek == 0 ? 1 : vek, 1, re, im, a.Atom_Value(i, 12), texts.display));
    }
  }
}

// Conical and helical structures: the cone axis from the first atom.
void write_cone_atoms(int unit, int phase, int offset, bool appended, bool zero_k) {
  const Atom_Parameters_Type& a = Atom_Parameters;
  const int nat = at1(Phase_Flags, phase).Nat;
  // The axis angles are read from the first atom, so the phase needs at least one atom within the
  // table.
  if (nat < 1 || offset + 1 > Max_Atoms) return;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const Mat3f& o = cell.Orth_Cr_cel;
  // The angles, in degrees, hold for all atoms of the phase. Before scaling, e1, e2 and e3 form a
  // right-handed set with e3 on the cone axis; both angles at 0 give (1,0,0), (0,1,0) and (0,0,1).
  const float phi = a.Atom_Value(offset + 1, 9), theta = a.Atom_Value(offset + 1, 10);
  const Vec3f e1 = scaled({math_general::cosd_sp(phi) * math_general::cosd_sp(theta),
                           math_general::sind_sp(phi) * math_general::cosd_sp(theta), -math_general::sind_sp(theta)},
                          cell.Lengths);
  const Vec3f e2 = scaled({-math_general::sind_sp(phi), math_general::cosd_sp(phi), 0.0f}, cell.Lengths);
  const Vec3f e3 = scaled({math_general::cosd_sp(phi) * math_general::sind_sp(theta),
                           math_general::sind_sp(phi) * math_general::sind_sp(theta), math_general::cosd_sp(theta)},
                          cell.Lengths);
  const auto& kv = at1(Phase_Blocks, phase).K_Vector;
  // Without a vector k1 is zero, and the phase below is left with the atom's own two terms.
  const std::array<float, 3> k1 = kv.empty() ? std::array<float, 3>{} : kv.front();
  Magnetic_Atom_Texts texts;
  for (int i = offset + 1; i <= offset + nat && i <= Max_Atoms; ++i) {
    Take_Magnetic_Atom_Texts(at1(a.Atom_Remark, i), appended, texts);
    const float m = a.Atom_Value(i, 6), psi = a.Atom_Value(i, 7);
    // Despite its name this is the part across the cone axis; the part on the axis is m times the
    // cosine of psi. A moment of 2 with psi at 30 degrees has 1 across and about 1.73 on the axis.
    const float along = m * math_general::sind_sp(psi);
    const Vec3f re = math_3d::times(o, times(along, e1));
    const Vec3f im = math_3d::times(o, times(along, e2));
    const Vec3f x = position(i);
    // The phase is in fractions of a turn: k = (0,0,0.25) and z = 0.5 add 0.125 to places 8 and
    // 12.
    const float ph = k1[0] * x[0] + k1[1] * x[1] + k1[2] * x[2] + a.Atom_Value(i, 8) + a.Atom_Value(i, 12);
    fio::write_record(unit, Matom_Line(at1(a.Atom_Label, i), Magnetic_Element(at1(a.Atom_Type, i)), x, texts.envelope));
    // With the zero vector written first, it is number 1 and carries the part on the axis, which
    // moves the turning part to number 2. Without it the turning part is number 1 and the axial
    // part is not written.
    if (zero_k) {
      const Vec3f cz = math_3d::times(o, times(m * math_general::cosd_sp(psi), e3));
      fio::write_record(unit, Skp_Line(1, 1, cz, {0.0f, 0.0f, 0.0f}, 0.0f, texts.display));
      // In a block that is not appended, this second line leaves out the display text, which
      // already stands on the first.
      fio::write_record(unit, Skp_Line(2, 1, re, im, ph, texts.display, appended));
    } else {
      fio::write_record(unit, Skp_Line(1, 1, re, im, ph, texts.display));
    }
  }
}

// Moments by their components: Cartesian ellipse axes, spherical
// components or components along the cell axes.
void write_direct_atoms(int unit, int phase, int offset, bool appended) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Atom_Parameters_Type& a = Atom_Parameters;
  const bool type10 = std::abs(f.Jbt) == 10;
  Magnetic_Atom_Texts texts;
  for (int i = offset + 1; i <= offset + f.Nat && i <= Max_Atoms; ++i) {
    const int nt = at1(a.N_t, i);
    // The filter holds for type 10 alone; in phases of other types each atom is taken.
    if (type10 && nt != 1 && nt != 3) continue;
    Take_Magnetic_Atom_Texts(at1(a.Atom_Remark, i), appended, texts);
    Vec3f re{}, im{};
    Moment_Components(phase, i, re, im);
    const Vec3f x = position(i);
    // An atom at the place of an earlier one gets no MATOM line of its own, only a further SKP
    // line, so atoms on one site should be neighbours in the list. The three differences are
    // summed: 0.2500 and 0.2505 in x alone count as one place, while 0 and 1 do not.
    bool shared = false;
    for (int j = offset + 1; j < i && !shared; ++j) {
      const Vec3f y = position(j);
      shared = std::fabs(x[0] - y[0]) + std::fabs(x[1] - y[1]) + std::fabs(x[2] - y[2]) < 0.001f;
    }
    if (!shared)
      fio::write_record(unit, Matom_Line(at1(a.Atom_Label, i), Magnetic_Element(at1(a.Atom_Type, i)), x, texts.envelope));
    const int vek = std::abs(at1(a.Vek, i));
    fio::write_record(unit, Skp_Line(vek == 0 ? 1 : vek, at1(a.Mag, i), re, im, a.Atom_Value(i, 12), texts.display));
  }
}

}  // namespace

void Take_Magnetic_Atom_Texts(std::string_view info, bool stop_at_poly, Magnetic_Atom_Texts& t) {
  // Searching the upper-cased copy finds the words in any case, and the places found are used to
  // cut the text as written.
  const std::string upper = u_case(info);
  const std::size_t envelop = upper.find("ENVELOP");
  if (envelop != std::string::npos) {
    t.envelope = std::string(info.substr(envelop));
    t.display.clear();
    return;
  }
  const std::size_t hash = upper.find('#');
  const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  // BOND is looked for first wherever it stands, so a CONN in front of it stays in the display
  // text. In "#radius 1 conn" the cut runs from place 1 up to place 10 and gives "radius 1 ".
  std::size_t to = upper.find("BOND");
  if (to == std::string::npos) to = upper.find("CONN");
  if (to == std::string::npos && stop_at_poly) to = upper.find("POLY");
  // A word found in front of the "#" does not end the text, which then runs to its end.
  if (to == std::string::npos || to < from) to = info.size();
  t.display = Apply_Colour_Rule(info.substr(from, to - from));
}

void Moment_Components(int phase, int atom, Vec3f& re, Vec3f& im) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const Mat3f& o = cell.Orth_Cr_cel;
  const auto v = [atom](int k) { return Atom_Parameters.Atom_Value(atom, k); };
  if (f.Hel == 2) {
    const float cph = math_general::cosd_sp(v(9)), sph = math_general::sind_sp(v(9));
    const float cth = math_general::cosd_sp(v(10)), sth = math_general::sind_sp(v(10));
    const float cps = math_general::cosd_sp(v(8)), sps = math_general::sind_sp(v(8));
    // u and w are unit vectors at right angles in the plane of the ellipse, turned in it by psi.
    // With all angles at 0 they are (1,0,0) and (0,1,0).
    const Vec3f u{cph * cth * cps - sph * sps, sph * cth * cps + cph * sps, -sth * cps};
    const Vec3f w{-cph * cth * sps - sph * cps, cph * cps - sph * cth * sps, sth * sps};
    // The matrix gives components in units of the cell edges, and the lengths turn them back into
    // moments: in an orthogonal cell with a = 10, 2 along x becomes 0.2 and then 2 again.
    re = scaled(math_3d::times(o, times(v(6), u)), cell.Lengths);
    im = scaled(math_3d::times(o, times(v(7), w)), cell.Lengths);
  } else if (f.Jbt == -1 || f.Jbt == -10) {
    // Here the sign of Jbt matters, though the block writers drop it: types 1 and 10 go to the
    // plain components below.
    re = Spherical_To_Crystal_Moment(v(6), v(7), v(8), o, cell.Lengths);
    im = Spherical_To_Crystal_Moment(v(9), v(10), v(11), o, cell.Lengths);
  } else {
    re = {v(6), v(7), v(8)};
    im = {v(9), v(10), v(11)};
  }
}

int Basis_Operator_Count(int phase) {
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  // The smallest of the three keeps each operator number inside the group's list when
  // Apply_Operator reads it.
  return std::min<int>({at1(Phase_Symmetry, phase).Nsym, static_cast<int>(g.SymOp.size()), Max_Symmetry_Operators});
}

void Basis_Moment(int phase, int atom, int op, Vec3f& re, Vec3f& im) {
  const std::array<std::complex<double>, 3> m = Basis_Coefficient(phase, atom, op);
  for (int r = 0; r < 3; ++r) {
    re[r] = static_cast<float>(m[r].real());
    im[r] = static_cast<float>(m[r].imag());
  }
}

Vec3f Apply_Operator(int phase, int op, const Vec3f& x) {
  // The rotation acts first and the translation is added after it: -x+1/2 takes 0.7 to -0.2.
  const cs::Seitz_Operator_Type& o = at1(at1(Phase_Space_Group, phase).SymOp, op);
  Vec3f xs{};
  for (int r = 0; r < 3; ++r)
    xs[r] = o.Rotation[r][0] * x[0] + o.Rotation[r][1] * x[1] + o.Rotation[r][2] * x[2] + o.Translation[r];
  return xs;
}

std::string Copy_Label(std::string_view label, int j) {
  // The I3 format puts blanks before a short number, so "Fe1" and 2 first give "Fe1_  2", which
  // packing closes up.
  return string_utilities::pack_string(std::string(text::trimmed(label)) + "_" + fio::fmt("(I3)", j));
}

std::string Phase_Lattice_Letter(int phase) {
  // The letter comes back through the shared Lat_Symb, so this call must stand before it is read.
  // The symmetry module's error state is reset in between.
  Set_Phase_Lattice(phase);
  cs::init_err_symm();
  return std::string(1, cs::Lat_Symb);
}

void Write_K_Lines(int unit, int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const auto& kv = at1(Phase_Blocks, phase).K_Vector;
  if (f.Nvk == 0) {
    fio::write_record(unit, zero_k_line);
    return;
  }
  int n = std::abs(f.Nvk);
  // Only the first half of the list is written, so the added opposites have to follow the given
  // vectors: an Nvk of -4 with "Y" writes vectors 1 and 2.
  if (f.Nvk_Minus == "Y") n /= 2;
  for (int k = 1; k <= n && k <= static_cast<int>(kv.size()); ++k) {
    const auto& q = at1(kv, k);
    fio::write_record(unit, K_Line(q[0], q[1], q[2]));
  }
}

void Write_Magnetic_Block(int phase, int offset, int unit, bool appended) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const int jbt = std::abs(f.Jbt);
  fio::write_record(unit, " ");
  fio::write_record(unit, "{");
  fio::write_record(unit, "LATTICE " + Phase_Lattice_Letter(phase));
  const auto& kv = at1(Phase_Blocks, phase).K_Vector;
  bool zero_k = false;
  if (jbt == 5) {
    // An Irf of 0 in the first pattern puts the zero vector ahead of k1. The flag also goes to
    // write_cone_atoms, whose numbering depends on it.
    zero_k = Phase_Pattern(phase, 1).Irf == 0;
    if (zero_k) fio::write_record(unit, zero_k_line);
    const std::array<float, 3> k1 = kv.empty() ? std::array<float, 3>{} : kv.front();
    fio::write_record(unit, K_Line(k1[0], k1[1], k1[2]));
  } else {
    Write_K_Lines(unit, phase);
  }
  write_symmetry(unit, phase);
  // Type 5 is tested first, so a cone phase is written as such even when its Isy is -2.
  if (jbt == 5)
    write_cone_atoms(unit, phase, offset, appended, zero_k);
  else if (f.Isy == -2)
    write_basis_atoms(unit, phase, offset, appended);
  else
    write_direct_atoms(unit, phase, offset, appended);
  fio::write_record(unit, "}");
}

}  // namespace scene

}  // namespace tlvr::engine
