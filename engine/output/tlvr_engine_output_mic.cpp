// The microstructure file of a phase in a pattern (<code><p>[_n].mic): its
// explanatory header, one line per listed reflection with the sample's
// integral breadths, apparent size and maximum strain, and the averages over
// the reflections.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_mic_internal.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = fortran_io;
using detail::mic_unit;

namespace {

// Writes one phase's microstructure records to mic_unit, which nothing here opens or closes. The
// order of calls is the header, then Apparent_Size_Strain once for each reflection, then the
// averages. The per-reflection step adds sizes, strains, their squares and their counts to a
// Phase_Analysis_Result kept by the caller, and the averages read nothing else. The sample
// breadths come from the observed widths less the instrumental ones, while size and strain come
// from the phase's profile parameters.
constexpr std::size_t run_code_width = 512;

// The header of a constant-wavelength pattern after line 5.
constexpr std::array<std::string_view, 46> header_tail = {
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",
    "!  The values are given for each individual reflection in order to take into account eventual anisotropic "
    "broadening",
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the reflection is not broadened",
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
    "!   ",
    "!  A summary of Micro-structural model is given at the end of the file.",
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
    "!",
    "!  An apparent size equal to 99999 means no size broadening",
    "!  The following items are output:",
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
    "!      ",
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
    "!     For internal calculations we use beta_TCH  (see below)  ",
    "!      ",
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt profile ",
    "!      ",
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
    "!      ",
    "!      App-size (Angstroms) =  1/(Beta-size)",
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
    "!      ",
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
    "!      ",
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
    "!      ",
    "!      The standard deviations appearing in the global average apparent size and strain is",
    "!      calculated using the different reciprocal lattice directions. ",
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",
    "!      ",
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain    "
    "h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH",
};

// The mean and spread of the counted values: the root of the absolute
// difference between the mean square and the squared mean.
void mean_and_spread(float sum, float sum2, int n, float& mean, float& spread) {
  // n must be above 0, which average_lines checks first. For the values 100 and 300 the sums are
  // 400 and 100000, so the mean is 200 and the spread sqrt(50000 - 40000) = 100.
  const float fn = static_cast<float>(n);
  mean = sum / fn;
  // Equal values can leave a tiny negative difference through rounding; the absolute value keeps
  // the root from giving NaN.
  spread = std::sqrt(std::fabs(sum2 / fn - mean * mean));
}

// The summary of the sizes or of the strains: the mean and spread of the
// counted values, or why there are none.
struct Average_Texts {
  std::string_view layout, average, none, parameter;
};
void average_lines(int n, float sum, float sum2, const Average_Texts& t) {
  if (n > 0) {
    float mean = 0.0f, spread = 0.0f;
    mean_and_spread(sum, sum2, n, mean, spread);
    fio::write_formatted(mic_unit, t.layout, t.average, mean, " (", spread, ")");
    return;
  }
  fio::write_formatted(mic_unit, "(/,A)", t.none);
  fio::write_record(mic_unit, "  Possible reasons: (1) The broadening of reflections is resolution limited");
  fio::write_record(mic_unit, t.parameter);
  fio::write_record(mic_unit, "                    (3) The resolution function is not properly given");
}

}  // namespace

namespace detail {

// A pure Gaussian (eta 0) gives about 1.0645 h and a pure Lorentzian (eta 1) about 1.5708 h. The
// result keeps the unit of h.
float Pv_Integral_Breadth(float h, float eta) { return 0.5f * h / (eta / pi_f + (1.0f - eta) / sqrt_pi_over_ln2); }

Metric_Coefficients Phase_Metric_Of(int phase, int pattern) {
  const auto v = [&](int s) { return Profile_Parameters.Profile_Value(phase, s, pattern); };
  Metric_Coefficients m{};
  m[0][0] = v(6);
  m[1][1] = v(7);
  m[2][2] = v(8);
  // Slots 9 to 11 fill [1][2], [0][2], [0][1], not in row order. The elements below the diagonal
  // stay 0.
  m[1][2] = v(9);
  m[0][2] = v(10);
  m[0][1] = v(11);
  return m;
}

void Tch_Or_Zero(float hg, float hl, float& h, float& eta) {
  // With both widths 0 the Lorentzian share of the total width would be 0/0. The zeros set here
  // give a breadth of 0, which the size and strain tests then read as no broadening.
  if (std::fabs(hg) + std::fabs(hl) < 1.0e-6f) {
    h = eta = 0.0f;
    return;
  }
  Tch_Fwhm_Eta(hg, hl, h, eta);
}

}  // namespace detail

void Write_Mic_Header(int phase, int pattern) {
  // Constant-wavelength patterns (Uni 0) get the whole header, time-of-flight ones (Uni 1) a
  // single line, and other values nothing.
  const int uni = Pattern_Slot(pattern).Uni;
  if (uni == 1) {
    fio::write_record(mic_unit, "!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (uni != 0) return;
  fio::write_record(mic_unit, "!  MICRO-STRUCTURAL ANALYSIS FROM PRADEX (still under development!)");
  fio::write_record(mic_unit, "!  ==================================================================");
  fio::write_formatted(mic_unit, "(2(A,I3),1X,A30)", "!  Pattern No:", pattern, " Phase No: ", phase,
                       text::pad_to(at1(Phase_Commands, phase).Phase_Name, 30));
  fio::write_record(mic_unit, "!  Code of PCR-file: " + text::pad_to(Control_Code, run_code_width));
  fio::write_record(mic_unit, "!  Date and Time   : " + text::pad_to(Run_Start_Date_Time, date_time_text_width));
  for (std::string_view line : header_tail) fio::write_record(mic_unit, line);
}

void Write_Mic_Averages(int /*phase*/, int /*pattern*/, const Phase_Analysis_Result& sums) {
  average_lines(sums.N_Size, sums.Sum_Size, sums.Sum_Size2,
                {"(/,2(A,F9.2),A)", "  Average apparent size   and standard deviation (anisotropy): ",
                 "  Average apparent size cannot be calculated (no size broadening)! ",
                 "                    (2) No size parameter has been refined"});
  average_lines(sums.N_Strain, sums.Sum_Strain, sums.Sum_Strain2,
                {"(2(A,F9.4),A)", "  Average maximum strain and standard deviation (anisotropy): ",
                 "  Average apparent strain cannot be calculated! ",
                 "                    (2) No strain parameter has been refined"});
}

// Widths stay in the unit of the scattering variable until the factor q turns them into reciprocal
// breadths near the end. A reflection leaves early when its phase number is out of range, when it
// is narrower than the instrument allows, or when the pattern is not constant wavelength.
void Apparent_Size_Strain(const Analysed_Reflection& r, Phase_Analysis_Result& sums) {
  const int p = r.Pattern, j = r.Number;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Pattern_Flags_Type& pat = Pattern_Slot(p);
  const Reflection_Code code = Unpack_Reflection_Code(R.IREFS(j, p));
  const int ph = code.phase;
  if (ph < 1 || ph > Max_Phases) return;
  const Metric_Coefficients metric = detail::Phase_Metric_Of(ph, p);
  const auto par = [&](int slot) { return Profile_Parameters.Profile_Value(ph, slot, p); };

  const float d = R.REFS(j, 4, p);
  const float s = 1.0f / d;
  const float position = R.REFS(j, 2, p), h_obs = R.REFS(j, 1, p), eta_obs = R.GAM(j, p);
  float hgo = R.HALFG(j, p);
  const float hlo = R.HALFL(j, p);
  const int ivk = R.IHKL(j, p);

  // Instrumental widths by the scattering variable.
  float hgi = 0.0f, hli = 0.0f;
  if (pat.Uni == 0) {
    // GGI holds a squared Gaussian width, hence the root; CCI is used as a width directly.
    hgi = std::sqrt(R.GGI(j, p));
    hli = R.CCI(j, p);
  } else if (pat.Uni == 1) {
    const Resolution_Table_Type& t = Resolution_Table;
    // For time of flight HALFG is a variance, and 2.35482 = 2 sqrt(2 ln 2) turns its root into a
    // FWHM.
    hgo = 2.35482f * std::sqrt(R.HALFG(j, p));
    // The variance is Sig2 d^4 + Sig1 d^2 + Sig0 in nested form; d = 2 gives 16 Sig2 + 4 Sig1 +
    // Sig0.
    hgi = 2.35482f * std::sqrt((at1(t.Sig2_i, p) * d * d + at1(t.Sig1_i, p)) * d * d + at1(t.Sig0_i, p));
    hli = at1(t.Gamma1_i, p) * d + at1(t.Gamma0_i, p) + at1(t.Gamma2_i, p) * d * d;
  }

  // Sample widths.
  const float hl = hlo - hli;
  // Gaussian widths subtract in squares, Lorentzian ones directly. With hgo 0.10 and hgi 0.06, hg2
  // is 0.0064 and hg 0.08.
  const float hg2 = hgo * hgo - hgi * hgi;
  // hg2 keeps its sign for the resolution test below; the absolute value only keeps this root real
  // until then.
  const float hg = std::sqrt(std::fabs(hg2));
  float h_tch = 0.0f, eta_tch = 0.0f;
  detail::Tch_Or_Zero(hg, hl, h_tch, eta_tch);
  const float beta_vo_raw = detail::Pv_Integral_Breadth(h_obs, eta_obs);
  const float beta_tch_raw = detail::Pv_Integral_Breadth(h_tch, eta_tch);

  // Real indices: a satellite carries its propagation vector.
  const Phase_Block_Type& block = at1(Phase_Blocks, ph);
  // ivk counts propagation vectors from 1; a value outside the list leaves the reflection with its
  // whole indices.
  const bool satellite = at1(Phase_Flags, ph).Nvk != 0 && ivk >= 1 && ivk <= static_cast<int>(block.K_Vector.size());
  std::array<float, 3> real_hkl = {static_cast<float>(code.hkl[0]), static_cast<float>(code.hkl[1]),
                                   static_cast<float>(code.hkl[2])};
  // Indices (1 0 2) with the vector (0 0 0.5) become (1 0 2.5); code.hkl keeps the whole numbers.
  if (satellite)
    for (std::size_t n = 0; n < 3; ++n) real_hkl[n] += at1(block.K_Vector, ivk)[n];

  // A width below the instrument's leaves no sample part to analyse. The line shows the signed hg2
  // and hl, and the return skips the counts and sums, so the averages leave this reflection out. A
  // difference of exactly 0 goes on.
  if (hg2 < 0.0f || hl < 0.0f) {
    fio::write_formatted(mic_unit, "(7F8.4,3I6,I6,A)", s, hgo, hgi, hlo, hli, hg2, hl, code.hkl, ivk,
                         " <- Resolution limited");
    return;
  }
  // Counted from here on: a reflection without size or strain is counted
  // only below, where its line says so.
  bool has_size = true, has_strain = true;
  // The flags are captured by reference, so for a full analysis the call has to come after the
  // tests that clear them.
  const auto count = [&]() {
    if (has_size) ++sums.N_Size;
    if (has_strain) ++sums.N_Strain;
  };

  float dst2 = 0.0f, f_sz = 0.0f;
  // Both models get the real indices, so a satellite is broadened along its own direction; s * s
  // is 1/d^2.
  STRAIN(p, j, real_hkl[0], real_hkl[1], real_hkl[2], ph, dst2, s * s, metric);
  Hkl_Condition_Broadening(p, j, 1, real_hkl[0], real_hkl[1], real_hkl[2], ph, f_sz, s * s, metric);
  // A reflection with parameters of its own: the extra Gaussian (Del_U) and
  // Lorentzian (Del_Y) terms of its group.
  float g_extra = 0.0f, l_extra = 0.0f;
  // For a special reflection ICOD gives g, and the two terms lie 3 and 4 slots further on: g = 20
  // reads slots 23 and 24. The bound keeps the read inside the parameter table.
  const int g = R.SPEC_REF(j, p) ? R.ICOD(j, p) : 0;
  if (g >= 1 && g + 4 <= Profile_Parameter_Slots) {
    g_extra = par(g + 3);
    l_extra = par(g + 4);
  }
  if (pat.Uni != 0) {
    count();
    return;
  }

  const float theta = 0.5f * position;
  const float c0 = math_general::cosd_sp(theta), t = math_general::tand_sp(theta);
  // From s = 2 sin(theta) / lambda, a breadth in 2theta (radians) times cos(theta) / lambda is a
  // breadth in s. Only the first wavelength is used.
  const float q = c0 / pat.Lambda[0];
  const float U = par(3), X = par(15), Y = par(16), gau_siz = par(34), xi = par(33);
  // Strain widths grow with tan(theta) and size widths with 1 / cos(theta). xi shares out the
  // anisotropic strain: 0 puts it all in the Gaussian part, 1 all in the Lorentzian.
  const float hgs = t * std::sqrt(std::fabs(U + g_extra + (1.0f - xi) * (1.0f - xi) * dst2));
  const float hls = (X + xi * std::sqrt(std::fabs(dst2))) * t;
  const float hgz = std::sqrt(std::fabs(gau_siz)) / c0;
  const float hlz = (Y + f_sz + l_extra) / c0;
  float h_s = 0.0f, eta_s = 0.0f, h_z = 0.0f, eta_z = 0.0f;
  detail::Tch_Or_Zero(hgs, hls, h_s, eta_s);
  detail::Tch_Or_Zero(hgz, hlz, h_z, eta_z);

  // 0.027415568 is pi/2 times pi/180: the Lorentzian's ratio of integral breadth to FWHM and
  // degrees to radians in one. 0.018578455 below does the same with the Gaussian ratio 1.0645.
  const float beta_l = hl * 0.027415568f * q;
  const float beta_g =
      std::sqrt(std::fabs((0.018578455f * hgo) * (0.018578455f * hgo) - (0.018578455f * hgi) * (0.018578455f * hgi))) * q;
  float beta = beta_l;
  // Without a Gaussian part k would divide by 0, so beta stays the Lorentzian breadth. With k = 0
  // the denominator is 1 and beta is beta_g; with k = 1 it is about 0.423, so beta is about 2.36
  // beta_g, between beta_l (1.77 beta_g) and the plain sum (2.77 beta_g).
  if (beta_g > 1.0e-8f) {
    const float k = std::fabs(beta_l / (1.7724539f * beta_g));
    beta = beta_g / ((-0.88622695f - 0.234f * std::exp(-2.176f * k)) * k + 0.5f * std::sqrt(detail::pi_f * k * k + 4.0f));
  }
  const float to_reciprocal = 0.017453292f * q;
  const float beta_vo = beta_vo_raw * to_reciprocal;
  const float beta_tch = beta_tch_raw * to_reciprocal;
  const float beta_size = detail::Pv_Integral_Breadth(h_z, eta_z) * to_reciprocal;
  const float beta_strain = detail::Pv_Integral_Breadth(h_s, eta_s) * to_reciprocal;

  // The 99999 is for the printed line only; this default is not added to the sums. A beta_size of
  // 0.002 gives a size of 500.
  float size = 99999.0f, strain = 0.0f;
  if (beta_size < 1.0e-5f) {
    has_size = false;
  } else {
    size = 1.0f / beta_size;
    sums.Sum_Size += size;
    sums.Sum_Size2 += size * size;
  }
  if (beta_strain < 1.0e-5f) {
    has_strain = false;
  } else {
    // This is beta d / 2 scaled by 10000: a breadth of 0.001 at s = 0.5 gives 10.
    strain = 0.5f * beta_strain / s * 10000.0f;
    sums.Sum_Strain += strain;
    sums.Sum_Strain2 += strain * strain;
  }
  count();

  const std::array<float, 9> widths = {s,       hgo,           hgi,         hlo,          hli,
                                       beta_g * 1000.0f, beta_l * 1000.0f, beta * 1000.0f, beta_vo * 1000.0f};
  // 3F6.2 and 3I6 take the same 18 characters, so fractional indices keep the later columns in
  // line.
  if (satellite)
    fio::write_formatted(mic_unit, "(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)", widths, size, strain, real_hkl,
                         position, h_obs, eta_obs, r.Icalc, r.Iobs, beta_tch * 1000.0f);
  else
    fio::write_formatted(mic_unit, "(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)", widths, size, strain, code.hkl,
                         position, h_obs, eta_obs, r.Icalc, r.Iobs, beta_tch * 1000.0f);
}

}  // namespace tlvr::engine
