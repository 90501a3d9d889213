// The magnetic parameters of a phase in each cycle: domain populations with
// their sum, the moment slots of every magnetic atom through the shift rule
// and the guards of their description, the positions a linked symmetry-mode
// phase gives, the perpendicularity of the imaginary to the real part, and
// the listings of all of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Vector_Equivalent_To_Opposite
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_magnetic_internal.h"
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

using namespace magnetic_detail;

namespace magnetic_detail {

Moment_Kind Moment_Kind_Of(int phase, bool spherical) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  if (std::abs(f.Jbt) == 5) return Moment_Kind::user;
  if (f.Hel == 2) return Moment_Kind::helix;
  if (spherical) return Moment_Kind::spherical;
  return f.Isy == -2 ? Moment_Kind::basis : Moment_Kind::cartesian;
}

}  // namespace magnetic_detail

namespace {

constexpr int first_amplitude_slot = 97;  // mode amplitude k in profile slot 97 + k
constexpr double per_degree = 0.017453292;

float& value(int atom, int k) { return Atom_Parameters.Atom_Value(atom, k); }
int number(int atom, int k) { return Atom_Parameters.Atom_Number(atom, k); }
std::string label_of(int atom) { return std::string(text::trimmed(at1(Atom_Parameters.Atom_Label, atom))); }

int atom_offset_of(int phase) {
  int offset = 0;
  for (int p = 1; p < phase; ++p) offset += std::max(at1(Phase_Flags, p).Nat, 0);
  return offset;
}

// ---- domain populations
void update_domains(const Magnetic_Call& call, int& out_of_limits, std::vector<bool>& stored) {
  const int index = at1(Phase_Commands, call.phase).Domain_Set;
  if (index < 1 || index > Max_Domain_Sets) return;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, index);
  const int nd = std::clamp(set.Domain_Count, 0, Max_Domains);
  Domain_Work work;
  for (int i = 1; i <= nd; ++i) {
    const auto d = static_cast<std::size_t>(i - 1);
    for (std::size_t c = 0; c < 2; ++c) {
      float& v = set.Population[d][c];
      const float m = set.Population_Code[d][c];
      const int h = set.Population_Number[d][c];
      float sigma = 0.0f, shift = 0.0f;
      Shift_Refined_Item(v, m, h, Refinement_Control.R_pr, out_of_limits, sigma, shift);
      // The domain deviation keeps the sign of its multiplier.
      if (m < 0.0f) sigma = -sigma;
      work.sigma[c][d] = sigma;
      work.shift[c][d] = shift;
      Record_Refined_Item(v, m, h, sigma, shift, stored);
    }
  }
  // The populations sum to 1: the last one (with chirality the last
  // chirality population) takes the rest. A block without domains has none.
  if (nd >= 1) {
    const auto last = static_cast<std::size_t>(nd - 1);
    float sum = 0.0f;
    if (!set.Chirality) {
      for (std::size_t i = 0; i < last; ++i) sum += set.Population[i][0];
      set.Population[last][0] = 1.0f - sum;
    } else {
      for (std::size_t i = 0; i <= last; ++i) sum += set.Population[i][0];
      for (std::size_t i = 0; i < last; ++i) sum += set.Population[i][1];
      set.Population[last][1] = 1.0f - sum;
    }
  }
  Write_Domain_Lines(call, set, work);
}

// ---- the link to a symmetry-mode phase
struct Linked_Atom {
  std::string label;
  std::array<float, 3> x{};
};

// The atoms of the first earlier phase of type 6 or -6 whose name holds
// "magph<phase>" followed by a blank (or the end of the name), moved by the
// current amplitudes of their modes.
std::vector<Linked_Atom> linked_positions(int phase) {
  std::vector<Linked_Atom> list;
  if (!Symmetry_Modes.Modes_Present || phase <= 1) return list;
  const std::string key = text::pad_to("magph" + std::to_string(phase), 7);
  int host = 0;
  for (int i = 1; i < phase && host == 0; ++i)
    if (std::abs(at1(Phase_Flags, i).Jbt) == 6 &&
        text::pad_to(at1(Phase_Commands, i).Phase_Name, 164).find(key) != std::string::npos)
      host = i;
  if (host == 0) return list;
  const int offset = atom_offset_of(host);
  const int nat = std::clamp(at1(Phase_Flags, host).Nat, 0, std::max(Max_Atoms - offset, 0));
  const std::vector<Mode_Vector_Type>* records = nullptr;
  if (static_cast<std::size_t>(host) <= Symmetry_Modes.Vector_Modes.size())
    records = &at1(Symmetry_Modes.Vector_Modes, host);
  const int n_records =
      records ? std::min(at1(Symmetry_Modes.Phase, host).N_vector_modes, static_cast<int>(records->size())) : 0;
  const int last_amplitude = Profile_Parameter_Slots - first_amplitude_slot;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    Linked_Atom entry{label_of(a), {value(a, 1), value(a, 2), value(a, 3)}};
    for (int c = 0; c < 3; ++c)
      for (int r = 1; r <= n_records; ++r) {
        const Mode_Vector_Type& v = at1(*records, r);
        if (!text::blank_padded_equal(v.Atm, entry.label)) continue;
        if (v.Nm < 1 || v.Nm > last_amplitude) continue;
        const float amplitude = Profile_Parameters.Profile_Value(host, first_amplitude_slot + v.Nm, 1);
        const float component = c == 0 ? v.Vx : (c == 1 ? v.Vy : v.Vz);
        entry.x[static_cast<std::size_t>(c)] += v.Coeff * component * amplitude;
      }
    list.push_back(std::move(entry));
  }
  return list;
}

// ---- one atom
// The switch that hides the imaginary part: the propagation vector of the
// atom (its vector, or for Vek -n vector n and its opposite) is, as it
// stands now, equivalent to its opposite.
bool equivalent_to_minus(int phase, int atom) {
  const int n = at1(Atom_Parameters.Vek, atom);
  return n != 0 && Vector_Equivalent_To_Opposite(phase, std::abs(n));
}

// The guards of slot k of the atom after its shift.
void guard_slot(int atom, int k, const Phase_Flags_Type& f, bool spherical) {
  const auto reduce = [&](int slot) { value(atom, slot) = std::fmod(value(atom, slot), 360.0f); };
  const auto floor_at = [&](int slot, float least) {
    if (std::fabs(value(atom, slot)) < least) value(atom, slot) = least;
  };
  if (f.Hel == 2) {
    floor_at(6, 0.0001f);
    floor_at(7, 0.0001f);
    if (k >= 8 && k <= 10) reduce(k);
    return;
  }
  if (spherical && k > 6 && k != 9 && k != 12) reduce(k);
  if (f.Jbt == 5) {
    if (k == 7 || (k >= 9 && k <= 15)) reduce(k);
    return;
  }
  if (f.Jbt < 0) floor_at(6, 0.001f);
  if (k == 12) value(atom, 12) -= std::trunc(value(atom, 12));
}

// The imaginary part turned perpendicular to the real part in the metric of
// the cell; a degenerate case keeps the dependent values and says so.
void perpendicular_imaginary(int atom, const Phase_Flags_Type& f, const std::array<double, 3>& cosines) {
  const double ca = cosines[0], cb = cosines[1], cg = cosines[2];
  if (f.Jbt == 1 && number(atom, 8) != 0) {
    const double rx = value(atom, 6), ry = value(atom, 7), rz = value(atom, 8);
    const double ix = value(atom, 9), iy = value(atom, 10);
    const double divisor = rz + rx * cb + ry * ca;
    const double scale = std::fabs(rx) + std::fabs(ry) + std::fabs(rz);
    const double iz = -(rx * ix + ry * iy + cg * (rx * iy + ry * ix) + rz * (ix * cb + iy * ca)) / divisor;
    if (!(std::fabs(divisor) > 1.0e-6 * scale) || !std::isfinite(iz)) {
      shifts_detail::Guard_Warning(" ----> Warning! The imaginary moment of atom " + label_of(atom) +
                                   " cannot be made perpendicular to the real one (Rz + Rx cos(beta) + Ry cos(alpha)"
                                   " = 0): Iz kept");
      return;
    }
    value(atom, 11) = static_cast<float>(iz);
    return;
  }
  if (f.Jbt == -1 && number(atom, 7) != 0) {
    const float r_theta = value(atom, 8), i_theta = value(atom, 11);
    if (std::fabs(r_theta - i_theta) > 90.0f) {
      value(atom, 10) = value(atom, 7);
      value(atom, 11) = r_theta + 90.0f;
      return;
    }
    const double tr = r_theta * per_degree, ti = i_theta * per_degree;
    const double below = std::sin(tr) * std::sin(ti);
    const double argument = -(std::cos(tr) * std::cos(ti)) / below;
    if (below == 0.0 || !std::isfinite(argument) || std::fabs(argument) > 1.0) {
      shifts_detail::Guard_Warning(" ----> Warning! The imaginary moment of atom " + label_of(atom) +
                                   " cannot be made perpendicular to the real one with these polar angles: Iphi"
                                   " kept");
      return;
    }
    value(atom, 10) = static_cast<float>(value(atom, 7) + std::acos(argument) / per_degree);
  }
}

// The moduli or the axis components of the atom's moment.
void derived_moments(const Magnetic_Call& call, const std::array<double, 3>& cosines, Atom_Work& w) {
  const int a = w.atom;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(call.phase);
  if (call.kind == Moment_Kind::cartesian) {
    w.real = Cartesian_Moment_Modulus(cell, cosines, {value(a, 6), value(a, 7), value(a, 8)},
                                      Moment_Slot_Covariance(a, 6));
    if (w.real.negative) Write_Screen_Line(" Something is going wrong in magnetic moment!");
    if (w.imaginary_listed)
      w.imaginary = Cartesian_Moment_Modulus(cell, cosines, {value(a, 9), value(a, 10), value(a, 11)},
                                             Moment_Slot_Covariance(a, 9));
  } else if (call.kind == Moment_Kind::spherical && call.list_summary) {
    w.real_axes = Spherical_Moment_Axis_Components(cell, value(a, 6), value(a, 7), value(a, 8),
                                                   Moment_Slot_Covariance(a, 6));
    if (w.imaginary_listed)
      w.imaginary_axes = Spherical_Moment_Axis_Components(cell, value(a, 9), value(a, 10), value(a, 11),
                                                          Moment_Slot_Covariance(a, 9));
  }
}

}  // namespace

void Update_Magnetic_Parameters(int atoms, int phase, int atom_offset, int& out_of_limits, bool spherical_moments,
                                bool list_output, bool list_summary, std::vector<bool>& stored) {
  if (phase < 1 || phase > Max_Phases) return;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  Magnetic_Call call{phase, spherical_moments, list_output, list_summary, Moment_Kind_Of(phase, spherical_moments)};

  update_domains(call, out_of_limits, stored);  // 1

  const bool to_c9 = std::abs(f.Jbt) == 5 || (!spherical_moments && f.Isy == -2);  // 2
  const int last_slot = to_c9 ? 15 : 12;
  Write_Magnetic_Headers(call);

  const std::vector<Linked_Atom> linked = linked_positions(phase);  // 3
  const std::array<double, 3> cosines = Magnetic_Cell_Cosines(phase);
  const bool constrained = f.Hel == 1 && f.Isy != -2 && (f.Jbt == 1 || f.Jbt == -1);
  const bool kind_two = at1(Codeword_State.Atom_Kind_Level, phase) == 2;

  const int first = std::max(atom_offset, 0) + 1;
  const int last = std::min(std::max(atom_offset, 0) + atoms, Max_Atoms);
  for (int a = first; a <= last; ++a) {  // 4
    const int nt = at1(Atom_Parameters.N_t, a);
    if (nt == 0 || nt == 2) continue;
    Atom_Work w;
    w.atom = a;
    w.imaginary_listed = !equivalent_to_minus(phase, a) && kind_two;  // 4.1
    const std::string label = label_of(a);
    for (const Linked_Atom& l : linked) {  // 4.2
      if (l.label != label) continue;
      for (int c = 0; c < 3; ++c) value(a, c + 1) = l.x[static_cast<std::size_t>(c)];
      break;
    }
    for (int k = 6; k <= last_slot; ++k) {  // 4.3
      const auto s = static_cast<std::size_t>(k);
      const int h = number(a, k);
      if (h == 0) continue;
      const float m = Atom_Parameters.Atom_Code(a, k);
      Shift_Refined_Item(value(a, k), m, h, Refinement_Control.R_at, out_of_limits, w.sigma[s], w.shift[s]);
      guard_slot(a, k, f, spherical_moments);
      Record_Refined_Item(value(a, k), m, h, w.sigma[s], w.shift[s], stored);
    }
    if (constrained) perpendicular_imaginary(a, f, cosines);  // 4.4
    derived_moments(call, cosines, w);                         // 4.5
    Write_Magnetic_Atom_Lines(call, w);
  }
  if (f.Mom != 0) Write_Moment_Restraint_Sums(call);  // 5
}

}  // namespace tlvr::engine
