// The current structure of an annealing search: the scene file of a mode
// phase (Jbt 6 or -6), its atoms at the positions the mode amplitudes give
// them, and the snapshot listing of a magnetic structure, every distinct
// position of each magnetic atom in the cell with its moment parts.
#include <algorithm>  // min
#include <array>
#include <cmath>      // fabs
#include <cstdlib>    // abs
#include <vector>
#include <string>
#include <string_view>

#include "tlvr_engine_output.h"
#include "tlvr_engine_data.h"  // Opposite_Vector
#include "tlvr_engine_output_pxt_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {

namespace fio = fortran_io;
// Writes two snapshots of an annealing search to units the caller has already opened: a scene file
// of a mode phase, and a listing of magnetic atoms with their moments. The scene writer first has
// the mode positions rebuilt, then lists atoms, then bond and polyhedron records cut from the atom
// remarks. The magnetic writer builds an operator list, applies it to the atoms that pass its type
// test, and drops repeated positions. Two tables indexed by phase carry state between its calls:
// whether the header is written, and the multiplicity found then. The phase numbers and atom
// indices are one-based.
constexpr std::size_t attribute_width = 80;

// The part of an attribute text shown on the atom line: after its first "#"
// up to the first of BOND, CONN and POLY found (in that order of search).
std::string atom_line_attributes(std::string_view text) {
  const std::string upper = string_utilities::u_case(std::string(text));
  const std::size_t hash = text.find('#');
  // Without a "#" the start lies at the end of the text, so the result is empty.
  const std::size_t from = hash == std::string_view::npos ? text.size() : hash + 1;
  // The first key found in search order sets the end, even if another key stands earlier: in "#
  // red CONN A B BOND A B" the part runs up to BOND and keeps the CONN words.
  std::size_t to = text.size();
  for (const char* key : {"BOND", "CONN", "POLY"})
    if (const std::size_t at = upper.find(key); at != std::string::npos) {
      to = at;
      break;
    }
  // A key standing before the "#" puts the end ahead of the start; that case gives an empty string
  // instead of a wrapped length.
  return from < to ? std::string(text.substr(from, to - from)) : std::string();
}

// x as a value without standard deviation, left adjusted.
std::string coordinate_text(float x) {
  std::string t;
  string_utilities::setnum_std(x, 0.0f, t, 14);
  return std::string(text::trimmed(t));
}

// Brings x into [0, 0.99999) coordinate by coordinate, counting in n the
// lattice translations taken off.
void reduce_into_cell(Vec3f& x, std::array<int, 3>& n) {
  // Afterwards the new x equals the old x plus n: -0.25 becomes 0.75 with n = 1, and 1.25 becomes
  // 0.25 with n = -1. The counts are added to what n already holds, so callers pass it zeroed.
  for (int k = 0; k < 3; ++k) {
    // The bound ends the loop for values so large that a step of 1 no longer changes the float.
    for (int guard = 0; guard < 1000; ++guard) {
      if (x[k] < 0.0f) {
        x[k] += 1.0f;
        ++n[static_cast<std::size_t>(k)];
      } else if (x[k] >= 0.99999f) {
        x[k] -= 1.0f;
        --n[static_cast<std::size_t>(k)];
      } else {
        break;
      }
    }
  }
}

// The product of a lattice translation and a propagation vector is a phase in turns, the unit of
// the phases it is added to.
float dot(const std::array<int, 3>& n, const std::array<float, 3>& k) {
  return static_cast<float>(n[0]) * k[0] + static_cast<float>(n[1]) * k[1] + static_cast<float>(n[2]) * k[2];
}

Vec3f times(const math_3d::Mat3<int>& m, const Vec3f& v) {
  Vec3f out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i] += static_cast<float>(m[i][j]) * v[j];
  return out;
}

// The multiplicity of each phase's magnetic listing, kept from its first
// listing of the run.
std::array<int, Max_Phases> listing_multiplicity = Data_Record(listing_multiplicity);
// Both tables are indexed with phase - 1 after a check against Max_Phases, so they must have that
// length.
static_assert(Annealing_Magnetic_Header_Written.size() == Max_Phases);

}  // namespace

void Write_Annealing_Pxt(int phase, int unit) {
  if (phase < 1 || phase > Max_Phases) return;
  const int nat = at1(Phase_Flags, phase).Nat;
  if (nat <= 0) return;
  int offset = 0;
  // Atoms of successive phases lie back to back: with 3 and 5 atoms in phases 1 and 2, phase 3
  // starts after offset 8, at atom 9.
  for (int p = 1; p < phase; ++p) offset += at1(Phase_Flags, p).Nat;
  // Has to run before Symmetry_Mode_Positions.X is read for the atom lines below.
  Build_Symmetry_Mode_Positions(phase, nat, offset);
  const Atom_Parameters_Type& A = Atom_Parameters;
  fio::write_record(unit, "!Title: Current Structure output by Simulated Annealing");
  fio::write_record(unit, text::pad_to("SPACEG " + text::pad_to(at1(Phase_Symmetry, phase).Space_Group_Symbol, 20), 80));
  const std::array<float, 6> cell = Phase_Reference_Cell_Values(phase);
  fio::write_record(unit, text::pad_to(fio::fmt("(A,3F12.5,3F12.3)", "CELL ", cell[0], cell[1], cell[2], cell[3],
                                                cell[4], cell[5]),
                                       80));
  fio::write_record(unit, "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  const std::vector<std::array<float, 3>>& X = Symmetry_Mode_Positions.X;
  for (int a = offset + 1; a <= offset + nat && a <= Max_Atoms; ++a) {
    std::string line = "Atom " + text::pad_to(at1(A.Atom_Label, a), 6) + " " + text::pad_to(at1(A.Atom_Type, a), 4);
    for (int k = 0; k < 3; ++k) {
      // An atom beyond the rebuilt positions falls back on its own stored coordinates, values 1 to
      // 3.
      const float x = a <= static_cast<int>(X.size()) ? at1(X, a)[static_cast<std::size_t>(k)] : A.Atom_Value(a, k + 1);
      line = text::pad_to(line, static_cast<std::size_t>(16 + 12 * k)) + coordinate_text(x);
    }
    const std::string remark = text::pad_to(at1(A.Atom_Remark, a), attribute_width);
    const std::string attributes = scene::Apply_Colour_Rule(atom_line_attributes(remark));
    fio::write_record(unit, std::string(text::trimmed(line)) + "  " + std::string(text::trimmed(attributes)));
  }
  // A second pass, so that these records follow all the atom lines. A remark with two keys gives
  // two records, each running from its key to the end of the remark.
  for (int a = offset + 1; a <= offset + nat && a <= Max_Atoms; ++a) {
    const std::string remark = text::pad_to(at1(A.Atom_Remark, a), attribute_width);
    if (text::trimmed(remark).empty()) continue;
    const std::string upper = string_utilities::u_case(remark);
    for (const char* key : {"BOND", "CONN", "POLY"})
      if (const std::size_t at = upper.find(key); at != std::string::npos) fio::write_record(unit, remark.substr(at));
  }
}

void Write_Annealing_Magnetic(int phase, int offset, int unit) {
  if (phase < 1 || phase > Max_Phases) return;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  // Half the operator maximum leaves room for the inverted partners, numbered up to 2 * nsym; the
  // size of the list keeps the range copied below within it.
  const int nsym = std::clamp(sym.Nsym, 0, std::min<int>(Max_Symmetry_Operators / 2, static_cast<int>(group.SymOp.size())));
  // The operator list: the Nsym operators, followed for a centric phase by
  // their inverted partners (which take the magnetic matrices of their
  // originals); the identity alone for Jbt 5 or an empty group.
  std::vector<crystallographic_symmetry::Seitz_Operator_Type> ops(group.SymOp.begin(), group.SymOp.begin() + nsym);
  if (sym.Cen == 2) {
    for (int i = 0; i < nsym; ++i) {
      // Taken as a copy, because push_back may move the vector's storage while the partner is
      // being built.
      crystallographic_symmetry::Seitz_Operator_Type inverted = ops[static_cast<std::size_t>(i)];
      for (auto& row : inverted.Rotation)
        for (int& e : row) e = -e;
      for (float& t : inverted.Translation) t = -t;
      ops.push_back(inverted);
      // With nsym = 4, operator 5 takes the matrix code of operator 1. This writes into the shared
      // phase symmetry, but the source columns 1 to nsym stay untouched, so repeating it on the
      // next call changes nothing.
      for (int d = 1; d <= Max_Operator_Matrices; ++d) sym.Mag_Index(d, nsym + i + 1) = sym.Mag_Index(d, i + 1);
    }
  }
  // For Jbt -5 the list stays whole, yet a conical atom keeps its own position under each
  // operator, so the duplicate test leaves one entry.
  if (f.Jbt == 5 || ops.empty()) ops.assign(1, crystallographic_symmetry::Seitz_Operator_Type{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}});
  const int a_count = static_cast<int>(ops.size());
  if (!Annealing_Magnetic_Header_Written[static_cast<std::size_t>(phase - 1)]) {
    fio::write_formatted(unit, "(A,2I3)", "MULT ", a_count, nsym);
    for (int i = 1; i <= nsym; ++i)
      fio::write_record(unit, "SYMM " + text::pad_to(i <= static_cast<int>(group.SymopSymb.size()) ? at1(group.SymopSymb, i) : "", 50));
    listing_multiplicity[static_cast<std::size_t>(phase - 1)] = a_count;
    Annealing_Magnetic_Header_Written[static_cast<std::size_t>(phase - 1)] = true;
  }
  // Opens each snapshot, before the test for atoms, with the multiplicity of the phase's first
  // listing and not the current count.
  fio::write_formatted(unit, "(A,I3)", "   ", listing_multiplicity[static_cast<std::size_t>(phase - 1)]);
  const int nat = f.Nat;
  if (nat <= 0) return;

  const Atom_Parameters_Type& A = Atom_Parameters;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const std::vector<std::array<float, 3>>& K = at1(Phase_Blocks, phase).K_Vector;
  // A vector number outside the list gives a zero vector, which adds nothing to a phase.
  const auto k_of = [&](int v) {
    if (v < 1 || v > static_cast<int>(K.size())) return std::array<float, 3>{};
    return at1(K, v);
  };
  const bool conical = f.Jbt == 5 || f.Jbt == -5;
  const bool irf_zero = Phase_Pattern(phase, 1).Irf == 0;
  float gamma = Phase_Reference_Cell_Values(phase)[5];
  bool angles_taken = false;
  float A1 = 0.0f, A2 = 0.0f;
  for (int a = offset + 1; a <= offset + nat && a <= Max_Atoms; ++a) {
    const int nt = at1(A.N_t, a);
    if (nt == 0 || nt == 2) continue;
    auto v = [&](int slot) { return A.Atom_Value(a, slot); };
    Vec3f x{v(1), v(2), v(3)};
    Vec3f R{}, I{}, M{};
    std::array<int, 3> n{};
    int kv = 1;
    float phase0 = v(12);
    if (conical) {
      // The reference angles of the phase from its first magnetic atom.
      if (!angles_taken) {
        // The angles come from the first atom that passes the type test and then serve the whole
        // phase, so the atom order matters.
        A1 = v(9);
        A2 = v(10);
        angles_taken = true;
      }
      R = Spherical_Moment_Components(v(6), A1 + 180.0f, 90.0f - A2, gamma);
      I = Spherical_Moment_Components(v(6), A1 - 90.0f, 90.0f, gamma);
      const Vec3f u = Spherical_Moment_Components(1.0f, A1, A2, gamma);
      if (irf_zero)
        for (int j = 0; j < 3; ++j) M[j] = v(6) * math_general::cosd_sp(v(7)) * u[j];
      kv = std::max(1, std::abs(at1(A.Vek, a)));
    } else {
      reduce_into_cell(x, n);
      const int vek = at1(A.Vek, a);
      const int partner = vek < 0 ? Opposite_Vector(phase, -vek) : 0;
      // A negative number selects the opposite vector if the phase has one, otherwise the vector
      // itself; 0 counts as 1.
      kv = vek < 0 ? (partner != 0 ? partner : -vek) : vek == 0 ? 1 : vek;
      // Moving the atom by n cells changes its phase by k.n: x = -0.25 with k = 0.5 gives n = 1
      // and adds 0.5. The reduction must therefore come first.
      phase0 = v(12) + dot(n, k_of(kv));
      if (f.Jbt == -1 || f.Jbt == -10 || f.Jbt == -15) {
        R = Spherical_To_Crystal_Moment(v(6), v(7), v(8), cell.Orth_Cr_cel, cell.Lengths);
        I = Spherical_To_Crystal_Moment(v(9), v(10), v(11), cell.Orth_Cr_cel, cell.Lengths);
      } else {
        R = {v(6), v(7), v(8)};
        I = {v(9), v(10), v(11)};
      }
    }
    const std::string label = text::pad_to(at1(A.Atom_Label, a), 6);
    const std::string type = text::pad_to(at1(A.Atom_Type, a), 4);
    const int set = at1(A.Mag, a);
    std::vector<Vec3f> listed;
    for (int i = 1; i <= a_count; ++i) {
      const crystallographic_symmetry::Seitz_Operator_Type& op = at1(ops, i);
      Vec3f y = conical ? x : Transform_Vector(Mat3f{{{static_cast<float>(op.Rotation[0][0]), static_cast<float>(op.Rotation[0][1]), static_cast<float>(op.Rotation[0][2])},
                                                      {static_cast<float>(op.Rotation[1][0]), static_cast<float>(op.Rotation[1][1]), static_cast<float>(op.Rotation[1][2])},
                                                      {static_cast<float>(op.Rotation[2][0]), static_cast<float>(op.Rotation[2][1]), static_cast<float>(op.Rotation[2][2])}}},
                                              x, Vec3f{op.Translation[0], op.Translation[1], op.Translation[2]}, 1);
      std::array<int, 3> n2{};
      reduce_into_cell(y, n2);
      bool seen = false;
      for (const Vec3f& z : listed)
        if (std::fabs(y[0] - z[0]) + std::fabs(y[1] - z[1]) + std::fabs(y[2] - z[2]) <= 0.0003f) seen = true;
      // The first operator to reach a position supplies its moment; later ones are dropped.
      if (seen) continue;
      listed.push_back(y);
      const int kp = kv < 1 || kv > Max_Symmetry_Operators ? 1 : kv;
      // The translations of this image enter apart from those of the atom, which phase0 already
      // holds.
      float p = K.empty() ? 0.0f : dot(n2, k_of(kp));
      p += phase0;
      Vec3f Rp = R, Ip = I;
      if (conical) {
        const std::array<float, 3> k = k_of(kp);
        p = v(8) + p - (k[0] * y[0] + k[1] * y[1] + k[2] * y[2]);
      } else if (set != 0 && set >= 1 && set <= Max_Operator_Matrices && i <= Max_Symmetry_Operators) {
        // Inverted partners find their code in the columns filled above. Set 0 skips this branch
        // and leaves the moments as they are.
        const int e = sym.Mag_Index(set, i);
        const math_3d::Mat3<int> m = Magnetic_Rotation(e);
        Rp = times(m, R);
        Ip = times(m, I);
        p += sym.Mag_Phase(set, i);
      }
      if (conical) {
        fio::write_formatted(unit, "(A,A,1X,3F12.5,5X,A)", "ATOM ", label, y[0], y[1], y[2], type);
        if (irf_zero)
          fio::write_formatted(unit, "(A,5X,6F12.5,F9.5)", "Sk_j ", M[0], M[1], M[2], 0.0f, 0.0f, 0.0f, 0.0f);
        fio::write_formatted(unit, "(A,5X,6F12.5,F9.5)", "Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], p);
      } else if (const int vek = at1(A.Vek, a); vek >= -1 && vek <= 1) {
        fio::write_formatted(unit, "(A,A,1X,3F12.5,5X,A,/,A,5X,6F12.5,F9.5)", "ATOM ", label, y[0], y[1], y[2], type,
                             "Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], p);
      } else {
        fio::write_formatted(unit, "(A,5X,6F12.5,F9.5)", "Sk_j ", Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], p);
      }
    }
  }
}

}  // namespace tlvr::engine
