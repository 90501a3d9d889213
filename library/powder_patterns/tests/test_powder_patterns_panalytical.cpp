// X-ray scans of the diffractometer software: CSV, UDF and XRDML files,
// their keyword lines and data layouts, and the damaged files that must fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powder_patterns_test_files.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::powder_patterns;
using powder_patterns_test::read_text;

namespace {

// Feeds scan texts built in memory to the CSV, UDF and XRDML readers through read_text, then
// compares the filled pattern or the full error message. The builders take the announced count,
// the range or the line of counts apart from the other data, so a test can make header and points
// disagree. Results come back in the pattern, errors in Err_Patterns and Err_Patterns_Message,
// which the tests check before they look at the points. The last test writes files to disk and
// goes through Load_Powder_Pattern, with a JCAMP-DX scan among them.
class PanalyticalFiles : public powder_patterns_test::Pattern_Files {};

// These messages cover more than a text that runs out: in the tests below the UDF and XRDML
// readers also give theirs for an unreadable count, and the UDF reader for a reversed range. The
// tests compare the whole string, its leading blank included.
const std::string csv_end = " Error reading a profile CSV-DATA file: end of file";
const std::string udf_end = " Error reading a profile UDF-DATA file: end of file";
const std::string xrdml_end = " Error reading a profile XRDML-DATA file: end of file";

std::string csv_head(int announced) {
  return "[Measurement conditions]\n"
         "Title 1,Sample of the tests\n"
         "K-Alpha1 wavelength,1.540598\n"
         "K-Alpha2 wavelength,1.544426\n"
         "Ratio K-Alpha2/K-Alpha1,0.5\n"
         "Data angle range,10.0000,29.9800\n"
         "Scan step size,0.02\n"
         "No. of points," + std::to_string(announced) + "\n"
         "[Scan points]\n"
         "Angle,Intensity\n";
}

// Points 10 + 0.02 i with counts 100 + i, x and y joined by `separator`.
std::string csv_points(int n, const std::string& separator = ",") {
  std::string text;
  // F8.4 writes 10.0 as eight columns, a blank and then 10.0000, so the reader has to cope with a
  // leading blank. Four decimals keep neighbouring x, 0.02 apart, distinct.
  for (int i = 0; i < n; ++i)
    text += tlvr::fortran_io::fmt("(F8.4)", 10.0f + 0.02f * static_cast<float>(i)) + separator +
            std::to_string(100 + i) + "\n";
  return text;
}

TEST_F(PanalyticalFiles, CsvHeaderAndPoints) {
  Powder_Pattern_Type p;
  // Stands for a value left over from earlier use; the reader must put the monitor back to 0.
  p.monitor = 7.0f;
  read_text(Parse_Csv_Scan_File, csv_head(998) + csv_points(998), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.title, ",Sample of the tests");  // the separator after the keyword stays
  EXPECT_FLOAT_EQ(p.conversion[0], 1.540598f);
  EXPECT_FLOAT_EQ(p.conversion[1], 1.544426f);
  EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
  EXPECT_FLOAT_EQ(p.x_min, 10.0f);
  // Bounds given under "Data angle range" are kept as they are: the last of the 998 points lies at
  // 10 + 0.02 * 997 = 29.94, yet x_max is 29.98.
  EXPECT_FLOAT_EQ(p.x_max, 29.98f);
  EXPECT_FLOAT_EQ(p.step, 0.02f);
  EXPECT_EQ(p.npoints, 998);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(p.monitor, 0.0f);
  EXPECT_FLOAT_EQ(p.x[997], 29.94f);
  EXPECT_EQ(p.y[997], 1097.0f);
  // The file holds no deviations, so sigma is the count itself, the variance of a counted
  // intensity.
  EXPECT_EQ(p.sigma[997], 1097.0f);
  EXPECT_EQ(p.y_min, 100.0f);
  EXPECT_EQ(p.y_max, 1097.0f);

  // Blanks between x and y must read like the comma; the header lines keep their commas.
  Powder_Pattern_Type blanks;
  read_text(Parse_Csv_Scan_File, csv_head(3) + csv_points(3, "   "), blanks);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(blanks.npoints, 3);
  EXPECT_FLOAT_EQ(blanks.x[2], 10.04f);
  EXPECT_EQ(blanks.y[2], 102.0f);
}

// A header that names the range "Scan range" (as the data collector writes
// it) or does not name it: the range is that of the points, and the file
// reads as one with "Data angle range" does.
TEST_F(PanalyticalFiles, CsvRangeUnderAnotherKeyIsThatOfThePoints) {
  // Five points, x from 10.00 to 10.08 and counts from 100 to 104, shared by the cases so that
  // nothing but the range line differs.
  const std::string points = csv_points(5);
  struct Case {
    std::string name, range_line;
  };
  // The second case tells the two sources apart: its 9.9 and 12 must not reach x_min and x_max. In
  // the first, header and points agree, so it could not show where the range comes from.
  const Case cases[] = {
      {"Scan range", "Scan range,10.0000,10.0800\n"},
      {"Scan range of other bounds", "Scan range,9.9000,12.0000\n"},
      {"no range", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(Parse_Csv_Scan_File,
              "[Measurement conditions]\nFile name,C:\\data\\scan.xrdml\nSample identification,oxide\n"
              "Anode material,Cu\nK-Alpha1 wavelength,1.5405980\n" + c.range_line +
                  "Scan step size,0.0200000\nNo. of points,5\nScan type,CONTINUOUS\n[Scan points]\nAngle,Intensity\n" +
                  points,
              p);
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    ASSERT_EQ(p.npoints, 5);
    EXPECT_FLOAT_EQ(p.x_min, p.x[0]);
    EXPECT_FLOAT_EQ(p.x_max, p.x[4]);
    // Checked against the written number too, since the two lines above compare the pattern with
    // itself.
    EXPECT_FLOAT_EQ(p.x_max, 10.08f);
    EXPECT_EQ(p.y[4], 104.0f);
  }
}

TEST_F(PanalyticalFiles, DamagedCsvFilesFail) {
  struct Case {
    std::string name, text, message;
  };
  // Cutting this header just before its column titles leaves a text that stops right after the
  // [Scan points] line.
  const std::string head = csv_head(5);
  // An unreadable range is an error that quotes its line, while the absent range of the test above
  // is accepted. A repeated x and one that turns back have separate messages: 10.00 after 10.00 is
  // reported as the same x, 10.01 after 10.02 as breaking the ascending order. Point numbers start
  // at 1 and line numbers count the header, so a change to csv_head shifts the lines expected
  // here.
  const Case cases[] = {
      {"no [Scan points]", "Title 1,x\nNo. of points,5\n", csv_end},
      {"ends after [Scan points]", head.substr(0, head.find("Angle,Intensity")), csv_end},
      {"no point count", "Title 1,x\n[Scan points]\nAngle,Intensity\n10,1\n",
       " Error in (Csv)Intensity file, Number of points negative or zero!"},
      {"unreadable angle range", "Data angle range,ten,twenty\n[Scan points]\n",
       " Error reading a profile CSV-DATA file: unreadable Data angle range: Data angle range,ten,twenty"},
      // Points: every one the header announces, or the file is refused.
      {"fewer points than announced", csv_head(12) + csv_points(7),
       " Error reading a profile CSV-DATA file: the file ends after point 7, its header declares 12 points"},
      {"a damaged point", csv_head(5) + "10.0000,100\n10.0200,1x1\n10.0400,102\n10.0600,103\n10.0800,104\n",
       " Error reading a profile CSV-DATA file: point 2, line 12: \"10.0200,1x1\" (its value 2 does not read as a number)"},
      {"a point without its intensity", csv_head(5) + "10.0000,100\n10.0200,\n10.0400,102\n10.0600,103\n10.0800,104\n",
       " Error reading a profile CSV-DATA file: point 2, line 12: \"10.0200,\" (it holds 1 value, a point needs 2)"},
      {"more points than announced", csv_head(4) + csv_points(5),
       " Error reading a profile CSV-DATA file: line 15 holds a point beyond the 4 its header declares: "
       "\"10.0800,104\""},
      // A point's line holds its x and y alone, and the x run one way.
      {"a third column", csv_head(3) + "10.0000,100\n10.0200,101,7\n10.0400,102\n",
       " Error reading a profile CSV-DATA file: point 2, line 12: \"10.0200,101,7\" (it holds 3 values, a point of "
       "this file holds 2)"},
      {"an x out of order", csv_head(4) + "10.0000,100\n10.0200,101\n10.0100,102\n10.0600,103\n",
       " Error reading a profile CSV-DATA file: point 3, line 13: \"10.0100,102\" (its x 10.01 does not follow 10.02 "
       "in the ascending order of the points before it)"},
      {"an x repeated", csv_head(3) + "10.0000,100\n10.0000,101\n10.0400,102\n",
       " Error reading a profile CSV-DATA file: point 2, line 12: \"10.0000,101\" (its x 10 is the x of the point "
       "before it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(Parse_Csv_Scan_File, c.text, p);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
}

// A UDF file of the range and step with counts 1, 2, ... in columns of 8.
std::string udf_file(int n, float x_min, float x_max, float step) {
  // No line of this header announces a count: the reader derives it from range and step, so n can
  // be made to disagree with them.
  std::string text = "SampleIdent,Sample of the tests ,/\n"
                     "LabdaAlpha1,          1.54060,/\n"
                     "LabdaAlpha2,          1.54443,/\n"
                     "RatioAlpha21,0.50000,/\n"
                     "DataAngleRange," + tlvr::fortran_io::fmt("(F8.4)", x_min) + "," +
                     tlvr::fortran_io::fmt("(F8.4)", x_max) + ",/\n"
                     "ScanStepSize," + tlvr::fortran_io::fmt("(F7.4)", step) + ",/\n"
                     "RawScan\n";
  for (int i = 0; i < n; ++i) {
    text += tlvr::fortran_io::fmt("(I8)", i + 1);
    // The line ends after the eighth value and after the last one. With n = 16 both conditions
    // meet at i = 15, and a single newline is written.
    text += (i + 1) % 8 == 0 || i + 1 == n ? "\n" : ",";
  }
  return text;
}

TEST_F(PanalyticalFiles, UdfIntensitiesInColumnsOfEight) {
  Powder_Pattern_Type p;
  read_text(Parse_Udf_Scan_File, udf_file(3501, 10.0f, 80.0f, 0.02f), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.title, "SampleIdent,Sample of the tests ,/");
  EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.conversion[1], 1.54443f);
  EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
  EXPECT_EQ(p.npoints, 3501);  // 3500 + 1.2, truncated: 437 lines of 8 and one of 5
  EXPECT_TRUE(p.constant_step);
  EXPECT_EQ(p.y[0], 1.0f);
  EXPECT_EQ(p.y[3495], 3496.0f);  // first of the last, partial line
  EXPECT_EQ(p.y[3500], 3501.0f);
  // The x are computed, not read: 10 + 3500 * 0.02 = 80.
  EXPECT_FLOAT_EQ(p.x[3500], 80.0f);
  EXPECT_EQ(p.sigma[3500], 3501.0f);
  EXPECT_EQ(p.y_max, 3501.0f);

  struct Case {
    std::string name, text, message;
  };
  std::string bad_last = udf_file(13, 10.0f, 10.24f, 0.02f);
  // I8 writes 13 as six blanks and two digits. Eight characters replace eight, so the columns of
  // the line stay in place and just the last value becomes unreadable.
  bad_last.replace(bad_last.rfind("      13"), 8, "  abcdef");
  // In the second case the range asks for 0.5 / 0.02 + 1.2 = 26 points and the text holds 16, two
  // lines of eight, so the third full line is not there. In the last, (9 - 10) / 0.02 + 1.2 is
  // about -48.8, a count no scan can have.
  const Case cases[] = {
      {"no RawScan", "SampleIdent,x,/\nScanStepSize, 0.02,/\n", udf_end},
      {"a full line missing", udf_file(16, 10.0f, 10.5f, 0.02f), udf_end},
      {"last partial line unreadable", bad_last, udf_end},
      {"step with the range reversed", udf_file(3, 10.0f, 9.0f, 0.02f), udf_end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type q;
    read_text(Parse_Udf_Scan_File, c.text, q);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
}

// A JCAMP-DX scan of 12 points (the reader's own tests are those of the
// JCAMP-DX unit).
std::string jcp_file() {
  // The x at the head of a data line moves on by five steps of 0.02, from 10.000 to 10.100; five,
  // five and two counts make the 12 points, the last at 10 + 11 * 0.02 = 10.22.
  return "##TITLE= Sample of the tests\n##FIRSTX= 10.000\n##LASTX= 10.220\n##DELTAX= 0.020\n##NPOINTS= 12\n"
         "##XYDATA= (X++(Y..Y))\n10.000 100 200 300 400 500\n10.100 600 700 800 900 1000\n10.200 1100 1200\n"
         "##END=\n";
}

std::string xrdml_counts(int n, const std::string& separator = " ") {
  std::string text;
  // The values run from 1000 to 5999 and start over, so they keep four digits and the length of
  // the text is known: 100000 counts with single blanks take 499,999 characters. Index 3500 holds
  // 4500.
  for (int i = 0; i < n; ++i) text += (i > 0 ? separator : "") + std::to_string(1000 + i % 5000);
  return text;
}

std::string xrdml_file(const std::string& counts_line, const std::string& after_kbeta = "") {
  // The counts element comes from the caller, tags included, so that a test can change its name,
  // unit or closing tag. after_kbeta goes between the K-beta and the ratio lines, whose adjacency
  // the reader depends on.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xrdMeasurements>\n"
         "  <usedWavelength intended=\"K-Alpha 1\">\n"
         "    <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
         "    <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
         "    <kBeta unit=\"Angstrom\">1.392250</kBeta>\n" +
         after_kbeta +
         "    <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
         "  </usedWavelength>\n"
         "  <dataPoints>\n"
         "    <positions axis=\"2Theta\" unit=\"deg\">\n"
         "      <startPosition>10.0</startPosition>\n"
         "      <endPosition>80.0</endPosition>\n"
         "    </positions>\n"
         "    <commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n" +
         counts_line + "\n  </dataPoints>\n</xrdMeasurements>\n";
}

TEST_F(PanalyticalFiles, XrdmlTagsInTheirOrder) {
  Powder_Pattern_Type p;
  // The text has no title of its own, and the reader must leave the one already in the pattern.
  p.title = "kept";
  read_text(Parse_Xrdml_Scan_File,
            xrdml_file("    <intensities unit=\"counts\">  " + xrdml_counts(3501, "   ") + "</intensities>"), p);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(p.title, "kept");
  EXPECT_FLOAT_EQ(p.conversion[0], 1.540598f);
  EXPECT_FLOAT_EQ(p.conversion[1], 1.544426f);
  EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
  EXPECT_FLOAT_EQ(p.conversion[3], 1.39225f);
  EXPECT_EQ(p.npoints, 3501);  // several blanks between values, a leading blank adds none
  EXPECT_FLOAT_EQ(p.step, 0.02f);
  EXPECT_FLOAT_EQ(p.x[0], 10.0f);
  EXPECT_FLOAT_EQ(p.x[3500], 80.0f);
  EXPECT_EQ(p.y[3500], 4500.0f);
  EXPECT_EQ(p.sigma[3500], 4500.0f);

  // A line far longer than 256,000 characters is read whole.
  const std::string long_counts = xrdml_counts(100000);
  ASSERT_GT(long_counts.size(), 256000u);
  Powder_Pattern_Type q;
  read_text(Parse_Xrdml_Scan_File, xrdml_file("<intensities unit=\"counts\">" + long_counts + "</intensities>"), q);
  ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
  EXPECT_EQ(q.npoints, 100000);
  EXPECT_EQ(q.y[99999], 1000.0f + 99999 % 5000);

  struct Case {
    std::string name, text, message;
  };
  // An extra line after K-beta is enough to fail the read, even though the ratio still follows it.
  // A single count has its own message: the step is the range divided by the number of intervals,
  // and one point has none.
  const Case cases[] = {
      {"ratio not right after K-beta", xrdml_file("<intensities unit=\"counts\">1 2 3</intensities>", "<x/>\n"),
       xrdml_end},
      {"counts under another unit", xrdml_file("<intensities unit=\"cps\">1 2 3</intensities>"), xrdml_end},
      {"an unreadable count", xrdml_file("<intensities unit=\"counts\">1 two 3</intensities>"), xrdml_end},
      {"a single count", xrdml_file("<intensities unit=\"counts\"> 7 </intensities>"),
       " Error reading a profile XRDML-DATA file: fewer than two intensities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type r;
    read_text(Parse_Xrdml_Scan_File, c.text, r);
    EXPECT_TRUE(Err_Patterns);
    EXPECT_EQ(Err_Patterns_Message, c.message);
  }
}

// The counts of a scan in either element of the format's schemas: the
// intensities of schema 1.x files, the counts of schema 2.x files (after the
// beam attenuation factors those give), the same points from both.
TEST_F(PanalyticalFiles, XrdmlCountsOfEitherSchema) {
  struct Case {
    std::string name, counts_line;
    bool read;
  };
  // The unit must be counts and the closing tag must match the opening one; a known tag of the
  // other schema does not close the element.
  const Case cases[] = {
      {"schema 1.x", R"(    <intensities unit="counts">100 250 4000 90</intensities>)", true},
      {"schema 2.x", "    <beamAttenuationFactors>1 1 1 1</beamAttenuationFactors>\n"
                     R"(    <counts unit="counts">100 250 4000 90</counts>)", true},
      {"schema 2.x counts in another unit", R"(    <counts unit="cps">100 250 4000 90</counts>)", false},
      {"schema 2.x counts without their closing tag", R"(    <counts unit="counts">100 250 4000 90)", false},
      {"closing tags crossed", R"(    <counts unit="counts">100 250 4000 90</intensities>)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    read_text(Parse_Xrdml_Scan_File, xrdml_file(c.counts_line), p);
    EXPECT_EQ(Err_Patterns, !c.read) << Err_Patterns_Message;
    if (!c.read) {
      EXPECT_EQ(Err_Patterns_Message, xrdml_end);
      // A refused file leaves no points to compare.
      continue;
    }
    ASSERT_EQ(p.npoints, 4);
    EXPECT_EQ(std::vector<float>(p.y.begin(), p.y.begin() + 4), (std::vector<float>{100, 250, 4000, 90}));
    EXPECT_FLOAT_EQ(p.x[3], 80.0f);
    // No step is written in the file: four counts span three intervals from 10 to 80, hence 70 /
    // 3.
    EXPECT_FLOAT_EQ(p.step, 70.0f / 3.0f);
  }
}

// The loader picks the reader by the extension, in any case.
TEST_F(PanalyticalFiles, LoaderChoosesByExtension) {
  struct Case {
    std::string name, text;
    int npoints;
  };
  // The point counts differ between some formats, and the extensions mix upper and lower case, so
  // the loader must compare them without regard to case.
  const Case cases[] = {
      {"scan.csv", csv_head(3) + csv_points(3), 3},
      {"scan.UDF", udf_file(3, 10.0f, 10.04f, 0.02f), 3},
      {"scan.Jcp", jcp_file(), 12},
      {"scan.xrdml", xrdml_file("<intensities unit=\"counts\">1 2 3 4</intensities>"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Powder_Pattern_Type p;
    Load_Powder_Pattern(write_file(c.name, c.text), p, "PANALYTICAL");
    ASSERT_FALSE(Err_Patterns) << Err_Patterns_Message;
    EXPECT_EQ(p.npoints, c.npoints);
    EXPECT_EQ(p.kind, "xrays_cw");
  }
}

}  // namespace
