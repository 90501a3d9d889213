// The multi-file views: the grid of a profile series with its refusals in
// their order and its rows of profile numbers or temperatures, the contour
// map's kinds with the key of the custom levels, the stacked 3-D graph and
// the 3-D surface with the commands that open them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plot_fixtures.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class MultiGraphs : public Vantor2006_Test {
 protected:
  // n profiles of npts points at x = 0, 1, 2, ...; intensity f(i, x).
  template <class F>
  void series(int n, int npts, F f) {
    profile_series(n, npts, f, [](int) { return 300.0f; });
  }
  void flat(int n, int npts) {
    series(n, npts, [](int i, float x) { return static_cast<float>(i) + x; });
  }
  std::string grid(float xmin, float xmax, int first, int last) {
    bool error = false;
    std::string message = "untouched";
    Prepare_MultiFile_Grid(xmin, xmax, first, last, error, message);
    return error ? message : "";
  }
  gk::Rgba_Image canvas() {
    const auto png = (root / "c.png").string();
    EXPECT_TRUE(drv::render_canvas_png(0, png));
    gk::Rgba_Image image;
    std::string error;
    EXPECT_TRUE(drv::read_png(png, image, error)) << error;
    return image;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap))
      if (item.shape == 7) out.push_back(item.text);
    return out;
  }
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
};

// The refusals in the order of the checks, each leaving the grid as it was.
TEST_F(MultiGraphs, GridRefusalsInTheirOrder) {
  flat(5, 20);
  ASSERT_EQ(grid(-1.0f, 100.0f, 1, 5), "");
  const auto kept = Grid_Z;
  struct Case {
    const char* what;
    std::function<void()> change;
    float xmin, xmax;
    int first, last;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"d-space", [] { Plot_State.PresentXspace = "d-space"; }, -1.0f, 100.0f, 1, 5,
       "Graphic type not permitted in present xspace"},
      // Profiles of 500 and 501 points, the odd one outside the range.
      {"sizes", [this] { flat(5, 500); Profile_Pattern(5).x.push_back(500.0f); }, -1.0f, 1000.0f, 1, 4,
       "X Size mismatch data"},
      {"one x", [this] { flat(5, 20); Profile_Pattern(3).x[7] += 1.0e-3f; }, -1.0f, 100.0f, 1, 5,
       "X-values of different patterns are not equal "},
      {"NaN x", [this] { flat(5, 20); Profile_Pattern(2).x[0] = NAN; Profile_Pattern(3).x[0] = NAN; }, -1.0f, 100.0f,
       1, 5, "X-values of different patterns are not equal "},
      // Three rows, and the x range short as well: the y check comes first.
      {"three rows", [this] { flat(5, 20); }, 0.0f, 5.0f, 1, 3, "Data points along Y < 4"},
      // x from 0 to 10 holds 9 points strictly inside.
      {"nine columns", [this] { flat(5, 20); }, 0.0f, 10.0f, 1, 5, "Data points along X < 10"},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(grid(c.xmin, c.xmax, c.first, c.last), c.message) << c.what;
    EXPECT_EQ(Grid_Z, kept) << c.what;
  }
  // Points exactly at the limits lie outside: 0 < x < 11 gives ten columns.
  flat(5, 20);
  EXPECT_EQ(grid(0.0f, 11.0f, 2, 5), "");
  EXPECT_EQ(Grid_X, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_EQ(Grid_ny(), 4);
  // Row j is profile 2 + j, column i its point at x = i + 1.
  EXPECT_EQ(Grid_Z[0], 2.0f + 1.0f);
  EXPECT_EQ(Grid_Z[3 * 10 + 9], 5.0f + 10.0f);
}

TEST_F(MultiGraphs, RowsAreTemperaturesOnlyWhenTheyRunOneWay) {
  struct Case {
    std::vector<float> t;
    std::vector<float> rows;
    std::string title;
  };
  const std::vector<Case> cases = {
      {{300, 300, 250, 200}, {300, 300, 250, 200}, "Temperature"},  // equal first two count as decreasing
      {{10, 20, 30, 40}, {10, 20, 30, 40}, "Temperature"},
      {{300, 300, 300, 300}, {1, 2, 3, 4}, "Pattern"},
      {{10, 20, 15, 40}, {1, 2, 3, 4}, "Pattern"},
  };
  for (const auto& c : cases) {
    flat(4, 20);
    for (int i = 1; i <= 4; ++i) Profile_Pattern(i).t_sample = c.t[static_cast<std::size_t>(i - 1)];
    ASSERT_EQ(grid(-1.0f, 100.0f, 1, 4), "");
    EXPECT_EQ(Grid_Y, c.rows);
    EXPECT_EQ(Grid_Y_Title, c.title);
  }
}

// Kind 3 on a bump: the lowest colour at the border, the highest at the top.
TEST_F(MultiGraphs, FilledContoursGradeFromTheLowestToTheHighestColour) {
  series(21, 41, [](int i, float x) {
    const float dx = (x - 20.0f) / 6.0f, dy = (static_cast<float>(i) - 11.0f) / 3.0f;
    return 1000.0f * std::exp(-0.5f * (dx * dx + dy * dy));
  });
  ASSERT_EQ(grid(-1.0f, 41.0f, 1, 21), "");
  Plot_Preferences.contour_type = 3;
  gk::WindowSelect(0);
  plot_graph2dcontour(-1.0f, 41.0f, 1, 21);
  EXPECT_EQ(Plot_State.PlottedFirstProfile, 1);
  EXPECT_EQ(Plot_State.PlottedLastProfile, 21);
  const auto image = canvas();
  const auto at = [&](float fx, float fy) {
    return pixel(image, static_cast<int>(fx * static_cast<float>(image.width)),
                 static_cast<int>((1.0f - fy) * static_cast<float>(image.height)));
  };
  // The frame spans 0.15 to 0.85; its centre is the bump's top.
  EXPECT_EQ(at(0.5f, 0.5f), Plot_Preferences.contour_max_z);
  EXPECT_EQ(at(0.16f, 0.16f), Plot_Preferences.contour_min_z);
  EXPECT_EQ(at(0.84f, 0.5f), Plot_Preferences.contour_min_z);
  // Outside the frame, the background.
  EXPECT_EQ(at(0.05f, 0.05f), Plot_Preferences.contour_background);
  // Kind 4 grades smoothly to the same end colours.
  Plot_Preferences.contour_type = 4;
  plot_graph2dcontour(-1.0f, 41.0f, 1, 21);
  const auto smooth = canvas();
  const int centre = pixel(smooth, smooth.width / 2, smooth.height / 2), top = Plot_Preferences.contour_max_z;
  for (int shift : {0, 8, 16}) EXPECT_NEAR((centre >> shift) & 255, (top >> shift) & 255, 24) << shift;
  // Kinds 1 and 2 draw lines in the two end colours over the foreground.
  for (int type : {1, 2}) {
    Plot_Preferences.contour_type = type;
    plot_graph2dcontour(-1.0f, 41.0f, 1, 21);
    bool low = false, high = false;
    for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap)) {
      low = low || (item.shape != 7 && item.colour == Plot_Preferences.contour_min_z);
      high = high || (item.shape != 7 && item.colour == Plot_Preferences.contour_max_z);
      if (item.colour == Plot_Preferences.contour_min_z && type == 2) {
        EXPECT_GE(item.line_width, 2.0f);
      }
    }
    EXPECT_TRUE(low && high) << type;
  }
  gk::InfoError(1);
}

TEST_F(MultiGraphs, CustomFillStoresItsCountsBackAndDrawsItsKey) {
  EXPECT_EQ(Contour_Key_Labels(4), (std::vector<std::string>{"1 Min", "  2", "  3", "  4 Max"}));
  EXPECT_EQ(Contour_Key_Labels(20).back(), " 20 Max");
  EXPECT_EQ(Contour_Key_Labels(20)[9], " 10");
  series(6, 30, [](int i, float x) { return static_cast<float>(i) * x; });
  ASSERT_EQ(grid(-1.0f, 100.0f, 1, 6), "");
  Plot_Preferences.contour_type = 5;
  struct Case {
    int colours, granularity, stored_colours, stored_granularity;
  };
  for (const Case c : {Case{13, 1, 12, 3}, Case{2, 30, 4, 30}, Case{25, 60, 20, 50}, Case{20, 3, 20, 3}}) {
    Plot_Preferences.granularity = c.colours;
    Plot_Preferences.contour_levels = c.granularity;
    gk::WindowSelect(0);
    plot_graph2dcontour(-1.0f, 100.0f, 1, 6);
    EXPECT_EQ(Plot_Preferences.granularity, c.stored_colours);
    EXPECT_EQ(Plot_Preferences.contour_levels, c.stored_granularity);
    const auto drawn = texts();
    for (const auto& label : Contour_Key_Labels(c.stored_colours)) EXPECT_TRUE(has(drawn, label)) << label;
    EXPECT_FALSE(has(drawn, Contour_Key_Labels(c.stored_colours + 4).back()));
    // The key's boxes are the custom colours of the levels.
    for (int k : {1, c.stored_colours}) {
      bool found = false;
      for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap))
        found = found || (item.filled && item.colour == Plot_Preferences.fill_colours[static_cast<std::size_t>(k - 1)]);
      EXPECT_TRUE(found) << k;
    }
  }
  // The titles: the contour title, the legend and the rows' meaning.
  Plot_State.XLegend = "2theta (deg)";
  plot_graph2dcontour(-1.0f, 100.0f, 1, 6);
  const auto drawn = texts();
  EXPECT_TRUE(has(drawn, Plot_Preferences.contour_title));
  EXPECT_TRUE(has(drawn, "2theta (deg)"));
  EXPECT_TRUE(has(drawn, "Temperature") || has(drawn, "Pattern"));
  gk::InfoError(1);
}

TEST_F(MultiGraphs, StackedGraphTakesTheFewestPointsAndCyclesTheColours) {
  flat(3, 500);
  Profile_Pattern(2).npoints = 480;
  Profile_Pattern(3).npoints = 520;
  Profile_Pattern(3).x.resize(520, 0.0f);
  Profile_Pattern(3).y.resize(520, 0.0f);
  gk::WindowSelect(0);
  plot_graph3d(3, 0.0f, 500.0f, 0.0f, 600.0f, 0.0f, 22.0f);
  int curves = 0;
  for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap))
    if (item.shape == 2) {
      EXPECT_EQ(item.points.size(), 480u);
      ++curves;
    }
  EXPECT_EQ(curves, 3);
  // Curves 13 and 14 take the colours of curves 1 and 2.
  flat(14, 20);
  plot_graph3d(14, 0.0f, 20.0f, 0.0f, 40.0f, 30.0f, 22.0f);
  std::vector<int> colours;
  for (const auto& item : drv::drawn_bitmap_items(Plot_State.PlotBitmap))
    if (item.shape == 2) colours.push_back(item.colour);
  ASSERT_EQ(colours.size(), 14u);
  EXPECT_EQ(colours[12], Plot_Preferences.profiles[0].line_colour);
  EXPECT_EQ(colours[13], Plot_Preferences.profiles[1].line_colour);
  const auto drawn = texts();
  EXPECT_TRUE(has(drawn, "Patterns"));
  EXPECT_TRUE(has(drawn, "Intensity (arb. units)"));
  EXPECT_TRUE(has(drawn, Plot_Preferences.graph3d_title));
  gk::InfoError(1);
}

// The menu commands start each view at rotation 0 and elevation 22.
TEST_F(MultiGraphs, CommandsOpenTheViewsWithTheirAngles) {
  flat(5, 20);
  for (int i = 1; i <= 5; ++i) Profile_Pattern(i).t_sample = 100.0f * static_cast<float>(i);
  Plot_ReMake();
  gk::WindowSelect(0);
  gk::WindowStatusBarParts({100, 100, 100, 100, -1});
  Plot_State.Rotation3D = 40.0f;
  Plot_State.Elevation3D = 10.0f;
  Root_Command(40125);
  EXPECT_EQ(Plot_State.PlotMode, "graph3dsurf");
  EXPECT_EQ(Plot_State.Rotation3D, 0.0f);
  EXPECT_EQ(Plot_State.Elevation3D, 22.0f);
  EXPECT_EQ(drv::status_text(3).rfind(" Rotation : ", 0), 0u);
  EXPECT_EQ(drv::status_text(4).rfind(" Elevation : ", 0), 0u);
  EXPECT_EQ(Grid_Y_Title, "Temperature");
  EXPECT_TRUE(has(texts(), "Temperature"));
  // Temperatures that do not run one way: the second axis is "Pattern".
  Profile_Pattern(3).t_sample = 50.0f;
  Root_Command(40125);
  EXPECT_TRUE(has(texts(), "Pattern"));
  // The five surface types draw five different pictures.
  std::vector<std::vector<int>> pictures;
  for (int type = 1; type <= 5; ++type) {
    Plot_Preferences.surface_type = type;
    Plot_Repaint();
    const auto image = canvas();
    std::vector<int> row;
    for (int x = 0; x < image.width; x += 3) row.push_back(pixel(image, x, image.height / 2));
    for (const auto& before : pictures) EXPECT_NE(before, row) << type;
    pictures.push_back(row);
  }
  Root_Command(40031);
  EXPECT_EQ(Plot_State.PlotMode, "graph2dcontour");
  Plot_State.Rotation3D = 40.0f;
  Root_Command(40028);
  EXPECT_EQ(Plot_State.PlotMode, "graph3d");
  EXPECT_EQ(Plot_State.Rotation3D, 0.0f);
  EXPECT_EQ(Plot_State.Elevation3D, 22.0f);
  // A refusal shows "ERROR: " and its reason and keeps the view.
  Plot_State.PresentXspace = "d-space";
  Root_Command(40031);
  EXPECT_EQ(Plot_State.PlotMode, "graph3d");
  const auto errors = box_messages("Error Message");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "ERROR: Graphic type not permitted in present xspace");
  gk::InfoError(1);
}

}  // namespace
