// Several patterns averaged onto one constant-step grid: each brought onto
// the grid by its cubic spline and scaled to a common intensity level.
#include <algorithm>  // min, max
#include <cmath>      // fabs
#include <cstddef>
#include <vector>

#include "tlvr_math_general.h"  // second_derivative, splint, locate_r
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_powder_patterns_internal.h"

namespace tlvr::powder_patterns {

using detail::set_error;

namespace {

// A step this close to zero gives no grid.
constexpr float smallest_step = 1.0e-5f;

// An active pattern with the second derivatives of its spline.
struct Source {
  // Points into the caller's span, so a Source is good only while those patterns stay in place.
  const Powder_Pattern_Type* pattern;
  int n;  // points held
  // Stays empty until the grid checks have passed, and for a source with no points.
  std::vector<float> second;
  // The points in single precision, as the patterns are merged.
  std::vector<float> x, y;
};

}  // namespace

void Merge_Powder_Patterns(std::span<const Powder_Pattern_Type> patterns, int n, const std::vector<bool>& active,
                           Powder_Pattern_Type& merged, std::optional<float> level) {
  // The result is cleared before any input is read, so merged must not itself be one of the
  // patterns.
  merged = Powder_Pattern_Type{};
  Init_Err_Patterns();
  // The shortest of the three lengths bounds the loop, so neither patterns nor active is indexed
  // past its end.
  n = std::min({n, static_cast<int>(patterns.size()), static_cast<int>(active.size())});

  std::vector<Source> sources;
  for (int i = 1; i <= n; ++i)
    if (active[zero_based(i)]) {
      const Powder_Pattern_Type& p = at1(patterns, i);
      sources.push_back({&p, detail::points_held(p), {}, {p.x.begin(), p.x.end()}, {p.y.begin(), p.y.end()}});
    }
  // With no active pattern the result stays empty and no error is set.
  if (sources.empty()) return;

  float x_min = sources.front().pattern->x_min;
  float x_max = sources.front().pattern->x_max;
  float step = sources.front().pattern->step;
  float top = sources.front().pattern->y_max;
  int largest = 0;
  // The grid covers the union of the ranges at the finest step, and the highest y_max becomes the
  // default level.
  for (const Source& s : sources) {
    x_min = std::min(x_min, s.pattern->x_min);
    x_max = std::max(x_max, s.pattern->x_max);
    step = std::min(step, s.pattern->step);
    top = std::max(top, s.pattern->y_max);
    largest = std::max(largest, s.pattern->npoints);
  }
  if (largest < 1) {
    set_error("Number of Points in the new Pattern was zero! ");
    return;
  }
  // Written as a negated comparison so that a step that is not a number is refused too.
  if (!(std::fabs(step) > smallest_step)) {
    set_error("Step size in the new Pattern was close to zero! ");
    return;
  }

  for (Source& s : sources) {
    if (s.n < 1) continue;
    s.second.assign(static_cast<std::size_t>(s.n), 0.0f);
    math_general::second_derivative(s.x, s.y, s.n, s.second);
  }

  const double span = static_cast<double>((x_max - x_min) / step);
  const int points = detail::nearest_count(span);
  // Both ends of the range are grid points, hence one more than the steps: 10 to 20 by 0.5 is 20
  // steps and 21 points. At the limit the extra point is dropped.
  New_Powder_Pattern(merged, points < max_pattern_points ? points + 1 : points);
  if (Err_Patterns) {
    merged = Powder_Pattern_Type{};
    return;
  }

  const float scale_to = level.value_or(top);
  for (int k = 1; k <= merged.npoints; ++k) {
    const float xk = detail::grid_x(x_min, step, k);
    at1(merged.x, k) = xk;
    int used = 0;
    float y = 0.0f, variance = 0.0f;
    for (const Source& s : sources) {
      const Powder_Pattern_Type& p = *s.pattern;
      const int j = math_general::locate_r(s.x, s.n, xk);
      // A source without an interval for xk adds nothing and is not counted in the divisor.
      if (j == 0) continue;
      ++used;
      float v = 0.0f;
      math_general::splint(s.x, s.y, s.second, s.n, xk, v);
      // With a level of 1000, a pattern whose y_max is 500 is doubled. A y_max of zero would
      // divide by zero, so that pattern keeps its own scale.
      const float factor = p.y_max != 0.0f ? scale_to / p.y_max : 1.0f;
      y += factor * v;
      if (zero_based(j) < p.sigma.size()) variance += at1(p.sigma, j);
    }
    if (used >= 1) {
      const float u = static_cast<float>(used);
      at1(merged.y, k) = y / u;
      at1(merged.sigma, k) = std::fabs(variance) / (u * u);
    } else {
      // No source reaches this x: a merged_count of 0 tells the gap from a measured zero.
      at1(merged.y, k) = 0.0f;
      at1(merged.sigma, k) = 1.0f;
    }
    at1(merged.merged_count, k) = used;
  }
  merged.monitor = scale_to;
  merged.x_min = x_min;
  merged.x_max = x_max;
  merged.step = step;
  // Needs the final intensities, so it comes after the loop.
  detail::set_y_range(merged);
}

}  // namespace tlvr::powder_patterns
