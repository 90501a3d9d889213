// The Tools and Help commands and the toolbar buttons.
#include <filesystem>
#include <string>

#include "outside_programs.h"
#include "program_dialogs.h"
#include "cell_calculators.h"
#include "command_dispatcher.h"
#include "store_setup.h"
#include "reflection_list_generator.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "system_applications.h"
#include "screen_drawing.h"
#include "powder_cif_profiles.h"
#include "space_group_reports.h"
#include "text_documents.h"
#include "vantor_drawing.h"
#include "vantor_files.h"
#include "vantor_engine_runs.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;

namespace {

// ---- toolbar navigation

// The step of the navigation buttons: a tenth of the window, the factor a
// single-precision constant, the product formed in double and stored single.
float tenth(float width) {
  // Both operands carry 24-bit significands, so their product is exact in double and the final
  // cast is the only rounding. A width of 10 gives a step of 1. Writing 0.1 as a double constant
  // instead could change the last bit of the step.
  constexpr float factor = 0.1f;
  return static_cast<float>(static_cast<double>(factor) * static_cast<double>(width));
}
// Shifts one window edge in place. The sum is rounded to single precision when stored, so a move
// followed by its opposite can differ from the start in the last digit.
void move(float& value, float by) { value = static_cast<float>(static_cast<double>(value) + static_cast<double>(by)); }

// Changes the zoom limits for one button, then redraws once. Commands 2001 to 2007 act on x and
// 2008 to 2012 on y.
void navigation(int command) {
  // These are references into vp, so each move below changes the shared window directly. The steps
  // dx and dy are computed once beforehand, which gives both edges the same amount.
  float& x0 = vp.zoom_Xmin;
  float& x1 = vp.zoom_Xmax;
  float& y0 = vp.zoom_Ymin;
  float& y1 = vp.zoom_Ymax;
  const float dx = tenth(vp.delta_x), dy = tenth(vp.delta_y);
  bool x_axis = true;
  switch (command) {
    // Jumps to the start of the data with a window delta_x wide: Xmini 10 and delta_x 20 give 10
    // to 30. Command 2004 does the same from the far end, so Xmaxi 150 gives 130 to 150.
    case 2001: x0 = vp.Xmini, x1 = vp.Xmini + vp.delta_x; break;
    // Both edges move by the same step, so the window slides and keeps its width; 2003 slides it
    // the other way.
    case 2002: move(x0, -dx), move(x1, -dx); break;
    case 2003: move(x0, dx), move(x1, dx); break;
    case 2004: x0 = vp.Xmaxi - vp.delta_x, x1 = vp.Xmaxi; break;
    case 2005:
      move(x0, dx), move(x1, -dx);
      // Narrowing is undone when the edges cross. With a step of 1, a window from 4 to 5 would
      // become 5 to 4, so it goes back to 4 to 5.
      if (x0 > x1) move(x0, -dx), move(x1, dx);
      break;
    case 2006: move(x0, -dx), move(x1, dx); break;
    case 2007: x0 = vp.Xmini, x1 = vp.Xmaxi; break;
    case 2008:
      x_axis = false;
      move(y1, -dy);
      if (y0 > y1) move(y0, -dy), move(y1, dy);
      break;
    case 2009: x_axis = false, move(y1, dy); break;
    case 2010: x_axis = false, calcul_yextrema_range(); break;
    case 2011: x_axis = false, move(y0, dy), move(y1, dy); break;
    case 2012: x_axis = false, move(y0, -dy), move(y1, -dy); break;
    // An unknown command leaves before the zoom flag is set and before the redraw, so nothing
    // changes.
    default: return;
  }
  // The window computed is the one drawn: the redraw keeps a zoomed window
  // (without this it would go back to the whole data and the button would
  // do nothing).
  vp.zoom = true;
  // Only the axis that was changed gets its first and last graduations back to automatic; the
  // settings of the other axis are kept.
  if (x_axis) vp.auto_first_grad_X = vp.auto_last_grad_X = true;
  else vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
  if ((vp.add_peaks || vp.remove_peaks) && command != 2011) clear_status();
  if (rw::window_exists(menu_module().fenetre_principale)) rw::release_mouse_events(menu_module().fenetre_principale);
  dessin();
}

// The file of pattern `index` of a profile file: the data file's name to
// its last ".", the number and the extension.
std::string pattern_file_name(int index) {
  // The collection counts from 1, and the current file stands in when it is empty. With "run.prf"
  // and index 3 the result is "run3.prf"; a name without a dot just gets the number at its end.
  const std::string name = vp.data_file.size() >= 1 ? trimmed(vp.data_file(1).path) : trimmed(vp.current_file_name);
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  return stem + std::to_string(index) + extension;
}

// Loads one profile file as format 101 or 102 and draws it. The format number and the two type
// flags are set together and must agree. When the file is missing, a message is shown and
// current_file_name keeps its value.
void read_pattern_file(const std::string& name, int format) {
  vp.Num_file_format = format;
  vp.prof_fit_type.Pradex = format == 101;
  vp.prof_fit_type.JANA2000_2006 = format == 102;
  log_command("format   : " + std::to_string(format));
  log_command("file name: " + name);
  if (!file_exists(name)) {
    vp.info_box = message_box(" ! The " + name + "doesn't exist !", "Vantor message: ");
    return;
  }
  vp.current_file_name = name;
  lecture_rietveld_file();
  if (vp.Lecture_ok) {
    dessin();
    modification_menus();
  }
}

// Steps to a neighbouring profile, with step -1 or 1. The patterns of a multi-pattern file are
// tried first, then the list of profiles in a folder. At either end of a series the test fails, so
// index_prf stays within 1 and the count.
void browse_profile(int step) {
  const bool previous = step < 0;
  if (vp.multi_pattern && (previous ? vp.index_prf > 1 : vp.index_prf < vp.multi_NPAT)) {
    log_command(previous ? "> Load previous PRF file" : "> Load next PRF file");
    if (vp.prof_fit_type.CIF) {
      // The pattern is read before index_prf moves: a failure keeps both.
      browse_cif_profile(step);
      if (vp.Lecture_ok) dessin();
      return;
    }
    vp.index_prf += step;
    // The name is formed before reinitialisation because it is built from file names held in vp.
    const std::string name = pattern_file_name(vp.index_prf);
    // The position and the count are held in locals across the reset and written back, so that the
    // next button press still knows where it stands in the series.
    const int index = vp.index_prf, count = vp.multi_NPAT;
    reinitialisation();
    vp.index_prf = index, vp.multi_NPAT = count;
    vp.multi_pattern = true;
    read_pattern_file(name, 101);
    return;
  }
  if (vp.multi_prf_in_folder && (previous ? vp.index_prf > 1 : vp.index_prf < vp.nb_prf_in_folder)) {
    log_command(previous ? "> Load previous PRF file" : "> Load next PRF file");
    vp.index_prf += step;
    const int index = vp.index_prf, count = vp.nb_prf_in_folder;
    // This must be a copy and not a reference: the list has to outlive the reset so that it can be
    // restored and used to pick the file.
    const std::vector<std::string> files = vp.prf_file_name;
    reinitialisation();
    vp.index_prf = index, vp.nb_prf_in_folder = count, vp.prf_file_name = files;
    vp.multi_prf_in_folder = true;
    // index_prf counts from 1 and the vector from 0, so index 3 takes files[2]. An index outside
    // the list gets a name built from its number.
    const std::string name = index >= 1 && index <= static_cast<int>(files.size())
                                 ? files[static_cast<std::size_t>(index - 1)]
                                 : pattern_file_name(index);
    // Anything but 102 as the default format is read as 101.
    read_pattern_file(name, vp.my_cmd_line_default_format_prf == 102 ? 102 : 101);
  }
}

void open_prf_file() {
  log_command("> Open a .PRF file:");
  reinitialisation();
  const bool jana = vp.my_cmd_line_default_format_prf == 102;
  vp.prof_fit_type.Pradex = !jana;
  vp.prof_fit_type.JANA2000_2006 = jana;
  vp.Num_file_format = jana ? 102 : 101;
  // The dialog works on a local copy, so the remembered name is replaced only once a file has been
  // accepted.
  std::string file = vp.scroll_name(SCROLL_PROFILE);
  if (!get_open_file_name(file, jana ? "Select a Jana2000/Jana2006 .PRF file:" : "Select a Pradex .PRF file:",
                          vp.data_directory, jana ? "Jana2000/Jana2006 PRF file|*.PRF|" : "Pradex PRF file|*.PRF|"))
    return;
  vp.scroll_name(SCROLL_PROFILE) = file;
  vp.current_file_name = file;
  get_name_directory(file, vp.fichier_reduit, vp.data_directory);
  lecture_rietveld_file();
  if (vp.Lecture_ok) dessin();
  vp.sup = 0;
  vp.peak_search = vp.background_search = false;
  modification_menus();
}

// The last hkl scan shown by the reflection buttons (a work value of the
// dispatcher kept between commands).
int last_hkl = 0;

// The type of the loaded file decides what a reflection step means, and the first matching test
// wins. The last two calls take no step, so the sign of step picks between them.
void previous_next_reflection(int step) {
  if (vp.file_type.Dhf5) plot_another_hkl(step, last_hkl);
  else if (vp.file_type.PXSEQ_hkl || vp.file_type.PXSEQ_mic) plot_following_hkl(step);
  else if (step < 0) affichage_reflexion_precedente();
  else affichage_reflexion_suivante();
}

// Returns true when the command belongs to the toolbar, even if the button had nothing to do, and
// false when the id is not one of its own.
bool toolbar(int command) {
  if (command >= 2001 && command <= 2012) {
    navigation(command);
    return true;
  }
  switch (command) {
    case 2013: previous_next_reflection(-1); return true;
    case 2014: previous_next_reflection(1); return true;
    case 2015: browse_profile(-1); return true;
    case 2016: browse_profile(1); return true;
    case 2017: open_prf_file(); return true;
    case 2018:
      log_command("> Display evolution of previous interatomic distance coming    from sequential Pradex refinements");
      // The journal line is written in either case, but a plot is made only when a distance series
      // is loaded.
      if (vp.file_type.PXSEQ_dist) plot_next_dist(-1);
      return true;
    case 2019:
      log_command("> Display evolution of next interatomic distance coming     from sequential Pradex refinements");
      if (vp.file_type.PXSEQ_dist) plot_next_dist(1);
      return true;
    case 2020: log_command("> Launch PX_studio for structure visualisation"); launch_px_studio("manu"); return true;
    case 2021: log_command("> Launch Pradex toolbar"); start_suite_program("tpx"); return true;
    case 2022: log_command("> Launch Sorvan program"); start_suite_program("sorvan"); return true;
    case 2023: case 2024: case 2025: {
      // The commands 2023, 2024 and 2025 map to entries 1, 2 and 3 of the user's program table,
      // which counts from 1. A slot beyond its size yields an empty string, so the table is not
      // read out of range.
      const int n = command - 2022;
      const std::string program = n <= vp.link_exe.size() ? trimmed(vp.link_exe(n)) : std::string();
      log_command("> Run program defined by the user: " + program);
      start_command_line(program);
      return true;
    }
    case 2031: vovudaz("rewind"); return true;
    case 2032: vovudaz("stop"); return true;
    case 2033: vovudaz("forward"); return true;
    // Ids 2026 to 2030 lie inside the range that tools_command forwards, but have no button and
    // end here.
    default: return false;
  }
}

// ---- Tools and Help

bool tools_menu(int command) {
  switch (command) {
    case 1001:
      log_command("> Create a buffer a list of particular extension files in the current folder");
      create_buffer_file();
      return true;
    case 1002: log_command("> Run a script (.bat) file"); select_exe_file_to_run("bat"); return true;
    case 1003: log_command("> Run Vantor command file"); select_exe_file_to_run("cmd"); return true;
    case 1004:
      log_command("> Get informations on space group present in edited PCR file");
      get_spg_info("PCR");
      return true;
    case 1005: log_command("> Get space group informations"); get_spg_info(""); return true;
    case 1006: log_command(" > Hkl list generation:"); hkl_generation(); return true;
    case 1007: log_command("> Unit cell volume calculation"); uc_volume(); return true;
    case 1008: log_command("> Molecular weight calculation"); molecular_weight(); return true;
    case 1009: log_command("> Remove blank lines in a file"); remove_empty_lines(); return true;
    default: return false;
  }
}

// One row per help document, so that a new document needs a row and no new case. The log pointer
// must not be null, since help_menu reads its first character to see whether there is a line to
// write.
struct Help_Entry {
  int id;
  const char* log;  // none when empty
  char kind;        // 'g' guide in the editor, 'p' PDF, 'b' browser
  const char* document;
};

// An id must lie within 1101 to 1139 to be reached from tools_command. A row hides any case with
// the same id in the switch of help_menu, because the table is searched first.
const Help_Entry help_entries[] = {
    {1101, "> Edit Vantor user's guide (Vantor.ins file)", 'g', "vantor.ins"},
    {1102, "> Display the Vantor.PDF user's guide", 'p', "vantor.pdf"},
    {1103, "> Edit PRADEX user's guide (PRADEX.ins file)", 'g', "pradex.ins"},
    {1104, "> Display PRADEX_manual.PDF file", 'p', "pradex_manual.pdf"},
    {1105, "> Display PX_frame.HTML", 'b', "px_frame.htm"},
    {1106, "> Display TOF_pradex.pdf file", 'p', "TOF_pradex.pdf"},
    {1107, "> Display microstructural_effects.pdf file", 'p', "microstructural_effects.pdf"},
    {1108, "> Edit DICVOL user's guide (WDICVOL04.ins file)", 'g', "wdicvol04.ins"},
    {1109, "> Edit TREOR user's guide (TREOR.ins file)", 'g', "treor.ins"},
    {1110, "> Edit ITO user's guide (ITO.ins file)", 'g', "ito.ins"},
    {1111, "> Edit SuperCell user's guide (SuperCell.inf file)", 'g', "SuperCell.inf"},
    {1112, "> Edit Pradex Studio user's guide (Manual_Pradex_Studio.pdf file)", 'p', "Manual_Pradex_Studio.pdf"},
    {1113, "> Edit Quellin user's guide (Quellin.inf file)", 'g', "Quellin.inf"},
    {1114, "> Display Quellin.HTML", 'b', "quellin.htm"},
    {1115, "> Edit Norlen user's guide (Norlen.inf file)", 'g', "Norlen.inf"},
    {1116, "> Display Norlen.HTML", 'b', "norlen.htm"},
    {1117, "> Display Vantor news (Vantor.new file)", 'g', "vantor.new"},
    {1118, "> Display Vantor news (HTML documents)", 'b', "vantor_news.htm"},
    {1119, "> Display Vantor news (Vantor web site)", 'b', "vantor_news_web"},
    {1120, "> Display Pradex news (px2k.inf)", 'g', "px2k.inf"},
    {1121, "> Display Pradex news (HTML documents)", 'b', "Pradex_news.htm"},
    {1122, "> Display Pradex news (PXS web site)", 'b', "pxs_news_web"},
    {1127, "", 'b', "vantor.htm"},
    {1128, "", 'b', "download_vantor"},
    {1129, "", 'b', "pxs"},
    {1130, "", 'b', "download_pxs"},
};

// Looks in the table first, then handles the commands that do more than open a fixed document. Id
// 1131 is in neither and returns false.
bool help_menu(int command) {
  for (const Help_Entry& e : help_entries) {
    if (e.id != command) continue;
    if (*e.log) log_command(e.log);
    // Any kind other than 'g' or 'p' goes to the browser.
    if (e.kind == 'g') edit_user_guide(e.document);
    else if (e.kind == 'p') run_pdf_reader(e.document);
    else launch_browser(e.document);
    return true;
  }
  switch (command) {
    case 1123: log_command("> Display Vantor settings (Vantor.set file)"); vantor_set(); return true;
    case 1124:
      log_command("> Display Vantor and PRADEX environment variables)");
      get_environment_variables();
      return true;
    case 1125:
      // The flag is flipped first, so the journal line and the menu mark both show the new state.
      vp.help_files = !vp.help_files;
      log_command(vp.help_files ? "> Display Help Files in windows" : "> Don't display Help Files in windows");
      set_menu_state(1125, vp.help_files ? rw::MF_CHECKED : rw::MF_ENABLED);
      return true;
    case 1126: log_command("> Load the Vantor.HLP file"); vantor_hlp(); return true;
    case 1132:
    case 1133: {
      // The keys of the two public sites of the "Links to" menu.
      for (const Fixed_Link& link : fixed_links())
        if (link.command == command) launch_browser(link.address);
      return true;
    }
    case 1139: text_about_vantor(); return true;
    default:
      if (command >= 1134 && command <= 1138) {
        // Commands 1134 to 1138 map to site addresses 1 to 5, so 1136 takes the third. A number
        // above the size of the list passes an empty string.
        const int n = command - 1133;
        launch_browser(n <= vp.web_site_address.size() ? trimmed(vp.web_site_address(n)) : std::string());
        return true;
      }
      return false;
  }
}

}  // namespace

// Entry point of the three groups, whose id ranges do not overlap. False means that the command
// was not handled here.
bool tools_command(int command) {
  if (command >= 1001 && command <= 1009) return tools_menu(command);
  if (command >= 1101 && command <= 1139) return help_menu(command);
  if (command >= 2001 && command <= 2033) return toolbar(command);
  return false;
}

}  // namespace vantor
