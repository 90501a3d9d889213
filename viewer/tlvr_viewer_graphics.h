// How the scene is drawn: the glyph display lists (sphere, cylinder, arrow,
// axis arrow) with their tessellation and arrow proportions, and the view
// (orientation quaternion turned by a virtual trackball, orthographic zoom,
// pan, lamp and material) with the full redraw. All OpenGL calls are made
// only while the kit has a GL context selected; without one the model keeps
// what would be drawn and nothing is issued.
#pragma once

#include <array>

#include "tlvr_viewer_quaternions.h"
#include "tlvr_viewer_scene.h"

namespace tlvr::viewer {

// ---- Glyphs ------------------------------------------------------------------

struct Glyph_Settings {
  double atom_sphere_radius = 0.3;
  double bond_radius = 0.05;
  double arrow_shaft_radius = 0.07;
  double arrow_head_radius = 0.27;
  double arrow_shaft_length = 0.7;
  int sphere_slices = 20;
  int cylinder_slices = 20, cylinder_loops = 1;
  int arrow_slices = 20, arrow_stacks = 1;
  int saved_sphere_slices = 20, saved_cylinder_slices = 20, saved_arrow_slices = 20;
  int saved_cylinder_loops = 1, saved_arrow_stacks = 1;
  bool normal_quality = true;
  Display_List sphere, cylinder, arrow, axis_arrow;
  bool sphere_built = false, cylinder_built = false, arrow_built = false, axis_arrow_built = false;
};
Glyph_Settings& glyphs();

void Build_Sphere_List();
void Build_Cylinder_List();
void Build_Arrow_List();
void Build_Axis_Arrow_List();
void Set_Normal_Quality();
void Set_Coarse_Quality();
void Set_Glyph_Quality(int n);
void Set_Arrow_Shaft_Radius(int n);
void Set_Arrow_Head_Radius(int n);
void Set_Arrow_Head_Length(int n);

// ---- View --------------------------------------------------------------------

struct View_State {
  Quaternion view_quaternion = Identity_Quaternion;
  std::array<float, 16> rotation_matrix = Quaternion_To_Matrix(Identity_Quaternion);
  float zoom_factor = 1.0f;
  std::array<int, 2> pan_offset = {0, 0};
  int viewport_width = 1, viewport_height = 1;
  Vec3f trackball_start{}, trackball_point{};
  Colour background_colour = {0.9f, 0.9f, 0.9f, 1.0f};
  Colour light_ambient = {0.05f, 0.05f, 0.05f, 1.0f};
  Colour light_diffuse = {0.9f, 0.9f, 0.9f, 1.0f};
  Colour lamp_position = {0.0f, 0.0f, 50.0f, 0.0f};
  Colour material_specular = {1.0f, 1.0f, 1.0f, 1.0f};
  int material_shininess = 80;
  // Mouse: dragging between button down and up, the previous position.
  bool dragging = false;
  std::array<int, 2> previous = {0, 0};
  long redraws = 0;
};
View_State& view();

// Rotate, zoom, translate: the modes of the view panel's radio buttons.
inline constexpr int Mouse_Rotate = 1;
inline constexpr int Mouse_Zoom = 2;
inline constexpr int Mouse_Translate = 3;

// The square viewport (x, y, side) of a field of w x h pixels with the pan:
// side max(w, h), vertical offset (min - max)/2 truncated toward zero.
std::array<int, 3> Square_Viewport(int width, int height, const std::array<int, 2>& pan);
// s of glOrtho(-s, s, -s, s, -10 s, 10 s).
double Projection_Half_Width();

void Init_Graphics();
// The OpenGL state of the view (buffers, depth, lighting, smoothing,
// blending) and the 3-D text font, set in every new context.
void Set_View_Gl_State();
void Init_View_Matrices();
void Draw_Scene();
Vec3f Trackball_Project(int x, int y, int width, int height);
Quaternion Trackball_Rotation(const Vec3f& p1, const Vec3f& p2);
void Pan_View(int x0, int y0, int x, int y);
void Mouse_Button_Down(int x, int y);
void Mouse_Move(int x, int y, int mouse_mode);
void Mouse_Button_Up();
// Button 1005: the pan back to the middle; orientation and zoom stay.
void Centre_View();
// The rotation matrix again from the quaternion.
void Rebuild_Rotation_Matrix();
// After a new GL context: every display list of the scene made anew.
void Rebuild_Display_Lists();

}  // namespace tlvr::viewer
