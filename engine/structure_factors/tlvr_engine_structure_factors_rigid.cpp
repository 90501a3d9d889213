// The structure factor of a rigid-body phase. Once per phase and stamp the
// groups are prepared (set-up, Z-matrix molecules) and the routes found:
// for every refined group parameter (origin, angles, internal coordinates,
// TLS parameters) how much it moves each coordinate and each TLS beta of
// every group atom, by central differences of the placement. Per reflection
// the ordinary structure factor then sums the atoms at their placed
// positions, the group atoms with their TLS betas (0 for other group
// atoms), and passes the derivative of the intensity by each position and
// beta along the routes, which is the full derivative of the returned
// intensity.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_internal.h"
#include "tlvr_engine_structure_factors_rigid_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

namespace fio = tlvr::fortran_io;
using V3 = std::array<float, 3>;

// The step of the central differences (radians, angstroms, cell fractions,
// TLS units): small enough that the placement's curvature stays below 1e-5
// of the derivative, large enough that single-precision rounding does too.
constexpr float step = 5.0e-3f;

struct Parameter {
  int atom_index = 0;  // atom j of the phase (0: a profile slot)
  int slot = 0;
  int number = 0;
  float sign = 1.0f;
};

// Positions (slots 1..3) and betas of every atom of the phase as the set-up
// places them from the values.
void probe(detail::Rigid_Phase_Values v, std::vector<V3>& x, std::vector<std::array<float, 6>>& beta) {
  detail::Rigid_Placement out;
  detail::Place_Rigid_Phase(v, detail::Rigid_Pass::probe, out);
  detail::Place_Rigid_Molecules(v, out.molecule_first, out.molecule_count, out.molecule_base, out, false, false);
  x.resize(static_cast<std::size_t>(v.nat));
  for (int j = 0; j < v.nat; ++j)
    x[static_cast<std::size_t>(j)] = {v.slot[static_cast<std::size_t>(j)][1], v.slot[static_cast<std::size_t>(j)][2],
                                      v.slot[static_cast<std::size_t>(j)][3]};
  beta = out.beta;
}

void build_routes(int ipat, int iph, int nat, int iat0) {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  rb.Position_Routes.resize(Max_Atoms);
  rb.Beta_Routes.resize(Max_Atoms);
  for (int a = iat0 + 1; a <= iat0 + nat && a <= Max_Atoms; ++a) {
    rb.Position_Routes[static_cast<std::size_t>(a - 1)].clear();
    rb.Beta_Routes[static_cast<std::size_t>(a - 1)].clear();
  }
  if (!Derivatives_Wanted(iph)) return;
  const auto& A = Atom_Parameters;
  std::vector<Parameter> parameters;
  for (int j = 1; j <= nat; ++j) {
    const int a = iat0 + j;
    const int number = at1(rb.Label_Number, a);
    if (number == 0) continue;
    std::vector<int> slots = {9, 10, 11};
    if (number == 1) slots.insert(slots.end(), {7, 8, 15, 12, 13, 14});
    for (int s : slots)
      if (A.Atom_Number(a, s) != 0) parameters.push_back({j, s, A.Atom_Number(a, s), A.Atom_Code(a, s) < 0.0f ? -1.0f : 1.0f});
  }
  if (ipat >= 1 && ipat <= Profile_Parameters.Patterns())
    for (int g = at1(rb.Rb_First_Group, iph) + 1; g <= at1(rb.Rb_Last_Group, iph); ++g) {
      const Rigid_Group_Type& G = at1(rb.Groups, g);
      if (G.Rb_Tls != 1) continue;
      for (int k = 1; k <= 21; ++k) {
        const int s = G.Tls_Slot + k;
        const int n = Profile_Parameters.Profile_Number(iph, s, ipat);
        if (n != 0)
          parameters.push_back({0, s, n, Profile_Parameters.Profile_Code(iph, s, ipat) < 0.0f ? -1.0f : 1.0f});
      }
    }
  if (parameters.empty()) return;
  const detail::Rigid_Phase_Values base = detail::Take_Rigid_Phase_Values(ipat, iph, nat, iat0);
  std::vector<V3> xp, xm;
  std::vector<std::array<float, 6>> bp, bm;
  for (const Parameter& p : parameters) {
    detail::Rigid_Phase_Values up = base, down = base;
    float& u = p.atom_index > 0 ? up.slot[static_cast<std::size_t>(p.atom_index - 1)][static_cast<std::size_t>(p.slot)]
                                : up.profile[static_cast<std::size_t>(p.slot)];
    float& d = p.atom_index > 0 ? down.slot[static_cast<std::size_t>(p.atom_index - 1)][static_cast<std::size_t>(p.slot)]
                                : down.profile[static_cast<std::size_t>(p.slot)];
    const float value = u;
    u = value + step;
    d = value - step;
    const double width = static_cast<double>(u) - static_cast<double>(d);
    probe(up, xp, bp);
    probe(down, xm, bm);
    for (int j = 1; j <= nat; ++j) {
      const int a = iat0 + j;
      if (at1(rb.Label_Number, a) == 0) continue;
      const std::size_t i = static_cast<std::size_t>(j - 1);
      Rigid_Route_Block position{p.number, p.sign, {}}, beta{p.number, p.sign, {}};
      bool moves = false, spreads = false;
      for (std::size_t c = 0; c < 3; ++c) {
        const double coefficient = (static_cast<double>(xp[i][c]) - xm[i][c]) / width;
        if (std::fabs(coefficient) <= 1.0e-9) continue;
        position.coefficient[c] = coefficient;
        moves = true;
      }
      for (std::size_t c = 0; c < 6; ++c) {
        const double coefficient = (static_cast<double>(bp[i][c]) - bm[i][c]) / width;
        if (std::fabs(coefficient) <= 1.0e-12) continue;
        beta.coefficient[c] = coefficient;
        spreads = true;
      }
      if (moves) rb.Position_Routes[static_cast<std::size_t>(a - 1)].push_back(position);
      if (spreads) rb.Beta_Routes[static_cast<std::size_t>(a - 1)].push_back(beta);
    }
  }
}

// Whether group g moves its atoms by a TLS description: a TLS group, or a
// satellite of one.
bool tls_motion(int g) {
  if (g < 1 || g > Max_Rigid_Groups) return false;
  const Rigid_Group_Type& G = at1(Rigid_Body_State.Groups, g);
  if (std::abs(G.Rb_Option) == 5) return G.Rb_Tls == 1;
  if (std::abs(G.Rb_Option) != 2 || G.Rb_Ref_Group < 1 || G.Rb_Ref_Group > Max_Rigid_Groups) return false;
  return at1(Rigid_Body_State.Groups, G.Rb_Ref_Group).Rb_Tls == 1;
}

// The orientation file: two records for every free atom and every TLS atom
// (an atom of a TLS group at its centre has betas of 0 and is listed too).
void write_orientation_file(int iph, int nat, int iat0) {
  const int unit = 139 + iph;
  const auto& A = Atom_Parameters;
  const Rigid_Body_State_Type& rb = Rigid_Body_State;
  int g = at1(rb.Rb_First_Group, iph);
  for (int j = 1; j <= nat; ++j) {
    const int a = iat0 + j;
    const std::string typ = text::pad_to(at1(A.Atom_Type, a), 2).substr(0, 2);
    const int number = at1(rb.Label_Number, a);
    if (number == 1) ++g;
    const bool free_atom = number == 0;
    const auto& b = at1(rb.Rb_Beta, a);
    if (!free_atom && !tls_motion(g)) continue;
    fio::write_record(unit, "ATOM      " + typ + fio::fmt("(I2,3F8.5)", j, A.Atom_Value(a, 1), A.Atom_Value(a, 2),
                                                        A.Atom_Value(a, 3)));
    if (free_atom)
      fio::write_record(unit, "BETA      " + typ + fio::fmt("(I2,1X,6F8.5)", j, A.Atom_Value(a, 13), A.Atom_Value(a, 14),
                                                          A.Atom_Value(a, 15), A.Atom_Value(a, 16),
                                                          A.Atom_Value(a, 17), A.Atom_Value(a, 18)));
    else
      fio::write_record(unit, "BETA      " + typ + fio::fmt("(I2,1X,6F8.5)", j, b[0], b[1], b[2], b[3], b[4], b[5]));
  }
}

// The stamp: a new value of the cycle counter makes every phase prepare
// its groups again.
void refresh_stamp() {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  if (Refinement_Control.Current_Cycle == rb.Rb_Stamp) return;
  rb.Rb_Prepared = {};
  rb.Rb_Stamp = Refinement_Control.Current_Cycle;
}

void sum_over_atoms(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                    const std::array<float, 3>& hkl, float ss, float& fc2, bool derivatives) {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  static thread_local std::vector<unsigned char> placed;
  placed.assign(Max_Atoms, 0);
  for (int a = std::max(iat0 + 1, 1); a <= std::min(iat0 + nat, Max_Atoms); ++a)
    placed[static_cast<std::size_t>(a - 1)] = at1(rb.Label_Number, a) != 0 ? 1 : 0;
  detail::Position_Override view;
  view.derivatives = derivatives;
  view.placed = placed;
  if (derivatives) {
    if (rb.Position_Routes.size() != Max_Atoms) rb.Position_Routes.resize(Max_Atoms);
    if (rb.Beta_Routes.size() != Max_Atoms) rb.Beta_Routes.resize(Max_Atoms);
    view.group_routes = rb.Position_Routes;
    view.beta_routes = rb.Beta_Routes;
  }
  view.betas = rb.Rb_Beta;
  detail::Structure_Factor_Sum(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2, &view);
}

}  // namespace

std::vector<std::array<float, 3>> Rigid_Body_Positions(int phase, int natoms, int offset) {
  detail::Rigid_Phase_Values v = detail::Take_Rigid_Phase_Values(1, phase, natoms, offset);
  const detail::Rigid_Phase_Values given = v;
  detail::Rigid_Placement out;
  detail::Place_Rigid_Phase(v, detail::Rigid_Pass::probe, out);
  detail::Place_Rigid_Molecules(v, out.molecule_first, out.molecule_count, out.molecule_base, out, false, false);
  std::vector<std::array<float, 3>> x(static_cast<std::size_t>(v.nat));
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int g = out.group[i];
    const bool placed = g >= 1 && g <= Max_Rigid_Groups && std::abs(out.groups[static_cast<std::size_t>(g - 1)].Rb_Option) != 3;
    const auto& slot = placed ? v.slot[i] : given.slot[i];
    x[i] = {slot[1], slot[2], slot[3]};
  }
  return x;
}

void Strf_Rigid_Body(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                     const std::array<float, 3>& hkl, float ss, float& fc2) {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  refresh_stamp();
  if (at1(rb.Rb_Prepared, iph) == 0) {
    Setup_Rigid_Body_Option(ipat, iph, nat, iat0);
    if (at1(rb.Rb_Molecules_In_Phase, iph) != 0) Rigid_Body_Group_Atoms(iph);
    build_routes(ipat, iph, nat, iat0);
  }
  if (!rb.Ort_Written) {
    write_orientation_file(iph, nat, iat0);
    fio::close_unit(139 + iph);
    rb.Ort_Written = true;
  }
  sum_over_atoms(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2, Derivatives_Wanted(iph));
}

void Partial_Sf_Rigid_Body(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                           const std::array<float, 3>& hkl, float ss, float& fc2) {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  refresh_stamp();
  if (at1(rb.Rb_Prepared, iph) != 1) {
    Check_Rigid_Body_Groups(iph, nat, iat0);
    if (at1(rb.Rb_Molecules_In_Phase, iph) != 0) Rigid_Body_Group_Atoms(iph);
  }
  sum_over_atoms(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2, false);
}

}  // namespace tlvr::engine
