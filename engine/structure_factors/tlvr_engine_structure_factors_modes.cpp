// The structure factor of a phase described by symmetry modes: each atom
// stands at its reference position (slots 1..3) moved by the polarisation
// vectors of its label, each scaled by the amplitude of its mode (slot
// 97 + k of the phase in the first pattern). The positions are built once
// per cycle; the sum itself is that of the ordinary structure factor, and a
// coordinate whose own slot is fixed passes its derivative on to the refined
// amplitudes that move it.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_internal.h"

namespace tlvr::engine {

namespace {

constexpr int first_amplitude_slot = 97;  // amplitude k in slot 97 + k

std::string_view label_of(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

}  // namespace

void Build_Symmetry_Mode_Positions(int iph, int nat, int iat0) {
  Symmetry_Mode_Positions_Type& built = Symmetry_Mode_Positions;
  built.X.resize(Max_Atoms);
  built.Routes.resize(Max_Atoms);
  const Atom_Parameters_Type& ap = Atom_Parameters;
  const Profile_Parameters_Type& pp = Profile_Parameters;
  const std::vector<Mode_Vector_Type>* vectors = nullptr;
  if (static_cast<std::size_t>(iph) <= Symmetry_Modes.Vector_Modes.size())
    vectors = &at1(Symmetry_Modes.Vector_Modes, iph);
  const int n_vectors = vectors ? std::min<int>(at1(Symmetry_Modes.Phase, iph).N_vector_modes,
                                                static_cast<int>(vectors->size()))
                                : 0;
  const int last_amplitude = Profile_Parameter_Slots - first_amplitude_slot;
  for (int j = 1; j <= nat; ++j) {
    const int a = iat0 + j;
    auto& x = built.X[static_cast<std::size_t>(a - 1)];
    auto& routes = built.Routes[static_cast<std::size_t>(a - 1)];
    routes.clear();
    for (int i = 0; i < 3; ++i) x[i] = ap.Atom_Value(a, i + 1);
    const std::string_view label = label_of(ap.Atom_Label[zero_based(a)]);
    for (int v = 1; v <= n_vectors; ++v) {
      const Mode_Vector_Type& mode = at1(*vectors, v);
      if (label_of(mode.Atm) != label) continue;
      const int k = mode.Nm;
      if (k < 1 || k > last_amplitude) continue;
      const int slot = first_amplitude_slot + k;
      const float amplitude = pp.Profile_Value(iph, slot, 1);
      const int number = pp.Profile_Number(iph, slot, 1);
      const float d[3] = {mode.Vx, mode.Vy, mode.Vz};
      for (int i = 0; i < 3; ++i) {
        const double coefficient = static_cast<double>(mode.Coeff) * d[i];
        x[i] += static_cast<float>(amplitude * coefficient);
        if (number == 0 || coefficient == 0.0) continue;
        // Two vectors of one amplitude on one atom add their coefficients.
        auto same = std::find_if(routes.begin(), routes.end(), [&](const Mode_Position_Route& r) {
          return r.coordinate == i + 1 && r.amplitude == k;
        });
        if (same != routes.end()) {
          same->coefficient += coefficient;
        } else {
          const float sign = pp.Profile_Code(iph, slot, 1) < 0.0f ? -1.0f : 1.0f;
          routes.push_back({i + 1, k, number, sign, coefficient});
        }
      }
    }
  }
  at1(built.Built, iph) = 1;
}

void Clear_Symmetry_Mode_Positions() { Symmetry_Mode_Positions.Built.fill(0); }

void Forget_Prepared_Geometry() {
  // No cycle counter is negative: the next call of each prepares anew.
  Rigid_Body_State.Rb_Stamp = -1;
  Object_Orientation.Cycle = -1;
}

void Structure_Factor_Jbt6(int ipat, int iref, int iph, int nsym, int nat, int iat0, int icent,
                           const std::array<float, 3>& hkl, float ss, float& fc2) {
  iat0 = std::clamp(iat0, 0, Max_Atoms);
  nat = std::clamp(nat, 0, Max_Atoms - iat0);
  if (iph < 1 || iph > Max_Phases) {
    fc2 = 0.0f;
    return;
  }
  if (at1(Symmetry_Mode_Positions.Built, iph) == 0) Build_Symmetry_Mode_Positions(iph, nat, iat0);
  const Symmetry_Mode_Positions_Type& built = Symmetry_Mode_Positions;
  bool amplitude_refined = false;
  for (int j = 1; j <= nat && !amplitude_refined; ++j)
    amplitude_refined = !built.Routes[static_cast<std::size_t>(iat0 + j - 1)].empty();
  detail::Position_Override moved;
  moved.positions = built.X;
  moved.routes = built.Routes;
  moved.derivatives = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                      (!at1(Codeword_State.No_Atom_Codes, iph) || amplitude_refined);
  detail::Structure_Factor_Sum(ipat, iref, iph, nsym, nat, iat0, icent, hkl, ss, fc2, &moved);
}

}  // namespace tlvr::engine
