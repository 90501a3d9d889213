// Integration of the intensity along a reciprocal row: the 16-point
// Gauss-Legendre rule with the layer form factors computed at three of its
// abscissas and interpolated at the others, its adaptive bisection, and the
// polynomial interpolation of the form factors.
#include <algorithm>  // max, min
#include <array>
#include <cmath>      // abs
#include <span>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

// The abscissas (from 1) at which the form factors are computed: both ends
// of the rule and the one just below the centre.
constexpr std::array<int, 3> sample_abscissas = {1, 8, 16};

void print_interval(int h, int k, double l0, double l1) {
  print_formatted("(A,I4,A,I4,A,G12.5,A,G12.5)", "h = ", h, ", k = ", k, ", l0 = ", l0, ", l1 = ", l1);
}

}  // namespace

double GLQ16(Engine_Data& e, int h, int k, double l0, double l1, bool& ok) {
  if (l0 > l1) {
    ok = false;
    engine_print("GLQ16: Illegal integration interval!");
    print_interval(h, k, l0, l1);
    return 0.0;
  }
  ok = true;
  if (l0 == l1) return 0.0;
  const double half = (l1 - l0) / 2.0, centre = l0 + half;
  // Abscissa 8 - i is centre - half x_i and 9 + i is centre + half x_i.
  std::array<double, glq16_points> abscissa{};
  for (std::size_t i = 0; i < detail::glq16_nodes.size(); ++i) {
    abscissa[7 - i] = centre - half * detail::glq16_nodes[i];
    abscissa[8 + i] = centre + half * detail::glq16_nodes[i];
  }
  Abscissa_Form_Factors f{};
  const double first = abscissa[0], middle = abscissa[7], last = abscissa[15];
  if (first == middle || middle == last || first == last) {
    // Below the resolution of the numbers one evaluation serves the interval.
    Layer_Form_Factors(e, f[0], detail::q_squared(e, h, k, first), first);
    f.fill(f[0]);
  } else {
    const std::array<double, 3> sample_l = {first, middle, last};
    APPR_F(e, f, h, k, sample_l, abscissa, 3, sample_abscissas, ok);
    if (!ok) {
      engine_print("GLQ16: ERROR returned from APPR_F");
      print_interval(h, k, l0, l1);
      return 0.0;
    }
  }
  // A failing point counts as 0 and fails the integral; the others are
  // still evaluated.
  std::array<double, glq16_points> intensity{};
  for (int i = 0; i < glq16_points; ++i) {
    bool point_ok = true;
    const Layer_Vector& fi = f[static_cast<std::size_t>(i)];
    const double l = abscissa[static_cast<std::size_t>(i)];
    const double value = e.statistical_stacking ? INTENS(e, fi, h, k, l, point_ok) : INTEN2(e, fi, h, k, l, point_ok);
    intensity[static_cast<std::size_t>(i)] = point_ok ? value : 0.0;
    ok = ok && point_ok;
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < detail::glq16_weights.size(); ++i)
    sum += detail::glq16_weights[i] * (intensity[7 - i] + intensity[8 + i]);
  return half * sum;
}

double AGLQ16(Engine_Data& e, int h, int k, double l0, double l1, bool& ok) {
  return detail::adaptive_glq16(e, h, k, l0, l1, ok, detail::aglq16_max_pending);
}

double detail::adaptive_glq16(Engine_Data& e, int h, int k, double l0, double l1, bool& ok, int max_pending) {
  struct Pending {
    double upper, middle, value;  // the right half [middle, upper] and its integral
  };
  std::array<Pending, aglq16_max_pending> pending{};
  const int capacity = std::clamp(max_pending, 0, aglq16_max_pending);
  int waiting = 0;
  double a = l0, b = l1, m = (l0 + l1) / 2.0;
  double whole = GLQ16(e, h, k, l0, l1, ok);
  double total = 0.0;
  while (ok) {
    m = (a + b) / 2.0;
    const double left = GLQ16(e, h, k, a, m, ok);
    if (!ok) break;
    const double right = GLQ16(e, h, k, m, b, ok);
    if (!ok) break;
    const double sum = left + right;
    const double tolerance = std::max(0.0005, 0.0005 * std::abs(sum));
    if (std::abs(sum - whole) <= tolerance) {
      total += sum;
      if (waiting == 0) return total;
      const Pending& next = pending[static_cast<std::size_t>(--waiting)];
      a = next.middle;
      b = next.upper;
      whole = next.value;
    } else if (waiting == capacity) {
      // What is known stands for the pieces that could not be refined.
      engine_print("Stack overflow in AGLQ16.");
      double estimate = total + sum;
      for (int i = 0; i < waiting; ++i) estimate += pending[static_cast<std::size_t>(i)].value;
      return estimate;
    } else {
      pending[static_cast<std::size_t>(waiting++)] = {b, m, right};
      b = m;
      whole = left;
    }
  }
  engine_print("GLQ16 returned an error to AGLQ16.");
  print_formatted("(3X,A,I3,A,I3,A,G12.5,A,G12.5)", "at: h = ", h, " k = ", k, " l1 = ", a, " l2 = ", m);
  return 0.0;
}

void APPR_F(Engine_Data& e, Abscissa_Form_Factors& f, int h, int k, std::span<const double> sample_l,
            const std::array<double, glq16_points>& abscissas, int m, std::span<const int> sample_index, bool& ok) {
  ok = true;
  const int samples = std::min({m, glq16_points, static_cast<int>(sample_l.size()), static_cast<int>(sample_index.size())});
  Abscissa_Form_Factors at_sample{};
  for (int j = 0; j < samples; ++j) {
    const double l = sample_l[static_cast<std::size_t>(j)];
    Layer_Form_Factors(e, at_sample[static_cast<std::size_t>(j)], detail::q_squared(e, h, k, l), l);
  }
  std::array<Complex, glq16_points> values{};
  for (int i = 1; i <= glq16_points; ++i) {
    Layer_Vector& fi = f[static_cast<std::size_t>(i - 1)];
    const auto listed = std::find(sample_index.begin(), sample_index.begin() + samples, i);
    if (listed != sample_index.begin() + samples) {
      fi = at_sample[static_cast<std::size_t>(listed - sample_index.begin())];
      continue;
    }
    for (int t = 1; t <= e.layer_type_count; ++t) {
      for (int j = 0; j < samples; ++j)
        values[static_cast<std::size_t>(j)] = at_sample[static_cast<std::size_t>(j)][static_cast<std::size_t>(t - 1)];
      POLINT(sample_l, values, samples, abscissas[static_cast<std::size_t>(i - 1)], fi[static_cast<std::size_t>(t - 1)], ok);
      if (!ok) {
        engine_print("POLINT returned an error to APPR_F.");
        return;
      }
    }
  }
}

void POLINT(std::span<const double> xa, std::span<const Complex> ya, int n, double x, Complex& y, bool& ok) {
  ok = true;
  n = std::min({n, glq16_points, static_cast<int>(xa.size()), static_cast<int>(ya.size())});
  y = Complex{};
  if (n < 1) return;
  auto xs = [&](int i) { return xa[static_cast<std::size_t>(i - 1)]; };
  // c and d are the corrections of Neville's tableau, numbered from 1.
  std::array<Complex, glq16_points + 1> c{}, d{};
  int ns = 1;
  double nearest = std::abs(x - xs(1));
  for (int i = 1; i <= n; ++i) {
    const double distance = std::abs(x - xs(i));
    if (distance < nearest) {
      ns = i;
      nearest = distance;
    }
    c[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i)] = ya[static_cast<std::size_t>(i - 1)];
  }
  y = ya[static_cast<std::size_t>(ns - 1)];
  --ns;
  for (int mm = 1; mm <= n - 1; ++mm) {
    for (int i = 1; i <= n - mm; ++i) {
      const double ho = xs(i) - x, hp = xs(i + mm) - x;
      const Complex w = c[static_cast<std::size_t>(i + 1)] - d[static_cast<std::size_t>(i)];
      const double den = ho - hp;
      if (den == 0.0) {
        engine_print("ERROR: Zero denominator in POLINT.");
        ok = false;
        return;
      }
      const Complex ratio = w / den;
      d[static_cast<std::size_t>(i)] = hp * ratio;
      c[static_cast<std::size_t>(i)] = ho * ratio;
    }
    y += 2 * ns < n - mm ? c[static_cast<std::size_t>(ns + 1)] : d[static_cast<std::size_t>(ns--)];
  }
}

}  // namespace tlvr::fendral
