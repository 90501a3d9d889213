// The width split of the resolution table (the library's Brent root finder
// on the two residuals) and the resolution-table file.
#include "profile_fit_roots.h"

#include <cmath>

#include "tlvr_math_general_roots.h"

namespace vantor2006 {

// The polynomial rises steadily from 0 at q = 0 to 1 at q = 1, so a target eta in that range has a
// single root there.
float Eta_Residual(float q) { return Target_Eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); }

// Reads Lorentz_Width, so that must be set first. At g = 0 the residual is the target minus l, and
// at g = target it is zero or negative, which brackets the root.
float Fwhm_Residual(float g) {
  const float l = Lorentz_Width;
  const float sum = g * g * g * g * g + 2.69269f * g * g * g * g * l + 2.42843f * g * g * g * l * l +
                    4.47163f * g * g * l * l * l + 0.07842f * g * l * l * l * l + l * l * l * l * l;
  return Target_Fwhm - std::pow(sum, 0.2f);
}

// The targets reach the residuals through shared variables, so calls must not overlap.
bool Split_Widths(float h, float eta, float& hg, float& hl) {
  if (h < 1e-6f || eta > 1.0f || eta < 1e-6f) return false;
  bool bracketed = false;
  Target_Eta = eta;
  const float q = tlvr::math_general::brent_root(Eta_Residual, 0.0f, 1.0f, 1e-6f, bracketed);
  // The first root is the ratio of Lorentzian width to FWHM. An eta of 1 gives q near 1, hence hl
  // near h and hg near 0.
  hl = h * q;
  Target_Fwhm = h;
  Lorentz_Width = hl;
  hg = tlvr::math_general::brent_root(Fwhm_Residual, 0.0f, h, 1e-6f, bracketed);
  return true;
}

}  // namespace vantor2006

#include <cstdio>
#include <filesystem>

namespace vantor2006 {

namespace {
std::string f12_6(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%12.6f", static_cast<double>(v));
  std::string s = buf;
  // A value such as 100000 needs 13 characters and becomes twelve stars, which keeps the column
  // width.
  return s.size() > 12 ? std::string(12, '*') : s;
}
}  // namespace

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

// The line carries no newline; write_resolution_table adds it.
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
