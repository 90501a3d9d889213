// The preferences dialog: its opening and first page, its own message loop,
// Apply, the saves and the load of the current folder's file, and the
// choosers of the outside programs and of the suite folder.
#include "preferences_dialog.h"

#include <filesystem>
#include <string>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "quick_view.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

constexpr std::size_t choice_width = 180;
constexpr const char* load_title = "Loading preferences file";

// The page shown first, by plot mode; the pages of the profile styles and
// of a profile file are disabled in the multi-file graphs.
void show_first_page() {
  const std::string mode(trimmed(Plot_State.PlotMode));
  int page = page_environment;
  bool multi_file = false;
  if (mode == "single" || mode == "multi") {
    page = Plot_State.PrfLoaded ? page_prf : page_graph2d;
  } else if (mode == "graph2dcontour" || mode == "graph_2dcontour") {
    page = page_contour;
    multi_file = true;
  } else if (mode == "graph3d") {
    page = page_graph3d;
    multi_file = true;
  } else if (mode == "graph3dsurf") {
    page = page_graph3dsurf;
    multi_file = true;
  }
  if (multi_file) {
    gk::WDialogTabState(tab_preferences, page_profiles_data, gk::FieldDisabled);
    gk::WDialogTabState(tab_preferences, page_prf, gk::FieldDisabled);
  }
  if (Plot_State.quick_view_open) page = page_quick_view;
  gk::WDialogSetTab(tab_preferences, page);
}

void repaint_swatches() {
  PutColourSubD_Pref_ProfilesData();
  PutColourSubD_Pref_PRF();
  PutColourSubD_Pref_Contour();
  PutColourSubD_Pref_Graph2D();
  PutColourSubD_Pref_Graph3D();
  PutColourSubD_Pref_Graph3DSurf();
  PutColourSubD_Pref_QuickView();
  gk::InfoError(1);
}

void apply() {
  GetFieldSubD_Pref_ProfilesData();
  GetFieldSubD_Pref_Graph2D();
  GetFieldSubD_Pref_PRF();
  GetFieldSubD_Pref_QuickView();
  GetFieldSubD_Pref_Graph3D();
  GetFieldSubD_Pref_Contour();
  GetFieldSubD_Pref_Graph3DSurf();
  GetFieldSubD_Pref_Environment();
  gk::InfoError(1);
  if (Plot_State.quick_view_open) QuickViewPrf_Plot_Again();
  // The detector viewer's contour mode has no main plot to redraw.
  if (trimmed(Plot_State.PlotMode) != "graph_2dcontour") {
    Get_Xrange_Profiles();
    Plot_Repaint();
  }
}

void save(const char* place) {
  int ierr = 0;
  std::string message;
  Write_Preferences(ierr, message, place);
  if (ierr != 0) tlvr::message_boxes::show_error_box("Trouble saving preferences! Check file!");
}

void load_local() {
  std::string folder;
  gk::IOsDirName(folder);
  // The whole path: a folder deeper than a fixed text would hold still
  // finds its file.
  const std::string path = std::string(trimmed(folder)) + Startup_Config.path_sep +
                           std::string(trimmed(Startup_Config.prefs_file_name));
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1, "ERROR: Local preferences file not found", load_title);
    return;
  }
  int ierr = 0;
  std::string message;
  Read_Preferences(path, ierr, message);
  if (ierr != 0) {
    gk::WMessageBox(gk::OKOnly, gk::InformationIcon, 1,
                    std::string("ERROR: Reading local preferences file.") + message_line_break +
                        std::string(trimmed(message)) + "The preferences default will be restore",
                    load_title);
    Init_MultiFile_Styles();
  }
  PutFieldDialog_Pref();
  gk::InfoError(1);
  Plot_Repaint();
}

// The choosers of the environment page: each starts from the value the
// preferences hold (not from the text being edited) and, on OK, writes the
// choice into the preferences at once and shows it.
struct Program_Choice {
  int button;
  int field;
  std::string& (*preference)();
  std::size_t width;
  const char* title;
};

std::string& suite_dir() { return Startup_Config.install_dir; }
std::string& engine() { return exe_name(exe_engine); }
std::string& editor() { return Startup_Config.text_editor; }
std::string& browser() { return Startup_Config.web_browser; }
std::string& pdf() { return Startup_Config.pdf_reader; }
std::string& cif() { return Startup_Config.cif_viewer; }
std::string& ps() { return Startup_Config.ps_viewer; }
std::string& compress() { return Startup_Config.compress_prog; }

const Program_Choice choices[] = {
    {button_pref_suite_dir, field_pref_suite_dir, suite_dir, 512, "Select Pradex Directory"},
    {button_pref_engine, field_pref_engine, engine, 30, "Select Pradex Executable file"},
    {button_pref_editor, field_pref_editor, editor, 200, "Select text editor program"},
    {button_pref_browser, field_pref_browser, browser, 200, "Select web navigator program"},
    {button_pref_pdf, field_pref_pdf, pdf, 200, "Select web navigator program"},
    {button_pref_cif, field_pref_cif, cif, 200, "Select web navigator program"},
    {button_pref_ps, field_pref_ps, ps, 200, "Select web navigator program"},
    {button_pref_compress, field_pref_compress, compress, 200, "Select Compression program"},
};

bool program_choice(int button) {
  for (const Program_Choice& c : choices) {
    if (c.button != button) continue;
    std::string& preference = c.preference();
    std::string path = cut_to(trimmed(preference), choice_width);
    if (button == button_pref_suite_dir) {
      gk::WSelectDir(0, path, c.title);
    } else if (button == button_pref_engine) {
      gk::WSelectFile("Input executable Pradex File |*.exe|", gk::LoadDialog | gk::PromptOn, path, c.title);
    } else {
      gk::WSelectFile("Programs files|*.exe;*|", gk::LoadDialog, path, c.title);
    }
    if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return true;
    std::string chosen(trimmed(path));
    // The engine runs take this preference for a program's name (its first
    // letter "w" marks the windowed engine) found on the search path: the
    // file's name alone, without its folder.
    if (button == button_pref_engine) chosen = std::filesystem::path(chosen).filename().string();
    preference = std::string(trimmed(cut_to(chosen, c.width)));
    gk::WDialogSelect(page_environment);
    gk::WDialogPutString(c.field, preference);
    return true;
  }
  return false;
}

}  // namespace

void Preferences_Handler(int button) {
  switch (button) {
    case button_pref_apply: apply(); break;
    case button_pref_save_global: save("global"); break;
    case button_pref_save_local: save("local"); break;
    case button_pref_load_local: load_local(); break;
    default:
      if (!program_choice(button)) Preferences_Colour_Button(button);
      break;
  }
  gk::InfoError(1);
}

void Preferences_Dialog(int window) {
  gk::WDialogLoad(dialog_preferences);
  PutFieldDialog_Pref();
  gk::WDialogSelect(dialog_preferences);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, button_pref_apply, gk::SemiModeless);
  show_first_page();
  // Field changes are on while the dialog is open; they are put back as
  // they were when it closes (a window under it, such as the detector
  // panel or the live HKL generator, keeps getting its own).
  const int field_changes = gk::WInfoMessageEnabled(gk::FieldChanged);
  gk::WMessageEnable(gk::FieldChanged, 1);
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    gk::WDialogSelect(dialog_preferences);
    if (kind == gk::CloseRequest) break;
    if (kind == gk::Expose) {
      repaint_swatches();
      Plot_Refresh_Markers();
      continue;
    }
    // The buttons and fields of other windows' dialogs are dropped.
    if (m.win != dialog_preferences) continue;
    if (kind == gk::PushButton) {
      if (m.value1 == button_pref_exit) break;
      Preferences_Handler(m.value1);
    } else if (kind == gk::FieldChanged) {
      FieldChanged_Pref(m.value1, m.value2);
      gk::InfoError(1);
    }
  }
  gk::WMessageEnable(gk::FieldChanged, field_changes);
  gk::WDialogUnload(dialog_preferences);
  gk::WindowSelect(window);
}

}  // namespace vantor2006
