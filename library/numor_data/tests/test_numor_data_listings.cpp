// Detector frames laid out as images, and the listings of numors and of
// numor-information records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;

namespace {

using Lines = std::vector<std::string>;

// Checks how detector frames are turned into images and what the listing routines write, line by
// line. The records are built in memory by frames_of and powder_numor, so each expected value can
// be worked out by hand. The listed helper runs a print routine on a redirected unit and returns
// its text as lines, which are compared whole or by index from 0. Image_From_Frame and the crystal
// listing also depend on the shared Current_Instrm, which SetUp resets before each test, and
// refusals are reported through the shared err_numor.
class Listings : public numor_test::Numor_Test {
 protected:
  void SetUp() override {
    Numor_Test::SetUp();
    Current_Instrm = Instrument_Setup_Type{};
  }
};

// A blank line inside the text is kept as an entry, but the newline that ends the last line adds
// none, so the sizes checked below are true line counts.
Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a listing routine writes on a unit of its own.
template <class Print>
Lines listed(Print print) {
  constexpr int unit = 73;
  // The redirect has to exist before print runs and is read while still alive; it is local, so
  // each call collects only its own listing.
  tlvr::fortran_io::Unit_Redirect out(unit);
  print(unit);
  return lines_of(out.output());
}

// A frame record of `frames` frames counting k + 10 (j - 1) in pixel k.
Crystal_Scan_Type frames_of(int pixels, int frames) {
  Crystal_Scan_Type s;
  s.numor = 77;
  s.n_pixels = pixels;
  s.n_frames = frames;
  s.counts.allocate(pixels, frames);
  for (int j = 1; j <= frames; ++j)
    for (int k = 1; k <= pixels; ++k) s.counts(k, j) = static_cast<float>(k + 10 * (j - 1));
  return s;
}

// Nearly every header field has a value of its own, so a listing that picks the wrong field shows
// up. The counts are k + 0.5, a tie for rounding that float holds exactly, and are the same in
// each frame.
Powder_Scan_Type powder_numor(int pixels, int frames) {
  Powder_Scan_Type s;
  s.numor = 12345;
  s.instrument = "KW3";
  s.title = "silicon";
  s.scan_type = "2theta";
  s.scan = {10.0f, 0.1f, 160.0f};
  s.monitor = 1000.0f;
  s.time = 60.5f;
  s.conditions = {300.0f, 299.5f, 301.25f, 1.5f, -0.5f};
  s.angles = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  s.n_pixels = pixels;
  s.n_frames = frames;
  s.counts.allocate(pixels, frames);
  for (int j = 1; j <= frames; ++j)
    for (int k = 1; k <= pixels; ++k) s.counts(k, j) = static_cast<float>(k) + 0.5f;
  return s;
}

}  // namespace

TEST_F(Listings, FramesBecomeImagesInEachOrientation) {
  Current_Instrm.horiz_pxel = 3;
  Current_Instrm.vert_pxel = 2;
  Current_Instrm.det_alphas.allocate(3, 2, 2.0f);
  const Crystal_Scan_Type scan = frames_of(6, 2);
  // Frame 2 of 6 pixels holds 11 to 16, laid on a 3 by 2 detector. Orientation 3 runs through the
  // columns fastest and the rows backwards: image(1, 1) is pixel 2 * (3 - 1) + 1 = 5, which holds
  // 15. Orientation 4 reverses the whole frame.
  struct Case {
    int orientation;
    bool alphas;
    std::vector<float> image;  // by columns: image(1..3, 1), image(1..3, 2)
  };
  // With efficiencies each cell is multiplied by 2, so 16 becomes 32. Orientations 0 and 7 copy no
  // pixels and raise no error, but the multiplication still takes place: the initial -1 becomes
  // -2.
  const Case cases[] = {
      {1, false, {11, 12, 13, 14, 15, 16}},  {2, false, {11, 12, 13, 14, 15, 16}},
      {3, false, {15, 13, 11, 16, 14, 12}},  {4, false, {16, 15, 14, 13, 12, 11}},
      {4, true, {32, 30, 28, 26, 24, 22}},   {0, false, {-1, -1, -1, -1, -1, -1}},
      {0, true, {-2, -2, -2, -2, -2, -2}},   {7, false, {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    Frame_Array image;
    // The fill of -1 occurs in no frame, so a cell that was not written can be told apart.
    image.allocate(3, 2, -1.0f);
    Image_From_Frame(2, c.orientation, scan, image, c.alphas);
    EXPECT_FALSE(err_numor) << err_numor_message;
    EXPECT_EQ(image.data, c.image) << c.orientation << " " << c.alphas;
  }

  // Images, frames or efficiencies that do not fit the detector are refused.
  struct Refused {
    const char* what;
    int frame, rows, columns, pixels;
    bool alphas;
  };
  // The image must match the detector exactly, since a larger one is refused as well. Frames count
  // from 1 and the records have two, so 0 and 3 are both out of range; 5 pixels cannot fill 3 * 2
  // = 6 cells.
  const Refused refused[] = {
      {"image too small", 1, 2, 2, 6, false}, {"image too large", 1, 3, 3, 6, false},
      {"frame beyond", 3, 3, 2, 6, false},    {"frame 0", 0, 3, 2, 6, false},
      {"too few pixels", 1, 3, 2, 5, false},
  };
  for (const Refused& r : refused) {
    // Clears the flag left by the previous case, which would otherwise satisfy the check for this
    // one.
    Init_Err_Numor();
    Frame_Array image;
    image.allocate(r.rows, r.columns, -1.0f);
    Image_From_Frame(r.frame, 1, frames_of(r.pixels, 2), image, r.alphas);
    EXPECT_TRUE(err_numor) << r.what;
    // A refusal comes before the first write, so the image keeps its fill.
    EXPECT_EQ(image.data, std::vector<float>(image.data.size(), -1.0f)) << r.what;
  }
  Init_Err_Numor();
  // Efficiencies of 2 by 3 have the same six values as the 3 by 2 detector, so this is refused for
  // its shape and not its size.
  Current_Instrm.det_alphas.allocate(2, 3, 1.0f);
  Frame_Array image;
  image.allocate(3, 2, -1.0f);
  Image_From_Frame(1, 1, scan, image, true);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(image.data, std::vector<float>(6, -1.0f));
}

TEST_F(Listings, PowderNumors) {
  const Powder_Scan_Type scan = powder_numor(25, 2);
  const Lines short_listing = listed([&](int u) { Print_Powder_Scan(scan, u); });
  const std::string rule = " " + std::string(75, '-');
  // The short listing leaves out the angles and the fourth condition, 1.5; the magnetic field is
  // the fifth, -0.5.
  const Lines expected{rule,
                       " ---  Header Information about the NUMOR:  12345 of instrument KW3",
                       rule,
                       " ",
                       "         HEADER: ",
                       "          TITLE: silicon",
                       "      INTRUMENT: KW3",
                       "      SCAN_TYPE: 2theta",
                       "     SCAN_START:         10.000",
                       "     SCAN_STEP :          0.100",
                       "      MONITOR:       1000.000",
                       "    TIME(seg):         60.500",
                       "    Temp-SETPNT:        300.000 Kelvin",
                       "    Temp-REGUL.:        299.500 Kelvin",
                       "    Temp-SAMPLE:        301.250 Kelvin",
                       " Magnetic Field:         -0.500",
                       " "};
  EXPECT_EQ(short_listing, expected);

  const Lines full = listed([&](int u) { Print_Powder_Scan_Full(scan, u); });
  // 31 fixed lines, then three lines of counts for each of the two frames.
  ASSERT_EQ(full.size(), 31u + 6u);
  EXPECT_EQ(full[1], " ---  Information about the NUMOR:  12345 of instrument KW3");
  EXPECT_EQ(full[8], "      ANGLE_PHI:          1.000");
  EXPECT_EQ(full[17], "    TIME(min):         60.500");
  EXPECT_EQ(full[21], "      VOLTMETER:          1.500");
  EXPECT_EQ(full[28], "  Number of pixels:     25");
  EXPECT_EQ(full[30], "  Profile with all counts in detector: ");
  // Counts rounded half away from zero, ten to a line: 10, 10 and 5 per frame.
  EXPECT_EQ(full[31], "       2       3       4       5       6       7       8       9      10      11");
  EXPECT_EQ(full[33], "      22      23      24      25      26");
  // The last line of frame 2 equals that of frame 1 because the counts do not depend on the frame.
  EXPECT_EQ(full[36], full[33]);

  struct Case {
    int pixels, frames;
    std::size_t count_lines;
  };
  // 20 pixels fill exactly two lines per frame with no empty third one; without frames or pixels
  // nothing follows the fixed lines.
  for (const Case& c : {Case{20, 2, 4}, Case{5, 0, 0}, Case{0, 3, 0}}) {
    const Lines l = listed([&](int u) { Print_Powder_Scan_Full(powder_numor(c.pixels, c.frames), u); });
    EXPECT_EQ(l.size(), 31u + c.count_lines) << c.pixels << " " << c.frames;
  }
  // A record read without counts lists no frame lines; a short one lists 0.
  Powder_Scan_Type header_only = scan;
  header_only.counts.release();
  EXPECT_EQ(listed([&](int u) { Print_Powder_Scan_Full(header_only, u); }).size(), 31u);
  Powder_Scan_Type short_counts = scan;
  // The layout follows n_pixels and n_frames, still 25 and 2, and not the 3 by 1 array, so there
  // are again 31 + 6 lines.
  short_counts.counts.allocate(3, 1, 7.0f);
  const Lines s = listed([&](int u) { Print_Powder_Scan_Full(short_counts, u); });
  ASSERT_EQ(s.size(), 37u);
  EXPECT_EQ(s[31], "       7       7       7       0       0       0       0       0       0       0");

  Powder_Scan_Type large = scan;
  // Seven digits do not fit the field of six, which is then filled with asterisks as in Fortran.
  large.numor = 1234567;
  EXPECT_EQ(listed([&](int u) { Print_Powder_Scan(large, u); })[1],
            " ---  Header Information about the NUMOR: ****** of instrument KW3");
}

TEST_F(Listings, SingleCrystalNumorsWithTheirUnits) {
  Current_Instrm.angl_units = "deg";
  Crystal_Scan_Type scan = frames_of(4, 2);
  scan.instrument = "KS8";
  scan.scan = {1.0f, 0.05f, 2.0f};
  scan.ub = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, -0.25f}}};
  scan.frame_values.allocate(4, 2, 1.5f);  // no second angle: written as 0
  struct Case {
    std::string scan_type;
    std::string unit;
  };
  // The spelling of the scan type counts: phi in lower case is listed in r.l.u., while omega and
  // PHI take the unit from Current_Instrm.
  for (const Case& c : {Case{"phi", " r.l.u."}, Case{"omega", " deg "}, Case{"PHI", " deg "}}) {
    scan.scan_type = c.scan_type;
    const Lines l = listed([&](int u) { Print_Crystal_Scan(scan, u); });
    ASSERT_EQ(l.size(), 26u) << c.scan_type;
    EXPECT_EQ(l[10], "     SCAN_START:          1.000" + c.unit) << c.scan_type;
    EXPECT_EQ(l[11], "     SCAN_STEP :          0.050" + c.unit) << c.scan_type;
    EXPECT_EQ(l[12], "     SCAN_WIDTH:          2.000" + c.unit) << c.scan_type;
    EXPECT_EQ(l[19], "       ORIENTATION MATRIX  UB");
    EXPECT_EQ(l[20], " " + std::string(38, '-'));
    EXPECT_EQ(l[24], "     0.0000000   0.0000000  -0.2500000");
  }
  scan.scan_type = "omega";
  const Lines full = listed([&](int u) { Print_Crystal_Scan_Full(scan, u); });
  // 41 fixed lines and one for each frame.
  ASSERT_EQ(full.size(), 43u);
  EXPECT_EQ(full[8], "  COUPLING_FACT:    0.000");
  EXPECT_EQ(full[12], "      ANGLE_PHI:          0.000 deg ");
  // The last number is the sum of the frame's counts: 1 + 2 + 3 + 4 = 10, and 11 + 12 + 13 + 14 =
  // 50 in frame 2.
  EXPECT_EQ(full[41], "        1.50        1.50        1.50        0.00       2      10");
  EXPECT_EQ(full[42], "        1.50        1.50        1.50        0.00       2      50");
}

TEST_F(Listings, NumorInformationBySection) {
  Numor_Info_Type info;
  info.numor = 12345;
  info.instrument = "KU9 ";
  info.date = "01-Jan-24 12:00:00";
  info.experiment = "EXP-1";
  // A sample entry without a name is still listed, with nothing before its colon. In the optics
  // section the unnamed 5.0 is dropped, while the named Flux is listed although it is 0.
  info.sample_info = {2, {"Sample", ""}, {"silicon", "no name"}};
  info.optics = {3, {"Lambda", "", "Flux"}, {123.456f, 5.0f, 0.0f}};
  info.counts_info = {1600, {" N. of Counts"}, std::vector<int>(1600, 1)};
  const Lines l = listed([&](int u) { Print_Scan_Info(info, u); });
  const Lines head{"#### Numor Information ####",
                   "Numor: 012345",
                   "Instrument: KU9                                  Date: 01-Jan-24 12:00:00",
                   "Experimental Name: EXP-1",
                   " ",
                   "#---- Sample Information ----#",
                   "Sample: silicon",
                   ": no name",
                   " ",
                   "#---- Diffractometer Optics and Reactor Parameters ----#",
                   "Lambda:   123.45600    ",
                   "Flux:   0.0000000    ",
                   " "};
  ASSERT_GE(l.size(), head.size());
  EXPECT_EQ(Lines(l.begin(), l.begin() + static_cast<long>(head.size())), head);
  // An empty section still takes two lines, its heading and a blank, so the total is 13 + 10 + 3 =
  // 26.
  EXPECT_EQ(l.size(), head.size() + 5 * 2 + 3);  // five empty sections, then the counts
  EXPECT_EQ(l[l.size() - 2], " N. of Counts:     1600");

  // The instrument is matched by case here, although the trailing blank of "KU9 " did no harm. In
  // lower case the listing ends after the sample section, at nine lines.
  info.instrument = "ku9";
  EXPECT_EQ(listed([&](int u) { Print_Scan_Info(info, u); }).size(), 9u);

  info.instrument = "KW3";
  info.acq_flags = {2, {"Flag", ""}, {7, 8}};
  info.acquisition = {1, {"Preset"}, {2.5f}};
  // Each value has its own scale: 4 is listed as it is, 120000 / 60000 gives 2.000 and 5000 / 1000
  // gives 5.000.
  info.counts_info = {3, {"Counts", "Time", "Monitor"}, {4, 120000, 5000}};
  const Lines kw3 = listed([&](int u) { Print_Scan_Info(info, u); });
  const Lines tail{"#---- Data Acquisition Flags ----#", "Flag:      7", " ",
                   "#---- Data Acquisition Parameters ----#", "Preset:       2.500    ", " ",
                   "#---- Counts Information ----#", "Counts:       4.000    ", "Time:       2.000    ",
                   "Monitor:       5.000    ", " "};
  ASSERT_EQ(kw3.size(), 9u + tail.size());
  // The flags follow the sample section directly: for KW3 the optics still held in the record are
  // not listed, and the unnamed flag 8 is dropped.
  EXPECT_EQ(Lines(kw3.begin() + 9, kw3.end()), tail);
}
