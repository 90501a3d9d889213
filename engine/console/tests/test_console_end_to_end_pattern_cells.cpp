// A phase with a cell of its own in each of two patterns, against the same
// pattern run alone: every reader of the phase's cell takes the cell of the
// pattern it works for. The widths of an anisotropic (harmonic) size model,
// the reflection rows and every file of a pattern (CIF, SHELX, Fourier and
// reflection files) are those of the pattern run alone; a rigid group is
// placed, and the files of the phase (scene, QZF, distances) are written, in
// the cell of the phase's first refined pattern, whatever the other
// pattern's cell and whether that cell was refined last.
#include <gtest/gtest.h>

#include <algorithm>  // min
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <utility>  // pair
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// One pattern of the runs: Cu Ka1 from 15 to 75 degrees, its data file
// (none for a calculation, Job 2), its cell and the codes of a, b and c
// and of the scale, and its Fou and Hkl flags.
struct Pattern {
  std::string data;
  std::string cell;
  std::string cell_codes = "    0.00000    0.00000    0.00000";
  std::string scale_code = " 0.000";
  int fou = 0;
  int hkl = 1;
};

// The phase in P 21 21 21: a rigid group of three atoms (C1 on the group's
// origin, C2 and C3 placed from it), or three free atoms.
std::string rigid_atoms() {
  return filled(rigid_group_atoms, {{"theta", "40.00000"}, {"c_theta", "  0.00"}, {"x0", "0.20000"}, {"c_x0", "  0.00"}});
}
const std::string free_atoms = R"(!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
C1     C      0.20000  0.30000  0.10000  0.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
C2     C      0.41000  0.18000  0.23000  0.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
C3     O      0.12000  0.44000  0.27000  0.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)";

// The profile lines of the phase in a pattern: a TCH profile whose size
// broadening follows the orthorhombic harmonics (Size-Model 18) of the
// direction of each reflection in the pattern's cell.
std::string profile(const Pattern& p) {
  return "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  3.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n    " +
         p.scale_code +
         "     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000   18\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         p.cell + "  90.000000  90.000000  90.000000\n" + p.cell_codes +
         "    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "! Size harmonics\n"
         "  0.40000  0.25000 -0.12000  0.18000  0.06000  0.09000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// A control file of the patterns in the NPATT layout, every pattern
// refined (or calculated) and the phase contributing to each: `rigid` the
// group, else the free atoms; `jdi` the phase's Jdi flag (3: the distances
// and the QZF file); `refined` the number of refined parameters. The run writes the CIF files (Rpa -1).
std::string control_file(const std::vector<Pattern>& patterns, bool rigid, int refined, int jdi = 0) {
  const std::size_t n = patterns.size();
  std::string flags;
  for (std::size_t p = 0; p < n; ++p) flags += " 1";
  std::string t = "COMM A phase with a cell of its own in each pattern\nNPATT " + std::to_string(n) + flags + "\nW_PAT";
  for (std::size_t p = 0; p < n; ++p) t += " 1.0";
  t += "\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (const Pattern& p : patterns)
    t += std::string("   ") + (p.data.empty() ? "2" : "0") + "   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  t += "!File names of data(patterns) files\n";
  for (const Pattern& p : patterns) t += (p.data.empty() ? std::string("none.dat") : p.data) + "\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  for (const Pattern& p : patterns)
    t += "   0   0   1   0   0   0   0  10   " + std::to_string(p.hkl) + "   " + std::to_string(p.fou) + "   0\n";
  t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  for (std::size_t p = 0; p < n; ++p)
    t += " 1.540560 1.540560  0.00000   50.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n!     Thmin       Step       Thmax    PSD    Sent0\n";
  for (std::size_t p = 0; p < n; ++p) t += "    15.0000   0.040000    75.0000   0.000   0.000\n";
  t += "      " + std::to_string(refined) + "    !Number of refined parameters\n";
  for (std::size_t p = 0; p < n; ++p)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Polynomial of 6th degree)\n"
         "   200.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n";
  t += std::string("Three atoms\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   3   0   0   ") +
       (rigid ? "4" : "0") + "   0   0   0          0.0000   0   " + (jdi != 0 ? "1" : "0") + "\n";
  if (jdi != 0) t += "!Jvi Jdi Hel Sol Mom Ter N_Domains\n   0   " + std::to_string(jdi) + "   0   0   0   0   0\n";
  t += "!Contributions (0/1) of this phase to the  " + std::to_string(n) + " patterns\n";
  for (std::size_t p = 0; p < n; ++p) t += " 1";
  t += "\n";
  for (std::size_t p = 0; p < n; ++p)
    t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   7    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  if (jdi == 3) t += "!   Max_dst(dist)     (angles)  Bond-Valence Calc.\n   2.6000       2.6000      NO\n";
  t += "P 21 21 21               <--Space group symbol\n" + (rigid ? rigid_atoms() : free_atoms);
  for (const Pattern& p : patterns) t += profile(p);
  return t + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   15.000      75.000       1\n";
}

const std::string cell_1 = "   6.000000   7.000000   8.000000";
const std::string cell_2 = "   6.300000   7.000000   8.600000";

// The cell line pattern `pattern` of a control file gives (the line after
// its `pattern`-th cell heading), its a, b and c as the file writes them.
std::string written_cell(const fs::path& pcr, int pattern) {
  const Lines lines = lines_of(file_text(pcr));
  int seen = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (starts_with(lines[i], "!     a          b         c") && ++seen == pattern) {
      std::istringstream in(lines[i + 1]);
      std::string a, b, c;
      in >> a >> b >> c;
      return "   " + a + "   " + b + "   " + c;
    }
  return {};
}

// The lines of a file from its first line that begins with `from` (the
// whole file for an empty `from`), those that begin with a prefix of
// `skipped` left out.
Lines lines_from(const fs::path& file, const std::string& from, const std::vector<std::string>& skipped = {}) {
  const Lines all = lines_of(file_text(file));
  Lines kept;
  bool on = from.empty();
  for (const std::string& line : all) {
    on = on || starts_with(line, from);
    if (!on) continue;
    bool skip = false;
    for (const std::string& s : skipped) skip = skip || starts_with(line, s);
    if (!skip) kept.push_back(line);
  }
  return kept;
}

void expect_same_lines(const Lines& joint, const Lines& alone, const std::string& what) {
  ASSERT_FALSE(alone.empty()) << what;
  EXPECT_EQ(joint.size(), alone.size()) << what;
  for (std::size_t i = 0; i < std::min(joint.size(), alone.size()); ++i)
    EXPECT_EQ(joint[i], alone[i]) << what << ", line " << i + 1;
}

// The columns of a reflection row of the TCH layout that tell its place and
// shape alone: the multiplicity, Hw, 2theta, HwG, HwL, eta, d and CORR, not
// the intensities (Icalc, Iobs and Sigma, columns 3 to 5 of the reals).
std::vector<double> geometry_of(const Reflection_Row& r) {
  std::vector<double> g = {static_cast<double>(r.m)};
  for (std::size_t k = 0; k < r.numbers.size(); ++k)
    if (k < 2 || k > 4) g.push_back(r.numbers[k]);
  return g;
}

// Two calculated patterns of free atoms, each in a cell of its own, against
// each pattern calculated alone: every row of each pattern's reflection
// listing (their widths from the harmonic size model in that pattern's
// cell), the pattern's reflection file and the phase block of its CIF, and
// the SHELX file of pattern 2, which the run writes for it alone (Fou 2),
// are those of the pattern alone; the widths of the two patterns differ.
TEST(ConsoleEndToEndPatternCells, EachCalculatedPatternIsThatOfThePatternAlone) {
  const Program_Directory joint, alone;
  const Pattern first{.data = "", .cell = cell_1};
  const Pattern second{.data = "", .cell = cell_2, .fou = 2};
  joint.write("cells.pcr", control_file({first, second}, false, 0));
  const Program_Result run = joint.start(px2k, {"cells"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Lines together = listing_of(joint.run() / "cells.out").lines;
  std::vector<std::vector<Reflection_Row>> rows_together;
  for (int p = 1; p <= 2; ++p) {
    SCOPED_TRACE("pattern " + std::to_string(p));
    const Pattern& own = p == 1 ? first : second;
    alone.write("cells.pcr", control_file({own}, false, 0));
    const Program_Result by_itself = alone.start(px2k, {"cells"});
    ASSERT_EQ(by_itself.status, 0) << by_itself.output;
    const std::vector<Reflection_Row> rows = Pattern_Reflection_Rows(together, p);
    const std::vector<Reflection_Row> own_rows = Pattern_Reflection_Rows(listing_of(alone.run() / "cells.out").lines, 1);
    ASSERT_GT(own_rows.size(), 50u);
    ASSERT_EQ(rows.size(), own_rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].text, own_rows[r].text) << "row " << r + 1;
    rows_together.push_back(rows);
    const std::string suffix = "_" + std::to_string(p);
    expect_same_lines(lines_from(joint.run() / ("cells" + suffix + ".hkl"), ""),
                      lines_from(alone.run() / "cells.hkl", ""), "the reflection file");
    expect_same_lines(lines_from(joint.run() / ("cells" + suffix + ".cif"), "data_Three_atoms"),
                      lines_from(alone.run() / "cells.cif", "data_Three_atoms"), "the phase block of the CIF");
    if (p == 2)
      expect_same_lines(lines_from(joint.run() / "cells.ins", ""), lines_from(alone.run() / "cells.ins", ""),
                        "the SHELX file");
  }
  // The size broadening does follow each pattern's own cell: a width of
  // some reflection differs between the patterns.
  bool differ = false;
  for (std::size_t r = 0; r < std::min(rows_together[0].size(), rows_together[1].size()); ++r)
    differ = differ || (rows_together[0][r].h == rows_together[1][r].h && rows_together[0][r].k == rows_together[1][r].k &&
                        rows_together[0][r].l == rows_together[1][r].l &&
                        rows_together[0][r].numbers.at(0) != rows_together[1][r].numbers.at(0));
  EXPECT_TRUE(differ);
}

// A rigid group refined against two patterns in which only pattern 2's
// cell and scale are refined (one cycle, so that pattern 2's cell is the
// cell updated last): pattern 1, the group's reference, is as it is run
// alone with nothing refined, in every reflection row (intensities from the
// group placed in its cell, widths from its cell) and in its files (the
// CIF's phase block, the SHELX, Fourier and reflection files) and the
// phase's files (scene, QZF and distance files); pattern 2 keeps the place
// and shape of every reflection of the cell it was refined to, as a run of
// pattern 2 alone with that cell gives them.
TEST(ConsoleEndToEndPatternCells, ARigidGroupAndTheStructureFilesTakeTheReferenceCell) {
  const Program_Directory joint, alone;
  const Program_Directory calculations;
  // The data: each pattern calculated alone from the true group.
  for (const auto& [cell, data] : {std::pair{cell_1, std::string("pa.dat")}, std::pair{cell_2, std::string("pb.dat")}}) {
    Pattern truth{.data = "", .cell = cell};
    std::string pcr = control_file({truth}, true, 0);
    calculate_pattern(joint, data.substr(0, 2) + "_calc", pcr, data, data == "pa.dat" ? "11" : "12");
    fs::copy_file(joint.run() / data, alone.run() / data);
  }
  // Pattern 2's cell starts 0.2 % short.
  const Pattern first{.data = "pa.dat", .cell = cell_1, .fou = 2};
  const Pattern second{.data = "pb.dat", .cell = "   6.287400   6.986000   8.582800",
                       .cell_codes = "   11.00000   21.00000   31.00000", .scale_code = "41.000"};
  joint.write("cells.pcr", control_file({first, second}, true, 4, 3));
  const Program_Result run = joint.start(px2k, {"cells"});
  ASSERT_EQ(run.status, 0) << run.output;
  const Lines together = listing_of(joint.run() / "cells.out").lines;

  alone.write("cells.pcr", control_file({first}, true, 0, 3));
  const Program_Result first_alone = alone.start(px2k, {"cells"});
  ASSERT_EQ(first_alone.status, 0) << first_alone.output;
  const std::vector<Reflection_Row> rows = Pattern_Reflection_Rows(together, 1);
  const std::vector<Reflection_Row> own = Pattern_Reflection_Rows(listing_of(alone.run() / "cells.out").lines, 1);
  ASSERT_GT(own.size(), 50u);
  ASSERT_EQ(rows.size(), own.size());
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].text, own[r].text) << "pattern 1, row " << r + 1;
  const std::map<std::string, std::pair<std::string, std::string>> files = {
      {"the CIF's phase block", {"cells_1.cif", "cells.cif"}},
      {"the Fourier file", {"cells_1.fou", "cells.fou"}},
      {"the reflection file", {"cells_1.hkl", "cells.hkl"}},
      {"the SHELX file", {"cells.ins", "cells.ins"}},
      {"the scene file", {"cells1.pxt", "cells1.pxt"}},
      {"the QZF file", {"cells_1.qzf", "cells_1.qzf"}},
      {"the distance file", {"cells_1.dis", "cells_1.dis"}}};
  // The phase block of the CIF gives, besides the phase, the run's count of
  // refined parameters and the agreement it expects from it.
  const std::vector<std::string> run_items = {"_refine_ls_number_parameters", "_pd_proc_ls_prof_wR_expected",
                                              "_pd_proc_ls_prof_cwR_expected", "_pd_proc_ls_prof_chi2",
                                              "_pd_proc_ls_prof_echi2"};
  for (const auto& [what, names] : files) {
    const bool cif = what == "the CIF's phase block";
    expect_same_lines(lines_from(joint.run() / names.first, cif ? "data_Three_atoms" : "", cif ? run_items : Lines{}),
                      lines_from(alone.run() / names.second, cif ? "data_Three_atoms" : "", cif ? run_items : Lines{}),
                      what);
  }

  // Pattern 2 alone with the cell the joint run wrote for it.
  const Pattern refined_second{.data = "pb.dat", .cell = written_cell(joint.run() / "cells.pcr", 2)};
  ASSERT_FALSE(refined_second.cell.empty());
  alone.write("cells.pcr", control_file({refined_second}, true, 0));
  const Program_Result second_alone = alone.start(px2k, {"cells"});
  ASSERT_EQ(second_alone.status, 0) << second_alone.output;
  const std::vector<Reflection_Row> rows_2 = Pattern_Reflection_Rows(together, 2);
  const std::vector<Reflection_Row> own_2 = Pattern_Reflection_Rows(listing_of(alone.run() / "cells.out").lines, 1);
  ASSERT_GT(own_2.size(), 50u);
  ASSERT_EQ(rows_2.size(), own_2.size());
  for (std::size_t r = 0; r < rows_2.size(); ++r)
    EXPECT_EQ(geometry_of(rows_2[r]), geometry_of(own_2[r])) << "pattern 2, row " << r + 1 << ": " << rows_2[r].text;
}

}  // namespace
