// The graphics file the refinement engine writes, read by the plotting
// program: its fixed head (six-value limit and frame lines, no fonts and no
// legend places), its indented data heads and its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_file.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_test_support.h"
#include "vantor_test_support.h"

namespace {

namespace eng = tlvr::engine;
using vantor::vp;
namespace drv = tlvr::gui_kit::driver;

class VantorEnginePgf : public vantor_test::Started_Test {};

}  // namespace

TEST_F(VantorEnginePgf, TheEnginesGraphicsFileReadsWithTheSharedTics) {
  start_in("engine pgf", "[OPTIONS]\n");
  eng::test_support::Engine_Test_State state;
  eng::Pgf_Graphics g;
  g.legends = {"Quartz", "Anomalous dispersion patterns for : quartz"};
  g.x_legend = "2Theta (degrees)";
  g.xmin = 10.0f, g.xmax = 30.0f, g.ymin = -5.0f, g.ymax = 800.0f;
  g.file_names = "res.dat minus ref.dat";
  g.x = {10.0f, 20.0f, 30.0f};
  g.curves = {{" Observed: ", " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)",
               "#             STYLE : 0", {1.5f, 700.0f, 2.25f}},
              {" Observed: ", " Ycal(non-res) ", "#              SIZE : 0.0",
               "#          RGBCOLOR : RGB(  255,  0,0)", "#             STYLE : 1", {1.0f, 650.0f, 2.0f}}};
  const std::string file = dir->file("quartz_12.pgf");
  ASSERT_TRUE(eng::Write_Pgf_Graphics(file, g));
  // The plot on screen has other tics: the file's shared ones replace them.
  vp.major_Y_tics.thickness = 7, vp.minor_Y_tics.length = 8;
  vp.data_directory = dir->path.string() + "/";
  vp.current_file_name = file;
  vantor::lecture_fichier_pgf("PGF");
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  EXPECT_EQ(vp.legend_main.text, "Anomalous dispersion patterns for : quartz") << "the last of the main legends";
  EXPECT_EQ(vp.legend_X.text, "2Theta (degrees)");
  EXPECT_EQ(vp.legend_Y.text, "Dif-Intensity (a.u.)");
  EXPECT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_EQ(vp.zoom_Ymax, 800.0f);
  EXPECT_EQ(vp.first_grad_X, 10.0f);
  EXPECT_TRUE(vp.auto_first_grad_X && vp.auto_last_grad_Y);
  EXPECT_TRUE(vp.zoom);
  EXPECT_EQ(vp.grad_X.nb, 6);
  EXPECT_EQ(vp.grad_Y.nb, 8);
  EXPECT_EQ(vp.Y_tics_number, 5);
  EXPECT_FLOAT_EQ(vp.cadre.largeur, 0.7f);
  EXPECT_EQ(vp.frame_line_thickness, 3);
  EXPECT_EQ(vp.major_X_tics.thickness, 3);
  EXPECT_EQ(vp.major_Y_tics.thickness, 3);
  EXPECT_EQ(vp.minor_X_tics.thickness, 1);
  EXPECT_EQ(vp.minor_Y_tics.thickness, 1);
  EXPECT_EQ(vp.major_Y_tics.length, 4);
  EXPECT_EQ(vp.minor_Y_tics.length, 3);
  EXPECT_EQ(vp.back_screen_color, 240 + 256 * 202 + 65536 * 166);
  EXPECT_TRUE(vp.data_2theta);
  // The curves: the first word of each file name in the data directory,
  // the first word of the titles, the engine's features, the points.
  EXPECT_EQ(vp.data_file(1).path, dir->path.string() + "/Observed:");
  EXPECT_EQ(vp.data_file(1).name, "Yobs(res)");
  EXPECT_EQ(vp.data_file(2).name, "Ycal(non-res)");
  EXPECT_EQ(vp.pattern(1).marker, 4);
  EXPECT_EQ(vp.pattern(1).size, 1.5f);
  EXPECT_EQ(vp.pattern(1).color, 255 * 65536);
  EXPECT_EQ(vp.pattern(2).color, 255);
  EXPECT_EQ(vp.pattern(2).style, 1);
  EXPECT_EQ(vp.pattern(2).pen_width, 1);
  EXPECT_TRUE(vp.modif_pattern_color && vp.modif_pattern_marker);
  ASSERT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_EQ(vp.X(3, 1), 30.0f);
  EXPECT_EQ(vp.Y(2, 1), 700.0f);
  EXPECT_EQ(vp.Y(3, 2), 2.0f);
}
