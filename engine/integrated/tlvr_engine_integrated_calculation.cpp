// The calculated integrated intensities (or flipping ratios) of a pattern in
// a refinement cycle: per reflection the structure factor of its phase
// type, the extinction correction, the scale of its code (or the domain
// population), the lambda/2 contribution, the groups of overlapped
// reflections, and the weighted observation added to the normal equations.
#include <algorithm>  // clamp, fill, max
#include <array>
#include <cmath>  // abs, exp
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Unpack_Reflection_Code
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace detail {

// Picks which count sizes a phase's block: a run with Cry 4 takes the generated count, all other
// runs the observed one. Integrated_Block_Of adds these counts up to place the blocks, so a
// negative count is raised to 0 before it can shift one.
int Integrated_Reflection_Count(int n, int ph) {
  // A calculation run generates its reflections at the top of the arrays.
  const int count = Run_Flags.Cry == 4 ? Phase_Reflection_Count(ph, n) : Phase_Pattern(ph, n).NRefl_Obs;
  return std::max(count, 0);
}

// Stacks the phase blocks downward from the highest slot, phase 1 on top. With MaxREFLX 100 and
// counts 10 and 20, phase 1 gets slots 91 to 100 and phase 2 slots 71 to 90. The lambda/2 base is
// then 70, below all blocks whichever phase is asked for.
Integrated_Block Integrated_Block_Of(int n, int ph) {
  const int max_reflx = Dimension_Limits.MaxREFLX;
  int through = 0, all = 0;
  for (int k = 1; k <= Run_Flags.Nph; ++k) {
    const int count = Integrated_Reflection_Count(n, k);
    if (k <= ph) through += count;
    all += count;
  }
  Integrated_Block b;
  b.first = std::max(0, max_reflx - through) + 1;
  b.last = std::min(b.first - 1 + Integrated_Reflection_Count(n, ph), max_reflx);
  b.lambda_half_base = max_reflx - all;
  return b;
}

// The index t counts the propagation vectors of the phase from 1. With t outside the list, q stays
// equal to the integer indices; otherwise q is hkl plus that vector, and q is what the metric must
// be applied to.
Integrated_Reflection Integrated_Reflection_Of(int j, int n, int ph) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  Integrated_Reflection r;
  r.hkl = Unpack_Reflection_Code(R.IREFS(j, n)).hkl;
  r.t = R.IHKL(j, n);
  for (std::size_t i = 0; i < 3; ++i) r.q[i] = static_cast<float>(r.hkl[i]);
  const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, ph).K_Vector;
  if (r.t >= 1 && r.t <= static_cast<int>(k.size()))
    for (std::size_t i = 0; i < 3; ++i) r.q[i] += k[static_cast<std::size_t>(r.t - 1)][i];
  return r;
}

// The cross terms carry no factor 2, so slots 9 to 11 must already hold the doubled off-diagonal
// terms. With slot 6 at 0.04 and q = (2, 0, 0) the result is 0.25 x 0.04 x 4 = 0.04.
float Integrated_S2(int n, int ph, const std::array<float, 3>& q) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  const auto p = [&](int slot) { return P.Profile_Value(ph, slot, n); };
  return 0.25f * (p(6) * q[0] * q[0] + p(7) * q[1] * q[1] + p(8) * q[2] * q[2] + p(9) * q[1] * q[2] +
                  p(10) * q[0] * q[2] + p(11) * q[0] * q[1]);
}

// The atoms of the phases follow one another in the global list, so atom i of phase ph is offset +
// i. With 5 and 3 atoms in the first two phases, the third has offset 8.
int Integrated_Atom_Offset(int ph) {
  int offset = 0;
  for (int k = 1; k < ph; ++k) offset += at1(Phase_Flags, k).Nat;
  return offset;
}

// A refined lambda/2 fraction keeps the contribution active even when its value is zero, because
// its derivative is still needed to move it. A fixed fraction counts only above 0.0001, so a
// negative fixed one is off.
bool Lambda_Half_Active(int n, int ph) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  return P.Profile_Number(ph, Lambda_Half_Slot, n) != 0 || P.Profile_Value(ph, Lambda_Half_Slot, n) > 0.0001f;
}

}  // namespace detail

// Fills the upper triangle only; the elements below the diagonal stay zero, so a reader must index
// with row <= column. The slots have to match those of Integrated_S2, where 9 is the 23 term, 10
// the 13 term and 11 the 12 term.
Metric_Coefficients Integrated_Metric(int n, int ph) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  const auto p = [&](int slot) { return P.Profile_Value(ph, slot, n); };
  Metric_Coefficients m{};
  m[0][0] = p(6);
  m[1][1] = p(7);
  m[2][2] = p(8);
  m[1][2] = p(9);
  m[0][2] = p(10);
  m[0][1] = p(11);
  return m;
}

// The first positive value wins: the phase's own wavelength, then that of the single-crystal
// control. The first wavelength of the pattern is returned unchecked when neither is set.
float Integrated_Wavelength(int n, int ph) {
  const float w = Phase_Pattern(ph, n).Integrated_Lambda;
  if (w > 0.0f) return w;
  return Single_Crystal_Control.Lambda > 0.0f ? Single_Crystal_Control.Lambda : Pattern_Slot(n).Lambda[0];
}

namespace {

using detail::Integrated_Block;
using detail::Integrated_Reflection;

// The sign of a code is ignored and codes beyond 24 share the slot of 24, which keeps the table
// index in range.
int scale_slot(int code) { return Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(code), 0, 24))]; }

// The scale of a reflection: the factor of its code, or with domains the
// first scale times the population of its domain.
struct Scale_Model {
  // When false, the remaining members except nd keep their defaults and each scale is read
  // directly from the profile parameters by code.
  bool domains = false;
  float s0 = 0.0f;
  int k0 = 0;
  int nd = 0;
  // Population and parameter number are both indexed by the domain number from 1. Element 0 stays
  // zero, so in domain mode a reflection of code 0 gets scale 0.
  std::array<float, 25> population{};
  std::array<int, 25> number{};

  Scale_Model(int n, int ph, bool with_domains) {
    const Profile_Parameters_Type& P = Profile_Parameters;
    nd = std::clamp(at1(Phase_Flags, ph).N_Domains, 0, 24);
    // A phase without domains in a run with domains keeps the scales of its
    // codes.
    domains = with_domains && nd > 0;
    if (!domains) return;
    s0 = P.Profile_Value(ph, 1, n);
    k0 = P.Profile_Number(ph, 1, n);
    float sum = 0.0f;
    // Domain m is stored in the slot of code m + 1, which is why the loop ends at 23: the highest
    // code is 24.
    for (int m = 1; m <= 23; ++m) {
      population[static_cast<std::size_t>(m)] = P.Profile_Value(ph, scale_slot(m + 1), n);
      number[static_cast<std::size_t>(m)] = P.Profile_Number(ph, scale_slot(m + 1), n);
      if (m < nd) sum += population[static_cast<std::size_t>(m)];
    }
    // The last domain takes what the others leave, replacing anything loaded for it above. With
    // three domains and 0.5 and 0.3 given, it gets 0.2. It has no parameter of its own, hence the
    // number 0.
    population[static_cast<std::size_t>(nd)] = 1.0f - sum;
    number[static_cast<std::size_t>(nd)] = 0;
  }

  // In domain mode the code is read as a domain number rather than as the choice of a scale
  // factor.
  float scale(int n, int ph, int code) const {
    if (!domains) return Profile_Parameters.Profile_Value(ph, scale_slot(code), n);
    return s0 * population[static_cast<std::size_t>(std::clamp(std::abs(code), 0, 24))];
  }

  // The derivatives of the scale by its refined parameters, times ff (the
  // scale's intensity), written into DERIV.
  void set_derivatives(int n, int ph, int code, float ff, int np) const {
    Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
    // Parameters that are not refined have number 0 and fall outside 1..np, so both helpers skip
    // them without a separate test.
    const auto set = [&](int k, float value) {
      if (k >= 1 && k <= np) D(k) = value;
    };
    const auto add = [&](int k, float value) {
      if (k >= 1 && k <= np) D(k) += value;
    };
    const int d = std::clamp(std::abs(code), 0, 24);
    if (!domains) {
      if (d >= 1) set(Profile_Parameters.Profile_Number(ph, scale_slot(d), n), ff);
      return;
    }
    set(k0, population[static_cast<std::size_t>(d)] * ff);
    // The last population is 1 minus the others, so raising any other one lowers it by the same
    // amount. With s0 = 2 and ff = 10, each of the other populations gets a derivative of -20.
    // Adding rather than setting keeps the contributions of populations that share one parameter.
    if (d == nd) {
      for (int m = 1; m < nd; ++m) add(number[static_cast<std::size_t>(m)], -s0 * ff);
    } else {
      add(number[static_cast<std::size_t>(d)], s0 * ff);
    }
  }
};

}  // namespace

float detail::Integrated_Reflection_Scale(int n, int ph, int code) { return Scale_Model(n, ph, true).scale(n, ph, code); }

namespace {

void clear_derivatives(int np) {
  Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
  for (int i = 1; i <= np; ++i) D(i) = 0.0f;
}

// After the extinction correction: the structure derivatives dFF/dp of
// DERIV become those of FF CORR relative to CORR (times 1 + FF dCORR/dFF /
// CORR), and every derivative is multiplied by the scale.
void scale_derivatives(float corr, float ff_dcorr_dff, float scale, const std::vector<char>& extinction, int np) {
  // The calling code multiplies by CORR afterwards in accumulate, so the share is taken relative
  // to CORR. With CORR 0.8 and a slope term of -0.2 the share is 0.75, and 0.75 x 0.8 gives the
  // wanted 0.6. At CORR 0 the share does not matter, as the later product is zero.
  Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
  const float share = corr != 0.0f ? (corr + ff_dcorr_dff) / corr : 1.0f;
  for (int i = 1; i <= np; ++i) D(i) *= (extinction[static_cast<std::size_t>(i)] ? 1.0f : share) * scale;
}

// L += c DERIV.
void accumulate(std::vector<float>& L, float c, int np) {
  // DERIV counts parameters from 1 and L from 0, hence the shift. Adding instead of assigning is
  // what lets L collect a whole group of reflections and their lambda/2 partners.
  const Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
  for (int i = 1; i <= np; ++i) L[static_cast<std::size_t>(i - 1)] += c * D(i);
}

}  // namespace

void detail::Add_Integrated_Observation_To_Normal_Equations(int n, int ph, int j, float fo, float sigma, float ic,
                                                            const std::vector<float>& L, int np,
                                                            bool relative_contribution, std::vector<int>& used) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  const float d = fo - ic;
  float v = sigma * sigma;
  float qf = 1.0f;
  // Chooses the variance v; an Iwg not listed leaves sigma squared.
  switch (s.Iwg) {
    case 1: v = Phase_Integrated_Stats(ph, n).MeanVariance; break;
    case 2: {
      // The weighted mean leans on the calculated value. With fo = 100 and ic = 85, p is 90 and
      // adds 81 to the variance, so sigma = 3 gives v = 90.
      const float p = (2.0f * ic + fo) / 3.0f;
      v = sigma * sigma + 0.01f * p * p;
      break;
    }
    case 3: {
      const Weight_Scheme_Type& w = Reflection_Arrays.WGHT(n);
      const float sr = Reflection_Arrays.REFS(j, 4, n);
      // A negative c damps reflections at small sr, a positive c favours those at large sr, and a
      // c near zero leaves the factor at 1. With c = -2 and sr = 0.5 the factor is 1 - exp(-0.5),
      // about 0.39.
      if (w.c < -0.0001f)
        qf = 1.0f - std::exp(w.c * sr * sr);
      else if (w.c > 0.0001f)
        qf = std::exp(w.c * sr * sr);
      const float p = w.f * fo + (1.0f - w.f) * ic;
      v = sigma * sigma + w.d + w.e * sr + (w.a * p) * (w.a * p) + w.b * p;
      break;
    }
    default: break;
  }
  if (pp.RMuc > 0.9f) v *= at1(at1(Integrated_Chi2, n), ph);
  // Keeps the division below finite and the weight from changing sign when sigma is zero or the
  // terms of scheme 3 sum to a negative variance.
  v = std::max(v, 1.0e-10f);
  float g = qf * pp.RMua / v;
  if (relative_contribution) g *= s.W_PAT;
  // Collecting the nonzero derivatives first limits the double loop to the parameters this
  // observation depends on. The vector belongs to the calling code so that its memory is reused
  // from one observation to the next.
  used.clear();
  for (int i = 0; i < np; ++i)
    if (L[static_cast<std::size_t>(i)] != 0.0f) used.push_back(i);
  Parameter_Vector_Type& V = Parameter_Vector;
  for (std::size_t a = 0; a < used.size(); ++a) {
    const int i = used[a];
    const float gi = g * L[static_cast<std::size_t>(i)];
    V.VX(i + 1) += d * gi;
    // Starting at a fills only the upper triangle of RJAC, since the indices in used ascend.
    // Nonzero entries 0 and 3 of L update (1,1), (1,4) and (4,4); the lower half is left untouched
    // here.
    for (std::size_t b = a; b < used.size(); ++b) {
      const int m = used[b];
      V.RJAC(i + 1, m + 1) += gi * L[static_cast<std::size_t>(m)];
    }
  }
}

namespace {

[[noreturn]] void stop_without_partner_slot(int ph, int n) {
  const std::string text = " => No free reflection slot for the lambda/2 contribution of phase" +
                           fortran_io::fmt("(I3)", ph) + " in pattern" + fortran_io::fmt("(I3)", n) +
                           ": the reflection arrays are full";
  if (fortran_io::is_unit_open(7)) fortran_io::write_record(7, text);
  Write_Screen_Line(text);
  Stop_Warning_Box(" Too many reflections ", 1);
  Stop_Program(text);
}

}  // namespace

// Sums ic and its derivatives L over successive slots until an observation closes the group, then
// hands both to visit with the closing slot j. The visitor must use L during the call, because it
// is cleared right after.
void detail::Walk_Integrated_Observations(int n, int np_in, bool with_domains,
                                          const Integrated_Observation_Visitor& visit, bool negative_joins) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Profile_Parameters_Type& P = Profile_Parameters;
  // Without an allocated DERIV np becomes 0 and the walk still yields intensities, only without
  // derivatives.
  const int np = std::clamp(np_in, 0, std::min(Dimension_Limits.MaxPARAM, Parameter_Vector.DERIV.allocated()
                                                                               ? Parameter_Vector.DERIV.upper(0)
                                                                               : 0));
  std::vector<float> L(static_cast<std::size_t>(np), 0.0f);
  detail::Start_Flipping_Ratio_Pass(n);
  // The generated reflections of the pattern lie below every partner slot.
  int generated = 0;
  // With Cry 4 the blocks themselves hold the generated reflections, so nothing is reserved at the
  // low end.
  if (Run_Flags.Cry != 4)
    for (int k = 1; k <= Run_Flags.Nph; ++k) generated += std::max(Phase_Reflection_Count(k, n), 0);

  for (int ph = 1; ph <= Run_Flags.Nph; ++ph) {
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
    if (std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4) continue;
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
    const Integrated_Block block = detail::Integrated_Block_Of(n, ph);
    const int offset = detail::Integrated_Atom_Offset(ph);
    const float w = Integrated_Wavelength(n, ph);
    const bool lambda_half = detail::Lambda_Half_Active(n, ph);
    const float fh = P.Profile_Value(ph, Lambda_Half_Slot, n);
    const int fh_number = P.Profile_Number(ph, Lambda_Half_Slot, n);
    const bool ratios = std::abs(f.Jbt) == 10 && pp.Itypdata == 2;
    const Scale_Model scales(n, ph, with_domains);
    // The refined extinction parameters of the phase, whose derivatives the
    // correction writes itself.
    std::vector<char> extinction(static_cast<std::size_t>(np) + 1, 0);
    for (int e = 13; e <= 18; ++e) {
      const int k = P.Profile_Number(ph, e, n);
      if (k >= 1 && k <= np) extinction[static_cast<std::size_t>(k)] = 1;
    }
    int u = 0;
    float ic = 0.0f;
    std::fill(L.begin(), L.end(), 0.0f);

    // The walk runs from high to low slots, so the members of a group must lie above the slot that
    // carries its observation.
    for (int j = block.last; j >= block.first; --j) {
      const Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, ph);
      const float s2 = detail::Integrated_S2(n, ph, r.q);
      const float lambda = pp.Jtyp == -1 ? R.REFS(j, 5, n) : w;
      clear_derivatives(np);
      float scale = 0.0f;
      bool partner = false;
      const int code = R.ICOD(j, n);
      // Code 0 means no intensity of the reflection itself: only its lambda/2 partner can
      // contribute, with the scale chosen by IWW.
      if (code == 0) {
        R.FF(j, n) = 0.0f;
        R.CORR(j, n) = 1.0f;
        if (lambda_half) {
          scale = scales.scale(n, ph, R.IWW(j, n));
          partner = true;
        }
      } else {
        R.FF(j, n) = Integrated_Sf_Dispatch(n, j, ph, sym.Nsym, f.Nat, offset, sym.Cen, r.hkl, r.q, s2);
        // A flipping ratio takes neither scale nor extinction, so its derivatives go into L
        // unchanged.
        if (ratios) {
          R.CORR(j, n) = 1.0f;
          scale = 1.0f;
        } else {
          scale = scales.scale(n, ph, code);
          float slope = 0.0f;
          Extinction_Correction(n, j, ph, r.q, s2, lambda, &slope);
          // This must come before set_derivatives: the scale's own derivatives are already
          // complete and would otherwise be multiplied by the scale again.
          scale_derivatives(R.CORR(j, n), slope, scale, extinction, np);
          scales.set_derivatives(n, ph, code, R.FF(j, n), np);
        }
        accumulate(L, R.CORR(j, n), np);
        partner = lambda_half;
      }
      float t = 0.0f;
      if (partner && R.IWW(j, n) != 0) {
        ++u;
        const int j2 = block.lambda_half_base - u;
        // Partner slots grow downward from the base; going on to a generated reflection would
        // overwrite its values.
        if (j2 < 1 || j2 <= generated) stop_without_partner_slot(ph, n);
        const std::array<int, 3> hkl2 = {2 * r.hkl[0], 2 * r.hkl[1], 2 * r.hkl[2]};
        const std::array<float, 3> q2 = {2.0f * r.q[0], 2.0f * r.q[1], 2.0f * r.q[2]};
        const float s2h = detail::Integrated_S2(n, ph, q2);
        // The derivatives of the main reflection are already in L and must not be counted again
        // with the partner.
        clear_derivatives(np);
        R.FF(j2, n) = Integrated_Sf_Dispatch(n, j, ph, sym.Nsym, f.Nat, offset, sym.Cen, hkl2, q2, s2h);
        float slope = 0.0f;
        // Doubled indices at half the wavelength keep the Bragg angle. With s2 = 0.04 and lambda
        // 1.5, sin theta is 0.2 x 1.5 = 0.3, and for the partner 0.4 x 0.75 = 0.3.
        Extinction_Correction(n, j2, ph, q2, s2h, lambda * 0.5f, &slope);
        const float corr2 = R.CORR(j2, n);
        scale_derivatives(corr2, slope, scale, extinction, np);
        // The scale of a reflection of code 0 is that of its lambda/2 code.
        scales.set_derivatives(n, ph, code != 0 ? code : R.IWW(j, n), R.FF(j2, n), np);
        accumulate(L, corr2 * fh, np);
        if (fh_number >= 1 && fh_number <= np)
          L[static_cast<std::size_t>(fh_number - 1)] += R.FF(j2, n) * scale * corr2;
        t = fh * R.FF(j2, n) * corr2;
      }
      // The scale applies to both parts. With scale 2, FF 50, CORR 0.9 and t = 4, the reflection
      // adds 2 x (4 + 45) = 98.
      ic += scale * (t + R.FF(j, n) * R.CORR(j, n));

      const float fo = R.FOBS(j, n);
      const float sigma = R.SIGM(j, n);
      // With RMub 0, positive sigmas and joining on, observations of -1, -1 and 250 are compared
      // once: the calculated sum of all three against 250. A weak observation that does not join
      // is dropped together with what was summed so far.
      if (fo < pp.RMub * sigma) {
        // A member of a group of overlapped reflections (powder and twinned
        // data, every negative Laue observation) is carried to the next slot;
        // a negative single-crystal observation is its own reflection, as the
        // agreement factors take it.
        if (fo < 0.0f && (negative_joins || std::abs(pp.iPow) >= 1)) continue;
      } else {
        visit(ph, j, ic, L);
      }
      ic = 0.0f;
      std::fill(L.begin(), L.end(), 0.0f);
    }
  }
  if (Extinction_Warning_Raised) Write_Screen_Line(std::string(120, ' '));
}

namespace {

void calculate(int n, int np, bool with_domains) {
  // When this returns true the built-in calculation is skipped, and nothing is added to the normal
  // equations here.
  if (detail::Integrated_Routine_Replaced(
          with_domains ? "Calc_Integrated_Intensities_Domains" : "Calc_Integrated_Intensities", n, 0))
    return;
  std::vector<int> used;
  detail::Walk_Integrated_Observations(n, np, with_domains, [&](int ph, int j, float ic, const std::vector<float>& L) {
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    // The size of L is the parameter count after clamping, which can be smaller than the np passed
    // in. The pattern weight applies only to the run without domains.
    detail::Add_Integrated_Observation_To_Normal_Equations(n, ph, j, R.FOBS(j, n), R.SIGM(j, n), ic, L,
                                                           static_cast<int>(L.size()), !with_domains, used);
  });
}

}  // namespace

void Calc_Integrated_Intensities(int pattern, int refined_parameter_count) {
  calculate(pattern, refined_parameter_count, false);
}

void Calc_Integrated_Intensities_Domains(int pattern, int refined_parameter_count) {
  calculate(pattern, refined_parameter_count, true);
}

// A Laue pattern of a run with domains: every observation an integrated
// intensity of its own (no wavelength-dependent corrections), the scale of
// a reflection Scale1 times its domain's fraction, the groups of the Laue
// data, no weight of the pattern.
void Calc_Laue_Intensities_Domains(int pattern, int refined_parameter_count) {
  if (detail::Integrated_Routine_Replaced("Calc_Laue_Intensities_Domains", pattern, 0)) return;
  std::vector<int> used;
  detail::Walk_Integrated_Observations(
      pattern, refined_parameter_count, true,
      [&](int ph, int j, float ic, const std::vector<float>& L) {
        const Reflection_Arrays_Type& R = Reflection_Arrays;
        detail::Add_Integrated_Observation_To_Normal_Equations(pattern, ph, j, R.FOBS(j, pattern), R.SIGM(j, pattern),
                                                               ic, L, static_cast<int>(L.size()), false, used);
      },
      true);
}

// Walks with no parameters, so the normal equations stay untouched. The calculated sums include
// the current scales, which makes the ratio a correction to them: 5000 observed against 2000
// calculated gives 2.5.
void Estimate_Integrated_Scales(int pattern, std::vector<float>& ratio) {
  const int nph = Run_Flags.Nph;
  std::vector<double> observed(static_cast<std::size_t>(std::max(nph, 0)) + 1, 0.0),
      calculated(observed.size(), 0.0);
  detail::Walk_Integrated_Observations(
      pattern, 0, false,
      [&](int ph, int j, float ic, const std::vector<float>&) {
        at1(observed, ph) += Reflection_Arrays.FOBS(j, pattern);
        at1(calculated, ph) += ic;
      },
      true);
  if (static_cast<int>(ratio.size()) < nph) ratio.resize(static_cast<std::size_t>(nph), 0.0f);
  for (int ph = 1; ph <= nph; ++ph) {
    // Phases the walk skipped keep the ratio they had on entry, whereas a walked phase without a
    // positive calculated sum gets 0.
    if (std::abs(Phase_Pattern(ph, pattern).Irf) != 4 && Run_Flags.Cry != 4) continue;
    at1(ratio, ph) = at1(calculated, ph) > 0.0 ? static_cast<float>(at1(observed, ph) / at1(calculated, ph)) : 0.0f;
  }
}

}  // namespace tlvr::engine
