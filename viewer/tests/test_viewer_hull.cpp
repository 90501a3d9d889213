// The convex hull: regular solids and the failures as a table, and over
// random clouds the hull's properties against an independent brute-force
// hull (every plane through three points with all points on one side).
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
using vw::Vec3f;

const vw::Colour grey = {0.5f, 0.5f, 0.5f, 1.0f};

vw::Hull_Drawing hull_of(const std::vector<Vec3f>& points, bool edges = true) {
  return vw::chull3D(points, grey, edges, {0, 0, 0}, 1.0f);
}

Vec3f sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3f cross(const Vec3f& a, const Vec3f& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3f& a, const Vec3f& b) { return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]; }

TEST(ViewerHull, RegularSolidsAndFailures) {
  const std::vector<Vec3f> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::vector<Vec3f> cube;
  for (int i = 0; i < 8; ++i) cube.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  const std::vector<Vec3f> octa = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
  std::vector<Vec3f> octa_more = octa;
  octa_more.push_back({0.1f, 0.2f, -0.3f});  // inside
  octa_more.push_back({0, 2, 0});            // a vertex again
  std::vector<Vec3f> octa_inner_first = {{0, 0, 0}};
  octa_inner_first.insert(octa_inner_first.end(), octa.begin(), octa.end());
  // The first three colinear: the start moves on; the point (1, 0, 0) is inside.
  const std::vector<Vec3f> colinear_start = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, -1, -1}};
  struct Case {
    const char* name;
    std::vector<Vec3f> points;
    std::size_t triangles, edges;
    const char* error;
  };
  for (const Case& c : {
           Case{"tetrahedron", tetra, 4, 6, nullptr},
           Case{"cube", cube, 12, 12, nullptr},
           Case{"octahedron", octa, 8, 12, nullptr},
           Case{"octahedron with an inner point and a repeated vertex", octa_more, 8, 12, nullptr},
           Case{"octahedron after its centre", octa_inner_first, 8, 12, nullptr},
           Case{"colinear start", colinear_start, 6, 9, nullptr},
           Case{"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 0, "The Hull is coplanar."},
           Case{"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0,
                " At least 4 points are required for 3D convex Hull"},
           Case{"a line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 0, 0, "All points are colinear."},
       }) {
    SCOPED_TRACE(c.name);
    const vw::Hull_Drawing h = hull_of(c.points);
    EXPECT_EQ(h.triangles.size(), c.triangles);
    EXPECT_EQ(h.edges.size(), c.edges);
    EXPECT_EQ(vw::Hull_State().error, c.error != nullptr);
    if (c.error) {
      EXPECT_EQ(trimmed(vw::Hull_State().message), c.error);
      EXPECT_EQ(vw::Hull_State().message.size(), 120u);
    }
  }
  // The cube's drawn edges are its 12 edges of length 1, never a diagonal.
  for (const auto& e : hull_of(cube).edges) EXPECT_NEAR(vw::Vector_Norm(sub(e[0], e[1])), 1.0f, 1e-6f);
  EXPECT_TRUE(hull_of(cube, false).edges.empty()) << "edges only on request";
  // A point array of another dimension.
  const std::vector<float> flat(16, 0.0f);
  vw::chull3D(flat, 4, grey, true, {0, 0, 0}, 1.0f);
  EXPECT_TRUE(vw::Hull_State().error);
  EXPECT_EQ(trimmed(vw::Hull_State().message), " Points not of dimension 3");
  hull_of(tetra);
  EXPECT_FALSE(vw::Hull_State().error);
  EXPECT_EQ(trimmed(vw::Hull_State().message), " Points not of dimension 3") << "the last error text stays";
}

// The volume of the convex hull of the points, found without the hull:
// every plane through three points with all points on one side bounds it;
// its polygon (the points on it, in angular order) gives area times height.
double brute_force_volume(const std::vector<Vec3f>& p) {
  Vec3f inside{};
  for (const Vec3f& q : p)
    for (int i = 0; i < 3; ++i) inside[static_cast<std::size_t>(i)] += q[static_cast<std::size_t>(i)] / float(p.size());
  std::set<std::vector<int>> faces;
  double volume = 0.0;
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        const Vec3f normal = cross(sub(p[std::size_t(j)], p[std::size_t(i)]), sub(p[std::size_t(k)], p[std::size_t(i)]));
        const double len = std::sqrt(dot(normal, normal));
        if (len < 1e-9) continue;
        int above = 0, below = 0;
        std::vector<int> on;
        for (int m = 0; m < n; ++m) {
          const double s = dot(normal, sub(p[std::size_t(m)], p[std::size_t(i)])) / len;
          if (s > 1e-6) ++above;
          else if (s < -1e-6) ++below;
          else on.push_back(m);
        }
        if (above && below) continue;
        if (!faces.insert(on).second) continue;
        // The polygon's area by its fan about the centroid, in angular order.
        Vec3f c{};
        for (int m : on)
          for (int d = 0; d < 3; ++d) c[std::size_t(d)] += p[std::size_t(m)][std::size_t(d)] / float(on.size());
        const Vec3f u = vw::Unit_Vector(sub(p[std::size_t(on[0])], c));
        const Vec3f w = vw::Unit_Vector(cross(normal, u));
        std::sort(on.begin(), on.end(), [&](int a, int b) {
          return std::atan2(dot(sub(p[std::size_t(a)], c), w), dot(sub(p[std::size_t(a)], c), u)) <
                 std::atan2(dot(sub(p[std::size_t(b)], c), w), dot(sub(p[std::size_t(b)], c), u));
        });
        double area = 0.0;
        for (std::size_t m = 0; m < on.size(); ++m) {
          const Vec3f x = cross(sub(p[std::size_t(on[m])], c), sub(p[std::size_t(on[(m + 1) % on.size()])], c));
          area += std::sqrt(dot(x, x)) / 2.0;
        }
        volume += area * std::fabs(dot(normal, sub(inside, p[std::size_t(i)]))) / len / 3.0;
      }
  return volume;
}

// The distinct vertices and undirected edges of a hull's triangles, and
// the volume they enclose (the divergence theorem over the faces).
struct Surface {
  std::set<std::array<float, 3>> vertices;
  std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> edges;
  double volume = 0.0;
  long euler(std::size_t faces) const {
    return static_cast<long>(vertices.size()) - static_cast<long>(edges.size()) + static_cast<long>(faces);
  }
};
Surface surface_of(const vw::Hull_Drawing& h) {
  Surface s;
  for (const auto& t : h.triangles) {
    s.volume += dot(t[0], cross(t[1], t[2])) / 6.0;
    for (int k = 0; k < 3; ++k) {
      s.vertices.insert(t[std::size_t(k)]);
      auto e = std::make_pair(t[std::size_t(k)], t[std::size_t((k + 1) % 3)]);
      if (e.second < e.first) std::swap(e.first, e.second);
      s.edges.insert(e);
    }
  }
  return s;
}

TEST(ViewerHull, RandomCloudsHaveSoundHulls) {
  std::mt19937 random(151);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 4 + trial * 56 / 39;
    SCOPED_TRACE("points " + std::to_string(n));
    std::vector<Vec3f> p;
    for (int i = 0; i < n; ++i) p.push_back({u(random), u(random), u(random)});
    const vw::Hull_Drawing h = hull_of(p);
    ASSERT_FALSE(vw::Hull_State().error);
    Vec3f centre{};
    for (const Vec3f& q : p)
      for (int i = 0; i < 3; ++i) centre[std::size_t(i)] += q[std::size_t(i)] / float(n);
    for (std::size_t f = 0; f < h.triangles.size(); ++f) {
      const auto& t = h.triangles[f];
      // Every point on the inner side of every face (the hull's own volume test).
      for (const Vec3f& q : p) {
        const Vec3f a = sub(t[0], q), b = sub(t[1], q), c = sub(t[2], q);
        EXPECT_GT(dot(a, cross(b, c)), -1e-5);
      }
      const Vec3f mid = {(t[0][0] + t[1][0] + t[2][0]) / 3, (t[0][1] + t[1][1] + t[2][1]) / 3,
                         (t[0][2] + t[1][2] + t[2][2]) / 3};
      EXPECT_GT(dot(h.normals[f], sub(mid, centre)), 0.0) << "the normal points outward";
    }
    const Surface s = surface_of(h);
    EXPECT_NEAR(s.volume, brute_force_volume(p), 1e-4);
    EXPECT_EQ(s.euler(h.triangles.size()), 2);
  }
}

// Many points with whole planes of them coplanar (a block of a lattice, in a
// shuffled order, as the polyhedra of a long bond reach give) and many
// points all on the hull (a sphere): every point inside or on every face,
// one closed surface, the exact volume, and the drawn edges only the block's
// own edges.
TEST(ViewerHull, LatticeBlocksAndSpheresOfHundredsOfPoints) {
  std::mt19937 random(7);
  std::vector<Vec3f> block;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k) block.push_back({1.3f + 0.5f * float(i), -2.1f + 0.5f * float(j), 0.7f + 0.5f * float(k)});
  std::shuffle(block.begin(), block.end(), random);
  std::vector<Vec3f> sphere;
  for (int i = 0; i < 600; ++i) {
    // A Fibonacci sphere of radius 3.
    const double z = 1.0 - (2.0 * i + 1.0) / 600.0, r = std::sqrt(1.0 - z * z), phi = 2.399963229728653 * i;
    sphere.push_back({float(3.0 * r * std::cos(phi)), float(3.0 * r * std::sin(phi)), float(3.0 * z)});
  }
  struct Case {
    const char* name;
    const std::vector<Vec3f>& points;
    double volume;
  };
  for (const Case& c : {Case{"block of 1000 lattice points", block, 4.5 * 4.5 * 4.5}, Case{"sphere of 600", sphere, 0.0}}) {
    SCOPED_TRACE(c.name);
    const vw::Hull_Drawing h = hull_of(c.points);
    ASSERT_FALSE(vw::Hull_State().error);
    int outside = 0;
    for (const auto& t : h.triangles)
      for (const Vec3f& q : c.points)
        if (dot(sub(t[0], q), cross(sub(t[1], q), sub(t[2], q))) < -1e-4) ++outside;
    EXPECT_EQ(outside, 0) << "points beyond a face";
    const Surface s = surface_of(h);
    EXPECT_EQ(s.euler(h.triangles.size()), 2);
    EXPECT_EQ(s.edges.size() * 2, h.triangles.size() * 3) << "every edge between two faces";
    if (c.volume > 0.0) {
      EXPECT_NEAR(s.volume, c.volume, 1e-4);
      // Drawn edges lie on the block's edges (two coordinates at their
      // extremes) and together run its 12 edges once.
      double length = 0.0;
      for (const auto& e : h.edges) {
        int at_extreme = 0;
        for (std::size_t k = 0; k < 3; ++k) {
          const float low = k == 0 ? 1.3f : k == 1 ? -2.1f : 0.7f;
          const bool both = (std::fabs(e[0][k] - low) < 1e-5f && std::fabs(e[1][k] - low) < 1e-5f) ||
                            (std::fabs(e[0][k] - low - 4.5f) < 1e-5f && std::fabs(e[1][k] - low - 4.5f) < 1e-5f);
          at_extreme += both;
        }
        EXPECT_EQ(at_extreme, 2);
        length += vw::Vector_Norm(sub(e[0], e[1]));
      }
      EXPECT_NEAR(length, 12 * 4.5, 1e-4);
    } else {
      EXPECT_EQ(s.vertices.size(), c.points.size()) << "every point of a sphere is a vertex";
    }
  }
}

}  // namespace
