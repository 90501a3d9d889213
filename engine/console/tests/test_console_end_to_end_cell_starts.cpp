// Refining the cell from any start gives the factors of the refined cell: a
// rutile pattern the engine calculates in constant wavelength (the Cu K-alpha
// doublet, a Chebyshev background, excluded regions), in time of flight and
// in energy dispersion, refined back by px2k from a cell 0.3 % short, the
// true cell and one 0.3 % long together with the scale, the zero, the
// background and the structure, converges to one scale, one structure and
// one reflection list with the same factors whatever the start; a second
// run from the control file the first rewrote starts at the Chi2 the first
// ended with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

std::string example(const std::string& name) { return file_text(fs::path(PX2K_EXAMPLES_DIR) / name); }
std::string docs_example(const std::string& name) { return file_text(fs::path(PX2K_DOCS_EXAMPLES_DIR) / name); }

constexpr double true_a = 4.5937, true_c = 2.9587;

// The cell line of a start: a and c by the factor.
std::string cell_line(double factor) {
  char line[96];
  std::snprintf(line, sizeof line, "   %.6f   %.6f   %.6f  90.000000  90.000000  90.000000", true_a * factor,
                true_a * factor, true_c * factor);
  return line;
}

// The constant-wavelength calculation of the guide (rutile_pattern.pcr:
// Cu Ka1 and Ka2, a Chebyshev background of three terms, pseudo-Voigt
// peaks) refined back: Job 0, two excluded regions, scale, zero, a, c, the
// three background terms, both B and x(O) from poor values.
std::string constant_wavelength_refinement(double factor) {
  std::string t = docs_example("rutile_pattern.pcr");
  t = replaced(t, "   2   7   1  -5   0", "   0   7   1  -5   2");
  t = replaced(t, "   0   0   1   0   0   0   0   0   0   0  10", "   0   0   1   0   1   0   0   0   0   0  10");
  t = replaced(t, "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n",
               " 30  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n"
               "! Excluded regions (LowT  HighT) for Pattern#  1\n    10.000    12.000\n    62.000    64.500\n");
  t = replaced(t, "      0    !Number of refined", "     10    !Number of refined");
  t = replaced(t, "  0.02500    0.0  0.00000", "  0.00000   21.0  0.00000");
  t = replaced(t,
               "   600.000   -150.000     80.000      0.000      0.000      0.000\n"
               "      0.00       0.00       0.00",
               "   540.000   -135.000     72.000      0.000      0.000      0.000\n"
               "     51.00      61.00      71.00");
  t = replaced(t,
               "0.45005  0.12500   0   0   0    0\n                0.00     0.00     0.00     0.00",
               "0.30000  0.12500   0   0   0    0\n                0.00     0.00     0.00    81.00");
  t = replaced(t,
               "O      O      0.30480  0.30480  0.00000  0.64746  0.25000   0   0   0    0\n"
               "                0.00     0.00     0.00     0.00",
               "O      O      0.30000  0.30000  0.00000  0.90000  0.25000   0   0   0    0\n"
               "              101.00   101.00     0.00    91.00");
  t = replaced(t, "  0.0450       0.00000   0.00000   0.00000   0.00000   0.00000       0\n     0.000",
               "  0.0400       0.00000   0.00000   0.00000   0.00000   0.00000       0\n    11.000");
  t = replaced(t,
               "   4.593700   4.593700   2.958700  90.000000  90.000000  90.000000\n    0.00000    0.00000    0.00000",
               cell_line(factor) + "\n   31.00000   31.00000   41.00000");
  return t;
}

// The guide's time-of-flight template (scale, zero, a, c, both B, x(O), the
// Gaussian width and the background) from the cell of the start.
std::string time_of_flight_refinement(double factor) {
  return replaced(example("time_of_flight.pcr"), "   4.589000   4.589000   2.961700  90.000000  90.000000  90.000000",
                  cell_line(factor));
}

// Rutile in energy dispersion at 2theta 10 degrees (E = Dtt1 / d), a
// pseudo-Voigt of width W + U E^2, a flat background.
const std::string energy_calculation = R"(Rutile TiO2, an energy-dispersive X-ray pattern at 2theta 10 degrees
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   2   5   1   0   0   0   0   0   0   0   0   0   0   0   0   2   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0
! Bkpos    Wdt    Iabscor
   40.000  10.0000  0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  1   0.10  1.00  1.00  1.00  1.00     15.0000   0.010000    75.0000   0.000   0.000
      0    !Number of refined parameters
!  Zero    Code    Dtt1    Code    Dtt2    Code  2ThetaBank  Code MORE
   0.0200    0.0    71.130   0.0    0.000   0.0   10.000  0.0   0
!   Background coefficients/codes  (Polynomial of 6th degree)
   100.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
TiO2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
P 42/m n m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Ti     TI     0.00000  0.00000  0.00000  0.40000  0.12500   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O      O      0.30480  0.30480  0.00000  0.60000  0.25000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0100       0.30000   0.00000   0.00000   0.00000   0.00000       0
     0.000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.000010   0.000000   0.010000   0.000000   0.000000   0.000000   0.000000    0
     0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   4.593700   4.593700   2.958700  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// The energy pattern refined back: an excluded region, scale, zero, the
// background, a, c, both B, x(O) and W.
std::string energy_refinement(double factor) {
  std::string t = energy_calculation;
  t = replaced(t, "   2   5   1   0   0", "   0   5   1   0   1");
  t = replaced(t, "   0   0   1   0   0   0   0   0   0   0  10", "   0   0   1   0   1   0   0   0   0   0  10");
  t = replaced(t, "  1   0.10  1.00  1.00  1.00  1.00     15.0000   0.010000    75.0000   0.000   0.000\n",
               " 30   0.10  1.00  1.00  1.00  1.00     15.0000   0.010000    75.0000   0.000   0.000\n"
               "! Excluded regions (LowT  HighT) for Pattern#  1\n    44.000    45.500\n");
  t = replaced(t, "      0    !Number of refined", "      9    !Number of refined");
  t = replaced(t, "   0.0200    0.0    71.130", "   0.0000   21.0    71.130");
  t = replaced(t, "   100.000      0.000      0.000      0.000      0.000      0.000\n      0.00",
               "    90.000      0.000      0.000      0.000      0.000      0.000\n     31.00");
  t = replaced(t, "0.40000  0.12500   0   0   0    0\n                0.00     0.00     0.00     0.00",
               "0.30000  0.12500   0   0   0    0\n                0.00     0.00     0.00    61.00");
  t = replaced(t,
               "O      O      0.30480  0.30480  0.00000  0.60000  0.25000   0   0   0    0\n"
               "                0.00     0.00     0.00     0.00",
               "O      O      0.30000  0.30000  0.00000  0.90000  0.25000   0   0   0    0\n"
               "               81.00    81.00     0.00    71.00");
  t = replaced(t, "  0.0100       0.30000   0.00000   0.00000   0.00000   0.00000       0\n     0.000",
               "  0.0090       0.30000   0.00000   0.00000   0.00000   0.00000       0\n    11.000");
  t = replaced(t, "   0.010000   0.000000   0.000000   0.000000   0.000000    0\n     0.000      0.000      0.000",
               "   0.008000   0.000000   0.000000   0.000000   0.000000    0\n     0.000      0.000     91.000");
  t = replaced(t,
               "   4.593700   4.593700   2.958700  90.000000  90.000000  90.000000\n    0.00000    0.00000    0.00000",
               cell_line(factor) + "\n   41.00000   41.00000   51.00000");
  return t;
}

// A row of the last reflection listing of a listing: its H K L and
// multiplicity, and its last column, CORR.
struct Listed_Reflection {
  int h = 0, k = 0, l = 0, m = 0;
  double corr = 0.0;
};

// What a refinement ends with: the refined values, the factor of every
// listed reflection (the last column of the final reflection listing, CORR
// with the Lorentz-polarisation or d-power factor), the Chi2 its last
// results give and the one its rewritten file names, the first Chi2 of a
// run from that file and the factors that run lists, a fresh evaluation of
// the refined model.
struct Ending {
  std::vector<std::optional<Refined>> values;
  std::vector<double> factors, rerun_factors;
  std::vector<Listed_Reflection> reflections;
  double chi2 = 0.0, named_chi2 = 0.0, rerun_chi2 = 0.0;
};

const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";

std::vector<Listed_Reflection> listed_reflections(const Lines& out) {
  long heading = -1;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].find("No.  Code     H   K   L") != std::string::npos) heading = static_cast<long>(i);
  std::vector<Listed_Reflection> rows;
  if (heading < 0) return rows;
  for (std::size_t i = static_cast<std::size_t>(heading) + 1; i < out.size(); ++i) {
    const std::vector<double> v = numbers_in(out[i]);
    if (out[i].find_first_not_of(' ') == std::string::npos) {
      if (!rows.empty()) break;
      continue;
    }
    if (v.empty()) break;
    Listed_Reflection r;
    int number = 0, code = 0;
    std::istringstream(out[i]) >> number >> code >> r.h >> r.k >> r.l >> r.m;
    r.corr = v.back();
    rows.push_back(r);
  }
  return rows;
}

// The factors of those rows.
std::vector<double> listed_factors(const Lines& out) {
  std::vector<double> factors;
  for (const Listed_Reflection& r : listed_reflections(out)) factors.push_back(r.corr);
  return factors;
}

// The d-spacing of a reflection of the tetragonal cell a, c.
double tetragonal_d(const Listed_Reflection& r, double a, double c) {
  return 1.0 / std::sqrt((r.h * r.h + r.k * r.k) / (a * a) + r.l * r.l / (c * c));
}

// The factor of a reflection at d under the guide's laboratory pattern: m (1
// + K cos^2 2theta) / (2 sin^2 theta cos theta) at the Bragg angle of the
// first wavelength 1.54056 A, K = Cthm 0.7998 (the graphite monochromator).
double constant_wavelength_factor(const Listed_Reflection& r, double d) {
  const double lambda = 1.540560, k = 0.7998;
  const double sin_t = lambda / (2.0 * d), theta = std::asin(sin_t), cos_2t = std::cos(2.0 * theta);
  return r.m * (1.0 + k * cos_2t * cos_2t) / (2.0 * sin_t * sin_t * std::cos(theta));
}

Ending refine(const Program_Directory& dir, const std::string& code, const std::string& data,
              const std::string& pcr, const std::vector<std::string>& names) {
  Ending e;
  dir.write(code + ".pcr", pcr);
  const Program_Result run = dir.start(px2k, {code, data});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / (code + ".out"));
  for (const std::string& name : names) e.values.push_back(out.final_value(name));
  e.reflections = listed_reflections(out.lines);
  e.factors = listed_factors(out.lines);
  const std::vector<double> chi2 = factor_values(run.lines(), global_chi2);
  if (!chi2.empty()) e.chi2 = chi2.back();
  e.named_chi2 = named_chi2(dir.run() / (code + ".pcr"));
  const Program_Result again = dir.start(px2k, {code, data});
  EXPECT_EQ(again.status, 0) << again.output;
  const std::vector<double> rerun = factor_values(again.lines(), global_chi2);
  if (!rerun.empty()) e.rerun_chi2 = rerun.front();
  e.rerun_factors = listed_factors(listing_of(dir.run() / (code + ".out")).lines);
  return e;
}

TEST(ConsoleEndToEndCellStarts, EveryStartOfTheCellGivesOneScaleOneStructureAndTheFactorsOfTheRefinedCell) {
  struct Unit {
    std::string what, calculation_code, calculation, data, seed;
    std::function<std::string(double)> refinement;
    double scale;  // the true scale
    // The factor of a reflection at d as the listing gives it under CORR;
    // none for time of flight, whose listing gives no value there (its last
    // column is TOF_beta), nor for the energy pattern, whose pseudo-Voigt
    // listing gives CORR alone, without the factor of the position.
    std::function<double(const Listed_Reflection&, double)> factor;
  };
  const std::vector<Unit> units = {
      {"constant wavelength", "rutile_pattern", docs_example("rutile_pattern.pcr"), "rutile.dat", "7",
       constant_wavelength_refinement, 0.045, constant_wavelength_factor},
      {"time of flight", "time_of_flight_calc", example("time_of_flight_calc.pcr"), "time_of_flight.dat", "1",
       time_of_flight_refinement, 150.0, nullptr},
      {"energy dispersion", "energy_calc", energy_calculation, "energy.dat", "3", energy_refinement, 0.01, nullptr},
  };
  const std::vector<std::string> names = {"Scale_ph1_pat1", "Cell_A_ph1_pat1", "Cell_C_ph1_pat1", "Biso_Ti_ph1",
                                          "Biso_O_ph1",     "X_O_ph1"};
  const std::vector<double> truth_after_scale = {true_a, true_c, 0.4, 0.6, 0.3048};
  for (const Unit& u : units) {
    SCOPED_TRACE(u.what);
    const Program_Directory dir;
    calculate_pattern(dir, u.calculation_code, u.calculation, u.data, u.seed);
    std::vector<Ending> endings;
    for (const double factor : {1.0, 0.997, 1.003}) {
      SCOPED_TRACE("the cell started at " + std::to_string(factor) + " times the true one");
      endings.push_back(refine(dir, "refined", u.data, u.refinement(factor), names));
      const Ending& e = endings.back();
      // The values the pattern was made from (the constant-wavelength
      // calculation has B 0.45005 and 0.64746).
      const bool guide = u.calculation_code == "rutile_pattern";
      expect_within_three_sigma(e.values[0], u.scale, "the scale");
      for (std::size_t k = 1; k < names.size(); ++k) {
        const double truth = guide && k == 3 ? 0.45005 : guide && k == 4 ? 0.64746 : truth_after_scale[k - 1];
        expect_within_three_sigma(e.values[k], truth, names[k]);
      }
      // The first Chi2 of the second run is the one the first ended with and
      // named in its file (the screen gives four decimals, the file four
      // digits); the second run lists the reflections of the first, as many
      // with the same factors.
      EXPECT_GT(e.chi2, 0.0);
      // The factor of every listed reflection follows its law at the
      // refined cell.
      ASSERT_TRUE(e.values[1] && e.values[2]);
      ASSERT_FALSE(e.reflections.empty());
      for (const Listed_Reflection& r : e.reflections) {
        if (!u.factor) break;
        ASSERT_GT(r.m, 0) << r.h << r.k << r.l;
        EXPECT_NEAR(r.corr, u.factor(r, tetragonal_d(r, e.values[1]->value, e.values[2]->value)), 2.0e-5 * r.corr)
            << r.h << " " << r.k << " " << r.l;
      }
      EXPECT_NEAR(e.named_chi2, e.chi2, 5.0e-4 * e.chi2);
      EXPECT_NEAR(e.rerun_chi2, e.chi2, 1.0e-5 * e.chi2 + 1.0e-4);
      ASSERT_EQ(e.rerun_factors.size(), e.factors.size());
      for (std::size_t r = 0; r < e.factors.size(); ++r)
        EXPECT_NEAR(e.rerun_factors[r], e.factors[r], 2.0e-5 * std::fabs(e.factors[r]) + 1.0e-6)
            << "reflection " << r + 1 << " of the second run";
    }
    // One ending whatever the start: every value within a twentieth of its
    // deviation of the true start's, the same reflections with the same
    // factors.
    const Ending& first = endings.front();
    ASSERT_FALSE(first.factors.empty());
    for (std::size_t s = 1; s < endings.size(); ++s) {
      const Ending& e = endings[s];
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (!first.values[k] || !e.values[k]) continue;
        EXPECT_NEAR(e.values[k]->value, first.values[k]->value, 0.05 * first.values[k]->sigma)
            << names[k] << " of start " << s;
      }
      ASSERT_EQ(e.factors.size(), first.factors.size()) << "start " << s;
      for (std::size_t r = 0; r < e.factors.size(); ++r)
        EXPECT_NEAR(e.factors[r], first.factors[r], 2.0e-5 * std::fabs(first.factors[r]) + 1.0e-6)
            << "reflection " << r + 1 << " of start " << s;
    }
  }
}

// The guide's rutile pattern with only a and c refined, from 4.58 and 2.95
// A: the factor CORR of each listed reflection is that of the refined cell,
// as a run from the rewritten file lists it, not that of the starting cell
// (59.2946 for (110) against 59.6743 at the refined a).
TEST(ConsoleEndToEndCellStarts, TheCellRefinedFromAFarStartListsTheFactorsOfTheRefinedCell) {
  const Program_Directory dir;
  const std::string calculation = docs_example("rutile_pattern.pcr");
  calculate_pattern(dir, "rutile_pattern", calculation, "rutile.dat", "7");
  std::string pcr = replaced(calculation, "   2   7   1  -5   0", "   0   7   1  -5   0");
  pcr = replaced(pcr, "   0   0   1   0   0   0   0   0   0   0  10", "   0   0   1   0   1   0   0   0   0   0  10");
  pcr = replaced(pcr, "  1  0.10  1.00  1.00  1.00  1.00     10.0000", " 30  0.10  1.00  1.00  1.00  1.00     10.0000");
  pcr = replaced(pcr, "      0    !Number of refined", "      2    !Number of refined");
  pcr = replaced(pcr,
                 "   4.593700   4.593700   2.958700  90.000000  90.000000  90.000000\n    0.00000    0.00000    0.00000",
                 "   4.580000   4.580000   2.950000  90.000000  90.000000  90.000000\n   11.00000   11.00000   21.00000");
  dir.write("cell.pcr", pcr);
  const auto listed = [&dir] { return listed_reflections(lines_of(file_text(dir.run() / "cell.out"))); };
  const Program_Result run = dir.start(px2k, {"cell", "rutile.dat"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / "cell.out");
  const std::optional<Refined> a = out.final_value("Cell_A_ph1_pat1"), c = out.final_value("Cell_C_ph1_pat1");
  expect_within_three_sigma(a, true_a, "a");
  expect_within_three_sigma(c, true_c, "c");
  ASSERT_TRUE(a && c);
  const std::vector<Listed_Reflection> first = listed();
  const Program_Result again = dir.start(px2k, {"cell", "rutile.dat"});
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<Listed_Reflection> fresh = listed();
  ASSERT_EQ(fresh.size(), first.size());
  const auto corr_at = [](const Listed_Reflection& r, double a_cell, double c_cell) {
    return constant_wavelength_factor(r, tetragonal_d(r, a_cell, c_cell));
  };
  struct Reflection {
    int h, k, l;
  };
  for (const Reflection& want : {Reflection{1, 1, 0}, Reflection{1, 0, 1}, Reflection{0, 0, 2}, Reflection{2, 1, 1}}) {
    SCOPED_TRACE(std::to_string(want.h) + std::to_string(want.k) + std::to_string(want.l));
    const auto row = std::find_if(first.begin(), first.end(),
                                  [&](const Listed_Reflection& r) { return r.h == want.h && r.k == want.k && r.l == want.l; });
    ASSERT_TRUE(row != first.end());
    const double refined = corr_at(*row, a->value, c->value), started = corr_at(*row, 4.58, 2.95);
    EXPECT_NEAR(row->corr, refined, 1.0e-5 * refined);
    EXPECT_GT(std::fabs(row->corr - started), 1.0e-3 * refined) << "the factor of the starting cell";
    EXPECT_NEAR(fresh[static_cast<std::size_t>(row - first.begin())].corr, row->corr, 1.0e-5 * refined);
  }
}

// Profile matching of the constant-wavelength pattern (the K-alpha doublet,
// two excluded regions) stopped by NCY after one and after three cycles: the
// phase's reflection file saves the intensities of the model the run ends
// with, those of the reflections in the excluded regions with them, and the
// second wavelength takes the intensity of the first, so that a run started
// from the rewritten file (Irf 2) begins at the Chi2 the first ended with.
TEST(ConsoleEndToEndCellStarts, ProfileMatchingUnderTheDoubletRerunsAtTheChi2ItEndedWith) {
  const Program_Directory dir;
  calculate_pattern(dir, "rutile_pattern", docs_example("rutile_pattern.pcr"), "rutile.dat", "7");
  for (const std::string ncy : {"  1", "  3"}) {
    SCOPED_TRACE("NCY" + ncy);
    std::string pcr = constant_wavelength_refinement(1.002);
    pcr = replaced(pcr, "   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0",
                   "   2   0   0 0.0 0.0 1.0   2   0   0   0   0         0.000   0   7   0");
    // No structure: the codes of B and x(O) go.
    pcr = replaced(pcr, "                0.00     0.00     0.00    81.00", "                0.00     0.00     0.00     0.00");
    pcr = replaced(pcr, "              101.00   101.00     0.00    91.00", "                0.00     0.00     0.00     0.00");
    pcr = replaced(pcr, "     10    !Number of refined", "      7    !Number of refined");
    pcr = replaced(pcr, " 30  0.10  1.00", ncy + "  0.10  1.00");
    dir.write("matched.pcr", pcr);
    const Program_Result first = dir.start(px2k, {"matched", "rutile.dat"});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::vector<double> ended = factor_values(first.lines(), global_chi2);
    ASSERT_FALSE(ended.empty()) << first.output;
    // The reflections of the excluded regions are in the saved list.
    const Lines saved = lines_of(file_text(dir.run() / "matched1.hkl"));
    const auto has_reflection = [&](int h, int k, int l) {
      return std::any_of(saved.begin(), saved.end(), [&](const std::string& line) {
        std::istringstream in(line);
        int a = 0, b = 0, c = 0;
        return static_cast<bool>(in >> a >> b >> c) && a == h && b == k && c == l;
      });
    };
    EXPECT_TRUE(has_reflection(0, 0, 2)) << "(002) at 62.7 degrees, in the region 62 .. 64.5";
    const Program_Result again = dir.start(px2k, {"matched", "rutile.dat"});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("Reading reflections for pattern:"), std::string::npos) << again.output;
    const std::vector<double> rerun = factor_values(again.lines(), global_chi2);
    ASSERT_FALSE(rerun.empty()) << again.output;
    EXPECT_NEAR(rerun.front(), ended.back(), 1.0e-5 * ended.back() + 1.0e-4) << again.output;
  }
}

}  // namespace
