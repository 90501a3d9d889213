// How the crystal is looked at: the OpenGL state set once, the orientation
// turned by a virtual trackball, the orthographic zoom, the pan of the
// viewport, the lamp and material, and the full redraw of every message.
#include <algorithm>
#include <cmath>

#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_structure.h"

namespace tlvr::viewer {

// All functions here share the one View_State that view() creates on its first call. A drag runs
// through Mouse_Button_Down, Mouse_Move and Mouse_Button_Up, which change that state but do not
// call Draw_Scene themselves. Draw_Scene turns the state into the projection and modelview
// matrices anew on each redraw. The orientation accumulates in view_quaternion, from which
// rotation_matrix is derived. After a change of context, Rebuild_Display_Lists empties the list
// handles first and then compiles the lists again.
View_State& view() {
  static View_State state;
  return state;
}

// Returns x, y and the side of a square as long as the longer window edge, so that both axes keep
// the same scale. An 800 by 600 window without pan gives {0, -100, 800}: the square overhangs by
// 100 pixels below and above.
std::array<int, 3> Square_Viewport(int width, int height, const std::array<int, 2>& pan) {
  const int big = std::max(width, height), small = std::min(width, height);
  return {pan[0], pan[1] + (small - big) / 2, big};
}

// A larger zoom_factor takes in more of the scene, so the crystal looks smaller.
double Projection_Half_Width() { return view().zoom_factor * scene().scene_size; }

void Init_View_Matrices() { view().rotation_matrix = Quaternion_To_Matrix(Identity_Quaternion); }

// Kept apart from Init_View_Matrices so that a new context can be given this state without
// touching the orientation.
void Set_View_Gl_State() {
  if (gl::ready()) {
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    // Normals are brought back to unit length after the transformation, so a scale in the
    // modelview matrix does not change the lighting.
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  gui_kit::WglTextFont(102, 0.1f);
}

void Init_Graphics() {
  Set_View_Gl_State();
  Init_View_Matrices();
}

void Rebuild_Rotation_Matrix() { view().rotation_matrix = Quaternion_To_Matrix(view().view_quaternion); }

void Draw_Scene() {
  View_State& v = view();
  Scene_Model& s = scene();
  ++v.redraws;
  if (gl::ready()) {
    glClearColor(v.background_colour[0], v.background_colour[1], v.background_colour[2], v.background_colour[3]);
    glMaterialfv(GL_FRONT, GL_SPECULAR, v.material_specular.data());
    glMateriali(GL_FRONT, GL_SHININESS, v.material_shininess);
    const auto port = Square_Viewport(v.viewport_width, v.viewport_height, v.pan_offset);
    glViewport(port[0], port[1], port[2], port[2]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double half = Projection_Half_Width();
    // The depth reaches ten times the half width to either side: scene_size 20 and zoom 0.5 give a
    // half width of 10 and a depth of ±100.
    glOrtho(-half, half, -half, half, -s.scene_size * (v.zoom_factor * 10.0), s.scene_size * (v.zoom_factor * 10.0));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLightfv(GL_LIGHT0, GL_AMBIENT, v.light_ambient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, v.light_diffuse.data());
    // OpenGL transforms the position by the current modelview matrix. It is still the identity
    // here, so the lamp stays fixed to the viewer while the crystal turns.
    glLightfv(GL_LIGHT0, GL_POSITION, v.lamp_position.data());
    const Vec3f& c = s.box_centre;
    // Vertices meet these transformations in reverse order: the box centre goes to the origin, is
    // rotated there, moved back, and brought to the origin again by this outer translation. The
    // crystal thus turns about its box centre, in the middle of the projection.
    glTranslatef(-c[0], -c[1], -c[2]);
    glPushMatrix();
    glTranslatef(c[0], c[1], c[2]);
    glMultMatrixf(v.rotation_matrix.data());
    glTranslatef(-c[0], -c[1], -c[2]);
    if (!s.fit_box_to_atoms) {
      Draw_Cell();
      Draw_Axes();
    }
  }
  // The atoms recompile on a changed box, cell or group with or without GL.
  Draw_Atoms();
  Draw_Bonds();
  Draw_Magnetic_Atoms();
  Draw_Polyhedra();
  if (gl::ready()) glPopMatrix();
  gui_kit::WglSwapBuffers();
  // Cleared last, so that the drawing calls above still find the changes flagged.
  s.group_changed = s.box_changed = s.cell_changed = false;
}

// Lifts a window point onto the unit hemisphere facing the viewer; points outside the unit circle
// are pulled to its rim with z = 0, which keeps the root real. In a 200 by 100 window, (150, 50)
// gives px = 0.5, py = 0 and z = 0.866.
Vec3f Trackball_Project(int x, int y, int width, int height) {
  const float w = static_cast<float>(std::max(1, width)), h = static_cast<float>(std::max(1, height));
  const float px = x < 0 ? -1.0f : x > width ? 1.0f : (2.0f * static_cast<float>(x) - w) / w;
  const float py = y < 0 ? 1.0f : y > height ? -1.0f : (h - 2.0f * static_cast<float>(y)) / h;
  const float e = std::sqrt(px * px + py * py);
  if (e > 1.0f) return {px / e, py / e, 0.0f};
  return {px, py, std::sqrt(1.0f - e * e)};
}

Quaternion Trackball_Rotation(const Vec3f& p1, const Vec3f& p2) {
  const Vec3f d = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const float distance = Vector_Norm(d);
  if (distance <= 1.0e-8f) return Identity_Quaternion;
  const Vec3f cross = math_3d::cross_product_sp(p1, p2);
  const float n = Vector_Norm(cross);
  const Vec3f u = n > 0.0f ? Vec3f{cross[0] / n, cross[1] / n, cross[2] / n} : Vec3f{0.0f, 0.0f, 0.0f};
  // The last factor is pi/360, turning degrees into half an angle in radians. Points a distance 1
  // apart turn the view by 112.5 degrees, so half is about 0.98.
  const float half = distance * 112.5f * 0.00872665f;
  const float s = std::sin(half);
  return {std::cos(half), s * u[0], s * u[1], s * u[2]};
}

void Pan_View(int x0, int y0, int x, int y) {
  view().pan_offset[0] += x - x0;
  // Window y grows downwards but viewport y upwards, hence the reversed difference: a drag from y
  // = 10 to y = 4 adds 6.
  view().pan_offset[1] += y0 - y;
}

void Mouse_Button_Down(int x, int y) {
  View_State& v = view();
  Set_Coarse_Quality();
  // Both the sphere point and the pixel position are stored, since the mode is known only when
  // Mouse_Move is called.
  v.trackball_start = Trackball_Project(x, y, v.viewport_width, v.viewport_height);
  v.previous = {x, y};
  v.dragging = true;
}

void Mouse_Move(int x, int y, int mouse_mode) {
  View_State& v = view();
  if (!v.dragging) return;
  switch (mouse_mode) {
    case Mouse_Rotate: {
      v.trackball_point = Trackball_Project(x, y, v.viewport_width, v.viewport_height);
      const Quaternion q = Trackball_Rotation(v.trackball_start, v.trackball_point);
      v.view_quaternion = Quaternion_Product(q, v.view_quaternion);
      Rebuild_Rotation_Matrix();
      // The next move starts from here; otherwise the part of the drag already applied would be
      // applied again.
      v.trackball_start = v.trackball_point;
      break;
    }
    case Mouse_Zoom:
      // Each move event is one step, whatever its length. A step down and then one up gives 1.05 *
      // 0.95 = 0.9975, not exactly the old zoom.
      v.zoom_factor *= y > v.previous[1] ? 1.05f : 0.95f;
      v.previous[1] = y;
      break;
    case Mouse_Translate:
      Pan_View(v.previous[0], v.previous[1], x, y);
      v.previous = {x, y};
      break;
    default:
      break;
  }
}

void Mouse_Button_Up() {
  view().dragging = false;
  Set_Normal_Quality();
}

void Centre_View() { view().pan_offset = {0, 0}; }

void Rebuild_Display_Lists() {
  // The identifiers of the old context mean nothing in the new one.
  Glyph_Settings& g = glyphs();
  for (Display_List* l : {&g.sphere, &g.cylinder, &g.arrow, &g.axis_arrow}) *l = Display_List{};
  Scene_Model& s = scene();
  if (s.cell) s.cell->frame = Display_List{};
  if (s.axes) s.axes->list = Display_List{};
  for (Scene_Atom& atom : s.atoms) atom.list = Display_List{};
  s.atom_master = Display_List{};
  Structure_State& st = structure();
  for (Bond_Record& b : st.bonds) b.list = Display_List{};
  st.bond_master = Display_List{};
  for (Polyhedra_Group& g : st.polyhedra) {
    g.gl_list = Display_List{};
    for (Polyhedron& p : g.polyhedra)
      for (Display_List& l : p.lists) l = Display_List{};
  }
  st.polyhedra_master = Display_List{};
  // Zero is never the name of an OpenGL display list.
  for (Scene_Magnetic_Atom& a : st.magnetic_atoms) a.list_base = 0;
  st.magnetic_master = Display_List{};
  // Without a context the handles stay empty and nothing is compiled.
  if (!gl::ready()) return;
  // A new context takes the view's OpenGL state; the orientation the file or
  // the mouse set stays as it is.
  Set_View_Gl_State();
  // The built flags are not reset above, so they still tell which glyphs are needed; existing
  // atoms call for the sphere in any case.
  if (g.sphere_built || !s.atoms.empty()) Build_Sphere_List();
  if (g.cylinder_built) Build_Cylinder_List();
  if (g.arrow_built) Build_Arrow_List();
  if (g.axis_arrow_built || s.cell) Build_Axis_Arrow_List();
  Compile_Cell_Lists();
  // The atoms keep the positions they have: only their lists are compiled again.
  const bool group_changed = s.group_changed;
  s.group_changed = false;
  Recompile_Atoms();
  // Put back so that a group change still pending is seen by the next Draw_Scene.
  s.group_changed = group_changed;
  Compile_Atom_Master_List();
  for (Bond_Record& b : st.bonds) Compile_Bond(b);
  // Master lists follow their members, and this one is compiled only if it had been made before.
  if (st.bond_master_made) Compile_Bond_Master_List();
  Recompile_Polyhedra_Hulls();
  Recompile_Polyhedra_Groups();
  if (st.polyhedra_master_made) Compile_Polyhedra_Master_List();
  Recompile_Magnetic_Atoms();
  if (st.magnetic_master_made) Compile_Magnetic_Master_List();
}

}  // namespace tlvr::viewer
