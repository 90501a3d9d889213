// The end-of-run analysis of the reflections of one phase in one pattern:
// each reflection's observed intensity by the Rietveld partition of the
// observed profile among the calculated peaks, its standard deviation and
// structure-factor amplitudes, and the phase's Bragg R-factor, Rf factor, sum
// of observed intensities and Bragg chi-square. Every analysed reflection is
// handed in turn to the reflection files, the listing and the size and strain
// analysis.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr float ln4 = 1.3862944f;
constexpr float eight_ln2 = 5.5451775f;

bool measured(const Pattern_Flags_Type& pat) { return std::abs(pat.Job) < 2 || pat.Job == 4; }

int reflections_of_pattern(int pattern) {
  int n = 0;
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph)
    if (!Codeword_State.Phase_Inactive[static_cast<std::size_t>(ph - 1)]) n += Phase_Reflection_Count(ph, pattern);
  return std::min(n, Reflection_Arrays.IREFS.extent(0));
}

int point_index(int pattern, float x, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(pattern);
  int i = 0;
  if (at1(Measured_Patterns, pattern).Constant_Step == 1 && pat.Step != 0.0f)
    i = Truncated_Int((x - pat.Thmin) / pat.Step + 1.5f);
  else
    i = math_general::locate_r(Pattern_Points.TXV.slice(pattern), npts, x);
  return std::clamp(i, 1, std::max(npts, 1));
}

// The window, position and peak-shape state of the reflection as the profile
// calculation sets them, with the mixing values of the listing; false when
// the reflection lies beyond the range or in an excluded region.
struct Window {
  float theta = 0.0f;  // radians
  bool asymmetry = false;
};

bool set_up(Analysed_Reflection& r, Window& w) {
  const int X = r.Number, k = r.Pattern, p = r.Phase;
  const Reflection_Arrays_Type& Rf = Reflection_Arrays;
  const Pattern_Flags_Type& pat = Pattern_Slot(k);
  const Global_Parameters_Type& GP = Global_Parameters;
  const auto V = [&](int slot) { return Profile_Parameters.Profile_Value(p, slot, k); };
  const int npr = Phase_Pattern(p, k).Npr;
  Peak_Shape_State_Type& S = Peak_Shape_State;
  Shape_Tables_Type& T = Shape_Tables;

  r.Hw = Rf.REFS(X, 1, k);
  r.x0 = Rf.REFS(X, 2, k);
  r.M = Rf.REFS(X, 3, k);
  r.Window_Left = r.Window_Right = pat.Wdt * r.Hw;
  r.Hw_Right = r.Hw;
  S.Phase = p;
  S.Fwhm = r.Hw;
  S.Use_Hps = false;
  w.asymmetry = r.x0 <= pat.AsyLim;
  if (npr == 11) {
    r.Hw_Right = Rf.HALFL(X, k);
    r.Window_Right = r.Hw_Right * pat.Wdt;
    S.Fwhm_Right = r.Hw_Right;
    r.Eta_Right = V(50) * r.x0 + V(49);
    T.Shape_Eta_Right(p, k) = r.Eta_Right;
  }
  if (npr == 12 || (npr == 7 && pat.Uni == 0)) {
    S.S_L = Rf.SL_I(X, k) + V(41);
    S.D_L = Rf.DL_I(X, k) + V(42);
  }

  const float z = GP.Global_Value(1, k);
  float delta = 0.0f;
  w.theta = static_cast<float>(r.x0 / 2.0 / degrees_per_radian);
  r.d = Rf.REFS(X, 4, k);
  switch (pat.Uni) {
    case 0: {
      const float f = pat.Perp_Displacement ? std::cos(2.0f * w.theta) : std::cos(w.theta);
      delta = V(95) + (GP.Global_Value(3, k) + V(97)) * std::sin(2.0f * w.theta) + (GP.Global_Value(2, k) + V(96)) * f;
      break;
    }
    case 1: {
      w.asymmetry = false;
      const float d = r.d;
      delta = npr == 10 ? -z : at1(GP.Effective_Dtt2, k) * d * d;
      S.Tof_Ic_Scale = d;
      S.Tof_Alpha = Rf.REFS(X, 5, k);
      S.Tof_Beta = Rf.REFS(X, 6, k);
      S.Tof_Eta = Rf.GAM(X, k);
      S.Tof_Fwhm = r.Hw;
      S.Tof_Ic_Param = at1(Resolution_Table.Beta1_i, k) + V(37);
      if (npr != 7) {
        if (S.Tof_Beta != 0.0f) r.Window_Right = (ln4 / S.Tof_Beta + r.Hw) * pat.Wdt;
        if (npr != 13 && S.Tof_Alpha != 0.0f) r.Window_Left = (ln4 / S.Tof_Alpha + r.Hw) * pat.Wdt;
      }
      break;
    }
    case 2: {
      w.asymmetry = false;
      const float q4 = Rf.REFS(X, 4, k);
      r.d = q4 != 0.0f ? 1.0f / q4 : 0.0f;
      S.Tof_Ic_Scale = r.d;
      delta = at1(GP.Effective_Dtt2, k) * r.d * r.d;
      break;
    }
    default:
      w.asymmetry = false;
      break;
  }
  r.Position = r.x0 + delta + z;
  S.Tth_Peak = r.Position;
  if (r.Position > pat.Thmax) return false;

  const float margin = pat.Excluded_Margin_Factor;
  for (int e = 1; e <= std::min(pat.Nex, Max_Excluded_Regions); ++e) {
    const float lo = Background_Points.Excluded_Low(e, k), hi = Background_Points.Excluded_High(e, k);
    if (lo - r.Window_Left * margin <= r.Position && r.Position <= hi + r.Window_Right * margin) return false;
  }

  switch (npr) {
    case 5:
    case 11:
    case 12:
      T.Shape_Eta(p, k) = V(15) * r.x0 + V(17);
      break;
    case 6:
      T.Shape_Eta(p, k) = 100.0f * V(15) / r.x0 + V(17) + 10000.0f * V(16) / (r.x0 * r.x0);
      Pearson_Vii_Constants(k);
      break;
    case 7:
    case 9:
    case 10:
    case 13:
      T.Shape_Eta(p, k) = Rf.GAM(X, k);
      r.HwG = Rf.HALFG(X, k);
      r.HwL = Rf.HALFL(X, k);
      // A time-of-flight entry holds the Gaussian variance: the listing
      // gives its full width at half maximum, with data or without.
      if (pat.Uni == 1) r.HwG = std::sqrt(std::fabs(eight_ln2 * Rf.HALFG(X, k)));
      break;
    case 4:
      if (pat.Uni == 0) {
        const float tann = std::tan(w.theta);
        T.Shape_Eta(p, k) = V(17);
        S.Sat_Weight_Low = V(15);
        S.Sat_Weight_High = V(16) + V(42) * tann;
        S.Sat_Shift = static_cast<float>(V(41) * degrees_per_radian * tann);
      }
      break;
    default:
      break;
  }
  r.Eta = T.Shape_Eta(p, k);
  S.Use_Asym = w.asymmetry;
  return true;
}

// Steps over the points of the window: the profile area S, its observed share
// R and the variance sum V of the reflection. `background` holds the
// background of each point of the pattern (from point 1).
void partition(Analysed_Reflection& r, const Window& w, std::span<const float> background) {
  const int k = r.Pattern, p = r.Phase;
  const Pattern_Points_Type& pts = Pattern_Points;
  const Pattern_Flags_Type& pat = Pattern_Slot(k);
  const int npr = Phase_Pattern(p, k).Npr;
  const auto V = [&](int slot) { return Profile_Parameters.Profile_Value(p, slot, k); };
  const int npts = std::min(at1(Measured_Patterns, k).NPTS, pts.Y.extent(0));
  double S = 0.0, R = 0.0, Var = 0.0;
  if (npts >= 1) {
    const int i1 = point_index(k, r.Position - r.Window_Left, npts);
    const int i2 = point_index(k, r.Position + r.Window_Right, npts);
    const std::span<const float> x_of = pts.TXV.slice(k);
    const std::int64_t none = Dimension_Limits.MaxREFLX;
    const float threshold = 1.0e-6f * at1(Measured_Patterns, k).Ymax;
    const float wdt2 = pat.Wdt * pat.Wdt;
    const float tan1 = std::tan(w.theta), tan2 = std::tan(2.0f * w.theta);
    Peak_Shape_State_Type& state = Peak_Shape_State;
    for (int i = i1; i <= i2; ++i) {
      const std::int64_t kr = pts.KR(i, k);
      if (kr == 0 || kr == none) continue;
      const float x = x_of[static_cast<std::size_t>(i - 1)];
      const float dx = x - r.Position;
      const float h = npr == 11 && dx > 0.0f ? r.Hw_Right : r.Hw;
      const float x2 = h != 0.0f ? dx * dx / (h * h) : 0.0f;
      if (h == 0.0f || x2 > wdt2) continue;
      // The peak as the per-point sums take it, faded at the end of its window.
      const float fade = Peak_Window_Fade(x2, wdt2).value;
      if (!(fade > 0.0f)) continue;
      state.Delta = dx;
      state.Tth_Point = x;
      double omega = Peak_Shape_Value_Only(k, npr, x2, r.Position) * fade;
      if (w.asymmetry) {
        float Fa = 0.0f, Fb = 0.0f;
        Asymmetry_Terms(dx / r.Hw, Fa, Fb);
        float A = 1.0f - (V(14) * Fa + V(35) * Fb) / tan1 - (V(36) * Fa + V(37) * Fb) / tan2;
        if (!(A > 0.0f)) A = 1.0e-4f;
        omega *= A;
      }
      // The last point has no next one: it takes the step from the point before.
      const float step = i < npts ? x_of[static_cast<std::size_t>(i)] - x
                                  : (i > 1 ? x - x_of[static_cast<std::size_t>(i - 2)] : 0.0f);
      const double a = step * omega;
      const float b = background[static_cast<std::size_t>(i - 1)];
      const double D = static_cast<double>(pts.YC(i, k)) - b;
      double wgt = 0.0, ratio = 1.0;
      if (std::fabs(D) >= threshold && D != 0.0) {
        wgt = a / D;
        ratio = (pts.Y(i, k) - b) / D;
      }
      S += a;
      R += a * ratio;
      Var += wgt * wgt * pts.VAR(i, k);
    }
  }
  r.S = static_cast<float>(std::max(S, 1.0e-8));
  r.V = static_cast<float>(std::fabs(Var));
  r.R = static_cast<float>(R);
  if (R > 1.0e-8) {
    r.q = std::sqrt(r.S / r.R);
    r.Sigma_F_Rel = 0.5f * std::sqrt(r.V) / (r.R * r.q);
  } else {
    r.R = 1.0e-8f;
    r.q = 1.0f;
    r.Sigma_F_Rel = 0.0f;
  }
}

// A reflection of the phase with its window and, in a measured pattern, its
// partition; `kept` false for one beyond the range or in an excluded region.
struct Prepared_Reflection {
  Analysed_Reflection r;
  Window w;
  bool kept = false;
};

// set_up and partition of every reflection, over the run's threads.
void prepare_reflections(std::vector<Prepared_Reflection>& prepared, bool with_partition, int pattern) {
  const int npts = std::min(at1(Measured_Patterns, pattern).NPTS, Pattern_Points.Y.extent(0));
  std::vector<float> background(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
  if (with_partition)
    for (int i = 1; i <= npts; ++i) background[static_cast<std::size_t>(i - 1)] = Background_At_Point(i, pattern);
  Run_Reflection_Blocks(static_cast<int>(prepared.size()), [&](int n) {
    Prepared_Reflection& e = prepared[static_cast<std::size_t>(n)];
    e.kept = set_up(e.r, e.w);
    if (e.kept && with_partition) partition(e.r, e.w, background);
  });
}

float magnetic_ff(int X, int k) {
  const Engine_Array<float, 2>& m = Reflection_Arrays.Magnetic_FF;
  return m.allocated() && m.contains({X, k}) ? m(X, k) : 0.0f;
}

bool layout_t3(const Analysed_Reflection& r) {
  const int npr = Phase_Pattern(r.Phase, r.Pattern).Npr;
  return (npr == 7 || npr == 9 || npr == 10 || npr == 13) && at1(Phase_Flags, r.Phase).Nvk == 0 &&
         std::abs(at1(Phase_Flags, r.Phase).Jbt) != 10;
}

// The entry `entry` of the extracted intensities of a profile-matching phase.
void store_extracted(const Analysed_Reflection& r, int entry) {
  Reflection_Arrays_Type& Rf = Reflection_Arrays;
  const int X = r.Number, k = r.Pattern;
  const Phase_Flags_Type& f = at1(Phase_Flags, r.Phase);
  const float scale = Profile_Parameters.Profile_Value(r.Phase, 1, k);
  const float denominator = r.M * scale * Rf.CORR(X, k);
  const float G = std::max(2.0e-4f, denominator != 0.0f ? r.Sigma / denominator : 0.0f);
  const float ff_q = std::max(1.0e-4f, Rf.FF(X, k) / r.q);
  Rf.FHASEN(entry, k) = static_cast<float>(X);
  if (Phase_Pattern(r.Phase, k).Jtyp == -1) {
    Rf.FOBS(entry, k) = ff_q;
    Rf.SIGM(entry, k) = G;
  } else if (f.Jvi == -11) {
    Rf.FOBS(entry, k) = std::sqrt(ff_q);
    Rf.SIGM(entry, k) = G * 0.5f / Rf.FOBS(entry, k);
  } else if (std::abs(f.Jvi) == 12) {
    Rf.FOBS(entry, k) = ff_q * static_cast<float>(Rf.MLT(X, k));
    Rf.SIGM(entry, k) = G * static_cast<float>(Rf.MLT(X, k));
  } else {
    Rf.FOBS(entry, k) = std::max(1.0e-4f, r.Icalc_Full / r.q);
    Rf.SIGM(entry, k) = std::max(2.0e-4f, r.Sigma);
  }
}

}  // namespace

Phase_Analysis_Result Analyse_Phase_Reflections(int phase, int pattern) {
  Reflection_Arrays_Type& Rf = Reflection_Arrays;
  const Pattern_Flags_Type& pat = Pattern_Slot(pattern);
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const float scale = Profile_Parameters.Profile_Value(phase, 1, pattern);
  const bool type10 = std::abs(f.Jbt) == 10;
  const bool profile_matching = std::abs(f.Jbt) == 2;
  const bool extract = profile_matching && (std::abs(f.Jvi) == 11 || std::abs(f.Jvi) == 12);
  const bool keep_bsfa = f.Isy != 0 && pp.Irf < 1 && pp.Irf != -4;
  const int npr = pp.Npr;
  const bool size_strain = (npr == 7 || npr == 9 || npr == 10 || npr == 13) && pat.Res != 0;

  Phase_Analysis_Result result;
  double SIo = 0.0, SdI = 0.0, SFo = 0.0, SdF = 0.0, chi2 = 0.0;
  int listed = 0;
  const int N = reflections_of_pattern(pattern);
  // Each reflection's window and partition over the run's threads, then,
  // in reflection order, everything it adds up and writes.
  std::vector<Prepared_Reflection> prepared;
  for (int X = 1; X <= N; ++X) {
    const Reflection_Code code = Unpack_Reflection_Code(Rf.IREFS(X, pattern));
    if (code.phase != phase) continue;
    Analysed_Reflection& r = prepared.emplace_back().r;
    r.Number = X;
    r.Phase = phase;
    r.Pattern = pattern;
    r.Code = code.wavelength;
    r.hkl = code.hkl;
    r.Ivk = Rf.IHKL(X, pattern);
    r.Mult = Rf.MLT(X, pattern);
    for (int n = 0; n < 3; ++n) r.Real_Hkl[static_cast<std::size_t>(n)] = static_cast<float>(r.hkl[static_cast<std::size_t>(n)]);
    if (f.Nvk != 0 && r.Ivk >= 1 && r.Ivk <= static_cast<int>(block.K_Vector.size()))
      for (std::size_t n = 0; n < 3; ++n) r.Real_Hkl[n] += block.K_Vector[static_cast<std::size_t>(r.Ivk - 1)][n];
  }
  prepare_reflections(prepared, measured(pat), pattern);
  // The heading counts the rows the reflection file lists: the reflections
  // of the data range (a reflection beyond it is not analysed) it takes.
  int file_rows = 0;
  for (const Prepared_Reflection& entry : prepared)
    if (entry.kept && Reflection_File_Lists(entry.r)) ++file_rows;
  Write_Reflection_File_Headings(phase, pattern, file_rows);
  const float wI = 0.5f + static_cast<float>(f.Jbt) / 4.0f, wF = 0.5f - static_cast<float>(f.Jbt) / 4.0f;
  for (Prepared_Reflection& entry : prepared) {
    Analysed_Reflection& r = entry.r;
    const int X = r.Number;
    const float ff = Rf.FF(X, pattern), corr = Rf.CORR(X, pattern);
    if (!entry.kept) {
      // A reflection of a profile-matching phase beyond the range or in an
      // excluded region is not analysed, but its peak is part of the model
      // the run ends with: the phase's reflection file saves its intensity
      // too, so that the next run reads back the whole model.
      if (profile_matching && r.Code == 1) {
        const float full = std::fabs(scale * r.M * ff * corr);
        r.Phase_File_Value = std::max(1.0e-6f, full) * wI + std::sqrt(std::fabs(ff)) * wF;
        r.Phase_File_Deviation = wI * 0.5f * std::sqrt(full) + wF * 0.5f * std::sqrt(std::fabs(ff));
        Write_Phase_Reflection_Rows(r);
      }
      continue;
    }
    const float m_scale = r.M * scale;
    if (measured(pat)) {
      r.Icalc_Full = std::fabs(scale * r.M * ff * corr);
      r.Icalc = r.S * r.Icalc_Full;
      r.Iobs = r.R * r.Icalc_Full;
      if (type10) r.Imag = magnetic_ff(X, pattern) * scale * r.S * r.M * corr;
      // A reflection without intensity factor or scale has no amplitude.
      if (m_scale != 0.0f) {
        r.Fcalc = std::sqrt(std::fabs(r.Icalc / m_scale));
        r.Fobs = std::sqrt(std::fabs(r.Iobs / m_scale));
        // sigma(Fobs) from sigma(Fobs^2): Fobs^2 is the observed share R of
        // the reflection's F^2 (with its correction), R of variance V, so
        // sigma(F^2) = sqrt(V) Icalc_Full / (M Scale); sigma(F) is then
        // sqrt(F^2 + sigma(F^2)) - F, written so that no digit is lost
        // (sigma(F^2) / 2F for a strong reflection, sqrt(sigma(F^2)) at 0).
        const double sigma_f2 = std::sqrt(static_cast<double>(r.V)) * r.Icalc_Full / std::fabs(m_scale);
        const double fobs = r.Fobs;
        r.Sigma_F = sigma_f2 > 0.0 ? static_cast<float>(sigma_f2 / (std::sqrt(fobs * fobs + sigma_f2) + fobs)) : 0.0f;
      }
      const double dI = static_cast<double>(r.Iobs) - r.Icalc;
      r.Sigma = static_cast<float>(std::sqrt(static_cast<double>(r.R) * r.R * dI * dI +
                                             static_cast<double>(r.V) * r.Icalc * r.Icalc));
      SIo += r.Iobs;
      if (r.Sigma > 1.0e-6f) chi2 += (dI / r.Sigma) * (dI / r.Sigma);
      SFo += r.Fobs;
      SdI += std::fabs(dI);
      SdF += std::fabs(static_cast<double>(r.Fobs) - r.Fcalc);
    } else {
      r.S = r.R = 1.0f;
      r.q = 1.0f;
      r.Icalc_Full = scale * r.M * ff * corr;
      r.Icalc = r.Iobs = r.Icalc_Full;
      r.Sigma = 0.5f * std::sqrt(std::fabs(r.Icalc_Full));
      r.Fobs = ff;
      r.Fcalc = m_scale != 0.0f ? std::sqrt(std::fabs(r.Icalc / m_scale)) : 0.0f;
      r.Sigma_F = 0.5f * std::sqrt(std::fabs(ff));
      if (type10) r.Imag = magnetic_ff(X, pattern) * scale * r.M * corr;
      SIo = 1.0;
      SFo = 1.0;
      SdI = 0.0;
      SdF = 0.0;
    }
    // The observed F^2 on the calculated scale: the calculated F^2 times the
    // reflection's share of the observed intensity, Iobs / Icalc of the
    // listing (R / S = 1 / q^2), 0 where the partition gives it none, for
    // every analysed reflection, listed or not (the powder CIF gives it for
    // each). Its deviation is the listing's sigma on the same scale. A
    // profile-matching phase keeps its extracted values in FOBS.
    const bool shared = !measured(pat) || r.R > 1.0e-8f;
    r.F2_Meas = shared ? ff / (r.q * r.q) : 0.0f;
    const float window_scale = r.S * std::fabs(m_scale * corr);
    r.Sigma_F2_Meas = window_scale > 0.0f ? r.Sigma / window_scale : 0.0f;
    if (!profile_matching) Rf.FOBS(X, pattern) = r.F2_Meas;
    // The reflection file of a profile-matching phase saves the intensities
    // of the model the run ends with, which the next run reads back.
    r.Phase_File_Value = std::max(1.0e-6f, r.Icalc_Full) * wI + std::sqrt(std::fabs(ff)) * wF;
    r.Phase_File_Deviation = wI * r.Sigma + wF * r.Sigma_F;
    r.Listed = pat.Ioc != 0 && (r.Code != 2 || pat.Ioc >= 2);
    if (r.Listed) r.Listed_Number = ++listed;

    Write_Reflection_File_Rows(r);
    if (keep_bsfa) {
      const float denominator = r.M * scale * corr;
      Rf.BSFA(X, pattern) = denominator != 0.0f ? r.Iobs / denominator : 0.0f;
    }
    if (profile_matching && r.Code == 1) {
      if (extract) store_extracted(r, ++result.Stored_Count);
      Write_Phase_Reflection_Rows(r);
    }
    if (r.Listed) {
      Write_Reflection_Listing_Row(r);
      if (pat.Uni == 1 && layout_t3(r)) Write_Tof_Irf_Row(r);
      if (size_strain) {
        Apparent_Size_Strain(r, result);
      }
    }
    if (Analysed_Reflection_Observer) Analysed_Reflection_Observer(r);
  }
  Write_Reflection_File_Endings(phase, pattern);

  if (std::fabs(SIo) < 1.0e-6) {
    Stop_Warning_Box(no_observed_intensity_text, 0);
    SIo = 1.0;
  }
  const float R_Bragg = static_cast<float>(100.0 * SdI / std::max(1.0, SIo));
  const float Rf_factor = static_cast<float>(100.0 * SdF / std::max(1.0, SFo));
  Final_Output_Results_Type& out = Final_Output_Results;
  at1(at1(out.R_Bragg_Table, pattern), phase) = R_Bragg;
  at1(at1(out.Rf_Table, pattern), phase) = Rf_factor;
  at1(at1(out.Sum_Iobs_Table, pattern), phase) = static_cast<float>(SIo);
  at1(at1(out.Bragg_Chi2_Table, pattern), phase) = static_cast<float>(chi2);
  Bragg_R_Factor(phase, pattern) = R_Bragg;
  Phase_Pattern(phase, pattern).R_Bragg = R_Bragg;
  return result;
}

}  // namespace tlvr::engine
