// The reader of profile files: each layout on small files of our own with
// values checked by hand, the cases the layouts distinguish, and damaged
// files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "prf_fixtures.h"
#include "file_commands.h"
#include "profile_record.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using prf_fixtures::Column_File;
using prf_fixtures::Older_File;
using prf_fixtures::Reflection;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace drv = tlvr::gui_kit::driver;

// What one call of the reader left behind. The start values 99 and "unchanged" are ones the reader
// does not report, so a test can tell a status that was set from one that was not, and a message
// left alone from one written.
struct Read_Result {
  Powder_Pattern_Type pattern;
  Profile_Type profile;
  int status = 99;
  std::string message = "unchanged";
};

// Writes lines to a file in the test's work directory and reads them back through Read_Prf_File
// into fresh records, so nothing carries over between two reads of one test.
class PrfReader : public Vantor2006_Test {
 protected:
  // The file stays on disk afterwards. Tests that go on to open run.prf from the menu rely on this
  // default name and on the last read having written it.
  Read_Result read(const std::vector<std::string>& lines, const std::string& name = "run.prf") {
    write_lines(work / name, lines);
    return read_file((work / name).string());
  }
  Read_Result read_file(const std::string& path) {
    Read_Result r;
    Read_Prf_File(path, r.pattern, r.profile, r.status, r.message);
    return r;
  }
};

// Twelve points from 10 by 0.25 degrees, one phase with two reflections,
// one excluded region from 10.00 to 10.50 (points 1 to 3, the third on its
// bound); the largest value, 900, stands inside the region.
Older_File small_older_file() {
  Older_File f;
  f.title = "   Title: Silicon run";
  // Outside the excluded region the largest observed value is 110 and the smallest 5, while the
  // calculated curve holds 120 and 3. The expected extremes therefore come out right only if both
  // curves are searched.
  f.y = {10, 900, 30, 40, 50, 60, 70, 80, 90, 100, 110, 5};
  f.calc = {12, 22, 32, 42, 52, 62, 72, 82, 92, 102, 120, 3};
  // A reflection is given as phase, indices, position and the number of its propagation vector, 0
  // for none.
  f.reflections = {{1, {1, 1, 1}, 10.7f, 0}, {1, {2, 2, 0}, 12.3f, 0}};
  f.regions = {{10.0f, 10.5f}};
  return f;
}

TEST_F(PrfReader, OlderLayoutReadByHand) {
  const Read_Result r = read(small_older_file().lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.message, "unchanged");
  EXPECT_EQ(r.pattern.title, " Silicon run");  // "Title:" dropped, the blank after it kept
  EXPECT_EQ(r.profile.kind, "PRF");
  EXPECT_EQ(r.profile.file_name, "run.prf");
  EXPECT_EQ(r.profile.file_dir, work.string());
  EXPECT_EQ(r.pattern.scattering_variable, "2theta");
  EXPECT_EQ(r.pattern.npoints, 12);
  EXPECT_FLOAT_EQ(r.pattern.x[0], 10.0f);
  EXPECT_FLOAT_EQ(r.pattern.x[11], 12.75f);
  EXPECT_FLOAT_EQ(r.pattern.x_min, 10.0f);
  EXPECT_FLOAT_EQ(r.pattern.x_max, 12.75f);
  EXPECT_FLOAT_EQ(r.pattern.y[1], 900.0f);
  EXPECT_FLOAT_EQ(r.pattern.calc[10], 120.0f);
  EXPECT_FLOAT_EQ(r.pattern.conversion[0], 1.5406f);
  // Points 1 to 3 (10.5 on the bound) are excluded: the 900 and the 32 do
  // not count for ymax; ymin is over every point.
  EXPECT_FLOAT_EQ(r.pattern.y_max, 120.0f);
  // The 3 is the last calculated value, below the smallest observed one.
  EXPECT_FLOAT_EQ(r.pattern.y_min, 3.0f);
  ASSERT_EQ(r.profile.nref, 2);
  EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{1, 1}));
  EXPECT_FLOAT_EQ((*r.profile.refl_pos)[1], 12.3f);
  EXPECT_EQ((*r.profile.refl_label)[0], " (  1  1  1) ph: 1");
  EXPECT_EQ(r.profile.nexcl, 1);
  EXPECT_FLOAT_EQ(r.profile.excl_max[0], 10.5f);
  // The file has no propagation vectors, yet both tables exist: one count of 0 for the single
  // phase, and a vector table without entries to read.
  ASSERT_TRUE(r.profile.nvk && r.profile.vk);
  EXPECT_EQ(*r.profile.nvk, (std::vector<int>{0}));
  ASSERT_TRUE(r.pattern.alloc_background);
  EXPECT_FALSE(r.pattern.alloc_sigma);
}

TEST_F(PrfReader, OlderLayoutCorrectsThePointsAndNotTheReflections) {
  Older_File f = small_older_file();
  // All three constants differ from 0, so a lost term or a wrong sign in the correction changes
  // the result.
  f.glb1 = 0.1f;
  f.glb8 = 0.2f;
  f.glb9 = -0.05f;
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  // The third point, 10 + 2 * 0.25. The half angle of 5.25 degrees is turned into radians for cos
  // and sin, which gives a shift of about 0.2946 and a corrected abscissa of about 10.2054.
  const float t = 10.5f;
  const float shift = 0.1f + 0.2f * std::cos(t / 2 * 0.017453292519943295f) - 0.05f * std::sin(t / 2 * 0.017453292519943295f);
  EXPECT_NEAR(r.pattern.x[2], t - shift, 1e-5);
  EXPECT_NEAR(Prf_Shift(t, 0.1f, 0.2f, -0.05f), shift, 1e-6);
  EXPECT_FLOAT_EQ(Prf_Shift(t, 0.1f, 0.2f, -0.05f, true), 0.1f);
  EXPECT_FLOAT_EQ((*r.profile.refl_pos)[0], 10.7f);  // as read
  // The bounds of the regions move with the points, each by the shift at its own position, so a
  // region keeps covering the points it covered in the file.
  EXPECT_NEAR(r.profile.excl_min[0], 10.0f - Prf_Shift(10.0f, 0.1f, 0.2f, -0.05f), 1e-5);
  // The x range of this layout is the file's, uncorrected.
  EXPECT_FLOAT_EQ(r.pattern.x_min, 10.0f);
}

// Eleven phases: the second count line holds the counts of phases 9 to 11;
// a phase code of -3 is phase 11, its indices from the code's absolute value.
TEST_F(PrfReader, OlderLayoutWithElevenPhases) {
  Older_File f = small_older_file();
  f.nphases = 11;
  // Phases 9 and 11 lie above 8, so their codes are negative, while the indices must still come
  // from the magnitude. The indices -1 2 -3 check that the sign of the code and the signs of the
  // indices are not mixed up.
  f.reflections = {{1, {1, 0, 0}, 10.5f, 0}, {9, {0, 0, 2}, 11.0f, 0}, {11, {-1, 2, -3}, 11.5f, 0},
                   {11, {3, 3, 3}, 12.0f, 0}};
  f.regions.clear();
  const std::vector<std::string> lines = f.lines();
  EXPECT_EQ(lines[4].size(), 80u);  // 16 fields of five columns
  const Read_Result r = read(lines);
  ASSERT_EQ(r.status, 0) << r.message;
  ASSERT_EQ(r.profile.nref, 4);
  EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{1, 9, 11, 11}));
  EXPECT_LT((*r.profile.refl_code)[2], 0);
  // The division truncates toward zero and so drops the wavelength number and the indices below
  // bit 27: phase 11 is held as 11 - 8 = 3 with a minus sign.
  EXPECT_EQ((*r.profile.refl_code)[2] / (1 << 27), -3);
  EXPECT_EQ((*r.profile.refl_label)[2], " ( -1  2 -3) ph:11");
  EXPECT_EQ(r.profile.nexcl, 0);
  // One count for each declared phase, although no phase has a vector.
  EXPECT_EQ(r.profile.nvk->size(), 11u);
}

// Five phases with propagation vectors: every phase's count is read from
// its own five-column field (the engine's (16I5)); no excluded region line.
TEST_F(PrfReader, OlderLayoutVectorCountsOfFivePhases) {
  Older_File f = small_older_file();
  f.nphases = 5;
  f.regions.clear();
  // The counts add up to the four vectors below, which are listed phase after phase: the first
  // belongs to phase 1, the next two to phase 3 and the last to phase 5.
  f.nvk = {1, 0, 2, 0, 1};
  f.vectors = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0.25f, 0.25f, 0}, {0, 0, 0.125f}};
  f.reflections = {{1, {1, 0, 0}, 10.5f, 1}, {3, {0, 1, 0}, 11.0f, 2}, {5, {1, 1, 1}, 11.5f, 1},
                   {2, {2, 0, 0}, 12.0f, 0}, {3, {1, 1, 1}, 12.5f, 3}};
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(*r.profile.nvk, (std::vector<int>{1, 0, 2, 0, 1}));
  // The table is as deep as the largest count, 2, for every phase; element (2,2,3) is the second
  // component of the second vector of phase 3.
  ASSERT_EQ(r.profile.vk->kmax, 2);
  EXPECT_FLOAT_EQ((*r.profile.vk)(2, 2, 3), 0.25f);
  EXPECT_FLOAT_EQ((*r.profile.vk)(3, 1, 5), 0.125f);
  // The vector numbers are kept as read, including the 3 that phase 3 has no vector for. Code that
  // looks up a vector by this number must compare it with nvk first.
  EXPECT_EQ(*r.profile.refl_vk, (std::vector<int>{1, 2, 1, 0, 3}));
  EXPECT_EQ((*r.profile.refl_label)[0], " (  1  0  0) ph: 1, nvk[ 0.5000 0.0000 0.0000]");
  EXPECT_EQ((*r.profile.refl_label)[1], " (  0  1  0) ph: 3, nvk[ 0.2500 0.2500 0.0000]");
  EXPECT_EQ((*r.profile.refl_label)[3], " (  2  0  0) ph: 2");
  // Vector 3 of phase 3, which has two: labelled without a vector.
  EXPECT_EQ((*r.profile.refl_label)[4], " (  1  1  1) ph: 3");
}

TEST_F(PrfReader, WithoutReflectionsTheArraysAreAbsentAndTheVectorsExist) {
  Older_File f = small_older_file();
  f.reflections.clear();
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.profile.nref, 0);
  // With nref 0 the five reflection arrays are empty optionals, not vectors of length 0, so the
  // count has to be tested before one is dereferenced.
  EXPECT_FALSE(r.profile.refl_code || r.profile.refl_vk || r.profile.refl_phase || r.profile.refl_pos ||
               r.profile.refl_label);
  // The propagation vectors and the excluded regions do not depend on there being reflections.
  EXPECT_TRUE(r.profile.nvk && r.profile.vk);
  EXPECT_EQ(r.profile.nexcl, 1);
}

// A +3 file: four points and three reflections of two phases. The largest
// intensity is 400, so the ticks are 0 (phase 1) and -25 (phase 2).
Column_File small_column_file() {
  Column_File f;
  f.nphases = 2;
  f.glb1 = 0.02f;
  // Reflections per phase, two of phase 1 and one of phase 2, which together match the three marks
  // below.
  f.ic = {2, 1};
  // Each point is abscissa, observed, calculated, observed less calculated, and background. A mark
  // is position, tick height, indices and vector number; the tick height is what tells its phase.
  f.points = {{20.0f, 100, 110, -10, 5}, {20.1f, 400, 380, 20, 5}, {20.2f, 150, 140, 10, 6}, {20.3f, 90, 95, -5, 6}};
  f.marks = {{20.05f, 0, {1, 0, 0}, 0}, {20.15f, -25, {1, 1, 0}, 0}, {20.25f, 0, {2, 0, 0}, 0}};
  return f;
}

// The same data is read in both column layouts: beside puts the reflections on the lines of the
// points (Prf=-3), otherwise they stand apart from them (Prf=+3). The expected records are the
// same.
TEST_F(PrfReader, ColumnLayoutReadByHand) {
  for (const bool beside : {false, true}) {
    Column_File f = small_column_file();
    f.beside = beside;
    f.regions = {{20.12f, 20.22f}};
    const Read_Result r = read(f.lines());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.message, "unchanged");
    EXPECT_EQ(r.pattern.scattering_variable, "2theta");
    ASSERT_EQ(r.pattern.npoints, 4);
    const float glb1 = 0.02f;
    EXPECT_NEAR(r.pattern.x[0], 20.0f - glb1, 1e-5);
    // Here the range is taken from the corrected abscissae, unlike the older layout, where it
    // stays as the file gives it.
    EXPECT_FLOAT_EQ(r.pattern.x_min, r.pattern.x[0]);
    EXPECT_FLOAT_EQ(r.pattern.x_max, r.pattern.x[3]);
    EXPECT_FLOAT_EQ(r.pattern.y[1], 400.0f);
    EXPECT_FLOAT_EQ(r.pattern.background[2], 6.0f);
    // The reflections lose the zero shift as the points do; in the older layout they keep the
    // position read.
    EXPECT_NEAR((*r.profile.refl_pos)[1], 20.15f - glb1, 1e-5);
    EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ((*r.profile.refl_label)[1], " (  1  1  0) ph: 2");
    // This layout gives the phase and the indices in columns of their own, and the reader packs
    // them into a code. Decoding it must return the same three indices and the phase found from
    // the tick.
    EXPECT_EQ(decode_reflection_code((*r.profile.refl_code)[1]).hkl, (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(decode_reflection_code((*r.profile.refl_code)[1]).phase, 2);
    // The region, corrected like the points, excludes point 3 (x 20.18).
    EXPECT_NEAR(r.profile.excl_min[0], 20.10f, 1e-4);
    // The region becomes 20.10 to 20.20 and the second point 20.08, so the point with 400 stays
    // outside and sets the maximum.
    EXPECT_FLOAT_EQ(r.pattern.y_max, 400.0f);
    EXPECT_FLOAT_EQ(r.pattern.y_min, 90.0f);
  }
}

TEST_F(PrfReader, TimeOfFlightByTheUnitCodeOrTheSecondConstant) {
  // One header variant and the scattering variable it must give. With the eighth column the unit
  // code decides alone, so 7000 with code 0 is still 2theta. Without it glb8 decides: 10.5 means
  // time of flight, and 10.0, on the limit, does not.
  struct Case {
    bool eight;
    int unit;
    float glb8;
    const char* expected;
  };
  for (const Case c : {Case{true, 1, 0.5f, "TOF"}, Case{true, 0, 7000.0f, "2theta"}, Case{false, 0, 10.5f, "TOF"},
                       Case{false, 0, 10.0f, "2theta"}}) {
    Column_File f = small_column_file();
    f.eight_columns = c.eight;
    f.unit = c.unit;
    f.glb8 = c.glb8;
    f.glb9 = 0.75f;
    const Read_Result r = read(f.lines());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pattern.scattering_variable, c.expected) << c.eight << " " << c.glb8;
    if (std::string(c.expected) == "TOF") {
      // For time of flight glb8 and glb9 are stored as conversion constants instead of entering
      // the position correction. Were they applied to the points as angular terms, the first
      // abscissa below would not be 19.98.
      EXPECT_FLOAT_EQ(r.pattern.conversion[0], c.glb8);
      EXPECT_FLOAT_EQ(r.pattern.conversion[1], 0.75f);
      EXPECT_NEAR(r.pattern.x[0], 20.0f - 0.02f, 1e-5);  // glb1 alone
    } else {
      EXPECT_FLOAT_EQ(r.pattern.conversion[0], 1.5406f);
    }
  }
}

TEST_F(PrfReader, TheHeadingLengthChoosesTheLayout) {
  Column_File f = small_column_file();
  // A heading of a length the reader does not know is refused even though its column names look
  // familiar, and the message quotes the line read.
  f.heading = std::string(" 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tKX");  // 47 characters
  const Read_Result r = read(f.lines());
  EXPECT_EQ(r.status, -1);
  // rfind with position 0 can match only at the start, so this asks that the message begins with
  // the text. What follows it is left open; the same form is used for the other messages below.
  EXPECT_EQ(r.message.rfind("Error! Prf is not => Prf=+3 or Prf=-3!\nLine read: " + f.heading, 0), 0u) << r.message;
}

TEST_F(PrfReader, MinusThreeWithFewerReflectionsThanPoints) {
  Column_File f = small_column_file();
  f.beside = true;
  f.ic = {1, 1};
  // Two marks beside four points: the last two lines hold a point alone. The fourth observed value
  // shows that such lines are still read as points.
  f.marks = {{20.05f, 0, {1, 0, 0}, 0}, {20.15f, -25, {1, 1, 0}, 0}};
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.pattern.npoints, 4);
  EXPECT_FLOAT_EQ(r.pattern.y[3], 90.0f);
  EXPECT_EQ(r.profile.nref, 2);
}

TEST_F(PrfReader, MinusThreeWithMoreReflectionsThanPointsKeepsWhatItReads) {
  Column_File f = small_column_file();
  f.beside = true;
  // In this layout a reflection shares its line with a point, so four points leave room for four
  // reflections. The other two of the 4 + 2 declared are dropped: the read succeeds, nref and the
  // arrays are cut to four, and the message says so.
  f.ic = {4, 2};  // six declared, four points
  f.marks = {{20.05f, 0, {1, 0, 0}, 0}, {20.15f, -25, {1, 1, 0}, 0}, {20.25f, 0, {2, 0, 0}, 0},
             {20.35f, 0, {2, 1, 0}, 0}};
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.profile.nref, 4);
  EXPECT_EQ(r.profile.refl_label->size(), 4u);
  EXPECT_NE(r.message.find("2 of the 6 reflections"), std::string::npos) << r.message;
  // Opened from the menu, the file is loaded and the note shown.
  Open_Prf_File((work / "run.prf").string());
  // Success together with a message is a note and not an error: the profile takes a slot and the
  // text goes to the information box.
  EXPECT_EQ(nperfiles, 1);
  ASSERT_EQ(vantor2006_test::box_messages("Information Message").size(), 1u);
  EXPECT_EQ(vantor2006_test::box_messages("Information Message")[0], r.message);
}

TEST_F(PrfReader, TicksThatMatchNoPhaseTakeTheNearest) {
  Column_File f = small_column_file();
  f.nphases = 3;
  f.ic = {1, 1, 1};
  // For a maximum of 400 the ticks of phases 1, 2 and 3 belong at 0, -25 and -50. So -24 goes to
  // phase 2, -49 to phase 3, and 7, above the axis, to phase 1.
  f.marks = {{20.05f, -24, {1, 0, 0}, 0}, {20.15f, -49, {1, 1, 0}, 0}, {20.25f, 7, {2, 0, 0}, 0}};
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{2, 3, 1}));
}

TEST_F(PrfReader, BelowSixteenEveryReflectionIsOfPhaseOne) {
  Column_File f = small_column_file();
  // The largest intensity is 15. The tick spacing is a sixteenth of the maximum, 25 for 400, and
  // in whole numbers it is 0 here, so the ticks cannot separate the phases. The third mark counts
  // as phase 1 although the header gives one reflection to phase 2.
  f.points = {{20.0f, 10, 11, -1, 5}, {20.1f, 15, 14, 1, 5}, {20.2f, 12, 13, -1, 6}, {20.3f, 9, 9, 0, 6}};
  f.marks = {{20.05f, 0, {1, 0, 0}, 0}, {20.15f, 0, {1, 1, 0}, 0}, {20.25f, 0, {2, 0, 0}, 0}};
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{1, 1, 1}));
}

TEST_F(PrfReader, ColumnLayoutWithVectorsAndTenPhases) {
  Column_File f = small_column_file();
  f.nphases = 10;
  f.ic = {2, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  f.nvk = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  f.vectors = {{0.5f, 0.5f, 0}, {0, 0, 0.5f}};
  // Phase 10 has its tick at -9 * 25 = -225. The two vectors belong to phases 1 and 10, so vector
  // 1 of the last mark must be looked up in the list of its own phase and not in that of phase 1.
  f.marks = {{20.05f, 0, {1, 0, 0}, 1}, {20.15f, 0, {1, 1, 0}, 0}, {20.25f, -225, {2, 0, 0}, 1}};
  const Read_Result r = read(f.lines());
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{1, 1, 10}));
  EXPECT_EQ((*r.profile.refl_label)[2], " (  2  0  0) ph:10, nvk[ 0.0000 0.0000 0.5000]");
  EXPECT_LT((*r.profile.refl_code)[2], 0);
  // The code holds 10 - 8 = 2 with a minus sign, and decoding adds the 8 back.
  EXPECT_EQ(decode_reflection_code((*r.profile.refl_code)[2]).phase, 10);
}

TEST_F(PrfReader, SingleCrystalList) {
  // The reader picks this layout by the " Sin" that opens the second line. The blank line between
  // the two data lines below is passed over and not counted as a point.
  const std::string heading = " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv";
  Read_Result r = read({"Single crystal", heading, "  0.10000  120.0  118.0  2.0  1.0   1   0   0   0", "",
                        "  0.25000   40.0   44.5  1.5 -2.7  -1   2   3   0"});
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.profile.kind, "MONO");
  EXPECT_EQ(r.pattern.scattering_variable, "mono");
  ASSERT_EQ(r.pattern.npoints, 2);
  EXPECT_TRUE(r.pattern.alloc_sigma);
  EXPECT_FLOAT_EQ(r.pattern.sigma[1], 1.5f);
  EXPECT_FLOAT_EQ(r.pattern.x_max, 0.25f);
  EXPECT_FLOAT_EQ(r.pattern.y_max, 120.0f);
  EXPECT_FLOAT_EQ(r.pattern.y_min, 40.0f);
  // 159416448 is the code of phase 1 with wavelength 1 and indices 0 0 0: 2^27 + 2^24 + 128 *
  // 65536 + 128 * 256 + 128. The indices are added on top, each in its own byte, and a negative h
  // simply lowers its byte.
  EXPECT_EQ((*r.profile.refl_code)[1], 159416448 + 65536 * -1 + 256 * 2 + 3);
  EXPECT_EQ((*r.profile.refl_label)[1], " ( -1  2  3) ph: 1");
  EXPECT_EQ(r.profile.nphases, 1);

  // A heading without data is an empty list and a success, not a damaged file.
  r = read({"Single crystal", heading});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.pattern.npoints, 0);
  EXPECT_EQ(r.profile.nref, 0);
}

TEST_F(PrfReader, PairDistanceFileWithItsPairFiles) {
  // The pair file declares two kinds, with two distances and one distance. Each kind then has its
  // own block of a label, its amplitudes and its numbered distances.
  write_lines(work / "small_pairs.lst",
              {"# List of generated pairs for given compound of formula: Fe1.000O1.000",
               "# Number of different kind of pairs:     2", "# Number of distances for each kind: ",
               "       2      Fe1-Fe1", "       1      Fe1-O1", "# Label      bi          bj           amp",
               "  Fe1-Fe1    26.000000   26.000000     2.339100", "#   Num   Rij         fwhm        mult",
               "     1    3.000000    0.265010     6", "     2    4.242600    0.265010    12",
               "# Label      bi          bj           amp", "  Fe1-O1     26.000000    8.000000     0.719723",
               "#   Num   Rij         fwhm        mult", "     1    2.598100    0.265010    16"});
  const Read_Result r = read({"Title: Observed-Calculated PDF(r) for small.qzf",
                              "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)", "Pairs file: small_pairs.lst",
                              "NPOINTS:      3", "Legend_X    Distance(Angstroms)", "Legend_Y      G(R)",
                              "     1.0000   -0.930842    0.010000   -0.900000",
                              "     1.2500    3.258179    0.020000    3.000000",
                              "     1.5000    0.500000    0.030000    0.250000"});
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.pattern.scattering_variable, "Distance");
  EXPECT_EQ(r.profile.kind, "PRF");
  ASSERT_EQ(r.pattern.npoints, 3);
  // Observed, sigma and calculated values are stored a thousand times larger than in the file,
  // while the distances keep their scale.
  EXPECT_FLOAT_EQ(r.pattern.y[1], 3258.179f);
  EXPECT_FLOAT_EQ(r.pattern.sigma[2], 30.0f);
  EXPECT_FLOAT_EQ(r.pattern.calc[0], -900.0f);
  EXPECT_FLOAT_EQ(r.pattern.y_min, -930.842f);
  EXPECT_FLOAT_EQ(r.pattern.y_max, 3258.179f);
  // The marks lie between 2.6 and 4.3, beyond the last point at 1.5, and are kept all the same.
  ASSERT_EQ(r.profile.nref, 3);
  EXPECT_EQ(r.profile.nphases, 1);
  // For this layout the code is the number of the pair kind within its file and the phase is the
  // number of the pair file, so decode_reflection_code must not be applied to these codes.
  EXPECT_EQ(*r.profile.refl_code, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(*r.profile.refl_phase, (std::vector<int>{1, 1, 1}));
  EXPECT_FLOAT_EQ((*r.profile.refl_pos)[1], 4.2426f);
  EXPECT_EQ((*r.profile.refl_label)[2], " d=  2.5981 Fe1-O1 mult=  16");
}

TEST_F(PrfReader, PairDistanceHeaderWithoutAColonEndsWithoutAMessage) {
  // The NPOINTS line has no colon. The read ends with -1 and the message as it was, so a caller
  // has to go by the status and not by the text.
  const Read_Result r = read({"Title: PDF", "# R  Gobs", "Pairs file: none.lst", "NPOINTS 3", "a", "b", "1 1 1 1"});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.message, "unchanged");
}

TEST_F(PrfReader, RefusedAndMissingFiles) {
  // The first line is judged before the second, which alone would choose the older layout.
  Read_Result r = read({"IGOR", "3111   1.0000   0.0000"});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.message.rfind("ERROR: file type IGOR", 0), 0u) << r.message;
  r = read_file((work / "absent.prf").string());
  EXPECT_EQ(r.status, -1);
  // The prefix "ERROR 00" is kept for a file that does not exist. The count of 0 below must give
  // another beginning, so that a caller can tell a missing file from an unreadable one.
  EXPECT_EQ(r.message.substr(0, 8), "ERROR 00");
  EXPECT_EQ(r.message.rfind("ERROR 00: File not found", 0), 0u);
  r = read({"title", "  1      0     1.54060     1.54440     0.00000     0.00000     0.00000    0"});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.message.rfind("ERROR Format Special: npts <= 0", 0), 0u) << r.message;
  EXPECT_NE(r.message.substr(0, 8), "ERROR 00");
  r = read({"title", "1 2 3"});
  EXPECT_EQ(r.message.rfind("Error in number of columns", 0), 0u) << r.message;
}

// Damaged files: status -1 and a message naming the limit or the line.
TEST_F(PrfReader, DamagedFiles) {
  // One damaged file: what names it in a failure, expected is the start of its message. Empty
  // lines mean that the loop builds the file itself.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
  };
  Older_File seventeen = small_older_file();
  seventeen.nphases = 9;
  std::vector<std::string> seventeen_lines = seventeen.lines();
  // The phase number is written over the first three columns of a finished file, so the file is
  // well formed except for the number being tested.
  seventeen_lines[3].replace(0, 3, " 17");
  Column_File many_regions = small_column_file();
  // One region more than the limit of 100.
  many_regions.regions.assign(101, {1.0f, 2.0f});
  std::vector<std::string> cut = small_older_file().lines();
  cut.resize(9);  // the reflection codes missing
  std::vector<std::string> column_cut = small_column_file().lines();
  column_cut.pop_back();  // the last reflection line
  std::vector<std::string> bad_points = small_column_file().lines();
  // Index 5 is the sixth line, the number the message must give.
  bad_points[5].replace(14, 5, "x.y.z");
  Column_File many_phases = small_column_file();
  std::vector<std::string> many_phases_lines = many_phases.lines();
  many_phases_lines[1].replace(0, 3, " 20");
  // Each expected text stops before the path, which changes with the work directory. A file that
  // ends too early is named without a line number; the other messages name the line. In the last
  // case the first three columns hold the phase count 1 and the next seven the point count, hence
  // 9999999; it must be refused against the size of the file.
  const std::vector<Case> cases{
      {"17 phases", seventeen_lines, "ERROR: the file declares 17 phases, more than the limit of 16 (line 4 of"},
      {"20 phases", many_phases_lines, "ERROR: the file declares 20 phases, more than the limit of 16 (line 2 of"},
      {"101 regions", many_regions.lines(),
       "ERROR: the file declares 101 excluded regions, more than the limit of 100 (line 3 of"},
      {"cut in the codes", cut, "ERROR: loading reflection codes (the file "},
      {"cut in the reflections", column_cut, "Error reading reflections for Prf=+3 (the file "},
      {"unreadable point", bad_points, "Error reading profile for Prf=+3 (line 6 of"},
      {"unreadable single-crystal value", {"t", " Sinthet", "0.1 1 2 3 4 1 0 0 0", "0.2 1 x 3 4 1 0 0 0"},
       "ERROR: reading the single-crystal list (sin(theta)/lambda, Gobs, Gcal, Sigma, DIF/Sigma, h, k, l) (line 4 of"},
      {"no count after the colon", {"t", "# R  G", "Pairs file: a.lst", "NPOINTS: many"},
       "ERROR: reading the number of points after the colon (line 4 of"},
      {"cut in the pairs header", {"t", "# R  G", "Pairs file: a.lst"},
       "ERROR: the file ends inside its header of pair files (the file "},
      {"17 pair files", std::vector<std::string>{}, "ERROR: more pair files than the limit of 16 (line 19 of"},
      {"a point of the pair-distance file", {"t", "# R  G", "NPOINTS: 2", "a", "b", "1 2 3 4", "1 2"},
       "ERROR: reading the points (r, Gobs, Sigma, Gcalc) (line 7 of"},
      {"more points than bytes", {"title", "  1999999999     1.54060     1.54440     0.00000     0.00000     0.00000    0"},
       "ERROR: 9999999 points declared, more than the file can hold (line 2 of"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = c.lines;
    if (lines.empty()) {
      lines = {"t", "# R  G"};
      for (int k = 0; k < 17; ++k) lines.push_back("Pairs file: p" + std::to_string(k) + ".lst");
      lines.push_back("NPOINTS: 1");
    }
    const Read_Result r = read(lines);
    EXPECT_EQ(r.status, -1) << c.what;
    EXPECT_EQ(r.message.rfind(c.expected, 0), 0u) << c.what << ": " << r.message;
    // Opened from the menu: the message in the error box, the slot given back.
    drv::start();
    // The answer to the error box is given before the command that raises it.
    drv::answer_button("Error Message", 1, true);
    Open_Prf_File((work / "run.prf").string());
    EXPECT_EQ(nperfiles, 0) << c.what;
    ASSERT_EQ(vantor2006_test::box_messages("Error Message").size(), 1u) << c.what;
    EXPECT_EQ(vantor2006_test::box_messages("Error Message")[0].rfind(c.expected, 0), 0u) << c.what;
    // The reader may have filled part of the records before it failed, so the slot must hold
    // neither points nor reflections afterwards.
    EXPECT_TRUE(Profile_Pattern(1).x.empty() && !Profile_Record(1).refl_pos) << c.what;
  }
}

TEST_F(PrfReader, DamagedPairFiles) {
  // A sound profile file throughout this test; just the pair file it names, written beside it,
  // changes.
  const std::vector<std::string> prf{"Title: PDF", "# R  G", "Pairs file: p.lst", "NPOINTS: 1", "a", "b",
                                     "1.0 1.0 0.0 1.0"};
  write_lines(work / "p.lst", {"# formula", "# Number of different kind of pairs: 1", "# counts", "       1",
                               "# Label", "  A-B  1 1 1", "# Num", "     1  x.y  0.2  4"});
  Read_Result r = read(prf);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.message.rfind("ERROR: reading a distance (Num, Rij, fwhm, mult) (line 8 of the pair file", 0), 0u)
      << r.message;
  // The count line of the first pair file has no label either and is accepted, so it is the size
  // of the number that is refused here, at its own line and before any distance is read.
  write_lines(work / "p.lst", {"# formula", "# Number of different kind of pairs: 1", "# counts", " 9999999"});
  r = read(prf);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.message.rfind("ERROR: reading the number of distances of a pair kind (line 4 of the pair file", 0), 0u)
      << r.message;
  // A pair file that cannot be read adds nothing.
  std::filesystem::remove(work / "p.lst");
  r = read(prf);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.profile.nref, 0);
  // The absent pair file still counts as one, though it gives no marks.
  EXPECT_EQ(r.profile.nphases, 1);
}

// Every cut of a good file of each layout, and copies of it with bytes
// overwritten, end with a status and no crash.
TEST_F(PrfReader, EveryCutOfAGoodFile) {
  // A second phase, a vector and a reflection of that phase are added so that cuts also fall
  // inside the vector lines and the codes of more than one phase.
  Older_File older = small_older_file();
  older.nphases = 2;
  older.nvk = {1, 0};
  older.vectors = {{0.5f, 0, 0}};
  older.reflections.push_back({2, {0, 0, 1}, 11.0f, 0});
  Column_File column = small_column_file();
  column.beside = true;
  // The pair file stays whole; the cuts and the damage below touch the profile file that names it.
  write_lines(work / "p.lst", {"# formula", "# Number of different kind of pairs: 1", "# counts", "       2", "# Label",
                               "  A-B  1 1 1", "# Num", "     1  1.5  0.2  4", "     2  2.5  0.2  8"});
  const std::vector<std::string> pairs{"Title: PDF", "# R  G", "Pairs file: p.lst", "NPOINTS: 2", "a", "b",
                                       "1.0 1.0 0.0 1.0", "1.5 2.0 0.0 1.0"};
  const std::vector<std::string> single{"t", " Sinthet", "0.1 1 2 3 4 1 0 0 0", "0.2 1 2 3 4 -1 2 0 0"};
  // A fixed seed, so that a failing copy comes back in the next run.
  std::mt19937 random(2006);
  for (const auto& lines : {older.lines(), column.lines(), small_column_file().lines(), pairs, single}) {
    // A pair-distance header cut before its colon ends without a message.
    const bool pair_distance = lines == pairs;
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    // Steps of 7 bytes let the cuts fall inside numbers and words as well as near line ends. The
    // first cut is an empty file, for which a message is not asked.
    for (std::size_t n = 0; n < text.size(); n += 7) {
      tool_tests::write_file(work / "cut.prf", text.substr(0, n));
      const Read_Result r = read_file((work / "cut.prf").string());
      EXPECT_TRUE(r.status == 0 || r.status == -1);
      // A cut may still be a readable file, such as a single-crystal list that is just shorter, so
      // success is allowed and a message is required for failures alone.
      if (r.status != 0 && n > 0 && !pair_distance) {
        EXPECT_NE(r.message, "unchanged") << n;
      }
    }
    for (int copy = 0; copy < 100; ++copy) {
      // The second half of the good text follows the damaged copy, so the reader also meets valid
      // lines out of their place after the damage. No particular content is expected, just an
      // orderly end.
      tool_tests::write_file(work / "damaged.prf", tool_tests::damaged_copy(text, 3, random) + text.substr(text.size() / 2));
      const Read_Result r = read_file((work / "damaged.prf").string());
      EXPECT_TRUE(r.status == 0 || r.status == -1);
    }
  }
}

}  // namespace
