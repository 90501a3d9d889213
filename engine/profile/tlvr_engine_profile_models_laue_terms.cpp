// The Laue-class forms shared by the strain, size and shift models: the
// quartic monomials in h, k, l, the harmonic terms of a unit vector and the
// rounding of the condition models.
#include <cmath>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_models_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

// Computes the terms that a Laue class allows for one reflection, leaving their weighting by
// parameters to the calling models. The harmonic route turns the reflection into a unit Cartesian
// vector and evaluates polynomials of its components; the quartic route works directly on h, k, l.
// Both fill a buffer of the caller's and return the number of terms, and the position of a term
// selects the parameter that multiplies it, so reordering terms would reassign parameter values.
int Nearest_Index(float x) { return static_cast<int>(std::lround(x)); }

namespace profile_detail {

// The caller must provide room for 15 floats, the count of class 1; entries past the returned
// number are left untouched. The terms are of degree four, so (-h, -k, -l) gives the same values
// as (h, k, l).
int Quartic_Monomials(int laue_class, float h, float k, float l, float* m) {
  const float h2 = h * h, k2 = k * k, l2 = l * l;
  switch (laue_class) {
    case 1:
      m[0] = h2 * h2, m[1] = k2 * k2, m[2] = l2 * l2, m[3] = h2 * k2, m[4] = h2 * l2, m[5] = k2 * l2;
      m[6] = h2 * k * l, m[7] = h * k2 * l, m[8] = h * k * l2, m[9] = h2 * h * k, m[10] = h2 * h * l;
      m[11] = h * k2 * k, m[12] = h * l2 * l, m[13] = k * l2 * l, m[14] = k2 * k * l;
      return 15;
    case 2:
      m[0] = h2 * h2, m[1] = k2 * k2, m[2] = l2 * l2, m[3] = h2 * k2, m[4] = h2 * l2, m[5] = k2 * l2;
      m[6] = h * k2 * l, m[7] = h2 * h * l, m[8] = h * l2 * l;
      return 9;
    case -2:
      m[0] = h2 * h2, m[1] = k2 * k2, m[2] = l2 * l2, m[3] = h2 * k2, m[4] = h2 * l2, m[5] = k2 * l2;
      m[6] = h * k * l2, m[7] = h2 * h * k, m[8] = h * k2 * k;
      return 9;
    case 3:
      m[0] = h2 * h2, m[1] = k2 * k2, m[2] = l2 * l2, m[3] = h2 * k2, m[4] = h2 * l2, m[5] = k2 * l2;
      return 6;
    case 4:
    case 5:
      m[0] = h2 * h2 + k2 * k2, m[1] = l2 * l2, m[2] = h2 * k2, m[3] = (h2 + k2) * l2;
      return 4;
    case 6:
    case 7: {
      const float hex = h2 + h * k + k2;
      // The cubic term in h, k is the three-fold invariant h^3 + 1.5 h^2 k -
      // 1.5 h k^2 - k^3 (divided by 1.5), so that equivalents stay equal.
      m[0] = hex * hex, m[1] = l2 * l2, m[2] = hex * l2;
      // At l = 1 the three-fold equivalents (1, 0), (0, -1) and (-1, 1) each give 0.667, the last
      // as 1 + 1 - 2 / 1.5. Reversing l alone flips the sign.
      m[3] = h2 * k * l - h * k2 * l + (h2 * h - k2 * k) * l / 1.5f;
      return 4;
    }
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
      const float hex = h2 + h * k + k2;
      m[0] = hex * hex, m[1] = l2 * l2, m[2] = hex * l2;
      return 3;
    }
    case 13:
    case 14:
      m[0] = h2 * h2 + k2 * k2 + l2 * l2, m[1] = h2 * k2 + h2 * l2 + k2 * l2;
      return 2;
    default: return 0;
  }
}

// Needs a unit vector: the polynomials already use x^2 + y^2 + z^2 = 1, so another length gives
// wrong values silently. The count includes t[0] and reaches nine. An unlisted code still sets
// t[0] but returns 0, so a loop over the count adds nothing.
int Harmonic_Terms(int laue_class, float x, float y, float z, float* t) {
  const auto y20 = [](float u) { return (3.0f * u * u - 1.0f) / 2.0f; };
  const auto y40 = [](float u) {
    const float u2 = u * u;
    return (35.0f * u2 * u2 - 30.0f * u2 + 3.0f) / 8.0f;
  };
  const auto y60 = [](float u) {
    const float u2 = u * u;
    return (231.0f * u2 * u2 * u2 - 315.0f * u2 * u2 + 105.0f * u2 - 5.0f) / 16.0f;
  };
  const float x2 = x * x, y2 = y * y, z2 = z * z;
  // With x + iy = r e^(i phi), c4 and s4 are r^4 cos 4phi and r^4 sin 4phi, and six_fold is r^6
  // cos 6phi.
  const float c4 = x2 * x2 - 6.0f * x2 * y2 + y2 * y2;
  const float s4 = 4.0f * x * y * (x2 - y2);
  const float six_fold = (x2 - y2) * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2);
  t[0] = 1.0f;
  switch (laue_class) {
    case 1:
      t[1] = y20(z), t[2] = 2.0f * x * z, t[3] = 2.0f * y * z, t[4] = x2 - y2, t[5] = 2.0f * x * y;
      return 6;
    case 2: {
      // c and s carry the cosine and sine of twice the angle about y; c * c - s * s and 2 c s then
      // double it again.
      const float c = z2 - x2, s = 2.0f * x * z, w = 0.77778f * (7.0f * y2 - 1.0f);
      t[1] = y20(y), t[2] = c, t[3] = s, t[4] = y40(y), t[5] = w * c, t[6] = w * s, t[7] = c * c - s * s;
      t[8] = 2.0f * c * s;
      return 9;
    }
    case -2: {
      const float c = x2 - y2, s = 2.0f * x * y, w = 0.77778f * (7.0f * z2 - 1.0f);
      t[1] = y20(z), t[2] = c, t[3] = s, t[4] = y40(z), t[5] = w * c, t[6] = w * s, t[7] = c * c - s * s;
      t[8] = 2.0f * c * s;
      return 9;
    }
    case 3:
      t[1] = y20(z), t[2] = x2 - y2, t[3] = y40(z), t[4] = 0.77778f * (7.0f * z2 - 1.0f) * (x2 - y2);
      t[5] = (x2 - y2) * (x2 - y2) - 4.0f * x2 * y2;
      return 6;
    case 4: {
      const float w = 0.81675f * (11.0f * z2 - 1.0f);
      t[1] = y20(z), t[2] = y40(z), t[3] = c4, t[4] = s4, t[5] = y60(z), t[6] = w * c4, t[7] = w * s4;
      return 8;
    }
    case 5:
      t[1] = y20(z), t[2] = y40(z), t[3] = c4, t[4] = y60(z), t[5] = 0.81675f * (11.0f * z2 - 1.0f) * c4;
      return 6;
    case 6:
    case 8:
      t[1] = y20(z), t[2] = y40(z), t[3] = 3.0792f * x * (x2 - 3.0f * y2) * z, t[4] = 3.0792f * y * (3.0f * x2 - y2) * z;
      return 5;
    case 7:
    case 9:
    case 10: {
      // x lies along a*: the two-fold axes of -3m1 (and of -3m R) lie along
      // x(x^2 - 3y^2) = 0, those of -31m along y(3x^2 - y^2) = 0, and each
      // class takes the three-fold term its two-folds leave unchanged.
      const float three_fold = laue_class == 10 ? y * (3.0f * x2 - y2) : x * (x2 - 3.0f * y2);
      t[1] = y20(z), t[2] = y40(z), t[3] = 3.0792f * three_fold * z, t[4] = y60(z);
      t[5] = 1.41685f * three_fold * (11.0f * z2 - 3.0f) * z, t[6] = six_fold;
      return 7;
    }
    case 11:
      t[1] = y20(z), t[2] = y40(z), t[3] = y60(z), t[4] = six_fold;
      // The sine partner of six_fold, r^6 sin 6phi. It changes sign with y, unlike the terms of
      // class 12, which omits it.
      t[5] = 2.0f * x * y * (3.0f * (x2 * x2 + y2 * y2) - 10.0f * x2 * y2);
      return 6;
    case 12:
      t[1] = y20(z), t[2] = y40(z), t[3] = y60(z), t[4] = six_fold;
      return 5;
    case 13:
    case 14: {
      const float s4sum = x2 * x2 + y2 * y2 + z2 * z2;
      const float s6sum = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      const float s8sum = s4sum * s4sum - 2.0f * (x2 * x2 * y2 * y2 + y2 * y2 * z2 * z2 + z2 * z2 * x2 * x2);
      const float k4 = 2.5f * s4sum - 1.5f;
      const float k6 = 21.65625f * s6sum + 8.4375f - 29.53125f * s4sum;
      const float k8 = (97.5f * s8sum - 17.5f - 182.0f * s6sum + 105.0f * s4sum) / 3.0f;
      t[1] = k4, t[2] = k6;
      if (laue_class == 14) {
        t[3] = k8;
        return 4;
      }
      // Cyclic exchange of x, y, z keeps this term, but swapping two axes reverses its sign, so
      // class 14 goes without it. Hence k8 belongs to parameter 5 here and to parameter 4 in class
      // 14.
      t[3] = 10.392304f * (x2 * x2 * y2 - x2 * y2 * y2 + y2 * y2 * z2 - y2 * z2 * z2 + z2 * z2 * x2 - z2 * x2 * x2);
      t[4] = k8;
      return 5;
    }
    default: return 0;
  }
}

std::array<float, 3> Unit_Reflection_Vector(int phase, int pattern, float h, float k, float l, float q) {
  const crystal_metrics::Vec3<float> c =
      crystal_metrics::cart_vector("r", {h, k, l}, Phase_Cell_In_Pattern(phase, pattern));
  // The length is taken from q, not from c, so q must be 1/d^2 of the same h, k, l in this
  // pattern's cell; q = 0.25 scales by 2. A q of zero or less yields the zero vector.
  const float scale = q > 0.0f ? 1.0f / std::sqrt(q) : 0.0f;
  return {c[0] * scale, c[1] * scale, c[2] * scale};
}

}  // namespace profile_detail

}  // namespace tlvr::engine
