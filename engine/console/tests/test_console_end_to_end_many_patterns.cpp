// Many patterns refined together, each with a cell of its own: silicon under
// Cu K-alpha1 in eight patterns, each calculated by the engine (Job 2, with
// counting noise from a seed of its own) from its own cell and zero, then
// refined jointly by px2k, the zero, the background, the scale and the cell
// of each pattern under codes of its own and B shared. Each point of the
// joint run has derivatives by its own pattern's parameters and B alone.
// Every pattern's cell and zero refine back to the ones it was made from;
// the run, like every run of these tests, gives the same files at every
// number of threads (engine_console_runs_at_thread_counts).
#include <gtest/gtest.h>

#include <cstdio>  // snprintf
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

constexpr int patterns = 8;

// The cell and the zero pattern k (1 ..) was made from.
double cell_of(int k) { return 5.4310 + 0.0008 * (k - 1); }
double zero_of(int k) { return 0.01 * (k - 4.5) / 4.0; }

std::string number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const std::string profile_head = "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
const std::string widths =
    "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    "   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0\n"
    "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
const std::string cell_head = "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
const std::string asymmetry =
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00\n";

std::string cell_line(double a) {
  const std::string v = number("%10.6f", a);
  return "  " + v + "  " + v + "  " + v + "  90.000000  90.000000  90.000000\n";
}

// The calculation of pattern k alone (Job 2) from its cell and zero.
std::string calculation(int k) {
  return "Silicon, one of many patterns\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   2   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   0   0   0   0   0   0  10   0   0   0   0   0   0\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.540560  0.00000   60.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         "  1  0.10  1.00  1.00  1.00  1.00     20.0000   0.040000    90.0000   0.000   0.000\n"
         "      0    !Number of refined parameters\n"
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  " + number("%8.5f", zero_of(k)) + "    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Polynomial of 6th degree)\n"
         "   150.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n"
         "Si\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
         "F d -3 m                 <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Si     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0\n"
         "                0.00     0.00     0.00     0.00      0.00\n" +
         profile_head + "  0.0050       0.40000   0.00000   0.00000   0.00000   0.00000       0\n"
         "    0.000     0.000     0.000     0.000     0.000     0.000\n" +
         widths + cell_head + cell_line(cell_of(k)) +
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n" + asymmetry;
}

// The joint refinement of the eight patterns: pattern k's zero, background,
// scale and cell are parameters 4k - 3 .. 4k, B is 33; each starts off, the
// cell 0.03 % short.
std::string joint() {
  const auto each = [](const std::string& line) {
    std::string t;
    for (int k = 0; k < patterns; ++k) t += line;
    return t;
  };
  const auto code = [](int parameter, const char* decimals) { return std::to_string(parameter) + decimals; };
  std::string t = "COMM silicon in eight patterns, each with its cell\nNPATT 8" + each(" 1") + "\nW_PAT" + each(" 1.0") +
                  "\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
                  each("   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n") +
                  "!File names of data(patterns) files\n";
  for (int k = 1; k <= patterns; ++k) t += "p" + std::to_string(k) + ".dat\n";
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" +
       each("   0   0   1   0   0   0   0  10   0   0   0\n") +
       "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n" +
       each(" 1.540560 1.540560  0.00000   60.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n") +
       "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 40  0.10  1.00  1.00  1.00  1.00\n"
       "!     Thmin       Step       Thmax    PSD    Sent0\n" +
       each("    20.0000   0.040000    90.0000   0.000   0.000\n") +
       "      " + std::to_string(4 * patterns + 1) + "    !Number of refined parameters\n";
  for (int k = 1; k <= patterns; ++k)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n  0.00000   " + code(4 * k - 3, "1.0") +
         "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Polynomial of 6th degree)\n"
         "   140.000      0.000      0.000      0.000      0.000      0.000\n      " +
         code(4 * k - 2, "1.00") + "       0.00       0.00       0.00       0.00       0.00\n";
  t += "Si\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   0   0   0   0          0.0000   0   0\n"
       "!Contributions (0/1) of this phase to the  8 patterns\n" + each(" 1") + "\n" +
       each("!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5    0      0      0\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
            "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n") +
       "F d -3 m                 <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Si     SI     0.12500  0.12500  0.12500  0.40000  0.04167   0   0   0    0\n"
       "                0.00     0.00     0.00   " + code(4 * patterns + 1, "1.00") + "      0.00\n";
  for (int k = 1; k <= patterns; ++k) {
    const std::string cell = "   " + code(4 * k, "1.00000");
    t += profile_head + "  0.0045       0.40000   0.00000   0.00000   0.00000   0.00000       0\n    " +
         code(4 * k - 1, "1.000") + "     0.000     0.000     0.000     0.000     0.000\n" + widths + cell_head +
         cell_line(cell_of(k) * 0.9997) + cell + cell + cell + "    0.00000    0.00000    0.00000\n" + asymmetry;
  }
  return t + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   20.000      90.000       1\n";
}

TEST(ConsoleEndToEndManyPatterns, EachPatternsCellAndZeroRefineBackInAJointRun) {
  const Program_Directory dir;
  for (int k = 1; k <= patterns; ++k)
    calculate_pattern(dir, "si" + std::to_string(k), calculation(k), "p" + std::to_string(k) + ".dat",
                      std::to_string(60 + k));
  dir.write("joint.pcr", joint());
  Program_Result run;
  const Listing out = converged_run(dir, {"joint"}, "joint", run);
  EXPECT_TRUE(out.has(" => Number of Least-Squares parameters varied:    33")) << final_list(out.lines);
  for (int k = 1; k <= patterns; ++k) {
    const std::string pattern = std::to_string(k);
    expect_within_three_sigma(out.final_value("Cell_A_ph1_pat" + pattern), cell_of(k), "cell of pattern " + pattern);
    expect_within_three_sigma(out.final_value("Zero_pat" + pattern), zero_of(k), "zero of pattern " + pattern);
    expect_within_three_sigma(out.final_value("Scale_ph1_pat" + pattern), 0.0050, "scale of pattern " + pattern);
  }
  expect_within_three_sigma(out.final_value("Biso_Si_ph1"), 0.45, "B");
}

}  // namespace
