// Propagation-vector groups: lattice equivalence, the group of k with its star
// and cosets against an explicit computation, and the report.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "reflections_test_groups.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // set_epsg
#include "tlvr_propagation_vectors.h"
#include "tlvr_reflections_utilities.h"

using namespace tlvr::propagation_vectors;
using reflections_test_groups::group_from_hall;
using tlvr::reflections_utilities::hr_r;

namespace {

// d belongs to the reciprocal lattice: integral, and integral products with
// every centring translation of the group.
bool in_reciprocal_lattice(const Vec3<float>& d, const Group_Symmetry_Type& g) {
  auto integral = [](double x) { return std::fabs(x - std::round(x)) < 1e-4; };
  for (float x : d)
    if (!integral(x)) return false;
  for (const Vec3<float>& t : g.Latt_trans)
    if (!integral(double(d[0]) * t[0] + double(d[1]) * t[1] + double(d[2]) * t[2])) return false;
  return true;
}

// Checks gk against the star and stabiliser computed directly from the
// point operations; returns the number of arms.
void expect_consistent(const Vec3<float>& k, const Group_Symmetry_Type& g, const Kvector_Group_Type& gk) {
  const int n = g.Centro_Code == 1 ? g.Num_Reduced : 2 * g.Num_Reduced;
  std::vector<Vec3<float>> star;
  int stabiliser = 0;
  for (int i = 0; i < n; ++i) {
    const Vec3<float> image = hr_r(k, g.SymOp[static_cast<std::size_t>(i)]);
    const Vec3<float> d{image[0] - k[0], image[1] - k[1], image[2] - k[2]};
    if (in_reciprocal_lattice(d, g)) ++stabiliser;
    bool known = false;
    for (const Vec3<float>& s : star) {
      const Vec3<float> e{image[0] - s[0], image[1] - s[1], image[2] - s[2]};
      known = known || in_reciprocal_lattice(e, g);
    }
    if (!known) star.push_back(image);
  }
  EXPECT_EQ(gk.Num_Gk, stabiliser);
  EXPECT_EQ(gk.Num_Arms, static_cast<int>(star.size()));
  EXPECT_EQ(gk.Num_Gk * gk.Num_Arms, n);
  // Every operator appears once in the coset table, in the column of the arm
  // it sends k to.
  std::multiset<int> ops;
  for (int i = 0; i < gk.Num_Arms; ++i)
    for (int j = 0; j < 48 && gk.Coset_Table[j][i] != 0; ++j) {
      const int op = gk.Coset_Table[j][i];
      ops.insert(op);
      const Vec3<float> image = hr_r(k, g.SymOp[static_cast<std::size_t>(op - 1)]);
      const Vec3<float> arm = gk.Star_Arms[static_cast<std::size_t>(i)];
      EXPECT_TRUE(in_reciprocal_lattice({image[0] - arm[0], image[1] - arm[1], image[2] - arm[2]}, g));
    }
  EXPECT_EQ(static_cast<int>(ops.size()), n);
  EXPECT_EQ(static_cast<int>(std::set<int>(ops.begin(), ops.end()).size()), n);
  for (int i = 1; i <= gk.Num_Arms; ++i) EXPECT_EQ(gk.Op_Index[192 - i], gk.Coset_Table[0][i - 1]);
  for (int i = 1; i < gk.Num_Gk; ++i) EXPECT_LT(gk.Op_Index[i - 1], gk.Op_Index[i]);
}

}  // namespace

TEST(PropagationVectors, EquivalenceModuloTheReciprocalLattice) {
  struct Case { Vec3<float> k; const char* lattice; bool minus_k; };
  const Case cases[] = {
      {{0.5f, 0, 0}, "P", true},     {{0.5f, 0, 0}, "C", false},      {{0.5f, 0, 0}, "a", true},
      {{1 / 3.0f, 1 / 3.0f, 0}, "P", false}, {{0.5f, 0.5f, 0}, "R", true}, {{0.5f, 0, 0}, "R", false},
      {{0.5f, 0.5f, 0.5f}, "F", true}, {{0, 0, 0.5f}, "F", false}, {{0, 0, 1}, "F", true},        {{0.5f, 0.5f, 0.5f}, "I", false},
      {{0, 0, 0}, "X", false},
  };
  for (const Case& c : cases) EXPECT_EQ(k_matches_minus_k(c.k, c.lattice), c.minus_k) << c.lattice << c.k[0];
  EXPECT_TRUE(k_equivalent_mod_lattice({0.25f, 0, 0}, {1.25f, 1.0f, 0}, "C"));
  EXPECT_FALSE(k_equivalent_mod_lattice({0.25f, 0, 0}, {1.25f, 0, 0}, "C"));
  // Unconventional centring: decided by the centring vectors when given.
  const std::vector<Vec3<float>> z{{0, 0, 0}, {0.5f, 0.5f, 0}};
  EXPECT_TRUE(k_equivalent_mod_lattice({0.3f, 0, 0}, {0.3f, 0, 0}, "Z"));
  EXPECT_FALSE(k_equivalent_mod_lattice({0.3f, 0, 0}, {1.3f, 0, 0}, "Z"));
  EXPECT_TRUE(k_equivalent_mod_lattice({0.3f, 0, 0}, {1.3f, 1.0f, 0}, "Z", z));
  EXPECT_FALSE(k_equivalent_mod_lattice({0.3f, 0, 0}, {1.3f, 0, 0}, "Z", z));
}

TEST(PropagationVectors, StarsAgreeWithAnExplicitComputation) {
  const Group_Symmetry_Type p4mmm = group_from_hall("-P 4 2", 123, "4/mmm", "Tetragonal");
  const Group_Symmetry_Type fm3m = group_from_hall("-F 4 2 3", 225, "m-3m", "Cubic");
  const Group_Symmetry_Type pnnn = group_from_hall("P 2 2 -1n", 48, "mmm", "Orthorhombic");
  struct Case { const Group_Symmetry_Type* g; Vec3<float> k; int gk, arms; bool minus; };
  const Case cases[] = {
      {&p4mmm, {0, 0, 0.5f}, 16, 1, true},
      {&p4mmm, {0.5f, 0, 0}, 8, 2, true},
      {&p4mmm, {0.1f, 0.2f, 0.3f}, 1, 16, false},
      {&fm3m, {0.5f, 0.5f, 0.5f}, 12, 4, true},
      {&fm3m, {1, 0, 0}, 16, 3, true},
      {&fm3m, {0, 0, 0}, 48, 1, true},
      {&pnnn, {0.5f, 0.5f, 0}, 8, 1, true},
  };
  Kvector_Group_Type gk;
  for (const Case& c : cases) {
    build_k_group(c.k, *c.g, gk);
    EXPECT_EQ(gk.Num_Gk, c.gk) << c.g->Hall_Symbol << " " << c.k[0] << c.k[1] << c.k[2];
    EXPECT_EQ(gk.Num_Arms, c.arms) << c.g->Hall_Symbol;
    EXPECT_EQ(gk.Minus_K_Equiv, c.minus) << c.g->Hall_Symbol;
    expect_consistent(c.k, *c.g, gk);
    EXPECT_EQ(gk.Parent_Group, *c.g);
  }
  // The arms of the L point of the face-centred cell.
  build_k_group({0.5f, 0.5f, 0.5f}, fm3m, gk);
  for (int i = 0; i < gk.Num_Arms; ++i)
    for (float x : gk.Star_Arms[static_cast<std::size_t>(i)]) EXPECT_FLOAT_EQ(std::fabs(x), 0.5f);
  // A second build for another vector starts afresh.
  Kvector_Group_Type fresh;
  build_k_group({0.1f, 0.2f, 0.3f}, p4mmm, gk);
  build_k_group({0.1f, 0.2f, 0.3f}, p4mmm, fresh);
  EXPECT_EQ(gk.Coset_Table, fresh.Coset_Table);
  EXPECT_EQ(gk.Op_Index, fresh.Op_Index);
}

TEST(PropagationVectors, UnconventionalCentringUsesTheGroupsVectors) {
  // P 4/m m m with the extra centring (1/2 1/2 0), named Z: the star of
  // (1/2 1/2 0)-type vectors behaves as in the C-centred description.
  Group_Symmetry_Type g = group_from_hall("-C 4 2", 123, "4/mmm", "Tetragonal");
  Group_Symmetry_Type z = g;
  z.Latt_Letter = 'Z';
  Kvector_Group_Type gc, gz;
  build_k_group({1.0f, 0.0f, 0.0f}, g, gc);
  build_k_group({1.0f, 0.0f, 0.0f}, z, gz);
  EXPECT_EQ(gz.Num_Arms, gc.Num_Arms);
  EXPECT_EQ(gz.Num_Gk, gc.Num_Gk);
  EXPECT_LT(gz.Num_Arms, 2 * g.Num_Reduced);
}

TEST(PropagationVectors, OperatorImages) {
  const Group_Symmetry_Type p4 = group_from_hall("P 4", 75, "4/m", "Tetragonal");
  Kvector_Group_Type gk;
  build_k_group({0, 0, 0.5f}, p4, gk);
  ASSERT_EQ(gk.Num_Gk, 4);
  EXPECT_TRUE(k_in_operator_images({0.1f, 0.2f, 0.0f}, {-0.2f, 0.1f, 0.0f}, gk) ||
              k_in_operator_images({0.1f, 0.2f, 0.0f}, {0.2f, -0.1f, 0.0f}, gk));
  EXPECT_FALSE(k_in_operator_images({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, -0.3f}, gk));
  EXPECT_TRUE(k_in_operator_images({0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}, gk, true));
}

TEST(PropagationVectors, Report) {
  const Group_Symmetry_Type p2 = group_from_hall("P 2y", 3, "2/m", "Monoclinic", "b1");
  Kvector_Group_Type gk;
  build_k_group({0.3f, 0.0f, 0.0f}, p2, gk);
  std::string out;
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    print_k_group(gk);
    out = r.output();
  }
  const std::string expected =
      "\n"
      "      PROPAGATION VECTOR GROUP INFORMATION\n"
      "      ====================================\n"
      "\n"
      " => The input propagation vector is: K=(  0.3000  0.0000  0.0000 )\n"
      " => K .. IS NOT .. equivalent to -K \n"
      " => The operators following the k-vectors constitute the co-set decomposition G[Gk]\n"
      "    The list of equivalent k-vectors are also given on the right of operators.     \n"
      " => The star of K is formed by the following   2 vectors:\n"
      "\n"
      "\n"
      "           k_1  = (  0.3000  0.0000  0.0000 )    Op: (  1) x,y,z\n"
      "\n"
      "  Eqv. -K: k_2  = ( -0.3000  0.0000  0.0000 )    Op: (  2) -x,y,-z\n"
      "\n"
      " => G_k has the following symmetry operators: \n"
      "\n"
      "      1 SYMM(  1) = x,y,z\n"
      "\n"
      " => The original space group is non-centrosymmetric and K is not equivalent to -K\n"
      "    If the vector k=-K does not appear within the arm of the K-vector, the propagation\n"
      "    vector k=-K should be included in applications where final vector components have \n"
      "    to be real values.   \n"
      "\n";
  EXPECT_EQ(out, expected);
  // A centrosymmetric group: no closing note; cosets list their other members.
  const Group_Symmetry_Type p2m = group_from_hall("-P 2y", 10, "2/m", "Monoclinic", "b1");
  build_k_group({0.3f, 0.0f, 0.0f}, p2m, gk);
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    print_k_group(gk, 6);
    out = r.output();
  }
  EXPECT_EQ(out.find("non-centrosymmetric"), std::string::npos);
  EXPECT_NE(out.find("\n" + std::string(49, ' ') + "Op: (  "), std::string::npos);
  EXPECT_NE(out.find("Op: (  4) x,-y,z    -> (   0.3000  0.0000  0.0000 )\n"), std::string::npos) << out;
}

TEST(PropagationVectors, StarsOfGroupsFromTheConstructor) {
  struct Case { const char* symbol; Vec3<float> k; int gk, arms; };
  const Case cases[] = {{"P 4/m m m", {0, 0, 0.5f}, 16, 1}, {"F m -3 m", {0.5f, 0.5f, 0.5f}, 12, 4},
                        {"I a -3 d", {0, 0, 1}, 48, 1}, {"I a -3 d", {0.5f, 0.5f, 0}, 8, 6}, {"R -3 m", {0, 0, 1.5f}, 12, 1}};
  for (const Case& c : cases) {
    Group_Symmetry_Type g;
    tlvr::crystallographic_symmetry::set_spacegroup(c.symbol, g);
    ASSERT_FALSE(tlvr::crystallographic_symmetry::symm_error) << c.symbol;
    Kvector_Group_Type gk;
    build_k_group(c.k, g, gk);
    EXPECT_EQ(gk.Num_Gk, c.gk) << c.symbol;
    EXPECT_EQ(gk.Num_Arms, c.arms) << c.symbol;
    expect_consistent(c.k, g, gk);
  }
}

// The kind of every vector at 0 to 2e-3 from 1/2, 1/3, 1/4 and 0 along each
// axis, on either side, by the one rule: a component within 5e-6 of m/n (n
// = 1..4) stands for m/n. Offsets up to 1e-6 stand for the fraction: the
// vector is commensurate, repeats in n cells along its axis, is equivalent to
// its opposite at 1/2 and 0 and to the zero vector at 0; offsets from 1e-5
// on are incommensurate, equivalent to nothing but themselves (within a
// lattice vector). The decisions agree with one another and do not change
// with the process-wide tolerance of the numerics module. Before, 2k whole
// within that tolerance decided k = -k while the magnetic CIF took n k whole
// within 2e-3 for its cell.
TEST(PropagationVectors, TheKindOfEveryVectorNearAFractionByOneRule) {
  struct Base {
    float value;
    long twelfths;
    int cells;
  };
  const Base bases[] = {{0.5f, 6, 2}, {1.0f / 3.0f, 4, 3}, {0.25f, 3, 4}, {0.0f, 0, 1}};
  const float offsets[] = {0.0f, 1e-7f, 1e-6f, 1e-5f, 1e-4f, 1e-3f, 2e-3f};
  for (const bool widened : {false, true}) {
    if (widened) tlvr::math_general::set_epsg(0.001f);
    for (const Base& b : bases)
      for (const float offset : offsets)
        for (const float side : {1.0f, -1.0f})
          for (std::size_t axis = 0; axis < 3; ++axis) {
            Vec3<float> k{};
            k[axis] = b.value + side * offset;
            const std::string what = std::to_string(b.value) + (side > 0 ? " + " : " - ") + std::to_string(offset) +
                                     " along axis " + std::to_string(axis + 1) + (widened ? ", epsg 0.001" : "");
            const bool commensurate = offset <= 1e-6f;
            const std::optional<std::array<long, 3>> t = k_twelfths(k);
            ASSERT_EQ(t.has_value(), commensurate) << what;
            const std::optional<std::array<int, 3>> cells = k_repeat_cells(k);
            ASSERT_EQ(cells.has_value(), commensurate) << what;
            if (commensurate) {
              for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_EQ((*t)[c], c == axis ? b.twelfths : 0) << what;
                EXPECT_EQ((*cells)[c], c == axis ? b.cells : 1) << what;
              }
              const Vec3<float> p = k_commensurate_point(k);
              EXPECT_EQ(p[axis], b.value) << what;
            } else {
              EXPECT_EQ(k_commensurate_point(k), k) << what;
            }
            const bool half_or_zero = b.twelfths % 6 == 0;
            EXPECT_EQ(k_matches_minus_k(k, "P"), commensurate && half_or_zero) << what;
            EXPECT_EQ(k_equivalent_mod_lattice(k, {-k[0], -k[1], -k[2]}, "P"), k_matches_minus_k(k, "P")) << what;
            EXPECT_EQ(k_on_reciprocal_lattice(k, "P"), commensurate && b.twelfths == 0) << what;
            EXPECT_EQ(k_stands_for_zero(k), commensurate && b.twelfths == 0) << what;
            // A lattice vector away: the same vector on P, not on I unless
            // the vector added is one of I's.
            Vec3<float> shifted = k, diagonal = k;
            shifted[axis] += 1.0f;
            diagonal[axis] += 1.0f;
            diagonal[(axis + 1) % 3] += 1.0f;
            EXPECT_TRUE(k_equivalent_mod_lattice(k, shifted, "P")) << what;
            EXPECT_FALSE(k_equivalent_mod_lattice(k, shifted, "I")) << what;
            EXPECT_TRUE(k_equivalent_mod_lattice(k, diagonal, "I")) << what;
            // Another vector of the grid on the same axis is another vector.
            Vec3<float> other = k;
            other[axis] += 0.1f;
            EXPECT_FALSE(k_equivalent_mod_lattice(k, other, "P")) << what;
            // The decisions hold together.
            if (k_on_reciprocal_lattice(k, "P")) {
              EXPECT_TRUE(k_matches_minus_k(k, "P")) << what;
            }
            if (k_matches_minus_k(k, "P")) {
              ASSERT_TRUE(cells.has_value()) << what;
              for (int n : *cells) EXPECT_LE(n, 2) << what;
            }
          }
    tlvr::math_general::set_epsg_default();
  }
  // The vectors of the issue: all incommensurate, none written on a cell.
  for (const Vec3<float>& k : std::vector<Vec3<float>>{{0.50001f, 0, 0}, {0.501f, 0, 0}, {0.500005f, 0, 0},
                                                       {0.5f, 0.50001f, 0}, {0.49999f, 0, 0}, {0.0001f, 0, 0},
                                                       {0.001f, 0, 0}, {1.001f, 0, 0}, {0.50000787f, 0, 0}}) {
    EXPECT_FALSE(k_repeat_cells(k).has_value()) << k[0] << " " << k[1];
    EXPECT_FALSE(k_matches_minus_k(k, "P")) << k[0] << " " << k[1];
    EXPECT_FALSE(k_matches_minus_k(k, "I")) << k[0] << " " << k[1];
  }
  // Centred lattices decide on the point: (1 0 0) is its own opposite in I
  // but not one of its lattice vectors; (1/2 1/2 1/2) is not, 1e-6 away either.
  EXPECT_TRUE(k_matches_minus_k({1.000001f, 0, 0}, "I"));
  EXPECT_FALSE(k_on_reciprocal_lattice({1.000001f, 0, 0}, "I"));
  EXPECT_FALSE(k_matches_minus_k({0.5f, 0.5f, 0.500001f}, "I"));
  EXPECT_TRUE(k_on_reciprocal_lattice({1.0f, 0.999999f, 0.0f}, "I"));
}

// The star of a vector by the rule: an image under an operator equivalent
// to the other vector.
TEST(PropagationVectors, TheStarOfAVectorByTheRule) {
  const Group_Symmetry_Type p4 = group_from_hall("P 4", 75, "4/m", "Tetragonal");
  EXPECT_TRUE(k_in_star({0.5f, 0, 0}, {0, 0.500001f, 0}, p4));
  EXPECT_TRUE(k_in_star({0.1f, 0.2f, 0}, {-0.2f, 0.1f, 0}, p4));
  EXPECT_FALSE(k_in_star({0.5f, 0, 0}, {0, 0.50001f, 0}, p4));
  EXPECT_FALSE(k_in_star({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, -0.3f}, p4));
  EXPECT_TRUE(k_in_star({0.1f, 0.2f, 0.3f}, {1.1f, 0.2f, 0.3f}, p4));
  EXPECT_TRUE(k_in_star({0, 0, 0}, {0, 1.0f, 0}, p4));
}
