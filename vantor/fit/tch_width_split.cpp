// The Thompson-Cox-Hastings relations and Brent's root search.
#include "tch_width_split.h"

#include <algorithm>
#include <cmath>

#include "tlvr_math_general_roots.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

// The cubic in its decimal coefficients, summed in double from integers so
// that it is exactly 1 at q = 1 (a mixing of 1 is a pure Lorentzian).
float feta(float q) {
  const double x = q;
  const double cubic = (136603.0 * x - 47719.0 * x * x + 11116.0 * x * x * x) * 1.0e-5;
  return static_cast<float>(tch.eta - cubic);
}

float tch_fwhm(float hg, float hl) {
  const double g = hg, l = hl;
  const double h5 = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                    4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
  return static_cast<float>(std::pow(std::max(h5, 0.0), 0.2));
}

float fgau(float g) { return tch.h - tch_fwhm(g, tch.hl); }

float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol) {
  bool bracketed = false;
  const float root = tlvr::math_general::brent_root(f, x1, x2, tol, bracketed);
  if (!bracketed) message_box(" Wrong values to apply T.C.H. formulae !!", "Vantor message:");
  vp.Lecture_ok = bracketed;
  return root;
}

bool tch_split(bool second_search_tested) {
  const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
  if (!vp.Lecture_ok) return false;
  tch.ratio = q;
  tch.hl = q * tch.h;
  tch.hg = zbrent(fgau, 0.0f, tch.h, 1.0e-6f);
  if (second_search_tested && !vp.Lecture_ok) return false;
  return true;
}

}  // namespace vantor
