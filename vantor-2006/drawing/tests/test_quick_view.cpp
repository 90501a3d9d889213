// The quick-view window of profile files, driven headless through the main
// window's command and the window's own toolbar: the folder scan with its
// boxes, paging, the zoom, the picture, the hand-over to the profile list
// with the x-space check, and the two ways of closing.
#include <algorithm>
#include <cmath>

#include "plot_fixtures.h"
#include "plot_mouse.h"
#include "quick_view.h"
#include "x_space.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class Quick_View : public Vantor2006_Test {
 protected:
  fs::path lab;
  void SetUp() override {
    Vantor2006_Test::SetUp();
    QuickView_State = QuickView_State_Type{};
    lab = work / "profile files";
    fs::create_directories(lab);
    drv::answer_button("Attention", 1, true);
  }
  void TearDown() override {
    QuickView_State = QuickView_State_Type{};
    Vantor2006_Test::TearDown();
  }
  static int window() { return Win_Root.quick_view_window; }
  // Hands the queued messages to their windows as the program's loop does.
  static void pump() {
    for (int guard = 0; guard < 10000; ++guard) {
      int kind = 0;
      gk::Win_Message m;
      gk::WMessagePeek(kind, m);
      if (kind == 0) return;
      if (m.win == gk::MainWindow)
        ihand_winroot(kind, m);
      else if (m.win == Win_Root.quick_view_window)
        ihand_winqvprf(kind, m);
    }
  }
  static void command(int c) {
    drv::select_menu(c);
    pump();
  }
  void open() { command(command_quick_view); }
  void scan(const fs::path& folder) {
    drv::answer_file("Select Directory to Search", folder.string());
    command(qv_scan);
  }
  static std::string part(int p) { return drv::status_text(p, window()); }
  // The enabled states of previous, next and the hand-over.
  static std::array<bool, 3> buttons() {
    std::array<bool, 3> on{};
    for (const auto& b : drv::toolbar_buttons(window(), gk::ToolbarMain)) {
      if (b.command == qv_previous) on[0] = b.enabled;
      if (b.command == qv_next) on[1] = b.enabled;
      if (b.command == qv_hand_over) on[2] = b.enabled;
    }
    return on;
  }
  // A mouse message of the window at a point of the plot as last drawn.
  static void at_plot(int kind, int button, float x, float y) {
    const auto& l = QuickView_State.last;
    const float gx = 180.0f + (x - l.xmin) / (l.xmax - l.xmin) * 840.0f;
    const float gy = 120.0f + (y - l.ymin) / (l.ymax - l.ymin) * 560.0f;
    drv::mouse(kind, window(), button, gx, gy);
    pump();
  }
  // Three profile files of our own, titled by their letter, and a damaged one.
  void three_and_a_damaged_one() {
    for (const char* name : {"a", "b", "c"}) {
      auto f = two_phase_file();
      f.title = std::string("File ") + name;
      write_lines(lab / (std::string(name) + ".prf"), f.lines());
    }
    write_lines(lab / "bad.prf", {"garbage", "more garbage"});
    write_lines(lab / "notes.txt", {"not a profile file"});
  }
};

TEST_F(Quick_View, OpensEmptyWithItsButtonsDisabled) {
  open();
  ASSERT_GE(window(), 1);
  EXPECT_TRUE(Plot_State.quick_view_open);
  EXPECT_EQ(drv::window_title(window()), "Quick View PRF Window");
  EXPECT_EQ(drv::menu_state(command_quick_view, gk::ItemEnabled), 0);
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
  std::vector<int> order;
  for (const auto& b : drv::toolbar_buttons(window(), gk::ToolbarMain)) order.push_back(b.command);
  EXPECT_EQ(order, (std::vector<int>{qv_scan, 0, qv_previous, qv_next, 0, qv_hand_over, 0, qv_close}));
  bool text = false;
  for (const auto& item : drv::drawn_bitmap_items(QuickView_State.bitmap))
    text = text || (item.shape == 7 && item.text == "Select the directory to view");
  EXPECT_TRUE(text);
  EXPECT_TRUE(drv::failures().empty());
}

// Three good files and a damaged one: the box naming the damaged one, then
// the first file with its place, paging to the last and back.
TEST_F(Quick_View, ScansAFolderAndPagesThroughItsFiles) {
  three_and_a_damaged_one();
  open();
  scan(lab);
  EXPECT_EQ(box_messages("Attention"), (std::vector<std::string>{"Unknown format files:\n\nbad.prf"}));
  EXPECT_EQ(QuickView_State.valid, (std::vector<std::string>{"a.prf", "b.prf", "c.prf"}));
  EXPECT_EQ(part(qv_part_index), "( 1 /  3 )");
  EXPECT_EQ(part(qv_part_file), (lab / "a.prf").string());
  EXPECT_EQ(QuickView_State.pattern.title, "File a");
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, true, true}));
  EXPECT_FALSE(drv::dialog_shown(dialog_quick_view_scan));
  EXPECT_EQ(fs::current_path(), lab) << "the chooser makes the folder the current one";
  command(qv_next);
  EXPECT_EQ(part(qv_part_index), "(  2 /  3 )");
  EXPECT_EQ(QuickView_State.pattern.title, "File b");
  EXPECT_EQ(buttons(), (std::array<bool, 3>{true, true, true}));
  command(qv_next);
  EXPECT_EQ(part(qv_part_index), "(  3 /  3 )");
  EXPECT_EQ(part(qv_part_file), (lab / "c.prf").string());
  EXPECT_EQ(buttons(), (std::array<bool, 3>{true, false, true}));
  command(qv_previous);
  command(qv_previous);
  EXPECT_EQ(part(qv_part_index), "(  1 /  3 )");
  EXPECT_EQ(QuickView_State.pattern.title, "File a");
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, true, true}));
  EXPECT_TRUE(box_messages("Error Message").empty());
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Quick_View, FoldersOfOneManyNoneAndOnlyDamagedFiles) {
  const fs::path one = lab / "one", many = lab / "many", none = lab / "none", damaged = lab / "damaged";
  for (const auto& d : {one, many, none, damaged}) fs::create_directories(d);
  write_two_phase_file(one / "only.prf");
  for (int i = 1; i <= 55; ++i) write_two_phase_file(many / ("p" + std::to_string(100 + i) + ".prf"));
  write_lines(none / "run.dat", {"1 2"});
  write_lines(damaged / "x.prf", {"garbage"});
  write_lines(damaged / "y.prf", {"IGOR", "more"});
  open();
  scan(one);
  EXPECT_EQ(part(qv_part_index), "( 1 /  1 )");
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, true}));
  scan(many);
  EXPECT_EQ(QuickView_State.valid.size(), 50u);
  EXPECT_EQ(QuickView_State.valid.back(), "p150.prf");
  EXPECT_EQ(part(qv_part_index), "( 1 / 50 )");
  scan(none);
  EXPECT_EQ(box_messages("Error Message").back(), "No PRF file in the selected directory");
  EXPECT_TRUE(QuickView_State.valid.empty());
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
  scan(one);
  scan(damaged);
  EXPECT_EQ(box_messages("Attention").back(), "Unknown format files:\n\nx.prf\ny.prf");
  EXPECT_EQ(box_messages("Error Message").back(), "No valid PRF file in the selected directory");
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
  // The chooser left: nothing changes.
  drv::answer_button("Select Directory to Search", gk::CommonCancel);
  const std::size_t boxes = drv::prompts().size();
  command(qv_scan);
  EXPECT_EQ(drv::prompts().size(), boxes + 1);
  EXPECT_EQ(QuickView_State.directory, damaged.string());
  EXPECT_TRUE(drv::failures().empty());
}

// A drag wider than 0.02 zooms to its rectangle; a narrower one redraws the
// range drawn last; the right button shows the whole file, whose y range
// reaches 20 % of the span below the minimum. The read-out follows the
// pointer inside the plot.
TEST_F(Quick_View, ZoomsWithTheRubberBandAndShowsThePointer) {
  write_two_phase_file(lab / "a.prf");
  open();
  scan(lab);
  const auto& s = QuickView_State;
  const auto& p = s.pattern;
  EXPECT_FLOAT_EQ(s.full.ymin, p.y_min - 0.2f * (p.y_max - p.y_min));
  EXPECT_FLOAT_EQ(s.full.xmin, 10.0f);
  EXPECT_FLOAT_EQ(s.full.xmax, 59.75f);
  at_plot(gk::MouseButDown, gk::LeftButton, 30.0f, 200.0f);
  EXPECT_TRUE(s.rubber);
  at_plot(gk::MouseMove, 0, 40.0f, 600.0f);
  EXPECT_EQ(part(qv_part_x), "X=      40.0000");
  EXPECT_EQ(part(qv_part_y), "Y=        600.0");
  at_plot(gk::MouseButUp, gk::LeftButton, 45.0f, 800.0f);
  EXPECT_FALSE(s.rubber);
  EXPECT_NEAR(s.view.xmin, 30.0f, 1e-3);
  EXPECT_NEAR(s.view.xmax, 45.0f, 1e-3);
  EXPECT_NEAR(s.view.ymin, 200.0f, 0.1);
  EXPECT_NEAR(s.view.ymax, 800.0f, 0.1);
  EXPECT_NEAR(s.last.xmin, 30.0f, 1e-3);
  const QuickView_Limits zoomed = s.last;
  at_plot(gk::MouseButDown, gk::LeftButton, 35.0f, 300.0f);
  at_plot(gk::MouseButUp, gk::LeftButton, 35.015f, 700.0f);
  EXPECT_FLOAT_EQ(s.view.xmin, zoomed.xmin);
  EXPECT_FLOAT_EQ(s.view.ymax, zoomed.ymax);
  at_plot(gk::MouseButDown, gk::RightButton, 35.0f, 300.0f);
  EXPECT_FLOAT_EQ(s.view.xmin, s.full.xmin);
  EXPECT_FLOAT_EQ(s.view.ymin, s.full.ymin);
  EXPECT_FLOAT_EQ(s.last.ymax, s.full.ymax);
  // Outside the plot the read-out is blank.
  at_plot(gk::MouseMove, 0, 70.0f, 600.0f);
  EXPECT_EQ(part(qv_part_x), " ");
  EXPECT_EQ(part(qv_part_y), " ");
  // The kit's own conversion of a pixel of the window lands in the plot.
  const auto size = drv::window_frame(window());
  drv::mouse_at_pixel(gk::MouseMove, window(), 0, size[2] / 2, size[3] / 3);
  pump();
  EXPECT_EQ(part(qv_part_x).substr(0, 3), "X= ");
  EXPECT_TRUE(drv::failures().empty());
}

// The picture's colours, pixel by pixel: the background, the frame, the
// difference curve in blue and the ticks in dark green; a file of large
// positive intensities has no ticks.
TEST_F(Quick_View, ThePictureShowsItsColours) {
  auto count = [](const gk::Rgba_Image& im, int r, int g, int b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < im.rgba.size(); i += 4)
      n += im.rgba[i] == r && im.rgba[i + 1] == g && im.rgba[i + 2] == b;
    return n;
  };
  auto picture = [this](const std::string& name) {
    const std::string png = (root / name).string();
    EXPECT_TRUE(drv::render_canvas_png(window(), png));
    gk::Rgba_Image im;
    std::string error;
    EXPECT_TRUE(drv::read_png(png, im, error)) << error;
    return im;
  };
  write_two_phase_file(lab / "a.prf");
  auto high = two_phase_file();
  for (auto& v : high.y) v += 5000.0f;
  for (auto& v : high.calc) v += 5000.0f;
  write_lines(lab / "b.prf", high.lines());
  open();
  scan(lab);
  const gk::Rgba_Image im = picture("a.png");
  ASSERT_GT(im.width, 0);
  const auto pixel = [&im](int x, int y) {
    const std::size_t i = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(x));
    return std::array<int, 3>{im.rgba[i], im.rgba[i + 1], im.rgba[i + 2]};
  };
  EXPECT_EQ(pixel(2, 2), (std::array<int, 3>{164, 202, 246}));
  // Inside the frame, high above the curves at its left.
  EXPECT_EQ(pixel(im.width * 20 / 100, im.height * 20 / 100), (std::array<int, 3>{255, 255, 255}));
  EXPECT_GT(count(im, 0, 0, 255), im.width / 4) << "the difference curve";
  EXPECT_GT(count(im, 0, 128, 0), 4) << "the ticks";
  command(qv_next);
  const gk::Rgba_Image high_picture = picture("b.png");
  EXPECT_EQ(count(high_picture, 0, 128, 0), 0);
  EXPECT_TRUE(drv::failures().empty());
}

// The hand-over appends a profile-file slot to a list without one; with one
// loaded it asks, Yes overwrites that slot, No leaves it. Outside the 2-D
// modes it warns; a file the x-space refuses stays out with its message;
// a full list takes nothing.
TEST_F(Quick_View, HandsTheFileOverToTheMainList) {
  three_and_a_damaged_one();
  open();
  scan(lab);
  command(qv_hand_over);
  ASSERT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "a.prf");
  EXPECT_EQ(Profile_Pattern(1).title, "File a");
  EXPECT_TRUE(Plot_State.PrfLoaded);
  EXPECT_EQ(Plot_State.ProfilePRFactive, 1);
  EXPECT_EQ(Plot_State.PlotMode, "single");
  command(qv_next);
  drv::answer_button("Warning", 1);  // Yes
  command(qv_hand_over);
  ASSERT_FALSE(box_messages("Warning").empty());
  EXPECT_EQ(box_messages("Warning").back(),
            "The main window contain a PRF profile:\n\na.prf\n\nDo you want overwrite this profile?");
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "b.prf");
  command(qv_next);
  drv::answer_button("Warning", 2);  // No
  command(qv_hand_over);
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "b.prf");
  const auto& question = drv::prompts().back();
  EXPECT_EQ(question.buttons, gk::YesNo);
  EXPECT_EQ(question.default_button, 2);

  Plot_State.PlotMode = "graph3d";
  drv::answer_button("Warning", 1);
  command(qv_hand_over);
  EXPECT_EQ(box_messages("Warning").back(),
            "Unable to add profile to main\nwindow in mode 2D contour, 3D, 3D Surf\nor fitting");
  EXPECT_EQ(nperfiles, 1);

  // A list of time-of-flight data refuses a file in 2theta.
  const int w = window();
  const QuickView_State_Type kept = QuickView_State;
  reset_program_state();
  QuickView_State = kept;
  Win_Root.quick_view_window = w;
  Plot_State.quick_view_open = true;
  line_profile(1, 0.0f);
  Profile_Pattern(1).scattering_variable = "TOF";
  Plot_State.PresentXspace = "TOF";
  Plot_State.PlotMode = "single";
  command(qv_hand_over);
  ASSERT_FALSE(box_messages("Error Message").empty());
  EXPECT_NE(box_messages("Error Message").back().find("It is not possible to merge different scattering variables"),
            std::string::npos)
      << box_messages("Error Message").back();
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "p1.dat");

  nperfiles = MAX_PROFILES;
  Plot_State.PresentXspace = "2theta";
  command(qv_hand_over);
  EXPECT_EQ(box_messages("Error Message").back(), "The maximum number of profiles has been attained!");
  EXPECT_EQ(nperfiles, MAX_PROFILES);
  EXPECT_TRUE(drv::failures().empty());
}

// The close box in plot mode "none" also switches the mouse messages off;
// "Close" does not. Either way 40030 is enabled again, and the reopened
// window keeps its files, its buttons disabled until the next scan.
TEST_F(Quick_View, ClosesAndReopensWithItsFiles) {
  three_and_a_damaged_one();
  open();
  scan(lab);
  const int first = window();
  command(qv_close);
  EXPECT_FALSE(drv::window_open(first));
  EXPECT_FALSE(Plot_State.quick_view_open);
  EXPECT_EQ(drv::menu_state(command_quick_view, gk::ItemEnabled), 1);
  drv::mouse(gk::MouseMove, gk::MainWindow, 0, 100.0f, 100.0f);
  EXPECT_EQ(drv::queued_messages(), 1) << "mouse moves still come";
  pump();

  open();
  EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(QuickView_State.valid.size(), 3u);
  drv::resize_window(window(), 500, 400);
  pump();
  EXPECT_NEAR(QuickView_State.last.xmax, 59.75f, 1e-4) << "the file is shown after a resize";
  Plot_State.PlotMode = "none";
  drv::request_close(window());
  pump();
  EXPECT_FALSE(Plot_State.quick_view_open);
  EXPECT_EQ(window(), -1);
  drv::mouse(gk::MouseMove, gk::MainWindow, 0, 100.0f, 100.0f);
  drv::mouse(gk::MouseButDown, gk::MainWindow, gk::LeftButton, 100.0f, 100.0f);
  EXPECT_EQ(drv::queued_messages(), 0) << "the close box switched them off";
  EXPECT_TRUE(drv::failures().empty());
}

// Resizing with nothing on show draws the empty screen at the new size; the
// preferences' redraw takes the new colours.
TEST_F(Quick_View, ResizeAndRedrawWithNewColours) {
  open();
  drv::resize_window(window(), 520, 380);
  pump();
  bool text = false;
  for (const auto& item : drv::drawn_bitmap_items(QuickView_State.bitmap))
    text = text || item.text == "Select the directory to view";
  EXPECT_TRUE(text);
  write_two_phase_file(lab / "a.prf");
  scan(lab);
  Plot_Preferences.quick_background = rgb(10, 20, 30);
  QuickViewPrf_Plot_Again();
  bool background = false;
  for (const auto& item : drv::drawn_bitmap_items(QuickView_State.bitmap))
    background = background || (item.shape == 3 && item.filled && item.colour == rgb(10, 20, 30));
  EXPECT_TRUE(background);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Quick_View, TheTextsOfTheStatusBar) {
  EXPECT_EQ(QuickView_Place_Text(" 2", " 5"), "(  2 /  5 )");
  EXPECT_EQ(QuickView_Place_Text("12", "50"), "( 12 / 50 )");
  EXPECT_EQ(QuickView_Readout_X(12.5f), "X=      12.5000");
  EXPECT_EQ(QuickView_Readout_Y(-3.26f), "Y=         -3.3");
}

}  // namespace
