// The agreement factors of integrated data: RF2, RF, RF2w and Chi2(Intens)
// recomputed from the columns of the final listing for the weighting schemes
// 1, 2 and 3, the variance rescaled by an earlier Chi2 only above 0.1, the
// list of badly fitted reflections, empty sums, and the formatted blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "integrated_refinement_run.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::integrated_test;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

const std::vector<Test_Line> observations = {
    {{1, 0, 0}, 3000.0f, 30.0f, 1}, {{0, 1, 1}, 100.0f, 5.0f, 1},   {{1, 1, 0}, 4000.0f, 40.0f, 1},
    {{-1, 1, 1}, 200.0f, 5.0f, 1},  {{0, 0, 2}, 3000.0f, 30.0f, 1}, {{-1, 0, 2}, 9000.0f, 90.0f, 1},
    {{1, 1, 1}, 3000.0f, 30.0f, 1}, {{2, 1, -3}, 800.0f, 20.0f, 1}, {{-2, 3, 1}, 1.0f, 20.0f, 1}};

// The more line with the factors RMua 1, RMub (threshold) and RMuc.
std::string more_line(float rmub, float rmuc) {
  // Both lines end in a newline because the template puts the space group straight after {more};
  // the keys must also set more_flag to 1. F9.1 just holds the largest threshold used, 1000000.0.
  return "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
         "   0   0   0   0   0   0  1.0000 1.0000 " +
         fio::fmt("(F9.1,1X,F6.3)", rmub, rmuc) + "    0    0    0    0\n";
}

// A closing line of the single-crystal listing: Fo, G and the mark.
struct Listed {
  // dsig is the printed Delta/sigma, observed the absence of a mark, s the value that enters the
  // variance of scheme 3.
  float fo = 0, g = 0, dsig = 0;
  bool observed = false;
  float s = 0;
};

// Each heading clears what was collected, so the last report in the listing wins. The reflections
// start two lines below the heading, and count lines must follow it. Without a heading the result
// is empty, which the callers catch by its size.
std::vector<Listed> listed_reflections(const std::vector<std::string>& listing, std::size_t count) {
  std::vector<Listed> out;
  for (std::size_t i = 0; i + 2 < listing.size(); ++i) {
    if (listing[i] != " => F2cal= scale*Corr*F2") continue;
    out.clear();
    for (std::size_t r = 0; r < count; ++r) {
      const std::string& l = listing[i + 2 + r];
      Listed x;
      // The offsets count from 0 and follow the printed columns: Fo stands in columns 23 to 35, G
      // in 36 to 48. A change of the listing's format has to be repeated here.
      x.fo = std::stof(l.substr(22, 13));
      x.g = std::stof(l.substr(35, 13));
      x.dsig = std::stof(l.substr(62, 14));
      x.observed = l.substr(88, 5) == "     ";
      x.s = std::stof(l.substr(93, 14));
      out.push_back(x);
    }
  }
  return out;
}

struct Expected_Factors {
  double rf2 = 0, rf = 0, rf2w = 0, chi2 = 0;
};

// The factors from the listed columns, the weights by the scheme and the
// sigma of each observation.
Expected_Factors recompute(const std::vector<Listed>& listed, int iwg, float mean_variance, double chi2_before,
                           float rmuc, int npar) {
  // The sums run in double, though the listed values are floats with only the digits printed.
  double sa = 0, sb = 0, sw = 0, sum_f2 = 0, sum_f = 0, sum_f2w = 0;
  int nobs = 0;
  // These values must agree with the WGHT line that the Iwg 3 case writes into its control file,
  // or the expected variances drift from the calculated ones.
  const Weight_Scheme_Type w{false, 0.1f, 0.5f, 0.00005f, 2.0f, 3.0f, 0.25f};
  for (std::size_t r = 0; r < listed.size(); ++r) {
    const Listed& x = listed[r];
    // An unobserved reflection enters neither the sums nor nobs, so it does not change the divisor
    // of the chi2 either.
    if (!x.observed) continue;
    const double sigma = observations[r].sigma;
    const double d = x.fo - x.g;
    double v = sigma * sigma;
    if (iwg == 1) v = mean_variance;
    // With Fo = G = 200 and sigma 5, p is 200 and the variance 25 + 0.04 x 40000 = 1625.
    if (iwg == 2) {
      const double p = (2.0 * x.g + x.fo) / 3.0;
      v = sigma * sigma + 0.04 * p * p;
    }
    // Here p = 0.25 Fo + 0.75 G. With p = 100, s = 0.1 and sigma 5 the variance is 25 + 2 + 0.3 +
    // 100 + 50 = 177.3.
    if (iwg == 3) {
      const double p = w.f * x.fo + (1.0 - w.f) * x.g;
      v = sigma * sigma + w.d + w.e * x.s + (w.a * p) * (w.a * p) + w.b * p;
    }
    // Rescaling divides the new chi2 by the earlier one but leaves RF2w alone, since the factor
    // cancels between sw and sum_f2w.
    if (rmuc > 0.9f && chi2_before > 0.1) v *= chi2_before;
    ++nobs;
    // Only G is made positive before the root; Fo of an observed reflection already is, having
    // passed the sigma threshold.
    sa += std::abs(std::sqrt(x.fo) - std::sqrt(std::abs(x.g)));
    sb += std::abs(d);
    sw += d * d / v;
    sum_f2 += x.fo;
    sum_f += std::sqrt(x.fo);
    sum_f2w += static_cast<double>(x.fo) * x.fo / v;
  }
  // Needs observed reflections and more of them than npar, as no divisor is guarded: eight
  // observed and two parameters give 6.
  Expected_Factors f;
  f.rf2 = 100.0 * sb / sum_f2;
  f.rf = 100.0 * sa / sum_f;
  f.rf2w = 100.0 * std::sqrt(sw / sum_f2w);
  f.chi2 = sw / (nobs - npar);
  return f;
}

TEST(IntegratedAgreement, FactorsOfEachWeightingSchemeFromTheListedColumns) {
  struct Case {
    int iwg;
    float rmuc;
    float chi2_before;
  };
  // The first three cases switch the rescaling off with RMuc 0; the last two keep the plain sigmas
  // and put the earlier chi2 on either side of 0.1.
  for (const Case& c : {Case{1, 0.0f, 0.0f}, Case{2, 0.0f, 0.0f}, Case{3, 0.0f, 0.0f}, Case{0, 1.0f, 0.05f},
                        Case{0, 1.0f, 2.0f}}) {
    const std::string name = "Iwg " + std::to_string(c.iwg) + ", RMuc " + std::to_string(c.rmuc) + ", chi2 " +
                             std::to_string(c.chi2_before);
    // The codes 11.00 and 21.00 make the x of Fe parameter 1 and the first scale parameter 2,
    // matching the refined count of 2 and the npar given to recompute.
    Integrated_Refinement_Run run({{"iwg", std::to_string(c.iwg)},
                                   {"weights", c.iwg == 3 ? "WGHT  0.1  0.5  0.00005  2.0  3.0  0.25  fixed\n" : ""},
                                   {"refined", "2"},
                                   {"more_flag", "1"},
                                   {"more", more_line(3.0f, c.rmuc)},
                                   {"c_fe", " 11.00     0.00     0.00     0.00     0.00"},
                                   {"c_scale", " 21.00       0.00"}},
                                  observations, "1.5406 0 0");
    Calc_Integrated_Intensities(1, 0);
    // Set after the calculation and just before the factors: the same slot supplies the earlier
    // chi2 and then receives the new one.
    at1(at1(Integrated_Chi2, 1), 1) = c.chi2_before;
    const float mean_variance = Phase_Integrated_Stats(1, 1).MeanVariance;
    Integrated_Agreement_Factors(1, 1, 1, 1);
    const std::vector<std::string> listing = run.Listing();
    const std::vector<Listed> listed = listed_reflections(listing, observations.size());
    // Stops here on a short listing, since back() and the lookup of observations by index rely on
    // the full size.
    ASSERT_EQ(listed.size(), observations.size()) << name;
    EXPECT_FALSE(listed.back().observed) << name;  // 1.0 below 3 sigma
    const Expected_Factors e = recompute(listed, c.iwg, mean_variance, c.chi2_before, c.rmuc, 2);
    // The tolerances are relative because the expected values come from rounded columns.
    EXPECT_NEAR(Phase_Pattern(1, 1).R_Bragg, e.rf2, 1.0e-3 * e.rf2) << name;
    EXPECT_NEAR(at1(at1(Integrated_Chi2, 1), 1), e.chi2, 2.0e-3 * e.chi2) << name;
    // The block as printed.
    const std::string block = fio::fmt(
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : "
        "',g10.3/' =>    Chi2(Intens): ',g10.3)",
        1, static_cast<float>(e.rf2), static_cast<float>(e.rf2w), static_cast<float>(e.rf),
        static_cast<float>(e.chi2));
    // Keeps the last block found; if none is printed, the empty string fails the comparison.
    std::string printed;
    for (std::size_t i = 0; i < listing.size(); ++i)
      if (listing[i] == " => Phase:  1" && i + 4 < listing.size())
        printed = listing[i] + "\n" + listing[i + 1] + "\n" + listing[i + 2] + "\n" + listing[i + 3] + "\n" +
                  listing[i + 4];
    EXPECT_EQ(printed, block) << name;
  }
}

// The bad-reflection list takes |Delta/sigma| strictly above 0.6 times the
// maximum of the last cycle report; every final report writes it anew.
TEST(IntegratedAgreement, BadReflectionsAboveSixTenthsOfTheMaximum) {
  Integrated_Refinement_Run run({{"refined", "0"}}, observations, "1.5406 0 0");
  Calc_Integrated_Intensities(1, 0);
  // The report with third argument 0 leaves the maximum in Max_Dif_Sig; the final report below,
  // with 1, takes its threshold from it.
  Integrated_Agreement_Factors(1, 1, 0, 1);
  const float max = Max_Dif_Sig;
  ASSERT_GT(max, 0.0f);
  Integrated_Agreement_Factors(1, 1, 1, 1);
  const std::vector<Listed> listed = listed_reflections(run.Listing(), observations.size());
  ASSERT_EQ(listed.size(), observations.size());
  // A maximum that puts one reflection exactly at 0.6 of it.
  float at = 0.0f;
  // Takes the last observed reflection that lies below the maximum and is clearly different from
  // zero.
  for (const Listed& x : listed)
    if (x.observed && std::abs(x.dsig) > 1.0f && std::abs(x.dsig) < max) at = std::abs(x.dsig);
  ASSERT_GT(at, 0.0f);
  // Read again after each final report, because the file is rewritten.
  const auto bad_lines = [] { return file_lines("x_bad_refl.hkl"); };
  std::vector<std::string> bad = bad_lines();
  ASSERT_GE(bad.size(), 5u);
  EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  EXPECT_EQ(bad[2], "  => PCR-file:x.pcr");
  std::size_t above = 0;
  // Unobserved reflections count here too; the file holds five heading lines and then one line for
  // each reflection above the threshold.
  for (const Listed& x : listed)
    if (std::abs(x.dsig) > 0.6f * max) ++above;
  EXPECT_EQ(bad.size(), 5u + above);
  // The reflection at exactly 0.6 x max is not listed.
  float m = at / 0.6f;
  while (0.6f * m < at) m = std::nextafter(m, 0.0f);
  while (0.6f * m > at) m = std::nextafter(m, 1.0e30f);
  const float listed_at = std::stof(fio::fmt("(F14.4)", at));
  // Replacing the maximum moves the threshold without recalculating any intensity.
  Max_Dif_Sig = m;
  Integrated_Agreement_Factors(1, 1, 1, 1);
  bad = bad_lines();
  std::size_t strictly = 0;
  for (const Listed& x : listed)
    if (std::abs(x.dsig) > 0.6f * m && std::abs(x.dsig) != listed_at) ++strictly;
  EXPECT_EQ(bad.size(), 5u + strictly);
  // Delta/sigma is read from column 49 onwards of each reflection line.
  for (std::size_t i = 5; i < bad.size(); ++i) EXPECT_NE(std::abs(std::stof(bad[i].substr(48))), listed_at) << bad[i];
}

// Without an observation every sum is empty: the factors print as 0 and the
// chi2 is divided by 1 with one warning naming the phase and the pattern.
TEST(IntegratedAgreement, EmptySumsGiveZerosAndTheWarning) {
  // The threshold of 1.0e6 sigma rejects the only reflection, which has 3000 / 30 = 100 sigma.
  Integrated_Refinement_Run run({{"refined", "0"}, {"more_flag", "1"}, {"more", more_line(1.0e6f, 0.0f)}},
                                {{{1, 0, 0}, 3000.0f, 30.0f, 1}}, "1.5406 0 0");
  Calc_Integrated_Intensities(1, 0);
  Integrated_Agreement_Factors(1, 1, 0, 1);
  EXPECT_EQ(Phase_Pattern(1, 1).R_Bragg, 0.0f);
  EXPECT_EQ(at1(at1(Integrated_Chi2, 1), 1), 0.0f);
  const std::vector<std::string> listing = run.Listing();
  EXPECT_TRUE(has_line(listing, fio::fmt("(A,G10.3)", " =>    RF2 -factor : ", 0.0f)));
  EXPECT_TRUE(has_line(listing, fio::fmt("(A,G10.3)", " =>    Chi2(Intens): ", 0.0f)));
  // A quotient 0/0 of the empty sums would show up as NaN in the listing.
  for (const std::string& l : listing) EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "no more observations than refined parameters for phase  1 in pattern  1"));
}

}  // namespace

namespace {

// The blocks of powder clusters and flipping ratios: their texts and the
// factors stored, as the cycle report prints them.
TEST(IntegratedAgreement, FormattedBlocksOfPowderClustersAndFlippingRatios) {
  struct Case {
    std::string name;
    int ipow, itypdata;
    std::vector<std::string> labels;  // the lines after " => Phase:  1"
    std::string number;               // their number format
  };
  // The labels stand in printing order with the chi2 last, as the checks below find its line by
  // the number of labels.
  const std::vector<Case> cases = {
      {"powder clusters", 2, 0,
       {" =>    RF2 -factor : ", " =>    RF2w-factor : ", " =>    Chi2(Intens): "}, "(G10.3)"},
      {"flipping ratios", 0, 2,
       {" =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ",
        " =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ",
        " =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ",
        " =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ",
        " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = "},
       "(G11.4)"},
  };
  for (const Case& c : cases) {
    Integrated_Refinement_Run run({{"refined", "0"}}, observations, "1.5406 0 0");
    Calc_Integrated_Intensities(1, 0);
    // Changed only after the calculation, so the intensities stay those of ordinary single-crystal
    // data and just the report takes the other branch.
    Phase_Pattern(1, 1).iPow = c.ipow;
    Phase_Pattern(1, 1).Itypdata = c.itypdata;
    Integrated_Agreement_Factors(1, 1, 0, 1);
    const std::vector<std::string> listing = run.Listing();
    std::size_t at = 0;
    while (at < listing.size() && listing[at] != " => Phase:  1") ++at;
    // Also fails when no block was found, and keeps the indexing below within the listing.
    ASSERT_LT(at + c.labels.size(), listing.size()) << c.name;
    for (std::size_t i = 0; i < c.labels.size(); ++i)
      EXPECT_EQ(listing[at + 1 + i].substr(0, c.labels[i].size()), c.labels[i]) << c.name;
    // RF2 (R(1-Flip)) and the chi2 as stored.
    const std::size_t rf2 = c.itypdata == 2 ? 3 : 1;
    EXPECT_EQ(listing[at + rf2], c.labels[rf2 - 1] + fio::fmt(c.number, Phase_Pattern(1, 1).R_Bragg)) << c.name;
    EXPECT_EQ(listing[at + c.labels.size()],
              c.labels.back() + fio::fmt(c.number, at1(at1(Integrated_Chi2, 1), 1)))
        << c.name;
  }
}

}  // namespace
