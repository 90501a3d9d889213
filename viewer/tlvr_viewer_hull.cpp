// The convex hull of a few points, built by adding the points one at a time
// to a starting double triangle (beneath-beyond): the faces a new point sees
// are removed and replaced by a cone from the horizon edges to the point.
// Vertices, edges and faces are kept in three circular rings (a new record
// goes to the end); the hull is drawn at once into the open display list.
#include <cmath>

#include "tlvr_fixed_text.h"
#include "tlvr_math_3d.h"
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

namespace {

constexpr int none = -1;

// A circular doubly linked ring over records held by index; removed records
// stay in the store, unreachable.
struct Ring {
  std::vector<int> prev, next;
  int head = none;
  int add() {
    const int i = static_cast<int>(prev.size());
    prev.push_back(i);
    next.push_back(i);
    if (head == none) {
      head = i;
    } else {
      const int tail = prev[static_cast<std::size_t>(head)];
      prev[static_cast<std::size_t>(i)] = tail;
      next[static_cast<std::size_t>(i)] = head;
      next[static_cast<std::size_t>(tail)] = i;
      prev[static_cast<std::size_t>(head)] = i;
    }
    return i;
  }
  void remove(int i) {
    const int n = next[static_cast<std::size_t>(i)], p = prev[static_cast<std::size_t>(i)];
    if (n == i) {
      head = none;
      return;
    }
    next[static_cast<std::size_t>(p)] = n;
    prev[static_cast<std::size_t>(n)] = p;
    if (head == i) head = n;
  }
  int succ(int i) const { return next[static_cast<std::size_t>(i)]; }
  // The members in ring order from the head.
  std::vector<int> members() const {
    std::vector<int> m;
    if (head == none) return m;
    int i = head;
    do {
      m.push_back(i);
      i = succ(i);
    } while (i != head);
    return m;
  }
};

struct Vertex {
  Vec3f xyz{};
  int index = 0;
  bool on_hull = false, processed = false;
  int cone_edge = none;
};
struct Edge {
  std::array<int, 2> faces = {none, none};
  std::array<int, 2> ends = {none, none};
  int pending_face = none;
  bool doomed = false;
};
struct Face {
  std::array<int, 3> edges = {none, none, none};
  std::array<int, 3> corners = {none, none, none};
  bool visible = false;
};

struct Hull {
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  std::vector<Face> faces;
  Ring vring, ering, fring;
  Hull_Status status;

  Vertex& V(int i) { return vertices[static_cast<std::size_t>(i)]; }
  Edge& E(int i) { return edges[static_cast<std::size_t>(i)]; }
  Face& F(int i) { return faces[static_cast<std::size_t>(i)]; }

  void fail(std::string_view message) {
    status.error = true;
    status.message = text::pad_to(message, 120);
  }

  void reset() {
    // The rings own their records: emptying the stores frees them all.
    vertices.clear();
    edges.clear();
    faces.clear();
    vring = Ring{};
    ering = Ring{};
    fring = Ring{};
  }

  int new_vertex(const Vec3f& p, int index) {
    const int i = vring.add();
    vertices.push_back({p, index, false, false, none});
    return i;
  }
  int new_edge() {
    const int i = ering.add();
    edges.emplace_back();
    return i;
  }
  int new_face() {
    const int i = fring.add();
    faces.emplace_back();
    return i;
  }
  void remove_edge(int e) {
    for (int f : E(e).faces)
      if (f != none)
        for (int& slot : F(f).edges)
          if (slot == e) slot = none;
    ering.remove(e);
  }
  void remove_face(int f) {
    for (int e : F(f).edges)
      if (e != none)
        for (int& slot : E(e).faces)
          if (slot == f) slot = none;
    fring.remove(f);
  }

  bool colinear(int a, int b, int c) {
    const Vec3f &A = V(a).xyz, &B = V(b).xyz, &C = V(c).xyz;
    const Vec3f u = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, w = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const Vec3f x = math_3d::cross_product_sp(u, w);
    return std::fabs(x[0]) < 1e-4f && std::fabs(x[1]) < 1e-4f && std::fabs(x[2]) < 1e-4f;
  }

  float volume(int f, int p) {
    const Vec3f& P = V(p).xyz;
    std::array<Vec3f, 3> v{};
    for (int i = 0; i < 3; ++i) {
      const Vec3f& c = V(F(f).corners[static_cast<std::size_t>(i)]).xyz;
      v[static_cast<std::size_t>(i)] = {c[0] - P[0], c[1] - P[1], c[2] - P[2]};
    }
    const Vec3f bc = math_3d::cross_product_sp(v[1], v[2]);
    return v[0][0] * bc[0] + v[0][1] * bc[1] + v[0][2] * bc[2];
  }

  bool initial_tetrahedron() {
    int v = vring.head;
    while (colinear(v, vring.succ(v), vring.succ(vring.succ(v)))) {
      if (vring.succ(v) == vring.head) {
        fail("All points are colinear.");
        return false;
      }
      v = vring.succ(v);
    }
    const int p1 = v, p2 = vring.succ(v), p3 = vring.succ(p2);
    V(p1).processed = V(p2).processed = V(p3).processed = true;
    const int e0 = new_edge(), e1 = new_edge(), e2 = new_edge();
    const int f1 = new_face();
    E(e0).ends = {p1, p2};
    E(e1).ends = {p2, p3};
    E(e2).ends = {p3, p1};
    F(f1).corners = {p1, p2, p3};
    F(f1).edges = {e0, e1, e2};
    const int f2 = new_face();
    F(f2).corners = {p3, p2, p1};
    F(f2).edges = {e2, e1, e0};
    E(e2).ends = {p3, p2};
    E(e1).ends = {p2, p1};
    E(e0).ends = {p1, p3};
    for (int e : {e0, e1, e2}) E(e).faces = {f2, f1};
    int p4 = vring.succ(p3);
    while (true) {
      if (p4 == p1) {
        fail("The Hull is coplanar.");
        return false;
      }
      if (std::fabs(volume(f1, p4)) > 1e-5f) break;
      p4 = vring.succ(p4);
    }
    vring.head = p4;
    return true;
  }

  bool face_visible(int f) { return f != none && F(f).visible; }

  int erect_face(int e, int p) {
    std::array<int, 2> cone{};
    for (int k = 0; k < 2; ++k) {
      const int end = E(e).ends[static_cast<std::size_t>(k)];
      if (V(end).cone_edge == none) {
        const int c = new_edge();
        E(c).ends = {end, p};
        V(end).cone_edge = c;
      }
      cone[static_cast<std::size_t>(k)] = V(end).cone_edge;
    }
    const int f = new_face();
    F(f).edges = {e, cone[0], cone[1]};
    const int fv = face_visible(E(e).faces[0]) ? E(e).faces[0] : E(e).faces[1];
    int k = 0;
    while (k < 3 && F(fv).corners[static_cast<std::size_t>(k)] != E(e).ends[0]) ++k;
    if (F(fv).corners[static_cast<std::size_t>((k + 1) % 3)] == E(e).ends[1]) {
      F(f).corners = {E(e).ends[0], E(e).ends[1], p};
      std::swap(F(f).edges[1], F(f).edges[2]);
    } else {
      F(f).corners = {E(e).ends[1], E(e).ends[0], p};
    }
    for (int c : cone) {
      if (E(c).faces[0] == none)
        E(c).faces[0] = f;
      else if (E(c).faces[1] == none)
        E(c).faces[1] = f;
    }
    return f;
  }

  void add_point(int p) {
    bool any = false;
    for (int f : fring.members())
      if (volume(f, p) < 0.0f) {
        F(f).visible = true;
        any = true;
      }
    if (!any) {
      V(p).on_hull = false;
      return;
    }
    int e = ering.head;
    do {
      const int following = ering.succ(e);
      const bool v0 = face_visible(E(e).faces[0]), v1 = face_visible(E(e).faces[1]);
      if (v0 && v1)
        E(e).doomed = true;
      else if (v0 || v1)
        E(e).pending_face = erect_face(e, p);
      e = following;
    } while (e != ering.head);
  }

  // Removes the records that hold, head first, then the rest in ring order.
  template <typename Test, typename Remove>
  static void purge_ring(Ring& ring, Test test, Remove remove) {
    while (ring.head != none && test(ring.head)) remove(ring.head);
    if (ring.head == none) return;
    int i = ring.succ(ring.head);
    while (i != ring.head) {
      const int following = ring.succ(i);
      if (test(i)) remove(i);
      i = following;
    }
  }

  void purge(int& pending) {
    for (int e : ering.members()) {
      Edge& edge = E(e);
      if (edge.pending_face == none) continue;
      if (face_visible(edge.faces[0]))
        edge.faces[0] = edge.pending_face;
      else
        edge.faces[1] = edge.pending_face;
      edge.pending_face = none;
    }
    purge_ring(ering, [&](int e) { return E(e).doomed; }, [&](int e) { remove_edge(e); });
    purge_ring(fring, [&](int f) { return F(f).visible; }, [&](int f) { remove_face(f); });
    for (int e : ering.members())
      for (int end : E(e).ends) {
        V(end).on_hull = true;
        V(end).cone_edge = none;
      }
    purge_ring(
        vring, [&](int v) { return V(v).processed && !V(v).on_hull; },
        [&](int v) {
          if (v == pending) pending = vring.succ(v);
          vring.remove(v);
        });
    for (int v : vring.members()) {
      V(v).on_hull = false;
      V(v).cone_edge = none;
    }
  }

  void grow() {
    int v = vring.head;
    do {
      int pending = vring.succ(v);
      if (!V(v).processed) {
        V(v).processed = true;
        add_point(v);
        purge(pending);
      }
      v = pending;
    } while (vring.head != none && v != vring.head);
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
  h.reset();
  if (rows == 3)
    h.status.error = false;
  else
    h.fail(" Points not of dimension 3");
  const int n = rows > 0 ? static_cast<int>(points.size()) / rows : 0;
  if (n < 4) h.fail(" At least 4 points are required for 3D convex Hull");
  if (n < 1) return drawing;
  for (int i = 0; i < n; ++i) {
    Vec3f p{};
    for (int r = 0; r < std::min(rows, 3); ++r)
      p[static_cast<std::size_t>(r)] = points[static_cast<std::size_t>(i * rows + r)];
    h.new_vertex(p, i + 1);
  }
  if (h.status.error) return drawing;
  if (!h.initial_tetrahedron()) return drawing;
  h.grow();

  for (int f : h.fring.members()) {
    std::array<Vec3f, 3> c{};
    for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(k)] = h.V(h.F(f).corners[static_cast<std::size_t>(k)]).xyz;
    drawing.triangles.push_back(c);
    drawing.normals.push_back(face_normal(c));
  }
  if (draw_edges)
    for (int e : h.ering.members()) {
      const Edge& edge = h.E(e);
      if (edge.faces[0] == none || edge.faces[1] == none) continue;
      std::array<Vec3f, 2> unit{};
      for (int k = 0; k < 2; ++k) {
        std::array<Vec3f, 3> c{};
        for (int j = 0; j < 3; ++j)
          c[static_cast<std::size_t>(j)] =
              h.V(h.F(edge.faces[static_cast<std::size_t>(k)]).corners[static_cast<std::size_t>(j)]).xyz;
        unit[static_cast<std::size_t>(k)] = Unit_Vector(face_normal(c));
      }
      bool differ = false;
      for (int j = 0; j < 3; ++j)
        if (std::fabs(unit[0][static_cast<std::size_t>(j)] - unit[1][static_cast<std::size_t>(j)]) > 0.01f) differ = true;
      if (differ) drawing.edges.push_back({h.V(edge.ends[0]).xyz, h.V(edge.ends[1]).xyz});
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
