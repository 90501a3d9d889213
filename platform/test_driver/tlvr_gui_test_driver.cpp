// The headless test driver: the session hook with its scripted answers to
// modal prompts, user steps and logs, messages injected through the widgets,
// read-back of what the windows show, and pictures of windows and bitmaps.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>    // lround
#include <cstdlib>  // abs

#include <deque>
#include <optional>

#include "tlvr_gui_kit_state.h"
#include "tlvr_gui_test_driver.h"

namespace tlvr::gui_kit {

namespace driver {

using namespace detail;

namespace {

// Plays the user of a windowed program. One Session object, installed as the kit's hook, holds the
// scripted answers, steps and start outcomes and logs prompts, processes, help pages and failures.
// A test calls start(), which empties it, scripts what is to happen and runs the program; the kit
// then calls the session when it needs an answer or a step. Input helpers find widgets in the
// kit's state and act on them, or queue a message; read-back helpers look at the same records. An
// input helper without a usable target adds a text to failures() and throws nothing.
struct Responder_Entry {
  std::string title;
  Responder reply;
  bool repeat = false;
};

// The driver's session: what the test scripted and what the kit reported.
class Session final : public hook::Session_Hook {
 public:
  // Only reported through active(); the session's own methods do not look at it.
  bool active = false;
  std::vector<std::string> failures;
  std::vector<Prompt_Info> prompts;
  // Searched from the front, so of two entries with one title the one scripted first answers
  // first. A repeating entry hides later ones of its title for good.
  std::vector<Responder_Entry> responders;
  std::deque<std::function<void()>> user_steps;  // taken one at a time, in order
  std::deque<std::function<void()>> busy_steps;  // taken while the program works, in order
  std::vector<Process_Record> processes;
  // When true, a start is logged and left to the kit, and the scripted outcomes stay in their
  // queue.
  bool run_processes = false;
  // Used up from the front, one for each start that is not really run.
  std::deque<hook::Start_Outcome> scripted_starts;
  std::vector<std::string> help_pages;
  bool show_help = false;
  std::optional<std::array<int, 6>> clock;  // the date and time fixed by the test

  // Every prompt is recorded and answered by the first responder for its
  // title; one nobody answers is a failure and gets the reply that commits
  // to nothing.
  Prompt_Reply answer(const Prompt_Info& prompt, const Prompt_Reply& unanswered) override {
    // Logged before the search, so that a prompt nobody answers is in prompts() as well.
    prompts.push_back(prompt);
    for (auto it = responders.begin(); it != responders.end(); ++it) {
      if (it->title != prompt.title) continue;
      // Copied out because the erase destroys the entry. By the time the responder runs, the
      // iterator is no longer needed, so it may script further answers or raise a prompt of its
      // own without upsetting this loop.
      Responder respond = it->reply;
      if (!it->repeat) responders.erase(it);
      return respond(prompt);
    }
    failures.push_back("unanswered prompt \"" + prompt.title + "\"");
    return unanswered;
  }

  bool take_user_step() override {
    // With no step left the program would wait for ever. The false return lets the kit end the
    // wait, and the failure tells the test why.
    if (user_steps.empty()) {
      failures.push_back("the program waited for a message with none queued");
      return false;
    }
    // Taken off the queue before it runs: a step that makes the program wait again then meets the
    // next step, not itself, and a step may add further ones at the end.
    std::function<void()> step = std::move(user_steps.front());
    user_steps.pop_front();
    step();
    return true;
  }

  bool take_busy_step() override {
    // No failure here, unlike take_user_step: a program at work does not need the user.
    if (busy_steps.empty()) return false;
    std::function<void()> step = std::move(busy_steps.front());
    busy_steps.pop_front();
    step();
    return true;
  }

  // True tells the kit to run the process itself; false means that outcome stands in for the run.
  // The start is logged in both cases.
  bool start_program(const Process_Record& process, hook::Start_Outcome& outcome) override {
    processes.push_back(process);
    if (run_processes) return true;
    // Reset first, so that with nothing scripted the caller gets the default outcome and not
    // whatever the object held before.
    outcome = hook::Start_Outcome{};
    if (!scripted_starts.empty()) {
      outcome = scripted_starts.front();
      scripted_starts.pop_front();
    }
    return false;
  }

  // The page is logged whatever the answer; true asks for it to be shown as well.
  bool open_help_page(const std::string& path) override {
    help_pages.push_back(path);
    return show_help;
  }

  // False leaves date_time untouched, so the array means something only after true.
  bool fixed_clock(std::array<int, 6>& date_time) override {
    if (!clock) return false;
    date_time = *clock;
    return true;
  }
};

Session& session() {
  // Built on first use and kept until the process ends. It therefore carries over from test to
  // test, which is why start() empties it.
  static Session state;
  return state;
}

void failure(const std::string& what) { session().failures.push_back(what); }

// Finds a control for input, on the terms a user has: the dialog loaded, the control in it, the
// dialog on show, the control enabled and not hidden. The first condition that does not hold is
// recorded under the name of the action and gives null, so callers just return. The pointer leads
// into the kit's own records and is not to be kept once the dialog may have been unloaded.
Field_Record* shown_field(int dialog, int field, const char* action) {
  Kit_State& k = kit();
  auto d = k.dialogs.find(dialog);
  if (d == k.dialogs.end()) {
    failure(std::string(action) + ": dialog " + std::to_string(dialog) + " is not loaded");
    return nullptr;
  }
  auto f = d->second.fields.find(field);
  if (f == d->second.fields.end()) {
    failure(std::string(action) + ": dialog " + std::to_string(dialog) + " has no control " +
            std::to_string(field));
    return nullptr;
  }
  // A page of a tab control is shown with its dialog, when it is in front.
  auto top = k.dialogs.find(top_dialog(dialog));
  // The isVisible() test counts only for a page, whose parent is not 0: a page behind another tab
  // fails it although its top dialog is shown.
  bool shown = top != k.dialogs.end() && top->second.shown &&
               (d->second.parent == 0 || d->second.dialog->isVisible());
  if (!shown || !f->second.widget->isEnabled() || f->second.state == FieldHidden) {
    failure(std::string(action) + ": control " + std::to_string(field) + " of dialog " +
            std::to_string(dialog) + " cannot be used now");
    return nullptr;
  }
  return &f->second;
}

}  // namespace

void start() {
  ensure_application();
  // Comes before the clearing below, so that anything the closing of old windows adds to the logs
  // is cleared with them.
  close_everything();
  Session& s = session();
  s.active = true;
  s.failures.clear();
  s.prompts.clear();
  s.responders.clear();
  s.user_steps.clear();
  s.busy_steps.clear();
  s.processes.clear();
  s.run_processes = false;
  s.scripted_starts.clear();
  s.help_pages.clear();
  s.show_help = false;
  s.clock.reset();
  // These values belong to the kit and not to a window, so closing the windows is not relied on to
  // reset them; an old exit button could otherwise pass for the answer to a new box.
  Kit_State& k = kit();
  k.last_error = ErrNone;
  k.exit_button_common = 0;
  k.start_time_limit = 0;
  k.serving_busy_step = false;
  k.palette = start_palette();
  reset_message_switches();
  // Last, so that the kit meets the session only once it is empty. The hook is a bare pointer to
  // the static session, which outlives its use.
  hook::install(&s);
}

// Drops the scripts but keeps the failures, prompts, processes and help pages, which can still be
// read until the next start().
void stop() {
  // The windows close while the hook is still in place, so a prompt raised on the way is answered
  // by the session.
  close_everything();
  hook::install(nullptr);
  Session& s = session();
  s.active = false;
  s.responders.clear();
  s.user_steps.clear();
  s.busy_steps.clear();
}

bool active() { return session().active; }

// Holds until the next start(), which resets it; a call made before start() therefore has no
// effect.
void fix_clock(int year, int month, int day, int hour, int minute, int second) {
  session().clock = std::array<int, 6>{year, month, day, hour, minute, second};
}

// Refers to the live list: later failures appear in it, and clear_failures() or start() empties it
// under the caller's hands.
const std::vector<std::string>& failures() { return session().failures; }
void clear_failures() { session().failures.clear(); }

// One map holds the commands of menus and toolbars, so this call serves both. An unknown number is
// a failure, while a grayed command leaves no record.
void select_menu(int command) {
  auto& actions = kit().actions;
  auto it = actions.find(command);
  if (it == actions.end()) {
    failure("no menu or toolbar command " + std::to_string(command));
    return;
  }
  // A grayed command cannot be picked: nothing happens, as for the user.
  if (it->second->isEnabled()) it->second->trigger();
}

void push_button(int dialog, int button) {
  Field_Record* f = shown_field(dialog, button, "push button");
  if (!f) return;
  // The kind is checked first because the static_cast below checks nothing.
  if (f->kind != FieldButton) {
    failure("push button: control " + std::to_string(button) + " is not a push button");
    return;
  }
  // click() runs the connected handlers before it returns, and they may unload the dialog, so f is
  // not to be used after this line.
  static_cast<QAbstractButton*>(f->widget)->click();
}

// Replaces the whole text rather than adding keystrokes. A read-only text box fails the first
// test, is no QLineEdit either, and so ends in the failure below.
void type_into(int dialog, int field, const std::string& text) {
  Field_Record* f = shown_field(dialog, field, "type into");
  if (!f) return;
  if (auto* box = qobject_cast<QPlainTextEdit*>(f->widget); box && !box->isReadOnly()) {
    {
      // The inner block limits the guard to setPlainText; it is gone before field_changed_by_user
      // reports the edit.
      Changing_Fields changing;
      box->setPlainText(to_qt(text));
    }
    field_changed_by_user(dialog, field);
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(f->widget);
  if (!edit || edit->isReadOnly()) {
    failure("type into: control " + std::to_string(field) + " takes no typing");
    return;
  }
  edit->setText(to_qt(text));
  // QLineEdit::setText emits textChanged but not textEdited, so the change is reported here as one
  // made by the user.
  field_changed_by_user(dialog, field);
}

void choose_entry(int dialog, int field, int entry) {
  Field_Record* f = shown_field(dialog, field, "choose entry");
  if (!f) return;
  // Entries count from 1, so 0 is refused as well as a number past the end.
  if (entry < 1 || entry > entry_count(*f)) {
    failure("choose entry: control " + std::to_string(field) + " has no entry " + std::to_string(entry));
    return;
  }
  select_entry(*f, entry);
  field_changed_by_user(dialog, field);
}

void click_check(int dialog, int field) {
  Field_Record* f = shown_field(dialog, field, "click");
  if (!f) return;
  if (f->kind != FieldCheckBox && f->kind != FieldRadio) {
    failure("click: control " + std::to_string(field) + " is no check box or radio button");
    return;
  }
  // A check box toggles, so two calls bring it back; an exclusive radio button that is already on
  // stays on.
  static_cast<QAbstractButton*>(f->widget)->click();
}

// Puts the message straight into the kit's queue, with no event to a widget, and passes gx and gy
// on unchanged. Use mouse_at_pixel to go through the canvas's own handling.
void mouse(int kind, int window, int button, float gx, float gy) {
  if (!find_window(window)) {
    failure("mouse: no window " + std::to_string(window));
    return;
  }
  Win_Message m;
  m.win = window;
  // A move has no button of its own, so the argument is ignored and 0 is sent.
  m.value1 = kind == MouseMove ? 0 : button;
  m.gx = gx;
  m.gy = gy;
  push_message(kind, m);
}

namespace {

// Picks the widget the pointer would meet. For a text window that is the editor's viewport and not
// the editor, since a scrolling Qt widget takes its mouse events there.
QWidget* visible_canvas(int window, const char* action) {
  Window_Record* w = find_window(window);
  // A window that shows text in place of its drawing takes the pointer over its text.
  if (w && w->canvas->isHidden() && w->editor && w->editor->isVisible()) return w->editor->viewport();
  if (!w || !w->canvas->isVisible()) {
    failure(std::string(action) + ": no canvas in window " + std::to_string(window));
    return nullptr;
  }
  return w->canvas;
}

// Reads only the key bits of the state and buttons_of only the button bits, so one argument serves
// both: StateCtrl with StateLeft gives the Ctrl modifier here and the left button there.
Qt::KeyboardModifiers modifiers_of(int state) {
  Qt::KeyboardModifiers m = Qt::NoModifier;
  if (state & StateCtrl) m |= Qt::ControlModifier;
  if (state & StateShift) m |= Qt::ShiftModifier;
  return m;
}

Qt::MouseButtons buttons_of(int state) {
  Qt::MouseButtons b = Qt::NoButton;
  if (state & StateLeft) b |= Qt::LeftButton;
  if (state & StateMiddle) b |= Qt::MiddleButton;
  if (state & StateRight) b |= Qt::RightButton;
  return b;
}

// Anything but the right or middle button counts as the left one.
Qt::MouseButton toolkit_button(int button) {
  return button == RightButton ? Qt::RightButton : button == MiddleButton ? Qt::MiddleButton : Qt::LeftButton;
}

void send_mouse(QWidget* canvas, QEvent::Type type, Qt::MouseButton b, int px, int py, int state) {
  // The buttons held after the event: the pressed one joins them, the released one leaves.
  Qt::MouseButtons held = buttons_of(state);
  // The state tells what was down before the event. A left press with state 0 is sent with Left
  // held; a left release with StateLeft is sent with nothing held.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= b;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(b);
  QPointF local(px, py);
  // A local object is enough, because sendEvent delivers it before returning; a posted event would
  // have to live on the heap.
  QMouseEvent event(type, local, canvas->mapToGlobal(local), b, held, modifiers_of(state));
  QCoreApplication::sendEvent(canvas, &event);
}

}  // namespace

void mouse_at_pixel(int kind, int window, int button, int px, int py, int state) {
  QWidget* canvas = visible_canvas(window, "mouse");
  if (!canvas) return;
  // Anything but a press or a release is sent as a move.
  QEvent::Type type = kind == MouseButDown ? QEvent::MouseButtonPress
                      : kind == MouseButUp ? QEvent::MouseButtonRelease
                                           : QEvent::MouseMove;
  // A move is sent with NoButton; buttons held during a drag have to come in through state.
  send_mouse(canvas, type, kind == MouseMove ? Qt::NoButton : toolkit_button(button), px, py, state);
}

namespace {

// Asks only that the control exists. Unlike shown_field it also returns one that is hidden or
// disabled, as its callers measure controls or send raw pointer events.
QWidget* dialog_field_widget(int dialog, int field, const char* action) {
  Kit_State& k = kit();
  auto d = k.dialogs.find(dialog);
  if (d != k.dialogs.end()) {
    auto f = d->second.fields.find(field);
    if (f != d->second.fields.end() && f->second.widget) return f->second.widget;
  }
  failure(std::string(action) + ": no field " + std::to_string(field) + " in dialog " + std::to_string(dialog));
  return nullptr;
}

}  // namespace

// The pixels count from the control's own top left corner, not from that of the dialog.
void mouse_in_field(int kind, int dialog, int field, int button, int px, int py, int state) {
  QWidget* widget = dialog_field_widget(dialog, field, "mouse");
  if (!widget) return;
  QEvent::Type type = kind == MouseButDown ? QEvent::MouseButtonPress
                      : kind == MouseButUp ? QEvent::MouseButtonRelease
                                           : QEvent::MouseMove;
  send_mouse(widget, type, kind == MouseMove ? Qt::NoButton : toolkit_button(button), px, py, state);
}

std::array<int, 2> field_size(int dialog, int field) {
  QWidget* widget = dialog_field_widget(dialog, field, "field size");
  if (!widget) return {0, 0};
  return {widget->width(), widget->height()};
}

namespace {

// The name of a control of a dialog in a layout fault: its number, or the
// text of a label that has none.
std::string control_name(const Dialog_Record& d, const QWidget* widget) {
  // Compared by address. A label that belongs to a field is named by the field's number, so only a
  // free label is named by its text.
  for (const auto& [id, f] : d.fields) {
    if (f.widget == widget) return "control " + std::to_string(id);
    if (f.label == widget) return "the label of control " + std::to_string(id);
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return "the label \"" + to_std(label->text()) + "\"";
  return "a control";
}

std::string rect_text(const QRect& r) {
  // For example "10,20 80x15": left and top, then width and height.
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The widest line of a text in a font, pixels.
int text_width(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  // Measured line by line, because horizontalAdvance takes a string as one run and would add the
  // lines together.
  for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// What of a grid does not show whole: its column titles, the texts of its
// cells, and the rows the dialog gives it at first (or all it has, when fewer).
void grid_faults(const std::string& name, QTableWidget* table, int resource_rows, std::vector<std::string>& faults) {
  const QFontMetrics metrics(table->font());
  // The titles may have a font of their own, so they are measured with that and not with the font
  // of the cells.
  const QFontMetrics header_metrics(table->horizontalHeader()->font());
  constexpr int cell_padding = 8;  // the frame and margins of a cell's text
  for (int c = 0; c < table->columnCount(); ++c) {
    const int width = table->columnWidth(c);
    if (QTableWidgetItem* title = table->horizontalHeaderItem(c))
      if (text_width(header_metrics, title->text()) + cell_padding > width)
        faults.push_back(name + ": the title of column " + std::to_string(c + 1) + " does not fit its " +
                         std::to_string(width) + " pixels");
    for (int r = 0; r < table->rowCount(); ++r) {
      QTableWidgetItem* item = table->item(r, c);
      // item() is null for a cell that was never given one; such a cell has nothing to cut off.
      if (!item || item->text().isEmpty()) continue;
      // With the padding of 8, a text of 52 pixels just fits a column of 60, and one of 53 is a
      // fault.
      if (text_width(metrics, item->text()) + cell_padding > width)
        faults.push_back(name + ": the text of the cell of column " + std::to_string(c + 1) + ", row " +
                         std::to_string(r + 1) + " does not fit its " + std::to_string(width) + " pixels");
    }
  }
  // The smallest of the rows there are, the rows the resource gives and GridRowsShown. A resource
  // number of 0 means none is given, and rowCount() takes its place so that it does not pull the
  // minimum down to 0.
  const int wanted = std::min({table->rowCount(), resource_rows > 0 ? resource_rows : table->rowCount(), GridRowsShown});
  int whole = 0;
  const QRect view = table->viewport()->rect();
  for (int r = 0; r < table->rowCount(); ++r) {
    // One pixel wide, so that only the height is judged and scrolling sideways does not matter.
    const QRect row(0, table->rowViewportPosition(r), 1, table->rowHeight(r));
    // Stops at the first row not wholly in view, so the rows are counted from the top. In a grid
    // that is scrolled down, row 0 is out of view and the count is 0.
    if (!view.contains(row)) break;
    ++whole;
  }
  if (whole < wanted)
    faults.push_back(name + " shows " + std::to_string(whole) + " whole rows of the " + std::to_string(wanted) +
                     " it is to show");
}

}  // namespace

// Returns its findings and adds nothing to failures(), so the test must check the list itself; an
// empty one means no fault was found. A dialog that is not loaded counts as a finding.
std::vector<std::string> layout_faults(int dialog) {
  std::vector<std::string> faults;
  auto d = kit().dialogs.find(dialog);
  if (d == kit().dialogs.end()) return {"dialog " + std::to_string(dialog) + " is not loaded"};
  QWidget* frame = d->second.dialog.get();
  // A dialog not shown is laid out at the size it would be shown at.
  if (!frame->isVisible()) {
    frame->adjustSize();
    if (frame->layout()) frame->layout()->setGeometry(frame->rect());
  } else if (frame->layout()) {
    // Carries out a layout change still pending, as the sizes read below could otherwise be those
    // from before it.
    frame->layout()->activate();
  }
  const Resource_Dialog* resource = find_dialog(program_resources(), dialog);
  // Gives 0 when the dialog has no resource or the resource has no such control, which grid_faults
  // reads as no number given.
  auto resource_rows = [resource](int id) {
    if (resource)
      for (const auto& c : resource->controls)
        if (c.id == id) return c.rows;
    return 0;
  };
  struct Placed {
    std::string name;
    QRect rect;
    QRect inner;  // what a group frame holds: inside its border, below its title
  };
  std::vector<Placed> placed;
  const QRect inside = frame->rect();
  // Direct children only: the inner parts of a compound control lie on top of it and would be
  // reported as overlaps.
  for (QWidget* w : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // isVisibleTo asks whether the control would be visible with the dialog shown, so this also
    // works on a dialog that is not; isVisible() would leave out all its controls. Children that
    // are windows of their own are not part of the layout.
    if (!w->isVisibleTo(frame) || w->isWindow()) continue;
    const std::string name = control_name(d->second, w);
    const QRect rect(w->mapTo(frame, QPoint(0, 0)), w->size());
    if (!inside.contains(rect))
      faults.push_back(name + " (" + rect_text(rect) + ") lies outside its dialog (" + rect_text(inside) + ")");
    QRect inner;
    // contentsRect() counts from the box's own corner and is moved to the dialog's coordinates, to
    // be comparable with the other rectangles. For other controls inner stays null and contains
    // nothing.
    if (auto* frame_box = qobject_cast<QGroupBox*>(w)) inner = frame_box->contentsRect().translated(rect.topLeft());
    placed.push_back({name, rect, inner});
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // A label that wraps or shows a picture is left out, because the width of its text in one
      // line says nothing about it.
      if (!label->wordWrap() && label->pixmap().isNull() &&
          text_width(label->fontMetrics(), label->text()) > label->contentsRect().width())
        faults.push_back(name + ": its text does not fit its " + std::to_string(label->contentsRect().width()) +
                         " pixels");
    } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) {
      // The size hint takes in the control's own frame and margins, so no padding is added here as
      // it is for labels and grids.
      const QSize needed = w->sizeHint();
      if (needed.width() > w->width() || needed.height() > w->height())
        faults.push_back(name + ": its text needs " + std::to_string(needed.width()) + "x" +
                         std::to_string(needed.height()) + " pixels and has " + std::to_string(w->width()) + "x" +
                         std::to_string(w->height()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // A number shows whole, in a number field or a text field that holds
      // one; a longer text may scroll in its field.
      const Field_Record* f = nullptr;
      // Stays null for a line edit that no field record owns, and that edit is then not checked.
      for (const auto& [field, record] : d->second.fields)
        if (record.widget == w) f = &record;
      constexpr int edit_margins = 8;  // the frame and margins of the text
      bool number = false;
      // Sets number to false for an empty text or one such as "1.54 nm", so a free text field is
      // checked only when its whole content reads as a number.
      edit->text().trimmed().toDouble(&number);
      if (f && (f->kind == FieldInteger || f->kind == FieldReal || number) &&
          text_width(edit->fontMetrics(), edit->text()) + edit_margins > edit->width())
        faults.push_back(name + ": its number " + to_std(edit->text()) + " does not show whole in its " +
                         std::to_string(edit->width()) + " pixels");
    } else if (auto* frame_box = qobject_cast<QGroupBox*>(w)) {
      const int needed = frame_box->minimumSizeHint().width();
      if (!frame_box->title().isEmpty() && needed > frame_box->width())
        faults.push_back(name + ": its title needs " + std::to_string(needed) + " pixels and has " +
                         std::to_string(frame_box->width()));
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
      // Stays 0 when no field record owns the table; unless the resource lists a control 0, the
      // grid is then measured against its own number of rows.
      int id = 0;
      for (const auto& [field, f] : d->second.fields)
        if (f.widget == w) id = field;
      grid_faults(name, table, resource_rows(id), faults);
    }
  }
  // Takes each pair once. Neighbours that touch do not count: ten pixels from 0 end at 9, and a
  // control at 10 shares none of them. A control wholly inside a group frame's inner part is
  // allowed, while one that crosses the frame's border is reported.
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      if (placed[i].rect.intersects(placed[j].rect) && !placed[i].inner.contains(placed[j].rect) &&
          !placed[j].inner.contains(placed[i].rect))
        faults.push_back(placed[i].name + " (" + rect_text(placed[i].rect) + ") overlaps " + placed[j].name + " (" +
                         rect_text(placed[j].rect) + ")");
  return faults;
}

std::array<int, 4> field_rect(int dialog, int field) {
  QWidget* widget = dialog_field_widget(dialog, field, "field rect");
  if (!widget) return {};
  // This find() needs no check, because dialog_field_widget returned a widget only after finding
  // the dialog in the same map.
  const QPoint at = widget->mapTo(kit().dialogs.find(dialog)->second.dialog.get(), QPoint(0, 0));
  return {at.x(), at.y(), widget->width(), widget->height()};
}

void wheel(int window, int px, int py, int notches, int state) {
  QWidget* canvas = visible_canvas(window, "wheel");
  if (!canvas || notches == 0) return;
  QPointF local(px, py);
  // Qt counts the wheel in eighths of a degree, 120 to a usual notch, so 2 notches give 240 and -1
  // gives -120. The pixel delta stays empty, as for a plain mouse wheel.
  QWheelEvent event(local, canvas->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), buttons_of(state),
                    modifiers_of(state), Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(canvas, &event);
}

void double_click(int window, int button, int px, int py, int state) {
  QWidget* canvas = visible_canvas(window, "double click");
  if (!canvas) return;
  Qt::MouseButton b = toolkit_button(button);
  // The order in which Qt delivers a double click: the second press comes as the double-click
  // event. The same state serves all four, because send_mouse works out the buttons held for each.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease})
    send_mouse(canvas, type, b, px, py, state);
}

// Queues the message directly, without going through a widget, so neither focus nor accelerators
// play a part.
void key(int window, int code, int state) {
  Win_Message m;
  m.win = window;
  m.value1 = code;
  // Only the Ctrl and Shift bits pass; button bits in the argument are dropped.
  m.state = state & (StateCtrl | StateShift);
  push_message(KeyDown, m);
}

// Sends a real key event into the dialog, unlike key(), so the toolkit's own handling of Tab,
// Enter and Escape takes part.
void dialog_key(int dialog, int code, int state) {
  Kit_State& k = kit();
  auto d = k.dialogs.find(dialog);
  auto top = k.dialogs.find(top_dialog(dialog));
  if (d == k.dialogs.end() || top == k.dialogs.end() || !top->second.shown || !d->second.dialog) {
    failure("dialog key: dialog " + std::to_string(dialog) + " is not shown");
    return;
  }
  int key = code;
  QString text;
  switch (code) {
    case KeyEnter: key = Qt::Key_Return; text = "\r"; break;
    case KeyEscape: key = Qt::Key_Escape; text = "\x1b"; break;
    case KeyTab: key = Qt::Key_Tab; text = "\t"; break;
    default:
      // Qt names a letter key by its capital and carries the typed character apart: 'a' is sent as
      // key 'A' with the text "a". Codes outside printable ASCII go through as they are, with no
      // text.
      if (code >= 0x20 && code < 0x7F) {
        const QChar c(code);
        key = c.toUpper().unicode();
        text = c;
      }
      break;
  }
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (state & StateCtrl) modifiers |= Qt::ControlModifier;
  if (state & StateShift) modifiers |= Qt::ShiftModifier;
  // The key goes where the dialog's focus is and, unused there, up to the
  // dialog, as the toolkit passes it on.
  QWidget* box = d->second.dialog.get();
  // focusWidget() names the child that holds the dialog's focus even when the window is not the
  // active one; without such a child the dialog takes the key itself.
  QWidget* target = box->focusWidget() ? box->focusWidget() : box;
  // Only the press: a button it presses may close the dialog and take its widgets.
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
}

void press_accelerator(int window, const std::string& keys) {
  const QKeySequence wanted = QKeySequence::fromString(to_qt(keys), QKeySequence::PortableText);
  for (const auto& [command, action] : kit().actions) {
    // An empty sequence is ruled out, because it would equal the shortcut of an action that has
    // none.
    if (action->property("tlvr_command_window").toInt() != window || wanted.isEmpty() || action->shortcut() != wanted)
      continue;
    // A matching command ends the search even when it is grayed: the key does nothing then, and
    // that is no failure.
    if (action->isEnabled()) action->trigger();
    return;
  }
  failure("accelerator: no command of window " + std::to_string(window) + " takes " + keys);
}

void request_close(int window) {
  Window_Record* w = find_window(window);
  if (!w) {
    failure("close: no window " + std::to_string(window));
    return;
  }
  w->frame->close();  // the kit turns the close into a close request
}

// Queues the expiry by itself; the timer need not be running or even exist, and its tick count is
// not touched.
void fire_timer(int timer) {
  Win_Message m;
  m.value1 = timer;
  push_message(TimerExpired, m);
}

long timer_ticks(int timer) {
  auto it = kit().timer_ticks.find(timer);
  // An unknown timer reads as 0 ticks, the same as one that has not ticked yet.
  return it == kit().timer_ticks.end() ? 0 : it->second;
}

bool timer_running(int timer) {
  auto it = kit().timers.find(timer);
  return it != kit().timers.end() && it->second && it->second->isActive();
}

namespace {

// Adds the check of the kind to shown_field, which is what lets callers static_cast the widget or
// use f->grid.
Field_Record* shown_field_of_kind(int dialog, int field, int kind, const char* action) {
  Field_Record* f = shown_field(dialog, field, action);
  if (f && f->kind != kind) {
    failure(std::string(action) + ": control " + std::to_string(field) + " is of another kind");
    return nullptr;
  }
  return f;
}

// A cell the user can change: the grid is usable and the cell is enabled.
QTableWidgetItem* usable_cell(int dialog, int grid, int column, int row, int kind, const char* action) {
  Field_Record* f = shown_field_of_kind(dialog, grid, FieldGrid, action);
  if (!f) return nullptr;
  QTableWidget* t = f->grid->table;
  std::string where = std::string(action) + ": cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
  // Columns and rows count from 1 in the kit and from 0 in Qt, hence the "- 1" further down.
  if (column < 1 || column > t->columnCount() || row < 1 || row > t->rowCount()) {
    failure(where + " is outside the grid");
    return nullptr;
  }
  if (f->grid->columns[static_cast<std::size_t>(column - 1)].kind != kind) {
    failure(where + " is of another kind");
    return nullptr;
  }
  QTableWidgetItem* item = t->item(row - 1, column - 1);
  // A check cell is changed by a click and needs the checkable flag; the other kinds are changed
  // by editing and need the editable one. The cell has to be enabled in either case.
  Qt::ItemFlags need = kind == FieldCheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  if (!(item->flags() & Qt::ItemIsEnabled) || !(item->flags() & need)) {
    failure(where + " takes no input");
    return nullptr;
  }
  return item;
}

}  // namespace

void choose_tab(int dialog, int tab, int page) {
  Field_Record* f = shown_field_of_kind(dialog, tab, FieldTab, "choose tab");
  if (!f) return;
  auto* tabs = static_cast<QTabWidget*>(f->widget);
  auto p = kit().dialogs.find(page);
  // Goes from the page's number to its dialog and from there to the tab. indexOf gives -1 for a
  // page that belongs to another tab control, so that is refused like a page not loaded.
  int index = p == kit().dialogs.end() ? -1 : tabs->indexOf(p->second.dialog.get());
  if (index < 0 || !tabs->isTabEnabled(index) || !tabs->isTabVisible(index)) {
    failure("choose tab: page " + std::to_string(page) + " cannot be chosen");
    return;
  }
  // Qt signals a change only when the index is a new one, so choosing the page already in front
  // triggers nothing.
  tabs->setCurrentIndex(index);
}

std::string tab_text(int dialog, int tab, int page) {
  if (kit().dialogs.find(dialog) == kit().dialogs.end()) return std::string();
  int keep = kit().current_dialog;
  // current_field works on the dialog the program has selected. It is switched for this one lookup
  // and put back at once, before any return, since the program's next calls would otherwise act on
  // the wrong dialog.
  kit().current_dialog = dialog;
  Field_Record* f = current_field(tab, FieldTab);
  kit().current_dialog = keep;
  if (!f) return std::string();
  auto* tabs = static_cast<QTabWidget*>(f->widget);
  auto p = kit().dialogs.find(page);
  int index = p == kit().dialogs.end() ? -1 : tabs->indexOf(p->second.dialog.get());
  return index < 0 ? std::string() : to_std(tabs->tabText(index));
}

void click_tree_item(int dialog, int field, int item) {
  Field_Record* f = shown_field_of_kind(dialog, field, FieldTreeView, "click tree item");
  if (!f) return;
  auto* tree = static_cast<QTreeWidget*>(f->widget);
  QTreeWidgetItem* found = nullptr;
  // The item's number is kept under UserRole; the search ends at the first item that carries it.
  for (QTreeWidgetItemIterator it(tree); *it && !found; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == item) found = *it;
  bool visible = found != nullptr;
  // Walks up to the root: one collapsed parent is enough to hide the item, and a user could not
  // click it then.
  for (QTreeWidgetItem* up = found ? found->parent() : nullptr; up; up = up->parent())
    visible = visible && up->isExpanded();
  if (!visible) {
    failure("click tree item: item " + std::to_string(item) + " is not to be seen");
    return;
  }
  // Has to come before visualItemRect, whose rectangle is relative to the viewport and would lie
  // outside it for an item scrolled out of view.
  tree->scrollToItem(found);
  QPoint at = tree->visualItemRect(found).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The release is sent with no button held, as the event describes the state after it.
    QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &event);
  }
}

void move_trackbar(int dialog, int field, int value) {
  Field_Record* f = shown_field_of_kind(dialog, field, FieldTrackbar, "move trackbar");
  if (!f) return;
  auto* slider = static_cast<QSlider*>(f->widget);
  // Checked here because setValue would quietly pull the value to the nearest end of the range.
  if (value < slider->minimum() || value > slider->maximum()) {
    failure("move trackbar: " + std::to_string(value) + " is outside the range");
    return;
  }
  slider->setValue(value);
}

void step_trackbar(int dialog, int field, int steps, bool page) {
  Field_Record* f = shown_field_of_kind(dialog, field, FieldTrackbar, "step trackbar");
  if (!f) return;
  auto* slider = static_cast<QSlider*>(f->widget);
  // The sign gives the direction and the size the number of steps: -3 without page triggers
  // SliderSingleStepSub three times, and 0 nothing. Steps past an end of the range stay at that
  // end.
  QAbstractSlider::SliderAction action =
      page ? (steps > 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub)
           : (steps > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  for (int i = 0; i < std::abs(steps); ++i) slider->triggerAction(action);
}

// Sends the arrow or page keys to the field, so that the stepping and its limits are those of the
// field's own key handling.
void step_spinner(int dialog, int field, int steps, bool large) {
  Field_Record* f = shown_field_of_kind(dialog, field, FieldReal, "step spinner");
  if (!f) return;
  const Qt::Key key = large ? (steps > 0 ? Qt::Key_PageUp : Qt::Key_PageDown) : (steps > 0 ? Qt::Key_Up : Qt::Key_Down);
  for (int i = 0; i < std::abs(steps); ++i) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(f->widget, &press);
  }
}

void edit_cell(int dialog, int grid, int column, int row, const std::string& text) {
  Field_Record* f = shown_field_of_kind(dialog, grid, FieldGrid, "edit cell");
  if (!f || column < 1 || column > f->grid->table->columnCount()) {
    // A null f has already been recorded by shown_field_of_kind, so only the wrong column is added
    // here.
    if (f) failure("edit cell: no column " + std::to_string(column));
    return;
  }
  // The kind is read first because usable_cell compares it with the one it is given; usable_cell
  // then checks the row and the cell's flags.
  int kind = f->grid->columns[static_cast<std::size_t>(column - 1)].kind;
  if (kind != FieldString && kind != FieldInteger && kind != FieldReal) {
    failure("edit cell: column " + std::to_string(column) + " takes no typing");
    return;
  }
  if (QTableWidgetItem* item = usable_cell(dialog, grid, column, row, kind, "edit cell")) item->setText(to_qt(text));
}

void choose_cell_entry(int dialog, int grid, int column, int row, int entry) {
  QTableWidgetItem* item = usable_cell(dialog, grid, column, row, FieldMenu, "choose cell entry");
  if (!item) return;
  // operator[] would insert a missing record, but usable_cell has just found both the dialog and
  // the grid, so here it only looks up.
  const auto& entries =
      kit().dialogs[dialog].fields[grid].grid->columns[static_cast<std::size_t>(column - 1)].items;
  if (entry < 1 || entry > static_cast<int>(entries.size())) {
    failure("choose cell entry: no entry " + std::to_string(entry));
    return;
  }
  // As the cell's drop-down list leaves it.
  QAbstractItemModel* model = item->tableWidget()->model();
  // Number and text go over in one call, so that no change is reported while the two disagree. The
  // number counts from 1, the list from 0.
  model->setItemData(model->index(item->row(), item->column()),
                     {{Qt::UserRole, entry}, {Qt::DisplayRole, to_qt(entries[static_cast<std::size_t>(entry - 1)])}});
}

void click_cell_check(int dialog, int grid, int column, int row) {
  QTableWidgetItem* item = usable_cell(dialog, grid, column, row, FieldCheckBox, "click cell check");
  // Toggles the cell, so a test that wants a certain state has to know the present one.
  if (item) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void resize_window(int window, int width, int height) {
  Window_Record* w = find_window(window);
  if (!w) {
    failure("resize: no window " + std::to_string(window));
    return;
  }
  // The canvas gets the size; the frame follows with its menu and bars.
  QSize extra = w->frame->size() - w->canvas->size();
  // A hidden canvas has no size to go by, so the frame itself gets the size asked for.
  if (w->canvas->isHidden()) extra = QSize(0, 0);
  w->frame->resize(QSize(width, height) + extra);
  // Lets the resize events arrive, so that the caller reads the new sizes right afterwards.
  QCoreApplication::processEvents();
}

void user_step(std::function<void()> step) { session().user_steps.push_back(std::move(step)); }
void busy_step(std::function<void()> step) { session().busy_steps.push_back(std::move(step)); }
int busy_steps_left() { return static_cast<int>(session().busy_steps.size()); }

// The title must equal that of the prompt to the letter: "Stop " does not answer a box titled
// "Stop".
void answer(const std::string& title, Responder responder, bool repeat) {
  session().responders.push_back(Responder_Entry{title, std::move(responder), repeat});
}

void answer_button(const std::string& title, int button, bool repeat) {
  // The button is captured by value, as the responder runs long after this call has returned.
  answer(title, [button](const Prompt_Info&) { return Prompt_Reply{button, std::string()}; }, repeat);
}

// The reply is a marker and not a button number. Which button it turns into depends on the box:
// the last one, 3 with Yes, No and Cancel but 2 with Yes and No.
void answer_escape(const std::string& title, bool repeat) { answer_button(title, hook::Closed_By_Escape, repeat); }

void answer_file(const std::string& title, const std::string& path) {
  answer(title, [path](const Prompt_Info&) { return Prompt_Reply{CommonOK, path}; });
}

void answer_files(const std::string& title, const std::string& directory, const std::vector<std::string>& names) {
  std::string all = directory;
  // Directory and names are joined with null characters, so "d" with "a" and "b" is five
  // characters long. The separator is built as a string of length 1 because the literal "\0" would
  // add nothing.
  for (const auto& n : names) all += std::string(1, '\0') + n;
  answer_file(title, all);
}

void answer_popup(int command) {
  // A popup menu is matched by an empty title, so a message box with a blank title would use up
  // this answer too.
  answer("", [command](const Prompt_Info&) { return Prompt_Reply{command}; });
}

// Refers to the live log. A reference to one of its elements may dangle after the next prompt,
// when the vector grows.
const std::vector<Prompt_Info>& prompts() { return session().prompts; }

std::string field_text(int dialog, int field) {
  Kit_State& k = kit();
  auto d = k.dialogs.find(dialog);
  if (d == k.dialogs.end()) return std::string();
  int keep = k.current_dialog;
  k.current_dialog = dialog;
  std::string text;
  // Reads through the program's own call, so the result is what the program would get, whether or
  // not the dialog is shown.
  WDialogGetString(field, text);
  k.current_dialog = keep;
  return text;
}

// Gives -1 when the dialog or the control is not there and records no failure.
int field_state(int dialog, int field) {
  Kit_State& k = kit();
  auto d = k.dialogs.find(dialog);
  if (d == k.dialogs.end()) return -1;
  auto f = d->second.fields.find(field);
  return f == d->second.fields.end() ? -1 : f->second.state;
}

bool dialog_shown(int dialog) {
  auto d = kit().dialogs.find(dialog);
  return d != kit().dialogs.end() && d->second.shown;
}

std::string dialog_title(int dialog) {
  auto d = kit().dialogs.find(dialog);
  // A dialog that is loaded but not shown has no title to be seen and gives an empty string.
  if (d == kit().dialogs.end() || !d->second.shown || !d->second.dialog) return {};
  return to_std(d->second.dialog->windowTitle());
}

int menu_state(int command, int item_kind) { return WMenuGetState(command, item_kind); }
bool menu_shows_check_box(int command) {
  auto it = kit().actions.find(command);
  return it != kit().actions.end() && it->second->isCheckable();
}
std::string menu_text(int command) { return WMenuGetString(command); }

std::vector<int> popup_commands(int command) {
  auto it = kit().actions.find(command);
  if (it == kit().actions.end()) return {};
  // An action can sit in toolbars as well as menus; owners that are not a menu are passed over,
  // and the first menu found is the one listed.
  for (QObject* owner : it->second->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(owner);
    if (!menu) continue;
    std::vector<int> commands;
    for (QAction* a : menu->actions()) {
      // Stays 0 for an entry that is no command, such as a separator, so the list keeps the places
      // of the entries.
      int found = 0;
      for (const auto& [number, action] : kit().actions)
        if (action == a) found = number;
      commands.push_back(found);
    }
    return commands;
  }
  return {};
}

std::string status_text(int part, int window) {
  Window_Record* w = find_window(window);
  // Parts count from 1; one that does not exist reads as empty, the same as a blank part.
  if (!w || part < 1 || part > static_cast<int>(w->status_parts.size())) return std::string();
  return to_std(w->status_parts[static_cast<std::size_t>(part - 1)]->text());
}

int status_style(int part, int window) {
  Window_Record* w = find_window(window);
  if (!w || part < 1 || part > static_cast<int>(w->status_parts.size())) return -1;
  const QLabel* label = w->status_parts[static_cast<std::size_t>(part - 1)];
  // Both are needed, since a label without a frame shape draws no shadow whatever its setting.
  return label->frameShadow() == QFrame::Sunken && label->frameShape() != QFrame::NoFrame ? StatusSunken : StatusFlat;
}

std::string editor_text(int window) {
  Window_Record* w = find_window(window);
  // Comes from the kit's record and not from the widget, and is empty for a window without an open
  // editor.
  return w && w->edit.open ? w->edit.text : std::string();
}

bool editor_read_only(int window) {
  Window_Record* w = find_window(window);
  // Also false when there is no window or no editor, so false alone does not prove that the text
  // can be edited.
  return w && w->editor && w->editor->isReadOnly();
}

std::string window_title(int window) {
  Window_Record* w = find_window(window);
  return w ? to_std(w->frame->windowTitle()) : std::string();
}

bool window_open(int window) { return find_window(window) != nullptr; }

std::vector<Button_State> toolbar_buttons(int window, int slot) {
  Window_Record* w = find_window(window);
  if (!w) return {};
  auto t = w->toolbars.find(slot);
  if (t == w->toolbars.end()) return {};
  std::vector<Button_State> buttons;
  for (QAction* a : t->second.bar->actions()) {
    Button_State b;
    // Separators are listed with command 0 and without texts, so that the others keep their places
    // on the bar.
    b.command = a->isSeparator() ? 0 : a->property("tlvr_command").toInt();
    b.shown = a->isVisible();
    b.enabled = a->isEnabled();
    b.checked = a->property("tlvr_checked").toBool();
    if (!a->isSeparator()) {
      b.text = to_std(a->text());
      b.tip = to_std(a->toolTip());
    }
    buttons.push_back(b);
  }
  return buttons;
}

int toolbar_button_left(int window, int slot, int command) {
  Window_Record* w = find_window(window);
  if (!w || !w->toolbars.count(slot)) return -1;
  QToolBar* bar = w->toolbars[slot].bar;
  // Waiting events and the layout are dealt with first, as the button's geometry may be out of
  // date until then. The result counts from the left edge of the bar, not of the window.
  QCoreApplication::processEvents();
  if (QLayout* layout = bar->layout()) layout->activate();
  for (QAction* a : bar->actions()) {
    if (a->isSeparator() || a->property("tlvr_command").toInt() != command) continue;
    QWidget* button = bar->widgetForAction(a);
    return button ? button->geometry().left() : -1;
  }
  return -1;
}

int toolbar_left_in_window(int window, int slot) {
  Window_Record* w = find_window(window);
  if (!w || !w->toolbars.count(slot)) return -1;
  QCoreApplication::processEvents();
  QToolBar* bar = w->toolbars[slot].bar;
  // Counted from the window's frame, so it can be compared with toolbar_rect but not with
  // toolbar_button_left.
  return bar->mapTo(w->frame.get(), QPoint(0, 0)).x();
}

std::array<int, 4> toolbar_rect(int window, int slot) {
  Window_Record* w = find_window(window);
  if (!w || !w->toolbars.count(slot)) return {};
  QCoreApplication::processEvents();
  QToolBar* bar = w->toolbars[slot].bar;
  const QPoint at = bar->mapTo(w->frame.get(), QPoint(0, 0));
  return {at.x(), at.y(), bar->width(), bar->height()};
}

int toolbar_overflow(int window, int slot) {
  Window_Record* w = find_window(window);
  if (!w || !w->toolbars.count(slot)) return 0;
  QToolBar* bar = w->toolbars[slot].bar;
  QCoreApplication::processEvents();
  if (QLayout* layout = bar->layout()) layout->activate();
  int hidden = 0;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    QWidget* button = bar->widgetForAction(a);
    // right() is the last pixel inside the button. On a bar of 200, a button at 180 with width 20
    // ends at 199 and fits; one pixel further it is counted. Buttons the program itself hides are
    // left out above.
    if (!button || !button->isVisible() || button->geometry().right() >= bar->width()) ++hidden;
  }
  return hidden;
}

std::vector<std::string> menu_titles(int window) {
  Window_Record* w = find_window(window);
  auto* main = w ? qobject_cast<QMainWindow*>(w->frame.get()) : nullptr;
  // The menu number is tested before menuBar() is called, because QMainWindow creates an empty
  // menu bar when it has none.
  if (!main || w->menu_id == 0) return {};
  std::vector<std::string> titles;
  for (QAction* a : main->menuBar()->actions()) titles.push_back(to_std(a->text()));
  return titles;
}

bool window_on_top(int window) {
  Window_Record* w = find_window(window);
  return w && (w->frame->windowFlags() & Qt::WindowStaysOnTopHint);
}

int client_dialog(int window) {
  Window_Record* w = find_window(window);
  return w ? w->client_dialog : 0;
}

void move_divider(int window, int pixels) {
  Window_Record* w = find_window(window);
  if (!w || !w->splitter) {
    failure("move divider: window " + std::to_string(window) + " is not split");
    return;
  }
  QList<int> sizes = w->splitter->sizes();
  int total = sizes.value(0) + sizes.value(1);
  // The first pane gets the pixels asked for and the second the rest: 200 of 600 leaves 400. A
  // request beyond the total gives the second pane 0 and not a negative size.
  w->splitter->setSizes({pixels, std::max(0, total - pixels)});
  QCoreApplication::processEvents();
}

int divider_position(int window) {
  Window_Record* w = find_window(window);
  // -1 means that the window is not split; 0 is a divider pushed all the way to the start.
  return w && w->splitter ? w->splitter->sizes().value(0) : -1;
}

int queued_messages() { return static_cast<int>(kit().queue.size()); }

const std::vector<Process_Record>& processes() { return session().processes; }
void run_processes(bool run) { session().run_processes = run; }
// Queues the outcome of a program that started and ended with this status and output. It is used
// only while processes are not really run.
void script_start(int exit_status, const std::string& output) {
  session().scripted_starts.push_back(hook::Start_Outcome{true, exit_status, output});
}
// The leading false says that the program never started, which is not the same as a start that
// ended badly.
void script_start_failure() { session().scripted_starts.push_back(hook::Start_Outcome{false, StatusAbnormalEnd, {}}); }
int palette_colour(int number) { return InfoGrPalette(number); }
const std::vector<std::string>& help_pages() { return session().help_pages; }
void show_help_pages(bool show) { session().show_help = show; }

std::string help_window_text() {
  Kit_State& k = kit();
  if (!k.help_window) return std::string();
  auto* browser = k.help_window->findChild<QTextBrowser*>("tlvr_help_browser");
  return browser ? to_std(browser->toPlainText()) : std::string();
}

std::array<int, 4> window_frame(int window) {
  Window_Record* w = find_window(window);
  if (!w || !w->frame) return {};
  // For a top-level window Qt's x() and y() include the window manager's border, while width() and
  // height() do not.
  return {w->frame->x(), w->frame->y(), w->frame->width(), w->frame->height()};
}

std::vector<std::string> screen_faults() {
  // The screen the windows are to open whole on.
  constexpr int screen_width = 1280;
  constexpr int screen_height = 1024;
  QCoreApplication::processEvents();
  std::vector<std::string> faults;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (QLayout* layout = top->layout()) layout->activate();
    // The size with title bar and border, since those have to fit on the screen too.
    const QSize size = top->frameGeometry().size();
    if (size.width() > screen_width || size.height() > screen_height)
      faults.push_back("the window \"" + to_std(top->windowTitle()) + "\" is " + std::to_string(size.width()) + "x" +
                       std::to_string(size.height()) + " pixels, larger than a screen of " +
                       std::to_string(screen_width) + "x" + std::to_string(screen_height));
  }
  for (const auto& [id, d] : kit().dialogs) {
    if (!d.dialog || !d.dialog->isVisible()) continue;
    QWidget* dialog = d.dialog.get();
    QWidget* top = dialog->window();
    const std::string name = "dialog " + std::to_string(id);
    // Only a dialog placed inside another window is compared with it; one that is a window of its
    // own was measured in the loop above.
    if (top != dialog) {
      const QRect rect(dialog->mapTo(top, QPoint(0, 0)), dialog->size());
      if (!top->rect().contains(rect))
        faults.push_back(name + " (" + rect_text(rect) + ") reaches outside its window \"" +
                         to_std(top->windowTitle()) + "\" (" + rect_text(top->rect()) + ")");
    }
    for (const std::string& fault : layout_faults(id)) faults.push_back(name + ": " + fault);
  }
  return faults;
}

namespace {

// A text's width as the canvas draws it at that size, a fraction of the width.
float drawn_text_width(const Draw_Item& item, QSize size) {
  const QFont font = text_font(item, size.width(), size.height());
  // Text metrics depend on the resolution of the device, so an image is given in place of the
  // screen; its size of one pixel does not matter.
  const QImage device(1, 1, QImage::Format_RGB32);  // the canvas's kind of device
  // A text of 60 pixels on a canvas 400 wide gives 0.15.
  return static_cast<float>(QFontMetricsF(font, &device).horizontalAdvance(to_qt(item.text)) / size.width());
}

std::vector<Drawn_Item> drawn_items_of(const Draw_Target& target, QSize size) {
  std::vector<Drawn_Item> out;
  for (const Draw_Item& item : target.items) {
    Drawn_Item d;
    d.shape = item.shape;
    // Stored points count downward from the top and reported ones upward from the bottom, so a y
    // of 0.25 comes out as 0.75.
    for (const QPointF& p : item.points)
      d.points.push_back({static_cast<float>(p.x()), static_cast<float>(1.0 - p.y())});
    const QColor& c = item.style.colour;
    // Red in the lowest byte, then green, then blue: full green alone gives 256 * 255 = 65280.
    d.colour = c.red() + 256 * c.green() + 65536 * c.blue();
    d.line_width = item.style.line_width;
    d.line_type = item.style.line_type;
    d.filled = item.style.fill != FillOutline;
    d.text = item.text;
    if (item.shape == ShapeText) {
      d.text_width = drawn_text_width(item, size);
      // Set only for a text with a font family of its own, and at least 1; for other texts it
      // keeps its default.
      if (!item.font_family.empty()) d.text_points = std::max(1.0f, item.font_points);
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

std::vector<Drawn_Item> drawn_items(int window) {
  Window_Record* w = find_window(window);
  if (!w) return {};
  // The size serves only to measure texts; points are fractions and do not depend on it.
  return drawn_items_of(w->target, canvas_size(*w));
}

std::vector<Drawn_Item> drawn_bitmap_items(int handle) {
  auto it = kit().bitmaps.find(handle);
  if (it == kit().bitmaps.end()) return {};
  // At least 1 each way, because text widths are divided by the width.
  return drawn_items_of(it->second.target, QSize(std::max(1, it->second.width), std::max(1, it->second.height)));
}

bool render_window_png(int window, const std::string& filename) {
  Window_Record* w = find_window(window);
  if (!w) return false;
  // Brings the canvases up to date first, so that what was drawn since the last painting is in the
  // picture.
  refresh_canvases();
  return write_image_png(w->frame->grab().toImage(), filename);
}

bool render_canvas_png(int window, const std::string& filename) {
  Window_Record* w = find_window(window);
  if (!w) return false;
  QSize size = canvas_size(*w);
  // Draws the recorded items afresh at the canvas's size, without menu, bars or other widgets, so
  // it differs from render_window_png in content and size.
  return write_image_png(render_target(w->target, size.width(), size.height()), filename);
}

bool render_dialog_png(int dialog, const std::string& filename) {
  auto it = kit().dialogs.find(dialog);
  if (it == kit().dialogs.end()) return false;
  return write_image_png(it->second.dialog->grab().toImage(), filename);
}

std::array<int, 4> grid_cell_rect(int dialog, int grid, int column, int row) {
  auto d = kit().dialogs.find(dialog);
  if (d == kit().dialogs.end()) return {};
  int keep = kit().current_dialog;
  kit().current_dialog = dialog;
  Field_Record* f = current_field(grid, FieldGrid);
  kit().current_dialog = keep;
  if (!f) return {};
  QTableWidget* t = f->grid->table;
  QTableWidgetItem* item = t->item(row - 1, column - 1);
  if (!item) return {};
  // Cut to the part in view: a cell scrolled out altogether gives zeros, and one at the edge only
  // its visible strip.
  QRect r = t->visualItemRect(item).intersected(t->viewport()->rect());
  if (r.isEmpty()) return {};
  // From the grid's viewport to the dialog's coordinates, the same that field_rect reports.
  QPoint at = t->viewport()->mapTo(d->second.dialog.get(), r.topLeft());
  return {at.x(), at.y(), r.width(), r.height()};
}

int grid_cell_state(int dialog, int grid, int column, int row) {
  if (kit().dialogs.find(dialog) == kit().dialogs.end()) return -1;
  int keep = kit().current_dialog;
  kit().current_dialog = dialog;
  Field_Record* f = current_field(grid, FieldGrid);
  kit().current_dialog = keep;
  if (!f) return -1;
  QTableWidgetItem* item = f->grid->table->item(row - 1, column - 1);
  if (!item) return -1;
  // A role that was never set converts to 0, so a cell without a state of its own reads 0, while
  // -1 means that there is no such cell.
  return item->data(detail::grid_cell_state_role).toInt();
}

std::string grid_row_label(int dialog, int grid, int row) {
  if (kit().dialogs.find(dialog) == kit().dialogs.end()) return std::string();
  int keep = kit().current_dialog;
  kit().current_dialog = dialog;
  Field_Record* f = current_field(grid, FieldGrid);
  kit().current_dialog = keep;
  if (!f || row < 1 || row > f->grid->table->rowCount()) return std::string();
  QTableWidgetItem* header = f->grid->table->verticalHeaderItem(row - 1);
  // Qt numbers a row without a header item by itself; such a row reads as empty here, although a
  // number is drawn.
  return header ? to_std(header->text()) : std::string();
}

namespace {
// The grid of a loaded dialog, found as the program addresses it.
QTableWidget* dialog_grid(int dialog, int grid) {
  if (kit().dialogs.find(dialog) == kit().dialogs.end()) return nullptr;
  int keep = kit().current_dialog;
  kit().current_dialog = dialog;
  Field_Record* f = current_field(grid, FieldGrid);
  kit().current_dialog = keep;
  return f ? f->grid->table : nullptr;
}
QTableWidgetItem* dialog_grid_cell(int dialog, int grid, int column, int row) {
  QTableWidget* t = dialog_grid(dialog, grid);
  // The common range check for reading cells. Null also comes back for a cell inside the grid that
  // has no item, so callers cannot tell the two apart.
  if (!t || row < 1 || column < 1 || row > t->rowCount() || column > t->columnCount()) return nullptr;
  return t->item(row - 1, column - 1);
}
}  // namespace

std::string grid_cell_text(int dialog, int grid, int column, int row) {
  QTableWidgetItem* item = dialog_grid_cell(dialog, grid, column, row);
  if (!item) return std::string();
  // Either sign makes it a check cell. The stored check state still counts when the checkable flag
  // has been taken off the cell.
  if (item->flags().testFlag(Qt::ItemIsUserCheckable) || item->data(Qt::CheckStateRole).isValid())
    return item->checkState() == Qt::Checked ? "1" : "0";
  return to_std(item->text());
}

int grid_cell_colour(int dialog, int grid, int column, int row) {
  QTableWidgetItem* item = dialog_grid_cell(dialog, grid, column, row);
  // A cell without a brush of its own is drawn in the default colour; -1 keeps that apart from a
  // cell set to black.
  if (!item || item->foreground().style() == Qt::NoBrush) return -1;
  const QColor c = item->foreground().color();
  return IRGB(c.red(), c.green(), c.blue());
}

std::string grid_column_title(int dialog, int grid, int column) {
  QTableWidget* t = dialog_grid(dialog, grid);
  if (!t || column < 1 || column > t->columnCount()) return std::string();
  QTableWidgetItem* header = t->horizontalHeaderItem(column - 1);
  return header ? to_std(header->text()) : std::string();
}

std::array<int, 2> grid_size(int dialog, int grid) {
  QTableWidget* t = dialog_grid(dialog, grid);
  // Differs from an empty grid, which gives 0 rows. The rows come first, then the columns.
  if (!t) return {-1, -1};
  return {t->rowCount(), t->columnCount()};
}

bool render_bitmap_png(int handle, const std::string& filename) {
  auto it = kit().bitmaps.find(handle);
  if (it == kit().bitmaps.end()) return false;
  // Drawn at the bitmap's own size, so no window needs to be open.
  return write_image_png(render_target(it->second.target, it->second.width, it->second.height), filename);
}

}  // namespace driver
}  // namespace tlvr::gui_kit
