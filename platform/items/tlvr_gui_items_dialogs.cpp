// The item-record face's dialogs: a dialog built item by item from the
// program's records (buttons that close it with their codes, groups, push
// buttons with a routine, radio buttons, check boxes, edit fields of texts,
// integers with a spinner or formatted reals, list boxes, static texts and
// horizontal scroll bars) placed in dialog units, shown modal or returning at
// once, the items' change routines, message boxes and the choosers. The
// dialogs are the kit's dialogs, their fields numbered by item from 1, so the
// test driver answers them as any other.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_items_internal.h"

namespace tlvr::realwin {

namespace gk = tlvr::gui_kit;
using namespace detail;

namespace {

// A dialog of item records: the records it shows and how it was closed.
struct Item_Dialog {
  std::span<Dialog_t> records;
  int exit_code = 0;
  bool waiting = false;
  bool modal = true;
};

// The kit's dialog numbers of this face, above those of any resource file.
constexpr int FirstDialogNumber = 900000;
std::map<int, Item_Dialog>& open_dialogs() {
  static std::map<int, Item_Dialog>* dialogs = new std::map<int, Item_Dialog>();
  return *dialogs;
}
int next_dialog = FirstDialogNumber;

// Pixels of dialog units in a dialog's font, as the platform lays out its
// dialogs: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height, so that an item of the
// kit's sizes holds its text in whatever font the dialog shows. The
// toolkit's radio buttons, check boxes and edit fields need more than the
// text's height around it, so a vertical unit is also at least a tenth of
// such a row: a row of the usual ten units then holds any of them.
struct Unit_Pixels {
  int average_width = 4;
  int height = 8;  // eight vertical units
  int x(int units) const { return (units * average_width + 2) / 4; }
  int y(int units) const { return (units * height + 4) / 8; }
  // The pixels of a span of units from a place: items that meet in units
  // meet in pixels, whatever the rounding.
  int width(int from, int units) const { return x(from + units) - x(from); }
  int height_of(int from, int units) const { return y(from + units) - y(from); }
};

Unit_Pixels dialog_unit_pixels(const QFont& font) {
  const QFontMetrics metrics(font);
  QRadioButton radio(QStringLiteral("Mg"));
  QCheckBox check(QStringLiteral("Mg"));
  QLineEdit edit;
  radio.setFont(font);
  check.setFont(font);
  edit.setFont(font);
  const int row_height =
      std::max({radio.sizeHint().height(), check.sizeHint().height(), edit.sizeHint().height()});
  return {std::max(1, metrics.averageCharWidth()), std::max({1, metrics.height(), (row_height * 8 + 9) / 10})};
}

bool closes(int kind) { return kind == DI_OK || kind == DI_CANCEL || kind == DI_YES || kind == DI_NO; }

std::string closing_text(int kind) {
  switch (kind) {
    case DI_OK: return "OK";
    case DI_CANCEL: return "Cancel";
    case DI_YES: return "Yes";
    default: return "No";
  }
}

// The size an item takes when the record leaves it to the kit, dialog units.
QSize default_units(int kind) {
  switch (kind) {
    case DI_OK:
    case DI_CANCEL:
    case DI_YES:
    case DI_NO:
    case DI_PUSH: return QSize(50, 14);
    case DI_EDIT: return QSize(60, 10);
    case DI_LIST: return QSize(100, 48);
    case DI_GROUP: return QSize(140, 40);
    default: return QSize(120, 10);
  }
}

int edit_kind(const Dialog_t& item) {
  return (item.style & DS_INTEGER) ? gk::FieldInteger : (item.style & DS_REAL) ? gk::FieldReal : gk::FieldString;
}

kit::Field_Record* field_of(int dialog, int field) {
  auto d = kit::kit().dialogs.find(dialog);
  if (d == kit::kit().dialogs.end()) return nullptr;
  auto f = d->second.fields.find(field);
  return f == d->second.fields.end() ? nullptr : &f->second;
}

// The record takes what its widget shows.
void take_value(int dialog, Dialog_t& item) {
  kit::Field_Record* f = field_of(dialog, item.kit_field);
  if (!f) return;
  switch (item.kind) {
    case DI_RADIO:
    case DI_CHECK: item.value = static_cast<QAbstractButton*>(f->widget)->isChecked() ? 1 : 0; break;
    case DI_LIST: item.value = static_cast<QListWidget*>(f->widget)->currentRow() + 1; break;
    case DI_HSCROLL: item.value = static_cast<QSlider*>(f->widget)->value(); break;
    case DI_EDIT: {
      QString text = static_cast<QLineEdit*>(f->widget)->text();
      if (f->kind == gk::FieldString) {
        item.text = tlvr::text::cut_to(kit::to_std(text), 256);
      } else if (f->kind == gk::FieldInteger) {
        int v = 0;
        if (kit::parse_integer(text, v)) item.value = std::clamp(v, item.min, item.max);
        else kit::set_error(gk::ErrBadNumber);
      } else {
        double v = 0.0;
        if (kit::parse_number(text, v)) item.real = static_cast<float>(v);
        else kit::set_error(gk::ErrBadNumber);
      }
      break;
    }
    default: break;
  }
}

void take_values(int dialog) {
  auto it = open_dialogs().find(dialog);
  if (it == open_dialogs().end()) return;
  for (Dialog_t& item : it->second.records) take_value(dialog, item);
}

// The user changed an item: the records take the dialog's values and the
// item's routine runs.
void changed(int dialog, int index) {
  if (kit::program_is_changing_fields) return;
  auto it = open_dialogs().find(dialog);
  if (it == open_dialogs().end() || index < 0 || index >= static_cast<int>(it->second.records.size())) return;
  take_values(dialog);
  Dialog_t& item = it->second.records[static_cast<std::size_t>(index)];
  if (item.change) {
    Dialog_Routine routine = item.change;
    routine(dialog, item);
  }
}

void unload(int dialog) {
  auto it = open_dialogs().find(dialog);
  if (it != open_dialogs().end()) {
    for (Dialog_t& item : it->second.records) item.kit_dialog = item.kit_field = 0;
    open_dialogs().erase(it);
  }
  kit::unload_dialog(dialog);
}

// A closing button: the modal wait ends, a dialog that returned at once goes.
void closed(int dialog, int code) {
  auto it = open_dialogs().find(dialog);
  if (it == open_dialogs().end()) return;
  Item_Dialog& d = it->second;
  d.exit_code = code;
  take_values(dialog);
  if (d.waiting) {
    d.waiting = false;
    return;
  }
  if (!d.modal) unload(dialog);
}

}  // namespace

void close_dialog(int dialog) {
  if (open_dialogs().count(dialog) == 0) return;
  closed(dialog, IDCANCEL);
}

namespace {

// Shows the record's values in its widget.
void show_item(kit::Field_Record& f, const Dialog_t& item) {
  kit::Changing_Fields changing;
  switch (item.kind) {
    case DI_OK:
    case DI_CANCEL:
    case DI_YES:
    case DI_NO:
      static_cast<QPushButton*>(f.widget)->setText(
          kit::to_qt(item.label.empty() ? closing_text(item.kind) : item.label));
      break;
    case DI_PUSH: static_cast<QPushButton*>(f.widget)->setText(kit::to_qt(item.label)); break;
    case DI_GROUP: static_cast<QGroupBox*>(f.widget)->setTitle(kit::to_qt(item.label)); break;
    case DI_STATIC: static_cast<QLabel*>(f.widget)->setText(kit::to_qt(item.label.empty() ? item.text : item.label)); break;
    case DI_RADIO:
    case DI_CHECK: {
      auto* b = static_cast<QAbstractButton*>(f.widget);
      b->setText(kit::to_qt(item.label));
      b->setChecked(item.value != 0);
      break;
    }
    case DI_LIST: {
      auto* list = static_cast<QListWidget*>(f.widget);
      list->clear();
      for (const auto& e : item.entries) list->addItem(kit::to_qt(e));
      list->setCurrentRow(item.value - 1);
      break;
    }
    case DI_HSCROLL: {
      auto* bar = static_cast<QSlider*>(f.widget);
      bar->setRange(item.min, std::max(item.min, item.max));
      bar->setSingleStep(std::max(1, item.step));
      bar->setPageStep(std::max(1, item.step));
      bar->setValue(item.value);
      break;
    }
    case DI_EDIT: {
      auto* edit = static_cast<QLineEdit*>(f.widget);
      if (f.kind == gk::FieldInteger) {
        if (auto* spin = qobject_cast<QSpinBox*>(edit->parentWidget())) {
          spin->setRange(item.min, std::max(item.min, item.max));
          spin->setSingleStep(std::max(1, item.step));
          spin->setValue(item.value);
        }
      } else if (f.kind == gk::FieldReal) {
        edit->setText(kit::to_qt(kit::format_real(item.real, item.format, true, true)));
      } else {
        edit->setText(kit::to_qt(item.text));
      }
      break;
    }
    default: break;
  }
  bool enabled = (item.style & DS_DISABLED) == 0;
  QWidget* shown = f.kind == gk::FieldInteger && f.widget->parentWidget() ? f.widget->parentWidget() : f.widget;
  shown->setEnabled(enabled);
  f.state = enabled ? gk::FieldEnabled : gk::FieldDisabled;
}

// Where an item lies in its dialog, pixels: at its place in dialog units
// (below the items before it when the record leaves the place to the kit),
// of its size in dialog units or the kit's. An item never gets less than its
// text needs where the text sets its size: a push button, and the height of
// a row of text, a radio button or a check box; one whose width is the
// kit's is as wide as its text.
QRect item_rect(const Unit_Pixels& units, const Dialog_t& item, const QWidget* placed, int next_y) {
  const QSize size = default_units(item.kind);
  const int left = item.x >= 0 ? item.x : 7;
  int w = units.width(left, item.width > 0 ? item.width : size.width());
  int h = item.y >= 0 ? units.height_of(item.y, item.height > 0 ? item.height : size.height())
                      : units.y(item.height > 0 ? item.height : size.height());
  const QSize needed = placed->sizeHint();
  const bool button = qobject_cast<const QPushButton*>(placed) != nullptr;
  const bool text_row = item.kind == DI_STATIC || item.kind == DI_RADIO || item.kind == DI_CHECK;
  if (button || text_row) h = std::max(h, needed.height());
  if (button || (text_row && item.width <= 0)) w = std::max(w, needed.width());
  const int y = item.y >= 0 ? units.y(item.y) : next_y;
  return {units.x(left), y, w, h};
}

// The widget of one item, placed in the dialog; none for a kind the kit has not.
QWidget* build_item(int dialog, QDialog* box, const Unit_Pixels& units, Dialog_t& item, int index, int& next_y,
                QButtonGroup*& radios, int& radio_runs) {
  kit::Field_Record f;
  QWidget* placed = nullptr;
  if (item.kind != DI_RADIO) radios = nullptr;
  switch (item.kind) {
    case DI_OK:
    case DI_CANCEL:
    case DI_YES:
    case DI_NO:
    case DI_PUSH: {
      auto* button = new QPushButton(box);
      button->setAutoDefault(false);
      if (item.style & DS_DEFAULT) button->setDefault(true);
      f.kind = gk::FieldButton;
      f.widget = placed = button;
      int code = item.kind;
      bool closing = closes(item.kind);
      QObject::connect(button, &QPushButton::clicked, [dialog, index, code, closing](bool) {
        if (closing) closed(dialog, code);
        else changed(dialog, index);
      });
      break;
    }
    case DI_GROUP:
      f.kind = 0;
      f.widget = placed = new QGroupBox(box);
      break;
    case DI_STATIC:
      f.kind = gk::FieldLabel;
      f.widget = placed = new QLabel(box);
      break;
    case DI_RADIO:
    case DI_CHECK: {
      QAbstractButton* button = nullptr;
      if (item.kind == DI_RADIO) {
        button = new QRadioButton(box);
        if (!radios) {  // consecutive radio buttons form one group
          radios = new QButtonGroup(box);
          ++radio_runs;
        }
        radios->addButton(button);
        f.kind = gk::FieldRadio;
        f.radio_group = radio_runs;  // the number the kit's radio queries compare
      } else {
        button = new QCheckBox(box);
        f.kind = gk::FieldCheckBox;
      }
      f.widget = placed = button;
      QObject::connect(button, &QAbstractButton::clicked, [dialog, index](bool) { changed(dialog, index); });
      break;
    }
    case DI_LIST: {
      auto* list = new QListWidget(box);
      f.kind = gk::FieldList;
      f.widget = placed = list;
      QObject::connect(list, &QListWidget::currentRowChanged, [dialog, index](int) { changed(dialog, index); });
      break;
    }
    case DI_HSCROLL: {
      auto* bar = new QSlider(Qt::Horizontal, box);
      f.kind = gk::FieldTrackbar;
      f.widget = placed = bar;
      QObject::connect(bar, &QSlider::valueChanged, [dialog, index](int) { changed(dialog, index); });
      break;
    }
    case DI_EDIT: {
      f.kind = edit_kind(item);
      QLineEdit* edit = nullptr;
      if (f.kind == gk::FieldInteger) {
        auto* spin = new QSpinBox(box);
        spin->setKeyboardTracking(true);
        edit = spin->findChild<QLineEdit*>();
        placed = spin;
      } else {
        edit = new QLineEdit(box);
        placed = edit;
      }
      f.widget = edit;
      QObject::connect(edit, &QLineEdit::textChanged, [dialog, index](const QString&) { changed(dialog, index); });
      break;
    }
    default:
      kit::set_error(gk::ErrFieldKind);
      return nullptr;
  }
  if (item.font != 0) placed->setFont(qt_font(font_data(item.font)));
  item.kit_dialog = dialog;
  item.kit_field = index + 1;
  kit::Field_Record& stored = kit::kit().dialogs[dialog].fields[index + 1];
  stored = f;
  show_item(stored, item);
  placed->setGeometry(item_rect(units, item, placed, next_y));
  next_y = std::max(next_y, placed->geometry().bottom() + 1 + units.y(4));
  return placed;
}

// The items a group frame holds: those after it in the records that begin
// inside it, or, for a frame whose height is the kit's, the run of them that
// begins within its width below its top (up to the next frame).
std::vector<std::size_t> framed_items(std::span<const Dialog_t> records, std::size_t group) {
  const Dialog_t& g = records[group];
  const QSize size = default_units(DI_GROUP);
  const int left = g.x >= 0 ? g.x : 7, top = std::max(0, g.y);
  const int right = left + (g.width > 0 ? g.width : size.width());
  const int bottom = top + (g.height > 0 ? g.height : size.height());
  std::vector<std::size_t> held;
  for (std::size_t i = group + 1; i < records.size(); ++i) {
    const Dialog_t& item = records[i];
    if (item.kind == DI_GROUP || item.x < 0 || item.y < 0) break;
    const bool across = item.x >= left && item.x < right;
    const bool down = g.height > 0 ? item.y >= top && item.y < bottom : item.y >= top;
    if (across && down) held.push_back(i);
    else if (g.height <= 0) break;
  }
  return held;
}

// A label, radio button or check box whose text is wider than the record
// gives it takes what its text needs of the room at its right, up to the
// next item of its row (or the dialog's edge, which grows); a static text,
// or one whose width is the kit's, ends before that item when its text
// allows, so that a label never lies over the field it names.
void widen_to_texts(std::span<const Dialog_t> records, const std::vector<QWidget*>& widgets,
                    const Unit_Pixels& units) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int kind = records[i].kind;
    if (!widgets[i] || (kind != DI_STATIC && kind != DI_RADIO && kind != DI_CHECK)) continue;
    const QRect at = widgets[i]->geometry();
    const int needed = widgets[i]->sizeHint().width();
    const bool kit_width = records[i].width <= 0 || kind == DI_STATIC;
    if (!kit_width && needed <= at.width()) continue;
    int room = at.left() + std::max(needed, at.width());
    for (std::size_t j = 0; j < records.size(); ++j) {
      if (j == i || !widgets[j]) continue;
      const QRect other = widgets[j]->geometry();
      const bool held = records[j].kind == DI_GROUP && other.contains(at.topLeft());
      if (held || other.left() <= at.left() || other.bottom() < at.top() || other.top() > at.bottom()) continue;
      room = std::min(room, other.left() - units.x(5));
    }
    const int w = kit_width ? std::max(needed, std::min(at.width(), room - at.left()))
                            : std::max(at.width(), std::min(needed, room - at.left()));
    widgets[i]->resize(w, at.height());
  }
}

// The items the kit placed below those before them stay below the frames
// that grew over them, and so do the kit's items after them.
void keep_below_frames(std::span<const Dialog_t> records, const std::vector<QWidget*>& widgets,
                       const Unit_Pixels& units) {
  int shift = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!widgets[i] || records[i].y >= 0) continue;
    QRect at = widgets[i]->geometry().translated(0, shift);
    for (std::size_t g = 0; g < records.size(); ++g) {
      if (g == i || records[g].kind != DI_GROUP || !widgets[g]) continue;
      const QRect frame = widgets[g]->geometry();
      if (frame.intersects(at) && !frame.contains(at)) {
        const int down = frame.bottom() + 1 + units.y(4) - at.top();
        shift += down;
        at.translate(0, down);
      }
    }
    widgets[i]->move(at.topLeft());
  }
}

// Each group frame grows to enclose the items it holds, with room for its
// title above them and a margin around them.
void enclose_framed_items(std::span<const Dialog_t> records, const std::vector<QWidget*>& widgets,
                          const Unit_Pixels& units) {
  for (std::size_t g = 0; g < records.size(); ++g) {
    if (records[g].kind != DI_GROUP || !widgets[g]) continue;
    QRect held;
    for (std::size_t i : framed_items(records, g))
      if (widgets[i]) held |= widgets[i]->geometry();
    if (held.isNull()) continue;
    QWidget* frame = widgets[g];
    const QMargins border = frame->contentsMargins();  // the title stands in the top one
    const int margin = units.x(3);
    frame->setGeometry(frame->geometry() | held.adjusted(-border.left() - margin, -border.top() - units.y(1),
                                                         border.right() + margin, border.bottom() + units.y(3)));
  }
}

}  // namespace

void set_dialog_item(Dialog_t& item, Dialog_t values) {
  values.label = tlvr::text::cut_to(values.label, 128);
  values.text = tlvr::text::cut_to(values.text, 256);
  values.kit_dialog = item.kit_dialog;
  values.kit_field = item.kit_field;
  if (values.step < 1) values.step = 1;
  item = std::move(values);
}

int dialog_box(std::span<Dialog_t> records, const std::string& title, int parent, float x, float y, int width,
               int height, int font, bool return_at_once) {
  initialize_realwin();
  kit::Kit_State& k = kit::kit();
  int id = next_dialog++;
  Item_Dialog& state = open_dialogs()[id];
  state.records = records;
  state.modal = !return_at_once;
  kit::Dialog_Record& d = k.dialogs[id];
  d.id = id;
  d.title = title;
  // The box stays the kit's to delete, whichever window it belongs to.
  (void)parent;
  auto* box = new QDialog();
  d.dialog.reset(box);
  box->setProperty("tlvr_dialog", id);
  box->setWindowTitle(kit::to_qt(title));
  if (font != 0) box->setFont(qt_font(font_data(font)));
  const Unit_Pixels units = dialog_unit_pixels(box->font());
  int next_y = units.y(7);
  QButtonGroup* radios = nullptr;
  int radio_runs = 0;
  std::vector<QWidget*> widgets(records.size(), nullptr);
  {
    kit::Changing_Fields changing;
    for (std::size_t i = 0; i < records.size(); ++i)
      widgets[i] = build_item(id, box, units, records[i], static_cast<int>(i), next_y, radios, radio_runs);
  }
  // Enter presses the button the program marks as the default, else OK;
  // Escape closes the box as Cancel does (the rejection below).
  auto is_button = [](const Dialog_t& r) { return closes(r.kind) || r.kind == DI_PUSH; };
  const bool marked = std::any_of(records.begin(), records.end(),
                                  [&](const Dialog_t& r) { return is_button(r) && (r.style & DS_DEFAULT); });
  auto ok = std::find_if(records.begin(), records.end(), [](const Dialog_t& r) { return r.kind == DI_OK; });
  if (!marked && ok != records.end())
    if (kit::Field_Record* f = field_of(id, ok->kit_field)) static_cast<QPushButton*>(f->widget)->setDefault(true);
  // Texts widen within the frames as they enclose their items; the frames
  // then enclose the widened items.
  enclose_framed_items(records, widgets, units);
  widen_to_texts(records, widgets, units);
  enclose_framed_items(records, widgets, units);
  keep_below_frames(records, widgets, units);
  // The box takes the size asked in dialog units, and grows to hold its items.
  const QRect items = box->childrenRect();
  const int w = std::max(width > 0 ? units.x(width) : 0, items.right() + 1 + units.x(7));
  const int h = std::max(height > 0 ? units.y(height) : 0, items.bottom() + 1 + units.y(7));
  box->setFixedSize(std::max(1, w), std::max(1, h));
  QSize screen(gk::WInfoScreen(gk::ScreenWidth), gk::WInfoScreen(gk::ScreenHeight));
  box->move(static_cast<int>(x * static_cast<float>(screen.width())), static_cast<int>(y * static_cast<float>(screen.height())));
  QObject::connect(box, &QDialog::rejected, [id] { closed(id, IDCANCEL); });
  box->setWindowModality(return_at_once ? Qt::NonModal : Qt::ApplicationModal);
  box->show();
  d.shown = true;
  if (return_at_once) return id;

  gk::hook::Prompt_Info info;
  info.kind = gk::hook::PromptDialog;
  info.title = title;
  info.dialog = id;
  gk::hook::Prompt_Reply reply;
  open_dialogs()[id].waiting = true;
  if (kit::answer_prompt(info, reply)) {
    // A responder may have closed the dialog with a click of its own.
    auto it = open_dialogs().find(id);
    if (it != open_dialogs().end() && it->second.waiting) {
      it->second.waiting = false;
      it->second.exit_code = reply.button;
    }
  } else {
    while (open_dialogs().count(id) && open_dialogs()[id].waiting) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      kit::refresh_canvases();
    }
  }
  int code = IDCANCEL;
  auto it = open_dialogs().find(id);
  if (it != open_dialogs().end()) {
    take_values(id);
    code = it->second.exit_code;
  }
  unload(id);
  return code;
}

void update_dialog_item_s(Dialog_t& item) {
  kit::Field_Record* f = field_of(item.kit_dialog, item.kit_field);
  if (!f || !open_dialogs().count(item.kit_dialog)) {
    kit::set_error(gk::ErrNoSuchDialog);
    return;
  }
  show_item(*f, item);
}

// ---- message boxes and choosers

int message_box(const std::string& text, const std::string& title, int style) {
  struct Set {
    int buttons;
    std::vector<int> answers;
  };
  Set set{gk::OKOnly, {IDOK}};
  switch (style & 0x0F) {
    case MB_OKCANCEL: set = {gk::OKCancel, {IDOK, IDCANCEL}}; break;
    case MB_YESNOCANCEL: set = {gk::YesNoCancel, {IDYES, IDNO, IDCANCEL}}; break;
    case MB_YESNO: set = {gk::YesNo, {IDYES, IDNO}}; break;
    default: break;
  }
  int icon = 0;
  switch (style & 0xF0) {
    case MB_ICONSTOP: icon = gk::StopIcon; break;
    case MB_ICONQUESTION: icon = gk::QuestionIcon; break;
    case MB_ICONEXCLAMATION: icon = gk::ExclamationIcon; break;
    case MB_ICONINFORMATION: icon = gk::InformationIcon; break;
    default: break;
  }
  gk::WMessageBox(set.buttons, icon, 1, text, title);
  int pressed = gk::WInfoDialog(gk::ExitButtonCommon);
  if (pressed < 1 || pressed > static_cast<int>(set.answers.size())) pressed = static_cast<int>(set.answers.size());
  return set.answers[static_cast<std::size_t>(pressed - 1)];
}

namespace {

// The name a chooser opens with: the file, in the directory when it names none.
std::string start_name(const std::string& file, const std::string& directory) {
  std::string name(tlvr::text::trimmed(file));
  std::string folder(tlvr::text::trimmed(directory));
  if (folder.empty() || std::filesystem::path(name).has_parent_path()) return name;
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

bool get_open_file_name(std::string& file, const std::string& title, const std::string& directory,
                        const std::string& filter, int flags) {
  std::string name = start_name(file, directory);
  gk::WSelectFile(filter, gk::LoadDialog, name, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return false;
  std::error_code ec;
  if ((flags & OFN_FILEMUSTEXIST) && !std::filesystem::is_regular_file(name, ec)) return false;
  file = name;
  return true;
}

bool get_save_file_name(std::string& file, const std::string& title, const std::string& directory,
                        const std::string& filter, int flags) {
  std::string name = start_name(file, directory);
  int kit_flags = gk::SaveDialog | gk::DirChange | ((flags & OFN_OVERWRITEPROMPT) ? gk::PromptOn : 0);
  gk::WSelectFile(filter, kit_flags, name, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return false;
  file = name;
  return true;
}

int choose_color(int colour, const std::string& title) {
  int chosen = colour & 0xFFFFFF;
  gk::WSelectColour(chosen, title);
  return gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK ? chosen : -1;
}

}  // namespace tlvr::realwin
