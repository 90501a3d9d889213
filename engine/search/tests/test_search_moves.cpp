// The places of the searched parameters and the moves of the searches: the
// occurrence tables, values gathered and set, a shift on every place with
// its multiplier, the exact undo, the domain populations with their
// dependent one, the boundary conditions of a trial, the random start, the
// switch moves and the Monte Carlo draw with its followers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "search_test_run.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Scratch_Directory;

// The search run of the P 21/c crystal: parameter 1 is x of O1 (atom 2),
// parameter 2 is y of O2 (atom 3), both within 0..1.
class SearchMoves : public ::testing::Test {
 protected:
  SearchMoves() {
    Calculate_Intensities();
    run_ = std::make_unique<Search_Run>(std::map<std::string, std::string>{{"closing", monte_carlo_records(10, 3, 0, 0)}});
  }
  static float& value(int atom, int slot) { return Atom_Parameters.Atom_Value(atom, slot); }
  // Puts parameter `number` with `multiplier` on the atom slot.
  static void carry(int atom, int slot, int number, float multiplier) {
    Atom_Parameters.Atom_Number(atom, slot) = number;
    Atom_Parameters.Atom_Code(atom, slot) = multiplier;
  }
  // A random source giving these numbers in turn and counting its draws.
  void draws(std::vector<float> r) {
    Search_Uniform_Source = [this, r]() mutable {
      const float v = r[std::min(taken_, r.size() - 1)];
      ++taken_;
      return v;
    };
  }
  std::size_t taken_ = 0;

 private:
  Scratch_Directory dir_;
  std::unique_ptr<Search_Run> run_;
};

TEST_F(SearchMoves, ThreeAtomPlacesMoveByTheirMultipliersAndTheCursorPassesTheFurtherOnes) {
  carry(1, 1, 1, 1.0f);   // Fe x: the first place of parameter 1
  carry(2, 1, 1, -1.0f);  // O1 x
  carry(3, 3, 1, 0.5f);   // O2 z
  Occurrence_Map map;
  Map_Searched_Parameters(1, 1, 3, 0, 2, map);
  ASSERT_EQ(map.count, (std::vector<int>{3, 1}));
  EXPECT_EQ(map.atom, (std::vector<int>{1 * 65 + 1, 3 * 65 + 2, 2 * 65 + 1, 3 * 65 + 3}));
  const float fe = value(1, 1), o1 = value(2, 1), o2z = value(3, 3), o2y = value(3, 2);
  int cursor = 2;
  float shift = 0.1f;
  bool halved = true;
  Annealing_Move(1, 1, 1, cursor, map, shift, halved);
  EXPECT_FALSE(halved);
  EXPECT_EQ(cursor, 4);
  EXPECT_FLOAT_EQ(value(1, 1), fe + 0.1f);
  EXPECT_FLOAT_EQ(value(2, 1), o1 - 0.1f);
  EXPECT_FLOAT_EQ(value(3, 3), o2z + 0.05f);
  float second = -0.2f;
  Annealing_Move(1, 1, 2, cursor, map, second, halved);
  EXPECT_EQ(cursor, 4);
  EXPECT_FLOAT_EQ(value(3, 2), o2y - 0.2f);
}

TEST_F(SearchMoves, UndoRestoresEveryPlaceExactlyAndRewindsTheCursor) {
  carry(1, 1, 1, 1.0f);
  carry(3, 3, 1, 0.37f);
  Occurrence_Map map;
  Map_Searched_Parameters(1, 1, 3, 0, 2, map);
  const float fe = value(1, 1), o1 = value(2, 1), o2z = value(3, 3);
  int cursor = 2;
  float shift = 0.123457f;
  bool halved = false;
  Annealing_Move(1, 1, 1, cursor, map, shift, halved);
  EXPECT_EQ(cursor, 4);
  Undo_Annealing_Move(1, cursor, map);
  EXPECT_EQ(cursor, 2);
  EXPECT_EQ(value(1, 1), fe);
  EXPECT_EQ(value(2, 1), o1);
  EXPECT_EQ(value(3, 3), o2z);
}

TEST_F(SearchMoves, ProfilePlacesOnlyWithoutAtomPlaces) {
  Profile_Parameters.Profile_Number(1, 1, 1) = 2;  // the scale also carries parameter 2
  Profile_Parameters.Profile_Number(1, 2, 1) = 3;  // parameter 3 on two profile slots
  Profile_Parameters.Profile_Number(1, 12, 1) = 3;
  Profile_Parameters.Profile_Code(1, 2, 1) = 1.0f;
  Profile_Parameters.Profile_Code(1, 12, 1) = 2.0f;
  Parameter_Vector.ILI(3) = 3;
  Occurrence_Map map;
  Map_Searched_Parameters(1, 1, 3, 0, 3, map);
  EXPECT_EQ(map.count, (std::vector<int>{1, 1, -2}));
  EXPECT_EQ(at1(map.profile, 3), 2);
  EXPECT_EQ(at1(map.profile, 4), 12);
  const float s2 = Profile_Parameters.Profile_Value(1, 2, 1), s12 = Profile_Parameters.Profile_Value(1, 12, 1);
  int cursor = 3;
  float shift = 0.25f;
  bool halved = false;
  Annealing_Move(1, 1, 3, cursor, map, shift, halved);
  EXPECT_EQ(cursor, 4);
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 2, 1), s2 + 0.25f);
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 12, 1), s12 + 0.5f);
}

TEST_F(SearchMoves, SetAndGatherReachEveryPlace) {
  carry(1, 1, 1, 1.0f);   // Fe x, now the first place
  carry(2, 1, 1, -1.0f);  // O1 x follows it with multiplier -1
  const float o1 = value(2, 1);
  Set_Parameter_Value(1, 1, 0, 3, 1, 0.3f);
  const float shift = 0.3f - 0.12f;
  EXPECT_FLOAT_EQ(value(1, 1), 0.3f);
  EXPECT_FLOAT_EQ(value(2, 1), o1 - shift);
  Gather_Phase_Parameters(1, 1, 0, 3);
  EXPECT_FLOAT_EQ(Parameter_Vector.DVX(1), 0.3f);
  EXPECT_FLOAT_EQ(Parameter_Vector.DVX(2), value(3, 2));
}

class DomainMoves : public SearchMoves {
 protected:
  DomainMoves() {
    carry(2, 1, 0, 0.0f);  // parameter 1 leaves the atoms for population 1 of domain 1
    at1(Phase_Commands, 1).Domain_Set = 1;
    Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
    set.Domain_Count = 2;
    set.Population[0] = {0.7f, 0.0f};
    set.Population[1] = {0.3f, 0.0f};
    set.Population_Number[0][0] = 1;
    set.Population_Code[0][0] = 1.0f;
    Map_Searched_Parameters(1, 1, 3, 0, 2, map);
  }
  static Magnetic_Domain_Set_Type& set() { return at1(Magnetic_Domain_Sets, 1); }
  Occurrence_Map map;
};

TEST_F(DomainMoves, ShiftIsHalvedUntilTheDependentPopulationStaysInside) {
  EXPECT_EQ(map.count, (std::vector<int>{-1, 1}));
  EXPECT_EQ(at1(map.domain, 1), 1);
  int cursor = 2;
  float shift = 0.5f;
  bool halved = false;
  Annealing_Move(1, 1, 1, cursor, map, shift, halved);
  EXPECT_TRUE(halved);
  EXPECT_FLOAT_EQ(shift, 0.25f);
  EXPECT_FLOAT_EQ(set().Population[0][0], 0.95f);
  EXPECT_FLOAT_EQ(set().Population[1][0], 0.05f);
  // The trial follows the halved shift.
  set().Population[0] = {0.7f, 0.0f};
  set().Population[1] = {0.3f, 0.0f};
  Parameter_Vector.JPOUT(1) = 0;
  draws({1.0f});
  bool h = false;
  float s = 0.0f;
  const float trial = Annealing_Trial(1, 1, 1, cursor, map, 0.5f, 0.5f, s, h);
  EXPECT_TRUE(h);
  EXPECT_FLOAT_EQ(trial, 0.5f + s);
}

TEST_F(DomainMoves, DependentPopulationOutsideChangesNothing) {
  set().Population[1][0] = 1.2f;
  int cursor = 2;
  float shift = 0.1f;
  bool halved = false;
  Annealing_Move(1, 1, 1, cursor, map, shift, halved);
  EXPECT_TRUE(halved);
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(set().Population[0][0], 0.7f);
  EXPECT_EQ(set().Population[1][0], 1.2f);
  Undo_Annealing_Move(1, cursor, map);
  EXPECT_EQ(set().Population[0][0], 0.7f);
  EXPECT_EQ(set().Population[1][0], 1.2f);
}

TEST_F(SearchMoves, TrialKeepsItsBoundaryCondition) {
  struct Case {
    int bound;
    float current, step, r, expected;
  };
  // Range 0..1: below the lower limit a clamp gives the limit, one wrap gives
  // upper - 0.1 range; a step of three ranges leaves the trial outside after
  // its single wrap, and it is used so.
  const std::vector<Case> cases = {{0, 0.0f, 0.1f, 0.0f, 0.0f},  {1, 0.0f, 0.1f, 0.0f, 0.9f},
                                   {0, 0.95f, 0.1f, 1.0f, 1.0f}, {1, 0.95f, 0.1f, 1.0f, 0.05f},
                                   {1, 0.5f, 3.0f, 0.0f, -1.5f}, {1, 0.5f, 3.0f, 1.0f, 2.5f}};
  Occurrence_Map map;
  Map_Searched_Parameters(1, 1, 3, 0, 2, map);
  for (const Case& c : cases) {
    Parameter_Vector.JPOUT(1) = c.bound;
    value(2, 1) = c.current;
    draws({c.r});
    int cursor = 2;
    float shift = 0.0f;
    bool halved = false;
    const float trial = Annealing_Trial(1, 1, 1, cursor, map, c.current, c.step, shift, halved);
    EXPECT_NEAR(trial, c.expected, 1.0e-6f) << c.bound << " " << c.current << " " << c.step << " " << c.r;
    EXPECT_NEAR(value(2, 1), c.expected, 1.0e-6f);
    EXPECT_FALSE(halved);
  }
}

TEST_F(SearchMoves, RandomStartWithoutFlaggedParametersDrawsOneNumberEach) {
  draws({0.25f, 0.75f, 0.5f});
  std::vector<float> trial;
  Annealing_Random_Start(1, 1, 0, 3, 2, trial);
  EXPECT_EQ(taken_, 2u);
  EXPECT_EQ(trial, (std::vector<float>{0.25f, 0.75f}));
  EXPECT_FLOAT_EQ(value(2, 1), 0.25f);
  EXPECT_FLOAT_EQ(value(3, 2), 0.75f);
}

TEST_F(SearchMoves, SwitchMoveDrawsOneNumberAndMayKeepTheSwitch) {
  Search_Control.Switch_Coefficients = {3};
  int& kind = at1(at1(Phase_Symmetry, 1).Basis_Kind, 3);
  kind = 0;
  draws({0.7f, 0.2f});
  EXPECT_EQ(Annealing_Switch_Move(1, 1), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(Annealing_Switch_Move(1, 1), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(taken_, 2u);
}

TEST_F(SearchMoves, MonteCarloDrawMovesFollowersByTheirMultipliers) {
  carry(3, 1, 1, -1.0f);  // O2 x follows O1 x with multiplier -1
  const float o2x = value(3, 1), o1 = value(2, 1);
  draws({0.25f, 0.5f});
  Draw_Random_Configuration(1, 1, 0, 3);
  EXPECT_EQ(taken_, 2u);
  EXPECT_FLOAT_EQ(value(2, 1), 0.25f);
  EXPECT_FLOAT_EQ(value(3, 1), o2x - (0.25f - o1));
  EXPECT_FLOAT_EQ(value(3, 2), 0.5f);
}

}  // namespace
}  // namespace tlvr::engine
