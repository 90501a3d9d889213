// The rigid-body groups of a phase of type 4: recognised from the labels,
// given their option, orientation matrices, origin, satellite references,
// centre of mass and TLS tensors, and their atoms placed in the cell, once
// per phase and stamp. One pass over the phase's atoms serves the set-up of
// the refinement (with its banner, listings and conversions), the quiet
// check of the searches, and the probes that find, by central differences
// of the placement, how every refined group parameter moves the positions
// and the TLS betas of the atoms (the routes of the structure factor).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_rigid_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace m3 = tlvr::math_3d;
namespace geo = tlvr::geometry;
using M3 = crystal_metrics::Mat3<float>;
using V3 = std::array<float, 3>;

namespace {


// ------------------------------------------------------------ the masses
struct Mass_Row {
  // The symbol is two characters wide, with a blank after a one-letter element. Atomic_Mass pads
  // its argument the same way before it compares whole strings, so an entry written "C" instead of
  // "C " would not be found.
  const char* symbol;
  float mass;
};
constexpr Mass_Row mass_table[] = {
    {"H ", 1.0f},     {"D ", 2.0f},     {"LI", 6.94f},    {"BE", 9.01f},    {"B ", 10.81f},   {"C ", 12.01f},
    {"N ", 14.01f},   {"O ", 16.0f},    {"F ", 19.0f},    {"NA", 22.99f},   {"MG", 24.31f},   {"AL", 26.98f},
    {"SI", 28.09f},   {"P ", 30.97f},   {"S ", 32.06f},   {"CL", 35.45f},   {"K ", 39.1f},    {"CA", 40.08f},
    {"SC", 44.96f},   {"TI", 47.9f},    {"V ", 50.94f},   {"CR", 52.0f},    {"MN", 54.94f},   {"FE", 55.85f},
    {"CO", 58.93f},   {"NI", 58.71f},   {"CU", 63.55f},   {"ZN", 65.38f},   {"GA", 69.74f},   {"GE", 72.59f},
    {"AS", 74.92f},   {"SE", 78.96f},   {"BR", 79.9f},    {"RB", 85.47f},   {"SR", 87.62f},   {"Y ", 88.91f},
    {"ZR", 91.22f},   {"NB", 92.91f},   {"MO", 95.94f},   {"TC", 98.91f},   {"RU", 101.07f},  {"RH", 102.91f},
    {"PD", 106.4f},   {"AG", 107.87f},  {"CD", 112.41f},  {"IN", 114.82f},  {"SN", 118.69f},  {"SB", 121.75f},
    {"TE", 127.6f},   {"I ", 126.9f},   {"CS", 132.91f},  {"BA", 137.33f},  {"LA", 138.91f},  {"HF", 178.49f},
    {"TA", 180.95f},  {"W ", 183.85f},  {"RE", 186.21f},  {"OS", 190.2f},   {"IR", 192.22f},  {"PT", 195.09f},
    {"AU", 196.97f},  {"HG", 200.59f},  {"TL", 204.37f},  {"PB", 207.2f},   {"BI", 208.98f},  {"PO", 209.0f},
    {"AT", 210.0f},   {"FR", 223.0f},   {"RA", 226.03f},  {"AC", 227.0f},   {"CE", 140.12f},  {"PR", 140.91f},
    {"ND", 144.24f},  {"PM", 145.0f},   {"SM", 150.4f},   {"EU", 151.96f},  {"GD", 157.25f},  {"TB", 158.93f},
    {"DY", 162.5f},   {"HO", 164.93f},  {"ER", 167.26f},  {"TM", 168.93f},  {"YB", 173.04f},  {"LU", 174.97f},
    {"TH", 232.04f},  {"PA", 231.04f},  {"U ", 238.03f},  {"NP", 237.05f},  {"PU", 244.0f},   {"AM", 243.0f},
    {"CM", 247.0f},   {"BK", 247.0f},   {"CF", 251.0f},   {"ES", 254.0f},   {"FM", 257.0f},   {"MD", 258.0f},
    {"NO", 259.0f},   {"LR", 260.0f}};
// Ties the table to its count of entries, so that a row lost or doubled in editing stops the build
// instead of turning up as an undefined atom during a run.
static_assert(std::size(mass_table) == 98);

V3 times(const M3& m, const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
M3 times(const M3& a, const M3& b) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
// Multiplies by the transpose without forming it. For a rotation the transpose is the inverse, so
// this takes a Cartesian vector into the axes of a group whose frame matrix is m.
V3 transposed_times(const M3& m, const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return r;
}
// dRz/da and dRy/da.
M3 d_rz(float a) { return {{{-std::sin(a), -std::cos(a), 0.0f}, {std::cos(a), -std::sin(a), 0.0f}, {0, 0, 0}}}; }
// The entry of the rotation axis is 0 here, not 1: that component does not change with the angle,
// so its derivative vanishes.
M3 d_ry(float a) { return {{{-std::sin(a), 0.0f, std::cos(a)}, {0, 0, 0}, {-std::cos(a), 0.0f, -std::sin(a)}}}; }

// Every error of the groups ends the run.
[[noreturn]] void stop(std::string_view text) {
  // The message goes out before the program stops; callers rely on this function not returning and
  // have no code to recover behind it.
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}
void to_both(std::string_view line) {
  fio::write_record(7, line);
  Write_Screen_Line(line);
}

// The angles of a group give its matrices.
void set_matrices(Rigid_Group_Type& g, float theta, float phi, float chi) {
  g.Rb_Theta = theta;
  g.Rb_Phi = phi;
  const M3 rz_phi = geo::Rotation_Matrix_Z(phi), ry = geo::Rotation_Matrix_Y(theta), rz_chi = geo::Rotation_Matrix_Z(chi);
  // Rb_Rtp leaves chi out because the placement adds chi to the azimuth of each atom, while Rb_Rot
  // contains all three angles. Using Rb_Rot in the placement would turn the group by chi twice.
  g.Rb_Rtp = times(rz_phi, ry);
  g.Rb_Rz = rz_chi;
  g.Rb_Rot = geo::PhiTheChi_Matrix(phi, theta, chi);
  // Product rule: each matrix has one of the three factors replaced by its derivative. The order
  // is theta, phi, chi, and Group_Atom_Derivatives copies it into its first three rows, so the two
  // must change together.
  g.Rb_dRot = {times(rz_phi, times(d_ry(theta), rz_chi)), times(d_rz(phi), times(ry, rz_chi)),
               times(g.Rb_Rtp, d_rz(chi))};
}

// The internal coordinates of slots 9..11 as r, theta, phi by the kind.
V3 spherical_coordinates(float a, float b, float c, int kind) {
  // Any kind other than 1 (Cartesian) and 2 (cylindrical) passes through unchanged, as r, theta,
  // phi already. Angles are in radians: kind 1 with (0, 3, 4) gives r = 5 and cos(theta) = 0.8.
  V3 out{a, b, c};
  if (kind == 1) {
    m3::get_spheric_coord_sp(V3{a, b, c}, out[0], out[1], out[2]);
  } else if (kind == 2) {
    // Cylindrical values go through Cartesian ones first, so both kinds end in the same conversion
    // and share its conventions for the angles.
    V3 x{};
    m3::get_cart_from_cylin_sp(a, b, c, x);
    m3::get_spheric_coord_sp(x, out[0], out[1], out[2]);
  }
  return out;
}

std::string upper_two(std::string_view s) {
  std::string t = text::pad_to(s.substr(0, std::min<std::size_t>(2, s.size())), 2);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return t;
}

// The groups and the Z-matrix groups of the type-4 phases before `phase`,
// counted from their labels and P6 (the numbering does not depend on which
// phase is prepared first).
void groups_before(int phase, int& groups, int& molecules) {
  groups = 0;
  molecules = 0;
  int offset = 0;
  for (int q = 1; q < phase && q <= Max_Phases; ++q) {
    const Phase_Flags_Type& f = at1(Phase_Flags, q);
    // The clamp keeps offset + n within Max_Atoms, so offset never passes the end of the atom
    // table and the upper bound of the next clamp stays at zero or above.
    const int n = std::clamp(f.Nat, 0, Max_Atoms - offset);
    if (f.Jbt == 4)
      for (int a = offset + 1; a <= offset + n; ++a) {
        std::string prefix;
        int number = 0;
        Split_Label(at1(Atom_Parameters.Atom_Label, a), prefix, number);
        // A group is counted at its first atom, the one whose label number is 1; free atoms and
        // further atoms add nothing.
        if (number != 1) continue;
        ++groups;
        // P6 may be negative and carry hundredths, so the option is the absolute value of its
        // nearest integer: -4.00 counts as 4. A Z-matrix group raises both counts, as it takes a
        // group number as well as a molecule number.
        const int option = std::abs(Nint(Atom_Parameters.Atom_Value(a, 6)));
        if (option == 4) ++molecules;
      }
    // The offset moves on for phases of other types too, because their atoms occupy the same table
    // in front of the later phases.
    offset += n;
  }
}

}  // namespace

// ------------------------------------------------------------ labels, masses
void Split_Label(std::string_view label, std::string& prefix, int& number) {
  // The prefix is at most two characters from before the first digit, padded to two. "C12" gives
  // "C " and 12; "FE3" gives "FE" and 3. The prefix later decides whether an atom may belong to
  // the current group.
  const std::string_view t = text::trimmed(label);
  const std::size_t j = t.find_first_of("0123456789");
  if (j == std::string_view::npos) {
    prefix = text::pad_to(t.substr(0, std::min<std::size_t>(2, t.size())), 2);
    number = 0;
    return;
  }
  prefix = text::pad_to(t.substr(0, std::min<std::size_t>(2, j)), 2);
  // The number as the reader's label tests classify the label: none, first
  // atom, or a further atom (-1 for a tail that is no integer of 2 or more).
  if (Has_No_Digit(t)) {
    number = 0;
    return;
  }
  if (Label_Number_Is_One(t)) {
    number = 1;
    return;
  }
  long long n = 0;
  bool integer = true;
  for (char c : t.substr(j)) {
    // The limit is tested before the multiplication: n is at most 100000000 there, so the new
    // value is at most 1000000009 and fits an int when it is returned.
    if (c < '0' || c > '9' || n > 100000000) {
      integer = false;
      break;
    }
    n = 10 * n + (c - '0');
  }
  // -1 still marks an atom of a group, since callers test for 0 and 1 and treat the rest as
  // further atoms. For a tail "2A" the loop stops at the letter and the result is -1.
  number = integer && n >= 2 ? static_cast<int>(n) : -1;
}

// The symbol is changed in place to its padded, upper-case form. When it is not in the table,
// error is 1 and mass keeps the value it had, so the caller must test error before using mass.
void Atomic_Mass(std::string& symbol, float& mass, int& error) {
  error = 0;
  symbol = text::pad_to(symbol, 2).substr(0, 2);
  for (char& c : symbol)
    if (static_cast<unsigned char>(c) > 96) c = static_cast<char>(c - 32);
  for (const Mass_Row& row : mass_table)
    if (symbol == row.symbol) {
      mass = row.mass;
      return;
    }
  error = 1;
}

// The result is stored by rows: element 6*i + k is the derivative of position component i by
// parameter k, in the order theta_g, phi_g, chi_g, r, theta_a, phi_a. The derivative of y by r is
// therefore element 6*1 + 3 = 9.
void Rigid_Body_Position_Jacobian(float theta_g, float phi_g, float chi_g, float r, float theta_a, float phi_a,
                                  std::array<float, 18>& j) {
  const float sp = std::sin(phi_g), cp = std::cos(phi_g), st = std::sin(theta_g), ct = std::cos(theta_g);
  const float sa = std::sin(theta_a), ca = std::cos(theta_a), sx = std::sin(chi_g + phi_a),
              cx = std::cos(chi_g + phi_a);
  // The position in the group's axes, with chi_g already added to phi_a. Both angles turn about
  // the same z axis, which is why their columns in du are equal.
  const V3 u = {r * sa * cx, r * sa * sx, r * ca};
  // du/dq for q = theta_g, phi_g, chi_g, r, theta_a, phi_a (0 for the group
  // angles theta_g, phi_g, which act through the matrix).
  const std::array<V3, 6> du = {V3{0, 0, 0},        V3{0, 0, 0},        V3{-r * sa * sx, r * sa * cx, 0},
                                V3{sa * cx, sa * sx, ca}, V3{r * ca * cx, r * ca * sx, -r * sa},
                                V3{-r * sa * sx, r * sa * cx, 0}};
  const M3 rz = {{{cp, -sp, 0}, {sp, cp, 0}, {0, 0, 1}}}, ry = {{{ct, 0, st}, {0, 1, 0}, {-st, 0, ct}}};
  const M3 m = times(rz, ry);
  const M3 dm_theta = times(rz, d_ry(theta_g)), dm_phi = times(d_rz(phi_g), ry);
  for (int k = 0; k < 6; ++k) {
    V3 d = times(m, du[k]);
    // For the two angles inside the matrix, du is zero and the change comes from the derivative of
    // the matrix applied to the fixed vector u; this replaces the zero product just formed.
    if (k == 0) d = times(dm_theta, u);
    if (k == 1) d = times(dm_phi, u);
    for (int i = 0; i < 3; ++i) j[static_cast<std::size_t>(6 * i + k)] = d[i];
  }
}

// Rows 0 to 2 are the derivatives by theta, phi and chi of the group, rows 3 to 5 those by the
// atom's own three coordinates. The matrices and spherical coordinates come from the shared state,
// so the phase must have been placed and stored first.
void Group_Atom_Derivatives(int g, int a, std::array<std::array<float, 3>, 6>& j) {
  const Rigid_Group_Type& group = at1(Rigid_Body_State.Groups, g);
  const V3 s = at1(Rigid_Body_State.Rb_Sph_Coor, a);
  V3 x{};
  // x is the atom in the group's axes before any rotation, chi included, because the matrices of
  // Rb_dRot contain the chi factor themselves.
  m3::get_cart_from_spher_sp(s[0], s[1], s[2], x);
  for (int k = 0; k < 3; ++k) j[static_cast<std::size_t>(k)] = times(group.Rb_dRot[static_cast<std::size_t>(k)], x);
  // P(q, i): the derivative of x_i by the internal coordinate q of the kind.
  M3 p{};
  const float r = s[0], t = s[1], f = s[2];
  // The derivatives must be by the numbers that are actually refined in slots 9 to 11, so the kind
  // of the atom decides them, although the position was built from spherical values for each kind.
  switch (at1(Atom_Parameters.Mag, a)) {
    case 1:
      p = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      break;
    case 2: {
      // The cylindrical radius and angle are read from the slots, since s holds the spherical
      // form, whose r and theta are different quantities.
      const float rho = Atom_Parameters.Atom_Value(a, 9), phi = Atom_Parameters.Atom_Value(a, 10);
      p = {{{std::cos(phi), std::sin(phi), 0}, {-rho * std::sin(phi), rho * std::cos(phi), 0}, {0, 0, 1}}};
      break;
    }
    default:  // spherical, and the kinds without a frame of their own
      p = {{{std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)},
            {r * std::cos(t) * std::cos(f), r * std::cos(t) * std::sin(f), -r * std::sin(t)},
            {-r * std::sin(t) * std::sin(f), r * std::sin(t) * std::cos(f), 0}}};
      break;
  }
  // The derivative of M x by q: sum over i of M(i, k) P(q, k).
  for (int q = 0; q < 3; ++q) j[static_cast<std::size_t>(3 + q)] = times(group.Rb_Rot, p[q]);
}

// ------------------------------------------------------------ the pass
namespace detail {

// The pass works on this copy and not on the tables, so a value can be shifted and the phase
// placed again without disturbing the state; store writes the values back when they are to be
// kept.
Rigid_Phase_Values Take_Rigid_Phase_Values(int ipat, int iph, int nat, int iat0) {
  Rigid_Phase_Values v;
  v.ipat = ipat;
  v.iph = iph;
  v.iat0 = std::clamp(iat0, 0, Max_Atoms);
  // Cuts the atoms to what is left of the table after iat0. A count that is too large is hidden by
  // this, so callers compare their own nat with Max_Atoms beforehand.
  v.nat = std::clamp(nat, 0, Max_Atoms - v.iat0);
  v.slot.resize(static_cast<std::size_t>(v.nat));
  for (int j = 1; j <= v.nat; ++j)
    for (int s = 1; s <= Atom_Parameter_Slots; ++s)
      v.slot[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(s)] = Atom_Parameters.Atom_Value(v.iat0 + j, s);
  const int patterns = Profile_Parameters.Patterns();
  // One element more than there are slots, so that slots keep their numbers from 1 as index. With
  // a pattern number out of range the values stay zero.
  v.profile.assign(Profile_Parameter_Slots + 1, 0.0f);
  if (ipat >= 1 && ipat <= patterns)
    for (int s = 1; s <= Profile_Parameter_Slots; ++s)
      v.profile[static_cast<std::size_t>(s)] = Profile_Parameters.Profile_Value(iph, s, ipat);
  return v;
}

void Place_Rigid_Phase(Rigid_Phase_Values& v, Rigid_Pass pass, Rigid_Placement& out) {
  // The check pass places options 1 and 2 and leaves out TLS, centres of mass and the options that
  // need more preparation. Only the set-up pass writes messages ahead of a stop.
  const bool full = pass != Rigid_Pass::check;
  const bool talk = pass == Rigid_Pass::setup;
  // The groups are placed in the phase's own cell: the positions they give
  // are the phase's, shared by every pattern.
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(v.iph);
  const M3& K = cell.Cr_Orth_cel;
  const M3& O = cell.Orth_Cr_cel;
  const auto& A = Atom_Parameters;
  const std::size_t n = static_cast<std::size_t>(v.nat);
  // The per-atom results are cleared before the loop, because atoms that are skipped below keep
  // these zeros: group 0 means a free atom and tls_group 0 an atom without TLS betas.
  out.cart.assign(n, V3{});
  out.sph.assign(n, V3{});
  out.beta.assign(n, {});
  out.group.assign(n, 0);
  out.prefix.assign(n, std::string());
  out.number.assign(n, 0);
  out.tls_group.assign(n, 0);
  out.respherical.clear();
  if (v.nat > Max_Atoms) stop(" Number of atoms greater than the maximum:" + fio::fmt("(I3)", Max_Atoms));
  int molecules_before = 0;
  groups_before(v.iph, out.first_group, molecules_before);
  out.molecule_first.clear();
  out.molecule_count.clear();
  out.molecule_base = molecules_before;
  // Group numbers run on through the phases. If two groups come before this phase, its first group
  // is number 3, and first_group = 2 is the number just before it.
  int g = out.first_group;
  int tls_slot = Tls_First_Slot;
  auto slot = [&](int j, int s) -> float& { return v.slot[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(s)]; };
  auto group = [&](int k) -> Rigid_Group_Type& { return out.groups[static_cast<std::size_t>(k - 1)]; };
  const int cry = std::abs(Run_Flags.Cry);
  M3 frame{};  // the frame of the current option-3 group
  // Labels are split for the whole phase before the main loop, because the search for a
  // satellite's reference group runs over the label numbers of atoms the loop may not have
  // reached.
  for (int j = 1; j <= v.nat; ++j)
    Split_Label(at1(A.Atom_Label, v.iat0 + j), out.prefix[static_cast<std::size_t>(j - 1)],
                out.number[static_cast<std::size_t>(j - 1)]);
  for (int j = 1; j <= v.nat; ++j) {
    const int a = v.iat0 + j;
    const std::size_t i = static_cast<std::size_t>(j - 1);
    const int number = out.number[i];
    if (number == 0) {
      // For a free atom the Cartesian position is measured from the cell origin; for a group atom
      // it is measured from the group's origin. The two kinds must not be mixed in differences.
      out.cart[i] = times(K, V3{slot(j, 1), slot(j, 2), slot(j, 3)});
      continue;
    }
    if (number == 1) {
      ++g;
      if (g > Max_Rigid_Groups) stop("  Number of groups greater than maximum: " + fio::fmt("(I3)", Max_Rigid_Groups));
      Rigid_Group_Type& G = group(g);
      // Starts from an empty group, so that mass and centre of mass do not carry over from an
      // earlier placement into the running sums below.
      G = Rigid_Group_Type{};
      G.Rb_Label = out.prefix[i];
      // A negative P6 asks for the listing of the group in second_pass, so dropping the sign here
      // keeps the group out of it.
      if (cry >= 2) slot(j, 6) = std::fabs(slot(j, 6));
      const float p6 = slot(j, 6);
      int option = Nint(p6);
      // The hundredths of P6 are a second number. P6 = 2.03 gives option 2 and 3; P6 = -3.01 gives
      // option -3 and, after the absolute value, 1. For a satellite it is the number of the
      // reference group, otherwise 1 asks for the centre of mass.
      G.Rb_Ipg = std::abs(Nint((p6 - static_cast<float>(option)) * 100.0f));
      if (option == 0) {
        option = 1;
        slot(j, 6) = 1.0f;
      }
      G.Rb_Option = option;
      // Chi stays zero unless a case below reads slot 15. A satellite never reads it, so its
      // rotation about its axis lies in the azimuths of its atoms.
      float theta = slot(j, 7), phi = slot(j, 8), chi = 0.0f;
      switch (std::abs(option)) {
        case 5:
          if (!full) break;
          G.Rb_Tls = 1;
          // The group needs slots tls_slot + 1 to tls_slot + 21, so the last start that fits is
          // Profile_Parameter_Slots - 21. The test must come before p is used, which does no range
          // check.
          if (tls_slot > Profile_Parameter_Slots - 21) {
            if (talk)
              to_both("==> Dimension of MPAR = " + fio::fmt("(I5)", Profile_Parameter_Slots) +
                      " too low ! Dimension required : " + fio::fmt("(I5)", tls_slot + 21));
            stop("Dimension out of range with TLS option");
          }
          G.Tls_Slot = tls_slot;
          {
            auto p = [&](int k) -> float& { return v.profile[static_cast<std::size_t>(tls_slot + k)]; };
            // The second of the first three S values is not free: it is set so that the three add
            // to zero. With 0.02 and 0.01 in slots 13 and 15, slot 14 becomes -0.03, whatever was
            // there. It must be set before S is copied.
            p(14) = -(p(13) + p(15));
            for (int k = 0; k < 6; ++k) G.Rb_T[static_cast<std::size_t>(k)] = p(1 + k);
            for (int k = 0; k < 6; ++k) G.Rb_L[static_cast<std::size_t>(k)] = p(7 + k);
            for (int k = 0; k < 9; ++k) G.Rb_S[static_cast<std::size_t>(k)] = p(13 + k);
          }
          // Each TLS group takes the next block of 21 profile slots, in the order in which the
          // groups stand in the phase; moving a group in the atom list therefore moves its
          // tensors.
          tls_slot += 21;
          chi = slot(j, 15);
          break;
        case 4:
          // The molecule is noted by its first atom in the whole table, with a count of zero; the
          // first atom itself is counted further down like the others.
          out.molecule_first.push_back(a);
          out.molecule_count.push_back(0);
          if (full) chi = slot(j, 15);
          break;
        case 3:
          if (!full) break;
          // The frame is derived from positions in the set-up only. Any other full pass takes the
          // angles from slots 7, 8 and 15, as they were written here.
          if (pass == Rigid_Pass::setup) {
            float ph = 0, th = 0, ch = 0;
            // Slots 9 to 11 of the first atom hold a point for the frame at this moment. The same
            // slots are overwritten with its spherical coordinates later in this turn of the loop,
            // so the frame has to be built first.
            geo::Get_Local_Frame(V3{slot(j, 1), slot(j, 2), slot(j, 3)}, V3{slot(j, 9), slot(j, 10), slot(j, 11)},
                                 V3{slot(j, 12), slot(j, 13), slot(j, 14)}, K, ph, th, ch, &frame);
            slot(j, 7) = th;
            slot(j, 8) = ph;
            slot(j, 15) = ch;
            // From the next pass on the group reads as option 1, with angles and spherical
            // coordinates filled in. The sign is kept, and G.Rb_Option stays at 3 for the rest of
            // this set-up and its listing.
            slot(j, 6) = p6 >= 0.0f ? 1.0f : -1.0f;
            theta = th;
            phi = ph;
          }
          chi = slot(j, 15);
          break;
        case 2: {
          const int r = G.Rb_Ipg;
          G.Rb_Ref_Group = r;
          const float p16 = slot(j, 16);
          // P16 packs two atom numbers of the whole table: 12.15 means atoms 12 and 15, and 12.00
          // gives 0 as the second, meaning there is none.
          G.Rb_Ref_Atom1 = Nint(p16);
          G.Rb_Ref_Atom2 = std::abs(Nint((p16 - static_cast<float>(G.Rb_Ref_Atom1)) * 100.0f));
          // The reference group is one of this phase's groups: the atoms
          // before the phase's first group belong to none.
          int count = out.first_group;
          bool found = false;
          // Counts group starts until the named atom is met and accepts it only while the count
          // equals r. With first_group = 2 and r = 4, the atom must stand after the phase's second
          // group start and before its third. Success also proves that ref1 below lies within the
          // phase.
          for (int k = 1; k <= v.nat && !found && r > out.first_group; ++k) {
            if (out.number[static_cast<std::size_t>(k - 1)] == 1) ++count;
            found = count == r && v.iat0 + k == G.Rb_Ref_Atom1;
          }
          if (!found) {
            if (talk) {
              Write_Screen_Line(" => The satellite group No" + fio::fmt("(I2)", g) + " has not a reference group");
              Write_Screen_Line("   or the reference group is not correct");
            }
            stop(" Satellite group without ref. group");
          }
          // The satellite uses the angles and positions of its reference group from this same
          // pass, so that group must have been placed already.
          if (r >= g) stop("Put Main Group before its satellites");
          const int ref1 = G.Rb_Ref_Atom1 - v.iat0, ref2 = G.Rb_Ref_Atom2 - v.iat0;
          // A second reference atom outside the phase would leave the
          // direction undefined.
          if (G.Rb_Ref_Atom2 != 0 && (ref2 < 1 || ref2 > v.nat)) {
            if (talk) {
              Write_Screen_Line(" => The satellite group No" + fio::fmt("(I2)", g) + " has not a reference group");
              Write_Screen_Line("   or the reference group is not correct");
            }
            stop(" Satellite group without ref. group");
          }
          // Slots 1 to 3 of the reference atom were renewed earlier in this pass. A shift of the
          // main group thus carries through to its satellites, in probes as well.
          const V3 x1 = {slot(ref1, 1), slot(ref1, 2), slot(ref1, 3)};
          for (int k = 0; k < 3; ++k) slot(j, 12 + k) = x1[static_cast<std::size_t>(k)];
          G.Rb_Ref1 = x1;
          // Without a second atom the satellite takes its axis direction from the reference group;
          // with one, the axis runs along the line from the second atom to the first.
          if (G.Rb_Ref_Atom2 == 0) {
            theta = group(r).Rb_Theta;
            phi = group(r).Rb_Phi;
          } else {
            G.Rb_Ref2 = {slot(ref2, 1), slot(ref2, 2), slot(ref2, 3)};
            // The difference is made Cartesian before the angles are taken, because angles between
            // fractional coordinates have no geometric meaning in an oblique cell.
            const V3 d = times(K, V3{x1[0] - G.Rb_Ref2[0], x1[1] - G.Rb_Ref2[1], x1[2] - G.Rb_Ref2[2]});
            float rr = 0;
            m3::get_spheric_coord_sp(d, rr, theta, phi);
          }
          slot(j, 7) = theta;
          slot(j, 8) = phi;
          break;
        }
        case 1:
          chi = slot(j, 15);
          break;
        default:
          if (full) {
            if (talk) to_both(" => Group No" + fio::fmt("(I2)", g) + " unknown option");
            stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
          }
          break;
      }
      G.Rb_Chi = chi;
      set_matrices(G, theta, phi, chi);
      // A satellite sits on its first reference atom. This origin is fractional and is added after
      // the rotated Cartesian position has been converted.
      G.Rb_Origin = std::abs(option) == 2 ? G.Rb_Ref1 : V3{slot(j, 12), slot(j, 13), slot(j, 14)};
    }
    // Also protects group(g) below: without a group start in this phase, g would still point to a
    // group of an earlier phase, or to none.
    if (g <= out.first_group) {
      stop(" Atom " + std::string(text::trimmed(at1(A.Atom_Label, a))) +
           ": a further atom of a rigid-body group before the first atom of any group of its phase");
    }
    Rigid_Group_Type& G = group(g);
    out.group[i] = g;
    // The group does not end at a free atom, so a later atom with number 2 or more is still taken
    // as part of the last group started; its prefix has to agree.
    if (out.prefix[i] != G.Rb_Label) {
      if (talk) Write_Screen_Line(" =>PB : Atoms in a group must have the same label i.e \"" + G.Rb_Label + "\"");
      stop("  Atoms in a group must have the same label");
    }
    const int option = std::abs(G.Rb_Option);
    if (option == 4) {
      // Atoms of a Z-matrix group are counted but not placed in this pass: their slots are left
      // alone and their entries in cart and sph stay zero.
      ++out.molecule_count.back();
      continue;
    }
    if (!full && option != 1 && option != 2) continue;
    V3 sph{};
    if (option == 3 && pass == Rigid_Pass::setup) {
      const V3& o = G.Rb_Origin;
      const V3 d = times(K, V3{slot(j, 1) - o[0], slot(j, 2) - o[1], slot(j, 3) - o[2]});
      // Option 3 works backwards from given positions: the vector from the origin, turned into the
      // group's axes, yields the spherical coordinates from which the lines below rebuild the
      // position.
      const V3 u = transposed_times(frame, d);
      m3::get_spheric_coord_sp(u, sph[0], sph[1], sph[2]);
      for (int k = 0; k < 3; ++k) slot(j, 9 + k) = sph[static_cast<std::size_t>(k)];
      // The kind is changed later, in store, since the pass itself leaves the shared tables
      // untouched.
      out.respherical.push_back(a);  // read as spherical from now on
    } else {
      // An option 3 group met outside the set-up already has r, theta, phi in its slots, so its
      // kind is taken as 0 whatever the table says.
      const int kind = option == 3 ? 0 : at1(A.Mag, a);
      sph = spherical_coordinates(slot(j, 9), slot(j, 10), slot(j, 11), kind);
    }
    out.sph[i] = sph;
    const float c = G.Rb_Chi;
    // Adding chi to the azimuth is the same as a rotation by chi about z: azimuth 0.2 with chi 0.5
    // places the atom at 0.7, and Rb_Rtp then supplies the other two turns.
    const V3 u = {sph[0] * std::sin(sph[1]) * std::cos(sph[2] + c), sph[0] * std::sin(sph[1]) * std::sin(sph[2] + c),
                  sph[0] * std::cos(sph[1])};
    const V3 cart = times(G.Rb_Rtp, u);
    out.cart[i] = cart;
    const V3 f = times(O, cart);
    for (int k = 0; k < 3; ++k) slot(j, 1 + k) = f[static_cast<std::size_t>(k)] + G.Rb_Origin[static_cast<std::size_t>(k)];
    // The centre of mass of the group (of the reference group for a
    // satellite, with the atom's position from that group's origin).
    if (!full) continue;
    const int owner = option == 2 ? G.Rb_Ref_Group : g;
    // The range is tested first, as group does no check. The satellite test is needed because the
    // hundredths of a satellite's P6 are a group number: one that refers to group 1 would
    // otherwise look like a request for a centre of mass.
    if (owner < 1 || owner > Max_Rigid_Groups || group(owner).Rb_Ipg != 1 || std::abs(group(owner).Rb_Option) == 2)
      continue;
    V3 w = cart;
    if (option == 2) {
      const int ref1 = G.Rb_Ref_Atom1 - v.iat0;
      // A satellite atom is measured from its reference atom, so adding that atom's own vector
      // from the main group's origin brings both into one system of axes and origin.
      if (ref1 >= 1 && ref1 <= v.nat)
        for (int k = 0; k < 3; ++k) w[static_cast<std::size_t>(k)] += out.cart[static_cast<std::size_t>(ref1 - 1)][static_cast<std::size_t>(k)];
    }
    std::string element = upper_two(at1(A.Atom_Type, a));
    float mass = 0.0f;
    int error = 0;
    Atomic_Mass(element, mass, error);
    if (error != 0) {
      if (talk) to_both(" => Undefined atom : " + at1(A.Atom_Type, a) + " in centre of mass calculations");
      stop(" Problem with IPG=1 option");
    }
    Rigid_Group_Type& M = group(owner);
    // Running weighted mean, so no second loop is needed. With carbon (12.01) at x = 0, adding
    // oxygen (16.0) at x = 1 gives 16.0 / 28.01 = 0.571. The new total is stored last, because the
    // three components all need the old one.
    const float total = M.Rb_Mass;
    for (int k = 0; k < 3; ++k)
      M.Rb_Cm[static_cast<std::size_t>(k)] = (M.Rb_Cm[static_cast<std::size_t>(k)] * total + mass * w[static_cast<std::size_t>(k)]) / (total + mass);
    M.Rb_Mass = total + mass;
  }
  out.last_group = g;
  // The TLS betas of the atoms of TLS groups and of their satellites: U at
  // the atom's position from the TLS origin (the group origin shifted by its
  // centre of mass).
  if (!full) return;
  // A separate loop, because the centre of mass is complete only after the last atom of the group
  // and of its satellites has been added.
  for (int j = 1; j <= v.nat; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    if (out.group[i] == 0) continue;
    const Rigid_Group_Type& G = group(out.group[i]);
    int t = out.group[i];
    V3 p = out.cart[i];
    if (std::abs(G.Rb_Option) == 2) {
      // A satellite has no tensors of its own and moves with those of its reference group, if that
      // is a TLS group; otherwise the test below passes it over.
      t = G.Rb_Ref_Group;
      const int ref1 = G.Rb_Ref_Atom1 - v.iat0;
      if (ref1 >= 1 && ref1 <= v.nat)
        for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(k)] += out.cart[static_cast<std::size_t>(ref1 - 1)][static_cast<std::size_t>(k)];
    } else if (std::abs(G.Rb_Option) != 5) {
      continue;
    }
    if (t < 1 || t > Max_Rigid_Groups || group(t).Rb_Tls != 1) continue;
    const Rigid_Group_Type& T = group(t);
    // If no centre of mass was asked for, it is still zero here and the TLS origin is the group's
    // origin itself.
    for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(k)] -= T.Rb_Cm[static_cast<std::size_t>(k)];
    out.beta[i] = Tls_Betas(Tls_Tensor_U(T.Rb_T, T.Rb_L, T.Rb_S, p), O);
    out.tls_group[i] = t;
  }
}

}  // namespace detail

namespace {

constexpr float deg = 57.29578f;

// The pass's results into the state and the values back into the tables.
void store(const detail::Rigid_Phase_Values& v, const detail::Rigid_Placement& out) {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  for (int j = 1; j <= v.nat; ++j)
    for (int s = 1; s <= Atom_Parameter_Slots; ++s)
      Atom_Parameters.Atom_Value(v.iat0 + j, s) = v.slot[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(s)];
  // The state's group table is shared by the phases, so only the numbers that belong to this one
  // are replaced.
  for (int g = out.first_group + 1; g <= out.last_group; ++g) {
    const Rigid_Group_Type& G = out.groups[static_cast<std::size_t>(g - 1)];
    at1(rb.Groups, g) = G;
    // Slot 14 of the block is the one profile value the pass computes itself, so it alone goes
    // back to the table. With the pattern out of range there is no place to write it.
    if (G.Rb_Tls == 1 && v.ipat >= 1 && v.ipat <= Profile_Parameters.Patterns())
      Profile_Parameters.Profile_Value(v.iph, G.Tls_Slot + 14, v.ipat) =
          v.profile[static_cast<std::size_t>(G.Tls_Slot + 14)];
  }
  for (int j = 1; j <= v.nat; ++j) {
    const int a = v.iat0 + j;
    const std::size_t i = static_cast<std::size_t>(j - 1);
    at1(rb.Label_Prefix, a) = out.prefix[i];
    at1(rb.Label_Number, a) = out.number[i];
    at1(rb.Rb_Cart, a) = out.cart[i];
    at1(rb.Rb_Sph_Coor, a) = out.sph[i];
    at1(rb.Rb_Beta, a) = out.beta[i];
  }
  // Marks the converted atoms as spherical, to match the r, theta, phi now in their slots. Left at
  // the old kind, the next pass would convert these values a second time.
  for (int a : out.respherical) at1(Atom_Parameters.Mag, a) = 0;
  // The first number is exclusive: the groups of the phase are first + 1 to last, and equal values
  // mean that it has none.
  at1(rb.Rb_First_Group, v.iph) = out.first_group;
  at1(rb.Rb_Last_Group, v.iph) = out.last_group;
  const int molecules = static_cast<int>(out.molecule_first.size());
  at1(rb.Rb_Molecules_In_Phase, v.iph) = molecules;
  rb.Rb_Molecule_Base = out.molecule_base;
  rb.Rb_Molecule_Index = out.molecule_base + molecules;
  // Molecules are numbered across phases like the groups. If one came before, base is 1 and the
  // first of this phase goes to entry 2; the bound keeps the writes inside the tables.
  for (int k = 0; k < molecules && out.molecule_base + k < Max_Rigid_Groups; ++k) {
    at1(rb.Rb_First_Atom, out.molecule_base + k + 1) = out.molecule_first[static_cast<std::size_t>(k)];
    at1(rb.Rb_Atom_Count, out.molecule_base + k + 1) = out.molecule_count[static_cast<std::size_t>(k)];
  }
}

void banner() {
  const std::string title = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string credit =
      text::pad_to("Rigid bodies, satellites, Z-matrix molecules and TLS groups of this engine", 72);
  const std::string rule(72, '=');
  Write_Screen_Line("");
  Write_Screen_Line("        " + title);
  Write_Screen_Line("");
  Write_Screen_Line("    " + credit);
  Write_Screen_Line("    " + rule);
  for (std::string_view line : {std::string(), "        " + title, std::string(), "    " + credit, "    " + rule})
    fio::write_record(7, line);
}

std::string label_of(int a) { return text::pad_to(at1(Atom_Parameters.Atom_Label, a), 6); }

// The listings of the set-up and the Uij of the free atoms turned into betas.
void second_pass(int iph, int nat, int iat0) {
  // Reads the stored state, so it must run after store. Apart from the listings it changes slots 7
  // and 13 to 18 of free atoms.
  const Rigid_Body_State_Type& rb = Rigid_Body_State;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(iph);
  auto value = [](int a, int s) -> float& { return Atom_Parameters.Atom_Value(a, s); };
  const int first = at1(rb.Rb_First_Group, iph), last = at1(rb.Rb_Last_Group, iph);
  bool listed = false;
  for (int g = first + 1; g <= last; ++g) listed = listed || at1(rb.Groups, g).Rb_Option < 0;
  if (listed) to_both("==========> Phase " + fio::fmt("(I2)", iph));
  for (int g = first + 1; g <= last; ++g) {
    const Rigid_Group_Type& G = at1(rb.Groups, g);
    if (std::abs(G.Rb_Option) != 3 || G.Rb_Ipg != 1) continue;
    // The centre of mass is Cartesian and measured from the group origin; it is made fractional
    // first and then shifted by the fractional origin.
    const V3 c = times(cell.Orth_Cr_cel, G.Rb_Cm);
    fio::write_record(7, "");
    fio::write_record(7, " => Mass of RBG no.: " + fio::fmt("(I2)", g) + " is " + fio::fmt("(F8.1)", G.Rb_Mass) +
                             " atomic units");
    fio::write_record(7, " => Fractional coordinates of the Center of Mass:" +
                             fio::fmt("(3F9.4)", c[0] + G.Rb_Origin[0], c[1] + G.Rb_Origin[1], c[2] + G.Rb_Origin[2]));
  }
  // The group number is not looked up but counted again at each label number 1, so this loop has
  // to follow the same order and the same rule as the placement.
  int g = first;
  for (int j = 1; j <= nat; ++j) {
    const int a = iat0 + j;
    const int number = at1(rb.Label_Number, a);
    if (number == 0) {
      if (value(a, 6) < 0.0f)
        to_both(" " + label_of(a) + fio::fmt("(3F6.3)", value(a, 1), value(a, 2), value(a, 3)) + "  Biso:" +
                fio::fmt("(F6.3)", value(a, 4)));
      float sum = 0.0f;
      for (int s = 13; s <= 18; ++s) sum += std::fabs(value(a, s));
      // With the six values practically zero there is nothing to convert, and the atom is left
      // before its flag in slot 7 is examined.
      if (sum < 1.0e-7f) continue;
      // 1 means the six values are Uij and must become betas, 0 that they are betas already;
      // another value ends the run.
      const int flag = Nint(value(a, 7));
      if (flag == 1) {
        const std::array<float, 6> u = {value(a, 13), value(a, 14), value(a, 15), value(a, 16), value(a, 17), value(a, 18)};
        const std::array<float, 6> beta = Tls_Betas(u, cell.Orth_Cr_cel);
        for (int s = 0; s < 6; ++s) value(a, 13 + s) = beta[static_cast<std::size_t>(s)];
      } else if (flag != 0) {
        Write_Screen_Line("Error in converting atomic temperature factors");
        stop("Parameter xl(iat,15) is 1 (Uij)");
      }
      if (value(a, 8) < 0.0f) {
        const std::string head = "==> Converting Uij factors into Betaij factors";
        const std::string betas = " Betaij: " + fio::fmt("(6F10.5)", value(a, 13), value(a, 14), value(a, 15),
                                                        value(a, 16), value(a, 17), value(a, 18));
        fio::write_record(7, head);
        fio::write_record(7, betas);
        if (flag != 0) {
          Write_Screen_Line(head);
          Write_Screen_Line(betas);
        }
      }
      // Clears the flag after the conversion, so that another set-up of the phase does not convert
      // the betas once more.
      value(a, 7) = 0.0f;
      continue;
    }
    if (number == 1) ++g;
    if (g <= first || g > Max_Rigid_Groups) continue;
    const Rigid_Group_Type& G = at1(rb.Groups, g);
    if (G.Rb_Option >= 0) continue;
    const int option = -G.Rb_Option;
    const std::string label = G.Rb_Label;
    if (number == 1) {
      if (option == 1 || option == 3 || option == 5) {
        to_both("==> Standard option : rigid-body group " + label + " Nr " + fio::fmt("(I2)", g));
        if (option == 3) to_both(" ==> Generating spherical coordinates");
      } else if (option == 2) {
        // With one reference atom its label is printed in both places, since atom number 0 has no
        // label.
        const int r1 = G.Rb_Ref_Atom1, r2 = G.Rb_Ref_Atom2 == 0 ? G.Rb_Ref_Atom1 : G.Rb_Ref_Atom2;
        const auto safe = [](int atom) { return atom >= 1 && atom <= Max_Atoms ? label_of(atom) : std::string(6, ' '); };
        to_both(" ==> Satellite group " + label + " Nr " + fio::fmt("(I2)", g) + "  -> reference atoms : (" +
                safe(r1) + "," + safe(r2) + ") of group Nr " + fio::fmt("(I2)", G.Rb_Ref_Group));
      }
      if (option != 4)
        to_both(" " + label + fio::fmt("(3F9.4)", G.Rb_Origin) + "    Theta :" + fio::fmt("(F9.3)", G.Rb_Theta * deg) +
                "  Phi :" + fio::fmt("(F9.3)", G.Rb_Phi * deg) + "  Chi :" + fio::fmt("(F9.3)", G.Rb_Chi * deg));
      if (option == 5) {
        const V3 c = times(cell.Orth_Cr_cel, G.Rb_Cm);
        const std::string centre =
            fio::fmt_apart("(3F9.4)", c[0] + G.Rb_Origin[0], c[1] + G.Rb_Origin[1], c[2] + G.Rb_Origin[2]);
        fio::write_record(7, " ==> TLS option: coord. of centre of mass:" + centre);
        Write_Screen_Line(" ==> TLS option: coord. of centre of mass:" + centre);
        List_Tls_Tensors(G.Rb_T, G.Rb_L, G.Rb_S);
        List_TL_Eigen(label, G.Rb_T, G.Rb_L, g, 7, 8, Refinement_Control.Current_Cycle, Refinement_Control.NCY);
      }
      if (option == 1 || option == 3 || option == 5) to_both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
    }
    const V3& sph = at1(rb.Rb_Sph_Coor, a);
    if (option == 1 || option == 3 || option == 5) {
      to_both(fio::fmt_apart("(1X,I2,3F6.3,4F8.3)", number, value(a, 1), value(a, 2), value(a, 3), value(a, 4), sph[0],
                             sph[1] * deg, sph[2] * deg));
    } else if (option == 2) {
      const V3 x = {value(a, 1), value(a, 2), value(a, 3)};
      const V3& r1 = G.Rb_Ref1;
      const V3& r2 = G.Rb_Ref2;
      const M3& K = cell.Cr_Orth_cel;
      const float d1 = m3::veclength(K, V3{r1[0] - x[0], r1[1] - x[1], r1[2] - x[2]});
      const float d12 = m3::veclength(K, V3{r2[0] - r1[0], r2[1] - r1[1], r2[2] - r1[2]});
      const float d2 = m3::veclength(K, V3{r2[0] - x[0], r2[1] - x[1], r2[2] - x[2]});
      // The listing shows the numbers from the labels of the reference atoms, not their places in
      // the atom table; 0 stands for a missing one.
      const int n1 = G.Rb_Ref_Atom1 >= 1 && G.Rb_Ref_Atom1 <= Max_Atoms ? at1(rb.Label_Number, G.Rb_Ref_Atom1) : 0;
      const int n2 = G.Rb_Ref_Atom2 >= 1 && G.Rb_Ref_Atom2 <= Max_Atoms ? at1(rb.Label_Number, G.Rb_Ref_Atom2) : 0;
      if (d1 < 1e-6f || (G.Rb_Ref_Atom2 != 0 && (d12 < 1e-6f || d2 < 1e-6f)))
        to_both(" *** PB of distance in the main chain *** " + label_of(a));
      float alpha = 0.0f;
      // Law of cosines for the angle at the first reference atom. Three distances of 1.5 give 2.25
      // / 4.5 = 0.5, hence 60 degrees. The clamp is for atoms in line, where rounding can push the
      // cosine just past 1 or -1, and the test avoids a division by zero.
      if (d1 >= 1e-6f && d12 >= 1e-6f)
        alpha = math_general::acosd_sp(std::clamp((d1 * d1 + d12 * d12 - d2 * d2) / (2.0f * d12 * d1), -1.0f, 1.0f));
      if (std::fabs(alpha) > 1e-7f)
        to_both(fio::fmt_apart(
            "(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)", number, x[0],
            x[1], x[2], value(a, 4), number, n1, d1, number, n1, n2, alpha, sph[2] * deg));
      else
        to_both(fio::fmt_apart("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,'                      RZ:',f6.3)",
                               number, x[0], x[1], x[2], value(a, 4), number, n1, d1, sph[2] * deg));
    }
  }
}

}  // namespace

void Setup_Rigid_Body_Option(int ipat, int iph, int nat, int iat0) {
  Rigid_Body_State_Type& rb = Rigid_Body_State;
  if (!rb.Banner_Written) {
    banner();
    rb.Banner_Written = true;
  }
  at1(rb.Rb_Prepared, iph) = 1;
  // Tests the count as given, because the copy taken next shortens it to fit the tables. Then the
  // order is fixed: place, store, and list from what was stored.
  if (nat > Max_Atoms) stop(" Number of atoms greater than the maximum:" + fio::fmt("(I3)", Max_Atoms));
  detail::Rigid_Phase_Values v = detail::Take_Rigid_Phase_Values(ipat, iph, nat, iat0);
  detail::Rigid_Placement out;
  detail::Place_Rigid_Phase(v, detail::Rigid_Pass::setup, out);
  store(v, out);
  if (!rb.Ort_Written) {
    // The file is named by control code and phase and has a unit of its own, 139 + iph. A failure
    // to open it is reported and the set-up goes on.
    const std::string name = Control_Code + std::to_string(iph) + ".ort";
    if (fio::open_unit(139 + iph, name, fio::Open_Mode::write, fio::File_Status::unknown) != 0)
      Report_Output_Not_Opened(name);
  }
  // Uses the count and offset as limited in v, so the listing covers the same atoms that were
  // placed and stored.
  second_pass(iph, v.nat, v.iat0);
}

void Check_Rigid_Body_Groups(int phase, int natoms, int offset) {
  at1(Rigid_Body_State.Rb_Prepared, phase) = 1;
  if (natoms > Max_Atoms) stop(" Number of atoms greater than the maximum:" + fio::fmt("(I3)", Max_Atoms));
  detail::Rigid_Phase_Values v = detail::Take_Rigid_Phase_Values(1, phase, natoms, offset);
  detail::Rigid_Placement out;
  // Values come from pattern 1, and nothing is listed or opened. Slots 1 to 3 are renewed for
  // atoms of options 1 and 2 only, and store then writes zero TLS betas for the atoms of the
  // phase.
  detail::Place_Rigid_Phase(v, detail::Rigid_Pass::check, out);
  store(v, out);
}

}  // namespace tlvr::engine
