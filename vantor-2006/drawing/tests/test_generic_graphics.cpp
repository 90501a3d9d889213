// The generic graphics mode: the generic data file and its refusals, the
// sequential-result file with its selection dialog, the window with its
// commands, and the drawing of lines, error bars, histograms and pies with
// their export.
#include <functional>
#include <string>
#include <vector>

#include "plot_fixtures.h"
#include "generic_graphics.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// The tests edit this file by index: 0 to 4 are the head lines, 5 to 13 the first block (6 its
// N_POINTS, 7 to 9 its data, 10 to 12 its options) and 14 to 19 the second (15 its N_POINTS, 18
// its only option). Inserting a line shifts the indices used below.
const std::vector<std::string> example = {
    "TITLE Cell volume against temperature", "N_PLOTS 2", "LEGEND_X T (K)", "LEGEND_Y V (A^3)",
    "PLOT_TYPE polyline", "{/ Phase one", "N_POINTS 3", "  10.0  120.1  0.2", "  20.0  120.4  0.2",
    "  30.0  120.9  0.3", "marker", "errbar", "legend", "/}", "{/ Phase two", "N_POINTS 2", "  10.0  98.7",
    "  30.0  99.2", "legend", "/}"};

// Runs the readers and drawing routines on the program's global records, which are reset before
// and after each test so that no curve, title or dialog choice passes from one test to the next. A
// child window stands in for the one the mode would open; its handle is kept in the graph record,
// where drawn() looks for it.
class GenericGraphics : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    // The reset comes before the window is opened, because it would wipe the handle stored in the
    // same record.
    Generic_Graph_Data = Generic_Graph_Data_Type{};
    Seq_Selection = Seq_Selection_Type{};
    Startup_Config.os_code = "LINU";
    int handle = 0;
    gk::WindowOpenChild(handle, 0, 0, 0, 600, 400, "generic", generic_menu, generic_toolbar);
    Generic_Graph_Data.window_handle = handle;
    gk::IGrSelect(gk::DrawWin, handle);
  }
  void TearDown() override {
    Generic_Graph_Data = Generic_Graph_Data_Type{};
    Seq_Selection = Seq_Selection_Type{};
    Vantor2006_Test::TearDown();
  }
  int gdf(const std::vector<std::string>& lines, const std::string& name = "a.gdf") {
    write_lines(work / name, lines);
    // A start value that is neither 0 nor 1, the two results the tests expect, so a reader that
    // returned without setting its status would be noticed.
    int status = -5;
    Read_Gdf_File((work / name).string(), status);
    return status;
  }
  std::string last_error() {
    const auto errors = box_messages("Error Message");
    // The boxes of one test accumulate, so the newest message is taken; an empty text means that
    // no error box was shown.
    return errors.empty() ? std::string() : errors.back();
  }
  // The lines are taken by value, so the shared example stays intact and calls can be nested to
  // change several lines.
  static std::vector<std::string> replaced(std::vector<std::string> lines, std::size_t at, const std::string& line) {
    lines[at] = line;
    return lines;
  }
  std::vector<drv::Drawn_Item> drawn() { return drv::drawn_items(Generic_Graph_Data.window_handle); }
  // The plot units at the lower left and upper right of the shared frame.
  std::array<float, 4> units() {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    gk::IPgUnitsFromGrUnits(Plot_State.plot_frame[0], Plot_State.plot_frame[1], x0, y0);
    gk::IPgUnitsFromGrUnits(Plot_State.plot_frame[2], Plot_State.plot_frame[3], x1, y1);
    return {x0, y0, x1, y1};
  }
};

TEST(GenericGraphicsResources, EveryControlTheModeAddresses) {
  const std::vector<gk::Control_Use> uses{
      {dialog_seq_selection, radio_seq_polyline, gk::FieldRadio}, {dialog_seq_selection, radio_seq_histogram, gk::FieldRadio},
      {dialog_seq_selection, radio_seq_polar, gk::FieldRadio},    {dialog_seq_selection, field_seq_title, gk::FieldString},
      {dialog_seq_selection, field_seq_x_axis, gk::FieldString},  {dialog_seq_selection, field_seq_y_axis, gk::FieldString},
      {dialog_seq_selection, grid_seq_x, gk::FieldGrid},          {dialog_seq_selection, grid_seq_y, gk::FieldGrid},
  };
  const auto problems = gk::check_control_uses(gk::program_resources(), uses);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(GenericGraphics, ExampleFileReadsItsCurvesAndOptions) {
  ASSERT_EQ(gdf(example), 0) << last_error();
  const auto& g = Generic_Graph_Data;
  EXPECT_EQ(g.graph_title, "Cell volume against temperature");
  EXPECT_EQ(g.legend_x, "T (K)");
  EXPECT_EQ(g.legend_y, "V (A^3)");
  // Only the first five letters of the type are kept: "polyline" becomes "polyl" and "histogram"
  // becomes "histo".
  EXPECT_EQ(g.plot_type, "polyl");
  ASSERT_EQ(g.n_plots, 2);
  EXPECT_EQ(g.n_points[0], 3);
  EXPECT_EQ(g.n_points[1], 2);
  EXPECT_EQ(g.curve_legend[0], "Phase one");
  EXPECT_EQ(g.curve_legend[1], "Phase two");
  // Both indices count from zero, the point first and the curve second: (2, 0) is the third point
  // of the first curve.
  EXPECT_FLOAT_EQ(g.x(2, 0), 30.0f);
  EXPECT_FLOAT_EQ(g.y(2, 0), 120.9f);
  EXPECT_FLOAT_EQ(g.e(2, 0), 0.3f);
  EXPECT_FLOAT_EQ(g.y(1, 1), 99.2f);
  EXPECT_FLOAT_EQ(g.y(2, 1), 0.0f);  // beyond curve 2's points
  EXPECT_TRUE(g.show_marker[0] && g.show_errbar[0] && g.show_legend[0]);
  EXPECT_FALSE(g.show_scatter[0]);
  EXPECT_TRUE(g.show_legend[1]);
  EXPECT_FALSE(g.show_marker[1] || g.show_errbar[1]);
  // Keywords in lower case read the same.
  std::vector<std::string> lower = example;
  // The lines whose keyword is followed by a value. Just the letters before the first blank are
  // lowered, so titles and legends keep their case and can be compared unchanged. Each of these
  // lines must hold a blank, since the loop below runs up to its position.
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 6u, 15u}) {
    auto& l = lower[i];
    const auto blank = l.find(' ');
    for (std::size_t c = 0; c < blank; ++c) l[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(l[c])));
  }
  ASSERT_EQ(gdf(lower), 0) << last_error();
  EXPECT_EQ(Generic_Graph_Data.n_points[0], 3);
  EXPECT_EQ(Generic_Graph_Data.legend_x, "T (K)");
}

TEST_F(GenericGraphics, GenericFileEdgeCases) {
  // A title holding the word N_PLOTS, first: taken as the N_PLOTS line.
  EXPECT_EQ(gdf(replaced(example, 0, "TITLE with N_PLOTS 2 in it")), 0);
  // The word after N_PLOTS is "in", not a number, and the read is refused although the next line
  // holds a valid count: the first line with the word decides.
  EXPECT_EQ(gdf(replaced(example, 0, "TITLE with N_PLOTS in it")), 1);
  EXPECT_EQ(last_error(), "Error reading the number of Plots!");
  // "{/Phase one": its first word is "{/Phase".
  ASSERT_EQ(gdf(replaced(example, 5, "{/Phase one")), 0);
  EXPECT_EQ(Generic_Graph_Data.curve_legend[0], "one");
  // A line of one number: the point (5, 0).
  ASSERT_EQ(gdf(replaced(example, 8, "5.0")), 0);
  EXPECT_FLOAT_EQ(Generic_Graph_Data.x(1, 0), 5.0f);
  EXPECT_FLOAT_EQ(Generic_Graph_Data.y(1, 0), 0.0f);
  // Options: "Marker" and "LEGEND with words" count, "markers", "errbars" not.
  auto options = example;
  options[10] = "Marker";
  options[11] = "errbars";
  options[12] = "LEGEND with words";
  options[18] = "markers";
  ASSERT_EQ(gdf(options), 0);
  const auto& g = Generic_Graph_Data;
  EXPECT_TRUE(g.show_marker[0]);
  // The read before this one had set this flag, so the check also shows that flags do not carry
  // over from file to file.
  EXPECT_FALSE(g.show_errbar[0]);
  EXPECT_TRUE(g.show_legend[0]);
  EXPECT_FALSE(g.show_marker[1] || g.show_legend[1]);
  // Without PLOT_TYPE the type read before stays.
  ASSERT_EQ(gdf(replaced(example, 4, "PLOT_TYPE histogram")), 0);
  ASSERT_EQ(gdf(replaced(example, 4, "! no type")), 0);
  // The type does carry over: "histo" comes from the read just before, as this file names none.
  EXPECT_EQ(Generic_Graph_Data.plot_type, "histo");
}

TEST_F(GenericGraphics, GenericFileRefusals) {
  // Three blocks under "N_PLOTS 2", the opposite mismatch to the unclosed file, where only one
  // block is complete.
  auto three_blocks = example;
  for (const auto& l : {"{/ Phase three", "N_POINTS 1", " 1 2", "/}"}) three_blocks.emplace_back(l);
  auto unclosed = example;
  unclosed.pop_back();
  auto short_data = example;
  short_data.erase(short_data.begin() + 9);  // N_POINTS 3 with two data lines: the "/}" line is read
  // Both N_POINTS lines lose their number, so no largest count can be found. One malformed line
  // beside a good one, as in the "N_POINTS 2 3" case, passes that step and is refused later with
  // another message.
  auto no_points = replaced(replaced(example, 6, "N_POINTS"), 15, "N_POINTS");
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "No lines could be read"},
      {replaced(example, 1, "! N_PLOTS 2"), "Error reading the number of Plots!"},
      {replaced(example, 1, "N_PLOTS 0"), "Number of plots to draw is zero!"},
      {replaced(example, 1, "N_PLOTS 41"), "Plot information incompatible with the number of curves!"},
      {three_blocks, "Plot information incompatible with the number of curves!"},
      {unclosed, "Plot information incompatible with the number of curves!"},
      {no_points, "Error reading the maximum points for curves!"},
      {replaced(example, 15, "N_POINTS 2 3"), "Error in the number of points for this data set"},
      {short_data, "Error reading data!"},
  };
  for (const auto& c : cases) {
    // Each case starts from a successful read, so n_plots is 2 beforehand and the check below can
    // tell a kept record from an emptied one.
    ASSERT_EQ(gdf(example), 0);
    EXPECT_EQ(gdf(c.lines), 1) << c.message;
    EXPECT_EQ(last_error(), c.message);
    // Once N_PLOTS is read, the record is empty until a read succeeds;
    // before, it stays as it was.
    const bool before_n_plots = c.message == "No lines could be read" || c.message == "Error reading the number of Plots!";
    EXPECT_EQ(Generic_Graph_Data.n_plots, before_n_plots ? 2 : 0) << c.message;
  }
  // Data past the end of the file.
  EXPECT_EQ(gdf(replaced(example, 15, "N_POINTS 5")), 1);
  EXPECT_EQ(last_error(), "Error reading data!");
  EXPECT_TRUE(drv::failures().empty());
}

// A file of the engine's sequential results: three blocks of two phases and
// two parameters, the first indented and in mixed case.
std::vector<std::string> seq_file(int blocks = 3, int parameters = 2) {
  // A block has six head lines, three lines for each of the two phases and one for each parameter:
  // 6 + 6 + 2 = 14 by default. In block 1, index 7 is thus phase 1's volume and 13 the second
  // parameter. The values depend on block, phase and parameter, so a value taken from a wrong line
  // shows up.
  std::vector<std::string> lines;
  for (int b = 1; b <= blocks; ++b) {
    lines.push_back(b == 1 ? "   New_Refinement  Run of a series" : "NEW_REFINEMENT  Run of a series");
    lines.push_back("NUMPAR " + std::to_string(parameters));
    lines.push_back("N_PATT 1");
    lines.push_back("NPHASE 2");
    lines.push_back("PARVAL  file" + std::to_string(b) + ".dat  " + std::to_string(100 * b));
    lines.push_back("GLOBAL_CHI_2  " + std::to_string(1.5 + b));
    for (int p = 1; p <= 2; ++p) {
      lines.push_back(std::to_string(p) + " R_Bragg(%):  " + std::to_string(5 * p + b) + "  0.1");
      lines.push_back(std::to_string(p) + " Unit_Cell_Volume:  " + std::to_string(100 * p + b) + "  0.02");
      lines.push_back(std::to_string(p) + " Weight_Fraction:  " + std::to_string(10 * p) + "  0.5");
    }
    for (int k = 1; k <= parameters; ++k)
      lines.push_back(std::to_string(k) + " Par_" + std::to_string(k) + "  " + std::to_string(k + 0.25 * b) + "  0.01");
  }
  return lines;
}

TEST_F(GenericGraphics, SequentialResultsAgainstTheChosenQuantity) {
  write_lines(work / "run.seq", seq_file());
  // X: the cell volume (row 4) instead of the temperature; Y: the second
  // parameter with its error bar and legend, and the global chi-square.
  bool x_cleared = false;
  // The steps are queued before Read_Seq_File is called and run while its dialog is up. What they
  // capture by reference must live until that call returns.
  drv::user_step([&] {
    EXPECT_TRUE(drv::dialog_shown(dialog_seq_selection));
    EXPECT_EQ(drv::field_text(dialog_seq_selection, field_seq_title), "Run of a series");
    // Row 7 is 2 + 3 + 2: two general quantities, the three phase quantities listed once although
    // there are two phases, then the second parameter.
    EXPECT_EQ(drv::grid_cell_text(dialog_seq_selection, grid_seq_x, 2, 7), "Par_2");
    drv::click_cell_check(dialog_seq_selection, grid_seq_x, 1, 4);
  });
  // A step of its own, so that the dialog has handled the click on row 4 before the boxes are read
  // and further ones are ticked.
  drv::user_step([&] {
    gk::WDialogSelect(dialog_seq_selection);
    // Starts at 1, so that x_cleared turns true only if the grid reports an empty box: choosing
    // another X row must untick the former one.
    int first = 1;
    gk::WGridGetCellCheckBox(grid_seq_x, 1, 1, first);
    x_cleared = first == 0;
    drv::click_cell_check(dialog_seq_selection, grid_seq_y, 1, 7);
    drv::click_cell_check(dialog_seq_selection, grid_seq_y, 3, 7);
    drv::click_cell_check(dialog_seq_selection, grid_seq_y, 5, 7);
    // Ticked last but expected as the first curve below: curves follow the order of the rows, not
    // of the clicks.
    drv::click_cell_check(dialog_seq_selection, grid_seq_y, 1, 2);
  });
  drv::user_step([] { drv::push_button(dialog_seq_selection, gk::IdOk); });
  int status = -5;
  Read_Seq_File((work / "run.seq").string(), true, status);
  ASSERT_EQ(status, 0) << last_error();
  EXPECT_TRUE(x_cleared);
  const auto& g = Generic_Graph_Data;
  EXPECT_EQ(Seq_Selection.n_blocks, 3);
  EXPECT_EQ(Seq_Selection.param_names[2], "R_Bragg(%)");
  EXPECT_EQ(Seq_Selection.param_names[3], "Unit_Cell_Volume");
  ASSERT_EQ(g.n_plots, 2);
  EXPECT_EQ(g.n_points[0], 3);
  EXPECT_EQ(g.curve_legend[0], "Global Chi**2");
  EXPECT_EQ(g.curve_legend[1], "Par_2");
  for (int b = 0; b < 3; ++b) {
    EXPECT_FLOAT_EQ(g.x(b, 0), 101.0f + static_cast<float>(b));  // phase 1's volume
    EXPECT_FLOAT_EQ(g.x(b, 1), g.x(b, 0));
    // The file holds 1.5 + b with b counted from 1; counted from 0 here, that is 2.5 + b, so 2.5,
    // 3.5 and 4.5.
    EXPECT_FLOAT_EQ(g.y(b, 0), 2.5f + static_cast<float>(b));
    EXPECT_FLOAT_EQ(g.y(b, 1), 2.0f + 0.25f * static_cast<float>(b + 1));  // line L + 12 + 2
    EXPECT_FLOAT_EQ(g.e(b, 1), 0.01f);
  }
  EXPECT_TRUE(g.show_errbar[1] && g.show_legend[1]);
  EXPECT_FALSE(g.show_errbar[0]);

  // Reload reopens the dialog with the last choices; Histogram disables the
  // E and M columns and keeps their choices.
  int y_box = 0, e_state = -1;
  // The box is read before Histogram is clicked, and the state of the error column only in the
  // next step, once the dialog has reacted to the click.
  drv::user_step([&] {
    gk::WDialogSelect(dialog_seq_selection);
    gk::WGridGetCellCheckBox(grid_seq_y, 1, 7, y_box);
    drv::click_check(dialog_seq_selection, radio_seq_histogram);
  });
  drv::user_step([&] {
    e_state = drv::grid_cell_state(dialog_seq_selection, grid_seq_y, 3, 7);
    drv::push_button(dialog_seq_selection, gk::IdOk);
  });
  Read_Seq_File("", false, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(y_box, 1);
  EXPECT_EQ(e_state, gk::FieldDisabled);
  EXPECT_EQ(g.plot_type, "histo");
  // Index 6 is grid row 7: its error choice is still 1 although the cell is disabled.
  EXPECT_EQ(Seq_Selection.select_e[6], 1);

  // A second file keeps the first title.
  auto other = seq_file();
  // Only the first block's title differs, so the title check below fails if the second file's
  // title is taken over.
  other[0] = "NEW_REFINEMENT Another";
  write_lines(work / "b.seq", other);
  drv::user_step([] { drv::push_button(dialog_seq_selection, gk::IdCancel); });
  Read_Seq_File((work / "b.seq").string(), true, status);
  // Cancelling the dialog gives status 1, the same value as a refused file.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(g.graph_title, "Run of a series");
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(GenericGraphics, SequentialDialogKeepsFortyCurves) {
  write_lines(work / "many.seq", seq_file(2, 40));  // 45 names
  // One step for each click lets the dialog apply its limit between clicks. The row is captured by
  // value because the steps run after this loop has ended.
  for (int r = 1; r <= 41; ++r)
    drv::user_step([r] { drv::click_cell_check(dialog_seq_selection, grid_seq_y, 1, r); });
  int count = 0;
  drv::user_step([&] {
    gk::WDialogSelect(dialog_seq_selection);
    for (int r = 1; r <= 45; ++r) {
      int c = 0;
      gk::WGridGetCellCheckBox(grid_seq_y, 1, r, c);
      count += c;
    }
    drv::push_button(dialog_seq_selection, gk::IdOk);
  });
  int status = -5;
  Read_Seq_File((work / "many.seq").string(), true, status);
  EXPECT_EQ(status, 0);
  // Counted over all 45 rows in the grid itself: of 41 clicks 40 ticks remain, so the box over the
  // limit was unticked again and not merely left out of the plot.
  EXPECT_EQ(count, 40);
  // Comparing the whole list also requires the message to appear exactly once.
  EXPECT_EQ(box_messages("Information Message"), (std::vector<std::string>{"Maximum number of curves attained!"}));
  EXPECT_EQ(Generic_Graph_Data.n_plots, 40);
}

TEST_F(GenericGraphics, SequentialFileRefusals) {
  const auto good = seq_file();
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  auto no_blocks = good;
  // Two spellings are searched because block 1 is written in mixed case and the others in
  // capitals. The "! " in front hides the block starts while the rest of the file stays as it was.
  for (auto& l : no_blocks)
    if (l.find("efinement") != std::string::npos || l.find("EFINEMENT") != std::string::npos) l = "! " + l;
  // The indices 1, 2, 3, 7 and 13 lie in block 1. The replacements at 7 and 13 leave out the last
  // number of the line, which is enough for a refusal.
  const std::vector<Case> cases = {
      {{}, "No lines could be read"},
      {no_blocks, "No Sequential Blocks was found!"},
      {replaced(good, 1, "NUMPAR two"), "Error reading the number of Parameters!"},
      {replaced(good, 2, "N_PAT 1"), "Error reading the number of Patterns!"},
      {replaced(good, 3, "NPHASE 2 3"), "Error reading the number of Phases!"},
      {replaced(good, 7, "1 Unit_Cell_Volume: 101"), "Error reading the Phase Parameters!"},
      {replaced(good, 13, "1 Par_1 1.25"), "Error reading the Plot Parameters!"},
      // The last block too short for block 1's layout.
      {std::vector<std::string>(good.begin(), good.end() - 1), "Error reading the Plot Parameters!"},
  };
  for (const auto& c : cases) {
    write_lines(work / "bad.seq", c.lines);
    int status = -5;
    Read_Seq_File((work / "bad.seq").string(), true, status);
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_EQ(last_error(), c.message);
  }
  // No user step is queued in this test: a bad file has to be refused before the selection dialog
  // comes up.
  EXPECT_FALSE(drv::dialog_shown(dialog_seq_selection));
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(GenericGraphics, DrawingRangesStylesAndErrorBars) {
  auto& g = Generic_Graph_Data;
  // Curves over x 0..10 and 5..20, a third of two points in between.
  ASSERT_EQ(gdf({"N_PLOTS 3", "{/ a", "N_POINTS 3", "0 1", "5 2", "10 3", "/}", "{/ b", "N_POINTS 3", "5 4", "10 5",
                 "20 6", "/}", "{/ c", "N_POINTS 2", "6 3", "8 3", "/}"}),
            0);
  Plot_Generic_XY();
  auto u = units();
  // The x range joins all curves: 0 from the first and 20 from the second.
  EXPECT_NEAR(u[0], 0.0f, 1e-4f);
  EXPECT_NEAR(u[2], 20.0f, 1e-4f);
  EXPECT_NEAR(u[1], 1.0f, 1e-4f);  // the third curve's zeros do not count
  // No legend flag: no legend box.
  for (const auto& item : drawn()) EXPECT_NE(item.text, "a");
  // The histogram counts the zeros after a curve's points.
  g.plot_type = "histo";
  // The type was set directly in the record, so the same data is drawn again without reading a
  // file.
  Redraw_Generic_Graphic();
  u = units();
  EXPECT_NEAR(u[1], 0.0f, 1e-4f);
  // Thirteen curves: the 13th in the 1st style.
  std::vector<std::string> lines{"N_PLOTS 13", "PLOT_TYPE polyline"};
  for (int k = 1; k <= 13; ++k)
    for (const auto& l : {std::string("{/ c") + std::to_string(k), std::string("N_POINTS 2"), std::string("0 ") + std::to_string(k),
                          std::string("1 ") + std::to_string(k), std::string("/}")})
      lines.push_back(l);
  ASSERT_EQ(gdf(lines), 0);
  Plot_Generic_XY();
  std::vector<int> colours;
  for (const auto& item : drawn())
    if (item.shape == 2) colours.push_back(item.colour);
  // Must stop the test on failure, since colours[12] is read next.
  ASSERT_EQ(colours.size(), 13u);
  EXPECT_EQ(colours[12], Plot_Preferences.profiles[0].line_colour);
  EXPECT_EQ(colours[1], Plot_Preferences.profiles[1].line_colour);
  // An error bar of the point (1, 10, 2): from 9 to 11, the y range widened by 2.
  ASSERT_EQ(gdf({"N_PLOTS 1", "{/ e", "N_POINTS 2", "1 10 2", "2 10 0", "errbar", "legend", "/}"}), 0);
  Plot_Generic_XY();
  u = units();
  // Both points lie at y = 10 and the largest error is 2, so the range is 10 - 2 = 8 to 10 + 2 =
  // 12.
  EXPECT_NEAR(u[1], 8.0f, 1e-4f);
  EXPECT_NEAR(u[3], 12.0f, 1e-4f);
  bool bar = false, legend = false;
  // The ends of the expected bar in graph units. Both conversions use x = 1, so it does no harm
  // that the second overwrites gx.
  float gx = 0, gy9 = 0, gy11 = 0;
  gk::IPgUnitsToGrUnits(1.0f, 9.0f, gx, gy9);
  gk::IPgUnitsToGrUnits(1.0f, 11.0f, gx, gy11);
  for (const auto& item : drawn()) {
    legend = legend || item.text == "e";
    // Written as p + 1 < size() because size() - 1 would wrap round for an item without points.
    for (std::size_t p = 0; p + 1 < item.points.size(); ++p) {
      // Drawn items measure y from the top and graph units from the bottom, hence 1 - y below. The
      // segment has to run from 9 up to 11; the reverse direction would not match.
      const auto& a = item.points[p];
      const auto& b = item.points[p + 1];
      if (std::fabs(a[0] - gx) < 1e-3f && std::fabs(b[0] - gx) < 1e-3f &&
          std::fabs((1.0f - a[1]) - gy9) < 1e-3f && std::fabs((1.0f - b[1]) - gy11) < 1e-3f)
        bar = true;
    }
  }
  EXPECT_TRUE(bar);
  EXPECT_TRUE(legend);
  // A pie: one sector a point, each in a curve style's colour.
  ASSERT_EQ(gdf({"N_PLOTS 1", "PLOT_TYPE piechart", "{/ p", "N_POINTS 3", "1 10 iron", "2 20 cobalt", "3 30 nickel",
                 "legend", "/}"}),
            0);
  // In a pie the third word of a data line names its sector, so curve_legend is indexed by point:
  // entry 2 is filled although there is only one curve.
  EXPECT_EQ(g.curve_legend[2], "nickel");
  Redraw_Generic_Graphic();
  std::vector<int> sectors;
  for (const auto& item : drawn())
    if (item.shape == 4 && item.filled) sectors.push_back(item.colour);
  // The order of the sectors is left open; each of the first three style colours just has to occur
  // among the filled ones.
  for (int k : {0, 1, 2})
    EXPECT_NE(std::find(sectors.begin(), sectors.end(), Plot_Preferences.profiles[static_cast<std::size_t>(k)].line_colour),
              sectors.end())
        << k;
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(GenericGraphics, ExportAndPrint) {
  ASSERT_EQ(gdf(example), 0);
  Redraw_Generic_Graphic();
  // Given without an extension, the name gets the one of the format: "x" becomes x.ps. Below,
  // "y.emf" exported as "ps" ends up as y.ps.
  drv::answer_file("Export Graphics Files", (work / "x").string());
  Export_Generic_Graphic("ps");
  // rfind from position 0 can match only at the start, so this tests that the file begins with the
  // PostScript header.
  EXPECT_EQ(tool_tests::file_text(work / "x.ps").rfind("%!PS-Adobe-3.0", 0), 0u);
  drv::answer_file("Export Graphics Files", (work / "y.emf").string());
  Export_Generic_Graphic("ps");
  EXPECT_NE(tool_tests::file_text(work / "y.ps").find("Phase one"), std::string::npos);
  drv::answer_file("Export Graphics Files", (work / "z").string());
  Export_Generic_Graphic("emf");
  // The metafile export is expected to end in an error box and leave no file behind.
  EXPECT_FALSE(fs::exists(work / "z.emf"));
  EXPECT_NE(last_error().find("Metafile"), std::string::npos);
  drv::answer("Print", [&](const drv::Prompt_Info&) {
    return drv::Prompt_Reply(gk::CommonOK, (work / "print.pdf").string(), {1});
  });
  Print_Generic_Graphic();
  // file_size throws when the file is absent, so a print that writes nothing fails the test as
  // well.
  EXPECT_GT(fs::file_size(work / "print.pdf"), 0u);
  EXPECT_TRUE(drv::failures().empty());
}

// The mode from the main window: the toolbar button with the chooser
// cancelled, the expose, Reload after Close, a file of another extension.
TEST_F(GenericGraphics, TheModeAndItsCommands) {
  // The fixture's window goes first, because Root_Command(40155) opens the mode with a window of
  // its own.
  gk::WindowCloseChild(Generic_Graph_Data.window_handle);
  // The extension in capitals is accepted, while notes.txt has the same valid content and is
  // refused below: the choice goes by the extension, not by what the file holds.
  write_lines(work / "A.GDF", example);
  write_lines(work / "notes.txt", example);
  drv::answer_button("Generic Data Files", gk::CommonCancel);
  bool open_after_cancel = false, welcome = false, reopened = false;
  drv::user_step([&] {
    // Cancelling the chooser must leave the mode running with an empty window, not end it.
    open_after_cancel = drv::window_open(Generic_Graph_Data.window_handle) && Generic_Graph_Data.n_plots == 0;
    // The new size makes the window redraw itself; the next step looks for the welcome text that
    // this brings.
    drv::resize_window(Generic_Graph_Data.window_handle, 700, 450); });
  drv::user_step([&] {
    for (const auto& item : drawn()) welcome = welcome || item.text == "Generic Graphics Mode";
    // The answer has to be in place before the menu command that opens the chooser.
    drv::answer_file("Generic Data Files", (work / "A.GDF").string());
    drv::select_menu(40200);
  });
  drv::user_step([&] {
    EXPECT_EQ(Generic_Graph_Data.n_plots, 2);
    drv::select_menu(40203);  // Close
  });
  drv::user_step([&] {
    EXPECT_EQ(Generic_Graph_Data.n_plots, 0);
    drv::answer("Generic Data Files", [&](const drv::Prompt_Info&) {
      // Set only when the chooser really asks, which proves that Reload after Close has no file to
      // fall back on.
      reopened = true;
      return drv::Prompt_Reply(gk::CommonOK, (work / "notes.txt").string());
    });
    drv::select_menu(40198);  // Reload with no file: the chooser
  });
  // The last step leaves the mode, so that Root_Command returns and the checks below can run.
  drv::user_step([] { drv::select_menu(40205); });
  Root_Command(40155);
  EXPECT_TRUE(open_after_cancel);
  EXPECT_TRUE(welcome);
  EXPECT_TRUE(reopened);
  EXPECT_EQ(last_error(), "Incompatible format for Graphics representation!");
  // Leaving the mode puts the handle back to 0, the sign that no generic window is open.
  EXPECT_EQ(Generic_Graph_Data.window_handle, 0);
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
