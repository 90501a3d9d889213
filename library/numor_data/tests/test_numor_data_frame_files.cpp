// KP1 frame files: layout, frame selection, the file kept open between
// calls, damaged files.
//
// kp1_000777.num: 26 header lines, then 6 frames of 10 lines each (an S
// block whose text line grows with the frame, so frames differ in bytes),
// frame k with time 1000 k ms, monitor 10000 + k, total counts 500 k, angle
// 45000 + 1000 k millidegrees and cell c counting 100 k + c.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"

using namespace tlvr::numor_data;
using numor_test::fixture_lines;
using numor_test::fixture_path;
using numor_test::write_numor;

namespace {

class FrameFiles : public numor_test::Numor_Test {};

constexpr int header_lines = 26;
constexpr int frame_lines = 10;

// Column k holds frame t.
void expect_frame(const Crystal_Scan_Type& s, int k, int t) {
  EXPECT_FLOAT_EQ(s.frame_values(1, k), 1.0f * t) << "column " << k;
  EXPECT_EQ(s.frame_values(2, k), 10000.0f + t) << "column " << k;
  EXPECT_EQ(s.frame_values(3, k), 500.0f * t) << "column " << k;
  EXPECT_FLOAT_EQ(s.frame_values(4, k), 45.0f + t) << "column " << k;
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(s.counts(c, k), 100.0f * t + c) << "column " << k;
}

TEST_F(FrameFiles, Layout) {
  int h = -1, f = -1;
  Count_Frame_Lines(fixture_path("kp1_000777.num"), h, f);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(h, header_lines);
  EXPECT_EQ(f, frame_lines);

  const std::vector<std::string> good = fixture_lines("kp1_000777.num");
  std::vector<std::string> no_header(good.begin() + header_lines, good.end());
  std::vector<std::string> marker_last(good.begin(), good.begin() + header_lines + 1);
  std::vector<std::string> two_markers(good.begin(), good.begin() + header_lines + 1);
  two_markers.push_back("SSSSSSSSSS");
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* ending;
  };
  const Case cases[] = {
      {"marker first", no_header, " has no header."},
      {"marker last", marker_last, " has no frame."},
      {"two markers", two_markers, " has no frame."},
  };
  for (const Case& c : cases) {
    const std::string file = write_numor(c.lines, "kp1.num");
    Count_Frame_Lines(file, h, f);
    EXPECT_EQ(err_numor_message, " " + file + c.ending) << c.what;
    Crystal_Scan_Type s;
    Load_Scan_KP1(file, s);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, " " + file + c.ending) << c.what;
    EXPECT_EQ(s.file_name, "") << c.what;  // the next call reads the header again
  }
  const std::string missing = (numor_test::scratch_folder() / "none").string();
  Count_Frame_Lines(missing, h, f);
  EXPECT_EQ(err_numor_message, " The file " + missing + " does not exist.");
  EXPECT_EQ(h, 0);
  EXPECT_EQ(f, 1);
}

TEST_F(FrameFiles, HeaderAndAllFrames) {
  Crystal_Scan_Type s;
  Load_Scan_KP1(fixture_path("kp1_000777.num"), s);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(s.file_name, fixture_path("kp1_000777.num"));
  EXPECT_EQ(s.numor, 777);
  EXPECT_EQ(s.instrument, "KP1");
  EXPECT_EQ(s.scan_type, "phi");
  EXPECT_FLOAT_EQ(s.wavelength, 1.1f);
  EXPECT_EQ(s.preset, 500.0f);
  EXPECT_EQ(s.header_lines, header_lines);
  EXPECT_EQ(s.frame_lines, frame_lines);
  EXPECT_EQ(s.selected_frames, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(s.counts.columns, 6);
  for (int t = 1; t <= 6; ++t) expect_frame(s, t, t);
}

// A header that declares fewer frames than the file holds is refused when
// every frame is read, naming the line where the first frame it does not
// count begins; a selection of frames within the count reads.
TEST_F(FrameFiles, FewerFramesDeclaredThanHeldAreRefusedNamingTheLine) {
  for (int declared : {0, 1, 5}) {
    SCOPED_TRACE(declared);
    std::vector<std::string> lines = fixture_lines("kp1_000777.num");
    numor_test::set_field(*(numor_test::line_of(lines, 'I', 1) + 2), 7, 8, std::to_string(declared));
    const std::string file = write_numor(lines, "kp1_fewer.num");
    Crystal_Scan_Type s;
    Load_Scan_KP1(file, s);
    EXPECT_TRUE(err_numor);
    EXPECT_EQ(err_numor_message,
              numor_test::in_file(" The header declares " + std::to_string(declared) + " frames, but frame " +
                                      std::to_string(declared + 1) + " begins at line " +
                                      std::to_string(header_lines + declared * frame_lines + 1) +
                                      ": the frames after it would be dropped",
                                  file));
    if (declared == 0) continue;
    const std::vector<int> first{1};
    Load_Scan_KP1(file, s, std::span<const int>(first));
    EXPECT_FALSE(err_numor) << err_numor_message;
    expect_frame(s, 1, 1);
  }
}

TEST_F(FrameFiles, Selections) {
  struct Case {
    std::vector<int> frames;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {{5, 2, 9}, {5, 2}},  // frame 2 read after frame 5: a step back
      {{3, 3}, {3, 3}},
      {{6, 1, 6}, {6, 1, 6}},
      {{0, -1, 4}, {4}},
  };
  const std::string file = fixture_path("kp1_000777.num");
  Crystal_Scan_Type s;
  for (const Case& c : cases) {
    Load_Scan_KP1(file, s, c.frames);
    ASSERT_FALSE(err_numor) << err_numor_message;
    EXPECT_EQ(s.selected_frames, c.selected);
    ASSERT_EQ(s.frame_values.columns, static_cast<int>(c.selected.size()));
    for (std::size_t k = 0; k < c.selected.size(); ++k) expect_frame(s, static_cast<int>(k) + 1, c.selected[k]);
  }
  for (const std::vector<int>& none : {std::vector<int>{7}, std::vector<int>{}}) {
    Load_Scan_KP1(file, s, none);
    EXPECT_TRUE(err_numor);
    EXPECT_EQ(err_numor_message, numor_test::in_file(" Invalid frames selection.", file));
    EXPECT_TRUE(s.selected_frames.empty());
  }
}

TEST_F(FrameFiles, LaterCallsReadFramesOnly) {
  const std::string file = fixture_path("kp1_000777.num");
  Crystal_Scan_Type s;
  Load_Scan_KP1(file, s, std::vector<int>{1, 3});
  expect_frame(s, 2, 3);
  // A record field changed by the caller survives: the header is not read again.
  s.title = "kept between calls";
  Load_Scan_KP1(file, s, std::vector<int>{2});
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(s.title, "kept between calls");
  EXPECT_EQ(s.selected_frames, (std::vector<int>{2}));
  expect_frame(s, 1, 2);
  // Header only on the same file returns at once, the record unchanged.
  header_only = true;
  const Crystal_Scan_Type before = s;
  Load_Scan_KP1(file, s);
  EXPECT_EQ(s, before);
  // Header only on a new record: header and layout, no frame arrays.
  Crystal_Scan_Type fresh;
  Load_Scan_KP1(file, fresh);
  EXPECT_EQ(fresh.n_frames, 6);
  EXPECT_EQ(fresh.frame_lines, frame_lines);
  EXPECT_FALSE(fresh.counts.allocated);
  EXPECT_TRUE(fresh.selected_frames.empty());
}

TEST_F(FrameFiles, OneFileOpenAtATime) {
  std::vector<std::string> other = fixture_lines("kp1_000777.num");
  numor_test::set_field(other[1], 1, 8, "888");
  const std::string first = fixture_path("kp1_000777.num");
  const std::string second = write_numor(other, "kp1_000888.num");
  Crystal_Scan_Type a, b;
  Load_Scan_KP1(first, a, std::vector<int>{4});
  EXPECT_EQ(detail::frame_file_name(), first);
  Load_Scan_KP1(second, b, std::vector<int>{2});
  EXPECT_EQ(b.numor, 888);
  expect_frame(b, 1, 2);
  EXPECT_EQ(detail::frame_file_name(), second);  // the first file was closed
  Load_Scan_KP1(first, a, std::vector<int>{5, 1});
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(a.numor, 777);
  expect_frame(a, 1, 5);
  expect_frame(a, 2, 1);
  EXPECT_EQ(detail::frame_file_name(), first);
  // A record of the first file given the second: reset and read anew.
  Load_Scan_KP1(second, a, std::vector<int>{6});
  EXPECT_EQ(a.numor, 888);
  expect_frame(a, 1, 6);
}

TEST_F(FrameFiles, DamagedFiles) {
  const std::vector<std::string> good = fixture_lines("kp1_000777.num");
  std::vector<std::string> four_frames(good.begin(), good.begin() + header_lines + 4 * frame_lines);
  std::vector<std::string> cut_frame(good.begin(), good.begin() + header_lines + 4 * frame_lines + 3);
  std::vector<std::string> other_code = good;
  other_code[4] = "kp1 EXP-12345601-Jan-24 12:00:00";
  // Frame 4's F block (occurrence 5, after the header's) holds 3 values,
  // frame 3's I block (occurrence 4) 11: each block whole, the frames of
  // one length.
  std::vector<std::string> short_frame = good;
  numor_test::take_last_values(short_frame, 'F', 5, 1);
  std::vector<std::string> short_counts = good;
  numor_test::take_last_values(short_counts, 'I', 4, 1);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string message;  // the file name follows when it ends with "file "
    bool header_kept;
  };
  const Case cases[] = {
      {"file of four frames", four_frames, " End of file reached before frame 5 of the file ", true},
      {"frame cut", cut_frame, " End of file reached within frame 5 of the file ", true},
      {"other code", other_code, "This numor does not match with KP1 Format", false},
      {"short frame", short_frame,
       "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 4, Numor:000777", true},
      {"short counts", short_counts, "Problem reading Counts in the Frame: 3: Block I-Type at line 53 holds 11 values, not 12",
       true},
  };
  for (const Case& c : cases) {
    const std::string file = write_numor(c.lines, "kp1.num");
    Crystal_Scan_Type s;
    Load_Scan_KP1(file, s);
    EXPECT_TRUE(err_numor) << c.what;
    const std::string message = c.message.ends_with("file ") ? c.message + file : numor_test::in_file(c.message, file);
    EXPECT_EQ(err_numor_message, message) << c.what;
    EXPECT_EQ(s.file_name, c.header_kept ? file : "") << c.what;
  }
  // After a failure the same file is read again from its first frame.
  const std::string file = write_numor(four_frames, "kp1.num");
  Crystal_Scan_Type s;
  Load_Scan_KP1(file, s);
  Load_Scan_KP1(file, s, std::vector<int>{4, 1});
  EXPECT_FALSE(err_numor) << err_numor_message;
  expect_frame(s, 1, 4);
  expect_frame(s, 2, 1);
  const std::string missing = (numor_test::scratch_folder() / "none").string();
  Load_Scan_KP1(missing, s);
  EXPECT_EQ(err_numor_message, " The file " + missing + " does not exist.");
  // A folder in the place of the numor is refused, never read (a read of a
  // folder throws).
  const std::filesystem::path folder = numor_test::scratch_folder() / "000778";
  std::filesystem::create_directories(folder);
  Load_Scan_KP1(folder.string(), s);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message, " " + folder.string() + " is a folder or another thing, not a file.");
  int h = 0, f = 0;
  Count_Frame_Lines(folder.string(), h, f);
  EXPECT_EQ(err_numor_message, " " + folder.string() + " is a folder or another thing, not a file.");
  Crystal_Scan_Type loaded;
  Load_Crystal_Scan(folder.string(), "KP1", loaded);
  EXPECT_TRUE(err_numor);
  std::filesystem::remove_all(folder);
}

}  // namespace
