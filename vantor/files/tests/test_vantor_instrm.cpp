// The engine's INSTRM text formats through the loader (formats 2 to 8, 10
// and 14), with values checked by hand, and their damaged files.
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// The accessors n, x, y and s come from Reader_Test. Points and patterns are both counted from 1,
// the pattern comes last, and a call without it reads pattern 1. A test that loads several files
// must therefore give the pattern number from its second load on.
class VantorInstrm : public Reader_Test {};

std::vector<long> repeated(long value, int count) { return std::vector<long>(static_cast<std::size_t>(count), value); }
// Gives from, from + 1 and so on, so a point's value tells its place: counting(1604, 100) ends at
// 1703. A reader that skips or repeats a field then shows in the last value. A count of 0 gives an
// empty vector.
std::vector<long> counting(int count, long from = 1) {
  std::vector<long> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i);
  return v;
}

}  // namespace

// Format 2 has no count in its header: the number of points follows from the range, here (90 - 10)
// / 0.05 + 1 = 1601. The values run 1, 2, 3 ..., so point 100 holds 100 and its sigma is the
// square root, 10.
TEST_F(VantorInstrm, FreeFormatHeaderGridAndTitle) {
  start();
  ASSERT_TRUE(load("a.dat", "! comment\n10.0 0.05 90.0 three word title\n" + free_values(1601, 10), 2));
  EXPECT_EQ(n(), 1601);
  EXPECT_FLOAT_EQ(x(1), 10.0f);
  EXPECT_NEAR(x(1601), 90.0f, 1e-3);
  EXPECT_NEAR(x(2) - x(1), 0.05f, 1e-5);
  EXPECT_FLOAT_EQ(y(1601), 1601.0f);
  EXPECT_FLOAT_EQ(s(100), 10.0f);
  EXPECT_EQ(vp.legend_main.text, "three word title");
  EXPECT_FALSE(vp.raw_sigma(1));
  EXPECT_EQ(vp.PX_format(1), 0);
  // A header of exactly two points loads; comment lines before it are skipped.
  ASSERT_TRUE(load("two.dat", "a title line\nanother one\n10 1 11\n5 0\n", 2));
  EXPECT_EQ(n(2), 2);
  EXPECT_FLOAT_EQ(s(2, 2), 1.0f) << "a zero count gets a sigma of 1";
  std::string text;
  // Leading text lines are skipped only up to a limit. Fifteen of them are too many, so the valid
  // range line behind them is not reached and the load fails on the header.
  for (int i = 0; i < 15; ++i) text += "text line " + std::to_string(i) + "\n";
  expect_box(error_title("text.dat"));
  EXPECT_FALSE(load("text.dat", text + "10 1 20\n", 2));
  EXPECT_EQ(last_message(), " Error reading the \"2Theta_min step 2Theta_max\" line");
  EXPECT_EQ(vp.Npat, 2);
}

// Each header breaks one condition of the grid: an empty range, a step of 20 in a range of 1, a
// step of zero, and a negative step. The data line is valid, so only the header can cause the
// refusal.
TEST_F(VantorInstrm, RangeHeadersThatCannotMakeAGrid) {
  start();
  struct Case {
    const char* header;
    const char* message;
  };
  const Case cases[] = {{"10 0.05 10", "! THmin <= THmax !"},
                        {"10 20 11", "! Problem with THmin, step & THmax !"},
                        {"10 0 20", "! Problem with THmin, step & THmax !"},
                        {"10 -0.05 20", "! Problem with THmin, step & THmax !"}};
  for (const Case& c : cases) {
    expect_box(file_title("r.dat"));
    EXPECT_FALSE(load("r.dat", std::string(c.header) + "\n1 2 3 4 5\n", 2)) << c.header;
    EXPECT_EQ(last_message(), c.message) << c.header;
    EXPECT_EQ(vp.Npat, 0);
  }
}

TEST_F(VantorInstrm, CounterFormatsDivideByTheCells) {
  start();
  // INSTRM = 1: ten pairs of (F2.0,F6.0) a line.
  std::vector<long> cells = repeated(10, 12), counts = repeated(500, 12);
  // The second point gets 0 cells. A plain division would give an infinite sigma; the expected
  // value is sqrt(500 / 1), against sqrt(500 / 10) for its neighbours.
  cells[1] = 0;
  // The last argument is the loader's format number, not INSTRM: 3 here stands for INSTRM = 1. The
  // range 10.0 to 11.1 by 0.1 makes 12 points, so the pairs fill one line of ten and run on to a
  // second line of two.
  ASSERT_TRUE(load("kx7.dat", "10.0 0.1 11.1\n" + integer_groups({cells, counts}, {2, 6}, 10), 3));
  EXPECT_EQ(n(), 12);
  EXPECT_FLOAT_EQ(s(1), std::sqrt(50.0f));
  EXPECT_FLOAT_EQ(s(2), std::sqrt(500.0f)) << "0 cells count as 1";
  EXPECT_FLOAT_EQ(y(2), 500.0f);
  EXPECT_TRUE(vp.raw_sigma(1));
  // The cell of 0 enters the mean as 1 too: 111 / 12 = 9.25.
  EXPECT_NEAR(vp.nb_det_moy, (11 * 10 + 1) / 12.0f, 1e-4);
  ASSERT_TRUE(load("kx7b.dat", "10.0 0.1 10.1\n" + integer_groups({repeated(4, 2), repeated(8, 2)}, {2, 6}, 10), 3));
  // A sum carried over from the first file would give (111 + 8) / 14 = 8.5 instead.
  EXPECT_FLOAT_EQ(vp.nb_det_moy, 4.0f) << "the mean of the second file alone";

  // INSTRM = 3: 1604 points in 161 lines of ten (F2.0,F8.0) pairs.
  const std::string kw3_head = "line 1\n" + std::string(32, 'x') + "KW3 title\nline 3\n1 2 5.0 4 5 6 7 8 0.05\n1604\n";
  ASSERT_TRUE(load("kw3.dat", kw3_head + integer_groups({repeated(2, 1604), counting(1604, 100)}, {2, 8}, 10), 4));
  EXPECT_EQ(n(3), 1604);
  EXPECT_FLOAT_EQ(x(1, 3), 5.0f);
  EXPECT_NEAR(x(1604, 3), 5.0f + 1603 * 0.05f, 1e-3);
  EXPECT_FLOAT_EQ(y(1604, 3), 1703.0f);
  EXPECT_FLOAT_EQ(s(1, 3), std::sqrt(50.0f)) << "each pattern keeps its sigmas in its own column";
  EXPECT_EQ(vp.legend_main.text, "KW3 title");
  expect_box(file_title("kw3b.dat"));
  EXPECT_FALSE(load("kw3b.dat", "line 1\nline 2\nline 3\n1 2 185 4 5 6 7 8 0.05\n10\n", 4));
  EXPECT_EQ(last_message(), "! Erroneous format: THmin > 180.00 !");
  EXPECT_EQ(vp.Npat, 3);
}

TEST_F(VantorInstrm, SynchrotronAndHb4Sigmas) {
  start();
  // INSTRM = 4: a line of (10F8.0) intensities, a line of (10F8.1) sigmas.
  std::string text = "20.0 0.01 20.11\n";
  // Twelve points need two blocks, each an intensity line followed by its own sigma line. Point 11
  // opens the second block with a zero, so its replacement, 190, has to be carried over from the
  // last point of the first block.
  text += integer_groups({{100, 110, 120, 130, 0, 150, 160, 170, 180, 190}}, {8}, 10);
  text += integer_groups({{123, 20, 30, 40, 0, 60, 70, 80, 90, 100}}, {8}, 10);
  text += integer_groups({{0, 210}}, {8}, 10) + integer_groups({{10, 10}}, {8}, 10);
  ASSERT_TRUE(load("bnl.dat", text, 5));
  EXPECT_EQ(n(), 12);
  EXPECT_FLOAT_EQ(y(5), 130.0f) << "a zero intensity takes the previous point's";
  EXPECT_FLOAT_EQ(y(11), 190.0f);
  EXPECT_FLOAT_EQ(s(1), 12.3f) << "a sigma field 123 without a point reads 12.3";
  // The sigma field of point 5 is 0, and a zero deviation is replaced by 1.
  EXPECT_FLOAT_EQ(s(5), 1.0f);
  EXPECT_TRUE(vp.raw_sigma(1));

  // INSTRM = 5 with k = 0: f = (a/b)^2 when both are above 1.
  const auto hb4 = [](float a, float b) {
    // The fourth number of the formatted line is k. With k = 0 the sigmas are worked out from the
    // counts as sqrt(f * count), with f taken from a and b, the last two numbers. For a = 2 and b
    // = 4, f is 0.25.
    return "HB4 title\nl2\nl3\n" + tlvr::fortran_io::fmt("(I6,1X,2F10.3,I5,2F10.1)", 3, 1.0f, 2.0f, 0, a, b) +
           "\n10 0.1 10.2\n400 100 16\n";
  };
  ASSERT_TRUE(load("hb4.dat", hb4(2.0f, 4.0f), 6));
  EXPECT_FLOAT_EQ(s(1, 2), 10.0f) << "sqrt(400 / 4)";
  EXPECT_FLOAT_EQ(s(3, 2), 2.0f);
  EXPECT_EQ(vp.legend_main.text, "HB4 title");
  EXPECT_FALSE(vp.raw_sigma(2));
  ASSERT_TRUE(load("hb4b.dat", hb4(0.5f, 4.0f), 6));
  EXPECT_FLOAT_EQ(s(1, 3), 20.0f) << "a = 0.5: f = 1";
  // With k = 1 a line of sigmas follows the counts and is used as it stands: a and b are again 2
  // and 4, yet no factor is applied. The field 123 has two implied decimals here, against one in
  // the format 5 file above.
  const std::string given = "t\nl2\nl3\n" + tlvr::fortran_io::fmt("(I6,1X,2F10.3,I5,2F10.1)", 3, 1.0f, 2.0f, 1, 2.f, 4.f) +
                            "\n10 0.1 10.2\n400 100 16\n" + integer_groups({{123, 5, 0}}, {8}, 10);
  ASSERT_TRUE(load("hb4c.dat", given, 6));
  EXPECT_FLOAT_EQ(s(1, 4), 1.23f) << "sigmas as read with (10F8.2)";
  EXPECT_FLOAT_EQ(s(1, 1), 12.3f) << "the first pattern's sigmas stay";
  EXPECT_TRUE(vp.raw_sigma(4));
}

TEST_F(VantorInstrm, KV5LinesUpToTheEndMarker) {
  start();
  // The header holds a step and a start but no end and no count, so the number of points comes
  // from the data lines. The closing line fits the same (F2.0,F6.0) layout, and its count of -1000
  // marks the end.
  const auto kv5 = [](float m2, int lines, bool end) {
    std::string t = "KV5 title\n" + std::string(16, ' ') + "   0.100\n  10.000\n" +
                    tlvr::fortran_io::fmt("(2F8.3)", 1000.0f, m2) + "\n";
    t += integer_groups({repeated(4, 10 * lines), repeated(100, 10 * lines)}, {2, 6}, 10);
    if (end) t += " 1 -1000\n";
    return t;
  };
  ASSERT_TRUE(load("kv5.dat", kv5(0.5f, 160, true), 7));
  // 1600 pairs are written and the last ten go with the dropped line, which leaves 1590.
  EXPECT_EQ(n(), 1590) << "160 lines, the last before the end line dropped";
  EXPECT_FLOAT_EQ(x(1), 10.0f);
  EXPECT_NEAR(x(1590), 10.0f + 1589 * 0.1f, 1e-3);
  EXPECT_FLOAT_EQ(s(1), 5.0f) << "m2 below 1: f = 1, sqrt(100 / 4)";
  EXPECT_FLOAT_EQ(vp.nb_det_moy, 4.0f);
  ASSERT_TRUE(load("kv5b.dat", kv5(2000.0f, 3, true), 7));
  // With m2 = 2000, f is 1000 / 2000 = 0.5, the first of the two header values over the second.
  EXPECT_FLOAT_EQ(s(1, 2), std::sqrt(100.0f * 0.5f / 4.0f));
  expect_box(file_title("kv5c.dat"));
  // Without the end marker the file is refused, though its five lines all read.
  EXPECT_FALSE(load("kv5c.dat", kv5(1.0f, 5, false), 7));
  EXPECT_EQ(last_message(), "! Erroneous format !");
  EXPECT_EQ(vp.Npat, 2);
}

TEST_F(VantorInstrm, PsiAndVariableTime) {
  start();
  // The three intensities are followed by their three sigmas in free format. The first sigma is 0
  // and becomes 1.
  ASSERT_TRUE(load("dmc.dat", "DMC title\nline 2\n10 0.1 10.2\n100 200 300\n0 4 5\n", 8));
  EXPECT_FLOAT_EQ(s(1), 1.0f);
  EXPECT_FLOAT_EQ(s(3), 5.0f);
  EXPECT_FLOAT_EQ(y(2), 200.0f);
  EXPECT_TRUE(vp.raw_sigma(1));
  // INSTRM = 11: five (F6.0,F10.0) pairs a line.
  const std::string head = "l1\nl2\nl3\nl4\n10 0.1 10.2\n";
  // Each count over its time is 10, and the common factor of 2 equals the mean of the times 1, 2
  // and 3, so all three points come out at 20. The sigma expected at point 1 is the root of this
  // scaled value, not of the raw count.
  ASSERT_TRUE(load("t11.dat", head + integer_groups({{1, 2, 3}, {10, 20, 30}}, {6, 10}, 5), 10));
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(y(i, 2), 20.0f);
  EXPECT_FLOAT_EQ(s(1, 2), std::sqrt(20.0f));
  EXPECT_EQ(vp.PX_format(2), 11);
  std::vector<long> t = repeated(1, 10);
  // Index 6 is point 7, the number the message must name. A zero time cannot be divided by, so the
  // whole file is refused.
  t[6] = 0;
  expect_box("");
  EXPECT_FALSE(load("t11z.dat", "l1\nl2\nl3\nl4\n10 0.1 10.9\n" + integer_groups({t, repeated(5, 10)}, {6, 10}, 5), 10));
  EXPECT_EQ(last_message(), " ! Zero time at     7point !");
  EXPECT_EQ(vp.Npat, 2);
  // Outside the command line the data kind is asked: raw data keep the counts.
  vp.run_Vantor_by_command_line = false;
  answer_choice("INSTRM = 11 data file:", 2);
  // The empty text leaves t11.dat as written above, so the same file now gives its raw first
  // count, 10, where the normalised load gave 20.
  ASSERT_TRUE(load("t11.dat", "", 10));
  EXPECT_FLOAT_EQ(y(1, 3), 10.0f);
  // The prompt count is taken before the cancelled load: exactly one more prompt means that the
  // question appeared and no error box followed it.
  const std::size_t shown = drv::prompts().size();
  answer_choice("INSTRM = 11 data file:", 0, tlvr::realwin::IDCANCEL);
  EXPECT_FALSE(load("t11.dat", "", 10)) << "a cancelled question fails without a message";
  EXPECT_EQ(drv::prompts().size(), shown + 1);
  EXPECT_EQ(vp.Npat, 3);
}

TEST_F(VantorInstrm, NormalisedBanks) {
  start();
  const auto bank = [](int points, float x0, float dx) {
    std::string t;
    for (int i = 0; i < points; ++i)
      t += std::to_string(x0 + dx * i) + " " + std::to_string(2.0f + i) + " 0.5\n";
    return t;
  };
  // The line of numbers before the first BANK line and the comment between the banks must add no
  // points, or the counts of 100 and 80 would be off.
  const std::string text = "title\n1000 2 3\nBANK 1\n" + bank(100, 1000, 10) + "# comment\nBANK 2\n" + bank(80, 2000, 20);
  ASSERT_TRUE(load("isis.dat", text, 14));
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(vp.nb_pattern_to_plot, 2);
  EXPECT_EQ(n(1), 100);
  EXPECT_EQ(n(2), 80);
  EXPECT_FLOAT_EQ(y(1, 2), 2000.0f) << "intensities x 1000";
  EXPECT_FLOAT_EQ(s(80, 2), 500.0f) << "each bank's sigmas in its own column";
  EXPECT_TRUE(vp.data_tof);
  EXPECT_TRUE(vp.sigma_arrays);
  EXPECT_EQ(vp.data_file(2).name, "BANK_2");
  EXPECT_TRUE(vp.file_type.INSTRM14);

  // A fresh parameter set and a second start make the patterns of the next file count from 1
  // again.
  vp = Vantor_Params{};
  start();
  // The word RALF stands on the first BANK line only, yet both banks are divided by their bin
  // widths. A width needs the next x, so each bank loses its last point: 100 gives 99 and 80 gives
  // 79. The factor of 1000 still applies, hence 2 * 1000 / 10 = 200.
  const std::string ralf = "title\nBANK 1 RALF\n" + bank(100, 1000, 10) + "BANK 2\n" + bank(80, 2000, 20);
  ASSERT_TRUE(load("ralf.dat", ralf, 14));
  EXPECT_EQ(n(1), 99);
  EXPECT_EQ(n(2), 79);
  EXPECT_FLOAT_EQ(y(1, 1), 200.0f) << "2000 over a bin of 10";
  EXPECT_FLOAT_EQ(s(79, 2), 25.0f) << "500 over a bin of 20";
  expect_box(file_title("none.dat"));
  EXPECT_FALSE(load("none.dat", "title\n1 2 3\n4 5 6\n", 14));
  EXPECT_EQ(last_message(), " ! No BANK line in the file !");
  // A bank line with no point after it is no pattern: the file is refused.
  expect_box(file_title("empty.dat"));
  // Bank 1 has two good points, but the empty second bank refuses the whole file, so no part of it
  // is stored.
  EXPECT_FALSE(load("empty.dat", "title\nBANK 1\n1000 2 3\n1010 2 3\nBANK 2\n", 14));
  EXPECT_EQ(last_message(), " ! Bank 2 of the file holds no point !");
  EXPECT_EQ(vp.Npat, 2);
}

// Damaged files of every INSTRM reader: the load fails with the first
// point not read, and the store is as it was.
TEST_F(VantorInstrm, DamagedDataBlocksLeaveTheStore) {
  // The limits are kept small, 5 patterns and 2000 points, so that short files can pass them.
  start("[DIMENSIONS OF ARRAYS]\n 5\n 2000\n 100\n");
  ASSERT_TRUE(load("good.dat", "10 0.1 10.4\n1 2 3 4 5\n", 2));
  // Taken once, after a good load, so every case is compared with the same store, and something
  // left behind by one case cannot become the next one's reference.
  const Store_State before = Store_State::now();
  const std::string kx7_head = "10.0 0.1 11.1\n";
  struct Case {
    const char* name;
    int format;
    std::string text;
    std::string message;
    bool error_box;  // through the error routine; else the file's own caption
  };
  const std::string pair_line = integer_groups({repeated(1, 10), repeated(9, 10)}, {2, 6}, 10);
  // A point counts as read only when all its values are there: cut4.dat holds ten intensities but
  // no sigma line, so it fails at point 1, and cut8.dat lacks only the third sigma and fails at
  // point 3. In huge0.dat the range alone asks for 80 / 0.001 + 1 = 80001 points. The garbage text
  // is given its length, 17, because it holds null bytes that would otherwise end it early.
  const std::vector<Case> cases = {
      {"cut0.dat", 2, "10 0.1 10.9\n1 2 3 4\n", "Error reading the data: point 5, the file ends after line 2", true},
      {"bad0.dat", 2, "10 0.1 10.9\n1 2 3 x4 5 6\n", "Error reading the data: point 4, line 2", true},
      {"cut1.dat", 3, kx7_head + pair_line, "Error reading the data: point 11, the file ends after line 2", true},
      {"bad1.dat", 3, kx7_head + " 1 abcde\n", "Error reading the data: point 1, line 2", true},
      {"cut3.dat", 4, "l1\nl2\nl3\n1 2 5 4 5 6 7 8 0.1\n  20\n" + integer_groups({repeated(1, 10), repeated(3, 10)}, {2, 8}, 10),
       "Error reading the data: point 11, the file ends after line 6", true},
      {"cut4.dat", 5, "10 0.1 11.1\n" + integer_groups({repeated(5, 10)}, {8}, 10), "Error reading the data: point 1, the file ends after line 2", true},
      {"cut5.dat", 6, "t\nl\nl\n" + tlvr::fortran_io::fmt("(I6,1X,2F10.3,I5,2F10.1)", 3, 1.f, 2.f, 0, 1.f, 1.f) +
       "\n10 0.1 10.9\n1 2 3\n", "Error reading the data: point 4, the file ends after line 6", true},
      {"cut8.dat", 8, "t\nl\n10 0.1 10.2\n1 2 3\n4 5\n", "Error reading the data: point 3, the file ends after line 5", true},
      {"cut11.dat", 10, "l1\nl2\nl3\nl4\n10 0.1 10.9\n" + integer_groups({repeated(1, 5), repeated(5, 5)}, {6, 10}, 5),
       "Error reading the data: point 6, the file ends after line 6", true},
      {"head1.dat", 3, "10 abc 20\n", " Error reading the \"2Theta_min step 2theta_max\" line", true},
      {"head6.dat", 7, "title\nstep\n", "Error reading the \"2Theta_min\" parameter", true},
      {"head11.dat", 10, "l1\nl2\n", "Error reading lines 1-4", true},
      {"huge0.dat", 2, "10 0.001 90\n1 2 3\n", "! NPTS = 80001. Please increase MaxPoints in \"vantor.set !", false},
      {"huge3.dat", 4, "l1\nl2\nl3\n1 2 5 4 5 6 7 8 0.1\n9999\n", "! NPTS = 9999. Please increase MaxPoints in \"vantor.set !", false},
      {"garbage.dat", 8, std::string("\x01\x02\xff\xfe\n\x7f\x80 abc\n\0\0\0 \n", 17), "Error reading the \"2Theta_min step 2Theta_max\" line", true},
  };
  for (const Case& c : cases) {
    expect_box(c.error_box ? error_title(c.name) : "Vantor message:");
    EXPECT_FALSE(load(c.name, c.text, c.format)) << c.name;
    EXPECT_EQ(last_message(), c.message) << c.name;
    EXPECT_TRUE(Store_State::now() == before) << c.name;
  }
  // INSTRM = 6 beyond the store's points: the lines are not all kept.
  std::string kv5 = "t\n" + std::string(16, ' ') + "   0.100\n  10.000\n   1.000   1.000\n";
  // 210 lines less the dropped last one leave 2090 points, still above the limit of 2000.
  kv5 += integer_groups({repeated(1, 2100), repeated(5, 2100)}, {2, 6}, 10) + " 1 -1000\n";
  expect_box("Vantor message:");
  EXPECT_FALSE(load("big6.dat", kv5, 7));
  EXPECT_TRUE(Store_State::now() == before);
  // More banks than the store holds: the banks that fit load, with the warning.
  std::string banks = "title\n";
  // Seven banks of two points each against a limit of five patterns. Unlike too many points, too
  // many patterns are no failure: the load succeeds with a warning and Npat stops at 5.
  for (int b = 1; b <= 7; ++b) banks += "BANK " + std::to_string(b) + "\n1000 1 1\n1010 2 1\n";
  expect_box("Vantor warning:");
  ASSERT_TRUE(load("banks.dat", banks, 14));
  EXPECT_EQ(last_message(), "!! Max_Patterns =   5 in Vantor.set !!");
  EXPECT_EQ(vp.Npat, 5);
}
