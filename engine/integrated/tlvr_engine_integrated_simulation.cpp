// The calculated values of integrated data without normal equations: the
// simulation of flipping ratios (and of the intensities whose sums the
// run set-up compares to rescale badly started scale factors), and the
// simulation of single-crystal intensities from the atom-reflection table.
#include <algorithm>  // clamp
#include <array>
#include <cstdlib>    // abs

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

// A phase the simulations treat in pattern n (|Irf| 4, every phase in a
// calculation run), with what both read of it.
struct Treated_Phase {
  int ph;
  const Phase_Pattern_Flags_Type& pp;
  const Phase_Flags_Type& f;
  const Phase_Symmetry_Type& sym;
  detail::Integrated_Block block;
  int offset;
  float w;      // the phase's wavelength
  bool ratios;  // flipping ratios of a phase of type 10 or -10
};

template <class F>
void for_each_treated_phase(int n, F&& f) {
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
    if (std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4) continue;
    const Phase_Flags_Type& flags = at1(Phase_Flags, ph);
    f(Treated_Phase{ph, pp, flags, at1(Phase_Symmetry, ph), detail::Integrated_Block_Of(n, ph),
                    detail::Integrated_Atom_Offset(ph), Integrated_Wavelength(n, ph),
                    std::abs(flags.Jbt) == 10 && pp.Itypdata == 2});
  }
}

}  // namespace

void Simulate_Flipping_Ratios(int n, std::array<float, 16>& Scale_Ratio) {
  if (Simulate_Flipping_Ratios_Override) {
    Simulate_Flipping_Ratios_Override(n, Scale_Ratio);
    return;
  }
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for_each_treated_phase(n, [&](const Treated_Phase& t) {
    const auto& [ph, pp, f, sym, block, offset, w, ratios] = t;
    const bool lambda_half = detail::Lambda_Half_Active(n, ph);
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
          s = detail::Code_Scale(ph, n, R.IWW(j, n));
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
          s = detail::Code_Scale(ph, n, R.ICOD(j, n));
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
  });
  Write_Extinction_Warning();
}

void Simulate_Sxtal_Intensities(int n) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  // One pass for the whole call: the domain mode turns "T" at the first twin
  // set and stays so for the later phases.
  detail::Table_Sf_Pass pass;
  pass.Magnetic_Symmetry_Flag = false;
  for_each_treated_phase(n, [&](const Treated_Phase& t) {
    const auto& [ph, pp, f, sym, block, offset, w, ratios] = t;
    const Magnetic_Domain_Set_Type* set = detail::Phase_Domain_Set(ph);
    Precompute_Atom_Reflection_Table(n, ph, offset, block.last, block.first, Integrated_Metric(n, ph));
    for (int j = block.last; j >= block.first; --j) {
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, n, ph);
      const float s2 = detail::Integrated_S2(n, ph, r.q);
      const detail::Table_Sf_Call c{n, block.last, j, ph, sym.Nsym, f.Nat, offset, sym.Cen, r.hkl, r.q, s2};
      // A phase type without a routine here calculates 0.
      R.FF(j, n) = detail::Table_Sf_Dispatch(c, pass).value_or(0.0f);
      if (ratios)
        R.CORR(j, n) = 1.0f;
      else
        Extinction_Correction(n, j, ph, r.q, s2, pp.Jtyp == -1 ? R.REFS(j, 5, n) : w);
      detail::Write_Domain_Contributions_Line(set, n, r.q, pass.Magnetic_Part, pass.Contributions);
    }
  });
  Write_Extinction_Warning();
}

}  // namespace tlvr::engine
