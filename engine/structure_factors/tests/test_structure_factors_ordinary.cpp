// The structure factor of ordinary phases against direct summation over the
// whole group, its phase angle, operator ranges, stored parts, and its
// derivatives against central differences of the returned intensity.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "structure_factor_test_setup.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine {
namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace sc = tlvr::scattering_chemistry;
namespace fio = tlvr::fortran_io;
using cplx = std::complex<double>;
using Rot = cs::Mat3<int>;
using test_support::Engine_Test_State;

// Acts on fractional coordinates as x' = r x + t, with r indexed row first. direct_f and
// explicit_supercell_f both read it this way, so a transposed matrix would show up in either
// model.
struct Op {
  Rot r;
  std::array<double, 3> t;
};

// Takes its argument by value and negates that copy, so the caller's matrix stays as it was. The
// result is the rotation followed by inversion through the origin; the translation is not its
// concern.
Rot minus(Rot r) {
  for (auto& row : r)
    for (int& e : row) e = -e;
  return r;
}
// The signed reference index of a rotation.
int rotation_index(const Rot& r) {
  // The index counts from 1, and its sign says whether the matrix itself or its negative stands in
  // the table, so 0 is never returned. The same entry is tried with both signs before the next
  // one, hence the lowest matching entry wins. A matrix found in neither form records a test
  // failure and returns 1, which lets the caller go on with a valid index.
  for (int k = 0; k < 36; ++k) {
    if (cs::reference_rotations[k] == r) return k + 1;
    if (cs::reference_rotations[k] == minus(r)) return -(k + 1);
  }
  ADD_FAILURE() << "no reference rotation";
  return 1;
}
const Rot identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Rot two_fold_b{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};

// Tests fill this by position, so the order of the members matters: type, x, b, occupancy, beta,
// species. The betas run 11, 22, 33, 12, 13, 23. A negative species, such as -2, is used for atoms
// whose type has its own form-factor routine working on species 2.
struct Atom {
  std::string typ = "X";
  std::array<double, 3> x{};
  double b = 0, occ = 1;
  std::array<double, 6> beta{};
  int species = 1;
  int n_t = 2;
};

// An independent model: every atom's f (with f' and f'') at s^2, summed over
// a complete operator list.
struct Model {
  // Must list the operators one by one, inversions and centrings included, because direct_f
  // applies no multiplying factor. The engine instead gets a reduced list and a factor.
  std::vector<Op> ops;
  std::vector<Atom> atoms;
  // Runs parallel to atoms and depends on s^2, so it has to be refilled for each reflection before
  // direct_f is called; a shorter list would be read past its end.
  std::vector<cplx> f;  // per atom, at the reflection in question
};

// Returns the complex F(h), not an intensity. The atom's f enters unchanged for h and for -h, so
// with a nonzero f'' the two sums are not conjugates, which is what the Friedel tests need.
cplx direct_f(const Model& m, const std::array<double, 3>& h, double ss) {
  cplx sum = 0.0;
  for (std::size_t a = 0; a < m.atoms.size(); ++a) {
    const Atom& at = m.atoms[a];
    for (const Op& op : m.ops) {
      // hp is the row vector h times R. Since h.(Rx + t) = (hR).x + h.t, the index is rotated once
      // per operator and the atom's coordinates are left alone.
      double hp[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) hp[i] += h[j] * op.r[j][i];
      const double phase = 2.0 * std::numbers::pi *
                           (hp[0] * at.x[0] + hp[1] * at.x[1] + hp[2] * at.x[2] + h[0] * op.t[0] + h[1] * op.t[1] +
                            h[2] * op.t[2]);
      // Using the rotated index hp with the unrotated betas is the same as rotating the tensor
      // with the atom. The off-diagonal terms appear twice in the quadratic form but are stored
      // once, hence the factor 2.
      const auto& b = at.beta;
      const double t = std::exp(-(b[0] * hp[0] * hp[0] + b[1] * hp[1] * hp[1] + b[2] * hp[2] * hp[2] +
                                  2 * (b[3] * hp[0] * hp[1] + b[4] * hp[0] * hp[2] + b[5] * hp[1] * hp[2])));
      sum += at.occ * std::exp(-at.b * ss) * m.f[a] * t * std::polar(1.0, phase);
    }
  }
  return sum;
}

// The engine's state for phase 1 in pattern 1: arrays, the reduced operator
// list with its factor m, and the atoms.
class Phase_Setup {
 public:
  // The two members below are built before this body runs, so the arrays are allocated with the
  // test state and the redirected unit already in place. The cell is orthogonal; several tests
  // rely on that when they divide h or a displacement by the cell lengths alone.
  Phase_Setup() {
    structure_factor_tests::Allocate_One_Pattern_Arrays(200);
    crystal_metrics::set_crystal_cell({7.1f, 8.3f, 9.2f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
  }
  // Replaces the whole operator list of phase 1. It must run before fc2, which takes the number of
  // operators and the centre flag from here. The factor m stands for what the reduced list leaves
  // out: rock salt has 24 listed operators and m = 8 for a group of 192.
  void operators(const std::vector<Op>& reduced, int cen, float m) {
    Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    s.Rot_Index.clear();
    s.Op_Translation.clear();
    for (const Op& op : reduced) {
      s.Rot_Index.push_back(rotation_index(op.r));
      s.Op_Translation.push_back({static_cast<float>(op.t[0]), static_cast<float>(op.t[1]),
                                  static_cast<float>(op.t[2])});
    }
    s.Nsym = static_cast<int>(reduced.size());
    s.Cen = cen;
    s.Sym_Factor = m;
    // The cast truncates, so the square is exact only for a whole m; the tests use 1 and 8, giving
    // 1 and 64.
    s.Sym_Factor_Sq = static_cast<int>(m * m);
  }
  // Writes atoms from number 1 upwards and sets the atom count to the length of the list, so a
  // shorter second list hides the later atoms without erasing them. Slots 1-3 take x, 4 takes b, 5
  // the occupancy and 13-18 the betas. Slots from 19 on are not touched, so form-factor and wave
  // parameters are set separately.
  void atoms(const std::vector<Atom>& list) {
    Phase_Flags[0].Nat = static_cast<int>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
      const int a = static_cast<int>(k) + 1;
      const Atom& at = list[k];
      Atom_Parameters.Atom_Type[k] = at.typ;
      // The label is the type plus the atom's number, so the three acentric atoms become Fe1, O2
      // and O3. The symmetry-mode tests attach their vectors by these labels.
      Atom_Parameters.Atom_Label[k] = at.typ + std::to_string(a);
      for (int i = 0; i < 3; ++i) Atom_Parameters.Atom_Value(a, i + 1) = static_cast<float>(at.x[i]);
      Atom_Parameters.Atom_Value(a, 4) = static_cast<float>(at.b);
      Atom_Parameters.Atom_Value(a, 5) = static_cast<float>(at.occ);
      for (int i = 0; i < 6; ++i) Atom_Parameters.Atom_Value(a, 13 + i) = static_cast<float>(at.beta[i]);
      Atom_Parameters.N_t[k] = at.n_t;
      Atom_Species(a, 1, 1) = at.species;
    }
  }
  // A species with the coefficients of an X-ray row and given f', f''.
  static void species(int j, std::string_view key, float fp, float fpp) {
    structure_factor_tests::Set_Xray_Species(j, key, fp, fpp);
  }
  // Evaluates the same stored coefficients the engine reads: c + f' plus four terms a exp(-b s^2),
  // with f'' as the imaginary part. In the neutron case the test writes only Species_Dfp, so the
  // value entered there is the scattering length.
  static cplx species_f(int j, double ss) {
    double f = Species_Coeff(9, j, 1) + Species_Dfp(j, 1);
    for (int k = 0; k < 4; ++k) f += Species_Coeff(2 * k + 1, j, 1) * std::exp(-Species_Coeff(2 * k + 2, j, 1) * ss);
    return {f, Species_Dfpp(j, 1)};
  }
  // s^2 of h in the cell.
  static double s2(const std::array<double, 3>& h) {
    // Forms h GR h, which is 1/d^2, and divides by 4 to get (sin theta / lambda)^2. For a cubic
    // cell of 5.64 and h = 200 this is 4 / 31.81 / 4 = 0.0314. It reads the cell at each call, so
    // a test that changes the cell must do so before asking for s^2.
    const auto& c = at1(Phase_Cell, 1);
    double q = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * c.GR[i][j] * h[j];
    return q / 4.0;
  }
  // Runs the ordinary routine for all atoms of phase 1 and returns the intensity. A and B are left
  // in ASFA and BSFA at the same reflection number, so a test has to read them before the next
  // call overwrites them. The centric branch is chosen only when Cen is 2.
  static float fc2(const std::array<double, 3>& h, int iref = 1) {
    const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    float out = 0.0f;
    Structure_Factor(1, iref, 1, s.Nsym, Phase_Flags[0].Nat, 0, s.Cen == 2 ? 2 : 1,
                     {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
                     static_cast<float>(s2(h)), out);
    return out;
  }

 private:
  // Declared ahead of the redirect, so it is constructed first and destroyed last. Swapping the
  // two members would reverse both orders.
  Engine_Test_State state_;
  fio::Unit_Redirect listing_{7};
};

// Divides by the larger magnitude, so it is symmetric in its arguments. The floor 1e-12 keeps two
// zeros from giving 0/0. Against an exact zero it is of little use: 1e-6 and 0 differ by 1 on this
// scale, so expected zeros are tested in other ways.
double relative(double a, double b) { return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-12}); }

TEST(OrdinaryStructureFactor, RockSaltWithCopperRadiation) {
  Phase_Setup setup;
  std::vector<Op> reduced, full;
  // These 24 matrices with their negatives and the four centring translations make 24 * 2 * 4 =
  // 192 operators for the model, while the engine sees only the 24 and the factor 8.
  for (int k = 0; k < 24; ++k) reduced.push_back({cs::reference_rotations[k], {0, 0, 0}});
  const std::array<std::array<double, 3>, 4> centring = {{{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}};
  for (const Op& op : reduced)
    for (const auto& c : centring) {
      full.push_back({op.r, c});
      full.push_back({minus(op.r), c});
    }
  setup.operators(reduced, 2, 8.0f);
  // Replaces the orthorhombic cell made by the constructor. It has to precede the scattering
  // tables and each s2 call, so that both sides use the same cubic lengths.
  crystal_metrics::set_crystal_cell({5.64f, 5.64f, 5.64f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
  // An occupancy of 1/48 turns 192 operator images into 4 atoms per cell. Leaving thermal motion
  // aside, F is 4 (f_Na - f_Cl) for 111 and 4 (f_Na + f_Cl) for 200, so both differences and sums
  // of the two atoms are tried.
  std::vector<Atom> atoms = {{"Na", {0, 0, 0}, 1.1, 1.0 / 48.0}, {"Cl", {0.5, 0.5, 0.5}, 0.9, 1.0 / 48.0}};
  setup.atoms(atoms);
  Set_Scattering_Tables(1, 1, 2, 0, 3, 0);
  Model model{full, atoms, {}};
  for (const std::array<double, 3>& h :
       std::vector<std::array<double, 3>>{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}, {4, 2, 0}}) {
    const double ss = Phase_Setup::s2(h);
    // The species numbers are read back from the engine because setup.atoms wrote the default 1
    // for both atoms. Using the number in Atom would give sodium and chlorine the same f unless
    // the table set-up had kept it.
    model.f = {Phase_Setup::species_f(Atom_Species(1, 1, 1), ss), Phase_Setup::species_f(Atom_Species(2, 1, 1), ss)};
    const cplx f = direct_f(model, h, ss);
    const float fc2 = Phase_Setup::fc2(h);
    EXPECT_LT(relative(fc2, std::norm(f)), 1e-4) << h[0] << h[1] << h[2];
    EXPECT_LT(relative(Reflection_Arrays.ASFA(1, 1), f.real()), 1e-4);
    EXPECT_LT(relative(Reflection_Arrays.BSFA(1, 1), f.imag()), 1e-4);
  }
}

// Three atoms in P 2_1 (unique axis b).
std::vector<Atom> acentric_atoms(bool aniso) {
  // General positions with unequal occupancies, so no term drops out by symmetry. The b values
  // stay in force when the betas are added, and the second atom never gets betas, so one sum mixes
  // isotropic and anisotropic atoms.
  std::vector<Atom> atoms = {{"Fe", {0.11, 0.23, 0.37}, 0.6, 1.0, {}, 1},
                             {"O", {0.61, 0.05, 0.83}, 1.2, 0.8, {}, 2},
                             {"O", {0.29, 0.71, 0.14}, 0.9, 1.0, {}, 2}};
  if (aniso) {
    atoms[0].beta = {0.006, 0.004, 0.003, 0.001, -0.0008, 0.0005};
    atoms[2].beta = {0.009, 0.005, 0.007, -0.002, 0.001, 0.0015};
  }
  return atoms;
}
// The second operator is (-x, y + 1/2, -z). The list is complete for this group, so it serves both
// as the engine's reduced list with factor 1 and as the model's full list.
const std::vector<Op> p21 = {{identity, {0, 0, 0}}, {two_fold_b, {0, 0.5, 0}}};

TEST(OrdinaryStructureFactor, AcentricCasesAgainstDirectSummation) {
  struct Case {
    const char* name;
    // neutron replaces the X-ray coefficients by bare lengths; exact asks for |F(h)|^2 itself
    // instead of the mean of |F(h)|^2 and |F(-h)|^2.
    bool aniso, neutron, exact;
  };
  const Case cases[] = {{"Friedel mean, f''", false, false, false},
                        {"anisotropic", true, false, false},
                        {"exact mode", true, false, true},
                        {"neutrons", false, true, false}};
  for (const Case& c : cases) {
    Phase_Setup setup;
    setup.operators(p21, 1, 1.0f);
    const std::vector<Atom> atoms = acentric_atoms(c.aniso);
    setup.atoms(atoms);
    if (c.neutron) {
      Species_Dfp(1, 1) = 0.945f;
      Species_Dfp(2, 1) = 0.5803f;
      Phase_Pattern(1, 1).Jtyp = 1;
    } else {
      Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
      Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
    }
    if (c.exact) {
      // With Irf at 4 the intensity of h and that of -h are kept apart. The expected value below
      // follows the same switch.
      Phase_Pattern(1, 1).Irf = 4;
      Phase_Pattern(1, 1).iPow = 0;
    }
    Model model{p21, atoms, {}};
    for (const std::array<double, 3>& h :
         std::vector<std::array<double, 3>>{{1, 2, 3}, {2, -1, 1}, {-3, 2, 2}, {1, 1, 0}}) {
      const double ss = Phase_Setup::s2(h);
      model.f.clear();
      for (const Atom& a : atoms) model.f.push_back(Phase_Setup::species_f(a.species, ss));
      const cplx fp = direct_f(model, h, ss);
      // Only the index changes sign; f with its f'' is the same as for h. With f'' = 0 this F
      // would be the conjugate of the first and the mean would equal each single intensity, so it
      // is iron's f'' of 3.2 that separates the two modes.
      const cplx fm = direct_f(model, {-h[0], -h[1], -h[2]}, ss);
      const double expected = c.exact ? std::norm(fp) : 0.5 * (std::norm(fp) + std::norm(fm));
      EXPECT_LT(relative(Phase_Setup::fc2(h), expected), 1e-4) << c.name;
      // A and B belong to F(h) alone in both modes, even when the returned intensity is the
      // Friedel mean.
      EXPECT_LT(relative(Reflection_Arrays.ASFA(1, 1), fp.real()), 1e-4) << c.name;
      EXPECT_LT(relative(Reflection_Arrays.BSFA(1, 1), fp.imag()), 1e-4) << c.name;
      // F(-h): the same intensity in the Friedel mean, its own in exact mode.
      const float minus_h = Phase_Setup::fc2({-h[0], -h[1], -h[2]});
      EXPECT_LT(relative(minus_h, c.exact ? std::norm(fm) : expected), 1e-4) << c.name;
    }
    // The screw axis: 0k0 with k odd vanishes.
    const float reference = Phase_Setup::fc2({0, 2, 0});
    for (double k : {1.0, 3.0}) EXPECT_LT(Phase_Setup::fc2({0, k, 0}), 1e-5 * reference) << c.name;
  }
}

TEST(OrdinaryStructureFactor, PhaseAngleQuadrants) {
  Phase_Setup setup;
  setup.operators({{identity, {0, 0, 0}}}, 1, 1.0f);
  Pattern_Slot(1).Fou = 1;
  struct Case {
    double x, low, high;
  };
  const double pi = std::numbers::pi;
  // For h = 100 the phase is 2 pi x. The atom at 0.25 gives pi/2 with A practically zero, 0.5
  // gives pi with B practically zero, and -0.1 gives -36 degrees, which must be reported as 324
  // degrees, between 3 pi/2 and 2 pi. Negative angles would fail.
  for (const Case& c : {Case{0.25, pi / 2, pi / 2}, Case{0.5, pi, pi}, Case{-0.1, 1.5 * pi, 2 * pi}}) {
    setup.atoms({{"X", {c.x, 0, 0}, 0.0, 1.0, {}, 0}});
    Phase_Setup::fc2({1, 0, 0});
    const float psi = Reflection_Arrays.FHASEN(1, 1);
    EXPECT_GE(psi, c.low - 1e-5) << c.x;
    EXPECT_LE(psi, c.high + 1e-5) << c.x;
    // Equal bounds mean the angle is known exactly and is compared with a tolerance; otherwise
    // only the quadrant is fixed, with its edges excluded.
    if (c.low == c.high) {
      EXPECT_NEAR(psi, c.low, 1e-5);
    } else {
      EXPECT_GT(psi, c.low);
      EXPECT_LT(psi, c.high);
    }
  }
}

TEST(OrdinaryStructureFactor, OperatorRangesOfAnAtom) {
  // Five operators of no group; an atom with In 3, Fin 5 takes 1, 4 and 5.
  const std::vector<Op> ops = {{identity, {0, 0, 0}},
                               {two_fold_b, {0.1, 0.2, 0.3}},
                               {minus(identity), {0.3, 0.1, 0.0}},
                               {minus(two_fold_b), {0.0, 0.4, 0.2}},
                               {identity, {0.5, 0.25, 0.125}}};
  struct Case {
    int in, fin;
    std::vector<int> used;
  };
  // The first operator is taken together with operators In + 1 to Fin, so 3 and 5 give zero-based
  // 0, 3, 4 and 1 and 2 give 0, 1. Both zero means the full list. A range that runs backwards, 4
  // to 2, switches the atom off altogether, the first operator included.
  for (const Case& c : {Case{3, 5, {0, 3, 4}}, Case{0, 0, {0, 1, 2, 3, 4}}, Case{1, 2, {0, 1}}, Case{4, 2, {}}}) {
    Phase_Setup setup;
    setup.operators(ops, 1, 1.0f);
    Phase_Setup::species(1, "o   ", 0.0f, 0.0f);
    const std::vector<Atom> atoms = {{"O", {0.13, 0.27, 0.41}, 0.5, 1.0, {}, 1}};
    setup.atoms(atoms);
    Atom_Parameters.In[0] = c.in;
    Atom_Parameters.Fin[0] = c.fin;
    Pattern_Slot(1).Fou = 0;
    // The operators form no group, so F(-h) has no bearing on the expected value; the exact mode
    // lets a single direct sum be compared.
    Phase_Pattern(1, 1).Irf = 4;  // exact |F(h)|^2
    Model model{{}, atoms, {}};
    for (int k : c.used) model.ops.push_back(ops[k]);
    const std::array<double, 3> h = {1, 2, -1};
    const double ss = Phase_Setup::s2(h);
    model.f = {Phase_Setup::species_f(1, ss)};
    const double expected = std::norm(direct_f(model, h, ss));
    // An atom with no operators must give exactly zero, and relative() cannot judge a comparison
    // with zero.
    if (c.used.empty()) {
      EXPECT_EQ(Phase_Setup::fc2(h), 0.0f);
    } else {
      EXPECT_LT(relative(Phase_Setup::fc2(h), expected), 1e-4) << c.in << " " << c.fin;
    }
  }
}

TEST(OrdinaryStructureFactor, StoredPartJoinsTheAtoms) {
  // Atoms 1-2 and 3-4 of a random acentric structure with f'': the stored
  // A, B of the first pair and the atoms of the second give the intensity of
  // all four.
  std::vector<Atom> atoms = acentric_atoms(true);
  atoms.push_back({"Fe", {0.77, 0.41, 0.59}, 0.7, 0.9, {}, 1});
  atoms[1].species = atoms[2].species = 3;  // no f'': the stored part holds F(-h) too
  // Done after the species change, this brings both oxygens into the first pair and both irons
  // into the second. The stored part then comes from atoms without f'', and the atoms summed with
  // it carry f''.
  std::swap(atoms[0], atoms[2]);
  const std::array<double, 3> h = {2, 1, -3};
  float all = 0, first_a = 0, first_b = 0, combined = 0;
  {
    Phase_Setup setup;
    setup.operators(p21, 1, 1.0f);
    Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
    Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
    Phase_Setup::species(3, "o   ", 0.05f, 0.0f);
    setup.atoms(atoms);
    all = Phase_Setup::fc2(h);
    // The pair takes atom numbers 1 and 2 and the count drops to 2, so the call below sums these
    // two only and leaves their A and B in the arrays. The irons later reuse the same two numbers.
    setup.atoms({atoms[0], atoms[1]});
    Phase_Setup::fc2(h);
    first_a = Reflection_Arrays.ASFA(1, 1);
    first_b = Reflection_Arrays.BSFA(1, 1);
    setup.atoms({atoms[2], atoms[3]});
    Reflection_Arrays.ASFA(1, 1) = first_a;
    Reflection_Arrays.BSFA(1, 1) = first_b;
    // From here on ASFA and BSFA are input: the engine adds them to its own sums and does not
    // write its result back. They must therefore be filled before the call and hold the same
    // values after it.
    Phase_Pattern(1, 1).Irf = 3;
    combined = Phase_Setup::fc2(h);
    EXPECT_EQ(Reflection_Arrays.ASFA(1, 1), first_a);  // left as stored
  }
  EXPECT_LT(relative(combined, all), 1e-4);
}

// Central differences of fc2 by every refined slot against the derivatives
// added to DERIV.
void check_derivatives(const std::vector<std::pair<int, int>>& slots, const std::array<double, 3>& h,
                       const char* what) {
  int n = 0;
  for (const auto& [a, q] : slots) {
    // Parameters are numbered from 1 in the order of the slot list, so the nth entry finds its
    // derivative in DERIV(n). A caller that inspects DERIV afterwards depends on that order.
    Atom_Parameters.Atom_Number(a, q) = ++n;
    // Every third parameter gets the multiplier -1, which flips the sign of what is added to
    // DERIV. A routine that ignored the multiplier would pass on the others and fail on these.
    Atom_Parameters.Atom_Code(a, q) = (n % 3 == 0) ? -1.0f : 1.0f;
  }
  Run_Flags.Refined_Parameter_Count = n;
  Codeword_State.No_Atom_Codes[0] = false;
  auto evaluate = [&]() {
    // Counts each evaluation as a new cycle, so nothing kept for the length of a cycle can carry
    // over from one trial value to the next.
    ++Refinement_Control.Current_Cycle;
    return static_cast<double>(Phase_Setup::fc2(h));
  };
  // The engine adds to DERIV, so it has to start from zero, and the results are copied out before
  // any further evaluation.
  Parameter_Vector.DERIV.fill(0.0f);
  evaluate();
  std::vector<double> analytic(n + 1);
  double scale = 0;
  for (int k = 1; k <= n; ++k) {
    analytic[k] = Parameter_Vector.DERIV(k);
    // The largest derivative sets an absolute floor for the tolerance. A slot with almost no
    // effect is then not held to a relative error of its own tiny value.
    scale = std::max(scale, std::fabs(analytic[k]));
  }
  // With no refined parameters the many evaluations that follow leave DERIV as the first one made
  // it. The atoms' parameter numbers and multipliers stay in place, because the signs are still
  // read below.
  Run_Flags.Refined_Parameter_Count = 0;
  const double f0 = evaluate();
  n = 0;
  for (const auto& [a, q] : slots) {
    ++n;
    float& v = Atom_Parameters.Atom_Value(a, q);
    const float v0 = v;
    // Betas move by 0.002, coordinates by 0.001 and other slots by 1 percent of their value but at
    // least 0.01, so b = 1.2 moves by 0.012 and an occupancy of 0.8 by 0.01. Smaller steps would
    // drown in single-precision rounding, larger ones let in higher-order terms.
    const float step = q >= 13 && q <= 18 ? 2e-3f : (q <= 3 ? 1e-3f : 1e-2f * std::max(1.0f, std::fabs(v0)));
    auto at = [&](float value) {
      v = value;
      return evaluate();
    };
    // Fourth-order central difference; the intensity is single precision, so
    // its rounding over the step bounds what the difference can tell.
    const double numeric =
        (8.0 * (at(v0 + step) - at(v0 - step)) - (at(v0 + 2 * step) - at(v0 - 2 * step))) / (12.0 * step);
    // The stored starting value is put back as it was; undoing the steps by arithmetic could leave
    // a rounding error in all later slots.
    v = v0;
    // An intensity of 1000 with a step of 0.001 gives 0.2, so that much disagreement is put down
    // to rounding. Weak parameters of strong reflections are governed by this term.
    const double noise = 2.0e-7 * std::fabs(f0) / step;
    const double sign = Atom_Parameters.Atom_Code(a, q) < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(sign * analytic[n], numeric, std::max({1e-3 * std::fabs(numeric), 1e-5 * scale, noise}))
        << what << ": atom " << a << " slot " << q;
  }
}

TEST(OrdinaryStructureFactor, DerivativesOfPlainAtoms) {
  for (bool exact : {false, true}) {
    Phase_Setup setup;
    setup.operators(p21, 1, 1.0f);
    Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
    Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
    setup.atoms(acentric_atoms(true));
    if (exact) Phase_Pattern(1, 1).Irf = 4;
    std::vector<std::pair<int, int>> slots;
    // Eleven slots on each of three atoms make 33 parameters, within the 200 allocated. The second
    // atom's betas are zero, so their derivatives are also tested at the point where the tensor
    // vanishes.
    for (int a = 1; a <= 3; ++a)
      for (int q : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) slots.push_back({a, q});
    check_derivatives(slots, {2, 1, -3}, exact ? "exact" : "Friedel mean");
  }
  // Zero occupancy keeps a finite derivative.
  Phase_Setup setup;
  setup.operators(p21, 1, 1.0f);
  Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  std::vector<Atom> atoms = acentric_atoms(false);
  // The atom adds nothing to F here, yet F still changes with its occupancy. A derivative obtained
  // by dividing the atom's contribution by the occupancy would be 0/0.
  atoms[1].occ = 0.0;
  setup.atoms(atoms);
  check_derivatives({{2, 5}, {1, 5}}, {1, 2, 2}, "zero occupancy");
  // Slot 5 of atom 2 comes first in the list above, so parameter 1 is the occupancy that is zero.
  EXPECT_NE(Parameter_Vector.DERIV(1), 0.0f);
}

TEST(OrdinaryStructureFactor, DerivativesOfFormFactorAtoms) {
  struct Case {
    const char* typ;
    std::vector<float> values;  // slots 19..
    std::vector<int> slots;
  };
  const std::vector<Case> cases = {
      {"SASH", {0.35f, 1.3f, 0.9f, 0.4f, -0.3f}, {19, 20, 21, 22, 23}},
      {"SPHS", {0.7f, 1.1f}, {19, 20}},
      {"SPHE", {0.9f, 1.2f, 1.0f}, {19, 20}},
      {"ANOM", {0.4f, 1.5f}, {19, 20}},
      {"ELLI", {0.6f, 0.45f, 0.3f, 1.4f, 0, 0, 0, 0.3f, 0.7f, 1.1f, 1.0f, -0.6f, 0.3f},
       {19, 20, 21, 22, 26, 27, 28, 29, 30, 31}},
      {"CYLI", {0.3f, 0.5f, 0.8f, 0, 0, 0, 0, 1.2f, 0.4f, 0.5f, 0.9f, -0.7f}, {19, 20, 21, 26, 27, 28, 29, 30}},
      {"PARA", {0.4f, 0.3f, 0.5f, 0.2f, 0.6f, 0.25f, 0, 0.8f, 1.3f, -0.4f, 1.1f, 0.6f},
       {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30}},
  };
  for (bool exact : {false, true}) {
    for (const Case& c : cases) {
      Phase_Setup setup;
      setup.operators(p21, 1, 1.0f);
      Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
      // An ordinary oxygen stands beside the form-factor atom, so the intensity contains their
      // interference and depends on the sign and phase of the form factor. Both atoms draw on
      // species 2, the second through the number -2.
      setup.atoms({{"O", {0.61, 0.05, 0.83}, 1.2, 0.3, {}, 2},
                   {c.typ, {0.17, 0.33, 0.52}, 0.4, 0.9, {0.004, 0.003, 0.002, 0.0005, 0.0, 0.0}, -2}});
      // One record of three terms, each opening with l and m, and a frame stored by columns that
      // turns about z, with 0.8^2 + 0.6^2 = 1. Terms and coefficients go in step: the values in
      // slots 21, 22 and 23 belong to terms 1, 2 and 3.
      Sash_Records = {{"ylmp", 3, {{{0, 0, 1}, {1, 0, 1}, {2, 2, 1}}}, {0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1}}};
      // Links atom 2 to the first record; the link counts from 1 while the array index counts from
      // 0. The other types are given the same link, but their shapes are described by their slots.
      Atom_Parameters.Spc[1] = 1;
      for (std::size_t k = 0; k < c.values.size(); ++k)
        Atom_Parameters.Atom_Value(2, 19 + static_cast<int>(k)) = c.values[k];
      if (exact) Phase_Pattern(1, 1).Irf = 4;
      std::vector<std::pair<int, int>> slots;
      for (int q : {1, 2, 3, 4, 5, 13, 16}) slots.push_back({2, q});
      for (int q : c.slots) slots.push_back({2, q});
      check_derivatives(slots, {2, 1, -3}, (std::string(c.typ) + (exact ? ", exact" : ", Friedel mean")).c_str());
    }
  }
}

}  // namespace
}  // namespace tlvr::engine

namespace tlvr::engine {
namespace {

// ------------------------------------------------------------ form factors

TEST(HarmonicFormFactor, AgreesWithIndependentHarmonicsAndBesselFunctions) {
  Phase_Setup setup;
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  setup.atoms({{"SASH", {0, 0, 0}, 0, 1, {}, -2}});
  const double ss = 0.07;
  const cplx f = Phase_Setup::species_f(2, ss);
  // One l = 0 term at r0 = 0: P20 times the atom's f.
  Sash_Records = {{"ylmp", 1, {{{0, 0, 1}}}, {1, 0, 0, 0, 1, 0, 0, 0, 1}}};
  Atom_Parameters.Spc[0] = 1;
  // At r0 = 0 the argument of the Bessel functions is zero, so j0 is 1 and the l = 0 harmonic
  // cancels the factor sqrt(4 pi). What remains is 1.7 f, whatever the direction of h, and both f'
  // and f'' must be scaled by it.
  Atom_Parameters.Atom_Value(1, 19) = 0.0f;
  Atom_Parameters.Atom_Value(1, 20) = 1.7f;
  Atom_Parameters.Atom_Value(1, 21) = 1.0f;
  float fr = 0, fi = 0;
  Harmonic_Form_Factor(1, 1, -2, 1, static_cast<float>(ss), {1, 2, -1}, fr, fi, nullptr, nullptr);
  EXPECT_NEAR(fr, 1.7 * f.real(), 1e-5 * std::abs(f));
  EXPECT_NEAR(fi, 1.7 * f.imag(), 1e-5 * std::abs(f));

  // Four terms in a rotated frame.
  const std::array<float, 9> frame = {0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1};  // column-major
  Sash_Records = {{"ylmp", 4, {{{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {2, 2, 1}}}, frame}};
  const double r0 = 0.5, p20 = 1.2;
  const double c[4] = {0.5, 0.7, 0.3, -0.4};
  Atom_Parameters.Atom_Value(1, 19) = static_cast<float>(r0);
  Atom_Parameters.Atom_Value(1, 20) = static_cast<float>(p20);
  for (int t = 0; t < 4; ++t) Atom_Parameters.Atom_Value(1, 21 + t) = static_cast<float>(c[t]);
  const std::array<double, 3> h = {1, 2, -1};
  const double s2 = Phase_Setup::s2(h);
  Harmonic_Form_Factor(1, 1, -2, 1, static_cast<float>(s2), {1, 2, -1}, fr, fi, nullptr, nullptr);
  const auto& cell = at1(Phase_Cell, 1);
  // Dividing by the lengths gives Cartesian components only because the cell is orthogonal. The
  // unit vector is then taken into the record's frame, with frame[i + 3j] as row i, column j.
  const double u0[3] = {h[0] / cell.Lengths[0], h[1] / cell.Lengths[1], h[2] / cell.Lengths[2]};
  const double len = std::sqrt(u0[0] * u0[0] + u0[1] * u0[1] + u0[2] * u0[2]);
  double v[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += frame[i + 3 * j] * u0[j] / len;
  const double ct = v[2], st = std::sqrt(1 - ct * ct), phi = std::atan2(v[1], v[0]);
  const double pi = std::numbers::pi;
  // Real harmonics for (1,0), (2,0), (3,0) and (2,2), in the order of the record's terms. The last
  // one varies as cos 2 phi, so it is the one that notices a wrong rotation about z.
  const double y[4] = {std::sqrt(3 / (4 * pi)) * ct, std::sqrt(5 / (16 * pi)) * (3 * ct * ct - 1),
                       std::sqrt(7 / (16 * pi)) * (5 * ct * ct * ct - 3 * ct),
                       std::sqrt(15 / (16 * pi)) * st * st * std::cos(2 * phi)};
  // The argument is Q r0 with Q = 4 pi s, about 0.94 for this reflection. That is large enough for
  // the closed forms of j1 to j3 below to be used without trouble from cancellation.
  const double x = r0 * 4 * pi * std::sqrt(s2);
  const double j1 = std::sin(x) / (x * x) - std::cos(x) / x;
  const double j2 = (3 / (x * x) - 1) * std::sin(x) / x - 3 * std::cos(x) / (x * x);
  const double j3 = (15 / (x * x * x) - 6 / x) * std::sin(x) / x - (15 / (x * x) - 1) * std::cos(x) / x;
  const cplx i(0, 1);
  // Each term carries i^l: i for l = 1, -1 for l = 2 and -i for l = 3. Odd orders therefore go
  // into the imaginary part and even ones into the real part, before f'' mixes the two.
  const cplx S = c[0] * i * j1 * y[0] - c[1] * j2 * y[1] - c[2] * i * j3 * y[2] - c[3] * j2 * y[3];
  const cplx F = S * std::sqrt(4 * pi) * p20 * Phase_Setup::species_f(2, s2);
  EXPECT_NEAR(fr, F.real(), 1e-5 * std::abs(F));
  EXPECT_NEAR(fi, F.imag(), 1e-5 * std::abs(F));
}

// J1 by its integral representation.
double bessel_j1(double x) {
  // Midpoint rule for (1/pi) times the integral of cos(t - x sin t) from 0 to pi; the step pi/n
  // cancels the 1/pi, so the plain mean is the answer. The integrand is smooth and periodic, so
  // 256 points are ample for the small arguments used here.
  const int n = 256;
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    const double t = (k + 0.5) * std::numbers::pi / n;
    sum += std::cos(t - x * std::sin(t));
  }
  return sum / n;
}
// The Fourier integral of a disk of radius rho at in-plane wave number k.
double disk(double rho, double k) {
  // J1(z) is close to z/2 for small z, so the formula below tends to pi rho^2. Returning the area
  // directly avoids 0/0 when h lies along the axis, and also for the vanishing disks at the poles
  // of an ellipsoid.
  if (k * rho < 1e-9) return std::numbers::pi * rho * rho;
  return 2 * std::numbers::pi * rho * bessel_j1(k * rho) / k;
}
// Simpson's rule for a complex integrand.
template <class F>
cplx simpson(F f, double a, double b, int n = 400) {
  // The weights run 1, 4, 2, ..., 4, 1, so n has to be even; an odd n would give the last inner
  // point the wrong weight.
  const double h = (b - a) / n;
  cplx s = f(a) + f(b);
  for (int k = 1; k < n; ++k) s += (k % 2 ? 4.0 : 2.0) * f(a + k * h);
  return s * h / 3.0;
}
// Bodies in their own frame, integrals of exp(i q.r) over them.
cplx ellipsoid(double r, double c, const std::array<double, 3>& q) {
  // Cuts the body into disks at height z = c sin u with radius r cos u, so dz brings the factor c
  // cos u. In u the integrand stays smooth at the poles, where the radius as a function of z has a
  // vertical slope. At q = 0 the result is the volume 4/3 pi r^2 c.
  const double kp = std::hypot(q[0], q[1]);
  return simpson([&](double u) { return std::polar(1.0, q[2] * c * std::sin(u)) * disk(r * std::cos(u), kp) * c *
                                        std::cos(u); },
                 -std::numbers::pi / 2, std::numbers::pi / 2);
}
cplx cylinder(double r, double half_height, const std::array<double, 3>& q) {
  // The body is a product of a height and a cross-section, so its integral is too. half_height is
  // measured from the centre, and the volume at q = 0 is 2 half_height pi r^2.
  return simpson([&](double z) { return std::polar(1.0, q[2] * z); }, -half_height, half_height) *
         disk(r, std::hypot(q[0], q[1]));
}
cplx box(double lx, double ly, double lz, const std::array<double, 3>& q) {
  // Each length is half an edge, since the integral runs from -l to l; the box has volume 8 lx ly
  // lz. An edge of zero makes the whole product vanish.
  auto edge = [](double l, double k) { return simpson([&](double x) { return std::polar(1.0, k * x); }, -l, l); };
  return edge(lx, q[0]) * edge(ly, q[1]) * edge(lz, q[2]);
}

TEST(ObjectFormFactors, AgreeWithTheFourierIntegralOfTheirBodies) {
  Phase_Setup setup;
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  Run_Flags.Refined_Parameter_Count = 0;
  const double pi = std::numbers::pi;
  struct Case {
    const char* typ;
    std::array<float, 13> slots;  // 19..31
    std::array<double, 3> h;
  };
  const std::vector<Case> cases = {
      {"SPHS", {0.7f, 1.1f}, {1, 2, -1}},
      {"SPHE", {0.9f, 1.2f, 1.7f}, {1, 2, -1}},
      {"ELLI", {0.6f, 0.45f, 0.3f, 1.4f, 0, 0, 0, 0.3f, 0.7f, 1.1f, 1.0f, -0.6f, 0.3f}, {2, 1, -3}},
      {"ELLI", {1.1f, 0, 0, 0.5f, 0, 0, 0, 1.9f, 2.3f, 0.1f, 1.0f, 0, 0}, {0, 1, 4}},
      {"CYLI", {0.3f, 0.5f, 0.8f, 0, 0, 0, 0, 1.2f, 0.4f, 0.5f, 0.9f, -0.7f, 0}, {2, 1, -3}},
      {"CYLI", {0.3f, 0.5f, 0.8f, 0, 0, 0, 0, 0, 0, 0, 0.9f, -0.7f, 0}, {0, 0, 2}},  // along the axis
      {"CYLI", {0.3f, 0.5f, 0.8f, 0, 0, 0, 0, 0, 0, 0, 0.9f, -0.7f, 0}, {2, 0, 0}},  // across it
      {"PARA", {0.4f, 0.3f, 0.5f, 0.2f, 0.6f, 0.25f, 0, 0.8f, 1.3f, -0.4f, 1.1f, 0.6f, 0}, {2, 1, -3}},
      {"PARA", {0.4f, 0.3f, 0.5f, 0.2f, 0.0f, 0.25f, 0, 0, 0, 0, 1.1f, 0.6f, 0}, {1, 0, 0}},  // a flat box
  };
  int atom = 0;
  for (const Case& c : cases) {
    // Each case takes a fresh atom number, as the cycle is not advanced in this loop.
    // SphericalEllipsoidIgnoresItsOrientation reuses atom 1 and raises the cycle for each set of
    // angles.
    ++atom;
    setup.atoms({});
    Atom_Parameters.Atom_Type[atom - 1] = c.typ;
    for (int k = 0; k < 13; ++k) Atom_Parameters.Atom_Value(atom, 19 + k) = c.slots[k];
    const double ss = Phase_Setup::s2(c.h);
    const double q = 4 * pi * std::sqrt(ss);
    float fr = 0, fi = 0;
    Form_Factor_Objects(1, 1, -2, atom, static_cast<float>(ss),
                        {static_cast<float>(c.h[0]), static_cast<float>(c.h[1]), static_cast<float>(c.h[2])}, fr, fi,
                        nullptr, nullptr);
    auto slot = [&](int s) { return static_cast<double>(c.slots[s - 19]); };
    // The scattering vector 2 pi h (Cartesian) in the object's frame.
    const auto& cell = at1(Phase_Cell, 1);
    const double v[3] = {2 * pi * c.h[0] / cell.Lengths[0], 2 * pi * c.h[1] / cell.Lengths[1],
                         2 * pi * c.h[2] / cell.Lengths[2]};
    const double a = slot(26), b = slot(27), g = slot(28);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
                 sg = std::sin(g);
    // The matrix is a turn by a about z, then b about the new y, then g about the new z. It takes
    // body coordinates to crystal ones, so the scattering vector is brought into the body's frame
    // with its transpose, which is why the sum below reads r[j][i].
    const double r[3][3] = {{ca * cb * cg - sa * sg, -ca * cb * sg - sa * cg, ca * sb},
                            {sa * cb * cg + ca * sg, ca * cg - sa * cb * sg, sa * sb},
                            {-sb * cg, sb * sg, cb}};
    std::array<double, 3> w{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) w[i] += r[j][i] * v[j];
    cplx expected;
    const std::string typ = c.typ;
    const double f = Phase_Setup::species_f(2, ss).real();
    if (typ == "SPHS") {
      // Half the integral of exp(i x cos t) sin t is the average over all directions, sin x / x
      // with x = q times the radius. This type scales the atom's own f, while the solid bodies
      // below do not use f.
      expected = f * slot(20) * 0.5 *
                 simpson([&](double t) { return std::polar(1.0, q * slot(19) * std::cos(t)) * std::sin(t); }, 0, pi);
    } else if (typ == "SPHE") {
      const double rr = slot(19);
      // Divided by the volume, so the value at small q is slot 20 alone. A sphere looks the same
      // from every side, so q may be put along z.
      expected = slot(20) * ellipsoid(rr, rr, {0, 0, q}) / (4 * pi / 3 * rr * rr * rr);
    } else if (typ == "ELLI") {
      // Three spheroids share the axis ratio in slot 22 and the orientation: slots 19-21 are their
      // equatorial radii and slots 29-31 their weights. They are not divided by the volume, so a
      // larger body also scatters more.
      for (int i = 0; i < 3; ++i) expected += slot(29 + i) * ellipsoid(slot(19 + i), slot(22) * slot(19 + i), w);
    } else if (typ == "CYLI") {
      // Half the integral over the cylinders |z| <= Height.
      expected = 0.5 * (slot(29) * cylinder(slot(19), slot(21), w) + slot(30) * cylinder(slot(20), slot(21), w));
    } else {
      expected = slot(29) * box(slot(19), slot(20), slot(21), w) + slot(30) * box(slot(22), slot(23), slot(24), w);
    }
    // Relative for ordinary values; below 0.01 the tolerance stays at 2e-6, so a body near a zero
    // of its form factor is not held to a vanishing error.
    const double tolerance = 2e-4 * std::max(std::abs(expected), 1e-2);
    EXPECT_NEAR(fr, expected.real(), tolerance) << c.typ << " " << atom;
    // A test of the model: each body has an inversion centre, so an imaginary part would mean a
    // mistake in the integrals and not in the engine.
    EXPECT_NEAR(expected.imag(), 0.0, tolerance) << c.typ;
    if (typ == "SPHS") {
      // The shell type hands on the species' f'' as it is, neither multiplied by slot 20 nor
      // damped by the radius. The other types in this list return exactly zero.
      EXPECT_FLOAT_EQ(fi, Species_Dfpp(2, 1));
    } else {
      EXPECT_EQ(fi, 0.0f);
    }
  }
}

TEST(ObjectFormFactors, DerivativesByTheirSlots) {
  struct Case {
    const char* typ;
    std::vector<float> values;  // slots 19..
    std::vector<int> slots;
    std::array<float, 3> h;
  };
  const std::vector<Case> cases = {
      {"SASH", {0.35f, 1.3f, 0.9f, 0.4f, -0.3f}, {19, 20, 21, 22, 23}, {2, 1, -3}},
      {"SPHS", {0.7f, 1.1f}, {19, 20}, {2, 1, -3}},
      {"SPHE", {0.9f, 1.2f, 1.0f}, {19, 20}, {2, 1, -3}},
      {"SPHE", {0.9f, 1.2f, 2.0f}, {19, 20}, {2, 1, -3}},
      {"ANOM", {0.4f, 1.5f}, {19, 20}, {2, 1, -3}},
      {"ELLI", {2.6f, 2.1f, 1.3f, 1.4f, 0, 0, 0, 0.3f, 0.7f, 1.1f, 1.0f, -0.6f, 0.3f},
       {19, 20, 21, 22, 26, 27, 28, 29, 30, 31}, {2, 1, -3}},
      {"CYLI", {1.3f, 2.5f, 3.8f, 0, 0, 0, 0, 1.2f, 0.4f, 0.5f, 0.9f, -0.7f}, {19, 20, 21, 26, 27, 28, 29, 30},
       {2, 1, -3}},
      {"CYLI", {1.3f, 2.5f, 3.8f, 0, 0, 0, 0, 0, 0, 0, 0.9f, -0.7f}, {19, 20, 21, 27, 29, 30}, {0, 0, 2}},
      {"PARA", {2.4f, 1.3f, 3.5f, 1.2f, 2.6f, 1.25f, 0, 0.8f, 1.3f, -0.4f, 1.1f, 0.6f},
       {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30}, {2, 1, -3}},
  };
  for (const Case& c : cases) {
    Phase_Setup setup;
    Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
    setup.atoms({{c.typ, {0, 0, 0}, 0, 1, {}, -2}});
    Sash_Records = {{"ylmp", 3, {{{0, 0, 1}, {1, 0, 1}, {2, 2, 1}}}, {0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1}}};
    Atom_Parameters.Spc[0] = 1;
    for (std::size_t k = 0; k < c.values.size(); ++k)
      Atom_Parameters.Atom_Value(1, 19 + static_cast<int>(k)) = c.values[k];
    // Gives each tested slot its own slot number as parameter number, which marks it as refined.
    // The parameter count below is 40 so that it covers the highest one, 31.
    for (int q : c.slots) Atom_Parameters.Atom_Number(1, q) = q;
    Run_Flags.Refined_Parameter_Count = 40;
    const float ss = static_cast<float>(Phase_Setup::s2({c.h[0], c.h[1], c.h[2]}));
    const bool sash = std::string(c.typ) == "SASH";
    // Calls the form-factor routine directly, with no structure factor around it. Derivatives are
    // wanted only when the two arrays are passed; the trial evaluations pass null, so the refined
    // parameters can stay switched on during the differences.
    auto call = [&](Form_Factor_Derivatives* dr, Form_Factor_Derivatives* di) {
      ++Refinement_Control.Current_Cycle;
      float fr = 0, fi = 0;
      if (sash)
        Harmonic_Form_Factor(1, 1, -2, 1, ss, c.h, fr, fi, dr, di);
      else
        Form_Factor_Objects(1, 1, -2, 1, ss, c.h, fr, fi, dr, di);
      return cplx(fr, fi);
    };
    Form_Factor_Derivatives dr{}, di{};
    call(&dr, &di);
    for (int q : c.slots) {
      float& v = Atom_Parameters.Atom_Value(1, q);
      const float v0 = v;
      const float step = 1e-3f * std::max(1.0f, std::fabs(v0));
      auto at = [&](float value) {
        v = value;
        return call(nullptr, nullptr);
      };
      const cplx numeric =
          (8.0 * (at(v0 + step) - at(v0 - step)) - (at(v0 + 2 * step) - at(v0 - 2 * step))) / (12.0 * step);
      v = v0;
      const double tolerance = 1e-3 * std::max(std::abs(numeric), 1e-2);
      // The arrays are ordered by slot, counted from 0, and not by parameter number. Real and
      // imaginary parts are checked apart, and since no atom multiplier is set here no sign has to
      // be undone.
      EXPECT_NEAR(dr[q - 1], numeric.real(), tolerance) << c.typ << " slot " << q;
      EXPECT_NEAR(di[q - 1], numeric.imag(), tolerance) << c.typ << " slot " << q;
    }
  }
}

TEST(ObjectFormFactors, SpheresAndAnomalousAtoms) {
  Phase_Setup setup;
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  const float ss = 0.05f;
  // Takes the species' f' of 0.05 off again. The ANOM case needs the bare f, because it adds its
  // own f' and f'' from slots 19 and 20 in place of those of the species.
  const double f0 = Phase_Setup::species_f(2, ss).real() - 0.05;
  struct Case {
    const char* typ;
    std::array<float, 13> slots;
    float fr, fi;
  };
  // Radius zero leaves only the scale in slot 20. Slot 21 of SPHE picks the sphere model: 1 and 2
  // exist, while 3 gives 1 + 0i whatever the other slots hold, as does the type MPOL.
  const std::vector<Case> cases = {
      {"SPHS", {0.0f, 1.3f}, static_cast<float>(1.3 * (f0 + 0.05)), 0.03f},
      {"SPHE", {0.0f, 1.3f, 1.0f}, 1.3f, 0.0f},
      {"SPHE", {0.0f, 1.3f, 2.0f}, 1.3f, 0.0f},
      {"SPHE", {0.8f, 1.3f, 3.0f}, 1.0f, 0.0f},  // no such model
      {"ANOM", {0.5f, 2.0f}, static_cast<float>(f0 + 0.5), 2.0f},
      {"MPOL", {0.5f, 2.0f}, 1.0f, 0.0f},
  };
  int atom = 0;
  for (const Case& c : cases) {
    ++atom;
    Atom_Parameters.Atom_Type[atom - 1] = c.typ;
    for (int k = 0; k < 13; ++k) Atom_Parameters.Atom_Value(atom, 19 + k) = c.slots[k];
    float fr = 0, fi = 0;
    Form_Factor_Objects(1, 1, -2, atom, ss, {1, 1, 1}, fr, fi, nullptr, nullptr);
    EXPECT_NEAR(fr, c.fr, 1e-5) << c.typ << " " << atom;
    EXPECT_NEAR(fi, c.fi, 1e-6) << c.typ << " " << atom;
  }
  // The second sphere model is smooth through its series: 1 - x^2/21 near 0.
  Atom_Parameters.Atom_Type[0] = "SPHE";
  // With s^2 = 0.05 the two radii give x = 0.0028 and x = 0.14. For the larger one x^2/21 is
  // 0.00094, and the fourth-order term is about 2.6e-7, below the tolerance. A closed form with
  // high powers of x in the denominator would lose its digits at the smaller radius.
  for (float r : {1.0e-3f, 0.05f}) {
    Atom_Parameters.Atom_Value(1, 19) = r;
    Atom_Parameters.Atom_Value(1, 20) = 1.0f;
    Atom_Parameters.Atom_Value(1, 21) = 2.0f;
    float fr = 0, fi = 0;
    Form_Factor_Objects(1, 1, -2, 1, ss, {1, 1, 1}, fr, fi, nullptr, nullptr);
    const double x = 4 * std::numbers::pi * std::sqrt(ss) * r;
    EXPECT_NEAR(fr, 1 - x * x / 21 + x * x * x * x / 1512, 1e-6);
  }
}

TEST(ObjectFormFactors, SphericalEllipsoidIgnoresItsOrientation) {
  Phase_Setup setup;
  Atom_Parameters.Atom_Type[0] = "ELLI";
  // One ellipsoid only, with radius 0.8, axis ratio 1 and weight 1.5; the other two have weight
  // zero. Entries 7 to 9 are slots 26 to 28, the angles changed in the loop.
  std::array<float, 13> slots = {0.8f, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 1.5f, 0, 0};
  const float ss = 0.04f;
  const double x = 4 * std::numbers::pi * std::sqrt(ss) * 0.8;
  // Weight times volume times the normalised sphere function, where 0.512 is 0.8^3. Here x is 4 pi
  // * 0.2 * 0.8 = 2.01, well away from the small-x limit, so a wrong axis would change the value.
  const double sphere = 4 * std::numbers::pi / 3 * 1.5 * 0.512 * 3 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
  for (const std::array<float, 3>& angles : {std::array<float, 3>{0, 0, 0}, {0.7f, 1.9f, -0.4f}, {2.5f, 0.3f, 1.0f}}) {
    slots[7] = angles[0];
    slots[8] = angles[1];
    slots[9] = angles[2];
    for (int k = 0; k < 13; ++k) Atom_Parameters.Atom_Value(1, 19 + k) = slots[k];
    ++Refinement_Control.Current_Cycle;
    float fr = 0, fi = 0;
    Form_Factor_Objects(1, 1, -1, 1, ss, {1, -2, 1}, fr, fi, nullptr, nullptr);
    EXPECT_NEAR(fr, sphere, 1e-5 * std::fabs(sphere));
  }
}


// ---- phases described by symmetry modes

// Phase 1 as a mode phase: polarisation vectors (amplitude number, label,
// normalisation, vector) and the amplitudes in slots 97 + k of pattern 1.
struct Mode_Vector {
  int k;
  std::string label;
  float n;
  std::array<float, 3> d;
};
// Replaces the list of vectors of phase 1. Amplitude k goes to slot 97 + k, so the first one, with
// index 0 in the list, lands in slot 98. The closing call is needed because positions already
// built would otherwise outlive the new vectors and amplitudes.
void set_modes(const std::vector<Mode_Vector>& vectors, const std::vector<float>& amplitudes) {
  Symmetry_Modes.Vector_Modes.assign(1, {});
  for (const Mode_Vector& v : vectors) {
    Mode_Vector_Type m;
    m.Nm = v.k;
    m.Atm = v.label;
    m.Coeff = v.n;
    m.Vx = v.d[0];
    m.Vy = v.d[1];
    m.Vz = v.d[2];
    Symmetry_Modes.Vector_Modes[0].push_back(m);
  }
  Symmetry_Modes.Phase[0].N_vector_modes = static_cast<int>(vectors.size());
  for (std::size_t k = 0; k < amplitudes.size(); ++k)
    Profile_Parameters.Profile_Value(1, 98 + static_cast<int>(k), 1) = amplitudes[k];
  Clear_Symmetry_Mode_Positions();
}
float mode_fc2(const std::array<double, 3>& h) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  float out = 0.0f;
  Structure_Factor_Jbt6(1, 1, 1, s.Nsym, Phase_Flags[0].Nat, 0, 1,
                        {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
                        static_cast<float>(Phase_Setup::s2(h)), out);
  return out;
}

TEST(ModeStructureFactor, AtomsStandWhereTheirVectorsMoveThem) {
  struct Case {
    const char* what;
    std::vector<Mode_Vector> vectors;
    std::vector<float> amplitudes;
    std::array<double, 3> shift_fe1;  // the move the ordinary structure factor must see
  };
  const Case cases[] = {
      {"no vector", {}, {}, {0, 0, 0}},
      {"one vector", {{1, "Fe1", 1.0f, {0.01f, 0, 0}}}, {0.5f}, {0.005, 0, 0}},
      {"two vectors of one amplitude add", {{1, "Fe1", 1.0f, {0.01f, 0, 0}}, {1, "Fe1", 2.0f, {0, 0.01f, 0.005f}}},
       {0.5f}, {0.005, 0.01, 0.005}},
      {"labels differing in case do not match", {{1, "fe1", 1.0f, {0.01f, 0, 0}}}, {0.5f}, {0, 0, 0}},
      {"amplitude 2 of two", {{1, "O2", 1.0f, {0.02f, 0, 0}}, {2, "Fe1", 1.0f, {0, 0, 0.03f}}}, {0.0f, -1.5f},
       {0, 0, -0.045}},
  };
  for (const Case& c : cases) {
    Phase_Setup setup;
    setup.operators(p21, 1, 1.0f);
    Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
    Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
    std::vector<Atom> atoms = acentric_atoms(true);
    setup.atoms(atoms);
    set_modes(c.vectors, c.amplitudes);
    // The mode intensities are collected first, because the comparison overwrites the atoms'
    // coordinates with the shifted ones. Had the modes been evaluated after that, the shift would
    // count twice.
    std::vector<float> moved;
    for (const std::array<double, 3>& h : std::vector<std::array<double, 3>>{{1, 2, 3}, {2, -1, 1}, {-3, 2, 2}})
      moved.push_back(mode_fc2(h));
    // The same phase with atom 1 moved by hand, through the ordinary routine.
    for (int i = 0; i < 3; ++i) atoms[0].x[i] += c.shift_fe1[i];
    setup.atoms(atoms);
    std::size_t n = 0;
    for (const std::array<double, 3>& h : std::vector<std::array<double, 3>>{{1, 2, 3}, {2, -1, 1}, {-3, 2, 2}})
      EXPECT_LT(relative(moved[n++], Phase_Setup::fc2(h)), 2e-5) << c.what;
  }
}

TEST(ModeStructureFactor, AmplitudeDerivativesAndPositionsKeptUntilCleared) {
  Phase_Setup setup;
  setup.operators(p21, 1, 1.0f);
  Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  setup.atoms(acentric_atoms(true));
  set_modes({{1, "Fe1", 1.0f, {0.01f, 0.02f, 0}}, {2, "O3", 0.5f, {0, 0.03f, 0.01f}}, {2, "O2", 1.0f, {0.02f, 0, 0}}},
            {0.4f, -0.7f});
  // Amplitude 1 refined as parameter 1, amplitude 2 as parameter 2 with a
  // negative multiplier; the x of Fe1 is refined itself (parameter 3), so
  // amplitude 1 reaches Fe1 only through y.
  Profile_Parameters.Profile_Number(1, 98, 1) = 1;
  Profile_Parameters.Profile_Code(1, 98, 1) = 1.0f;
  Profile_Parameters.Profile_Number(1, 99, 1) = 2;
  Profile_Parameters.Profile_Code(1, 99, 1) = -1.0f;
  Atom_Parameters.Atom_Number(1, 1) = 3;
  Atom_Parameters.Atom_Code(1, 1) = 1.0f;
  Run_Flags.Refined_Parameter_Count = 3;
  Codeword_State.No_Atom_Codes[0] = false;
  const std::array<double, 3> h = {2, 1, -3};
  Parameter_Vector.DERIV.fill(0.0f);
  Clear_Symmetry_Mode_Positions();
  const double f0 = mode_fc2(h);
  const double analytic[3] = {Parameter_Vector.DERIV(1), Parameter_Vector.DERIV(2), Parameter_Vector.DERIV(3)};
  Run_Flags.Refined_Parameter_Count = 0;
  // Puts the parameter back but not the positions built from the trial value, so the next
  // evaluation has to ask for a rebuild. With rebuild false the same function shows that the built
  // positions are kept.
  auto at = [&](float& value, float v, bool rebuild) {
    const float kept = value;
    value = v;
    if (rebuild) Clear_Symmetry_Mode_Positions();
    const double f = mode_fc2(h);
    value = kept;
    return f;
  };
  struct Case {
    const char* what;
    float* value;
    double sign;
    float step;
  };
  // The amplitudes take a larger step than the coordinate because the vectors are short: 0.02 in
  // amplitude 1 moves Fe1 by only 0.0002 in x and 0.0004 in y.
  const Case cases[] = {{"amplitude 1", &Profile_Parameters.Profile_Value(1, 98, 1), 1.0, 2e-2f},
                        {"amplitude 2", &Profile_Parameters.Profile_Value(1, 99, 1), -1.0, 2e-2f},
                        {"x of Fe1", &Atom_Parameters.Atom_Value(1, 1), 1.0, 1e-3f}};
  // All three differences are formed before any comparison, since the expected value for amplitude
  // 1 needs the one for the x of Fe1.
  double numeric[3] = {};
  for (int k = 0; k < 3; ++k) {
    const Case& c = cases[k];
    const float v0 = *c.value;
    numeric[k] = (8.0 * (at(*c.value, v0 + c.step, true) - at(*c.value, v0 - c.step, true)) -
                  (at(*c.value, v0 + 2 * c.step, true) - at(*c.value, v0 - 2 * c.step, true))) /
                 (12.0 * c.step);
  }
  // Amplitude 1 moves the refined x of Fe1 by 0.01 per unit too: that part
  // belongs to the x parameter and is not passed on to the amplitude.
  const double expected[3] = {numeric[0] - 0.01 * numeric[2], numeric[1], numeric[2]};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(cases[k].sign * analytic[k], expected[k],
                std::max(2e-3 * std::fabs(expected[k]), 2e-7 * f0 / cases[k].step))
        << cases[k].what;
  // Without the cycle's clearing the built positions stay: a new amplitude
  // changes nothing until the flags are cleared.
  Clear_Symmetry_Mode_Positions();
  const double built = mode_fc2(h);
  EXPECT_EQ(at(Profile_Parameters.Profile_Value(1, 98, 1), 3.0f, false), built);
  EXPECT_NE(at(Profile_Parameters.Profile_Value(1, 98, 1), 3.0f, true), built);
}


// ---- modulated phases

// Phase 1 as a modulated phase: its propagation vectors (none magnetic), and
// for atom a its terms (entry, vector, C in angstrom, S, phi).
struct Wave_Term {
  // entry picks the operator's displacement row and vector the propagation vector, both counted
  // from 1. phi is a fraction of a full turn, not an angle in radians.
  int entry, vector;
  std::array<float, 3> c, s;
  float phi;
};
void set_vectors(const std::vector<std::array<float, 3>>& k, bool pairs = false) {
  Phase_Flags[0].Nvk = static_cast<int>(k.size());
  Phase_Flags[0].Nvk_Minus = pairs ? "Y" : "N";
  Phase_Blocks[0].K_Vector = k;
  // One element longer than the list because vectors are counted from 1 and element 0 is unused.
  // All zeros mean that no vector is magnetic.
  Phase_Blocks[0].K_Used.assign(k.size() + 1, 0);
}
void set_terms(int a, const std::vector<Wave_Term>& terms) {
  Atom_Parameters.Nki[a - 1] = static_cast<int>(terms.size());
  for (std::size_t t = 0; t < terms.size(); ++t) {
    const Wave_Term& w = terms[t];
    Atom_Parameters.Dep[a - 1][t] = w.entry;
    Atom_Parameters.Dvek[a - 1][t] = w.vector;
    // Each term fills seven slots: three for C, three for S and one for phi. The first term has
    // 19-25, the second 26-32. An empty list sets only the count to zero and leaves old slot
    // values standing.
    const int base = 19 + 7 * static_cast<int>(t);
    for (int c = 0; c < 3; ++c) {
      Atom_Parameters.Atom_Value(a, base + c) = w.c[c];
      Atom_Parameters.Atom_Value(a, base + 3 + c) = w.s[c];
    }
    Atom_Parameters.Atom_Value(a, base + 6) = w.phi;
  }
}
// Entry m of every operator: the operator's own rotation and a phase shift.
void set_displacement_table(int entries, float psi) {
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  for (int o = 1; o <= s.Nsym; ++o)
    for (int m = 1; m <= entries; ++m) {
      // The displacement turns with the operator itself, so the index is copied, sign included.
      // The phase is in turns and grows with the operator's number: 0 for the first and psi for
      // the second. operators() must have run before, since its list is read here.
      s.Dsp_Index(m, o) = s.Rot_Index[static_cast<std::size_t>(o - 1)];
      s.Dsp_Phase(m, o) = psi * static_cast<float>(o - 1);
    }
}
float modulated_fc2(const std::array<double, 3>& h, int icent = 1) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  float out = 0.0f;
  Structure_Factor_Jbt15(1, 1, 1, s.Nsym, Phase_Flags[0].Nat, 0, icent,
                         {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
                         static_cast<float>(Phase_Setup::s2(h)), out);
  return out;
}

TEST(ModulatedStructureFactor, SupercellDimensions) {
  Phase_Setup setup;
  struct Case {
    const char* what;
    std::vector<std::array<float, 3>> k;
    int magnetic;  // the vector that carries magnetic order, 0 none
    int n;         // vectors that count
    std::array<int, 3> dims;
  };
  // Each supercell edge is the smallest number of cells that holds whole waves of all counted
  // vectors along that axis. With (1/2, 0, 1/3) and (0, 1/4, 1/3) the edges are 2, 4 and 3; a zero
  // or whole component asks for one cell.
  const Case cases[] = {
      {"two vectors", {{0.5f, 0, 1.0f / 3}, {0, 0.25f, 1.0f / 3}}, 0, 2, {2, 4, 3}},
      {"a magnetic vector does not enlarge", {{1.0f / 3, 0, 0}}, 1, 1, {1, 1, 1}},
      {"integer components", {{1, -2, 0}}, 0, 1, {1, 1, 1}},
      {"the absolute tolerance", {{0.001f, 0, 0}}, 0, 1, {501, 1, 1}},
      {"only the first of two", {{0.5f, 0, 0}, {0, 1.0f / 3, 0}}, 0, 1, {2, 1, 1}},
      {"no vector", {}, 0, 0, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    set_vectors(c.k);
    if (c.magnetic) Phase_Blocks[0].K_Used[static_cast<std::size_t>(c.magnetic)] = 1;
    std::array<int, 3> dims{};
    // Only the first c.n vectors count. In the case with n = 1 the second vector's 1/3 must leave
    // the b edge at 1.
    Supercell_Dimensions(1, c.n, dims);
    EXPECT_EQ(dims, c.dims) << c.what;
  }
  // A component no fraction matches, and a supercell too large to sum over
  // for every reflection, stop the run naming the vector.
  struct Stop_Case {
    std::vector<std::array<float, 3>> k;
    const char* text;
  };
  for (const Stop_Case& c : {Stop_Case{{{0.5f, 0, 0}, {600.5f, 0, 0}}, " The propagation vector 2 ("},
                             Stop_Case{{{0.001f, 0, 0}, {0, 0.002f, 0}}, " The propagation vector 2 ("}}) {
    set_vectors(c.k);
    std::array<int, 3> dims{};
    try {
      Supercell_Dimensions(1, 2, dims);
      ADD_FAILURE() << "no stop for " << c.k[1][0];
    } catch (const Program_Stop& stop) {
      // rfind from position 0 can match only at the start, so the message has to begin with this
      // text. In both cases the first vector alone is acceptable and the stop must name the
      // second.
      EXPECT_EQ(stop.text.rfind(c.text, 0), 0u) << stop.text;
      EXPECT_NE(stop.text.find("phase  1"), std::string::npos) << stop.text;
    }
  }
}

TEST(ModulatedStructureFactor, DisplacementInACell) {
  Phase_Setup setup;
  crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
  setup.operators(p21, 1, 1.0f);
  setup.atoms({{"Fe", {0, 0, 0}}});
  set_vectors({{0.5f, 0, 0}});
  struct Case {
    int code;
    std::array<int, 3> cell;
    std::array<float, 3> expected;
  };
  // C is 5 along an edge of 5, so the displacement is one whole cell length. With k = 1/2 the next
  // cell along a is half a wave further and gives -1. The code -1 reverses the vector, and the
  // code 3 also turns x into -x.
  for (const Case& c : {Case{1, {0, 0, 0}, {1, 0, 0}}, Case{1, {1, 0, 0}, {-1, 0, 0}}, Case{-1, {0, 0, 0}, {-1, 0, 0}},
                        Case{3, {0, 0, 0}, {-1, 0, 0}}}) {
    at1(Phase_Symmetry, 1).Dsp_Index(1, 1) = c.code;
    set_terms(1, {{1, 1, {5.0f, 0, 0}, {0, 0, 0}, 0.0f}});
    std::array<float, 3> v{};
    Moment_In_Cell(v, 1, 1, 1, c.cell[0], c.cell[1], c.cell[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-6) << c.code << " cell " << c.cell[0];
  }
  set_terms(1, {});
  // Starts from ones so that a routine which merely added its terms, or returned early, would be
  // caught: the vector must be set to zero.
  std::array<float, 3> v{1, 1, 1};
  Moment_In_Cell(v, 1, 1, 1, 0, 0, 0);
  EXPECT_EQ(v, (std::array<float, 3>{0, 0, 0})) << "no term, no displacement";
}

TEST(ModulatedStructureFactor, OneWaveOnOneAtom) {
  // k = (1/2, 0, 0), one atom at the origin scattering 1, C = (0.1 a, 0, 0):
  // F(100) = (exp(0.2 pi i) + exp(-0.2 pi i)) / 2 = cos 36 degrees.
  Phase_Setup setup;
  crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
  setup.operators({{identity, {0, 0, 0}}}, 1, 1.0f);
  setup.atoms({{"X", {0, 0, 0}, 0.0, 1.0, {}, 0}});
  set_vectors({{0.5f, 0, 0}});
  at1(Phase_Symmetry, 1).Dsp_Index(1, 1) = 1;
  // The shift is 0.5 / 5 = 0.1 of the cell, forward in the first cell and backward in the second,
  // so 100 sees phases of +36 and -36 degrees. Their mean is real, 0.809, with intensity 0.6545.
  set_terms(1, {{1, 1, {0.5f, 0, 0}, {0, 0, 0}, 0.0f}});
  const double c36 = std::cos(36.0 * std::numbers::pi / 180.0);
  EXPECT_NEAR(modulated_fc2({1, 0, 0}), c36 * c36, 2e-6);
  EXPECT_NEAR(Reflection_Arrays.ASFA(1, 1), c36, 2e-6);
  EXPECT_NEAR(Reflection_Arrays.BSFA(1, 1), 0.0, 2e-6);
  // A stored part joins A and B and stays as stored.
  Phase_Pattern(1, 1).Irf = 3;
  Reflection_Arrays.ASFA(1, 1) = 0.25f;
  Reflection_Arrays.BSFA(1, 1) = -0.5f;
  // The stored numbers are added to A and B before squaring: (0.809 + 0.25)^2 + (-0.5)^2 = 1.3715.
  // Adding intensities instead would give 0.967.
  EXPECT_NEAR(modulated_fc2({1, 0, 0}), (c36 + 0.25) * (c36 + 0.25) + 0.25, 2e-6);
  EXPECT_EQ(Reflection_Arrays.ASFA(1, 1), 0.25f);
  EXPECT_EQ(Reflection_Arrays.BSFA(1, 1), -0.5f);
}

TEST(ModulatedStructureFactor, AtomsWithoutWavesGiveTheOrdinaryIntensity) {
  Phase_Setup setup;
  setup.operators(p21, 1, 1.0f);
  Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  setup.atoms(acentric_atoms(true));
  // A supercell of 2 x 1 x 3 (the second vector counts only without "Y").
  for (bool pairs : {false, true}) {
    // Without waves each cell of the supercell holds the same atoms, and whole h gives each cell
    // the same phase. The mean over 6 cells, or over 2 with pairs, must therefore equal the sum
    // over one. A wrong divisor would show up as a constant factor.
    set_vectors({{0.5f, 0, 0}, {0, 0, 1.0f / 3}}, pairs);
    for (const std::array<double, 3>& h : std::vector<std::array<double, 3>>{{1, 2, 3}, {2, -1, 1}, {-3, 2, 2}})
      EXPECT_LT(relative(modulated_fc2(h), Phase_Setup::fc2(h)), 2e-5) << pairs;
  }
}

// The phase built out explicitly: every atom image of every operator in
// every cell of the supercell at its displaced position, summed and divided
// by the number of cells.
cplx explicit_supercell_f(const std::vector<Op>& ops, const std::vector<Atom>& atoms,
                          const std::vector<std::vector<Wave_Term>>& waves, const std::vector<std::array<float, 3>>& k,
                          const std::array<int, 3>& dims, const std::array<double, 3>& edges, float psi_step,
                          const std::array<double, 3>& h, double ss) {
  cplx sum = 0.0;
  const double two_pi = 2.0 * std::numbers::pi;
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    const Atom& at = atoms[a];
    // Only the isotropic factor is applied, so this model is valid for atoms without betas; its
    // caller uses acentric_atoms(false).
    const cplx f = Phase_Setup::species_f(at.species, ss) * at.occ * std::exp(-at.b * ss);
    for (std::size_t o = 0; o < ops.size(); ++o)
      for (int i1 = 0; i1 < dims[0]; ++i1)
        for (int i2 = 0; i2 < dims[1]; ++i2)
          for (int i3 = 0; i3 < dims[2]; ++i3) {
            const double L[3] = {double(i1), double(i2), double(i3)};
            double r[3];
            for (int i = 0; i < 3; ++i) {
              // Builds R x + t + L, the undisplaced atom in cell L. The waves are added to this
              // position afterwards, so the phase of each wave depends on the cell L and not on
              // the atom's own coordinates.
              r[i] = ops[o].t[i] + L[i];
              for (int j = 0; j < 3; ++j) r[i] += ops[o].r[i][j] * at.x[j];
            }
            for (const Wave_Term& w : waves[a]) {
              const auto& kv = k[static_cast<std::size_t>(w.vector - 1)];
              // Everything inside the bracket is in turns: k.L, the operator's phase shift and the
              // atom's phi. The operator number starts at 0 here, so the first operator gets no
              // shift, as in set_displacement_table.
              const double theta =
                  two_pi * (kv[0] * L[0] + kv[1] * L[1] + kv[2] * L[2] + psi_step * double(o) + w.phi);
              double u[3];
              // C and S are lengths in angstrom, and dividing by the cell edges makes them
              // fractional. The operator's rotation is then applied to the displacement as well,
              // without the translation.
              for (int c = 0; c < 3; ++c) u[c] = (w.c[c] * std::cos(theta) + w.s[c] * std::sin(theta)) / edges[c];
              for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) r[i] += ops[o].r[i][j] * u[j];
            }
            sum += f * std::polar(1.0, two_pi * (h[0] * r[0] + h[1] * r[1] + h[2] * r[2]));
          }
  }
  return sum / double(dims[0] * dims[1] * dims[2]);
}

TEST(ModulatedStructureFactor, AgreesWithTheSupercellBuiltOut) {
  Phase_Setup setup;
  setup.operators(p21, 1, 1.0f);
  Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
  Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
  const std::vector<Atom> atoms = acentric_atoms(false);
  setup.atoms(atoms);
  // Components 1/3, 0 and 1/4 repeat after 3, 1 and 4 cells, which are the dimensions passed to
  // the explicit sum below. Changing this vector means changing those numbers too.
  const std::vector<std::array<float, 3>> k = {{1.0f / 3, 0, 0.25f}};
  set_vectors(k);
  set_displacement_table(1, 0.125f);
  const std::vector<std::vector<Wave_Term>> waves = {
      {{1, 1, {0.12f, -0.05f, 0.08f}, {0.03f, 0.1f, -0.04f}, 0.07f}}, {}, {{1, 1, {0.0f, 0.2f, 0.0f}, {0.1f, 0, 0}, 0.3f}}};
  for (int a = 1; a <= 3; ++a) set_terms(a, waves[static_cast<std::size_t>(a - 1)]);
  const auto& cell = at1(Phase_Cell, 1);
  const std::array<double, 3> edges = {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]};
  for (const std::array<double, 3>& h : std::vector<std::array<double, 3>>{{1, 2, 3}, {2, -1, 1}, {-3, 2, 2}, {0, 1, 0}}) {
    const double ss = Phase_Setup::s2(h);
    const cplx fp = explicit_supercell_f(p21, atoms, waves, k, {3, 1, 4}, edges, 0.125f, h, ss);
    const cplx fm = explicit_supercell_f(p21, atoms, waves, k, {3, 1, 4}, edges, 0.125f, {-h[0], -h[1], -h[2]}, ss);
    EXPECT_LT(relative(modulated_fc2(h), 0.5 * (std::norm(fp) + std::norm(fm))), 2e-5) << h[0] << h[1] << h[2];
    // A and B are compared on the scale of |F| instead of their own size, since one of them may be
    // small while the other carries the intensity.
    EXPECT_NEAR(Reflection_Arrays.ASFA(1, 1), fp.real(), 2e-5 * std::abs(fp) + 1e-6);
    EXPECT_NEAR(Reflection_Arrays.BSFA(1, 1), fp.imag(), 2e-5 * std::abs(fp) + 1e-6);
  }
}

TEST(ModulatedStructureFactor, DerivativesByEverySlot) {
  for (int icent : {1, 2}) {
    Phase_Setup setup;
    setup.operators(p21, 1, 1.0f);
    Phase_Setup::species(1, "fe  ", -1.1f, 3.2f);
    Phase_Setup::species(2, "o   ", 0.05f, 0.03f);
    setup.atoms(acentric_atoms(true));
    set_vectors({{0.5f, 0, 0}, {0, 0, 1.0f / 3}});
    set_displacement_table(2, 0.125f);
    set_terms(1, {{1, 1, {0.12f, -0.05f, 0.08f}, {0.03f, 0.1f, -0.04f}, 0.07f},
                  {2, 2, {0.0f, 0.06f, 0.02f}, {-0.05f, 0.0f, 0.09f}, -0.2f}});
    // This term joins entry 2 with vector 1, whereas on atom 1 the two numbers agree. A routine
    // that took one for the other would go unnoticed there but not here.
    set_terms(3, {{2, 1, {0.04f, 0.02f, -0.1f}, {0.0f, 0.07f, 0.03f}, 0.3f}});
    std::vector<std::pair<int, int>> slots;
    for (int q : {1, 2, 3, 4, 5, 13, 14, 17, 19, 20, 21, 22, 23, 24, 25, 26, 28, 30, 32}) slots.push_back({1, q});
    for (int q : {2, 5, 16, 19, 21, 23, 25}) slots.push_back({3, q});
    int n = 0;
    for (const auto& [a, q] : slots) {
      Atom_Parameters.Atom_Number(a, q) = ++n;
      Atom_Parameters.Atom_Code(a, q) = (n % 3 == 0) ? -1.0f : 1.0f;
    }
    const std::array<double, 3> h = {2, 1, -1};
    Run_Flags.Refined_Parameter_Count = n;
    Parameter_Vector.DERIV.fill(0.0f);
    const double f0 = modulated_fc2(h, icent);
    std::vector<double> analytic(static_cast<std::size_t>(n) + 1);
    // Counts derivatives that are large compared with the intensity. If a set-up error left the
    // waves without effect, analytic and numeric values would agree at zero, so more than half of
    // the 26 slots are required to matter.
    int moving = 0;
    for (int k = 1; k <= n; ++k) {
      analytic[static_cast<std::size_t>(k)] = Parameter_Vector.DERIV(k);
      if (std::fabs(analytic[static_cast<std::size_t>(k)]) > 1e-3 * f0) ++moving;
    }
    EXPECT_GT(moving, n / 2) << "most slots move the intensity";
    Run_Flags.Refined_Parameter_Count = 0;
    n = 0;
    for (const auto& [a, q] : slots) {
      ++n;
      float& v = Atom_Parameters.Atom_Value(a, q);
      const float v0 = v;
      // Wave slots, from 19 up, move by 0.005: for C and S that is a length in angstrom, for phi a
      // fraction of a turn. Coordinates, b, occupancy and betas have steps of their own.
      const float step = q <= 3 ? 1e-3f : (q == 4 || q == 5 ? 1e-2f : (q >= 13 && q <= 18 ? 2e-3f : 5e-3f));
      auto at = [&](float value) {
        v = value;
        return static_cast<double>(modulated_fc2(h, icent));
      };
      const double numeric =
          (8.0 * (at(v0 + step) - at(v0 - step)) - (at(v0 + 2 * step) - at(v0 - 2 * step))) / (12.0 * step);
      v = v0;
      const double sign = Atom_Parameters.Atom_Code(a, q) < 0 ? -1.0 : 1.0;
      EXPECT_NEAR(sign * analytic[static_cast<std::size_t>(n)], numeric,
                  std::max(2e-3 * std::fabs(numeric), 4e-7 * std::fabs(f0) / step))
          << "icent " << icent << " atom " << a << " slot " << q;
    }
  }
}

TEST(ModulatedStructureFactor, TheRotationTableOfTheDisplacements) {
  // Rows of some of the 36 matrices the displacement entries name.
  const std::vector<std::pair<int, Rot>> rows = {
      {5, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},     {9, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},
      {17, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},   {24, {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}},
      {26, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},  {30, {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      {36, {{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}}}};
  // Pins the order of the table. The other tests find their index by searching the table through
  // rotation_index, so they would still pass if its rows were shuffled, although a stored index
  // would then name a different matrix.
  for (const auto& [r, m] : rows) EXPECT_EQ(cs::reference_rotations[static_cast<std::size_t>(r - 1)], m) << r;
}

}  // namespace
}  // namespace tlvr::engine
