// Size and strain broadening of a pyrite pattern on an instrumental
// resolution file (Npr 7), as a user refines it: Cu Ka1 and Ka2, a
// Chebyshev background, the low angles excluded, counts of 3e5 at the
// strongest peak, and Lorentzian widths X and Y that make the peaks nine
// tenths Lorentzian. The peak window (Wdt 3 widths) ends where those tails
// are still 3 % of the top: the peaks fade out at its end, so that the chi2
// the cycles are judged by is smooth in the widths and the shifts that stop
// moving are a convergence. The engine calculates the pattern (Job 2, with
// counting noise), and the run from far-off widths, cell, zero, B and
// background converges, as the engine declares it, to the values the
// pattern was made from.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

using Values = std::map<std::string, std::string>;

const std::string resolution_file = R"(Laboratory diffractometer of the tests, Cu Ka
  0.004000  -0.003000   0.003000   0.000000   0.000000   0.000000
  0.004000  -0.003000   0.003000   0.000000   0.000000   0.000000
)";

const std::string pyrite_pcr = R"(Pyrite, size and strain broadening on an instrumental resolution file
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   1   0   0   0   0   0   0   0
inst.irf
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000   3.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.020000   119.9800   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    24.000
     {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
{background}
{c_background}
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
!-------------------------------------------------------------------------------
FeS2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P a -3                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.00000  0.00000  0.00000  {b}  0.16667   0   0   0    0
                0.00     0.00     0.00    {c_b}      0.00
S      S      0.38500  0.38500  0.38500  {b}  0.33333   0   0   0    0
                0.00     0.00     0.00    {c_b}      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale}       0.00000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.000000   0.000000   0.000000   {x}   {y}   0.000000   0.000000    0
     0.000      0.000      0.000     {c_x}     {c_y}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a}   {a}   {a}  90.000000  90.000000  90.000000
   {c_a}   {c_a}   {c_a}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   20.000     120.000       1
)";

// The values the pattern is made from: X 0.05 (strain) and Y 0.15 (size).
const Values truth = {{"job", "2"},
                      {"ncy", " 1"},
                      {"refined", " 0"},
                      {"zero", "0.01000"},
                      {"c_zero", " 0.0"},
                      {"background", "   300.000    -60.000     30.000      0.000      0.000      0.000"},
                      {"c_background", "      0.00       0.00       0.00       0.00       0.00       0.00"},
                      {"b", "0.45000"},
                      {"c_b", " 0.00"},
                      {"scale", "0.2000"},
                      {"c_scale", " 0.00000"},
                      {"x", "0.050000"},
                      {"y", "0.150000"},
                      {"c_x", "  0.000"},
                      {"c_y", "  0.000"},
                      {"a", "5.417000"},
                      {"c_a", "  0.00000"}};

// The refinement of nine parameters from a far-off start: the zero (1),
// three background coefficients (2-4), B (5), the scale (6), X (7), Y (8)
// and the cell (9).
const Values far_off_start = {{"job", "0"},
                              {"ncy", "40"},
                              {"refined", " 9"},
                              {"zero", "0.00000"},
                              {"c_zero", "11.0"},
                              {"background", "   250.000      0.000      0.000      0.000      0.000      0.000"},
                              {"c_background", "     21.00      31.00      41.00       0.00       0.00       0.00"},
                              {"b", "0.80000"},
                              {"c_b", "51.00"},
                              {"scale", "0.2000"},
                              {"c_scale", "61.00000"},
                              {"x", "0.010000"},
                              {"y", "0.050000"},
                              {"c_x", " 71.000"},
                              {"c_y", " 81.000"},
                              {"a", "5.414000"},
                              {"c_a", " 91.00000"}};

Values with(Values base, const Values& changed) {
  for (const auto& [key, value] : changed) base[key] = value;
  return base;
}

TEST(ConsoleLorentzianWindow, SizeAndStrainOfNineTenthsLorentzianPeaksConvergeBack) {
  for (const char* seed : {"777", "31"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    const Program_Directory dir;
    dir.write("inst.irf", resolution_file);
    calculate_pattern(dir, "fes2_calc", filled(pyrite_pcr, truth), "fes2.dat", seed);
    dir.write("fes2.pcr", filled(pyrite_pcr, with(truth, far_off_start)));
    Program_Result run;
    const Listing out = converged_run(dir, {"fes2", "fes2.dat"}, "fes2", run);
    EXPECT_FALSE(screen_has_prefix(run, " =>  Conv. not yet reached -> global Chi2")) << run.output;
    expect_within_three_sigma(out.final_value("X-tan_ph1_pat1"), 0.05, "X");
    expect_within_three_sigma(out.final_value("Y-cos_ph1_pat1"), 0.15, "Y");
    expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 5.417, "a");
    expect_within_three_sigma(out.final_value("Zero_pat1"), 0.01, "the zero");
  }
}

}  // namespace
