// The view commands of the graphics toolbars: the plot kind, the section
// direction, the layer shown and the show of every layer in turn, the
// legends, atoms and pointer toggles, the background and foreground
// colours, the pointer read-out, and the view printed or exported as a
// PostScript file.
#include <algorithm>
#include <cmath>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;

namespace {

// The numbered hard-copy option that asks for the dark-background form of
// the colours (the kit keeps the numbered options for the programs).
constexpr int hardcopy_option_dark_background = 8;

// Movement and button release are switched together, for the pointer read-out and for turning the
// 3D plot.
void mouse_events(bool on) {
  gk::WMessageEnable(gk::MouseMove, on ? 1 : 0);
  gk::WMessageEnable(gk::MouseButUp, on ? 1 : 0);
}

void redraw_view() {
  if (Plot_Kind == 4)
    Draw_Isosurface_View();
  else
    Draw_Contour_Map();
}

// The map axis across whose layers a section direction steps (view 1: z,
// view 2: x, view 3: y).
std::size_t layer_axis(int section_axis) { return static_cast<std::size_t>(section_axes(section_axis)[2]); }

// "Contour 2D", "Fill Contour 2D" or "Contour 3D"; nothing when the kind is
// already the chosen one.
void choose_plot_kind(int kind) {
  // Leaving the old kind comes before entering the new one, because both steps set the mouse
  // events: the reverse order would switch off what the 3D contour plot has just switched on.
  if (Plot_Kind == kind) return;
  if (Plot_Kind == 4) {
    gk::IGrSelect(gk::DrawWin);
    gk::IGrAreaClear();
    mouse_events(false);
    // Gives back the menu items listed as disabled for the isosurface view.
    for (const int item : iso_disabled_items) gk::WMenuSetState(item, gk::ItemEnabled, 1);
    Iso_Box_Fixed = false;
  } else if (Plot_Kind == 3) {
    mouse_events(false);
  }
  Plot_Kind = kind;
  Mark_Plot_Kind();
  if (kind == 3) {
    mouse_events(true);
    // In the 3D plot mouse movement turns the view, so the pointer item is unavailable until
    // another kind is chosen.
    gk::WMenuSetState(g_pointer, gk::ItemEnabled, 0);
  } else {
    gk::WMenuSetState(g_pointer, gk::ItemEnabled, 1);
  }
  Draw_Contour_Map();
}

void toggle_pointer() {
  Pointer_On = !Pointer_On;
  gk::WMenuSetState(g_pointer, gk::ItemChecked, Pointer_On ? 1 : 0);
  mouse_events(Pointer_On);
  gk::WCursorShape(Pointer_On ? gk::CursorCross : gk::CursorArrow);
  // The 3D contour item is to be available when both pointer and atoms are off. Each toggle
  // therefore changes it only if the other one is off; otherwise the other still holds it
  // disabled.
  if (!Atoms_On) gk::WMenuSetState(g_contour_3d, gk::ItemEnabled, Pointer_On ? 0 : 1);
}

void toggle_atoms() {
  if (!Atoms_On) {
    if (!Pointer_On) gk::WMenuSetState(g_contour_3d, gk::ItemEnabled, 0);
    gk::WMessageBox(gk::YesNo, gk::QuestionIcon, 1, "Do you want plot also Peaks? ", "Showing Peaks");
    // Asked each time the atoms are switched on, not when they are switched off; a result other
    // than 1 leaves the peaks out.
    Show_Peaks_Too = gk::WInfoDialog(gk::ExitButtonCommon) == 1;
    gk::WMenuSetState(g_atoms, gk::ItemChecked, 1);
    Atoms_On = true;
  } else {
    if (!Pointer_On) gk::WMenuSetState(g_contour_3d, gk::ItemEnabled, 1);
    gk::WMenuSetState(g_atoms, gk::ItemChecked, 0);
    Atoms_On = false;
  }
  redraw_view();
}

void choose_colour(int& colour, int palette_entry, const std::string& title) {
  // The dialog works on a copy, so cancelling leaves the colour and its palette entry alone.
  int chosen = colour;
  gk::WSelectColour(chosen, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) {
    colour = chosen;
    gk::IGrPaletteRGB(palette_entry, colour);
    Settings_Changed = true;
  }
  if (Settings_Changed) redraw_view();
}

// The view drawn again as a hard copy of the device into the file (blank:
// the printer), `width` by `height` pixels of the window's proportions,
// fitted into the kit's page; a refused or failed copy is told in a box.
void hard_copy_view(int device, const std::string& file, int width, int height) {
  // The page is turned first, because the fit depends on its orientation. The picture is shrunk if
  // it is too large but not enlarged: on a page of 1000 by 700, a copy of 2000 by 700 gets a fit
  // of 0.5 and fills 1.0 of the width and 0.5 of the height.
  int page_w = gk::HardCopyWidth, page_h = gk::HardCopyHeight;
  if (gk::hardcopy_options().orientation == gk::Portrait) std::swap(page_w, page_h);
  const float fit = std::min({1.0f, static_cast<float>(page_w) / static_cast<float>(std::max(1, width)),
                              static_cast<float>(page_h) / static_cast<float>(std::max(1, height))});
  gk::IGrHardCopySelect(1, device);
  gk::IGrHardCopyOptions(2, width);
  gk::IGrHardCopyOptions(3, height);
  if (Background_Colour >= 0 && Background_Colour < 0x3D3D3D) gk::IGrHardCopyOptions(hardcopy_option_dark_background, 1);
  gk::InfoError(1);
  gk::IGrHardCopy(file);
  // A refused copy ends here, before Hardcopy_Area or the drawing target needs restoring.
  if (gk::InfoError(1) != gk::ErrNone) {
    tlvr::message_boxes::show_error_box(gk::InfoHardCopyError());
    return;
  }
  // The picture in the top left of the page.
  Hardcopy_Area = {static_cast<float>(width) * fit / static_cast<float>(page_w),
                   static_cast<float>(height) * fit / static_cast<float>(page_h)};
  // The redraw has to fall between the two IGrHardCopy calls, the first opening the copy and the
  // one with "S" ending it. Hardcopy_Area is reset and the window selected again afterwards, so
  // that later drawing goes to the full window.
  redraw_view();
  Hardcopy_Area = {};
  gk::IGrHardCopy("S");
  gk::IGrSelect(gk::DrawWin);
  Full_Window_Area();
  // The second test catches failures that arise while the copy is drawn or finished.
  if (const std::string failure = gk::InfoHardCopyError(); !failure.empty())
    tlvr::message_boxes::show_error_box(failure);
}

// Selects the main window first, so that the sizes are not those of another one. The lower bound
// of 1 protects the callers, which divide by both.
std::array<int, 2> window_size() {
  gk::WindowSelect(gk::MainWindow);
  return {std::max(1, gk::WInfoWindow(gk::WindowWidth)), std::max(1, gk::WInfoWindow(gk::WindowHeight))};
}

void print_view() {
  const auto [w, h] = window_size();
  int page_w = gk::HardCopyWidth, page_h = gk::HardCopyHeight;
  const float m = static_cast<float>(std::min(page_w, page_h));
  // Fits the picture into a square on the page's shorter side, so it fits in either orientation: a
  // window of 1000 by 500 with a shorter side of 2000 becomes 2000 by 1000.
  const float s = std::min(m / static_cast<float>(w), m / static_cast<float>(h));
  hard_copy_view(gk::HardCopyPrinter, "", static_cast<int>(std::lround(static_cast<float>(w) * s)),
                 static_cast<int>(std::lround(static_cast<float>(h) * s)));
}

void export_postscript() {
  const auto [w, h] = window_size();
  const float sw = static_cast<float>(std::max(1, gk::WInfoScreen(gk::ScreenWidth)));
  const float sh = static_cast<float>(std::max(1, gk::WInfoScreen(gk::ScreenHeight)));
  // The largest size with the window's proportions that fits the screen: 800 by 600 on a screen of
  // 1600 by 900 is scaled by 1.5 to 1200 by 900.
  const float s = std::min(sw / static_cast<float>(w), sh / static_cast<float>(h));
  std::string chosen = export_default_name("ps");
  gk::WSelectFile("Fourier Graphic File|*.ps|", gk::SaveDialog | gk::PromptOn, chosen, "Graphics File");
  // A cancelled dialog returns before anything is drawn or written.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  hard_copy_view(gk::HardCopyPostScript, export_file_name(chosen, "ps"),
                 static_cast<int>(std::lround(static_cast<float>(w) * s)),
                 static_cast<int>(std::lround(static_cast<float>(h) * s)));
}

}  // namespace

// A blank Code_Name falls back to the program's name, so "ps" gives gorvex.ps.
std::string export_default_name(const std::string& extension) {
  const std::string code(tlvr::text::trimmed(Code_Name));
  return (code.empty() ? std::string("gorvex") : code) + "." + extension;
}

std::string pointer_text(float x, float y, float z, float density) {
  using tlvr::fortran_io::fmt;
  // Fixed field widths keep the numbers in the same columns as the pointer moves.
  return tlvr::text::pad_to("X:" + fmt("(F7.3)", x) + "   Y:" + fmt("(F7.3)", y) + "   Z:" + fmt("(F7.3)", z) +
                                "   Density:" + fmt("(F9.3)", density),
                            80);
}

// Turns plot units into the fractional position and the density there. Returns false outside the
// drawn region; density is then unchanged, but x may already have been written, so callers should
// use neither.
bool Pointer_Reading(float h, float v, Vec3& x, float& density) {
  const std::size_t a = static_cast<std::size_t>(std::clamp(Section_Axis, 1, 3) - 1);
  const auto axes = section_axes(Section_Axis);
  const std::array<std::size_t, 3> ax{static_cast<std::size_t>(axes[0]), static_cast<std::size_t>(axes[1]),
                                      static_cast<std::size_t>(axes[2])};
  const Section_Frame s = section_frame(Section_Axis);
  // Accepts limits in either order, and points just outside them by rounding.
  const auto within = [](float c, float p, float q) {
    constexpr float eps = 1.0e-4f;
    return c >= std::min(p, q) - eps && c <= std::max(p, q) + eps;
  };
  if (Plane_Mode) {
    if (!within(h, Plane_Limits[0], Plane_Limits[1]) || !within(v, Plane_Limits[2], Plane_Limits[3])) return false;
    x = Cart_To_Frac(Plane_Frame_To_Cart({h, v, Plane_Offset}));
    density = Section_Density_At_Point(h, v);
    return true;
  }
  // Layer indices start at 1, which is the lower layer limit itself: with start 0 and step 0.02,
  // layer 6 lies at 0.1.
  const float layer = s.start[2] + static_cast<float>(Layer_Index[a] - 1) * s.step[2];
  if (Oblique_Flags[a] != 0) {
    Vec3 f{};
    f[ax[2]] = layer;
    const Vec3 c = Frac_To_Cart(f);
    Vec3 p{};
    p[ax[0]] = h;
    p[ax[1]] = v;
    // In an oblique view h and v are Cartesian, so the layer's height is needed in the same units
    // before converting back to fractions.
    p[ax[2]] = c[ax[2]];
    x = Cart_To_Frac(p);
    // The test is made on the fractions because the limits bound a slanted region, not a rectangle
    // in h and v.
    if (!within(x[ax[0]], s.start[0], s.end[0]) || !within(x[ax[1]], s.start[1], s.end[1])) return false;
  } else {
    if (!within(h, s.start[0], s.end[0]) || !within(v, s.start[1], s.end[1])) return false;
    x[ax[0]] = h;
    x[ax[1]] = v;
  }
  // Sets the exact layer fraction, in the oblique case replacing the one that went through both
  // conversions.
  x[ax[2]] = layer;
  density = Section_Density_At_Point(h, v);
  return true;
}

void Track_Mouse_Move() {
  float h = 0.0f, v = 0.0f;
  Pointer_Plot_Units(Pointer_Gx, Pointer_Gy, h, v);
  if (Plot_Kind == 4) {
    Iso_Mouse_Move(h, v);
    return;
  }
  if (Plot_Kind == 3) {
    const float dx = h - Mouse_X, dy = v - Mouse_Y;
    // The position is stored before the button is tested, so that a drag starts from the latest
    // place and not from where the previous drag ended.
    Mouse_X = h;
    Mouse_Y = v;
    if (Mouse_Button != 1) return;
    View_Azimuth = std::fmod(View_Azimuth + (dx > 0.0f ? 1.0f : -1.0f), 360.0f);
    // The step is fixed per event, however far the mouse moved, and the elevation stays within 0
    // to 45 degrees.
    View_Elevation = dy > 0.0f ? std::min(View_Elevation + 0.75f, 45.0f) : std::max(View_Elevation - 0.75f, 0.0f);
    Draw_Contour_Map();
    return;
  }
  Vec3 x{};
  float density = 0.0f;
  // Outside the section the status bar goes back to describing the section.
  if (Pointer_Reading(h, v, x, density))
    gk::WindowOutStatusBar(1, pointer_text(x[0], x[1], x[2], density));
  else
    Show_Section_Status();
}

void View_Command(int command) {
  switch (command) {
    case g_axis:
      // A new direction also leaves the plane and the summed layers, and accepts both signs again.
      // The axis cycles 1, 2, 3 and back to 1.
      Add_Layers_Mode = Plane_Mode = false;
      Range_Count = 1;
      Sum_All = true;
      Sum_Positive = Sum_Negative = false;
      Section_Axis = Section_Axis % 3 + 1;
      redraw_view();
      return;
    case g_layer_up:
    case g_layer_down: {
      Add_Layers_Mode = false;
      Range_Count = 1;
      const int step = command == g_layer_up ? 1 : -1;
      if (Plane_Mode) {
        Plane_Offset += 0.1f * static_cast<float>(step);
      } else {
        const std::size_t view = static_cast<std::size_t>(std::clamp(Section_Axis, 1, 3) - 1);
        // The last layer is one more than the number of divisions, because the section includes
        // both limits.
        const int last = Map_Grid[layer_axis(Section_Axis)] + 1;
        Layer_Index[view] = std::clamp(Layer_Index[view] + step, 1, std::max(1, last));
      }
      redraw_view();
      return;
    }
    case g_simulation: {
      // Every layer of the direction drawn in turn, ending on the last; in a
      // plane the offsets about the present one, which is kept.
      Add_Layers_Mode = Legends_On = false;
      Range_Count = 1;
      if (Plane_Mode) {
        const float w = Plane_Offset;
        for (int k = -10; k <= 10; ++k) {
          // Each offset is computed from the saved one, so rounding does not build up over the 21
          // pictures, which run from 1 below it to 1 above. The last picture stays on the screen
          // although the offset is restored afterwards.
          Plane_Offset = w + 0.1f * static_cast<float>(k);
          redraw_view();
        }
        Plane_Offset = w;
      } else {
        const std::size_t view = static_cast<std::size_t>(std::clamp(Section_Axis, 1, 3) - 1);
        const int last = std::max(1, Map_Grid[layer_axis(Section_Axis)] + 1);
        for (int layer = 1; layer <= last; ++layer) {
          Layer_Index[view] = layer;
          redraw_view();
        }
      }
      return;
    }
    case g_contour: choose_plot_kind(1); return;
    case g_fill_contour: choose_plot_kind(2); return;
    case g_contour_3d: choose_plot_kind(3); return;
    case g_isosurface: Isosurface_Command(); return;
    case g_legends:
      Legends_On = !Legends_On;
      gk::WMenuSetState(g_legends, gk::ItemChecked, Legends_On ? 1 : 0);
      redraw_view();
      return;
    case g_pointer: toggle_pointer(); return;
    case g_atoms: toggle_atoms(); return;
    case g_background: choose_colour(Background_Colour, 0, "Background colours"); return;
    case g_foreground: choose_colour(Foreground_Colour, 120, "Foreground Colours"); return;
    case g_print: print_view(); return;
    case g_metafile:
      // This system writes no metafiles: the kit says so, nothing is written.
      gk::WHardCopyUnavailable(gk::HardCopyMetafile, "Graphics File");
      return;
    case g_postscript: export_postscript(); return;
    case g_ascii: Export_Section_Ascii(); return;
    default: return;
  }
}

}  // namespace gorvex
