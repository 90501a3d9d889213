// The streak file, the interactive integration and the point report, run
// from files of answers: an intensity independent of l gives the length of
// the interval as its integral, X-ray lines carry their polarisation factor;
// the corrections of the answers, the refusals, the numbered names, and
// answers that are garbage or end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "tool_tests.h"

using namespace engine_test;

namespace {

// The intensity is f^2 whatever l.
std::unique_ptr<Engine_Data> flat_row_model(int radiation, double f = 0.6) {
  // The cell is 3 by 3 by 5 Angstrom with right angles, so 1/d^2 = (h^2 + k^2)/9 + l^2/25 in the
  // tests below.
  auto e = flat_model(3.0, 5.0, f, radiation);
  e->point_group_code = 1;
  // A failed EXPECT does not stop the helper: the model is returned all the same, and the failure
  // shows up in the test that asked for it.
  EXPECT_EQ(ready_for_calculation(*e), Preparation_Status::done);
  return e;
}

// l and intensity run in parallel, one entry of each for a line of the file.
struct Streak_Run {
  bool ok = false;
  std::string name, output;
  std::vector<double> l, intensity;  // the lines of the file
};

// Runs the streak dialogue on prepared answers and reads its file back. The answers are a line
// with one number, then h k l0 l1 dl. The model path need not exist: it only supplies the
// directory and the stem, so run.flts leads to run1.str. The name chosen comes back in run.name.
Streak_Run write_streak(Engine_Data& e, const tool_tests::Scratch_Directory& dir, const std::string& answers) {
  Streak_Run run;
  run.ok = true;
  run.output = answered(e, answers, [&] { Open_Streak_File(e, (dir / "run.flts").string(), run.name, ".str", run.ok); });
  for (const std::string& line : tool_tests::lines_of(tool_tests::file_text(run.name))) {
    const std::size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    // EXPECT only records the failure, so a line without a tab has to be skipped here, or npos
    // would be used as a position below.
    if (tab == std::string::npos) continue;
    EXPECT_EQ(line[0], ' ');
    EXPECT_EQ(tab, 13u) << line;
    // 13 characters for l, the tab and 14 for the intensity.
    EXPECT_EQ(line.size(), 28u) << line;
    run.l.push_back(std::stod(line.substr(0, tab)));
    run.intensity.push_back(std::stod(line.substr(tab + 1)));
  }
  return run;
}

bool has_line(const std::string& text, const std::string& line) { return tool_tests::has_line(text, line); }

// The value after "Integrated intensity = " on its only line.
std::vector<double> integrated_values(const std::string& output) {
  // A vector rather than one value, so that a test can also check that exactly one integral was
  // printed, or that a refused interval printed none.
  std::vector<double> values;
  const std::string label = "Integrated intensity = ";
  for (const std::string& line : lines_of(output))
    if (line.rfind(label, 0) == 0) values.push_back(std::stod(line.substr(label.size())));
  return values;
}

}  // namespace

// Each line of the file holds the intensity integrated over one step from its l. With a flat
// intensity that is b^2 * |dl|, for example 0.36 * 0.01 = 0.0036 in the first case.
TEST(StreakFile, StepsOfAFlatStreak) {
  struct Case {
    const char* name;
    std::string answers;
    std::size_t lines;
    double first_l, step;
    std::vector<std::string> messages;
  };
  // The line counts include both ends: 0 to 5 in steps of 5/500 = 0.01 gives 501 lines, and 5 to 0
  // in steps of -0.1 gives 51. The sign of dl follows the direction of the interval, whatever was
  // typed. In the last case the word, the line with the x and the blank line are all passed over
  // before 1 to 2 by 0.5 is taken.
  const std::vector<Case> cases = {
      {"dl 0 takes a 500th of the interval", "1\n0 0 0 5 0\n", 501, 0.0, 0.01,
       {" => Illegal zero value of dl entered", " => A value of    0.01000 is assumed"}},
      {"a falling interval takes a falling step", "2\n1 0 5 0 0.1\n", 51, 5.0, -0.1,
       {" => l0 is greater than l1. -ve dl assumed"}},
      {"a rising interval takes a rising step", "1\n0 1 0 1 -0.25\n", 5, 0.0, 0.25,
       {" => l1 is greater than l0. +ve dl assumed"}},
      {"garbage answers are asked again", "one\n1\n0 0 x 5 0\n\n0 0 1 2 0.5\n", 3, 1.0, 0.5, {}},
  };
  const double b = 0.6;
  for (const Case& c : cases) {
    // A new directory for each case, so that the first free name is run1.str every time.
    tool_tests::Scratch_Directory dir("streak_steps");
    auto e = flat_row_model(radiation_neutron, b);
    const Streak_Run run = write_streak(*e, dir, c.answers);
    EXPECT_TRUE(run.ok) << c.name;
    EXPECT_EQ(run.name, (dir / "run1.str").string()) << c.name;
    for (const std::string& m : c.messages) EXPECT_TRUE(has_line(run.output, m)) << c.name << ": " << m << "\n" << run.output;
    EXPECT_TRUE(has_line(run.output, " => Streak data file, '" + run.name + "' WRITTEN TO DISK.")) << c.name;
    ASSERT_EQ(run.l.size(), c.lines) << c.name;
    for (std::size_t s = 0; s < run.l.size(); ++s) {
      EXPECT_NEAR(run.l[s], c.first_l + static_cast<double>(s) * c.step, 1e-5) << c.name << " line " << s;
      // The absolute step: a falling interval still gives positive intensities.
      EXPECT_NEAR(run.intensity[s], b * b * std::abs(c.step), 1e-6) << c.name << " line " << s;
    }
  }
}

TEST(StreakFile, XRayLinesCarryThePolarisationFactorOnly) {
  tool_tests::Scratch_Directory dir("streak_xray");
  const double f = 2.0;
  auto e = flat_row_model(radiation_xray, f);
  const Streak_Run run = write_streak(*e, dir, "1\n1 1 0 4 0.5\n");
  ASSERT_EQ(run.l.size(), 9u);
  for (std::size_t s = 0; s < run.l.size(); ++s) {
    const double l = run.l[s] + 0.25;
    const double sin_theta = e->wavelength / 2.0 * std::sqrt(2.0 / 9.0 + l * l / 25.0);
    const double cos_2theta = 1.0 - 2.0 * sin_theta * sin_theta;
    // The first 0.5 belongs to the polarisation factor (1 + cos^2)/2, the last one is the step dl.
    EXPECT_NEAR(run.intensity[s], f * f * 0.5 * (1.0 + cos_2theta * cos_2theta) * 0.5, 1e-6) << s;
  }
}

TEST(StreakFile, ElectronsSkipTheStepsAtTheOrigin) {
  tool_tests::Scratch_Directory dir("streak_electrons");
  auto e = flat_row_model(radiation_electron);
  const Streak_Run run = write_streak(*e, dir, "1\n0 0 -1 1 0.1\n");
  EXPECT_TRUE(has_line(run.output, " => Cannot scan the origin with electron radiation"));
  EXPECT_TRUE(has_line(run.output, " => Origin will be skipped."));
  ASSERT_EQ(run.l.size(), 21u);
  for (std::size_t s = 0; s < run.l.size(); ++s) {
    // A step from l to l + 0.1 touches the origin when its ends differ in sign or one of them is
    // 0. Here these are the steps at -0.1 and at 0, which are written as 0 so that the file keeps
    // its 21 lines. The small margin absorbs the rounding of the printed l.
    const bool touches_origin = run.l[s] * (run.l[s] + 0.1) <= 1e-9;
    EXPECT_EQ(run.intensity[s] == 0.0, touches_origin) << "l = " << run.l[s];
  }
}

TEST(StreakFile, NeverOverwritesAndStopsOnAnEmptyInterval) {
  tool_tests::Scratch_Directory dir("streak_names");
  tool_tests::write_file(dir / "run1.str", "kept\n");
  auto e = flat_row_model(radiation_neutron);
  // The third line of answers would be a valid interval. It is there to show that the dialogue
  // does not go on to it after l0 = l1.
  const Streak_Run run = write_streak(*e, dir, "1\n0 0 2 2 0.1\n0 0 0 1 0.1\n");
  EXPECT_EQ(run.name, (dir / "run2.str").string());
  EXPECT_EQ(tool_tests::file_text(dir / "run1.str"), "kept\n");
  EXPECT_TRUE(has_line(run.output, " => Illegal input: l0 equals l1"));
  EXPECT_TRUE(run.l.empty()) << "the interval is not asked again";
  EXPECT_FALSE(has_line(run.output, " => Writing streak data to file '" + run.name + "'. . ."));
  // The streak asked for was not made: the run fails and leaves no file.
  EXPECT_FALSE(run.ok);
  // The name was chosen and returned, yet nothing may stay behind under it. The next run relies on
  // this, as it gets run2.str again.
  EXPECT_FALSE(std::filesystem::exists(dir / "run2.str"));

  // Beyond 180 degrees the row and interval are asked again; the end of the
  // answers ends the dialogue.
  const Streak_Run beyond = write_streak(*e, dir, "1\n0 0 0 40 0.1\n");
  // At l = 40, sin(theta) would be 1.5406 / 2 * 40 / 5, about 6.2, so no such angle exists.
  EXPECT_TRUE(has_line(beyond.output, "   0  0   40.0000 exceeds 180 degree scattering angle!")) << beyond.output;
  EXPECT_EQ(beyond.name, (dir / "run2.str").string());
  EXPECT_TRUE(beyond.l.empty());
}

// The answers are a line with one number, then h k l0 l1 without a step. A flat intensity makes
// the integral b^2 times the length of the interval, so the table holds lengths: -2 to -0.5 is
// 1.5.
TEST(IntegrationDialogue, IntervalsOfAFlatStreak) {
  struct Case {
    const char* name;
    bool echo;
    std::string answers;
    double integral;  // over b^2
    std::vector<std::string> messages;
  };
  // 0.001 degrees in radians, about 1.745e-5. With echo_input set, l0 = l1 is not asked again but
  // gives an interval of this length.
  const double tiny = 0.001 * std::numbers::pi / 180.0;
  const std::vector<Case> cases = {
      {"both sides of l = 0, summed once", false, "1\n1 0 -0.5 0.5\n2\n", 1.0, {}},
      {"below l = 0 by the Friedel row", false, "2\n1 1 -2 -0.5\n", 1.5, {}},
      {"l0 = l1 is asked again", false, "1\n0 1 1 1\n0 1 1 2\n", 1.0, {"Illegal input: l1 equals l0"}},
      {"l0 = l1 with the echo takes a tiny step", true, "1\n0 1 1 1\n", tiny, {"Illegal input: l1 equals l0"}},
      {"garbage is asked again", false, "x\n1\n1 0 a b\n1 0 0 2\n", 2.0, {}},
      {"beyond 180 degrees is asked again", false, "1\n0 0 0 40\n0 0 0 3\n", 3.0,
       {"   0  0   40.0000 exceeds 180 degree scattering angle!"}},
  };
  const double b = 0.6;
  for (const Case& c : cases) {
    auto e = flat_row_model(radiation_neutron, b);
    e->echo_input = c.echo;
    bool ok = true;
    const std::string out = answered(*e, c.answers, [&] { Integration_Dialogue(*e, ok); });
    EXPECT_TRUE(ok) << c.name;
    const std::vector<double> values = integrated_values(out);
    ASSERT_EQ(values.size(), 1u) << c.name << "\n" << out;
    // The tolerance is relative because of the tiny interval: its integral is about 6.3e-6, and a
    // fixed tolerance of 1e-5 would accept 0 there.
    EXPECT_NEAR(values[0], b * b * c.integral, 1e-5 * b * b * c.integral) << c.name;
    for (const std::string& m : c.messages) EXPECT_TRUE(has_line(out, m)) << c.name << ": " << m << "\n" << out;
  }
}

TEST(IntegrationDialogue, ElectronsCannotCrossTheOrigin) {
  auto e = flat_row_model(radiation_electron);
  bool ok = true;
  // The first interval has l = 0 inside it on the row 0 0 and is refused. The second lies on one
  // side of it and gives the single integral.
  const std::string out = answered(*e, "1\n0 0 -1 1\n0 0 0.5 1\n", [&] { Integration_Dialogue(*e, ok); });
  EXPECT_TRUE(has_line(out, "Cannot integrate across the origin for electron radiation"));
  EXPECT_TRUE(has_line(out, "Re-enter. . . "));
  EXPECT_EQ(integrated_values(out).size(), 1u);
}

TEST(PointReport, ReportsAndContinuesOnYes) {
  auto e = flat_row_model(radiation_xray, 2.0);
  e->echo_input = true;
  // Starts as false, so the dialogue itself has to report success.
  bool ok = false;
  // Points and yes or no answers alternate. The capital Y counts as yes, and the n after the
  // second point ends the dialogue.
  const std::string out = answered(*e, "0 0 0\nY\n1 0 2.5\nn\n", [&] { POINT(*e, ok); });
  EXPECT_TRUE(ok);
  const std::vector<std::string> lines = lines_of(out);
  // The origin: angle 0, no spacing, 1/d 0, and the intensity f^2.
  EXPECT_TRUE(has_line(out, " 2theta =   0.0000     degrees")) << out;
  EXPECT_TRUE(has_line(out, " 1/d =   0.0000    ")) << out;
  // One spacing line for two points, since the origin has none.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" d = ", 0) == 0; }), 1);
  EXPECT_TRUE(has_line(out, " Layer scattering factors"));
  EXPECT_TRUE(has_line(out, " Crystal wavefunction"));
  EXPECT_TRUE(has_line(out, "   0  0  0.0000    ")) << out;  // the echo
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Another point? (y/n)"), 2);
  // The second point: its angle and spacing, and PNTINT's intensity.
  const double q2 = 1.0 / 9.0 + 2.5 * 2.5 / 25.0;
  bool point_ok = true;
  // Asked of the same model after the dialogue, then printed with the same format, so that the
  // lines must agree in every printed digit.
  const double intensity = PNTINT(*e, 1, 0, 2.5, point_ok);
  EXPECT_TRUE(has_line(out, tlvr::fortran_io::fmt("(1X,A,G12.5)", "d = ", 1.0 / std::sqrt(q2)))) << out;
  EXPECT_TRUE(has_line(out, tlvr::fortran_io::fmt("(1X,A,2I3,G12.5,A,G14.7)", "Intensity at ", 1, 0, 2.5, " = ", intensity)))
      << out;
}

TEST(PointReport, AnswersThatEndTheDialogue) {
  struct Case {
    const char* name;
    int radiation;
    std::string answers;
    int reports;
    std::vector<std::string> messages;
  };
  // Only y goes on to another point. In the first case the empty answer leaves 1 0 1 unread, hence
  // one report. A refused point is not counted as a report: the electrons get theirs from the
  // second point, and the case beyond 180 degrees has none.
  const std::vector<Case> cases = {
      {"an empty answer ends", radiation_xray, "0 0 1\n\n1 0 1\n", 1, {}},
      {"another letter ends", radiation_neutron, "0 0 1\nx\n", 1, {}},
      {"y continues", radiation_neutron, "0 0 1\ny\n1 1 1\n", 2, {}},
      {"garbage is asked again", radiation_neutron, "a b c\n0 0 1\nn\n", 1, {}},
      {"electrons at the origin are refused", radiation_electron, "0 0 0\n0 0 1\nn\n", 1,
       {" Cannot integrate across the origin for electron radiation", " Re-enter. . ."}},
      {"beyond 180 degrees is refused", radiation_neutron, "0 0 40\nn\n", 0,
       {"   0  0  40.000     exceeds 180 degree scattering angle!", " Re-enter. . . "}},
  };
  for (const Case& c : cases) {
    auto e = flat_row_model(c.radiation);
    bool ok = false;
    const std::string out = answered(*e, c.answers, [&] { POINT(*e, ok); });
    EXPECT_TRUE(ok) << c.name;
    const std::vector<std::string> lines = lines_of(out);
    // Counts the lines that begin with the label, one for each point reported.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind(" Intensity at ", 0) == 0; }),
              c.reports)
        << c.name << "\n"
        << out;
    for (const std::string& m : c.messages) EXPECT_TRUE(has_line(out, m)) << c.name << ": " << m << "\n" << out;
  }
}

TEST(StreakFile, FileThatCannotBeOpenedFails) {
  auto e = flat_row_model(radiation_neutron);
  bool ok = true;
  std::string name;
  // The answers are valid, so the directory is the only cause of failure. The name is still built
  // by the usual rule, as the message shows.
  const std::string out = answered(*e, "1\n0 0 0 1 0.1\n", [&] {
    Open_Streak_File(*e, "/no_such_directory_here/run.flts", name, ".str", ok);
  });
  EXPECT_FALSE(ok);
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0], "Problems opening output file /no_such_directory_here/run1.str");
  // Only the label is compared, because the number after it depends on the system.
  EXPECT_EQ(lines[1].substr(0, 9), "IOSTAT = ");
}
