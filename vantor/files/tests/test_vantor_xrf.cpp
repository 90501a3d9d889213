// The fitting procedure's profile (.XRF): five patterns and the reflection
// list, read whole before the store changes.
#include <cmath>

#include "pattern_loader.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// An .XRF file as the fitting procedure writes it: `points` points from 10
// degrees in steps of 0.02, the first `peaks` lines with a reflection.
std::string xrf_file(int points, int peaks, float scale = 1.0f, int lines = -1) {
  std::string text = " => TITLE: Corundum fit\n => Data file name: corundum.dat\n";
  text += " => Instrm        : " + fio::fmt("(I4)", 0) + "\n";
  text += " => Lambda(1&2)   : " + fio::fmt("(2F9.5)", 1.54056f, 1.54439f) + "\n";
  text += " => Numb.of.points: " + fio::fmt("(I9)", points) + "\n";
  text += " => Numb.of.peaks : " + fio::fmt("(I9)", peaks) + "\n";
  text += "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta\n";
  // The header announces `points` whatever is written; a smaller `lines` gives a file that stops
  // early.
  if (lines < 0) lines = points;
  for (int j = 1; j <= lines; ++j) {
    const float x = 10.0f + 0.02f * static_cast<float>(j - 1);
    // The difference column is 1 and the background 50 unless `scale` is changed, so each of the
    // four patterns can be told from the others by its values alone.
    const float obs = scale * (100.0f + static_cast<float>(j)), calc = obs - 1.0f, back = 50.0f;
    text += fio::fmt("(F10.4,4F10.2)", x, obs, calc, obs - calc, back);
    // The reflection's fields continue the line of the point with the same number, though its
    // position, 10 + j degrees, has nothing to do with that point's angle.
    if (j <= peaks)
      text += fio::fmt("(F10.4,F10.2,1X,F10.2,2F8.4)", 10.0f + static_cast<float>(j), -5.0f,
                       1000.0f * static_cast<float>(j), 0.1f, 0.5f);
    text += "\n";
  }
  return text;
}

// Calls the .XRF reader directly, without the open command. A test calls start() first, then
// read() for each file; the files of one test share the same store, which lets a later read show
// what an earlier one left.
class VantorXrf : public Started_Test {
 protected:
  void start() { start_in("xrf", "[OPTIONS]\n"); }
  // The reader on its file, open as the results loader leaves it.
  bool read(const std::string& name, const std::string& text) {
    write_file(dir->file(name), text);
    vp.current_file_name = dir->file(name);
    // The reader takes its lines from the shared channel, so the channel is opened before the call
    // and closed after it, whether the reading succeeded or not.
    EXPECT_TRUE(data_channel().open(vp.current_file_name));
    lecture_fichier_xrf();
    data_channel().close();
    // The reader returns nothing itself; success is known from this flag.
    return vp.Lecture_ok;
  }
};

}  // namespace

TEST_F(VantorXrf, FivePatternsAndTheReflectionList) {
  start();
  ASSERT_TRUE(read("fit.xrf", xrf_file(500, 12)));
  EXPECT_EQ(vp.legend_main.text, " => TITLE: Corundum fit");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(vp.nombre_de_points(k), 500);
  EXPECT_EQ(vp.nombre_de_points(5), 12);
  // The angle went through a text field of four decimals, hence a tolerance in place of float
  // equality.
  EXPECT_NEAR(vp.X(500, 1), 10.0f + 0.02f * 499.0f, 1.0e-4f);
  for (int k = 2; k <= 4; ++k) EXPECT_FLOAT_EQ(vp.X(300, k), vp.X(300, 1));
  EXPECT_FLOAT_EQ(vp.Y(13, 1), 113.0f);
  EXPECT_FLOAT_EQ(vp.Y(13, 2), 112.0f);
  EXPECT_FLOAT_EQ(vp.Y(13, 3), 1.0f);
  EXPECT_FLOAT_EQ(vp.Y(13, 4), 50.0f);
  // The fifth pattern holds the reflections: X is the Bragg position, 10 + 12 = 22 for the last
  // one, and Y the Posr column.
  EXPECT_FLOAT_EQ(vp.X(12, 5), 22.0f);
  EXPECT_FLOAT_EQ(vp.Y(12, 5), -5.0f);
  // Three values a reflection, in the order intensity, FWHM, Eta: 12 reflections give 36, and the
  // last one starts at index 3 * 11 = 33.
  ASSERT_EQ(vp.xrf_peak_list.size(), 36u);
  EXPECT_FLOAT_EQ(vp.xrf_peak_list[33], 12000.0f);
  EXPECT_FLOAT_EQ(vp.xrf_peak_list[34], 0.1f);
  EXPECT_FLOAT_EQ(vp.xrf_peak_list[35], 0.5f);
  // A second file replaces the list; no reflection reads only short lines.
  ASSERT_TRUE(read("none.xrf", xrf_file(40, 0)));
  EXPECT_TRUE(vp.xrf_peak_list.empty());
  EXPECT_EQ(vp.nombre_de_points(5), 0);
  EXPECT_EQ(vp.nombre_de_points(1), 40);
  // More reflections than points: those the points carry.
  std::string text = xrf_file(5, 5);
  // Both counts of this file are 5. The column titles in the searched text pick out the number of
  // peaks, which becomes 9 while only five lines carry a reflection.
  text.replace(text.find("        5\n    2Theta"), 9, "        9");
  ASSERT_TRUE(read("more.xrf", text));
  EXPECT_EQ(vp.nombre_de_points(5), 5);
  EXPECT_EQ(vp.xrf_peak_list.size(), 15u);
}

TEST_F(VantorXrf, DamagedFilesFailWithTheirLineAndChangeNoPattern) {
  start();
  ASSERT_TRUE(read("good.xrf", xrf_file(500, 12)));
  // Point 100 of the good file has an observed value of 200. The truncated case below is written
  // with scale 2 and would give 400 there, so a partial store of it would show although both files
  // announce 500 points.
  const float kept_y = vp.Y(100, 1);
  struct Case {
    std::string text, title, message;
  };
  std::string bad_field = xrf_file(20, 2);
  bad_field.replace(bad_field.find("   10.0400"), 10, "   10.0x00");
  std::string no_colon = xrf_file(20, 2);
  no_colon.replace(no_colon.find(" => Numb.of.points:"), 19, " => Numb.of.points ");
  std::string bad_count = xrf_file(20, 2);
  bad_count.replace(bad_count.find(" => Numb.of.peaks : "), 29, " => Numb.of.peaks : many    ");
  // Values that are no finite number: an observed count, a reflection's
  // intensity.
  std::string nan_count = xrf_file(20, 2);
  nan_count.replace(nan_count.find("    103.00"), 10, "       nan");
  std::string inf_intensity = xrf_file(20, 2);
  inf_intensity.replace(inf_intensity.find("   1000.00"), 10, "       inf");
  const std::vector<Case> cases = {
      {xrf_file(500, 12, 2.0f, 300), "ERROR in file", "Error reading line 308"},
      {nan_count, "ERROR in file", "Error reading line 10: a value is not a finite number"},
      {inf_intensity, "ERROR in file", "Error reading line 8: a value is not a finite number"},
      {bad_field, "ERROR in file", "Error reading line 10"},
      {no_colon, "Vantor message:", "! Erroneous format !"},
      {bad_count, "ERROR in file", "Error reading line 6: number of peaks"},
      {" => TITLE: short\n", "ERROR in file", "Error reading line 2: filename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The answer must be ready before the read, as the message box comes up inside it. Titles
    // starting with ERROR are completed here with the path of the file, known only at run time.
    drv::answer_button(c.title.rfind("ERROR", 0) == 0 ? "Vantor message: ERROR in file " + dir->file("bad.xrf")
                                                      : c.title, 1);
    EXPECT_FALSE(read("bad.xrf", c.text));
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(drv::prompts().empty());
    EXPECT_EQ(drv::prompts().back().message, c.message);
    // The counts, a value, the reflection list and the legend must all still be those of good.xrf
    // after each failure.
    EXPECT_EQ(vp.nombre_de_points(1), 500);
    EXPECT_EQ(vp.nombre_de_points(5), 12);
    EXPECT_FLOAT_EQ(vp.Y(100, 1), kept_y);
    EXPECT_EQ(vp.xrf_peak_list.size(), 36u);
    EXPECT_EQ(vp.legend_main.text, " => TITLE: Corundum fit");
  }
}

TEST_F(VantorXrf, TheStoreMustHoldTheFilesPatternsAndPoints) {
  start();
  vp.MaxPoints = 50;
  drv::answer_button("Vantor message:", 1);
  // One point more than the store holds, and no reflection, so only the limit on points is met.
  EXPECT_FALSE(read("big.xrf", xrf_file(51, 0)));
  EXPECT_NE(drv::prompts().back().message.find("Please increase MaxPoints"), std::string::npos);
  vp.MaxCourbes = 4;
  drv::answer_button("Vantor Warning!", 1);
  // Ten points fit in the 50 allowed; what does not fit is the fifth pattern in a store of four.
  EXPECT_FALSE(read("few.xrf", xrf_file(10, 1)));
  EXPECT_EQ(drv::prompts().back().message, "!! Max_Patterns =   4 in Vantor.set !!");
}
