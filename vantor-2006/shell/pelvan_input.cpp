// The input of the pair-distribution program: dialog 184, its imports, its
// panels and the QZF file it writes.
#include "pelvan_input.h"

#include <algorithm>  // min, max
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "profile_operations.h"  // next_push_button
#include "tlvr_engine_control_file.h"  // Read_Control_File_Phases: a control file as the engine reads it
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
namespace sf = tlvr::structure_files;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
using tlvr::message_boxes::show_error_box;
using tlvr::text::trimmed;

// Every real is put into its field with four decimals, so the start value 0.012 shows as 0.0120.
constexpr const char* real_format = "(F10.4)";

// The dialog's start values, as its resource gives them.
constexpr float start_rmin = 0.5f, start_rmax = 20.0f, start_rstep = 0.01f, start_qmax = 30.0f,
                start_qdamp = 0.012f, start_qbroad = 0.02f, start_delta1 = 0.1f, start_delta2 = 0.2f;
constexpr const char* start_output = "PDF_QZF_File.qzf";

// One row for each import button. mode does two jobs: import_structure compares it with "PCR" to
// choose the reader, and otherwise hands it on to read_structure_file.
struct Import_Kind {
  int button;
  const char* title;
  const char* filter;
  const char* mode;
  // Shown only when the reader gave no reason of its own.
  const char* zero_atoms;
};

const std::array<Import_Kind, 4>& import_kinds() {
  static const std::array<Import_Kind, 4> kinds{{
      {button_pdf_import_cif, "Import a CIF to a QZF file", "Select a CIF file (*.cif)|*.cif|", "CIF",
       "The number of atoms is zero!, Check the CIF file "},
      {button_pdf_import_qzf, "Import a QZF file", "Select a QZF file (*.qzf)|*.qzf|", "QZF",
       "The number of atoms is zero!, Check the QZF file "},
      {button_pdf_import_pcr, "Import a PCR file", "Select a PCR file (*.pcr)|*.pcr|", "PCR",
       "The number of atoms is zero!, Check the PCR file "},
      {button_pdf_import_shelx, "Import a SHELX file", "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "SHX",
       "The number of atoms is zero!, Check the SHELX file "},
  }};
  return kinds;
}

// The eight real fields with the state's values for them.
struct Real_Field {
  // The pointer to member lets one loop reach eight different floats of the state by s.*f.value.
  int field;
  float Pdf_Input_State_Type::*value;
  float start;
};
// This one table drives three loops: the start values, the values put back when the dialog
// reopens, and the reading of the fields. The lines of the QZF file are not driven by it, so a new
// real needs a row here and its own output in Pdf_Qzf_Lines.
constexpr std::array<Real_Field, 8> real_fields{{
    {field_pdf_rmin, &Pdf_Input_State_Type::rmin, start_rmin},
    {field_pdf_rmax, &Pdf_Input_State_Type::rmax, start_rmax},
    {field_pdf_rstep, &Pdf_Input_State_Type::rstep, start_rstep},
    {field_pdf_qmax, &Pdf_Input_State_Type::qmax, start_qmax},
    {field_pdf_qdamp, &Pdf_Input_State_Type::qdamp, start_qdamp},
    {field_pdf_qbroad, &Pdf_Input_State_Type::qbroad, start_qbroad},
    {field_pdf_delta1, &Pdf_Input_State_Type::delta1, start_delta1},
    {field_pdf_delta2, &Pdf_Input_State_Type::delta2, start_delta2},
}};

bool holds_text(const std::string& s) { return !tlvr::text::stripped(s).empty(); }

// The panels show the structure of the state's records; the three texts
// become what they show.
void fill_panels(Pdf_Input_State_Type& s) {
  // The texts are made from the records first and then shown, so whatever was typed in the panels
  // is replaced. build_structure later parses these same texts, which means that their layout has
  // to stay readable for it.
  s.cell_text = Pdf_Cell_Text(s.cell);
  s.group_text = std::string(trimmed(s.group.HM_Symbol));
  s.atoms_text = Pdf_Atoms_Text(s.atoms, s.group);
  gk::WDialogSelect(dialog_pdf_input);
  gk::WDialogPutString(field_pdf_cell, s.cell_text);
  gk::WDialogPutString(field_pdf_group, s.group_text);
  gk::WDialogPutString(field_pdf_atoms, s.atoms_text);
}

// An import button: the picker, the reader of its kind, and the panels
// filled from what it read. A failed read leaves the records and the panels
// as they were.
void import_structure(const Import_Kind& kind, Pdf_Input_State_Type& s) {
  // The picker starts from the last file imported, and the choice comes back in the same string.
  std::string name = s.last_imported;
  gk::WSelectFile(kind.filter, gk::LoadDialog | gk::PromptOn | gk::DirChange, name, kind.title);
  gk::WDialogSelect(dialog_pdf_input);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  name = std::string(trimmed(name));
  if (name.empty()) return;
  // The readers fill these locals and not the state, so that a read that fails halfway cannot
  // leave a new cell beside old atoms.
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  al::Structure_Atom_List_Type atoms;
  std::string why;
  // The string_view makes this a comparison of characters; two const char pointers would be
  // compared by address.
  if (std::string_view(kind.mode) == "PCR") {
    // A control file is read as the engine reads it: its first phase.
    std::vector<tlvr::engine::Control_File_Phase> phases;
    why = tlvr::engine::Read_Control_File_Phases(name, phases);
    if (why.empty() && !phases.empty()) {
      cell = phases.front().cell;
      group = phases.front().group;
      atoms = phases.front().atoms;
    }
  } else {
    // The error flag belongs to the library and outlives a call. It is cleared before the read so
    // that an older error is not taken for this file's, and cleared again once the message has
    // been copied into why.
    sf::init_err_structure_files();
    sf::read_structure_file(name, cell, group, atoms, kind.mode);
    if (sf::structure_error) why = std::string(trimmed(sf::structure_error_message));
    sf::init_err_structure_files();
  }
  // A file that reads without error but brings no atoms is refused as well. The reader's own
  // reason goes before the general text of the import kind.
  if (!why.empty() || atoms.natoms <= 0) {
    show_error_box(!why.empty() ? why : std::string(kind.zero_atoms));
    gk::WDialogSelect(dialog_pdf_input);
    return;
  }
  // From here nothing can refuse the import: records, file name and panels change together.
  s.cell = cell;
  s.group = group;
  s.atoms = atoms;
  s.last_imported = name;
  fill_panels(s);
}

// The dialog's values into the state: the eight reals (a field that does
// not read keeps the value held), the output name, the radiation and the
// three panels.
void read_fields(Pdf_Input_State_Type& s) {
  gk::WDialogSelect(dialog_pdf_input);
  // The state's own member is passed as the target, which is how a field that does not read leaves
  // the old value standing.
  for (const Real_Field& f : real_fields) gk::WDialogGetReal(f.field, s.*f.value);
  gk::InfoError(1);
  std::string text;
  gk::WDialogGetString(field_pdf_output, text);
  s.output_name = std::string(tlvr::text::stripped(text));
  int chosen = 0;
  gk::WDialogGetRadioButton(radio_pdf_neutrons, chosen);
  // Only the X-rays button gives 2; any other answer, the initial 0 included, counts as neutrons.
  s.radiation = chosen == radio_pdf_xrays ? 2 : 1;
  s.radiation_text = s.radiation == 2 ? "X-rays" : "Neutrons";
  gk::WDialogGetString(field_pdf_cell, s.cell_text);
  gk::WDialogGetString(field_pdf_group, s.group_text);
  gk::WDialogGetString(field_pdf_atoms, s.atoms_text);
}

// The structure the panels describe; false with the reason shown.
bool build_structure(const Pdf_Input_State_Type& s, cm::Cell_Type& cell, cs::Group_Symmetry_Type& group,
                     al::Structure_Atom_List_Type& atoms) {
  std::array<float, 6> p{};
  // A list-directed read takes the six numbers in free form, lengths first and then angles, as in
  // "5.43 5.43 5.43 90 90 90". The columns of Pdf_Cell_Text need not be kept when the panel is
  // edited.
  if (fio::read_list(s.cell_text, p[0], p[1], p[2], p[3], p[4], p[5]) != 0) {
    fio::init_err_fortran_io();
    show_error_box("Error reading the cell parameters!");
    return false;
  }
  cm::init_err_crys();
  cm::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  if (cm::crys_error) {
    show_error_box(std::string(trimmed(cm::crys_error_text)));
    cm::init_err_crys();
    return false;
  }
  cs::set_spacegroup(std::string(tlvr::text::stripped(s.group_text)), group);
  if (cs::symm_error) {
    show_error_box(std::string(trimmed(cs::symm_error_text)));
    cs::init_err_symm();
    return false;
  }
  const std::vector<std::string> lines = Pdf_Panel_Lines(s.atoms_text);
  int n = 0;
  // The list is allocated before it is read, so the atoms are counted first, by their keyword in
  // either case. The line of anisotropic values after an atom is not an atom: two atoms, one of
  // them anisotropic, make three lines but n = 2.
  for (const std::string& line : lines)
    if (tlvr::text::starts_with_nocase(tlvr::text::stripped(line), "ATOM")) ++n;
  bool failed = false;
  al::Allocate_Atom_List(n, atoms, &failed);
  sf::init_err_structure_files();
  // The range is given as first and last line counted from 1, both included, hence 1 and size. The
  // reader is not called for a list that could not be allocated.
  if (!failed) sf::qzf_read_atom_list(lines, 1, static_cast<int>(lines.size()), atoms);
  if (failed || sf::structure_error) {
    sf::init_err_structure_files();
    show_error_box("Error reading the atoms panel!");
    return false;
  }
  return true;
}

// Save QZF and Run Pelvan: the fields read, the structure built and the file
// written whole. false (the dialog stays) when any step fails.
bool save_file(Pdf_Input_State_Type& s, bool imported, std::string& file) {
  // The fields go into the state even if a later step fails; the structure records wait until the
  // file is written.
  read_fields(s);
  file = s.output_name;
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  al::Structure_Atom_List_Type atoms;
  const bool built = build_structure(s, cell, group, atoms);
  gk::WDialogSelect(dialog_pdf_input);
  if (!built) return false;
  const std::string title = imported ? "Title   QZF-file imported from file:" + std::string(trimmed(s.last_imported))
                                     : std::string("Title   QZF-file created by Vantor-2006:");
  // An empty name is caught before the writer is called, and both cases end in the same message.
  if (s.output_name.empty() ||
      !tlvr::system_helpers::write_lines_whole(s.output_name, Pdf_Qzf_Lines(cell, group, atoms, title, s))) {
    show_error_box("Unable to write the QZF file " + s.output_name);
    gk::WDialogSelect(dialog_pdf_input);
    return false;
  }
  // The panels may have been edited since the import, so the records take the structure that was
  // parsed from them and written.
  s.cell = cell;
  s.group = group;
  s.atoms = atoms;
  return true;
}

}  // namespace

std::string Pdf_Cell_Text(const cm::Cell_Type& cell) {
  // The widths also separate the numbers: 5.43 becomes five blanks and 5.43000, 90 becomes three
  // blanks and 90.0000. The line is 66 characters long.
  return fio::fmt("(3F12.5,3F10.4)", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                  cell.Angles[1], cell.Angles[2]);
}

std::string Pdf_Atoms_Text(const al::Structure_Atom_List_Type& atoms, const cs::Group_Symmetry_Type& group) {
  std::string text;
  // The count is held between 0 and the size of the vector. The max comes before the cast, because
  // a negative natoms would turn into a huge unsigned number.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(atoms.natoms, 0)), atoms.atom.size());
  for (std::size_t i = 0; i < n; ++i) {
    const al::Structure_Atom_Type& a = atoms.atom[i];
    // The coordinates as the structure writers write them (the digits they
    // were read with, five decimals at least), so that the QZF file written
    // from the panel places each atom where its file did.
    std::string coordinates;
    // At least one blank stands before each coordinate. "0.25000" has 7 characters and gets two
    // blanks; "-0.333333" already has 9 and gets one, making 10 places, so that long values cannot
    // run together.
    for (const std::string& x : sf::coordinate_texts(a, &group, 5, false))
      coordinates += x.size() < 9 ? std::string(9 - x.size(), ' ') + x : ' ' + x;
    text += "Atom " + std::string(trimmed(a.label)) + "  " + tlvr::text::pad_to(a.chem_symbol, 2) + "  " +
            coordinates + fio::fmt("(2F9.5)", a.biso, a.occ) + "\n";
    if (a.thermal_kind == "aniso")
      text += tlvr::text::pad_to(a.aniso_kind, 4) + "    " + fio::fmt("(6F12.6)", a.u) + "\n";
  }
  return text;
}

std::vector<std::string> Pdf_Panel_Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further line feed end is npos, and substr then takes all the rest.
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!tlvr::text::stripped(line).empty()) lines.emplace_back(line);
    // This must come before the step below: npos + 1 wraps to 0, nothing would be removed and the
    // loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> Pdf_Qzf_Lines(const cm::Cell_Type& cell, const cs::Group_Symmetry_Type& group,
                                       const al::Structure_Atom_List_Type& atoms, std::string_view title_line,
                                       const Pdf_Input_State_Type& s) {
  // The library's writer writes to a unit: an in-memory one collects it.
  int unit = -1;
  tlvr::string_utilities::get_logunit(unit);
  if (unit < 0) return {};
  fio::connect_unit_to_string(unit);
  fio::write_record(unit, title_line);
  sf::Write_QZF(unit, cell, group, atoms);
  // The text is fetched while the unit is still open, then the unit is given back.
  const std::string body = fio::unit_output(unit);
  fio::close_unit(unit);
  std::vector<std::string> lines;
  // A line feed at the very end adds no empty line, since start then equals the size. Empty lines
  // inside the body are kept, unlike in Pdf_Panel_Lines.
  for (std::size_t start = 0; start < body.size();) {
    const std::size_t end = body.find('\n', start);
    lines.push_back(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  lines.emplace_back("!        Rmin    Rstep     Rmax ");
  // The step stands between the two limits, as the heading line says. With 0.5, 0.01 and 20 the
  // numbers read 0.5000, 0.0100, 20.0000.
  lines.push_back("PDF_R " + fio::fmt("(3F9.4)", s.rmin, s.rstep, s.rmax));
  lines.push_back("QMAX  " + fio::fmt("(F9.4)", s.qmax));
  lines.push_back("DAMP  " + fio::fmt("(F9.4)", s.qdamp));
  lines.push_back("BROAD " + fio::fmt("(F9.4)", s.qbroad));
  // The keyword fills all six places, so the blank after it comes from the number's width: 0.1
  // takes nine places as three blanks and 0.1000.
  lines.push_back("DELTAS" + fio::fmt("(2F9.4)", s.delta1, s.delta2));
  lines.push_back("JOBTYPE " + std::string(s.radiation == 2 ? "X-rays" : "Neutrons"));
  return lines;
}

void Prepare_Pdf_Input(std::string& file, bool& run) {
  Pdf_Input_State_Type& s = Pdf_Input_State;
  file.clear();
  run = false;
  gk::WDialogLoad(dialog_pdf_input);
  gk::WDialogSelect(dialog_pdf_input);
  // The start values go in first and stand unless all three panel texts are held; in that case the
  // state's values replace them below.
  for (const Real_Field& f : real_fields) gk::WDialogPutReal(f.field, f.start, real_format);
  gk::WDialogPutString(field_pdf_output, start_output);
  gk::WDialogPutRadioButton(radio_pdf_neutrons);
  if (holds_text(s.cell_text) && holds_text(s.group_text) && holds_text(s.atoms_text)) {
    fill_panels(s);
    for (const Real_Field& f : real_fields) gk::WDialogPutReal(f.field, s.*f.value, real_format);
    gk::WDialogPutString(field_pdf_output, s.output_name);
    if (s.radiation == 2) gk::WDialogPutRadioButton(radio_pdf_xrays);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdCancel, gk::SemiModeless);
  // This counts for one opening of the dialog. If no import button is pressed before the save, the
  // title says "created by", even when last_imported still holds a name.
  bool imported = false;
  for (bool open = true; open;) {
    const int button = next_push_button(dialog_pdf_input);
    // Leaving here keeps run false, but file may hold the name of an earlier failed save, so the
    // caller has to go by run.
    if (button == 0 || button == gk::IdCancel) break;
    for (const Import_Kind& k : import_kinds())
      if (button == k.button) {
        imported = true;
        import_structure(k, s);
      }
    if (button == button_pdf_save || button == button_pdf_run) {
      // After a failed save open is still true, and the loop waits for the next button with the
      // dialog as it was.
      if (!save_file(s, imported, file)) continue;
      run = button == button_pdf_run;
      open = false;
    }
  }
  gk::WDialogUnload(dialog_pdf_input);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace vantor2006
