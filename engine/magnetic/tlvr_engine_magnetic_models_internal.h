// What the model form factors share: the magnetic scattering length, real
// factorials, the reduction of phases and the exact range of factorials.
#pragma once

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine::magnetic_internal {

static_assert(Model_Parameter_Slots == Atom_Parameter_Slots);

// The magnetic scattering length in units of 10^-12 cm, which turns a model
// form factor into a scattering amplitude.
inline constexpr float magnetic_length = 0.2696f;
inline constexpr float bohr_radius = 0.52917725f;
// The largest n whose n! a single-precision real holds exactly.
inline constexpr int largest_exact_factorial = 13;

// |n|! as a real (formed in double, rounded once): exact up to 13!, the true
// value rounded beyond.
float Real_Factorial(int n);

// The phase in degrees reduced modulo 360 with its sign kept, written back.
inline float Reduce_Phase(float& phi) {
  phi = std::fmod(phi, 360.0f);
  return phi;
}

// The exponent `index` (0..5) of the atom's model record; 0 for an atom
// without a record.
int Model_Record_Exponent(int atom, int index);

// The error box of a model with its echo on the screen unit; the run goes on.
void Show_Model_Error(std::string_view text);

// ------------------------------------------------------------ MULT
// The terms of the multipole expansion in the order its form factor sums
// them: order, first population, exponent parameter and the index of the
// power in the model record.
struct Multipole_Term {
  int l = 0, first = 0, exponent = 0, power = 0;
};
inline constexpr std::array<Multipole_Term, 6> multipole_terms = {{
    {4, 41, 50, 5},
    {3, 33, 40, 4},
    {2, 27, 32, 3},
    {1, 23, 26, 2},
    {0, 21, 22, 1},
    {0, 19, 20, 0},
}};

// ------------------------------------------------------------ orbitals
// A real harmonic y(L, M, P), P = 1 the cosine and 0 the sine harmonic.
struct Orbital_Harmonic {
  int L = 0, M = 0, P = 1;
};
// The harmonics of an orbital of l in the order of its amplitudes:
// (l,l,+), (l,l,-), (l,l-1,+), (l,l-1,-), ..., (l,1,-), (l,0,+).
std::vector<Orbital_Harmonic> Orbital_Amplitude_Harmonics(int l);
// The harmonics of its density above order 0, highest order first, each
// order as (L,L,-), ..., (L,1,-), (L,0,+), (L,1,+), ..., (L,L,+).
std::vector<Orbital_Harmonic> Orbital_Density_Harmonics(int l);
// The Gaunt coefficient of amplitudes a and b (from 0) on density harmonic h
// of an orbital of l, as the orbital models use it (0 when it vanishes).
float Orbital_Gaunt(int l, int a, int b, int h);

}  // namespace tlvr::engine::magnetic_internal
