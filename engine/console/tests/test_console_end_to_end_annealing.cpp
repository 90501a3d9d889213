// The simulated annealing of the console engine on the profile points of a
// powder pattern, as a user runs it: a pyrite pattern calculated by the
// engine (Job 2, with counting noise), a profile matching of it that writes
// the profile-contribution file (Ipr -1: lebail.spr) and the list of its
// reflections with their extracted intensities (Hkl 4: lebail.hkl), then an
// annealing run (Cry 3, Ipr -2) that reads both and finds the sulphur's x
// from a random start. The same seed gives the same logs byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_end_to_end.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine::console_test;
namespace fio = tlvr::fortran_io;

// Pyrite, P a -3, a = 5.417 A: Fe at the origin, S at (x, x, x) with
// x = 0.385; Cu Ka1, a flat background. {job} 2 calculates the pattern, 0
// refines; {jbt} 2 makes the phase a profile-matching one; {ipr} -1 and
// {hkl} 4 ask for the two files the annealing reads.
const std::string pyrite_pcr = R"({title}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
  {ipr}   0   1   0   0   0   0   0   0   0  10   0   0   {hkl}   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     20.0000   0.020000   119.9800   0.000   0.000
      0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  (Polynomial of 6th degree)
   100.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
FeS2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   {jbt}   0   0   0   0         0.000   0   5   0
P a -3                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.00000  0.00000  0.00000  0.30000  0.16667   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
S      S      0.38500  0.38500  0.38500  0.40000  0.33333   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0100       0.40000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.004000  -0.003000   0.003000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   5.417000   5.417000   5.417000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// The annealing run: the phase's reflections are lebail.hkl (read as its
// integrated data, anneal1.hkl), the profile points lebail.spr; x of S is
// searched between 0 and 0.5 (the inversion maps x onto 1 - x), with the
// scale normalised to the points, from a random start (the model's x of 0.2
// is far from the true one).
const std::string anneal_pcr = R"(COMM FeS2: the sulphur found from the profile points
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
  -2   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
lebail
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000   120.0000   0.000   0.000
      1    !Number of refined parameters
FeS2
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
P a -3                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.00000  0.00000  0.00000  0.30000  0.16667   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
S      S      0.20000  0.20000  0.20000  0.40000  0.33333   0   0   0    0
               11.00    11.00    11.00     0.00      0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   5.417000   5.417000   5.417000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
!  Limits for selected parameters (+ steps & BoundCond for SA):
  1    0.0000    0.5000    0.0500   0  X_S
!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random
    2.0000    0.8500    0.0010      30       2       0    13579
! NCyclM   Nsolu Num_Ref Nscalef  NAlgor
      20       3       0       1       0
! ISwap     Var-Real/Imag
       0       0
)";

std::string pyrite(const std::string& title, int job, int jbt, int ipr, int hkl, int ncy) {
  return filled(pyrite_pcr, {{"title", title},
                             {"job", std::to_string(job)},
                             {"jbt", std::to_string(jbt)},
                             {"ipr", ipr < 0 ? std::to_string(ipr) : " " + std::to_string(ipr)},
                             {"hkl", std::to_string(hkl)},
                             {"ncy", ncy < 10 ? " " + std::to_string(ncy) : std::to_string(ncy)}});
}

// The cost of solution 1 from the screen of the run.
std::optional<double> best_cost(const Program_Result& run) {
  for (const std::string& line : run.lines())
    if (starts_with(line, " =>  Sol#: 1 <Rp-Factor(y)>:")) {
      const std::vector<double> n = numbers_in(line.substr(line.find(">:") + 2));
      if (!n.empty()) return n.front();
    }
  return std::nullopt;
}

// x of S in the first solution file.
std::optional<double> sulphur_x(const Program_Directory& dir) {
  for (const std::string& line : lines_of(file_text(dir.run() / "anneal.so1")))
    if (starts_with(line, "S ")) {
      const std::vector<double> n = numbers_in(line.substr(2));
      if (!n.empty()) return n.front();
    }
  return std::nullopt;
}

TEST(ConsoleAnnealing, FindsTheSulphurFromTheProfilePointsOfAPowderPattern) {
  const Program_Directory dir;
  calculate_pattern(dir, "pyrite", pyrite("Pyrite, Cu Ka1: the pattern", 2, 0, 0, 0, 1), "pyrite.dat", "20261228");
  // The profile matching converges (as the engine declares it) to a chi2 of
  // counting noise and writes the two files.
  dir.write("lebail.pcr", pyrite("Pyrite, Cu Ka1: profile matching", 0, 2, -1, 4, 10));
  Program_Result matching;
  converged_run(dir, {"lebail", "pyrite"}, "lebail", matching);
  ASSERT_TRUE(fs::exists(dir.run() / "lebail.spr"));
  const Lines spr = lines_of(file_text(dir.run() / "lebail.spr"));
  ASSERT_GT(spr.size(), 2u);
  int points = 0, reflections = 0;
  std::istringstream(spr[1]) >> points >> reflections;
  EXPECT_GT(points, 20) << spr[1];
  EXPECT_GT(reflections, points) << spr[1];
  fs::copy_file(dir.run() / "lebail.hkl", dir.run() / "anneal1.hkl");

  dir.write("anneal.pcr", anneal_pcr);
  const Program_Result first = dir.start(px2k, {"anneal"});
  ASSERT_EQ(first.status, 0) << first.output;
  const std::optional<double> x = sulphur_x(dir);
  ASSERT_TRUE(x.has_value()) << file_text(dir.run() / "anneal.so1");
  EXPECT_NEAR(*x, 0.385, 0.01);
  const std::optional<double> cost = best_cost(first);
  ASSERT_TRUE(cost.has_value()) << first.output;
  EXPECT_LT(*cost, 1.0) << "Rp of the profile points, per cent";
  const std::string anl = file_text(dir.run() / "anneal.anl"), cfg = file_text(dir.run() / "anneal.cfg");
  ASSERT_FALSE(anl.empty());
  ASSERT_FALSE(cfg.empty());
  // Again with the same seed: the same logs.
  const Program_Result second = dir.start(px2k, {"anneal"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(file_text(dir.run() / "anneal.anl"), anl);
  EXPECT_EQ(file_text(dir.run() / "anneal.cfg"), cfg);

  // With Ls2 4 every cycle of the search shows its structure in
  // simann.pxt. A folder of that name: the search goes on without it, says
  // so once, naming the file, and the run ends with a failure status; the
  // search itself finds the same solution.
  const std::string outputs = "  -2   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
  const std::string outputs_ls2 = "  -2   0   1   0   0   0   4   0   0   0   0   0   0   0   0   0   0";
  dir.write("anneal.pcr", replaced(anneal_pcr, outputs, outputs_ls2));
  const Program_Result shown = dir.start(px2k, {"anneal"});
  ASSERT_EQ(shown.status, 0) << shown.output;
  ASSERT_TRUE(fs::is_regular_file(dir.run() / "simann.pxt"));
  fs::remove(dir.run() / "simann.pxt");
  fs::create_directories(dir.run() / "simann.pxt" / "inside");
  const Program_Result unshown = dir.start(px2k, {"anneal"});
  EXPECT_NE(unshown.status, 0) << unshown.output;
  const Lines screen = unshown.lines();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), " => Error opening file: simann.pxt"), 1) << unshown.output;
  const std::optional<double> x_unshown = sulphur_x(dir);
  ASSERT_TRUE(x_unshown.has_value());
  EXPECT_EQ(*x_unshown, *x);
}


// A PO4 group of P 1 21/c 1 (a rigid body: P on its origin, the four O at
// 1.54 A in spherical internal coordinates), its orientation THETA 35, PHI
// 50, CHI 20 degrees. {job} 2 calculates the pattern; {atoms} are the atom
// lines of the phase, {jbt} its kind (4 the rigid body, 2 a profile
// matching).
const std::string po4_pcr = R"({title}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
  {ipr}   0   1   0   0   0   0   0   0   0  10   0   0   {hkl}   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.540560  0.00000   70.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   89.9800   0.000   0.000
      0    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
!   Background coefficients/codes  (Polynomial of 6th degree)
   100.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
PO4
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   {jbt}   0   0   0   0         0.000   0   5   0
P 1 21/c 1               <--Space group symbol
{atoms}!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0100       0.40000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.004000  -0.003000   0.003000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   7.000000   8.000000   9.000000  90.000000 100.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
)";

// The group's atom lines with its orientation and their codes.
std::string po4_group(const std::string& theta, const std::string& phi, const std::string& chi, bool searched) {
  const std::string c1 = searched ? "11.00" : " 0.00", c2 = searched ? "21.00" : " 0.00",
                    c3 = searched ? "31.00" : " 0.00";
  std::string further;
  for (const auto& [label, angles] : std::vector<std::pair<std::string, std::string>>{
           {"P2", "  0.00000  0.00000"}, {"P3", "109.4712  0.00000"}, {"P4", "109.4712 120.0000"},
           {"P5", "109.4712 240.0000"}})
    further += label + "     O      0.00000  0.00000  0.00000  0.80000  1.00000  0.00000  0.00000  0.00000   0\n"
               "         0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
               "  1.54000 " + angles + "  0.00000  0.00000  0.00000  0.00000  0.00000\n"
               "         0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "P1     P      0.00000  0.00000  0.00000  0.50000  1.00000  1.00000 " + theta + "  " + phi + "   0\n"
         "         0.00     0.00     0.00     0.00     0.00     0.00  " + c1 + "  " + c2 + "\n"
         "  0.00000  0.00000  0.00000  0.25000  0.20000  0.15000 " + chi + "  0.00000    1    0\n"
         "         0.00     0.00     0.00     0.00     0.00     0.00  " + c3 + "\n" + further;
}

// The group's atoms as free atoms at the positions of its orientation (from
// the engine's CIF of the calculated structure), for the profile matching.
const std::string po4_free_atoms = R"(!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
P1     P      0.25000  0.20000  0.15000  0.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O2     O      0.36289  0.28458  0.29233  0.80000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O3     O      0.24094  0.31872  0.01426  0.80000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O4     O      0.04264  0.15955  0.17453  0.80000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O5     O      0.35353  0.03714  0.11887  0.80000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
)";

// The annealing of the group's three angles from the integrated intensities
// and profile points of the profile matching, its limits given in degrees
// under names of the user's own.
std::string po4_anneal_pcr() {
  return R"(COMM PO4: the orientation found from the profile points
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   3   3   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
  -2   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0
lebail
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000   120.0000   0.000   0.000
      3    !Number of refined parameters
PO4
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   5   0   0 0.0 0.0 1.0   4   4   0   0   0         0.000   0   5   0
P 1 21/c 1               <--Space group symbol
)" + po4_group("90.0000", "180.0000", "180.0000", true) +
         R"(!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   7.000000   8.000000   9.000000  90.000000 100.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
!  Limits for selected parameters (+ steps & BoundCond for SA):
  1    0.0000  180.0000   20.0000   0  THETA
  2    0.0000  360.0000   20.0000   1  PHI
  3    0.0000  360.0000   20.0000   1  CHI
!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random
    2.0000    0.8500    0.0010      40       3       0    13579
! NCyclM   Nsolu Num_Ref Nscalef  NAlgor
      40       3       0       1       0
! ISwap     Var-Real/Imag
       0       0
)";
}

// The three numbers after the seventh field of the first atom's line
// (THETA, PHI) and the seventh number of its third line (CHI).
std::optional<std::array<double, 3>> group_angles(const Lines& lines) {
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (!starts_with(lines[i], "P1 ")) continue;
    const std::vector<double> first = numbers_in(lines[i].substr(2)), third = numbers_in(lines[i + 2]);
    if (first.size() < 8 || third.size() < 7) return std::nullopt;
    return std::array<double, 3>{first[6], first[7], third[6]};
  }
  return std::nullopt;
}

// The atom lines of a phase block, from its "!Atom" header on.
std::string atom_block(const Lines& lines) {
  std::string block;
  bool in = false;
  for (const std::string& line : lines) {
    in = in || starts_with(line, "!Atom");
    if (in) block += line + "\n";
  }
  return block;
}

// The calculation of the group's pattern (THETA 35, PHI 50, CHI 20), and
// the profile matching whose intensities the search reads (anneal1.hkl).
std::map<std::string, std::string> po4_calculation() {
  return {{"title", "PO4 group in P 1 21/c 1, Cu Ka1: the pattern"}, {"job", "2"}, {"ipr", " 0"}, {"hkl", "0"},
          {"ncy", " 1"}, {"jbt", "4"}, {"atoms", po4_group("35.0000", "50.0000", "20.0000", false)}};
}
void prepare_po4_search(const Program_Directory& dir, const std::map<std::string, std::string>& calculation) {
  calculate_pattern(dir, "po4_calc", filled(po4_pcr, calculation), "po4.dat", "4242");
  std::map<std::string, std::string> matching = calculation;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"title", "PO4: profile matching"}, {"job", "0"}, {"ipr", "-1"}, {"hkl", "4"}, {"ncy", "10"},
           {"jbt", "2"}, {"atoms", po4_free_atoms}})
    matching[key] = value;
  dir.write("lebail.pcr", filled(po4_pcr, matching));
  const Program_Result le_bail = dir.start(px2k, {"lebail", "po4"});
  ASSERT_EQ(le_bail.status, 0) << le_bail.output;
  fs::copy_file(dir.run() / "lebail.hkl", dir.run() / "anneal1.hkl");
}

// The positions x, y, z of the atoms of a phase block (label: the numbers
// after the label and type columns), or of the CIF's atom sites (label:
// the three numbers after it, their deviations dropped).
std::map<std::string, std::array<double, 3>> block_positions(const Lines& lines) {
  std::map<std::string, std::array<double, 3>> x;
  for (const std::string& line : lines) {
    if (line.size() < 40 || !(starts_with(line, "P1 ") || starts_with(line, "P2 ") || starts_with(line, "P3 ") ||
                              starts_with(line, "P4 ") || starts_with(line, "P5 ")))
      continue;
    const std::vector<double> v = numbers_in(line.substr(13));
    if (v.size() >= 3) x[line.substr(0, 2)] = {v[0], v[1], v[2]};
  }
  return x;
}
std::map<std::string, std::array<double, 3>> cif_positions(const Lines& lines) {
  std::map<std::string, std::array<double, 3>> x;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string label;
    words >> label;
    if (label.size() != 2 || label[0] != 'P' || x.count(label)) continue;
    std::array<double, 3> p{};
    std::string w;
    int n = 0;
    for (; n < 3 && words >> w; ++n) {
      const std::size_t paren = w.find('(');
      try {
        p[static_cast<std::size_t>(n)] = std::stod(w.substr(0, paren));
      } catch (...) {
        break;
      }
    }
    if (n == 3) x[label] = p;
  }
  return x;
}

// Every solution file of a rigid-body search lists the positions of its own
// solution: those the engine places from that file's angles (its CIF of a
// calculation with them). Before, every file listed the positions of one
// solution whatever its angles.
TEST(ConsoleAnnealing, EverySolutionFileOfARigidBodySearchListsItsOwnPositions) {
  const Program_Directory dir;
  const std::map<std::string, std::string> calculation = po4_calculation();
  ASSERT_NO_FATAL_FAILURE(prepare_po4_search(dir, calculation));
  dir.write("anneal.pcr", po4_anneal_pcr());
  const Program_Result search = dir.start(px2k, {"anneal"});
  ASSERT_EQ(search.status, 0) << search.output;
  std::vector<std::map<std::string, std::array<double, 3>>> written;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE("solution " + std::to_string(k));
    const Lines solution = lines_of(file_text(dir.run() / ("anneal.so" + std::to_string(k))));
    const std::optional<std::array<double, 3>> angles = group_angles(solution);
    ASSERT_TRUE(angles.has_value());
    const auto degrees = [](double v) { return fio::fmt("(F9.4)", static_cast<float>(v)); };
    std::map<std::string, std::string> check = calculation;
    check["title"] = "PO4: the structure of a solution";
    check["atoms"] = po4_group(degrees((*angles)[0]), degrees((*angles)[1]), degrees((*angles)[2]), false);
    const std::string code = "placed" + std::to_string(k);
    dir.write(code + ".pcr", with_field(filled(po4_pcr, check), 5, 12, "-1"));
    const Program_Result placed = dir.start(px2k, {code});
    ASSERT_EQ(placed.status, 0) << placed.output;
    const auto expected = cif_positions(lines_of(file_text(dir.run() / (code + ".cif"))));
    const auto listed = block_positions(solution);
    ASSERT_EQ(listed.size(), 5u);
    ASSERT_EQ(expected.size(), 5u);
    for (const auto& [label, x] : listed)
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(x[c], expected.at(label)[c], 2e-5) << label << " " << c;
    written.push_back(listed);
  }
  // The solutions differ, and so do their files.
  EXPECT_NE(written[0], written[1]);
  EXPECT_NE(written[1], written[2]);
}

// The rigid-body search moves the angles in radians but reads and writes
// them, as the control file gives them, in degrees: its limits typed in
// degrees under names of the user's own, its solution file, the rewritten
// control file and the tables of its reports. Read back, the solution file
// gives the structure found: its pattern fits the data as the true one does.
TEST(ConsoleAnnealing, ARigidBodySearchReadsAndWritesItsAnglesInDegrees) {
  const Program_Directory dir;
  const std::map<std::string, std::string> calculation = po4_calculation();
  ASSERT_NO_FATAL_FAILURE(prepare_po4_search(dir, calculation));

  dir.write("anneal.pcr", po4_anneal_pcr());
  const Program_Result search = dir.start(px2k, {"anneal"});
  ASSERT_EQ(search.status, 0) << search.output;
  // The reports name the unit of the angles they list.
  EXPECT_TRUE(screen_has_prefix(search, " =>   Rigid-body angles in degrees: ThRGB_P1 PhRGB_P1 ChRGB_P1"))
      << search.output;
  for (const char* log : {"anneal.anl", "anneal.cfg"}) {
    const Lines lines = lines_of(file_text(dir.run() / log));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "!  Rigid-body angles in degrees: ThRGB_P1 PhRGB_P1 ChRGB_P1"),
              lines.end())
        << log;
  }
  // The solution and the rewritten control file hold the same angles, in
  // degrees inside the limits, and the internal angles as given.
  const Lines solution = lines_of(file_text(dir.run() / "anneal.so1"));
  const std::optional<std::array<double, 3>> found = group_angles(solution);
  const std::optional<std::array<double, 3>> saved = group_angles(lines_of(file_text(dir.run() / "anneal.pcr")));
  ASSERT_TRUE(found.has_value() && saved.has_value()) << file_text(dir.run() / "anneal.so1");
  const std::array<double, 3> highest = {180.0, 360.0, 360.0};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_GE((*found)[k], 0.0) << k;
    EXPECT_LE((*found)[k], highest[k]) << k;
    EXPECT_NEAR((*saved)[k], (*found)[k], 1e-3) << k;
  }
  EXPECT_NE(file_text(dir.run() / "anneal.so1").find("      1.54000  109.471    0.000"), std::string::npos);
  const std::string rewritten = file_text(dir.run() / "anneal.pcr");
  EXPECT_NE(rewritten.find("   1      0.0000    180.0000"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("   2      0.0000    360.0000"), std::string::npos) << rewritten;

  // Read back: the solution's atoms in place of the true ones fit the
  // pattern as the true ones do.
  const auto chi2_of = [&](const std::string& code, const std::string& atoms) {
    std::map<std::string, std::string> check = calculation;
    check["title"] = "PO4: the pattern of a model";
    check["job"] = "0";
    check["atoms"] = atoms;
    dir.write(code + ".pcr", filled(po4_pcr, check));
    Program_Result run;
    return converged_run(dir, {code, "po4"}, code, run).chi2();
  };
  const std::optional<double> truth = chi2_of("truth", po4_group("35.0000", "50.0000", "20.0000", false));
  const std::optional<double> read_back = chi2_of("read_back", atom_block(solution));
  ASSERT_TRUE(truth.has_value() && read_back.has_value());
  EXPECT_NEAR(*read_back, *truth, 0.05 * *truth);
}

}  // namespace
