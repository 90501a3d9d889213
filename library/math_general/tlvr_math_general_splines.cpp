// Cubic splines, derivatives of tabulated curves and seven-point smoothing.
#include "tlvr_math_general.h"

#include <algorithm>  // min, copy
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace tlvr::math_general {

namespace {

// Number of elements a routine may use: n, at most the shortest array.
std::size_t usable(int n, std::initializer_list<std::size_t> sizes) {
  if (n <= 0) return 0;
  std::size_t m = static_cast<std::size_t>(n);
  for (std::size_t s : sizes) m = std::min(m, s);
  return m;
}

// The tridiagonal elimination of the spline on m >= 2 points. The lower end
// enters as y2(1) and u(1), the upper end as qn and un.
void spline_core(std::span<const float> x, std::span<const float> y, std::size_t m, float y2_first, float u_first,
                 float qn, float un, std::span<float> y2) {
  std::vector<float> u(m - 1);
  y2[0] = y2_first;
  u[0] = u_first;
  for (std::size_t i = 1; i + 1 < m; ++i) {
    const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[i] = (6.0f * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                (x[i + 1] - x[i - 1]) -
            sig * u[i - 1]) /
           p;
  }
  y2[m - 1] = (un - qn * u[m - 2]) / (qn * y2[m - 2] + 1.0f);
  for (std::size_t k = m - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// Spline value at t over the first m >= 2 points.
float spline_value(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, std::size_t m,
                   float t) {
  std::size_t klo = 0, khi = m - 1;
  while (khi - klo > 1) {
    const std::size_t k = (khi + klo) / 2;
    if (xa[k] <= t)
      klo = k;
    else
      khi = k;
  }
  const float h = xa[khi] - xa[klo];
  const float a = (xa[khi] - t) / h;
  const float b = (t - xa[klo]) / h;
  // The curvature term times h, then h again: y2 h is of the size of y / h at
  // every scale, where h^2 alone would overflow from 1e19 or fall among the
  // subnormal numbers below 1e-19.
  const float curvature = (a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi];
  return a * ya[klo] + b * ya[khi] + curvature * h * h / 6.0f;
}

// One smoothing pass of the seven-point window over v(1..m).
std::vector<float> smoothing_pass(const std::vector<float>& v) {
  const std::size_t m = v.size();
  std::vector<float> w(m);
  static constexpr float weight[3] = {10.0f, 5.0f, 1.0f};
  for (std::size_t j = 0; j < m; ++j) {
    float sum = 0.0f, divisor = 0.0f;
    bool any = false;
    for (std::size_t d = 1; d <= 3; ++d) {
      const bool below = j >= d, above = j + d < m;
      if (!below && !above) continue;
      const float pair = below && above ? v[j - d] + v[j + d] : below ? v[j - d] : v[j + d];
      const float term = d == 3 ? pair : weight[d - 1] * pair;
      sum = any ? sum + term : term;
      divisor += weight[d - 1] * static_cast<float>(below + above);
      any = true;
    }
    w[j] = any ? sum / divisor : v[j];
  }
  return w;
}

std::vector<float> smoothed(std::span<const float> y, std::size_t m, int niter) {
  std::vector<float> v(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
  for (int pass = 0; pass < niter; ++pass) v = smoothing_pass(v);
  return v;
}

}  // namespace

void spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn, std::span<float> y2) {
  const std::size_t m = usable(n, {x.size(), y.size(), y2.size()});
  if (m == 0) return;
  if (m == 1) {
    y2[0] = 0.0f;
    return;
  }
  float y2_first = 0.0f, u_first = 0.0f, qn = 0.0f, un = 0.0f;
  if (!(yp1 > natural_spline_end)) {
    y2_first = -0.5f;
    u_first = (3.0f / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  }
  if (!(ypn > natural_spline_end)) {
    qn = 0.5f;
    un = (3.0f / (x[m - 1] - x[m - 2])) * (ypn - (y[m - 1] - y[m - 2]) / (x[m - 1] - x[m - 2]));
  }
  spline_core(x, y, m, y2_first, u_first, qn, un, y2);
}

void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> d2y) {
  const std::size_t m = usable(n, {x.size(), y.size(), d2y.size()});
  if (m == 0) return;
  if (m == 1) {
    d2y[0] = 0.0f;
    return;
  }
  // Clamped ends whose slopes are those of the end intervals.
  spline_core(x, y, m, -0.5f, 0.0f, 0.5f, 0.0f, d2y);
}

void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n, float x,
            float& y) {
  const std::size_t m = usable(n, {xa.size(), ya.size(), y2a.size()});
  if (m == 0)
    y = 0.0f;
  else if (m == 1)
    y = ya[0];
  else
    y = spline_value(xa, ya, y2a, m, x);
}

void splint_lines_outside(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n,
                          float x, float& y) {
  const std::size_t m = usable(n, {xa.size(), ya.size(), y2a.size()});
  const auto line = [&](std::size_t end, std::size_t other) {
    const float h = xa[other] - xa[end];
    return h != 0.0f ? ya[end] + (x - xa[end]) * (ya[other] - ya[end]) / h : ya[end];
  };
  if (m >= 2 && x < xa[0])
    y = line(0, 1);
  else if (m >= 2 && x > xa[m - 1])
    y = line(m - 1, m - 2);
  else
    splint(xa, ya, y2a, n, x, y);
}

void first_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<const float> d2y,
                      std::span<float> d1y) {
  const std::size_t m = usable(n, {x.size(), y.size(), d2y.size(), d1y.size()});
  if (m == 0) return;
  if (m == 1) {
    d1y[0] = 0.0f;
    return;
  }
  for (std::size_t i = 0; i < m; ++i) {
    const float h = i + 1 < m ? x[i + 1] - x[i] : x[m - 1] - x[m - 2];
    const float ya = spline_value(x, y, d2y, m, x[i] - h / 2.0f);
    const float yb = spline_value(x, y, d2y, m, x[i] + h / 2.0f);
    d1y[i] = (yb - ya) / h;
  }
}

void smoothingvec(std::span<float> y, int n, int niter) {
  const std::size_t m = usable(n, {y.size()});
  if (niter <= 0 || m == 0) return;
  const std::vector<float> v = smoothed(y, m, niter);
  std::copy(v.begin(), v.end(), y.begin());
}

void smoothingvec(std::span<const float> y, int n, int niter, std::span<float> ys) {
  const std::size_t m = usable(n, {y.size(), ys.size()});
  if (niter <= 0 || m == 0) return;
  const std::vector<float> v = smoothed(y, m, niter);
  std::copy(v.begin(), v.end(), ys.begin());
}

}  // namespace tlvr::math_general
