// Flipping ratios of a phase with model magnetisation densities: the ratio
// against an evaluation of the two intensities written out here from the
// same nuclear and magnetic structure factors (with every extinction model),
// the special cases of the routine and of its extinction, the symmetry of
// the ratio over equivalent reflections, and every derivative against
// central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "../../magnetic/tests/magnetic_test_phases.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace cs = tlvr::crystallographic_symmetry;
namespace cm = tlvr::crystal_metrics;
using Complex = std::complex<double>;

constexpr int slot = 5;  // the reflection's slot in pattern 1
constexpr float lambda = 0.84f;
constexpr double two_pi = 6.283185307179586;

// Magnetic form-factor coefficients (A, a, B, b, C, c, D) of <j0>, <j2>, <j4>,
// <j6> of the MPOL species.
constexpr std::array<float, 28> mpol_coefficients = {
    0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f,  // j0
    1.6402f, 52.8509f, 1.3475f, 22.3429f, 0.7176f, 8.2890f, 0.0133f,  // j2
    -0.3940f, 21.3000f, 0.3050f, 8.7500f, 0.0420f, 2.4000f, 0.0010f,  // j4
    0.1200f, 9.4000f, -0.0800f, 4.1000f, 0.0100f, 1.2000f, -0.0002f,  // j6
};

// Phase 1 of type 10 in the group (every operator summed, cen 1), cell
// 5.1 x 5.1 x 7.3: an MPOL atom, a d-orbital atom (QUAD, Slater radial part,
// local axes turned 30 degrees about c), a multipole atom (MULT) and a plain
// nuclear oxygen. Species 1 Fe (b 0.945), 2 the MPOL form factor, 3 Co (b
// 0.249), 4 O (b 0.5803).
void load_phase(const std::string& group = "P 41", const std::array<float, 3>& lengths = {5.1f, 5.1f, 7.3f}) {
  magnetic_tests::Allocate_Test_Arrays(1);
  Run_Flags.Nph = 1;
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup(group, g);
  ASSERT_GT(g.Multiplicity, 0) << group;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.Rot_Index.clear();
  s.Op_Translation.clear();
  for (int k = 0; k < g.Multiplicity; ++k) {
    int index = 0;
    cs::searchop(g.SymOp[static_cast<std::size_t>(k)].Rotation, 1, 36, index);
    s.Rot_Index.push_back(index);
    s.Op_Translation.push_back(g.SymOp[static_cast<std::size_t>(k)].Translation);
  }
  s.Nsym = g.Multiplicity;
  s.Cen = 1;
  at1(Phase_Space_Group, 1) = g;
  cm::set_crystal_cell(lengths, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));

  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 10;
  f.Nat = 4;
  f.Ext_Model = 0;
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(1, 1);
  pp.Itypdata = 2;
  pp.iPow = 0;
  pp.polarp = 0.92f;
  pp.polarm = 0.87f;
  pp.Integrated_Lambda = lambda;
  Profile_Parameters_Type& P = Profile_Parameters;
  P.Profile_Value(1, 1, 1) = 1.3f;  // Scale1
  P.Profile_Value(1, 2, 1) = 0.8f;  // Scale2

  N_Species(1) = 4;
  Species_Dfp(1, 1) = 0.945f;
  for (int i = 0; i < 28; ++i) Species_Coeff(i + 1, 2, 1) = mpol_coefficients[static_cast<std::size_t>(i)];
  Species_Dfp(3, 1) = 0.249f;
  Species_Dfp(4, 1) = 0.5803f;

  Atom_Parameters_Type& A = Atom_Parameters;
  const auto place = [&](int a, const std::string& label, const std::string& type, std::array<float, 5> v, int isp,
                         int nt) {
    at1(A.Atom_Label, a) = label;
    at1(A.Atom_Type, a) = type;
    for (int k = 0; k < 5; ++k) A.Atom_Value(a, k + 1) = v[static_cast<std::size_t>(k)];
    Atom_Species(a, 1, 1) = isp;
    at1(A.N_t, a) = nt;
  };
  place(1, "Fe1", "MPOL", {0.11f, 0.23f, 0.37f, 0.3f, 1.0f}, -1, 4);
  Atom_Species(1, 2, 1) = -2;
  const std::array<float, 4> mpol = {2.1f, 0.4f, -0.2f, 0.05f};
  for (int k = 0; k < 4; ++k) A.Atom_Value(1, 19 + k) = mpol[static_cast<std::size_t>(k)];

  Multipole_Records.clear();
  place(2, "Co1", "QUAD", {0.61f, 0.17f, 0.81f, 0.4f, 0.5f}, -3, 4);
  Multipole_Records.push_back(Multipole_Record_Type{});
  Multipole_Records.back().Exponents = {0, -3, 0, 0, 0, 0};
  Multipole_Records.back().Local_Axes = cm::rot_matrix({0.0f, 0.0f, 1.0f}, -30.0f);
  at1(A.Spc, 2) = 1;
  const std::array<float, 11> quad = {1.8f, 0.6f, 0.3f, 20.0f, 0.4f, 35.0f, 0.2f, -15.0f, 0.5f, 10.0f, 3.5f};
  for (int k = 0; k < 11; ++k) A.Atom_Value(2, 19 + k) = quad[static_cast<std::size_t>(k)];

  place(3, "Ni1", "MULT", {0.30f, 0.70f, 0.05f, 0.2f, 1.0f}, -1, 4);
  Multipole_Records.push_back(Multipole_Record_Type{});
  Multipole_Records.back().Exponents = {2, 4, 2, 2, 4, 4};
  at1(A.Spc, 3) = 2;
  // A(00+), Zed(s1), B(00+), Zed(s2), the dipoles and Zed(1), the
  // quadrupoles and Zed(2); no octupoles or hexadecapoles.
  const std::array<float, 14> mult = {1.2f, 2.4f, 0.3f, 1.6f, 0.10f, -0.15f, 0.20f, 2.0f,
                                      0.05f, 0.12f, 0.30f, -0.08f, 0.15f, 2.8f};
  for (int k = 0; k < 14; ++k) A.Atom_Value(3, 19 + k) = mult[static_cast<std::size_t>(k)];

  place(4, "O1", "O", {0.45f, 0.05f, 0.60f, 0.6f, 1.0f}, 4, 0);

  Reflection_Arrays_Type& R = Reflection_Arrays;
  R.GAM(slot, 1) = 0.7f;
  R.ICOD(slot, 1) = 1;
  // The Becker-Coppens prefactor and angle coefficients of the reflection.
  R.REFS(slot, 1, 1) = 0.05f;
  R.REFS(slot, 2, 1) = 0.6f;
  R.REFS(slot, 3, 1) = 0.02f;
  Run_Flags.Refined_Parameter_Count = 0;
  Run_Flags.Cry = 0;
}

const std::array<float, 3> reflection = {1.0f, 2.0f, 1.0f};

float s2_of(const std::array<float, 3>& h) {
  const float s = tlvr::reflections_utilities::hs_r(h, at1(Phase_Cell, 1));
  return s * s;
}

float ratio_of(const std::array<float, 3>& h = reflection, int cen = 1) {
  float r = 0.0f;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  Multipole_Structure_Factor(1, slot, 1, s.Nsym, at1(Phase_Flags, 1).Nat, 0, cen, h, s2_of(h), r);
  return r;
}

// ------------------------------------------------ the independent side
struct Factors {
  Complex FN, FM;  // F_M with the scale
};

// F_N and F_M summed here: h' = h R_s, the phase 2 pi (h'.x + h.t), the
// nuclear lengths, the MPOL weight written out from its coefficients, the
// model atoms' form factors along the rotated scattering vector in their
// local frames.
Factors factors_of(const std::array<float, 3>& h) {
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const Atom_Parameters_Type& A = Atom_Parameters;
  const float s2 = s2_of(h);
  Factors f;
  for (int a = 1; a <= at1(Phase_Flags, 1).Nat; ++a) {
    const std::string type = at1(A.Atom_Type, a);
    const double dw = std::exp(-A.Atom_Value(a, 4) * static_cast<double>(s2)) * A.Atom_Value(a, 5);
    const double b = Species_Dfp(std::abs(Atom_Species(a, 1, 1)), 1);
    double w = 0.0;
    if (type == "MPOL") {
      for (int l = 0; l < 4; ++l) {
        const float* c = &mpol_coefficients[static_cast<std::size_t>(7 * l)];
        double j = c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
        if (l > 0) j *= s2;
        w += A.Atom_Value(a, 19 + l) * j;
      }
      w *= 0.2696;
    }
    for (std::size_t k = 0; k < s.Rot_Index.size(); ++k) {
      const auto& rot = cs::reference_rotations[static_cast<std::size_t>(std::abs(s.Rot_Index[k]) - 1)];
      const double sign = s.Rot_Index[k] < 0 ? -1.0 : 1.0;
      std::array<float, 3> g{};
      for (int i = 0; i < 3; ++i)
        g[static_cast<std::size_t>(i)] = static_cast<float>(sign * (h[0] * rot[0][static_cast<std::size_t>(i)] +
                                                                    h[1] * rot[1][static_cast<std::size_t>(i)] +
                                                                    h[2] * rot[2][static_cast<std::size_t>(i)]));
      const auto& t = s.Op_Translation[k];
      const double turns = g[0] * A.Atom_Value(a, 1) + g[1] * A.Atom_Value(a, 2) + g[2] * A.Atom_Value(a, 3) +
                           h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
      const Complex e = std::polar(1.0, two_pi * turns);
      f.FN += b * dw * e;
      if (type == "MPOL") {
        f.FM += w * dw * e;
      } else if (type == "QUAD" || type == "MULT") {
        const auto u = tlvr::reflections_utilities::unit_cart_hklr(g, at1(Phase_Cell, 1));
        const auto& L = at1(Multipole_Records, at1(A.Spc, a)).Local_Axes;
        std::array<float, 3> v{};
        for (std::size_t r = 0; r < 3; ++r) v[r] = L[r][0] * u[0] + L[r][1] * u[1] + L[r][2] * u[2];
        float F1 = 0.0f, F2 = 0.0f;
        Multipole_Type_Dispatch(1, a, s2, v, F1, F2);
        f.FM += Complex(F1, F2) * dw * e;
      }
    }
  }
  f.FM *= Profile_Parameters.Profile_Value(1, 1, 1);
  return f;
}

// The extinction factor of an intensity term q under the phase's model.
double extinction_of(double q, const std::array<float, 3>& h, float s2) {
  const int model = at1(Phase_Flags, 1).Ext_Model;
  const auto E = [](int i) { return static_cast<double>(Profile_Parameters.Profile_Value(1, 12 + i, 1)); };
  const double st2 = static_cast<double>(lambda) * lambda * s2;
  const double sin_2theta = 2.0 * std::sqrt(st2 * (1.0 - st2));
  const double l3 = std::pow(static_cast<double>(lambda), 3);
  if (model == 1) return 1.0 / std::sqrt(1.0 + E(1) * 0.001 * l3 * q / sin_2theta);
  if (model == 4) {
    const double Q = E(1) * h[0] * h[0] + E(2) * h[1] * h[1] + E(3) * h[2] * h[2] + E(4) * h[0] * h[1] +
                     E(5) * h[0] * h[2] + E(6) * h[1] * h[2];
    return 1.0 / std::sqrt(1.0 + Q * 0.25 * 0.001 * l3 * q / (sin_2theta * s2));
  }
  // Becker-Coppens: C = 1.5 r / v, v = lambda / sin 2theta.
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const double C = 1.5 * E(1) * sin_2theta / lambda, g = E(2);
  const double eta = model == 2 ? 1.0 / std::sqrt(1.0 + C * C / (2.0 * g * g)) : 1.0 / (1.0 + C / (1.5 * g));
  const double x = R.REFS(slot, 1, 1) * q / 1.5 * C * eta;
  const double Ac = R.REFS(slot, 2, 1), Bc = R.REFS(slot, 3, 1);
  return 1.0 / std::sqrt(1.0 + 2.0 * x + Ac * x * x / (1.0 + Bc * x));
}

// I+/I- of the factors: without extinction N + q M +- 2 P q X; with it the
// three terms |F_N + q F_M|^2, |F_N - q F_M|^2 and q (1 - q) |F_M|^2 weighted
// by the beam polarisations and their factors.
double independent_ratio(const std::array<float, 3>& h) {
  const Factors f = factors_of(h);
  const double q = Reflection_Arrays.GAM(slot, 1);
  const double P = Phase_Pattern(1, 1).polarp, Pm = Phase_Pattern(1, 1).polarm;
  const double N = std::norm(f.FN), M = std::norm(f.FM), X = (std::conj(f.FN) * f.FM).real();
  if (at1(Phase_Flags, 1).Ext_Model == 0) return (N + q * M + 2.0 * P * q * X) / (N + q * M - 2.0 * Pm * q * X);
  const float s2 = s2_of(h);
  const double y1 = extinction_of(N + q * (M + 2.0 * X), h, s2), y2 = extinction_of(N + q * (M - 2.0 * X), h, s2),
               y3 = extinction_of(q * (1.0 - q) * M, h, s2);
  const double Fp = std::norm(f.FN + q * f.FM), Fm = std::norm(f.FN - q * f.FM), Sf = q * (1.0 - q) * M;
  const double Ip = y1 * (1.0 + P) / 2.0 * Fp + y2 * (1.0 - P) / 2.0 * Fm + y3 * Sf;
  const double Im = y1 * (1.0 - Pm) / 2.0 * Fp + y2 * (1.0 + Pm) / 2.0 * Fm + y3 * Sf;
  return Ip / Im;
}

void set_extinction(int model) {
  at1(Phase_Flags, 1).Ext_Model = model;
  Profile_Parameters_Type& P = Profile_Parameters;
  const std::array<float, 6> values = model == 1   ? std::array<float, 6>{0.8f, 0, 0, 0, 0, 0}
                                      : model == 4 ? std::array<float, 6>{0.05f, 0.04f, 0.03f, 0.01f, -0.01f, 0.02f}
                                                   : std::array<float, 6>{0.6f, 0.004f, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) P.Profile_Value(1, 13 + i, 1) = values[static_cast<std::size_t>(i)];
}

TEST(FlippingRatio, EqualsTheIntensitiesOfTheSameFactorsUnderEveryExtinctionModel) {
  Engine_Test_State state;
  load_phase();
  for (int model = 0; model <= 4; ++model) {
    SCOPED_TRACE(model);
    set_extinction(model);
    for (const std::array<float, 3>& h : {reflection, std::array<float, 3>{2.0f, -1.0f, 3.0f},
                                          std::array<float, 3>{0.0f, 1.0f, 4.0f}}) {
      const double expected = independent_ratio(h);
      ASSERT_GT(std::abs(expected - 1.0), 0.01) << "the fixture's magnetic signal is too weak";
      EXPECT_NEAR(ratio_of(h), expected, 1.0e-5 * std::abs(expected)) << h[0] << " " << h[1] << " " << h[2];
    }
  }
  // The stored components: GGI, CCI the nuclear factor, ASFA, BSFA the
  // magnetic one with the scale, Magnetic_FF its square.
  set_extinction(0);
  ratio_of();
  const Factors f = factors_of(reflection);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  EXPECT_NEAR(R.GGI(slot, 1), f.FN.real(), 1.0e-5);
  EXPECT_NEAR(R.CCI(slot, 1), f.FN.imag(), 1.0e-5);
  EXPECT_NEAR(R.ASFA(slot, 1), f.FM.real(), 1.0e-5);
  EXPECT_NEAR(R.BSFA(slot, 1), f.FM.imag(), 1.0e-5);
  EXPECT_NEAR(R.Magnetic_FF(slot, 1), std::norm(f.FM), 1.0e-5);
}

// The images of an atom are its own density turned by each operator: the
// ratio of a reflection equals that of its equivalents under the group's
// rotations (h R, with the same angle to the polarisation).
TEST(FlippingRatio, EquivalentReflectionsHaveOneRatio) {
  Engine_Test_State state;
  load_phase("P 41");
  const std::array<float, 3> h = {1.0f, 2.0f, 1.0f};
  const float r = ratio_of(h);
  for (const std::array<float, 3>& e : {std::array<float, 3>{-2.0f, 1.0f, 1.0f}, std::array<float, 3>{-1.0f, -2.0f, 1.0f},
                                        std::array<float, 3>{2.0f, -1.0f, 1.0f}})
    EXPECT_NEAR(ratio_of(e), r, 2.0e-6f) << e[0] << " " << e[1] << " " << e[2];
  // A cubic group's threefold axes too.
  load_phase("P 21 3", {6.2f, 6.2f, 6.2f});
  const float c = ratio_of({1.0f, 2.0f, 3.0f});
  EXPECT_NEAR(ratio_of({3.0f, 1.0f, 2.0f}), c, 2.0e-6f);
  EXPECT_NEAR(ratio_of({2.0f, 3.0f, 1.0f}), c, 2.0e-6f);
}

// The integral of r^4 exp(-zeta r) j0(Q r) over r, by Simpson's rule.
double model_tests_j0(double zeta, double Q) {
  constexpr int m = 4000;
  const double rmax = 40.0 / zeta, step = rmax / (2 * m);
  const auto f = [&](double r) { return std::pow(r, 4) * std::exp(-zeta * r) * std::sph_bessel(0u, Q * r); };
  double sum = f(0.0) + f(rmax);
  for (int i = 1; i < 2 * m; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(i * step);
  return sum * step / 3.0;
}

// A multipole atom with only its spherical term scatters as an MPOL atom of
// the same <j0>: the ratio is the same.
TEST(FlippingRatio, ASphericalMultipoleAtomScattersAsItsRadialIntegral) {
  Engine_Test_State state;
  load_phase("P 21 21 21");
  Atom_Parameters_Type& A = Atom_Parameters;
  // Only the multipole atom and the oxygen, the multipole atom spherical.
  at1(A.Atom_Type, 1) = "O";
  Atom_Species(1, 1, 1) = 4;
  at1(A.Atom_Type, 2) = "O";
  Atom_Species(2, 1, 1) = 4;
  for (int k = 21; k <= 50; ++k) A.Atom_Value(3, k) = 0.0f;
  A.Atom_Value(3, 19) = 1.7f;  // A(00+) with Zed(s1) 2.4, power 2
  const float spherical = ratio_of();
  // The MPOL atom whose <j0> is 1.7 times the radial integral: a species
  // with the integral as its constant term D at this reflection.
  const float s2 = s2_of(reflection);
  const double zeta = 2.4 / 0.52917725;
  const double Q = 4.0 * 3.141592653589793 * std::sqrt(s2);
  const double j0 = std::pow(zeta, 5) / 24.0 * model_tests_j0(zeta, Q);
  at1(A.Atom_Type, 3) = "MPOL";
  Atom_Species(3, 2, 1) = 2;
  for (int i = 1; i <= 28; ++i) Species_Coeff(i, 2, 1) = 0.0f;
  Species_Coeff(7, 2, 1) = static_cast<float>(j0);
  A.Atom_Value(3, 19) = 1.7f;
  for (int k = 20; k <= 22; ++k) A.Atom_Value(3, k) = 0.0f;
  EXPECT_NEAR(ratio_of(), spherical, 2.0e-6f);
}

// ------------------------------------------------------- special cases
TEST(FlippingRatio, SpecialCases) {
  Engine_Test_State state;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Atom_Parameters_Type& A = Atom_Parameters;
  struct Case {
    std::string name;
    std::function<void()> change;
    std::function<void(float ratio)> check;
  };
  const std::vector<Case> cases = {
      {"no magnetic atom, without extinction",
       [&] {
         for (int a = 1; a <= 3; ++a) Atom_Species(a, 1, 1) = 1;
       },
       [&](float r) {
         EXPECT_FLOAT_EQ(r, 1.0f);
         EXPECT_EQ(R.ASFA(slot, 1), 0.0f);
         EXPECT_EQ(R.BSFA(slot, 1), 0.0f);
       }},
      {"no magnetic atom, with extinction",
       [&] {
         for (int a = 1; a <= 3; ++a) Atom_Species(a, 1, 1) = 1;
         set_extinction(2);
       },
       [&](float r) { EXPECT_FLOAT_EQ(r, 1.0f); }},
      {"unpolarised beams",
       [&] { Phase_Pattern(1, 1).polarp = Phase_Pattern(1, 1).polarm = 0.0f; },
       [&](float r) { EXPECT_FLOAT_EQ(r, 1.0f); }},
      {"nuclear factors given",
       [&] {
         Phase_Pattern(1, 1).Nuclear_Sf_Given = 1;
         R.REFS(slot, 5, 1) = 2.5f;
         R.REFS(slot, 6, 1) = -0.75f;
         // The atoms' nuclear lengths play no part.
         Species_Dfp(1, 1) = 99.0f;
         Species_Dfp(4, 1) = 99.0f;
       },
       [&](float r) {
         EXPECT_EQ(R.GGI(slot, 1), 2.5f);
         EXPECT_EQ(R.CCI(slot, 1), -0.75f);
         const Complex FM(R.ASFA(slot, 1), R.BSFA(slot, 1)), FN(2.5, -0.75);
         const double q = R.GAM(slot, 1), N = std::norm(FN), M = std::norm(FM), X = (std::conj(FN) * FM).real();
         EXPECT_NEAR(r, (N + q * M + 2 * 0.92 * q * X) / (N + q * M - 2 * 0.87 * q * X), 1.0e-5);
       }},
      {"an OCTU atom adds nothing",
       [&] {
         at1(A.Atom_Type, 1) = "OCTU";
         at1(A.Atom_Type, 2) = "OCTU";
         at1(A.Atom_Type, 3) = "OCTU";
       },
       [&](float r) {
         EXPECT_FLOAT_EQ(r, 1.0f);
         EXPECT_EQ(R.ASFA(slot, 1), 0.0f);
       }},
      {"a scale code beyond 6",
       [&] { R.ICOD(slot, 1) = 7; },
       [&](float r) {
         EXPECT_FLOAT_EQ(r, 1.0f);
         EXPECT_EQ(R.ASFA(slot, 1), 0.0f);
         ASSERT_FALSE(Recorded_Messages.boxes.empty());
         EXPECT_EQ(Recorded_Messages.boxes.back().text,
                   "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
       }},
      {"scale code 2 takes Scale2",
       [&] { R.ICOD(slot, 1) = -2; },
       [&](float) {
         const Factors f = factors_of(reflection);
         EXPECT_NEAR(R.ASFA(slot, 1), f.FM.real() * 0.8 / 1.3, 1.0e-5);
       }},
      {"a vanishing I-",
       [&] {
         // Only the MPOL atom, no nuclear part, a fully polarised beam along
         // the field: I- = q M (1 - 1) ... and no nuclear length at all.
         for (int a = 1; a <= 4; ++a) Species_Dfp(std::max(1, std::abs(Atom_Species(a, 1, 1))), 1) = 0.0f;
         R.GAM(slot, 1) = 0.0f;
       },
       [&](float r) {
         EXPECT_EQ(r, 1.0f);
         ASSERT_FALSE(Recorded_Messages.screen.empty());
         EXPECT_NE(Recorded_Messages.screen.back().find("I- vanishes for reflection:     1.00    2.00    1.00"),
                   std::string::npos)
             << Recorded_Messages.screen.back();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_phase();
    Recorded_Messages = {};
    detail::Start_Flipping_Ratio_Pass(1);
    c.change();
    c.check(ratio_of());
  }

  // The MPOL weight at s2 = 0: 0.2696 (A + B + C + D) of <j0> for P0 = 1.
  load_phase("P 1");
  at1(Phase_Flags, 1).Nat = 1;
  A.Atom_Value(1, 19) = 1.0f;
  for (int k = 20; k <= 22; ++k) A.Atom_Value(1, k) = 0.0f;
  A.Atom_Value(1, 4) = 0.0f;
  float r = 0.0f;
  Multipole_Structure_Factor(1, slot, 1, 1, 1, 0, 1, {0.0f, 0.0f, 0.0f}, 0.0f, r);
  const float* c = mpol_coefficients.data();
  EXPECT_NEAR(R.ASFA(slot, 1), 1.3f * 0.2696f * (c[0] + c[2] + c[4] + c[6]), 1.0e-6f);
}

// Cen 2 sums one operator of each centrosymmetric pair and doubles the
// stored components: the same components and the same ratio as the sum over
// the whole list, the complex form factors of the model atoms included.
TEST(FlippingRatio, CentricSumOverHalfTheListEqualsTheWholeSum) {
  Engine_Test_State state;
  load_phase("P 42/m");
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const auto stored = [&] {
    return std::array<float, 4>{R.GGI(slot, 1), R.CCI(slot, 1), R.ASFA(slot, 1), R.BSFA(slot, 1)};
  };
  const float whole = ratio_of(reflection, 1);
  const std::array<float, 4> all = stored();
  EXPECT_GT(std::abs(all[2]), 0.1f);
  const int half = at1(Phase_Space_Group, 1).Num_Reduced;
  ASSERT_EQ(2 * half, s.Nsym);
  float r = 0.0f;
  Multipole_Structure_Factor(1, slot, 1, half, 4, 0, 2, reflection, s2_of(reflection), r);
  EXPECT_NEAR(r, whole, 2.0e-6f * whole);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(stored()[i], all[i], 1.0e-5f) << i;
}

TEST(FlippingRatio, PhaseOfTheMagneticFactor) {
  Engine_Test_State state;
  load_phase();
  Pattern_Slot(1).Fou = 2;
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  ratio_of();
  const double expected = std::arg(Complex(R.ASFA(slot, 1), R.BSFA(slot, 1)));
  EXPECT_NEAR(R.FHASEN(slot, 1), expected < 0 ? expected + two_pi : expected, 1.0e-5);
  // The centric form: 0 or pi by the sign of A_M.
  ratio_of(reflection, 2);
  EXPECT_EQ(R.FHASEN(slot, 1), R.ASFA(slot, 1) >= 0.0f ? 0.0f : 3.1415927f);
  Profile_Parameters.Profile_Value(1, 1, 1) = -1.3f;
  ratio_of(reflection, 2);
  EXPECT_EQ(R.FHASEN(slot, 1), R.ASFA(slot, 1) >= 0.0f ? 0.0f : 3.1415927f);
  // Without Fou the phase is left alone.
  Pattern_Slot(1).Fou = 0;
  Reflection_Arrays.FHASEN(slot, 1) = 7.0f;
  ratio_of();
  EXPECT_EQ(R.FHASEN(slot, 1), 7.0f);
}

// ---------------------------------------------------------- extinction
TEST(FlippingRatioExtinction, SpecialCases) {
  Engine_Test_State state;
  load_phase();
  const float s2 = s2_of(reflection);
  Flipping_Extinction e;
  const auto all_zero = [](const Flipping_Extinction& x) {
    for (const auto& d : x.dy)
      for (float v : d)
        if (v != 0.0f) return false;
    for (float v : x.dyF)
      if (v != 0.0f) return false;
    return true;
  };
  const auto ones = [](const Flipping_Extinction& x) { return x.y == std::array<float, 3>{1.0f, 1.0f, 1.0f}; };
  const double st2 = lambda * lambda * s2, sin_2theta = 2.0 * std::sqrt(st2 * (1.0 - st2));
  const double l3 = std::pow(static_cast<double>(lambda), 3);
  const float AN = 1.5f, BN = -0.4f, AM = 0.3f, BM = 0.2f;
  const double G = Reflection_Arrays.GAM(slot, 1);
  const std::array<double, 3> q = {AN * AN + BN * BN + G * (AM * AM + BM * BM + 2 * (AN * AM + BN * BM)),
                                   AN * AN + BN * BN + G * (AM * AM + BM * BM - 2 * (AN * AM + BN * BM)),
                                   G * (1 - G) * (AM * AM + BM * BM)};

  // 000 and |iPow| > 1.
  set_extinction(1);
  Flipping_Ratio_Extinction(1, slot, 1, {0.2f, -0.1f, 0.1f}, s2, AN, BN, AM, BM, e);
  EXPECT_TRUE(ones(e) && all_zero(e));
  Phase_Pattern(1, 1).iPow = 2;
  Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, AM, BM, e);
  EXPECT_TRUE(ones(e) && all_zero(e));
  Phase_Pattern(1, 1).iPow = 0;

  // Model 1 with Ext1 0: factors 1, dy_k(1) = -0.5 m_k, no dyF.
  Profile_Parameters.Profile_Value(1, 13, 1) = 0.0f;
  Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, AM, BM, e);
  EXPECT_TRUE(ones(e));
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(e.dy[k][0], -0.5 * 0.001 * l3 * q[k] / sin_2theta, 1.0e-6);
  for (float v : e.dyF) EXPECT_EQ(v, 0.0f);

  // F_M = 0: y1 = y2, y3 = 1 and no dyF of the third term.
  set_extinction(1);
  Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, 0.0f, 0.0f, e);
  EXPECT_EQ(e.y[0], e.y[1]);
  EXPECT_LT(e.y[0], 1.0f);
  EXPECT_EQ(e.y[2], 1.0f);
  EXPECT_EQ(e.dyF[4], 0.0f);
  EXPECT_EQ(e.dyF[5], 0.0f);

  // G = 0 under every model: q1 = q2 = |F_N|^2, q3 = 0.
  Reflection_Arrays.GAM(slot, 1) = 0.0f;
  for (int model = 1; model <= 4; ++model) {
    set_extinction(model);
    Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, AM, BM, e);
    EXPECT_EQ(e.y[0], e.y[1]) << model;
    EXPECT_EQ(e.y[2], 1.0f) << model;
  }
  Reflection_Arrays.GAM(slot, 1) = static_cast<float>(G);

  // Models 2 and 3 with nothing refined: the factors, no parameter
  // derivatives; refined, both.
  for (int model : {2, 3}) {
    set_extinction(model);
    Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, AM, BM, e);
    EXPECT_LT(e.y[0], 1.0f) << model;
    for (const auto& d : e.dy)
      for (float v : d) EXPECT_EQ(v, 0.0f) << model;
    Profile_Parameters.Profile_Number(1, 14, 1) = 3;
    Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, AM, BM, e);
    EXPECT_NE(e.dy[0][0], 0.0f) << model;
    EXPECT_NE(e.dy[0][1], 0.0f) << model;
    Profile_Parameters.Profile_Number(1, 14, 1) = 0;
  }

  // Model 4 with zeros: y = 1, dy_k(i) = -0.5 m_k t_i, no dyF.
  set_extinction(4);
  for (int i = 13; i <= 18; ++i) Profile_Parameters.Profile_Value(1, i, 1) = 0.0f;
  Flipping_Ratio_Extinction(1, slot, 1, reflection, s2, AN, BN, AM, BM, e);
  EXPECT_TRUE(ones(e));
  const std::array<float, 6> t = {1, 4, 1, 2, 1, 2};
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_NEAR(e.dy[k][i], -0.5 * 0.25 * 0.001 * l3 * q[k] / (sin_2theta * s2) * t[i], 1.0e-6);
  for (float v : e.dyF) EXPECT_EQ(v, 0.0f);

  // A reflection beyond the wavelength's reach: factors 1 and the warning.
  set_extinction(1);
  Extinction_Warning_Raised = false;
  Flipping_Ratio_Extinction(1, slot, 1, {9.0f, 9.0f, 9.0f}, 1.0f / (lambda * lambda) * 1.01f, AN, BN, AM, BM, e);
  EXPECT_TRUE(ones(e) && all_zero(e));
  EXPECT_TRUE(Extinction_Warning_Raised);
  EXPECT_EQ(Extinction_Warning_Line,
            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     9.00    9.00    9.00  Check cell "
            "parameters !!!");
}

// ---------------------------------------------------------- derivatives
// Every refined parameter as parameter n: DERIV(n) against the central
// difference of the ratio by its value.
struct Refined_Value {
  std::string name;
  std::function<float&()> value;
  std::function<int&()> number;
  std::function<float&()> code;
};

std::vector<Refined_Value> refined_values(int model) {
  Atom_Parameters_Type& A = Atom_Parameters;
  Profile_Parameters_Type& P = Profile_Parameters;
  std::vector<Refined_Value> v;
  const auto atom = [&](const std::string& name, int a, int k) {
    v.push_back({name, [&A, a, k]() -> float& { return A.Atom_Value(a, k); },
                 [&A, a, k]() -> int& { return A.Atom_Number(a, k); }, [&A, a, k]() -> float& { return A.Atom_Code(a, k); }});
  };
  const auto profile = [&](const std::string& name, int k) {
    v.push_back({name, [&P, k]() -> float& { return P.Profile_Value(1, k, 1); },
                 [&P, k]() -> int& { return P.Profile_Number(1, k, 1); },
                 [&P, k]() -> float& { return P.Profile_Code(1, k, 1); }});
  };
  profile("Scale1", 1);
  const int extinction = model == 0 ? 0 : model == 4 ? 6 : model == 1 ? 1 : 2;
  for (int i = 1; i <= extinction; ++i) profile("Ext" + std::to_string(i), 12 + i);
  for (int k = 19; k <= 22; ++k) atom("MPOL " + std::to_string(k), 1, k);
  for (int k = 19; k <= 29; ++k) atom("QUAD " + std::to_string(k), 2, k);
  for (int k = 19; k <= 32; ++k) atom("MULT " + std::to_string(k), 3, k);
  return v;
}

TEST(FlippingRatio, DerivativesEqualCentralDifferences) {
  for (int model = 0; model <= 4; ++model) {
    SCOPED_TRACE("extinction model " + std::to_string(model));
    Engine_Test_State state;
    load_phase();
    set_extinction(model);
    std::vector<Refined_Value> values = refined_values(model);
    int n = 0;
    for (Refined_Value& r : values) {
      r.number() = ++n;
      // A negative multiplier adds the derivative with its sign.
      r.code() = n % 5 == 0 ? -1.0f : 1.0f;
    }
    Run_Flags.Refined_Parameter_Count = n;
    ASSERT_LE(n, Dimension_Limits.MaxPARAM);
    for (int i = 1; i <= n; ++i) Parameter_Vector.DERIV(i) = 0.0f;
    ratio_of();
    std::vector<float> deriv(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) deriv[static_cast<std::size_t>(i - 1)] = Parameter_Vector.DERIV(i);
    for (int i = 0; i < n; ++i) {
      const Refined_Value& r = values[static_cast<std::size_t>(i)];
      const float x = r.value();
      const float step = 6.0e-3f * std::max(std::abs(x), 0.2f);
      r.value() = x + step;
      const double up = ratio_of();
      r.value() = x - step;
      const double down = ratio_of();
      r.value() = x;
      const double central = (up - down) / (2.0 * step) * (r.code() < 0.0f ? -1.0 : 1.0);
      EXPECT_NEAR(deriv[static_cast<std::size_t>(i)], central, 1.0e-3 * std::abs(central) + 2.0e-4) << r.name;
    }
  }
}

// Where the ratio is fixed (a vanishing I-) or the factors are (out of the
// wavelength's reach), the derivatives they fix are 0.
TEST(FlippingRatio, FixedValuesHaveNoDerivatives) {
  Engine_Test_State state;
  load_phase();
  set_extinction(1);
  std::vector<Refined_Value> values = refined_values(1);
  int n = 0;
  for (Refined_Value& r : values) {
    r.number() = ++n;
    r.code() = 1.0f;
  }
  Run_Flags.Refined_Parameter_Count = n;
  for (int a = 1; a <= 4; ++a) Species_Dfp(std::max(1, std::abs(Atom_Species(a, 1, 1))), 1) = 0.0f;
  Reflection_Arrays.GAM(slot, 1) = 0.0f;
  for (int i = 1; i <= n; ++i) Parameter_Vector.DERIV(i) = 0.0f;
  EXPECT_EQ(ratio_of(), 1.0f);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(Parameter_Vector.DERIV(i), 0.0f) << values[static_cast<std::size_t>(i - 1)].name;

  // Out of reach: Ext1 has no derivative, R is the ratio without extinction.
  load_phase();
  set_extinction(1);
  Profile_Parameters.Profile_Number(1, 13, 1) = 1;
  Profile_Parameters.Profile_Code(1, 13, 1) = 1.0f;
  Run_Flags.Refined_Parameter_Count = 1;
  Parameter_Vector.DERIV(1) = 0.0f;
  Phase_Pattern(1, 1).Integrated_Lambda = 5.0f;
  const float far = ratio_of();
  EXPECT_EQ(Parameter_Vector.DERIV(1), 0.0f);
  at1(Phase_Flags, 1).Ext_Model = 0;
  EXPECT_NEAR(ratio_of(), far, 1.0e-6f);
}

}  // namespace
