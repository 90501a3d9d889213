// The form factor of an atom described by symmetry-adapted spherical
// harmonics (Typ SASH) with spherical Bessel radial terms in the atom's local
// Cartesian frame.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_structure_factors_internal.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_spherical_harmonics.h"

namespace tlvr::engine {

namespace {
namespace sh = tlvr::spherical_harmonics;
// Builds an atom's complex form factor as a sum over harmonic terms, each the product of a
// coefficient, an angular harmonic, i^l and the Bessel function j_l(q r0). The sum is multiplied
// by sqrt(4 pi), the scale in slot 20 and the species' scattering factor. The same sums then give
// the derivatives by radius, scale and coefficients.
constexpr double sqrt_4pi = 3.544907701811032;

// i^l.
std::complex<float> i_power(int l) {
  // The double remainder brings negative l into 0..3 too: -1 becomes 3, giving -i.
  switch (((l % 4) + 4) % 4) {
    case 0: return {1.0f, 0.0f};
    case 1: return {0.0f, 1.0f};
    case 2: return {-1.0f, 0.0f};
    default: return {0.0f, -1.0f};
  }
}
}  // namespace

void Harmonic_Form_Factor(int ipat, int iph, int species, int atom, float ss, const std::array<float, 3>& h,
                          float& fr, float& fi, Form_Factor_Derivatives* dff_real, Form_Factor_Derivatives* dff_imag) {
  // An atom without a valid record or without terms leaves with these values, a unit form factor,
  // and with cleared derivatives.
  fr = 1.0f;
  fi = 0.0f;
  const bool arrays = dff_real != nullptr && dff_imag != nullptr;
  if (dff_real) dff_real->fill(0.0f);
  if (dff_imag) dff_imag->fill(0.0f);
  const int spc = Atom_Parameters.Spc[zero_based(atom)];
  if (spc < 1 || spc > static_cast<int>(Sash_Records.size())) return;
  const Sash_Record_Type& rec = at1(Sash_Records, spc);
  const int n = std::clamp(rec.N_Terms, 0, Max_Sash_Terms);
  if (n == 0) return;

  // With s = sin theta / lambda and ss = s^2, q is 4 pi s.
  const float q = 4.0f * std::numbers::pi_v<float> * std::sqrt(ss);
  // Objects carry a negative species number whose magnitude is the place in the list; 0 means no
  // species and a factor of 1.
  const int k = std::abs(species);
  const bool electron = std::abs(Phase_Pattern(iph, ipat).Jtyp) == 4;
  const float f = k >= 1 ? Species_Form_Factor(k, ipat, ss, electron) : 1.0f;
  const float fpp = k >= 1 ? Species_Dfpp(k, ipat) : 0.0f;
  const float r0 = Atom_Parameters.Atom_Value(atom, 19);
  const float p20 = Atom_Parameters.Atom_Value(atom, 20);
  // Kept without the scale because it is the derivative by slot 20, which stays valid when the
  // scale is zero.
  const std::complex<float> f_unscaled(static_cast<float>(sqrt_4pi * f), static_cast<float>(sqrt_4pi * fpp));
  const std::complex<float> F(static_cast<float>(sqrt_4pi * p20 * f), static_cast<float>(sqrt_4pi * p20 * fpp));
  const double x = static_cast<double>(r0) * q;

  // The direction of h' in the atom's frame (the record's matrix, column-major),
  // h' in the phase's cell in the pattern.
  const crystal_metrics::Vec3<float> u = reflections_utilities::unit_cart_hklr(h, Phase_Cell_In_Pattern(iph, ipat));
  std::array<float, 3> v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += rec.Frame[i + 3 * j] * u[j];

  const bool ylmp = rec.Sash_Type == "ylmp";
  std::array<float, Max_Sash_Terms> y{};
  int lmax = 0;
  for (int t = 0; t < n; ++t) {
    const auto& term = rec.Terms[t];
    y[t] = ylmp ? sh::tesseral_harmonic_vector(term[0], term[1], term[2], v)
                : sh::cubic_harmonic_vector(term[0], term[1], v);
    lmax = std::max(lmax, term[0]);
  }
  static thread_local std::vector<double> sj, dj;
  int nm = 0;
  sh::spherical_bessel_jn(lmax, x, nm, sj, dj);
  // Orders above nm, the highest one computed, count as zero; the buffers are reused between calls
  // and could hold old values.
  for (int l = std::max(nm + 1, 0); l <= lmax; ++l) sj[l] = dj[l] = 0.0;

  std::complex<double> s_sum(0.0, 0.0), d_sum(0.0, 0.0);
  for (int t = 0; t < n; ++t) {
    const int l = rec.Terms[t][0];
    if (l < 0) continue;
    const float c = Atom_Parameters.Atom_Value(atom, 20 + t + 1);
    const std::complex<float> cy = c * y[t] * i_power(l);
    // The sum is rounded to single precision after each term, so its last digits depend on the
    // order of the terms.
    s_sum = std::complex<double>(std::complex<float>(s_sum + std::complex<double>(cy) * sj[l]));
    d_sum += std::complex<double>(cy) * dj[l];
  }
  const std::complex<float> S(s_sum);
  const std::complex<float> value = S * F;
  fr = value.real();
  fi = value.imag();

  if (!arrays || !Derivatives_Wanted(iph)) return;
  auto put = [&](int slot, std::complex<float> d) {
    // Slots without a refined parameter keep the zero set on entry.
    if (Atom_Parameters.Atom_Number(atom, slot) == 0) return;
    (*dff_real)[slot - 1] = d.real();
    (*dff_imag)[slot - 1] = d.imag();
  };
  // The radius enters through x = q r0, so the chain rule brings a factor q to the sum over j_l'.
  put(19, q * std::complex<float>(d_sum) * F);
  put(20, f_unscaled * S);
  for (int t = 0; t < n; ++t) {
    const int l = rec.Terms[t][0];
    // Term t belongs to slot 21 + t, so terms past slot 64 have no place in the arrays.
    if (l < 0 || 20 + t + 1 > Form_Factor_Slots) continue;
    // The coefficient itself is left out, so a term that starts at zero can still be refined.
    put(20 + t + 1, i_power(l) * static_cast<float>(sj[l]) * y[t] * F);
  }
}

}  // namespace tlvr::engine
