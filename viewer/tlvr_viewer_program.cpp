// The main program of px_studio: start-up (command line, window, dialogs,
// splash, GL context, the scene file), the event loop and the end; the view
// panel's fields, the continuous reading of a file another program rewrites,
// and the filling of the symmetry dialog.
#include "tlvr_viewer_program.h"

#include <algorithm>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_reader.h"
#include "tlvr_viewer_writer.h"

namespace tlvr::viewer {

namespace gk = gui_kit;

Run_State& run_state() {
  static Run_State state;
  return state;
}

namespace {

bool dialog_loaded(int dialog) { return gk::find_dialog(gk::program_resources(), dialog) != nullptr; }

Run_State::File_Stamp stamp_of(const std::string& name) {
  Run_State::File_Stamp stamp;
  std::error_code error;
  const auto size = std::filesystem::file_size(name, error);
  if (error) return stamp;
  const auto time = std::filesystem::last_write_time(name, error);
  if (error) return stamp;
  stamp.size = static_cast<long long>(size);
  stamp.time = time;
  return stamp;
}

void put_file_field(const std::string& text) {
  gk::WDialogSelect(View_Panel);
  gk::WDialogPutString(File_Field, text);
}

// The mouse in the view field: buttons 1 to 3 drag, the wheel does nothing.
void handle_mouse(int kind, const gk::Win_Message& m) {
  if (m.win != View_Panel || m.value2 != View_Field) return;
  if (kind == gk::MouseButDown) {
    if (m.value1 >= gk::LeftButton && m.value1 <= gk::RightButton) Mouse_Button_Down(m.x, m.y);
  } else if (kind == gk::MouseMove) {
    Mouse_Move(m.x, m.y, run_state().mouse_mode);
  } else if (kind == gk::MouseButUp && view().dragging) {
    Mouse_Button_Up();
  }
}

void start_main_window() {
  const int width = gk::WInfoScreen(gk::ScreenWidth), height = gk::WInfoScreen(gk::ScreenHeight);
  gk::WindowOpen(0, gk::KitDefault, gk::KitDefault, width * 4 / 5, height * 4 / 5, Main_Menu, Main_Title,
                 File_Toolbar);
  gk::WMenuToolbar(Display_Toolbar, 2);
}

void show_splash() {
  if (!dialog_loaded(Splash_Dialog)) return;
  const int width = gk::WInfoScreen(gk::ScreenWidth), height = gk::WInfoScreen(gk::ScreenHeight);
  gk::WDialogSelect(Splash_Dialog);
  gk::WDialogShow((width - 483) / 2, (height - 427) / 2 + 42, 0, gk::Modeless);
  gk::IOsWait(200);
  gk::WDialogSelect(Splash_Dialog);
  gk::WDialogHide();
}

void show_view_panel() {
  gk::WDialogLoad(View_Panel);
  gk::WindowClientDialog(View_Panel);
  gk::WDialogSelect(View_Panel);
  gk::WDialogColour(File_Field, gk::IRGB(0, 0, 139), -1);
}

}  // namespace

std::string Scene_File_From_Argument(std::string_view argument) {
  std::string name(argument);
  const std::string upper = string_utilities::u_case(name);
  if (!upper.empty() && upper.front() == '"') name.front() = ' ';
  const std::size_t last = text::trimmed_length(argument);
  if (last > 0 && argument[last - 1] == '"') name[last - 1] = ' ';
  name = std::string(text::stripped(name));
  if (upper.find(".PXT") == std::string::npos && upper.find(".QZF") == std::string::npos) name += ".pxt";
  return name;
}

bool Open_Scene_File(const std::string& file_name) {
  Run_State& run = run_state();
  const Run_State::File_Stamp stamp = stamp_of(std::string(text::trimmed(file_name)));
  const Scene_Read_Result result = Read_Scene_File(file_name, &view().view_quaternion);
  const std::string message = Scene_Read_Message(file_name, result);
  if (!message.empty()) message_boxes::show_error_box(message);
  // A refused file leaves the scene as it was, with its edits still to be
  // asked about, and the file it was read from as the one continuous mode
  // follows: the refused file's stamp is not that file's.
  if (result.refused) return false;
  run.read_stamp = stamp;
  run.pending = false;
  Settle_Scene();
  return true;
}

namespace {

// The scene's lines along a fixed view: turning the view is no edit.
std::vector<std::string> scene_lines() { return Compose_Scene_File(Identity_Quaternion).lines; }

}  // namespace

void Settle_Scene() { run_state().settled_scene = scene_lines(); }

bool Scene_Changed() { return scene_lines() != run_state().settled_scene; }

void Look_At_Continuous_File() {
  Run_State& run = run_state();
  const std::string name(text::trimmed(run.scene_file_name));
  if (name.empty()) return;
  const Run_State::File_Stamp now = stamp_of(name);
  if (now == run.read_stamp) {
    run.pending = false;
    return;
  }
  if (!run.pending || !(now == run.pending_stamp)) {
    // Changed since the last look: the writer may not have finished.
    run.pending = true;
    run.pending_stamp = now;
    return;
  }
  // This version of the file is looked at once: a refused one is not read
  // again until it changes again.
  run.read_stamp = now;
  run.pending = false;
  const Scene_Read_Result result = Read_Scene_File(name);
  // A file that cannot be opened (removed to be written anew) or is refused
  // leaves the scene as it was, its group and its edits still to be asked
  // about; a refused one is told, once.
  if (!result.opened) return;
  if (result.refused) {
    message_boxes::show_error_box(Scene_Read_Message(name, result));
    return;
  }
  Settle_Scene();
  ++run.continuous_reads;
  if (dialog_loaded(Box_Dialog)) {
    gk::WDialogSelect(Box_Dialog);
    std::array<float, 6> b{};
    const int fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
    for (int i = 0; i < 6; ++i) gk::WDialogGetReal(fields[i], b[static_cast<std::size_t>(i)]);
    Set_Box_Limits(b[0], b[1], b[2], b[3], b[4], b[5]);
  }
  put_file_field(Continuous_Text);
}

void Select_View_Field() {
  View_State& v = view();
  gk::WindowSelect(gk::MainWindow);
  gk::WDialogSelect(View_Panel);
  int width = 1, height = 1;
  gk::WDialogFieldSize(View_Field, width, height);
  const bool resized = width != v.viewport_width || height != v.viewport_height;
  v.viewport_width = std::max(1, width);
  v.viewport_height = std::max(1, height);
  // The GL frame has the field's size: a new size takes a new context.
  if (resized || !gk::gl_context_active()) {
    gk::WglSelect(gk::DrawDialogField, View_Field, gk::WglDoubleBuffer);
    Rebuild_Display_Lists();
  }
}

bool Export_Scene_Image(const std::string& file_name, int width, int height) {
  View_State& v = view();
  const std::array<int, 2> field = {v.viewport_width, v.viewport_height};
  int bitmap = 0;
  gk::WBitmapCreate(bitmap, width, height);
  gk::WglSelect(gk::DrawBitmap, bitmap, gk::WglDoubleBuffer);
  const bool drawn = gk::gl_context_active();
  Rebuild_Display_Lists();
  v.viewport_width = width;
  v.viewport_height = height;
  Draw_Scene();
  gk::IGrSaveImage(file_name);
  gk::WglSelect(0);
  gk::WBitmapDestroy(bitmap);
  v.viewport_width = field[0];
  v.viewport_height = field[1];
  gk::WDialogSelect(View_Panel);
  gk::WglSelect(gk::DrawDialogField, View_Field, gk::WglDoubleBuffer);
  Rebuild_Display_Lists();
  return drawn;
}

int px_studio_main(int argc, char** argv) {
  Reset_Viewer_State();
  run_state() = Run_State{};
  Run_State& run = run_state();
  if (argc >= 2 && argv[1]) run.scene_file_name = Scene_File_From_Argument(argv[1]);
  gk::WInitialise(argc, argv);
  run.os_kind = gk::InfoOpSystemName() == "WIND" ? "WIND" : gk::InfoOpSystemName() == "LINU" ? "LINU" : "MACO";
  run.path_separator = gk::InfoOpSystemSeparator();
  gk::IOsVariable("PRADEX", run.install_dir);
  start_main_window();
  Load_Dialogs();
  Refresh_Dialogs();
  show_splash();
  show_view_panel();
  gk::WMessageEnable(gk::MouseButUp, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WDialogSelect(View_Panel);
  gk::WglSelect(gk::DrawDialogField, View_Field, gk::WglDoubleBuffer);
  Init_Graphics();
  if (!text::trimmed(run.scene_file_name).empty()) {
    // A file that is no scene is not saved over.
    if (!Open_Scene_File(run.scene_file_name)) run.scene_file_name.clear();
    Rebuild_Rotation_Matrix();
    put_file_field(run.scene_file_name);
    if (dialog_loaded(Symmetry_Dialog) && scene().group) {
      gk::WDialogSelect(Symmetry_Dialog);
      gk::WDialogPutString(1008, text::pad_to(scene().group->HM_Symbol, 20));
    }
    Refresh_Dialogs();
  }
  Select_View_Field();
  Draw_Scene();
  Settle_Scene();
  run.running = true;
  while (run.running) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    switch (kind) {
      case gk::TimerExpired:
        if (m.value1 == Continuous_Timer && run.continuous_read) Look_At_Continuous_File();
        break;
      case gk::MenuSelect:
        Handle_Command(m.value1);
        break;
      case gk::PushButton:
        Handle_Push_Button(m.win, m.value1);
        break;
      case gk::MouseButDown:
      case gk::MouseButUp:
      case gk::MouseMove:
        handle_mouse(kind, m);
        break;
      case gk::Expose:
      case gk::Resize:
        Select_View_Field();
        break;
      case gk::CloseRequest:
        if (m.win == gk::MainWindow) {
          // The close box is a way out as Exit is: an edit is asked about.
          if (Scene_May_Be_Left()) run.running = false;
        } else {
          gk::WindowCloseChild(m.win);
          // The editor's window frees the file; the listing's keeps the
          // editor's flag as it is.
          if (m.win == run.editor_window) {
            run.editing_flag = false;
            run.editor_window = 0;
            run.edited_file.clear();
          } else if (m.win == run.listing_window) {
            run.listing_window = 0;
          }
        }
        break;
      case gk::FieldChanged:
        Handle_Field_Change(m.win, m.value1);
        break;
      default:
        break;
    }
    if (run.running) Draw_Scene();
  }
  gk::WMessageTimer(0, Continuous_Timer);
  gk::WglSelect(0);
  gk::WindowClose();
  Remove_Listing_Folder();
  return 0;
}

}  // namespace tlvr::viewer
