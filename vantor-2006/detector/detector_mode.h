// The two-dimensional detector mode of vantor-2006: the child window
// "Graphics in 2D" split into the detector panel and a drawing pane, its own
// event loop until the window is closed, the title screen, the instrument
// choice with its pixel grid and data directory, and the mode's data (the
// loaded numors, the image and the reciprocal-space grid), which live on
// from one visit of the mode to the next.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "reciprocal_grid.h"
#include "detector_numors.h"
#include "tlvr_gui_kit.h"
#include "tlvr_numor_data.h"

namespace vantor2006 {

// Resource numbers of the mode.
inline constexpr int dialog_detector_panel = 165;
inline constexpr int dialog_reading_numors = 166;
inline constexpr int dialog_reading_ub = 181;
inline constexpr int toolbar_detector = 30107;

// Controls of the panel.
inline constexpr int combo_instrument = 1577, check_load_instrument = 1656, field_instrument_file = 1657,
                     button_instrument_file = 1658;
inline constexpr int field_search_numor = 1620, combo_year = 1626, combo_cycle = 1627, button_search = 1628;
inline constexpr int field_data_directory = 1579, button_data_directory = 1578;
inline constexpr int field_numor_initial = 1580, field_numor_final = 1581, spin_read_from = 1582,
                     spin_read_to = 1583, button_read = 1584, label_read = 1592;
inline constexpr int combo_view_kind = 1648, button_accept_view = 1652, button_projection = 1653,
                     button_read_ub = 1654, button_preferences = 1597;
inline constexpr int field_display_frame = 1586, field_n_frames = 1596;

struct Detector2D_State_Type {
  int win_mode2d = -1;
  int win_section = -1;
  int win_gl = -1;
  int view_kind = 0;        // 0 image, 1 omega scan
  int tool_mode = 0;        // 0 zoom, 1 cross section, 2 zone surface
  int select_shape = 0;     // 0 rectangle, 1 line
  int intensity_scale = 0;  // 0 linear, 1 logarithm, 2 square root
  bool plot_current = false;
  std::vector<std::string> year_list;

  std::string Instrument_2D;
  int npix_x = 0, npix_y = 0, npix_frame = 0;
  bool hkl_available = false;
  bool load_instrument_settings = false;
  detector::Detector_Image image;  // the pixel grid or the current cut
  bool reciprocal_view = false, projection_on = false;
  detector::View_Axis view = detector::View_Axis::l;
  detector::Reciprocal_Grid grid;

  std::vector<tlvr::numor_data::Crystal_Scan_Type> Detector_Scans;
  std::optional<detector::Numor_Listing> listing;  // the last scan of the data directory
  int numor_ini = 0, numor_fin = 0, n_numors = 0, numor_current = 0, numor_index = 0;
  int frame_current = 1, n_frames = 0;
  bool numors_loaded = false;
  bool ub_read = false;
  std::array<std::array<float, 3>, 3> UB_2D{};
  std::array<float, 4> zone_drawn{};  // the zone the image view last drew
  // The plot area of the last picture (fractions of the pane: x left, x
  // right, y low, y up), for the pointer's plot units.
  std::array<float, 4> plot_area{0.15f, 0.85f, 0.15f, 0.85f};
  std::array<float, 3> hkl_last{};
  bool band_active = false;
  std::array<float, 2> band_start{};  // plot units
  std::vector<std::array<float, 2>> section_points;
  // The last cross section (50 samples) and its plot record: plot area
  // (x left, x right, y low, y up) and units (x min, x max, y min, y max).
  std::vector<float> section_profile;
  std::array<float, 8> section_record{};
  // The zone surface last built: its vertices and facets, the eye's
  // distance and the view's turn (column-major 4 x 4).
  int zone_vertices = 0, zone_facets = 0;
  float zone_distance = 0.0f;
  std::array<float, 16> zone_view{};
  // The numor list a Read of KV5 sizes.
  std::vector<tlvr::numor_data::Powder_Scan_Type> Powder_Scans;
  // The reciprocal grid is being built on a worker thread.
  bool grid_building = false;
};
inline Detector2D_State_Type Detector2D;

// Runs the mode until its window is closed (File "Vantor 2D").
void Detector2D_Main();
// The title screen of the drawing pane.
void Draw_Detector_Title();
// A field of the panel changed (only when it keeps the focus).
void Detector_Panel_Changed(const tlvr::gui_kit::Win_Message& message);
// Sizes the image of one detector frame from the instrument chosen (or the
// current instrument's settings).
void Setup_Pixel_Grid();
// Lists the data directory and proposes a read range (kept with keep_range).
void Scan_Numor_Directory(bool keep_range);

// A push button of the panel: Read, the frame buttons, the frame of the
// largest count.
void Detector_Panel_Button(int button);
// The image view: the title and image of the frame, the sum of frames, or
// the cut or projection of the grid, drawn over the whole image.
void Plot_Reciprocal_Cut();
// Draws the image over a zone (plot units) into the drawing pane.
void Draw_Detector_Image(float xmin, float xmax, float ymin, float ymax);
// The views drawn again: the image or the omega scan, then the cross
// section in its window and the zone surface in its window when open.
void Redraw_Detector_Views();
// The drawing pane painted again (the title screen, the image over the zone
// last drawn, or the omega scan).
void Repaint_Detector_Pane();
// The view-kind combo: 1 "Detector Space", 2 "Reciprocal Space" (the grid
// built from the current numor).
void Choose_View_Kind(int entry);
// The dialog of a typed UB matrix (used from then on for the numors shown).
void Read_UB_Matrix();
// A toolbar command of the mode: image or omega view, the section and
// surface tools, intensity scales.
void Detector_Toolbar_Command(int command);
// The toolbar's views, tools and intensity scale at their defaults (the
// image view, zoom, rectangle selection, the linear scale), with their
// check marks.
void Reset_Detector_Toolbar();
// The omega scan of the current numor (its total count per frame) drawn
// into the drawing pane.
void Plot_Omega_Scan();
// A mouse press, release or move in the mode: the zoom band, the section
// line and the zone, the whole image again (right button), and the pointer's
// position, intensity and h, k, l in the status bar.
void Detector_Mouse_Readout(int kind, const tlvr::gui_kit::Win_Message& message);
// The numor of the current index into the panel, with its UB and detector
// handed to the library's geometry.
void Show_Numor_Info();
// The frame buttons' states, the frame field and the frame's angles.
void Show_Frame_Angles();
// The numor shown (its record in Detector_Scans), none when absent.
const tlvr::numor_data::Crystal_Scan_Type* Current_Detector_Numor();
// The position (from 1) of the first loaded numor of that number, 0 when
// none; a numor found becomes the current one at frame 1.
int Find_Loaded_Numor(int number);

}  // namespace vantor2006
