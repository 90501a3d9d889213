// The item-record face's message loop over the kit's one queue: menu,
// toolbar and accelerator commands to the program's `rw_control`, the kit's
// own commands, close requests to the close routines, paints, and the mouse
// gestures (clicks, moves, the rubber band the kit draws, the drag out of a
// window) to the routines that captured them.
#include <QApplication>

#include <cstdlib>  // abs

#include "tlvr_gui_items_internal.h"

namespace tlvr::realwin {

namespace gk = tlvr::gui_kit;
using namespace detail;

namespace {

// The user asked to close the window: its close routine decides.
void close_request(int window) {
  Item_Window* iw = live_window(window);
  if (!iw) return;
  bool closes = true;
  if (iw->close) {
    Close_Routine routine = iw->close;
    int handle = window;
    closes = routine(handle);
  }
  if (closes && live_window(window)) destroy_window(window);
}

void command(int window, int id) {
  int cmd = id, win = window, wparam = id, lparam = 0;
  bool handled = rw_control(cmd, win, wparam, lparam);
  if (!handled && realwin_knows_command(id) && id == IDM_EXIT) close_request(window);
}

// The accelerator of a key message; 0 when none of the window's entries has it.
int accelerator_command(const Item_Window& iw, const gk::Win_Message& m) {
  int key = m.value1;
  if (key >= 1 && key <= 26) key = 'A' + key - 1;  // Ctrl with a letter gives its control code
  if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  if (m.state & gk::StateCtrl) mods |= Qt::ControlModifier;
  if (m.state & gk::StateShift) mods |= Qt::ShiftModifier;
  for (const Accelerator& a : iw.accelerators) {
    if (!a.entry || !a.entry->isEnabled()) continue;
    QKeyCombination combination = a.keys[0];
    int want = static_cast<int>(combination.key());
    Qt::KeyboardModifiers want_mods = combination.keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (want == key && want_mods == mods) return a.command;
  }
  return 0;
}

int key_state(int state) {
  int keys = 0;
  if (state & gk::StateLeft) keys += MK_LBUTTON;
  if (state & gk::StateRight) keys += MK_RBUTTON;
  if (state & gk::StateMiddle) keys += MK_MBUTTON;
  if (state & gk::StateShift) keys += MK_SHIFT;
  if (state & gk::StateCtrl) keys += MK_CONTROL;
  return keys;
}

Rect normalised(const Point& a, const Point& b) {
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void deliver(int window, int event, const Point& from, const Point& current, const Rect& rect, int state) {
  Item_Window* iw = live_window(window);
  if (!iw || !iw->mouse || !(iw->mask & event)) return;
  Mouse_Routine routine = iw->mouse;
  int code = event, win = window, keys = key_state(state);
  Point start = from, at = current;
  Rect r = rect;
  routine(code, start, at, win, r, keys);
}

void mouse(int window, int kind, const gk::Win_Message& m) {
  Item_Window* iw = live_window(window);
  if (!iw || !iw->mouse) return;
  Gesture& g = iw->gesture;
  Point at{m.x, m.y};
  if (kind == gk::MouseButDown) {
    if (m.value1 < gk::LeftButton || m.value1 > gk::RightButton) return;  // the wheel
    g = Gesture{true, m.value1, at, false, false};
    return;
  }
  if (kind == gk::MouseMove) {
    if (g.pressed && !g.dragging &&
        std::abs(at.x - g.start.x) + std::abs(at.y - g.start.y) > QApplication::startDragDistance()) {
      g.dragging = true;
      if (g.button == gk::LeftButton) deliver(window, MOUSE_DRAG_OUT, g.start, at, normalised(g.start, at), m.state);
    }
    iw = live_window(window);
    if (!iw) return;
    if (iw->gesture.dragging && iw->gesture.button == gk::LeftButton && (iw->mask & MOUSE_RUBBER_BAND)) {
      show_rubber_band(window, normalised(iw->gesture.start, at));
      iw->gesture.band_shown = true;
    }
    deliver(window, MOUSE_MOVE, iw->gesture.pressed ? iw->gesture.start : at, at, Rect{}, m.state);
    return;
  }
  if (!g.pressed) return;
  Gesture done = g;
  g = Gesture{};
  if (done.band_shown) hide_rubber_band(window);
  if (done.dragging) {
    if (done.button == gk::LeftButton)
      deliver(window, MOUSE_RUBBER_BAND, done.start, at, normalised(done.start, at), m.state);
    return;
  }
  if (done.button == gk::LeftButton) deliver(window, MOUSE_LEFT_CLICK, done.start, at, Rect{}, m.state);
  if (done.button == gk::RightButton) deliver(window, MOUSE_RIGHT_CLICK, done.start, at, Rect{}, m.state);
}

bool main_window_open() {
  for (auto& [handle, iw] : items().windows)
    if (iw.main && live_window(handle)) return true;
  return false;
}

// One message to where it goes.
void dispatch(int kind, const gk::Win_Message& m) {
  int window = window_of_core(m.win);
  if (window == 0) return;
  switch (kind) {
    case gk::MenuSelect:
      command(window, m.value1);
      break;
    case gk::KeyDown:
      if (Item_Window* iw = live_window(window))
        if (int id = accelerator_command(*iw, m)) command(window, id);
      break;
    case gk::CloseRequest:
      close_request(window);
      break;
    case gk::Expose:
    case gk::Resize:
      repaint(window);
      break;
    case gk::MouseButDown:
    case gk::MouseButUp:
    case gk::MouseMove:
      mouse(window, kind, m);
      break;
    default:
      break;
  }
}

}  // namespace

void realwin_loop() {
  kit::Kit_State& k = kit::kit();
  while (main_window_open()) {
    // Under a session that drives the kit, the program waits for the
    // session's next step; when there is none the loop ends.
    if (k.session_hook && k.queue.empty()) {
      QCoreApplication::processEvents();
      kit::refresh_canvases();
      if (k.queue.empty() && !k.session_hook->take_user_step()) return;
      QCoreApplication::processEvents();
      continue;
    }
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    dispatch(kind, m);
  }
}

void serve_pending_messages() {
  while (true) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessagePeek(kind, m);
    if (kind == 0) return;
    dispatch(kind, m);
  }
}

void capture_mouse_events(int window, Mouse_Routine routine, int mask) {
  Item_Window* iw = live_window(window);
  if (!iw) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  iw->mouse = std::move(routine);
  iw->mask = mask;
  // The gestures need the releases and the moves of the pointer.
  gk::WMessageEnable(gk::MouseButUp, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
}

void release_mouse_events(int window) {
  Item_Window* iw = live_window(window);
  if (!iw) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  if (iw->gesture.band_shown) hide_rubber_band(window);
  iw->mouse = nullptr;
  iw->mask = 0;
  iw->gesture = Gesture{};
}

void cancel_drag_mark(int window) {
  Item_Window* iw = live_window(window);
  if (!iw) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  if (iw->gesture.band_shown) hide_rubber_band(window);
  iw->gesture = Gesture{};
}

}  // namespace tlvr::realwin
