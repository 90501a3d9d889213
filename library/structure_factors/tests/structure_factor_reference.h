// An independent structure-factor calculation for the tests: every operator
// of the group (centring and inversion copies included) applied to every atom
// in double precision, the anisotropic tensor turned with each rotation, the
// scattering factors taken straight from the library's constant data.
#pragma once

#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_scattering_chemistry.h"

namespace sf_reference {

namespace al = tlvr::atom_lists;
namespace cs = tlvr::crystallographic_symmetry;
namespace sc = tlvr::scattering_chemistry;
namespace ru = tlvr::reflections_utilities;

enum class Probe { xray, electron, neutron };

inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Symbols of the constant data compared without their trailing blanks.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

inline al::Structure_Atom_Type make_atom(std::string chem, std::string scatterer, tlvr::math_3d::Vec3f x,
                                         float occ = 1.0f, float biso = 0.5f) {
  al::Structure_Atom_Type a;
  a.label = chem;
  a.chem_symbol = std::move(chem);
  a.scatterer_symbol = std::move(scatterer);
  a.x = x;
  a.occ = occ;
  a.biso = biso;
  return a;
}

inline al::Structure_Atom_List_Type make_list(std::vector<al::Structure_Atom_Type> atoms) {
  al::Structure_Atom_List_Type l;
  l.natoms = static_cast<int>(atoms.size());
  l.atom = std::move(atoms);
  return l;
}

// Dispersion column of the nearest K-alpha1 line, 0 without a wavelength.
inline int nearest_line(std::optional<float> wavelength) {
  if (!wavelength) return 0;
  const double lines[5] = {2.28988, 1.93631, 1.54059, 0.70932, 0.55942};
  int best = 0;
  for (int k = 1; k < 5; ++k)
    if (std::fabs(*wavelength - lines[k]) < std::fabs(*wavelength - lines[best])) best = k;
  return best + 1;
}

// Complex scattering factor of one atom at s = sin(theta)/lambda.
inline std::complex<double> atom_factor(const al::Structure_Atom_Type& a, double s, Probe probe,
                                        std::optional<float> wavelength) {
  if (probe == Probe::neutron) {
    for (const auto& e : sc::element_rows)
      if (trim(e.symbol) == upper(a.chem_symbol)) return e.fermi_length;
    return 0.0;
  }
  const std::string key = lower(a.scatterer_symbol);
  double f0 = 0.0, z = 0.0;
  for (const auto& r : sc::xray_ff_rows)
    if (trim(r.symbol) == key) {
      f0 = r.c;
      for (int j = 0; j < 4; ++j) f0 += r.a[j] * std::exp(-r.b[j] * s * s);
      z = r.z;
      break;
    }
  if (probe == Probe::electron) return 0.023934 * (z - f0) / (s * s);
  std::complex<double> f = f0;
  if (const int col = nearest_line(wavelength); col > 0)
    for (const auto& d : sc::dispersion_rows)
      if (trim(d.symbol) == lower(a.chem_symbol)) f += std::complex<double>(d.f_prime[col - 1], d.f_double_prime[col - 1]);
  return f;
}

// F(h) over every operator of the group.
inline std::complex<double> reference_f(const al::Structure_Atom_List_Type& atoms, const cs::Group_Symmetry_Type& g,
                                        const tlvr::math_3d::Vec3<int>& h, double s, Probe probe,
                                        std::optional<float> wavelength) {
  std::complex<double> f = 0.0;
  for (int i = 0; i < atoms.natoms; ++i) {
    const auto& a = atoms.atom[static_cast<std::size_t>(i)];
    const std::complex<double> fa = atom_factor(a, s, probe, wavelength) * static_cast<double>(a.occ) *
                                    std::exp(-static_cast<double>(a.biso) * s * s);
    const double beta[3][3] = {{a.u[0], a.u[3], a.u[4]}, {a.u[3], a.u[1], a.u[5]}, {a.u[4], a.u[5], a.u[2]}};
    for (const auto& op : g.SymOp) {
      const auto& R = op.Rotation;
      double phase = 0.0;
      for (int k = 0; k < 3; ++k) {
        double xk = op.Translation[k];
        for (int j = 0; j < 3; ++j) xk += R[k][j] * static_cast<double>(a.x[j]);
        phase += h[k] * xk;
      }
      double t = 1.0;
      if (a.thermal_kind == "aniso") {
        double e = 0.0;  // h (R beta R^T) h^T
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) {
            double bpq = 0.0;
            for (int m = 0; m < 3; ++m)
              for (int n = 0; n < 3; ++n) bpq += R[p][m] * beta[m][n] * R[q][n];
            e += h[p] * bpq * h[q];
          }
        t = std::exp(-e);
      }
      f += fa * t * std::polar(1.0, 2.0 * std::numbers::pi * phase);
    }
  }
  return f;
}

// Whether every centring translation of the group leaves h . L whole.
inline bool lattice_allows(const cs::Group_Symmetry_Type& g, const tlvr::math_3d::Vec3<int>& h) {
  for (const auto& l : g.Latt_trans) {
    const double d = h[0] * static_cast<double>(l[0]) + h[1] * static_cast<double>(l[1]) + h[2] * static_cast<double>(l[2]);
    if (std::fabs(d - std::round(d)) > 1e-4) return false;
  }
  return true;
}

// Every reflection but 000 with sin(theta)/lambda up to stl_max, without the
// reflections the lattice centring of the group forbids.
inline ru::Hkl_List_Type sphere_of_reflections(const tlvr::crystal_metrics::Cell_Type& cell, float stl_max,
                                               const cs::Group_Symmetry_Type* g = nullptr) {
  ru::Hkl_List_Type list;
  const int hmax = 8;
  for (int h = -hmax; h <= hmax; ++h)
    for (int k = -hmax; k <= hmax; ++k)
      for (int l = -hmax; l <= hmax; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const float s = ru::hs_i({h, k, l}, cell);
        if (s > stl_max || (g && !lattice_allows(*g, {h, k, l}))) continue;
        ru::Hkl_Record_Type r;
        r.Hkl = {h, k, l};
        r.Refl_Mult = 1;
        r.Stl = s;
        list.Ref.push_back(r);
      }
  list.Num_Refs = static_cast<int>(list.Ref.size());
  return list;
}

}  // namespace sf_reference
