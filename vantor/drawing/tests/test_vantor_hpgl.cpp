// The HP-GL export: the exact command stream of a small plot, the label
// moves and decimals, grids, sticks, the reference lines kept inside their
// fields, and a file read back by a small record reader holding every frame
// and pattern point, its pattern lines inside the plotter frame.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "vector_exports.h"
#include "pattern_loader.h"
#include "hpgl_export.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// One record of the file: its command and, for PU and PD, the point; a
// field that does not read as a number of six columns marks the record bad.
struct Record {
  std::string command;
  float x = 0.0f, y = 0.0f;
  std::string text;  // a label's text
  bool ok = true;
};

std::vector<Record> read_records(const std::string& file) {
  std::vector<Record> records;
  std::istringstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    Record r;
    r.ok = line.size() >= 3 && line[0] == ' ';
    r.command = line.substr(1, 2);
    if (r.command == "PU" || r.command == "PD") {
      r.ok = r.ok && line.size() == 16 && line[9] == ',';
      auto number = [&](const std::string& f, float& v) {
        if (f.find('*') != std::string::npos || f.back() != '.') return false;
        std::size_t used = 0;
        try {
          v = std::stof(f, &used);
        } catch (...) {
          return false;
        }
        return used == f.size() || f.substr(used) == "." || used + 1 == f.size();
      };
      r.ok = r.ok && number(line.substr(3, 6), r.x) && number(line.substr(10, 6), r.y);
    } else if (r.command == "LB") {
      r.ok = r.ok && line.size() >= 6 && line.substr(line.size() - 2) == "\x03;";
      r.text = r.ok ? line.substr(4, line.size() - 6) : "";
    }
    records.push_back(r);
  }
  return records;
}

bool holds(const std::vector<Record>& records, float x, float y, float tolerance = 0.51f) {
  return std::any_of(records.begin(), records.end(), [&](const Record& r) {
    return (r.command == "PU" || r.command == "PD") && std::fabs(r.x - x) <= tolerance &&
           std::fabs(r.y - y) <= tolerance;
  });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

class VantorHpgl : public Reader_Test {
 protected:
  void SetUp() override {
    Reader_Test::SetUp();
    start();
    drv::resize_window(rw::kit_window(open_main_window()), 800, 600);
    drv::answer_button("Vantor message:", 1, true);
  }
  // A plot of three points (0, 0), (5, 50), (10, 100) (loaded once) on
  // graduations set by hand: X from 0 by `div_x` over nb intervals, Y from 0 to 100 in one.
  void small_plot(int nb_x, float div_x) {
    if (vp.Npat == 0) {
      ASSERT_TRUE(load("three.xy", "0 0\n5 50\n10 100\n", 1));
    }
    vp.set_pattern(1) = Pattern_Features_Type{0, 0, 0.0f, 1, 1};
    vp.legend_filename.write = false;
    dessin();
    vp.legend_X.text.clear();
    vp.legend_Y.text.clear();
    vp.legend_main.text.clear();
    vp.grad_X.write = vp.grad_Y.write = false;
    vp.X_tics_number = vp.Y_tics_number = 1;
    vp.auto_first_grad_X = vp.auto_last_grad_X = vp.auto_first_grad_Y = vp.auto_last_grad_Y = true;
    vp.grad_X.nb = nb_x;
    vp.borne_inf_x = vp.first_X = 0.0f;
    vp.div_x = div_x;
    vp.borne_sup_x = vp.last_X = div_x * static_cast<float>(nb_x);
    vp.grad_Y.nb = 1;
    vp.borne_inf_y = vp.first_y = 0.0f;
    vp.div_y = vp.borne_sup_y = vp.last_y = 100.0f;
    vp.zoom_Xmin = 0.0f, vp.zoom_Xmax = vp.last_X, vp.zoom_Ymin = 0.0f, vp.zoom_Ymax = 100.0f;
    vp.delta_x = vp.last_X, vp.delta_y = 100.0f;
    vp.coef_gr_X = vp.cadre.largeur / vp.last_X;
    vp.coef_gr_Y = vp.cadre.hauteur / 100.0f;
  }
};

}  // namespace

TEST_F(VantorHpgl, TheCommandStreamOfASmallPlot) {
  small_plot(2, 5.0f);
  const std::vector<std::string> expected = {
      " IN; PS4;SP1;RO 0;",
      // The frame from (1500, 1200) up, round, and the text set-up.
      " PU 1500., 1200.", " PD 1500., 6500.", " PD10500., 6500.", " PD10500., 1200.", " PD 1500., 1200.",
      " DI1.0000, 0.0000; ", " SI 0.285, 0.375",
      // X tics at 0, 5 and 10, bottom and top, 80 units inwards.
      " PU 1500., 1200.", " PD 1500., 1280.", " PU 1500., 6500.", " PD 1500., 6420.",
      " PU 6000., 1200.", " PD 6000., 1280.", " PU 6000., 6500.", " PD 6000., 6420.",
      " PU10500., 1200.", " PD10500., 1280.", " PU10500., 6500.", " PD10500., 6420.",
      // Y tics at 0 and 100, left and right.
      " PU 1500., 1200.", " PD 1580., 1200.", " PU10420., 1200.", " PD10500., 1200.",
      " PU 1500., 6500.", " PD 1580., 6500.", " PU10420., 6500.", " PD10500., 6500.",
      // The line through the three points.
      " PU 1500., 1200.", " PD 6000., 3850.", " PD10500., 6500."};
  EXPECT_EQ(lines_of(hpgl_plot()), expected);
  EXPECT_FLOAT_EQ(vp.X1HP, 1500.0f);
  EXPECT_FLOAT_EQ(vp.X2HP, 10500.0f);
  EXPECT_FLOAT_EQ(vp.Y1HP, 1200.0f);
  EXPECT_FLOAT_EQ(vp.Y2HP, 6500.0f);
}

TEST_F(VantorHpgl, LabelsGridsSticksAndTheDiagonal) {
  // Graduations every 20 up to 120: the label 20 stands at x = 3000.
  small_plot(6, 20.0f);
  vp.grad_X.write = true;
  std::vector<std::string> l = lines_of(hpgl_plot());
  auto at = std::find(l.begin(), l.end(), " PU 2800.,  700.");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at + 1), " LB 20\x03;");
  EXPECT_NE(std::find(l.begin(), l.end(), " PU10200.,  700."), l.end()) << "120 is three characters";
  // The Y labels of a graduation 0.3 in single precision carry 8 decimals.
  small_plot(2, 5.0f);
  vp.grad_Y.write = true;
  vp.grad_Y.nb = 2;
  vp.div_y = 0.3f;
  std::vector<std::string> labels;
  for (const Record& r : read_records(hpgl_plot()))
    if (r.command == "LB") labels.push_back(r.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.00000000", "0.30000001", "0.60000002"}));
  // grille_Y only: full-width Y lines, X tics.
  small_plot(2, 5.0f);
  vp.grille_Y = true;
  l = lines_of(hpgl_plot());
  const std::vector<std::string> grid = {" PU 1500., 1200.", " PD10500., 1200.", " PU 1500., 6500.", " PD10500., 6500.",
                                         " PU 1500., 1200."};
  EXPECT_NE(std::search(l.begin(), l.end(), grid.begin(), grid.end()), l.end());
  const std::vector<std::string> tic = {" PU 6000., 1200.", " PD 6000., 1280."};
  EXPECT_NE(std::search(l.begin(), l.end(), tic.begin(), tic.end()), l.end());
  // Sticks: each point down to the bottom edge.
  small_plot(2, 5.0f);
  vp.set_pattern(1).style = 4;
  l = lines_of(hpgl_plot());
  const std::vector<std::string> sticks = {" PU 1500., 1200.", " PD 1500., 1200.", " PU 6000., 3850.",
                                           " PD 6000., 1200.", " PU10500., 6500.", " PD10500., 1200."};
  EXPECT_TRUE(std::equal(sticks.begin(), sticks.end(), l.end() - 6));
  // The equal-F2 line: one move and one draw from corner to corner, last.
  vp.set_pattern(1).style = 0;
  vp.PX_Xtal = true;
  vp.sintheta_plot = false;
  vp.plot_equiF2_line = true;
  l = lines_of(hpgl_plot());
  EXPECT_EQ(l[l.size() - 2], " PU 1500., 1200.");
  EXPECT_EQ(l.back(), " PD10500., 6500.");
  // Markers: a circle, a filled square, then the move back for style 1.
  vp.PX_Xtal = false;
  vp.set_pattern(1) = Pattern_Features_Type{0, 4, 1.5f, 0, 1};
  l = lines_of(hpgl_plot());
  EXPECT_EQ(l[l.size() - 1], " CI  30.00;");
  EXPECT_EQ(l[l.size() - 2], " PU10500., 6500.");
  vp.set_pattern(1) = Pattern_Features_Type{0, 7, 1.0f, 1, 1};
  l = lines_of(hpgl_plot());
  const std::vector<std::string> square = {" PU10480., 6480.", " RR 40.00, 40.00", " PU10500., 6500."};
  EXPECT_NE(std::search(l.begin(), l.end(), square.begin(), square.end()), l.end());
}

TEST_F(VantorHpgl, ExtraMinorTicsBeyondTheFirstAndLastGraduation) {
  // Graduations 0, 5 and 10 inside a zoom range from -1.3 to 11.3: the
  // extra tics one fifth of 5 apart go outwards until the frame's edges.
  small_plot(2, 5.0f);
  vp.auto_first_grad_X = vp.auto_last_grad_X = false;
  vp.zoom_Xmin = vp.first_X = -1.3f;
  vp.zoom_Xmax = vp.last_X = 11.3f;
  vp.delta_x = 12.6f;
  vp.coef_gr_X = vp.cadre.largeur / 12.6f;
  vp.X_tics_number = 5;
  vp.minor_X_tics.extra = true;
  vp.minor_X_tics.thickness = 1;
  const std::vector<std::string> l = lines_of(hpgl_plot());
  for (const char* x : {" 1714.", "10286."}) {
    const std::vector<std::string> tic = {std::string(" PU") + x + ", 1200.", std::string(" PD") + x + ", 1240.",
                                          std::string(" PU") + x + ", 6500.", std::string(" PD") + x + ", 6460."};
    EXPECT_NE(std::search(l.begin(), l.end(), tic.begin(), tic.end()), l.end()) << x;
  }
  for (const char* x : {" PU 1000., 1200.", " PU11000., 1200."})
    EXPECT_EQ(std::find(l.begin(), l.end(), x), l.end()) << x << ": beyond the frame";
  // The shared rule: X tics below the frame's edge are skipped, Y tics end
  // their run at the first beyond it; both runs above end at the first beyond.
  const exports::Extra_Tics x = exports::extra_minor_tics(10.0f, 90.0f, 10.0f, 5, 5.0f, 95.0f, false);
  EXPECT_EQ(x.below, (std::vector<float>{8.0f, 6.0f}));
  EXPECT_EQ(x.above, (std::vector<float>{92.0f, 94.0f}));
  const exports::Extra_Tics y = exports::extra_minor_tics(10.0f, 90.0f, 10.0f, 5, 7.0f, 100.0f, true);
  EXPECT_EQ(y.below, (std::vector<float>{8.0f}));
  EXPECT_EQ(y.above, (std::vector<float>{92.0f, 94.0f, 96.0f, 98.0f}));
  // The minor tics between graduations, 40 units long.
  const std::vector<std::string> minor = {" PU 5286., 1200.", " PD 5286., 1240."};
  EXPECT_NE(std::search(l.begin(), l.end(), minor.begin(), minor.end()), l.end());
}

TEST_F(VantorHpgl, ARealPlotReadsBackWithItsPointsAndStaysInItsFields) {
  ASSERT_TRUE(load("gauss.xy", gaussian_pattern(true, 1401), 1));
  vp.set_pattern(1) = Pattern_Features_Type{0, 0, 0.0f, 1, 1};
  vp.sigma_arrays = false;
  dessin();
  // The whole plot, every point inside the frame and written.
  std::vector<Record> records = read_records(hpgl_plot());
  ASSERT_FALSE(records.empty());
  for (const Record& r : records) EXPECT_TRUE(r.ok) << r.command << " " << r.x << " " << r.y;
  for (float x : {vp.X1HP, vp.X2HP})
    for (float y : {vp.Y1HP, vp.Y2HP}) EXPECT_TRUE(holds(records, x, y)) << x << " " << y;
  int points = 0;
  for (int i = 1; i <= vp.nombre_de_points(1); ++i) {
    const float x = (vp.X(i, 1) - vp.first_X) * vp.coef_gr_X_HP + vp.X1HP;
    const float y = (vp.Y(i, 1) - vp.first_y) * vp.coef_gr_Y_HP + vp.Y1HP;
    points += holds(records, x, y) ? 1 : 0;
  }
  EXPECT_EQ(points, 1401);
  // Zoomed into the peak's flank with its top cut off: the pattern's records
  // (what the file holds beyond the same plot without it) stay inside the
  // plotter frame.
  vp.zoom = true;
  vp.zoom_Xmin = 44.0f, vp.zoom_Xmax = 46.0f, vp.zoom_Ymin = 0.0f, vp.zoom_Ymax = 5000.0f;
  dessin();
  vp.legend_X.text.clear(), vp.legend_Y.text.clear(), vp.legend_main.text.clear();
  vp.legend_filename.write = false;
  for (int style : {1, 4}) {
    vp.set_pattern(1) = Pattern_Features_Type{0, 3, 2.0f, style, 1};
    vp.trace_pattern(1) = false;
    const std::size_t frame = read_records(hpgl_plot()).size();
    vp.trace_pattern(1) = true;
    records = read_records(hpgl_plot());
    ASSERT_GT(records.size(), frame + 100) << style;
    for (std::size_t k = frame; k < records.size(); ++k) {
      const Record& r = records[k];
      ASSERT_TRUE(r.command == "PU" || r.command == "PD") << r.command;
      // Markers reach 20 units per unit of size around a point on the edge.
      EXPECT_TRUE(r.x >= 1500.0f - 40.0f && r.x <= 10500.0f + 40.0f) << style << ": " << r.x;
      EXPECT_TRUE(r.y >= 1200.0f - 40.0f && r.y <= 6500.0f + 40.0f) << style << ": " << r.y;
    }
  }
  // Error bars and reference lines far outside the plot: every coordinate
  // stays inside its field.
  vp.trace_sigma = true;
  vp.draw_horiz_line = vp.draw_vert_line = true;
  vp.Y_line_value = 1.0e9f;
  vp.X_line_value = -1.0e9f;
  records = read_records(hpgl_plot());
  for (const Record& r : records) EXPECT_TRUE(r.ok) << r.command << " " << r.x << " " << r.y;
  const std::vector<std::string> l = lines_of(hpgl_plot());
  EXPECT_NE(std::find(l.begin(), l.end(), " PU 1500.,99999."), l.end()) << "the horizontal line bounded";
  EXPECT_NE(std::find(l.begin(), l.end(), " PU-9999., 1200."), l.end()) << "the vertical line bounded";
}

TEST_F(VantorHpgl, TheMenuNamesTheFileAndOffersTheViewer) {
  ASSERT_TRUE(load("gauss.xy", gaussian_pattern(false, 30), 1));
  dessin();
  drv::answer_file("Select a file name to save as .HGL file:", dir->file("plot"));
  std::string offered;
  decline_viewer(offered);
  ASSERT_TRUE(create_hpgl_file());
  EXPECT_EQ(read_file(dir->file("plot.HGL")).substr(0, 19), " IN; PS4;SP1;RO 0;\n");
  EXPECT_EQ(last_box_message(), "HPGL plot.HGL file has been created");
  EXPECT_EQ(offered, "Launch the HGL viewer ?");
  drv::answer("Select a file name to save as .HGL file:", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(2); });
  const std::size_t shown = drv::prompts().size();
  ASSERT_TRUE(create_hpgl_file());
  EXPECT_EQ(drv::prompts().size(), shown + 1) << "cancelled: the chooser only";
  fs::create_directories(dir->file("dir.HGL"));
  drv::answer_file("Select a file name to save as .HGL file:", dir->file("dir.HGL"));
  EXPECT_FALSE(create_hpgl_file());
  EXPECT_EQ(drv::prompts().back().message, "! Error opening the " + dir->file("dir.HGL") + " file !");
}
