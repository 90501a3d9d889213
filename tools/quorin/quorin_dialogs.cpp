// The dialogs of the views: the resolution and wavelength dialog, the 3-D
// box limits, and the modeless dialogs beside the 3-D view with their
// events: the reciprocal cells (drawn, moving, lattice ranges), the
// electron-diffraction planes (use flags, reference angles, the cell search
// from the planes) and the dynamic cell (its routines in
// quorin_dynamic_cell.cpp); the cell from three reflections.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "quorin.h"
#include "quorin_proc.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace quorin {

namespace gk = tlvr::gui_kit;

namespace {

// Moves values between the shared state (model, ed, dyn) and the dialogs of the views. A modal
// dialog is loaded, shown, read back on OK and unloaded within one call, which reports by its
// return value. A modeless one is filled and left on screen; its events then arrive through
// EVENTO_FIELDCHANGED and EVENTO_PUSHBUTTON, which carry the fields back into the state or close
// the dialog. The open flags in the state tell Show_Job_In_Modeless_Dialogs what to refill or
// close when the job changes. Toolkit calls act on the selected dialog, so a dialog is selected
// before its fields are touched.
constexpr int dialog_ed = dialog_ed_angles;
constexpr int grid_plotted = 1035;
constexpr int grid_moving = 1036;
constexpr int grid_ranges = 1046;
constexpr int grid_planes = 1043;
constexpr int check_all = 1047;
constexpr int check_only = 1048;
constexpr int only_plane = 1049;
constexpr int button_calculate = 1066;
constexpr int button_exit = 1037;

// Works on its own copy, so the caller's text keeps its blanks; a text of blanks alone comes back
// empty.
std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// "(   1   0   0)  (   0   1   0)": the indices of a plane's basis vectors.
std::string basis_indices_text(const Vec3<int>& h1, const Vec3<int>& h2) {
  char text[64];
  // With indices of at most four characters the text is 30 long; wider ones stretch it, and
  // snprintf cuts it at the buffer's size.
  std::snprintf(text, sizeof text, "(%4d%4d%4d)  (%4d%4d%4d)", h1[0], h1[1], h1[2], h2[0], h2[1], h2[2]);
  return text;
}

std::string zone_axis_text(const Vec3<int>& z) {
  char text[40];
  std::snprintf(text, sizeof text, "[%4d%4d%4d]", z[0], z[1], z[2]);
  return text;
}

// The planes whose second basis vector is a shown point: those the search
// indexed.
bool plane_indexed(const ED_Plane_Type& plane) {
  const auto& q = model;
  // A row counted from 1: spot2 = 1 looks at point_shown[0], and 0 or below means the plane has no
  // such point. The size test comes before the access because && stops at the first false.
  const int row = plane.spot2;
  return row > 0 && static_cast<std::size_t>(row) <= q.point_shown.size() &&
         q.point_shown[static_cast<std::size_t>(row - 1)];
}

// Runs the cell search and writes its indices into columns 5 and 6 of the planes' grid. After a
// failed search the grid keeps what it showed. Planes the search did not index are skipped, so
// their cells keep their old text too.
void calculate_cell() {
  bool found = false;
  SEARCH_SHORTEST_VECTORS(found);
  if (!found) {
    tlvr::message_boxes::show_error_box(" Problem! The unit cell has not been determined! ");
    return;
  }
  gk::WDialogSelect(dialog_ed);
  for (int i = 0; i < ed.n_ed_planes; ++i) {
    const auto& plane = ed.ed_planes[static_cast<std::size_t>(i)];
    if (!plane_indexed(plane)) continue;
    gk::WGridPutCellString(grid_planes, 5, i + 1, basis_indices_text(plane.hkl1, plane.hkl2));
    gk::WGridPutCellString(grid_planes, 6, i + 1, zone_axis_text(model.ed_zone_axes[static_cast<std::size_t>(i)]));
  }
}

// Keeps the "all" and "only" boxes exclusive: ticking one clears the other and rewrites the use
// column. Unticking a box leaves the column as it is. Whatever changed, the grid is then read
// back, so the model follows what the dialog shows.
void ed_field_changed(int field) {
  gk::WDialogSelect(dialog_ed);
  if (field == check_all) {
    int ticked = 0;
    gk::WDialogGetCheckBox(check_all, ticked);
    if (ticked != 0) {
      gk::WDialogPutCheckBox(check_only, 0);
      for (int i = 1; i <= ed.n_ed_planes; ++i) gk::WGridPutCellCheckBox(grid_planes, 3, i, 1);
    }
  } else if (field == check_only) {
    int ticked = 0;
    gk::WDialogGetCheckBox(check_only, ticked);
    if (ticked != 0) {
      gk::WDialogPutCheckBox(check_all, 0);
      // Clears the whole column, not just the loaded planes, because the number typed below may
      // tick any row of the grid.
      for (int i = 1; i <= max_ed_planes; ++i) gk::WGridPutCellCheckBox(grid_planes, 3, i, 0);
      int n = 0;
      gk::InfoError(1);
      gk::WDialogGetInteger(only_plane, n);
      // A number beyond the grid's rows ticks none.
      if (gk::InfoError(1) == gk::ErrNone && n >= 1 && n <= max_ed_planes)
        gk::WGridPutCellCheckBox(grid_planes, 3, n, 1);
    }
  }
  READ_DIALOG_ED_ANGLES();
}

}  // namespace

// Fills one grid row per plane: label, basis lengths with their angle, use flag and reference
// angle. Columns 5 and 6 stay for calculate_cell. The open flag is set last, once the dialog is on
// screen.
void DIALOG_ED_ANGLES() {
  gk::WDialogLoad(dialog_ed);
  gk::WDialogSelect(dialog_ed);
  for (int i = 1; i <= max_ed_planes; ++i) gk::WGridLabelRow(grid_planes, i, std::to_string(i));
  for (int i = 0; i < ed.n_ed_planes; ++i) {
    const auto& plane = ed.ed_planes[static_cast<std::size_t>(i)];
    char vectors[64];
    std::snprintf(vectors, sizeof vectors, "%8.4f%8.4f%8.2f", plane.u1, plane.u2, plane.angle);
    gk::WGridPutCellString(grid_planes, 1, i + 1, rtrim(ed.ed_plane_labels[static_cast<std::size_t>(i)]));
    gk::WGridPutCellString(grid_planes, 2, i + 1, vectors);
    gk::WGridPutCellCheckBox(grid_planes, 3, i + 1, plane.in_use ? 1 : 0);
    gk::WGridPutCellReal(grid_planes, 4, i + 1, plane.ref_angle);
  }
  gk::WDialogPutInteger(only_plane, 1);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  model.ed_dialog_open = true;
}

// Takes the use flags and reference angles from the grid, then has the Cartesian points of the
// planes generated again from them.
void READ_DIALOG_ED_ANGLES() {
  auto& q = model;
  gk::WDialogSelect(dialog_ed);
  for (int i = 0; i < ed.n_ed_planes; ++i) {
    auto& plane = ed.ed_planes[static_cast<std::size_t>(i)];
    int use = 0;
    gk::WGridGetCellCheckBox(grid_planes, 3, i + 1, use);
    plane.in_use = use != 0;
    // A plane out of use keeps its stored reference angle, even if the cell was edited; the edit
    // is read once the plane is ticked and the grid is read again.
    if (!plane.in_use) continue;
    float angle = plane.ref_angle;
    gk::InfoError(1);
    gk::WGridGetCellReal(grid_planes, 4, i + 1, angle);
    if (gk::InfoError(1) == gk::ErrNone) plane.ref_angle = angle;
  }
  GET_ROTMAT();
  GEN_CARTESIAN_ED(ed.ed_planes, ed.n_ed_planes, q.d_min, &q.data_rotation);
}

int DIALOG_DMIN() {
  auto& q = model;
  constexpr int dialog_dmin = 110;
  gk::WDialogLoad(dialog_dmin);
  gk::WDialogSelect(dialog_dmin);
  gk::WDialogPutReal(1040, q.d_min);
  gk::WDialogPutReal(1065, q.d_max);
  gk::WDialogPutReal(1041, q.wavelength);
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  int result = -1;
  if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
    // A field that does not read as a number keeps its value.
    float d_min = q.d_min, d_max = q.d_max, wavelength = q.wavelength;
    // Reads into a copy and passes it on only when the read raised no error. The first InfoError
    // call drops an older error, which would otherwise be blamed on this field.
    auto get = [](int field, float& value) {
      float v = value;
      gk::InfoError(1);
      gk::WDialogGetReal(field, v);
      if (gk::InfoError(1) == gk::ErrNone) value = v;
    };
    get(1040, d_min);
    get(1065, d_max);
    get(1041, wavelength);
    // A d_min or a wavelength of 0 or below would make the box and the
    // scattering vector infinite: refused as a cancel, nothing changed.
    if (d_min > 0.0f && wavelength > 0.0f) {
      result = 0;
      // Must be compared before q.d_min is overwritten. Going from 1.0 to 0.8 resets the box to
      // +-1.25; going back to 1.0 leaves it at +-1.25.
      const bool lowered = d_min < q.d_min;
      q.d_min = d_min;
      q.d_max = d_max;
      q.wavelength = wavelength;
      if (lowered) {
        q.xyz_min = {-1.0f / d_min, -1.0f / d_min, -1.0f / d_min};
        q.xyz_max = {1.0f / d_min, 1.0f / d_min, 1.0f / d_min};
      }
    }
  }
  gk::WDialogUnload(dialog_dmin);
  return result;
}

int DIALOG_LIMITS_XYZ() {
  auto& q = model;
  constexpr int dialog_xyz = 116, grid_xyz = 1063;
  gk::WDialogLoad(dialog_xyz);
  gk::WDialogSelect(dialog_xyz);
  const char* axes[3] = {"x", "y", "z"};
  for (int j = 0; j < 3; ++j) {
    gk::WGridLabelRow(grid_xyz, j + 1, axes[j]);
    gk::WGridPutCellReal(grid_xyz, 1, j + 1, q.xyz_min[static_cast<std::size_t>(j)]);
    gk::WGridPutCellReal(grid_xyz, 2, j + 1, q.xyz_max[static_cast<std::size_t>(j)]);
  }
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  int result = -1;
  if (gk::WInfoDialog(gk::ExitButton) == gk::IdOk) {
    result = 0;
    int defaults = 0;
    gk::WDialogGetCheckBox(1064, defaults);
    // The ticked box wins over the grid: limits typed in the same visit are not read.
    if (defaults != 0) {
      q.xyz_min = {-1.0f / q.d_min, -1.0f / q.d_min, -1.0f / q.d_min};
      q.xyz_max = {1.0f / q.d_min, 1.0f / q.d_min, 1.0f / q.d_min};
    } else {
      // A cell that does not read as a number keeps its limit.
      for (int j = 0; j < 3; ++j) {
        gk::WGridGetCellReal(grid_xyz, 1, j + 1, q.xyz_min[static_cast<std::size_t>(j)]);
        gk::WGridGetCellReal(grid_xyz, 2, j + 1, q.xyz_max[static_cast<std::size_t>(j)]);
      }
      // Drops the error an unreadable cell may have left, so that a later check does not take it
      // for its own.
      gk::InfoError(1);
    }
  }
  gk::WDialogUnload(dialog_xyz);
  return result;
}

// Selecting a dialog that is not loaded raises a toolkit error, and that error is the test.
// Without one the dialog is now the selected one, so WDialogUnload needs no number.
void unload_if_loaded(int dialog) {
  gk::InfoError(1);
  gk::WDialogSelect(dialog);
  if (gk::InfoError(1) == gk::ErrNone) gk::WDialogUnload();
}

void Show_Job_In_Modeless_Dialogs(bool job_open) {
  auto& q = model;
  const auto close = [](int dialog) {
    unload_if_loaded(dialog);
    // The dialog just unloaded may have been the current target, so the main window is selected
    // again.
    gk::WindowSelect(gk::MainWindow);
  };
  // Each dialog filled afresh from the job, as when it is opened from the
  // menu: its values, its group, its sliders centred on the new cell.
  if (dyn.open) {
    if (job_open) {
      DIALOG_DYNAMIC_CELL();
    } else {
      close(dialog_dynamic_cell);
      dyn.open = false;
    }
  }
  // A job read opens in the 3-D view unless it has no geometry.
  const bool view_3d = q.geometry != -1;
  if (q.ed_dialog_open) {
    // The planes' dialog belongs to a job of planes in the 3-D view: the
    // command that opens it is greyed for any other.
    if (job_open && view_3d && q.ed_planes_read) {
      // DIALOG_ED_ANGLES does not unload a loaded copy itself, unlike the other two modeless
      // dialogs, so the old one is closed first. It sets the open flag again.
      close(dialog_ed);
      DIALOG_ED_ANGLES();
      q.ed_angles_changed = true;  // as its command leaves it
    } else {
      close(dialog_ed);
      q.ed_dialog_open = false;
    }
  }
  if (q.reccell_dialog_open) {
    if (job_open) {
      // Cell 1 drawn as the plotted cell, as the command that opened the
      // dialog draws it.
      if (view_3d) q.cell_plotted[0] = q.show_cell_grid;
      DIALOG_RECIP_CELLS();
    } else {
      close(dialog_recip_cells);
      q.reccell_dialog_open = false;
      // The same state the exit button leaves, except that cell_moves is not reset here.
      q.show_cell_grid = false;
      gk::WMenuSetState(40109, gk::ItemChecked, 0);
    }
  }
  gk::WindowSelect(gk::MainWindow);
}

// In the plotted and moving grids the cells run along the columns of row 1. The ranges take two
// rows per cell, minimum then maximum, with the axes as columns: cell 2 has rows 3 and 4. Range
// rows are filled for max_cells cells, whether or not the job has that many.
void DIALOG_RECIP_CELLS() {
  auto& q = model;
  unload_if_loaded(dialog_recip_cells);  // opened again: filled afresh
  gk::WDialogLoad(dialog_recip_cells);
  gk::WDialogSelect(dialog_recip_cells);
  for (int i = 1; i <= std::min(q.n_cells, max_cells); ++i) {
    gk::WGridPutCellCheckBox(grid_plotted, i, 1, q.cell_plotted[static_cast<std::size_t>(i - 1)] ? 1 : 0);
    gk::WGridPutCellCheckBox(grid_moving, i, 1, q.cell_moves[static_cast<std::size_t>(i - 1)] ? 1 : 0);
  }
  for (int c = 0; c < max_cells; ++c) {
    gk::WGridLabelRow(grid_ranges, 2 * c + 1, "Cell-" + std::to_string(c + 1) + " Min");
    gk::WGridLabelRow(grid_ranges, 2 * c + 2, "Cell-" + std::to_string(c + 1) + " Max");
    for (int axis = 0; axis < 3; ++axis) {
      const auto& r = q.cell_ranges[static_cast<std::size_t>(c)][static_cast<std::size_t>(axis)];
      gk::WGridPutCellInteger(grid_ranges, axis + 1, 2 * c + 1, r[0]);
      gk::WGridPutCellInteger(grid_ranges, axis + 1, 2 * c + 2, r[1]);
    }
  }
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  q.reccell_dialog_open = true;
}

void READ_DIALOG_RECIP_CELLS() {
  auto& q = model;
  gk::WDialogSelect(dialog_recip_cells);
  for (int axis = 0; axis < 3; ++axis) {
    // Only the rows of cells that exist are read back; the min with max_cells keeps the index
    // inside the arrays.
    for (int row = 1; row <= 2 * std::min(q.n_cells, max_cells); ++row) {
      auto& r = q.cell_ranges[static_cast<std::size_t>((row - 1) / 2)][static_cast<std::size_t>(axis)];
      // Undoes the row numbering of DIALOG_RECIP_CELLS: row 4 gives cell index (4 - 1) / 2 = 1 and
      // limit index 3 % 2 = 1, the maximum of cell 2.
      int& limit = r[static_cast<std::size_t>((row - 1) % 2)];
      int v = limit;
      gk::InfoError(1);
      gk::WGridGetCellInteger(grid_ranges, axis + 1, row, v);
      if (gk::InfoError(1) == gk::ErrNone) limit = v;
    }
  }
}

void EVENTO_PUSHBUTTON(int dialog, int button) {
  auto& q = model;
  // Buttons 1 and 2 close a dialog just as the exit button does. Fields were taken over as they
  // changed, so nothing is read back here.
  if (button == button_exit || button == 1 || button == 2) {
    gk::WDialogSelect(dialog);
    gk::WDialogUnload();
    // The flag must fall with the dialog, or the next job read would open it again.
    if (dialog == dialog_ed) q.ed_dialog_open = false;
    if (dialog == dialog_dynamic_cell) dyn.open = false;
    if (dialog == dialog_recip_cells) {
      q.reccell_dialog_open = false;
      gk::WMenuSetState(40109, gk::ItemChecked, 0);
      q.show_cell_grid = false;
      // Without the dialog no cell could be released again, so all cells of the job follow the
      // mouse once more.
      for (int i = 0; i < std::min(q.n_cells, max_cells); ++i) q.cell_moves[static_cast<std::size_t>(i)] = true;
    }
  } else if (button == button_calculate && dialog == dialog_ed) {
    calculate_cell();
  }
}

void EVENTO_FIELDCHANGED(int dialog, int field_left, int field_entered) {
  auto& q = model;
  if (field_left != field_entered) return;
  const int field = field_left;
  if (dialog == dialog_recip_cells && (field == grid_plotted || field == grid_moving)) {
    gk::WDialogSelect(dialog_recip_cells);
    // Both grids have the same layout, so one loop serves them and the field number picks the
    // flags to write.
    auto& flags = field == grid_plotted ? q.cell_plotted : q.cell_moves;
    for (int i = 1; i <= std::min(q.n_cells, max_cells); ++i) {
      int on = 0;
      gk::WGridGetCellCheckBox(field, i, 1, on);
      flags[static_cast<std::size_t>(i - 1)] = on != 0;
    }
  } else if (dialog == dialog_recip_cells && field == grid_ranges) {
    READ_DIALOG_RECIP_CELLS();
  } else if (dialog == dialog_ed && (field == grid_planes || field == check_all || field == check_only)) {
    ed_field_changed(field);
  } else if (dialog == dialog_dynamic_cell && field == 1050) {
    // The typed group is taken first, then the fields are set for its system.
    bool flag = false;
    std::string text;
    DYNAMICCELL_GETDIALOGVALUES(flag, text);
    // This also writes the group's own symbol back into the field, so a symbol that was refused
    // does not stay on show.
    DYNAMICCELL_CONFIGDIALOG();
  } else if (dialog == dialog_dynamic_cell && field >= 1057 && field <= 1062) {
    dynamic_cell_slider_moved(field);
  } else if (dialog == dialog_dynamic_cell && is_dynamic_cell_fine_box(field)) {
    dynamic_cell_fine_changed(field);
  } else {
    // Events no branch handles leave without a redraw; every handled one falls through to the
    // redraw below.
    return;
  }
  REDRAW_ACTIVE_VIEW();
}

// Reads nine fields, asks for the cell and reports it. The cell found stays local: this method
// does not store it in the model.
int DIALOG_CELL_3REFLECTIONS() {
  constexpr int first_real = 1301;   // r1, r2, r3, angle1, angle2, gamma
  constexpr int first_index = 1307;  // h1, h2, h3
  gk::WDialogLoad(dialog_cell_3reflections);
  gk::WDialogSelect(dialog_cell_3reflections);
  gk::WDialogShow(-1, -1, 0, gk::Modal);
  if (gk::WInfoDialog(gk::ExitButton) != gk::IdOk) {
    gk::WDialogUnload(dialog_cell_3reflections);
    return -1;
  }
  std::array<float, 6> v{};
  gk::InfoError(1);
  for (int i = 0; i < 6; ++i) gk::WDialogGetReal(first_real + i, v[static_cast<std::size_t>(i)]);
  // One check after the six reads: the error was cleared before them, so what is found here comes
  // from these fields.
  bool readable = gk::InfoError(1) == gk::ErrNone;
  std::array<Vec3<int>, 3> h{};
  for (int i = 0; i < 3 && readable; ++i) {
    std::string text;
    gk::WDialogGetString(first_index + i, text);
    std::vector<float> values;
    std::vector<int> ints;
    // Exactly three numbers are needed before ints is indexed: "1 0" gives 2 and ends the loop, so
    // later index fields are not looked at.
    readable = read_numbers(text, values, ints, 3) == 3;
    if (readable) h[static_cast<std::size_t>(i)] = {ints[0], ints[1], ints[2]};
  }
  // Unloaded once everything is read and before any message, so the refusal and success paths
  // below need no clean-up of their own.
  gk::WDialogUnload(dialog_cell_3reflections);
  if (!readable) {
    tlvr::message_boxes::show_error_box("Give the three lengths, the three angles and the indices h k l of the three reflections");
    return -1;
  }
  tlvr::crystal_metrics::Cell_Type cell;
  Mat3f trans{};
  bool ok = false;
  std::string text;
  GET_CELL_FROM_3REFLECTIONS(v[0], v[1], v[2], v[3], v[4], v[5], h[0], h[1], h[2], cell, trans, ok, text);
  if (!ok) {
    // On failure the text holds the reason; on success the same text opens the report.
    tlvr::message_boxes::show_error_box(rtrim(text));
    return 1;
  }
  std::string report = rtrim(text) + "\r";
  report += " Cell:";
  for (float x : cell.Lengths) report += format_f(x, 10, 4);
  for (float x : cell.Angles) report += format_f(x, 10, 3);
  report += "\r Transformation to this cell:";
  for (const auto& row : trans) {
    report += "\r";
    for (float x : row) report += format_f(x, 8, 3);
  }
  std::string console_text = report;
  // The information box takes "\r" as its line break, the console needs "\n", so only the
  // console's copy is converted.
  std::replace(console_text.begin(), console_text.end(), '\r', '\n');
  console() << " => Cell from three reflections: " << console_text << std::endl;
  tlvr::message_boxes::show_info_box(report);
  return 0;
}

}  // namespace quorin
