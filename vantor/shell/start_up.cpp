// The start-up sequence and the main window.
#include "start_up.h"

#include "store_setup.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "settings_reader.h"
#include "command_dispatcher.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {


// The kit calls the dispatcher by name: this reference keeps it in every
// program built on the core library.
bool (*vantor_dispatcher)(int&, int&, int&, int&) = rw_control;

int vantor_main(const std::vector<std::string>& arguments) {
  // A command file runs without anybody to answer: no box of the start-up or
  // of its lines may wait.
  set_unattended(command_file_named(arguments));
  rw::initialize_realwin();
  read_dimensions();
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  bool report_irf = true;
  read_vantor_set(report_irf);
  definition_couleurs();
  ligne_commande(arguments);
  if (!vp.run_Vantor_by_command_line) rw_main();
  return 0;
}

void rw_main() {
  Menu_Module& m = menu_module();
  menu_definition();
  general_status_bar();
  powder_toolbar_definition();
  single_crystal_toolbar_definition();
  m.introduction_brush = rw::create_brush(vp.back_screen_color);
  vp.curseur = rw::load_cursor("", rw::IDC_ARROW);
  const int icon = rw::load_icon("vantor_icon");
  m.fenetre_principale = rw::create_main_window(
      kit_text(main_window_title()), m.menu_bar, std::span(m.status_bar).first(m.nb_status_in_status_bar),
      m.powder_toolbar, vp.jzx_window.x, vp.jzx_window.y, vp.jzx_window.width, vp.jzx_window.height, icon,
      vp.curseur, m.introduction_brush, rw::Paint_Routine(introduction_proc), rw::Close_Routine(shutdown_check));
  if (vp.log_file) write_log_start_lines();
  if (!vp.run_Vantor_by_command_line) rw::realwin_loop();
}

std::vector<std::string> log_box_lines() {
  constexpr std::size_t inner = 40;  // " *" + 40 + "*" = 43 columns
  auto row = [&](const std::string& text) {
    const std::size_t left = (inner - text.size() + 1) / 2;
    return " *" + std::string(left, ' ') + text + std::string(inner - text.size() - left, ' ') + "*";
  };
  const std::string stars = " " + std::string(42, '*');
  return {stars, row("Vantor"), row("a graphic tool for powder diffraction"), row("P.S.L."),
          row("(Pradex Suite Laboratory)"), stars};
}

void write_log_start_lines() {
  write_log_file(" ");
  write_log_file(" ");
  for (const std::string& line : log_box_lines()) write_log_file(trimmed(line));
  write_log_file(" ");
  write_log_file(date_time_log_line());
  write_log_file(" ");
}

}  // namespace vantor
