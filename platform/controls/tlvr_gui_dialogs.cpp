// Resource dialogs: load from the program's resources by number, show modal,
// modeless or semi-modeless, put and get field values, field states and
// ranges, the push button that closed a modal dialog, and the kit's last
// error after a field that does not read as a number.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <type_traits>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace detail {

// While this is true field_changed_by_user drops its messages, so that values set by the program
// do not come back to it as input of the user.
bool program_is_changing_fields = false;

// Climbs from a tab page to the dialog that holds it; a parent of 0 marks the top. The limit of 16
// steps ends the climb even if parents formed a ring, and exceeds the nesting load_with_pages
// allows. A dialog that is not loaded is returned as given.
int top_dialog(int dialog) {
  Kit_State& k = kit();
  for (int depth = 0; depth < 16; ++depth) {
    auto it = k.dialogs.find(dialog);
    if (it == k.dialogs.end() || it->second.parent == 0) break;
    dialog = it->second.parent;
  }
  return dialog;
}

// The message names the top dialog even when the field lies on a tab page. The field number goes
// into both values, and x and y carry column and row.
void field_changed_by_user(int dialog, int field, int column, int row) {
  if (program_is_changing_fields) return;
  Win_Message m;
  m.win = top_dialog(dialog);
  m.value1 = field;
  m.value2 = field;
  m.x = column;
  m.y = row;
  push_message(FieldChanged, m);
}

// A press has two outcomes. If the top dialog is waiting in WDialogShow, the button becomes its
// exit button and clearing modal_waiting ends the wait, with no message sent; otherwise the
// program gets a PushButton message. A button on a tab page acts for the dialog around it.
void dialog_button_pressed(int dialog, int button) {
  Kit_State& k = kit();
  dialog = top_dialog(dialog);
  auto it = k.dialogs.find(dialog);
  if (it == k.dialogs.end()) return;
  Dialog_Record& d = it->second;
  if (d.modal_waiting) {
    d.exit_button = button;
    d.modal_waiting = false;
    return;
  }
  Win_Message m;
  m.win = dialog;
  m.value1 = button;
  push_message(PushButton, m);
}

// Sets no error when nothing is loaded; current_dialog_or_error adds that for calls that need a
// dialog.
Dialog_Record* current_dialog_record() {
  Kit_State& k = kit();
  auto it = k.dialogs.find(k.current_dialog);
  return it == k.dialogs.end() ? nullptr : &it->second;
}

int entry_count(const Field_Record& f) {
  if (f.kind == FieldMenu) return static_cast<QComboBox*>(f.widget)->count();
  if (f.kind == FieldList) return static_cast<QListWidget*>(f.widget)->count();
  return 0;
}

// Entries count from 1 and Qt's rows from 0, so entry 3 selects row 2, and entry 0 becomes -1,
// which selects nothing. Callers check the upper limit with entry_count.
void select_entry(Field_Record& f, int entry) {
  if (f.kind == FieldMenu) static_cast<QComboBox*>(f.widget)->setCurrentIndex(entry - 1);
  if (f.kind == FieldList) static_cast<QListWidget*>(f.widget)->setCurrentRow(entry - 1);
}

// Accepts Fortran's D exponent and a leading plus, neither of which from_chars takes: "+1.5D3" is
// read as "1.5e3", 1500. The whole text must be used up, so "12 abc" fails, and infinities and NaN
// are refused. After a failure value may already hold the part that was read, so callers pass a
// local variable or overwrite it.
bool parse_number(const QString& text, double& value) {
  std::string s(text::stripped(to_std(text)));
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

bool parse_integer(const QString& text, int& value) {
  std::string s(text::stripped(to_std(text)));
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Text left over after the digits fails, so "3.0" and "1e3" are no integers; a number too large
  // for an int sets ec and fails too.
  return ec == std::errc() && end == s.data() + s.size();
}

// A format that does not work and no format at all give the shortest text
// that reads back as the value (as a float for single precision).
std::string format_real(double value, const std::string& format, bool strip, bool single) {
  if (!text::stripped(format).empty()) {
    fortran_io::init_err_fortran_io();
    std::string s = single ? fortran_io::fmt(format, static_cast<float>(value)) : fortran_io::fmt(format, value);
    bool failed = fortran_io::fortran_io_error;
    // Reset once more so that a format that failed here does not show up as an error of the
    // program's own later input or output.
    fortran_io::init_err_fortran_io();
    if (!failed) return strip ? std::string(text::stripped(s)) : s;
  }
  char buffer[64];
  // The value is narrowed before it is written, so the float 0.1 appears as "0.1" and not with the
  // extra digits of its double.
  auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

Dialog_Record* current_dialog_or_error() {
  Dialog_Record* d = current_dialog_record();
  if (!d) set_error(ErrNoSuchDialog);
  return d;
}

// Finds a field of the current dialog or, failing that, of its tab pages, and sets the error
// itself, so callers just return on nullptr. A field of the dialog itself wins over one with the
// same number on a page. A kind of 0 accepts any field.
Field_Record* current_field(int field, int kind_wanted) {
  Dialog_Record* d = current_dialog_or_error();
  if (!d) return nullptr;
  auto it = d->fields.find(field);
  if (it == d->fields.end()) {
    // A control of one of its tab pages (and their pages in turn).
    std::vector<int> pages = d->pages;
    // The list grows while it is walked, hence the index instead of iterators: with pages 10 and
    // 20, where 10 holds page 11, it becomes 10, 20, 11. Outer pages are thus searched before
    // inner ones.
    for (std::size_t i = 0; i < pages.size() && it == d->fields.end(); ++i) {
      auto page = kit().dialogs.find(pages[i]);
      if (page == kit().dialogs.end()) continue;
      auto found = page->second.fields.find(field);
      if (found != page->second.fields.end()) {
        // d moves along with it, because an iterator may only be compared with the end of its own
        // map, as the tests in the loop and after it do.
        d = &page->second;
        it = found;
      } else {
        pages.insert(pages.end(), page->second.pages.begin(), page->second.pages.end());
      }
    }
  }
  if (it == d->fields.end()) {
    set_error(ErrNoSuchField);
    return nullptr;
  }
  if (kind_wanted != 0 && it->second.kind != kind_wanted) {
    set_error(ErrFieldKind);
    return nullptr;
  }
  return &it->second;
}

}  // namespace detail

using namespace detail;

namespace {

bool holds_text(int kind) {
  return kind == FieldString || kind == FieldInteger || kind == FieldReal;
}

bool holds_entries(int kind) { return kind == FieldMenu || kind == FieldList; }

// The entry chosen in a menu or list, from 1; 0 when none is.
int chosen_entry(const Field_Record& f) {
  if (f.kind == FieldMenu) return static_cast<QComboBox*>(f.widget)->currentIndex() + 1;
  return static_cast<QListWidget*>(f.widget)->currentRow() + 1;
}

// Callers hold a Changing_Fields around this. Qt makes the first item added to an empty combo box
// the current one, so WDialogPutMenu sets the wanted entry afterwards.
void replace_entries(Field_Record& f, const std::vector<std::string>& entries) {
  if (f.kind == FieldMenu) {
    auto* combo = static_cast<QComboBox*>(f.widget);
    combo->clear();
    for (const auto& e : entries) combo->addItem(to_qt(e));
  } else {
    auto* list = static_cast<QListWidget*>(f.widget);
    list->clear();
    for (const auto& e : entries) list->addItem(to_qt(e));
  }
}

QString widget_text(const Field_Record& f) {
  switch (f.kind) {
    case FieldLabel: return static_cast<QLabel*>(f.widget)->text();
    case FieldString:
      // A string field is either a box of several lines or a line edit, depending on the
      // resource's line count; the cast tells which.
      if (auto* box = qobject_cast<QPlainTextEdit*>(f.widget)) return box->toPlainText();
      return static_cast<QLineEdit*>(f.widget)->text();
    case FieldInteger:
    case FieldReal: return static_cast<QLineEdit*>(f.widget)->text();
    case FieldCheckBox:
    case FieldRadio:
    case FieldButton: return static_cast<QAbstractButton*>(f.widget)->text();
    case FieldMenu: return static_cast<QComboBox*>(f.widget)->currentText();
    case FieldList: {
      auto* list = static_cast<QListWidget*>(f.widget);
      return list->currentItem() ? list->currentItem()->text() : QString();
    }
    default: {
      QString text;
      more_control_text(f, text);
      return text;
    }
  }
}

// Only kinds that show a plain text are written; other kinds stay as they are.
void set_widget_text(Field_Record& f, const QString& text) {
  switch (f.kind) {
    case FieldLabel: static_cast<QLabel*>(f.widget)->setText(text); break;
    case FieldString:
      if (auto* box = qobject_cast<QPlainTextEdit*>(f.widget)) {
        box->setPlainText(text);
        break;
      }
      static_cast<QLineEdit*>(f.widget)->setText(text);
      break;
    case FieldInteger:
    case FieldReal: static_cast<QLineEdit*>(f.widget)->setText(text); break;
    case FieldCheckBox:
    case FieldRadio:
    case FieldButton: static_cast<QAbstractButton*>(f.widget)->setText(text); break;
    default: break;
  }
}

// The field of a form row as a box of widgets side by side, made from what
// the row holds (its field, or the control that spans it).
QHBoxLayout* row_box(QLayoutItem* field) {
  if (auto* box = field ? qobject_cast<QHBoxLayout*>(field->layout()) : nullptr) return box;
  // The row's first box. A row that has had something placed beside it already holds one, which
  // was returned above and is filled further.
  auto* box = new QHBoxLayout();
  box->setContentsMargins(0, 0, 0, 0);
  QWidget* first = field ? field->widget() : nullptr;
  if (first) box->addWidget(first);
  // A control that does not widen (a swatch, a box) keeps its size, and
  // what comes beside it stands next to it.
  if (!first || !(first->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)) box->addStretch(1);
  // This deletes only the layout item; the widget it pointed to lives on in the box. takeRow
  // handed the item over, so nobody else would free it.
  delete field;
  return box;
}

void add_to_row_box(QHBoxLayout* box, QWidget* widget) {
  const int last = box->count() - 1;
  const bool stretched = last >= 0 && box->itemAt(last)->spacerItem();
  // A control that widens (a text field beside its label) takes the room
  // the row kept for what comes beside it.
  if (stretched && (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)) {
    delete box->takeAt(last);
    box->addWidget(widget);
    return;
  }
  // Keeps the stretch last: a button added to a swatch and a stretch goes in between them. Without
  // a stretch, -1 appends the widget.
  box->insertWidget(stretched ? last : -1, widget);
}

// Widgets put at the right of the form's last row, in its box.
void place_beside(QFormLayout* form, const std::vector<QWidget*>& widgets) {
  const int row = form->rowCount() - 1;
  if (row < 0) return;
  // takeRow removes the row but keeps its widgets, so the row can be put back at the same place
  // with a box as its field.
  QFormLayout::TakeRowResult taken = form->takeRow(row);
  QHBoxLayout* box = row_box(taken.fieldItem);
  for (QWidget* w : widgets) add_to_row_box(box, w);
  QWidget* label = taken.labelItem ? taken.labelItem->widget() : nullptr;
  // The label's widget was read from this item just before, so the item may go only now.
  delete taken.labelItem;
  if (label)
    form->insertRow(row, label, box);
  else
    form->insertRow(row, box);
}

// The form's last row (a control marked BESIDE) moved to the right of the
// row before it: its label, then its field.
void merge_last_row(QFormLayout* form) {
  const int row = form->rowCount() - 1;
  // With a single row there is nothing to stand beside, so the control keeps its own row.
  if (row < 1) return;
  QFormLayout::TakeRowResult taken = form->takeRow(row);
  std::vector<QWidget*> widgets;
  // Label before field, so that they read in this order from left to right. The pointers are
  // collected before the items that lead to them are deleted.
  if (taken.labelItem && taken.labelItem->widget()) widgets.push_back(taken.labelItem->widget());
  if (taken.fieldItem && taken.fieldItem->widget()) widgets.push_back(taken.fieldItem->widget());
  delete taken.labelItem;
  delete taken.fieldItem;
  // With the last row taken out, the row before it has become the last, which is the one
  // place_beside works on.
  place_beside(form, widgets);
}

// A dialog of the kit. Escape closes a dialog of its own window as its
// Cancel button does. A dialog shown inside something else (the client area
// or dialog pane of a window, a page of a tab control) is no dialog to close:
// Escape goes on to what holds it, which closes the dialog around a page and
// leaves a main window's content as it is. Nor is a modeless dialog that
// stands for the program's main window (no window of the program is open)
// closed by Escape: only its close box ends it.
class Kit_Dialog : public QDialog {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && !closes_on_escape()) {
      // An ignored key event goes on to the parent widget, whereas QDialog's own handler would
      // reject this dialog.
      event->ignore();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  bool closes_on_escape() const {
    // False for tab pages, which load_with_pages turns into plain widgets.
    if (!isWindow()) return false;
    const Kit_State& k = kit();
    const auto it = k.dialogs.find(property("tlvr_dialog").toInt());
    // A dialog whose number is not among the loaded ones behaves like an ordinary QDialog and
    // closes.
    return it == k.dialogs.end() || it->second.mode != Modeless || !k.windows.empty();
  }
};

// Makes the dialog's widgets from its resource: a form for the controls and below it a row for the
// push buttons. Each control passes through the same steps, whose order matters: widget and
// signals, icon, fonts, merging into the row before, and last the copy of its record into
// d.fields. Handlers capture numbers and not records, because f ends with each turn of the loop.
void build_dialog(Dialog_Record& d, const Resource_Dialog& res) {
  auto* dialog = new Kit_Dialog();
  // The record owns the dialog, and the widgets made with it as parent are deleted with it.
  d.dialog.reset(dialog);
  dialog->setProperty("tlvr_dialog", res.id);
  dialog->setWindowTitle(to_qt(res.title));
  auto* outer = new QVBoxLayout(dialog);
  auto* form = new QFormLayout();
  auto* buttons = new QHBoxLayout();
  outer->addLayout(form);
  outer->addLayout(buttons);
  std::map<int, QButtonGroup*> groups;
  int id = res.id;
  for (const auto& c : res.controls) {
    Field_Record f;
    f.kind = c.kind;
    f.has_range = c.has_range;
    f.low = c.low;
    f.high = c.high;
    f.radio_group = c.radio_group;
    int field = c.id;
    switch (c.kind) {
      case FieldLabel:
        f.widget = new QLabel(to_qt(c.label), dialog);
        form->addRow(f.widget);
        break;
      case FieldString:
        if (c.lines > 0) {
          // A box of text: reports laid out in columns keep them in a
          // fixed-pitch face, and long lines scroll rather than wrap.
          auto* box = new QPlainTextEdit(dialog);
          box->setLineWrapMode(QPlainTextEdit::NoWrap);
          box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
          const QFontMetrics metrics(box->font());
          box->setMinimumHeight(metrics.lineSpacing() * c.lines + 2 * box->frameWidth() +
                                static_cast<int>(box->document()->documentMargin() * 2));
          f.widget = box;
          f.label = new QLabel(to_qt(c.label), dialog);
          form->addRow(f.label, box);
          // textChanged also fires when the program sets the text, so such calls need a
          // Changing_Fields. The line edits below use textEdited, which only the user's typing
          // emits.
          QObject::connect(box, &QPlainTextEdit::textChanged, [id, field] { field_changed_by_user(id, field); });
          break;
        }
        // A string field without a line count is a line edit like the number fields.
        [[fallthrough]];
      case FieldInteger:
      case FieldReal: {
        auto* edit = new QLineEdit(dialog);
        // A number field shows a number of nine digits whole, also in a row
        // beside other controls.
        if (c.kind != FieldString)
          edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(9, QLatin1Char('0'))) + 12);  // + frame and margins
        f.widget = edit;
        f.label = new QLabel(to_qt(c.label), dialog);
        form->addRow(f.label, edit);
        QObject::connect(edit, &QLineEdit::textEdited, [id, field](const QString&) { field_changed_by_user(id, field); });
        break;
      }
      case FieldCheckBox: {
        auto* box = new QCheckBox(to_qt(c.label), dialog);
        f.widget = box;
        form->addRow(box);
        // clicked, unlike toggled, is not emitted by setChecked, so values put by the program stay
        // unreported.
        QObject::connect(box, &QCheckBox::clicked, [id, field](bool) { field_changed_by_user(id, field); });
        break;
      }
      case FieldRadio: {
        auto* radio = new QRadioButton(to_qt(c.label), dialog);
        f.widget = radio;
        // A reference into the map, so that the group made for the first button is found again by
        // the next ones. Without groups, Qt would treat all radio buttons of the same parent as
        // one set.
        QButtonGroup*& group = groups[c.radio_group];
        if (!group) group = new QButtonGroup(dialog);
        group->addButton(radio);
        // The first button of a group starts checked, so a new dialog has one choice made in each
        // group.
        if (group->buttons().size() == 1) radio->setChecked(true);
        form->addRow(radio);
        QObject::connect(radio, &QRadioButton::clicked, [id, field](bool) { field_changed_by_user(id, field); });
        break;
      }
      case FieldMenu: {
        auto* combo = new QComboBox(dialog);
        for (const auto& item : c.items) combo->addItem(to_qt(item));
        f.widget = combo;
        f.label = new QLabel(to_qt(c.label), dialog);
        form->addRow(f.label, combo);
        QObject::connect(combo, &QComboBox::activated, [id, field](int) { field_changed_by_user(id, field); });
        break;
      }
      case FieldList: {
        auto* list = new QListWidget(dialog);
        for (const auto& item : c.items) list->addItem(to_qt(item));
        f.widget = list;
        f.label = new QLabel(to_qt(c.label), dialog);
        form->addRow(f.label, list);
        QObject::connect(list, &QListWidget::itemClicked, [id, field](QListWidgetItem*) { field_changed_by_user(id, field); });
        break;
      }
      case FieldButton: {
        auto* button = new QPushButton(to_qt(c.label), dialog);
        // By default the push buttons of a QDialog become the default button when they have the
        // focus; turning that off leaves the choice to WDialogShow.
        button->setAutoDefault(false);
        f.widget = button;
        if (c.beside) {
          button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
          // Placed in the form's last row at once, which is why merge_last_row further down leaves
          // push buttons out.
          place_beside(form, {button});
        } else {
          buttons->addWidget(button);
        }
        QObject::connect(button, &QPushButton::clicked, [id, field](bool) { dialog_button_pressed(id, field); });
        break;
      }
      default:
        build_more_control(f, c, id, dialog, form);
        break;
    }
    // These three kinds are the ones whose widget is a QAbstractButton; a picture field loads its
    // bitmap in build_more_control.
    if (c.bitmap != 0 && (c.kind == FieldCheckBox || c.kind == FieldRadio || c.kind == FieldButton)) {
      QPixmap picture = QPixmap::fromImage(bitmap_resource_image(c.bitmap));
      auto* button = static_cast<QAbstractButton*>(f.widget);
      button->setIcon(QIcon(picture));
      // Without this the icon would be shrunk to the style's default icon size.
      button->setIconSize(picture.size());
    }
    if (c.fixed && f.widget) {
      QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      // The system's fixed-pitch font has a size of its own; the widget's former size is kept, so
      // that only the face changes.
      font.setPointSizeF(f.widget->font().pointSizeF());
      f.widget->setFont(font);
    }
    // Comes after the fixed-pitch step and starts from the widget's present font, so a control
    // marked both ways gets both.
    if (c.bold && f.widget) {
      QFont font = f.widget->font();
      font.setBold(true);
      f.widget->setFont(font);
    }
    if (c.beside && c.kind != FieldButton) merge_last_row(form);
    // Number 0 marks a control the program never addresses: it is shown but gets no record.
    if (field != 0) d.fields[field] = f;
  }
  // Escape and the window's close box answer as the Cancel button.
  QObject::connect(dialog, &QDialog::rejected, [id] {
    Kit_State& k = kit();
    auto it = k.dialogs.find(id);
    if (it == k.dialogs.end()) return;
    // Cleared before the press is reported, since the rejection has already hidden the dialog.
    it->second.shown = false;
    dialog_button_pressed(id, IdCancel);
  });
}

void apply_state(Field_Record& f, int state) {
  f.state = state;
  f.widget->setVisible(state != FieldHidden);
  if (f.label) f.label->setVisible(state != FieldHidden);
  // A hidden field stays enabled, so only FieldDisabled switches a widget off here. Read-only text
  // fields remain enabled and are locked below; other widgets are then disabled after all.
  f.widget->setEnabled(state == FieldEnabled || state == FieldReadOnly || state == FieldHidden);
  if (auto* edit = qobject_cast<QLineEdit*>(f.widget)) {
    // Set for each state, so that leaving FieldReadOnly unlocks the field again.
    edit->setReadOnly(state == FieldReadOnly);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(f.widget)) {
    box->setReadOnly(state == FieldReadOnly);
  } else if (state == FieldReadOnly) {
    // Boxes and lists have no read-only look: they take no input.
    f.widget->setEnabled(false);
  }
}

template <class Number>
void get_number(int field, int kind, Number& value) {
  Field_Record* f = current_field(field, kind);
  if (!f) return;
  double v = 0.0;
  bool ok = false;
  if constexpr (std::is_same_v<Number, int>) {
    int i = 0;
    ok = parse_integer(widget_text(*f), i);
    // A double holds every int exactly, so one range check serves both number types.
    v = i;
  } else {
    ok = parse_number(widget_text(*f), v);
  }
  if (!ok) {
    set_error(ErrBadNumber);
    return;
  }
  // value is written only after text and range have passed: with a range of 1 to 10, a text of
  // "12" gives ErrOutOfRange and the caller's variable keeps what it had.
  if (f->has_range && (v < f->low || v > f->high)) {
    set_error(ErrOutOfRange);
    return;
  }
  value = static_cast<Number>(v);
}

template <class Real>
void put_real(int field, Real value, const std::string& format) {
  Field_Record* f = current_field(field, FieldReal);
  if (!f) return;
  Changing_Fields changing;
  // Blanks from the format's width are stripped for the field. The number is not checked against
  // the range, which get_number does when it is read back.
  set_widget_text(*f, to_qt(format_real(value, format, true, std::is_same_v<Real, float>)));
}

// A range set by the program replaces the resource's; low above high takes
// the range away.
void set_range(int field, int kind, double low, double high) {
  Field_Record* f = current_field(field, kind);
  if (!f) return;
  // A text already in the field is not touched; the new range counts when the value is next read
  // or stepped.
  f->has_range = low <= high;
  f->low = low;
  f->high = high;
}

}  // namespace

namespace detail {

// Removes a dialog with its pages, innermost first. A page's widget is owned by its own record but
// is also a Qt child of the tab control, so deleting the outer dialog first would destroy the page
// under its record, which would then delete it a second time.
void unload_dialog(int dialog) {
  Kit_State& k = kit();
  auto it = k.dialogs.find(dialog);
  if (it == k.dialogs.end()) return;
  // A copy, because the recursive calls change the table of dialogs.
  std::vector<int> pages = it->second.pages;
  for (int page : pages)
    if (page != dialog) unload_dialog(page);
  // Looked up afresh, since the recursion may have erased this entry as well.
  it = k.dialogs.find(dialog);
  if (it != k.dialogs.end()) k.dialogs.erase(it);
  if (k.current_dialog == dialog) k.current_dialog = 0;
}

namespace {

// Builds a dialog and, into its tab controls, the page dialogs it names.
bool load_with_pages(int dialog, int parent, int depth) {
  const Resource_Dialog* res = find_dialog(program_resources(), dialog);
  // The depth limit ends a chain of dialogs that name one another as pages. An unknown number
  // fails before anything is unloaded, so existing dialogs are kept.
  if (!res || depth > 8) return false;
  Kit_State& k = kit();
  // Loading a dialog again starts it anew, so values entered earlier are gone.
  unload_dialog(dialog);
  Dialog_Record& d = k.dialogs[dialog];
  d.id = dialog;
  d.title = res->title;
  d.parent = parent;
  {
    Changing_Fields changing;
    build_dialog(d, *res);
  }
  // Adding the first page makes it current, which emits currentChanged; the user has not changed
  // anything at that point.
  Changing_Fields changing;
  for (const auto& c : res->controls) {
    if (c.kind != FieldTab) continue;
    auto* tabs = static_cast<QTabWidget*>(k.dialogs[dialog].fields[c.id].widget);
    for (int page : c.pages) {
      // A page that names its own dialog or cannot be loaded is left out, and the dialog still
      // loads without it.
      if (page == dialog || !load_with_pages(page, dialog, depth + 1)) continue;
      Dialog_Record& p = k.dialogs[page];
      k.dialogs[dialog].pages.push_back(page);
      // Turns the page from a window into a plain child widget, so that it is embedded and
      // Kit_Dialog leaves Escape to what holds it.
      p.dialog->setWindowFlags(Qt::Widget);
      tabs->addTab(p.dialog.get(), to_qt(p.title));
      p.dialog->setProperty("tlvr_page", page);
    }
  }
  return true;
}

}  // namespace

bool load_dialog(int dialog) { return load_with_pages(dialog, 0, 0); }

}  // namespace detail

void WDialogLoad(int dialog) {
  // Qt needs its application object before the first widget is made.
  ensure_application();
  // After a failure the current dialog remains the one it was. Pages loaded along the way do not
  // become current.
  if (!load_dialog(dialog)) {
    set_error(ErrNoSuchDialog);
    return;
  }
  kit().current_dialog = dialog;
}

void WDialogSelect(int dialog) {
  // Tab pages are in the same table, so a page can be selected as the current dialog too.
  if (!kit().dialogs.count(dialog)) {
    set_error(ErrNoSuchDialog);
    return;
  }
  kit().current_dialog = dialog;
}

// Only Modal waits here for a button. The other modes return as soon as the dialog is shown, and
// their buttons arrive as PushButton messages.
void WDialogShow(int x, int y, int default_button, int mode) {
  Dialog_Record* d = current_dialog_or_error();
  if (!d) return;
  // Enter presses the default button the program names, else OK; Escape
  // answers as Cancel (the rejection of the box).
  auto it = d->fields.find(default_button);
  // A number that is missing or names something other than a push button falls back to OK.
  if (it == d->fields.end() || it->second.kind != FieldButton) it = d->fields.find(IdOk);
  if (it != d->fields.end() && it->second.kind == FieldButton)
    static_cast<QPushButton*>(it->second.widget)->setDefault(true);
  // If either coordinate is negative, the placing is left to Qt and the window system.
  if (x >= 0 && y >= 0) d->dialog->move(x, y);
  d->mode = mode;
  // Every mode but Modeless blocks the program's other windows, also the one that returns at once.
  d->dialog->setWindowModality(mode == Modeless ? Qt::NonModal : Qt::ApplicationModal);
  d->dialog->show();
  d->shown = true;
  if (mode != Modal) return;

  // From here on the dialog is found by its number, because events handled during the wait may
  // unload it and leave d pointing at nothing.
  int id = d->id;
  hook::Prompt_Info info;
  info.kind = hook::PromptDialog;
  info.title = d->title;
  info.dialog = id;
  hook::Prompt_Reply reply;
  Kit_State& k = kit();
  d->exit_button = 0;
  // Set before answer_prompt, so that a click made while it runs is taken as the answer and not
  // sent as a message.
  d->modal_waiting = true;
  if (answer_prompt(info, reply)) {
    // A responder may close the dialog with a click of its own.
    auto found = k.dialogs.find(id);
    // modal_waiting still set means that no button was pressed meanwhile, so the reply's button
    // counts; otherwise the press already recorded stands.
    if (found != k.dialogs.end() && found->second.modal_waiting) found->second.exit_button = reply.button;
  } else {
    // Sleeps until events come in, then tests again. The loop ends when dialog_button_pressed
    // clears the flag or the dialog is unloaded; count comes first, because the index operator
    // would create a missing entry.
    while (k.dialogs.count(id) && k.dialogs[id].modal_waiting) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      refresh_canvases();
    }
  }
  auto found = k.dialogs.find(id);
  if (found != k.dialogs.end()) {
    found->second.shown = false;
    found->second.modal_waiting = false;
    found->second.dialog->hide();
  }
}

void WDialogHide() {
  Dialog_Record* d = current_dialog_or_error();
  if (!d) return;
  // The dialog stays loaded, so its fields can still be read and it can be shown again.
  d->dialog->hide();
  d->shown = false;
}

void WDialogUnload(int dialog) {
  Kit_State& k = kit();
  // A negative number stands for the current dialog.
  int id = dialog < 0 ? k.current_dialog : dialog;
  if (!k.dialogs.count(id)) {
    set_error(ErrNoSuchDialog);
    return;
  }
  unload_dialog(id);
}

void WDialogTitle(const std::string& title) {
  Dialog_Record* d = current_dialog_or_error();
  if (!d) return;
  d->title = title;
  d->dialog->setWindowTitle(to_qt(title));
}

void WDialogPutString(int field, const std::string& text) {
  Field_Record* f = current_field(field);
  if (!f) return;
  // Menus and lists take their entries from WDialogPutMenu and their choice from WDialogPutOption.
  if (holds_entries(f->kind)) {
    set_error(ErrFieldKind);
    return;
  }
  Changing_Fields changing;
  set_widget_text(*f, to_qt(text));
}

void WDialogGetString(int field, std::string& text) {
  Field_Record* f = current_field(field);
  if (!f) return;
  // Works for any kind of field: a menu gives its chosen entry, a check box its caption, a
  // trackbar its number.
  text = to_std(widget_text(*f));
}

void WDialogPutInteger(int field, int value) {
  Field_Record* f = current_field(field, FieldInteger);
  if (!f) return;
  Changing_Fields changing;
  set_widget_text(*f, QString::number(value));
}

void WDialogGetInteger(int field, int& value) { get_number(field, FieldInteger, value); }

void WDialogPutReal(int field, float value, const std::string& format) { put_real(field, value, format); }

// Float and double share the kind FieldReal: the text is read and checked as a double, and
// narrowed only when stored.
void WDialogGetReal(int field, float& value) { get_number(field, FieldReal, value); }

void WDialogPutDouble(int field, double value, const std::string& format) { put_real(field, value, format); }

void WDialogGetDouble(int field, double& value) { get_number(field, FieldReal, value); }

void WDialogPutCheckBox(int field, int checked) {
  Field_Record* f = current_field(field, FieldCheckBox);
  if (!f) return;
  Changing_Fields changing;
  static_cast<QCheckBox*>(f->widget)->setChecked(checked != 0);
}

void WDialogGetCheckBox(int field, int& checked) {
  Field_Record* f = current_field(field, FieldCheckBox);
  if (!f) return;
  checked = static_cast<QCheckBox*>(f->widget)->isChecked() ? 1 : 0;
}

void WDialogPutRadioButton(int field) {
  Field_Record* f = current_field(field, FieldRadio);
  if (!f) return;
  Changing_Fields changing;
  // The button's group releases the one that was checked before.
  static_cast<QRadioButton*>(f->widget)->setChecked(true);
}

// Any button of a group may be named; the answer is the number of the one checked in that group,
// or 0 if none is.
void WDialogGetRadioButton(int field, int& selected) {
  Field_Record* f = current_field(field, FieldRadio);
  if (!f) return;
  // The group lies in the dialog or tab page that holds the button.
  const Dialog_Record* holder = current_dialog_record();
  // current_field has found the field, so there is a current dialog and holder is not null. The
  // pages are then walked as current_field does, to reach the same record.
  std::vector<int> pages = holder->pages;
  for (std::size_t i = 0; i < pages.size() && !holder->fields.count(field); ++i) {
    auto page = kit().dialogs.find(pages[i]);
    if (page == kit().dialogs.end()) continue;
    if (page->second.fields.count(field)) holder = &page->second;
    else pages.insert(pages.end(), page->second.pages.begin(), page->second.pages.end());
  }
  selected = 0;
  // Group numbers are compared only within this holder, since build_dialog makes separate groups
  // for each dialog.
  for (const auto& [id, other] : holder->fields)
    if (other.kind == FieldRadio && other.radio_group == f->radio_group &&
        static_cast<QRadioButton*>(other.widget)->isChecked())
      selected = id;
}

void WDialogPutOption(int field, int entry) {
  Field_Record* f = current_field(field);
  if (!f) return;
  if (!holds_entries(f->kind)) {
    set_error(ErrFieldKind);
    return;
  }
  // 0 is allowed and clears the choice.
  if (entry < 0 || entry > entry_count(*f)) {
    set_error(ErrOutOfRange);
    return;
  }
  Changing_Fields changing;
  select_entry(*f, entry);
}

void WDialogPutMenu(int field, const std::vector<std::string>& entries, int selected) {
  Field_Record* f = current_field(field);
  if (!f) return;
  if (!holds_entries(f->kind)) {
    set_error(ErrFieldKind);
    return;
  }
  {
    Changing_Fields changing;
    replace_entries(*f, entries);
  }
  // The choice is checked against the new entries: with three entries, a selected of 4 sets
  // ErrOutOfRange, but the entries have been replaced by then.
  WDialogPutOption(field, selected);
}

void WDialogGetMenu(int field, int& entry) {
  std::string unused;
  WDialogGetMenu(field, entry, unused);
}

void WDialogGetMenu(int field, int& entry, std::string& text) {
  Field_Record* f = current_field(field);
  if (!f) return;
  if (!holds_entries(f->kind)) {
    set_error(ErrFieldKind);
    return;
  }
  entry = chosen_entry(*f);
  // Without a choice entry is 0 and the text is emptied.
  text = entry > 0 ? to_std(widget_text(*f)) : std::string();
}

void WDialogFieldState(int field, int state) {
  Field_Record* f = current_field(field);
  if (!f) return;
  // One comparison at each end suffices only as long as the state constants run without gaps from
  // FieldDisabled to FieldHidden.
  if (state < FieldDisabled || state > FieldHidden) {
    set_error(ErrOutOfRange);
    return;
  }
  apply_state(*f, state);
}

int WInfoFieldState(int field) {
  Field_Record* f = current_field(field);
  // -1 means no such field, and current_field has then set the error too.
  return f ? f->state : -1;
}

void WDialogRangeInteger(int field, int low, int high) { set_range(field, FieldInteger, low, high); }

void WDialogRangeReal(int field, double low, double high) { set_range(field, FieldReal, low, high); }

bool WInfoFieldRange(int field, double& low, double& high) {
  Field_Record* f = current_field(field);
  // A field without a range is a normal answer and sets no error; low and high are left alone.
  if (!f || (f->kind != FieldInteger && f->kind != FieldReal) || !f->has_range) return false;
  low = f->low;
  high = f->high;
  return true;
}

// Empties the value only; the field's state and range stay. Radio buttons and push buttons match
// none of the cases and end in ErrFieldKind.
void WDialogClearField(int field) {
  Field_Record* f = current_field(field);
  if (!f) return;
  Changing_Fields changing;
  if (holds_text(f->kind) || f->kind == FieldLabel) set_widget_text(*f, QString());
  else if (holds_entries(f->kind)) replace_entries(*f, {});
  else if (f->kind == FieldCheckBox) static_cast<QCheckBox*>(f->widget)->setChecked(false);
  else if (!clear_more_control(*f)) set_error(ErrFieldKind);
}

int WInfoDialog(int item) {
  Kit_State& k = kit();
  if (item == ExitButtonCommon) return k.exit_button_common;
  if (item == CurrentDialog) return k.current_dialog;
  if (item == ExitButton) {
    // The exit button belongs to each dialog, so this answers for the current one; after it is
    // unloaded the answer is 0.
    Dialog_Record* d = current_dialog_record();
    return d ? d->exit_button : 0;
  }
  return 0;
}

}  // namespace tlvr::gui_kit
