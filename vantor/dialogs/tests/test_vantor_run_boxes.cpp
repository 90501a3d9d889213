// The reading box and the boxes of an engine run: the run-request file they
// write (one line each time, in the engine's directory or the working one),
// its reading back, the handles closed, and the waits that read the file
// once a tenth of a second until the engine answers.
#include <functional>

#include "small_routines.h"
#include "engine_run.h"
#include "run_boxes.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorRunBoxes : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("runboxes", "[OPTIONS]\n");
    open_main_window();
  }
  void TearDown() override {
    set_wait_clock({});
    set_wait_serving({});
    Started_Test::TearDown();
  }
  // A clock on which each pause of a tenth of a second serves the window
  // once; `serve` is told the count of servings so far.
  void pauses(std::function<void(int)> serve) {
    clock = 0.0;
    served = 0;
    set_wait_clock([this] { return clock += 0.25; });
    set_wait_serving([this, serve] { serve(++served); });
  }
  double clock = 0.0;
  int served = 0;
};

int status_of(const std::string& text) {
  if (text != "-") write_file("pradex.tmp", text);
  else std::filesystem::remove("pradex.tmp");
  int status = 99;
  lecture_pradex_tmp(status);
  return status;
}

TEST_F(VantorRunBoxes, RunRequestFileReadBack) {
  const std::vector<std::pair<std::string, int>> cases{{"-", 0},
                                                       {"WAITING COMMAND\n", 0},
                                                       {"  NORMAL END OF PRADEX  \r\n", 1},
                                                       {"NORMAL END OF PRADEX\nmore\n", 1},
                                                       {"PRADEX INTERRUPTED\n", -1},
                                                       {"Error on Intensity, check your instr parameter\n", -1},
                                                       {"", 0}};
  for (const auto& [text, status] : cases) EXPECT_EQ(status_of(text), status) << "[" << text << "]";
}

TEST_F(VantorRunBoxes, StopButtonAsksTheEngineToStop) {
  vp.pradex_getenv = false;
  stop_dialog_box();
  EXPECT_EQ(read_file("pradex.tmp"), "WAITING COMMAND\n");
  const int box = vp.stop_box, window = vp.tmp_window;
  ASSERT_TRUE(drv::dialog_shown(box));
  EXPECT_EQ(drv::field_text(box, 1), "Stop Pradex refinement");
  // A waiting box's window open meanwhile goes with the stop.
  vp.tmp_window_2 = rw::create_window("", rw::DRAW_WINDOW, 0.5f, 0.0f, 0.1f, 0.1f);
  const int window_2 = vp.tmp_window_2;
  drv::push_button(box, 1);
  EXPECT_EQ(read_file("pradex.tmp"), "PRADEX STOP REQUIRED\n") << "the file holds that one line";
  int status = 0;
  lecture_pradex_tmp(status);
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(drv::dialog_shown(box));
  EXPECT_FALSE(rw::window_exists(window));
  EXPECT_FALSE(rw::window_exists(window_2));
  EXPECT_EQ(vp.stop_box + vp.tmp_window + vp.wait_box + vp.tmp_window_2, 0);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorRunBoxes, RunRequestFileInTheEngineDirectory) {
  std::filesystem::create_directory("install");
  vp.pradex_getenv = true;
  vp.pradex_path_name = (dir->path / "install").string() + "  ";
  EXPECT_EQ(pradex_tmp_path(), (dir->path / "install" / "pradex.tmp").string());
  stop_refinement();
  EXPECT_EQ(read_file("install/pradex.tmp"), "PRADEX STOP REQUIRED\n");
  EXPECT_FALSE(std::filesystem::exists("pradex.tmp"));
}

TEST_F(VantorRunBoxes, ReadingBoxShownOnceWithItsText) {
  vp.current_file_name = "p1.xy  ";
  create_reading_data_box("read");
  const int first = vp.reading_data_box, first_window = vp.tmp_window;
  create_reading_data_box("process");
  EXPECT_FALSE(drv::dialog_shown(first)) << "one box at a time";
  EXPECT_FALSE(rw::window_exists(first_window));
  ASSERT_TRUE(drv::dialog_shown(vp.reading_data_box));
  EXPECT_EQ(drv::dialog_title(vp.reading_data_box), "p1.xy:");
  EXPECT_EQ(drv::field_text(vp.reading_data_box, 1), "Processing data for plot. Please wait ...");
  create_reading_data_box("read");
  EXPECT_EQ(drv::field_text(vp.reading_data_box, 1), "Vantor is reading the data");
  // The file name in the program's Latin-1, shown as the user reads it.
  vp.current_file_name = "/data/r\xE9sum\xE9.dat";
  create_reading_data_box("other");
  EXPECT_EQ(drv::dialog_title(vp.reading_data_box), "/data/r\u00e9sum\u00e9.dat:");
  EXPECT_EQ(drv::field_text(vp.reading_data_box, 1), "Reading and process the data");
}

TEST_F(VantorRunBoxes, WaitingBoxWaitsForTheEngineWithoutBusyLoop) {
  vp.pradex_getenv = false;
  stop_dialog_box();
  const int stop = vp.stop_box;
  drv::answer("", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, 1), "Press button to continue");
    drv::push_button(p.dialog, 1);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  // The engine ends its run at the fifth pause.
  pauses([](int n) {
    if (n == 5) write_file("pradex.tmp", "NORMAL END OF PRADEX\n");
  });
  waiting_box();
  EXPECT_EQ(served, 5) << "one read a pause: the loop ends at the first read after the engine's line";
  EXPECT_GE(clock, 0.25 * 2 * 5);
  EXPECT_FALSE(drv::dialog_shown(stop)) << "the stop box goes with the wait";
  EXPECT_EQ(vp.stop_box + vp.tmp_window + vp.wait_box + vp.tmp_window_2, 0);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorRunBoxes, StopQuestionYesStopsNoWaits) {
  vp.pradex_getenv = false;
  drv::answer_button("Stop Pradex refinement ?", rw::IDYES);
  pauses([](int) {});
  stop_refinement_dialog_box();
  EXPECT_EQ(read_file("pradex.tmp"), "PRADEX STOP REQUIRED\n");
  EXPECT_EQ(served, 0) << "the stop request ends the wait at once";
  EXPECT_EQ(vp.tmp_window, 0);

  drv::answer_button("Stop Pradex refinement ?", rw::IDNO);
  pauses([](int n) {
    EXPECT_EQ(read_file("pradex.tmp"), "WAITING COMMAND\n");
    if (n == 3) write_file("pradex.tmp", "PRADEX INTERRUPTED\n");
  });
  stop_refinement_dialog_box();
  EXPECT_EQ(served, 3);
  EXPECT_EQ(vp.tmp_window, 0);
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
