// The plot state of vantor-2006 and its plot modes: which picture the main
// window shows (start screen, one profile, several overlaid, the graphs of
// the multi-file grid, one profile with the markers of a calculation tool),
// the present x-space and axis legends, the data and window limits, the
// display switches and the layout of the reflection ticks; the routines that
// switch modes (status bar, mouse messages, toolbars, menu states), the two
// resets, and the drawings of the main window: the start screen, the 2-D
// plot of the loaded profiles, the rebuild after the list changed and the
// repaint of the present picture.
//
// None of the mode routines redraws: the caller calls Plot_Repaint or
// Plot_ReMake afterwards.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor2006 {

inline constexpr int max_tick_phases = 16;
inline constexpr int max_shown_profiles = 2000;

// Resource numbers of the main window.
inline constexpr int main_menu = 30001;
inline constexpr int toolbar_none = 30101, toolbar_single = 30102, toolbar_multi = 30103, toolbar_view = 30104;
inline constexpr int toolbar_view_slot = 4;
inline constexpr int dialog_clipboard = 128, dialog_hkl_generator = 156;
inline constexpr int dialog_graphic_format = 122;

struct Plot_State_Type {
  std::array<float, 4> graphics_units{0.0f, 0.0f, 1200.0f, 800.0f};  // lower x, lower y, width, height
  std::array<float, 4> plot_frame{0.15f, 0.15f, 0.85f, 0.85f};       // left, lower, right, upper
  int DefaultColourNumber = 1;
  float Elevation3D = 22.0f, Rotation3D = 0.0f;
  std::string PresentXspace = "----";  // "2theta", "TOF", "mono", "d-space", ...; "----" none yet
  std::string PlotMode = "none";       // "none", "single", "multi", "calculation", "graph3d", ...
  int CalcTool = 0;                    // 0 none, 1 fitting, 2 peaks, 3 background, 4 HKL generator
  int MoveMode = 0;                    // what a drag does in "single" and "multi" (0 to 5)
  int ProfilePRFactive = 0;            // slot of the shown "PRF" or "MONO" profile; 0 none
  bool PrfLoaded = false;              // a profile file of the engine is shown
  std::string XLegend, YLegend;
  float DataXmin = 0.0f, DataXmax = 0.0f, DataYmin = 0.0f, DataYmax = 0.0f;
  float WinXmin = 0.0f, WinXmax = 0.0f, WinYmin = 0.0f, WinYmax = 0.0f;
  float WinYminPrf = 0.0f;
  float LastXmin = 0.0f, LastXmax = 0.0f, LastYmin = 0.0f, LastYmax = 0.0f;
  int FirstProfileShown = 1, LastProfileShown = 0;
  int PlottedFirstProfile = 0, PlottedLastProfile = 0;
  int PlotBitmap = 0;  // the off-screen picture of the main window; 0 none
  std::array<float, max_tick_phases> TickLower{}, TickUpper{};
  int PrfPhases = 0;
  bool MixedXspace = false;
  bool TargetAtCentre = false;
  std::vector<bool> ProfileShown = std::vector<bool>(max_shown_profiles, true);
  std::vector<bool> ProfileShowCalc = std::vector<bool>(max_shown_profiles, false);
  bool PrfShowCalc = true, PrfShowDiff = true, PrfShowRefl = true;
  float DiffBase = 0.0f, TickBand = 0.0f, TickStep = 0.0f;
  // Flags of other windows that the resets clear.
  bool raw_two_axis_option = false;
  float shift_x = 0.0f, shift_y = 0.0f;  // the remembered steps of the shift dialog
  bool detector_option = false;
  bool quick_view_open = false;
  bool quick_view_excl_regions = true;
  bool hkl_window_open = false;
  bool efficiency_correction = false;
};

inline Plot_State_Type Plot_State;

// Profile slot i's shown and show-calculated flags (i from 1).
bool profile_shown(int slot);
bool profile_show_calc(int slot);

// ---------------------------------------------------------------------------
// Modes.
void Set_Mode_None();
void Set_Mode_Single();
void Set_Mode_Multi();
void Set_Mode_Graph2DContour();
void Set_Mode_Graph3D();
void Set_Mode_Graph3DSurf();
// "calculation" with the tool (0 to 4; another value acts as 4).
void Set_Calc_SubMode(int tool);
// The fitting table and set-up of the calculation tools back at their start.
void Reset_Fit_Peaks();
// Forgets every loaded profile and returns the display switches to their
// start values; unloads the HKL generator and the reflection log when open.
void Reset_All();
// The profile styles and graph settings back at their defaults.
void Init_MultiFile_Styles();

// The enabled state each mode gives the menu commands: one row a command,
// one column a mode in the order single, multi, graph2dcontour, graph3d,
// graph3dsurf, none, calculation; -1 leaves the command as it is.
struct Mode_State_Row {
  int command;
  std::array<int, 7> state;
};
const std::vector<Mode_State_Row>& mode_state_table();
inline constexpr std::array<std::string_view, 7> mode_state_columns{
    "single", "multi", "graph2dcontour", "graph3d", "graph3dsurf", "none", "calculation"};

// The present x-space: the name (cut to 20 characters), the check marks and
// enabled states of the X space menu, and the axis legends. A kind marker
// (the profile-file openers pass "PRF") gives the pair-distance y legend
// "G(R) x 1000". A name outside the known ones is stored, nothing is checked
// and the legends stay.
void Set_Xspace(std::string_view name, std::string_view kind = {});

// ---------------------------------------------------------------------------
// Drawing of the main window.

// The common frame in graphics units and back.
void Draw_Welcome_Screen();
// Rebuilds after the profile list changed: limits, tick layout, x-space
// menu states, mode "single" or "multi", and the 2-D plot.
void Plot_ReMake();
// Draws the present picture again by plot mode.
void Plot_Repaint();
// Puts the saved picture back and draws the markers of the calculation tool.
void Plot_Refresh_Markers();
// The 2-D plot of the first n profiles in the limits, into a new bitmap
// copied into the main window; records the limits as the drawn ones.
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax);
// The data x range of the loaded profiles, and the window's unless the
// excluded regions at the sides are ignored.
void Get_Xrange_Profiles();
// The y window to the range of the shown profiles inside the x window.
void Focus_Yrange();
// The title of the plot of the first n profiles: the multi title from two
// on; for one, the single title when it has five letters or more, else the
// pattern's title cut before "CELL:".
std::string Plot_Title(int n);
// The x range of the profiles without the excluded regions at their ends.
void Profiles_Xrange(float& xmin, float& xmax);
// The points of profile `slot` inside its excluded region k (from 1).
void Excluded_Region_Points(int slot, int k, std::vector<float>& x, std::vector<float>& y);
// A framed box of labels with its corner at the pointer (data units).
void Draw_Refl_LabelBox(float x, float y, int width_chars, const std::vector<std::string>& labels);

// ---------------------------------------------------------------------------
// The multi-file grid: the x values of its columns, one value a row (the
// profile number, or the sample temperature) and the intensities, nx by ny
// with x fastest (Grid_Z[i + nx * j] at column i, row j from 0). "Pattern" or
// "Temperature" tells what the rows hold.
inline std::vector<float> Grid_X, Grid_Y, Grid_Z;
inline std::string Grid_Y_Title;
int Grid_nx();
int Grid_ny();
// Builds the grid of profiles first..last over the first profile's points
// strictly inside xmin..xmax. Refused (error set, the grid kept) in another
// x-space than "2theta", "TOF" or "mono", when the loaded profiles differ in
// size or in an x value, with fewer than 4 rows or fewer than 10 columns.
// Callers keep 1 <= first <= last <= nperfiles.
void Prepare_MultiFile_Grid(float xmin, float xmax, int first, int last, bool& error, std::string& message);
// The contour map of the present grid by the preferences' contour kind,
// into a new bitmap copied into the main window; the arguments are recorded
// as the drawn limits and profile range.
void plot_graph2dcontour(float xmin, float xmax, int first, int last);
// The labels of the key of the custom levels: "1 Min", "  2", ..., " 20 Max".
std::vector<std::string> Contour_Key_Labels(int levels);
// The contour map of an nx x ny grid (x fastest, row 0 lowest) over the
// plot units set, in the preferences' contour kind, with the key of custom
// levels.
void Draw_Contour_Kinds(const std::vector<float>& z, int nx, int ny, float zmin, float zmax);
// Colour and size (thousandths), font family and style of a graph text.
void Set_Graph_Text(int colour, int size, int family, int style);
// The stacked 3-D graph of the first n profiles: the first npts points of
// each (npts the fewest of them) against the pattern number and x.
void plot_graph3d(int n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation);
// The 3-D surface of the present grid by the preferences' surface type.
void plot_graph3dsurf(float rotation, float elevation);
// The kit's surface options of a surface type (1 to 5).
int Surface_Option(int surface_type);

// ---------------------------------------------------------------------------
// Printing and export of the present picture.

// "Print...": on this system into a PostScript file, "filename.ps" unless
// the user names another in the kit's options dialog ("Incorrect Filename"
// for a blank one).
void Print_Plot();
// "Save Graphic into file...": the format chosen in dialog 122 (the metafile
// only on Windows), then the file; a name without an extension gets the
// format's. Formats the kit cannot write are refused with an error box.
void Save_Graphic();
// A hard copy into the file (blank: the printer) of what `draw` draws; the
// screen's picture is built again after (the drawing went to the page), and
// a refused or failed page is shown with the kit's reason.
void Hard_Copy_Page(const std::string& file, const std::function<void()>& draw,
                    const std::function<void()>& redraw_screen);
// The program's name and version, small, in the lower right corner.
void Draw_Version_Label();
// The name with ".<extension>" added when its file part has no dot.
std::string With_Format_Extension(const std::string& name, const std::string& extension);
// The name with the text after the last dot of its file part replaced by the
// extension, or ".<extension>" added when the file part has no dot.
std::string Replace_Extension(const std::string& name, const std::string& extension);

// Character width and height of a size in thousandths of the graphics area.
inline float Text_Width(int size) { return static_cast<float>(size) / 1000.0f; }
inline float Text_Height(int size) { return static_cast<float>(size) / 1000.0f * 2.0f; }

}  // namespace vantor2006
