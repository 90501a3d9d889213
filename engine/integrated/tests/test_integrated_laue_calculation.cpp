// The calculated intensities of a Laue pattern set up from a control file as
// a run sets it up: every observation's intensity against its ingredients,
// the derivatives by the scale, extinction, flux, efficiency and atom
// parameters against central differences, the groups of observations, the
// correction listing of two Laue patterns, and a refinement of intensities
// the engine calculated itself back to the values they were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "integrated_refinement_run.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace {

using namespace tlvr;
using namespace tlvr::engine;
using integrated_test::Integrated_Refinement_Run;
namespace fio = tlvr::fortran_io;

// A Laue pattern of a P 21/c crystal measured with neutrons (Job 1) on two
// images; the incident spectrum, efficiency, extinction and the codes are
// filled by the test.
const std::string laue_pcr = R"(COMM Laue pattern of a P21/c crystal, neutrons
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   {iwg}   0   0   0   0   0   1  10   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
! Files Spectrum Absorption Efficiency  s_min  s_max  Delta
   2   {spectrum}   {absorption}   {efficiency}   0.05  0.40  0.002
laue1.int
laue2.int
{spectrum_lines}{efficiency_lines}!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
     {refined}    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
P 1 21/c 1               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.12000  0.23000  0.34000  0.50000  1.00000   0   0   0    0
              {c_fe}
O1     O      {x_o1}  0.12000  0.07000  0.80000  1.00000   0   0   0    0
              {c_o1}
O2     O      0.77000  0.38000  0.21000  0.90000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  {scale}    {scale2}    0.00000    0.00000    0.00000    0.00000    2
  {c_scale}       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
  {ext}   0.00000   {ext_model}
  {c_ext}
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
)";

// Five points of the incident spectrum between 0.8 and 2.0 angstrom: their
// fluxes, and their codes from parameter `first` on (the middle one fixed,
// since the scale carries the level; none with first 0).
std::string spectrum_points(const std::array<float, 5>& flux, int first) {
  std::string lines;
  int code = first;
  for (int j = 0; j < 5; ++j) {
    const float c = j == 2 || first == 0 ? 0.0f : static_cast<float>(10 * code++ + 1);
    lines += fio::fmt("(3F10.4)", 0.8f + 0.3f * static_cast<float>(j), flux[static_cast<std::size_t>(j)], c) + "\n";
  }
  return lines;
}

const std::array<float, 5> true_flux = {0.6f, 1.0f, 1.3f, 1.1f, 0.7f};

std::map<std::string, std::string> base_keys() {
  return {{"iwg", "0"},
          {"spectrum", "5"},
          {"absorption", "0"},
          {"efficiency", "0"},
          {"spectrum_lines", spectrum_points(true_flux, 0)},
          {"efficiency_lines", ""},
          {"ncy", "  1"},
          {"refined", "0"},
          {"c_fe", "  0.00     0.00     0.00     0.00     0.00"},
          {"x_o1", "0.41000"},
          {"c_o1", "  0.00     0.00     0.00     0.00     0.00"},
          {"scale", "2.00000"},
          {"scale2", "1.50000"},
          {"c_scale", "  0.00       0.00"},
          {"ext", "   0.50000   0.00000   0.00000   0.00000   0.00000   0.00000"},
          {"ext_model", "1"},
          {"c_ext", "  0.00       0.00       0.00       0.00       0.00       0.00       0.00"}};
}

std::string filled(const std::map<std::string, std::string>& changed) {
  return integrated_test::filled_keys(laue_pcr, base_keys(), changed);
}

// One observation of the Laue files: indices, intensity, sigma, beta and
// wavelength (d from the cell).
struct Laue_Line {
  std::array<int, 3> hkl;
  float intensity = 1.0f, sigma = 1.0f;
  float beta = 0.0f, lambda = 1.0f;
  int code = 1;  // 2: the observation takes Scale2 (only in its own files)
};

// The unique reflections of the crystal with 0.05 <= s <= 0.40, each seen at
// one wavelength, every third again as an equivalent at another one and
// every fifth once more as a harmonic-like repeat, the wavelength spread over
// the spectrum and beta over 0..40 degrees; sin(theta) stays below 0.9.
std::vector<Laue_Line> observations() {
  namespace ru = tlvr::reflections_utilities;
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({5.2f, 6.1f, 7.3f}, {90.0f, 104.0f, 90.0f}, cell);
  crystallographic_symmetry::Group_Symmetry_Type group;
  crystallographic_symmetry::set_spacegroup("P 1 21/c 1", group);
  std::vector<ru::Hkl_Short_Type> list(400);
  int count = 0;
  ru::hkl_uni_reflect(cell, group, true, 0.05f, 0.40f, "s", count, list);
  std::vector<Laue_Line> lines;
  for (int j = 0; j < count; ++j) {
    const ru::Hkl_Short_Type& u = list[static_cast<std::size_t>(j)];
    const float s = u.Stl;
    const auto wavelength = [&](int k) {
      const float f = std::fmod(0.618034f * static_cast<float>(k + 1), 1.0f);
      // As the file writes it.
      return std::round(std::min(0.82f + 1.16f * f, 0.9f / s) * 1.0e5f) / 1.0e5f;
    };
    const float beta = std::fmod(13.0f * static_cast<float>(j), 40.0f);
    lines.push_back({u.Hkl, 1.0f, 1.0f, beta, wavelength(j)});
    if (j % 3 == 0)
      lines.push_back({{-u.Hkl[0], u.Hkl[1], -u.Hkl[2]}, 1.0f, 1.0f, 40.0f - beta, wavelength(j + 7)});
    if (j % 5 == 0) lines.push_back({u.Hkl, 1.0f, 1.0f, beta, wavelength(j + 3)});
  }
  return lines;
}

float d_spacing(const std::array<int, 3>& hkl) {
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({5.2f, 6.1f, 7.3f}, {90.0f, 104.0f, 90.0f}, cell);
  const std::array<float, 3> h = {static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
  return 0.5f / tlvr::reflections_utilities::hs_r(h, cell);
}

// The two Laue files of the observations, split in the middle.
std::vector<std::pair<std::string, std::vector<std::string>>> laue_files(const std::vector<Laue_Line>& lines) {
  std::vector<std::string> first = {"first image"}, second = {"second image"};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Laue_Line& l = lines[k];
    const std::string text = fio::fmt("(3I4,2F14.5,F5.1,F10.6,2F7.2,F9.5,2F5.1)", l.hkl, l.intensity, l.sigma, 0.0f,
                                      d_spacing(l.hkl), 0.0f, l.beta, l.lambda, 0.0f, 0.0f);
    (k < lines.size() / 2 ? first : second).push_back(text);
  }
  return {{"laue1.int", first}, {"laue2.int", second}};
}

// The calculated value of every observation that closes a group, by its
// slot, with its derivatives.
struct Observation {
  int r = 0;
  float ic = 0.0f;
  std::vector<float> L;
};
std::vector<Observation> walk(int np, int n = 1) {
  std::vector<Observation> out;
  detail::Walk_Laue_Observations(n, np, [&](int, int r, float ic, const std::vector<float>& L) {
    out.push_back({r, ic, L});
  });
  return out;
}

// The value refined parameter k moves: an atom slot, a profile slot of phase
// 1 or a global slot of pattern 1.
float* parameter(int k) {
  Atom_Parameters_Type& A = Atom_Parameters;
  for (int a = 1; a <= at1(Phase_Flags, 1).Nat; ++a)
    for (int s = 1; s <= Atom_Parameter_Slots; ++s)
      if (A.Atom_Number(a, s) == k) return &A.Atom_Value(a, s);
  Profile_Parameters_Type& P = Profile_Parameters;
  for (int s = 1; s <= Profile_Parameter_Slots; ++s)
    if (P.Profile_Number(1, s, 1) == k) return &P.Profile_Value(1, s, 1);
  for (int s = 1; s <= Global_Parameter_Slots; ++s)
    if (Global_Parameters.Global_Number(s, 1) == k) return &Global_Parameters.Global_Value(s, 1);
  return nullptr;
}

// Refines global slot `slot` of pattern 1 as the next parameter.
void refine_global(int slot) {
  const int k = ++Run_Flags.Refined_Parameter_Count;
  Global_Parameters.Global_Number(slot, 1) = k;
  Global_Parameters.Global_Code(slot, 1) = 1.0f;
}

void expect_derivatives_match(const std::map<int, float>& steps) {
  const int np = Run_Flags.Refined_Parameter_Count;
  ASSERT_GT(np, 0);
  const std::vector<Observation> base = walk(np);
  ASSERT_GT(base.size(), 50u);
  for (int k = 1; k <= np; ++k) {
    float* p = parameter(k);
    ASSERT_NE(p, nullptr) << "parameter " << k;
    const float p0 = *p;
    const float h = steps.contains(k) ? steps.at(k) : 1.0e-3f;
    *p = p0 + h;
    const std::vector<Observation> plus = walk(0);
    *p = p0 - h;
    const std::vector<Observation> minus = walk(0);
    *p = p0;
    ASSERT_EQ(plus.size(), base.size());
    ASSERT_EQ(minus.size(), base.size());
    bool felt = false;
    for (std::size_t o = 0; o < base.size(); ++o) {
      const double numeric = (static_cast<double>(plus[o].ic) - minus[o].ic) / (2.0 * h);
      const double analytic = base[o].L[static_cast<std::size_t>(k - 1)];
      const double rounding = 8.0 * std::numeric_limits<float>::epsilon() * std::abs(base[o].ic) / h;
      EXPECT_NEAR(analytic, numeric, 1.0e-3 * std::abs(numeric) + rounding)
          << "parameter " << k << " (" << Parameter_Vector.NAMPAR(k) << "), observation at slot " << base[o].r;
      felt = felt || analytic != 0.0;
    }
    EXPECT_TRUE(felt) << "parameter " << k;
  }
}

TEST(LaueCalculation, EachObservationIsItsStructureFactorTimesItsCorrections) {
  const std::vector<Laue_Line> lines = observations();
  Integrated_Refinement_Run run(filled({}), laue_files(lines));
  const int top = Dimension_Limits.MaxREFLX;
  ASSERT_EQ(Phase_Pattern(1, 1).NRefl_Obs, static_cast<int>(lines.size()));
  const std::vector<Observation> obs = walk(0);
  ASSERT_EQ(obs.size(), lines.size());
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Laue_Unique_List& u = at1(Laue_Data.Unique, 1);
  // Every observation measures a unique reflection; one structure factor
  // serves all that measure it.
  int repeats = 0;
  std::vector<int> seen(static_cast<std::size_t>(u.Count()) + 1, 0);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int r = top - static_cast<int>(k);
    const int m = Laue_Data.Matched(1, r);
    ASSERT_GE(m, 1) << k;
    if (seen[static_cast<std::size_t>(m)]++ > 0) ++repeats;
    EXPECT_FLOAT_EQ(R.FF(r, 1), u.f2[static_cast<std::size_t>(m - 1)]);
    // 2 FF / sin^2(theta) y Phi / cos(beta), Phi interpolated in the points.
    const Laue_Line& l = lines[k];
    const float s = u.s[static_cast<std::size_t>(m - 1)];
    const float sin_theta = s * l.lambda;
    const float m1 = 0.001f * R.FF(r, 1) * l.lambda * l.lambda * l.lambda / std::sin(2.0f * std::asin(sin_theta));
    const float y = 1.0f / std::sqrt(1.0f + 0.5f * m1);
    const float x = (l.lambda - 0.8f) / 0.3f;
    const int j = std::min(static_cast<int>(x), 3);
    const float flux = true_flux[static_cast<std::size_t>(j)] +
                       (true_flux[static_cast<std::size_t>(j + 1)] - true_flux[static_cast<std::size_t>(j)]) *
                           (x - static_cast<float>(j));
    const float expected = 2.0f * R.FF(r, 1) / (sin_theta * sin_theta) * y * flux / std::cos(l.beta * 3.14159265f / 180.0f);
    EXPECT_NEAR(obs[k].ic, expected, 1.0e-4f * expected) << k;
    EXPECT_NEAR(Laue_Data.Corrections.flux[k], flux, 1.0e-5f) << k;
    EXPECT_FLOAT_EQ(Laue_Data.Corrections.lambda[k], l.lambda) << k;
    EXPECT_NEAR(Laue_Data.Corrections.extinction[k], y, 1.0e-6f) << k;
  }
  EXPECT_GT(repeats, 30);
  EXPECT_EQ(Laue_Data.Corrections.Count, static_cast<int>(lines.size()));
}

TEST(LaueCalculation, DerivativesOfSpectrumEfficiencyExtinctionScaleAndAtomsMatchCentralDifferences) {
  std::string efficiency;
  for (int row = 0; row < 2; ++row) efficiency += "  0.02 -0.03  0.01  0.005 -0.004  0.002\n";
  Integrated_Refinement_Run run(filled({{"refined", "6"},
                                        {"efficiency", "1"},
                                        {"efficiency_lines", efficiency},
                                        {"c_fe", " 11.00    21.00     0.00    31.00     0.00"},
                                        {"c_o1", "  0.00    41.00     0.00     0.00     0.00"},
                                        {"c_scale", " 51.00       0.00"},
                                        {"c_ext", " 61.00  0.00  0.00  0.00  0.00  0.00  0.00"}}),
                                laue_files(observations()));
  ASSERT_EQ(Run_Flags.Refined_Parameter_Count, 6);
  for (int slot : {41, 42, 44, 45, 1, 2, 7}) refine_global(slot);
  std::map<int, float> steps;
  for (int k = 1; k <= 4; ++k) steps[k] = 1.0e-4f;  // positions and B
  steps[3] = 1.0e-2f;
  steps[6] = 1.0e-3f;  // Ext1
  expect_derivatives_match(steps);
}

TEST(LaueCalculation, ChebyshevFluxAndAnisotropicExtinctionDerivativesMatchCentralDifferences) {
  std::string coefficients = "  0.80000   2.00000   1.40000\n   0.3 -0.2  0.1  0.05  0.0  0.0\n";
  for (int row = 1; row < 10; ++row) coefficients += "   0.0  0.0  0.0  0.0  0.0  0.0\n";
  Integrated_Refinement_Run run(
      filled({{"refined", "4"},
              {"spectrum", "1"},
              {"spectrum_lines", coefficients},
              {"c_scale", " 11.00       0.00"},
              {"ext", "   0.20000   0.10000   0.15000   0.02000   0.01000   0.03000"},
              {"ext_model", "4"},
              {"c_ext", " 21.00  31.00  0.00  41.00  0.00  0.00  0.00"}}),
      laue_files(observations()));
  for (int slot : {41, 42, 43, 44}) refine_global(slot);
  std::map<int, float> steps;
  for (int k = 2; k <= 4; ++k) steps[k] = 2.0e-3f;
  expect_derivatives_match(steps);
  // A refined coefficient after the first negligible one gets no derivative.
  Global_Parameters.Global_Value(42, 1) = 0.0f;
  const std::vector<Observation> obs = walk(Run_Flags.Refined_Parameter_Count);
  for (const Observation& o : obs) {
    EXPECT_NE(o.L[4], 0.0f);  // c1
    EXPECT_EQ(o.L[6], 0.0f);  // c3
  }
}

TEST(LaueCalculation, AGroupOfThreeIsFittedOnceAndAWeakObservationDiscardsItsGroup) {
  std::vector<Laue_Line> lines = observations();
  lines.resize(8);
  // From the top: a closing observation; a group r3, r2 (negative) closed by
  // r1; a negative one discarded with the weak one after it; a closing one.
  const std::vector<float> intensity = {500.0f, -5.0f, -5.0f, 500.0f, -5.0f, 0.5f, 500.0f, 500.0f};
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k].intensity = intensity[k];
  Integrated_Refinement_Run run(filled({{"refined", "1"}, {"c_scale", " 11.00       0.00"}}), laue_files(lines));
  Phase_Pattern(1, 1).RMub = 2.0f;
  const std::vector<Observation> obs = walk(1);
  const int top = Dimension_Limits.MaxREFLX;
  ASSERT_EQ(obs.size(), 4u);
  EXPECT_EQ(obs[0].r, top);
  EXPECT_EQ(obs[1].r, top - 3);
  EXPECT_EQ(obs[2].r, top - 6);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const float scale = 2.0f;
  const auto single = [&](int r) { return scale * R.FF(r, 1) * R.CORR(r, 1); };
  EXPECT_NEAR(obs[1].ic, single(top - 1) + single(top - 2) + single(top - 3), 1e-3f * obs[1].ic);
  // The scale derivative of the group is its sum over the scale.
  EXPECT_NEAR(obs[1].L[0], obs[1].ic / scale, 1e-3f * obs[1].L[0]);
  // The normal equations take four observations.
  for (int i = 1; i <= 1; ++i) Parameter_Vector.VX(i) = Parameter_Vector.RJAC(i, i) = 0.0f;
  Calc_Laue_Intensities(1, 1);
  double jtj = 0.0;
  for (const Observation& o : obs) jtj += static_cast<double>(o.L[0]) * o.L[0] / (R.SIGM(o.r, 1) * R.SIGM(o.r, 1));
  EXPECT_NEAR(Parameter_Vector.RJAC(1, 1), jtj, 1e-3 * jtj);
  // An observation of code 0 keeps FF 0 and CORR 1.
  Reflection_Arrays.ICOD(top, 1) = 0;
  walk(0);
  EXPECT_EQ(R.FF(top, 1), 0.0f);
  EXPECT_EQ(R.CORR(top, 1), 1.0f);
}

// Intensities calculated by the engine with the true spectrum, scale, Ext1
// and position, with a small noise of their own sigma, refined back from a
// spectrum off by up to 40 %, a scale off by 25 %, Ext1 off by a factor 2.5
// and x of O1 off by 0.008.
TEST(LaueCalculation, CalculatedIntensitiesRefineBackFromPoorStartingValues) {
  std::vector<Laue_Line> lines = observations();
  {
    Integrated_Refinement_Run made(filled({}), laue_files(lines));
    const std::vector<Observation> obs = walk(0);
    ASSERT_EQ(obs.size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const float noise = 0.3f * static_cast<float>(static_cast<int>((k * 7) % 5) - 2) / 2.0f;
      lines[k].sigma = 0.01f * obs[k].ic + 0.01f;
      lines[k].intensity = obs[k].ic + noise * lines[k].sigma;
    }
  }
  Integrated_Refinement_Run run(filled({{"ncy", " 30"},
                                        {"refined", "7"},
                                        {"spectrum_lines", spectrum_points({0.9f, 0.7f, 1.3f, 1.5f, 0.45f}, 1)},
                                        {"x_o1", "0.41800"},
                                        {"c_o1", " 51.00     0.00     0.00     0.00     0.00"},
                                        {"scale", "1.50000"},
                                        {"c_scale", " 61.00       0.00"},
                                        {"ext", "   0.20000   0.00000   0.00000   0.00000   0.00000   0.00000"},
                                        {"c_ext", " 71.00  0.00  0.00  0.00  0.00  0.00  0.00"}}),
                                laue_files(lines));
  ASSERT_EQ(Run_Flags.Refined_Parameter_Count, 7);
  // The agreement factors are not built yet: the calculation leaves the
  // chi2 of the phase for the cycle's weights and deviations.
  Integrated_Stand_In_Action = [](const std::string& name, int p, int) {
    if (name != "Calc_Laue_Intensities") return;
    std::vector<int> used;
    double sum = 0.0;
    int count = 0;
    detail::Walk_Laue_Observations(p, Run_Flags.Refined_Parameter_Count,
                                   [&](int ph, int r, float ic, const std::vector<float>& L) {
                                     const Reflection_Arrays_Type& R = Reflection_Arrays;
                                     detail::Add_Integrated_Observation_To_Normal_Equations(
                                         p, ph, r, R.FOBS(r, p), R.SIGM(r, p), ic, L, static_cast<int>(L.size()),
                                         true, used);
                                     const double d = (R.FOBS(r, p) - ic) / R.SIGM(r, p);
                                     sum += d * d;
                                     ++count;
                                   });
    at1(at1(Integrated_Chi2, p), 1) =
        static_cast<float>(sum / std::max(count - Run_Flags.Refined_Parameter_Count, 1));
  };
  int status = 0;
  Run_Lsq_Cycles(status, Run_Flags.Refined_Parameter_Count);
  bool converged = false;
  for (const std::string& line : test_support::Recorded_Messages.screen)
    converged = converged || line.find("Convergence reached at this CYCLE") != std::string::npos;
  EXPECT_TRUE(converged);
  const Global_Parameters_Type& G = Global_Parameters;
  for (int j = 0; j < 5; ++j)
    EXPECT_NEAR(G.Global_Value(41 + j, 1), true_flux[static_cast<std::size_t>(j)], 0.01f * true_flux[static_cast<std::size_t>(j)])
        << "flux point " << j + 1;
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 1, 1), 2.0f, 0.02f);
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 13, 1), 0.5f, 0.05f);
  EXPECT_NEAR(Atom_Parameters.Atom_Value(2, 1), 0.41f, 0.001f);
}

}  // namespace
