// Dialog controls beyond fields and buttons: tab controls of page dialogs,
// tree views, trackbars, progress bars, pictures and colour swatches, the
// colours of any control, and the text-to-number helpers of the programs.
#include <QEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace detail {

namespace {

// Number the program gave a tree item, kept as data of column 0. tree_item and WDialogGetTreeView
// read it from the same role and column, so the three must change together.
constexpr int ItemIdRole = Qt::UserRole;
// Object name by which WDialogSpinnerStepReal recognises a filter already attached to a field, so
// that a second call changes its steps.
constexpr const char* spinner_name = "tlvr_real_spinner";

// The decimals a number is written with in a text ("1.25" has 2).
int decimals_of(const std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return 0;
  // Counting stops at the first character that is not a digit, so an exponent adds nothing:
  // "1.5E3" has 1 decimal, and "5." has 0.
  std::size_t end = dot + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return static_cast<int>(end - dot - 1);
}

// The step is written in its shortest fixed form and its digits counted there: 0.25 gives 2, and
// so does -0.25. Fixed form matters, because a small step such as 0.00001 could otherwise come out
// with an exponent and no point, and count as 0 decimals.
int decimals_of(double step) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, step, std::chars_format::fixed);
  return decimals_of(std::string(buffer, result.ptr));
}

// The keys of a real field made a spinner: Up and Down step its value by
// the small step, Page Up and Page Down by the large one.
class Real_Spinner : public QObject {
 public:
  // The parent is the field's own widget, so Qt deletes this filter together with the field.
  Real_Spinner(QObject* parent, double small, double large) : QObject(parent) {
    setObjectName(spinner_name);
    set_steps(small, large);
  }
  void set_steps(double small, double large) {
    small_ = small;
    large_ = large;
  }

 protected:
  // Returning true keeps the four stepping keys from the line edit; any other event goes on to it.
  // A step of 0.0 stands for "not one of these keys", which works because WDialogSpinnerStepReal
  // admits only steps above zero.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const double step = key == Qt::Key_Up ? small_ : key == Qt::Key_Down ? -small_ : key == Qt::Key_PageUp ? large_
                        : key == Qt::Key_PageDown ? -large_ : 0.0;
    if (step == 0.0) return false;
    take_step(watched, step);
    return true;
  }

 private:
  double small_ = 1.0, large_ = 1.0;

  // The filter knows only the widget, so the field's record, and with it the dialog and field
  // numbers the message needs, is found by comparing widget pointers over all loaded dialogs. The
  // text keeps the larger count of decimals of old text and step: "1.5" stepped by 0.25 becomes
  // "1.75", and "2.50" stepped by 1 becomes "3.50".
  static void take_step(QObject* watched, double step) {
    for (auto& [id, dialog] : kit().dialogs)
      for (auto& [number, f] : dialog.fields) {
        if (f.widget != watched) continue;
        auto* edit = static_cast<QLineEdit*>(f.widget);
        if (edit->isReadOnly() || !edit->isEnabled()) return;
        double value = 0.0;
        const std::string text = to_std(edit->text());
        // An empty or unreadable text counts as the low end of the range, or as 0 without one, and
        // the step is still applied: with a range of 10 to 20 and a step of 1, Up gives 11, while
        // Down gives 9, which the clamp brings back to 10.
        if (!parse_number(edit->text(), value)) value = f.has_range ? f.low : 0.0;
        value += step;
        if (f.has_range) value = std::clamp(value, f.low, f.high);
        edit->setText(QString::number(value, 'f', std::max(decimals_of(text), decimals_of(step))));
        // setText does not emit textEdited, the signal build_dialog listens to, so the change has
        // to be reported here by hand.
        field_changed_by_user(id, number);
        return;
      }
  }
};

// Walks the whole tree, children of collapsed items included. At most one item can match, since
// WDialogInsertTreeViewItem refuses a number already in use.
QTreeWidgetItem* tree_item(QTreeWidget* tree, int item) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, ItemIdRole).toInt() == item) return *it;
  return nullptr;
}

// f.widget must already be the picture's label; build_more_control therefore sets it before its
// first call here.
void show_image(Field_Record& f, const QImage& image) {
  auto* label = static_cast<QLabel*>(f.widget);
  label->setPixmap(QPixmap::fromImage(image));
  label->adjustSize();
}

// The Window colour becomes visible only because the swatch was built with its background filled
// automatically.
void paint_swatch(QLabel* swatch, int rgb) {
  QPalette p = swatch->palette();
  p.setColor(QPalette::Window, colour_of(rgb));
  swatch->setPalette(p);
}

}  // namespace

// Makes the widget for a kind that build_dialog does not handle itself, and adds it as the form's
// last row, where merge_last_row expects it. For an unknown kind it returns false and leaves
// f.widget unset. The signal handlers capture the dialog and field numbers by value, because f is
// a local record of the caller that is copied into the dialog later.
bool build_more_control(Field_Record& f, const Resource_Control& c, int dialog, QDialog* parent, QFormLayout* form) {
  int field = c.id;
  QWidget* widget = nullptr;
  switch (c.kind) {
    case FieldGrid:
      widget = build_grid(f, c, dialog, parent);
      break;
    case FieldTab: {
      auto* tabs = new QTabWidget(parent);
      // currentChanged also fires when pages are added or the program switches them, so
      // load_with_pages and WDialogSetTab hold a Changing_Fields while they do so.
      QObject::connect(tabs, &QTabWidget::currentChanged, [dialog, field](int) { field_changed_by_user(dialog, field); });
      widget = tabs;
      break;
    }
    case FieldTreeView: {
      auto* tree = new QTreeWidget(parent);
      tree->setHeaderHidden(true);
      tree->setColumnCount(1);
      QObject::connect(tree, &QTreeWidget::itemSelectionChanged, [dialog, field] { field_changed_by_user(dialog, field); });
      widget = tree;
      break;
    }
    case FieldTrackbar: {
      auto* slider = new QSlider(Qt::Horizontal, parent);
      // The limits are shared with real fields and cut to whole numbers here, so 0.9 becomes 0.
      slider->setRange(static_cast<int>(c.low), static_cast<int>(c.high));
      slider->setTickPosition(c.tick > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
      slider->setTickInterval(c.tick);
      slider->setSingleStep(c.step);
      slider->setPageStep(c.page_step);
      QObject::connect(slider, &QSlider::valueChanged, [dialog, field](int) { field_changed_by_user(dialog, field); });
      widget = slider;
      break;
    }
    case FieldProgressBar: {
      auto* bar = new QProgressBar(parent);
      // Without a range in the resource the bar runs from 0 to 100.
      if (c.has_range) bar->setRange(static_cast<int>(c.low), static_cast<int>(c.high));
      else bar->setRange(0, 100);
      // A new QProgressBar stands below its minimum until a value is set; starting it at the
      // minimum lets WDialogGetProgressBar read a value inside the range.
      bar->setValue(bar->minimum());
      widget = bar;
      break;
    }
    case FieldPicture: {
      auto* picture = new QLabel(parent);
      picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // Set ahead of the common assignment below, because show_image reads it.
      f.widget = picture;
      if (c.bitmap != 0) show_image(f, bitmap_resource_image(c.bitmap));
      // Resource sizes are scaled by one and a half in whole numbers, multiplying first: 100
      // becomes 150 and 5 becomes 7.
      if (c.width > 0) picture->setMinimumSize(c.width * 3 / 2, c.height * 3 / 2);
      if (c.drawing) {
        // A drawing field: it grows with the dialog and tells the program
        // of the mouse over it and of its new sizes.
        picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Replaces the minimum set above, and keeps at least one pixel each way when the resource
        // gives no size.
        picture->setMinimumSize(std::max(1, c.width * 3 / 2), std::max(1, c.height * 3 / 2));
        picture->setMouseTracking(true);
        // The event filter is one object of the kit, so the label itself carries the numbers that
        // tell which drawing field it is.
        picture->setProperty("tlvr_drawing_dialog", dialog);
        picture->setProperty("tlvr_drawing_field", field);
        picture->installEventFilter(kit().event_filter.get());
      }
      widget = picture;
      break;
    }
    case FieldColour: {
      auto* swatch = new QLabel(parent);
      swatch->setAutoFillBackground(true);
      swatch->setFixedSize(40, 16);
      swatch->setFrameShape(QFrame::Box);
      paint_swatch(swatch, 0);
      widget = swatch;
      break;
    }
    default:
      return false;
  }
  f.widget = widget;
  // Without a label the widget spans the row and no label is recorded, which is why apply_state
  // tests f.label before using it.
  if (c.label.empty()) {
    form->addRow(widget);
  } else {
    f.label = new QLabel(to_qt(c.label), parent);
    form->addRow(f.label, widget);
  }
  return true;
}

// The text of the kinds that widget_text passes on. Trackbars, progress bars and swatches give
// their number in decimal; grids and pictures count as known but have an empty text. False leaves
// the text unchanged.
bool more_control_text(const Field_Record& f, QString& text) {
  switch (f.kind) {
    case FieldTab: {
      auto* tabs = static_cast<QTabWidget*>(f.widget);
      text = tabs->currentIndex() >= 0 ? tabs->tabText(tabs->currentIndex()) : QString();
      return true;
    }
    case FieldTreeView: {
      auto selected = static_cast<QTreeWidget*>(f.widget)->selectedItems();
      text = selected.isEmpty() ? QString() : selected.front()->text(0);
      return true;
    }
    case FieldTrackbar: text = QString::number(static_cast<QSlider*>(f.widget)->value()); return true;
    case FieldProgressBar: text = QString::number(static_cast<QProgressBar*>(f.widget)->value()); return true;
    case FieldColour: text = QString::number(f.rgb); return true;
    case FieldGrid:
    case FieldPicture: text = QString(); return true;
    default: return false;
  }
}

// Tab controls, trackbars and swatches have nothing to clear and return false, which
// WDialogClearField turns into ErrFieldKind.
bool clear_more_control(Field_Record& f) {
  switch (f.kind) {
    case FieldTreeView: static_cast<QTreeWidget*>(f.widget)->clear(); return true;
    case FieldGrid: clear_grid(*f.grid); return true;
    case FieldProgressBar: {
      auto* bar = static_cast<QProgressBar*>(f.widget);
      bar->setValue(bar->minimum());
      return true;
    }
    case FieldPicture: static_cast<QLabel*>(f.widget)->clear(); return true;
    default: return false;
  }
}

// Gives a null image both when the resource has no bytes and when they do not decode, so callers
// need only test isNull.
QImage bitmap_resource_image(int id) {
  std::string bytes = bitmap_resource_bytes(id);
  QImage image;
  if (!bytes.empty()) image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image;
}

}  // namespace detail

using namespace detail;

void WDialogFieldSize(int field, int& width, int& height) {
  Field_Record* f = current_field(field);
  if (!f || !f->widget) return;
  width = f->widget->width();
  height = f->widget->height();
}

// A negative colour leaves that half of the palette as it is. Line edits draw with the Text and
// Base roles, other widgets with WindowText and Window, so the role has to follow the widget's
// class.
void WDialogColour(int field, int foreground, int background) {
  Field_Record* f = current_field(field);
  if (!f) return;
  bool edit = qobject_cast<QLineEdit*>(f->widget) != nullptr;
  QPalette p = f->widget->palette();
  if (foreground >= 0) p.setColor(edit ? QPalette::Text : QPalette::WindowText, colour_of(foreground));
  if (background >= 0) {
    p.setColor(edit ? QPalette::Base : QPalette::Window, colour_of(background));
    // Many widgets do not paint their Window colour by themselves; without this the new background
    // would not show.
    f->widget->setAutoFillBackground(true);
  }
  f->widget->setPalette(p);
}

// ---- tab controls

namespace {

// The index of a page in its tab control; ErrNoSuchDialog and -1 when the
// control holds no such page.
int page_index(QTabWidget* tabs, int page) {
  auto it = kit().dialogs.find(page);
  // indexOf also answers -1 for a loaded dialog that belongs to another tab control, so such a
  // page is reported as missing too.
  int index = it == kit().dialogs.end() ? -1 : tabs->indexOf(it->second.dialog.get());
  if (index < 0) set_error(ErrNoSuchDialog);
  return index;
}

}  // namespace

void WDialogSetTab(int tab, int page) {
  Field_Record* f = current_field(tab, FieldTab);
  if (!f) return;
  auto* tabs = static_cast<QTabWidget*>(f->widget);
  int index = page_index(tabs, page);
  if (index < 0) return;
  Changing_Fields changing;
  tabs->setCurrentIndex(index);
}

void WDialogGetTab(int tab, int& page) {
  Field_Record* f = current_field(tab, FieldTab);
  if (!f) return;
  QWidget* shown = static_cast<QTabWidget*>(f->widget)->currentWidget();
  // load_with_pages stores this number on each page it adds. A tab control without pages gives 0.
  page = shown ? shown->property("tlvr_page").toInt() : 0;
}

void WDialogTabState(int tab, int page, int state) {
  Field_Record* f = current_field(tab, FieldTab);
  if (!f) return;
  if (state != FieldDisabled && state != FieldEnabled && state != FieldHidden) {
    set_error(ErrOutOfRange);
    return;
  }
  auto* tabs = static_cast<QTabWidget*>(f->widget);
  int index = page_index(tabs, page);
  if (index < 0) return;
  // Hiding the page in front makes Qt bring another one forward, which would otherwise be reported
  // as a change by the user.
  Changing_Fields changing;
  tabs->setTabVisible(index, state != FieldHidden);
  // Visible and enabled are set on every call, so FieldEnabled undoes an earlier hidden or
  // disabled state, whichever it was.
  tabs->setTabEnabled(index, state != FieldDisabled);
}

void WDialogTabText(int tab, int page, const std::string& text) {
  Field_Record* f = current_field(tab, FieldTab);
  if (!f) return;
  auto* tabs = static_cast<QTabWidget*>(f->widget);
  int index = page_index(tabs, page);
  if (index < 0) return;
  Changing_Fields changing;
  tabs->setTabText(index, to_qt(text));
}

// ---- tree views

void WDialogInsertTreeViewItem(int field, int reference, int mode, int item, const std::string& text) {
  Field_Record* f = current_field(field, FieldTreeView);
  if (!f) return;
  auto* tree = static_cast<QTreeWidget*>(f->widget);
  // TreeViewNoItem is refused as a number because WDialogGetTreeView returns it for "nothing
  // selected"; a number already in the tree is refused so that lookups stay unambiguous.
  if ((mode != TreeViewAfter && mode != TreeViewChild) || item == TreeViewNoItem || tree_item(tree, item)) {
    set_error(ErrOutOfRange);
    return;
  }
  // Held by a unique_ptr until the tree takes it over with release, so the item is freed when the
  // reference turns out to be missing.
  auto made = std::make_unique<QTreeWidgetItem>(QStringList{to_qt(text)});
  made->setData(0, ItemIdRole, item);
  Changing_Fields changing;
  // The first item of an empty tree has nothing to refer to, so reference and mode are ignored.
  if (tree->topLevelItemCount() == 0) {
    tree->addTopLevelItem(made.release());
    return;
  }
  QTreeWidgetItem* ref = tree_item(tree, reference);
  if (!ref) {
    set_error(ErrNoSuchItem);
    return;
  }
  // A child goes after its parent's existing children. An item placed "after" takes the index next
  // to its reference among the same siblings: after the first of three, at index 0, it gets index
  // 1 and the other two move to 2 and 3.
  if (mode == TreeViewChild) {
    ref->addChild(made.release());
  } else if (QTreeWidgetItem* parent = ref->parent()) {
    parent->insertChild(parent->indexOfChild(ref) + 1, made.release());
  } else {
    tree->insertTopLevelItem(tree->indexOfTopLevelItem(ref) + 1, made.release());
  }
}

void WDialogGetTreeView(int field, int& item, std::string& text) {
  Field_Record* f = current_field(field, FieldTreeView);
  if (!f) return;
  auto selected = static_cast<QTreeWidget*>(f->widget)->selectedItems();
  if (selected.isEmpty()) {
    item = TreeViewNoItem;
    text.clear();
    return;
  }
  item = selected.front()->data(0, ItemIdRole).toInt();
  text = to_std(selected.front()->text(0));
}

namespace {

// Lookup for the calls that name a field and an item. The error is already set when it returns
// nullptr, so callers only test the pointer.
QTreeWidgetItem* tree_item_or_error(int field, int item) {
  Field_Record* f = current_field(field, FieldTreeView);
  if (!f) return nullptr;
  QTreeWidgetItem* found = tree_item(static_cast<QTreeWidget*>(f->widget), item);
  if (!found) set_error(ErrNoSuchItem);
  return found;
}

}  // namespace

// The tree reports only changes of selection, so new text or an expanded branch needs no
// Changing_Fields.
void WDialogSetTreeViewString(int field, int item, const std::string& text) {
  if (QTreeWidgetItem* found = tree_item_or_error(field, item)) found->setText(0, to_qt(text));
}

void WDialogSetTreeViewState(int field, int item, int state) {
  if (state != TreeViewCollapsed && state != TreeViewExpanded) {
    set_error(ErrOutOfRange);
    return;
  }
  if (QTreeWidgetItem* found = tree_item_or_error(field, item)) found->setExpanded(state == TreeViewExpanded);
}

void WDialogGetTreeViewState(int field, int item, int& state) {
  if (QTreeWidgetItem* found = tree_item_or_error(field, item))
    state = found->isExpanded() ? TreeViewExpanded : TreeViewCollapsed;
}

// ---- trackbars and progress bars

namespace {

// A value for a slider or bar: ErrOutOfRange and false outside its range.
bool in_range(int value, int low, int high) {
  if (value >= low && value <= high) return true;
  set_error(ErrOutOfRange);
  return false;
}

// The control when low and high make a range.
Field_Record* field_for_range(int field, int kind, int low, int high) {
  Field_Record* f = current_field(field, kind);
  // Taking the smallest int as lower bound reduces the test to low <= high: 5 and 3 give
  // ErrOutOfRange, 4 and 4 pass. f is tested first, so an error set by current_field is not
  // replaced.
  return f && in_range(low, std::numeric_limits<int>::min(), high) ? f : nullptr;
}

}  // namespace

void WDialogRangeTrackbar(int field, int low, int high) {
  Field_Record* f = field_for_range(field, FieldTrackbar, low, high);
  if (!f) return;
  // A new range can move the slider's value, as from 80 to 50 when the range becomes 0 to 50, and
  // that emits valueChanged.
  Changing_Fields changing;
  static_cast<QSlider*>(f->widget)->setRange(low, high);
}

void WDialogStepsTrackbar(int field, int tick, int arrow, int page) {
  Field_Record* f = current_field(field, FieldTrackbar);
  if (!f) return;
  // A tick of 0 is allowed and means no marks. Everything is checked before the slider is touched,
  // so a refused call changes nothing.
  if (tick < 0 || arrow < 1 || page < 1) {
    set_error(ErrOutOfRange);
    return;
  }
  auto* slider = static_cast<QSlider*>(f->widget);
  slider->setTickPosition(tick > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
  slider->setTickInterval(tick);
  slider->setSingleStep(arrow);
  slider->setPageStep(page);
}

void WDialogPutTrackbar(int field, int value) {
  Field_Record* f = current_field(field, FieldTrackbar);
  if (!f) return;
  auto* slider = static_cast<QSlider*>(f->widget);
  // The slider would quietly pull the value into its range; checking first turns that into an
  // error and leaves the old value.
  if (!in_range(value, slider->minimum(), slider->maximum())) return;
  Changing_Fields changing;
  slider->setValue(value);
}

void WDialogGetTrackbar(int field, int& value) {
  if (Field_Record* f = current_field(field, FieldTrackbar)) value = static_cast<QSlider*>(f->widget)->value();
}

void WDialogRangeProgressBar(int field, int low, int high) {
  Field_Record* f = field_for_range(field, FieldProgressBar, low, high);
  if (!f) return;
  // Qt resets the bar when its current value falls outside the new range. No signal of the bar is
  // connected, so no Changing_Fields is needed.
  static_cast<QProgressBar*>(f->widget)->setRange(low, high);
}

void WDialogPutProgressBar(int field, int value) {
  Field_Record* f = current_field(field, FieldProgressBar);
  if (!f) return;
  auto* bar = static_cast<QProgressBar*>(f->widget);
  if (!in_range(value, bar->minimum(), bar->maximum())) return;
  bar->setValue(value);
  // The bar is painted at once: a long loop that sets it serves no messages.
  bar->repaint();
}

void WDialogGetProgressBar(int field, int& value) {
  if (Field_Record* f = current_field(field, FieldProgressBar)) value = static_cast<QProgressBar*>(f->widget)->value();
}

// ---- pictures and colour swatches

void WDialogPutImage(int field, int bitmap_resource) {
  Field_Record* f = current_field(field, FieldPicture);
  if (!f) return;
  QImage image = bitmap_resource_image(bitmap_resource);
  // A missing resource and one that does not decode give the same error, and the picture shown
  // before stays.
  if (image.isNull()) {
    set_error(ErrNoSuchItem);
    return;
  }
  show_image(*f, image);
}

void WDialogPutImageFile(int field, const std::string& filename) {
  Field_Record* f = current_field(field, FieldPicture);
  if (!f) return;
  QImageReader reader(to_qt(std::string(text::trimmed(filename))));
  QByteArray format = reader.format().toLower();
  QImage image;
  // Only the detected formats png and bmp are read. A file that cannot be opened has an empty
  // format and fails the same test, so all cases end in ErrFileAccess with the old picture kept.
  if ((format != "png" && format != "bmp") || !reader.read(&image)) {
    set_error(ErrFileAccess);
    return;
  }
  show_image(*f, image);
}

void WDialogPutBitmap(int field, int bitmap_handle) {
  Field_Record* f = current_field(field, FieldPicture);
  if (!f) return;
  auto it = kit().bitmaps.find(bitmap_handle);
  if (it == kit().bitmaps.end()) {
    set_error(ErrNoSuchWindow);
    return;
  }
  // The label receives a pixmap made now, so later drawing into the bitmap shows only after
  // another call.
  show_image(*f, render_target(it->second.target, it->second.width, it->second.height));
}

void WDialogPutColour(int field, int rgb) {
  Field_Record* f = current_field(field, FieldColour);
  if (!f) return;
  if (rgb < 0 || rgb > 0xFFFFFF) {
    set_error(ErrOutOfRange);
    return;
  }
  // The stored number is what WDialogGetColour and more_control_text return; the palette is only
  // its look, so both are set together.
  f->rgb = rgb;
  paint_swatch(static_cast<QLabel*>(f->widget), rgb);
}

void WDialogGetColour(int field, int& rgb) {
  if (Field_Record* f = current_field(field, FieldColour)) rgb = f->rgb;
}

// ---- text and numbers

void IRealToString(float value, std::string& text, const std::string& format) {
  // Blanks from the format's width are kept. As a float, 0.1 without a format gives "0.1"; widened
  // to double it would give 0.10000000149011612.
  text = format_real(value, format, false, true);
}

void IntegerToString(int value, std::string& text, const std::string& format) {
  if (!text::stripped(format).empty()) {
    // The error flag is shared by the whole program: it is reset before the call so that it tells
    // of this format only, and again afterwards so that a failure here does not linger.
    fortran_io::init_err_fortran_io();
    std::string s = fortran_io::fmt(format, value);
    bool failed = fortran_io::fortran_io_error;
    fortran_io::init_err_fortran_io();
    if (!failed) {
      text = s;
      return;
    }
  }
  text = std::to_string(value);
}

void IStringToReal(const std::string& text, float& value) {
  double v = 0.0;
  if (!parse_number(to_qt(text), v)) {
    set_error(ErrBadNumber);
    return;
  }
  value = static_cast<float>(v);
}

// Takes the first number out of the text and blanks it, so repeated calls walk through a list.
// From "1.5, 20" the first call gives 1.5 and leaves three blanks before ", 20"; the next skips
// blanks and comma and gives 20. On failure text and value stay as they were, so calling again
// meets the same word.
void INextReal(std::string& text, float& value) {
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
  std::size_t start = 0;
  while (start < text.size() && separator(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !separator(text[end])) ++end;
  double v = 0.0;
  if (start == end || !parse_number(to_qt(text.substr(start, end - start)), v)) {
    set_error(ErrBadNumber);
    return;
  }
  value = static_cast<float>(v);
  // Blanks replace the number one for one, so the text keeps its length.
  text.replace(start, end - start, end - start, ' ');
}

void WDialogSpinnerStepReal(int field, double small, double large) {
  Field_Record* f = current_field(field, FieldReal);
  if (!f) return;
  // Written as "not above zero" so that a NaN, for which every comparison is false, is refused as
  // well.
  if (!(small > 0.0) || !(large > 0.0) || !std::isfinite(small) || !std::isfinite(large)) {
    set_error(ErrOutOfRange);
    return;
  }
  QObject* found = f->widget->findChild<QObject*>(spinner_name, Qt::FindDirectChildrenOnly);
  // Real_Spinner has no Q_OBJECT macro, so qobject_cast could not identify it. The cast also gives
  // null when nothing was found, and a new filter is then installed.
  if (auto* spinner = dynamic_cast<Real_Spinner*>(found)) {
    spinner->set_steps(small, large);
    return;
  }
  f->widget->installEventFilter(new Real_Spinner(f->widget, small, large));
}

}  // namespace tlvr::gui_kit
