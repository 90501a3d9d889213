// The KV5 and KT2 readers on fixtures of our own and on variants of them.
//
// kv5_012345.num: 3 frames of 30 cells and 2 angles; frame j with time
// 2000 ms, monitor 5000 + j, total counts 300 j, angles 45000 + 1000 j and
// 10000 j millidegrees, cell c counting 10 j + c. kt2_054321.num: bank k,
// cell c counts 1000 k + c; F block 1 values 31 to 39 are 31.0 to 39.0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::fixture_lines;
using numor_test::fixture_path;
using numor_test::line_of;
using numor_test::Numor_Lines;
using numor_test::write_numor;

namespace {

class FrameReaders : public numor_test::Numor_Test {};

// A KV5 numor of `frames` frames of 3 cells and 1 angle, frame j with time
// 1000 j ms and monitor 100 j.
std::vector<std::string> kv5_numor(int frames) {
  Numor_Lines n;
  n.R(9).A("KV5 EXP-12345601-Jan-24 12:00:00").A("title").S();
  // The pairs give a position and its value: 5 is the number of angles, 7 the number of frames and
  // 24 the number of cells. They must agree with the blocks written in the loop below.
  n.I(numor_test::header_block<int>(31, {{5, 1}, {7, frames}, {24, 3}}));
  n.F(numor_test::header_block<float>(50, {{18, 1.5f}}));
  for (int j = 1; j <= frames; ++j) {
    // The order is time in milliseconds, monitor, total counts, then one value per angle in
    // millidegrees, so a frame has n_angles + 3 values.
    n.F({1000.0f * j, 100.0f * j, 0.0f, 45000.0f});
    // Nonzero counts let the header-only test notice if they are stored by mistake.
    n.I({j, j, j});
  }
  return n.lines;
}

TEST_F(FrameReaders, Kv5Frames) {
  Powder_Scan_Type s;
  Load_Scan_KV5(fixture_path("kv5_012345.num"), s);
  ASSERT_FALSE(err_numor) << err_numor_message;
  numor_test::expect_identity(s, 12345, "KV5");
  EXPECT_EQ(s.title, "KV5 test title");
  EXPECT_EQ(s.scan_type, "omega");
  EXPECT_EQ((std::array<int, 5>{s.principal_angle, s.n_angles, s.n_frames, s.angle_calc_type, s.n_pixels}),
            (std::array<int, 5>{1, 2, 3, 2, 30}));
  EXPECT_EQ(s.descriptors, (std::array<int, 11>{21, 22, 23, 24, 25, 26, 27, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(s.wavelength, 1.9f);
  EXPECT_EQ(s.scan, (std::array<float, 3>{10.0f, 0.1f, 5.0f}));
  EXPECT_EQ(s.conditions, (std::array<float, 5>{5.0f, 6.0f, 7.0f, 8.0f, 9.0f}));
  // Five rows are time, monitor, total counts and the two angles; each frame is a column.
  ASSERT_EQ(s.frame_values.rows, 5);
  ASSERT_EQ(s.frame_values.columns, 3);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_FLOAT_EQ(s.frame_values(1, j), 2.0f);  // 2000 ms
    EXPECT_EQ(s.frame_values(2, j), 5000.0f + j);
    EXPECT_EQ(s.frame_values(3, j), 300.0f * j);
    // Millidegrees become degrees: frame 1 has 45000 + 1000 = 46000, stored as 46. The tolerance
    // allows for rounding in float.
    EXPECT_NEAR(s.frame_values(4, j), 45.0 + j, 1e-4);
    EXPECT_NEAR(s.frame_values(5, j), 10.0 * j, 1e-4);
    for (int c = 1; c <= 30; ++c) EXPECT_EQ(s.counts(c, j), 10.0f * j + c);
  }
  EXPECT_FLOAT_EQ(s.time, 6.0f);
  // Times are summed, 3 * 2 s = 6 s, but the monitor is averaged: (5001 + 5002 + 5003) / 3 = 5002.
  EXPECT_FLOAT_EQ(s.monitor, 5002.0f);
}

TEST_F(FrameReaders, Kv5Failures) {
  const std::vector<std::string> good = fixture_lines("kv5_012345.num");
  // The instrument in lower case is accepted and kept as written.
  std::vector<std::string> lower = good;
  *(line_of(lower, 'A', 1) + 2) = "kv5 EXP-12345601-Jan-24 12:00:00";
  Powder_Scan_Type s;
  Load_Scan_KV5(write_numor(lower, "kv5.num"), s);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(s.instrument, "kv5");

  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    float time, monitor;  // partial sums, the monitor not divided
  };
  // Frame 2 (F block 3) with n_angles + 2 values, its lines holding them.
  std::vector<std::string> short_frame = good;
  // F block 1 belongs to the header, so F block j + 1 belongs to frame j.
  numor_test::take_last_values(short_frame, 'F', 3, 1);
  // Frame 3's counts one short.
  std::vector<std::string> short_counts = good;
  numor_test::take_last_values(short_counts, 'I', 4, 1);
  std::vector<std::string> other = good;
  *(line_of(other, 'A', 1) + 2) = "KT2 EXP-12345601-Jan-24 12:00:00";
  // The sums show how far each load got. The short frame stops it with frame 1 alone added: 2 s
  // and 5001. Short counts are found after frame 3's time and monitor were added: 6 s and 5001 +
  // 5002 + 5003 = 15006. The wrong instrument is refused before any frame.
  const Case cases[] = {
      {"short frame", short_frame, "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 2 Numor:012345",
       2.0f, 5001.0f},
      {"short counts", short_counts, "Problem reading Counts in Frame: 3: Block I-Type at line 48 holds 29 values, not 30",
       6.0f, 15006.0f},
      {"other instrument", other, "This numor does not correspond to KV5 Format", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const std::string file = write_numor(c.lines, "kv5.num");
    // The record is reused between cases, so the zeros expected for the other instrument also show
    // that old sums are cleared.
    Load_Scan_KV5(file, s);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, numor_test::in_file(c.message, file)) << c.what;
    EXPECT_FLOAT_EQ(s.time, c.time) << c.what;
    EXPECT_FLOAT_EQ(s.monitor, c.monitor) << c.what;
  }
  // Loaded again because the last case above replaced the record.
  Load_Scan_KV5(write_numor(short_frame, "kv5.num"), s);
  EXPECT_EQ(s.counts(30, 1), 40.0f);  // frame 1 stays stored
  EXPECT_EQ(s.counts(1, 2), 0.0f);
}

TEST_F(FrameReaders, Kv5HeaderOnlyKeepsFrameOne) {
  header_only = true;
  Powder_Scan_Type s;
  Load_Scan_KV5(write_numor(kv5_numor(20), "kv5.num"), s);
  EXPECT_FALSE(err_numor) << err_numor_message;
  // The matrix is sized for all 20 frames although only the first is filled; the assertion also
  // protects the column access below.
  ASSERT_EQ(s.frame_values.columns, 20);
  EXPECT_FLOAT_EQ(s.frame_values(1, 1), 1.0f);
  EXPECT_EQ(s.frame_values(2, 1), 100.0f);
  for (int j = 2; j <= 20; ++j) EXPECT_EQ(s.frame_values(1, j), 0.0f);
  for (float v : s.counts.data) EXPECT_EQ(v, 0.0f);
  EXPECT_FLOAT_EQ(s.time, 1.0f);
  // Averaging over the announced 20 frames would give 5 instead.
  EXPECT_FLOAT_EQ(s.monitor, 100.0f);  // undivided
}

TEST_F(FrameReaders, Kv5WithoutFrames) {
  Powder_Scan_Type s;
  Load_Scan_KV5(write_numor(kv5_numor(0), "kv5.num"), s);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(s.counts.allocated);
  EXPECT_EQ(s.counts.columns, 0);
  // With no frames an average would be 0 / 0; comparing with 0 also fails for a NaN.
  EXPECT_EQ(s.monitor, 0.0f);
  EXPECT_EQ(s.time, 0.0f);
}

TEST_F(FrameReaders, Kt2Banks) {
  Powder_Scan_Type s;
  Load_Scan_KT2(fixture_path("kt2_054321.num"), s);
  ASSERT_FALSE(err_numor) << err_numor_message;
  numor_test::expect_identity(s, 54321, "KT2");  // written in lower case in the numor
  EXPECT_EQ(s.title, " sample A");
  EXPECT_EQ(s.scan_type, "2Theta");
  EXPECT_EQ(s.monitor, 100000.0f);
  EXPECT_EQ(s.time, 60.0f);
  EXPECT_FLOAT_EQ(s.wavelength, 1.6f);
  EXPECT_EQ(s.scan[0], 5.0f);
  EXPECT_EQ(s.conditions, (std::array<float, 5>{3.5f, 2.5f, 1.5f, 0.0f, 0.0f}));
  ASSERT_EQ(s.frame_values.rows, 9);
  ASSERT_EQ(s.frame_values.columns, 9);
  // The matrix is filled column by column. Time, monitor and 12.5 take three of the nine rows, so
  // values 31 to 36 complete column 1 and 37 to 39 run on into column 2, with zeros after them.
  const std::vector<float> column1{60, 100000, 12.5f, 31, 32, 33, 34, 35, 36};
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(s.frame_values(r, 1), column1[static_cast<std::size_t>(r - 1)]) << r;
  EXPECT_EQ((std::array<float, 4>{s.frame_values(1, 2), s.frame_values(2, 2), s.frame_values(3, 2),
                                  s.frame_values(4, 2)}),
            (std::array<float, 4>{37, 38, 39, 0}));
  ASSERT_EQ(s.counts.rows, 64);
  for (int k = 1; k <= 9; ++k)
    for (int c = 1; c <= 64; ++c) EXPECT_EQ(s.counts(c, k), 1000.0f * k + c);
}

TEST_F(FrameReaders, Kt2TitlesBanksAndBlocks) {
  const std::vector<std::string> good = fixture_lines("kt2_054321.num");
  std::vector<std::string> no_subtitle = good;
  *(line_of(no_subtitle, 'A', 2) + 2) = "Title : sample A";
  std::vector<std::string> eight_banks = good;
  eight_banks.erase(line_of(eight_banks, 'I', 9), eight_banks.end());
  // Without the second F block (the temperatures) the record would hold no
  // conditions: the reader ends with the block's failure.
  std::vector<std::string> no_conditions = good;
  no_conditions.erase(line_of(no_conditions, 'F', 2), line_of(no_conditions, 'I', 1));
  // An R block announcing a text line more than it holds reads in full.
  std::vector<std::string> r_text = good;
  // The second line of the file holds the counts of the R block; its second field, eight
  // characters wide, is the number of text lines.
  numor_test::set_field(r_text[1], 2, 8, "1");
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool err;
    std::string message;
    std::string title;
    float bank9_cell1;
  };
  const Case cases[] = {
      {"no Subtitle", no_subtitle, false, "", "", 9001.0f},
      {"eight banks", eight_banks, true,
       "Problem reading Counts for Detector 9 for KT2 Instrument: the numor has no Block I-Type 9", " sample A", 0.0f},
      {"no second F block", no_conditions, true, " A bad Block F-Type has been found", " sample A", 9001.0f},
      {"R text line missing", r_text, false, "  Impossible to read a line for this block!", " sample A", 9001.0f},
  };
  for (const Case& c : cases) {
    // One case expects an empty message and another a message without an error, so text left by an
    // earlier case must not linger.
    Init_Err_Numor();
    Powder_Scan_Type s;
    const std::string file = write_numor(c.lines, "kt2.num");
    Load_Scan_KT2(file, s);
    EXPECT_EQ(err_numor, c.err) << c.what;
    // A real failure names the file; the note about the missing R text line comes without the flag
    // and without a file name.
    EXPECT_EQ(err_numor_message, c.err ? numor_test::in_file(c.message, file) : c.message) << c.what;
    EXPECT_EQ(s.title, c.title) << c.what;
    EXPECT_EQ(s.scan_type, "2Theta") << c.what;
    EXPECT_EQ(s.counts(1, 9), c.bank9_cell1) << c.what;
    // Bank 8 is complete in every case, 1000 * 8 + 64 = 8064, so a failure at bank 9 keeps the
    // banks read before it.
    EXPECT_EQ(s.counts(64, 8), 8064.0f) << c.what;
  }
}

TEST_F(FrameReaders, Kt2HeaderOnly) {
  header_only = true;
  Powder_Scan_Type s;
  Load_Scan_KT2(fixture_path("kt2_054321.num"), s);
  EXPECT_EQ(s.n_frames, 9);
  EXPECT_EQ(s.n_pixels, 64);
  // KT2 still sizes the counts, 9 * 64 = 576 zeros, where a KU9 header-only load leaves them
  // unallocated.
  ASSERT_EQ(s.counts.data.size(), 9u * 64u);
  for (float v : s.counts.data) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(s.monitor, 100000.0f);
}

TEST_F(FrameReaders, MissingFiles) {
  const std::string missing = (numor_test::scratch_folder() / "no_such_numor").string();
  Powder_Scan_Type s;
  Load_Scan_KV5(missing, s);
  EXPECT_EQ(err_numor_message, " Problems trying to read the Numor for KV5 Instrument in file " + missing);
  // The blanks added to the path must not appear in the message: the reader trims the name.
  Load_Scan_KT2(missing + "  ", s);
  EXPECT_EQ(err_numor_message, " Problems trying to read the Numor for KT2 Instrument in file " + missing);
  EXPECT_EQ(s, Powder_Scan_Type{});
}

}  // namespace
