// Spline, derivative, smoothing and sort.
#include "pattern_numerics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace vantor {

namespace mg = tlvr::math_general;
using tlvr::zero_based;

namespace {

// The interval of the table that holds x, by bisection (klo, khi from 1).
std::pair<int, int> interval(std::span<const float> xa, int n, float x) {
  int klo = 1, khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (x < xa[zero_based(k)]) khi = k;
    else klo = k;
  }
  return {klo, khi};
}

}  // namespace

void derivee_seconde(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2) {
  mg::second_derivative(x, y, n, y2);
}

void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n, float x,
            float& y) {
  if (n < 2) return;
  const auto [klo, khi] = interval(xa, n, x);
  const float h = xa[zero_based(khi)] - xa[zero_based(klo)];
  if (std::fabs(h) <= 1.0e-6f) return;
  mg::splint(xa, ya, y2a, n, x, y);
}

void derivee_premiere(std::span<const float> x, std::span<const float> y, int n, std::span<float> dy,
                      std::span<const float> y2) {
  if (n < 2) return;
  auto width = [&](int i) { return x[zero_based(i + 1)] - x[zero_based(i)]; };  // interval i to i + 1
  for (int i = 1; i <= n; ++i) {
    float h = i < n ? width(i) : width(n - 1);
    if (std::fabs(h) <= 1.0e-6f) {
      // The nearest interval of non-zero width gives the step.
      h = 0.0f;
      const int home = i < n ? i : n - 1;
      for (int d = 1; d < n && h == 0.0f; ++d) {
        if (home - d >= 1 && std::fabs(width(home - d)) > 1.0e-6f) h = width(home - d);
        else if (home + d <= n - 1 && std::fabs(width(home + d)) > 1.0e-6f) h = width(home + d);
      }
      if (h == 0.0f) {
        dy[zero_based(i)] = 0.0f;
        continue;
      }
    }
    const float xi = x[zero_based(i)];
    float a = y[zero_based(i)], b = y[zero_based(i)];
    splint(x, y, y2, n, xi - h / 2.0f, a);
    splint(x, y, y2, n, xi + h / 2.0f, b);
    dy[zero_based(i)] = (b - a) / h;
  }
}

void interpolation_cubic_spline(std::span<const float> x, std::span<const float> y, int n, float x_new,
                                float& y_new) {
  if (n < 2) return;
  std::vector<float> y2(static_cast<std::size_t>(n));
  derivee_seconde(x, y, n, y2);
  splint(x, y, y2, n, x_new, y_new);
}

void smoothing_proc(std::span<float> y, int n, int passes) { mg::smoothingvec(y, n, passes); }

void classement_par_ordre_croissant(std::span<float> x, std::span<float> y, int n, std::span<std::string> labels,
                                    std::span<float> a, std::span<float> b) {
  const auto m = static_cast<std::size_t>(std::max(0, n));
  // The exchanges leave an ascending table as it is, and turn a strictly
  // descending one (keys all distinct) end for end: both are done at once,
  // so that a long table in d spacing sorts in linear time.
  bool ascending = true, descending = true;
  for (std::size_t j = 1; j < m && (ascending || descending); ++j) {
    ascending = ascending && x[j - 1] <= x[j];
    descending = descending && x[j] < x[j - 1];
  }
  if (ascending) return;
  if (descending) {
    auto reverse = [m](auto s) {
      if (s.size() >= m) std::reverse(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(m));
    };
    reverse(x);
    reverse(y);
    reverse(labels);
    reverse(a);
    reverse(b);
    return;
  }
  for (std::size_t i = 0; i + 1 < m; ++i)
    for (std::size_t j = i + 1; j < m; ++j) {
      if (!(x[j] < x[i])) continue;
      std::swap(x[i], x[j]);
      std::swap(y[i], y[j]);
      if (labels.size() >= m) std::swap(labels[i], labels[j]);
      if (a.size() >= m) std::swap(a[i], a[j]);
      if (b.size() >= m) std::swap(b[i], b[j]);
    }
}

}  // namespace vantor
