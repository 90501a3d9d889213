// The real/imaginary switches of a phase described by basis functions: a
// switch that the annealing refuses in nearly every cycle of a temperature
// is not tried again, neither in that phase nor in a later searched phase.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "search_test_run.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Scratch_Directory;

// An antiferromagnet of one iron in P 1 with k = (1/2, 0, 0), its moment the
// coefficients of three basis functions along the axes (3 along a, 2 along
// c, both real), single-crystal neutron intensities of 0.84 A. {nph},
// {second_phase}, {cry}, {nre}, {refined}, the codes {c_c1} and {c_c3} of
// the coefficients and {closing}: the records after the phase blocks.
const std::string basis_pcr = R"(COMM Basis functions of an antiferromagnet
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   {nph}   0   0   0   0   0   0   0   0   0   0   {nre}   {cry}   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    70.0000   0.000   0.000
     {refined}    !Number of refined parameters
Fe magnetic
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   1   4  -2   0   0         0.000   1   5   0
P 1                      <--Space group symbol
! Nsym   Cen  Laue Ireps N_Bas
   1   1   1   1   3
! Real(0)-Imaginary(1) indicator for Ci
   0   0   0
SYMM x,y,z
BASR  1 0 0  0 1 0  0 0 1
!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      C1      C2      C3
Fe    MFE3  1   0  0.10000 0.20000 0.30000 0.40000 1.00000 {c1} 0.00000 {c3}
              {c_x}    0.00    0.00    0.00    0.00 {c_c1}    0.00 {c_c3}
            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000
               0.00    0.00    0.00    0.00    0.00    0.00    0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   4.200000   4.600000   3.800000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
! Propagation vectors:
   0.5000000   0.0000000   0.0000000          Propagation Vector  1
    0.000000    0.000000    0.000000
{second_phase}{closing})";

std::string filled(std::map<std::string, std::string> values) {
  const std::map<std::string, std::string> defaults = {{"nph", "1"}, {"second_phase", ""}, {"cry", "4"},
                                                       {"nre", "0"}, {"refined", " 0"},     {"c1", "3.00000"},
                                                       {"c3", "2.00000"}, {"c_c1", "   0.00"}, {"c_c3", "   0.00"}, {"c_x", "  0.00"},
                                                       {"closing", ""}};
  for (const auto& [k, v] : defaults) values.insert({k, v});
  std::string text = basis_pcr;
  for (const auto& [key, value] : values) {
    const std::string token = "{" + key + "}";
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), value);
  }
  EXPECT_EQ(text.find('{'), std::string::npos);
  return text;
}

// The calculation run that leaves calc.int, the intensities of the true
// structure.
void calculate_magnetic_intensities() {
  test_support::Engine_Test_State state;
  Read_And_Set_Up("calc", "calc",
                  filled({{"closing", "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n  0.8400  0  0  0.0  0.0  0\n"}}));
  int status = 0;
  Run_Lsq_Cycles(status, 0);
  Integrated_Agreement_Factors(1, 1, 1, 1);
  Close_Run_Units();
}

// The search of the two coefficients and of x of the iron (on which the
// intensities of its one atom do not depend: every move of it is accepted)
// from the true structure (InitConf 1) at a temperature so low that every
// rise of the cost is refused, with the switch of the third coefficient's
// real/imaginary indicator. A random source of one value makes every trial
// the same: below 0.5 the switch proposes the real kind the coefficient has
// (no change, accepted), above it the imaginary kind (the cost rises,
// refused).
std::string annealing_records(int temperatures) {
  namespace fio = fortran_io;
  return "!  Limits for selected parameters (+ steps & BoundCond for SA):\n"
         "  1    0.0000    5.0000    0.1000   0  C1_Fe\n"
         "  2    0.0000    5.0000    0.1000   0  C3_Fe\n"
         "  3    0.0000    1.0000    0.1000   1  X_Fe\n"
         "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n" +
         fio::fmt("(3F10.4,4I8)", 1.0e-4f, 0.9f, 0.001f, temperatures, 1, 1, 2468) +
         "\n! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n" + fio::fmt("(5I8)", 4, 3, 0, 0, 1) +
         "\n! ISwap     Var-Real/Imag\n       0       1\n! Coefficients for Real/Imag switch\n       3\n";
}

struct Switch_Run {
  int evaluations = 0;  // of the last searched phase
  int kind = 0;         // the third coefficient's indicator after the run
  bool listed = false;  // the list of switches read
};

Switch_Run anneal(float draw, int phases, int temperatures) {
  std::map<std::string, std::string> keys = {{"cry", "3"},        {"nre", "3"},        {"refined", " 3"}, {"c_x", " 31.00"},
                                             {"c_c1", "  11.00"}, {"c_c3", "  21.00"}, {"closing", annealing_records(temperatures)}};
  if (phases == 2) {
    write_second_phase_reflections(60);
    keys["nph"] = "2";
    keys["second_phase"] = second_phase;
  }
  test_support::Engine_Test_State state;
  Read_And_Set_Up("search", "calc", filled(keys));
  // After the state is set up: the set-up puts the search's own stream back.
  Search_Uniform_Source = [draw] { return draw; };
  Switch_Run r;
  r.listed = Search_Control.Switch_Coefficients == std::vector<int>{3};
  Simulated_Annealing(1, Run_Flags.Nre);
  r.evaluations = Refinement_Control.Current_Cycle;
  r.kind = at1(at1(Phase_Symmetry, 1).Basis_Kind, 3);
  Close_Run_Units();
  Search_Uniform_Source = nullptr;
  return r;
}

TEST(AnnealingSwitches, RefusedSwitchesStopAfterTheirTemperatureAndStayOffForTheNextPhase) {
  Scratch_Directory dir;
  calculate_magnetic_intensities();
  // One phase, three temperatures of four cycles (one of thermalisation):
  // accepted switches keep being tried, each a cost of its own; refused
  // ones are tried in the first temperature only.
  const Switch_Run accepted = anneal(0.3f, 1, 3);
  ASSERT_TRUE(accepted.listed);
  EXPECT_EQ(accepted.evaluations, 1 + 3 * 4 * (3 + 1) + 1);
  EXPECT_EQ(accepted.kind, 0);
  const Switch_Run refused = anneal(0.7f, 1, 3);
  EXPECT_EQ(refused.evaluations, 1 + 4 * (3 + 1) + 2 * 4 * 3 + 1);
  EXPECT_EQ(refused.kind, 0) << "every refused switch is put back";
  // Two searched phases: the second tries the switches only when the first
  // left them on.
  EXPECT_EQ(anneal(0.3f, 2, 2).evaluations, 1 + 2 * 4 * (3 + 1) + 1);
  EXPECT_EQ(anneal(0.7f, 2, 2).evaluations, 1 + 2 * 4 * 3 + 1);
}

}  // namespace
}  // namespace tlvr::engine
