// "Input Data": the title of the job above eight tab pages (data files,
// cell, space group, synthesis and grid, atoms, reflections, peak search,
// listing), each page with the five actions of its routine: emptied for a
// new job, written from the job, read into the job with its checks, its
// fields enabled as others change, and its push button.
#include <algorithm>
#include <cctype>

#include "gorvex.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_symmetry_tables.h"

namespace gorvex {

namespace gk = tlvr::gui_kit;
namespace st = tlvr::symmetry_tables;
using tlvr::text::pad_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

// The values from here to field_distances are handed to the kit as dialog, page and field
// identifiers, and the message loop compares them with m.value1, so each has to agree with the
// dialog's own definition.
constexpr int dialog_input = 116;
constexpr int field_title = 1147;
constexpr int tab_pages = 1002;

// Page 102, data files.
constexpr int page_files = 102;
constexpr int field_code = 1028, field_directory = 1078, button_change = 1082, field_output = 1049,
              check_binary = 1063;
// Page 103, cell.
constexpr int page_cell = 103;
// In the order of Fourier_Job.cell, which the page walks with the same index: the first three are
// shown with four decimals, the last three with three.
constexpr std::array<int, 6> field_cell{1008, 1009, 1010, 1011, 1012, 1013};
// Page 104, space group.
constexpr int page_group = 104;
constexpr int radio_number = 1021, field_number = 1020, radio_hm = 1022, list_hm = 1017, radio_hall = 1023,
              list_hall = 1018;
// Page 106, synthesis and grid.
constexpr int page_fft = 106;
constexpr int list_synthesis = 1016, field_f000 = 1014, field_scale = 1015, radio_automatic = 1019,
              radio_user_grid = 1024;
constexpr std::array<int, 3> field_grid{1025, 1026, 1027};
// Page 118, atoms.
constexpr int page_atoms = 118;
constexpr int radio_no_atoms = 1003, radio_atoms_file = 1004, field_atoms_file = 1006, button_browse = 1271,
              radio_atoms_list = 1005, field_atom_count = 1268, grid_atoms = 1007;
// Page 115, reflections.
constexpr int page_reflections = 115;
constexpr int field_reflections = 1050;
// The column positions in the job's order: h k l Fo Fc SFo Ph A B.
constexpr std::array<int, 9> field_columns{1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
constexpr int field_s_min = 1077, field_s_max = 1149, field_sigma = 1150;
// Page 109, peaks.
constexpr int page_peaks = 109;
constexpr int check_search = 1031, field_peaks = 1030, field_peaks_file = 1123;
// Page 105, listing.
constexpr int page_list = 105;
constexpr int check_list_atoms = 1064, check_geometry = 1118;
constexpr std::array<int, 3> field_distances{1119, 1122, 1126};

// Order in which the pages are filled and read. Reading stops at the first page that fails, so
// with two bad pages the user hears first of the one that stands earlier here.
constexpr std::array<int, 8> page_order{page_files, page_cell,        page_group, page_fft,
                                        page_atoms, page_reflections, page_peaks, page_list};

// Acts on whichever page the kit has selected, so the caller must have selected its page first;
// the page routines do so in their first statement.
void state(int field, bool enabled) { gk::WDialogFieldState(field, enabled ? gk::FieldEnabled : gk::FieldDisabled); }

// The page's reads failed when the kit reports an error since `clear_reads`.
void clear_reads() { gk::InfoError(1); }
// Makes the same call as clear_reads, so asking also resets the error: a second question with no
// read in between answers false. Ask once after a group of reads and keep the answer if it is
// needed twice.
bool reads_failed() { return gk::InfoError(1) != gk::ErrNone; }

// Besides telling the user, raises the flag that the read loop of Input_Dialog_Dispatch tests
// after each page. Meant for "read" actions: a flag raised elsewhere would still be up when OK
// reads the first page.
void fail(const std::string& message) {
  tlvr::message_boxes::show_error_box(message);
  Gorvex_Error = true;
}

std::string field_string(int field) {
  std::string text;
  gk::WDialogGetString(field, text);
  return std::string(trimmed(stripped(text)));
}

// `first` names the radio group to the kit and is also the answer if the kit leaves the variable
// unset, so a group with nothing chosen counts as its first button.
int selected_radio(int first) {
  int selected = first;
  gk::WDialogGetRadioButton(first, selected);
  return selected;
}

bool checked(int field) {
  int on = 0;
  gk::WDialogGetCheckBox(field, on);
  return on != 0;
}

// Only the first letter counts, in either case: "write" and "W" both give 'w'. An empty action
// gives a blank, which matches no case and ends in the routines' default. The cast to unsigned
// char is needed because std::tolower is undefined for negative char values.
char action_of(const std::string& action) {
  const std::string a(stripped(action));
  return a.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(a[0])));
}

// ---- page 102
void Gorvex_Data_Files_Dialog(const std::string& action, int) {
  gk::WDialogSelect(page_files);
  switch (action_of(action)) {
    case 'i':
      for (const int f : {field_code, field_directory, field_output}) gk::WDialogPutString(f, "");
      gk::WDialogPutCheckBox(check_binary, 0);
      return;
    case 'w':
      gk::WDialogPutString(field_code, std::string(trimmed(Code_Name)));
      gk::WDialogPutString(field_directory, std::string(trimmed(Working_Directory)));
      gk::WDialogPutString(field_output, std::string(trimmed(Output_File)));
      gk::WDialogPutCheckBox(check_binary, Fourier_Job.binary_wanted ? 1 : 0);
      return;
    // The names go straight into the shared variables before the check, so a refused page has
    // already changed them; Cancel restores them from the copies kept by Input_Dialog_Dispatch. Of
    // the three texts only the code name must be filled in.
    case 'r': {
      clear_reads();
      Code_Name = field_string(field_code);
      Working_Directory = field_string(field_directory);
      Output_File = field_string(field_output);
      Fourier_Job.binary_wanted = checked(check_binary);
      if (reads_failed() || Code_Name.empty()) fail("Some fields are undefined on Data File Dialog");
      return;
    }
    // The chooser starts from the stored Working_Directory, not from text typed in the field since
    // the last read. The page is selected again after it closes, so that the put goes to this
    // page, and the field changes only when the chooser ended with OK.
    case 'b': {
      std::string directory(trimmed(Working_Directory));
      gk::WSelectDir(0, directory, "Working Directory");
      gk::WDialogSelect(page_files);
      if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) gk::WDialogPutString(field_directory, directory);
      return;
    }
    default: return;
  }
}

// ---- page 103
void Gorvex_Cell_Dialog(const std::string& action, int) {
  gk::WDialogSelect(page_cell);
  switch (action_of(action)) {
    case 'i':
      for (const int f : field_cell) gk::WDialogClearField(f);
      return;
    case 'w':
      for (std::size_t k = 0; k < 6; ++k)
        gk::WDialogPutReal(field_cell[k], Fourier_Job.cell[k], k < 3 ? "(F8.4)" : "(F8.3)");
      return;
    case 'r': {
      clear_reads();
      // Reads go into a copy that is stored only when all six succeeded, so a bad field leaves the
      // job's cell whole instead of half new.
      auto cell = Fourier_Job.cell;
      for (std::size_t k = 0; k < 6; ++k) gk::WDialogGetReal(field_cell[k], cell[k]);
      if (reads_failed()) {
        fail("Some fields are undefined on Cell parameters");
        return;
      }
      Fourier_Job.cell = cell;
      return;
    }
    default: return;
  }
}

// ---- page 104
void ensure_settings_table() {
  // The "read" action drops the table when it ends, so each action that uses it calls this first.
  // While the table is filled the call costs nothing.
  if (st::spgr_info.empty()) st::set_spgr_info();
}

// The first row (from 1) of the table with that number; 0 when none.
int row_of_number(int number) {
  // Several rows may carry the same number, and the first in table order wins. Rows count from 1
  // to match the menus, so index 0 is returned as 1 and 0 stays free for "none".
  for (std::size_t r = 0; r < st::spgr_info.size(); ++r)
    if (st::spgr_info[r].it_number == number) return static_cast<int>(r) + 1;
  return 0;
}

// Fills both menus in table order, so row r of either one is spgr_info[r - 1]. The other actions
// rely on this when they carry a row from one list to the other or index the table with it;
// sorting or filtering one list would break them.
void load_group_lists() {
  ensure_settings_table();
  std::vector<std::string> hm, hall;
  for (const auto& row : st::spgr_info) {
    hm.push_back(row.hm_symbol);
    hall.push_back(row.hall_symbol);
  }
  gk::WDialogPutMenu(list_hm, hm, 0);
  gk::WDialogPutMenu(list_hall, hall, 0);
}

// Keeps the two lists on the same row. Row 0, which row_of_number gives for an unknown number,
// leaves both without a choice.
void select_group_row(int row) {
  gk::WDialogPutOption(list_hm, row);
  gk::WDialogPutOption(list_hall, row);
}

void Gorvex_Space_Group_Dialog(const std::string& action, int field) {
  gk::WDialogSelect(page_group);
  switch (action_of(action)) {
    case 'i':
      load_group_lists();
      gk::WDialogPutRadioButton(radio_number);
      state(list_hm, false);
      state(list_hall, false);
      return;
    case 'w': {
      load_group_lists();
      gk::WDialogPutRadioButton(radio_hm);
      state(field_number, false);
      state(list_hall, false);
      // Both symbols are padded to 12 characters, so trailing blanks do not spoil the match. Only
      // the job's symbol is raised to upper case; the table's symbols are compared as they are
      // stored.
      std::string symbol = pad_to(tlvr::string_utilities::u_case(Fourier_Job.group_symbol), 12);
      for (std::size_t r = 0; r < st::spgr_info.size(); ++r) {
        if (pad_to(st::spgr_info[r].hm_symbol, 12) != symbol.substr(0, 12)) continue;
        gk::WDialogPutInteger(field_number, st::spgr_info[r].it_number);
        select_group_row(static_cast<int>(r) + 1);
        return;
      }
      // Shows the message without calling fail: a Gorvex_Error raised while the page is being
      // filled would make the next OK stop at the first page it reads.
      tlvr::message_boxes::show_error_box("Space Group undetermined");
      return;
    }
    case 'm': {
      ensure_settings_table();
      switch (field) {
        case radio_number: state(field_number, true), state(list_hm, false), state(list_hall, false); return;
        case radio_hm: state(field_number, false), state(list_hm, true), state(list_hall, false); return;
        case radio_hall: state(field_number, false), state(list_hm, false), state(list_hall, true); return;
        case field_number: {
          int number = 0;
          clear_reads();
          gk::WDialogGetInteger(field_number, number);
          if (reads_failed()) return;  // a partly typed number selects nothing yet
          // An unknown number gives row 0 and so clears both lists, which keeps them from showing
          // a group that differs from the number.
          select_group_row(row_of_number(number));
          return;
        }
        case list_hm:
        case list_hall: {
          int row = 0;
          gk::WDialogGetMenu(field, row);
          // The row is checked before it indexes the table. Row 1 shows the number of spgr_info[0]
          // and moves the other list to row 1; with no row chosen the number becomes 0 and the
          // other list is cleared.
          const bool valid = row >= 1 && row <= static_cast<int>(st::spgr_info.size());
          gk::WDialogPutInteger(field_number, valid ? st::spgr_info[static_cast<std::size_t>(row - 1)].it_number : 0);
          gk::WDialogPutOption(field == list_hm ? list_hall : list_hm, valid ? row : 0);
          return;
        }
        default: return;
      }
    }
    case 'r': {
      ensure_settings_table();
      clear_reads();
      std::string symbol;
      // With the number chosen, the symbol is that of the first table row with this number,
      // whatever row the lists show. Both other choices read the Hermann-Mauguin list; this serves
      // the Hall choice too, because the "modify" action moves that list to the same row.
      if (selected_radio(radio_number) == radio_number) {
        int number = 0;
        gk::WDialogGetInteger(field_number, number);
        if (const int row = row_of_number(number); row > 0) symbol = st::spgr_info[static_cast<std::size_t>(row - 1)].hm_symbol;
      } else {
        int row = 0;
        std::string text;
        gk::WDialogGetMenu(list_hm, row, text);
        if (row > 0) symbol = std::string(trimmed(stripped(text)));
      }
      const bool failed = reads_failed() || trimmed(symbol).empty();
      // The table is released before the outcome is acted on, so both ways out leave it empty.
      // `symbol` is a copy of its own and outlives the table; after a refused page the next action
      // loads the table again.
      st::remove_spgr_info();
      if (failed) {
        fail("The SpaceGroup Information is undefined");
        return;
      }
      Fourier_Job.group_symbol = symbol;
      return;
    }
    default: return;
  }
}

// ---- page 106
void Gorvex_Fft_Dialog(const std::string& action, int field) {
  gk::WDialogSelect(page_fft);
  const auto grid_fields = [](bool on) {
    for (const int f : field_grid) state(f, on);
  };
  switch (action_of(action)) {
    case 'i':
      gk::WDialogPutOption(list_synthesis, 1);
      gk::WDialogPutReal(field_scale, 1.0f, "(F10.4)");
      gk::WDialogPutRadioButton(radio_automatic);
      grid_fields(false);
      return;
    case 'w': {
      gk::WDialogPutOption(list_synthesis, std::clamp(Fourier_Job.synthesis, 1, 6));
      gk::WDialogPutReal(field_f000, Fourier_Job.f000, "(F10.4)");
      gk::WDialogPutReal(field_scale, Fourier_Job.scale, "(F10.4)");
      const auto& n = Fourier_Job.grid;
      // One zero division is enough for the grid to count as automatic. This is the counterpart of
      // "read", which stores 0 0 0 for the automatic choice, so that choice survives closing and
      // reopening the dialog.
      if (n[0] == 0 || n[1] == 0 || n[2] == 0) {
        gk::WDialogPutRadioButton(radio_automatic);
        grid_fields(false);
      } else {
        gk::WDialogPutRadioButton(radio_user_grid);
        grid_fields(true);
        for (std::size_t d = 0; d < 3; ++d) gk::WDialogPutInteger(field_grid[d], n[d]);
      }
      return;
    }
    case 'm':
      if (field == radio_automatic) grid_fields(false);
      if (field == radio_user_grid) grid_fields(true);
      return;
    case 'r': {
      clear_reads();
      auto job = Fourier_Job;
      // Starts from zeros, not from the job's old grid, so that choosing automatic really clears
      // an earlier user grid. The three fields are read only for the user grid, since otherwise
      // they are disabled and may be blank.
      job.grid = {0, 0, 0};
      gk::WDialogGetMenu(list_synthesis, job.synthesis);
      gk::WDialogGetReal(field_f000, job.f000);
      gk::WDialogGetReal(field_scale, job.scale);
      if (selected_radio(radio_automatic) == radio_user_grid)
        for (std::size_t d = 0; d < 3; ++d) gk::WDialogGetInteger(field_grid[d], job.grid[d]);
      if (reads_failed()) {
        fail("Some fields on Fourier FFT are undefined");
        return;
      }
      // Keeps the synthesis within the six entries that "write" can show: a menu without a choice,
      // row 0, is stored as 1.
      job.synthesis = std::clamp(job.synthesis, 1, 6);
      Fourier_Job.synthesis = job.synthesis;
      Fourier_Job.f000 = job.f000;
      Fourier_Job.scale = job.scale;
      Fourier_Job.grid = job.grid;
      return;
    }
    default: return;
  }
}

// ---- page 118
// The grid for n atoms: none disables it; otherwise max(n, 3) rows, rows 1
// to n headed and editable, the rows up to 3 beyond them read-only.
void lay_out_atoms_grid(int n) {
  if (n <= 0) {
    state(grid_atoms, false);
    return;
  }
  state(grid_atoms, true);
  // For n = 2 the grid has three rows: "Atom 1" and "Atom 2" can be edited, the third has no
  // heading and is read-only. The row count is set before the loop, as the loop addresses rows up
  // to it.
  const int rows = std::max(n, 3);
  gk::WGridRows(grid_atoms, rows);
  for (int r = 1; r <= rows; ++r) {
    gk::WGridLabelRow(grid_atoms, r, r <= n ? "Atom " + std::to_string(r) : std::string());
    for (int c = 1; c <= 6; ++c) gk::WGridStateCell(grid_atoms, c, r, r <= n ? gk::FieldEnabled : gk::FieldReadOnly);
  }
}

void Gorvex_Atoms_Dialog(const std::string& action, int field) {
  gk::WDialogSelect(page_atoms);
  const auto file_fields = [](bool on) {
    state(field_atoms_file, on);
    state(button_browse, on);
  };
  switch (action_of(action)) {
    case 'i':
      file_fields(false);
      state(field_atom_count, false);
      state(grid_atoms, false);
      return;
    case 'w': {
      const auto& atoms = Fourier_Job.atoms;
      if (!trimmed(Atoms_File).empty()) {
        // A file named is shown, with atoms read or not: an OK keeps it.
        gk::WDialogPutRadioButton(radio_atoms_file);
        state(field_atom_count, false);
        state(grid_atoms, false);
        gk::WDialogPutString(field_atoms_file, std::string(trimmed(Atoms_File)));
      } else if (atoms.natoms > 0) {
        gk::WDialogPutRadioButton(radio_atoms_list);
        file_fields(false);
        gk::WDialogPutInteger(field_atom_count, atoms.natoms);
        lay_out_atoms_grid(atoms.natoms);
        // Grid columns are 1 for the label, 2 to 4 for x, 5 for the occupancy and 6 for biso;
        // "read" uses the same numbering, so the two must change together. Grid rows count from 1,
        // the atom vector from 0.
        for (int n = 1; n <= atoms.natoms; ++n) {
          const auto& a = atoms.atom[static_cast<std::size_t>(n - 1)];
          gk::WGridPutCellString(grid_atoms, 1, n, a.label.substr(0, 4));
          for (int d = 0; d < 3; ++d) gk::WGridPutCellReal(grid_atoms, 2 + d, n, a.x[static_cast<std::size_t>(d)], "(f8.4)");
          gk::WGridPutCellReal(grid_atoms, 5, n, a.occ, "(f8.4)");
          gk::WGridPutCellReal(grid_atoms, 6, n, a.biso, "(f8.4)");
        }
      } else {
        gk::WDialogPutRadioButton(radio_no_atoms);
        file_fields(false);
        state(field_atom_count, false);
        state(grid_atoms, false);
      }
      return;
    }
    case 'm':
      switch (field) {
        case radio_no_atoms:
          file_fields(false);
          state(field_atom_count, false);
          state(grid_atoms, false);
          return;
        case radio_atoms_file:
          file_fields(true);
          state(field_atom_count, false);
          state(grid_atoms, false);
          return;
        case radio_atoms_list:
        // Both cases end by laying out the grid from the count; choosing the list also opens the
        // count field first. While the count is blank or partly typed the read fails and the grid
        // keeps its present layout.
        case field_atom_count: {
          if (field == radio_atoms_list) {
            file_fields(false);
            state(field_atom_count, true);
          }
          int n = 0;
          clear_reads();
          gk::WDialogGetInteger(field_atom_count, n);
          if (!reads_failed()) lay_out_atoms_grid(n);
          return;
        }
        default: return;
      }
    case 'b': {
      std::string chosen = std::string(trimmed(Working_Directory)) + Path_Separator;
      gk::WSelectFile("Fourier Atoms File|*.atm|", gk::LoadDialog, chosen, "Load Atoms File");
      gk::WDialogSelect(page_atoms);
      if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) gk::WDialogPutString(field_atoms_file, chosen);
      return;
    }
    case 'r': {
      clear_reads();
      const int choice = selected_radio(radio_no_atoms);
      if (choice == radio_no_atoms) {
        // No atoms for this job: none in the list and no file to write.
        Fourier_Job.atoms = Atom_List{};
        Atoms_File.clear();
      } else if (choice == radio_atoms_file) {
        const std::string name = field_string(field_atoms_file);
        if (name.empty()) {
          fail("Some fields on Atoms informations are undefined");
          return;
        }
        // Only the name is stored; the atoms already in the job stay as they are. The "write"
        // action looks at the name first, so the page comes back with the file choice even if the
        // job also holds atoms.
        Atoms_File = name;
      } else {
        int n = 0;
        gk::WDialogGetInteger(field_atom_count, n);
        // Works on a copy of the job's atoms, so whatever an atom holds beyond the grid's six
        // columns is kept for the rows that remain. Going from 5 atoms to 3 drops the last two;
        // going from 3 to 5 appends two default atoms.
        Atom_List atoms = Fourier_Job.atoms;
        if (n <= 0) {
          atoms = Atom_List{};
        } else {
          atoms.atom.resize(static_cast<std::size_t>(n));
          atoms.natoms = n;
          for (int r = 1; r <= n; ++r) {
            auto& a = atoms.atom[static_cast<std::size_t>(r - 1)];
            std::string label;
            gk::WGridGetCellString(grid_atoms, 1, r, label);
            a.label = std::string(trimmed(stripped(label))).substr(0, 4);
            for (int d = 0; d < 3; ++d) gk::WGridGetCellReal(grid_atoms, 2 + d, r, a.x[static_cast<std::size_t>(d)]);
            gk::WGridGetCellReal(grid_atoms, 5, r, a.occ);
            gk::WGridGetCellReal(grid_atoms, 6, r, a.biso);
          }
        }
        // Tested before anything is stored, so one bad cell leaves the job's atom list untouched.
        // As the test also resets the error, the one after the branches does not report it again.
        if (reads_failed()) {
          fail("Some fields on Atoms informations are undefined");
          return;
        }
        Fourier_Job.atoms = std::move(atoms);
        // The name has to go, because "write" tests it before the atom count and would otherwise
        // show the file choice instead of this list.
        Atoms_File.clear();
      }
      if (reads_failed()) fail("Some fields on Atoms informations are undefined");
      return;
    }
    default: return;
  }
}

// ---- page 115
void Gorvex_Reflections_Dialog(const std::string& action, int) {
  gk::WDialogSelect(page_reflections);
  const auto others = [](bool on) {
    for (const int f : field_columns) state(f, on);
    for (const int f : {field_s_min, field_s_max, field_sigma}) state(f, on);
  };
  switch (action_of(action)) {
    case 'i': {
      // The positions of a reflection file of fourier's usual columns.
      constexpr std::array<int, 9> usual{1, 2, 3, 4, 5, 6, 7, 0, 0};
      for (std::size_t c = 0; c < 9; ++c) gk::WDialogPutInteger(field_columns[c], usual[c]);
      // For a new job the numbers stay closed until a file is picked with the push button, whose
      // action opens them again.
      others(false);
      return;
    }
    case 'w':
      // The four decimals the input file writes: OK on the dialog keeps them.
      gk::WDialogPutString(field_reflections, std::string(trimmed(Reflection_File)));
      gk::WDialogPutReal(field_s_min, Fourier_Job.s_min, "(f8.4)");
      gk::WDialogPutReal(field_s_max, Fourier_Job.s_max, "(f8.4)");
      gk::WDialogPutReal(field_sigma, Fourier_Job.sigma_cut, "(f8.4)");
      for (std::size_t c = 0; c < 9; ++c) gk::WDialogPutInteger(field_columns[c], Fourier_Job.columns[c]);
      return;
    case 'b': {
      std::string chosen = std::string(trimmed(Working_Directory)) + Path_Separator;
      gk::WSelectFile("Fourier Reflections File|*.fou|", gk::LoadDialog, chosen, "Load Reflections File");
      gk::WDialogSelect(page_reflections);
      if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
      gk::WDialogPutString(field_reflections, chosen);
      others(true);
      return;
    }
    case 'r': {
      clear_reads();
      const std::string file = field_string(field_reflections);
      if (file.empty()) {
        Reflection_File.clear();
        fail("You need select a reflection file");
        return;
      }
      // The name is stored before the numbers are read, so a page refused for a bad number keeps
      // the new name while the limits and columns stay as they were. The numbers pass through a
      // copy and are stored together.
      Reflection_File = file;
      auto job = Fourier_Job;
      gk::WDialogGetReal(field_s_min, job.s_min);
      gk::WDialogGetReal(field_s_max, job.s_max);
      gk::WDialogGetReal(field_sigma, job.sigma_cut);
      for (std::size_t c = 0; c < 9; ++c) gk::WDialogGetInteger(field_columns[c], job.columns[c]);
      if (reads_failed()) {
        fail("Some fields are undefined on Reflections Information");
        return;
      }
      Fourier_Job.s_min = job.s_min;
      Fourier_Job.s_max = job.s_max;
      Fourier_Job.sigma_cut = job.sigma_cut;
      Fourier_Job.columns = job.columns;
      return;
    }
    default: return;
  }
}

// ---- page 109
void Gorvex_Peaks_Dialog(const std::string& action, int field) {
  gk::WDialogSelect(page_peaks);
  switch (action_of(action)) {
    case 'i':
      state(field_peaks, false);
      gk::WDialogFieldState(field_peaks_file, gk::FieldReadOnly);
      return;
    case 'w':
      gk::WDialogFieldState(field_peaks_file, gk::FieldReadOnly);
      // The peak count, not peak_search, decides whether the box is ticked. "read" keeps this
      // consistent by storing a count of 0 whenever the box is off.
      if (Fourier_Job.n_peaks == 0) {
        gk::WDialogPutCheckBox(check_search, 0);
      } else {
        gk::WDialogPutCheckBox(check_search, 1);
        gk::WDialogPutInteger(field_peaks, Fourier_Job.n_peaks);
        gk::WDialogPutString(field_peaks_file, std::string(trimmed(Code_Name)) + ".pks");
      }
      return;
    case 'm':
      if (field != check_search) return;
      if (checked(check_search)) {
        state(field_peaks, true);
        gk::WDialogPutString(field_peaks_file, "codefil.pks");
      } else {
        state(field_peaks, false);
        gk::WDialogPutString(field_peaks_file, " ");
      }
      return;
    case 'r': {
      // The count is read only when the search is wanted, so a blank disabled field cannot fail
      // the page. The file name is for display and is not read back.
      clear_reads();
      int n = 0;
      const bool search = checked(check_search);
      if (search) gk::WDialogGetInteger(field_peaks, n);
      if (reads_failed()) {
        fail("Some fields are undefined on Peaks Dialog");
        return;
      }
      Fourier_Job.peak_search = search;
      Fourier_Job.n_peaks = n;
      return;
    }
    default: return;
  }
}

// ---- page 105
void Gorvex_List_Dialog(const std::string& action, int field) {
  gk::WDialogSelect(page_list);
  const auto distances = [](bool on) {
    for (const int f : field_distances) state(f, on);
  };
  switch (action_of(action)) {
    case 'i': distances(false); return;
    case 'w': {
      // The kind is a sum: 1 for the atom list, 2 for the geometry, so 3 means both and 0 neither.
      // "read" rebuilds it the same way: both boxes ticked give 1 + 2 = 3.
      const int kind = Fourier_Job.list_kind;
      if (kind == 0) distances(false);
      if (kind == 1 || kind == 3) gk::WDialogPutCheckBox(check_list_atoms, 1);
      if (kind == 2 || kind == 3) {
        gk::WDialogPutCheckBox(check_geometry, 1);
        distances(true);
        for (std::size_t k = 0; k < 3; ++k) gk::WDialogPutReal(field_distances[k], Fourier_Job.distances[k], "(f8.3)");
      }
      return;
    }
    case 'm':
      if (field == check_geometry) distances(checked(check_geometry));
      return;
    case 'r': {
      clear_reads();
      int kind = checked(check_list_atoms) ? 1 : 0;
      // Starts from the job's distances, so switching the geometry off keeps the old values for
      // the next time it is switched on.
      auto d = Fourier_Job.distances;
      if (checked(check_geometry)) {
        kind += 2;
        for (std::size_t k = 0; k < 3; ++k) gk::WDialogGetReal(field_distances[k], d[k]);
      }
      if (reads_failed()) {
        fail("Some fields are undefined on List Information");
        return;
      }
      Fourier_Job.list_kind = kind;
      Fourier_Job.distances = d;
      return;
    }
    default: return;
  }
}

// Single way into the page routines. Each of them leaves its own page selected, so the outer
// dialog is selected again here; without that the caller's next field or tab call would go to the
// page. `field` matters only to "modify".
void page_routine(int page, const std::string& action, int field = 0) {
  switch (page) {
    case page_files: Gorvex_Data_Files_Dialog(action, field); break;
    case page_cell: Gorvex_Cell_Dialog(action, field); break;
    case page_group: Gorvex_Space_Group_Dialog(action, field); break;
    case page_fft: Gorvex_Fft_Dialog(action, field); break;
    case page_atoms: Gorvex_Atoms_Dialog(action, field); break;
    case page_reflections: Gorvex_Reflections_Dialog(action, field); break;
    case page_peaks: Gorvex_Peaks_Dialog(action, field); break;
    case page_list: Gorvex_List_Dialog(action, field); break;
    default: break;
  }
  gk::WDialogSelect(dialog_input);
}

// Leaves the outer dialog selected, which the tab query needs. The result tells the message loop
// which page a changed field or a button belongs to.
int page_in_front() {
  int page = page_files;
  gk::WDialogSelect(dialog_input);
  gk::WDialogGetTab(tab_pages, page);
  return page;
}

}  // namespace

// Runs the dialog until OK or Cancel. Page 0 means a new job, with emptied pages; any other value
// fills them from the job, and a positive one also brings that page to the front. For an existing
// job Job_Modified is lowered here and raised again only by an accepted OK, so after a Cancel it
// is false.
void Input_Dialog_Dispatch(int page) {
  if (page != 0) Job_Modified = false;
  // What Cancel gives back: the job and its file names as they were.
  const Gorvex_Job_Type saved_job = Fourier_Job;
  // Taken before any page is read, because the "read" actions write directly into the shared job
  // and names, and an OK refused at a later page has already stored the earlier ones. The order
  // here must match the indices used under Cancel.
  const std::array<std::string, 5> saved_names{Code_Name, Working_Directory, Output_File, Reflection_File, Atoms_File};
  gk::WDialogLoad(dialog_input);
  for (const int p : page_order) page_routine(p, page != 0 ? "write" : "init");
  gk::WDialogSelect(dialog_input);
  if (page != 0) gk::WDialogPutString(field_title, std::string(trimmed(Fourier_Job.title)));
  if (page > 0) gk::WDialogSetTab(tab_pages, page);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Field changes are reported only while this loop runs; they drive the "modify" actions and are
  // switched off again before the dialog is unloaded.
  gk::WMessageEnable(gk::FieldChanged, 1);
  bool done = false;
  while (!done) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    gk::WDialogSelect(dialog_input);
    // Closing the main window is turned into a push on Cancel, so it takes the same path: the
    // saved job comes back and the dialog is unloaded.
    if (kind == gk::CloseRequest && m.win == gk::MainWindow) m = {dialog_input, gk::IdCancel}, kind = gk::PushButton;
    if (kind == gk::FieldChanged && m.win == dialog_input) {
      const int front = page_in_front();
      // The cell page has no "modify" action and is skipped. The changed field's identifier goes
      // along, so that the page can tell which of its fields moved.
      if (front != page_cell) page_routine(front, "modify", m.value1);
      continue;
    }
    if (kind != gk::PushButton || m.win != dialog_input) continue;
    const int front = page_in_front();
    if (m.value1 == button_change && front == page_files) {
      page_routine(page_files, "button");
    } else if (m.value1 == button_browse && (front == page_atoms || front == page_reflections)) {
      page_routine(front, "button");
    } else if (m.value1 == gk::IdCancel) {
      Fourier_Job = saved_job;
      Code_Name = saved_names[0], Working_Directory = saved_names[1], Output_File = saved_names[2];
      Reflection_File = saved_names[3], Atoms_File = saved_names[4];
      Gorvex_Cancelled = true;
      done = true;
    } else if (m.value1 == gk::IdOk) {
      std::string title;
      gk::WDialogGetString(field_title, title);
      // The title is trimmed first and then cut to 80 characters, so blanks at the ends do not use
      // up the room. It is stored even if a page is refused below; Cancel brings the old one back.
      Fourier_Job.title = tlvr::text::cut_to(std::string(trimmed(title)), 80);
      bool failed = false;
      for (const int p : page_order) {
        page_routine(p, "read");
        if (Gorvex_Error) {
          failed = true;
          break;
        }
      }
      if (failed) {
        // Has to be lowered before the next OK: the loop tests it after the very first page and
        // would stop there even if every field had been put right.
        Gorvex_Error = false;  // the dialog stays open for the user to mend the page
        continue;
      }
      if (page != 0) Job_Modified = true;
      done = true;
    }
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(dialog_input);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace gorvex
