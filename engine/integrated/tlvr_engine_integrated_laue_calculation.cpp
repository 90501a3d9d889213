// The calculated intensities of a Laue pattern in a refinement cycle: one
// structure factor per measured unique reflection, and per observation the
// correction of its wavelength (Lorentz factor, extinction, incident flux
// and detector efficiency, with the Chebyshev models and the interpolated
// incident spectrum), the scale of its code, the groups of overlapped
// observations and the weighted observation in the normal equations.
#include <algorithm>  // clamp, fill, max, min
#include <array>
#include <cmath>  // abs, acos, asin, cos, exp, lround, sin
#include <span>
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;

namespace {

// The incident-flux parameters begin at global slot 41: up to 60 Chebyshev coefficients in slots
// 41 to 100, or the flux at point j of the spectrum in slot 40 + j. The efficiency coefficients
// are global slots 1 to 12, and the extinction parameters begin at slot 13 of the phase's profile
// parameters.
constexpr int first_flux_slot = 41;
constexpr int chebyshev_flux_terms = 60;
constexpr int efficiency_terms = 12;
constexpr int first_extinction_slot = 13;

// The reduced wavelength of lambda in the pattern's range, held in [-1, 1]
// against rounding at the ends.
float reduced_wavelength(const Laue_Pattern_Type& laue, float lambda) {
  // Lambda_max must differ from Lambda_min. For a range of 1 to 3, a wavelength of 1.5 gives
  // 2*(1.5 - 2)/2 = -0.5.
  const float width = laue.Lambda_max - laue.Lambda_min;
  const float x = 2.0f * (lambda - 0.5f * (laue.Lambda_min + laue.Lambda_max)) / width;
  return std::clamp(x, -1.0f, 1.0f);
}

// b_i = T_i(x) - T_i(x0) for i = 1 .. b.size(), by the recurrence of the
// Chebyshev polynomials (T_i(cos t) = cos(i t)).
void chebyshev_differences(int n, float lambda, std::span<float> b) {
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  const double x = reduced_wavelength(laue, lambda);
  const double x0 = reduced_wavelength(laue, laue.Lambda_norm);
  // Starts both recurrences at T_0 = 1 and T_1 = x, in double precision because rounding errors
  // build up over as many as 60 terms. With x = -0.5 and x0 = 0 the first two differences are -0.5
  // and -0.5 - (-1) = 0.5. At Lambda_norm every difference is 0, which fixes the correction there
  // whatever the coefficients are.
  double t_prev = 1.0, t = x, u_prev = 1.0, u = x0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    b[i] = static_cast<float>(t - u);
    const double t_next = 2.0 * x * t - t_prev, u_next = 2.0 * x0 * u - u_prev;
    t_prev = t;
    t = t_next;
    u_prev = u;
    u = u_next;
  }
}

// Leaves the differences in b, sized to the coefficients, because they are also the derivatives of
// the sum by each coefficient.
float chebyshev_sum(int n, float lambda, std::span<const float> a, std::vector<float>& b) {
  b.assign(a.size(), 0.0f);
  chebyshev_differences(n, lambda, b);
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += static_cast<double>(a[i]) * b[i];
  return static_cast<float>(s);
}

// DERIV(number) = multiplier * value for a refined parameter.
void set_derivative(int number, float multiplier, float value, int np) {
  // The value is assigned, not added, so what DERIV held for this parameter is lost. A number of 0
  // (not refined) or beyond np is ignored.
  if (number >= 1 && number <= np) Parameter_Vector.DERIV(number) = multiplier * value;
}

float global_value(int slot, int n) { return Global_Parameters.Global_Value(slot, n); }
int global_number(int slot, int n) { return Global_Parameters.Global_Number(slot, n); }
float global_multiplier(int slot, int n) { return Global_Parameters.Global_Code(slot, n); }

// The flux of a histogram file (model 2) at lambda: linear between its
// points, through the first two below the table, the last flux at and
// beyond its last point.
float histogram_file_flux(int n, float lambda) {
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  const std::vector<float>& w = laue.Histogram_Lambda;
  const int points = std::min(laue.Histogram_Points, static_cast<int>(w.size()));
  if (points < 1) return 1.0f;
  const auto flux = [&](int j) { return Pattern_Points.BK(j, n); };
  if (points == 1 || lambda >= w.back()) return flux(points);
  const int i = std::clamp(mg::locate_r(w, points, lambda), 1, points - 1);
  const float l0 = at1(w, i), l1 = at1(w, i + 1);
  // Fluxes of 10 at 1.0 and 20 at 1.2 give 10 + 10*0.05/0.2 = 12.5 at a wavelength of 1.05.
  return flux(i) + (flux(i + 1) - flux(i)) * (lambda - l0) / (l1 - l0);
}

}  // namespace

// Returns exp(-sum a_i b_i), which is positive and equals 1 at Lambda_norm. d receives the
// derivatives -value*b_i, as far as its length allows. With the single coefficient 0.2 and b_1 =
// -0.5 the value is exp(0.1), about 1.105, and d_1 about 0.553.
float Chebyshev_Exp_Correction(int n, float lambda, std::span<const float> a, std::span<float> d) {
  if (a.empty()) return 1.0f;
  std::vector<float> b;
  const float value = std::exp(-chebyshev_sum(n, lambda, a, b));
  for (std::size_t i = 0; i < std::min(d.size(), b.size()); ++i) d[i] = -value * b[i];
  return value;
}

// The plain sum, 0 at Lambda_norm and without coefficients; d receives the b_i themselves. The
// caller adds the constant 1 for the efficiency.
float Chebyshev_Sum_Correction(int n, float lambda, std::span<const float> a, std::span<float> d) {
  if (a.empty()) return 0.0f;
  std::vector<float> b;
  const float value = chebyshev_sum(n, lambda, a, b);
  for (std::size_t i = 0; i < std::min(d.size(), b.size()); ++i) d[i] = b[i];
  return value;
}

float Incident_Spectrum_Interpolate(int n, float lambda, Spectrum_Point_Weights& weights, bool& in_range) {
  in_range = false;
  // In this model Inc_Spect doubles as the number of spectrum points; a pattern with Uni other
  // than 10 has none.
  const int points = std::min(Pattern_Slot(n).Uni == 10 ? at1(Laue_Patterns, n).Inc_Spect : 0,
                              std::min(Max_Laue_Histogram_Points, Max_Background_Points));
  if (points < 1) return 1.0f;
  const auto wavelength = [&](int j) { return Background_Points.Background_Position(j, n); };
  // Written as a negated test so that a wavelength that is not a number also counts as out of
  // range. The weights are left untouched on this path, so the caller must look at in_range first.
  if (!(lambda >= wavelength(1) && lambda <= wavelength(points))) return 1.0f;
  std::vector<float> nodes(static_cast<std::size_t>(points));
  for (int j = 1; j <= points; ++j) at1(nodes, j) = wavelength(j);
  const int j = std::clamp(mg::locate_r(nodes, points, lambda), 1, points);
  const int slot = first_flux_slot - 1 + j;
  // At the last point (or a point repeated) the flux is that point's.
  const bool last = j == points || !(wavelength(j + 1) > wavelength(j));
  // With points at 1.0 and 1.2 and fluxes of 4 and 6, a wavelength of 1.05 gives l = 0.25, a flux
  // of 4.5 and weights 0.75 and 0.25.
  const float l = last ? 0.0f : (lambda - wavelength(j)) / (wavelength(j + 1) - wavelength(j));
  const float f0 = global_value(slot, n);
  const float f1 = last ? f0 : global_value(slot + 1, n);
  const int c0 = global_number(slot, n);
  const int c1 = last ? 0 : global_number(slot + 1, n);
  // The weights are the derivatives of the flux by its two end points. One that is not refined
  // gets parameter number 0 and weight 0.
  weights.i1 = c0;
  weights.w1 = c0 != 0 ? 1.0f - l : 0.0f;
  weights.i2 = c1;
  weights.w2 = c1 != 0 ? l : 0.0f;
  weights.j = j;
  in_range = true;
  return f0 + (f1 - f0) * l;
}

// Builds CORR(r, n) as the product of m, extinction, flux and efficiency. On entry DERIV must hold
// the derivatives of ln F2; on return it holds those of ln(CORR*F2), so a further factor only has
// to set the entries of its own parameters. index is the 1-based place in the correction listing,
// and one outside it just skips the listing.
void Laue_Correction(int n, int r, int ph, const std::array<float, 3>& hkl, float s, float lambda, float f2, int index,
                     int np) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  const Phase_Flags_Type& flags = at1(Phase_Flags, ph);
  Laue_Correction_Listing& listing = Laue_Data.Corrections;
  const bool listed = index >= 1 && index <= listing.Size();
  const std::size_t at = listed ? static_cast<std::size_t>(index - 1) : 0;
  float& corr = R.CORR(r, n);
  // With none of the three models set, the stored factor in REFS column 3 is not applied and m
  // starts from 1.
  const bool no_models = laue.Inc_Spect == 0 && laue.Abs_Model == 0 && laue.Det_Eff == 0;

  // Step 1: the Lorentz factor and the effective moment of a satellite.
  float m = no_models ? 1.0f : R.REFS(r, 3, n);
  // For a reflection with a non-zero IHKL, the effective-moment option multiplies the factor by
  // the number of propagation vectors.
  if (flags.Nvk_Minus == "Y" && at1(Phase_Commands, ph).Eff_Moment && R.IHKL(r, n) != 0)
    m *= static_cast<float>(std::abs(flags.Nvk));
  const float cos_beta = mg::cosd_sp(R.BETI(r, n));

  // Step 2.
  if (std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]) <= 1.0e-5f) {
    corr = m;
    return;
  }

  // Step 3: extinction, which also changes the structure derivatives by its
  // share d ln y / d ln F2.
  float y = 1.0f;
  const int model = flags.Ext_Model;
  if (model == 1 || model == 4) {
    const float sin_theta = s * lambda;
    // s*lambda is sin(theta): s 0.5 at a wavelength of 1.2 gives 0.6 and sin(2 theta) 0.96, while
    // a wavelength of 2.5 gives 1.25 and no angle. In that case the correction stays at m, a
    // warning is raised, and flux and efficiency are not applied.
    if (!(std::abs(sin_theta) <= 1.0f)) {
      corr = m;
      Raise_Extinction_Warning(hkl);
      return;
    }
    const float sin_2theta = std::sin(2.0f * std::asin(sin_theta));
    const detail::Shelx_Extinction e = detail::Shelx_Extinction_Of(n, ph, f2, lambda, sin_2theta, s * s, hkl);
    if (!e.formed) {
      corr = m;
      Raise_Extinction_Warning(hkl);
      return;
    }
    y = e.y;
    // F2 acts directly and through y, so d ln(y F2) = (1 + d ln y / d ln F2) d ln F2; a slope of
    // -0.2 leaves 0.8 of each derivative. The scaling must come before the extinction parameters
    // are set below, or their own derivatives would be multiplied too.
    const float share = 1.0f + e.dlny_dlnff;
    for (int i = 1; i <= np; ++i) Parameter_Vector.DERIV(i) *= share;
    const Profile_Parameters_Type& P = Profile_Parameters;
    for (int i = 1; i <= (model == 1 ? 1 : 6); ++i) {
      const int slot = first_extinction_slot + i - 1;
      set_derivative(P.Profile_Number(ph, slot, n), P.Profile_Code(ph, slot, n),
                     y < 1.0e-10f ? 0.0f : at1(e.dlny_dext, i), np);
    }
    if (listed) listing.extinction[at] = y;
  }
  corr = m * y;

  // Step 4.
  if (no_models) return;

  // Step 5: the incident flux.
  float flux = 1.0f;
  const int spectrum = laue.Inc_Spect;
  if (spectrum == 1) {
    std::array<float, chebyshev_flux_terms> c{};
    std::size_t terms = 0;
    // The series ends at the first coefficient that is practically 0: with 0.3, 0 and 0.1 in slots
    // 41 to 43 only the first is used. Coefficients therefore have to be filled without gaps.
    while (terms < c.size() && std::abs(global_value(first_flux_slot + static_cast<int>(terms), n)) > 1.0e-10f) {
      c[terms] = global_value(first_flux_slot + static_cast<int>(terms), n);
      ++terms;
    }
    std::array<float, chebyshev_flux_terms> d{};
    flux = Chebyshev_Exp_Correction(n, lambda, std::span<const float>(c.data(), terms), std::span<float>(d.data(), terms));
    for (std::size_t i = 0; i < terms; ++i) {
      const int slot = first_flux_slot + static_cast<int>(i);
      // Dividing by the flux turns its derivative into that of ln(flux), the form DERIV keeps
      // here; a vanishing flux gives 0 instead of a division by 0.
      set_derivative(global_number(slot, n), global_multiplier(slot, n), flux < 1.0e-10f ? 0.0f : d[i] / flux, np);
    }
  } else if (spectrum == 2) {
    // The tabulated flux has no refined parameters, so no derivatives are set.
    flux = histogram_file_flux(n, lambda);
  } else if (spectrum >= 3) {
    Spectrum_Point_Weights w;
    bool in_range = false;
    flux = Incident_Spectrum_Interpolate(n, lambda, w, in_range);
    if (in_range) {
      const int slot = first_flux_slot - 1 + w.j;
      const bool usable = !(flux < 1.0e-10f);
      set_derivative(w.i1, global_multiplier(slot, n), usable ? w.w1 / flux : 0.0f, np);
      set_derivative(w.i2, global_multiplier(slot + 1, n), usable ? w.w2 / flux : 0.0f, np);
    } else {
      // The flux returned out of range is 1, so the observation stays in the calculation without a
      // flux correction.
      Write_Standard_Output_Line("  Error in Incident_Spectrum_Interpolate");
    }
  }
  if (listed) listing.flux[at] = flux;
  corr *= flux;

  // Step 6: the detector efficiency.
  float efficiency = 1.0f;
  // Without a model the efficiency is 1/cos_beta. Model 1 gives 1 + sum/cos_beta, which is 1 at
  // Lambda_norm, and another value of Det_Eff leaves 1.
  if (laue.Det_Eff == 0) {
    efficiency = 1.0f / cos_beta;
  } else if (laue.Det_Eff == 1) {
    std::array<float, efficiency_terms> e{};
    for (int i = 1; i <= efficiency_terms; ++i) at1(e, i) = global_value(i, n);
    std::array<float, efficiency_terms> b{};
    const float sum = Chebyshev_Sum_Correction(n, lambda, e, b);
    efficiency = 1.0f + sum / cos_beta;
    for (int i = 1; i <= efficiency_terms; ++i)
      set_derivative(global_number(i, n), global_multiplier(i, n),
                     efficiency < 1.0e-10f ? 0.0f : (at1(b, i) / cos_beta) / efficiency, np);
  }
  if (listed) {
    listing.efficiency[at] = efficiency;
    for (std::size_t c = 0; c < 3; ++c) listing.hkl[at][c] = static_cast<int>(std::lround(hkl[c]));
  }
  corr *= efficiency;
}

// Works in two stages for each phase: one structure factor with its derivatives for each measured
// unique reflection, then the cheaper wavelength corrections for each observation matched to it.
// DERIV is the working space of both stages and is overwritten throughout.
void detail::Walk_Laue_Observations(int n, int npar, const Integrated_Observation_Visitor& visit) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
  const Profile_Parameters_Type& P = Profile_Parameters;
  const int max_reflx = Dimension_Limits.MaxREFLX;
  const int np = std::clamp(npar, 0, D.allocated() ? D.upper(0) : 0);
  const std::size_t npz = static_cast<std::size_t>(np);

  // Step 1.
  for (int r = 1; r <= max_reflx; ++r) R.FF(r, n) = 0.0f;

  std::vector<float> dersto;
  std::vector<float> group(npz, 0.0f);
  Laue_Correction_Listing& listing = Laue_Data.Corrections;
  const std::vector<int>& match = at1(Laue_Data.Match, n);
  int above = 0;
  for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
    const int block = std::max(pp.NRefl_Obs, 0);
    // top is taken before this phase's count is added. Both lines stand ahead of the skip below,
    // because a phase that does not contribute still occupies its slots and would otherwise shift
    // the blocks after it.
    const int top = max_reflx - above;
    above += block;
    Laue_Unique_List& list = at1(Laue_Data.Unique, ph);
    const int count = list.Count();
    if (pp.Contribution != 1 || count == 0) continue;
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
    const int offset = detail::Integrated_Atom_Offset(ph);

    // Step 2.1 and 2.2: one structure factor per measured unique reflection,
    // its derivatives kept.
    dersto.assign(static_cast<std::size_t>(count) * npz, 0.0f);
    for (int u = 1; u <= count; ++u) {
      const std::size_t k = static_cast<std::size_t>(u - 1);
      if (!list.measured[k]) continue;
      const std::array<int, 3>& hkl = list.hkl[k];
      const std::array<float, 3> q = {static_cast<float>(hkl[0]), static_cast<float>(hkl[1]),
                                      static_cast<float>(hkl[2])};
      const float s2 = list.s[k] * list.s[k];
      // Cleared so that no derivative of the previous reflection is stored with this one.
      for (int i = 1; i <= np; ++i) D(i) = 0.0f;
      // The unique number u serves as the slot, which is why the agreement factors look up the
      // magnetic part at u and not at the observation's slot.
      list.f2[k] = Intensity_Sf_Dispatch(n, u, ph, sym.Nsym, f.Nat, offset, sym.Cen, hkl, q, s2, 0);
      // One row of np values per unique reflection: with np 5, parameter 2 of reflection 3 is at
      // 2*5 + 1 = 11.
      for (int i = 1; i <= np; ++i) dersto[k * npz + static_cast<std::size_t>(i - 1)] = D(i);
    }

    // Step 2.3: the observations, from the last index down, in groups.
    float g = 0.0f;
    std::fill(group.begin(), group.end(), 0.0f);
    int index = 0;
    for (int r = top; r > top - block && r >= 1; --r) {
      const int u = r < static_cast<int>(match.size()) ? match[static_cast<std::size_t>(r)] : 0;
      // An observation without a unique reflection is passed over entirely and neither closes nor
      // clears the open group.
      if (u < 1 || u > count) continue;
      const std::size_t k = static_cast<std::size_t>(u - 1);
      const int code = R.ICOD(r, n);
      if (code == 0) {
        R.FF(r, n) = 0.0f;
        R.CORR(r, n) = 1.0f;
      } else {
        const int slot = Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(code), 0, 24))];
        const float scale = P.Profile_Value(ph, slot, n);
        const float lambda = R.REFS(r, 5, n);
        // Counts the coded observations of this phase from 1. Beyond the listing's size the
        // corrections are still calculated but not listed.
        ++index;
        if (index <= listing.Size()) listing.lambda[static_cast<std::size_t>(index - 1)] = lambda;
        const std::array<int, 3>& hkl = list.hkl[k];
        const std::array<float, 3> q = {static_cast<float>(hkl[0]), static_cast<float>(hkl[1]),
                                        static_cast<float>(hkl[2])};
        const float f2 = list.f2[k];
        for (int i = 1; i <= np; ++i)
          D(i) = f2 >= 1.0e-10f ? dersto[k * npz + static_cast<std::size_t>(i - 1)] / f2 : 0.0f;
        Laue_Correction(n, r, ph, q, list.s[k], lambda, f2, index, np);
        const float calculated = R.CORR(r, n) * scale * f2;
        const int number = P.Profile_Number(ph, slot, n);
        // The scale enters as a plain factor, so its entry is the multiplier over the scale. It is
        // set after Laue_Correction, which would otherwise scale it by the extinction share.
        if (number >= 1 && number <= np)
          D(number) = scale < 1.0e-15f ? 0.0f : P.Profile_Code(ph, slot, n) / scale;
        // Multiplying by the calculated value turns logarithmic derivatives into absolute ones,
        // which can be added over the members of a group.
        for (int i = 1; i <= np; ++i) group[static_cast<std::size_t>(i - 1)] += D(i) * calculated;
        g += calculated;
        R.FF(r, n) = f2;
      }
      // The group closes at an observation above RMub sigma; a negative one
      // joins the next, one between 0 and RMub sigma discards the group.
      const float fo = R.FOBS(r, n), sigma = R.SIGM(r, n);
      // With RMub 3 and sigma 2 the limit is 6: an observation of 10 is passed to visit, one of 4
      // drops the group, and one of -1 goes on with sum and derivatives kept, since the continue
      // skips the reset below.
      if (fo < pp.RMub * sigma) {
        if (fo < 0.0f) continue;
      } else {
        visit(ph, r, g, group);
      }
      g = 0.0f;
      std::fill(group.begin(), group.end(), 0.0f);
    }
    listing.Count = std::min(index, listing.Size());
  }
  // Called once after the phases, not at the reflections that raised a warning.
  Write_Extinction_Warning();
}

// Passes each closed group to the normal equations with the pattern's weight in the joint
// refinement. L has the length np after the walk has limited it to the size of DERIV, so its size
// is handed on instead of npar.
void Calc_Laue_Intensities(int n, int npar) {
  std::vector<int> used;
  detail::Walk_Laue_Observations(n, npar, [&](int ph, int r, float ic, const std::vector<float>& L) {
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    detail::Add_Integrated_Observation_To_Normal_Equations(n, ph, r, R.FOBS(r, n), R.SIGM(r, n), ic, L,
                                                           static_cast<int>(L.size()), true, used);
  });
}

}  // namespace tlvr::engine
