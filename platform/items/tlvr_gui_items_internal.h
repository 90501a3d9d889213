// What the units of the item-record face share: its windows over the kit's
// windows, the entries and buttons it shows, brushes, fonts, loaded bitmaps,
// memory blocks and the mouse gesture in progress. Private to the kit.
#pragma once

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "tlvr_gui_kit_state.h"
#include "tlvr_realwin.h"

namespace tlvr::realwin::detail {

namespace kit = tlvr::gui_kit::detail;

struct Accelerator {
  QKeySequence keys;
  int command = 0;
  QPointer<QAction> entry;  // a greyed entry's keys do nothing
};

// The mouse gesture of a window: pressed where, dragged or not.
struct Gesture {
  bool pressed = false;
  int button = 0;
  Point start;
  bool dragging = false;
  bool band_shown = false;
};

struct Item_Window {
  int core = 0;  // the kit's window number
  QPointer<QWidget> frame;
  bool main = false;
  int style = DRAW_WINDOW;
  Paint_Routine paint;
  Close_Routine close;
  bool recorded = false;  // a recorded drawing is shown instead of the paint routine's
  Mouse_Routine mouse;
  int mask = 0;
  Gesture gesture;
  std::vector<Accelerator> accelerators;
  std::vector<Status_Item> status;
  int cursor = 0;
};

struct Items_State {
  std::map<int, Item_Window> windows;
  int next_window = 1;
  std::map<int, QPointer<QAction>> entries;  // menu entries shown, by their kit number
  int next_entry = 1;
  std::map<int, QPointer<QAction>> buttons;  // toolbar buttons shown, by their kit number
  int next_button = 1;
  std::map<int, int> brushes;  // colour of each brush
  int next_brush = 1;
  std::map<int, Font_Data> fonts;
  int next_font = 1;
  std::map<int, QImage> bitmaps;  // loaded bitmap resources
  int next_bitmap = 1;
  std::map<int, QImage> blocks;   // pictures taken out of bitmaps
  int next_block = 1;
};

Items_State& items();

// The window of a handle while it is open (its frame alive); null otherwise.
Item_Window* live_window(int window);
// The open window of this face that a kit window number belongs to; 0 when none.
int window_of_core(int core);
// The kit's record of an open window; null otherwise.
kit::Window_Record* core_record(int window);
// Draws the window again: the paint routine's drawing unless a recorded
// drawing is shown.
void repaint(int window);
// The kit's colour of a colour number, and a brush's colour (-1 for none).
int brush_colour(int brush);
// A font's record; the kit's default for 0 or an unknown handle.
Font_Data font_data(int font);
// A text item of the display list takes the font, and the toolkit's font of one.
void give_font(kit::Draw_Item& item, const Font_Data& font);
QFont qt_font(const Font_Data& font);
// The kit's drawing target and pixel size of a paint record; null when the
// surface is gone.
kit::Draw_Target* paint_target(const Paint& paint, int& width, int& height);
// The rubber band of a gesture, drawn by the kit, and its removal.
void show_rubber_band(int window, const Rect& rect);
void hide_rubber_band(int window);

}  // namespace tlvr::realwin::detail
