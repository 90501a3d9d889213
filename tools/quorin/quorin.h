// quorin, the reciprocal-space viewer: the shell (start-up, settings, main
// window, event loop), the menu commands and the drawing of the plane and
// 3-D views. The model is in quorin_param.h, the readers and computations in
// quorin_proc.h, the stand-ins of the dialogs still to come in
// quorin_stand_ins.h.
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
void SELECT_FILE();
// The settings file's full name for this system.
std::string settings_file_name();

// ---- events and commands (quorin_gene)
void GENERAL_PROC();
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
// The push buttons and field changes of the modeless dialogs; a field change
// is handled only when the field left is the field entered.
void EVENTO_PUSHBUTTON(int dialog, int button);
void EVENTO_FIELDCHANGED(int dialog, int field_left, int field_entered);

}  // namespace quorin
