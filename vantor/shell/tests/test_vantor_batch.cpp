// Batch command files: lines run in order without dialogs, the keywords
// upper-cased and the names as written, the errors that stop a run with
// their box, and a run of the program as a subprocess.
#include <unistd.h>  // sysconf: the page size

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "bitmap_export.h"
#include "start_up.h"
#include "tlvr_fortran_io.h"
#include "tlvr_system_helpers.h"
#include "vantor_reader_test.h"
#include "xysigma_wide_values.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// 201 points from 10 to 14 of a pseudo-Voigt peak at 12 (FWHM 0.3, eta
// 0.5, area 300) on a background of 200, the counts rounded.
std::string pseudo_voigt_pattern() {
  constexpr double pi = 3.141592653589793, H = 0.3, eta = 0.5;
  std::ostringstream out;
  for (int i = 0; i <= 200; ++i) {
    const double x = 10.0 + 0.02 * i, d = (x - 12.0) / H;
    const double pv = eta * 2.0 / (pi * H) / (1.0 + 4.0 * d * d) +
                      (1.0 - eta) * std::sqrt(4.0 * std::log(2.0) / pi) / H * std::exp(-4.0 * std::log(2.0) * d * d);
    out << tlvr::fortran_io::fmt("(F9.3,F11.1)", static_cast<float>(x), static_cast<float>(std::round(200.0 + 300.0 * pv)))
        << "\n";
  }
  return out.str();
}

class VantorBatch : public Reader_Test {
 protected:
  void SetUp() override {
    Reader_Test::SetUp();
    start();
    answer_batch_boxes();
    write_file(dir->file("A.DAT"), gaussian_pattern(false, 30));
    write_file(dir->file("b.dat"), gaussian_pattern(false, 30));
  }
  bool run(const std::string& text) {
    write_file(dir->file("job.cmd"), text);
    return run_command_file(dir->file("job.cmd"));
  }
  // The points of a saved X-Y file: its lines of two numbers or more, after
  // its "!" lines.
  std::vector<std::pair<float, float>> xy_points(const std::string& name) const {
    std::istringstream lines(read_file(dir->file(name)));
    std::vector<std::pair<float, float>> points;
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      float x = 0, y = 0;
      if (!line.empty() && line[0] != '!' && fields >> x >> y) points.emplace_back(x, y);
    }
    return points;
  }
};

}  // namespace

TEST_F(VantorBatch, ReadConvertAndWriteWithoutAWindow) {
  EXPECT_TRUE(run("FILE A.DAT 1\nTRANSF_2THETA_TO_D\nSAVE_AS_XY\n"));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nombre_de_points(1), 30);
  const float d = vp.longueur_d_onde(1) / (2.0f * std::sin(10.0f * 3.14159265f / 360.0f));
  EXPECT_NEAR(vp.X(1, 1), d, 1e-5f * d) << "10 degrees in d";
  EXPECT_EQ(vp.X_space, 3) << "the data are in d: a later line converts from d only";
  EXPECT_EQ(vp.fichier_reduit, "A.DAT");
  // The limits of the saves follow the converted values: the file holds
  // every point, in d.
  double lo = vp.X(1, 1), hi = vp.X(1, 1);
  for (int i = 2; i <= 30; ++i) lo = std::min(lo, vp.X(i, 1)), hi = std::max(hi, vp.X(i, 1));
  EXPECT_FLOAT_EQ(vp.Theta_ini, lo);
  EXPECT_FLOAT_EQ(vp.Theta_fin, hi);
  const auto saved = xy_points("A_DAT.XY");
  ASSERT_EQ(saved.size(), 30u);
  for (int i = 1; i <= 30; ++i) {
    EXPECT_NEAR(saved[static_cast<std::size_t>(i - 1)].first, vp.X(i, 1), 1e-4) << i;
    EXPECT_NEAR(saved[static_cast<std::size_t>(i - 1)].second, vp.Y(i, 1), 1e-3) << i;
  }
}

TEST_F(VantorBatch, ConversionRoundTripsGiveEveryPointBack) {
  const std::vector<std::string> routes = {
      "TRANSF_2THETA_TO_D\nTRANSF_D_TO_Q\nTRANSF_Q_2THETA\n",
      "TRANSF_2THETA_TO_Q\nTRANSF_Q_2THETA\n",
      "TRANSF_2THETA_TO_D\nTRANSF_D_2THETA\n",
  };
  for (const std::string& route : routes) {
    SCOPED_TRACE(route);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    fs::remove(dir->file("A_DAT.XY"));
    ASSERT_TRUE(run("FILE A.DAT 1\n" + route + "SAVE_AS_XY\n"));
    const auto saved = xy_points("A_DAT.XY");
    ASSERT_EQ(saved.size(), 30u) << "the last point too";
    for (std::size_t k = 0; k < saved.size(); ++k) {
      EXPECT_NEAR(saved[k].first, 10.0f + 0.05f * static_cast<float>(k), 2e-4) << k;
      EXPECT_NEAR(saved[k].second, vp.Y(static_cast<int>(k) + 1, 1), 1e-3) << k;
    }
  }
}

TEST_F(VantorBatch, LowerCaseLinesFindTheFileAsWrittenOrUpperCased) {
  EXPECT_TRUE(run("file a.dat 1\n"));
  EXPECT_EQ(vp.current_file_name, "A.DAT") << "only the upper-cased name exists";
  EXPECT_TRUE(run("file 1 b.dat\n"));
  EXPECT_EQ(vp.current_file_name, "b.dat") << "the name as written, the format first";
  EXPECT_EQ(vp.Npat, 2);
}

TEST_F(VantorBatch, BlankLinesAndComments) {
  EXPECT_TRUE(run("! a comment\n  # another\nFILE A.DAT 1\n\nSAVE_AS_XY\n"));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_FALSE(fs::exists(dir->file("A_DAT.XY"))) << "the blank line ended the file";
}

// Every line that works on the loaded patterns, run when none is loaded (at
// the start of the file, after a RESET, after a SUBSTRACT that found none):
// the run stops at it, its box naming the keyword, why and the line, and
// nothing after it runs.
TEST_F(VantorBatch, EveryCommandOnNothingLoadedSaysWhichLineFailedAndWhy) {
  write_file(dir->file("a.xye"), "10.0 1000 10\n10.5 1000 10\n");
  write_file(dir->file("b.xye"), "10.0 100 10\n10.5 100 10\n");
  const std::string job = dir->file("job.cmd");
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"SAVE_AS_XY", "save"},           {"SAVE_AS_INSTRM_0", "save"},     {"PLOT", "plot"},
      {"PLOT 10 11", "plot"},           {"BMP", "draw"},                  {"EPS", "draw"},
      {"NORM_UXD", "normalise"},        {"SHIFT_X 1", "shift"},           {"SHIFT_Y 1", "shift"},
      {"OFFSET_X 1", "shift"},          {"OFFSET_Y 5", "shift"},          {"MULTIPLY_X 2", "multiply"},
      {"MULTIPLY_Y 2", "multiply"},     {"FIT_SINGLE_PEAK", "fit"},       {"FIT_SINGLE_DOUBLET_CU 10 11", "fit"},
      {"WAVE 1.78892", "take the wavelength"},                            {"TRANSF_2THETA_TO_D", "convert"},
  };
  const std::vector<std::string> before = {"", "FILE a.xye 1\nRESET\n", "SUBSTRACT a.xye b.xye 1\n"};
  for (const std::string& b : before)
    for (const auto& [command, what] : commands) {
      SCOPED_TRACE(b + command);
      vp.Npat = vp.nb_pattern_to_plot = 0;
      vp.current_file_name.clear();
      fs::remove(dir->file("a_xye.XY"));
      const int line = static_cast<int>(std::count(b.begin(), b.end(), '\n')) + 1;
      const std::string keyword = command.substr(0, command.find(' '));
      EXPECT_FALSE(run(b + command + "\nFILE a.xye 1\nSAVE_AS_XY\n"));
      EXPECT_EQ(last_message(), " ! " + keyword + ": no pattern is loaded to " + what +
                                    " (no FILE line before it has read one): the command file " + job +
                                    " stops at line " + std::to_string(line) + " !");
      EXPECT_FALSE(fs::exists(dir->file("a_xye.XY"))) << "no line after it runs";
    }
}

// Every line that cannot run as written ends the run at its line with its
// box, nothing of it done and nothing saved after it: an unknown keyword, a
// factor, shift, offset, limit or wavelength that is missing, does not read
// or is no finite number, and a line whose results would be no finite
// numbers (a product beyond the reals, which a save would write as a text
// no reader takes).
TEST_F(VantorBatch, EveryLineThatCannotRunAsWrittenEndsTheRun) {
  const std::string job = dir->file("job.cmd");
  const auto stops = [&](const std::string& keyword, const std::string& why, int line) {
    return " ! " + keyword + ": " + why + ": the command file " + job + " stops at line " + std::to_string(line) + " !";
  };
  const std::string beyond = "point 1 of pattern 1 would hold a value that is not a finite number (beyond the reals); "
                             "nothing changed";
  struct Case {
    std::string lines;  // after FILE A.DAT 1
    std::string message;
    bool unchanged = true;  // the pattern as read
  };
  const std::vector<Case> cases = {
      {"MULTIPLY_YY 3\n", " ! Unknown keyword \"MULTIPLY_YY\" at line 2 of the command file " + job + " !"},
      {"BOGUS_COMMAND 3\n", " ! Unknown keyword \"BOGUS_COMMAND\" at line 2 of the command file " + job + " !"},
      {"MULTIPLY_Y abc\n", stops("MULTIPLY_Y", "the factor \"abc\" does not read as a number", 2)},
      {"MULTIPLY_Y\n", stops("MULTIPLY_Y", "no factor is given", 2)},
      {"MULTIPLY_Y nan\n", stops("MULTIPLY_Y", "the factor \"nan\" is not a finite number", 2)},
      {"MULTIPLY_X 1e39\n", stops("MULTIPLY_X", "the factor \"1e39\" is not a finite number", 2)},
      {"OFFSET_X abc\n", stops("OFFSET_X", "the offset \"abc\" does not read as a number", 2)},
      {"OFFSET_X\n", stops("OFFSET_X", "no offset is given", 2)},
      {"OFFSET_X nan\n", stops("OFFSET_X", "the offset \"nan\" is not a finite number", 2)},
      {"OFFSET_X 1e400\n", stops("OFFSET_X", "the offset \"1e400\" is not a finite number", 2)},
      {"OFFSET_Y inf\n", stops("OFFSET_Y", "the offset \"inf\" is not a finite number", 2)},
      {"SHIFT_Y -inf\n", stops("SHIFT_Y", "the shift \"-inf\" is not a finite number", 2)},
      // An indented keyword reads the end of its own name as its value.
      {"  SHIFT_X 0.5\n", stops("SHIFT_X", "the shift \"_X\" does not read as a number", 2)},
      {"WAVE abc\n", stops("WAVE", "the wavelength \"abc\" does not read as a number", 2)},
      {"PLOT 10\n", stops("PLOT", "it takes no limit or two (xmin and xmax)", 2)},
      {"FIT_SINGLE_PEAK 10 x\n", stops("FIT_SINGLE_PEAK", "the limit \"x\" does not read as a number", 2)},
      {"SUBSTRACT A.DAT b.dat 1 nan\n", stops("SUBSTRACT", "the factor \"nan\" is not a finite number", 2)},
      // Results beyond the reals: 100 x 1e37, 10 x 1e38, 1e32 x 1e30.
      {"MULTIPLY_Y 1e37\n", stops("MULTIPLY_Y", beyond, 2)},
      {"MULTIPLY_X 1e38\n", stops("MULTIPLY_X", beyond, 2)},
      {"OFFSET_Y 3e38\nOFFSET_Y 3e38\n", stops("OFFSET_Y", beyond, 3), false},
      {"MULTIPLY_Y 1e30\nMULTIPLY_Y 1e30\n", stops("MULTIPLY_Y", beyond, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    fs::remove(dir->file("A_DAT.XY"));
    EXPECT_FALSE(run("FILE A.DAT 1\n" + c.lines + "SAVE_AS_XY\n"));
    EXPECT_EQ(last_message(), c.message);
    EXPECT_FALSE(fs::exists(dir->file("A_DAT.XY"))) << "nothing after the refused line";
    for (int i = 1; i <= vp.nombre_de_points(1); ++i) {
      EXPECT_TRUE(std::isfinite(vp.X(i, 1)) && std::isfinite(vp.Y(i, 1)) && std::isfinite(vp.sigY(i, 1))) << i;
      if (c.unchanged) {
        EXPECT_FLOAT_EQ(vp.X(i, 1), 10.0f + 0.05f * static_cast<float>(i - 1)) << i;
      }
    }
  }
  // The fall-backs the page gives stay: WAVE alone is copper K-alpha1, a
  // shift of 1e-6 or less does nothing.
  EXPECT_TRUE(run("FILE A.DAT 1\nWAVE\nSHIFT_X 0.000001\n! a comment\n# another\nSAVE_AS_XY\n"));
  EXPECT_TRUE(fs::exists(dir->file("A_DAT.XY")));
}

// A pattern of 2theta from -10 to 190 degrees in steps of 5 (the angles of
// a detector that reaches below the beam and beyond the back-scattering
// end): its conversions to d and Q leave out, with a box, the points that
// have no d or Q, and save only data: no negative or guard value, no Q of
// 0, no angle folded back beyond 180. The wavelength the file does not
// give is said.
TEST_F(VantorBatch, AnglesWithoutAValueInTheNewSpaceAreLeftOutWithAWord) {
  std::string text;
  for (int i = 0; i <= 40; ++i) text += std::to_string(-10 + 5 * i) + " " + std::to_string(100 + i) + "\n";
  write_file(dir->file("WIDE.DAT"), text);
  const double lambda = 1.5406;
  struct Case {
    std::string keyword;
    std::function<double(double)> value;  // of an angle in degrees
  };
  const std::vector<Case> cases = {
      {"TRANSF_2THETA_TO_D", [lambda](double t) { return lambda / (2.0 * std::sin(t * 3.141592653589793 / 360.0)); }},
      {"TRANSF_2THETA_TO_Q", [lambda](double t) { return 4.0 * 3.141592653589793 * std::sin(t * 3.141592653589793 / 360.0) / lambda; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    fs::remove(dir->file("WIDE_DAT.XY"));
    ASSERT_TRUE(run("RESET\nFILE WIDE.DAT 1\n" + c.keyword + "\nSAVE_AS_XY\n"));
    bool left_out = false, wavelength = false;
    for (const drv::Prompt_Info& p : drv::prompts()) {
      left_out = left_out || p.message == "! 5 of the 41 points of WIDE.DAT have no value in " +
                                              std::string(c.keyword.back() == 'D' ? "d" : "Q") +
                                              " (2theta at or below 0 or above 180 degrees): they are left out !";
      wavelength = wavelength || p.message.starts_with("! No wavelength in the file of WIDE.DAT (1.54060 ");
    }
    EXPECT_TRUE(left_out) << last_message();
    EXPECT_TRUE(wavelength);
    const auto saved = xy_points("WIDE_DAT.XY");
    ASSERT_EQ(saved.size(), 36u) << "5, 10, ... 180 degrees";
    for (std::size_t k = 0; k < saved.size(); ++k) {
      const double angle = 5.0 * static_cast<double>(k + 1);
      EXPECT_NEAR(saved[k].first, c.value(angle), 1e-4 * c.value(angle)) << angle;
      EXPECT_EQ(saved[k].second, 103.0f + static_cast<float>(k)) << angle;
    }
  }
}

// Every pattern of a run saves with its own sigmas, whatever the settings
// file holds of them, and the save reads back to the same values, sigmas
// included, also those too wide for their columns: the second of two files
// after a shift or a conversion, and the difference of two files with its
// sigma sqrt(sa^2 + sb^2).
TEST_F(VantorBatch, EveryPatternOfARunSavesWithItsOwnSigmasAndReadsBack) {
  std::string t, u;
  for (const xysigma_wide_values::Point& p : xysigma_wide_values::points()) {
    t += tlvr::fortran_io::fmt("(3G16.9)", p.x, p.y, p.deviation) + "\n";
    u += tlvr::fortran_io::fmt("(3G16.9)", p.x, 0.5f * p.y, 2.0f * p.deviation) + "\n";
  }
  write_file(dir->file("T.XY"), t);
  write_file(dir->file("U.XY"), u);
  // The saved file read into the pattern after the last, compared with the
  // pattern saved point by point.
  const auto reads_back = [&](const std::string& saved, int p) {
    const int n = vp.nombre_de_points(p);
    std::vector<std::array<double, 3>> kept;
    for (int i = 1; i <= n; ++i) kept.push_back({vp.X(i, p), vp.Y(i, p), vp.sigY(i, p)});
    ASSERT_TRUE(load(saved, "", 1)) << last_message();
    const int q = vp.Npat;
    ASSERT_EQ(vp.nombre_de_points(q), n);
    for (int i = 1; i <= n; ++i) {
      const auto& k = kept[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(vp.X(i, q), k[0]) << i;
      EXPECT_EQ(vp.Y(i, q), k[1]) << i;
      EXPECT_EQ(vp.sigY(i, q), k[2]) << i;
    }
  };
  const std::vector<std::pair<std::string, std::function<float(float)>>> routes = {
      {"SHIFT_X 0.5\n", [](float x) { return x + 0.5f; }},
      {"TRANSF_2THETA_TO_D\n", [](float x) { return x; }},
  };
  for (const auto& [lines, moved] : routes) {
    SCOPED_TRACE(lines);
    fs::remove(dir->file("T_XY.XY"));
    ASSERT_TRUE(run("RESET\nFILE A.DAT 1\nFILE T.XY 1\n" + lines + "SAVE_AS_XY\n"));
    ASSERT_EQ(vp.Npat, 2);
    for (std::size_t k = 0; k < xysigma_wide_values::points().size(); ++k)
      EXPECT_EQ(vp.sigY(static_cast<int>(k) + 1, 2),
                std::stod(tlvr::fortran_io::fmt("(G16.9)", xysigma_wide_values::points()[k].deviation)))
          << "its own sigmas, as the file writes them";
    EXPECT_NE(read_file(dir->file("T_XY.XY")).find("sig_Y"), std::string::npos) << "written with its sigmas";
    vp.X_space = 1;
    reads_back("T_XY.XY", 2);
  }
  fs::remove(dir->file("T-U.xy"));
  ASSERT_TRUE(run("RESET\nSUBSTRACT T.XY U.XY 1\n"));
  const std::string text = read_file(dir->file("T-U.xy"));
  EXPECT_NE(text.find("! REM : data (and sigmas) have been multiplied by     1.0000"), std::string::npos) << text;
  ASSERT_TRUE(load("T-U.xy", "", 1)) << last_message();
  const int q = vp.Npat;
  ASSERT_EQ(vp.nombre_de_points(q), static_cast<int>(xysigma_wide_values::points().size()));
  for (std::size_t k = 0; k < xysigma_wide_values::points().size(); ++k) {
    const xysigma_wide_values::Point& p = xysigma_wide_values::points()[k];
    const int i = static_cast<int>(k) + 1;
    EXPECT_FLOAT_EQ(vp.Y(i, q), p.y - 0.5f * p.y) << i;
    EXPECT_FLOAT_EQ(vp.sigY(i, q), std::sqrt(5.0f) * p.deviation) << i;
  }
}

TEST_F(VantorBatch, SubstractScalesAndRefusesTooFewArgumentsOrFormat14) {
  EXPECT_TRUE(run("SUBSTRACT A.DAT b.dat 1 2.0\n"));
  std::string text = read_file(dir->file("A-b.xy"));
  {
    // The difference of two equal patterns: every point paired, each y 0.
    std::istringstream lines(text);
    std::string line;
    int points = 0;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      float x = 0, y = 1;
      if (line.empty() || line[0] == '!' || !(fields >> x >> y)) continue;
      ++points;
      EXPECT_EQ(y, 0.0f) << line;
    }
    EXPECT_EQ(points, 30);
  }
  EXPECT_NE(text.find("! REM : data (and sigmas) have been multiplied by     2.0000"), std::string::npos);
  EXPECT_EQ(vp.Npat, 0);
  EXPECT_TRUE(run("SUBSTRACT A.DAT b.dat 1\n"));
  text = read_file(dir->file("A-b.xy"));
  EXPECT_NE(text.find("multiplied by     1.0000"), std::string::npos);
  EXPECT_FALSE(run("SUBSTRACT A.DAT b.dat\nFILE A.DAT 1\n"));
  EXPECT_EQ(last_message(),
            " ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !");
  EXPECT_EQ(vp.Npat, 0) << "the lines after the error are not run";
  EXPECT_FALSE(run("SUBSTRACT A.DAT b.dat 14\n"));
  EXPECT_EQ(last_message(), "! Wrong format (#14) for SUBSTRACT routine !");
}

// SUBSTRACT pairs each point of the first file with the second at its x,
// whatever the two grids: the point there, or the line between the two
// about it; points the second does not reach are left out, and a
// difference of no point fails the line, nothing written. The sigma is
// sqrt(sigma_a^2 + sigma_b^2), both multiplied by the factor.
TEST_F(VantorBatch, SubstractPairsThePointsByXOnAnyTwoGrids) {
  drv::answer_button("Vantor message: Difference curve", 1, true);
  const auto grid = [](float first, float step, int n, const std::function<std::string(float)>& rest) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      const float x = first + step * static_cast<float>(i);
      text += tlvr::fortran_io::fmt("(F9.3)", x) + " " + rest(x) + "\n";
    }
    return text;
  };
  struct Point {
    float x, y, sigma;
  };
  struct Case {
    const char* what;
    std::string a, b, factor;
    std::vector<Point> points;  // none: the line fails
  };
  const float root_13 = std::sqrt(13.0f);
  const auto steps = [](float first, float step, int n, const std::function<Point(float)>& at) {
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) points.push_back(at(first + step * static_cast<float>(i)));
    return points;
  };
  const std::vector<Case> cases = {
      {"a second grid 25 times finer", grid(10.0f, 0.5f, 5, [](float) { return std::string("1000 3"); }),
       grid(10.0f, 0.02f, 101, [](float x) { return tlvr::fortran_io::fmt("(F9.3)", 10.0f * x) + " 2"; }), "1",
       steps(10.0f, 0.5f, 5, [&](float x) { return Point{x, 1000.0f - 10.0f * x, root_13}; })},
      {"a coarser second grid, a's points between b's", grid(10.0f, 0.02f, 101, [](float) { return std::string("1000 3"); }),
       grid(10.0f, 0.5f, 5, [](float x) { return tlvr::fortran_io::fmt("(F9.3)", 10.0f * x) + " 2"; }), "2",
       steps(10.0f, 0.02f, 101, [&](float x) {
         const float t = std::fmod(x - 10.0f + 1e-4f, 0.5f) / 0.5f;
         return Point{x, 2.0f * (1000.0f - 10.0f * x), 2.0f * std::sqrt(9.0f + 4.0f * ((1 - t) * (1 - t) + t * t))};
       })},
      {"the second over the last half of the first", grid(10.0f, 0.5f, 21, [](float) { return std::string("100 3"); }),
       grid(15.0f, 0.5f, 11, [](float) { return std::string("40 4"); }), "1",
       steps(15.0f, 0.5f, 11, [](float x) { return Point{x, 60.0f, 5.0f}; })},
      {"disjoint patterns", grid(10.0f, 0.5f, 5, [](float) { return std::string("100 3"); }),
       grid(20.0f, 0.5f, 5, [](float) { return std::string("40 4"); }), "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir->file("a.xye"), c.a);
    write_file(dir->file("b.xye"), c.b);
    fs::remove(dir->file("a-b.xy"));
    const bool done = run("SUBSTRACT a.xye b.xye 1 " + c.factor + "\n");
    EXPECT_EQ(done, !c.points.empty()) << last_message();
    if (c.points.empty()) {
      EXPECT_EQ(last_message(), "! X values are not identical !");
      EXPECT_FALSE(fs::exists(dir->file("a-b.xy"))) << "no empty file";
      continue;
    }
    std::istringstream lines(read_file(dir->file("a-b.xy")));
    std::vector<Point> saved;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      Point p{};
      if (!line.empty() && line[0] != '!' && fields >> p.x >> p.y >> p.sigma) saved.push_back(p);
    }
    ASSERT_EQ(saved.size(), c.points.size());
    for (std::size_t k = 0; k < saved.size(); ++k) {
      EXPECT_NEAR(saved[k].x, c.points[k].x, 1e-3f) << k;
      EXPECT_NEAR(saved[k].y, c.points[k].y, 2e-3f * std::fabs(c.points[k].y) + 1e-3f) << k;
      EXPECT_NEAR(saved[k].sigma, c.points[k].sigma, 1e-3f * c.points[k].sigma) << k;
    }
  }
}

// SUBSTRACT works on the two files it names, whatever the lines before it
// read, moved or converted: it writes their difference named from both, and
// afterwards the patterns read before it, the file shown and its x space
// are as they were, so that a SAVE_AS_XY after it saves the pattern read
// before it. a, b and c hold 1000, 100 and 300 at every point, each with a
// sigma of 3.
TEST_F(VantorBatch, SubstractWorksOnItsTwoFilesAndLeavesThePatternsReadBeforeIt) {
  const auto flat = [](float y) {
    std::string text;
    for (int i = 0; i <= 10; ++i)
      text += tlvr::fortran_io::fmt("(F8.2,F10.1,F6.1)", 10.0f + 0.5f * static_cast<float>(i), y, 3.0f) + "\n";
    return text;
  };
  write_file(dir->file("a.xye"), flat(1000.0f));
  write_file(dir->file("b.xye"), flat(100.0f));
  write_file(dir->file("c.xye"), flat(300.0f));
  struct Case {
    std::string before;       // the lines before the SUBSTRACT
    int patterns;             // the patterns read before it
    std::string saved;        // what the SAVE_AS_XY after it writes; blank: nothing
    float saved_y, saved_x1;  // the y of every saved point and the x of the first
  };
  const float d_of_10 = 1.540598f / (2.0f * std::sin(5.0f * 3.14159265f / 180.0f));
  const std::vector<Case> cases = {
      {"FILE c.xye 1\n", 1, "c_xye.XY", 300.0f, 10.0f},
      {"FILE a.xye 1\nOFFSET_Y 5\n", 1, "a_xye.XY", 1005.0f, 10.0f},
      {"FILE c.xye 1\nFILE a.xye 1\n", 2, "a_xye.XY", 1000.0f, 10.0f},
      {"FILE c.xye 1\nTRANSF_2THETA_TO_D\n", 1, "c_xye.XY", 300.0f, d_of_10},
      {"", 0, "", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    for (const char* f : {"a-b.xy", "c-a.xy", "a-a.xy", "b_xye.XY", "c_xye.XY", "a_xye.XY"}) fs::remove(dir->file(f));
    // With nothing read before, the save after it has nothing to save: it
    // says so at its line (the difference is written all the same).
    const bool ran = run("RESET\n" + c.before + "SUBSTRACT a.xye b.xye 1\nSAVE_AS_XY\n");
    EXPECT_EQ(ran, c.patterns > 0) << last_message();
    const auto difference = xy_points("a-b.xy");
    ASSERT_EQ(difference.size(), 11u);
    for (const auto& [x, y] : difference) EXPECT_EQ(y, 900.0f) << x;
    EXPECT_EQ(difference.front().first, 10.0f) << "in 2theta, the files' own variable";
    EXPECT_FALSE(fs::exists(dir->file("c-a.xy")));
    EXPECT_FALSE(fs::exists(dir->file("a-a.xy")));
    EXPECT_FALSE(fs::exists(dir->file("b_xye.XY")));
    EXPECT_EQ(vp.Npat, c.patterns);
    if (c.saved.empty()) {
      EXPECT_TRUE(trimmed(vp.current_file_name).empty()) << "no file read before: nothing to save";
      EXPECT_NE(last_message().find("SAVE_AS_XY: no pattern is loaded to save"), std::string::npos) << last_message();
      EXPECT_NE(last_message().find("stops at line 3 !"), std::string::npos) << last_message();
      continue;
    }
    const auto saved = xy_points(c.saved);
    ASSERT_EQ(saved.size(), 11u) << c.saved;
    EXPECT_NEAR(saved.front().first, c.saved_x1, 1e-4f * c.saved_x1);
    for (const auto& [x, y] : saved) EXPECT_EQ(y, c.saved_y) << x;
  }
  // A file of several patterns is refused: the difference is that of two
  // files of one pattern each.
  vp.run_vantor_by_command_file = true;  // as the program runs a command file: no question
  write_file(dir->file("m.dat"), "10 1 2 3\n10.5 1 2 3\n11 1 2 3\n");
  vp.Npat = vp.nb_pattern_to_plot = 0;
  EXPECT_FALSE(run("FILE c.xye 1\nSUBSTRACT m.dat b.xye 1\n"));
  EXPECT_EQ(last_message(), " ! SUBSTRACT: " + std::string("m.dat") +
                                " gives 3 patterns, and the difference is that of two files of one pattern each: the "
                                "command file " + dir->file("job.cmd") + " stops at line 2 !");
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.Y(1, 1), 300.0f) << "the pattern read before it kept";
}

// The factor multiplies the difference and the size of the factor its
// sigmas: sigma = |f| sqrt(sigma_a^2 + sigma_b^2), above zero for a
// negative factor too, and the header says both; the file reads back
// with its sigmas.
TEST_F(VantorBatch, SubstractScalesTheSigmasByTheSizeOfItsFactor) {
  write_file(dir->file("a.xye"), "10.0 1000 3\n10.5 1000 3\n11.0 1000 3\n");
  write_file(dir->file("b.xye"), "10.0 100 4\n10.5 100 4\n11.0 100 4\n");
  struct Case {
    std::string factor;
    float f;
    std::string rem;
  };
  const std::vector<Case> cases = {
      {"2.0", 2.0f, "! REM : data (and sigmas) have been multiplied by     2.0000"},
      {"-1.0", -1.0f, "! REM : data have been multiplied by    -1.0000, sigmas by     1.0000"},
      {"-0.5", -0.5f, "! REM : data have been multiplied by    -0.5000, sigmas by     0.5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    ASSERT_TRUE(run("RESET\nSUBSTRACT a.xye b.xye 1 " + c.factor + "\n")) << last_message();
    const std::string text = read_file(dir->file("a-b.xy"));
    EXPECT_NE(text.find(c.rem + "\n"), std::string::npos) << text;
    ASSERT_TRUE(run("RESET\nFILE a-b.xy 1\n")) << last_message();
    ASSERT_EQ(vp.nombre_de_points(1), 3);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_FLOAT_EQ(vp.Y(i, 1), 900.0f * c.f) << i;
      EXPECT_FLOAT_EQ(vp.sigY(i, 1), 5.0f * std::fabs(c.f)) << i;
    }
  }
}

// Where a command file's outputs go, as the page says: what is named after
// the data file beside it (the file read from another folder), the
// difference of SUBSTRACT into the working folder.
TEST_F(VantorBatch, OutputsNamedAfterTheDataFileGoBesideItAndTheDifferenceIntoTheWorkingFolder) {
  fs::create_directories(dir->file("sub"));
  write_file(dir->file("sub/g.xy"), pseudo_voigt_pattern());
  write_file(dir->file("sub/a.xye"), "10.0 1000 3\n10.5 1000 3\n11.0 1000 3\n");
  write_file(dir->file("sub/b.xye"), "10.0 100 4\n10.5 100 4\n11.0 100 4\n");
  fs::create_directories(dir->file("work"));
  write_file(dir->file("work/job.cmd"), "FILE ../sub/g.xy 1\nSAVE_AS_XY\nSAVE_AS_INSTRM_0\nBMP\nEPS\n"
                                        "SUBSTRACT ../sub/a.xye ../sub/b.xye 1\n");
  const vantor_test::Run r = run_vantor(dir->path / "work", {"job.cmd"});
  EXPECT_EQ(r.status, 0);
  for (const char* beside : {"sub/g_xy.XY", "sub/g_INSTRM0.dat", "sub/g.BMP", "sub/g.EPS", "work/a-b.xy"})
    EXPECT_TRUE(fs::exists(dir->file(beside))) << beside;
  for (const char* not_there : {"work/g_xy.XY", "work/g_INSTRM0.dat", "work/g.BMP", "work/g.EPS", "sub/a-b.xy"})
    EXPECT_FALSE(fs::exists(dir->file(not_there))) << not_there;
}

// The graduations of a y range beyond 32-bit integers, exported by EPS:
// every label reads as the value it stands for (no wrapped integer, no
// stars), and they run up the axis to the largest count.
TEST_F(VantorBatch, EpsLabelsOfARangeBeyond32BitIntegersReadAsTheirValues) {
  write_file(dir->file("BIG.XY"), "10 100\n20 400\n30 120\n40 1e10\n");
  ASSERT_TRUE(run("FILE BIG.XY 1\nEPS\n"));
  std::istringstream lines(read_file(dir->file("BIG.EPS")));
  std::vector<double> labels;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("( ", 0) != 0 || line.find(")  show") == std::string::npos) continue;
    const std::string text = line.substr(2, line.find(")  show") - 2);
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0') labels.push_back(value);
  }
  std::vector<double> y_labels;
  for (double v : labels)
    if (v > 40.0) y_labels.push_back(v);  // the x labels run from 10 to 40
  ASSERT_GE(y_labels.size(), 3u);
  EXPECT_TRUE(std::is_sorted(y_labels.begin(), y_labels.end())) << "the labels run up the axis";
  EXPECT_GE(y_labels.back(), 8.0e9);
  EXPECT_LE(y_labels.back(), 1.2e10);
}

// The graduations are computed and written in double: for scans reaching
// 1e10, 1e15 and 3e38 every label of the y axis is a multiple of the step
// written in its few digits (8000000000 9000000000 10000000000, never
// 8999999488 or 9.000001E+37), evenly spaced up the axis.
TEST_F(VantorBatch, EpsLabelsAreTheGraduationsThemselves) {
  struct Case {
    std::string largest;
    std::vector<std::string> some_labels;
  };
  const Case cases[] = {{"1e10", {"8000000000", "9000000000", "10000000000"}},
                        {"1e15", {"100000000000000", "900000000000000"}},
                        {"3e38", {"9E+37", "1.8E+38"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    write_file(dir->file("BIG.XY"), "10 100\n20 400\n30 120\n40 " + c.largest + "\n");
    fs::remove(dir->file("BIG.EPS"));
    ASSERT_TRUE(run("FILE BIG.XY 1\nEPS\n"));
    std::istringstream lines(read_file(dir->file("BIG.EPS")));
    std::vector<std::string> texts;
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("( ", 0) != 0 || line.find(")  show") == std::string::npos) continue;
      const std::string text = line.substr(2, line.find(")  show") - 2);
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || value <= 40.0) continue;  // the x labels run from 10 to 40
      texts.push_back(text);
      values.push_back(value);
    }
    ASSERT_GE(values.size(), 3u);
    for (const std::string& label : c.some_labels)
      EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
    for (const std::string& text : texts) {
      // The significant digits of the label: those of its mantissa without
      // the zeros around them.
      std::string digits;
      for (char ch : text.substr(0, text.find('E')))
        if (ch >= '0' && ch <= '9') digits += ch;
      digits.erase(0, digits.find_first_not_of('0'));
      digits.erase(digits.find_last_not_of('0') + 1);
      EXPECT_LE(digits.size(), 2u) << text;
    }
    const double step = values[1] - values[0];
    for (std::size_t k = 1; k < values.size(); ++k)
      EXPECT_NEAR(values[k] - values[k - 1], step, 1.0e-12 * std::fabs(values.back())) << texts[k];
  }
}

TEST_F(VantorBatch, FailuresStopTheFileWithTheirBox) {
  struct Case {
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {"FILE A.DAT 1 1 2 3 4 5 6 7 8 9\n", " Too much arguments in the commandFILE !!"},
      {"FILE A.DAT 999\n", "! Erroneous Vantor format number !"},
      {"FILE missing.dat 1\n", " ==> missing.dat does not exist in the current directory"},
      {"FILE A.DAT B.DAT\n", " ! Error reading 'FILE' arguments in " + dir->file("job.cmd") + " !"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(run(std::string(c.text) + "SAVE_AS_XY\n")) << c.text;
    EXPECT_EQ(last_message(), c.message) << c.text;
    EXPECT_EQ(vp.Npat, 0) << c.text;
  }
  EXPECT_FALSE(run_command_file(dir->file("none.cmd")));
  EXPECT_EQ(last_message(), "! " + dir->file("none.cmd") + " command file does not exist !");
  // An export that fails ends the run.
  fs::create_directories(dir->file("A.BMP"));  // a name that cannot be written
  EXPECT_FALSE(run("FILE A.DAT 1\nBMP\nSAVE_AS_XY\n"));
  EXPECT_EQ(last_message(), "! Error opening the A.BMP file !");
  fs::remove(dir->file("A.BMP"));
  EXPECT_FALSE(fs::exists(dir->file("A_DAT.XY")));
}

// A conversion that cannot run stops the file with its box: the SAVE_AS_XY
// after it must not write unconverted values.
TEST_F(VantorBatch, AConversionThatCannotRunStopsTheFile) {
  ASSERT_TRUE(run("FILE A.DAT 1\n"));
  const float first = vp.X(1, 1);
  // Time-of-flight data without a p1 coefficient: its question is cancelled.
  vp.data_2theta = false, vp.data_tof = true;
  vp.coef_p1 = true;
  vp.p1(1) = 0.0f;
  drv::answer_button("Enter p1 coefficient: t.o.f. = p1 . d(\u00c5):", rw::IDCANCEL, true);
  write_file(dir->file("more.cmd"), "TRANSF_2THETA_TO_D\nSAVE_AS_XY\n");
  EXPECT_FALSE(run_command_file(dir->file("more.cmd")));
  EXPECT_EQ(last_message(),
            " ! TRANSF_2THETA_TO_D: the x values could not be converted (wavelength, p1 coefficient or data space "
            "unknown) !");
  EXPECT_EQ(vp.X(1, 1), first);
  EXPECT_FALSE(fs::exists(dir->file("A_DAT.XY")));
}

// A conversion from a space the data are not in is refused with its box and
// ends the run: d values are not taken for angles, nor angles for d values.
// The space a conversion reaches is the one the next converts from, and a
// pattern read after a conversion joins the others in their space.
TEST_F(VantorBatch, AConversionFromASpaceTheDataAreNotInIsRefused) {
  struct Case {
    std::string lines;   // after FILE A.DAT 1
    bool runs;           // to its end
    int line;            // of the refusal
    std::string refused;  // its keyword and the spaces
    int space;           // the space of the data afterwards
  };
  const std::string job = dir->file("job.cmd");
  const std::vector<Case> cases = {
      {"TRANSF_D_TO_Q\n", false, 2, "TRANSF_D_TO_Q: the x values are in 2theta, not in d", 1},
      {"TRANSF_2THETA_TO_D\nTRANSF_2THETA_TO_D\n", false, 3, "TRANSF_2THETA_TO_D: the x values are in d, not in 2theta",
       3},
      {"TRANSF_2THETA_TO_Q\nTRANSF_D_TO_STL\n", false, 3, "TRANSF_D_TO_STL: the x values are in q, not in d", 2},
      {"TRANSF_2THETA_TO_D\nTRANSF_D_TO_Q\nTRANSF_Q_TO_STL\nTRANSF_STL_TO_S\nTRANSF_S_2THETA\n", true, 0, "", 1},
      {"TRANSF_2THETA_TO_D\nFILE b.dat 1\nTRANSF_D_2THETA\n", true, 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    fs::remove(dir->file("A_DAT.XY"));
    fs::remove(dir->file("b_dat.XY"));
    const bool ran = run("RESET\nFILE A.DAT 1\n" + c.lines + "SAVE_AS_XY\n");
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(vp.X_space, c.space);
    if (!c.runs) {
      EXPECT_EQ(last_message(), " ! " + c.refused + ": nothing converted, the command file " + job +
                                    " stops at line " + std::to_string(c.line + 1) + " !");
      EXPECT_FALSE(fs::exists(dir->file("A_DAT.XY"))) << "nothing after the refused line";
      continue;
    }
    // Back in 2theta, every pattern read is at its angles again.
    for (int p = 1; p <= vp.Npat; ++p)
      for (int i = 1; i <= 30; ++i)
        EXPECT_NEAR(vp.X(i, p), 10.0f + 0.05f * static_cast<float>(i - 1), 2e-4f) << "pattern " << p << ", point " << i;
  }
}

TEST_F(VantorBatch, WaveShiftAndMultiplyFallBacks) {
  ASSERT_TRUE(run("FILE A.DAT 1\nWAVE\n"));
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.540598f);
  ASSERT_TRUE(run("WAVE 0.7093\n"));
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 0.7093f);
  // A wavelength below 0.001 is refused at its line, not replaced.
  EXPECT_FALSE(run("WAVE 0.0001\n"));
  EXPECT_EQ(last_message(), " ! WAVE: the wavelength 0.0001 is below 0.001, which is no wavelength: the command file " +
                                dir->file("job.cmd") + " stops at line 1 !");
  EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 0.7093f) << "the wavelength before it kept";
  ASSERT_TRUE(run("SHIFT_X 0.0000001\nSHIFT_Y 2.5\n"));
  // Pattern 1 never moves: the steps are what is left to see.
  EXPECT_EQ(vp.shift_x, 1.0e-7) << "a shift of 1e-7 is taken as written";
  EXPECT_EQ(vp.shift_y, 2.5);
  const float y = vp.Y(1, 1), x = vp.X(2, 1);
  ASSERT_TRUE(run("MULTIPLY_Y 2\nMULTIPLY_X 0.5\n"));
  EXPECT_FLOAT_EQ(vp.Y(1, 1), 2.0f * y);
  EXPECT_FLOAT_EQ(vp.X(2, 1), 0.5f * x);
  drv::answer_button("Vantor message: Profile fitting procedure", 1);
  EXPECT_FALSE(run("FIT_SINGLE_DOUBLET_CU 50 10\nNORM_UXD\n")) << "a fit line that fits nothing fails the run";
  std::string said;
  for (const drv::Prompt_Info& p : drv::prompts())
    if (p.title == "Vantor message: Profile fitting procedure") said = p.message;
  EXPECT_EQ(said, " ! No single peak to fit in the displayed range: it lies beyond the data, the range 10.0000 - 50.0000 "
                  "and the pattern's points 5.0000 - 5.7250 !");
  EXPECT_EQ(last_message(), " ! FIT_SINGLE_DOUBLET_CU: no fit of the peak that can be trusted (see the log and the "
                            "listing): the command file " + dir->file("job.cmd") + " stops at line 1 !");
  EXPECT_EQ(vp.nombre_de_points(1), 30) << "a range beyond the data: nothing fitted, the pattern kept";
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 50.0f);
}

// The normalisation line of a multiscan: it writes the merged file and the
// run goes on; on data that are no multiscan, on a scan without counting
// time and where the file cannot be written, the line fails with its box,
// the run ends there non-zero and the SAVE_AS_XY after it writes nothing.
TEST_F(VantorBatch, ANormalisationLineThatWritesNothingFailsTheRun) {
  const auto scan = [](float start, float time) {
    std::string t = "; scan\n_START=" + std::to_string(start) + "\n_STEPSIZE=0.25\n_STEPTIME=" + std::to_string(time) +
                    "\n_COUNTS\n";
    for (int i = 0; i < 40; ++i) t += std::to_string(100 + i) + (i % 8 == 7 ? "\n" : " ");
    return t;
  };
  write_file(dir->file("two.uxd"), "_SAMPLE= norm\n" + scan(10.0f, 1.0f) + scan(15.0f, 2.0f));
  write_file(dir->file("idle.uxd"), "_SAMPLE= norm\n" + scan(10.0f, 1.0f) + scan(15.0f, 0.0f));
  write_file(dir->file("kept.uxd"), "_SAMPLE= norm\n" + scan(10.0f, 1.0f) + scan(15.0f, 2.0f));
  // A folder in the way of the merged file.
  fs::create_directories(dir->file("kept_INSTRM10.dat"));
  struct Case {
    std::string data;
    int format;
    bool runs;
    std::string message;
  };
  const Case cases[] = {
      {"two.uxd", 56, true, ""},
      {"A.DAT", 1, false, "This routine is adapted for multiscans data files !"},
      {"idle.uxd", 56, false, "! The counting time of scan #2 is zero: the scans cannot be normalised !"},
      {"kept.uxd", 56, false, "! Error opening the kept_INSTRM10.dat file !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const std::string stem = c.data.substr(0, c.data.find('.'));
    const std::string saved = stem + "_" + c.data.substr(c.data.find('.') + 1) + ".XY";
    EXPECT_EQ(run("FILE " + c.data + " " + std::to_string(c.format) + "\nNORM_UXD\nSAVE_AS_XY\n"), c.runs);
    EXPECT_EQ(fs::exists(dir->file(saved)), c.runs) << "the line after a failed one is not run";
    if (c.runs) {
      EXPECT_GT(read_file(dir->file(stem + "_INSTRM10.dat")).size(), 0u);
    } else {
      EXPECT_EQ(last_message(), c.message);
      if (stem != "kept") {
        EXPECT_FALSE(fs::exists(dir->file(stem + "_INSTRM10.dat")));
      }
    }
  }
}

// What the page says of the moves: SHIFT_X staggers the patterns, pattern p
// by p - 1 times its value, so that the first (and a pattern read alone)
// stays; OFFSET_X moves the last pattern read by its value.
TEST_F(VantorBatch, OffsetMovesTheLastPatternAndShiftStaggersTheOthers) {
  struct Case {
    std::string job;
    std::vector<float> moved;  // of each pattern read, in x
  };
  const std::vector<Case> cases = {
      {"FILE A.DAT 1\nOFFSET_X 0.5\n", {0.5f}},
      {"FILE A.DAT 1\nSHIFT_X 0.5\n", {0.0f}},
      {"FILE A.DAT 1\nFILE b.dat 1\nFILE A.DAT 1\nSHIFT_X 0.5\n", {0.0f, 0.5f, 1.0f}},
      {"FILE A.DAT 1\nFILE b.dat 1\nOFFSET_X 0.5\n", {0.0f, 0.5f}},
  };
  const std::vector<std::pair<float, float>> file = [&] {
    EXPECT_TRUE(run("FILE A.DAT 1\nSAVE_AS_XY\n"));
    return xy_points("A_DAT.XY");
  }();
  ASSERT_EQ(file.size(), 30u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    ASSERT_TRUE(run("RESET\n" + c.job));
    ASSERT_EQ(vp.Npat, static_cast<int>(c.moved.size()));
    for (int p = 1; p <= vp.Npat; ++p)
      for (int i = 1; i <= 30; ++i)
        ASSERT_NEAR(vp.X(i, p), file[static_cast<std::size_t>(i - 1)].first + c.moved[static_cast<std::size_t>(p - 1)],
                    1e-5f)
            << "pattern " << p << ", point " << i;
  }
}

// A save after a move of the x values writes every point of the pattern on
// screen (the last one read) where it now lies: the limits of the saves
// follow it. Each x and y, read back by the column reader, is the moved
// value to the last bit. A zoom range fixed by a FIT line stays as it was.
TEST_F(VantorBatch, ASaveAfterAMoveWritesEveryPointWhereItNowLies) {
  struct Case {
    std::string job;
    int shown;                     // the pattern written
    double (*moved)(double);       // its x after the moves, from the x read
  };
  const Case cases[] = {
      {"FILE A.DAT 1\nOFFSET_X 0.5\n", 1, [](double x) { return x + 0.5; }},
      {"FILE A.DAT 1\nOFFSET_X -3.75\n", 1, [](double x) { return x - 3.75; }},
      {"FILE A.DAT 1\nSHIFT_X 0.5\n", 1, [](double x) { return x; }},
      {"FILE A.DAT 1\nFILE b.dat 1\nFILE A.DAT 1\nOFFSET_X 0.5\n", 3, [](double x) { return x + 0.5; }},
      {"FILE A.DAT 1\nFILE b.dat 1\nFILE A.DAT 1\nSHIFT_X 0.5\n", 3, [](double x) { return x + 2.0 * 0.5; }},
      {"FILE A.DAT 1\nFILE b.dat 1\nFILE A.DAT 1\nSHIFT_X 0.25\nOFFSET_X -2.5\n", 3,
       [](double x) { return (x + 2.0 * 0.25) - 2.5; }},
      {"FILE A.DAT 1\nMULTIPLY_X 2\n", 1, [](double x) { return x * 2.0; }},
      {"FILE A.DAT 1\nMULTIPLY_X -1\nOFFSET_X 0.5\n", 1, [](double x) { return -x + 0.5; }},
  };
  ASSERT_TRUE(run("FILE A.DAT 1\n"));
  std::vector<double> read_x, read_y;
  for (int i = 1; i <= 30; ++i) read_x.push_back(vp.X(i, 1)), read_y.push_back(vp.Y(i, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    fs::remove(dir->file("A_DAT.XY"));
    ASSERT_TRUE(run("RESET\n" + c.job + "SAVE_AS_XY\n"));
    ASSERT_EQ(vp.num_file_on_screen, c.shown);
    for (int i = 1; i <= 30; ++i)
      ASSERT_EQ(vp.X(i, c.shown), c.moved(read_x[static_cast<std::size_t>(i - 1)])) << "point " << i;
    const int back = vp.Npat + 1;
    ASSERT_TRUE(load("A_DAT.XY", "", 1));
    ASSERT_EQ(n(back), 30) << "every point written";
    for (int i = 1; i <= 30; ++i) {
      EXPECT_EQ(vp.X(i, back), vp.X(i, c.shown)) << "point " << i;
      EXPECT_EQ(vp.Y(i, back), read_y[static_cast<std::size_t>(i - 1)]) << "point " << i;
    }
  }
  // A zoom range fixed by a FIT line (the fit of a peak of the pattern)
  // stays; the save still holds every point.
  write_file(dir->file("PEAK.DAT"), pseudo_voigt_pattern());
  fs::remove(dir->file("PEAK_DAT.XY"));
  drv::answer_button("Vantor message: profile fitting ", 1, true);
  ASSERT_TRUE(run("RESET\nFILE PEAK.DAT 1\nFIT_SINGLE_PEAK 13.5 10.5\nOFFSET_X 0.5\nSAVE_AS_XY\n"));
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.5f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 13.5f);
  EXPECT_EQ(xy_points("PEAK_DAT.XY").size(), 201u);
  // Without a FIT line the zoom follows the moved pattern.
  ASSERT_TRUE(run("RESET\nFILE A.DAT 1\nOFFSET_X 0.5\n"));
  EXPECT_EQ(vp.zoom_Xmin, static_cast<float>(read_x.front() + 0.5));
  EXPECT_EQ(vp.zoom_Xmax, static_cast<float>(read_x.back() + 0.5));
}

TEST_F(VantorBatch, TheProgramRunsAFileAndTellsAFailureByItsStatus) {
  // The page's example: the pattern, read alone, written where it was.
  const std::vector<std::pair<float, float>> file = [&] {
    EXPECT_TRUE(run("FILE A.DAT 1\nSAVE_AS_XY\n"));
    return xy_points("A_DAT.XY");
  }();
  ASSERT_EQ(file.size(), 30u);
  fs::remove(dir->file("A_DAT.XY"));
  write_file(dir->file("job.cmd"), "FILE A.DAT 1\nSHIFT_X 0.5\nSAVE_AS_XY\nBMP\nEPS\n");
  vantor_test::Run r = run_vantor(dir->path, {"job.cmd"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(dir->file("A_DAT.XY")));
  EXPECT_EQ(xy_points("A_DAT.XY"), file) << "the first pattern never moves";
  EXPECT_TRUE(fs::exists(dir->file("A.BMP")));
  const std::string eps = read_file(dir->file("A.EPS"));
  EXPECT_EQ(eps.substr(0, 15), "%!PS-Adobe-1.0\n");
  EXPECT_NE(eps.find("%%landscape orientation\n"), std::string::npos) << "batch exports are landscape";
  write_file(dir->file("bad.cmd"), "FILE A.DAT 1\nSUBSTRACT A.DAT\n");
  r = run_vantor(dir->path, {"bad.cmd"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(r.prompted("Vantor message:",
                         " ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !"));
  // The single-peak fit of a freshly read pattern fits its peak, and the
  // run goes on; one that fits nothing (a pattern of background only) ends
  // the run with a non-zero status and writes nothing after it.
  write_file(dir->file("PEAK.DAT"), pseudo_voigt_pattern());
  write_file(dir->file("fit.cmd"), "FILE PEAK.DAT 1\nFIT_SINGLE_PEAK\nSAVE_AS_XY\n");
  r = run_vantor(dir->path, {"fit.cmd"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(dir->file("PEAK_PF.out")));
  EXPECT_TRUE(fs::exists(dir->file("PEAK_DAT.XY")));
  fs::remove(dir->file("A_DAT.XY"));
  write_file(dir->file("nofit.cmd"), "FILE A.DAT 1\nFIT_SINGLE_PEAK\nSAVE_AS_XY\n");
  r = run_vantor(dir->path, {"nofit.cmd"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(r.prompted("Vantor message:", " ! FIT_SINGLE_PEAK: no fit of the peak that can be trusted (see the log "
                                            "and the listing): the command file nofit.cmd stops at line 2 !"));
  EXPECT_FALSE(fs::exists(dir->file("A_DAT.XY")));
}

namespace {
// Width, height and bits per pixel from a BMP file's header.
struct Bmp_Header {
  int width = 0, height = 0, bits = 0;
};
Bmp_Header bmp_header(const std::string& name) {
  const std::string b = read_file(name);
  Bmp_Header h;
  if (b.size() < 30 || b.substr(0, 2) != "BM") return h;
  auto le = [&](std::size_t at, int bytes) {
    long v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
  };
  h.width = static_cast<int>(le(18, 4));
  h.height = static_cast<int>(std::labs(static_cast<int32_t>(le(22, 4))));
  h.bits = static_cast<int>(le(28, 2));
  return h;
}
}  // namespace

TEST_F(VantorBatch, BitmapSizeFollowsTheScreenAndTheWindowProportions) {
  ASSERT_TRUE(run("FILE A.DAT 1\nBMP\n"));
  Bmp_Header h = bmp_header(dir->file("A.BMP"));
  EXPECT_EQ(h.width, 1024);
  EXPECT_EQ(h.height, 768);
  vp.jzx_window.width = 0.8f;
  vp.jzx_window.height = 0.4f;
  ASSERT_TRUE(create_bmp_file("CMD"));
  h = bmp_header(dir->file("A.BMP"));
  EXPECT_EQ(h.width, 2048);
  EXPECT_EQ(h.height, 768);
  // The menu: a name typed without extension gets ".BMP".
  drv::answer_file("Select a file name to save as Bitmap file:", dir->file("typed"));
  std::string offered;
  decline_viewer(offered);
  ASSERT_TRUE(create_bmp_file());
  EXPECT_EQ(bmp_header(dir->file("typed.BMP")).width, 2048);
  EXPECT_EQ(last_box_message(), "Bitmap " + dir->file("typed.BMP") + " file has been created");
  // The viewer offered for the file written, with its extension.
  EXPECT_EQ(offered, "Launch the BMP viewer ?");
  EXPECT_EQ(vp.current_file_name, dir->file("typed.BMP"));
  EXPECT_EQ(vp.scroll_name(SCROLL_SELECTED), dir->file("typed.BMP"));
}

namespace {

// A 24-bit BMP file's pixels, top row first, three bytes (red, green, blue)
// a pixel; empty when the file is not such a picture.
struct Bmp_Picture {
  int width = 0, height = 0, bits = 0;
  std::vector<unsigned char> rgb;
  Pixel at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Pixel{-1, -1, -1};
    const std::size_t k =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return Pixel{rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};
Bmp_Picture read_bmp(const std::string& name) {
  const std::string b = read_file(name);
  Bmp_Picture p;
  const Bmp_Header h = bmp_header(name);
  if (h.bits != 24 || h.width <= 0 || h.height <= 0 || b.size() < 54) return p;
  auto le = [&](std::size_t at) {
    unsigned long v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
  };
  const std::size_t offset = le(10);
  const bool bottom_up = static_cast<int32_t>(le(22)) > 0;
  const std::size_t row = (static_cast<std::size_t>(h.width) * 3 + 3) / 4 * 4;
  if (b.size() < offset + row * static_cast<std::size_t>(h.height)) return p;
  p.width = h.width, p.height = h.height, p.bits = h.bits;
  p.rgb.resize(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) * 3);
  for (int y = 0; y < h.height; ++y) {
    const std::size_t source = offset + row * static_cast<std::size_t>(bottom_up ? h.height - 1 - y : y);
    for (int x = 0; x < h.width; ++x)
      for (int c = 0; c < 3; ++c)  // stored blue, green, red
        p.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width) + static_cast<std::size_t>(x)) * 3 +
              static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(b[source + static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(2 - c)]);
  }
  return p;
}
Pixel colour_of(int c) { return Pixel{c & 255, (c >> 8) & 255, (c >> 16) & 255}; }
// The colour, or for pure blue any pixel clearly blue (the screen smooths
// its thin lines into the white).
bool is(const Pixel& p, const Pixel& c) {
  if (c.r == 0 && c.g == 0 && c.b == 255) return p.b - std::max(p.r, p.g) > 60;
  return is_colour(p, c.r, c.g, c.b, 40);
}

// Along a row (or a column) at `fixed`, from `from` towards `to` (fractions
// of the picture), the first pixel of the colour, as a fraction; -1 none.
template <class Picture>
float first_of(const Picture& at, int width, int height, const Pixel& colour, float fixed, bool along_row,
               float from, float to) {
  const int n = along_row ? width : height;
  const int a = static_cast<int>(from * static_cast<float>(n)), b = static_cast<int>(to * static_cast<float>(n));
  for (int k = a; a <= b ? k <= b : k >= b; k += a <= b ? 1 : -1) {
    const int x = along_row ? k : static_cast<int>(fixed * static_cast<float>(width));
    const int y = along_row ? static_cast<int>(fixed * static_cast<float>(height)) : k;
    if (is(at(x, y), colour)) return static_cast<float>(k) / static_cast<float>(n);
  }
  return -1.0f;
}

}  // namespace

TEST_F(VantorBatch, TheBitmapIsA24BitPictureOfTheScreenPlot) {
  write_file(dir->file("G.DAT"), gaussian_pattern(false, 1401));
  vp.legend_filename.write = false;  // its sample and name in the curve's colour
  ASSERT_TRUE(run("FILE G.DAT 1\nBMP\n"));
  const Bmp_Picture bmp = read_bmp(dir->file("G.BMP"));
  ASSERT_EQ(bmp.bits, 24);
  ASSERT_EQ(bmp.width, 1024);
  ASSERT_EQ(bmp.height, 768);
  // The screen picture of the same plot, which the batch line drew first.
  const std::string png = dir->file("screen.png");
  ASSERT_TRUE(drv::render_canvas_png(rw::kit_window(menu_module().fenetre_principale), png));
  tlvr::gui_kit::Rgba_Image screen;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, screen, error)) << error;
  const auto on_bmp = [&](int x, int y) { return bmp.at(x, y); };
  const auto on_screen = [&](int x, int y) { return pixel_at(screen, x, y); };
  // The frame: its left edge along the middle row, its top edge along a
  // column, each met from inside the frame.
  const Pixel frame = colour_of(vp.frame_color), curve = colour_of(vp.set_pattern(1).color);
  for (const bool along_row : {true, false}) {
    const float fixed = along_row ? 0.5f : 0.3f, from = along_row ? 0.3f : 0.5f;
    const float b = first_of(on_bmp, bmp.width, bmp.height, frame, fixed, along_row, from, 0.0f);
    const float s = first_of(on_screen, screen.width, screen.height, frame, fixed, along_row, from, 0.0f);
    EXPECT_NEAR(b, along_row ? vp.cadre.gauche : vp.cadre.haut, 0.01) << along_row;
    EXPECT_NEAR(b, s, 0.01) << along_row;
  }
  // The curve: its top in columns between the tics (odd X), and the peak's.
  for (const float x : {15.0f, 23.0f, 31.0f, 39.0f, 53.0f, 61.0f, 69.0f, 77.0f, 45.0f}) {
    const float u = (x - vp.first_X) / (vp.last_X - vp.first_X);
    const float column = vp.cadre.gauche + u * vp.cadre.largeur;
    const float top = vp.cadre.haut + 0.005f, bottom = vp.cadre.bas;
    const float b = first_of(on_bmp, bmp.width, bmp.height, curve, column, false, top, bottom);
    const float s = first_of(on_screen, screen.width, screen.height, curve, column, false, top, bottom);
    ASSERT_GT(b, vp.cadre.haut) << x;
    EXPECT_NEAR(b, s, x == 45.0f ? 0.03 : 0.01) << x;
  }
}

// PLOT of a command file sets the range and draws the plot in the run's
// window; the next line runs: a save writes the pattern, a picture shows the
// plot from 10 to 50, where the peak at 45 stands at seven eighths of the
// frame.
TEST_F(VantorBatch, PlotSetsTheRangeAndTheNextLineRuns) {
  write_file(dir->file("G.DAT"), gaussian_pattern(false, 1401));
  ASSERT_TRUE(run("FILE G.DAT 1\nPLOT 50 10\nSAVE_AS_XY\nBMP\n")) << last_message();
  EXPECT_EQ(xy_points("G_DAT.XY").size(), 1401u) << "the line after PLOT ran";
  EXPECT_FLOAT_EQ(vp.zoom_Xmin, 10.0f);
  EXPECT_FLOAT_EQ(vp.zoom_Xmax, 50.0f);
  const Bmp_Picture bmp = read_bmp(dir->file("G.BMP"));
  ASSERT_GT(bmp.width, 0);
  const Pixel curve = colour_of(vp.set_pattern(1).color);
  int peak = -1, most = 0;
  for (int x = static_cast<int>(0.16f * static_cast<float>(bmp.width)); x < 0.84f * static_cast<float>(bmp.width); ++x) {
    int n = 0;
    for (int y = static_cast<int>(0.16f * static_cast<float>(bmp.height)); y < 0.84f * static_cast<float>(bmp.height); ++y)
      n += is(bmp.at(x, y), curve) ? 1 : 0;
    if (n > most) most = n, peak = x;
  }
  const float u = (static_cast<float>(peak) / static_cast<float>(bmp.width) - vp.cadre.gauche) / vp.cadre.largeur;
  EXPECT_NEAR(u, 0.875f, 0.02f) << "the plot from 10 to 50 (the whole pattern would put the peak elsewhere)";
}

// The program itself, offscreen, on a command file of PLOT and a save after
// it, with limits and without: it runs every line and ends, never waiting.
TEST_F(VantorBatch, TheProgramRunsEveryLineAfterPlotAndEnds) {
  write_file(dir->file("p.xye"), "30.0 100 10\n31.0 150 12\n32.0 400 20\n33.0 150 12\n34.0 100 10\n");
  const std::string out = dir->file("out.txt");
  for (const std::string plot : {"PLOT 31 33", "PLOT", "PLOT 33 31"}) {
    SCOPED_TRACE(plot);
    fs::remove(dir->file("p_xye.XY"));
    write_file(dir->file("plot.cmd"), "FILE p.xye 1\n" + plot + "\nSAVE_AS_XY\n");
    // The outside timeout ends a run that waits (status 124).
    EXPECT_EQ(tlvr::system_helpers::run_program({"timeout", "60", VANTOR_PROGRAM, "plot.cmd"}, out, dir->path.string()), 0);
    EXPECT_EQ(xy_points("p_xye.XY").size(), 5u);
  }
}

TEST_F(VantorBatch, TheProgramRunsUnattendedInAnEmptyFolder) {
  // The program itself, on the offscreen platform, with no settings file
  // and no VANTOR or PRADEX: its boxes must not wait for anybody.
  const fs::path empty = dir->path / "empty";
  fs::create_directories(empty);
  write_file((empty / "A.DAT").string(), gaussian_pattern(false, 30));
  write_file((empty / "j.cmd").string(), "FILE A.DAT 1\nSAVE_AS_XY\nBMP\nEPS\n");
  write_file((empty / "bad.cmd").string(), "FILE A.DAT 1\nSUBSTRACT A.DAT\nSAVE_AS_INSTRM_0\n");
  unsetenv("VANTOR");
  unsetenv("PRADEX");
  const std::string out = (empty / "out.txt").string();
  // The outside timeout ends a run that waits (status 124).
  EXPECT_EQ(tlvr::system_helpers::run_program({"timeout", "60", VANTOR_PROGRAM, "j.cmd"}, out, empty.string()), 0);
  EXPECT_TRUE(fs::exists(empty / "A_DAT.XY"));
  EXPECT_TRUE(fs::exists(empty / "A.BMP"));
  EXPECT_TRUE(fs::exists(empty / "A.EPS"));
  EXPECT_EQ(tlvr::system_helpers::run_program({"timeout", "60", VANTOR_PROGRAM, "bad.cmd"}, out, empty.string()), 1);
  EXPECT_FALSE(fs::exists(empty / "_INSTRM0.dat")) << "the failure stopped the file";
  EXPECT_FALSE(fs::exists(empty / "A_INSTRM0.dat")) << "the failure stopped the file";
}

TEST_F(VantorBatch, AQuestionOfAReaderDoesNotWaitInAnUnattendedRun) {
  // A bank file asks the kind of its data: nobody answers in a command-file
  // run, so the question is cancelled and the file read as it stands.
  const fs::path empty = dir->path / "banks";
  fs::create_directories(empty);
  write_file((empty / "a.gsa").string(), "t\nBANK 1 2 1 CONST 1000 10 0 0 FXY\n1000 25\n1010 30\n");
  write_file((empty / "j.cmd").string(), "FILE a.gsa 11\nSAVE_AS_XY\n");
  unsetenv("VANTOR");
  unsetenv("PRADEX");
  const std::string out = (empty / "out.txt").string();
  EXPECT_EQ(tlvr::system_helpers::run_program({"timeout", "60", VANTOR_PROGRAM, "j.cmd"}, out, empty.string()), 0);
  EXPECT_TRUE(fs::exists(empty / "a_gsa.XY"));
}

namespace {

// The points of pattern p: x, y and sigma.
struct Points {
  std::vector<float> x, y, s;
  bool operator==(const Points&) const = default;
};
Points pattern_points(int p) {
  Points t;
  for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
    t.x.push_back(vp.X(i, p));
    t.y.push_back(vp.Y(i, p));
    t.s.push_back(vp.sigY(i, p));
  }
  return t;
}

// A measured 2theta pattern of 6,001 points from 5 to 125 degrees: counts
// with decimals (a scaled scan) and their sigmas, written with the digits
// the file had.
std::string measured_pattern(float x0, float step, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const float x = x0 + step * static_cast<float>(i);
    const float y = 57.999f + 1234.567f * std::exp(-0.5f * std::pow(static_cast<float>(i % 400 - 200) / 9.0f, 2.0f)) +
                    0.001f * static_cast<float>(i % 13);
    text += tlvr::fortran_io::fmt("(F13.5,F13.4,F11.5)", x, y, std::sqrt(y)) + "\n";
  }
  return text;
}

}  // namespace

// A batch save of every x quantity, 2theta, d, Q and a time of flight to
// 200,000 microseconds, read back by the column reader: the same points and
// sigmas to the last bit, no value starred, and the header names the x
// quantity written.
TEST_F(VantorBatch, SavesOfEveryXQuantityReadBackTheSamePointsAndSigmas) {
  write_file(dir->file("P.DAT"), measured_pattern(5.0f, 0.02f, 6001));
  write_file(dir->file("T.DAT"), measured_pattern(1000.0f, 33.1666f, 6001));
  struct Case {
    const char* file;
    const char* conversion;
    std::string x_data;
  };
  const Case cases[] = {
      {"P.DAT", "", vp.legend_2theta},
      {"P.DAT", "TRANSF_2THETA_TO_D\n", vp.legend_d},
      {"P.DAT", "TRANSF_2THETA_TO_Q\n", vp.legend_q},
      {"T.DAT", "", vp.legend_tof},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.conversion);
    const std::string saved = std::string(c.file).substr(0, 1) + "_DAT.XY";
    ASSERT_TRUE(run(std::string("RESET\nFILE ") + c.file + " 1\n" + c.conversion + "SAVE_AS_XY\n"));
    ASSERT_EQ(vp.Npat, 1);
    const Points written = pattern_points(1);
    ASSERT_EQ(written.x.size(), 6001u);
    const std::string text = read_file(dir->file(saved));
    EXPECT_EQ(text.find('*'), std::string::npos) << "no value starred";
    EXPECT_NE(text.find("! X_data : " + kit_text(trimmed(c.x_data)) + "\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("!     X         Y        sig_Y\n"), std::string::npos) << "the sigma column kept";
    ASSERT_TRUE(run("RESET\nFILE " + saved + " 1\n"));
    const Points read = pattern_points(1);
    ASSERT_EQ(read.x.size(), written.x.size());
    for (std::size_t i = 0; i < read.x.size(); ++i) {
      ASSERT_EQ(read.x[i], written.x[i]) << i;
      ASSERT_EQ(read.y[i], written.y[i]) << i;
      ASSERT_EQ(read.s[i], written.s[i]) << i;
    }
  }
}

// A FILE line whose file cannot be read stops the run there with a non-zero
// status and a box naming the file and the line: the SAVE_AS_XY after it
// writes nothing, and the pattern read before it is kept whole.
TEST_F(VantorBatch, AFileThatCannotBeReadStopsTheRunAndWritesNothing) {
  std::string binary(600, '\0');
  for (std::size_t k = 0; k < binary.size(); ++k) binary[k] = static_cast<char>((k * 73 + 11) % 256);
  struct Case {
    const char* name;
    std::string text;
    int format;
  };
  const Case cases[] = {
      {"empty.dat", "", 1},
      {"abc.dat", "abc\n", 1},
      {"binary.dat", binary, 1},
      // A record of too few values among the records (the last one cut short
      // ends the bank after the points before it, which open).
      {"damaged.gsa", "t\nBANK 1 5 1 CONST 1000 10 0 0 FXYE\n1000 5 1\n1010 6\n1020 7 1\n", 11},
      {"refused.gsa", "t\nBANK 1 5 1 CONST 1000 2 0 0 WHAT\n", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir->file(c.name), c.text);
    write_file(dir->file("bad.cmd"), "FILE A.DAT 1\nFILE " + std::string(c.name) + " " + std::to_string(c.format) +
                                         "\nSAVE_AS_XY\nSAVE_AS_INSTRM_0\n");
    const vantor_test::Run r = run_vantor(dir->path, {"bad.cmd"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.prompted("Vantor message:", " ! " + std::string(c.name) +
                                                  " could not be read: the command file bad.cmd stops at line 2 !"));
    for (const auto& entry : fs::directory_iterator(dir->path)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.find(".XY") == std::string::npos && name.find("INSTRM0") == std::string::npos) << name;
    }
    EXPECT_EQ(r.store.at("Npat"), "1") << "the pattern read before is kept";
    EXPECT_EQ(r.store.at("points"), "1 30");
  }
}

namespace {
// The resident memory of this process, in bytes.
long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
}  // namespace

// Fifty picture lines of a large pattern draw in one main window: the
// window of the first line is the window of the last, and the memory of the
// run stays within a few megabytes of that of one picture.
TEST_F(VantorBatch, PictureLinesReuseOneWindow) {
  write_file(dir->file("G.DAT"), gaussian_pattern(false, 20000));
  ASSERT_TRUE(run("FILE G.DAT 1\nBMP\nEPS\n"));
  const int window = menu_module().fenetre_principale;
  ASSERT_TRUE(rw::window_exists(window));
  const long one = resident_bytes();
  std::string lines;
  for (int k = 0; k < 25; ++k) lines += "BMP\nEPS\n";
  ASSERT_TRUE(run(lines));
  EXPECT_EQ(menu_module().fenetre_principale, window) << "no new window";
  EXPECT_TRUE(fs::exists(dir->file("G.BMP")));
  EXPECT_TRUE(fs::exists(dir->file("G.EPS")));
  if (std::ifstream("/proc/self/statm")) {
    const long grown = resident_bytes() - one;
    EXPECT_LT(grown, 24L << 20) << "grew by " << (grown >> 20) << " MB";
  }
}

// The header of a save says the factor its values carry: the product of
// the MULTIPLY_Y lines since the pattern was read (the sigmas by its size),
// and the wavelength of the pattern saved, that of a file of one Y column
// or of several, of the settings or of a WAVE line after the file.
TEST_F(VantorBatch, TheSavedHeaderSaysTheFactorAndTheWavelengthOfThePattern) {
  write_file(dir->file("c.xye"), "10.0 300 7\n10.5 310 7\n11.0 320 7\n");
  write_file(dir->file("m.dat"), "10.0 1 2 3\n10.5 1 2 3\n11.0 1 2 3\n");
  vp.run_vantor_by_command_file = true;  // as the program runs a command file: no question
  struct Case {
    std::string lines, saved, factor, wave;
    float y1, sigma1;  // the first saved point's y and sigma (0: no sigma column)
  };
  const std::string rem = "! REM : data have been multiplied by ";
  const std::vector<Case> cases = {
      {"FILE c.xye 1\n", "c_xye.XY", rem + "    1.0000", "! WAVE :    1.54060", 300.0f, 7.0f},
      {"FILE c.xye 1\nMULTIPLY_Y -2\n", "c_xye.XY", rem + "   -2.0000, sigmas by     2.0000", "! WAVE :    1.54060",
       -600.0f, 14.0f},
      {"FILE c.xye 1\nMULTIPLY_Y 2\nMULTIPLY_Y 3\n", "c_xye.XY", rem + "    6.0000", "! WAVE :    1.54060", 1800.0f,
       42.0f},
      {"FILE c.xye 1\nMULTIPLY_Y 2\nFILE c.xye 1\n", "c_xye.XY", rem + "    1.0000", "! WAVE :    1.54060", 300.0f,
       7.0f},
      {"FILE c.xye 1\nWAVE 1.78892\n", "c_xye.XY", rem + "    1.0000", "! WAVE :    1.78892", 300.0f, 7.0f},
      {"FILE m.dat 1\n", "m_dat.XY", rem + "    1.0000", "! WAVE :    1.54060", 1.0f, 0.0f},
      {"FILE m.dat 1\nWAVE 1.78892\n", "m_dat.XY", rem + "    1.0000", "! WAVE :    1.78892", 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    fs::remove(dir->file(c.saved));
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.file_type.multicolonnes = false;
    ASSERT_TRUE(run(c.lines + "SAVE_AS_XY\n")) << last_message();
    const std::string text = read_file(dir->file(c.saved));
    EXPECT_NE(text.find(c.factor + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(c.wave + "\n"), std::string::npos) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '!') continue;
      std::istringstream fields(line);
      float x = 0, y = 0, sigma = 0;
      fields >> x >> y;
      EXPECT_EQ(y, c.y1) << line;
      if (c.sigma1 > 0.0f) {
        fields >> sigma;
        EXPECT_EQ(sigma, c.sigma1) << line;
      }
      break;
    }
  }
}

// Every deviation above zero, from 1e-30 to 1e30, through a save and a
// difference: the save writes it as read, the difference sqrt(sa^2 + sb^2)
// of the two, in double precision.
TEST_F(VantorBatch, EveryPositiveSigmaIsKeptThroughASaveAndADifference) {
  const std::vector<std::string> sa = {"1e-30", "1e-25", "3.3e-21", "1e-20", "1", "1e20", "1e30"};
  const std::vector<std::string> sb = {"1e-30", "1e30", "3.3e-21", "2e-20", "1e-30", "1e20", "1e-5"};
  std::string a, b;
  for (std::size_t k = 0; k < sa.size(); ++k) {
    const std::string x = tlvr::fortran_io::fmt("(F0.1)", 10.0f + 0.5f * static_cast<float>(k));
    a += x + " " + std::to_string(200 + k) + " " + sa[k] + "\n";
    b += x + " " + std::to_string(100 + k) + " " + sb[k] + "\n";
  }
  write_file(dir->file("wa.xye"), a);
  write_file(dir->file("wb.xye"), b);
  const auto sigmas = [&](const std::string& name) {
    std::vector<float> s;
    std::istringstream lines(read_file(dir->file(name)));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      float x = 0, y = 0, sigma = 0;
      if (!line.empty() && line[0] != '!' && fields >> x >> y >> sigma) s.push_back(sigma);
    }
    return s;
  };
  vp.Npat = vp.nb_pattern_to_plot = 0;
  ASSERT_TRUE(run("FILE wa.xye 1\nSAVE_AS_XY\nSUBSTRACT wa.xye wb.xye 1\n")) << last_message();
  const std::vector<float> saved = sigmas("wa_xye.XY"), difference = sigmas("wa-wb.xy");
  ASSERT_EQ(saved.size(), sa.size());
  ASSERT_EQ(difference.size(), sa.size());
  for (std::size_t k = 0; k < sa.size(); ++k) {
    const double da = std::stof(sa[k]), db = std::stof(sb[k]);
    EXPECT_EQ(saved[k], std::stof(sa[k])) << sa[k];
    EXPECT_EQ(difference[k], static_cast<float>(std::sqrt(da * da + db * db))) << sa[k] << " " << sb[k];
  }
}
