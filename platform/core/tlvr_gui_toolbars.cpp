// Menus and toolbars of a window at run time: the menu bar loaded, swapped
// or removed by resource number, toolbars in numbered slots loaded, swapped
// and emptied, and the commands they carry, shared between a menu item and
// a toolbar button of the same command.
#include <QCursor>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace detail {

namespace {

// The object or one of its parents is the owner.
bool owned_by(const QObject* object, const QObject* owner) {
  for (const QObject* o = object; o; o = o->parent())
    if (o == owner) return true;
  return false;
}


// The resource of that number in a list of the program's resources; null when none.
template <class Resource>
const Resource* resource_by_id(const std::vector<Resource>& list, int id) {
  const Resource* found = nullptr;
  for (const auto& r : list)
    if (r.id == id) found = &r;
  return found;
}

// The frame of a window that carries bars and the resource of that number
// (null for 0); false with ErrNoSuchWindow or ErrNoSuchItem when either is missing.
template <class Resource>
bool bar_change(Window_Record& w, const std::vector<Resource>& list, int id, QMainWindow*& main,
                const Resource*& resource) {
  main = qobject_cast<QMainWindow*>(w.frame.get());
  resource = resource_by_id(list, id);
  if (!main) set_error(ErrNoSuchWindow);
  else if (id != 0 && !resource) set_error(ErrNoSuchItem);
  return main && (id == 0 || resource);
}

// A command as the program receives it, from the window of its menu or toolbar.
void send_command(int window, int command) {
  Win_Message m;
  m.win = window;
  m.value1 = command;
  push_message(MenuSelect, m);
}

void add_menu_items(QObject* owner, int window, QMenu* menu, QMenuBar* bar,
                    const std::vector<Resource_Menu_Item>& items) {
  for (const auto& item : items) {
    if (item.separator) {
      if (menu) menu->addSeparator();
      continue;
    }
    if (!item.items.empty() || item.command == 0) {
      QMenu* sub = menu ? menu->addMenu(to_qt(item.text)) : bar->addMenu(to_qt(item.text));
      add_menu_items(owner, window, sub, nullptr, item.items);
      if (item.command != 0) {
        // A numbered popup: its own action takes the states of its number.
        // The popup owns that action; the kit only forgets it.
        QAction* action = sub->menuAction();
        action->setProperty("tlvr_command", item.command);
        action->setProperty("tlvr_command_window", window);
        action->setProperty("tlvr_popup", true);
        action->setProperty("tlvr_checked", false);
        kit().actions[item.command] = action;
      }
      continue;
    }
    // A command the window's toolbar already shows keeps its one action.
    auto known = kit().actions.find(item.command);
    QAction* action = known != kit().actions.end() &&
                              known->second->property("tlvr_command_window").toInt() == window
                          ? known->second
                          : command_action(owner, window, item.command, item.text, item.checked);
    action->setText(to_qt(item.text));
    // Only an item the resource checks shows a check box from the start; the
    // others get one when the program first sets their check (WMenuSetState).
    if (item.checked) action->setCheckable(true);
    action->setChecked(item.checked);
    action->setProperty("tlvr_checked", item.checked);
    action->setEnabled(!item.grayed);
    // The keys choose the command wherever the window has the focus, as the
    // menu item does when it is enabled.
    if (!item.accelerator.empty())
      action->setShortcut(QKeySequence::fromString(to_qt(item.accelerator), QKeySequence::PortableText));
    if (menu) menu->addAction(action);
    else bar->addAction(action);
  }
}

// The commands whose actions only the given widgets show are forgotten and
// deleted; those another bar still shows stay, owned by the frame.
void forget_commands_of(QWidget* frame, const std::vector<QWidget*>& going) {
  auto& actions = kit().actions;
  for (auto it = actions.begin(); it != actions.end();) {
    QAction* a = it->second;
    bool shown_by_going = false;
    bool shown_elsewhere = false;
    for (QObject* owner : a->associatedObjects()) {
      auto* w = qobject_cast<QWidget*>(owner);
      if (!w) continue;
      bool in_going = false;
      for (QWidget* g : going)
        if (owned_by(w, g)) in_going = true;
      (in_going ? shown_by_going : shown_elsewhere) = true;
    }
    if (!shown_by_going) {
      ++it;
      continue;
    }
    if (a->property("tlvr_popup").toBool()) {
      it = actions.erase(it);  // goes with its popup
      continue;
    }
    for (QWidget* g : going) {
      g->removeAction(a);
      for (QMenu* m : g->findChildren<QMenu*>()) m->removeAction(a);
    }
    if (shown_elsewhere) {
      if (owned_by(a, going.front()) || a->parent() == nullptr) a->setParent(frame);
      ++it;
    } else {
      delete a;
      it = actions.erase(it);
    }
  }
}

}  // namespace

// The kit's action of a menu command, owned by the window's frame so that it
// outlives a menu bar swapped away while a toolbar still shows it.
QAction* command_action(QObject* owner, int window, int command, const std::string& text, bool checkable) {
  auto* action = new QAction(to_qt(text), owner);
  action->setProperty("tlvr_command", command);
  action->setProperty("tlvr_command_window", window);
  if (checkable) {
    action->setCheckable(true);
    action->setProperty("tlvr_checked", false);
  }
  QObject::connect(action, &QAction::triggered, [action, window, command](bool) {
    // Check marks are the program's to set: undo the toolkit's toggle.
    if (action->isCheckable()) action->setChecked(action->property("tlvr_checked").toBool());
    send_command(window, command);
  });
  kit().actions[command] = action;
  return action;
}

const Resource_Menu_Item* menu_resource_item(int command) {
  std::function<const Resource_Menu_Item*(const std::vector<Resource_Menu_Item>&)> find =
      [&](const std::vector<Resource_Menu_Item>& items) -> const Resource_Menu_Item* {
    for (const auto& item : items) {
      if (!item.separator && item.command == command) return &item;  // an item or a numbered popup
      if (const Resource_Menu_Item* inner = find(item.items)) return inner;
    }
    return nullptr;
  };
  for (const auto& menu : program_resources().menus)
    if (const Resource_Menu_Item* item = find(menu.items)) return item;
  return nullptr;
}

void drop_drawing_pane(Window_Record& w) {
  auto bar = w.toolbars.find(ToolbarDrawingPane);
  if (bar != w.toolbars.end()) {
    forget_commands_of(w.frame.get(), {bar->second.bar});
    delete bar->second.bar;
    w.toolbars.erase(bar);
  }
  if (w.drawing_pane) {
    w.canvas->setParent(nullptr);
    w.drawing_pane->deleteLater();
    w.drawing_pane = nullptr;
  }
}

void forget_window_commands(Window_Record& w) { forget_commands_of(w.frame.get(), {w.frame.get()}); }

void load_menu(Window_Record& w, int handle, int menu_id) {
  QMainWindow* main = nullptr;
  const Resource_Menu* menu = nullptr;
  if (!bar_change(w, program_resources().menus, menu_id, main, menu)) return;
  if (QMenuBar* old = main->menuWidget() ? main->menuBar() : nullptr) {
    forget_commands_of(main, {old});
    for (QMenu* m : old->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete m;
    old->clear();
  }
  w.menu_id = menu_id;
  if (!menu) {
    main->menuBar()->hide();
    return;
  }
  add_menu_items(main, handle, nullptr, main->menuBar(), menu->items);
  main->menuBar()->show();
}

void load_toolbar(Window_Record& w, int handle, int slot, int toolbar_id) {
  QMainWindow* main = nullptr;
  const Resource_Toolbar* bar = nullptr;
  if (!bar_change(w, program_resources().toolbars, toolbar_id, main, bar)) return;
  const bool on_pane = slot == ToolbarDrawingPane;
  if (on_pane && !w.splitter) {
    set_error(ErrNoSuchWindow);
    return;
  }
  auto old = w.toolbars.find(slot);
  if (old != w.toolbars.end()) {
    forget_commands_of(main, {old->second.bar});
    if (!on_pane) main->removeToolBar(old->second.bar);
    delete old->second.bar;
    w.toolbars.erase(old);
  }
  if (!bar) return;
  auto* tools = new QToolBar(QString::number(bar->id), main);
  bool appended = false;
  if (on_pane) {
    // The drawing pane becomes a column of the toolbar over the drawing
    // area, so that the bar moves with the divider.
    if (!w.drawing_pane) {
      auto* pane = new QWidget;
      auto* column = new QVBoxLayout(pane);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      const int at = w.splitter->indexOf(w.canvas);
      w.splitter->replaceWidget(at < 0 ? 1 : at, pane);
      column->addWidget(w.canvas, 1);
      w.canvas->show();
      w.drawing_pane = pane;
    }
    tools->setParent(w.drawing_pane);
    static_cast<QVBoxLayout*>(w.drawing_pane->layout())->insertWidget(0, tools);
  } else {
    // The slots lie side by side in their order.
    QToolBar* before = nullptr;
    for (const auto& [other, record] : w.toolbars)
      if (other > slot && other != ToolbarDrawingPane && !before) before = record.bar;
    if (before) main->insertToolBar(before, tools);
    else main->addToolBar(tools);
    appended = !before;
  }
  auto& actions = kit().actions;
  for (const auto& b : bar->buttons) {
    if (b.command == 0) {
      tools->addSeparator();
      continue;
    }
    // A button of a command the window already has is that command itself,
    // so that both gray, check and hide together.
    auto it = actions.find(b.command);
    if (it != actions.end() && it->second->property("tlvr_command_window").toInt() == handle) {
      tools->addAction(it->second);
      continue;
    }
    QAction* action = command_action(tools, handle, b.command, b.text, false);
    if (!b.tip.empty()) action->setToolTip(to_qt(b.tip));
    tools->addAction(action);
  }
  w.toolbars[slot] = Toolbar_Record{toolbar_id, tools};
  // A bar put after the others that does not fit beside the bars of their
  // row starts a row of its own.
  if (appended) {
    int row_width = 0;
    for (const auto& [other, record] : w.toolbars) {
      if (other == slot || other == ToolbarDrawingPane || !record.bar) continue;
      if (main->toolBarBreak(record.bar)) row_width = 0;
      row_width += record.bar->sizeHint().width();
    }
    if (row_width > 0 && row_width + tools->sizeHint().width() > main->width()) main->insertToolBarBreak(tools);
  }
}

}  // namespace detail

using namespace detail;

void WindowMenu(int menu_id) {
  Window_Record* w = current_window_or_error();
  if (w) load_menu(*w, kit().current_window, menu_id);
}

void WMenuItemDelete(int command) {
  auto& actions = kit().actions;
  auto it = actions.find(command);
  if (it == actions.end()) {
    set_error(ErrNoSuchItem);
    return;
  }
  // Deleting the action takes it out of every menu and toolbar that shows it;
  // a numbered popup goes with its entries.
  QAction* action = it->second;
  actions.erase(it);
  if (!action->property("tlvr_popup").toBool()) {
    delete action;
    return;
  }
  QMenu* popup = action->menu();
  if (Window_Record* w = find_window(action->property("tlvr_command_window").toInt()))
    forget_commands_of(w->frame.get(), {popup});
  delete popup;
}

void WMenuFloating(int menu_id) {
  const Resource_Menu* menu = resource_by_id(program_resources().menus, menu_id);
  if (!menu) {
    set_error(ErrNoSuchItem);
    return;
  }
  // The entries of a menu with a single popup are that popup's.
  const std::vector<Resource_Menu_Item>* items = &menu->items;
  if (items->size() == 1 && !items->front().items.empty()) items = &items->front().items;
  ensure_application();
  QMenu popup;
  std::map<QAction*, int> commands;
  std::vector<int> order;
  std::vector<int> states;
  std::function<void(QMenu*, const std::vector<Resource_Menu_Item>&)> build =
      [&](QMenu* into, const std::vector<Resource_Menu_Item>& entries) {
        for (const auto& item : entries) {
          if (item.separator) {
            into->addSeparator();
            order.push_back(0);
            states.push_back(0);
          } else if (!item.items.empty() || item.command == 0) {
            order.push_back(0);
            states.push_back(0);
            build(into->addMenu(to_qt(item.text)), item.items);
          } else {
            QAction* a = into->addAction(to_qt(item.text));
            bool enabled = !item.grayed, checked = item.checked, shown = true;
            if (auto known = kit().actions.find(item.command); known != kit().actions.end()) {
              // The command a window shows: the pop-up entry follows it.
              enabled = known->second->isEnabled();
              checked = known->second->property("tlvr_checked").toBool();
              shown = known->second->isVisible();
            } else if (auto set = kit().popup_states.find(item.command); set != kit().popup_states.end()) {
              enabled = set->second.enabled.value_or(enabled);
              checked = set->second.checked.value_or(checked);
              shown = set->second.shown.value_or(shown);
            }
            a->setCheckable(checked);
            a->setChecked(checked);
            a->setEnabled(enabled);
            a->setVisible(shown);
            states.push_back((enabled ? 1 : 0) + (checked ? 2 : 0) + (shown ? 4 : 0));
            commands[a] = item.command;
            order.push_back(item.command);
          }
        }
      };
  build(&popup, *items);
  int chosen = 0;
  hook::Prompt_Info info;
  info.kind = hook::PromptPopupMenu;
  info.dialog = menu_id;
  info.numbers = order;
  info.item_states = states;
  hook::Prompt_Reply reply;
  if (answer_prompt(info, reply)) {
    // Only an entry that is there and not grayed can be chosen.
    for (const auto& [action, command] : commands)
      if (command == reply.button && action->isEnabled() && action->isVisible()) chosen = command;
  } else if (QAction* a = popup.exec(QCursor::pos())) {
    chosen = commands.count(a) ? commands[a] : 0;
  }
  if (chosen != 0) send_command(kit().current_window, chosen);
}

void WMenuToolbar(int toolbar_id, int slot) {
  if (slot < 1) {
    set_error(ErrOutOfRange);
    return;
  }
  Window_Record* w = current_window_or_error();
  if (w) load_toolbar(*w, kit().current_window, slot, toolbar_id);
}

}  // namespace tlvr::gui_kit
