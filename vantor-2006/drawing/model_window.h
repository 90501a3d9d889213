// The model window of the multi-file grid: the grid as a lit solid in the
// kit's 3-D model store, drawn through OpenGL in a window of its own with
// its menu (30002) and message loop, turned and zoomed with the mouse, the
// light and the eye moved in two dialogs, render methods, scale factors,
// colours, smoothing, a turning animation, the model file (.w3d) and a
// print; and the build of the model from the grid with its smoothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "preferences.h"

namespace vantor2006 {

// Resources of the model window.
inline constexpr int model_menu = 30002;
inline constexpr int dialog_view_position = 123, dialog_light_position = 130, dialog_model_scale = 131,
                     dialog_model_info = 132;
inline constexpr int track_view_elevation = 1263, track_view_rotation = 1265, track_view_distance = 1262,
                     text_eye_x = 1268, text_eye_y = 1269, text_eye_z = 1270, picture_view = 1311;
inline constexpr int track_light_elevation = 1258, track_light_rotation = 1259, text_light_x = 1271,
                     text_light_y = 1272, text_light_z = 1293, picture_light = 1045;
inline constexpr int button_close_position = 1257;
inline constexpr int field_scale_x = 1308, field_scale_y = 1309, field_scale_z = 1310;
inline constexpr int field_info_vertices = 1246, field_info_facets = 1261, field_info_max_vertices = 1312,
                     field_info_max_facets = 1313;

struct Model3D_State_Type {
  int ModelWindow = 0;
  bool open = false;
  int RenderMethod = 4;  // 0 wireframe ... 5 Phong
  float LightElevation = 45.0f, LightRotation = 0.0f, LightDistance = 12.0f;
  float ViewElevation = 22.5f, ViewRotation = -45.0f, ViewDistance = 20.0f;
  float ScaleX = 1.0f, ScaleY = 1.0f, ScaleZ = 1.0f;
  std::array<float, 3> LightPos{}, EyePos{};
  // Trackbar copies: view rotation, view elevation, view distance, light
  // elevation, light rotation.
  std::array<int, 5> trackbars{};
  // Kept from one opening to the next.
  float RotationStep = 5.0f;
  int ModelColour = rgb(160, 50, 192);
  int EdgeColour = rgb(0, 0, 0);
  std::string W3dFileName;
  std::string print_file;
  bool Dragging = false;
  float last_x = 0.0f, last_y = 0.0f;
  // The limits the last build gave the store: 3 nx ny vertices, 9 nx ny facets.
  int max_vertices = 0, max_facets = 0;
};

inline Model3D_State_Type Model3D;

// The vertex coordinates of the last build, nx by ny in the grid's order.
inline std::vector<float> ModelX, ModelHeight, ModelZ;

// The window's whole life: opened on the present grid (smoothed once),
// served until the user leaves, then the main window's multi-file mode and
// picture back.
void Model3D_Main();
// The light and the eye passed to the kit, the model drawn by the render
// method and shown.
void Draw_Model3D();
// A position from an elevation, rotation (degrees) and distance.
std::array<float, 3> Angles_Position(float elevation, float rotation, float distance);
void Set_View_Position();
void Set_Light_Position();
// The model store from the grid: the surface, the two axes with labels and
// titles, the materials.
void Build_Model3D();
// The grid smoothed along x in every row and along the rows in every column.
void LowPass_Filter2D();
// The name "Save as W3D file" writes: the extension of the file part
// replaced by "w3d", or ".w3d" added when the file part has none.
std::string W3d_File_Name(const std::string& chosen);
// The text of an axis label: one decimal, no blanks.
std::string Model_Label(float value);

}  // namespace vantor2006
