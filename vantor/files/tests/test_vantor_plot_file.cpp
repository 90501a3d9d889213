// The .jzx plot file: written and read back equal, its lines read as the
// layout allows, damaged files refused with the line they stopped at and the
// store left as it was, and the save and open commands.
#include <sstream>

#include "pattern_loader.h"
#include "plot_file.h"
#include "start_up.h"
#include "screen_drawing.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorPlotFile : public Started_Test {
 protected:
  void start() { start_in("jzx", "[OPTIONS]\n"); }
  static bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  // Three column files loaded as patterns 1 to 3, the second hidden.
  void load_three() {
    for (const char* name : {"a.xy", "b.xy", "c.xy"}) {
      write_file(dir->file(name), gaussian_pattern(false, 200));
      vp.current_file_name = dir->file(name);
      vp.Num_file_format = 1;
      lecture_fichier();
      ASSERT_TRUE(vp.Lecture_ok) << name;
    }
    vp.trace_pattern(2) = false;
    dessin();
  }
  bool read(const std::string& text) {
    write_file(dir->file("plot.jzx"), text);
    vp.current_file_name = dir->file("plot.jzx");
    lecture_fichier_jzx();
    return vp.Lecture_ok;
  }
  // A plot file of the layout with the given lines 5, 12 and 16, and the
  // pattern lines given.
  static std::string file(const std::string& line5, const std::string& line12, const std::string& patterns,
                          bool long_header = true, const std::string& tail = "", const std::string& line8 = "") {
    std::string t = "[X_space]:   1  0\n[Main legend]: A title\n[X legend]: 2 Theta (deg.)\n[Y legend]: Counts\n";
    t += line5 + "\n[Ymin Ymax]:            -10.0  500.0\n[X_shift Y_shift]:         0.0  0.0\n" + line8;
    t += "[X and Y graduations]:   0  0  5  5\n";
    t += "[Write text](X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1\n";
    t += "[Grid (X and Y)]:            0  0\n" + line12 + "\n[Hidden part / 3Dlines step]:        1    0\n";
    t += "[Data directory]:                 /data/\n" + std::string(180, '-') + "\n";
    t += long_header ? "  File_name  format  title  coef_mult_X  coef_mult_Y  offset_X  offset_Y\n"
                     : "  File_name  format  title\n";
    return t + patterns + tail;
  }
};

const std::string LINE5 = "[Xmin Xmax]:              10.0  80.0  10.0  80.0  0  1  1";
const std::string LINE12 = "[Frame features]:          0.60    3    3    3    1    1    4    4    3    3";
const std::string PATTERN = "  a.xy  1  RGB(255,  0,  0)  0  0.00  1  2  a.xy  1.0  2.0  0.5  -3.0\n";

}  // namespace

TEST_F(VantorPlotFile, APlotWrittenAndReadBackIsTheSame) {
  start();
  load_three();
  vp.legend_main.text = "Title, with/a slash";
  vp.legend_Y.text = "Counts";
  vp.data_file(3).name = "third, b/c";
  // A name of ten dashes first, which unquoted would end the pattern list.
  vp.data_file(3).path = dir->path.string() + "/----------c.xy";
  vp.total_coef_mult_Y(3) = 2.5f;
  vp.total_offset_X(1) = -0.25f;
  vp.total_shift_x = 0.5f;
  vp.auto_first_grad_X = false;
  vp.minor_Y_tics.extra = true;
  vp.grad_auto_Y = false;
  vp.grad_Y.nb = 4;
  vp.grille_X = true;
  vp.write_neg_grad = false;
  vp.cadre.largeur = 0.6f;
  vp.major_Y_tics.length = 7;
  vp.hidden_part = false;
  vp.plot_3D_lines_step = 3;
  vp.back_plot_color = rw::rgb(10, 20, 30);
  vp.legend_main.font = rw::select_font("Arial", 12, false, false, false, true);
  vp.legend_X.position_X = 0.45f;
  vp.legend_filename.position_Y = 0.3f;
  const float borne = vp.borne_inf_x;
  const std::string path = dir->file("round.jzx");
  ASSERT_TRUE(write_jzx_file(path));
  const std::string written = read_file(path);
  EXPECT_NE(written.find("[Main legend]: Title, with/a slash\n"), std::string::npos);
  EXPECT_NE(written.find("  \"third, b/c\"     "), std::string::npos) << "the title is one item";

  // A fresh store reads it back.
  start_store();
  vp.current_file_name = path;
  lecture_fichier_jzx();
  ASSERT_TRUE(vp.Lecture_ok) << vp.message_line;
  EXPECT_EQ(vp.X_space, 1);
  EXPECT_TRUE(vp.data_2theta);
  EXPECT_EQ(vp.legend_main.text, "Title, with/a slash");
  EXPECT_EQ(vp.legend_Y.text, "Counts");
  EXPECT_NEAR(vp.first_grad_X, borne, 1.0e-4f) << "the graduation in effect comes back as the user's";
  EXPECT_FALSE(vp.auto_first_grad_X);
  EXPECT_TRUE(vp.minor_Y_tics.extra);
  EXPECT_TRUE(vp.zoom);
  EXPECT_EQ(vp.grad_Y.nb, 4);
  EXPECT_FALSE(vp.grad_auto_Y);
  EXPECT_TRUE(vp.grad_auto_X);
  EXPECT_TRUE(vp.grille_X);
  EXPECT_FALSE(vp.write_neg_grad);
  EXPECT_FLOAT_EQ(vp.cadre.largeur, 0.6f);
  EXPECT_FLOAT_EQ(vp.cadre.gauche, 0.2f);
  EXPECT_EQ(vp.major_Y_tics.length, 7);
  EXPECT_FALSE(vp.hidden_part);
  EXPECT_EQ(vp.plot_3D_lines_step, 3);
  EXPECT_TRUE(vp.plot_3D_lines);
  EXPECT_FLOAT_EQ(vp.total_shift_x, 0.5f);
  // The shown patterns, in drawing order, with their features.
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  EXPECT_EQ(vp.data_file(1).path, dir->path.string() + "/a.xy");
  EXPECT_EQ(vp.data_file(2).path, dir->path.string() + "/----------c.xy");
  EXPECT_EQ(vp.data_file(2).name, "third, b/c");
  EXPECT_EQ(vp.data_file(2).format, 1);
  EXPECT_FLOAT_EQ(vp.total_coef_mult_Y(2), 2.5f);
  EXPECT_FLOAT_EQ(vp.total_offset_X(1), -0.25f);
  EXPECT_EQ(vp.back_plot_color, rw::rgb(10, 20, 30));
  rw::Font_Data d;
  ASSERT_TRUE(rw::get_font_data(vp.legend_main.font, d));
  EXPECT_EQ(d.name, "Arial");
  EXPECT_EQ(d.size, 12);
  EXPECT_TRUE(d.bold);
  EXPECT_FLOAT_EQ(vp.legend_X.position_X, 0.45f);
  EXPECT_FLOAT_EQ(vp.legend_filename.position_Y, 0.3f);

  // Written again from what was read, the file is the same.
  vp.borne_inf_x = vp.first_grad_X, vp.borne_sup_x = vp.last_grad_X;
  vp.borne_inf_y = vp.first_grad_Y, vp.borne_sup_y = vp.last_grad_Y;
  vp.first_file = 1, vp.last_file = vp.Npat, vp.step_file = 1;
  vp.pattern = vp.set_pattern;
  ASSERT_TRUE(write_jzx_file(dir->file("again.jzx")));
  EXPECT_EQ(read_file(dir->file("again.jzx")), written);
}

TEST_F(VantorPlotFile, LinesReadAsTheLayoutAllows) {
  start();
  // Line 8 of older files reads the same as none.
  ASSERT_TRUE(read(file(LINE5, LINE12, PATTERN, true, "", "[X_offset Y_offset]      1.0  2.0\n")));
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 80.0f);
  EXPECT_EQ(vp.X_tics_number, 5);
  // Two numbers on line 5 change the limits alone.
  vp.first_grad_X = 12.0f;
  vp.auto_first_grad_X = true;
  ASSERT_TRUE(read(file("[Xmin Xmax]:   15.0  70.0", LINE12, PATTERN)));
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 15.0f);
  EXPECT_FLOAT_EQ(vp.first_grad_X, 12.0f);
  EXPECT_TRUE(vp.auto_first_grad_X);
  EXPECT_FLOAT_EQ(vp.Xmini, 15.0f);
  EXPECT_FLOAT_EQ(vp.user_zoom_xmax, 70.0f);
  // The frame: a width out of range, six numbers, a thickness beyond 9.
  struct Frame_Case {
    std::string line;
    float width, left;
    int major_y_thickness, minor_y_length, frame;
  };
  for (const Frame_Case& c : std::vector<Frame_Case>{
           {"[Frame features]:  0.95", 0.7f, 0.15f, 3, 3, 0},
           {"[Frame features]:  0.50  2  5  2  6  1", 0.5f, 0.25f, 5, 1, 2},
           {"[Frame features]:  0.60  12  3  3  1  1  4  4  3  3", 0.6f, 0.2f, 3, 3, 3}}) {
    SCOPED_TRACE(c.line);
    vp.frame_line_thickness = 0;
    ASSERT_TRUE(read(file(LINE5, c.line, PATTERN)));
    EXPECT_FLOAT_EQ(vp.cadre.largeur, c.width);
    EXPECT_FLOAT_EQ(vp.cadre.gauche, c.left);
    EXPECT_FLOAT_EQ(vp.cadre.droite, 1.0f - c.left);
    EXPECT_EQ(vp.major_Y_tics.thickness, c.major_y_thickness);
    EXPECT_EQ(vp.minor_Y_tics.length, c.minor_y_length);
    EXPECT_EQ(vp.frame_line_thickness, c.frame);
  }
  EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.6f);
  // A colour as an integer equals its colour text; the long form's values.
  ASSERT_TRUE(read(file(LINE5, LINE12, "  a.xy  1  255  0  0.00  1  2  a.xy  1.0  2.0  0.5  -3.0\n")));
  EXPECT_EQ(vp.set_pattern(1).color, 255);
  ASSERT_TRUE(read(file(LINE5, LINE12, PATTERN)));
  EXPECT_EQ(vp.set_pattern(1).color, 255);
  EXPECT_EQ(vp.set_pattern(1).style, 1);
  EXPECT_EQ(vp.set_pattern(1).pen_width, 2);
  EXPECT_FLOAT_EQ(vp.total_coef_mult_Y(1), 2.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_Y(1), -3.0f);
  EXPECT_EQ(vp.data_file(1).path, "/data/a.xy");
  // A data directory written without its final separator names the same folder.
  std::string no_separator = file(LINE5, LINE12, PATTERN);
  no_separator.replace(no_separator.find("/data/"), 6, "/data");
  ASSERT_TRUE(read(no_separator));
  EXPECT_EQ(vp.data_directory, "/data/");
  EXPECT_EQ(vp.data_file(1).path, "/data/a.xy");
  // A folder longer than 256 characters is read whole.
  const std::string deep = "/" + std::string(300, 'd') + "/";
  std::string long_folder = file(LINE5, LINE12, PATTERN);
  long_folder.replace(long_folder.find("/data/"), 6, deep);
  ASSERT_TRUE(read(long_folder));
  EXPECT_EQ(vp.data_file(1).path, deep + "a.xy");
  // A name holding a ")" before the colour text.
  ASSERT_TRUE(read(file(LINE5, LINE12, "  a(1).xy  1  RGB(255,  0,  0)  0  0.00  1  2  a  1.0  2.0  0.5  -3.0\n")));
  EXPECT_EQ(vp.data_file(1).path, "/data/a(1).xy");
  EXPECT_EQ(vp.set_pattern(1).color, 255);
  // A name holding a colour text of its own before the pattern's.
  ASSERT_TRUE(read(file(LINE5, LINE12, "  aRGB(1.xy  1  RGB(255,  0,  0)  0  0.00  1  2  a  1.0  2.0  0.5  -3.0\n")));
  EXPECT_EQ(vp.data_file(1).path, "/data/aRGB(1.xy");
  EXPECT_EQ(vp.set_pattern(1).color, 255);
  // A quoted name keeps its leading blanks (the writer quotes such a name).
  ASSERT_TRUE(read(file(LINE5, LINE12, "  \" 3 b.xy  \"  1  RGB(255,  0,  0)  0  0.00  1  2  b  1.0  2.0  0.5  -3.0\n")));
  EXPECT_EQ(vp.data_file(1).path, "/data/ 3 b.xy");
  // A file ending after its patterns keeps the colours, fonts and positions.
  vp.back_plot_color = rw::rgb(7, 8, 9);
  vp.legend_X.position_X = 0.33f;
  const int font = vp.legend_main.font;
  ASSERT_TRUE(read(file(LINE5, LINE12, PATTERN)));
  EXPECT_EQ(vp.back_plot_color, rw::rgb(7, 8, 9));
  EXPECT_FLOAT_EQ(vp.legend_X.position_X, 0.33f);
  EXPECT_EQ(vp.legend_main.font, font);
  // A header not ending in offset_Y: short lines, coefficients 1, offsets 0.
  start_store();
  ASSERT_TRUE(read(file(LINE5, LINE12, "  a.xy  1  RGB(0, 0, 255)  0  0.00  1  2  a.xy\n", false)));
  EXPECT_FLOAT_EQ(vp.total_coef_mult_Y(1), 1.0f);
  EXPECT_FLOAT_EQ(vp.total_offset_Y(1), 0.0f);
  EXPECT_EQ(vp.set_pattern(1).color, rw::rgb(0, 0, 255));
  // Lines beyond the store are skipped.
  std::string many;
  for (int k = 0; k < vp.MaxCourbes + 3; ++k) many += PATTERN;
  ASSERT_TRUE(read(file(LINE5, LINE12, many)));
  EXPECT_EQ(vp.Npat, vp.MaxCourbes);
  EXPECT_FALSE(vp.sup_file);
  // Profile formats take their own feature tables.
  std::string xrf;
  for (int k = 0; k < 6; ++k) xrf += "  fit.xrf  100  RGB(0, 255, 0)  4  1.50  0  1  _  1.0  1.0  0.0  0.0\n";
  ASSERT_TRUE(read(file(LINE5, LINE12, xrf)));
  EXPECT_TRUE(vp.file_type.RIETVELD);
  EXPECT_EQ(vp.XRF_pattern(5).marker, 4);
  EXPECT_EQ(vp.XRF_pattern(6).marker, 0) << "the fitting table holds five";
  start_store();
  std::string prf;
  for (int k = 0; k < 5; ++k) prf += "  x.prf  101  RGB(0, 255, 0)  4  1.50  0  1  _  1.0  1.0  0.0  0.0\n";
  ASSERT_TRUE(read(file(LINE5, LINE12, prf)));
  EXPECT_EQ(vp.PRF_pattern(4).marker, 4);
  EXPECT_EQ(vp.PRF_pattern(5).marker, 0);
  EXPECT_EQ(vp.set_pattern(5).marker, 4);
}

TEST_F(VantorPlotFile, TheBlocksAfterThePatterns) {
  start();
  const int kept_font = vp.legend_X.font;
  std::string tail = std::string(180, '-') + "\n[COLORS]:\n";
  const char* labels[9] = {"main title", "X legend", "Y legend", "X graduations", "Y graduations", "screen", "text",
                           "plot", "frame"};
  for (int k = 0; k < 9; ++k) tail += std::string("   ") + labels[k] + ":  " + (k == 7 ? "RGB(  1,  2,  3)" : "0") + "\n";
  tail += "[TEXT FONTS]:    Typeface               point     italic  underline  strikeout       bold\n";
  tail += " main title   :  Courier New              14          F          F          F          T\n";
  tail += "[LEGENDS POSITIONS AND ROTATION]\n   X legend:      0.500  0.900   0.0\n";
  // An unreadable Y legend line (too few numbers, or one that is no finite
  // number), a turned centred title and a missing line: defaults.
  for (const std::string y_line : {"0.05", "nan  0.400  10.0", "0.100  inf  10.0", "0.100  0.400  1e39",
                                   "0.100  0.400  -1e400"}) {
    SCOPED_TRACE(y_line);
    const std::string positions = "   Y legend:      " + y_line + "\n main title:     -1.000  0.070  45.0\n";
    ASSERT_TRUE(read(file(LINE5, LINE12, PATTERN, true, tail + positions)));
    EXPECT_EQ(vp.back_plot_color, rw::rgb(1, 2, 3));
    rw::Font_Data d;
    ASSERT_TRUE(rw::get_font_data(vp.legend_main.font, d));
    EXPECT_EQ(d.name, "Courier New");
    EXPECT_EQ(vp.legend_X.font, kept_font) << "missing font lines leave their fonts";
    EXPECT_FLOAT_EQ(vp.legend_X.position_X, 0.5f);
    EXPECT_FLOAT_EQ(vp.legend_Y.position_X, 0.75f * vp.cadre.gauche);
    EXPECT_FLOAT_EQ(vp.legend_Y.position_Y, 0.5f);
    EXPECT_FLOAT_EQ(vp.legend_Y.rotation, 90.0f);
    EXPECT_FLOAT_EQ(vp.legend_main.position_Y, 0.05f);
    EXPECT_FLOAT_EQ(vp.legend_main.rotation, 0.0f);
    EXPECT_FLOAT_EQ(vp.legend_filename.position_X, 0.7f);
    EXPECT_EQ(vp.common_color, 255);
  }
}

TEST_F(VantorPlotFile, DamagedFilesFailAtTheirLineAndLeaveTheStore) {
  start();
  ASSERT_TRUE(read(file(LINE5, LINE12, PATTERN)));
  const float zoom = vp.zoom_Xmin;
  const std::string directory = vp.data_directory;
  struct Case {
    std::string text, line;
  };
  std::string bad_colour = file(LINE5, LINE12, PATTERN, true, std::string(180, '-') + "\n[COLORS]:\n   main title  :  RGB(1,x,3)\n");
  // The file with one text of it replaced.
  const auto with = [](const std::string& from, const std::string& to) {
    std::string t = file(LINE5, LINE12, PATTERN);
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string pattern_line = PATTERN.substr(0, PATTERN.size() - 1);
  const std::vector<Case> cases = {
      {file("[Xmin Xmax]:  1.0  2.0  3.0", LINE12, PATTERN), "line 5 (Xmin Xmax)"},
      {file(LINE5, "[Frame features]:  0.5  1  2", PATTERN), "line 12 (Frame features)"},
      {file(LINE5, LINE12, ""), "\"File_name  format ...\""},
      {file(LINE5, LINE12, "  a.xy  one  RGB(255,  0,  0)  0  0.00  1  2  a.xy  1.0  2.0  0.5  -3.0\n"),
       "\"File_name  format ...\""},
      {bad_colour, "main title color"},
      {"[X_space]:   7\n", "line 1 (X_space:)"},
      {"[X_space]:   1  0\n[Main legend]: cut\n", "line 3 (X legend)"},
      // A value that reads as no finite number ("nan", "inf", or beyond the
      // reals of its field) is refused at its line.
      {file("[Xmin Xmax]:              nan  80.0  10.0  80.0  0  1  1", LINE12, PATTERN), "line 5 (Xmin Xmax)"},
      {file("[Xmin Xmax]:              10.0  80.0  10.0  1e39  0  1  1", LINE12, PATTERN), "line 5 (Xmin Xmax)"},
      {with("-10.0  500.0", "-10.0  inf"), "line 6 (Ymin Ymax)"},
      {with("0.0  0.0\n[X and", "1e400  0.0\n[X and"), "line 7 (X_shift Y_shift)"},
      {with("0.0  0.0\n[X and", "0.0  -Infinity\n[X and"), "line 7 (X_shift Y_shift)"},
      {file(LINE5, "[Frame features]:          NaN    3    3    3    1    1    4    4    3    3", PATTERN),
       "line 12 (Frame features)"},
      {with(pattern_line, "  a.xy  1  RGB(255,  0,  0)  0  nan  1  2  a.xy  1.0  2.0  0.5  -3.0"),
       "\"File_name  format ...\""},
      {with(pattern_line, "  a.xy  1  RGB(255,  0,  0)  0  0.00  1  2  a.xy  1.0  1e39  0.5  -3.0"),
       "\"File_name  format ...\""},
      {with(pattern_line, "  a.xy  1  RGB(255,  0,  0)  0  0.00  1  2  a.xy  1.0  2.0  inf  -3.0"),
       "\"File_name  format ...\""},
      {with(pattern_line, "  a.xy  1  16711680  0  0.00  1  2  a.xy  1.0  2.0  0.5  -1e400"),
       "\"File_name  format ...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_FALSE(read(c.text));
    EXPECT_EQ(vp.message_line, c.line);
    EXPECT_FLOAT_EQ(vp.zoom_Xmin, zoom);
    EXPECT_EQ(vp.data_directory, directory);
    EXPECT_EQ(vp.Npat, 1);
    EXPECT_EQ(vp.data_file(1).path, "/data/a.xy");
    EXPECT_EQ(vp.legend_main.text, "A title");
  }
  vp.current_file_name = dir->file("none.jzx");
  lecture_fichier_jzx();
  EXPECT_FALSE(vp.Lecture_ok);
}

TEST_F(VantorPlotFile, SaveAndOpenCommands) {
  start();
  load_three();
  // Outside the diffraction space nothing is written.
  vp.X_space = 2;
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(125));
  EXPECT_EQ(drv::prompts().back().message, "Please plot in 2Theta/TOF/Energy space !");
  EXPECT_FALSE(fs::exists(dir->file("saved.JZX")));
  vp.X_space = 1;
  // A microstructure plot is saved with X space 0, which the program takes.
  vp.file_type.MIC = true;
  vp.WHP_plot = true;
  drv::answer_file("Select a file name to save the plot:", dir->file("mic.jzx"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(125));
  EXPECT_EQ(vp.X_space, 0);
  EXPECT_EQ(read_file(dir->file("mic.jzx")).substr(0, 17), "[X_space]:   0 -1");
  vp.file_type.MIC = vp.WHP_plot = false;
  vp.X_space = 1;
  // A file that cannot be opened: "! Problem !" captioned with its path.
  const std::string unwritable = dir->file("no such folder/saved.jzx");
  drv::answer_file("Select a file name to save the plot:", unwritable);
  drv::answer_button("Vantor message:" + unwritable, 1);
  EXPECT_TRUE(command(125));
  EXPECT_EQ(drv::prompts().back().message, "! Problem !");
  // Saved, then opened again: the patterns come back.
  drv::answer_file("Select a file name to save the plot:", dir->file("saved"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(125));
  EXPECT_EQ(drv::prompts().back().message, "saved.JZX file has been created");
  ASSERT_TRUE(fs::exists(dir->file("saved.JZX")));
  drv::answer_file("Select a template file:", dir->file("saved.JZX"));
  EXPECT_TRUE(command(111));
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nombre_de_points(2), 200);
  EXPECT_EQ(vp.data_file(2).path, dir->path.string() + "/c.xy");
  // A damaged file is reported with its name and line, a value that is no
  // finite number as one that does not read.
  for (const std::string line5 : {"[Xmin Xmax]: 1 2 3", "[Xmin Xmax]: 1 2 3 nan 0 1 1"}) {
    write_file(dir->file("bad.jzx"), file(line5, LINE12, PATTERN));
    drv::answer_file("Select a template file:", dir->file("bad.jzx"));
    drv::answer_button("Vantor message:", 1);
    EXPECT_TRUE(command(111));
    EXPECT_EQ(drv::prompts().back().message,
              "! Error reading the " + dir->file("bad.jzx") + " file: line 5 (Xmin Xmax) line !")
        << line5;
  }
}

// A session listing a microstructure file (format 201) is written back with
// the X space it was read with: with a plot kind as X space 0 and that kind;
// without one (the data's own X space on line 1) as that X space, which
// reads back; either way the second file is the first.
TEST_F(VantorPlotFile, MicrostructureSessionsReadBackToTheSameSession) {
  const std::string mic = "  a.xy  201  RGB(  5,  0,  0)  0  0.00  1  2  a.xy  1.0  1.0  0.0  0.0\n";
  struct Case {
    const char* line1;
    int space;
    bool whp, ass, tof, energy;
  };
  const Case cases[] = {
      {"[X_space]:   1  0", 1, false, false, false, false},
      {"[X_space]:   1  1", 1, false, false, true, false},
      {"[X_space]:   1  2", 1, false, false, false, true},
      {"[X_space]:   0 -1", 0, true, false, false, false},
      {"[X_space]:   0 -2", 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1);
    start();
    std::string text = file(LINE5, LINE12, mic);
    text.replace(0, text.find('\n'), c.line1);
    ASSERT_TRUE(read(text)) << vp.message_line;
    ASSERT_TRUE(vp.file_type.MIC);
    const auto saved = [this](const std::string& name) {
      vp.borne_inf_x = vp.first_grad_X, vp.borne_sup_x = vp.last_grad_X;
      vp.borne_inf_y = vp.first_grad_Y, vp.borne_sup_y = vp.last_grad_Y;
      vp.first_file = 1, vp.last_file = vp.Npat, vp.step_file = 1;
      vp.pattern = vp.set_pattern;
      EXPECT_TRUE(write_jzx_file(dir->file(name)));
      return read_file(dir->file(name));
    };
    const std::string once = saved("once.jzx");
    EXPECT_EQ(once.substr(0, 17), c.line1);
    start();
    ASSERT_TRUE(read(once)) << vp.message_line << "\n" << once;
    EXPECT_EQ(vp.X_space, c.space);
    EXPECT_TRUE(vp.file_type.MIC);
    EXPECT_EQ(vp.WHP_plot, c.whp);
    EXPECT_EQ(vp.ASS_plot, c.ass);
    EXPECT_EQ(vp.data_tof, c.tof);
    EXPECT_EQ(vp.data_energy, c.energy);
    EXPECT_EQ(vp.data_file(1).format, 201);
    EXPECT_EQ(saved("twice.jzx"), once);
  }
}

// Values wider than their columns (limits, shifts, coefficients, offsets,
// marker features, the 3-D lines step) are written in a form that reads
// back to the same numbers, never as stars.
TEST_F(VantorPlotFile, ValuesWiderThanTheirColumnsReadBack) {
  start();
  load_three();
  const std::vector<float> values = {1.0e9f, -1.0e9f, 999999999.0f, -2.5e12f, 3.4e38f, -3.4e38f, 0.125f, 0.0f};
  for (float v : values) {
    SCOPED_TRACE(v);
    vp.zoom_Xmin = v, vp.zoom_Xmax = -v, vp.borne_inf_x = v, vp.borne_sup_x = v;
    vp.zoom_Ymin = -v, vp.zoom_Ymax = v, vp.borne_inf_y = -v, vp.borne_sup_y = v;
    vp.total_shift_x = v, vp.total_shift_y = -v;
    vp.total_coef_mult_X(1) = v, vp.total_coef_mult_Y(3) = -v;
    vp.total_offset_X(3) = v, vp.total_offset_Y(1) = -v;
    vp.plot_3D_lines_step = 999999999;
    for (auto* table : {&vp.pattern, &vp.set_pattern}) {
      (*table)(1).size = 999999999.0f, (*table)(1).marker = 1234567, (*table)(1).pen_width = -99999;
      (*table)(3).style = 2147483647;
    }
    vp.first_file = 1, vp.last_file = 3, vp.step_file = 1;
    const std::string path = dir->file("wide.jzx");
    ASSERT_TRUE(write_jzx_file(path));
    const std::string written = read_file(path);
    EXPECT_EQ(written.find('*'), std::string::npos) << written;
    start_store();
    vp.current_file_name = path;
    lecture_fichier_jzx();
    ASSERT_TRUE(vp.Lecture_ok) << vp.message_line;
    EXPECT_FLOAT_EQ(vp.zoom_Xmin, v);
    EXPECT_FLOAT_EQ(vp.zoom_Xmax, -v);
    EXPECT_FLOAT_EQ(vp.first_grad_X, v);
    EXPECT_FLOAT_EQ(vp.last_grad_Y, v);
    EXPECT_FLOAT_EQ(vp.zoom_Ymin, -v);
    EXPECT_FLOAT_EQ(vp.total_shift_x, v);
    EXPECT_FLOAT_EQ(vp.total_shift_y, -v);
    EXPECT_FLOAT_EQ(vp.total_coef_mult_X(1), v);
    EXPECT_FLOAT_EQ(vp.total_coef_mult_Y(2), -v);
    EXPECT_FLOAT_EQ(vp.total_offset_X(2), v);
    EXPECT_FLOAT_EQ(vp.total_offset_Y(1), -v);
    EXPECT_EQ(vp.plot_3D_lines_step, 999999999);
    EXPECT_FLOAT_EQ(vp.set_pattern(1).size, 999999999.0f);
    EXPECT_EQ(vp.set_pattern(1).marker, 1234567);
    EXPECT_EQ(vp.set_pattern(1).pen_width, -99999);
    EXPECT_EQ(vp.set_pattern(2).style, 2147483647);
    // The store as the next case writes it.
    start();
    load_three();
  }
}

// A colour part beyond a byte (whose value would overflow) is refused at its
// line, the store left as it was.
TEST_F(VantorPlotFile, ColourPartsBeyondAByteAreRefused) {
  start();
  ASSERT_TRUE(read(file(LINE5, LINE12, PATTERN)));
  const std::string colours = std::string(180, '-') + "\n[COLORS]:\n";
  struct Case {
    std::string text, line;
  };
  const std::vector<Case> cases = {
      {file(LINE5, LINE12, "  a.xy  1  RGB(0, 999999999, 255)  0  0.00  1  2  a.xy  1.0  2.0  0.5  -3.0\n"),
       "\"File_name  format ...\""},
      {file(LINE5, LINE12, "  a.xy  1  RGB(-1, 0, 255)  0  0.00  1  2  a.xy  1.0  2.0  0.5  -3.0\n"),
       "\"File_name  format ...\""},
      {file(LINE5, LINE12, "  a.xy  1  2147483647  0  0.00  1  2  a.xy  1.0  2.0  0.5  -3.0\n"),
       "\"File_name  format ...\""},
      {file(LINE5, LINE12, PATTERN, true, colours + "   main title  :  RGB(0, 999999999, 255)\n"), "main title color"},
      {file(LINE5, LINE12, PATTERN, true, colours + "   main title  :  -5\n"), "main title color"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(c.text.size() - 60));
    EXPECT_FALSE(read(c.text));
    EXPECT_EQ(vp.message_line, c.line);
    EXPECT_EQ(vp.data_file(1).path, "/data/a.xy");
  }
}

// A session saved in another folder than its data names the data's folder
// and reopens; a pattern from a third folder is named by its whole path.
TEST_F(VantorPlotFile, ASessionSavedOutsideTheDataFolderReopens) {
  start();
  fs::create_directories(dir->path / "data");
  fs::create_directories(dir->path / "other");
  fs::create_directories(dir->path / "sessions");
  for (const char* name : {"data/a.xy", "other/b.xy"}) {
    write_file(dir->file(name), gaussian_pattern(false, 150));
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok) << name;
  }
  dessin();
  drv::answer_file("Select a file name to save the plot:", dir->file("sessions/s.jzx"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(125));
  const std::string text = read_file(dir->file("sessions/s.jzx"));
  EXPECT_NE(text.find("[Data directory]:                 " + dir->file("data/") + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  \"" + dir->file("other/b.xy") + "\" "), std::string::npos) << text;
  drv::answer_file("Select a template file:", dir->file("sessions/s.jzx"));
  EXPECT_TRUE(command(111));
  ASSERT_TRUE(vp.Lecture_ok) << vp.message_line;
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.data_file(1).path, dir->file("data/a.xy"));
  EXPECT_EQ(vp.data_file(2).path, dir->file("other/b.xy"));
  EXPECT_EQ(vp.nombre_de_points(1), 150);
  EXPECT_EQ(vp.nombre_de_points(2), 150);
}

namespace {

// A pattern in a folder below the data folder (listed as "sub/b.xy",
// quoted, as a name holding a slash must be), with a data folder named from
// the root or from where the program runs: saved and read again, every
// pattern names the same file, a folder named from where the program runs
// now named from the root.
TEST_F(VantorPlotFile, NamesInAFolderBelowTheDataFolderReadBack) {
  start();
  for (const std::string folder : {"/data/", "data/"}) {
    SCOPED_TRACE(folder);
    std::string text = file(LINE5, LINE12, PATTERN + "  \"sub/b.xy\"  1  RGB(0,  0,  255)  0  0.00  1  2  b  1.0  1.0  0.0  0.0\n");
    text.replace(text.find("/data/"), 6, folder);
    ASSERT_TRUE(read(text)) << vp.message_line;
    ASSERT_EQ(vp.Npat, 2);
    EXPECT_EQ(vp.data_file(2).path, folder + "sub/b.xy");
    vp.first_file = 1, vp.last_file = vp.Npat, vp.step_file = 1;
    vp.pattern = vp.set_pattern;
    const std::string saved = dir->file("below.jzx");
    ASSERT_TRUE(write_jzx_file(saved));
    const std::string whole = folder.front() == '/' ? folder : fs::current_path().string() + "/" + folder;
    EXPECT_NE(read_file(saved).find("[Data directory]:                 " + whole + "\n"), std::string::npos);
    start_store();
    vp.current_file_name = saved;
    lecture_fichier_jzx();
    ASSERT_TRUE(vp.Lecture_ok) << vp.message_line;
    ASSERT_EQ(vp.Npat, 2);
    EXPECT_EQ(vp.data_file(1).path, whole + "a.xy");
    EXPECT_EQ(vp.data_file(2).path, whole + "sub/b.xy") << read_file(saved);
  }
}

}  // namespace

// Patterns opened by names given from where the program runs ("cr.dat",
// "sub dir/x.dat") are saved in a session that names their folders from the
// root: it reopens from another folder with every pattern.
TEST_F(VantorPlotFile, ASessionOfRelativeNamesReopensFromAnotherFolder) {
  start();
  const fs::path work = dir->path / "work", elsewhere = dir->path / "elsewhere";
  fs::create_directories(work / "sub dir");
  fs::create_directories(elsewhere);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  for (const char* name : {"cr.dat", "sub dir/x.dat"}) {
    write_file((work / name).string(), gaussian_pattern(false, 120));
    vp.current_file_name = name;
    vp.Num_file_format = 1;
    lecture_fichier();
    ASSERT_TRUE(vp.Lecture_ok) << name;
  }
  dessin();
  vp.first_file = 1, vp.last_file = vp.Npat, vp.step_file = 1;
  const std::string saved = (elsewhere / "s.jzx").string();
  const bool written = write_jzx_file(saved);
  fs::current_path(elsewhere);
  ASSERT_TRUE(written);
  const std::string text = read_file(saved);
  EXPECT_NE(text.find("[Data directory]:                 " + work.string() + "/\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  \"sub dir/x.dat\" "), std::string::npos) << text;
  drv::answer_file("Select a template file:", saved);
  const bool opened = command(111);
  const bool read_back = opened && vp.Lecture_ok;
  fs::current_path(before);
  ASSERT_TRUE(read_back) << vp.message_line;
  ASSERT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.data_file(1).path, (work / "cr.dat").string());
  EXPECT_EQ(vp.data_file(2).path, (work / "sub dir/x.dat").string());
  EXPECT_EQ(vp.nombre_de_points(1), 120);
  EXPECT_EQ(vp.nombre_de_points(2), 120);
}
