// The magnetic update of a cycle: the shift rule and the guards of each
// moment description, the domain populations and their sum, the
// perpendicularity constraints (with their degenerate cases), the positions
// of a linked symmetry-mode phase, the moduli and axis components with their
// deviations, and the lines of the listing and the summary.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "refinement_shifts_test_run.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;

// Cell angles and moment angles are kept in degrees as floats; multiplying by this double constant
// moves the trigonometry into double precision.
constexpr double per_degree = std::numbers::pi / 180.0;

// One magnetic phase of `atoms` atoms (Mn1, Mn2, ...) on a cell; pattern 1
// refined with the same cell.
void magnetic_run(int jbt, const std::array<float, 6>& cell = {5, 5, 5, 90, 90, 90}, int atoms = 1) {
  // The base run must come first, because the lines below overwrite parts of the state that it
  // sets up.
  Shift_Test_Run();
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = jbt;
  f.Nat = atoms;
  // The same cell goes to two places, the phase itself and its copy for pattern 1.
  // Magnetic_Cell_Cosines takes the pattern copy while the phase contributes to that pattern, so a
  // test that changes one of them alone can tell which was read.
  cm::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, at1(Phase_Cell, 1));
  // The engine arrays count from 1 and std::array from 0, hence k - 1; k = 5 is beta in both.
  for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = cell[static_cast<std::size_t>(k - 1)];
  for (int a = 1; a <= atoms; ++a) {
    at1(Atom_Parameters.Atom_Label, a) = "Mn" + std::to_string(a);
    // Kind 1 is what makes the atom take part: atoms of kind 0 or 2 are neither shifted nor
    // listed, so without this line the tests would see no change.
    at1(Atom_Parameters.N_t, a) = 1;
  }
}

// Makes one slot refinable: it gets its start value, multiplier m and parameter number h, while
// the solution of the least squares is faked by an increment in VX(h) and a variance on the
// diagonal of RJAC. The expected shift is relaxation x m x increment and the deviation |m| x
// sqrt(variance). Two calls with the same h overwrite the same increment and variance, so they
// must agree on both.
void refine(int atom, int slot, int h, float value, float increment, float variance, float m = 1.0f) {
  Atom_Parameters.Atom_Value(atom, slot) = value;
  Atom_Parameters.Atom_Code(atom, slot) = m;
  Atom_Parameters.Atom_Number(atom, slot) = h;
  Parameter_Vector.VX(h) = increment;
  Parameter_Vector.RJAC(h, h) = variance;
}
// For Cartesian and spherical moments, slots 1 to 3 are the position, 6 to 8 the real part, 9 to
// 11 the imaginary part and 12 the magnetic phase. Helices, type 5 and basis functions give slots
// 6 to 15 other meanings.
float v(int atom, int slot) { return Atom_Parameters.Atom_Value(atom, slot); }

// The text of one cycle split by destination: unit 7, unit 8, the recorded screen messages and the
// keyed records of unit 2, in that order of use by the aggregate return below.
struct Output {
  std::vector<std::string> listing, summary, screen, keyed;
};

Output magnetic_cycle(bool list_output = true, bool list_summary = true) {
  // The redirects have to live across the update and until their text has been read, so they are
  // locals of the whole function.
  fio::Unit_Redirect out(7), sum(8), keyed(2);
  // Messages pile up in a global, so it is emptied here; a test that runs several cycles then sees
  // the screen text of the latest one.
  Recorded_Messages.screen.clear();
  // The flags start false in every cycle, one per possible parameter number, so nothing recorded
  // in an earlier cycle holds back the recording in this one.
  std::vector<bool> stored(shift_test_parameters, false);
  int out_of_limits = 0;
  // The arguments are the number of atoms, the phase, the number of atoms ahead of the phase, and,
  // after the limit counter, whether the moments are spherical, which a negative Jbt means.
  Update_Magnetic_Parameters(at1(Phase_Flags, 1).Nat, 1, 0, out_of_limits, at1(Phase_Flags, 1).Jbt < 0, list_output,
                             list_summary, stored);
  return {text_lines(out.output()), text_lines(sum.output()), Recorded_Messages.screen, text_lines(keyed.output())};
}

// The guards after the shift, one slot of one description at a time.
TEST(MagneticShifts, GuardsOfEachDescription) {
  // The value before the guard is start + increment, since the multiplier is 1; expected is what
  // must remain after the guard.
  struct Case {
    const char* what;
    int jbt, hel, slot;
    float start, increment, expected;
  };
  // Which guard acts depends on the sign of Jbt, on Hel and on the slot. For example 350 + 20 =
  // 370 becomes 10 for an angle, while the same kind of sum in slot 9, a modulus, stays 370.
  // Reduction keeps the sign, so -370 gives -10 and not 350. A phase of 1.3 folds to 0.3 for
  // Cartesian and spherical moments but stays 1.3 for helices and type 5.
  const std::vector<Case> cases = {
      {"Rphi 370 reduced", -1, 0, 7, 360.0f, 10.0f, 10.0f},
      {"Rphi -370 keeps its sign", -1, 0, 7, -360.0f, -10.0f, -10.0f},
      {"Itheta reduced", -1, 0, 11, 350.0f, 20.0f, 10.0f},
      {"Im never reduced", -1, 0, 9, 360.0f, 10.0f, 370.0f},
      {"spherical MagPh to its fraction", -1, 0, 12, 1.0f, 0.3f, 0.3f},
      {"Cartesian MagPh 1.3", 1, 0, 12, 1.0f, 0.3f, 0.3f},
      {"Cartesian MagPh -0.3 stays", 1, 0, 12, 0.0f, -0.3f, -0.3f},
      {"Cartesian Rx free", 1, 0, 6, 3.0f, 400.0f, 403.0f},
      {"Rm refined to 0", -1, 0, 6, 1.0f, -1.0f, 0.001f},
      {"helix Mr to -0.00005", 1, 2, 6, 0.0f, -0.00005f, 0.0001f},
      {"helix Chi reduced", 1, 2, 8, 300.0f, 100.0f, 40.0f},
      {"helix MagPh not folded", 1, 2, 12, 1.0f, 0.3f, 1.3f},
      {"type 5 P7 reduced", 5, 0, 7, 350.0f, 20.0f, 10.0f},
      {"type 5 P12 not folded", 5, 0, 12, 1.0f, 0.3f, 1.3f},
      {"type 5 P15 reduced", 5, 0, 15, 350.0f, 20.0f, 10.0f},
  };
  for (const Case& c : cases) {
    // The state object is created inside the loop and ahead of magnetic_run, so that the rows do
    // not build on each other.
    Engine_Test_State state;
    magnetic_run(c.jbt);
    at1(Phase_Flags, 1).Hel = c.hel;
    // A modulus of 2 lies well above the floor of 0.001 and keeps that guard out of the rows about
    // angles and phases. Slot 6 is excluded because there the modulus itself is under test.
    if (c.jbt < 0 && c.slot != 6) Atom_Parameters.Atom_Value(1, 6) = 2.0f;
    // Gives the helix a second modulus of 1, away from its own floor, so that the row shows the
    // guard of the tested slot.
    if (c.hel == 2) Atom_Parameters.Atom_Value(1, 7) = 1.0f;
    refine(1, c.slot, 1, c.start, c.increment, 1.0e-4f);
    magnetic_cycle(false, false);
    EXPECT_NEAR(v(1, c.slot), c.expected, 1e-5f) << c.what;
    EXPECT_NEAR(Parameter_Vector.VALX(1), c.expected, 1e-5f) << c.what << ": the guarded value is recorded";
    // The deviation is sqrt(1.0e-4) = 0.01 in all rows: a guard changes the value but never its
    // deviation.
    EXPECT_NEAR(Parameter_Vector.SVALX(1), 0.01f, 1e-6f) << c.what;
  }
}

TEST(MagneticShifts, FloorsActWhenAnySlotOfTheAtomIsRefined) {
  Engine_Test_State state;
  magnetic_run(1);
  at1(Phase_Flags, 1).Hel = 2;
  Atom_Parameters.Atom_Value(1, 6) = 0.0f;  // Mr fixed at 0
  // The refined slot is 7, not the one at 0, which shows that the floors belong to the atom and
  // not to the shifted slot.
  refine(1, 7, 1, 1.0f, 0.1f, 1.0e-4f);
  magnetic_cycle(false, false);
  EXPECT_FLOAT_EQ(v(1, 6), 0.0001f);
  // Nothing refined: nothing changes.
  Atom_Parameters.Atom_Number(1, 7) = 0;
  // Mr is put back to 0 after the number of slot 7 was cleared. With no refined slot left the
  // floor is not applied, so a value fixed at 0 survives the cycle.
  Atom_Parameters.Atom_Value(1, 6) = 0.0f;
  magnetic_cycle(false, false);
  EXPECT_FLOAT_EQ(v(1, 6), 0.0f);
}

TEST(MagneticShifts, SharedNumberRecordsTheFirstPositiveMultiplierAndTheRelaxation) {
  Engine_Test_State state;
  magnetic_run(1);
  Refinement_Control.R_at = 0.5f;
  // Both calls use parameter 2 with equal increment and variance, so the two slots differ in their
  // multipliers alone.
  refine(1, 6, 2, 1.0f, 0.4f, 0.04f, -1.0f);
  refine(1, 7, 2, 1.0f, 0.4f, 0.04f, 2.0f);
  magnetic_cycle(false, false);
  EXPECT_FLOAT_EQ(v(1, 6), 0.8f);  // 0.5 x -1 x 0.4
  EXPECT_FLOAT_EQ(v(1, 7), 1.4f);  // 0.5 x 2 x 0.4
  // Slot 6 comes first but has multiplier -1 and is passed over; slot 7 with multiplier 2 provides
  // the recorded value. Recording slot 6 would give 0.8.
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(2), 1.4f);
  // The relaxation of 0.5 scales the shift but not the deviation, which would otherwise be 0.2.
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(2), 0.4f);  // |2| x 0.2
  EXPECT_FLOAT_EQ(Parameter_Vector.DVX(2), 0.4f);
}

// ---- domains
Magnetic_Domain_Set_Type& domain_set(int domains, bool chirality) {
  // Set numbers count from 1, so this ties phase 1 to the set returned below, and the caller fills
  // in populations and codes through the reference.
  at1(Phase_Commands, 1).Domain_Set = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = domains;
  set.Chirality = chirality;
  return set;
}

TEST(MagneticDomains, OneDomainWithoutChiralityIsWholeEveryCycle) {
  Engine_Test_State state;
  magnetic_run(1);
  Magnetic_Domain_Set_Type& set = domain_set(1, false);
  // A start value other than 1 shows that the population is overwritten in the cycle and not
  // merely left as it was; the shift is still listed as 0.
  set.Population[0][0] = 0.7f;
  const Output out = magnetic_cycle();
  EXPECT_EQ(set.Population[0][0], 1.0f);
  EXPECT_TRUE(has_line(out.listing, " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): "));
  EXPECT_TRUE(has_line(out.listing, "      Domain # 1 Pop:     1.00000     0.00000     0.00000"));
  EXPECT_TRUE(has_line(out.summary, "      Domain # 1 Pop:     1.00000     0.00000"));
}

TEST(MagneticDomains, WithChiralityTheLastChiralPopulationTakesTheRest) {
  Engine_Test_State state;
  magnetic_run(1);
  Magnetic_Domain_Set_Type& set = domain_set(3, true);
  // The six populations start at a sum of 0.9, so the last one has to move for the sum to reach 1.
  for (int i = 0; i < 3; ++i) set.Population[static_cast<std::size_t>(i)] = {0.2f, 0.1f};
  // Domain 1 refined with shift 0.05 and a negative multiplier on its
  // chirality population: the deviation shows the sign, nothing is recorded.
  set.Population_Code[0] = {1.0f, -1.0f};
  // Parameter 3 drives the population of domain 1 and parameter 4 its chirality population; the
  // remaining four have no number.
  set.Population_Number[0] = {3, 4};
  Parameter_Vector.VX(3) = 0.05f;
  Parameter_Vector.RJAC(3, 3) = 1.0e-4f;
  Parameter_Vector.VX(4) = 0.02f;
  Parameter_Vector.RJAC(4, 4) = 4.0e-4f;
  // A marker no population could take: if it is still there after the cycle, nothing was recorded
  // for the negative multiplier.
  Parameter_Vector.VALX(4) = -7.0f;
  const Output out = magnetic_cycle();
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) sum += set.Population[static_cast<std::size_t>(i)][0] + set.Population[static_cast<std::size_t>(i)][1];
  // After the shifts the first five populations are 0.25 + 0.08 + 0.2 + 0.1 + 0.2 = 0.83, so the
  // chirality population of domain 3 must become 0.17 instead of 0.1.
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(set.Population[0][0], 0.25f);
  EXPECT_FLOAT_EQ(set.Population[0][1], 0.08f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(3), 0.25f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(4), -7.0f);
  // Shift and deviation are both -1 x 0.02, the deviation coming from sqrt(4.0e-4). The summary
  // line leaves the deviation out.
  EXPECT_TRUE(has_line(out.listing, " Chir-Domain # 1 Pop:     0.08000    -0.02000    -0.02000"));
  EXPECT_TRUE(has_line(out.summary, " Chir-Domain # 1 Pop:     0.08000    -0.02000"));
}

TEST(MagneticDomains, ABlockWithoutDomainsIsLeftAlone) {
  Engine_Test_State state;
  magnetic_run(1);
  // The phase does point to a set, but one with a count of 0, so the rule that a single domain is
  // whole must not touch the stored 0.4.
  Magnetic_Domain_Set_Type& set = domain_set(0, false);
  set.Population[0][0] = 0.4f;
  magnetic_cycle();
  EXPECT_EQ(set.Population[0][0], 0.4f);
}

// ---- perpendicularity
double metric_product(const std::array<float, 6>& cell, const std::array<double, 3>& r, const std::array<double, 3>& i) {
  const double ca = std::cos(cell[3] * per_degree), cb = std::cos(cell[4] * per_degree),
               cg = std::cos(cell[5] * per_degree);
  // Moment components are measured along unit vectors on the cell axes, so the diagonal is 1 and
  // the cell lengths drop out; only the angles enter. The matrix is built here from the angles so
  // that the tests do not rely on the engine's own cosines.
  const double G[3][3] = {{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}};
  double s = 0.0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) s += r[a] * G[a][b] * i[b];
  return s;
}

TEST(MagneticConstraints, CartesianImaginaryPartStaysPerpendicularOnAMonoclinicCell) {
  Engine_Test_State state;
  // A beta of 104 makes the x and z components mix. On an orthogonal cell a constraint that
  // ignored the metric would pass as well.
  const std::array<float, 6> cell = {5.0f, 6.0f, 7.0f, 90.0f, 104.0f, 90.0f};
  magnetic_run(1, cell);
  // Hel = 1 is what asks for an imaginary part perpendicular to the real one.
  at1(Phase_Flags, 1).Hel = 1;
  refine(1, 6, 1, 1.0f, 0.2f, 1e-4f);
  refine(1, 8, 2, 2.0f, 0.1f, 1e-4f);
  Atom_Parameters.Atom_Value(1, 7) = 0.5f;
  Atom_Parameters.Atom_Value(1, 9) = 1.5f;
  Atom_Parameters.Atom_Value(1, 10) = -0.5f;
  // Iz is the component that gets solved for, so its start value is irrelevant. With R shifted to
  // (1.2, 0.5, 2.1), Ix = 1.5 and Iy = -0.5, the condition is about 0.788 + 1.810 Iz = 0, which
  // gives Iz near -0.435.
  Atom_Parameters.Atom_Value(1, 11) = 9.0f;
  magnetic_cycle(false, false);
  // The product is taken with the shifted real part, so the constraint must be applied after the
  // shifts; solving with the old R would leave a remainder.
  EXPECT_NEAR(metric_product(cell, {v(1, 6), v(1, 7), v(1, 8)}, {v(1, 9), v(1, 10), v(1, 11)}), 0.0, 1e-5);
  EXPECT_NE(v(1, 11), 9.0f);
}

TEST(MagneticConstraints, DegenerateCartesianCaseWarnsAndKeepsIz) {
  Engine_Test_State state;
  magnetic_run(1);
  at1(Phase_Flags, 1).Hel = 1;
  refine(1, 8, 1, 0.1f, -0.1f, 1e-4f);  // Rz refined to 0, R along a, beta 90
  Atom_Parameters.Atom_Value(1, 6) = 1.0f;
  Atom_Parameters.Atom_Value(1, 11) = 0.7f;
  const Output out = magnetic_cycle();
  // The factor of Iz in the product is Rz + Rx cos(beta) + Ry cos(alpha), here 0 after the shift.
  // Solving would divide by 0, so Iz keeps its value and a message is given instead.
  EXPECT_FLOAT_EQ(v(1, 11), 0.7f);
  EXPECT_TRUE(has_text(out.screen, "cannot be made perpendicular"));
  // The message goes to the listing as well as to the screen, and names the atom by its label.
  EXPECT_TRUE(has_text(out.listing, "Mn1 cannot be made perpendicular"));
}

TEST(MagneticConstraints, SphericalImaginaryPartByItsAzimuth) {
  // Polar angles of both parts in degrees, and whether no azimuth of the imaginary part can make
  // them perpendicular.
  struct Case {
    float r_theta, i_theta;
    bool degenerate;
  };
  // Perpendicular means cos(difference of azimuths) = -cot(r_theta) x cot(i_theta). For 60 and 60
  // this is -1/3 and for 70 and 120 about 0.21, both solvable. For 20 and 20 it is about -7.5,
  // beyond a cosine, and for 0 and 0 the cotangent is infinite.
  for (const Case& c : {Case{60.0f, 60.0f, false}, Case{70.0f, 120.0f, false}, Case{20.0f, 20.0f, true},
                        Case{0.0f, 0.0f, true}}) {
    Engine_Test_State state;
    magnetic_run(-1);
    at1(Phase_Flags, 1).Hel = 1;
    Atom_Parameters.Atom_Value(1, 6) = 2.0f;
    // The real azimuth moves from 30 to 35, so the imaginary one has to be found from the shifted
    // angle.
    refine(1, 7, 1, 30.0f, 5.0f, 1e-4f);
    Atom_Parameters.Atom_Value(1, 8) = c.r_theta;
    Atom_Parameters.Atom_Value(1, 9) = 1.0f;
    Atom_Parameters.Atom_Value(1, 10) = 3.0f;
    Atom_Parameters.Atom_Value(1, 11) = c.i_theta;
    const Output out = magnetic_cycle();
    if (c.degenerate) {
      // Without a solution the azimuth stays at its start value of 3 and the user is warned; the
      // checks below do not apply to such a case.
      EXPECT_FLOAT_EQ(v(1, 10), 3.0f) << c.r_theta;
      EXPECT_TRUE(has_text(out.screen, "cannot be made perpendicular")) << c.r_theta;
      continue;
    }
    // Unit vectors are enough, because the moduli do not affect whether two vectors are
    // perpendicular. Spherical angles refer to an orthonormal frame, so no metric is needed here.
    const auto cart = [](float phi, float theta) {
      return std::array<double, 3>{std::sin(theta * per_degree) * std::cos(phi * per_degree),
                                   std::sin(theta * per_degree) * std::sin(phi * per_degree),
                                   std::cos(theta * per_degree)};
    };
    const auto r = cart(v(1, 7), v(1, 8)), i = cart(v(1, 10), v(1, 11));
    EXPECT_NEAR(r[0] * i[0] + r[1] * i[1] + r[2] * i[2], 0.0, 1e-5) << c.r_theta;
    EXPECT_TRUE(std::isfinite(v(1, 10)));
  }
}

TEST(MagneticConstraints, SphericalPolarAnglesFarApartSetTheImaginaryPart) {
  Engine_Test_State state;
  magnetic_run(-1);
  at1(Phase_Flags, 1).Hel = 1;
  Atom_Parameters.Atom_Value(1, 6) = 2.0f;
  refine(1, 7, 1, 30.0f, 5.0f, 1e-4f);
  Atom_Parameters.Atom_Value(1, 8) = 10.0f;
  Atom_Parameters.Atom_Value(1, 11) = 170.0f;
  magnetic_cycle(false, false);
  // For polar angles 10 and 170 the cosine would have to be about 32, so no azimuth works. The
  // imaginary part instead takes the shifted azimuth of the real part, 30 + 5 = 35, and a polar
  // angle 90 beyond the real one, 10 + 90 = 100, which is perpendicular by construction.
  EXPECT_FLOAT_EQ(v(1, 10), 35.0f);
  EXPECT_FLOAT_EQ(v(1, 11), 100.0f);
}

// ---- symmetry-mode link
TEST(MagneticShifts, PositionsFromTheLinkedSymmetryModePhase) {
  Engine_Test_State state;
  magnetic_run(1, {5, 5, 5, 90, 90, 90}, 2);
  // Phase 1 is the mode phase, phase 2 (atoms 3 and 4) the magnetic one.
  Run_Flags.Nph = 2;
  // The flags are copied before phase 1 becomes the mode phase in the next line; in the other
  // order phase 2 would get Jbt 6 too.
  at1(Phase_Flags, 2) = at1(Phase_Flags, 1);
  at1(Phase_Flags, 1).Jbt = 6;
  // The link is made by the phase name: magph followed by the number of the magnetic phase,
  // anywhere in the text.
  at1(Phase_Commands, 1).Phase_Name = "parent structure magph2";
  // Plain indexing counts from 0, so this gives phase 2 the cell of phase 1.
  Phase_Cell[1] = Phase_Cell[0];
  Symmetry_Modes.Modes_Present = true;
  Symmetry_Modes.Vector_Modes.assign(2, {});
  // An entry holds the mode number, the atom label, a mode label, a factor and a displacement
  // along the three axes. Mn1 appears in two modes, so its contributions have to be summed.
  Symmetry_Modes.Vector_Modes[0] = {{1, "Mn1", "GM1", 2.0f, 0.01f, 0.0f, 0.0f}, {2, "Mn1", "GM2", 1.0f, 0.0f, 0.0f, 0.02f},
                                    {1, "Mn2", "GM1", 1.0f, 0.0f, 0.03f, 0.0f}};
  at1(Symmetry_Modes.Phase, 1).N_vector_modes = 3;
  // The amplitude of mode n sits in slot 97 + n of the profile values of phase 1, so modes 1 and 2
  // have amplitudes 0.5 and 2.
  Profile_Parameters.Profile_Value(1, 98, 1) = 0.5f;
  Profile_Parameters.Profile_Value(1, 99, 1) = 2.0f;
  Atom_Parameters.Atom_Value(1, 1) = 0.1f;
  Atom_Parameters.Atom_Value(2, 2) = 0.2f;
  for (int a : {3, 4}) {
    at1(Atom_Parameters.N_t, a) = 1;
    // Atom 3 finds its partner Mn1 in phase 1, while Fe9 has none there.
    at1(Atom_Parameters.Atom_Label, a) = a == 3 ? "Mn1" : "Fe9";
  }
  std::vector<bool> stored(shift_test_parameters, false);
  int out_of_limits = 0;
  // Two atoms of phase 2 that follow the two atoms of phase 1. The update is called directly
  // because magnetic_cycle is tied to phase 1.
  Update_Magnetic_Parameters(2, 2, 2, out_of_limits, false, false, false, stored);
  // Position of Mn1 plus factor x displacement x amplitude: 0.1 + 0.01 = 0.11.
  EXPECT_FLOAT_EQ(v(3, 1), 0.1f + 2.0f * 0.01f * 0.5f);
  // Mode 2 adds 1 x 0.02 x 2 = 0.04 to a z of 0, so both modes reach the atom.
  EXPECT_FLOAT_EQ(v(3, 3), 0.04f);
  EXPECT_FLOAT_EQ(v(4, 1), 0.0f);  // no atom of that label
  // A name that holds magph21 is no link for phase 2.
  Atom_Parameters.Atom_Value(3, 1) = 0.0f;
  // The number after magph must be read whole. Taking 21 for 2 would follow the link and put 0.11
  // back into the x that was just cleared.
  at1(Phase_Commands, 1).Phase_Name = "parent magph21";
  Update_Magnetic_Parameters(2, 2, 2, out_of_limits, false, false, false, stored);
  EXPECT_FLOAT_EQ(v(3, 1), 0.0f);
}

// ---- moduli and components
TEST(MagneticModuli, CartesianModulusAndItsDeviation) {
  cm::Cell_Type orthogonal, monoclinic;
  cm::set_crystal_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, orthogonal);
  cm::set_crystal_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 120.0f}, monoclinic);
  Covariance3 c{};
  c[0][0] = 0.01;  // sigma(Rx) 0.1
  c[1][1] = 0.04;  // sigma(Ry) 0.2
  const Moment_Modulus m = Cartesian_Moment_Modulus(orthogonal, {0.0, 0.0, 0.0}, {3.0f, 4.0f, 0.0f}, c);
  EXPECT_NEAR(m.modulus, 5.0f, 1e-5f);
  // The deviation is the gradient of the modulus, (3, 4, 0) / 5, applied to the covariance:
  // sqrt(0.09 + 0.64) / 5, about 0.171.
  EXPECT_NEAR(m.sigma, std::sqrt(9 * 0.01 + 16 * 0.04) / 5.0, 1e-6);
  EXPECT_FALSE(m.negative);
  // The cosines are passed apart from the cell and have to agree with it: -0.5 is the cosine of
  // the gamma of 120 set above.
  const Moment_Modulus mono = Cartesian_Moment_Modulus(monoclinic, {0.0, 0.0, -0.5}, {3.0f, 4.0f, 0.0f}, c);
  // The cross term is 2 x 3 x 4 x (-0.5) = -12, so the modulus is sqrt(13), about 3.61, instead of
  // 5.
  EXPECT_NEAR(mono.modulus, std::sqrt(9.0 + 16.0 - 12.0), 1e-5);  // |R|^2 = R G R
  EXPECT_GT(std::fabs(mono.modulus - 5.0f), 0.5f);
  // The deviation by central differences of the modulus in Rx and Ry.
  const auto modulus = [&](float x, float y) {
    // An empty covariance is enough here, as the modulus does not depend on it.
    return Cartesian_Moment_Modulus(monoclinic, {0.0, 0.0, -0.5}, {x, y, 0.0f}, {}).modulus;
  };
  const double h = 1e-3, dx = (modulus(3.0f + h, 4.0f) - modulus(3.0f - h, 4.0f)) / (2 * h),
               dy = (modulus(3.0f, 4.0f + h) - modulus(3.0f, 4.0f - h)) / (2 * h);
  // The modulus is a float, so differences over a step of 1e-3 carry an error of around 1e-4; the
  // tolerance allows for that.
  EXPECT_NEAR(mono.sigma, std::sqrt(dx * dx * 0.01 + dy * dy * 0.04), 1e-3);
  const Moment_Modulus zero = Cartesian_Moment_Modulus(orthogonal, {0.0, 0.0, 0.0}, {0.0f, 0.0f, 0.0f}, c);
  // The gradient divides by the modulus, so a zero moment needs its own path: modulus and
  // deviation are exactly 0 and the flag stays clear.
  EXPECT_EQ(zero.modulus, 0.0f);
  EXPECT_EQ(zero.sigma, 0.0f);
  EXPECT_FALSE(zero.negative);
  Covariance3 bad{};
  // A negative variance makes the quadratic form negative, here 9 x (-0.01) before the division.
  // No real deviation exists then, and the flag reports it.
  bad[0][0] = -0.01;
  EXPECT_TRUE(Cartesian_Moment_Modulus(orthogonal, {0.0, 0.0, 0.0}, {3.0f, 4.0f, 0.0f}, bad).negative);
}

TEST(MagneticModuli, SphericalComponentsAndTheirDeviations) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Covariance3 c{};
  c[0][0] = 0.0025;  // sigma(Rm) 0.05
  // Azimuth 0 and polar angle 90 point along a, so the moment lies wholly in the first component
  // and the deviation of the modulus passes to it unchanged.
  const Moment_Components m = Spherical_Moment_Axis_Components(cell, 2.0f, 0.0f, 90.0f, c);
  EXPECT_NEAR(m.value[0], 2.0f, 1e-5f);
  EXPECT_NEAR(m.value[1], 0.0f, 1e-5f);
  EXPECT_NEAR(m.value[2], 0.0f, 1e-5f);
  EXPECT_NEAR(m.sigma[0], 0.05f, 1e-6f);
  EXPECT_NEAR(m.sigma[1], 0.0f, 1e-6f);
  EXPECT_NEAR(m.sigma[2], 0.0f, 1e-6f);
  // A vanishing modulus: the modulus derivative is 0.
  const Moment_Components z = Spherical_Moment_Axis_Components(cell, 0.0f, 0.0f, 90.0f, c);
  EXPECT_EQ(z.sigma[0], 0.0f);
  // The angle derivatives against central differences (per degree) on a
  // monoclinic cell.
  cm::Cell_Type mono;
  cm::set_crystal_cell({4.0f, 5.0f, 6.0f}, {90.0f, 100.0f, 90.0f}, mono);
  Covariance3 angles{};
  // Angle variances are in square degrees, so the derivatives they multiply must be per degree as
  // well.
  angles[1][1] = 4.0;  // sigma(phi) 2 degrees
  angles[2][2] = 1.0;  // sigma(theta) 1 degree
  const Moment_Components a = Spherical_Moment_Axis_Components(mono, 3.0f, 40.0f, 70.0f, angles);
  for (int i = 0; i < 3; ++i) {
    const auto comp = [&](float phi, float theta) {
      return Spherical_Moment_Axis_Components(mono, 3.0f, phi, theta, {}).value[static_cast<std::size_t>(i)];
    };
    // The angles move by 0.01 degree to either side, so dividing by 0.02 gives a derivative per
    // degree.
    const double dphi = (comp(40.01f, 70.0f) - comp(39.99f, 70.0f)) / 0.02,
                 dtheta = (comp(40.0f, 70.01f) - comp(40.0f, 69.99f)) / 0.02;
    EXPECT_NEAR(a.sigma[static_cast<std::size_t>(i)], std::sqrt(4.0 * dphi * dphi + dtheta * dtheta), 2e-3) << i;
  }
}

TEST(MagneticModuli, FixedSlotsContributeNothing) {
  Engine_Test_State state;
  magnetic_run(1);
  refine(1, 6, 1, 3.0f, 0.0f, 0.01f);
  Atom_Parameters.Atom_Value(1, 7) = 4.0f;
  // A covariance is planted between parameters 1 and 2 although slot 7 has no number. It must not
  // show up in c[0][1], since a fixed slot has no row in the matrix.
  Parameter_Vector.RJAC(1, 2) = Parameter_Vector.RJAC(2, 1) = 0.5f;  // no number on slot 7
  // The result covers three slots starting at the one given, here 6, 7 and 8.
  const Covariance3 c = Moment_Slot_Covariance(1, 6);
  EXPECT_NEAR(c[0][0], 0.01, 1e-9);
  EXPECT_EQ(c[0][1], 0.0);
  EXPECT_EQ(c[1][1], 0.0);
}

// ---- lines
TEST(MagneticListing, CartesianLinesWithTheirDigits) {
  Engine_Test_State state;
  magnetic_run(1);
  // Level 2 is needed for the lines of the imaginary part; with level 3 they are left out.
  at1(Codeword_State.Atom_Kind_Level, 1) = 2;
  // Variances are written as squares so that the intended deviation can be read off directly.
  refine(1, 6, 1, 3.0f, 0.0f, 0.0019f * 0.0019f);
  refine(1, 7, 2, 4.0f, 0.0f, 0.0f);
  refine(1, 12, 3, 0.25f, 0.0f, 0.00026f * 0.00026f);
  Atom_Parameters.Atom_Value(1, 9) = 1.0f;
  const Output out = magnetic_cycle();
  EXPECT_TRUE(has_line(out.summary, " ==> MAGNETIC MOMENT PARAMETERS:"));
  // Deviations rounded at the last decimal, as the values: Rx 0.0019 shows
  // (2); MagPh 0.00026 shows (3); |M| = 5 with 3 x 0.0019 / 5.
  EXPECT_TRUE(has_line(out.summary,
                       " Mn1      3.000(  2)   4.000(  0)   0.000(  0)    5.0000(  11)    0.2500(   3)"))
      << ::testing::PrintToString(out.summary);
  EXPECT_TRUE(has_text(out.summary, "-> Imag. components"));
  EXPECT_TRUE(has_text(out.listing, "-> Imaginary components"));
  // The listing shows value, shift and deviation as plain decimals, so 0.0019 appears as 0.002
  // where the summary has (2).
  EXPECT_TRUE(has_line(out.listing, " Mn1       3.000  0.000  0.002   4.000  0.000  0.000   0.000  0.000  0.000   5.0000"
                                    "   0.0011  0.2500 0.0000 0.0003"));
}

TEST(MagneticListing, NoImaginaryLinesWhenKEqualsMinusKOrTheKindIsNotTwo) {
  for (int variant = 0; variant < 2; ++variant) {
    Engine_Test_State state;
    magnetic_run(1);
    // Variant 0 has the right kind but a vector equal to its opposite; variant 1 has no vector
    // assigned but the wrong kind. Either condition alone must hide the lines.
    at1(Codeword_State.Atom_Kind_Level, 1) = variant == 0 ? 2 : 3;
    at1(Phase_Flags, 1).Nvk = 1;
    // On a P lattice k = (1/2, 0, 0) and -k differ by the reciprocal lattice vector (1, 0, 0), so
    // they are equivalent.
    at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.0f}};
    at1(Phase_Space_Group, 1).Latt_Letter = 'P';
    at1(Atom_Parameters.Vek, 1) = variant == 0 ? 1 : 0;
    refine(1, 6, 1, 3.0f, 0.0f, 1e-4f);
    // The imaginary part is not 0, so its absence from the output comes from the rules and not
    // from an empty value.
    Atom_Parameters.Atom_Value(1, 9) = 2.0f;
    const Output out = magnetic_cycle();
    EXPECT_FALSE(has_text(out.summary, "Imag.")) << variant;
    EXPECT_FALSE(has_text(out.listing, "Imaginary")) << variant;
  }
}

TEST(MagneticListing, SphericalLinesWithTheAxisComponents) {
  Engine_Test_State state;
  magnetic_run(-1);
  refine(1, 6, 1, 2.0f, 0.0f, 0.0025f);
  Atom_Parameters.Atom_Value(1, 8) = 90.0f;
  const Output out = magnetic_cycle();
  EXPECT_TRUE(has_line(out.summary, "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas"));
  EXPECT_TRUE(has_line(out.summary, " Mn1       2.000( 0.050)    0.000( 0.000)   90.000( 0.000)    0.0000(   0)"));
  // The axis components follow on a line of their own. The second one prints as -0.000 because the
  // sign of a negative zero or tiny negative value is kept, and the expected text has to match it.
  EXPECT_TRUE(has_line(out.summary, "         2.000( 0.050)   -0.000( 0.000)    0.000( 0.000)"));
}

TEST(MagneticListing, BasisFunctionLinesRoundTheirDeviations) {
  Engine_Test_State state;
  magnetic_run(10);
  // This value of Isy selects the basis-function form of the lines; the same value is used in the
  // table of line formats further down.
  at1(Phase_Flags, 1).Isy = -2;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.N_Bas = 10;
  // Index 9 is the tenth basis function, so C10 is headed by 1 and the others by 0. The header
  // breaks after nine entries, which puts C10 on a second line.
  s.Basis_Kind[9] = 1;
  refine(1, 6, 1, 1.5f, 0.0f, 0.00026f * 0.00026f);
  refine(1, 15, 2, 0.5f, 0.2f, 1e-4f);  // C9 shifted: basis phases run to slot 15
  const Output out = magnetic_cycle();
  EXPECT_TRUE(has_line(out.summary, " ==>  COEFFICIENTS OF BASIS VECTORS: "));
  EXPECT_TRUE(has_line(out.summary, "        C1:0    C2:0    C3:0    C4:0    C5:0    C6:0    C7:0    C8:0    C9:0  "));
  EXPECT_TRUE(has_line(out.summary, "  C10:1  "));
  EXPECT_TRUE(has_text(out.summary, "   Mn1    C1=   1.5000(   3)"));
  // The value is 0.5 + 0.2, and the deviation of 0.01 is counted in units of the fourth decimal,
  // hence (100).
  EXPECT_TRUE(has_text(out.summary, " C9=   0.7000( 100)"));
  EXPECT_TRUE(has_text(out.summary, "Phase/2pi="));
  EXPECT_TRUE(has_line(out.listing, " =>   Coefficients of basis vectors, shifts, and standard deviations:"));
  EXPECT_FLOAT_EQ(v(1, 15), 0.7f);
}

TEST(MagneticListing, HelixHeadersOverHelixLinesWhateverTheSign) {
  Engine_Test_State state;
  magnetic_run(1);
  // Hel = 2 alone must switch to the helix headers: Jbt is positive here, so the choice may not
  // depend on the spherical sign.
  at1(Phase_Flags, 1).Hel = 2;
  refine(1, 6, 1, 2.0f, 0.0f, 1e-4f);
  Atom_Parameters.Atom_Value(1, 7) = 1.0f;
  const Output out = magnetic_cycle();
  EXPECT_TRUE(has_line(out.listing, "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi"));
  EXPECT_TRUE(has_line(out.summary, "   Atom       Mr        Mi       Chi       Phi     Theta      Phas"));
  EXPECT_TRUE(has_line(out.summary, " Mn1       2.0000    1.0000    0.0000    0.0000    0.0000    0.0000"));
}

TEST(MagneticListing, MomentRestraintSumsOnlyWithMom) {
  for (int mom : {0, 2}) {
    Engine_Test_State state;
    magnetic_run(1);
    at1(Phase_Flags, 1).Mom = mom;
    // The statistics are filled for both values of Mom, so that their absence from the output can
    // be due to Mom alone.
    at1(Soft_Restraints, 1).Moment_Statistics = {2, 0.5f, 0.25f};
    Refinement_Control.Chi2 = 2.0f;
    Refinement_Control.S2 = 100.0f;
    const Output out = magnetic_cycle();
    EXPECT_EQ(has_line(out.listing, " => Restraints(mag):"), mom != 0);
    EXPECT_EQ(has_line(out.summary, "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 2}=    0.2500"), mom != 0);
  }
}

TEST(MagneticListing, NothingWrittenWithoutListsButTheShiftsTakePlace) {
  Engine_Test_State state;
  magnetic_run(1);
  refine(1, 6, 1, 3.0f, 0.5f, 1e-4f);
  // This is the flag entry of phase 1 under its index from 0. It switches the restraint sums on,
  // which must stay unwritten too when no list is asked for.
  Phase_Flags[0].Mom = 1;
  const Output out = magnetic_cycle(false, false);
  EXPECT_TRUE(out.listing.empty());
  EXPECT_TRUE(out.summary.empty());
  EXPECT_FLOAT_EQ(v(1, 6), 3.5f);
}


// The lines of every description with their exact columns, and the keyed
// records of the run-parameter file. Deviations are powers of two so that
// their digits are exact.
void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // Looks for each wanted line on its own, so neither the order nor additional lines matter; on a
  // miss the whole output is printed for comparison.
  for (const std::string& line : want) EXPECT_TRUE(has_line(got, line)) << "missing: " << line << "\n" << ::testing::PrintToString(got);
}

TEST(MagneticListing, CartesianImaginaryLinesAndKeyedRecords) {
  Engine_Test_State state;
  magnetic_run(1);
  Run_Flags.Rpa = 1;
  at1(Codeword_State.Atom_Kind_Level, 1) = 2;
  // The deviation 1/16 is exact in binary and lies halfway between two values of three decimals.
  // The listing shows it as 0.062, the summary as (63), so the two use different rounding.
  refine(1, 6, 1, 3.0f, 0.0f, 0.0625f * 0.0625f);
  refine(1, 7, 2, 4.0f, 0.0f, 0.125f * 0.125f);
  refine(1, 9, 3, 1.0f, 0.0f, 0.0390625f * 0.0390625f);
  // The phase belongs to the atom as a whole: the listing repeats it on the imaginary line, while
  // the summary gives it once.
  Atom_Parameters.Atom_Value(1, 12) = 0.25f;
  const Output out = magnetic_cycle();
  expect_lines(out.listing,
               {" Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas"
                " dMPhas sMPhas",
                " Mn1       3.000  0.000  0.062   4.000  0.000  0.125   0.000  0.000  0.000   5.0000   0.1068  0.2500"
                " 0.0000 0.0000",
                "           1.000  0.000  0.039   0.000  0.000  0.000   0.000  0.000  0.000   1.0000   0.0391  0.2500"
                " 0.0000 0.0000-> Imaginary components"});
  // 0.0625 and 0.0390625 rounded half away from zero: (63) and (391).
  expect_lines(out.summary, {" Mn1      3.000( 63)   4.000(125)   0.000(  0)    5.0000(1068)    0.2500(   0)",
                             "        1.000( 39)   0.000(  0)   0.000(  0)    1.0000( 391)-> Imag. components"});
  // The whole text is compared here, so order and number of records count. A record of values is
  // followed by its SIGM record; the phase is given with the real part and not with the imaginary
  // one. The deviation of the modulus is sqrt(9/256 + 16/64) / 5 = 0.1068.
  EXPECT_EQ(out.keyed, (std::vector<std::string>{"MOMR Mn1      3.00000   4.00000   0.00000   5.00000   0.25000",
                                                 "SIGM        0.06250   0.12500   0.00000   0.10680   0.00000",
                                                 "MOMI Mn1      1.00000   0.00000   0.00000   1.00000",
                                                 "SIGM        0.03906   0.00000   0.00000   0.03906"}));
  // No keyed records without Rpa, nor before the last cycle.
  Run_Flags.Rpa = 0;
  // The cycle can be repeated because the increments are 0, so the values do not drift between the
  // calls.
  EXPECT_TRUE(magnetic_cycle().keyed.empty());
  Run_Flags.Rpa = 1;
  EXPECT_TRUE(magnetic_cycle(true, false).keyed.empty());
}

TEST(MagneticListing, SphericalImaginaryLinesAndKeyedRecords) {
  Engine_Test_State state;
  magnetic_run(-1);
  Run_Flags.Rpa = 1;
  at1(Codeword_State.Atom_Kind_Level, 1) = 2;
  refine(1, 6, 1, 2.0f, 0.0f, 0.046875f * 0.046875f);
  Atom_Parameters.Atom_Value(1, 8) = 90.0f;
  // With both angles at 90 the imaginary part points along b, which is why its component line
  // reads 0, 1, 0 with the deviation on the second entry.
  refine(1, 9, 2, 1.0f, 0.0f, 0.0390625f * 0.0390625f);
  Atom_Parameters.Atom_Value(1, 10) = 90.0f;
  Atom_Parameters.Atom_Value(1, 11) = 90.0f;
  Atom_Parameters.Atom_Value(1, 12) = 0.25f;
  const Output out = magnetic_cycle();
  expect_lines(out.listing,
               {" Mn1        2.000   0.000   0.047    0.000   0.000   0.000   90.000   0.000   0.000  0.2500 0.0000 0.0000",
                "            1.000   0.000   0.039   90.000   0.000   0.000   90.000   0.000   0.000 -> Imaginary components"});
  expect_lines(out.summary, {"          Mx      sMx      My      sMy      Mz      sMz",
                             " Mn1       2.000( 0.047)    0.000( 0.000)   90.000( 0.000)    0.2500(   0)",
                             "         2.000( 0.047)   -0.000( 0.000)    0.000( 0.000)",
                             "           1.000( 0.039)   90.000( 0.000)   90.000( 0.000) -> Imag. components",
                             "         0.000( 0.000)    1.000( 0.039)    0.000( 0.000) -> Imag. components"});
  EXPECT_EQ(out.summary.back(), "") << "the imaginary components close with an empty line";
  EXPECT_EQ(out.keyed, (std::vector<std::string>{"SPHR Mn1      2.00000   0.00000  90.00000   0.25000",
                                                 "SIGM        0.04688   0.00000   0.00000   0.00000",
                                                 "SPHI Mn1      1.00000  90.00000  90.00000",
                                                 "SIGM        0.03906   0.00000   0.00000"}));
  // The summary's header comes only with the listing's.
  EXPECT_FALSE(has_text(magnetic_cycle(false, true).summary, "  Name        Mom"));
}

TEST(MagneticListing, UserHelixAndBasisListingLines) {
  struct Case {
    const char* what;
    int jbt, hel, isy;
    std::vector<std::string> listing, summary;
  };
  // Slot k holds 0.5 x (k - 5), so a printed number tells its slot. The helix lines go from 2.5 to
  // 3.5 because slot 11 is not shown. For basis functions slot 12 is the phase and comes last with
  // 3.5, so C7 starts at slot 13 with 4.0.
  const std::vector<Case> cases = {
      {"user-defined",
       5,
       0,
       0,
       {" Mn1     0.750000  0.250000  0.062500  1.000000  0.000000  0.000000  1.500000  0.000000  0.000000",
        "           2.000000  0.000000  0.000000  2.500000  0.000000  0.000000  3.000000  0.000000  0.000000",
        "           3.500000  0.000000  0.000000  4.000000  0.000000  0.000000  4.500000  0.000000  0.000000",
        "           5.000000  0.000000  0.000000"},
       {" Mn1       0.7500    1.0000    1.5000    2.0000    2.5000    3.0000",
        "             0.0625    0.0000    0.0000    0.0000    0.0000    0.0000",
        "             3.5000    4.0000    4.5000    5.0000", "             0.0000    0.0000    0.0000    0.0000"}},
      {"helix",
       1,
       2,
       0,
       {" Mn1     0.750000  0.250000  0.062500  1.000000  0.000000  0.000000  1.500000  0.000000  0.000000",
        "           2.000000  0.000000  0.000000  2.500000  0.000000  0.000000  3.500000  0.000000  0.000000"},
       {" Mn1       0.7500    1.0000    1.5000    2.0000    2.5000    3.5000",
        "             0.0625    0.0000    0.0000    0.0000    0.0000    0.0000"}},
      {"basis functions",
       1,
       0,
       -2,
       {"   Mn1     0.750000  0.250000  0.062500  1.000000  0.000000  0.000000  1.500000  0.000000  0.000000",
        "           2.000000  0.000000  0.000000  2.500000  0.000000  0.000000  3.000000  0.000000  0.000000",
        "           4.000000  0.000000  0.000000  4.500000  0.000000  0.000000  5.000000  0.000000  0.000000",
        "           3.500000  0.000000  0.000000"},
       {"   Mn1    C1=   0.7500( 625) C2=   1.0000(   0) C3=   1.5000(   0)",
        "          C4=   2.0000(   0) C5=   2.5000(   0) C6=   3.0000(   0)",
        "          C7=   4.0000(   0) C8=   4.5000(   0) C9=   5.0000(   0)", "          Phase/2pi=   3.5000(   0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    magnetic_run(c.jbt);
    at1(Phase_Flags, 1).Hel = c.hel;
    at1(Phase_Flags, 1).Isy = c.isy;
    for (int k = 6; k <= 15; ++k) Atom_Parameters.Atom_Value(1, k) = 0.5f * static_cast<float>(k - 5);
    // Slot 6 ends at 0.5 + 0.25 = 0.75 with a deviation of 0.0625, so the first triple of numbers
    // shows value, shift and deviation all different.
    refine(1, 6, 1, 0.5f, 0.25f, 0.0625f * 0.0625f);
    const Output out = magnetic_cycle();
    expect_lines(out.listing, c.listing);
    expect_lines(out.summary, c.summary);
  }
}

// The deviations of both derived quantities against a Jacobian taken by
// central differences, with correlated slots, on a triclinic cell.
TEST(MagneticModuli, DeviationsWithCorrelatedSlotsAgainstCentralDifferences) {
  cm::Cell_Type cell;
  const std::array<float, 6> p = {4.0f, 5.0f, 6.0f, 80.0f, 100.0f, 115.0f};
  cm::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  const std::array<double, 3> cosines = {std::cos(p[3] * per_degree), std::cos(p[4] * per_degree),
                                         std::cos(p[5] * per_degree)};
  Covariance3 c{};
  const double s[3] = {0.05, 0.8, 0.6};
  const double r[3][3] = {{1.0, 0.3, -0.2}, {0.3, 1.0, 0.4}, {-0.2, 0.4, 1.0}};
  // Builds a covariance from deviations s and correlations r. The matrix r is symmetric with signs
  // of both kinds, so dropping or misplacing an off-diagonal term changes the result.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = r[i][j] * s[i] * s[j];
  // Propagation of errors: the square root of g c g for a gradient g, including the cross terms.
  const auto quadratic = [&](const std::array<double, 3>& g) {
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += g[i] * g[j] * c[i][j];
    return std::sqrt(q);
  };
  // Spherical: every component by the modulus and both angles.
  const std::array<float, 3> at = {2.5f, 35.0f, 60.0f};
  const Moment_Components m = Spherical_Moment_Axis_Components(cell, at[0], at[1], at[2], c);
  for (int i = 0; i < 3; ++i) {
    std::array<double, 3> J{};
    for (int k = 0; k < 3; ++k) {
      // The modulus moves by 0.001 and the angles by 0.01 degree; a float component would lose too
      // many digits in the difference with much smaller angle steps.
      const float h = k == 0 ? 1e-3f : 1e-2f;
      std::array<float, 3> up = at, down = at;
      up[static_cast<std::size_t>(k)] += h;
      down[static_cast<std::size_t>(k)] -= h;
      const auto comp = [&](const std::array<float, 3>& x) {
        return static_cast<double>(Spherical_Moment_Axis_Components(cell, x[0], x[1], x[2], {}).value[static_cast<std::size_t>(i)]);
      };
      J[static_cast<std::size_t>(k)] = (comp(up) - comp(down)) / (2.0 * h);
    }
    // The tolerance has an absolute and a relative part, as the deviations of the components
    // differ in size.
    EXPECT_NEAR(m.sigma[static_cast<std::size_t>(i)], quadratic(J), 2e-3 * (1.0 + quadratic(J))) << i;
  }
  // Cartesian: the modulus by its three components.
  const std::array<float, 3> v = {1.5f, -2.0f, 0.75f};
  const Moment_Modulus M = Cartesian_Moment_Modulus(cell, cosines, v, c);
  std::array<double, 3> J{};
  for (int k = 0; k < 3; ++k) {
    std::array<float, 3> up = v, down = v;
    up[static_cast<std::size_t>(k)] += 1e-3f;
    down[static_cast<std::size_t>(k)] -= 1e-3f;
    // Steps of 1e-3 to either side give the divisor of 2e-3.
    J[static_cast<std::size_t>(k)] =
        (Cartesian_Moment_Modulus(cell, cosines, up, {}).modulus - Cartesian_Moment_Modulus(cell, cosines, down, {}).modulus) /
        2e-3;
  }
  EXPECT_NEAR(M.sigma, quadratic(J), 2e-3);
}

// The cell angles of the constraint and the moduli: those of the phase in
// the first refined pattern it contributes to, else its own cell.
TEST(MagneticModuli, CellCosinesOfTheFirstRefinedPatternOrOfThePhase) {
  Engine_Test_State state;
  magnetic_run(1, {5, 6, 7, 90, 100, 90});
  // Changes beta in the pattern copy alone, so cos(120) = -0.5 proves that the pattern was read,
  // while the phase still has 100.
  Profile_Parameters.Phase_Pattern_Cell(1, 5, 1) = 120.0f;
  EXPECT_NEAR(Magnetic_Cell_Cosines(1)[1], -0.5, 1e-6);
  // Without a contribution to the pattern, its copy of the cell no longer counts and the phase's
  // own beta of 100 takes over, with a cosine of about -0.174.
  Phase_Pattern(1, 1).Contribution = 0;
  EXPECT_NEAR(Magnetic_Cell_Cosines(1)[1], std::cos(100.0 * per_degree), 1e-6);
  EXPECT_NEAR(Magnetic_Cell_Cosines(1)[0], 0.0, 1e-6);
}


// Atoms of kind 0 or 2 are neither shifted nor listed.
TEST(MagneticShifts, AtomsOfKindZeroAndTwoAreSkipped) {
  for (int nt : {0, 2, 1}) {
    Engine_Test_State state;
    magnetic_run(1);
    at1(Atom_Parameters.N_t, 1) = nt;
    refine(1, 6, 1, 3.0f, 0.5f, 1e-4f);
    const Output out = magnetic_cycle();
    // The numbers are exact in binary, so plain equality works: 3.5 with the shift, 3.0 when the
    // atom is skipped.
    EXPECT_EQ(v(1, 6), nt == 1 ? 3.5f : 3.0f) << nt;
    EXPECT_EQ(has_text(out.summary, " Mn1 "), nt == 1) << nt;
  }
}

// The imaginary part of an atom is hidden when its vector (n, or for Vek -n
// vector n with its opposite), as it stands, is equivalent to its opposite,
// whatever the list: completed by the opposites ("Y") or given with them.
TEST(MagneticListing, OppositeVectorsOfANegativeVek) {
  // The setting of Nvk_Minus, the complete list of vectors, the vector number of the atom with its
  // sign, and whether the imaginary line is expected.
  struct Case {
    std::string minus;
    std::vector<std::array<float, 3>> k;
    int vek;
    bool listed;
  };
  // The test is whether 2k is a reciprocal lattice vector. For 0.3 it is 0.6 and the line appears;
  // for 0.5 it is 1 and the line is hidden. The presence of -k in the list must not decide, nor
  // the sign of the vector number.
  const std::vector<Case> cases = {
      {"Y", {{0.3f, 0, 0}, {0.5f, 0, 0}, {-0.3f, 0, 0}, {-0.5f, 0, 0}}, -1, true},
      {"Y", {{0.3f, 0, 0}, {0.5f, 0, 0}, {-0.3f, 0, 0}, {-0.5f, 0, 0}}, -2, false},
      {"N", {{0.3f, 0, 0}, {-0.3f, 0, 0}}, -1, true},
      {"N", {{0.5f, 0, 0}, {0, 0.5f, 0}}, -1, false},
      {"N", {{0.5f, 0, 0}, {0, 0.5f, 0}}, 2, false},
      {"N", {{0.5f, 0, 0}, {0.3f, 0, 0}, {-0.3f, 0, 0}}, 2, true},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    magnetic_run(1);
    at1(Codeword_State.Atom_Kind_Level, 1) = 2;
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    // The count includes the opposites that are already in the list.
    f.Nvk = static_cast<int>(c.k.size());
    f.Nvk_Minus = c.minus;
    at1(Phase_Blocks, 1).K_Vector = c.k;
    at1(Phase_Space_Group, 1).Latt_Letter = 'P';
    at1(Atom_Parameters.Vek, 1) = c.vek;
    // No imaginary slot is set, so the line appears or not because of the vector and not because
    // of the values.
    refine(1, 6, 1, 3.0f, 0.0f, 1e-4f);
    const Output out = magnetic_cycle();
    EXPECT_EQ(has_text(out.summary, "-> Imag. components"), c.listed) << c.minus << " " << c.vek;
  }
}

// An atom label present twice in the linked mode phase takes the first.
TEST(MagneticShifts, ALabelTwiceInTheLinkedPhaseTakesTheFirst) {
  Engine_Test_State state;
  magnetic_run(1, {5, 5, 5, 90, 90, 90}, 3);
  Run_Flags.Nph = 2;
  at1(Phase_Flags, 1).Jbt = -6;
  // The three atoms are divided into two for the mode phase and one for the magnetic phase, which
  // is therefore atom 3.
  at1(Phase_Flags, 1).Nat = 2;
  at1(Phase_Commands, 1).Phase_Name = "magph2";
  // The copy takes Jbt and Nat of the mode phase along, so both are set again for phase 2 right
  // after it.
  at1(Phase_Flags, 2) = at1(Phase_Flags, 1);
  at1(Phase_Flags, 2).Jbt = 1;
  at1(Phase_Flags, 2).Nat = 1;
  Phase_Cell[1] = Phase_Cell[0];
  Symmetry_Modes.Modes_Present = true;
  at1(Atom_Parameters.Atom_Label, 2) = "Mn1";
  at1(Atom_Parameters.Atom_Label, 3) = "Mn1";
  // The two candidates get different positions, exact in binary, so equality shows which of them
  // was taken; no mode displacements are set up here to add to them.
  Atom_Parameters.Atom_Value(1, 1) = 0.125f;
  Atom_Parameters.Atom_Value(2, 1) = 0.375f;
  std::vector<bool> stored(shift_test_parameters, false);
  int out_of_limits = 0;
  Update_Magnetic_Parameters(1, 2, 2, out_of_limits, false, false, false, stored);
  EXPECT_EQ(v(3, 1), 0.125f);
}

}  // namespace
