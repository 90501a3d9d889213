// Rigid-body phases: labels, the group set-up against hand-computed
// placements, satellites, groups given in fractional coordinates, TLS
// tensors against Monte Carlo rigid motions, the structure factor against an
// ordinary phase of the same atoms, and its derivatives by every group
// parameter against central differences of the returned intensity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "structure_factor_test_setup.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine {
namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace sc = tlvr::scattering_chemistry;
namespace fio = tlvr::fortran_io;
using test_support::Engine_Test_State;
using V3 = std::array<float, 3>;
constexpr float rad = 0.017453292519943295f;

// One atom of the test phase: label, type and slots (slot s at [s]).
struct Atom {
  std::string label;
  std::string typ = "C";
  std::array<float, 65> slot{};
};
Atom atom(std::string label, std::initializer_list<std::pair<int, float>> values, std::string typ = "C") {
  Atom a{std::move(label), std::move(typ), {}};
  a.slot[5] = 1.0f;
  for (auto [s, v] : values) a.slot[static_cast<std::size_t>(s)] = v;
  return a;
}

// Phase 1 of type 4 in pattern 1 with P 2_1 (b) or P1, X-ray species of
// carbon and oxygen, in a scratch directory (the .ort file goes there).
class Rigid_Phase {
 public:
  explicit Rigid_Phase(std::array<float, 6> cell = {7.1f, 8.3f, 9.2f, 90.0f, 90.0f, 90.0f}, bool screw = true) {
    structure_factor_tests::Allocate_One_Pattern_Arrays(400);
    Profile_Parameters = Profile_Parameters_Type(1);
    crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, at1(Phase_Cell, 1));
    Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
    s.Rot_Index = {1};
    s.Op_Translation = {{0, 0, 0}};
    if (screw) {
      s.Rot_Index.push_back(index_of({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
      s.Op_Translation.push_back({0, 0.5f, 0});
    }
    s.Nsym = static_cast<int>(s.Rot_Index.size());
    s.Cen = 1;
    s.Sym_Factor = 1.0f;
    s.Sym_Factor_Sq = 1;
    at1(Phase_Flags, 1).Jbt = 4;
    Refinement_Control.Current_Cycle = 1;
    Control_Code = (dir_ / "x").string();
    structure_factor_tests::Set_Xray_Species(1, "c   ");
    structure_factor_tests::Set_Xray_Species(2, "o   ");
  }
  ~Rigid_Phase() {
    fio::close_unit(140);
    std::filesystem::remove_all(dir_);
  }
  static int index_of(const cs::Mat3<int>& r) {
    for (int k = 0; k < 36; ++k)
      if (cs::reference_rotations[k] == r) return k + 1;
    return 1;
  }
  void atoms(const std::vector<Atom>& list) {
    at1(Phase_Flags, 1).Nat = static_cast<int>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
      const int a = static_cast<int>(k) + 1;
      Atom_Parameters.Atom_Label[k] = list[k].label;
      Atom_Parameters.Atom_Type[k] = list[k].typ;
      for (int s = 1; s <= 64; ++s) Atom_Parameters.Atom_Value(a, s) = list[k].slot[static_cast<std::size_t>(s)];
      Atom_Species(a, 1, 1) = list[k].typ == "O" ? 2 : 1;
    }
  }
  static int nat() { return at1(Phase_Flags, 1).Nat; }
  // Prepares the groups under a new value of the cycle counter.
  static void prepare() {
    ++Refinement_Control.Current_Cycle;
    float fc2 = 0;
    Strf_Rigid_Body(1, 1, 1, at1(Phase_Symmetry, 1).Nsym, nat(), 0, 1, {1, 1, 1}, 0.01f, fc2);
  }
  static double s2(const V3& h) {
    const auto& c = at1(Phase_Cell, 1);
    double q = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * c.GR[i][j] * h[j];
    return q / 4.0;
  }
  static float rigid(const V3& h) {
    float fc2 = 0;
    Strf_Rigid_Body(1, 1, 1, at1(Phase_Symmetry, 1).Nsym, nat(), 0, 1, h, static_cast<float>(s2(h)), fc2);
    return fc2;
  }
  static V3 position(int a) {
    return {Atom_Parameters.Atom_Value(a, 1), Atom_Parameters.Atom_Value(a, 2), Atom_Parameters.Atom_Value(a, 3)};
  }

 private:
  Engine_Test_State state_;
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("rigid_sf_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  bool made_ = std::filesystem::create_directories(dir_);
  fio::Unit_Redirect listing_{7};
  fio::Unit_Redirect summary_{8};
};

std::vector<std::string> lines_of(const fio::Unit_Redirect& unit) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : unit.output()) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

double relative(double a, double b) { return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-12}); }

TEST(RigidBodyLabelSplit, AgreesWithTheReadersLabelTests) {
  struct Case {
    const char* label;
    const char* prefix;
    int number;
  };
  const Case cases[] = {{"O", "O ", 0},   {"OW", "OW", 0},  {"C0", "C ", 0},   {"C1", "C ", 1},   {"Ca1", "Ca", 1},
                        {"C01", "C ", 1}, {"C10", "C ", 10}, {"C12", "C ", 12}, {"C1a", "C ", -1}, {"Cab1", "Ca", -1},
                        {"1C", "  ", -1}, {"C0a", "C ", 0}};
  for (const Case& c : cases) {
    std::string prefix;
    int number = 99;
    Split_Label(c.label, prefix, number);
    EXPECT_EQ(prefix, c.prefix) << c.label;
    EXPECT_EQ(number, c.number) << c.label;
  }
}

TEST(RigidBodyMasses, TableLookup) {
  struct Case {
    const char* symbol;
    const char* back;
    float mass;
    int error;
  };
  const Case cases[] = {{"fe", "FE", 55.85f, 0}, {"D ", "D ", 2.0f, 0}, {"H ", "H ", 1.0f, 0}, {"Xx", "XX", -1.0f, 1},
                        {"AR", "AR", -1.0f, 1}};
  for (const Case& c : cases) {
    std::string s = c.symbol;
    float mass = -1.0f;
    int error = 7;
    Atomic_Mass(s, mass, error);
    EXPECT_EQ(s, c.back);
    EXPECT_FLOAT_EQ(mass, c.mass) << c.symbol;
    EXPECT_EQ(error, c.error);
  }
}

TEST(RigidBodyStructureFactor, FreeAtomsGiveTheOrdinaryStructureFactor) {
  Rigid_Phase phase;
  phase.atoms({atom("O", {{1, 0.11f}, {2, 0.23f}, {3, 0.37f}, {4, 0.6f}, {13, 0.006f}, {14, 0.004f}, {15, 0.003f},
                          {16, 0.001f}},
                   "O"),
               atom("C", {{1, 0.61f}, {2, 0.05f}, {3, 0.83f}, {4, 1.2f}, {5, 0.8f}})});
  for (const V3& h : {V3{1, 2, 3}, V3{2, -1, 1}, V3{-3, 2, 2}}) {
    const float rigid = Rigid_Phase::rigid(h);
    const float a = Reflection_Arrays.ASFA(1, 1), b = Reflection_Arrays.BSFA(1, 1);
    float ordinary = 0;
    Structure_Factor(1, 1, 1, 2, 2, 0, 1, h, static_cast<float>(Rigid_Phase::s2(h)), ordinary);
    EXPECT_FLOAT_EQ(rigid, ordinary);
    EXPECT_FLOAT_EQ(a, Reflection_Arrays.ASFA(1, 1));
    EXPECT_FLOAT_EQ(b, Reflection_Arrays.BSFA(1, 1));
  }
  // The orientation file: two records per free atom.
  std::ifstream ort(Control_Code + "1.ort");
  std::vector<std::string> lines;
  for (std::string line; std::getline(ort, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ATOM      O  1 0.11000 0.23000 0.37000");
  EXPECT_EQ(lines[1], "BETA      O  1  0.00600 0.00400 0.00300 0.00100 0.00000 0.00000");
  EXPECT_EQ(lines[2].substr(0, 14), "ATOM      C  2");
}

TEST(RigidBodySetUp, AGroupAtKnownAnglesPlacesItsAtoms) {
  Rigid_Phase phase;
  const float a = 7.1f, b = 8.3f, c = 9.2f;
  // theta 90, phi 90, chi 30 degrees; origin (0.1, 0.2, 0.3).
  phase.atoms({atom("C1", {{6, 1.0f}, {7, 90 * rad}, {8, 90 * rad}, {12, 0.1f}, {13, 0.2f}, {14, 0.3f}, {15, 30 * rad}}),
               atom("C2", {{9, 1.5f}, {10, 90 * rad}, {11, 0.0f}}),
               atom("C3", {{9, 1.0f}, {10, 0.0f}, {11, 0.0f}})});
  Rigid_Phase::prepare();
  // u = (1.5 cos 30, 1.5 sin 30, 0); Ry(90) gives (0, 0.75, -1.299); Rz(90)
  // gives (-0.75, 0, -1.299). C3 lies on the group's polar axis: Ry(90)
  // (0, 0, 1) = (1, 0, 0), Rz(90): (0, 1, 0).
  const V3 c1 = Rigid_Phase::position(1), c2 = Rigid_Phase::position(2), c3 = Rigid_Phase::position(3);
  EXPECT_NEAR(c1[0], 0.1f, 1e-6f);
  EXPECT_NEAR(c1[2], 0.3f, 1e-6f);
  EXPECT_NEAR(c2[0], 0.1f - 0.75f / a, 2e-6f);
  EXPECT_NEAR(c2[1], 0.2f, 2e-6f);
  EXPECT_NEAR(c2[2], 0.3f - 1.5f * std::sqrt(3.0f) / 2 / c, 2e-6f);
  EXPECT_NEAR(c3[0], 0.1f, 2e-6f);
  EXPECT_NEAR(c3[1], 0.2f + 1.0f / b, 2e-6f);
  EXPECT_NEAR(c3[2], 0.3f, 2e-6f);
  const Rigid_Group_Type& g = at1(Rigid_Body_State.Groups, 1);
  EXPECT_EQ(g.Rb_Option, 1);
  EXPECT_EQ(g.Rb_Label, "C ");
  EXPECT_EQ(at1(Rigid_Body_State.Rb_Last_Group, 1), 1);
  // A P6 of 0 is option 1, written back as 1.0.
  Atom_Parameters.Atom_Value(1, 6) = 0.0f;
  Rigid_Phase::prepare();
  EXPECT_EQ(Atom_Parameters.Atom_Value(1, 6), 1.0f);
}

TEST(RigidBodySetUp, SatelliteOnAReferenceAtom) {
  Rigid_Phase phase;
  // Groups 1 (A1), 2 (B1), 3 (C1 .. C4, atoms 4 .. 7); the satellite S1, S2
  // is group 4 of reference group 3 on atom 4, its axis from atom 7 to 4.
  std::vector<Atom> atoms = {atom("A1", {{6, 1}, {12, 0.5f}}), atom("A2", {{9, 1.2f}, {10, 0.5f}}),
                             atom("B1", {{6, 1}, {12, 0.2f}}),
                             atom("C1", {{6, 1}, {12, 0.1f}, {13, 0.1f}, {14, 0.1f}}),
                             atom("C2", {{9, 1.4f}, {10, 1.0f}, {11, 0.3f}}),
                             atom("C3", {{9, 1.4f}, {10, 2.0f}, {11, 1.3f}}),
                             atom("C4", {{9, 2.1f}, {10, 0.7f}, {11, 2.3f}}),
                             atom("S1", {{6, 2.03f}, {16, 4.07f}}),
                             atom("S2", {{9, 1.1f}, {10, 0.4f}, {11, 0.2f}})};
  phase.atoms(atoms);
  Rigid_Phase::prepare();
  const Rigid_Group_Type& s = at1(Rigid_Body_State.Groups, 4);
  EXPECT_EQ(s.Rb_Option, 2);
  EXPECT_EQ(s.Rb_Ref_Group, 3);
  EXPECT_EQ(s.Rb_Ref_Atom1, 4);
  EXPECT_EQ(s.Rb_Ref_Atom2, 7);
  const V3 x4 = Rigid_Phase::position(4), x7 = Rigid_Phase::position(7);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(s.Rb_Origin[k], x4[k]);
  const auto& K = at1(Phase_Cell, 1).Cr_Orth_cel;
  V3 d{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) d[i] += K[i][k] * (x4[k] - x7[k]);
  const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  EXPECT_NEAR(s.Rb_Theta, std::acos(d[2] / r), 1e-5f);
  EXPECT_NEAR(s.Rb_Phi, std::atan2(d[1], d[0]), 1e-5f);
  EXPECT_EQ(s.Rb_Chi, 0.0f);
  // S1 sits on the reference atom.
  const V3 s1 = Rigid_Phase::position(8);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(s1[k], x4[k], 1e-6f);
  // A satellite before its reference group stops the run.
  atoms[7].slot[6] = 2.05f;
  phase.atoms(atoms);
  EXPECT_THROW(Rigid_Phase::prepare(), Program_Stop);
  // So does a second reference atom outside the phase (atom 40).
  atoms[7].slot[6] = 2.03f;
  atoms[7].slot[16] = 4.40f;
  phase.atoms(atoms);
  EXPECT_THROW(Rigid_Phase::prepare(), Program_Stop);
}

TEST(RigidBodySetUp, SatelliteOfNoGroupStopsEvenOnAFreeAtom) {
  Rigid_Phase phase;
  // Reference group 0 with atom 1, a free atom that belongs to no group.
  phase.atoms({atom("O0", {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}}), atom("A1", {{6, 1}, {12, 0.5f}}),
               atom("S1", {{6, 2.0f}, {16, 1.0f}}), atom("S2", {{9, 1.1f}, {10, 0.4f}, {11, 0.2f}})});
  EXPECT_THROW(Rigid_Phase::prepare(), Program_Stop);
}

TEST(RigidBodySetUp, FractionalGroupGivesItsPositionsBackAndBecomesOption1) {
  Rigid_Phase phase({6.0f, 7.0f, 8.0f, 90.0f, 105.0f, 90.0f});
  const V3 x1 = {0.30f, 0.25f, 0.20f}, x2 = {0.45f, 0.31f, 0.18f}, x3 = {0.28f, 0.35f, 0.33f};
  phase.atoms({atom("N1", {{1, x1[0]}, {2, x1[1]}, {3, x1[2]}, {6, 3.0f}, {9, 0.40f}, {10, 0.20f}, {11, 0.25f},
                           {12, 0.25f}, {13, 0.22f}, {14, 0.21f}}),
               atom("N2", {{1, x2[0]}, {2, x2[1]}, {3, x2[2]}}), atom("N3", {{1, x3[0]}, {2, x3[1]}, {3, x3[2]}})});
  at1(Atom_Parameters.Mag, 2) = 1;  // given as Cartesian: read as spherical after the conversion
  Rigid_Phase::prepare();
  EXPECT_EQ(Atom_Parameters.Atom_Value(1, 6), 1.0f);
  const std::vector<V3> given = {x1, x2, x3};
  for (int pass = 0; pass < 2; ++pass) {
    for (int a = 1; a <= 3; ++a)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Rigid_Phase::position(a)[k], given[static_cast<std::size_t>(a - 1)][k], 2e-5f) << a << pass;
    Rigid_Phase::prepare();  // as option 1 now
    EXPECT_EQ(at1(Rigid_Body_State.Groups, 1).Rb_Option, 1);
  }
}

TEST(RigidBodySetUp, GroupLimitAndLabelChecks) {
  {
    Rigid_Phase phase;
    std::vector<Atom> atoms;
    for (int g = 1; g <= 90; ++g) atoms.push_back(atom("G1", {{6, 1}}));
    phase.atoms(atoms);
    EXPECT_NO_THROW(Rigid_Phase::prepare());
    atoms.push_back(atom("G1", {{6, 1}}));
    phase.atoms(atoms);
    EXPECT_THROW(Rigid_Phase::prepare(), Program_Stop);
    EXPECT_EQ(text::stripped(test_support::Recorded_Messages.boxes.back().text),
              "Number of groups greater than maximum:  90");
  }
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
    const char* stop;
  };
  const std::vector<Case> cases = {
      {"a further atom of other letters", {atom("C1", {{6, 1}}), atom("N2", {})}, "Atoms in a group must have the same label"},
      {"a further atom before any group", {atom("C2", {})}, "Atom C2: a further atom of a rigid-body group before the first atom of any group of its phase"},
      {"an unknown option", {atom("C1", {{6, 7}})}, "abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {"Uij flag 2", {atom("O", {{7, 2}, {13, 0.01f}})}, "Parameter xl(iat,15) is 1 (Uij)"},
      {"a centre of mass without mass", {atom("Q1", {{6, 1.01f}}, "Q")}, "Problem with IPG=1 option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigid_Phase phase;
    phase.atoms(c.atoms);
    EXPECT_THROW(Rigid_Phase::prepare(), Program_Stop);
    ASSERT_FALSE(test_support::Recorded_Messages.boxes.empty());
    EXPECT_EQ(text::stripped(test_support::Recorded_Messages.boxes.back().text), c.stop);
  }
}

// ------------------------------------------------------------------ TLS
std::array<std::array<double, 3>, 3> full(const std::array<float, 6>& u) {
  return {{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}};
}

// Normal draws of N components with the covariance c, from its Cholesky
// factor and a fixed seed.
template <std::size_t N>
class Correlated_Normal {
 public:
  using Matrix = std::array<std::array<double, N>, N>;
  Correlated_Normal(const Matrix& c, std::uint64_t seed) : rng_(seed) {
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        double sum = c[i][j];
        for (std::size_t k = 0; k < j; ++k) sum -= ch_[i][k] * ch_[j][k];
        ch_[i][j] = i == j ? std::sqrt(sum) : sum / ch_[j][j];
      }
  }
  std::array<double, N> operator()() {
    std::array<double, N> z{}, x{};
    for (double& v : z) v = n01_(rng_);
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j <= i; ++j) x[i] += ch_[i][j] * z[j];
    return x;
  }

 private:
  Matrix ch_{};
  std::mt19937_64 rng_;
  std::normal_distribution<double> n01_;
};

TEST(RigidBodyTls, TensorIsTheCovarianceOfRigidMotions) {
  // Translations t and small rotations lambda drawn jointly with
  // <t t^T> = T, <lambda lambda^T> = L, <lambda t^T> = S, from a Cholesky
  // factor of their 6 x 6 covariance.
  const std::array<float, 6> T = {0.010f, 0.014f, 0.008f, 0.002f, -0.001f, 0.0015f};
  const std::array<float, 6> L = {0.0020f, 0.0012f, 0.0016f, 0.0003f, -0.0002f, 0.0001f};
  const std::array<float, 9> S = {0.0004f, -0.0007f, 0.0003f, 0.0002f, -0.0001f, 0.0005f, -0.0003f, 0.0002f, 0.0001f};
  Correlated_Normal<6>::Matrix c{};
  const auto t = full(T), l = full(L);
  const double s[3][3] = {{S[0], S[3], S[4]}, {S[6], S[1], S[5]}, {S[7], S[8], S[2]}};  // S(i, j) = <l_i t_j>
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      c[i][j] = t[i][j];
      c[3 + i][3 + j] = l[i][j];
      c[3 + i][j] = s[i][j];
      c[j][3 + i] = s[i][j];
    }
  Correlated_Normal<6> motion(c, 7);
  const V3 p = {1.3f, -0.7f, 2.1f};
  const std::array<float, 6> u = Tls_Tensor_U(T, L, S, p);
  const int samples = 400000;
  double cov[3][3] = {};
  for (int k = 0; k < samples; ++k) {
    const std::array<double, 6> x = motion();
    // u = t + lambda x p
    const double d[3] = {x[0] + x[4] * p[2] - x[5] * p[1], x[1] + x[5] * p[0] - x[3] * p[2],
                         x[2] + x[3] * p[1] - x[4] * p[0]};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cov[i][j] += d[i] * d[j] / samples;
  }
  const auto U = full(u);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double sigma = std::sqrt((U[i][i] * U[j][j] + U[i][j] * U[i][j]) / samples);
      EXPECT_NEAR(cov[i][j], U[i][j], 5 * sigma) << i << j;
    }
  // p = 0: U = T. A pure libration about x at (0, 0, z): U22 = L11 z^2.
  const std::array<float, 6> u0 = Tls_Tensor_U(T, L, S, {0, 0, 0});
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(u0[k], T[k]);
  const std::array<float, 6> lib = Tls_Tensor_U({}, {0.002f, 0, 0, 0, 0, 0}, {}, {0, 0, 1.5f});
  EXPECT_FLOAT_EQ(lib[1], 0.002f * 1.5f * 1.5f);
  EXPECT_EQ(lib[0], 0.0f);
  EXPECT_EQ(lib[2], 0.0f);
}

TEST(RigidBodyTls, MonoclinicBetasGiveTheFractionalCovariance) {
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 105.0f, 90.0f}, cell);
  const std::array<float, 6> u = {0.012f, 0.009f, 0.015f, 0.002f, -0.003f, 0.001f};
  const std::array<float, 6> beta = Tls_Betas(u, cell.Orth_Cr_cel);
  // Fractional displacements O u of Cartesian displacements with covariance
  // U: their covariance is beta / (2 pi^2).
  const auto U = full(u);
  Correlated_Normal<3> displacement(U, 11);
  const int samples = 300000;
  double cov[3][3] = {};
  for (int k = 0; k < samples; ++k) {
    const std::array<double, 3> x = displacement();
    double f[3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) f[i] += cell.Orth_Cr_cel[i][j] * x[j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cov[i][j] += f[i] * f[j] / samples;
  }
  const auto B = full(beta);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double w = B[i][j] / 19.739208802178716;
      const double wii = B[i][i] / 19.739208802178716, wjj = B[j][j] / 19.739208802178716;
      EXPECT_NEAR(cov[i][j], w, 5 * std::sqrt((wii * wjj + w * w) / samples)) << i << j;
    }
}

TEST(RigidBodyTls, CoefficientsAreMinusTheExponentsDerivatives) {
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 105.0f, 90.0f}, cell);
  const V3 h = {-4, 2, 3}, p = {0.8f, -1.1f, 0.6f};
  std::array<float, 21> tls = {0.01f, 0.012f, 0.009f, 0.001f, -0.002f, 0.0005f, 0.002f, 0.0015f, 0.001f,
                               0.0002f, -0.0003f, 0.0001f, 0.0004f, 0.0f, 0.0002f, 0.0003f, -0.0002f, 0.0001f,
                               -0.0001f, 0.0002f, 0.0003f};
  auto q = [&](std::array<float, 21> v) {
    v[13] = -(v[12] + v[14]);  // S22 follows the other two
    std::array<float, 6> t{}, l{};
    std::array<float, 9> s{};
    for (int k = 0; k < 6; ++k) t[k] = v[k], l[k] = v[6 + k];
    for (int k = 0; k < 9; ++k) s[k] = v[12 + k];
    const auto b = full(Tls_Betas(Tls_Tensor_U(t, l, s, p), cell.Orth_Cr_cel));
    double e = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e += h[i] * b[i][j] * h[j];
    return e;
  };
  std::array<float, 21> coef{};
  Tls_Derivative_Coefficients(h, cell.Orth_Cr_cel, p[0], p[1], p[2], coef);
  for (int k = 0; k < 21; ++k) {
    auto up = tls, down = tls;
    up[k] += 1e-3f;
    down[k] -= 1e-3f;
    const double d = -(q(up) - q(down)) / 2e-3;
    EXPECT_NEAR(coef[k], d, 2e-3 * std::max(1.0, std::fabs(d))) << k;
  }
}

// ---------------------------------------------------------- derivatives
// Every group parameter gets its own refinement number; DERIV against the
// central difference of the intensity (a new stamp for every evaluation).
struct Refined {
  int atom;  // 0: a profile slot
  int slot;
  float h;
};

void check_derivatives(const std::vector<Refined>& refined, const std::vector<V3>& reflections) {
  Run_Flags.Refined_Parameter_Count = static_cast<int>(refined.size());
  at1(Codeword_State.No_Atom_Codes, 1) = false;
  for (std::size_t k = 0; k < refined.size(); ++k) {
    const Refined& r = refined[k];
    if (r.atom > 0) {
      Atom_Parameters.Atom_Number(r.atom, r.slot) = static_cast<int>(k) + 1;
      Atom_Parameters.Atom_Code(r.atom, r.slot) = 1.0f;
    } else {
      Profile_Parameters.Profile_Number(1, r.slot, 1) = static_cast<int>(k) + 1;
      Profile_Parameters.Profile_Code(1, r.slot, 1) = 1.0f;
    }
  }
  auto value = [](const Refined& r) -> float& {
    return r.atom > 0 ? Atom_Parameters.Atom_Value(r.atom, r.slot) : Profile_Parameters.Profile_Value(1, r.slot, 1);
  };
  for (const V3& h : reflections) {
    ++Refinement_Control.Current_Cycle;
    Parameter_Vector.DERIV.fill(0.0f);
    Rigid_Phase::rigid(h);
    std::vector<float> analytic(refined.size());
    for (std::size_t k = 0; k < refined.size(); ++k) analytic[k] = Parameter_Vector.DERIV(static_cast<int>(k) + 1);
    const int saved = Run_Flags.Refined_Parameter_Count;
    Run_Flags.Refined_Parameter_Count = 0;
    for (std::size_t k = 0; k < refined.size(); ++k) {
      const Refined& r = refined[k];
      const float v0 = value(r);
      // Central differences at steps h and h/2 combined so that their
      // leading h^2 errors cancel (Richardson): the intensity oscillates
      // with a phase frequency of up to 2 pi |h| r / a per radian.
      const auto central = [&](float step, double& sum) {
        value(r) = v0 + step;
        ++Refinement_Control.Current_Cycle;
        const double up = Rigid_Phase::rigid(h);
        value(r) = v0 - step;
        ++Refinement_Control.Current_Cycle;
        const double down = Rigid_Phase::rigid(h);
        value(r) = v0;
        sum = up + down;
        return (up - down) / (static_cast<double>(v0 + step) - static_cast<double>(v0 - step));
      };
      double sum = 0;
      const double wide = central(r.h, sum);
      const double narrow = central(0.5f * r.h, sum);
      const double numeric = (4.0 * narrow - wide) / 3.0;
      // The intensity comes from single-precision positions: about 1e-6
      // of it is rounding, which the difference divides by the step.
      const double noise = 1e-6 * std::fabs(sum) / r.h;
      EXPECT_NEAR(analytic[k], numeric, 1e-3 * std::fabs(numeric) + noise)
          << "atom " << r.atom << " slot " << r.slot << " h " << h[0] << " " << h[1] << " " << h[2];
    }
    Run_Flags.Refined_Parameter_Count = saved;
  }
}

std::vector<Atom> groups_with_tls() {
  // Group 1: a standard group with three atoms (oxygen among them); group 2:
  // a TLS group of three atoms with its centre of mass; a free atom.
  return {atom("C1", {{6, 1.0f}, {7, 0.7f}, {8, 0.4f}, {12, 0.12f}, {13, 0.21f}, {14, 0.33f}, {15, 0.3f}, {4, 1.0f}}),
          atom("C2", {{9, 1.45f}, {10, 1.2f}, {11, 0.5f}, {4, 1.1f}}),
          atom("C3", {{9, 1.3f}, {10, 2.1f}, {11, 2.4f}, {4, 0.9f}}, "O"),
          atom("N1", {{6, 5.01f}, {7, 1.1f}, {8, -0.6f}, {12, 0.61f}, {13, 0.55f}, {14, 0.71f}, {15, 0.9f}, {4, 0.5f}}),
          atom("N2", {{9, 1.2f}, {10, 0.9f}, {11, 1.7f}, {4, 0.5f}}),
          atom("N3", {{9, 1.6f}, {10, 2.0f}, {11, -1.0f}, {4, 0.5f}}, "O"),
          atom("O", {{1, 0.41f}, {2, 0.07f}, {3, 0.15f}, {4, 0.8f}}, "O")};
}

void set_tls_block() {
  const float tls[21] = {0.010f, 0.014f, 0.008f, 0.002f, -0.001f, 0.0015f, 0.0020f, 0.0012f, 0.0016f, 0.0003f, -0.0002f,
                         0.0001f, 0.0004f, 0.0f, 0.0003f, 0.0002f, -0.0001f, 0.0005f, -0.0003f, 0.0002f, 0.0001f};
  for (int k = 0; k < 21; ++k) Profile_Parameters.Profile_Value(1, Tls_First_Slot + 1 + k, 1) = tls[k];
}

// Steps of about 0.2 over the intensity's frequency in each parameter (a
// phase 2 pi |h| r / a per radian, 2 pi |h| per cell fraction, 2 pi^2 / d^2
// per square angstrom of T): the extrapolated curvature error stays near
// 1e-5 and the rounding well below the tolerance.
constexpr float angle_step = 3e-2f, origin_step = 1e-2f, internal_step = 3e-2f;
constexpr float t_step = 1e-2f, ls_step = 3e-3f;

std::vector<Refined> group_parameters() {
  std::vector<Refined> r;
  for (int a : {1, 4}) {
    for (int s : {7, 8, 15}) r.push_back({a, s, angle_step});
    for (int s : {12, 13, 14}) r.push_back({a, s, origin_step});
  }
  for (int a : {2, 3, 5, 6})
    for (int s : {9, 10, 11}) r.push_back({a, s, internal_step});
  r.push_back({2, 4, 0.1f});
  r.push_back({3, 5, 5e-2f});
  for (int k = 1; k <= 21; ++k) r.push_back({0, Tls_First_Slot + k, k <= 6 ? t_step : ls_step});
  return r;
}

TEST(RigidBodyStructureFactor, DerivativesMatchCentralDifferencesOrthorhombic) {
  Rigid_Phase phase;
  phase.atoms(groups_with_tls());
  set_tls_block();
  check_derivatives(group_parameters(), {V3{1, 2, 3}, V3{-2, 1, 3}});
}

TEST(RigidBodyStructureFactor, DerivativesMatchCentralDifferencesMonoclinic) {
  Rigid_Phase phase({6.0f, 7.0f, 8.0f, 90.0f, 105.0f, 90.0f});
  phase.atoms(groups_with_tls());
  set_tls_block();
  check_derivatives(group_parameters(), {V3{-2, 1, 2}, V3{3, 1, -2}});
}

TEST(RigidBodyStructureFactor, ZmatrixMoleculePlacedAndDifferentiated) {
  Rigid_Phase phase({6.0f, 7.0f, 8.0f, 90.0f, 105.0f, 90.0f});
  // Z1 at the centre; Z2 1.5 from Z1; Z3 1.4 from Z1 at 110 degrees from Z2;
  // Z4 1.3 from Z3, 115 degrees from Z1, torsion 60 degrees about Z3-Z1
  // towards Z2. References N1, N2, N3 in slots 6, 7, 8.
  phase.atoms({atom("Z1", {{6, 4.0f}, {7, 0.8f}, {8, 0.3f}, {12, 0.3f}, {13, 0.4f}, {14, 0.2f}, {15, -0.5f}}),
               atom("Z2", {{6, 1}, {9, 1.5f}}),
               atom("Z3", {{6, 1}, {7, 2}, {9, 1.4f}, {10, 110 * rad}}, "O"),
               atom("Z4", {{6, 3}, {7, 1}, {8, 2}, {9, 1.3f}, {10, 115 * rad}, {11, 60 * rad}})});
  Rigid_Phase::prepare();
  EXPECT_EQ(at1(Rigid_Body_State.Rb_Molecules_In_Phase, 1), 1);
  const auto& K = at1(Phase_Cell, 1).Cr_Orth_cel;
  auto cart = [&](int a) {
    const V3 f = Rigid_Phase::position(a);
    V3 c{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) c[i] += K[i][k] * f[k];
    return c;
  };
  const V3 z1 = cart(1), z2 = cart(2), z3 = cart(3), z4 = cart(4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Rigid_Phase::position(1)[k], (std::array<float, 3>{0.3f, 0.4f, 0.2f})[k], 1e-6f);
  EXPECT_NEAR(geometry::Metric_Distance_Cart(z1, z2), 1.5f, 1e-4f);
  EXPECT_NEAR(geometry::Metric_Distance_Cart(z1, z3), 1.4f, 1e-4f);
  EXPECT_NEAR(geometry::Metric_Distance_Cart(z3, z4), 1.3f, 1e-4f);
  EXPECT_NEAR(geometry::Torsion_Angle(z4, z3, z1, z2), 60.0f, 2e-2f);
  check_derivatives({{1, 7, angle_step}, {1, 8, angle_step}, {1, 15, angle_step}, {1, 12, origin_step},
                     {1, 13, origin_step}, {1, 14, origin_step}, {2, 9, internal_step}, {3, 9, internal_step},
                     {3, 10, internal_step}, {4, 9, internal_step}, {4, 10, internal_step}, {4, 11, internal_step}},
                    {V3{1, 2, 1}, V3{-2, 1, 3}});
}

// A satellite follows its reference group: the angles and origin of group
// 1 move it through its reference atoms, its own internal coordinates
// through its frame.
TEST(RigidBodyStructureFactor, SatelliteDerivativesFollowTheReferenceGroup) {
  Rigid_Phase phase({6.0f, 7.0f, 8.0f, 90.0f, 105.0f, 90.0f});
  phase.atoms({atom("C1", {{6, 1}, {7, 0.6f}, {8, 0.3f}, {12, 0.2f}, {13, 0.3f}, {14, 0.25f}, {15, 0.4f}}),
               atom("C2", {{9, 1.4f}, {10, 1.0f}, {11, 0.3f}}), atom("C3", {{9, 1.5f}, {10, 2.0f}, {11, 1.3f}}, "O"),
               atom("S1", {{6, 2.01f}, {16, 1.02f}}), atom("S2", {{9, 1.1f}, {10, 0.4f}, {11, 0.2f}}, "O"),
               atom("S3", {{9, 1.3f}, {10, 1.2f}, {11, 2.2f}})});
  Rigid_Phase::prepare();
  ASSERT_EQ(at1(Rigid_Body_State.Groups, 2).Rb_Ref_Group, 1);
  std::vector<Refined> r;
  for (int s : {7, 8, 15}) r.push_back({1, s, angle_step});
  for (int s : {12, 13, 14}) r.push_back({1, s, origin_step});
  for (int a : {2, 5, 6})
    for (int s : {9, 10, 11}) r.push_back({a, s, internal_step});
  check_derivatives(r, {V3{1, 2, 1}, V3{-2, 1, 3}});
}

TEST(RigidBodyStructureFactor, TlsGroupSetUpWritesS22AndZeroTensorsChangeNothing) {
  Rigid_Phase phase;
  std::vector<Atom> atoms = groups_with_tls();
  phase.atoms(atoms);
  Profile_Parameters.Profile_Value(1, Tls_First_Slot + 13, 1) = 0.01f;
  Profile_Parameters.Profile_Value(1, Tls_First_Slot + 14, 1) = 0.5f;
  Profile_Parameters.Profile_Value(1, Tls_First_Slot + 15, 1) = 0.02f;
  Rigid_Phase::prepare();
  EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, Tls_First_Slot + 14, 1), -0.03f);
  // With T = L = S = 0 the TLS atoms keep only their Biso: the intensity of
  // the same atoms with the group as option 1.
  for (int k = 1; k <= 21; ++k) Profile_Parameters.Profile_Value(1, Tls_First_Slot + k, 1) = 0.0f;
  Rigid_Phase::prepare();
  const float zero_tls = Rigid_Phase::rigid({1, 2, 3});
  Atom_Parameters.Atom_Value(4, 6) = 1.01f;
  Rigid_Phase::prepare();
  EXPECT_EQ(at1(Rigid_Body_State.Groups, 2).Rb_Tls, 0);
  EXPECT_LT(relative(Rigid_Phase::rigid({1, 2, 3}), zero_tls), 1e-6);
}

// A pure libration about x of a TLS group whose origin is its centre of
// mass: three carbons on the group's z axis at 0, 1 and 2 A put the centre
// on the middle one, which does not move; the outer two move by 1 A times
// the angle along y. The orientation file lists them with the free atom.
TEST(RigidBodyTls, LibrationAboutTheCentreOfMassAndTheOrientationFile) {
  Rigid_Phase phase;
  phase.atoms({atom("N1", {{6, 5.01f}, {12, 0.2f}, {13, 0.3f}, {14, 0.4f}}), atom("N2", {{9, 2.0f}}),
               atom("N3", {{9, 1.0f}}),
               atom("O", {{1, 0.41f}, {2, 0.07f}, {3, 0.15f}, {13, 0.006f}, {14, 0.004f}, {15, 0.003f}}, "O")});
  Profile_Parameters.Profile_Value(1, Tls_First_Slot + 7, 1) = 0.002f;  // L11
  Rigid_Phase::rigid({1, 2, 3});
  const float beta22 = static_cast<float>(2.0 * std::numbers::pi * std::numbers::pi * 0.002 / (8.3 * 8.3));
  const std::array<float, 3> expected = {beta22, beta22, 0.0f};
  for (int a = 1; a <= 3; ++a) {
    const auto& b = at1(Rigid_Body_State.Rb_Beta, a);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], k == 1 ? expected[a - 1] : 0.0f, 1e-9f) << a << " " << k;
  }
  std::ifstream ort(Control_Code + "1.ort");
  std::vector<std::string> lines;
  for (std::string line; std::getline(ort, line);) lines.push_back(line);
  // Each record: its text, the atom's type and number, then fields of 8
  // (a blank before the betas); the values as the betas above (a zero may
  // come out as -0.00000 from the single-precision cell matrices).
  const std::vector<std::pair<std::string, std::vector<float>>> records = {
      {"ATOM      C  1", {0.2f, 0.3f, 0.4f}},     {"BETA      C  1 ", {0, beta22, 0, 0, 0, 0}},
      {"ATOM      C  2", {0.2f, 0.3f, 0.61739f}}, {"BETA      C  2 ", {0, beta22, 0, 0, 0, 0}},
      {"ATOM      C  3", {0.2f, 0.3f, 0.50870f}}, {"BETA      C  3 ", {0, 0, 0, 0, 0, 0}},
      {"ATOM      O  4", {0.41f, 0.07f, 0.15f}},  {"BETA      O  4 ", {0.006f, 0.004f, 0.003f, 0, 0, 0}}};
  ASSERT_EQ(lines.size(), records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto& [head, values] = records[k];
    ASSERT_EQ(lines[k].size(), head.size() + 8 * values.size()) << lines[k];
    EXPECT_EQ(lines[k].substr(0, head.size()), head);
    for (std::size_t f = 0; f < values.size(); ++f) {
      const std::string field = lines[k].substr(head.size() + 8 * f, 8);
      EXPECT_EQ(field.find('.'), 2u) << lines[k];
      EXPECT_NEAR(std::stof(field), values[f], 6e-6f) << lines[k];
    }
  }
}

TEST(RigidBodyTls, TensorTable) {
  const std::array<float, 6> T = {0.010f, 0.014f, 0.008f, 0.002f, -0.001f, 0.0015f};
  const std::array<float, 6> L = {0.0020f, 0.0012f, 0.0016f, 0.0003f, -0.0002f, 0.0001f};
  const std::array<float, 9> S = {0.0004f, -0.0007f, 0.0003f, 0.0002f, -0.0001f, 0.0005f, -0.0003f, 0.0002f, 0.0001f};
  fio::Unit_Redirect unit(7);
  test_support::Recorded_Messages.screen.clear();
  List_Tls_Tensors(T, L, S);
  // T in square angstroms, L in square degrees, S in degree angstroms.
  const std::vector<std::string> listing = {
      "    |0.0100 0.0020 -.0010 |    |  6.57   0.98  -0.66 |    |0.0229 0.0115 -.0057 |",
      " T= |       0.0140 0.0015 | L= |         3.94   0.33 | S= |-.0172 -.0401 0.0286 |",
      "    |              0.0080 |    |                5.25 |    |0.0115 0.0057 0.0172 |"};
  EXPECT_EQ(lines_of(unit), listing);
  const std::vector<std::string> screen = {
      " =>   |0.0100 0.0020 -.0010 |   |  6.57   0.98  -0.66 |   |0.0229 0.0115 -.0057 |",
      " => T=|       0.0140 0.0015 | L=|         3.94   0.33 | S=|-.0172 -.0401 0.0286 |",
      " =>   |              0.0080 |   |                5.25 |   |0.0115 0.0057 0.0172 |"};
  EXPECT_EQ(test_support::Recorded_Messages.screen, screen);
}

// The position derivatives of a group atom: the Jacobian of the placement
// P = Rz(phi) Ry(theta) u(r, theta_a, phi_a + chi) and the stored-matrix
// form of M x, against central differences of the placement itself.
TEST(RigidBodySetUp, PositionDerivativesAreTheSlopesOfThePlacement) {
  using D3 = std::array<double, 3>;
  const auto place = [](const std::array<double, 6>& q) {
    const double tg = q[0], pg = q[1], cg = q[2], r = q[3], ta = q[4], pa = q[5];
    const D3 u = {r * std::sin(ta) * std::cos(pa + cg), r * std::sin(ta) * std::sin(pa + cg), r * std::cos(ta)};
    const D3 y = {std::cos(tg) * u[0] + std::sin(tg) * u[2], u[1], -std::sin(tg) * u[0] + std::cos(tg) * u[2]};
    return D3{std::cos(pg) * y[0] - std::sin(pg) * y[1], std::sin(pg) * y[0] + std::cos(pg) * y[1], y[2]};
  };
  const std::array<double, 6> q0 = {0.7, -1.2, 0.4, 1.45, 1.1, 2.3};
  std::array<float, 18> jac{};
  Rigid_Body_Position_Jacobian(0.7f, -1.2f, 0.4f, 1.45f, 1.1f, 2.3f, jac);
  for (int k = 0; k < 6; ++k) {
    auto up = q0, down = q0;
    up[static_cast<std::size_t>(k)] += 1e-5;
    down[static_cast<std::size_t>(k)] -= 1e-5;
    const D3 pu = place(up), pd = place(down);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(jac[static_cast<std::size_t>(6 * i + k)], (pu[i] - pd[i]) / 2e-5, 2e-5) << "q " << k << " x " << i;
  }
  // The stored matrices of a prepared group (chi acting as a rotation of
  // the whole group frame): the angles and the spherical coordinates.
  Rigid_Phase phase;
  phase.atoms({atom("C1", {{6, 1.0f}, {7, 0.7f}, {8, -1.2f}, {15, 0.4f}}), atom("C2", {{9, 1.45f}, {10, 1.1f}, {11, 2.3f}})});
  Rigid_Phase::prepare();
  std::array<std::array<float, 3>, 6> j{};
  Group_Atom_Derivatives(1, 2, j);
  const std::array<int, 6> slot = {0, 1, 2, 3, 4, 5};
  for (int k : slot) {
    // The group angles move the atom as the Jacobian does; the internal
    // coordinates move it at fixed chi.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(j[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], jac[static_cast<std::size_t>(6 * i + k)], 2e-5)
          << "q " << k << " x " << i;
  }
}

// ------------------------------------------------------------ molecules
TEST(RigidBodyMolecules, ZmatrixPlacementKeepsDistancesAnglesAndTorsions) {
  using namespace rb_molecule;
  Rb_Molecule_Type m;
  Rb_Clear_Molecule(m, 5);
  m.Coor_Type = "Z";
  // d, A, T of each atom with its references.
  const float z[5][3] = {{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110.0f, 0}, {1.1f, 109.0f, 60.0f}, {1.3f, 120.0f, -150.0f}};
  const int conn[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 3}, {3, 1, 2}};
  for (int i = 0; i < 5; ++i) {
    m.I_Coor[i] = {z[i][0], z[i][1], z[i][2]};
    m.Conn[i] = {conn[i][0], conn[i][1], conn[i][2]};
    m.AtName[i] = "C" + std::to_string(i + 1);
    m.AtSymb[i] = "C";
  }
  Rb_Molecule_Type c = m;
  Rb_Zmatrix_to_Cartesian(c);
  EXPECT_EQ(c.Coor_Type, "C");
  auto x = [&](int i) { return c.I_Coor[static_cast<std::size_t>(i - 1)]; };
  auto dist = [&](int i, int j) { return geometry::Metric_Distance_Cart(x(i), x(j)); };
  auto angle = [&](int i, int j, int k) {
    V3 u{}, v{};
    for (int q = 0; q < 3; ++q) u[q] = x(i)[q] - x(j)[q], v[q] = x(k)[q] - x(j)[q];
    return std::acos((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                     (std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]))) /
           rad;
  };
  for (int i = 2; i <= 5; ++i) EXPECT_NEAR(dist(i, c.Conn[i - 1][0]), z[i - 1][0], 1e-5f) << i;
  for (int i = 3; i <= 5; ++i) EXPECT_NEAR(angle(i, c.Conn[i - 1][0], c.Conn[i - 1][1]), z[i - 1][1], 1e-3f) << i;
  for (int i = 4; i <= 5; ++i)
    EXPECT_NEAR(geometry::Torsion_Angle(x(i), x(conn[i - 1][0]), x(conn[i - 1][1]), x(conn[i - 1][2])), z[i - 1][2],
                1e-3f)
        << i;
  // Back to a Z-matrix, and again to Cartesian coordinates: the same
  // molecule, same hand.
  c.Connect_Set = true;
  c.Euler = geometry::PhiTheChi_Matrix(0.3f, 1.1f, -0.4f);
  c.Xcentre = {0.2f, 0.3f, 0.1f};
  for (V3& p : c.I_Coor) p = {p[0] + 0.3f, p[1] - 0.2f, p[2] + 0.5f};  // atom 1 off the frame's origin
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 105.0f, 90.0f}, cell);
  Rb_Molecule_Type f = c;
  Rb_Cartesian_to_Fractional(f, cell);
  Rb_Molecule_Type back = c;
  Cartesian_to_Zmatrix(back, cell);
  ASSERT_FALSE(Rigid_Body_State.Molecule_Error) << Rigid_Body_State.Molecule_Error_Message;
  EXPECT_EQ(back.Coor_Type, "Z");
  for (int i = 1; i < 5; ++i)
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.I_Coor[i][q], z[i][q], 2e-3f) << i << q;
  Rb_Zmatrix_to_Cartesian(back);
  Rb_Cartesian_to_Fractional(back, cell);
  for (int i = 0; i < 5; ++i)
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(back.I_Coor[i][q], f.I_Coor[i][q], 2e-5f) << i << q;
}

TEST(RigidBodyMolecules, ConnectivityCases) {
  using namespace rb_molecule;
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::vector<V3> x;
    std::vector<std::array<int, 3>> conn;
    bool error;
  };
  const std::vector<Case> cases = {
      {"two atoms named H are not bonded", {"C", "H", "H"}, {{0, 0, 0}, {1.0f, 0, 0}, {1.0f, 1.0f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, false},
      {"H1 and H2 are", {"C", "H1", "H2"}, {{0, 0, 0}, {1.0f, 0, 0}, {1.0f, 1.0f, 0}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, false},
      {"an isolated atom refers to atom 1", {"C1", "C2", "C3", "X"},
       {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {9.0f, 9.0f, 9.0f}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rb_Molecule_Type m;
    Rb_Clear_Molecule(m, static_cast<int>(c.x.size()));
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      m.AtName[i] = c.names[i];
      m.I_Coor[i] = c.x[i];
    }
    Connectivity(m);
    EXPECT_EQ(Rigid_Body_State.Molecule_Error, c.error);
    for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_EQ(m.Conn[i], c.conn[i]) << i;
  }
  // A torsion measured as -180 is stored as 180.
  Rb_Molecule_Type m;
  Rb_Clear_Molecule(m, 4);
  m.I_Coor = {V3{0, 0, 0}, V3{1.5f, 0, 0}, V3{2.0f, 1.4f, 0}, V3{-0.5f, -1.4f, 0}};
  m.Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}};
  m.Connect_Set = true;
  for (int i = 0; i < 3; ++i) m.Euler[i][i] = 1.0f;
  crystal_metrics::Cell_Type cell;
  crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Cartesian_to_Zmatrix(m, cell);
  EXPECT_NEAR(m.I_Coor[3][2], 180.0f, 1e-3f);
}

TEST(RigidBodyMolecules, ListingOfATwoAtomMolecule) {
  using namespace rb_molecule;
  Rb_Molecule_Type m;
  Rb_Clear_Molecule(m, 2);
  m.Name = "RGB_C";
  m.Coor_Type = "c";
  m.Therm_Type = "T  ";
  m.Xcentre = {0.1f, 0.2f, 0.3f};
  m.Orient = {90.0f, 0.0f, 0.0f};
  m.T_Tls = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  m.Euler = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.AtName = {"C1", "ZE2"};
  m.AtSymb = {"C", "ZE"};
  m.I_Coor = {V3{0, 0, 0}, V3{1.5f, 0, 0}};
  m.Conn = {{0, 0, 0}, {1, 0, 0}};
  m.Biso = {1.0f, 2.0f};
  m.Occ = {1.0f, 0.5f};
  fio::Unit_Redirect out(9);
  List_Molecule(m, 9);
  const std::string lead(28, ' ');
  const std::vector<std::string> expected = {
      "",
      "",
      " =>  MOLECULE of name :  RGB_C",
      "            Type of Molecular description: CARTESIAN COORDINATES",
      "                          Number of atoms:   2",
      "         Fractional coordinates of centre:     0.10000    0.20000    0.30000",
      "   Orientation POLAR angles (PHI,THE,CHI):    90.00000    0.00000    0.00000 (radians:  1.57080  0.00000  0.00000)",
      "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.01000    0.01000    0.00000    0.00000    0.00000",
      lead + "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
      lead + "C1      C        0.00000     0.00000     0.00000   0   0   0     1.00000     1.00000",
      lead + "ZE2     ZE       1.50000     0.00000     0.00000   1   0   0     2.00000     0.50000",
      "",
      "",
      "  => Geometrical centre of molecule ( RGB_C ):   0.00000   0.00000   0.00000",
      "",
      "  => Euler Matrix of molecule ( RGB_C ):",
      lead + "   1.00000   0.00000   0.00000",
      lead + "   0.00000   1.00000   0.00000",
      lead + "   0.00000   0.00000   1.00000",
  };
  EXPECT_EQ(lines_of(out), expected);
}

TEST(RigidBodyTls, EigenListing) {
  // An isotropic T has three equal eigenvalues 100 T11; a diagonal L keeps
  // its axes as eigenvectors, its values in square degrees.
  fio::Unit_Redirect unit(9), unit2(10);
  List_TL_Eigen("N ", {0.02f, 0.02f, 0.02f, 0, 0, 0}, {0.001f, 0.002f, 0.003f, 0, 0, 0}, 2, 9, 10, 3, 3);
  // The three equal eigenvalues leave the vectors free: any orthonormal
  // set, here the one the diagonalisation settles on.
  const std::vector<std::string> t = {
      " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 2(N )",
      "    Eigen Value ---->    Eigen vector(Orth. syst.)",
      "       2.0000   ----    0.70711    0.70711    0.00000",
      "       2.0000   ----    0.70711   -0.70711    0.00000",
      "       2.0000   ----    0.00000    0.00000    1.00000"};
  const std::vector<std::string> l = {
      " => Diagonalization of L-tensor(degrees**2) of RBG no. 2(N )",
      "    Eigen Value ---->    Eigen vector(Orth. syst.)",
      "       3.2828   ----    1.00000    0.00000    0.00000",
      "       6.5656   ----    0.00000    1.00000    0.00000",
      "       9.8484   ----    0.00000    0.00000    1.00000"};
  std::vector<std::string> listing = t;
  listing.insert(listing.end(), l.begin(), l.end());
  EXPECT_EQ(lines_of(unit), listing);
  // In the last cycle the summary file gets them too, under a title.
  std::vector<std::string> summary = {"", " => TL-tensors of RBG defined for the refined phase(s) below:", ""};
  summary.insert(summary.end(), listing.begin(), listing.end());
  summary.push_back(" ");
  EXPECT_EQ(lines_of(unit2), summary);
  fio::Unit_Redirect quiet(11);
  List_TL_Eigen("N ", {0.02f, 0.02f, 0.02f, 0, 0, 0}, {}, 2, 9, 11, 2, 3);
  EXPECT_TRUE(lines_of(quiet).empty());
}

}  // namespace
}  // namespace tlvr::engine
