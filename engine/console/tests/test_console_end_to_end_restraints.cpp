// Restrained refinements of the console engine, as a user runs them: a
// pyrite pattern the engine calculates (Cu Ka1 and Ka2, a Chebyshev
// background, the low angles excluded, counting noise), refined with a
// distance restraint on the S-S pair, an angle restraint S-Fe-S or a linear
// restraint on the mean B; and the MnO neutron pattern with a restraint on
// the moment of Mn. The least squares minimise the chi2 of the points plus
// the restraint terms, and a run is judged by that sum: a restraint that
// pulls the model from the minimum of the data alone raises the chi2 of the
// points while the sum falls, and the run converges and is saved; the same
// restraint from a far start converges to the values the pattern was made
// from; a run whose sum ends well above its lowest diverged and is not
// saved; a run that ends above 1.2 times its start is not saved, and the
// screen says which Chi2 it compared.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>  // pair
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

using Values = std::map<std::string, std::string>;

// Pyrite, P a -3, a = 5.417 A, Fe at the origin and S at (x, x, x). The
// S-S pair is S and its image through the centre at (1/2, 1/2, 1/2):
// d = sqrt(3) a (1 - 2x). {profile} are the profile lines of the shared
// fixtures, {restraints} the lines after the phase, {linear} the linear
// restraints after every phase.
const std::string pyrite_pcr = R"(Pyrite FeS2, Cu Ka1 + Ka2, Chebyshev background, low angles excluded
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   {nli}   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  {r}  {r}  {r}  {r}     10.0000   0.020000   119.9800   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    16.000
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
   2   {dis}   {ang} 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0
P a -3                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.00000  0.00000  0.00000  {b_fe}  0.16667   0   0   0    0
                0.00     0.00     0.00    {c_b_fe}      0.00
S      S      {x}  {x}  {x}  {b_s}  0.33333   0   0   0    0
               {c_x}    {c_x}    {c_x}    {c_b_s}      0.00
{profile}{restraints}{linear}!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
   10.000     120.000       1
)";

// The values the pattern is made from.
const Values truth = {{"job", "2"},
                      {"nli", "0"},
                      {"ncy", " 1"},
                      {"r", "1.00"},
                      {"refined", " 0"},
                      {"zero", "0.02000"},
                      {"c_zero", " 0.0"},
                      {"background", "   500.000   -120.000     60.000    -20.000      0.000      0.000"},
                      {"c_background", "      0.00       0.00       0.00       0.00       0.00       0.00"},
                      {"dis", "0"},
                      {"ang", "0"},
                      {"b_fe", "0.30000"},
                      {"c_b_fe", " 0.00"},
                      {"x", "0.38500"},
                      {"c_x", " 0.00"},
                      {"b_s", "0.40000"},
                      {"c_b_s", " 0.00"},
                      {"scale", "0.0200"},
                      {"c_scale", " 0.00000"},
                      {"u", "0.010000"},
                      {"v", "-0.008000"},
                      {"w", "0.006000"},
                      {"c_u", " 0.000"},
                      {"c_v", " 0.000"},
                      {"c_w", " 0.000"},
                      {"a", "5.417000"},
                      {"c_a", "  0.00000"},
                      {"restraints", ""},
                      {"linear", ""}};

// The codes of a refinement of 13 parameters: the zero (1), four background
// coefficients (2-5), x of S (6), the B of Fe and of S (7, 8), the scale
// (9), U, V, W (10-12) and the cell (13).
const Values refined_codes = {{"job", "0"},
                              {"ncy", "40"},
                              {"refined", "13"},
                              {"c_zero", "11.0"},
                              {"c_background", "     21.00      31.00      41.00      51.00       0.00       0.00"},
                              {"c_b_fe", "71.00"},
                              {"c_x", "61.00"},
                              {"c_b_s", "81.00"},
                              {"c_scale", "91.00000"},
                              {"c_u", "101.000"},
                              {"c_v", "111.000"},
                              {"c_w", "121.000"},
                              {"c_a", " 131.00000"}};

// Every refined value but the widths far from the truth.
const Values far_off = {{"zero", "0.00000"},
                        {"background", "   400.000      0.000      0.000      0.000      0.000      0.000"},
                        {"b_fe", "0.60000"},
                        {"x", "0.37500"},
                        {"b_s", "0.60000"},
                        {"scale", "0.0150"},
                        {"a", "5.410000"}};

std::string pyrite(const std::vector<const Values*>& layers) {
  Values v = truth;
  for (const Values* layer : layers)
    for (const auto& [key, value] : *layer) v[key] = value;
  Values cubic = v;  // the profile lines of a cubic cell: c as a
  cubic["c"] = v.at("a");
  cubic["c_c"] = v.at("c_a");
  Values profile;
  for (const char* key : {"scale", "c_scale", "u", "v", "w", "c_u", "c_v", "c_w", "a", "c", "c_a", "c_c"})
    profile[key] = cubic.at(key);
  v["profile"] = filled(profile_lines, profile);
  return filled(pyrite_pcr, v);
}

const std::string distance_head = "!  At1   At2  ITnum  T1  T2  T3  Dist  Sig\n";
// The S-S pair restrained to d (sigma s).
Values distance(const std::string& d, const std::string& s) {
  return {{"dis", "1"}, {"restraints", distance_head + "S      S       -1  1.0 1.0 1.0  " + d + "  " + s + "\n"}};
}
// The angle S - Fe - S at the Fe of (1/2, 1/2, 0) between the S of (x, x,
// x) and that of (1/2 - x, 1 - x, x - 1/2): 94.34 degrees in the structure.
Values angle(const std::string& degrees, const std::string& s) {
  return {{"ang", "1"},
          {"restraints", "! Angle restraints\nS      Fe     S        1   2  0.5 0.5 0.0   0.5 1.0 -0.5   " + degrees +
                             "   " + s + "\n"}};
}
// The mean of the two B (parameters 7 and 8), 0.35 in the structure.
Values mean_b(const std::string& b, const std::string& s) {
  return {{"nli", "1"},
          {"linear", "! Linear restraints\nBmean      2   " + b + "   " + s + "\n   0.50000   7   0.50000   8\n"}};
}

// The MnO pattern of the shared fixtures with a restraint on the moment of
// Mn (the magnetic phase's third flag counts its moment restraints).
std::string mno_with_moment(const std::string& moment, const std::string& sigma, const Values& changed) {
  std::string pcr = with_field(filled(magnetic_pcr, magnetic_values(changed)), 5, 5, "1");  // Pcr 1
  pcr = replaced(pcr, "   1   0   0 0.0 0.0 1.0   1   0  -1", "   1   0   1 0.0 0.0 1.0   1   0  -1");
  return pcr + "! Moment restraints\nMn   " + moment + "   " + sigma + "\n";
}

// The number after the label on the last line that holds it.
std::optional<double> last_number_after(const Lines& lines, const std::string& label) {
  std::optional<double> value;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(label);
    if (at == std::string::npos) continue;
    const std::vector<double> v = numbers_in(line.substr(at + label.size()));
    if (!v.empty()) value = v.front();
  }
  return value;
}

// The calculated value of the last line of a restraint listing (Dcalc,
// Ang_calc or Val-calc: the second number after the labels).
std::optional<double> restraint_calculated(const Lines& lines, const std::string& head) {
  std::optional<double> value;
  for (const std::string& line : lines) {
    if (!starts_with(line, head)) continue;
    const std::vector<double> v = numbers_in(line.substr(head.size()));
    if (v.size() >= 2) value = v[1];
  }
  return value;
}

struct Restrained_Case {
  const char* what;
  std::string code;
  std::string pcr;
  std::string data;  // the calculated pattern the run refines
  bool converges;
  bool diverges;
  bool saved;
  // The restraint's listing line and the value its calculated value must
  // reach, within `within`.
  std::string listed;
  double reached = 0.0, within = 0.0;
};

TEST(ConsoleRestraints, ARestrainedRunIsJudgedByTheSumTheLeastSquaresMinimise) {
  const Program_Directory dir;
  calculate_pattern(dir, "pyrite_calc", pyrite({}), "pyrite.dat", "20270101");
  calculate_pattern(dir, "mno_calc",
                    filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"},
                                                          {"scale", "3.0000"}, {"c_scale", " 0.000"},
                                                          {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                    "mno.dat", "45");
  const Values far_distance = distance("2.15810", "0.01000");
  const Values pulled_distance = distance("2.00000", "0.00100");
  const Values pulled_angle = angle("92.000", "0.002");
  const Values pulled_mean = mean_b("0.30000", "0.00050");
  const Values relaxed = {{"r", "1.90"}, {"ncy", " 5"}};
  const std::string distance_line = "    (S    - S   ):";
  const std::vector<Restrained_Case> cases = {
      // The restraint at the structure's own distance, from a far start:
      // the values the pattern was made from (x below).
      {"distance restraint at the true length, far start", "far", pyrite({&refined_codes, &far_off, &far_distance}),
       "pyrite.dat", true, false, true, distance_line, 2.1581, 0.002},
      // Restraints that pull the model from the minimum of the data alone,
      // started there as users start them: the chi2 of the points rises
      // twentyfold and more while the sum falls.
      {"distance restraint at 2.00(0.001)", "pulled", pyrite({&refined_codes, &pulled_distance}), "pyrite.dat", true,
       false, true, distance_line, 2.0, 0.03},
      {"angle restraint at 92(0.002)", "angle", pyrite({&refined_codes, &pulled_angle}), "pyrite.dat", true, false,
       true, "    (S    - Fe   - S   ):", 92.0, 0.01},
      {"mean B at 0.30(0.0005)", "linear", pyrite({&refined_codes, &pulled_mean}), "pyrite.dat", true, false, true,
       "    Indentifier: Bmean   ", 0.30, 0.002},
      {"moment restraint at 2.0(0.01)", "mno",
       mno_with_moment("2.00000", "0.01000",
                       {{"job", "1"}, {"ncy", "20"}, {"refined", "2"}, {"scale", "3.0000"}, {"c_scale", "11.000"},
                        {"rx", "4.00000"}, {"c_rx", " 21.00"}}),
       "mno.dat", true, false, true, "", 0.0, 0.0},
      // Shifts relaxed by 1.9 for five cycles from the far start: the sum
      // ends well above the lowest of the run.
      {"distance restraint, shifts relaxed by 1.9", "relaxed",
       pyrite({&refined_codes, &far_off, &far_distance, &relaxed}), "pyrite.dat", false, true, false, "", 0.0, 0.0},
  };
  for (const Restrained_Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write(c.code + ".pcr", c.pcr);
    fs::remove(dir.run() / (c.code + ".new"));
    const Program_Result run = dir.start(px2k, {c.code, c.data});
    const Listing out = listing_of(dir.run() / (c.code + ".out"));
    EXPECT_EQ(run.status, c.diverges ? 1 : 0) << run.output;
    EXPECT_EQ(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No."), c.converges)
        << run.output;
    EXPECT_EQ(screen_has_prefix(run, " => The refinement diverged: "), c.diverges) << run.output;
    if (c.diverges) {
      EXPECT_TRUE(screen_has_prefix(run, " => The refinement diverged: the global Chi2 of all non-excluded points "
                                         "plus the restraint terms rose from "))
          << run.output;
    }
    // A restrained run names what it judges wherever it does: never the
    // chi2 of the points alone.
    const std::string points = "global Chi2 of all non-excluded points";
    for (const std::string& line : run.lines())
      if (line.find(points) != std::string::npos) {
        EXPECT_NE(line.find(points + " plus the restraint terms"), std::string::npos) << line;
      }
    EXPECT_EQ(fs::exists(dir.run() / (c.code + ".new")), !c.saved) << run.output;
    EXPECT_EQ(file_text(dir.run() / (c.code + ".pcr")) == c.pcr, !c.saved);
    if (!c.listed.empty()) {
      const std::optional<double> reached = restraint_calculated(out.lines, c.listed);
      ASSERT_TRUE(reached.has_value()) << c.listed;
      EXPECT_NEAR(*reached, c.reached, c.within);
    }
  }
  // The far start converges to the S of the structure.
  const Listing far = listing_of(dir.run() / "far.out");
  expect_within_three_sigma(far.atom("S", 0), 0.385, "x of S");
  // The pulled distance moves S towards the centre: x = 1/2 - d / (2 sqrt(3) a).
  const std::optional<Refined> pulled = listing_of(dir.run() / "pulled.out").atom("S", 0);
  ASSERT_TRUE(pulled.has_value());
  EXPECT_GT(pulled->value, 0.390);
  // The moment goes from 4 towards the restraint.
  const std::optional<Refined> moment = listing_of(dir.run() / "mno.out").final_value("Rx_Mn_ph2");
  ASSERT_TRUE(moment.has_value());
  EXPECT_LT(moment->value, 3.0);
}

// Silicon measured twice (Cu Ka1 and Ka2, a Chebyshev background, the low
// angles excluded, two zeros and two scales), as one calculation per
// pattern makes them; refined jointly (NPATT 2 1 1, W_PAT 0.3 0.7) with one
// cell and a restraint on the Si-Si distance (a sqrt(3) / 4), which only the
// cell can move: the least squares minimise the chi2 of both patterns plus
// the restraint term, the run is judged by that sum, and it converges to what
// the sum asks.
const std::string silicon_single_pcr = R"(Silicon, Cu Ka1 + Ka2, Chebyshev background, low angles excluded
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   2   5   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  1  0.10  1.00  1.00  1.00  1.00     20.0000   0.020000   119.9800   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    24.000
      0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {zero}    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
   {bg}   -60.000     30.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
!-------------------------------------------------------------------------------
)";

// The profile lines of the shared fixtures for silicon with its widths.
std::string silicon_profile(const std::string& scale, const std::string& c_scale, const std::string& a,
                            const std::string& c_a) {
  return filled(profile_lines, {{"scale", scale},  {"c_scale", c_scale}, {"u", "0.010000"}, {"v", "-0.008000"},
                                {"w", "0.006000"}, {"c_u", " 0.000"},    {"c_v", " 0.000"}, {"c_w", " 0.000"},
                                {"a", a},          {"c", a},             {"c_a", c_a},      {"c_c", c_a}});
}

std::string silicon_single(const std::string& zero, const std::string& scale, const std::string& background) {
  return filled(silicon_single_pcr, {{"zero", zero}, {"bg", background}}) + silicon_atoms +
         silicon_profile(scale, " 0.00000", "5.431000", "  0.00000") +
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   20.000     120.000       1\n";
}

// The two patterns in the NPATT layout: the head, each pattern's lines in
// turn, the phase with a distance restraint and its profile in each pattern.
std::string silicon_joint(const std::string& distance, const std::string& sigma) {
  const auto twice = [](const std::string& line) { return line + line; };
  std::string t = "COMM silicon in two patterns, one cell, a distance restraint\nNPATT 2 1 1\nW_PAT 0.3 0.7\n"
                  "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
                  twice("   0   5  -5   1   0   0   0   0   0   0   0   0   0   0\n") +
                  "!File names of data(patterns) files\nsi1.dat\nsi2.dat\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
                  "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" +
                  twice("   0   0   1   0   0   0   0  10   0   0   0\n") +
                  "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n" +
                  twice(" 1.540560 1.544390  0.50000   70.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n") +
                  "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 40  0.10  1.00  1.00  1.00  1.00\n"
                  "!     Thmin       Step       Thmax    PSD    Sent0\n" +
                  twice("    20.0000   0.020000   119.9800   0.000   0.000\n");
  for (int p = 1; p <= 2; ++p)
    t += "! Excluded regions (LowT  HighT) for Pattern#  " + std::to_string(p) + "\n        0.00       24.00\n";
  t += "       7    !Number of refined parameters\n";
  // The zeros coded 11 and 21, the first background terms 61 and 71, each
  // started from 0 and 400.
  for (int p = 1; p <= 2; ++p) {
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n  0.00000   " +
         std::to_string(10 * p + 1) + ".0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Chebychev polynomials, up to 24 coefficients)\n"
         "     400.000       0.000       0.000       0.000       0.000       0.000\n       " +
         std::to_string(10 * p + 51) + ".00        0.00        0.00        0.00        0.00        0.00\n";
    for (int group = 2; group <= 4; ++group)
      t += "       0.000       0.000       0.000       0.000       0.000       0.000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n";
  }
  t += "Si\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   1   0   0   0   0   0          0.0000   0   0\n"
       "!Contributions (0/1) of this phase to the  2 patterns\n 1 1\n";
  for (int p = 1; p <= 2; ++p)
    t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  t += "F d -3 m                 <--Space group symbol\n"
       "Si     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0\n"
       "                0.00     0.00     0.00     0.00      0.00\n";
  // Each scale off by a fifth, the one cell (code 51) 0.1 % short.
  t += silicon_profile("0.0040", "31.00000", "5.425000", " 51.00000") +
       silicon_profile("0.0060", "41.00000", "5.425000", " 51.00000");
  return t + "!  At1   At2  ITnum  T1  T2  T3  Dist  Sig\nSi     Si      -1  0.0 0.0 0.0  " + distance + "  " + sigma +
         "\n!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   20.000     120.000       1\n";
}

TEST(ConsoleRestraints, AJointRestrainedRunConvergesByTheSumItMinimises) {
  const Program_Directory dir;
  calculate_pattern(dir, "si1_calc", silicon_single("0.02000", "0.0050", "500.000"), "si1.dat", "11");
  calculate_pattern(dir, "si2_calc", silicon_single("-0.0100", "0.0080", "300.000"), "si2.dat", "12");
  struct Case {
    const char* what;
    std::string distance, sigma;
    double cell, within;  // the cell the run must reach
    double reached;       // and the distance
  };
  const double true_distance = 5.431 * std::sqrt(3.0) / 4.0;
  const std::vector<Case> cases = {
      // The restraint at the structure's own distance: the cell the patterns
      // were made from.
      {"restraint at the true length", "2.35167", "0.00100", 5.431, 0.0005, true_distance},
      // A restraint far stronger than the data: the cell follows it, and the
      // run converges there, not at the minimum of the data alone.
      {"restraint at 2.30(0.00001)", "2.30000", "0.00001", 2.30 * 4.0 / std::sqrt(3.0), 0.0005, 2.30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pcr = silicon_joint(c.distance, c.sigma);
    dir.write("joint.pcr", pcr);
    const Program_Result run = dir.start(px2k, {"joint"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
    EXPECT_FALSE(screen_has_prefix(run, " =>  Conv. not yet reached -> global Chi2 of all non-excluded points plus"))
        << run.output;
    const Listing out = listing_of(dir.run() / "joint.out");
    const std::optional<std::vector<Refined>> cell = out.cell();
    ASSERT_TRUE(cell.has_value());
    EXPECT_NEAR(cell->front().value, c.cell, c.within);
    const std::optional<double> reached = restraint_calculated(out.lines, "    (Si   - Si  ):");
    ASSERT_TRUE(reached.has_value());
    EXPECT_NEAR(*reached, c.reached, 0.0005);
    EXPECT_NE(file_text(dir.run() / "joint.pcr"), pcr) << "the refined values are saved";
  }
}

// The save rule on what the least squares minimise, on restrained runs. The
// demo with a restraint on the Si-Si distance (2.35(0.001) A, near its own),
// W started far off and the run stopped after one cycle: its shift lowers
// the chi2 of all points and raises the global Chi2 (Bragg contrib.) above
// 1.2 times its start, the restraint terms of the start and the end
// included; the control file is kept, the values go to named.new, and the
// screen says which Chi2 it compared. Pyrite restrained near its structure,
// in a file that names a Chi2 of 0.5, which its parameters do not give: the
// run is judged against its own first cycle (as the screen says), and its
// converged values are saved in the control file.
TEST(ConsoleRestraints, ARestrainedRunEndingAboveItsStartIsNotSaved) {
  const Program_Directory dir;
  calculate_pattern(dir, "pyrite_calc", pyrite({}), "pyrite.dat", "20270101");
  fs::copy_file(demo_dir / "silicon.dat", dir.run() / "silicon.dat");
  std::string silicon = file_text(demo_dir / "silicon.pcr");
  silicon = replaced(silicon, "   0.012000  -0.009000   0.007000", "   0.012000  -0.009000 123.456789");
  silicon = replaced(silicon, " 20  0.10  1.00  1.00  1.00  1.00", "  1  0.10  1.00  1.00  1.00  1.00");
  silicon = replaced(silicon, "   1   0   0 0.0 0.0 1.0   0   0   0", "   1   1   0 0.0 0.0 1.0   0   0   0");
  silicon.insert(silicon.find("!  2Th1/TOF1"),
                 "!  At1   At2  ITnum  T1  T2  T3  Dist  Sig\nSi     Si      -1  0.0 0.0 0.0  2.35000  0.00100\n");
  const Values at_truth = distance("2.16000", "0.00100");
  struct Case {
    const char* what;
    std::string pcr, data;
    bool named;  // the file names a Chi2 its parameters do not give
  };
  const std::vector<Case> cases = {
      {"silicon, W far off, stopped after one cycle", silicon, "silicon.dat", false},
      {"pyrite, a Chi2 of 0.5 named",
       [&] {
         std::string pcr = pyrite({&refined_codes, &at_truth});
         return pcr.insert(pcr.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =      0.5000\n");
       }(),
       "pyrite.dat", true},
  };
  const std::string compared = " =>  Chi2 compared: the global Chi2 (Bragg contrib.) plus the restraint terms, final ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool saved = c.named;
    dir.write("named.pcr", c.pcr);
    fs::remove(dir.run() / "named.new");
    const Program_Result run = dir.start(px2k, {"named", c.data});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(screen_has_prefix(run, " =>  Current parameters not saved to the current PCR file: final(Chi2) > "
                                     "1.2*initial(Chi2)"),
              !saved)
        << run.output;
    EXPECT_EQ(screen_has_prefix(run, compared), !saved) << run.output;
    EXPECT_EQ(screen_has_prefix(run, " => The Chi2 the control file names (0.500000) is not that of its parameters "
                                     "(cycle 1: "),
              c.named)
        << run.output;
    EXPECT_EQ(file_text(dir.run() / "named.pcr") == c.pcr, !saved);
    EXPECT_EQ(fs::exists(dir.run() / "named.new"), !saved);
    if (saved) {
      EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
      continue;
    }
    // The start compared: the first cycle's global Chi2 plus the restraint
    // term, which adds little near the structure.
    const Lines screen = run.lines();
    const std::optional<double> initial = last_number_after(screen, ", initial ");
    ASSERT_TRUE(initial.has_value()) << run.output;
    std::optional<double> first;
    for (const std::string& line : screen)
      if (!first && starts_with(line, " => Global user-weigthed Chi2 (Bragg contrib.):"))
        first = numbers_in(line.substr(line.find(':') + 1)).at(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(*initial, *first * (1.0 + 1.0e-4)) << "the restraint term of the start is added";
    EXPECT_LT(*initial, *first + 0.2) << "a restraint near the structure adds little at the start";
  }
}

}  // namespace
