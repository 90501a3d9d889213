// The windowed engine while it runs, as its user meets it: the plot and the
// screen text drawn again after every cycle with the cycle and the Chi2 in
// the caption, the plot window resized during the run, Stop ending the
// refinement after its cycle with its files written, a stop of the run that
// leaves the window ready for the next Load, the windows placed apart with
// their titles, the caption after the run, and Edit PCR without its editor.
#include <algorithm>
#include <regex>
#include <set>

#include "windowed_test_support.h"

namespace wpx2k_test {
namespace {

using Live = Windowed_Test;

// The demo slowed down: 60 cycles with a tight convergence limit and a
// third of each shift applied, so that it runs many cycles.
void demo_of_many_cycles(const fs::path& pcr) {
  std::vector<std::string> lines = file_lines(pcr);
  for (std::size_t k = 0; k + 1 < lines.size(); ++k)
    if (lines[k].starts_with("!NCY  Eps  R_at"))
      lines[k + 1] = " 60  0.01  0.30  0.30  0.30  0.30     20.0000   0.050000   119.9500   0.000   0.000";
  write_file(pcr, lines);
}

// The bytes of a bitmap's picture, to tell two drawings apart.
std::vector<unsigned char> bitmap_pixels(int bitmap, const fs::path& file) {
  gk::Rgba_Image image;
  std::string error;
  if (bitmap == 0 || !drv::render_bitmap_png(bitmap, file.string()) || !drv::read_png(file.string(), image, error))
    return {};
  return image.rgba;
}

// The Chi2 of a caption ("Cycle:  3     Chi2: 0.123E+01     si.dat").
double caption_chi2(const std::string& caption) {
  std::smatch m;
  static const std::regex chi2(R"(Chi2:\s*([-0-9.E+]+))");
  return std::regex_search(caption, m, chi2) ? std::stod(m[1]) : -1.0;
}

TEST_F(Live, TheRunDrawsEveryCycleServesTheWindowAndStopsOnRequest) {
  copy_demo("si", "si");
  demo_of_many_cycles(dir / "si.pcr");
  std::vector<std::string> captions;
  std::vector<std::vector<unsigned char>> plots;
  std::vector<std::size_t> text_sizes;
  std::array<int, 2> resized{};
  const auto look = [&] {
    captions.push_back(en::Live_Plot_Caption());
    plots.push_back(bitmap_pixels(en::Live_Plot_Bitmap, dir / "cycle.png"));
    text_sizes.push_back(drv::editor_text(en::Text_Window).size());
  };
  drv::busy_step(look);
  drv::busy_step([&] {
    look();
    drv::resize_window(en::Plot_Window, 520, 330);
  });
  drv::busy_step([&] {
    look();
    gk::WindowSelect(en::Plot_Window);
    resized = {gk::WInfoWindow(gk::WindowWidth), gk::WInfoWindow(gk::WindowHeight)};
    // The user may not start another job meanwhile; Stop is there.
    EXPECT_EQ(drv::menu_state(en::command_load, gk::ItemEnabled), 0);
    EXPECT_EQ(drv::menu_state(en::command_stop, gk::ItemEnabled), 1);
    drv::select_menu(en::command_stop);
  });
  std::string screen;
  int bitmap_width = 0;
  drv::user_step([&] {
    gk::Rgba_Image image;
    std::string error;
    if (drv::render_bitmap_png(en::Live_Plot_Bitmap, (dir / "end.png").string()) &&
        drv::read_png((dir / "end.png").string(), image, error))
      bitmap_width = image.width;
    EXPECT_EQ(drv::menu_state(en::command_load, gk::ItemEnabled), 1);
    EXPECT_EQ(drv::menu_state(en::command_stop, gk::ItemEnabled), 0);
  });
  then_exit(&screen);
  EXPECT_EQ(run({"si"}), 0);

  // Three cycles seen while the run went on, each with its own caption and
  // plot, and the screen text growing between them.
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(std::set<std::string>(captions.begin(), captions.end()).size(), 3u);
  EXPECT_TRUE(captions[0].starts_with("Cycle:  1")) << captions[0];
  EXPECT_TRUE(captions[2].starts_with("Cycle:  3")) << captions[2];
  for (const std::string& caption : captions) {
    EXPECT_GT(caption_chi2(caption), 0.0) << caption;
    EXPECT_TRUE(caption.ends_with("si.dat")) << caption;
  }
  ASSERT_FALSE(plots[0].empty());
  EXPECT_NE(plots[0], plots[1]);
  EXPECT_LT(text_sizes[0], text_sizes[1]);
  EXPECT_LT(text_sizes[1], text_sizes[2]);
  // The resize was served during the run: the plot drawn at the new size.
  EXPECT_EQ(resized, (std::array<int, 2>{520, 330}));
  EXPECT_EQ(bitmap_width, 520);

  // Stop ended the refinement after its third cycle with the final output.
  const auto lines = screen_lines(screen);
  EXPECT_TRUE(has_line(lines, " => Termination forced by user at cycle       3")) << screen;
  EXPECT_FALSE(has_text(lines, "Convergence reached"));
  EXPECT_TRUE(has_text(lines, " => END   Date:"));
  for (const char* name : {"si.out", "si.sum", "si.prf"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::exists(dir / "si.pcr"));
  EXPECT_EQ(drv::busy_steps_left(), 0);
}

TEST_F(Live, ClosingTheWindowDuringTheRunFinishesItAndEndsTheProgram) {
  copy_demo("si", "si");
  demo_of_many_cycles(dir / "si.pcr");
  drv::busy_step([] { drv::request_close(gk::MainWindow); });
  EXPECT_EQ(run({"si"}), 0);
  EXPECT_TRUE(fs::exists(dir / "si.prf"));
  EXPECT_TRUE(has_text(file_lines(dir / "si.out"), " => Run finished at: "));
}

TEST_F(Live, AStopOfTheRunLeavesTheWindowWithItsMessageForTheNextLoad) {
  copy_demo("si", "si");
  write_file(dir / "bad.pcr", {"a control file of a title alone"});
  write_file(dir / "bad.dat", {"1 2 3"});
  answer_stop_boxes();
  drv::answer_file("Select input PCR file", (dir / "bad.pcr").string());
  drv::answer_file("Select input PCR file", (dir / "si.pcr").string());
  drv::answer_button("Error Message", 1, true);
  std::string after_stop;
  bool open_after_stop = false;
  drv::user_step([] { drv::select_menu(en::command_load); });
  drv::user_step([&] {
    after_stop = drv::editor_text(en::Text_Window);
    open_after_stop = drv::window_open(gk::MainWindow) && drv::window_open(en::Plot_Window);
    drv::select_menu(en::command_load);
  });
  std::string screen;
  then_exit(&screen);
  // The program ends when the user leaves it; a job of the session failed.
  EXPECT_EQ(run({}), en::stop_failure_status);
  ASSERT_EQ(box_messages("Stop/Warning Box").size(), 1u);
  EXPECT_TRUE(open_after_stop);
  const auto stopped = screen_lines(after_stop);
  EXPECT_TRUE(has_text(stopped, " => The run stopped: " + box_messages("Stop/Warning Box")[0].substr(0, 20)))
      << after_stop;
  EXPECT_TRUE(has_text(stopped, "choose Load"));
  // The next Load ran the demo to its end.
  EXPECT_TRUE(has_text(screen_lines(screen), "Convergence reached at this CYCLE"));
  EXPECT_TRUE(fs::exists(dir / "si.prf"));
}

TEST_F(Live, TheWindowsStandApartWithTheirTitles) {
  std::array<int, 4> main{}, plot{};
  std::string main_title, plot_title;
  drv::user_step([&] {
    main = drv::window_frame(gk::MainWindow);
    plot = drv::window_frame(en::Plot_Window);
    main_title = drv::window_title(gk::MainWindow);
    plot_title = drv::window_title(en::Plot_Window);
    drv::select_menu(en::command_exit);
  });
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(main_title, "Pradex Program");
  EXPECT_EQ(plot_title, "Pradex Live Plot");
  EXPECT_EQ(en::Text_Window, -1);  // closed with the program
  // The plot stands below the main window (its menu and its text), with the
  // same left edge and width.
  EXPECT_GE(plot[1], main[1] + main[3]) << "plot " << plot[1] << ", main ends at " << main[1] + main[3];
  EXPECT_EQ(plot[0], main[0]);
  EXPECT_EQ(plot[2], main[2]);

  const en::Window_Places at = en::Place_Windows(1000, 900, 0.7f);
  EXPECT_EQ(at.main, (std::array<int, 4>{0, 0, 700, 210}));
  EXPECT_EQ(at.plot, (std::array<int, 4>{0, 242, 700, 388}));
}

TEST_F(Live, AfterTheRunTheCaptionShowsTheLastCycleRunAndItsChi2) {
  copy_demo("si", "si");
  std::string caption;
  drv::user_step([&] {
    drv::resize_window(en::Plot_Window, 600, 400);  // redrawn in its stored form
  });
  std::string screen;
  drv::user_step([&] {
    caption = en::Live_Plot_Caption();
    screen = drv::editor_text(en::Text_Window);
    drv::select_menu(en::command_exit);
  });
  EXPECT_EQ(run({"si"}), 0);
  std::smatch m;
  const std::regex converged(R"(Convergence reached at this CYCLE !!!!: CYCLE No\.\s+(\d+))");
  ASSERT_TRUE(std::regex_search(screen, m, converged)) << screen;
  const int cycle = std::stoi(m[1]);
  EXPECT_LT(cycle, 20);  // the demo's NCY
  char head[16];
  std::snprintf(head, sizeof head, "Cycle:%3d", cycle);
  EXPECT_TRUE(caption.starts_with(head)) << caption;
  EXPECT_GT(caption_chi2(caption), 0.8) << caption;
  EXPECT_LT(caption_chi2(caption), 1.3) << caption;
}

// Fluorite calculated without data (Job 2) over a range of its own, a job of
// another kind than the demo's refinement, which writes its profile file.
void write_fluorite_calculation(const fs::path& pcr) {
  std::vector<std::string> lines = file_lines(fs::path(WPX2K_DEMO_DIR) / "silicon_job2.pcr");
  std::vector<std::string> out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (k == 0) {
      out.push_back("CaF2, Cu Ka1: a calculation without data");
    } else if (k > 0 && lines[k - 1].starts_with("!Ipr Ppl Ioc")) {
      out.push_back("   0   0   1   0   0   0   0   0   0   1  10   0   0   0   0   0   0");  // Prf 1
    } else if (k > 0 && lines[k - 1].starts_with("!NCY  Eps  R_at")) {
      out.push_back("  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   100.0000   0.000   0.000");
    } else if (k > 0 && lines[k - 1].starts_with("!Nat Dis Ang")) {
      out.push_back("   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0");
    } else if (l == "Si") {
      out.push_back("CaF2");
    } else if (l.starts_with("F d -3 m")) {
      out.push_back("F m -3 m                 <--Space group symbol");
    } else if (l.starts_with("Si     SI")) {
      const std::string codes = "                0.00     0.00     0.00     0.00      0.00";
      out.push_back("Ca     CA     0.00000  0.00000  0.00000  0.50000  0.02083   0   0   0    0");
      out.push_back(codes);
      out.push_back("F      F      0.25000  0.25000  0.25000  0.70000  0.04167   0   0   0    0");
      out.push_back(codes);
      ++k;  // the silicon's codes line
    } else if (l.starts_with("   5.431000")) {
      out.push_back("   5.463000   5.463000   5.463000  90.000000  90.000000  90.000000");
    } else if (l.starts_with("   20.000     120.000")) {
      out.push_back("   10.000     100.000       1");
    } else {
      out.push_back(l);
    }
  }
  write_file(pcr, out);
}

// What a job leaves in the window: the caption, the plot's ranges and
// picture, and the profile file.
struct Job_View {
  std::string caption;
  en::Plot_Ranges_Type ranges;
  std::vector<unsigned char> plot;
  std::string prf;
};

// A second job in one window starts from the state of a fresh start: the
// fluorite calculation Loaded after a refinement of the demo shows the
// caption, the ranges and the picture that the same calculation shows as the
// first job of the program, and leaves the same profile file.
TEST_F(Live, ASecondJobOfAnotherKindShowsWhatItShowsAsTheFirst) {
  const auto view = [&](Job_View& v) {
    return [&v, this] {
      v.caption = en::Live_Plot_Caption();
      v.ranges = en::Plot_Ranges;
      v.plot = bitmap_pixels(en::Live_Plot_Bitmap, dir / "plot.png");
      v.prf = file_text(dir / "caf2.prf");
    };
  };

  Job_View alone;
  write_fluorite_calculation(dir / "caf2.pcr");
  drv::user_step(view(alone));
  then_exit();
  ASSERT_EQ(run({"caf2"}), 0);

  next_case();
  Job_View first, second;
  copy_demo("si", "si");
  write_fluorite_calculation(dir / "caf2.pcr");
  drv::answer_file("Select input PCR file", (dir / "caf2.pcr").string());
  drv::user_step([&] {
    view(first)();
    drv::select_menu(en::command_load);
  });
  drv::user_step(view(second));
  std::string screen;
  then_exit(&screen);
  ASSERT_EQ(run({"si"}), 0);

  EXPECT_TRUE(first.caption.starts_with("Cycle:")) << first.caption;
  EXPECT_NE(first.caption, alone.caption);
  EXPECT_EQ(second.caption, alone.caption);
  EXPECT_TRUE(alone.caption.starts_with("Cycle:  1     Chi2: 0.000E+00")) << alone.caption;
  EXPECT_EQ(second.ranges.xmin, alone.ranges.xmin);
  EXPECT_EQ(second.ranges.xmax, alone.ranges.xmax);
  EXPECT_EQ(second.ranges.ymax, alone.ranges.ymax);
  EXPECT_LT(alone.ranges.xmin, alone.ranges.xmax);
  EXPECT_NEAR(alone.ranges.xmin, 10.0, 0.05);
  EXPECT_NEAR(alone.ranges.xmax, 100.0, 0.05);
  ASSERT_FALSE(alone.plot.empty());
  EXPECT_EQ(second.plot, alone.plot);
  EXPECT_FALSE(alone.prf.empty());
  EXPECT_EQ(second.prf, alone.prf);
}

TEST_F(Live, EditPcrWithoutTheEditorSaysSoAndNamesIt) {
  copy_demo("si", "si");
  drv::script_start_failure();
  drv::answer_button("Edit PCR", 1);
  drv::user_step([] { drv::select_menu(en::command_edit_pcr); });
  then_exit();
  EXPECT_EQ(run({"si"}), 0);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"morvet", "si.pcr"}));
  const std::vector<std::string> boxes = box_messages("Edit PCR");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("morvet"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("si.pcr"), std::string::npos) << boxes[0];
}

}  // namespace
}  // namespace wpx2k_test
