// The Thompson-Cox-Hastings relations and Brent's root search.
#include "jzx_tch.h"

#include <algorithm>
#include <cmath>

#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

// The cubic in its decimal coefficients, summed in double from integers so
// that it is exactly 1 at q = 1 (a mixing of 1 is a pure Lorentzian).
float feta(float q) {
  const double x = q;
  const double cubic = (136603.0 * x - 47719.0 * x * x + 11116.0 * x * x * x) * 1.0e-5;
  // This is eta at q = 0 and eta - 1 at q = 1, so a root is bracketed only for a mixing from 0 to
  // 1.
  return static_cast<float>(tch.eta - cubic);
}

float tch_fwhm(float hg, float hl) {
  const double g = hg, l = hl;
  const double h5 = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                    4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
  // Negative sums are raised to 0 because a fractional power of a negative number is not a number.
  return static_cast<float>(std::pow(std::max(h5, 0.0), 0.2));
}

// Reads tch.h and tch.hl, so tch_split must store hl before searching with it.
float fgau(float g) { return tch.h - tch_fwhm(g, tch.hl); }

float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol) {
  constexpr int itmax = 100;
  constexpr float eps = 3.0e-8f;
  float a = x1, b = x2, fa = f(a), fb = f(b);
  // Ends of equal sign bracket no root: the box is shown and Lecture_ok cleared, but the loop
  // still runs and returns a number, so callers must test the flag.
  if ((fa > 0.0f && fb > 0.0f) || (fa < 0.0f && fb < 0.0f)) {
    message_box(" Wrong values to apply T.C.H. formulae !!", "Vantor message:");
    vp.Lecture_ok = false;
  } else {
    vp.Lecture_ok = true;
  }
  float c = b, fc = fb, d = 0.0f, e = 0.0f;
  for (int iter = 1; iter <= itmax; ++iter) {
    // Keeps the root between b and c.
    if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
      c = a;
      fc = fa;
      d = b - a;
      e = d;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tol;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) < tol1 || std::fabs(fb) < eps) return b;
    // Interpolates only while steps shrink; otherwise it bisects.
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const float s = fb / fa;
      float p = 0, q = 0;
      if (std::fabs(a - c) < eps) {
        p = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        const float qa = fa / fc, r = fb / fc;
        p = s * (2.0f * xm * qa * (qa - r) - (b - a) * (r - 1.0f));
        q = (qa - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (p > 0.0f) q = -q;
      p = std::fabs(p);
      if (2.0f * p < std::min(3.0f * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // Moves at least tol1 towards c, so the search cannot stall.
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b);
  }
  return b;
}

bool tch_split(bool second_search_tested) {
  const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
  if (!vp.Lecture_ok) return false;
  tch.ratio = q;
  tch.hl = q * tch.h;
  tch.hg = zbrent(fgau, 0.0f, tch.h, 1.0e-6f);
  // Without this test a failed second search still shows its box and leaves Lecture_ok false, yet
  // the split returns true.
  if (second_search_tested && !vp.Lecture_ok) return false;
  return true;
}

}  // namespace vantor
