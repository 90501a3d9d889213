// Dialog 305: a resolution file shown, created and changed in the pages of
// its type. The dialog's controls are read into the template's values for
// Save and filled from them on Load.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "morvet_shell.h"
#include "morvet_templates.h"
#include "tlvr_engine_output.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace en = tlvr::engine;

namespace {

// Dialog 305.
constexpr int name_field = 1460;
constexpr int browse_button = 1105;
constexpr int load_button = 1459;
constexpr int save_button = 1458;
constexpr int title_field = 1463;
constexpr int ireso_field = 1488;
constexpr int exit_button = 1486;
constexpr int tab = 1131;
// Both keyword pages.
constexpr int jobt_box = 1501;
// Both keyword pages use these same two control numbers, so the page last chosen with
// WDialogSelect decides which tick or list a call reaches.
constexpr int job_list = 1465;
// Page 310.
constexpr int prof_box = 1467, prof_list = 1470, shape_grid = 1461;
constexpr int wave_box = 1466, wave_grid = 1469;
constexpr int geom_box = 1496, geom_list = 1499, geom_field = 1500;
constexpr int thrg_box = 1502, thrg_grid = 1503;
constexpr int cthm_box = 1494, cthm_field = 1497;
constexpr int rkk_box = 1495, rkk_field = 1498;
constexpr int asym_box = 1468, asym_grid = 1471;
constexpr int uvw_box = 1484, uvw_grid = 1485;
// Page 309.
constexpr int twoth_box = 1475, twoth_field = 1481;
constexpr int tofrg_box = 1504, tofrg_grid = 1505;
constexpr int d2tof_box = 1472, d2tof_grid = 1480;
constexpr int sigma_box = 1476, sigma_grid = 1482;
constexpr int gamma_box = 1477, gamma_grid = 1483;
constexpr int d2tot_box = 1474, d2tot_grid = 1462;
constexpr int alfbe_box = 1478, alfbe_grid = 1464;
constexpr int alfbt_box = 1479, alfbt_grid = 1473;
// Page 308.
constexpr int points_field = 1493, points_grid = 1489;
// Each row holds two points, so the grid has room for 60; max_irf_points has to stay within that,
// because follow_points opens rows from the point count alone.
constexpr int table_rows = 30;

// Ties a check box to the controls that may be used only while it is ticked. The tables built from
// it drive enabling, clearing and the dispatch of field changes, so a new keyword needs an entry
// here as well as its lines in values_of_dialog and put_values.
struct Box {
  int box;
  std::vector<int> controls;
};
const std::vector<Box> cw_boxes = {{jobt_box, {job_list}},   {prof_box, {prof_list, shape_grid}},
                                   {wave_box, {wave_grid}},  {geom_box, {geom_list, geom_field}},
                                   {thrg_box, {thrg_grid}},  {cthm_box, {cthm_field}},
                                   {rkk_box, {rkk_field}},   {asym_box, {asym_grid}},
                                   {uvw_box, {uvw_grid}}};
const std::vector<Box> tof_boxes = {{jobt_box, {job_list}},    {twoth_box, {twoth_field}}, {tofrg_box, {tofrg_grid}},
                                    {d2tof_box, {d2tof_grid}}, {sigma_box, {sigma_grid}},  {gamma_box, {gamma_grid}},
                                    {d2tot_box, {d2tot_grid}}, {alfbe_box, {alfbe_grid}},  {alfbt_box, {alfbt_grid}}};

// Types -1, 1, 2 and 3 share the constant-wavelength page, 4 has the table, 5 and 6 the
// time-of-flight page. Type 0 and anything outside -1 to 6 give 0, which callers take as "no
// page".
int page_of_type(int ireso) {
  if (ireso >= -1 && ireso <= 3 && ireso != 0) return irf_cw_page;
  if (ireso == 4) return irf_table_page;
  if (ireso == 5 || ireso == 6) return irf_tof_page;
  return 0;
}

// Like the other small readers below, this acts on the currently selected dialog page, so the
// caller must select the page first. The starting value 0 makes a box that does not read count as
// unticked.
bool ticked(int box) {
  int on = 0;
  gk::WDialogGetCheckBox(box, on);
  return on != 0;
}
int option(int list) {
  int entry = 0;
  gk::WDialogGetMenu(list, entry);
  return entry;
}
float real_field(int field) {
  float x = 0.0f;
  gk::WDialogGetReal(field, x);
  return x;
}
// The column comes before the row, and both count from 1.
float cell(int grid, int column, int row = 1) {
  float x = 0.0f;
  gk::WGridGetCellReal(grid, column, row, x);
  return x;
}
// Array element k goes with grid column k + 1, and the array's size fixes how many columns are
// read; put_row is the mirror image.
template <std::size_t N>
void row_of(int grid, std::array<float, N>& values, int row = 1) {
  for (std::size_t k = 0; k < N; ++k) values[k] = cell(grid, static_cast<int>(k) + 1, row);
}
template <std::size_t N>
void put_row(int grid, const std::array<float, N>& values, int row = 1) {
  for (std::size_t k = 0; k < N; ++k) gk::WGridPutCellReal(grid, static_cast<int>(k) + 1, row, values[k]);
}

void set_state(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// A check box of a keyword page: its value controls follow it (the geometry
// value only for the geometries that carry one, the shapes not for the
// profile of option 10).
void follow_box(int page, int box) {
  // The page stays selected on return. Callers that go on to write to the page's controls may rely
  // on that, while those that need the main dialog must select it again.
  gk::WDialogSelect(page);
  const bool on = ticked(box);
  const std::vector<Box>& boxes = page == irf_cw_page ? cw_boxes : tof_boxes;
  for (const Box& b : boxes) {
    if (b.box != box) continue;
    for (int c : b.controls) set_state(c, on);
  }
  // This has to come after the loop, which has just set the value field to the tick alone. With
  // the box ticked and geometry 1 chosen, the loop enables the field and this line disables it
  // again; with geometry 3 it stays open.
  if (page == irf_cw_page && box == geom_box) {
    const int g = option(geom_list);
    set_state(geom_field, on && (g == 3 || g == 4 || g == 6));
  }
  if (page == irf_cw_page && box == prof_box) set_state(shape_grid, on && option(prof_list) != 10);
}

// Opens the tab that belongs to a type and closes the other two. A type without a page only brings
// up the error box, and the tabs stay as they were.
void show_page_of(int ireso) {
  gk::WDialogSelect(irf_dialog);
  const int shown = page_of_type(ireso);
  if (shown == 0) {
    mb::show_error_box(irf_zero_text);
    return;
  }
  for (int page : {irf_cw_page, irf_tof_page, irf_table_page})
    gk::WDialogTabState(tab, page, page == shown ? gk::FieldEnabled : gk::FieldDisabled);
  gk::WDialogSetTab(tab, shown);
}

// The table page for n points: rows 1..ceil(n/2) open, the rest cleared and
// read-only; an odd n closes the second point of its last row.
void follow_points(int n) {
  // A count below 1 only disables the grid and leaves its cells filled; a count above
  // max_irf_points is cut to that limit before the rows are worked out.
  gk::WDialogSelect(irf_table_page);
  if (n < 1) {
    gk::WDialogFieldState(points_grid, gk::FieldDisabled);
    return;
  }
  n = std::min(n, max_irf_points);
  gk::WDialogFieldState(points_grid, gk::FieldEnabled);
  // For 5 points this gives (5 + 1) / 2 = 3 rows. Columns 1 to 4 of row 3 then hold point 5, and
  // columns 5 to 8 are closed because there is no point 6.
  const int used = (n + 1) / 2;
  for (int r = 1; r <= table_rows; ++r)
    for (int c = 1; c <= 8; ++c) {
      // Closed cells are emptied as well as locked, so lowering the count discards the points
      // beyond it; raising it again brings back blank cells.
      const bool closed = r > used || (r == used && n % 2 == 1 && c >= 5);
      if (closed) gk::WGridClearCell(points_grid, c, r);
      gk::WGridStateCell(points_grid, c, r, closed ? gk::FieldReadOnly : gk::FieldEnabled);
    }
}

// The dialog's controls as the values of a template (a control that does
// not read gives 0).
Irf_Values values_of_dialog() {
  // The type field decides which single page is read. Ticks and values on the other pages are
  // ignored, and a type without a page yields just the title and the type.
  Irf_Values v;
  gk::WDialogSelect(irf_dialog);
  gk::WDialogGetString(title_field, v.title);
  gk::WDialogGetInteger(ireso_field, v.ireso);
  if (page_of_type(v.ireso) == irf_cw_page) {
    gk::WDialogSelect(irf_cw_page);
    // The assignment inside the condition is intended: it records the tick and lets the value be
    // read only when the tick is set. Values of unticked boxes keep the defaults of Irf_Values,
    // even if their disabled controls still show something.
    if ((v.jobt = ticked(jobt_box))) v.job = option(job_list);
    if ((v.prof = ticked(prof_box))) {
      v.prof_option = option(prof_list);
      if (v.prof_option != 10) row_of(shape_grid, v.shape);
    }
    if ((v.wave = ticked(wave_box))) row_of(wave_grid, v.wave_values);
    if ((v.geom = ticked(geom_box))) {
      v.geom_option = option(geom_list);
      if (v.geom_option == 3 || v.geom_option == 4 || v.geom_option == 6) v.geom_value = real_field(geom_field);
    }
    if ((v.thrg = ticked(thrg_box))) row_of(thrg_grid, v.thrg_values);
    if ((v.cthm = ticked(cthm_box))) v.cthm_value = real_field(cthm_field);
    if ((v.rkk = ticked(rkk_box))) v.rkk_value = real_field(rkk_field);
    if ((v.asym = ticked(asym_box))) row_of(asym_grid, v.asym_values);
    if ((v.uvw = ticked(uvw_box))) {
      row_of(uvw_grid, v.uvw_values[0], 1);
      v.uvw_rows = 1;
      float first = 0.0f;
      // Clears any error left by earlier reads, so that the check after the next read speaks for
      // that cell alone. Whether the second row is taken hangs on its first cell; if that is
      // refused, uvw_rows stays 1 and the row's other cells are not looked at.
      gk::InfoError(1);
      gk::WGridGetCellReal(uvw_grid, 1, 2, first);
      if (gk::InfoError(1) == gk::ErrNone && gk::WInfoGridCell() == 1) {
        row_of(uvw_grid, v.uvw_values[1], 2);
        v.uvw_rows = 2;
      }
    }
  } else if (v.ireso == 4) {
    gk::WDialogSelect(irf_table_page);
    int n = 0;
    gk::WDialogGetInteger(points_field, n);
    n = std::clamp(n, 0, max_irf_points);
    for (int p = 1; p <= n; ++p) {
      // Points run across and then down: point 1 is in row 1 from column 2, point 2 in row 1 from
      // column 6, point 5 in row 3 from column 2. Columns 1 and 5 carry the point numbers and are
      // not read back.
      const int row = (p + 1) / 2;
      const int column = p % 2 == 1 ? 2 : 6;
      v.points.push_back({cell(points_grid, column, row), cell(points_grid, column + 1, row),
                          cell(points_grid, column + 2, row)});
    }
  } else if (v.ireso == 5 || v.ireso == 6) {
    gk::WDialogSelect(irf_tof_page);
    if ((v.jobt = ticked(jobt_box))) v.job = option(job_list);
    if ((v.twoth = ticked(twoth_box))) v.twoth_value = real_field(twoth_field);
    if ((v.tofrg = ticked(tofrg_box))) row_of(tofrg_grid, v.tofrg_values);
    if ((v.d2tof = ticked(d2tof_box))) {
      v.d2tof_values[0] = cell(d2tof_grid, 1);
      // Only type 5 carries the second value; for type 6 it keeps its default, and put_values
      // leaves that cell unwritten in the same way.
      if (v.ireso == 5) v.d2tof_values[1] = cell(d2tof_grid, 2);
    }
    if ((v.sigma = ticked(sigma_box))) row_of(sigma_grid, v.sigma_values);
    if ((v.gamma = ticked(gamma_box))) row_of(gamma_grid, v.gamma_values);
    if ((v.d2tot = ticked(d2tot_box))) row_of(d2tot_grid, v.d2tot_values);
    if ((v.alfbe = ticked(alfbe_box))) row_of(alfbe_grid, v.alfbe_values);
    if ((v.alfbt = ticked(alfbt_box))) row_of(alfbt_grid, v.alfbt_values);
  }
  // Discards errors from controls that did not read, so they are not taken for the result of a
  // later call.
  gk::InfoError(1);
  gk::WDialogSelect(irf_dialog);
  return v;
}

// Meant for the two keyword pages only: any page other than the constant-wavelength one is handled
// with the time-of-flight table, so put_values checks the page before calling.
void clear_page(int page) {
  gk::WDialogSelect(page);
  for (const Box& b : page == irf_cw_page ? cw_boxes : tof_boxes) {
    gk::WDialogPutCheckBox(b.box, 0);
    for (int c : b.controls) {
      gk::WDialogClearField(c);
      set_state(c, false);
    }
  }
}

// Values read from a file into the page of their type.
void put_values(const Irf_Values& v) {
  // Fills the fields but does not switch tabs; the Load button calls show_page_of first. The
  // keyword page is cleared before filling, so that a keyword missing from the file does not keep
  // the tick and values of the one loaded before.
  gk::WDialogSelect(irf_dialog);
  gk::WDialogPutString(title_field, v.title);
  gk::WDialogPutInteger(ireso_field, v.ireso);
  const int page = page_of_type(v.ireso);
  if (page == irf_cw_page || page == irf_tof_page) clear_page(page);
  // Sets the tick, lets the dependent controls follow it, and hands the flag back so that a value
  // is written only for a keyword that is present.
  const auto tick = [page](int box, bool on) {
    gk::WDialogSelect(page);
    gk::WDialogPutCheckBox(box, on ? 1 : 0);
    follow_box(page, box);
    gk::WDialogSelect(page);
    return on;
  };
  const std::string f = "(f10.4)";
  if (page == irf_cw_page) {
    if (tick(jobt_box, v.jobt) && v.job > 0) gk::WDialogPutOption(job_list, v.job);
    if (v.prof) {
      // The list entry goes in before the tick because follow_box reads it to decide on the shape
      // grid. Ticked first, a file with option 10 would have the grid opened or closed by whatever
      // entry the list showed before.
      if (v.prof_option > 0) gk::WDialogPutOption(prof_list, v.prof_option);
      tick(prof_box, true);
      if (v.prof_option != 10) put_row(shape_grid, v.shape);
    }
    if (tick(wave_box, v.wave)) put_row(wave_grid, v.wave_values);
    if (v.geom) {
      // Same order as for the profile: the geometry must be in the list before the tick decides
      // whether its value field opens.
      if (v.geom_option > 0) gk::WDialogPutOption(geom_list, v.geom_option);
      tick(geom_box, true);
      gk::WDialogPutReal(geom_field, v.geom_value, f);
    }
    if (tick(thrg_box, v.thrg)) put_row(thrg_grid, v.thrg_values);
    if (tick(cthm_box, v.cthm)) gk::WDialogPutReal(cthm_field, v.cthm_value, f);
    if (tick(rkk_box, v.rkk)) gk::WDialogPutReal(rkk_field, v.rkk_value, f);
    if (tick(asym_box, v.asym)) put_row(asym_grid, v.asym_values);
    if (tick(uvw_box, v.uvw))
      for (int r = 0; r < v.uvw_rows; ++r) put_row(uvw_grid, v.uvw_values[static_cast<std::size_t>(r)], r + 1);
  } else if (page == irf_tof_page) {
    if (tick(jobt_box, v.jobt) && v.job > 0) gk::WDialogPutOption(job_list, v.job);
    if (tick(twoth_box, v.twoth)) gk::WDialogPutReal(twoth_field, v.twoth_value, f);
    if (tick(tofrg_box, v.tofrg)) put_row(tofrg_grid, v.tofrg_values);
    if (tick(d2tof_box, v.d2tof)) {
      gk::WGridPutCellReal(d2tof_grid, 1, 1, v.d2tof_values[0]);
      if (v.ireso == 5) gk::WGridPutCellReal(d2tof_grid, 2, 1, v.d2tof_values[1]);
    }
    if (tick(sigma_box, v.sigma)) put_row(sigma_grid, v.sigma_values);
    if (tick(gamma_box, v.gamma)) put_row(gamma_grid, v.gamma_values);
    if (tick(d2tot_box, v.d2tot)) put_row(d2tot_grid, v.d2tot_values);
    if (tick(alfbe_box, v.alfbe)) put_row(alfbe_grid, v.alfbe_values);
    if (tick(alfbt_box, v.alfbt)) put_row(alfbt_grid, v.alfbt_values);
  } else if (page == irf_table_page) {
    gk::WDialogSelect(irf_table_page);
    const int n = static_cast<int>(v.points.size());
    gk::WDialogPutInteger(points_field, n);
    // Must precede the filling loop, since it selects the table page, opens the rows needed and
    // clears the rest.
    follow_points(n);
    for (int p = 1; p <= n; ++p) {
      const int row = (p + 1) / 2;
      // Column of the point's number, with its three values in the next three columns. Point 4
      // goes to row 2 with its number in column 5 and its values in columns 6 to 8.
      const int column = p % 2 == 1 ? 1 : 5;
      const auto& point = v.points[static_cast<std::size_t>(p - 1)];
      gk::WGridPutCellString(points_grid, column, row, tlvr::fortran_io::fmt("(i2)", p));
      for (int k = 0; k < 3; ++k) gk::WGridPutCellReal(points_grid, column + 1 + k, row, point[k], f);
    }
  }
  gk::WDialogSelect(irf_dialog);
}

// Surrounding blanks are dropped, so a field holding only blanks counts as no name for the Save
// and Load buttons.
std::string irf_name() {
  gk::WDialogSelect(irf_dialog);
  std::string name;
  gk::WDialogGetString(name_field, name);
  return std::string(text::stripped(name));
}

}  // namespace

// Takes the values from the dialog, not from the caller, and returns false after an error box if
// they clash or the file cannot be written. The name comes without its extension.
bool Write_Irf_Template(const std::string& name) {
  const Irf_Values v = values_of_dialog();
  const bool cw_job = v.job >= 1 && v.job <= 4;
  const bool tof_job = v.job == 5 || v.job == 6;
  // Jobs 1 to 4 belong to the constant-wavelength page, 5 and 6 to the time-of-flight page; type 5
  // with job 2 is refused before the file is touched. The test applies only when the job box is
  // ticked, and table type 4 is not checked against it.
  if (v.jobt && ((page_of_type(v.ireso) == irf_cw_page && tof_job) || (page_of_type(v.ireso) == irf_tof_page && cw_job))) {
    mb::show_error_box(irf_incompatible_text);
    return false;
  }
  const std::string file = name + ".irf";
  if (!en::Replace_File_Safely(file, Irf_Template_Text(v))) {
    mb::show_error_box("The resolution file " + file + " could not be written");
    return false;
  }
  return true;
}

// The caller supplies the type, usually from Get_Irf_Type; here that function is called again just
// to learn whether the file can be read. The dialog is changed only by the last step, so a refused
// file leaves its fields alone.
bool Read_Irf_Template(const std::string& name, int ireso) {
  const std::string file = name + ".irf";
  bool readable = false;
  Get_Irf_Type(file, &readable);
  if (!readable) {
    mb::show_error_box(std::string(irf_unreadable_text) + file);
    return false;
  }
  std::string text;
  {
    // Binary mode hands the parser the line ends exactly as they are stored.
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      mb::show_error_box(std::string(irf_unreadable_text) + file);
      return false;
    }
  }
  put_values(Parse_Irf_Template(text, ireso));
  return true;
}

void Irf_Template_Dialog() {
  gk::WDialogLoad(irf_dialog);
  gk::WDialogSelect(irf_dialog);
  // The constant-wavelength tab is left open as the starting page; the other two open only once a
  // type calls for them.
  gk::WDialogTabState(tab, irf_tof_page, gk::FieldDisabled);
  gk::WDialogTabState(tab, irf_table_page, gk::FieldDisabled);
  gk::WDialogSelect(irf_cw_page);
  // All boxes start unticked, so the controls that depend on them start disabled, matching what
  // follow_box would set.
  for (int c : {job_list, prof_list, shape_grid, wave_grid, geom_list, geom_field, thrg_grid, cthm_field, rkk_field,
                asym_grid, uvw_grid})
    set_state(c, false);
  gk::WDialogSelect(irf_tof_page);
  for (const Box& b : tof_boxes)
    for (int c : b.controls) set_state(c, false);
  gk::WDialogSelect(irf_table_page);
  gk::WDialogFieldState(points_grid, gk::FieldDisabled);
  gk::WDialogSelect(irf_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::SemiModeless);
  // Field changes are reported only while this dialog is served; the matching call after
  // Serve_Dialog switches them off again.
  gk::WMessageEnable(gk::FieldChanged, 1);
  // Returning false ends the dialog, which only the exit button does; every other message returns
  // true and keeps it open.
  Serve_Dialog(irf_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      const int field = m.value1;
      if (field == ireso_field) {
        int ireso = 0;
        gk::WDialogSelect(irf_dialog);
        gk::WDialogGetInteger(ireso_field, ireso);
        gk::InfoError(1);
        show_page_of(ireso);
      } else if (field == points_field) {
        int n = 0;
        gk::WDialogSelect(irf_table_page);
        gk::WDialogGetInteger(points_field, n);
        gk::InfoError(1);
        follow_points(n);
      } else if (field == prof_list || field == geom_list) {
        // A new list entry can open or close the geometry value or the shape grid, so the change
        // is handled as if the owning box had been clicked.
        follow_box(irf_cw_page, field == prof_list ? prof_box : geom_box);
      } else {
        // The job box is in both tables, so a change to it updates both pages, each following its
        // own tick.
        for (const Box& b : cw_boxes)
          if (b.box == field) follow_box(irf_cw_page, field);
        for (const Box& b : tof_boxes)
          if (b.box == field) follow_box(irf_tof_page, field);
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == exit_button) return false;
      if (m.value1 == browse_button) {
        std::string name;
        gk::WSelectFile("Name of Instrumental Resolution File|*.irf|", gk::PromptOn, name,
                        "Template Files for Pradex");
        // The extension is removed because Save and Load add ".irf" themselves.
        if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) name = Stem_Of_Chosen_File(name);
        gk::WDialogSelect(irf_dialog);
        gk::WDialogPutString(name_field, name);
      }
      if (m.value1 == save_button || m.value1 == load_button) {
        const std::string name = irf_name();
        if (name.empty()) {
          mb::show_error_box(irf_name_needed_text);
        } else if (m.value1 == save_button) {
          Write_Irf_Template(name);
        } else {
          bool readable = false;
          // The separate flag is needed because the returned type alone does not tell an
          // unreadable file from one whose type is 0.
          const int ireso = Get_Irf_Type(name + ".irf", &readable);
          if (!readable) {
            mb::show_error_box(std::string(irf_unreadable_text) + name + ".irf");
          } else {
            // For type 0 the page switch is skipped, since show_page_of would only answer with its
            // error box.
            if (ireso != 0) {
              gk::WDialogSelect(irf_dialog);
              gk::WDialogPutInteger(ireso_field, ireso);
              show_page_of(ireso);
            }
            Read_Irf_Template(name, ireso);
          }
        }
      }
    }
    // The branches above may leave one of the pages selected, so the main dialog is selected again
    // before the next message.
    gk::WDialogSelect(irf_dialog);
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(irf_dialog);
  gk::WDialogSelect(main_dialog);
}

}  // namespace tlvr::editor
