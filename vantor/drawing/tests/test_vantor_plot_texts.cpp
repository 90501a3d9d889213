// The texts inside the plot, read back from the window's recorded drawing at
// the places worked out by hand: the legends and the title, the file-name
// block and the reflection labels.
#include <cmath>
#include <optional>

#include "pattern_loader.h"
#include "screen_drawing.h"
#include "vantor_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// The shape number by which texts() tells text items from the other recorded shapes; the
// sample-line check further down looks for shape 1 instead.
constexpr int TEXT = 7;

// Fixture whose tests share one sequence: start(), one or more load() calls, changes to vp, then
// dessin(), and only then a look at the recording. The lookups read what was last recorded, so a
// setting changed without a new dessin() is not seen. Recorded positions are fractions of the
// window, x to the right and y downwards.
class VantorPlotTexts : public Started_Test {
 protected:
  int core = 0;
  // Must come before load() and the lookups: it opens the main window whose number, kept in core,
  // texts() passes to drawn_items().
  void start() {
    start_in("texts", "[OPTIONS]\n");
    vp.run_Vantor_by_command_line = true;
    core = rw::kit_window(open_main_window());
    drv::resize_window(core, 800, 600);
  }
  // Each call adds a pattern, numbered in the order of loading. A failed ASSERT_TRUE here leaves
  // only this helper, and the test body carries on.
  void load(const std::string& name) {
    write_file(dir->file(name), gaussian_pattern());
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok);
  }
  // The texts drawn, with their top-left corners.
  std::vector<drv::Drawn_Item> texts() const {
    std::vector<drv::Drawn_Item> out;
    for (const drv::Drawn_Item& i : drv::drawn_items(core))
      if (i.shape == TEXT) out.push_back(i);
    return out;
  }
  // Compares the whole string, so an index that is part of a joined label is not found on its own.
  // The first match is returned as a copy, since texts() builds a temporary list.
  std::optional<drv::Drawn_Item> text(const std::string& t) const {
    for (const drv::Drawn_Item& i : texts())
      if (i.text == t) return i;
    return std::nullopt;
  }
  // Reflections after pattern 1, as a reflection file leaves them.
  void reflections(const std::vector<std::pair<float, std::string>>& list) {
    // The reflections sit in the column after the plotted patterns. With one pattern loaded that
    // is column 2, which the label test reads back as vp.Y(1, 2).
    const int r = vp.nb_pattern_to_plot + 1;
    for (std::size_t k = 0; k < list.size(); ++k) {
      vp.X(static_cast<int>(k) + 1, r) = list[k].first;
      // Starts each entry from its defaults, so a test that needs another i_wave or i_phase has to
      // set it after this call.
      vp.H_ref(static_cast<int>(k) + 1) = H_Ref_Type{};
      vp.H_ref(static_cast<int>(k) + 1).hkl = list[k].second;
    }
    vp.nombre_de_points(r) = static_cast<int>(list.size());
    vp.reflexion_file = true;
    vp.indices_hkl.write = true;
  }
  // The top of the observed curve around a reflection, as the labels take it.
  static float top_near(float x) {
    // Starting at 2 keeps j - 1 valid. The search stops at the first point beyond x, or at the
    // last point if none is, and the top is the highest of that point and the two before it. With
    // j = 2 the candidates are points 1 and 0, and the guard drops 0.
    int j = 2;
    while (j < vp.nombre_de_points(1) && !(vp.X(j, 1) > x)) ++j;
    float top = static_cast<float>(vp.Y(j, 1));
    for (int k : {j - 1, j - 2})
      if (k >= 1) top = std::max(top, static_cast<float>(vp.Y(k, 1)));
    return top;
  }
};

// The tolerance is a fraction of the window: 0.0001 of 800 pixels is 0.08 pixel.
bool near(float a, float b) { return std::fabs(a - b) <= 1.0e-4f; }

}  // namespace

TEST_F(VantorPlotTexts, TheStandardLegendsAndTheCentredTitle) {
  start();
  load("gauss.xy");
  vp.legend_main.text = "A centred title";
  // A value of -1 means that the title has no x of its own; the 0.3 set near the end replaces the
  // centring.
  vp.legend_main.position_X = -1.0f;
  vp.legend_Y.text = "Counts  ";
  struct Case {
    std::string stored, drawn;
  };
  // The first three legends are stored in one form and drawn in another, while a free text such as
  // the energy one is drawn as typed.
  for (const Case& c : std::vector<Case>{{vp.legend_2theta, "2\xCE\xB8 (\xC2\xB0)"},
                                         {vp.legend_tof, "t.o.f. (\xCE\xBC sec.)"},
                                         {vp.legend_stl, "sin\xCE\xB8 /\xCE\xBB (\xC3\x85-1)"},
                                         {"Energy (keV)", "Energy (keV)"}}) {
    SCOPED_TRACE(c.drawn);
    vp.legend_X.text = c.stored;
    dessin();
    std::optional<drv::Drawn_Item> x = text(c.drawn);
    ASSERT_NE(x, std::nullopt);
    EXPECT_TRUE(near(x->points[0][0], vp.legend_X.position_X));
    EXPECT_TRUE(near(x->points[0][1], vp.legend_X.position_Y));
    EXPECT_EQ(x->colour, vp.legend_X.color);
  }
  // The stored legend ends in two blanks, which are not drawn.
  std::optional<drv::Drawn_Item> y = text("Counts");
  ASSERT_NE(y, std::nullopt);
  EXPECT_TRUE(near(y->points[0][0], vp.legend_Y.position_X));
  // The title without its x: centred on the drawing area.
  std::optional<drv::Drawn_Item> title = text("A centred title");
  ASSERT_NE(title, std::nullopt);
  rw::Paint p;
  p.handle = menu_module().fenetre_principale;
  rw::use_font(p, vp.legend_main.font, 0.0f);
  const float width = rw::get_text_extent(p, "A centred title");
  // With a width of 0 the centring check below would only ask for a title that starts at 0.5.
  EXPECT_GT(width, 0.05f);
  EXPECT_NEAR(title->points[0][0], 0.5f - width / 2.0f, 1.0e-3f);
  EXPECT_TRUE(near(title->points[0][1], vp.legend_main.position_Y));
  vp.legend_main.position_X = 0.3f;
  dessin();
  // text() gives the first match, so this also shows that dessin() replaces the earlier recording:
  // the centred title would otherwise be found first.
  EXPECT_TRUE(near(text("A centred title")->points[0][0], 0.3f));
}

TEST_F(VantorPlotTexts, TheFileNamesOfTheShownPatterns) {
  start();
  load("a.xy");
  load("b.xy");
  load("c.xy");
  vp.trace_pattern(2) = false;
  vp.legend_filename.position_X = 0.7f;
  vp.legend_filename.position_Y = 0.25f;
  dessin();
  std::optional<drv::Drawn_Item> a = text("a.xy");
  std::optional<drv::Drawn_Item> c = text("c.xy");
  ASSERT_NE(a, std::nullopt);
  ASSERT_NE(c, std::nullopt);
  EXPECT_EQ(text("b.xy"), std::nullopt) << "a hidden pattern has no line";
  EXPECT_TRUE(near(a->points[0][0], 0.7f));
  EXPECT_TRUE(near(a->points[0][1], 0.25f));
  // Lines are 0.035 apart. The hidden b.xy takes up none, so c.xy comes at 0.25 + 0.035; with a
  // line for b.xy it would be at 0.32.
  EXPECT_TRUE(near(c->points[0][1], 0.285f));
  EXPECT_EQ(a->colour, vp.set_pattern(1).color);
  EXPECT_EQ(c->colour, vp.set_pattern(3).color);
  for (const drv::Drawn_Item& i : texts()) EXPECT_NE(i.text.back(), ':') << "no header for data files";
  // The sample's line of pattern 1: 0.03 long, centred 0.04 left of the
  // name and 0.015 below its top.
  bool sample = false;
  // Centre 0.7 - 0.04 = 0.66, half a length of 0.015 to either side gives 0.645 and 0.675, and the
  // height is 0.25 + 0.015 = 0.265.
  for (const drv::Drawn_Item& i : drv::drawn_items(core))
    sample = sample || (i.shape == 1 && i.points.size() == 2 && near(i.points[0][0], 0.645f) &&
                        near(i.points[1][0], 0.675f) && near(i.points[0][1], 0.265f));
  // The sample is judged only for a style from 1 to 3; any other value ends the test here.
  ASSERT_GE(vp.set_pattern(1).style, 1);
  ASSERT_LE(vp.set_pattern(1).style, 3);
  EXPECT_TRUE(sample);
  // A pattern named "_" keeps its line empty; a profile's name heads the block.
  vp.data_file(1).name = "_";
  vp.file_type.RIETVELD = true;
  vp.PRF_reduit = "run.prf";
  dessin();
  EXPECT_EQ(text("_"), std::nullopt);
  std::optional<drv::Drawn_Item> header = text("run.prf:");
  ASSERT_NE(header, std::nullopt);
  // The header stands one line above the block, 0.25 - 0.035 = 0.215, and 0.025 left of the names.
  EXPECT_TRUE(near(header->points[0][0], 0.675f));
  EXPECT_TRUE(near(header->points[0][1], 0.215f));
  EXPECT_EQ(header->colour, vp.legend_main.color);
  EXPECT_TRUE(near(text("c.xy")->points[0][1], 0.285f)) << "the empty line still counts";
}

TEST_F(VantorPlotTexts, ReflectionLabelsAboveTheCurves) {
  start();
  load("gauss.xy");
  reflections({{30.0f, "(1 0 0)"}, {45.0f, "(1 1 0)"}, {45.0f, "(2 0 0)"}, {60.0f, "(2 1 1)"}, {95.0f, "(3 0 0)"}});
  // Entry 4 is "(2 1 1)" at 60. The assignment follows reflections() because that call resets the
  // entry.
  vp.H_ref(4).i_wave = 2;
  dessin();
  // Two reflections at one place share a label; the second wavelength and a
  // reflection beyond the frame have none.
  EXPECT_NE(text("(1 0 0)"), std::nullopt);
  EXPECT_EQ(text("(1 1 0)"), std::nullopt);
  std::optional<drv::Drawn_Item> both = text("(1 1 0)  (2 0 0)");
  ASSERT_NE(both, std::nullopt);
  EXPECT_EQ(text("(2 0 0)"), std::nullopt);
  EXPECT_EQ(text("(2 1 1)"), std::nullopt);
  EXPECT_EQ(text("(3 0 0)"), std::nullopt);
  std::optional<drv::Drawn_Item> low = text("(1 0 0)");
  const float y30 = window_y(top_near(30.0f));
  EXPECT_TRUE(near(low->points[0][0], window_x(30.0f) - 0.01f));
  EXPECT_TRUE(near(low->points[0][1], y30 - 0.025f));
  // y grows downwards, so the curve's top at 30 lies below the frame's upper edge and the label
  // follows the curve, not the edge.
  EXPECT_GT(y30, vp.cadre.haut);
  EXPECT_EQ(low->colour, vp.indices_hkl.color);
  // Drawing the labels writes the height found for each into the Y column of the reflections; the
  // helper itself fills only X.
  EXPECT_FLOAT_EQ(vp.Y(1, 2), top_near(30.0f)) << "the label's height is kept";
  // The labels show in the picture in their colour, beside their corner.
  vp.indices_hkl.color = rw::rgb(0, 160, 0);
  dessin();
  const std::string png = dir->file("labels.png");
  ASSERT_TRUE(drv::render_canvas_png(core, png));
  tlvr::gui_kit::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, image, error)) << error;
  const std::optional<drv::Drawn_Item> label = text("(1 0 0)");
  ASSERT_NE(label, std::nullopt);
  // Turns the label's corner from window fractions into pixels of the saved picture.
  const int cx = static_cast<int>(label->points[0][0] * static_cast<float>(image.width));
  const int cy = static_cast<int>(label->points[0][1] * static_cast<float>(image.height));
  int green = 0;
  // The search reaches to all sides of the corner, so it does not depend on which way the text
  // runs from there. It shows that the label is painted, not what its letters look like.
  for (int px = cx - 40; px <= cx + 40; ++px)
    for (int py = cy - 60; py <= cy + 60; ++py) green += is_colour(pixel_at(image, px, py), 0, 160, 0, 60) ? 1 : 0;
  EXPECT_GT(green, 5) << "label pixels near (" << cx << ", " << cy << ")";
  // A peak above the frame: the label just below the top edge.
  vp.zoom = true;
  vp.zoom_Ymin = 0.0f;
  vp.zoom_Ymax = 2000.0f;
  dessin();
  both = text("(1 1 0)  (2 0 0)");
  ASSERT_NE(both, std::nullopt);
  // The zoom cuts the peak at 45 off at 2000. The x still follows the reflection, but the height
  // is now taken from 1.2 times the frame's top in place of the curve.
  EXPECT_TRUE(near(both->points[0][0], window_x(45.0f) - 0.01f));
  EXPECT_TRUE(near(both->points[0][1], 1.2f * vp.cadre.haut - 0.025f));
}

TEST_F(VantorPlotTexts, PositionsAndDSpacings) {
  start();
  load("gauss.xy");
  vp.longueur_d_onde(1) = 1.540598f;
  reflections({{30.0f, "(1 0 0)"}, {45.0f, "(1 1 0)"}});
  vp.indices_hkl.write = false;
  vp.write_position = true;
  for (int k = 1; k <= 2; ++k) vp.H_ref(k).i_phase = 1;
  struct Case {
    bool position, d;
    int space;
    float wavelength;
    std::string first, second;
  };
  // The spacing is wavelength / (2 sin(X / 2)): for 30 degrees 1.540598 / (2 x 0.258819) = 2.9762,
  // for 45 degrees 2.0129. Positions are twelve characters wide with four decimals, hence the five
  // leading blanks. The last two cases ask for d but get the position alone, once because X_space
  // is 3 and once because the wavelength is 0.
  for (const Case& c : std::vector<Case>{
           {true, false, 1, 1.540598f, "     30.0000", "     45.0000"},
           {false, true, 1, 1.540598f, " [d = 2.9762 A]", " [d = 2.0129 A]"},
           {true, true, 1, 1.540598f, "     30.0000 [d = 2.9762 A]", "     45.0000 [d = 2.0129 A]"},
           {true, true, 3, 1.540598f, "     30.0000", "     45.0000"},
           {true, true, 1, 0.0f, "     30.0000", "     45.0000"}}) {
    SCOPED_TRACE(c.first);
    vp.write_position_reflexion(1) = c.position;
    vp.write_d_reflexion(1) = c.d;
    vp.X_space = c.space;
    vp.longueur_d_onde(1) = c.wavelength;
    dessin();
    EXPECT_NE(text(c.first), std::nullopt);
    EXPECT_NE(text(c.second), std::nullopt);
  }
  // With the indices: the indices, two blanks and the position.
  vp.X_space = 1;
  vp.longueur_d_onde(1) = 1.540598f;
  vp.indices_hkl.write = true;
  vp.write_position_reflexion(1) = true;
  vp.write_d_reflexion(1) = false;
  dessin();
  // Seven blanks in a row: the two that separate, then the five that pad the position.
  EXPECT_NE(text("(1 0 0)       30.0000"), std::nullopt);
}
