// The reflection windows on a profile placed in the store (the list of the
// plotted range, the positions in every X space, the steps through the
// reflections with their marker), and the file-information and point-list
// windows, read back through the test driver.
#include <cmath>
#include <sstream>
#include <tuple>

#include "pattern_loader.h"
#include "small_routines.h"
#include "start_up.h"
#include "screen_drawing.h"
#include "text_windows.h"
#include "text_documents.h"
#include "tlvr_fortran_io.h"
#include "vantor_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Fixture for the text windows: profile() puts reflections in the store, the window routines print
// them, and text_of() and lines_of() read the result back from the window handle.
class VantorTextWindows : public Started_Test {
 protected:
  void start() { start_in("windows", "[OPTIONS]\n"); }
  static std::string text_of(int window) {
    std::string t = drv::editor_text(rw::kit_window(window)), out;
    // Carriage returns are dropped so that lines can be split and compared on the newline alone.
    for (char c : t)
      if (c != '\r') out += c;
    return out;
  }
  static std::vector<std::string> lines_of(int window) {
    std::vector<std::string> out;
    // std::getline gives no extra element for a final newline, so the size of the result is the
    // number of printed lines, and an empty text gives none.
    std::istringstream in(text_of(window));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }
  // An engine profile in the store: patterns 1 to 4 shown, the reflections
  // (position, indices, phase) in pattern 4.
  void profile(const std::vector<std::tuple<float, std::string, int>>& reflections, float wavelength = 1.54056f) {
    vp.prof_fit_type.Pradex = true;
    vp.file_type.RIETVELD = true;
    vp.Npat = vp.nb_pattern_to_plot = 4;
    // Leaves room for pattern 5, where the step routines put their marker; with this flag off they
    // do nothing.
    vp.sup_file = true;
    for (int p = 1; p <= 3; ++p) {
      vp.nombre_de_points(p) = 3;
      for (int i = 1; i <= 3; ++i) vp.X(i, p) = 10.0f * static_cast<float>(i), vp.Y(i, p) = 100.0f;
    }
    for (std::size_t k = 0; k < reflections.size(); ++k) {
      // Reflection i is tied together by index alone: its position in X(i, 4) and its indices,
      // phase and wavelength in H_ref(i).
      const int i = static_cast<int>(k) + 1;
      vp.X(i, 4) = std::get<0>(reflections[k]);
      vp.Y(i, 4) = -5.0f;
      // Clears what an earlier profile left in this entry, such as a propagation vector number.
      vp.H_ref(i) = H_Ref_Type{};
      vp.H_ref(i).hkl = std::get<1>(reflections[k]);
      vp.H_ref(i).i_phase = std::get<2>(reflections[k]);
      vp.H_ref(i).i_wave = 1;
      vp.H_ref(i).wave = wavelength;
    }
    vp.nombre_de_points(4) = static_cast<int>(reflections.size());
    // The wavelength is stored both per reflection and per pattern; 0 stands for a profile without
    // one.
    for (int p = 1; p <= 4; ++p) vp.longueur_d_onde(p) = wavelength;
    // Wide enough for the positions used here; a test that needs a narrower range sets it after
    // this call.
    vp.first_X = 0.0f;
    vp.last_X = 100.0f;
  }
  static std::string bragg_line(int i, float x, const std::string& hkl, int phase, const std::string& k) {
    std::string h = hkl;
    // A Fortran A24 field sets a shorter text to the right, so the indices are filled to 24
    // characters to stay at the left.
    h.resize(24, ' ');
    return trimmed(fio::fmt("(1X,I6,1X,F12.4,3X,A24,1X,I2,4X,A)", i, x, h, phase, k));
  }
};

}  // namespace

TEST_F(VantorTextWindows, TheBraggListOfThePlottedRange) {
  start();
  profile({{20.0f, "(1 0 0)", 1}, {30.0f, "(1 1 0)", 1}, {35.0f, "(1 0 1)", 2}, {40.0f, "(2 0 0)", 1},
           {50.0f, "(2 1 0)", 1}});
  // Reflection 3 belongs to phase 2 and names vector 1, so its text is looked up at vecteur_k(2,
  // 1). The others have no vector and print blanks there.
  vp.H_ref(3).i_vk = 1;
  vp.vecteur_k(2, 1) = "  0.5000  0.0000  0.0000";
  // Both limits fall exactly on reflections, 30 and 40, to show that the ends belong to the range;
  // 20 and 50 fall out.
  vp.first_X = 30.0f;
  vp.last_X = 40.0f;
  liste_hkl();
  // The numbers 2, 3 and 4 are the places in the store, not a count of the lines listed.
  const std::vector<std::string> want = {bragg_line(2, 30.0f, "(1 1 0)", 1, std::string(32, ' ')),
                                         bragg_line(3, 35.0f, "(1 0 1)", 2, "  0.5000  0.0000  0.0000"),
                                         bragg_line(4, 40.0f, "(2 0 0)", 1, std::string(32, ' '))};
  EXPECT_EQ(read_file("bragg.hkl"), want[0] + "\n" + want[1] + "\n" + want[2] + "\n") << "the ends included";
  // A line spelled out in full, so that the expectation does not rest on bragg_line() alone: 1X
  // and I6 put the 2 in column 7, and the blank vector is trimmed away.
  EXPECT_EQ(want[0], "      2      30.0000   (1 1 0)                   1");
  ASSERT_TRUE(rw::window_exists(vp.liste_hkl_window));
  EXPECT_EQ(program_text(drv::window_title(rw::kit_window(vp.liste_hkl_window))),
            " number  Bragg position     ( h k l)             phase    kx  ky  kz");
  EXPECT_NE(text_of(vp.liste_hkl_window).find("(2 0 0)"), std::string::npos);
  // Another X space, and a range without reflections: an empty list.
  vp.X_space = 3;
  vp.first_X = 60.0f;
  vp.last_X = 70.0f;
  // The handle is kept because the next call closes this window and stores a new one in the same
  // field.
  const int before = vp.liste_hkl_window;
  liste_hkl();
  // An empty list still rewrites the file and opens a window, so nothing of the former list stays
  // visible.
  EXPECT_EQ(read_file("bragg.hkl"), "");
  EXPECT_FALSE(rw::window_exists(before));
  ASSERT_TRUE(rw::window_exists(vp.liste_hkl_window));
  EXPECT_EQ(program_text(drv::window_title(rw::kit_window(vp.liste_hkl_window))),
            " number  d (\xC5)              ( h k l)             phase    kx  ky  kz");
}

TEST_F(VantorTextWindows, ThePositionsInEveryXSpace) {
  start();
  profile({{30.0f, "(1 1 0)", 1}, {45.0f, "(2 0 0)", 1}});
  drv::answer_button("Vantor message:", 1, true);
  display_liste_reflexions();
  std::vector<std::string> lines;
  {
    std::istringstream in(read_file("reflections_positions.lst"));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  // The title line, the rule and one line per reflection. After 2theta, d, Q and s a reflection
  // line goes on with 1/d = 0.33601 and ends with the wavelength.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 24), " number  2Theta(deg.)   ");
  EXPECT_EQ(lines[1], std::string(110, '-'));
  // 2theta 30 at 1.54056 A: d = 2.97613, Q = 2.11119, s = 0.16800.
  EXPECT_EQ(lines[2], fio::fmt("(1X,I3,6(1X,F16.5))", 1, 30.0f, 2.97613f, 2.11119f, 0.16800f, 0.33601f, 1.54056f));
  EXPECT_EQ(drv::prompts().back().message, "! Position list is stored in the \"reflections_positions.lst\" file");
  ASSERT_TRUE(rw::window_exists(vp.reflexions_list_window));
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.reflexions_list_window)), "Reflections positions list:");
  // Without a wavelength: three columns.
  profile({{30.0f, "(1 1 0)", 1}}, 0.0f);
  display_liste_reflexions();
  // d, Q and s cannot be derived from an angle without a wavelength, so only number, position and
  // the stored Y, here -5, are printed.
  EXPECT_EQ(read_file("reflections_positions.lst"), " number  2Theta(deg.)        intensity\n" +
                                                        std::string(110, '-') + "\n" +
                                                        trimmed(fio::fmt("(1X,I3,2(1X,F16.5))", 1, 30.0f, -5.0f)) +
                                                        "\n");
  // Single-crystal results are refused: the file holds its header alone.
  vp.PX_Xtal = true;
  display_liste_reflexions();
  EXPECT_EQ(drv::prompts().back().message, "! Option not available with single crystal data !");
  EXPECT_EQ(read_file("reflections_positions.lst"), " number  2Theta(deg.)        intensity\n" + std::string(110, '-') + "\n");
}

TEST_F(VantorTextWindows, PreviousAndNextStepThroughTheReflections) {
  start();
  const int core = rw::kit_window(open_main_window());
  drv::resize_window(core, 800, 600);
  // Two reflections share the position 30 but differ in phase, so that one step has to take both.
  profile({{20.0f, "(1 0 0)", 1}, {30.0f, "(1 1 0)", 1}, {30.0f, "(0 1 2)", 2}, {40.0f, "(2 0 0)", 1}});
  // Marker shape and size of the reflection pattern; the selection marker in pattern 5 is expected
  // to have the same shape.
  vp.PRF_pattern(4).marker = 8;
  vp.PRF_pattern(4).size = 3.0f;
  dessin();
  // The range is set again after dessin(), so that all four reflections lie inside it for the
  // steps below.
  vp.first_X = 0.0f, vp.last_X = 100.0f;
  // The first "next" selects the first reflection and marks it.
  affichage_reflexion_suivante();
  ASSERT_TRUE(rw::window_exists(vp.hkl_info_window));
  EXPECT_EQ(program_text(drv::window_title(rw::kit_window(vp.hkl_info_window))),
            " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id");
  std::vector<std::string> lines = lines_of(vp.hkl_info_window);
  // The column titles are in the window's title bar, so the text begins directly with the
  // reflection.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], fio::fmt("(1X,I6,1X,F12.4,3X,A,1X,I2,4X,A)", 1, 20.0f, "(1 0 0)", 1, ""));
  // The selection is an additional pattern 5 with a single point, placed at the position of the
  // chosen reflection.
  EXPECT_EQ(vp.sup, 1);
  EXPECT_EQ(vp.nombre_de_points(5), 1);
  EXPECT_FLOAT_EQ(vp.X(1, 5), 20.0f);
  EXPECT_EQ(vp.data_file(5).name, "selected_(hkl)");
  EXPECT_EQ(vp.pattern(5).color, 255);
  EXPECT_EQ(vp.pattern(5).style, 0);
  EXPECT_EQ(vp.pattern(5).marker, 8);
  // Looks among the drawn items for one in colour 255 whose first point lies at the window
  // abscissa of 20; other items may be present as well.
  bool red_marker = false;
  for (const drv::Drawn_Item& i : drv::drawn_items(core))
    red_marker = red_marker || (i.colour == 255 && !i.points.empty() && std::fabs(i.points[0][0] - window_x(20.0f)) < 1e-4f);
  EXPECT_TRUE(red_marker) << "the marker is drawn red at the reflection";
  // Two reflections at one place are printed by one step.
  affichage_reflexion_suivante();
  lines = lines_of(vp.hkl_info_window);
  // The window collects its lines: one from the first step and two from this one.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("(1 1 0)"), std::string::npos);
  EXPECT_NE(lines[2].find("(0 1 2)"), std::string::npos);
  EXPECT_FLOAT_EQ(vp.X(1, 5), 30.0f);
  // On to the last, where "next" prints nothing and keeps the mark.
  affichage_reflexion_suivante();
  affichage_reflexion_suivante();
  // The first of these two steps adds the line for 40; the second finds nothing further and adds
  // none, so 3 + 1 = 4.
  EXPECT_EQ(lines_of(vp.hkl_info_window).size(), 4u);
  EXPECT_FLOAT_EQ(vp.X(1, 5), 40.0f);
  // "Previous" steps back.
  affichage_reflexion_precedente();
  EXPECT_FLOAT_EQ(vp.X(1, 5), 30.0f);
  // Going back from 40, entry 3, (0 1 2), is met before entry 2, (1 1 0), so the latter is printed
  // last.
  EXPECT_NE(lines_of(vp.hkl_info_window).back().find("(1 1 0)"), std::string::npos) << "scanned downwards";
}

TEST_F(VantorTextWindows, NextInDSpaceMovesToSmallerD) {
  start();
  // Positions are stored with d falling, so "next" still follows the order of the store while the
  // values go down.
  profile({{4.0f, "(1 0 0)", 1}, {3.0f, "(1 1 0)", 1}, {2.0f, "(1 1 1)", 1}});
  vp.X_space = 3;
  affichage_reflexion_suivante();
  EXPECT_FLOAT_EQ(vp.X(1, 5), 4.0f);
  affichage_reflexion_suivante();
  EXPECT_FLOAT_EQ(vp.X(1, 5), 3.0f);
  affichage_reflexion_suivante();
  EXPECT_FLOAT_EQ(vp.X(1, 5), 2.0f);
  // Back towards larger d, from 2 to 3.
  affichage_reflexion_precedente();
  EXPECT_FLOAT_EQ(vp.X(1, 5), 3.0f);
  // No room for the marker: nothing happens.
  vp.sup_file = false;
  affichage_reflexion_suivante();
  EXPECT_FLOAT_EQ(vp.X(1, 5), 3.0f);
}

TEST_F(VantorTextWindows, TheFileInformationWindow) {
  start();
  display_file_infos();
  ASSERT_TRUE(rw::window_exists(vp.file_infos_window));
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.file_infos_window)),
            "Constant wavelength data: plot in 2theta (deg.) space:");
  const std::string header = fio::fmt("(6X,A,5X,A,13X,A,11X,A,3(13X,A))", "File_name", "data_format", "points", "Ymin",
                                      "Ymax", "Xmin", "Xmax");
  // Without data the window shows fixed titles, without "Sum_Y", and one line of blanks.
  EXPECT_EQ(lines_of(vp.file_infos_window), (std::vector<std::string>{header, "   "})) << "nothing loaded";
  // Names show whole, in a column as wide as the longest (12 at least); the
  // description is cut to 22. Every title stands over its column, and the
  // fifth number, the sum of Y, has the title "Sum_Y".
  const std::string forty = "a_diffraction_pattern_of_forty_chars_.xy";
  // Guards the literal itself, since the column checks below count on exactly 40 characters.
  ASSERT_EQ(forty.size(), 40u);
  struct Case {
    std::vector<std::string> names;
    std::size_t width;
  };
  // 5 characters are widened to the minimum of 12, 21 are taken as they are, and in the last case
  // the short name is filled to the 40 of its neighbour.
  for (const Case& c : {Case{{"ab.xy"}, 12}, Case{{"a_rather_long_name.xy"}, 21}, Case{{"ab.xy", forty}, 40}}) {
    // Starts the store afresh for each case; otherwise the files would be added to those of the
    // case before and the line count would be wrong.
    vp.Npat = vp.nb_pattern_to_plot = 0;
    for (const std::string& name : c.names) {
      write_file(dir->file(name), gaussian_pattern(false, 100));
      vp.current_file_name = dir->file(name);
      vp.Num_file_format = 1;
      lecture_fichier();
      ASSERT_TRUE(vp.Lecture_ok);
    }
    // The window prints the stored extrema, so they are computed once the last file is in.
    calcul_extrema();
    // Set for the first pattern only; for a second file the check relies on the description its
    // reading left, which must begin with the same 22 characters.
    vp.vantor_data_file(1).description = "Free format X, Y, (sigma) columns";
    display_file_infos();
    std::vector<std::string> lines = lines_of(vp.file_infos_window);
    ASSERT_EQ(lines.size(), 2u + c.names.size());
    const std::string& head = lines[0];
    for (std::size_t k = 0; k < c.names.size(); ++k) {
      const int i = static_cast<int>(k) + 1;
      SCOPED_TRACE(c.names[k]);
      // Added up in single precision from the first point on, because precision and order affect
      // the rounding that five decimals can show.
      float sum = 0.0f;
      for (int j = 1; j <= 100; ++j) sum += vp.Y(j, i);
      std::string name = c.names[k];
      name.resize(c.width, ' ');
      const std::string& l = lines[2 + k];
      EXPECT_EQ(l, fio::fmt("(1X,I3,2X,A,2X,A,2X,I6,5(2X,F15.5))", i, name, "Free format X, Y, (sig", 100, vp.Ymin(i),
                            vp.Ymax(i), vp.Xmin(i), vp.Xmax(i), sum));
      // The titles: the name's and the description's over their starts, each
      // number's ending two columns before its field does.
      EXPECT_EQ(head.find("File_name"), 6u);
      EXPECT_EQ(head.find("data_format"), 6u + c.width + 2u);
      // The column where the points field ends, 50 for a name width of 12. Each number then takes
      // 2 + 15 = 17 columns, so "Ymin" has to end at 50 + 17 - 2 = 65.
      const std::size_t numbers = 6u + c.width + 2u + 22u + 2u + 6u;
      const char* titles[5] = {"Ymin", "Ymax", "Xmin", "Xmax", "Sum_Y"};
      for (std::size_t t = 0; t < 5; ++t)
        EXPECT_EQ(head.find(titles[t]) + std::string(titles[t]).size(), numbers + 17u * (t + 1) - 2u) << titles[t];
      // The last title also ends two columns before its field, so the title line is two characters
      // shorter.
      EXPECT_EQ(head.size(), l.size() - 2u);
    }
  }
  EXPECT_EQ(lines_of(vp.file_infos_window)[3].substr(6, 40), forty) << "the name of 40 characters shows whole";
  // An XYY pattern has no description.
  write_file(dir->file("t.xyy"), "X\tY1\n10\t1\n11\t2\n");
  vp.current_file_name = dir->file("t.xyy");
  vp.Num_file_format = vp.file_format.XYY;
  lecture_fichier_xyy();
  ASSERT_TRUE(vp.Lecture_ok);
  display_file_infos();
  const std::vector<std::string> lines = lines_of(vp.file_infos_window);
  // One pattern line only: the XYY file has taken the place of the two files loaded before.
  ASSERT_EQ(lines.size(), 3u);
  // The name column shows the heading "Y1" from the file, not the file's name. The description is
  // blank but keeps its 22 columns, so the numbers stay aligned.
  EXPECT_EQ(lines[2].substr(0, 6 + 12 + 2 + 22), "   1  Y1" + std::string(10, ' ') + "  " + std::string(22, ' '));
}

TEST_F(VantorTextWindows, ThePointListWindows) {
  start();
  vp.position_pic.allocate(3);
  vp.intensite_pic.allocate(3);
  vp.background_pic.allocate(3);
  for (int i = 1; i <= 3; ++i)
    vp.position_pic(i) = 10.0f * static_cast<float>(i), vp.intensite_pic(i) = 500.0f, vp.background_pic(i) = 20.0f;
  // Two lists in a row, the second shorter, to show that a peak list is added to the window and
  // does not replace the first.
  write_peaks_window(3);
  write_peaks_window(2);
  ASSERT_TRUE(rw::window_exists(vp.peaks_window));
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.peaks_window)), "Automatic peaks search results:");
  const std::vector<std::string> lines = lines_of(vp.peaks_window);
  // Each list has one line before its titles: 2 + 3 lines for the first and 2 + 2 for the second,
  // which puts the second titles at index 6.
  ASSERT_EQ(lines.size(), 9u) << "both lists, each with its header";
  EXPECT_EQ(lines[1], "! peak    peak_position   peak_intensity   background");
  EXPECT_EQ(lines[2], fio::fmt("(2X,I3,3(2X,F12.5))", 1, 10.0f, 500.0f, 20.0f));
  EXPECT_EQ(lines[6], "! peak    peak_position   peak_intensity   background");
  // The selected points go below in the same window.
  vp.select_point_X = {12.5f};
  vp.select_point_Y = {300.0f};
  write_selected_points_window(1);
  EXPECT_EQ(lines_of(vp.peaks_window).back(), fio::fmt("(2X,I3,2(2X,F12.5))", 1, 12.5f, 300.0f));
  // The background window, rebuilt at each list, not during a peak search.
  vp.background_X = {10.0f, 20.0f};
  vp.background_Y = {5.0f, 6.0f};
  write_background_window(2);
  EXPECT_EQ(vp.BG_num, 2);
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.background_window)), "Background points:");
  EXPECT_EQ(lines_of(vp.background_window),
            (std::vector<std::string>{" ", "!         background_position   background_value",
                                      fio::fmt("(2X,I3,2(2X,F12.5))", 1, 10.0f, 5.0f),
                                      fio::fmt("(2X,I3,2(2X,F12.5))", 2, 20.0f, 6.0f)}));
  const int window = vp.background_window;
  // During a peak search the call must leave everything alone: the count stays 2, the handle is
  // the same, and the four lines remain.
  vp.auto_peak_search = true;
  write_background_window(1);
  EXPECT_EQ(vp.BG_num, 2);
  EXPECT_EQ(vp.background_window, window);
  EXPECT_EQ(lines_of(vp.background_window).size(), 4u);
}
