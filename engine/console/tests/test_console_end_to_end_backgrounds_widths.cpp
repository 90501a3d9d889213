// The console engine on patterns set up as real ones are: the low-angle end
// cut by an excluded region from 0, backgrounds of Chebyshev terms and of
// points, widths far from their values (a Gaussian width that starts
// negative at high angle), the Cu K-alpha doublet with axial divergence and
// counts of 1e4 to 1e5. Each pattern is calculated by the engine (Job 2,
// through generate_calculated_pattern, with counting noise from a fixed
// seed) and refined back by px2k; the run must converge, as the engine
// declares it, to the values the pattern was made from, within 3 standard
// deviations, read from the final list of the refined parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

using Values = std::map<std::string, std::string>;

// A silicon pattern (Cu Ka1, 20 to 119.95 degrees by 0.05) whose region
// 0 .. 22 degrees is excluded. {background} holds the background records:
// the points before the excluded region ({points}) or the coefficients after
// the zero line ({coefficients}); the asymmetry lines end the phase.
const std::string silicon_pcr = R"({title}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   {npr}   1  {nba}   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   {pcr}   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.050000   119.9500   0.000   0.000
{points}! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    22.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
{coefficients}!-------------------------------------------------------------------------------
Si
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   {npr}   0
F d -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Si     SI     0.12500  0.12500  0.12500  {b}  0.04167   0   0   0    0
                0.00     0.00     0.00    {c_b}      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale}       0.40000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u}  {v}   {w}   {x}   {y}   0.000000   0.000000    0
     {c_u}     {c_v}     {c_w}      {c_x}      {c_y}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a}   {a}   {a}  90.000000  90.000000  90.000000
   {c_a}   {c_a}   {c_a}    0.00000    0.00000    0.00000
{asymmetry})";

const std::string six_asymmetry_terms = R"(!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";
const std::string no_axial_divergence = R"(!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
)";

// Chebyshev coefficients: the first group of six with its codes, an empty
// second group and no optional groups.
std::string chebyshev(const std::string& values, const std::string& codes) {
  return "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)\n" + values +
         "\n" + codes +
         "\n     0.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n"
         "! no third group\n! no fourth group\n";
}

// The calculation of a pattern: Job 2, one cycle, nothing refined.
Values calculation(Values values) {
  for (const auto& [key, value] : Values{{"job", "2"}, {"ncy", " 1"}, {"refined", " 0"}, {"pcr", "0"}})
    values[key] = value;
  return values;
}

// The silicon of the demo (truth of its widths, scale, zero, B and cell)
// with a Chebyshev background of three terms, and the refinement's start
// with every refined value off, the zero refined through codeword -21.
const Values chebyshev_truth = {
    {"title", "Silicon, Cu Ka1, Chebyshev background, low angles cut"},
    {"npr", "5"},
    {"nba", "-5"},
    {"points", ""},
    {"coefficients", chebyshev("   150.000     40.000    -25.000      0.000      0.000      0.000",
                               "      0.00       0.00       0.00       0.00       0.00       0.00")},
    {"zero", "0.02000"},
    {"c_zero", "  0.0"},
    {"b", "0.45000"},
    {"c_b", " 0.00"},
    {"scale", "0.0050"},
    {"c_scale", " 0.00000"},
    {"u", "0.010000"},
    {"v", "-0.008000"},
    {"w", "0.006000"},
    {"x", "0.000000"},
    {"y", "0.000000"},
    {"c_u", " 0.000"},
    {"c_v", " 0.000"},
    {"c_w", " 0.000"},
    {"c_x", "0.000"},
    {"c_y", "0.000"},
    {"a", "5.431000"},
    {"c_a", "  0.00000"},
    {"asymmetry", six_asymmetry_terms}};

Values chebyshev_start(Values truth) {
  for (const auto& [key, value] : Values{
           {"job", "0"},
           {"ncy", "30"},
           {"pcr", "1"},
           {"refined", "10"},
           {"coefficients", chebyshev("   120.000      0.000      0.000      0.000      0.000      0.000",
                                      "     31.00      41.00      51.00       0.00       0.00       0.00")},
           {"zero", "0.00000"},
           {"c_zero", "-21.0"},
           {"b", "0.30000"},
           {"c_b", "61.00"},
           {"scale", "0.0040"},
           {"c_scale", "11.00000"},
           {"u", "0.012000"},
           {"v", "-0.009000"},
           {"w", "0.007000"},
           {"c_u", "71.000"},
           {"c_v", "81.000"},
           {"c_w", "91.000"},
           {"a", "5.427000"},
           {"c_a", "101.00000"}})
    truth[key] = value;
  return truth;
}

// The refined values against the truth of a run.
void expect_values(const Listing& out, const std::map<std::string, double>& truth, const std::string& what) {
  for (const auto& [name, value] : truth) expect_within_three_sigma(out.final_value(name), value, what + ": " + name);
}

long count_lines_with(const Listing& out, const std::string& text) {
  return std::count_if(out.lines.begin(), out.lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// (a) The three Chebyshev terms are refined, not fixed as if they were
// background points at 0 inside the region; the zero, refined with a
// negative multiplier, is listed with its value and sigma.
TEST(ConsoleEndToEndBackgrounds, ChebyshevTermsWithTheLowAnglesCutRefineBack) {
  const Program_Directory dir;
  calculate_pattern(dir, "si_calc", filled(silicon_pcr, calculation(chebyshev_truth)), "si.dat", "51");
  dir.write("si.pcr", filled(silicon_pcr, chebyshev_start(chebyshev_truth)));
  Program_Result run;
  const Listing out = converged_run(dir, {"si", "si.dat"}, "si", run);
  EXPECT_EQ(count_lines_with(out, "Background height fixed"), 0);
  EXPECT_TRUE(out.has(" => Number of Least-Squares parameters varied:    10"));
  expect_values(out,
                        {{"Scale_ph1_pat1", 0.005}, {"Zero_pat1", 0.02}, {"Bck_0_pat1", 150.0}, {"Bck_1_pat1", 40.0},
                         {"Bck_2_pat1", -25.0}, {"Biso_Si_ph1", 0.45}, {"U-Cagl_ph1_pat1", 0.010},
                         {"V-Cagl_ph1_pat1", -0.008}, {"W-Cagl_ph1_pat1", 0.006}, {"Cell_A_ph1_pat1", 5.431}},
                        "Chebyshev");
}

// (b) The same with narrower peaks and the refinement started from U =
// -0.003: the Gaussian width of every reflection above 70 degrees starts
// negative and is fixed at 1e-10. Its U, V and W then have no derivative
// there (they had one a million times too large, and the widths froze while
// convergence was declared); the reflections come back into their windows
// once their widths do. In pseudo-Voigt (5) and Thompson-Cox-Hastings (7)
// peaks.
TEST(ConsoleEndToEndBackgrounds, GaussianWidthThatStartsNegativeRefinesBack) {
  for (const char* npr : {"5", "7"}) {
    const Program_Directory dir;
    Values truth = chebyshev_truth;
    const bool tch = std::string(npr) == "7";
    for (const auto& [key, value] : Values{{"npr", npr},
                                           {"u", "0.004000"},
                                           {"v", "-0.002000"},
                                           {"w", "0.003000"},
                                           {"x", tch ? "0.001000" : "0.000000"},
                                           {"y", tch ? "0.020000" : "0.000000"},
                                           {"asymmetry", tch ? no_axial_divergence : six_asymmetry_terms}})
      truth[key] = value;
    calculate_pattern(dir, "si_calc", filled(silicon_pcr, calculation(truth)), "si.dat", tch ? "53" : "52");
    Values start = chebyshev_start(truth);
    start["u"] = "-0.003000";
    start["v"] = "-0.002000";
    start["w"] = "0.003000";
    dir.write("si.pcr", filled(silicon_pcr, start));
    Program_Result run;
    const Listing out = converged_run(dir, {"si", "si.dat"}, "si", run);
    EXPECT_GT(count_lines_with(out, " => Square of FWHM(G) < 0 at 2theta:"), 0) << "Npr " << npr;
    expect_values(out,
                          {{"Scale_ph1_pat1", 0.005}, {"Zero_pat1", 0.02}, {"Bck_0_pat1", 150.0}, {"Bck_1_pat1", 40.0},
                           {"Bck_2_pat1", -25.0}, {"Biso_Si_ph1", 0.45}, {"U-Cagl_ph1_pat1", 0.004},
                           {"V-Cagl_ph1_pat1", -0.002}, {"W-Cagl_ph1_pat1", 0.003}, {"Cell_A_ph1_pat1", 5.431}},
                          std::string("Npr ") + npr);
  }
}

// Background points: one inside the excluded region and one on its upper
// bound, which the set-up fixes (both ends of a region belong to it) at
// the heights of the file; the point on the bound still shapes the
// background between 22 and 40 degrees. The two leave the refinement, the
// parameters after them close up, and the control file written at the end
// has their codes 0 and the others numbered without gaps.
std::string points(const std::vector<std::string>& heights, const std::vector<std::string>& codes) {
  const char* positions[] = {"    15.000", "    22.000", "    40.000", "    60.000", "    80.000", "   100.000",
                             "   125.000"};
  std::string text = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
  for (std::size_t k = 0; k < heights.size(); ++k)
    text += std::string(positions[k]) + "    " + heights[k] + "     " + codes[k] + "\n";
  return text;
}

// (c)
TEST(ConsoleEndToEndBackgrounds, BackgroundPointOnTheBoundOfARegionIsFixedAndTheRestRefinesBack) {
  const Program_Directory dir;
  Values truth = chebyshev_truth;
  truth["nba"] = "  7";
  truth["coefficients"] = "";
  truth["points"] = points({"160.000", "150.000", "130.000", "115.000", "105.000", "100.000", " 98.000"},
                           {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"});
  calculate_pattern(dir, "si_calc", filled(silicon_pcr, calculation(truth)), "si.dat", "54");
  Values start = chebyshev_start(truth);
  start["coefficients"] = "";
  start["points"] = points({"160.000", "150.000", "110.000", "100.000", " 90.000", " 85.000", " 80.000"},
                           {"41.00", "51.00", "61.00", "71.00", "81.00", "91.00", "101.00"});
  start["refined"] = "14";
  start["c_zero"] = " 21.0";
  start["c_b"] = "31.00";
  start["c_u"] = "111.000";
  start["c_v"] = "121.000";
  start["c_w"] = "131.000";
  start["c_a"] = "141.00000";
  dir.write("si.pcr", filled(silicon_pcr, start));
  Program_Result run;
  const Listing out = converged_run(dir, {"si", "si.dat"}, "si", run);
  EXPECT_TRUE(out.has(" => Background height fixed to      160.00 at point (in excluded region):        15.00"));
  EXPECT_TRUE(out.has(" => Background height fixed to      150.00 at point (in excluded region):        22.00"));
  EXPECT_TRUE(out.has(" => Number of Least-Squares parameters varied:    12"));
  EXPECT_FALSE(screen_has_prefix(run, " => Hole in the matrix!"));
  expect_values(out,
                        {{"Scale_ph1_pat1", 0.005}, {"Zero_pat1", 0.02}, {"Bck_2_pat1", 130.0}, {"Bck_3_pat1", 115.0},
                         {"Bck_4_pat1", 105.0}, {"Bck_5_pat1", 100.0}, {"Bck_6_pat1", 98.0}, {"Biso_Si_ph1", 0.45},
                         {"U-Cagl_ph1_pat1", 0.010}, {"V-Cagl_ph1_pat1", -0.008}, {"W-Cagl_ph1_pat1", 0.006},
                         {"Cell_A_ph1_pat1", 5.431}},
                        "points");
  EXPECT_FALSE(out.final_value("Bck_0_pat1").has_value());
  EXPECT_FALSE(out.final_value("Bck_1_pat1").has_value());

  // The updated control file: the fixed points coded 0, the others 41 ..
  // 81, and 12 refined parameters.
  const Lines pcr = lines_of(file_text(dir.run() / "si.pcr"));
  const auto head = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) {
    return starts_with(l, "!2Theta/TOF/E(Kev)   Background  for Pattern#");
  });
  ASSERT_TRUE(head != pcr.end() && pcr.end() - head > 7);
  const double written_codes[] = {0.0, 0.0, 41.0, 51.0, 61.0, 71.0, 81.0};
  for (int k = 0; k < 7; ++k) {
    const std::vector<double> v = numbers_in(*(head + 1 + k));
    ASSERT_EQ(v.size(), 3u) << *(head + 1 + k);
    EXPECT_EQ(v[2], written_codes[k]) << *(head + 1 + k);
  }
  EXPECT_TRUE(std::any_of(pcr.begin(), pcr.end(), [](const std::string& l) {
    return l.find("!Number of refined parameters") != std::string::npos && numbers_in(l).empty() &&
           l.find("12") != std::string::npos;
  }));
}

// (d) Rutile under the Cu Ka1/Ka2 doublet, Thompson-Cox-Hastings peaks with
// axial divergence (S_L, D_L of the instrument, not refined), six Chebyshev
// terms, 12000 counts of background and peaks up to about 1e5, 20 to 119.98
// degrees by 0.02; refined back from a Gaussian width half and a Lorentzian
// width three times what they are, with the scale, zero, cell, B of Ti and
// the background off.
const std::string rutile_pcr = R"(Rutile, Cu Ka1 and Ka2, Chebyshev background, axial divergence
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   {pcr}   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  12.0000  0.0000  0.0000   60.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.020000   119.9800   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    22.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}   {c_zero}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
{coefficients}!-------------------------------------------------------------------------------
TiO2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P 42/m n m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Ti     TI     0.00000  0.00000  0.00000  {b}  0.12500   0   0   0    0
                0.00     0.00     0.00    {c_b}      0.00
O      O      0.30480  0.30480  0.00000  0.60000  0.25000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale}       0.00000   0.00000   0.00000   0.00000   0.00000       0
    {c_scale}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u}  {v}   {w}   {x}   {y}   0.000000   0.000000    0
     {c_u}     {c_v}     {c_w}      {c_x}      {c_y}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a}   {a}   {c}  90.000000  90.000000  90.000000
   {c_a}   {c_a}   {c_c}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02500  0.01500
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
)";

TEST(ConsoleEndToEndBackgrounds, DoubletWithAxialDivergenceRefinesBackFromWidthsFarOff) {
  const Program_Directory dir;
  const Values truth = {
      {"coefficients", chebyshev("  12000.000   1500.000   -800.000    300.000   -150.000     60.000",
                                 "      0.00       0.00       0.00       0.00       0.00       0.00")},
      {"zero", "0.01500"}, {"c_zero", "  0.0"},    {"b", "0.45000"},    {"c_b", " 0.00"},    {"scale", "0.1500"},
      {"c_scale", " 0.00000"}, {"u", "0.010000"}, {"v", "-0.006000"}, {"w", "0.006000"}, {"x", "0.005000"},
      {"y", "0.020000"},   {"c_u", " 0.000"},    {"c_v", " 0.000"},   {"c_w", " 0.000"},   {"c_x", "0.000"},
      {"c_y", "0.000"},    {"a", "4.593700"},    {"c", "2.958700"},  {"c_a", "  0.00000"}, {"c_c", "  0.00000"}};
  calculate_pattern(dir, "ru_calc", filled(rutile_pcr, calculation(truth)), "ru.dat", "59");
  Values start = truth;
  for (const auto& [key, value] : Values{
           {"job", "0"},
           {"ncy", "60"},
           {"pcr", "0"},
           {"refined", "16"},
           {"coefficients", chebyshev("  10000.000      0.000      0.000      0.000      0.000      0.000",
                                      "     31.00      41.00      51.00      61.00      71.00      81.00")},
           {"zero", "0.00000"},
           {"c_zero", " 21.0"},
           {"b", "0.30000"},
           {"c_b", "91.00"},
           {"scale", "0.1200"},
           {"c_scale", "11.00000"},
           {"u", "0.002500"},
           {"v", "-0.001500"},
           {"w", "0.001500"},
           {"x", "0.015000"},
           {"y", "0.060000"},
           {"c_u", "101.000"},
           {"c_v", "111.000"},
           {"c_w", "121.000"},
           {"c_x", "131.000"},
           {"c_y", "141.000"},
           {"a", "4.591000"},
           {"c", "2.960000"},
           {"c_a", "151.00000"},
           {"c_c", "161.00000"}})
    start[key] = value;
  dir.write("ru.pcr", filled(rutile_pcr, start));
  Program_Result run;
  const Listing out = converged_run(dir, {"ru", "ru.dat"}, "ru", run);
  expect_values(out,
                        {{"Scale_ph1_pat1", 0.15}, {"Zero_pat1", 0.015}, {"Bck_0_pat1", 12000.0},
                         {"Bck_1_pat1", 1500.0}, {"Bck_2_pat1", -800.0}, {"Bck_3_pat1", 300.0},
                         {"Bck_4_pat1", -150.0}, {"Bck_5_pat1", 60.0}, {"Biso_Ti_ph1", 0.45},
                         {"U-Cagl_ph1_pat1", 0.010}, {"V-Cagl_ph1_pat1", -0.006}, {"W-Cagl_ph1_pat1", 0.006},
                         {"X-tan_ph1_pat1", 0.005}, {"Y-cos_ph1_pat1", 0.020}, {"Cell_A_ph1_pat1", 4.5937},
                         {"Cell_C_ph1_pat1", 2.9587}},
                        "doublet");
}

}  // namespace
