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
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "integrated_refinement_run.h"
#include "laue_test_data.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace {

using namespace tlvr;
using namespace tlvr::engine;
using integrated_test::Integrated_Refinement_Run;
namespace fio = tlvr::fortran_io;

using namespace laue_test;

std::string filled(const std::map<std::string, std::string>& changed) {
  return integrated_test::filled_keys(laue_pcr, base_keys(), changed);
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
  // The engine's agreement factors gave the chi2 of the weights: that of
  // the noise, near 1 or below.
  EXPECT_GT(at1(at1(Integrated_Chi2, 1), 1), 0.0f);
  EXPECT_LT(at1(at1(Integrated_Chi2, 1), 1), 2.0f);
  EXPECT_LT(Phase_Pattern(1, 1).R_Bragg, 2.0f);
}

// ------------------------------------------------------------ agreement

// The first `count` observations with the intensities and sigmas given.
std::vector<Laue_Line> with_intensities(const std::vector<float>& intensity, float sigma) {
  std::vector<Laue_Line> lines = observations();
  lines.resize(intensity.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    lines[k].intensity = intensity[k];
    lines[k].sigma = sigma;
  }
  return lines;
}

// The factors recomputed from the calculated values of the slots: scale 2
// (code 1), groups closed by the first non-negative observation, a group
// below RMub sigma excluded, variance sigma^2 (or `variance` when given).
struct Hand_Factors {
  double rf2 = 0, rf2w = 0, rf = 0, chi2 = 0;
  std::vector<double> dsig;  // of the closing observations, top down
};
Hand_Factors hand_factors(int count, float rmub, double variance = 0.0) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Integrated_Stats_Type& stats = Phase_Integrated_Stats(1, 1);
  const int top = Dimension_Limits.MaxREFLX;
  double g = 0, sa = 0, sb = 0, sw = 0, so = 0;
  Hand_Factors h;
  for (int r = top; r > top - count; --r) {
    g += 2.0 * R.FF(r, 1) * R.CORR(r, 1);
    const double fo = R.FOBS(r, 1), sigma = R.SIGM(r, 1);
    if (fo < 0.0) continue;
    if (fo < rmub * sigma) {
      h.dsig.push_back(0.0);
    } else {
      const double v = variance > 0.0 ? variance : sigma * sigma;
      sb += std::abs(fo - g);
      sa += std::abs(std::sqrt(fo) - std::sqrt(g));
      sw += (fo - g) * (fo - g) / v;
      so += fo * fo / v;
      h.dsig.push_back((fo - g) / std::sqrt(v));
    }
    g = 0;
  }
  h.rf2 = 100.0 * sb / stats.SumF2;
  h.rf = 100.0 * sa / stats.SumF;
  h.rf2w = 100.0 * std::sqrt(sw / so);
  h.chi2 = sw / stats.Nobserv;
  return h;
}

const std::vector<float> agreement_intensities = {500.0f, -5.0f, 400.0f, 300.0f, 1.0f, 200.0f,
                                                  -3.0f,  -4.0f, 100.0f, 50.0f,  80.0f, 60.0f};

// A (negative, non-negative) pair and a group of three form one group each;
// 1.0 below RMub sigma = 4 is excluded. Iwg 0 weighs by sigma^2, Iwg 1 by
// the mean variance; RMuc 1 scales by a stored chi2 of 2.0 but not of 0.05.
TEST(LaueAgreement, FactorsEqualAHandRecomputationAndTheWeightsFollowIwgAndRMuc) {
  const std::vector<Laue_Line> lines = with_intensities(agreement_intensities, 2.0f);
  Integrated_Refinement_Run run(filled({}), laue_files(lines));
  const int count = static_cast<int>(lines.size());
  Phase_Pattern(1, 1).RMub = 2.0f;
  walk(0);
  Laue_Agreement_Factors(1, 1, 2, 0);
  const Hand_Factors h = hand_factors(count, 2.0f);
  const float chi2 = at1(at1(Integrated_Chi2, 1), 1);
  EXPECT_NEAR(chi2, h.chi2, 1.0e-4 * h.chi2);
  EXPECT_NEAR(Phase_Pattern(1, 1).R_Bragg, h.rf2, 1.0e-4 * h.rf2);

  // RMuc 1: a stored chi2 of 0.05 leaves the variances, 2.0 doubles them.
  Phase_Pattern(1, 1).RMuc = 1.0f;
  at1(at1(Integrated_Chi2, 1), 1) = 0.05f;
  Laue_Agreement_Factors(1, 1, 2, 0);
  EXPECT_NEAR(at1(at1(Integrated_Chi2, 1), 1), h.chi2, 1.0e-4 * h.chi2);
  at1(at1(Integrated_Chi2, 1), 1) = 2.0f;
  Laue_Agreement_Factors(1, 1, 2, 0);
  EXPECT_NEAR(at1(at1(Integrated_Chi2, 1), 1), h.chi2 / 2.0, 1.0e-4 * h.chi2);
  Phase_Pattern(1, 1).RMuc = 0.0f;

  // Iwg 1: one variance for every group.
  Pattern_Slot(1).Iwg = 1;
  const float mean_variance = Phase_Integrated_Stats(1, 1).MeanVariance;
  ASSERT_GT(mean_variance, 0.0f);
  Laue_Agreement_Factors(1, 1, 2, 0);
  const Hand_Factors h1 = hand_factors(count, 2.0f, mean_variance);
  EXPECT_NEAR(at1(at1(Integrated_Chi2, 1), 1), h1.chi2, 1.0e-4 * h1.chi2);
  Pattern_Slot(1).Iwg = 0;

}

// A calculation run (Cry 4) takes the calculated values as observations:
// every single-reflection group has Delta 0.
TEST(LaueAgreement, ACalculationRunReproducesTheCalculatedValues) {
  const std::vector<Laue_Line> singles = with_intensities(std::vector<float>(8, 100.0f), 2.0f);
  Integrated_Refinement_Run calculation(filled({}), laue_files(singles));
  walk(0);
  Run_Flags.Cry = 4;
  Laue_Agreement_Factors(1, 1, 2, 0);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  for (int r = top; r > top - 8; --r) EXPECT_FLOAT_EQ(R.FOBS(r, 1), 2.0f * R.FF(r, 1) * R.CORR(r, 1));
  EXPECT_EQ(Phase_Pattern(1, 1).R_Bragg, 0.0f);
  EXPECT_EQ(at1(at1(Integrated_Chi2, 1), 1), 0.0f);
}

// Within the run's text files: the lines of a file of the scratch directory.
std::vector<std::string> lines_of(const Integrated_Refinement_Run& run, const std::string& name) {
  return test_support::file_lines(run.Directory().path() / name);
}

// The final report: the listing of every observation (open members, closing
// lines with the tag and Dif/sig), the bad-reflection list, the profile file
// (one entry per included group, in increasing s), the Fourier lines of each
// group (sharing f), the summary blocks in .out and .sum whose factors equal
// the recomputation, and the correction file in increasing wavelength.
TEST(LaueAgreement, TheFinalReportListsEveryObservationAndWritesItsFiles) {
  const std::vector<Laue_Line> lines = with_intensities(agreement_intensities, 2.0f);
  Integrated_Refinement_Run run(filled({}), laue_files(lines));
  const int count = static_cast<int>(lines.size());
  Phase_Pattern(1, 1).RMub = 2.0f;
  Pattern_Slot(1).Prf = 1;
  Pattern_Slot(1).Fou = 1;
  Pcr_Title = "COMM Laue test";
  ASSERT_EQ(fio::open_unit(8, "x.sum", fio::Open_Mode::write, fio::File_Status::replace), 0);
  ASSERT_EQ(fio::open_unit(9, "x.fou", fio::Open_Mode::write, fio::File_Status::replace), 0);
  walk(0);
  Laue_Agreement_Factors(1, 1, 1, 1);
  const Hand_Factors h = hand_factors(count, 2.0f);
  fio::close_unit(8);
  fio::close_unit(9);

  // The listing: 12 lines after the heads, open members without Iobs.
  const std::vector<std::string> out = run.Listing();
  const auto head = std::find(out.begin(), out.end(), " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  ASSERT_NE(head, out.end());
  ASSERT_EQ(*(head + 1), "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)     Dif/sig  Flux.Ext.Abs.Eff"
                         "    Sinthet/lamb     Lambda ");
  std::vector<std::string> rows(head + 2, head + 2 + count);
  const std::vector<bool> open = {false, true, false, false, false, false, true, true, false, false, false, false};
  std::size_t closing = 0;
  for (int k = 0; k < count; ++k) {
    const std::string& row = rows[static_cast<std::size_t>(k)];
    const std::string iobs = row.substr(22, 13);
    EXPECT_EQ(iobs.find_first_not_of(' ') == std::string::npos, open[static_cast<std::size_t>(k)]) << row;
    if (open[static_cast<std::size_t>(k)]) continue;
    EXPECT_NEAR(std::stod(row.substr(62, 14)), h.dsig[closing], 1.0e-3 + 1.0e-4 * std::abs(h.dsig[closing])) << row;
    EXPECT_EQ(row.substr(88, 5), k == 4 ? " Excl" : "     ") << row;
    ++closing;
  }
  EXPECT_EQ(closing, h.dsig.size());

  // The summary blocks, in .out and in .sum, with the recomputed factors.
  for (const std::vector<std::string>& file : {out, lines_of(run, "x.sum")}) {
    const auto at = std::find(file.begin(), file.end(), "     R-Factors and Chi2 for Integrated Intensity Pattern #  1");
    ASSERT_NE(at, file.end());
    ASSERT_GE(file.end() - at, 7);
    EXPECT_EQ(*(at + 2), " => Phase:  1");
    const auto value = [&](int k) { return std::stod((at + k)->substr(22)); };
    // g10.3: three significant digits.
    EXPECT_NEAR(value(3), h.rf2, 5.0e-3 * h.rf2);
    EXPECT_NEAR(value(4), h.rf2w, 5.0e-3 * h.rf2w);
    EXPECT_NEAR(value(5), h.rf, 5.0e-3 * h.rf);
    EXPECT_NEAR(value(6), h.chi2, 5.0e-3 * h.chi2);
  }

  // The bad reflections: above 0.6 of the largest |Dif/sig|.
  const std::vector<std::string> bad = lines_of(run, "x_bad_refl.hkl");
  ASSERT_GE(bad.size(), 5u);
  EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  EXPECT_EQ(bad[2], "  => PCR-file:x.pcr");
  double largest = 0;
  for (double d : h.dsig) largest = std::max(largest, std::abs(d));
  std::size_t expected_bad = 0;
  for (double d : h.dsig) expected_bad += std::abs(d) > 0.6 * largest ? 1 : 0;
  EXPECT_EQ(bad.size(), 5u + expected_bad);

  // The profile file: its title without "COMM", one entry per included group.
  std::vector<std::string> profile;
  for (const auto& e : std::filesystem::directory_iterator(run.Directory().path()))
    if (e.path().extension() == ".prf") profile = test_support::file_lines(e.path());
  ASSERT_GE(profile.size(), 2u);
  EXPECT_EQ(profile[0], " Laue test");
  EXPECT_EQ(profile.size(), 2u + h.dsig.size() - 1);
  for (std::size_t k = 3; k < profile.size(); ++k)
    EXPECT_LE(std::stod(profile[k - 1].substr(0, 12)), std::stod(profile[k].substr(0, 12)));

  // The Fourier lines (Fou 1: the phase line, then h k l Fc phase Fo
  // sigmaF): one per member, the members of a group sharing Fo/Fc; the
  // excluded group's line too.
  std::vector<std::string> fourier = lines_of(run, "x.fou");
  ASSERT_EQ(fourier.size(), static_cast<std::size_t>(count) + 1);
  EXPECT_EQ(fourier[0].substr(0, 15), " Phase no.:   1");
  fourier.erase(fourier.begin());
  const auto f_of = [&](std::size_t k) { return std::stod(fourier[k].substr(35, 10)) / std::stod(fourier[k].substr(15, 10)); };
  EXPECT_NEAR(f_of(1), f_of(2), 1.0e-3 * f_of(2));  // the pair of rows 1, 2
  EXPECT_NEAR(f_of(6), f_of(7), 1.0e-3 * f_of(7));  // the group of rows 6 to 8
  EXPECT_NEAR(f_of(7), f_of(8), 1.0e-3 * f_of(8));

  // The corrections in increasing wavelength, the absorption column 1.
  const std::vector<std::string> corrections = lines_of(run, "correction_file.inf");
  ASSERT_EQ(corrections.size(), static_cast<std::size_t>(count) + 1);
  EXPECT_EQ(corrections[0], "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  for (std::size_t k = 1; k < corrections.size(); ++k) {
    EXPECT_EQ(corrections[k].substr(36, 12), "     1.00000");
    if (k > 1) {
      EXPECT_LE(std::stod(corrections[k - 1].substr(12, 12)), std::stod(corrections[k].substr(12, 12)));
    }
  }
}

// With Fou 5 the final report of the run's last phase merges the Fourier
// lines it wrote: x.fou then holds one line per orbit of the 2/m Laue class
// among the observations (neutrons: Friedel pairs merge), each the weighted
// mean of the Fo of its members, and x.mrg counts every line read.
TEST(LaueAgreement, WithFou5TheLastPhaseMergesTheFourierLinesItWrote) {
  const std::vector<Laue_Line> lines = with_intensities(agreement_intensities, 2.0f);
  Integrated_Refinement_Run run(filled({}), laue_files(lines));
  Pattern_Slot(1).Fou = 5;
  ASSERT_EQ(run.Directory().path(), std::filesystem::current_path());
  ASSERT_EQ(fio::open_unit(9, "x.fou", fio::Open_Mode::write, fio::File_Status::replace), 0);
  walk(0);
  // The Fourier lines as the report writes them: phase 1 is not the last
  // phase of a run of two, so nothing merges them yet.
  Run_Flags.Nph = 2;
  Laue_Agreement_Factors(1, 1, 1, 0);
  Run_Flags.Nph = 1;
  ASSERT_TRUE(fio::is_unit_open(9));
  fio::close_unit(9);
  ASSERT_FALSE(std::filesystem::exists("x.mrg"));
  const std::vector<std::string> written = lines_of(run, "x.fou");
  ASSERT_EQ(written.size(), lines.size()) << "one Fourier line per observation with a code";
  // The orbit of a line's indices under 2/m: its largest member.
  const auto orbit_of = [](const std::string& l) {
    std::array<int, 3> h{};
    for (std::size_t c = 0; c < 3; ++c) h[c] = std::stoi(l.substr(4 * c, 4));
    return std::max({h, std::array<int, 3>{-h[0], h[1], -h[2]}, std::array<int, 3>{-h[0], -h[1], -h[2]},
                     std::array<int, 3>{h[0], -h[1], h[2]}});
  };
  std::map<std::array<int, 3>, std::pair<double, double>> orbits;  // sum of w Fo, sum of w
  for (const std::string& l : written) {
    const std::array<int, 3> key = orbit_of(l);
    const double fo = std::stod(l.substr(40, 14)), sigma = std::stod(l.substr(54, 14));
    orbits[key].first += fo / (sigma * sigma);
    orbits[key].second += 1.0 / (sigma * sigma);
  }
  ASSERT_LT(orbits.size(), written.size()) << "the observations hold equivalents";

  // Now the merge itself.
  ASSERT_EQ(fio::open_unit(9, "x.fou", fio::Open_Mode::write, fio::File_Status::replace), 0);
  Laue_Agreement_Factors(1, 1, 1, 0);
  EXPECT_FALSE(fio::is_unit_open(9)) << "the report closes the merged Fourier file";
  const std::vector<std::string> merged = lines_of(run, "x.fou");
  ASSERT_EQ(merged.size(), orbits.size());
  for (const std::string& l : merged) {
    const std::array<int, 3> key = orbit_of(l);
    ASSERT_TRUE(orbits.contains(key)) << l;
    const double mean = orbits[key].first / orbits[key].second;
    EXPECT_NEAR(std::stod(l.substr(12, 14)), mean, 1.0e-5 * mean + 1.0e-5) << l;
  }
  const std::vector<std::string> mrg = lines_of(run, "x.mrg");
  const auto at = std::find_if(mrg.begin(), mrg.end(), [](const std::string& l) {
    return l.rfind(" => Number of reflections read               : ", 0) == 0;
  });
  ASSERT_NE(at, mrg.end());
  EXPECT_EQ(std::stoi(at->substr(48)), static_cast<int>(written.size()));
}

// A phase with a propagation vector but no satellite worth the name
// (SumF_Sat <= 1) prints its satellite factors as 0 after the fundamental
// ones, in .sum and in .out; with a satellite sum above 1 the satellite
// factors are those of the satellite groups, the fundamental ones those of
// the rest.
TEST(LaueAgreement, SatelliteFactorsAreZeroWhenTheSatelliteSumIsAtMostOne) {
  const std::vector<Laue_Line> lines = with_intensities(agreement_intensities, 2.0f);
  Integrated_Refinement_Run run(filled({}), laue_files(lines));
  walk(0);
  at1(Phase_Flags, 1).Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
  const int top = Dimension_Limits.MaxREFLX;
  // The closing observations at the top and three below it are satellites.
  Reflection_Arrays.IHKL(top, 1) = 1;
  Reflection_Arrays.IHKL(top - 3, 1) = 1;
  Integrated_Stats_Type& stats = Phase_Integrated_Stats(1, 1);
  const auto factors = [&](const std::vector<std::string>& file) {
    std::map<std::string, double> v;
    for (const std::string& l : file)
      if (l.size() > 38 && l.find("reflections: ") == 25) v[l.substr(0, 38)] = std::stod(l.substr(38));
    return v;
  };
  const std::string rf2_s = " =>    RF2 - satellite   reflections: ", rf_s = " =>    RF  - satellite   reflections: ",
                    rf2w_s = " =>    RF2w- satellite   reflections: ", rf2_f = " =>    RF2 - fundamental reflections: ";
  for (const float sat : {1.0f, 40.0f}) {
    stats.SumF_Sat = sat;
    stats.SumF2_Sat = 1000.0f;
    ASSERT_EQ(fio::open_unit(8, "x.sum", fio::Open_Mode::write, fio::File_Status::replace), 0);
    Laue_Agreement_Factors(1, 1, 1, 0);
    fio::close_unit(8);
    const std::vector<std::string> sum = lines_of(run, "x.sum");
    std::vector<std::string> order;
    for (const std::string& l : sum)
      if (l.find("reflections: ") == 25) order.push_back(l.substr(0, 38));
    ASSERT_EQ(order.size(), 6u) << sat;
    EXPECT_EQ(order[0], rf2_f);
    EXPECT_EQ(order[3], rf2_s);
    const std::map<std::string, double> v = factors(sum);
    // Groups closed by the observations at the top (500) and top - 3 (300).
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    const double g0 = 2.0 * R.FF(top, 1) * R.CORR(top, 1);
    const double g3 = 2.0 * R.FF(top - 3, 1) * R.CORR(top - 3, 1);
    const double rf = 100.0 * (std::abs(std::sqrt(500.0) - std::sqrt(g0)) + std::abs(std::sqrt(300.0) - std::sqrt(g3))) / 40.0;
    const double rf2 = 100.0 * (std::abs(500.0 - g0) + std::abs(300.0 - g3)) / 1000.0;
    if (sat <= 1.0f) {
      EXPECT_EQ(v.at(rf2_s), 0.0);
      EXPECT_EQ(v.at(rf_s), 0.0);
      EXPECT_EQ(v.at(rf2w_s), 0.0);
    } else {
      EXPECT_NEAR(v.at(rf_s), rf, 5.0e-3 * rf);
      EXPECT_NEAR(v.at(rf2_s), rf2, 5.0e-3 * rf2);
      EXPECT_GT(v.at(rf2w_s), 0.0);
    }
    EXPECT_GT(v.at(rf2_f), 0.0);
    // The same six lines in the listing.
    EXPECT_EQ(factors(run.Listing()).size(), 6u);
  }
}

// When no group differs (every Delta/sigma 0), the bad-reflection list holds
// its header only; an observation with sigma 0 under Iwg 0 is excluded.
TEST(LaueAgreement, AllDeltasZeroLeaveTheHeaderOnlyAndASigmaOfZeroExcludesItsGroup) {
  std::vector<Laue_Line> lines = with_intensities(std::vector<float>(6, 100.0f), 2.0f);
  Integrated_Refinement_Run run(filled({}), laue_files(lines));
  walk(0);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int top = Dimension_Limits.MaxREFLX;
  for (int r = top; r > top - 6; --r) R.FOBS(r, 1) = 2.0f * R.FF(r, 1) * R.CORR(r, 1);
  R.SIGM(top, 1) = 0.0f;
  R.FOBS(top, 1) += 50.0f;
  Laue_Agreement_Factors(1, 1, 1, 1);
  EXPECT_EQ(lines_of(run, "x_bad_refl.hkl").size(), 5u);
  EXPECT_EQ(Phase_Pattern(1, 1).R_Bragg, 0.0f);
  const std::vector<std::string> out = run.Listing();
  const auto head = std::find(out.begin(), out.end(), " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  ASSERT_NE(head, out.end());
  EXPECT_EQ((head + 2)->substr(88, 5), " Excl");
}

// ------------------------------------------------------------- domains

// Two twin domains (the second fraction dependent): the calculated value of
// each observation is Scale1 times its domain's fraction; the fraction and
// scale derivatives match central differences; a reflection of domain 3 of
// three moves both refined fractions by -F2 Scale1 CORR; noise-free data
// made with fractions 0.3 / 0.7 refine back from 0.5 exactly, the engine
// declaring convergence.
std::string domain_keys_more(int domains) {
  return "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
         "   0   0   0   0   0   0  1.0000 1.0000 0.0000 0.0000    0    0    0    " +
         std::to_string(domains) + "\n";
}

void set_domain_codes(int count, int domains) {
  const int top = Dimension_Limits.MaxREFLX;
  for (int k = 0; k < count; ++k) Reflection_Arrays.ICOD(top - k, 1) = 1 + k % domains;
}

// A calculation run (Cry 4) calculates every phase, whatever its Irf: with
// Irf 0 the domain calculator gives every observation the value it has with
// Irf 4; a refinement run leaves such a phase out.
TEST(LaueDomains, ACalculationRunTreatsEveryPhaseWhateverItsIrf) {
  const std::vector<Laue_Line> lines = observations();
  Integrated_Refinement_Run run(filled({{"more_flag", "1"}, {"more", domain_keys_more(2)}, {"scale2", "0.30000"},
                                        {"nscale", ""}}),
                                laue_files(lines));
  set_domain_codes(static_cast<int>(lines.size()), 2);
  const auto refined = Integrated_Refinement_Run::Observations(true, 0);
  ASSERT_GT(refined.size(), 50u);
  Phase_Pattern(1, 1).Irf = 0;
  EXPECT_TRUE(Integrated_Refinement_Run::Observations(true, 0).empty());
  Run_Flags.Cry = 4;
  Phase_Reflection_Count(1, 1) = Phase_Pattern(1, 1).NRefl_Obs;
  const auto calculated = Integrated_Refinement_Run::Observations(true, 0);
  ASSERT_EQ(calculated.size(), refined.size());
  for (std::size_t o = 0; o < refined.size(); ++o) {
    EXPECT_EQ(calculated[o].j, refined[o].j);
    EXPECT_EQ(calculated[o].ic, refined[o].ic);
  }
}

TEST(LaueDomains, FractionsAndScaleTakeTheirDerivativesAndRefineBackExactly) {
  std::vector<Laue_Line> lines = observations();
  const int count = static_cast<int>(lines.size());
  {
    Integrated_Refinement_Run made(filled({{"more_flag", "1"}, {"more", domain_keys_more(2)},
                                           {"scale2", "0.30000"}, {"nscale", ""}}),
                                   laue_files(lines));
    ASSERT_EQ(at1(Phase_Flags, 1).N_Domains, 2);
    ASSERT_TRUE(Run_Flags.Domains_Present);
    set_domain_codes(count, 2);
    std::vector<Integrated_Refinement_Run::Observation> obs = Integrated_Refinement_Run::Observations(true, 0);
    ASSERT_EQ(obs.size(), lines.size());
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    for (std::size_t k = 0; k < obs.size(); ++k) {
      const int j = obs[k].j;
      const float fraction = R.ICOD(j, 1) == 1 ? 0.3f : 0.7f;
      EXPECT_NEAR(obs[k].ic, 2.0f * fraction * R.FF(j, 1) * R.CORR(j, 1), 1.0e-5f * obs[k].ic);
      lines[k].intensity = obs[k].ic;
      lines[k].sigma = 0.01f * obs[k].ic + 0.01f;
      Reflection_Arrays.FOBS(j, 1) = obs[k].ic;
    }
    // The scale estimate of the codes' scales (Scale1 2, Scale2 0.3): the
    // observed over the calculated sums.
    std::vector<float> ratio;
    Estimate_Integrated_Scales(1, ratio);
    ASSERT_EQ(ratio.size(), 1u);
    double so = 0, sc = 0;
    for (std::size_t k = 0; k < obs.size(); ++k) {
      const int j = obs[k].j;
      so += obs[k].ic;
      sc += (R.ICOD(j, 1) == 1 ? 2.0 : 0.3) * R.FF(j, 1) * R.CORR(j, 1);
    }
    EXPECT_NEAR(ratio[0], so / sc, 1.0e-4 * so / sc);
    // With no observation above its threshold nothing is estimated.
    Phase_Pattern(1, 1).RMub = 1.0e9f;
    Estimate_Integrated_Scales(1, ratio);
    EXPECT_EQ(ratio[0], 0.0f);
  }
  {
    // Three domains: a reflection of domain 3 gives both fractions -F2 s CORR.
    Integrated_Refinement_Run three(filled({{"more_flag", "1"}, {"more", domain_keys_more(3)},
                                            {"refined", "2"}, {"scale2", "0.30000"}, {"nscale", ""},
                                            {"c_scale", " 11.00      21.00"}}),
                                    laue_files(lines));
    // The second fraction (Scale3) refined as parameter 3.
    Profile_Parameters.Profile_Value(1, 3, 1) = 0.25f;
    Profile_Parameters.Profile_Number(1, 3, 1) = 3;
    Profile_Parameters.Profile_Code(1, 3, 1) = 1.0f;
    Run_Flags.Refined_Parameter_Count = 3;
    set_domain_codes(count, 3);
    const auto obs = Integrated_Refinement_Run::Observations(true);
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    int seen = 0;
    for (const auto& o : obs) {
      if (R.ICOD(o.j, 1) != 3) continue;
      ++seen;
      const float expected = -R.FF(o.j, 1) * 2.0f * R.CORR(o.j, 1);
      EXPECT_NEAR(o.L[1], expected, 1.0e-5f * std::abs(expected));
      EXPECT_NEAR(o.L[2], expected, 1.0e-5f * std::abs(expected));
      EXPECT_NEAR(o.L[0], 0.45f * R.FF(o.j, 1) * R.CORR(o.j, 1), 1.0e-5f * o.L[0]);
    }
    EXPECT_GT(seen, 10);
    // Every derivative against a central difference.
    const auto base = Integrated_Refinement_Run::Observations(true);
    for (int k = 1; k <= 3; ++k) {
      float* p = Integrated_Refinement_Run::Parameter(k);
      ASSERT_NE(p, nullptr);
      const float p0 = *p, step = 1.0e-3f;
      *p = p0 + step;
      const auto plus = Integrated_Refinement_Run::Observations(true, 0);
      *p = p0 - step;
      const auto minus = Integrated_Refinement_Run::Observations(true, 0);
      *p = p0;
      for (std::size_t o = 0; o < base.size(); ++o) {
        const double numeric = (static_cast<double>(plus[o].ic) - minus[o].ic) / (2.0 * step);
        EXPECT_NEAR(base[o].L[static_cast<std::size_t>(k - 1)], numeric, 1.0e-3 * std::abs(numeric) + 1.0e-3)
            << "parameter " << k;
      }
    }
  }
  // A phase with a propagation vector: a reflection of IHKL 0 is calculated
  // at its integer indices, exactly as without the vector; one of IHKL 1 at
  // its indices plus the vector.
  {
    Integrated_Refinement_Run vk(filled({{"more_flag", "1"}, {"more", domain_keys_more(2)}, {"nscale", ""}}),
                                 laue_files(lines));
    set_domain_codes(count, 2);
    const auto plain = Integrated_Refinement_Run::Observations(true, 0);
    at1(Phase_Flags, 1).Nvk = 1;
    at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
    const auto integer = Integrated_Refinement_Run::Observations(true, 0);
    ASSERT_EQ(integer.size(), plain.size());
    for (std::size_t o = 0; o < plain.size(); ++o) EXPECT_EQ(integer[o].ic, plain[o].ic);
    const int top = Dimension_Limits.MaxREFLX;
    Reflection_Arrays.IHKL(top, 1) = 1;
    const auto shifted = Integrated_Refinement_Run::Observations(true, 0);
    ASSERT_EQ(shifted.size(), plain.size());
    ASSERT_EQ(shifted[0].j, top);
    EXPECT_NE(shifted[0].ic, plain[0].ic);
    for (std::size_t o = 1; o < plain.size(); ++o) EXPECT_EQ(shifted[o].ic, plain[o].ic);
  }
  // N_Domains 1 equals a plain scale refinement: the fraction is 1.
  {
    Integrated_Refinement_Run one(filled({{"more_flag", "1"}, {"more", domain_keys_more(1)}, {"nscale", ""}}),
                                  laue_files(lines));
    const auto with = Integrated_Refinement_Run::Observations(true, 0);
    const auto plain = Integrated_Refinement_Run::Observations(false, 0);
    ASSERT_EQ(with.size(), plain.size());
    for (std::size_t o = 0; o < with.size(); ++o) EXPECT_FLOAT_EQ(with[o].ic, plain[o].ic);
  }
  // The refinement: the fraction from 0.5 and the scale from 1.6.
  Integrated_Refinement_Run run(filled({{"more_flag", "1"}, {"more", domain_keys_more(2)}, {"ncy", " 20"},
                                        {"refined", "2"}, {"scale", "1.60000"}, {"scale2", "0.50000"},
                                        {"nscale", ""}, {"c_scale", " 11.00      21.00"}}),
                                laue_files(lines));
  set_domain_codes(count, 2);
  std::vector<std::string> calls;
  Integrated_Routine_Override = [&calls](std::string_view routine, int, int) {
    calls.emplace_back(routine);
    return false;
  };
  int status = 0;
  Run_Lsq_Cycles(status, Run_Flags.Refined_Parameter_Count);
  bool converged = false;
  for (const std::string& line : test_support::Recorded_Messages.screen)
    converged = converged || line.find("Convergence reached at this CYCLE") != std::string::npos;
  EXPECT_TRUE(converged);
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 1, 1), 2.0f, 1.0e-4f);
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 2, 1), 0.3f, 1.0e-5f);
  EXPECT_LT(at1(at1(Integrated_Chi2, 1), 1), 1.0e-6f);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Calc_Laue_Intensities_Domains"), calls.end());
}

}  // namespace
