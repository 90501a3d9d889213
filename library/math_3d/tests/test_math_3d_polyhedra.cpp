// Polyhedron volumes against solids of known volume, planes, circumcentres
// and fitted sphere centres, and the symmetric 3x3 eigenproblem.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"  // pi

using namespace tlvr::math_3d;

namespace {

// The module keeps its text padded with trailing blanks, so they are cut here before a comparison
// with a plain literal. A leading blank survives, as the convergence message below shows.
std::string message() { return std::string(tlvr::text::trimmed(math3d_error_message)); }

using tlvr::math_general::pi;

using Points = std::vector<Vec3<float>>;

// The points come by value, so the caller's list stays as it was and a temporary can be passed
// directly.
Points shifted(Points p, const Vec3<float>& by) {
  for (auto& v : p)
    for (int i = 0; i < 3; ++i) v[i] += by[i];
  return p;
}

Points cube(float edge) {
  Points p;
  // The three low bits of i pick the signs of x, y and z: i = 5 (binary 101) gives (+, -, +) times
  // edge / 2. Vertices sharing an edge differ in one bit.
  for (int i = 0; i < 8; ++i)
    p.push_back({(i & 1 ? 0.5f : -0.5f) * edge, (i & 2 ? 0.5f : -0.5f) * edge, (i & 4 ? 0.5f : -0.5f) * edge});
  return p;
}

// Two pyramids on a square of area 2, each of height 1, give the volume 2 * (2 * 1 / 3) = 4/3
// expected below.
Points octahedron() { return {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}; }

// Regular dodecahedron of edge 2/phi: the cube (+-1, +-1, +-1) and the cyclic
// permutations of (0, +-1/phi, +-phi). Twelve pentagonal faces.
Points dodecahedron() {
  const float phi = static_cast<float>((1.0 + std::sqrt(5.0)) / 2.0), iphi = 1.0f / phi;
  Points p = cube(2.0f);
  // Four sign pairs times three permutations add 12 points to the 8 of the cube, which makes the
  // 20 vertices.
  for (float s1 : {-1.0f, 1.0f})
    for (float s2 : {-1.0f, 1.0f}) {
      p.push_back({0, s1 * iphi, s2 * phi});
      p.push_back({s1 * iphi, s2 * phi, 0});
      p.push_back({s2 * phi, 0, s1 * iphi});
    }
  return p;
}

// Right prism on a regular m-gon of circumradius r, between z = -h/2 and h/2.
Points prism(int m, float r, float h) {
  Points p;
  for (int k = 0; k < m; ++k) {
    // The turn of 0.3 rad keeps the first corner off the x axis, so the polygon is not lined up
    // with the coordinate axes.
    const double a = 2.0 * pi * k / m + 0.3;
    // Bottom and top of each corner are stored next to each other, so the list of 2m points does
    // not run face by face.
    for (float z : {-h / 2, h / 2}) p.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), z});
  }
  return p;
}

// Cuboctahedron: permutations of (+-1, +-1, 0); squares and triangles.
Points cuboctahedron() {
  Points p;
  // Four sign pairs times three positions of the zero give 12 vertices; the edge is sqrt(2), for
  // instance from (1, 1, 0) to (1, 0, 1).
  for (float s1 : {-1.0f, 1.0f})
    for (float s2 : {-1.0f, 1.0f}) {
      p.push_back({s1, s2, 0});
      p.push_back({s1, 0, s2});
      p.push_back({0, s1, s2});
    }
  return p;
}

}  // namespace

TEST(PolyhedronVolume, SolidsOfKnownVolume) {
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0, dodeca_edge = 2.0 / phi;
  Points cube_with_midpoints = cube(1.0f);
  // Vertices in the middle of edges: three of them on one line.
  cube_with_midpoints.push_back({0.0f, -0.5f, -0.5f});
  // Both extra points lie on existing edges, so the solid and its volume of 1 are unchanged; only
  // the faces gain collinear vertices.
  cube_with_midpoints.push_back({0.5f, 0.0f, 0.5f});
  struct Case {
    const char* name;
    Points vertices;
    // Reference point handed to the volume routine. The cases place it inside the solid or, for
    // the pyramid, on a face, and the expected volume does not depend on where it sits.
    Vec3<float> centre;
    double volume;
  };
  // Expected volumes come from closed formulas. The pyramid has base area 4 and height 1, so 4/3;
  // the tetrahedron is a cube of volume 8 less four corners of 4/3, so 8/3; the cuboctahedron of
  // edge sqrt(2) gives 20/3.
  const Case cases[] = {
      {"unit cube", cube(1.0f), {0, 0, 0}, 1.0},
      {"cube off the origin", shifted(cube(2.0f), {3, -1, 7}), {3, -1, 7}, 8.0},
      {"octahedron", octahedron(), {0, 0, 0}, 4.0 / 3.0},
      {"octahedron, centre off the middle", octahedron(), {0.2f, -0.1f, 0.3f}, 4.0 / 3.0},
      {"square pyramid, centre on its base", {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}, {0, 0, 1}}, {0, 0, 0},
       4.0 / 3.0},
      {"tetrahedron", {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {0, 0, 0}, 8.0 / 3.0},
      {"cuboctahedron", cuboctahedron(), {0, 0, 0}, 5.0 * std::sqrt(2.0) / 3.0 * std::pow(std::sqrt(2.0), 3)},
      // Faces of five and six vertices are counted whole.
      {"dodecahedron", dodecahedron(), {0, 0, 0}, (15.0 + 7.0 * std::sqrt(5.0)) / 4.0 * std::pow(dodeca_edge, 3)},
      {"pentagonal prism", prism(5, 1.0f, 1.5f), {0, 0, 0}, 2.5 * std::sin(2.0 * pi / 5.0) * 1.5},
      {"hexagonal prism", prism(6, 1.2f, 0.8f), {0, 0, 0}, 1.5 * std::sqrt(3.0) * 1.2 * 1.2 * 0.8},
      {"cube with edge midpoints", cube_with_midpoints, {0, 0, 0}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float v = polyhedron_volume(static_cast<int>(c.vertices.size()), c.vertices, c.centre);
    EXPECT_FALSE(math3d_error) << message();
    // The tolerance is relative to the volume and grows with the vertex count: 1.6e-5 for the unit
    // cube with its 8 vertices, about 5.8e-4 for the dodecahedron with 20.
    EXPECT_NEAR(v, c.volume, 2e-6 * c.volume * c.vertices.size());
  }
}

TEST(PolyhedronVolume, TooFewOrTooManyVertices) {
  const Points tetra{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  // The count decides, not the list: four points are supplied, but n = 3 is refused with a volume
  // of exactly zero.
  EXPECT_EQ(polyhedron_volume(3, tetra, {0, 0, 0}), 0.0f);
  EXPECT_TRUE(math3d_error);
  EXPECT_EQ(message(), "The number of vertices for polyhedron volume is less than 4");
  // Here n exceeds the list, which must be reported rather than read past its end.
  EXPECT_EQ(polyhedron_volume(5, tetra, {0, 0, 0}), 0.0f);
  EXPECT_TRUE(math3d_error);
  // Only the first n vertices count.
  Points more = tetra;
  // This point lies far outside the tetrahedron, so reading it would change the volume visibly.
  more.push_back({9, 9, 9});
  EXPECT_NEAR(polyhedron_volume(4, more, {0, 0, 0}), 8.0f / 3.0f, 1e-5f);
  // The failing call above left the flag set, so this also requires a successful call to clear it.
  EXPECT_FALSE(math3d_error);
}

TEST(Planes, PlaneThroughThreePoints) {
  const Vec3<float> p1{1, 0, 0}, p2{0, 2, 0}, p3{0, 0, 3};
  float a = 0, b = 0, c = 0, d = 0;
  // The normal is (p2 - p1) x (p3 - p1) = (-1, 2, 0) x (-1, 0, 3) = (6, 3, 2), and d = -6 follows
  // from putting in p1.
  get_plane_from_points(p1, p2, p3, a, b, c, d);
  // This holds for any multiple of the plane equation; the four checks after it fix scale and sign
  // as well.
  for (const auto& p : {p1, p2, p3}) EXPECT_NEAR(a * p[0] + b * p[1] + c * p[2] + d, 0.0f, 1e-6f);
  // The plane x + y/2 + z/3 = 1, scaled by 6.
  EXPECT_FLOAT_EQ(a, 6.0f);
  EXPECT_FLOAT_EQ(b, 3.0f);
  EXPECT_FLOAT_EQ(c, 2.0f);
  EXPECT_FLOAT_EQ(d, -6.0f);
}

TEST(Centroids, CircumcentreAndFittedSphere) {
  struct Case {
    const char* name;
    Points vertices;
    // centroid is the point equidistant from the vertices, baricenter their plain mean. For the
    // right triangle they differ: the middle of the hypotenuse (1, 1, 0) against (2/3, 2/3, 0).
    Vec3<float> centroid, baricenter;
  };
  Points sphere_points;  // eight points at distance 2 from (1, -2, 3), not symmetric about it
  for (const Vec3<float>& d : {Vec3<float>{2, 0, 0}, {0, -2, 0}, {0, 0, 2}, {1.2f, 1.6f, 0}, {0, 1.2f, -1.6f},
                               {-1.6f, 0, 1.2f}, {-2, 0, 0}, {0.8f, 0.8f, 1.6492422f}})
    sphere_points.push_back({1 + d[0], -2 + d[1], 3 + d[2]});
  // The uneven spread puts the mean near (1.05, -1.8, 3.41), away from the centre (1, -2, 3), so a
  // routine returning the mean for both would fail.
  Vec3<float> sphere_mean{};
  for (const auto& p : sphere_points)
    for (int i = 0; i < 3; ++i) sphere_mean[i] += p[i] / 8.0f;
  const Case cases[] = {
      {"right triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {1, 1, 0}, {2.0f / 3, 2.0f / 3, 0}},
      {"equilateral, tilted", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1.0f / 3, 1.0f / 3, 1.0f / 3},
       {1.0f / 3, 1.0f / 3, 1.0f / 3}},
      {"octahedron at (5,5,5)", shifted(octahedron(), {5, 5, 5}), {5, 5, 5}, {5, 5, 5}},
      {"points on a sphere", sphere_points, {1, -2, 3}, sphere_mean},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3<float> centroid{}, baricenter{};
    get_centroid_coord(static_cast<int>(c.vertices.size()), c.vertices, centroid, baricenter);
    EXPECT_FALSE(math3d_error) << message();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(centroid[i], c.centroid[i], 2e-5f);
      EXPECT_NEAR(baricenter[i], c.baricenter[i], 2e-5f);
    }
  }
}

TEST(Centroids, Failures) {
  struct Case {
    const char* name;
    // Passed apart from the list, so that the last case can ask for more vertices than it holds.
    int n;
    Points vertices;
    const char* message;
  };
  // The close points reach a check of their own: 5e-5 times 1000 gives a cross product of 0.05,
  // enough to define a plane, though the two points nearly coincide. The square's corners lie on a
  // circle, through which infinitely many spheres pass, hence the singular determinant. The
  // spelling of the texts must match the module's.
  const Case cases[] = {
      {"two vertices", 2, {{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertices as minimum"},
      {"collinear", 3, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, "Imposible to define a Plane with the three given points "},
      {"two equal points", 3, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
       "Imposible to define a Plane with the three given points "},
      {"two close points", 3, {{0, 0, 0}, {5e-5f, 0, 0}, {0, 1000, 0}},
       "Check your points! Seems that two of them are equal"},
      {"coplanar square", 4, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       "Determinant is singular to calculate Centroid point"},
      {"more than given", 4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "The number of vertices is larger than the list of vertices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 9 shows that the zeros expected below are written by the failing call itself.
    Vec3<float> centroid{9, 9, 9}, baricenter{9, 9, 9};
    get_centroid_coord(c.n, c.vertices, centroid, baricenter);
    EXPECT_TRUE(math3d_error);
    // The plane message ends in a blank that message() would cut off, so the comparison is one
    // that disregards blank padding.
    EXPECT_TRUE(tlvr::text::blank_padded_equal(math3d_error_message, c.message)) << message();
    EXPECT_EQ(centroid, (Vec3<float>{0, 0, 0}));
    EXPECT_EQ(baricenter, (Vec3<float>{0, 0, 0}));
  }
}

TEST(DiagEigen, DiagonalAndDegenerateMatrices) {
  Vec3<float> v{};
  Mat3<float> c{};
  matrix_diageigen({{{3, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, v, c);
  EXPECT_FALSE(math3d_error);
  EXPECT_EQ(v, (Vec3<float>{3, 2, 1}));
  EXPECT_EQ(c, (Mat3<float>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

  // The value 2 occurs twice, so any orthonormal pair in the xy plane would be valid eigenvectors.
  // The checks below pin the particular pair returned, (h, h, 0) and (h, -h, 0) with h =
  // 1/sqrt(2).
  matrix_diageigen({{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, v, c);
  EXPECT_FALSE(math3d_error);
  EXPECT_NEAR(v[0], 2.0f, 1e-6f);
  EXPECT_NEAR(v[1], 2.0f, 1e-6f);
  EXPECT_NEAR(v[2], 1.0f, 1e-6f);
  const float h = 0.70710677f;
  // Eigenvectors are the columns of c, so the first index runs over the components.
  const Vec3<float> col0{c[0][0], c[1][0], c[2][0]}, col1{c[0][1], c[1][1], c[2][1]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(col0[i], (Vec3<float>{h, h, 0})[i], 1e-6f);
    EXPECT_NEAR(col1[i], (Vec3<float>{h, -h, 0})[i], 1e-6f);
  }

  // The upper block has eigenvalues 2 + 1 and 2 - 1, so 1 is repeated through the third axis.
  matrix_diageigen({{{2, 1, 0}, {1, 2, 0}, {0, 0, 1}}}, v, c);
  EXPECT_FALSE(math3d_error);
  EXPECT_NEAR(v[0], 3.0f, 1e-6f);
  EXPECT_NEAR(v[1], 1.0f, 1e-6f);
  EXPECT_NEAR(v[2], 1.0f, 1e-6f);

  // The zero matrix is already diagonal.
  matrix_diageigen(Mat3<float>{}, v, c);
  EXPECT_FALSE(math3d_error) << message();
  EXPECT_EQ(v, (Vec3<float>{0, 0, 0}));
}

// Three symmetric matrices (a U of the atom listing, a nearly uniaxial one
// and a beta-like tensor) times powers of two from 2^-120 (7.5e-37) to
// 2^100 (1.3e30), exact in single precision: the eigenvalues are the
// 40-digit ones (mpmath eigsy at the single-precision elements,
// scripts/generate_numerics_reference_values.py) times the scale, to a few
// single roundings of the largest, the vectors orthonormal with
// A v = lambda v relative to it, and the error state clear. Non-finite
// elements set it.
TEST(DiagEigen, EigenvaluesAtEveryScale) {
  struct Case {
    const char* what;
    Mat3<float> a;
    std::array<double, 3> values;  // decreasing
  };
  const std::vector<Case> cases = {
      {"U of the listing", {{{4, 1, 0.5f}, {1, 3, 0.2f}, {0.5f, 0.2f, 2}}},
       {4.7215700783297052, 2.3983430184475587, 1.8800869032227356}},
      {"nearly uniaxial", {{{1, 1e-4f, 0}, {1e-4f, 1, 2e-4f}, {0, 2e-4f, 1.5f}}},
       {1.5000000799999864, 1.0000999599974807, 0.99989996000253301}},
      {"beta-like", {{{0.0123f, -0.0011f, 0.0005f}, {-0.0011f, 0.0087f, 0.0021f}, {0.0005f, 0.0021f, 0.0042f}}},
       {0.012610548898698622, 0.0093019593371596772, 0.0032874913312629685}},
  };
  const double eps = std::numeric_limits<float>::epsilon();
  for (const Case& c : cases) {
    for (const int e : {-120, -100, -66, -40, -27, -24, -20, -13, 0, 20, 40, 63, 66, 100}) {
      const std::string what = std::string(c.what) + " at 2^" + std::to_string(e);
      const double scale = std::ldexp(1.0, e);
      Mat3<float> a = c.a;
      for (auto& row : a)
        for (float& x : row) x = std::ldexp(x, e);
      Vec3<float> v{};
      Mat3<float> vec{};
      matrix_diageigen(a, v, vec);
      EXPECT_FALSE(math3d_error) << what << " " << message();
      // Dividing the scale out in double lets one set of reference values and one tolerance serve
      // all exponents.
      std::array<double, 3> sorted{v[0] / scale, v[1] / scale, v[2] / scale};
      // Only this copy is sorted. v keeps its order because v[k] belongs to column k of vec in the
      // pair checks.
      std::sort(sorted.begin(), sorted.end(), std::greater<>());
      // Relative to the largest eigenvalue, so the smaller ones get the same absolute margin:
      // about 4.5e-6 for the first matrix.
      const double tol = 8 * eps * c.values[0];
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(sorted[k], c.values[k], tol) << what << " value " << k + 1;
      for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
          double av = 0;
          // Summed in double, so the residual reflects the solver's error and not rounding or
          // range limits of the check.
          for (int j = 0; j < 3; ++j) av += static_cast<double>(a[i][j]) * vec[j][k];
          EXPECT_NEAR(av / scale, v[k] / scale * vec[i][k], tol) << what << " pair " << k;
        }
        for (int l = 0; l < 3; ++l) {
          double g = 0;
          for (int i = 0; i < 3; ++i) g += static_cast<double>(vec[i][k]) * vec[i][l];
          // Dot product of columns k and l: 1 for a column with itself, 0 for two different ones.
          EXPECT_NEAR(g, k == l ? 1.0 : 0.0, 4 * eps) << what;
        }
      }
    }
  }
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Vec3<float> v{};
    Mat3<float> vec{};
    matrix_diageigen({{{1, bad, 0}, {bad, 2, 0}, {0, 0, 3}}}, v, vec);
    EXPECT_TRUE(math3d_error) << bad;
    EXPECT_EQ(message(), " Convergence not reached in diagonalization") << bad;
  }
}

TEST(DiagEigen, EigenpairsOfSymmetricMatrices) {
  // A fixed seed makes every run draw the same matrices with a given standard library, so a
  // reported trial can be repeated.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (int trial = 0; trial < 50; ++trial) {
    Mat3<float> a{};
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) a[i][j] = a[j][i] = u(gen);
    // Only the upper triangle is read: rubbish below it changes nothing.
    Mat3<float> upper = a;
    upper[1][0] = 100.0f;
    upper[2][0] = -50.0f;
    upper[2][1] = 7.0f;
    Vec3<float> v{};
    Mat3<float> c{};
    matrix_diageigen(upper, v, c);
    // Stops the test at once, since values from a failed diagonalization would only add misleading
    // failures.
    ASSERT_FALSE(math3d_error);
    // The eigenvalues of a matrix sum to its trace, a check that needs no reference values.
    const float trace = a[0][0] + a[1][1] + a[2][2];
    EXPECT_NEAR(v[0] + v[1] + v[2], trace, 1e-4f);
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 3; ++i) {
        // Multiplies by the full symmetric a, not by upper, so a solver that used the altered
        // lower elements would miss these equations.
        const float av = a[i][0] * c[0][k] + a[i][1] * c[1][k] + a[i][2] * c[2][k];
        EXPECT_NEAR(av, v[k] * c[i][k], 2e-5f) << "trial " << trial << " pair " << k;
      }
      for (int l = 0; l < 3; ++l) {
        const float g = c[0][k] * c[0][l] + c[1][k] * c[1][l] + c[2][k] * c[2][l];
        EXPECT_NEAR(g, k == l ? 1.0f : 0.0f, 1e-5f);
      }
    }
  }
}
