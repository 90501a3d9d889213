// The per-point sum of a time-of-flight pattern: the peaks of the
// reflections that reach the point by the time-of-flight kernels, the
// derivative of the point by every refined parameter, the weighted terms of
// the normal equations; the partial derivatives of the pseudo-Voigt width and
// mixing by the Gaussian variance and the Lorentzian width; and the pattern
// driver.
#include <cmath>
#include <vector>

#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_powderprofiles_finger.h"
#include "tlvr_tof_profiles.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

// What a refined parameter moves in a time-of-flight peak.
enum Tof_Kind : std::uint8_t {
  // Value 0 is the default kind. Its factor in the point sum is 1, so such a parameter takes its
  // derivative row unchanged.
  tof_intensity,
  tof_sigma2,   // Ds
  tof_gamma,    // Dg
  tof_position, // Dt
  tof_strain,   // Dstr
  tof_xi,       // DXi
  tof_alpha,    // Da
  tof_beta,     // Db
  tof_kappa,    // Dk
  tof_kind_count
};

// Per phase: the kind of every refined parameter (index n - 1), the row of
// the table that gave it (0: none) and the parameters whose kind is not the
// intensity.
struct Tof_Kinds {
  // Pattern and parameter count for which the lists below were built; Calc_Profile_Points_Tof
  // compares both before it uses them.
  int pattern = 0;
  int parameters = 0;
  std::array<std::vector<std::uint8_t>, Max_Phases> kind;
  std::array<std::vector<std::uint8_t>, Max_Phases> row;
  // Pairs of zero-based parameter index and kind, so the loop at each point visits only parameters
  // that need a correction.
  std::array<std::vector<std::pair<int, std::uint8_t>>, Max_Phases> other;
};
Tof_Kinds kinds = Data_Record(kinds);


// The kinds by the table of the time-of-flight per-point sum: the first row
// that names a parameter decides its kind. Row 2 (the reflection's own
// parameters) is applied per reflection.
void classify(int p) {
  const int npar = pi::Refined_Count();
  kinds.pattern = p;
  kinds.parameters = npar;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  // Runs over the phases beyond Nph too, which leaves their lists reset instead of holding entries
  // from an earlier classification.
  for (int ph = 1; ph <= Max_Phases; ++ph) {
    std::vector<std::uint8_t>& kind = at1(kinds.kind, ph);
    std::vector<std::uint8_t>& row = at1(kinds.row, ph);
    kind.assign(static_cast<std::size_t>(npar), tof_intensity);
    row.assign(static_cast<std::size_t>(npar), 0);
    if (ph <= Run_Flags.Nph) {
      const int code = Phase_Pattern(ph, p).Npr;
      const Phase_Flags_Type& pf = at1(Phase_Flags, ph);
      // Numbers are 1-based and anything outside 1..npar is ignored. A non-zero row means the
      // parameter is already claimed, so the order of the calls below is the precedence: a number
      // found in slots 3 and 46 stays tof_sigma2 with row 1.
      const auto mark_number = [&](int n, Tof_Kind k, std::uint8_t order) {
        if (n < 1 || n > npar || row[static_cast<std::size_t>(n - 1)] != 0) return;
        kind[static_cast<std::size_t>(n - 1)] = k;
        row[static_cast<std::size_t>(n - 1)] = order;
      };
      const auto mark = [&](int slot, Tof_Kind k, std::uint8_t order) {
        mark_number(PP.Profile_Number(ph, slot, p), k, order);
      };
      // Row 1 also outranks a reflection's own parameters: the point sum skips its override when
      // it finds this row.
      for (int s : {3, 4, 5}) mark(s, tof_sigma2, 1);
      for (int s = 18; s <= 32; ++s) mark(s, tof_strain, 3);
      mark(34, tof_sigma2, 4);
      for (int s : {46, 47, 48, 49}) mark(s, tof_gamma, 5);
      mark(33, tof_xi, 6);
      for (int s = 51; s <= 59; ++s) mark(s, tof_gamma, 7);
      for (int s : {1, 2, 3}) mark_number(GP.Global_Number(s, p), tof_position, 8);
      if (pf.ModS != 0)
        for (int s : {38, 39, 40})
          if (!(s == 39 && pf.Chirality_Domains)) mark(s, tof_position, 9);
      mark(14, tof_alpha, 10);
      mark(35, tof_beta, 10);
      mark(36, tof_alpha, 10);
      // Slot 37 feeds the kappa derivative for code 13 only; for the other codes it counts as a
      // beta parameter.
      mark(37, code == 13 ? tof_kappa : tof_beta, 11);
      if (code == 10) {
        mark(60, tof_alpha, 12);
        mark(61, tof_beta, 12);
        mark(62, tof_alpha, 12);
        mark(63, tof_beta, 12);
        for (int s = 4; s <= 8; ++s) mark_number(GP.Global_Number(s, p), tof_position, 12);
      }
      for (int s = 6; s <= 11; ++s) mark(s, tof_position, 13);
      for (const auto& numbers : at1(Phase_Blocks, ph).K_Vector_Number)
        for (int n : numbers) mark_number(n, tof_position, 14);
      if (pf.ModS != 0)
        for (int s = 64; s <= 84; ++s) mark(s, tof_position, 15);
    }
    // Collected after all the marks, since a kind is final only then.
    std::vector<std::pair<int, std::uint8_t>>& other = at1(kinds.other, ph);
    other.clear();
    for (int n = 0; n < npar; ++n)
      if (kind[static_cast<std::size_t>(n)] != tof_intensity) other.emplace_back(n, kind[static_cast<std::size_t>(n)]);
  }
}

// The partials of H and eta of one reflection.
struct Width_Partials {
  float dH_dHG = 1.0f, dH_dHL = 0.0f, deta_dH = 0.0f, deta_dHL = 0.0f;
};

// For a negligible gamma, or an H that is not positive (NaN included), the defaults stand: H
// follows the Gaussian width one to one and eta does not move. This also keeps the division by H
// away from zero.
Width_Partials width_partials(float sigma2, float gamma, float H) {
  Width_Partials w;
  if (gamma <= 0.001f || !(H > 0.0f)) return w;
  float deta_dsigma2 = 0.0f;
  Tof_Tch_Derivatives(sigma2, gamma, H, w.dH_dHG, w.dH_dHL, deta_dsigma2, w.deta_dHL, w.deta_dH);
  return w;
}

}  // namespace

// H is taken as given and must be non-zero. deta_dH is the partial at fixed gamma, while
// deta_dsigma2 and deta_dgamma are total derivatives that already include the change of H.
void Tof_Tch_Derivatives(float sigma2, float gamma, float H, float& dH_dHG, float& dH_dHL, float& deta_dsigma2,
                         float& deta_dgamma, float& deta_dH) {
  // 5.5451775 is 8 ln 2, which turns a variance into a squared full width: sigma2 = 1 gives HG =
  // 2.35482.
  const float HG = std::sqrt(5.5451775f * sigma2);
  const float q = gamma / H;
  // Slope of the eta polynomial in q; at q = 1 it is 1.36603 - 0.95438 + 0.33348 = 0.74513.
  const float ep = 1.36603f - 2.0f * 0.47719f * q + 3.0f * 0.11116f * q * q;
  const float hg2 = HG * HG, hl2 = gamma * gamma, h4 = H * H * H * H;
  // H is the fifth root of a polynomial in HG and gamma, hence the factor 1 / (5 H^4) on the
  // polynomial's derivative. With gamma = 0 and H = HG this gives exactly 1.
  dH_dHG = 0.2f / h4 *
           (5.0f * hg2 * hg2 + 4.0f * 2.69269f * hg2 * HG * gamma + 3.0f * 2.42843f * hg2 * hl2 +
            2.0f * 4.47163f * HG * hl2 * gamma + 0.07842f * hl2 * hl2);
  dH_dHL = 0.2f / h4 *
           (2.69269f * hg2 * hg2 + 2.0f * 2.42843f * hg2 * HG * gamma + 3.0f * 4.47163f * hg2 * hl2 +
            4.0f * 0.07842f * HG * hl2 * gamma + 5.0f * hl2 * hl2);
  deta_dH = -ep * q / H;
  // The chain through HG divides by it, so a zero variance yields 0 instead of a division by zero.
  deta_dsigma2 = HG > 0.0f ? -(ep * q * 2.7725887f * dH_dHG / H) / HG : 0.0f;
  deta_dgamma = ep * (1.0f - q * dH_dHL) / H;
}

void Prepare_Profile_Pattern_Tof(int p) {
  pi::Check_Phases_For_Unit(p);
  classify(p);
}

void Calc_Profile_Points_Tof(int i, int p, float t) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& PP = Profile_Parameters;
  const Global_Parameters_Type& GP = Global_Parameters;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  const int npar = pi::Refined_Count();
  // Only the pattern and the count are compared. A renumbering that keeps the count is picked up
  // by Prepare_Profile_Pattern_Tof, which the dispatcher calls before its sweep.
  if (kinds.pattern != p || kinds.parameters != npar) Prepare_Profile_Pattern_Tof(p);
  const bool refine = npar > 0 && std::abs(pat.Job) < 2;
  pi::Point_Derivatives point = pi::Start_Point_Derivatives(npar);
  double y = 0.0;
  const int first = at1(Point_Reflections.FIRST, p), last = at1(Point_Reflections.LAST, p);
  const float zero = GP.Global_Value(1, p) + at1(Resolution_Table.Zero_i, p);
  const float dtt2 = at1(GP.Effective_Dtt2, p);
  const float bank = GP.Global_Value(9, p);
  const int nrefl = R.REFS.extent(0);
  std::array<float, tof_kind_count> fac{};

  // A first index of 0 or less means the point has no reflections; the loop is then skipped and
  // the point is finished with y = 0.
  for (int r = std::max(first, 1); first > 0 && r <= last && r <= nrefl; ++r) {
    const int ph = pi::Contributing_Phase(R.IREFS(r, p), p);
    if (ph == 0) continue;
    const int code = Phase_Pattern(ph, p).Npr;
    const int n = pi::Ring.slot(r);
    const float d = R.REFS(r, 4, p), sigma2 = R.HALFG(r, p), gamma = R.HALFL(r, p), eta = R.GAM(r, p);
    const float H = R.REFS(r, 1, p), alpha = R.REFS(r, 5, p), beta = R.REFS(r, 6, p);
    // State shared with the kernels, so it has to be set for each reflection before the switch.
    // The threshold equals the one in width_partials, which keeps shape and partials consistent.
    tof_profiles::tof_lorentz_on = gamma > 0.001f;
    const Width_Partials wp =
        std::abs(pat.Job) > 1 ? Width_Partials{} : width_partials(sigma2, gamma, H);

    float omega = 0.0f;
    tof_profiles::Tof_Shape_Derivs_Type K{};
    // Code 10 takes the stored position as it is; the others add the zero shift and the quadratic
    // term. With a stored 10000, zero = 5, dtt2 = 2 and d = 1.5, T is 10009.5.
    const float T = code == 10 ? R.REFS(r, 2, p) : zero + R.REFS(r, 2, p) + dtt2 * d * d;
    const float dt = t - T;
    switch (code) {
      case 10:
      case 9:
        tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, H, eta, omega, &K);
        break;
      case 13: {
        // Kappa is the sum of a value from the resolution table and the phase's slot 37.
        const float kappa = at1(Resolution_Table.Beta1_i, p) + PP.Profile_Value(ph, 37, p);
        tof_profiles::tof_ikeda_carpenter(dt, d, alpha, beta, H, eta, kappa, bank, omega, &K);
        break;
      }
      case 7: {
        float unused = 0.0f;
        powderprofiles_finger::prof_val(eta, H, 0.0f, 0.0f, t, T, K.Dt, K.Fwhm, K.Eta, K.Alpha, unused, omega,
                                        false, false);
        K.Beta = 0.0f;
        break;
      }
      default:
        continue;  // the codes of other units have no kernel here (refused before the run)
    }
    const float scale = PP.Profile_Value(ph, 1, p);
    // G leaves out FF and CORR, which enter only in y; the derivative rows are multiplied by G
    // alone.
    const float G = scale * R.REFS(r, 3, p) * omega;
    y += static_cast<double>(R.FF(r, p)) * R.CORR(r, p) * G;
    if (!refine) continue;

    // Each factor is a kernel derivative over omega, which cancels the omega inside G: K.Dt = 0.1
    // with omega = 0.5 gives 0.2. When omega is 1e-10 or less the factors other than the
    // intensity's stay 0, avoiding a division by almost nothing.
    fac.fill(0.0f);
    fac[tof_intensity] = 1.0f;
    if (omega > 1.0e-10f) {
      fac[tof_alpha] = K.Alpha / omega;
      fac[tof_beta] = K.Beta / omega;
      fac[tof_position] = K.Dt / omega;
      // A variance fixed after coming out negative gives its parameters nothing.
      const float inv_sigma = pi::Gaussian_Width_Fixed(sigma2) ? 0.0f : 1.0f / std::sqrt(sigma2);
      // 1.17741 / sqrt(sigma2) is the derivative of the Gaussian full width by the variance. The
      // bracket adds the effect of H on eta to its direct effect on the shape.
      fac[tof_sigma2] = 1.17741f * inv_sigma * wp.dH_dHG * (K.Fwhm + wp.deta_dH * K.Eta) / omega;
      fac[tof_gamma] = (K.Eta * wp.deta_dHL + wp.dH_dHL * K.Fwhm) / omega;
      fac[tof_kappa] = code == 13 ? K.Kappa / omega : 0.0f;
    }
    // The strain and xi factors are built from the gamma and sigma2 factors, so those must be set
    // first. At xi = 1 the Gaussian parts vanish and the xi factor is hs times the gamma factor.
    const float hs = pi::Ring.hss[static_cast<std::size_t>(n)], xi = PP.Profile_Value(ph, 33, p);
    if (hs >= 1.0e-10f) {
      fac[tof_strain] = xi * 2.7725887f * fac[tof_gamma] / hs + fac[tof_sigma2] * (1.0f - xi) * (1.0f - xi) * d;
      // Converts a full width into a standard deviation: hs = 2.35482 gives w = 1.
      const float w = hs / 2.35482f;
      fac[tof_xi] = hs * fac[tof_gamma] - 2.0f * (1.0f - xi) * fac[tof_sigma2] * w * w * d;
    }

    const float* row = pi::Ring.row(n);
    const double cd = G;
    // The whole row goes in first as if every parameter were of the intensity kind; the loop then
    // adds factor minus 1. For a factor of 0.2 that is 1 - 0.8 = 0.2 of the row.
    pi::Add_Row(point, row, cd);
    for (const auto& [k, kind] : at1(kinds.other, ph))
      pi::Add_Point_Term(point, k, static_cast<double>(fac[kind] - 1.0f) * cd * row[k]);
    if (R.SPEC_REF(r, p)) {
      // The reflection's own parameters, second in the table.
      static constexpr std::array<Tof_Kind, 5> own = {tof_sigma2, tof_gamma, tof_position, tof_sigma2, tof_gamma};
      // First of five consecutive slots holding this reflection's parameters, in the order of the
      // array above; the loop does nothing unless all five lie within the slots.
      const int c0 = R.ICOD(r, p);
      const std::vector<std::uint8_t>& kind = at1(kinds.kind, ph);
      const std::vector<std::uint8_t>& order = at1(kinds.row, ph);
      for (int q = 0; q < 5 && c0 >= 1 && c0 + 4 <= Profile_Parameter_Slots; ++q) {
        const int k = PP.Profile_Number(ph, c0 + q, p) - 1;
        if (k < 0 || k >= npar || order[static_cast<std::size_t>(k)] == 1) continue;
        // Replaces the factor already applied by adding the difference: 0.2 from the table and 0.5
        // here add 0.3.
        const float f = fac[own[static_cast<std::size_t>(q)]] - fac[kind[static_cast<std::size_t>(k)]];
        pi::Add_Point_Term(point, k, f * cd * row[k]);
      }
    }
  }
  pi::Finish_Point(i, p, point, y, refine, pi::Point_Tail::general);
}

void Calc_Profile_Dispatch_Tof(int p, int& negative_gaussian, int& negative_lorentzian) {
  // Has to precede the sweep, whose point function relies on the classification.
  Prepare_Profile_Pattern_Tof(p);
  pi::Sweep_Pattern(p, Calc_Reflection_Profile_Tof, Calc_Profile_Points_Tof, negative_gaussian, negative_lorentzian);
}

}  // namespace tlvr::engine
