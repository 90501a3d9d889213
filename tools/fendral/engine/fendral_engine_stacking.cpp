// The stacking recursion: the row set-up of a reciprocal row (h, k), the
// stacking matrix T of a point and the average wavefunctions of infinitely
// thick (GET_S) and finite (GET_S2) crystals.
#include <array>
#include <cmath>  // exp
#include <complex>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

Complex unit_phase(double angle) { return std::polar(1.0, angle); }

Complex& at(Layer_Vector& v, int t) { return v[static_cast<std::size_t>(t - 1)]; }
const Complex& at(const Layer_Vector& v, int t) { return v[static_cast<std::size_t>(t - 1)]; }

// exp(-(C11 a0 h^2 + C22 b0 k^2) / 4 - C12 ab0 h k / 2): the in-plane part of
// the stacking-uncertainty damping.
double in_plane_uncertainty(const Engine_Data& e, double c11, double c22, double c12, int h, int k) {
  return std::exp(-(0.25 * (c11 * e.recip_hh * h * h + c22 * e.recip_kk * k * k) + 0.5 * c12 * e.recip_hk_root * h * k));
}

}  // namespace

void Row_Setup(Engine_Data& e, int h, int k) {
  for (int a = 1; a <= e.actual_layer_count && a <= max_layer_types; ++a)
    for (Layer_Atom& atom : e.actual_layers[static_cast<std::size_t>(a - 1)].atoms)
      atom.hk_phase = atom.position_2pi[0] * h + atom.position_2pi[1] * k;
  Row_Transition_Setup(e, h, k);
}

void Row_Transition_Setup(Engine_Data& e, int h, int k) {
  const int n = e.layer_type_count;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (!e.transition_exists(j, i)) {
        e.transition_hk_element(i, j) = 0.0;
        continue;
      }
      const auto& r = e.transition_vector(j, i);
      const Complex phase = unit_phase(e.two_pi * (h * r[0] + k * r[1]));
      Complex element = e.transition_damping(j, i) * e.transition_prob(j, i) * phase;
      // The amplitude a layer i carries to a layer j on it, as an explicit
      // sequence stacks them: the element without its probability.
      Complex amplitude = e.transition_damping(j, i) * phase;
      if (!e.uncertainty_common && !e.transition_no_uncertainty(j, i)) {
        const double uncertainty = in_plane_uncertainty(e, e.stacking_uncertainty_c11(j, i),
                                                        e.stacking_uncertainty_c22(j, i),
                                                        e.stacking_uncertainty_c12(j, i), h, k);
        element *= uncertainty;
        amplitude *= uncertainty;
      }
      e.transition_hk_element(i, j) = element;
      e.transition_hk_phase(i, j) = amplitude;
    }
  if (e.uncertainty_common)
    e.common_uncertainty_factor =
        e.uncertainty_common_zero ? 1.0 : in_plane_uncertainty(e, e.common_c11, e.common_c22, e.common_c12, h, k);
}

double detail::common_uncertainty_damping(const Engine_Data& e, int h, int k, double l) {
  if (!e.uncertainty_common || e.uncertainty_common_zero) return 1.0;
  return std::exp(-l * (0.5 * (e.common_c13 * e.recip_hl_root * h + e.common_c23 * e.recip_kl_root * k) +
                        0.25 * e.common_c33 * e.recip_ll * l)) *
         e.common_uncertainty_factor;
}

Complex detail::along_c(const Engine_Data& e, const Complex& hk_part, int i, int j, int h, int k, double l,
                        double common_damping) {
  Complex t = hk_part * unit_phase(e.two_pi * l * e.transition_vector(j, i)[2]);
  if (!e.uncertainty_common) {
    if (!e.transition_no_uncertainty(j, i))
      t *= std::exp(-l * (0.25 * e.stacking_uncertainty_c33(j, i) * e.recip_ll * l +
                          0.5 * (e.stacking_uncertainty_c23(j, i) * e.recip_kl_root * k +
                                 e.stacking_uncertainty_c13(j, i) * e.recip_hl_root * h)));
  } else if (!e.uncertainty_common_zero) {
    t *= common_damping;
  }
  return t;
}

void Build_Stacking_Matrix(Engine_Data& e, int h, int k, double l) {
  const int n = e.layer_type_count;
  // The damping along c shared by all transitions when one tensor applies.
  const double common_damping = detail::common_uncertainty_damping(e, h, k, l);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      e.stacking_matrix(i, j) =
          e.transition_exists(j, i) ? detail::along_c(e, e.transition_hk_element(i, j), i, j, h, k, l, common_damping)
                                    : Complex{};
}

void detail::print_point_and_form_factors(const Engine_Data& e, const Layer_Vector& f, int h, int k, double l) {
  print_formatted("(1X,A,I3,A,I3,A,G12.5)", "h = ", h, " k = ", k, " l = ", l);
  for (int t = 1; t <= e.layer_type_count; ++t)
    print_formatted("(5X,A,I2,A,G12.5,A,G12.5,A)", "f(", t, ") = (", at(f, t).real(), ",", at(f, t).imag(), ")");
}

bool GET_S(Engine_Data& e, const Layer_Vector& f, Layer_Vector& s, int h, int k, double l) {
  const int n = e.layer_type_count;
  Complex_Matrix& m = e.stacking_matrix;
  for (int i = 1; i <= n; ++i) m(i, i) -= 1.0;
  bool singular = false;
  if (n >= 3) {
    // The factors go into a copy, so that T - I stays in the stacking matrix
    // for every order.
    Complex_Matrix factors = m;
    std::array<int, max_layer_types> ipvt{};
    int info = 0;
    Complex_LU_Factor(factors.data, Complex_Matrix::leading_dimension, n, ipvt, info);
    if (info != 0)
      singular = true;
    else
      Complex_LU_Solve(factors.data, Complex_Matrix::leading_dimension, n, ipvt, s, 0);
  } else if (n == 2) {
    const Complex det = m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2);
    if (det == Complex{}) {
      singular = true;
    } else {
      const Complex s1 = at(s, 1), s2 = at(s, 2);
      at(s, 1) = (m(2, 2) * s1 - m(1, 2) * s2) / det;
      at(s, 2) = (m(1, 1) * s2 - m(2, 1) * s1) / det;
    }
  } else if (n == 1) {
    // A zero pivot is as singular here as in the larger systems.
    if (m(1, 1) == Complex{})
      singular = true;
    else
      at(s, 1) /= m(1, 1);
  }
  if (!singular) return true;
  engine_print(" GET_S: Solving for sequence produces a singular matrix.");
  detail::print_point_and_form_factors(e, f, h, k, l);
  return false;
}

bool GET_S2(Engine_Data& e, const Layer_Vector& f, Layer_Vector& s, int h, int k, double l) {
  const int n = e.layer_type_count;
  Complex_Matrix power;
  Complex_Matrix_Power(e, power);
  const Complex_Matrix t = e.stacking_matrix;
  // S = (T^(N+1) - I) F, and after the first solve S = sum_{m=0..N} T^m F.
  for (int i = 1; i <= n; ++i) {
    Complex sum{};
    for (int j = 1; j <= n; ++j) sum += power(i, j) * at(f, j);
    at(s, i) = sum - at(f, i);
  }
  bool solved = GET_S(e, f, s, h, k, l);
  if (solved) {
    const double layers = e.crystal_layer_count;
    for (int i = 1; i <= n; ++i) at(s, i) = (at(s, i) - (1.0 + layers) * at(f, i)) / layers;
    e.stacking_matrix = t;
    solved = GET_S(e, f, s, h, k, l);
  }
  if (solved) return true;
  engine_print(" GET_S2:Solving for sequence produces a singular matrix.");
  detail::print_point_and_form_factors(e, f, h, k, l);
  return false;
}

}  // namespace tlvr::fendral
