// The fit statistics of a powder pattern: the residual sums over the points
// outside the excluded regions and over those with a Bragg contribution, the
// profile R-factors, the deviance, the Durbin-Watson statistic, Scor, the
// expected values and their listings.
#include <algorithm>  // min
#include <cmath>      // fabs, log, sqrt
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int listing_unit = 7;
constexpr int summary_unit = 8;
// 2 pi rounded to single precision though stored as a double; more digits would shift Scor
// slightly.
constexpr double two_pi = 6.2831855;

// a / b, and 0 where b is 0: a sum of nothing gives no R-factor rather than
// an infinity.
double ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }
// A negative quotient also gives 0, so a difference of sums that rounding leaves just below zero
// cannot put a NaN into an R-factor.
double root_ratio(double a, double b) {
  const double r = ratio(a, b);
  return r > 0.0 ? std::sqrt(r) : 0.0;
}

// The sums of one set of points (dw: the Durbin-Watson numerator).
struct Sums {
  double ydif = 0, residual = 0, ycal = 0, yobs = 0, wyobs2 = 0, ynet = 0, wynet2 = 0, inv_ycal = 0, deviance = 0,
         dw = 0;
  // Takes one point, with t as its deviance term. It leaves dw alone, because a Durbin-Watson step
  // needs the neighbouring point as well and so is added by the callers. A point of zero weight
  // still counts in the unweighted sums.
  void add(double D, double w, double yc, double yo, double yn, double t) {
    ydif += std::fabs(D);
    residual += w * D * D;
    ycal += yc;
    yobs += yo;
    wyobs2 += w * yo * yo;
    ynet += yn;
    wynet2 += w * yn * yn;
    // A point calculated as exactly 0 has no reciprocal and is left out of this sum alone.
    if (yc != 0.0) inv_ycal += 1.0 / yc;
    deviance += t;
  }
  void add_sums(const Sums& o) {
    ydif += o.ydif;
    residual += o.residual;
    ycal += o.ycal;
    yobs += o.yobs;
    wyobs2 += o.wyobs2;
    ynet += o.ynet;
    wynet2 += o.wynet2;
    inv_ycal += o.inv_ycal;
    deviance += o.deviance;
    dw += o.dw;
  }
  // Gives the sums of the Bragg points as all points less those without reflections. In dw this
  // leaves the steps whose later point has a reflection, even where the earlier one has none.
  Sums minus(const Sums& o) const {
    // The braces fill Sums by position, so this list must follow the declaration order of its
    // fields.
    return {ydif - o.ydif,     residual - o.residual, ycal - o.ycal,         yobs - o.yobs,
            wyobs2 - o.wyobs2, ynet - o.ynet,         wynet2 - o.wynet2,     inv_ycal - o.inv_ycal,
            deviance - o.deviance, dw - o.dw};
  }
};

// The fields of one set of points in the statistics record.
struct Factor_Fields {
  // References into the statistics record, bound by position at the call. All are floats, so two
  // fields swapped in a caller's list would compile and store values under the wrong names.
  float &ydif, &residual, &ycal, &yobs, &wyobs2, &ynet, &wynet2, &deviance, &inv_ycal, &dw, &rp_conv, &rp, &rwp,
      &rwp_conv;
};
// Turns the double sums into the stored floats. The factors are formed from the doubles, before
// rounding: ydif 5 over yobs 100 gives rp 5, and residual 4 over wyobs2 400 gives rwp 100 *
// sqrt(0.01) = 10. The _conv factors divide by the sums net of background instead.
void store_factors(const Sums& s, Factor_Fields f) {
  f.ydif = static_cast<float>(s.ydif);
  f.residual = static_cast<float>(s.residual);
  f.ycal = static_cast<float>(s.ycal);
  f.yobs = static_cast<float>(s.yobs);
  f.wyobs2 = static_cast<float>(s.wyobs2);
  f.ynet = static_cast<float>(s.ynet);
  f.wynet2 = static_cast<float>(s.wynet2);
  // The factor 2 here and the division by 6 below are already in the stored fields, so
  // Pattern_Agreement_Stats uses them without scaling again.
  f.deviance = static_cast<float>(2.0 * s.deviance);
  f.inv_ycal = static_cast<float>(s.inv_ycal / 6.0);
  f.dw = static_cast<float>(ratio(s.dw, s.residual));
  f.rp_conv = static_cast<float>(100.0 * ratio(s.ydif, s.ynet));
  f.rp = static_cast<float>(100.0 * ratio(s.ydif, s.yobs));
  f.rwp = static_cast<float>(100.0 * root_ratio(s.residual, s.wyobs2));
  f.rwp_conv = static_cast<float>(100.0 * root_ratio(s.residual, s.wynet2));
}

// The pattern's excluded regions as ranges of point indices, each from the
// index of its low limit to that of its high limit, both included; found
// once for a pass over the points.
class Excluded_Points {
 public:
  explicit Excluded_Points(int pattern) {
    const Pattern_Flags_Type& s = Pattern_Slot(pattern);
    // Regions count from 1, and the count is capped so that a larger Nex does not index beyond the
    // limits held for a pattern.
    for (int r = 1; r <= std::min(s.Nex, Max_Excluded_Regions); ++r)
      ranges_.emplace_back(profile_internal::Point_Index(pattern, Background_Points.Excluded_Low(r, pattern)),
                           profile_internal::Point_Index(pattern, Background_Points.Excluded_High(r, pattern)));
  }
  // Regions may overlap or come in any order, since each is tested in turn. One whose low index
  // exceeds its high index contains nothing.
  bool contains(int point) const {
    for (const auto& [low, high] : ranges_)
      if (point >= low && point <= high) return true;
    return false;
  }

 private:
  std::vector<std::pair<int, int>> ranges_;
};

// Two values of KR count as no reflection: 0 and the limit MaxREFLX.
bool without_bragg(int pattern, int point) {
  const std::int64_t k = Pattern_Points.KR(point, pattern);
  return k == 0 || k == Dimension_Limits.MaxREFLX;
}

// The quantities of one point: y_obs - y_calc, the weight, y_calc, y_obs,
// y_net and the variance.
struct Point_Values {
  double D, w, yc, yo, yn, var;
};
// YC is taken as the profile without background, which is added here. With YC 30, background 70, Y
// 110 and VAR 110 the result is yc 100, D 10, yn 40 and w 1/110. A variance of 0 or less gives
// weight 0, which drops the point from the weighted sums.
Point_Values point_values(int pattern, int i) {
  const double b = Background_At_Point(i, pattern);
  const double yc = static_cast<double>(Pattern_Points.YC(i, pattern)) + b;
  const double yo = Pattern_Points.Y(i, pattern);
  const double var = Pattern_Points.VAR(i, pattern);
  return {yo - yc, var > 0.0 ? 1.0 / var : 0.0, yc, yo, yo - b, var};
}

// Scor over the points with a Bragg contribution, from point 2 on.
double scor(int pattern, int npts, const Excluded_Points& excluded, double residual_b) {
  if (npts < 2) return 0.0;
  double A = 0, B = 0, d_prev = 0, s2_prev = 1;
  bool run_open = false;
  for (int i = 2; i <= npts; ++i) {
    // A skipped point leaves d_prev and s2_prev as they were, so a run can continue across an
    // excluded region or a stretch without reflections.
    if (excluded.contains(i) || without_bragg(pattern, i)) continue;
    const Point_Values v = point_values(pattern, i);
    // A variance of 0 or less becomes 1 because s2 is used as a divisor here and, as s2_prev, in
    // the next pass.
    const double s2 = v.var > 0.0 ? v.var : 1.0;
    // A difference of exactly 0 ends a run. The first point used always takes the else branch, as
    // d_prev starts at 0.
    if (d_prev * v.D > 0.0) {
      if (!run_open) {
        // B still holds the residual from before the run; it is settled as a square of its own
        // before B starts to collect the run.
        A += B * B;
        B = 0;
        run_open = true;
      }
      const double s = std::sqrt(two_pi * (v.D * v.D / s2 + d_prev * d_prev / s2_prev));
      // u lies between 0 and 1 and grows with the size of the two residuals. Two points of D 1 and
      // variance 1 give s 3.545 and u 0.639; B gets 0.639 and A gets 1 - 0.409 = 0.591, so A + B *
      // B is 1, the square of the first residual. Further points in the run add to B before it is
      // squared, which brings in the cross terms.
      const double u = s / (2.0 + s);
      B += u * std::fabs(d_prev) / std::sqrt(s2_prev);
      A += d_prev * d_prev / s2_prev * (1.0 - u * u);
    } else {
      A += B * B;
      B = std::fabs(d_prev) / std::sqrt(s2_prev);
      run_open = false;
    }
    d_prev = v.D;
    s2_prev = s2;
  }
  // The last B is still unsettled when the loop ends, hence its square here.
  return root_ratio(A + B * B, residual_b);
}

void write_scor(float value) {
  fio::write_formatted(summary_unit, "(A,F7.4)", " => Scor:", value);
  fio::write_formatted(listing_unit, "(//,A,F7.4,/,A,/,A,/,A,/)", "   Standard deviations have to be multiplied by:",
                       value, "   (correlated residuals) See references:",
                       "   -J.F.Berar & P.Lelann, J. Appl. Cryst. 24, 1-5 (1991)",
                       "   -J.F.Berar, Acc. in Pow. Diff. II, NIST Sp.Pub. 846, 63(1992)");
}

// Integer division drops the remainder: 25 parameters over 2 patterns count as 12 for each. A
// pattern count of 0 is taken as 1 to avoid dividing by zero.
int parameters_per_pattern() {
  const int npatt = Dimension_Limits.NPATT > 0 ? Dimension_Limits.NPATT : 1;
  return Run_Flags.Refined_Parameter_Count / npatt;
}

// The sums of one block of points: those of all its points outside the
// excluded regions and of those without reflections, the Durbin-Watson steps
// between its points, and the normalised residuals of its first and last
// point for the step across the boundary to the block before.
struct Block_Sums {
  Sums all, none;
  bool any = false;                  // a point outside the excluded regions
  bool first_without_bragg = false;  // its first such point has no reflection
  // These hold a residual only when `any` is set; the join must test that first.
  double r_first = 0, r_last = 0;
};

// The points of a pass in fixed blocks, whatever the number of threads.
constexpr int block_points = 1024;

// The sums of points first .. last; made in a local record and stored once,
// so that threads summing neighbouring blocks do not share cache lines.
Block_Sums sum_block(int pattern, int first, int last, const Excluded_Points& excluded) {
  Block_Sums b;
  for (int i = first; i <= last; ++i) {
    if (excluded.contains(i)) continue;
    const Point_Values v = point_values(pattern, i);
    const double r = v.var > 0.0 ? v.D / std::sqrt(v.var) : 0.0;
    // The term is yo * ln(yo / yc) - D, for example 110 * ln(1.1) - 10 = 0.484 for yo 110 and yc
    // 100. Values near zero would break the quotient or the logarithm and give 0; the absolute
    // value admits a quotient of negative sign.
    const double t = std::fabs(v.yc) <= 1e-10 || std::fabs(v.yo) <= 1e-10
                         ? 0.0
                         : v.yo * std::log(std::fabs(v.yo / v.yc)) - v.D;
    const bool none = without_bragg(pattern, i);
    b.all.add(v.D, v.w, v.yc, v.yo, v.yn, t);
    if (none) b.none.add(v.D, v.w, v.yc, v.yo, v.yn, t);
    // A step is credited to the later of its two points, here and at the block boundaries; the
    // subtraction that yields the Bragg sums relies on both places agreeing.
    if (b.any) {
      const double step = (r - b.r_last) * (r - b.r_last);
      b.all.dw += step;
      if (none) b.none.dw += step;
    } else {
      b.any = true;
      b.first_without_bragg = none;
      b.r_first = r;
    }
    // Updated for points with and without reflections alike, so a step always joins consecutive
    // non-excluded points.
    b.r_last = r;
  }
  return b;
}

}  // namespace

// Fills the sums and R-factors of the pattern from its points. It has to run before
// Pattern_Agreement_Stats, which reads Rwp, Deviance, Inv_Ycal and the weighted sums stored here.
void Correlated_Residuals_Scor(int pattern, int /*cycle*/, int status) {
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, pattern);
  const int npts = std::min(at1(Measured_Patterns, pattern).NPTS, Pattern_Points.Y.extent(0));
  const Excluded_Points excluded(pattern);
  // The blocks summed on any thread and joined in block order, so that the
  // sums are the same on one thread and on many.
  const int blocks = (std::max(npts, 0) + block_points - 1) / block_points;
  // One slot for each block, so no two blocks write to the same record. With 2500 points there are
  // (2500 + 1023) / 1024 = 3 blocks.
  std::vector<Block_Sums> partial(static_cast<std::size_t>(std::max(blocks, 1)));
  Sums all, none;
  double r_prev = 0;
  bool seen = false;
  Run_Blocks(
      blocks, std::max(blocks, 1),
      [&](int k, int slot) {
        // k counts from 0 and points from 1: of 2500 points, block 2 takes 2049 to 2500.
        partial[static_cast<std::size_t>(slot)] =
            sum_block(pattern, k * block_points + 1, std::min(npts, (k + 1) * block_points), excluded);
      },
      [&](int, int slot) {
        const Block_Sums& b = partial[static_cast<std::size_t>(slot)];
        // A block lying wholly in excluded regions leaves r_prev untouched, so the next step
        // reaches back over it, just as steps within a block pass over excluded points.
        if (!b.any) return;
        if (seen) {
          const double step = (b.r_first - r_prev) * (b.r_first - r_prev);
          all.dw += step;
          if (b.first_without_bragg) none.dw += step;
        }
        all.add_sums(b.all);
        none.add_sums(b.none);
        r_prev = b.r_last;
        seen = true;
      });
  store_factors(all, {S.Sum_Ydif, S.Residual, S.Sum_Ycal, S.Sum_Yobs, S.Sum_wYobs2, S.Sum_Ynet, S.Sum_wYnet2,
                      S.Deviance, S.Inv_Ycal, S.DW, S.Rp_Conv, S.Rp, S.Rwp, S.Rwp_Conv});
  // The subtraction is done on doubles, before rounding to float. With no points the _B fields
  // keep their earlier values.
  if (npts >= 1)
    store_factors(all.minus(none), {S.Sum_Ydif_B, S.Residual_B, S.Sum_Ycal_B, S.Sum_Yobs_B, S.Sum_wYobs2_B,
                                    S.Sum_Ynet_B, S.Sum_wYnet2_B, S.Deviance_B, S.Inv_Ycal_B, S.DW_B, S.Rp_Conv_B,
                                    S.Rp_B, S.Rwp_B, S.Rwp_Conv_B});
  if (status == cycle_converged || status == cycle_final_calculation) {
    // Needs Residual_B from the store just above, and makes a second, serial pass, since a run of
    // signs may cross block boundaries.
    S.Scor = static_cast<float>(scor(pattern, npts, excluded, S.Residual_B));
    write_scor(S.Scor);
  }
}

// Derives the expected values and the goodness of fit from the stored sums. N and N_B are read
// here and must be set beforehand.
void Pattern_Agreement_Stats(int pattern) {
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, pattern);
  const double q = parameters_per_pattern();
  // The absolute value keeps the square roots below real when there are more parameters than
  // points.
  const double dof = std::fabs(S.N - q), dof_b = std::fabs(S.N_B - q);
  S.Dof = static_cast<float>(dof);
  S.Dof_B = static_cast<float>(dof_b);
  S.Rexp = static_cast<float>(100.0 * root_ratio(dof, S.Sum_wYobs2));
  S.Rexp_B = static_cast<float>(100.0 * root_ratio(dof_b, S.Sum_wYobs2_B));
  S.Deviance_Star = static_cast<float>(ratio(S.Deviance, S.Inv_Ycal + dof));
  S.Deviance_Star_B = static_cast<float>(ratio(S.Deviance_B, S.Inv_Ycal_B + dof_b));
  // For n 98 and d 97 this gives 2 * (97 / 97 - 3.0902 / 10) = 1.382. The test on n guards the
  // square root, and a d of 0 makes the first term 0.
  auto dw_expected = [](double n, double d) {
    return n + 2.0 > 0.0 ? 2.0 * (ratio(n - 1.0, d) - 3.0902 / std::sqrt(n + 2.0)) : 0.0;
  };
  S.DW_Exp = static_cast<float>(dw_expected(S.N, dof));
  S.DW_Exp_B = static_cast<float>(dw_expected(S.N_B, dof_b));
  // Rwp and Rexp share the denominator Sum_wYobs2, so the squared quotient amounts to residual /
  // dof. Rwp 15 with Rexp 10 gives 2.25; an Rexp of 0 gives 0.
  const double chi2 = ratio(S.Rwp, S.Rexp), chi2_b = ratio(S.Rwp_B, S.Rexp_B);
  S.Chi2 = static_cast<float>(chi2 * chi2);
  S.Chi2_B = static_cast<float>(chi2_b * chi2_b);
  // The Chi2 of the pattern as this cycle leaves it: the live plot's caption,
  // the sequential summaries and the profile files show it.
  at1(Refinement_Control.Pattern_Chi2, pattern) = S.Chi2;
  // Measures how far Chi2 lies from 1 in units of sqrt(2 / dof): Chi2 1.1 with dof 200 gives 0.1 *
  // 10 = 1.
  S.Gof_Nsigma = static_cast<float>((S.Chi2 - 1.0) * std::sqrt(dof / 2.0));
  S.Gof_Nsigma_B = static_cast<float>((S.Chi2_B - 1.0) * std::sqrt(dof_b / 2.0));
}

namespace {

// The values of one block of the reliability listing.
struct Block {
  bool bragg;
  int n;
  float sum_ydif, sum_yobs, sum_ycal, sum_wyobs2, residual, sum_ynet, sum_wynet2;
  float rp, rwp, rexp, chi2, dw, dw_exp, deviance, deviance_star, rp_conv, rwp_conv, dof, gof;
};

// Copies one set of points into a common layout so that write_block serves both. Both lists are
// positional and must keep the field order of Block.
Block block_of(const Pattern_Statistics_Type& S, bool bragg) {
  if (!bragg)
    return {false,      S.N,       S.Sum_Ydif, S.Sum_Yobs,      S.Sum_Ycal,     S.Sum_wYobs2, S.Residual,
            S.Sum_Ynet, S.Sum_wYnet2, S.Rp,    S.Rwp,           S.Rexp,         S.Chi2,       S.DW,
            S.DW_Exp,   S.Deviance,   S.Deviance_Star, S.Rp_Conv, S.Rwp_Conv,   S.Dof,        S.Gof_Nsigma};
  return {true,         S.N_B,          S.Sum_Ydif_B, S.Sum_Yobs_B,      S.Sum_Ycal_B,     S.Sum_wYobs2_B, S.Residual_B,
          S.Sum_Ynet_B, S.Sum_wYnet2_B, S.Rp_B,       S.Rwp_B,           S.Rexp_B,         S.Chi2_B,       S.DW_B,
          S.DW_Exp_B,   S.Deviance_B,   S.Deviance_Star_B, S.Rp_Conv_B, S.Rwp_Conv_B,   S.Dof_B,        S.Gof_Nsigma_B};
}

// Does more than print: it also stores the conventional Rexp, and the block of all points goes to
// the screen whatever the two flags say. A call with both flags false therefore still has an
// effect.
void write_block(int k, Block b, bool list_output, bool list_summary, int cycle, const std::string& tag) {
  Pattern_Statistics_Type& S = at1(Pattern_Statistics, k);
  const int q = parameters_per_pattern();
  const char* header = b.bragg ? " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:"
                               : " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
  const std::string r_line =
      fio::fmt("(' => R-Factors: ',2G10.3,' Chi2:',G10.3,' DW-Stat.:',F8.4,'   Patt#:',I3)", b.rp, b.rwp, b.chi2,
               b.dw, k);
  const std::string e_line = fio::fmt("(' => Expected :          ',G10.3,26(' '),F8.4)", b.rexp, b.dw_exp);
  if (list_output) {
    fio::write_formatted(listing_unit, "(/,A,I3,/)", header, k);
    fio::write_record(listing_unit, r_line);
    fio::write_record(listing_unit, e_line);
    fio::write_formatted(listing_unit, "(' => Deviance :',G10.3,'     Dev*: ',G11.4)", b.deviance, b.deviance_star);
    // With residual 400 and 100 points this prints 2; a block of no points prints 0.
    fio::write_formatted(listing_unit, "(' => GoF-index:',G9.2,'     Sqrt(Residual/N)')",
                         static_cast<float>(root_ratio(b.residual, b.n)));
  }
  if (!b.bragg) {
    Write_Screen_Line(r_line);
    Write_Screen_Line(e_line);
  }
  if (list_summary) {
    if (b.bragg)
      fio::write_formatted(summary_unit, "(/,A,I3,/)", header, k);
    else
      fio::write_formatted(summary_unit, "(/,A,I3,/,/,2(A,I3))", header, k, "  => Cycle:", cycle, " => MaxCycle:",
                           Refinement_Control.NCY);
  }
  // This difference keeps its sign, unlike Dof, so it can be printed as a negative number.
  const std::string npc = fio::fmt("(' => N-P+C: ',I5)", b.n - q);
  if (list_output) fio::write_record(listing_unit, npc);
  if (list_summary) fio::write_record(summary_unit, npc);
  if (list_output)
    fio::write_formatted(
        listing_unit,
        "(/,' =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition',/,' ',6G14.4,/)",
        b.sum_ydif, b.sum_yobs, b.sum_ycal, b.sum_wyobs2, b.residual, Refinement_Control.Condition_Estimate);
  // Uses the dof of Pattern_Agreement_Stats with the background-free sum, and is computed outside
  // the flag tests because the screen and summary lines need it too.
  const float rexp_conv = static_cast<float>(100.0 * root_ratio(b.dof, b.sum_wynet2));
  (b.bragg ? S.Rexp_Conv_B : S.Rexp_Conv) = rexp_conv;
  const double chi2_conv_root = ratio(b.rwp_conv, rexp_conv);
  const float chi2_conv = static_cast<float>(chi2_conv_root * chi2_conv_root);
  if (list_output)
    fio::write_formatted(listing_unit,
                         "(/,' => Conventional Rietveld Rp,Rwp,Re and Chi2: ',3G10.3,G11.4,/,' => (Values obtained "
                         "using Ynet, but true sigma(y))',/,' =>  SumYnet, Sum(w Ynet**2): ',2G14.4,/)",
                         b.rp_conv, b.rwp_conv, rexp_conv, chi2_conv, b.sum_ynet, b.sum_wynet2);
  if (!b.bragg) {
    Write_Message_Value(" Conventional Rietveld R-factors for Pattern:", k, 0.0f, 1);
    Write_Screen_Line(fio::fmt_apart("(A,G10.3,A,G10.3,A,F8.2,A,G10.3)", " => Rp:", b.rp_conv, " Rwp:", b.rwp_conv,
                               " Rexp:", rexp_conv, "                        Chi2:", chi2_conv));
  }
  if (list_summary) {
    fio::write_formatted(summary_unit,
                         "(' =>  R-factors (not corrected for background) for Pattern:',I3,/,' => Rp:',G10.3,' "
                         "Rwp:',G10.3,' Rexp:',F8.2,' Chi2:',G10.3,'  ',A,' refinement')",
                         k, b.rp, b.rwp, b.rexp, b.chi2, tag);
    fio::write_formatted(summary_unit,
                         "(' => Conventional Rietveld R-factors for Pattern:',I3,/,' => Rp:',G10.3,' Rwp:',G10.3,' "
                         "Rexp:',F8.2,' Chi2:',G10.3)",
                         k, b.rp_conv, b.rwp_conv, rexp_conv, chi2_conv);
    fio::write_formatted(summary_unit,
                         "(' => Deviance: ',G10.3,'     Dev*  : ',G11.4,/,' => DW-Stat.: ',F9.4,'     DW-exp: ',F10.4)",
                         b.deviance, b.deviance_star, b.dw, b.dw_exp);
    // These records depend on list_summary as well as Rpa. The last letter of each label tells the
    // sets apart: A for all points, B for those with Bragg contributions.
    if (Run_Flags.Rpa > 0) {
      fio::write_formatted(rpa_unit, "(A,4G11.4)", b.bragg ? "RFBR " : "RFAR ", b.rp, b.rwp, b.rexp, b.chi2);
      fio::write_formatted(rpa_unit, "(A,4G11.4,I8)", b.bragg ? "RFBC " : "RFAC ", b.rp_conv, b.rwp_conv, rexp_conv,
                           chi2_conv, b.n - q);
      fio::write_formatted(rpa_unit, "(A,4G11.4)", b.bragg ? "DEVB " : "DEVA ", b.deviance, b.deviance_star, b.dw,
                           b.dw_exp);
    }
    const char* gof_format = b.bragg ? "(A,F12.3)" : "(A,F8.3)";
    // Written to the listing as well as the summary, even when list_output is false.
    for (int unit : {listing_unit, summary_unit})
      fio::write_formatted(unit, gof_format, " => N-sigma of the GoF: ", b.gof);
  }
}

}  // namespace

// Expects the statistics of the pattern to be complete, as it computes just the conventional Rexp
// and Chi2 itself.
void Write_Reliability_Factors(int pattern, bool list_output, bool list_summary, int cycle,
                               const std::array<std::string, Max_Patterns>& tags) {
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, pattern);
  const std::string& tag = at1(tags, pattern);
  // All points come first because their summary header carries the cycle line that introduces both
  // blocks.
  write_block(pattern, block_of(S, false), list_output, list_summary, cycle, tag);
  write_block(pattern, block_of(S, true), list_output, list_summary, cycle, tag);
}

}  // namespace tlvr::engine
