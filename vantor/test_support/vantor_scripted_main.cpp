// The program under the kit's test driver, as the tests start it in a
// process of its own: the real start-up and command line, every prompt
// recorded and left unanswered (it returns at once with its cancelling
// reply), the main window's loop ended when the session has no step left.
// What the program showed is written at its exit to the file named by
// VANTOR_SCRIPT_REPORT, one item a line:
//   prompt <kind>|<title>|<message>
//   window <title>|<x> <y> <width> <height>|<screen width> <screen height>
//   store <name> <value>
// (status_1 and status_2 the first two fields of the main window's status
// bar as the window was first shown).
// With VANTOR_SCRIPT_CLOSE the user then closes the main window and answers
// Yes to the question.
// and, with VANTOR_SCRIPT_PNG, the main window's canvas (the whole window
// with VANTOR_SCRIPT_GRAB) goes to that PNG file while the first window is
// shown. With VANTOR_SCRIPT_DOCS_CLOCK the program sees the date and time of
// the pictures of docs/ (its status bar shows them).
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "start_up.h"
#include "menus_and_toolbars.h"
#include "tlvr_gui_docs_pictures.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_driver.h"
#include "vantor_params.h"

namespace drv = tlvr::gui_kit::driver;

namespace {

std::vector<std::string> windows_seen;
std::vector<std::string> status_seen;

void write_report() {
  const char* path = std::getenv("VANTOR_SCRIPT_REPORT");
  if (!path) return;
  std::ofstream out(path);
  for (const drv::Prompt_Info& p : drv::prompts())
    out << "prompt " << p.kind << "|" << p.title << "|" << p.message << "\n";
  for (const std::string& w : windows_seen) out << "window " << w << "\n";
  const vantor::Vantor_Params& v = vantor::vp;
  out << "store MaxCourbes " << v.MaxCourbes << "\n";
  out << "store MaxPoints " << v.MaxPoints << "\n";
  out << "store MaxRefl " << v.MaxRefl << "\n";
  out << "store Npat " << v.Npat << "\n";
  // Window handles are never given twice: the main window's handle counts
  // the windows opened before it.
  out << "store fenetre_principale " << vantor::menu_module().fenetre_principale << "\n";
  out << "store num_file_on_screen " << v.num_file_on_screen << "\n";
  out << "store Num_file_format " << v.Num_file_format << "\n";
  out << "store data_directory " << v.data_directory << "\n";
  out << "store vantor_file_setup " << v.vantor_file_setup << "\n";
  for (int p = 1; p <= v.Npat && p <= v.nombre_de_points.size(); ++p)
    out << "store points " << p << " " << v.nombre_de_points(p) << "\n";
  for (std::size_t k = 0; k < status_seen.size(); ++k)
    out << "store status_" << k + 1 << " " << status_seen[k] << "\n";
}

// The main window as the user sees it, once.
void look_at_the_window() {
  const int main = tlvr::realwin::kit_window(vantor::menu_module().fenetre_principale);
  std::string line = drv::window_title(main);
  const std::array<int, 4> frame = drv::window_frame(main);
  line += "|" + std::to_string(frame[0]) + " " + std::to_string(frame[1]) + " " + std::to_string(frame[2]) + " " +
          std::to_string(frame[3]);
  line += "|" + std::to_string(tlvr::gui_kit::WInfoScreen(tlvr::gui_kit::ScreenWidth)) + " " +
          std::to_string(tlvr::gui_kit::WInfoScreen(tlvr::gui_kit::ScreenHeight));
  windows_seen.push_back(line);
  if (status_seen.empty())
    for (int part = 1; part <= 2; ++part) status_seen.push_back(drv::status_text(part, main));
  if (const char* png = std::getenv("VANTOR_SCRIPT_PNG")) {
    drv::resize_window(main, 800, 600);
    // The whole window as it is shown (VANTOR_SCRIPT_GRAB), or its drawing.
    if (std::getenv("VANTOR_SCRIPT_GRAB")) drv::render_window_png(main, png);
    else drv::render_canvas_png(main, png);
  }
}

}  // namespace

int main(int argc, char** argv) {
  tlvr::gui_kit::WInitialise(argc, argv);
  drv::start();
  if (std::getenv("VANTOR_SCRIPT_DOCS_CLOCK")) drv::fix_docs_clock();
  drv::user_step(look_at_the_window);
  if (std::getenv("VANTOR_SCRIPT_CLOSE")) {
    drv::user_step([] {
      drv::answer_button("Vantor message: ", 1);
      drv::request_close(0);
    });
  }
  // The stores the report reads are made before the report is registered, so
  // that they outlive it at the exit.
  (void)vantor::menu_module();
  (void)drv::prompts();
  std::atexit(write_report);
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) arguments.emplace_back(argv[k]);
  const int status = vantor::vantor_main(arguments);
  std::exit(status);
}
