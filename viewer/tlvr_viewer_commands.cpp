// The commands of the viewer's menu and toolbars: the file commands (open,
// save, save as, close with its question, reload, the editor window, the
// export of the view as a picture), the manual and the about box, the
// display switches of the cell, axes, atoms, bonds and moments, the colour
// pickers, the dialogs, and the listing of the magnetic moments.
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_program.h"
#include "tlvr_viewer_reader.h"
#include "tlvr_viewer_structure.h"
#include "tlvr_viewer_writer.h"

namespace tlvr::viewer {

namespace gk = gui_kit;
namespace fs = std::filesystem;

namespace {

constexpr const char* open_filter = "PxStudio Input File (*.pxt or *.qzf))|*.pxt;*.qzf|";
constexpr const char* save_filter = "PxStudio Input File|*.pxt;*.qzf|";
constexpr const char* listing_title = "Px-Studio Magnetic list";
constexpr const char* editor_title = "Edition of file: ";
constexpr int child_width = 640, child_height = 480;

bool blank(const std::string& s) { return text::stripped(s).empty(); }

bool chooser_confirmed() { return gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK; }

void put_file_field() {
  gk::WDialogSelect(View_Panel);
  gk::WDialogPutString(File_Field, run_state().continuous_read ? Continuous_Text : run_state().scene_file_name);
}

// Shows a loaded dialog modeless where the kit places it, Enter on its
// default button.
void show_dialog(int dialog, int default_button = gk::IdOk) {
  if (!gk::find_dialog(gk::program_resources(), dialog)) return;
  gk::WDialogSelect(dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, default_button, gk::Modeless);
  gk::WDialogSelect(View_Panel);
}

// The small and large steps of the spinners of a dialog.
void spinner_steps(int dialog, std::initializer_list<int> fields, double small, double large) {
  if (!gk::find_dialog(gk::program_resources(), dialog)) return;
  gk::WDialogSelect(dialog);
  for (int field : fields) gk::WDialogSpinnerStepReal(field, small, large);
  gk::WDialogSelect(View_Panel);
}

// ---- Files ---------------------------------------------------------------------------------

// The scene written to the file; once written it is settled.
bool write_scene(const std::string& name) {
  if (!Write_Scene_File(name, view().view_quaternion)) return false;
  Settle_Scene();
  return true;
}

// True when the scene was written.
bool save_as() {
  Run_State& run = run_state();
  std::string name = run.scene_file_name;
  gk::WSelectFile(save_filter, gk::SaveDialog, name, "Save PxStudio files");
  if (!chooser_confirmed() || blank(name)) return false;
  run.scene_file_name = std::string(text::stripped(name));
  put_file_field();
  return write_scene(run.scene_file_name);
}

bool save() {
  Run_State& run = run_state();
  if (blank(run.scene_file_name)) return save_as();
  return write_scene(run.scene_file_name);
}

// A file that is not to be read is named in an error box; the scene and
// the current name stay as they are.
bool refuse_faulty(const std::string& name) {
  const std::string fault = Scene_File_Fault(name);
  if (fault.empty()) return false;
  message_boxes::show_error_box(fault);
  return true;
}

void open() {
  Run_State& run = run_state();
  std::string name = run.scene_file_name;
  gk::WSelectFile(open_filter, gk::LoadDialog, name, "Open PxStudio files");
  if (!chooser_confirmed() || blank(name)) return;
  name = std::string(text::stripped(name));
  if (refuse_faulty(name)) return;
  // The scene about to be replaced is asked about when it holds edits:
  // Cancel keeps it, and so does a Yes whose save did not write.
  if (!Scene_May_Be_Left()) return;
  // A file refused as no scene does not become the name the scene is saved under.
  const std::string previous = run.scene_file_name;
  run.scene_file_name = name;
  if (!Open_Scene_File(name)) run.scene_file_name = previous;
  Refresh_Dialogs();
  Rebuild_Rotation_Matrix();
}

void reload() {
  Run_State& run = run_state();
  if (blank(run.scene_file_name) || refuse_faulty(run.scene_file_name)) return;
  const Scene_Read_Result result = Read_Scene_File(run.scene_file_name);
  const std::string message = Scene_Read_Message(run.scene_file_name, result);
  if (!message.empty()) message_boxes::show_error_box(message);
  // A refused file leaves the scene with its edits still to be asked about.
  if (result.refused) return;
  Settle_Scene();
  Refresh_Dialogs();
}

void close() {
  Run_State& run = run_state();
  if (blank(run.scene_file_name)) return;
  // Cancel keeps the scene; so does a save that failed (its error was shown).
  if (!Scene_May_Be_Left()) return;
  Default_Box();
  Default_Space_Group();
  Clear_Atoms();
  Clear_Bonds();
  Clear_Magnetic_Atoms();
  run.editing_flag = false;
  Settle_Scene();
}

void edit() {
  Run_State& run = run_state();
  if (blank(run.scene_file_name) || run.editing_flag || run.editor_window != 0) return;
  const std::string name(text::stripped(run.scene_file_name));
  int handle = 0;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, child_width, child_height, editor_title + name);
  gk::WEditFile(name, 0);
  run.editing_flag = true;
  run.editor_window = handle;
  run.edited_file = name;
  gk::WindowSelect(gk::MainWindow);
}

// The private folder of the run, made on first use.
std::optional<fs::path> listing_folder() {
  Run_State& run = run_state();
  if (!run.listing_folder.empty() && fs::is_directory(run.listing_folder)) return fs::path(run.listing_folder);
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "px_studio-XXXXXX").string();
  if (error || !::mkdtemp(pattern.data())) return std::nullopt;
  run.listing_folder = pattern;
  return fs::path(pattern);
}

void list_moments() {
  Run_State& run = run_state();
  const std::optional<fs::path> folder = listing_folder();
  const fs::path file = folder ? *folder / "temp.dat" : fs::path("temp.dat");
  {
    std::ofstream out;
    if (folder) out.open(file, std::ios::trunc);
    if (out) List_Magnetic_Moments(out);
    if (!folder || !out) {
      message_boxes::show_error_box(" Error opening the file " + file.string());
      return;
    }
  }
  if (run.listing_window != 0) gk::WindowCloseChild(run.listing_window);
  int handle = 0;
  gk::WindowOpenChild(handle, 0, gk::KitDefault, gk::KitDefault, child_width, child_height, listing_title);
  gk::WEditFile(file.string(), 0);
  run.listing_window = handle;
  gk::WindowSelect(gk::MainWindow);
}

void export_graphics() {
  std::string name;
  gk::WSelectFile("Bitmap file|*.bmp|", gk::SaveDialog, name, "Save as Bitmap");
  if (!chooser_confirmed() || blank(name)) return;
  Export_Scene_Image(std::string(text::stripped(name)));
}

// ---- Colours ---------------------------------------------------------------------------------

int component_of(float c) { return std::clamp(static_cast<int>(c * 256.0f), 0, 255); }

// The colour picker on a colour: red, green and blue become the picked
// 0-255 values divided by 256, alpha stays; a cancelled picker changes nothing.
void pick_colour(Colour& colour, const std::string& title) {
  int rgb = gk::IRGB(component_of(colour[0]), component_of(colour[1]), component_of(colour[2]));
  gk::WSelectColour(rgb, title);
  if (!chooser_confirmed()) return;
  colour[0] = static_cast<float>(rgb & 255) / 256.0f;
  colour[1] = static_cast<float>((rgb >> 8) & 255) / 256.0f;
  colour[2] = static_cast<float>((rgb >> 16) & 255) / 256.0f;
}

void cell_switch(std::optional<bool> hidden, std::optional<bool> multiple) {
  auto& cell = scene().cell;
  if (!cell) return;
  if (hidden) cell->hidden = *hidden;
  if (multiple) cell->multiple = *multiple;
}

void axes_hidden(bool hidden) {
  // The axes come with the cell: without a cell the switches do nothing.
  if (scene().cell && scene().axes) scene().axes->hidden = hidden;
}

}  // namespace

std::string Scene_File_Fault(const std::string& file_name) {
  const std::string name(text::trimmed(file_name));
  const std::string cannot = " The scene file " + name + " cannot be read: ";
  std::error_code error;
  if (fs::is_directory(name, error)) return cannot + "it is a folder";
  std::ifstream file(name, std::ios::binary);
  if (!file) return cannot + "it cannot be opened";
  std::string block(4096, '\0');
  long long line = 1;
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::size_t n = static_cast<std::size_t>(file.gcount());
    for (std::size_t i = 0; i < n; ++i) {
      if (block[i] == '\0') return cannot + "line " + std::to_string(line) + " holds a zero byte, it is no text";
      if (block[i] == '\n') ++line;
    }
  }
  if (file.bad()) return cannot + "reading failed at line " + std::to_string(line);
  return {};
}

void Show_Help() {
  const Run_State& run = run_state();
  const std::string dir(text::stripped(run.install_dir));
  if (dir.empty()) return;
  const std::string sep(1, run.path_separator);
  const std::string path = run.os_kind == "WIND" ? dir + sep + "Help" + sep + "px_studio.chm"
                                                 : dir + sep + "Html" + sep + "px_studio.htm";
  gk::WHelpFile(path);
}

void Remove_Listing_Folder() {
  Run_State& run = run_state();
  if (run.listing_folder.empty()) return;
  std::error_code error;
  fs::remove_all(run.listing_folder, error);
  run.listing_folder.clear();
}

bool Scene_May_Be_Left() {
  if (!Scene_Changed()) return true;
  gk::WMessageBox(gk::YesNoCancel, gk::QuestionIcon, 1, "Do you want to save the changes ?", "Save");
  const int answer = gk::WInfoDialog(gk::ExitButtonCommon);
  if (answer == 2) return true;
  return answer == 1 && save();
}

bool File_Open_In_Program(std::string_view file_name) {
  const Run_State& run = run_state();
  if (run.editor_window == 0 || run.edited_file.empty()) return false;
  std::error_code e1, e2;
  const fs::path a = fs::weakly_canonical(fs::absolute(fs::path(text::trimmed(file_name)), e1), e1);
  const fs::path b = fs::weakly_canonical(fs::absolute(fs::path(run.edited_file), e2), e2);
  return !e1 && !e2 && a == b;
}

void Handle_Command(int command) {
  Run_State& run = run_state();
  switch (command) {
    case 40003:
    case 40117: open(); break;
    case 40004:
    case 40119: save(); break;
    case 40005:
    case 40120: save_as(); break;
    case 40006: close(); break;
    case Exit_Command:
      if (Scene_May_Be_Left()) run.running = false;
      break;
    case 40118: reload(); break;
    case 40121: edit(); break;
    case 40028: export_graphics(); break;
    case 40024: Show_Help(); break;
    case 40009:
      if (gk::find_dialog(gk::program_resources(), About_Dialog)) {
        gk::WDialogSelect(About_Dialog);
        gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
      }
      break;
    case 40013: show_dialog(Symmetry_Dialog); break;
    case 40021: show_dialog(Cell_Dialog); break;
    case 40015:
      show_dialog(Atoms_Dialog, 1070);
      spinner_steps(Atoms_Dialog, {1103}, 0.1, 0.5);
      break;
    case 40016:
      show_dialog(Bonds_Dialog, 1142);
      spinner_steps(Bonds_Dialog, {1156}, 0.1, 0.3);
      break;
    case 40012: show_dialog(Kvector_Dialog, 1120); break;
    case 40019: show_dialog(Magnetic_Operators_Dialog, 0); break;
    case 40017: list_moments(); break;
    case 40029: show_dialog(Graphics_Dialog, 0); break;
    case 40026: show_dialog(Lamp_Dialog); break;
    case 40025:
      show_dialog(Box_Dialog);
      spinner_steps(Box_Dialog, {1015, 1017, 1019, 1021, 1023, 1025}, 0.1, 0.5);
      break;
    case 40023: show_dialog(Axes_Dialog, 0); break;
    case 40014: show_dialog(Moment_Dialog, 0); break;
    case 40101:
      if (scene().cell) pick_colour(scene().cell->colour, "Change cell color");
      break;
    case 40102: cell_switch(false, true); break;
    case 40103: cell_switch(true, std::nullopt); break;
    case 40104: cell_switch(false, false); break;
    case 40105: axes_hidden(false); break;
    case 40107: axes_hidden(true); break;
    case 40106:
    case 40110:
      Set_Atoms_Hidden(command == 40106);
      Fill_Atom_Pages();
      break;
    case 40111:
    case 40116:
      Set_Hydrogens_Hidden(command == 40111);
      Fill_Atom_Pages();
      break;
    case 40109:
    case 40112:
      Set_Bonds_Hidden(command == 40109);
      Fill_Bond_Pages();
      break;
    case 40114:
    case 40113: Set_Magnetic_Atoms_Hidden(command == 40114); break;
    case 40108: pick_colour(view().background_colour, "Background color"); break;
    default: break;  // 40002, 40115 (New), 40018 (Polyhedra), 40020 and others: nothing
  }
  gk::WDialogSelect(View_Panel);
}

}  // namespace tlvr::viewer
