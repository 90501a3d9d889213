// The resolution-file reader of the profile-fitting set-ups: keywords as the
// engine reads them, number lines, the title's resolution kind, both extensions, and
// damaged files that fail with a message or are read as far as they go.
#include <random>

#include "profile_fit_irf.h"
#include "resolution_file_cases.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

class Irf_Reader : public Vantor2006_Test {
 protected:
  // Writes the lines as work/<stem>.irf and reads the stem.
  int read(const std::vector<std::string>& lines, const std::string& stem = "inst") {
    write_lines(work / (stem + ".irf"), lines);
    int error = -1;
    Read_Irf_Fitting((work / stem).string(), error);
    return error;
  }
};

TEST_F(Irf_Reader, TitleAloneReadsWithEveryFlagZero) {
  EXPECT_EQ(read({"A title only"}), 0);
  EXPECT_EQ(Irf_Fit_Record.title, "A title only");
  for (int f : Irf_Fit_Record.given) EXPECT_EQ(f, 0);
  EXPECT_EQ(Irf_Fit_Record.ireso, 0);
  EXPECT_TRUE(box_messages("Error Message").empty());
}

// Keywords count in upper case only, as the engine reads them: the lines
// with "wave" and "Asym" give nothing, and "WAVE1.54" is a WAVE line.
TEST_F(Irf_Reader, KeywordsAsTheEngineReadsThemAndNumberLines) {
  ASSERT_EQ(read({"Instrument",
                  "wave 1.5406 1.5444 0.5",
                  "   ! an indented comment WAVE 9 9 9",
                  "# another",
                  "",
                  "Asym 0.02 0.01",
                  "JOBT  XRC",
                  "GEOM SYNC 0.75",
                  "PROF 7 0.1 0.2 0.3",
                  "CTHM 0.8",
                  "RKK 0.3",
                  "TWOTH 145.0",
                  "THRG 10.0 0.02 120.0",
                  "TOFRG 1000 5 20000",
                  "WAVE1.54 1.54 0.5",
                  "0.004 -0.002 0.01 0.001 0.2 0.003",
                  "12",
                  "10.0 0.05 0.02",
                  "20.0 0.06 0.03",
                  "1 2 3 4 5 6",
                  "7 8 9 10 11 12",
                  "13 14 15 16 17 18",
                  "1 2 3 4"}),
            0);
  const auto& r = Irf_Fit_Record;
  EXPECT_EQ(r.given[irf_wave], 1);
  EXPECT_FLOAT_EQ(r.wave[0], 1.54f);
  EXPECT_FLOAT_EQ(r.wave[1], 1.54f);
  EXPECT_FLOAT_EQ(r.wave[2], 0.5f);  // the "WAVE1.54" line's, not the comment's nor the lower-case line's
  EXPECT_EQ(r.given[irf_asym], 0);
  EXPECT_EQ(r.job, 1);  // XRC begins with XR: the engine refines X-ray data
  EXPECT_EQ(r.given[irf_jobt], 1);
  EXPECT_EQ(r.geometry, 3);
  EXPECT_FLOAT_EQ(r.geometry_value, 0.75f);
  EXPECT_EQ(r.given[irf_geom], 1);
  EXPECT_EQ(r.profile, 7);
  EXPECT_FLOAT_EQ(r.prof_values[2], 0.3f);
  EXPECT_FLOAT_EQ(r.cthm, 0.8f);
  EXPECT_FLOAT_EQ(r.rkk, 0.3f);
  EXPECT_FLOAT_EQ(r.twoth, 145.0f);
  // THRG then TOFRG: the same three values, the last read wins.
  EXPECT_EQ(r.given[irf_thrg], 1);
  EXPECT_EQ(r.given[irf_tofrg], 1);
  EXPECT_FLOAT_EQ(r.range[0], 1000.0f);
  EXPECT_FLOAT_EQ(r.range[2], 20000.0f);
  // A one-number line sets the number of points, three numbers a table row,
  // six numbers a six-number line (two at most), four numbers nothing.
  EXPECT_EQ(r.npoints, 12);
  ASSERT_EQ(r.ntable, 2);
  EXPECT_FLOAT_EQ(r.table[1][0], 20.0f);
  EXPECT_FLOAT_EQ(r.table[1][2], 0.03f);
  EXPECT_EQ(r.given[irf_six_numbers], 1);
  EXPECT_EQ(r.nsix, 2);
  EXPECT_FLOAT_EQ(r.six[0][0], 0.004f);
  EXPECT_FLOAT_EQ(r.six[4][0], 0.2f);
  EXPECT_FLOAT_EQ(r.six[5][1], 6.0f);
}

TEST_F(Irf_Reader, LowerCaseIresoInTheTitleSetsTheKindAndD2tofReadsTwoValues) {
  ASSERT_EQ(read({"TOF bank ireso 6", "D2TOF 7000.5 -1.25", "SIGMA 10 20 30", "ALFBE 1 2 3 4", "ALFBT 5 6 7 8",
                  "D2TOT 1 2 3 4", "GAMMA 0.1 0.2 0.3"}),
            0);
  EXPECT_EQ(Irf_Fit_Record.ireso, 6);
  EXPECT_EQ(Irf_Fit_Record.given[irf_d2tof], 1);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.d2tof[0], 7000.5f);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.d2tof[1], -1.25f);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.sigma[1], 20.0f);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.alfbt[3], 8.0f);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.gamma[2], 0.3f);
  EXPECT_EQ(Irf_Fit_Record.given[irf_d2tot], 1);

  ASSERT_EQ(read({"TOF bank IRESO 6", "D2TOF 7000.5 -1.25"}), 0);
  EXPECT_EQ(Irf_Fit_Record.ireso, 0);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.d2tof[0], 7000.5f);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.d2tof[1], 0.0f);
  // With kind 6 a D2TOF line of one value is a failed read.
  ASSERT_EQ(read({"x ireso 6", "D2TOF 7000.5"}), 0);
  EXPECT_EQ(Irf_Fit_Record.given[irf_d2tof], 0);
}

TEST_F(Irf_Reader, GeometryWordsAndTheirValues) {
  struct Case {
    std::string line;
    int geometry;
    float value;
    int flag;
  };
  const std::vector<Case> cases = {
      {"GEOM BRAG", 1, 0.0f, 1},     {"GEOM DEBY", 2, 0.0f, 1},     {"GEOM SYNC 0.91", 3, 0.91f, 1},
      {"GEOM PSD 0.3", 4, 0.3f, 1},  {"GEOM PSDX 0.3", 4, 0.3f, 1}, {"GEOM TRMB 1.5", 5, 1.5f, 1},
      {"GEOM trmf", 6, 0.0f, 1},     {"geom TRMF", 0, 0.0f, 0},     {"GEOM WHAT", 0, 0.0f, 1},
      {"GEOM", 0, 0.0f, 0},
      {"GEOM SYNC abc", 3, 0.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(read({"t", c.line}), 0);
    EXPECT_EQ(Irf_Fit_Record.geometry, c.geometry);
    EXPECT_FLOAT_EQ(Irf_Fit_Record.geometry_value, c.value);
    EXPECT_EQ(Irf_Fit_Record.given[irf_geom], c.flag);
  }
}

TEST_F(Irf_Reader, JobWords) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"JOBT XR", 1},  {"JOBT CRX", 2},  {"JOBT XRC", 1}, {"JOBT neut", 3}, {"JOBT NEUC", 4},
      {"JOBT TOF", 5}, {"JOBT TOFC", 6}, {"JOBT ABCD", 0}, {"JOBT", 0},     {"jobt NEUT", 0}};
  for (const auto& [line, job] : cases) {
    SCOPED_TRACE(line);
    ASSERT_EQ(read({"t", line}), 0);
    EXPECT_EQ(Irf_Fit_Record.job, job);
    EXPECT_EQ(Irf_Fit_Record.given[irf_jobt], job != 0 ? 1 : 0);
  }
  // An unknown word keeps an earlier job.
  ASSERT_EQ(read({"t", "JOBT NEUT", "JOBT ZZZ"}), 0);
  EXPECT_EQ(Irf_Fit_Record.job, 3);
}

// The files every program that opens resolution files reads alike: the
// record holds the job the engine runs and the wavelengths it takes, and
// nothing from a line at which the engine stops.
TEST_F(Irf_Reader, TheFilesEveryProgramReadsAlike) {
  namespace rc = resolution_file_cases;
  for (const rc::Case& c : rc::cases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {rc::title_of(c)};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    ASSERT_EQ(read(lines), 0);
    const auto& r = Irf_Fit_Record;
    EXPECT_EQ(r.ireso, c.ireso);
    EXPECT_EQ(r.job, c.job);
    EXPECT_EQ(r.given[irf_jobt], c.job != rc::no_job ? 1 : 0);
    ASSERT_EQ(r.given[irf_wave], c.wave ? 1 : 0);
    if (c.wave) {
      EXPECT_FLOAT_EQ(r.wave[0], c.lambda1);
      EXPECT_FLOAT_EQ(r.wave[1], c.lambda2);
      EXPECT_FLOAT_EQ(r.wave[2], c.ratio);
    }
    EXPECT_EQ(r.ntable, 0) << "no line is a table row";
    EXPECT_EQ(r.nsix, c.ireso == 5 ? 0 : 1);
  }
}

// Damaged files: each fails with its message or keeps the flags of the lines
// whose values could not be read at 0; none crashes.
TEST_F(Irf_Reader, DamagedFiles) {
  struct Case {
    std::string what;
    std::string content;  // written as is
    int error;
    std::string message;  // "" for none
    int flag;             // the flag to check (-1 none)
  };
  const std::string name = (work / "bad").string();
  const std::vector<Case> cases = {
      {"empty file", "", 1, "Error reading IRF File: " + name + ".irf", -1},
      {"wave with two values", "t\nWAVE 1.54 1.54\n", 0, "", irf_wave},
      {"wave with a word", "t\nWAVE 1.54 abc 0.5\n", 0, "", irf_wave},
      {"asym with nothing", "t\nASYM\n", 0, "", irf_asym},
      {"prof with a real code", "t\nPROF 1.5 0.1 0.2 0.3\n", 0, "", irf_prof},
      {"sigma overflowing", "t\nSIGMA 1e99 1 1\n", 0, "", irf_sigma},
      {"no newline at the end", "t\nCTHM", 0, "", irf_cthm},
      {"binary bytes", std::string("t\n\x01\xff\x00WAVE 1 2 3\n\xfe\xfe", 16), 0, "", irf_wave},
      {"a very long line", "t\n" + std::string(100000, '7') + "\n", 0, "", -1},
      {"carriage returns", "t\r\nWAVE 1 2 3\r\n", 0, "", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drv::start();
    drv::answer_button("Error Message", 1, true);
    tool_tests::write_file(work / "bad.irf", c.content);
    int error = -1;
    Read_Irf_Fitting(name, error);
    EXPECT_EQ(error, c.error);
    const auto boxes = box_messages("Error Message");
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], c.message);
    }
    if (c.flag >= 0) {
      EXPECT_EQ(Irf_Fit_Record.given[static_cast<std::size_t>(c.flag)], 0);
    }
    if (c.flag == -2) {
      EXPECT_EQ(Irf_Fit_Record.given[irf_wave], 1);
      EXPECT_EQ(Irf_Fit_Record.title, "t");
    }
    EXPECT_TRUE(fs::exists(work / "bad.irf"));  // the input is never lost
  }
}

TEST_F(Irf_Reader, MissingFileNamesTheLowerCaseExtensionAndResetsTheRecord) {
  ASSERT_EQ(read({"t", "WAVE 1 2 3"}), 0);
  int error = 0;
  const std::string name = (work / "absent").string();
  Read_Irf_Fitting(name, error);
  EXPECT_EQ(error, 1);
  const auto boxes = box_messages("Error Message");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error when openning the IRF File: " + name + ".irf");
  EXPECT_EQ(Irf_Fit_Record.given[irf_wave], 0);
  // A directory of that name is not a file either.
  fs::create_directories(work / "dir.irf");
  Read_Irf_Fitting((work / "dir").string(), error);
  EXPECT_EQ(error, 1);
}

TEST_F(Irf_Reader, TheUpperCaseExtensionOfAFitsResolutionTableIsFound) {
  write_lines(work / "sample_pf.IRF", {"! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L",
                                       "     3    <<<< Include number of points in the following list",
                                       "   10.0000    0.05000    0.02000    0.00000    0.00000",
                                       "   20.0000    0.06000    0.03000"});
  int error = -1;
  Read_Irf_Fitting((work / "sample_pf").string(), error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Irf_Fit_Record.npoints, 3);
  EXPECT_EQ(Irf_Fit_Record.ntable, 1);  // five numbers are not a table row
  // The lower-case name wins when both exist.
  write_lines(work / "sample_pf.irf", {"t", "5"});
  Read_Irf_Fitting((work / "sample_pf").string(), error);
  EXPECT_EQ(Irf_Fit_Record.npoints, 5);
}

TEST_F(Irf_Reader, TableRowsAndSixNumberLinesBeyondTheRecordAreIgnored) {
  std::vector<std::string> lines = {"t"};
  for (int k = 0; k < 70; ++k) lines.push_back(std::to_string(k) + " 0.1 0.2");
  ASSERT_EQ(read(lines), 0);
  EXPECT_EQ(Irf_Fit_Record.ntable, irf_max_table_rows);
  EXPECT_FLOAT_EQ(Irf_Fit_Record.table[59][0], 59.0f);
}

// Random bytes never crash the reader.
TEST_F(Irf_Reader, RandomBytes) {
  std::mt19937 random(210);
  const std::string alphabet = "0123456789.-+eEdD ,\t\n!#WAVEASYMSIGMAD2TOFGEOMPSDSYNCJOBTPROFireso";
  for (int trial = 0; trial < 200; ++trial) {
    std::string content;
    const int n = static_cast<int>(random() % 400);
    for (int k = 0; k < n; ++k)
      content += (random() % 10 == 0) ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    tool_tests::write_file(work / "r.irf", content);
    int error = -1;
    Read_Irf_Fitting((work / "r").string(), error);
    EXPECT_TRUE(error == 0 || error == 1);
    EXPECT_LE(Irf_Fit_Record.ntable, irf_max_table_rows);
    EXPECT_LE(Irf_Fit_Record.nsix, irf_max_six_lines);
  }
}

}  // namespace
