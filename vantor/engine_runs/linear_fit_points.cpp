// The point choices of the linear fit.
#include "linear_fit_points.h"

#include <algorithm>
#include <array>
#include <vector>

#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {
// Both the column count and the box positions divide by this, so they must keep using the same
// value.
constexpr int PER_COLUMN = 20;
}  // namespace

void fit_all_points_dialog_box(bool& fit_all) {
  std::array<rw::Dialog_t, 2> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_YES, .label = "YES", .x = 10, .y = 10, .width = 50});
  rw::set_dialog_item(items[1], {.kind = rw::DI_NO, .label = "NO", .x = 70, .y = 10, .width = 50});
  // Any answer other than YES, closing included, counts as no.
  fit_all = show_dialog(items, "Fit all points ?", menu_module().fenetre_principale, 0.4f, 0.4f, 150) == rw::IDYES;
}

// The column count is rounded up: 20 points give 1 column and width 150, 21 give 2 and 300. Zero
// or a negative n still gives one column.
Fit_Points_Layout fit_points_layout(int n) {
  const int columns = std::max(1, (std::max(n, 0) + PER_COLUMN - 1) / PER_COLUMN);
  return {columns, 150 * columns};
}

void fit_points_dialog_box() {
  const int p = vp.num_file_on_screen;
  if (p < 1 || p > vp.nombre_de_points.size()) return;
  const int n = std::min(vp.nombre_de_points(p), vp.X.rows());
  if (n <= 0) return;
  // One entry a point of the pattern.
  if (vp.fit_point.size() < n) vp.fit_point.data().resize(static_cast<std::size_t>(n), true);
  // The boxes take indices 0 to n-1, in point order; OK sits at n and Cancel at n+1.
  std::vector<rw::Dialog_t> items(static_cast<std::size_t>(n) + 2);
  const Fit_Points_Layout layout = fit_points_layout(n);
  for (int i = 1; i <= n; ++i) {
    // Point 21 falls in column 1, row 0, so its box is at x 110, y 10.
    const int column = (i - 1) / PER_COLUMN, row = (i - 1) % PER_COLUMN;
    const std::string text = i <= vp.H_ref.size() ? trimmed(vp.H_ref(i).hkl) : std::string();
    rw::set_dialog_item(items[static_cast<std::size_t>(i - 1)],
                        {.kind = rw::DI_CHECK, .label = fio::fmt("(I3)", i) + ": " + text, .value = 1,
                         .x = 10 + 100 * column, .y = 10 + 10 * row, .width = 100});
    // Set before the dialog opens, so leaving without OK keeps all n points and drops any earlier
    // choice.
    vp.fit_point(i) = true;
  }
  const int last_x = 10 + 100 * (layout.columns - 1);
  // The first column is the longest, so its last row places the buttons: 25 points give 200, with
  // the buttons at y 215.
  const int last_y = 10 + 10 * (std::min(n, PER_COLUMN) - 1);
  rw::set_dialog_item(items[static_cast<std::size_t>(n)],
                      {.kind = rw::DI_OK, .label = "OK", .x = last_x, .y = last_y + 15});
  rw::set_dialog_item(items[static_cast<std::size_t>(n) + 1],
                      {.kind = rw::DI_CANCEL, .label = "Cancel", .x = last_x + 50, .y = last_y + 15});
  const int code = show_dialog(items, "Select points for the linear fit", menu_module().fenetre_principale, 0.0f,
                               0.0f, layout.width);
  if (code != rw::IDOK) return;
  for (int i = 1; i <= n; ++i)
    if (items[static_cast<std::size_t>(i - 1)].value == 0) vp.fit_point(i) = false;
}

}  // namespace vantor
