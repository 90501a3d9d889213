// The 3-D model store: vertices, facets, materials, revolved solids,
// quadrics and 3-D text made through a transform stack, a light and a
// camera, drawn through OpenGL into the selected GL target, or else by a
// software renderer (the same perspective from the camera towards the
// origin, far facets first, shaded by the light) into the display list of
// any drawing target; exported as PNG and kept in the kit's model file.
#include <QFont>
#include <QPainterPath>

#include <GL/gl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "tlvr_gui_kit_graphics_internal.h"

namespace tlvr::gui_kit {

using namespace detail;

namespace {

// Shapes, loose vertices and texts are taken through the builder's current matrix as they are
// added and land in one store, which either renderer, the model file and the counts then read. A
// transform, material or text style must therefore be set before the shape it is meant for;
// changing it later leaves stored geometry alone. Rendering leaves the store as it is: W3dRender
// goes through OpenGL when a context can be made current, else projects facets into display-list
// polygons sorted by depth. Loading builds a separate store and swaps it in at the end.
constexpr double Pi = 3.14159265358979323846;
constexpr int DefaultVertices = 100000;
constexpr int DefaultFacets = 100000;
constexpr int DefaultMaterials = 256;
constexpr std::size_t MostTextPolygons = 100000;

using Vec3 = std::array<double, 3>;
using Mat4 = std::array<double, 16>;  // row-major, acting on column vectors

// Being row-major, the translation sits in elements 3, 7 and 11, where transform_point reads it;
// OpenGL expects the transposed layout.
Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The product a * b applied to a point acts as b first and then a, which is what gives the
// transform stack its order.
Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 c{};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      for (int q = 0; q < 4; ++q) c[r * 4 + q] += a[r * 4 + k] * b[k * 4 + q];
  return c;
}

Vec3 transform_point(const Mat4& m, const Vec3& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A vector of no length comes back as zero rather than as NaN, and callers test for that:
// camera_view for a camera at the origin, the smooth shading for normals that cancel out.
Vec3 unit(const Vec3& a) {
  double n = std::sqrt(dot(a, a));
  return n > 0.0 ? Vec3{a[0] / n, a[1] / n, a[2] / n} : Vec3{0.0, 0.0, 0.0};
}

struct Facet {
  int material = 1;
  int edge = 0;          // rgb of its edges
  // Holds at least three indices into Store::vertices, ensured by W3dFacet, the band mesh and the
  // file reader; both renderers read v[0] without a check.
  std::vector<int> v;    // vertex indices from 0
};

struct Text3d {
  int material = 1;
  // Points already in model coordinates, so texts take no numbers in the vertex list and are not
  // counted against the vertex limit.
  std::vector<std::vector<Vec3>> polygons;
};

struct Store {
  int max_vertices = DefaultVertices;
  int max_facets = DefaultFacets;
  int max_materials = DefaultMaterials;
  std::vector<Vec3> vertices;
  std::vector<Facet> facets;
  // Keyed by material number. A facet may name a number with no entry here; material_colour then
  // supplies a light grey.
  std::map<int, int> materials;
  std::vector<Text3d> texts;
  // Light and camera are model positions set directly, not taken through the current transform,
  // and W3dReset carries them over.
  Vec3 light = {0.0, 10.0, 10.0};
  Vec3 camera = {0.0, 0.0, 20.0};
};

// What builds the store; not part of the model.
struct Builder {
  Mat4 current = identity();
  // Matrices saved by W3dTransformPush; current itself is not on the stack.
  std::vector<Mat4> stack;
  int material = 1;
  int text_style = 102;
  int alignment = 0;
};

// Made on first use and alive for the rest of the program. Load and reset assign into this same
// object, so references to the store itself stay good, while references to its vertices or facets
// do not.
Store& store() {
  static Store s;
  return s;
}

Builder& builder() {
  static Builder b;
  return b;
}

// A facet keeps the drawing colour of the moment it is made as its edge colour, so later colour
// changes leave it alone. With no target selected the edges are black (0).
int present_colour() {
  Draw_Target* t = current_target();
  if (!t) return 0;
  const QColor& c = t->style.colour;
  return IRGB(c.red(), c.green(), c.blue());
}

// The newest transform acts on a local point first. After W3dTranslate(5, 0, 0) and W3dRotate('Y',
// 90), the local point (1, 0, 0) is turned to (0, 0, -1) and then moved to (5, 0, -1).
void right_multiply(const Mat4& m) { builder().current = multiply(builder().current, m); }

// Adds transformed vertices; the number of the first, or -1 past the limit.
int add_vertices(const std::vector<Vec3>& local) {
  Store& s = store();
  // The whole batch is checked before a vertex is stored, so a refused batch adds nothing and the
  // numbering stays unbroken.
  if (s.vertices.size() + local.size() > static_cast<std::size_t>(s.max_vertices)) {
    set_error(ErrOutOfRange);
    return -1;
  }
  int first = static_cast<int>(s.vertices.size());
  for (const Vec3& p : local) s.vertices.push_back(transform_point(builder().current, p));
  return first;
}

// The indices are taken as given: they must already be valid, from 0, and at least three. The
// callers see to that.
bool add_facet(std::vector<int> v) {
  Store& s = store();
  if (s.facets.size() >= static_cast<std::size_t>(s.max_facets)) {
    set_error(ErrOutOfRange);
    return false;
  }
  s.facets.push_back({builder().material, present_colour(), std::move(v)});
  return true;
}

// A grid of vertices `rows` by `columns` (columns wrapping round) made into
// quadrilateral facets between neighbouring rows.
void add_band_mesh(const std::vector<Vec3>& points, int rows, int columns) {
  // Vertices go in first because the facets need their final numbers. If the facet limit is met
  // part way, the vertices and the facets made so far stay in the store.
  int first = add_vertices(points);
  if (first < 0) return;
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // The last column joins back to the first, so the points hold no repeated seam column. With
      // first = 10, 2 rows and 4 columns, the quad at column 3 is 13, 10, 14, 17.
      int c2 = (c + 1) % columns;
      if (!add_facet({first + r * columns + c, first + r * columns + c2, first + (r + 1) * columns + c2,
                      first + (r + 1) * columns + c}))
        return;
    }
}

QColor material_colour(int material) {
  auto it = store().materials.find(material);
  return it == store().materials.end() ? QColor(192, 192, 192) : colour_of(it->second);
}

// ---- rendering

// Newell's sum: a sound unit normal for any planar polygon.
Vec3 facet_normal_of(const Store& s, const Facet& facet) {
  const auto& v = facet.v;
  Vec3 n{0.0, 0.0, 0.0};
  for (std::size_t k = 0; k < v.size(); ++k) {
    const Vec3& a = s.vertices[static_cast<std::size_t>(v[k])];
    const Vec3& b = s.vertices[static_cast<std::size_t>(v[(k + 1) % v.size()])];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return unit(n);
}

struct Camera_View {
  Vec3 eye, right, up, forward;
  double focal_x, focal_y;  // screen half-extents per unit of depth
};

Camera_View camera_view(const Vec3& eye, int width, int height) {
  Camera_View c;
  c.eye = eye;
  c.forward = unit(sub({0.0, 0.0, 0.0}, eye));
  // A camera at the origin has no direction to look in; it then looks along -z.
  if (dot(c.forward, c.forward) == 0.0) c.forward = {0.0, 0.0, -1.0};
  Vec3 up = {0.0, 1.0, 0.0};
  // Within about 2.6 degrees of straight up or down, the cross product with +y would be close to
  // zero and the right vector unreliable, so -z serves as the up hint there.
  if (std::fabs(dot(c.forward, up)) > 0.999) up = {0.0, 0.0, -1.0};
  c.right = unit(cross(c.forward, up));
  // Right and forward are perpendicular unit vectors, so this needs no normalising.
  c.up = cross(c.right, c.forward);
  // A field of view of 30 degrees across the shorter side.
  double t = std::tan(15.0 * Pi / 180.0);
  double aspect = static_cast<double>(std::max(1, width)) / std::max(1, height);
  // The 15 degree half angle is given to the shorter side. At 600 by 480 the aspect is 1.25,
  // focal_y 0.268 and focal_x 0.335; at 480 by 600 the two values change places.
  c.focal_y = aspect >= 1.0 ? t : t / aspect;
  c.focal_x = c.focal_y * aspect;
  return c;
}

// A model point to fractions of the target's graphics area; false behind the eye.
bool to_screen(const Camera_View& c, const Draw_Target& t, const Vec3& p, QPointF& at, double& depth) {
  Vec3 d = sub(p, c.eye);
  depth = dot(d, c.forward);
  // At or behind the eye the division below would blow up or mirror the point. The depth is set
  // even when the result is false, but the position is not.
  if (depth <= 1e-3) return false;
  // Both run from -1 to 1 across the view. From a camera at (0, 0, 20) on a square target, the
  // point (1, 0, 0) gives x = 1 / (20 * 0.268) = 0.187, which is 0.593 of the way across the area.
  // Points outside the view are not cut here.
  double x = dot(d, c.right) / (depth * c.focal_x), y = dot(d, c.up) / (depth * c.focal_y);
  at = QPointF(t.area[0] + (x + 1.0) * 0.5 * (t.area[2] - t.area[0]), t.area[1] + (y + 1.0) * 0.5 * (t.area[3] - t.area[1]));
  return true;
}

QColor shaded(const QColor& base, double f) {
  // The factor is held to 0..1 so that the channels stay in QColor's range; the products are cut
  // to whole numbers, so 192 at 0.625 gives 120.
  f = std::clamp(f, 0.0, 1.0);
  return QColor(static_cast<int>(base.red() * f), static_cast<int>(base.green() * f), static_cast<int>(base.blue() * f));
}

// Lambert shading of a surface point with a normal seen from the eye: the
// normal is turned towards the eye first, so that both sides are lit alike.
double lighting(const Vec3& normal, const Vec3& point, const Vec3& eye, const Vec3& light) {
  Vec3 n = normal;
  if (dot(n, sub(eye, point)) < 0.0) n = {-n[0], -n[1], -n[2]};
  double diffuse = std::max(0.0, dot(n, unit(sub(light, point))));
  // The result lies between 0.25, turned away from the light, and 1.0, facing it. At 60 degrees to
  // the light it is 0.25 + 0.75 * 0.5 = 0.625. A zero normal gets 0.25. render_gl uses the same
  // two shares, so change them together.
  return 0.25 + 0.75 * diffuse;
}

void render_into(Draw_Target& t, int width, int height, int method) {
  const Store& s = store();
  Camera_View cam = camera_view(s.camera, width, height);
  // A number outside the methods is drawn as the nearest one. Gouraud and Phong then take the same
  // path here.
  method = std::clamp(method, static_cast<int>(RenderWireframe), static_cast<int>(RenderPhong));
  // Facet normals, and vertex normals as the means of their facets'.
  std::vector<Vec3> facet_normal(s.facets.size());
  std::vector<Vec3> vertex_normal;
  bool smooth = method >= RenderGouraud;
  if (smooth) vertex_normal.assign(s.vertices.size(), Vec3{0.0, 0.0, 0.0});
  for (std::size_t f = 0; f < s.facets.size(); ++f) {
    const auto& v = s.facets[f].v;
    // Computed for each facet whatever the method, since flat shading needs it and smooth shading
    // falls back on it.
    facet_normal[f] = facet_normal_of(s, s.facets[f]);
    if (smooth) {
      // Oriented alike over a closed or open surface: facing the eye.
      Vec3 fn = facet_normal[f];
      const Vec3& p0 = s.vertices[static_cast<std::size_t>(v[0])];
      // Neighbouring facets may be wound in opposite directions; without this turn their normals
      // could cancel in the sum at a shared vertex. The normals have unit length, so a large facet
      // weighs no more than a small one.
      if (dot(fn, sub(s.camera, p0)) < 0.0) fn = {-fn[0], -fn[1], -fn[2]};
      for (int k : v)
        for (int c = 0; c < 3; ++c) vertex_normal[static_cast<std::size_t>(k)][c] += fn[c];
    }
  }
  struct Piece {
    // Mean distance along the viewing direction, not the straight-line distance from the eye;
    // larger is painted earlier.
    double depth;
    std::vector<QPointF> points;
    QColor fill;
    QColor edge;
    bool filled;
    bool outlined;
    // Set to true for both facets and texts; the drawing loop goes by the number of points.
    bool closed;
  };
  std::vector<Piece> pieces;
  pieces.reserve(s.facets.size() + s.texts.size());
  // The points of a piece on the screen with their mean depth; false when
  // one lies behind the eye or there are fewer than two.
  auto project_piece = [&](const std::vector<Vec3>& points, Piece& piece) {
    for (const Vec3& p : points) {
      QPointF at;
      double depth = 0.0;
      // One corner behind the eye drops the whole piece: facets are left out rather than cut at
      // the eye plane.
      if (!to_screen(cam, t, p, at, depth)) return false;
      piece.points.push_back(at);
      piece.depth += depth;
    }
    if (piece.points.size() < 2) return false;
    piece.depth /= static_cast<double>(points.size());
    return true;
  };
  QColor background = t.background;
  for (std::size_t f = 0; f < s.facets.size(); ++f) {
    const Facet& facet = s.facets[f];
    // Wireframe outlines without filling, hidden lines and solid do both, and the lit methods fill
    // without outlines.
    Piece piece{0.0, {}, QColor(), colour_of(facet.edge), method != RenderWireframe, method <= RenderSolid, true};
    std::vector<Vec3> corners;
    for (int k : facet.v) corners.push_back(s.vertices[static_cast<std::size_t>(k)]);
    if (!project_piece(corners, piece)) continue;
    double count = static_cast<double>(corners.size());
    Vec3 centre{0.0, 0.0, 0.0};
    for (const Vec3& p : corners)
      for (int c = 0; c < 3; ++c) centre[c] += p[c] / count;
    QColor base = material_colour(facet.material);
    if (method == RenderHiddenLines) {
      // Facets painted in the background colour cover the edges of those behind them, which is all
      // the hidden-line removal there is in this renderer.
      piece.fill = background;
    } else if (method == RenderSolid) {
      piece.fill = base;
    } else if (method == RenderFlat) {
      piece.fill = shaded(base, lighting(facet_normal[f], centre, s.camera, s.light));
    } else if (method >= RenderGouraud) {
      double sum = 0.0;
      for (int k : facet.v) {
        Vec3 n = unit(vertex_normal[static_cast<std::size_t>(k)]);
        // The vertex normal is zero when the facet normals around it cancel out; the facet's own
        // normal then stands in.
        sum += lighting(dot(n, n) > 0.0 ? n : facet_normal[f], s.vertices[static_cast<std::size_t>(k)], s.camera, s.light);
      }
      // A polygon item takes a single fill colour, so the smooth methods average the light at the
      // corners. Each facet is still one flat tone, unlike in OpenGL, where the colour is blended
      // across it.
      piece.fill = shaded(base, sum / count);
    }
    pieces.push_back(std::move(piece));
  }
  // Texts as their outlines in their material's colour.
  for (const Text3d& text : s.texts)
    for (const auto& polygon : text.polygons) {
      // Letters are drawn as outlines by every method; their counters are polygons of their own,
      // which filling would paint over.
      Piece piece{0.0, {}, QColor(), material_colour(text.material), false, true, true};
      if (!project_piece(polygon, piece)) continue;
      // A hair nearer than the surface it lies on, so that it shows.
      piece.depth -= 1e-6;
      pieces.push_back(std::move(piece));
    }
  // Painter's order: nearer pieces cover farther ones. The sort is stable, so pieces of equal
  // depth keep the order in which they were stored. A wireframe covers nothing and skips the sort.
  if (method != RenderWireframe)
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.depth > b.depth; });
  // Items take their look from the target's style, so the style is borrowed for the pieces and put
  // back at the end. Exclusive-or must be off, or overlapping facets would mix instead of covering
  // each other.
  Draw_Style keep = t.style;
  t.style.exclusive_or = false;
  t.style.line_type = SolidLine;
  t.style.line_width = 1.0f;
  for (Piece& piece : pieces) {
    if (piece.filled && piece.points.size() >= 3) {
      t.style.colour = piece.fill;
      t.style.fill = FillSolid;
      Draw_Item item;
      item.shape = ShapePolygon;
      // Copied, not moved: the outline below may still need the same points.
      item.points = piece.points;
      add_item(t, std::move(item));
    }
    if (piece.outlined) {
      t.style.colour = piece.edge;
      t.style.fill = FillOutline;
      Draw_Item item;
      item.shape = piece.points.size() >= 3 ? ShapePolygon : ShapePolyline;
      item.points = std::move(piece.points);
      add_item(t, std::move(item));
    }
  }
  t.style = keep;
}

// ---- rendering through OpenGL

// The store drawn by OpenGL into the current GL frame of that size, the
// camera's view over the graphics area: the same projection, light and
// colours as the software renderer's, hidden surfaces by the depth buffer.
void render_gl(int width, int height, const std::array<float, 4>& area, const QColor& background, int method) {
  const Store& s = store();
  Camera_View cam = camera_view(s.camera, width, height);
  method = std::clamp(method, static_cast<int>(RenderWireframe), static_cast<int>(RenderPhong));
  glViewport(0, 0, width, height);
  // Clearing obeys the scissor box though not the viewport, so a scissor left on by the program
  // would keep part of the old frame.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(static_cast<float>(background.redF()), static_cast<float>(background.greenF()),
               static_cast<float>(background.blueF()), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  int x0 = static_cast<int>(std::lround(area[0] * width)), y0 = static_cast<int>(std::lround(area[1] * height));
  int x1 = static_cast<int>(std::lround(area[2] * width)), y1 = static_cast<int>(std::lround(area[3] * height));
  // The view goes into the graphics area alone, while the clear above covered the whole frame. An
  // area from 0.25 to 1 of 800 pixels gives x = 200 and width 600. Swapped corners are put in
  // order, and a side is at least one pixel.
  glViewport(std::min(x0, x1), std::min(y0, y1), std::max(1, std::abs(x1 - x0)), std::max(1, std::abs(y1 - y0)));
  // Depth range from the model's extent seen from the eye.
  double far_depth = 1.0;
  for (const Vec3& p : s.vertices) far_depth = std::max(far_depth, std::sqrt(dot(sub(p, cam.eye), sub(p, cam.eye))));
  for (const Text3d& text : s.texts)
    for (const auto& polygon : text.polygons)
      for (const Vec3& p : polygon) far_depth = std::max(far_depth, std::sqrt(dot(sub(p, cam.eye), sub(p, cam.eye))));
  // The distance from the eye is never less than the depth along the view, so the farthest point
  // stays inside; the extra hundredth keeps it off the far plane.
  far_depth *= 1.01;
  // The near plane follows the model's size to spare depth-buffer precision: a far depth of 20.2
  // gives 0.00202. As the far depth is at least 1.01, near stays below far.
  double near_depth = std::max(1e-3, far_depth * 1e-4);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The half-extents are per unit of depth, so at the near plane they are multiplied by its
  // distance. This puts points where to_screen puts them.
  glFrustum(-cam.focal_x * near_depth, cam.focal_x * near_depth, -cam.focal_y * near_depth, cam.focal_y * near_depth,
            near_depth, far_depth);
  glMatrixMode(GL_MODELVIEW);
  // Rows right, up and backwards; the eye at the origin (column-major).
  const Vec3 &r = cam.right, &u = cam.up, &f = cam.forward;
  // OpenGL looks along -z, hence the negated forward row. The last column is the eye's position in
  // the new axes, negated, which brings the eye to the origin.
  const GLdouble view[16] = {r[0], u[0], -f[0], 0.0, r[1], u[1], -f[1], 0.0, r[2], u[2], -f[2], 0.0,
                             -dot(r, cam.eye), -dot(u, cam.eye), dot(f, cam.eye), 1.0};
  glLoadMatrixd(view);
  // Lambert shading: a quarter of the colour everywhere, three quarters by the light.
  const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f}, none[4] = {0.0f, 0.0f, 0.0f, 1.0f},
                diffuse[4] = {0.75f, 0.75f, 0.75f, 1.0f};
  const GLfloat light_at[4] = {static_cast<GLfloat>(s.light[0]), static_cast<GLfloat>(s.light[1]),
                               static_cast<GLfloat>(s.light[2]), 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  // OpenGL takes a light's position through the modelview matrix of the moment, so this must
  // follow the loading of the view. The fourth component 1 makes it a place rather than a
  // direction.
  glLightfv(GL_LIGHT0, GL_POSITION, light_at);
  // The even quarter already comes from the light model's ambient colour; an ambient share here
  // would add it twice.
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
  // The tracked properties are chosen before tracking is switched on, so that the present colour
  // does not overwrite others. From then on glColor sets ambient and diffuse, which is how lit
  // facets get their material's colour.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  // Facets may be wound either way and surfaces may be open, so both sides must be drawn.
  glDisable(GL_CULL_FACE);
  glShadeModel(method >= RenderGouraud ? GL_SMOOTH : GL_FLAT);
  bool lit = method >= RenderFlat, smooth = method >= RenderGouraud;
  // Normals turned towards the eye, as the software renderer lights both sides alike.
  auto towards_eye = [&](Vec3 n, const Vec3& at) {
    if (dot(n, sub(s.camera, at)) < 0.0) n = {-n[0], -n[1], -n[2]};
    return n;
  };
  std::vector<Vec3> facet_normal(s.facets.size());
  // Left empty for the other methods, which must not index it.
  std::vector<Vec3> vertex_normal(smooth ? s.vertices.size() : 0, Vec3{0.0, 0.0, 0.0});
  for (std::size_t k = 0; k < s.facets.size(); ++k) {
    facet_normal[k] = facet_normal_of(s, s.facets[k]);
    if (smooth) {
      Vec3 fn = towards_eye(facet_normal[k], s.vertices[static_cast<std::size_t>(s.facets[k].v[0])]);
      for (int v : s.facets[k].v)
        for (int c = 0; c < 3; ++c) vertex_normal[static_cast<std::size_t>(v)][c] += fn[c];
    }
  }
  auto colour = [](const QColor& c) { glColor3f(static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF())); };
  auto vertex = [](const Vec3& p) { glVertex3d(p[0], p[1], p[2]); };
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets an edge or a text outline at the same depth as what is already drawn still
  // show.
  glDepthFunc(GL_LEQUAL);
  if (method != RenderWireframe) {
    if (lit) glEnable(GL_LIGHTING);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);  // edges and texts in front of the faces they lie on
    for (std::size_t k = 0; k < s.facets.size(); ++k) {
      const Facet& facet = s.facets[k];
      // For hidden lines the faces are painted in the background colour and fill the depth buffer,
      // so the edges drawn afterwards show just where no face lies in front.
      colour(method == RenderHiddenLines ? background : material_colour(facet.material));
      Vec3 centre{0.0, 0.0, 0.0};
      for (int v : facet.v)
        for (int c = 0; c < 3; ++c) centre[c] += s.vertices[static_cast<std::size_t>(v)][c] / static_cast<double>(facet.v.size());
      Vec3 flat = towards_eye(facet_normal[k], centre);
      glBegin(GL_POLYGON);
      for (int v : facet.v) {
        const Vec3& p = s.vertices[static_cast<std::size_t>(v)];
        Vec3 n = flat;
        if (smooth) {
          Vec3 m = unit(vertex_normal[static_cast<std::size_t>(v)]);
          // The mean normal is turned again at its own vertex, since the sum was oriented from
          // each facet's first vertex.
          n = towards_eye(dot(m, m) > 0.0 ? m : facet_normal[k], p);
        }
        glNormal3d(n[0], n[1], n[2]);
        vertex(p);
      }
      glEnd();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Edges and texts follow in their plain colours; with lighting on they would be shaded by the
    // last normal sent.
    glDisable(GL_LIGHTING);
  } else {
    glDisable(GL_DEPTH_TEST);  // every edge shows
  }
  if (method <= RenderSolid)
    for (const Facet& facet : s.facets) {
      colour(colour_of(facet.edge));
      glBegin(GL_LINE_LOOP);
      for (int v : facet.v) vertex(s.vertices[static_cast<std::size_t>(v)]);
      glEnd();
    }
  for (const Text3d& text : s.texts) {
    colour(material_colour(text.material));
    for (const auto& polygon : text.polygons) {
      glBegin(GL_LINE_LOOP);
      for (const Vec3& p : polygon) vertex(p);
      glEnd();
    }
  }
  // Switched off again so that later drawing in this context does not meet a depth test it did not
  // ask for.
  glDisable(GL_DEPTH_TEST);
  glFlush();
}

// ---- the model file

std::string number_text(double v) {
  std::ostringstream s;
  // Nine significant digits are enough to bring a float back exactly; transformed coordinates,
  // held as doubles, are rounded to them. 0.1f is written as 0.100000001.
  s.precision(9);
  s << v;
  return s.str();
}

bool read_double(const std::string& word, double& value) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole word must be used up, so "1.5x" is refused. from_chars also reads "inf" and "nan",
  // which the last test keeps out of the model. Unlike stream reading, it takes no notice of the
  // locale.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool read_int(const std::string& word, int& value) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // A number too large for an int sets ec and is refused, not cut short.
  return ec == std::errc() && ptr == end;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace

void W3dReset(int max_vertices, int max_facets, int max_materials) {
  Store& s = store();
  Vec3 light = s.light, camera = s.camera;
  // A fresh store drops the geometry, materials and texts and brings back the default limits,
  // which the positive arguments then replace. Light and camera were saved above because they
  // outlive a reset.
  s = Store{};
  s.light = light;
  s.camera = camera;
  if (max_vertices > 0) s.max_vertices = max_vertices;
  if (max_facets > 0) s.max_facets = max_facets;
  if (max_materials > 0) s.max_materials = max_materials;
  // The matrix, its stack, the selected material and the text style start afresh too, so select a
  // material after a reset, not before.
  builder() = Builder{};
}

void W3dVertices(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z) {
  // Lists of unequal length are used up to the shortest; the surplus values are ignored.
  std::size_t n = std::min({x.size(), y.size(), z.size()});
  std::vector<Vec3> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) points.push_back({x[i], y[i], z[i]});
  add_vertices(points);
}

// The number is not checked against the defined materials, so it may be selected first and defined
// later; the colour is looked up at drawing time.
void W3dSelectMaterial(int material) { builder().material = material; }

void W3dDefineMaterial(int material, int rgb) {
  Store& s = store();
  // A full table still accepts a new colour for a number it already holds; only a new number
  // counts against the limit.
  if (material < 1 || (s.materials.count(material) == 0 && s.materials.size() >= static_cast<std::size_t>(s.max_materials))) {
    set_error(ErrOutOfRange);
    return;
  }
  // Cut to 24 bits, which keeps the value inside the range W3dLoad accepts.
  s.materials[material] = rgb & 0xFFFFFF;
}

void W3dFacet(const std::vector<int>& vertices) {
  std::vector<int> v;
  for (int k : vertices) {
    if (k < 1 || static_cast<std::size_t>(k) > store().vertices.size()) {
      set_error(ErrOutOfRange);
      return;
    }
    // Callers number vertices from 1, the store from 0; W3dSave adds the 1 back.
    v.push_back(k - 1);
  }
  // The list 1, 2, 3, 1 becomes the triangle 0, 1, 2. The list 1, 2, 1 shrinks to two corners and
  // is refused below, which is why the repeat goes before the count is tested.
  if (v.size() >= 2 && v.front() == v.back()) v.pop_back();
  if (v.size() < 3) {
    set_error(ErrOutOfRange);
    return;
  }
  add_facet(std::move(v));
}

void W3dTransformReset() { builder().current = identity(); }

// The current matrix is copied, not cleared: transforms that follow build on it until the matching
// pop.
void W3dTransformPush() { builder().stack.push_back(builder().current); }

void W3dTransformPop() {
  Builder& b = builder();
  // A pop without a push sets the error and leaves the current matrix as it was.
  if (b.stack.empty()) {
    set_error(ErrOutOfRange);
    return;
  }
  b.current = b.stack.back();
  b.stack.pop_back();
}

void W3dRotate(char axis, float degrees) {
  // Positive angles are counter-clockwise seen from the positive end of the axis: 90 degrees about
  // 'Z' takes +x to +y. An unknown axis sets the error and leaves the matrix alone.
  double a = degrees * Pi / 180.0, c = std::cos(a), s = std::sin(a);
  switch (axis) {
    case 'X': case 'x': right_multiply({1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}); break;
    case 'Y': case 'y': right_multiply({c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}); break;
    case 'Z': case 'z': right_multiply({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); break;
    default: set_error(ErrOutOfRange); break;
  }
}

void W3dTranslate(float x, float y, float z) { right_multiply({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}); }

void W3dScale(float x, float y, float z) { right_multiply({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}); }

void W3dRevolve(const std::vector<float>& radius, const std::vector<float>& position, int segments) {
  std::size_t n = std::min(radius.size(), position.size());
  if (n < 2 || segments < 3) {
    set_error(ErrOutOfRange);
    return;
  }
  std::vector<Vec3> points;
  for (std::size_t k = 0; k < n; ++k)
    for (int sgm = 0; sgm < segments; ++sgm) {
      double a = 2.0 * Pi * sgm / segments;
      // Each profile point becomes one ring, a row of the mesh. The ends are left open, and a
      // radius of 0 gives a ring of coinciding vertices whose quads look like triangles. Two
      // profile points with 8 segments make 16 vertices and 8 facets.
      points.push_back({radius[k] * std::cos(a), position[k], radius[k] * std::sin(a)});
    }
  add_band_mesh(points, static_cast<int>(n), segments);
}

void W3dSphere(float radius, int slices, int stacks) {
  if (slices < 3 || stacks < 2) {
    set_error(ErrOutOfRange);
    return;
  }
  std::vector<Vec3> points;
  // Rings run from the +y pole to the -y pole with both included, one more than the stacks. Each
  // pole is a full ring of coinciding vertices, so 8 slices and 4 stacks take 40 vertices and 32
  // facets from the limits.
  for (int k = 0; k <= stacks; ++k) {
    double polar = Pi * k / stacks;
    for (int sgm = 0; sgm < slices; ++sgm) {
      double a = 2.0 * Pi * sgm / slices;
      points.push_back({radius * std::sin(polar) * std::cos(a), radius * std::cos(polar), radius * std::sin(polar) * std::sin(a)});
    }
  }
  add_band_mesh(points, stacks + 1, slices);
}

// Just the side wall is made; a closed cylinder needs a W3dDisk at each end, with a translation
// for the top one.
void W3dCylinder(float base, float top, float height, int slices) {
  W3dRevolve({base, top}, {0.0f, height}, slices);
}

// A profile of two radii at the same height is a flat ring; an inner radius of 0 closes it to a
// full disc.
void W3dDisk(float inner, float outer, int slices) { W3dRevolve({inner, outer}, {0.0f, 0.0f}, slices); }

void W3dTextStyle(int style, int alignment) {
  builder().text_style = style;
  // The alignment is brought into 0..2, while the style is kept as given: text_outlines treats an
  // unlisted family as 102.
  builder().alignment = std::clamp(alignment, 0, 2);
}

namespace detail {

std::vector<std::vector<QPointF>> text_outlines(const std::string& text, int family, int alignment) {
  std::vector<std::vector<QPointF>> outlines;
  if (text.empty()) return outlines;
  // Qt's fonts need an application object, and a program may build a model before it opens a
  // window.
  ensure_application();
  QFont font;
  switch (family) {
    case 101: font.setFamily("Courier"); font.setStyleHint(QFont::TypeWriter); break;
    case 103: font.setFamily("Times"); font.setStyleHint(QFont::Serif); break;
    default: font.setFamily("Helvetica"); font.setStyleHint(QFont::SansSerif); break;
  }
  // Outlines are taken at 100 pixels and divided by 100 below, so one font height is one unit and
  // the curves are flattened finely enough.
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0.0, 0.0, font, to_qt(text));
  QRectF box = path.boundingRect();
  // Alignment goes by the ink of the letters, not their advance widths. With a box from 8 to 208,
  // centring shifts by -108 and the text runs from -1 to 1; right alignment shifts by -208 and it
  // runs from -2 to 0.
  double shift = alignment == 1 ? -box.center().x() : (alignment == 2 ? -box.right() : -box.left());
  for (const QPolygonF& polygon : path.toSubpathPolygons()) {
    std::vector<QPointF> points;
    // Qt's y grows downwards, the model's upwards, hence the sign. The baseline stays at y = 0, so
    // descenders go below it.
    for (const QPointF& p : polygon) points.emplace_back((p.x() + shift) / 100.0, -p.y() / 100.0);
    // A closing repeat of the first point is dropped.
    if (points.size() >= 2 && points.front() == points.back()) points.pop_back();
    if (points.size() >= 2) outlines.push_back(std::move(points));
  }
  return outlines;
}

}  // namespace detail

void W3dText(const std::string& text) {
  if (text.empty()) return;
  Text3d t;
  t.material = builder().material;
  for (const auto& outline : text_outlines(text, builder().text_style, builder().alignment)) {
    std::vector<Vec3> points;
    // The outline lies in the local plane z = 0 and is fixed in model coordinates here; later
    // transforms do not move it.
    for (const QPointF& p : outline) points.push_back(transform_point(builder().current, {p.x(), p.y(), 0.0}));
    t.polygons.push_back(std::move(points));
  }
  // Stored even when the text has no outlines, such as blanks, so InfoW3d counts it as a text all
  // the same.
  store().texts.push_back(std::move(t));
}

void W3dLight(float x, float y, float z) { store().light = {x, y, z}; }

void W3dCamera(float x, float y, float z) { store().camera = {x, y, z}; }

void W3dRender(int method) {
  int gl_width = 0, gl_height = 0;
  if (gl_context_active() && gl_make_current(gl_width, gl_height)) {
    const Draw_Target* on = gl_draw_target();
    const Draw_Target* present = current_target();
    // A dialog field has no drawing target of its own: the view then fills the frame, on the
    // present target's background or on white when there is none.
    render_gl(gl_width, gl_height, on ? on->area : std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f},
              on ? on->background : (present ? present->background : QColor(255, 255, 255)), method);
    return;
  }
  Draw_Target* t = current_target_or_error();
  if (!t) return;
  int width = 1, height = 1;
  // The pixel size serves for the aspect ratio; the items themselves are placed in fractions of
  // the target.
  target_pixels(width, height);
  render_into(*t, width, height, method);
}

void W3dExportImage(const std::string& filename, int width, int height, int method) {
  if (width < 1 || height < 1) {
    set_error(ErrOutOfRange);
    return;
  }
  // The picture is drawn into a target of its own, so the current one gains no items. It goes
  // through the software renderer even while a GL context is selected.
  Draw_Target t;
  if (Draw_Target* present = current_target()) t.background = present->background;
  render_into(t, width, height, method);
  write_image_png(render_target(t, width, height), filename);
}

bool W3dSave(const std::string& filename) {
  const Store& s = store();
  std::ofstream out(filename, std::ios::binary | std::ios::trunc);
  if (!out) {
    set_error(ErrFileAccess);
    return false;
  }
  auto point = [&](const Vec3& p) { return number_text(p[0]) + " " + number_text(p[1]) + " " + number_text(p[2]); };
  // The order of the records matters to W3dLoad: it checks counts against LIMITS as it reads, and
  // a facet may name only vertices already given.
  out << "W3D 1\nLIMITS " << s.max_vertices << " " << s.max_facets << " " << s.max_materials << "\n";
  for (const auto& [n, rgb] : s.materials) out << "MATERIAL " << n << " " << rgb << "\n";
  for (const Vec3& p : s.vertices) out << "VERTEX " << point(p) << "\n";
  for (const Facet& f : s.facets) {
    out << "FACET " << f.material << " " << f.edge << " " << f.v.size();
    for (int k : f.v) out << " " << k + 1;
    out << "\n";
  }
  for (const Text3d& t : s.texts) {
    out << "TEXT " << t.material << " " << t.polygons.size() << "\n";
    for (const auto& polygon : t.polygons) {
      out << "POLY " << polygon.size();
      for (const Vec3& p : polygon) out << " " << point(p);
      out << "\n";
    }
  }
  out << "LIGHT " << point(s.light) << "\nCAMERA " << point(s.camera) << "\nEND\n";
  out.close();
  // Buffered output can fail as late as the close, for instance on a full disk, so success is
  // judged after it.
  if (!out) {
    set_error(ErrFileAccess);
    return false;
  }
  return true;
}

bool W3dLoad(const std::string& filename) {
  std::ifstream in(filename, std::ios::binary);
  if (!in) {
    set_error(ErrFileAccess);
    gui_kit_error = true;
    gui_kit_error_message = "Cannot open the model file " + filename;
    return false;
  }
  // Records go into this local store, so a refusal at any line leaves the program's model
  // untouched. Its default limits hold until a LIMITS record replaces them.
  Store s;
  int line_number = 0;
  // Returns false so that each check can report and leave in one statement.
  auto refuse = [&](const std::string& what) {
    set_error(ErrFileAccess);
    gui_kit_error = true;
    gui_kit_error_message = filename + ", line " + std::to_string(line_number) + ": " + what;
    return false;
  };
  auto read_point = [&](const std::vector<std::string>& w, std::size_t at, Vec3& p) {
    // The length is tested first, so the words after it are read only when they exist.
    return w.size() >= at + 3 && read_double(w[at], p[0]) && read_double(w[at + 1], p[1]) && read_double(w[at + 2], p[2]);
  };
  std::string line;
  bool header = false, ended = false;
  int pending_polygons = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted as well, so the number in a message matches what an editor shows.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    if (ended) return refuse("text after END");
    const std::string& key = w[0];
    if (!header) {
      if (w.size() != 2 || key != "W3D" || w[1] != "1") return refuse("not a model file of version 1 (W3D 1)");
      header = true;
      continue;
    }
    // After "TEXT 1 2" the next two records must be POLY; this keeps the polygons with the text at
    // the back of the list.
    if (pending_polygons > 0 && key != "POLY") return refuse("POLY expected");
    if (key == "LIMITS") {
      if (w.size() != 4 || !read_int(w[1], s.max_vertices) || !read_int(w[2], s.max_facets) ||
          !read_int(w[3], s.max_materials) || s.max_vertices < 1 || s.max_facets < 1 || s.max_materials < 1)
        return refuse("LIMITS: three counts above 0 expected");
    } else if (key == "MATERIAL") {
      int n = 0, rgb = 0;
      if (w.size() != 3 || !read_int(w[1], n) || !read_int(w[2], rgb) || n < 1 || rgb < 0 || rgb > 0xFFFFFF)
        return refuse("MATERIAL: a number from 1 and a colour 0..16777215 expected");
      s.materials[n] = rgb;
      // Tested after the insertion because a repeated number replaces its colour without making
      // the table larger.
      if (s.materials.size() > static_cast<std::size_t>(s.max_materials)) return refuse("more materials than LIMITS allows");
    } else if (key == "VERTEX") {
      Vec3 p{};
      if (w.size() != 4 || !read_point(w, 1, p)) return refuse("VERTEX: three numbers expected");
      if (s.vertices.size() >= static_cast<std::size_t>(s.max_vertices)) return refuse("more vertices than LIMITS allows");
      s.vertices.push_back(p);
    } else if (key == "FACET") {
      Facet f;
      int k = 0;
      if (w.size() < 4 || !read_int(w[1], f.material) || !read_int(w[2], f.edge) || !read_int(w[3], k) || k < 3 ||
          w.size() != static_cast<std::size_t>(k) + 4 || f.edge < 0 || f.edge > 0xFFFFFF)
        return refuse("FACET: material, edge colour, a count from 3 and that many vertex numbers expected");
      for (int i = 0; i < k; ++i) {
        int v = 0;
        if (!read_int(w[static_cast<std::size_t>(i) + 4], v) || v < 1 || static_cast<std::size_t>(v) > s.vertices.size())
          return refuse("FACET: vertex number " + w[static_cast<std::size_t>(i) + 4] + " is not a vertex given before");
        f.v.push_back(v - 1);
      }
      if (s.facets.size() >= static_cast<std::size_t>(s.max_facets)) return refuse("more facets than LIMITS allows");
      s.facets.push_back(std::move(f));
    } else if (key == "TEXT") {
      Text3d t;
      if (w.size() != 3 || !read_int(w[1], t.material) || !read_int(w[2], pending_polygons) || pending_polygons < 0 ||
          static_cast<std::size_t>(pending_polygons) > MostTextPolygons)
        return refuse("TEXT: material and a count of polygons expected");
      s.texts.push_back(std::move(t));
    } else if (key == "POLY") {
      int k = 0;
      if (pending_polygons <= 0) return refuse("POLY outside a TEXT");
      // The record word, the count and three numbers a point: two points make 8 words. Two are
      // enough here, since an outline may be a mere line.
      if (w.size() < 2 || !read_int(w[1], k) || k < 2 || w.size() != 2 + 3 * static_cast<std::size_t>(k))
        return refuse("POLY: a count from 2 and that many points expected");
      std::vector<Vec3> polygon;
      for (int i = 0; i < k; ++i) {
        Vec3 p{};
        if (!read_point(w, 2 + 3 * static_cast<std::size_t>(i), p)) return refuse("POLY: a point is not three numbers");
        polygon.push_back(p);
      }
      s.texts.back().polygons.push_back(std::move(polygon));
      --pending_polygons;
    } else if (key == "LIGHT" || key == "CAMERA") {
      Vec3 p{};
      if (w.size() != 4 || !read_point(w, 1, p)) return refuse(key + ": three numbers expected");
      (key == "LIGHT" ? s.light : s.camera) = p;
    } else if (key == "END") {
      ended = true;
    } else {
      return refuse("unknown record " + key);
    }
  }
  if (!header) return refuse("empty file");
  if (pending_polygons > 0) return refuse("the file ends inside a TEXT");
  if (!ended) return refuse("the file ends without END");
  // Reached when the whole file has passed. The builder is reset with it, as its matrix, stack and
  // selected material belonged to the model just replaced.
  store() = std::move(s);
  builder() = Builder{};
  return true;
}

int InfoW3d(int item) {
  const Store& s = store();
  switch (item) {
    case W3dVertexCount: return static_cast<int>(s.vertices.size());
    case W3dFacetCount: return static_cast<int>(s.facets.size());
    case W3dMaterialCount: return static_cast<int>(s.materials.size());
    // Counts the W3dText calls or TEXT records held, not letters or polygons.
    case W3dTextCount: return static_cast<int>(s.texts.size());
    default: set_error(ErrOutOfRange); return 0;
  }
}

}  // namespace tlvr::gui_kit
