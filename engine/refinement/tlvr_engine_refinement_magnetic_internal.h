// Shared by the units of the magnetic update of a cycle: the description of
// a phase's moments, the results of one atom's update, and the listings
// that show them.
#pragma once

#include <array>

#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine::magnetic_detail {

// How the moments of a phase are given; headers and atom lines follow it.
enum class Moment_Kind { user, helix, basis, cartesian, spherical };

// The first description that applies: user-defined parameters (|Jbt| 5),
// helix (Hel 2, whatever the sign of Jbt), basis functions (Isy -2 with
// Cartesian components), Cartesian components (Jbt > 0), spherical ones.
Moment_Kind Moment_Kind_Of(int phase, bool spherical);

struct Magnetic_Call {
  int phase = 0;
  bool spherical = false;
  bool list_output = false;
  bool list_summary = false;
  Moment_Kind kind = Moment_Kind::cartesian;
};

// Shifts and deviations of the domain populations of a call, kind 1
// (population) and 2 (chirality population) of each domain.
struct Domain_Work {
  std::array<std::array<float, Max_Domains>, 2> shift{};
  std::array<std::array<float, Max_Domains>, 2> sigma{};
};

// What the update of one atom leaves for its lines: the shift and deviation
// of each slot 6..15 (index = slot), the switch that hides the imaginary
// part, and the moduli (Cartesian) or axis components (spherical).
struct Atom_Work {
  int atom = 0;
  std::array<float, 16> shift{};
  std::array<float, 16> sigma{};
  bool imaginary_listed = false;
  Moment_Modulus real{}, imaginary{};
  Moment_Components real_axes{}, imaginary_axes{};
};

void Write_Domain_Lines(const Magnetic_Call& call, const Magnetic_Domain_Set_Type& set, const Domain_Work& work);
void Write_Magnetic_Headers(const Magnetic_Call& call);
void Write_Magnetic_Atom_Lines(const Magnetic_Call& call, const Atom_Work& work);
void Write_Moment_Restraint_Sums(const Magnetic_Call& call);

}  // namespace tlvr::engine::magnetic_detail
