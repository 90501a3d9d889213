// The intensity factor from the atom-reflection table by phase type, as the
// annealing cost and the single-crystal simulation take it: magnetic
// domains weighted by their populations through the search form of the
// magnetic structure factor, the domain mode of one pass ("T" from the
// first twin set on, for every later set of the pass), and the types it has
// no routine for.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "../../magnetic/tests/magnetic_test_phases.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace magnetic_tests;
using tlvr::at1;

constexpr int slot = 5;  // the reflection's slot in pattern 1, the top of its block
const std::array<int, 3> hkl = {1, 0, 1};
const std::array<float, 3> q = {1.0f, 0.0f, 1.3f};  // with k = (0, 0, 0.3)
const float s2 = 0.25f * (0.04f + 1.69f / 16.0f);

// An incommensurate phase of type 1 with two magnetic atoms, their magnetic
// form factors in the table's column 2.
void load_magnetic_phase() {
  Allocate_Test_Arrays(1);
  Test_Phase t;
  t.jbt = 1;
  t.cell = {5.0f, 6.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  t.ops = {{1, {}, {1}, {0}}, {2, {0.0f, 0.0f, 0.5f}, {2}, {0.1f}}};
  t.k = {{0.0f, 0.0f, 0.3f}};
  t.equivalent = {0};
  Test_Atom a;
  a.x = {0.25f, 0.1f, 0.15f};
  a.R = {2.0f, 0.0f, 1.0f};
  a.I = {0.0f, 1.5f, 0.0f};
  a.vek = 1;
  Test_Atom b = a;
  b.x = {0.6f, 0.1f, 0.8f};
  b.R = {-0.5f, 1.0f, 0.0f};
  b.I = {0.3f, 0.0f, 0.5f};
  b.magph = -0.3f;
  t.atoms = {a, b};
  Load_Phase(t);
  Reflection_Arrays.IHKL(slot, 1) = 1;
  Reflection_Arrays.ICOD(slot, 1) = 1;
  Pattern_Points.VAR(1, 2) = 0.8f;
  Pattern_Points.VAR(2, 2) = 0.6f;
}

// Two domains: the identity and x, y exchanged; populations 0.3 and 0.7.
Magnetic_Domain_Set_Type& domain_set() {
  at1(Phase_Commands, 1).Domain_Set = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = 2;
  set.Chirality = false;
  set.Domain_Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  set.Domain_Rotation[1] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  set.Population[0] = {0.3f, 0.0f};
  set.Population[1] = {0.7f, 0.0f};
  return set;
}

float search_form(const Magnetic_Domain_Set_Type& set, int d, char mode) {
  Magnetic_Sf_Options o;
  o.matrix = set.Domain_Rotation[static_cast<std::size_t>(d)];
  o.mode = mode;
  float i = 0.0f;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  Magnetic_Sf_Symmetry_Search(1, slot, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, s.Cen, q, s2, i, o);
  return i;
}

float table_value(detail::Table_Sf_Pass& pass) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const detail::Table_Sf_Call c{1, slot, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, s.Cen, hkl, q, s2};
  return detail::Table_Sf_Dispatch(c, pass).value_or(-1.0f);
}

TEST(TableDispatch, DomainsWeightedByTheirPopulationsAndTheModeOfThePass) {
  Engine_Test_State state;
  load_magnetic_phase();
  Magnetic_Domain_Set_Type& set = domain_set();
  const float n = 0.3f * search_form(set, 0, 'N') + 0.7f * search_form(set, 1, 'N');
  const float t = 0.3f * search_form(set, 0, 'T') + 0.7f * search_form(set, 1, 'T');
  ASSERT_GT(std::fabs(n - t), 1e-3f * n) << "the two modes must differ here";

  detail::Table_Sf_Pass pass;
  EXPECT_NEAR(table_value(pass), n, 1e-5f * n);
  EXPECT_EQ(pass.Domain_Mode, 'N');
  EXPECT_NEAR(Reflection_Arrays.Magnetic_FF(slot, 1), n, 1e-5f * n);
  EXPECT_EQ(pass.Contributions.count, 2);

  // A twin set turns the pass to "T" ...
  set.Twin = true;
  EXPECT_NEAR(table_value(pass), t, 1e-5f * t);
  EXPECT_EQ(pass.Domain_Mode, 'T');
  // ... and a later set without the flag keeps it for the rest of the pass.
  set.Twin = false;
  EXPECT_NEAR(table_value(pass), t, 1e-5f * t);
  detail::Table_Sf_Pass fresh;
  EXPECT_NEAR(table_value(fresh), n, 1e-5f * n);
}

TEST(TableDispatch, TypesWithoutARoutineGiveNothing) {
  Engine_Test_State state;
  load_magnetic_phase();
  for (const int jbt : {2, 3, 7, 15, -15}) {
    at1(Phase_Flags, 1).Jbt = jbt;
    detail::Table_Sf_Pass pass;
    EXPECT_EQ(table_value(pass), -1.0f) << jbt;
  }
}

}  // namespace
