// The shell and form of gquellin: start-up with an optional `.smb` file,
// the main window with form 101, menu and toolbar, the check of the form,
// the runs of quellin (started from an argument vector, hidden, waited
// for), the views of its results and of the input, and help.
#include <algorithm>

#include <filesystem>
#include <optional>
#include <system_error>

#include "gquellin.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::gquellin {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using message_boxes::show_error_box;

const std::string smb_filter = "Quellin Input File|*.smb|";

// The numbers of the record as the form shows them: a read of a cell that
// still shows the text it was given gives the record's value, every digit.
front_ends::Shown_Values shown;
// The form as it was shown or saved last; none before.
std::optional<std::vector<std::string>> settled_form;

std::string field_string(int field, std::size_t width) {
  std::string s;
  gk::WDialogGetString(field, s);
  return text::cut_to(s, width);
}

// The text after the last separator, or the whole text without one.
std::string after_last_separator(const std::string& name) {
  const std::size_t last = name.rfind(Separator);
  return std::string(text::trimmed(last == std::string::npos ? name : name.substr(last + 1)));
}

// Row i of the atoms grid: "Atom #" and i right-aligned in 14 characters.
void label_atom_rows(int n) {
  for (int i = 1; i <= n; ++i) gk::WGridLabelRow(field::atoms, i, "Atom #" + fio::fmt("(I14)", i));
}

// The atoms grid as the form opens: the rows of its resource, blank and
// disabled, the first three labelled; so a job without atoms shows none of
// the job before, nor brings them back when the user raises the count.
void atoms_grid_at_start() {
  front_ends::grid_as_loaded(form_dialog, field::atoms);
  for (int i = 1; i <= 3; ++i) gk::WGridLabelRow(field::atoms, i, "Atom #" + std::to_string(i));
  gk::WDialogFieldState(field::atoms, gk::FieldDisabled);
}

void atoms_grid(int n) {
  if (gk::WInfoFieldState(field::atoms) == gk::FieldDisabled) gk::WDialogFieldState(field::atoms, gk::FieldEnabled);
  gk::WGridRows(field::atoms, n);
  label_atom_rows(n);
}

void open_help() {
  const std::string root(text::trimmed(Pradex_Directory));
  if (root.empty()) return;
  const std::string s(1, Separator);
  gk::WHelpFile(text::cut_to(Os_Code == "WIND" ? root + s + "Help" + s + "quellin.chm"
                                               : root + s + "Html" + s + "quellin.html",
                             150));
}

}  // namespace

void Read_Command_Line_File(const std::vector<std::string>& arguments) {
  Code.clear();
  Stem.clear();
  if (arguments.empty()) return;
  const std::string name = text::cut_to(arguments.front(), 250);
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) Code = text::cut_to(name.substr(0, dot), 150);
  Stem = after_last_separator(Code);
}

void Open_Main_Window() {
  gk::WInitialise();
  gk::WindowOpen(gk::StatusBar, 15, 15, gk::KitDefault, gk::KitDefault, main_menu, "Quellin Gui Interface",
                 main_toolbar);
  gk::WDialogLoad(form_dialog);
  gk::WindowClientDialog(form_dialog);
  gk::WGridLabelRow(field::k_vector, 1, "K-Vector");
  atoms_grid_at_start();
  gk::WDialogPutRadioButton(field::polar);
  // The widths in tenths of a pixel: the parts' least widths on the screen.
  gk::WindowStatusBarParts({600, 300, -1});
  gk::IOsVariable("PRADEX", Pradex_Directory);
  Pradex_Directory = text::cut_to(Pradex_Directory, 150);
}

std::optional<std::string> Select_Smb_File() {
  std::string name;
  gk::WSelectFile(smb_filter, gk::LoadDialog | gk::DirChange, name, "Quellin Gui Interface");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return std::nullopt;
  name = text::cut_to(name, 250);
  const std::size_t dot = name.rfind('.');
  return text::cut_to(dot == std::string::npos ? std::string(text::trimmed(name)) : name.substr(0, dot), 150);
}

void Select_Working_Directory() {
  std::string directory = Working_Directory;
  gk::WSelectDir(0, directory, "Select Working Directory");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  Working_Directory = text::cut_to(directory, 150);
  gk::WDialogSelect(form_dialog);
  gk::WDialogPutString(field::working_directory, Working_Directory);
}

void Show_Smb_Data() {
  const Smb_Input_Type& r = Smb_Data;
  gk::WDialogSelect(form_dialog);
  gk::WDialogPutString(field::stem, Stem);
  gk::IOsDirName(Working_Directory);
  Working_Directory = text::cut_to(Working_Directory, 150);
  gk::WDialogPutString(field::working_directory, Working_Directory);
  gk::WDialogPutString(field::title, r.title);
  gk::WDialogPutString(field::space_group, r.space_group);
  shown.clear();
  for (int c = 1; c <= 3; ++c) shown.put_cell(field::k_vector, c, 1, r.k_vector[static_cast<std::size_t>(c - 1)], "(f9.5)");
  gk::WDialogPutString(field::zone_label, r.zone_label);
  gk::WDialogPutRadioButton(r.polar ? field::polar : field::axial);
  gk::WDialogPutCheckBox(field::full_irreps, r.full_irreps ? 1 : 0);
  gk::WDialogPutInteger(field::n_atoms, r.n_atoms);
  gk::WDialogPutCheckBox(field::atoms_in_cell, r.atoms_in_cell ? 1 : 0);
  gk::WDialogPutCheckBox(field::explicit_sublattices, r.explicit_sublattices ? 1 : 0);
  const int n = std::clamp(r.n_atoms, 0, max_atoms);
  if (n == 0) {
    atoms_grid_at_start();
    return;
  }
  atoms_grid(n);
  for (int i = 1; i <= n; ++i) {
    const Smb_Atom& a = r.atoms[static_cast<std::size_t>(i - 1)];
    gk::WGridPutCellString(field::atoms, 1, i, a.label);
    for (int c = 0; c < 3; ++c) shown.put_cell(field::atoms, c + 2, i, a.xyz[static_cast<std::size_t>(c)], "(f9.5)");
  }
}

void Check_Smb_Data() {
  Smb_Input_Type r = Smb_Data;
  gk::WDialogSelect(form_dialog);
  Data_Error = false;
  gk::InfoError(1);
  auto error = [](const std::string& message) {
    show_error_box(message);
    Data_Error = true;
  };

  const std::string stem = field_string(field::stem, 150);
  if (gk::InfoError(1) != gk::ErrNone || text::stripped(stem).empty()) error("Codefil isn't defined");

  // The working directory is entered when the whole form has read.
  const std::string working_directory = field_string(field::working_directory, 150);
  const std::string directory(text::trimmed(working_directory));
  if (!directory.empty() && !gk::IOsExists(directory)) error("The working directory " + directory + " cannot be entered");

  r.title = field_string(field::title, 80);
  gk::InfoError(1);
  r.space_group = field_string(field::space_group, 80);
  if (gk::InfoError(1) != gk::ErrNone || text::stripped(r.space_group).empty()) error("Space Group isn't defined");

  gk::InfoError(1);
  bool k_read = true;
  for (int c = 1; c <= 3; ++c) {
    shown.get_cell(field::k_vector, c, 1, r.k_vector[static_cast<std::size_t>(c - 1)]);
    if (gk::InfoError(1) != gk::ErrNone) k_read = false;
  }
  if (!k_read) error("K-Vector isn't defined");

  gk::InfoError(1);
  r.zone_label = field_string(field::zone_label, 2);
  if (gk::InfoError(1) != gk::ErrNone) error("Brillouin zone isn't defined");

  int selected = 0, box = 0;
  gk::WDialogGetRadioButton(field::polar, selected);
  r.polar = selected == field::polar;
  gk::WDialogGetCheckBox(field::full_irreps, box);
  r.full_irreps = box == 1;

  gk::InfoError(1);
  bool atoms_read = true;
  gk::WDialogGetCheckBox(field::atoms_in_cell, box);
  r.atoms_in_cell = box == 1;
  gk::WDialogGetCheckBox(field::explicit_sublattices, box);
  r.explicit_sublattices = box == 1;
  int n = 0;
  gk::WDialogGetInteger(field::n_atoms, n);
  if (gk::InfoError(1) != gk::ErrNone) atoms_read = false;
  r.n_atoms = std::clamp(n, 0, max_atoms);
  for (int i = 1; i <= r.n_atoms; ++i) {
    Smb_Atom& a = r.atoms[static_cast<std::size_t>(i - 1)];
    std::string label;
    gk::WGridGetCellString(field::atoms, 1, i, label);
    if (gk::InfoError(1) != gk::ErrNone || text::stripped(label).empty()) atoms_read = false;
    a.label = text::cut_to(text::stripped(label), 4);
    // The species the file gave stays with its atom while the row keeps the
    // atom's label; a row given another label stands for its label alone.
    const Smb_Atom& before = Smb_Data.atoms[static_cast<std::size_t>(i - 1)];
    if (i > Smb_Data.n_atoms || a.label != before.label) a.species.clear();
    for (int c = 0; c < 3; ++c) {
      shown.get_cell(field::atoms, c + 2, i, a.xyz[static_cast<std::size_t>(c)]);
      if (gk::InfoError(1) != gk::ErrNone) atoms_read = false;
    }
  }
  if (!atoms_read) error("Maybe some cells on Atoms informations aren't defined");
  if (Data_Error) return;

  if (!directory.empty()) {
    gk::InfoError(1);
    gk::IOsDirChange(directory);
    if (gk::InfoError(1) != gk::ErrNone) return error("The working directory " + directory + " cannot be entered");
  }
  Smb_Data = std::move(r);
  Stem = stem;
  Working_Directory = working_directory;
}

bool Smb_Form_Edited() {
  return settled_form && front_ends::form_contents(form_dialog, {field::working_directory}) != *settled_form;
}

void Settle_Smb_Form() { settled_form = front_ends::form_contents(form_dialog, {field::working_directory}); }

namespace {

// Save: the form checked, then written; the form as saved counts as unedited.
bool save_job() {
  Check_Smb_Data();
  if (Data_Error || !Write_Smb_File()) return false;
  Settle_Smb_Form();
  return true;
}

// File/Open: the job of the file chosen takes the place of the one shown,
// after the question when the form holds edits. A cancelled picker, a
// refused file and a kept job leave the job, the form and the working
// directory as they were.
void open_job() {
  const front_ends::Kept_Directory directory;
  const std::optional<std::string> code = Select_Smb_File();
  std::optional<Smb_Input_Type> read = code ? Read_Smb_Job(*code) : std::nullopt;
  if (!read || !Smb_Job_May_Be_Left()) return directory.restore();
  Code = *code;
  Stem = after_last_separator(Code);
  Smb_Data = std::move(*read);
  Show_Smb_Data();
  Settle_Smb_Form();
}

}  // namespace

bool Smb_Job_May_Be_Left() { return front_ends::edits_may_be_left(Smb_Form_Edited(), save_job); }

void Run_Quellin() {
  Check_Smb_Data();
  if (Data_Error) return;
  const std::string file = std::string(text::trimmed(Stem)) + ".smb";
  std::error_code ec;
  if (!front_ends::edits_may_be_left(Smb_Form_Edited() || !std::filesystem::is_regular_file(file, ec), save_job)) return;
  if (!std::filesystem::is_regular_file(file, ec)) {
    show_error_box("The input " + file + " is not saved: quellin runs on the input as it is saved");
    return;
  }
  Run_Console_Program("quellin");
  View_Result_File("qln");
}

void Atoms_Count_Changed(int changed) {
  if (changed != field::n_atoms) return;
  gk::WDialogSelect(form_dialog);
  int n = 0;
  gk::WDialogGetInteger(field::n_atoms, n);
  n = std::clamp(n, 0, max_atoms);
  if (n == 0) {
    gk::WGridRows(field::atoms, 3);
    gk::WDialogFieldState(field::atoms, gk::FieldDisabled);
    return;
  }
  atoms_grid(n);
}

void View_Result_File(const std::string& extension) {
  const std::string name = text::cut_to(std::string(text::trimmed(Stem)) + "." + extension, 80);
  front_ends::view_until_closed(name, "Quellin Text Editor");
}

void Run_Console_Program(const std::string& program) {
  const std::string argument =
      text::cut_to(text::trimmed(Stem).empty() ? std::string(text::trimmed(Code)) : std::string(text::trimmed(Stem)), 80);
  const std::string name(text::trimmed(program));
  front_ends::run_and_report({name, argument}, gk::ProcHide | gk::ProcBlocked);
}

int Gquellin_Main(const std::vector<std::string>& arguments) {
  const std::string system = gk::InfoOpSystemName();
  Os_Code = system == "WIND" ? "WIND" : system == "LINU" ? "LINU" : "MACO";
  Separator = gk::InfoOpSystemSeparator();
  Clear_Smb_Data();
  Read_Command_Line_File(arguments);
  Open_Main_Window();
  if (!text::trimmed(Code).empty())
    Read_Smb_File();
  Show_Smb_Data();
  Settle_Smb_Form();
  gk::WMessageEnable(gk::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    bool end = false;
    switch (kind) {
      case gk::MenuSelect:
        switch (m.value1) {
          case cmd_run:
            Run_Quellin();
            break;
          case cmd_help:
            open_help();
            break;
          case cmd_exit:
          case cmd_file_exit:
            end = Smb_Job_May_Be_Left();
            break;
          case cmd_new:
            if (!Smb_Job_May_Be_Left()) break;
            Clear_Smb_Data();
            Show_Smb_Data();
            Settle_Smb_Form();
            break;
          case cmd_open:
            open_job();
            break;
          case cmd_qln:
          case cmd_results:
            View_Result_File("qln");
            break;
          case cmd_save:
            save_job();
            break;
          case cmd_save_as:
            Check_Smb_Data();
            if (!Data_Error && Save_Smb_File_As()) Settle_Smb_Form();
            break;
          case cmd_px:
            View_Result_File("px");
            break;
          case cmd_edit_input:
            View_Result_File("smb");
            break;
          default:
            break;
        }
        break;
      case gk::PushButton:
        if (m.value1 == field::help_button)
          open_help();
        else
          Select_Working_Directory();
        break;
      case gk::FieldChanged:
        if (m.win == form_dialog) Atoms_Count_Changed(m.value1);
        break;
      case gk::CloseRequest:
        end = Smb_Job_May_Be_Left();
        break;
      default:
        break;
    }
    if (end) break;
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WindowClose();
  return 0;
}

}  // namespace tlvr::gquellin
