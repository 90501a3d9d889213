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

Complex detail::explicit_wavefunction(Engine_Data& e, const Layer_Vector& f, int h, int k, double l) {
  const double layers = e.crystal_layer_count;
  if (!(layers >= 0.5)) return Complex{};
  const int n = layers > max_sequence_length ? max_sequence_length : static_cast<int>(std::lround(layers));
  auto form = [&](int t) { return t == 0 ? Complex{} : at(f, t); };
  if (n == 1) return form(sequence_type(e, 1));
  if (e.explicit_all_same) {
    // One layer type repeated: the geometric sum of its stacking phase.
    const int t = sequence_type(e, 1);
    const auto& r = e.transition_vector(t == 0 ? 1 : t, t == 0 ? 1 : t);
    const double cycles = h * r[0] + k * r[1] + l * r[2];
    const double phi = e.two_pi * cycles;
    if (std::abs(cycles - std::round(cycles)) < 1.0e-5) return layers * form(t);
    return form(t) * (1.0 - std::polar(1.0, layers * phi)) / (1.0 - std::polar(1.0, phi));
  }
  Complex_Matrix pair_phase;
  for (int i = 1; i <= e.layer_type_count; ++i)
    for (int j = 1; j <= e.layer_type_count; ++j)
      pair_phase(i, j) = e.transition_hk_phase(i, j) * std::polar(1.0, e.two_pi * e.transition_vector(j, i)[2] * l);
  Complex psi = form(sequence_type(e, n));
  for (int m = n - 1; m >= 1; --m) {
    const int here = sequence_type(e, m), next = sequence_type(e, m + 1);
    const Complex phase = here == 0 || next == 0 ? Complex{} : pair_phase(here, next);
    psi = psi * phase + form(here);
  }
  return psi;
}

double INTEN2(Engine_Data& e, const Layer_Vector& f, int h, int k, double l, bool& ok) {
  ok = true;
  const double layers = e.crystal_layer_count;
  if (!(layers >= 0.5)) return 0.0;
  return std::norm(detail::explicit_wavefunction(e, f, h, k, l)) / layers;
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
