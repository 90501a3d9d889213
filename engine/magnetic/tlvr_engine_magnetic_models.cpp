// The multipole expansion (MULT) and sp-hybrid (DISP) models, the dispatch
// of every model atom by its type code, and the check of the powers of a
// model's radial functions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

#include "tlvr_engine_magnetic_models_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"
#include "tlvr_spherical_harmonics.h"

namespace tlvr::engine {

namespace {

namespace sh = spherical_harmonics;
using magnetic_internal::bohr_radius;
using magnetic_internal::Model_Record_Exponent;
using magnetic_internal::Real_Factorial;
using magnetic_internal::Reduce_Phase;

// Computes the real part F1 and imaginary part F2 of the form factors of two density models, with
// derivatives by parameter slot, and routes model atoms to the routine of their type. A routine
// reads the atom's slots and record powers, obtains radial integrals that depend only on those and
// on Q, and combines them with harmonics of the direction u. The latest radial set of each model
// is kept with its key, so calls that change only the direction, populations or occupancy skip the
// integrals. The dispatch clears the derivatives first and applies the common length factor last,
// so the routines return unscaled values. A separate check reports powers that need too large a
// factorial.
constexpr float four_pi = 12.566371f;
constexpr double four_pi_double = 4.0 * 3.141592653589793;
constexpr float per_degree = 0.017453292f;

void zero_result(float& F1, float& F2, Model_Form_Factor_Derivatives* d) {
  F1 = 0.0f;
  F2 = 0.0f;
  if (d != nullptr) d->clear();
}

// ------------------------------------------------------------------ DISP
// The radial integrals of the sp hybrid: <j0>, <j2> of the p density, <j0>
// of the s density and <j1> of the cross density, with their derivatives by
// Zeff(p) (p and cross) and Zeff(s) (s and cross); the last ones kept with
// what they were made from.
struct Sp_Radial {
  // Index 0 holds <j0> and index 1 <j2>; of the s density only index 0 is read.
  std::array<float, 2> Rp{}, dRp{}, Rs{}, dRs{};
  float j1 = 0.0f, dj1_p = 0.0f, dj1_s = 0.0f;
};
// Everything the integrals depend on. The comparison is exact, so the slightest change of a charge
// or of Q forms them anew, and a NaN never matches.
struct Sp_Key {
  int code = 0, np = 0, ns = 0;
  float zp = 0.0f, zs = 0.0f, Q = 0.0f;
  bool operator==(const Sp_Key&) const = default;
};
struct Kept_Sp_Radial {
  std::optional<Sp_Key> key;
  Sp_Radial value;
};
// One entry serves all atoms: a second atom with other charges replaces it, while repeated calls
// for one atom at the same Q reuse it.
Kept_Sp_Radial kept_sp = Data_Record(kept_sp);

// A negative code selects Slater functions, and zero or a positive one the hydrogen-like
// functions. Both branches fill the same fields, so the caller need not know which was taken. If
// an exponent is not positive, the Slater branch still returns the p and s densities and leaves
// the cross terms 0.
Sp_Radial sp_radial(const Sp_Key& k) {
  Sp_Radial r;
  if (k.code < 0) {
    Slater_Radial(k.np, 2, k.zp, k.Q, r.Rp, r.dRp);
    Slater_Radial(k.ns, 0, k.zs, k.Q, r.Rs, r.dRs);
    // The product of the normalisations (2 zeta)^(n + 3/2) / sqrt((2n + 2)!)
    // of the two functions; a function without a positive exponent has
    // none.
    if (k.zs <= 0.0f || k.zp <= 0.0f) return r;
    // For ns = np = 1 and equal exponents z this is 2^5 z^5 / sqrt(4! 4!) = (2z)^5 / 24, the
    // normalisation of a single density.
    const float C = std::pow(2.0f, static_cast<float>(k.ns + k.np + 3)) *
                    std::pow(k.zs, static_cast<float>(k.ns) + 1.5f) * std::pow(k.zp, static_cast<float>(k.np) + 1.5f) /
                    std::sqrt(Real_Factorial(2 * k.ns + 2) * Real_Factorial(2 * k.np + 2));
    const float z = k.zs + k.zp;
    const int n = k.ns + k.np;
    r.j1 = C * sh::slater_bessel_integral(n, 1, z, k.Q);
    // Differentiating exp(-z r) by z brings down -r, which raises the power by one; this integral
    // therefore supplies the negative term of both derivatives.
    const float next = C * sh::slater_bessel_integral(n + 1, 1, z, k.Q);
    // The first term comes from the power of the exponent in C. Very small exponents get a zero
    // derivative instead of a division by them.
    r.dj1_p = k.zp > 0.0001f ? (static_cast<float>(k.np) + 1.5f) * r.j1 / k.zp - next : 0.0f;
    r.dj1_s = k.zs > 0.0001f ? (static_cast<float>(k.ns) + 1.5f) * r.j1 / k.zs - next : 0.0f;
    return r;
  }
  Hydrogen_Like_Radial(k.np, 1, 2, k.zp, k.Q, r.Rp, r.dRp);
  Hydrogen_Like_Radial(k.ns, 0, 0, k.zs, k.Q, r.Rs, r.dRs);
  std::array<float, 1> c{};
  std::array<float, 2> dc{};
  // The two derivatives come back in the order of the charge arguments, p first and s second.
  Hydrogen_Like_Cross_Radial(k.ns, k.zp, k.zs, k.Q, c, dc);
  r.j1 = c[0];
  r.dj1_p = dc[0];
  r.dj1_s = dc[1];
  return r;
}

// ------------------------------------------------------------------ MULT
using magnetic_internal::Multipole_Term;
using magnetic_internal::multipole_terms;

// The radial integral of each term and its exponent derivative, kept with
// the exponents, powers and Q they were made from.
struct Multipole_Key {
  std::array<float, 6> zeta{};
  std::array<int, 6> power{};
  float Q = 0.0f;
  bool operator==(const Multipole_Key&) const = default;
};
struct Kept_Multipole_Radial {
  std::optional<Multipole_Key> key;
  std::array<float, 6> R{}, dR{};
};
Kept_Multipole_Radial kept_multipole = Data_Record(kept_multipole);

}  // namespace

namespace magnetic_internal {

// The record number counts from 1 and index from 0. An atom without a valid record gets 0 for
// every power, which the sp-hybrid model then reads as the hydrogen-like choice.
int Model_Record_Exponent(int atom, int index) {
  const int record = at1(Atom_Parameters.Spc, atom);
  if (record < 1 || record > static_cast<int>(Multipole_Records.size()) || index < 0 || index > 5) return 0;
  return at1(Multipole_Records, record).Exponents[static_cast<std::size_t>(index)];
}

void Show_Model_Error(std::string_view text) {
  Error_Message_Box(text);
  message_boxes::echo_error_lines(screen_unit, text, std::nullopt, false);
}

}  // namespace magnetic_internal

// Expands the density of one normalised mixture of three p functions and an s function. The p-p
// and s-s products are even and give F1; the s-p product is odd and gives F2. The first amplitude
// is the phase reference, so phi1, phi2 and phi0 belong to the second, third and fourth. Apart
// from the zero-norm exit, only slots on which a result depends are written to d, so the caller
// must clear it beforehand.
void Orbital_Scattering_SP(int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                           Model_Form_Factor_Derivatives* d) {
  Atom_Parameters_Type& P = Atom_Parameters;
  const float phi1 = Reduce_Phase(P.Atom_Value(atom, 22)) * per_degree;
  const float phi2 = Reduce_Phase(P.Atom_Value(atom, 24)) * per_degree;
  const float phi0 = Reduce_Phase(P.Atom_Value(atom, 26)) * per_degree;
  const std::array<float, 4> A = {P.Atom_Value(atom, 20), P.Atom_Value(atom, 21), P.Atom_Value(atom, 23),
                                  P.Atom_Value(atom, 25)};
  // Only the ratios of the amplitudes count. For (3, 0, 0, 4) the norm is 5 and the mixture is 0.6
  // and 0.8, with weights 0.36 for p and 0.64 for s.
  const float norm = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]);
  if (norm <= 1.0e-5f) {
    magnetic_internal::Show_Model_Error("Zero norm of an orbital, nothing is calculated");
    zero_result(F1, F2, d);
    return;
  }
  const float u1 = A[0] / norm, u2 = A[1] / norm, u3 = A[2] / norm, u4 = A[3] / norm;
  const float Q = four_pi * std::sqrt(s2);

  const float c1 = std::cos(phi1), s1 = std::sin(phi1);
  const float c2 = std::cos(phi2), s2p = std::sin(phi2);
  const float c12 = std::cos(phi1 - phi2), s12 = std::sin(phi1 - phi2);
  const float c10 = std::cos(phi1 - phi0), s10 = std::sin(phi1 - phi0);
  const float c20 = std::cos(phi2 - phi0), s20 = std::sin(phi2 - phi0);
  const float c0 = std::cos(phi0), s0 = std::sin(phi0);

  // p-p density of order 2 and s-p cross density of order 1.
  const float d22m = 0.4370194f * u1 * u2 * c1;
  const float d21m = 0.4370194f * u2 * u3 * c12;
  const float d20 = 0.2523133f * u3 * u3 - 0.12615664f * (u1 * u1 + u2 * u2);
  const float d21p = 0.4370194f * u1 * u3 * c2;
  const float d22p = 0.2185097f * (u1 * u1 - u2 * u2);
  const float c11m = 0.56418955f * u2 * u4 * c10;
  const float c10p = 0.56418955f * u3 * u4 * c20;
  const float c11p = 0.56418955f * u1 * u4 * c0;

  const Sp_Key key{Model_Record_Exponent(atom, 2), std::abs(Model_Record_Exponent(atom, 0)),
                   std::abs(Model_Record_Exponent(atom, 1)), P.Atom_Value(atom, 27), P.Atom_Value(atom, 28), Q};
  if (!kept_sp.key || !(*kept_sp.key == key)) {
    // Dropping the key first means that an exception in the calculation leaves no key paired with
    // values of another one.
    kept_sp.key.reset();
    kept_sp.value = sp_radial(key);
    kept_sp.key = key;
  }
  const Sp_Radial& r = kept_sp.value;

  const float y22m = sh::tesseral_harmonic_vector(2, 2, 0, u);
  const float y21m = sh::tesseral_harmonic_vector(2, 1, 0, u);
  const float y20 = sh::tesseral_harmonic_vector(2, 0, 1, u);
  const float y21p = sh::tesseral_harmonic_vector(2, 1, 1, u);
  const float y22p = sh::tesseral_harmonic_vector(2, 2, 1, u);
  const float y11m = sh::tesseral_harmonic_vector(1, 1, 0, u);
  const float y10 = sh::tesseral_harmonic_vector(1, 0, 1, u);
  const float y11p = sh::tesseral_harmonic_vector(1, 1, 1, u);
  const float S2 = d22m * y22m + d21m * y21m + d20 * y20 + d21p * y21p + d22p * y22p;
  const float S1 = c11m * y11m + c10p * y10 + c11p * y11p;

  constexpr float K = 0.28209478f * 0.2820948f;
  const float p2 = u1 * u1 + u2 * u2 + u3 * u3;
  const float j0p = r.Rp[0], j2p = r.Rp[1], j0s = r.Rs[0];
  // The order 2 part enters with i^2 = -1, hence the minus sign. K times four pi is 1, so with
  // both <j0> equal to 1 and <j2> equal to 0, F1 is just the occupancy.
  const float B1 = K * p2 * j0p - j2p * S2 + K * u4 * u4 * j0s;
  const float B2 = r.j1 * S1;
  const double occ = static_cast<double>(P.Atom_Value(atom, 19));
  F1 = static_cast<float>(four_pi_double * occ * static_cast<double>(B1));
  F2 = static_cast<float>(four_pi_double * occ * static_cast<double>(B2));
  if (d == nullptr) return;

  const double scale = four_pi_double * occ;
  const auto put = [](float& to, double value) { to = static_cast<float>(value); };
  // Formed without the occupancy rather than by dividing F1 by it, so it is also right at
  // occupancy 0.
  put(d->dF1_of(19), four_pi_double * static_cast<double>(B1));
  put(d->dF2_of(19), four_pi_double * static_cast<double>(B2));

  // By the normalised amplitudes, then through the Jacobian.
  constexpr float k437 = 0.4370194f, k252 = 0.5046266f / 2.0f, k564 = 0.56418955f;
  // These treat the four normalised amplitudes as independent; their coupling through the norm
  // comes in only with the Jacobian below.
  const std::array<float, 4> g1 = {
      2.0f * K * u1 * j0p - j2p * (k437 * u2 * c1 * y22m - k252 * u1 * y20 + k437 * u3 * c2 * y21p + k437 * u1 * y22p),
      2.0f * K * u2 * j0p - j2p * (k437 * u1 * c1 * y22m + k437 * u3 * c12 * y21m - k252 * u2 * y20 - k437 * u2 * y22p),
      2.0f * K * u3 * j0p - j2p * (k437 * u2 * c12 * y21m + 0.5046266f * u3 * y20 + k437 * u1 * c2 * y21p),
      2.0f * K * u4 * j0s};
  const std::array<float, 4> g2 = {r.j1 * k564 * u4 * c0 * y11p, r.j1 * k564 * u4 * c10 * y11m,
                                   r.j1 * k564 * u4 * c20 * y10,
                                   r.j1 * k564 * (u2 * c10 * y11m + u3 * c20 * y10 + u1 * c0 * y11p)};
  const std::array<float, 4> un = {u1, u2, u3, u4};
  constexpr std::array<int, 4> amplitude_slots = {20, 21, 23, 25};
  for (std::size_t a = 0; a < 4; ++a) {
    double sum1 = 0.0, sum2 = 0.0;
    for (std::size_t b = 0; b < 4; ++b) {
      // J is the change of normalised amplitude b with raw amplitude a. For the raw set (3, 0, 0,
      // 4), the first amplitude changes itself by (1 - 0.36) / 5 = 0.128 and the fourth by -0.48 /
      // 5 = -0.096.
      const float J = ((a == b ? 1.0f : 0.0f) - un[a] * un[b]) / norm;
      sum1 += static_cast<double>(J * g1[b]);
      sum2 += static_cast<double>(J * g2[b]);
    }
    put(d->dF1_of(amplitude_slots[a]), scale * sum1);
    put(d->dF2_of(amplitude_slots[a]), scale * sum2);
  }

  // By the phases, per degree.
  constexpr float k437d = 0.0076274276f, k564d = 0.009846965f;
  put(d->dF1_of(22), scale * static_cast<double>(j2p * k437d * (u1 * u2 * s1 * y22m + u2 * u3 * s12 * y21m)));
  put(d->dF1_of(24), scale * static_cast<double>(j2p * k437d * (u1 * u3 * s2p * y21p - u2 * u3 * s12 * y21m)));
  put(d->dF2_of(22), scale * static_cast<double>(-r.j1 * k564d * u2 * u4 * s10 * y11m));
  put(d->dF2_of(24), scale * static_cast<double>(-r.j1 * k564d * u3 * u4 * s20 * y10));
  // phi0 appears only in the s-p products, so F1 has no derivative by slot 26.
  put(d->dF2_of(26),
      scale * static_cast<double>(r.j1 * k564d * (u2 * u4 * s10 * y11m + u3 * u4 * s20 * y10 - u1 * u4 * s0 * y11p)));

  // By the two charges.
  put(d->dF1_of(27), scale * static_cast<double>(K * p2 * r.dRp[0] - r.dRp[1] * S2));
  put(d->dF2_of(27), scale * static_cast<double>(S1 * r.dj1_p));
  put(d->dF1_of(28), scale * static_cast<double>(K * u4 * u4 * r.dRs[0]));
  put(d->dF2_of(28), scale * static_cast<double>(S1 * r.dj1_s));
}

// Sums six terms, each a radial integral times a combination of harmonics whose coefficients are
// the populations in consecutive slots. The sums and derivatives accumulate, which is why slots 19
// to 50 are zeroed first, and four pi is applied to all of them once at the end.
void Multipole_Model(int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2, Model_Form_Factor_Derivatives* d) {
  F1 = 0.0f;
  F2 = 0.0f;
  if (d != nullptr)
    for (int k = 19; k <= 50; ++k) d->dF1_of(k) = d->dF2_of(k) = 0.0f;
  const float Q = four_pi * std::sqrt(s2);
  const Atom_Parameters_Type& P = Atom_Parameters;
  Multipole_Key key;
  key.Q = Q;
  for (std::size_t t = 0; t < multipole_terms.size(); ++t) {
    // The key holds the exponent after division by bohr_radius, so dR is the derivative by this
    // converted value and not by the parameter.
    key.zeta[t] = P.Atom_Value(atom, multipole_terms[t].exponent) / bohr_radius;
    key.power[t] = Model_Record_Exponent(atom, multipole_terms[t].power);
  }
  if (!kept_multipole.key || !(*kept_multipole.key == key)) {
    kept_multipole.key.reset();
    for (std::size_t t = 0; t < multipole_terms.size(); ++t) {
      const float zeta = key.zeta[t];
      const int n = key.power[t], l = multipole_terms[t].l;
      kept_multipole.R[t] = kept_multipole.dR[t] = 0.0f;
      // A term without a positive exponent is left out here and in the sum below, so its
      // populations and exponent get zero derivatives.
      if (zeta <= 0.0f) continue;
      // Normalises the radial density r^n exp(-zeta r): for n = 2 the factor is zeta^5 / 4!, which
      // makes the integral of order 0 equal to 1 at Q = 0.
      const float norm = std::pow(zeta, static_cast<float>(n + 3)) / Real_Factorial(n + 2);
      const float R = norm * sh::slater_bessel_integral(n, l, zeta, Q);
      kept_multipole.R[t] = R;
      // The normalisation grows as zeta^(n + 3), giving the first term; the exponential gives the
      // second, with the power raised by one.
      kept_multipole.dR[t] = R * static_cast<float>(n + 3) / zeta - norm * sh::slater_bessel_integral(n + 1, l, zeta, Q);
    }
    kept_multipole.key = key;
  }
  for (std::size_t t = 0; t < multipole_terms.size(); ++t) {
    const Multipole_Term& term = multipole_terms[t];
    if (key.zeta[t] <= 0.0f) continue;
    const float R = kept_multipole.R[t];
    // i^l: orders 0 and 4 add to the real part, 2 subtracts from it; 1 adds
    // to the imaginary part, 3 subtracts from it.
    const float sign = (term.l == 2 || term.l == 3) ? -1.0f : 1.0f;
    const bool imaginary = term.l % 2 == 1;
    float S = 0.0f;
    for (int m = -term.l; m <= term.l; ++m) {
      // The 2l + 1 populations run from m = -l to l. For l = 2, m = -2 falls on the first slot, m
      // = 0 on the third and m = 2 on the fifth.
      const int slot = term.first + term.l + m;
      const float y = sh::tesseral_harmonic_density(term.l, std::abs(m), m < 0 ? 0 : 1, u);
      S += P.Atom_Value(atom, slot) * y;
      if (d != nullptr) (imaginary ? d->dF2_of(slot) : d->dF1_of(slot)) += sign * R * y;
    }
    (imaginary ? F2 : F1) += sign * R * S;
    // The division by bohr_radius is the chain rule back from the converted exponent to the
    // refined parameter. Adding, not assigning, lets terms with a common exponent slot share it.
    if (d != nullptr)
      (imaginary ? d->dF2_of(term.exponent) : d->dF1_of(term.exponent)) +=
          sign * S * kept_multipole.dR[t] / bohr_radius;
  }
  F1 *= four_pi;
  F2 *= four_pi;
  if (d != nullptr)
    for (int k = 19; k <= 50; ++k) {
      d->dF1_of(k) *= four_pi;
      d->dF2_of(k) *= four_pi;
    }
}

// Clears d before the call because a routine may write only its own slots, then scales the values
// and derivatives by the same factor so that they stay consistent.
void Multipole_Type_Dispatch(int pattern, int atom, float s2, const std::array<float, 3>& u, float& F1, float& F2,
                             Model_Form_Factor_Derivatives* d) {
  if (d != nullptr) d->clear();
  const std::string_view type = text::trimmed(at1(Atom_Parameters.Atom_Type, atom));
  bool ran = true;
  if (type == "DIPO")
    Orbital_Scattering_P(pattern, atom, s2, u, F1, F2, d);
  else if (type == "QUAD")
    Orbital_Scattering_D(pattern, atom, s2, u, F1, F2, d);
  else if (type == "HXAP")
    Orbital_Scattering_F(pattern, atom, s2, u, F1, F2, d);
  else if (type == "DISP")
    Orbital_Scattering_SP(atom, s2, u, F1, F2, d);
  else if (type == "MULT")
    Multipole_Model(atom, s2, u, F1, F2, d);
  else
    ran = false;
  constexpr float q = magnetic_internal::magnetic_length;
  F1 *= q;
  F2 *= q;
  if (d == nullptr) return;
  // Slots 19 to 32 without a parameter number lose their derivatives here; higher slots pass
  // through as computed.
  if (ran)
    for (int k = 19; k <= 32; ++k)
      if (Atom_Parameters.Atom_Number(atom, k) == 0) d->dF1_of(k) = d->dF2_of(k) = 0.0f;
  for (float& v : d->dF1) v *= q;
  for (float& v : d->dF2) v *= q;
}

// Returns an empty string when the powers can be used, and otherwise a message naming the largest
// factorial needed. The cases must follow the radial functions: a new factorial there needs its
// argument listed here.
std::string Model_Exponent_Fault(int atom) {
  const std::string type(text::trimmed(at1(Atom_Parameters.Atom_Type, atom)));
  std::vector<int> arguments;  // the factorials the radial functions form
  const auto e = [atom](int i) { return Model_Record_Exponent(atom, i); };
  // For l = 2, a code of -2 asks for 6! and a code of 3 for 5!. Codes from 0 to l add nothing to
  // the list.
  const auto orbital = [&](int l) {
    const int code = e(1);
    if (code < 0) arguments.push_back(2 * -code + 2);
    if (code > l) arguments.push_back(code + l);
  };
  if (type == "DIPO") orbital(1);
  if (type == "QUAD") orbital(2);
  if (type == "HXAP") orbital(3);
  if (type == "DISP") {
    const int np = std::abs(e(0)), ns = std::abs(e(1));
    // Uses the same sign test as sp_radial. The Slater arguments are those under the square root
    // of its normalisation, so np = 2 and ns = 1 need 6! and 4!.
    if (e(2) < 0) {
      arguments.push_back(2 * np + 2);
      arguments.push_back(2 * ns + 2);
    } else {
      arguments.push_back(np + 1);
      arguments.push_back(ns + 1);
    }
  }
  // Matches the (n + 2)! in the normalisation of Multipole_Model, and checks all six powers
  // whether or not their exponents are positive.
  if (type == "MULT")
    for (int i = 0; i < 6; ++i) arguments.push_back(e(i) + 2);
  // An empty list, as for a type not named above, counts as 0 and passes.
  const int largest = arguments.empty() ? 0 : *std::max_element(arguments.begin(), arguments.end());
  if (largest <= magnetic_internal::largest_exact_factorial) return {};
  return " => The radial functions of atom " + std::string(text::trimmed(at1(Atom_Parameters.Atom_Label, atom))) +
         " (" + type + ") need " + std::to_string(largest) + "!, beyond the exact factorials (up to " +
         std::to_string(magnetic_internal::largest_exact_factorial) + "!): lower its exponents";
}

}  // namespace tlvr::engine
