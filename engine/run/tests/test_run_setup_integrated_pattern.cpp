// Patterns of integrated intensities read from their control-file block and
// set up: the files, the range, the incident spectrum (a histogram file read
// into the pattern, points of the control file with their wavelength range),
// the absorption and the detector efficiency.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// Pattern g reads its Laue block from `lines`.
void read_block(int g, int job, const std::vector<std::string>& lines) {
  // Patterns 1 and 2 go through the same file name and unit 1 one after the other, so the unit has
  // to be closed before the next call. A failed ASSERT here returns from this helper only; the
  // calling test runs on into the set-up.
  Pattern_Slot(g).Uni = 10;
  Pattern_Slot(g).Job = job;
  write_file("block.pcr", lines);
  ASSERT_EQ(fio::open_unit(1, "block.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
  // The line reader is started afresh once the unit is open and before the first line of the block
  // is asked for.
  detail::Start_Line_Reader();
  Read_Laue_Pattern_Lines(g);
  fio::close_unit(1);
  // The status is looked at after the unit is closed, so a block that could not be read still
  // leaves unit 1 free.
  ASSERT_EQ(tlvr::string_utilities::findfmt_status, 0) << g;
}

// Gives the n lines below the first line equal to `line`, or an empty vector when that line is
// absent or fewer than n lines follow it. Callers therefore see a missing echo as a mismatch or a
// wrong size.
std::vector<std::string> lines_after(const std::vector<std::string>& lines, const std::string& line, std::size_t n) {
  const auto at = std::find(lines.begin(), lines.end(), line);
  // The distance to the end counts the found line itself. With the heading at index 2 of five
  // lines the distance is 3: n = 2 passes and returns indices 3 and 4, n = 3 gives an empty
  // result.
  if (at == lines.end() || lines.end() - at <= static_cast<long>(n)) return {};
  return std::vector<std::string>(at + 1, at + 1 + static_cast<long>(n));
}

// Job 0 with the models 1 1 1: the spectrum takes coefficient rows and an A, B, C, D row, and the
// listing must carry the polarisation line that is absent for the patterns of job 1.
TEST(SetupIntegratedPattern, LaueBlockWithChebyshevSpectrum) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  write_file("laue1.int");
  // The last number of the header, the indexing width, is 0.0, while the listing is expected to
  // show 0.01000: a zero width is replaced by a default. The range 0.05 to 0.80 is echoed as
  // given.
  std::vector<std::string> block = {"   1   1   1   1   0.05  0.80  0.0", "laue1.int", "  0.5  2.5  1.0"};
  for (int r = 0; r < 10; ++r) block.push_back(" 0.1 0.2 0.3 0.4 0.5 0.6");
  block.insert(block.end(), {" 1 2 3 4", " 0 11 0 0"});
  for (int r = 0; r < 4; ++r) block.push_back(" 0 0 0 0 0 0");
  block.insert(block.end(), {" 0.9 1 1 1 1 1", " 1 1 1 1 1 1"});
  read_block(1, 0, block);
  Set_Up_Integrated_Intensity_Pattern(1);
  const std::vector<std::string> lines = listing_of(dir);
  EXPECT_TRUE(has_line(lines, " => Number of Integrated intensity files to be read:    1"));
  EXPECT_TRUE(has_line(lines, "      -> File #   1:laue1.int"));
  EXPECT_TRUE(has_line(lines, " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.80000 reciprocal angstroms"));
  EXPECT_TRUE(has_line(lines, " => The width for indexing is Delta(sinTheta/Lambda):   0.01000 reciprocal angstroms"));
  EXPECT_EQ(lines_after(lines, "           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)", 1),
            std::vector<std::string>{"             0.50000             2.50000             1.00000"});
  // Rows of coefficients and rows of codes alternate in the listing, hence the step of two below.
  // The row at index 20 is fetched as well but not compared.
  const std::vector<std::string> chebyshev = lines_after(lines, " -> Chebychev coefficients and refinement codes:  ", 21);
  ASSERT_EQ(chebyshev.size(), 21u);
  for (std::size_t i = 0; i < 20; i += 2) {
    EXPECT_EQ(chebyshev[i], "     0.10000     0.20000     0.30000     0.40000     0.50000     0.60000");
    EXPECT_EQ(chebyshev[i + 1], "        0.00        0.00        0.00        0.00        0.00        0.00");
  }
  EXPECT_EQ(lines_after(lines, " -> A, B, C, D coefficients (exponential) and codes", 2),
            (std::vector<std::string>{"     1.00000     2.00000     3.00000     4.00000", "        0.00       11.00        0.00        0.00"}));
  EXPECT_TRUE(has_line(lines, " -> The First coefficient is the synchrotron polarisation: rho "));
  EXPECT_TRUE(has_line(lines, "     0.90000     1.00000     1.00000     1.00000     1.00000     1.00000"));
}

TEST(SetupIntegratedPattern, HistogramFilesOfTwoPatterns) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(2, 2);
  write_file("s1.int");
  write_file("s2.int");
  // Only lines that start with numbers count as points. The title, the XY line, the indented
  // comment and the text between 0.6 and 0.8 are passed over, which leaves three points; the text
  // does not end the reading.
  write_file("flux1.dat", {"TIT  flux of the first pattern", "XY", "   ! wavelength  flux", "0.6 100", "a line of text",
                           "  0.8  200", "1.0 150"});
  write_file("flux2.dat", {"! longer", "0.5 10", "0.6 20", "0.7 30", "0.8 40", "0.9 50"});
  // Absorption model 2 and efficiency model 1 each take a pair of lines, values and then codes, in
  // this order after the histogram. Pattern 2 has 0 for both models, so its block ends with the
  // file name.
  read_block(1, 1, {"2 2 2 1 0.0 0.7 0.01", "s1.int", "s2.int", "W_HISTOGRAM flux1.dat", " 1 2 3 4 5 6", " 1 0 0 0 0 0",
                    " 1 1 1 1 1 1", " 1 1 1 1 1 1"});
  read_block(2, 1, {"1 2 0 0 0.0 0.7 0.01", "s1.int", "W_HISTOGRAM   flux2.dat"});
  Set_Up_Integrated_Intensity_Pattern(1);
  Set_Up_Integrated_Intensity_Pattern(2);
  const Laue_Pattern_Type& one = at1(Laue_Patterns, 1);
  const Laue_Pattern_Type& two = at1(Laue_Patterns, 2);
  EXPECT_EQ(one.Histogram_Points, 3);
  EXPECT_EQ(one.Histogram_Lambda, (std::vector<float>{0.6f, 0.8f, 1.0f}));
  // BK is indexed by point and pattern. Pattern 1 is checked after pattern 2 has been set up too,
  // so a longer second histogram that spilled into the first column would show here.
  EXPECT_FLOAT_EQ(Pattern_Points.BK(2, 1), 200.0f);
  // 0.8 is the middle of 0.6 and 1.0 and also the wavelength of the highest flux. The test with
  // control-file points separates the two: there the middle, 0.9, is expected although the flux
  // peaks at 1.3.
  EXPECT_FLOAT_EQ(one.Lambda_norm, 0.8f);
  EXPECT_EQ(two.Histogram_Points, 5);
  EXPECT_FLOAT_EQ(Pattern_Points.BK(5, 2), 50.0f);
  EXPECT_FLOAT_EQ(two.Lambda_min, 0.5f);
  EXPECT_FLOAT_EQ(two.Lambda_max, 0.9f);
  const std::vector<std::string> lines = listing_of(dir);
  EXPECT_TRUE(has_line(lines, "      -> File #   2:s2.int"));
  EXPECT_TRUE(has_line(lines, "    The histogram is stored in file: flux1.dat"));
  EXPECT_TRUE(has_line(lines, "    It contains     3 points between Lambda_min =   0.60000 and lambda_max =   1.00000 angstroms"));
  EXPECT_TRUE(has_line(lines, "    It contains     5 points between Lambda_min =   0.50000 and lambda_max =   0.90000 angstroms"));
  EXPECT_EQ(lines_after(lines, " =>  Absorption Coefficients for pseudo-spherical correction ", 2),
            (std::vector<std::string>{"     1.00000     2.00000     3.00000     4.00000     5.00000     6.00000",
                                      "        1.00        0.00        0.00        0.00        0.00        0.00"}));
  // Neutrons: no polarisation line; pattern 2 has neither model.
  EXPECT_TRUE(has_line(lines, " => Detector Efficiency correction coefficients and codes"));
  EXPECT_FALSE(has_text(lines, "synchrotron polarisation"));
  EXPECT_TRUE(has_line(lines, " => No absorption correction (Transmission factor A=1)"));
  EXPECT_TRUE(has_line(lines, " => No Efficiency correction (just use 1/cos(Nu))"));
}

TEST(SetupIntegratedPattern, HistogramOfTheControlFileAndModelsWithoutLines) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  write_file("a.int");
  // The 5 in second place goes with the five points that follow, each a wavelength, a flux and a
  // code. The block ends with the last point, so models 3 and 2 must not ask for lines of their
  // own.
  read_block(1, 0, {"1 5 3 2 0.0 0.7 0.01", "a.int", "0.5 10 11", "0.6 20 0", "0.7 30 0", "0.8 40 0", "1.3 50 21"});
  Set_Up_Integrated_Intensity_Pattern(1);
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, 1);
  EXPECT_FLOAT_EQ(laue.Lambda_min, 0.5f);
  EXPECT_FLOAT_EQ(laue.Lambda_max, 1.3f);
  EXPECT_FLOAT_EQ(laue.Lambda_norm, 0.9f);
  const std::vector<std::string> lines = listing_of(dir);
  const std::vector<std::string> points = lines_after(lines, "    Wavelength       Flux             Code ", 5);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[0], "        0.50000       10.00000          11.00");
  EXPECT_EQ(points[4], "        1.30000       50.00000          21.00");
  // The last point must also be the last line of the whole listing, which catches any output after
  // the points, whatever its wording.
  EXPECT_EQ(lines.back(), points[4]);
  // Absorption model 3 and efficiency model 2 write nothing of their own.
  EXPECT_FALSE(has_text(lines, "absorption correction"));
  EXPECT_FALSE(has_text(lines, "Efficiency correction"));
  EXPECT_FALSE(has_text(lines, "Absorption Coefficients"));
}

TEST(SetupIntegratedPattern, AHistogramFileWithoutDataStops) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  write_file("a.int");
  write_file("empty.dat", {"TIT nothing", "! no data", "XY"});
  // The block itself is well formed, so read_block passes; the stop has to come from the set-up,
  // when the named file yields no point.
  read_block(1, 1, {"1 2 0 0 0.0 0.7 0.01", "a.int", "W_HISTOGRAM empty.dat"});
  EXPECT_THROW(Set_Up_Integrated_Intensity_Pattern(1), Program_Stop);
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  // The message must name the histogram file, so that a user can tell which one has no data.
  EXPECT_NE(Recorded_Messages.boxes.back().text.find("empty.dat"), std::string::npos);
}

}  // namespace
