// HF5 single-crystal scans (format 57) and their browsing: by hand, by the
// list of reflections and automatically, within a file or along a numbered
// series of files.
#include "small_routines.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

class VantorHf5 : public Reader_Test {
 protected:
  // The clock and serving callbacks set by the browsing tests capture locals of the test body by
  // reference, so both are replaced by empty ones here, before the base class tears down; a wait
  // run later would otherwise call into variables that are gone.
  void TearDown() override {
    set_wait_clock({});
    set_wait_serving({});
    Reader_Test::TearDown();
  }
};

// A scan: its header of eight lines and its point lines.
std::string scan(int mode, float h, float k, float l, const std::string& points, int count) {
  // The count goes on the third header line apart from the points themselves, so a test can
  // declare more points than it writes. The scan mode follows the colon of the fifth line, and h,
  // k and l are the last three numbers of the eighth.
  return "FILE scan of " + std::to_string(h) + "\nline 1\n" + std::to_string(count) + " points\nline 3\nscan mode: " +
         std::to_string(mode) + "\nline 5\nline 6\n1 2 3 4 " + std::to_string(h) + " " + std::to_string(k) + " " +
         std::to_string(l) + "\n" + points;
}
// One point in fixed columns 7, 7, 7, 6 and 7 wide with no separator between them, so each value
// has to fit its width; the integers become floats because the F fields take reals.
std::string q_point(float qh, float qk, float ql, int counts, int monitor) {
  return fio::fmt("(3F7.3,F6.0,F7.0)", qh, qk, ql, static_cast<float>(counts), static_cast<float>(monitor)) + "\n";
}
// A 2-theta or omega scan of n points.
std::string angle_scan(int mode, float h, float k, float l, int n) {
  std::string p;
  // Point i holds 1000 + 10i and 500 + 5i as its first two integers. Scaled by 0.01 they give
  // 10.0, 10.1, ... for a 2-theta scan and 5.0, 5.05, ... for an omega scan, so the abscissa shows
  // which column was read.
  for (int i = 0; i < n; ++i) p += std::to_string(1000 + 10 * i) + " " + std::to_string(500 + 5 * i) + " 0 0 " + std::to_string(i) + "\n";
  return scan(mode, h, k, l, p, n);
}

}  // namespace

TEST_F(VantorHf5, OneQScanNormalisedToTheMeanMonitor) {
  start();
  ASSERT_TRUE(load("a.xy", "10 1\n11 2\n", 1));
  const int patterns = vp.MaxCourbes;
  // The first two indices stay at 2.005 and 0.005 while the third runs from 0.7 to 0.9, which
  // makes l the scanned axis.
  const std::string points = q_point(2.005f, 0.005f, 0.7f, 100, 1000) + q_point(2.005f, 0.005f, 0.8f, 100, 2000) +
                             q_point(2.005f, 0.005f, 0.9f, 90, 3000);
  ASSERT_TRUE(load("q.hf5", scan(0, 2, 0, 1, points, 3), 57));
  EXPECT_EQ(vp.MaxCourbes, patterns) << "one scan: no re-sizing";
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(n(2), 3);
  EXPECT_NEAR(x(1, 2), 0.7f, 1e-5) << "the scan varies l";
  EXPECT_EQ(vp.legend_X.text, " Ql (r.l.u.)");
  EXPECT_EQ(vp.X_space, 7);
  EXPECT_FALSE(vp.data_2theta);
  // The mean monitor is (1000 + 2000 + 3000) / 3 = 2000, so the first point becomes 100 * 2000 /
  // 1000 = 200 and the third 90 * 2000 / 3000 = 60.
  EXPECT_FLOAT_EQ(y(1, 2), 200.0f) << "monitors 1000, 2000, 3000: x2, x1, x2/3";
  EXPECT_FLOAT_EQ(y(2, 2), 100.0f);
  EXPECT_FLOAT_EQ(y(3, 2), 60.0f);
  // sqrt(100) = 10, times the same factor of 2.
  EXPECT_FLOAT_EQ(s(1, 2), 20.0f) << "the sigma in the pattern's own column, scaled alike";
  // The number is the pattern's place in the store, 2 after a.xy, and the indices are the header's
  // whole ones, not the 2.005 of the points.
  EXPECT_EQ(vp.data_file(2).name, "#2 (   2   0   1)");
  EXPECT_EQ(vp.legend_Y.text, "Neutrons count (a.u.)");
  EXPECT_EQ(vp.num_file_on_screen, 2);
  EXPECT_TRUE(vp.file_type.Dhf5);
  EXPECT_FLOAT_EQ(hf5_reflections()[1][2], 1.0f);
}

TEST_F(VantorHf5, MultiScanFilesAndTheirBrowsing) {
  start();
  std::string text;
  // Scan 5 is the longest with 81 points and scan 9 alone has l = 0. The sizes expected below are
  // twice the 12 scans and twice the 81 points.
  for (int s = 1; s <= 12; ++s) text += angle_scan(1, 2, 0, s == 9 ? 0 : 1, s == 5 ? 81 : 4);
  ASSERT_TRUE(load("m.hf5", text, 57));
  EXPECT_EQ(vp.MaxCourbes, 24);
  EXPECT_EQ(vp.MaxPoints, 162);
  EXPECT_EQ(vp.Npat, 12);
  EXPECT_EQ(vp.nb_pattern_to_plot, 1);
  EXPECT_EQ(vp.num_file_on_screen, 1);
  EXPECT_TRUE(vp.trace_pattern(1));
  EXPECT_FALSE(vp.trace_pattern(2)) << "scan 1 shown alone";
  EXPECT_TRUE(vp.file_type.multi_scans);
  EXPECT_FLOAT_EQ(x(1, 3), 10.0f) << "a 2-theta scan: 0.01 x the first integer";
  EXPECT_EQ(n(5), 81);
  EXPECT_EQ(vp.data_file(9).name, "#9 (   2   0   0)");
  EXPECT_EQ(vp.data_file(10).name, "#10 (   2   0   1)");
  EXPECT_EQ(vp.tmp_npts, 4) << "the shown scan's copy";

  int end = 0;
  plot_another_hkl(-1, end);
  EXPECT_EQ(vp.num_file_on_screen, 1) << "nothing before the first scan";
  plot_another_hkl(4, end);
  EXPECT_EQ(vp.num_file_on_screen, 5);
  EXPECT_TRUE(vp.trace_pattern(5));
  EXPECT_FALSE(vp.trace_pattern(1));
  // The last of the 81 points lies at 0.01 * (1000 + 10 * 80) = 18.
  EXPECT_NEAR(vp.THmax, 10.0f + 0.1f * 80, 1e-4);
  vp.num_file_on_screen = 10;
  plot_another_hkl(5, end);
  EXPECT_EQ(vp.num_file_on_screen, 12) << "past the last scan: the last";
  // The list of the labels, the shown scan chosen at first; the scan
  // chosen with OK is shown, Cancel keeps the one shown.
  std::vector<std::string> seen;
  // The field is read before and after entry 12 is chosen; both readings give scan 12, the one
  // shown. Entry 7 is chosen last, so it is the one OK takes.
  drv::answer("Select reflexion to plot:", [&seen](const drv::Prompt_Info& p) {
    seen.push_back(drv::field_text(p.dialog, 1));
    drv::choose_entry(p.dialog, 1, 12);
    seen.push_back(drv::field_text(p.dialog, 1));
    drv::choose_entry(p.dialog, 1, 7);
    return drv::Prompt_Reply{rw::IDOK};
  });
  select_hkl_reflexion();
  EXPECT_EQ(vp.num_file_on_screen, 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"#12 (   2   0   1)", "#12 (   2   0   1)"}));
  drv::answer("Select reflexion to plot:", [](const drv::Prompt_Info& p) {
    drv::choose_entry(p.dialog, 1, 3);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  select_hkl_reflexion();
  EXPECT_EQ(vp.num_file_on_screen, 7);
  EXPECT_FALSE(vp.click_on_ok);
  // Running past either end of a multi-scan file leaves the flag at 0; in a numbered series a
  // missing next file sets it to 1.
  EXPECT_EQ(end, 0);

  ASSERT_TRUE(load("omega.hf5", angle_scan(2, 1, 1, 0, 1), 57));
  EXPECT_FLOAT_EQ(x(1, vp.Npat), 5.0f) << "an omega scan: 0.01 x the second integer";
  EXPECT_EQ(vp.legend_X.text, " Omega (deg.)");
  EXPECT_EQ(vp.X_space, 6);
  EXPECT_FLOAT_EQ(vp.step, 0.0f) << "a one-point scan: a step of 0";
}

TEST_F(VantorHf5, NumberedSeriesOfOneScanFiles) {
  start();
  write_file(dir->file("s.100"), angle_scan(1, 1, 0, 0, 3));
  ASSERT_TRUE(load("s.099", angle_scan(1, 2, 0, 0, 2), 57));
  int end = 0;
  plot_another_hkl(1, end);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(vp.current_file_name, dir->file("s.100")) << "the extension 099 moved by one asks for 100";
  EXPECT_EQ(vp.Npat, 1);
  // s.099 has two points and s.100 three, so the count proves that the new file took the place of
  // the old pattern.
  EXPECT_EQ(n(1), 3);
  plot_another_hkl(1, end);
  EXPECT_EQ(end, 1) << "s.101 does not exist";
  EXPECT_EQ(vp.current_file_name, dir->file("s.100"));

  // Automatic browsing along the series ends at the first missing file.
  write_file(dir->file("s.001"), angle_scan(1, 1, 0, 0, 2));
  write_file(dir->file("s.002"), angle_scan(1, 1, 0, 1, 2));
  write_file(dir->file("s.003"), angle_scan(1, 1, 0, 2, 2));
  ASSERT_TRUE(load("s.001", "", 57));
  double clock = 0;
  // Each reading moves the clock on by a quarter of a second, so the pauses end without real
  // waiting.
  set_wait_clock([&] { return clock += 0.25; });
  set_wait_serving([] {});
  vovudaz("forward");
  EXPECT_EQ(vp.current_file_name, dir->file("s.003"));
  EXPECT_FALSE(rw::window_exists(vp.tmp_window_2)) << "the stop box goes with the loop";
}

TEST_F(VantorHf5, AutomaticBrowsingStopsAtItsButton) {
  start();
  std::string text;
  for (int s = 1; s <= 8; ++s) text += angle_scan(1, 2, 0, s, 3);
  ASSERT_TRUE(load("m.hf5", text, 57));
  double clock = 0;
  int served = 0;
  set_wait_clock([&] { return clock += 0.25; });
  // A pause of one second serves the queue five times on this clock.
  set_wait_serving([&] {
    ++served;
    // The first step shows scan 2 and servings 1 to 5 pass; scan 3 takes 6 to 10 and scan 4 starts
    // at 11, so a press at serving 12 finds scan 4 on the screen.
    if (served == 12) {
      EXPECT_TRUE(drv::dialog_shown(vp.stop_box));
      drv::push_button(vp.stop_box, 1);
    }
  });
  vovudaz("forward");
  EXPECT_EQ(vp.num_file_on_screen, 4) << "one scan a second: the first step, then two pauses";
  EXPECT_TRUE(vp.stop_VOVudaz);
  EXPECT_FALSE(drv::dialog_shown(vp.stop_box));
  // The toolbar's stop holds the scan shown until the button is pressed.
  served = 0;
  set_wait_serving([&] {
    ++served;
    // This stop comes from inside the pause of the running rewind, with scan 3 shown. Without the
    // hold, serving 14 would fall in the third pause, with scan 1 on the screen.
    if (served == 2) vovudaz("stop");
    if (served == 14) drv::push_button(vp.stop_box, 1);
  });
  vovudaz("rewind");
  EXPECT_EQ(vp.num_file_on_screen, 3);
}

TEST_F(VantorHf5, DamagedFilesLeaveTheStore) {
  start();
  ASSERT_TRUE(load("good.xy", "10 1\n11 2\n", 1));
  const Store_State before = Store_State::now();
  const std::string good_scan = angle_scan(1, 1, 0, 0, 2);
  struct Case {
    const char* name;
    std::string text;
    std::string title, message;
  };
  // A title of "F" stands for the file's own title. bad.hf5 has a good first scan and a damaged
  // second one, so it checks that nothing of the first stays. bin.hf5 gives its length of 8 bytes
  // explicitly.
  const std::vector<Case> cases = {
      {"mon.hf5", scan(0, 2, 0, 1, q_point(2.0f, 0.0f, 0.7f, 10, 0), 1), "F", "! Problem with monitor value !"},
      {"flat.hf5", scan(0, 2, 0, 1, q_point(2.0f, 0.0f, 1.0f, 10, 5), 1), "F", "! Problem with Q scan"},
      {"colon.hf5", "FILE\n1\n3\n3\nno colon\n5\n6\n1 2 3 4 1 0 0\n", "Vantor message: HF5 data", "=> Erroneous format !"},
      {"count.hf5", "FILE\n1\nmany\n3\nmode: 1\n5\n6\n1 2 3 4 1 0 0\n", "Vantor message: HF5 data", "=> Erroneous format !"},
      {"none.hf5", "no scan here\n", "Vantor message: HF5 data", "=> Erroneous format !"},
      {"bad.hf5", good_scan + scan(1, 1, 0, 0, "1000 500 0 0 x\n", 1), "F", "! Problem !"},
      {"bin.hf5", std::string("FILE\x01\xff\n\x02", 8), "Vantor message: HF5 data", "=> Erroneous format !"},
  };
  for (const Case& c : cases) {
    expect_box(c.title == "F" ? file_title(c.name) : c.title);
    EXPECT_FALSE(load(c.name, c.text, 57)) << c.name;
    EXPECT_EQ(last_message(), c.message) << c.name;
    EXPECT_TRUE(Store_State::now() == before) << c.name;
    // A refused file must not re-size the store either, even when it holds two scans.
    EXPECT_EQ(vp.MaxCourbes, 15) << c.name;
    EXPECT_FALSE(vp.file_type.Dhf5) << c.name;
  }
  // A scan cut by the end of the file keeps the points read.
  ASSERT_TRUE(load("cut.hf5", scan(1, 1, 0, 0, "1000 500 0 0 7\n1010 505 0 0 8\n", 5), 57));
  EXPECT_EQ(n(2), 2);
}
