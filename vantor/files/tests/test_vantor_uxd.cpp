// .uxd files (formats 9 and 56), .dql files and the constant counting-time
// normalisation of multiscans.
#include <array>
#include <cmath>
#include <sstream>

#include "start_up.h"
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// The tests hand a file's text and a format number to load and look at the global store vp
// afterwards. An empty text reads the file already written under that name again, which is how one
// file is read under other settings or as another format.
class VantorUxd : public Reader_Test {};

// One scan: start, step size, step time and the counts (blank-separated,
// eight a line).
std::string uxd_scan(float start, float step, float time, const std::vector<int>& counts,
                     const std::string& key = "_COUNTS") {
  // The key decides how the numbers are to be taken: _COUNTS for counts, _CPS for counts per
  // second.
  std::string t = "; scan\n_START=" + std::to_string(start) + "\n_STEPSIZE=" + std::to_string(step) +
                  "\n_STEPTIME=" + std::to_string(time) + "\n" + key + "\n";
  // A line ends after eight counts and also after the last one, so a scan joined behind this one
  // begins on a line of its own.
  for (std::size_t i = 0; i < counts.size(); ++i)
    t += std::to_string(counts[i]) + ((i + 1) % 8 == 0 || i + 1 == counts.size() ? "\n" : " ");
  return t;
}
std::vector<int> same(int value, int count) { return std::vector<int>(static_cast<std::size_t>(count), value); }

// The lines of a written file that hold numbers: comment lines, which begin with an exclamation
// mark, and empty lines are left out. Thus the two lines "!h" and "1 2" give just "1 2".
std::vector<std::string> data_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    // For a last line with no line break nl is npos, and substr then simply takes the rest of the
    // text.
    const std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.front() != '!') lines.push_back(line);
    // Needed to end the loop: npos + 1 wraps round to 0, and the search would start again at the
    // top of the text.
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

TEST_F(VantorUxd, HeaderKeysAndTheDataLayouts) {
  start();
  ASSERT_TRUE(load("a.uxd",
                   "_DRIVE = 'OMEGA'\n_SAMPLE= my sample\n_DATEMEASURED = 01-Jan-2020\n_WL1=1.5406\n" +
                       uxd_scan(10.0f, 0.02f, 1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
                   9));
  EXPECT_EQ(n(), 11);
  EXPECT_FLOAT_EQ(x(1), 10.0f);
  EXPECT_NEAR(x(2), 10.02f, 1e-5);
  // Ten steps of 0.02 from 10. The eleven counts stand on two lines, eight and three, so this also
  // shows that the angle runs on across the line break.
  EXPECT_NEAR(x(11), 10.2f, 1e-4);
  EXPECT_FLOAT_EQ(y(11), 11.0f);
  EXPECT_EQ(vp.legend_X.text, "Omega (deg.)");
  EXPECT_EQ(vp.X_space, 6);
  EXPECT_FALSE(vp.data_2theta);
  EXPECT_EQ(vp.legend_main.text, "my sample");
  EXPECT_EQ(vp.experiment_date, "01-Jan-2020");
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.5406f);
  EXPECT_EQ(vp.PX_format(1), 9);

  // Puts the whole store back to its defaults, so the legends and the step of the first file
  // cannot answer for the second.
  vp = Vantor_Params{};
  start();
  // A value that the file does not hold, set beforehand to show that the empty key leaves it
  // alone.
  vp.step = 0.05f;
  ASSERT_TRUE(load("b.uxd", "_DRIVE=COUPLED\n_START=20\n_STEPSIZE=\n_STEPTIME=1\n_2THETACOUNTS\n20.00\t120\n", 9));
  EXPECT_EQ(n(), 1) << "the 2-theta column is not an intensity";
  EXPECT_FLOAT_EQ(y(1), 120.0f);
  EXPECT_FLOAT_EQ(x(1), 20.0f) << "X from the start, where the angle of the line stands";
  EXPECT_FLOAT_EQ(vp.step, 0.05f) << "an empty _STEPSIZE keeps the step";
  EXPECT_EQ(vp.legend_X.text, "2 Theta (deg.)");
  EXPECT_EQ(vp.X_space, 1);
  ASSERT_TRUE(load("c.uxd", "_START=5\n_STEPSIZE=0.5\n_STEPTIME=2\n_COUNTS\n1;2;3\n4;5\n", 9));
  // Read as pattern 2, behind b.uxd. The separators give five values on two lines, and the fifth
  // angle is 5 + 4 * 0.5 = 7.
  EXPECT_EQ(n(2), 5) << "semicolon-separated";
  EXPECT_FLOAT_EQ(x(5, 2), 7.0f);
}

TEST_F(VantorUxd, CountsAndCountsPerSecond) {
  start();
  vp.data_CPS = true;  // counts per second shown
  ASSERT_TRUE(load("a.uxd", uxd_scan(10, 0.1f, 4, {100, 0}), 9));
  // 100 counts in 4 s are 25 per second, and the sigma is sqrt(100) / 4 = 2.5. The point without
  // counts has a sigma of 1, not divided by the time.
  EXPECT_FLOAT_EQ(y(1), 25.0f);
  EXPECT_FLOAT_EQ(s(1), 2.5f);
  EXPECT_FLOAT_EQ(s(2), 1.0f);
  EXPECT_FLOAT_EQ(vp.Moniteur(1), 4.0f);
  // The step time starts at 0 for each file.
  expect_box("Vantor message: ");
  // Counts per second are still asked for and this file gives no step time. Had the 4 s of the
  // file before been kept, the load would have passed.
  EXPECT_FALSE(load("b.uxd", "_START=10\n_STEPSIZE=0.1\n_COUNTS\n100 200\n", 9));
  EXPECT_EQ(last_message(), " \"STEP_TIME\" item not defined in the .UXD file !");
  EXPECT_EQ(vp.Npat, 1);
  vp.data_CPS = false;
  ASSERT_TRUE(load("c.uxd", uxd_scan(10, 0.1f, 4, {25}, "_CPS"), 9));
  // The way back: 25 per second over 4 s are 100 counts, with a sigma of sqrt(100) = 10.
  EXPECT_FLOAT_EQ(y(1, 2), 100.0f);
  EXPECT_FLOAT_EQ(s(1, 2), 10.0f);
  // Outside the command line the question is asked once.
  vp.run_Vantor_by_command_line = false;
  // While this flag is false the next load asks which kind of data is wanted. The load that gets
  // an answer must leave it so that the following one does not ask again.
  vp.uxd_type = false;
  answer_choice(".UXD data:", 2);
  ASSERT_TRUE(load("a.uxd", "", 9));
  EXPECT_FLOAT_EQ(y(1, 3), 25.0f);
  ASSERT_TRUE(load("a.uxd", "", 9));
  EXPECT_EQ(prompts_titled(".UXD data:"), 1);
  // Cleared again to bring the question back, this time to cancel it.
  vp.uxd_type = false;
  drv::answer_button(".UXD data:", tlvr::realwin::IDCANCEL);
  EXPECT_FALSE(load("a.uxd", "", 9)) << "a cancelled question";
  // Patterns 1 and 2 come from a.uxd and c.uxd, 3 and 4 from reading a.uxd twice more; the file
  // with no step time and the cancelled load add none.
  EXPECT_EQ(vp.Npat, 4);
}

TEST_F(VantorUxd, MultiscanFiles) {
  start();
  // The scans differ in start, step time and length, and the file ends with blank lines, which
  // must not count as a scan or a point.
  const std::string two = "_SAMPLE= two\n" + uxd_scan(10, 0.5f, 1, {1, 2, 3}) + uxd_scan(20, 0.5f, 2, {4, 5}) + "\n\n";
  expect_box(file_title("two.uxd"));
  // Format 9 takes a single scan: the load succeeds with the first one and a box tells that the
  // others are left out.
  ASSERT_TRUE(load("two.uxd", two, 9));
  EXPECT_EQ(last_message(), " ! Only the first scan of this multiple scan file can be displayed  !");
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(n(), 3);
  // Empties the store by its counters, so that the scans of the next reading are patterns 1 and 2.
  vp.Npat = vp.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load("two.uxd", "", 56));
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  EXPECT_EQ(n(2), 2);
  EXPECT_FLOAT_EQ(x(2, 2), 20.5f);
  EXPECT_FLOAT_EQ(vp.Moniteur(2), 2.0f);
  EXPECT_EQ(vp.data_file(2).name, "scan_#2");
  // The scans come in through format 56, but each pattern is recorded with the single-scan format
  // 9.
  EXPECT_EQ(vp.PX_format(2), 9);
  // A multiscan whose scans give no step is refused by the key it lacks, the
  // store left as it was.
  const Store_State before = Store_State::now();
  const std::string no_step = "; scan\n_START=10\n_STEPTIME=1\n_COUNTS\n1 2 3\n; scan\n_START=20\n_STEPTIME=1\n"
                              "_COUNTS\n4 5\n";
  expect_box(file_title("nostep.uxd"));
  EXPECT_FALSE(load("nostep.uxd", no_step, 56));
  EXPECT_EQ(last_message(), " \"_STEPSIZE\" item not defined for scan 1 of the .UXD file !");
  EXPECT_TRUE(Store_State::now() == before);
}

TEST_F(VantorUxd, DqlFiles) {
  start();
  // The lines before [Data] hold the header, and the line after it the column titles. The last
  // point has no sigma column, and a blank stands before its intensity.
  ASSERT_TRUE(load("a.dql", "header\nAlpha1=1.5406\n[Data]\nAngle,Intensity,ESD\n12.5,340,17\n13.0,0,0\n13.5, 9\n", 9));
  EXPECT_EQ(n(), 3);
  EXPECT_FLOAT_EQ(x(1), 12.5f);
  EXPECT_FLOAT_EQ(y(1), 340.0f);
  EXPECT_FLOAT_EQ(s(2), 0.0f) << "a zero intensity gets a sigma of 0";
  EXPECT_FLOAT_EQ(y(3), 9.0f) << "with one comma, Y after it";
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.5406f);
}

TEST_F(VantorUxd, DamagedFilesLeaveTheStore) {
  // Small limits, so that short texts reach them: 4 patterns and 100 points are what the messages
  // below refer to.
  start("[DIMENSIONS OF ARRAYS]\n 4\n 100\n 100\n");
  // A good pattern comes first, so that the store has something to lose when a damaged file is
  // refused.
  ASSERT_TRUE(load("good.uxd", uxd_scan(10, 0.1f, 1, {5, 6}), 9));
  const Store_State before = Store_State::now();
  struct Case {
    const char* name;
    std::string text;
    // The title is "E" for the error box and "F" for the file box, both built from the file name
    // in the loop; other values are the title itself.
    std::string title, message;
  };
  const std::vector<Case> cases = {
      {"bad.uxd", "; c\n_START=10\n_STEPSIZE=0.1\n_COUNTS\n1 2\n3 x\n", "E", " Error at line #:      6: \"3 x\" does not read"},
      {"head.uxd", "_START=ten\n_COUNTS\n1 2\n", "F", "! Erroneous format !"},
      {"cut.uxd", "_START=10\n_STEPSIZE=0.1\n", "F", "! Erroneous format !"},
      {"count.uxd", "_START=10\n_STEPCOUNT=500\n_COUNTS\n1 2\n", "Vantor message:",
       "! NPTS = 500. Please increase MaxPoints in \"vantor.set !"},
      {"big.uxd", uxd_scan(10, 0.1f, 1, same(1, 120)), "Vantor message:",
       "! NPTS = 120. Please increase MaxPoints in \"vantor.set !"},
      {"bad.dql", "[Data]\ntitles\n12.5,340\n13.0 17\n", "E", "Error reading the data: point 2, line 4"},
      {"nodata.dql", "Alpha1=1.5\n", "F", "! Erroneous format !"},
      {"bin.uxd", std::string("\x01\x02_\xff\n\x80", 6), "F", "! Erroneous format !"},
  };
  for (const Case& c : cases) {
    expect_box(c.title == "E" ? error_title(c.name) : c.title == "F" ? file_title(c.name) : c.title);
    EXPECT_FALSE(load(c.name, c.text, 9)) << c.name;
    EXPECT_EQ(last_message(), c.message) << c.name;
    // Checked after each case and not once at the end, so that the case that changed the store is
    // named.
    EXPECT_TRUE(Store_State::now() == before) << c.name;
  }
  std::string many;
  for (int k = 0; k < 6; ++k) many += uxd_scan(10, 0.1f, 1, {1, 2});
  expect_box("Vantor warning:");
  // With room for 4 patterns, one of them taken by good.uxd and one kept free, two of the six
  // scans fit. This is a warning and not a refusal, so the load succeeds.
  ASSERT_TRUE(load("many.uxd", many, 56));
  EXPECT_EQ(vp.Npat, 3) << "the scans that fit, one pattern kept free";
  EXPECT_EQ(last_message(), "!! Max_Patterns =   4 in Vantor.set !!");
}

TEST_F(VantorUxd, ConstantTimeNormalisation) {
  start();
  // Two scans of 100 points, 1 s and 3 s a step, overlapping on ten angles.
  const std::string two = "_SAMPLE= norm\n_DATEMEASURED=today\n" + uxd_scan(10, 0.25f, 1, same(50, 100)) +
                          uxd_scan(32.5f, 0.25f, 3, same(60, 100));
  // The first scan runs from 10 to 10 + 99 * 0.25 = 34.75 and the second from 32.5 to 57.25, so
  // the angles 32.5 to 34.75 are in both.
  ASSERT_TRUE(load("multi.uxd", two, 56));
  ASSERT_EQ(vp.Npat, 2);
  constant_time_normalization("CMD");
  EXPECT_EQ(vp.Npat, 2) << "the batch form keeps the store";
  EXPECT_TRUE(drv::prompts().empty()) << "and shows no box";
  EXPECT_TRUE(rw::window_exists(vp.CTN_window));
  EXPECT_EQ(drv::window_title(rw::kit_window(vp.CTN_window)), " Constant time normalization of UXD data:  ");
  const std::string text = read_file(dir->file("multi_INSTRM10.dat"));
  // The common time of 2 s is the mean of 1 s and 3 s. The scans last 100 s and 300 s, written as
  // 2 and 5 minutes without decimals, and together 400 s or 0.1 hours.
  const std::vector<std::string> header = {
      "! file created from: multi.uxd",
      "! ",
      "! DATE:              today",
      "! SAMPLE:            norm",
      "! DIFFRACTOMETER:    ",
      "! WAVE (A):             1.54060",
      "! ",
      "!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    npts      total_time (min)",
      "!     #  1" + std::string(14, ' ') + "10.00000" + std::string(9, ' ') + "34.75000" + std::string(10, ' ') +
          "0.25000" + std::string(10, ' ') + "1.00000" + std::string(5, ' ') + "100" + std::string(16, ' ') + "2.",
      "!     #  2" + std::string(14, ' ') + "32.50000" + std::string(9, ' ') + "57.25000" + std::string(10, ' ') +
          "0.25000" + std::string(10, ' ') + "3.00000" + std::string(5, ' ') + "100" + std::string(16, ' ') + "5.",
      "!",
      "! data are normalised to a constant acquisition time:         2.00000 sec.",
      "! total number of points     :      200",
      "! total counting time (hours):      0.1",
      "!",
      "!" + std::string(120, '-')};
  std::size_t at = 0;
  // Goes through the text line by line beside the expected list, at being the start of the next
  // line to compare.
  for (const std::string& h : header) {
    const std::size_t nl = text.find('\n', at);
    EXPECT_EQ(text.substr(at, nl - at), h);
    at = nl + 1;
  }
  const std::vector<std::string> data = data_lines(text);
  ASSERT_EQ(data.size(), 190u) << "N_tot - 10 points";
  // 50 counts in 1 s become 100 in 2 s, and the sigma sqrt(50) is doubled as well: 14.14214.
  EXPECT_EQ(data.front(), "        10.00000       100.00000        14.14214") << "the first scan doubled";
  // Index 90 is (32.5 - 10) / 0.25, the first angle in both scans. Its intensity is the mean of
  // 100 and 40, and its sigma the plain mean of 14.14214 and 5.16398, not a combination of
  // squares.
  EXPECT_EQ(data[90], "        32.50000        70.00000         9.65306") << "an overlap: the means";
  // 60 counts in 3 s become 40 in 2 s, with a sigma of sqrt(60) * 2 / 3 = 5.16398.
  EXPECT_EQ(data.back(), "        57.25000        40.00000         5.16398") << "the second scan times 2/3";

  // From the menu (command 609): the box, then the file read back as the
  // only pattern.
  expect_box("Vantor message:");
  int command = 609, window = 0, wparam = 0, lparam = 0;
  EXPECT_TRUE(rw_control(command, window, wparam, lparam));
  EXPECT_EQ(last_message(), " >> The multi_INSTRM10.dat file has been created. ");
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(n(1), 190);
  EXPECT_FLOAT_EQ(y(1), 100.0f);
  EXPECT_FLOAT_EQ(s(1), 14.14214f);
  // The pattern now comes from the written file, which is a column file of format 1, and no longer
  // from the scans.
  EXPECT_EQ(vp.data_file(1).format, 1);

  expect_box("Vantor message: constant time normalization");
  // The store holds the single pattern just read back, which is not a multiscan, so a second
  // normalisation is refused with a message.
  constant_time_normalization("");
  EXPECT_EQ(last_message(), "This routine is adapted for multiscans data files !");
}

TEST_F(VantorUxd, NormalisationOfOneScanAndOfAZeroTime) {
  start();
  ASSERT_TRUE(load("one.uxd", uxd_scan(10, 0.5f, 3, {9, 16}), 56));
  constant_time_normalization("CMD");
  const std::vector<std::string> data = data_lines(read_file(dir->file("one_INSTRM10.dat")));
  ASSERT_EQ(data.size(), 2u);
  // A single scan is its own mean time, so the factor is 1: 16 counts keep their sigma of 4.
  EXPECT_EQ(data[1], "        10.50000        16.00000         4.00000") << "one scan is written unchanged";
  // A time of zero cannot be divided by. It is set by hand in the store, as the loaded scan has 3
  // s.
  vp.Moniteur(1) = 0.0f;
  // The file of the first run is taken away, so that its absence at the end shows that the refused
  // run wrote nothing.
  std::remove(dir->file("one_INSTRM10.dat").c_str());
  expect_box("Vantor message: constant time normalization");
  constant_time_normalization("CMD");
  EXPECT_EQ(last_message(), "! The counting time of scan #1 is zero: the scans cannot be normalised !");
  EXPECT_FALSE(fs::exists(dir->file("one_INSTRM10.dat")));
}

// The engine's own UXD test file, which gives its start as _2THETA: read by
// the batch mode on the grid the engine reads it on (10.00 to 10.08), every
// count and its sigma saved.
TEST_F(VantorUxd, TheEnginesTestFileReadsOnTheEnginesGrid) {
  start();
  fs::copy_file(fs::path(ENGINE_TEST_DATA) / "uxd_counts.uxd", dir->file("uxd_counts.uxd"));
  // The job reads the file as format 9 and saves it; the output name below is the input name with
  // its dot turned into an underscore and .XY added.
  write_file(dir->file("job.cmd"), "FILE \"" + dir->file("uxd_counts.uxd") + "\" 9\nSAVE_AS_XY\n");
  ASSERT_TRUE(run_command_file(dir->file("job.cmd"))) << last_message();
  std::istringstream lines(read_file(dir->file("uxd_counts_uxd.XY")));
  std::vector<std::array<float, 3>> saved;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::array<float, 3> p{};
    // Takes only lines that give three numbers, so the header and any line cut short are left out
    // and the size check below notices what is missing.
    if (!line.empty() && line[0] != '!' && fields >> p[0] >> p[1] >> p[2]) saved.push_back(p);
  }
  const float counts[] = {100, 200, 0, 400, 500};
  ASSERT_EQ(saved.size(), 5u);
  for (std::size_t k = 0; k < saved.size(); ++k) {
    EXPECT_FLOAT_EQ(saved[k][0], 10.0f + 0.02f * static_cast<float>(k)) << k;
    EXPECT_EQ(saved[k][1], counts[k]) << k;
    // A count of 0 is saved with a sigma of 1, the others with their square root: 400 gives 20.
    EXPECT_EQ(saved[k][2], counts[k] > 0 ? std::sqrt(counts[k]) : 1.0f) << k;
  }
}
