// Whole runs of the engine on patterns set up as real ones are, on one
// thread and on several: each pattern calculated by the engine (Job 2) with
// counting noise, the low angles cut by an excluded region from 0, a
// Chebyshev background, and refined from values a little off. The time of
// one least-squares cycle is (T(n cycles) - T(1 cycle)) / (n - 1) and the
// fixed cost of a run (reading, set-up and the end of the run with its files)
// T(1 cycle) less one cycle, the minimum over the iterations of each (for
// the atoms and patterns below, whose cycles are a small part of their run,
// each T is the minimum over five iterations); the counters name them. The
// cases:
//   xray      Cu Kalpha1 + Kalpha2, 10 to 130 degrees by 0.02 (6,000 points),
//             a perovskite of about 400 reflections (both wavelengths),
//             Thompson-Cox-Hastings peaks with axial divergence S_L = D_L =
//             0.015 (S_L refined), 30 refined parameters;
//   matching  profile matching (calculated from four atoms of its monoclinic
//             cell), Cu Kalpha1 + Kalpha2, 5 to 115 degrees by 0.005 (22,000
//             points), about 6,500 reflections, 39 refined parameters;
//   neutron   1.594 angstrom neutrons, 10 to 145 degrees by 0.05 (2,700
//             points), about 300 reflections, 29 refined parameters;
// and the large ones, each refined with its cell, zero, widths, background
// and scale (the cell and widths move every cycle):
//   reflections  a P -1 cell of about 70 angstroms, Cu Kalpha1, 5 to 120
//             degrees by 0.02 (5,750 points), about 10^6 reflections;
//   points    silicon, Cu Kalpha1, 5 to 120 degrees by 0.0000575 (2 x 10^6
//             points);
//   atoms     800 atoms in P 1 (a cell of 25 x 26 x 27 angstroms), Cu
//             Kalpha1, 5 to 60 degrees by 0.02, their B refined in 20 groups
//             with the scale and background (the cell, zero and widths fixed,
//             so each cycle's reflection list is the one of the cycle before);
//   patterns  80 patterns refined together (NPATT layout), each of Cu
//             Kalpha1 from 10 to 150 degrees by 0.02 (7,000 points) and a
//             cubic phase of 11 angstroms in P 21 3 (about 460 reflections):
//             one cell, the scale and zero of each pattern (161 parameters);
// and the cases that show how a cycle grows, on one thread and on four:
//   joint     1, 10, 40 and 80 patterns refined together, each of Cu Kalpha1
//             from 10 to 110 degrees by 0.02 (5,001 points) and the cubic
//             phase of the 80 patterns, each pattern with a cell of its own:
//             the zero, the scale and the cell of each (3 parameters a
//             pattern);
//   background  silicon, Cu Kalpha1, 10 to 130 degrees over 10^4 or 10^6
//             points, its background 20, 200 or 277 points evenly spaced,
//             every height refined with the zero, B, scale, U, W and cell.
// The runs write their files into a scratch directory, which is removed.
#include <benchmark/benchmark.h>

#include <unistd.h>  // getpid

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>  // setenv
#include <filesystem>
#include <fstream>
#include <random>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"  // Final_Output_Override
#include "tlvr_engine_profile.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"  // thread_count_variable
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

namespace fs = std::filesystem;
namespace te = tlvr::engine;

// The control file of a case with {job}, {ncy}, {eps} and {refined} to fill,
// the values of the calculation before "|" and of the refinement after it in
// every "{a|b}".
struct Run_Case {
  const char* code;
  const char* pcr;
  // The lines of the dimension file the case needs (none: the defaults).
  const char* dimensions = nullptr;
  // The refinement of several patterns, each a copy of the calculated one
  // with noise of its own (none: the calculation's own file refined).
  std::function<std::string(int cycles)> joint = nullptr;
  int patterns = 1;
};

const char* const chebyshev_12 = R"(!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
{3000.0|2800.0}  {400.0|0.0}  {-250.0|0.0}  {120.0|0.0}  {-60.0|0.0}  {30.0|0.0}
   {0|31}  {0|41}  {0|51}  {0|61}  {0|71}  {0|81}
     0.000      0.000      0.000      0.000      0.000      0.000
      0.00       0.00       0.00       0.00       0.00       0.00
! no third group
! no fourth group
)";

// The four atoms of the perovskite of both cases, their coordinates and B
// (parameters 19 to 29) refined.
const char* const perovskite_atoms = R"(Ca     CA     {0.03500|0.03000}  0.25000  {0.99350|0.99000}  {0.60000|0.50000}  0.50000   0   0   0    0
                {0|191.00}     0.00  {0|201.00}  {0|211.00}      0.00
Ti     TI     0.00000  0.00000  0.50000  {0.35000|0.30000}  0.50000   0   0   0    0
                0.00     0.00     0.00  {0|221.00}      0.00
O1     O      {0.48500|0.49000}  0.25000  {0.07000|0.06500}  {0.70000|0.60000}  0.50000   0   0   0    0
                {0|231.00}     0.00  {0|241.00}  {0|251.00}      0.00
O2     O      {0.28900|0.28500}  {0.03700|0.03300}  {0.71100|0.71500}  {0.70000|0.60000}  1.00000   0   0   0    0
                {0|261.00}  {0|271.00}  {0|281.00}  {0|291.00}      0.00
)";

const Run_Case xray = {"xray", R"(CaTiO3, Cu Ka1 and Ka2, Chebyshev background, axial divergence
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   70.000  20.0000  0.0000  0.0000  180.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  {eps}  1.00  1.00  1.00  1.00      8.0000   0.020000   130.0000   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    10.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {0.0150|0.0}   {0|21.0}  {0.0100|0.0}   {0|301.0}  {0.0050|0.0}   {0|181.0} 0.000000    0.00   0
CHEBYSHEV!-------------------------------------------------------------------------------
CaTiO3
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
PEROVSKITE!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {0.0300|0.0280}       0.00000   0.00000   0.00000   0.00000   0.00000       0
    {0|11.000}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {0.010000|0.012000}  {-0.006000|-0.007000}   {0.006000|0.007000}   {0.004000|0.006000}   {0.030000|0.040000}   0.000000   0.000000    0
     {0|91.000}     {0|101.000}     {0|111.000}      {0|121.000}      {0|131.000}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {5.250000|5.252000}   {7.450000|7.453000}   {5.200000|5.198000}  90.000000  90.000000  90.000000
   {0|141.00000}   {0|151.00000}   {0|161.00000}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  {0.01500|0.01550}  0.01500
     0.00     0.00     0.00     0.00     0.00     0.00     {0|171.00}     0.00
)"};

const Run_Case matching = {"matching", R"(A monoclinic cell by profile matching, Cu Ka1 and Ka2, Chebyshev background
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   60.000   8.0000  0.0000  0.0000   40.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  {eps}  1.00  1.00  1.00  1.00      5.0000   0.005000   115.0000   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000     6.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {0.0100|0.0}   {0|11.0}  {0.0050|0.0}   {0|381.0}  {0.0020|0.0}   {0|391.0} 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
{3000.0|2800.0}  {400.0|0.0}  {-250.0|0.0}  {120.0|0.0}  {-60.0|0.0}  {30.0|0.0}
   {0|21}  {0|31}  {0|41}  {0|51}  {0|61}  {0|71}
{10.0|0.0}  {-8.0|0.0}  {5.0|0.0}  {-3.0|0.0}  {2.0|0.0}  {-1.0|0.0}
   {0|81}  {0|91}  {0|101}  {0|111}  {0|121}  {0|131}
     0.000      0.000      0.000      0.000      0.000      0.000
   {0|141}  {0|151}  {0|161}  {0|171}  {0|181}  {0|191}
     0.000      0.000      0.000      0.000      0.000      0.000
   {0|201}  {0|211}  {0|221}  {0|231}  {0|241}  {0|251}
!-------------------------------------------------------------------------------
Monoclinic cell
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   {0|2}   0   0   0   0         0.000   0   7   0
P 21/c                   <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Br1    BR     0.12300  0.21700  0.08900  1.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
Br2    BR     0.37100  0.04300  0.31200  1.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
O1     O      0.25600  0.38800  0.44400  2.00000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
N1     N      0.41900  0.31100  0.17700  2.00000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00      0.00
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  0.0010       0.00000   0.00000   0.00000   0.00000   0.00000       0
    0.000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {0.004000|0.005000}  {-0.002000|-0.003000}   {0.002000|0.003000}   {0.002000|0.003000}   {0.015000|0.020000}   {0.000100|0.000200}   0.000000    0
     {0|261.000}     {0|271.000}     {0|281.000}      {0|291.000}      {0|301.000}      {0|311.000}      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {14.200000|14.204000}   {12.300000|12.297000}   {13.600000|13.603000}  90.000000  {104.500000|104.520000}  90.000000
   {0|321.00000}   {0|331.00000}   {0|341.00000}    0.00000    {0|351.00000}    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  {0.01500|0.01600}  {0.01500|0.01400}
     0.00     0.00     0.00     0.00     0.00     0.00     {0|361.00}     {0|371.00}
)"};

const Run_Case neutron = {"neutron", R"(A perovskite, neutrons of 1.594 A, Chebyshev background
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   {job}   7   1  -5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.594000 1.594000  0.00000   70.000  12.0000  0.0000  0.0000   40.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 {ncy}  {eps}  1.00  1.00  1.00  1.00      5.0000   0.050000   145.0000   0.000   0.000
! Excluded regions (LowT  HighT) for Pattern#  1
     0.000    10.000
  {refined}    !Number of refined parameters
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE
  {0.0300|0.0}   {0|21.0}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0
CHEBYSHEV!-------------------------------------------------------------------------------
CaTiO3
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   4   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
PEROVSKITE!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {2.5000|2.4000}       0.00000   0.00000   0.00000   0.00000   0.00000       0
    {0|11.000}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {0.100000|0.120000}  {-0.200000|-0.220000}   {0.150000|0.170000}   {0.000000|0.000000}   {0.030000|0.040000}   0.000000   0.000000    0
     {0|91.000}     {0|101.000}     {0|111.000}      {0|121.000}      {0|131.000}      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {5.800000|5.802000}   {8.200000|8.203000}   {5.900000|5.898000}  90.000000  90.000000  90.000000
   {0|141.00000}   {0|151.00000}   {0|161.00000}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  {0.05000|0.04000}  {0.01000|0.02000}  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     {0|171.00}     {0|181.00}     0.00     0.00     0.00     0.00
)"};

// The profile, cell and asymmetry lines of a phase of pseudo-Voigt peaks
// with the scale, U, W and the cell refined (parameters 3 to 8); `cubic`
// ties b and c to a.
std::string refined_profile(const char* scale, const char* widths, const char* cell, bool cubic) {
  return std::string("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n  ") + scale +
         "       0.40000   0.00000   0.00000   0.00000   0.00000       0\n    {0|31.000}     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n   " +
         widths +
         "   0.000000   0.000000   0.000000   0.000000    0\n      {0|41.000}      0.000      {0|51.000}      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n   " +
         cell + (cubic ? "\n   {0|61.00000}   {0|61.00000}   {0|61.00000}    0.00000    0.00000    0.00000\n"
                       : "\n   {0|61.00000}   {0|71.00000}   {0|81.00000}    0.00000    0.00000    0.00000\n") +
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The head of a one-pattern control file of Cu Kalpha1 over `range`, the
// zero and the first background term refined (parameters 1 and 2), or with
// the zero fixed the background term alone (parameter 1).
std::string cu_head(const char* title, const char* range, const char* wdt, bool zero_refined = true) {
  return std::string(title) +
         "\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   {job}   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.540560  0.00000   60.000  " +
         wdt +
         "  0.0000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         " {ncy}  {eps}  1.00  1.00  1.00  1.00  " +
         range +
         "   0.000   0.000\n  {refined}    !Number of refined parameters\n"
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n" +
         std::string(zero_refined ? "  {0.0100|0.0}   {0|11.0}" : "  0.01000   0.0") +
         "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "!   Background coefficients/codes  (Polynomial of 6th degree)\n"
         "   {100.000|90.000}      0.000      0.000      0.000      0.000      0.000\n"
         "      " + (zero_refined ? "{0|21.00}" : "{0|11.00}") + "       0.00       0.00       0.00       0.00       0.00\n";
}

std::string reflections_pcr() {
  return
    cu_head("A triclinic cell of about 70 A", "    5.0000   0.020000   120.0000", "5.0000") +
    "Cell of 70 A\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
    "P -1                     <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "C1     C      0.10000  0.20000  0.30000  1.00000  1.00000   0   0   0    0\n"
    "                0.00     0.00     0.00     0.00      0.00\n" +
    refined_profile("{0.0100|0.0095}", "{0.000200|0.000220}   0.000000   {0.000400|0.000420}",
                    "{70.000000|70.003000}   {71.000000|71.002000}   {69.000000|68.998000}  90.000000  90.000000  90.000000",
                    false);
}

// The silicon phase up to its profile lines.
const std::string silicon_phase =
    "Si\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
    "F d -3 m                 <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Si     SI     0.12500  0.12500  0.12500  0.45000  0.04167   0   0   0    0\n"
    "                0.00     0.00     0.00     0.00      0.00\n";

std::string points_pcr() {
  return
    cu_head("Silicon over 2 x 10^6 points", "    5.0000   0.0000575   120.0000", "10.0000") +
    silicon_phase +
    refined_profile("{0.0100|0.0095}", "{0.010000|0.012000}  -0.008000   {0.006000|0.007000}",
                    "{5.431000|5.431500}   {5.431000|5.431500}   {5.431000|5.431500}  90.000000  90.000000  90.000000",
                    true);
}

// 800 atoms at places of their own in P 1, their B in groups of 40
// (parameters 3 to 22).
std::string many_atoms() {
  std::string atoms;
  unsigned seed = 12345u;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xffffu) / 65536.0;
  };
  for (int i = 0; i < 800; ++i) {
    const double x = next(), y = next(), z = next();
    atoms += tlvr::fortran_io::fmt("(A,I3.3,A,3F9.5,A)", "C", i + 1, "   C     ", x, y, z, "  {1.00000|0.90000}  1.00000   0   0   0    0\n");
    atoms += "                0.00     0.00     0.00   {0|" + std::to_string(3 + i / 40) + "1.00}      0.00\n";
  }
  return atoms;
}

std::string atoms_pcr() {
  return
    cu_head("800 atoms in P 1", "    5.0000   0.020000    60.0000", "10.0000", false) +
    "800 atoms\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    " 800   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
    "P 1                      <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
    many_atoms() +
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    "  {0.0100|0.0095}       0.40000   0.00000   0.00000   0.00000   0.00000       0\n"
    "    {0|21.000}     0.000     0.000     0.000     0.000     0.000\n"
    "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    "   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0\n"
    "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   25.000000   26.000000   27.000000  90.000000  90.000000  90.000000\n"
    "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The range of each of the 80 patterns, and of each pattern of the joint
// runs of 1 to 80 patterns.
const char* const pattern_range = "   10.0000   0.020000   150.0000";
const char* const joint_range = "   10.0000   0.020000   110.0000";

// The space group and the atom of the phase of the 80 patterns.
const char* const pattern_group = "P 21 3                   <--Space group symbol\n";
const char* const pattern_atom =
    "Si     SI     0.10000  0.20000  0.30000  0.45000  1.00000   0   0   0    0\n"
    "                0.00     0.00     0.00     0.00      0.00\n";

// One pattern over `range`, the calculation each pattern of a joint run is a
// copy of.
std::string pattern_pcr(const char* range) {
  return
    cu_head("A cubic phase of 11 A, one of many patterns", range, "10.0000") +
    "Si\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n" +
    pattern_group + "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" + pattern_atom +
    refined_profile("{0.0100|0.0095}", "0.010000  -0.008000   0.006000",
                    "{11.000000|11.001000}   {11.000000|11.001000}   {11.000000|11.001000}  90.000000  90.000000  90.000000",
                    true);
}

constexpr int joint_patterns = 80;

// `patterns` patterns p01.dat, p02.dat, ... over `range` refined together:
// one cell (parameter 1), the zero and the scale of pattern k (2k and
// 2k + 1); or, with `own_cells`, the zero, the scale and the cell of
// pattern k (3k - 2, 3k - 1 and 3k).
std::string joint_pcr(int patterns, const char* range, bool own_cells, int cycles) {
  const auto each = [patterns](const std::string& line) {
    std::string t;
    for (int k = 0; k < patterns; ++k) t += line;
    return t;
  };
  const auto code = [](int parameter) { return std::to_string(parameter) + "1.0"; };
  const int refined = own_cells ? 3 * patterns : 2 * patterns + 1;
  const std::string n = std::to_string(patterns);
  std::string t = "COMM a cubic phase in " + n + " patterns\nNPATT " + n + each(" 1") + "\nW_PAT" + each(" 1.0") +
                  "\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
                  each("   0   5   0   0   0   0   0   0   0   0   0   0   0   0\n") + "!File names of data(patterns) files\n";
  for (int k = 1; k <= patterns; ++k) t += tlvr::fortran_io::fmt("(A,I2.2,A)", "p", k, ".dat\n");
  t += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   1\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" +
       each("   0   0   1   0   0   0   0  10   0   0   0\n") +
       "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n" +
       each(" 1.540560 1.540560  0.00000   60.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n") +
       "!NCY  Eps  R_at  R_an  R_pr  R_gl\n " + std::to_string(cycles) + "  0.0001  1.00  1.00  1.00  1.00\n"
       "!     Thmin       Step       Thmax    PSD    Sent0\n" + each(std::string(range) + "   0.000   0.000\n") +
       "  " + std::to_string(refined) + "    !Number of refined parameters\n";
  for (int k = 1; k <= patterns; ++k)
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n  0.00000   " +
         code(own_cells ? 3 * k - 2 : 2 * k) + "  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "   100.000      0.000      0.000      0.000      0.000      0.000\n"
         "      0.00       0.00       0.00       0.00       0.00       0.00\n";
  t += "Si\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   1   0   0   0   0   0   0  0.0   0   0\n"
       "!Contributions\n" + each(" 1") + "\n" +
       each("!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   5   0   0   0\n! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc\n"
            "  0.0  0.0  1.0  1.0  0.0  0.0  0.0\n") +
       pattern_group + pattern_atom;
  for (int k = 1; k <= patterns; ++k) {
    const std::string cell = code(own_cells ? 3 * k : 1);
    t += "  0.0095       0.40000   0.00000   0.00000   0.00000   0.00000       0\n   " +
         code(own_cells ? 3 * k - 1 : 2 * k + 1) +
         "     0.000     0.000     0.000     0.000     0.000\n"
         "   0.010000  -0.008000   0.006000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "  11.001000  11.001000  11.001000  90.000000  90.000000  90.000000\n"
         "   " + cell + "   " + cell + "   " + cell + "    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n";
  }
  return t;
}

// A silicon pattern of Cu Kalpha1 over `range` whose background is `count`
// points evenly spaced from 10 to 130 degrees: the zero, B, the scale, U, W
// and the cell refined (parameters 1 to 6) and every height (7 on), each
// started 5 % off.
std::string background_points_pcr(int count, const char* range) {
  std::string points = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
  for (int k = 1; k <= count; ++k) {
    const double x = 10.0 + 120.0 * (k - 1) / (count - 1);
    const double height = 300.0 - 1.2 * (x - 10.0) + 40.0 * std::sin(x / 15.0);
    points += tlvr::fortran_io::fmt("(F10.4,A,F9.3,A,F9.3,A)", x, "  {", height, "|", 0.95 * height, "}  {0.00|") +
              std::to_string(6 + k) + "1.00}\n";
  }
  return std::string("Silicon over ") + std::to_string(count) + " background points\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   {job}   5   1 " + std::to_string(count) + "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.540560  0.00000   60.000  10.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         " {ncy}  {eps}  1.00  1.00  1.00  1.00  " + range + "   0.000   0.000\n" + points +
         "  {refined}    !Number of refined parameters\n"
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  {0.0100|0.0}   {0|11.0}  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "Si\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
         "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
         "F d -3 m                 <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Si     SI     0.12500  0.12500  0.12500  {0.45000|0.40000}  0.04167   0   0   0    0\n"
         "                0.00     0.00     0.00   {0|21.00}      0.00\n" +
         refined_profile("{0.0100|0.0095}", "{0.010000|0.012000}  -0.008000   {0.006000|0.007000}",
                         "{5.431000|5.431500}   {5.431000|5.431500}   {5.431000|5.431500}  90.000000  90.000000  90.000000",
                         true);
}

const char* const large_dimensions =
    "MaxPOINT = 2100000 ! points\nMaxREFLX = 1400000 ! reflections\nMaxPARAM = 500 ! parameters\n"
    "MaxOVERL = 30000 ! overlaps\n";

// The large cases, made when first asked for (their texts are composed by
// the formatted-output routines, which are ready only once the program runs).
const Run_Case& large_case(const char* code) {
  static const std::string texts[] = {reflections_pcr(), points_pcr(), atoms_pcr(), pattern_pcr(pattern_range)};
  static const Run_Case cases[] = {
      {"reflections", texts[0].c_str(), large_dimensions},
      {"points", texts[1].c_str(), large_dimensions},
      {"atoms", texts[2].c_str(), large_dimensions},
      {"patterns", texts[3].c_str(), nullptr,
       [](int cycles) { return joint_pcr(joint_patterns, pattern_range, false, cycles); }, joint_patterns}};
  for (const Run_Case& c : cases)
    if (std::string(c.code) == code) return c;
  return cases[0];
}

// The joint run of `patterns` patterns, each with its cell.
const Run_Case& joint_case(int patterns) {
  static const std::string text = pattern_pcr(joint_range);
  static std::map<int, Run_Case> cases;
  const auto at = cases.find(patterns);
  if (at != cases.end()) return at->second;
  return cases
      .emplace(patterns, Run_Case{"joint", text.c_str(), nullptr,
                                  [patterns](int cycles) { return joint_pcr(patterns, joint_range, true, cycles); },
                                  patterns})
      .first->second;
}

const char* const million_points_dimensions = "MaxPOINT = 1100000 ! points\n";

// The pattern of `points` points (10^4 or 10^6) over `count` background
// points.
const Run_Case& background_case(int count, int points) {
  static std::map<std::pair<int, int>, std::pair<std::string, Run_Case>> cases;
  const std::pair<int, int> key{count, points};
  const auto at = cases.find(key);
  if (at != cases.end()) return at->second.second;
  const bool million = points > 10001;
  auto& entry = cases[key];
  entry.first = background_points_pcr(count, million ? "   10.0000   0.000120   130.0000"
                                                     : "   10.0000   0.012000   130.0000");
  entry.second = Run_Case{"background", entry.first.c_str(), million ? million_points_dimensions : nullptr};
  return entry.second;
}

// The control file of the calculation (`refined` false) or of the
// refinement, for `cycles` cycles; the refinement's Eps keeps it from
// converging before its last cycle.
std::string control_file(const Run_Case& c, bool refined, int cycles, int parameters) {
  std::string text = c.pcr;
  const auto replace_all = [&](const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) text.replace(at, key.size(), value);
  };
  replace_all("CHEBYSHEV", chebyshev_12);
  replace_all("PEROVSKITE", perovskite_atoms);
  replace_all("{job}", refined ? "0" : "2");
  replace_all("{ncy}", std::to_string(cycles));
  replace_all("{eps}", refined ? "0.0001" : "0.10");
  replace_all("{refined}", std::to_string(refined ? parameters : 0));
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
    const std::size_t bar = text.find('|', open), close = text.find('}', open);
    const std::string value = refined ? text.substr(bar + 1, close - bar - 1) : text.substr(open + 1, bar - open - 1);
    text.replace(open, close - open + 1, value);
  }
  return text;
}

// One run of <code>.pcr in the working directory: its error status, its
// time in seconds.
std::pair<int, double> run_once(const std::string& code) {
  te::Control_Code = code;
  tlvr::at1(te::Data_Codes, 1) = code;
  tlvr::at1(te::Data_Extensions, 1) = ".dat";
  te::Run_Failed = false;
  te::Message_Unit = 99;  // the screen lines go to a unit that is not open
  const auto start = std::chrono::steady_clock::now();
  int status = te::Run_Until_Stop([] { te::Run_Refinement(); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  te::Message_Unit = te::screen_unit;
  if (te::Run_Failed && status == 0) status = 1;
  return {status, seconds};
}

// The scratch directory of a case with its data file <code>.dat, made by
// the engine's calculation with counting noise from a fixed seed; removed
// with it.
class Case_Directory {
 public:
  Case_Directory(const Run_Case& c, int parameters) : c_(c), parameters_(parameters) {
    dir_ = fs::temp_directory_path() / ("tlvr_bench_runs_" + std::to_string(::getpid()) + "_" + c.code);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    if (c.dimensions) std::ofstream("pradex.dim") << c.dimensions;
    std::ofstream(std::string(c.code) + ".pcr") << control_file(c, false, 1, parameters);
    std::vector<std::pair<double, double>> profile;
    te::Final_Output_Override = [&profile](int) {
      const int npts = tlvr::at1(te::Measured_Patterns, 1).NPTS;
      for (int i = 1; i <= npts; ++i)
        profile.emplace_back(te::Pattern_Points.TXV(i, 1), static_cast<double>(te::Pattern_Points.YC(i, 1)) +
                                                                static_cast<double>(te::Pattern_Points.BK(i, 1)));
    };
    ok_ = run_once(c.code).first == 0 && profile.size() > 1;
    te::Final_Output_Override = nullptr;
    // The pattern with counting noise, in <code>.dat or, for a joint
    // refinement, in p01.dat, p02.dat, ... with noise of their own.
    std::mt19937_64 random(71);
    for (int k = 1; k <= c.patterns; ++k) {
      std::ofstream out(c.joint ? tlvr::fortran_io::fmt("(A,I2.2,A)", "p", k, ".dat") : std::string(c.code) + ".dat");
      out << "XYDATA\nTITLE " << c.code << "\n!\n!\n!\n!\n";
      for (const auto& [x, calculated] : profile) {
        std::poisson_distribution<long> counts(std::max(calculated, 1.0e-6));
        const double y = static_cast<double>(counts(random));
        out << tlvr::fortran_io::fmt("(F13.7,F12.1,F10.2)", x, y, std::sqrt(std::max(y, 1.0))) << "\n";
      }
    }
  }
  ~Case_Directory() {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  // The refinement of `cycles` cycles on `threads` threads.
  std::pair<int, double> refine(int cycles, int threads) const {
    std::ofstream(std::string(c_.code) + ".pcr")
        << (c_.joint ? c_.joint(cycles) : control_file(c_, true, cycles, parameters_));
    setenv(std::string(te::thread_count_variable).c_str(), std::to_string(threads).c_str(), 1);
    const std::pair<int, double> r = run_once(c_.code);
    unsetenv(std::string(te::thread_count_variable).c_str());
    return r;
  }

 private:
  const Run_Case& c_;
  int parameters_;
  fs::path dir_, previous_;
  bool ok_ = false;
};

int reflections_of_run() {
  int n = 0;
  for (int k = 1; k <= te::Dimension_Limits.NPATT; ++k)
    for (int ph = 1; ph <= te::Run_Flags.Nph; ++ph) n += te::Phase_Reflection_Count(ph, k);
  return n;
}

int points_of_run() {
  int n = 0;
  for (int k = 1; k <= te::Dimension_Limits.NPATT; ++k) n += tlvr::at1(te::Measured_Patterns, k).NPTS;
  return n;
}

// The time of a cycle from runs of 1 and `cycles` cycles: the least of the
// iterations' differences or, with `apart`, the difference of the least
// time of each run over the iterations (each least time is the run's
// own, freed of the noise of the machine that the difference of one
// iteration's two runs carries twice).
void run_cycles(benchmark::State& state, const Run_Case& c, int parameters, int cycles = 6, bool apart = false) {
  const int threads = static_cast<int>(state.range(0));
  const Case_Directory dir(c, parameters);
  if (!dir.ok()) {
    state.SkipWithError("the calculation of the pattern failed");
    return;
  }
  double cycle = 1.0e30, fixed = 1.0e30, least_1 = 1.0e30, least_n = 1.0e30;
  for (auto _ : state) {
    const auto [status_1, t1] = dir.refine(1, threads);
    const auto [status_n, tn] = dir.refine(cycles, threads);
    if (status_1 != 0 || status_n != 0 || te::Refinement_Control.Current_Cycle != cycles) {
      state.SkipWithError("the refinement failed or converged before its last cycle");
      return;
    }
    const double per_cycle = (tn - t1) / (cycles - 1);
    cycle = std::min(cycle, per_cycle);
    fixed = std::min(fixed, t1 - per_cycle);
    least_1 = std::min(least_1, t1);
    least_n = std::min(least_n, tn);
    state.SetIterationTime(per_cycle);
  }
  if (apart) {
    cycle = (least_n - least_1) / (cycles - 1);
    fixed = least_1 - cycle;
  }
  state.counters["cycle_ms"] = 1.0e3 * cycle;
  state.counters["fixed_ms"] = 1.0e3 * fixed;
  state.counters["points"] = points_of_run();
  state.counters["reflections"] = reflections_of_run();
  state.counters["parameters"] = te::Run_Flags.Refined_Parameter_Count;
}

void BM_RunXrayAxialDivergence(benchmark::State& state) { run_cycles(state, xray, 30); }
void BM_RunProfileMatching(benchmark::State& state) { run_cycles(state, matching, 39); }
void BM_RunNeutron(benchmark::State& state) { run_cycles(state, neutron, 29); }
void BM_RunMillionReflections(benchmark::State& state) { run_cycles(state, large_case("reflections"), 8, 3); }
void BM_RunTwoMillionPoints(benchmark::State& state) { run_cycles(state, large_case("points"), 6, 6); }
void BM_RunEightHundredAtoms(benchmark::State& state) { run_cycles(state, large_case("atoms"), 22, 16, true); }
void BM_RunEightyPatterns(benchmark::State& state) { run_cycles(state, large_case("patterns"), 0, 16, true); }
// Runs of 1 and 3 cycles: a cycle of 80 patterns takes seconds.
void BM_RunJointPatterns(benchmark::State& state) {
  const int patterns = static_cast<int>(state.range(1));
  run_cycles(state, joint_case(patterns), 0, patterns >= 40 ? 3 : 6, true);
}
void BM_RunBackgroundPoints(benchmark::State& state) {
  const int count = static_cast<int>(state.range(1)), points = static_cast<int>(state.range(2));
  run_cycles(state, background_case(count, points), count + 6, 6, true);
}

void thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}
void large_thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RunXrayAxialDivergence)->Apply(thread_counts);
BENCHMARK(BM_RunProfileMatching)->Apply(thread_counts);
BENCHMARK(BM_RunNeutron)->Apply(thread_counts);
BENCHMARK(BM_RunMillionReflections)->Apply(large_thread_counts);
BENCHMARK(BM_RunTwoMillionPoints)->Apply(large_thread_counts);
// The cases whose cycle is a small part of their run: more iterations.
void steady_thread_counts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RunEightHundredAtoms)->Apply(steady_thread_counts);
BENCHMARK(BM_RunEightyPatterns)->Apply(steady_thread_counts);
// The growth of a cycle with the patterns refined together and with the
// background points, on one thread and on four.
void joint_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "patterns"});
  for (const int threads : {1, 4})
    for (const int patterns : {1, 10, 40, 80}) b->Args({threads, patterns});
  b->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
}
void background_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "background", "points"});
  for (const int threads : {1, 4})
    for (const int points : {10001, 1000001})
      for (const int count : {20, 200, 277}) b->Args({threads, count, points});
  b->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_RunJointPatterns)->Apply(joint_sizes);
BENCHMARK(BM_RunBackgroundPoints)->Apply(background_sizes);

}  // namespace
