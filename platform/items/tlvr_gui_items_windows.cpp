// The item-record face's windows: start, the main window from desktop
// portions with its menu bar, toolbar and status bar built from the
// program's item arrays, other windows (drawing or scrolling text), their
// changes, cursors, icons and brushes, and the scrolling text itself.
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>  // floor
#include <filesystem>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_items_internal.h"

namespace tlvr::realwin {

namespace gk = tlvr::gui_kit;

namespace detail {

// The state is made on the first call and never deleted, so it can still be reached while other
// static objects are destroyed at exit.
Items_State& items() {
  static Items_State* state = new Items_State();
  return *state;
}

// A record counts as open when its frame still exists and the kit window of that number still has
// this same frame. The second test matters because kit numbers come back: the main window is
// registered under one fixed number, so a record left from an earlier main window must not be
// taken for the new one.
kit::Window_Record* core_record(int window) {
  auto& ws = items().windows;
  auto it = ws.find(window);
  if (it == ws.end() || !it->second.frame) return nullptr;
  kit::Window_Record* w = kit::find_window(it->second.core);
  if (!w || w->frame.get() != it->second.frame.data()) return nullptr;
  return w;
}

// The pointer leads into the map's own node. It survives the adding of other windows but not the
// erasing of this one, so look it up again after running a program routine that may close the
// window. The index below cannot insert, since core_record has just found the handle.
Item_Window* live_window(int window) {
  if (!core_record(window)) return nullptr;
  return &items().windows[window];
}

// Two records can hold the same kit number while a closed window's record waits to be removed; the
// check for a live record picks the open one.
int window_of_core(int core) {
  for (auto& [handle, w] : items().windows)
    if (w.core == core && core_record(handle)) return handle;
  return 0;
}

// The answer -1 cannot be mistaken for a colour, because create_brush keeps just the low 24 bits
// and so stores no negative value.
int brush_colour(int brush) {
  auto it = items().brushes.find(brush);
  return it == items().brushes.end() ? -1 : it->second;
}

Font_Data font_data(int font) {
  auto it = items().fonts.find(font);
  if (it != items().fonts.end()) return it->second;
  Font_Data d;
  d.name = "Sans Serif";
  return d;
}

// With a recorded drawing, or without a paint routine, the display list stays as it is and is
// merely drawn again.
void repaint(int window) {
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  if (!iw || !w) return;
  if (!iw->recorded && iw->paint) {
    // The display list is kept between paints, so it is emptied before the routine fills it;
    // otherwise each repaint would pile a second drawing on the first.
    w->target.items.clear();
    Paint paint;
    paint.kind = PaintWindow;
    paint.handle = window;
    // The routine runs from a copy, because it may itself replace the window's paint routine,
    // which would destroy the function object while it is running.
    Paint_Routine routine = iw->paint;
    routine(paint);
  }
  w->target.dirty = true;
  kit::refresh_canvases();
}

}  // namespace detail

using namespace detail;

namespace {

// Removes windows whose frames are gone from the records.
void forget_closed_windows() {
  // Erasing gives back the next iterator, so the walk goes on without touching the removed node.
  // Handles are not given out again, as next_window just counts up, so an old handle keeps failing
  // the lookups.
  auto& ws = items().windows;
  for (auto it = ws.begin(); it != ws.end();) {
    if (!core_record(it->first)) it = ws.erase(it);
    else ++it;
  }
}

// ---- status bars

// The date and time are the kit's (the system clock's, or those a test
// session fixes).
std::string status_field_text(const Status_Item& item) {
  // Hour 9 and minute 5 give " 9:05": the hour is padded with a blank, the minutes with a zero.
  // Month 3 and day 7 begin the date with "03-07-".
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  gk::IOsDate(year, month, day);
  gk::IOsTime(hour, minute, second);
  switch (item.kind) {
    case STATUS_TIME: return fortran_io::fmt("(I2,A,I2.2)", hour, ":", minute);
    case STATUS_DATE: return fortran_io::fmt("(I2.2,A,I2.2,A,I4)", month, "-", day, "-", year);
    case STATUS_TEXT: return std::string(tlvr::text::trimmed(item.text));
    default: return std::string();  // the lock keys' states are not known to the toolkit
  }
}

// The clock is read at the call, so a time field shows the moment the bar was set up or a menu was
// last closed, whichever came later. The loop stops at the shorter of the two lists, which
// set_status_bar fills in step.
void show_status(int window) {
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  if (!iw || !w) return;
  for (std::size_t i = 0; i < iw->status.size() && i < w->status_parts.size(); ++i)
    w->status_parts[i]->setText(kit::to_qt(status_field_text(iw->status[i])));
}

// While a menu entry is highlighted its help shows in every text field.
void show_help(int window, const std::string& help) {
  // Just the labels change here, not the stored fields, so show_status can bring the program's own
  // texts back when the menu closes.
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  if (!iw || !w) return;
  for (std::size_t i = 0; i < iw->status.size() && i < w->status_parts.size(); ++i)
    if (iw->status[i].kind == STATUS_TEXT) w->status_parts[i]->setText(kit::to_qt(help));
}

// ---- menus

QString entry_text(const Menu_Item& item) {
  // Qt shows what follows the tab in the menu's shortcut column but binds no key to it. The keys
  // themselves are matched in accelerator_command from the list that add_entries fills.
  QString text = kit::to_qt(item.text);
  if (!item.accelerator.empty()) text += "\t" + kit::to_qt(item.accelerator);
  return text;
}

// An entry shows a check box from the first time the program checks it (at
// set-up or later): a plain command never shows one, a toggle keeps its box
// once it has been checked, empty while it is unchecked.
void apply_entry_state(QAction* action, int state) {
  // The entry is made checkable before it is checked, because Qt ignores setChecked on an action
  // that is not checkable. The property remembers the program's own mark for the triggered
  // handler, which restores it after a click.
  const bool checked = (state & MF_CHECKED) != 0;
  action->setEnabled((state & (MF_GRAYED | MF_DISABLED)) == 0);
  if (checked) action->setCheckable(true);
  action->setChecked(checked);
  action->setProperty("tlvr_checked", checked);
}

// The command is queued, not run: the message loop later turns the kit number back into a window
// handle and calls rw_control. The program's code therefore runs after the Qt signal handler has
// returned.
void send_command(int core, int command) {
  gk::Win_Message m;
  m.win = core;
  m.value1 = command;
  kit::push_message(gk::MenuSelect, m);
}

// Numbers start at 1, so 0 in an item's kit_entry means that it has no entry. The map holds
// guarded pointers, which become null when Qt deletes the action.
int remember_entry(QAction* action) {
  Items_State& s = items();
  int number = s.next_entry++;
  s.entries[number] = action;
  return number;
}

// The entries of a menu (or of the bar, when `menu` is null) from the records.
void add_entries(int window, QWidget* owner, QMenuBar* bar, QMenu* menu, std::span<Menu_Item> entries) {
  // The window must be registered before this runs, since its kit number and accelerator list are
  // taken from its record. The recursion for a submenu passes a null bar, so from there on
  // everything goes into the menu.
  Item_Window& iw = items().windows[window];
  int core = iw.core;
  for (Menu_Item& item : entries) {
    if (item.state & MF_SEPARATOR) {
      if (menu) menu->addSeparator();
      continue;
    }
    // An item with a submenu sends no command. The action that opens it is numbered all the same,
    // so update_menu_item can grey it later.
    if (!item.submenu.empty()) {
      QMenu* sub = menu ? menu->addMenu(kit::to_qt(item.text)) : bar->addMenu(kit::to_qt(item.text));
      QObject::connect(sub, &QMenu::aboutToHide, [window] { show_status(window); });
      QAction* opener = sub->menuAction();
      std::string help = item.help;
      QObject::connect(opener, &QAction::hovered, [window, help] { show_help(window, help); });
      apply_entry_state(opener, item.state);
      item.kit_entry = remember_entry(opener);
      add_entries(window, owner, nullptr, sub, item.submenu);
      continue;
    }
    // The owner is the action's Qt parent, so the entry is deleted with the window's frame. The
    // command is copied into the action and its handler; changing the item's id afterwards does
    // not reach an entry already shown.
    auto* action = new QAction(entry_text(item), owner);
    int command = item.id;
    action->setProperty("tlvr_command", command);
    action->setProperty("tlvr_command_window", core);
    apply_entry_state(action, item.state);
    QObject::connect(action, &QAction::triggered, [action, core, command](bool) {
      // Check marks are the program's to set: undo the toolkit's toggle.
      action->setChecked(action->property("tlvr_checked").toBool());
      send_command(core, command);
    });
    std::string help = item.help;
    QObject::connect(action, &QAction::hovered, [window, help] { show_help(window, help); });
    if (menu) menu->addAction(action);
    else bar->addAction(action);
    item.kit_entry = remember_entry(action);
    // The first action registered for a command keeps it. Command 0 stands for no command and is
    // not registered.
    if (command != 0 && !kit::kit().actions.count(command)) kit::kit().actions[command] = action;
    if (!item.accelerator.empty()) {
      // Text such as "Ctrl+S" becomes a key sequence, of which accelerator_command compares the
      // first combination. If the sequence comes out empty, the text still shows in the menu but
      // no key is recorded. The action goes along so that a greyed entry's keys can be ignored.
      QKeySequence keys = QKeySequence::fromString(kit::to_qt(item.accelerator), QKeySequence::PortableText);
      if (!keys.isEmpty()) iw.accelerators.push_back({keys, command, action});
    }
  }
}

// ---- toolbars

QStyle::StandardPixmap standard_pixmap(int image) {
  switch (image) {
    case STD_CUT: return QStyle::SP_DialogDiscardButton;
    case STD_COPY: return QStyle::SP_FileLinkIcon;
    case STD_PASTE: return QStyle::SP_DialogApplyButton;
    case STD_UNDO: return QStyle::SP_ArrowBack;
    case STD_REDOW: return QStyle::SP_ArrowForward;
    case STD_DELETE: return QStyle::SP_DialogCloseButton;
    case STD_FILENEW: return QStyle::SP_FileIcon;
    case STD_FILEOPEN: return QStyle::SP_DialogOpenButton;
    case STD_FILESAVE: return QStyle::SP_DialogSaveButton;
    case STD_PRINTPRE: return QStyle::SP_FileDialogContentsView;
    case STD_PROPERTIES: return QStyle::SP_FileDialogInfoView;
    case STD_HELP: return QStyle::SP_DialogHelpButton;
    case STD_FIND: return QStyle::SP_FileDialogDetailedView;
    case STD_REPLACE: return QStyle::SP_BrowserReload;
    case STD_PRINT: return QStyle::SP_DriveFDIcon;
    // SP_CustomBase serves as the mark for no picture; button_icon tests for it and gives an empty
    // icon.
    default: return QStyle::SP_CustomBase;
  }
}

// The bitmap resource whose file has that stem (case ignored); 0 when none.
int bitmap_resource_of(const std::string& name) {
  // The name "TOOLS" finds a resource whose file is "tools.bmp", whatever its directory. If
  // several files share a stem, the first in the program's list is taken.
  std::string_view wanted = tlvr::text::stripped(name);
  for (const auto& b : gk::program_resources().bitmaps)
    if (tlvr::text::equal_nocase(std::filesystem::path(b.file).stem().string(), wanted)) return b.id;
  return 0;
}

// A record made by set_tool_bitmap_item names one source, and the sources are tried in turn:
// standard list, loaded bitmap, resource name. The item's image number chooses a picture from the
// standard list; the other two sources use their whole bitmap. A source that cannot be found gives
// a button without a picture.
QIcon button_icon(const Toolbar_Item& item) {
  const Tool_Bitmap& b = item.bitmap;
  if (b.standard_list == IDB_STD_SMALL_COLOR) {
    QStyle::StandardPixmap p = standard_pixmap(item.image);
    return p == QStyle::SP_CustomBase ? QIcon() : QApplication::style()->standardIcon(p);
  }
  if (b.bitmap != 0) {
    auto it = items().bitmaps.find(b.bitmap);
    return it == items().bitmaps.end() ? QIcon() : QIcon(QPixmap::fromImage(it->second));
  }
  if (!b.resource.empty()) {
    int id = bitmap_resource_of(b.resource);
    if (id != 0) return QIcon(QPixmap::fromImage(kit::bitmap_resource_image(id)));
  }
  return QIcon();
}

void fill_toolbar(int window, QToolBar* bar, std::span<Toolbar_Item> buttons) {
  Item_Window& iw = items().windows[window];
  int core = iw.core;
  for (Toolbar_Item& item : buttons) {
    QAction* action = nullptr;
    // A separator has no command, but it gets a button number below like the others, so
    // update_toolbar_item can hide it too.
    if (item.style == TBSTYLE_SEP) {
      action = bar->addSeparator();
    } else {
      action = new QAction(button_icon(item), kit::to_qt(item.tip), bar);
      action->setToolTip(kit::to_qt(item.tip));
      int command = item.id;
      action->setProperty("tlvr_command", command);
      action->setProperty("tlvr_command_window", core);
      QObject::connect(action, &QAction::triggered, [core, command](bool) { send_command(core, command); });
      bar->addAction(action);
      // A command that already has an action, such as a menu entry built earlier, keeps that one
      // in the kit's table. The button still sends the command when clicked.
      if (command != 0 && !kit::kit().actions.count(command)) kit::kit().actions[command] = action;
    }
    action->setVisible((item.state & TBSTATE_HIDDEN) == 0);
    int number = items().next_button++;
    items().buttons[number] = action;
    item.kit_button = number;
  }
}

// ---- scrolling text windows: the mouse over the text reaches the window's
// mouse routine as it does over a drawing.
class Text_Mouse_Filter : public QObject {
 public:
  explicit Text_Mouse_Filter(int core, QObject* parent) : QObject(parent), core_(core) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    // A double click is a press flagged as one, as over a drawing.
    const bool double_click = event->type() == QEvent::MouseButtonDblClick;
    // Events other than presses, releases and moves give 0 and are passed on without a message.
    int kind = event->type() == QEvent::MouseButtonPress || double_click ? gk::MouseButDown
               : event->type() == QEvent::MouseButtonRelease        ? gk::MouseButUp
               : event->type() == QEvent::MouseMove                 ? gk::MouseMove
                                                                    : 0;
    if (kind == 0) return QObject::eventFilter(object, event);
    auto* me = static_cast<QMouseEvent*>(event);
    gk::Win_Message m;
    m.win = core_;
    // Rounding down keeps positions just outside the top or left edge negative: -0.5 becomes -1,
    // where a plain cast would give 0, a point inside the text.
    m.x = static_cast<int>(std::floor(me->position().x()));
    m.y = static_cast<int>(std::floor(me->position().y()));
    m.value1 = kind == gk::MouseMove ? 0 : kit::mouse_button_number(me->button());
    m.state = kit::input_state(me->modifiers(), me->buttons());
    if (double_click) m.state += gk::StateDoubleClick;
    kit::push_message(kind, m);
    // The event is not consumed, so the editor still handles it, for instance to select text.
    return false;
  }

 private:
  int core_;
};

// The kit window becomes current for a first-face call and goes back after it.
struct Current_Window {
  // The number is saved by the member initialiser, which runs before the constructor's body
  // selects the other window. With the two swapped, the object would remember the wrong window.
  int keep = kit::kit().current_window;
  explicit Current_Window(int core) { gk::WindowSelect(core); }
  ~Current_Window() {
    // The earlier window may have been closed in the meantime, so it is looked up before it is
    // selected again.
    if (kit::find_window(keep)) gk::WindowSelect(keep);
  }
  // A copy would select the earlier window a second time when it is destroyed.
  Current_Window(const Current_Window&) = delete;
  Current_Window& operator=(const Current_Window&) = delete;
};

// Pixels of the screen from portions, truncated and capped at its size.
int screen_pixels(float portion, int extent) {
  // Half of 1919 pixels is 959.5 and gives 959; a portion of 1.2 of 1000 gives 1000, and a
  // negative one gives 0.
  return std::clamp(static_cast<int>(portion * static_cast<float>(extent)), 0, extent);
}

Qt::CursorShape cursor_shape(int cursor) {
  switch (cursor) {
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}

// Records a window of this face over the kit window just opened.
int register_window(int core, bool main, int style, Paint_Routine paint, Close_Routine close) {
  // Stale records go first, so a window opened under a reused kit number does not leave its
  // predecessor's record behind.
  forget_closed_windows();
  Items_State& s = items();
  int handle = s.next_window++;
  Item_Window& iw = s.windows[handle];
  iw.core = core;
  // The kit window must already be open, as its record is used unchecked. The frame noted here is
  // what core_record later compares to tell this window from another of the same number.
  iw.frame = kit::find_window(core)->frame.get();
  iw.main = main;
  iw.style = style;
  iw.paint = std::move(paint);
  iw.close = std::move(close);
  return handle;
}

void apply_brush(kit::Window_Record& w, int brush) {
  // An unknown brush leaves the background as it was. The window is marked for drawing but not
  // drawn here.
  int colour = brush_colour(brush);
  if (colour >= 0) {
    w.target.background = kit::colour_of(colour);
    w.target.dirty = true;
  }
}

}  // namespace

void initialize_realwin() {
  gk::WInitialise();
  kit::ensure_application();
}

int rgb(int red, int green, int blue) { return gk::IRGB(red, green, blue); }

int create_brush(int colour) {
  Items_State& s = items();
  int handle = s.next_brush++;
  // Bits above the low 24 are dropped, which leaves -1 free to mean no brush in brush_colour.
  s.brushes[handle] = colour & 0xFFFFFF;
  return handle;
}

int load_cursor(const std::string& /*name*/, int id) {
  // The handle is the cursor's own number, so no table is needed; an unknown number becomes the
  // arrow.
  switch (id) {
    case IDC_ARROW:
    case IDC_CROSS:
    case IDC_SIZEWE:
    case IDC_SIZENS: return id;
    default: return IDC_ARROW;
  }
}

// Icons are not shown by this system's window frames; a handle stands for the name.
int load_icon(const std::string& name) { return tlvr::text::trimmed(name).empty() ? 0 : 1; }

// ---- menus

void set_menu_item(Menu_Item& item, const std::string& text, const std::string& help, const std::string& accelerator,
                   std::span<Menu_Item> submenu, int id, int state) {
  item.text = tlvr::text::cut_to(text, 128);
  item.help = tlvr::text::cut_to(help, 128);
  item.accelerator = tlvr::text::cut_to(accelerator, 16);
  // The submenu is a view of the caller's array, not a copy. That array must outlive the item's
  // use, because add_entries writes entry numbers into it and destroy_menu walks it again.
  item.submenu = submenu;
  // An item that opens a submenu carries no command: its id is dropped and it is marked as a
  // popup.
  item.id = submenu.empty() ? id : 0;
  item.state = submenu.empty() ? state : (state | MF_POPUP);
}

void update_menu_item(Menu_Item& item, int state) {
  // Just these bits are replaced; the others, such as the popup mark, stay. An item with MF_POPUP
  // and MF_CHECKED given MF_GRAYED ends with MF_POPUP and MF_GRAYED. An item without a shown entry
  // changes in its record alone and takes effect when the menu is built.
  constexpr int bits = MF_GRAYED | MF_DISABLED | MF_CHECKED;
  item.state = (item.state & ~bits) | (state & bits);
  auto it = items().entries.find(item.kit_entry);
  if (it != items().entries.end() && it->second) apply_entry_state(it->second, item.state);
}

// A test session may answer the menu as a prompt; otherwise a real menu is shown and waited for. A
// given point is in screen coordinates, and a null one means the pointer's position.
int pop_up_menu(int window, std::span<Menu_Item> entries, const Point* at) {
  kit::Window_Record* w = core_record(window);
  if (!w) {
    kit::set_error(gk::ErrNoSuchWindow);
    return 0;
  }
  int core = items().windows[window].core;
  gk::hook::Prompt_Info info;
  info.kind = gk::hook::PromptPopupMenu;
  // Separators and submenus are listed as 0, so positions in the prompt match those in the array.
  // For a command, 4 marks it as one, 1 is added when it is enabled and 2 when it is checked:
  // enabled and checked gives 7, greyed and unchecked gives 4.
  for (const Menu_Item& item : entries) {
    bool command = !(item.state & MF_SEPARATOR) && item.submenu.empty();
    info.numbers.push_back(command ? item.id : 0);
    info.item_states.push_back(command ? ((item.state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1) +
                                             ((item.state & MF_CHECKED) ? 2 : 0) + 4
                                       : 0);
  }
  gk::hook::Prompt_Reply reply;
  int chosen = 0;
  if (kit::answer_prompt(info, reply)) {
    chosen = reply.button;
  } else {
    QMenu menu;
    std::map<QAction*, int> commands;
    // A std::function is used because the lambda calls itself for submenus, which it could not do
    // through an auto variable.
    std::function<void(QMenu*, std::span<Menu_Item>)> fill = [&](QMenu* m, std::span<Menu_Item> list) {
      for (const Menu_Item& item : list) {
        if (item.state & MF_SEPARATOR) {
          m->addSeparator();
        } else if (!item.submenu.empty()) {
          fill(m->addMenu(kit::to_qt(item.text)), item.submenu);
        } else {
          QAction* a = m->addAction(entry_text(item));
          a->setCheckable((item.state & MF_CHECKED) != 0);
          a->setChecked((item.state & MF_CHECKED) != 0);
          a->setEnabled((item.state & (MF_GRAYED | MF_DISABLED)) == 0);
          commands[a] = item.id;
        }
      }
    };
    fill(&menu, entries);
    // Dismissing the menu gives a null action, and the choice stays 0.
    if (QAction* a = menu.exec(at ? QPoint(at->x, at->y) : QCursor::pos())) chosen = commands[a];
  }
  // The choice is both queued and returned, so rw_control will receive it too; a caller that also
  // acts on the returned number carries the command out twice.
  if (chosen != 0) send_command(core, chosen);
  return chosen;
}

// This forgets the entry numbers of the items and their submenus; the actions themselves stay with
// the Qt objects that own them. Afterwards update_menu_item changes just the item's record.
void destroy_menu(std::span<Menu_Item> entries) {
  for (Menu_Item& item : entries) {
    items().entries.erase(item.kit_entry);
    item.kit_entry = 0;
    if (!item.submenu.empty()) destroy_menu(item.submenu);
  }
}

bool realwin_knows_command(int command) { return command == IDM_EXIT; }

// ---- toolbars

bool set_tool_bitmap_item(Tool_Bitmap& record, const std::string& resource, int standard_list, int bitmap) {
  // Exactly one source must be given, where NoStandardList and bitmap 0 mean not given. A resource
  // name together with a bitmap counts 2 and is refused, and the caller's record is left as it
  // was.
  bool has_resource = !tlvr::text::trimmed(resource).empty();
  int given = (has_resource ? 1 : 0) + (standard_list != NoStandardList ? 1 : 0) + (bitmap != 0 ? 1 : 0);
  if (given != 1) {
    kit::set_error(gk::ErrNoSuchItem);
    return false;
  }
  record = Tool_Bitmap{};
  record.resource = has_resource ? std::string(tlvr::text::trimmed(resource)) : std::string();
  record.standard_list = standard_list;
  record.bitmap = bitmap;
  return true;
}

int load_bitmap(const std::string& name) {
  int id = bitmap_resource_of(name);
  // An unknown name and a resource whose picture is null end the same way: an error and handle 0.
  QImage image = id != 0 ? kit::bitmap_resource_image(id) : QImage();
  if (image.isNull()) {
    kit::set_error(gk::ErrNoSuchItem);
    return 0;
  }
  Items_State& s = items();
  int handle = s.next_bitmap++;
  s.bitmaps[handle] = image;
  return handle;
}

void set_toolbar_item(Toolbar_Item& item, const Tool_Bitmap& bitmap, int image, int id, int style, int state,
                      const std::string& tip) {
  item.bitmap = bitmap;
  item.image = image;
  item.id = style == TBSTYLE_SEP ? 0 : id;
  item.style = style;
  item.state = state;
  item.tip = tlvr::text::cut_to(tip, 128);
}

void set_toolbar(std::span<Toolbar_Item> buttons) {
  // The toolbar belongs to the open main window, found by searching the records. If none is open
  // the handle stays 0, which is no window's number, and the error is set below.
  int window = 0;
  for (auto& [handle, iw] : items().windows)
    if (iw.main && core_record(handle)) window = handle;
  kit::Window_Record* w = core_record(window);
  auto* main = w ? qobject_cast<QMainWindow*>(w->frame.get()) : nullptr;
  if (!main) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  kit::Toolbar_Record& record = w->toolbars[gk::ToolbarMain];
  if (!record.bar) {
    record.bar = main->addToolBar(QStringLiteral("toolbar"));
    record.bar->setMovable(false);
  }
  auto& actions = kit::kit().actions;
  // The old buttons leave the kit's command table before the new ones are made, because
  // fill_toolbar does not replace a command that is still listed. The bar hands out a copy of its
  // list, so removing actions does not disturb the loop. Deletion waits for the event loop, so a
  // button is not destroyed in the middle of its own signal.
  for (QAction* a : record.bar->actions()) {
    for (auto it = actions.begin(); it != actions.end();)
      it = it->second == a ? actions.erase(it) : std::next(it);
    record.bar->removeAction(a);
    a->deleteLater();
  }
  // A command the menu shows is the menu entry's for the driver; give the bar's back.
  fill_toolbar(window, record.bar, buttons);
}

void update_toolbar_item(Toolbar_Item& item, int state) {
  // The whole state is replaced here, unlike a menu item's, but just the hidden bit changes the
  // shown button.
  item.state = state;
  auto it = items().buttons.find(item.kit_button);
  if (it != items().buttons.end() && it->second) it->second->setVisible((state & TBSTATE_HIDDEN) == 0);
}

// ---- status bars

void set_status_item(Status_Item& item, int kind, float width, const std::string& text) {
  item.kind = kind;
  item.width = width;
  item.text = tlvr::text::cut_to(text, 128);
}

void set_status_bar(int window, std::span<const Status_Item> fields) {
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  auto* main = w ? qobject_cast<QMainWindow*>(w->frame.get()) : nullptr;
  if (!iw || !main) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  if (!w->status) w->status = main->statusBar();
  // Taking a label off the status bar hides it without deleting it, so the deletion is asked for
  // separately.
  for (QLabel* part : w->status_parts) {
    w->status->removeWidget(part);
    part->deleteLater();
  }
  w->status_parts.clear();
  // The fields are copied because show_status reads them again after menus close, when the
  // caller's array may be gone.
  iw->status.assign(fields.begin(), fields.end());
  for (const Status_Item& field : fields) {
    auto* part = new QLabel(w->status);
    // A minimum of one pixel lets a label be narrower than its text, so the fractions decide the
    // widths. A fraction of 0.25 becomes a stretch of 250; the lower bound of 1 keeps a tiny
    // fraction from rounding to a stretch of 0.
    part->setMinimumWidth(1);
    // Each field takes its fraction of the bar.
    w->status->addWidget(part, std::max(1, static_cast<int>(std::lround(field.width * 1000.0f))));
    w->status_parts.push_back(part);
  }
  show_status(window);
}

// ---- windows

int create_main_window(const std::string& title, std::span<Menu_Item> menu, std::span<const Status_Item> status,
                       std::span<Toolbar_Item> toolbar, float x, float y, float width, float height, int /*icon*/,
                       int cursor, int brush, Paint_Routine paint, Close_Routine close) {
  initialize_realwin();
  int sw = gk::WInfoScreen(gk::ScreenWidth);
  int sh = gk::WInfoScreen(gk::ScreenHeight);
  gk::WindowOpen(status.empty() ? 0 : gk::StatusBar, screen_pixels(x, sw), screen_pixels(y, sh),
                 std::max(1, screen_pixels(width, sw)), std::max(1, screen_pixels(height, sh)), 0, title, 0);
  kit::Window_Record* w = kit::find_window(gk::MainWindow);
  // The window is registered before its menu, toolbar and status bar are built, as each of these
  // looks it up in the records.
  int handle = register_window(gk::MainWindow, true, DRAW_WINDOW, std::move(paint), std::move(close));
  auto* main = qobject_cast<QMainWindow*>(w->frame.get());
  // The menu comes before the toolbar, so a command present in both is registered for its menu
  // entry.
  if (!menu.empty()) {
    add_entries(handle, main, main->menuBar(), nullptr, menu);
    main->menuBar()->show();
    w->menu_id = -1;  // a menu bar of item records
  }
  if (!toolbar.empty()) set_toolbar(toolbar);
  if (!status.empty()) set_status_bar(handle, status);
  apply_brush(*w, brush);
  if (cursor != 0) {
    items().windows[handle].cursor = cursor;
    w->canvas->setCursor(cursor_shape(cursor));
  }
  // The paint routine runs here, before the caller has received the handle; it must take the
  // window from the paint record it is given. The brush is applied earlier so that this first
  // drawing has its background.
  repaint(handle);
  return handle;
}

int create_window(const std::string& title, int style, float x, float y, float width, float height, int font,
                  int /*icon*/, const std::string& file, Paint_Routine paint, Close_Routine close) {
  initialize_realwin();
  int sw = gk::WInfoScreen(gk::ScreenWidth);
  int sh = gk::WInfoScreen(gk::ScreenHeight);
  int core = 0;
  {
    // The new window is opened without changing which window is current for the rest of the
    // program.
    int keep = kit::kit().current_window;
    gk::WindowOpenChild(core, 0, screen_pixels(x, sw), screen_pixels(y, sh), std::max(1, screen_pixels(width, sw)),
                        std::max(1, screen_pixels(height, sh)), title);
    if (kit::find_window(keep)) gk::WindowSelect(keep);
  }
  int handle = register_window(core, false, style, std::move(paint), std::move(close));
  if (style == SCROLL_TEXT) {
    Current_Window current(core);
    gk::WEditFile(file, gk::EditReadOnly);
    kit::Window_Record* w = kit::find_window(core);
    if (font != 0) w->editor->setFont(qt_font(font_data(font)));
    // Without wrapping, one line of text is one row, which lets set_scroll_position use line
    // numbers as scroll values.
    w->editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A Qt text editor receives the mouse on its viewport, not on itself, so the filter goes
    // there. The editor is the filter's parent and deletes it.
    w->editor->viewport()->installEventFilter(new Text_Mouse_Filter(core, w->editor));
    // The window opens showing the end of the file.
    w->editor->verticalScrollBar()->setValue(w->editor->verticalScrollBar()->maximum());
  } else {
    repaint(handle);
  }
  return handle;
}

void redefine_window(int window, const Window_Changes& changes) {
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  if (!iw || !w) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  // Just the changes that hold a value are applied; the rest of the window stays as it is.
  if (changes.cursor) {
    iw->cursor = *changes.cursor;
    w->canvas->setCursor(cursor_shape(iw->cursor));
  }
  if (changes.brush) apply_brush(*w, *changes.brush);
  if (changes.title) {
    w->title = *changes.title;
    w->frame->setWindowTitle(kit::to_qt(*changes.title));
  }
  if (changes.paint) {
    iw->paint = *changes.paint;
    // A new paint routine ends the display of a recorded drawing; with the flag still set, repaint
    // would not run the routine.
    iw->recorded = false;
    repaint(window);
  }
}

void update_window(int window) {
  if (!live_window(window)) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  repaint(window);
}

bool window_exists(int window) { return live_window(window) != nullptr; }

void destroy_window(int window) {
  Item_Window* iw = live_window(window);
  if (!iw) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  // Both values are copied first because erasing the record leaves iw dangling. The record goes
  // before the kit window closes, so lookups made during the closing no longer find it. The close
  // routine is not asked here; close_request does that before it calls this.
  int core = iw->core;
  bool main = iw->main;
  items().windows.erase(window);
  if (main) gk::WindowClose();
  else gk::WindowCloseChild(core);
}

void set_foreground(int window) {
  kit::Window_Record* w = core_record(window);
  if (!w) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  w->frame->show();
  w->frame->raise();
  w->frame->activateWindow();
}

void flash_window(int window) {
  kit::Window_Record* w = core_record(window);
  if (!w) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  // Qt does nothing when the window is already active; otherwise the alert lasts until it becomes
  // active.
  QApplication::alert(w->frame.get());
}

int kit_window(int window) {
  // An unknown or closed window gives -1 without setting an error.
  Item_Window* iw = live_window(window);
  return iw ? iw->core : -1;
}

// ---- scrolling text

void write_scroll_line(int window, const std::string& text) {
  Item_Window* iw = live_window(window);
  kit::Window_Record* w = core_record(window);
  if (!iw || !w || !w->edit.open) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  Current_Window current(iw->core);
  // The position is one past the characters held, so the line is appended: with 10 characters in
  // the text it goes in at 11. The editing call works on the current window, hence the selection
  // above.
  gk::WEditPutTextPart(text + "\r\n", static_cast<int>(w->edit.text.size()) + 1);
}

void set_scroll_position(int window, int line) {
  kit::Window_Record* w = core_record(window);
  if (!w || !w->edit.open) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  // The text scrolls by lines: the value is the first line shown, from 0.
  w->editor->verticalScrollBar()->setValue(std::max(0, line - 1));
}

void copy_to_clipboard(int window) {
  kit::Window_Record* w = core_record(window);
  if (!w || !w->edit.open) {
    kit::set_error(gk::ErrNoSuchWindow);
    return;
  }
  // The whole text is copied, not a selection. Carriage returns are dropped, so lines stored with
  // "\r\n" reach the clipboard ending in "\n".
  std::string text;
  text.reserve(w->edit.text.size());
  for (char c : w->edit.text)
    if (c != '\r') text += c;
  gk::WClipboardPutText(text);
}

}  // namespace tlvr::realwin
