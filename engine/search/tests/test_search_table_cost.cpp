// The atom-reflection table and its structure factor against the nuclear
// structure factor, the table's size limit, and the annealing cost on
// integrated data and on .spr profile points against a recomputation of its
// own and against a hand computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "search_test_run.h"
#include "tlvr_engine_structure_factors.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Recorded_Messages;
using test_support::Scratch_Directory;

// Slots count downwards in this code: last is the top of the block and first its lowest slot, so a
// block of n reflections has last - first + 1 = n and is walked from last to first.
detail::Integrated_Block block_of_phase_1() { return detail::Integrated_Block_Of(1, 1); }

// Builds the table for the atoms as they stand at the call. A test that needs another iPow or Irf
// sets it before this call, and atom values changed afterwards do not rebuild the rows.
void fill_table() {
  const detail::Integrated_Block b = block_of_phase_1();
  Precompute_Atom_Reflection_Table(1, 1, 0, b.last, b.first, Integrated_Metric(1, 1));
}

// The search run of the calculated intensities, in the space group.
struct Prepared {
  // The calculation run comes first because the search run reads the intensities it leaves behind.
  // Both get the same group, so the observations belong to the symmetry the search uses.
  explicit Prepared(const std::string& group = "P 1 21/c 1") {
    Calculate_Intensities({{"group", group}});
    run = std::make_unique<Search_Run>(
        std::map<std::string, std::string>{{"group", group}, {"closing", monte_carlo_records(10, 3, 0, 0)}});
  }
  // Declared before run, so the directory exists before the constructor body starts either run,
  // and it is destroyed only after the search run has gone.
  Scratch_Directory dir;
  std::unique_ptr<Search_Run> run;
};

// Takes each reflection through both routes with the same arguments: the table row first, then the
// direct sum over the atoms. The tolerance is relative above 1 and absolute below it: a factor of
// 200 may differ by 0.002, one of 0.3 by 0.00001.
TEST(AtomReflectionTable, PartialStructureFactorIsTheNuclearStructureFactor) {
  struct Case {
    std::string group;
    int ipow;  // 0: |F(h)|^2, 2: the Friedel mean
  };
  for (const Case& c : {Case{"P 1 21/c 1", 0}, Case{"P 1 21/c 1", 2}, Case{"P 1 21 1", 0}, Case{"P 1 21 1", 2}}) {
    Prepared p(c.group);
    Phase_Pattern(1, 1).iPow = c.ipow;
    const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, 1);
    EXPECT_EQ(sym.Cen, c.group == "P 1 21 1" ? 1 : 2);
    fill_table();
    const detail::Integrated_Block b = block_of_phase_1();
    ASSERT_GT(b.last - b.first, 50);
    Reflection_Arrays_Type& R = Reflection_Arrays;
    int compared = 0;
    for (int j = b.last; j >= b.first; --j) {
      const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, 1, 1);
      const float s = R.REFS(j, 4, 1);
      float table = 0.0f, direct = 0.0f;
      Annealing_Partial_Sf(1, b.last, j, 1, sym.Nsym, 3, 0, sym.Cen, r.q, s * s, table);
      // The real and imaginary parts are copied here because Structure_Factor leaves its own in
      // the same ASFA and BSFA entries. Read after that call, they would be compared with
      // themselves.
      const float a = R.ASFA(j, 1), bs = R.BSFA(j, 1);
      Structure_Factor(1, j, 1, sym.Nsym, 3, 0, sym.Cen, r.q, s * s, direct);
      EXPECT_NEAR(table, direct, 1.0e-5f * std::max(direct, 1.0f)) << c.group << " iPow " << c.ipow << " slot " << j;
      EXPECT_NEAR(a, R.ASFA(j, 1), 1.0e-5f * std::max(std::fabs(a), 1.0f));
      EXPECT_NEAR(bs, R.BSFA(j, 1), 1.0e-5f * std::max(std::fabs(bs), 1.0f));
      ++compared;
    }
    EXPECT_GT(compared, 50);
  }
}

// With these two Irf values ASFA and BSFA are input, the fixed part of the structure factor. The
// table route runs once with a fixed part of zero and once with 40 and -7, so a result that
// ignored the fixed part would show as two equal values.
TEST(AtomReflectionTable, FixedPartOfIrf3AndMinus4IsKeptAndAdded) {
  for (const int irf : {3, -4}) {
    Prepared p;
    Phase_Pattern(1, 1).Irf = irf;
    fill_table();
    const detail::Integrated_Block b = block_of_phase_1();
    const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, 1);
    Reflection_Arrays_Type& R = Reflection_Arrays;
    const int j = b.last;
    const detail::Integrated_Reflection r = detail::Integrated_Reflection_Of(j, 1, 1);
    const float s2 = R.REFS(j, 4, 1) * R.REFS(j, 4, 1);
    R.ASFA(j, 1) = 0.0f;
    R.BSFA(j, 1) = 0.0f;
    float without = 0.0f, with = 0.0f;
    Annealing_Partial_Sf(1, b.last, j, 1, sym.Nsym, 3, 0, sym.Cen, r.q, s2, without);
    R.ASFA(j, 1) = 40.0f;
    R.BSFA(j, 1) = -7.0f;
    Annealing_Partial_Sf(1, b.last, j, 1, sym.Nsym, 3, 0, sym.Cen, r.q, s2, with);
    // The fixed part has to survive the call, since a search evaluates the same reflection again
    // and again and would otherwise add to its own last result. The direct calculation below also
    // starts from these two entries.
    EXPECT_EQ(R.ASFA(j, 1), 40.0f) << irf;
    EXPECT_EQ(R.BSFA(j, 1), -7.0f) << irf;
    EXPECT_NE(with, without) << irf;
    float direct = 0.0f;
    Structure_Factor(1, j, 1, sym.Nsym, 3, 0, sym.Cen, r.q, s2, direct);
    EXPECT_NEAR(with, direct, 1.0e-5f * std::max(direct, 1.0f)) << irf;
  }
}

TEST(AtomReflectionTable, RowsUpToMaxPointFitAndOneMoreStops) {
  Prepared p;
  const detail::Integrated_Block b = block_of_phase_1();
  // One row for each pair of reflection and atom, with three atoms in the phase: a block of 100
  // reflections needs 300 rows.
  const int rows = (b.last - b.first + 1) * 3;
  Dimension_Limits.MaxPOINT = rows;
  EXPECT_NO_THROW(fill_table());
  // One row more than a MaxPOINT the dimension file gives: the stop, with
  // the line of the file to change.
  Dimension_Limits.MaxPOINT = rows - 1;
  // A named dimension file makes the limit one the user has set, so the table must stop instead of
  // growing. The default source further down lets the same shortage be met by raising MaxPOINT.
  Dimension_Source = Dimension_Source_Type{"pradex.dim", {1, 2, 3, 4}};
  // A marker no scattering factor here would give. Finding it unchanged after the stop shows that
  // the size is checked before the first row is written.
  Pattern_Points.VAR(1, 1) = -5.0f;
  EXPECT_THROW(fill_table(), Program_Stop);
  EXPECT_EQ(Pattern_Points.VAR(1, 1), -5.0f);
  ASSERT_GE(Recorded_Messages.screen.size(), 3u);
  EXPECT_EQ(Recorded_Messages.screen.end()[-3],
            " =>W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =" + fortran_io::fmt("(I8)", rows));
  // The proposed limit is the need plus a quarter in integer division: 302 rows give 302 + 75 =
  // 377.
  EXPECT_EQ(Recorded_Messages.screen.back(),
            " => Write that line as:  MaxPOINT = " + std::to_string(rows + rows / 4) + "  ! points of one pattern");
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(Recorded_Messages.boxes.back().text,
            " To overcome this problem increase MaxPOINT above NATM x NREF in pradex.dim");
  EXPECT_NE(Recorded_Messages.boxes.back().stop, 0);
  // A standard MaxPOINT grows to the table.
  Dimension_Source = Dimension_Source_Type{};
  EXPECT_NO_THROW(fill_table());
  // Growth goes exactly to the rows needed, without the quarter that the message proposes.
  EXPECT_EQ(Dimension_Limits.MaxPOINT, rows);
}

TEST(AtomReflectionTable, EmptyBlockAndAtomsWithoutMagneticSpeciesKeepTheTable) {
  Prepared p;
  Engine_Array<float, 2>& var = Pattern_Points.VAR;
  var.fill(-3.0f);
  const detail::Integrated_Block b = block_of_phase_1();
  // A top one below the low end is how an empty block is passed. No element of VAR may change, in
  // either column.
  Precompute_Atom_Reflection_Table(1, 1, 0, b.first - 1, b.first, Integrated_Metric(1, 1));
  EXPECT_TRUE(std::all_of(var.elements().begin(), var.elements().end(), [](float v) { return v == -3.0f; }));
  fill_table();
  const int rows = (b.last - b.first + 1) * 3;
  for (int k = 1; k <= rows; ++k) {
    EXPECT_GT(var(k, 1), 0.0f) << k;   // X-ray factors of Fe and O
    EXPECT_EQ(var(k, 2), -3.0f) << k;  // none of them is magnetic
  }
  // The row after the last one still holds the marker, so the fill stays within reflections times
  // atoms.
  EXPECT_EQ(var(rows + 1, 1), -3.0f);
}

// ----------------------------------------------------------- the cost
// The R-factor or chi2 of the integrated data recomputed from FF, CORR and
// the scales as they stand after the cost.
float recomputed_integrated_cost(int top, int low, float obs_sum, bool chi2, int free) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Weight_Scheme_Type& w = R.WGHT(1);
  const int iwg = Pattern_Slot(1).Iwg;
  // g gathers the calculated intensity of the open group and is cleared only when an observation
  // closes it. With 12 on a reflection marked as overlapped and 8 on the next, the closing
  // observation of 25 is compared with 20.
  double sum = 0.0, g = 0.0;
  for (int h = top; h >= low; --h) {
    // A reflection with code 0 is passed over before anything is added: it gives no intensity to
    // the group, and its observation closes none.
    if (R.ICOD(h, 1) == 0) continue;
    const int slot = Scale_Slot_Table[static_cast<std::size_t>(std::abs(R.ICOD(h, 1)))];
    g += static_cast<double>(Profile_Parameters.Profile_Value(1, slot, 1)) * R.CORR(h, 1) * R.FF(h, 1);
    const double fo = R.FOBS(h, 1);
    // A negative observation marks an overlap with the next lower slot, so g is carried on. If no
    // slot below closes the group, its sum never reaches the cost.
    if (fo < 0.0) continue;
    const double sig = R.SIGM(h, 1), s = R.REFS(h, 4, 1);
    // The default is the variance of the closing reflection alone, with weight factor 1. For Iwg
    // 2, an observation of 30 against 15 gives (30 + 30) / 3 = 20 and adds 0.04 x 400 = 16 to
    // sigma squared.
    double var = sig * sig, q = 1.0;
    if (iwg == 1) var = Phase_Integrated_Stats(1, 1).MeanVariance;
    if (iwg == 2) var = sig * sig + 0.04 * std::pow((fo + 2.0 * g) / 3.0, 2);
    if (iwg == 3) {
      // P mixes observed and calculated values: with f 0.4, 100 against 50 gives 40 + 30 = 70. A c
      // within 0.0001 of zero leaves q at 1; a negative c gives 1 - exp(c s^2), which lowers the
      // weight of reflections at small s.
      const double P = w.f * fo + (1.0 - w.f) * g;
      var = w.e * s + w.d + std::pow(w.a * P, 2) + w.b * P + sig * sig;
      q = w.c < -0.0001f ? 1.0 - std::exp(w.c * s * s) : w.c > 0.0001f ? std::exp(w.c * s * s) : 1.0;
    }
    // Variance and q enter chi2 only. The R-factor uses plain absolute differences, so it does not
    // depend on Iwg.
    sum += chi2 ? q * (fo - g) * (fo - g) / var : std::fabs(fo - g);
    g = 0.0;
  }
  if (!chi2) return static_cast<float>(100.0 * sum / obs_sum);
  return static_cast<float>(sum / free);
}

TEST(AnnealingCost, IntegratedDataForEveryWeightingScheme) {
  Prepared p;
  fill_table();
  const detail::Integrated_Block b = block_of_phase_1();
  Reflection_Arrays_Type& R = Reflection_Arrays;
  // Off the truth, with a group of overlapped reflections (the second and
  // third of the block join the fourth) and one reflection left out.
  Atom_Parameters.Atom_Value(2, 1) = 0.45f;
  R.FOBS(b.last - 1, 1) = -R.FOBS(b.last - 1, 1);
  R.FOBS(b.last - 2, 1) = -R.FOBS(b.last - 2, 1);
  R.ICOD(b.last - 5, 1) = 0;
  Weight_Scheme_Type& w = R.WGHT(1);
  w.a = 0.1f;
  w.b = 0.5f;
  w.c = -0.2f;
  w.d = 2.0f;
  w.e = 1.5f;
  w.f = 0.4f;
  // Any positive sum serves here, because the cost and the recomputation are given the same one.
  const float obs = 5000.0f;
  for (bool chi2 : {false, true}) {
    for (int iwg : {0, 1, 2, 3}) {
      Pattern_Slot(1).Iwg = iwg;
      Search_Control.Accept_Negative = chi2;
      float cost = 0.0f;
      Annealing_Cost(1, 1, 0, b.last, b.first, obs, cost);
      // The two searched coordinates are the phase's parameters.
      const int free = Phase_Integrated_Stats(1, 1).Nobserv - 2;
      // Has to follow Annealing_Cost, which leaves the FF, CORR and scales of this configuration
      // in the arrays the recomputation reads.
      const float expected = recomputed_integrated_cost(b.last, b.first, obs, chi2, free);
      EXPECT_NEAR(cost, expected, 1.0e-4f * std::fabs(expected)) << "chi2 " << chi2 << " Iwg " << iwg;
      EXPECT_GT(cost, 0.0f);
    }
  }
}

// The table is built on the search's starting structure; at the structure
// that made the data (extinction y down to 0.77) the cost is 0 all the same:
// the extinction follows the configuration's |F|^2 and the scale comes back
// from a quarter of its value.
TEST(AnnealingCost, GeneratingStructureCostsNothingWhateverTheTableWasBuiltOn) {
  Prepared p;
  fill_table();
  const detail::Integrated_Block b = block_of_phase_1();
  // Moved to the generating values after the table was filled, so the table still dates from the
  // starting structure. A cost near 0 then shows that the rows do not depend on the atom
  // positions.
  Atom_Parameters.Atom_Value(2, 1) = 0.41f;
  Atom_Parameters.Atom_Value(3, 2) = 0.38f;
  Search_Control.Nscalef = 1;
  Profile_Parameters.Profile_Value(1, 1, 1) = 0.5f;
  float cost = 0.0f;
  Annealing_Cost(1, 1, 0, b.last, b.first, Phase_Integrated_Stats(1, 1).SumF2, cost);
  EXPECT_LT(cost, 1.0e-3f);
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 1, 1), 2.0f, 1.0e-4f);
  float smallest = 1.0f;
  for (int h = b.last; h >= b.first; --h) smallest = std::min(smallest, Reflection_Arrays.CORR(h, 1));
  // Makes sure that extinction really matters in this data. With CORR near 1 everywhere, a cost
  // that ignored it would pass as well.
  EXPECT_LT(smallest, 0.8f);
}

TEST(AnnealingCost, HandComputedGroupsAndTheirEdges) {
  Prepared p;
  const detail::Integrated_Block b = block_of_phase_1();
  Reflection_Arrays_Type& R = Reflection_Arrays;
  // A phase type the searches do not serve leaves FF as given: three
  // reflections with FF 50, 30, 20, scales 2 and 1 (codes 1, 2), CORR 1.
  at1(Phase_Flags, 1).Jbt = 2;
  // The figures below need these scales to stay as given. A normalisation would multiply both by
  // 200 / 150, the observed over the calculated sum, and the first group would no longer miss by
  // 20.
  Profile_Parameters.Profile_Value(1, 1, 1) = 2.0f;
  Profile_Parameters.Profile_Value(1, 2, 1) = 1.0f;
  const int top = b.last, low = b.last - 2;
  const float ff[3] = {50.0f, 30.0f, 20.0f}, fobs[3] = {-1.0f, 150.0f, 30.0f};
  const int code[3] = {1, 2, 2};
  for (int k = 0; k < 3; ++k) {
    R.FF(top - k, 1) = ff[k];
    R.CORR(top - k, 1) = 1.0f;
    R.FOBS(top - k, 1) = fobs[k];
    R.ICOD(top - k, 1) = code[k];
  }
  float cost = 0.0f;
  // Groups: {100 + 30} against 150, {20} against 30: R = 100 (20 + 10) / 200.
  Annealing_Cost(1, 1, 0, top, low, 200.0f, cost);
  EXPECT_NEAR(cost, 15.0f, 1.0e-5f);
  // The lowest reflection overlapped with nothing below: its group is lost.
  R.FOBS(low, 1) = -30.0f;
  Annealing_Cost(1, 1, 0, top, low, 200.0f, cost);
  // Only the first group is left, with its difference of 20. The divisor is still the 200 passed
  // in, so R = 100 x 20 / 200.
  EXPECT_NEAR(cost, 10.0f, 1.0e-5f);
  // All codes 0: no group, R 0.
  for (int k = 0; k < 3; ++k) R.ICOD(top - k, 1) = 0;
  Annealing_Cost(1, 1, 0, top, low, 200.0f, cost);
  EXPECT_EQ(cost, 0.0f);
  // Empty block.
  Annealing_Cost(1, 1, 0, low - 1, low, 200.0f, cost);
  EXPECT_EQ(cost, 0.0f);
}

TEST(AnnealingCost, ScaleNormalisationMatchesTheObservedSum) {
  Prepared p;
  fill_table();
  const detail::Integrated_Block b = block_of_phase_1();
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  Search_Control.Nscalef = 1;
  Profile_Parameters.Profile_Value(1, 1, 1) = 0.3f;
  Profile_Parameters.Profile_Value(1, 2, 1) = 0.2f;
  float cost = 0.0f;
  const float obs = 12345.0f;
  Annealing_Cost(1, 1, 0, b.last, b.first, obs, cost);
  double calc = 0.0;
  for (int h = b.last; h >= b.first; --h)
    if (R.ICOD(h, 1) != 0)
      calc += Profile_Parameters.Profile_Value(1, Scale_Slot_Table[static_cast<std::size_t>(std::abs(R.ICOD(h, 1)))], 1) *
              R.CORR(h, 1) * R.FF(h, 1);
  EXPECT_NEAR(calc, obs, 1.0e-3 * obs);
  // Both scales take one common factor, so their ratio is kept. Scales of 0.3 and 0.2 with a
  // calculated sum a third of the observed one would become 0.9 and 0.6.
  EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 2, 1) / Profile_Parameters.Profile_Value(1, 1, 1), 0.2f / 0.3f, 1e-5f);
}

TEST(AnnealingCost, ProfilePointsForEveryWeightingScheme) {
  Prepared p;
  fill_table();
  const detail::Integrated_Block b = block_of_phase_1();
  const int max_reflx = Dimension_Limits.MaxREFLX;
  // The slot formula used below counts from MaxREFLX, so reflection 1 of the file must sit at the
  // top of the block.
  ASSERT_EQ(b.last, max_reflx);
  // Three points over the first reflections of the block (reflection r of
  // the file at slot MaxREFLX - r + 1).
  Spr_File_Data_Type& spr = Spr_File_Data;
  spr.Spr_Points.clear();
  // First and last reflection of each point, matched by one contribution for each reflection
  // between them. Reflection 2 belongs to the first two points, so its intensity has to be spread
  // over both.
  const std::vector<std::array<int, 2>> reach = {{1, 2}, {2, 4}, {5, 5}};
  const std::vector<std::vector<float>> contrib = {{0.5f, 0.25f}, {0.1f, 0.6f, 0.3f}, {1.0f}};
  const std::vector<float> yobs = {700.0f, 300.0f, 80.0f};
  for (std::size_t k = 0; k < reach.size(); ++k) {
    Spr_Point_Type point;
    point.yobs = yobs[k];
    point.sigma2 = 4.0f + static_cast<float>(k);
    point.x = 10.0f + static_cast<float>(k);
    point.NRef1 = reach[k][0];
    point.NRef2 = reach[k][1];
    point.N_Contrib = point.NRef2 - point.NRef1 + 1;
    point.Contrib = contrib[k];
    spr.Spr_Points.push_back(point);
  }
  spr.Spr_Npoi = 3;
  // These have to agree with the points: 700 + 300 + 80 = 1080, and the mean of the variances 4, 5
  // and 6 is 5. The R-factor divides by the first, Iwg 1 uses the second.
  spr.Spr_Sum_Yobs = 1080.0f;
  spr.Spr_Mean_Sigma2 = 5.0f;
  Pattern_Slot(1).Ipr = -1;
  Weight_Scheme_Type& w = Reflection_Arrays.WGHT(1);
  w.a = 0.1f;
  w.b = 0.5f;
  w.d = 2.0f;
  w.f = 0.4f;
  const float s1 = Profile_Parameters.Profile_Value(1, 1, 1);
  for (bool chi2 : {false, true}) {
    for (int iwg : {0, 1, 2, 3}) {
      Pattern_Slot(1).Iwg = iwg;
      Search_Control.Accept_Negative = chi2;
      float cost = 0.0f;
      // The observed sum is passed as 0 because profile points bring their own in Spr_Sum_Yobs.
      // The option is what has the calculated values copied into YC, checked below.
      Annealing_Cost(1, 1, 0, b.last, b.first, 0.0f, cost, "plot");
      double sum = 0.0;
      for (std::size_t k = 0; k < reach.size(); ++k) {
        double yc = 0.0;
        // The third reflection of the file, second contribution of the second point, is read at
        // MaxREFLX - 3 + 1, two slots below the top.
        for (std::size_t c = 0; c < contrib[k].size(); ++c)
          yc += contrib[k][c] * s1 * Reflection_Arrays.FF(max_reflx - (reach[k][0] + static_cast<int>(c)) + 1, 1);
        EXPECT_NEAR(spr.Spr_Points[k].ycal, yc, 1.0e-4 * yc);
        EXPECT_NEAR(Pattern_Points.YC(static_cast<int>(k) + 1, 1), yc, 1.0e-4 * yc);
        const double d = yobs[k] - yc;
        double var = spr.Spr_Points[k].sigma2;
        if (iwg == 1) var = 5.0;
        if (iwg == 2) var = 0.04 * std::pow((yobs[k] + 2.0 * yc) / 3.0, 2) + spr.Spr_Points[k].sigma2;
        if (iwg == 3) {
          const double P = w.f * yobs[k] + (1.0 - w.f) * yc;
          // The same form as for integrated data, but without the e term and without the factor q.
          var = std::pow(w.a * P, 2) + spr.Spr_Points[k].sigma2 + w.d + w.b * P;
        }
        sum += chi2 ? d * d / var : std::fabs(d);
      }
      // Three points and two searched parameters: one degree of freedom.
      const double expected = chi2 ? sum / 1.0 : 100.0 * sum / 1080.0;
      EXPECT_NEAR(cost, expected, 1.0e-4 * expected) << "chi2 " << chi2 << " Iwg " << iwg;
      EXPECT_EQ(at1(Measured_Patterns, 1).NPTS, 3);
    }
  }
}

TEST(AnnealingCost, ChiSquaredWithoutFreeObservationsDividesByOneWithOneWarning) {
  Prepared p;
  fill_table();
  const detail::Integrated_Block b = block_of_phase_1();
  Search_Control.Accept_Negative = true;
  // Two observations less the two searched parameters leave none free. The divisor becomes 1, so
  // chi2 stays finite and equals the plain weighted sum.
  Phase_Integrated_Stats(1, 1).Nobserv = 2;
  float cost = 0.0f, again = 0.0f;
  Annealing_Cost(1, 1, 0, b.last, b.first, 1.0f, cost);
  Annealing_Cost(1, 1, 0, b.last, b.first, 1.0f, again);
  EXPECT_EQ(cost, again);
  const float expected = recomputed_integrated_cost(b.last, b.first, 1.0f, true, 1);
  EXPECT_NEAR(cost, expected, 1.0e-4f * expected);
  const long warnings = std::count_if(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                                      [](const std::string& l) { return l.find("Chi2 divided by 1") != std::string::npos; });
  // Counted after two evaluations: the warning belongs to the run and not to each call, since an
  // annealing evaluates the cost many times.
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace tlvr::engine
