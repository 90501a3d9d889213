// Grid controls: columns of the resource's templates (text, integer, real
// with its format, check box, menu), run-time row and column counts, row and
// column labels, cells put and read back by column and row from 1, the answer
// whether a read cell held a value, cell states and colours.
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>  // clamp
#include <limits>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit_state.h"

namespace tlvr::gui_kit {

namespace detail {

namespace {

constexpr int EntryRole = Qt::UserRole;      // menu cells: the entry shown, from 1 (0 none)
constexpr int StateRole = grid_cell_state_role;

// A menu cell is edited by the user in a drop-down list of the column's entries.
class Menu_Delegate : public QStyledItemDelegate {
 public:
  Menu_Delegate(std::weak_ptr<Grid_Model> grid, QObject* parent) : QStyledItemDelegate(parent), grid_(std::move(grid)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto grid = grid_.lock();
    if (!grid || index.column() >= static_cast<int>(grid->columns.size()) ||
        grid->columns[static_cast<std::size_t>(index.column())].kind != FieldMenu)
      return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    for (const auto& e : grid->columns[static_cast<std::size_t>(index.column())].items) combo->addItem(to_qt(e));
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      combo->setCurrentIndex(index.data(EntryRole).toInt() - 1);
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      // Both roles at once: one change, one message.
      model->setItemData(index, {{EntryRole, combo->currentIndex() + 1}, {Qt::DisplayRole, combo->currentText()}});
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  std::weak_ptr<Grid_Model> grid_;
};

void apply_cell_state(QTableWidgetItem* item, int kind, int state) {
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (state == FieldEnabled) flags |= kind == FieldCheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  if (state == FieldDisabled) flags = Qt::ItemIsSelectable;
  item->setFlags(flags);
  item->setData(StateRole, state);
}

QTableWidgetItem* new_cell(const Resource_Column& column) {
  auto* item = new QTableWidgetItem();
  if (column.kind == FieldCheckBox) item->setCheckState(Qt::Unchecked);
  if (column.kind == FieldMenu) item->setData(EntryRole, 0);
  if (column.kind == FieldInteger || column.kind == FieldReal) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  apply_cell_state(item, column.kind, FieldEnabled);
  return item;
}

// Fills the empty cells of the table with cells of their column's kind.
void fill_cells(Grid_Model& g) {
  Changing_Fields changing;
  int rows = g.table->rowCount();
  for (int c = 0; c < g.table->columnCount(); ++c) {
    const Resource_Column& column = g.columns[static_cast<std::size_t>(c)];
    for (int r = 0; r < rows; ++r)
      if (!g.table->item(r, c)) g.table->setItem(r, c, new_cell(column));
  }
}

void label_columns(Grid_Model& g) {
  for (int c = 0; c < g.table->columnCount(); ++c) {
    const Resource_Column& column = g.columns[static_cast<std::size_t>(c)];
    g.table->setHorizontalHeaderItem(c, new QTableWidgetItem(to_qt(column.title)));
    if (column.width > 0) g.table->setColumnWidth(c, column.width * 3 / 2);
  }
}

Grid_Model* grid_or_error(int grid) {
  Field_Record* f = current_field(grid, FieldGrid);
  return f ? f->grid.get() : nullptr;
}

// The grid when `number` is at least `least` and at most `most`;
// ErrOutOfRange and null otherwise.
Grid_Model* grid_with(int grid, int number, int least, int most) {
  Grid_Model* g = grid_or_error(grid);
  if (!g) return nullptr;
  if (number < least || number > (most < 0 ? g->table->columnCount() : most)) {
    set_error(ErrOutOfRange);
    return nullptr;
  }
  return g;
}

// The grid when it has the column.
Grid_Model* grid_column(int grid, int column) { return grid_with(grid, column, 1, -1); }

// The cell of a grid; ErrOutOfRange and null outside the grid.
struct Cell {
  Grid_Model* grid = nullptr;
  QTableWidgetItem* item = nullptr;
  int kind = 0;
  const Resource_Column* column = nullptr;
  explicit operator bool() const { return item != nullptr; }
};

Cell cell_or_error(int grid, int column, int row) {
  Cell cell;
  cell.grid = grid_or_error(grid);
  if (!cell.grid) return cell;
  QTableWidget* t = cell.grid->table;
  if (column < 1 || column > t->columnCount() || row < 1 || row > t->rowCount()) {
    set_error(ErrOutOfRange);
    return cell;
  }
  cell.item = t->item(row - 1, column - 1);
  cell.column = &cell.grid->columns[static_cast<std::size_t>(column - 1)];
  cell.kind = cell.column->kind;
  return cell;
}

// The cell of a column of one of the kinds; ErrFieldKind when it is of another.
Cell typed_cell(int grid, int column, int row, std::initializer_list<int> kinds) {
  Cell cell = cell_or_error(grid, column, row);
  if (!cell) return cell;
  for (int k : kinds)
    if (k == cell.kind) return cell;
  set_error(ErrFieldKind);
  return Cell{};
}

void answer_held(bool held) { kit().last_cell_held_value = held; }

// The widest a grid grows to show its columns whole: what a screen of 1280
// pixels shows beside a window's frame; a wider grid scrolls.
constexpr int widest_grid = 1200;

// A value the program puts into a cell shows whole: its column widens to
// it, and the grid to its columns (up to widest_grid), so that the dialog
// and its window widen with them.
void show_cell_whole(const Cell& cell) {
  QTableWidget* t = cell.grid->table;
  constexpr int cell_padding = 12;  // the frame and margins of a cell's text, and a little room
  const int needed = t->fontMetrics().horizontalAdvance(cell.item->text()) + cell_padding;
  const int column = cell.item->column();
  if (needed <= t->columnWidth(column)) return;
  t->setColumnWidth(column, needed);
  int width = 2 * t->frameWidth() + t->verticalHeader()->sizeHint().width();
  for (int c = 0; c < t->columnCount(); ++c) width += t->columnWidth(c);
  if (t->rowCount() > GridRowsShown) width += t->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  t->setMinimumWidth(std::max(t->minimumWidth(), std::min(width, widest_grid)));
  // The dialog and the window around it take the new width now, from the
  // inside out.
  for (QWidget* w = t->parentWidget(); w; w = w->parentWidget())
    if (QLayout* layout = w->layout()) layout->activate();
}

template <class Number>
void get_cell_number(int grid, int column, int row, int kind, Number& value) {
  answer_held(false);
  Cell cell = typed_cell(grid, column, row, {kind});
  if (!cell) return;
  double v = 0.0;
  bool ok = false;
  if constexpr (std::is_same_v<Number, int>) {
    int i = 0;
    ok = parse_integer(cell.item->text(), i);
    v = i;
  } else {
    ok = parse_number(cell.item->text(), v);
  }
  if (!ok) {
    set_error(ErrBadNumber);
    return;
  }
  answer_held(true);
  if (cell.column->has_range && (v < cell.column->low || v > cell.column->high)) {
    set_error(ErrOutOfRange);
    return;
  }
  value = static_cast<Number>(v);
}

template <class Real>
void put_cell_real(int grid, int column, int row, Real value, const std::string& format) {
  Cell cell = typed_cell(grid, column, row, {FieldReal});
  if (!cell) return;
  const std::string& f = text::stripped(format).empty() ? cell.column->format : format;
  Changing_Fields changing;
  cell.item->setText(to_qt(format_real(value, f, true, std::is_same_v<Real, float>)));
  show_cell_whole(cell);
}

void show_entry(QTableWidgetItem* item, const Resource_Column& column, int entry) {
  item->setData(EntryRole, entry);
  item->setText(entry > 0 ? to_qt(column.items[static_cast<std::size_t>(entry - 1)]) : QString());
}

void colour_cell(QTableWidgetItem* item, int foreground, int background) {
  if (foreground >= 0) item->setForeground(QBrush(colour_of(foreground)));
  if (background >= 0) item->setBackground(QBrush(colour_of(background)));
}

bool valid_state(int state) {
  if (state == FieldDisabled || state == FieldEnabled || state == FieldReadOnly) return true;
  set_error(ErrOutOfRange);
  return false;
}

}  // namespace

QTableWidget* build_grid(Field_Record& f, const Resource_Control& c, int dialog, QWidget* parent) {
  f.grid = std::make_shared<Grid_Model>();
  Grid_Model& g = *f.grid;
  g.columns = c.columns;
  if (g.columns.empty()) g.columns.push_back(Resource_Column{});
  g.table = new QTableWidget(c.rows, static_cast<int>(g.columns.size()), parent);
  g.table->setItemDelegate(new Menu_Delegate(f.grid, g.table));
  g.table->setEditTriggers(QAbstractItemView::AllEditTriggers);
  g.table->verticalHeader()->setDefaultSectionSize(g.table->fontMetrics().height() + 6);
  label_columns(g);
  // The rows the resource gives the grid show whole (up to GridRowsShown;
  // the others scroll), with its titles and room for a scroll bar.
  const int shown = std::clamp(c.rows, 1, GridRowsShown);
  g.table->setMinimumHeight(g.table->horizontalHeader()->sizeHint().height() +
                            shown * g.table->verticalHeader()->defaultSectionSize() +
                            g.table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * g.table->frameWidth());
  fill_cells(g);
  int field = c.id;
  QObject::connect(g.table, &QTableWidget::itemChanged,
                   [dialog, field](QTableWidgetItem* item) {
                     field_changed_by_user(dialog, field, item ? item->column() + 1 : 0, item ? item->row() + 1 : 0);
                   });
  return g.table;
}

void clear_grid(Grid_Model& g) {
  Changing_Fields changing;
  for (int c = 0; c < g.table->columnCount(); ++c) {
    const Resource_Column& column = g.columns[static_cast<std::size_t>(c)];
    for (int r = 0; r < g.table->rowCount(); ++r) {
      QTableWidgetItem* item = g.table->item(r, c);
      if (column.kind == FieldCheckBox) item->setCheckState(Qt::Unchecked);
      else if (column.kind == FieldMenu) show_entry(item, column, 0);
      else item->setText(QString());
    }
  }
}

}  // namespace detail

using namespace detail;

void WGridRows(int grid, int rows) {
  Grid_Model* g = grid_with(grid, rows, 0, std::numeric_limits<int>::max());
  if (!g) return;
  Changing_Fields changing;
  g->table->setRowCount(rows);
  fill_cells(*g);
}

void WGridColumns(int grid, int columns) {
  Grid_Model* g = grid_with(grid, columns, 1, std::numeric_limits<int>::max());
  if (!g) return;
  Changing_Fields changing;
  while (static_cast<int>(g->columns.size()) < columns) g->columns.push_back(g->columns.back());
  g->table->setColumnCount(columns);
  label_columns(*g);
  fill_cells(*g);
}

void WGridLabelRow(int grid, int row, const std::string& text) {
  Grid_Model* g = grid_or_error(grid);
  if (!g || !grid_with(grid, row, 1, g->table->rowCount())) return;
  g->table->setVerticalHeaderItem(row - 1, new QTableWidgetItem(to_qt(text)));
}

void WGridLabelColumn(int grid, int column, const std::string& text) {
  Grid_Model* g = grid_column(grid, column);
  if (!g) return;
  g->columns[static_cast<std::size_t>(column - 1)].title = text;
  g->table->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(to_qt(text)));
}

void WGridPutMenu(int grid, int column, const std::vector<std::string>& entries, const std::vector<int>& selected) {
  Grid_Model* g = grid_column(grid, column);
  if (!g) return;
  if (g->columns[static_cast<std::size_t>(column - 1)].kind != FieldMenu) {
    set_error(ErrFieldKind);
    return;
  }
  Resource_Column& col = g->columns[static_cast<std::size_t>(column - 1)];
  col.items = entries;
  int count = static_cast<int>(entries.size());
  Changing_Fields changing;
  for (int r = 0; r < g->table->rowCount(); ++r) {
    int entry = selected.size() == 1 ? selected[0]
                : r < static_cast<int>(selected.size()) ? selected[static_cast<std::size_t>(r)]
                                                        : 0;
    if (entry < 0 || entry > count) {
      set_error(ErrOutOfRange);
      entry = 0;
    }
    show_entry(g->table->item(r, column - 1), col, entry);
  }
}

void WGridPutCellString(int grid, int column, int row, const std::string& text) {
  Cell cell = typed_cell(grid, column, row, {FieldString, FieldInteger, FieldReal});
  if (!cell) return;
  Changing_Fields changing;
  cell.item->setText(to_qt(text));
  show_cell_whole(cell);
}

void WGridGetCellString(int grid, int column, int row, std::string& text) {
  answer_held(false);
  Cell cell = cell_or_error(grid, column, row);
  if (!cell) return;
  text = to_std(cell.item->text());
  answer_held(!text::stripped(text).empty());
}

void WGridPutCellInteger(int grid, int column, int row, int value) {
  Cell cell = typed_cell(grid, column, row, {FieldInteger});
  if (!cell) return;
  Changing_Fields changing;
  cell.item->setText(QString::number(value));
  show_cell_whole(cell);
}

void WGridGetCellInteger(int grid, int column, int row, int& value) {
  get_cell_number(grid, column, row, FieldInteger, value);
}

void WGridPutCellReal(int grid, int column, int row, float value, const std::string& format) {
  put_cell_real(grid, column, row, value, format);
}

void WGridGetCellReal(int grid, int column, int row, float& value) {
  get_cell_number(grid, column, row, FieldReal, value);
}

void WGridPutCellDouble(int grid, int column, int row, double value, const std::string& format) {
  put_cell_real(grid, column, row, value, format);
}

void WGridGetCellDouble(int grid, int column, int row, double& value) {
  get_cell_number(grid, column, row, FieldReal, value);
}

void WGridPutCellCheckBox(int grid, int column, int row, int checked) {
  Cell cell = typed_cell(grid, column, row, {FieldCheckBox});
  if (!cell) return;
  Changing_Fields changing;
  cell.item->setCheckState(checked != 0 ? Qt::Checked : Qt::Unchecked);
}

void WGridGetCellCheckBox(int grid, int column, int row, int& checked) {
  answer_held(false);
  Cell cell = typed_cell(grid, column, row, {FieldCheckBox});
  if (!cell) return;
  checked = cell.item->checkState() == Qt::Checked ? 1 : 0;
  answer_held(true);
}

void WGridPutCellOption(int grid, int column, int row, int entry) {
  Cell cell = typed_cell(grid, column, row, {FieldMenu});
  if (!cell) return;
  if (entry < 0 || entry > static_cast<int>(cell.column->items.size())) {
    set_error(ErrOutOfRange);
    return;
  }
  Changing_Fields changing;
  show_entry(cell.item, *cell.column, entry);
}

void WGridGetCellMenu(int grid, int column, int row, int& entry) {
  std::string unused;
  WGridGetCellMenu(grid, column, row, entry, unused);
}

void WGridGetCellMenu(int grid, int column, int row, int& entry, std::string& text) {
  answer_held(false);
  Cell cell = typed_cell(grid, column, row, {FieldMenu});
  if (!cell) return;
  entry = cell.item->data(EntryRole).toInt();
  text = entry > 0 ? cell.column->items[static_cast<std::size_t>(entry - 1)] : std::string();
  answer_held(entry > 0);
}

void WGridStateCell(int grid, int column, int row, int state) {
  if (!valid_state(state)) return;
  Cell cell = cell_or_error(grid, column, row);
  if (!cell) return;
  Changing_Fields changing;
  apply_cell_state(cell.item, cell.kind, state);
}

void WGridStateColumn(int grid, int column, int state) {
  if (!valid_state(state)) return;
  Grid_Model* g = grid_column(grid, column);
  if (!g) return;
  Changing_Fields changing;
  int kind = g->columns[static_cast<std::size_t>(column - 1)].kind;
  for (int r = 0; r < g->table->rowCount(); ++r) apply_cell_state(g->table->item(r, column - 1), kind, state);
}

void WGridColourCell(int grid, int column, int row, int foreground, int background) {
  Cell cell = cell_or_error(grid, column, row);
  if (!cell) return;
  Changing_Fields changing;
  colour_cell(cell.item, foreground, background);
}

void WGridColourColumn(int grid, int column, int foreground, int background) {
  Grid_Model* g = grid_column(grid, column);
  if (!g) return;
  Changing_Fields changing;
  for (int r = 0; r < g->table->rowCount(); ++r) colour_cell(g->table->item(r, column - 1), foreground, background);
}

void WGridClearCell(int grid, int column, int row) {
  Cell cell = cell_or_error(grid, column, row);
  if (!cell) return;
  Changing_Fields changing;
  if (cell.kind == FieldCheckBox) cell.item->setCheckState(Qt::Unchecked);
  else if (cell.kind == FieldMenu) show_entry(cell.item, *cell.column, 0);
  else cell.item->setText(QString());
}

int WInfoGridCell() { return kit().last_cell_held_value ? 1 : 0; }

int WInfoGrid(int grid, int item) {
  Grid_Model* g = grid_or_error(grid);
  if (!g) return 0;
  if (item == GridRows) return g->table->rowCount();
  if (item == GridColumns) return g->table->columnCount();
  return 0;
}

bool WInfoGridColumnRange(int grid, int column, double& low, double& high) {
  Grid_Model* g = grid_column(grid, column);
  if (!g || static_cast<std::size_t>(column) > g->columns.size()) return false;
  const Resource_Column& c = g->columns[static_cast<std::size_t>(column - 1)];
  if (!c.has_range) return false;
  low = c.low;
  high = c.high;
  return true;
}

std::string WInfoGridColumnTitle(int grid, int column) {
  Grid_Model* g = grid_column(grid, column);
  if (!g || static_cast<std::size_t>(column) > g->columns.size()) return {};
  return g->columns[static_cast<std::size_t>(column - 1)].title;
}

}  // namespace tlvr::gui_kit
