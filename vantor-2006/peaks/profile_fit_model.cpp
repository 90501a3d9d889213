// The two model functions of the profile fit.
#include "profile_fit_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tlvr_one_based.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"

namespace vantor2006 {

namespace {

namespace lsq = tlvr::optimization_lsq;
using tlvr::zero_based;

// Degrees per radian. Positions are kept as 2theta in degrees, so theta in radians is 0.5 *
// position / deg_per_rad.
constexpr float deg_per_rad = 57.29578f;

// P and D take parameter numbers from 1 and index the shared Profile_Fit vectors unchecked, so
// fill_full_vector must have sized `full`, and the model function `deriv`, before they are used.
float& P(int j) { return Profile_Fit.full[zero_based(j)]; }
float& D(int j) { return Profile_Fit.deriv[zero_based(j)]; }

int npar() { return Profile_Fit.params.np; }

// P from the stored values of fixed parameters and the refined values.
void fill_full_vector(std::span<const float> refined) {
  // Refined values are packed in ascending parameter order without gaps: with codes 1, 0, 1 the
  // first refined value goes to P(1), the stored one to P(2) and the second refined one to P(3).
  // copy_out and CW_Limit_Mixing_Shifts number them the same way, so the three must change
  // together. A parameter for which `refined` has no value left stays 0.
  auto& s = Profile_Fit;
  s.full.assign(static_cast<std::size_t>(std::max(npar(), 0)), 0.0f);
  std::size_t m = 0;
  for (int j = 1; j <= npar(); ++j) {
    if (s.params.code[zero_based(j)] == 0) {
      P(j) = s.params.pv[zero_based(j)];
    } else if (m < refined.size()) {
      P(j) = refined[m++];
    }
  }
}

// Linear background between the background points; first is the index of
// the first background parameter.
float background(float x, int first) {
  const auto& s = Profile_Fit;
  // Points j and j + 1 are both read whatever nbck is, so the background needs at least two
  // points. An x that lies on an inner point is taken by the segment ending there.
  int j = 1;
  for (int k = 1; k <= s.nbck - 1; ++k) {
    if (s.bkg_x[zero_based(k)] <= x && x <= s.bkg_x[zero_based(k + 1)]) {
      j = k;
      break;
    }
  }
  const float x0 = s.bkg_x[zero_based(j)];
  const float dx = s.bkg_x[zero_based(j + 1)] - x0;
  // Points at 10 and 20 with backgrounds 100 and 120 give t = 0.5 and a value of 110 at x = 15;
  // both derivatives are then 0.5. Two points at the same x give t = 0, not a division by 0.
  const float t = dx != 0.0f ? (x - x0) / dx : 0.0f;
  const float b0 = P(first - 1 + j), b1 = P(first + j);
  // Assigned, not added: only these two background parameters affect this x, and the caller has
  // zeroed the rest of D.
  D(first - 1 + j) = 1.0f - t;
  D(first + j) = t;
  return b0 + (b1 - b0) * t;
}

void copy_out(std::optional<std::span<float>> derivatives) {
  if (!derivatives) return;
  std::size_t m = 0;
  const auto& s = Profile_Fit;
  for (int j = 1; j <= npar(); ++j)
    if (s.params.code[zero_based(j)] != 0 && m < derivatives->size()) (*derivatives)[m++] = D(j);
}

// The Caglioti width of one component at theta (radians) with its factors.
struct Width {
  float h = 0, du = 0, dv = 0, dw = 0, dz = 0, dtheta = 0;
};

Width cw_width(float theta, float u, float v, float w, float z, float shift) {
  Width r;
  const float t = std::tan(theta), c = std::cos(theta);
  // A negative square (widths far off) gives a zero Gaussian part, whose
  // derivatives are then 0, rather than a NaN that breaks the fit.
  const float hg2 = (u * t + v) * t + w;
  const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
  r.h = z / c + hg + shift;
  // The root's derivatives go as 1 / hg and grow without limit near 0, so below this cut they stay
  // 0. Above it, a w of 0.01 alone gives hg = 0.1 and dw = 5.
  if (hg > 1e-4f) {
    r.du = 0.5f * t * t / hg;
    r.dv = 0.5f * t / hg;
    r.dw = 0.5f / hg;
  }
  r.dz = z > 1e-6f ? 1.0f / c : 0.0f;
  const float sec2 = 1.0f / (c * c);
  r.dtheta = z * std::sin(theta) * sec2 + (hg > 1e-4f ? 0.5f / hg * (2.0f * u * t + v) * sec2 : 0.0f);
  return r;
}

// Tabulates what depends on the parameters but not on x, so that the points of a pass share it.
// The parameters run: 1 to 9 global, then nbck backgrounds from 10, then four per peak (position,
// intensity, width shift, mixing shift). With nbck = 3 the first peak starts at 13 and the second
// at 17.
void cw_prepare() {
  auto& s = Profile_Fit;
  const float u = P(4), v = P(5), w = P(6), z = P(7), eta0 = P(8), xpv = P(9);
  // Splits an intensity between the two lines so that their sum keeps it: a ratio of 0.5 and an
  // intensity of 300 give i1 = 200 and i2 = 100.
  s.f1 = 1.0f / (1.0f + P(1));
  s.cw.assign(static_cast<std::size_t>(std::max(s.npeaks, 0)), CW_Peak_Table{});
  for (int k = 1; k <= s.npeaks; ++k) {
    const int p = s.nbck + 10 + 4 * (k - 1);
    auto& e = s.cw[zero_based(k)];
    e.i1 = P(p + 1) * s.f1;
    e.pos1 = P(p);
    const float theta = 0.5f * P(p) / deg_per_rad;
    const Width w1 = cw_width(theta, u, v, w, z, P(p + 2));
    e.h1 = w1.h;
    e.eta1 = xpv * P(p) + eta0 + P(p + 3);
    e.dh1_u = w1.du;
    e.dh1_v = w1.dv;
    e.dh1_w = w1.dw;
    e.dh1_z = w1.dz;
    // Chain rule from theta in radians to the position in degrees of 2theta.
    e.dh1_pos = w1.dtheta * 0.5f / deg_per_rad;
    const float sn = s.lambda_quotient * std::sin(theta);
    e.second = std::fabs(sn) < 1.0f;
    if (!e.second) continue;  // no second line beyond 2theta = 180
    const float theta2 = std::asin(sn);
    e.pos2 = 114.59156f * theta2;
    // The derivative of pos2 by pos1, cos(theta) over cos(theta2) times the quotient; dh2_pos
    // needs it because theta2 moves only through the first position.
    e.dpos2 = s.lambda_quotient * std::cos(theta) / std::sqrt(1.0f - sn * sn);
    e.i2 = e.i1 * P(1);
    const Width w2 = cw_width(theta2, u, v, w, z, P(p + 2));
    e.h2 = w2.h;
    e.eta2 = xpv * e.pos2 + eta0 + P(p + 3);
    e.dh2_u = w2.du;
    e.dh2_v = w2.dv;
    e.dh2_w = w2.dw;
    e.dh2_z = w2.dz;
    e.dh2_pos = w2.dtheta * 0.5f / deg_per_rad * e.dpos2;
  }
}

// Time-of-flight counterpart of cw_prepare, with 1 to 6 global, backgrounds from 7, then six
// parameters per peak: position, intensity, and shifts of variance, alpha, beta and eta.
void tof_prepare() {
  auto& s = Profile_Fit;
  const float sig2 = P(3), sig1 = P(4), sig0 = P(5);
  bool lorentz = std::fabs(s.params.pv[zero_based(6)]) > 1e-5f || s.params.code[zero_based(6)] == 1;
  s.tof.assign(static_cast<std::size_t>(std::max(s.npeaks, 0)), TOF_Peak_Table{});
  const float c = s.d2tof;
  for (int k = 1; k <= s.npeaks; ++k) {
    const int p = s.nbck + 7 + 6 * (k - 1);
    if (std::fabs(P(p + 5)) > 1e-5f || s.params.code[zero_based(p + 5)] == 1) lorentz = true;
    auto& e = s.tof[zero_based(k)];
    e.intensity = P(p + 1);
    const float d = c != 0.0f ? P(p) / c : 0.0f;  // the run refuses a coefficient of 0
    const float d2 = d * d;
    // With d = 2, sig2 = 1, sig1 = 3 and sig0 = 5 this is (4 + 3) * 4 + 5 = 33, and the
    // derivatives below are 16, 4 and 1.
    e.sigma2 = (sig2 * d2 + sig1) * d2 + sig0;
    if (e.sigma2 > 1e-4f) {
      e.ds_sig2 = d2 * d2;
      e.ds_sig1 = d2;
      e.ds_sig0 = 1.0f;
    }
    e.ds_pos = c != 0.0f ? (4.0f * sig2 * d2 * d + 2.0f * sig1 * d) / c : 0.0f;
  }
  // One switch serves the whole profile, so it is set after the last peak has been looked at and
  // before the first shape is calculated.
  tlvr::tof_profiles::tof_lorentz_on = lorentz;
}

}  // namespace

void CW_Profile_Model(int i, float x, float& y, std::span<const float> refined,
                      std::optional<std::span<float>> derivatives) {
  auto& s = Profile_Fit;
  // `refined` is read only here. Each new set of values must therefore start with point 1; later
  // points reuse the tables, and a changed parameter count also rebuilds them.
  if (i == 1 || s.full.size() != static_cast<std::size_t>(npar())) {
    fill_full_vector(refined);
    cw_prepare();
  }
  s.deriv.assign(s.full.size(), 0.0f);
  const float s_l = P(2), d_l = P(3);
  float sum = 0.0f, sum_i1_omega2 = 0.0f;
  for (int k = 1; k <= s.npeaks; ++k) {
    const int p = s.nbck + 10 + 4 * (k - 1);
    const auto& e = s.cw[zero_based(k)];
    float om1 = 0, dpos1 = 0, dh1 = 0, deta1 = 0, dsl1 = 0, ddl1 = 0;
    bool first = false;
    // Beyond 40 widths the component counts as zero: a width of 0.1 reaches 4 degrees to either
    // side.
    if (std::fabs(2.0f * (x - e.pos1) / e.h1) < 80.0f) {
      first = true;
      tlvr::powderprofiles_finger::prof_val(e.eta1, e.h1, s_l, d_l, x, e.pos1, dpos1, dh1, deta1, dsl1, ddl1, om1,
                                            s.asymmetric, s.half_sum);
    }
    float om2 = 0, dpos2 = 0, dh2 = 0, deta2 = 0, dsl2 = 0, ddl2 = 0;
    bool second = false;
    if (e.second && std::fabs(2.0f * (x - e.pos2) / e.h2) <= 80.0f) {
      second = true;
      tlvr::powderprofiles_finger::prof_val(e.eta2, e.h2, s_l, d_l, x, e.pos2, dpos2, dh2, deta2, dsl2, ddl2, om2,
                                            s.asymmetric, s.half_sum);
    }
    if (!first && !second) continue;
    const float c1 = e.i1 * om1, c2 = e.i2 * om2;
    sum += c1 + c2;
    sum_i1_omega2 += e.i1 * om2;
    const float xpv = P(9);
    // The position moves the widths and etas too (through theta and X).
    D(p) = e.i1 * (dpos1 + dh1 * e.dh1_pos + deta1 * xpv) +
           e.i2 * (dpos2 * e.dpos2 + dh2 * e.dh2_pos + deta2 * xpv * e.dpos2);
    // Undivided form of (c1 + c2) / intensity: defined at an intensity of 0.
    D(p + 1) = s.f1 * om1 + P(1) * s.f1 * om2;
    D(p + 2) = e.i1 * dh1 + e.i2 * dh2;
    D(p + 3) = e.i1 * deta1 + e.i2 * deta2;
    // Global parameters gather a share from each contributing peak, while the peak's own four
    // above are assigned once.
    D(2) += e.i1 * dsl1 + e.i2 * dsl2;
    D(3) += e.i1 * ddl1 + e.i2 * ddl2;
    D(4) += e.i1 * dh1 * e.dh1_u + e.i2 * dh2 * e.dh2_u;
    D(5) += e.i1 * dh1 * e.dh1_v + e.i2 * dh2 * e.dh2_v;
    D(6) += e.i1 * dh1 * e.dh1_w + e.i2 * dh2 * e.dh2_w;
    D(7) += e.i1 * dh1 * e.dh1_z + e.i2 * dh2 * e.dh2_z;
    D(8) += e.i1 * deta1 + e.i2 * deta2;
    D(9) += e.i1 * deta1 * e.pos1 + e.i2 * deta2 * e.pos2;
  }
  const float bkg = background(x, 10);
  y = sum + bkg;
  // Undivided form of sum(c2) / ratio: defined at a ratio of 0.
  D(1) = sum_i1_omega2 - s.f1 * sum;
  copy_out(derivatives);
}

// Expresses the mixing and the width of each peak component as linear combinations of refined
// parameters with bounds, then hands them to limit_shifts together with `a` and the trial values
// `b`.
void CW_Limit_Mixing_Shifts(std::span<const float> a, std::span<float> b) {
  const auto& s = Profile_Fit;
  const int n = std::max(npar(), 0);
  // The refined parameter (from 1) of each parameter, 0 for a fixed one.
  std::vector<int> refined(static_cast<std::size_t>(n) + 1, 0);
  int m = 0;
  for (int j = 1; j <= n && static_cast<std::size_t>(m) < b.size(); ++j)
    if (s.params.code[zero_based(j)] != 0) refined[static_cast<std::size_t>(j)] = ++m;
  const auto number = [&](int j) { return j >= 1 && j <= n ? refined[static_cast<std::size_t>(j)] : 0; };
  // The second component of a peak carries the ratio's share of it: none
  // without a ratio.
  const bool doublet = n >= 1 && (s.params.code[0] != 0 || s.params.pv[0] != 0.0f);
  std::vector<lsq::Bounded_Combination> kept;
  for (int k = 1; k <= s.npeaks; ++k) {
    const int p = s.nbck + 10 + 4 * (k - 1);
    const float pos = number(p) != 0 ? b[zero_based(number(p))] : s.params.pv[zero_based(p)];
    std::vector<float> positions = {pos};
    const float sn = s.lambda_quotient * std::sin(0.5f * pos / deg_per_rad);
    if (doublet && std::fabs(sn) < 1.0f) positions.push_back(114.59156f * std::asin(sn));
    for (const float position : positions) {
      lsq::Bounded_Combination c;
      c.lo = CW_Mixing_Margin;
      c.hi = 1.0f - CW_Mixing_Margin;
      for (const auto& [j, factor] : {std::pair{8, 1.0f}, std::pair{9, position}, std::pair{p + 3, 1.0f}}) {
        // Refined parameters become terms and fixed ones go into the offset. With only parameter 8
        // refined, a fixed slope of 0.001 at position 40 and a fixed shift of 0.1 add 0.14 to the
        // offset.
        if (number(j) != 0)
          c.terms.emplace_back(number(j), factor);
        else if (j <= n)
          c.offset += factor * s.params.pv[zero_based(j)];
      }
      if (!c.terms.empty()) kept.push_back(std::move(c));
      // The width of the component above CW_Width_Floor: the Caglioti root
      // of the trial's U, V, W (held as it is over the cut), Z / cos(theta)
      // and the peak's width shift.
      const float theta = 0.5f * position / deg_per_rad;
      const auto trial = [&](int j) { return number(j) != 0 ? b[zero_based(number(j))] : s.params.pv[zero_based(j)]; };
      lsq::Bounded_Combination w;
      w.lo = CW_Width_Floor;
      w.hi = std::numeric_limits<float>::max();
      // The root is not linear in U, V and W, so it enters as a constant; zero Z and shift are
      // passed because the loop below adds those two.
      w.offset = cw_width(theta, trial(4), trial(5), trial(6), 0.0f, 0.0f).h;
      for (const auto& [j, factor] : {std::pair{7, 1.0f / std::cos(theta)}, std::pair{p + 2, 1.0f}}) {
        if (number(j) != 0)
          w.terms.emplace_back(number(j), factor);
        else if (j <= n)
          w.offset += factor * s.params.pv[zero_based(j)];
      }
      if (!w.terms.empty()) kept.push_back(std::move(w));
    }
  }
  lsq::limit_shifts(kept, a, b);
}

void TOF_Profile_Model(int i, float x, float& y, std::span<const float> refined,
                       std::optional<std::span<float>> derivatives) {
  auto& s = Profile_Fit;
  if (i == 1 || s.full.size() != static_cast<std::size_t>(npar())) {
    fill_full_vector(refined);
    tof_prepare();
  }
  s.deriv.assign(s.full.size(), 0.0f);
  const float alpha = P(1), beta = P(2), eta_g = P(6);
  float sum = 0.0f;
  for (int k = 1; k <= s.npeaks; ++k) {
    const int p = s.nbck + 7 + 6 * (k - 1);
    const auto& e = s.tof[zero_based(k)];
    const float dt = x - P(p);
    const float a = alpha + P(p + 3), b = beta + P(p + 4);
    const float var = e.sigma2 + P(p + 2);
    const float sign = var < 0.0f ? -1.0f : 1.0f;  // H_G takes the magnitude
    const float hg = 2.35482f * std::sqrt(std::fabs(var));
    const float w = dt > 0.0f ? b : a;
    // The reach is 15 times the decay length on this side plus the Gaussian width: w = 0.1 and hg
    // = 5 give about 283. Written as a negation so that a NaN also skips the peak.
    if (!(std::fabs(dt) <= 15.0f * (1.3862944f / w + hg))) continue;
    const float eta = eta_g + P(p + 5);
    float om = 0.0f;
    tlvr::tof_profiles::Tof_Shape_Derivs_Type der;
    tlvr::tof_profiles::tof_jorgensen_vondreele(dt, a, b, hg, eta, om, &der);
    const float in = e.intensity;
    sum += in * om;
    // For a negative variance, raising it lowers the magnitude, so the sign turns the derivative
    // round.
    const float dvar = in * der.Sigma2 * sign;
    // A global parameter and the peak's shift of it enter as a sum, so both receive the same
    // derivative.
    D(1) += in * der.Alpha;
    D(p + 3) += in * der.Alpha;
    D(2) += in * der.Beta;
    D(p + 4) += in * der.Beta;
    D(3) += dvar * e.ds_sig2;
    D(4) += dvar * e.ds_sig1;
    D(5) += dvar * e.ds_sig0;
    D(p + 2) += dvar;
    D(6) += in * der.Eta;
    D(p + 5) += in * der.Eta;
    // The position moves the variance too (through d = position / coefficient).
    D(p) += -in * der.Dt + dvar * e.ds_pos;
    D(p + 1) += om;
  }
  y = sum + background(x, 7);
  copy_out(derivatives);
}

}  // namespace vantor2006
