// The system applications: their dialog, the viewers of exports and of
// chosen files, the suite's documents, the browser, the editing of files of
// known and user kinds and of the settings file, and the help file. A
// setting may be written between quotes (a path with blanks); the program
// started is the setting without them, given the file or address as one
// argument, so that no name is ever read by a command interpreter.
#include "system_applications.h"

#include <array>
#include <filesystem>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "store_setup.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "space_group_reports.h"
#include "text_documents.h"
#include "tlvr_gui_kit.h"
#include "tlvr_system_helpers.h"  // find_on_path
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fs = std::filesystem;
namespace rw = tlvr::realwin;

namespace {

const char* const caption = "Vantor message:";

void tell(const std::string& text) { vp.info_box = message_box(text, caption); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// The chooser of an existing file (or, when `must_exist` is false, of a
// name that may be new); false when cancelled.
bool choose(std::string& file, const std::string& title, const std::string& filter, bool must_exist = true) {
  if (must_exist) return get_open_file_name(file, title, vp.data_directory, filter);
  std::string chosen = file;
  if (!rw::get_open_file_name(chosen, kit_text(title), vp.data_directory, kit_text(filter), 0)) return false;
  file = chosen;
  return true;
}

// The application of a setting, checked: its path when it is defined and
// found; blank after the message (the setting followed by " doesn't exist
// !") when it is defined and missing, and, without a message, when it is
// not defined (`defined` tells the two apart).
std::string checked_application(const std::string& setting, bool& defined) {
  const std::string path = application_path(setting);
  defined = !path.empty();
  if (!defined) return {};
  if (application_exists(path)) return path;
  tell(trimmed(setting) + " doesn't exist !");
  return {};
}

void start(const std::string& program, const std::string& argument) {
  const std::string a = trimmed(argument);
  rw::spawn(a.empty() ? std::vector<std::string>{program} : std::vector<std::string>{program, a});
}

// The viewer of an export kind, the name of its last export, its chooser's
// title and filter and its message when no viewer is defined.
struct Export_Viewer {
  std::string Vantor_Params::*viewer;
  int scroll;
  const char* title;
  const char* filter;
  const char* undefined;
};

const Export_Viewer ps_viewer{&Vantor_Params::system_PS_viewer, SCROLL_PS, "Select a PostScript file:",
                              "PostScript file|*.PS;*.EPS|",
                              " No PostScript viewer defined in the Vantor.Set file!"};
const Export_Viewer bmp_viewer{&Vantor_Params::system_BMP_viewer, SCROLL_BMP, "Select a BITMAP file:",
                               "Bitmap file|*.BMP|", " No BMP viewer defined in the Vantor.Set file!"};
const Export_Viewer hgl_viewer{&Vantor_Params::system_HGL_viewer, SCROLL_HGL, "Select a HGL file:",
                               "HGL file|*.HGL|", " No HGL viewer defined in the Vantor.Set file!"};

// The last export of the kind, or one chosen (it becomes the last export and
// the current file); false when the choice is cancelled.
bool export_file(const Export_Viewer& v) {
  if (!trimmed(vp.scroll_name(v.scroll)).empty()) return true;
  std::string file;
  if (!choose(file, v.title, v.filter)) return false;
  vp.scroll_name(v.scroll) = file;
  vp.current_file_name = file;
  return true;
}

// The BMP and HGL viewers: the file first, then the viewer.
void run_export_viewer(const Export_Viewer& v) {
  if (!export_file(v)) return;
  bool defined = false;
  const std::string viewer = checked_application(vp.*v.viewer, defined);
  if (!defined) tell(v.undefined);
  if (viewer.empty()) return;
  start(viewer, vp.current_file_name);
}

// A row of the applications dialog: its label, setting and chooser title.
struct Application_Row {
  const char* label;
  std::string Vantor_Params::*setting;
  const char* title;
};
const std::array<Application_Row, 7>& application_rows() {
  static const std::array<Application_Row, 7> rows{{
      {"Editor:", &Vantor_Params::my_editor, "Select editor"},
      {"Browser:", &Vantor_Params::system_browser, "Select Internet browse"},
      {"PostScript viewer:", &Vantor_Params::system_PS_viewer, "Select PostScript viewer"},
      {"PDF reader:", &Vantor_Params::system_PDF_reader, "Select PDF reader"},
      {"BMP viewer:", &Vantor_Params::system_BMP_viewer, "Select BMP viewer"},
      {"HGL reader:", &Vantor_Params::system_HGL_viewer, "Select HGL viewer"},
      {"CIF reader:", &Vantor_Params::system_CIF_viewer, "Select CIF viewer"},
  }};
  return rows;
}

// The web pages of the program and of the suite, and two public pages.
struct Browser_Key {
  const char* key;
  const char* address;
};
constexpr std::array<Browser_Key, 6> web_pages{{
    {"vantor.htm", "https://pradex.example.org/vantor/"},
    {"vantor_news_web", "https://pradex.example.org/vantor/news.html"},
    {"download_vantor", "https://pradex.example.org/vantor/download.html"},
    {"pxs", "https://pradex.example.org"},
    {"download_pxs", "https://pradex.example.org/download.html"},
    {"pxs_news_web", "https://pradex.example.org/news.html"},
}};
// The local documents of the suite's "docs" folder.
constexpr std::array<const char*, 5> local_documents{"Pradex_news.htm", "vantor_news.htm", "px_frame.htm",
                                                     "quellin.htm", "norlen.htm"};

// The editor is a shortcut, which this system cannot start.
bool shortcut_editor() { return l_case(vp.my_editor).find(".lnk") != std::string::npos; }

// A chosen file to be edited: its directory becomes the data directory and
// its bare name the current one (unless the editor is a shortcut); the bare
// name comes back.
std::string take_directory(const std::string& file) {
  std::string name, directory;
  get_name_directory(file, name, directory);
  if (!shortcut_editor()) {
    vp.data_directory = directory;
    vp.fichier_reduit = name;
  }
  return name;
}

}  // namespace

std::string application_path(const std::string& setting) {
  std::string s = trimmed(adjustl(setting));
  if (s.size() >= 2 && is_quote(s.front()) && is_quote(s.back())) s = s.substr(1, s.size() - 2);
  return s;
}

bool application_exists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (path.find(separator) != std::string::npos) return fs::exists(path, ec);
  return !tlvr::system_helpers::find_on_path(path).empty();
}

std::string& supercell_input_file() {
  static std::string file;
  return file;
}

// ---------------------------------------------------------------------------
// The dialog of the applications.

int browse_exe(std::span<rw::Dialog_t> items, int item) {
  const int row = item / 3 - 1;
  if (item % 3 != 0 || row < 0 || row >= static_cast<int>(application_rows().size()) ||
      item - 1 > static_cast<int>(items.size()))
    return 1;
  const Application_Row& r = application_rows()[static_cast<std::size_t>(row)];
  std::string file = application_path(vp.*r.setting);
  // The programs of this system carry no extension: every file is offered
  // besides the pattern of executables.
  if (!get_open_file_name(file, r.title, vp.data_directory, "executable file|*.exe|All files|*|")) return 1;
  std::error_code ec;
  const fs::path full = fs::absolute(file, ec);
  rw::Dialog_t& field = items[static_cast<std::size_t>(item - 2)];
  field.text = kit_text(ec ? file : full.lexically_normal().string());  // the open dialog shows the kit's texts
  rw::update_dialog_item_s(field);
  return 1;
}

void define_system_applications() {
  vp.click_on_ok = false;
  const auto& rows = application_rows();
  std::array<rw::Dialog_t, 3 * 7 + 2> items;
  auto set = [&items](int n, rw::Dialog_t values) {
    rw::set_dialog_item(items[static_cast<std::size_t>(n - 1)], values);
  };
  for (int r = 0; r < 7; ++r) {
    const int k = 3 * (r + 1), y = 10 + 20 * r;
    const Application_Row& row = rows[static_cast<std::size_t>(r)];
    set(k - 2, {.kind = rw::DI_STATIC, .label = row.label, .x = 10, .y = y, .width = 62});
    set(k - 1, {.kind = rw::DI_EDIT, .text = trimmed(vp.*row.setting), .x = 75, .y = y, .width = 200, .height = 12});
    set(k, {.kind = rw::DI_PUSH, .label = "Browse", .x = 290, .y = y, .width = 40,
            .change = [&items, k](int, rw::Dialog_t&) { browse_exe(items, k); }});
  }
  set(22, {.kind = rw::DI_OK, .x = 60, .y = 170});
  set(23, {.kind = rw::DI_CANCEL, .x = 160, .y = 170});
  if (show_dialog(items, "Define system applications:", 0, 0.3f, 0.25f, 345, 200) != rw::IDOK) return;
  for (int r = 0; r < 7; ++r) {
    const Application_Row& row = rows[static_cast<std::size_t>(r)];
    std::string value = trimmed(adjustl(items[static_cast<std::size_t>(3 * r + 1)].text));
    if (row.setting == &Vantor_Params::my_editor) {
      // The editor is kept as the settings reader keeps it (without its
      // quotes); a shortcut, which this system cannot start and the reader
      // refuses, leaves the editor as it was.
      without_car(value, "\"");
      value = trimmed(value);
      if (l_case(value).find(".lnk") != std::string::npos) {
        tell("! A shortcut (.lnk) cannot be the editor: " + value + " ! The editor is unchanged.");
        continue;
      }
    }
    vp.*row.setting = value;
  }
  vp.click_on_ok = true;
}

// ---------------------------------------------------------------------------
// The viewers.

void launch_appli(const std::string& kind) {
  std::string question;
  if (kind == "BMP") question = "Launch the BMP viewer ?";
  else if (kind == "PS" || kind == "EPS") question = "Launch the PostScript viewer ?";
  else if (kind == "HGL") question = "Launch the HGL viewer ?";
  else return;
  // The question stands near the middle of the screen.
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = question, .x = 10, .y = 10, .width = 150});
  rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC, .label = "", .x = 10, .y = 25, .width = 150});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .x = 15, .y = 45});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .x = 90, .y = 45});
  if (show_dialog(items, "Vantor", 0, 0.45f, 0.5f, 170, 75) != rw::IDOK) return;
  if (kind == "BMP") run_bmp_viewer();
  else if (kind == "HGL") run_hgl_viewer();
  else run_ps_viewer();
}

void run_ps_viewer() {
  // The viewer is checked first; without one the file is still chosen.
  bool defined = false;
  const std::string viewer = checked_application(vp.system_PS_viewer, defined);
  if (defined && viewer.empty()) return;
  if (!defined) tell(ps_viewer.undefined);
  if (!export_file(ps_viewer) || viewer.empty()) return;
  start(viewer, vp.current_file_name);
}

void run_bmp_viewer() { run_export_viewer(bmp_viewer); }
void run_hgl_viewer() { run_export_viewer(hgl_viewer); }

void run_viewer(const std::string& kind) {
  struct Menu_Viewer {
    const char* kind;
    std::string Vantor_Params::*viewer;
    const char* filter;
  };
  static const std::array<Menu_Viewer, 5> viewers{{
      {"PDF", &Vantor_Params::system_PDF_reader, "PDF file|*.pdf|"},
      {"POSTSCRIPT", &Vantor_Params::system_PS_viewer, "PostScript file|*.PS;*.EPS|"},
      {"BITMAP", &Vantor_Params::system_BMP_viewer, "Bitmap file|*.BMP|"},
      {"HGL", &Vantor_Params::system_HGL_viewer, "HGL file|*.HGL|"},
      {"CIF", &Vantor_Params::system_CIF_viewer, "CIF file|*.CIF|"},
  }};
  const Menu_Viewer* v = nullptr;
  for (const Menu_Viewer& m : viewers)
    if (kind == m.kind) v = &m;
  if (!v) return;
  if (kind == "CIF") {
    // The crystallographic report of the last refinement, beside its
    // control file (the engine writes its extension in lower case on a
    // system that tells the cases apart).
    const std::string pcr = trimmed(vp.file_name(FILE_NAME_PCR));
    const std::size_t dot = pcr.rfind('.');
    if (dot != std::string::npos) {
      std::string cif = pcr.substr(0, dot + 1) + "CIF";
      if (!file_exists(cif) && file_exists(pcr.substr(0, dot + 1) + "cif")) cif = pcr.substr(0, dot + 1) + "cif";
      vp.scroll_name(SCROLL_SELECTED) = cif;
      vp.current_file_name = cif;
    }
  }
  bool defined = false;
  const std::string viewer = checked_application(vp.*v->viewer, defined);
  if (!defined) tell(" Please define a " + kind + " viewer in the Vantor.set file!");
  if (viewer.empty()) return;
  if (trimmed(vp.scroll_name(SCROLL_SELECTED)).empty()) {
    std::string file;
    if (!choose(file, "Select a " + kind + " file:", v->filter)) return;
    vp.scroll_name(SCROLL_SELECTED) = file;
    vp.current_file_name = file;
  }
  start(viewer, vp.current_file_name);
}

void run_pdf_reader(const std::string& document) {
  const std::string suite = trimmed(vp.pradex_path_name);
  std::string file = docs_path(suite, document);
  if (!file_exists(file) && !suite.empty()) file = suite + separator + "tutorials" + separator + document;
  vp.current_file_name = file;
  if (!file_exists(file)) {
    tell(file + " doesn't exist !");
    return;
  }
  bool defined = false;
  const std::string reader = checked_application(vp.system_PDF_reader, defined);
  if (!defined) tell(" No PDF reader defined in the Vantor.Set file!");
  if (reader.empty()) return;
  start(reader, file);
}

// ---------------------------------------------------------------------------
// The browser.

std::string browser_address(const std::string& key) {
  const std::string k = trimmed(adjustl(key));
  for (const Browser_Key& page : web_pages)
    if (k == page.key) return page.address;
  // The two public pages are those of the menu's links.
  if (k == "ccp14" || k == "iucr_powder") {
    const int command = k == "ccp14" ? 1132 : 1133;
    for (const Fixed_Link& link : fixed_links())
      if (link.command == command) return link.address;
  }
  for (const char* document : local_documents)
    if (k == document)
      return trimmed(vp.pradex_path_name) + separator + "docs" + separator + document;
  return k;
}

void launch_browser(const std::string& key) {
  bool defined = false;
  const std::string browser = checked_application(vp.system_browser, defined);
  if (defined && browser.empty()) return;
  const std::string address = browser_address(key);
  if (!defined) {
    tell(" No browser defined in the Vantor.Set file!");
    return;
  }
  start(browser, address);
}

// ---------------------------------------------------------------------------
// The editor.

void edit_file(const std::string& kind) {
  struct Known_Kind {
    const char* kind;
    const char* filter;
    const char* title;
  };
  static const std::array<Known_Kind, 7> kinds{{
      {"*.pcr", "PCR files|*.PCR;*.new|", "Select Pradex input file to edit"},
      {"*.dic", "DICVOL input files|*.DIC;*.DIC04;*.in|", "Select DICVOL input file to edit"},
      {"*.inp", "TREOR input files|*.INP|", "Select TREOR input file to edit"},
      {"*.ito", "ITO input files|*.ito|", "Select ITO input file to edit"},
      {"*.pik", "Profile fitting input files|*.PIK; *NEW|", "Select Profile Fitting input file to edit"},
      {"*.sat", "SuperCELL input files|*.SAT; *.PIC|", "Select SuperCell input file to edit"},
      {"*.*", "All files|*.*|", "Select a file to edit"},
  }};
  const Known_Kind* k = nullptr;
  for (const Known_Kind& e : kinds)
    if (kind == e.kind) k = &e;
  if (!k) return;
  const std::string known = kind;
  std::string file = known == "*.pcr"   ? vp.file_name(FILE_NAME_PCR)
                     : known == "*.dic" ? vp.dicvol_file
                     : known == "*.inp" ? vp.treor_file
                     : known == "*.ito" ? vp.ito_file
                     : known == "*.pik" ? vp.file_name(FILE_NAME_PIK)
                     : known == "*.sat" ? supercell_input_file()
                                        : vp.current_file_name;
  file = trimmed(file);
  // Any file may be edited, a new one among them.
  if (!choose(file, k->title, k->filter, known != "*.*")) return;
  const std::string name = take_directory(file);

  if (vp.help_files) {
    if (known == "*.pcr") pradex_ins_affichage();
    else if (known == "*.dic") windic_ins_affichage();
    else if (known == "*.inp") treor_ins_affichage();
    else if (known == "*.pik") vantor_ins_text("2. From a .PIK file", "3. Handling mode");
    else if (known == "*.sat") supercell_ins_affichage();
  }

  // The chosen file's extension, whatever its case, says which last input
  // it becomes.
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : l_case(name.substr(dot));
  if (extension == ".pcr") {
    vp.file_name(FILE_NAME_PCR) = file;
    for (const char* mode : {"CELL", "WAVE", "SPACE_GROUP"}) read_pcr_file(file, mode);
  } else if (extension == ".dic") {
    vp.dicvol_file = file;
  } else if (extension == ".inp") {
    vp.treor_file = file;
  } else if (extension == ".ito") {
    vp.ito_file = file;
  } else if (extension == ".pik") {
    vp.file_name(FILE_NAME_PIK) = file;
  } else if (extension == ".sat") {
    supercell_input_file() = file;
  }
  edition_fichier(file);
}

void edit_user_file(int n) {
  static std::string last_chosen;
  if (n < 1 || n > vp.user_file_extension.size() || n > vp.user_file_name.size()) return;
  const std::string pattern = trimmed(adjustl(vp.user_file_extension(n)));
  if (pattern.empty()) return;
  std::string file = last_chosen;
  if (!choose(file, "Select a file to edit", trimmed(adjustl(vp.user_file_name(n))) + "|" + pattern + "|")) return;
  last_chosen = file;
  take_directory(file);
  edition_fichier(file);
}

void edit_vantor_set() {
  const std::string name = trimmed(vp.vantor_file_setup);
  if (!file_exists(name)) return;
  edition_fichier(name);
  tell(" Restart Vantor to take into account changes in the " + name + " file");
  int window = menu_module().fenetre_principale;
  // The program ends as its main window closes.
  if (shutdown_check(window) && rw::window_exists(window)) rw::destroy_window(window);
}

void vantor_hlp() {
  const std::string directory = trimmed(vp.vantor_path_name);
  const std::string file = directory.empty() ? "vantor.hlp" : directory + separator + "vantor.hlp";
  if (!file_exists(file)) return;
  // The kit says that a compiled help file is a format not shown here.
  tlvr::gui_kit::WHelpFile(file);
}

}  // namespace vantor
