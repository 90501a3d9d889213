// The Y scales (values rewritten in place, legends, refusal of the log scale)
// and the font and legend-position lines of the settings, plot and graphics
// files.
#include <cmath>
#include <sstream>

#include "pattern_loader.h"
#include "font_texts.h"
#include "start_up.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "y_scales.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Fixture for these tests: put() fills the global store vp, a scale routine rewrites it, and
// values() reads it back to be compared through expect_near().
class VantorScales : public Started_Test {
 protected:
  void start() { start_in("scales", "[OPTIONS]\n"); }
  // Pattern p of the store with its points (X from 1 in steps of 1).
  void put(int p, const std::vector<float>& ys) {
    // Only the count and the slots of the new points are written. Slots above the count keep what
    // an earlier call left there, which the test with a shorter pattern relies on.
    vp.nombre_de_points(p) = static_cast<int>(ys.size());
    for (std::size_t i = 0; i < ys.size(); ++i) {
      // The store counts points and patterns from 1 and the vector from 0, hence the i + 1. X = 1,
      // 2, 3... also serves as Q in the Y.Q**2 cases.
      vp.X(static_cast<int>(i) + 1, p) = static_cast<float>(i + 1);
      vp.Y(static_cast<int>(i) + 1, p) = ys[i];
    }
    vp.trace_pattern(p) = true;
  }
  // Sends a menu command to the main window's handler. The result tells that the command was
  // taken, not that the scale changed: 305 gives true outside Q space as well, so callers check
  // the scale flags too.
  static bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  std::vector<float> values(int p) const {
    std::vector<float> out;
    for (int i = 1; i <= vp.nombre_de_points(p); ++i) out.push_back(vp.Y(i, p));
    return out;
  }
  static void expect_near(const std::vector<float>& got, const std::vector<float>& want) {
    // ASSERT_EQ leaves this helper alone, not the calling test. It must come first, because the
    // loop indexes want by the size of got.
    ASSERT_EQ(got.size(), want.size());
    // The tolerance grows with the expected value: 1.0e-4 where 0 is wanted, about 0.01 where 100
    // is wanted.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1.0e-4f * (1.0f + std::fabs(want[i]))) << i;
  }
};

using Scale_Routine = void (*)(const std::string&);

}  // namespace

TEST_F(VantorScales, ScalesRewriteTheValuesAndTheLegendAsATable) {
  start();
  struct Case {
    std::vector<float> data;
    std::vector<Scale_Routine> steps;
    // Values expected after the last step, not after each one.
    std::vector<float> want;
    std::string legend;
  };
  // The root keeps the sign (-4 gives -2, and linear gives back -4). The logarithm is natural and
  // puts tiny values at 0, so linear returns 1 for them and not 1.0e-6. A change between two
  // scales goes through the linear values: 100 in log, then root, gives 10. Y.Q**2 takes X as Q,
  // so 9 at X = 2 becomes 36.
  const std::vector<Case> cases = {
      {{-4.0f, 9.0f}, {sqrt_y_scale}, {-2.0f, 3.0f}, "SQRT[Intensity (arb. units)]"},
      {{-4.0f, 9.0f}, {sqrt_y_scale, linear_y_scale}, {-4.0f, 9.0f}, "Intensity (arb. units)"},
      {{1.0e-6f, 1.0e-5f, 2.0f, 100.0f}, {log_y_scale}, {0.0f, 0.0f, std::log(2.0f), std::log(100.0f)},
       "log[Intensity (arb. units)]"},
      {{1.0e-6f, 1.0e-5f, 2.0f, 100.0f}, {log_y_scale, linear_y_scale}, {1.0f, 1.0f, 2.0f, 100.0f},
       "Intensity (arb. units)"},
      {{4.0f, 9.0f, 100.0f}, {log_y_scale, sqrt_y_scale}, {2.0f, 3.0f, 10.0f}, "SQRT[Intensity (arb. units)]"},
      {{4.0f, 9.0f}, {y_q2_scale}, {4.0f, 36.0f}, "Y(Q).Q**2"},
      {{4.0f, 9.0f}, {y_q2_scale, sqrt_y_scale}, {2.0f, 3.0f}, "SQRT[Intensity (arb. units)]"},
      {{4.0f, 9.0f}, {sqrt_y_scale, log_y_scale}, {std::log(4.0f), std::log(9.0f)}, "log[Intensity (arb. units)]"},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    // The store outlives each turn of the loop, so scale, legend and pattern count are set again;
    // otherwise a case would start in the scale the previous one ended in.
    vp.scale_Y = Y_Scale_Record{};
    vp.legend_Y.text = vp.legend_intensity;
    vp.Npat = 1;
    put(1, cases[k].data);
    // The extrema must belong to the new data before a scale routine runs.
    get_ymin_ymax();
    for (Scale_Routine step : cases[k].steps) step("no_plot ");
    expect_near(values(1), cases[k].want);
    EXPECT_EQ(vp.legend_Y.text, cases[k].legend) << "never nested";
  }
}

TEST_F(VantorScales, NegativePointRefusesTheLogScaleAndHiddenPatternsAreTransformed) {
  start();
  vp.Npat = 2;
  put(1, {4.0f, -1.0f});
  put(2, {16.0f});
  vp.trace_pattern(2) = false;
  get_ymin_ymax();
  // The answer is prepared before the call, since the box opens while log_y_scale() is running.
  drv::answer_button("Vantor message: From linear to LOG scale:", 1);
  log_y_scale("no_plot ");
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().message,
            " >> At least one point has a negative Y value: LOG(Y) can not be calculated !");
  EXPECT_EQ(drv::prompts().back().title, "Vantor message: From linear to LOG scale:");
  // A refusal leaves both the scale flag and the values as they were, including the 4 that has a
  // logarithm.
  EXPECT_TRUE(vp.scale_Y.linear);
  expect_near(values(1), {4.0f, -1.0f});
  // The square root reaches the hidden pattern too.
  sqrt_y_scale("no_plot ");
  expect_near(values(2), {4.0f});
  // The engine's profile is taken to the log scale whatever its differences.
  linear_y_scale("no_plot ");
  vp.prof_fit_type.Pradex = true;
  // An impossible value, so that the check below can only pass if log_y_scale() has written this
  // point of pattern 3 itself.
  vp.Y(1, 3) = 12345.0f;
  log_y_scale("no_plot ");
  EXPECT_TRUE(vp.scale_Y.log);
  // With an engine profile the -1 is not refused: it becomes 0, like the tiny values of the table.
  expect_near(values(1), {std::log(4.0f), 0.0f});
  // The difference is taken between the values already in log scale, ln 4 - ln 16, and then
  // lowered by the offset.
  EXPECT_FLOAT_EQ(vp.Y(1, 3), vp.Y(1, 1) - vp.Y(1, 2) - vp.PRF_decalage_difference)
      << "the difference curve placed again";
}

TEST_F(VantorScales, ValuesLeftBeyondAShorterPatternDoNotRefuseTheLogScale) {
  start();
  vp.Npat = 1;
  put(1, {5.0f, 6.0f, -7.0f, -8.0f});  // an earlier, longer file
  vp.nombre_de_points(1) = 2;           // the file read after it
  // Npat is 1, so pattern 2 is outside the patterns in use and its negative value must not count.
  vp.Y(1, 2) = -3.0f;                   // an unused slot
  get_ymin_ymax();
  // With two points in use the extrema are 5 and 6; had the old slots counted, the minimum would
  // be -8. The zoom limit follows the same minimum.
  EXPECT_FLOAT_EQ(vp.Ymini, 5.0f);
  EXPECT_FLOAT_EQ(vp.Ymaxi, 6.0f);
  EXPECT_FLOAT_EQ(vp.user_zoom_ymin, 5.0f);
  log_y_scale("no_plot ");
  EXPECT_TRUE(vp.scale_Y.log);
  expect_near(values(1), {std::log(5.0f), std::log(6.0f)});
  EXPECT_FLOAT_EQ(vp.Y(3, 1), -7.0f) << "beyond the points: untouched";
}

TEST_F(VantorScales, ARoutineCalledInItsOwnScaleChangesNothing) {
  start();
  vp.Npat = 1;
  put(1, {100.0f, 1000.0f});
  get_ymin_ymax();
  // The default scale and the remembered one, both logarithmic.
  log_y_scale("no_plot ");
  // A second logarithm would turn 100 into ln(4.605) = 1.527, so the unchanged 4.605 shows that
  // the repeated call did nothing.
  log_y_scale("no_plot ");
  expect_near(values(1), {std::log(100.0f), std::log(1000.0f)});
  // The first turn starts from the log scale and the second from the root, so each routine is
  // first called from a foreign scale and then from its own.
  for (Scale_Routine r : {sqrt_y_scale, y_q2_scale}) {
    r("no_plot ");
    const std::vector<float> once = values(1);
    r("no_plot ");
    expect_near(values(1), once);
  }
}

TEST_F(VantorScales, TheMenuCommandsChangeTheScaleAndRedraw) {
  start();
  const int core = rw::kit_window(open_main_window());
  drv::resize_window(core, 800, 600);
  const std::string name = dir->file("gauss.xy");
  write_file(name, gaussian_pattern());
  // lecture_fichier() takes its file name and format from the store and reports through
  // Lecture_ok, so both are set before the call.
  vp.current_file_name = name;
  vp.Num_file_format = 1;
  lecture_fichier();
  ASSERT_TRUE(vp.Lecture_ok);
  dessin();
  // The linear maximum, kept because the later expectations are all computed from it.
  const float top = vp.Ymaxi;
  EXPECT_TRUE(command(304));
  EXPECT_TRUE(vp.scale_Y.sqrt);
  EXPECT_NEAR(vp.Ymaxi, std::sqrt(top), 1.0e-2f);
  EXPECT_TRUE(command(303));
  EXPECT_TRUE(vp.scale_Y.log);
  // The command came while the root was on. A logarithm of the root would give half of ln(top), so
  // this also shows the return to linear in between.
  EXPECT_NEAR(vp.Ymaxi, std::log(top), 1.0e-3f);
  EXPECT_TRUE(command(305)) << "outside Q space: nothing";
  EXPECT_TRUE(vp.scale_Y.log);
  // With X_space at 2 the same command 305 now takes effect.
  vp.X_space = 2;
  EXPECT_TRUE(command(305));
  EXPECT_TRUE(vp.scale_Y.yq2);
  EXPECT_TRUE(command(302));
  EXPECT_TRUE(vp.scale_Y.linear);
  // The tolerance is wide because the values have been through several transformations in single
  // precision.
  EXPECT_NEAR(vp.Ymaxi, top, 1.0f);
}

// ---- fonts and positions

TEST_F(VantorScales, AFontLineIsWrittenAndReadBackInOneForm) {
  start();
  // The four flags stand for italic, underline, strikeout and bold, in the order of the columns in
  // the title line.
  vp.legend_main.font = rw::select_font("Arial", 12, false, false, false, true);
  // This name has 21 characters, one more than the face column holds, so its "!" is lost in the
  // written line.
  vp.grad_Y.font = rw::select_font("A Face Of Twenty-One!", 9, true, true, false, false);
  std::ostringstream out;
  write_text_fonts(out, "set");
  std::istringstream in(out.str());
  std::string blank, title, main_line, line;
  std::getline(in, blank);
  std::getline(in, title);
  std::getline(in, main_line);
  EXPECT_EQ(blank, "");
  EXPECT_EQ(title, "[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold");
  // The face fills 20 columns (5 + 15 here), five blanks follow, the size takes three columns, and
  // each flag comes after ten blanks.
  EXPECT_EQ(main_line, " main title   :  Arial" + std::string(15, ' ') + "     " + " 12" + std::string(10, ' ') + "F" +
                           std::string(10, ' ') + "F" + std::string(10, ' ') + "F" + std::string(10, ' ') + "T");
  int font = 0;
  read_font_params(main_line, font);
  rw::Font_Data d;
  ASSERT_TRUE(rw::get_font_data(font, d));
  EXPECT_EQ(d.name, "Arial");
  EXPECT_EQ(d.size, 12);
  EXPECT_TRUE(d.bold);
  EXPECT_FALSE(d.italic || d.underline || d.strikeout);
  // Three other font lines stand between the main title and the Y graduations.
  for (int k = 0; k < 3; ++k) std::getline(in, line);
  std::getline(in, line);  // the Y graduations
  EXPECT_EQ(line.substr(0, 42), " Y graduations:  A Face Of Twenty-One     ") << "the face in 20 columns";
  read_font_params(line, font);
  ASSERT_TRUE(rw::get_font_data(font, d));
  EXPECT_EQ(d.name, "A Face Of Twenty-One");
  EXPECT_TRUE(d.italic && d.underline);
  // Lower-case flags are false; a blank description or a damaged size keeps
  // the font.
  const auto font_line = [](const std::string& size, const std::string& flags) {
    // The same column layout as the written lines: "Courier" and 13 blanks make the 20 columns of
    // the face.
    std::string line = " file name    :  Courier" + std::string(13, ' ') + "     " + size;
    for (char f : flags) line += std::string(10, ' ') + f;
    return line;
  };
  read_font_params(font_line(" 11", "tttt"), font);
  ASSERT_TRUE(rw::get_font_data(font, d));
  EXPECT_EQ(d.name, "Courier");
  EXPECT_EQ(d.size, 11);
  EXPECT_FALSE(d.italic || d.underline || d.strikeout || d.bold);
  const int kept = font;
  read_font_params(" file name    :   ", font);
  EXPECT_EQ(font, kept);
  // One bad field rejects the whole description: the handle stays as it was, although face and
  // flags are readable.
  read_font_params(font_line("abc", "FFFF"), font);
  EXPECT_EQ(font, kept);
  // The other forms' title lines.
  std::ostringstream jzx;
  write_text_fonts(jzx, "jzx");
  EXPECT_EQ(jzx.str().substr(0, 14), "[TEXT FONTS]: ");
}

TEST_F(VantorScales, TheGraphicsFontBlockNamesSymbolForThe2ThetaLegend) {
  start();
  // The legend text itself selects the Symbol face; the end of the test puts another text here and
  // the face disappears.
  vp.legend_X.text = vp.legend_2theta;
  struct Case {
    bool indices, positions, hkl_line;
  };
  // Either flag alone is enough for the (hkl) line; it is missing only when both are off.
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    vp.indices_hkl.write = c.indices;
    vp.write_position = c.positions;
    std::ostringstream out;
    write_text_fonts(out, "pgf");
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, 13), "# TEXT FONTS:");
    EXPECT_NE(text.find("#      X LEGEND:  Symbol              "), std::string::npos);
    EXPECT_EQ(text.find("# (hkl) INDICES:  ") != std::string::npos, c.hkl_line);
    EXPECT_NE(text.find("#  DIALOG BOXES:  "), std::string::npos);
  }
  vp.legend_X.text = "Q (A-1)";
  std::ostringstream out;
  write_text_fonts(out, "pgf");
  EXPECT_EQ(out.str().find("Symbol"), std::string::npos);
}

TEST_F(VantorScales, LegendPositionLinesAsATable) {
  start();
  struct Case {
    std::string line;
    bool ok;
    float x, y, angle;
  };
  // Two numbers out of three are a failure, and even the readable ones are not stored. Nothing
  // after the label is accepted and keeps the three values.
  const std::vector<Case> cases = {
      {" X legend: (x, y, angle): 0.45 0.95 0.", true, 0.45f, 0.95f, 0.0f},
      {" X legend: 0.45 0.95", false, 1.0f, 2.0f, 3.0f},
      {" X legend:   ", true, 1.0f, 2.0f, 3.0f},
      {" X legend: a b c", false, 1.0f, 2.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream in(c.line + "\n");
    // Start values that differ from those in the lines, so that an untouched variable can be told
    // from one that was read.
    float x = 1.0f, y = 2.0f, angle = 3.0f;
    bool ok = true;
    read_legende_positions(in, x, y, angle, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    EXPECT_FLOAT_EQ(angle, c.angle);
  }
  // A stream with no line at all differs from a blank description: it clears ok.
  std::istringstream empty;
  float x = 1.0f, y = 2.0f, angle = 3.0f;
  bool ok = true;
  read_legende_positions(empty, x, y, angle, ok);
  EXPECT_FALSE(ok) << "the end of the file";
}
