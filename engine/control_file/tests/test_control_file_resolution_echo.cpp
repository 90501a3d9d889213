// The resolution echo: the head lines and the block of each kind of pattern
// written to the run's listing, and the time-of-flight coefficients that a
// lookup table replaces set to 0.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <string>
#include <vector>

#include "control_file_test_files.h"

namespace {

using namespace control_file_tests;

using ResolutionEcho = Control_File_Test;

// The listing that the echo of pattern 1 writes after a reading of the file.
std::vector<std::string> echo_of(const Single_Flags& flags, const std::vector<std::string>& block) {
  write_resolution_file("inst.irf", block);
  Single_File file;
  file.flags = flags;
  file.after_flags = {"inst.irf"};
  // EXPECT is used because ASSERT returns without a value and does not compile in a function that
  // returns the listing. A failed reading is therefore reported, and the echo still runs.
  EXPECT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  // Replacing the file matters when a test calls this twice: the second listing must not hold
  // lines of the first.
  EXPECT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  Echo_Resolution(1);
  // The unit is closed before the file is read back, so that the whole listing is on disk.
  fio::close_unit(7);
  return file_lines("x.out");
}

// These five lines open the echo of every kind of pattern tested here. The I4 format right-aligns
// each number in four columns, so resolution 5 is written as three blanks and a 5.
const std::vector<std::string> head(int res, int npr) {
  return {" => Instrumental Resolution read from file: inst.irf", " => Title of data: Instrument of the tests", "",
          " => The resolution function is IRESOL:" + fio::fmt("(I4)", res) + " for profile function #" +
              fio::fmt("(I4)", npr),
          "    Input resolution parameters:"};
}

TEST_F(ResolutionEcho, ConstantWavelengthAndEnergy) {
  std::vector<std::string> expected = head(1, 5);
  // The two rows are equal because the block has one parameter line followed by a keyword, and the
  // second wavelength then takes the values of the first.
  append(expected, {"", "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst",
                    "    0.01000   -0.02000    0.03000    0.10000    0.20000    0.00000",
                    "    0.01000   -0.02000    0.03000    0.10000    0.20000    0.00000", ""});
  EXPECT_EQ(echo_of({.Res = 1}, {"  0.01  -0.02  0.03  0.1  0.2  0.0", "JOBT XRAY"}), expected);

  expected = head(4, 5);
  // The listing puts the zero first, while the S2ENRG line gives it last: 6.2 0.01 0.5 is echoed
  // as 0.5, 6.2, 0.01.
  append(expected, {" => The resolution function is for Energy Dispersive mode",
                    " =>    Zero-inst:    0.50000 |",
                    " =>    StE1-inst:    6.20000  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2",
                    " =>    StE2-inst:    0.01000 |", "", "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW", "",
                    "     10.0000        0.100000       0.010000", " "});
  EXPECT_EQ(echo_of({.Res = 4, .Uni = 2}, {"S2ENRG 6.2 0.01 0.5", "1", "10 0.1 0.01"}), expected);
}

TEST_F(ResolutionEcho, TimeOfFlightTablesReplaceTheirCoefficients) {
  // The block gives sigma and gamma twice, as coefficients and as a table, but alpha and beta only
  // as coefficients.
  const std::vector<std::string> block = {"SIGMA 1 2 3", "GAMMA 4 5 6", "ALFBE 0.1 0.2 0.3 0.4", "TOFRG 1000 2 20000",
                                          "LISTSIGGAM 2", "1.0 10.0 1.0", "2.0 20.0 2.0", "END"};
  std::vector<std::string> expected = head(5, 9);
  // The coefficients are printed with the values read, 1 2 3 and 4 5 6, and set to zero only
  // afterwards. The order matters: the listing is the place where they can still be seen.
  append(expected, {"", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i",
                    "       0.00000       0.00000       0.00000       0.00000", "",
                    "        Sig2_i        Sig1_i        Sig0_i", "       1.00000       2.00000       3.00000", "",
                    "      Gamma2_i      Gamma1_i      Gamma0_i", "       4.00000       5.00000       6.00000", "",
                    "      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
                    "          d-spacing          Sigma            Gamma",
                    "            1.00000       10.000000        1.000000",
                    "            2.00000       20.000000        2.000000", " ",
                    "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ",
                    "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  "
                    "values for each reflection",
                    "", "  => Time of flight limited to the range: [     1000.00 ,     20000.00] microseconds"});
  EXPECT_EQ(echo_of({.Job = -1, .Npr = 9, .Res = 5, .Uni = 1}, block), expected);
  const Resolution_Table_Type& r = Resolution_Table;
  // One sum covers both fields: a coefficient left in place would make it 3, 4 or 7.
  EXPECT_EQ(at1(r.Sig0_i, 1) + at1(r.Gamma2_i, 1), 0.0f);
  // No table replaces alpha and beta, so their coefficients survive the echo.
  EXPECT_EQ(at1(r.Beta1_i, 1), 0.4f);

  // Profile 7 keeps its coefficients.
  echo_of({.Job = -1, .Npr = 7, .Res = 5, .Uni = 1}, block);
  // The reference r still names the global table, which now holds the second reading.
  EXPECT_EQ(at1(r.Sig0_i, 1), 3.0f);
}

TEST_F(ResolutionEcho, ThreeKindsOfPatternInOneFile) {
  // A constant-wavelength X-ray pattern with an analytic resolution, a
  // time-of-flight pattern with a sigma and gamma table, an energy-dispersive
  // pattern without a resolution file.
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) write_file(name);
  write_resolution_file("cw.irf", {"WAVE 1.5406 1.5444 0.5", "  0.01  -0.02  0.03  0.1  0.2  0.0"});
  write_resolution_file("tof.irf", {"TWOTH 145.0", "D2TOF 6000.0 -2.0 5.0", "LISTSIGGAM 2", "1.0 10.0 1.0",
                                    "2.0 20.0 2.0", "END"});
  Multi_File file;
  file.npatt = npatt_line(3, "1   1   1");
  file.weights = "W_PAT  1.0  1.0  1.0";
  file.patterns = {Pattern_Lines{.Job = 0, .Res = 1},
                   Pattern_Lines{.Job = -1, .Npr = 9, .Res = 5, .Uni = 1, .data_file = "b.dat"},
                   Pattern_Lines{.Job = 0, .Npr = 5, .Uni = 2, .data_file = "c.dat"}};
  // Two names serve three patterns, because a pattern with resolution 0 takes none. The names
  // follow the order of the patterns that need one.
  file.after_names = {"cw.irf", "tof.irf"};
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  ASSERT_FALSE(Error_Flag) << Error_Message;
  const Resolution_Table_Type& r = Resolution_Table;
  // The single parameter line also fills the second wavelength, here where the file ends right
  // after it.
  EXPECT_EQ(r.W_inst(2, 1), 0.03f);
  EXPECT_TRUE(at1(r.IRF_Wave, 1));
  EXPECT_TRUE(at1(r.IRF_SigGam_Table, 2));
  EXPECT_EQ(at1(r.Zero_i, 2), 5.0f);
  EXPECT_NEAR(at1(Global_Parameters.Bank_Angle, 2), 145.0f, 1e-4f);
  EXPECT_EQ(at1(Global_Parameters.Effective_Dtt1, 2), 6000.0f);
  // Pattern 3 has no resolution file, so its value comes from the control file: 12.398419 / 1.5406
  // is about 8.048. Pattern 2 has the 6000 of its D2TOF line.
  EXPECT_NEAR(at1(Global_Parameters.Effective_Dtt1, 3), 12.398419f / 1.5406f, 1e-3f);
  EXPECT_EQ(Pattern_Slot(2).Npr, 9);
  EXPECT_EQ(Pattern_Slot(3).Res, 0);

  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  Echo_Resolution(1);
  Echo_Resolution(2);
  fio::close_unit(7);
  const std::vector<std::string> listing = file_lines("x.out");
  ASSERT_GE(listing.size(), 10u);
  EXPECT_EQ(listing[0], " => Instrumental Resolution read from file: cw.irf");
  // The second block is searched for by its first line, so the test does not depend on the length
  // of the first block.
  const auto tof_head = std::find(listing.begin(), listing.end(), " => Instrumental Resolution read from file: tof.irf");
  ASSERT_NE(tof_head, listing.end());
  // Seven lines on from the file name come the values: four more head lines, a blank and the
  // column names lie between. The columns are Dtt1, Dtt2, bank angle and zero, so the zero that
  // D2TOF gives third is printed last.
  EXPECT_EQ(*(tof_head + 7), "    6000.00000      -2.00000     145.00000       5.00000");
  EXPECT_EQ(at1(r.Sig0_i, 2), 0.0f);
}

}  // namespace
