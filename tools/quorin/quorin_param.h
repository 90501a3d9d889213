// quorin's model: the crystal and the measurement read from the input file,
// the electron-diffraction planes, the reflection lists and point sets of the
// views, and the display state of the plane and 3-D views. One set of module
// data, read and written by every unit of the program.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_3d.h"
#include "tlvr_reflections_utilities.h"

namespace quorin {

using tlvr::math_3d::Mat3f;
using tlvr::math_3d::Vec3;
using tlvr::math_3d::Vec3f;

inline constexpr const char* quorin_version = "02.00";
inline constexpr const char* quorin_date = "June - 2013";
inline constexpr const char* quorin_credit = "Reciprocal-space viewer of the suite";

inline constexpr int max_cells = 3;
inline constexpr int max_ed_planes = 40;
inline constexpr int n_resolution_circles = 10;
// Point and reflection sets larger than this are refused before anything
// is allocated (a d_min far too small for the cell).
inline constexpr long long max_list_records = 10000000;

// One measured spot of a spot file: position in reciprocal-lattice units.
struct Obs_Spot_Type {
  Vec3f h{};
  Vec3f vec{};
  float intensity = 0.0f;
  bool operator==(const Obs_Spot_Type&) const = default;
};

// One measured reflection of an angle file: the numbers of its line placed by
// geometry (angles 1..7 at [0..6]) and its scattering vector.
struct Angle_Obs_Type {
  std::array<float, 7> angles{};
  Vec3f z{};
  bool operator==(const Angle_Obs_Type&) const = default;
};

// One electron-diffraction plane: the lengths of its two basis vectors, the
// angle between them and its tilt about x.
struct ED_Plane_Type {
  float u1 = 0.0f;
  float u2 = 0.0f;
  float angle = 0.0f;
  float ref_angle = 0.0f;
  Vec3<int> hkl1{};
  Vec3<int> hkl2{};
  char cent_type = ' ';
  bool in_use = false;
  int spot1 = 0;  // rows of points_3d (from 1) holding the basis vectors; 0 none
  int spot2 = 0;
  bool operator==(const ED_Plane_Type&) const = default;
};

// The settings of the plane-file reader; they keep their values over the
// model reset and over files.
struct ED_Settings {
  int max_unindexed = 0;
  float camera_constant = 1.0f;
  float angular_tolerance = 0.5f;
  float reciprocal_length_tolerance = 0.002f;
  int n_ed_planes = 0;
  std::array<ED_Plane_Type, max_ed_planes> ed_planes{};
  std::array<std::string, max_ed_planes> ed_plane_labels{};
  bool operator==(const ED_Settings&) const = default;
};

// The model read from the input file and the display state of the views.
struct Quorin_Input {
  // ---- structure and experiment
  std::string input_file;
  std::string title;
  std::array<tlvr::crystal_metrics::Cell_Type, max_cells> cells{};
  int n_cells = 0;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type space_group;
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  std::string laue_class;
  std::string radiation;
  float d_min = 1.0f;
  float d_max = 50.0f;
  float wavelength = 0.0f;
  Vec3f xyz_min{};
  Vec3f xyz_max{};
  tlvr::reflections_utilities::Hkl_List_Type hkl_list;
  std::string hkl_file;
  std::string ref_file;
  std::string eld_file;
  std::vector<Obs_Spot_Type> obs_spots;
  std::vector<Angle_Obs_Type> angle_obs;
  int n_obs = 0;
  int geometry = -1;
  float det_distance = 0.0f;
  int input_error = 0;
  bool angles_read = false;
  bool ed_planes_read = false;
  std::string detector_name;  // the instrument of a psd_data block

  // ---- reflection lists and point sets
  tlvr::reflections_utilities::Hkl_List_Type plane_list;
  std::vector<Vec3f> plane_pos;
  float base_radius = 0.0f;
  std::vector<std::array<float, 5>> points_3d;  // x, y, z, value, d
  std::vector<bool> point_shown;
  std::vector<Vec3<int>> point_hkl;
  int n_points_3d = 0;
  int n_rows_reserved = 0;  // rows of points_3d reserved by the last point generation
  std::array<Vec3<int>, max_ed_planes> ed_zone_axes{};  // zone axis of each plane, set by the cell search

  // ---- plane view
  int view_direction = 0;
  std::array<Vec3f, 2> plane_dirs{};
  std::array<int, 4> layer{};
  std::array<std::array<int, 2>, 4> layer_limits{};  // lowest, highest per direction
  Vec3<int> zone_uvw{};
  Vec3<int> zone_u1{};
  Vec3<int> zone_u2{};
  int zone_layer = 0;  // the layer count of the zone basis
  int intensity_kind = 0;
  bool show_cell_grid = false;
  bool show_observed = false;
  bool show_absences = false;
  bool show_circles = false;
  float view_scale = 1.0f;
  std::array<float, 4> plot_limits{};   // x_min, x_max, y_min, y_max (1/angstrom)
  std::array<float, 4> draw_units{0.0f, 0.0f, 1.0f, 1.0f};  // x1, y1, x2, y2 of the drawing
  int grid_colour = 0;
  int plane_colour = 0;
  int absence_colour = 0;
  std::array<int, 20> intensity_colours{};
  int n_circles = 0;
  std::array<int, n_resolution_circles> circle_colour{};
  std::array<float, n_resolution_circles> circle_d{};
  std::array<int, n_resolution_circles> default_circle_colour{};
  std::array<float, n_resolution_circles> default_circle_d{};

  // ---- 3-D view
  bool view_2d = false;
  bool view_3d = false;
  std::array<std::array<Vec3f, 4>, max_cells> cell_vectors{};
  std::array<std::array<Vec3f, 4>, max_cells> cell_vectors_ref{};
  Mat3f view_to_hkl{};
  Mat3f data_rotation{};
  Mat3f cell_rotation{};
  std::array<bool, max_cells> cell_plotted{};
  std::array<bool, max_cells> cell_moves{};
  std::array<std::array<std::array<int, 2>, 3>, max_cells> cell_ranges{};
  std::array<std::array<int, 3>, max_cells> cell_axis_colours{};
  std::array<float, 2> view_shift{};
  float zoom_total = 1.0f;
  bool mouse_rotate_xy = false;
  bool mouse_rotate_z = false;
  bool mouse_translate = false;
  bool mouse_zoom = false;
  bool ed_angles_changed = false;
  bool reccell_dialog_open = false;
  bool ed_dialog_open = false;  // the dialog of the plane angles is open
  float surface_elevation = 22.5f;
  float surface_azimuth = 0.0f;
};

// The dynamic-cell dialog: the six parameters of cell 1 (a, b, c in
// angstrom, alpha, beta, gamma in degrees) as last read or forced, the values
// the sliders depart from, each slider's divisor (100, or 1000 for a length
// and 200 for an angle with "Fine"), the crystal system of the group and the
// texts of the range labels.
struct Dynamic_Cell_State {
  std::array<float, 6> value{};
  std::array<float, 6> base{};
  std::array<float, 6> range{100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
  std::string system;
  std::string length_range_text = "100%";
  std::string angle_range_text = "100%";
  std::string length_fine_text = "10%";
  std::string angle_fine_text = "20%";
  bool open = false;  // the dialog is open
  bool operator==(const Dynamic_Cell_State&) const = default;
};

// The shell's own state.
struct Shell_State {
  std::string install_dir;
  std::string os_code;
  char dir_sep = '/';
  std::string start_dir;
  std::string last_dir;
  std::string settings_path;
  std::string cmd_dir;
  std::string input_code;
  int exit_requested = 0;
  int contour_window = -1;
  int view_bitmap = 0;
  bool dragging = false;
  float last_gx = 0.0f, last_gy = 0.0f;
  int last_px = 0, last_py = 0;
  Vec3<int> picked_hkl{};
  std::string export_stem;
  std::string editor_file;
  std::vector<int> editor_windows;  // the open "Quorin ASCII Editor" child windows
};

inline Quorin_Input model;
inline ED_Settings ed;
inline Shell_State shell;
inline Dynamic_Cell_State dyn;

// Where the reader's console text goes: standard output, flushed at the end
// of every line, unless a test says.
std::ostream& console();
void set_console(std::ostream* stream);

// The measured reflections or points of the model are present.
bool observations_present();

// Resets the model, the display state and the library's area-detector record
// (not the cells, the group, the reader's error state or the plane-file
// settings).
void INIT_GLOBAL_PARAMETERS();

}  // namespace quorin
