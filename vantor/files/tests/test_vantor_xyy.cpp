// The XYY table, the fitting procedure's profile through the open command
// (format 100) and the reflection-position file through its command.
#include "pattern_loader.h"
#include "profile_file_reader.h"
#include "start_up.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Reads XYY tables either directly, through read(), or through the menu commands, through
// command(). Both need start() first, and the commands test also opens the main window before
// sending any.
class VantorXyy : public Started_Test {
 protected:
  void start() { start_in("xyy", "[OPTIONS]\n"); }
  // Sends a menu identifier to the control procedure of the main window, so that the dialogs and
  // the settings around a reader are tested along with it.
  static bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  bool read(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    vp.file_name(FILE_NAME_XYY) = vp.current_file_name;
    // The path and the format are set by hand here, since no open command runs before the reader.
    // The channel is not opened either: this reader is given only the file's name.
    vp.Num_file_format = vp.file_format.XYY;
    lecture_fichier_xyy();
    return vp.Lecture_ok;
  }
  // Two patterns: Y1 with its sigmas on three lines, Y2 alone on two.
  static std::string two_patterns() {
    // Both patterns share the X column, and an empty cell means no point for that pattern: Y1 has
    // points at 10.0, 10.5 and 11.0, Y2 at 11.5 and 12.0. The blank line between the last two rows
    // must be passed over.
    return "!X\tY1\tsig(Y1)\tY2\n10.0\t100\t10\t\n10.5\t110\t11\t\n11.0\t120\t12\t\n"
           "11.5\t\t\t300\n\n12.0\t\t\t310\n";
  }
};

}  // namespace

TEST_F(VantorXyy, ColumnBlocksBecomePatternsWithTheirSigmas) {
  start();
  vp.MaxCourbes = 3;  // the table sizes the store again whatever this says
  ASSERT_TRUE(read("two.xyy", two_patterns()));
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  EXPECT_EQ(vp.data_file(1).name, "Y1");
  EXPECT_EQ(vp.data_file(2).name, "Y2");
  // Each pattern counts only its filled cells, so the point index restarts: the fifth row of
  // values, at 12.0, is point 2 of pattern 2.
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_EQ(vp.nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(vp.X(3, 1), 11.0f);
  EXPECT_FLOAT_EQ(vp.Y(3, 1), 120.0f);
  EXPECT_FLOAT_EQ(vp.sigY(3, 1), 12.0f);
  EXPECT_FLOAT_EQ(vp.X(2, 2), 12.0f);
  EXPECT_FLOAT_EQ(vp.Y(2, 2), 310.0f);
  // The sigma flag belongs to one pattern, while trace_sigma and sigma_arrays are set as soon as
  // one pattern of the table has sigmas.
  EXPECT_TRUE(vp.sigma(1));
  EXPECT_FALSE(vp.sigma(2));
  EXPECT_TRUE(vp.trace_sigma);
  EXPECT_TRUE(vp.sigma_arrays);
  EXPECT_EQ(vp.legend_X.text, "X");
  EXPECT_TRUE(vp.change_legende);
  EXPECT_EQ(vp.fichier_reduit, "two.xyy");
  // Both limits are now 1000 in place of the 3 set above, and the arrays must have followed them.
  EXPECT_EQ(vp.MaxCourbes, 1000);
  EXPECT_EQ(vp.MaxPoints, 1000);
  EXPECT_EQ(vp.X.columns(), 1000);
  EXPECT_EQ(vp.X.rows(), 1000);
  EXPECT_EQ(vp.sigY.columns(), 1000);
  // The function counts the tabs of a title line, one less than its four columns.
  EXPECT_EQ(get_tab_nb("X\tY1\tsig(Y1)\tY2"), 3);
}

TEST_F(VantorXyy, DamagedOrOversizedTablesFailAndLeaveTheStore) {
  // A store of 1200 points a pattern: a table of more rows than that is
  // refused (one of 1001 rows reads, see the round trip of the writer).
  start_in("xyy", "[DIMENSIONS OF ARRAYS]\n 5\n 1200\n 100\n");
  // A good table is loaded first; its two patterns are what the failing reads must leave
  // untouched.
  ASSERT_TRUE(read("two.xyy", two_patterns()));
  std::string rows = "X\tY\n";
  // 1201 rows, one more than the 1200 points of the store, which is the number the message must
  // give.
  for (int i = 0; i < 1201; ++i) rows += fio::fmt("(F8.2,A,F8.1)", 10.0f + 0.01f * static_cast<float>(i), "\t", 5.0f) + "\n";
  struct Case {
    std::string text, title, message;
  };
  const std::string error_box = "Vantor message: ERROR in file " + dir->file("bad.xyy");
  const std::vector<Case> cases = {
      {"X\tY1\n10.0\t100\n10.5\tmany\n", error_box, "Error reading line 3"},
      {"X\tY1\tsig(Y1)\n10.0\t100\tx\n", error_box, "Error reading line 2"},
      {rows, "Vantor message:", "! NPTS = 1201. Please increase MaxPoints in \"vantor.set !"},
      // Values that are no finite numbers.
      {"X\tY1\n10.0\t100\n10.5\tnan\n", error_box, "Error reading line 3"},
      {"X\tY1\tsig(Y1)\n10.0\t100\t1e39\n", error_box, "Error reading line 2"},
      {"X\tY1\n1e400\t100\n", error_box, "Error reading line 2"},
      {"X\tY1\n", "Vantor message:", dir->file("bad.xyy") + " file contains no data !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    drv::answer_button(c.title, 1);
    EXPECT_FALSE(read("bad.xyy", c.text));
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().message, c.message);
    // Checked after each case, so a reader that cleared or resized the store before finding the
    // error would fail here.
    EXPECT_EQ(vp.Npat, 2);
    EXPECT_EQ(vp.nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(vp.Y(3, 1), 120.0f);
    EXPECT_EQ(vp.data_file(2).name, "Y2");
  }
  drv::answer_button("Vantor message:", 1);
  // No file of this name has been written, so the opening itself fails.
  vp.current_file_name = dir->file("none.xyy");
  lecture_fichier_xyy();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(drv::prompts().back().message, " ERROR OPENING THE " + dir->file("none.xyy") + " FILE !");
}

TEST_F(VantorXyy, TheCommandsOpenTheTableTheProfileAndTheReflections) {
  start();
  open_main_window();
  write_file(dir->file("two.xyy"), two_patterns());
  // The answers to the dialogs are queued before the command, which asks for them while it runs.
  drv::answer_file("Select a XYY multicolumns  file:", dir->file("two.xyy"));
  EXPECT_TRUE(command(109));
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_TRUE(vp.file_type.XYY);
  EXPECT_EQ(vp.file_name(FILE_NAME_XYY), dir->file("two.xyy"));
  EXPECT_EQ(vp.data_file(1).format, -2);
  // The table has sigmas for Y1, and the command must show this in the menu too.
  EXPECT_EQ(drv::menu_state(213, tlvr::gui_kit::ItemChecked), 1) << "\"&Error bars\" ticked";

  // The fitting procedure's profile, format 100 of the open command.
  std::string xrf = " => TITLE: fit\n => Data file name: a.dat\n => Instrm        :    0\n";
  xrf += " => Lambda(1&2)   :   1.54056  1.54439\n => Numb.of.points:        3\n => Numb.of.peaks :        1\n";
  xrf += "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta\n";
  // The first point's line also carries the only reflection, at 20.02, which is the angle of the
  // second point: pattern 5 must take the Bragg column, not the line's own angle.
  xrf += fio::fmt("(F10.4,4F10.2,F10.4,F10.2,1X,F10.2,2F8.4)", 20.0f, 10.0f, 9.0f, 1.0f, 2.0f, 20.02f, -3.0f, 500.0f,
                  0.1f, 0.5f) + "\n";
  xrf += fio::fmt("(F10.4,4F10.2)", 20.02f, 11.0f, 10.0f, 1.0f, 2.0f) + "\n";
  xrf += fio::fmt("(F10.4,4F10.2)", 20.04f, 12.0f, 11.0f, 1.0f, 2.0f) + "\n";
  write_file(dir->file("fit.xrf"), xrf);
  // The third choice of this dialog leads to format 100, as the pattern's format shows below.
  answer_choice("      Format of Rietveld data file      ", 3);
  drv::answer_file("Select a Rietveld file:", dir->file("fit.xrf"));
  EXPECT_TRUE(command(103));
  ASSERT_TRUE(vp.Lecture_ok);
  // The five patterns replace the two of the table; they are not added to them.
  EXPECT_EQ(vp.Npat, 5);
  EXPECT_EQ(vp.nb_pattern_to_plot, 5);
  EXPECT_TRUE(vp.file_type.XRF && vp.file_type.RIETVELD && vp.prof_fit_type.QUENDO);
  // The profile sets QUENDO as the kind of profile fit, not as the type of the file.
  EXPECT_FALSE(vp.file_type.QUENDO);
  EXPECT_EQ(vp.data_file(1).format, 100);
  EXPECT_EQ(vp.data_file(1).path, dir->file("fit.xrf"));
  EXPECT_EQ(vp.nombre_de_points(5), 1);
  EXPECT_FLOAT_EQ(vp.X(1, 5), 20.02f);
  // Pattern 1 had sigmas in the table read before, so a flag not reset would be seen here.
  for (int p = 1; p <= 5; ++p) EXPECT_FALSE(vp.sigma(p));
  EXPECT_FALSE(rietveld_reader_double()) << "format 100 is read for real";

  // The reflection file of command 800 goes after the patterns shown.
  write_file(dir->file("ticks.txt"), "12.345 (1 1 0)\n");
  drv::answer_file("Select a data file:", dir->file("ticks.txt"));
  EXPECT_TRUE(command(800));
  ASSERT_TRUE(vp.Lecture_ok);
  // Pattern 6 comes right after the five of the profile; its one point is the reflection, and the
  // indices are kept with their brackets.
  EXPECT_EQ(vp.nombre_de_points(6), 1);
  EXPECT_FLOAT_EQ(vp.X(1, 6), 12.345f);
  EXPECT_EQ(vp.H_ref(1).hkl, "(1 1 0)");
  EXPECT_EQ(vp.scroll_name(SCROLL_SELECTED), dir->file("ticks.txt"));
}
