// The positions of lines in the spacing types of the indexing programs.
#include <cmath>
#include <numbers>

#include "tlvr_powder_patterns.h"

namespace tlvr::powder_patterns {

// Returns false with value untouched for a d that is not positive and finite, an unknown type, or
// a line that cannot be reached; lambda matters only to types 1 and 2.
bool Indexing_Spacing(double d, int type, double lambda, float& value) {
  if (!(d > 0.0) || !std::isfinite(d)) return false;
  switch (type) {
    case 1:
    case 2: {
      const double s = lambda / (2.0 * d);
      // Keeps asin in its domain: no d below lambda / 2 has an angle. The negated tests also
      // refuse NaN.
      if (!(lambda > 0.0) || !(s <= 1.0)) return false;
      const double theta = std::asin(s) * 180.0 / std::numbers::pi;
      value = static_cast<float>(type == 1 ? theta : 2.0 * theta);
      return true;
    }
    case 3:
      value = static_cast<float>(d);
      return true;
    case 4:
      // A d of 2 gives 2500.
      value = static_cast<float>(1.0e4 / (d * d));
      return true;
    default:
      return false;
  }
}

bool Plot_D_Spacing(double x, Plot_Abscissa space, double lambda, double& d) {
  switch (space) {
    case Plot_Abscissa::two_theta: {
      // Dividing by 360 both halves two-theta and converts it to radians: x = 60 gives s = 0.5, so
      // d equals lambda.
      const double s = std::sin(x * std::numbers::pi / 360.0);
      if (!(s > 0.0) || !(lambda > 0.0)) return false;
      d = lambda / (2.0 * s);
      return true;
    }
    case Plot_Abscissa::q: d = 2.0 * std::numbers::pi / x; break;  // Q = 4 pi sin(theta) / lambda
    case Plot_Abscissa::d: d = x; break;
    case Plot_Abscissa::sin_theta_over_lambda: d = 1.0 / (2.0 * x); break;
    case Plot_Abscissa::inverse_d: d = 1.0 / x; break;
  }
  // By now d is already overwritten, so it means nothing when x is zero, negative or NaN.
  return x > 0.0;
}

}  // namespace tlvr::powder_patterns
