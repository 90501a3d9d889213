// The pattern writers: XY files read back by the column reader, INSTRM = 0
// files read back by the free-format reader, single scans with their buffer
// list, the exact lines of their layouts, and writes that fail; the sup and
// XYY tables over values of every magnitude.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "command_dispatcher.h"
#include "pattern_writers.h"
#include "menus_and_toolbars.h"
#include "pattern_loader.h"
#include "start_up.h"
#include "cw_peak_model.h"
#include "property_values.h"
#include "tof_peak_model.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// The writers take their pattern, range and names from the global store vp, and ask the rest in
// dialogs. The helpers put the dialog answers in place first; the writer is called after them, and
// the test then reads the file it left in the test folder, often through the matching reader too.
class VantorWriters : public Reader_Test {
 protected:
  // The lines without their line breaks. A line break at the end of the file adds no empty line,
  // so the sizes compared in the tests count written lines only.
  std::vector<std::string> lines_of(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(dir->file(name)));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // A pattern of n points from x0 by step, Y = a + b x, with sigmas.
  static std::string line_pattern(int n, float x0, float step, float a, float b, bool sigmas) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      // For x0 = 10, step = 0.5, a = 100 and b = 3, the second point is X = 10.5 and Y = 131.5,
      // with a sigma of 1.01. The sigmas rise by 0.01 a point, so a sigma taken from another point
      // shows.
      const float x = x0 + step * static_cast<float>(i);
      text += fio::fmt("(F10.4,F12.3)", x, a + b * x);
      if (sigmas) text += fio::fmt("(F10.3)", 1.0f + 0.01f * static_cast<float>(i));
      text += "\n";
    }
    return text;
  }
  // Starts with or without the sigma key in the settings, and gives the answer for the message
  // boxes of the writers.
  void start_answered(bool sigma_arrays = false) {
    start(sigma_arrays ? "[OPTIONS]\nsigma_arrays         = Y\n" : "[OPTIONS]\n");
    drv::answer_button("Vantor message:", 1, true);
  }
  void all_limits() {
    // A batch write shows no dialog and takes its range from these two values, so they are opened
    // far beyond the X values used here.
    vp.Theta_ini = -1.0e9f;
    vp.Theta_fin = 1.0e9f;
  }
  // The data range of the pattern on screen, as the redraw leaves it.
  static void shown_range() {
    const int p = vp.num_file_on_screen;
    // Points count from 1, so the last point is the number of points itself.
    vp.Xmini = vp.X(1, p);
    vp.Xmaxi = vp.X(vp.nombre_de_points(p), p);
  }
  // The X,Y range dialog answered: the whole range of the pattern on screen
  // unless a range is typed, "Write header" and "Save esd's" as wanted.
  static void answer_xy(bool sigma, bool header = true, std::string ini = "", std::string fin = "") {
    shown_range();
    // Clears limits that an earlier save may have left, so the range comes from the data or from
    // what is typed.
    vp.Theta_ini = vp.Theta_fin = 0.0f;
    // The answer runs later, when the dialog opens and this function has returned; it therefore
    // holds copies of the arguments.
    drv::answer("Save data as XY file in a selected X range:", [=](const drv::Prompt_Info& p) {
      if (!ini.empty()) drv::type_into(p.dialog, 2, ini);
      if (!fin.empty()) drv::type_into(p.dialog, 4, fin);
      // A click turns a box over. The header box opens ticked and the esd box unticked, which is
      // why one is clicked when not wanted and the other when wanted.
      if (!header) drv::click_check(p.dialog, 5);
      if (sigma) drv::click_check(p.dialog, 6);
      return drv::Prompt_Reply{rw::IDOK};
    });
  }
  // The free-format export's dialog: the range and step typed, and the
  // Checkcell format or not.
  static void answer_instrm(const std::string& ini, const std::string& step, const std::string& fin,
                            bool checkcell) {
    // The arguments come as start, step, end, but the fields stand as start (2), end (4), step
    // (6).
    drv::answer("Create INSTRM_0 file:", [=](const drv::Prompt_Info& p) {
      drv::type_into(p.dialog, 2, ini);
      drv::type_into(p.dialog, 4, fin);
      drv::type_into(p.dialog, 6, step);
      if (checkcell) drv::click_check(p.dialog, 8);
      return drv::Prompt_Reply{rw::IDOK};
    });
  }
  // The column dialogs answered with one character a pattern: "b" both
  // columns, "x" X, "y" Y, "-" none (the boxes open ticked for the patterns
  // drawn).
  static void answer_columns(const std::string& t) {
    drv::answer("Select X and Y columns to save:", [t](const drv::Prompt_Info& p) {
      // Pattern k has its X box at 3 * k and its Y box at 3 * k + 1, so pattern 2 has boxes 6 and
      // 7. The character of pattern k stands at k - 1 in the string.
      for (int k = 1; k <= static_cast<int>(t.size()); ++k) {
        const char c = t[static_cast<std::size_t>(k - 1)];
        const bool drawn = vp.trace_pattern(k);
        // The box already shows whether the pattern is drawn, so it is clicked only when the
        // wanted state is the other one.
        if ((c == 'b' || c == 'x') != drawn) drv::click_check(p.dialog, 3 * k);
        if ((c == 'b' || c == 'y') != drawn) drv::click_check(p.dialog, 3 * k + 1);
      }
      return drv::Prompt_Reply{rw::IDOK};
    });
  }
  static void answer_y_columns(const std::string& t) {
    drv::answer("Select Y columns to save:", [t](const drv::Prompt_Info& p) {
      // Here a pattern has one box, at 2 * k + 1: 3 for the first pattern and 5 for the second.
      for (int k = 1; k <= static_cast<int>(t.size()); ++k)
        if ((t[static_cast<std::size_t>(k - 1)] == 'y') != vp.trace_pattern(k)) drv::click_check(p.dialog, 2 * k + 1);
      return drv::Prompt_Reply{rw::IDOK};
    });
  }
};

}  // namespace

TEST_F(VantorWriters, YFormatByMultiplier) {
  struct Case {
    float coef;
    const char* format;
  };
  // A factor's whole powers of ten are taken off both width and decimals of F18.8: 100 gives
  // F16.6, 12345 gives F14.4 and 1.0e8 gives F10.0. Factors below 10 and the one above 1.0e8 stay
  // at F18.8.
  const Case cases[] = {{0.5f, "F18.8"}, {1.0f, "F18.8"}, {100.0f, "F16.6"}, {1.0e8f, "F10.0"},
                        {2.0e8f, "F18.8"}, {5.0f, "F18.8"}, {12345.0f, "F14.4"}};
  for (const Case& c : cases) EXPECT_EQ(get_yformat(c.coef), c.format) << c.coef;
}

TEST_F(VantorWriters, MenuXyExportReadsBackWithItsHeader) {
  start_answered(true);
  ASSERT_TRUE(vp.sigma_arrays);
  ASSERT_TRUE(load("abc.dat", line_pattern(20, 10.0f, 0.5f, 100.0f, 3.0f, true), 1));
  vp.num_file_on_screen = 1;
  vp.longueur_d_onde(1) = 1.54056f;
  vp.legend_X.text = "2Theta";
  vp.legend_Y.text = "Intensity";
  answer_xy(true);  // "Save esd's" ticked
  ASSERT_TRUE(save_as_xy_file());
  const auto l = lines_of("abc_dat.XY");
  // Stops before the lines are indexed if the header did not come out whole.
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[0], "! Initial file:   " + dir->file("abc.dat"));
  EXPECT_EQ(l[1], "! Initial format:   1");
  EXPECT_EQ(l[2], "! WAVE :    1.54056");
  EXPECT_EQ(l[3], "! REM : data have been multiplied by     1.0000");
  EXPECT_EQ(l[4], "! X_data : 2Theta") << "no padding";
  EXPECT_EQ(l[5], "! Y_data : Intensity");
  EXPECT_EQ(l[6], "!     X         Y        sig_Y");
  EXPECT_EQ(l[7], "!" + std::string(80, '-'));
  // The first point after the eight header lines: Y is 100 + 3 * 10 = 130, and the first sigma is
  // 1.
  EXPECT_EQ(l[8], fio::fmt("(1X,F10.4,2F15.5)", 10.0f, 130.0f, 1.0f));
  // Eight header lines and twenty points.
  EXPECT_EQ(l.size(), 28u);
  EXPECT_EQ(last_message(), " The abc_dat.XY has been created: it contains    20 points");
  // Read back by the column reader: the same points and sigmas.
  ASSERT_TRUE(load("abc_dat.XY", "", 1));
  ASSERT_EQ(n(2), 20);
  for (int i = 1; i <= 20; ++i) {
    // The file holds X with four decimals and Y with five, so the values come back near the
    // originals and need not be the same floats.
    EXPECT_NEAR(x(i, 2), x(i, 1), 1e-4) << i;
    EXPECT_NEAR(y(i, 2), y(i, 1), 1e-3) << i;
    EXPECT_NEAR(s(i, 2), s(i, 1), 1e-3) << i;
  }
  // A legend with an angstrom: its UTF-8 bytes, the line as long as its text.
  vp.num_file_on_screen = 1;
  vp.legend_X.text = "d-spacing (\xC5)";
  answer_xy(true);
  ASSERT_TRUE(save_as_xy_file());
  // The store holds the letter as the single byte C5, and the file holds it as the two bytes C3
  // 85.
  EXPECT_EQ(lines_of("abc_dat.XY")[4], "! X_data : d-spacing (\xC3\x85)");
}

TEST_F(VantorWriters, XyLimitsPlainBranchNamesAndCancel) {
  start_answered();
  // The name has no dot, so the stem before the underscore is empty and the output is called
  // _plain.XY.
  ASSERT_TRUE(load("plain", "10.0 1234.56\n11.0 20.0\n12.0 30.0\n", 1));
  vp.num_file_on_screen = 1;
  // Limits that hold no point: the header and 0 points.
  answer_xy(false, true, "10.5", "10.8");
  // The points lie at 10, 11 and 12, so none falls between 10.5 and 10.8. An empty selection is
  // still a success and leaves a file with its header.
  ASSERT_TRUE(save_as_xy_file());
  EXPECT_EQ(last_message(), " The _plain.XY has been created: it contains     0 points");
  auto l = lines_of("_plain.XY");
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "!" + std::string(80, '-'));
  EXPECT_EQ(l[l.size() - 2], "!     X         Y") << "no sigma option: the X,Y column line";
  // Bounds inclusive; without the header and without sigmas the intensity
  // is written in the columns of F10.0, with the decimals it needs to read
  // back as itself.
  answer_xy(false, false, "10.0", "11.0");
  ASSERT_TRUE(save_as_xy_file());
  l = lines_of("_plain.XY");
  ASSERT_EQ(l.size(), 2u);
  // The intensity keeps its decimals: rounded to the whole number that F10.0 asks for, it would be
  // read back as 1235.
  EXPECT_EQ(l[0], "    10.0000   1234.56");
  EXPECT_EQ(l[1], "    11.0000       20.");
  EXPECT_EQ(vp.npts, 2);
  // A cancelled dialog writes nothing.
  fs::remove(dir->file("_plain.XY"));
  // The file was removed just before, so finding none afterwards proves that the cancelled dialog
  // wrote nothing. A cancel is not a failure: the writer returns true.
  drv::answer_button("Save data as XY file in a selected X range:", rw::IDCANCEL);
  ASSERT_TRUE(save_as_xy_file());
  EXPECT_FALSE(fs::exists(dir->file("_plain.XY")));
}

TEST_F(VantorWriters, SigmasOfOtherPatternsAndTheDifferenceSigma) {
  start_answered(true);
  ASSERT_TRUE(vp.sigma_arrays);
  for (const char* f : {"p1.dat", "p2.dat", "p3.dat"})
    ASSERT_TRUE(load(f, line_pattern(3, 1000.0f, 10.0f, 50.0f, 0.0f, true), 1));
  ASSERT_EQ(vp.Npat, 3);
  vp.data_2theta = false;
  // With time-of-flight data chosen, the difference file has wider columns, F15.5 for X and F18.8
  // for the others, as the last check shows.
  vp.data_tof = true;
  // A menu export of pattern 3 writes its own columns.
  vp.num_file_on_screen = 3;
  answer_xy(false, false);
  ASSERT_TRUE(save_as_xy_file());
  auto l = lines_of("p3_dat.XY");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], fio::fmt("(1X,F10.4,F10.0)", 1000.0f, 50.0f)) << "no sigma option: two columns";
  // SUBSTRACT: the difference of patterns 1 and 2 with its sigma
  // sqrt(3^2 + 4^2), scaled.
  vp.sigY(1, 1) = 3.0f;
  vp.sigY(1, 2) = 4.0f;
  // Hiding the third pattern leaves patterns 1 and 2 as the pair to subtract.
  vp.trace_pattern(3) = false;
  soustraction("CMD");
  ASSERT_EQ(vp.sup, 1);
  // The difference is held one place after the loaded patterns, here at 4, without being counted
  // in Npat.
  vp.num_file_on_screen = vp.Npat + 1;
  all_limits();
  ASSERT_TRUE(save_as_xy_file("CMD", "SUBSTRACT", 2.0f));
  l = lines_of("p1-p2.xy");
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "! File 1 : " + dir->file("p1.dat"));
  EXPECT_EQ(l[2], "! File_1 - file_2 data");
  EXPECT_EQ(l[3], "! REM : data (and sigmas) have been multiplied by     2.0000");
  EXPECT_EQ(l[4], "!     X         Y        sig_Y");
  // Both patterns are the same line, so the difference is 0; the sigma is sqrt(9 + 16) = 5, and
  // the factor 2 makes it 10.
  EXPECT_EQ(l[6], fio::fmt("(1x,F15.5,2F18.8)", 1000.0f, 0.0f, 10.0f));
}

// Without "sigma_arrays" in the settings every pattern keeps its sigmas
// all the same: the second pattern's save writes its own.
TEST_F(VantorWriters, SigmaOfAnotherPatternWithoutTheSettingsKey) {
  start_answered();
  ASSERT_TRUE(vp.sigma_arrays);
  ASSERT_TRUE(load("a.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, true), 1));
  ASSERT_TRUE(load("b.dat", line_pattern(3, 10.0f, 1.0f, 7.0f, 0.0f, true), 1));
  vp.num_file_on_screen = 2;
  answer_xy(true);
  ASSERT_TRUE(save_as_xy_file());
  const auto l = lines_of("b_dat.XY");
  EXPECT_EQ(l[6], "!     X         Y        sig_Y");
  // The last point of the second pattern: its level is 7 where the first pattern has 5, and its
  // sigma is 1 + 0.01 * 2 = 1.02.
  EXPECT_EQ(l.back(), fio::fmt("(1X,F10.4,2F15.5)", 12.0f, 7.0f, 1.02f));
}

TEST_F(VantorWriters, BatchXyNameKeepsTheDirectory) {
  start_answered();
  ASSERT_TRUE(load("A.DAT", line_pattern(4, 10.0f, 1.0f, 5.0f, 1.0f, false), 1));
  vp.num_file_on_screen = 1;
  all_limits();
  // Counts the boxes shown so far, so that a new one can be noticed after the batch write.
  const std::size_t boxes = drv::prompts().size();
  ASSERT_TRUE(save_as_xy_file("CMD", "", 1.0f));
  EXPECT_TRUE(fs::exists(dir->file("A_DAT.XY")));
  EXPECT_EQ(drv::prompts().size(), boxes) << "a batch write shows no box";
}

TEST_F(VantorWriters, InstrmZeroResamplesAndReadsBack) {
  start_answered();
  // A straight line: the spline gives the line's values.
  ASSERT_TRUE(load("line.dat", line_pattern(31, 10.0f, 0.1f, 0.0f, 100.0f, false), 1));
  vp.num_file_on_screen = 1;
  vp.legend_main.text = "a title";
  vp.Xmini = 10.0f;
  vp.Xmaxi = 13.0f;
  // 19 steps of 0.15 lead from 10 to 12.85, so both ends belong to the 20 points.
  answer_instrm("10.0", "0.15", "12.85", false);
  ASSERT_TRUE(save_as_instrm_0_file());
  EXPECT_EQ(vp.npts, 20);
  const auto l = lines_of("line_INSTRM0.dat");
  ASSERT_EQ(l.size(), 5u + 1u + 2u) << "20 points: two lines of ten";
  EXPECT_EQ(l[0], "! INSTRM_0 file created by Vantor:");
  EXPECT_EQ(l[3], "! ");
  // The end is taken from the store, where the writer leaves the one it computed; the next check
  // holds it against the typed 12.85.
  EXPECT_EQ(l[5], fio::fmt("(3(1X,F14.6),2X,A)", 10.0f, 0.15f, vp.Theta_fin, "a title"));
  EXPECT_NEAR(vp.Theta_fin, 12.85f, 1e-4);
  std::vector<long long> expected;
  // On this line Y is 100 * X, so point k is 1000 + 15 * k, rounded to a whole number by floor(v +
  // 0.5) as the file holds integers.
  for (int k = 0; k < 20; ++k)
    expected.push_back(static_cast<long long>(std::floor(100.0 * (10.0 + 0.15 * k) + 0.5)));
  EXPECT_EQ(l[6], fio::fmt("(10I8)", std::vector<long long>(expected.begin(), expected.begin() + 10)));
  // Read back by the free-format reader: the resampled grid and values.
  ASSERT_TRUE(load("line_INSTRM0.dat", "", 2));
  ASSERT_EQ(n(2), 20);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_NEAR(x(k, 2), 10.0f + 0.15f * static_cast<float>(k - 1), 1e-3);
    // Half a unit is the most that rounding to an integer can take away.
    EXPECT_NEAR(y(k, 2), static_cast<float>(expected[static_cast<std::size_t>(k - 1)]), 0.5f);
  }
}

TEST_F(VantorWriters, InstrmZeroBatchStepRemainderRoundingAndRefusals) {
  start_answered();
  // 17 points: the batch step (X(N) - X(1))/(N - 11) gives 7 points.
  ASSERT_TRUE(load("b.dat", [&] {
    std::string t;
    // The X values run from 1 to 17, so the step is 16 / 6, and six such steps give the seven
    // points expected.
    for (int i = 0; i < 17; ++i) t += fio::fmt("(F8.2,F10.2)", 1.0f + i, 10.0f) + "\n";
    return t;
  }(), 1));
  vp.num_file_on_screen = 1;
  vp.current_file_name = "b.dat";
  ASSERT_TRUE(save_as_instrm_0_file("CMD"));
  EXPECT_EQ(vp.npts, 7);
  EXPECT_FLOAT_EQ(vp.Theta_step, 16.0f / 6.0f);
  auto l = lines_of("b_INSTRM0.dat");
  ASSERT_EQ(l.size(), 7u);
  // A last line with fewer than ten values is written with just those it has.
  EXPECT_EQ(l[6], fio::fmt("(7(I8))", std::vector<int>(7, 10)));
  // Half values round up: -2.5 to -2 and 2.5 to 3 (a flat line at each).
  for (float v : {-2.5f, 2.5f}) {
    std::string t;
    // Twelve points are the fewest that the batch step allows: 11 / (12 - 11) = 11, which leaves
    // the first and the last point.
    for (int i = 0; i < 12; ++i) t += fio::fmt("(F8.2,F10.2)", 1.0f + i, v) + "\n";
    ASSERT_TRUE(load("c.dat", t, 1));
    // Each load adds a pattern, so the one to write is the last and not number 1.
    vp.num_file_on_screen = vp.Npat;
    vp.current_file_name = "c.dat";
    ASSERT_TRUE(save_as_instrm_0_file("CMD"));
    l = lines_of("c_INSTRM0.dat");
    EXPECT_EQ(l.back(), fio::fmt("(2(I8))", std::vector<int>(2, v < 0 ? -2 : 3))) << v << ": N - 10 = 2 points";
  }
  // Eleven points in batch, a zero step from the dialog: the message, no file.
  std::string eleven;
  // With eleven points the divisor N - 11 is 0 and there is no step to resample by, so the writer
  // has to refuse.
  for (int i = 0; i < 11; ++i) eleven += fio::fmt("(F8.2,F10.2)", 1.0f + i, 10.0f) + "\n";
  ASSERT_TRUE(load("e.dat", eleven, 1));
  vp.num_file_on_screen = vp.Npat;
  vp.current_file_name = "e.dat";
  EXPECT_FALSE(save_as_instrm_0_file("CMD"));
  EXPECT_EQ(last_message(), "! Problem with THmin, step & THmax: the pattern holds 11 points, and the file is "
                            "resampled from 12 or more: nothing written to e_INSTRM0.dat !");
  EXPECT_FALSE(fs::exists(dir->file("e_INSTRM0.dat")));
  vp.Xmini = 1.0f;
  vp.Xmaxi = 11.0f;
  // The second way to a refusal: the range is good, but the typed step would never reach its end.
  answer_instrm("1.0", "0.0", "10.0", true);
  EXPECT_FALSE(save_as_instrm_0_file());
  EXPECT_EQ(last_message(), "! Problem with THmin, step & THmax: the step 0 is not above 0: nothing written to "
                            "e_INSTRM0.dat !");
  EXPECT_FALSE(fs::exists(dir->file("e_INSTRM0.dat")));
  // A name without "." gives "_INSTRM0.dat" after the empty stem.
  ASSERT_TRUE(load("nodot", eleven, 1));
  vp.num_file_on_screen = vp.Npat;
  answer_instrm("1.0", "1.0", "10.0", true);
  ASSERT_TRUE(save_as_instrm_0_file());
  l = lines_of("_INSTRM0.dat");
  // From 1 to 10 by 1 are ten values, just one line.
  ASSERT_EQ(l.size(), 4u + 1u + 1u) << "Checkcell format: four blank lines, the range, ten values";
  EXPECT_EQ(l[0], "");
}

TEST_F(VantorWriters, SingleScansAndTheirBufferList) {
  start_answered();
  // Twelve scans need numbers of two digits and nine need one, which changes the file names:
  // abc_s01.dat against abc_s1.dat.
  for (int scans : {12, 9}) {
    start_answered();
    // Raises the number of patterns the store takes to the twelve loads of the first turn, and
    // never lowers it.
    vp.MaxCourbes = std::max(vp.MaxCourbes, 12);
    for (int k = 1; k <= scans; ++k)
      ASSERT_TRUE(load("abc.uxd", line_pattern(3, 10.0f, 1.0f, 100.0f * k, 0.0f, false), 1)) << k;
    // 0 stands for no temperature: the first scan gets none in its file or in the buffer list, the
    // second gets its 295.
    vp.temperature(1) = 0.0f;
    vp.temperature(2) = 295.0f;
    // The names of the scan files and of the list are built on the stem of this name, abc.
    vp.scroll_name(SCROLL_RAW) = "abc.uxd";
    ASSERT_TRUE(save_as_single_scans());
    EXPECT_EQ(last_message(), fio::fmt("(I4)", scans) + " individual scan files have been created (INSTRM10 format).");
    const auto buf = lines_of("abc_scans.buf");
    ASSERT_EQ(buf.size(), static_cast<std::size_t>(scans));
    const std::string first = scans == 12 ? "abc_s01.dat" : "abc_s1.dat";
    const std::string second = scans == 12 ? "abc_s02.dat" : "abc_s2.dat";
    EXPECT_EQ(buf[0], first);
    EXPECT_EQ(buf[1], second + "      295.00");
    EXPECT_TRUE(fs::exists(dir->file(scans == 12 ? "abc_s12.dat" : "abc_s9.dat")));
    const auto one = lines_of(first);
    ASSERT_EQ(one.size(), 13u);
    EXPECT_EQ(one[3], "! PRADEX format:     INSTRM_10 (X,Y,sig)");
    EXPECT_EQ(one[8], "! NUMBER OF DATA:         3") << "no temperature line at 0 K";
    const auto two = lines_of(second);
    // The temperature stands where the file without one has its number of data, so the header
    // lines after it move down by one.
    EXPECT_EQ(two[8], "! TEMPERATURE         295.00");
    // Each scan file reads back through the column reader.
    const int before = vp.Npat;
    ASSERT_TRUE(load(second, "", 1));
    ASSERT_EQ(n(before + 1), 3);
    // Scan k has the constant level 100 * k, so 200 shows that the second file holds the second
    // scan.
    EXPECT_NEAR(y(3, before + 1), 200.0f, 1e-3);
  }
}

TEST_F(VantorWriters, AFailedWriteLeavesTheOldFile) {
  start_answered();
  ASSERT_TRUE(load("abc.dat", line_pattern(4, 10.0f, 1.0f, 5.0f, 1.0f, false), 1));
  vp.num_file_on_screen = 1;
  all_limits();
  // The new text cannot be made beside the old file: the old one stays.
  write_file(dir->file("abc_dat.XY"), "old\n");
  // A folder takes the name under which the new text is first written, so that step fails before
  // the old file is touched.
  fs::create_directories(dir->file("abc_dat.XY.part"));
  EXPECT_FALSE(save_as_xy_file("CMD", "", 1.0f));
  EXPECT_EQ(last_message(), "! Error opening the " + dir->file("abc_dat.XY") + " file !");
  EXPECT_EQ(read_file(dir->file("abc_dat.XY")), "old\n");
}

TEST_F(VantorWriters, AnUnwritableFolderLeavesTheOldFile) {
  // The test rests on a refused write, and the superuser would be allowed to write in spite of the
  // mode.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  start_answered();
  ASSERT_TRUE(load("abc.dat", line_pattern(4, 10.0f, 1.0f, 5.0f, 1.0f, false), 1));
  vp.num_file_on_screen = 1;
  all_limits();
  write_file(dir->file("abc_dat.XY"), "old\n");
  // With 0555 the folder can be listed and entered but no file can be made in it.
  chmod(dir->path.c_str(), 0555);
  EXPECT_FALSE(save_as_xy_file("CMD", "", 1.0f));
  // Put back before the checks, so the folder can be written to and cleaned up again whatever they
  // find.
  chmod(dir->path.c_str(), 0755);
  EXPECT_EQ(last_message(), "! Error opening the " + dir->file("abc_dat.XY") + " file !");
  EXPECT_EQ(read_file(dir->file("abc_dat.XY")), "old\n");
}

TEST_F(VantorWriters, AnOutputNameThatIsAFolderFailsCleanly) {
  start_answered();
  ASSERT_TRUE(load("abc.dat", line_pattern(4, 10.0f, 1.0f, 5.0f, 1.0f, false), 1));
  // The folder in this path does not exist, and the writer reports the failure rather than making
  // it.
  const std::string name = dir->file("no such folder") + "/x.XY";
  EXPECT_FALSE(write_output_file(name, "text\n"));
  EXPECT_EQ(last_message(), "! Error opening the " + name + " file !");
  fs::create_directories(dir->file("kept"));
  write_file(dir->file("kept/inside"), "x");
  EXPECT_FALSE(write_output_file(dir->file("kept"), "text\n")) << "a folder is not replaced by a file";
  EXPECT_TRUE(fs::exists(dir->file("kept/inside")));
  // The temporary file must be gone after the failure, too.
  EXPECT_FALSE(fs::exists(dir->file("kept.part")));
}

namespace {

// Adds what the sup, XYN and XYY tables need: the frame, which limits the points of the XYN and
// XYY tables to the X range on screen, and the answer to the dialog that asks for the output name.
class VantorTableWriters : public VantorWriters {
 protected:
  static bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  // Both ends belong to the range.
  void frame(float first, float last) {
    vp.first_X = first;
    vp.last_X = last;
  }
  // A name without an extension is completed by the writer: "sum" becomes sum.XY, "m" becomes
  // m.XYN and "t" becomes t.XYY.
  void save_as(const std::string& name) {
    drv::answer_file("Select a file name to save the data:", dir->file(name));
  }
};

}  // namespace

TEST_F(VantorTableWriters, SupFileOfAPatternWithoutItsSigmaColumn) {
  start_answered();
  ASSERT_TRUE(load("a.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, true), 1));
  ASSERT_TRUE(vp.sigma(1));
  vp.sup_comment = "sum of two files";
  save_as("sum");
  ASSERT_TRUE(save_as_sup_file(1));
  const auto l = lines_of("sum.XY");
  // Six header lines and three points.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], "! sum of two files");
  EXPECT_EQ(l[1], "!");
  EXPECT_EQ(l[2], "! Saved as Sup. File in Vantor");
  EXPECT_EQ(l[3], "! Saved in Directory: " + dir->path.string() + "/");
  EXPECT_EQ(l[4], "! File: sum.XY");
  EXPECT_EQ(l[6], fio::fmt("(10X,3(2X,F15.5))", 10.0f, 5.0f, 1.0f)) << "the pattern's sigmas, whatever the settings";
  EXPECT_EQ(last_message(), "The sum.XY has been created");
  // Menu 117 with two files and no calculated curve does nothing.
  ASSERT_TRUE(load("b.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, true), 1));
  vp.sup = 0;
  vp.nb_pattern_to_plot = 2;
  const std::size_t boxes = drv::prompts().size();
  fs::remove(dir->file("sum.XY"));
  // The box count and the absence of the file, removed just before, together show that the command
  // neither asked nor wrote anything.
  command(117);
  EXPECT_EQ(drv::prompts().size(), boxes);
  EXPECT_FALSE(fs::exists(dir->file("sum.XY")));
}

// Values wider than the sup file's F15.5 columns or below their decimals
// read back as written; a value that is no number refuses the sup, XYN and
// XYY tables, naming the point, the earlier file kept.
TEST_F(VantorTableWriters, TablesHoldValuesBeyondTheirColumnsAndNeverANan) {
  start_answered(true);
  open_main_window();
  ASSERT_TRUE(load("a.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, true), 1));
  // 2.5e9 with five decimals takes 16 characters, one more than an F15.5 column has, and 1.0e-7
  // would be written there as 0.00000. Both must still come back as the same float, which is why
  // the checks below are exact.
  const std::array<std::array<float, 3>, 3> wide = {{{10.0f, 2.5e9f, 5.0e4f},
                                                     {11.0f, 1.0e-7f, 1.234567e-3f},
                                                     {1.0e12f, -123456.789f, 3.0e20f}}};
  for (int i = 1; i <= 3; ++i) {
    vp.X(i, 1) = wide[static_cast<std::size_t>(i - 1)][0];
    vp.Y(i, 1) = wide[static_cast<std::size_t>(i - 1)][1];
    vp.sigY(i, 1) = wide[static_cast<std::size_t>(i - 1)][2];
  }
  save_as("wide.XY");
  ASSERT_TRUE(save_as_sup_file(1));
  ASSERT_TRUE(load("wide.XY", "", 1));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(x(i, 2), wide[static_cast<std::size_t>(i - 1)][0]) << i;
    EXPECT_EQ(y(i, 2), wide[static_cast<std::size_t>(i - 1)][1]) << i;
    EXPECT_EQ(s(i, 2), wide[static_cast<std::size_t>(i - 1)][2]) << i;
  }
  // Drops the pattern just read back, so that the tables below are made from pattern 1 alone.
  vp.Npat = vp.nb_pattern_to_plot = 1;
  vp.sup = 0;
  vp.trace_sigma = true;
  // Wide enough to take in the last X, 1.0e12.
  frame(0.0f, 1.0e13f);
  vp.Y(2, 1) = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<bool()> save;
  };
  // The column answers are given inside the saves, so each is in place just before the one dialog
  // that uses it. The sup file asks for no columns.
  for (const Case& c : {Case{"nan.XY", [] { return save_as_sup_file(1); }},
                        Case{"nan.XYN", [] { answer_columns("b"); return save_as_multi_file(); }},
                        Case{"nan.XYY", [] { answer_y_columns("y"); return save_as_xyy_file(); }}}) {
    SCOPED_TRACE(c.name);
    write_file(dir->file(c.name), "an earlier file\n");
    save_as(c.name);
    EXPECT_FALSE(c.save());
    EXPECT_NE(last_message().find("! Point 2 of a.dat holds a value that is not a finite number: nothing written to "),
              std::string::npos)
        << last_message();
    EXPECT_EQ(read_file(dir->file(c.name)), "an earlier file\n");
  }
}

TEST_F(VantorTableWriters, MulticolumnRowsLabelsAndFillers) {
  start_answered();
  vp.MaxCourbes = std::max(vp.MaxCourbes, 12);
  // The patterns have 100 and 150 points, so the last 50 rows have values for the second one only.
  ASSERT_TRUE(load("a.dat", line_pattern(100, 1.0f, 1.0f, 5.0f, 0.0f, false), 1));
  ASSERT_TRUE(load("twenty_characters.ab", line_pattern(150, 1.0f, 1.0f, 7.0f, 0.0f, false), 1));
  vp.sup = 0;
  vp.nb_pattern_to_plot = 2;
  vp.trace_sigma = false;
  frame(0.0f, 1000.0f);
  answer_columns("bb");
  save_as("m");
  ASSERT_TRUE(save_as_multi_file());
  auto l = lines_of("m.XYN");
  ASSERT_EQ(l.size(), 2u + 150u) << "the first line, the titles and 150 rows";
  EXPECT_EQ(l[0], "! XYN file created by Vantor");
  EXPECT_EQ(l[1], "!" + std::string(10, ' ') + "  X_1" + std::string(11, ' ') + "a.dat" + std::string(11, ' ') +
                      "  X_2" + " twenty_characte");
  const std::string filler = " " + std::string(15, '0');
  EXPECT_EQ(l[2], fio::fmt("(4(1X,F15.5))", 1.0f, 5.0f, 1.0f, 7.0f));
  // Two lines come before the rows, so row 101 is at index 102. The zeros keep the columns of the
  // second pattern in their place after the first has ended.
  EXPECT_EQ(l[102], filler + filler + fio::fmt("(2(1X,F15.5))", 101.0f, 7.0f)) << "row 101: fillers first";
  EXPECT_EQ(last_message(), " The multicolumns m file has been created");
  // Only Y columns, every point outside the frame: no row.
  frame(5000.0f, 6000.0f);
  answer_columns("yy");
  save_as("n.XYN");
  ASSERT_TRUE(save_as_multi_file());
  l = lines_of("n.XYN");
  // An empty selection still makes a file, with its first line and the titles.
  EXPECT_EQ(l.size(), 2u);
}

TEST_F(VantorTableWriters, MulticolumnXLabelsOfLargePatternNumbers) {
  start_answered();
  vp.MaxCourbes = std::max(vp.MaxCourbes, 123);
  start_store();
  vp.MaxCourbes = std::max(vp.MaxCourbes, 123);
  for (int k = 1; k <= 12; ++k) ASSERT_TRUE(load("p.dat", line_pattern(2, 1.0f, 1.0f, 5.0f, 0.0f, false), 1));
  vp.sup = 0;
  vp.nb_pattern_to_plot = 12;
  frame(0.0f, 10.0f);
  // Eleven patterns give nothing and the twelfth its X column, so the title line has a single
  // label.
  answer_columns("-----------x");
  save_as("x12.XYN");
  ASSERT_TRUE(save_as_multi_file());
  // The label keeps its five characters: the second digit takes the place of one of the two blanks
  // in "  X_1".
  EXPECT_EQ(lines_of("x12.XYN")[1], "!" + std::string(10, ' ') + " X_12");
}

TEST_F(VantorTableWriters, XyyRowsAndReadBackThroughTheXyyReader) {
  start_answered(true);
  ASSERT_TRUE(load("first.dat", line_pattern(4, 10.0f, 1.0f, 100.0f, 1.0f, true), 1));
  ASSERT_TRUE(load("second.dat", line_pattern(3, 12.5f, 0.5f, 300.0f, 0.0f, true), 1));
  vp.sup = 0;
  vp.nb_pattern_to_plot = 2;
  vp.trace_sigma = true;
  vp.legend_X.text = "2Theta";
  frame(10.0f, 12.5f);  // bounds inclusive: three points of the first, the first of the second
  answer_y_columns("yy");
  save_as("t");
  ASSERT_TRUE(save_as_xyy_file());
  const auto l = lines_of("t.XYY");
  ASSERT_EQ(l.size(), 2u + 4u) << "three rows of the first pattern, one of the second";
  EXPECT_EQ(l[0], "! XYY file created by Vantor");
  EXPECT_EQ(l[1], "!" + std::string(9, ' ') + "2Theta\t      first.dat\t sig(first.dat)\t     second.dat\t"
                                              " sig(second.da)")
      << "a name of 10 characters: its first 9 in the sigma label";
  // A row belongs to one pattern. The columns of the other stay blank, not zero, so the reader can
  // tell that there is no point.
  EXPECT_EQ(l[2], fio::fmt("(1X,F15.5)", 10.0f) + "\t" + fio::fmt("(F15.5)", 110.0f) + "\t" +
                      fio::fmt("(F15.5)", 1.0f) + "\t" + std::string(15, ' ') + "\t" + std::string(15, ' '));
  // The whole of both patterns, read back by the XYY reader.
  frame(0.0f, 100.0f);
  answer_y_columns("yy");
  save_as("all.XYY");
  ASSERT_TRUE(save_as_xyy_file());
  // The reader puts the table's patterns in place of the present ones, so the values to compare
  // with are copied first.
  std::vector<std::vector<double>> before;
  for (int p = 1; p <= 2; ++p)
    for (int i = 1; i <= vp.nombre_de_points(p); ++i) before.push_back({vp.X(i, p), vp.Y(i, p), vp.sigY(i, p)});
  // This reader takes no arguments: the file name, its entry among the format names and the format
  // number have to be set before the call.
  vp.current_file_name = dir->file("all.XYY");
  vp.file_name(FILE_NAME_XYY) = vp.current_file_name;
  vp.Num_file_format = vp.file_format.XYY;
  lecture_fichier_xyy();
  ASSERT_TRUE(vp.Lecture_ok);
  ASSERT_EQ(vp.Npat, 2);
  ASSERT_EQ(vp.nombre_de_points(1), 4);
  ASSERT_EQ(vp.nombre_de_points(2), 3);
  EXPECT_EQ(vp.data_file(1).name, "first.dat");
  // Runs on over both patterns, as the copies stand in one list: elements 0 to 3 belong to the
  // first and 4 to 6 to the second.
  std::size_t k = 0;
  for (int p = 1; p <= 2; ++p) {
    EXPECT_TRUE(vp.sigma(p));
    for (int i = 1; i <= vp.nombre_de_points(p); ++i, ++k) {
      EXPECT_NEAR(vp.X(i, p), before[k][0], 1e-4);
      EXPECT_NEAR(vp.Y(i, p), before[k][1], 1e-3);
      EXPECT_NEAR(vp.sigY(i, p), before[k][2], 1e-4);
    }
  }
}

// A table of more rows than a thousand, with values too wide for their
// fields, opens again through the menu with every point; a damaged table
// opened so leaves the plot as it was.
TEST_F(VantorTableWriters, XyyOfManyRowsOpensAgainAndADamagedOneLeavesThePlot) {
  start_answered(true);
  open_main_window();
  ASSERT_TRUE(load("long.dat", line_pattern(1500, 5.0f, 0.01f, 100.0f, 3.0f, true), 1));
  vp.Y(7, 1) = 2.5e9f;   // wider than the 15 columns of a Y field
  vp.sigY(7, 1) = 5.0e4f;
  vp.Y(8, 1) = -123456.789f;
  std::vector<std::array<double, 3>> before;
  // Copied as doubles, which hold a float without loss, so the exact comparison at the end is
  // fair.
  for (int i = 1; i <= vp.nombre_de_points(1); ++i) before.push_back({vp.X(i, 1), vp.Y(i, 1), vp.sigY(i, 1)});
  const int format = vp.Num_file_format;

  write_file(dir->file("bad.XYY"), "X\tY1\n10.0\t100\n10.5\tnan\n");
  drv::answer_file("Select a XYY multicolumns  file:", dir->file("bad.XYY"));
  drv::answer_button("Vantor message: ERROR in file " + dir->file("bad.XYY"), 1);
  // As with other refused openings, the command is handled and returns true; what matters is that
  // the plot below is unchanged.
  EXPECT_TRUE(command(109));
  EXPECT_EQ(drv::prompts().back().message, "Error reading line 3");
  ASSERT_EQ(vp.Npat, 1);
  ASSERT_EQ(vp.nombre_de_points(1), 1500);
  EXPECT_EQ(vp.Y(7, 1), 2.5e9f);
  // The refused opening must give the format back as well, and leave the XYY mark unset.
  EXPECT_EQ(vp.Num_file_format, format);
  EXPECT_FALSE(vp.file_type.XYY);
  EXPECT_EQ(vp.data_file(1).name, "long.dat");

  vp.sup = 0;
  vp.nb_pattern_to_plot = 1;
  vp.trace_sigma = true;
  frame(0.0f, 100.0f);
  answer_y_columns("y");
  save_as("long.XYY");
  ASSERT_TRUE(save_as_xyy_file());
  drv::answer_file("Select a XYY multicolumns  file:", dir->file("long.XYY"));
  EXPECT_TRUE(command(109));
  ASSERT_TRUE(vp.Lecture_ok) << drv::prompts().back().message;
  EXPECT_TRUE(vp.file_type.XYY);
  // The table takes the place of the plot it was written from and is not added to it.
  ASSERT_EQ(vp.Npat, 1);
  ASSERT_EQ(vp.nombre_de_points(1), 1500);
  EXPECT_EQ(vp.data_file(1).name, "long.dat");
  EXPECT_TRUE(vp.sigma(1));
  for (int i = 1; i <= 1500; ++i) {
    SCOPED_TRACE(i);
    const auto& b = before[static_cast<std::size_t>(i - 1)];
    // The sigmas and the two wide values too must come back as the same floats, which fields of
    // fixed width could not give.
    EXPECT_EQ(vp.X(i, 1), b[0]);
    EXPECT_EQ(vp.Y(i, 1), b[1]);
    EXPECT_EQ(vp.sigY(i, 1), b[2]);
  }
}

TEST_F(VantorTableWriters, XyyOfOneShownPatternHasTheDescription) {
  start_answered();
  ASSERT_TRUE(load("a.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, false), 1));
  vp.sup = 0;
  vp.nb_pattern_to_plot = 1;
  vp.num_file_on_screen = 1;
  vp.trace_sigma = false;
  frame(0.0f, 100.0f);
  answer_y_columns("y");
  save_as("d");
  ASSERT_TRUE(save_as_xyy_file());
  const auto l = lines_of("d.XYY");
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[1], "! initial file:   " + dir->file("a.dat"));
  EXPECT_EQ(l[2], "! initial format:   1");
  // Cancelled dialogs write nothing.
  fs::remove(dir->file("d.XYY"));
  drv::answer_button("Select Y columns to save:", rw::IDCANCEL);
  // True here means that nothing went wrong: a cancelled dialog is no failure.
  ASSERT_TRUE(save_as_xyy_file());
  EXPECT_FALSE(fs::exists(dir->file("d.XYY")));
}

namespace {

// Picked points, peaks and background points are held as an extra curve behind the loaded
// patterns. The helpers build that curve and answer the file dialog; a test sets the matching
// counter in vp and calls the writer, which for picked and background points drops the curve after
// saving.
class VantorPointLists : public VantorWriters {
 protected:
  void choose(const std::string& name) { drv::answer_file("", dir->file(name)); }
  // The points curve after pattern 1: n points of (x, y).
  void points_curve(const std::vector<std::pair<float, float>>& points) {
    // The curve takes the next pattern place and is counted in Npat, so one more pattern is there
    // until a writer drops it.
    ++vp.Npat;
    for (std::size_t i = 0; i < points.size(); ++i) {
      vp.X(static_cast<int>(i) + 1, vp.Npat) = points[i].first;
      vp.Y(static_cast<int>(i) + 1, vp.Npat) = points[i].second;
    }
    vp.nombre_de_points(vp.Npat) = static_cast<int>(points.size());
  }
  // Byte 197 is the letter for angstrom in Latin-1. As one byte it takes one column in the padded
  // titles.
  static std::string ang() { return std::string(1, static_cast<char>(197)); }
  static std::string padded_title(std::string t) {
    // Title lines are filled with blanks to 128 characters; a longer text would be cut by resize.
    t.resize(128, ' ');
    return t;
  }
};

}  // namespace

TEST_F(VantorPointLists, PickedPointsOfTwoThetaDataWithDQAndS) {
  start_answered();
  ASSERT_TRUE(load("a.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, false), 1));
  vp.num_file_on_screen = 1;
  vp.nb_pattern_to_plot = 1;
  vp.longueur_d_onde(1) = 1.54056f;
  vp.data_2theta = true;
  vp.data_tof = vp.data_energy = false;
  vp.X_space = 1;
  points_curve({{30.0f, 500.0f}});
  vp.selected_points_number = 1;
  drv::answer_button("Vantor message:", 1);  // Yes
  choose("picked");
  ASSERT_TRUE(save_selected_points());
  const auto l = lines_of("picked.PIC");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], "#");
  EXPECT_EQ(l[1], "# Wave (A):         1.54056");
  EXPECT_EQ(l[3], padded_title("#     2Theta(deg.)        d(" + ang() + ")       Q(" + ang() +
                               "-1)      sinTh/l    intensity"));
  EXPECT_EQ(l[4], "#" + std::string(80, '-'));
  // From 30 degrees: d = 1.54056 / (2 * sin 15) = 2.97613, Q = 2 * pi / d = 2.11119 and sinTh/l =
  // 1 / (2 * d) = 0.16800.
  EXPECT_EQ(l[5], "   1        30.00000         2.97613         2.11119         0.16800       500.00000");
  EXPECT_EQ(vp.selected_points_number, 0);
  EXPECT_EQ(vp.Npat, 1) << "the points curve is dropped";
}

TEST_F(VantorPointLists, PickedPointsInOtherSpacesAndShortLines) {
  start_answered();
  ASSERT_TRUE(load("a.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, false), 1));
  vp.num_file_on_screen = 1;
  vp.nb_pattern_to_plot = 1;
  vp.longueur_d_onde(1) = 1.54056f;
  // Q space of 2theta data: a d below lambda/2 gives 180.
  vp.X_space = 2;
  // Chosen for a d of 0.5, which is below half the wavelength, 0.77028, so no angle belongs to it.
  const float q = static_cast<float>(2.0 * 3.14159265358979 / 0.5);
  points_curve({{q, 10.0f}});
  vp.selected_points_number = 1;
  drv::answer_button("Vantor message:", 1);
  choose("q.PIC");
  ASSERT_TRUE(save_selected_points());
  auto l = lines_of("q.PIC");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].substr(0, 17), "#          Q(" + ang() + "-1)");
  // With d = 0.5 the sinTh/l is 1 / (2 * 0.5) = 1, and 180 stands in the column of the angle that
  // cannot be computed.
  EXPECT_EQ(l[2], fio::fmt("(1X,I3,5(1X,F15.5))", 1, q, 0.5f, 1.0f, 180.0f, 10.0f));
  // Time of flight with p1 = 0: the short lines.
  vp.X_space = 1;
  vp.data_2theta = false;
  vp.data_tof = true;
  // This constant turns a time into a d. At 0 there is no d to give, so the line holds only the
  // time and the intensity.
  vp.p1(1) = 0.0f;
  points_curve({{5000.0f, 42.0f}});
  vp.selected_points_number = 1;
  drv::answer_button("Vantor message:", 1);
  choose("t.PIC");
  ASSERT_TRUE(save_selected_points());
  l = lines_of("t.PIC");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], padded_title("#    tof(micrsec.)   intensity"));
  EXPECT_EQ(l[2], "   1      5000.00000        42.00000");
  // X space 5: our labels.
  vp.data_2theta = true;
  vp.data_tof = false;
  vp.X_space = 5;
  // Built again because each save before it has dropped its own curve.
  points_curve({{0.5f, 1.0f}});
  vp.selected_points_number = 1;
  drv::answer_button("Vantor message:", 1);
  choose("i.PIC");
  ASSERT_TRUE(save_selected_points());
  l = lines_of("i.PIC");
  EXPECT_EQ(l[0], padded_title("#        1/d(" + ang() + "-1)      Q(" + ang() + "-1)         d(" + ang() +
                               ") 2Theta(deg.) intensity"));
}

TEST_F(VantorPointLists, PeakListsAppendBlocksAndPrnHoldsNumbersOnly) {
  start_answered();
  ASSERT_TRUE(load("scan.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, false), 1));
  vp.num_file_on_screen = 1;
  vp.sup = 0;
  points_curve({{20.0f, 0.0f}, {30.0f, 0.0f}});
  // The three arrays hold the peaks beside the curve and are filled from index 1. Only the first
  // two of the ten places are used, as many as the curve has points.
  vp.position_pic.allocate(10);
  vp.intensite_pic.allocate(10);
  vp.background_pic.allocate(10);
  vp.position_pic(1) = 20.0f, vp.intensite_pic(1) = 100.0f, vp.background_pic(1) = 5.0f;
  vp.position_pic(2) = 30.0f, vp.intensite_pic(2) = 200.0f, vp.background_pic(2) = 6.0f;
  // The same name twice: the second save must add its block behind the first and not replace the
  // file. The curve is not built again, as this writer leaves it in place.
  for (int k = 0; k < 2; ++k) {
    choose("peaks");
    ASSERT_TRUE(save_peak_search_results());
  }
  const auto l = lines_of("peaks.aps");
  ASSERT_EQ(l.size(), 10u) << "two blocks of three header lines and two peaks";
  EXPECT_EQ(l[0], "! data file: scan.dat");
  EXPECT_EQ(l[1], "! Results of the automatic peaks search:  position   intensity    background");
  EXPECT_EQ(l[2], "!" + std::string(76, '-'));
  // The intensity comes from the peak array; the curve itself was given zeros.
  EXPECT_EQ(l[3], fio::fmt("(10X,3(2X,F15.5))", 20.0f, 100.0f, 5.0f));
  EXPECT_EQ(l[5], l[0]);
  // Switches to the .prn form, which goes to a file of its own and leaves out the header lines.
  vp.save_as_PRN = true;
  choose("peaks");
  ASSERT_TRUE(save_peak_search_results());
  vp.save_as_PRN = false;
  const auto p = lines_of("peaks.prn");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1], fio::fmt("(10X,3(2X,F15.5))", 30.0f, 200.0f, 6.0f));
}

TEST_F(VantorPointLists, BackgroundFileGetsASecondBlockAndTheSelectionEnds) {
  start_answered();
  ASSERT_TRUE(load("scan.dat", line_pattern(3, 10.0f, 1.0f, 5.0f, 0.0f, false), 1));
  vp.num_file_on_screen = 1;
  for (int k = 0; k < 2; ++k) {
    // Built anew in each turn, since a finished save ends the selection and drops the curve.
    points_curve({{20.0f, 50.0f}, {30.0f, 60.0f}});
    vp.BG_num = 2;
    drv::answer_button("", 1);  // save: yes
    choose("back");
    drv::answer_button("", 2);  // edit: no
    ASSERT_TRUE(save_background_points());
    EXPECT_EQ(vp.BG_num, 0);
    EXPECT_EQ(vp.Npat, 1);
  }
  EXPECT_EQ(last_message(), "Edit background points file ?");
  const auto l = lines_of("back.BGR");
  // Two blocks of five header lines and two points, so the second one starts at index 7.
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[0], "! Data file : " + dir->file("scan.dat"));
  EXPECT_EQ(l[1], "! Format:       1");
  EXPECT_EQ(l[2], "! Number of background points:      2");
  EXPECT_EQ(l[3], "! background:  positions   intensity: ");
  EXPECT_EQ(l[4], "!" + std::string(38, '-'));
  EXPECT_EQ(l[5], fio::fmt("(2(2X,F15.5))", 20.0f, 50.0f));
  EXPECT_EQ(l[7], l[0]) << "the second header block";
  // A cancelled save dialog keeps the selection.
  points_curve({{20.0f, 50.0f}});
  vp.BG_num = 1;
  drv::answer_button("", 1);
  drv::answer("", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(2); });  // cancel
  // A cancel is no failure, but unlike a finished save it leaves the points to be saved later.
  ASSERT_TRUE(save_background_points());
  EXPECT_EQ(vp.BG_num, 1);
  EXPECT_EQ(vp.Npat, 2);
}

TEST_F(VantorWriters, FittingInputOfConstantWavelength) {
  start_answered();
  vp.fichier_reduit = "scan.dat";
  Cwl_Fit_Data& f = cwl_fit;
  // The fit data are global, so values of an earlier test are cleared first.
  f = Cwl_Fit_Data{};
  f.cwl_params.np = 15;
  auto& pv = f.cwl_params.pv;
  pv[3] = 0.01f, pv[4] = -0.02f, pv[5] = 0.03f, pv[6] = 0.001f;  // U V W Z
  pv[11] = 40.0f, pv[12] = 1000.0f, pv[13] = 0.005f;             // peak 1: 2theta, I, width shift
  // Marks the position of the peak as refined. The peak line below ends with the flags of its four
  // values: 1, 0, 0, 0.
  f.cwl_params.code[11] = 1;
  f.Nbac = 2;
  f.Ang_init = 38.0f, f.Ang_fin = 42.0f, f.Npeak = 1, f.Lambda1 = 1.54056f, f.Lambda2 = 1.54439f;
  save_as_quendo_cwl_file();
  auto l = lines_of("old_quendo_CWL.pik");
  ASSERT_EQ(l.size(), 5u) << "title, three parameter lines, one peak line";
  EXPECT_EQ(l[0], "TITLE: scan.dat");
  // The width written is the mean over the peaks. With one peak it is that peak's width at 40
  // degrees plus its own shift of 0.005.
  const float fwhm = calcul_fwhm(0.01f, -0.02f, 0.03f, 0.001f, 40.0f) + 0.005f;
  EXPECT_EQ(l[2], fio::fmt("(8F12.6)", 1.54056f, 1.54439f, 0.0f, 0.0f, 0.0f, 0.0f, fwhm, 0.0f));
  EXPECT_EQ(l[4], fio::fmt("(F14.6,F14.2,2F14.6,4I3)", 40.0f, 1000.0f, 0.005f, 0.0f, 1, 0, 0, 0));
  // The FWHM by hand: theta 20 degrees.
  const double t = 20.0 * 3.14159265358979 / 180.0, tn = std::tan(t);
  EXPECT_NEAR(calcul_fwhm(0.01f, -0.02f, 0.03f, 0.001f, 40.0f),
              std::sqrt(0.01 * tn * tn - 0.02 * tn + 0.03) + 0.001 / std::cos(t), 1e-6);
  // No peak: a mean of 0; the file is replaced.
  f.Npeak = 0;
  save_as_quendo_cwl_file();
  l = lines_of("old_quendo_CWL.pik");
  // The peak line is gone and the count is 4, so the second save has replaced the first file and
  // not been added to it.
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], fio::fmt("(8F12.6)", 1.54056f, 1.54439f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(VantorWriters, FittingInputOfTimeOfFlight) {
  start_answered();
  vp.fichier_reduit = "tof.dat";
  Tof_Fit_Data& f = tof_fit;
  f = Tof_Fit_Data{};
  f.tof_params.np = 12;
  for (int i = 1; i <= 12; ++i) {
    // Both arrays are reached through at1, which counts from 1, so the twelve parameters are
    // numbers 1 to 12.
    tlvr::at1(f.tof_params.pv, i) = 1.0f;
    tlvr::at1(f.tof_params.code, i) = 1;
  }
  f.TOF_init = 1000.0f, f.TOF_fin = 9000.0f, f.Npeak = 1, f.d_to_tof = 7000.0f;
  f.tof_controls.icyc = 5, f.tof_controls.percent = 12.5f;
  f.tof_controls.corrmax = 0;
  save_as_quendo_tof_file();
  const auto l = lines_of("old_quendo_TOF.pik");
  ASSERT_EQ(l.size(), 16u);
  // No file is loaded in this test, so the format field is 0 unless the store holds a pattern.
  EXPECT_EQ(l[2], fio::fmt("(2F15.4,11I6)", 1000.0f, 9000.0f, 0, 1, 5, vp.Npat >= 1 ? vp.PX_format(vp.Npat) : 0, 0,
                           0, 0, 0, 0, 13))
      << "a percentage of 12.5 is written 13";
  EXPECT_EQ(l[5], fio::fmt("(F14.4,4X,I2,5X,A)", 1.0f, 1, " <= Global-Alpha &  Flag  "));
  EXPECT_EQ(l[11], "!  Background Parameters:");
  EXPECT_EQ(l[12], "!       TOF        Background   Flag ");
  EXPECT_EQ(l[13], "!  Reflection Parameters:") << "no background point line";
  // The one reflection has six parameters and six flags, all 1 as set above.
  EXPECT_EQ(l[15], fio::fmt("(6F14.4,2X,6I2)", std::vector<float>(6, 1.0f), std::vector<int>(6, 1)));
}

// ---------------------------------------------------------------------------
// The table writers over their whole input space: a pattern of values from
// 1e-30 to 1e30 in magnitude, far too wide for their F15.5 columns among
// them, reads back as the floats written (the column reader for the sup
// file, the XYY reader for the XYY table); a value that is no finite number
// is never written, an earlier file of the name kept.

namespace {

// The library runs each property many times with values it makes up. The helpers show such a
// pattern, save it as a sup file or an XYY table, and read that back, so both kinds share one
// property.
class VantorTableWriterProperties : public VantorTableWriters {
 protected:
  // Pattern 1 of n points with its sigmas, given values over every
  // magnitude; what it holds.
  std::vector<std::array<float, 3>> show_any_pattern(int n) {
    // Each run starts afresh, so no pattern of the run before is left.
    start_answered(true);
    // Failures in here have to reach rapidcheck, which then looks for a smaller example; the
    // ASSERT macros of gtest cannot be used anyway in a function that returns a value.
    RC_ASSERT(load("a.dat", line_pattern(n, 10.0f, 1.0f, 5.0f, 0.0f, true), 1));
    const std::vector<float> x = property_values::increasing_x(n);
    std::vector<std::array<float, 3>> shown;
    for (int i = 1; i <= n; ++i) {
      vp.X(i, 1) = x[static_cast<std::size_t>(i - 1)];
      vp.Y(i, 1) = property_values::any_signed_magnitude();
      vp.sigY(i, 1) = property_values::any_magnitude();
      // Keeps what the store really holds after the assignment, read back from it, not the value
      // that was generated.
      shown.push_back({static_cast<float>(vp.X(i, 1)), static_cast<float>(vp.Y(i, 1)), static_cast<float>(vp.sigY(i, 1))});
    }
    vp.sup = 0;
    vp.nb_pattern_to_plot = 1;
    vp.trace_sigma = true;
    // The whole range of a float, so no generated X falls outside the frame and goes missing from
    // the table.
    frame(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    return shown;
  }
  // The table saved: the sup file or the XYY table of pattern 1.
  bool save(bool xyy) {
    if (!xyy) {
      save_as("table.XY");
      return save_as_sup_file(1);
    }
    answer_y_columns("y");
    save_as("table.XYY");
    return save_as_xyy_file();
  }
  // The table read back as the last pattern: false when it does not read.
  bool read_back(bool xyy) {
    // The column reader adds a pattern behind the first, while the XYY reader replaces it. The
    // caller therefore looks at the last pattern, which is right for both.
    if (!xyy) return load("table.XY", "", 1);
    vp.current_file_name = dir->file("table.XYY");
    vp.file_name(FILE_NAME_XYY) = vp.current_file_name;
    vp.Num_file_format = vp.file_format.XYY;
    lecture_fichier_xyy();
    return vp.Lecture_ok;
  }
};

}  // namespace

RC_GTEST_FIXTURE_PROP(VantorTableWriterProperties, SupAndXyyTablesReadBackAsTheFloatsWritten, ()) {
  const bool xyy = *rc::gen::arbitrary<bool>();
  RC_TAG(xyy ? "XYY" : "sup");
  // The upper end is not included: 1 to 79 points.
  const int count = *rc::gen::inRange(1, 80);
  const auto shown = show_any_pattern(count);
  RC_ASSERT(save(xyy));
  if (!read_back(xyy)) RC_FAIL("refused: " + last_message());
  const int p = vp.Npat;
  RC_ASSERT(n(p) == count);
  for (int i = 1; i <= count; ++i) {
    const auto& w = shown[static_cast<std::size_t>(i - 1)];
    // Exact equality on purpose: the text has to hold as many digits as the float needs.
    RC_ASSERT(x(i, p) == w[0]);
    RC_ASSERT(y(i, p) == w[1]);
    // The column reader keeps every sigma as written.
    RC_ASSERT(s(i, p) == w[2]);
  }
  RC_ASSERT(drv::failures().empty());
}

RC_GTEST_FIXTURE_PROP(VantorTableWriterProperties, AValueThatIsNoFiniteNumberIsNeverWritten, ()) {
  const bool xyy = *rc::gen::arbitrary<bool>();
  const int count = *rc::gen::inRange(1, 80);
  show_any_pattern(count);
  // The end is excluded, so count + 1 lets the last point be chosen too.
  const int i = *rc::gen::inRange(1, count + 1);
  const float bad = *rc::gen::element(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity());
  // Puts the bad value in X, Y or sigma, as a check of one column alone would let the others
  // through.
  switch (*rc::gen::inRange(0, 3)) {
    case 0: vp.X(i, 1) = bad; break;
    case 1: vp.Y(i, 1) = bad; break;
    default: vp.sigY(i, 1) = bad; break;
  }
  const std::string name = xyy ? "table.XYY" : "table.XY";
  write_file(dir->file(name), "an earlier file\n");
  drv::answer_button("Vantor message:", 1, true);
  RC_ASSERT(!save(xyy));
  // The blank after the number matters: without it a message about point 12 would pass for one
  // about point 1.
  RC_ASSERT(last_message().find("Point " + std::to_string(i) + " ") != std::string::npos);
  // Refusing is not enough; the file that stood there must still hold its old text.
  RC_ASSERT(read_file(dir->file(name)) == "an earlier file\n");
}
