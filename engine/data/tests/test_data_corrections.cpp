// The intensity-correction file in its two forms, the normalisation by an
// incident-spectrum function, and the variance-correction file.
#include <gtest/gtest.h>

#include <algorithm>  // find
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// One pattern with the data code d, its points x(i), y(i) = 100 i and
// var(i) = 10 i, the listing open.
struct Corrected_Run {
  // Each step builds on the one before: the pattern count is set before the arrays are allocated,
  // and the reset comes before the points are filled in, so the tested call starts from exactly
  // the values written here.
  explicit Corrected_Run(const std::vector<float>& x, int uni = 0) {
    Dimension_Limits.NPATT = 1;
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    // This code names the listing that listing() reads back as d.out; the data code on the next
    // line is the stem of the d.cor and d.wgt files the tests write.
    Control_Code = "d";
    at1(Data_Codes, 1) = "d";
    Open_Run_File(2, 0, 0);
    Pattern_Slot(1).Uni = uni;
    Pattern_Slot(1).Lambda = {1.5f, 1.5f};
    at1(Measured_Patterns, 1).NPTS = static_cast<int>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      // Points are numbered from 1 while x is indexed from 0: x[0] becomes point 1 with intensity
      // 100 and variance 10, x[2] point 3 with 300 and 30.
      const int k = static_cast<int>(i) + 1;
      Pattern_Points.TXV(k, 1) = x[i];
      Pattern_Points.Y(k, 1) = 100.0f * static_cast<float>(k);
      Pattern_Points.VAR(k, 1) = 10.0f * static_cast<float>(k);
    }
  }
  // The tests declare the run after its Scratch_Directory, so it is destroyed first and the units
  // are closed while the directory object still exists. After listing() unit 7 is closed here a
  // second time.
  ~Corrected_Run() {
    fio::close_unit(7);
    fio::close_unit(8);
  }
};

// Closes the listing unit before reading d.out, so that what the engine wrote is in the file. Call
// it only after the engine calls whose messages are wanted: the unit is not opened again.
std::vector<std::string> listing() {
  fio::close_unit(7);
  std::vector<std::string> lines = file_lines("d.out");
  // On a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole line is
  // erased and stays in the list as an empty one.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// Compares whole lines: leading blanks and field widths must match exactly, while trailing blanks
// are already gone when the lines come from listing().
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(IntensityCorrections, TableOfPairsAndFunctionForm) {
  {
    Engine_Test_State state;
    Scratch_Directory dir;
    Corrected_Run run({1.0f});
    Pattern_Slot(1).Cor = 1;
    write_file("d.cor", {"title", "10.0 1.5", "20.0, 2.5", "not a pair", "30.0 3.5"});
    Read_Intensity_Corrections(1);
    const Intensity_Correction_Table_Type& c = at1(Correction_Tables, 1);
    // The line that is not a pair ends the table without stopping the program: the two pairs
    // before it count, and the readable pair 30.0 3.5 after it is not taken.
    EXPECT_EQ(c.Cor_Count, 2);
    EXPECT_FLOAT_EQ(c.Cor_X[1], 20.0f);
    EXPECT_FLOAT_EQ(c.Cor_Y[1], 2.5f);
    EXPECT_FALSE(fio::is_unit_open(25));
  }
  {
    Engine_Test_State state;
    Scratch_Directory dir;
    Corrected_Run run({1.0f});
    Pattern_Slot(1).Cor = 2;
    // The second line gives the mode, the function and the number of coefficients. The coefficient
    // and deviation pairs then run on across line ends: 3.0 ends one line and its deviation 0.3
    // stands on the next.
    write_file("d.cor", {"title", "2 1 3", "1.0 0.1", "2.0 0.2 3.0", "0.3"});
    Read_Intensity_Corrections(1);
    const Intensity_Correction_Table_Type& c = at1(Correction_Tables, 1);
    EXPECT_EQ(c.Cor_Mode, 2);
    EXPECT_EQ(c.Cor_Function, 1);
    EXPECT_EQ(c.Cor_Count, 3);
    // In this form the coefficients go to Cor_Y and their deviations to Cor_X, the reverse of the
    // order in which the file gives each pair.
    EXPECT_EQ(std::vector<float>(c.Cor_Y.begin(), c.Cor_Y.begin() + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(c.Cor_X.begin(), c.Cor_X.begin() + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
  }
}

TEST(IntensityCorrections, MissingFileAndTooManyValuesStop) {
  struct Case {
    std::vector<std::string> lines;  // empty: no file
    std::string box;
  };
  // A missing file: the opener's message names the last name it tried.
  for (const Case& c : std::vector<Case>{{{}, "cor.cor"}, {{"title", "2 1 151"}, "d.cor: N =     151"}}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Corrected_Run run({1.0f});
    Pattern_Slot(1).Cor = 2;
    if (!c.lines.empty()) write_file("d.cor", c.lines);
    // The file with the count of 151 holds no coefficients at all, so a box naming N shows that
    // the count itself is refused, before the reading runs out of lines.
    EXPECT_NE(Run_Until_Stop([] { Read_Intensity_Corrections(1); }), 0);
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_NE(Recorded_Messages.boxes[0].text.find(c.box), std::string::npos) << Recorded_Messages.boxes[0].text;
    // The unit must be closed after a stop too, not only after a successful reading.
    EXPECT_FALSE(fio::is_unit_open(25));
  }
}

TEST(IncidentSpectrum, NormalisedIntensitiesAndVariances) {
  struct Case {
    std::string name;
    int function, count;
    std::vector<float> c, s;
    // The expected function T(x) and, below it, the variance of T from the deviations s. Lambdas
    // without captures convert to these pointers, so each case carries its own formulas, worked
    // out in double apart from the engine.
    double (*t)(double x, const std::vector<float>& c);
    double (*v)(double x, const std::vector<float>& c, const std::vector<float>& s);
  };
  const std::vector<Case> cases = {
      {"polynomial of one term", 1, 1, {4.0f}, {0.5f},
       [](double, const std::vector<float>& c) { return double(c[0]); },
       [](double, const std::vector<float>&, const std::vector<float>& s) { return double(s[0]) * s[0]; }},
      {"polynomial of three terms", 1, 3, {4.0f, 0.5f, 0.01f}, {0.5f, 0.1f, 0.01f},
       [](double x, const std::vector<float>& c) { return c[0] + c[1] * x + c[2] * x * x; },
       [](double x, const std::vector<float>&, const std::vector<float>& s) {
         return double(s[0]) * s[0] + s[1] * s[1] * x * x + s[2] * s[2] * x * x * x * x;
       }},
      {"exponential form of three coefficients", 2, 3, {2.0f, 3.0e6f, 4.0f, 99.0f, 99.0f}, {0.1f, 0.2f, 0.3f},
       [](double x, const std::vector<float>& c) { return c[0] + c[1] * std::exp(-c[2] / (x * x)) / std::pow(x, 5); },
       [](double x, const std::vector<float>& c, const std::vector<float>& s) {
         const double g = std::exp(-c[2] / (x * x)) / std::pow(x, 5);
         return s[0] * s[0] + g * g * (s[1] * s[1] - s[2] * s[2] * c[1] * c[1] / (x * x));
       }},
      {"exponential form with one more term", 2, 5, {2.0f, 3.0e6f, 4.0f, 1.5f, 0.01f}, {0.1f, 0.2f, 0.3f, 0.05f, 0.0f},
       [](double x, const std::vector<float>& c) {
         return c[0] + c[1] * std::exp(-c[2] / (x * x)) / std::pow(x, 5) + c[3] * std::exp(-c[4] * x * x);
       },
       [](double x, const std::vector<float>& c, const std::vector<float>& s) {
         const double g = std::exp(-c[2] / (x * x)) / std::pow(x, 5);
         const double e = std::exp(-c[4] * x * x);
         return s[0] * s[0] + g * g * (s[1] * s[1] - s[2] * s[2] * c[1] * c[1] / (x * x)) +
                e * e * (s[3] * s[3] - c[3] * c[3] * x * x);
       }},
  };
  // No x may be 0 here, because the exponential forms divide by powers of x; a function that
  // vanishes has its own test.
  const std::vector<float> x = {5.0f, 10.0f, 12.5f};
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Corrected_Run run(x);
    // The table is filled directly, without a file. This has to follow the construction of the
    // run, which allocates and resets the engine's data.
    Intensity_Correction_Table_Type& k = at1(Correction_Tables, 1);
    k.Cor_Function = c.function;
    // The count limits the coefficients in use: the exponential case of three also carries two
    // values of 99 that its formula leaves out, so an engine reading past the count would miss the
    // expected result.
    k.Cor_Count = c.count;
    std::copy(c.c.begin(), c.c.end(), k.Cor_Y.begin());
    std::copy(c.s.begin(), c.s.end(), k.Cor_X.begin());
    Normalize_By_Incident_Spectrum(1);
    for (int i = 1; i <= 3; ++i) {
      // The starting intensity and variance are worked out again from the rule of Corrected_Run,
      // since the call has overwritten the stored ones.
      const double xi = x[static_cast<std::size_t>(i - 1)], y = 100.0 * i, v = 10.0 * i;
      const double t = c.t(xi, c.c);
      EXPECT_NEAR(Pattern_Points.Y(i, 1), y / t, 1.0e-4 * std::fabs(y / t)) << c.name;
      // For the one-term polynomial at point 1, T = 4 and its variance is 0.25: the intensity
      // becomes 100 / 4 = 25 and the variance 10 / 16 + 0.25 / 100 = 0.6275.
      const double want = v / (t * t) + c.v(xi, c.c, c.s) / y;
      EXPECT_NEAR(Pattern_Points.VAR(i, 1), want, 1.0e-4 * std::fabs(want) + 1.0e-9) << c.name;
    }
  }
}

TEST(IncidentSpectrum, ZeroFunctionKeepsThePointAndWarns) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Corrected_Run run({0.0f, 2.0f});
  Intensity_Correction_Table_Type& k = at1(Correction_Tables, 1);
  k.Cor_Function = 1;
  k.Cor_Count = 2;
  k.Cor_Y[0] = 0.0f;  // T = x: 0 at the first point
  k.Cor_Y[1] = 1.0f;
  // This deviation makes the variance of T non-zero at x = 2, so the result 20 / 4 = 5 there shows
  // that the term is left out because the intensity is 0, not because the term itself vanishes.
  k.Cor_X[0] = 1.0f;
  Pattern_Points.Y(2, 1) = 0.0f;  // no intensity: no S/y term
  Normalize_By_Incident_Spectrum(1);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(1, 1), 100.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.VAR(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(Pattern_Points.VAR(2, 1), 20.0f / 4.0f);
  const std::vector<std::string> out = listing();
  // The warning is the whole listing: one line giving the number of points kept, not one line for
  // each point.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("       1 points of pattern  1"), std::string::npos) << out[0];
  // Kind 0 leaves the pattern as it is.
  k.Cor_Function = 0;
  Normalize_By_Incident_Spectrum(1);
  EXPECT_FLOAT_EQ(Pattern_Points.Y(1, 1), 100.0f);
}

// A variance table: a header, the code and factor, then (x, c) lines.
std::vector<std::string> variance_file(int code, float factor, const std::vector<std::pair<float, float>>& rows) {
  std::vector<std::string> lines = {"a header", std::to_string(code) + " " + std::to_string(factor)};
  for (const auto& [x, c] : rows) lines.push_back(std::to_string(x) + " " + std::to_string(c));
  return lines;
}

// The correction at h by linear interpolation between the squares, over the
// intervals (x1, x2) .. (x_{N-2}, x_{N-1}).
double interpolated(const std::vector<std::pair<float, float>>& rows, double h) {
  // Writing k + 2 < size instead of subtracting from the unsigned size avoids a wrap when there
  // are fewer than two rows. The last interval is left out: rows at 10 to 60 correct only up to
  // 50.
  for (std::size_t k = 0; k + 2 < rows.size(); ++k) {
    const double x0 = rows[k].first, x1 = rows[k + 1].first;
    if (h >= x0 && h <= x1) {
      const double c0 = rows[k].second * rows[k].second, c1 = rows[k + 1].second * rows[k + 1].second;
      // With c = 1 at 10 and c = 2 at 20 the squares are 1 and 4, so h = 12 gives 1 + 2 * 3 / 10 =
      // 1.6; with the factor 2 a variance of 1000 becomes 996.8.
      return c0 + (h - x0) * (c1 - c0) / (x1 - x0);
    }
  }
  // Outside the intervals the correction is 0, which leaves the variance as it was.
  return 0.0;
}

TEST(VarianceCorrection, InterpolatedCorrectionsBySpace) {
  struct Case {
    std::string name;
    int uni, code;
    std::vector<float> x;
    std::vector<std::pair<float, float>> rows;
    double (*h)(double x);
  };
  // The table has seven rows for a case of six points, so the row at 70 is not read and 50 to 60
  // becomes the last interval, which gives no correction. The point at 59 would change if that row
  // were read.
  const std::vector<std::pair<float, float>> two_theta = {{10, 1}, {20, 2}, {30, 1.5}, {40, 1}, {50, 2}, {60, 1}, {70, 9}};
  const std::vector<Case> cases = {
      {"2theta", 0, 0, {5.0f, 12.0f, 25.0f, 44.0f, 59.0f, 65.0f}, two_theta, [](double x) { return x; }},
      {"time of flight", 1, 1, {1200.0f, 1500.0f, 2500.0f, 4000.0f, 4500.0f, 5500.0f},
       {{1000, 1}, {2000, 2}, {3000, 3}, {4000, 2}, {5000, 1}, {6000, 1}}, [](double x) { return x; }},
      // s = Dtt1 / TOF falls from point to point: every point is corrected.
      {"time of flight with an s table", 1, 2, {2000.0f, 2500.0f, 4000.0f, 8000.0f, 9000.0f, 12000.0f},
       {{0.5, 1}, {1.0, 2}, {1.5, 3}, {2.0, 2}, {2.5, 1}, {3.0, 1}}, [](double x) { return 5000.0 / x; }},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Corrected_Run run(c.x, c.uni);
    // Set after the run is built, because its constructor resets the engine's data. The value
    // matches the 5000 / x by which the s-table case finds its expected position.
    at1(Global_Parameters.Effective_Dtt1, 1) = 5000.0f;
    std::vector<float> var_before;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      // Far above the largest correction of these tables, 2 * 3 * 3 = 18, so no point keeps its
      // old variance for want of a positive result.
      Pattern_Points.VAR(static_cast<int>(i) + 1, 1) = 1000.0f;
      var_before.push_back(1000.0f);
    }
    write_file("d.wgt", variance_file(c.code, 2.0f, c.rows));
    Read_Variance_Correction(1, static_cast<int>(c.x.size()));
    // At most NPTS lines of the table are read.
    const std::vector<std::pair<float, float>> read(c.rows.begin(),
                                                    c.rows.begin() + static_cast<std::ptrdiff_t>(std::min(c.rows.size(), c.x.size())));
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      const double corr = interpolated(read, c.h(c.x[i]));
      EXPECT_NEAR(Pattern_Points.VAR(static_cast<int>(i) + 1, 1), 1000.0 - 2.0 * corr, 1.0e-3)
          << c.name << " point " << i + 1;
    }
    // test_var.xy: x, old variance, corr, new variance of every point.
    const std::vector<std::string> table = file_lines("test_var.xy");
    ASSERT_EQ(table.size(), c.x.size()) << c.name;
    float x = 0, old = 0, corr = 0, now = 0;
    ASSERT_EQ(fio::read_list(table[0], x, old, corr, now), 0);
    EXPECT_FLOAT_EQ(old, 1000.0f);
    EXPECT_FALSE(fio::is_unit_open(43));
    EXPECT_FALSE(fio::is_unit_open(93));
    EXPECT_FALSE(fio::is_unit_open(94));
  }
}

TEST(VarianceCorrection, FileChoiceAndRefusals) {
  // With c = 1 in every row the correction inside the table equals the factor, so the resulting
  // variance tells which file was used: 100 - 1 = 99 from d.wgt, 100 - 5 = 95 from corr_var.wgt.
  const std::vector<std::pair<float, float>> six = {{10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 1}, {60, 1}};
  const std::vector<std::pair<float, float>> five(six.begin(), six.begin() + 5);
  struct Case {
    std::string name;
    std::vector<std::string> wgt, corr_var;  // empty: no such file
    float var;                               // the variance of the point at 25 afterwards
    std::string line;                        // a line of the listing
  };
  const std::vector<Case> cases = {
      {"own file before the common one", variance_file(0, 1.0f, six), variance_file(0, 5.0f, six), 99.0f,
       " => File for modifying variances => d.wgt"},
      {"common file", {}, variance_file(0, 5.0f, six), 95.0f, " => File for modifying variances => corr_var.wgt"},
      {"six lines are enough", variance_file(0, 1.0f, six), {}, 99.0f, "    Multiplier factor:     1.0000"},
      {"five lines are too few", variance_file(0, 1.0f, five), {}, 100.0f,
       " => WARNING: too small number of points in file => d.wgt"},
      {"unreadable factor", {"header", "x y"}, {}, 100.0f, " => WARNING: error reading file => d.wgt"},
      {"no file", {}, {}, 100.0f, " => WARNING: File corr_var.wgt, for correcting variances, not found!"},
      {"correction above the variance", variance_file(0, 200.0f, six), {}, 100.0f, " => WARNING:       8 points of pattern  1 keep their statistical variance: the corrected one is not positive"},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    Scratch_Directory dir;
    // Eight points, so that the limit of one table row per point does not cut the six rows, and
    // all between 25 and 32, inside the corrected range. A factor of 200 then fails at every
    // point, hence the 8 in that warning.
    Corrected_Run run({25.0f, 26.0f, 27.0f, 28.0f, 29.0f, 30.0f, 31.0f, 32.0f});
    for (int i = 1; i <= 8; ++i) Pattern_Points.VAR(i, 1) = 100.0f;
    if (!c.wgt.empty()) write_file("d.wgt", c.wgt);
    if (!c.corr_var.empty()) write_file("corr_var.wgt", c.corr_var);
    Read_Variance_Correction(1, 8);
    // The refused files must leave the variance at 100, and the listing must also give the reason,
    // which is checked next.
    EXPECT_FLOAT_EQ(Pattern_Points.VAR(1, 1), c.var) << c.name;
    EXPECT_TRUE(contains(listing(), c.line)) << c.name;
  }
}

}  // namespace
