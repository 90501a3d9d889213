// The graphics mode of the main window: its toolbars and loop, and the
// drawing of a section of the map as line, filled or 3-D contours with its
// frame, axes, atoms, legend and status text.
#include <algorithm>
#include <cmath>
#include <limits>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_string_utilities.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;
using tlvr::fortran_io::fmt;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// Plot_Kind counts from 1, so entry k - 1 is the button of kind k. Mark_Plot_Kind depends on this
// order.
constexpr int plot_kind_buttons[4] = {g_contour, g_fill_contour, g_contour_3d, g_isosurface};
// Saved_Menu_States is filled and read back by position in this list. menu_edit is a whole group,
// so its state goes through Menu_Group_Enabled and Set_Menu_Group instead of a single item's
// state.
const std::array<int, 5> remembered_items = {menu_edit, cmd_plot, cmd_save, cmd_print, cmd_fourier};

}  // namespace

// Sets all four buttons, so the mark of the kind shown before goes away with the same call. It
// draws nothing.
void Mark_Plot_Kind() {
  for (int k = 1; k <= 4; ++k) gk::WMenuSetState(plot_kind_buttons[k - 1], gk::ItemChecked, k == Plot_Kind ? 1 : 0);
}

namespace {

// Passing true replaces a bitmap that already exists, so the new one has the window's present
// size.
void capture_bitmap() { Capture_View_Bitmap(true); }

void redraw() {
  if (Plot_Kind == 4)
    Draw_Isosurface_View();
  else
    Draw_Contour_Map();
}

// The axis number here counts from 1, unlike the indices from section_axes, which start at 0.
const char* axis_label(int axis) { return axis == 1 ? "x/a" : axis == 2 ? "y/b" : "z/c"; }

// Labels (horizontal, vertical) of a section axis.
std::array<const char*, 2> labels_of(int section_axis) {
  // The layers of section axis 1 run along z, of 2 along x and of 3 along y, and the two labels
  // are the remaining axes in cyclic order. Draw_Contour_Map reads the grid in the same order, so
  // the two have to change together.
  if (section_axis == 2) return {axis_label(2), axis_label(3)};
  if (section_axis == 3) return {axis_label(3), axis_label(1)};
  return {axis_label(1), axis_label(2)};
}


}  // namespace

// Without again, an existing bitmap is kept even if the window has changed size since. The size is
// held to at least 1 by 1 pixel, as a window can report zero width or height.
void Capture_View_Bitmap(bool again) {
  if (View_Bitmap != 0 && !again) return;
  const int w = std::max(1, gk::WInfoWindow(gk::WindowWidth)), h = std::max(1, gk::WInfoWindow(gk::WindowHeight));
  // The old bitmap has to go first, because the create call overwrites its handle.
  if (View_Bitmap != 0) gk::WBitmapDestroy(View_Bitmap);
  gk::WBitmapCreate(View_Bitmap, w, h);
}

// Works on whichever target is selected at the time, bitmap or window, and leaves palette entry 0
// as the current colour, so a caller has to choose its own colour before it draws.
void Clear_View_Area() {
  gk::IGrAreaClear();
  // The background colour (palette entry 0) over the whole area.
  gk::IGrColourN(0);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrFillPattern(gk::FillOutline);
}

// Turns a pointer position into plot coordinates. The isosurface view has no plot units in the
// library, so they are interpolated from View_Units: with h_min -2, h_max 6 and gx 0.25, h is -2 +
// 0.25 * 8 = 0.
void Pointer_Plot_Units(float gx, float gy, float& h, float& v) {
  if (Plot_Kind == 4) {
    h = View_Units.h_min + gx * (View_Units.h_max - View_Units.h_min);
    v = View_Units.v_min + gy * (View_Units.v_max - View_Units.v_min);
  } else {
    // The plot's units are those of the drawing in the view's bitmap.
    if (View_Bitmap != 0) gk::IGrSelect(gk::DrawBitmap, View_Bitmap);
    gk::IPgUnitsFromGrUnits(gx, gy, h, v);
    // The window becomes the drawing target again, or later output would land in the bitmap.
    gk::IGrSelect(gk::DrawWin);
  }
}

// Resets the values and the drawing area together. Reset_View_Values serves where the area must
// stay as it is. Neither redraws.
void Reset_Graphics_Parameters() {
  Reset_View_Values();
  Full_Window_Area();
}

// Puts the view back to a single layer of plain contours: first layer, section axis 1, no atoms,
// legend, plane or added layers. The caller has to redraw.
void Reset_View_Values() {
  Plot_Kind = 1;
  Add_Layers_Mode = Legends_On = Pointer_On = Atoms_On = Show_Peaks_Too = Plane_Mode = false;
  Sigma_Levels = User_Levels = Iso_Box_Fixed = Fragment_On = false;
  for (auto& p : Plane_Points) p.clear();
  // The layers added: their ranges and the densities summed (all).
  Range_Count = 1;
  Range_Start = Range_End = {};
  Add_From = Add_To = 0.0f;
  // One of the three sum switches must be on: Draw_Contour_Map adds a density to a straight
  // section only if one of them admits it, and this holds for a single layer too.
  Sum_All = true;
  Sum_Positive = Sum_Negative = false;
  Section_Axis = 1;
  // One layer number and one oblique flag for each section axis, so changing the axis and coming
  // back finds the earlier layer. Layers count from 1.
  Layer_Index = {1, 1, 1};
  Oblique_Flags = {0, 0, 0};
  // Draw_Contour_Map clamps the count to 1 to 20, so this is the most levels it draws.
  Level_Count = 20;
  Iso_Sigma_Level = 1.5f;
  View_Azimuth = -90.0f;
  View_Elevation = 22.5f;
}

// Has to run while the main menu is still loaded, since it asks the menu items for their present
// state.
void Save_Main_Menu_States() {
  for (std::size_t i = 0; i < remembered_items.size(); ++i)
    Saved_Menu_States[i] = remembered_items[i] == menu_edit ? (Menu_Group_Enabled(menu_edit) ? 1 : 0)
                                                            : gk::WMenuGetState(remembered_items[i], gk::ItemEnabled);
}

// The counterpart of Save_Main_Menu_States, to be called after the main menu has been loaded
// again: loading sets the items to their resource states and would undo it.
void Restore_Main_Menu_States() {
  for (std::size_t i = 0; i < remembered_items.size(); ++i) {
    if (remembered_items[i] == menu_edit)
      Set_Menu_Group(menu_edit, Saved_Menu_States[i] == 1);
    else
      gk::WMenuSetState(remembered_items[i], gk::ItemEnabled, Saved_Menu_States[i]);
  }
}

namespace {
// The states of the main-menu items besides the five, which the menu loaded
// again would otherwise give their resource states.
std::vector<std::pair<int, int>> other_states;
// Read in Enter_Graphics_Mode and written back in Leave_Graphics_Mode through other_states, which
// holds pairs of item and state.
const std::vector<int> other_items = {cmd_new, cmd_open, cmd_exit, cmd_output, cmd_help, cmd_about, cmd_quit};
}  // namespace

// Saves the main menu's states, swaps its menu and toolbar for the two graphics toolbars, then
// sets colours and makes a fresh bitmap. Leave_Graphics_Mode undoes it, so the two calls belong in
// pairs.
void Enter_Graphics_Mode() {
  gk::WindowSelect(gk::MainWindow);
  Save_Main_Menu_States();
  // Emptied first, or the states of an earlier visit would stay in the list and be written back as
  // well.
  other_states.clear();
  for (const int c : other_items) other_states.emplace_back(c, gk::WMenuGetState(c, gk::ItemEnabled));
  gk::WMenuToolbar(0, gk::ToolbarMain);
  gk::WindowMenu(0);
  gk::WindowTitle("Gorvex Program: " + pad_to(Map_Title, 80));
  gk::WMenuToolbar(toolbar_views, 1);
  gk::WMenuToolbar(toolbar_outputs, 2);
  gk::WMenuSetState(g_perspective_def, gk::ItemEnabled, 0);
  Mark_Plot_Kind();
  // Back in the isosurface view: the toolbars loaded anew take its states.
  if (Plot_Kind == 4) Set_Isosurface_Controls();
  // The view kind outlives a visit to graphics mode, so coming back in the 3-D contour view has to
  // switch on its mouse messages again and disable the pointer button in the newly loaded toolbar.
  if (Plot_Kind == 3) {
    gk::WMessageEnable(gk::MouseMove, 1);
    gk::WMessageEnable(gk::MouseButUp, 1);
    gk::WMenuSetState(g_pointer, gk::ItemEnabled, 0);
  }
  // Black and white at every entry, whatever the settings chose.
  Background_Colour = gk::IRGB(0, 0, 0);
  Foreground_Colour = gk::IRGB(255, 255, 255);
  gk::IGrPaletteRGB(0, Background_Colour);
  gk::IGrPaletteRGB(120, Foreground_Colour);
  // Colours are set before the area is cleared and the bitmap made, and the window is the target
  // of both steps.
  gk::IGrSelect(gk::DrawWin);
  Full_Window_Area();
  gk::IGrAreaClear();
  capture_bitmap();
  In_Graphics_Mode = true;
  // On other systems nothing is drawn at this point; the drawing comes when Graphics_Dispatch
  // handles an Expose or Resize message.
  if (Os_Kind == "UNIX") redraw();
}

// Releases what belongs to the graphics visit and brings the main menu back. Emptying the atom
// list and its flag makes the next visit build the list from the map then loaded.
void Leave_Graphics_Mode() {
  Cell_Atom_List = Atom_List{};
  Cell_Atoms_Built = false;
  if (View_Bitmap != 0) gk::WBitmapDestroy(View_Bitmap);
  // Zero means no bitmap; Capture_View_Bitmap and Draw_Contour_Map test for it, so a destroyed
  // handle must not stay here.
  View_Bitmap = 0;
  gk::WCursorShape(gk::CursorArrow);
  gk::WMenuToolbar(0, 2);
  gk::WMenuToolbar(0, 1);
  gk::WindowMenu(menu_main);
  gk::WMenuToolbar(toolbar_main, gk::ToolbarMain);
  // The states follow the loading of menu and toolbar, which would otherwise replace them.
  for (const auto& [c, s] : other_states) gk::WMenuSetState(c, gk::ItemEnabled, s);
  Restore_Main_Menu_States();
  gk::WindowTitle("Gorvex Program");
  gk::WindowOutStatusBar(1, " ");
  gk::IGrSelect(gk::DrawWin);
  gk::IGrAreaClear();
  In_Graphics_Mode = false;
}

// Handles one message and returns false when graphics mode is to end, which happens for the exit
// button and for closing the main window. Unknown messages and menu items are ignored and the loop
// goes on.
bool Graphics_Dispatch(int kind, const gk::Win_Message& message) {
  switch (kind) {
    case gk::MenuSelect:
      switch (message.value1) {
        case g_exit: return false;
        case g_background:
        case g_foreground:
        case g_simulation:
        case g_pointer:
        case g_atoms:
        case g_axis:
        case g_layer_up:
        case g_layer_down:
        case g_print:
        case g_metafile:
        case g_postscript:
        case g_legends:
        case g_contour:
        case g_fill_contour:
        case g_contour_3d:
        case g_isosurface: View_Command(message.value1); break;
        case g_ascii:
        case g_limits: Map_Limits_Command(); break;
        case g_plane: Plane_Three_Points_Dialog(); break;
        case g_reset: Reset_View_Command(); break;
        case g_levels: Levels_Dialog(); break;
        case g_add_layers: Add_Layers_Dialog(); break;

        default: break;
      }
      return true;
    // Keeps the button and the place of the press in plot units. Mouse_Button stays nonzero until
    // the button is released, which tells a drag from a plain move.
    case gk::MouseButDown:
      Mouse_Button = message.value1;
      Pointer_Plot_Units(message.gx, message.gy, Mouse_X, Mouse_Y);
      return true;
    case gk::MouseButUp:
      Mouse_Button = 0;
      return true;
    // The position is stored in window units before the call, as Track_Mouse_Move gets no
    // arguments.
    case gk::MouseMove:
      Pointer_Gx = message.gx;
      Pointer_Gy = message.gy;
      Track_Mouse_Move();
      return true;
    // The bitmap has the size of the window, so after a resize it is made again and the view drawn
    // anew. The handle is set to zero in between, which keeps capture_bitmap from destroying the
    // same bitmap twice.
    case gk::Expose:
    case gk::Resize:
      if (View_Bitmap != 0) gk::WBitmapDestroy(View_Bitmap);
      View_Bitmap = 0;
      gk::IGrSelect(gk::DrawWin);
      Full_Window_Area();
      capture_bitmap();
      redraw();
      return true;
    // A close request for another window ends the viewer window, not the graphics mode. -1 marks
    // that no viewer is open, and the main window is selected again so that drawing goes there.
    case gk::CloseRequest:
      if (message.win == gk::MainWindow) return false;
      if (Viewer_Window > 0) gk::WindowCloseChild(Viewer_Window);
      Viewer_Window = -1;
      gk::WindowSelect(gk::MainWindow);
      return true;
    default:
      return true;
  }
}

// Runs until Graphics_Dispatch returns false. Every way out of the loop passes through
// Leave_Graphics_Mode, so the main menu is restored.
void Plot_Fourier_Window() {
  Enter_Graphics_Mode();
  for (;;) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    if (!Graphics_Dispatch(kind, message)) break;
  }
  Leave_Graphics_Mode();
}

// Divides the range into n + 1 equal steps and returns the n inner bounds, so neither end is a
// level. For 0 to 10 and n = 4 the levels are 2, 4, 6 and 8. With n of zero or less the list is
// empty.
std::vector<float> contour_levels(float zmin, float zmax, int n) {
  std::vector<float> levels;
  for (int i = 1; i <= n; ++i)
    levels.push_back(zmin + (zmax - zmin) * static_cast<float>(i) / static_cast<float>(n + 1));
  return levels;
}

// Gives the first and last layer, counted from 1, of a coordinate range whose ends may come in
// either order. With start 0, step 0.1 and 10 divisions, 0.25 to 0.5 gives ceil(2.5) + 1 = 4 and
// floor(5) + 1 = 6, the layers at 0.3, 0.4 and 0.5.
std::array<int, 2> range_layers(float start, float end) {
  // The layers whose coordinate (minimum + (L - 1) step) lies in the range.
  const Section_Frame s = section_frame(Section_Axis);
  const int nl = s.divisions[2];
  // Without divisions or a positive step the divisions by the step below would have no meaning, so
  // the first layer is returned.
  if (nl <= 0 || s.step[2] <= 0.0f) return {1, 1};
  const float lo = std::min(start, end), hi = std::max(start, end);
  // The tolerance is a fraction of a step. It keeps a layer lying exactly on a range end from
  // being lost to rounding.
  int first = static_cast<int>(std::ceil((lo - s.start[2]) / s.step[2] - 1e-4f)) + 1;
  int last = static_cast<int>(std::floor((hi - s.start[2]) / s.step[2] + 1e-4f)) + 1;
  // There is one layer more than there are divisions. Clamping moves a range outside the map to
  // its nearest edge layer, and the result always names at least one layer.
  first = std::clamp(first, 1, nl + 1);
  last = std::clamp(last, 1, nl + 1);
  return {first, std::max(first, last)};
}

// Builds one of three texts: the layer and its coordinate, the range of added layers, or the
// equation of the plane. If both modes were on, the text would be blank.
std::string section_status_text() {
  const std::size_t ax = static_cast<std::size_t>(Section_Axis - 1);
  // The letter of the axis along which the layers run, for section axes 1, 2 and 3.
  static const char* names = "ZXY";
  const char name = names[ax];
  std::string text;
  if (!Plane_Mode && !Add_Layers_Mode) {
    const int layer_axis = section_axes(Section_Axis)[2];
    const int n = Map_Grid[static_cast<std::size_t>(layer_axis)] + 1;
    // Layer 1 lies at the lower plot limit: with limit 0 and step 0.02, layer 26 is at 25 * 0.02 =
    // 0.5.
    const float coordinate = Plot_Limits[static_cast<std::size_t>(layer_axis)][0] +
                             static_cast<float>(Layer_Index[ax] - 1) * Plot_Steps[static_cast<std::size_t>(layer_axis)];
    text = std::string(" Layer ") + name + ": " + fmt("(I3,'/',I3)", Layer_Index[ax], n) + std::string(10, ' ') +
           " " + name + ": " + fmt("(F7.4)", coordinate);
  } else if (Add_Layers_Mode && !Plane_Mode) {
    text = std::string(" Add Layers ") + name + " " + std::string(10, ' ') + fmt("(F7.4)", Add_From) + " <->" +
           fmt("(F7.4)", Add_To);
  } else if (Plane_Mode && !Add_Layers_Mode) {
    // A negative number brings its own minus sign, so only the plus is written here.
    const auto term = [](float c, const char* unit, const char* format) {
      return std::string(" ") + (c >= 0.0f ? "+ " : "") + fmt(format, c) + " " + unit;
    };
    text = "Plane " + fmt("(F10.3)", Plane_Normal[0]) + " X" + term(Plane_Normal[1], "Y", "(F10.3)") +
           term(Plane_Normal[2], "Z", "(F10.3)");
    text += std::string(" ") + (Plane_Constant >= 0.0f ? "+ " : "") + fmt("(F12.3)", Plane_Constant) + "  = 0";
  }
  return pad_to(text, 100);
}

void Show_Section_Status() { gk::WindowOutStatusBar(1, section_status_text()); }

// Draws the outline with ticks for oblique sections and for planes, where the library's border and
// scales are not used. The corners must go round the figure: c[0] to c[1] is the vertical side at
// the start and c[0] to c[3] the horizontal one.
void Draw_Oblique_Frame(const std::array<std::array<float, 2>, 4>& c) {
  gk::IGrColourN(120);
  for (int k = 0; k < 4; ++k) {
    const auto& a = c[static_cast<std::size_t>(k)];
    const auto& b = c[static_cast<std::size_t>((k + 1) % 4)];
    gk::IPgJoin(a[0], a[1], b[0], b[1]);
  }
  const auto tick = [](const std::array<float, 2>& from, const std::array<float, 2>& to, bool rows) {
    for (int t = 0; t <= 10; ++t) {
      const float f = static_cast<float>(t) / 10.0f;
      float gx = 0, gy = 0;
      // Each tick goes from plot units through graphics units to pixels and back, so that it stays
      // 4 pixels long whatever the scale of the plot. The eleven ticks divide the side into
      // tenths.
      gk::IPgUnitsToGrUnits(from[0] + f * (to[0] - from[0]), from[1] + f * (to[1] - from[1]), gx, gy);
      int px = 0, py = 0;
      gk::IGrUnitsToPixels(gx, gy, px, py);
      float ex = 0, ey = 0;
      gk::IGrUnitsFromPixels(rows ? px : px - 4, rows ? py + 4 : py, ex, ey);
      gk::IGrJoin(gx, gy, ex, ey);
    }
  };
  tick(c[0], c[3], true);
  tick(c[0], c[1], false);
  // For a plane the frame ends with its ticks; the corner values are written for oblique sections
  // alone.
  if (Plane_Mode) return;
  const auto label = [](const std::array<float, 2>& at, float value, bool rows) {
    float gx = 0, gy = 0;
    gk::IPgUnitsToGrUnits(at[0], at[1], gx, gy);
    int px = 0, py = 0;
    gk::IGrUnitsToPixels(gx, gy, px, py);
    float tx = 0, ty = 0;
    gk::IGrUnitsFromPixels(rows ? px : px - 15, rows ? py + 15 : py, tx, ty);
    gk::IGrCharOut(tx, ty, fmt("(F4.1)", value));
  };
  label(c[0], c[0][0], true);
  label(c[3], c[3][0], true);
  // Turns the text for the values of the vertical side. The angle is global to the library, so it
  // has to return to zero or later text would be turned too.
  gk::IGrCharRotate(90.0f);
  label(c[0], c[0][1], false);
  label(c[1], c[1][1], false);
  gk::IGrCharRotate(0.0f);
}

// The contours of an oblique section fill the rectangle around the parallelogram. This paints the
// background colour over the triangles outside its two slanted sides, so it has to come after the
// contours and before the frame.
void Mask_Oblique_Corners(const std::array<std::array<float, 2>, 4>& c, int orientation) {
  gk::IGrColourN(0);
  gk::IGrFillPattern(1);
  const auto triangle = [](const std::array<float, 2>& p, const std::array<float, 2>& q,
                           const std::array<float, 2>& third) {
    float x[3], y[3];
    gk::IPgUnitsToGrUnits(p[0], p[1], x[0], y[0]);
    gk::IPgUnitsToGrUnits(q[0], q[1], x[1], y[1]);
    gk::IPgUnitsToGrUnits(third[0], third[1], x[2], y[2]);
    gk::IGrPolygonComplex({x[0], x[1], x[2]}, {y[0], y[1], y[2]});
  };
  // The third vertex: the corner of the rectangle spanned by the edge's two
  // corners that lies on the side away from the parallelogram's centre.
  const float cx = (c[0][0] + c[2][0]) / 2, cy = (c[0][1] + c[2][1]) / 2;
  // Of the two candidate corners the one farther from the centre is outside. With p (0, 0), q (2,
  // 5) and centre (4, 2.5), the candidates (0, 5) and (2, 0) lie 4.7 and 3.2 away, so (0, 5) is
  // taken.
  const auto outer = [&](const std::array<float, 2>& p, const std::array<float, 2>& q) {
    const std::array<float, 2> a{p[0], q[1]}, b{q[0], p[1]};
    const auto dist = [&](const std::array<float, 2>& r) { return std::hypot(r[0] - cx, r[1] - cy); };
    return dist(a) > dist(b) ? a : b;
  };
  // Orientation 1 means that side c[0] to c[1] is vertical, which leaves the sides c[0] to c[3]
  // and c[1] to c[2] as the slanted ones.
  if (orientation == 1) {
    triangle(c[0], c[3], outer(c[0], c[3]));
    triangle(c[1], c[2], outer(c[1], c[2]));
  } else {
    triangle(c[0], c[1], outer(c[0], c[1]));
    triangle(c[2], c[3], outer(c[2], c[3]));
  }
  // Fill pattern and colour are library state; they are put back for the frame and text that
  // follow.
  gk::IGrFillPattern(0);
  gk::IGrColourN(120);
}

// Draws a labelled disc for each atom near the section. It relies on Draw_Contour_Map having
// selected the bitmap and set the plot area and units. The list of cell atoms is built at the
// first call and kept until Leave_Graphics_Mode drops it.
void Draw_Atoms_On_Section() {
  if (!Cell_Atoms_Built) {
    tlvr::atom_lists::Fill_Cell_From_List(Map_Group, Map_Atoms, Cell_Atom_List, true);
    Cell_Atoms_Built = true;
  }
  if (Plane_Mode) {
    // The plane's box in its own frame: its limits and 0.1 angstrom either side.
    for (int n = 0; n < Cell_Atom_List.natoms; ++n) {
      const auto& atom = Cell_Atom_List.atom[static_cast<std::size_t>(n)];
      // Labels beginning with PK, in either case, are peaks and are passed over unless they were
      // asked for.
      if (!Show_Peaks_Too && tlvr::string_utilities::u_case(atom.label.substr(0, 2)) == "PK") continue;
      // The plane may cut neighbouring cells, so each atom is tried in its own cell and the 26
      // around it.
      for (int tx = -1; tx <= 1; ++tx)
        for (int ty = -1; ty <= 1; ++ty)
          for (int tz = -1; tz <= 1; ++tz) {
            const Vec3 p = Cart_To_Plane_Frame(Frac_To_Cart({atom.x[0] + tx, atom.x[1] + ty, atom.x[2] + tz}));
            if (p[0] < Plane_Limits[0] || p[0] > Plane_Limits[1] + 1e-4f || p[1] < Plane_Limits[2] ||
                p[1] > Plane_Limits[3] + 1e-4f || p[2] < Plane_Offset - 0.1f || p[2] > Plane_Offset + 0.1f + 1e-4f)
              continue;
            const float d = p[2] - Plane_Offset;
            // The colour tells the height over the plane: one entry for atoms on it within the
            // tolerance, one for those above and one for those below.
            gk::IGrColourN(std::abs(d) <= 1e-4f ? 16 : d > 0 ? 192 : 128);
            float gx = 0, gy = 0;
            gk::IPgUnitsToGrUnits(p[0], p[1], gx, gy);
            int px = 0, py = 0;
            gk::IGrUnitsToPixels(gx, gy, px, py);
            float rx = 0, ry = 0;
            // Fifteen pixels are turned back into graphics units to give the radius, so discs have
            // the same size on the screen at any scale.
            gk::IGrUnitsFromPixels(px + 15, py, rx, ry);
            gk::IGrFillPattern(1);
            gk::IGrCircle(gx, gy, std::abs(rx - gx));
            gk::IGrFillPattern(0);
            gk::IGrColourN(120);
            gk::IGrCharOut(gx, gy, pad_to(atom.label, 20));
          }
    }
    return;
  }
  const Section_Frame s = section_frame(Section_Axis);
  const auto ax = section_axes(Section_Axis);
  const std::size_t a = static_cast<std::size_t>(Section_Axis - 1);
  const float layer = s.start[2] + static_cast<float>(Layer_Index[a] - 1) * s.step[2];
  // The slab reaches one step to either side of the layer. For layer 5 with start 0 and step 0.1,
  // the layer is at 0.4 and the slab runs from 0.3 to 0.5.
  float lmin = s.start[2] + static_cast<float>(Layer_Index[a] - 2) * s.step[2];
  float lmax = s.start[2] + static_cast<float>(Layer_Index[a]) * s.step[2];
  // With added layers the slab is the whole range added, while the colours further down still
  // compare with the current layer.
  if (Add_Layers_Mode) {
    lmin = Add_From;
    lmax = Add_To;
  }
  // Limits may run backwards, so each pair is ordered first. The small margin keeps atoms on the
  // upper edge.
  const std::array<float, 3> box_min{std::min(s.start[0], s.end[0]), std::min(s.start[1], s.end[1]), lmin};
  const std::array<float, 3> box_max{std::max(s.start[0], s.end[0]) + 1e-4f, std::max(s.start[1], s.end[1]) + 1e-4f,
                                     lmax + 1e-4f};
  const bool oblique = Oblique_Flags[a] != 0;
  for (int n = 0; n < Cell_Atom_List.natoms; ++n) {
    const auto& atom = Cell_Atom_List.atom[static_cast<std::size_t>(n)];
    if (!Show_Peaks_Too && tlvr::string_utilities::u_case(atom.label.substr(0, 2)) == "PK") continue;
    std::array<int, 3> t_lo{}, t_hi{};
    for (std::size_t d = 0; d < 3; ++d) {
      // Cell translations that can bring an atom into the plot: limits 0 to 1 give -1 to 1. The
      // box test afterwards removes the surplus.
      t_lo[d] = static_cast<int>(std::lround(Plot_Limits[d][0])) - 1;
      t_hi[d] = static_cast<int>(std::lround(Plot_Limits[d][1]));
    }
    for (int tx = t_lo[0]; tx <= t_hi[0]; ++tx)
      for (int ty = t_lo[1]; ty <= t_hi[1]; ++ty)
        for (int tz = t_lo[2]; tz <= t_hi[2]; ++tz) {
          const Vec3 x{atom.x[0] + tx, atom.x[1] + ty, atom.x[2] + tz};
          // Reorders the coordinates to horizontal, vertical and layer, the order of the box.
          const std::array<float, 3> f{x[static_cast<std::size_t>(ax[0])], x[static_cast<std::size_t>(ax[1])],
                                       x[static_cast<std::size_t>(ax[2])]};
          bool inside = true;
          for (std::size_t d = 0; d < 3; ++d) inside = inside && f[d] >= box_min[d] && f[d] <= box_max[d];
          if (!inside) continue;
          float ph = f[0], pv = f[1];
          // The box test uses fractions of the cell, but an oblique plot has Cartesian units, so
          // the position is converted for drawing.
          if (oblique) {
            const Vec3 c = Frac_To_Cart(x);
            ph = c[static_cast<std::size_t>(ax[0])];
            pv = c[static_cast<std::size_t>(ax[1])];
          }
          const float d = f[2] - layer;
          gk::IGrColourN(std::abs(d) <= 1e-4f ? 16 : d > 0 ? 192 : 128);
          float gx = 0, gy = 0;
          gk::IPgUnitsToGrUnits(ph, pv, gx, gy);
          int px = 0, py = 0;
          gk::IGrUnitsToPixels(gx, gy, px, py);
          float rx = 0, ry = 0;
          gk::IGrUnitsFromPixels(px + 15, py, rx, ry);
          gk::IGrFillPattern(1);
          gk::IGrCircle(gx, gy, std::abs(rx - gx));
          gk::IGrFillPattern(0);
          gk::IGrColourN(120);
          gk::IGrCharOut(gx, gy, pad_to(atom.label, 20));
        }
  }
}

// Draws the whole view into the bitmap and copies it to the window at the end. The steps are the
// plot area from the cell's shape, the section values, the levels, the contours, then atoms, mask,
// frame and legend on top. Without a resampled grid it returns and leaves the window as it was.
void Draw_Contour_Map() {
  if (Plot_Grid.empty()) return;
  if (View_Bitmap == 0) capture_bitmap();
  gk::IGrSelect(gk::DrawBitmap, View_Bitmap);
  Full_Window_Area();
  Clear_View_Area();
  const std::size_t a = static_cast<std::size_t>(Section_Axis - 1);
  const Section_Frame s = section_frame(Section_Axis);
  const auto ax = section_axes(Section_Axis);
  // Grid nodes, one more than the divisions in each direction.
  int nh = s.divisions[0] + 1, nv = s.divisions[1] + 1;
  const bool oblique = !Plane_Mode && Oblique_Flags[a] != 0;
  // Shares of the window the plot may take. With the legend it ends at 0.45 + 0.34 = 0.79 at most,
  // clear of the key that starts at 0.85.
  const float budget_h = Legends_On ? 0.68f : 0.75f, centre_h = Legends_On ? 0.45f : 0.5f, budget_v = 0.68f;
  const float W = static_cast<float>(std::max(1, gk::WInfoWindow(gk::WindowWidth)));
  const float H = static_cast<float>(std::max(1, gk::WInfoWindow(gk::WindowHeight)));
  float half_w = 0, half_h = 0;
  std::array<float, 4> units{s.start[0], s.start[1], s.end[0], s.end[1]};
  int orientation = 0;
  if (!Plane_Mode && !oblique) {
    const float eh = std::abs(s.end[0] - s.start[0]), ev = std::abs(s.end[1] - s.start[1]);
    const float lh = Map_Cell.Lengths[static_cast<std::size_t>(ax[0])],
                lv = Map_Cell.Lengths[static_cast<std::size_t>(ax[1])];
    // Pixels per unit of length, the same for both directions so that the cell is not distorted.
    // In a 1000 by 800 window, sides of 10 and 20 give min(75, 27.2) = 27.2, hence half_w 0.136
    // and half_h 0.34. The lower bounds prevent a division by zero.
    const float r = std::min(budget_h * W / std::max(lh * eh, 1e-6f), budget_v * H / std::max(lv * ev, 1e-6f));
    half_w = eh * 0.5f * lh * r / W;
    half_h = ev * 0.5f * lv * r / H;
  } else {
    float eh = 0, ev = 0;
    if (oblique) {
      const float layer = s.start[2] + static_cast<float>(Layer_Index[a] - 1) * s.step[2];
      // The order of these corners is what Draw_Oblique_Frame and Mask_Oblique_Corners expect.
      const std::array<std::array<float, 2>, 4> fc = {
          {{s.start[0], s.start[1]}, {s.start[0], s.end[1]}, {s.end[0], s.end[1]}, {s.end[0], s.start[1]}}};
      for (std::size_t k = 0; k < 4; ++k) {
        Vec3 x{};
        x[static_cast<std::size_t>(ax[0])] = fc[k][0];
        x[static_cast<std::size_t>(ax[1])] = fc[k][1];
        x[static_cast<std::size_t>(ax[2])] = layer;
        const Vec3 c = Frac_To_Cart(x);
        Oblique_Corners[k] = {c[static_cast<std::size_t>(ax[0])], c[static_cast<std::size_t>(ax[1])]};
      }
      View_Units.h_min = View_Units.v_min = std::numeric_limits<float>::max();
      View_Units.h_max = View_Units.v_max = -std::numeric_limits<float>::max();
      for (const auto& c : Oblique_Corners) {
        View_Units.h_min = std::min(View_Units.h_min, c[0]);
        View_Units.h_max = std::max(View_Units.h_max, c[0]);
        View_Units.v_min = std::min(View_Units.v_min, c[1]);
        View_Units.v_max = std::max(View_Units.v_max, c[1]);
      }
      // An oblique section is sampled at 2 nh - 1 by 2 nv - 1 nodes, which makes 2 nh - 2 and 2 nv
      // - 2 steps.
      View_Units.h_step = (View_Units.h_max - View_Units.h_min) / static_cast<float>(std::max(1, 2 * nh - 2));
      View_Units.v_step = (View_Units.v_max - View_Units.v_min) / static_cast<float>(std::max(1, 2 * nv - 2));
      // Tells Mask_Oblique_Corners which pair of sides is parallel to an axis: 2 for the
      // horizontal pair, 1 for the vertical pair.
      orientation = std::abs(Oblique_Corners[0][1] - Oblique_Corners[3][1]) <= 1e-4f   ? 2
                    : std::abs(Oblique_Corners[0][0] - Oblique_Corners[1][0]) <= 1e-4f ? 1
                                                                                       : 0;
      units = {View_Units.h_min, View_Units.v_min, View_Units.h_max, View_Units.v_max};
    } else {
      // Plane_Limits holds both horizontal limits first, while the units want the lower corner and
      // then the upper one.
      units = {Plane_Limits[0], Plane_Limits[2], Plane_Limits[1], Plane_Limits[3]};
      Oblique_Corners = {{{units[0], units[1]}, {units[0], units[3]}, {units[2], units[3]}, {units[2], units[1]}}};
    }
    eh = std::abs(units[2] - units[0]);
    ev = std::abs(units[3] - units[1]);
    // These extents are lengths already, so the cell's sides do not enter the scale.
    const float r = std::min(budget_h * W / std::max(eh, 1e-6f), budget_v * H / std::max(ev, 1e-6f));
    half_w = eh * r * 0.5f / W;
    half_h = ev * r * 0.5f / H;
  }
  Last_Plot_Area = {centre_h - half_w, 0.5f - half_h, centre_h + half_w, 0.5f + half_h};

  // The section.
  if (Plane_Mode) {
    section_clear(50, 50);
  } else if (oblique) {
    // The size has to agree with the one nh and nv receive after the layers are added, since the
    // plot calls read the array with those dimensions.
    section_clear(2 * nh - 1, 2 * nv - 1);
  } else {
    section_clear(nh, nv);
  }
  if (!Add_Layers_Mode) Range_Count = 1;
  if (Plane_Mode) {
    Sample_Plane_Section();
    nh = nv = 50;
  } else {
    std::vector<std::array<int, 2>> ranges;
    if (Add_Layers_Mode) {
      for (int r = 0; r < std::clamp(Range_Count, 1, 2); ++r)
        ranges.push_back(range_layers(Range_Start[static_cast<std::size_t>(r)], Range_End[static_cast<std::size_t>(r)]));
    } else {
      // A single layer is treated as a range of one, so the same loop serves both cases.
      ranges.push_back({Layer_Index[a], Layer_Index[a]});
    }
    for (const auto& range : ranges)
      for (int L = range[0]; L <= range[1]; ++L) {
        if (oblique) {
          int sh = 0, sv = 0;
          Add_Oblique_Layer(L, sh, sv);
          continue;
        }
        for (int j = 1; j <= nv; ++j)
          for (int i = 1; i <= nh; ++i) {
            // plot_grid takes its indices in the order x, y, z; the choice puts the layer number
            // on the axis the layers run along.
            const float v = Section_Axis == 1 ? plot_grid(i, j, L) : Section_Axis == 2 ? plot_grid(L, i, j)
                                                                                         : plot_grid(j, L, i);
            // Densities of 2, -1 and 3 at one node add up to 4 with all, 5 with the positive and
            // -1 with the negative ones.
            if (Sum_All || (Sum_Positive && v >= 0.0f) || (Sum_Negative && v < 0.0f)) section(i, j) += v;
          }
      }
    if (oblique) {
      nh = 2 * nh - 1;
      nv = 2 * nv - 1;
    }
  }

  // Level range and levels.
  float zmin = std::numeric_limits<float>::max(), zmax = -std::numeric_limits<float>::max();
  // A sum can go beyond the range of the map, so its levels come from the section itself, even
  // when the user has set levels. A single layer uses the user's range or that of the whole map,
  // so its levels stay the same from layer to layer.
  if (Add_Layers_Mode) {
    for (const float v : Section_Array) zmin = std::min(zmin, v), zmax = std::max(zmax, v);
  } else if (User_Levels) {
    zmin = Sigma_Levels ? Level_Sigma_Min : Level_Density_Min;
    zmax = Sigma_Levels ? Level_Sigma_Max : Level_Density_Max;
  } else {
    for (const float v : Density_Map) zmin = std::min(zmin, v), zmax = std::max(zmax, v);
  }
  const int N = std::clamp(Level_Count, 1, 20);
  Level_Values = contour_levels(zmin, zmax, N);
  // With no values to scan, zmin and zmax keep their starting extremes and zmin exceeds zmax. Then
  // no contours and no legend are drawn, but the frame still is.
  const bool empty = Section_Array.empty() || zmin > zmax;

  gk::IPgArea(Last_Plot_Area.x1, Last_Plot_Area.y1, Last_Plot_Area.x2, Last_Plot_Area.y2);
  if (Plot_Kind == 3) {
    // The 3-D view has its two axes exchanged to match the transposed array passed to the surface
    // plot.
    gk::IPgUnits(s.start[1], s.start[0], s.end[1], s.end[0]);
  } else {
    gk::IPgUnits(units[0], units[1], units[2], units[3]);
  }
  if (!empty) {
    gk::IPgNewGraph(gk::PgGridGraph, N, nh, nv);
    gk::IPgUnitsZ(zmin, zmax);
    gk::IPgContourLevels(Level_Values);
    for (int l = 1; l <= N; ++l) {
      const auto& style = Level_Style[static_cast<std::size_t>(l - 1)];
      // Level l takes palette entry 196 + l, so the 20 possible levels use entries 197 to 216.
      const int colour = gk::InfoGrPalette(196 + l);
      gk::IPgStyle(l, Plot_Kind == 2 ? gk::PgMarkerFlag : 0, kit_line_type(style.line_type), Plot_Kind == 2 ? 1 : 0,
                   colour, 0);
    }
    if (Plot_Kind == 1) {
      gk::IPgContourPlot(Section_Array, nh, nv);
    } else if (Plot_Kind == 2) {
      gk::IPgConFillGranularity(10);
      gk::IPgConFill2(Section_Array, nh, nv);
    } else if (Plot_Kind == 3) {
      // Transposed: the plot's first axis runs along the section's vertical.
      std::vector<float> t(Section_Array.size());
      // The first index runs fastest, now over nv: with nv = 3, node i = 2, j = 1 goes to position
      // 0 + 3 * 1 = 3.
      for (int j = 1; j <= nv; ++j)
        for (int i = 1; i <= nh; ++i) t[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(nv) * (i - 1)] = section(i, j);
      // A second graph with the dimensions exchanged; its value range, levels and styles are given
      // again for it.
      gk::IPgNewGraph(gk::PgGridGraph, N, nv, nh, gk::SurfaceBands);
      gk::IPgUnitsZ(zmin, zmax);
      gk::IPgContourLevels(Level_Values);
      for (int l = 1; l <= N; ++l) gk::IPgStyle(l, 0, 0, 1, gk::InfoGrPalette(196 + l), 0);
      gk::IPgViewAngles(View_Azimuth, View_Elevation);
      gk::IPgSurface(t, nv, nh);
    }
  }
  // Atoms come before the mask, which covers the parts of discs that reach into the outer
  // triangles, and the frame follows so that the mask does not paint over its lines.
  if (Plot_Kind != 3 && Atoms_On) Draw_Atoms_On_Section();
  if (Plot_Kind != 3 && oblique) Mask_Oblique_Corners(Oblique_Corners, orientation);

  gk::IGrColourN(120);
  const auto labels = labels_of(Section_Axis);
  if (Plot_Kind != 3) {
    if (!Plane_Mode && !oblique) {
      gk::IPgBorder();
      gk::IPgXScale("TN");
      gk::IPgYScale("TN");
      gk::IPgXLabel(labels[0]);
      gk::IPgYLabel(labels[1]);
    } else {
      Draw_Oblique_Frame(Oblique_Corners);
      if (!Plane_Mode) {
        gk::IPgXLabel(labels[0]);
        gk::IPgYLabel(labels[1]);
      }
    }
  } else {
    gk::IPgXScale("TN");
    gk::IPgYScale("TN");
    gk::IGrColourN(60);
    gk::IPgZScale("TN");
    gk::IGrColourN(120);
    if (!Plane_Mode) {
      // The labels are exchanged in the same way as the axes of the 3-D view.
      gk::IPgXLabel(labels[1]);
      gk::IPgYLabel(labels[0]);
    }
  }
  if (Legends_On && !empty) {
    std::vector<std::string> texts;
    for (const float l : Level_Values) texts.push_back(pad_to(fmt("(F10.3)", l), 15));
    gk::IPgTitle(std::string(trimmed(Map_Title)), 'L');
    gk::IPgKeyAll(texts, 0.85f, 0.1f, 0.98f, 0.9f);
  }
  // The target returns to the window before the copy. Until then nothing of the new drawing is
  // visible, so the view changes in one step.
  gk::IGrSelect(gk::DrawWin);
  Full_Window_Area();
  gk::WBitmapPut(View_Bitmap, 0, 0);
  Show_Section_Status();
}

}  // namespace gorvex
