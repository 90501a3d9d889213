// sorvan's program: its dialog, the reading of it, Browse and Run.
#include "sorvan_program.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_symmetry_tables.h"

namespace sorvan {

namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace ts = tlvr::sorvan;
using tlvr::fortran_io::fmt;

namespace {

// Strips blanks only, so tabs stay. A string of nothing but blanks comes back empty, which lets
// callers test trim(x).empty() for a field left blank.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The cast to unsigned char matters because tolower is undefined for negative values other than
// EOF, which plain char can hold for accented letters.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The position of a letter plus one is its entry in list 1005: T is at index 2, so it is entry 3.
// Filling and reading the dialog both rely on this, and the prefixes in system_entry_of_group
// follow the same order, so change both together.
const std::string system_letters = "MOTRHC";

// The sigma controls and the angle and FWHM controls exclude each other: enabling one set greys
// the other. The threshold field is left alone because both modes read it.
void set_format_states(bool powder) {
  const int single = powder ? gk::FieldDisabled : gk::FieldEnabled;
  const int pw = powder ? gk::FieldEnabled : gk::FieldDisabled;
  gk::WDialogFieldState(label_n_sigma, single);
  gk::WDialogFieldState(field_n_sigma, single);
  for (int f : {label_max_angle, field_max_angle, label_fwhm, field_fwhm}) gk::WDialogFieldState(f, pw);
}

// The entry of list 1005 for a group's crystal system, by its first three
// characters; 0 when none matches.
int system_entry_of_group(const std::string& system) {
  static const char* prefixes[] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  // A system shorter than three characters, or empty, compares unequal and falls through to 0. The
  // match is case-sensitive: a name beginning with Tet matches at i = 2 and gives 3, while one
  // beginning with Tri matches nothing.
  for (int i = 0; i < 6; ++i)
    if (system.compare(0, 3, prefixes[i]) == 0) return i + 1;
  return 0;
}

// A message of neither kind opens no box, so Run_Selection can pass its report's message here
// without testing it first.
void show(const ts::Box_Message& m) {
  if (m.kind == ts::Box_Message::Kind::stop) {
    mb::show_stop_box(m.text);
  } else if (m.kind == ts::Box_Message::Kind::error) {
    mb::show_error_box(m.text);
  }
}

}  // namespace

void Reset_Sorvan_State() {
  state = Sorvan_State{};
  // Must follow the assignment above, which replaces the whole state, conditions included.
  state.cond.centring = 'y';
}

bool Sorvan_Open(const std::vector<std::string>& arguments) {
  // This build takes the kit's answer: a Unix system with "/" between names.
  state.op_system = "UNIX";
  state.separator = gk::InfoOpSystemSeparator();
  if (const char* p = std::getenv("PRADEX")) state.suite_directory = p;
  // The error_code overloads do not throw. If the directory cannot be found the path is empty, and
  // the test below then leaves just the separator.
  std::error_code ec;
  state.current_directory = std::filesystem::current_path(ec).string();
  if (state.current_directory.empty() || state.current_directory.back() != state.separator)
    state.current_directory += state.separator;
  // Loaded once and only if empty; Sorvan_Main releases the table at the end, also when opening
  // fails.
  if (tlvr::symmetry_tables::spgr_info.empty()) tlvr::symmetry_tables::set_spgr_info();

  // With /data/run1.qzf the directory becomes /data/, the code run1 and the control file run1.qzf.
  // A bare run1 gives the same code and has the extension added. Without an argument the control
  // file name stays empty and is still passed to the reader.
  if (!arguments.empty() && !trim(arguments[0]).empty()) {
    std::string name = trim(arguments[0]);
    if (const auto p = name.find_last_of(state.separator); p != std::string::npos) {
      // The directory must change before the control file is read, since only the bare name is
      // kept from here on. Taking p + 1 characters keeps the separator, so a file in the root
      // directory yields "/" and not an empty path.
      std::filesystem::current_path(name.substr(0, p + 1), ec);
      name = name.substr(p + 1);
      state.current_directory = std::filesystem::current_path(ec).string() + state.separator;
    }
    // The code ends at the first dot, so a.b.qzf gives the code a, while the control file keeps
    // its full name.
    if (const auto dot = name.find('.'); dot != std::string::npos) {
      state.cond.code = name.substr(0, dot);
    } else {
      state.cond.code = name;
      name += ".qzf";
    }
    state.control_file = name;
  }
  state.run_error = false;
  // Any message from the reader ends the start here, before the dialog is loaded, with exit status
  // 1.
  if (ts::Box_Message m = ts::read_sorvan_qzf(state.control_file, state.cond)) {
    show(m);
    state.exit_status = 1;
    return false;
  }
  // The control file leaves a lower-case default as it was: shown as Y.
  state.cond.centring = static_cast<char>(std::toupper(static_cast<unsigned char>(state.cond.centring)));

  gk::WDialogLoad(dialog_sorvan);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  gk::WDialogSpinnerStepReal(field_n_sigma, 0.1, 1.0);
  Fill_Sorvan_Dialog();
  // Field changes are asked for only after the dialog has been filled; Sorvan_Dispatch needs them
  // to follow the format list.
  gk::WMessageEnable(gk::FieldChanged, 1);
  return true;
}

void Fill_Sorvan_Dialog() {
  const auto& c = state.cond;
  gk::WDialogSelect(dialog_sorvan);
  gk::WDialogPutString(field_code, trim(c.code));
  gk::WDialogPutString(field_title, trim(c.title));
  std::string cell;
  // The cell is shown when at least one length exceeds 0.1; otherwise the field is emptied, and
  // Read_Sorvan_Dialog refuses it until six numbers are entered.
  if (std::any_of(c.cell_lengths.begin(), c.cell_lengths.end(), [](float a) { return a > 0.1f; }))
    cell = fmt("(3F8.4,3F8.3)", c.cell_lengths[0], c.cell_lengths[1], c.cell_lengths[2], c.cell_angles[0],
               c.cell_angles[1], c.cell_angles[2]);
  gk::WDialogPutString(field_cell, trim(cell));
  gk::WDialogPutReal(field_wavelength, c.wavelength > 0.05f ? c.wavelength : 0.0f, "(f12.4)");
  // A blank or unknown letter leaves the list's selection untouched. Lower case is accepted: m
  // becomes M, index 0, entry 1.
  if (const auto p = system_letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c.crystal_system))));
      c.crystal_system != ' ' && p != std::string::npos)
    gk::WDialogPutOption(field_system, static_cast<int>(p) + 1);
  gk::WDialogPutCheckBox(field_centred, std::toupper(static_cast<unsigned char>(c.centring)) == 'Y' ? 1 : 0);
  gk::WDialogPutString(field_hkl_file, trim(c.hkl_file));
  gk::WDialogPutReal(field_max_angle, c.max_angle, "(f8.4)");
  gk::WDialogPutReal(field_fwhm, c.fwhm_factor, "(f8.4)");
  gk::WDialogPutReal(field_n_sigma, c.n_sigma, "(f4.2)");
  // Entry 4 of the format list stands for powder data, and entries 1 to 3 for hkl_format 0 to 2.
  // Any other hkl_format leaves the list and the greyed fields as they were.
  if (c.powder) {
    gk::WDialogPutOption(field_format, 4);
    set_format_states(true);
  } else if (c.hkl_format >= 0 && c.hkl_format <= 2) {
    gk::WDialogPutOption(field_format, c.hkl_format + 1);
    set_format_states(false);
  }
  gk::WDialogPutReal(field_threshold, c.threshold, "(f8.2)");
}

// Values go into state.cond as they are read, so a refusal does not undo those already stored: a
// bad cell still leaves the new code and title in place.
bool Read_Sorvan_Dialog() {
  auto& c = state.cond;
  state.run_error = false;
  gk::WDialogSelect(dialog_sorvan);
  // The kit's error state is reset here and examined once after the last field, so that one test
  // covers all the numeric reads between.
  gk::init_err_gui_kit();
  std::string text;
  gk::WDialogGetString(field_code, text);
  c.code = trim(text).substr(0, 40);
  gk::WDialogGetString(field_title, text);
  c.title = trim(text).substr(0, 80);
  std::string cell;
  gk::WDialogGetString(field_cell, cell);
  cell = cell.substr(0, 80);
  std::vector<float> values(7);
  std::vector<int> ints(7);
  int count = 0;
  tlvr::string_utilities::getnum(cell, values, ints, count);
  // Exactly six numbers are required, three lengths followed by three angles; an empty field is
  // refused here too.
  if (count != 6) {
    mb::show_error_box("Bad Cell Parameters!");
    state.run_error = true;
    return false;
  }
  c.cell_lengths = {values[0], values[1], values[2]};
  c.cell_angles = {values[3], values[4], values[5]};
  gk::WDialogGetReal(field_wavelength, c.wavelength);
  int checked = 0;
  gk::WDialogGetCheckBox(field_centred, checked);
  c.centring = checked == 1 ? 'Y' : 'N';
  c.check_centred = checked == 1;
  int entry = 0;
  gk::WDialogGetMenu(field_system, entry);
  // The reverse of the lookup in Fill_Sorvan_Dialog: entry 4 takes index 3, the letter R. No
  // selection is stored as a blank, which also keeps the index within the string.
  c.crystal_system = entry >= 1 && entry <= 6 ? system_letters[static_cast<std::size_t>(entry - 1)] : ' ';
  gk::WDialogGetString(field_hkl_file, text);
  c.hkl_file = trim(text).substr(0, 256);
  gk::WDialogGetReal(field_threshold, c.threshold);
  gk::WDialogGetMenu(field_format, entry);
  // Only the fields of the chosen mode are read; those of the other mode keep their earlier values
  // in state.cond, and powder leaves hkl_format unchanged.
  if (entry >= 1 && entry <= 3) {
    c.hkl_format = entry - 1;
    c.powder = false;
    gk::WDialogGetReal(field_n_sigma, c.n_sigma);
  } else if (entry == 4) {
    c.powder = true;
    gk::WDialogGetReal(field_max_angle, c.max_angle);
    gk::WDialogGetReal(field_fwhm, c.fwhm_factor);
  }
  if (gk::InfoError(1) != gk::ErrNone || c.hkl_file.empty()) {
    mb::show_warning_box("Please, Check your Input Information. Try again!");
    state.run_error = true;
    return false;
  }
  return true;
}

void Browse_Reflection_File() {
  auto& c = state.cond;
  std::string name(150, ' ');
  name.clear();
  gk::WSelectFile("Reflections File|*.hkl;*.cif|", gk::LoadDialog | gk::DirChange, name, "Load Reflections File");
  // Leaving the chooser without OK changes neither the dialog nor state.cond.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  gk::WDialogSelect(dialog_sorvan);
  gk::WDialogPutString(field_hkl_file, name);
  const auto sep = name.find_last_of(state.separator);
  const std::string bare = sep == std::string::npos ? name : name.substr(sep + 1);
  // The file is opened by its bare name from the directory the chooser made current.
  if (sep != std::string::npos) {
    std::error_code ec;
    std::filesystem::current_path(name.substr(0, sep + 1), ec);
  }
  c.hkl_file = bare;
  const std::string low = lower(name);
  const auto dot = low.find_last_of('.');
  // Tested on the lower-cased name, so .CIF counts as well; only the text from the last dot on is
  // compared.
  c.cif_file = dot != std::string::npos && low.substr(dot) == ".cif";
  std::string code;
  gk::WDialogGetString(field_code, code);
  // A code already typed is kept. Otherwise it comes from the file name: Quartz.hkl gives quartz,
  // and a name without a dot is used whole, since substr accepts npos as a length.
  if (trim(code).empty()) {
    const std::string lb = lower(bare);
    c.code = lb.substr(0, lb.find('.'));
    gk::WDialogPutString(field_code, c.code);
  }

  std::vector<std::string> lines;
  // A file that cannot be read keeps its name in the field and in state.cond, but nothing is
  // prefilled from it.
  if (!ts::read_text_lines(bare, lines)) return;

  if (c.cif_file) {
    gk::WDialogPutOption(field_format, 3);
    c.powder = false;
    c.hkl_format = 2;
    tlvr::crystal_metrics::Cell_Type cell;
    tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
    tlvr::structure_files::Structure_Atom_List_Type atoms;
    tlvr::structure_files::read_structure_file(bare, cell, group, atoms, "cif");
    tlvr::structure_files::structure_error = false;
    const std::string cell_text =
        fmt("(3(2X,F15.5),3(2X,F8.4))", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
            cell.Angles[1], cell.Angles[2]);
    gk::WDialogPutString(field_cell, trim(cell_text));
    int entry = system_entry_of_group(group.Cryst_System);
    // The header's own wording is consulted only when the group read from the file names no known
    // system. Here trigonal shares entry 4 with rhombohedral, which the prefix table would not
    // match.
    if (entry == 0) {
      std::string setting;
      ts::read_cif_diffraction_header(lines, "symmetry", setting);
      const std::string s = lower(trim(setting));
      if (s == "monoclinic") entry = 1;
      else if (s == "orthorhombic") entry = 2;
      else if (s == "tetragonal") entry = 3;
      else if (s == "rhomboedric" || s == "trigonalh" || s == "trigonal" || s == "rhombohedral") entry = 4;
      else if (s == "hexagonal") entry = 5;
      else if (s == "cubic") entry = 6;
    }
    if (entry > 0) gk::WDialogPutOption(field_system, entry);
    tlvr::crystallographic_symmetry::init_err_symm();
    std::string wave;
    ts::read_cif_diffraction_header(lines, "wave", wave);
    if (!trim(wave).empty()) {
      // A value that is not a number leaves the wavelength as it was.
      float w = 0.0f;
      tlvr::fortran_io::Runtime_Error_Kept kept;
      if (tlvr::fortran_io::read_list(wave, w) == 0) {
        c.wavelength = w;
        gk::WDialogPutReal(field_wavelength, c.wavelength, "(f12.5)");
      }
    }
    return;
  }

  // An empty file gives an empty line, which holds none of the labels searched for and so is
  // treated as single-crystal data with format entry 1.
  const std::string line1 = lines.empty() ? std::string() : lines[0].substr(0, 150);
  if (line1.find("Pattern") != std::string::npos) {
    c.powder = true;
    gk::WDialogPutOption(field_format, 4);
    set_format_states(true);
    gk::WDialogPutReal(field_max_angle, c.max_angle, "(f8.4)");
    gk::WDialogPutReal(field_fwhm, c.fwhm_factor, "(f8.4)");
    gk::WDialogPutReal(field_threshold, c.threshold, "(f8.2)");
  } else {
    c.powder = false;
    c.hkl_format = 0;
    gk::WDialogPutOption(field_format, 1);
    set_format_states(false);
    gk::WDialogPutReal(field_n_sigma, c.n_sigma, "(f4.2)");
    gk::WDialogPutReal(field_threshold, c.threshold, "(f8.2)");
  }
  std::string rest = line1;
  // From "Lambda: 1.5 CELL: 5 5 5 90 90 90" the 7 characters of the label are skipped, 1.5 becomes
  // the wavelength, and the text after CELL: goes to the cell field. When Lambda: is present,
  // CELL: is looked for only behind it.
  if (const auto p = line1.find("Lambda:"); p != std::string::npos) {
    rest = line1.substr(p + 7);
    // The number is read from a copy, so rest stays whole for the CELL: search below.
    std::string t = rest;
    float w = 0.0f;
    // Reset first, so that the test after the read reports on this number and not on an earlier
    // failure.
    gk::init_err_gui_kit();
    gk::INextReal(t, w);
    if (gk::InfoError(1) == gk::ErrNone) {
      c.wavelength = w;
      gk::WDialogPutReal(field_wavelength, c.wavelength, "(f12.4)");
    }
  }
  if (const auto p = rest.find("CELL:"); p != std::string::npos) gk::WDialogPutString(field_cell, trim(rest.substr(p + 5)));
  if (lines.size() >= 2) {
    const std::string& line2 = lines[1];
    if (const auto p = line2.find("SPGr:"); p != std::string::npos) {
      std::string sym = line2.substr(p + 5);
      const auto arrow = sym.find("<-");
      // The symbol is the text between SPGr: and the arrow: "SPGr: P n m a <-" gives P n m a.
      // Without an arrow it is empty and the system list is not touched.
      sym = arrow == std::string::npos ? std::string() : trim(sym.substr(0, arrow));
      if (!sym.empty()) {
        tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
        tlvr::crystallographic_symmetry::set_spacegroup(sym, group);
        if (!tlvr::crystallographic_symmetry::symm_error) {
          if (const int entry = system_entry_of_group(group.Cryst_System); entry > 0)
            gk::WDialogPutOption(field_system, entry);
        }
        // Clears the shared symmetry error, so a symbol that was not recognised does not linger
        // for later symmetry calls.
        tlvr::crystallographic_symmetry::init_err_symm();
      }
    }
  }
}

bool Run_Selection() {
  // Refused input returns true, which keeps the message loop running so the user can correct the
  // dialog; only a stop returns false.
  if (!Read_Sorvan_Dialog()) return true;
  gk::WCursorShape(gk::CursorBusy);
  const ts::Selection_Report rep = ts::check_space_groups(state.cond);
  // The cursor is restored before any box is shown, so the user does not answer it under the busy
  // shape.
  gk::WCursorShape(gk::CursorArrow);
  for (const auto& line : rep.info_lines) mb::append_info_window(line);
  if (!rep.info_lines.empty()) state.info_used = true;
  show(rep.box);
  if (rep.box.kind == ts::Box_Message::Kind::stop) {
    state.exit_status = 1;
    return false;
  }
  return true;
}

bool Sorvan_Dispatch(int kind, const gk::Win_Message& message) {
  if (kind == gk::PushButton || kind == gk::MenuSelect) {
    switch (message.value1) {
      case button_run:
        return Run_Selection();
      case button_browse:
        Browse_Reflection_File();
        return true;
      case button_exit:
        // The closing lines are written only if an earlier run put something in the information
        // window.
        if (state.info_used) {
          mb::append_info_window("   ");
          mb::append_info_window(" Program finished OK!");
          mb::append_info_window("   ");
        }
        gk::WDialogUnload(dialog_sorvan);
        return false;
      case command_help:
        // Help needs the suite directory: /opt/suite opens /opt/suite/Html/sorvan.html, and with
        // none set the command does nothing.
        if (!trim(state.suite_directory).empty()) {
          const std::string s(1, state.separator);
          gk::WHelpFile(trim(state.suite_directory) + s + "Html" + s + "sorvan.html");
        }
        return true;
      default:
        return true;
    }
  }
  // Acts only when both values name the format list; other field changes fall through and return
  // true. It keeps state.cond and the greyed fields in step with the list before Run is pressed.
  if (kind == gk::FieldChanged && message.value1 == field_format && message.value2 == field_format) {
    int entry = 0;
    gk::WDialogSelect(dialog_sorvan);
    gk::WDialogGetMenu(field_format, entry);
    if (entry >= 1 && entry <= 3) {
      state.cond.hkl_format = entry - 1;
      state.cond.powder = false;
    } else if (entry == 4) {
      state.cond.powder = true;
    }
    set_format_states(state.cond.powder);
    return true;
  }
  if (kind == gk::CloseRequest) return false;
  return true;
}

// The clean-up after the loop is shared by a failed start and a normal end. The result is 0 unless
// a control-file message or a stop set it to 1.
int Sorvan_Main(const std::vector<std::string>& arguments) {
  Reset_Sorvan_State();
  if (Sorvan_Open(arguments)) {
    for (;;) {
      int kind = 0;
      gk::Win_Message message;
      gk::WMessage(kind, message);
      if (!Sorvan_Dispatch(kind, message)) break;
    }
  }
  tlvr::symmetry_tables::remove_spgr_info();
  gk::WindowClose();
  return state.exit_status;
}

}  // namespace sorvan
