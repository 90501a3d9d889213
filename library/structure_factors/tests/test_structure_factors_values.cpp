// Structure factors against an independent calculation over every operator
// of the group, for known structures and the three radiations; the origin
// choice of a group with the inversion off the origin; list against single
// reflection; refreshes against a full calculation; derivatives against
// central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "structure_factor_reference.h"
#include "tlvr_structure_factors.h"

namespace sf = tlvr::structure_factors;
namespace cm = tlvr::crystal_metrics;
using namespace sf_reference;

namespace {

// Compares the library's structure factors and derivatives with the slow reference calculation in
// double precision, for a fixed set of structures that covers groups without inversion and with it
// at or off the origin. Each test turns a structure into group, cell and atom list through setup,
// prepares the library's tables, evaluates, and measures the result against the reference or
// against a second route through the library. List and single-reflection tables share storage, so
// a set-up has to come directly before the evaluations that use it. Tolerances scale with the size
// of the structure factors because the library works in single precision.
struct Structure {
  std::string name;
  std::string group;
  tlvr::math_3d::Vec3f lengths, angles;
  std::vector<al::Structure_Atom_Type> atoms;
};

// The six values are in the order 11, 22, 33, 12, 13, 23 and enter the exponent as they are, with
// no factor from the cell. The isotropic B is left alone and still applies, so callers that want
// the tensor by itself pass an atom with B = 0.
al::Structure_Atom_Type aniso(al::Structure_Atom_Type a, std::array<float, 6> beta) {
  a.thermal_kind = "aniso";
  a.aniso_kind = "beta";
  a.u = beta;
  return a;
}

// The structures of the comparisons; occupancies are site multiplicity over
// the general multiplicity, so that the sums over all operators count each
// site once.
std::vector<Structure> structures() {
  // The occupancies undo the repeats on special positions: the 192 operators of F m -3 m times
  // 1/48 give the 4 sodium atoms of the cell, and the 16 of P 42/m n m times 0.125 give 2 titanium
  // atoms. Other tests pick entries by position (0, 1, 4 and 5), so a new structure belongs at the
  // end.
  return {
      {"NaCl", "F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90},
       {make_atom("Na", "Na+1", {0, 0, 0}, 1.0f / 48, 1.2f), make_atom("Cl", "Cl-1", {0.5f, 0.5f, 0.5f}, 1.0f / 48, 1.0f)}},
      {"rutile", "P 42/m n m", {4.594f, 4.594f, 2.959f}, {90, 90, 90},
       {make_atom("Ti", "Ti", {0, 0, 0}, 0.125f, 0.4f), make_atom("O", "O", {0.3048f, 0.3048f, 0}, 0.25f, 0.6f)}},
      {"rutile aniso", "P 42/m n m", {4.594f, 4.594f, 2.959f}, {90, 90, 90},
       {aniso(make_atom("Ti", "Ti", {0, 0, 0}, 0.125f, 0.0f), {0.006f, 0.006f, 0.012f, 0.0004f, 0, 0}),
        aniso(make_atom("O", "O", {0.3048f, 0.3048f, 0}, 0.25f, 0.0f), {0.008f, 0.008f, 0.015f, -0.003f, 0, 0})}},
      {"sphalerite", "F -4 3 m", {5.41f, 5.41f, 5.41f}, {90, 90, 90},
       {make_atom("Zn", "Zn", {0, 0, 0}, 1.0f / 24, 0.6f), make_atom("S", "S", {0.25f, 0.25f, 0.25f}, 1.0f / 24, 0.7f)}},
      {"acentric aniso", "P 21 21 21", {5.1f, 5.5f, 4.9f}, {90, 90, 90},
       {aniso(make_atom("Fe", "Fe", {0.11f, 0.23f, 0.37f}, 1.0f, 0.0f), {0.004f, 0.005f, 0.006f, 0.001f, -0.0005f, 0.0008f}),
        make_atom("O", "O", {0.41f, 0.07f, 0.19f}, 1.0f, 0.8f), make_atom("Si", "Si", {0.71f, 0.62f, 0.83f}, 0.7f, 0.5f)}},
      {"inversion off the origin", "P 2 2 -1n", {5.2f, 5.3f, 5.4f}, {90, 90, 90},
       {make_atom("Fe", "Fe", {0.11f, 0.23f, 0.37f}, 1.0f, 0.3f), make_atom("O", "O", {0.41f, 0.07f, 0.19f}, 1.0f, 0.8f)}},
  };
}

struct Radiation_Case {
  const char* code;
  Probe probe;
  std::optional<float> wavelength;
};

// X-rays appear twice, without and with dispersion terms. The run with a wavelength is the one in
// which h and -h can differ in intensity.
const Radiation_Case radiations[] = {
    {"XRA", Probe::xray, std::nullopt},
    {"XRA", Probe::xray, 1.5406f},
    {"NUC", Probe::neutron, std::nullopt},
    {"ELE", Probe::electron, std::nullopt},
};

// An ASSERT that fails in here leaves this function, not the test that called it; the test is
// marked as failed but goes on.
void setup(const Structure& st, cs::Group_Symmetry_Type& g, cm::Cell_Type& cell) {
  // One group is given by its Hall symbol, which fixes where the origin lies, and must be
  // announced as such; the other names are looked up in the default way.
  cs::set_spacegroup(st.group, g, {}, std::nullopt, st.group == "P 2 2 -1n" ? "HAL" : "");
  ASSERT_FALSE(cs::symm_error) << st.group << ": " << cs::symm_error_text;
  // The reference sums over the stored operators and has no factor for missing ones, so the list
  // must be complete, with centring and inversion copies.
  ASSERT_EQ(static_cast<int>(g.SymOp.size()), g.Multiplicity) << st.group;
  cm::set_crystal_cell(st.lengths, st.angles, cell);
}

class StructureFactorValues : public ::testing::Test {
 protected:
  void SetUp() override { sf::err_sfac = false; }
};

TEST_F(StructureFactorValues, ListAndSingleMatchTheFullOperatorSum) {
  for (const Structure& st : structures()) {
    cs::Group_Symmetry_Type g;
    cm::Cell_Type cell;
    setup(st, g, cell);
    const auto atoms = make_list(st.atoms);
    for (const Radiation_Case& rc : radiations) {
      SCOPED_TRACE(st.name + " " + rc.code + (rc.wavelength ? " with lambda" : ""));
      ru::Hkl_List_Type list = sphere_of_reflections(cell, 0.7f, &g);
      // Prepares the tables explicitly, so the calculation that follows is exercised with tables
      // already made for exactly its inputs.
      sf::init_list_sf_tables(list, atoms, g, rc.code, rc.wavelength);
      ASSERT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
      sf::list_structure_factors(atoms, g, list, rc.code, rc.wavelength);
      ASSERT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
      // Comes after the list calculation because it displaces the list tables. The list results
      // are by then stored in the records and are not affected.
      sf::init_single_sf_tables(atoms, rc.code, rc.wavelength);
      ASSERT_FALSE(sf::err_sfac) << sf::err_sfac_mess;

      std::vector<std::complex<double>> ref;
      double fmax = 0.0;
      for (const auto& r : list.Ref) {
        ref.push_back(reference_f(atoms, g, r.Hkl, r.Stl, rc.probe, rc.wavelength));
        fmax = std::max(fmax, std::abs(ref.back()));
      }
      // If all reference values were zero, the comparisons below would hold for a library that
      // returns nothing but zeros.
      ASSERT_GT(fmax, 0.0);
      int bijvoet = 0;
      for (std::size_t k = 0; k < list.Ref.size(); ++k) {
        const auto& r = list.Ref[k];
        const double fr = std::abs(ref[k]);
        // The second term keeps the limit above zero for extinct reflections. With fmax = 100, a
        // reflection of 0 may be off by 0.001 and one of 100 by 0.011.
        const double tol = 1e-4 * fr + 1e-5 * fmax;
        ASSERT_NEAR(r.F_Calc, fr, tol) << r.Hkl[0] << " " << r.Hkl[1] << " " << r.Hkl[2];
        ASSERT_NEAR(r.A_Part, ref[k].real(), tol);
        ASSERT_NEAR(r.B_Part, ref[k].imag(), tol);
        // The phase of a nearly vanishing sum is decided by rounding, so weak reflections are left
        // out.
        if (fr > 1e-3 * fmax) {
          // The library gives phases from 0 to 360 and arg gives -180 to 180. The remainder folds
          // the difference, so 270 against -90 counts as 0. The limit of 0.036 degrees is 1e-4 of
          // a full turn.
          const double dphi = std::remainder(r.Phase - std::arg(ref[k]) * 180.0 / std::numbers::pi, 360.0);
          ASSERT_LT(std::fabs(dphi), 0.036);
        }

        const float s2 = r.Stl * r.Stl;
        float q = 0.0f, qp = 0.0f;
        std::complex<float> f;
        // Mode "S" gives the intensity of this reflection alone, mode "P" the mean of h and -h,
        // which is why the reference for -h is needed below.
        sf::single_structure_factor("S", rc.code, r.Hkl, s2, atoms, g, q, {}, &f);
        sf::single_structure_factor("P", rc.code, r.Hkl, s2, atoms, g, qp);
        ASSERT_FALSE(sf::err_sfac);
        // List and single form are two routes through the same library, so they must agree ten
        // times closer than either agrees with the reference, and closer still for weak
        // reflections.
        const double tol_single = 1e-5 * (fr + 1e-2 * fmax);
        ASSERT_NEAR(f.real(), r.A_Part, tol_single);
        ASSERT_NEAR(f.imag(), r.B_Part, tol_single);
        const double fm = std::abs(reference_f(atoms, g, {-r.Hkl[0], -r.Hkl[1], -r.Hkl[2]}, r.Stl, rc.probe,
                                               rc.wavelength));
        // An error of tol in F becomes (fr + tol)^2 - fr^2 = 2 tol fr + tol^2 in the square, which
        // is the limit used.
        ASSERT_NEAR(q, fr * fr, 2.0 * tol * fr + tol * tol);
        ASSERT_NEAR(qp, 0.5 * (fr * fr + fm * fm), 2.0 * tol * std::max(fr, fm) + tol * tol);
        // Counts pairs whose moduli differ by more than one percent, leaving out weak ones where
        // rounding could fake such a difference.
        if (fr > 1e-2 * fmax && std::fabs(fr - fm) > 1e-2 * fr) ++bijvoet;
      }
      const bool anomalous_acentric = rc.wavelength && g.Centro_Code == 1;
      // Holds in both directions: a difference between h and -h must appear when there is
      // dispersion and no inversion, and must be absent otherwise, including the group whose
      // inversion lies off the origin.
      EXPECT_EQ(bijvoet > 0, anomalous_acentric);
    }
  }
}

TEST_F(StructureFactorValues, KnownRockSaltFactors) {
  // F(111) = 4 (f_Na - f_Cl), F(200) = 4 (f_Na + f_Cl), B = 0.
  const Structure st = structures()[0];
  cs::Group_Symmetry_Type g;
  cm::Cell_Type cell;
  setup(st, g, cell);
  auto atoms = make_list(st.atoms);
  // The expected values are built from bare scattering factors, which contain no displacement
  // factor, so B has to be zero.
  for (auto& a : atoms.atom) a.biso = 0.0f;
  sf::init_single_sf_tables(atoms, "XRA");
  struct Case {
    tlvr::math_3d::Vec3<int> h;
    double sign;
  } cases[] = {{{1, 1, 1}, -1.0}, {{2, 0, 0}, 1.0}, {{2, 2, 0}, 1.0}, {{3, 1, 1}, -1.0}};
  // Chlorine at 1/2,1/2,1/2 contributes with (-1)^(h+k+l): the sum is 3 for (1,1,1), giving the
  // minus sign, and 2 for (2,0,0), giving plus. The factor 4 is 192 operators times the occupancy
  // 1/48.
  for (const Case& c : cases) {
    const double s = ru::hs_i(c.h, cell);
    const double f = 4.0 * (atom_factor(atoms.atom[0], s, Probe::xray, {}).real() +
                            c.sign * atom_factor(atoms.atom[1], s, Probe::xray, {}).real());
    float q = 0.0f;
    std::complex<float> fc;
    sf::single_structure_factor("S", "X", c.h, static_cast<float>(s * s), atoms, g, q, {}, &fc);
    EXPECT_NEAR(fc.real(), f, 1e-4 * std::fabs(f));
    EXPECT_EQ(fc.imag(), 0.0f);
  }
}

TEST_F(StructureFactorValues, OriginChoicesOfOneStructureGiveOneIntensity) {
  // Pnnn with the inversion at 1/4,1/4,1/4 and at the origin: x2 = x1 - 1/4.
  cs::Group_Symmetry_Type g1, g2;
  cs::set_spacegroup("P 2 2 -1n", g1, {}, std::nullopt, "HAL");
  cs::set_spacegroup("-P 2ab 2bc", g2, {}, std::nullopt, "HAL");
  // Code 0 stands for an inversion away from the origin and 2 for one at it. The test is
  // meaningful only if the two descriptions really take these two different paths.
  ASSERT_EQ(g1.Centro_Code, 0);
  ASSERT_EQ(g2.Centro_Code, 2);
  const std::vector<al::Structure_Atom_Type> a1 = {make_atom("Fe", "Fe", {0.11f, 0.23f, 0.37f}),
                                                   make_atom("O", "O", {0.41f, 0.07f, 0.19f})};
  std::vector<al::Structure_Atom_Type> a2 = a1;
  // A coordinate may turn negative, 0.11 becoming -0.14; it is not brought back into the cell, as
  // whole translations do not change the sum.
  for (auto& a : a2)
    for (float& x : a.x) x -= 0.25f;
  const auto l1 = make_list(a1), l2 = make_list(a2);
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.2f, 5.3f, 5.4f}, {90, 90, 90}, cell);
  for (const char* code : {"XRA", "NUC"}) {
    ru::Hkl_List_Type r1 = sphere_of_reflections(cell, 0.5f, &g1), r2 = r1;
    sf::list_structure_factors(l1, g1, r1, code, 0.71f);
    sf::list_structure_factors(l2, g2, r2, code, 0.71f);
    // Only the moduli are compared. Moving the origin by a quarter along the three axes turns each
    // phase by (h+k+l)/4 of a turn, 180 degrees for (1,1,0), so the real and imaginary parts
    // differ by design.
    for (std::size_t k = 0; k < r1.Ref.size(); ++k)
      ASSERT_NEAR(r1.Ref[k].F_Calc, r2.Ref[k].F_Calc, 1e-4f * (r2.Ref[k].F_Calc + 1.0f)) << code << " " << k;
  }
}

TEST_F(StructureFactorValues, RefreshesEqualAFullCalculation) {
  const Structure st = structures()[4];
  cs::Group_Symmetry_Type g;
  cm::Cell_Type cell;
  setup(st, g, cell);
  // "TH" refreshes occupancy and isotropic B, "CO" the coordinates. The anisotropic tensor belongs
  // to "CO" as well, because it is turned with each operator and so has to be summed together with
  // the positions. The second case also shows that the case of the letters is ignored.
  struct Case {
    const char* part;
    void (*change)(al::Structure_Atom_Type&);
  } cases[] = {
      {"TH", [](al::Structure_Atom_Type& a) { a.occ = 0.35f; }},
      {"th", [](al::Structure_Atom_Type& a) { a.biso = 1.7f; }},
      {"CO", [](al::Structure_Atom_Type& a) { a.x = {0.3f, 0.12f, 0.55f}; }},
      {"CO", [](al::Structure_Atom_Type& a) { a.u[5] = 0.002f; }},
  };
  for (const Case& c : cases) {
    auto atoms = make_list(st.atoms);
    ru::Hkl_List_Type list = sphere_of_reflections(cell, 0.6f, &g);
    sf::init_list_sf_tables(list, atoms, g, "XRA", 1.5406f);
    // Names no wavelength, yet keeps the dispersion terms of the tables prepared for 1.5406 just
    // above.
    sf::list_structure_factors(atoms, g, list, "XRA");
    // The change is made after the first calculation, so the stored contributions of atom 1 are
    // out of date until the refresh.
    c.change(atoms.atom[0]);
    // Atom numbers start at 1, so this names atom[0], the one just changed; the contributions of
    // the other atoms are kept.
    const int changed[] = {1};
    sf::update_structure_factors(list, atoms, g, changed, 1, c.part, "XRA");
    ASSERT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
    // The copy holds the refreshed values; the full calculation then overwrites them, and the
    // refreshed list stays for comparison.
    ru::Hkl_List_Type full = list;
    sf::list_structure_factors(atoms, g, full, "XRA");
    for (std::size_t k = 0; k < list.Ref.size(); ++k) {
      ASSERT_NEAR(list.Ref[k].A_Part, full.Ref[k].A_Part, 1e-6f * (full.Ref[k].F_Calc + 1.0f)) << c.part;
      ASSERT_NEAR(list.Ref[k].B_Part, full.Ref[k].B_Part, 1e-6f * (full.Ref[k].F_Calc + 1.0f)) << c.part;
    }
  }
}

// One refinable parameter of atom 1: its code is its number, its multiplier
// gives the sign.
struct Parameter {
  const char* name;
  float step;
  // Returns a reference, so the same function can shift the parameter in a copy of the atom for
  // the numerical difference.
  float& (*value)(al::Structure_Atom_Type&);
  void (*refine)(al::Structure_Atom_Type&, int code, float mult);
};

TEST_F(StructureFactorValues, DerivativesMatchCentralDifferences) {
  const Parameter parameters[] = {
      {"x", 1e-4f, [](al::Structure_Atom_Type& a) -> float& { return a.x[0]; },
       [](al::Structure_Atom_Type& a, int c, float m) { a.x_code[0] = c, a.x_mult[0] = m; }},
      {"y", 1e-4f, [](al::Structure_Atom_Type& a) -> float& { return a.x[1]; },
       [](al::Structure_Atom_Type& a, int c, float m) { a.x_code[1] = c, a.x_mult[1] = m; }},
      {"z", 1e-4f, [](al::Structure_Atom_Type& a) -> float& { return a.x[2]; },
       [](al::Structure_Atom_Type& a, int c, float m) { a.x_code[2] = c, a.x_mult[2] = m; }},
      {"occ", 1e-3f, [](al::Structure_Atom_Type& a) -> float& { return a.occ; },
       [](al::Structure_Atom_Type& a, int c, float m) { a.occ_code = c, a.occ_mult = m; }},
      {"B", 1e-3f, [](al::Structure_Atom_Type& a) -> float& { return a.biso; },
       [](al::Structure_Atom_Type& a, int c, float m) { a.biso_code = c, a.biso_mult = m; }},
  };
  std::vector<Parameter> all(std::begin(parameters), std::end(parameters));
  for (int j = 0; j < 6; ++j) {
    static const char* names[] = {"b11", "b22", "b33", "b12", "b13", "b23"};
    static float& (*values[])(al::Structure_Atom_Type&) = {
        [](al::Structure_Atom_Type& a) -> float& { return a.u[0]; },
        [](al::Structure_Atom_Type& a) -> float& { return a.u[1]; },
        [](al::Structure_Atom_Type& a) -> float& { return a.u[2]; },
        [](al::Structure_Atom_Type& a) -> float& { return a.u[3]; },
        [](al::Structure_Atom_Type& a) -> float& { return a.u[4]; },
        [](al::Structure_Atom_Type& a) -> float& { return a.u[5]; }};
    static void (*refines[])(al::Structure_Atom_Type&, int, float) = {
        [](al::Structure_Atom_Type& a, int c, float m) { a.u_code[0] = c, a.u_mult[0] = m; },
        [](al::Structure_Atom_Type& a, int c, float m) { a.u_code[1] = c, a.u_mult[1] = m; },
        [](al::Structure_Atom_Type& a, int c, float m) { a.u_code[2] = c, a.u_mult[2] = m; },
        [](al::Structure_Atom_Type& a, int c, float m) { a.u_code[3] = c, a.u_mult[3] = m; },
        [](al::Structure_Atom_Type& a, int c, float m) { a.u_code[4] = c, a.u_mult[4] = m; },
        [](al::Structure_Atom_Type& a, int c, float m) { a.u_code[5] = c, a.u_mult[5] = m; }};
    // Adds the six tensor components behind the five other parameters, eleven in all. A
    // parameter's place in this list, plus one, becomes its code, so d[p] belongs to all[p].
    all.push_back({names[j], 1e-4f, values[j], refines[j]});
  }
  const tlvr::math_3d::Vec3<int> reflections[] = {{1, 2, 3}, {2, -1, 1}, {3, 0, 2}};
  // One group without inversion, one with it at the origin and one with it off the origin, since
  // the sums are reduced differently in each.
  for (const Structure& st : {structures()[4], structures()[1], structures()[5]}) {
    cs::Group_Symmetry_Type g;
    cm::Cell_Type cell;
    setup(st, g, cell);
    // With zero occupancy the atom adds nothing to F, yet the derivative by occupancy is generally
    // not zero. It therefore cannot be obtained by dividing the atom's contribution by its
    // occupancy.
    for (float occ1 : {st.atoms[0].occ, 0.0f}) {
      auto atoms = make_list(st.atoms);
      // Tensor and isotropic B are both active on atom 1, so the derivative of either has to carry
      // the factor of the other.
      atoms.atom[0] = aniso(atoms.atom[0], {0.004f, 0.005f, 0.006f, 0.001f, -0.0005f, 0.0008f});
      atoms.atom[0].occ = occ1;
      atoms.atom[0].biso = 0.4f;
      for (std::size_t p = 0; p < all.size(); ++p)
        all[p].refine(atoms.atom[0], static_cast<int>(p) + 1, p % 3 == 1 ? -0.5f : 1.0f);
      sf::init_single_sf_tables(atoms, "XRA", 1.5406f);
      ASSERT_FALSE(sf::err_sfac);
      for (const auto& h : reflections)
        for (const char* mode : {"S", "P"}) {
          const float s = ru::hs_i(h, cell), s2 = s * s;
          std::vector<float> d(all.size(), 0.0f);
          float q = 0.0f;
          sf::single_structure_factor(mode, "X", h, s2, atoms, g, q, d);
          for (std::size_t p = 0; p < all.size(); ++p) {
            // Central difference of the double-precision calculation over all operators.
            auto q_ref = [&](double delta) {
              // Shifts a copy, so the steps of successive parameters do not add up. The coordinate
              // is a float with a spacing of about 3e-8 near 0.3, small against the step of 1e-4.
              auto moved = atoms;
              all[p].value(moved.atom[0]) += static_cast<float>(delta);
              const double fp = std::norm(reference_f(moved, g, h, s, Probe::xray, 1.5406f));
              const double fm = std::norm(reference_f(moved, g, {-h[0], -h[1], -h[2]}, s, Probe::xray, 1.5406f));
              // In mode "P" the intensity is the mean over h and -h, so its derivative has to be
              // differenced from that same mean.
              return mode[0] == 'P' ? 0.5 * (fp + fm) : fp;
            };
            const float step = all[p].step;
            // The multiplier enters through its sign alone: y, B, b33 and b23 were given -0.5, and
            // the expected derivative is multiplied by -1, not by -0.5.
            const double numeric = (q_ref(step) - q_ref(-step)) / (2.0 * step) * (p % 3 == 1 ? -1.0 : 1.0);
            // The term in q is needed where the true derivative is close to zero, for there the
            // difference of two nearly equal intensities leaves an error that grows with the
            // intensity.
            EXPECT_NEAR(d[p], numeric, 1e-3 * std::fabs(numeric) + 1e-4 * q + 1e-6)
                << st.name << " " << all[p].name << " occ " << occ1 << " mode " << mode << " h " << h[0] << h[1]
                << h[2];
          }
          // The list form gives the same value and derivatives.
          ru::Hkl_List_Type one;
          one.Ref.push_back({});
          one.Ref[0].Hkl = h;
          one.Ref[0].Stl = s;
          one.Num_Refs = 1;
          // Fills the tables for a list of this one reflection without a calculation; the
          // derivatives are then asked for by the reflection's number, counted from 1.
          sf::prepare_list_tables(one, atoms, g, "XRA", 1.5406f);
          std::vector<float> dl(all.size(), 0.0f);
          float ql = 0.0f;
          sf::list_reflection_structure_factor(mode, "X", 1, s2, atoms, g, ql, dl);
          ASSERT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
          EXPECT_NEAR(ql, q, 1e-5f * q + 1e-6f);
          for (std::size_t p = 0; p < all.size(); ++p)
            EXPECT_NEAR(dl[p], d[p], 1e-4f * std::fabs(d[p]) + 1e-5f * q + 1e-5f) << all[p].name;
          // Puts the single-reflection tables back, as the list tables have just displaced them
          // and the next mode or reflection starts with a single evaluation.
          sf::init_single_sf_tables(atoms, "XRA", 1.5406f);
        }
    }
  }
}

}  // namespace
