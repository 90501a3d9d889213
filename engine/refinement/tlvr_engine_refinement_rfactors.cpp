// The Bragg and RF R-factors of each phase in each pattern at the end of a
// cycle, and the extraction of the intensities of profile-matching phases:
// the observed counts of each point are shared out among the reflections in
// proportion to their calculated peaks.
#include <algorithm>  // max, min
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace {

constexpr int listing_unit = 7;
constexpr float degrees_per_radian = 57.2958f;
constexpr float degrees_per_radian_fine = 57.29578f;
constexpr float ln4 = 1.3862944f;
constexpr float floor_intensity = 1.0e-8f;

// The sums of one phase in one pattern.
struct Phase_Sums {
  double SIo = 0.0, SdI = 0.0, SFo = 0.0, SdF = 0.0;
};

// The window, position and shape state of one reflection, set up as the
// profile calculation sets it for the same reflection.
struct Reflection_Window {
  float H = 0.0f, HR = 0.0f, T = 0.0f, Tc = 0.0f, L = 0.0f, R = 0.0f;
  float t1 = 0.0f, t2 = 0.0f;
  bool tangents = false;
};

int point_index(int pattern, float x, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(pattern);
  if (at1(Measured_Patterns, pattern).Constant_Step != 0 && pat.Step != 0.0f)
    return Truncated_Int((x - pat.Thmin) / pat.Step + 1.5f);
  return math_general::locate_r(Pattern_Points.TXV.slice(pattern), npts, x);
}

Reflection_Window set_up_reflection(int r, int k, int p) {
  const Reflection_Arrays_Type& Rf = Reflection_Arrays;
  const Pattern_Flags_Type& pat = Pattern_Slot(k);
  const Global_Parameters_Type& GP = Global_Parameters;
  const auto V = [&](int slot) { return Profile_Parameters.Profile_Value(p, slot, k); };
  const int npr = Phase_Pattern(p, k).Npr;
  Peak_Shape_State_Type& S = Peak_Shape_State;
  Shape_Tables_Type& T = Shape_Tables;

  Reflection_Window w;
  w.H = Rf.REFS(r, 1, k);
  w.T = Rf.REFS(r, 2, k);
  w.HR = w.H;
  w.L = w.R = pat.Wdt * w.H;
  S.Phase = p;
  S.Fwhm = w.H;
  S.Use_Hps = false;
  S.Use_Asym = w.T <= pat.AsyLim;
  if (npr == 11) {
    w.HR = Rf.HALFL(r, k);
    w.R = pat.Wdt * w.HR;
    S.Fwhm_Right = w.HR;
    T.Shape_Eta_Right(p, k) = V(49) + V(50) * w.T;
  }
  if (npr == 12 || npr == 7) {
    S.S_L = V(41) + Rf.SL_I(r, k);
    S.D_L = V(42) + Rf.DL_I(r, k);
  }

  const float zero = GP.Global_Value(1, k);
  float shift = 0.0f;
  bool add_zero = true;
  const float theta = w.T / 2.0f / degrees_per_radian;
  switch (pat.Uni) {
    case 0: {
      const float g = pat.Perp_Displacement ? std::cos(2.0f * theta) : std::cos(theta);
      shift = V(95) + (GP.Global_Value(2, k) + V(96)) * g + (GP.Global_Value(3, k) + V(97)) * std::sin(2.0f * theta);
      break;
    }
    case 1: {
      S.Use_Asym = false;
      const float q4 = Rf.REFS(r, 4, k);
      shift = at1(Resolution_Table.Zero_i, k) + at1(GP.Effective_Dtt2, k) * q4 * q4;
      S.Tof_Ic_Scale = q4;
      S.Tof_Alpha = Rf.REFS(r, 5, k);
      S.Tof_Beta = Rf.REFS(r, 6, k);
      S.Tof_Eta = Rf.GAM(r, k);
      S.Tof_Fwhm = w.H;
      S.Tof_Ic_Param = at1(Resolution_Table.Beta1_i, k) + V(37);
      if (npr == 10) {
        shift = 0.0f;
        add_zero = false;
      }
      if (npr != 7) {
        w.L = pat.Wdt * (w.H + ln4 / S.Tof_Alpha);
        w.R = pat.Wdt * (w.H + ln4 / S.Tof_Beta);
      }
      break;
    }
    case 2: {
      S.Use_Asym = false;
      const float q4 = Rf.REFS(r, 4, k);
      S.Tof_Ic_Scale = 1.0f / q4;
      shift = at1(GP.Effective_Dtt2, k) / (q4 * q4);
      break;
    }
    default:
      // No tangents are formed for another unit: such a pattern gets no
      // asymmetry factor.
      S.Use_Asym = false;
      break;
  }
  w.Tc = w.T + (add_zero ? zero : 0.0f) + shift;
  S.Tth_Peak = w.Tc;

  switch (npr) {
    case 5:
    case 11:
    case 12:
      T.Shape_Eta(p, k) = V(17) + V(15) * w.T + V(33) * w.H;
      break;
    case 6: {
      const float m = V(17) + 100.0f * V(15) / w.T + 10000.0f * V(16) / (w.T * w.T);
      T.Shape_Eta(p, k) = m;
      Pearson_Vii_Constants(k);
      break;
    }
    case 7:
      T.Shape_Eta(p, k) = Rf.GAM(r, k);
      break;
    case 4:
      if (pat.Uni == 0) {
        // The three components as the profile calculation places them.
        const float tann = std::tan(theta);
        T.Shape_Eta(p, k) = V(17);
        S.Sat_Weight_Low = V(15);
        S.Sat_Weight_High = V(16) + V(42) * tann;
        S.Sat_Shift = V(41) * degrees_per_radian_fine * tann;
      }
      break;
    default:
      break;
  }
  if (pat.Uni == 0) {
    w.tangents = true;
    w.t1 = std::tan(theta);
    w.t2 = std::tan(2.0f * theta);
  }
  return w;
}

// True when the reflection's window meets an excluded region of the pattern.
bool excluded(int k, const Reflection_Window& w) {
  const Pattern_Flags_Type& pat = Pattern_Slot(k);
  const float f = pat.Excluded_Margin_Factor;
  for (int e = 1; e <= std::min(pat.Nex, Max_Excluded_Regions); ++e) {
    const float a = Background_Points.Excluded_Low(e, k), b = Background_Points.Excluded_High(e, k);
    if (a - f * w.L <= w.Tc && w.Tc <= b + f * w.R) return true;
  }
  return false;
}

// The earlier reflection of phase p with the indices and propagation vector
// of reflection r, 0 when there is none.
int first_wavelength_twin(int r, int k, int p, const Reflection_Code& code) {
  const Reflection_Arrays_Type& Rf = Reflection_Arrays;
  for (int s = r - 1; s >= 1; --s) {
    const Reflection_Code c = Unpack_Reflection_Code(Rf.IREFS(s, k));
    if (c.phase == p && c.hkl == code.hkl && Rf.IHKL(s, k) == Rf.IHKL(r, k)) return s;
  }
  return 0;
}

// What one reflection gives the agreement factors of its phase: its
// observed and calculated intensities and amplitudes, and the factor that
// shares the observed intensity out (profile matching). `counted` false
// for a reflection whose window meets an excluded region.
struct Reflection_Agreement {
  bool counted = false;
  float Io = 0.0f, Ic = 0.0f, Fo = 0.0f, Fc = 0.0f, ratio = 1.0f;
};

Reflection_Agreement reflection_agreement(int r, int k, int p, float thr, std::span<const float> net) {
  const Reflection_Arrays_Type& Rf = Reflection_Arrays;
  const Pattern_Points_Type& pts = Pattern_Points;
  const Pattern_Flags_Type& pat = Pattern_Slot(k);
  const int npr = Phase_Pattern(p, k).Npr;
  const auto V = [&](int slot) { return Profile_Parameters.Profile_Value(p, slot, k); };
  const Reflection_Window w = set_up_reflection(r, k, p);
  Reflection_Agreement a;
  if (excluded(k, w)) return a;

  const int npts = std::min(at1(Measured_Patterns, k).NPTS, pts.TXV.extent(0));
  if (npts < 1) return a;
  int i_lo = point_index(k, w.Tc - w.L, npts);
  int i_hi = point_index(k, w.Tc + w.R, npts);
  if (i_lo < 2) i_lo = 1;
  if (i_lo > npts) i_lo = npts;
  if (i_hi > npts) i_hi = npts;

  const float scale = V(1), factor = Rf.REFS(r, 3, k);
  const float G = Rf.FF(r, k) * Rf.CORR(r, k) * scale * factor;
  const float wdt2 = pat.Wdt * pat.Wdt;
  const std::int64_t none = Dimension_Limits.MaxREFLX;
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const std::span<const float> x_of = pts.TXV.slice(k);
  double Sc = 0.0, So = 0.0;
  for (int i = i_lo; i <= i_hi; ++i) {
    const std::int64_t kr = pts.KR(i, k);
    if (kr == 0 || kr == none) continue;
    const float x = x_of[static_cast<std::size_t>(i - 1)];
    // The last point has no next one: it takes the step from the point before.
    const float step = i < npts ? x_of[static_cast<std::size_t>(i)] - x
                                : (i > 1 ? x - x_of[static_cast<std::size_t>(i - 2)] : 0.0f);
    const float u = x - w.Tc;
    S.Delta = u;
    S.Tth_Point = x;
    const float ref = npr == 11 && u > 0.0f ? w.HR : w.H;
    const float x2 = (u / ref) * (u / ref);
    if (x2 > wdt2) continue;
    // The peak as the per-point sums take it, faded at the end of its window.
    const float fade = Peak_Window_Fade(x2, wdt2).value;
    if (!(fade > 0.0f)) continue;
    float omega = Peak_Shape_Value_Only(k, npr, x2, w.Tc) * fade;
    if (S.Use_Asym && w.tangents) {
      float Fa = 0.0f, Fb = 0.0f;
      Asymmetry_Terms(u / w.H, Fa, Fb);
      float A = 1.0f - (V(14) * Fa + V(35) * Fb) / w.t1 - (V(36) * Fa + V(37) * Fb) / w.t2;
      if (A <= 0.0f) A = 1.0e-4f;
      omega *= A;
    }
    const double wgt = static_cast<double>(step) * omega;
    Sc += wgt;
    const float yc = pts.YC(i, k);
    if (std::fabs(yc) > thr)
      So += wgt * net[static_cast<std::size_t>(i - 1)] / yc;
    else
      So += wgt;
  }
  a.counted = true;
  a.Ic = static_cast<float>(G * Sc);
  a.Io = std::max(floor_intensity, static_cast<float>(G * So));
  if (a.Ic > floor_intensity)
    a.ratio = a.Io / a.Ic;
  else
    a.Ic = floor_intensity;
  // A reflection without intensity factor or scale has no structure-factor
  // amplitude to compare.
  const float denominator = factor * scale;
  a.Fo = denominator != 0.0f ? std::sqrt(std::fabs(a.Io / denominator)) : 0.0f;
  a.Fc = denominator != 0.0f ? std::sqrt(std::fabs(a.Ic / denominator)) : 0.0f;
  return a;
}

// The reflection's share of the sums and, for a profile-matching phase, its
// intensity shared out of the observed pattern: in reflection order, each
// after the reflections before it.
void add_reflection(const Reflection_Agreement& a, int r, int k, int p, Phase_Sums& sums,
                    Intensity_Extraction extraction) {
  if (!a.counted) return;
  sums.SIo += a.Io;
  sums.SdI += std::fabs(a.Io - a.Ic);
  sums.SFo += a.Fo;
  sums.SdF += std::fabs(a.Fo - a.Fc);
  const bool shared_out = extraction == Intensity_Extraction::shared_out;
  if (shared_out && std::abs(Phase_Flags[static_cast<std::size_t>(p - 1)].Jbt) == 2) {
    Reflection_Arrays_Type& Rf = Reflection_Arrays;
    const Reflection_Code code = Unpack_Reflection_Code(Rf.IREFS(r, k));
    const int twin = code.wavelength > 1 && Pattern_Slot(k).Uni == 0 && r > 1 ? first_wavelength_twin(r, k, p, code) : 0;
    if (twin > 0)
      Rf.FF(r, k) = Rf.FF(twin, k);
    else
      Rf.FF(r, k) = a.ratio * Rf.FF(r, k);
  }
}

// The agreement of every reflection of phase p in pattern k, over the
// run's threads.
std::vector<Reflection_Agreement> phase_agreements(const std::vector<int>& reflections, int k, int p, float thr,
                                                   std::span<const float> net) {
  std::vector<Reflection_Agreement> agreements(reflections.size());
  Run_Reflection_Blocks(static_cast<int>(reflections.size()), [&](int n) {
    agreements[static_cast<std::size_t>(n)] = reflection_agreement(reflections[static_cast<std::size_t>(n)], k, p, thr, net);
  });
  return agreements;
}

void list_phase(bool list_output, int p, float R_B, float RF) {
  const int Jbt = std::abs(Phase_Flags[static_cast<std::size_t>(p - 1)].Jbt);
  if (Jbt == 1 || Jbt == 5) {
    if (list_output)
      fortran_io::write_formatted(listing_unit, "(A,I3,/,A,G10.3)", " => Phase:", p, " => Magnetic R-factor:", R_B);
    Write_Message_Value(" => Phase:", p, 0.0f, 1);
    Write_Message_Value(" => Magnetic R-factor:", 0, R_B, 2);
    return;
  }
  if (list_output)
    fortran_io::write_formatted(listing_unit, "(A,I3,2(/,A,G10.3))", " => Phase:", p, " =>    Bragg R-factor:", R_B,
                                " =>    RF-factor     :", RF);
  Write_Message_Value(" => Phase:", p, 0.0f, 1);
  Write_Message_Value(" =>    Bragg R-factor:", 0, R_B, 2);
  Write_Message_Value(" =>    RF-factor     :", 0, RF, 2);
}

}  // namespace

void Phase_R_Factors(bool list_output, int cycle, Intensity_Extraction extraction) {
  const int npatt = Dimension_Limits.NPATT;
  const int nph = std::min(Run_Flags.Nph, Max_Phases);
  for (int k = 1; k <= std::min(npatt, Max_Patterns); ++k) {
    const Pattern_Flags_Type& pat = Pattern_Slot(k);
    if (pat.Pattern_Refined == 0) continue;
    if (list_output) fortran_io::write_formatted(listing_unit, "(/,A,I3)", " => ---------> Pattern#", k);
    Write_Message_Value(" => ---------> Pattern#", k, 0.0f, 1);
    const float thr = 1.0e-6f * at1(Measured_Patterns, k).Ymax;
    // The observed counts above the background at each point, taken once,
    // in fixed blocks over the run's threads (each point on its own).
    std::vector<float> net(static_cast<std::size_t>(std::max(Pattern_Points.TXV.extent(0), 0)), 0.0f);
    const int npts = std::min(at1(Measured_Patterns, k).NPTS, Pattern_Points.TXV.extent(0));
    Run_Point_Blocks(npts, [&](int first, int last) {
      for (int i = first; i <= last; ++i)
        net[static_cast<std::size_t>(i - 1)] = Pattern_Points.Y(i, k) - Background_At_Point(i, k);
    });
    int nref = 0;
    for (int p = 1; p <= nph; ++p) nref += Phase_Reflection_Count(p, k);
    nref = std::min(nref, Reflection_Arrays.IREFS.extent(0));
    for (int p = 1; p <= nph; ++p) {
      Peak_Shape_State.Phase = p;
      const Phase_Pattern_Flags_Type& pp = Phase_Pattern(p, k);
      if ((std::abs(pp.Irf) == 4 && pp.Contribution == 1) || Run_Flags.Cry == 4) {
        Integrated_Agreement_Factors(k, p, 0, cycle);
        continue;
      }
      if (pp.Contribution != 1) continue;
      std::vector<int> reflections;
      for (int r = 1; r <= nref; ++r)
        if (Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, k)).phase == p) reflections.push_back(r);
      const std::vector<Reflection_Agreement> agreements = phase_agreements(reflections, k, p, thr, net);
      Phase_Sums sums;
      for (std::size_t n = 0; n < reflections.size(); ++n)
        add_reflection(agreements[n], reflections[n], k, p, sums, extraction);
      const float R_B = static_cast<float>(100.0 * sums.SdI / std::max(1.0, sums.SIo));
      const float RF = static_cast<float>(100.0 * sums.SdF / std::max(1.0, sums.SFo));
      Bragg_R_Factor(p, k) = R_B;
      list_phase(list_output, p, R_B, RF);
    }
  }
}

}  // namespace tlvr::engine
