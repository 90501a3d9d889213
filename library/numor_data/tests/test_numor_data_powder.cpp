// The KX7 and KW3 readers on fixtures of our own and on damaged copies.
//
// The fixtures hold values by rule: kx7_004711.num has 10 frames of 25
// cells and 2 angles, frame j with monitor 1000 + j, time 1500 + 10 j ms,
// 2-theta 20000 + 500 j millidegrees and cell c counting 100 j + c. The KW3
// fixtures hold one numor of each block layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::fixture_lines;
using numor_test::fixture_path;
using numor_test::write_numor;

namespace {

class PowderReaders : public numor_test::Numor_Test {};

// Line number (from 1) of the header line of occurrence j of a kind.
int header_line(const std::vector<std::string>& lines, char letter, int j) {
  return numor_test::marker_lines(lines, letter)[static_cast<std::size_t>(j - 1)] + 1;
}

TEST_F(PowderReaders, Kx7FramesTimesAndMonitors) {
  Powder_Scan_Type s;
  Load_Scan_KX7(fixture_path("kx7_004711.num"), s);
  ASSERT_FALSE(err_numor) << err_numor_message;
  numor_test::expect_identity(s, 4711, "KX7");
  EXPECT_EQ(s.title, "Cu sample at 300 K");
  EXPECT_EQ(s.scan_type, "2theta");
  EXPECT_EQ(s.principal_angle, 3);
  EXPECT_EQ((std::array<int, 3>{s.n_angles, s.n_pixels, s.n_frames}), (std::array<int, 3>{2, 25, 10}));
  EXPECT_FLOAT_EQ(s.wavelength, 2.4f);
  EXPECT_EQ(s.conditions, (std::array<float, 5>{300.0f, 301.5f, 299.8f, 0.25f, 1.5f}));
  ASSERT_EQ(s.frame_values.rows, 4);
  ASSERT_EQ(s.frame_values.columns, 10);
  ASSERT_EQ(s.counts.rows, 25);
  for (int j = 1; j <= 10; ++j) {
    EXPECT_NEAR(s.frame_values(1, j), 1.5 + 0.01 * j, 1e-6) << j;
    EXPECT_EQ(s.frame_values(2, j), 1000.0f + j);
    EXPECT_NEAR(s.frame_values(3, j), 20.0 + 0.5 * j, 1e-5);
    EXPECT_EQ(s.frame_values(4, j), 0.0f);
    for (int c = 1; c <= 25; ++c) EXPECT_EQ(s.counts(c, j), 100.0f * j + c);
  }
  EXPECT_NEAR(s.time, 15.55, 1e-5);      // sum of the ten frame times
  EXPECT_NEAR(s.monitor, 1005.5, 1e-3);  // mean monitor per frame
}

TEST_F(PowderReaders, Kx7Refusals) {
  const std::vector<std::string> good = fixture_lines("kx7_004711.num");
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    bool numor_set;
  };
  // The second I block holding 289 values instead of 290.
  std::vector<std::string> short_block = good;
  numor_test::take_last_values(short_block, 'I', 2, 1);
  // Another instrument's name in A block 1.
  std::vector<std::string> other = good;
  other[static_cast<std::size_t>(header_line(good, 'A', 1))] = "KW3 EXP-12345601-Jan-24 12:00:00";
  // 26 cells and 1 angle: 29 values a frame, but not the KX7 frame.
  std::vector<std::string> layout = good;
  const int i1 = header_line(good, 'I', 1);
  numor_test::set_field(layout[static_cast<std::size_t>(i1)], 5, 8, "1");
  numor_test::set_field(layout[static_cast<std::size_t>(i1 + 2)], 4, 8, "26");
  // An S block too many.
  std::vector<std::string> extra = good;
  extra.push_back("SSSSSSSSSS");
  // The file cut inside its counts: 10 data lines of the 29 the block needs.
  std::vector<std::string> cut(good.begin(), good.begin() + header_line(good, 'I', 2) + 10);
  const Case cases[] = {
      {"cut inside the counts", cut,
       " Block I-Type at line 30 is short: 290 values, 0 text lines in 10 lines",
       true},
      {"289 values", short_block, "Counts problems in Numor format for KX7 Instrument", true},
      {"26 cells and 1 angle", layout, "Counts problems in Numor format for KX7 Instrument", true},
      {"another instrument", other, "This numor does not correspond with KX7 Format", true},
      {"block counts", extra, "This numor does not correspond with KX7 Format", false},
  };
  for (const Case& c : cases) {
    Powder_Scan_Type s;
    const std::string file = write_numor(c.lines, "kx7.num");
    Load_Scan_KX7(file, s);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, numor_test::in_file(c.message, file)) << c.what;
    EXPECT_EQ(s.numor, c.numor_set ? 4711 : 0) << c.what;
    for (float v : s.counts.data) EXPECT_EQ(v, 0.0f) << c.what;
    for (float v : s.frame_values.data) EXPECT_EQ(v, 0.0f) << c.what;
  }
  // The other instrument's record holds the numor and the header only.
  Powder_Scan_Type s;
  Load_Scan_KX7(write_numor(other, "kx7.num"), s);
  EXPECT_EQ(s.instrument, "KW3");
  EXPECT_EQ(s.header, "EXP-123456   01-Jan-24 12:00:00");
  EXPECT_EQ(s.title, "");
  EXPECT_FALSE(s.counts.allocated);
  // Lower case in the numor is accepted.
  other[static_cast<std::size_t>(header_line(good, 'A', 1))] = "kx7 EXP-12345601-Jan-24 12:00:00";
  Load_Scan_KX7(write_numor(other, "kx7.num"), s);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(s.instrument, "kx7");
  EXPECT_EQ(s.counts(25, 10), 1025.0f);
}

TEST_F(PowderReaders, Kx7HeaderOnly) {
  header_only = true;
  Powder_Scan_Type s;
  Load_Scan_KX7(fixture_path("kx7_004711.num"), s);
  EXPECT_FALSE(err_numor);
  EXPECT_FALSE(s.frame_values.allocated);
  EXPECT_FALSE(s.counts.allocated);
  EXPECT_EQ((std::array<int, 3>{s.n_angles, s.n_pixels, s.n_frames}), (std::array<int, 3>{2, 25, 10}));
  EXPECT_FLOAT_EQ(s.wavelength, 2.4f);
}

TEST_F(PowderReaders, Kw3Layouts) {
  struct Case {
    const char* file;
    int numor;
    float step, start, monitor, time;
    int n_pixels;
  };
  const Case cases[] = {
      {"kw3_102576_layout1.num", 102576, 0.2f, 5.0f, 250000.0f, 60.0f, 40},
      {"kw3_102577_layout2.num", 102577, 0.1f, 5.0f, 250000.0f, 60.0f, 1600},
      {"kw3_099000_layout3.num", 99000, 0.2f, 4.5f, 123456.0f, 60.0f, 12},
  };
  for (const Case& c : cases) {
    Powder_Scan_Type s;
    Load_Scan_KW3(fixture_path(c.file), s);
    ASSERT_FALSE(err_numor) << c.file << ": " << err_numor_message;
    EXPECT_EQ(s.numor, c.numor) << c.file;
    EXPECT_EQ(s.instrument, "KW3") << c.file;
    EXPECT_EQ(s.scan_type, "2theta") << c.file;
    EXPECT_EQ(s.n_frames, 1) << c.file;
    EXPECT_EQ(s.scan[1], c.step) << c.file;
    EXPECT_FLOAT_EQ(s.scan[0], c.start) << c.file;
    EXPECT_FLOAT_EQ(s.monitor, c.monitor) << c.file;
    EXPECT_FLOAT_EQ(s.time, c.time) << c.file;
    EXPECT_EQ(s.n_pixels, c.n_pixels) << c.file;
    ASSERT_EQ(s.counts.rows, c.n_pixels) << c.file;
    EXPECT_EQ(s.counts.columns, 1) << c.file;
    EXPECT_FLOAT_EQ(s.wavelength, 2.52f) << c.file;
  }
  // Layout 1: frame values with time and angles in thousandths; descriptors.
  Powder_Scan_Type s;
  Load_Scan_KW3(fixture_path("kw3_102576_layout1.num"), s);
  ASSERT_EQ(s.frame_values.rows, 6);
  const std::array<double, 6> frame{60.0, 250000.0, 3.0, 45.0, 90.0, 135.0};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(s.frame_values(k, 1), frame[static_cast<std::size_t>(k - 1)], 1e-5) << k;
  EXPECT_EQ(s.counts(40, 1), 120.0f);
  EXPECT_EQ(s.descriptors, (std::array<int, 11>{11, 12, 13, 14, 15, 16, 17, 0, 0, 0, 0}));
  EXPECT_EQ(s.angle_calc_type, 4);
  EXPECT_EQ(s.conditions, (std::array<float, 5>{10.0f, 11.0f, 12.0f, 13.0f, 14.0f}));
  // Layout 2: counts(k) = I(k + 3), no frame values.
  Load_Scan_KW3(fixture_path("kw3_102577_layout2.num"), s);
  EXPECT_FALSE(s.frame_values.allocated);
  for (int k : {1, 2, 997, 1600}) EXPECT_EQ(s.counts(k, 1), static_cast<float>(k % 997)) << k;
  EXPECT_EQ(s.descriptors[0], 42);
  EXPECT_EQ(s.conditions, (std::array<float, 5>{1.0f, 2.0f, 3.0f, 0.0f, 0.0f}));
  // Layout 3: real counts from the second F block.
  Load_Scan_KW3(fixture_path("kw3_099000_layout3.num"), s);
  EXPECT_FLOAT_EQ(s.counts(12, 1), 6.0f);
  EXPECT_EQ(s.descriptors[0], 7);
  EXPECT_EQ(s.conditions, (std::array<float, 5>{1.5f, 2.5f, 3.5f, 0.0f, 0.0f}));
}

TEST_F(PowderReaders, Kw3HeaderOnly) {
  header_only = true;
  Powder_Scan_Type s;
  Load_Scan_KW3(fixture_path("kw3_102576_layout1.num"), s);
  // Layout 1 reads the frame values but not the counts.
  EXPECT_FLOAT_EQ(s.time, 60.0f);
  EXPECT_TRUE(s.counts.allocated);
  for (float v : s.counts.data) EXPECT_EQ(v, 0.0f);
  Load_Scan_KW3(fixture_path("kw3_102577_layout2.num"), s);
  EXPECT_EQ(s.n_pixels, 1600);
  EXPECT_FLOAT_EQ(s.monitor, 250000.0f);
  EXPECT_FALSE(s.counts.allocated);
  Load_Scan_KW3(fixture_path("kw3_099000_layout3.num"), s);
  EXPECT_EQ(s.n_pixels, 12);
  EXPECT_FALSE(s.counts.allocated);
  EXPECT_FALSE(err_numor);
}

TEST_F(PowderReaders, Kw3Failures) {
  const std::vector<std::string> good = fixture_lines("kw3_102576_layout1.num");
  const int r = header_line(good, 'R', 1);
  std::vector<std::string> base = good;
  numor_test::set_field(base[static_cast<std::size_t>(r - 1)], 1, 8, "4711");
  // Second F block with no values (N = 0 and no data lines).
  std::vector<std::string> no_frame = base;
  numor_test::take_last_values(no_frame, 'F', 2, 6);
  // Second I block one count short.
  std::vector<std::string> short_counts = base;
  numor_test::take_last_values(short_counts, 'I', 2, 1);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
  };
  const Case cases[] = {
      {"empty frame block", no_frame, "Problem reading Time, Monitor, Counts, Angles parameters in Numor:004711"},
      {"short counts", short_counts, "Problem reading Counts in Numor:004711: Block I-Type at line 33 holds 39 values, not 40"},
      {"no layout", std::vector<std::string>(good.begin(), good.begin() + 20),
       "This numor does not correspond with KW3 Format"},
  };
  for (const Case& c : cases) {
    Powder_Scan_Type s;
    const std::string file = write_numor(c.lines, "kw3.num");
    Load_Scan_KW3(file, s);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, numor_test::in_file(c.message, file)) << c.what;
  }
  // Short counts: header and frame values are set, the counts stay 0.
  Powder_Scan_Type s;
  Load_Scan_KW3(write_numor(short_counts, "kw3.num"), s);
  EXPECT_FLOAT_EQ(s.time, 60.0f);
  for (float v : s.counts.data) EXPECT_EQ(v, 0.0f);
}

TEST_F(PowderReaders, MissingOrEmptyFiles) {
  const std::string missing = (numor_test::scratch_folder() / "no_such_numor").string();
  const std::string empty = write_numor({}, "empty.num");
  for (const std::string& file : {missing, empty}) {
    Powder_Scan_Type s;
    s.numor = 3;
    Load_Scan_KX7(file + "   ", s);
    EXPECT_EQ(err_numor_message, " Problems trying to read the Numor for KX7 Instrument in file " + file);
    Load_Scan_KW3(file, s);
    EXPECT_EQ(err_numor_message, " Problems trying to read the Numor for KW3 Instrument in file " + file);
    EXPECT_TRUE(err_numor);
    EXPECT_EQ(s, Powder_Scan_Type{});
  }
}

TEST_F(PowderReaders, AFailedBlockIsNotForgottenByTheNextOne) {
  // A field of the first I block that is not a number: the F block read
  // after it clears the flag, the reader keeps the failure to its end.
  std::vector<std::string> lines = fixture_lines("kx7_004711.num");
  const int i1 = header_line(lines, 'I', 1);
  numor_test::set_field(lines[static_cast<std::size_t>(i1)], 2, 8, "1O");
  Powder_Scan_Type s;
  const std::string file = write_numor(lines, "kx7.num");
  Load_Scan_KX7(file, s);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message,
            numor_test::in_file(" Block I-Type, line " + std::to_string(i1 + 1) + ", field 2: not an integer of 32 bits: '1O'",
                                file));
  // The R block's missing text line keeps its message, not its flag.
  lines = fixture_lines("kx7_004711.num");
  numor_test::set_field(lines[1], 2, 8, "2");
  Load_Scan_KX7(write_numor(lines, "kx7.num"), s);
  EXPECT_FALSE(err_numor);
  EXPECT_EQ(err_numor_message, "  Impossible to read a line for this block!");
  EXPECT_EQ(s.counts(1, 1), 101.0f);
}

TEST_F(PowderReaders, OversizedHeadersAreRefusedBeforeAllocation) {
  std::vector<std::string> lines = fixture_lines("kx7_004711.num");
  const int i1 = header_line(lines, 'I', 1);
  numor_test::set_field(lines[static_cast<std::size_t>(i1)], 7, 8, "99999999");  // frames
  const std::string file = write_numor(lines, "kx7.num");
  Powder_Scan_Type s;
  Load_Scan_KX7(file, s);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message, numor_test::in_file(" Block I-Type at line " + std::to_string(i1 - 1) +
                                                      " declares 99999999 frames of " + std::to_string(s.n_pixels) +
                                                      " pixels, more values than the numor holds",
                                                  file));
  EXPECT_FALSE(s.counts.allocated);
}

}  // namespace
