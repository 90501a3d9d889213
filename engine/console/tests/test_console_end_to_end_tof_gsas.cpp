// The console engine on a time-of-flight pattern in a GSAS file as a
// spallation-source instrument's reduction software writes it: a pattern of
// our own calculated by the engine, written in the file's layout, read back
// and refined by px2k from poor starting values to the values it was made
// from.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// A line of three numbers in free format.
std::string fio_line(double a, double b, double c) {
  char line[80];
  std::snprintf(line, sizeof line, "%15.5f %18.7f %18.7f\n", a, b, c);
  return line;
}

// Silicon on a time-of-flight bank (back-to-back exponentials convoluted
// with a Gaussian, Npr 9): t = Zero + Dtt1 d + Dtt2 d^2, a flat background.
const std::string silicon_tof_pcr = R"(Silicon, time of flight
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
  -1   9   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   {pcr}   0   0   0   0   0  {ins}   0   0   0   0   0   0
! Bkpos    Wdt    Iabscor
 20000.00  10.0000  0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00   6000.0000   8.0000  33000.0000   0.000   0.000
      {refined}    !Number of refined parameters
!  Zero    Code    Dtt1    Code    Dtt2    Code  2ThetaBank  Code MORE
   {zero}  {c_zero}  10000.000  0.0  -2.000   0.0  150.000  0.0   0
!   Background coefficients/codes  (Polynomial of 6th degree)
   {background}      0.000      0.000      0.000      0.000      0.000
     {c_background}       0.00       0.00       0.00       0.00       0.00
)" + silicon_atoms_with_profile(9) + R"(!  Scale        Extinc      Bov      Str1      Str2      Str3   Strain-Model
 {scale}       0.00000   0.00000   0.00000   0.00000   0.00000       0
   {c_scale}     0.000     0.000     0.000     0.000     0.000
!  Sigma-2     Sigma-1     Sigma-0    Sigma-Q   Iso-GStrain  Iso-GSize   Ani-LSize  Size-Model
   0.000000  {sig1}   0.000000   0.000000   0.000000   0.000000   0.000000    0
     0.000    {c_sig1}      0.000      0.000      0.000      0.000      0.000
!  Gamma-2     Gamma-1     Gamma-0  Iso-LorStrain  Iso-LorSize
   0.000000   0.000000   0.000000   0.000000   0.000000
     0.000     0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a}   {a}   {a}  90.000000  90.000000  90.000000
   {c_a}   {c_a}   {c_a}    0.00000    0.00000    0.00000
!  Pref1    Pref2     alph0      beta0      alph1      beta1
  0.00000  0.00000  0.00000  0.03000  0.60000  0.01000
     0.00     0.00     0.00     0.00     0.00     0.00
!  Absorption correction parameters
  0.00000     0.00  0.00000     0.00
)";

// A time-of-flight pattern as a spallation-source instrument's reduction
// software writes it, made from a pattern the engine calculates: logarithmic
// bins of dt/t = 0.0008 from 6000 us, each point's count calculated at the
// bin's middle (a run with no refined parameter on a grid of the middles)
// with counting noise; the GSAS file holds a long heading (title, "Monitor"
// line, "#" lines), the BANK line on line 14 and FXYE records of the bin's
// start, the count times the bin width and its deviation times the bin width.
// Read back (divided by the widths, x moved to the middles) and refined from
// poor starting values, the pattern gives the values it was made from.
TEST(ConsoleEndToEndTimeOfFlight, GsasFileOfLogarithmicBinsRefinesBackToItsValues) {
  const Program_Directory dir;
  constexpr double ratio = 0.0008, first_start = 6000.0;
  std::vector<double> starts;
  for (double t = first_start; t < 33000.0; t *= 1.0 + ratio) starts.push_back(t);
  const std::size_t bins = starts.size();
  // The grid of the calculation: the bins' middles, with intensities far
  // above the calculated ones (a background above the largest intensity of
  // the data would be cleared).
  std::string grid = "XYDATA\nTITLE bin middles\n!\n!\n!\n!\n";
  for (double t : starts) grid += fio_line(t * (1.0 + 0.5 * ratio), 1.0e6, 1000.0);
  dir.write("si_tof_calc.dat", grid);
  const std::map<std::string, std::string> truth = {
      {"pcr", "0"},          {"ins", "10"},           {"ncy", " 1"},          {"refined", "0"},
      {"zero", "5.0000"},    {"c_zero", " 0.0"},      {"background", "10000.000"}, {"c_background", " 0.00"},
      {"scale", "5000.0000"}, {"c_scale", " 0.000"},  {"sig1", "150.000000"}, {"c_sig1", " 0.000"},
      {"a", "5.431000"},     {"c_a", " 0.00000"}};
  calculate_pattern(dir, "si_tof_calc", filled(silicon_tof_pcr, truth), "si_tof_calc.xy", "47");

  // The counts at the middles, then the GSAS file.
  std::vector<std::pair<double, double>> counts;  // count and its deviation
  {
    std::istringstream in(file_text(dir.run() / "si_tof_calc.xy"));
    std::string line;
    for (int k = 0; k < 6; ++k) std::getline(in, line);
    double x = 0, y = 0, sigma = 0;
    while (in >> x >> y >> sigma) {
      ASSERT_LT(counts.size(), bins);
      ASSERT_NEAR(x, starts[counts.size()] * (1.0 + 0.5 * ratio), 1.0e-6 * x);  // x is single precision
      counts.emplace_back(y, sigma);
    }
  }
  ASSERT_EQ(counts.size(), bins);
  std::string gsas = "Silicon, time of flight, bank 1\nMonitor: 1234567  (uA-hours)\n";
  for (int k = 1; k <= 11; ++k)
    gsas += k == 4 ? "# with Y multiplied by the bin widths.\n" : "# comment line " + std::to_string(k) + "\n";
  gsas += "BANK 1 " + std::to_string(bins) + " " + std::to_string(bins) + " SLOG 6000 " +
          std::to_string(static_cast<long>(starts.back())) + " 0.0008000 0 FXYE\n";
  for (std::size_t i = 0; i < bins; ++i) {
    const double width = starts[i] * ratio;
    gsas += fio_line(starts[i], counts[i].first * width, counts[i].second * width);
  }
  dir.write("si_tof.gss", gsas);

  // Refined from the scale 10 % low, a 0.09 % short, the zero 5 us off, the
  // Gaussian width 20 % narrow and the background 10 % low; the run rewrites
  // its control file. The d^4 factor of each reflection follows the refined
  // cell, so the first run gives the true scale and a second run from the
  // rewritten file the same values again.
  std::map<std::string, std::string> start = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"pcr", "1"},          {"ins", "12"},          {"ncy", "20"},          {"refined", "5"},
           {"zero", "0.0000"},    {"c_zero", "31.0"},     {"background", " 9000.000"}, {"c_background", "51.00"},
           {"scale", "4500.0000"}, {"c_scale", "11.000"}, {"sig1", "120.000000"}, {"c_sig1", "41.000"},
           {"a", "5.426000"},     {"c_a", "21.00000"}})
    start[key] = value;
  dir.write("si_tof.pcr", filled(silicon_tof_pcr, start));
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("run " + std::to_string(pass));
    Program_Result run;
    const Listing out = converged_run(dir, {"si_tof", "si_tof.gss"}, "si_tof", run);
    EXPECT_TRUE(out.has(" => The heading says the intensities are multiplied by the bin widths:"));
    expect_within_three_sigma(out.final_value("Cell_A_ph1_pat1"), 5.431, "a");
    expect_within_three_sigma(out.final_value("Zero_pat1"), 5.0, "the zero");
    expect_within_three_sigma(out.final_value("Sig-1_ph1_pat1"), 150.0, "Sig-1");
    expect_within_three_sigma(out.final_value("Bck_0_pat1"), 10000.0, "the background");
    expect_within_three_sigma(out.final_value("Scale_ph1_pat1"), 5000.0, "the scale");
  }
}

}  // namespace
