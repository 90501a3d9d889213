// The reading box and the boxes of an engine run with their run-request
// file.
#include "run_boxes.h"

#include <array>
#include <fstream>

#include "program_dialogs.h"
#include "small_routines.h"
#include "engine_run.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;

namespace {

// A box shown in a window of its own: the box goes with close_dialog, the
// window with destroy_window; each handle is 0 once closed.
void close_box(int& box) {
  if (box != 0) rw::close_dialog(box);
  box = 0;
}
void close_window(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

// Waits for the engine's answer: the file is read every tenth of a second,
// the window served between two reads.
void wait_for_engine() {
  int status = 0;
  lecture_pradex_tmp(status);
  while (status == 0) {
    wait(0.1f);
    lecture_pradex_tmp(status);
  }
}

}  // namespace

std::string pradex_tmp_path() {
  if (vp.pradex_getenv) return trimmed(vp.pradex_path_name) + separator + "pradex.tmp";
  return "pradex.tmp";
}

void write_pradex_tmp(const std::string& line) {
  std::ofstream out(pradex_tmp_path(), std::ios::trunc);
  out << line << '\n';
}

void create_reading_data_box(const std::string& mode) {
  close_box(vp.reading_data_box);
  close_window(vp.tmp_window);
  vp.tmp_window = rw::create_window("", rw::DRAW_WINDOW, 0.4f, 0.5f, 0.0f, 0.5f);
  static std::array<rw::Dialog_t, 1> items;
  if (mode.rfind("read", 0) == 0) {
    rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Vantor is reading the data", .width = 130});
  } else if (mode.rfind("process", 0) == 0) {
    rw::set_dialog_item(items[0],
                        {.kind = rw::DI_STATIC, .label = "Processing data for plot. Please wait ...", .width = 200});
  } else {
    rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Reading and process the data", .width = 130});
  }
  vp.reading_data_box = rw::dialog_box(items, kit_text(trimmed(vp.current_file_name) + ":"), vp.tmp_window, 0.4f,
                                       0.5f, 250, 0, vp.dialog_box_font, true);
}

void stop_dialog_box() {
  write_pradex_tmp("WAITING COMMAND");
  close_box(vp.stop_box);
  close_window(vp.tmp_window);
  vp.tmp_window = rw::create_window("", rw::DRAW_WINDOW, 0.2f, 0.0f, 0.0f, 0.5f);
  static std::array<rw::Dialog_t, 1> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_PUSH, .label = "Stop Pradex refinement", .width = 130,
                                 .change = [](int, rw::Dialog_t&) { stop_refinement(); }});
  vp.stop_box = rw::dialog_box(items, "", vp.tmp_window, 0.2f, 0.0f, 150, 0, vp.dialog_box_font, true);
}

void stop_refinement() {
  write_pradex_tmp("PRADEX STOP REQUIRED");
  waiting_proc();
}

void waiting_proc() {
  close_box(vp.stop_box);
  close_window(vp.tmp_window);
  close_box(vp.wait_box);
  close_window(vp.tmp_window_2);
}

void waiting_box() {
  close_box(vp.wait_box);
  close_window(vp.tmp_window_2);
  vp.tmp_window_2 = rw::create_window("", rw::DRAW_WINDOW, 0.5f, 0.0f, 0.0f, 0.5f);
  // The button closes its box, as closing the box's window would.
  std::array<rw::Dialog_t, 1> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_PUSH, .label = "Press button to continue", .width = 130,
                                 .change = [](int dialog, rw::Dialog_t&) { rw::close_dialog(dialog); }});
  // The modal box is closed when it returns: its result is kept, not a
  // handle to close.
  show_dialog(items, "", vp.tmp_window_2, 0.5f, 0.0f, 150);
  vp.wait_box = 0;
  wait_for_engine();
  close_box(vp.wait_box);
  close_window(vp.tmp_window_2);
  close_box(vp.stop_box);
  close_window(vp.tmp_window);
}

void stop_refinement_dialog_box() {
  write_pradex_tmp("WAITING COMMAND");
  close_window(vp.tmp_window);
  vp.tmp_window = rw::create_window("", rw::DRAW_WINDOW, 0.3f, 0.0f, 0.0f, 0.5f);
  std::array<rw::Dialog_t, 2> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_YES, .label = "YES", .x = 10, .y = 10, .width = 50});
  rw::set_dialog_item(items[1], {.kind = rw::DI_NO, .label = "NO", .x = 70, .y = 10, .width = 50});
  // The question is modal: it is closed when it returns.
  const int answer = show_dialog(items, "Stop Pradex refinement ?", vp.tmp_window, 0.3f, 0.0f, 150);
  if (answer == rw::IDYES) stop_refinement();
  wait_for_engine();
  close_window(vp.tmp_window);
}

}  // namespace vantor
