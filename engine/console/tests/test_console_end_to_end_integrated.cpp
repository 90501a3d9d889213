// The console engine on single-crystal data, as a user runs it: a
// calculation run (Cry 4) of a small monoclinic structure writes its
// integrated intensities as <code>.int, with agreement factors of 0; a
// refinement from perturbed positions, displacement parameters, scale and
// extinction reads that file as its observations and converges, as the
// engine declares it, to the values the intensities were made from.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

// P 21/c with Fe (anisotropic, an anomalous scatterer of Cu radiation) and
// two oxygens on general positions; X-rays (Job 0), Shelx-like isotropic
// extinction. {cry} 4 calculates, 1 refines.
const std::string crystal_pcr = R"(COMM P21/c crystal, X-rays
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   5   1   0   0   0   0   0   0   0   0   0   0   0   {cry}   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  {ncy}  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
     {refined}    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
P 1 21/c 1               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     {x_fe}  {y_fe}  {z_fe}  0.00000  1.00000   0   0   2    0
              {c_fe}      0.00      0.00
  {b11}  {b22}  {b33}  {b12}  {b13}  {b23}
  {c_b}
O1     O      {x_o1}  0.12000  0.07000  {b_o1}  1.00000   0   0   0    0
              {c_o1}
O2     O      0.77000  {y_o2}  0.21000  {b_o2}  1.00000   0   0   0    0
              {c_o2}
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  {scale}    0.00000    0.00000    0.00000    0.00000    0.00000    1
  {c_scale}       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
  {ext1}    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   1
  {c_ext1}       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
{closing})";

const std::map<std::string, std::string> truth = {
    {"x_fe", "0.12000"}, {"y_fe", "0.23000"}, {"z_fe", "0.34000"}, {"b11", "0.00500"}, {"b22", "0.00350"},
    {"b33", "0.00250"},  {"b12", "0.00030"},  {"b13", "0.00060"},  {"b23", "-0.00020"}, {"x_o1", "0.41000"},
    {"b_o1", "0.80000"}, {"y_o2", "0.38000"}, {"b_o2", "0.90000"}, {"scale", "2.00000"}, {"ext1", "0.01000"}};

std::string calculation_file() {
  std::map<std::string, std::string> v = truth;
  for (const auto& [key, value] : std::map<std::string, std::string>{
           {"cry", "4"},
           {"ncy", "  1"},
           {"refined", " 0"},
           {"c_fe", "  0.00     0.00     0.00"},
           {"c_b", "0.00 0.00 0.00 0.00 0.00 0.00"},
           {"c_o1", "  0.00     0.00     0.00     0.00     0.00"},
           {"c_o2", "  0.00     0.00     0.00     0.00     0.00"},
           {"c_scale", "  0.00"},
           {"c_ext1", "  0.00"},
           {"closing", "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n  1.5406  0  0  0.0  0.0  0\n"}})
    v[key] = value;
  return filled(crystal_pcr, v);
}

// Every refined value off its truth: positions by 0.005 to 0.01, the betas by
// a third, the isotropic B by 0.3 to 0.4, the scale by 25 %, the extinction
// parameter by a factor 3.
std::string refinement_file() {
  std::map<std::string, std::string> v = {
      {"cry", "1"},
      {"ncy", " 25"},
      {"refined", "15"},
      {"x_fe", "0.11500"},
      {"y_fe", "0.23600"},
      {"z_fe", "0.33500"},
      {"c_fe", " 11.00    21.00    31.00"},
      {"b11", "0.00350"},
      {"b22", "0.00450"},
      {"b33", "0.00180"},
      {"b12", "0.00000"},
      {"b13", "0.00100"},
      {"b23", "0.00000"},
      {"c_b", "41.00 51.00 61.00 71.00 81.00 91.00"},
      {"x_o1", "0.41800"},
      {"c_o1", "101.00     0.00     0.00   111.00     0.00"},
      {"b_o1", "1.20000"},
      {"y_o2", "0.37200"},
      {"c_o2", "  0.00   121.00     0.00   131.00     0.00"},
      {"b_o2", "0.50000"},
      {"scale", "1.50000"},
      {"c_scale", "141.00"},
      {"ext1", "0.00300"},
      {"c_ext1", "151.00"},
      {"closing", ""}};
  return filled(crystal_pcr, v);
}

TEST(ConsoleEndToEndIntegrated, CalculatedSingleCrystalIntensitiesRefineBackToTheirStructure) {
  const Program_Directory dir;
  dir.write("calc.pcr", calculation_file());
  const Program_Result made = dir.start(px2k, {"calc"});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(fs::exists(dir.run() / "calc.int"));
  const Lines written = lines_of(file_text(dir.run() / "calc.int"));
  ASSERT_GT(written.size(), 100u);
  EXPECT_EQ(written[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(written[2], "!  Lambda  Itypdata  iPow ");
  EXPECT_EQ(written[3], "  1.5406       0       0");
  // The calculation is its own observation: every factor 0.
  const Listing calc = listing_of(dir.run() / "calc.out");
  for (const std::string prefix :
       {" =>    RF2 -factor :", " =>    RF2w-factor :", " =>    RF  -factor :", " =>    Chi2(Intens):"}) {
    const std::vector<double> v = factor_values(calc.lines, prefix);
    ASSERT_FALSE(v.empty()) << prefix;
    EXPECT_EQ(v.back(), 0.0) << prefix;
  }

  dir.write("refine.pcr", refinement_file());
  const Program_Result run = dir.start(px2k, {"refine", "calc"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(screen_has_prefix(run, " => Convergence reached at this CYCLE !!!!: CYCLE No.")) << run.output;
  const Listing out = listing_of(dir.run() / "refine.out");
  const std::map<std::string, double> expected = {
      {"X_Fe", 0.12},     {"Y_Fe", 0.23},     {"Z_Fe", 0.34},     {"bet11_Fe", 0.005},  {"bet22_Fe", 0.0035},
      {"bet33_Fe", 0.0025}, {"bet12_Fe", 0.0003}, {"bet13_Fe", 0.0006}, {"bet23_Fe", -0.0002}, {"X_O1", 0.41},
      {"Biso_O1", 0.8},   {"Y_O2", 0.38},     {"Biso_O2", 0.9},   {"Scale1", 2.0},    {"Ext1", 0.01}};
  for (const auto& [name, value] : expected) {
    const std::optional<Refined> refined = final_parameter(out.lines, name);
    ASSERT_TRUE(refined.has_value()) << name << " is not among the refined parameters:\n" << final_list(out.lines);
    // The observations are exact to their last written digit.
    EXPECT_NEAR(refined->value, value, 1.0e-5 + 1.0e-4 * std::fabs(value)) << name;
  }
  const std::vector<double> rf2 = factor_values(out.lines, " =>    RF2 -factor :");
  ASSERT_FALSE(rf2.empty());
  EXPECT_LT(rf2.back(), 1.0e-3);
}

}  // namespace
