// The constant-wavelength peak model: names, the model with its derivatives,
// the per-peak curves and the background.
#include "cw_peak_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tlvr_powderprofiles_finger.h"

namespace vantor::cw_diffraction_pv {

namespace {

namespace pp = tlvr::powderprofiles_finger;
using tlvr::at1;

constexpr float deg_to_rad = 0.017453292f;
// Takes a theta in radians straight to a 2theta in degrees: asin(0.479) is about 0.5, and 0.5 *
// 114.59 gives 57.3 degrees.
constexpr float two_theta_of_rad = 114.59156f;  // 360 / pi

// The square root of a Caglioti width; 0 where its argument is negative, so
// that a poor U, V, W cannot turn the whole fit into NaN.
float caglioti_root(float t, float u, float v, float w) {
  // The polynomial U t^2 + V t + W with t = tan(theta). With t = 0.5, U = 0.04, V = -0.02, W =
  // 0.01 it is 0.5 * (0.02 - 0.02) + 0.01 = 0.01, a root of 0.1.
  const float arg = t * (u * t + v) + w;
  return arg > 0.0f ? std::sqrt(arg) : 0.0f;
}

// d(Gamma)/d(2theta) of a component at theta (radians), root h: the Caglioti
// root and the Z term both follow the angle (0 where the root is floored).
float width_slope(float t, float h, float u, float v, float z, float cos_theta) {
  // Chain rule: tan(theta) changes by sec^2 per radian, the root by (2 U t + V) / (2 h) per unit
  // of tan, and Z / cos by Z tan / cos. The final 0.5 * deg_to_rad turns "per radian of theta"
  // into "per degree of 2theta", the unit of the positions.
  const float sec2 = 1.0f / (cos_theta * cos_theta);
  const float root = h > 1.0e-4f ? (2.0f * u * t + v) * sec2 / (2.0f * h) : 0.0f;
  return 0.5f * deg_to_rad * (root + z * t / cos_theta);
}

// The width factors of one component at theta (radians), root h.
void width_factors(float t, float h, float z, float cos_theta, float& du, float& dv, float& dw, float& dz) {
  // Each factor divides by the root, so at or near the floor they are set to 0 instead of growing
  // without limit. width_slope uses the same threshold, which keeps the two consistent.
  if (h > 1.0e-4f) {
    du = 0.5f * t * t / h;
    dv = 0.5f * t / h;
    dw = 0.5f / h;
  } else {
    du = dv = dw = 0.0f;
  }
  dz = z > 1.0e-6f ? 1.0f / cos_theta : 0.0f;
}

float work_value(int j) { return at1(cwl_work.values, j); }

// The Kalpha2 position of a Kalpha1 at 2theta pos (degrees), when one exists
// (lambda_ratio sin theta1 at most 1).
bool second_position(float pos, float& pos2) {
  const float sin2 = cwl_fit.lambda_ratio * std::sin(0.5f * pos * deg_to_rad);
  // Written as a negated test so that a NaN is refused as well. With a ratio of 1.0025, a
  // sin(theta1) of 0.999 gives 1.0015, and no Kalpha2 position exists.
  if (!(std::fabs(sin2) <= 1.0f)) return false;
  pos2 = std::asin(sin2) * two_theta_of_rad;
  return true;
}

// Parameters and per-peak quantities at point 1 of a pass.
void take_up(std::span<const float> a, bool with_derivatives) {
  const Cwl_Fit_Data& f = cwl_fit;
  const int npar = std::clamp(f.cwl_params.np, 0, tlvr::optimization_lsq::max_fit_parameters);
  // Cleared in full, so that a parameter number beyond npar reads as 0 and not as a value of an
  // earlier, longer vector.
  cwl_work.values.fill(0.0f);
  std::size_t next = 0;
  for (int j = 1; j <= npar; ++j) {
    if (f.flag(j) != 0) {
      // The free values arrive packed, in the order of the vector, so `next` moves on only at a
      // parameter with a nonzero code. If `a` runs out, the stored value stands in.
      at1(cwl_work.values, j) = next < a.size() ? a[next] : f.value(j);
      ++next;
    } else {
      at1(cwl_work.values, j) = f.value(j);
    }
  }
  cwl_work.npar = npar;
  const float r = work_value(1);
  // The refined intensity is that of both lines together; kappa is the Kalpha1 share. With R =
  // 0.5, kappa is 2/3, so an intensity of 90 splits into area1 = 60 and area2 = 0.5 * 60 = 30.
  cwl_work.kappa = 1.0f / (1.0f + r);
  // Counts the peaks whose position lies within npar. With Nbac = 2 and npar = 19 it is (19 - 12 +
  // 4) / 4 = 11 / 4, so 2 peaks, at parameters 12 and 16. A vector too short for a first peak
  // gives 0.
  const int npeak = std::clamp((npar - (f.Nbac + 10) + 4) / 4, 0, cwl_max_peaks);
  cwl_work.npeak = npeak;
  const float u = work_value(4), v = work_value(5), w = work_value(6), z = work_value(7);
  const float eta0 = work_value(8), xeta = work_value(9);
  const bool doublet = f.Jobt == 1 || f.Jobt == 3;
  for (int k = 1; k <= npeak; ++k) {
    const int j = f.peak_index(k);
    const float pos = work_value(j), inten = work_value(j + 1), dgam = work_value(j + 2), deta = work_value(j + 3);
    Cwl_Peak_Work& p = at1(cwl_work.peak, k);
    p.area1 = cwl_work.kappa * inten;
    const float th1 = 0.5f * pos * deg_to_rad;
    const float t1 = std::tan(th1), c1 = std::cos(th1), s1 = std::sin(th1);
    const float h1 = caglioti_root(t1, u, v, w);
    p.fwhm1 = h1 + z / c1 + dgam;
    p.eta1 = eta0 + xeta * pos + deta;
    // Without derivatives these fields keep what an earlier pass left in them. sum_pv_peaks reads
    // them only when it is given `der`, so a pass that wants derivatives at any point must ask for
    // them at point 1 too.
    if (with_derivatives) {
      width_factors(t1, h1, z, c1, p.dg1_du, p.dg1_dv, p.dg1_dw, p.dg1_dz);
      p.de1_dx = pos;
      p.dg1_dpos = width_slope(t1, h1, u, v, z, c1);
      p.de1_dpos = xeta;
    }
    // Both lines come from the same lattice spacing, so by Bragg's law their sines stand in the
    // ratio of the wavelengths.
    const float sin2 = f.lambda_ratio * s1;
    p.has2 = doublet && std::fabs(sin2) <= 1.0f;
    if (p.has2) {
      const float th2 = std::asin(sin2);
      p.pos2 = th2 * two_theta_of_rad;
      const float root = std::sqrt(std::max(0.0f, 1.0f - sin2 * sin2));
      // d(pos2)/d(pos) = ratio * cos(theta1) / cos(theta2). At theta1 = 45 degrees and a ratio of
      // 1.0025 it is about 1.005. Where theta2 reaches 90 degrees the cosine is 0, and the factor
      // is set to 0 to avoid the division.
      p.dpos2 = root > 0.0f ? f.lambda_ratio * c1 / root : 0.0f;
      p.area2 = r * p.area1;
      const float t2 = std::tan(th2), c2 = std::cos(th2);
      const float h2 = caglioti_root(t2, u, v, w);
      p.fwhm2 = h2 + z / c2 + dgam;
      p.eta2 = eta0 + xeta * p.pos2 + deta;
      if (with_derivatives) {
        width_factors(t2, h2, z, c2, p.dg2_du, p.dg2_dv, p.dg2_dw, p.dg2_dz);
        p.de2_dx = p.pos2;
        // width_slope is taken per degree of the Kalpha2 position; dpos2 carries it over to the
        // Kalpha1 position, which is the refined parameter.
        p.dg2_dpos = width_slope(t2, h2, u, v, z, c2) * p.dpos2;
        p.de2_dpos = xeta * p.dpos2;
      }
    } else {
      // A single line, or a Kalpha2 beyond 180 degrees: no second component.
      p.pos2 = pos;
      // The peak records outlive a pass, so the Kalpha2 fields are overwritten here; otherwise
      // those of an earlier pass, when this peak had a second line, would remain.
      p.area2 = 0.0f;
      p.dpos2 = 1.0f;
      p.fwhm2 = 0.0f;
      p.eta2 = 0.0f;
      p.dg2_du = p.dg2_dv = p.dg2_dw = p.dg2_dz = p.de2_dx = 0.0f;
      p.dg2_dpos = p.de2_dpos = 0.0f;
    }
  }
}

// The background from the heights `height(i)` at x; the interval and the
// fraction go to `iv`.
template <class Height>
float background_at(float x, Background_Interval& iv, const Height& height) {
  const Cwl_Fit_Data& f = cwl_fit;
  const int nbac = std::clamp(f.Nbac, 0, cwl_max_background);
  iv = background_interval(std::span<const float>(f.background_pos.data(), static_cast<std::size_t>(nbac)), nbac, x);
  if (iv.i == 0) return 0.0f;
  const float lower = height(iv.i);
  // A single background point, or the last one, has no upper neighbour to read, so its height is
  // used as it is.
  if (iv.i + 1 > nbac) return lower;
  return lower + iv.f * (height(iv.i + 1) - lower);
}

// One component of a peak: the profile and, when asked, its derivatives.
struct Component {
  float p = 0, d_pos = 0, d_fwhm = 0, d_eta = 0, d_sl = 0, d_dl = 0;
};

Component component(float eta, float fwhm, float x, float pos, bool with_derivatives) {
  const Cwl_Fit_Data& f = cwl_fit;
  // The asymmetry values come from cwl_work, so take_up must have run before this is called.
  const float sl = work_value(2), dl = work_value(3);
  Component c;
  if (with_derivatives)
    pp::prof_val(eta, fwhm, sl, dl, x, pos, c.d_pos, c.d_fwhm, c.d_eta, c.d_sl, c.d_dl, c.p, f.asymmetry_on,
                 f.asymmetry_sl_only);
  else
    c.p = pp::prof_val_value(eta, fwhm, sl, dl, x, pos, f.asymmetry_on, f.asymmetry_sl_only);
  return c;
}

}  // namespace

Background_Interval background_interval(std::span<const float> pos, int nbac, float x) {
  Background_Interval iv;
  nbac = std::min(nbac, static_cast<int>(pos.size()));
  if (nbac <= 0) return iv;
  iv.i = 1;
  if (nbac == 1) return iv;
  auto fraction = [&](int i) {
    const float lo = at1(pos, i), hi = at1(pos, i + 1);
    // Two points at the same 2theta would divide by 0; the fraction 0 takes the height of the
    // lower-numbered one.
    return hi != lo ? (x - lo) / (hi - lo) : 0.0f;
  };
  for (int i = 1; i <= nbac - 1; ++i) {
    // Both ends count, and the first match wins: with points at 20, 40 and 60, x = 40 gives
    // interval 1 with fraction 1, the same height as interval 2 with fraction 0.
    if (at1(pos, i) <= x && x <= at1(pos, i + 1)) {
      iv.i = i;
      iv.f = fraction(i);
      return iv;
    }
  }
  // Outside the points the end interval's line is extended, so the fraction leaves 0 to 1. Heights
  // 10 at 20 and 20 at 40 give, at x = 50, a fraction of 1.5 and a background of 10 + 1.5 * 10 =
  // 25.
  iv.i = x < at1(pos, 1) ? 1 : nbac - 1;
  iv.f = fraction(iv.i);
  return iv;
}

std::string numbered_name(const std::string& stem, int k) { return stem + std::to_string(k); }

void reset_fitting_parameters() {
  std::fill(cwl_fit.cwl_params.pv.begin(), cwl_fit.cwl_params.pv.end(), 0.0f);
  // A zero code means a fixed parameter, so nothing is refined until codes are set again.
  std::fill(cwl_fit.cwl_params.code.begin(), cwl_fit.cwl_params.code.end(), std::int16_t{0});
}

void set_nampar(int nbac, int npeak) {
  auto& names = cwl_fit.cwl_params.nampar;
  for (auto& n : names) n.clear();
  static const char* globals[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                   "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  const int size = static_cast<int>(names.size());
  auto put = [&](int i, const std::string& text) {
    if (i >= 1 && i <= size) at1(names, i) = text;
  };
  for (int i = 1; i <= 9; ++i) put(i, globals[i - 1]);
  for (int i = 1; i <= nbac; ++i) put(9 + i, numbered_name("background_", i));
  for (int k = 1; k <= npeak; ++k) {
    // Must agree with Cwl_Fit_Data::peak_index: with 2 background points, peak 2 starts at 2 + 10
    // + 4 = 16.
    const int j = nbac + 10 + 4 * (k - 1);
    put(j, numbered_name("Bragg_Pos_", k));
    put(j + 1, numbered_name("Intensity_", k));
    put(j + 2, numbered_name("Shf_Gamma_", k));
    put(j + 3, numbered_name("Shf_EtaPV_", k));
  }
}

void sum_pv_peaks(int i, float x, float& ycalc, std::span<const float> a, std::optional<std::span<float>> der) {
  const Cwl_Fit_Data& f = cwl_fit;
  const bool with_der = der.has_value();
  if (i == 1) take_up(a, with_der);
  const int npar = cwl_work.npar;
  const int nbac = std::clamp(f.Nbac, 0, cwl_max_background);
  const bool doublet = f.Jobt == 1 || f.Jobt == 3;

  Background_Interval iv;
  const float background = background_at(x, iv, [](int k) { return work_value(9 + k); });

  // The global sums, in double.
  // s_y2 holds the sum of y2 / R.
  double s_sl = 0, s_dl = 0, s_u = 0, s_v = 0, s_w = 0, s_z = 0, s_eta0 = 0, s_x = 0, s_y2 = 0, s_y = 0;
  double sum = background;
  auto& d = cwl_work.der;
  // Needed at every point: a peak out of reach is skipped below without writing its four
  // derivatives, and only two background heights at most are written, so the rest must already be
  // 0.
  if (with_der) std::fill(d.begin(), d.begin() + std::min<std::size_t>(d.size(), static_cast<std::size_t>(npar)), 0.0f);

  for (int k = 1; k <= cwl_work.npeak; ++k) {
    const Cwl_Peak_Work& p = at1(cwl_work.peak, k);
    const int j = f.peak_index(k);
    const float pos = work_value(j);
    Component c1, c2;
    bool on1 = false, on2 = false;
    // The profile is cut at 80 half-widths, 40 FWHM, from its centre: a width of 0.1 reaches 4
    // degrees to each side. A width at or below 0 gives no peak and would otherwise be divided by.
    if (p.fwhm1 > 0.0f && std::fabs(2.0f * (x - pos) / p.fwhm1) < 80.0f) {
      on1 = true;
      c1 = component(p.eta1, p.fwhm1, x, pos, with_der);
    }
    if (doublet && p.has2 && p.fwhm2 > 0.0f && std::fabs(2.0f * (x - p.pos2) / p.fwhm2) <= 80.0f) {
      on2 = true;
      c2 = component(p.eta2, p.fwhm2, x, p.pos2, with_der);
    }
    if (!on1 && !on2) continue;
    // A component that is switched off keeps its default zeros, so the sums below need no separate
    // cases.
    const double y1 = static_cast<double>(p.area1) * c1.p, y2 = static_cast<double>(p.area2) * c2.p;
    sum += y1 + y2;
    if (!with_der) continue;
    s_y += y1 + y2;
    s_y2 += static_cast<double>(cwl_work.kappa) * work_value(j + 1) * c2.p;
    const double a1 = p.area1, a2 = p.area2;
    const double g1 = a1 * c1.d_fwhm, g2 = a2 * c2.d_fwhm;
    const double e1 = a1 * c1.d_eta, e2 = a2 * c2.d_eta;
    // The position moves the peak, and through the angle its widths and
    // mixings as well.
    at1(d, j) = static_cast<float>(a1 * c1.d_pos + a2 * c2.d_pos * p.dpos2 + g1 * p.dg1_dpos + g2 * p.dg2_dpos +
                                   e1 * p.de1_dpos + e2 * p.de2_dpos);
    // The intensity scales both lines: y = I * kappa * (p1 + R * p2).
    at1(d, j + 1) = static_cast<float>(cwl_work.kappa * c1.p + cwl_work.kappa * work_value(1) * c2.p);
    at1(d, j + 2) = static_cast<float>(g1 + g2);
    at1(d, j + 3) = static_cast<float>(e1 + e2);
    s_sl += a1 * c1.d_sl + a2 * c2.d_sl;
    s_dl += a1 * c1.d_dl + a2 * c2.d_dl;
    s_u += g1 * p.dg1_du + g2 * p.dg2_du;
    s_v += g1 * p.dg1_dv + g2 * p.dg2_dv;
    s_w += g1 * p.dg1_dw + g2 * p.dg2_dw;
    s_z += g1 * p.dg1_dz + g2 * p.dg2_dz;
    s_eta0 += e1 + e2;
    s_x += e1 * p.de1_dx + e2 * p.de2_dx;
  }
  ycalc = static_cast<float>(sum);
  if (!with_der) return;

  // dy/dR = (sum y2)/R - kappa sum (y1 + y2), with y2/R = kappa I p2 so that
  // R = 0 stays finite.
  const double d_ratio = doublet ? s_y2 - cwl_work.kappa * s_y : 0.0;
  at1(d, 1) = static_cast<float>(d_ratio);
  at1(d, 2) = static_cast<float>(s_sl);
  at1(d, 3) = static_cast<float>(s_dl);
  at1(d, 4) = static_cast<float>(s_u);
  at1(d, 5) = static_cast<float>(s_v);
  at1(d, 6) = static_cast<float>(s_w);
  at1(d, 7) = static_cast<float>(s_z);
  at1(d, 8) = static_cast<float>(s_eta0);
  at1(d, 9) = static_cast<float>(s_x);
  // The background is linear in its two heights, so the derivatives are the weights 1 - f and f.
  // In an extended end interval one of them is negative: f = 1.5 gives -0.5 and 1.5.
  if (iv.i >= 1 && 9 + iv.i <= npar) {
    at1(d, 9 + iv.i) = 1.0f - iv.f;
    if (iv.i + 1 <= nbac) at1(d, 9 + iv.i + 1) = iv.f;
  }
  std::span<float> out = *der;
  std::size_t next = 0;
  // Packs the derivatives in the order in which take_up unpacked `a`: with parameters 1, 4 and 12
  // free, they go to out[0], out[1] and out[2].
  for (int j = 1; j <= npar && next < out.size(); ++j)
    if (f.flag(j) != 0) out[next++] = at1(d, j);
}

void cwl_sub_profile(int n, std::span<const float> x, int m, Array2<float>& ysub) {
  const Cwl_Fit_Data& f = cwl_fit;
  const bool doublet = f.Jobt == 1 || f.Jobt == 3;
  const float kappa = 1.0f / (1.0f + f.value(1));
  // Before any model pass cwl_work.npeak is 0 and nothing is written. Columns beyond this count
  // are left as they were.
  const int npeak = std::min({f.Npeak, m, cwl_work.npeak, ysub.columns()});
  n = std::min({n, static_cast<int>(x.size()), ysub.rows()});
  const float sl = f.value(2), dl = f.value(3);
  for (int k = 1; k <= npeak; ++k) {
    // Widths, mixings and the Kalpha2 position come from the last pass, while positions,
    // intensities and asymmetry come from the stored values. The curves are consistent only if
    // that pass ran with the same parameters.
    const Cwl_Peak_Work& p = at1(cwl_work.peak, k);
    const int j = f.peak_index(k);
    const float pos = f.value(j), inten = f.value(j + 1);
    const float area1 = kappa * inten, area2 = f.value(1) * area1;
    for (int i = 1; i <= n; ++i) {
      const float xi = at1(x, i);
      double y = backa_cwl(xi);
      // A tighter cut than in sum_pv_peaks: 25 half-widths, so a width of 0.1 reaches 1.25
      // degrees. Beyond it the column holds the background alone.
      if (p.fwhm1 > 0.0f && std::fabs(2.0f * (xi - pos) / p.fwhm1) < 25.0f)
        y += area1 * pp::prof_val_value(p.eta1, p.fwhm1, sl, dl, xi, pos, f.asymmetry_on, f.asymmetry_sl_only);
      if (doublet && p.has2 && p.fwhm2 > 0.0f && std::fabs(2.0f * (xi - p.pos2) / p.fwhm2) < 25.0f)
        y += area2 * pp::prof_val_value(p.eta2, p.fwhm2, sl, dl, xi, p.pos2, f.asymmetry_on, f.asymmetry_sl_only);
      ysub(i, k) = static_cast<float>(y);
    }
  }
}

void limit_mixing_shifts(std::span<const float> a, std::span<float> b) {
  const Cwl_Fit_Data& f = cwl_fit;
  const int npar = std::clamp(f.cwl_params.np, 0, tlvr::optimization_lsq::max_fit_parameters);
  // The free parameter (from 1) of each model parameter, 0 for a fixed one.
  std::vector<int> free_of(static_cast<std::size_t>(npar) + 1, 0);
  int k = 0;
  for (int j = 1; j <= npar && static_cast<std::size_t>(k) < b.size(); ++j)
    if (f.flag(j) != 0) free_of[static_cast<std::size_t>(j)] = ++k;
  const auto free_number = [&](int j) { return j >= 1 && j <= npar ? free_of[static_cast<std::size_t>(j)] : 0; };
  // The value a parameter would have after the step: from `b` when it is free, from the fit data
  // when it is fixed.
  const auto trial = [&](int j) {
    return free_number(j) != 0 ? b[static_cast<std::size_t>(free_number(j) - 1)] : f.value(j);
  };
  const bool doublet = f.Jobt == 1 || f.Jobt == 3;
  const int npeak = std::clamp((npar - (f.Nbac + 10) + 4) / 4, 0, cwl_max_peaks);
  std::vector<tlvr::optimization_lsq::Bounded_Combination> kept;
  for (int p = 1; p <= npeak; ++p) {
    const int j = f.peak_index(p);
    std::vector<float> positions = {trial(j)};
    float pos2 = 0.0f;
    if (doublet && second_position(positions.front(), pos2)) positions.push_back(pos2);
    for (const float position : positions) {
      tlvr::optimization_lsq::Bounded_Combination c;
      c.lo = mixing_margin;
      c.hi = 1.0f - mixing_margin;
      // The mixing as a linear combination: free parameters become terms, fixed ones go into the
      // offset. With eta0 free, X fixed at 0.001, the position at 40 and a fixed shift of 0.05,
      // the offset is 0.04 + 0.05 = 0.09, which leaves eta0 a range up to about 0.91.
      for (const auto& [m, factor] : {std::pair{8, 1.0f}, std::pair{9, position}, std::pair{j + 3, 1.0f}}) {
        if (free_number(m) != 0)
          c.terms.emplace_back(free_number(m), factor);
        else
          c.offset += factor * f.value(m);
      }
      // With no free term there is no shift to shorten, so no limit is kept.
      if (!c.terms.empty()) kept.push_back(std::move(c));
      // The width of the component: the root of the trial's U, V, W (held
      // as it is over the cut), Z / cos(theta) and the peak's width shift.
      const float theta = 0.5f * position * deg_to_rad;
      tlvr::optimization_lsq::Bounded_Combination w;
      w.lo = width_floor;
      w.hi = std::numeric_limits<float>::max();
      // The root is not linear in U, V and W, so it enters as a constant at the trial's values;
      // only Z and the width shift can be terms.
      w.offset = caglioti_root(std::tan(theta), trial(4), trial(5), trial(6));
      for (const auto& [m, factor] : {std::pair{7, 1.0f / std::cos(theta)}, std::pair{j + 2, 1.0f}}) {
        if (free_number(m) != 0)
          w.terms.emplace_back(free_number(m), factor);
        else
          w.offset += factor * f.value(m);
      }
      if (!w.terms.empty()) kept.push_back(std::move(w));
    }
  }
  // The limits of all peaks are handed over together, since eta0, X and Z are shared and a shift
  // must suit every peak at once.
  tlvr::optimization_lsq::limit_shifts(kept, a, b);
}

float backa_cwl(float x) {
  Background_Interval iv;
  return background_at(x, iv, [](int k) { return cwl_fit.value(9 + k); });
}

float instrument_fwhm(float two_theta) {
  const Cwl_Fit_Data& f = cwl_fit;
  const float theta = 0.5f * two_theta * deg_to_rad;
  return caglioti_root(std::tan(theta), f.value(4), f.value(5), f.value(6)) + f.value(7) / std::cos(theta);
}

// j is checked against the array, not against the peaks of the last pass: a higher j returns what
// an earlier pass left there, or 0 if none did.
float fwhm1(int j) { return j >= 1 && j <= cwl_max_peaks ? at1(cwl_work.peak, j).fwhm1 : 0.0f; }
float eta1(int j) { return j >= 1 && j <= cwl_max_peaks ? at1(cwl_work.peak, j).eta1 : 0.0f; }

}  // namespace vantor::cw_diffraction_pv
