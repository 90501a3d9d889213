// gorvex, the windowed front end of the Fourier-map program: the main window
// with its menu and toolbar, the Fourier job and its input file, the settings
// and working-directory files, the start of fourier, the loading of the
// binary map it writes, the resampling of the map and its sections, and the
// graphics mode of the main window that draws a section as contours.
//
// The program works on module data that lives for the whole run: the file
// names and state flags, the job (Fourier_Job), the settings, the loaded map
// and the view state. Arrays of the map are indexed from 1 in the routines'
// names and comments (rho(i, j, k)); the vectors hold them x fastest from 0,
// and map_index() is the one place where the two meet.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_gui_kit.h"

namespace gorvex {

using Cell_Type = tlvr::crystal_metrics::Cell_Type;
using Group_Symmetry_Type = tlvr::crystallographic_symmetry::Group_Symmetry_Type;
using Atom_List = tlvr::atom_lists::Structure_Atom_List_Type;
using Vec3 = std::array<float, 3>;

// ------------------------------------------------------------ resource ids
inline constexpr int menu_main = 30001;
inline constexpr int toolbar_main = 30101;
inline constexpr int toolbar_views = 30102;
inline constexpr int toolbar_outputs = 30103;
inline constexpr int dialog_running = 107;
inline constexpr int dialog_about = 113;
inline constexpr int field_about_date = 1058;
inline constexpr int field_about_version = 1033;

// Main menu: the pull-downs and the commands.
inline constexpr int menu_file = 40001, menu_edit = 40011, menu_calculations = 40021, menu_help = 40023;
inline constexpr int cmd_new = 40025, cmd_open = 40026, cmd_save = 40027, cmd_print = 40028, cmd_exit = 40007;
inline constexpr int cmd_title = 40010, cmd_data_files = 40017, cmd_cell = 40013, cmd_space_group = 40014,
                     cmd_atoms = 40009, cmd_list = 40019, cmd_procedure = 40015, cmd_reflections = 40012,
                     cmd_scan_peaks = 40020;
inline constexpr int cmd_fourier = 40005, cmd_output = 40008, cmd_plot = 40022, cmd_help = 40029,
                     cmd_about = 40016, cmd_quit = 40024;
inline constexpr int button_help = 9;

// Graphics toolbars.
inline constexpr int g_background = 40002, g_foreground = 40003, g_simulation = 40004, g_perspective_def = 40006,
                     g_pointer = 40030, g_atoms = 40032, g_exit = 40033, g_axis = 40034, g_limits = 40035,
                     g_layer_up = 40036, g_layer_down = 40037, g_plane = 40038, g_print = 40040,
                     g_metafile = 40041, g_postscript = 40042, g_ascii = 40043, g_reset = 40044,
                     g_levels = 40047, g_add_layers = 40048, g_legends = 40049, g_contour = 40072,
                     g_fill_contour = 40074, g_contour_3d = 40075, g_isosurface = 40076;

inline const std::string gorvex_version = "04.06";
inline const std::string gorvex_date = "March - 2007";
inline constexpr std::size_t name_width = 150;
inline constexpr int max_input_atoms = 800;

// ------------------------------------------------------------ program state
inline std::string Os_Kind = "UNIX";
inline char Path_Separator = '/';
inline std::string Suite_Directory, Working_Directory, Code_Name;
inline std::string Input_File, Binary_Map_File, Ascii_Map_File, Reflection_File, Atoms_File, Output_File;
inline std::string Graphics_File_1, Graphics_File_2;  // the two names the graphics window keeps
inline int Input_Kind = 0;  // 0 .inp, 1 .bin, 2 .asc, 3 .map
inline bool Gorvex_Error = false;
inline bool Gorvex_Cancelled = false;
inline bool Job_Modified = false;
inline bool Settings_Changed = false;
inline int Viewer_Window = -1;
// The date of status part 3; a test may give one (day, month, year), else today.
inline std::array<int, 3> Injected_Date{};

// ------------------------------------------------------------ the job
struct Gorvex_Job_Type {
  std::string title = "****---- Gorvex Program ----****";
  std::array<float, 6> cell{};
  std::string group_symbol;
  Atom_List atoms;
  int synthesis = 1;
  std::array<int, 3> grid{};
  float f000 = 0.0f;
  float scale = 1.0f;
  float s_min = 0.0f, s_max = 0.0f;
  float sigma_cut = 0.0f;
  std::array<int, 9> columns{};  // h k l fo fc si ph a b; 0 absent
  bool binary_wanted = false;
  int list_kind = 0;
  std::array<float, 3> distances{};  // min, max, angle max
  bool peak_search = false;
  int n_peaks = 0;
};
inline Gorvex_Job_Type Fourier_Job;

// ------------------------------------------------------------ settings
struct Level_Style_Type {
  int colour = 0;
  int line_type = 0;
  int width = 1;
};
inline int Background_Colour = 0;
inline int Foreground_Colour = 0;
inline int Colour_Set_Choice = 1;
inline std::array<std::array<int, 3>, 20> User_Level_Colours{};
inline bool User_Colours_Defined = false;  // the user set holds colours of the user's
inline std::array<Level_Style_Type, 20> Level_Style{};
inline std::string Browser_Command;

// The built-in colour sets of the levels (RGB), levels 1 to 20.
const std::array<int, 20>& colour_set(int set);
void Install_Level_Colours(int set);

// ------------------------------------------------------------ the map
inline Cell_Type Map_Cell;
inline Group_Symmetry_Type Map_Group;
inline std::string Map_Version;
inline std::array<int, 3> Map_Grid{};
inline float Map_Density_Min = 0.0f, Map_Density_Max = 0.0f;
inline std::array<std::array<float, 2>, 3> Plot_Limits{};
inline Vec3 Plot_Steps{};
inline float Map_Mean = 0.0f, Map_Sigma = 0.0f;
inline int Map_Peaks = 0;
// What the loaded map's file says of the job it was computed from: its title
// and its atoms, merged with the peaks the search found (what the drawing
// shows). The job itself changes only by an input file, the dialogs, or a
// map file opened as the current file.
inline std::string Map_Title;
inline Atom_List Map_Atoms;
inline std::vector<float> Density_Map;  // Nx*Ny*Nz
inline std::vector<float> Plot_Grid;    // (Nx+1)(Ny+1)(Nz+1)
inline std::array<int, 3> Density_Extents{}, Plot_Grid_Extents{};
inline std::array<int, 3> Oblique_Flags{};

// Offset of (i, j, k), each from 1, in an array of extents n (x fastest).
inline std::size_t map_index(const std::array<int, 3>& n, int i, int j, int k) {
  return static_cast<std::size_t>(i - 1) +
         static_cast<std::size_t>(n[0]) * (static_cast<std::size_t>(j - 1) +
                                           static_cast<std::size_t>(n[1]) * static_cast<std::size_t>(k - 1));
}
inline float rho(int i, int j, int k) { return Density_Map[map_index(Density_Extents, i, j, k)]; }
inline float& plot_grid(int i, int j, int k) { return Plot_Grid[map_index(Plot_Grid_Extents, i, j, k)]; }

// ------------------------------------------------------------ view state
inline int Plot_Kind = 1;
inline int Section_Axis = 1;
inline std::array<int, 3> Layer_Index{1, 1, 1};
inline bool Plane_Mode = false;
inline float Plane_Offset = 0.0f, Plane_Tilt = 0.0f, Plane_Azimuth = 0.0f;
inline std::array<float, 4> Plane_Limits{};  // hmin, hmax, vmin, vmax
inline Vec3 Plane_Normal{};
inline float Plane_Constant = 0.0f;
inline std::array<std::string, 3> Plane_Points;
inline bool Add_Layers_Mode = false;
inline int Range_Count = 1;
inline std::array<float, 2> Range_Start{}, Range_End{};
inline float Add_From = 0.0f, Add_To = 0.0f;
inline bool Sum_All = true, Sum_Positive = false, Sum_Negative = false;
inline bool Legends_On = false, Pointer_On = false, Atoms_On = false, Show_Peaks_Too = false;
inline bool Sigma_Levels = false, User_Levels = false, Iso_Box_Fixed = false, Fragment_On = false;
inline float Level_Density_Min = 0.0f, Level_Density_Max = 0.0f, Level_Sigma_Min = 0.0f, Level_Sigma_Max = 0.0f;
inline int Level_Count = 20;
inline std::vector<float> Level_Values;
inline float Iso_Sigma_Level = 1.5f;
inline float View_Azimuth = -90.0f, View_Elevation = 22.5f;
inline int View_Bitmap = 0;
inline int Mouse_Button = 0;
inline float Mouse_X = 0.0f, Mouse_Y = 0.0f;  // plot units of the last press or move
inline float Pointer_Gx = 0.0f, Pointer_Gy = 0.0f;  // graphics units of the last mouse move
// While the view is drawn as a hard copy: the picture's width and height in
// fractions of the page, which Full_Window_Area then takes (0: the whole
// target).
inline std::array<float, 2> Hardcopy_Area{};
// The isosurface view: the mesh as records (x, y, z, kind of its group),
// Cartesian and centred on Scene_Centre, of which Iso_Vertex_Count are in
// use; the accumulated turns of the mouse (rows of the matrix).
inline constexpr int iso_capacity = 150000;
inline std::vector<std::array<float, 4>> Iso_Vertices;
inline int Iso_Vertex_Count = 0;
inline std::array<Vec3, 3> View_Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline Vec3 Scene_Centre{};
// The structure fragment of the isosurface view: per entry the atom of the
// map's list, the operator, and the entries it is linked to (from 1).
inline constexpr int max_fragment_links = 10;
struct Fragment_Entry {
  int atom = 0, op = 0, links = 0;
  std::array<int, max_fragment_links> link{};
};
inline std::vector<Fragment_Entry> Fragment_Entries;
inline std::vector<Vec3> Fragment_Fractional, Fragment_Cartesian;
inline Atom_List Cell_Atom_List;
inline bool Cell_Atoms_Built = false;
inline std::array<int, 5> Saved_Menu_States{};
inline bool In_Graphics_Mode = false;

// The section of the current drawing.
inline std::vector<float> Section_Array;
inline int Section_NH = 0, Section_NV = 0;  // extents of Section_Array
inline void section_clear(int nh, int nv) {
  Section_NH = nh;
  Section_NV = nv;
  Section_Array.assign(static_cast<std::size_t>(nh) * static_cast<std::size_t>(nv), 0.0f);
}
inline float& section(int i, int j) {
  return Section_Array[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(Section_NH) * (j - 1)];
}
// The section frame: start and step of horizontal, vertical and layer axes.
struct Section_Frame {
  std::array<float, 3> start{}, end{}, step{};
  std::array<int, 3> divisions{};  // Nh, Nv, Nl
};
Section_Frame section_frame(int axis);
// The Cartesian frame of an oblique section: start, end and step of the
// horizontal and vertical plot axes.
struct View_Units_Type {
  float h_min = 0, h_max = 0, v_min = 0, v_max = 0, h_step = 0, v_step = 0;
};
inline View_Units_Type View_Units;
inline std::array<std::array<float, 2>, 4> Oblique_Corners{};

// ------------------------------------------------------------ routines
// Program (gorvex_program.cpp).
int Gorvex_Main(const std::vector<std::string>& arguments);
void Gorvex_Init();
// Every module-level value of the program as it starts: the names and
// flags, the job, the settings, the loaded map and the view (a new session;
// the date a test gives stays).
void Reset_Gorvex_State();
void Reset_Gorvex_Job();
// The view of a new map (its plot kind, section, layers, levels, plane,
// layers added, toggles), then the whole window as the drawing area.
void Reset_Graphics_Parameters();
// The view's values alone, without the kit.
void Reset_View_Values();
void Full_Window_Area();
void Draw_Main_Title();
void Run_Fourier_Program();
void Load_Fourier_Output();
void Open_Command_Line_File();
// The input file named on the command line read into the job.
void Read_Command_Line_Input();
void New_Input_File();
void Load_Fourier_Input();
void Save_Input_File();
void Print_Fourier_File();
void Show_Help_File();
void Show_About_Box();
void Edit_Input_Page(int page);
// "Input Data" (gorvex_input_dialog.cpp): the job's title and its eight
// pages, emptied for a new job (page 0) or written from the job and shown
// on a page (-1: the title); OK reads the pages in order and stays open at
// the first that fails; Cancel gives the job back as it was.
void Input_Dialog_Dispatch(int page);
// One message of the main loop; false when the program is to end.
bool Gorvex_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message);
// The end of the program: the questions on an unsaved job and changed
// settings (Yes, No, Cancel), the settings and the directory file. False,
// with the program to go on, when a question was closed by Cancel, Escape
// or its close box, or a save the user asked for did not write.
bool End_Of_Program();
// A pull-down of the main menu (File, Edit, Calculations, Help) greyed or
// enabled as a whole, item by item; enabled when any item is.
void Set_Menu_Group(int group, bool enabled);
bool Menu_Group_Enabled(int group);
// Status part 3: "Date: " and the date.
std::string date_text();

// Input file (gorvex_input_file.cpp).
std::vector<std::string> Fourier_Input_Lines();  // the lines Write_Inp_File writes
void Write_Inp_File();
// The directives of the input file `file_name` (its text `in`) read by
// fourier's own reader into the job, its reflection, atoms and binary file
// names: the whole file, or, on a line fourier refuses, fourier's messages
// naming the file, the line and the field in one error box, Gorvex_Error,
// and the job as it was.
void Read_Inp_Directives(std::istream& in, const std::string& file_name);
std::string form_column_list(const std::array<int, 9>& columns);

// The numbers of a line as getnum reads them: at most `most` (15 for input
// files, 10 for the settings file), reals and their integer parts.
struct Line_Numbers {
  std::array<float, 15> v{};
  std::array<int, 15> i{};
  int n = 0;
};
Line_Numbers numbers_of(const std::string& line, std::size_t most = 15);

// Settings (gorvex_settings.cpp).
std::string settings_file_name(const std::string& variable);
std::string directory_file_name();
std::string toolbar_settings_file_name();
void Read_Gorvex_Settings(const std::string& variable);
// False when the file could not be written.
bool Write_Gorvex_Settings(const std::string& variable);
void Working_Directory_File(const std::string& action = "");

// Map loading (gorvex_map.cpp).
void Calculate_Fourier_Map();
// A cell that is no cell (a word that is no number, lengths or angles out of
// range, a metric that does not follow from them) and a density that is no
// number or beyond 1e15 are refused with a message naming `file`.
void Read_Map_Binary_Header(std::istream& in, std::string_view file = {});
void Allocate_Map_Arrays(std::istream* in = nullptr);
void Read_Map_Binary_Density(std::istream& in, std::string_view file = {});
void Read_Map_Binary_Peaks(std::istream& in);
// The four steps on an open stream, stopping at the first failure.
void Read_Map_Binary(std::istream& in, bool with_peaks, std::string_view file = {});

// ASCII maps (gorvex_ascii_maps.cpp): an .asc opened (its map is the .bin of
// its stem), a keyword map (.map) converted into the binary map file, and the
// current layer written as a section file, each failure in an error box with
// Gorvex_Error set.
void Open_Ascii_Map_File();
void Read_Density_Map_Ascii();
void Write_Map_Ascii();
// The chosen name of an export with its extension: appended after a "."
// when the file's name (past its folders) has none, else replacing
// everything after the first "." of that name.
std::string export_file_name(const std::string& chosen, const std::string& extension);
// "Create an ASCII File of the actual vision": the name chosen (proposed from
// Code_Name, "gorvex" when blank), kept in Ascii_Map_File, the section file
// written; nothing happens when the chooser is cancelled.
void Export_Section_Ascii();

// Resampling and sections (gorvex_sections.cpp).
void Extract_Map_Section();
void Add_Oblique_Layer(int m, int& size_h, int& size_v);
void Sample_Plane_Section();
float Section_Density_At_Point(float h, float v);
Vec3 Frac_To_Cart(const Vec3& x);
Vec3 Cart_To_Frac(const Vec3& x);
Vec3 Rotate_About_X(const Vec3& v, float a);
Vec3 Rotate_About_Y(const Vec3& v, float a);
Vec3 Rotate_About_Z(const Vec3& v, float a);
Vec3 Cart_To_Plane_Frame(const Vec3& v);
Vec3 Plane_Frame_To_Cart(const Vec3& v);
float Depth_Colour_Index(float value, float vmin, float vmax);
// A coordinate folded periodically into [0, 1], values within 1e-4 of 0 or
// 1 snapped to them.
float fold_into_cell(float u);

// Graphics mode and contours (gorvex_graphics.cpp).
void Plot_Fourier_Window();
bool Graphics_Dispatch(int kind, const tlvr::gui_kit::Win_Message& message);  // false when graphics mode ends
void Enter_Graphics_Mode();
void Leave_Graphics_Mode();
void Save_Main_Menu_States();
void Restore_Main_Menu_States();
void Draw_Contour_Map();
void Draw_Oblique_Frame(const std::array<std::array<float, 2>, 4>& corners);
void Mask_Oblique_Corners(const std::array<std::array<float, 2>, 4>& corners, int orientation);
void Draw_Atoms_On_Section();
void Show_Section_Status();
std::string section_status_text();
// Layer indices (first, last) of a summed range of layer coordinates.
std::array<int, 2> range_layers(float start, float end);
// The contour levels of N levels over [zmin, zmax].
std::vector<float> contour_levels(float zmin, float zmax, int n);
// Dialogs of the graphics window (gorvex_view_dialogs.cpp).
// "Limits of the Fourier Map": the plotted region typed in, its steps and
// section resampled, and the view redrawn.
void Map_Limits_Command();
// "Defining a Plane": the section through three points typed in, within a
// radius about them; points on a line or a plane of the layers are refused.
void Plane_Three_Points_Dialog();
// "Adding layers to one": the layers between From and To summed into one
// section, the interval split into ranges inside the cell.
void Add_Layers_Dialog();
// The ranges of layer coordinates inside [0, 1] that an interval from
// `from` to `to` adds, the From and To shown, or the message refusing it.
struct Add_Layers_Split {
  std::vector<std::array<float, 2>> ranges;
  float add_from = 0.0f, add_to = 0.0f;
  std::string refusal;
};
Add_Layers_Split split_added_layers(float from, float to);
// "Defining Levels on Maps": the number of levels and their range in
// density or sigma units, with the colour set and the line styles of the
// levels in their own dialogs; Cancel restores the levels and redraws.
void Levels_Dialog();
// The kit's line type of a level's line type (1 solid, 2 dots, 3 dashes, 4
// dot and dash; 0, the initial one, solid).
int kit_line_type(int level_line_type);
// "Initialize all graphics parameters": added layers, atoms, legends, plane
// and user levels off, the first layers, the whole cell; levels, colours and
// styles kept.
void Reset_View_Command();
// The view commands of the toolbars (gorvex_view_commands.cpp), by command
// number.
void View_Command(int command);
// The check mark on the toolbar button of the plot kind.
void Mark_Plot_Kind();
// The map axes (0 x, 1 y, 2 z) of the horizontal, vertical and layer
// directions of a section direction.
std::array<int, 3> section_axes(int section_axis);
// The default name of an export: Code_Name, or "gorvex" when blank, and the
// extension.
std::string export_default_name(const std::string& extension);
// The pointer read-out at a point (h, v) of the plot units of the section:
// its fractional coordinates and the density there; false outside the
// section.
bool Pointer_Reading(float h, float v, Vec3& x, float& density);
// The read-out's text in the status bar (80 characters).
std::string pointer_text(float x, float y, float z, float density);
// A mouse move in the graphics window (the pointer at Pointer_Gx,
// Pointer_Gy): the read-out in contour views, the viewing angles of the 3-D
// contours, the turns and zoom of the isosurface view.
void Track_Mouse_Move();
// The items the isosurface view disables besides the pointer (40030),
// enabled again when another plot kind is chosen.
inline constexpr std::array<int, 10> iso_disabled_items{g_axis,       g_layer_up, g_layer_down, g_add_layers,
                                                        g_simulation, g_atoms,    g_ascii,      g_legends,
                                                        g_plane,      g_foreground};
// The isosurface view (gorvex_isosurface.cpp).
// "Isosurface": the fragment read, the mesh built, the turns reset and the
// view drawn; nothing when the view is shown already.
void Isosurface_Command();
// The menu states and mouse events of the isosurface view, at its start and
// when the graphics mode is entered again in it.
void Set_Isosurface_Controls();
// The mesh of the map at Iso_Sigma_Level (in a fractional box when given),
// Cartesian and centred; the view's units set to its extent widened by 0.2
// unless `set_units` is false, the box is fixed or a fragment is shown. An
// empty mesh keeps the centre and the units.
void Build_Isosurface(const std::optional<std::array<float, 6>>& box = std::nullopt, bool set_units = true);
void Draw_Isosurface_View();
// A mouse move in the isosurface view at (h, v) of its units: button 1
// turns about the vertical and horizontal axes, button 3 about the line of
// sight and zooms.
void Iso_Mouse_Move(float h, float v);
// The fragment of the code's .enl file; false, leaving the fragment shown
// before, when the file is missing, holds fewer than two lines or is
// refused (a box names its line).
bool Read_Fragment_File();
// The fragment placed anew from its fractional positions, centred, the
// view's units its extent widened by 0.2.
void Reset_Fragment_Coordinates();
// The accumulated turns applied to the fragment and the mesh.
void Rotate_Scene();
// "IsoSurface Limits", "IsoSurface Level" and the reset of the isosurface
// view (gorvex_view_dialogs.cpp).
void Iso_Limits_Dialog();
void Iso_Level_Dialog();
void Reset_Isosurface_View();
// The drawing target cleared in the background colour (palette entry 0).
void Clear_View_Area();
// View_Bitmap taken from the window anew (when `again` or there is none).
void Capture_View_Bitmap(bool again);
// The pointer's position in the units of the view: the contour plot's, or
// the isosurface view's.
void Pointer_Plot_Units(float gx, float gy, float& h, float& v);
// The plotting area of the drawing in fractions of the window.
struct Plot_Area {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
inline Plot_Area Last_Plot_Area;

}  // namespace gorvex
