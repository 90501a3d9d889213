// Brent's root finder and the width split of the resolution table.
#include "qvx_profile_fit_roots.h"

#include <algorithm>
#include <cmath>

namespace vantor2006 {

// Keeps b as the best estimate, a as the one before it and c as the other end of the interval. The
// sign test on the two ends is only reported through bracketed; the search runs either way, for at
// most 100 steps.
float Find_Root(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed) {
  constexpr int itmax = 100;
  constexpr float eps = 3e-8f;
  float a = x1, b = x2, c = x2, d = 0.0f, e = 0.0f;
  float fa = f(a), fb = f(b);
  bracketed = !((fa > 0.0f && fb > 0.0f) || (fa < 0.0f && fb < 0.0f));
  float fc = fb;
  for (int iter = 1; iter <= itmax; ++iter) {
    // b and c must lie on opposite sides of the root; when their signs agree, the previous point a
    // takes the place of c. c starts equal to b, so the first pass comes here unless fb is 0.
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
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const float s = fb / fa;
      float p, q;
      // With a and c equal only two points are known, giving a secant step; three points allow
      // inverse quadratic interpolation.
      if (std::fabs(a - c) < eps) {
        p = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        q = fa / fc;
        const float r = fb / fc;
        p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
        q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (p > 0.0f) q = -q;
      p = std::fabs(p);
      // The step p / q is taken only if it stays within three quarters of the way to c and under
      // half the step before last; otherwise the interval is halved.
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
    // Moves by at least tol1 towards c, so that tiny steps cannot stall the search.
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b);
  }
  return b;
}

// The cubic is 0 at q = 0 and 1 at q = 1, so a Target_Eta between 0 and 1 has its root in that
// range.
float Eta_Residual(float q) { return Target_Eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); }

float Fwhm_Residual(float g) {
  const float l = Lorentz_Width;
  const float sum = g * g * g * g * g + 2.69269f * g * g * g * g * l + 2.42843f * g * g * g * l * l +
                    4.47163f * g * g * l * l * l + 0.07842f * g * l * l * l * l + l * l * l * l * l;
  return Target_Fwhm - std::pow(sum, 0.2f);
}

// The order matters: the Lorentzian width comes from the root q first, because Fwhm_Residual reads
// it from Lorentz_Width while hg is sought. A false return leaves hg and hl as they were.
bool Split_Widths(float h, float eta, float& hg, float& hl) {
  if (h < 1e-6f || eta > 1.0f || eta < 1e-6f) return false;
  bool bracketed = false;
  Target_Eta = eta;
  const float q = Find_Root(Eta_Residual, 0.0f, 1.0f, 1e-6f, bracketed);
  hl = h * q;
  Target_Fwhm = h;
  Lorentz_Width = hl;
  hg = Find_Root(Fwhm_Residual, 0.0f, h, 1e-6f, bracketed);
  return true;
}

}  // namespace vantor2006

#include <cstdio>
#include <filesystem>

namespace vantor2006 {

namespace {
// Mimics a fixed 12-column field: 12345.5 just fits as 12345.500000, while 123456 would need 13
// characters and becomes asterisks.
std::string f12_6(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%12.6f", static_cast<double>(v));
  std::string s = buf;
  return s.size() > 12 ? std::string(12, '*') : s;
}
}  // namespace

// The heading and the count np are written only when the file is new; for an existing file np is
// ignored and later lines go at its end.
bool Open_Resolution_File(const std::string& path, int np, std::ofstream& out) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    out.open(path, std::ios::out | std::ios::trunc);
    if (!out) return false;
    char count[16];
    std::snprintf(count, sizeof count, "%3d", np);
    std::string c = count;
    if (c.size() > 3) c = "***";
    out << "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L\n"
        << "     " << c << "    <<<< Include number of points in the following list\n";
  } else {
    out.open(path, std::ios::out | std::ios::app);
  }
  return static_cast<bool>(out);
}

std::string Resolution_Line(float two_theta, float h, float eta, float s_l, float d_l) {
  float hg = 0.0f, hl = 0.0f;
  std::string line = " " + f12_6(two_theta) + " ";
  if (Split_Widths(h, eta, hg, hl))
    line += f12_6(hg) + f12_6(hl);
  else
    line += "    ******    ******";
  return line + f12_6(s_l) + f12_6(d_l);
}

}  // namespace vantor2006
