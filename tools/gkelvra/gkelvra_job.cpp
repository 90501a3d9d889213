// The job dialog 101: the empty job of New, the job shown in the dialog, the
// three grids resized with their count fields, the working directory chosen,
// and the dialog read back into the job with its checks.
#include <filesystem>
#include <string>
#include <vector>

#include "gkelvra.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace gkelvra {

namespace gk = tlvr::gui_kit;
using tlvr::text::cut_to;

namespace {

struct Grid_Kind {
  int grid;
  int count_field;
  const char* label;
  int empty_rows;  // rows of the disabled grid when the count is 0
};

constexpr Grid_Kind atom_grid{grid_atoms, field_natoms, "Atom #", 3};
constexpr Grid_Kind bvs_grid{grid_bvs, field_nbvs, "BVSpar #", 2};
constexpr Grid_Kind pxt_grid{grid_pxt, field_npxt, "Pxt #", 2};

std::string current_directory() {
  std::string dir;
  gk::IOsDirName(dir);
  return dir;
}

// A grid with n rows enabled and labelled; the cells keep their texts.
void open_grid_rows(const Grid_Kind& g, int n) {
  gk::WDialogFieldState(g.grid, gk::FieldEnabled);
  gk::WGridRows(g.grid, n);
  for (int r = 1; r <= n; ++r) gk::WGridLabelRow(g.grid, r, g.label + std::to_string(r));
}

void show_grid(const Grid_Kind& g, int n, const std::vector<std::string>& rows) {
  gk::WDialogPutInteger(g.count_field, n);
  if (n <= 0) {
    // A job without rows for the grid shows it as the dialog opens, so
    // that no row of the job shown before stays or comes back when the
    // user raises the count.
    tlvr::front_ends::grid_as_loaded(dialog_job, g.grid);
    gk::WDialogFieldState(g.grid, gk::FieldDisabled);
    return;
  }
  open_grid_rows(g, n);
  for (int r = 1; r <= n; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    gk::WGridPutCellString(g.grid, 1, r, i < rows.size() ? rows[i] : std::string());
  }
}

void resize_grid(const Grid_Kind& g, int n, std::vector<std::string>& table) {
  if (n <= 0) {
    gk::WGridRows(g.grid, g.empty_rows);
    gk::WDialogFieldState(g.grid, gk::FieldDisabled);
    return;
  }
  table.assign(static_cast<std::size_t>(n), std::string());
  open_grid_rows(g, n);
}

// Rows 1..n of a grid into the table, each cut to its width; false when a
// read failed.
bool read_grid(const Grid_Kind& g, int n, std::size_t width, std::vector<std::string>& table) {
  table.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::string());
  if (n <= 0) return true;
  gk::InfoError(1);
  bool failed = false;
  for (int r = 1; r <= n; ++r) {
    std::string text;
    gk::WGridGetCellString(g.grid, 1, r, text);
    if (gk::InfoError(1) != gk::ErrNone) failed = true;
    table[static_cast<std::size_t>(r - 1)] = cut_to(text, width);
  }
  return !failed;
}

std::string get_text(int field, std::size_t width) {
  std::string text;
  gk::WDialogGetString(field, text);
  return cut_to(text, width);
}

int get_switch(int field) {
  int on = 0;
  gk::WDialogGetCheckBox(field, on);
  return on != 0 ? 1 : 0;
}

int get_count(int field, int low, int high) {
  int n = 0;
  gk::WDialogGetInteger(field, n);
  return n < low ? low : (n > high ? high : n);
}

}  // namespace

void Reset_Gkelvra_State() {
  job = Kelvra_Job{};
  os_tag = "LINU";
  directory_separator = '/';
  suite_directory.clear();
  viewer_path.clear();
}

void Clear_Kelvra_Job(Map_Choice map_choice) {
  job.check_failed = false;
  job.title.clear();
  job.space_group.clear();
  job.input_stem.clear();
  job.code.clear();
  job.working_directory.clear();
  job.atoms.clear();
  job.bvs.clear();
  job.pxt.clear();
  job.distances = job.restraints = job.softbvs = 0;
  job.nbvs = job.npxt = 0;
  job.cell.clear();
  job.map_text.clear();
  job.dmax_text = default_dmax;
  job.tolerance_text = default_tolerance;
  job.lines = tlvr::structure_files::File_Lines_Type{};
  job.kept_instructions.clear();
  job.kept_after_atom.clear();
  job.natoms = 0;
  // A new job keeps the map kind and the map output kind chosen; a file's
  // job takes them from its file alone.
  if (map_choice == Map_Choice::cleared) job.map_kind = job.map_output = 0;
}

void Show_Kelvra_Job() {
  gk::WDialogSelect(dialog_job);
  gk::WDialogPutString(field_code, job.code);
  job.working_directory = cut_to(current_directory(), directory_width);
  gk::WDialogPutString(field_directory, job.working_directory);
  gk::WDialogPutString(field_title, job.title);
  gk::WDialogPutString(field_group, job.space_group);
  gk::WDialogPutString(field_cell, job.cell);
  gk::WDialogPutString(field_tolerance, job.tolerance_text);
  gk::WDialogPutString(field_dmax, job.dmax_text);
  gk::WDialogPutCheckBox(field_distances, job.distances);
  gk::WDialogPutCheckBox(field_restraints, job.restraints);
  gk::WDialogPutCheckBox(field_softbvs, job.softbvs);
  constexpr int map_buttons[] = {radio_bvs_map, radio_energy_map, radio_no_map};
  if (job.map_kind >= 1 && job.map_kind <= 3) gk::WDialogPutRadioButton(map_buttons[job.map_kind - 1]);
  if (job.map_output >= 1 && job.map_output <= 3) gk::WDialogPutRadioButton(radio_no_output + job.map_output - 1);
  show_grid(atom_grid, job.natoms, job.atoms);
  gk::WDialogPutString(field_map, job.map_text);
  show_grid(bvs_grid, job.nbvs, job.bvs);
  show_grid(pxt_grid, job.npxt, job.pxt);
}

void Show_File_Job() {
  if (job.map_kind == 0) job.map_kind = 3;
  if (job.map_output == 0) job.map_output = 1;
  Show_Kelvra_Job();
}

void Resize_Kelvra_Grids(int field) {
  gk::WDialogSelect(dialog_job);
  if (field == field_natoms) {
    resize_grid(atom_grid, get_count(field_natoms, 0, max_atoms), job.atoms);
  } else if (field == field_nbvs) {
    job.nbvs = get_count(field_nbvs, 0, max_table_rows);
    resize_grid(bvs_grid, job.nbvs, job.bvs);
  } else if (field == field_npxt) {
    job.npxt = get_count(field_npxt, 0, max_table_rows);
    resize_grid(pxt_grid, job.npxt, job.pxt);
  }
}

void Select_Working_Directory() {
  std::string name;
  gk::WSelectDir(0, name, "Select Working Directory");
  if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK && !name.empty()) {
    gk::IOsDirChange(name);
  } else {
    name.clear();  // a cancel empties the field
  }
  gk::WDialogSelect(dialog_job);
  gk::WDialogPutString(field_directory, cut_to(name, directory_width));
}

bool Check_Kelvra_Grids() {
  namespace mb = tlvr::message_boxes;
  job.check_failed = false;
  gk::WDialogSelect(dialog_job);
  gk::InfoError(1);

  job.code = get_text(field_code, code_width);
  if (gk::InfoError(1) != gk::ErrNone) {
    mb::show_error_box("Codefil is not defined");
    job.check_failed = true;
  }

  // A working directory that cannot be entered fails the check, so that
  // nothing is written to the directory that happens to be current.
  job.working_directory = get_text(field_directory, directory_width);
  const std::string dir(tlvr::text::stripped(job.working_directory));
  if (!dir.empty()) {
    std::error_code error;
    gk::InfoError(1);
    if (std::filesystem::is_directory(dir, error)) gk::IOsDirChange(dir);
    if (!std::filesystem::is_directory(dir, error) || gk::InfoError(1) != gk::ErrNone) {
      mb::show_error_box("The working directory " + dir + " cannot be entered");
      job.check_failed = true;
    }
  }

  job.title = get_text(field_title, title_width);
  gk::InfoError(1);
  job.space_group = get_text(field_group, title_width);
  if (gk::InfoError(1) != gk::ErrNone) {
    mb::show_error_box("Space Group is not defined");
    job.check_failed = true;
  }

  job.cell = get_text(field_cell, long_text_width);
  job.tolerance_text = get_text(field_tolerance, long_text_width);
  job.dmax_text = get_text(field_dmax, long_text_width);
  gk::InfoError(1);

  job.distances = get_switch(field_distances);
  job.restraints = get_switch(field_restraints);
  job.softbvs = get_switch(field_softbvs);
  // The kit answers the selected button of a group; the job keeps its place
  // in the group, from 1.
  int selected = 0;
  gk::WDialogGetRadioButton(radio_bvs_map, selected);
  if (selected == radio_bvs_map) job.map_kind = 1;
  if (selected == radio_energy_map) job.map_kind = 2;
  if (selected == radio_no_map) job.map_kind = 3;
  selected = 0;
  gk::WDialogGetRadioButton(radio_no_output, selected);
  if (selected >= radio_no_output && selected <= radio_gorv_output) job.map_output = selected - radio_no_output + 1;
  gk::InfoError(1);

  // The atom table is sized to the count read.
  job.natoms = get_count(field_natoms, 0, max_atoms);
  if (!read_grid(atom_grid, job.natoms, long_text_width, job.atoms)) {
    mb::show_error_box("Maybe some cells of the Atom information lines are not defined");
    job.check_failed = true;
  }

  job.map_text = get_text(field_map, long_text_width);
  gk::InfoError(1);

  job.nbvs = get_count(field_nbvs, 0, max_table_rows);
  if (!read_grid(bvs_grid, job.nbvs, row_width, job.bvs)) {
    mb::show_error_box("Maybe some cells of the BVS parameters grids are not defined");
    job.check_failed = true;
  }

  gk::InfoError(1);
  job.npxt = get_count(field_npxt, 0, max_table_rows);
  if (!read_grid(pxt_grid, job.npxt, row_width, job.pxt)) {
    mb::show_error_box("Maybe some cells of the PXT commands grids are not defined");
    job.check_failed = true;
  }
  return job.check_failed;
}

}  // namespace gkelvra
