// The KV5 detector image and its integrated pattern, on numors built in
// memory: the image file's layout and the cells' placing, the band of the
// integration, and the numors the image refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "little_endian_words.h"
#include "odrin.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace nd = tlvr::numor_data;
using tlvr::test_support::int_at;

// A KV5 numor whose frame j stands at angle(j) with monitor(j); cell r of
// detector d counts count(d, r, j).
template <class Count>
nd::Powder_Scan_Type kv5_numor(int numor, const std::vector<float>& angles, const std::vector<float>& monitors,
                               Count count) {
  nd::Powder_Scan_Type s;
  s.numor = numor;
  s.instrument = "KV5";
  s.title = "kv5 sample  ";
  s.wavelength = 1.9f;
  s.conditions = {5.0f, 6.0f, 7.0f, 0.0f, 0.0f};
  // The frame count follows `angles`, and `monitors` is read at the same indices, so it must be at
  // least as long. Empty vectors give a numor of no frames, which the refusal test uses.
  s.n_frames = static_cast<int>(angles.size());
  s.n_pixels = 16384;
  s.frame_values.allocate(4, s.n_frames);
  s.counts.allocate(16384, s.n_frames);
  for (int j = 1; j <= s.n_frames; ++j) {
    // Rows and frames are numbered from 1 here, the vectors from 0. Only row 2, the monitor, and
    // row 4, the angle, are set.
    s.frame_values(2, j) = monitors[static_cast<std::size_t>(j - 1)];
    s.frame_values(4, j) = angles[static_cast<std::size_t>(j - 1)];
    // Counts lie detector by detector with the cell running quickest: cell 1 of detector 2 is row
    // 129, and cell 128 of detector 128 is row 16384.
    for (int d = 1; d <= 128; ++d)
      for (int r = 1; r <= 128; ++r) s.counts(128 * (d - 1) + r, j) = count(d, r, j);
  }
  return s;
}

// Runs each test inside its own scratch folder, because the image is written under the fixed name
// kv5.bin in the current folder. The old folder is noted at construction, before SetUp changes it,
// and TearDown goes back to it before the scratch member is destroyed.
class OdrinDetectorImage : public ::testing::Test {
 protected:
  tool_tests::Scratch_Directory scratch{"odrin_detector_image"};
  fs::path before = fs::current_path();
  void SetUp() override { fs::current_path(scratch.path); }
  void TearDown() override { fs::current_path(before); }

  struct Result {
    tlvr::powder_patterns::Powder_Pattern_Type pattern;
    std::string said;
    std::string image;
  };
  // Runs the image over all the numors given, each flagged as selected, with unit 6 redirected
  // beforehand so that the printed lines can be checked. `excluded` holds one flag per detector,
  // detector 1 at index 0.
  Result image_of(const std::vector<nd::Powder_Scan_Type>& numors, std::optional<float> percent = std::nullopt,
                  std::vector<bool> excluded = std::vector<bool>(128, false)) {
    Result r;
    tlvr::fortran_io::Unit_Redirect out(6);
    odrin::Write_Detector_Image(numors, static_cast<int>(numors.size()), std::vector<bool>(numors.size(), true),
                                excluded, r.pattern, std::nullopt, percent);
    r.said = out.output();
    r.image = tool_tests::file_text(scratch / "kv5.bin");
    return r;
  }
};

TEST_F(OdrinDetectorImage, SingleFrameLandsWithoutInterpolationEvenDetectorsReversed) {
  // Detector 1 at 160 degrees, the others 1.25 degrees apart below it.
  const auto numor = kv5_numor(1, {160.0f}, {1000.0f}, [](int d, int r, int) {
    return d <= 2 ? static_cast<float>(r) : 0.0f;
  });
  const Result r = image_of({numor});
  ASSERT_FALSE(nd::err_numor) << nd::err_numor_message;
  const int n = 128;  // 128 angles per frame
  // Two 4-byte extents come first, then 512 bytes for each column: 128 cells of 4 bytes.
  ASSERT_EQ(r.image.size(), 8u + 512u * static_cast<std::size_t>(n));
  EXPECT_EQ(int_at(r.image, 0), 128);
  EXPECT_EQ(int_at(r.image, 4), n);
  // The grid of 0.05 + (i-1) istep / 1000 with istep = nint(1000 * 160 / 127).
  const int istep = static_cast<int>(std::lround(1000.0 * 160.0 / 127.0));
  // Finds the last grid point strictly below the angle. With istep 1260, 160 degrees gives column
  // 127 (158.81) and 158.75 degrees gives column 126 (157.55).
  const auto column_of = [&](float angle) {
    int i = 1;
    for (int k = 1; k <= n; ++k)
      if ((50.0 + (k - 1) * istep) / 1000.0 < angle) i = k;
    return i;
  };
  // One hit per used cell at each column: the scale is 16384 / 128 hits.
  const int i1 = column_of(160.0f), i2 = column_of(158.75f);
  // If both detectors fell in one column their counts would mix, and the cell values below would
  // no longer show the reversal.
  ASSERT_NE(i1, i2);
  const auto cell = [&](int q, int i) { return int_at(r.image, 8 + 4 * static_cast<std::size_t>((i - 1) * 128 + (q - 1))); };
  EXPECT_EQ(cell(1, i1), 1 * 128);    // detector 1: raw cell 1 is image cell 1
  EXPECT_EQ(cell(128, i1), 128 * 128);
  EXPECT_EQ(cell(1, i2), 128 * 128);  // detector 2: raw cell 128 is image cell 1
  EXPECT_EQ(cell(128, i2), 1 * 128);
  // The pattern's npoints is one less than the columns, while x keeps all 128. Its x_max is the
  // detector angle of 160 and not the last grid point, 0.05 + 127 * 1.26 = 160.07.
  EXPECT_EQ(r.pattern.npoints, n - 1);
  EXPECT_EQ(r.pattern.x.size(), static_cast<std::size_t>(n));
  EXPECT_FLOAT_EQ(r.pattern.x_min, 0.05f);
  EXPECT_FLOAT_EQ(r.pattern.x_max, 160.0f);
  EXPECT_EQ(r.pattern.title, "kv5 sample");
  EXPECT_TRUE(tool_tests::has_line(r.said, " => Vertical Integration between cells:    1 128")) << r.said;
}

TEST_F(OdrinDetectorImage, BandOfThePercentage) {
  const auto numor = kv5_numor(1, {160.0f, 160.5f}, {1000.0f, 1000.0f}, [](int, int, int) { return 10.0f; });
  struct Case {
    std::optional<float> percent;
    std::string line;
  };
  // Of 128 cells, 31.25 percent is 40: cells 45 to 84, 20 on each side of the middle. 99.21875
  // percent is 127 cells and widens to the full 128; zero and negative percentages keep the two
  // middle cells.
  const Case cases[] = {
      {31.25f, " => Vertical Integration between cells:   45  84"},
      {99.21875f, " => Vertical Integration between cells:    1 128"},
      {0.0f, " => Vertical Integration between cells:   64  65"},
      {-5.0f, " => Vertical Integration between cells:   64  65"},
  };
  for (const Case& c : cases) {
    const Result r = image_of({numor}, c.percent);
    EXPECT_TRUE(tool_tests::has_line(r.said, c.line)) << r.said;
    // Two frames of 128 angles give 256 columns, less one. The percentage changes the band of
    // cells but not the number of points.
    EXPECT_EQ(r.pattern.npoints, 255);
  }
}

TEST_F(OdrinDetectorImage, RefusedNumorsLeaveNoImage) {
  const auto flat = [](int, int, int) { return 1.0f; };
  struct Case {
    std::string name;
    nd::Powder_Scan_Type numor;
    std::string message;
  };
  // The first numor travels 1.4 degrees over its frames, more than the 1.25 degrees between
  // neighbouring detectors; the second travels only 0.5, so its monitor alone is at fault.
  const Case cases[] = {
      {"travel", kv5_numor(7, {100.0f, 100.7f, 101.4f}, {1.0f, 1.0f, 1.0f}, flat),
       " The number of frames and step for each frame are incompatible with this routine!"},
      {"zero monitor", kv5_numor(8, {100.0f, 100.5f}, {1.0f, 0.0f}, flat),
       " The monitor of frame 2 of the Numor 000008 is zero"},
      {"no frames", kv5_numor(9, {}, {}, flat), " The active Numors hold no frames: no detector image can be made"},
  };
  for (const Case& c : cases) {
    // Clears the file first, so that its absence afterwards speaks for this case alone; removing a
    // file that is not there is no error.
    fs::remove(scratch / "kv5.bin");
    const Result r = image_of({c.numor});
    EXPECT_TRUE(nd::err_numor) << c.name;
    EXPECT_EQ(nd::err_numor_message, c.message) << c.name;
    EXPECT_FALSE(fs::exists(scratch / "kv5.bin")) << c.name;
    EXPECT_EQ(r.pattern.npoints, 0) << c.name;
  }
}

TEST_F(OdrinDetectorImage, ExcludedDetectorAddsNothing) {
  // Only detector 1 counts, so once it is excluded every cell of the image must be 0.
  const auto numor = kv5_numor(1, {160.0f}, {1000.0f}, [](int d, int, int) { return d == 1 ? 5.0f : 0.0f; });
  std::vector<bool> excluded(128, false);
  excluded[0] = true;
  const Result r = image_of({numor}, std::nullopt, excluded);
  long long total = 0;
  for (std::size_t at = 8; at < r.image.size(); at += 4) total += int_at(r.image, at);
  EXPECT_EQ(total, 0);
}

}  // namespace

namespace {

// calib_kv5.bin: the two extents, then one word per cell, detector by
// detector, of 1000 times the efficiency of a used cell and 0 for the others.
TEST(OdrinCalibrationImage, RecordsOfTheUsedCells) {
  tool_tests::Scratch_Directory scratch{"odrin_calibration_image"};
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path);
  tlvr::numor_data::Calibration_Detector_Type calibration;
  calibration.Effic.allocate(128, 128, 1.0f);
  calibration.Active.allocate(128, 128, true);
  // 987.6 must round to 988, where cutting off the decimals would give 987. Cell 3 keeps its
  // efficiency of 1 but is inactive, so its word must be 0.
  calibration.Effic(2, 1) = 0.9876f;
  calibration.Active(3, 1) = false;
  calibration.Effic(128, 128) = 1.5f;
  odrin::Write_Calibration_Image(calibration);
  const std::string bytes = tool_tests::file_text(scratch / "calib_kv5.bin");
  // Goes back before the first ASSERT, which leaves the test on failure and would otherwise keep
  // later tests in the scratch folder.
  std::filesystem::current_path(before);
  // Little-endian 4-byte words.
  ASSERT_EQ(bytes.size(), 8u + 128u * 128u * 4u);
  const auto word_at = [&bytes](std::size_t offset) {
    // Copies the bytes out because a string's data need not be aligned for a 4-byte integer.
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  };
  EXPECT_EQ(word_at(0), 128);
  EXPECT_EQ(word_at(4), 128);
  const auto cell = [&](int q, int d) { return word_at(8 + 4 * static_cast<std::size_t>((d - 1) * 128 + (q - 1))); };
  EXPECT_EQ(cell(1, 1), 1000);
  EXPECT_EQ(cell(2, 1), 988);
  EXPECT_EQ(cell(3, 1), 0);
  EXPECT_EQ(cell(128, 128), 1500);
}

}  // namespace
