// The loaded texts of the grids' value cells, and the small reads the
// parameter grids share.
#include "morvet_grid_cells.h"

#include <algorithm>  // find, max, min
#include <array>
#include <cmath>      // floor, fabs, isfinite
#include <iomanip>    // setprecision
#include <iterator>
#include <sstream>

#include "morvet_refinement_codes.h"
#include "tlvr_engine_codewords.h"  // Pattern_Parameter_Name
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"

namespace tlvr::editor {

namespace gk = tlvr::gui_kit;

// Reads the text back from the grid, so call it after the cell is filled; what is kept is the text
// as the grid shows it, rounding included. Noting a cell again replaces its earlier text.
void Loaded_Cells::note(int grid, int column, int row) {
  std::string text;
  gk::WGridGetCellString(grid, column, row, text);
  texts_[{grid, {column, row}}] = text;
}

void Loaded_Cells::forget(int grid) {
  // erase returns the next entry, so the loop stays valid while it removes entries.
  for (auto it = texts_.begin(); it != texts_.end();) it = it->first.first == grid ? texts_.erase(it) : std::next(it);
}

// A cell never noted gives an empty text, the same as one noted while blank.
std::string Loaded_Cells::loaded(int grid, int column, int row) const {
  const auto it = texts_.find({grid, {column, row}});
  return it == texts_.end() ? std::string() : it->second;
}

// The caller passes the stored number in `value`. When the cell still shows its noted text, that
// number stays as it is: 0.123456 shown as 0.1235 is not cut to 0.1235. A blank or changed cell is
// parsed, and `value` is left alone if that fails.
bool Loaded_Cells::read(int grid, int column, int row, float& value) const {
  std::string text;
  gk::WGridGetCellString(grid, column, row, text);
  const auto it = texts_.find({grid, {column, row}});
  if (it != texts_.end() && !text.empty() && text == it->second) return true;
  float read_value = value;
  // Clears an error left by an earlier call, so that the check after the read answers for this
  // cell alone.
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, column, row, read_value);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  value = read_value;
  return true;
}

// The refinement check sits in the column right of the value. When the value does not read, `code`
// is not touched.
bool Loaded_Cells::read_pair(int grid, int column, int row, float& value, float& code) const {
  if (!read(grid, column, row, value)) return false;
  Codeword_From_Check(grid, column + 1, row, code);
  return true;
}

// Returns a reference into the engine's own table, so assigning through it changes the model at
// once.
float& Phase_Pattern_Slots::value(int slot) const {
  return engine::Profile_Parameters.Profile_Value(phase_, slot, pattern_);
}
float& Phase_Pattern_Slots::code(int slot) const { return engine::Profile_Parameters.Profile_Code(phase_, slot, pattern_); }

// The text is noted only after the cell is written, and the slot is remembered as shown for
// drop_codes_left_out.
void Phase_Pattern_Slots::put(int grid, int column, int row, int slot, const std::string& format) {
  Refine_Code_Put(grid, column, row, value(slot), Codeword_State(code(slot)), format);
  cells.note(grid, column, row);
  shown_.push_back(slot);
}

// `first_take` is a position in the list of takes, not a slot; at or past the end of the list the
// result is empty.
std::vector<int> Phase_Pattern_Slots::taken_slots(std::size_t first_take) const {
  std::vector<int> slots;
  for (std::size_t k = first_take; k < taken_.size(); ++k) slots.push_back(taken_[k].slot);
  return slots;
}

// Clears the codeword in the model of each slot that was shown but is neither among the takes from
// `first_take` on nor in `also_stored`; values stay. With 3, 4 and 5 shown, 3 taken and 5 in
// `also_stored`, only slot 4 loses its code.
void Phase_Pattern_Slots::drop_codes_left_out(std::size_t first_take, const std::vector<int>& also_stored) const {
  const std::vector<int> taken = taken_slots(first_take);
  auto held = [](const std::vector<int>& slots, int slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
  };
  for (int slot : shown_)
    if (!held(taken, slot) && !held(also_stored, slot)) code(slot) = 0.0f;
}

bool Phase_Pattern_Slots::take(int grid, int column, int row, int slot) {
  // Starts from the model's numbers, so an unedited cell carries its full precision through to
  // store().
  Taken t{slot, value(slot), code(slot)};
  if (!cells.read_pair(grid, column, row, t.value, t.code)) {
    std::string name;
    engine::Pattern_Parameter_Name(phase_, slot, pattern_, name, engine::parameter_table_name_width);
    refused_ = Cell_Refusal(grid, column, row, name);
    return false;
  }
  taken_.push_back(t);
  return true;
}

// The model's values change only here, so call it once every take has returned true; it does not
// look at refusals itself. A slot taken twice ends with the later numbers.
void Phase_Pattern_Slots::store() const {
  for (const Taken& t : taken_) {
    value(t.slot) = t.value;
    code(t.slot) = t.code;
  }
}

bool Read_Text_Cell(int grid, int column, int row, std::string& text, std::size_t width) {
  std::string cell;
  gk::WGridGetCellString(grid, column, row, cell);
  // WInfoGridCell names no cell and so refers to the read just above; keep the two together. On
  // false, `text` keeps what it held.
  if (gk::WInfoGridCell() == 0) return false;
  text = text::cut_to(text::stripped(cell), width);
  return true;
}

// Both bounds are included, and `value` changes only when the number reads and lies within them.
bool Read_Integer_Cell(int grid, int column, int row, int& value, int low, int high) {
  int n = 0;
  gk::InfoError(1);
  gk::WGridGetCellInteger(grid, column, row, n);
  if (gk::InfoError(1) != gk::ErrNone || n < low || n > high) return false;
  value = n;
  return true;
}

bool Read_Count(int field, int low, int high, int& count) {
  int n = 0;
  gk::InfoError(1);
  gk::WDialogGetInteger(field, n);
  if (gk::InfoError(1) != gk::ErrNone || n < low || n > high) return false;
  count = n;
  return true;
}

namespace {

// A bound of a range as the user reads it: whole numbers without a point.
std::string bound_text(double x) {
  // Whole bounds print plainly, 5.0 as "5", while 0.5 goes through the stream. The size limit
  // keeps the cast within long long.
  if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 1.0e15) return std::to_string(static_cast<long long>(x));
  std::ostringstream out;
  out << std::setprecision(6) << x;
  return out.str();
}

// The values both ranges take (either alone when the other is none).
std::optional<Number_Range> narrower(const std::optional<Number_Range>& a, const std::optional<Number_Range>& b) {
  if (!a) return b;
  if (!b) return a;
  // The overlap of the two: 0 to 10 with 5 to 20 gives 5 to 10.
  return Number_Range{std::max(a->low, b->low), std::min(a->high, b->high)};
}

}  // namespace

// For example, "Scale", not whole, range 0 to 1 and shown "abc" give "Scale must be a number from
// 0 to 1: abc".
std::string Refusal_Text(std::string_view name, bool whole, const std::optional<Number_Range>& range,
                         std::string_view shown) {
  std::string text(name);
  text += " must be ";
  text += whole ? "a whole number" : "a number";
  if (range) text += " from " + bound_text(range->low) + " to " + bound_text(range->high);
  const std::string_view typed = text::stripped(shown);
  return text + ": " + (typed.empty() ? std::string("nothing typed") : std::string(typed));
}

std::string Field_Refusal(int field, std::string_view name, bool whole, const std::optional<Number_Range>& range) {
  std::string shown;
  gk::WDialogGetString(field, shown);
  Number_Range own;
  const bool ranged = gk::WInfoFieldRange(field, own.low, own.high);
  // Clears any error the queries above raised, so a later check does not take it for its own.
  gk::InfoError(1);
  return Refusal_Text(name, whole, narrower(range, ranged ? std::optional<Number_Range>(own) : std::nullopt), shown);
}

std::string Cell_Refusal(int grid, int column, int row, std::string_view name, bool whole,
                         const std::optional<Number_Range>& range) {
  std::string shown;
  gk::WGridGetCellString(grid, column, row, shown);
  Number_Range own;
  // The grid's own range belongs to the column, so it holds for every row; it is then narrowed by
  // the caller's range.
  const bool ranged = gk::WInfoGridColumnRange(grid, column, own.low, own.high);
  gk::InfoError(1);
  return Refusal_Text(name, whole, narrower(range, ranged ? std::optional<Number_Range>(own) : std::nullopt), shown);
}

std::string Row_Reads::name(int grid, int column) const {
  std::string title(text::stripped(gk::WInfoGridColumnTitle(grid, column)));
  gk::InfoError(1);
  if (title.empty()) title = "Column " + std::to_string(column);
  return row_.empty() ? title : title + " of " + row_;
}

void Row_Reads::refuse(std::string text) {
  // The first refusal wins, so the user is told of the earliest problem.
  if (refused_.empty()) refused_ = std::move(text);
}

bool Row_Reads::text(int grid, int column, int row, std::string& text, std::size_t width) {
  // After a refusal, further reads return at once, so a caller can read a whole row and check the
  // outcome once at the end.
  if (!ok()) return false;
  if (Read_Text_Cell(grid, column, row, text, width)) return true;
  refused_ = "The " + name(grid, column) + " is blank";
  return false;
}

bool Row_Reads::integer(int grid, int column, int row, int& value, int low, int high) {
  if (!ok()) return false;
  if (Read_Integer_Cell(grid, column, row, value, low, high)) return true;
  // The full int range means that no bounds were given; the message then names none instead of
  // printing the type's limits.
  const bool any = low == std::numeric_limits<int>::min() && high == std::numeric_limits<int>::max();
  refused_ = Cell_Refusal(grid, column, row, name(grid, column), true,
                          any ? std::nullopt : std::optional<Number_Range>(Number_Range{double(low), double(high)}));
  return false;
}

namespace {
// The reads of a Row_Reads without loaded texts: every cell as it shows.
const Loaded_Cells no_loaded_cells;
}  // namespace

bool Row_Reads::value(int grid, int column, int row, float& value) {
  if (!ok()) return false;
  // Without loaded texts the empty set is used, where no cell can match a noted text, so each one
  // is parsed.
  if ((cells_ ? *cells_ : no_loaded_cells).read(grid, column, row, value)) return true;
  refused_ = Cell_Refusal(grid, column, row, name(grid, column));
  return false;
}

bool Row_Reads::pair(int grid, int column, int row, float& value, float& code) {
  if (!ok()) return false;
  if ((cells_ ? *cells_ : no_loaded_cells).read_pair(grid, column, row, value, code)) return true;
  refused_ = Cell_Refusal(grid, column, row, name(grid, column));
  return false;
}

std::string Cell_Value_Name(int phase, int k, int pattern) {
  static constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  // `k` counts from 1, so 4 gives "alpha"; outside 1 to 6 the name is "?".
  const std::string_view name = k >= 1 && k <= 6 ? names[static_cast<std::size_t>(k - 1)] : "?";
  return "Cell " + std::string(name) + " of phase " + std::to_string(phase) + " in pattern " + std::to_string(pattern);
}

std::string Axis_Component_Name(std::string_view axis, int component, int phase) {
  // `component` counts from 0, so 1 gives 'k'.
  const char index = component >= 0 && component <= 2 ? "hkl"[component] : '?';
  return std::string(axis) + ", component " + index + " of phase " + std::to_string(phase);
}

// `last` is included: first 2, last 6, step 2 sets columns 2, 4 and 6. `step` must be positive for
// the loop to advance.
void Put_Grid_State(int grid, int rows, int first, int last, int step, std::string_view state, const std::string& format) {
  for (int r = 1; r <= rows; ++r)
    for (int c = first; c <= last; c += step) Put_Cell_State(grid, c, r, state, format);
}

// The i2 format right-justifies, so phases 3 and 12 give labels of equal length.
std::string Phase_Label(int phase) { return "Phase " + fortran_io::fmt("(i2)", phase) + "  "; }
std::string Pattern_Label(int pattern) { return "Pattern " + fortran_io::fmt("(i1)", pattern) + " "; }

}  // namespace tlvr::editor
