// The engine's magnetic and multipolar scattering: the form factors of atoms
// whose density is a multipolar development or an orbital model.
//
// The models are not built yet: the routines below stand in for them. Each
// records its call and gives the value its test action sets (0 without one):
//     Multipolar_Stand_In_Value = [](int pattern, int atom, float s2) { return 1.0f - s2; };
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tlvr::engine {

// The multipolar or orbital model (MULT, DIPO, QUAD, HXAP, DISP) of the atom
// (global atom number) in pattern p at s2 = (sin(theta)/lambda)^2 along the
// scattering direction (Cartesian, local axes); result[0] is the form factor.
void Setup_Multipole_Atoms(int pattern, int atom, float s2, const std::array<float, 3>& direction,
                           std::array<float, 2>& result);
// The same for an atom of type MPOL: form_factor is the negative of the
// atom's magnetic form-factor number in the pattern.
void Radial_Form_Factors(int pattern, int form_factor, int atom, float s2, std::array<float, 2>& result);

// The stand-ins' record: one entry per call, "Setup_Multipole_Atoms" or
// "Radial_Form_Factors"; and the value they give.
inline std::vector<std::string> Multipolar_Stand_In_Calls;
inline std::function<float(int pattern, int atom, float s2)> Multipolar_Stand_In_Value;

}  // namespace tlvr::engine
