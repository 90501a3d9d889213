// The job dialog 102: the dialog read into the job, the job shown in the
// dialog, the cleared dialog of New, the enabling of its controls, and the
// reactions to field changes and to Browse...
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "trindle.h"
#include "trindle_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace trindle {

namespace gk = tlvr::gui_kit;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::trimmed;

namespace {

// These menu entries are switched as one set by Set_Job_Commands_State; a command added here
// follows the job's presence without further code.
constexpr int job_commands[] = {command_close, command_save, command_save_as, command_print, command_calculate};
constexpr int main_fields[] = {field_title, field_group, field_cell, field_supercell_on, field_natoms};
// The atom grid is grouped with the supercell fields because both start disabled whenever a form
// is filled; Show_Pattern_Dialog enables the grid again only when the job has atoms.
constexpr int supercell_fields[] = {field_random_b, field_supercell_n, field_atoms};
constexpr int further_fields[] = {field_lambda,  field_xrays,     field_neutrons,         field_uvwx,
                                  field_range,   field_background, field_size_l,          field_size_g,
                                  field_work_directory, field_browse, field_output_name, field_save_all_atoms,
                                  field_save_reflections};
// In column order: label, chemical symbol, x, y, z, biso and occupancy. read_dialog and
// Show_Pattern_Dialog address these columns by number, so a change of order has to be made in
// both.
constexpr int atom_columns = 7;

template <std::size_t N>
void set_fields(const int (&fields)[N], int state) {
  for (const int f : fields) gk::WDialogFieldState(f, state);
}

// The kit's input-error status, read to clear it before a field group.
void clear_input_error() { gk::InfoError(1); }

// After a field group: whether every read of the group succeeded.
bool group_read() { return gk::InfoError(1) == gk::ErrNone; }

// The state 1 set here tells callers that the load failed; Pattern_Job_May_Be_Left tests it before
// it writes. The function returns nothing, so a void caller can report and leave in one return
// statement.
void fail(const std::string& message) {
  tlvr::message_boxes::show_error_box(message);
  command_state = 1;
}

std::string current_directory() {
  std::string dir;
  gk::IOsDirName(dir);
  return dir;
}

// The rows of the atom grid: cells of rows 1..n editable, the rows after
// them up to `rows` read-only.
void state_atom_rows(int n, int rows) {
  // With n = 2 and rows = 5, rows 1 and 2 can be edited and rows 3 to 5 are read-only, so a value
  // cannot be typed into a row that read_dialog would not reach.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= atom_columns; ++c) gk::WGridStateCell(field_atoms, c, r, r <= n ? gk::FieldEnabled : gk::FieldReadOnly);
}

// The job's reals as the form shows them: a read of a cell that still shows
// the text it was given gives the job's value itself, whatever digits the
// form's format shows.
tlvr::front_ends::Shown_Values shown;

void put_cell(int grid, int column, int row, float value) { shown.put_cell(grid, column, row, value); }
void put_real(int field, float value, const std::string& format) { shown.put_real(field, value, format); }
// The result tells whether the cell still shows the text it was given, not whether the read
// succeeded; a failed read is found through group_read. read_dialog uses the result for the
// occupancy column alone.
bool get_cell(int grid, int column, int row, float& value) { return shown.get_cell(grid, column, row, value); }
bool get_real(int field, float& value) { return shown.get_real(field, value); }

// The form as it was shown or saved last; none before a job is shown.
std::optional<std::vector<std::string>> settled_form;

std::vector<std::string> form_now() { return tlvr::front_ends::form_contents(dialog_job, {field_work_directory}); }

// The whole dialog into `read` (a copy of the job: what the dialog does not
// show is the job's): the message of the first field group that does not
// read, or nothing when every field has read.
std::optional<std::string> read_dialog(Powder_Pattern_Job& read) {
  // The field calls below act on the selected dialog. A refusal at a later step leaves `read`
  // partly filled, which is why the caller passes a copy and drops it on refusal.
  gk::WDialogSelect(dialog_job);

  // 1. Title and space group; the group is built and tested.
  std::string text;
  gk::WDialogGetString(field_title, text);
  read.title = std::string(trimmed(tlvr::text::cut_to(text, title_width)));
  std::string symbol;
  gk::WDialogGetString(field_group, symbol);
  symbol = tlvr::text::cut_to(symbol, 40);
  Group_Symmetry_Type group;
  // The group is built in a local and moved into the job only after the error flag is tested. It
  // has to come before the atoms, whose multiplicities are worked out in read.group.
  cs::set_spacegroup(std::string(trimmed(symbol)), group);
  if (cs::symm_error) return std::string(trimmed(cs::symm_error_text));
  read.group = std::move(group);

  // 2. The cell.
  clear_input_error();
  tlvr::math_3d::Vec3<float> lengths{}, angles{};
  for (int c = 1; c <= 3; ++c) get_cell(field_cell, c, 1, lengths[static_cast<std::size_t>(c - 1)]);
  // Columns 4 to 6 hold the angles, so column 4 goes to index 0 of the second vector.
  for (int c = 4; c <= 6; ++c) get_cell(field_cell, c, 1, angles[static_cast<std::size_t>(c - 4)]);
  if (!group_read()) return "Problems reading cell parameters!";
  tlvr::crystal_metrics::set_crystal_cell(lengths, angles, read.cell);

  // 3. The supercell.
  int checked = 0;
  gk::WDialogGetCheckBox(field_supercell_on, checked);
  read.supercell_on = checked != 0;
  // With the box clear, the distortion and the three repetitions are not read, and `read` keeps
  // the values copied from the job.
  if (read.supercell_on) {
    clear_input_error();
    get_real(field_random_b, read.random_b);
    if (!group_read()) return "Problem reading Random distortion parameter!";
    clear_input_error();
    for (int c = 1; c <= 3; ++c)
      gk::WGridGetCellInteger(field_supercell_n, c, 1, read.supercell_n[static_cast<std::size_t>(c - 1)]);
    if (!group_read()) return "Problem reading the SuperCell dimensions!";
  }

  // 4. The atoms. An occupancy the job takes from the site follows the site
  // the row now gives, as long as its cell shows what it was given.
  int n = 0;
  gk::WDialogGetInteger(field_natoms, n);
  // Refusing zero and negative counts here also keeps the conversions of n to an unsigned size
  // below from turning a negative count into a huge one.
  if (n <= 0) return "No atoms was defined!";
  Structure_Atom_List_Type atoms;
  tlvr::atom_lists::Allocate_Atom_List(n, atoms);
  // One entry per atom, in row order. An empty entry means the occupancy factor stands as given; a
  // filled one holds the chemical occupancy from which the factor is worked out again.
  std::vector<std::optional<float>> site(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    // The status is cleared for each row, so the test at the end of the row covers that row's
    // reads.
    clear_input_error();
    auto& atom = atoms.atom[static_cast<std::size_t>(r - 1)];
    std::string label, chem;
    gk::WGridGetCellString(field_atoms, 1, r, label);
    gk::WGridGetCellString(field_atoms, 2, r, chem);
    atom.label = std::string(trimmed(tlvr::text::cut_to(tlvr::text::stripped(label), 20)));
    atom.chem_symbol = std::string(trimmed(tlvr::text::cut_to(tlvr::text::stripped(chem), 2)));
    atom.scatterer_symbol = atom.chem_symbol;
    for (int c = 3; c <= 5; ++c) get_cell(field_atoms, c, r, atom.x[static_cast<std::size_t>(c - 3)]);
    get_cell(field_atoms, 6, r, atom.biso);
    const bool occupancy_as_shown = get_cell(field_atoms, 7, r, atom.occ);
    if (!group_read()) return "Problem reading atoms parameters!";
    // The multiplicity depends on the coordinates just read and on the new group, so it is taken
    // after both.
    atom.mult = cs::get_multip_pos(atom.x, read.group);
    const std::size_t i = static_cast<std::size_t>(r - 1);
    // The comparison is with the current job, matched by row number; rows beyond its atoms have no
    // entry. For an occupancy of 1 in a group of multiplicity 48, an atom moved from a site of
    // multiplicity 3 to one of multiplicity 1 goes from 3/48 = 0.0625 to 1/48 = 0.0208. A factor
    // the user typed leaves the entry empty and is kept as typed.
    if (occupancy_as_shown && i < job.site_occupancy.size() && job.site_occupancy[i]) {
      site[i] = job.site_occupancy[i];
      atom.occ = Site_Occupancy_Factor(atom.x, *site[i], read.group);
    }
  }
  read.atoms = std::move(atoms);
  read.site_occupancy = std::move(site);

  // 5. to 10. Instrument, range, background and sizes.
  clear_input_error();
  get_real(field_lambda, read.lambda);
  if (!group_read()) return "Problem reading wavelength value!";
  int selected = field_xrays;
  gk::WDialogGetRadioButton(field_xrays, selected);
  // The job type is the distance of the chosen button from the X-ray one: 0 for X-rays, and 1 for
  // neutrons as long as field_neutrons directly follows field_xrays. Renumbering the buttons would
  // change the type.
  read.job_type = selected - field_xrays;
  clear_input_error();
  get_cell(field_uvwx, 1, 1, read.u);
  get_cell(field_uvwx, 2, 1, read.v);
  get_cell(field_uvwx, 3, 1, read.w);
  get_cell(field_uvwx, 4, 1, read.x);
  if (!group_read()) return "Problem reading UVW, X parameters!";
  clear_input_error();
  get_cell(field_range, 1, 1, read.thmin);
  get_cell(field_range, 2, 1, read.step);
  get_cell(field_range, 3, 1, read.thmax);
  if (!group_read()) return "Problem reading Thmin, Step, Thmax parameters!";
  // This needs both the wavelength and the end of the range, so it follows their reads. With thmax
  // 120 and lambda 1.5, theta is (120 + 10)/2 = 65 degrees and the limit sin(65)/1.5, about 0.604;
  // theta is capped at 90 degrees.
  read.s_max = Job_S_Max(read);
  clear_input_error();
  get_real(field_background, read.background);
  if (!group_read()) return "Problem reading Background level!";
  clear_input_error();
  get_real(field_size_l, read.size_l);
  get_real(field_size_g, read.size_g);
  if (!group_read()) return "Problem reading Lorentzian/Gaussian size parameter!";

  // 11. The working directory: one that cannot be entered is reported; it is
  // entered when the whole dialog has read.
  gk::WDialogGetString(field_work_directory, text);
  read.work_directory = tlvr::text::cut_to(text, directory_width);
  const std::string dir(trimmed(read.work_directory));
  std::error_code error;
  // A blank directory is accepted and means no change of directory. The error_code overload
  // reports a failed query as false instead of throwing, so such a path is refused as well.
  if (!dir.empty() && !std::filesystem::is_directory(dir, error)) return "The work directory " + dir + " cannot be entered";

  // 12. The pattern file.
  gk::WDialogGetString(field_output_name, text);
  read.output_data_name = std::string(trimmed(tlvr::text::stripped(tlvr::text::cut_to(text, name_width))));
  // A blank name falls back to the job code: code "abc" gives "abc_trindle", and the next line
  // makes it "abc_trindle.dat". A name that already contains ".dat" is left alone.
  if (read.output_data_name.empty()) read.output_data_name = std::string(trimmed(read.job_code)) + "_trindle";
  if (read.output_data_name.find(".dat") == std::string::npos) read.output_data_name += ".dat";

  // 13. and 14. The options.
  if (read.supercell_on) {
    // Saving all atoms has a meaning only with a supercell; without one the job's earlier choice
    // is kept.
    gk::WDialogGetCheckBox(field_save_all_atoms, checked);
    read.save_all_atoms = checked != 0;
  }
  gk::WDialogGetCheckBox(field_save_reflections, checked);
  read.save_reflections = checked != 0;
  return std::nullopt;
}

}  // namespace

// With no settled form, Pattern_Dialog_Edited answers false, so a form that has not been filled
// never counts as edited.
void Forget_Shown_Form() {
  shown.clear();
  settled_form.reset();
}

// This has to run after the last field is put; a form taken earlier would make the remaining puts
// look like edits by the user.
void Settle_Pattern_Dialog() { settled_form = form_now(); }

// The test for a settled form comes first, so the form is neither read nor compared when there is
// nothing to compare it with.
bool Pattern_Dialog_Edited() { return settled_form && form_now() != *settled_form; }

// The callback is the saving step: it loads the form into the job, writes the file and settles the
// form, in that order. It returns false when the form does not read, when the user cancels the
// file picker or when the write fails; the form then still counts as edited.
bool Pattern_Job_May_Be_Left() {
  return tlvr::front_ends::edits_may_be_left(Pattern_Dialog_Edited(), [] {
    Load_Powder_Pattern_Dialog();
    if (command_state != 0 || !Write_Pattern_Qzf()) return false;
    Settle_Pattern_Dialog();
    return true;
  });
}

void Set_Job_Commands_State(int state) {
  for (const int c : job_commands) gk::WMenuSetState(c, gk::ItemEnabled, state);
}

void Disable_Job_Controls() {
  Set_Job_Commands_State(0);
  gk::WDialogSelect(dialog_job);
  set_fields(main_fields, gk::FieldDisabled);
  set_fields(supercell_fields, gk::FieldDisabled);
  set_fields(further_fields, gk::FieldDisabled);
}

void Load_Powder_Pattern_Dialog() {
  command_state = 0;
  // All or nothing: the form is read into a copy, and the job is replaced only after every field
  // has read and the directory has been entered. A refusal leaves the job as it was.
  Powder_Pattern_Job read = job;
  if (const std::optional<std::string> refusal = read_dialog(read)) return fail(*refusal);
  const std::string dir(trimmed(read.work_directory));
  if (!dir.empty()) {
    // A directory that exists may still refuse entry, so the change itself is tested too. The
    // status is cleared first so that an older error is not taken for this one. Files later
    // written under a relative name land in this directory.
    gk::InfoError(1);
    gk::IOsDirChange(dir);
    if (gk::InfoError(1) != gk::ErrNone) return fail("The work directory " + dir + " cannot be entered");
  }
  job = std::move(read);
}

void Show_Pattern_Dialog() {
  gk::WDialogSelect(dialog_job);
  // The record of shown values must be emptied before the first put; otherwise a cell could be
  // matched with a value of the job shown before.
  shown.clear();
  Set_Job_Commands_State(1);
  set_fields(main_fields, gk::FieldEnabled);
  // This list also enables the save-all-atoms box, which is set again further down by the
  // supercell's state; the order of the two matters.
  set_fields(further_fields, gk::FieldEnabled);
  set_fields(supercell_fields, gk::FieldDisabled);

  gk::WDialogPutString(field_title, std::string(trimmed(job.title)));
  gk::WDialogPutString(field_group, std::string(trimmed(job.group.HM_Symbol)));
  for (int c = 1; c <= 3; ++c) put_cell(field_cell, c, 1, job.cell.Lengths[static_cast<std::size_t>(c - 1)]);
  for (int c = 4; c <= 6; ++c) put_cell(field_cell, c, 1, job.cell.Angles[static_cast<std::size_t>(c - 4)]);

  // The supercell as the job has it, on or off: a job without a supercell
  // shows the box clear and its values, never those of a job shown before
  // (which the next read of the form would take).
  const int supercell_state = job.supercell_on ? gk::FieldEnabled : gk::FieldDisabled;
  gk::WDialogPutCheckBox(field_supercell_on, job.supercell_on ? 1 : 0);
  gk::WDialogFieldState(field_random_b, supercell_state);
  gk::WDialogFieldState(field_supercell_n, supercell_state);
  gk::WDialogFieldState(field_save_all_atoms, supercell_state);
  put_real(field_random_b, job.random_b, "(F10.2)");
  for (int c = 1; c <= 3; ++c) gk::WGridPutCellInteger(field_supercell_n, c, 1, job.supercell_n[static_cast<std::size_t>(c - 1)]);

  // The count is held to the atoms really stored: natoms 12 with 10 entries shows 10, and a
  // negative count shows 0.
  const int n = std::clamp(job.atoms.natoms, 0, static_cast<int>(job.atoms.atom.size()));
  gk::WDialogPutInteger(field_natoms, n);
  // The grid has at least five rows: two atoms leave rows 3 to 5 blank and read-only. Every cell
  // is cleared before filling so that no text of a longer job stays behind.
  const int rows = std::max(n, 5);
  gk::WGridRows(field_atoms, rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= atom_columns; ++c) gk::WGridClearCell(field_atoms, c, r);
  if (n == 0) {
    gk::WDialogFieldState(field_atoms, gk::FieldDisabled);
  } else {
    gk::WDialogFieldState(field_atoms, gk::FieldEnabled);
    state_atom_rows(n, std::max(n, 5));
    for (int r = 1; r <= n; ++r) {
      const auto& a = job.atoms.atom[static_cast<std::size_t>(r - 1)];
      gk::WGridPutCellString(field_atoms, 1, r, std::string(trimmed(a.label)));
      gk::WGridPutCellString(field_atoms, 2, r, std::string(trimmed(a.chem_symbol)));
      for (int c = 3; c <= 5; ++c) put_cell(field_atoms, c, r, a.x[static_cast<std::size_t>(c - 3)]);
      put_cell(field_atoms, 6, r, a.biso);
      put_cell(field_atoms, 7, r, a.occ);
    }
  }

  // The format limits only what is displayed: 1.5405929 shows as 1.54059, and reading the
  // untouched field gives back the full value.
  put_real(field_lambda, job.lambda, "(F12.5)");
  // A type other than 1 is shown as X-rays.
  gk::WDialogPutRadioButton(job.job_type == 1 ? field_neutrons : field_xrays);
  put_cell(field_uvwx, 1, 1, job.u);
  put_cell(field_uvwx, 2, 1, job.v);
  put_cell(field_uvwx, 3, 1, job.w);
  put_cell(field_uvwx, 4, 1, job.x);
  put_cell(field_range, 1, 1, job.thmin);
  put_cell(field_range, 2, 1, job.step);
  put_cell(field_range, 3, 1, job.thmax);
  put_real(field_background, job.background, "(F12.3)");
  put_real(field_size_l, job.size_l, "(F12.3)");
  put_real(field_size_g, job.size_g, "(F12.3)");
  // The field shows the directory the program is in, not the one stored in the job, so loading an
  // untouched form stays where it is.
  gk::WDialogPutString(field_work_directory, current_directory());
  // The job's own name comes first, then one made from its code, the same that read_dialog makes
  // for a blank field; with neither, the field is cleared.
  if (tlvr::text::trimmed_length(job.output_data_name) > 0)
    gk::WDialogPutString(field_output_name, std::string(trimmed(job.output_data_name)));
  else if (tlvr::text::trimmed_length(job.job_code) > 0)
    gk::WDialogPutString(field_output_name, std::string(trimmed(job.job_code)) + "_trindle.dat");
  else
    gk::WDialogClearField(field_output_name);
  gk::WDialogPutCheckBox(field_save_all_atoms, job.save_all_atoms ? 1 : 0);
  gk::WDialogPutCheckBox(field_save_reflections, job.save_reflections ? 1 : 0);
  Settle_Pattern_Dialog();
}

void Default_Pattern_Data() {
  // The job takes its defaults, but most fields are left blank instead of showing them. As the
  // atom count is put at 0, loading the form is refused until atoms are entered.
  job = Default_Pattern_Job();
  shown.clear();
  gk::WDialogSelect(dialog_job);
  Set_Job_Commands_State(1);
  set_fields(main_fields, gk::FieldEnabled);
  set_fields(further_fields, gk::FieldEnabled);
  set_fields(supercell_fields, gk::FieldDisabled);
  gk::WDialogClearField(field_title);
  gk::WDialogClearField(field_group);
  for (int c = 1; c <= 6; ++c) gk::WGridClearCell(field_cell, c, 1);
  gk::WDialogPutCheckBox(field_supercell_on, 0);
  for (int c = 1; c <= 3; ++c) gk::WGridPutCellInteger(field_supercell_n, c, 1, 1);
  gk::WDialogClearField(field_random_b);
  gk::WDialogPutInteger(field_natoms, 0);
  // The grid keeps the size it had, so its present row count is asked for and all those rows are
  // cleared.
  const int rows = gk::WInfoGrid(field_atoms, gk::GridRows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= atom_columns; ++c) gk::WGridClearCell(field_atoms, c, r);
  gk::WDialogFieldState(field_atoms, gk::FieldDisabled);
  gk::WDialogClearField(field_lambda);
  gk::WDialogPutRadioButton(field_xrays);
  for (int c = 1; c <= 4; ++c) gk::WGridClearCell(field_uvwx, c, 1);
  for (int c = 1; c <= 3; ++c) gk::WGridClearCell(field_range, c, 1);
  gk::WDialogClearField(field_background);
  gk::WDialogClearField(field_size_l);
  gk::WDialogClearField(field_size_g);
  gk::WDialogPutString(field_work_directory, current_directory());
  gk::WDialogClearField(field_output_name);
  gk::WDialogPutCheckBox(field_save_all_atoms, 0);
  gk::WDialogPutCheckBox(field_save_reflections, 0);
  // The blank form becomes the settled one, so leaving it untouched does not count as an edit.
  Settle_Pattern_Dialog();
}

void Pattern_Dialog_Field_Changed(int field_left, int field_entered) {
  // Only a change reported with the same field on both sides is handled; a move from one field to
  // another is ignored.
  if (field_left != field_entered) return;
  gk::WDialogSelect(dialog_job);
  int checked = 0;
  switch (field_left) {
    case field_supercell_on: {
      gk::WDialogGetCheckBox(field_supercell_on, checked);
      // Switching the box changes only which fields can be used; their values stay, so switching
      // it back brings them up again.
      const int state = checked != 0 ? gk::FieldEnabled : gk::FieldDisabled;
      gk::WDialogFieldState(field_random_b, state);
      gk::WDialogFieldState(field_supercell_n, state);
      gk::WDialogFieldState(field_save_all_atoms, state);
      break;
    }
    case field_natoms: {
      int n = 0;
      gk::InfoError(1);
      gk::WDialogGetInteger(field_natoms, n);
      // A count that does not read leaves the grid as it is.
      if (gk::InfoError(1) != gk::ErrNone) break;
      if (n <= 0) {
        gk::WDialogFieldState(field_atoms, gk::FieldDisabled);
        break;
      }
      gk::WDialogFieldState(field_atoms, gk::FieldEnabled);
      // Here the grid has at least nine rows: a count of 3 gives rows 1 to 3 editable and 4 to 9
      // read-only, a count of 12 gives twelve editable rows. The row states below cover the same
      // number of rows.
      const int rows = std::max(n, 9);
      gk::WGridRows(field_atoms, rows);
      state_atom_rows(n, n <= 8 ? 9 : n);
      break;
    }
    default:
      break;
  }
}

void Browse_Work_Directory() {
  gk::WDialogSelect(dialog_job);
  std::string dir = current_directory();
  gk::WDialogPutString(field_work_directory, dir);
  gk::WSelectDir(0, dir, "Selecting Work Directory for PowderPattern");
  // The picker is given `dir` for its result, so after a cancel the current directory is fetched
  // again. The field then shows that directory, not the text typed before Browse... was pressed;
  // the directory in the field is entered at the next load of the form.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) dir = current_directory();
  gk::WDialogPutString(field_work_directory, dir);
}

}  // namespace trindle
