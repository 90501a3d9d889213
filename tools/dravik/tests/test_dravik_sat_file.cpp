// The satellites file: conversions of the observation lists, keywords, the
// checks of damaged input, and the listing header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dravik.h"
#include "dravik_testing.h"
#include "tool_tests.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace {

using dravik::Observation_List;
using dravik::Search_Settings;
using dravik_testing::read_lines;

using tlvr::math_general::pi;
const std::string cell_line = "CELL 5.0 6.0 7.0 90.0 90.0 90.0";

// What one observation should become: the number as written in the file, S = 1/d, the tolerance in
// S, and the position in the measured variable, which is 2theta in degrees or the time of flight.
struct Expected {
  double value, s, delta_s, x;
};

// Independent forms of the conversions: the tolerance in S is the derivative
// of S with respect to the measured variable times its tolerance.
Expected from_two_theta(double v, double lambda, double tol) {
  // Halving 2theta and turning degrees into radians together give pi/360. In the derivative the 2
  // of S = 2 sin(theta)/lambda cancels against the half angle, leaving cos(theta)/lambda. For 20
  // degrees, lambda 1.5406 and tolerance 0.1, S is 0.22543 and its tolerance 0.001116.
  const double theta = v * pi / 360.0;
  return {v, 2.0 * std::sin(theta) / lambda, tol * (pi / 180.0) * std::cos(theta) / lambda, v};
}
// For lists that give S by some other quantity: the angle is found back from S, since the
// tolerance is stated in degrees of 2theta. lambda * s / 2 must not exceed 1, or asin has no
// value. With S = 1 and lambda 1.5406 it is 0.7703, which puts the peak near 100.8 degrees.
Expected from_s_cw(double value, double s, double lambda, double tol) {
  const double theta = std::asin(lambda * s / 2.0);
  return {value, s, tol * (pi / 180.0) * std::cos(theta) / lambda, 2.0 * theta * 180.0 / pi};
}
// From TOF = dtt1 * d follows S = dtt1 / TOF, whose slope has the size dtt1 / TOF^2. With dtt1
// 6000 and tolerance 8, a time of 12000 gives S 0.5 with tolerance 0.000333, and 6000 gives S 1
// with 0.00133.
Expected from_tof(double tof, double dtt1, double tol) { return {tof, dtt1 / tof, tol * dtt1 / (tof * tof), tof}; }
// The time is worked out first because the tolerance in S depends on it: S 0.5 with dtt1 6000 lies
// at 12000, and from there on the formula is that of a measured time.
Expected from_s_tof(double value, double s, double dtt1, double tol) {
  const double tof = dtt1 / s;
  return {value, s, tol * dtt1 / (tof * tof), tof};
}

// The relative part leaves room for results held in single precision while the expected values are
// doubles; the small absolute part keeps the bound above zero when the expected value is zero.
void expect_near_relative(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 2e-6 * std::fabs(expected) + 1e-9) << what;
}

// The search wants S increasing, which means 2theta, Q and d* going up but d and time of flight
// going down. A list running wholly the other way is turned round. It is not sorted: 20, 10, 30
// keeps its order, and a change to sorting would fail here.
TEST(SatFileConversion, EveryUnitGivesSWithItsToleranceInSearchOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Expected> expected;
  };
  // Must equal the wavelength in the CWTOL lines below, as the expected values are computed from
  // it.
  const double l = 1.5406;
  // Each case isolates one rule. Q = 1 must give S = 1/(2 pi), about 0.159. In "0.3,7" the comma
  // ends the first number, so the 7 is a further value and not a decimal. A list is converted when
  // it is read, with the settings in force at that line: a CWTOL further down does not reach back,
  // and a second list discards the observations of the first.
  const std::vector<Case> cases = {
      {"2theta from high to low angle is reversed",
       {"CWTOL 1.5406 0.1", "2THETA_LIST 3", "30.0", "20.0", "10.0"},
       {from_two_theta(10, l, 0.1), from_two_theta(20, l, 0.1), from_two_theta(30, l, 0.1)}},
      {"2theta not monotonic stays as given",
       {"CWTOL 1.5406 0.1", "2THETA_LIST 3", "20.0", "10.0", "30.0"},
       {from_two_theta(20, l, 0.1), from_two_theta(10, l, 0.1), from_two_theta(30, l, 0.1)}},
      {"d from small to large is reversed",
       {"CWTOL 1.5406 0.1", "D_LIST 3", "1.0", "2.0", "4.0"},
       {from_s_cw(4, 0.25, l, 0.1), from_s_cw(2, 0.5, l, 0.1), from_s_cw(1, 1.0, l, 0.1)}},
      {"d from large to small stays",
       {"CWTOL 1.5406 0.1", "D_LIST 2", "4.0", "2.0"},
       {from_s_cw(4, 0.25, l, 0.1), from_s_cw(2, 0.5, l, 0.1)}},
      {"Q is divided by 2 pi",
       {"CWTOL 1.5406 0.1", "Q_LIST 2", "1.0", "2.0"},
       {from_s_cw(1, 1 / (2 * pi), l, 0.1), from_s_cw(2, 2 / (2 * pi), l, 0.1)}},
      {"d* is S itself, the rest of the line ignored",
       {"CWTOL 1.5406 0.1", "D*_LIST 2", "0.2 100.0 3.0", "0.3,7"},
       {from_s_cw(0.2, 0.2, l, 0.1), from_s_cw(0.3, 0.3, l, 0.1)}},
      {"TOF uses dtt1, from high to low kept",
       {"TOFTOL 6000.0 8.0", "TOF_LIST 2", "12000.0", "6000.0"},
       {from_tof(12000, 6000, 8), from_tof(6000, 6000, 8)}},
      {"TOF from low to high is reversed",
       {"TOFTOL 6000.0 8.0", "TOF_LIST 2", "6000.0", "12000.0"},
       {from_tof(12000, 6000, 8), from_tof(6000, 6000, 8)}},
      {"d* by time of flight",
       {"TOFTOL 6000.0 8.0", "D*_LIST 2", "0.5", "1.0"},
       {from_s_tof(0.5, 0.5, 6000, 8), from_s_tof(1.0, 1.0, 6000, 8)}},
      {"d by time of flight",
       {"TOFTOL 6000.0 8.0", "D_LIST 2", "2.0", "1.0"},
       {from_s_tof(2.0, 0.5, 6000, 8), from_s_tof(1.0, 1.0, 6000, 8)}},
      {"a list before CWTOL uses lambda 1 and tolerance 0.3",
       {"2THETA_LIST 1", "20.0", "CWTOL 1.5406 0.1"},
       {from_two_theta(20, 1.0, 0.3)}},
      {"a second list replaces the first",
       {"CWTOL 1.5406 0.1", "2THETA_LIST 2", "10.0", "20.0", "D_LIST 1", "2.0"},
       {from_s_cw(2, 0.5, l, 0.1)}},
  };
  for (const Case& c : cases) {
    // The cell comes first in every case because a reading without one is refused.
    std::vector<std::string> lines{cell_line};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    ASSERT_TRUE(read_lines(lines)) << c.what << ": " << dravik::sat_error_message;
    const auto& items = Observation_List.items;
    // The sizes must agree before the loop indexes the expected values by the position of the
    // item.
    ASSERT_EQ(items.size(), c.expected.size()) << c.what;
    // R_exp is 100 times the sum, not the mean, of the relative tolerances. For times 12000 and
    // 6000 with tolerance 8 that is 100 * (8/12000 + 8/6000) = 0.2, so it grows with the number of
    // observations.
    double sum = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Expected& e = c.expected[i];
      const std::string what = std::string(c.what) + ", observation " + std::to_string(i + 1);
      expect_near_relative(items[i].value, e.value, what + " value");
      expect_near_relative(items[i].s_obs, e.s, what + " S");
      expect_near_relative(items[i].delta_s, e.delta_s, what + " tolerance");
      // The position has a wider absolute margin than the other values: for d, Q and d* lists it
      // comes back through an arcsine and is expressed in degrees.
      EXPECT_NEAR(items[i].x_obs, e.x, 2e-6 * std::fabs(e.x) + 1e-5) << what << " position";
      sum += e.delta_s / e.s;
    }
    expect_near_relative(Observation_List.r_exp, 100.0 * sum, std::string(c.what) + " R_exp");
    EXPECT_FLOAT_EQ(Observation_List.r_acc, 2.0f * Observation_List.r_exp) << c.what;
  }
}

TEST(SatFileKeywords, SettingsAsTheLinesGiveThem) {
  // Keywords are recognised in any mixture of cases and after leading blanks. The title is stored
  // in capitals with its inner blanks kept, so "Case  Title" still has two. CWTOL with the
  // wavelength alone leaves the tolerance at 0.3.
  ASSERT_TRUE(read_lines({"title   Mixed Case  Title", "   spgr i m -3 m", "  cell 4 4 4 90 90 90", "CwTol 1.5406",
                          "harmonic 2", "nsol 25", "k_commensurate", "long-output", "2theta_list 1", "20.0"}));
  EXPECT_EQ(Search_Settings.title, "MIXED CASE  TITLE");
  EXPECT_EQ(Search_Settings.lattice_code, 4);
  EXPECT_EQ(Search_Settings.cell_lengths, (dravik::Vec3f{4, 4, 4}));
  EXPECT_FLOAT_EQ(Search_Settings.wavelength, 1.5406f);
  EXPECT_FLOAT_EQ(Search_Settings.tolerance, 0.3f);
  EXPECT_EQ(Search_Settings.harmonic, 2);
  EXPECT_EQ(Search_Settings.nsol, 25);
  EXPECT_TRUE(Search_Settings.commensurate_only);
  EXPECT_EQ(Search_Settings.output_level, dravik::Output_Level::long_output);

  // Only the first letter of the symbol counts; a number leaves the code.
  ASSERT_TRUE(read_lines({cell_line, "SPGR F d -3 m", "SPGR 225", "NSOL", "TOFTOL 2000", "K_RANGE 0 .5 0 0 .1 .2",
                          "K_DIV 50 0 10", "NO-OUTPUT", "TOF_LIST 1", "4000"}));
  EXPECT_EQ(Search_Settings.lattice_code, 3);
  EXPECT_EQ(Search_Settings.nsol, 10);
  EXPECT_FALSE(Search_Settings.constant_wavelength);
  EXPECT_FLOAT_EQ(Search_Settings.dtt1, 2000.0f);
  EXPECT_FLOAT_EQ(Search_Settings.tolerance, 20.0f);
  EXPECT_EQ(Search_Settings.k_range, (std::array<float, 6>{0, 0.5f, 0, 0, 0.1f, 0.2f}));
  EXPECT_EQ(Search_Settings.divisions, (std::array<int, 3>{50, 0, 10}));
  EXPECT_EQ(Search_Settings.output_level, dravik::Output_Level::no_output);

  // A later CWTOL turns time of flight off again; an unknown keyword is passed over.
  ASSERT_TRUE(read_lines({cell_line, "TOFTOL 2000 5", "CWTOL 2.4 0.15", "WHATEVER 1 2", "2THETA_LIST 1", "20.0"}));
  EXPECT_TRUE(Search_Settings.constant_wavelength);
  EXPECT_FLOAT_EQ(Search_Settings.tolerance, 0.15f);
}

// Every number of every keyword line read whole by the one rule: exponents
// as their values (a count or an order among them), a tab after the keyword
// as a blank, and the rows of a list read whole too.
TEST(SatFileKeywords, NumbersInEveryNotationAndTabs) {
  // Counts may be written with an exponent as long as their value is whole: 2e0 is 2 and 2.5e1 is
  // 25. In the row "2.0e1 1e2 3" only the first number is the position; the others are its
  // intensity and background.
  ASSERT_TRUE(read_lines({"CELL\t4e0 40e-1 4.0 9E1 90 90", "CWTOL 1.5406e0 3e-1", "HARMONIC 2e0", "NSOL 2.5e1",
                          "K_RANGE 0 5e-1 0 0 1e-1 2e-1", "K_DIV 5e1 0 1E1", "2THETA_LIST 2e0", "2.0e1 1e2 3",
                          "2.5E1"}));
  EXPECT_EQ(Search_Settings.cell_lengths, (dravik::Vec3f{4, 4, 4}));
  EXPECT_FLOAT_EQ(Search_Settings.cell_angles[0], 90.0f);
  EXPECT_FLOAT_EQ(Search_Settings.tolerance, 0.3f);
  EXPECT_EQ(Search_Settings.harmonic, 2);
  EXPECT_EQ(Search_Settings.nsol, 25);
  EXPECT_EQ(Search_Settings.k_range, (std::array<float, 6>{0, 0.5f, 0, 0, 0.1f, 0.2f}));
  EXPECT_EQ(Search_Settings.divisions, (std::array<int, 3>{50, 0, 10}));
  // Stops the test here if the count is wrong, since the next lines index both observations.
  ASSERT_EQ(dravik::Observation_List.items.size(), 2u);
  EXPECT_FLOAT_EQ(dravik::Observation_List.items[0].value, 20.0f);
  EXPECT_FLOAT_EQ(dravik::Observation_List.items[1].value, 25.0f);

  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // The refusals that belong to the same rule. 2147483648 is one more than a 32-bit int can hold
  // and must be named as too large, not wrapped to a negative count. 1.5 is a number but not a
  // count, and 1/2 is not a number at all. The messages repeat the values of the line without its
  // keyword, also when a tab follows the keyword.
  for (const Case& c : std::vector<Case>{
           {{cell_line, "K_DIV 2147483648 0 0", "2THETA_LIST 1", "20.0"},
            " => Error reading number of divisions of k-vector ranges in line 2 of test.sat: '2147483648' is beyond the "
            "largest whole number, 2147483647: 2147483648 0 0"},
           {{cell_line, "NSOL 1e1 2", "2THETA_LIST 1", "20.0"},
            " => Error reading NSOL in line 2 of test.sat: it holds 2 values, more than the 1 it takes: 1e1 2"},
           {{cell_line, "2THETA_LIST 1.5", "20.0"},
            " => Error reading the number of observation in 2THETA_LIST in line 2 of test.sat: '1.5' is not a whole "
            "number: 1.5"},
           {{cell_line, "2THETA_LIST 1", "1/2"},
            " => The row of 2THETA_LIST in line 3 of test.sat takes the position, and at most its intensity and "
            "background: '1/2' is not a number"},
           {{"CELL\t4 4 4 90 90", "2THETA_LIST 1", "20.0"},
            " => Error reading the cell parameters in line 1 of test.sat: it holds 5 values, fewer than the 6 it takes: "
            "4 4 4 90 90"}}) {
    EXPECT_FALSE(read_lines(c.lines)) << c.message;
    EXPECT_EQ(dravik::sat_error_message, c.message);
  }
}

// Every keyword ends at a blank, a tab or a comma alike, and the run of
// them after it is one separator: each file below, every keyword followed
// by any run of one to three of them instead of its blank (and its values
// separated so), reads to the settings and observations of the blanks.
TEST(SatFileKeywords, EveryKeywordEndsAtABlankATabOrAComma) {
  // Flattens the global settings and observations into one string, so that two readings can be
  // compared at once although the second overwrites the first. A setting left out of this string
  // is not compared by the test.
  const auto settings = [] {
    const auto& s = Search_Settings;
    std::ostringstream out;
    out << s.title << '|' << s.lattice_code << '|' << s.harmonic << '|' << static_cast<int>(s.output_level) << '|'
        << s.commensurate_only << '|' << s.nsol << '|' << s.constant_wavelength << '|' << s.wavelength << '|' << s.dtt1
        << '|' << s.tolerance << '|' << s.cell_lengths[0] << ' ' << s.cell_lengths[1] << ' ' << s.cell_lengths[2]
        << '|' << s.cell_angles[1] << '|';
    for (const float k : s.k_range) out << k << ' ';
    for (const int n : s.divisions) out << n << ' ';
    for (const auto& o : Observation_List.items) out << o.value << ' ' << o.s_obs << ' ';
    return out.str();
  };
  // Several files are needed because a later list replaces an earlier one, and because CWTOL and
  // TOFTOL switch each other off: each kind of list can be seen only in a file where it comes
  // last.
  const std::vector<std::vector<std::string>> files = {
      {"TITLE Satellites", "SPGR I m m m", "CELL 5.0 6.0 7.0 90.0 90.0 90.0", "CWTOL 1.5406 0.2", "HARMONIC 2",
       "NSOL 5", "K_RANGE 0.0 0.5 0.0 0.5 0.0 0.5", "K_DIV 10 10 10", "LONG-OUTPUT", "2THETA_LIST 2", "10.864 120.0 10.0",
       "18.357"},
      {cell_line, "TOFTOL 2000 5", "K_COMMENSURATE", "TOF_LIST 1", "20000"},
      {cell_line, "D*_LIST 1", "0.25"},
      {cell_line, "Q_LIST 1", "1.5"},
      {cell_line, "D_LIST 1", "4.0"},
  };
  for (const std::vector<std::string>& lines : files) {
    ASSERT_TRUE(read_lines(lines)) << lines[0] << ": " << dravik::sat_error_message;
    // Kept before the loop, as the next reading replaces the globals it was made from.
    const std::string blanks = settings();
    for (const std::string& separator : tool_tests::separator_runs()) {
      std::vector<std::string> written;
      for (std::string line : lines) {
        // In a title or a space-group symbol the blanks after the first are part of the text, so
        // only the one behind the keyword is exchanged. Changing the others would change the value
        // itself.
        const bool text = line.starts_with("TITLE") || line.starts_with("SPGR");
        const std::size_t blank = line.find(' ');
        if (text && blank != std::string::npos) {
          line.replace(blank, 1, separator);
        } else if (!text && !tlvr::string_utilities::keyword_number(line.substr(0, blank))) {
          // Keyword lines with numbers have all their blanks exchanged. A line whose first word is
          // itself a number, such as "10.864 120.0 10.0", is a row of a list and stays as it is,
          // since the test is about keywords.
          line = tool_tests::blanks_as(line, separator);
        }
        written.push_back(line);
      }
      // The strings compared below do not show which separator was used, so a failure is traced to
      // the first line of the file and the separator.
      SCOPED_TRACE(lines[0] + ", " + tool_tests::shown_run(separator));
      ASSERT_TRUE(read_lines(written)) << dravik::sat_error_message;
      EXPECT_EQ(settings(), blanks);
    }
  }
}

// Also fixes how the grid is counted: each axis has one point more than its divisions. K_DIV 1000
// 1000 1000 means 1001^3 = 1.003E+09 points, and 99999999 10 10 means 100000000 * 11 * 11 =
// 1.210E+10. Such products pass the range of a 32-bit int, so the limit of 100000000 has to be
// checked in a wider type.
TEST(SatFileKeywords, EachErrorStopsTheReadingWithItsMessage) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  const std::vector<std::string> list{"2THETA_LIST 1", "20.0"};
  // Appends a good list, so that the line under test is the only fault in the file. It goes at the
  // end to keep the line numbers of the given lines, which the messages quote.
  const auto with_list = [&](std::vector<std::string> lines) {
    lines.insert(lines.end(), list.begin(), list.end());
    return lines;
  };
  // One observation more than the 80 allowed. The rows, from 10.5 to 50.5, match the announced
  // count, so nothing but the capacity can be the reason for the refusal.
  std::vector<std::string> eighty_one{cell_line, "2THETA_LIST 81"};
  for (int i = 1; i <= 81; ++i) eighty_one.push_back(std::to_string(10 + 0.5 * i));
  // Messages are compared whole, line number and quoted values included, so any rewording has to
  // be repeated here. Some refusals follow from geometry: angles of 10, 10 and 100 close no cell,
  // because the largest exceeds the sum of the other two. A d* of 1.5 at wavelength 1.5406 would
  // need a sine of 1.155, and a 2theta of 0 gives S = 0. Cases written without with_list test the
  // list itself, or a file that lacks the cell or the list.
  const std::vector<Case> cases = {
      {with_list({"CELL"}), " => Error reading the cell parameters in line 1 of test.sat: it holds no value, fewer than the 6 it takes"},
      {with_list({"CELL 5 5 5 90 90"}),
       " => Error reading the cell parameters in line 1 of test.sat: it holds 5 values, fewer than the 6 it takes: "
       "5 5 5 90 90"},
      {with_list({cell_line, "HARMONIC two"}), " => Error reading the HARMONIC value in line 2 of test.sat: 'two' is not a number: two"},
      {with_list({cell_line, "HARMONIC 2.5"}), " => Error reading the HARMONIC value in line 2 of test.sat: '2.5' is not a whole number: 2.5"},
      {with_list({cell_line, "NSOL many"}), " => Error reading NSOL in line 2 of test.sat: 'many' is not a number: many"},
      {with_list({cell_line, "CWTOL 1.5406 0,3"}),
       " => Error reading the wavelength of CWTOL in line 2 of test.sat: it holds 3 values, more than the 2 it takes "
       "(a decimal comma separates two values: write 0.3): 1.5406 0,3"},
      {with_list({cell_line, "K_RANGE 0 1 0 1"}),
       " => Error reading the k-vectors range values in line 2 of test.sat: it holds 4 values, fewer than the 6 it "
       "takes: 0 1 0 1"},
      // Values that read but give no search: no cell, NaN, a grid beyond its limit.
      {with_list({"CELL nan 5 5 90 90 90"}),
       " => Error reading the cell parameters in line 1 of test.sat: 'nan' is not a number: nan 5 5 90 90 90"},
      {with_list({"CELL 5 -5 5 90 90 90"}),
       " => The cell parameters in line 1 of test.sat are no cell (edges > 0, angles between 0 and 180): 5 -5 5 90 90 90"},
      {with_list({"CELL 5 5 5 90 90 200"}),
       " => The cell parameters in line 1 of test.sat are no cell (edges > 0, angles between 0 and 180): 5 5 5 90 90 200"},
      {with_list({"CELL 5 5 5 10 10 100"}), " => The cell angles in line 1 of test.sat make no cell: 5 5 5 10 10 100"},
      {with_list({"CELL 5 5 inf 90 90 90"}),
       " => Error reading the cell parameters in line 1 of test.sat: 'inf' is not a number: 5 5 inf 90 90 90"},
      {with_list({cell_line, "CWTOL nan 0.1"}),
       " => Error reading the wavelength of CWTOL in line 2 of test.sat: 'nan' is not a number: nan 0.1"},
      {with_list({cell_line, "CWTOL 0 0.1"}),
       " => The wavelength and tolerance of CWTOL in line 2 of test.sat must be finite, the first above 0: 0 0.1"},
      {with_list({cell_line, "K_RANGE 0 1 0 nan 0 1"}),
       " => Error reading the k-vectors range values in line 2 of test.sat: 'nan' is not a number: 0 1 0 nan 0 1"},
      {with_list({cell_line, "K_DIV 99999999 10 10"}),
       " => K_DIV gives 99999999 10 10 divisions: the grid would hold  1.210E+10 points, more than the limit of "
       "100000000"},
      {with_list({cell_line, "K_DIV 1000 1000 1000"}),
       " => K_DIV gives 1000 1000 1000 divisions: the grid would hold  1.003E+09 points, more than the limit of "
       "100000000"},
      {with_list({cell_line, "K_DIV 10 10"}),
       " => Error reading number of divisions of k-vector ranges in line 2 of test.sat: it holds 2 values, fewer than the 3 it takes: 10 10"},
      {{cell_line, "2THETA_LIST some", "20.0"},
       " => Error reading the number of observation in 2THETA_LIST in line 2 of test.sat: 'some' is not a number: some"},
      {{cell_line, "D*_LIST"},
       " => Error reading the number of observation in D*_LIST in line 2 of test.sat: it holds no value, fewer than the 1 it takes"},
      // A symbol that gives no lattice; rows that are not those counted.
      {with_list({cell_line, "SPGR Q 9 9"}),
       " => SPGR in line 2 of test.sat gives no lattice: the symbol begins with its lattice letter (P, R, F, I, C, A "
       "or B): Q 9 9"},
      {with_list({cell_line, "SPGR"}),
       " => SPGR in line 2 of test.sat gives no lattice: the symbol begins with its lattice letter (P, R, F, I, C, A "
       "or B)"},
      // A symbol is read whole: a word after it, a remark among them, and a
      // number with a word after it are refused with the line.
      {with_list({cell_line, "SPGR P -1 remark"}),
       " => SPGR in line 2 of test.sat names no space group: The symbol 'P -1 REMARK' is no group number, table "
       "symbol or Hall symbol: no space-group symbol has the character 'K'"},
      {with_list({cell_line, "SPGR 14 remark"}),
       " => SPGR in line 2 of test.sat names no space group: The symbol '14 REMARK' is no group number, table symbol "
       "or Hall symbol: no space-group symbol has the character 'K'"},
      {{cell_line, "2THETA_LIST 2", "20.0", "25.0", "30.0"},
       " => 2THETA_LIST in line 2 of test.sat announces 2 observations but line 5 holds one more"},
      {{cell_line, "2THETA_LIST 2", "20.0 100 3", "25.0 100 3 7"},
       " => The row of 2THETA_LIST in line 4 of test.sat takes the position, and at most its intensity and "
       "background: it holds 4 values, more than the 3 it takes"},
      {list, " => No unit cell parameters have been provided!"},
      {{cell_line, "CWTOL 1.5406"}, " => No list of satellite peak positions has been provided!"},
      // Capacities and values the search cannot work with.
      {eighty_one, " => 2THETA_LIST in line 2 of test.sat announces 81 observations: at most 80 can be searched"},
      {{cell_line, "2THETA_LIST 3", "10.0", "20.0"},
       " => 2THETA_LIST in line 2 of test.sat announces 3 observations but only 2 lines follow it"},
      {{cell_line, "Q_LIST 0"}, " => Q_LIST in line 2 of test.sat announces 0 observations: at least 1 is needed"},
      {with_list({"NSOL 7000", cell_line}),
       " => NSOL 7000 in line 1 of test.sat: the number of solutions kept must be from 1 to 6000"},
      {with_list({"NSOL 0", cell_line}),
       " => NSOL 0 in line 1 of test.sat: the number of solutions kept must be from 1 to 6000"},
      {{cell_line, "TOF_LIST 1", "5000.0"},
       " => TOF_LIST in line 2 of test.sat is converted by time of flight: give TOFTOL with a non-zero dtt1 before it"},
      {with_list({cell_line, "K_DIV 0 10 10"}),
       " => K_DIV gives 0 divisions for the Kx range, which is not degenerate: at least 1 is needed"},
      {with_list({cell_line, "K_RANGE 0 1 0.2 0.2 0 1", "K_DIV 10 0 -1"}),
       " => K_DIV gives -1 divisions for the Kz range, which is not degenerate: at least 1 is needed"},
      // Read errors of values, named by their line.
      {{cell_line, "2THETA_LIST 2", "10.0", "ten"},
       " => The row of 2THETA_LIST in line 4 of test.sat takes the position, and at most its intensity and "
       "background: 'ten' is not a number"},
      {{cell_line, "D_LIST 2", "", "2.0"},
       " => The row of D_LIST in line 3 of test.sat takes the position, and at most its intensity and "
       "background: it holds no value, fewer than the 1 it takes"},
      {with_list({cell_line, "CWTOL lambda 0.1"}),
       " => Error reading the wavelength of CWTOL in line 2 of test.sat: 'lambda' is not a number: lambda 0.1"},
      {with_list({"TOFTOL", cell_line}),
       " => Error reading the dtt1 of TOFTOL in line 1 of test.sat: it holds no value, fewer than the 1 it takes"},
      {{cell_line, "2THETA_LIST 2", "0.0", "20.0"},
       " => The value of 2THETA_LIST in line 3 of test.sat gives no usable S = 1/d and tolerance"},
      {{cell_line, "CWTOL 1.5406", "D*_LIST 1", "1.5"},
       " => The value of D*_LIST in line 4 of test.sat gives no usable S = 1/d and tolerance"},
  };
  for (const Case& c : cases) {
    // A refusal has to show in three places that must agree: the returned value, the flag and the
    // message. They are globals, read here before the next case overwrites them.
    EXPECT_FALSE(read_lines(c.lines)) << c.message;
    EXPECT_TRUE(dravik::sat_error) << c.message;
    EXPECT_EQ(dravik::sat_error_message, c.message);
  }
  // A degenerate axis needs no divisions, and a commensurate search no grid.
  EXPECT_TRUE(read_lines(with_list({cell_line, "K_RANGE 0 1 0 0 0.3 0.3", "K_DIV 10 0 0"})));
  // K_COMMENSURATE stands after K_DIV, so zero divisions cannot be judged when their line is read:
  // the check has to wait until the whole file is known.
  EXPECT_TRUE(read_lines(with_list({cell_line, "K_DIV 0 0 0", "K_COMMENSURATE"})));
}

// Goes through Read_Sat_File, which takes the name from the globals and prints its own message,
// unlike the tests above that hand over lines. The search is not started after an error, so
// anything found in the listing would have been written by the reading.
TEST(SatFileReading, MissingEmptyAndDamagedFilesLeaveTheListingEmpty) {
  tool_tests::Scratch_Directory dir("dravik_sat_reading");
  tool_tests::write_file(dir / "empty.sat", "");
  tool_tests::write_file(dir / "bad.sat", cell_line + "\nHARMONIC x\n2THETA_LIST 1\n20.0\n");
  struct Case {
    std::string file;
    std::string console;
  };
  const std::vector<Case> cases = {
      {(dir / "none.sat").string(), " => Warning! ... File: " + (dir / "none.sat").string() + ", not found! \n"},
      {(dir / "empty.sat").string(), " => The file " + (dir / "empty.sat").string() + " contains nothing\n"},
      {(dir / "bad.sat").string(),
       " => Error reading the HARMONIC value in line 2 of " + (dir / "bad.sat").string() + ": 'x' is not a number: x\n"},
  };
  for (const Case& c : cases) {
    const dravik_testing::Search_Run run = dravik_testing::read_and_search(c.file);
    // The helper starts the error at -1, so 1 shows that the reading set it.
    EXPECT_EQ(run.error, 1) << c.file;
    // The comparison covers the whole console output: one message, with the path exactly as given,
    // and nothing after it.
    EXPECT_EQ(run.text.console, c.console);
    EXPECT_EQ(run.text.listing, "") << c.file;
  }
}

// Cut and garbled copies of a good file are either read or refused with a
// message; nothing else happens to them.
TEST(SatFileReading, DamagedCopiesOfAGoodFileAreReadOrRefused) {
  const std::string good = tool_tests::file_text(dravik_testing::fixture("half_zero_half.sat"));
  // A fixed seed repeats the same damage in every run, so a failing trial can be reproduced.
  std::mt19937 random(20090101);
  for (int trial = 0; trial < 300; ++trial) {
    // The second argument cycles through 0 to 6, which gives each of the seven values 42 or 43 of
    // the 300 trials.
    const std::string text = tool_tests::damaged_copy(good, trial % 7, random);
    const bool read = read_lines(tool_tests::lines_of(text));
    // Exactly one of the two must hold. As trials follow each other in one process, this also
    // requires each reading to clear the error left by the one before.
    EXPECT_NE(read, dravik::sat_error);
    if (read) {
      // A file that is accepted must leave something to search, however much of it was cut away.
      EXPECT_FALSE(Observation_List.items.empty());
    } else {
      EXPECT_FALSE(dravik::sat_error_message.empty());
    }
  }
}

TEST(SatFileHeader, TimeOfFlightHeaderLines) {
  // The tolerances in the table below follow from dtt1 and the times: 8 * 6000 / 12000^2 is
  // 0.00033, printed as 0.0003, and 8 * 6000 / 6000^2 is 0.0013.
  ASSERT_TRUE(read_lines({"TITLE tof", cell_line, "TOFTOL 6000 8", "K_COMMENSURATE", "TOF_LIST 2", "12000", "6000"}));
  // Both units are captured before the header is written, because it goes partly to the console
  // and partly to the listing.
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect listing(dravik_testing::listing_unit);
  dravik::write_listing_header(dravik_testing::listing_unit);
  const std::vector<std::string> lines = tool_tests::lines_of(listing.output());
  for (const char* expected :
       {" => TOF tolerance (micro-seconds):      8.0000", "     TOF = dtt1 * d,  dtt1=    6000.000",
        "             TOF       Dstar      Error(Dstar)", "        12000.000     0.5000     0.0003    1",
        "         6000.000     1.0000     0.0013    2"})
    EXPECT_TRUE(tool_tests::has_line(listing.output(), expected)) << expected;
  // Commensurate only: no k box in the header, which ends on the partial-results line.
  EXPECT_FALSE(tool_tests::has_line(listing.output(), " => Propagation vector to be searched between:"));
  // With fewer than two lines the index below would wrap round, so the test stops here instead.
  ASSERT_GE(lines.size(), 2u);
  // The last line but one, because a blank line closes the header.
  EXPECT_EQ(lines[lines.size() - 2], " => Writing partial results ...");
  // The whole console text: 0.2000 is R_exp for these two times, 100 * (8/12000 + 8/6000), and not
  // the doubled r_acc.
  EXPECT_EQ(console.output(),
            " => The expected maximum R-factor for a solution is:     0.2000\n\n => Writing partial results ...\n\n");
}

// Cell edges too wide for the header's fields, or filling them up to the
// text before them, are written whole after a blank, never as stars.
TEST(SatFileHeader, CellEdgesTooWideForTheirFieldsAreWrittenWhole) {
  // 123456.5 and 98765.125 are exact in single precision, so the expected digits do not depend on
  // rounding. The edge of 6 between them shows that a value that fits keeps its usual four
  // decimals.
  ASSERT_TRUE(read_lines({"TITLE wide", "CELL 123456.5 6 98765.125 90 90 90", "CWTOL 1.5406 0.2", "K_COMMENSURATE",
                          "D*_LIST 1", "0.45"}));
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect listing(dravik_testing::listing_unit);
  dravik::write_listing_header(dravik_testing::listing_unit);
  EXPECT_TRUE(tool_tests::has_line(listing.output(), "              a=  123456.5    b=    6.0000      c= 98765.125"))
      << listing.output();
  // So is the wavelength.
  ASSERT_TRUE(read_lines({"TITLE wide", "CELL 5 6 7 90 90 90", "CWTOL 123.45678 0.2", "K_COMMENSURATE",
                          "2THETA_LIST 1", "20.0"})) << dravik::sat_error_message;
  // A capture of its own for the second header, so that the wavelength line is looked for in this
  // text and not in the one written before.
  tlvr::fortran_io::Unit_Redirect wide(dravik_testing::listing_unit);
  dravik::write_listing_header(dravik_testing::listing_unit);
  EXPECT_TRUE(tool_tests::has_line(wide.output(), "     Wavelength= 123.45678")) << wide.output();
}

}  // namespace
