// Independent truths for the tests of the model form factors: the radial
// functions written out from their definitions (Slater functions, hydrogen-
// like functions through the standard library's Laguerre polynomials),
// integrals over r by Simpson's rule with the standard library's spherical
// Bessel functions, and model atoms loaded into the engine's state.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace model_tests {

using namespace tlvr;
using namespace tlvr::engine;
using namespace tlvr::engine::test_support;

constexpr double a0 = 0.52917725;
constexpr double pi = 3.14159265358979323846;

inline double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// The normalised Slater function r^n exp(-zeta r).
inline double slater(int n, double zeta, double r) {
  return std::sqrt(std::pow(2.0 * zeta, 2 * n + 3) / factorial(2 * n + 2)) * std::pow(r, n) * std::exp(-zeta * r);
}

// The normalised hydrogen-like function (n, l) of charge Z.
inline double hydrogen(int n, int l, double Z, double r) {
  const double k = 2.0 * Z / (n * a0);
  const double rho = k * r;
  const double norm = std::sqrt(k * k * k * factorial(n - l - 1) / (2.0 * n * factorial(n + l)));
  return norm * std::exp(-rho / 2.0) * std::pow(rho, l) *
         std::assoc_laguerre(static_cast<unsigned>(n - l - 1), static_cast<unsigned>(2 * l + 1), rho);
}

// The integral from 0 to rmax of f(r) by Simpson's rule on 2m intervals.
inline double simpson(const std::function<double(double)>& f, double rmax, int m = 6000) {
  const double h = rmax / (2.0 * m);
  double sum = f(0.0) + f(rmax);
  for (int i = 1; i < 2 * m; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(i * h);
  return sum * h / 3.0;
}

// The integral of r^2 g(r) j_L(Q r) over r up to rmax.
inline double bessel_integral(const std::function<double(double)>& g, int L, double Q, double rmax) {
  return simpson([&](double r) { return r * r * g(r) * std::sph_bessel(static_cast<unsigned>(L), Q * r); }, rmax);
}

// Arrays for one pattern and the model records, with `atoms` atoms of one
// phase.
inline void Allocate_Model_Arrays(int atoms = 2) {
  Deallocate_Engine_Arrays();
  Dimension_Limits = Dimension_Limits_Type{1, 200, 50, 60, 10};
  Allocate_Engine_Arrays();
  at1(Phase_Flags, 1).Nat = atoms;
  Multipole_Records.clear();
}

// Atom `atom` of type `type` with its own model record of the exponents and
// the parameters from 19 on.
inline void Set_Model_Atom(int atom, const std::string& type, const std::array<int, 6>& exponents,
                           const std::vector<float>& parameters) {
  Atom_Parameters_Type& A = Atom_Parameters;
  at1(A.Atom_Label, atom) = "M" + std::to_string(atom);
  at1(A.Atom_Type, atom) = type;
  Multipole_Records.push_back(Multipole_Record_Type{});
  Multipole_Records.back().Exponents = exponents;
  at1(A.Spc, atom) = static_cast<int>(Multipole_Records.size());
  for (std::size_t k = 0; k < parameters.size(); ++k) A.Atom_Value(atom, 19 + static_cast<int>(k)) = parameters[k];
}

// Every model parameter from 19 to `last` of the atom refined (its own
// number, multiplier 1), the others fixed.
inline void Refine_Model_Parameters(int atom, int last) {
  for (int k = 19; k <= 64; ++k) {
    Atom_Parameters.Atom_Number(atom, k) = k <= last ? k : 0;
    Atom_Parameters.Atom_Code(atom, k) = k <= last ? 1.0f : 0.0f;
  }
}

}  // namespace model_tests
