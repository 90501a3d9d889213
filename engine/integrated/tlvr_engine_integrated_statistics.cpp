// The statistics of the observations of integrated data: what both readers
// count and sum while they read a phase, how they close the sums (F data
// become F^2 there) and the block of the listing with the weighting scheme.
#include <algorithm>  // max
#include <cmath>      // abs, sqrt

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

using detail::integrated_listing;

namespace {

// A flipping-ratio observation counts by its distance from 1, the others by
// their value: above RMub sigma, with a code that is calculated.
bool observed(float value, float sigma, float threshold, int icod) { return threshold * sigma <= value && icod != 0; }

// Adds to the total and to the part of the fundamental reflections (nvk 0)
// or of the satellites.
void add_split(float& total, float& fundamental, float& satellite, float value, bool satellite_reflection) {
  total += value;
  (satellite_reflection ? satellite : fundamental) += value;
}

}  // namespace

void Reset_Integrated_Stats(int pattern, int phase, Integrated_Reader reader) {
  Integrated_Stats_Type& st = Phase_Integrated_Stats(phase, pattern);
  const float sum_r = st.SumR, sum_rw = st.SumRw;
  // SumF and its parts are set when the sums are closed.
  const float sum_f = st.SumF, sum_f_fund = st.SumF_Fund, sum_f_sat = st.SumF_Sat;
  st = Integrated_Stats_Type{};
  st.SumF = sum_f;
  st.SumF_Fund = sum_f_fund;
  st.SumF_Sat = sum_f_sat;
  if (reader == Integrated_Reader::laue) {
    st.SumR = sum_r;
    st.SumRw = sum_rw;
    Phase_Pattern(phase, pattern).Itypdata = 0;
  }
}

void Add_Integrated_Observation(int pattern, int phase, float g, float sigma, int nvk, int icod,
                                Integrated_Reader reader) {
  Integrated_Stats_Type& st = Phase_Integrated_Stats(phase, pattern);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const float threshold = pp.RMub;
  if (pp.Itypdata == 2 && reader == Integrated_Reader::intensity_file) {
    const float d = std::abs(g - 1.0f);
    if (!observed(d, sigma, threshold, icod)) return;
    ++st.Nobserv;
    st.SumR += g;
    st.SumRw += (g / sigma) * (g / sigma);
    st.SumF2 += d;
    st.SumF2w += (d / sigma) * (d / sigma);
    st.MeanVariance += sigma * sigma;
    return;
  }
  if (!observed(g, sigma, threshold, icod)) return;
  ++st.Nobserv;
  st.SumF2 += g;
  st.SumF2w += (g / sigma) * (g / sigma);
  st.MeanVariance += sigma * sigma;
  const bool split = reader == Integrated_Reader::laue || at1(Phase_Flags, phase).Nvk != 0;
  if (!split) return;
  const bool satellite = nvk != 0;
  ++(satellite ? st.Nobserv_Sat : st.Nobserv_Fund);
  (satellite ? st.SumF2_Sat : st.SumF2_Fund) += g;
  (satellite ? st.SumF2w_Sat : st.SumF2w_Fund) += (g / sigma) * (g / sigma);
}

void Close_Integrated_Stats(int pattern, int phase, int first, int count, Integrated_Reader reader) {
  Integrated_Stats_Type& st = Phase_Integrated_Stats(phase, pattern);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const float threshold = pp.RMub;
  const int last = first + std::max(count, 0) - 1;
  const int kind = reader == Integrated_Reader::laue ? 0 : pp.Itypdata;
  if (kind == 1) {
    // F and sigma(F) given: the sums gathered while reading are those of F;
    // the observations become F^2 with sigma(F^2) = 2 F sigma(F), and the
    // sums are made again from them. Nobserv stays as counted.
    st.SumF = st.SumF2;
    st.SumF_Fund = st.SumF2_Fund;
    st.SumF_Sat = st.SumF2_Sat;
    st.SumF2 = st.SumF2_Fund = st.SumF2_Sat = 0.0f;
    st.SumF2w = st.SumF2w_Fund = st.SumF2w_Sat = 0.0f;
    st.MeanVariance = 0.0f;
    const float chi2 = at1(at1(Integrated_Chi2, pattern), phase);
    const float chi2_factor = pp.RMuc > 0.9f && chi2 > 0.1f ? chi2 : 1.0f;
    for (int i = first; i <= last; ++i) {
      const float f = R.FOBS(i, pattern);
      if (f < 0.0f) continue;
      const float sigma_f = R.SIGM(i, pattern);
      R.FOBS(i, pattern) = f * f;
      // An F of 0 would get a sigma of 0, an infinite weight: it takes the
      // next term of the propagation, sigma(F)^2.
      float sigma = 2.0f * f * sigma_f;
      if (sigma < 1.0e-8f) sigma = sigma_f * sigma_f;
      R.SIGM(i, pattern) = sigma;
      const float f2 = R.FOBS(i, pattern);
      if (!observed(f2, sigma, threshold, R.ICOD(i, pattern))) continue;
      const float v = sigma * sigma;
      const float divisor = (Pattern_Slot(pattern).Iwg == 1 ? 1.0f : v) * chi2_factor;
      const float weighted = divisor > 0.0f ? f2 * f2 / divisor : 0.0f;
      const bool satellite = R.IHKL(i, pattern) != 0;
      st.MeanVariance += v;
      add_split(st.SumF2, st.SumF2_Fund, st.SumF2_Sat, f2, satellite);
      add_split(st.SumF2w, st.SumF2w_Fund, st.SumF2w_Sat, weighted, satellite);
    }
  } else if (kind == 2) {
    st.SumF = st.SumF2;
  } else {
    st.SumF = st.SumF_Fund = st.SumF_Sat = 0.0f;
    for (int i = first; i <= last; ++i) {
      const float g = R.FOBS(i, pattern);
      if (!observed(g, R.SIGM(i, pattern), threshold, R.ICOD(i, pattern))) continue;
      add_split(st.SumF, st.SumF_Fund, st.SumF_Sat, std::sqrt(std::max(g, 0.0f)), R.IHKL(i, pattern) != 0);
    }
  }
  // Without an observation the mean variance is 0 and there is nothing to
  // normalise.
  st.MeanVariance = st.Nobserv > 0 ? st.MeanVariance / static_cast<float>(st.Nobserv) : 0.0f;
  if (Pattern_Slot(pattern).Iwg == 1 && st.MeanVariance > 0.0f) {
    st.SumF2w /= st.MeanVariance;
    if (reader == Integrated_Reader::laue || at1(Phase_Flags, phase).Nvk != 0) {
      st.SumF2w_Fund /= st.MeanVariance;
      st.SumF2w_Sat /= st.MeanVariance;
    }
  }
}

void Report_Integrated_Stats(int pattern, int phase) {
  const Integrated_Stats_Type& st = Phase_Integrated_Stats(phase, pattern);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  integrated_listing("(A,F4.1,A)", " -> Reflections included only when F2>", pp.RMub, "* sF2");
  integrated_listing("(A,I6,A,I10)", " -> Nobserv (I>n*sigma): ", st.Nobserv, " -> Total Number of reflections: ",
                     pp.NRefl_Obs);
  integrated_listing("(3(A,F12.1))", " -> SumF:", st.SumF, " SumF2:", st.SumF2, " SumF2w:", st.SumF2w);
  integrated_listing("(/,A)", " => Weighting Scheme:");
  switch (Pattern_Slot(pattern).Iwg) {
    case 1:
      integrated_listing("(A)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
      integrated_listing("(3(A,F12.1),/)", "    Mean Variance for unit Weighting:", st.MeanVariance);
      break;
    case 2: integrated_listing("(A,/)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)"); break;
    default: integrated_listing("(A,/)", " => Conventional weight: w(H)=1.0/Variance(GobsH)"); break;
  }
}

}  // namespace tlvr::engine
