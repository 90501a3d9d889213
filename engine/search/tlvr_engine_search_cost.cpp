// The cost of a configuration of the annealing: the intensity factor of every
// reflection of the phase's block from the atom-reflection table by the
// phase type, the scale normalisation, and the R-factor or reduced chi2
// against the integrated observations or the .spr profile points, with the
// copy of both for the live plot.
#include <algorithm>  // clamp
#include <array>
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
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

using namespace search_detail;

namespace {

namespace fio = fortran_io;

constexpr int chiral_fraction_slot = 39;

struct Call {
  int n, top, j, phase, nsym, nat, offset, cen;
  const std::array<float, 3>& q;
  float s2;
};

enum class Family { helix, basis, symmetry };

float magnetic(const Call& c, Family family, const Magnetic_Sf_Options& o = {}) {
  float value = 0.0f;
  switch (family) {
    case Family::helix:
      Magnetic_Sf_Helix(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value, o);
      break;
    case Family::basis:
      Magnetic_Sf_Basis_Search(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value, o);
      break;
    case Family::symmetry:
      Magnetic_Sf_Symmetry_Search(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value, o);
      break;
  }
  return value;
}

// The domains of the set, each its population times its intensity, and the
// second chiralities when asked and the set has them.
float domain_sum(const Call& c, Family family, const Magnetic_Domain_Set_Type& set, bool chirality) {
  const int nd = Domain_Count_Of(set);
  float sum = 0.0f;
  for (std::size_t d = 0; d < static_cast<std::size_t>(nd); ++d) {
    Magnetic_Sf_Options o;
    o.matrix = set.Domain_Rotation[d];
    if (set.Translated) o.shift = set.Domain_Translation[d];
    o.mode = set.Twin ? 'T' : 'N';
    sum += set.Population[d][0] * magnetic(c, family, o);
    if (chirality && set.Chirality) {
      o.conjugate = true;
      sum += set.Population[d][1] * magnetic(c, family, o);
    }
  }
  return sum;
}

// The magnetic intensity of the phase's family (types 1, -1 and the
// satellites of 10, -10): domains, or the two chiralities mixed by the
// chiral fraction.
float magnetic_family(const Call& c, const Phase_Flags_Type& f) {
  const Family family = f.Hel == 2 ? Family::helix : f.Isy == -2 ? Family::basis : Family::symmetry;
  if (const Magnetic_Domain_Set_Type* set = Domain_Set_Of(c.phase)) return domain_sum(c, family, *set, true);
  if (f.Chirality_Domains) {
    const float chi = Profile_Parameters.Profile_Value(c.phase, chiral_fraction_slot, c.n);
    return (1.0f - chi) * magnetic(c, family) + chi * magnetic(c, family, {.conjugate = true});
  }
  return magnetic(c, family);
}

void store_magnetic_part(int j, int n, float value) {
  Engine_Array<float, 2>& stored = Reflection_Arrays.Magnetic_FF;
  if (stored.contains({j, n})) stored(j, n) = value;
}

// The intensity factor of reflection j by the phase type; nothing for the
// types the searches do not serve.
std::optional<float> intensity_factor(const Call& c, const std::array<int, 3>& hkl) {
  const Phase_Flags_Type& f = at1(Phase_Flags, c.phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, c.phase);
  float value = 0.0f;
  switch (f.Jbt) {
    case 0:
      Annealing_Partial_Sf(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      return value;
    case 4:
      Partial_Sf_Rigid_Body(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      return value;
    case 1:
    case -1:
      value = magnetic_family(c, f);
      store_magnetic_part(c.j, c.n, value);
      return value;
    case 5:
    case -5:
      Magnetic_Sf_Conical(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, hkl, c.q, c.s2, value);
      store_magnetic_part(c.j, c.n, value);
      return value;
    case 6:
    case -6:
      Precompute_Moments(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      return value;
    case 10:
    case -10: {
      if (Phase_Pattern(c.phase, c.n).Itypdata == 2) {
        Multipole_Structure_Factor(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
        return value;
      }
      if (Reflection_Arrays.IHKL(c.j, c.n) != 0) {
        value = magnetic_family(c, f);
        store_magnetic_part(c.j, c.n, value);
        return value;
      }
      Annealing_Partial_Sf(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      if ((sym.MagMat > 0 && f.Nvk == 0) || sym.Mag_Below == 1) {
        const Family family = f.Isy == -2 ? Family::basis : Family::symmetry;
        const Magnetic_Domain_Set_Type* set = Domain_Set_Of(c.phase);
        const float m = set ? domain_sum(c, family, *set, false) : magnetic(c, family);
        store_magnetic_part(c.j, c.n, m);
        value += m;
      }
      return value;
    }
    default: return std::nullopt;
  }
}

float scale_of(int phase, int n, int code) {
  return Profile_Parameters.Profile_Value(phase, Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(code), 0, 24))], n);
}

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
      if (R.ICOD(h, n) != 0) c += scale_of(phase, n, R.ICOD(h, n)) * R.CORR(h, n) * R.FF(h, n);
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
    g += scale_of(phase, n, R.ICOD(h, n)) * R.CORR(h, n) * R.FF(h, n);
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
    const Call c{pattern, top, h, phase, sym.Nsym, f.Nat, offset, sym.Cen, r.q, s * s};
    const std::optional<float> value = intensity_factor(c, r.hkl);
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
