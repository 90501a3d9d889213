// The convex hull of the vertices of a polyhedron. The start is the first
// three consecutive points that are not colinear and the next point off
// their plane (else the failure is named); the hull then grows by the
// farthest outside point of a face at a time: the faces that point sees are
// removed and a cone from their horizon to the point takes their place, and
// the outside points of the removed faces go to the cone's faces or, inside
// the new hull, are dropped. The decisions are made on the points snapped to
// an integer grid of 2^18 steps over half their extent, where every side
// test is exact in 64-bit integers: coplanar, repeated and inner points (a
// lattice's full planes of them) can never give the faces a point both sees
// and does not see. The triangles are drawn with the points as given, and at
// once into the open display list.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace {

constexpr int none = -1;

using Grid_Point = std::array<std::int64_t, 3>;

// A triangle of the hull, counter-clockwise seen from outside; `neighbours[i]`
// is the face across the edge from corner i to corner i + 1.
struct Face {
  std::array<int, 3> corners{};
  std::array<int, 3> neighbours = {none, none, none};
  std::vector<int> outside;  // points beyond this face, not yet on the hull
  bool alive = true;
  int tested = 0, seen = 0;  // visit stamps of the current point
};

struct Hull {
  std::vector<Vec3f> points;      // as given
  std::vector<Grid_Point> grid;   // snapped, for every decision
  std::vector<Face> faces;
  Hull_Status status;

  void fail(std::string_view message) {
    status.error = true;
    status.message = text::pad_to(message, 120);
  }

  Face& F(int f) { return faces[static_cast<std::size_t>(f)]; }
  const Grid_Point& G(int p) const { return grid[static_cast<std::size_t>(p)]; }
  const Vec3f& P(int p) const { return points[static_cast<std::size_t>(p)]; }

  // Six times the signed volume of (a, b, c, d), positive when d is beyond
  // the triangle a b c seen counter-clockwise. Coordinates within ±2^18 keep
  // every product below 2^61.
  std::int64_t side(int a, int b, int c, int d) const {
    const Grid_Point &A = G(a), &B = G(b), &C = G(c), &D = G(d);
    const std::int64_t ux = B[0] - A[0], uy = B[1] - A[1], uz = B[2] - A[2];
    const std::int64_t wx = C[0] - A[0], wy = C[1] - A[1], wz = C[2] - A[2];
    const std::int64_t nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    return nx * (D[0] - A[0]) + ny * (D[1] - A[1]) + nz * (D[2] - A[2]);
  }
  std::int64_t beyond(int f, int p) {
    const auto& c = F(f).corners;
    return side(c[0], c[1], c[2], p);
  }
  bool grid_colinear(int a, int b, int c) const {
    const Grid_Point &A = G(a), &B = G(b), &C = G(c);
    const std::int64_t ux = B[0] - A[0], uy = B[1] - A[1], uz = B[2] - A[2];
    const std::int64_t wx = C[0] - A[0], wy = C[1] - A[1], wz = C[2] - A[2];
    return uy * wz - uz * wy == 0 && uz * wx - ux * wz == 0 && ux * wy - uy * wx == 0;
  }

  // The tolerances of the start, in the points' own units.
  bool colinear(int a, int b, int c) const {
    const Vec3f &A = P(a), &B = P(b), &C = P(c);
    const Vec3f u = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, w = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const Vec3f x = math_3d::cross_product_sp(u, w);
    return (std::fabs(x[0]) < 1e-4f && std::fabs(x[1]) < 1e-4f && std::fabs(x[2]) < 1e-4f) || grid_colinear(a, b, c);
  }
  float volume(int a, int b, int c, int p) const {
    const Vec3f& Q = P(p);
    std::array<Vec3f, 3> v{};
    const std::array<int, 3> corners = {a, b, c};
    for (std::size_t i = 0; i < 3; ++i) {
      const Vec3f& x = P(corners[i]);
      v[i] = {x[0] - Q[0], x[1] - Q[1], x[2] - Q[2]};
    }
    const Vec3f bc = math_3d::cross_product_sp(v[1], v[2]);
    return v[0][0] * bc[0] + v[0][1] * bc[1] + v[0][2] * bc[2];
  }

  void snap() {
    std::array<double, 3> low{}, high{};
    for (std::size_t k = 0; k < 3; ++k) low[k] = high[k] = points.front()[k];
    for (const Vec3f& p : points)
      for (std::size_t k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], double(p[k]));
        high[k] = std::max(high[k], double(p[k]));
      }
    double half = 0.0;
    for (std::size_t k = 0; k < 3; ++k) half = std::max(half, (high[k] - low[k]) / 2.0);
    const double scale = half > 0.0 ? 262144.0 / half : 0.0;
    grid.clear();
    for (const Vec3f& p : points) {
      Grid_Point g{};
      for (std::size_t k = 0; k < 3; ++k) {
        const double t = std::clamp((double(p[k]) - (low[k] + high[k]) / 2.0) * scale, -262144.0, 262144.0);
        g[k] = static_cast<std::int64_t>(std::llround(t));
      }
      grid.push_back(g);
    }
  }

  int new_face(int a, int b, int c) {
    Face f;
    f.corners = {a, b, c};
    faces.push_back(std::move(f));
    return static_cast<int>(faces.size()) - 1;
  }

  // The edge of face g that runs from a to b.
  int edge_of(int g, int a, int b) {
    for (int i = 0; i < 3; ++i)
      if (F(g).corners[static_cast<std::size_t>(i)] == a && F(g).corners[static_cast<std::size_t>((i + 1) % 3)] == b)
        return i;
    return none;
  }

  // The first of the faces that p is beyond takes it; none, and it is inside.
  void assign(int p, std::span<const int> candidates) {
    for (int f : candidates)
      if (beyond(f, p) > 0) {
        F(f).outside.push_back(p);
        return;
      }
  }

  // The start: the first three consecutive points (in a ring) that are not
  // colinear, then the first point after them off their plane.
  bool start(std::array<int, 4>& simplex) {
    const int n = static_cast<int>(points.size());
    int v = 0;
    while (colinear(v, (v + 1) % n, (v + 2) % n)) {
      if (v == n - 1) {
        fail("All points are colinear.");
        return false;
      }
      ++v;
    }
    const int p1 = v, p2 = (v + 1) % n, p3 = (v + 2) % n;
    int p4 = (p3 + 1) % n;
    while (true) {
      if (p4 == p1) {
        fail("The Hull is coplanar.");
        return false;
      }
      if (std::fabs(volume(p1, p2, p3, p4)) > 1e-5f && side(p1, p2, p3, p4) != 0) break;
      p4 = (p4 + 1) % n;
    }
    simplex = {p1, p2, p3, p4};
    return true;
  }

  void build(const std::array<int, 4>& s) {
    faces.clear();
    // Faces counter-clockwise from outside: the fourth point behind each.
    const bool flip = side(s[0], s[1], s[2], s[3]) > 0;
    const int a = s[0], b = flip ? s[2] : s[1], c = flip ? s[1] : s[2], d = s[3];
    new_face(a, b, c);
    new_face(a, d, b);
    new_face(b, d, c);
    new_face(c, d, a);
    for (int f = 0; f < 4; ++f)
      for (int i = 0; i < 3; ++i) {
        const int x = F(f).corners[static_cast<std::size_t>(i)], y = F(f).corners[static_cast<std::size_t>((i + 1) % 3)];
        for (int g = 0; g < 4; ++g)
          if (g != f && edge_of(g, y, x) != none) F(f).neighbours[static_cast<std::size_t>(i)] = g;
      }
    const std::array<int, 4> first = {0, 1, 2, 3};
    for (int p = 0; p < static_cast<int>(points.size()); ++p)
      if (p != s[0] && p != s[1] && p != s[2] && p != s[3]) assign(p, first);

    std::vector<int> start_of(points.size(), none), end_of(points.size(), none);
    std::vector<int> visible, stack, cone;
    struct Horizon {
      int from, to, across;
    };
    std::vector<Horizon> horizon;
    int stamp = 0;
    for (std::size_t fi = 0; fi < faces.size(); ++fi) {
      const int f0 = static_cast<int>(fi);
      while (F(f0).alive && !F(f0).outside.empty()) {
        // The farthest outside point of the face.
        std::vector<int>& out = F(f0).outside;
        std::size_t best = 0;
        std::int64_t farthest = beyond(f0, out[0]);
        for (std::size_t k = 1; k < out.size(); ++k)
          if (const std::int64_t h = beyond(f0, out[k]); h > farthest) {
            farthest = h;
            best = k;
          }
        const int p = out[best];
        out[best] = out.back();
        out.pop_back();

        // The faces p sees, found across edges from the face it is beyond.
        ++stamp;
        visible.assign(1, f0);
        stack.assign(1, f0);
        F(f0).tested = F(f0).seen = stamp;
        while (!stack.empty()) {
          const int f = stack.back();
          stack.pop_back();
          for (int g : F(f).neighbours) {
            if (F(g).tested == stamp) continue;
            F(g).tested = stamp;
            if (beyond(g, p) > 0) {
              F(g).seen = stamp;
              visible.push_back(g);
              stack.push_back(g);
            }
          }
        }
        horizon.clear();
        for (int f : visible)
          for (int i = 0; i < 3; ++i) {
            const int g = F(f).neighbours[static_cast<std::size_t>(i)];
            if (F(g).seen != stamp)
              horizon.push_back({F(f).corners[static_cast<std::size_t>(i)],
                                 F(f).corners[static_cast<std::size_t>((i + 1) % 3)], g});
          }
        // Exact sides make the horizon one simple loop; should it ever not
        // be, the point is left out and the hull stays as it was.
        bool loop = true;
        for (const Horizon& h : horizon) {
          int& from = start_of[static_cast<std::size_t>(h.from)];
          int& to = end_of[static_cast<std::size_t>(h.to)];
          if (from != none || to != none) loop = false;
          from = to = 0;
        }
        for (const Horizon& h : horizon)
          if (start_of[static_cast<std::size_t>(h.to)] == none) loop = false;
        for (const Horizon& h : horizon) start_of[static_cast<std::size_t>(h.from)] = end_of[static_cast<std::size_t>(h.to)] = none;
        if (!loop) continue;

        cone.clear();
        for (const Horizon& h : horizon) {
          const int nf = new_face(h.from, h.to, p);
          F(nf).neighbours[0] = h.across;
          F(h.across).neighbours[static_cast<std::size_t>(edge_of(h.across, h.to, h.from))] = nf;
          start_of[static_cast<std::size_t>(h.from)] = nf;
          end_of[static_cast<std::size_t>(h.to)] = nf;
          cone.push_back(nf);
        }
        for (int nf : cone) {
          F(nf).neighbours[1] = start_of[static_cast<std::size_t>(F(nf).corners[1])];
          F(nf).neighbours[2] = end_of[static_cast<std::size_t>(F(nf).corners[0])];
        }
        for (const Horizon& h : horizon) start_of[static_cast<std::size_t>(h.from)] = end_of[static_cast<std::size_t>(h.to)] = none;
        for (int f : visible) {
          F(f).alive = false;
          std::vector<int> moved = std::move(F(f).outside);
          F(f).outside.clear();
          for (int q : moved) assign(q, cone);
        }
      }
    }
  }
};

Hull& hull() {
  static Hull h;
  return h;
}

Vec3f face_normal(const std::array<Vec3f, 3>& c) {
  const Vec3f u = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Vec3f w = {c[2][0] - c[1][0], c[2][1] - c[1][1], c[2][2] - c[1][2]};
  return math_3d::cross_product_sp(u, w);
}

}  // namespace

const Hull_Status& Hull_State() { return hull().status; }

Hull_Drawing chull3D(std::span<const float> points, int rows, const Colour& colour, bool draw_edges,
                     const std::array<float, 3>& edge_colour, float line_width) {
  Hull& h = hull();
  Hull_Drawing drawing;
  h.points.clear();
  h.faces.clear();
  if (rows == 3)
    h.status.error = false;
  else
    h.fail(" Points not of dimension 3");
  const int n = rows > 0 ? static_cast<int>(points.size()) / rows : 0;
  if (n < 4) h.fail(" At least 4 points are required for 3D convex Hull");
  if (h.status.error) return drawing;
  // A point with a coordinate that is not a number cannot be drawn: it is
  // left out.
  for (int i = 0; i < n; ++i) {
    Vec3f p{};
    for (int r = 0; r < 3; ++r)
      p[static_cast<std::size_t>(r)] = points[static_cast<std::size_t>(i * rows + r)];
    if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) h.points.push_back(p);
  }
  if (h.points.size() < 4) {
    h.fail(" At least 4 points are required for 3D convex Hull");
    return drawing;
  }
  h.snap();
  std::array<int, 4> simplex{};
  if (!h.start(simplex)) return drawing;
  h.build(simplex);

  std::vector<int> index(h.faces.size(), none);
  for (std::size_t f = 0; f < h.faces.size(); ++f) {
    if (!h.faces[f].alive) continue;
    index[f] = static_cast<int>(drawing.triangles.size());
    std::array<Vec3f, 3> c{};
    for (std::size_t k = 0; k < 3; ++k) c[k] = h.P(h.faces[f].corners[k]);
    drawing.triangles.push_back(c);
    drawing.normals.push_back(face_normal(c));
  }
  // The edges between faces that are not coplanar, each once.
  if (draw_edges)
    for (std::size_t f = 0; f < h.faces.size(); ++f) {
      if (!h.faces[f].alive) continue;
      for (std::size_t i = 0; i < 3; ++i) {
        const int g = h.faces[f].neighbours[i];
        if (g < static_cast<int>(f)) continue;
        const Vec3f u = Unit_Vector(drawing.normals[static_cast<std::size_t>(index[f])]);
        const Vec3f w = Unit_Vector(drawing.normals[static_cast<std::size_t>(index[static_cast<std::size_t>(g)])]);
        bool differ = false;
        for (std::size_t j = 0; j < 3; ++j)
          if (std::fabs(u[j] - w[j]) > 0.01f) differ = true;
        if (differ) drawing.edges.push_back({h.P(h.faces[f].corners[i]), h.P(h.faces[f].corners[(i + 1) % 3])});
      }
    }

  if (!gl::ready()) return drawing;
  for (std::size_t i = 0; i < drawing.triangles.size(); ++i) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
    glBegin(GL_TRIANGLES);
    glNormal3fv(drawing.normals[i].data());
    for (const Vec3f& c : drawing.triangles[i]) glVertex3fv(c.data());
    glEnd();
  }
  if (draw_edges) {
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(line_width);
    glColor3fv(edge_colour.data());
    for (const auto& e : drawing.edges) {
      glBegin(GL_LINES);
      glVertex3fv(e[0].data());
      glVertex3fv(e[1].data());
      glEnd();
    }
    glPopAttrib();
  }
  return drawing;
}

Hull_Drawing chull3D(const std::vector<Vec3f>& points, const Colour& colour, bool draw_edges,
                     const std::array<float, 3>& edge_colour, float line_width) {
  std::vector<float> flat;
  flat.reserve(points.size() * 3);
  for (const Vec3f& p : points) flat.insert(flat.end(), p.begin(), p.end());
  return chull3D(flat, 3, colour, draw_edges, edge_colour, line_width);
}

}  // namespace tlvr::viewer
