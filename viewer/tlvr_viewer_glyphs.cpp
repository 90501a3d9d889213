// The glyph display lists that atoms, bond halves, moments and the cell axes
// are drawn with, built from GLU quadrics along the x axis, and the
// settings that shape them: tessellation (coarse while the view is dragged)
// and the proportions of the moment arrow.
#include "tlvr_viewer_gl_internal.h"
#include "tlvr_viewer_graphics.h"

namespace tlvr::viewer {

// Compiles the glyphs into display lists from one shared settings object, created on the first
// call here. The setters store a value and then recompile the lists that use it; without a GL
// context the value is kept but the builders return early, so they must be called again once a
// context exists. The builders read the working tessellation, while the saved copy holds the
// normal quality to return to after coarse drawing.
Glyph_Settings& glyphs() {
  static Glyph_Settings settings;
  return settings;
}

namespace {

// The arrow sequence: a disc, the shaft, the head's base and the cone, from
// x = offset to x = offset + 1.
void arrow_quadrics(const gl::Quadric& q, double offset, double disc_radius, double shaft_radius,
                    double shaft_length, double head_radius, int slices, int stacks) {
  glPushMatrix();
  // Moving before the rotation keeps the offset along x; GLU builds along z, which the quarter
  // turn about y carries onto x. With offset -0.5 and shaft length 0.7, the shaft ends at 0.2 and
  // the cone at 0.5.
  glTranslated(offset, 0.0, 0.0);
  glPushMatrix();
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  q.inside();
  gluDisk(q.get(), 0.0, disc_radius, slices, stacks);
  q.outside();
  gluCylinder(q.get(), shaft_radius, shaft_radius, shaft_length, slices, stacks);
  glTranslated(0.0, 0.0, shaft_length);
  q.inside();
  gluDisk(q.get(), 0.0, head_radius, slices, stacks);
  q.outside();
  gluCylinder(q.get(), head_radius, 0.005, 1.0 - shaft_length, slices, stacks);
  glPopMatrix();
  glPopMatrix();
}

}  // namespace

void Build_Sphere_List() {
  Glyph_Settings& g = glyphs();
  gl::Quadric q;
  // The quadric is tested first, since returning after begin_list would leave the list open.
  if (!q || !gl::begin_list(g.sphere)) return;
  q.outside();
  gluSphere(q.get(), g.atom_sphere_radius, g.sphere_slices, g.sphere_slices);
  gl::end_list();
  g.sphere_built = true;
}

void Build_Cylinder_List() {
  Glyph_Settings& g = glyphs();
  gl::Quadric q;
  if (!q || !gl::begin_list(g.cylinder)) return;
  glPushMatrix();
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  q.inside();
  gluDisk(q.get(), 0.0, g.bond_radius, g.cylinder_slices, g.cylinder_loops);
  q.outside();
  gluCylinder(q.get(), g.bond_radius, g.bond_radius, 1.0, g.cylinder_slices, g.cylinder_loops);
  glTranslatef(0.0f, 0.0f, 1.0f);
  q.inside();
  gluDisk(q.get(), 0.0, g.bond_radius, g.cylinder_slices, g.cylinder_loops);
  glPopMatrix();
  gl::end_list();
  g.cylinder_built = true;
}

void Build_Arrow_List() {
  Glyph_Settings& g = glyphs();
  gl::Quadric q;
  if (!q || !gl::begin_list(g.arrow)) return;
  arrow_quadrics(q, scene().arrow_offset, g.arrow_shaft_radius, g.arrow_shaft_radius, g.arrow_shaft_length,
                 g.arrow_head_radius, g.arrow_slices, g.arrow_stacks);
  gl::end_list();
  g.arrow_built = true;
}

void Build_Axis_Arrow_List() {
  Glyph_Settings& g = glyphs();
  gl::Quadric q;
  if (!q || !gl::begin_list(g.axis_arrow)) return;
  arrow_quadrics(q, -0.5, 0.05, 0.07, 0.7, 0.27, 15, 1);
  gl::end_list();
  g.axis_arrow_built = true;
}

namespace {

// The axis arrow is left out because it is built from constants that no quality setting changes.
void rebuild_three() {
  Build_Sphere_List();
  Build_Arrow_List();
  Build_Cylinder_List();
}

}  // namespace

void Set_Normal_Quality() {
  Glyph_Settings& g = glyphs();
  g.sphere_slices = g.saved_sphere_slices;
  g.cylinder_slices = g.saved_cylinder_slices;
  g.cylinder_loops = g.saved_cylinder_loops;
  g.arrow_slices = g.saved_arrow_slices;
  g.arrow_stacks = g.saved_arrow_stacks;
  g.normal_quality = true;
  rebuild_three();
}

void Set_Coarse_Quality() {
  Glyph_Settings& g = glyphs();
  g.normal_quality = false;
  // Just the working values change here, so Set_Normal_Quality can restore the saved ones.
  g.sphere_slices = 6;
  g.arrow_slices = 6;
  g.arrow_stacks = 1;
  g.cylinder_slices = 2;
  g.cylinder_loops = 1;
  rebuild_three();
}

void Set_Glyph_Quality(int n) {
  if (n < 6 || n > 60) return;
  Glyph_Settings& g = glyphs();
  g.saved_sphere_slices = g.sphere_slices = n;
  g.saved_cylinder_slices = g.cylinder_slices = n;
  g.saved_arrow_slices = g.arrow_slices = n;
  // Loops and stacks come from the saved values, as coarse drawing may have replaced them.
  g.cylinder_loops = g.saved_cylinder_loops;
  g.arrow_stacks = g.saved_arrow_stacks;
  g.normal_quality = true;
  rebuild_three();
}

void Set_Arrow_Shaft_Radius(int n) {
  if (n < 5) return;
  glyphs().arrow_shaft_radius = n / 100.0;
  Build_Arrow_List();
}

void Set_Arrow_Head_Radius(int n) {
  if (n < 5) return;
  const double r = n / 100.0;
  // A head narrower than the shaft is refused: with a shaft of 0.07, n = 6 changes nothing.
  if (glyphs().arrow_shaft_radius > r) return;
  glyphs().arrow_head_radius = r;
  Build_Arrow_List();
}

void Set_Arrow_Head_Length(int n) {
  if (n < 5 || n > 95) return;
  // The arrow's length is fixed at 1, so the head's length is stored as the shaft's remainder: n =
  // 30 gives 0.7.
  glyphs().arrow_shaft_length = (100 - n) / 100.0;
  Build_Arrow_List();
}

}  // namespace tlvr::viewer
