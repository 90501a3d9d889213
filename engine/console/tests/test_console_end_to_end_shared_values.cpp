// A value that codewords make one across patterns stays one in every
// pattern's lines, the excluded pattern's too: silicon measured twice with
// one cell, one zero, one width or one scale coded alike in both patterns,
// and MnO measured twice with a magnetic phase for each pattern whose
// moments share one code, each run through px2k with pattern 2 excluded,
// both refined, and pattern 1 excluded in turn. Every run converges, as it
// says, and the rewritten file gives the shared value once in both
// patterns' lines; a run from the file both patterns refined begins at the
// Chi2 it names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// The numbers of the line `offset` lines after the nth line (from 1) that
// begins with `head`; none when there is no such line.
std::vector<double> numbers_after(const Lines& lines, const std::string& head, int nth, std::size_t offset = 1) {
  int seen = 0;
  for (std::size_t i = 0; i + offset < lines.size(); ++i)
    if (starts_with(lines[i], head) && ++seen == nth) return numbers_in(lines[i + offset]);
  return {};
}

// The control file of two silicon patterns (NPATT layout) with `flags`; the
// scale of each pattern coded apart (11, 21) unless the scale is the shared
// value, and the shared value (cell, zero, W or scale) coded 31 in both
// patterns from the start given.
std::string silicon_pair(const std::string& flags, const std::string& shared) {
  const auto is = [&shared](const char* what) { return shared == what; };
  std::string t = two_pattern_head("silicon twice, one " + shared, flags, "1", "0", "si");
  t += std::string(is("scale") ? "   1" : "   3") + "    !Number of refined parameters\n";
  for (int p = 0; p < 2; ++p)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n" +
         std::string(is("zero") ? "  0.00000   31.0" : "  0.02000    0.0") +
         "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "   120.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n";
  t += "Si\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   0   0   0   0  0.0   0   0\n"
       "!Contributions\n 1 1\n";
  for (int p = 0; p < 2; ++p)
    t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5   0   0   0\n! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc\n"
         "  0.0  0.0  1.0  1.0  0.0  0.0  0.0\n";
  t += "F d -3 m                 <--Space group symbol\n"
       "Si     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0\n"
       "                0.00     0.00     0.00     0.00      0.00\n";
  for (int p = 1; p <= 2; ++p)
    t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n  0.0040       0.40000   0.00000"
         "   0.00000   0.00000   0.00000       0\n    " +
         std::string(is("scale") ? "11.000" : p == 1 ? "11.000" : "21.000") +
         "     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.010000  -0.008000   " +
         (is("width") ? "0.009000" : "0.006000") +
         "   0.000000   0.000000   0.000000   0.000000    0\n      0.000      0.000     " +
         (is("width") ? "31.000" : " 0.000") +
         "      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         (is("cell") ? "   5.425000   5.425000   5.425000  90.000000  90.000000  90.000000\n"
                       "   31.00000   31.00000   31.00000    0.00000    0.00000    0.00000\n"
                     : "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000\n"
                       "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n") +
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return t;
}

// MnO measured twice: the nuclear phase in both patterns (its scale coded
// apart in each), a magnetic phase for each pattern (contributions 1 0 and
// 0 1) taking that pattern's scale, the moments of both coded 31 from 2.5
// Bohr magnetons.
std::string magnetic_pair(const std::string& flags) {
  std::string t = mno_pair_with_nuclear_phase("MnO twice, a magnetic phase for each pattern", flags, "3");
  for (const auto& [name, contributions, scale] :
       {std::array<const char*, 3>{"MnO magnetic, pattern 1", "1 0", "11.000"},
        std::array<const char*, 3>{"MnO magnetic, pattern 2", "0 1", "21.000"}})
    t += std::string(name) + "\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   1  -1   0   0  0.0   1   0\n" +
         phase_contributions(contributions) +
         "P 1                      <--Space group symbol\n!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM x,y,z\n"
         "MSYM u,v,w,0.0\n!\n!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
         "Mn    MMN2  1   0  0.00000 0.00000 0.00000 0.50000 1.00000  2.50000  0.00000  0.00000\n"
         "               0.00    0.00    0.00    0.00    0.00   31.00    0.00    0.00\n"
         "            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000\n"
         "               0.00    0.00    0.00    0.00    0.00    0.00    0.00\n" +
         mno_profile_lines(scale) +
         "! Propagation vectors:\n   0.0000000   0.0000000   0.5000000          Propagation Vector  1\n"
         "    0.000000    0.000000    0.000000\n";
  return t;
}

TEST(ConsoleEndToEndSharedValues, AValueCodedAsOneIsOneInEveryPatternExcludedOrNot) {
  const Program_Directory dir;
  // Silicon with zero 0.02, scale 0.005, W 0.006 and a 5.431 (each pattern
  // its noise); MnO with its moment of 4 Bohr magnetons.
  for (const auto& [data, seed] : {std::array<const char*, 2>{"si1.dat", "21"}, std::array<const char*, 2>{"si2.dat", "22"}})
    calculate_pattern(dir, "si_calc",
                      filled(silicon_pcr, silicon_values({{"job", "2"}, {"ncy", " 1"}, {"refined", "0"},
                                                          {"zero", "0.02000"}, {"c_zero", " 0.0"},
                                                          {"scale", "0.0050"}, {"c_scale", " 0.000"}})),
                      data, seed);
  for (const auto& [data, seed] : {std::array<const char*, 2>{"mno1.dat", "45"}, std::array<const char*, 2>{"mno2.dat", "46"}})
    calculate_pattern(dir, "mno_calc",
                      filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                            {"scale", "3.0000"}, {"c_scale", " 0.000"},
                                                            {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                      data, seed);
  struct Case {
    const char* what;
    std::function<std::string(const std::string& flags)> pcr;
    // The shared value in the lines of pattern (or magnetic phase) 1 or 2
    // of a control file.
    std::function<double(const Lines& pcr, int pattern)> value;
    double start, truth, within;
  };
  const auto silicon = [](const char* shared) {
    return [shared](const std::string& flags) { return silicon_pair(flags, shared); };
  };
  const auto field = [](const char* head, std::size_t offset, std::size_t at) {
    return [=](const Lines& pcr, int pattern) {
      const std::vector<double> v = numbers_after(pcr, head, pattern, offset);
      return v.size() > at ? v[at] : -1.0e30;
    };
  };
  // Rx of the Mn atom of magnetic phase 1 or 2 (the numbers of its line
  // with a point: x, y, z, B, occupancy, Rx, ...).
  const auto moment = [](const Lines& pcr, int phase) {
    int seen = 0;
    for (const std::string& line : pcr)
      if (starts_with(line, "Mn ") && line.find(" MMN2 ") != std::string::npos && ++seen == phase) {
        const std::vector<double> v = numbers_in(line);
        return v.size() > 5 ? v[5] : -1.0e30;
      }
    return -1.0e30;
  };
  const std::vector<Case> cases = {
      {"the cell", silicon("cell"), field("!     a          b         c", 1, 0), 5.425, 5.431, 2.0e-4},
      {"the zero", silicon("zero"), field("!  Zero    Code", 1, 0), 0.0, 0.02, 3.0e-3},
      {"the width W", silicon("width"), field("!       U         V          W", 1, 2), 0.009, 0.006, 1.5e-3},
      {"the scale", silicon("scale"), field("!  Scale        Shape1", 1, 0), 0.004, 0.005, 1.0e-4},
      {"the magnetic moment", magnetic_pair, moment, 2.5, 4.0, 0.3},
  };
  const std::string global_chi2 = " => Global user-weigthed Chi2 (Bragg contrib.):";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string pcr = c.pcr("1 0");
    for (const char* flags : {"1 0", "1 1", "0 1"}) {
      SCOPED_TRACE(std::string("NPATT 2 ") + flags);
      pcr = replaced(pcr, pcr.substr(pcr.find("NPATT"), pcr.find('\n', pcr.find("NPATT")) - pcr.find("NPATT")),
                     std::string("NPATT 2 ") + flags);
      dir.write("shared.pcr", pcr);
      const Program_Result run = dir.start(px2k, {"shared"});
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
      pcr = file_text(dir.run() / "shared.pcr");
      const Lines lines = lines_of(pcr);
      const double first = c.value(lines, 1), second = c.value(lines, 2);
      EXPECT_EQ(first, second) << "the value of pattern 1 and of pattern 2";
      EXPECT_NE(first, c.start) << "the value moved";
      EXPECT_NEAR(first, c.truth, c.within);
      if (std::string(flags) != "1 1") continue;
      // Both patterns refined: a run from the file begins at its Chi2.
      const std::vector<double> ended = factor_values(run.lines(), global_chi2);
      ASSERT_FALSE(ended.empty());
      const Program_Result again = dir.start(px2k, {"shared"});
      ASSERT_EQ(again.status, 0) << again.output;
      const std::vector<double> began = factor_values(again.lines(), global_chi2);
      ASSERT_FALSE(began.empty());
      EXPECT_NEAR(began.front(), ended.back(), 1.0e-5 * ended.back() + 1.0e-4);
      pcr = file_text(dir.run() / "shared.pcr");
    }
  }
}

}  // namespace
