// Flipping ratios of polarised-neutron single-crystal data for phases whose
// atoms carry models of their magnetisation density: the nuclear and
// magnetic structure factors of one reflection summed over the phase's
// operators, the two beam intensities with or without extinction, their
// ratio R = I+/I- and the derivatives of R by the magnetic scale, the
// extinction parameters and the model parameters of the atoms.
//
// The magnetic form factor of an atom is its MPOL expansion (a weighted sum
// of <j0> .. <j6>, the same for every operator) or its density model,
// evaluated for every operator along the direction of the rotated
// scattering vector h R_s in the atom's local frame.
#include <algorithm>  // clamp
#include <array>
#include <cmath>  // abs, asin, cos, exp, isfinite, sin, sqrt
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace {

namespace fio = fortran_io;

constexpr int first_extinction_slot = 13;  // Ext1 .. Ext6
constexpr int first_model_slot = 19;
constexpr int model_slots = Atom_Parameter_Slots - first_model_slot + 1;  // 19 .. 64
// Below this I- the ratio has no value: it is taken as 1.
constexpr float vanishing_intensity = 1.0e-10f;

// The scale of a reflection code: 1 .. 5 the profile slots 1 .. 5, 6 slot 12.
int scale_slot_of_code(int code) {
  const int c = std::abs(code);
  if (c >= 1 && c <= 5) return c;
  if (c == 6) return 12;
  return 0;
}

bool is_density_model(std::string_view type) {
  return type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "OCTU" || type == "DISP" || type == "MULT";
}

// DERIV(number) += sign of the multiplier x value.
void add_signed(int number, float multiplier, double value) {
  Engine_Array<float, 1>& deriv = Parameter_Vector.DERIV;
  if (number <= 0 || !deriv.contains({number})) return;
  deriv(number) += static_cast<float>((multiplier < 0.0f ? -1.0 : 1.0) * value);
}

// What one atom leaves for the derivatives: its weight factor, the four
// magnetic sums and the operator sums of the model derivatives.
struct Atom_Terms {
  int atom = 0;
  bool refined_model = false;  // N_t above 3
  double gm_unit = 0.0;        // DW occ
  double w = 0.0;
  double mc1 = 0.0, mc2 = 0.0, ms1 = 0.0, ms2 = 0.0;
  std::array<double, model_slots> dw{}, d1{}, d2{}, d3{}, d4{};
};

// The reflections whose I- vanished, warned once in each cycle.
struct Vanishing_Warnings {
  int cycle = -1;
  std::set<std::pair<int, int>> warned;
  bool operator==(const Vanishing_Warnings&) const = default;
};
Vanishing_Warnings vanishing_warnings = Data_Record(vanishing_warnings);

}  // namespace

void detail::Start_Flipping_Ratio_Pass(int pattern) {
  std::erase_if(vanishing_warnings.warned, [pattern](const std::pair<int, int>& w) { return w.first == pattern; });
}

namespace {

void warn_vanishing_intensity(int pattern, int reflection, const std::array<float, 3>& h) {
  const int cycle = Refinement_Control.Current_Cycle;
  if (cycle != vanishing_warnings.cycle) {
    vanishing_warnings.cycle = cycle;
    vanishing_warnings.warned.clear();
  }
  if (!vanishing_warnings.warned.insert({pattern, reflection}).second) return;
  const std::string text =
      fio::fmt("(A,3F8.2,A)", " => Warning!!, I- vanishes for reflection: ", h, "  The flipping ratio is set to 1");
  Write_Screen_Line(text);
  if (fio::is_unit_open(7)) fio::write_record(7, text);
}

}  // namespace

// ----------------------------------------------------------- extinction
void Flipping_Ratio_Extinction(int pattern, int reflection, int phase, const std::array<float, 3>& hkl, float s2,
                               float AN, float BN, float AM, float BM, Flipping_Extinction& e) {
  e = Flipping_Extinction{};
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const double sum = std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]);
  if (std::lround(sum) == 0 || std::abs(pp.iPow) > 1) return;
  const int model = at1(Phase_Flags, phase).Ext_Model;
  if (model < 1 || model > 4) return;

  const Reflection_Arrays_Type& R = Reflection_Arrays;
  Profile_Parameters_Type& P = Profile_Parameters;
  const float lambda = Integrated_Wavelength(pattern, phase);
  const float sin2_theta = lambda * lambda * s2;
  const float sin_2theta = 2.0f * std::sqrt(std::max(sin2_theta * (1.0f - sin2_theta), 0.0f));
  // A reflection the wavelength cannot reach has no extinction to form.
  if (!(sin2_theta < 1.0f) || !(sin_2theta > 0.0f) || !(s2 > 0.0f)) {
    Raise_Extinction_Warning(hkl);
    return;
  }
  const float G = R.GAM(reflection, pattern);
  const float N = AN * AN + BN * BN, M = AM * AM + BM * BM, re = AN * AM + BN * BM;
  const std::array<float, 3> q = {N + G * (M + 2.0f * re), N + G * (M - 2.0f * re), G * (1.0f - G) * M};
  // dq_k/dA_M and dq_k/dB_M.
  const std::array<std::array<float, 2>, 3> dq = {{{2.0f * G * (AN + AM), 2.0f * G * (BN + BM)},
                                                   {2.0f * G * (AM - AN), 2.0f * G * (BM - BN)},
                                                   {2.0f * G * (1.0f - G) * AM, 2.0f * G * (1.0f - G) * BM}}};
  const auto ext = [&](int i) { return P.Profile_Value(phase, first_extinction_slot + i - 1, pattern); };
  const auto refined = [&](int i) { return P.Profile_Number(phase, first_extinction_slot + i - 1, pattern) != 0; };
  const float lambda3 = lambda * lambda * lambda;

  // A factor without a real value (a negative base) is fixed to 1 for the
  // three terms, as one out of reach.
  const auto not_formed = [&] {
    e = Flipping_Extinction{};
    Raise_Extinction_Warning(hkl);
  };

  switch (model) {
    case 1:
    case 4: {
      // y = (1 + c m)^(-1/2) with m proportional to q: m = mq q.
      const float mq = model == 1 ? 0.001f * lambda3 / sin_2theta : 0.25f * 0.001f * lambda3 / (sin_2theta * s2);
      const std::array<float, 6> t = {hkl[0] * hkl[0], hkl[1] * hkl[1], hkl[2] * hkl[2],
                                      hkl[0] * hkl[1], hkl[0] * hkl[2], hkl[1] * hkl[2]};
      float c = 0.0f;
      if (model == 1) {
        c = ext(1);
      } else {
        for (int i = 1; i <= 6; ++i) c += ext(i) * at1(t, i);
      }
      for (std::size_t k = 0; k < 3; ++k) {
        const float m = mq * q[k];
        const float base = 1.0f + c * m;
        if (!(base > 0.0f) || !std::isfinite(base)) return not_formed();
        const float y = 1.0f / std::sqrt(base);
        const float y3 = y * y * y;
        e.y[k] = y;
        if (model == 1) {
          e.dy[k][0] = -0.5f * m * y3;
        } else {
          for (std::size_t i = 0; i < 6; ++i) e.dy[k][i] = -0.5f * m * y3 * t[i];
        }
        // dy/dq = -c mq y^3 / 2, the same as (y^3 - y) / (2 q) without the
        // division by q.
        const float dy_dq = -0.5f * c * mq * y3;
        e.dyF[2 * k] = dy_dq * dq[k][0];
        e.dyF[2 * k + 1] = dy_dq * dq[k][1];
      }
      return;
    }
    default: {
      const std::array<float, 4> path = {R.REFS(reflection, 1, pattern), lambda / sin_2theta,
                                         R.REFS(reflection, 2, pattern), R.REFS(reflection, 3, pattern)};
      const bool derivatives = refined(1) || refined(2);
      for (std::size_t k = 0; k < 3; ++k) {
        float y = 1.0f, dy_dr = 0.0f, dy_dg = 0.0f, dy_dq = 0.0f;
        Mosaic_Extinction_Factor(q[k], path, ext(1), ext(2), model - 1, y, derivatives ? &dy_dr : nullptr,
                                 derivatives ? &dy_dg : nullptr, &dy_dq);
        e.y[k] = y;
        e.dy[k][0] = dy_dr;
        e.dy[k][1] = dy_dg;
        e.dyF[2 * k] = dy_dq * dq[k][0];
        e.dyF[2 * k + 1] = dy_dq * dq[k][1];
      }
      return;
    }
  }
}

// ------------------------------------------------------ flipping ratio
void Multipole_Structure_Factor(int pattern, int reflection, int phase, int nops, int natoms, int first, int cen,
                                const std::array<float, 3>& h, float s2, float& ratio) {
  namespace cs = crystallographic_symmetry;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const Profile_Parameters_Type& P = Profile_Parameters;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Atom_Parameters_Type& A = Atom_Parameters;
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(phase, pattern);
  const bool derivatives = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2;
  const bool nuclear_given = pp.Nuclear_Sf_Given != 0;
  const bool acentric = cen == 1;
  constexpr double two_pi = 6.283185307179586;

  // The operators: h' = h R_s and h.t_s.
  const int n_ops = std::clamp(nops, 0, std::min<int>(static_cast<int>(sym.Rot_Index.size()),
                                                      static_cast<int>(sym.Op_Translation.size())));
  std::vector<std::array<float, 3>> hp(static_cast<std::size_t>(n_ops));
  std::vector<double> ht(static_cast<std::size_t>(n_ops));
  for (std::size_t s = 0; s < hp.size(); ++s) {
    const int index = sym.Rot_Index[s];
    const int r = std::abs(index);
    const float sign = index < 0 ? -1.0f : 1.0f;
    std::array<float, 3> g{};
    if (r >= 1 && r <= static_cast<int>(cs::reference_rotations.size())) {
      const auto& rot = cs::reference_rotations[static_cast<std::size_t>(r - 1)];
      for (std::size_t i = 0; i < 3; ++i)
        g[i] = sign * static_cast<float>(h[0] * static_cast<float>(rot[0][i]) + h[1] * static_cast<float>(rot[1][i]) +
                                         h[2] * static_cast<float>(rot[2][i]));
    }
    hp[s] = g;
    const auto& t = sym.Op_Translation[s];
    ht[s] = static_cast<double>(h[0]) * t[0] + static_cast<double>(h[1]) * t[1] + static_cast<double>(h[2]) * t[2];
  }

  first = std::clamp(first, 0, Max_Atoms);
  natoms = std::clamp(natoms, 0, Max_Atoms - first);
  double AN = 0.0, BN = 0.0, AMu = 0.0, BMu = 0.0;  // nuclear, magnetic before the scale
  std::vector<Atom_Terms> terms;
  terms.reserve(static_cast<std::size_t>(natoms));
  Model_Form_Factor_Derivatives d;

  for (int i = 1; i <= natoms; ++i) {
    const int a = first + i;
    const std::string_view type = text::trimmed(at1(A.Atom_Type, a));
    const bool model = is_density_model(type);
    const bool mpol = type == "MPOL";
    const double dw = std::exp(-static_cast<double>(A.Atom_Value(a, 4)) * s2);
    const int isp = Atom_Species(a, 1, pattern);
    const int species = std::abs(isp);
    const bool known = species >= 1 && species <= Max_Scattering_Entries;
    const double b1 = known ? Species_Dfp(species, pattern) : 0.0;
    const double b2 = known ? Species_Dfpp(species, pattern) : 0.0;
    const std::array<double, 6> beta = {A.Atom_Value(a, 13), A.Atom_Value(a, 14), A.Atom_Value(a, 15),
                                        A.Atom_Value(a, 16), A.Atom_Value(a, 17), A.Atom_Value(a, 18)};
    const std::array<double, 3> x = {A.Atom_Value(a, 1), A.Atom_Value(a, 2), A.Atom_Value(a, 3)};

    Atom_Terms t;
    t.atom = a;
    t.refined_model = at1(A.N_t, a) > 3;
    // The magnetic set-up: no magnetic scattering, the MPOL weight, or a
    // model evaluated per operator.
    const bool magnetic = isp <= 0;
    const bool per_operator = magnetic && !mpol;
    const bool evaluates_model = per_operator && model && isp < 0;
    float F1 = 0.0f, F2 = 0.0f;
    if (!magnetic) {
      t.w = 0.0;
    } else if (mpol) {
      float w = 0.0f, unused = 0.0f;
      Mpol_Form_Factor(pattern, std::abs(Atom_Species(a, 2, pattern)), a, s2, w, unused, derivatives ? &d : nullptr);
      t.w = w;
      if (derivatives)
        for (int k = 0; k < model_slots; ++k) t.dw[static_cast<std::size_t>(k)] = d.dF1_of(first_model_slot + k);
      F1 = 1.0f;
      F2 = 0.0f;
    } else {
      t.w = 1.0;
    }
    crystal_metrics::Mat3<float> L{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    if (evaluates_model) {
      const int record = at1(A.Spc, a);
      if (record >= 1 && record <= static_cast<int>(Multipole_Records.size()))
        L = at1(Multipole_Records, record).Local_Axes;
    }

    double ac_re = 0.0, ac_im = 0.0, as_re = 0.0, as_im = 0.0;
    for (std::size_t s = 0; s < hp.size(); ++s) {
      const std::array<float, 3>& g = hp[s];
      const double turns = static_cast<double>(g[0]) * x[0] + static_cast<double>(g[1]) * x[1] +
                           static_cast<double>(g[2]) * x[2] + ht[s];
      const double phi = static_cast<double>(static_cast<float>(two_pi * turns));
      const double gx = g[0], gy = g[1], gz = g[2];
      const double T = std::exp(-(beta[0] * gx * gx + beta[1] * gy * gy + beta[2] * gz * gz +
                                  2.0 * (beta[3] * gx * gy + beta[4] * gx * gz + beta[5] * gy * gz)));
      // Without the sine sums (cen not 1) the sine of the imaginary part of
      // a model form factor is still needed (below).
      const double c = T * std::cos(phi), sine = T * std::sin(phi), sn = acentric ? sine : 0.0;
      float f_re = 1.0f, f_im = 0.0f;
      if (isp < 0 && !nuclear_given) Form_Factor_Objects(pattern, phase, isp, a, s2, g, f_re, f_im, nullptr, nullptr);
      if (evaluates_model) {
        // The scattering vector of this operator's image in the atom's
        // local frame.
        const crystal_metrics::Vec3<float> u = reflections_utilities::unit_cart_hklr(g, cell);
        std::array<float, 3> v{};
        for (std::size_t r = 0; r < 3; ++r) v[r] = L[r][0] * u[0] + L[r][1] * u[1] + L[r][2] * u[2];
        F1 = 0.0f;
        F2 = 0.0f;
        Multipole_Type_Dispatch(pattern, a, s2, v, F1, F2, derivatives ? &d : nullptr);
        if (derivatives)
          for (int k = 0; k < model_slots; ++k) {
            const auto e = static_cast<std::size_t>(k);
            const double p1 = d.dF1_of(first_model_slot + k), p2 = d.dF2_of(first_model_slot + k);
            t.d1[e] += c * p1;
            t.d2[e] += sn * p1;
            t.d3[e] += c * p2;
            t.d4[e] += sine * p2;
          }
      }
      if (!nuclear_given) {
        ac_re += f_re * c;
        ac_im += f_im * c;
        as_re += f_re * sn;
        as_im += f_im * sn;
      }
      t.mc1 += c * F1;
      t.mc2 += c * F2;
      t.ms1 += sn * F1;
      t.ms2 += sine * F2;
    }
    const double occ = A.Atom_Value(a, 5);
    if (!nuclear_given) {
      const double g1 = b1 * dw * occ, g2 = b2 * dw * occ;
      AN += g1 * (ac_re - as_im) - g2 * (as_re + ac_im);
      BN += g2 * (ac_re - as_im) + g1 * (as_re + ac_im);
    }
    t.gm_unit = dw * occ;
    // A centric sum (cen not 1) runs over one of each pair of operators
    // related by the inversion at the origin; the partner's form factor is
    // the complex conjugate (a real density), so each pair gives 2 (F1 cos -
    // F2 sin) and no imaginary part.
    if (!acentric) t.mc2 = 0.0;
    const double gm = t.gm_unit * t.w;
    AMu += gm * (t.mc1 - t.ms2);
    BMu += gm * (t.ms1 + t.mc2);
    terms.push_back(t);
  }
  if (nuclear_given) {
    AN = R.REFS(reflection, 5, pattern);
    BN = R.REFS(reflection, 6, pattern);
  }

  // The magnetic scale of the reflection's code.
  const int code = R.ICOD(reflection, pattern);
  const int scale_slot = scale_slot_of_code(code);
  float S = 0.0f;
  if (scale_slot == 0) {
    Error_Message_Box("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  } else {
    S = P.Profile_Value(phase, scale_slot, pattern);
  }
  const double AM = S * AMu, BM = S * BMu;

  const double q2 = R.GAM(reflection, pattern);
  const double N = AN * AN + BN * BN, M = AM * AM + BM * BM, X = AN * AM + BN * BM;
  if (Reflection_Arrays.Magnetic_FF.contains({reflection, pattern}))
    R.Magnetic_FF(reflection, pattern) = static_cast<float>(M);
  const auto c_real = static_cast<double>(cen);
  R.GGI(reflection, pattern) = static_cast<float>(c_real * AN);
  R.CCI(reflection, pattern) = static_cast<float>(c_real * BN);
  R.ASFA(reflection, pattern) = static_cast<float>(c_real * AM);
  R.BSFA(reflection, pattern) = static_cast<float>(c_real * BM);

  // The two intensities and their gradients by A_M' and B_M'.
  const double pp_ = pp.polarp, pm = pp.polarm;
  double Ip = 0.0, Im = 0.0, dIp_dA = 0.0, dIp_dB = 0.0, dIm_dA = 0.0, dIm_dB = 0.0;
  Flipping_Extinction e;
  const bool extinction = at1(Phase_Flags, phase).Ext_Model != 0;
  const double Np = N + q2 * q2 * M, Fp = Np + 2.0 * q2 * X, Fm = Np - 2.0 * q2 * X, Sf = q2 * (1.0 - q2) * M;
  const double cp1 = (1.0 + pp_) / 2.0, cp2 = (1.0 - pp_) / 2.0, cm1 = (1.0 - pm) / 2.0, cm2 = (1.0 + pm) / 2.0;
  if (!extinction) {
    Ip = N + q2 * M + 2.0 * pp_ * q2 * X;
    Im = N + q2 * M - 2.0 * pm * q2 * X;
    dIp_dA = 2.0 * q2 * AM + 2.0 * pp_ * q2 * AN;
    dIp_dB = 2.0 * q2 * BM + 2.0 * pp_ * q2 * BN;
    dIm_dA = 2.0 * q2 * AM - 2.0 * pm * q2 * AN;
    dIm_dB = 2.0 * q2 * BM - 2.0 * pm * q2 * BN;
  } else {
    Flipping_Ratio_Extinction(pattern, reflection, phase, h, s2, static_cast<float>(AN), static_cast<float>(BN),
                              static_cast<float>(AM), static_cast<float>(BM), e);
    const double y1 = e.y[0], y2 = e.y[1], y3 = e.y[2];
    Ip = y1 * cp1 * Fp + y2 * cp2 * Fm + y3 * Sf;
    Im = y1 * cm1 * Fp + y2 * cm2 * Fm + y3 * Sf;
    const double dFp_dA = 2.0 * q2 * q2 * AM + 2.0 * q2 * AN, dFp_dB = 2.0 * q2 * q2 * BM + 2.0 * q2 * BN;
    const double dFm_dA = 2.0 * q2 * q2 * AM - 2.0 * q2 * AN, dFm_dB = 2.0 * q2 * q2 * BM - 2.0 * q2 * BN;
    const double dSf_dA = 2.0 * q2 * (1.0 - q2) * AM, dSf_dB = 2.0 * q2 * (1.0 - q2) * BM;
    const auto grad = [&](double c1, double c2, double dy1, double dy2, double dy3, double dFp, double dFm,
                          double dSf) {
      return c1 * (dy1 * Fp + y1 * dFp) + c2 * (dy2 * Fm + y2 * dFm) + dy3 * Sf + y3 * dSf;
    };
    dIp_dA = grad(cp1, cp2, e.dyF[0], e.dyF[2], e.dyF[4], dFp_dA, dFm_dA, dSf_dA);
    dIp_dB = grad(cp1, cp2, e.dyF[1], e.dyF[3], e.dyF[5], dFp_dB, dFm_dB, dSf_dB);
    dIm_dA = grad(cm1, cm2, e.dyF[0], e.dyF[2], e.dyF[4], dFp_dA, dFm_dA, dSf_dA);
    dIm_dB = grad(cm1, cm2, e.dyF[1], e.dyF[3], e.dyF[5], dFp_dB, dFm_dB, dSf_dB);
  }

  // A vanishing I- leaves the ratio without a value: 1, and no derivative.
  const bool vanishing = !(std::abs(Im) >= vanishing_intensity) || !std::isfinite(Ip / Im);
  const double Rr = vanishing ? 1.0 : Ip / Im;
  ratio = static_cast<float>(Rr);
  if (vanishing) warn_vanishing_intensity(pattern, reflection, h);

  // The phase of F_M'.
  if (Pattern_Slot(pattern).Fou != 0 && R.FHASEN.contains({reflection, pattern})) {
    float angle = 0.0f;
    if (acentric) {
      const float m = static_cast<float>(M);
      float xs = m < 1.0e-5f ? 0.0f : static_cast<float>(BM) / std::sqrt(m);
      xs = std::clamp(xs, -1.0f, 1.0f);
      angle = m < 1.0e-6f ? 0.0f : std::asin(xs);
      if (AM < 0.0) angle = std::numbers::pi_v<float> - angle;
      if (angle < 0.0f) angle += 2.0f * std::numbers::pi_v<float>;
    } else {
      angle = AM >= 0.0 ? 0.0f : 3.1415927f;
    }
    R.FHASEN(reflection, pattern) = angle;
  }

  if (!derivatives || vanishing) return;
  const double dR_dA = (dIp_dA - Rr * dIm_dA) / Im, dR_dB = (dIp_dB - Rr * dIm_dB) / Im;
  // The scale: dR/dS = (A_M'/S) dR/dA_M' + (B_M'/S) dR/dB_M', formed from the
  // unscaled sums.
  if (scale_slot != 0)
    add_signed(P.Profile_Number(phase, scale_slot, pattern), P.Profile_Code(phase, scale_slot, pattern),
               AMu * dR_dA + BMu * dR_dB);
  if (extinction) {
    const double Gp = cp1 * Fp, Gm = cm1 * Fp, Hp = cp2 * Fm, Hm = cm2 * Fm;
    for (int i = 1; i <= 6; ++i) {
      const int slot = first_extinction_slot + i - 1;
      const auto k = static_cast<std::size_t>(i - 1);
      add_signed(P.Profile_Number(phase, slot, pattern), P.Profile_Code(phase, slot, pattern),
                 ((Gp - Rr * Gm) * e.dy[0][k] + (Hp - Rr * Hm) * e.dy[1][k] + (1.0 - Rr) * Sf * e.dy[2][k]) / Im);
    }
  }
  for (const Atom_Terms& t : terms) {
    if (!t.refined_model) continue;
    for (int k = 0; k < model_slots; ++k) {
      const int slot = first_model_slot + k;
      const int number = A.Atom_Number(t.atom, slot);
      if (number == 0) continue;
      const auto e_ = static_cast<std::size_t>(k);
      const double dA = t.gm_unit * (t.dw[e_] * (t.mc1 - t.ms2) + t.w * (t.d1[e_] - t.d4[e_]));
      const double dB =
          acentric ? t.gm_unit * (t.dw[e_] * (t.ms1 + t.mc2) + t.w * (t.d2[e_] + t.d3[e_])) : 0.0;
      add_signed(number, A.Atom_Code(t.atom, slot), S * (dR_dA * dA + dR_dB * dB));
    }
  }
}

}  // namespace tlvr::engine
