// The journal (the "Log file:" window and the log file) and the close
// routine of the main window.
#include <filesystem>
#include <fstream>

#include "command_dispatcher.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "vantor_files.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "tlvr_system_helpers.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

void write_log_file(std::string_view text) {
  const std::string name = trimmed(vp.log_file_name);
  // The file is opened and closed around every line, so that it is whole on
  // disk after each call and other programs may read it meanwhile.
  std::ofstream file;
  if (!name.empty()) file.open(name, std::ios::app | std::ios::binary);
  if (vp.log_file_window == 0 || !rw::window_exists(vp.log_file_window)) {
    const int font = rw::select_font("courier", 8);
    const int icon = rw::load_icon("vantor_icon");
    vp.log_file_window = rw::create_window("Log file:", rw::SCROLL_TEXT, 0.55f, 0.05f, 0.40f, 0.35f, font, icon);
  }
  const std::string t = trimmed(text);
  std::string lines;
  if (t.empty()) {
    lines = " \n";
    rw::write_scroll_line(vp.log_file_window, " ");
  } else if (t.front() == '>') {
    lines = " \n " + t + "\n";
    rw::write_scroll_line(vp.log_file_window, " ");
    rw::write_scroll_line(vp.log_file_window, kit_text(t));
  } else {
    lines = " " + t + "\n";
    rw::write_scroll_line(vp.log_file_window, kit_text(t));
  }
  bool written = false;
  if (file.is_open()) {
    file << lines;
    file.close();
    written = !file.fail();
  }
  // The window has its line all the same; a file that cannot be written is
  // told once per run.
  if (!written && !vp.log_failure_reported) {
    vp.log_failure_reported = true;
    message_box("The log file " + (name.empty() ? std::string("(no name)") : name) +
                    " cannot be written: the log goes to the window only.",
                "Vantor message: ");
  }
  rw::set_foreground(vp.log_file_window);
}

void log_command(std::string_view text) {
  if (vp.log_file) write_log_file(text);
}

std::string date_time_log_line() {
  // values: year, month, day, UTC difference, hour, minute, second, millisecond
  const std::array<int, 8> t = tlvr::system_helpers::date_time_values();
  general_parameters.date = fio::fmt("(I4.4,2I2.2)", t[0], t[1], t[2]);
  general_parameters.time = fio::fmt("(3I2.2,'.',I3.3)", t[4], t[5], t[6], t[7]);
  const std::string& d = general_parameters.date;
  const std::string& h = general_parameters.time;
  return " Date: " + d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) + "    " + " Time: " +
         h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2);
}

namespace {

// vantor.dir: the data directory, and with a file name remembered, the name
// and its format.
void write_working_directory_file() {
  vp.vantor_dir = trimmed(vp.vantor_path_name) + separator + "vantor.dir";
  std::ofstream out(vp.vantor_dir, std::ios::trunc);
  if (!out) return;  // silent: the old file stays as it was
  auto report = [] {
    vp.info_text = " Vantor.dir can not be updated: please check the file properties !!";
    vp.info_box = message_box(vp.info_text, "Vantor message: ");
  };
  if (!trimmed(vp.scroll_name(SCROLL_VIEW)).empty()) {
    get_name_directory(vp.scroll_name(SCROLL_VIEW), vp.current_file, vp.data_directory);
    out << trimmed(vp.data_directory) << '\n';
    out.flush();
    if (!out) report();
    out << trimmed(vp.current_file) << '\n' << fio::fmt("(I4)", vp.Num_file_format) << '\n';
  } else {
    out << trimmed(vp.data_directory) << '\n';
    out.flush();
    if (!out) report();
  }
}

}  // namespace

bool shutdown_check(int& window) {
  vp.click_on_ok = true;
  if (window == menu_module().fenetre_principale && !vp.skip_exit_message) {
    if (message_box("Do you really want to quit Vantor?", "Vantor message: ", rw::MB_YESNO | rw::MB_ICONQUESTION) ==
        rw::IDNO) {
      vp.click_on_ok = false;
      return false;
    }
  }
  if (vp.BG_num != 0) save_background_points();
  if (vp.selected_points_number != 0) save_selected_points();
  if (!trimmed(vp.data_directory).empty() && !trimmed(vp.vantor_path_name).empty()) write_working_directory_file();
  // The scratch files of the current directory, removed as files.
  for (const char* scratch : {"bragg.hkl", "info.hkl"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(scratch, ec)) std::filesystem::remove(scratch, ec);
  }
  if (vp.log_file) {
    write_log_file("> Quit Vantor");
    vp.log_texte = date_time_log_line();
    write_log_file(trimmed(vp.log_texte));
    write_log_file(" ");
  }
  if (vp.Npat != 0) save_as_pgf("last");
  // The kit now destroys the main window, which ends its loop: the program
  // returns from its start with the status 0 of a normal close.
  return true;
}

}  // namespace vantor
