// The settings dialogs of the views: the resolution circles, the zone axis
// of the plane view, the unit cells and the space group.
#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "quorin.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace quorin {

namespace gk = tlvr::gui_kit;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

constexpr int dialog_circles = 103;
constexpr int grid_circles = 1009;
constexpr int dialog_zone = 105;
constexpr int dialog_group = 109;
constexpr int dialog_cell = 111;
// The colour cell of a circle whose in-use box is clear.
constexpr int no_colour = 0xFFFFFF;

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : rtrim(s.substr(b));
}

bool blank(const std::string& s) { return trim(s).empty(); }

void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

// The row and the columns of circle n (from 1) in the two halves of the grid.
struct Circle_Cells {
  int row, use, d, colour, pick;
};
Circle_Cells circle_cells(int n) {
  // Circles 1 to 5 use columns 2 to 5 of the grid and circles 6 to 10 use columns 7 to 10 of the
  // same five rows; circle 7, for instance, is row 2 with its spacing in column 8.
  // circle_cell_changed undoes this mapping, so the two must change together.
  if (n <= 5) return {n, 2, 3, 4, 5};
  return {n - 5, 7, 8, 9, 10};
}

void paint(int row, int column, int colour) { gk::WGridColourCell(grid_circles, column, row, colour, colour); }

// A field change of the circle grid in cell (column, row).
void circle_cell_changed(int column, int row, std::array<int, n_resolution_circles>& pick_colours) {
  const bool left = column <= 5;
  // Inverse of circle_cells: column 10 in row 2 gives circle 7 and k = 5, its pick box. The row
  // test has to come before any use of n, because n - 1 indexes pick_colours.
  const int n = left ? row : row + 5;
  if (row < 1 || row > 5) return;
  const Circle_Cells c = circle_cells(n);
  const int k = left ? column : column - 5;
  if (k == 2) {
    int ticked = 0;
    gk::WGridGetCellCheckBox(grid_circles, c.use, row, ticked);
    // Clearing the box only blanks the cell; the colour stays in pick_colours and comes back when
    // the box is ticked again.
    paint(row, c.colour, ticked != 0 ? pick_colours[static_cast<std::size_t>(n - 1)] : no_colour);
  } else if (k == 5) {
    // The pick box serves as a push button, so its tick is removed at once. The chooser works on
    // the copy rgb, which reaches pick_colours only when the chooser was left with OK.
    gk::WGridPutCellCheckBox(grid_circles, c.pick, row, 0);
    int rgb = pick_colours[static_cast<std::size_t>(n - 1)];
    gk::WSelectColour(rgb, "Colour of the resolution circle");
    if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) {
      gk::WDialogSelect(dialog_circles);
      paint(row, c.colour, rgb);
      pick_colours[static_cast<std::size_t>(n - 1)] = rgb;
    }
    gk::WDialogSelect(dialog_circles);
  }
}

// Six reals read from a text as a list of numbers separated by blanks or
// commas; false when fewer than six read.
bool six_reals(const std::string& text, std::array<float, 6>& v) {
  // With commas turned into blanks "5,6,7,90,90,90" passes, while "5 6 x" fails at the x; text
  // after the sixth number is ignored. On failure v may be partly filled.
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', ' ');
  std::istringstream in(t);
  for (float& x : v)
    if (!(in >> x)) return false;
  return true;
}

std::string cell_text(const cm::Cell_Type& c) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += format_f(c.Lengths[i], 11, 5);
  for (int i = 0; i < 3; ++i) s += format_f(c.Angles[i], 10, 3);
  return s;
}

// The cell of six numbers; false with the library's message when it
// refuses them.
bool make_cell(const std::array<float, 6>& v, cm::Cell_Type& cell) {
  // The error state is reset first so that crys_error tells of this call alone. The library is
  // handed `cell` itself, so a caller that wants its old cell back after a refusal has to save it
  // beforehand.
  cm::init_err_crys();
  cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  if (!cm::crys_error) return true;
  error_box(cm::crys_error_text);
  return false;
}

}  // namespace

void DIALOG_RESOLUTION_CIRCLES() {
  auto& q = model;
  // Colour choices collect in this copy and reach the model only after OK; leaving the dialog in
  // another way drops them.
  std::array<int, n_resolution_circles> pick_colours = q.circle_colour;
  gk::WDialogLoad(dialog_circles);
  gk::WDialogSelect(dialog_circles);
  gk::WDialogPutReal(1005, q.d_min);
  for (int r = 1; r <= 5; ++r) {
    gk::WGridPutCellString(grid_circles, 1, r, format_i(r, 2));
    gk::WGridPutCellString(grid_circles, 6, r, format_i(r + 5, 2));
    paint(r, 4, no_colour);
    paint(r, 9, no_colour);
  }
  for (int n = 1; n <= std::min(q.n_circles, n_resolution_circles); ++n) {
    const Circle_Cells c = circle_cells(n);
    gk::WGridPutCellCheckBox(grid_circles, c.use, c.row, 1);
    gk::WGridPutCellReal(grid_circles, c.d, c.row, q.circle_d[static_cast<std::size_t>(n - 1)]);
    paint(c.row, c.colour, q.circle_colour[static_cast<std::size_t>(n - 1)]);
  }
  gk::WDialogShow(-1, -1, 0, gk::SemiModeless);

  // The dialog's own events until one of its push buttons.
  bool ok = false;
  // The dialog is semi-modeless and its messages are fetched here, so this loop also has to pass
  // on the main window's expose and resize messages, or the views would not be redrawn while it is
  // open.
  for (;;) {
    int kind = 0;
    gk::Win_Message msg;
    gk::WMessage(kind, msg);
    if (kind == gk::PushButton && msg.win == dialog_circles) {
      ok = msg.value1 == gk::IdOk;
      if (ok || msg.value1 == gk::IdCancel) break;
    } else if (kind == gk::FieldChanged && msg.win == dialog_circles) {
      if (msg.value1 == grid_circles && msg.value2 == grid_circles) {
        gk::WDialogSelect(dialog_circles);
        circle_cell_changed(msg.x, msg.y, pick_colours);
      }
    } else if (kind == gk::CloseRequest && (msg.win == dialog_circles || msg.win == gk::MainWindow)) {
      break;  // as Cancel
    } else if (kind == gk::Expose && msg.win == gk::MainWindow) {
      EVENTO_EXPOSE();
    } else if (kind == gk::Resize && msg.win == gk::MainWindow) {
      EVENTO_RESIZE();
    }
  }
  gk::WDialogSelect(dialog_circles);
  if (ok) {
    float d = q.d_min;
    // This first call discards an error left from before, so the call after the read reports on
    // that read alone. The old limit stays unless a positive number was read.
    gk::InfoError(1);
    gk::WDialogGetReal(1005, d);
    if (gk::InfoError(1) == gk::ErrNone && d > 0.0f) q.d_min = d;
    // The list is rebuilt without gaps: if circles 2 and 7 are ticked, they become entries 0 and 1
    // and show as circles 1 and 2 next time. A ticked circle whose spacing cannot be read is left
    // out. The write index never passes n - 1, so it stays within the arrays.
    q.n_circles = 0;
    for (int n = 1; n <= n_resolution_circles; ++n) {
      const Circle_Cells c = circle_cells(n);
      int ticked = 0;
      gk::WGridGetCellCheckBox(grid_circles, c.use, c.row, ticked);
      if (ticked == 0) continue;
      float cd = 0.0f;
      gk::InfoError(1);
      gk::WGridGetCellReal(grid_circles, c.d, c.row, cd);
      if (gk::InfoError(1) != gk::ErrNone) continue;
      const auto i = static_cast<std::size_t>(q.n_circles);
      q.circle_d[i] = cd;
      q.circle_colour[i] = pick_colours[static_cast<std::size_t>(n - 1)];
      ++q.n_circles;
    }
  }
  gk::WDialogUnload(dialog_circles);
}

// Returns 0 when a new zone is in the model, 1 when no basis was found for the indices, and -1 on
// Cancel, a blank text or fewer than three numbers. The zone and view direction change only in the
// first case.
int VIEW_ZONE_AXIS() {
  auto& q = model;
  int result = -1;
  gk::WDialogLoad(dialog_zone);
  gk::WDialogSelect(dialog_zone);
  gk::WDialogPutString(1034, "");
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
    std::string text;
    gk::WDialogGetString(1034, text);
    if (text.size() > 40) text.resize(40);
    if (!blank(text)) {
      std::vector<float> values;
      std::vector<int> ints;
      if (read_numbers(text, values, ints, 3) >= 3) {
        const Vec3<int> uvw{ints[0], ints[1], ints[2]};
        cm::Uvw_Basis_Type zone;
        bool found = false;
        cm::get_basis_from_uvw(q.d_min, uvw, q.cells[0], zone, found);
        if (found) {
          q.zone_uvw = zone.Axis;
          q.zone_layer = zone.Layer;
          q.zone_u1 = zone.Basis_1;
          q.zone_u2 = zone.Basis_2;
          q.view_direction = 4;
          result = 0;
        } else {
          result = 1;
        }
      }
    }
  }
  gk::WDialogUnload(dialog_zone);
  return result;
}

// Returns 0 after OK, even when the field was blank or the symbol was refused, and -1 otherwise.
int DIALOG_SPACEGROUP() {
  auto& q = model;
  const cs::Group_Symmetry_Type kept = q.space_group;
  gk::WDialogLoad(dialog_group);
  gk::WDialogSelect(dialog_group);
  std::string symbol = q.space_group.HM_Symbol;
  if (symbol.size() > 20) symbol.resize(20);
  gk::WDialogPutString(1039, rtrim(symbol));
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  int result = -1;
  if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
    result = 0;
    std::string text;
    gk::WDialogGetString(1039, text);
    if (text.size() > 30) text.resize(30);
    if (!blank(text)) {
      cs::init_err_symm();
      // The library is given the model's own group to fill, so the copy taken on entry is put back
      // whole when the symbol is refused.
      cs::set_spacegroup(trim(text), q.space_group);
      if (cs::symm_error) {
        error_box(cs::symm_error_text);
        q.space_group = kept;
      }
    }
  }
  WRITE_SPGR_STATUSBAR(q.space_group);
  gk::WDialogUnload(dialog_group);
  return result;
}

int DIALOG_CELL() {
  auto& q = model;
  gk::WDialogLoad(dialog_cell);
  gk::WDialogSelect(dialog_cell);
  gk::WDialogPutString(1042, cell_text(q.cells[0]));
  if (q.n_cells > 1) gk::WDialogPutString(1043, cell_text(q.cells[1]));
  if (q.n_cells > 2) gk::WDialogPutString(1045, cell_text(q.cells[2]));
  // Saved before any field is read, because make_cell works directly on the model's first cell.
  const cm::Cell_Type kept = q.cells[0];
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  int result = -1;
  if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
    result = 0;
    gk::WDialogSelect(dialog_cell);
    std::string text;
    gk::WDialogGetString(1042, text);
    if (text.size() > 80) text.resize(80);
    if (!blank(text)) {
      std::vector<float> v;
      std::vector<int> ints;
      if (read_numbers(text, v, ints, 6) < 6) {
        error_box("6 real numbers should be given for the cell parameters");
      } else if (!make_cell({v[0], v[1], v[2], v[3], v[4], v[5]}, q.cells[0])) {
        q.cells[0] = kept;
      }
    }
    gk::WDialogSelect(dialog_cell);
    int multiple = 0;
    gk::WDialogGetCheckBox(1044, multiple);
    if (multiple != 0) {
      for (int k = 2; k <= 3; ++k) {
        gk::WDialogSelect(dialog_cell);
        gk::WDialogGetString(k == 2 ? 1043 : 1045, text);
        std::array<float, 6> v{};
        if (blank(text) || !six_reals(text, v)) continue;
        auto& cell = q.cells[static_cast<std::size_t>(k - 1)];
        if (!make_cell(v, cell)) cell = kept;
        q.n_cells = k;
      }
    }
  }
  // Run on Cancel as well as OK, and only after a refused first cell has been put back, so that
  // the axes and the status bar follow the cell that finally stands.
  RECIP_CELL_3D();
  WRITE_CELL_STATUSBAR(q.cells[0]);
  gk::WDialogUnload(dialog_cell);
  return result;
}

}  // namespace quorin
