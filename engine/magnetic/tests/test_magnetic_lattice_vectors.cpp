// Propagation vectors of the reciprocal lattice: which vectors are, and that
// a phase whose vector is k = 0 or another vector of its reciprocal lattice
// scatters into its reflections exactly as the same phase without vectors
// (Nvk 0), in every description of the moments: symmetry operators with
// direct and with spherical moments, basis functions, helices, the centric
// form of type 10 and the cone. The reflections are those the generation
// makes of such a phase: the reflections themselves without vector (Irf 0)
// or, with Irf -1, as satellites of the vector at the same indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic_test_phases.h"
#include "tlvr_engine_data.h"  // Lattice_Propagation_Vector

namespace {

using namespace magnetic_tests;

TEST(MagneticLatticeVectors, WhichVectorsBelongToTheReciprocalLattice) {
  struct Case {
    std::array<float, 3> k;
    char lattice;
    bool expected;
  };
  const std::vector<Case> cases = {
      {{0.0f, 0.0f, 0.0f}, ' ', true},  {{0.0f, 0.0f, 0.0f}, 'P', true},   {{0.0f, 0.0f, 1.0f}, 'P', true},
      {{1.0f, -2.0f, 3.0f}, 'P', true}, {{0.0f, 0.0f, 0.5f}, 'P', false},  {{0.0f, 0.0f, 1e-6f}, 'I', true},
      {{0.0f, 0.0f, 1.0f}, 'I', false}, {{1.0f, 1.0f, 0.0f}, 'I', true},   {{1.0f, 0.0f, 0.0f}, 'C', false},
      {{1.0f, 1.0f, 0.0f}, 'C', true},  {{0.0f, 0.0f, 1.0f}, 'C', true},   {{1.0f, 1.0f, 0.0f}, 'F', false},
      {{1.0f, 1.0f, 1.0f}, 'F', true},  {{1.0f, 1.0f, 1.0f}, 'R', false},  {{1.0f, 0.0f, 1.0f}, 'R', true},
      {{0.0f, 0.0f, 1.0f}, ' ', false},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Allocate_Test_Arrays();
    Test_Phase t;
    t.k = {{0.3f, 0.0f, 0.0f}, c.k};
    t.equivalent = {0, 1};
    Load_Phase(t);
    at1(Phase_Space_Group, 1).Latt_Letter = c.lattice;
    const std::string what = std::string(1, c.lattice) + " (" + std::to_string(c.k[0]) + " " +
                             std::to_string(c.k[1]) + " " + std::to_string(c.k[2]) + ")";
    EXPECT_FALSE(Lattice_Propagation_Vector(1, 1)) << what;
    EXPECT_EQ(Lattice_Propagation_Vector(1, 2), c.expected) << what;
    EXPECT_EQ(Any_Lattice_Propagation_Vector(1), c.expected) << what;
    EXPECT_EQ(Fundamentals_Take_Moments(1), c.expected) << what;
    EXPECT_FALSE(Lattice_Propagation_Vector(1, 3)) << what << ": beyond Nvk";
  }
  // A phase given by its operators (Isy not 0) is generated in the lattice
  // of its symbol; a centring among its operators does not count.
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Test_Phase t;
  t.k = {{0.0f, 0.0f, 1.0f}};
  t.equivalent = {1};
  Load_Phase(t);
  at1(Phase_Space_Group, 1).Latt_Letter = 'I';
  EXPECT_FALSE(Lattice_Propagation_Vector(1, 1)) << "the I group";
  at1(Phase_Flags, 1).Isy = -1;
  at1(Phase_Symmetry, 1).Space_Group_Symbol = "P 1";
  EXPECT_TRUE(Lattice_Propagation_Vector(1, 1)) << "the symbol P 1";
  at1(Phase_Symmetry, 1).Space_Group_Symbol = " i -1";
  EXPECT_FALSE(Lattice_Propagation_Vector(1, 1)) << "the symbol I -1";
}

// ----------------------------------------------------------- the phases
enum class Kind { direct, spherical, basis, helix, centric_type_10, cone };

struct Kind_Case {
  const char* name;
  Kind kind;
};
const std::vector<Kind_Case> kinds = {{"type 1, direct moments", Kind::direct},
                                      {"type -1, spherical moments", Kind::spherical},
                                      {"basis functions", Kind::basis},
                                      {"helices", Kind::helix},
                                      {"type 10, centric", Kind::centric_type_10},
                                      {"cone, type 5", Kind::cone}};

// How the phase carries its vectors and which reflection of the list is
// asked for: vector number 0 (the reflection itself) or the vector's own
// number (the satellite at the same indices, as Irf -1 lists it). The
// magnetic atoms take the vector `vek` (0 without vectors); the phase with
// two vectors has a further atom of the incommensurate vector 1, which must
// not scatter into the reflections.
struct Vector_Setting {
  const char* name;
  std::vector<std::array<float, 3>> k;
  int vek;
  int reflection_vector;
};
const std::vector<Vector_Setting> settings = {
    {"k = 0, the reflections themselves", {{0.0f, 0.0f, 0.0f}}, 1, 0},
    {"k = 0, as satellites (Irf -1)", {{0.0f, 0.0f, 0.0f}}, 1, 1},
    {"k = (0 0 1), the reflections themselves", {{0.0f, 0.0f, 1.0f}}, 1, 0},
    {"k = (0 0 1), as satellites (Irf -1)", {{0.0f, 0.0f, 1.0f}}, 1, 1},
    {"k = (1 -1 0) after k = (0.3 0 0), the reflections themselves", {{0.3f, 0.0f, 0.0f}, {1.0f, -1.0f, 0.0f}}, -2, 0},
    {"k = 0, atoms of every vector", {{0.0f, 0.0f, 0.0f}}, 0, 0},
};

// A moment of 4 Bohr magnetons along a on Mn at the origin of an
// orthorhombic cell; the antiferromagnet adds the body centre with the
// opposite moment, as the image of an operator with the translation
// (1/2 1/2 1/2) whose magnetic matrix reverses the moment (two atoms for the
// cone, which has no operators).
Test_Phase phase_of(Kind kind, bool antiferro) {
  Test_Phase t;
  t.cell = {4.0f, 4.5f, 5.0f, 90.0f, 90.0f, 90.0f};
  if (antiferro) t.ops = {{1, {}, {1}, {0.0f}}, {1, {0.5f, 0.5f, 0.5f}, {-1}, {0.0f}}};
  Test_Atom a;
  a.R = {4.0f, 0.0f, 0.0f};
  a.biso = 0.3f;
  switch (kind) {
    case Kind::direct: break;
    case Kind::spherical:
      t.jbt = -1;
      a.R = {4.0f, 0.0f, 90.0f};
      break;
    case Kind::basis:
      t.isy = -2;
      t.nbas = 1;
      t.basr = {{{1, 0, 0}}, {{-1, 0, 0}}};
      t.basi = {{{0, 0, 0}}, {{0, 0, 0}}};
      t.basr.resize(t.ops.size());
      t.basi.resize(t.ops.size());
      t.coefficients[0] = 4.0f;
      a.R = {};
      break;
    case Kind::helix:
      // Mr along u = a (all angles 0); Mi = 0.
      t.hel = 2;
      a.R = {4.0f, 0.0f, 0.0f};
      break;
    case Kind::centric_type_10:
      t.jbt = 10;
      t.cen = 2;
      break;
    case Kind::cone:
      // Mom 4, cone half angle 0, the axis along a (phi 0, theta 90).
      t.jbt = 5;
      t.ops.clear();
      a.R = {4.0f, 0.0f, 0.0f};
      a.I = {0.0f, 90.0f, 0.0f};
      break;
  }
  t.atoms = {a};
  if (kind == Kind::cone && antiferro) {
    Test_Atom b = a;
    b.x = {0.5f, 0.5f, 0.5f};
    b.R = {4.0f, 180.0f, 0.0f};
    t.atoms.push_back(b);
  }
  return t;
}

Test_Phase with_vectors(Test_Phase t, const Vector_Setting& s) {
  t.k = s.k;
  t.equivalent.clear();
  for (const auto& k : s.k) t.equivalent.push_back(k[0] == 0.3f ? 0 : 1);
  for (Test_Atom& a : t.atoms) a.vek = s.vek;
  if (s.k.size() > 1 && t.jbt != 5) {
    // An atom of the incommensurate vector only (the cone takes every atom
    // into every reflection).
    Test_Atom other = t.atoms[0];
    other.x = {0.25f, 0.1f, 0.3f};
    other.vek = 1;
    t.atoms.push_back(other);
  }
  return t;
}

const std::vector<std::array<float, 3>> reflections = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                                       {0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {1, 2, 3}, {3, 0, 2}};

// The intensities of the reflections (real indices h, vector number k) of
// the phase loaded in a primitive lattice.
std::vector<double> intensities(Kind kind, const Test_Phase& t, int k) {
  Engine_Test_State state;
  Allocate_Test_Arrays();
  Load_Phase(t);
  at1(Phase_Space_Group, 1).Latt_Letter = 'P';
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  std::vector<double> I;
  for (const std::array<float, 3>& h : reflections) {
    if (kind == Kind::cone) {
      float value = 0.0f;
      const std::array<int, 3> H = {static_cast<int>(h[0]), static_cast<int>(h[1]), static_cast<int>(h[2])};
      const float s2 = static_cast<float>(S2_Of(cart, {h[0], h[1], h[2]}));
      Magnetic_Sf_Conical(1, 1, 1, 0, static_cast<int>(t.atoms.size()), 0, 1, H, h, s2, value, k);
      I.push_back(value);
      continue;
    }
    const Description d = kind == Kind::basis ? Description::basis
                          : kind == Kind::helix ? Description::helix
                                                : Description::symmetry;
    I.push_back(Routine_Intensity(d, h, k));
  }
  return I;
}

// The independent |M_perp|^2 of the phase without vectors (the symmetry
// descriptions; the centric form counts the atom and its image through the
// centre with the amplitude 0.1348 of each).
std::vector<double> independent_intensities(const Test_Phase& t) {
  const Cartesian_Cell cart = Cartesian_Of(t.cell);
  std::vector<double> I;
  for (const std::array<float, 3>& h : reflections) {
    const V3 Q = {h[0], h[1], h[2]};
    std::vector<Site> sites = Symmetry_Magnetic_Cell(t, 0, {1, 1, 1}, S2_Of(cart, Q));
    if (t.cen == 2)
      for (Site& s : sites) s.p *= 0.5;
    I.push_back(Independent_Perpendicular(sites, 1.0, cart, Q));
  }
  return I;
}

TEST(MagneticLatticeVectors, AZeroOrLatticeVectorScattersAsThePhaseWithoutVectors) {
  for (const Kind_Case& kc : kinds) {
    for (bool antiferro : {false, true}) {
      const std::string structure = std::string(kc.name) + (antiferro ? ", antiferromagnet" : ", ferromagnet");
      SCOPED_TRACE(structure);
      const Test_Phase plain = phase_of(kc.kind, antiferro);
      const std::vector<double> reference = intensities(kc.kind, plain, 0);
      double largest = 0.0;
      for (double v : reference) largest = std::max(largest, v);
      ASSERT_GT(largest, 0.1) << "the phase without vectors scatters";
      if (kc.kind == Kind::direct || kc.kind == Kind::spherical || kc.kind == Kind::centric_type_10) {
        // Spherical moments (4, 0, 90) are the direct moments (4, 0, 0).
        const std::vector<double> truth =
            independent_intensities(kc.kind == Kind::spherical ? phase_of(Kind::direct, antiferro) : plain);
        for (std::size_t r = 0; r < reflections.size(); ++r)
          EXPECT_NEAR(reference[r], truth[r], 1e-5 * std::max(truth[r], largest)) << "reflection " << r;
      }
      for (const Vector_Setting& s : settings) {
        // The cone's satellites carry its rotating component, not the
        // reflections' axial one.
        if (kc.kind == Kind::cone && s.reflection_vector != 0) continue;
        SCOPED_TRACE(s.name);
        const std::vector<double> got = intensities(kc.kind, with_vectors(plain, s), s.reflection_vector);
        for (std::size_t r = 0; r < reflections.size(); ++r)
          EXPECT_NEAR(got[r], reference[r], 1e-6 * std::max(reference[r], largest)) << "reflection " << r;
      }
    }
  }
}

}  // namespace
