// Geometry of coordination polyhedra (volume, centroid), the plane through
// three points, and the eigenproblem of a symmetric 3x3 matrix.
#include <algorithm>  // sort
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <string_view>
#include <utility>  // pair
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"

namespace tlvr::math_3d {

namespace {

void fail(std::string_view message) { raise_error(math3d_error, math3d_error_message, message); }

float norm(const Vec3<float>& v) { return math_general::euclidean_norm(3, v); }

// True (with the error state set) when n vertices are more than the array holds.
bool too_many_vertices(int n, const std::vector<Vec3<float>>& vertices) {
  if (n <= static_cast<int>(vertices.size())) return false;
  fail("The number of vertices is larger than the list of vertices");
  return true;
}

// Area of a convex planar polygon given by its vertices in any order, with
// n_hat the unit normal of its plane: the vertices are ordered by their
// angle about the mean and the area is the sum of the fan of triangles.
double convex_polygon_area(const std::vector<Vec3<double>>& points, const Vec3<double>& n_hat) {
  Vec3<double> mean{};
  for (const auto& p : points)
    for (int i = 0; i < 3; ++i) mean[i] += p[i] / static_cast<double>(points.size());
  // In-plane axes: from the mean to the farthest vertex, and normal x that.
  Vec3<double> e1{};
  double longest = 0.0;
  for (const auto& p : points) {
    const Vec3<double> d = difference(p, mean);
    if (dot(d, d) > longest) {
      longest = dot(d, d);
      e1 = d;
    }
  }
  if (longest == 0.0) return 0.0;
  for (double& e : e1) e /= std::sqrt(longest);
  const Vec3<double> e2 = cross_product(n_hat, e1);
  std::vector<std::pair<double, Vec3<double>>> around;
  for (const auto& p : points) {
    const Vec3<double> d = difference(p, mean);
    around.emplace_back(std::atan2(dot(d, e2), dot(d, e1)), d);
  }
  std::sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  double twice_area = 0.0;
  for (std::size_t k = 0; k < around.size(); ++k)
    twice_area += dot(cross_product(around[k].second, around[(k + 1) % around.size()].second), n_hat);
  return std::abs(twice_area) / 2.0;
}

}  // namespace

float polyhedron_volume(int n, const std::vector<Vec3<float>>& vertices, const Vec3<float>& centre) {
  init_err_math3d();
  if (n < 4) {
    fail("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  if (too_many_vertices(n, vertices)) return 0.0f;
  const std::size_t count = static_cast<std::size_t>(n);
  std::vector<Vec3<float>> r(count);
  for (std::size_t i = 0; i < count; ++i) r[i] = difference(vertices[i], centre);

  float volume = 0.0f;
  std::set<std::vector<std::size_t>> polygon_faces;  // faces of more than three vertices, counted once
  for (std::size_t i = 0; i + 2 < count; ++i) {
    for (std::size_t j = i + 1; j + 1 < count; ++j) {
      for (std::size_t k = j + 1; k < count; ++k) {
        const Vec3<float> g = cross_product(difference(r[j], r[i]), difference(r[k], r[i]));
        const float gn = std::sqrt(dot(g, g));
        if (!(gn > 0.0f)) continue;  // three vertices on a line span no plane
        const float h = dot(r[i], g) / gn;  // signed distance of the plane from the centre
        if (std::abs(h) < 1.0e-5f) continue;
        std::vector<std::size_t> face{i, j, k};
        bool beyond = false;
        for (std::size_t l = 0; l < count && !beyond; ++l) {
          if (l == i || l == j || l == k) continue;
          const float e = (dot(difference(r[i], r[l]), g) / gn) * h;
          if (e < -0.001f)
            beyond = true;  // vertex l lies beyond the plane: not a face
          else if (std::abs(e) < 0.001f)
            face.push_back(l);
        }
        if (beyond) continue;
        if (face.size() == 3) {
          volume += (gn / 2.0f) * std::abs(h) / 3.0f;
          continue;
        }
        std::sort(face.begin(), face.end());
        if (!polygon_faces.insert(face).second) continue;
        std::vector<Vec3<double>> points;
        for (std::size_t v : face) points.push_back({r[v][0], r[v][1], r[v][2]});
        const Vec3<double> n_hat{g[0] / static_cast<double>(gn), g[1] / static_cast<double>(gn),
                                 g[2] / static_cast<double>(gn)};
        volume += static_cast<float>(convex_polygon_area(points, n_hat) * std::abs(static_cast<double>(h)) / 3.0);
      }
    }
  }
  return volume;
}

void get_plane_from_points(const Vec3<float>& p1, const Vec3<float>& p2, const Vec3<float>& p3, float& a, float& b,
                           float& c, float& d) {
  const Vec3<float> g = cross_product(difference(p2, p1), difference(p3, p1));
  a = g[0];
  b = g[1];
  c = g[2];
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

void get_centroid_coord(int n, const std::vector<Vec3<float>>& vertices, Vec3<float>& centroid,
                        Vec3<float>& baricenter) {
  init_err_math3d();
  centroid = {0.0f, 0.0f, 0.0f};
  baricenter = {0.0f, 0.0f, 0.0f};
  if (n < 3) {
    fail("Centroid calculation needs 3 vertices as minimum");
    return;
  }
  if (too_many_vertices(n, vertices)) return;

  Mat3<float> m{};
  Vec3<float> rhs{};
  if (n == 3) {
    // Circumcentre: on the plane of the triangle and on the bisecting planes
    // of two of its edges.
    const Vec3<float>&p1 = vertices[0], &p2 = vertices[1], &p3 = vertices[2];
    const Vec3<float> g = cross_product(difference(p2, p1), difference(p3, p1));
    const float dpl = -dot(g, p2);
    if (norm(g) <= 1.0e-4f) {
      fail("Imposible to define a Plane with the three given points ");
      return;
    }
    const Vec3<float> e1 = difference(p2, p1), e2 = difference(p3, p1);
    const float n1 = norm(e1), n2 = norm(e2);
    if (n1 <= 1.0e-4f || n2 <= 1.0e-4f) {
      fail("Check your points! Seems that two of them are equal");
      return;
    }
    const Vec3<float> u1{e1[0] / n1, e1[1] / n1, e1[2] / n1}, u2{e2[0] / n2, e2[1] / n2, e2[2] / n2};
    const Vec3<float> mid1{p1[0] + e1[0] / 2, p1[1] + e1[1] / 2, p1[2] + e1[2] / 2};
    const Vec3<float> mid2{p1[0] + e2[0] / 2, p1[1] + e2[1] / 2, p1[2] + e2[2] / 2};
    const float b1 = -dot(mid1, u1), b2 = -dot(mid2, u2);
    m = {g, u1, u2};
    rhs = {-dpl, -b1, -b2};
  } else {
    // Least-squares sphere: |v - centre|^2 = R^2 for every vertex, linear in
    // the centre once the mean equation is subtracted.
    const std::size_t count = static_cast<std::size_t>(n);
    double s1[3] = {0, 0, 0}, s2[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, sq = 0, s1q[3] = {0, 0, 0};
    for (std::size_t v = 0; v < count; ++v) {
      const Vec3<float>& p = vertices[v];
      const double q = static_cast<double>(dot(p, p));
      sq += q;
      for (int r = 0; r < 3; ++r) {
        s1[r] += p[r];
        s1q[r] += p[r] * q;
        for (int s = 0; s < 3; ++s) s2[r][s] += static_cast<double>(p[r]) * p[s];
      }
    }
    for (int r = 0; r < 3; ++r) {
      for (int s = 0; s < 3; ++s) m[r][s] = static_cast<float>(s2[r][s] - s1[r] * s1[s] / n);
      rhs[r] = static_cast<float>((s1q[r] - s1[r] * sq / n) / 2.0);
    }
    for (int r = 0; r < 3; ++r) baricenter[r] = static_cast<float>(s1[r] / n);
  }

  const float det = determ_a_r(m);
  if (std::abs(det) <= 1.0e-4f) {
    baricenter = {0.0f, 0.0f, 0.0f};
    fail("Determinant is singular to calculate Centroid point");
    return;
  }
  for (int k = 0; k < 3; ++k) {
    Mat3<float> mk = m;
    for (int r = 0; r < 3; ++r) mk[r][k] = rhs[r];
    centroid[k] = determ_a_r(mk) / det;
  }
  if (n == 3)
    for (int r = 0; r < 3; ++r) baricenter[r] = (vertices[0][r] + vertices[1][r] + vertices[2][r]) / 3.0f;
}

void matrix_diageigen(const Mat3<float>& a, Vec3<float>& v, Mat3<float>& c) {
  init_err_math3d();
  // In double, where no square of a single-precision element under- or
  // overflows, and with tests relative to the matrix itself, so that a
  // matrix and any multiple of it (tensors of 1e-30 as of 1e30) take the
  // same rotations.
  Mat3<double> w{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i][j] = i <= j ? a[i][j] : a[j][i];
  Mat3<double> vectors{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto product = [](const Mat3<double>& x, const Mat3<double>& y) {
    Mat3<double> z{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) z[i][j] += x[i][k] * y[k][j];
    return z;
  };
  const auto off_diagonal_squares = [&w] { return w[0][1] * w[0][1] + w[0][2] * w[0][2] + w[1][2] * w[1][2]; };
  const auto diagonal_squares = [&w] { return w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2]; };
  constexpr double epsilon = std::numeric_limits<double>::epsilon();
  // Converged when the off-diagonal part is below 1e-10 of the whole: its
  // effect on the eigenvalues lies far below single-precision rounding.
  constexpr double converged_fraction = 1.0e-20;

  bool converged = false;
  for (int sweep = 0; sweep < 50 && !converged; ++sweep) {
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        const double dif = w[p][p] - w[q][q];
        // Equal diagonal elements: the turn by 45 degrees, whatever w(p, q).
        double co = std::sqrt(0.5), si = std::sqrt(0.5);
        if (dif != 0.0) {
          // An element that cannot change the diagonal difference in double
          // is zero.
          if (std::abs(w[p][q]) <= epsilon * std::abs(dif)) {
            w[p][q] = 0.0;
            w[q][p] = 0.0;
            continue;
          }
          const double e = dif > 0.0 ? 2.0 * w[p][q] : -2.0 * w[p][q];
          const double r = std::hypot(dif, e);
          co = std::sqrt((std::abs(dif) / r + 1.0) / 2.0);
          si = e / (2.0 * r * co);
        }
        // A reflection in the (p, q) plane: R = R^T = R^-1.
        Mat3<double> rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        rot[p][p] = co;
        rot[p][q] = si;
        rot[q][p] = si;
        rot[q][q] = -co;
        w = product(rot, product(w, rot));
        vectors = product(vectors, rot);
      }
    }
    const double off = off_diagonal_squares();
    // A diagonal matrix (the zero matrix among them) is diagonal from the start.
    converged = off == 0.0 || off <= converged_fraction * (diagonal_squares() + 2.0 * off);
  }
  v = {static_cast<float>(w[0][0]), static_cast<float>(w[1][1]), static_cast<float>(w[2][2])};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = static_cast<float>(vectors[i][j]);
  if (!converged) fail(" Convergence not reached in diagonalization ");
}

}  // namespace tlvr::math_3d
