// Loading a free-format pattern: the two headings, the lines passed over
// before them, the thinning, the file kept open for the next pattern, the
// point limit, the DATT record and the ends of the point columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_files_read_alike.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

// Writes small free-format data files, loads them with Load_Powder_Pattern_Data and compares the
// global engine state with values worked out by hand. The constructor sizes the pattern arrays,
// with_points supplies the intensity lines, and the loader leaves its results in
// Measured_Patterns, Pattern_Slot and Pattern_Points. That state is global and unit 4 can stay
// open between loads, so the loops that load again after a stop first close the unit and clear
// Keep_Open. A refused file arrives as Program_Stop, and its texts are read back from
// Recorded_Messages.
class FreeFormat : public ::testing::Test {
 protected:
  // Runs after the members state and dir are constructed, so the arrays are allocated in the state
  // the test has just set up. The largest file here has 2401 points, below the limit of 3000.
  FreeFormat() { allocate(1, 3000); }
  static void allocate(int npatt, int max_point) { Allocate_Data_Patterns(npatt, max_point); }
  // Appends count intensities, first, first + 1 and so on, ten to a line in nine-column fields.
  // With the default start the intensity of point i is i, so a value skipped or read twice shifts
  // what the checks see.
  static std::vector<std::string> with_points(std::vector<std::string> lines, int count, float first = 1.0f) {
    std::string row;
    for (int i = 0; i < count; ++i) {
      row += fio::fmt("(F9.1)", first + static_cast<float>(i));
      if (i % 10 == 9) lines.push_back(row), row.clear();
    }
    // The last, partly filled line. A count divisible by ten leaves row empty here, and no blank
    // line is added.
    if (!row.empty()) lines.push_back(row);
    return lines;
  }
  static const Measured_Pattern_Type& measured(int n = 1) { return at1(Measured_Patterns, n); }
  // Calling back() on an empty vector is undefined, hence the empty text when no box was recorded.
  static std::string last_box() { return Recorded_Messages.boxes.empty() ? "" : Recorded_Messages.boxes.back().text; }

  Engine_Test_State state;
  Scratch_Directory dir;
};

// The range 0.0 to 120.0 in steps of 0.05 holds 120 / 0.05 + 1 = 2401 points. The variance of a
// point equals its intensity, and as the intensities rise the maximum is the last of them.
TEST_F(FreeFormat, HeadingsGiveTheRangeAndThePoints) {
  write_file("a.dat", with_points({"! a comment", "# another", "  0.0  0.05  120.0  TSAMP  295.5"}, 2401));
  Load_Powder_Pattern_Data(1);
  const Pattern_Flags_Type& p = Pattern_Slot(1);
  EXPECT_EQ(measured().NPTS, 2401);
  EXPECT_FLOAT_EQ(measured().Tsamp, 295.5f);
  EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.TXV(2401, 1), 120.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(2401, 1), 2401.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.VAR(17, 1), 17.0f);
  EXPECT_FLOAT_EQ(measured().Ymax, 2401.0f);
  EXPECT_FALSE(fio::is_unit_open(4));
}

TEST_F(FreeFormat, HeadingCases) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;  // up to the heading
    // Used twice: this many intensities are written after the heading, and the same NPTS is
    // expected back.
    int npts;
    float thmin, step;
    int bank;
    float tsamp;
  };
  const std::string plain = "  0.0  1.0  1.0";
  std::vector<std::string> seven_texts;
  for (int k = 0; k < 7; ++k) seven_texts.push_back("text line " + std::to_string(k));
  std::vector<std::string> texts_and_comments = seven_texts;
  // Inserted after the third text line, which makes nine lines before the heading, of which seven
  // count.
  texts_and_comments.insert(texts_and_comments.begin() + 3, {"! not counted", "# nor this"});
  seven_texts.push_back(plain);
  texts_and_comments.push_back(plain);
  std::string bank = "BANK  3  5   the rest of the field";
  // Padding to 41 columns puts the XXXXX into columns 42 to 46, between the two parts that are
  // read. The 3 is the bank number and the 5 the number of points, so this heading needs no last
  // x.
  bank.resize(41, ' ');
  bank += "XXXXX  10.0  0.5";
  const std::vector<Case> cases = {
      {"a range of 1.9 steps is one point", {" 10 0.1 10.04"}, 1, 10.0f, 0.1f, 0, 0.0f},
      {"TSAMP without a number", {" 10 1.0 12 TSAMP warm"}, 3, 10.0f, 1.0f, 0, 0.0f},
      {"seven text lines before the heading", seven_texts, 2, 0.0f, 1.0f, 0, 0.0f},
      {"comments do not count", texts_and_comments, 2, 0.0f, 1.0f, 0, 0.0f},
      {"a BANK line: columns 5 to 41 and 47 to 90", {bank}, 5, 10.0f, 0.5f, 3, 0.0f},
      {"bank in lower case is a text line", {"bank 3 5 10.0 0.5", plain}, 2, 0.0f, 1.0f, 0, 0.0f},
      {"commas separate the range values", {"10.0,0.5,15.0"}, 11, 10.0f, 0.5f, 0, 0.0f},
      {"a title of text and numbers is passed", {"300 K, sample A", plain}, 2, 0.0f, 1.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("a.dat", with_points(c.lines, c.npts));
    // The cases share one engine state. The marker temperature 1.0 differs from the 0.0 that TSAMP
    // without a number gives, and the bank number 0 keeps the 3 of the BANK case out of the cases
    // after it.
    Measured_Patterns = {};
    Measured_Patterns[0].Tsamp = 1.0f;
    Data_Reader_State.Bank_Number = 0;
    Load_Powder_Pattern_Data(1);
    EXPECT_EQ(measured().NPTS, c.npts);
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmin, c.thmin);
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Step, c.step);
    EXPECT_EQ(Data_Reader_State.Bank_Number, c.bank);
    // A heading without TSAMP leaves the temperature as it was.
    const bool tsamp = c.lines.back().find("TSAMP") != std::string::npos;
    EXPECT_FLOAT_EQ(measured().Tsamp, tsamp ? c.tsamp : 1.0f);
    // The x column goes on one step past the last point: for 10.0,0.5,15.0 with its 11 points,
    // entry 12 is 10 + 11 * 0.5 = 15.5.
    EXPECT_FLOAT_EQ(Pattern_Points.TXV(c.npts + 1, 1), c.thmin + static_cast<float>(c.npts) * c.step);
  }
}

TEST_F(FreeFormat, DamagedFilesStopTheProgram) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string box;
    // Searched for as a part of a screen line, so the beginning of a message is enough.
    std::string location;  // on the screen when given
  };
  // One text line more than HeadingCases lets pass. The good heading behind them must not rescue
  // the file.
  std::vector<std::string> eight_texts;
  for (int k = 0; k < 8; ++k) eight_texts.push_back("text line " + std::to_string(k));
  eight_texts.push_back("  0.0  1.0  1.0");
  const std::string error = " Error on Intensity file, check your instr parameter!";
  const std::vector<Case> cases = {
      {"an eighth text line", eight_texts, error, ""},
      {"no heading", {"! only comments"}, " End of file *.DAT", ""},
      {"an unreadable BANK line", {"BANK  x  5", " 1 2 3 4 5"}, error, ""},
      {"fewer intensities than points", {" 0 1 9", " 1 2 3"}, error,
       "data file a.dat, the intensities from line 2 on: the file ends before the last of them"},
      {"a text among the intensities", {" 0 1 2", " 1 x 3"}, error, "data file a.dat, the intensities from line 2 on"},
      {"a step of zero", {" 0 0 9", " 1 2 3"}, error, ""},
      // A damaged range line is refused, not passed over: the next line of
      // intensities would be taken for the range.
      {"a last x that does not read", {"20.0 0.05 119.9S", "144 130 159", "160 161 162"}, error,
       "data file a.dat, line 1, the range line: Thmax does not read: 20.0 0.05 119.9S"},
      {"a step that does not read", {"# heading", "20.0 0.O5 119.95", "144 130 159"}, error,
       "data file a.dat, line 2, the range line: Step does not read: 20.0 0.O5 119.95"},
      {"a first x that does not read", {"2O.0,0.05,119.95", "144 130 159"}, error,
       "data file a.dat, line 1, the range line: Thmin does not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stop leaves the loader by an exception, so unit 4 may still be open. Without this reset
    // the next case could read on in the old file instead of opening its own.
    fio::close_unit(4);
    Data_Reader_State.Keep_Open = false;
    write_file("a.dat", c.lines);
    // Cleared so that a location written by an earlier case cannot satisfy the search below.
    Recorded_Messages.screen.clear();
    EXPECT_THROW(Load_Powder_Pattern_Data(1), Program_Stop);
    EXPECT_EQ(last_box(), c.box);
    if (!c.location.empty()) {
      EXPECT_TRUE(std::any_of(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                              [&](const std::string& l) { return l.find(c.location) != std::string::npos; }))
          << c.location;
    }
  }
}

// The engine and the library read a free-format file to the same points, or
// both refuse it.
TEST_F(FreeFormat, EngineAndLibraryReadTheSamePoints) {
  // The first four files are complete. The fifth and sixth have a letter inside a number of the
  // range, and the last holds 1999 intensities for the (119.95 - 20.0) / 0.05 + 1 = 2000 points of
  // its range.
  const std::vector<std::vector<std::string>> files = {
      with_points({"20.0 0.05 119.95"}, 2000),
      with_points({"20.0,0.05,119.95"}, 2000),
      with_points({"20.0, 0.05, 119.95 a sample"}, 2000),
      with_points({"! a comment", "a title", "  10.0  0.5  15.0  TSAMP  295.5"}, 11),
      with_points({"20.0 0.05 119.9S"}, 2000),
      with_points({"20.0 0.O5 119.95"}, 2000),
      with_points({"20.0 0.05 119.95"}, 1999),
  };
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE("file " + std::to_string(f + 1));
    fio::close_unit(4);
    Data_Reader_State.Keep_Open = false;
    write_file("a.dat", files[f]);
    // Program_Stop alone counts as a refusal; another exception would leave the test body and fail
    // the test.
    bool engine_read = true;
    try {
      Load_Powder_Pattern_Data(1);
    } catch (const Program_Stop&) {
      engine_read = false;
    }
    fio::close_unit(4);
    test_support::expect_the_library_reads_alike(engine_read, "a.dat", "DEFAULT");
  }
}

TEST_F(FreeFormat, AMissingFileStopsWithTheNamesTried) {
  at1(Data_Codes, 1) = "missing";
  at1(Data_Extensions, 1) = "";
  EXPECT_THROW(Load_Powder_Pattern_Data(1), Program_Stop);
  // rfind with position 0 can match at the start only, so this checks how the text begins and
  // leaves its end open.
  EXPECT_EQ(last_box().rfind(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=missing", 0),
            0u)
      << last_box();
}

// Ste = 3 keeps points 1, 4 and 7 of the ten and drops the incomplete fourth group. Step becomes 3
// * 0.5 = 1.5, and Thmax moves back from 5.5 to the x of the last point kept, 1.0 + 2 * 1.5 = 4.0.
TEST_F(FreeFormat, ThinningKeepsOnePointInEvery) {
  Pattern_Slot(1).Ste = 3;
  write_file("a.dat", with_points({" 1.0 0.5 5.5"}, 10));
  Load_Powder_Pattern_Data(1);
  EXPECT_EQ(measured().NPTS, 3);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Step, 1.5f);
  EXPECT_FLOAT_EQ(Pattern_Slot(1).Thmax, 4.0f);
  for (int k : {1, 2, 3}) {
    EXPECT_FLOAT_EQ(Pattern_Points.Y(k, 1), 1.0f + 3.0f * (k - 1)) << k;
    EXPECT_FLOAT_EQ(Pattern_Points.TXV(k, 1), 1.0f + 1.5f * (k - 1)) << k;
  }
  EXPECT_FLOAT_EQ(measured().Ymax, 7.0f);  // the old points beyond the third do not count
}

// Patterns 1 and 2 stand one after the other in a.dat, and pattern 3 has b.dat. The loads must run
// in this order, because the second goes on where the first left unit 4; the unit is closed once
// the next pattern names another file.
TEST_F(FreeFormat, PatternsOfOneFileReadOn) {
  allocate(3, 100);
  at1(Data_Codes, 3) = "b";
  write_file("a.dat", {" 1 1 3", " 1 2 3 4", " 0 1 1", " 5 6"});
  write_file("b.dat", with_points({" 0 1 1"}, 2, 7.0f));
  Load_Powder_Pattern_Data(1);
  EXPECT_TRUE(fio::is_unit_open(4));
  Load_Powder_Pattern_Data(2);
  EXPECT_FALSE(fio::is_unit_open(4));
  Load_Powder_Pattern_Data(3);
  EXPECT_FALSE(fio::is_unit_open(4));
  EXPECT_FLOAT_EQ(Pattern_Points.Y(3, 1), 3.0f);
  EXPECT_EQ(measured(2).NPTS, 2);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(1, 2), 5.0f);  // the surplus value 4 of pattern 1's line is not read
  EXPECT_FLOAT_EQ(Pattern_Points.Y(2, 3), 8.0f);
}

TEST_F(FreeFormat, ThePointLimitWritesItsLines) {
  allocate(1, 20);
  // Unit 7 takes the listing. It has to be open before the load and closed again before file_lines
  // reads x.out, so that the buffered lines are in the file.
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  write_file("a.dat", with_points({" 1 1 30"}, 30));
  EXPECT_THROW(Load_Powder_Pattern_Data(1), Program_Stop);
  fio::close_unit(7);
  const std::vector<std::string> listing = file_lines("x.out");
  // The first entry is one text made of two joined literals. The advice for 30 points is 30 * 1.25
  // = 37.5, cut to 37.
  const std::vector<std::string> advice = {
      " => MaxPOINT = 20 (line 1 of the dimension file pradex.dim in the working directory) holds fewer than the 30"
      " needed",
      " => Write that line as:  MaxPOINT = 37  ! points of one pattern"};  // a quarter more
  // Fatal on purpose: in a shorter listing end() - 4 would lie before the beginning.
  ASSERT_GE(listing.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(listing.end() - 4, listing.end()),
            (std::vector<std::string>{" => Program can handle   20 points, ",
                                      "                         30 points were input", advice[0], advice[1]}));
  ASSERT_GE(Recorded_Messages.screen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(Recorded_Messages.screen.end() - 3, Recorded_Messages.screen.end()),
            (std::vector<std::string>{" => Program can handle   20 points,    30 points were input", advice[0],
                                      advice[1]}));
  EXPECT_EQ(last_box(), " Too many points");
}

// Control_Code names the file x.rpa and Rpa = 1 asks for the record. The plain range heading
// carries no bank, so the preset 2 appears beside the preset Numor, while the temperature comes
// from the heading, rounded from 10.256 to 10.26.
TEST_F(FreeFormat, TheDattRecordReachesTheRpaFile) {
  Control_Code = "x";
  Run_Flags.Rpa = 1;
  Data_Reader_State.Bank_Number = 2;
  at1(Measured_Patterns, 1).Numor = 4711;
  write_file("a.dat", with_points({" 1 1 3 TSAMP 10.256"}, 3));
  Load_Powder_Pattern_Data(1);
  fio::close_unit(2);
  EXPECT_EQ(file_lines("x.rpa"), std::vector<std::string>{"DATT     4711   2       10.26"});
}

// With MaxPOINT 10 a pattern of exactly 10 points still gets an x in entry 11, so the x column
// needs one entry more than the limit. In the second case the first and last x are equal, which
// gives one point and 5 + 0.5 = 5.5 after it.
TEST_F(FreeFormat, TheColumnsEndsStayInside) {
  struct Case {
    std::string heading;
    int npts;
    float x_after;
  };
  for (const Case& c : std::vector<Case>{{" 1 1 10", 10, 11.0f}, {" 5 0.5 5", 1, 5.5f}}) {
    SCOPED_TRACE(c.heading);
    allocate(1, 10);
    write_file("a.dat", with_points({c.heading}, c.npts));
    Load_Powder_Pattern_Data(1);
    EXPECT_EQ(measured().NPTS, c.npts);
    EXPECT_FLOAT_EQ(Pattern_Points.TXV(c.npts + 1, 1), c.x_after);
  }
}

}  // namespace
