// The per-point sum of an energy-dispersive pattern: the peaks of the
// reflections within the window by the general peak shapes in energy, the
// derivative of the point by every refined parameter and the weighted terms
// of the normal equations; and the pattern driver.
#include <cmath>
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_profile_peak_shapes.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

// The values index fac in Calc_Profile_Points_Edx, and edx_kind_count sizes it. edx_intensity is
// the default kind, whose factor stays 1, so only the other kinds have to be listed per phase.
enum Edx_Kind : std::uint8_t { edx_intensity, edx_width, edx_position, edx_eta, edx_kind_count };

// Per phase the parameters whose factor is not 1, with their kinds (a later
// row of the table wins).
struct Edx_Kinds {
  // Pattern and parameter count the lists were built for. Calc_Profile_Points_Edx compares just
  // these two, so parameter numbers that change while both stay equal need a new call of
  // Prepare_Profile_Pattern_Edx.
  int pattern = 0;
  int parameters = 0;
  std::array<std::vector<std::pair<int, std::uint8_t>>, Max_Phases> other;
};
Edx_Kinds kinds = Data_Record(kinds);


void classify(int p) {
  const int npar = pi::Refined_Count();
  kinds.pattern = p;
  kinds.parameters = npar;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  std::vector<std::uint8_t> kind;
  for (int ph = 1; ph <= Max_Phases; ++ph) {
    kind.assign(static_cast<std::size_t>(npar), edx_intensity);
    // Cleared before the test on Nph, so phases beyond the last one in use keep no entries from an
    // earlier pattern.
    at1(kinds.other, ph).clear();
    if (ph > Run_Flags.Nph) continue;
    const int code = Phase_Pattern(ph, p).Npr;
    const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
    const auto mark_number = [&](int n, Edx_Kind k) {
      // Parameter numbers count from 1 and kind from 0. A number outside 1 .. npar, such as the 0
      // of a slot without a parameter, marks nothing.
      if (n >= 1 && n <= npar) kind[static_cast<std::size_t>(n - 1)] = k;
    };
    const auto mark = [&](int slot, Edx_Kind k) { mark_number(PP.Profile_Number(ph, slot, p), k); };
    for (int s : {3, 4, 5, 34, 43, 44, 45}) mark(s, edx_width);
    for (int s = 18; s <= 32; ++s) mark(s, edx_width);
    for (int s : {1, 2, 3}) mark_number(GP.Global_Number(s, p), edx_position);
    if (pf.ModS != 0)
      for (int s : {38, 39, 40})
        if (!(s == 39 && pf.Chirality_Domains)) mark(s, edx_position);
    for (int s : {95, 96, 97}) mark(s, edx_position);
    for (int s = 6; s <= 11; ++s) mark(s, edx_position);
    for (const auto& numbers : at1(Phase_Blocks, ph).K_Vector_Number)
      for (int n : numbers) mark_number(n, edx_position);
    // Only code 5 builds its eta from slots 15 and 17. For the other codes these slots get no eta
    // mark here.
    if (code == 5) {
      mark(17, edx_eta);
      mark(15, edx_eta);
    }
    // Stores the index from 0 that row[k] needs: parameter number 3 is kept as k = 2.
    for (int n = 0; n < npar; ++n)
      if (kind[static_cast<std::size_t>(n)] != edx_intensity)
        at1(kinds.other, ph).emplace_back(n, kind[static_cast<std::size_t>(n)]);
  }
}

}  // namespace

void Prepare_Profile_Pattern_Edx(int p) {
  pi::Check_Phases_For_Unit(p);
  classify(p);
  pi::Classify_Parameters(p);  // the kinds of code 7 peaks
  // No axial divergence in energy: the asymmetry fields of the peak state
  // are cleared for these patterns.
  Peak_Shape_State.Use_Asym = false;
  Peak_Shape_State.S_L = 0.0f;
  Peak_Shape_State.D_L = 0.0f;
}

void Calc_Profile_Points_Edx(int i, int p, float e) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  Peak_Shape_State_Type& S = Peak_Shape_State;
  const int npar = pi::Refined_Count();
  // Lets the routine be called without the dispatcher, since the lists are rebuilt when the
  // pattern or the parameter count differs.
  if (kinds.pattern != p || kinds.parameters != npar) Prepare_Profile_Pattern_Edx(p);
  const bool refine = npar > 0 && std::abs(pat.Job) < 2;
  pi::Point_Derivatives point = pi::Start_Point_Derivatives(npar);
  double y = 0.0;
  S.Tth_Point = e;
  S.Use_Asym = false;
  const int first = at1(Point_Reflections.FIRST, p), last = at1(Point_Reflections.LAST, p);
  const float zero = GP.Global_Value(1, p), dtt2 = at1(GP.Effective_Dtt2, p);
  const float wdt2 = pat.Wdt * pat.Wdt;
  const int nrefl = R.REFS.extent(0);
  std::array<float, edx_kind_count> fac{};
  // A FIRST of 0 or less means no reflection reaches the point. The loop is then skipped, but
  // Finish_Point still runs with y = 0.
  for (int r = std::max(first, 1); first > 0 && r <= last && r <= nrefl; ++r) {
    const int ph = pi::Contributing_Phase(R.IREFS(r, p), p);
    if (ph == 0) continue;
    const int code = Phase_Pattern(ph, p).Npr;
    const int n = pi::Ring.slot(r);
    S.Phase = ph;
    if (code == 5) Shape_Tables.Shape_Eta(ph, p) = PP.Profile_Value(ph, 15, p) * R.REFS(r, 2, p) + PP.Profile_Value(ph, 17, p);
    const float H = R.REFS(r, 1, p), d = R.REFS(r, 4, p);
    // Written as a negation so that a NaN width is skipped too; H * H is a divisor below.
    if (!(H > 0.0f)) continue;
    S.Fwhm = H;
    // The shift grows with 1/d squared: dtt2 = 0.4 and d = 2 move the peak by 0.1.
    const float Ep = zero + R.REFS(r, 2, p) + dtt2 / (d * d);
    S.Delta = e - Ep;
    S.Tth_Peak = Ep;
    if (code == 7) Shape_Tables.Shape_Eta(ph, p) = R.GAM(r, p);
    // Squared distance in units of the width, so the window test needs no root: Delta = 0.3 and H
    // = 0.2 give u = 2.25, which is inside for Wdt = 2 (limit 4).
    const float u = S.Delta * S.Delta / (H * H);
    if (u > wdt2) continue;
    const Window_Fade fade = Peak_Window_Fade(u, wdt2);
    if (!(fade.value > 0.0f)) continue;
    const float V = Peak_Shape_Value(p, code, u, Ep);
    pi::Fade_Peak_Derivatives(fade, V, u);
    // G holds the fade but neither FF nor CORR. Those two multiply only the intensity in y, while
    // the derivative rows are weighted with G.
    const float G = PP.Profile_Value(ph, 1, p) * V * R.REFS(r, 3, p) * fade.value;
    y += static_cast<double>(R.FF(r, p)) * G * R.CORR(r, p);
    if (!refine) continue;
    // Code 7 takes its factors from the shared pseudo-Voigt terms. c0 = 0 leaves out the group of
    // five parameters there, and A = 1 stands for no asymmetry.
    if (code == 7) {
      pi::Tch_Pv_Terms(point, p, r, n, 0, G, V, 1.0f, nullptr);
      continue;
    }
    fac.fill(1.0f);
    // Relative derivative by H squared, with Dlog as minus the derivative of ln V by u. A Gaussian
    // has Dlog = 4 ln 2, so H = 0.2 and u = 0.25 give (1.386 - 1) / 0.08 = 4.8. A fixed width gets
    // 0.
    fac[edx_width] = pi::Gaussian_Width_Fixed(H) ? 0.0f : (2.0f * u * S.Dlog - 1.0f) / (2.0f * H * H);
    fac[edx_position] = 2.0f * S.Delta * S.Dlog / (H * H);
    fac[edx_eta] = code == 5 && V != 0.0f ? Pv_Peak_Deriv_Eta(u) / (H * V) : 1.0f;
    const float* row = pi::Ring.row(n);
    const double cd = G;
    // The whole row goes in with factor 1 first, then each listed parameter is corrected by fac -
    // 1. A factor of 0.25 adds -0.75 to the 1 already there. This keeps the main pass free of
    // branches on the kind.
    pi::Add_Row(point, row, cd);
    for (const auto& [k, kind] : at1(kinds.other, ph))
      pi::Add_Point_Term(point, k, static_cast<double>(fac[kind] - 1.0f) * cd * row[k]);
  }
  pi::Finish_Point(i, p, point, y, refine, pi::Point_Tail::general);
}

void Calc_Profile_Dispatch_Edx(int p, int& negative_gaussian, int& negative_lorentzian) {
  // Has to come before the sweep, also when pattern and count are unchanged, because the check in
  // the point routine would not notice renumbered parameters.
  Prepare_Profile_Pattern_Edx(p);
  pi::Sweep_Pattern(p, Calc_Reflection_Profile_Edx, Calc_Profile_Points_Edx, negative_gaussian, negative_lorentzian);
}

}  // namespace tlvr::engine
