// The calculated values of integrated data without normal equations: the
// simulation of flipping ratios (and of the intensities whose sums the
// run set-up compares to rescale badly started scale factors).
#include <algorithm>  // clamp
#include <array>
#include <cstdlib>    // abs

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

void Simulate_Flipping_Ratios(int n, std::array<float, 16>& Scale_Ratio) {
  if (detail::Integrated_Call_Replaced("Simulate_Flipping_Ratios", n, 0)) return;
  if (Simulate_Flipping_Ratios_Stand_In) {
    Simulate_Flipping_Ratios_Stand_In(n, Scale_Ratio);
    return;
  }
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& P = Profile_Parameters;
  const auto scale_of = [&](int ph, int code) {
    return P.Profile_Value(ph, Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(code), 0, 24))], n);
  };
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
    if (std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4) continue;
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, ph);
    const detail::Integrated_Block block = detail::Integrated_Block_Of(n, ph);
    const int offset = detail::Integrated_Atom_Offset(ph);
    const float w = Integrated_Wavelength(n, ph);
    const bool lambda_half = detail::Lambda_Half_Active(n, ph);
    const bool ratios = std::abs(f.Jbt) == 10 && pp.Itypdata == 2;
    int u = 0;
    double so = 0.0, sc = 0.0;
    float ic = 0.0f;
    for (int j = block.last; j >= block.first; --j) {
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, ph);
      const float s2 = detail::Integrated_S2(n, ph, r.q);
      const float lambda = pp.Jtyp == -1 ? R.REFS(j, 5, n) : w;
      float s = 0.0f;
      bool partner = false;
      if (R.ICOD(j, n) == 0) {
        R.FF(j, n) = 0.0f;
        R.CORR(j, n) = 1.0f;
        if (lambda_half) {
          s = scale_of(ph, R.IWW(j, n));
          partner = true;
        }
      } else {
        R.FF(j, n) = Integrated_Sf_Dispatch(n, j, ph, sym.Nsym, f.Nat, offset, sym.Cen, r.hkl, r.q, s2);
        if (ratios) {
          R.CORR(j, n) = 1.0f;
          s = 1.0f;
          // A calculation run takes the calculated ratio as the observation.
          if (Run_Flags.Cry == 4) R.FOBS(j, n) = R.FF(j, n);
        } else {
          s = scale_of(ph, R.ICOD(j, n));
          Extinction_Correction(n, j, ph, r.q, s2, lambda);
        }
        partner = lambda_half;
      }
      // The lambda/2 partner is calculated for the files; it does not join
      // the value compared with the observation.
      if (partner && R.IWW(j, n) != 0) {
        ++u;
        const int j2 = block.lambda_half_base - u;
        if (j2 >= 1 && R.FF.contains({j2, n})) {
          const std::array<int, 3> hkl2 = {2 * r.hkl[0], 2 * r.hkl[1], 2 * r.hkl[2]};
          const std::array<float, 3> q2 = {2.0f * r.q[0], 2.0f * r.q[1], 2.0f * r.q[2]};
          const float s2h = detail::Integrated_S2(n, ph, q2);
          R.FF(j2, n) = Integrated_Sf_Dispatch(n, j, ph, sym.Nsym, f.Nat, offset, sym.Cen, hkl2, q2, s2h);
          Extinction_Correction(n, j2, ph, q2, s2h, lambda * 0.5f);
        }
      }
      ic += s * R.FF(j, n) * R.CORR(j, n);
      const float fo = R.FOBS(j, n);
      if (fo < pp.RMub * R.SIGM(j, n)) {
        // Below the threshold: dropped, or carried on by a member of a group
        // of overlapped reflections.
        if (fo >= 0.0f) ic = 0.0f;
      } else {
        so += fo;
        sc += ic;
        ic = 0.0f;
      }
    }
    at1(Scale_Ratio, ph) = sc > 0.0 ? static_cast<float>(so / sc) : 0.0f;
  }
  Write_Extinction_Warning();
}

}  // namespace tlvr::engine
