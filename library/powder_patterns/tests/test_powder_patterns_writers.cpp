// The free-format and instrument-format writers: their layouts, the
// instrument file read back by the HB4 reader, and the counts too high for
// the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;

namespace {

// Writes patterns built by pattern_of with Save_Pattern_Free and Save_Pattern_Instrument, checks
// the text by line and column, and loads files back with Load_Powder_Pattern to compare values.
// Success and failure are read from the globals Err_Patterns and Err_Patterns_Message after each
// call. The two writers treat values they cannot lay out differently: the free writer refuses one
// that is not finite and leaves no file, while the instrument writer reports a count that is too
// high and still writes the whole file with a warning line.
class PatternWriters : public powder_patterns_test::Pattern_Files {};

// A line end at the close of the text adds no empty last entry, so the size of the result is the
// number of lines written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

Powder_Pattern_Type pattern_of(int n) {
  Powder_Pattern_Type p;
  New_Powder_Pattern(p, n);
  // New_Powder_Pattern refuses a count of 0 and sets the error flag, so pattern_of(0) returns a
  // record with empty arrays and leaves the flag set.
  p.npoints = n;
  p.x_min = 10.0f;
  p.step = 0.05f;
  p.x_max = 10.0f + 0.05f * static_cast<float>(std::max(n - 1, 0));
  // The blanks at the end are there to be dropped: both writers are expected to put out the bare
  // title.
  p.title = "written pattern   ";
  for (int i = 0; i < n; ++i) {
    p.x[i] = p.x_min + 0.05f * static_cast<float>(i);
    // The quarter steps give intensities with decimals, so the rounding of the free format and the
    // two decimals of the instrument format both matter.
    p.y[i] = 100.0f + 7.25f * static_cast<float>(i);
    p.sigma[i] = p.y[i];
  }
  return p;
}

TEST_F(PatternWriters, FreeFormatLinesOfTenRoundedCounts) {
  struct Case {
    int points;
    std::size_t intensity_lines;
    std::size_t last_line_values;
  };
  // 25 points leave a last line of 5; 20 fill two lines exactly and must not start an empty third;
  // 0 points give the header line alone. That last case also shows that the writer clears the flag
  // pattern_of(0) left set.
  for (const Case& c : {Case{25, 3, 5}, Case{20, 2, 10}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.points);
    const Powder_Pattern_Type p = pattern_of(c.points);
    const std::string file = path("free.dat");
    Save_Pattern_Free(file, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    const std::vector<std::string> lines = lines_of(file_text(file));
    ASSERT_EQ(lines.size(), 1 + c.intensity_lines);
    EXPECT_EQ(lines[0].substr(0, 45), "      10.000000       0.050000" + lines[0].substr(30, 15));
    EXPECT_EQ(lines[0].substr(47), "written pattern");
    if (c.intensity_lines > 0) {
      // Each count takes 8 columns, so 5 values make a line of 40 characters and 10 values one of
      // 80.
      EXPECT_EQ(lines.back().size(), 8 * c.last_line_values);
    }
  }
  // Halves away from zero; the file reads back in the free format.
  Powder_Pattern_Type p = pattern_of(12);
  // Rounding halves to the even number would give 2 and -2 here instead of the expected 3 and -3;
  // 7.49 lies just below a half and goes down to 7.
  p.y[0] = 2.5f;
  p.y[1] = -2.5f;
  p.y[2] = 7.49f;
  const std::string file = path("halves.dat");
  Save_Pattern_Free(file, p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(lines_of(file_text(file))[1].substr(0, 24), "       3      -3       7");
  Powder_Pattern_Type back;
  Load_Powder_Pattern(file, back);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(back.npoints, 12);
  // The decimals are lost in this format: the point held as -2.5 comes back as the -3 that was
  // written.
  EXPECT_EQ(back.y[1], -3.0f);
}

// Counts of eight digits and more (which would run into the count before
// them or show stars in I8) are written whole, apart, and read back (3e10
// is the single-precision 30000001024).
TEST_F(PatternWriters, FreeFormatCountsBeyondTheirFieldReadBack) {
  const std::vector<float> counts = {1.0e7f, 12345678.0f, 99999999.0f, 1.0e8f, 1.5e9f, 1.0e12f,
                                     -2.0e7f, 5.0f, 7.0f, 123456789.0f, 42.0f, 3.0e10f};
  Powder_Pattern_Type p = pattern_of(static_cast<int>(counts.size()));
  for (std::size_t k = 0; k < counts.size(); ++k) p.y[k] = counts[k];
  const std::string file = path("wide.dat");
  Save_Pattern_Free(file, p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  const std::string text = file_text(file);
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  // The first ten counts fill the line before, so this one holds the last two: 42 right-aligned in
  // its 8 columns, then an 11-digit number that outgrows them and is set apart by a blank.
  EXPECT_EQ(lines_of(text)[2], "      42 30000001024") << text;
  Powder_Pattern_Type back;
  Load_Powder_Pattern(file, back);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  ASSERT_EQ(back.npoints, static_cast<int>(counts.size()));
  for (std::size_t k = 0; k < counts.size(); ++k) EXPECT_EQ(back.y[k], counts[k]) << k;
}

TEST_F(PatternWriters, InstrumentFormatReadsBackThroughTheHb4Reader) {
  Powder_Pattern_Type p = pattern_of(21);
  p.kind = "neutrons_cw";
  p.scattering_variable = "2theta";
  p.conversion[0] = 1.5405f;
  p.t_sample = 295.5f;
  p.t_setting = 300.0f;
  // The two monitors differ so that the reader's scaling shows: equal ones would give a ratio of 1
  // and hide it.
  p.norm_monitor = 2000.0f;
  p.monitor = 1000.0f;
  p.y_max = p.y[20];
  for (bool deviations : {false, true}) {
    SCOPED_TRACE(deviations);
    const std::string file = path("instrument.dat");
    // The second call leaves the argument out, so this also checks that deviations are off by
    // default.
    if (deviations)
      Save_Pattern_Instrument(file, p, true);
    else
      Save_Pattern_Instrument(file, p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    const std::vector<std::string> lines = lines_of(file_text(file));
    EXPECT_EQ(lines[0], "written pattern");
    EXPECT_EQ(lines[1], "neutrons_cw 2theta, Wavelength (angstroms):    1.54050");
    EXPECT_EQ(lines[2], "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
    EXPECT_EQ(lines[3], std::string("    21    295.500   300.000    ") + (deviations ? "1" : "0") +
                            "            2000.0            1000.0");
    // 3 lines of 8, 8 and 5 intensities, and as many of deviations.
    EXPECT_EQ(lines.size(), 5u + (deviations ? 6u : 3u));

    Powder_Pattern_Type back;
    Load_Powder_Pattern(file, back, "HB4");
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(back.npoints, 21);
    EXPECT_EQ(back.monitor, 2000.0f);  // the normalisation monitor
    EXPECT_FLOAT_EQ(back.t_sample, 295.5f);
    EXPECT_NEAR(back.x[20], p.x_max, 1.0e-5f);
    for (int i = 0; i < 21; ++i) {
      // The intensities must come back unscaled in both passes; the tolerance is half of the last
      // decimal written.
      EXPECT_NEAR(back.y[i], p.y[i], 0.005f) << i;
      // Without deviations the reader scales the counts by 2000/1000.
      const float variance = deviations ? std::pow(std::round(std::sqrt(p.sigma[i]) * 100.0f) / 100.0f, 2.0f)
                                        : 2.0f * p.y[i];
      // For the second point, y = 107.25: with deviations, its root 10.356 is written as 10.36 and
      // squared again to 107.33; without them the variance is 2 * 107.25 = 214.5.
      EXPECT_NEAR(back.sigma[i], variance, 0.01f) << i;
    }
  }
}

TEST_F(PatternWriters, CountsTooHighAndFilesThatCannotBeWritten) {
  Powder_Pattern_Type p = pattern_of(4);
  p.y[3] = 2.0e9f;
  p.y_max = 2.0e9f;
  const std::string file = path("high.dat");
  Save_Pattern_Instrument(file, p);
  EXPECT_TRUE(Err_Patterns);
  EXPECT_EQ(Err_Patterns_Message, " Too high counts ... format error in the file: " + file + " at writing!");
  const std::vector<std::string> lines = lines_of(file_text(file));
  // Without the warning this file would have six lines: five of heading and one with the four
  // intensities.
  ASSERT_EQ(lines.size(), 7u);  // the warning line, then the whole file
  EXPECT_EQ(lines[3], "!  Warning! Maximum number of counts above the allowed format     2000000000.0");
  // Three intensities of 14 columns come first, so the fourth starts at column 42; 2e9 with two
  // decimals just fits, with one blank before it.
  EXPECT_EQ(lines[6].substr(42), " 2000000000.00");

  // A free-format intensity that is no number: refused, nothing written.
  for (const float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    Powder_Pattern_Type damaged = pattern_of(12);
    // Index 6 is the seventh point: the message counts points from 1.
    damaged.y[6] = bad;
    const std::string free = path("damaged.dat");
    Save_Pattern_Free(free, damaged);
    EXPECT_TRUE(Err_Patterns) << bad;
    // The message is kept whole, the file's name at its end.
    EXPECT_EQ(Err_Patterns_Message, " Point 7 holds a value that is not a finite number: nothing written to " + free);
    // The values have to be checked before the file is opened, or a refusal would leave an empty
    // or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(free)) << bad;
  }

  // The unary plus turns each lambda into a plain function pointer; without it the two have
  // different types and cannot share one list.
  for (auto write : {+[](const std::string& f, const Powder_Pattern_Type& q) { Save_Pattern_Free(f, q); },
                     +[](const std::string& f, const Powder_Pattern_Type& q) { Save_Pattern_Instrument(f, q); }}) {
    const std::string missing = path("no/such/dir/out.dat");
    write(missing, p);
    EXPECT_TRUE(Err_Patterns);
    // The record still holds the count of 2e9, yet the message is about opening the file, which
    // has failed before a count could be written. The writers do not create missing directories.
    EXPECT_EQ(Err_Patterns_Message, " Error opening the file: " + missing + " for writing!");
  }
}

}  // namespace
