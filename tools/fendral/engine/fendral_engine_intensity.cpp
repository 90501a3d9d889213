// Layer form factors and the diffracted intensity at a reciprocal point:
// statistically stacked layers through the average wavefunctions, an
// explicit sequence through its sequence sum, and the single-point entry
// with the X-ray polarisation factor.
#include <array>
#include <cmath>  // exp, cos, sin, lround, abs, round
#include <complex>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

// Electron form factors from X-ray ones: 0.023934 (Z - f) / s^2.
constexpr double electron_factor = 0.023934;

Complex& at(Layer_Vector& v, int t) { return v[static_cast<std::size_t>(t - 1)]; }
const Complex& at(const Layer_Vector& v, int t) { return v[static_cast<std::size_t>(t - 1)]; }

double xray_form_factor(const Species& s, double s2) {
  const auto& c = s.xray_coefficients;
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) +
         c[6] * std::exp(-c[7] * s2) + c[8];
}

// The scattering factor of every species for the radiation of the model;
// another radiation code leaves the previous ones.
void species_form_factors(Engine_Data& e, double s2) {
  for (int sp = 1; sp <= e.species_count && sp <= max_species; ++sp) {
    const Species& s = e.species[static_cast<std::size_t>(sp - 1)];
    double& f = e.species_form_factor[static_cast<std::size_t>(sp - 1)];
    if (e.radiation_type == radiation_xray)
      f = xray_form_factor(s, s2);
    else if (e.radiation_type == radiation_electron)
      f = electron_factor * (s.z - xray_form_factor(s, s2)) / s2;
    else if (e.radiation_type == radiation_neutron)
      f = s.neutron_length;
  }
}

// Form factor of one actual layer: per-species sums of the atoms' weighted
// phase factors, times the species factors. A centrosymmetric layer sums
// cosines only and doubles the sum.
Complex actual_layer_form_factor(const Engine_Data& e, const Actual_Layer& layer, double s2, double l) {
  std::array<Complex, max_species> sums{};
  const bool centric = layer.symmetry == centrosymmetric_layer;
  for (const Layer_Atom& atom : layer.atoms) {
    if (atom.species < 1 || atom.species > e.species_count || atom.species > max_species) continue;
    const double phi = atom.hk_phase + atom.position_2pi[2] * l;
    double w = atom.occupancy;
    if (!layer.single_b) w *= std::exp(-atom.biso * s2);
    Complex& sum = sums[static_cast<std::size_t>(atom.species - 1)];
    if (centric)
      sum += w * std::cos(phi);
    else
      sum += w * Complex(std::cos(phi), std::sin(phi));
  }
  Complex total{};
  for (int sp = 1; sp <= e.species_count && sp <= max_species; ++sp)
    total += e.species_form_factor[static_cast<std::size_t>(sp - 1)] * sums[static_cast<std::size_t>(sp - 1)];
  if (centric) total = 2.0 * total.real();
  if (layer.single_b && !layer.atoms.empty()) total *= std::exp(-layer.atoms.front().biso * s2);
  return total;
}

// The layer type at position m (from 1) of the sequence; 0 for a position
// that holds no layer type.
int sequence_type(const Engine_Data& e, int m) {
  const int t = e.layer_sequence[static_cast<std::size_t>(m - 1)];
  return t >= 1 && t <= e.layer_type_count ? t : 0;
}

}  // namespace

void Layer_Form_Factors(Engine_Data& e, Layer_Vector& f, double q2, double l) {
  const double s2 = q2 / 4.0;
  species_form_factors(e, s2);
  std::array<Complex, max_layer_types> actual{};
  for (int a = 1; a <= e.actual_layer_count && a <= max_layer_types; ++a)
    actual[static_cast<std::size_t>(a - 1)] =
        actual_layer_form_factor(e, e.actual_layers[static_cast<std::size_t>(a - 1)], s2, l);
  for (int t = 1; t <= e.layer_type_count; ++t) {
    const int a = e.layer_actual_map[static_cast<std::size_t>(t - 1)];
    at(f, t) = a >= 1 && a <= e.actual_layer_count && a <= max_layer_types ? actual[static_cast<std::size_t>(a - 1)]
                                                                          : Complex{};
  }
}

double INTENS(Engine_Data& e, const Layer_Vector& f, int h, int k, double l, bool& ok) {
  Build_Stacking_Matrix(e, h, k, l);
  Layer_Vector psi{};
  if (e.infinite_thickness) {
    for (int t = 1; t <= e.layer_type_count; ++t) at(psi, t) = -at(f, t);
    ok = GET_S(e, f, psi, h, k, l);
  } else {
    ok = GET_S2(e, f, psi, h, k, l);
  }
  if (!ok) return 0.0;
  double cross = 0.0, self = 0.0;
  for (int t = 1; t <= e.layer_type_count; ++t) {
    const double p = e.layer_existence_prob[static_cast<std::size_t>(t - 1)];
    const Complex ft = at(f, t), pt = at(psi, t);
    if (e.real_intensity_form) {
      cross += p * ft.real() * pt.real();
      self += p * ft.real() * ft.real();
    } else {
      cross += p * (ft.real() * pt.real() + ft.imag() * pt.imag());
      self += p * std::norm(ft);
    }
  }
  return 2.0 * cross - self;
}

namespace {

// What an explicit sequence of N layers s_1 .. s_N scatters at (h, k, l).
// Each layer carries to the one on it the amplitude of their transition (the
// damping, the phase of the stacking vector and the stacking uncertainty,
// as the statistical stacking has them, without the probability), so that
// the wavefunction of the stack from layer m on is
//   psi_m = F(s_m) + A(s_m, s_m+1) psi_m+1,
// and every pair of layers m <= n interferes with the product of the
// amplitudes between them: the intensity is
//   (sum_m 2 Re(F(s_m)* psi_m) - |F(s_m)|^2) / N,
// that of the stack of its own layers, which for a stack that repeats the
// layers of a statistical model is the intensity of that model's finite
// crystal, never sharper than its infinite one.
struct Explicit_Sums {
  Complex first;      // psi_1, the wavefunction of the whole stack
  double cross = 0.0;  // sum_m Re(F(s_m)* psi_m)
  double self = 0.0;   // sum_m |F(s_m)|^2
};

Explicit_Sums explicit_sums(Engine_Data& e, const Layer_Vector& f, int h, int k, double l) {
  Explicit_Sums sums;
  const double layers = e.crystal_layer_count;
  if (!(layers >= 0.5)) return sums;
  const int n = layers > max_sequence_length ? max_sequence_length : static_cast<int>(std::lround(layers));
  auto form = [&](int t) { return t == 0 ? Complex{} : at(f, t); };
  const double common_damping = detail::common_uncertainty_damping(e, h, k, l);
  auto amplitude = [&](int i, int j) {
    return detail::along_c(e, e.transition_hk_phase(i, j), i, j, h, k, l, common_damping);
  };
  if (e.explicit_all_same && n > 1) {
    // One layer type repeated: with z its amplitude on itself, psi_1 =
    // F sum_{m<N} z^m and the pairs sum_{m<N} (N - m) z^m, in closed form
    // where 1 - z is far from 0 (a damping below 1 keeps it so).
    const int t = sequence_type(e, 1);
    const Complex z = t == 0 ? Complex{} : amplitude(t, t);
    const Complex one_minus_z = 1.0 - z;
    if (std::abs(one_minus_z) >= 1.0e-3) {
      const double count = n;
      const Complex zn1 = std::pow(z, n - 1), zn = zn1 * z;
      const Complex geometric = (1.0 - zn) / one_minus_z;
      // sum (N - m) z^m = N sum z^m - sum m z^m, the last z (1 - N z^(N-1) +
      // (N - 1) z^N) / (1 - z)^2.
      const Complex weighted =
          count * geometric - z * (1.0 - count * zn1 + (count - 1.0) * zn) / (one_minus_z * one_minus_z);
      const Complex ft = form(t);
      sums.first = ft * geometric;
      sums.cross = std::norm(ft) * weighted.real();
      sums.self = count * std::norm(ft);
      return sums;
    }
  }
  Complex psi{};
  for (int m = n; m >= 1; --m) {
    const int here = sequence_type(e, m);
    const Complex fm = form(here);
    if (m < n) {
      const int next = sequence_type(e, m + 1);
      psi = fm + (here == 0 || next == 0 ? Complex{} : amplitude(here, next) * psi);
    } else {
      psi = fm;
    }
    sums.cross += (std::conj(fm) * psi).real();
    sums.self += std::norm(fm);
  }
  sums.first = psi;
  return sums;
}

}  // namespace

Complex detail::explicit_wavefunction(Engine_Data& e, const Layer_Vector& f, int h, int k, double l) {
  return explicit_sums(e, f, h, k, l).first;
}

double INTEN2(Engine_Data& e, const Layer_Vector& f, int h, int k, double l, bool& ok) {
  ok = true;
  const double layers = e.crystal_layer_count;
  if (!(layers >= 0.5)) return 0.0;
  const Explicit_Sums sums = explicit_sums(e, f, h, k, l);
  return (2.0 * sums.cross - sums.self) / layers;
}

double PNTINT(Engine_Data& e, int h, int k, double l, bool& ok) {
  Row_Setup(e, h, k);
  const double q2 = detail::q_squared(e, h, k, l);
  Layer_Vector f{};
  Layer_Form_Factors(e, f, q2, l);
  double intensity = 0.0;
  if (e.statistical_stacking)
    intensity = INTENS(e, f, h, k, l, ok);
  else
    intensity = INTEN2(e, f, h, k, l, ok);
  if (!ok) {
    print_formatted("(3A)", "ERROR returned from ", e.statistical_stacking ? "INTENS" : "INTEN2", " in subroutine PNTINT");
    print_formatted("(1X,A,I3,A,I3,A,G12.5)", "h,k,l = ", h, ",", k, ",", l);
  }
  if (e.radiation_type == radiation_xray) intensity *= detail::polarisation_factor(detail::sin_theta(e, q2));
  return intensity;
}

}  // namespace tlvr::fendral
