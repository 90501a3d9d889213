// The two wavelength-dependent sample factors of a time-of-flight
// reflection: the absorption factor of the pattern's model and the
// extinction factor, each with its relative derivatives by its parameters.
#include <cmath>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

// The cell volume of the phase in the pattern, from its cell.
float cell_volume(int ph, int p) {
  crystal_metrics::Vec3<float> lengths{}, angles{}, rec_lengths{}, rec_angles{};
  // Parameters 1 to 3 of the phase are the cell lengths, 4 to 6 the angles.
  for (int k = 0; k < 3; ++k) {
    lengths[k] = Profile_Parameters.Phase_Pattern_Cell(ph, k + 1, p);
    angles[k] = Profile_Parameters.Phase_Pattern_Cell(ph, k + 4, p);
  }
  float volume = 0.0f, rec_volume = 0.0f;
  crystal_metrics::recip(lengths, angles, rec_lengths, rec_angles, volume, rec_volume);
  return volume;
}

// Warns once per pattern: the flag is held by reference, so setting it silences later reflections
// of the same pattern.
void report_absorption_guard(int p) {
  bool& flag = at1(Intensity_Factor_Guards.Absorption_Guarded, p);
  if (flag) return;
  flag = true;
  const std::string line =
      " W A R N I N G: absorption correction out of its range, taken as 1, in pattern:" + fortran_io::fmt("(I3)", p);
  if (fortran_io::is_unit_open(7)) fortran_io::write_record(7, line);
  Write_Screen_Line(line);
}

}  // namespace

// The derivatives are those of ln A. The models depend on A1 through y, so a1 carries the factor
// lambda_r by the chain rule; A2 enters model 1 alone, and there without the wavelength.
Tof_Absorption Tof_Absorption_Factor(int p, int ph, float lambda_r) {
  const float A1 = Profile_Parameters.Profile_Value(ph, 41, p);
  const float A2 = Profile_Parameters.Profile_Value(ph, 42, p);
  const std::array<float, 10>& coefficients = at1(Global_Parameters.Tof_Absorption_Coefficients, p);
  const float k0 = coefficients[0], k1 = coefficients[1];
  const float q0 = coefficients[2], q1 = coefficients[3], q2 = coefficients[4], q3 = coefficients[5];
  const float r0 = coefficients[6], r1 = coefficients[7], r2 = coefficients[8], r3 = coefficients[9];
  Tof_Absorption a;
  switch (Pattern_Slot(p).Iabscor) {
    case 1: {
      const float y = A1 * lambda_r + A2;
      float g = 0.0f;
      // A = (1 - exp(-2y)) / (2y) is 0/0 at y = 0, so small y takes its series: y = 0 gives A = 1
      // and g = -1.
      if (y <= 0.001f) {
        a.A = 1.0f - y + (2.0f / 3.0f) * y * y;
        g = ((4.0f / 3.0f) * y - 1.0f) / a.A;
      } else {
        const float e = std::exp(-2.0f * y);
        // expm1 keeps the digits that 1 - exp(-2y) would lose by cancellation when y is small.
        a.A = -std::expm1(-2.0f * y) / (2.0f * y);
        g = (e / a.A - 1.0f) / y;
      }
      a.a1 = lambda_r * g;
      a.a2 = g;
      break;
    }
    case 2: {
      const float y = A1 * lambda_r;
      a.A = std::exp(-(k0 + k1 * y) * y);
      a.a1 = -lambda_r * (k0 + 2.0f * k1 * y);
      break;
    }
    case 3:
      a.A = std::exp(-A1 * lambda_r);
      a.a1 = -lambda_r;
      break;
    case 4: {
      const float y = A1 * lambda_r;
      if (y < 3.0f) {
        a.A = std::exp(-y * (q0 + q1 * y + q2 * y * y + q3 * y * y * y));
        a.a1 = -lambda_r * (q0 + 2.0f * q1 * y + 3.0f * q2 * y * y + 4.0f * q3 * y * y * y);
        break;
      }
      // From y = 3 on a power law replaces the polynomial; z = 1 at y = 3, where A = r0.
      const float z = 1.0f + r1 * (y - 3.0f);
      // A power of a base at or below zero is undefined or infinite for general r2; the negated
      // test also catches a NaN.
      if (!(z > 0.0f)) {
        report_absorption_guard(p);
        break;  // A = 1
      }
      a.A = r3 + (r0 - r3) / std::pow(z, r2);
      a.a1 = -lambda_r * r1 * r2 * (r0 - r3) / (std::pow(z, r2 + 1.0f) * a.A);
      break;
    }
    default: break;
  }
  return a;
}

// E blends two functions of x, el with weight K and eb with weight 1 - K; e is the derivative of
// ln E by the extinction parameter.
Tof_Extinction Tof_Extinction_Factor(int p, int r, int ph, float lambda_r) {
  Tof_Extinction e;
  const float ext = Profile_Parameters.Profile_Value(ph, 17, p);
  // Returning here also protects the later division by ext.
  if (ext <= 0.0f) return e;
  const float volume = cell_volume(ph, p);
  if (!(volume > 0.0f)) return e;
  const float ratio = lambda_r / volume;
  const float x = ext * Reflection_Arrays.FF(r, p) * ratio * ratio;
  // Rejects a NaN as well as a negative x, before the square roots.
  if (!(x >= 0.0f)) return e;
  const float g9 = Global_Parameters.Global_Value(9, p);
  const float K = g9 * g9 / 4.0f;
  const float el = 1.0f / std::sqrt(1.0f + x);
  const float el_prime = -0.5f * el * el * el;
  float eb = 0.0f, eb_prime = 0.0f;
  // eb is a power series in x below 1 and an expansion in 1/x from there on. Each eb_prime is the
  // term-by-term derivative of its own branch, so the coefficients must be changed in pairs.
  if (x < 1.0f) {
    eb = 1.0f - x / 2.0f + x * x / 4.0f - 0.104166664f * x * x * x;
    eb_prime = -0.5f + x / 2.0f - 0.3125f * x * x;
  } else {
    const float u = 1.0f / x;
    const float root_u = std::sqrt(u);
    const float pi_u = 0.125f * u + 0.0234375f * u * u + 0.0146484375f * u * u * u;
    eb = 0.7978846f * root_u * (1.0f - pi_u);
    // The bracket is the derivative by u; du/dx = -u * u turns it into one by x.
    eb_prime = -u * u * 0.7978846f *
               ((1.0f - pi_u) / (2.0f * root_u) - root_u * (0.125f + 0.046875f * u + 0.0439453125f * u * u));
  }
  e.E = eb + (el - eb) * K;
  // x is proportional to ext, so dx/d(ext) = x / ext.
  e.e = (x / ext) * (K * (el_prime - eb_prime) + eb_prime) / e.E;
  return e;
}

}  // namespace tlvr::engine
