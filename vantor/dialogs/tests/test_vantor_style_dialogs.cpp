// The style, marker, pen and colour dialogs through the Options commands: the
// dialog opened once for one plotted pattern or once for all, the feature
// record each pattern's choice goes to (and the colour's own rule pattern by
// pattern), the log lines, Cancel and texts that do not read, and the redraw
// that draws a pattern with what was chosen.
#include <cmath>
#include <memory>

#include "program_dialogs.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "style_dialogs.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;

namespace {

// The items of the dialogs, numbered from 1 as the driver reaches them.
int style_radio(int code) { return 2 + code; }    // codes 0 to 5
int marker_radio(int code) { return 1 + code; }   // codes 1 to 8
constexpr int MARKER_SIZE = 11, PEN_FIELD = 2;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

class VantorStyleDialogs : public Started_Test {
 protected:
  int core = 0;
  void SetUp() override {
    Started_Test::SetUp();
    start_in("style", "[OPTIONS]\nwrite_log_file = Y\n");
    core = rw::kit_window(open_main_window());
    drv::resize_window(core, 800, 600);
    vp.legend_filename.write = false;  // its sample would draw a line in each curve's colour
    log = std::make_unique<Log_Lines>();
  }
  // n patterns of 11 points, p1.xy ... pn.xy, every one drawn.
  void patterns(int n) {
    vp.Npat = n;
    for (int p = 1; p <= n; ++p) {
      vp.nombre_de_points(p) = 11;
      for (int i = 1; i <= 11; ++i) {
        vp.X(i, p) = 10.0f + static_cast<float>(i);
        vp.Y(i, p) = 100.0f * static_cast<float>(p) + 10.0f * static_cast<float>(i % 3);
      }
      vp.trace_pattern(p) = true;
      vp.data_file(p).name = "p" + std::to_string(p) + ".xy";
    }
    vp.nb_pattern_to_plot = n;
    vp.num_file_on_screen = 1;
    vp.Lecture_ok = true;
    dessin();
    log->since();
  }
  std::unique_ptr<Log_Lines> log;
  std::vector<std::string> logged() { return log->written(); }
  // The same-for-all question answered: one choice for all, or one a file.
  static void same_for_all(const std::string& word, bool all) {
    answer_choice("Select " + word, all ? 1 : 2);
  }
  // The colour chooser of this caption answered with a colour (-1 cancels).
  static void colour(const std::string& caption, int chosen) {
    if (chosen < 0) return drv::answer_button(caption, gk::CommonCancel);
    drv::answer(caption, [chosen](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, "", {chosen}); });
  }
};

}  // namespace

TEST_F(VantorStyleDialogs, OnePatternOpensEachDialogOnceTitledWithIt) {
  patterns(1);
  vp.pattern(1).pen_width = 4;
  const std::string title = "  1- p1.xy";
  std::string pen_text;
  drv::answer(title, [&pen_text](const drv::Prompt_Info& p) {
    pen_text = drv::field_text(p.dialog, PEN_FIELD);
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  run_command(311);
  EXPECT_EQ(pen_text, "1") << "the pen field opens at 1, whatever the pattern's width";
  for (int command : {309, 310}) {
    drv::answer_button(title, rw::IDCANCEL);
    run_command(command);
  }
  colour(title, -1);
  run_command(308);
  EXPECT_EQ(prompts_titled(title), 4);
  for (const char* word : {"style", "marker", "pen width", "color"}) EXPECT_EQ(prompts_titled(std::string("Select ") + word), 0);
  EXPECT_FALSE(vp.modif_pattern_style || vp.modif_pattern_marker || vp.modif_pattern_pen_width ||
               vp.modif_pattern_color);
  EXPECT_EQ(vp.pattern(1).pen_width, 4) << "Cancel stores nothing";
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorStyleDialogs, StyleForAllChangesTheDrawnPatternsAndLogsEveryPattern) {
  patterns(3);
  vp.trace_pattern(2) = false;
  vp.nb_pattern_to_plot = 2;
  vp.data_file(3).name = "a_rather_long_file_name_300.xy";  // 30 characters
  for (int p = 1; p <= 3; ++p) vp.pattern(p).style = 1;
  vp.pattern(2).style = 0;
  same_for_all("style", true);
  answer_choice("Same style for all curves", style_radio(5));
  forget_redraw();
  run_command(310);
  EXPECT_TRUE(vp.modif_pattern_style);
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(vp.pattern(1).style, 5);
  EXPECT_EQ(vp.pattern(2).style, 0) << "a pattern not drawn keeps its style";
  EXPECT_EQ(vp.pattern(3).style, 5);
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "> Change patterns styles:",
                          blanks(10) + "1 " + blanks(19) + "p1.xy" + blanks(13) + "Filled area",
                          blanks(10) + "2 " + blanks(19) + "p2.xy" + blanks(5) + "Non-continuous line",
                          blanks(10) + "3 " + "a_rather_long_file_name_" + blanks(13) + "Filled area"}));
  // One a file: every drawn pattern asked in turn; a last Cancel keeps the
  // flag the first choice set, and the plot is redrawn with it.
  same_for_all("style", false);
  answer_choice("  1- p1.xy", style_radio(2));
  answer_choice("  3- a_rather_long_file_name_300.xy", style_radio(3), rw::IDCANCEL);
  forget_redraw();
  run_command(310);
  EXPECT_EQ(prompts_titled("  2- p2.xy"), 0);
  EXPECT_EQ(vp.pattern(1).style, 2);
  EXPECT_EQ(vp.pattern(3).style, 5);
  EXPECT_TRUE(vp.modif_pattern_style);
  EXPECT_TRUE(redrawn());
  // A series cancelled throughout: no redraw, and on a plot whose styles
  // were never changed no flag either.
  vp.modif_pattern_style = false;
  same_for_all("style", false);
  answer_choice("  1- p1.xy", style_radio(4), rw::IDCANCEL);
  answer_choice("  3- a_rather_long_file_name_300.xy", style_radio(4), rw::IDCANCEL);
  forget_redraw();
  run_command(310);
  EXPECT_EQ(vp.pattern(1).style, 2);
  EXPECT_FALSE(vp.modif_pattern_style);
  EXPECT_FALSE(redrawn());
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorStyleDialogs, MarkerAndItsSize) {
  patterns(2);
  vp.pattern(1) = {0, 2, 1.0f, 1, 1};
  vp.pattern(2) = {0, 3, 4.0f, 1, 1};
  // For all: an emptied size field is 0; the size logged as a whole number
  // with its point.
  same_for_all("marker", true);
  drv::answer("Same marker for all curves", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, marker_radio(2)), "Cross");
    drv::click_check(p.dialog, marker_radio(5));
    drv::type_into(p.dialog, MARKER_SIZE, "");
    return drv::Prompt_Reply{rw::IDOK};
  });
  run_command(309);
  EXPECT_EQ(vp.pattern(2).marker, 5);
  EXPECT_FLOAT_EQ(vp.pattern(2).size, 0.0f);
  const std::string row = "Filled Circle" + blanks(3) + blanks(3) + "  0.";
  EXPECT_EQ(logged(), (std::vector<std::string>{"> Change patterns markers",
                                                blanks(10) + "1 " + blanks(19) + "p1.xy" + row,
                                                blanks(10) + "2 " + blanks(19) + "p2.xy" + row}));
  // One a file: the code is stored before the size is read, and a size
  // that does not read ends the dialog without a log line; the flag stays,
  // so the dispatcher redraws.
  same_for_all("marker", false);
  drv::answer("  1- p1.xy", [](const drv::Prompt_Info& p) {
    EXPECT_EQ(drv::field_text(p.dialog, MARKER_SIZE), "0.0");
    drv::click_check(p.dialog, marker_radio(8));
    drv::type_into(p.dialog, MARKER_SIZE, "3.5");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer("  2- p2.xy", [](const drv::Prompt_Info& p) {
    drv::click_check(p.dialog, marker_radio(4));
    drv::type_into(p.dialog, MARKER_SIZE, "big");
    return drv::Prompt_Reply{rw::IDOK};
  });
  forget_redraw();
  run_command(309);
  EXPECT_EQ(vp.pattern(1).marker, 8);
  EXPECT_FLOAT_EQ(vp.pattern(1).size, 3.5f);
  EXPECT_EQ(vp.pattern(2).marker, 4);
  EXPECT_FLOAT_EQ(vp.pattern(2).size, 0.0f);
  EXPECT_TRUE(vp.modif_pattern_marker);
  EXPECT_TRUE(redrawn());
  const auto lines = logged();
  ASSERT_EQ(lines.size(), 3u) << "the first dialog's lines only";
  EXPECT_EQ(lines[1], blanks(10) + "1 " + blanks(19) + "p1.xy" + "Vertical bar" + blanks(4) + blanks(3) + "  4.");
  // Cancel changes nothing: the markers stay and so does the flag that has
  // the drawing take them from the records.
  drv::answer_button("  1- p1.xy", rw::IDCANCEL);
  dialog_box_select_marker(1);
  EXPECT_TRUE(vp.modif_pattern_marker);
  EXPECT_EQ(vp.pattern(1).marker, 8);
  vp.modif_pattern_marker = false;
  drv::answer_button("  1- p1.xy", rw::IDCANCEL);
  dialog_box_select_marker(1);
  EXPECT_FALSE(vp.modif_pattern_marker);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorStyleDialogs, PenWidthForAllAndOneAFile) {
  patterns(2);
  same_for_all("pen width", true);
  answer_typed("For all curves:", PEN_FIELD, "3");
  run_command(311);
  EXPECT_EQ(vp.pattern(1).pen_width, 3);
  EXPECT_EQ(vp.pattern(2).pen_width, 3);
  EXPECT_EQ(vp.common_pen_width, 3);
  EXPECT_EQ(logged(), (std::vector<std::string>{"> Change pen width:", blanks(12) + "1p1.xy  3"}));
  // For all an emptied field is 0; for one file it does not read.
  same_for_all("pen width", true);
  answer_typed("For all curves:", PEN_FIELD, "");
  run_command(311);
  EXPECT_EQ(vp.common_pen_width, 0);
  EXPECT_EQ(vp.pattern(2).pen_width, 0);
  same_for_all("pen width", false);
  answer_typed("  1- p1.xy", PEN_FIELD, "2");
  answer_typed("  2- p2.xy", PEN_FIELD, "");
  forget_redraw();
  run_command(311);
  EXPECT_EQ(vp.pattern(1).pen_width, 2);
  EXPECT_EQ(vp.pattern(2).pen_width, 0);
  EXPECT_TRUE(vp.modif_pattern_pen_width) << "the flag stays after a field that does not read";
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(vp.common_pen_width, 0);
  EXPECT_EQ(logged(), (std::vector<std::string>{"> Change pen width:", blanks(12) + "1p1.xy  0",
                                                "> Change pen width:", blanks(12) + "1p1.xy  2"}));
  EXPECT_TRUE(drv::failures().empty());
}

// Which record the style, marker and pen dialogs use for each pattern.
TEST_F(VantorStyleDialogs, FeatureRecordsOfProfilesFittingFilesAndMicrostructures) {
  struct Case {
    const char* what;
    bool engine_profile, fitting_file, microstructure;
    std::vector<char> expected;  // per pattern 1 to 6: P PRF, X XRF, M MIC, O ordinary
  };
  const std::vector<Case> cases = {
      {"ordinary patterns", false, false, false, {'O', 'O', 'O', 'O', 'O', 'O'}},
      {"the engine's profile", true, false, false, {'P', 'P', 'P', 'P', 'O', 'O'}},
      {"a fitting file", false, true, false, {'X', 'X', 'X', 'X', 'X', 'O'}},
      {"a microstructure plot", false, false, true, {'M', 'M', 'M', 'M', 'M', 'M'}},
      {"a fitting file read after a profile", true, true, false, {'P', 'P', 'P', 'P', 'X', 'O'}},
  };
  patterns(6);
  for (const Case& c : cases) {
    vp.prof_fit_type.Pradex = c.engine_profile;
    vp.file_type.RIETVELD = c.engine_profile || c.fitting_file;
    vp.file_type.XRF = c.fitting_file;
    vp.file_type.MIC = c.microstructure;
    for (int p = 1; p <= 6; ++p) vp.pattern(p).pen_width = vp.PRF_pattern(p).pen_width = vp.XRF_pattern(p).pen_width =
                                     vp.MIC_pattern(p).pen_width = 1;
    same_for_all("pen width", false);
    for (int p = 1; p <= 6; ++p) answer_typed(pattern_label(p), PEN_FIELD, std::to_string(p % 4 + 2));
    run_command(311);
    for (int p = 1; p <= 6; ++p) {
      const char in = c.expected[static_cast<std::size_t>(p - 1)];
      const int width = p % 4 + 2;
      EXPECT_EQ(vp.PRF_pattern(p).pen_width, in == 'P' ? width : 1) << c.what << ", pattern " << p;
      EXPECT_EQ(vp.XRF_pattern(p).pen_width, in == 'X' ? width : 1) << c.what << ", pattern " << p;
      EXPECT_EQ(vp.MIC_pattern(p).pen_width, in == 'M' ? width : 1) << c.what << ", pattern " << p;
      EXPECT_EQ(vp.pattern(p).pen_width, in == 'O' ? width : 1) << c.what << ", pattern " << p;
      EXPECT_EQ(&feature_record(p), in == 'P'   ? &vp.PRF_pattern(p)
                                    : in == 'X' ? &vp.XRF_pattern(p)
                                    : in == 'M' ? &vp.MIC_pattern(p)
                                                : &vp.pattern(p));
    }
  }
  EXPECT_TRUE(drv::failures().empty());
}

// The colour chosen pattern by pattern goes where its own rule says, the one
// for all curves where the feature records are; a cancelled chooser skips
// its pattern.
TEST_F(VantorStyleDialogs, ColoursPatternByPatternAndForAllCurves) {
  patterns(6);
  auto reset = [] {
    for (int p = 1; p <= 6; ++p) vp.pattern(p).color = vp.PRF_pattern(p).color = vp.XRF_pattern(p).color = 7;
  };
  // A profile file other than the engine's: patterns 1 to 4 in the profile's
  // records, the others in their own (where the choice used to be lost).
  reset();
  vp.file_type.RIETVELD = vp.prof_fit_type.Rietan2000 = true;
  same_for_all("color", false);
  for (int p = 1; p <= 6; ++p) colour(pattern_label(p), p == 2 ? -1 : 1000 * p);
  forget_redraw();
  run_command(308);
  EXPECT_TRUE(vp.modif_pattern_color);
  EXPECT_TRUE(redrawn());
  for (int p : {1, 3, 4}) EXPECT_EQ(vp.PRF_pattern(p).color, 1000 * p) << p;
  EXPECT_EQ(vp.PRF_pattern(2).color, 7) << "a cancelled chooser skips its pattern";
  for (int p : {5, 6}) EXPECT_EQ(vp.pattern(p).color, 1000 * p) << p;
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(vp.pattern(p).color, 7) << p;
  EXPECT_EQ(vp.selected_color, 6000);
  // The same file, one colour for all curves: the feature records, the
  // ordinary ones here.
  reset();
  same_for_all("color", true);
  colour("Select color for all curves", 255);
  run_command(308);
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(vp.pattern(p).color, 255) << p;
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(vp.PRF_pattern(p).color, 7) << p;
  EXPECT_EQ(vp.common_color, 255);
  // A fitting file: 1 to 5 in its records, 6 in its own.
  reset();
  vp.prof_fit_type.Rietan2000 = false;
  vp.file_type.XRF = true;
  same_for_all("color", false);
  for (int p = 1; p <= 6; ++p) colour(pattern_label(p), 10 + p);
  run_command(308);
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(vp.XRF_pattern(p).color, 10 + p) << p;
  EXPECT_EQ(vp.pattern(6).color, 16);
  // A microstructure plot: its own records.
  vp.file_type.RIETVELD = vp.file_type.XRF = false;
  vp.file_type.MIC = true;
  same_for_all("color", false);
  for (int p = 1; p <= 6; ++p) colour(pattern_label(p), 20 + p);
  run_command(308);
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(vp.MIC_pattern(p).color, 20 + p) << p;
  EXPECT_EQ(vp.pattern(6).color, 16);
  // Cancelled for all curves: no change and no redraw; the earlier choices
  // stay in force.
  same_for_all("color", true);
  colour("Select color for all curves", -1);
  forget_redraw();
  run_command(308);
  EXPECT_FALSE(redrawn());
  EXPECT_TRUE(vp.modif_pattern_color);
  EXPECT_EQ(vp.MIC_pattern(1).color, 21);
  // On a plot whose colours were never changed: no flag and no redraw.
  vp.modif_pattern_color = false;
  same_for_all("color", true);
  colour("Select color for all curves", -1);
  forget_redraw();
  run_command(308);
  EXPECT_FALSE(vp.modif_pattern_color);
  EXPECT_FALSE(redrawn());
  EXPECT_EQ(vp.common_color, 255);
  EXPECT_TRUE(drv::failures().empty());
}

// The redraw after the choices draws the pattern with them: one segment of
// the curve between two of its points, as the window recorded it.
TEST_F(VantorStyleDialogs, TheRedrawDrawsThePatternWithItsNewFeatures) {
  patterns(1);
  vp.pattern(1) = vp.set_pattern(1) = {65536 * 255, 0, 0.0f, 1, 1};
  answer_choice("  1- p1.xy", style_radio(2));
  run_command(310);
  answer_typed("  1- p1.xy", PEN_FIELD, "3");
  run_command(311);
  const int chosen = rw::rgb(200, 10, 20);
  colour("  1- p1.xy", chosen);
  run_command(308);
  ASSERT_TRUE(vp.modif_pattern_color);
  auto segment = [this](int colour) {
    for (const drv::Drawn_Item& d : drv::drawn_items(core))
      if (d.shape == 1 && d.colour == colour && d.points.size() == 2 &&
          std::fabs(d.points[0][0] - window_x(vp.X(5, 1))) < 1e-5f &&
          std::fabs(d.points[1][0] - window_x(vp.X(6, 1))) < 1e-5f)
        return d;
    return drv::Drawn_Item{};
  };
  const drv::Drawn_Item d = segment(chosen);
  ASSERT_EQ(d.shape, 1) << "the segment from point 5 to point 6 in the new colour";
  EXPECT_NEAR(d.points[0][1], window_y(vp.Y(5, 1)), 1e-5f);
  EXPECT_NEAR(d.points[1][1], window_y(vp.Y(6, 1)), 1e-5f);
  EXPECT_FLOAT_EQ(d.line_width, 3.0f);
  EXPECT_EQ(d.line_type, gk::DashedLine);
  EXPECT_EQ(segment(65536 * 255).shape, 0) << "nothing left in the old colour";
  // Cancelled dialogs afterwards leave the drawing as it was chosen (a
  // Cancel that cleared the flags made the next redraw take the features
  // of the settings again).
  drv::answer_button("  1- p1.xy", rw::IDCANCEL);
  run_command(310);
  drv::answer_button("  1- p1.xy", rw::IDCANCEL);
  run_command(311);
  colour("  1- p1.xy", -1);
  forget_redraw();
  run_command(308);
  EXPECT_FALSE(redrawn()) << "nothing to redraw after Cancels";
  dessin();
  ASSERT_TRUE(redrawn());
  const drv::Drawn_Item again = segment(chosen);
  ASSERT_EQ(again.shape, 1) << "still the chosen colour after the Cancels";
  EXPECT_FLOAT_EQ(again.line_width, 3.0f);
  EXPECT_EQ(again.line_type, gk::DashedLine);
  EXPECT_TRUE(drv::failures().empty());
}

// The mend: with the engine's profile plotted, a colour chosen for a pattern
// beyond its own curves is kept in that pattern's record and drawn.
TEST_F(VantorStyleDialogs, AColourForAPatternBeyondTheProfileIsKeptAndDrawn) {
  patterns(6);
  vp.file_type.RIETVELD = vp.prof_fit_type.Pradex = true;
  for (int p = 1; p <= 6; ++p) vp.pattern(p) = vp.set_pattern(p) = vp.PRF_pattern(p) = {0, 0, 0.0f, 1, 1};
  for (int p = 1; p <= 6; ++p) vp.trace_pattern(p) = p == 6;
  vp.nb_pattern_to_plot = 1;
  const int chosen = rw::rgb(0, 150, 90);
  colour("  6- p6.xy", chosen);
  run_command(308);
  EXPECT_EQ(vp.pattern(6).color, chosen);
  bool drawn = false;
  for (const drv::Drawn_Item& d : drv::drawn_items(core))
    drawn = drawn || (d.shape == 1 && d.colour == chosen && d.points.size() == 2 &&
                      std::fabs(d.points[1][0] - window_x(vp.X(6, 6))) < 1e-5f &&
                      std::fabs(d.points[1][1] - window_y(vp.Y(6, 6))) < 1e-5f);
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(drv::failures().empty());
}
