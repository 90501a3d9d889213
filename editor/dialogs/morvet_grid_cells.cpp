// The loaded texts of the grids' value cells, and the small reads the
// parameter grids share.
#include "morvet_grid_cells.h"

#include <iterator>

#include "morvet_refinement_codes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"

namespace tlvr::editor {

namespace gk = tlvr::gui_kit;

void Loaded_Cells::note(int grid, int column, int row) {
  std::string text;
  gk::WGridGetCellString(grid, column, row, text);
  texts_[{grid, {column, row}}] = text;
}

void Loaded_Cells::forget(int grid) {
  for (auto it = texts_.begin(); it != texts_.end();) it = it->first.first == grid ? texts_.erase(it) : std::next(it);
}

std::string Loaded_Cells::loaded(int grid, int column, int row) const {
  const auto it = texts_.find({grid, {column, row}});
  return it == texts_.end() ? std::string() : it->second;
}

bool Loaded_Cells::read(int grid, int column, int row, float& value) const {
  std::string text;
  gk::WGridGetCellString(grid, column, row, text);
  const auto it = texts_.find({grid, {column, row}});
  if (it != texts_.end() && !text.empty() && text == it->second) return true;
  float read_value = value;
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, column, row, read_value);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  value = read_value;
  return true;
}

bool Loaded_Cells::read_pair(int grid, int column, int row, float& value, float& code) const {
  if (!read(grid, column, row, value)) return false;
  Codeword_From_Check(grid, column + 1, row, code);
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

void Put_Grid_State(int grid, int rows, int first, int last, int step, std::string_view state, const std::string& format) {
  for (int r = 1; r <= rows; ++r)
    for (int c = first; c <= last; c += step) Put_Cell_State(grid, c, r, state, format);
}

std::string Phase_Label(int phase) { return "Phase " + fortran_io::fmt("(i2)", phase) + "  "; }
std::string Pattern_Label(int pattern) { return "Pattern " + fortran_io::fmt("(i1)", pattern) + " "; }

}  // namespace tlvr::editor
