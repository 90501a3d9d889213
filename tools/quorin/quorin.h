// quorin, the reciprocal-space viewer: the shell (start-up, settings, main
// window, event loop), the menu commands and the drawing of the plane and
// 3-D views. The model is in quorin_param.h, the readers and computations in
// quorin_proc.h.
#pragma once

#include <string>
#include <vector>

#include "quorin_param.h"
#include "quorin_proc.h"

namespace quorin {

// Menu, toolbar and dialog numbers of the resources.
inline constexpr int menu_main = 30001;
inline constexpr int toolbar_main = 30101;
inline constexpr int toolbar_plane = 30102;
inline constexpr int toolbar_3d = 30103;
inline constexpr int dialog_about = 122;
inline constexpr int dialog_recip_cells = 106;
inline constexpr int dialog_ed_angles = 112;
inline constexpr int dialog_dynamic_cell = 115;
inline constexpr int dialog_cell_3reflections = 123;
inline constexpr int second_slot = 2;

// The program: settings, command line, main window, event loop, settings.
int Quorin_Main(const std::vector<std::string>& arguments);

// ---- start-up and settings (quorin_init)
void LOAD_SETTINGS_QUOR();
void SAVE_SETTINGS_QUOR();
void LINE_ARGUMENTS(const std::vector<std::string>& arguments);
void MAIN_WINDOW();
void CREATE_STATUSBAR();
void WRITE_CELL_STATUSBAR(const tlvr::crystal_metrics::Cell_Type& cell);
void WRITE_SPGR_STATUSBAR(const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group);
void WRITE_HKL_STATUSBAR(const Vec3<int>& h);
// File > Open's chooser: the file chosen becomes the input file, its stem
// the code and its folder the working directory; false (nothing changed)
// when the chooser was cancelled.
bool SELECT_FILE();
// The settings file's full name for this system.
std::string settings_file_name();

// ---- events and commands (quorin_gene)
void GENERAL_PROC();
// The file named on the command line (its name in shell.input_code, its
// folder already the working directory), opened as Open opens a file: a
// name without extension is taken with ".qzf". Nothing without one.
void Open_Command_Line_File();
// The loop of GENERAL_PROC alone: serves messages until the user leaves.
void EVENT_LOOP();
void EVENTO_MENU(int command);
void EVENTO_MOUSEBUTDOWN(int window, int button, float gx, float gy, int px, int py);
void EVENTO_MOUSEBUTUP(int window);
void EVENTO_EXPOSE();
void EVENTO_RESIZE();
void REDO_PLOT_2D();
void REDO_PLOT_3D();

// ---- drawing (quorin_plot)
void INIT_DISPLAY();
void WRITE_LOGO_QUORIN();
void ABOUT();
void SET_SCALE_LIMITS();
void DRAW_PLOT();
void PLOT_RECCELL_GRID(const Vec3f& u1, const Vec3f& u2, float d_min);
void PLOT_RECHKL_PLANE();
void PLOT_RECHKLABS_PLANE();
void PLOT_RESOLUTION_CIRCLES();
void PLOT_INTENSITY_CIRCLES(int kind);
void PLOT_SYSTEM();
void WRITE_INFO_INPLOT(const std::string& text);
// The caption of the plane view ("L= 1", "View [uvw]= 1  -1   0").
std::string plane_caption();
// Intensity class of a value on a scale from vmin in `steps` classes:
// nearest integer, halves away from zero, clamped to 1..steps.
int intensity_class(float value, float vmin, float vmax, int steps);
void DRAW_PLOT_3D();
void PLOT_SYSTEM_3D(int cell);
void PLOT_RECCELL_3D(int cell);
void GET_ROTMAT();
void GET_ROTCELL();
// Makes the 3-D view's bitmap anew at the window's size.
void make_view_bitmap();
void destroy_view_bitmap();

// The resolution circles (103): their use, d and colour; a colour picked
// reaches the circles only on OK, and the ticked rows are compacted, each
// keeping its row's colour.
void DIALOG_RESOLUTION_CIRCLES();
// The zone axis of the plane view (105): 0 when a basis of the plane was
// found (view 4), 1 when none was, -1 after Cancel or with fewer than three
// numbers.
int VIEW_ZONE_AXIS();
// The space group (109) and the unit cells (111): 0 after OK, -1 after
// Cancel; a symbol or a cell the library refuses is told and the old one kept.
int DIALOG_SPACEGROUP();
int DIALOG_CELL();
// The dialog of d_min, d_max and the wavelength (110): 0 after OK, -1 after
// Cancel or when a d_min or wavelength of 0 or below was refused. A lower
// d_min resets the 3-D box to +-1/d_min; a higher one keeps it.
int DIALOG_DMIN();
// The dialog of the 3-D box (116): 0 after OK (the six limits read back as
// they stand, or +-1/d_min with "Default Values"), -1 after Cancel.
int DIALOG_LIMITS_XYZ();
// The modeless dialog of the electron-diffraction planes (112): their use
// flags and reference angles, and the cell search from them.
void DIALOG_ED_ANGLES();
void READ_DIALOG_ED_ANGLES();
// The modeless dialog of the reciprocal cells (106): which cells are drawn,
// which follow the mouse, and the ranges of their lattices.
void DIALOG_RECIP_CELLS();
void READ_DIALOG_RECIP_CELLS();
// The modeless dialog of the dynamic cell (115): the space group and cell
// 1 changed live within the constraints of the crystal system. A cell the
// library refuses is told and cell 1 keeps its value.
void DIALOG_DYNAMIC_CELL();
// The cell from three reflections (123, command 40028 of the Calculations
// menu): the lengths of their reciprocal vectors, the three angles and their
// indices go to GET_CELL_FROM_3REFLECTIONS; the cell found, its lattice and
// the transformation are told in an information box and on the console, a
// refusal in an error box. 0 with a cell, 1 when none was derived, -1 after
// Cancel or when the dialog does not hold six numbers and three indices.
int DIALOG_CELL_3REFLECTIONS();
void DYNAMICCELL_INITVALUES();
void DYNAMICCELL_CONFIGDIALOG();
void DYNAMICCELL_PUTDIALOGVALUES();
void DYNAMICCELL_GETDIALOGVALUES(bool& flag, std::string& text);
// A slider of dialog 115 moved, a "Fine" box of it changed.
void dynamic_cell_slider_moved(int field);
void dynamic_cell_fine_changed(int field);
bool is_dynamic_cell_fine_box(int field);
// Unloads the dialog when it is loaded (a modeless dialog opened again).
void unload_if_loaded(int dialog);
// The modeless dialogs that are open show the job: after an Open each is
// filled afresh from the job read, before its view is drawn (the planes'
// dialog closed when the job has no planes in the 3-D view); with no job
// open (File > Close) they are closed. A dialog keeps nothing of a job shown before, which its next
// change would put into the job.
void Show_Job_In_Modeless_Dialogs(bool job_open);
// Redraws the view that is on (the plane view or the 3-D view).
void REDRAW_ACTIVE_VIEW();
// ---- the mouse over the views and the intensity map (quorin_mouse)
// Pointer motion: in the 3-D view, while a button is held, the scene turned
// (by the key and button state), shifted or zoomed; in the plane view the
// indices under the pointer of the main window, and while the map is
// dragged its surface turned by 2 degrees a step.
void EVENTO_MOUSEMOVE(int window, float gx, float gy, int px, int py, int state);
inline constexpr int max_map_spots = 1000;
inline constexpr int map_grid_nodes = 50;
inline constexpr float map_missing_value = -100000.0f;
// What the last map collected: the in-plane indices and intensities of the
// spots, their count, the grid steps and the gridded values.
struct Intensity_Map_Work {
  std::vector<float> x, y, value;
  int count = 0;
  float dx = 0.0f, dy = 0.0f;
  std::vector<float> grid;
};
inline Intensity_Map_Work map_work;
// "HKL 1  -2  3": the map window's title.
std::string intensity_map_title(const Vec3<int>& hkl);
// The spots of the spot file within +-0.5 of the reflection's in-plane
// indices and +-0.05 of its layer index, the first 1000 in file order.
void collect_map_spots(const Vec3<int>& hkl);
// The collected spots gridded onto 50 x 50 nodes over their ranges (a
// drawing target must be selected).
void grid_map_spots();
// The map of the spots around the reflection in its own window: contours
// (mode 0) or a surface (mode 1); any other mode only clears and titles it.
void PLOT_CONTOUR(const Vec3<int>& hkl, int mode = 0);
// The push buttons and field changes of the modeless dialogs; a field change
// is handled only when the field left is the field entered.
void EVENTO_PUSHBUTTON(int dialog, int button);
void EVENTO_FIELDCHANGED(int dialog, int field_left, int field_entered);

}  // namespace quorin
