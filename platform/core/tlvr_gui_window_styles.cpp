// Client areas of other kinds: a loaded resource dialog as the whole client
// area of a window, or the client area split into a dialog pane and the
// drawing pane with a divider the user may move.
#include <QLayout>
#include <QSplitter>

#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace detail {

void release_client_dialog(Window_Record& w) {
  if (w.client_dialog == 0) return;
  auto d = kit().dialogs.find(w.client_dialog);
  if (d != kit().dialogs.end() && d->second.dialog) {
    // The dialog is the kit's to delete, not the window's.
    d->second.dialog->hide();
    d->second.dialog->setParent(nullptr);
    d->second.dialog->setWindowFlags(Qt::Dialog);
    d->second.shown = false;
  }
  w.client_dialog = 0;
}

namespace {

// The loaded dialog, shown inside the window as a widget; null with
// ErrNoSuchDialog when it is not loaded or is a tab page.
Dialog_Record* dialog_for_client(int dialog) {
  auto d = kit().dialogs.find(dialog);
  if (d == kit().dialogs.end() || d->second.parent != 0) {
    set_error(ErrNoSuchDialog);
    return nullptr;
  }
  return &d->second;
}

// The current window and the loaded dialog it is to show, with any dialog it
// showed before given back; the widget that holds its client area.
struct Client_Change {
  Window_Record* window = nullptr;
  Dialog_Record* dialog = nullptr;
  QWidget* client = nullptr;
};
Client_Change start_client_change(int dialog) {
  Window_Record* w = current_window_or_error();
  Dialog_Record* d = w ? dialog_for_client(dialog) : nullptr;
  if (!d) return {};
  release_client_dialog(*w);
  return {w, d, w->splitter ? w->splitter->parentWidget() : w->canvas->parentWidget()};
}

void embed(Dialog_Record& d, QWidget* into) {
  d.dialog->setParent(into);
  d.dialog->setWindowFlags(Qt::Widget);
  d.mode = Modeless;
  d.dialog->show();
  d.shown = true;
}

}  // namespace

}  // namespace detail

using namespace detail;

void WindowClientDialog(int dialog) {
  auto [w, d, client] = start_client_change(dialog);
  if (!d) return;
  if (w->splitter) {
    // The drawing pane goes back into the client area, hidden behind the
    // dialog, without the pane's own toolbar.
    drop_drawing_pane(*w);
    client->layout()->addWidget(w->canvas);
    w->splitter->deleteLater();
    w->splitter = nullptr;
  }
  embed(*d, client);
  client->layout()->addWidget(d->dialog.get());
  w->canvas->hide();
  w->client_dialog = dialog;
  QCoreApplication::processEvents();
}

void WindowSplit(int dialog) {
  auto [w, d, client] = start_client_change(dialog);
  if (!d) return;
  if (!w->splitter) {
    w->splitter = new QSplitter(Qt::Horizontal, client);
    w->splitter->setChildrenCollapsible(false);
    client->layout()->addWidget(w->splitter);
  }
  embed(*d, w->splitter);
  w->splitter->insertWidget(0, d->dialog.get());
  w->splitter->insertWidget(1, w->drawing_pane ? w->drawing_pane : static_cast<QWidget*>(w->canvas));
  w->splitter->setStretchFactor(0, 0);
  w->splitter->setStretchFactor(1, 1);
  w->canvas->show();
  w->client_dialog = dialog;
  QCoreApplication::processEvents();
}

}  // namespace tlvr::gui_kit
