// The PostScript export: the page and frame geometry of both orientations,
// the header and prologue lines, colours, strings, fonts, tics, markers,
// patterns and reflection labels, and the file rendered by the outside
// interpreter against the screen picture of the same plot.
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "pattern_loader.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "postscript_export.h"
#include "tlvr_system_helpers.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Colours hold red in the lowest byte, then green, then blue, so 255 is pure red and 16777215 has
// all three bytes full.
constexpr int RED = 255, WHITE = 16777215, BLACK = 0;

// A newline at the very end adds no empty line, so the last element is the last line written, and
// an empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// Counts lines that are equal in full, leading and trailing blanks included; a line that merely
// contains the text does not count.
int count(const std::vector<std::string>& lines, const std::string& l) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), l));
}

// Fixture for the export tests. SetUp() opens the window, plain_plot() loads and draws one pattern
// with known colours, and the tests then change vp and split the text of postscript_plot() into
// lines. The export reads the same shared vp as the screen drawing, so whatever a test leaves
// there goes into the next export.
class VantorPostScript : public Reader_Test {
 protected:
  int core = 0;
  void SetUp() override {
    // The base class is set up first, since the start and the window opened below build on it.
    Reader_Test::SetUp();
    start();
    core = rw::kit_window(open_main_window());
    drv::resize_window(core, 800, 600);
    drv::answer_button("Vantor message:", 1, true);
  }
  // A plain plot: white page and plot, black frame, a red line without
  // markers, no legend of file names.
  void plain_plot(int points = 1401, float lift = 0.0f) {
    // When loading fails, the ASSERT ends only this helper and the calling test goes on.
    ASSERT_TRUE(load("gauss.xy", gaussian_pattern(false, points), 1));
    // Lifted, with the first point left at 0 so that the plot starts at 0.
    if (lift != 0.0f)
      for (int i = 2; i <= vp.nombre_de_points(1); ++i) vp.Y(i, 1) += lift;
    // Exact comparison with 0 is enough here, because 0.0f is the default argument and not a
    // computed value.
    if (lift != 0.0f) vp.Y(1, 1) = 0.0f;
    vp.back_screen_color = vp.back_plot_color = WHITE;
    vp.frame_color = BLACK;
    // In this order: red, marker type 0, marker size 0 so that no markers are drawn, line style 1
    // and pen width 2. The width reaches the export halved, as " 1.0 setlinewidth".
    vp.set_pattern(1) = Pattern_Features_Type{RED, 0, 0.0f, 1, 2};
    vp.legend_filename.write = false;
    // Drawn once before any export, because the export works with limits that the drawing leaves
    // in vp. One test relies on this by moving the data afterwards without a new drawing.
    dessin();
  }
};

}  // namespace

TEST_F(VantorPostScript, FrameOfBothOrientationsAndFrameWidths) {
  plain_plot(30);
  struct Case {
    bool landscape;
    float width;
    bool y_labels;
    float x1, y1, x2, y2;
  };
  // In landscape the frame is 520 - 92 = 428 points high, which leaves 92 points above and below
  // on a page of 612. Without Y labels the frame keeps its width of 633 and moves 25 points to the
  // left: 117 becomes 92 and 750 becomes 725.
  for (const Case& c : {Case{true, 0.7f, true, 157, 92, 710, 520}, Case{true, 0.8f, true, 117, 92, 750, 520},
                        Case{true, 0.8f, false, 92, 92, 725, 520}, Case{false, 0.7f, true, 130, 456, 557, 732}}) {
    vp.orientation_paysage = c.landscape;
    vp.cadre.largeur_tmp = c.width;
    vp.grad_Y.write = c.y_labels;
    // The new width and orientation go through dessin() before the export, so that both work from
    // the same frame.
    dessin();
    const std::vector<std::string> l = lines_of(postscript_plot());
    SCOPED_TRACE(std::to_string(c.width) + (c.landscape ? " landscape" : " portrait"));
    EXPECT_FLOAT_EQ(vp.X1PS, c.x1);
    EXPECT_FLOAT_EQ(vp.Y1PS, c.y1);
    EXPECT_FLOAT_EQ(vp.X2PS, c.x2);
    EXPECT_FLOAT_EQ(vp.Y2PS, c.y2);
    // 70 % of the page height: one point more than the frame in portrait.
    EXPECT_FLOAT_EQ(vp.Hauteur_cadre_ps, c.landscape ? 428.0f : 277.0f);
    // The frame's outline, then its closing.
    char move[64];
    std::snprintf(move, sizeof move, " %8.2f %8.2f moveto", c.x1, c.y1);
    // The frame is found by its pen width, written "2 setlinewidth". The curve's width has another
    // form, with a leading blank and a decimal, and is not taken for it.
    const auto frame = std::find(l.begin(), l.end(), "2 setlinewidth");
    ASSERT_NE(frame, l.end());
    // The line after the width moves to the lower left corner; the four lines between it and
    // "closepath" are not compared.
    EXPECT_EQ(*(frame + 1), move);
    EXPECT_EQ(*(frame + 6), "closepath");
    // The scale is in points per unit of X: the frame's width divided by the range of X shown.
    EXPECT_NEAR(vp.coef_gr_X_PS, (c.x2 - c.x1) / (vp.last_X - vp.first_X), 1e-4);
  }
}

TEST_F(VantorPostScript, HeaderOrientationAndPrologueToTheCharacter) {
  plain_plot(30);
  vp.orientation_paysage = true;
  const std::vector<std::string> l = lines_of(postscript_plot());
  // The table below reaches up to l[58], so the size is asserted before any line is read by its
  // index.
  ASSERT_GT(l.size(), 60u);
  EXPECT_EQ(l[0], "%!PS-Adobe-1.0");
  EXPECT_EQ(l[1], "%%Title: Plot file from Vantor");
  // The date and time differ from run to run, so only their form is compared; regex_match has to
  // cover the whole line.
  EXPECT_TRUE(std::regex_match(l[2], std::regex(R"(%%CreationDate: \d\d-\d\d-\d{4}  at \d\d:\d\d:\d\d)"))) << l[2];
  // The expected lines from l[3] onwards. In landscape, "90 rotate" with the shift by -612 takes a
  // point (x, y) to (612 - y, x) on the upright page; without the shift the plot would lie to the
  // left of the paper. The symbolvec codes 301 to 304 are the ones ps_string() writes for accented
  // letters, so table and function have to change together.
  const std::vector<std::string> rest = {"%%Pages: (atend)",
                                         "%%DocumentFonts: (atend)",
                                         "%%BoundingBox: 0  0  612  792                  ",
                                         "%%EndComments",
                                         "%%EndProlog",
                                         "%%Pageresources: (atend)",
                                         "%%landscape orientation",
                                         "90 rotate",
                                         "0.00 -612.00 translate",
                                         " /reencsmalldict 12 dict def",
                                         " /ReEncodeSmall",
                                         "  { reencsmalldict begin",
                                         "    /newcodesandnames exch def",
                                         "    /newfontname exch def",
                                         "    /basefontname exch def",
                                         "    /basefontdict basefontname findfont def",
                                         "    /newfont basefontdict maxlength dict def",
                                         "    basefontdict",
                                         "     { exch dup /FID ne",
                                         "        {dup /Encoding eq",
                                         "         { exch dup length array copy",
                                         "            newfont 3 1 roll put}",
                                         "         {exch newfont 3 1 roll put}",
                                         "         ifelse",
                                         "        }",
                                         "        {pop pop}",
                                         "        ifelse",
                                         "     } forall",
                                         "    newfont /Fontname newfontname put",
                                         "    newcodesandnames aload pop",
                                         "    newcodesandnames length 2 idiv",
                                         "     { newfont /Encoding get 3 1 roll put}",
                                         "     repeat",
                                         "    newfontname newfont definefont pop",
                                         "    end",
                                         "  } def",
                                         " /symbolvec [",
                                         "  8#301 /Aring",
                                         "  8#302 /eacute",
                                         "  8#303 /egrave",
                                         "  8#304 /agrave",
                                         " ] def",
                                         " /Times-Roman /Times-Roman-Symbol symbolvec",
                                         "  ReEncodeSmall",
                                         " /Times-Bold /Times-Roman-Symbol-Bold symbolvec",
                                         "  ReEncodeSmall",
                                         " /Times-Italic /Times-Roman-Symbol-Italic symbolvec",
                                         "  ReEncodeSmall",
                                         " /Times-BoldItalic /Times-Roman-Symbol-BoldItalic symbolvec",
                                         "  ReEncodeSmall",
                                         // The page background of the landscape box.
                                         " 1.00 1.00 1.00  setrgbcolor",
                                         "     0.00     0.00 moveto",
                                         "     0.00   612.00 rlineto",
                                         "   792.00     0.00 rlineto",
                                         "     0.00  -612.00 rlineto",
                                         "  -792.00     0.00 rlineto fill"};
  // k + 3 skips the three lines checked above; the message counts lines from 1, hence k + 4.
  for (std::size_t k = 0; k < rest.size(); ++k) EXPECT_EQ(l[k + 3], rest[k]) << "line " << k + 4;
  // Counted from the end, because the length of the file depends on the plot.
  EXPECT_EQ(l[l.size() - 2], "showpage");
  EXPECT_EQ(l.back(), "%%EOF");
  EXPECT_EQ(count(l, "/Times-Roman-Symbol findfont 12.50 scalefont setfont"), 1);
  vp.orientation_paysage = false;
  const std::vector<std::string> p = lines_of(postscript_plot());
  EXPECT_EQ(p[9], "%%portrait orientation");
  // Portrait has no rotate and translate lines, so the prologue starts at index 10 and not at 12.
  EXPECT_EQ(p[10], " /reencsmalldict 12 dict def");
  // The prologue is 41 lines long, from index 10 to 50. Index 51 sets the background colour and
  // index 52 is the move, which starts at 396, half of 792.
  EXPECT_EQ(p[10 + 41 + 1], "     0.00   396.00 moveto") << "the half page's background";
}

TEST_F(VantorPostScript, ColoursStringsAndFonts) {
  EXPECT_EQ(conversion_jzxcouleur_pscouleur(255), " 1.00 0.00 0.00 ");
  EXPECT_EQ(conversion_jzxcouleur_pscouleur(16777215), " 1.00 1.00 1.00 ");
  // The low byte 128 gives 128 / 255 = 0.50 for red, the next byte 255 gives 1.00 for green, and
  // blue is 0.
  EXPECT_EQ(conversion_jzxcouleur_pscouleur(128 + 256 * 255), " 0.50 1.00 0.00 ");
  EXPECT_EQ(conversion_jzxcouleur_pscouleur(16777216 + 255), " 1.00 0.00 0.00 ") << "a high byte is dropped";
  EXPECT_EQ(conversion_jzxcouleur_pscouleur(-1), " 0.00 0.00 0.00 ") << "components bounded to 0 to 1";
  struct Text_Case {
    std::string text, escaped;
    bool program;
  };
  // Blanks become \040 and parentheses \050 and \051, a backslash is doubled, trailing blanks go
  // and leading ones stay. Accented bytes get the codes of the prologue's symbolvec, such as \302
  // for \xE9. With the last flag true the text already holds PostScript codes, so its backslash is
  // left single and \353 passes through unchanged.
  for (const Text_Case& c : {Text_Case{"Intensit\xE9 (u.a.)", "Intensit\\302\\040\\050u.a.\\051", false},
                             Text_Case{"  Legend   ", "\\040\\040Legend", false},
                             Text_Case{"\xC5 \xE8\xE0\xB0", "\\301\\040\\303\\304\\353", false},
                             Text_Case{"a\\b\\", "a\\\\b\\\\", false},
                             Text_Case{" (\\353)", "\\040\\050\\353\\051", true}})
    EXPECT_EQ(ps_string(c.text, c.program), c.escaped) << c.text;
  struct Font_Case {
    std::string name, verified, standard;
  };
  // Names pass through two steps. The first shortens some of them: "Times New Roman-Bold" loses
  // its bold and becomes "Times", and "Verdana,x" is cut at the comma. The second picks a standard
  // font and keeps the style still in the name, so "Georgia-Italic" gives "Times-Italic" while
  // "Calibri-Bold" ends as plain "Helvetica".
  for (const Font_Case& c : {Font_Case{"Calibri Light", "Arial", "Helvetica"},
                             Font_Case{"Calibri-Bold", "Arial", "Helvetica"},
                             Font_Case{"Times New Roman-Bold", "Times", "Times-Roman"},
                             Font_Case{"Arial-Italic-Bold", "Arial-Italic-Bold", "Helvetica-BoldOblique"},
                             Font_Case{"Courier New-Bold", "Courier", "Courier"},
                             Font_Case{"Georgia-Italic", "Georgia-Italic", "Times-Italic"},
                             Font_Case{"Consolas-Bold", "Consolas-Bold", "Courier-Bold"},
                             Font_Case{"Symbol", "Symbol", "Symbol"}, Font_Case{"Verdana,x", "Verdana", "Helvetica"}}) {
    // verif_ps_font() changes its argument in place, so it gets a copy, and standard_ps_font()
    // then works on the changed name.
    std::string name = c.name;
    verif_ps_font(name);
    EXPECT_EQ(name, c.verified) << c.name;
    EXPECT_EQ(standard_ps_font(name), c.standard) << c.name;
  }
}

TEST_F(VantorPostScript, LegendsTitleAndColourLinesInTheFile) {
  plain_plot(30);
  vp.frame_color = RED;
  vp.legend_Y.text = "Intensit\xE9 (u.a.)";
  vp.legend_Y.font = rw::select_font("Times New Roman", 16, false, false, false, true);
  vp.legend_main.text = "title\\";
  vp.legend_X.text = vp.legend_2theta;
  vp.orientation_paysage = true;
  const std::vector<std::string> l = lines_of(postscript_plot());
  EXPECT_GE(count(l, " 1.00 0.00 0.00  setrgbcolor"), 1);
  // \xE9 comes out as \302, and the string in the file has a blank after its opening parenthesis.
  const auto y = std::find(l.begin(), l.end(), "( Intensit\\302\\040\\050u.a.\\051)  show");
  ASSERT_NE(y, l.end());
  // The Y legend is turned just before it is shown and turned back right after; otherwise the
  // following texts would be written sideways too.
  EXPECT_EQ(*(y - 1), "90 rotate");
  EXPECT_EQ(*(y + 1), "-90 rotate");
  // A size of 16 times 0.75 gives 12.00. The bold is lost on the way because the name is first
  // shortened to "Times".
  EXPECT_EQ(*(y - 3), "/Times-Roman findfont 12.00 scalefont setfont") << "bold Times New Roman is Times, at 0.75";
  // The centred title, its backslash doubled.
  const auto t = std::find(l.begin(), l.end(), "( title\\\\)  ");
  ASSERT_NE(t, l.end());
  // The interpreter measures the title itself: stringwidth leaves a width and a height on the
  // stack, and pop drops the height. The string is therefore put on the stack first and shown only
  // five lines later.
  EXPECT_EQ(*(t + 1), "dup stringwidth pop");
  EXPECT_EQ(*(t + 5), "show");
  // The 2theta legend in its three fonts.
  const auto two = std::find(l.begin(), l.end(), "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont");
  ASSERT_NE(two, l.end());
  EXPECT_EQ(*(two + 1), "( 2)  show");
  EXPECT_EQ(*(two + 2), "/Symbol findfont 15.00 scalefont setfont");
  EXPECT_EQ(*(two + 3), "( q)  show");
  EXPECT_EQ(*(two + 5), "( \\040\\050\\353\\051)  show");
}

TEST_F(VantorPostScript, MinorTicsMarkersAndPatternsOutsideTheFrame) {
  plain_plot(30);
  // One tic per interval means none between the main ones, so the line that sets the minor tics'
  // pen width must be absent.
  vp.X_tics_number = vp.Y_tics_number = 1;
  // Tic labels are switched off for both axes, which leaves the tics themselves to be counted.
  vp.grad_X.write = vp.grad_Y.write = false;
  std::vector<std::string> l = lines_of(postscript_plot());
  EXPECT_EQ(count(l, "1 setlinewidth"), 0) << "no minor tics";
  EXPECT_EQ(count(l, "newpath"), 1) << "the frame's only: a marker size of 0 draws no markers";
  vp.X_tics_number = 0;
  l = lines_of(postscript_plot());
  int empty_runs = 0;
  for (std::size_t k = 0; k + 1 < l.size(); ++k) empty_runs += l[k] == "1 setlinewidth" && l[k + 1] == "stroke";
  // With a tic number of 0, a pen width followed directly by a stroke is expected once for each of
  // the grad_X.nb graduations, with no tic drawn between the two lines.
  EXPECT_EQ(empty_runs, vp.grad_X.nb);
  // A marker of type 2 and size 3 at (100, 200), then style 1's move back.
  vp.pixel_X = 100.0f;
  vp.pixel_Y = 200.0f;
  // The cross reaches 3 points from the centre each way: 100 - 3 = 97 to 103, and 200 - 3 = 197 to
  // 203.
  EXPECT_EQ(postscript_marker(2, 3.0f, 0),
            "    97.00   197.00 moveto\n   103.00   203.00 lineto\nstroke\n"
            "    97.00   203.00 moveto\n   103.00   197.00 lineto\nstroke\n");
  // With the last argument 1 the circle still has no closing move back to the centre, unlike the
  // square below.
  EXPECT_EQ(postscript_marker(4, 3.0f, 1), "   100.00   200.00     3.00 0.00 360.00  arc stroke\n");
  // The filled square starts at 100 - 1 = 99 and 200 - 1 = 199 with sides of 2. The move back to
  // (100, 200) lets the line continue from the point and not from the square's corner.
  EXPECT_EQ(postscript_marker(7, 1.0f, 1),
            "    99.00   199.00 moveto\n     0.00     2.00 rlineto\n     2.00     0.00 rlineto\n"
            "     0.00    -2.00 rlineto\n    -2.00     0.00 rlineto fill\n   100.00   200.00 moveto\nstroke\n");
  // Type 9 gives an empty string.
  EXPECT_EQ(postscript_marker(9, 1.0f, 1), "");
  // A pattern wholly outside the frame writes its width, colour and one stroke.
  vp.orientation_paysage = true;
  // There is no dessin() after the shift, so the frame keeps the limits of the earlier drawing and
  // every point falls outside them.
  for (int i = 1; i <= vp.nombre_de_points(1); ++i) vp.X(i, 1) += 1000.0f;
  l = lines_of(postscript_plot());
  // The last line of the plot area's background: 553 is the landscape frame's width, 710 - 157.
  // The pattern's lines follow it directly, which lets the checks below go by offset.
  const auto area = std::find(l.begin(), l.end(), "  -553.00     0.00 rlineto fill");
  ASSERT_NE(area, l.end());
  EXPECT_EQ(*(area + 1), " 1.0 setlinewidth") << "half the pen width 2";
  EXPECT_EQ(*(area + 2), " 1.00 0.00 0.00  setrgbcolor");
  EXPECT_EQ(*(area + 3), "stroke");
  EXPECT_EQ(*(area + 4), " 0.00 0.00 0.00  setrgbcolor") << "then the frame";
}

TEST_F(VantorPostScript, CoincidentReflectionsShowTheFirstAndLastIndices) {
  plain_plot();
  // The Y legend would write a "90 rotate" of its own and disturb the count of rotated labels
  // below.
  vp.legend_Y.text.clear();
  // The reflections: pattern nb_pattern_to_plot + 1, three at 12.0 and one at 20.0.
  const int r = vp.nb_pattern_to_plot + 1;
  vp.nombre_de_points(r) = 4;
  const float at[] = {12.0f, 12.0f, 12.0f, 20.0f};
  const char* hkl[] = {"1 0 0", "0 1 0", "0 0 1", "1 1 0"};
  // Room for the four entries is made before they are filled through H_ref(i).
  vp.H_ref.allocate(4);
  for (int i = 1; i <= 4; ++i) {
    vp.X(i, r) = at[i - 1];
    vp.Y(i, r) = 0.0f;
    vp.H_ref(i).hkl = hkl[i - 1];
  }
  vp.indices_hkl.write = true;
  const std::vector<std::string> l = lines_of(postscript_plot());
  // Four reflections but two labels, since the three at 12.0 share one.
  EXPECT_EQ(count(l, "90 rotate"), 2);
  // The shared label joins "1 0 0" and "0 0 1" with a single blank and leaves out "0 1 0"; each
  // blank is written as \040.
  EXPECT_EQ(count(l, "( 1\\0400\\0400\\0400\\0400\\0401)  show"), 1) << "first and third";
  EXPECT_EQ(count(l, "( 1\\0401\\0400)  show"), 1);
}

namespace {

// The file rendered by the interpreter at 72 dots per inch (a point a
// pixel) on a 612 x 792 page; false when it reports an error.
bool render(const std::string& file, const std::string& png, std::string& output) {
  // What the interpreter prints goes to a log beside the picture and is handed back in output, so
  // that a failed assertion can show it.
  const std::string log = png + ".log";
  // -dBATCH and -dNOPAUSE let the program end without waiting for a key. -r72 with -g612x792 makes
  // one point one pixel, and -dFIXEDMEDIA keeps that page size whatever the file asks for. The
  // pixel positions in the tests depend on these options.
  const int status = tlvr::system_helpers::run_program(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-g612x792", "-dFIXEDMEDIA",
       "-sOutputFile=" + png, file},
      log);
  output = read_file(log);
  // Both signs of trouble are checked: the exit status and the word "Error" in the printed text.
  return status == 0 && output.find("Error") == std::string::npos;
}

// The first row from the top, in the column, whose pixel is red; -1 none.
int first_red(const tlvr::gui_kit::Rgba_Image& image, int x, int from, int to) {
  // Both ends of the range are searched, and going downwards makes the result the upper edge of
  // the curve in that column.
  for (int y = from; y <= to; ++y)
    if (is_colour(pixel_at(image, x, y), 255, 0, 0, 60)) return y;
  return -1;
}

}  // namespace

TEST_F(VantorPostScript, TheInterpreterPutsFrameAndCurveWhereTheScreenDoes) {
  // The program is started once only to see whether it is there; without it the test is skipped
  // and not failed.
  if (tlvr::system_helpers::run_program({"gs", "--version"}, dir->file("gs.txt")) != 0)
    GTEST_SKIP() << "the PostScript interpreter is not installed";
  plain_plot(1401, 3000.0f);  // the flat part well above the frame's bottom
  vp.legend_main.text = "a title ending in \\";
  vp.orientation_paysage = false;
  const std::string eps = dir->file("plot.EPS");
  write_file(eps, postscript_plot());
  std::string output;
  ASSERT_TRUE(render(eps, dir->file("plot.png"), output)) << output;
  tlvr::gui_kit::Rgba_Image page, screen;
  std::string error;
  ASSERT_TRUE(drv::read_png(dir->file("plot.png"), page, error)) << error;
  ASSERT_EQ(page.width, 612);
  ASSERT_EQ(page.height, 792);
  ASSERT_TRUE(drv::render_canvas_png(core, dir->file("screen.png")));
  ASSERT_TRUE(drv::read_png(dir->file("screen.png"), screen, error)) << error;
  // The frame on the page: (130, 456) to (557, 732) in points, y upwards.
  const int left = 130, right = 557, top = 792 - 732, bottom = 792 - 456;
  // Seven rows from 80 to 302, kept 20 pixels away from the corners so that only the two vertical
  // sides are met.
  for (int y = top + 20; y < bottom - 20; y += 37) {
    EXPECT_TRUE(is_colour(pixel_at(page, left, y), 0, 0, 0, 80)) << y;
    EXPECT_TRUE(is_colour(pixel_at(page, right, y), 0, 0, 0, 80)) << y;
  }
  EXPECT_TRUE(is_colour(pixel_at(page, 300, 200), 255, 255, 255, 10)) << "the plot area is white";
  // The curve: at each tenth of the frame's width, its top in both pictures
  // as a fraction of the frame's height.
  const Frame_Record& c = vp.cadre;
  int compared = 0;
  for (int k = 1; k <= 9; ++k) {
    if (k == 5) continue;  // the peak's steep sides: its top is checked below
    // The same fraction of the frame's width is turned into a column of each picture. For k = 1
    // the page column is 130 + 42 = 172, from 0.1 x 427 = 42.7 cut to a whole number.
    const float u = 0.1f * static_cast<float>(k);
    const int px = left + static_cast<int>(u * static_cast<float>(right - left));
    const int sx = static_cast<int>((c.gauche + u * c.largeur) * static_cast<float>(screen.width));
    // The search stays 3 pixels inside the frame so that its edges are not looked at.
    const int py = first_red(page, px, top + 3, bottom - 3);
    const int sy = first_red(screen, sx, static_cast<int>(c.haut * static_cast<float>(screen.height)) + 3,
                             static_cast<int>(c.bas * static_cast<float>(screen.height)) - 3);
    ASSERT_GE(py, 0) << u;
    ASSERT_GE(sy, 0) << u;
    // Heights are compared as fractions of each frame's height because the two pictures differ in
    // scale. The allowed 0.02 is about 5 of the page's 276 rows.
    const float page_fraction = static_cast<float>(py - top) / static_cast<float>(bottom - top);
    const float screen_fraction = (static_cast<float>(sy) / static_cast<float>(screen.height) - c.haut) / c.hauteur;
    EXPECT_NEAR(page_fraction, screen_fraction, 0.02) << u;
    ++compared;
  }
  // Nine columns less the one skipped.
  EXPECT_EQ(compared, 8);
  // The top of the peak (X = 45) stands where the data put it.
  const int peak_x = left + static_cast<int>((45.0f - vp.first_X) * vp.coef_gr_X_PS + 0.5f);
  const int peak_y = first_red(page, peak_x, top, bottom);
  // 792 - peak_y turns the row back into points from the bottom. The height 15345 includes the
  // 3000 by which the pattern was lifted, and the result may differ by 2.5 points.
  EXPECT_NEAR(792 - peak_y, vp.Y1PS + (15345.0f - vp.first_y) * vp.coef_gr_Y_PS, 2.5);
}

TEST_F(VantorPostScript, LandscapeFromTheMenuAndInBatch) {
  plain_plot();
  // The menu: a name typed without any "." gets ".EPS"; the message and the viewer.
  drv::answer_file("Select a file name to save as PostScript file:", dir->file("plot"));
  vp.orientation_paysage = true;
  std::string offered;
  // Arranged before the export, which fills offered with the question it asks; the string has to
  // outlive that call.
  decline_viewer(offered);
  ASSERT_TRUE(create_postscript_file());
  ASSERT_TRUE(fs::exists(dir->file("plot.EPS")));
  EXPECT_EQ(last_box_message(), "PostScript plot.EPS file has been created");
  EXPECT_EQ(offered, "Launch the PostScript viewer ?");
  // The name is remembered as typed, without the added ".EPS".
  EXPECT_EQ(vp.scroll_name(SCROLL_PS), dir->file("plot"));
  // Cancelled: nothing.
  const std::size_t shown = drv::prompts().size();
  drv::answer("Select a file name to save as PostScript file:",
              [](const drv::Prompt_Info&) { return drv::Prompt_Reply(2); });
  // Cancelling still returns true; false is left for a file that cannot be written.
  ASSERT_TRUE(create_postscript_file());
  EXPECT_EQ(drv::prompts().size(), shown + 1) << "the chooser only";
  // Batch: beside the data file; a name without a dot gives vantor_eps.EPS.
  vp.current_file_name = dir->file("scan.run.dat");
  ASSERT_TRUE(create_postscript_file("CMD"));
  EXPECT_TRUE(fs::exists(dir->file("scan.run.EPS")));
  vp.current_file_name = "nodot";
  ASSERT_TRUE(create_postscript_file("CMD"));
  EXPECT_TRUE(fs::exists(dir->file("vantor_eps.EPS")));
  // A name that cannot be written: its box, false, no file.
  fs::create_directories(dir->file("A.EPS"));
  vp.current_file_name = dir->file("A.dat");
  EXPECT_FALSE(create_postscript_file("CMD"));
  EXPECT_EQ(drv::prompts().back().message, "! Error opening the " + dir->file("A.EPS") + " file !");
  // A plain return, not a skip, so the checks already made above still count as a passed test.
  if (tlvr::system_helpers::run_program({"gs", "--version"}, dir->file("gs.txt")) != 0) return;
  // The landscape page turned: the frame's x runs down the picture, its y across.
  std::string output;
  // Uses the landscape file saved from the menu at the start; the cancelled call and the batch
  // calls wrote nothing over it.
  ASSERT_TRUE(render(dir->file("plot.EPS"), dir->file("landscape.png"), output)) << output;
  tlvr::gui_kit::Rgba_Image page;
  std::string error;
  ASSERT_TRUE(drv::read_png(dir->file("landscape.png"), page, error)) << error;
  // Page point (x, y) is pixel (612 - y, 792 - x) after the turn.
  for (int x = 200; x < 700; x += 50) {
    EXPECT_TRUE(is_colour(pixel_at(page, 612 - 92, 792 - x), 0, 0, 0, 80)) << x << ": bottom edge";
    EXPECT_TRUE(is_colour(pixel_at(page, 612 - 520, 792 - x), 0, 0, 0, 80)) << x << ": top edge";
  }
}
