// The frame of the drawn crystal: the unit cell with its orthogonalisation
// matrix and frame list, the crystallographic axes as coloured arrows with
// their letters, the box of the drawn crystal (which sets the size and
// centre of the view) and the space group.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

namespace sym = crystallographic_symmetry;

namespace {

// Fractional coordinates become Cartesian ones here, through the matrix that Set_Cell derives from
// the cell lengths and angles. Set_Cell then builds the cell edges, the axes and their display
// lists from that matrix, while the box supplies the view's centre and size. The setters for box,
// cell and group raise flags in the shared scene, which the drawing of atoms and bonds reads to
// decide on recompiling. Missing data has fallbacks: a default box, the group P 1, and unconverted
// coordinates when there is no cell.
constexpr float degree = 0.017453292f;

// Needs a box, and must run after a change of the cell, since both the centre and the edge lengths
// depend on it.
void update_box_centre_and_size() {
  Scene_Model& s = scene();
  const Box_Limits& b = *s.box;
  s.box_centre = Frac_To_Cart({(b[0] + b[1]) / 2.0f, (b[2] + b[3]) / 2.0f, (b[4] + b[5]) / 2.0f});
  const Vec3f lengths = s.cell ? Vec3f{s.cell->a, s.cell->b, s.cell->c} : Vec3f{1.0f, 1.0f, 1.0f};
  // The size is the longest box edge in Cartesian units: a box of 2 by 1 by 1 cells with lengths
  // 5, 8 and 6 gives 10, 8 and 6, so 10.
  double size = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i)
    size = std::max(size, static_cast<double>((b[2 * i + 1] - b[2 * i]) * lengths[i]));
  s.scene_size = size;
}

const Colour axis_colours[3] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
const char* const axis_letters[3] = {"a", "b", "c"};

// The twelve edges of the unit cell, and the tips and angles of the axes.
void compute_cell_geometry(Scene_Cell& cell, Scene_Axes& axes) {
  // Frac_To_Cart reads the cell of the scene and not the parameter, so the matrix of that cell
  // must be filled in before this call.
  const Vec3f o{}, a = Frac_To_Cart({1, 0, 0}), b = Frac_To_Cart({0, 1, 0}), c = Frac_To_Cart({0, 0, 1}),
              ab = Frac_To_Cart({1, 1, 0}), ac = Frac_To_Cart({1, 0, 1}), bc = Frac_To_Cart({0, 1, 1}),
              abc = Frac_To_Cart({1, 1, 1});
  cell.frame_edges = {{o, a},   {o, b},   {o, c},    {a, ab},   {a, ac},   {b, ab},
                      {b, bc},  {c, ac},  {c, bc},   {ab, abc}, {ac, abc}, {bc, abc}};
  for (int i = 0; i < 3; ++i) {
    Vec3f v{};
    // Takes column i of the unit axes, so all three arrows have the same length, whatever the cell
    // edges are.
    for (int r = 0; r < 3; ++r) v[r] = cell.unit_axes[r][i] * axes.length;
    axes.axes[i].tip = v;
    axes.axes[i].spherical = Vector_To_Spherical(v);
  }
}

void compile_frame(Scene_Cell& cell) {
  if (!gl::begin_list(cell.frame)) return;
  // GL_LINES takes the vertices in pairs, so the twelve edges give 24 vertices.
  glBegin(GL_LINES);
  for (const auto& edge : cell.frame_edges)
    for (const Vec3f& p : edge) glVertex3f(p[0], p[1], p[2]);
  glEnd();
  gl::end_list();
}

void compile_axes(Scene_Axes& axes) {
  if (!gl::ready()) return;
  // Must come before begin_list, because OpenGL does not allow one display list to be defined
  // inside another.
  if (!glyphs().axis_arrow_built) Build_Axis_Arrow_List();
  if (!gl::begin_list(axes.list)) return;
  for (int i = 0; i < 3; ++i) {
    const Vec3f& sph = axes.axes[i].spherical;
    const Vec3f& v = axes.axes[i].tip;
    glPushMatrix();
    glRotatef(sph[1], 0.0f, 0.0f, 1.0f);
    glRotatef(-sph[2], 0.0f, 1.0f, 0.0f);
    glScalef(sph[0], 0.7f, 0.7f);
    // Acts before the scaling, so the half unit grows with the arrow: for a length of 3 it becomes
    // a shift of 1.5.
    glTranslatef(0.5f, 0.0f, 0.0f);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, axis_colours[i].data());
    gl::call_list(glyphs().axis_arrow);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(v[0], v[1], v[2]);
    glColor3f(axis_colours[i][0], axis_colours[i][1], axis_colours[i][2]);
    // The a axis lies along x, as the first matrix column is (a, 0, 0), so its letter needs no
    // turn.
    if (i > 0) {
      glRotatef(sph[1], 0.0f, 0.0f, 1.0f);
      glRotatef(-sph[2], 0.0f, 1.0f, 0.0f);
    }
    glScalef(1.5f, 1.5f, 1.5f);
    gui_kit::WglTextString(axis_letters[i]);
    glPopMatrix();
  }
  gl::end_list();
}

}  // namespace

// Rounds towards zero, so 1.9 gives 1 and -0.5 gives 0. NaN, the one value unequal to itself,
// gives 0, and the limits keep the conversion defined and loops over cells finite.
int Truncated(float x) {
  if (!(x == x)) return 0;
  return static_cast<int>(std::clamp(x, -1.0e6f, 1.0e6f));
}

void Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
  Scene_Model& s = scene();
  s.box = Box_Limits{xmin, xmax, ymin, ymax, zmin, zmax};
  s.box_changed = true;
  update_box_centre_and_size();
}

// Unlike Set_Box_Limits, this does not raise box_changed. It is called in the middle of compiling,
// by code that goes on to use the new box at once.
void Default_Box() {
  Scene_Model& s = scene();
  s.box = Default_Box_Limits;
  update_box_centre_and_size();
}

Vec3f Frac_To_Cart(const Vec3f& p) {
  const Scene_Model& s = scene();
  if (!s.cell) return p;
  Vec3f out{};
  for (int i = 0; i < 3; ++i)
    out[i] = s.cell->orthogonal[i][0] * p[0] + s.cell->orthogonal[i][1] * p[1] + s.cell->orthogonal[i][2] * p[2];
  return out;
}

// Points on a face are inside, without any tolerance, and a NaN coordinate is outside.
bool Inside_Box(const Vec3f& p) {
  Scene_Model& s = scene();
  if (!s.box) Default_Box();
  const Box_Limits& b = *s.box;
  return b[0] <= p[0] && p[0] <= b[1] && b[2] <= p[1] && p[1] <= b[3] && b[4] <= p[2] && p[2] <= b[5];
}

void Set_Cell(const Vec3f& lengths, const Vec3f& angles) {
  Scene_Model& s = scene();
  if (!s.box) Default_Box();
  // A zero, negative or NaN value leaves the present cell as it was; the tests are written so that
  // NaN fails them too.
  for (int i = 0; i < 3; ++i)
    if (!(lengths[i] > 0.0f) || !(angles[i] > 0.0f)) return;
  if (!s.cell) {
    s.cell.emplace();
    s.axes.emplace();
  }
  Scene_Cell& cell = *s.cell;
  cell.a = lengths[0], cell.b = lengths[1], cell.c = lengths[2];
  cell.alpha = angles[0], cell.beta = angles[1], cell.gamma = angles[2];
  const float ca = std::cos(cell.alpha * degree), cb = std::cos(cell.beta * degree), cg = std::cos(cell.gamma * degree);
  const float sg = std::sin(cell.gamma * degree);
  // The lower limit of 0 keeps rounding, or angles that cannot form a cell, from giving the square
  // root a negative number. With right angles and lengths 2, 3 and 4 the volume is 24.
  cell.volume = cell.a * cell.b * cell.c * std::sqrt(std::max(0.0f, 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  Mat3f& m = cell.orthogonal;
  // The columns are the cell edges: a along x, b in the xy plane, c with the remainder in z. In
  // the example above, the last entry is 24 / (2 * 3 * 1) = 4, the length of c.
  m = {{{cell.a, cell.b * cg, cell.c * cb},
        {0.0f, cell.b * sg, cell.c * (ca - cb * cg) / sg},
        {0.0f, 0.0f, cell.volume / (cell.a * cell.b * sg)}}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) cell.unit_axes[r][c] = m[r][c] / lengths[c];
  // The geometry needs the finished matrix and unit axes, and the two lists need the geometry.
  compute_cell_geometry(cell, *s.axes);
  compile_frame(cell);
  compile_axes(*s.axes);
  s.cell_changed = true;
  update_box_centre_and_size();
}

void Compile_Cell_Lists() {
  Scene_Model& s = scene();
  if (!s.cell) return;
  compile_frame(*s.cell);
  // The axes exist whenever the cell does, since Set_Cell creates both together.
  compile_axes(*s.axes);
}

std::vector<std::array<int, 3>> Cell_Translations() {
  const Scene_Model& s = scene();
  if (!s.cell || !s.cell->multiple || !s.box) return {{0, 0, 0}};
  const Box_Limits& b = *s.box;
  std::vector<std::array<int, 3>> cells;
  // Only whole cells are listed: 0 to 2 gives 0 and 1, 0 to 1.5 gives 0 alone, and 0 to 0.5 gives
  // none, so no frame is drawn.
  for (int i = Truncated(b[0]); i <= Truncated(b[1]) - 1; ++i)
    for (int j = Truncated(b[2]); j <= Truncated(b[3]) - 1; ++j)
      for (int k = Truncated(b[4]); k <= Truncated(b[5]) - 1; ++k) cells.push_back({i, j, k});
  return cells;
}

void Draw_Cell() {
  const Scene_Model& s = scene();
  if (!s.cell || s.cell->hidden || !gl::ready()) return;
  // With lighting on, the lines would take the material's colour instead of the one set here.
  glDisable(GL_LIGHTING);
  glLineWidth(s.cell->line_width);
  glColor4fv(s.cell->colour.data());
  for (const auto& t : Cell_Translations()) {
    const Vec3f at = Frac_To_Cart({static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])});
    glPushMatrix();
    glTranslatef(at[0], at[1], at[2]);
    gl::call_list(s.cell->frame);
    glPopMatrix();
  }
  glEnable(GL_LIGHTING);
}

void Draw_Axes() {
  const Scene_Model& s = scene();
  if (!s.axes || s.axes->hidden || !gl::ready()) return;
  const Vec3f at = Frac_To_Cart(s.axes->origin);
  glPushMatrix();
  glTranslatef(at[0], at[1], at[2]);
  gl::call_list(s.axes->list);
  glPopMatrix();
}

sym::Group_Symmetry_Type Space_Group_Of(std::string_view symbol) {
  sym::Group_Symmetry_Type g;
  sym::set_spacegroup(symbol, g);
  // A symbol that is not accepted falls back to P 1, so the caller receives a group in either
  // case.
  if (sym::symm_error) sym::set_spacegroup("P 1", g);
  return g;
}

sym::Group_Symmetry_Type Space_Group_Of(std::string_view symbol, const std::vector<std::string>& generators, int count,
                                        bool fix) {
  sym::Group_Symmetry_Type g;
  // Keeps the count within the list: 5 with three generators becomes 3, and a negative count
  // becomes 0.
  count = std::clamp(count, 0, static_cast<int>(generators.size()));
  sym::set_spacegroup(symbol, g, generators, count, fix ? "FIX" : "GEN");
  if (sym::symm_error) sym::set_spacegroup("P 1", g);
  return g;
}

void Set_Space_Group(std::string_view symbol) {
  Scene_Model& s = scene();
  s.group = Space_Group_Of(symbol);
  s.group_generators.clear();
  s.group_changed = true;
}

void Set_Space_Group(std::string_view symbol, const std::vector<std::string>& generators, int count, bool fix) {
  Scene_Model& s = scene();
  s.group = Space_Group_Of(symbol, generators, count, fix);
  // Generators of an earlier group must not outlive it. New ones are kept only when fix is false.
  s.group_generators.clear();
  if (!fix)
    s.group_generators.assign(generators.begin(),
                              generators.begin() + std::clamp(count, 0, static_cast<int>(generators.size())));
  s.group_changed = true;
}

void Default_Space_Group() {
  Scene_Model& s = scene();
  s.group_generators.clear();
  // An existing group is overwritten in place with P 1, so after this call s.group can be
  // dereferenced.
  if (!s.group) s.group.emplace();
  sym::set_spacegroup("P 1", *s.group);
  s.group_changed = true;
}

}  // namespace tlvr::viewer
