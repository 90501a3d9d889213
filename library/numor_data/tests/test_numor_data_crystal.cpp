// The single-crystal readers KS8, KR4 and KQ6 on fixtures of our own.
//
// ks8_000123.num, kr4_000124.num and kq6_000125.num: 3 frames of 4 cells
// and 1 angle, frame j with time 1000 j ms, monitor 20000 + j, total
// counts 50 j, angle 45000 + 1000 j millidegrees, cell c counting 100 j + c;
// the KS8 numor was made with the point detector (I block 1, value 2 = 1),
// the others with the area detector.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::fixture_lines;
using numor_test::fixture_path;
using numor_test::line_of;
using numor_test::write_numor;

namespace {

class CrystalReaders : public numor_test::Numor_Test {};

using Crystal_Reader = std::function<void(std::string_view, Crystal_Scan_Type&)>;

// Replaces the F block of frame j by one of the given values.
void set_frame_values(std::vector<std::string>& lines, int j, const std::vector<float>& values) {
  const auto first = line_of(lines, 'F', j + 1);
  const auto last = line_of(lines, 'I', j + 1);
  numor_test::Numor_Lines f;
  f.F(values);
  lines.insert(lines.erase(first, last), f.lines.begin(), f.lines.end());
}

TEST_F(CrystalReaders, HeaderAndFrames) {
  struct Case {
    const char* file;
    Crystal_Reader read;
    int numor;
    std::string instrument;
  };
  const Case cases[] = {
      {"ks8_000123.num", Load_Scan_KS8, 123, "KS8"},
      {"kr4_000124.num", Load_Scan_KR4, 124, "KR4"},
      {"kq6_000125.num", Load_Scan_KQ6, 125, "KQ6"},
  };
  for (const Case& c : cases) {
    Crystal_Scan_Type s;
    s.file_name = "stale";
    c.read(fixture_path(c.file), s);
    ASSERT_FALSE(err_numor) << c.file << ": " << err_numor_message;
    numor_test::expect_identity(s, c.numor, c.instrument);
    EXPECT_EQ(s.title, "Crystal scan of " + c.instrument);
    EXPECT_EQ(s.scan_type, "omega");
    EXPECT_EQ(s.file_name, "");
    EXPECT_EQ((std::array<int, 5>{s.principal_angle, s.n_angles, s.n_frames, s.angle_calc_type, s.n_pixels}),
              (std::array<int, 5>{3, 1, 3, 1, 4}));
    EXPECT_EQ(s.descriptors, (std::array<int, 11>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0}));
    EXPECT_EQ(s.hkl_min, (std::array<float, 3>{-1, -2, -3}));
    EXPECT_EQ(s.angles, (std::array<float, 5>{10, 20, 30, 40, 50}));
    EXPECT_FLOAT_EQ(s.ub[0][1], 0.12f);  // read row by row
    EXPECT_FLOAT_EQ(s.ub[1][0], 0.21f);
    EXPECT_FLOAT_EQ(s.ub[2][2], 0.33f);
    EXPECT_FLOAT_EQ(s.wavelength, 1.2f);
    EXPECT_EQ(s.hkl_max, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(s.delta_hkl, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(s.parameter_30, 30.5f);
    EXPECT_EQ(s.scan, (std::array<float, 3>{1.0f, 0.05f, 2.0f}));
    EXPECT_EQ(s.preset, 1000.0f);
    EXPECT_EQ(s.coupling_factor, 1.5f);
    EXPECT_EQ(s.conditions, (std::array<float, 5>{4, 5, 6, 7, 8}));
    ASSERT_EQ(s.frame_values.rows, 4);
    ASSERT_EQ(s.frame_values.columns, 3);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_FLOAT_EQ(s.frame_values(1, j), 1.0f * j);  // 1000 ms a frame: 1.0 s
      EXPECT_EQ(s.frame_values(2, j), 20000.0f + j);
      EXPECT_EQ(s.frame_values(3, j), 50.0f * j);
      EXPECT_FLOAT_EQ(s.frame_values(4, j), 45.0f + j);
      for (int cell = 1; cell <= 4; ++cell) EXPECT_EQ(s.counts(cell, j), 100.0f * j + cell);
    }
  }
}

TEST_F(CrystalReaders, ScanTypesAndFrameRules) {
  const std::vector<std::string> ks8 = fixture_lines("ks8_000123.num");
  const std::vector<std::string> kq6 = fixture_lines("kq6_000125.num");
  std::vector<std::string> blank_type = ks8;
  *(line_of(blank_type, 'A', 2) + 2) = "Crystal scan of KS8";
  std::vector<std::string> six_values = ks8, kq6_six = kq6, kq6_five = kq6, three_values = ks8, empty_frame = ks8;
  set_frame_values(six_values, 2, {1000, 2, 3, 45000, 5, 6});
  set_frame_values(kq6_five, 2, {1000, 2, 3, 45000, 5});
  set_frame_values(three_values, 2, {1000, 2, 3});
  set_frame_values(empty_frame, 2, {});
  std::vector<std::string> short_counts = ks8;
  numor_test::take_last_values(short_counts, 'I', 4, 1);
  std::vector<std::string> negative_frames = ks8;
  const auto frames_line = line_of(negative_frames, 'I', 1) + 2;
  numor_test::set_field(*frames_line, 7, 8, "-1");
  const std::string frames_at = std::to_string(frames_line - negative_frames.begin() + 1);
  std::vector<std::string> exact_code = ks8, lower_code = ks8;
  *(line_of(exact_code, 'A', 1) + 2) = " KS8EXP-12345601-Jan-24 12:00:00";
  *(line_of(lower_code, 'A', 1) + 2) = "ks8 EXP-12345601-Jan-24 12:00:00";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Crystal_Reader read;
    std::string message;  // "" for none
    std::string scan_type;
  };
  const Case cases[] = {
      {"KS8 blank scan type", blank_type, Load_Scan_KS8, "", "q-scan"},
      {"KS8 six frame values", six_values, Load_Scan_KS8, "", "q-scan"},
      {"KS8 empty frame block", empty_frame, Load_Scan_KS8, "", "omega"},
      {"KS8 three frame values", three_values, Load_Scan_KS8,
       "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:000123", "omega"},
      {"KS8 short counts", short_counts, Load_Scan_KS8,
       "Problem reading Counts in the Frame: 3: Block I-Type at line 44 holds 3 values, not 4", "omega"},
      {"KQ6 five frame values", kq6_five, Load_Scan_KQ6,
       "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:000125", "omega"},
      {"KS8 a frame count of -1", negative_frames, Load_Scan_KS8,
       " Block I-Type, line " + frames_at + ", field 7: '-1' is not a number of frames (0 or more)", "omega"},
      {"code after a blank", exact_code, Load_Scan_KS8, "", "omega"},
      {"code in lower case", lower_code, Load_Scan_KS8, "This numor does not correspond with KS8 Format", ""},
  };
  for (const Case& c : cases) {
    Init_Err_Numor();
    Crystal_Scan_Type s;
    const std::string file = write_numor(c.lines, "crystal.num");
    c.read(file, s);
    EXPECT_EQ(err_numor, !c.message.empty()) << c.what;
    EXPECT_EQ(err_numor_message, c.message.empty() ? c.message : numor_test::in_file(c.message, file)) << c.what;
    EXPECT_EQ(s.scan_type, c.scan_type) << c.what;
  }
  // Six values on one angle: the values beyond the rows are dropped; an
  // empty frame block leaves its column at 0.
  Crystal_Scan_Type s;
  Load_Scan_KS8(write_numor(six_values, "crystal.num"), s);
  EXPECT_FLOAT_EQ(s.frame_values(4, 2), 45.0f);
  Load_Scan_KS8(write_numor(empty_frame, "crystal.num"), s);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(s.frame_values(r, 2), 0.0f);
  EXPECT_EQ(s.counts(1, 2), 201.0f);
}

// A header that declares fewer frames than the numor holds (field 7 of the
// first I block lowered) is refused by each reader, naming that line and
// field, the frames held and the file; nothing of the numor is read as a
// numor of fewer frames.
TEST_F(CrystalReaders, FewerFramesDeclaredThanHeldAreRefusedNamingTheLine) {
  struct Case {
    const char* fixture;
    Crystal_Reader read;
  };
  const Case readers[] = {{"ks8_000123.num", Load_Scan_KS8},
                          {"kr4_000124.num", Load_Scan_KR4},
                          {"kq6_000125.num", Load_Scan_KQ6}};
  for (const Case& c : readers) {
    for (int declared : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.fixture) + " declaring " + std::to_string(declared));
      std::vector<std::string> lines = fixture_lines(c.fixture);
      const auto frames_line = line_of(lines, 'I', 1) + 2;
      numor_test::set_field(*frames_line, 7, 8, std::to_string(declared));
      const std::string at = std::to_string(frames_line - lines.begin() + 1);
      const std::string file = write_numor(lines, "fewer.num");
      Crystal_Scan_Type s;
      c.read(file, s);
      EXPECT_TRUE(err_numor);
      EXPECT_EQ(err_numor_message,
                numor_test::in_file(" Block I-Type, line " + at + ", field 7: '" + std::to_string(declared) +
                                        "' frames declared, but the numor holds 3: the frames after frame " +
                                        std::to_string(declared) + " would be dropped",
                                    file));
      EXPECT_FALSE(s.counts.allocated) << "no frame read";
    }
    // The count the numor holds reads as before.
    Crystal_Scan_Type s;
    c.read(fixture_path(c.fixture), s);
    EXPECT_FALSE(err_numor) << err_numor_message;
    EXPECT_EQ(s.n_frames, 3);
  }
}

TEST_F(CrystalReaders, PointDetectorNumors) {
  std::vector<std::string> point = fixture_lines("kr4_000124.num");
  numor_test::set_field(*(line_of(point, 'I', 1) + 2), 2, 8, "1");
  for (const auto& [read, message] :
       {std::pair<Crystal_Reader, std::string>{Load_Scan_KR4,
                                               "This numor was made using Point detector in the KR4 Instrument"},
        {Load_Scan_KQ6, "This numor was made using Point detector in the KQ6 Instrument"}}) {
    std::vector<std::string> lines = point;
    if (message.find("KQ6") != std::string::npos) *(line_of(lines, 'A', 1) + 2) = "KQ6 EXP-12345601-Jan-24 12:00:00";
    Crystal_Scan_Type s;
    const std::string file = write_numor(lines, "crystal.num");
    read(file, s);
    EXPECT_EQ(err_numor_message, numor_test::in_file(message, file));
    EXPECT_EQ(s.numor, 124);
    EXPECT_EQ(s.title, "Crystal scan of KR4");
    EXPECT_EQ(s.scan_type, "omega");
    EXPECT_EQ(s.n_frames, 0);
    EXPECT_EQ(s.wavelength, 0.0f);
    EXPECT_FALSE(s.counts.allocated);
  }
}

TEST_F(CrystalReaders, HeaderOnlyNoFramesAndTextLines) {
  header_only = true;
  Crystal_Scan_Type s;
  Load_Scan_KS8(fixture_path("ks8_000123.num"), s);
  EXPECT_FALSE(err_numor);
  EXPECT_EQ(s.n_frames, 3);
  EXPECT_FLOAT_EQ(s.wavelength, 1.2f);
  EXPECT_FALSE(s.frame_values.allocated);
  EXPECT_FALSE(s.counts.allocated);
  header_only = false;

  // A numor of no frame: a count of 0 and no frame blocks after the header.
  std::vector<std::string> lines = fixture_lines("ks8_000123.num");
  numor_test::set_field(*(line_of(lines, 'I', 1) + 2), 7, 8, "0");
  lines.erase(line_of(lines, 'F', 2), lines.end());
  Load_Scan_KS8(write_numor(lines, "crystal.num"), s);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_TRUE(s.counts.allocated);
  EXPECT_EQ(s.counts.rows, 4);
  EXPECT_EQ(s.counts.columns, 0);
  EXPECT_EQ(s.frame_values.columns, 0);

  // An R block announcing more text lines than it holds is read in full.
  lines = fixture_lines("ks8_000123.num");
  numor_test::set_field(lines[1], 2, 8, "3");
  Load_Scan_KS8(write_numor(lines, "crystal.num"), s);
  EXPECT_FALSE(err_numor);
  EXPECT_EQ(err_numor_message, "  Impossible to read a line for this block!");
  EXPECT_EQ(s.counts(4, 3), 304.0f);

  const std::string missing = (numor_test::scratch_folder() / "none").string();
  Load_Scan_KQ6(missing, s);
  EXPECT_EQ(err_numor_message, " Problems trying to read the Numor for KQ6 Instrument in file " + missing);
}

TEST_F(CrystalReaders, AMissingHeaderBlockIsReported) {
  // A damaged marker of the header's F block: its lines join the I block
  // before it, which then holds more than it declares. That damage is
  // reported with its line, not forgotten once later blocks read well.
  std::vector<std::string> lines = fixture_lines("ks8_000123.num");
  const auto f1 = line_of(lines, 'F', 1);
  *f1 = "XXXXXXXXXX";
  Crystal_Scan_Type s;
  const std::string file = write_numor(lines, "crystal.num");
  Load_Scan_KS8(file, s);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message,
            numor_test::in_file(" Block I-Type at line 11 declares 31 values, but line 17 holds more: 'XXXXXXXXXX'", file));
}

}  // namespace
