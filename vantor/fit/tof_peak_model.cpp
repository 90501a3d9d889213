// The time-of-flight peak model: names, the model with its derivatives, the
// per-peak curves and the background.
#include "tof_peak_model.h"

#include <algorithm>
#include <cmath>

#include "tlvr_tof_profiles.h"

namespace vantor::tof_diffraction {

namespace {

namespace tp = tlvr::tof_profiles;
using tlvr::at1;

// Computes the time-of-flight pattern from tof_fit, using tof_work as the store of one pass over
// the points. At point 1, take_up merges the free values with the fixed ones and prepares the
// per-peak quantities; later points reuse them, so a pass has to begin at 1. Each point then sums
// the interpolated background and the peaks in reach, and hands back derivatives for the free
// parameters only. The single-peak curves rely on the peak work the last pass left, while the
// background function reads tof_fit alone.
constexpr float fwhm_of_sigma = 2.35482f;
constexpr float two_ln2 = 1.3862944f;

// Value of parameter j in the current pass, which can differ from tof_fit.value(j) while the fit
// tries new values.
float work_value(int j) { return at1(tof_work.values, j); }

// Spreads the free values over the full parameter vector. The span holds only parameters with a
// nonzero flag, in ascending order: with flags 1, 0, 1, a[0] goes to parameter 1, parameter 2
// keeps its stored value and a[1] goes to parameter 3. If the span runs out, stored values are
// used.
void take_up(std::span<const float> a, bool with_derivatives) {
  const Tof_Fit_Data& f = tof_fit;
  const int npar = std::clamp(f.tof_params.np, 0, tlvr::optimization_lsq::max_fit_parameters);
  tof_work.values.fill(0.0f);
  std::size_t next = 0;
  for (int j = 1; j <= npar; ++j) {
    if (f.flag(j) != 0) {
      at1(tof_work.values, j) = next < a.size() ? a[next] : f.value(j);
      ++next;
    } else {
      at1(tof_work.values, j) = f.value(j);
    }
  }
  tof_work.npar = npar;
  // Recovers the number of peaks from the vector length by integer division. With Nbac = 2 and
  // npar = 20 it is 17 / 6 = 2; with npar = 8, no peak, it is 5 / 6 = 0.
  const int npeak = std::clamp((npar - (f.Nbac + 7) + 6) / 6, 0, tof_max_peaks);
  tof_work.npeak = npeak;
  // The Lorentzian part of the kernel only while a mixing is in play.
  bool lorentz = std::fabs(work_value(6)) > 1.0e-5f || f.flag(6) != 0;
  for (int k = 1; k <= npeak && !lorentz; ++k) {
    const int j = f.peak_index(k) + 5;
    // A free mixing counts even at value 0, because its derivative is needed to move it away from
    // there.
    lorentz = std::fabs(work_value(j)) > 1.0e-5f || f.flag(j) != 0;
  }
  // This switch belongs to the kernel and is set only here, so it also governs the single-peak
  // curves drawn after the pass.
  tp::tof_lorentz_on = lorentz;
  const float sig2 = work_value(3), sig1 = work_value(4), sig0 = work_value(5);
  for (int k = 1; k <= npeak; ++k) {
    const int j = f.peak_index(k);
    Tof_Peak_Work& p = at1(tof_work.peak, k);
    p.intensity = work_value(j + 1);
    const float d = f.d_to_tof != 0.0f ? work_value(j) / f.d_to_tof : 0.0f;
    const float d2 = d * d;
    // With Sig-2 = 1, Sig-1 = 2, Sig-0 = 3 and d = 2 this gives (4 + 2) * 4 + 3 = 27. The peak's
    // own shift is added later, in shape_of.
    p.sigma2 = (sig2 * d2 + sig1) * d2 + sig0;
    // At point 1 this settles the global sigma derivatives for the whole pass. Peaks with a
    // variance this small, before their shift, add nothing to them.
    if (with_derivatives && p.sigma2 > 1.0e-4f) {
      p.ds_sig2 = d2 * d2;
      p.ds_sig1 = d2;
      p.ds_sig0 = 1.0f;
    } else {
      p.ds_sig2 = p.ds_sig1 = p.ds_sig0 = 0.0f;
    }
  }
}

// The shape quantities of peak k from the values `v`.
struct Peak_Shape {
  float pos = 0, sigma2 = 0, fwhm = 0, alpha = 0, beta = 0, eta = 0;
};

// The accessor v decides whether working or stored values are used, but the base variance comes
// from p, hence from the last pass, in both cases.
template <class Values>
Peak_Shape shape_of(int k, const Tof_Peak_Work& p, const Values& v) {
  const int j = tof_fit.peak_index(k);
  Peak_Shape s;
  s.pos = v(j);
  s.sigma2 = p.sigma2 + v(j + 2);
  s.fwhm = fwhm_of_sigma * std::sqrt(std::fabs(s.sigma2));
  s.alpha = v(1) + v(j + 3);
  s.beta = v(2) + v(j + 4);
  s.eta = v(6) + v(j + 5);
  return s;
}

// Whether x is in reach of the peak: 15 widths on the rising side with alpha,
// on the falling side with beta.
bool in_reach(float x, const Peak_Shape& s) {
  const float dt = x - s.pos;
  // With alpha = 0.1 and a width of 10, the rising side reaches 15 * (13.86 + 10), about 358,
  // before the peak.
  const float range = 15.0f * (two_ln2 / (dt <= 0.0f ? s.alpha : s.beta) + s.fwhm);
  return std::fabs(dt) <= range;
}

// Interpolates linearly between background points: heights 10 and 20 with iv.f = 0.25 give 12.5.
// Without an interval the result is 0, and at the last point its height alone. The interval is
// left in iv because the derivatives need the same weights.
template <class Height>
float background_at(float x, cw_diffraction_pv::Background_Interval& iv, const Height& height) {
  const Tof_Fit_Data& f = tof_fit;
  const int nbac = std::clamp(f.Nbac, 0, tof_max_background);
  iv = cw_diffraction_pv::background_interval(
      std::span<const float>(f.background_pos.data(), static_cast<std::size_t>(nbac)), nbac, x);
  if (iv.i == 0) return 0.0f;
  const float lower = height(iv.i);
  if (iv.i + 1 > nbac) return lower;
  return lower + iv.f * (height(iv.i + 1) - lower);
}

}  // namespace

void set_nampar(int nbac, int npeak) {
  auto& names = tof_fit.tof_params.nampar;
  for (auto& n : names) n.clear();
  static const char* globals[6] = {"Global-alpha", "Global-beta", "Global-Sig-2",
                                   "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  const int size = static_cast<int>(names.size());
  auto put = [&](int i, const std::string& text) {
    // Positions outside the name table are ignored, so a large layout cannot write past it.
    if (i >= 1 && i <= size) at1(names, i) = text;
  };
  for (int i = 1; i <= 6; ++i) put(i, globals[i - 1]);
  for (int i = 1; i <= nbac; ++i) put(6 + i, cw_diffraction_pv::numbered_name("background_", i));
  for (int k = 1; k <= npeak; ++k) {
    // The same layout as peak_index, but built from the argument nbac rather than from
    // tof_fit.Nbac.
    const int j = nbac + 7 + 6 * (k - 1);
    put(j, cw_diffraction_pv::numbered_name("Bragg_Pos_", k));
    put(j + 1, cw_diffraction_pv::numbered_name("Intensity_", k));
    put(j + 2, cw_diffraction_pv::numbered_name("Shf_Sigma_", k));
    put(j + 3, cw_diffraction_pv::numbered_name("Shf_Alpha_", k));
    put(j + 4, cw_diffraction_pv::numbered_name("Shf__Beta_", k));
  }
}

void sum_jorgensen_vondreele_peaks(int i, float x, float& ycalc, std::span<const float> a,
                                   std::optional<std::span<float>> der) {
  const Tof_Fit_Data& f = tof_fit;
  const bool with_der = der.has_value();
  // For points after the first, the span a is not read; the values taken up at point 1 stay in
  // force.
  if (i == 1) take_up(a, with_der);
  const int npar = tof_work.npar;
  const int nbac = std::clamp(f.Nbac, 0, tof_max_background);

  cw_diffraction_pv::Background_Interval iv;
  const float background = background_at(x, iv, [](int k) { return work_value(6 + k); });
  double sum = background;
  double s_alpha = 0, s_beta = 0, s_sig2 = 0, s_sig1 = 0, s_sig0 = 0, s_eta = 0;
  auto& d = tof_work.der;
  // Peaks out of reach are skipped below without touching their slots, so values of the previous
  // point would remain without this reset.
  if (with_der) std::fill(d.begin(), d.begin() + std::min<std::size_t>(d.size(), static_cast<std::size_t>(npar)), 0.0f);

  tp::Tof_Shape_Derivs_Type derivs;
  for (int k = 1; k <= tof_work.npeak; ++k) {
    const Tof_Peak_Work& p = at1(tof_work.peak, k);
    const Peak_Shape s = shape_of(k, p, work_value);
    if (!in_reach(x, s)) continue;
    float value = 0.0f;
    tp::tof_jorgensen_vondreele(x - s.pos, s.alpha, s.beta, s.fwhm, s.eta, value, with_der ? &derivs : nullptr);
    sum += static_cast<double>(p.intensity) * value;
    if (!with_der) continue;
    const int j = f.peak_index(k);
    const double in = p.intensity;
    // The variance enters by its absolute value.
    const double d_var = in * derivs.Sigma2 * (s.sigma2 < 0.0f ? -1.0 : 1.0);
    // Global and shift are added to form alpha, so each peak's derivative counts for both: two
    // peaks with 0.2 and 0.3 give the global 0.5. Beta and the mixing work the same way.
    s_alpha += in * derivs.Alpha;
    s_beta += in * derivs.Beta;
    s_sig2 += d_var * p.ds_sig2;
    s_sig1 += d_var * p.ds_sig1;
    s_sig0 += d_var * p.ds_sig0;
    s_eta += in * derivs.Eta;
    // The kernel differentiates by x - pos, hence the minus sign for the position.
    at1(d, j) = static_cast<float>(-in * derivs.Dt);
    // The intensity is a plain factor, so its derivative is the shape value itself.
    at1(d, j + 1) = value;
    at1(d, j + 2) = static_cast<float>(d_var);
    at1(d, j + 3) = static_cast<float>(in * derivs.Alpha);
    at1(d, j + 4) = static_cast<float>(in * derivs.Beta);
    at1(d, j + 5) = static_cast<float>(in * derivs.Eta);
  }
  ycalc = static_cast<float>(sum);
  if (!with_der) return;
  at1(d, 1) = static_cast<float>(s_alpha);
  at1(d, 2) = static_cast<float>(s_beta);
  at1(d, 3) = static_cast<float>(s_sig2);
  at1(d, 4) = static_cast<float>(s_sig1);
  at1(d, 5) = static_cast<float>(s_sig0);
  at1(d, 6) = static_cast<float>(s_eta);
  if (iv.i >= 1 && 6 + iv.i <= npar) {
    // The weights of the interpolation are its derivatives: iv.f = 0.25 gives 0.75 for the lower
    // point and 0.25 for the upper.
    at1(d, 6 + iv.i) = 1.0f - iv.f;
    if (iv.i + 1 <= nbac) at1(d, 6 + iv.i + 1) = iv.f;
  }
  std::span<float> out = *der;
  std::size_t next = 0;
  // Packs the derivatives of the free parameters in the order in which take_up reads their values.
  for (int j = 1; j <= npar && next < out.size(); ++j)
    if (f.flag(j) != 0) out[next++] = at1(d, j);
}

void tof_sub_profile_jorgensen_vondreele(int n, std::span<const float> x, int m, Array2<float>& ysub) {
  const Tof_Fit_Data& f = tof_fit;
  // Limited to the peaks prepared by the last pass, whose intensity and base variance are used
  // here. Positions and shifts come from tof_fit, so that pass should have run with the same
  // values.
  const int npeak = std::min({f.Npeak, m, tof_work.npeak, ysub.columns()});
  n = std::min({n, static_cast<int>(x.size()), ysub.rows()});
  auto stored = [](int j) { return tof_fit.value(j); };
  for (int k = 1; k <= npeak; ++k) {
    const Tof_Peak_Work& p = at1(tof_work.peak, k);
    const Peak_Shape s = shape_of(k, p, stored);
    for (int i = 1; i <= n; ++i) {
      const float xi = at1(x, i);
      double y = backa_tof(xi);
      if (in_reach(xi, s)) {
        float value = 0.0f;
        tp::tof_jorgensen_vondreele(xi - s.pos, s.alpha, s.beta, s.fwhm, s.eta, value);
        y += static_cast<double>(p.intensity) * value;
      }
      ysub(i, k) = static_cast<float>(y);
    }
  }
}

// Uses the heights stored in tof_fit, not those of the running pass, and so needs no pass before
// it.
float backa_tof(float x) {
  cw_diffraction_pv::Background_Interval iv;
  return background_at(x, iv, [](int k) { return tof_fit.value(6 + k); });
}

}  // namespace vantor::tof_diffraction
