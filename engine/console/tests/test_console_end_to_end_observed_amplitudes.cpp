// The observed intensities and amplitudes of a run in every file that gives
// them, against an independent partition of the run's own profile (its
// observed, calculated and background counts at every point, as the powder
// CIF's profile loop gives them in four decimals): for a reflection whose
// window no other reflection's reaches, the share of the observed profile
// the Rietveld partition gives it is the sum of the net observed counts over
// its window divided by the sum of the net calculated counts there. A silicon pattern refined with an aluminium phase the data
// do not hold: the silicon reflections have their observed share, the
// aluminium ones the noise of the background, at or below 0 for some.
#include <gtest/gtest.h>

#include <algorithm>  // max
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>  // move
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

constexpr double window_widths = 10.0;  // Wdt of the pattern

// The run: the silicon data, silicon and aluminium with nothing refined (the
// partition of the model as it stands), the powder CIF (Rpa -1), the
// reflection file of intensities (Hkl 1) and the Fourier file of amplitudes
// (Fou 2).
std::string two_phase_run() {
  std::string t = filled(pattern_lines, silicon_values({{"job", "0"}, {"ncy", " 1"}, {"refined", "0"}, {"zero", "0.00000"},
                                                        {"c_zero", " 0.0"}, {"nph", "2"}}));
  t = replaced(t, "   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0",
               "   0   0   1   0   0   0   0   0   0   0  10  -1   0   1   2   0   0");
  t += silicon_atoms + filled(profile_lines, silicon_values({{"scale", "0.0050"}, {"c_scale", " 0.000"}}));
  t += aluminium_atoms + filled(profile_lines, silicon_values({{"scale", "0.0030"}, {"c_scale", " 0.000"},
                                                                {"a", "4.049500"}, {"c", "4.049500"}}));
  return t;
}

struct Listed {
  int phase = 0, h = 0, k = 0, l = 0;
  double hw = 0.0, position = 0.0, icalc = 0.0, iobs = 0.0, sigma = 0.0;
};

// The reflections of both phases as the listing gives them, in its order.
std::vector<Listed> listed_reflections(const Lines& out) {
  std::vector<Listed> all;
  for (int phase = 1; phase <= 2; ++phase)
    for (const Reflection_Row& r : Pattern_Reflection_Rows(out, 1, phase)) {
      // Hw, eta, 2theta, Icalc, Iobs, Sigma, F^2, d, CORR
      EXPECT_EQ(r.numbers.size(), 9u) << r.text;
      if (r.numbers.size() != 9u) continue;
      all.push_back({phase, r.h, r.k, r.l, r.numbers[0], r.numbers[2], r.numbers[3], r.numbers[4], r.numbers[5]});
    }
  return all;
}

// The points of the run's profile as the powder CIF's profile loop gives
// them, in four decimals: x, Yobs, Ycalc (with the background) and the
// background.
std::vector<std::array<double, 4>> profile_loop_points(const fs::path& cif) {
  std::vector<std::array<double, 4>> points;
  bool loop = false;
  for (const std::string& line : lines_of(file_text(cif))) {
    if (!loop) {
      loop = line.find("_pd_proc_intensity_bkg_calc") != std::string::npos;
      continue;
    }
    if (line.find("_pd_proc_number_of_points") != std::string::npos) break;
    std::istringstream in(line);
    int i = 0;
    std::array<double, 4> p{};
    std::string observed;
    if (!(in >> i >> p[0] >> observed >> p[2] >> p[3])) continue;
    p[1] = std::stod(observed.substr(0, observed.find('(')));
    points.push_back(p);
  }
  return points;
}

// The share of the observed profile in the window of reflection `at` from
// the points of the profile, when no other reflection's window meets its
// own (nothing otherwise): the net observed counts over the net calculated
// counts of the window, a point where the calculated peak stands within
// 1e-6 of the largest count above the background taking the calculated
// value for the observed one, as the partition does.
std::optional<double> independent_share(const std::vector<Listed>& all, std::size_t at,
                                        const std::vector<std::array<double, 4>>& points) {
  const Listed& r = all[at];
  for (std::size_t j = 0; j < all.size(); ++j)
    if (j != at && std::fabs(all[j].position - r.position) <= window_widths * (all[j].hw + r.hw) + 0.1) return std::nullopt;
  double largest = 0.0;
  for (const std::array<double, 4>& p : points) largest = std::max(largest, p[1]);
  double observed = 0.0, calculated = 0.0;
  for (const std::array<double, 4>& p : points) {
    if (std::fabs(p[0] - r.position) > window_widths * r.hw) continue;
    const double net = p[2] - p[3];
    observed += net >= 1.0e-6 * largest ? p[1] - p[3] : net;
    calculated += net;
  }
  if (!(calculated > 0.0)) return std::nullopt;
  return observed / calculated;
}

// The columns of the rows of a file that hold exactly `count` words, the
// first an index (a row of reflections).
std::vector<std::vector<std::string>> rows_of(const fs::path& file, std::size_t count) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines_of(file_text(file))) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() != count) continue;
    const std::string& first = words.front();
    const bool index = first.find_first_not_of("-0123456789") == std::string::npos &&
                       first.find_first_of("0123456789") != std::string::npos;
    if (index) rows.push_back(words);
  }
  return rows;
}

// Every file that gives a reflection's observed intensity or amplitude
// gives the share the partition of the profile file gives it: the listing's
// Iobs / Icalc, the powder CIF's F^2meas / F^2calc (0, and the row not
// observed, where the share is 0), the Fourier file's Fobs (the root of
// F^2meas, with the deviation the listing's sigma gives it, never 0 where
// the listing gives a sigma) and the reflection file's Iobs and Icalc.
TEST(ConsoleEndToEndObservedAmplitudes, EveryFileGivesTheShareThePartitionOfTheProfileGives) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc",
                    filled(silicon_pcr, silicon_values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"}, {"zero", "0.00000"},
                                                        {"c_zero", " 0.0"}, {"scale", "0.0050"}, {"c_scale", " 0.000"}})),
                    "si.dat", "29");
  dir.write("si.pcr", two_phase_run());
  const Program_Result run = dir.start(px2k, {"si", "si.dat"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<Listed> all = listed_reflections(listing_of(dir.run() / "si.out").lines);
  const std::vector<std::array<double, 4>> points = profile_loop_points(dir.run() / "si_prof.cif");
  ASSERT_GT(points.size(), 1000u);

  // The CIF's rows: h k l mult phase status F2meas F2calc phase d.
  std::map<std::tuple<int, int, int, int>, std::vector<std::string>> cif;
  for (const std::vector<std::string>& w : rows_of(dir.run() / "si_prof.cif", 10)) {
    if (w[5] != "o" && w[5] != "<") continue;
    cif[{std::stoi(w[4]), std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2])}] = w;
  }
  // The Fourier files' rows (Fou 2: h k l Fobs sigma; phase 1's in si.fou,
  // the list of the SHELX file, phase 2's in si2.fou) and the reflection
  // file's (Hkl 1: code h k l mult d 2theta Hw Iobs Icalc io-ic), in the
  // listing's order.
  std::vector<std::vector<std::string>> fou = rows_of(dir.run() / "si.fou", 5);
  for (std::vector<std::string>& row : rows_of(dir.run() / "si2.fou", 5)) fou.push_back(std::move(row));
  const std::vector<std::vector<std::string>> hkl = rows_of(dir.run() / "si.hkl", 11);
  ASSERT_EQ(fou.size(), all.size());
  ASSERT_EQ(hkl.size(), all.size());

  int compared = 0, unobserved = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Listed& r = all[i];
    SCOPED_TRACE(testing::Message() << "phase " << r.phase << " (" << r.h << " " << r.k << " " << r.l << ")");
    const auto c = cif.find({r.phase, r.h, r.k, r.l});
    ASSERT_NE(c, cif.end());
    const double f2_meas = std::stod(c->second[6]), f2_calc = std::stod(c->second[7]);
    const double fobs = std::stod(fou[i][3]), sigma_f = std::stod(fou[i][4]);
    EXPECT_EQ(std::stoi(fou[i][0]), r.h);
    EXPECT_EQ(std::stoi(hkl[i][1]), r.h);
    // The reflection file gives the listing's intensities.
    EXPECT_NEAR(std::stod(hkl[i][8]), r.iobs, 0.05 + 1e-6 * r.iobs);
    EXPECT_NEAR(std::stod(hkl[i][9]), r.icalc, 0.05 + 1e-6 * r.icalc);
    // The row's status is its value's.
    EXPECT_EQ(c->second[5], f2_meas > 0.0 ? "o" : "<");
    if (r.iobs == 0.0) {
      ++unobserved;
      EXPECT_EQ(f2_meas, 0.0) << "no share of the observed profile, no observed F^2";
      EXPECT_EQ(fobs, 0.0);
    }
    // The Fourier file's amplitude is the root of the CIF's F^2meas, its
    // deviation the listing's sigma on that scale.
    EXPECT_NEAR(fobs, std::sqrt(f2_meas), 0.005 + 1e-4 * fobs);
    if (r.sigma > 0.0 && r.icalc > 0.0) {
      const double sigma_f2 = r.sigma * f2_calc / r.icalc;
      const double expected = sigma_f2 / (std::sqrt(f2_meas + sigma_f2) + std::sqrt(f2_meas));
      // The listing's Icalc and sigma have a digit or two fewer for a weak
      // reflection: the strong ones are compared, and none is 0 where it
      // has a deviation to show.
      if (r.icalc >= 100.0) {
        EXPECT_NEAR(sigma_f, expected, 0.005 + 2e-3 * expected);
      }
      if (expected >= 0.01) {
        EXPECT_GT(sigma_f, 0.0);
      }
    }
    const std::optional<double> share = independent_share(all, i, points);
    if (!share) continue;
    ++compared;
    const double expected_iobs = std::max(*share, 0.0) * r.icalc;
    EXPECT_NEAR(r.iobs, expected_iobs, 0.05 + 3e-4 * r.icalc) << "share " << *share;
    EXPECT_NEAR(f2_meas, std::max(*share, 0.0) * f2_calc, 1e-4 + 3e-4 * f2_calc) << "share " << *share;
    if (*share <= 0.0) {
      EXPECT_EQ(c->second[5], "<");
    }
  }
  EXPECT_GE(compared, static_cast<int>(all.size()) / 2);
  EXPECT_GT(unobserved, 0) << "the data give some aluminium reflection no share";

  // The reflection file of squared structure factors (Hkl 2: h k l mult
  // sinT/lamb 2theta Fwhm F2 sf2) gives the deviation of F^2 on its scale:
  // the listing's sigma times F^2calc / Icalc.
  dir.write("si.pcr", replaced(two_phase_run(), "   0   0   1   0   0   0   0   0   0   0  10  -1   0   1   2   0   0",
                               "   0   0   1   0   0   0   0   0   0   0  10  -1   0   2   2   0   0"));
  const Program_Result again = dir.start(px2k, {"si", "si.dat"});
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<std::vector<std::string>> squares = rows_of(dir.run() / "si.hkl", 9);
  ASSERT_EQ(squares.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Listed& r = all[i];
    SCOPED_TRACE(testing::Message() << "phase " << r.phase << " (" << r.h << " " << r.k << " " << r.l << ")");
    const double f2 = std::stod(squares[i][7]), sf2 = std::stod(squares[i][8]);
    // The listing's Icalc and sigma have a digit or two fewer than sf2 for a
    // weak reflection: the strong ones are compared.
    if (r.icalc >= 100.0) {
      EXPECT_NEAR(sf2, r.sigma * f2 / r.icalc, 1e-4 + 2e-3 * sf2);
    }
  }
}

}  // namespace
