// The cost of a configuration of the annealing: the intensity factor of every
// reflection of the phase's block from the atom-reflection table by the
// phase type, the scale normalisation, and the R-factor or reduced chi2
// against the integrated observations or the .spr profile points, with the
// copy of both for the live plot.
#include <algorithm>  // clamp
#include <cmath>      // abs, exp, fabs
#include <optional>
#include <string_view>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_search_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

using namespace search_detail;

namespace {

namespace fio = fortran_io;

// The chi2 denominator, 1 with one warning when it is not positive.
float degrees_of_freedom(int free, int phase, int n) {
  if (free > 0) return static_cast<float>(free);
  if (Integrated_Chi2_Warnings.insert({phase, n}).second)
    Write_Screen_Line(" => W A R N I N G: no more observations than refined parameters for phase" +
                      fio::fmt("(I3)", phase) + " in pattern" + fio::fmt("(I3)", n) + ": Chi2 divided by 1");
  return 1.0f;
}

// The contribution of every reflection of a profile point to its value,
// without the scale: sum of coefficient x FF over its reflections.
float point_sum(const Spr_Point_Type& p, int n) {
  const Engine_Array<float, 2>& FF = Reflection_Arrays.FF;
  const int max_reflx = Dimension_Limits.MaxREFLX;
  float sum = 0.0f;
  for (std::size_t c = 0; c < p.Contrib.size(); ++c) {
    const int j = max_reflx - (p.NRef1 + static_cast<int>(c)) + 1;
    if (FF.contains({j, n})) sum += p.Contrib[c] * FF(j, n);
  }
  return sum;
}

void profile_point_cost(int n, int phase, float& cost, bool plot) {
  Spr_File_Data_Type& spr = Spr_File_Data;
  Profile_Parameters_Type& P = Profile_Parameters;
  const int np = std::min<int>(spr.Spr_Npoi, static_cast<int>(spr.Spr_Points.size()));
  if (Search_Control.Nscalef != 0) {
    const float s1 = P.Profile_Value(phase, 1, n);
    float c = 0.0f;
    for (int p = 1; p <= np; ++p) c += s1 * point_sum(at1(spr.Spr_Points, p), n);
    if (c != 0.0f) P.Profile_Value(phase, 1, n) = s1 * (spr.Spr_Sum_Yobs / c);
  }
  const float s1 = P.Profile_Value(phase, 1, n);
  const Weight_Scheme_Type& w = Reflection_Arrays.WGHT(n);
  const int iwg = Pattern_Slot(n).Iwg;
  double residual = 0.0;
  for (int p = 1; p <= np; ++p) {
    Spr_Point_Type& point = at1(spr.Spr_Points, p);
    point.ycal = s1 * point_sum(point, n);
    const float d = point.yobs - point.ycal;
    if (!Search_Control.Accept_Negative) {
      residual += std::fabs(d);
      continue;
    }
    float var = point.sigma2;
    if (iwg == 1) {
      var = spr.Spr_Mean_Sigma2;
    } else if (iwg == 2) {
      const float m = (point.yobs + 2.0f * point.ycal) / 3.0f;
      var = 0.04f * m * m + point.sigma2;
    } else if (iwg == 3) {
      const float pp = w.f * point.yobs + (1.0f - w.f) * point.ycal;
      var = (w.a * pp) * (w.a * pp) + point.sigma2 + w.d + w.b * pp;
    }
    if (var != 0.0f) residual += static_cast<double>(d) * d / var;
  }
  if (Search_Control.Accept_Negative)
    cost = static_cast<float>(residual) / degrees_of_freedom(np - Run_Flags.Nre, phase, n);
  else
    cost = spr.Spr_Sum_Yobs != 0.0f ? 100.0f * static_cast<float>(residual) / spr.Spr_Sum_Yobs : 0.0f;
  if (!plot) return;
  Pattern_Points_Type& Q = Pattern_Points;
  at1(Measured_Patterns, n).NPTS = np;
  for (int p = 1; p <= np && Q.Y.contains({p, n}); ++p) {
    const Spr_Point_Type& point = at1(spr.Spr_Points, p);
    Q.Y(p, n) = point.yobs;
    Q.YC(p, n) = point.ycal;
    Q.TXV(p, n) = point.x;
  }
}

void integrated_cost(int n, int phase, int top, int low, float obs_sum, float& cost, bool plot) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Profile_Parameters_Type& P = Profile_Parameters;
  if (Search_Control.Nscalef != 0) {
    float c = 0.0f;
    for (int h = top; h >= low; --h)
      if (R.ICOD(h, n) != 0) c += detail::Code_Scale(phase, n, R.ICOD(h, n)) * R.CORR(h, n) * R.FF(h, n);
    if (c != 0.0f) {
      const float g = obs_sum / c;
      for (std::size_t k = 1; k < Scale_Slot_Table.size(); ++k) P.Profile_Value(phase, Scale_Slot_Table[k], n) *= g;
    }
  }
  const Weight_Scheme_Type& w = R.WGHT(n);
  const int iwg = Pattern_Slot(n).Iwg;
  const Integrated_Stats_Type& stats = Phase_Integrated_Stats(phase, n);
  const bool chi2 = Search_Control.Accept_Negative;
  Pattern_Points_Type& Q = Pattern_Points;
  double residual = 0.0;
  float g = 0.0f;
  int groups = 0;
  for (int h = top; h >= low; --h) {
    if (R.ICOD(h, n) == 0) continue;
    g += detail::Code_Scale(phase, n, R.ICOD(h, n)) * R.CORR(h, n) * R.FF(h, n);
    const float fo = R.FOBS(h, n);
    if (fo < 0.0f) continue;
    const float d = fo - g;
    if (!chi2) {
      residual += std::fabs(d);
    } else {
      const float sigma = R.SIGM(h, n);
      float var = sigma * sigma, q = 1.0f;
      if (iwg == 1) {
        var = stats.MeanVariance;
      } else if (iwg == 2) {
        const float m = (fo + 2.0f * g) / 3.0f;
        var = sigma * sigma + 0.04f * m * m;
      } else if (iwg == 3) {
        const float s = R.REFS(h, 4, n);
        const float pp = w.f * fo + (1.0f - w.f) * g;
        var = w.e * s + w.d + (w.a * pp) * (w.a * pp) + w.b * pp + sigma * sigma;
        if (w.c < -0.0001f)
          q = 1.0f - std::exp(w.c * s * s);
        else if (w.c > 0.0001f)
          q = std::exp(w.c * s * s);
      }
      if (var != 0.0f) residual += static_cast<double>(q) * d * d / var;
    }
    ++groups;
    if (plot && Q.Y.contains({groups, n})) {
      Q.Y(groups, n) = fo;
      Q.YC(groups, n) = g;
      Q.TXV(groups, n) = R.REFS(h, 4, n);
    }
    g = 0.0f;
  }
  if (plot) at1(Measured_Patterns, n).NPTS = groups;
  if (chi2) {
    const int free = stats.Nobserv - detail::Integrated_Phase_Parameter_Count(phase, n);
    cost = static_cast<float>(residual) / degrees_of_freedom(free, phase, n);
  } else {
    cost = obs_sum != 0.0f ? 100.0f * static_cast<float>(residual) / obs_sum : 0.0f;
  }
}

}  // namespace

void Annealing_Cost(int pattern, int phase, int offset, int top, int low, float obs_sum, float& cost,
                    std::optional<std::string_view> option) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  detail::Table_Sf_Pass pass;
  // Each evaluation takes the current configuration: the displaced positions
  // of a mode phase and the moments of a magnetic one are formed again.
  at1(Symmetry_Mode_Positions.Built, phase) = 0;
  Clear_Magnetic_Moments(phase);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const bool ratios = std::abs(f.Jbt) == 10 && pp.Itypdata == 2;
  const float lambda = Integrated_Wavelength(pattern, phase);
  for (int h = top; h >= low; --h) {
    const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(h, pattern, phase);
    const float s = R.REFS(h, 4, pattern);
    const detail::Table_Sf_Call c{pattern, top, h, phase, sym.Nsym, f.Nat, offset, sym.Cen, r.hkl, r.q, s * s};
    const std::optional<float> value = detail::Table_Sf_Dispatch(c, pass);
    if (!value) continue;
    R.FF(h, pattern) = *value;
    // The extinction factor depends on the reflection's |F|^2: formed once
    // with the table it would belong to the structure the model held then,
    // and the cost of the very structure that made the data would not be 0.
    // It follows the configuration, as in the calculators of the cycle.
    if (!ratios && R.ICOD(h, pattern) != 0)
      Extinction_Correction(pattern, h, phase, r.q, detail::Integrated_S2(pattern, phase, r.q),
                            pp.Jtyp == -1 ? R.REFS(h, 5, pattern) : lambda);
  }
  const int ipr = Pattern_Slot(pattern).Ipr;
  if (ipr == -1 || ipr == -2)
    profile_point_cost(pattern, phase, cost, option.has_value());
  else
    integrated_cost(pattern, phase, top, low, obs_sum, cost, option.has_value());
}

}  // namespace tlvr::engine
