// Reflection lists read from a file: the header forms (ATZ, "!" lines, the
// propagation vectors of magnetic and other phases), the three record
// layouts filling MLT, IHKL, REFS, FF, ASFA, BSFA and the shift
// coefficients, the range limit s <= smax, two wavelengths, and damaged
// files, which stop naming the file and the line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

// Cell edge in angstrom. The tests work with s = 1/(2d) = sqrt(h2 + k2 + l2) / (2a), so with a = 4
// the sum of squares N gives s = sqrt(N) / 8: (1 0 0) lies at 0.125 and (2 0 0) at 0.25.
constexpr float a = 4.0f;

// Phase 1 of pattern 1: a cubic cell of 4 A, the pattern in s = 1/d from
// 0.1 to 0.5 (smax 0.25), its reflections read from r.hkl.
class ReflectionFiles : public ::testing::Test {
 protected:
  // The members state and dir are built before this body runs. The old arrays are freed before the
  // limits change, and the new ones are allocated before the lines below write phase and pattern
  // values.
  ReflectionFiles() {
    Deallocate_Engine_Arrays();
    // The third number, 50, is the room for reflections and matches the 50 that read() passes to
    // Read_Phase_Reflections.
    Dimension_Limits = Dimension_Limits_Type{1, 100, 50, 10, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Nph = 1;
    at1(Phase_Flags, 1).Nvk_Minus = "N";
    Phase_Pattern(1, 1).Contribution = 1;
    Phase_Pattern(1, 1).Npr = 5;
    Phase_Pattern(1, 1).Irf = 2;
    Phase_Pattern(1, 1).Hkl_File_Name = "r.hkl";
    tlvr::crystallographic_symmetry::set_spacegroup("P m -3 m", at1(Phase_Space_Group, 1));
    tlvr::crystal_metrics::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    // Slots 6 to 8 hold the diagonal of the reciprocal metric, here 1/16 = 0.0625 each. They
    // repeat what the cell above says, so a test that changes the cell has to change both.
    for (int slot : {6, 7, 8}) Profile_Parameters.Profile_Value(1, slot, 1) = 1.0f / (a * a);
    Profile_Parameters.Profile_Value(1, 1, 1) = 2.0f;  // scale
    Pattern_Flags_Type& f = Pattern_Slot(1);
    f.Job = 0;
    f.Uni = 4;
    f.Npr = 5;
    f.Thmin = 0.1f;
    f.Thmax = 0.5f;
    // Two equal wavelengths give one entry per reflection; tests that need a second entry set two
    // different values.
    f.Lambda = {1.5406f, 1.5406f};
  }
  // The body runs before dir and state are destroyed, so the engine arrays go first.
  ~ReflectionFiles() override { Deallocate_Engine_Arrays(); }
  // Writes the lines as r.hkl and reads the list back for phase 1. The file read is the one
  // Hkl_File_Name names, which is r.hkl unless a test has changed it.
  static void read(const std::vector<std::string>& lines) {
    write_file("r.hkl", lines);
    Read_Phase_Reflections(1, 50, 1);
  }
  static int count() { return Phase_Reflection_Count(1, 1); }
  static std::array<int, 3> hkl(int r) { return Unpack_Reflection_Code(Reflection_Arrays.IREFS(r, 1)).hkl; }
  // Runs a read that must stop, then compares the last message box. The screen is cleared first so
  // that a line left by an earlier read cannot satisfy the check. The ASSERT leaves only this
  // helper, not the calling test.
  static void expect_stop(const std::vector<std::string>& lines, const std::string& box, const std::string& screen = {}) {
    Recorded_Messages.screen.clear();
    EXPECT_THROW(read(lines), Program_Stop);
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, box);
    if (!screen.empty()) {
      EXPECT_TRUE(has_text(Recorded_Messages.screen, screen)) << screen;
    }
    // A stop in the middle of a file must still leave unit 15 closed, or the next read would find
    // it in use.
    EXPECT_FALSE(fio::is_unit_open(15));
  }
  // Sets the count and the vectors together so that they agree. An empty list sets Nvk to 0 and
  // takes the phase back to having no vectors.
  static void with_vectors(const std::vector<std::array<float, 3>>& k) {
    at1(Phase_Flags, 1).Nvk = static_cast<int>(k.size());
    at1(Phase_Blocks, 1).K_Vector = k;
  }
  // Puts the number of vectors in columns 32 to 34: for n = 2, 31 blanks followed by "  2".
  static std::string count_line(int n) { return std::string(31, ' ') + fio::fmt("(i3)", n); }
  // The pattern in 2theta from 10 to 80 degrees, of neutrons.
  static Pattern_Flags_Type& neutron_two_theta() {
    // Changes the units, the radiation and the range but leaves the wavelengths alone, so callers
    // may set their own through the returned reference or on the slot.
    Pattern_Flags_Type& f = Pattern_Slot(1);
    f.Uni = 0;
    f.Job = 1;
    f.Thmin = 10.0f;
    f.Thmax = 80.0f;
    return f;
  }

  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(ReflectionFiles, IntensitiesWithinTheRangeInOrder) {
  // Unit 7 has to be open before the read for the listing lines checked at the end to reach x.out.
  // The records come unsorted, with blanks or commas between numbers, an empty line, and (1 1 1)
  // spread over two lines.
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  // (200) has s = 0.25 = smax and is kept; (210) lies above.
  read({"title", "second line ATZ: 123.5", " 2 0 0 6 30.0", " 1 0 0 6 10.0", "1,1,0,12,20.0", "", "2 1 0 24 40",
        " 1 1 1", "  8 25.0"});
  // Closed before file_lines reads x.out below, so that everything written is in the file.
  fio::close_unit(7);
  ASSERT_EQ(count(), 4);
  EXPECT_FLOAT_EQ(at1(Phase_Flags, 1).ATZ, 123.5f);
  const std::array<std::array<int, 3>, 4> order = {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}}};
  const std::array<int, 4> mult = {6, 12, 8, 6};
  const std::array<float, 4> y = {10.0f, 20.0f, 25.0f, 30.0f};
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    const std::size_t i = static_cast<std::size_t>(r - 1);
    EXPECT_EQ(hkl(r), order[i]);
    EXPECT_EQ(R.MLT(r, 1), mult[i]);
    EXPECT_EQ(R.IHKL(r, 1), 0);
    const std::array<int, 3>& h = order[i];
    const float d = a / std::sqrt(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
    EXPECT_NEAR(R.REFS(r, 2, 1), 1.0f / d, 1.0e-6f);
    // Column 3 is the factor times the file's intensity, without the multiplicity: (1 0 0) gives
    // 10 lp, not 60 lp. The multiplicity stays in MLT until Fold_Multiplicities is called.
    const float lp = Lp_Absorption_Factor(1, 1, d, 0.0f, 1.0f, 1.0f / d, 1);
    EXPECT_NEAR(R.REFS(r, 3, 1), lp * y[i], 1.0e-4f);
  }
  const std::vector<std::string> out = file_lines("x.out");
  EXPECT_TRUE(has_line(out, " => Reflections file name: r.hkl"));
  EXPECT_TRUE(has_line(out, " => The Number of Reflections read for phase 1 and pattern# 1 is: 4"));
}

TEST_F(ReflectionFiles, HeadersAndLayouts) {
  struct Case {
    std::string name;
    int jbt, irf, sol;
    std::vector<std::array<float, 3>> k;
    std::vector<std::string> lines;
    int count;
    std::function<void()> check;
  };
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const std::vector<Case> cases = {
      {"a '!' second line: the third is searched for ATZ", 0, 2, 0, {},
       {"t", "! ATZ: 7", "ATZ: 9.5", "1 0 0 6 1"}, 1,
       [] { EXPECT_FLOAT_EQ(at1(Phase_Flags, 1).ATZ, 9.5f); }},
      {"Irf 3 with a propagation vector: A and B, the indices shifted, just above smax dropped", 0, 3, 0,
       {{0.0f, 0.0f, 0.001f}},
       {"t", "s", count_line(1), "1 0.0 0.0 0.001", "2 0 0 1 6 9 9", "1 0 0 0 6 1.5 -2.5", "1 1 0 1 12 3 4"}, 2,
       [&R] {
         // The record (2 0 0) + k has s = sqrt(4 + 1e-6) / 8, just over 0.25, so it is dropped
         // although (2 0 0) itself would be kept. The fourth number of each record is the vector,
         // 0 meaning none, and the fifth the multiplicity.
         EXPECT_EQ(hkl(1), (std::array<int, 3>{1, 0, 0}));
         EXPECT_EQ(R.IHKL(1, 1), 0);
         EXPECT_FLOAT_EQ(R.ASFA(1, 1), 1.5f);
         EXPECT_FLOAT_EQ(R.BSFA(1, 1), -2.5f);
         EXPECT_EQ(hkl(2), (std::array<int, 3>{1, 1, 0}));
         EXPECT_EQ(R.IHKL(2, 1), 1);
         EXPECT_NEAR(R.REFS(2, 2, 1), std::sqrt(2.0f + 1.0e-6f) / a, 1.0e-6f);
         EXPECT_FLOAT_EQ(R.BSFA(2, 1), 4.0f);
       }},
      {"Irf -3 reads like 3", 0, -3, 0, {}, {"t", "s", "1 0 0 6 1.5 -2.5"}, 1,
       [&R] { EXPECT_FLOAT_EQ(R.BSFA(1, 1), -2.5f); }},
      {"a magnetic phase with two vectors and phase angles", 1, 1, 1, {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
       {"t", "s", count_line(2), "not used", "1 0.5 0 0", "2 0 0.5 0", "not used either", "1 0 0 1 2 0.25",
        "0 0 0 2 1 0.75"},
       2,
       [&R] {
         // (0 0 0) + k2 at s = 1/16, (1 0 0) + k1 at 3/16.
         EXPECT_EQ(hkl(1), (std::array<int, 3>{0, 0, 0}));
         // The file gives (1 0 0) + k1 first, so the sort reverses the records. Vector number,
         // multiplicity and phase angle must all move with their reflection.
         EXPECT_EQ(R.IHKL(1, 1), 2);
         EXPECT_FLOAT_EQ(R.Shift_Coefficient(1, 1), 0.75f);
         EXPECT_EQ(R.IHKL(2, 1), 1);
         EXPECT_EQ(R.MLT(2, 1), 2);
         EXPECT_FLOAT_EQ(R.Shift_Coefficient(2, 1), 0.25f);
         // Column 2 holds 1/d = 2s, here 0.375, while the range limit is in s.
         EXPECT_NEAR(R.REFS(2, 2, 1), 2.0f * 0.1875f, 1.0e-6f);
       }},
      {"profile matching with intensities: FF = Y w / (mult LP scale CORR)", 2, 2, 0, {}, {"t", "s", "1 0 0 6 12"}, 1,
       [&R] {
         // The 2 is the scale set by the fixture, so FF comes to 12 / (6 x 2 lp CORR) = 1 / (lp
         // CORR).
         const float lp = Lp_Absorption_Factor(1, 1, a, 0.0f, 1.0f, 1.0f / a, 1);
         EXPECT_NEAR(R.FF(1, 1), 12.0f / (6.0f * lp * 2.0f * R.CORR(1, 1)), 1.0e-5f);
       }},
      {"type -2 with intensities: FF = Y^2", -2, 2, 0, {}, {"t", "s", "1 0 0 6 12"}, 1,
       [&R] { EXPECT_FLOAT_EQ(R.FF(1, 1), 144.0f); }},
      {"type 3: FF = Y w / (mult LP CORR)", 3, 2, 0, {}, {"t", "s", "1 0 0 6 12"}, 1,
       [&R] {
         // The same record without the scale in the divisor: FF is 2 / (lp CORR), twice the value
         // for type 2.
         const float lp = Lp_Absorption_Factor(1, 1, a, 0.0f, 1.0f, 1.0f / a, 1);
         EXPECT_NEAR(R.FF(1, 1), 12.0f / (6.0f * lp * R.CORR(1, 1)), 1.0e-5f);
       }},
      {"a header and no reflection", 0, 2, 0, {}, {"t", "s"}, 0, [] {}},
      {"an index above 127 and (0 0 0) are skipped", 0, 2, 0, {}, {"t", "s", "200 0 0 6 1", "0 0 0 1 1", "1 0 0 6 1"},
       1, [] { EXPECT_TRUE(has_text(Recorded_Messages.screen, "(200 0 0) of line 3 of r.hkl skipped")); }},
  };
  // All cases share one fixture, so type, Sol, Irf and vectors are set again before each read. In
  // the last case (200 0 0) would lie beyond smax too; the message on the screen, not the count,
  // shows that the index was the reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at1(Phase_Flags, 1).Jbt = c.jbt;
    at1(Phase_Flags, 1).Sol = c.sol;
    Phase_Pattern(1, 1).Irf = c.irf;
    with_vectors(c.k);
    read(c.lines);
    EXPECT_EQ(count(), c.count);
    c.check();
  }
}

TEST_F(ReflectionFiles, TwoWavelengthsTakeTwoSlots) {
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Uni = 0;
  f.Thmin = 10.0f;
  f.Thmax = 80.0f;
  f.Lambda = {1.54056f, 1.54439f};
  f.Lambda_Weight = {1.0f, 0.5f};
  read({"t", "s", "1 0 0 6 10", "1 1 0 12 20"});
  ASSERT_EQ(count(), 4);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int r = 1; r <= 4; ++r) {
    const Reflection_Code code = Unpack_Reflection_Code(R.IREFS(r, 1));
    // The wavelength number in the code counts from 1, the array from 0.
    const float lambda = f.Lambda[static_cast<std::size_t>(code.wavelength - 1)];
    const std::array<int, 3>& h = code.hkl;
    // s is sin(theta) / lambda. For (1 0 0), s = 0.125 and lambda = 1.54056 give a sine of 0.19257
    // and 2theta of about 22.21 degrees.
    const double s = std::sqrt(static_cast<double>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])) / (2.0 * a);
    EXPECT_NEAR(R.REFS(r, 2, 1), 2.0 * std::asin(s * lambda) * 180.0 / 3.14159265358979, 1.0e-3) << r;
  }
  // The two lines of (1 0 0) lie closer together than (1 0 0) and (1 1 0), so the first two sorted
  // entries must be one reflection at both wavelengths.
  EXPECT_NE(Unpack_Reflection_Code(R.IREFS(1, 1)).wavelength, Unpack_Reflection_Code(R.IREFS(2, 1)).wavelength);
}

// A profile-matching record of intensities under two wavelengths: the entry
// at Lambda2 takes the intensity of its entry at Lambda1, as the refinement
// shares it out, so that a run started from the file its last run saved
// calculates the intensities that run ended with.
TEST_F(ReflectionFiles, TheSecondWavelengthOfAProfileMatchingRecordTakesTheIntensityOfTheFirst) {
  Pattern_Flags_Type& f = neutron_two_theta();
  f.Lambda = {1.54056f, 1.54439f};
  // The weight of 0.5 must not appear in FF, which has to be equal for both wavelengths.
  f.Lambda_Weight = {1.0f, 0.5f};
  at1(Phase_Flags, 1).Jbt = 2;
  read({"t", "s", "1 0 0 6 10", "1 1 0 12 20"});
  ASSERT_EQ(count(), 4);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int r = 1; r <= 4; ++r) {
    const Reflection_Code code = Unpack_Reflection_Code(R.IREFS(r, 1));
    // Scale M FF CORR of the entry at Lambda1 is the record's intensity.
    int first = 0;
    // Finds the entry with the same indices at wavelength 1; first stays 0 if there is none, which
    // the ASSERT below catches before it is used as an index.
    for (int s = 1; s <= 4; ++s) {
      const Reflection_Code other = Unpack_Reflection_Code(R.IREFS(s, 1));
      if (other.hkl == code.hkl && other.wavelength == 1) first = s;
    }
    ASSERT_GT(first, 0);
    const float y = code.hkl == std::array<int, 3>{1, 0, 0} ? 10.0f : 20.0f;
    // The leading 2 is the fixture's scale. MLT is a separate factor because the multiplicities
    // have not been folded into column 3 here.
    EXPECT_NEAR(2.0f * static_cast<float>(R.MLT(first, 1)) * R.REFS(first, 3, 1) * R.FF(first, 1) * R.CORR(first, 1), y,
                1.0e-4f * y);
    EXPECT_EQ(R.FF(r, 1), R.FF(first, 1)) << r;
  }
}

// A list read from a file keeps its reflections when the cell refines, each
// with the factor of its new position: Lorentz factor 1 / (2 sin^2 cos) of a
// neutron pattern times the file's intensity and the multiplicity, and the
// new 2theta. A phase of type 3, whose file gives integrated intensities,
// keeps the factor they were divided by, and so its peaks' areas.
TEST_F(ReflectionFiles, AListReadFromAFileTakesTheFactorsOfARefinedCell) {
  for (const int jbt : {0, 3}) {
    SCOPED_TRACE("Jbt " + std::to_string(jbt));
    at1(Phase_Flags, 1).Jbt = jbt;
    neutron_two_theta();
    // The previous pass left the cell at 4.02, so cell and metric slots go back to 4 before the
    // file is read.
    tlvr::crystal_metrics::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    for (int slot : {6, 7, 8}) Profile_Parameters.Profile_Value(1, slot, 1) = 1.0f / (a * a);
    read({"t", "s", "1 0 0 6 10", "1 1 0 12 20", "1 1 1 8 30"});
    ASSERT_EQ(count(), 3);
    // Folding puts the multiplicity into column 3. It comes before the factors are saved, so that
    // they can be compared with those of the rebuilt list.
    Fold_Multiplicities(1, 1);
    std::array<float, 3> read_factor{};
    for (int r = 1; r <= 3; ++r) read_factor[static_cast<std::size_t>(r - 1)] = Reflection_Arrays.REFS(r, 3, 1);
    constexpr float refined = 4.02f;
    tlvr::crystal_metrics::set_crystal_cell({refined, refined, refined}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1));
    // The metric slots follow the cell, so that the rebuild sees the same refined edge in both
    // places.
    for (int slot : {6, 7, 8}) Profile_Parameters.Profile_Value(1, slot, 1) = 1.0f / (refined * refined);
    Rebuild_Reflection_List(1);
    ASSERT_EQ(count(), 3);
    const Reflection_Arrays_Type& R = Reflection_Arrays;
    const std::array<float, 3> y = {10.0f, 20.0f, 30.0f};
    for (int r = 1; r <= 3; ++r) {
      SCOPED_TRACE(r);
      const std::array<int, 3> h = hkl(r);
      const double d = refined / std::sqrt(static_cast<double>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
      const double s = 1.5406 / (2.0 * d), c = std::sqrt(1.0 - s * s);
      EXPECT_NEAR(R.REFS(r, 2, 1), 2.0 * std::asin(s) * 180.0 / 3.14159265358979, 1.0e-4);
      // For (1 0 0) at 4.02, s = 1.5406 / 8.04 = 0.1916 and c = 0.9815, so 10 x 6 / (2 s s c) is
      // about 832.
      const double expected = y[static_cast<std::size_t>(r - 1)] * R.MLT(r, 1) / (2.0 * s * s * c);
      if (jbt == 0) {
        EXPECT_NEAR(R.REFS(r, 3, 1), expected, 2.0e-5 * expected);
      } else {
        // Compared exactly: for type 3 the factor is kept as it was, while the position checked
        // above still moves with the cell.
        EXPECT_EQ(R.REFS(r, 3, 1), read_factor[static_cast<std::size_t>(r - 1)]);
      }
    }
  }
}

TEST_F(ReflectionFiles, DamagedFilesStop) {
  expect_stop({"t", "s", "1 0 0 6 1", "1 x 0 6 1"}, " => Reflections file r.hkl, line 4: the reflection record does not read as numbers");
  expect_stop({"t"}, " => Reflections file r.hkl: the file ends in its header, before its second line");
  // A record may go on to the next line, so four numbers where five are needed are reported as the
  // end of the file, not as a bad number.
  expect_stop({"t", "s", "1 0 0 6"}, " => Reflections file r.hkl, line 3: the file ends inside a reflection record");
  with_vectors({{0.5f, 0.0f, 0.0f}});
  expect_stop({"t", "the header", count_line(2)}, " Wrong number of k-vectors!!", " => Header: the header");
  expect_stop({"t", "s", count_line(1), "1 0.5 0 0", "1 0 0 3 6 1"},
              " => Reflections file r.hkl, line 5: the propagation-vector number 3 is not one of the phase's 0 .. 1");
  // A vector that differs by 0.0001 or more only warns.
  read({"t", "s", count_line(1), "7 0.5 0.0002 0", "1 0 0 1 6 1"});
  // The last expect_stop cleared the screen before its own read, and 0.0002 against 0 exceeds the
  // tolerance, so the read goes through with this warning.
  EXPECT_TRUE(has_text(Recorded_Messages.screen, " Warning! difference between read and supplied K-vectors:"));
  // Without vectors the two-line header below is complete, and the stop comes from the missing
  // intensities.
  with_vectors({});
  at1(Phase_Flags, 1).Jbt = 3;
  Phase_Pattern(1, 1).Irf = 1;
  expect_stop({"t", "s"}, " => Phase 1 of type 3 needs intensities from its reflection file: Irf 1 gives none (use Irf 2)");
  at1(Phase_Flags, 1).Jbt = 0;
  // read() still writes an empty r.hkl, but the phase now names a file that does not exist, so
  // opening it is what fails.
  Phase_Pattern(1, 1).Hkl_File_Name = "missing.hkl";
  expect_stop({}, " => Error opening the file missing.hkl");
}

}  // namespace
