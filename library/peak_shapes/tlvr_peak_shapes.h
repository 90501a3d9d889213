// Nine analytic peak shapes of a position offset and a short parameter list,
// each as a value function and as a routine that also gives the partial
// derivatives: back-to-back exponentials, exponential, Gaussian, hat,
// Ikeda-Carpenter, Lorentzian, pseudo-Voigt, split pseudo-Voigt and the
// Thompson-Cox-Hastings pseudo-Voigt.
//
// Arguments and results in single precision. `x` is the offset of the point from the peak
// centre, in the unit of the widths. The parameters are read through a view
// that may have any stride and are numbered from 1 in the order of each
// shape's comment; dpar(1) is the derivative by x and dpar(1 + k) the
// derivative by par(k). Without dpar only the value is computed and nothing
// else is written.
//
//     const std::array<float, 2> hp{0.12f, 0.4f};               // H, eta
//     float v = Pseudo_Voigt_Shape(x, hp);
//     std::array<float, 3> d{};
//     Pseudo_Voigt_Shape_Der(x, hp, v, d);                     // value and 3 derivatives
//
// The module keeps no state and has no error flag. Outside a shape's domain
// (a width H <= 0; alpha <= 0, beta <= 0 or alpha + beta <= 0 for the
// exponential shapes) the value and every derivative are 0, and no shape
// returns a number that is not finite.
// Every shape has unit area except the back-to-back exponentials (area 1/2).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tlvr::peak_shapes {

// Elements of an array of reals at a fixed stride, numbered from 1: the one
// place where these parameter lists meet C++ positions. Reading or writing
// past the view's count touches nothing (a read gives 0).
template <class T>
class Strided_View {
 public:
  Strided_View(T* first, std::size_t count, std::ptrdiff_t stride = 1) : first_(first), count_(count), stride_(stride) {}
  template <class U, std::size_t N>
  Strided_View(std::array<U, N>& a) : first_(a.data()), count_(N), stride_(1) {}  // NOLINT: implicit by design
  template <class U, std::size_t N>
  Strided_View(const std::array<U, N>& a) : first_(a.data()), count_(N), stride_(1) {}  // NOLINT
  template <class U>
  Strided_View(std::vector<U>& v) : first_(v.data()), count_(v.size()), stride_(1) {}  // NOLINT
  template <class U>
  Strided_View(const std::vector<U>& v) : first_(v.data()), count_(v.size()), stride_(1) {}  // NOLINT
  template <class U, std::size_t E>
  Strided_View(std::span<U, E> s) : first_(s.data()), count_(s.size()), stride_(1) {}  // NOLINT

  std::size_t size() const { return count_; }
  // Element k (from 1); 0 beyond the view.
  float get(int k) const { return inside(k) ? first_[offset(k)] : 0.0f; }
  void set(int k, float value) const {
    if (inside(k)) first_[offset(k)] = value;
  }
  float operator()(int k) const { return get(k); }

 private:
  bool inside(int k) const { return k >= 1 && static_cast<std::size_t>(k) <= count_; }
  std::ptrdiff_t offset(int k) const { return static_cast<std::ptrdiff_t>(k - 1) * stride_; }
  T* first_;
  std::size_t count_;
  std::ptrdiff_t stride_;
};

using Par_View = Strided_View<const float>;
using Dpar_View = Strided_View<float>;

// Numeric constants of the shapes.
inline constexpr float gaussian_height = 0.93943727f;      // 2 sqrt(ln 2 / pi)
inline constexpr float four_ln2 = 2.7725887f;              // 4 ln 2
inline constexpr float lorentzian_height = 0.63661975f;    // 2 / pi
inline constexpr float split_gaussian_area = 2.128934f;    // sqrt(pi / ln 2)
inline constexpr float split_area_slope = 1.0126586f;      // pi - sqrt(pi / ln 2)
inline constexpr float split_area_slope_4 = 0.25316465f;   // (pi - sqrt(pi / ln 2)) / 4
inline constexpr float tch_eta_floor = 1.0e-6f;            // lower bound of the TCH mixing

// The Thompson-Cox-Hastings rule: the width H and mixing eta of the
// pseudo-Voigt that stands for a Voigt of Gaussian width hg and Lorentzian
// width hl. H = |S|^0.2 with S the fifth-degree polynomial (Horner form), q =
// hl/H, eta = 1.36603 q - 0.47719 q^2 + 0.11116 q^3 raised to 1e-6. q is 0
// for H = 0.
void Tch_Rule(float hg, float hl, float& h, float& eta, float& q);
// S of the rule, in its Horner form (negative only for a negative width).
float Tch_Sum(float hg, float hl);
// dH/dhg and dH/dhl at (hg, hl) with H from the rule (0 for H = 0), and
// d eta/dq at q (the polynomial's slope, also where eta is held at its floor).
void Tch_Rule_Slopes(float hg, float hl, float h, float q, float& dh_dhg, float& dh_dhl, float& deta_dq);

// Back-to-back exponentials, par = (alpha, beta): N exp(alpha x) for x < 0,
// N exp(-beta x) for x >= 0, N = alpha beta / (2 (alpha + beta)). dpar: 3.
float Back_To_Back_Exp_Shape(float x, Par_View par);
void Back_To_Back_Exp_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Exponential, par = (alpha): alpha exp(-alpha x) for x >= 0, 0 below. dpar: 2.
float Exponential_Shape(float x, Par_View par);
void Exponential_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Gaussian of full width at half maximum H, par = (H). dpar: 2.
float Gaussian_Shape(float x, Par_View par);
void Gaussian_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Hat, par = (H): 1/H for -H/2 <= x <= H/2 (ends included), 0 outside. dpar: 2.
float Hat_Shape(float x, Par_View par);
void Hat_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Ikeda-Carpenter, par = (alpha, beta, R): 0 for x < 0, otherwise
// (alpha^3/2) [(1-R) x^2 exp(-alpha x) + (2 R beta/delta^3)(exp(-beta x) -
// exp(-alpha x)(1 + delta x + delta^2 x^2/2))], delta = alpha - beta,
// evaluated in double so that it holds as beta approaches alpha; at
// alpha = beta it is the limit (alpha^3/2) x^2 exp(-alpha x) [(1-R) + R alpha x/3].
// dpar: 4.
float Ikeda_Carpenter_Shape(float x, Par_View par);
void Ikeda_Carpenter_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Lorentzian of full width at half maximum H, par = (H). dpar: 2.
float Lorentzian_Shape(float x, Par_View par);
void Lorentzian_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Pseudo-Voigt (1 - eta) G(x, H) + eta L(x, H), par = (H, eta). dpar: 3.
float Pseudo_Voigt_Shape(float x, Par_View par);
void Pseudo_Voigt_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// Split pseudo-Voigt, par = (H1, H2, eta1, eta2): side 1 for x < 0, side 2 for
// x >= 0, [(1 - eta_s) exp(-4 ln2 x^2/H_s^2) + eta_s/(1 + 4 x^2/H_s^2)] / D with
// D = (H1 (1.0126586 eta1 + 2.128934) + H2 (1.0126586 eta2 + 2.128934))/4, so
// that both halves meet at 1/D. dpar: 5, in the order x, H1, H2, eta1, eta2.
float Split_Pseudo_Voigt_Shape(float x, Par_View par);
void Split_Pseudo_Voigt_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

// The pseudo-Voigt with H and eta from the Thompson-Cox-Hastings rule, par =
// (HG, HL). dpar: 3.
float TCH_Pseudo_Voigt_Shape(float x, Par_View par);
void TCH_Pseudo_Voigt_Shape_Der(float x, Par_View par, float& value, std::optional<Dpar_View> dpar = std::nullopt);

}  // namespace tlvr::peak_shapes
