// The structure factor of a reflection of integrated data by phase type:
// magnetic domains with their populations (the last one dependent), the
// second chiralities, the chiral fraction, the derivatives they add, the
// routing of the phase types, and the domain line of the first cycle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../../magnetic/tests/magnetic_test_phases.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace magnetic_tests;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr int slot = 5;  // the reflection's slot in pattern 1
const std::array<int, 3> hkl = {1, 0, 1};
const std::array<float, 3> q = {1.0f, 0.0f, 1.3f};  // with k = (0, 0, 0.3)

// An incommensurate phase of type 1 whose atoms have real and imaginary
// moments; Rx of the first refined as parameter 1.
void load_magnetic_phase(int jbt = 1) {
  Allocate_Test_Arrays(1);
  Test_Phase t;
  t.jbt = jbt;
  t.cell = {5.0f, 6.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  t.ops = {{1, {}, {1}, {0}}, {2, {0.0f, 0.0f, 0.5f}, {2}, {0.1f}}};
  t.k = {{0.0f, 0.0f, 0.3f}};
  t.equivalent = {0};
  Test_Atom a;
  a.x = {0.25f, 0.1f, 0.15f};
  a.biso = 0.2f;
  a.R = {2.0f, 0.0f, 1.0f};
  a.I = {0.0f, 1.5f, 0.0f};
  a.vek = 1;
  // A second atom with its own magnetic phase: the chiralities differ.
  Test_Atom b = a;
  b.x = {0.6f, 0.1f, 0.8f};
  b.R = {-0.5f, 1.0f, 0.0f};
  b.I = {0.3f, 0.0f, 0.5f};
  b.magph = -0.3f;
  t.atoms = {a, b};
  Load_Phase(t);
  Refine(1, 6, 1);
  Run_Flags.Refined_Parameter_Count = 6;
  Reflection_Arrays.IHKL(slot, 1) = 1;
  Reflection_Arrays.ICOD(slot, 1) = 1;
}

// The intensity of the routine with the options, its derivatives dropped.
float direct(const Magnetic_Sf_Options& o) {
  float i = 0.0f;
  const Engine_Array<float, 1> kept = Parameter_Vector.DERIV;
  Magnetic_Sf_Symmetry(1, slot, 1, at1(Phase_Symmetry, 1).Nsym, at1(Phase_Flags, 1).Nat, 0, at1(Phase_Symmetry, 1).Cen, q,
                       0.25f * (0.04f + 1.69f / 16.0f), i, o);
  Parameter_Vector.DERIV = kept;
  return i;
}

float dispatch() {
  for (int i = 1; i <= 6; ++i) Parameter_Vector.DERIV(i) = 0.0f;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  return Integrated_Sf_Dispatch(1, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, s.Cen, hkl, q, 0.25f * (0.04f + 1.69f / 16.0f));
}

// d(result)/d(Rx) against a central difference.
void expect_moment_derivative(const std::string& name) {
  dispatch();
  const float analytic = Parameter_Vector.DERIV(1);
  float& rx = Atom_Parameters.Atom_Value(1, 6);
  const float r0 = rx, h = 1.0e-3f;
  rx = r0 + h;
  Clear_Magnetic_Moments();
  const float plus = dispatch();
  rx = r0 - h;
  Clear_Magnetic_Moments();
  const float minus = dispatch();
  rx = r0;
  Clear_Magnetic_Moments();
  const float numeric = (plus - minus) / (2.0f * h);
  EXPECT_NEAR(analytic, numeric, 1.0e-3f * std::abs(numeric) + 1.0e-3f) << name;
}

Magnetic_Domain_Set_Type& domain_set(int domains, bool chirality) {
  at1(Phase_Commands, 1).Domain_Set = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = domains;
  set.Chirality = chirality;
  for (int d = 0; d < domains; ++d) {
    // The identity, and x and y exchanged.
    crystal_metrics::Mat3<int> m{};
    const bool swap = d % 2 == 1;
    m[0][swap ? 1 : 0] = 1;
    m[1][swap ? 0 : 1] = 1;
    m[2][2] = 1;
    set.Domain_Rotation[static_cast<std::size_t>(d)] = m;
  }
  return set;
}

Magnetic_Sf_Options domain(const Magnetic_Domain_Set_Type& set, int d, bool second) {
  Magnetic_Sf_Options o;
  o.conjugate = second;
  o.matrix = set.Domain_Rotation[static_cast<std::size_t>(d)];
  o.mode = 'N';
  return o;
}

TEST(IntegratedDispatch, DomainsWithoutChiralityTheLastPopulationDependent) {
  Engine_Test_State state;
  load_magnetic_phase();
  Magnetic_Domain_Set_Type& set = domain_set(2, false);
  set.Population[0] = {0.3f, 0.0f};
  set.Population[1] = {0.7f, 0.0f};
  set.Population_Number[0] = {2, 0};
  set.Population_Number[1] = {3, 0};
  const float g1 = direct(domain(set, 0, false)), g2 = direct(domain(set, 1, false));
  ASSERT_GT(std::abs(g1 - g2), 1.0e-3f * g1) << "the domains must differ";
  const float result = dispatch();
  EXPECT_NEAR(result, 0.3f * g1 + 0.7f * g2, 1.0e-5f * result);
  EXPECT_NEAR(Parameter_Vector.DERIV(2), g1 - g2, 1.0e-5f * std::abs(g1));
  EXPECT_EQ(Parameter_Vector.DERIV(3), 0.0f);
  EXPECT_NEAR(Reflection_Arrays.Magnetic_FF(slot, 1), result, 1.0e-6f * result);
  expect_moment_derivative("two domains");
  // One domain alone adds no population derivative.
  set.Domain_Count = 1;
  set.Population[0] = {1.0f, 0.0f};
  dispatch();
  EXPECT_EQ(Parameter_Vector.DERIV(2), 0.0f);
}

TEST(IntegratedDispatch, DomainsWithChiralities) {
  Engine_Test_State state;
  load_magnetic_phase();
  Magnetic_Domain_Set_Type& set = domain_set(2, true);
  set.Population[0] = {0.2f, 0.1f};
  set.Population[1] = {0.3f, 0.4f};
  set.Population_Number[0] = {2, 3};
  set.Population_Number[1] = {4, 5};
  const float g11 = direct(domain(set, 0, false)), g21 = direct(domain(set, 0, true));
  const float g12 = direct(domain(set, 1, false)), g22 = direct(domain(set, 1, true));
  ASSERT_GT(std::abs(g11 - g21), 1.0e-3f * g11) << "the chiralities must differ";
  const float result = dispatch();
  EXPECT_NEAR(result, 0.2f * g11 + 0.1f * g21 + 0.3f * g12 + 0.4f * g22, 1.0e-5f * result);
  const Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
  EXPECT_NEAR(D(2), g11 - g22, 1.0e-5f * g11);
  EXPECT_NEAR(D(3), g21 - g22, 1.0e-5f * g11);
  EXPECT_NEAR(D(4), g12 - g22, 1.0e-5f * g11);
  EXPECT_EQ(D(5), 0.0f);  // the second chirality of the last domain
  expect_moment_derivative("two chiral domains");
}

TEST(IntegratedDispatch, ChiralFractionMixesTheTwoChiralities) {
  Engine_Test_State state;
  load_magnetic_phase();
  at1(Phase_Flags, 1).Chirality_Domains = true;
  Profile_Parameters.Profile_Value(1, 39, 1) = 0.25f;
  Profile_Parameters.Profile_Number(1, 39, 1) = 4;
  const float m1 = direct({}), m2 = direct({.conjugate = true});
  const float result = dispatch();
  EXPECT_NEAR(result, 0.25f * m2 + 0.75f * m1, 1.0e-5f * result);
  EXPECT_NEAR(Parameter_Vector.DERIV(4), m2 - m1, 1.0e-5f * m1);
  expect_moment_derivative("chiral fraction");
}

TEST(IntegratedDispatch, RoutingByPhaseType) {
  Engine_Test_State state;
  load_magnetic_phase();
  Reflection_Arrays_Type& R = Reflection_Arrays;
  // Types outside the table give 0 and no derivative.
  for (int jbt : {2, 3, 7, -4}) {
    at1(Phase_Flags, 1).Jbt = jbt;
    Parameter_Vector.DERIV(1) = 0.0f;
    EXPECT_EQ(dispatch(), 0.0f) << jbt;
    EXPECT_EQ(Parameter_Vector.DERIV(1), 0.0f) << jbt;
  }
  // Type 10 with flipping ratios: the flipping ratio of the model densities.
  at1(Phase_Flags, 1).Jbt = 10;
  Phase_Pattern(1, 1).Itypdata = 2;
  // The first atom scatters with a nuclear length, so the nuclear factor the
  // routine stores in GGI is not zero.
  Atom_Species(1, 1, 1) = 1;
  Species_Dfp(1, 1) = 0.6f;
  {
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    float ratio = 0.0f;
    Multipole_Structure_Factor(1, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, s.Cen, q,
                               0.25f * (0.04f + 1.69f / 16.0f), ratio);
    const float nuclear = R.GGI(slot, 1);
    ASSERT_NE(nuclear, 0.0f);
    R.GGI(slot, 1) = 0.0f;
    EXPECT_EQ(dispatch(), ratio);
    EXPECT_EQ(R.GGI(slot, 1), nuclear);
  }
  Atom_Species(1, 1, 1) = 0;
  // Type 10 intensities: a satellite is its full magnetic part, never a
  // nuclear one; a fundamental reflection of code 0 or below and no lambda/2
  // code has no nuclear part.
  Phase_Pattern(1, 1).Itypdata = 0;
  R.ASFA(slot, 1) = 12345.0f;
  EXPECT_NEAR(dispatch(), direct({}), 1.0e-5f * direct({}));
  EXPECT_EQ(R.ASFA(slot, 1), 12345.0f);
  R.IHKL(slot, 1) = 0;
  for (int code : {0, -1}) {
    R.ICOD(slot, 1) = code;
    R.IWW(slot, 1) = 0;
    EXPECT_EQ(dispatch(), 0.0f) << code;
    EXPECT_EQ(R.ASFA(slot, 1), 12345.0f) << code;
  }
  // Type 15: a satellite whose vector carries neither flag gives 0.
  at1(Phase_Flags, 1).Jbt = 15;
  R.IHKL(slot, 1) = 1;
  at1(Phase_Blocks, 1).K_Used = {0, 0};
  at1(Phase_Blocks, 1).K_Used_Dep = {1, 0};
  EXPECT_EQ(dispatch(), 0.0f);
  // With the magnetic flag it is the magnetic intensity.
  at1(Phase_Blocks, 1).K_Used = {0, 1};
  EXPECT_NEAR(dispatch(), direct({}), 1.0e-5f * direct({}));
}

// A phase of type 10 written without vectors, with k = 0 and with k =
// (0 0 1) of its primitive lattice: its reflections without vector are
// nuclear and magnetic alike in the integrated and in the Laue dispatch, the
// magnetic part is kept as the reflection's, and the derivative by a moment
// component is its central difference. Before, a phase with a vector gave
// them the nuclear part alone.
TEST(IntegratedDispatch, TypeTenWithAZeroOrLatticeVectorAddsItsMagneticPart) {
  const std::array<float, 3> fundamental = {1.0f, 0.0f, 1.0f};
  const float s2 = 0.25f * (1.0f / 25.0f + 1.0f / 16.0f);
  struct Case {
    const char* name;
    std::vector<std::array<float, 3>> k;
  };
  std::vector<float> integrated, laue;
  for (const Case& c : {Case{"Nvk 0", {}}, Case{"k = 0", {{0.0f, 0.0f, 0.0f}}}, Case{"k = (0 0 1)", {{0.0f, 0.0f, 1.0f}}}}) {
    SCOPED_TRACE(c.name);
    Engine_Test_State state;
    load_magnetic_phase(10);
    // Vectors equivalent to their opposites take only the real moments:
    // twice those of the phase, for a magnetic part that counts beside the
    // nuclear one.
    for (int a = 1; a <= 2; ++a)
      for (int m = 6; m <= 8; ++m) Atom_Parameters.Atom_Value(a, m) *= 2.0f;
    at1(Phase_Flags, 1).Nvk = static_cast<int>(c.k.size());
    at1(Phase_Blocks, 1).K_Vector = c.k;
    at1(Phase_Space_Group, 1).Latt_Letter = 'P';
    for (int a = 1; a <= 2; ++a) at1(Atom_Parameters.Vek, a) = c.k.empty() ? 0 : 1;
    Atom_Species(1, 1, 1) = 1;
    Species_Dfp(1, 1) = 0.6f;
    Reflection_Arrays.IHKL(slot, 1) = 0;
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    const int nat = at1(Phase_Flags, 1).Nat;
    float nuclear = 0.0f;
    Structure_Factor(1, slot, 1, s.Nsym, nat, 0, s.Cen, fundamental, s2, nuclear);
    const auto integrated_value = [&] {
      for (int i = 1; i <= 6; ++i) Parameter_Vector.DERIV(i) = 0.0f;
      Clear_Magnetic_Moments();
      return Integrated_Sf_Dispatch(1, slot, 1, s.Nsym, nat, 0, s.Cen, hkl, fundamental, s2);
    };
    integrated.push_back(integrated_value());
    const float magnetic = Reflection_Arrays.Magnetic_FF(slot, 1);
    EXPECT_GT(magnetic, 0.01f * nuclear);
    EXPECT_NEAR(integrated.back(), nuclear + magnetic, 1.0e-6f * integrated.back());
    const float analytic = Parameter_Vector.DERIV(1);
    float& rx = Atom_Parameters.Atom_Value(1, 6);
    const float r0 = rx, h = 1.0e-2f;
    rx = r0 + h;
    const float plus = integrated_value();
    rx = r0 - h;
    const float minus = integrated_value();
    rx = r0;
    const float numeric = (plus - minus) / (2.0f * h);
    EXPECT_NEAR(analytic, numeric, 2.0e-3f * std::abs(numeric));
    for (int i = 1; i <= 6; ++i) Parameter_Vector.DERIV(i) = 0.0f;
    Clear_Magnetic_Moments();
    laue.push_back(Intensity_Sf_Dispatch(1, slot, 1, s.Nsym, nat, 0, s.Cen, hkl, fundamental, s2, 0));
  }
  for (std::size_t i = 1; i < integrated.size(); ++i) {
    EXPECT_NEAR(integrated[i], integrated[0], 1.0e-6f * integrated[0]) << i;
    EXPECT_NEAR(laue[i], laue[0], 1.0e-6f * laue[0]) << i;
  }
  EXPECT_NEAR(laue[0], integrated[0], 1.0e-6f * integrated[0]);
}

// 24 domains with chiralities: q, the magnetic part and 48 domain values
// fill one record of (3F7.2,48F10.4); the last value goes to a second.
TEST(IntegratedDispatch, DomainLineOfTheFirstCycle) {
  Engine_Test_State state;
  Scratch_Directory dir;
  load_magnetic_phase();
  Magnetic_Domain_Set_Type& set = domain_set(24, true);
  for (int d = 0; d < 24; ++d) set.Population[static_cast<std::size_t>(d)] = {1.0f / 48.0f, 1.0f / 48.0f};
  Pattern_Slot(1).Hkl = 10;
  Refinement_Control.Current_Cycle = 1;
  ASSERT_EQ(fio::open_unit(30, "x_mdom.hkl", fio::Open_Mode::write, fio::File_Status::replace), 0);
  const float result = dispatch();
  Refinement_Control.Current_Cycle = 2;
  dispatch();  // later cycles write nothing
  fio::close_unit(30);
  const std::vector<std::string> lines = file_lines("x_mdom.hkl");
  ASSERT_EQ(lines.size(), 2u);
  std::vector<float> values = {result};
  for (int d = 0; d < 24; ++d) values.push_back(direct(domain(set, d, false)));
  for (int d = 0; d < 23; ++d) values.push_back(direct(domain(set, d, true)));
  EXPECT_EQ(lines[0], fio::fmt("(3F7.2,48F10.4)", q, values));
  EXPECT_EQ(lines[1], fio::fmt("(F7.2)", direct(domain(set, 23, true))));
}

}  // namespace

namespace {

float laue_dispatch(int ivk, const std::array<float, 3>& at = q) {
  for (int i = 1; i <= 6; ++i) Parameter_Vector.DERIV(i) = 0.0f;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const float s2 = 0.25f * (at[0] * at[0] / 25.0f + at[1] * at[1] / 36.0f + at[2] * at[2] / 16.0f);
  return Intensity_Sf_Dispatch(1, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, s.Cen, hkl, at, s2, ivk);
}

// The structure factor of the Laue calculators by phase type: the
// propagation vector comes with the call, not from the reflection slot.
TEST(LaueDispatch, TheCasesOfThePhaseTypes) {
  Engine_Test_State state;
  load_magnetic_phase();
  Reflection_Arrays.IHKL(slot, 1) = 0;  // the slot's own vector plays no part
  const float full = direct({});
  // Types outside the table give 0 and leave the derivatives alone.
  for (int jbt : {2, 3, -2, -3, -4, 7, 8, 9, -7, 15, -15}) {
    at1(Phase_Flags, 1).Jbt = jbt;
    EXPECT_EQ(laue_dispatch(1), 0.0f) << jbt;
    EXPECT_EQ(Parameter_Vector.DERIV(1), 0.0f) << jbt;
  }
  // Type 10: a satellite is its magnetic part; a fundamental reflection of a
  // phase with propagation vectors and no "Mag" flag its nuclear part alone.
  at1(Phase_Flags, 1).Jbt = 10;
  ASSERT_NE(at1(Phase_Flags, 1).Nvk, 0);
  ASSERT_GT(at1(Phase_Symmetry, 1).MagMat, 0);
  EXPECT_NEAR(laue_dispatch(1), full, 1.0e-5f * full);
  const std::array<float, 3> fundamental = {1.0f, 0.0f, 1.0f};
  float nuclear = 0.0f;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const float s2 = 0.25f * (1.0f / 25.0f + 1.0f / 16.0f);
  Structure_Factor(1, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, s.Cen, fundamental, s2, nuclear);
  ASSERT_GT(nuclear, 0.0f);
  Reflection_Arrays.Magnetic_FF(slot, 1) = 9.0f;
  EXPECT_NEAR(laue_dispatch(0, fundamental), nuclear, 1.0e-5f * nuclear);
  EXPECT_EQ(Reflection_Arrays.Magnetic_FF(slot, 1), 0.0f);

  // Type 1 with a set of one domain of population 1: the single call, and no
  // population derivative (the one population is the dependent one).
  at1(Phase_Flags, 1).Jbt = 1;
  Magnetic_Domain_Set_Type& set = domain_set(1, false);
  set.Population[0] = {1.0f, 0.0f};
  set.Population_Number[0] = {2, 0};
  EXPECT_NEAR(laue_dispatch(1), full, 1.0e-5f * full);
  EXPECT_EQ(Parameter_Vector.DERIV(2), 0.0f);
  at1(Phase_Commands, 1).Domain_Set = 0;

  // The chiral pair with f = 0: M = I+, and the derivative of f I- - I+.
  at1(Phase_Flags, 1).Chirality_Domains = true;
  Profile_Parameters.Profile_Value(1, 39, 1) = 0.0f;
  Profile_Parameters.Profile_Number(1, 39, 1) = 4;
  const float second = direct({.conjugate = true});
  EXPECT_NEAR(laue_dispatch(1), full, 1.0e-5f * full);
  EXPECT_NEAR(Parameter_Vector.DERIV(4), second - full, 1.0e-5f * full);
}

}  // namespace
