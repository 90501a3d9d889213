// A phase with a cell of its own in each pattern: lead sulphate measured with
// Cu K-alpha X-rays and with neutrons of 1.594 A, each pattern calculated by
// the engine from its own cell (the neutron cell 0.1 % longer, as a
// wavelength calibrated apart makes it), refined jointly by px2k with the
// cell of each pattern coded apart and the displacement parameters shared.
// Every start of either cell reaches one minimum, each refined cell has its
// deviations, a run from the rewritten file begins at the Chi2 it names, and
// each pattern's reflections, with the factors at their positions, are those
// of its own cell whatever the other pattern's cell.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <utility>  // pair
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

using Cell = std::array<double, 3>;
const Cell x_ray_cell = {8.48, 5.398, 6.959};
const Cell neutron_cell = {8.48848, 5.403398, 6.965959};

// The atoms of PbSO4 (P n m a) with their true displacement parameters, or
// the starts of the refinement with the codes of B (Pb, S and the O atoms
// sharing one).
std::string atoms(bool refined) {
  const auto row = [refined](const char* label, const char* type, const char* xyz, const char* b_true,
                             const char* b_start, const char* occ, const char* code) {
    return std::string(label) + "     " + type + "     " + xyz + "  " + (refined ? b_start : b_true) + "  " + occ +
           "   0   0   0    0\n                0.00     0.00     0.00   " + (refined ? code : "  0.00") +
           "      0.00\n";
  };
  return row("Pb", "PB", "0.18790  0.25000  0.16730", "1.40000", "1.20000", "0.50000", "131.00") +
         row("S ", "S ", "0.06540  0.25000  0.68410", "0.40000", "0.60000", "0.50000", "141.00") +
         row("O1", "O ", "0.90800  0.25000  0.59500", "1.60000", "1.60000", "0.50000", "151.00") +
         row("O2", "O ", "0.19350  0.25000  0.54320", "1.60000", "1.60000", "0.50000", "151.00") +
         row("O3", "O ", "0.08110  0.02720  0.80860", "1.60000", "1.60000", "1.00000", "151.00");
}

std::string cell_line(const Cell& c, double factor) {
  char line[96];
  std::snprintf(line, sizeof line, "   %.6f   %.6f   %.6f  90.000000  90.000000  90.000000\n", c[0] * factor,
                c[1] * factor, c[2] * factor);
  return line;
}

const std::string x_ray_asymmetry =
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
const std::string neutron_asymmetry =
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00\n";

// The profile lines of the phase in a pattern: scale, widths, cell.
std::string profile(const std::string& scale, const std::string& scale_code, const std::string& shape,
                    const std::string& widths, const std::string& cell, const std::string& cell_codes,
                    const std::string& asymmetry) {
  return "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n  " + scale + "       " + shape +
         "   0.00000   0.00000   0.00000   0.00000       0\n    " + scale_code +
         "     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n   " +
         widths + "   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         cell + cell_codes + asymmetry;
}

const std::string x_ray_widths = "0.010000  -0.006000   0.006000   0.010000   0.030000";
const std::string neutron_widths = "0.100000  -0.200000   0.150000   0.000000   0.000000";

// The calculation of one pattern (Job 2 X-rays, Job 3 neutrons) from its
// true values.
std::string calculation(bool neutrons) {
  std::string t = neutrons ? "PbSO4, neutrons of 1.594 A\n" : "PbSO4, Cu Ka1 + Ka2, a graphite monochromator\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  t += neutrons ? "   3   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
                : "   2   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0\n"
       "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  t += neutrons ? " 1.594000 1.594000  0.00000   60.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
                : " 1.540560 1.544390  0.50000   60.000  10.0000  0.7998  0.0000    0.00    0.0000  0.0000\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += neutrons ? "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   150.0000   0.000   0.000\n"
                : "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n";
  t += "      0    !Number of refined parameters\n"
       "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n";
  t += neutrons ? " -0.02000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
                : "  0.01500    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
  t += "!   Background coefficients/codes  (Polynomial of 6th degree)\n";
  t += neutrons ? "   150.000      0.000      0.000      0.000      0.000      0.000\n"
                : "   300.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "      0.00       0.00       0.00       0.00       0.00       0.00\n"
       "PbSO4\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += neutrons ? "   5   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
                : "   5   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0\n";
  t += "P n m a                  <--Space group symbol\n" + atoms(false);
  const std::string no_codes = "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += neutrons ? profile("2.0000", " 0.000", "0.40000", neutron_widths, cell_line(neutron_cell, 1.0), no_codes,
                          neutron_asymmetry)
                : profile("0.0030", " 0.000", "0.00000", x_ray_widths, cell_line(x_ray_cell, 1.0), no_codes,
                          x_ray_asymmetry);
  return t;
}

// The joint refinement (NPATT 2 1 1): the zero, the background and the scale
// of each pattern, the cell of each pattern under codes of its own, the
// three B shared; each cell started at its factor times the true one.
// `refined` false gives the same file with nothing refined.
std::string joint(double x_ray_factor, double neutron_factor, const std::string& ncy, bool refined = true) {
  // A code of the refinement, or 0 in its field.
  const auto code = [refined](const std::string& c) { return refined ? c : std::string(c.size() - 4, ' ') + "0.00"; };
  std::string t = "COMM PbSO4, X-rays and neutrons, a cell of its own in each pattern\nNPATT 2 1 1\nW_PAT 1.0 1.0\n"
                  "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                  "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
                  "   1   5   0   0   0   0   0   0   0   0   0   0   0   0\n"
                  "!File names of data(patterns) files\npx.dat\npn.dat\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
                  "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
                  "   0   0   1   0   0   0   0  10   0   0   0\n   0   0   1   0   0   0   0  10   0   0   0\n"
                  "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
                  " 1.540560 1.544390  0.50000   60.000 10.0000  0.7998  0.0000    0.00    0.0000  0.0000\n"
                  " 1.594000 1.594000  0.00000   60.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
                  "!NCY  Eps  R_at  R_an  R_pr  R_gl\n " +
                  ncy +
                  "  0.10  1.00  1.00  1.00  1.00\n"
                  "!     Thmin       Step       Thmax    PSD    Sent0\n"
                  "    10.0000   0.020000   120.0000   0.000   0.000\n"
                  "    10.0000   0.050000   150.0000   0.000   0.000\n" +
                  (refined ? "      15" : "       0") + "    !Number of refined parameters\n";
  const std::array<std::array<std::string, 3>, 2> globals = {
      {{"11.0", "21.00", "280.000"}, {"71.0", "81.00", "140.000"}}};
  for (const auto& [zero, background, level] : globals)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n  0.00000   " + code(zero) +
         "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Polynomial of 6th degree)\n   " +
         level + "      0.000      0.000      0.000      0.000      0.000\n      " + code(background) +
         "       0.00       0.00       0.00       0.00       0.00\n";
  t += "PbSO4\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   5   0   0   0   0   0   0          0.0000   0   0\n"
       "!Contributions (0/1) of this phase to the  2 patterns\n 1 1\n";
  for (const char* npr : {"7", "5"})
    t += std::string("!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   ") + npr +
         "    0      0      0\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  t += "P n m a                  <--Space group symbol\n" + atoms(refined);
  const std::string x_ray_codes = refined ? "   41.00000   51.00000   61.00000    0.00000    0.00000    0.00000\n"
                                          : "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  const std::string neutron_codes = refined ? "  101.00000  111.00000  121.00000    0.00000    0.00000    0.00000\n"
                                            : "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  t += profile(refined ? "0.0027" : "0.0030", code("31.000"), "0.00000", x_ray_widths,
               cell_line(x_ray_cell, x_ray_factor), x_ray_codes, x_ray_asymmetry);
  t += profile(refined ? "1.8000" : "2.0000", code("91.000"), "0.40000", neutron_widths,
               cell_line(neutron_cell, neutron_factor), neutron_codes, neutron_asymmetry);
  return t + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     120.000       1\n";
}

// The X-ray pattern read twice (from two copies), one cell shared by both
// patterns (codes 41, 51 and 61 on a, b and c of each), refined from a start
// 0.05 % short: `flags` is the NPATT line's flags of the two patterns ("1
// 0": the second excluded, "1 1": both refined). The zero, the background
// and the scale of pattern 1 and the three B are refined, pattern 2's own
// values fixed.
std::string shared_cell(const std::string& flags) {
  std::string t = "COMM PbSO4, X-rays, one cell in two patterns\nNPATT 2 " + flags + "\nW_PAT 1.0 1.0\n"
                  "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                  "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
                  "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
                  "!File names of data(patterns) files\npx.dat\npx2.dat\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
                  "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
                  "   0   0   1   0   0   0   0  10   0   0   0\n   0   0   1   0   0   0   0  10   0   0   0\n"
                  "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
                  " 1.540560 1.544390  0.50000   60.000 10.0000  0.7998  0.0000    0.00    0.0000  0.0000\n"
                  " 1.540560 1.544390  0.50000   60.000 10.0000  0.7998  0.0000    0.00    0.0000  0.0000\n"
                  "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 20  0.10  1.00  1.00  1.00  1.00\n"
                  "!     Thmin       Step       Thmax    PSD    Sent0\n"
                  "    10.0000   0.020000   120.0000   0.000   0.000\n"
                  "    10.0000   0.020000   120.0000   0.000   0.000\n"
                  "       9    !Number of refined parameters\n";
  const std::array<std::array<std::string, 2>, 2> globals = {{{"11.0", "21.00"}, {" 0.0", " 0.00"}}};
  for (const auto& [zero, background] : globals)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n  0.01500   " + zero +
         "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Polynomial of 6th degree)\n   300.000      0.000      0.000      0.000"
         "      0.000      0.000\n      " +
         background + "       0.00       0.00       0.00       0.00       0.00\n";
  t += "PbSO4\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   5   0   0   0   0   0   0          0.0000   0   0\n"
       "!Contributions (0/1) of this phase to the  2 patterns\n 1 1\n";
  for (int p = 0; p < 2; ++p)
    t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   7    0      0      0\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  std::string structure = atoms(true);
  for (const auto& [from, to] : {std::pair{"131.00", " 71.00"}, std::pair{"141.00", " 81.00"}, std::pair{"151.00", " 91.00"}})
    for (std::size_t at = structure.find(from); at != std::string::npos; at = structure.find(from, at))
      structure.replace(at, 6, to);
  t += "P n m a                  <--Space group symbol\n" + structure;
  const std::string cell_codes = "   41.00000   51.00000   61.00000    0.00000    0.00000    0.00000\n";
  t += profile("0.0030", "31.000", "0.00000", x_ray_widths, cell_line(x_ray_cell, 0.9995), cell_codes, x_ray_asymmetry);
  t += profile("0.0030", " 0.000", "0.00000", x_ray_widths, cell_line(x_ray_cell, 0.9995), cell_codes, x_ray_asymmetry);
  return t + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     120.000       1\n";
}

// The value lines of the cells of a control file: the line after each
// "!     a          b         c" heading.
std::vector<std::string> cell_value_lines(const fs::path& pcr) {
  const Lines lines = lines_of(file_text(pcr));
  std::vector<std::string> cells;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (starts_with(lines[i], "!     a          b         c")) cells.push_back(lines[i + 1]);
  return cells;
}

using Row = Reflection_Row;

std::vector<Row> pattern_rows(const Lines& out, int pattern) { return Pattern_Reflection_Rows(out, pattern); }

// The factor of a row of the X-ray pattern at the orthorhombic cell c: m (1
// + K cos^2 2theta) / (2 sin^2 theta cos theta) at the Bragg angle of Cu
// Ka1, K = Cthm 0.7998.
double x_ray_factor(const Row& r, const Cell& c) {
  const double d = 1.0 / std::sqrt(r.h * r.h / (c[0] * c[0]) + r.k * r.k / (c[1] * c[1]) + r.l * r.l / (c[2] * c[2]));
  const double sin_t = 1.540560 / (2.0 * d), theta = std::asin(sin_t), cos_2t = std::cos(2.0 * theta);
  return r.m * (1.0 + 0.7998 * cos_2t * cos_2t) / (2.0 * sin_t * sin_t * std::cos(theta));
}

const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";

void make_patterns(const Program_Directory& dir) {
  calculate_pattern(dir, "px_calc", calculation(false), "px.dat", "5");
  calculate_pattern(dir, "pn_calc", calculation(true), "pn.dat", "6");
}

// The two patterns refined from starts 0.05 % short in pattern 1's cell,
// pattern 2's and both, and from the true cells: each run converges, as it
// says, to the cells the patterns were made from; every refined cell of
// every pattern has a deviation in the listing and in the summary; the
// factor of every listed reflection of the X-ray pattern follows its law at
// that pattern's refined cell; a run from the rewritten file begins at the
// Chi2 the file names; and every start ends at one minimum, every value
// within a twentieth of its deviation of the true start's.
TEST(ConsoleEndToEndJointCells, EveryStartOfEitherCellReachesOneMinimumWithTheFactorsOfEachPatternsCell) {
  const Program_Directory dir;
  make_patterns(dir);
  const std::vector<std::string> names = {
      "Scale_ph1_pat1",  "Cell_A_ph1_pat1", "Cell_B_ph1_pat1", "Cell_C_ph1_pat1", "Scale_ph1_pat2",
      "Cell_A_ph1_pat2", "Cell_B_ph1_pat2", "Cell_C_ph1_pat2", "Biso_Pb_ph1",     "Biso_S_ph1",
      "Zero_pat1",       "Zero_pat2"};
  const std::vector<double> truth = {0.0030,          x_ray_cell[0],   x_ray_cell[1], x_ray_cell[2], 2.0,
                                     neutron_cell[0], neutron_cell[1], neutron_cell[2], 1.4,         0.4,
                                     0.015,           -0.02};
  struct Start {
    const char* what;
    double x_ray, neutron;
  };
  const std::vector<Start> starts = {{"the true cells", 1.0, 1.0},
                                     {"pattern 1's cell 0.05 % short", 0.9995, 1.0},
                                     {"pattern 2's cell 0.05 % short", 1.0, 0.9995},
                                     {"both cells 0.05 % short", 0.9995, 0.9995}};
  std::vector<std::vector<std::optional<Refined>>> endings;
  for (const Start& s : starts) {
    SCOPED_TRACE(s.what);
    dir.write("joint.pcr", joint(s.x_ray, s.neutron, "40"));
    const Program_Result run = dir.start(px2k, {"joint"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
    const Listing out = listing_of(dir.run() / "joint.out");
    std::vector<std::optional<Refined>> values;
    for (std::size_t k = 0; k < names.size(); ++k) {
      values.push_back(final_parameter(out.lines, names[k]));
      expect_within_three_sigma(values.back(), truth[k], names[k]);
    }
    endings.push_back(values);
    // The deviations of both cells in the summary: the three lengths of each
    // pattern's cell block.
    const Lines summary = lines_of(file_text(dir.run() / "joint.sum"));
    int blocks = 0;
    for (std::size_t i = 0; i + 3 < summary.size(); ++i) {
      if (!starts_with(summary[i], " => Cell parameters      :")) continue;
      ++blocks;
      for (std::size_t j = 1; j <= 3; ++j) {
        const std::vector<double> v = numbers_in(summary[i + j]);
        ASSERT_EQ(v.size(), 2u) << summary[i + j];
        EXPECT_GT(v[1], 0.0) << "pattern " << blocks << ": " << summary[i + j];
      }
    }
    EXPECT_EQ(blocks, 2);
    // The X-ray pattern's factors at its own refined cell.
    ASSERT_TRUE(values[1] && values[2] && values[3]);
    const Cell refined = {values[1]->value, values[2]->value, values[3]->value};
    const std::vector<Row> rows = pattern_rows(out.lines, 1);
    ASSERT_GT(rows.size(), 200u);
    for (const Row& r : rows)
      EXPECT_NEAR(r.corr, x_ray_factor(r, refined), 2.0e-5 * r.corr) << r.h << " " << r.k << " " << r.l;
    // The rerun begins at the Chi2 the file names, which is the one the run
    // ended with.
    const std::vector<double> ended = factor_values(run.lines(), global_chi2);
    ASSERT_FALSE(ended.empty());
    EXPECT_NEAR(named_chi2(dir.run() / "joint.pcr"), ended.back(), 5.0e-4 * ended.back());
    const Program_Result again = dir.start(px2k, {"joint"});
    ASSERT_EQ(again.status, 0) << again.output;
    const std::vector<double> began = factor_values(again.lines(), global_chi2);
    ASSERT_FALSE(began.empty());
    EXPECT_NEAR(began.front(), ended.back(), 1.0e-5 * ended.back() + 1.0e-4);
  }
  for (std::size_t s = 1; s < endings.size(); ++s)
    for (std::size_t k = 0; k < names.size(); ++k) {
      ASSERT_TRUE(endings[0][k] && endings[s][k]) << names[k];
      EXPECT_NEAR(endings[s][k]->value, endings[0][k]->value, 0.05 * endings[0][k]->sigma)
          << names[k] << ", " << starts[s].what;
    }
}

// Pattern 2's cell alone 1 % short or long, nothing refined: pattern 1's
// reflections, their positions, widths and factors are listed as they are
// with pattern 2's true cell, row for row.
TEST(ConsoleEndToEndJointCells, EachPatternsReflectionListIsThatOfItsOwnCell) {
  const Program_Directory dir;
  make_patterns(dir);
  const auto rows_with = [&dir](double neutron_factor) {
    dir.write("alone.pcr", joint(1.0, neutron_factor, " 1", false));
    const Program_Result run = dir.start(px2k, {"alone"});
    EXPECT_EQ(run.status, 0) << run.output;
    return pattern_rows(listing_of(dir.run() / "alone.out").lines, 1);
  };
  const std::vector<Row> own = rows_with(1.0);
  ASSERT_GT(own.size(), 200u);
  for (const double factor : {0.99, 1.01}) {
    SCOPED_TRACE("pattern 2's cell " + std::to_string(factor) + " times its own");
    const std::vector<Row> rows = rows_with(factor);
    ASSERT_EQ(rows.size(), own.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].text, own[r].text) << "row " << r + 1;
  }
  for (const Row& r : own) EXPECT_NEAR(r.corr, x_ray_factor(r, x_ray_cell), 2.0e-5 * r.corr) << r.h << r.k << r.l;
}

// One cell shared by two patterns is one value: the rewritten file writes it
// with the same digits in the cell line of each pattern, the digits of the
// value the listing gives, whether the second pattern is refined too or
// excluded, after the run and after a rerun from the rewritten file.
TEST(ConsoleEndToEndJointCells, ASharedCellIsWrittenWithTheSameDigitsInEveryPattern) {
  for (const char* flags : {"1 0", "1 1"}) {
    SCOPED_TRACE(std::string("NPATT 2 ") + flags);
    const Program_Directory dir;
    calculate_pattern(dir, "px_calc", calculation(false), "px.dat", "5");
    // A file named by two patterns in a row is read on as a file of banks:
    // the second pattern reads a copy of its own.
    fs::copy_file(dir.run() / "px.dat", dir.run() / "px2.dat");
    dir.write("shared.pcr", shared_cell(flags));
    for (const char* run_of : {"the run", "the rerun"}) {
      SCOPED_TRACE(run_of);
      const Program_Result run = dir.start(px2k, {"shared"});
      ASSERT_EQ(run.status, 0) << run.output;
      const std::vector<std::string> cells = cell_value_lines(dir.run() / "shared.pcr");
      ASSERT_EQ(cells.size(), 2u);
      const std::vector<double> first = numbers_in(cells[0]), second = numbers_in(cells[1]);
      ASSERT_EQ(first.size(), 6u) << cells[0];
      std::istringstream a(cells[0]), b(cells[1]);
      for (int k = 0; k < 6; ++k) {
        std::string x, y;
        a >> x;
        b >> y;
        EXPECT_EQ(x, y) << "cell value " << k + 1;
      }
      const Listing out = listing_of(dir.run() / "shared.out");
      const char* names[3] = {"Cell_A_ph1_pat1", "Cell_B_ph1_pat1", "Cell_C_ph1_pat1"};
      for (int k = 0; k < 3; ++k) {
        const std::optional<Refined> listed = final_parameter(out.lines, names[k]);
        ASSERT_TRUE(listed) << names[k];
        EXPECT_EQ(static_cast<float>(first[static_cast<std::size_t>(k)]), static_cast<float>(listed->value))
            << names[k] << ": " << cells[0];
      }
    }
  }
}

// The joint file with pattern 2's wavelength refined too (code 161, the
// 16th parameter), from its true value.
std::string joint_with_wavelength(const std::string& ncy) {
  std::string t = joint(1.0, 1.0, ncy);
  const std::string lambda = "0.000000    0.00   0";
  const std::size_t first = t.find(lambda);
  const std::size_t second = first == std::string::npos ? first : t.find(lambda, first + 1);
  EXPECT_NE(second, std::string::npos);
  if (second != std::string::npos) t.replace(second, lambda.size(), "1.594000  161.00   0");
  return replaced(t, "      15    !Number of refined parameters", "      16    !Number of refined parameters");
}

// A phase's own cell in a pattern whose wavelength refines too has its
// deviations, as the same pattern refined alone gives them: in the final
// list, the summary, the CIF report of the pattern and the ZERR line of the
// SHELX file (Rpa -1, Fou 2 on pattern 2). The two patterns' data files
// share their name (pbso4.xrd, pbso4.neu): the powder CIF holds a block of
// each, each with an id of its own.
TEST(ConsoleEndToEndJointCells, ACellOfAPatternWhoseWavelengthRefinesHasItsDeviations) {
  const Program_Directory dir;
  make_patterns(dir);
  fs::rename(dir.run() / "px.dat", dir.run() / "pbso4.xrd");
  fs::rename(dir.run() / "pn.dat", dir.run() / "pbso4.neu");
  std::string pcr = replaced(joint_with_wavelength("10"), "px.dat\npn.dat\n", "pbso4.xrd\npbso4.neu\n");
  pcr = replaced(pcr, "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0");
  pcr = replaced(pcr, "   0   0   1   0   0   0   0  10   0   0   0\n   0   0   1   0   0   0   0  10   0   0   0",
                 "   0   0   1   0   0   0   0  10   0   0   0\n   0   0   1   0   0   0   0  10   0   2   0");
  dir.write("sep.pcr", pcr);
  const Program_Result run = dir.start(px2k, {"sep"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Listing out = listing_of(dir.run() / "sep.out");
  for (const char* name : {"Cell_A_ph1_pat2", "Cell_B_ph1_pat2", "Cell_C_ph1_pat2", "Cell_A_ph1_pat1"}) {
    const std::optional<Refined> r = final_parameter(out.lines, name);
    ASSERT_TRUE(r) << name << ":\n" << final_list(out.lines);
    EXPECT_GT(r->sigma, 0.0) << name;
  }
  const std::string ins = file_text(dir.run() / "sep.ins");
  const std::size_t zerr = ins.find("ZERR ");
  ASSERT_NE(zerr, std::string::npos) << ins;
  const std::vector<double> errors = numbers_in(ins.substr(zerr, ins.find('\n', zerr) - zerr));
  ASSERT_EQ(errors.size(), 6u);
  for (int k = 0; k < 3; ++k) EXPECT_GT(errors[static_cast<std::size_t>(k)], 0.0) << "ZERR " << k + 1;
  const std::string cif = file_text(dir.run() / "sep_2.cif");
  const std::size_t a = cif.find("_cell_length_a");
  ASSERT_NE(a, std::string::npos);
  EXPECT_NE(cif.substr(a, cif.find('\n', a) - a).find('('), std::string::npos) << cif.substr(a, 60);
  // The summary's cell of pattern 2 with its deviations.
  const Lines summary = lines_of(file_text(dir.run() / "sep.sum"));
  std::vector<double> deviations;
  for (std::size_t i = 0; i + 3 < summary.size(); ++i)
    if (starts_with(summary[i], " => Cell parameters      :"))
      for (std::size_t j = 1; j <= 3; ++j) deviations.push_back(numbers_in(summary[i + j]).back());
  ASSERT_EQ(deviations.size(), 6u);
  for (const double d : deviations) EXPECT_GT(d, 0.0);
  // One powder CIF of the two blocks, each block id its own.
  std::vector<std::string> ids;
  for (const std::string& line : lines_of(file_text(dir.run() / "pbso4_prof.cif")))
    if (starts_with(line, "_pd_block_id")) ids.push_back(line);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
}

}  // namespace
