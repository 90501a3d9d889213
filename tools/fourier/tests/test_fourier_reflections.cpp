// The reflections of a job: what the job must name, the reflection file in
// its column forms with its headers, phases and ends, the atoms file, the
// sin(theta)/lambda limits, the grid of the map and the coefficients of the
// six syntheses.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fourier.h"
#include "fourier_testing.h"
#include "tlvr_string_utilities.h"
#include "tool_tests.h"

namespace {

using fourier::Fourier_Job;
using fourier::n_reflections;
using fourier::reflections;
using fourier_testing::cubic_job;
using fourier_testing::run_steps;
using tool_tests::has_line;
using tool_tests::Scratch_Directory;
using tool_tests::write_file;

// The listing carries an error as a line of its own with this prefix, so the tests compare the
// whole line rather than search for the words.
std::string error_line(const std::string& text) { return " => Message Error: " + text; }

// A job on a file of reflections: the listing of steps 2 and 3.
struct Reflection_Run {
  // The directory is a member so that it lasts as long as the run whose file is in it.
  Scratch_Directory dir{"fourier_reflections"};
  std::string listing;
  // Writes the lines as job.fou and takes a cubic job of edge `a`, with the extra directives,
  // through step 3. Only the listing is kept here: the reflections, their count, the error flag
  // and the job itself are globals, so a test must look at them before it makes another run.
  Reflection_Run(const std::string& reflection_lines, const std::string& extra = "", float a = 10.0f) {
    const std::string file = (dir / "job.fou").string();
    write_file(file, reflection_lines);
    listing = run_steps(cubic_job(a, file, extra), 3);
  }
};

TEST(FourierReflections, WhatTheJobMustName) {
  Scratch_Directory dir("fourier_job_complete");
  const std::string file = (dir / "job.fou").string();
  write_file(file, "1 0 0 10 10 0\n");
  struct Case {
    std::string input;
    std::string error;
  };
  // Each job lacks one thing and is otherwise complete, so the message can only come from what is
  // left out: the cell, the space group, the synthesis, the reflection file and, in the last, the
  // index columns, since "form fo fc ph" names no h, k or l.
  for (const Case& c : std::vector<Case>{
           {"spgr P 1\nfour fobs\nfile fou " + file + "\n", "You must provide cell parameters"},
           {"cell 5 5 5 90 90 90\nfour fobs\nfile fou " + file + "\n",
            "You must provide the symbol of the Space Group"},
           {"cell 5 5 5 90 90 90\nspgr P 1\nfile fou " + file + "\n",
            "You need give the type of Fourier synthesis"},
           {"cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\n", "You must provide a Reflections File"},
           {"cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nform fo fc ph\nfile fou " + file + "\n",
            "No defined HKL-index"},
       }) {
    SCOPED_TRACE(c.input);
    const std::string listing = run_steps(c.input, 3);
    EXPECT_TRUE(fourier::Fourier_Error);
    EXPECT_TRUE(has_line(listing, error_line(c.error))) << listing;
    EXPECT_EQ(n_reflections, 0);
  }
  // A maximum-entropy map needs no reflection file.
  const std::string mem = (dir / "map.mem").string();
  write_file(mem, "map\n");
  // The job has no "file fou" line, which was an error in the loop above; the "mem" file lifts
  // that need. Only the absence of an error is checked, so the content of the map file does not
  // matter here.
  run_steps("cell 5 5 5 90 90 90\nspgr P 1\nfour fobs mem " + mem + "\n", 3);
  EXPECT_FALSE(fourier::Fourier_Error);
}

TEST(FourierReflections, HeadersPhasesAndTheEndsOfTheList) {
  struct Case {
    std::string name;
    std::string lines;
    int count;
    std::string error;
  };
  // Three reflections in the six columns that hold when a job gives no form: h, k, l, Fobs, Fcalc
  // and phase.
  const std::string data = "  1  0  0  10.0  9.0  0.0\n  0  1  0  8.0  7.5  90.0\n  0  0  1  6.0  6.5  180.0\n";
  for (const Case& c : std::vector<Case>{
           {"a second phase after the sixth counted line",
            "! comment lines are not counted\nPhase 1 of the refinement\n   h   k   l  Fobs Fcalc Phase\n" + data +
                "  1  1  0  5.0  5.0  0.0\nPhase 2\n  2  0  0  4.0  4.0  0.0\n",
            4, ""},
           {"\"Phase\" before the sixth counted line is a header", "Phase 1\n" + data + "Phase 2\n", 3, ""},
           {"three header lines", "title\n\nh k l fo fc\n" + data, 3, ""},
           {"a fourth short line, after the reflections", "title\n\nh k l fo fc\n" + data + "2 0 0\n", 3,
            "In the Reflections File"},
           {"a fourth heading before them", "title\n\nh k l fo fc\nmore\n" + data, 0, "In the Reflections File..."},
           {"the zero reflection ends the list", data + "0 0 0 0 0 0\n2 0 0 1 1 0\n", 3, ""},
           {"# comments among the data", "# h k l\n" + data + "#2 0 0 1 1 0\n", 3, ""},
       }) {
    SCOPED_TRACE(c.name);
    Reflection_Run run(c.lines);
    // The count is checked on a refusal as well: the reflections read before the bad line stay
    // counted, 3 when the short line follows the data, and 0 when a fourth heading stops the
    // reading before it.
    EXPECT_EQ(n_reflections, c.count) << run.listing;
    EXPECT_EQ(fourier::Fourier_Error, !c.error.empty()) << run.listing;
    if (!c.error.empty()) {
      // The two refusals differ in their text: the one before the first reflection ends in three
      // dots, the one after it does not.
      EXPECT_TRUE(has_line(run.listing, error_line(c.error))) << run.listing;
    }
  }
}

// Headings stand before the first reflection; from it on every line holds
// the columns the format instructions name, or is refused at its line: a
// line cut short (the strongest reflection of the page's rock salt, an
// index line of a longer file), a value too many, a phase left out.
TEST(FourierReflections, FromTheFirstReflectionOnALineHoldsTheColumnsOfTheForm) {
  const std::string salt_heading = "   h   k   l    Fobs   Fcalc  Phase\n";
  std::string eight;
  // The i-th line is the reflection (i 0 0) with Fobs 10 i, and no heading stands above it, so the
  // number of a reflection is also its line number in the file.
  for (int i = 1; i <= 8; ++i) eight += " " + std::to_string(i) + " 0 0 " + std::to_string(10 * i) + ".0 9.0 0\n";
  // The i-th line of the eight (from 1) replaced by the text.
  const auto with_line = [&](int i, const std::string& text) {
    // Works on a fresh split of the eight lines, so one case does not change the next. An empty
    // text leaves a blank line in place, which keeps the numbers of the lines after it.
    std::vector<std::string> kept = tool_tests::lines_of(eight);
    kept[static_cast<std::size_t>(i - 1)] = text;
    std::string joined;
    for (const std::string& l : kept) joined += l + "\n";
    return joined;
  };
  struct Case {
    std::string name, lines, form;
    int count;  // the reflections read; -1 for a refusal
    int bad_line;
    std::string holds;
  };
  const std::string form = "form h k l fo fc phase\n";
  for (const Case& c : std::vector<Case>{
           {"the page's rock salt", salt_heading + " 1 1 1 20.0 19.0 0\n 2 0 0 60.0 61.0 0\n 2 2 0 40.0 41.0 0\n", form, 3,
            0, ""},
           {"its strongest reflection cut short", salt_heading + " 1 1 1 20.0 19.0 0\n 2 0 0 60.0\n 2 2 0 40.0 41.0 0\n",
            form, -1, 3, "4 values"},
           {"a value too many", salt_heading + " 1 1 1 20.0 19.0 0\n 4 0 0 60.0 61.0 0 7\n", form, -1, 3, "7 values"},
           {"the phase left out", salt_heading + " 1 1 1 20.0 19.0 0\n 4 0 0 60.0 61.0\n", form, -1, 3, "5 values"},
           {"line 3 of eight cut to h k l", with_line(3, " 3 0 0"), form, -1, 3, "3 values"},
           {"line 6 of eight cut to h k l", with_line(6, " 6 0 0"), form, -1, 6, "3 values"},
           {"the last of eight cut to h k l", with_line(8, " 8 0 0"), form, -1, 8, "3 values"},
           {"a word among the reflections", with_line(4, "more reflections"), form, -1, 4, "0 values"},
           {"blank lines among and after the reflections", with_line(4, "") + "\n\n", form, 7, 0, ""},
           {"three headings before the first", "a title\n\nh k l fo fc ph\n" + eight, form, 8, 0, ""},
           {"a form of five columns", "1 0 0 3 4\n0 1 0 1 2\n", "four aabb\nform h k l a b\n", 2, 0, ""},
           {"a form of five columns, a line of six", "1 0 0 3 4\n0 1 0 1 2 0\n", "four aabb\nform h k l a b\n", -1,
            2, "6 values"},
       }) {
    SCOPED_TRACE(c.name);
    Reflection_Run run(c.lines, c.form);
    if (c.count >= 0) {
      EXPECT_FALSE(fourier::Fourier_Error) << run.listing;
      EXPECT_EQ(n_reflections, c.count) << run.listing;
      continue;
    }
    EXPECT_TRUE(fourier::Fourier_Error);
    EXPECT_TRUE(has_line(run.listing, error_line("In the Reflections File"))) << run.listing;
    // The count of values and the line number stand inside longer lines of the listing, so they
    // are searched for as parts, while the error itself is matched as a whole line.
    EXPECT_NE(run.listing.find("the format instructions name: this line holds " + c.holds), std::string::npos)
        << run.listing;
    EXPECT_NE(run.listing.find("Line " + std::to_string(c.bad_line) + " of "), std::string::npos) << run.listing;
  }
}

// A line that begins with a number is a reflection, the first one too: the
// strongest line of the page's rock salt cut to four values, or to its
// indices, with or without a heading above it, is refused at its line as the
// same line further down is. Every data line of a file, the first, a middle
// and the last, cut after each of its values, is refused naming its line.
TEST(FourierReflections, ALineOfNumbersIsAReflectionFromTheFirstOn) {
  const std::string heading = "   h   k   l    Fobs   Fcalc  Phase\n";
  const std::string form = "form h k l fo fc phase\n";
  const std::vector<std::string> rows = {" 1 1 1 20.0 19.0 0", " 2 0 0 60.0 61.0 0", " 2 2 0 40.0 41.0 0",
                                         " 3 1 1 15.0 14.0 0", " 2 2 2 30.0 31.0 0"};
  struct Case {
    std::string name, lines;
    int bad_line;
    int values;       // the values the line holds
    int read_before;  // the reflections read before it
  };
  std::vector<Case> cases = {
      {"the page's first line cut to four values", " 1 1 1 20.0\n 2 0 0 60.0 61.0 0\n 2 2 0 40.0 41.0 0\n", 1, 4, 0},
      {"the same below a heading", heading + " 1 1 1 20.0\n 2 0 0 60.0 61.0 0\n 2 2 0 40.0 41.0 0\n", 2, 4, 0},
      {"the page's 200 cut to four values first", heading + " 2 0 0 60.0\n 2 2 0 40.0 41.0 0\n", 2, 4, 0},
      {"the first line cut to its indices", " 1 1 1\n 2 0 0 60.0 61.0 0\n", 1, 3, 0},
      {"the first line cut to its indices below three headings", "a title\n\n" + heading + " 1 1 1\n" + rows[1] + "\n",
       4, 3, 0},
      {"a line of one number first", " 7\n" + rows[0] + "\n", 1, 1, 0},
  };
  // The first, a middle and the last data line of five, below a heading,
  // cut after each of its values.
  for (const std::size_t cut_row : {std::size_t{0}, std::size_t{2}, rows.size() - 1}) {
    // Stops at 5 because the sixth value would complete the line. Three rows with five cuts each
    // add 15 cases to the six above.
    for (int kept = 1; kept <= 5; ++kept) {
      std::string lines = heading;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r != cut_row) {
          lines += rows[r] + "\n";
          continue;
        }
        const std::vector<std::string> words = tlvr::string_utilities::keyword_value_words(rows[r]);
        std::string cut;
        for (int w = 0; w < kept; ++w) cut += " " + words[static_cast<std::size_t>(w)];
        lines += cut + "\n";
      }
      cases.push_back({"data line " + std::to_string(cut_row + 1) + " cut after value " + std::to_string(kept), lines,
                       static_cast<int>(cut_row) + 2, kept, static_cast<int>(cut_row)});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reflection_Run run(c.lines, form);
    EXPECT_TRUE(fourier::Fourier_Error) << run.listing;
    EXPECT_TRUE(has_line(run.listing, error_line("In the Reflections File"))) << run.listing;
    // The message uses the singular for one value, which the cuts after the first value and the
    // line " 7" reach.
    EXPECT_NE(run.listing.find("the format instructions name: this line holds " + std::to_string(c.values) +
                               (c.values == 1 ? " value" : " values")),
              std::string::npos)
        << run.listing;
    EXPECT_NE(run.listing.find("Line " + std::to_string(c.bad_line) + " of "), std::string::npos) << run.listing;
    // Reading stops at the refused line: the reflections above it remain in the list and the good
    // ones below it are not added.
    EXPECT_EQ(n_reflections, c.read_before) << run.listing;
  }
  // Without a form the six columns of the default form are the reflection.
  Reflection_Run defaults(heading + " 1 1 1 20.0\n" + rows[1] + "\n");
  EXPECT_TRUE(fourier::Fourier_Error) << defaults.listing;
  EXPECT_NE(defaults.listing.find("Line 2 of "), std::string::npos) << defaults.listing;
  // Headings are lines that begin with no number: up to three of them.
  Reflection_Run headed("Rock salt, 3 reflections\n" + heading + "\n" + rows[0] + "\n" + rows[1] + "\n", form);
  // A title, the index heading and a blank line make up the three headings allowed. The title
  // contains the number 3 but does not begin with it, so it is not taken for a reflection.
  EXPECT_FALSE(fourier::Fourier_Error) << headed.listing;
  EXPECT_EQ(n_reflections, 2);
}

// How the columns become a stored reflection. A and B give the modulus and the phase, so 3 and 4
// become 5 and about 53.13 degrees, and -3 and 0 become 3 and 180. A phase is brought into 0 up to
// but not including 360: -90 becomes 270, 725 becomes 5 and 360 becomes 0. A sigma without a
// column is 0.
TEST(FourierReflections, ValuesOfEachColumnForm) {
  struct Case {
    std::string extra;
    std::string line;
    float fobs, fcalc, phase, sigma;
  };
  const float phase_34 = static_cast<float>(std::atan2(4.0, 3.0) * 180.0 / M_PI);
  for (const Case& c : std::vector<Case>{
           // Columns of A and B serve a synthesis of A and B (an Fobs synthesis
           // without an Fobs column is refused).
           {"four aabb\nform h k l a b\n", "1 0 0 3 4", 0.0f, 5.0f, phase_34, 0.0f},
           {"four aabb\nform h k l a b\n", "1 0 0 0 2", 0.0f, 2.0f, 0.0f, 0.0f},
           {"four aabb\nform h k l a b\n", "1 0 0 -3 0", 0.0f, 3.0f, 180.0f, 0.0f},
           {"form h k l fo si fc ph\n", "1 0 0 20 2 18 -90", 20.0f, 18.0f, 270.0f, 2.0f},
           {"", "1 0 0 20 18 725", 20.0f, 18.0f, 5.0f, 0.0f},
           {"", "1 0 0 20 18 360", 20.0f, 18.0f, 0.0f, 0.0f},
           {"form l k h ph fo fc\n", "0 0 1 45 20 18", 20.0f, 18.0f, 45.0f, 0.0f},
       }) {
    SCOPED_TRACE(c.extra + c.line);
    // The last case names its columns as l k h, so the line "0 0 1" is still the reflection (1 0
    // 0) and the same index check serves all the cases.
    Reflection_Run run("h k l\n" + c.line + "\n", c.extra);
    // Stops the test here when nothing was read, since the entry looked at next would not belong
    // to this run.
    ASSERT_EQ(n_reflections, 1) << run.listing;
    const auto& r = reflections[0];
    EXPECT_EQ(r.Hkl, (tlvr::math_3d::Vec3<int>{1, 0, 0}));
    EXPECT_FLOAT_EQ(r.F_Obs, c.fobs);
    EXPECT_NEAR(r.F_Calc, c.fcalc, 1e-5f);
    EXPECT_NEAR(r.Phase, c.phase, 1e-3f);
    EXPECT_FLOAT_EQ(r.Sigma_F_Obs, c.sigma);
    EXPECT_FLOAT_EQ(r.Weight, 1.0f);
    EXPECT_FLOAT_EQ(r.Stl, 0.05f);  // 1 / (2 d) with d = 10
  }
  // Signed observed values: the sign is the phase of a centric reflection.
  Reflection_Run run("1 0 0 -12.0 5.0 33\n0 2 0 7.0 5.0 33\n", "four fobs msf\n");
  // Both lines give Fcalc 5 and phase 33, and neither survives: the modulus of Fobs replaces Fcalc
  // and the sign replaces the phase. So -12 becomes 12 with phase 180, and 7 stays 7 with phase 0.
  ASSERT_EQ(n_reflections, 2);
  EXPECT_FLOAT_EQ(reflections[0].F_Obs, 12.0f);
  EXPECT_FLOAT_EQ(reflections[0].F_Calc, 12.0f);
  EXPECT_FLOAT_EQ(reflections[0].Phase, 180.0f);
  EXPECT_FLOAT_EQ(reflections[1].F_Calc, 7.0f);
  EXPECT_FLOAT_EQ(reflections[1].Phase, 0.0f);
}

TEST(FourierReflections, LimitsOfSinThetaOverLambda) {
  // s of (h 0 0) on a = 10 is h / 20.
  const std::string data = "1 0 0 10 10 0\n2 0 0 10 10 0\n6 0 0 10 10 0\n";
  struct Case {
    std::string extra;
    float s_min, s_max;
  };
  // The three reflections lie at 0.05, 0.1 and 0.3. A limit counts only where it narrows that
  // range: smax 0.5 leaves 0.3 and smin 0.01 leaves 0.05. A limit inside the range is kept as
  // given, 0.2 and not the 0.1 of the last reflection below it. The two values of "sran" may come
  // in either order, and "sigm" does not move the limits.
  for (const Case& c : std::vector<Case>{{"", 0.05f, 0.3f},
                                         {"refl sigm 2.0\n", 0.05f, 0.3f},
                                         {"refl smax 0.2\n", 0.05f, 0.2f},
                                         {"refl smax 0.5\n", 0.05f, 0.3f},
                                         {"refl sran 0.5 0.08\n", 0.08f, 0.3f},
                                         {"refl smin 0.01\n", 0.05f, 0.3f}}) {
    SCOPED_TRACE(c.extra);
    Reflection_Run run("h k l\n" + data, c.extra);
    EXPECT_FLOAT_EQ(Fourier_Job.s_min, c.s_min);
    EXPECT_FLOAT_EQ(Fourier_Job.s_max, c.s_max);
  }
  // An empty list: the extreme ranges.
  Reflection_Run run("h k l\n");
  // A file with a heading alone is not an error. The smallest and largest values then keep their
  // starting points, the minimum above the maximum, so code that uses these ranges must look at
  // the count first. The grid still gets its 64 divisions.
  EXPECT_FALSE(fourier::Fourier_Error);
  EXPECT_EQ(n_reflections, 0);
  EXPECT_EQ(fourier::index_range[0], (std::array<int, 2>{INT_MAX, INT_MIN}));
  EXPECT_FLOAT_EQ(Fourier_Job.s_min, std::numeric_limits<float>::max());
  EXPECT_FLOAT_EQ(Fourier_Job.s_max, -std::numeric_limits<float>::max());
  EXPECT_EQ(Fourier_Job.grid, (std::array<int, 3>{64, 64, 64}));
}

TEST(FourierReflections, GridOfTheMap) {
  struct Case {
    float a;
    int h;  // the reflection (h, h, h) and its opposite
    std::string grid;
    int expected;
    bool modified;
  };
  // Without a grid line the divisions follow the edge, 8 for 1, 32 for 5 and 64 for 10, and rise
  // when the indices need more: h = 25 needs more than 50, which 64 gives, and h = 40 needs more
  // than 80, so 128. A given grid must exceed 2 h: with h = 3, 7 passes and is raised to 8, but 6
  // does not and gives way to 64. The division of 2000000 stays as given.
  for (const Case& c : std::vector<Case>{{10.0f, 15, "", 64, false},
                                         {10.0f, 25, "", 64, false},
                                         {10.0f, 40, "", 128, false},
                                         {1.0f, 1, "", 8, false},
                                         {5.0f, 2, "", 32, false},
                                         {10.0f, 12, "grid 20 20 20\n", 64, true},
                                         {10.0f, 3, "grid 30 30 30\n", 32, false},
                                         {10.0f, 3, "grid 7 7 7\n", 8, false},
                                         {10.0f, 3, "grid 6 6 6\n", 64, true},
                                         {10.0f, 3, "grid 2000000 2000000 2000000\n", 2000000, false}}) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.h) + " " + c.grid);
    const std::string h = std::to_string(c.h);
    // The opposite reflection makes the index range run from -h to h, which the check of the l
    // range below relies on.
    Reflection_Run run(h + " " + h + " " + h + " 10 10 0\n-" + h + " -" + h + " -" + h + " 10 10 0\n", c.grid,
                       c.a);
    EXPECT_EQ(Fourier_Job.grid, (std::array<int, 3>{c.expected, c.expected, c.expected}));
    EXPECT_EQ(has_line(run.listing, " => Modifying your Grid dimensions: Grid > 2 H max"), c.modified)
        << run.listing;
    // A grid other than the one given is said with the one taken.
    int given = 0;
    // Skips the five characters of "grid " and reads the first number. The three are equal in each
    // case, so one stands for all.
    if (!c.grid.empty()) given = std::stoi(c.grid.substr(5));
    const std::string e = std::to_string(c.expected), g = std::to_string(given);
    // This message does not depend on the one about 2 H max: 30 raised to 32 gives this one alone,
    // and 6 replaced by 64 gives both. A division taken as given, such as 2000000, gives neither.
    EXPECT_EQ(has_line(run.listing, " => The grid " + g + " " + g + " " + g + " is taken as " + e + " x " + e + " x " +
                                        e + " (powers of two for the transform)"),
              !c.grid.empty() && given != c.expected)
        << run.listing;
    EXPECT_EQ(fourier::index_range[2], (std::array<int, 2>{-c.h, c.h}));
  }
  // Each division is raised on its own axis.
  Reflection_Run run("1 1 1 10 10 0\n", "grid 30 50 100\n");
  // Unequal divisions show that the axes are not mixed up or raised to a common value: 30 becomes
  // 32, 50 becomes 64 and 100 becomes 128.
  EXPECT_EQ(Fourier_Job.grid, (std::array<int, 3>{32, 64, 128}));
  EXPECT_TRUE(has_line(run.listing, " => The grid 30 50 100 is taken as 32 x 64 x 128 (powers of two for the transform)"))
      << run.listing;
}

TEST(FourierReflections, CoefficientsOfTheSixSyntheses) {
  // One line holds both a phase with its moduli and an A and B that do not agree with them, so a
  // synthesis that took its coefficients from the wrong columns would show it.
  Reflection_Run run("h k l\n1 2 3 10 8 30 3 4\n", "form h k l fo fc ph a b\n");
  ASSERT_EQ(n_reflections, 1);
  reflections[0].Weight = 2.0f;  // the weight enters syntheses 1 and 2 only
  const double c = std::cos(M_PI / 6.0);
  const double s = std::sin(M_PI / 6.0);
  struct Case {
    int synthesis;
    double aa, bb;
  };
  // With Fobs 10, Fcalc 8, phase 30 and weight 2: synthesis 1 has the modulus 2 x 10 = 20,
  // synthesis 2 has 2 x 8 = 16 and synthesis 3 has the difference 10 - 8 = 2 without the weight.
  // Syntheses 4 and 5 take the squares 100 and 64 with no phase, so their second part is 0.
  // Synthesis 6 takes A and B as read.
  for (const Case& k : std::vector<Case>{{1, 20 * c, 20 * s},
                                         {2, 16 * c, 16 * s},
                                         {3, 2 * c, 2 * s},
                                         {4, 100, 0},
                                         {5, 64, 0},
                                         {6, 3, 4}}) {
    SCOPED_TRACE(k.synthesis);
    // The synthesis is set in the job directly and the coefficients are formed again from the same
    // stored reflection, so each pass must overwrite both parts left by the one before.
    Fourier_Job.synthesis = k.synthesis;
    fourier::Set_Fourier_Coefficients();
    EXPECT_NEAR(reflections[0].Aux_1, k.aa, 1e-5);
    EXPECT_NEAR(reflections[0].Aux_2, k.bb, 1e-5);
  }
}

TEST(FourierReflections, TheAtomsFileReplacesTheAtomsOfTheDirectives) {
  Scratch_Directory dir("fourier_atoms_file");
  const std::string hkl = (dir / "job.fou").string();
  write_file(hkl, "1 0 0 10 10 0\n");
  // Every call writes the same job.atm again and gives the job an atom directive as well, so a
  // directive that was not replaced would add a third atom to the count.
  const auto job = [&](const std::string& atom_lines) {
    const std::string atoms = (dir / "job.atm").string();
    write_file(atoms, atom_lines);
    return run_steps("cell 5 5 5 90 90 90\nspgr P -1\nfour fobs\nfile fou " + hkl + "\nfile atom " + atoms +
                         "\natom Zn 0.3 0.3 0.3\n",
                     3);
  };
  std::string listing = job("Manganese12 0 0 0\nO1 0.1 0.2 0.3 0.25\n");
  EXPECT_FALSE(fourier::Fourier_Error) << listing;
  // Two atoms are those of the file, without the Zn of the directive. The label is cut to ten
  // characters, and the symbol is its first two letters rather than a known element.
  ASSERT_EQ(Fourier_Job.atoms.natoms, 2);
  EXPECT_EQ(Fourier_Job.atoms.atom[0].label, "Manganese1");
  EXPECT_EQ(Fourier_Job.atoms.atom[0].chem_symbol, "Ma");
  // The occupancy becomes the site's share of the general position.
  EXPECT_FLOAT_EQ(Fourier_Job.atoms.atom[0].occ, 0.5f);
  EXPECT_FLOAT_EQ(Fourier_Job.atoms.atom[1].occ, 1.0f);
  EXPECT_EQ(n_reflections, 1);

  struct Case {
    std::string lines;
    std::string error;
    std::string where;
  };
  // Unlike the reflection file, the atoms file allows no blank line: it is refused as an atom
  // without coordinates. A line that begins with a number has no name, whatever follows it.
  for (const Case& c : std::vector<Case>{{"O1 0 0 0\n\n", "In coordinates of the atom", "Line 2 of "},
                                         {"O1 0 0\n", "In coordinates of the atom", "Line 1 of "},
                                         {"O1 0 0 0\n2.5 0 0 0\n", "Name of the atom not found", "Line 2 of "}}) {
    SCOPED_TRACE(c.lines);
    listing = job(c.lines);
    EXPECT_TRUE(fourier::Fourier_Error);
    EXPECT_TRUE(has_line(listing, error_line(c.error))) << listing;
    EXPECT_NE(listing.find(" => " + c.where + (dir / "job.atm").string()), std::string::npos) << listing;
    // The good job before the loop left a count of 1, so 0 also shows that the count is cleared
    // when a job stops at its atoms.
    EXPECT_EQ(n_reflections, 0);  // the step stops before the reflections
  }
}

TEST(FourierReflections, TheListHoldsAtMostItsCapacity) {
  std::string lines;
  // A line takes 14 characters, so 16 for each is enough to build the text without moving it.
  lines.reserve(16 * (fourier::max_reflections + 1));
  // The loop includes its upper bound and so writes one line more than the list holds. The lines
  // are the same reflection, which shows that repeated indices are each counted.
  for (int i = 0; i <= fourier::max_reflections; ++i) lines += "1 2 3 10 10 0\n";
  Reflection_Run run(lines);
  EXPECT_FALSE(fourier::Fourier_Error);
  // Too many reflections are no error: the list is filled, the rest is left out and a message says
  // so.
  EXPECT_EQ(n_reflections, fourier::max_reflections);
  EXPECT_TRUE(has_line(run.listing, " => You have more than 100000 reflections")) << run.listing.substr(0, 500);
}

TEST(FourierReflections, DamagedReflectionAndAtomsFilesEndInAMessageOrAreRead) {
  const std::string reflection_lines = "h k l fo fc ph\n1 0 0 10 9 30\n0 1 1 6 7 120\n1 1 -1 5 4 210\n-2 0 3 1 1 0\n";
  const std::string atom_lines = "Fe1 0.1 0.2 0.3\nO1 0.3 0.1 0.2 0.5\nO2 0.5 0.5 0.5\n";
  // The fixed seed gives the same random sequence on each run, so a trial that fails can be
  // repeated. The two copies are made in separate statements to keep their draws in a fixed order.
  std::mt19937 random(75);
  for (int trial = 0; trial < 200; ++trial) {
    Scratch_Directory dir("fourier_damaged");
    write_file(dir / "job.fou", tool_tests::damaged_copy(reflection_lines, 1 + trial % 4, random));
    write_file(dir / "job.atm", tool_tests::damaged_copy(atom_lines, 1 + trial % 3, random));
    const std::string listing =
        run_steps("cell 5 6 7 90 95 90\nspgr P 1 21/c 1\nfour fobs\nfile fou " + (dir / "job.fou").string() +
                      "\nfile atom " + (dir / "job.atm").string() + "\ngrid 16 16 16\n",
                  4);
    // Damage may leave a file readable, so both outcomes pass, but a refusal must have its
    // message.
    if (fourier::Fourier_Error) {
      EXPECT_NE(listing.find(" => Message Error: "), std::string::npos) << listing;
    }
    // The undamaged files hold four reflections and three atoms. Damage may lose some but must not
    // make more.
    EXPECT_LE(n_reflections, 4);
    EXPECT_LE(Fourier_Job.atoms.natoms, 3);
  }
}

}  // namespace
