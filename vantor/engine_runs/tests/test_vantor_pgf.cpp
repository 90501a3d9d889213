// The graphics file and its template: a plot written and read back into a
// fresh program with every setting and point, a template that changes only
// the look it carries, the lines read as the layout allows, damaged files
// refused with their file and line and nothing of the plot changed, the save
// commands with their dialogs, and last.pgf at exit.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pattern_loader.h"
#include "small_routines.h"
#include "start_up.h"
#include "graphics_file.h"
#include "screen_drawing.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// The plot as the graphics file holds it: the file written, without its
// date line.
std::string written(const std::string& path) {
  EXPECT_TRUE(write_pgf_file(path, false));
  std::string text = read_file(path);
  const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
  return text.erase(first + 1, second - first);
}

struct Font_Seen {
  std::string name;
  int size = 0;
  bool italic = false, underline = false, strikeout = false, bold = false;
  bool operator==(const Font_Seen&) const = default;
};
Font_Seen font_seen(int font) {
  rw::Font_Data d;
  rw::get_font_data(font, d);
  return {d.name, d.size, d.italic, d.underline, d.strikeout, d.bold};
}

// The settings and features a graphics file saves, as a record to compare.
struct Saved {
  int X_space = 0;
  bool two_theta = false, tof = false, energy = false;
  bool scale[4]{};
  std::string main, x_legend, y_legend;
  std::vector<float> places;
  float zoom[4]{}, grads[4]{};
  bool flags[6]{};
  std::vector<float> regions;
  int grad[4]{};
  bool write[4]{}, grid[2]{};
  float width = 0;
  int tics[9]{};
  bool sigma_bars = false;
  int colours[9]{};
  std::vector<Font_Seen> fonts;
  int npat = 0;
  std::vector<std::vector<float>> points;
  std::vector<std::string> paths, titles;
  std::vector<std::vector<float>> features;
  bool operator==(const Saved&) const = default;
};

Saved saved() {
  Saved s;
  s.X_space = vp.X_space;
  s.two_theta = vp.data_2theta, s.tof = vp.data_tof, s.energy = vp.data_energy;
  s.scale[0] = vp.scale_Y.linear, s.scale[1] = vp.scale_Y.sqrt, s.scale[2] = vp.scale_Y.log,
  s.scale[3] = vp.scale_Y.yq2;
  s.main = vp.legend_main.text, s.x_legend = vp.legend_X.text, s.y_legend = vp.legend_Y.text;
  for (const Legend_Record* l : {&vp.legend_X, &vp.legend_Y, &vp.legend_main, &vp.legend_filename})
    s.places.insert(s.places.end(), {l->position_X, l->position_Y, l->rotation});
  s.zoom[0] = vp.zoom_Xmin, s.zoom[1] = vp.zoom_Xmax, s.zoom[2] = vp.zoom_Ymin, s.zoom[3] = vp.zoom_Ymax;
  s.grads[0] = vp.first_grad_X, s.grads[1] = vp.last_grad_X, s.grads[2] = vp.first_grad_Y,
  s.grads[3] = vp.last_grad_Y;
  s.flags[0] = vp.auto_first_grad_X, s.flags[1] = vp.auto_last_grad_X, s.flags[2] = vp.minor_X_tics.extra;
  s.flags[3] = vp.auto_first_grad_Y, s.flags[4] = vp.auto_last_grad_Y, s.flags[5] = vp.minor_Y_tics.extra;
  for (int i = 1; i <= vp.nombre_de_regions_exclues; ++i) s.regions.insert(s.regions.end(), {vp.ALOW(i), vp.AHIGH(i)});
  s.grad[0] = vp.grad_auto_X ? 0 : vp.grad_X.nb, s.grad[1] = vp.grad_auto_Y ? 0 : vp.grad_Y.nb;
  s.grad[2] = vp.X_tics_number, s.grad[3] = vp.Y_tics_number;
  s.write[0] = vp.grad_X.write, s.write[1] = vp.grad_Y.write, s.write[2] = vp.write_neg_grad,
  s.write[3] = vp.legend_filename.write;
  s.grid[0] = vp.grille_X, s.grid[1] = vp.grille_Y;
  s.width = vp.cadre.largeur;
  const int t[9] = {vp.frame_line_thickness, vp.major_X_tics.thickness, vp.major_Y_tics.thickness,
                    vp.minor_X_tics.thickness, vp.minor_Y_tics.thickness, vp.major_X_tics.length,
                    vp.major_Y_tics.length, vp.minor_X_tics.length, vp.minor_Y_tics.length};
  std::copy(t, t + 9, s.tics);
  s.sigma_bars = vp.trace_sigma;
  const int c[9] = {vp.legend_main.color, vp.legend_X.color, vp.legend_Y.color, vp.grad_X.color, vp.grad_Y.color,
                    vp.back_screen_color, vp.back_text_color, vp.back_plot_color, vp.frame_color};
  std::copy(c, c + 9, s.colours);
  for (int f : {vp.legend_main.font, vp.legend_X.font, vp.legend_Y.font, vp.grad_X.font, vp.grad_Y.font,
                vp.legend_filename.font})
    s.fonts.push_back(font_seen(f));
  s.npat = vp.Npat;
  const std::string directory = vp.data_directory;
  for (int p = 1; p <= vp.Npat; ++p) {
    std::vector<float> v;
    for (int i = 1; i <= vp.nombre_de_points(p); ++i)
      v.insert(v.end(), {static_cast<float>(vp.X(i, p)), static_cast<float>(vp.Y(i, p))});
    s.points.push_back(v);
    s.paths.push_back(vp.data_file(p).path);
    s.titles.push_back(vp.data_file(p).name);
    get_plot_features(p);
    s.features.push_back({static_cast<float>(vp.current_type), vp.current_size,
                          static_cast<float>(vp.current_color), static_cast<float>(vp.current_style),
                          static_cast<float>(vp.current_pen_width)});
  }
  vp.data_directory = directory;
  return s;
}

class VantorGraphicsFile : public Started_Test {
 protected:
  void start() { start_in("pgf", "[OPTIONS]\n"); }
  static bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  void load(const std::vector<std::string>& names, int points = 60) {
    for (const std::string& name : names) {
      write_file(dir->file(name), gaussian_pattern(false, points));
      vp.current_file_name = dir->file(name);
      vp.Num_file_format = 1;
      lecture_fichier();
      ASSERT_TRUE(vp.Lecture_ok) << name;
    }
  }
  // The two curves of a plot with every setting away from its default.
  void custom_plot() {
    load({"a.xy", "b b.xy"});
    vp.data_file(2).name = "second, curve";
    vp.legend_main.text = "Two curves: a and b";
    vp.legend_X.text = vp.legend_2theta;
    vp.legend_Y.text = "Counts (a.u.)";
    vp.legend_X.position_X = 0.45f, vp.legend_X.position_Y = 0.93f;
    vp.legend_Y.position_X = 0.05f, vp.legend_Y.rotation = 90.0f;
    vp.legend_main.position_X = 0.25f, vp.legend_main.position_Y = 0.05f, vp.legend_main.rotation = 5.5f;
    vp.legend_filename.position_X = 0.625f, vp.legend_filename.position_Y = 0.25f;
    vp.scale_Y = Y_Scale_Record{false, false, true, false};
    vp.zoom_Xmin = 12.5f, vp.zoom_Xmax = 75.25f, vp.zoom_Ymin = -50.0f, vp.zoom_Ymax = 15000.0f;
    vp.borne_inf_x = 15.0f, vp.borne_sup_x = 75.0f, vp.borne_inf_y = 0.0f, vp.borne_sup_y = 15000.0f;
    vp.auto_first_grad_X = false, vp.minor_Y_tics.extra = true, vp.auto_last_grad_Y = false;
    vp.nombre_de_regions_exclues = 1;
    vp.ALOW(1) = 40.5f, vp.AHIGH(1) = 42.25f;
    vp.grad_auto_X = false, vp.grad_X.nb = 6, vp.X_tics_number = 4, vp.Y_tics_number = 2;
    vp.write_neg_grad = false, vp.legend_filename.write = false;
    vp.grille_X = true;
    vp.cadre.largeur = 0.6f, vp.frame_line_thickness = 2, vp.major_Y_tics.length = 7, vp.minor_X_tics.thickness = 2;
    vp.trace_sigma = false;
    int k = 0;
    for (int* c : {&vp.legend_main.color, &vp.legend_X.color, &vp.legend_Y.color, &vp.grad_X.color,
                   &vp.grad_Y.color, &vp.back_screen_color, &vp.back_text_color, &vp.back_plot_color,
                   &vp.frame_color})
      *c = 10 + 256 * (20 * ++k) + 65536 * 3;
    vp.legend_main.font = rw::select_font("Courier New", 14, true, false, false, true);
    vp.legend_X.font = rw::select_font("Times New Roman", 11, false, true, false, false);
    vp.grad_Y.font = rw::select_font("Arial", 9, false, false, true, false);
    vp.pattern(1) = Pattern_Features_Type{255, 3, 1.5f, 2, 3};
    vp.pattern(2) = Pattern_Features_Type{65280, 0, 0.0f, 1, 1};
    vp.modif_pattern_color = vp.modif_pattern_marker = vp.modif_pattern_style = vp.modif_pattern_pen_width = true;
  }
  bool read(const std::string& text, const std::string& mode = "PGF") {
    write_file(dir->file("in.pgf"), text);
    vp.current_file_name = dir->file("in.pgf");
    vp.scroll_name(SCROLL_TEMPLATE) = dir->file("in.pgf");
    lecture_fichier_pgf(mode);
    return vp.Lecture_ok;
  }
};

// A small graphics file: the head lines given, then the blocks given.
std::string pgf(const std::string& head, const std::string& blocks) { return head + blocks + "# END OF FILE\n"; }
const std::string BLOCK = "# >>>>>>>> PATTERN #:      1\n#  NUMBER OF POINTS :          3\n#   DATA: X Y \n"
                          "     10.0000000      1.0000000\n     11.0000000      2.0000000\n"
                          "     12.0000000      4.0000000\n";

}  // namespace

TEST_F(VantorGraphicsFile, APlotWrittenAndReadBackIntoAFreshProgramIsTheSame) {
  start();
  custom_plot();
  const Saved before = saved();
  const std::string path = dir->file("plot.PGF");
  const std::string text = written(path);
  // The 2theta legend in the form of the Symbol typeface, the excluded
  // region, the Y scale and the data heads.
  EXPECT_NE(text.find("# X LEGEND TEXT   : 2q (\xB0)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#      X LEGEND:  Symbol              "), std::string::npos);
  EXPECT_NE(text.find("# NUMBER OF EXCLUDED REGIONS:   1\n#        EXCLUDED REGION  1:        40.50000       42.25000\n"),
            std::string::npos);
  EXPECT_NE(text.find("# Y SCALE:         LOG\n"), std::string::npos);
  EXPECT_NE(text.find("#        FILE NAME  : \"" + dir->file("b b.xy") + "\"\n"), std::string::npos);
  EXPECT_NE(text.find("#  NUMBER OF POINTS :         60\n#            MARKER :      3\n"), std::string::npos);
  // Each curve with its own sigmas (counting sigmas of a two-column file).
  EXPECT_NE(text.find("#   DATA: X Y SIGY\n     10.0000000    100.0000000     10.0000000\n"), std::string::npos);
  EXPECT_EQ(text.rfind("# END OF FILE\n"), text.size() - 14);

  // A fresh program, every saved value changed, then the file read back.
  const std::string file_text = read_file(path);
  start();
  write_file(path, file_text);
  vp.legend_X.font = rw::select_font("Arial", 8);
  load({"other.xy"}, 10);
  ASSERT_FALSE(saved() == before);
  vp.current_file_name = path;
  drv::answer_button("Vantor message: ERROR in file " + path, 1);
  lecture_fichier_pgf("PGF");
  ASSERT_TRUE(vp.Lecture_ok) << drv::prompts().back().message;
  const Saved after = saved();
  EXPECT_EQ(after.x_legend, before.x_legend);
  // The X legend's face is written "Symbol" (the 2theta legend): it keeps
  // the face it has in the program; its size and flags come back.
  EXPECT_EQ(after.fonts[1].name, "Arial");
  Saved expected = before;
  expected.fonts[1].name = "Arial";
  EXPECT_EQ(after.fonts, expected.fonts);
  EXPECT_EQ(after.points, before.points);
  EXPECT_EQ(after.paths, before.paths);
  EXPECT_EQ(after.titles, before.titles);
  EXPECT_EQ(after.features, before.features);
  EXPECT_EQ(after.regions, std::vector<float>({40.5f, 42.25f}));
  // The graduations in use come back as the first and last graduations.
  EXPECT_EQ(vp.first_grad_X, 15.0f);
  EXPECT_EQ(vp.last_grad_Y, 15000.0f);
  expected.grads[0] = 15.0f, expected.grads[1] = 75.0f, expected.grads[2] = 0.0f, expected.grads[3] = 15000.0f;
  EXPECT_TRUE(after == expected);
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  EXPECT_TRUE(vp.zoom);
  EXPECT_EQ(vp.user_zoom_xmax, 75.25f);
  // Written again, the file is the same.
  vp.borne_inf_x = vp.first_grad_X, vp.borne_sup_x = vp.last_grad_X;
  vp.borne_inf_y = vp.first_grad_Y, vp.borne_sup_y = vp.last_grad_Y;
  EXPECT_EQ(written(dir->file("again.PGF")), text);
}

TEST_F(VantorGraphicsFile, ErrorBarsLabelsAndRangesFromThePoints) {
  start();
  // One curve with its error bars: its sigmas are written and read back.
  load({"a.xy"}, 5);
  vp.trace_sigma = true;
  vp.sigY(3, 1) = 2.5f;
  const std::string text = written(dir->file("s.PGF"));
  EXPECT_NE(text.find("#   DATA: X Y SIGY\n"), std::string::npos);
  EXPECT_EQ(text.find("EXCLUDED"), std::string::npos) << "no region, no region lines";
  vp.sigY(3, 1) = 0.0f;
  vp.current_file_name = dir->file("s.PGF");
  lecture_fichier_pgf("PGF");
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.sigY(3, 1), 2.5f);
  EXPECT_TRUE(vp.sigma(1));
  // A labelled block: the labels after the second word, the block kept as
  // the pattern of the labels; TEXT shows them, COMM does not.
  for (const char* head : {"TEXT", "COMMENT"}) {
    ASSERT_TRUE(read(pgf("# NUMBER OF PATTERNS: 1\n",
                         std::string("# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 2\n#   DATA: X Y ") + head +
                             "\n   20.5  100.0     (1 0 0)   1\n   30.25  50.0     (1 1 0)  2    k1\n")))
        << head;
    EXPECT_EQ(vp.H_ref(1).hkl, "(1 0 0)   1");
    EXPECT_EQ(vp.H_ref(2).hkl, "(1 1 0)  2    k1");
    EXPECT_EQ(vp.X(2, 1), 30.25f);
    EXPECT_TRUE(vp.fichier_pgf_comm);
    EXPECT_EQ(vp.special_pat, 1);
    EXPECT_EQ(vp.indices_hkl.write, std::string(head) == "TEXT");
  }
  // No range in the file, and an inverted one in the store: the extent of
  // the points read.
  vp.zoom_Xmin = 5.0f, vp.zoom_Xmax = 1.0f, vp.zoom_Ymin = 9.0f, vp.zoom_Ymax = 1.0f;
  ASSERT_TRUE(read(pgf("", BLOCK)));
  EXPECT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_EQ(vp.zoom_Xmax, 12.0f);
  EXPECT_EQ(vp.Ymaxi, 4.0f);
  EXPECT_EQ(vp.user_zoom_ymin, 1.0f);
}

TEST_F(VantorGraphicsFile, TheTemplateCarriesTheLookOfEveryCurveOnly) {
  start();
  custom_plot();
  vp.trace_pattern(2) = false;
  const std::string path = dir->file("look.TPL");
  ASSERT_TRUE(write_pgf_file(path, true));
  const std::string tpl = read_file(path);
  const std::string a_path = dir->file("a.xy"), b_path = dir->file("b b.xy");
  EXPECT_EQ(tpl.rfind("# PRF template file created by Vantor:\n", 0), 0u);
  EXPECT_NE(tpl.find("# >>>>>>>> PATTERN #:      2\n"), std::string::npos) << "the hidden curve too";
  for (const char* absent : {"FILE NAME  :", "NUMBER OF POINTS", "DATA:", "100.0000000"})
    EXPECT_EQ(tpl.find(absent), std::string::npos) << absent;
  EXPECT_NE(tpl.find("#            MARKER :      3\n#              SIZE :    1.5\n#          RGBCOLOR : RGB(255,  0,  0)\n"),
            std::string::npos);

  // Another plot of three curves takes it: the curve features of the
  // profile records, the settings of the head and the titles change, and
  // Npat becomes the template's count; the points, the files and the
  // curves' own features stay.
  start();
  write_file(path, tpl);
  load({"c.xy", "d.xy", "e.xy"}, 30);
  vp.X(3, 2) = 123.0f;
  const Saved before = saved();
  std::vector<Pattern_Features_Type> own;
  for (int p = 1; p <= 3; ++p) own.push_back(vp.pattern(p));
  vp.scroll_name(SCROLL_TEMPLATE) = path;
  drv::answer_button("Vantor message: ERROR in file " + path, 1);
  lecture_fichier_pgf("TPL");
  ASSERT_TRUE(vp.Lecture_ok) << drv::prompts().back().message;
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.PRF_pattern(1).marker, 3);
  EXPECT_EQ(vp.PRF_pattern(1).size, 1.5f);
  EXPECT_EQ(vp.PRF_pattern(1).color, 255);
  EXPECT_EQ(vp.PRF_pattern(2).color, 65280);
  EXPECT_FALSE(vp.legend_PRF_filename.write) << "the file-name flag of the template";
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(vp.pattern(p).color, own[static_cast<std::size_t>(p - 1)].color) << p;
    EXPECT_EQ(vp.nombre_de_points(p), 30);
    EXPECT_EQ(vp.data_file(p).path, before.paths[static_cast<std::size_t>(p - 1)]);
  }
  EXPECT_EQ(vp.X(3, 2), 123.0f);
  EXPECT_EQ(vp.Y(15, 3), before.points[2][29]);
  EXPECT_EQ(vp.data_file(2).name, "second, curve");
  EXPECT_EQ(vp.legend_main.text, "Two curves: a and b");
  EXPECT_EQ(vp.cadre.largeur, 0.6f);
}

TEST_F(VantorGraphicsFile, LinesReadAsTheLayoutAllows) {
  start();
  // The frame check: a width outside 0.2 .. 0.8 and tics outside 0 .. 9.
  ASSERT_TRUE(read(pgf("# FRAME FEATURES:  0.90   12    3    3   -1    1    4    4    3    3\n", BLOCK)));
  EXPECT_EQ(vp.cadre.largeur, 0.7f);
  EXPECT_EQ(vp.cadre.largeur_tmp, 0.9f);
  EXPECT_EQ(vp.frame_line_thickness, 3);
  EXPECT_EQ(vp.minor_X_tics.thickness, 1);
  EXPECT_FLOAT_EQ(vp.cadre.gauche, 0.15f);
  // A first block numbered 7 fills slot 1; lines without "#" or with ">"
  // read the same; a title keeps its first word; an integer colour.
  ASSERT_TRUE(read(pgf("X SPACE: 1 1\n>> Y SCALE: sqrt\n# PLOT FRAME COLOR : 65535\n# NUMBER OF PATTERNS: 1\n",
                       "# >>>>>>>> PATTERN #:      7\n#  TITLE : first words\n FORMAT : 9\n" +
                           BLOCK.substr(BLOCK.find('\n') + 1))));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_EQ(vp.Y(3, 1), 4.0f);
  EXPECT_EQ(vp.data_file(1).name, "first");
  EXPECT_EQ(vp.data_file(1).format, 9);
  EXPECT_TRUE(vp.data_tof);
  EXPECT_FALSE(vp.data_2theta);
  EXPECT_TRUE(vp.scale_Y.sqrt);
  EXPECT_FALSE(vp.scale_Y.log);
  EXPECT_EQ(vp.frame_color, 65535);
  EXPECT_EQ(vp.num_file_on_screen, 1);
  // X spaces of the single-crystal and microstructure plots.
  ASSERT_TRUE(read(pgf("# X SPACE: -2\n", BLOCK)));
  EXPECT_TRUE(vp.Flipping_ratio_plot);
  ASSERT_TRUE(read(pgf("# X SPACE: 0 -1\n", BLOCK)));
  EXPECT_TRUE(vp.file_type.MIC);
  EXPECT_TRUE(vp.WHP_plot);
  // A row that does not read is not stored; more than 100 excluded
  // regions keep 100 with a warning.
  std::string regions = "# NUMBER OF EXCLUDED REGIONS: 101\n";
  for (int i = 1; i <= 101; ++i) regions += "#   EXCLUDED REGION " + std::to_string(i) + ": 1.0 2.0\n";
  drv::answer_button("Vantor warning!", 1);
  std::string damaged_row = BLOCK;
  damaged_row.replace(damaged_row.find("11.0000000"), 10, "11.x000000");
  ASSERT_TRUE(read(pgf(regions, damaged_row)));
  EXPECT_EQ(vp.nombre_de_regions_exclues, 100);
  EXPECT_EQ(drv::prompts().back().message, "! 101 excluded regions: only the first 100 are kept !");
  EXPECT_EQ(vp.nombre_de_points(1), 2);
  EXPECT_EQ(vp.Y(2, 1), 4.0f);
  // A row with a value that is no finite number is not stored either.
  for (const std::string bad : {"nan", "inf", "-Infinity", "1e39", "1e400"}) {
    std::string row = BLOCK;
    row.replace(row.find("2.0000000"), 9, bad);
    ASSERT_TRUE(read(pgf("", row))) << bad;
    EXPECT_EQ(vp.nombre_de_points(1), 2) << bad;
    EXPECT_EQ(vp.X(2, 1), 12.0f) << bad;
    EXPECT_EQ(vp.Y(2, 1), 4.0f) << bad;
  }
  // A count above MaxPoints: cut with the warning, the reading goes on.
  vp.MaxPoints = 2;
  drv::answer_button("Vantor message:", 1);
  ASSERT_TRUE(read(pgf("", BLOCK)));
  EXPECT_EQ(vp.nombre_de_points(1), 2);
  EXPECT_EQ(drv::prompts().back().message, "! NPTS = 3. Please increase MaxPoints in \"vantor.set !");
}

TEST_F(VantorGraphicsFile, DamagedFilesAreRefusedWithTheirLineAndChangeNothing) {
  start();
  custom_plot();
  const std::string plot = written(dir->file("before.PGF"));
  const std::string caption = "Vantor message: ERROR in file " + dir->file("in.pgf");
  struct Case {
    std::string text;  // the file; "-" none
    std::string title, message;
  };
  const std::string head = "# X SPACE:  1  0\n# MAIN LEGEND TEXT: changed\n";
  std::string short_block = BLOCK;
  short_block.erase(short_block.rfind("     12.0"));
  std::string blocks16;
  for (int k = 1; k <= 16; ++k) blocks16 += BLOCK;
  for (const Case& c : std::vector<Case>{
           {"-", caption, "! The file cannot be opened !"},
           {"", caption, "! The file is empty !"},
           {head + BLOCK, caption, "! The file ends at line 8 without its END OF FILE line !"},
           {pgf(head, short_block), caption, "! Line 8: the data block of pattern 1 ends before its point 3 of 3 !"},
           {pgf(head + "# GRID (X and Y): 1 x\n", BLOCK), caption, "! Line 3: the value of GRID cannot be read !"},
           {pgf(head + "# X LEGEND COLOR : RGB(1,2\n", BLOCK), caption,
            "! Line 3: the value of X LEGEND COLOR cannot be read !"},
           {pgf(head + "# FRAME FEATURES: 0.7 3 3\n", BLOCK), caption,
            "! Line 3: the value of FRAME FEATURES cannot be read !"},
           // A value that reads as no finite number does not read.
           {pgf(head + "# FRAME FEATURES: nan 3 3 3 1 1 4 4 3 3\n", BLOCK), caption,
            "! Line 3: the value of FRAME FEATURES cannot be read !"},
           {pgf(head + "# X LEGEND POSITION AND ROTATION: 0.5 inf 0.0\n", BLOCK), caption,
            "! Line 3: the value of X LEGEND POSITION AND ROTATION cannot be read !"},
           {pgf(head, "# NUMBER OF EXCLUDED REGIONS: 1\n# EXCLUDED REGION 1: 1 1e400\n"), caption,
            "! Line 4: the value of EXCLUDED REGION 1 cannot be read !"},
           {pgf(head, BLOCK.substr(0, BLOCK.find("#   DATA")) + "#  SIZE : 1e39\n"), caption,
            "! Line 5: the value of SIZE cannot be read !"},
           {pgf(head, "# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : three\n"), caption,
            "! Line 4: the value of NUMBER OF POINTS cannot be read !"},
           {pgf(head, BLOCK.substr(0, BLOCK.find("#   DATA")) + "#  RGBCOLOR : red\n"), caption,
            "! Line 5: the value of RGBCOLOR cannot be read !"},
           {pgf(head, "# NUMBER OF EXCLUDED REGIONS: 2\n# EXCLUDED REGION 1: 1 2\n"), caption,
            "! Line 5: the value of EXCLUDED REGION 2 cannot be read !"},
           {pgf(head, ""), caption, "! Line 3: the file holds no curve block !"},
           {pgf(head, "#  MARKER : 3\n" + BLOCK), "Vantor message: " + dir->file("in.pgf"),
            "PATTERN NUMBER NOT DEFINED !"},
           {pgf(head, "# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 0\n"), "Vantor message: ",
            "! NUMBER OF POINTS = 0 !"},
           {pgf(head, "# >>>>>>>> PATTERN #: 1\n#   DATA: X Y\n 1 2\n"), "Vantor message: " + dir->file("in.pgf"),
            "NUMBER OF POINTS NOT DEFINED !"},
           {pgf(head + "# NUMBER OF PATTERNS: 16\n", BLOCK), "Vantor message: Read PGF file:",
            " !! Increase MaxPoints in " + vp.vantor_file_setup + " to plot all the data files !!"},
           {pgf(head, blocks16), "Vantor message: Read PGF file:",
            " !! Increase MaxPoints in " + vp.vantor_file_setup + " to plot all the data files !!"},
       }) {
    fs::remove(dir->file("in.pgf"));
    drv::answer_button(c.title, 1);
    vp.current_file_name = dir->file("in.pgf");
    if (c.text != "-") write_file(dir->file("in.pgf"), c.text);
    lecture_fichier_pgf("PGF");
    EXPECT_FALSE(vp.Lecture_ok) << c.message;
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().title, c.title) << c.message;
    EXPECT_EQ(drv::prompts().back().message, c.message);
    EXPECT_EQ(vp.Npat, 2) << c.message;
    EXPECT_EQ(written(dir->file("after.PGF")), plot) << "nothing of the plot changed: " << c.message;
  }
}

TEST_F(VantorGraphicsFile, SaveCommandsAndLastPlotAtExit) {
  start();
  load({"a.xy"}, 5);
  const std::string save_title = "Select a file name to save the plot as Vantor graphic file:";
  // A name without extension gets ".PGF", with its box.
  drv::answer_file(save_title, dir->file("saved"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(126));
  EXPECT_EQ(drv::prompts().back().message, "saved.PGF file has been created");
  EXPECT_TRUE(fs::exists(dir->file("saved.PGF")));
  EXPECT_EQ(vp.current_file_name, dir->file("saved.PGF"));
  EXPECT_EQ(vp.scroll_name(SCROLL_PGF), dir->file("saved.PGF"));
  // The template the same with ".TPL"; a name with a "." is kept.
  drv::answer_file("Select a file name to create a PRF template file:", dir->file("look"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(708));
  EXPECT_EQ(drv::prompts().back().message, "look.TPL file has been created");
  EXPECT_EQ(read_file(dir->file("look.TPL")).rfind("# PRF template file created by Vantor:", 0), 0u);
  drv::answer_file(save_title, dir->file("plot.v2"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(126));
  EXPECT_TRUE(fs::exists(dir->file("plot.v2")));
  // Cancelled: nothing written.
  const std::size_t before = std::distance(fs::directory_iterator(dir->path), fs::directory_iterator());
  drv::answer_button(save_title, rw::IDCANCEL);
  EXPECT_TRUE(command(126));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir->path), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(before));
  // A file that cannot be written is reported, and a file already of that
  // name (here a folder) is left as it was, with no scratch file beside it.
  fs::create_directories(dir->file("taken.PGF/inside"));
  for (const std::string& bad : {dir->file("no folder/x.PGF"), dir->file("taken.PGF")}) {
    drv::answer_file(save_title, bad);
    drv::answer_button("Vantor message: ERROR in file " + bad, 1);
    EXPECT_TRUE(command(126));
    EXPECT_EQ(drv::prompts().back().message, "! The file cannot be written !") << bad;
    EXPECT_FALSE(fs::exists(bad + ".part~"));
  }
  EXPECT_TRUE(fs::exists(dir->file("taken.PGF/inside")));
  EXPECT_FALSE(fs::exists(dir->file("no folder")));
  // The open command reads a graphics file back and draws it.
  drv::answer_file("Select a file:", dir->file("saved.PGF"));
  EXPECT_TRUE(command(112));
  EXPECT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 5);
  // At exit: last.pgf in the program's directory, or in the current one
  // when there is none.
  EXPECT_EQ(last_pgf_file(), dir->file("last.pgf"));
  save_as_pgf("last");
  EXPECT_EQ(read_file(dir->file("last.pgf")).rfind("# .PGF (Vantor Graphics file) created by Vantor:", 0), 0u);
  fs::create_directories(dir->file("here"));
  fs::current_path(dir->file("here"));
  vp.vantor_path_name.clear();
  EXPECT_EQ(last_pgf_file(), "last.pgf");
  save_as_pgf("last");
  EXPECT_TRUE(fs::exists(dir->file("here/last.pgf")));
  fs::current_path(dir->path);
}

TEST_F(VantorGraphicsFile, AProfileWithItsReflectionLabelsGetsALabelBlock) {
  start();
  // An engine profile in its four slots: two reflections, of phases 1 and 2,
  // the second on a propagation vector; indices and positions shown, the d
  // of phase 1 too.
  vp.prof_fit_type.Pradex = vp.file_type.RIETVELD = true;
  vp.Npat = vp.nb_pattern_to_plot = 4;
  for (int p = 1; p <= 3; ++p) {
    vp.nombre_de_points(p) = 3;
    for (int i = 1; i <= 3; ++i) vp.X(i, p) = 19.0f + 5.0f * static_cast<float>(i), vp.Y(i, p) = 100.0f * p;
  }
  vp.nombre_de_points(4) = 2;
  vp.X(1, 4) = 20.0f, vp.X(2, 4) = 30.0f, vp.Y(1, 4) = 500.0f, vp.Y(2, 4) = 450.0f;
  vp.H_ref(1).hkl = "(  1  0  0)", vp.H_ref(1).i_phase = 1;
  vp.H_ref(2).hkl = "(  1  1  0)", vp.H_ref(2).i_phase = 2, vp.H_ref(2).i_vk = 1;
  vp.vecteur_k(2, 1) = "k = ( 0.50 0.00 0.00)";
  vp.longueur_d_onde(1) = 1.54056f;
  vp.X_space = 1;
  vp.indices_hkl.write = vp.write_position = true;
  vp.write_position_reflexion(1) = vp.write_d_reflexion(1) = true;
  vp.write_position_reflexion(2) = true, vp.write_d_reflexion(2) = false;
  const std::string text = written(dir->file("labels.PGF"));
  EXPECT_NE(text.find("# NUMBER OF PATTERNS:            5\n"), std::string::npos);
  EXPECT_NE(text.find("#   DATA: X Y COMMENT\n     20.0000000    500.0000000     (  1  0  0)  1\n"
                      "     30.0000000    450.0000000     (  1  1  0)  2    k = ( 0.50 0.00 0.00)\n"),
            std::string::npos)
      << text;
  const float d = 1.54056f / (2.0f * std::sin(20.0f * 3.14159265f / 360.0f));
  const std::string label1 = "(  1  0  0)  1       20.0000 [d = " + adjustl(tlvr::fortran_io::fmt("(F12.4)", d)) + " A]";
  const std::string label2 = "(  1  1  0)  2    k = ( 0.50 0.00 0.00)       30.0000";
  EXPECT_NE(text.find("# >>>>>>>> PATTERN #:      5\n"), std::string::npos);
  EXPECT_NE(text.find("#  NUMBER OF POINTS :          2\n#            MARKER :      0\n#              SIZE :    0.0\n"
                      "#          RGBCOLOR : RGB(  0,  0,  0)\n#             STYLE :      0\n"
                      "#         PEN WIDTH :      0\n#   DATA: X Y TEXT\n     20.0000000    500.0000000     " +
                      label1 + "\n"),
            std::string::npos)
      << text;
  // Read back: five curves, the labels of the last labelled block.
  vp.current_file_name = dir->file("labels.PGF");
  lecture_fichier_pgf("PGF");
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 5);
  EXPECT_EQ(vp.nombre_de_points(5), 2);
  EXPECT_EQ(vp.special_pat, 5);
  EXPECT_EQ(vp.H_ref(1).hkl, label1);
  EXPECT_EQ(vp.H_ref(2).hkl, label2);
  // Written downwards, the label block comes first, numbered 5.
  vp.prof_fit_type.Pradex = true;
  vp.Npat = 4;
  vp.plot_in_positive_order = false;
  const std::string down = written(dir->file("down.PGF"));
  const std::size_t first = down.find("# >>>>>>>> PATTERN #:");
  EXPECT_EQ(down.substr(first, 28), "# >>>>>>>> PATTERN #:      5");
  EXPECT_LT(down.find("#   DATA: X Y TEXT"), down.find("# >>>>>>>> PATTERN #:      4"));
}

TEST_F(VantorGraphicsFile, EveryCutAndEveryDamagedLineLeavesThePlotOrReadsWhole) {
  // The plot of two curves, every box of a failed reading answered.
  const auto fresh = [this] {
    start();
    custom_plot();
    const std::string file = dir->file("in.pgf");
    for (const std::string& title : {"Vantor message: ERROR in file " + file, "Vantor message: " + file,
                                     std::string("Vantor message: "), std::string("Vantor message:"),
                                     std::string("Vantor warning!"), std::string("Vantor WARNING:"),
                                     std::string("Vantor message: Read PGF file:")})
      drv::answer_button(title, 1, true);
    return written(dir->file("before.PGF"));
  };
  const std::string plot = fresh();
  const std::string file = dir->file("in.pgf");
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < plot.size(); ++i)
    if (plot[i] == '\n') ends.push_back(i + 1);
  // Every file cut short lacks its END OF FILE line: refused, plot kept.
  for (std::size_t cut = 0; cut + 1 < ends.size(); cut += 3) {
    vp.current_file_name = file;
    write_file(file, plot.substr(0, ends[cut] - 1));
    lecture_fichier_pgf("PGF");
    EXPECT_FALSE(vp.Lecture_ok) << cut;
    ASSERT_EQ(written(dir->file("after.PGF")), plot) << "cut at line " << cut + 1;
  }
  // A character of each line spoilt: read whole or refused with the plot
  // kept, never a crash.
  int refused = 0;
  for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
    std::string damaged = plot;
    const std::size_t start = k == 0 ? 0 : ends[k - 1];
    damaged[start + (ends[k] - start) / 2] = 'x';
    vp.current_file_name = file;
    write_file(file, damaged);
    lecture_fichier_pgf("PGF");
    if (vp.Lecture_ok) {
      ASSERT_EQ(fresh(), plot);
      continue;
    }
    ++refused;
    ASSERT_EQ(written(dir->file("after.PGF")), plot) << "line " << k + 1;
  }
  EXPECT_GE(refused, 5) << "the head lines spoilt in their numbers";
}
