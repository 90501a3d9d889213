// The multi-detector formats 51 to 53 and the instrument files of formats 54
// and 55 through the loader.
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Builds small instrument files as text, loads each with its format number and checks what the
// shared vp store then holds. The two builders give counts that encode counter and record, so a
// value read into the wrong place shows as a wrong number. Each test begins with start(), and its
// later loads act on the store left by earlier ones, so their order matters.
class VantorRaw : public Reader_Test {};

std::string he3_file(int counters, int records, bool lambda) {
  std::string t = "HE3 data\n" + std::string(lambda ? "wave lambda :: 2.4\n" : "no wavelength here\n") + "line 3\n";
  t += "efficiencies\n";
  // The reader takes these values off the record's angle as shifts: counter 5 at 10.0 gives 10.0 -
  // 0.5 = 9.5.
  for (int k = 1; k <= counters; ++k) t += std::to_string(0.1 * k) + " ";
  t += "\ndiv\nmon\nomega\ntemp\nowner\n-----\n2theta_1\n";
  for (int r = 0; r < records; ++r) {
    t += std::to_string(10.0 + 0.1 * r);
    // Counter k stays within 100k to 100k + 6, so the ranges never overlap and a count identifies
    // its counter.
    for (int k = 1; k <= counters; ++k) t += " " + std::to_string(100 * k + r % 7);
    t += " 0\n";
  }
  return t;
}

// One record holds seven group angles 20 degrees apart, then 70 counts, ten to a line. Detector d
// counts base + d, so with base 100 detector 15 gives 115.
std::string mpd_record(float first_angle, int base) {
  std::string t = "1 0.5";
  for (int g = 0; g < 7; ++g) t += " " + std::to_string(first_angle + 20.0f * static_cast<float>(g));
  t += "\n";
  for (int d = 1; d <= 70; ++d) t += std::to_string(base + d) + (d % 10 == 0 ? "\n" : " ");
  return t;
}

}  // namespace

TEST_F(VantorRaw, MultiAnalyserScans) {
  start();
  // Of the 16 values on a line the first is x, and the fifth to fourteenth go one to each
  // analyser; the other five give no intensity.
  ASSERT_TRUE(load("a.dat", "# header\n10.0 1 2.0 3 1 2 3 4 5 6 7 8 9 10 0 0\n# between\n10.5 1 2.0 3 11 12 13 14 15 16 17 18 19 20 0 0\n",
                   51));
  EXPECT_EQ(vp.Npat, 10);
  EXPECT_EQ(vp.nb_pattern_to_plot, 10);
  EXPECT_EQ(n(10), 2);
  EXPECT_FLOAT_EQ(x(2, 10), 10.5f) << "every analyser at the same X";
  EXPECT_FLOAT_EQ(y(2, 10), 20.0f);
  EXPECT_FLOAT_EQ(y(1, 1), 1.0f);
  EXPECT_EQ(vp.data_file(3).name, "analyser_3");
  EXPECT_FALSE(vp.sigma(3));
  EXPECT_TRUE(vp.file_type.ESRF_multi_anal);
  EXPECT_TRUE(vp.data_file(3).read_once) << "a fit copies an analyser rather than reading the file again";
  EXPECT_EQ(vp.data_file(3).raw_format, 51) << "each analyser knows the raw file it was converted from";
  EXPECT_EQ(fs::path(vp.data_file(3).raw_path).filename(), "a.dat");
}

TEST_F(VantorRaw, MultiCounterFilesEnlargeTheStore) {
  start("[DIMENSIONS OF ARRAYS]\n 40\n 2000\n 100\n");
  ASSERT_TRUE(load("first.xy", "10 1\n11 2\n", 1));
  EXPECT_TRUE(vp.data_file(1).raw_path.empty()) << "a pattern read from a file of its own";
  EXPECT_EQ(vp.data_file(1).raw_format, 0);
  const float alpha1 = vp.alpha1;
  ASSERT_TRUE(load("a.he3", he3_file(20, 1000, false), 52));
  EXPECT_EQ(vp.MaxCourbes, 80) << "a store of 40 patterns is cleared and enlarged";
  EXPECT_EQ(vp.MaxPoints, 5000);
  // Not 21, since the pattern of first.xy went when the store was cleared.
  EXPECT_EQ(vp.Npat, 20);
  EXPECT_EQ(vp.nb_pattern_to_plot, 20);
  EXPECT_EQ(n(20), 999) << "1000 records give 999 points";
  EXPECT_NEAR(x(1, 5), 10.0f - 0.5f, 1e-5) << "counter k at the record's 2-theta less its shift";
  EXPECT_FLOAT_EQ(y(1, 5), 500.0f);
  EXPECT_EQ(vp.data_file(20).name, "counter_20");
  EXPECT_FLOAT_EQ(vp.alpha1, alpha1) << "line 2 without \"lambda ::\"";
  EXPECT_FALSE(vp.legend_filename.write);
  ASSERT_TRUE(load("b.he3", he3_file(50, 3, true), 52));
  EXPECT_EQ(vp.Npat, 50);
  EXPECT_EQ(n(50), 2);
  EXPECT_FLOAT_EQ(vp.alpha1, 2.4f);
}

TEST_F(VantorRaw, MultidetectorFiles) {
  start();
  const std::string head = "h1\nh2\nh3\nh4\nh5\nh6\nh7\n";
  ASSERT_TRUE(load("a.mpd", head + mpd_record(10, 0) + mpd_record(10.1f, 100), 53));
  EXPECT_EQ(vp.MaxCourbes, 75);
  EXPECT_EQ(vp.MaxPoints, 2500);
  EXPECT_EQ(vp.Npat, 70);
  EXPECT_EQ(n(70), 2);
  // Group 2 stands at 10 + 20 = 30 degrees with detectors 2 degrees apart: 30 + 4 * 2 = 38.
  EXPECT_FLOAT_EQ(x(1, 15), 38.0f) << "detector 15: group 2, fifth of ten";
  EXPECT_FLOAT_EQ(y(2, 15), 115.0f);
  EXPECT_EQ(vp.data_file(70).name, "counter_70");
  EXPECT_EQ(vp.data_file(70).raw_format, 53);
  expect_box(file_title("b.mpd"));
  EXPECT_FALSE(load("b.mpd", head + mpd_record(365, 0), 53));
  EXPECT_EQ(last_message(), "! Erroneous format: 2THETA > 360. !");
  EXPECT_EQ(vp.Npat, 70) << "the counters taken back";
}

TEST_F(VantorRaw, InstrumentFilesOfOnePattern) {
  start();
  // The fields have fixed widths: three columns for the record number, nine for each of eight
  // counts. Counts run on across lines, so point i holds i - 1 and 50 lines end at 399.
  const auto records = [](int count) {
    std::string t;
    for (int r = 0; r < count; ++r) {
      t += fio::fmt("(I3)", r + 1);
      for (int k = 0; k < 8; ++k) t += fio::fmt("(I9)", 8 * r + k);
      t += "\n";
    }
    return t;
  };
  ASSERT_TRUE(load("hb4.dat", "HB4 title\nl2\nl3\nl4\nl5\nl6\n" + std::string(18, ' ') + "  24000\n" + records(50), 54));
  EXPECT_EQ(n(), 400);
  EXPECT_NEAR(x(1), (24000.0f + 343.0f - 22300.0f) / 100.0f, 1e-4);
  EXPECT_NEAR(x(2) - x(1), 0.2f, 1e-5);
  EXPECT_FLOAT_EQ(y(400), 399.0f);
  // Point 1 has a count of 0, whose square root would give a zero deviation; 1 is kept instead.
  EXPECT_FLOAT_EQ(s(1), 1.0f);
  EXPECT_EQ(vp.legend_main.text, "HB4 title");
  EXPECT_EQ(vp.data_file(1).raw_format, 54);
  EXPECT_EQ(fs::path(vp.data_file(1).raw_path).filename(), "hb4.dat");
  // The start angle follows DETEC. MOVE in hundredths. One-pattern files add to the store, so this
  // is pattern 2.
  ASSERT_TRUE(load("hd8.dat", "HD8\nl2\nl3\nl4\nl5\nxx DETEC. MOVE 1234.00 more\nl7\n" + records(100), 54));
  EXPECT_EQ(n(2), 800);
  EXPECT_FLOAT_EQ(x(1, 2), 12.34f);
  EXPECT_NEAR(x(2, 2) - x(1, 2), 0.1f, 1e-5);
  // Points begin after the FILE line and six more. Column one is the angle in hundredths and
  // column five the count.
  ASSERT_TRUE(load("hg7.dat", "title\nFILE 12\nh1\nh2\nh3\nh4\nh5\nh6\n1000 0 0 0 50\n1005 0 0 0 60\n1010 0 0 0 70\n", 55));
  EXPECT_EQ(n(3), 3);
  EXPECT_FLOAT_EQ(x(1, 3), 10.0f);
  EXPECT_FLOAT_EQ(x(3, 3), 10.1f);
  EXPECT_NEAR(vp.step, 0.05f, 1e-6);
  EXPECT_FLOAT_EQ(s(2, 3), std::sqrt(60.0f));
  EXPECT_EQ(vp.data_file(3).raw_format, 55);
}

TEST_F(VantorRaw, DamagedFilesLeaveTheStore) {
  start();
  ASSERT_TRUE(load("good.xy", "10 1\n11 2\n", 1));
  const Store_State before = Store_State::now();
  // A title of E or F selects a box title built from the file name; other text is the title
  // itself.
  struct Case {
    const char* name;
    int format;
    std::string text;
    std::string title, message;
  };
  // In odd54 two whole counts fit the columns, so point 3 is the first missing. The length 20 in
  // bin55 is 17 heading bytes plus three binary ones.
  const std::vector<Case> cases = {
      {"bad51.dat", 51, "10.0 1 2.0 3 1 2 0 0\n10.5 1 2.0 3 x 2 0 0\n", "E",
       "Error reading \"ESRF multi analysers\" format at line 2"},
      {"few51.dat", 51, "10.0 1 2.0 3 0\n", "F", "! Erroneous format !"},
      {"bad52.he3", 52, he3_file(20, 3, false) + "10 x\n", "E", "Error reading the data: point 4, line 16"},
      {"head52.he3", 52, "l1\nl2\nl3\n", "E", " line #4: detectors efficiency"},
      {"bad53.mpd", 53, "h1\nh2\nh3\nh4\nh5\nh6\nh7\n1 0.5 10 x\n", "F", "! Problem !"},
      {"bad54.dat", 54, "t\nl2\nl3\nl4\nl5\nl6\nl7\n  1      abc\n", "E", "Error reading the data: point 1, line 8"},
      {"odd54.dat", 54, "t\nl2\nl3\nl4\nl5\nl6\nl7\n  1        1        2\n", "E",
       "Error reading the data: point 3, line 8 is cut short: \"1        1        2\""},
      {"one55.dat", 55, "FILE\n1\n2\n3\n4\n5\n6\n1000 0 0 0 50\n", "F", "! Erroneous format !"},
      {"none55.dat", 55, "no such line\n", "Vantor message: HG7 data", "=> Erroneous format !"},
      {"bin55.dat", 55, std::string("FILE\n1\n2\n3\n4\n5\n6\n\xff\xfe\x01", 20), "F", "! Problem !"},
  };
  for (const Case& c : cases) {
    expect_box(c.title == "E" ? error_title(c.name) : c.title == "F" ? file_title(c.name) : c.title);
    EXPECT_FALSE(load(c.name, c.text, c.format)) << c.name;
    EXPECT_EQ(last_message(), c.message) << c.name;
    EXPECT_TRUE(Store_State::now() == before) << c.name;
    // Good files of formats 52 and 53 do enlarge the store, so a refused one must leave its size
    // alone.
    EXPECT_EQ(vp.MaxCourbes, 15) << c.name << ": no store enlarged by a failed load";
  }
}
