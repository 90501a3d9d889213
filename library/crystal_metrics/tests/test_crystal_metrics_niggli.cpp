// Niggli reduction, primitive cells and the transformation search: textbook
// reductions, invariants of the reduced cell and the matrices that relate
// the cells.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_cells.h"
#include "tool_tests.h"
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

namespace {

float determinant(const Mat3<float>& t) {
  return t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) - t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
         t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
}

// Cells far from their reduced form: a random triclinic cell given in the
// setting of a random product of shears (entries well beyond -2..2).
std::vector<std::array<float, 6>> skewed_cells(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> length(2.5f, 9.0f), angle(62.0f, 118.0f);
  std::uniform_int_distribution<int> axis(0, 2), shift(-2, 2);
  std::vector<std::array<float, 6>> cells;
  while (static_cast<int>(cells.size()) < count) {
    const Cell_Type base = make_cell({length(random), length(random), length(random)},
                                     {angle(random), angle(random), angle(random)});
    if (!is_a_cell(base)) continue;
    Mat3<float> t = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int k = 0; k < 3; ++k) {
      const int i = axis(random), j = (i + 1 + axis(random) % 2) % 3;
      const float m = static_cast<float>(shift(random));
      for (int c = 0; c < 3; ++c) t[i][c] += m * t[j][c];
    }
    Cell_Type skewed;
    change_setting_cell(base, t, skewed);
    if (!is_a_cell(skewed) || skewed.Lengths[0] > 30.0f || skewed.Lengths[1] > 30.0f || skewed.Lengths[2] > 30.0f)
      continue;
    cells.push_back({skewed.Lengths[0], skewed.Lengths[1], skewed.Lengths[2], skewed.Angles[0], skewed.Angles[1],
                     skewed.Angles[2]});
  }
  return cells;
}

}  // namespace

// Angles that enclose a volume make a cell however close they come to a
// flat one; angles that enclose none are refused.
TEST(NiggliReduction, EveryCellWithAVolumeIsReduced) {
  struct Case {
    std::array<float, 6> cell;
    bool accepted;
  };
  const Case cases[] = {
      {{13.0709f, 14.8280f, 12.2755f, 27.4347f, 84.4325f, 57.8234f}, true},  // 249.38 A^3
      {{5, 5, 5, 30, 30, 59.5f}, true},                                      // 7.62 A^3
      {{28.5972f, 36.4023f, 25.0717f, 166.8697f, 170.1174f, 6.5371f}, true},
      {{3, 4, 5, 60, 60, 119}, true},
      {{3, 4, 5, 30, 30, 70}, false},
      {{3, 4, 5, 60, 60, 120}, false},  // flat
      {{3, 4, 5, 90, 90, 180}, false},
      {{3, 4, 5, 170, 170, 170}, false},
      {{3, 4, 5, 0, 90, 90}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.cell[3] << " " << k.cell[4] << " " << k.cell[5]);
    float a = k.cell[0], b = k.cell[1], c = k.cell[2], al = k.cell[3], be = k.cell[4], ga = k.cell[5];
    Cell_Type reduced;
    Mat3<float> t{};
    niggli_cell_params(a, b, c, al, be, ga, nullptr, &reduced, &t);
    EXPECT_EQ(!crys_error, k.accepted) << crys_error_text;
    if (!k.accepted) {
      EXPECT_EQ(crys_error_text, " The provided angles cannot set a unit cell!");
    }
  }
}

// The transformation returned with the reduced cell maps the given cell onto
// it, for cells whose reduced axes lie far from the given ones: an integer
// matrix of determinant +1 whose change of setting gives the reduced cell,
// which satisfies the conditions of the reduced form.
TEST(NiggliReduction, TheTransformationMapsTheGivenCellOntoTheReducedOne) {
  std::vector<std::array<float, 6>> cells = skewed_cells(20270102u, 200);
  cells.push_back({28.5972f, 36.4023f, 25.0717f, 166.8697f, 170.1174f, 6.5371f});
  cells.push_back({13.0709f, 14.8280f, 12.2755f, 27.4347f, 84.4325f, 57.8234f});
  int far = 0;
  for (const std::array<float, 6>& p : cells) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2] << " " << p[3] << " " << p[4] << " " << p[5]);
    std::array<float, 6> q = p;
    Cell_Type reduced;
    Mat3<float> t{};
    niggli_cell_abc(q, nullptr, &reduced, &t);
    ASSERT_FALSE(crys_error) << crys_error_text;
    for (const auto& row : t)
      for (float v : row) EXPECT_EQ(v, std::round(v));
    EXPECT_EQ(determinant(t), 1.0f);
    bool beyond_two = false;
    for (const auto& row : t)
      for (float v : row) beyond_two = beyond_two || std::abs(v) > 2.0f;
    far += beyond_two ? 1 : 0;
    const Cell_Type given = make_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]});
    Cell_Type mapped;
    change_setting_cell(given, t, mapped);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(mapped.Lengths[i], reduced.Lengths[i], 2e-4f * reduced.Lengths[i]) << "length " << i + 1;
      EXPECT_NEAR(mapped.Angles[i], reduced.Angles[i], 0.02f) << "angle " << i + 1;
    }
    const float A = reduced.GD[0][0], B = reduced.GD[1][1], C = reduced.GD[2][2];
    const float tol = 1e-3f * C;
    EXPECT_LE(A, B + tol);
    EXPECT_LE(B, C + tol);
    EXPECT_LE(std::abs(2 * reduced.GD[1][2]), B + tol);
    EXPECT_LE(std::abs(2 * reduced.GD[0][2]), A + tol);
    EXPECT_LE(std::abs(2 * reduced.GD[0][1]), A + tol);
  }
  // The sample reaches matrices the search over -2..2 cannot give.
  EXPECT_GT(far, 10);
}

// Our reduced cells are cctbx's, for the same skewed cells.
TEST(NiggliReduction, ReducedCellsAgreeWithCctbx) {
  const tool_tests::Scratch_Directory dir("niggli_cctbx");
  std::vector<std::array<float, 6>> cells = skewed_cells(7u, 60);
  cells.push_back({28.5972f, 36.4023f, 25.0717f, 166.8697f, 170.1174f, 6.5371f});
  cells.push_back({13.0709f, 14.8280f, 12.2755f, 27.4347f, 84.4325f, 57.8234f});
  cells.push_back({5, 5, 5, 30, 30, 59.5f});
  std::ostringstream script;
  script.precision(9);
  script << "import sys\n"
            "try:\n"
            "    from cctbx import uctbx\n"
            "except ImportError:\n"
            "    sys.exit(77)\n"
            "for p in [\n";
  for (const auto& p : cells)
    script << "  (" << p[0] << "," << p[1] << "," << p[2] << "," << p[3] << "," << p[4] << "," << p[5] << "),\n";
  script << "]:\n"
            "    print(' '.join('%.8f' % v for v in uctbx.unit_cell(p).niggli_cell().parameters()))\n";
  tool_tests::write_file(dir / "reduce.py", script.str());
  const tool_tests::Program_Run run =
      tool_tests::run_program("/usr/bin/python3", {(dir / "reduce.py").string()}, "", dir.path, 120);
  if (run.status == 77 || run.status == 127) GTEST_SKIP() << "no python3 with cctbx: " << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream out(run.output);
  for (const std::array<float, 6>& p : cells) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2] << " " << p[3] << " " << p[4] << " " << p[5]);
    std::array<double, 6> theirs{};
    for (double& v : theirs) out >> v;
    ASSERT_FALSE(out.fail());
    std::array<float, 6> ours = p;
    niggli_cell_abc(ours);
    ASSERT_FALSE(crys_error) << crys_error_text;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(ours[i], theirs[i], 2e-4 * theirs[i]) << "length " << i + 1;
      EXPECT_NEAR(ours[i + 3], theirs[i + 3], 0.02) << "angle " << i + 1;
    }
  }
}
