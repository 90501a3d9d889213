// Raw two-axis multi-detector files read as one profile per detector.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plot_state.h"
#include "profile_list.h"
#include "profile_record.h"
#include "raw_fixtures.h"
#include "tlvr_fortran_io.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using raw_fixtures::Raw_File;

class RawTwoAxis : public Vantor2006_Test {
 protected:
  // n profiles of our own in slots 1 to n, each titled by its number.
  void load_profiles(int n) {
    // The titles mark the slots, so a test can tell whether a read overwrote a profile that was
    // already there.
    for (int slot = 1; slot <= n; ++slot) Profile_Pattern(slot).title = "old " + std::to_string(slot);
    nperfiles = n;
  }
  struct Result {
    // Starting as failed means that a read which never sets the flag is not mistaken for a
    // success.
    bool failed = true;
    std::string message;
  };
  Result read(const std::string& file, int detectors) {
    Result r;
    // The shared nperfiles is passed as the count, so consecutive reads append: each starts at the
    // slot after the last loaded profile.
    Read_Raw_TwoAxis(file, detectors, nperfiles, r.failed, r.message);
    return r;
  }
};

TEST_F(RawTwoAxis, EveryDetectorBecomesAProfileAfterThoseLoaded) {
  for (const int detectors : {50, 70, 20}) {
    SCOPED_TRACE(detectors);
    Reset_All();
    // Set after Reset_All, so the option holds whatever the reset does to Plot_State.
    Plot_State.raw_two_axis_option = true;
    load_profiles(3);
    Raw_File f;
    f.detectors = detectors;
    f.blank_between = true;
    const fs::path file = work / "scan 7.hj2";
    write_lines(file, f.lines());
    const Result r = read(file.string(), detectors);
    ASSERT_FALSE(r.failed) << r.message;
    // A wrong count stops the test here, before the loop looks into slots that would not have been
    // filled.
    ASSERT_EQ(nperfiles, 3 + detectors);
    EXPECT_EQ(Profile_Pattern(3).title, "old 3");
    for (int j = 1; j <= detectors; ++j) {
      // Detector j lands in slot 3 + j, in the order of the detectors, behind the three profiles
      // loaded before.
      const auto& pattern = Profile_Pattern(3 + j);
      const auto& profile = Profile_Record(3 + j);
      EXPECT_EQ(pattern.title, "Detector No. " + fio::fmt("(I6)", j) + " of scan 7.hj2");
      EXPECT_EQ(pattern.scattering_variable, "2theta");
      // The file's single wavelength goes into both of the first two conversion entries.
      EXPECT_FLOAT_EQ(pattern.conversion[0], 1.594f);
      EXPECT_FLOAT_EQ(pattern.conversion[1], 1.594f);
      EXPECT_EQ(profile.kind, "RAW");
      EXPECT_EQ(profile.file_name, "scan 7.hj2");
      EXPECT_EQ(profile.file_dir, work.string());
      // Blank lines between the data lines are neither points nor gaps.
      ASSERT_EQ(pattern.npoints, f.steps);
      ASSERT_EQ(pattern.x.size(), 4u);
      ASSERT_EQ(pattern.y.size(), 4u);
      // The expected shift and efficiency pass through text with three and four decimals, so they
      // carry the rounding of such a column and not the full float value.
      const float shift = std::stof(fio::fmt("(F8.3)", f.shift(j)));
      const float effic = std::stof(fio::fmt("(F8.4)", f.efficiency(j)));
      for (int p = 1; p <= f.steps; ++p) {
        // The shift is subtracted from the angle and the count is divided by the efficiency; the
        // tolerances absorb the rounding of numbers kept as text.
        EXPECT_NEAR(pattern.x[p - 1], Raw_File::angle(p) - shift, 1e-3);
        EXPECT_NEAR(pattern.y[p - 1], Raw_File::count(p, j) / effic, 1e-2);
      }
      // Angles and counts of the fixture rise from point to point, so the limits are the first and
      // the fourth value.
      EXPECT_FLOAT_EQ(pattern.x_min, pattern.x[0]);
      EXPECT_FLOAT_EQ(pattern.x_max, pattern.x[3]);
      EXPECT_FLOAT_EQ(pattern.y_min, pattern.y[0]);
      EXPECT_FLOAT_EQ(pattern.y_max, pattern.y[3]);
    }
  }
}

TEST_F(RawTwoAxis, EfficienciesOfZeroCountOneAndAreLeftOutUnlessAsked) {
  Raw_File f;
  f.detectors = 20;
  f.efficiencies.assign(20, 0.5f);
  // Index 2 is detector 3 and index 3 is detector 4. Neither zero nor a negative efficiency may be
  // used as a divisor, so both detectors keep their plain counts.
  f.efficiencies[2] = 0.0f;
  f.efficiencies[3] = -1.0f;
  write_lines(work / "a.he3o", f.lines());

  Plot_State.raw_two_axis_option = true;
  ASSERT_FALSE(read((work / "a.he3o").string(), 20).failed);
  // An efficiency of 0.5 doubles the count, so a correction that was skipped would be noticed.
  EXPECT_FLOAT_EQ(Profile_Pattern(1).y[0], Raw_File::count(1, 1) / 0.5f);
  EXPECT_FLOAT_EQ(Profile_Pattern(3).y[0], Raw_File::count(1, 3));
  EXPECT_FLOAT_EQ(Profile_Pattern(4).y[0], Raw_File::count(1, 4));

  // With the option off, the same file gives undivided counts. The second read appends, so its
  // detectors are in slots 21 to 40.
  Plot_State.raw_two_axis_option = false;
  ASSERT_FALSE(read((work / "a.he3o").string(), 20).failed);
  ASSERT_EQ(nperfiles, 40);
  for (int j = 1; j <= 20; ++j) EXPECT_FLOAT_EQ(Profile_Pattern(20 + j).y[1], Raw_File::count(2, j));

  // A line 4 shorter than the detectors: every efficiency is 1.0.
  Plot_State.raw_two_axis_option = true;
  // With 19 values for 20 detectors the whole line is disregarded, even for detector 1, whose own
  // value is present.
  f.efficiencies.assign(19, 0.5f);
  write_lines(work / "b.he3o", f.lines());
  ASSERT_FALSE(read((work / "b.he3o").string(), 20).failed);
  for (int j = 1; j <= 20; ++j) EXPECT_FLOAT_EQ(Profile_Pattern(40 + j).y[0], Raw_File::count(1, j));
}

TEST_F(RawTwoAxis, ANameWithoutDirectoryAHeaderWithoutLambdaAndAShortShiftLine) {
  Raw_File f;
  f.detectors = 20;
  // A missing wavelength is no failure: the read succeeds and the conversion entry stays 0.
  f.lambda_line = "wavelength not given";
  f.shifts = {1.0f, 2.0f};  // the other shifts are 0
  write_lines(work / "plain.he3", f.lines());
  // The bare name is found only if the current directory is the work directory, where the file was
  // written.
  const Result r = read("plain.he3", 20);
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(Profile_Record(1).file_dir, "");
  EXPECT_EQ(Profile_Record(1).file_name, "plain.he3");
  EXPECT_EQ(Profile_Pattern(1).title, "Detector No.      1 of plain.he3");
  EXPECT_FLOAT_EQ(Profile_Pattern(1).conversion[0], 0.0f);
  EXPECT_FLOAT_EQ(Profile_Pattern(2).x[0], Raw_File::angle(1) - 2.0f);
  // Detector 3 is the first without a shift of its own, so its angle is unchanged.
  EXPECT_FLOAT_EQ(Profile_Pattern(3).x[0], Raw_File::angle(1));
}

TEST_F(RawTwoAxis, AHeaderOnlyFileGivesProfilesWithoutPoints) {
  Raw_File f;
  f.steps = 0;
  write_lines(work / "empty.he3", f.lines());
  // A complete header is enough for success, and every detector still takes a slot.
  ASSERT_FALSE(read((work / "empty.he3").string(), 50).failed);
  ASSERT_EQ(nperfiles, 50);
  const auto& pattern = Profile_Pattern(50);
  EXPECT_EQ(pattern.npoints, 0);
  // Without points the limits stay inverted, the minimum at the largest float and the maximum at
  // its negative. Code that uses them as a range has to look at npoints first.
  EXPECT_EQ(pattern.x_min, std::numeric_limits<float>::max());
  EXPECT_EQ(pattern.x_max, -std::numeric_limits<float>::max());
  EXPECT_EQ(pattern.y_min, std::numeric_limits<float>::max());
  EXPECT_EQ(pattern.y_max, -std::numeric_limits<float>::max());
}

// Damaged files and a full list: a message naming the reason (with the line)
// and the file, and nothing touched.
TEST_F(RawTwoAxis, DamagedFilesAndAFullListTouchNoSlot) {
  struct Case {
    std::string what;
    std::vector<std::string> lines;  // the file; empty: not written
    int loaded;                      // profiles in the list before
    std::string message;             // the message begins so
  };
  Raw_File f;
  f.detectors = 50;
  const auto full = f.lines();
  const auto first = [&](int n) { return std::vector<std::string>(full.begin(), full.begin() + n); };
  std::vector<std::string> short_line = full;
  short_line[13] = fio::fmt("(F9.3)", 12.0f) + "  1 2 3";
  std::vector<std::string> bad_count = full;
  bad_count[14].replace(20, 3, "abc");
  const std::vector<Case> cases = {
      {"no file", {}, 3, "ERROR 00: File not found"},
      {"empty file", {""}, 3, "ERROR: Reading line #1"},
      {"one line", first(1), 3, "ERROR: Reading line #2: wavelength"},
      {"two lines (line 3 not used)", first(2), 3, "ERROR: Reading line #4:"},
      {"four lines", first(4), 3, "ERROR: Reading line #5: detectors shift"},
      {"five lines", first(5), 3, "ERROR: Reading line #6: alpha1 divergency"},
      {"six lines", first(6), 3, "ERROR: Reading line #7: monitor value"},
      {"seven lines", first(7), 3, "ERROR: Reading line #8: omega"},
      {"eight lines", first(8), 3, "ERROR: Reading line #9: sample temperature"},
      {"nine lines", first(9), 3, "ERROR: Reading line #10: sample owner"},
      {"ten lines (line 11 not used)", first(10), 3, "ERROR: Reading line #12: descriptors"},
      {"short data line", short_line, 3, "ERROR: Reading line #14: fewer than 51 numbers"},
      {"a count not a number", bad_count, 3, "ERROR: Reading line #15: a value that is not a number"},
      {"1990 slots taken", full, 1990, "The maximum number of profiles has been attained!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset_All();
    load_profiles(c.loaded);
    const fs::path file = work / "damaged.he3";
    // The file of the previous case has the same name and must go, or a case without lines would
    // read that one.
    fs::remove(file);
    if (!c.lines.empty()) write_lines(file, c.lines);
    // A single empty string stands for a file of zero bytes, which is not the same as a file with
    // one blank line.
    if (c.lines.size() == 1 && c.lines[0].empty()) tool_tests::write_file(file, "");
    // This marks the first free slot, the one a read would fill first. If the title survives, the
    // refusal came before anything was stored there.
    Profile_Pattern(c.loaded + 1).title = "next";
    const Result r = read(file.string(), 50);
    EXPECT_TRUE(r.failed);
    // rfind with position 0 matches only at the start, so the rest of the message may vary.
    EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    // The message about the full list does not begin with ERROR and is not required to name the
    // file.
    if (c.message.rfind("ERROR", 0) == 0) { EXPECT_NE(r.message.find(file.string()), std::string::npos) << r.message; }
    EXPECT_EQ(nperfiles, c.loaded);
    EXPECT_EQ(Profile_Pattern(c.loaded).title, "old " + std::to_string(c.loaded));
    EXPECT_EQ(Profile_Pattern(c.loaded + 1).title, "next");
    EXPECT_TRUE(Profile_Record(c.loaded + 1).kind.empty());
  }
  // The last detector in the last slot is still taken.
  Reset_All();
  // 1950 + 50 is exactly 2000, the last slot, whereas 1990 + 50 = 2040 is refused above.
  load_profiles(1950);
  write_lines(work / "fits.he3", full);
  EXPECT_FALSE(read((work / "fits.he3").string(), 50).failed);
  EXPECT_EQ(nperfiles, 2000);
}

// Randomly cut and overwritten copies: each is read whole or refused with a
// message, never a crash, and a refusal leaves the list as it was.
TEST_F(RawTwoAxis, RandomlyDamagedCopiesAreReadOrRefusedCleanly) {
  Raw_File f;
  f.detectors = 20;
  f.steps = 6;
  std::string text;
  for (const auto& line : f.lines()) text += line + "\n";
  // The fixed seed gives the same sequence of damaged copies on each run, so a failure can be
  // repeated.
  std::mt19937 random(137);
  Plot_State.raw_two_axis_option = true;
  for (int copy = 0; copy < 200; ++copy) {
    Reset_All();
    Plot_State.raw_two_axis_option = true;
    load_profiles(2);
    tool_tests::write_file(work / "d.he3o", tool_tests::damaged_copy(text, 3, random));
    const Result r = read((work / "d.he3o").string(), 20);
    // Either outcome is accepted, but not a mixture: a refusal needs a message, the old count of 2
    // and an untouched slot 3.
    if (r.failed) {
      EXPECT_FALSE(r.message.empty());
      EXPECT_EQ(nperfiles, 2);
      EXPECT_TRUE(Profile_Record(3).kind.empty());
    } else {
      // A successful read adds all 20 detectors, 2 + 20 = 22, even if the damage cost some data
      // lines.
      EXPECT_EQ(nperfiles, 22);
      // The last detector is checked because it is stored last; its point count must agree with
      // the array length.
      EXPECT_EQ(Profile_Pattern(22).npoints, static_cast<int>(Profile_Pattern(22).x.size()));
    }
  }
}

}  // namespace
