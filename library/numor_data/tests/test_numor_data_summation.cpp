// Summing powder numors into one pattern: the choice of adder and the title,
// cell-by-cell sums with their normalisation and calibrated cell order, and
// the spline grids of KT2 and KX7 against an independent spline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"
#include "tlvr_powder_patterns.h"

using namespace tlvr::numor_data;
using tlvr::powder_patterns::Powder_Pattern_Type;

namespace {

// Adds nothing to the base fixture; it only gives these tests their own suite name.
class Summation : public numor_test::Numor_Test {};

constexpr float largest = std::numeric_limits<float>::max();

// A numor of one frame of `cells` cells (KW3 and KU9).
Powder_Scan_Type cell_numor(int numor, const std::vector<float>& counts, std::string instrument = "KW3") {
  Powder_Scan_Type s;
  s.numor = numor;
  s.instrument = std::move(instrument);
  s.title = "silicon at 300 K";
  s.header = "EXP-123456   01-Jan-24 12:00:00";
  // The first entry is the start angle and the second the step: cell i is expected at 10 + 0.1 *
  // (i - 1) when no calibrated positions are used.
  s.scan = {10.0f, 0.1f, 0.0f};
  s.monitor = 1000.0f;
  s.time = 60.0f;
  s.wavelength = 2.52f;
  // The first and third temperatures differ on purpose: the pattern tests expect 300 as t_setting
  // and 301 as t_sample.
  s.conditions = {300.0f, 299.0f, 301.0f, 0.0f, 0.0f};
  s.n_pixels = static_cast<int>(counts.size());
  s.n_frames = 1;
  s.frame_values.allocate(4, 1);
  s.counts.allocate(s.n_pixels, 1);
  // The count array is numbered from 1 and the vector from 0, hence the shift by one.
  for (int j = 1; j <= s.n_pixels; ++j) s.counts(j, 1) = counts[static_cast<std::size_t>(j - 1)];
  return s;
}

// A KT2 numor: nine banks of 64 cells at the detector angle `angle`.
Powder_Scan_Type kt2_numor(int numor, float angle, float monitor, float (*count)(int cell, int bank)) {
  Powder_Scan_Type s;
  s.numor = numor;
  s.instrument = "KT2";
  s.title = "kt2 run";
  s.monitor = monitor;
  s.time = 100.0f;
  s.wavelength = 1.28f;
  s.n_pixels = 64;
  // The banks are stored as frames, so counts(c, b) is cell c of bank b and the array is 64 x 9.
  s.n_frames = 9;
  s.counts.allocate(64, 9);
  s.frame_values.allocate(9, 9);
  // The detector angle is stored in row 3 of the first column only; the other frame values stay
  // zero.
  s.frame_values(3, 1) = angle;
  for (int b = 1; b <= 9; ++b)
    for (int c = 1; c <= 64; ++c) s.counts(c, b) = count(c, b);
  return s;
}

// Stays between 200 and 800, so a covered point can't be mistaken for an empty one with intensity
// 0. The bank number shifts the phase, which makes a mix-up of banks visible.
float smooth_counts(int c, int b) { return 500.0f + 300.0f * std::sin(static_cast<float>(c) / 7.0f + static_cast<float>(b)); }

// A KX7 numor of `detectors` detectors over frames at `angles`, monitor
// `monitor` in every frame, counts 100 k + j.
Powder_Scan_Type kx7_numor(int numor, int detectors, const std::vector<float>& angles, float monitor = 2000.0f) {
  Powder_Scan_Type s;
  s.numor = numor;
  s.instrument = "KX7";
  s.n_pixels = detectors;
  s.n_frames = static_cast<int>(angles.size());
  s.time = 10.0f;
  s.frame_values.allocate(3, s.n_frames);
  s.counts.allocate(detectors, s.n_frames);
  // Each column describes one frame, with its monitor in row 2 and its angle in row 3. The counts
  // tell detector and frame apart: detector 2 in frame 3 holds 203.
  for (int j = 1; j <= s.n_frames; ++j) {
    s.frame_values(1, j) = 1.0f;
    s.frame_values(2, j) = monitor;
    s.frame_values(3, j) = angles[static_cast<std::size_t>(j - 1)];
    for (int k = 1; k <= detectors; ++k) s.counts(k, j) = static_cast<float>(100 * k + j);
  }
  return s;
}

std::vector<float> angles_from(float first, float step, int n) {
  std::vector<float> v;
  // Each angle is computed from its index instead of adding the step repeatedly, so rounding
  // doesn't build up along the list.
  for (int j = 0; j < n; ++j) v.push_back(first + step * static_cast<float>(j));
  return v;
}

// A neutral calibration: no shift, efficiency 1 and every cell active, so a test changes only what
// it studies. The columns are banks for KT2 and detectors for KX7, which uses a single cell per
// column.
Calibration_Detector_Type calibration_of(int cells, int columns) {
  Calibration_Detector_Type cal;
  cal.NDet = columns;
  cal.NPVer = cells;
  cal.PosX.assign(static_cast<std::size_t>(columns), 0.0f);
  cal.Effic.allocate(cells, columns, 1.0f);
  cal.Active.allocate(cells, columns, true);
  return cal;
}

// Point k (from 1) whose x is nearest to `at`.
int point_near(const Powder_Pattern_Type& p, double at) {
  // The strict comparison below keeps the lower point on a tie. With no points the result is still
  // 1, so callers must be sure the pattern has points before they index with it.
  int best = 1;
  for (int k = 1; k <= p.npoints; ++k)
    if (std::abs(p.x[static_cast<std::size_t>(k - 1)] - at) < std::abs(p.x[static_cast<std::size_t>(best - 1)] - at))
      best = k;
  return best;
}

// An independent cubic spline in double precision whose end slopes are the
// slopes of the end chords: the tridiagonal system of the knots' second
// derivatives solved directly.
struct Reference_Spline {
  // The knots, their values and the second derivatives at the knots, all of equal length.
  std::vector<double> x, y, m;
  // Needs at least two knots with strictly rising x, because the code reads both end chords and
  // divides by the knot distances.
  Reference_Spline(std::vector<double> xs, std::vector<double> ys) : x(std::move(xs)), y(std::move(ys)) {
    const std::size_t n = x.size();
    std::vector<double> a(n), b(n), c(n), r(n);
    // The end slopes equal the end chords, so r[0] and r[n - 1] come out as zero. They are still
    // written in the general form for given end slopes.
    const double s0 = (y[1] - y[0]) / (x[1] - x[0]);
    const double sn = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    b[0] = (x[1] - x[0]) / 3.0;
    c[0] = (x[1] - x[0]) / 6.0;
    r[0] = (y[1] - y[0]) / (x[1] - x[0]) - s0;
    // Each inner row makes the first derivative continuous at knot i: the right side is the change
    // of chord slope there.
    for (std::size_t i = 1; i + 1 < n; ++i) {
      a[i] = (x[i] - x[i - 1]) / 6.0;
      b[i] = (x[i + 1] - x[i - 1]) / 3.0;
      c[i] = (x[i + 1] - x[i]) / 6.0;
      r[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    }
    a[n - 1] = (x[n - 1] - x[n - 2]) / 6.0;
    b[n - 1] = (x[n - 1] - x[n - 2]) / 3.0;
    r[n - 1] = sn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    // Forward elimination removes the lower diagonal. No pivoting is needed, since with rising
    // knots each diagonal entry is twice the sum of its neighbours in the row, or twice its single
    // neighbour at the ends.
    for (std::size_t i = 1; i < n; ++i) {
      const double f = a[i] / b[i - 1];
      b[i] -= f * c[i - 1];
      r[i] -= f * r[i - 1];
    }
    m.assign(n, 0.0);
    m[n - 1] = r[n - 1] / b[n - 1];
    // The test comes before the decrement, so i runs from n - 2 down to 0 without the unsigned
    // index wrapping round.
    for (std::size_t i = n - 1; i-- > 0;) m[i] = (r[i] - c[i] * m[i + 1]) / b[i];
  }
  double operator()(double at) const {
    // The search stops at the last interval, so a point outside the knots is evaluated with the
    // nearest end cubic. With 64 knots, i is at most 62.
    std::size_t i = 0;
    while (i + 2 < x.size() && at > x[i + 1]) ++i;
    // A and B are the weights of the two knots and add up to 1. On a knot one is 1 and the other
    // 0, the cubic terms vanish and the knot's own value comes back.
    const double h = x[i + 1] - x[i], A = (x[i + 1] - at) / h, B = (at - x[i]) / h;
    return A * y[i] + B * y[i + 1] + ((A * A * A - A) * m[i] + (B * B * B - B) * m[i + 1]) * h * h / 6.0;
  }
};

}  // namespace

// ---- Choosing the adder and the title ---------------------------------------------

TEST_F(Summation, TitleNamesTheNumorsAdded) {
  std::vector<Powder_Scan_Type> scans{cell_numor(4711, {1, 2, 3}), cell_numor(4712, {1, 2, 3}),
                                      cell_numor(4713, {1, 2, 3})};
  Powder_Pattern_Type p;
  // Only the first numor is active, so both ends of the range in the title read 4711 although
  // three numors are in the list.
  Sum_Powder_Scans(scans, 3, {true, false, false}, p);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.title,
            "silicon at 300 K, Instr: KW3, Header:EXP-123456   01-Jan-24 12:00:00  Numors added from    4711 to    4711");
  // With the first numor off, the range starts at 4712: its ends are the first and last active
  // numors. The same pattern is passed again, so the earlier title has to be replaced.
  Sum_Powder_Scans(scans, 3, {false, true, true}, p);
  EXPECT_TRUE(p.title.ends_with("  Numors added from    4712 to    4713")) << p.title;
}

TEST_F(Summation, RefusedListsAndInstrumentsWithoutAnAdder) {
  const std::vector<Powder_Scan_Type> kw3{cell_numor(4711, {1, 2, 3})};
  // Without an adder the pattern's title is blank before the suffix; a
  // refusal inside an adder keeps the numor's title.
  const std::string suffix = "  Numors added from    4711 to    4711";
  const std::string numor_title = "silicon at 300 K, Instr: KW3, Header:EXP-123456   01-Jan-24 12:00:00";
  // A zero monitor matters here because the case also asks for normalisation to 500, which would
  // divide by it.
  Powder_Scan_Type zero_monitor = cell_numor(4711, {1});
  zero_monitor.monitor = 0.0f;
  struct Case {
    const char* what;
    std::vector<Powder_Scan_Type> scans;
    int n;
    std::vector<bool> active;
    std::optional<float> norm;
    const char* message;
    std::string title;
  };
  // The first four cases are expected to leave the title empty, while an unknown instrument
  // already gets the suffix naming the numors. KX7A must not pass as KX7, since the fourth
  // character counts as well.
  const Case cases[] = {
      {"no numors", kw3, 0, {true}, {}, " Number of Numors in the List was zero!", ""},
      {"none active", kw3, 1, {false}, {}, " Number of active Numors in the List was zero!", ""},
      {"no active entries", kw3, 1, {}, {}, " Number of active Numors in the List was zero!", ""},
      {"blank instrument", {cell_numor(4711, {1}, "   ")}, 1, {true}, {},
       " The Instrument name for the first active numor was empty!", ""},
      {"KV5", {cell_numor(4711, {1}, "KV5")}, 1, {true}, {},
       " No summation of numors is defined for the instrument: KV5", suffix},
      {"fourth character", {cell_numor(4711, {1}, "KX7A")}, 1, {true}, {},
       " No summation of numors is defined for the instrument: KX7A", suffix},
      {"zero monitor", {zero_monitor}, 1, {true}, 500.0f,
       " Impossible to normalise to a monitor: the monitor of Numor: 004711 is zero", numor_title + suffix},
  };
  for (const Case& c : cases) {
    Powder_Pattern_Type p;
    // A stale point count, so that the zero expected below can only come from the call resetting
    // the pattern.
    p.npoints = 7;
    Sum_Powder_Scans(c.scans, c.n, c.active, p, c.norm);
    EXPECT_TRUE(err_numor) << c.what;
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    EXPECT_EQ(p.title, c.title) << c.what;
    EXPECT_EQ(p.npoints, 0) << c.what;
    EXPECT_TRUE(p.x.empty()) << c.what;
  }
}

TEST_F(Summation, InstrumentIsJudgedOnItsFirstFourCharacters) {
  // Lower case and a leading blank within the four characters choose KX7.
  for (const char* name : {"kx7", " KX7"}) {
    std::vector<Powder_Scan_Type> scans{kx7_numor(1, 2, angles_from(20.0f, 0.1f, 5))};
    scans[0].instrument = name;
    Powder_Pattern_Type p;
    Sum_Powder_Scans(scans, 1, {true}, p);
    EXPECT_FALSE(err_numor) << name << err_numor_message;
    // The pattern carries the name in capitals and without the leading blank, whichever spelling
    // the numor had.
    EXPECT_EQ(p.instrument, "KX7") << name;
  }
}

// ---- Cell by cell --------------------------------------------------------------------

TEST_F(Summation, OneKw3NumorBecomesOnePointPerCell) {
  const std::vector<Powder_Scan_Type> scans{cell_numor(4711, {5, 0, 7, 12, 3})};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p);
  ASSERT_FALSE(err_numor) << err_numor_message;
  ASSERT_EQ(p.npoints, 5);
  for (int i = 1; i <= 5; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    EXPECT_FLOAT_EQ(p.x[k], 10.0f + static_cast<float>(i - 1) * 0.1f);
    EXPECT_EQ(p.y[k], scans[0].counts(i, 1));
    // sigma holds the variance, not its square root. For unscaled counts the variance equals the
    // count, so a cell of 12 counts has sigma 12.
    EXPECT_EQ(p.sigma[k], p.y[k]);
    EXPECT_EQ(p.merged_count[k], 1);
  }
  EXPECT_EQ(p.x_min, 10.0f);
  EXPECT_EQ(p.x_max, p.x[4]);
  EXPECT_EQ(p.y_min, 0.0f);
  EXPECT_EQ(p.y_max, 12.0f);
  EXPECT_EQ(p.step, 0.1f);
  EXPECT_EQ(p.monitor, 1000.0f);
  // With no norm value given, the numor's own monitor is the reference, so the counts stay
  // unscaled.
  EXPECT_EQ(p.norm_monitor, 1000.0f);
  EXPECT_EQ(p.count_time, 60.0f);
  EXPECT_EQ(p.kind, "neutrons_cw");
  EXPECT_EQ(p.scattering_variable, "2theta");
  EXPECT_EQ(p.instrument, "KW3");
  EXPECT_EQ(p.t_setting, 300.0f);
  EXPECT_EQ(p.t_sample, 301.0f);
  // The wavelength of the numor goes into the first conversion entry.
  EXPECT_EQ(p.conversion[0], 2.52f);
}

TEST_F(Summation, CellwiseSumsAddCountsMonitorsAndTimes) {
  std::vector<Powder_Scan_Type> scans{cell_numor(1, {1, 2, 3}), cell_numor(2, {10, 20, 30}),
                                      cell_numor(3, {100, 200, 300})};
  scans[1].monitor = 500.0f;
  scans[1].time = 30.0f;
  scans[1].title = "second";
  Powder_Scan_Type summed;
  // The third numor is switched off, so its hundreds must not show up in the sums: cell 1 gives 1
  // + 10 = 11, and the monitors give 1000 + 500.
  Add_Scans_Cellwise(scans, 3, {true, true, false}, summed);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(summed.counts.data, (std::vector<float>{11, 22, 33}));
  EXPECT_EQ(summed.monitor, 1500.0f);
  EXPECT_EQ(summed.time, 90.0f);
  // Descriptive fields are not merged: number and title come from the first numor, not from the
  // one titled \"second\".
  EXPECT_EQ(summed.numor, 1);
  EXPECT_EQ(summed.title, "silicon at 300 K");
}

TEST_F(Summation, CellwiseSumsRefuseOtherWavelengthsAndStarts) {
  const std::string wavelength = "Impossible to add the numors selected. Not all Numors have the same Wavelength!";
  const std::string start = "Impossible to add the numors selected. Not all Numors have the same initial Angle!";
  struct Case {
    float wavelength, start;  // of the second numor; the first has 0.0 and 10.0
    bool second_active;
    std::string message;
  };
  const Case cases[] = {
      {0.05f, 10.05f, true, ""},
      {0.1f, 10.0f, true, ""},  // a difference of exactly 0.1 passes
      {0.11f, 10.0f, true, wavelength},
      {-0.11f, 10.0f, true, wavelength},
      {0.0f, 10.2f, true, start},
      {0.5f, 12.0f, false, ""},  // inactive numors are not compared
  };
  for (const Case& c : cases) {
    std::vector<Powder_Scan_Type> scans{cell_numor(1, {1, 2}), cell_numor(2, {1, 2})};
    // With the first wavelength at exactly 0, the difference equals the case value without
    // rounding, so 0.1 tests the limit itself. The case of -0.11 shows that the size of the
    // difference counts, not its sign.
    scans[0].wavelength = 0.0f;
    scans[1].wavelength = c.wavelength;
    scans[1].scan[0] = c.start;
    Powder_Pattern_Type p;
    Sum_Powder_Scans(scans, 2, {true, c.second_active}, p);
    EXPECT_EQ(err_numor_message, c.message) << c.wavelength << " " << c.start;
    // A refused sum gives a pattern without points; the title still names the numors.
    EXPECT_EQ(p.npoints, c.message.empty() ? 2 : 0);
    // An inactive second numor is left out of the title as well, so the range then ends at 1.
    EXPECT_TRUE(p.title.ends_with(c.second_active ? "to       2" : "to       1")) << p.title;
  }
}

TEST_F(Summation, NormalisationToAMonitorOrACountingTime) {
  std::vector<Powder_Scan_Type> scans{cell_numor(4711, {100, 40, 10})};
  scans[0].monitor = 2000.0f;
  scans[0].time = 50.0f;
  // The sign of norm selects the mode. A value of 0 is a real request that scales everything to
  // zero, unlike leaving the argument out.
  struct Case {
    float norm;
    float factor;
    float norm_monitor;
  };
  const Case cases[] = {
      {1000.0f, 0.5f, 1000.0f},   // to a monitor: v / monitor
      {-100.0f, 2.0f, 4000.0f},   // to a time: |v| / time, norm_monitor = monitor |v| / time
      {0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Powder_Pattern_Type p;
    Sum_Powder_Scans(scans, 1, {true}, p, c.norm);
    ASSERT_FALSE(err_numor) << err_numor_message;
    // For -100 the factor is 100 / 50 = 2, and the monitor that corresponds to this time is 2000 *
    // 2 = 4000. The measured monitor stays at 2000 in every case.
    EXPECT_EQ(p.norm_monitor, c.norm_monitor) << c.norm;
    EXPECT_EQ(p.monitor, 2000.0f);
    for (int i = 1; i <= 3; ++i) {
      const float count = scans[0].counts(i, 1);
      EXPECT_FLOAT_EQ(p.y[static_cast<std::size_t>(i - 1)], c.factor * count) << c.norm;
      // A variance scales with the square of the factor: 100 counts at factor 0.5 give y = 50 and
      // sigma = 25.
      EXPECT_FLOAT_EQ(p.sigma[static_cast<std::size_t>(i - 1)], count * c.factor * c.factor) << c.norm;
    }
  }
  // Only the time is zero now. The monitor is still 2000, so the refusal must come from the
  // counting time that a negative norm asks for.
  scans[0].time = 0.0f;
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p, -100.0f);
  EXPECT_EQ(err_numor_message,
            " Impossible to normalise to a counting time: the time of Numor: 004711 is zero");
  EXPECT_EQ(p.npoints, 0);
}

TEST_F(Summation, CalibratedCellsOfKu9) {
  // Cells at 3.0, 1.0, 2.0 degrees with efficiencies 0.5, 1 and 0.25.
  const std::string file = numor_test::write_numor({"KU9 (3)", "3.0 1.0 2.0", "0.5 1.0 0.25"}, "ku9.cal");
  Calibration_Detector_Type cal;
  // The calibration has to be read before summing, as it supplies the positions and efficiencies
  // used in all the calibrated cases below.
  Read_Calibration_KU9(file, cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  std::vector<Powder_Scan_Type> scans{cell_numor(1, {30, 10, 20}, "KU9"), cell_numor(2, {30, 10, 20}, "KU9")};
  struct Case {
    bool use_positions, sort_cells;
    std::vector<float> x, y;
  };
  // Stored efficiencies are reciprocals (2, 1, 4): counts are divided by them.
  const Case cases[] = {
      {false, false, {10.0f, 10.1f, 10.2f}, {30.0f, 20.0f, 10.0f}},
      {true, false, {11.0f, 12.0f, 13.0f}, {20.0f, 10.0f, 30.0f}},
      {false, true, {10.0f, 10.1f, 10.2f}, {20.0f, 10.0f, 30.0f}},
      {true, true, {11.0f, 12.0f, 13.0f}, {20.0f, 10.0f, 30.0f}},
  };
  // Both numors add up to 60, 20 and 40, and dividing by 2, 1 and 4 gives 30, 20 and 10. Ordered
  // by position, the cells run 2, 3, 1, hence 20, 10, 30. Using the positions implies this order
  // even when sort_cells is off; sorting alone keeps the regular angles.
  for (const Case& c : cases) {
    Powder_Pattern_Type p;
    Sum_Powder_Scans(scans, 2, {true, true}, p, std::nullopt, std::nullopt, &cal, c.use_positions, c.sort_cells);
    ASSERT_FALSE(err_numor) << err_numor_message;
    ASSERT_EQ(p.npoints, 3);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(p.x[i], c.x[i]) << c.use_positions << c.sort_cells << i;
      EXPECT_FLOAT_EQ(p.y[i], c.y[i]) << c.use_positions << c.sort_cells << i;
    }
    // x_min stays at the scan start even when the calibrated points begin at 11, whereas x_max
    // follows the last point.
    EXPECT_EQ(p.x_min, 10.0f);
    EXPECT_EQ(p.x_max, p.x[2]);
  }
  // Without a calibration the options are not passed on.
  Powder_Pattern_Type p;
  // The sums 60, 20 and 40 come back undivided and in stored order, although both options are set.
  Sum_Powder_Scans(scans, 2, {true, true}, p, std::nullopt, std::nullopt, nullptr, true, true);
  EXPECT_EQ(p.y, (std::vector<double>{60.0, 20.0, 40.0}));

  // An efficiency of 0 adds nothing; a cell order of other length is refused.
  cal.Effic(1, 2) = 0.0f;
  // The zero efficiency must not turn into a division: cell 2 drops to 0, while its neighbours
  // keep 60 / 2 = 30 and 40 / 4 = 10.
  Sum_Powder_Scans(scans, 2, {true, true}, p, std::nullopt, std::nullopt, &cal);
  EXPECT_EQ(p.y, (std::vector<double>{30.0, 0.0, 10.0}));
  // The order is read from this shared variable, not from the calibration passed in, so it can
  // disagree with the numors. Two entries cannot order three cells, and the call is refused.
  KU9_Cell_Order = {1, 2};
  Sum_Powder_Scans(scans, 2, {true, true}, p, std::nullopt, std::nullopt, &cal, true);
  EXPECT_EQ(err_numor_message, " The cell order of the last KU9 calibration does not match the cells of Numor: 000001");
  EXPECT_EQ(p.npoints, 0);
}

TEST_F(Summation, NumorsWithFewerCountsThanTheListNeedsAreRefused) {
  // The first numor sets the need at three cells and the second has only two, so adding cell 3
  // would read beyond its counts.
  std::vector<Powder_Scan_Type> scans{cell_numor(1, {1, 2, 3}), cell_numor(2, {1, 2})};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 2, {true, true}, p);
  EXPECT_EQ(err_numor_message, " Impossible to add the numors selected. Numor: 000002 holds fewer counts or frame "
                               "values than the list needs");
  EXPECT_EQ(p.npoints, 0);

  // The list length and the active entries never reach past the list.
  Sum_Powder_Scans(std::span(scans).first(1), 5, {true, true, true}, p);
  // The span holds one numor although the length says 5 and three entries are active, so only that
  // numor is summed.
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.npoints, 3);
}

// ---- KT2 --------------------------------------------------------------------------

TEST_F(Summation, OneKt2NumorOnTheGrid) {
  // Neighbouring banks start 15 degrees apart and hold 64 cells of 0.125 degrees. Bank 9 therefore
  // ends at 20 + 120 + 7.875 = 147.875, and 127.875 / 0.125 + 1 gives the 1024 points.
  const float a = 20.0f;
  const std::vector<Powder_Scan_Type> scans{kt2_numor(815, a, 1.0e5f, smooth_counts)};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p);
  ASSERT_FALSE(err_numor) << err_numor_message;
  ASSERT_EQ(p.npoints, 1024);
  EXPECT_EQ(p.x_min, a);
  EXPECT_FLOAT_EQ(p.x_max, a + 127.875f);
  EXPECT_FLOAT_EQ(p.x.back(), a + 127.875f);
  EXPECT_EQ(p.step, 0.125f);
  EXPECT_EQ(p.instrument, "KT2");
  EXPECT_EQ(p.monitor, 1.0e5f);
  EXPECT_EQ(p.count_time, 100.0f);
  for (int k = 1; k <= p.npoints; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const float offset = static_cast<float>(k - 1) * 0.125f;  // from the first cell of bank 1
    // Turns the offset back into bank and cell. Point 125 has offset 15.5, so it lies 0.5 degrees
    // into bank 2, on cell 5.
    const int bank = static_cast<int>(offset / 15.0f) + 1;
    const float in_bank = offset - 15.0f * static_cast<float>(bank - 1);
    // The last cell of a bank sits at 7.875. The small margin absorbs float rounding and is far
    // below the 0.125 step, so it can't take in a gap point.
    if (in_bank > 7.875f + 1e-3f) {  // between two banks
      // A point without contributions is marked by a merged count of 0; its y is 0 and its sigma
      // is 1, not 0.
      EXPECT_EQ(p.y[i], 0.0f) << k;
      EXPECT_EQ(p.sigma[i], 1.0f) << k;
      EXPECT_EQ(p.merged_count[i], 0) << k;
    } else {  // on a cell: its intensity
      const int cell = static_cast<int>(std::lround(in_bank / 0.125f)) + 1;
      EXPECT_NEAR(p.y[i], smooth_counts(cell, bank), 1e-3) << k;
      EXPECT_NEAR(p.sigma[i], smooth_counts(cell, bank), 1e-3) << k;
      EXPECT_EQ(p.merged_count[i], 1) << k;
    }
  }
}

TEST_F(Summation, Kt2GridValuesFollowTheCubicSplineOfEachBank) {
  // Two numors half a cell apart: the grid points of the second fall midway
  // between the cells of the first, where the spline is at work.
  std::vector<Powder_Scan_Type> scans{kt2_numor(1, 20.0f, 1.0e5f, smooth_counts),
                                      kt2_numor(2, 20.0625f, 2.0e5f, smooth_counts)};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 2, {false, true}, p, 1.0e5f, 2);  // bank 2 alone, normalised to 1e5
  ASSERT_FALSE(err_numor) << err_numor_message;
  std::vector<double> xs, ys;
  for (int c = 1; c <= 64; ++c) {
    // Bank 2 starts 15 degrees above the detector angle of the active numor, 20.0625.
    xs.push_back(15.0 + 20.0625 + 0.125 * (c - 1));
    // Normalising a monitor of 2e5 to 1e5 halves the counts, so the knots of the reference are
    // halved too.
    ys.push_back(0.5 * smooth_counts(c, 2));
  }
  const Reference_Spline reference(xs, ys);
  int compared = 0;
  for (int k = 1; k <= p.npoints; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    // Grid points outside bank 2 have no contribution and no spline to compare with.
    if (p.merged_count[i] == 0) continue;
    EXPECT_NEAR(p.y[i], reference(p.x[i]), 1e-5 * std::abs(reference(p.x[i]))) << p.x[i];
    ++compared;
  }
  // Without this count the loop would also pass if no point were covered at all.
  EXPECT_EQ(compared, 64);

}

TEST_F(Summation, TwoKt2NumorsAtOneAngleAreAveraged) {
  // The second numor has twice the monitor and twice the counts plus 100, so after normalisation
  // it lies 50 above the first. An average without normalisation would give a clearly different
  // value.
  std::vector<Powder_Scan_Type> scans{kt2_numor(1, 20.0f, 1000.0f, smooth_counts),
                                      kt2_numor(2, 20.0f, 2000.0f, [](int c, int b) { return 2.0f * smooth_counts(c, b) + 100.0f; })};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 2, {true, true}, p);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.count_time, 200.0f);
  // Times add up to 200, but the monitor is that of the first numor, which serves as the reference
  // N; it is not the sum 3000.
  EXPECT_EQ(p.monitor, 1000.0f);
  // On cell 10 of bank 4: intensities c1 (N/M = 1) and c2 / 2 (N/M = 1/2).
  const int k = point_near(p, 20.0 + 45.0 + 9 * 0.125);
  const std::size_t i = static_cast<std::size_t>(k - 1);
  const double v1 = smooth_counts(10, 4), v2 = 0.5 * (2.0 * smooth_counts(10, 4) + 100.0);
  EXPECT_EQ(p.merged_count[i], 2);
  EXPECT_NEAR(p.y[i], (v1 + v2) / 2.0, 1e-3);
  // Each normalised intensity v has the variance (N/M) * v. The mean of two divides the summed
  // variances by 2 squared, hence the 4.
  EXPECT_NEAR(p.sigma[i], std::abs(1.0 * v1 + 0.5 * v2) / 4.0, 1e-3);
}

TEST_F(Summation, Kt2BankSelectionAndCalibration) {
  const std::vector<Powder_Scan_Type> scans{kt2_numor(1, 20.0f, 1000.0f, smooth_counts)};
  struct Case {
    int detector;
    int covered;  // points with contributions
  };
  // Banks are numbered 1 to 9. The numbers 0 and 10 select nothing, yet the full grid of 1024
  // points remains, with no point covered.
  for (const Case& c : {Case{3, 64}, Case{0, 0}, Case{10, 0}}) {
    Powder_Pattern_Type p;
    Sum_Powder_Scans(scans, 1, {true}, p, std::nullopt, c.detector);
    ASSERT_EQ(p.npoints, 1024) << c.detector;
    int covered = 0;
    for (int k = 1; k <= p.npoints; ++k) {
      const std::size_t i = static_cast<std::size_t>(k - 1);
      if (p.merged_count[i] == 0) {
        EXPECT_EQ(p.y[i], 0.0f);
        EXPECT_EQ(p.sigma[i], 1.0f);
        continue;
      }
      ++covered;
      // Bank 3 starts 30 degrees above the detector angle of 20, so its cells reach from 50 to
      // 57.875.
      EXPECT_GE(p.x[i], 50.0f);
      EXPECT_LE(p.x[i], 57.875f);
    }
    EXPECT_EQ(covered, c.covered) << c.detector;
  }

  // A calibration shifts each bank by its position and divides by the
  // efficiency; cells switched off or of efficiency 0 leave their bank's curve.
  Calibration_Detector_Type cal = calibration_of(64, 9);
  // Shifts only bank 1. As this bank starts the grid, x_min moves from 20 to 21, and the cell
  // positions below are counted from there.
  cal.PosX[0] = 1.0f;
  cal.Effic(5, 1) = 0.5f;
  cal.Active(20, 1) = false;
  cal.Effic(30, 1) = 0.0f;
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p, std::nullopt, std::nullopt, &cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.x_min, 21.0f);
  const auto y_at_cell = [&p](int cell) { return p.y[static_cast<std::size_t>(point_near(p, 21.0 + 0.125 * (cell - 1)) - 1)]; };
  // An efficiency of 0.5 doubles cell 5. Cell 6 keeps its own value because the curve passes
  // through its knots, even next to a raised neighbour.
  EXPECT_NEAR(y_at_cell(5), 2.0f * smooth_counts(5, 1), 1e-2);
  EXPECT_NEAR(y_at_cell(6), smooth_counts(6, 1), 1e-2);
  // Cell 30 has efficiency 0, and dividing by it would spread infinities or NaN through the whole
  // curve of the bank.
  for (int k = 1; k <= p.npoints; ++k) EXPECT_TRUE(std::isfinite(p.y[static_cast<std::size_t>(k - 1)])) << k;
  // A point is located on the cell below it: the point on cell 20 lies above
  // cell 19 and is covered, the point on cell 21 lies above cell 20, which is
  // off, and is not.
  const std::size_t on_20 = static_cast<std::size_t>(point_near(p, 21.0 + 0.125 * 19) - 1);
  EXPECT_EQ(p.merged_count[on_20], 1);
  EXPECT_EQ(p.merged_count[on_20 + 1], 0);
}

// ---- KX7 --------------------------------------------------------------------------

TEST_F(Summation, Kx7WithoutCalibrationAveragesRawCounts) {
  // Detector k stands 6 degrees below detector k - 1; the second numor
  // repeats the first's angles.
  std::vector<Powder_Scan_Type> scans{kx7_numor(1, 3, angles_from(10.0f, 0.5f, 5), 2000.0f),
                                      kx7_numor(2, 3, angles_from(10.0f, 0.5f, 5), 4000.0f)};
  // Raises each count of the second numor by 10, which moves the average up by 5. Its doubled
  // monitor must have no effect, as raw counts are averaged here.
  for (float& c : scans[1].counts.data) c += 10.0f;
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 2, {true, true}, p);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.monitor, 2000.0f);
  EXPECT_EQ(p.step, 0.5f);
  // Detector 3 stands 12 degrees below detector 1, so the grid starts at 10 - 12 = -2. It ends at
  // 12, and (12 + 2) / 0.5 + 1 gives 29 points.
  EXPECT_EQ(p.x_min, -2.0f);
  EXPECT_EQ(p.x_max, 12.0f);
  EXPECT_EQ(p.npoints, 29);
  for (int k = 1; k <= 3; ++k) {
    for (int j = 1; j <= 5; ++j) {
      const int at = point_near(p, 10.0 - 6.0 * (k - 1) + 0.5 * (j - 1));
      const std::size_t i = static_cast<std::size_t>(at - 1);
      EXPECT_EQ(p.merged_count[i], 2);
      EXPECT_NEAR(p.y[i], 100.0 * k + j + 5.0, 1e-3) << k << " " << j;
      // The variance of the mean is the sum of both counts divided by 2 squared. Detector 1 in
      // frame 1 has 101 and 111 counts, so y is 106 and sigma 53.
      EXPECT_NEAR(p.sigma[i], (200.0 * k + 2 * j + 10.0) / 4.0, 1e-3);
    }
  }
  // Detector 2 ends at 6 degrees and detector 1 starts at 10, so nothing covers 7.
  EXPECT_EQ(p.merged_count[static_cast<std::size_t>(point_near(p, 7.0) - 1)], 0);
}

TEST_F(Summation, Kx7GridAtNegativeAngles) {
  // Every angle below zero: the grid ends at the highest angle, not at zero.
  const std::vector<Powder_Scan_Type> scans{kx7_numor(1, 2, angles_from(-20.0f, 0.25f, 3))};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.x_min, -26.0f);
  EXPECT_EQ(p.x_max, -19.5f);
  // Detector 2 starts at -20 - 6 = -26, and (-19.5 + 26) / 0.25 + 1 gives 27 points. A highest
  // angle that started from zero would lengthen the grid.
  EXPECT_EQ(p.npoints, 27);
  EXPECT_FLOAT_EQ(p.x.back(), -19.5f);
}

TEST_F(Summation, Kx7WithCalibration) {
  std::vector<Powder_Scan_Type> scans{kx7_numor(1, 3, angles_from(10.0f, 0.5f, 4), 2000.0f)};
  // Halves the monitor of one frame only, which shows that with a calibration each frame is
  // normalised by its own monitor.
  scans[0].frame_values(2, 3) = 1000.0f;
  Calibration_Detector_Type cal = calibration_of(1, 3);
  // These positions replace the fixed 6 degree spacing. The first one shifts all detectors, and
  // the later ones are added to it.
  cal.PosX = {1.0f, -5.0f, -11.0f};
  cal.Effic(1, 1) = 0.5f;
  cal.Effic(1, 3) = -1.0f;  // switched off as the reader does
  cal.Active(1, 3) = false;
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p, 1000.0f, std::nullopt, &cal);
  ASSERT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.monitor, 1000.0f);
  // Detector 1 at a + 1, detector 2 at (a + 1) - 5; detector 3 gives no curve.
  EXPECT_EQ(p.x_min, 6.0f);
  // The lowest point is 10 + 1 - 5 = 6 and the highest 11.5 + 1 = 12.5. Detector 3 would start at
  // 10 + 1 - 11 = 0, so the limits also show that a switched-off detector doesn't widen the grid.
  EXPECT_EQ(p.x_max, 12.5f);
  struct Case {
    double at;
    double y;
    double sigma;
  };
  // At 12.0 detector 1 is in frame 3, at angle 11: 103 counts over efficiency 0.5 and monitor 1000
  // give 206. At 7.0 detector 2 is in the same frame, and 203 counts at efficiency 1 stay 203.
  const Case cases[] = {
      {11.0, 1000.0 * 101 / (0.5 * 2000.0), 2.0 * 1000.0 * 101 / (0.5 * 2000.0)},
      {12.0, 1000.0 * 103 / (0.5 * 1000.0), 2.0 * 1000.0 * 103 / (0.5 * 1000.0)},
      {7.0, 1000.0 * 203 / (1.0 * 1000.0), 1000.0 * 203 / (1.0 * 1000.0)},
  };
  for (const Case& c : cases) {
    const std::size_t i = static_cast<std::size_t>(point_near(p, c.at) - 1);
    EXPECT_NEAR(p.y[i], c.y, 1e-3) << c.at;
    EXPECT_NEAR(p.sigma[i], c.sigma, 1e-3) << c.at;
  }
  // Detector 2 ends at 7.5 and detector 1 begins at 11.
  EXPECT_EQ(p.merged_count[static_cast<std::size_t>(point_near(p, 9.0) - 1)], 0);  // between the detectors
}

TEST_F(Summation, Kx7ListsWithoutAStepOrWithZeroFrameMonitorsAreRefused) {
  // Holds two detectors, which fits all the numors below except the one built with three.
  const Calibration_Detector_Type cal = calibration_of(1, 2);
  struct Case {
    const char* what;
    Powder_Scan_Type numor;
    bool calibrated;
    std::string message;
  };
  Powder_Scan_Type zero_monitor = kx7_numor(9, 2, angles_from(10.0f, 0.5f, 3));
  // Only the second frame has a zero monitor, so the message must name that frame and not just the
  // numor.
  zero_monitor.frame_values(2, 2) = 0.0f;
  // The grid step comes from the frame angles, so a single frame and two frames at one angle fail
  // in the same way.
  const Case cases[] = {
      {"one frame", kx7_numor(9, 2, {10.0f}), false,
       " Impossible to add the numors selected. Numor: 000009 gives no angle step: it needs two frames at different angles"},
      {"two frames at one angle", kx7_numor(9, 2, {10.0f, 10.0f}), false,
       " Impossible to add the numors selected. Numor: 000009 gives no angle step: it needs two frames at different angles"},
      {"zero frame monitor", zero_monitor, true,
       " Impossible to normalise to a monitor: the monitor of frame 2 of Numor: 000009 is zero"},
      {"calibration of fewer detectors", kx7_numor(9, 3, angles_from(10.0f, 0.5f, 3)), true,
       " The calibration does not hold the cells of the KX7 numors"},
  };
  for (const Case& c : cases) {
    const std::vector<Powder_Scan_Type> scans{c.numor};
    Powder_Pattern_Type p;
    // The calibration is passed only where the case asks for it, since the frame monitors are used
    // as divisors only with one.
    Sum_Powder_Scans(scans, 1, {true}, p, std::nullopt, std::nullopt, c.calibrated ? &cal : nullptr);
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    EXPECT_EQ(p.npoints, 0) << c.what;
  }
  // Without a calibration a zero frame monitor divides nothing.
  const std::vector<Powder_Scan_Type> scans{zero_monitor};
  Powder_Pattern_Type p;
  Sum_Powder_Scans(scans, 1, {true}, p);
  EXPECT_FALSE(err_numor) << err_numor_message;
}
