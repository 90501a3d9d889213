// Format 13 (.udf, .jcp, .csv, .xrdml and the old layout) and the .xrdml
// multiscans of format 58 through the loader.
#include "vantor_reader_test.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

// Builds small scan files as text in memory, loads them through the shared fixture and compares
// the points, wavelengths, titles and messages left in the global store vp. Each test calls
// start() first, then loads its files one after another, so a second good file becomes pattern 2
// unless Npat and nb_pattern_to_plot are set back to 0. For a refused file the test states the
// expected box before the load and checks last_message() after it. The helpers above the tests
// write the .udf and .xrdml text, and their line layout matters because several messages quote
// line numbers.
class VantorPan : public Reader_Test {};

// The seven header lines are followed by counts 101, 102 and so on, eight to a line, so point i
// has intensity 100 + i. The range is passed as text and is not checked against points, which lets
// a test declare more points than it writes or spoil the separator.
std::string udf(const std::string& range, int points) {
  std::string t = "SampleIdent,Sample1 ,/\nLabdaAlpha1,1.54060,/\nLabdaAlpha2,1.54443,/\nRatioAlpha21,0.50000,/\n";
  t += "DataAngleRange," + range + ",/\nScanStepSize,0.020,/\nRawScan\n";
  for (int i = 1; i <= points; ++i) {
    t += fio::fmt("(I8)", 100 + i);
    // The last count ends its line even when the line is not full. With 20 points the lines hold
    // 8, 8 and 4 values; a multiple of 8 still gets a single line end.
    t += (i % 8 == 0 || i == points) ? ",\n" : ",";
  }
  return t;
}

// A scan whose counts stand in the element of schema 1.x files, or of
// schema 2.x files (after their beam attenuation factors).
std::string xrdml_scan(float start, float end, float time, const std::string& counts, bool schema_2 = false) {
  return "<scan>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>" + std::to_string(start) +
         "</startPosition>\n<endPosition>" + std::to_string(end) +
         "</endPosition>\n</positions>\n<commonCountingTime unit=\"seconds\">" + std::to_string(time) +
         "</commonCountingTime>\n" +
         (schema_2 ? "<beamAttenuationFactors>1 1</beamAttenuationFactors>\n<counts unit=\"counts\">" + counts +
                         "</counts>\n"
                   : "<intensities unit=\"counts\">" + counts + "</intensities>\n") +
         "</scan>\n";
}
// The root element is opened here but not closed; a test that wants the closing tag appends it.
const std::string xrdml_head =
    "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n";

}  // namespace

TEST_F(VantorPan, UdfFiles) {
  start();
  // The range and the 0.020 step must agree with the count: 0.38 / 0.02 + 1 = 20 points.
  ASSERT_TRUE(load("a.udf", udf("10.0000,10.3800", 20), 13));
  EXPECT_EQ(n(), 20);
  EXPECT_FLOAT_EQ(x(1), 10.0f);
  EXPECT_NEAR(x(20), 10.38f, 1e-4);
  EXPECT_FLOAT_EQ(y(20), 120.0f) << "the last line of four read with its own layout";
  EXPECT_FLOAT_EQ(y(9), 109.0f);
  EXPECT_FLOAT_EQ(vp.alpha1, 1.5406f) << "the wavelength from the column after the comma";
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.5406f);
  EXPECT_FLOAT_EQ(vp.ratio_I, 0.5f);
  EXPECT_EQ(vp.legend_main.text, "Sample1");
  ASSERT_TRUE(load("b.udf", udf("10.0,20.0", 501), 13));
  EXPECT_EQ(n(2), 501);
  EXPECT_NEAR(x(501, 2), 20.0f, 1e-3);
  expect_box(error_title("c.udf"));
  // A blank in place of the comma between the two angles makes the range unreadable. The refused
  // file adds no pattern, so Npat stays at 2.
  EXPECT_FALSE(load("c.udf", udf("10.0 20.0", 501), 13));
  EXPECT_EQ(last_message(), "Error reading the \"DataAngleRange\" line");
  EXPECT_EQ(vp.Npat, 2);
}

TEST_F(VantorPan, JcpFiles) {
  start();
  // A starting value that differs from the file's 100, so the later check proves that LASTX was
  // read.
  vp.THmax = 1.0f;
  // A label without the blank after "##" reads as one with it.
  std::string t = "## TITLE= my jcp\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n##LASTX=100.0\n";
  t += "## DELTAX= 0.02\n## NPOINTS= 4501\n## XYDATA= X++<Y..Y>\n";
  // 900 lines of five intensities, and the last line the one the count
  // leaves.
  for (int line = 0; line < 901; ++line) {
    // Five points of 0.02 make each line start 0.1 further on. The 900 full lines give 4500 points
    // and the last line one more, at 10 + 4500 * 0.02 = 100.
    const float x0 = 10.0f + 0.1f * static_cast<float>(line);
    t += (line < 900 ? fio::fmt("(F9.3,1X,5F11.3)", x0, 1.0f * line, 2.0f, 3.0f, 4.0f, 5.0f)
                     : fio::fmt("(F9.3,1X,F11.3)", x0, 1.0f * line)) +
         "\n";
  }
  // The replacement is also 11 characters wide, so the later columns do not move. A Fortran F11.3
  // read would take digits without a decimal point as thousandths and give 2.0 again; the test
  // expects 2000.
  t.replace(t.find("      2.000", t.find("X++")), 11, "       2000");  // a value as written: 2000
  t += "## END=\n";
  ASSERT_TRUE(load("a.jcp", t, 13)) << last_message();
  EXPECT_EQ(n(), 4501) << "NPOINTS kept, 901 lines read";
  EXPECT_NEAR(x(4501), 100.0f, 1e-3);
  EXPECT_NEAR(x(2), 10.02f, 1e-5);
  EXPECT_FLOAT_EQ(y(2), 2000.0f);
  EXPECT_FLOAT_EQ(y(4501), 900.0f);
  EXPECT_FLOAT_EQ(vp.THmax, 100.0f) << "the LASTX line without its blank";
  EXPECT_EQ(vp.legend_main.text, "my jcp");
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.5406f);
}

TEST_F(VantorPan, CsvFiles) {
  start();
  const std::string head = "Title 1,My csv\nK-Alpha1 wavelength,1.5406\nData angle range,10.0000,10.0400\n"
                           "Scan step size,0.02\nNo. of points,3\n[Scan points]\n";
  // The line "10.00,5" looks like a point but takes the place of the column titles, so the three
  // points start at 10.02. THmin still comes from the "Data angle range" line and is 10.0.
  ASSERT_TRUE(load("a.csv", head + "10.00,5\n10.02,0\n10.04,-4\n10.06,9\n", 13));
  EXPECT_EQ(n(), 3) << "the line after [Scan points] is skipped whatever it holds";
  EXPECT_FLOAT_EQ(x(1), 10.02f);
  EXPECT_FLOAT_EQ(s(1), 1.0f) << "a zero intensity gets sigma 1";
  EXPECT_FLOAT_EQ(s(2), 2.0f) << "a negative one sqrt(|Y|)";
  EXPECT_FLOAT_EQ(vp.THmin, 10.0f);
  EXPECT_EQ(vp.legend_main.text, "My csv");
  expect_box(file_title("b.csv"));
  EXPECT_FALSE(load("b.csv", head, 13));
  EXPECT_EQ(last_message(), "! Erroneous format !");
  expect_box(error_title("c.csv"));
  EXPECT_FALSE(load("c.csv", head + "Angle,Intensity\n10.00,5\n", 13));
  EXPECT_EQ(last_message(), "Error reading the data: point 2, the file ends after line 8");
  EXPECT_EQ(vp.Npat, 1);
}

TEST_F(VantorPan, XrdmlScans) {
  start();
  std::string counts;
  for (int i = 0; i < 1000; ++i) counts += " " + std::to_string(i);
  ASSERT_TRUE(load("one.xrdml", xrdml_head + xrdml_scan(10.0f, 20.0f, 2.5f, counts), 13));
  EXPECT_EQ(n(), 1000);
  // The step is derived from the limits and the number of counts: 1000 counts have 999 intervals
  // between 10 and 20.
  EXPECT_NEAR(x(2) - x(1), 10.0f / 999.0f, 1e-6);
  EXPECT_NEAR(x(1000), 20.0f, 1e-3);
  EXPECT_FLOAT_EQ(y(1000), 999.0f);
  EXPECT_FLOAT_EQ(vp.Moniteur(1), 2.5f);
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.540598f);
  EXPECT_FLOAT_EQ(vp.Ymax(1), 999.0f);

  // The scans hold 3, 4 and 2 counts, so a length carried over from a neighbouring scan would
  // show.
  const std::string three = xrdml_head + xrdml_scan(10, 12, 1, "1 2 3") + xrdml_scan(12, 14, 2, "4 5 6 7") +
                            xrdml_scan(14, 16, 3, "8 9");
  // The multiscan must read the same with the closing root tag and with the file ending after the
  // last scan.
  for (const std::string& tail : {std::string("</xrdMeasurements>\n"), std::string()}) {
    // Without this reset the second pass would add its scans after those of the first, and the
    // counts of 3 would fail.
    vp.Npat = vp.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load("three.xrdml", three + tail, 58));
    EXPECT_EQ(vp.Npat, 3);
    EXPECT_EQ(vp.nb_pattern_to_plot, 3);
    EXPECT_EQ(n(2), 4);
    EXPECT_FLOAT_EQ(x(4, 2), 14.0f);
    EXPECT_FLOAT_EQ(vp.Moniteur(3), 3.0f);
    EXPECT_EQ(vp.data_file(2).name, "scan_#2");
  }
  // The intensities over lines ending in "!".
  vp.Npat = vp.nb_pattern_to_plot = 0;
  std::string split = xrdml_scan(10, 13, 1, "1 2!\n3 4");
  ASSERT_TRUE(load("split.xrdml", xrdml_head + split, 13));
  EXPECT_EQ(n(), 4);
  EXPECT_FLOAT_EQ(y(3), 3.0f);
}

// The counts in either element of the format's schemas: one scan (format
// 13) and every scan (format 58) of schema 1.x and 2.x files give the same
// points, the counts over lines ending in "!" too.
TEST_F(VantorPan, XrdmlCountsOfEitherSchema) {
  start();
  for (bool schema_2 : {false, true}) {
    SCOPED_TRACE(schema_2 ? "schema 2.x" : "schema 1.x");
    vp.Npat = vp.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load("one.xrdml", xrdml_head + xrdml_scan(10, 13, 2, "5 6 70 8", schema_2), 13)) << last_message();
    EXPECT_EQ(n(), 4);
    EXPECT_FLOAT_EQ(y(3), 70.0f);
    EXPECT_FLOAT_EQ(x(4), 13.0f);
    EXPECT_FLOAT_EQ(vp.Moniteur(1), 2.0f);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    const std::string two = xrdml_head + xrdml_scan(10, 12, 1, "1 2 3", schema_2) +
                            xrdml_scan(12, 14, 2, "4 5!\n6 7", schema_2) + "</xrdMeasurements>\n";
    ASSERT_TRUE(load("two.xrdml", two, 58)) << last_message();
    EXPECT_EQ(vp.Npat, 2);
    EXPECT_EQ(n(2), 4);
    EXPECT_FLOAT_EQ(y(3, 2), 6.0f);
  }
  // Counts in neither element: the message names both.
  expect_box(error_title("cps.xrdml"));
  // The element is a counts element, but its unit is "cps"; the lookup depends on the unit as well
  // as on the element name.
  EXPECT_FALSE(load("cps.xrdml",
                    xrdml_head + "<startPosition>10</startPosition>\n<endPosition>12</endPosition>\n"
                                 "<commonCountingTime>1</commonCountingTime>\n<counts unit=\"cps\">1 2</counts>\n",
                    13));
  EXPECT_EQ(last_message(), " \"<intensities unit=\"counts\">\" or \"<counts unit=\"counts\">\" string has not been found");
}

TEST_F(VantorPan, OldLayoutBlocks) {
  start();
  // In each block the second line is the scan number, the third goes to Moniteur, and the next two
  // are the angles in tenths of a degree. Thus 100 and 104 mean 10.0 to 10.4, and five counts
  // follow.
  ASSERT_TRUE(load("philips", "4\n1\n1000\n100\n104\n1\n2\n3\n4\n5\n2\n2\n500\n200\n202\n7\n8\n9\n", 13));
  EXPECT_EQ(vp.Npat, 2);
  EXPECT_EQ(n(1), 5);
  EXPECT_NEAR(x(5, 1), 10.4f, 1e-5) << "the last point on the end angle";
  EXPECT_EQ(n(2), 3);
  EXPECT_FLOAT_EQ(x(1, 2), 20.0f);
  EXPECT_NEAR(x(3, 2), 20.2f, 1e-5);
  EXPECT_FLOAT_EQ(vp.Moniteur(2), 500.0f);
  EXPECT_TRUE(vp.file_type.Old_Philips_multi);
  EXPECT_EQ(vp.data_file(1).name, "scan_#1");
  EXPECT_EQ(vp.data_file(2).name, "scan_#2");
}

TEST_F(VantorPan, DamagedFilesLeaveTheStore) {
  // The small dimensions put the limits within reach: 2500 counts are too many for a pattern, and
  // six scans too many for the 4 patterns.
  start("[DIMENSIONS OF ARRAYS]\n 4\n 2000\n 100\n");
  ASSERT_TRUE(load("good.csv", "No. of points,2\n[Scan points]\ntitles\n10 5\n11 6\n", 13));
  // Taken after a good load, so the comparison covers a store that already holds a pattern.
  const Store_State before = Store_State::now();
  std::string big;
  for (int i = 0; i < 2500; ++i) big += " 1";
  // The title is "E" for the error_title of the file name, "F" for its file_title, or otherwise
  // the literal caption of the box.
  struct Case {
    const char* name;
    std::string text;
    std::string title, message;
  };
  const std::string cut_udf = udf("10.0000,10.3800", 12);
  const std::vector<Case> cases = {
      {"cut.udf", cut_udf, "E", "Error reading the data: point 13, line 9 is cut short: \"109,     110,     111,     112,\""},
      {"one.xrdml", xrdml_head + xrdml_scan(10, 12, 1, "5"), "F", "! Erroneous format !"},
      {"bad.xrdml", xrdml_head + xrdml_scan(10, 12, 1, "5 6 x 8"), "E", "Error reading the data: point 3, line 10"},
      {"open.xrdml", xrdml_head + "<startPosition>10</startPosition>\n<endPosition>12</endPosition>\n"
                                  "<commonCountingTime>1</commonCountingTime>\n<intensities unit=\"counts\">1 2\n",
       "F", "! Erroneous format !"},
      {"none.xrdml", xrdml_head + "<startPosition>10</startPosition>\n", "E",
       " \"<endPosition>\" string has not been found"},
      {"big.xrdml", xrdml_head + xrdml_scan(10, 12, 1, big), "Vantor message:",
       "! NPTS = 2500. Please increase MaxPoints in \"vantor.set !"},
      {"cut.jcp", "## NPOINTS= 12\n## DELTAX= 0.1\n## XYDATA= X++<Y..Y>\n   10.000       1.000      1.000      1.000      1.000      1.000\n",
       "E", "Error reading the data: line 4 ends the file after 5 of the 12 points its NPOINTS declares"},
      // The points a JCP block declares against those its file holds.
      {"second.jcp", "## NPOINTS= 3\n## DELTAX= 0.1\n## XYDATA= X++<Y..Y>\n   10.000       1.000      1.000      1.000\n"
                     "## NPOINTS= 7\n## END=\n",
       "E", "Error reading the data: line 5 declares a second data block: a scan file holds one: ## NPOINTS= 7"},
      {"after.jcp", "## NPOINTS= 3\n## DELTAX= 0.1\n## XYDATA= X++<Y..Y>\n   10.000       1.000      1.000      1.000\n"
                    "   10.300       1.000\n## END=\n",
       "E", "Error reading the data: line 5 holds more intensities than its NPOINTS (3) declares: 10.300       1.000"},
      {"more.csv", "No. of points,2\n[Scan points]\ntitles\n10 5\n11 6\n12 7\n", "E",
       "Error reading the data: line 6 holds a point beyond the 2 of the \"No. of points\" line: \"12 7\""},
      {"cut", "4\n1\n1000\n100\n104\n1\n2\n", "E", "Error reading the data: point 3, the file ends after line 7"},
      {"junk.udf", std::string("\xff\xfe\x01\n\x02", 5), "F", "! Erroneous format !"},
      // Old-layout scan numbers that are no whole count of patterns.
      {"nan", "4\nNaN\n1000\n100\n104\n1\n2\n3\n4\n5\n", "E", "Error reading the scan number of block 1"},
      {"huge", "4\n1e38\n1000\n100\n104\n1\n2\n3\n4\n5\n", "E", "Error reading the scan number of block 1"},
      {"over", "4\n2147483648\n1000\n100\n104\n1\n2\n3\n4\n5\n", "E",
       "Error reading the scan number of block 1"},
      {"under", "4\n1\n1000\n100\n104\n1\n2\n3\n4\n5\n2\n-2147483648\n500\n200\n202\n7\n8\n9\n", "E",
       "Error reading the scan number of block 2"},
  };
  for (const Case& c : cases) {
    expect_box(c.title == "E" ? error_title(c.name) : c.title == "F" ? file_title(c.name) : c.title);
    EXPECT_FALSE(load(c.name, c.text, 13)) << c.name;
    EXPECT_EQ(last_message(), c.message) << c.name;
    // The cases share one store without a restart, so each must leave it equal to the snapshot for
    // the next to start from the same state.
    EXPECT_TRUE(Store_State::now() == before) << c.name;
  }
  // A multiscan of more scans than the store holds: those that fit, with the warning.
  std::string many = xrdml_head;
  for (int k = 0; k < 6; ++k) many += xrdml_scan(10, 12, 1, "1 2 3");
  expect_box("Vantor warning:");
  ASSERT_TRUE(load("many.xrdml", many, 58));
  // Npat ends at 3, one below the Max_Patterns of 4, and the load still succeeds although scans
  // are left over.
  EXPECT_EQ(vp.Npat, 3);
  EXPECT_EQ(last_message(), "!! Max_Patterns =   4 in Vantor.set !!");
}
