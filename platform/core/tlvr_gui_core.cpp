// The kit's core: start-up, window handles and the current window, the main
// window with menu, toolbar and status bar, child windows, the message queue
// with its per-kind switches, and the operating-system query.
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>  // min, max
#include <cmath>  // floor, lround
#include <cstdlib>  // abs
#include <functional>

#include "tlvr_error_state.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace detail {

int mouse_button_number(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return LeftButton;
    case Qt::MiddleButton: return MiddleButton;
    case Qt::RightButton: return RightButton;
    default: return 0;
  }
}

// The key and button state of an input event: Ctrl, Shift and the buttons held.
int input_state(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  int state = 0;
  if (modifiers & Qt::ControlModifier) state += StateCtrl;
  if (modifiers & Qt::ShiftModifier) state += StateShift;
  if (buttons & Qt::LeftButton) state += StateLeft;
  if (buttons & Qt::MiddleButton) state += StateMiddle;
  if (buttons & Qt::RightButton) state += StateRight;
  return state;
}

namespace {

// Receives the toolkit's events for the kit's windows and turns those the
// programs ask for into messages. Windows carry their handle, canvases their
// window's handle, as object properties.
class Kit_Event_Filter : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override;
};

int property_or(QObject* object, const char* name, int fallback) {
  QVariant v = object->property(name);
  return v.isValid() ? v.toInt() : fallback;
}

// The pointer of a canvas event: pixels and graphics units.
void place_pointer(Window_Record& w, QPointF p, Win_Message& m) {
  QSize size = canvas_size(w);
  m.x = static_cast<int>(std::floor(p.x()));
  m.y = static_cast<int>(std::floor(p.y()));
  pixel_to_units(w.target, static_cast<float>(p.x()), static_cast<float>(p.y()), size.width(), size.height(), m.gx,
                 m.gy);
}

// The messages of a pointer event (button press, release, move, the wheel
// as one button press a notch of 120 units) of a canvas or a drawing field,
// `m` naming where they come from and `place` setting their position; false
// for any other event.
template <class Place>
bool push_pointer_messages(QEvent* event, Win_Message m, const Place& place) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      place(me->position(), m);
      int kind = MouseMove;
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) kind = MouseButDown;
      if (event->type() == QEvent::MouseButtonRelease) kind = MouseButUp;
      m.value1 = kind == MouseMove ? 0 : mouse_button_number(me->button());
      m.state = input_state(me->modifiers(), me->buttons());
      if (event->type() == QEvent::MouseButtonDblClick) m.state += StateDoubleClick;
      push_message(kind, m);
      return true;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(event);
      int delta = we->angleDelta().y();
      if (delta == 0) return true;
      place(we->position(), m);
      m.value1 = delta > 0 ? WheelAway : WheelToward;
      m.state = input_state(we->modifiers(), we->buttons());
      int notches = std::max(1, std::abs(delta) / 120);
      for (int i = 0; i < notches; ++i) push_message(MouseButDown, m);
      return true;
    }
    default:
      return false;
  }
}

void push_resize_message(QEvent* event, Win_Message m) {
  auto* r = static_cast<QResizeEvent*>(event);
  m.nwidth = r->size().width();
  m.nheight = r->size().height();
  push_message(Resize, m);
}

// The mouse and size of a drawing field of a dialog, as messages of the
// dialog that name the field.
bool drawing_field_event(QWidget* field, int dialog, int number, QEvent* event) {
  Win_Message m;
  m.win = dialog;
  m.value2 = number;
  if (event->type() == QEvent::Resize) {
    push_resize_message(event, m);
    return false;
  }
  return push_pointer_messages(event, m, [field](QPointF p, Win_Message& at) {
    int w = std::max(1, field->width()), h = std::max(1, field->height());
    at.x = static_cast<int>(std::floor(p.x()));
    at.y = static_cast<int>(std::floor(p.y()));
    at.gx = static_cast<float>(p.x() / w);
    at.gy = static_cast<float>(1.0 - p.y() / h);
  });
}

bool Kit_Event_Filter::eventFilter(QObject* object, QEvent* event) {
  int frame_handle = property_or(object, "tlvr_window", -1);
  int canvas_handle = property_or(object, "tlvr_canvas", -1);
  int drawing_dialog = property_or(object, "tlvr_drawing_dialog", -1);
  if (drawing_dialog >= 0)
    return drawing_field_event(static_cast<QWidget*>(object), drawing_dialog,
                               property_or(object, "tlvr_drawing_field", 0), event);
  if (frame_handle >= 0) {
    if (event->type() == QEvent::Close) {
      // The window stays: closing is the program's decision on the request.
      event->ignore();
      Win_Message m;
      m.win = frame_handle;
      push_message(CloseRequest, m);
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      Win_Message m;
      m.win = frame_handle;
      QString t = key->text();
      m.value1 = t.isEmpty() ? key->key() : t.at(0).unicode();
      m.state = input_state(key->modifiers(), Qt::NoButton);
      push_message(KeyDown, m);
      return false;
    }
  }
  if (canvas_handle >= 0) {
    Window_Record* w = find_window(canvas_handle);
    if (!w) return false;
    switch (event->type()) {
      case QEvent::Resize: {
        w->target.dirty = true;
        Win_Message m;
        m.win = canvas_handle;
        push_resize_message(event, m);
        return false;
      }
      case QEvent::Show: {
        w->target.dirty = true;
        Win_Message m;
        m.win = canvas_handle;
        push_message(Expose, m);
        return false;
      }
      default: {
        Win_Message m;
        m.win = canvas_handle;
        return push_pointer_messages(event, m, [w](QPointF p, Win_Message& at) { place_pointer(*w, p, at); });
      }
    }
  }
  return false;
}

QSize default_size(int width, int height, double fraction) {
  QSize screen(WInfoScreen(ScreenWidth), WInfoScreen(ScreenHeight));
  int w = width > 0 ? width : static_cast<int>(std::lround(screen.width() * fraction));
  int h = height > 0 ? height : static_cast<int>(std::lround(screen.height() * fraction));
  return QSize(std::max(1, w), std::max(1, h));
}

// The client area of a window: the editor (when opened) above the canvas.
void build_client(Window_Record& w, int handle, QWidget* client) {
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  w.canvas = new QLabel(client);
  w.canvas->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  w.canvas->setMinimumSize(1, 1);
  w.canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  w.canvas->setMouseTracking(true);
  w.canvas->setProperty("tlvr_canvas", handle);
  w.canvas->installEventFilter(kit().event_filter.get());
  layout->addWidget(w.canvas);
}

// Where a window opens and the size of its frame; a size left to the kit is
// this fraction of the screen's.
struct Window_Placement {
  int x = KitDefault;
  int y = KitDefault;
  int width = KitDefault;
  int height = KitDefault;
  double screen_fraction = 0.5;
};

// Opens the window `handle` in the steps every window takes: the frame
// carries the handle, hands its events to the kit and shows the title;
// `furnish` adds what only this kind of window has and returns the widget
// that holds the client area; the window then takes its size and position,
// is shown and becomes the current window.
void open_window(int handle, Widget_Ptr<QWidget> frame, const std::string& title, const Window_Placement& at,
                 const std::function<QWidget*(Window_Record&)>& furnish) {
  Kit_State& k = kit();
  Window_Record& w = k.windows[handle];
  w.frame = std::move(frame);
  w.frame->setProperty("tlvr_window", handle);
  w.frame->installEventFilter(k.event_filter.get());
  w.title = title;
  w.frame->setWindowTitle(to_qt(title));
  build_client(w, handle, furnish(w));
  w.frame->resize(default_size(at.width, at.height, at.screen_fraction));
  if (at.x >= 0 && at.y >= 0) w.frame->move(at.x, at.y);
  w.frame->show();
  // The window takes its size now: the program may ask for it at once.
  QCoreApplication::processEvents();
  WindowSelect(handle);
}

// A window with a frame that may carry a menu, toolbars and a status bar,
// always on top when the flags say so; the client area is its central widget.
void open_framed_window(int handle, int flags, const Window_Placement& at, int menu_id, int toolbar_id,
                        const std::string& title) {
  auto* main = new QMainWindow();
  if (flags & AlwaysOnTop) main->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  open_window(handle, Widget_Ptr<QWidget>(main), title, at, [main, handle, flags, menu_id, toolbar_id](Window_Record& w) {
    load_menu(w, handle, menu_id);
    if (toolbar_id != 0) load_toolbar(w, handle, ToolbarMain, toolbar_id);
    if (flags & StatusBar) {
      w.status = main->statusBar();
      int keep = kit().current_window;
      kit().current_window = handle;
      WindowStatusBarParts({-1});
      kit().current_window = keep;
    }
    auto* client = new QWidget(main);
    main->setCentralWidget(client);
    return client;
  });
}

// The command of a menu item or toolbar button; ErrNoSuchItem when there is none.
QAction* action_or_error(int command) {
  auto& actions = kit().actions;
  auto it = actions.find(command);
  if (it == actions.end()) {
    set_error(ErrNoSuchItem);
    return nullptr;
  }
  return it->second;
}

}  // namespace

// The state lives to the end of the process and is never destroyed: a program
// that ends through exit, with windows open, must not have the toolkit torn
// down after the toolkit's own globals are gone.
Kit_State& kit() {
  static Kit_State* state = new Kit_State();
  return *state;
}

std::string to_std(const QString& s) { return s.toUtf8().toStdString(); }
QString to_qt(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void ensure_application() {
  Kit_State& k = kit();
  if (k.app) return;
  if (k.arguments.empty()) k.arguments.push_back("tlvr");
  k.argv.clear();
  for (auto& a : k.arguments) k.argv.push_back(a.data());
  k.argv.push_back(nullptr);
  k.argc = static_cast<int>(k.arguments.size());
  k.app = std::make_unique<QApplication>(k.argc, k.argv.data());
  QApplication::setQuitOnLastWindowClosed(false);
  k.event_filter = std::make_unique<Kit_Event_Filter>();
  reset_message_switches();
}

void set_error(int code) { kit().last_error = code; }

void reset_message_switches() {
  auto& e = kit().enabled;
  e.fill(true);
  e[MouseButUp] = false;
  e[MouseMove] = false;
  e[FieldChanged] = false;
}

void push_message(int kind, const Win_Message& message) {
  Kit_State& k = kit();
  if (kind <= 0 || kind >= static_cast<int>(k.enabled.size()) || !k.enabled[static_cast<std::size_t>(kind)]) return;
  bool input = kind != Expose && kind != Resize && kind != TimerExpired;
  if (k.waiting_start && input) k.held.emplace_back(kind, message);
  else k.queue.emplace_back(kind, message);
}

Window_Record* find_window(int handle) {
  auto& ws = kit().windows;
  auto it = ws.find(handle);
  return it == ws.end() ? nullptr : &it->second;
}

Window_Record* current_window_record() { return find_window(kit().current_window); }

Window_Record* current_window_or_error() {
  Window_Record* w = current_window_record();
  if (!w) set_error(ErrNoSuchWindow);
  return w;
}

QSize canvas_size(const Window_Record& window) {
  return QSize(std::max(1, window.canvas->width()), std::max(1, window.canvas->height()));
}

void refresh_canvases() {
  for (auto& [handle, w] : kit().windows) {
    if (!w.canvas || !w.target.dirty) continue;
    w.target.dirty = false;
    QSize size = canvas_size(w);
    w.canvas->setPixmap(QPixmap::fromImage(render_target(w.target, size.width(), size.height())));
  }
}

void close_everything() {
  Kit_State& k = kit();
  gl_release();
  k.dialogs.clear();
  k.windows.clear();
  k.actions.clear();
  k.bitmaps.clear();
  k.next_bitmap = 1;
  k.current_window = MainWindow;
  k.current_dialog = 0;
  k.draw_kind = DrawWin;
  k.draw_handle = MainWindow;
  for (auto& [number, timer] : k.timers) timer->stop();
  k.timer_ticks.clear();
  k.help_window.reset();
  if (k.app) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  k.queue.clear();
  k.held.clear();
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace detail

using namespace detail;

void init_err_gui_kit() { clear_error(gui_kit_error, gui_kit_error_message); }

int InfoError(int item) {
  if (item != 1) return ErrNone;
  int code = kit().last_error;
  kit().last_error = ErrNone;
  return code;
}

void WInitialise(int argc, char** argv) {
  Kit_State& k = kit();
  if (k.app) return;
  k.arguments.clear();
  for (int i = 0; i < argc; ++i)
    if (argv && argv[i]) k.arguments.emplace_back(argv[i]);
  ensure_application();
  (void)program_resources();
}

void WTerminate() {
  Kit_State& k = kit();
  if (!k.app) return;
  close_everything();
  k.timers.clear();
  k.event_filter.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  k.app.reset();
}

void WindowOpen(int flags, int x, int y, int width, int height, int menu_id, const std::string& title,
                int toolbar_id) {
  ensure_application();
  Kit_State& k = kit();
  if (Window_Record* old = find_window(MainWindow)) release_client_dialog(*old);
  k.windows.erase(MainWindow);
  k.actions.clear();
  open_framed_window(MainWindow, flags, {x, y, width, height, 2.0 / 3.0}, menu_id, toolbar_id, title);
}

void WindowClose() { close_everything(); }

void WindowOpenChild(int& handle, int flags, int x, int y, int width, int height, const std::string& title,
                     int menu_id, int toolbar_id) {
  ensure_application();
  Kit_State& k = kit();
  handle = 1;
  while (k.windows.count(handle)) ++handle;
  open_framed_window(handle, flags, {x, y, width, height, 0.5}, menu_id, toolbar_id, title);
}

void WindowCloseChild(int handle) {
  Kit_State& k = kit();
  if (handle == MainWindow || !k.windows.count(handle)) {
    set_error(ErrNoSuchWindow);
    return;
  }
  release_client_dialog(k.windows[handle]);
  forget_window_commands(k.windows[handle]);
  k.windows.erase(handle);
  if (k.current_window == handle) k.current_window = MainWindow;
  if (k.draw_kind == DrawWin && k.draw_handle == handle) k.draw_handle = MainWindow;
}

void WindowSelect(int handle) {
  Kit_State& k = kit();
  if (!k.windows.count(handle)) {
    set_error(ErrNoSuchWindow);
    return;
  }
  k.current_window = handle;
  k.draw_kind = DrawWin;
  k.draw_handle = handle;
}

void WindowTitle(const std::string& title) {
  Window_Record* w = current_window_or_error();
  if (!w) return;
  w->title = title;
  w->frame->setWindowTitle(to_qt(title));
}

void WindowStatusBarParts(const std::vector<int>& widths, const std::vector<int>& styles) {
  Window_Record* w = current_window_record();
  if (!w || !w->status) {
    set_error(ErrNoSuchWindow);
    return;
  }
  for (QLabel* part : w->status_parts) {
    w->status->removeWidget(part);
    part->deleteLater();
  }
  w->status_parts.clear();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int width = widths[i];
    auto* part = new QLabel(w->status);
    if (width > 0) part->setMinimumWidth(width);
    if (i < styles.size() && styles[i] == StatusSunken) part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    w->status->addWidget(part, width > 0 ? 0 : 1);
    w->status_parts.push_back(part);
  }
}

void WindowOutStatusBar(int part, const std::string& text) {
  Window_Record* w = current_window_record();
  if (!w || !w->status || part < 1 || part > static_cast<int>(w->status_parts.size())) {
    set_error(ErrNoSuchItem);
    return;
  }
  w->status_parts[static_cast<std::size_t>(part - 1)]->setText(to_qt(text));
}

int WInfoScreen(int item) {
  ensure_application();
  QScreen* screen = QGuiApplication::primaryScreen();
  QSize size = screen ? screen->size() : QSize(800, 600);
  if (item == ScreenWidth) return size.width();
  if (item == ScreenHeight) return size.height();
  return 0;
}

int WInfoWindow(int item) {
  if (item == CurrentWindow) return kit().current_window;
  Window_Record* w = current_window_record();
  if (!w) return 0;
  // The drawing area, or the whole client area while an editor fills it.
  QWidget* area = w->canvas->isHidden() ? w->canvas->parentWidget() : w->canvas;
  if (item == WindowWidth) return area->width();
  if (item == WindowHeight) return area->height();
  return 0;
}

void WMenuSetState(int command, int item_kind, int value) {
  Kit_State& k = kit();
  // A command of a pop-up menu resource keeps its state for the next time a
  // pop-up showing it opens, whether or not a window shows it too.
  if (command_in_menu_resources(command)) {
    auto& state = k.popup_states[command];
    if (item_kind == ItemEnabled) state.enabled = value != 0;
    if (item_kind == ItemShown) state.shown = value != 0;
    if (item_kind == ItemChecked) state.checked = value != 0;
    if (!k.actions.count(command)) return;
  }
  QAction* action = action_or_error(command);
  if (!action) return;
  if (item_kind == ItemEnabled) action->setEnabled(value != 0);
  if (item_kind == ItemShown) action->setVisible(value != 0);
  if (item_kind == ItemChecked) {
    // A command whose check the program sets is a toggle: it shows its box.
    action->setCheckable(true);
    action->setProperty("tlvr_checked", value != 0);
    action->setChecked(value != 0);
  }
}

int WMenuGetState(int command, int item_kind) {
  Kit_State& k = kit();
  if (!k.actions.count(command) && command_in_menu_resources(command)) {
    const Resource_Menu_Item* item = menu_resource_item(command);
    const auto set = k.popup_states.find(command);
    const auto pick = [&](const std::optional<bool> Kit_State::Popup_Item_State::*field, bool resource_value) {
      if (set != k.popup_states.end() && (set->second.*field).has_value()) return *(set->second.*field) ? 1 : 0;
      return resource_value ? 1 : 0;
    };
    if (item_kind == ItemEnabled) return pick(&Kit_State::Popup_Item_State::enabled, !item->grayed);
    if (item_kind == ItemShown) return pick(&Kit_State::Popup_Item_State::shown, true);
    if (item_kind == ItemChecked) return pick(&Kit_State::Popup_Item_State::checked, item->checked);
    return 0;
  }
  QAction* action = action_or_error(command);
  if (!action) return 0;
  if (item_kind == ItemEnabled) return action->isEnabled() ? 1 : 0;
  if (item_kind == ItemShown) return action->isVisible() ? 1 : 0;
  if (item_kind == ItemChecked) return action->property("tlvr_checked").toBool() ? 1 : 0;
  return 0;
}

void WMenuSetString(int command, const std::string& text) {
  if (QAction* action = action_or_error(command)) action->setText(to_qt(text));
}

std::string WMenuGetString(int command) {
  QAction* action = action_or_error(command);
  return action ? to_std(action->text()) : std::string();
}

void WMenuItemInsert(int after, int command, const std::string& text) {
  QAction* before = action_or_error(after);
  if (!before) return;
  Kit_State& k = kit();
  if (k.actions.count(command)) {
    set_error(ErrOutOfRange);
    return;
  }
  for (QObject* owner : before->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(owner);
    if (!menu) continue;
    QList<QAction*> list = menu->actions();
    qsizetype at = list.indexOf(before);
    QAction* next = at + 1 < list.size() ? list[at + 1] : nullptr;
    int window = before->property("tlvr_command_window").toInt();
    Window_Record* w = find_window(window);
    QAction* action = command_action(w ? w->frame.get() : nullptr, window, command, text, false);
    menu->insertAction(next, action);
    return;
  }
  set_error(ErrNoSuchItem);
}

void WCursorShape(int shape) {
  ensure_application();
  // One override at most: the previous shape is taken off before the next.
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  switch (shape) {
    case CursorBusy: QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); break;
    case CursorCross: QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor)); break;
    case CursorHand: QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor)); break;
    default: break;  // the arrow: the windows' own cursors
  }
}

void WMessage(int& kind, Win_Message& message) {
  ensure_application();
  Kit_State& k = kit();
  for (;;) {
    refresh_canvases();
    if (!k.queue.empty()) {
      kind = k.queue.front().first;
      message = k.queue.front().second;
      k.queue.pop_front();
      return;
    }
    if (k.session_hook) {
      QCoreApplication::processEvents();
      if (!k.queue.empty()) continue;
      if (k.session_hook->take_user_step()) {
        QCoreApplication::processEvents();
        continue;
      }
      // Nothing will ever arrive: end the program's loop instead of hanging.
      kind = CloseRequest;
      message = Win_Message{};
      return;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void WMessagePeek(int& kind, Win_Message& message) {
  ensure_application();
  Kit_State& k = kit();
  QCoreApplication::processEvents();
  refresh_canvases();
  if (k.queue.empty() && k.session_hook) {
    // A session hook may act as the user while the program works: one step
    // per stretch of work, whose messages the program serves before the
    // next step is taken.
    if (k.serving_busy_step) {
      k.serving_busy_step = false;
    } else if (k.session_hook->take_busy_step()) {
      QCoreApplication::processEvents();
      refresh_canvases();
      k.serving_busy_step = !k.queue.empty();
    }
  }
  if (k.queue.empty()) {
    kind = 0;
    message = Win_Message{};
    return;
  }
  kind = k.queue.front().first;
  message = k.queue.front().second;
  k.queue.pop_front();
}

void WMessageEnable(int kind, int on) {
  auto& e = kit().enabled;
  if (kind <= 0 || kind >= static_cast<int>(e.size())) return;
  e[static_cast<std::size_t>(kind)] = on != 0;
}

int WInfoMessageEnabled(int kind) {
  const auto& e = kit().enabled;
  if (kind <= 0 || kind >= static_cast<int>(e.size())) return 0;
  return e[static_cast<std::size_t>(kind)] ? 1 : 0;
}

void WMessageTimer(int milliseconds, int timer) {
  ensure_application();
  Kit_State& k = kit();
  if (timer < 1) {
    set_error(ErrOutOfRange);
    return;
  }
  std::unique_ptr<QTimer>& t = k.timers[timer];
  if (!t) {
    t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, [timer] {
      Kit_State& state = kit();
      if (!state.enabled[TimerExpired]) return;
      ++state.timer_ticks[timer];
      Win_Message m;
      m.win = MainWindow;
      m.value1 = timer;
      push_message(TimerExpired, m);
    });
  }
  t->stop();
  if (milliseconds > 0) t->start(milliseconds);
}

void IOsWait(int hundredths) {
  ensure_application();
  Kit_State& k = kit();
  refresh_canvases();
  // Under a session hook nothing waits: the toolkit's events are taken once.
  if (k.session_hook || hundredths <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  const qint64 total = 10LL * hundredths;
  for (qint64 left = total; left > 0; left = total - clock.elapsed()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(std::min<qint64>(left, 50)));
    refresh_canvases();
  }
}

std::string InfoOpSystemName() { return "LINU"; }
char InfoOpSystemSeparator() { return '/'; }

namespace hook {

void install(Session_Hook* hook) { detail::kit().session_hook = hook; }
bool installed() { return detail::kit().session_hook != nullptr; }

}  // namespace hook

}  // namespace tlvr::gui_kit
