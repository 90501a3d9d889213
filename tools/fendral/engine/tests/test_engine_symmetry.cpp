// Diffraction symmetry: layer models whose symmetry is known by construction
// (a single layer on a hexagonal, square, rectangular or oblique net), found
// by the search and checked against given groups, before and after the
// preparation that sets the test points.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine_test_models.h"
#include "fendral_engine.h"

using namespace engine_test;

namespace {

// One layer, one atom at the origin, stacked straight or along an inclined
// vector: the intensities have the full symmetry of the net, or none.
std::unique_ptr<Engine_Data> net_model(double a, double b, double gamma, std::array<double, 3> vector = {0, 0, 1}) {
  // prepare_basics comes last because it works on the finished model. It sets no test points: a
  // test that wants symmetry measured must call prepared as well.
  auto e = model(1, a, b, 6.0, gamma);
  set_atoms(*e, 1, {{"O", 0, 0, 0, 0.5}});
  set_transition(*e, 1, 1, 1.0, vector);
  constant_scatterer(*e, 1.0);
  prepare_basics(*e);
  return e;
}

std::string symbol(const Engine_Data& e) { return e.point_group_symbol.substr(0, static_cast<std::size_t>(Name_Length(e.point_group_symbol, 12))); }

}  // namespace

TEST(SubtractiveGenerator, ReseedsAndStaysInTheUnitInterval) {
  auto e = model(1, 1, 1, 1, 90);
  // The seed is passed by reference. A negative value restarts the generator, which then sets it
  // to 1; later calls with 1 carry on the sequence.
  int seed = -1;
  const double first = Subtractive_Random(*e, seed);
  EXPECT_EQ(seed, 1);
  double sum = first;
  // The loop starts at 1 because the first draw is already in the sum, which makes 20000 draws in
  // all.
  for (int i = 1; i < 20000; ++i) {
    const double u = Subtractive_Random(*e, seed);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
  }
  // The mean of 20000 uniform draws scatters by about 0.29 / 141 = 0.002, so the tolerance is
  // nearly five times that.
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  seed = -1;
  EXPECT_EQ(Subtractive_Random(*e, seed), first) << "seed -1 restarts the same sequence";
  EXPECT_EQ(first, std::round(first / 2.5e-7) * 2.5e-7) << "draws are multiples of 1 / MBIG";
}

TEST(SymmetrySearch, WithoutTestPointsNothingIsMeasured) {
  // The net is hexagonal, but prepared is not called. The answer -1 below therefore reflects the
  // lack of test points and not the model.
  auto e = net_model(2.5, 2.5, 120);
  int seed = -1;
  bool ok = true;
  EXPECT_FALSE(TST_ROT(*e, 2, seed, ok));
  EXPECT_FALSE(TST_MIR(*e, 1, seed, ok));
  EXPECT_EQ(GET_SYM(*e, ok), 1);
  EXPECT_TRUE(ok);
  EXPECT_EQ(symbol(*e), "-1");
  EXPECT_FALSE(e->rng_initialised) << "no point was drawn";

  e->point_group_code = 10;
  e->point_group_symbol = "6/MMM";
  const std::string out = captured([&] { CHK_SYM(*e, ok); });
  EXPECT_EQ(out,
            "=> The diffraction data fits the point group symmetry '6/MMM'\n"
            "   with a tolerance better than one part in a million.\n")
      << "the given group is accepted unmeasured";
}

TEST(SymmetrySearch, NetsOfKnownSymmetryAfterThePreparation) {
  struct Case {
    const char* what;
    double a, b, gamma;
    std::array<double, 3> vector;
    int code;
    const char* symbol;
  };
  // Straight stacking keeps all the symmetry of the net. An oblique net would still have its
  // 2-fold axis that way, so the last case shifts each layer by 0.2 and 0.1 of the cell to leave
  // only the inversion.
  for (const Case& c : {Case{"hexagonal", 2.5, 2.5, 120, {0, 0, 1}, 10, "6/MMM"},
                        Case{"square", 3.0, 3.0, 90, {0, 0, 1}, 8, "4/MMM"},
                        Case{"rectangular", 3.0, 4.0, 90, {0, 0, 1}, 4, "MMM"},
                        Case{"oblique, inclined stacking", 3.0, 4.0, 100, {0.2, 0.1, 1}, 1, "-1"}}) {
    auto e = net_model(c.a, c.b, c.gamma, c.vector);
    // This has to precede GET_SYM: without test points every net would come out as -1.
    ASSERT_EQ(prepared(*e), Preparation_Status::done);
    bool ok = true;
    const int code = GET_SYM(*e, ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(symbol(*e), c.symbol) << c.what;
    // The same model gives the same answer on every run.
    const double deviation = e->max_symmetry_deviation;
    EXPECT_EQ(GET_SYM(*e, ok), code) << c.what;
    // Exact equality needs the second search to draw the same points and to start its largest
    // deviation afresh.
    EXPECT_EQ(e->max_symmetry_deviation, deviation) << c.what;
  }
}

TEST(SymmetryCheck, GivenGroupFitsOrIsReEvaluated) {
  auto hexagonal = net_model(2.5, 2.5, 120);
  ASSERT_EQ(prepared(*hexagonal), Preparation_Status::done);
  hexagonal->point_group_code = 10;
  hexagonal->point_group_symbol = "6/MMM";
  bool ok = true;
  std::string out = captured([&] { CHK_SYM(*hexagonal, ok); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out,
            "=> The diffraction data fits the point group symmetry '6/MMM'\n"
            "   with a tolerance better than one part in a million.\n");

  auto rectangular = net_model(3.0, 4.0, 90);
  ASSERT_EQ(prepared(*rectangular), Preparation_Status::done);
  // A 4-fold axis needs equal a and b, so the 3 by 4 cell rules out 4/M by its dimensions alone.
  // CHK_SYM then searches for itself and overwrites the given code with the one it finds, 4 for
  // MMM.
  rectangular->point_group_code = 7;
  rectangular->point_group_symbol = "4/M";
  out = captured([&] { CHK_SYM(*rectangular, ok); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out,
            "The cell a and b dimensions, 3.0000 Angstroms by 4.0000 Angstroms,\n"
            "   are inconsistent with point group symmetry '4/M'\n"
            "Re-evaluating diffraction symmetry\n"
            "Diffraction point symmetry is found to be 'MMM'\n"
            "     with a tolerance of one part in 100\n");
  EXPECT_EQ(rectangular->point_group_code, 4);

  // MMM asks for a right angle but not for equal edges, so only the 100 degrees can be objected
  // to. The test reads just the first two lines of the output.
  auto oblique = net_model(3.0, 3.0, 100);
  ASSERT_EQ(prepared(*oblique), Preparation_Status::done);
  oblique->point_group_code = 4;
  oblique->point_group_symbol = "MMM";
  out = captured([&] { CHK_SYM(*oblique, ok); });
  EXPECT_EQ(lines_of(out)[0], "The cell angle of 100.000 degrees,");
  EXPECT_EQ(lines_of(out)[1], " is inconsistent with point group symmetry 'MMM'");
}

TEST(SymmetryCheck, MirrorTestNeedsARightOrHexagonalAngle) {
  auto e = net_model(3.0, 4.0, 100);
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  // Both values are planted after the preparation, as markers: a test that drew a point or
  // measured a deviation would change them.
  e->max_symmetry_deviation = 0.25;
  e->rng_initialised = false;
  int seed = -1;
  bool ok = true;
  EXPECT_FALSE(TST_MIR(*e, 1, seed, ok));
  EXPECT_FALSE(e->rng_initialised);
  EXPECT_EQ(e->max_symmetry_deviation, 0.25);
  // A 6-fold axis needs equal edges at 120 degrees, which this cell does not have.
  EXPECT_FALSE(TST_ROT(*e, 6, seed, ok));
  EXPECT_FALSE(TST_MIR(*e, 4, seed, ok));
}

TEST(SymmetrySearch, IntensityFailureStopsTheSearch) {
  auto e = net_model(2.5, 2.5, 120, {0, 0, 0});
  ASSERT_EQ(prepared(*e), Preparation_Status::done);
  // The zero stacking vector gives a phase factor of 1 at every h,k,l and the transition is
  // certain, so T is just the damping. The usual 0.999 would leave T - I = -0.001, which can still
  // be solved; 1.0 leaves nothing to divide by.
  e->transition_damping(1, 1) = 1.0;  // T - I = 0 at every point
  bool ok = true;
  // On failure GET_SYM returns 0, which is no group code, and clears ok.
  const std::string out = captured([&] { EXPECT_EQ(GET_SYM(*e, ok), 0); });
  EXPECT_FALSE(ok);
  const auto lines = lines_of(out);
  // The lines are counted from the end, since others may come before them. Without this check a
  // shorter output would make the unsigned index wrap around.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], " => ERROR in intensity calculation in TST_ROT");
  // Only the fixed start is compared, because the indices after it come from a random draw.
  EXPECT_EQ(lines[lines.size() - 3].substr(0, 14), "   at h,k,l = ");
  EXPECT_EQ(lines[lines.size() - 2], "ERROR in GET_SYM: error returned by TST_ROT");
  EXPECT_EQ(lines[lines.size() - 1], "      while testing for 2-fold axis.");
}

TEST(SymmetryWedge, EdgesMultiplicitiesAndFactors) {
  // The edges are directions in h and k, and the wedge between them, repeated multiplicity times,
  // fills the plane. For 4/MMM (code 8) it runs from (1,0) to (1,1), 45 degrees, and 8 x 45 = 360.
  // Equal edges stand for the full turn.
  struct Case {
    int code;
    std::array<double, 2> edge_1, edge_2;
    double multiplicity, factor;
    bool exclude_upper;
  };
  auto e = model(1, 1, 1, 1, 90);
  // Where mirrors lie on the edges, neighbouring wedges share them, so edge points count half and
  // both edges stay in. With rotations alone the upper edge repeats the lower one, so it is left
  // out and the factor is 1.
  for (const Case& c : {Case{1, {1, 0}, {1, 0}, 1, 1, true}, Case{11, {1, 0}, {1, 0}, 1, 1, true},
                        Case{2, {1, 0}, {-1, 0}, 2, 1, true}, Case{4, {1, 0}, {0, 1}, 4, 0.5, false},
                        Case{5, {1, 0}, {-1, 1}, 3, 1, true}, Case{6, {1, 0}, {0, 1}, 6, 0.5, false},
                        Case{7, {1, 0}, {0, 1}, 4, 1, true}, Case{8, {1, 0}, {1, 1}, 8, 0.5, false},
                        Case{9, {1, 0}, {0, 1}, 6, 1, true}, Case{10, {1, 0}, {1, 1}, 12, 0.5, false}}) {
    // One engine serves all the cases, so each call must set every wedge field itself; a value
    // left from the previous group would show.
    e->point_group_code = c.code;
    Set_Symmetry_Wedge(*e);
    EXPECT_EQ(e->wedge_edge_1, c.edge_1) << c.code;
    EXPECT_EQ(e->wedge_edge_2, c.edge_2) << c.code;
    EXPECT_EQ(e->symmetry_multiplicity, c.multiplicity) << c.code;
    EXPECT_EQ(e->wedge_edge_factor, c.factor) << c.code;
    EXPECT_EQ(e->wedge_exclude_upper, c.exclude_upper) << c.code;
  }
  // Code 3 does not fix the wedge by itself: the mirror flags choose it. With only k_mirror set it
  // is the half plane from (0,1) to (0,-1).
  e->point_group_code = 3;
  e->h_mirror = false;
  e->k_mirror = true;
  Set_Symmetry_Wedge(*e);
  EXPECT_EQ(e->wedge_edge_1, (std::array<double, 2>{0, 1}));
  EXPECT_EQ(e->wedge_edge_2, (std::array<double, 2>{0, -1}));
  EXPECT_EQ(e->wedge_edge_factor, 0.5);
  // With both flags set the choice is ambiguous, so the routine warns and rewrites code, symbol
  // and wedge to those of -1.
  e->h_mirror = true;
  const std::string out = captured([&] { Set_Symmetry_Wedge(*e); });
  EXPECT_EQ(out, " => Lamex is confused about vertical mirrors.\n => To be safe, symmetry is being set to -1\n");
  EXPECT_EQ(e->point_group_code, 1);
  EXPECT_EQ(symbol(*e), "-1");
  EXPECT_EQ(e->symmetry_multiplicity, 1);

  e->point_group_code = -1;
  // No group in the table has multiplicity 7, so finding it again proves that nothing was written.
  e->symmetry_multiplicity = 7;
  Set_Symmetry_Wedge(*e);
  EXPECT_EQ(e->symmetry_multiplicity, 7) << "an unknown group leaves the wedge";
}
