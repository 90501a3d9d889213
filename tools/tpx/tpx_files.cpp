// The files of the working directory (the File menu's kinds, the pickers of
// a file and of a code file), the external and the built-in editor, the
// browser, the documents of the Help menu and the About box.
#include <fnmatch.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tpx.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tpx {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

// How a document of the Help menu is opened.
enum class Opener { help_viewer, editor };

// One row ties a Help menu command to a file and to the way it is opened. Open_Document builds the
// path as folder setting plus name and puts nothing between them, so the folder setting has to end
// in its separator.
struct Document {
  // The key that Open_Document compares. The search stops at the first match, so a second row with
  // the same number would never be reached.
  int command;
  int folder;  // 0 help folder, 1 documents folder, 2 suite directory
  // Rows of the help folder carry no extension, because Open_Document adds one that depends on the
  // system; the other rows give the full file name. Subfolders are written with '/' whatever the
  // platform.
  const char* name;
  Opener opener;
};

// Open_Document tests for the first two codes and takes every other value as the suite directory,
// so a new folder code also needs a branch of its own there.
constexpr int help_folder = 0;
constexpr int documents_folder = 1;
constexpr int suite_folder = 2;

// The table is built on the first call and handed out by reference, so later calls neither rebuild
// nor copy it.
const std::vector<Document>& documents() {
  static const std::vector<Document> table{
      {40074, help_folder, "quellin", Opener::help_viewer},
      {40046, help_folder, "kelvra", Opener::help_viewer},
      {40047, help_folder, "norlen", Opener::help_viewer},
      {40083, help_folder, "sorvan", Opener::help_viewer},
      {40086, help_folder, "dicvol06", Opener::help_viewer},
      {40092, help_folder, "morvet", Opener::help_viewer},
      {40062, help_folder, "fourier", Opener::help_viewer},
      {40090, help_folder, "pxstudio", Opener::help_viewer},
      {40077, documents_folder, "quellin.pdf", Opener::help_viewer},
      {40080, documents_folder, "kelvra.pdf", Opener::help_viewer},
      {40075, documents_folder, "norlen.pdf", Opener::help_viewer},
      {40084, documents_folder, "sorvan.pdf", Opener::help_viewer},
      {40087, documents_folder, "dicvol06.pdf", Opener::help_viewer},
      {40093, documents_folder, "morvet.pdf", Opener::help_viewer},
      {40064, documents_folder, "Fendral_Manual.pdf", Opener::help_viewer},
      {40089, documents_folder, "fourier.pdf", Opener::help_viewer},
      {40098, documents_folder, "Pradex_Manual.pdf", Opener::help_viewer},
      {40049, documents_folder, "Flipping_Ratios_in_Pradex.pdf", Opener::help_viewer},
      {40099, documents_folder, "TOF_Pradex.pdf", Opener::help_viewer},
      {40091, documents_folder, "pxstudio.pdf", Opener::help_viewer},
      {40095, documents_folder, "vantor.pdf", Opener::help_viewer},
      {40079, documents_folder, "quellin.inf", Opener::editor},
      {40081, documents_folder, "kelvra.inf", Opener::editor},
      {40082, documents_folder, "norlen.inf", Opener::editor},
      {40085, documents_folder, "sorvan.inf", Opener::editor},
      {40088, documents_folder, "dicvol06.inf", Opener::editor},
      {40054, documents_folder, "ito15.inf", Opener::editor},
      {40094, documents_folder, "Dravik.inf", Opener::editor},
      {40058, documents_folder, "Quorin.inf", Opener::editor},
      {40015, documents_folder, "supercel.inf", Opener::editor},
      {40073, documents_folder, "treor90.inf", Opener::editor},
      {40096, documents_folder, "vantor.inf", Opener::editor},
      {40061, documents_folder, "px2k.inf", Opener::editor},
      {40097, documents_folder, "vantor.new", Opener::editor},
      {40100, suite_folder, "Html/SEMRIKc/SEMRIKC_news.txt", Opener::editor},
      {40050, suite_folder, "morvet_htman/index.htm", Opener::help_viewer},
      {40072, suite_folder, "Html/SEMRIKc/semrikc.html", Opener::help_viewer},
      {40060, documents_folder, "Pradex_News.htm", Opener::help_viewer},
      {40068, documents_folder, "vantor_news.htm", Opener::help_viewer},
  };
  return table;
}

// The folder part of a chosen path up to and including its last separator,
// and the name after it; false when the path has no separator.
bool split_path(const std::string& path, std::string& folder, std::string& name) {
  // With '/' as separator, "/data/run1/lab6.pcr" gives the folder "/data/run1/" and the name
  // "lab6.pcr". A path that ends in the separator gives an empty name and still returns true.
  const std::size_t slash = path.find_last_of(settings.separator);
  if (slash == std::string::npos) return false;
  folder = path.substr(0, slash + 1);
  name = path.substr(slash + 1);
  return true;
}

// Changes the letters a to z only. Other bytes, accented letters among them, pass through
// unchanged, and the locale plays no part.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The picked file becomes the working directory and the current file, its
// code and type split at the first or the last ".".
void take_picked_file(const std::string& chosen, bool at_last_dot) {
  std::string folder;
  std::string name;
  // An empty choice or a bare name has no separator, so the function returns here before any of
  // the shared state is touched.
  if (!split_path(std::string(trimmed(chosen)), folder, name)) return;
  // Show_Working_Directory takes no argument, so the new folder has to be in the state before the
  // call.
  state.working_directory = folder;
  Show_Working_Directory();
  state.current_file = name;
  // For "sample.v2.pcr" the last dot gives the code "sample.v2" and the type "PCR"; the first dot
  // gives the code "sample" and the type "V2.PC", cut to five characters.
  const std::size_t dot = at_last_dot ? name.rfind('.') : name.find('.');
  if (dot == std::string::npos) {
    // Without a dot the whole name is the code, and the type is emptied so that the previous
    // file's type does not stay beside it.
    state.code = name;
    state.type.clear();
  } else {
    state.code = name.substr(0, dot);
    // When the dot is the last character, substr starts exactly at the end of the name, which is
    // allowed and yields an empty type.
    state.type = upper(name.substr(dot + 1, 5));
  }
  Show_Code_And_Type();
}

}  // namespace

// Each row joins a menu command with its texts and patterns. Refresh_File_Menu uses the bare
// pattern in the third column to decide whether the command is enabled; the last column has the
// "label|patterns|" form that the file picker takes as its filter.
const std::vector<File_Kind>& File_Kinds() {
  static const std::vector<File_Kind> kinds{
      {40029, "ATM (Atom List Files)", "*.atm", "Atom List File|*.atm|"},
      {40017, "BAC (Background Files)", "*.bac", "Background File|*.bac|"},
      {40032, "QLN (Output Quellin Information)", "*.qln", "Output Quellin File|*.qln|"},
      {40036, "BVS ( Bond Valence Information Files)", "*.bvs", "Bond Valence Information File|*.bvs|"},
      {40035, "QZF ( General Input Files)", "*.qzf", "General Input File|*.qzf|"},
      {40034, "CIF (Crystallographic Information Files)", "*.cif", "Crystallographic Information File|*.cif|"},
      {40039, "COL (Reflections Files)", "*.col", "Reflection File|*.col|"},
      {40022, "COR (Intensity Correction Files)", "*.cor", "Intensity Correction File|*.cor|"},
      {40019, "DAT (Input Data Files)", "*.dat", "Input Data File|*.dat|"},
      {40030, "DIS (Geometric Calculations Files)", "*.dis", "Geometric Calculations File|*.dis|"},
      {40048, "FLTS (Fendral files)", "*.flts", "Fendral input File|*.flts|"},
      {40042, "FOU ( Structure Factors Files)", "*.fou", "Structure Factors File|*.fou|"},
      {40041, "FSQ ( Reflections Data Files)", "*.fsq", "Reflections Data File|*.fsq|"},
      {40051, "PXT (Pradex Studio Files)", "*.pxt", "Pradex Studio File|*.pxt;*.qzf|"},
      {40038, "HKL ( General Reflections Files)", "*.hkl", "General Reflections File|*.hkl|"},
      {40031, "INP (Fourier Input Files)", "*.inp", "Input Fourier File|*.inp|"},
      {40027, "INT (Integrated Intensity Files)", "*.int", "Integrated Intensity File|*.int|"},
      {40020, "IRF  (Instrumental Resolution Files)", "*.irf", "Instrumental Resolution File|*.irf|"},
      {40023, "MIC (Microstructural Information Files)", "*.mic", "Microestructural Information File|*.mic|"},
      {40057, "MRG (Merged reflection Files)", "*.mrg", "Merged reflection File|*.mrg|"},
      {40024, "OUT (General Output Information)", "*.out", "Output General File|*.out|"},
      {40018, "PCR (Input Control Files)", "*.pcr", "Input Control File|*.pcr|"},
      {40056, "PKS (Peaks from Fourier Maps)", "*.pks", "Peaks from Fourier Maps|*.pks|"},
      {40052, "PRF (Profile Refinement Files)", "*.prf", "Profile Refinement File|*.prf|"},
      {40037, "RED ( Input Norlen Files)", "*.red", "Input Norlen File|*.red|"},
      {40040, "REJ (Rejected Reflections Files )", "*.rej", "Rejected Reflections File|*.rej|"},
      {40065, "SAT (Input file for Dravik)", "*.sat", "Input file for Dravik|*.sat|"},
      {40021, "SHP (Numerical Profile Files)", "*.shp", "Numerical Profile File|*.shp|"},
      {40033, "SMB (Input Quellin Files)", "*.smb", "Input Quellin File|*.smb|"},
      {40026, "SUB (Profile Output Files)", "*.sub", "Profile Output File|*.sub|"},
      {40025, "SUM (Summary Information Files)", "*.sum", "Summary Information File|*.sum|"},
      {40066, "SUP (Output File of Dravik)", "*.kup", "Dravik Output File|*.kup|"},
      {40028, "SYM (Symmetry Output Files)", "*.sym", "Symmetry Output File|*.sym|"},
      {40059, "XY, XYS (XY or XYS files, Instr=10)", "*.xys", "XY/XYS File|*.xy; *.xys|"},
  };
  return kinds;
}

// The directory is read once into a list and each kind is then tested against that list, which
// avoids a new scan of the disk for each menu item. The folder read is the process's current
// directory; state.working_directory is not consulted.
void Refresh_File_Menu() {
  std::vector<std::string> names;
  // With the error code passed to both the constructor and increment, a directory that cannot be
  // read ends the loop instead of throwing. The list then stays empty and all the kinds are
  // disabled.
  std::error_code error;
  for (std::filesystem::directory_iterator it(".", error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  for (const File_Kind& kind : File_Kinds()) {
    bool found = false;
    // One match is enough to enable the item. With flags 0 the comparison is case-sensitive on the
    // usual systems: "*.pcr" matches "lab6.pcr" but not "LAB6.PCR".
    for (const auto& name : names)
      if (fnmatch(kind.pattern, name.c_str(), 0) == 0) {
        found = true;
        break;
      }
    // The state is written for found and not found alike, so an item enabled by an earlier refresh
    // goes off once its last file has disappeared.
    gk::WMenuSetState(kind.command, gk::ItemEnabled, found ? 1 : 0);
  }
}

void Select_Suite_Files(const std::string& filter) {
  std::string chosen;
  gk::WSelectFile(filter, gk::LoadDialog | gk::DirChange, chosen, "Select Pradex Suite Files");
  // How the picker ended is asked from WInfoDialog. Anything but CommonOK leaves the directory,
  // the current file, the code and the type as they were.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  take_picked_file(chosen.substr(0, 255), false);
}

void Select_Code_File() {
  std::string chosen;
  gk::WSelectFile(
      "Input Control Files (*.pcr)|*.pcr|Fendral Input Files (*.flts)|*.flts|General Input Files (*.qzf)|*.qzf|"
      "Cristallographic Information Files (*.cif)|*.cif|Input Quellin Files (*.smb)|*.smb|Fourier Input Files "
      "(*.inp)|*.inp|General Output Information (*.out)|*.out|",
      gk::LoadDialog | gk::DirChange, chosen, "Select Pradex Suite Files");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  // Splitting at the last dot keeps dots inside the code, unlike Select_Suite_Files, which splits
  // at the first.
  take_picked_file(chosen.substr(0, 1024), true);
}

// Only the code and the type are emptied; state.current_file and state.working_directory keep
// their values.
void Clear_Current_File() {
  state.code.clear();
  state.type.clear();
  Show_Code_And_Type();
}

void Open_In_Editor(const std::string& file) {
  const std::string name(trimmed(file));
  // An editor setting of blanks alone counts as none and leads to the built-in editor below.
  if (!trimmed(settings.editor).empty()) {
    std::vector<std::string> arguments;
    // A blank name adds no argument, so the configured editor is started without a file rather
    // than with an empty one.
    if (!name.empty()) arguments.push_back(name);
    Launch_Program(settings.editor, wait_none, arguments, false, Program_Kind::configured);
    return;
  }
  // One built-in editor at a time; a second request is ignored.
  if (state.editor_window != -1) return;
  int window = 0;
  gk::WindowOpenChild(window, 0, gk::KitDefault, gk::KitDefault, 800, 600, "Pradex Suite Editor");
  gk::WEditFile(name, 0);
  // The stored handle is what turns later requests away. Nothing in this function sets it back to
  // -1, so the code that closes the window has to do that before the editor can open again.
  state.editor_window = window;
  gk::WindowSelect(gk::MainWindow);
}

// There is no built-in substitute as there is for the editor: with a blank browser setting the
// call returns without a message.
void Open_In_Browser(const std::string& address) {
  if (trimmed(settings.browser).empty()) return;
  Launch_Program(settings.browser, wait_none, {address}, false, Program_Kind::configured);
}

// The result tells whether the command belongs to the table, not whether the document opened. True
// is also returned when Open_In_Editor ignores the request because its window is already open.
bool Open_Document(int command) {
  for (const Document& d : documents()) {
    if (d.command != command) continue;
    std::string path;
    // With the help folder "/opt/help/", the name "fourier" becomes "/opt/help/fourier.html", or
    // ends in ".chm" when os_kind is "WIND".
    if (d.folder == help_folder)
      path = std::string(trimmed(settings.help_folder)) + d.name + (settings.os_kind == "WIND" ? ".chm" : ".html");
    else if (d.folder == documents_folder)
      path = std::string(trimmed(settings.documents_folder)) + d.name;
    else
      path = std::string(trimmed(settings.suite_directory)) + d.name;
    // The replacement runs over the finished path, so any '/' in the folder setting is converted
    // together with those in the table's names.
    if (settings.separator != '/')
      for (char& c : path)
        if (c == '/') c = settings.separator;
    if (d.opener == Opener::help_viewer)
      gk::WHelpFile(path);
    else
      Open_In_Editor(path);
    return true;
  }
  return false;
}

// The texts are put in after loading and before showing, so the box appears already filled. It is
// shown as Modal and no button is read here, unlike the dialogs that run a message loop, so
// unloading follows directly.
void About_Toolbar() {
  gk::WDialogLoad(dialog_about);
  gk::WDialogPutString(field_about_program, "Toolbar Pradex Suite Program (2.05)");
  gk::WDialogPutString(field_about_version, "July-2011");
  gk::WDialogPutString(field_about_credit, "The launcher of the programs of the Pradex suite");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogUnload(dialog_about);
}

}  // namespace tpx
