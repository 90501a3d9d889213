// The mouse on the plot: the routine of the current mouse mode bound by
// every redraw with its cursor, the conversions between window portions and
// data coordinates, the zoom mode (rubber-band zoom, full view on a right
// click, live reload of the engine's profile file while the pointer moves),
// the pointer's coordinates in the status bar, the reflection marks under
// the pointer, the locked cursor, and the drag out of the text windows that
// puts their text on the clipboard. Positions are window portions (0 to 1
// across the client area, y from the top).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_realwin.h"

namespace vantor {

namespace rw = tlvr::realwin;

// The event masks the mouse routines are bound with: the editing modes
// (left click, right click, move) and the zoom mode (and the rubber band).
inline constexpr int EDITING_MOUSE_EVENTS = rw::MOUSE_LEFT_CLICK | rw::MOUSE_RIGHT_CLICK | rw::MOUSE_MOVE;  // 6656
inline constexpr int ZOOM_MOUSE_EVENTS = EDITING_MOUSE_EVENTS | rw::MOUSE_RUBBER_BAND;                  // 39424

// The redraw's binding: the routine of the first mode flag set
// (create_Background, select_points, integration, quendo_calcul, add_peaks,
// remove_peaks), with the cross cursor, else mouse_zoom with the arrow
// cursor (unless a frame-edge cursor is shown).
void bind_mouse_routine(int window);
// What the last binding bound: the routine's name ("" before any) and mask.
struct Mouse_Binding {
  std::string routine;
  int mask = 0;
  int cursor = 0;  // IDC_ARROW or IDC_CROSS
};
Mouse_Binding& mouse_binding();

// Data value to window portion ("X": not clipped; "Y": clipped to the
// frame), and back (not clipped). Only the first letter of the axis counts.
int get_coord_pixel(std::string_view axis, float value, float& position, float length = 0.0f);
int get_position_curseur(std::string_view axis, float position, float& value, float length = 0.0f);

// The frame-edge cursor: the resize cursors over the frame's edges, the
// arrow back elsewhere (modif_curseur says a resize cursor is shown).
void modif_curseur_type(float x, float y);

// The mouse routine of the text windows: a drag out of the window puts its
// whole text on the clipboard.
int drag_proc(int& event, rw::Point& start, rw::Point& current, int& window, rw::Rect& rect, int& keys);

// The zoom mode's routine.
int mouse_zoom(int& event, rw::Point& start, rw::Point& current, int& window, rw::Rect& rect, int& keys);
// The pop-up menu the last pick of the zoom mode left (its items).
std::vector<rw::Menu_Item>& pick_menu();

// The pointer's data coordinates in the status bar's last two fields.
int affichage_coordonnees(float x, float y);
// The coordinates of a marked point, in the status bar and in the corner of
// the plot frame.
int affichage_coordonnees_point(rw::Paint& surface, float x, float y);
// The reflection marks (pattern 4 of a profile plot) under the pointer:
// counted, highlighted (the previous highlight restored), and in the
// "click" mode listed in the reflection window and the pop-up menu.
int affichage_hkl(rw::Paint& surface, std::string_view mode, int& count, float x, float y,
                  std::vector<rw::Menu_Item>& menu);
// With one plotted pattern and the locked cursor: the point nearest in x is
// marked and its coordinates shown (y is not looked at).
int locked_cursor_routine(rw::Paint& surface, float x, float y);

}  // namespace vantor
