// The magnetic reflection list of the end of run and the .mstf file: the
// file names, the header lines as the file format has them, the merging of
// coinciding reflections, the threshold of the list, RF2 with excluded
// entries, and the interaction vector along and across Q.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr;
using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fs = std::filesystem;

struct Listed {
  std::array<int, 3> hkl;
  float position, d, ff, obs;
  int mult = 2;
  int k = 0;
  std::array<std::complex<float>, 3> M{};
  int wavelength = 1;
};

class MagneticReflectionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 200, 40, 10, 10};
    Allocate_Engine_Arrays();
    Profile_Parameters = Profile_Parameters_Type(1);
    Control_Code = "abc";
    Run_Flags.Nph = 12;
    Pattern_Slot(1).Thmin = 5.0f;
    Pattern_Slot(1).Thmax = 150.0f;
    for (int ph : {1, 12}) {
      at1(Phase_Commands, ph).Phase_Name = "MnO magnetic phase, a name longer than thirty characters";
      at1(Phase_Commands, ph).Save_Mag_Strf = true;
      const std::array<float, 6> cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
      for (int i = 0; i < 6; ++i) Profile_Parameters.Phase_Pattern_Cell(ph, i + 1, 1) = cell[static_cast<std::size_t>(i)];
      crystal_metrics::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, ph));
    }
    at1(Measured_Patterns, 1).Numor = 4711;
    at1(Measured_Patterns, 1).Tsamp = 1.5f;
  }

  void list(int phase, const std::vector<Listed>& reflections) {
    Reflection_Arrays_Type& R = Reflection_Arrays;
    for (std::size_t i = 0; i < reflections.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      const Listed& x = reflections[i];
      R.IREFS(r, 1) = *Pack_Reflection_Code(phase, x.wavelength, x.hkl);
      R.REFS(r, 2, 1) = x.position;
      R.REFS(r, 4, 1) = x.d;
      R.FF(r, 1) = x.ff;
      R.BSFA(r, 1) = x.obs;
      R.MLT(r, 1) = x.mult;
      R.IHKL(r, 1) = x.k;
      for (int c = 0; c < 3; ++c) R.Mhv(c + 1, r) = x.M[static_cast<std::size_t>(c)];
    }
    count = static_cast<int>(reflections.size());
    // One point of the pattern reaches every reflection listed: the last
    // cycle computed them all.
    at1(Measured_Patterns, 1).NPTS = 1;
    Pattern_Points.KR(1, 1) = 1 + static_cast<std::int64_t>(Dimension_Limits.MaxREFLX) * count;
  }

  Engine_Test_State state;
  Scratch_Directory dir;
  int count = 0;
};

// d of (h, k, l) in the cubic cell of 4 A.
float d_of(float h, float k, float l) { return 4.0f / std::sqrt(h * h + k * k + l * l); }

TEST_F(MagneticReflectionFiles, MstfFileNamesAndHeaderLines) {
  list(1, {{{1, 1, 1}, 30.0f, d_of(1, 1, 1), 2.0f, 2.1f}});
  Write_Mstf_File(1, count, 1);
  list(12, {{{1, 1, 1}, 30.0f, d_of(1, 1, 1), 2.0f, 2.1f}});
  Write_Mstf_File(1, count, 12);
  EXPECT_TRUE(fs::exists("abc_ph1.mstf"));
  EXPECT_TRUE(fs::exists("abc_ph12.mstf"));
  EXPECT_TRUE(fs::exists("abc1.hkl"));
  const std::vector<std::string> lines = file_lines("abc_ph1.mstf");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "   Magnetic structure factor and Magnetic Interaction vector from Pradex  ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].size(), 191u);
  EXPECT_EQ(lines[4].size(), 205u);
  EXPECT_EQ(lines[4].substr(lines[4].size() - 29), "        MpIz        d-spacing");
  // A code with blanks gives a name without them; only pattern 1 writes it.
  Control_Code = "my run";
  Write_Mstf_File(1, count, 12);
  EXPECT_TRUE(fs::exists("myrun_ph12.mstf"));
  fs::remove("abc_ph12.mstf");
  Control_Code = "abc";
  at1(Phase_Commands, 12).Save_Mag_Strf = false;
  Write_Mstf_File(1, count, 12);
  EXPECT_FALSE(fs::exists("abc_ph12.mstf"));
}

TEST_F(MagneticReflectionFiles, CoincidingReflectionsMergeWithinOneTenthPerCent) {
  list(1, {{{1, 0, 0}, 20.0f, d_of(1, 0, 0), 5.000f, 4.0f},
           {{0, 1, 0}, 20.0f, d_of(1, 0, 0), 5.004f, 4.5f},
           {{1, 1, 0}, 30.0f, d_of(1, 1, 0), 5.000f, 5.0f},
           {{1, 0, 1}, 30.0f, d_of(1, 1, 0), 5.010f, 5.0f},
           {{2, 0, 0}, 40.0f, d_of(2, 0, 0), 0.0005f, 0.0f},  // below the threshold of the list
           {{2, 1, 0}, 170.0f, d_of(2, 1, 0), 1.0f, 3.0f}}); // beyond Thmax
  at1(Phase_Commands, 1).Phase_Name = "Mn";
  Write_Mstf_File(1, count, 1);
  const std::vector<std::string> lines = file_lines("abc1.hkl");
  ASSERT_EQ(lines.size(), 7u) << lines.size();
  EXPECT_EQ(lines[0], "! Phase No:   1 Mn" + std::string(28, ' '));
  // RF2 over the entries not excluded: |10.004 - 8.5| + |5.010 - 5| + |5 - 5|.
  const double rf2 = 100.0 * (1.504 + 0.010) / 18.5;
  EXPECT_EQ(lines[1], fortran_io::fmt("(2I8,F8.2,A,F6.2)", 4, 4711, 1.5f, " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ",
                                      static_cast<float>(rf2)));
  EXPECT_EQ(lines[2], "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing  Wl");
  // The first pair merges (the member with the larger FF first), Mult 2 x 2.
  EXPECT_EQ(lines[3], fortran_io::fmt("(3I4,I5,2F14.3,F12.5,I4,3X,A)", std::array<int, 3>{1, 0, 0}, 4, 8.5f, 10.004f,
                                      d_of(1, 0, 0), 1, std::string(17, ' ')));
  EXPECT_EQ(lines[4].substr(0, 17), "   1   0   1    2");
  EXPECT_EQ(lines[5].substr(0, 17), "   1   1   0    2");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 17), "Excluded from RF2");
  // The reflection below the threshold is in the .mstf file.
  EXPECT_EQ(file_lines("abc_ph1.mstf").size(), 5u + 6u);
}

// A reflection listed at both wavelengths stands in two entries, each with
// the wavelength it is of, and every column reads as a number.
TEST_F(MagneticReflectionFiles, EachEntrySaysWhichWavelengthItIsOf) {
  for (const int nvk : {0, 1}) {
    SCOPED_TRACE(nvk);
    at1(Phase_Flags, 1).Nvk = nvk;
    at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
    list(1, {{{1, 1, 0}, 30.0f, d_of(1, 1, 0), 5.0f, 5.5f, 2, nvk, {}, 1},
             {{1, 1, 0}, 30.1f, d_of(1, 1, 0), 5.0f, 2.5f, 2, nvk, {}, 2}});
    Write_Mstf_File(1, 2, 1);
    const std::vector<std::string> lines = file_lines("abc1.hkl");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 3].ends_with("d-spacing  Wl")) << lines[lines.size() - 3];
    for (std::size_t i = lines.size() - 2, wavelength = 1; i < lines.size(); ++i, ++wavelength) {
      std::istringstream row(lines[i]);
      std::vector<double> values;
      for (double v; row >> v;) values.push_back(v);
      ASSERT_EQ(values.size(), nvk == 0 ? 8u : 12u) << lines[i];
      EXPECT_EQ(values.back(), static_cast<double>(wavelength)) << lines[i];
      EXPECT_EQ(values[nvk == 0 ? 4 : 5], wavelength == 1 ? 5.5 : 2.5) << lines[i];
    }
  }
}

TEST_F(MagneticReflectionFiles, AllEntriesExcludedGiveRf2Zero) {
  Pattern_Slot(1).Nex = 1;
  Background_Points.Excluded_Low(1, 1) = 10.0f;
  Background_Points.Excluded_High(1, 1) = 30.0f;
  Global_Parameters.Global_Value(1, 1) = 0.5f;  // the zero moves 29.5 to 30.0, a limit
  list(1, {{{1, 1, 1}, 4.5f, d_of(1, 1, 1), 2.0f, 1.0f}, {{1, 0, 0}, 15.0f, d_of(1, 0, 0), 3.0f, 1.0f},
           {{1, 1, 0}, 29.5f, d_of(1, 1, 0), 2.0f, 1.0f}});
  Write_Mstf_File(1, count, 1);
  const std::vector<std::string> lines = file_lines("abc1.hkl");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[1].find(" RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00"), std::string::npos) << lines[1];
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(lines[i].substr(lines[i].size() - 17), "Excluded from RF2") << i;
}

TEST_F(MagneticReflectionFiles, InteractionVectorAlongAndAcrossTheScatteringVector) {
  at1(Phase_Flags, 1).Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
  const float d = d_of(1, 0, 0.5f);
  // M along Q = (1, 0, 1/2) in the cubic cell, and M along b, across it.
  list(1, {{{1, 0, 0}, 20.0f, d, 2.0f, 2.0f, 2, 1, {std::complex<float>(2.0f, 1.0f), 0.0f, std::complex<float>(1.0f, 0.5f)}},
           {{1, 0, 0}, 25.0f, d, 2.0f, 2.0f, 2, 1, {0.0f, std::complex<float>(3.0f, -1.0f), 0.0f}}});
  Write_Mstf_File(1, count, 1);
  const std::vector<std::string> lines = file_lines("abc_ph1.mstf");
  ASSERT_EQ(lines.size(), 7u);
  auto numbers = [](const std::string& line) {
    std::vector<double> v;
    std::size_t at = 0;
    while (at < line.size()) {
      std::size_t used = 0;
      try {
        v.push_back(std::stod(line.substr(at), &used));
      } catch (...) {
        break;
      }
      at += used;
    }
    return v;
  };
  const std::vector<double> along = numbers(lines[5]), across = numbers(lines[6]);
  ASSERT_EQ(along.size(), 20u);
  EXPECT_EQ(along[3], 1.0);  // n
  EXPECT_DOUBLE_EQ(along[6], 0.5);
  for (std::size_t i = 13; i < 19; ++i) EXPECT_NEAR(along[i], 0.0, 1e-5) << i;
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(across[13 + i], across[7 + i], 1e-5) << i;
  EXPECT_NEAR(along[19], d, 1e-5);
  // The list of a phase with vectors.
  const std::vector<std::string> hkl = file_lines("abc1.hkl");
  ASSERT_EQ(hkl.size(), 8u);
  EXPECT_EQ(hkl[2], " Number of propagation vectors:  1");
  EXPECT_EQ(hkl[3], "          Kx        Ky        Kz ");
  EXPECT_EQ(hkl[4], "  1     0.00000   0.00000   0.50000");
  EXPECT_EQ(hkl[5], "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing  Wl");
  EXPECT_EQ(hkl[6].substr(0, 21), "   1   0   0   1    2");
}

TEST_F(MagneticReflectionFiles, UnopenableMstfFileIsReportedAndTheListWritten) {
  fs::create_directory("abc_ph1.mstf");  // a directory takes the name
  list(1, {{{1, 1, 1}, 30.0f, d_of(1, 1, 1), 2.0f, 2.1f}});
  Write_Mstf_File(1, count, 1);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "Error opening the file: abc_ph1.mstf"));
  EXPECT_EQ(file_lines("abc1.hkl").size(), 4u);
}

}  // namespace
