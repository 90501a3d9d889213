// The intensity factor of one reflection at one wavelength: Lorentz,
// polarisation, footprint, detector and absorption terms of the pattern's
// geometry (d^4 for time of flight, d^2 for energy), times the pattern's
// intensity correction at the reflection's position.
#include <algorithm>
#include <cmath>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_powderprofiles_finger.h"

namespace tlvr::engine {

namespace {

using math_general::sind_sp;
using math_general::tand_sp;

constexpr float small_divisor = 1.0e-6f;
constexpr float absorption_off = 1.0e-6f;
constexpr float layer_off = 0.00001f;
constexpr float large_mur = 3.0f;
constexpr float hewat_range = 1.0f;
constexpr int tof_bank_slot = 9;
constexpr int quadrature_order_index = 3;  // the 40-point rule

bool is_xray(int job) { return job == 0 || job == 2; }

// The one warning per pattern for a term left out over a vanishing divisor.
void report_divisor(int p) {
  bool& flag = at1(Intensity_Factor_Guards.Lp_Divisor_Guarded, p);
  if (flag) return;
  // On a thread of a pass the warning waits for the program's thread.
  Hold_Message();
  flag = true;
  const std::string line =
      " W A R N I N G: a divisor of the Lorentz-polarisation factor below 1.0E-6, its term left out, in pattern:" +
      fortran_io::fmt("(I3)", p);
  if (fortran_io::is_unit_open(7)) fortran_io::write_record(7, line);
  Write_Screen_Line(line);
}

// The one listing line per pattern where the low-absorption formula meets a
// larger muR.
void note_hewat_range(int p, float mu) {
  bool& flag = at1(Intensity_Factor_Guards.Hewat_Range_Noted, p);
  if (flag) return;
  Hold_Message();
  flag = true;
  const std::string line = " => Absorption formula 2 is a low-muR form, used here with muR =" +
                           fortran_io::fmt("(F8.4)", mu) + " in pattern:" + fortran_io::fmt("(I3)", p) +
                           "; a negative muR selects the cylinder model";
  if (fortran_io::is_unit_open(7)) fortran_io::write_record(7, line);
}

// a / b, or nothing when |b| is below the guard (reported).
bool guarded_ratio(float a, float b, int p, float& out) {
  if (std::abs(b) < small_divisor) {
    report_divisor(p);
    return false;
  }
  out = a / b;
  return true;
}

// Cylinder absorption below muR 3, in its sin^2(theta) form: s = sin^2,
// s2 = sin^4, r = sin.
float cylinder_low_mur(float mu, float sin2) {
  const float s = sin2;
  const float s2 = s * s;
  const float r = std::sqrt(s);
  const float k1 = 0.109561f * r - 26.0456f + (25.99978f - 0.01911f * std::sqrt(r)) * std::exp(-0.024514f * s);
  const float p = s * ((0.871081f * s + 1.219077f) * r - 0.39499f - 0.2327f * s * s) - 0.02489f - 1.31268f * s2 +
                  (0.003045f - 0.03305f * s2 + 0.018167f * s) * mu;
  return std::exp(-mu * (1.697653f + mu * (k1 + mu * p)));
}

// The absorption A of the pattern's model for a reflection-geometry pattern.
float absorption_model(int p, float mu, float sin2) {
  switch (Pattern_Slot(p).Iabscor) {
    case 2:
      if (mu > hewat_range) note_hewat_range(p, mu);
      return std::exp((-1.7133f + 0.0368f * sin2 + (0.0927f + 0.375f * sin2) * mu) * mu);
    case 4: {
      if (mu < large_mur) return cylinder_low_mur(mu, sin2);
      const double two_theta = 2.0 * std::asin(std::sqrt(std::clamp(static_cast<double>(sin2), 0.0, 1.0))) *
                               180.0 / math_general::pi;
      return static_cast<float>(Cylinder_Transmission(mu, two_theta));
    }
    default: return 1.0f;
  }
}

}  // namespace

float Intensity_Correction(int n, float x) {
  const Intensity_Correction_Table_Type& t = at1(Correction_Tables, n);
  const int count = std::clamp(t.Cor_Count, 0, Max_Correction_Points);
  if (Pattern_Slot(n).Cor == 1) {
    if (count < 2) return count == 1 ? t.Cor_Y[0] : 1.0f;
    // The interval holding x, the first one below the table and the last one
    // at or above its end.
    const std::span<const float> xs(t.Cor_X.data(), static_cast<std::size_t>(count));
    int j = static_cast<int>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());  // first X >= x
    j = std::clamp(j, 1, count - 1);                                                    // interval j .. j+1 (1-based)
    const float x1 = t.Cor_X[static_cast<std::size_t>(j - 1)];
    const float x2 = t.Cor_X[static_cast<std::size_t>(j)];
    const float y1 = t.Cor_Y[static_cast<std::size_t>(j - 1)];
    const float y2 = t.Cor_Y[static_cast<std::size_t>(j)];
    if (x2 - x1 == 0.0f) return y1;
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
  }
  if (t.Cor_Mode != 1) return 1.0f;
  float value = t.Cor_Y[0];
  float power = 1.0f;
  for (int k = 1; k < count; ++k) {
    power *= x;
    value += t.Cor_Y[static_cast<std::size_t>(k)] * power;
  }
  return value;
}

float Tof_Intensity_Factor(int n, float d, float x) {
  const float g9 = Global_Parameters.Global_Value(tof_bank_slot, n);
  return 0.5f * g9 * d * d * d * d * Intensity_Correction(n, x);
}

double Cylinder_Transmission(double mur, double two_theta) {
  namespace pf = powderprofiles_finger;
  const int n = pf::gl_order[quadrature_order_index];
  const pf::Gauss_Legendre_Half rule = pf::gl_rule(quadrature_order_index);
  const double angle = two_theta * math_general::pi / 180.0;
  const double ux = std::cos(angle);
  const double uy = std::sin(angle);
  // Node i (0 .. n-1) of the symmetric rule on [-1, 1] and its weight.
  const auto node = [&](int i, double& w) {
    const bool lower = i < n / 2;
    const std::size_t at = static_cast<std::size_t>(lower ? n / 2 - 1 - i : i - n / 2);
    w = rule.weight[at];
    return lower ? -static_cast<double>(rule.abscissa[at]) : static_cast<double>(rule.abscissa[at]);
  };
  // Beam along +x through the unit circle; a point (x, y) = (a t, sin phi),
  // a = cos phi: path in a (t + 1), path out to the circle along u.
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    double wu = 0.0;
    const double phi = 0.5 * math_general::pi * node(i, wu);
    const double y = std::sin(phi);
    const double a = std::cos(phi);
    double inner = 0.0;
    for (int k = 0; k < n; ++k) {
      double wt = 0.0;
      const double t = node(k, wt);
      const double x = a * t;
      const double proj = x * ux + y * uy;
      const double out = -proj + std::sqrt(std::max(0.0, proj * proj + 1.0 - x * x - y * y));
      inner += wt * std::exp(-mur * (a * (t + 1.0) + out));
    }
    sum += wu * a * a * inner;
  }
  return 0.5 * sum;  // (1/pi) (pi/2) sum
}

float Lp_Absorption_Factor(int ph, int p, float x, float s, float c, float pos, int g) {
  const Pattern_Flags_Type& f = Pattern_Slot(p);
  if (f.Uni == 1) return Tof_Intensity_Factor(p, x, pos);
  if (f.Uni == 2) return x * x;
  if (f.Uni == 3 || f.Uni == 4) return 1.0f;

  const float s2 = x;
  const float c2 = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);
  const float phi = 0.5f * f.Sent0;
  const float psi = f.PSD;
  const float theta = 0.5f * pos;
  const float mu = f.MuR[static_cast<std::size_t>(std::clamp(g, 1, 2) - 1)];
  const float lorentz = 2.0f * s2 * c;

  // 1. Footprint factor and detector divisor.
  float gf = 1.0f;
  float q = 1.0f;
  if (f.Ilo == 0 && is_xray(f.Job) && f.Sent0 > 0.0f) {
    const float sphi = sind_sp(phi);
    if (sphi >= s) gf = s / sphi;
  } else if (f.Ilo == 1) {
    float r = 0.0f;
    if (guarded_ratio(sind_sp(psi), sind_sp(pos - psi), p, r)) q = 1.0f + r;
  }

  // 2. Lorentz and absorption.
  float F = 0.0f;
  if (f.Ilo == 5 || f.Ilo == 6) {
    float A = 1.0f;
    if (is_xray(f.Job)) {
      for (int i = 1; i < ph; ++i) A *= std::exp(-2.0f * Phase_Pattern(i, p).RMua / s);
      const float own = Phase_Pattern(ph, p).RMua;
      if (own > layer_off) A *= (1.0f - std::exp(-2.0f * own / s)) / (2.0f * own);
    }
    F = A / lorentz;
  } else if (f.Ilo == -1) {
    F = 1.0f;
  } else if (mu >= absorption_off && (f.Ilo == 0 || f.Ilo == 3 || f.Ilo == -2)) {
    F = absorption_model(p, mu, s2) / lorentz;
  } else if (mu >= absorption_off && f.Ilo == 2) {
    F = std::exp(-mu / c) / c / lorentz;
  } else if (mu >= absorption_off && f.Ilo == 4) {
    const float sp = sind_sp(pos + psi);
    const float spsi = sind_sp(psi);
    float A = 1.0f;
    float ratio = 0.0f;
    if (guarded_ratio(spsi, sp, p, ratio) && std::abs(1.0f - ratio) >= small_divisor && std::abs(spsi) >= small_divisor)
      A = (std::exp(-mu / sp) - std::exp(-mu / spsi)) / (1.0f - ratio);
    else if (std::abs(sp) >= small_divisor)
      report_divisor(p);
    F = A / lorentz;
  } else {
    F = 1.0f / (lorentz * q);
  }

  // 3. Polarisation.
  if (f.Job == 0 || (f.Job == 2 && f.Ilo != -1)) {
    if (f.Ins == 4) {
      F *= (1.0f - f.Rpolarz) + f.Rpolarz * c2;
    } else {
      switch (f.Ilo) {
        case 0:
        case 1:
        case 6: F *= gf * (1.0f + f.Cthm * c2); break;
        case 2:
        case 4: {
          const float rc = std::sqrt(f.Cthm);
          F *= gf * (f.Rpolarz * (1.0f + f.Cthm * c2) / (1.0f + f.Cthm) + (1.0f - f.Rpolarz) * (1.0f + rc * c2) / (1.0f + rc));
          break;
        }
        case 3:
        case -2: F *= (1.0f - f.Rpolarz) + f.Rpolarz * c2; break;
        default: break;
      }
    }
  }

  // 4. Layered sample seen at a fixed incidence.
  if (f.Ilo == 6) {
    const float sphi = sind_sp(phi);
    const float tphi = tand_sp(phi);
    const float den1 = s2 - tphi * tphi * c * c;
    const float sa = sind_sp(phi + theta);
    const float sb = sind_sp(theta - phi);
    if (std::abs(den1) < small_divisor || std::abs(sa) < small_divisor || std::abs(sb) < small_divisor ||
        std::abs(sphi) < small_divisor) {
      report_divisor(p);
    } else {
      const float bottom = sphi * (1.0f / sa + 1.0f / sb);
      if (std::abs(bottom) < small_divisor)
        report_divisor(p);
      else
        F *= (2.0f * s * tphi / den1) / bottom;
    }
  }

  // 5. The pattern's intensity correction.
  return F * Intensity_Correction(p, pos);
}

}  // namespace tlvr::engine
