// Niggli reduction, primitive cells and the transformation search: textbook
// reductions, invariants of the reduced cell and the matrices that relate
// the cells.
#include <gtest/gtest.h>

#include <cmath>

#include "crystal_cells.h"
#include "tlvr_crystal_metrics.h"

using namespace tlvr::crystal_metrics;
using crystal_cells::make_cell;

namespace {

void expect_parameters(const Cell_Type& c, const Vec3<float>& l, const Vec3<float>& a, float tol_l = 1e-4f,
                       float tol_a = 2e-3f) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.Lengths[i], l[i], tol_l) << "length " << i + 1;
    EXPECT_NEAR(c.Angles[i], a[i], tol_a) << "angle " << i + 1;
  }
}

}  // namespace

TEST(NiggliReduction, KnownCells) {
  struct Case {
    Vec3<float> lengths, angles, reduced_lengths, reduced_angles;
  };
  const Case cases[] = {
      {{3, 4, 5}, {90, 90, 90}, {3, 4, 5}, {90, 90, 90}},
      {{5, 4, 6}, {90, 90, 90}, {4, 5, 6}, {90, 90, 90}},
      {{3, 4, 5}, {90, 120, 90}, {3, 4, 4.3589f}, {90, 96.587f, 90}},
      // The F-centred cube of edge 4 as its 60-degree primitive rhombohedron.
      {{2.828427f, 2.828427f, 2.828427f}, {60, 60, 60}, {2.828427f, 2.828427f, 2.828427f}, {60, 60, 60}},
      // c = (3, 0, 3) over a = (2, 0, 0): c' = c - a = (1, 0, 3), |c'| = sqrt(10),
      // and the obtuse angle of cos 1/sqrt(10).
      {{2, 3, 4.2426407f}, {90, 45, 90}, {2, 3, 3.1622777f}, {90, 108.43495f, 90}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.lengths[0] << " " << k.lengths[1] << " " << k.lengths[2] << " "
                                    << k.angles[1]);
    std::array<float, 6> p = {k.lengths[0], k.lengths[1], k.lengths[2], k.angles[0], k.angles[1], k.angles[2]};
    Cell_Type reduced;
    Mat3<float> t{};
    niggli_cell_abc(p, nullptr, &reduced, &t);
    ASSERT_FALSE(crys_error) << crys_error_text;
    expect_parameters(reduced, k.reduced_lengths, k.reduced_angles);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[static_cast<std::size_t>(i)], k.reduced_lengths[i], 1e-4f);
      EXPECT_NEAR(p[static_cast<std::size_t>(i + 3)], k.reduced_angles[i], 2e-3f);
    }
    // The reduction keeps the lattice: same volume, and the matrix found
    // takes the given cell onto the reduced one.
    const Cell_Type given = make_cell(k.lengths, k.angles);
    EXPECT_NEAR(reduced.Dir_Vol, given.Dir_Vol, 1e-4f * given.Dir_Vol);
    Cell_Type mapped;
    change_setting_cell(given, t, mapped);
    expect_parameters(mapped, reduced.Lengths, reduced.Angles, 2e-3f, 2e-2f);
    // A reduced cell stays as it is.
    Cell_Type again;
    niggli_cell_type(reduced, nullptr, &again);
    expect_parameters(again, reduced.Lengths, reduced.Angles);
  }
}

TEST(NiggliReduction, ConditionsOfTheReducedForm) {
  // Triclinic cells given in skewed settings: the reduced form satisfies
  // A <= B <= C, |xi| <= B, |eta| <= A, |zeta| <= A and keeps the volume.
  const Mat3<float> skews[] = {{{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}}},
                               {{{1, 0, 0}, {0, 1, 0}, {2, -1, 1}}},
                               {{{1, 2, 0}, {0, 1, 0}, {-1, 1, 1}}}};
  const Cell_Type base = make_cell({4.1f, 5.3f, 6.2f}, {84, 97, 105});
  Cell_Type first;
  bool have_first = false;
  for (const Mat3<float>& s : skews) {
    Cell_Type skewed;
    change_setting_cell(base, s, skewed);
    Niggli_Mat n = {{{skewed.GD[0][0], skewed.GD[1][1], skewed.GD[2][2]},
                     {skewed.GD[1][2], skewed.GD[0][2], skewed.GD[0][1]}}};
    Niggli_Point point{};
    Cell_Type reduced;
    niggli_cell_nigglimat(n, &point, &reduced);
    ASSERT_FALSE(crys_error);
    const float a = n[0][0], b = n[0][1], c = n[0][2];
    EXPECT_LE(a, b + 1e-3f);
    EXPECT_LE(b, c + 1e-3f);
    EXPECT_LE(std::abs(2 * n[1][0]), b + 1e-3f);
    EXPECT_LE(std::abs(2 * n[1][1]), a + 1e-3f);
    EXPECT_LE(std::abs(2 * n[1][2]), a + 1e-3f);
    EXPECT_NEAR(point[0], a / c, 1e-6f);
    EXPECT_NEAR(point[4], 2 * n[1][2] / c, 1e-6f);
    EXPECT_NEAR(reduced.Dir_Vol, base.Dir_Vol, 1e-3f * base.Dir_Vol);
    // Every setting of the lattice reduces to the same cell.
    if (!have_first) {
      first = reduced;
      have_first = true;
    } else {
      expect_parameters(reduced, first.Lengths, first.Angles, 1e-3f, 1e-2f);
    }
  }
}

TEST(NiggliReduction, FrontEnds) {
  // Six parameters: refused angles, accepted ones.
  float a = 3, b = 4, c = 5, al = 30, be = 30, ga = 70;
  niggli_cell_params(a, b, c, al, be, ga);
  EXPECT_TRUE(crys_error);
  EXPECT_EQ(crys_error_text, " The provided angles cannot set a unit cell!");
  EXPECT_EQ(ga, 70.0f);
  al = 60, be = 60, ga = 119;
  niggli_cell_params(a, b, c, al, be, ga);
  EXPECT_FALSE(crys_error);
  // Without a cell the parameters become the reduced ones, with one they stay.
  a = 5, b = 4, c = 6, al = 90, be = 90, ga = 90;
  Cell_Type reduced;
  niggli_cell_params(a, b, c, al, be, ga, nullptr, &reduced);
  EXPECT_EQ(a, 5.0f);
  EXPECT_NEAR(reduced.Lengths[0], 4.0f, 1e-5f);
  niggli_cell_params(a, b, c, al, be, ga);
  EXPECT_NEAR(a, 4.0f, 1e-5f);
  EXPECT_NEAR(b, 5.0f, 1e-5f);

  // A record replaced in place.
  Cell_Type cell = make_cell({3, 4, 5}, {90, 120, 90});
  niggli_cell_type(cell);
  EXPECT_NEAR(cell.Lengths[2], 4.3589f, 1e-4f);

  // Three vectors: coplanar ones are refused, a basis is reduced.
  Cell_Type from_vectors;
  niggli_cell_vect({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &from_vectors);
  EXPECT_TRUE(crys_error);
  EXPECT_EQ(crys_error_text, " The three input vectors are nor linearly independent!");
  niggli_cell_vect({3, 0, 0}, {3, 4, 0}, {0, 0, 5}, nullptr, &from_vectors);
  EXPECT_FALSE(crys_error);
  expect_parameters(from_vectors, {3, 4, 5}, {90, 90, 90});

  // The transformation needs the cell as well.
  Niggli_Mat n = {{{9, 16, 25}, {0, -7.5f, 0}}};
  Mat3<float> untouched = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
  niggli_cell_nigglimat(n, nullptr, nullptr, &untouched);
  EXPECT_EQ(untouched[0][0], 7.0f);
  EXPECT_NEAR(n[0][2], 19.0f, 1e-4f);
}

TEST(PrimitiveCells, CentredLattices) {
  const Cell_Type cubic = make_cell({4, 4, 4}, {90, 90, 90});
  struct Case {
    const char* letter;
    Vec3<float> lengths, angles;
    float volume;
  };
  const float r8 = std::sqrt(8.0f), r12 = std::sqrt(12.0f);
  const Case cases[] = {
      {"F", {r8, r8, r8}, {60, 60, 60}, 16},
      {"I", {4, 4, r12}, {54.7356f, 54.7356f, 90}, 32},
      {" c", {r8, r8, 4}, {90, 90, 90}, 32},
      {"A", {4, r8, r8}, {90, 90, 90}, 32},
      {"b", {r8, 4, r8}, {90, 90, 90}, 32},
      {"P", {4, 4, 4}, {90, 90, 90}, 64},
      {"", {4, 4, 4}, {90, 90, 90}, 64},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.letter);
    Cell_Type p;
    Mat3<float> t;
    get_primitive_cell(k.letter, cubic, p, t);
    expect_parameters(p, k.lengths, k.angles, 1e-4f, 2e-3f);
    EXPECT_NEAR(p.Dir_Vol, k.volume, 1e-3f);
    // The matrix describes the same cell through the change of setting.
    Cell_Type by_matrix;
    change_setting_cell(cubic, t, by_matrix);
    expect_parameters(by_matrix, p.Lengths, p.Angles, 1e-4f, 2e-3f);
  }
  // The primitive rhombohedron of an R lattice in hexagonal axes.
  Cell_Type hex = make_cell({3, 3, 9}, {90, 90, 120}), rh;
  Mat3<float> t;
  get_primitive_cell("R", hex, rh, t);
  EXPECT_NEAR(rh.Dir_Vol, hex.Dir_Vol / 3, 1e-3f);
  EXPECT_NEAR(rh.Lengths[0], rh.Lengths[1], 1e-4f);
  EXPECT_NEAR(rh.Lengths[0], rh.Lengths[2], 1e-4f);
  EXPECT_NEAR(rh.Angles[0], rh.Angles[2], 1e-3f);
}

TEST(TransformationSearch, FirstMatchInLoopOrder) {
  const Cell_Type a = make_cell({3, 4, 5}, {90, 90, 90}), b = make_cell({4, 3, 5}, {90, 90, 90});
  Mat3<float> t{};
  bool ok = false;
  get_transfm_matrix(a, b, t, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(t, (Mat3<float>{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}));
  // No unimodular matrix doubles a volume.
  const Cell_Type doubled = make_cell({6, 4, 5}, {90, 90, 90});
  get_transfm_matrix(a, doubled, t, ok);
  EXPECT_FALSE(ok);
  EXPECT_FLOAT_EQ(t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) - t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                      t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]),
                  1.0f);
}
