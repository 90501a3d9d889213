// The form factors of atoms whose magnetisation density is one p, d or f
// orbital (DIPO, QUAD, HXAP): complex amplitudes on the real harmonics of
// the orbital's l, expanded once into the real harmonics of the density by
// Gaunt coefficients, times the radial integrals of a Slater, tabulated or
// hydrogen-like radial function.
//
// The flipping ratios evaluate one atom for every symmetry operator of a
// reflection, so the atom's expansion (normalisation, phase cosines, Gaunt
// products and their derivatives) and its radial integrals are kept for the
// next call with the same parameters; a call only evaluates the harmonics of
// its direction.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include "tlvr_engine_magnetic_models_internal.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_spherical_harmonics.h"

namespace tlvr::engine {

namespace {

using spherical_harmonics::tesseral_harmonic_vector;
using magnetic_internal::Orbital_Harmonic;

constexpr int max_l = 3;
constexpr int max_amplitudes = 2 * max_l + 1;
constexpr int max_density_harmonics = 5 + 9 + 13;  // L = 2, 4, 6
constexpr float y00 = 0.28209478f;
constexpr float four_pi = 12.566371f;
constexpr float per_degree = 0.017453292f;

// --------------------------------------------------------- Gaunt tables
struct Gaunt_Entry {
  int a = 0, b = 0;  // amplitudes, a <= b
  int h = 0;         // density harmonic
  float G = 0.0f;
};
struct Orbital_Table {
  std::vector<Orbital_Harmonic> amplitudes;  // in parameter order
  std::vector<Orbital_Harmonic> density;     // L = 2l .. 2, each (L,L,-) .. (L,0,+) .. (L,L,+)
  std::vector<Gaunt_Entry> gaunt;            // the non-zero coefficients
};

// The integral over the sphere of y_a y_b y_h for every pair of amplitudes
// and density harmonic, by Gauss-Legendre quadrature of order 20 in cos(theta)
// and 32 equal steps in phi: exact for the products of degree 12 at most.
Orbital_Table build_table(int l) {
  Orbital_Table t;
  t.amplitudes = magnetic_internal::Orbital_Amplitude_Harmonics(l);
  t.density = magnetic_internal::Orbital_Density_Harmonics(l);
  namespace pf = powderprofiles_finger;
  constexpr int order_index = 2;  // order 20
  const int order = pf::gl_order[order_index];
  const pf::Gauss_Legendre_Half rule = pf::gl_rule(order_index);
  constexpr int steps = 32;
  const std::size_t na = t.amplitudes.size(), nh = t.density.size();
  std::vector<double> sums(na * na * nh, 0.0);
  std::vector<float> ya(na), yh(nh);
  for (int root = 0; root < order; ++root) {
    const int k = root < order / 2 ? root : root - order / 2;
    const double x = (root < order / 2 ? -1.0 : 1.0) * static_cast<double>(rule.abscissa[static_cast<std::size_t>(k)]);
    const double w = static_cast<double>(rule.weight[static_cast<std::size_t>(k)]) * 2.0 *
                     std::numbers::pi / steps;
    const double sine = std::sqrt(std::max(0.0, 1.0 - x * x));
    for (int s = 0; s < steps; ++s) {
      const double phi = 2.0 * std::numbers::pi * s / steps;
      const std::array<float, 3> u = {static_cast<float>(sine * std::cos(phi)), static_cast<float>(sine * std::sin(phi)),
                                      static_cast<float>(x)};
      for (std::size_t a = 0; a < na; ++a) ya[a] = tesseral_harmonic_vector(l, t.amplitudes[a].M, t.amplitudes[a].P, u);
      for (std::size_t h = 0; h < nh; ++h)
        yh[h] = tesseral_harmonic_vector(t.density[h].L, t.density[h].M, t.density[h].P, u);
      for (std::size_t a = 0; a < na; ++a)
        for (std::size_t b = a; b < na; ++b) {
          const double yy = w * static_cast<double>(ya[a]) * static_cast<double>(ya[b]);
          for (std::size_t h = 0; h < nh; ++h) sums[(a * na + b) * nh + h] += yy * static_cast<double>(yh[h]);
        }
    }
  }
  for (std::size_t a = 0; a < na; ++a)
    for (std::size_t b = a; b < na; ++b)
      for (std::size_t h = 0; h < nh; ++h) {
        const double g = sums[(a * na + b) * nh + h];
        // The vanishing coefficients come out at the rounding of the
        // harmonics (1e-7); the others are above 0.01.
        if (std::abs(g) > 1.0e-5)
          t.gaunt.push_back({static_cast<int>(a), static_cast<int>(b), static_cast<int>(h), static_cast<float>(g)});
      }
  return t;
}

const Orbital_Table& table_of(int l) {
  static const std::array<Orbital_Table, max_l> tables = {build_table(1), build_table(2), build_table(3)};
  return tables.at(static_cast<std::size_t>(l - 1));
}

// ------------------------------------------------ the expansion of an atom
// The normalised amplitudes u, the Jacobian J = d u / d A, the density
// coefficients d of the harmonics of L >= 2 and their derivatives by every u_b
// and (per degree) by every phase.
struct Expansion {
  int count = 0;  // amplitudes
  std::array<float, max_amplitudes> u{};
  std::array<std::array<float, max_amplitudes>, max_amplitudes> J{};
  float sum_u2 = 0.0f;
  std::array<float, max_density_harmonics> d{};
  std::array<std::array<float, max_density_harmonics>, max_amplitudes> d_by_u{}, d_by_phi{};
};

// The amplitudes and phases of the orbital's parameters: amplitude a is
// parameter 20 (a = 0) or 19 + 2a, its phase 20 + 2a (none for a = 0).
int amplitude_slot(int a) { return a == 0 ? 20 : 19 + 2 * a; }
int phase_slot(int a) { return 20 + 2 * a; }

void expand(const Orbital_Table& t, const std::array<float, max_amplitudes>& A,
            const std::array<float, max_amplitudes>& phase, float norm, Expansion& e) {
  e = Expansion{};
  e.count = static_cast<int>(t.amplitudes.size());
  const auto n = static_cast<std::size_t>(e.count);
  for (std::size_t a = 0; a < n; ++a) {
    e.u[a] = A[a] / norm;
    e.sum_u2 += e.u[a] * e.u[a];
  }
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) e.J[a][b] = ((a == b ? 1.0f : 0.0f) - e.u[a] * e.u[b]) / norm;
  for (const Gaunt_Entry& g : t.gaunt) {
    const auto a = static_cast<std::size_t>(g.a), b = static_cast<std::size_t>(g.b), h = static_cast<std::size_t>(g.h);
    if (a == b) {
      e.d[h] += e.u[a] * e.u[a] * g.G;
      e.d_by_u[a][h] += 2.0f * e.u[a] * g.G;
      continue;
    }
    const float difference = (phase[a] - phase[b]) * per_degree;
    const float c = std::cos(difference), s = std::sin(difference);
    const float twice = 2.0f * g.G;
    e.d[h] += twice * e.u[a] * e.u[b] * c;
    e.d_by_u[a][h] += twice * e.u[b] * c;
    e.d_by_u[b][h] += twice * e.u[a] * c;
    e.d_by_phi[a][h] -= twice * e.u[a] * e.u[b] * s * per_degree;
    e.d_by_phi[b][h] += twice * e.u[a] * e.u[b] * s * per_degree;
  }
}

// The last expansion of each orbital size, with the atom and the values it
// was made from.
struct Kept_Expansion {
  int atom = 0;
  std::array<float, 2 * max_amplitudes> key{};
  std::optional<Expansion> value;
};
std::array<Kept_Expansion, max_l> kept_expansions = Data_Record(kept_expansions);

// The radial integrals of the orbital: the last ones of each orbital size
// with what they were made from (not kept for the tabulated model, whose
// coefficients the tables hold).
struct Radial_Key {
  int code = 0;
  float zeff = 0.0f, Q = 0.0f;
  bool operator==(const Radial_Key&) const = default;
};
struct Kept_Radial {
  std::optional<Radial_Key> key;
  std::array<float, max_l + 1> R{}, dR{};
};
std::array<Kept_Radial, max_l> kept_radials = Data_Record(kept_radials);

void radial_integrals(int l, int code, int pattern, int atom, float s2, float Q, float zeff,
                      std::array<float, max_l + 1>& R, std::array<float, max_l + 1>& dR) {
  const auto n = static_cast<std::size_t>(l + 1);
  const std::span<float> r(R.data(), n), dr(dR.data(), n);
  R.fill(0.0f);
  dR.fill(0.0f);
  if (code >= 0 && code <= l) {
    int species = 0;
    if (pattern >= 1 && pattern <= Max_Patterns) species = std::abs(Atom_Species(atom, 2, pattern));
    Tabulated_Radial_Integrals(pattern, species, s2, r, dr);
    return;
  }
  Kept_Radial& kept = kept_radials.at(static_cast<std::size_t>(l - 1));
  const Radial_Key key{code, zeff, Q};
  if (kept.key && *kept.key == key) {
    R = kept.R;
    dR = kept.dR;
    return;
  }
  if (code < 0)
    Slater_Radial(-code, 2 * l, zeff, Q, r, dr);
  else
    Hydrogen_Like_Radial(code, l, 2 * l, zeff, Q, r, dr);
  kept.key = key;
  kept.R = R;
  kept.dR = dR;
}

void zero_result(float& F1, float& F2, Model_Form_Factor_Derivatives* d) {
  F1 = 0.0f;
  F2 = 0.0f;
  if (d != nullptr) d->clear();
}

void orbital_scattering(int l, int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                        Model_Form_Factor_Derivatives* d) {
  const Orbital_Table& t = table_of(l);
  Atom_Parameters_Type& P = Atom_Parameters;
  const int count = 2 * l + 1;
  const auto n = static_cast<std::size_t>(count);
  std::array<float, max_amplitudes> A{}, phase{};
  for (int a = 0; a < count; ++a) {
    A[static_cast<std::size_t>(a)] = P.Atom_Value(atom, amplitude_slot(a));
    if (a > 0) phase[static_cast<std::size_t>(a)] = magnetic_internal::Reduce_Phase(P.Atom_Value(atom, phase_slot(a)));
  }
  float norm2 = 0.0f;
  for (std::size_t a = 0; a < n; ++a) norm2 += A[a] * A[a];
  const float norm = std::sqrt(norm2);
  if (norm <= 1.0e-5f) {
    magnetic_internal::Show_Model_Error("Zero norm of an orbital, nothing is calculated");
    zero_result(F1, F2, d);
    return;
  }
  Kept_Expansion& kept = kept_expansions.at(static_cast<std::size_t>(l - 1));
  std::array<float, 2 * max_amplitudes> key{};
  std::copy_n(A.begin(), n, key.begin());
  std::copy_n(phase.begin(), n, key.begin() + max_amplitudes);
  if (!kept.value || kept.atom != atom || kept.key != key) {
    kept.value.emplace();
    expand(t, A, phase, norm, *kept.value);
    kept.atom = atom;
    kept.key = key;
  }
  const Expansion& e = *kept.value;

  const float occ = P.Atom_Value(atom, 19);
  const int zeff_slot = 19 + 2 * count;
  const float zeff = P.Atom_Value(atom, zeff_slot);
  const float Q = static_cast<float>(12.566370614359172 * std::sqrt(static_cast<double>(s2)));
  const int code = magnetic_internal::Model_Record_Exponent(atom, 1);
  std::array<float, max_l + 1> R{}, dR{};
  radial_integrals(l, code, pattern, atom, s2, Q, zeff, R, dR);

  // w_h = i^L R(L) y_h(u) per density harmonic.
  const std::size_t nh = t.density.size();
  std::array<float, max_density_harmonics> w{};
  std::array<float, max_l + 1> S{};  // the angular sums S_L, per L / 2
  for (std::size_t h = 0; h < nh; ++h) {
    const Orbital_Harmonic& y = t.density[h];
    const auto i = static_cast<std::size_t>(y.L / 2);
    const float sign = (y.L / 2) % 2 == 0 ? 1.0f : -1.0f;
    const float value = tesseral_harmonic_vector(y.L, y.M, y.P, u);
    w[h] = sign * R[i] * value;
    S[i] += e.d[h] * value;
  }
  float bracket = y00 * y00 * e.sum_u2 * R[0];
  float zeff_bracket = y00 * y00 * e.sum_u2 * dR[0];
  for (int i = 1; i <= l; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float sign = i % 2 == 0 ? 1.0f : -1.0f;
    bracket += sign * R[k] * S[k];
    zeff_bracket += sign * dR[k] * S[k];
  }
  F1 = four_pi * occ * bracket;
  F2 = 0.0f;
  if (d == nullptr) return;
  const float scale = four_pi * occ;
  d->dF1_of(19) = four_pi * bracket;
  d->dF1_of(zeff_slot) = scale * zeff_bracket;
  std::array<float, max_amplitudes> g{};
  for (std::size_t b = 0; b < n; ++b) {
    float sum = 0.0f, phase_sum = 0.0f;
    for (std::size_t h = 0; h < nh; ++h) {
      sum += e.d_by_u[b][h] * w[h];
      phase_sum += e.d_by_phi[b][h] * w[h];
    }
    g[b] = scale * sum;
    if (b > 0) d->dF1_of(phase_slot(static_cast<int>(b))) = scale * phase_sum;
  }
  for (std::size_t a = 0; a < n; ++a) {
    float sum = 0.0f;
    for (std::size_t b = 0; b < n; ++b) sum += e.J[a][b] * g[b];
    d->dF1_of(amplitude_slot(static_cast<int>(a))) = sum;
  }
}

}  // namespace

namespace magnetic_internal {

std::vector<Orbital_Harmonic> Orbital_Amplitude_Harmonics(int l) {
  std::vector<Orbital_Harmonic> h;
  for (int m = l; m >= 1; --m) {
    h.push_back({l, m, 1});
    h.push_back({l, m, 0});
  }
  h.push_back({l, 0, 1});
  return h;
}

std::vector<Orbital_Harmonic> Orbital_Density_Harmonics(int l) {
  std::vector<Orbital_Harmonic> h;
  for (int L = 2 * l; L >= 2; L -= 2) {
    for (int m = L; m >= 1; --m) h.push_back({L, m, 0});
    for (int m = 0; m <= L; ++m) h.push_back({L, m, 1});
  }
  return h;
}

float Orbital_Gaunt(int l, int a, int b, int h) {
  if (l < 1 || l > max_l) return 0.0f;
  if (a > b) std::swap(a, b);
  for (const Gaunt_Entry& g : table_of(l).gaunt)
    if (g.a == a && g.b == b && g.h == h) return g.G;
  return 0.0f;
}

}  // namespace magnetic_internal

void Orbital_Scattering_P(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                          Model_Form_Factor_Derivatives* d) {
  orbital_scattering(1, pattern, atom, s2, u, F1, F2, d);
}

void Orbital_Scattering_D(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                          Model_Form_Factor_Derivatives* d) {
  orbital_scattering(2, pattern, atom, s2, u, F1, F2, d);
}

void Orbital_Scattering_F(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                          Model_Form_Factor_Derivatives* d) {
  orbital_scattering(3, pattern, atom, s2, u, F1, F2, d);
}

}  // namespace tlvr::engine
