// The simulated annealing on polarised-neutron flipping ratios the engine
// calculated itself: an iron with a model magnetisation density (MPOL) and
// an oxygen in P 21 21 21, the ratios of the true structure read back as
// observations, two coordinates of the iron found from a random start (the
// cost falls from about 50 % to below 1 %).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../integrated/tests/flipping_ratio_reflections.h"
#include "search_test_run.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Scratch_Directory;
namespace fio = fortran_io;

// {x_fe}, {y_fe} with their codes {c_x}, {c_y}; {closing}: the records after
// the phase block. Neutrons of 0.84 A, no extinction, one fixed scale.
const std::string flipping_pcr = R"(COMM Flipping ratios of a model density
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   2   3   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
   1  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
      2    !Number of refined parameters
Model density
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0  10   4   0   0   0         0.000   0   5   0
P 21 21 21               <--Space group symbol
!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ   N_t Spc /Codes
Fe3    MPOL  0   0   {x_fe}  {y_fe}  0.34000  0.30000  1.00000   4   0
              {c_x}    {c_y}     0.00     0.00     0.00
  2.10000  0.40000  -0.20000  0.05000  0.00000  0.00000  0.00000
  0.00  0.00  0.00  0.00  0.00  0.00  0.00
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
  0.00  0.00  0.00  0.00  0.00  0.00  0.00
O1     O     0   0   0.45000  0.05000  0.60000  0.60000  1.00000   0   0
              0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   6.100000   7.200000   8.300000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
!  Limits for selected parameters (+ steps & BoundCond for SA):
  1    0.0000    1.0000    0.1000   1  X_Fe3
  2    0.0000    1.0000    0.1000   1  Y_Fe3
!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random
    2.0000    0.8500    0.0010      40       2       0    2468
! NCyclM   Nsolu Num_Ref Nscalef  NAlgor
      20       3       0       0       0
! ISwap     Var-Real/Imag
       0       0
)";

using flipping_test::Ratio_Line;

// All lines share the one sigma. The stream is a temporary, so the file is flushed and closed when
// the statement ends, before a set-up reads it.
void write_ratio_file(const std::string& name, const std::vector<Ratio_Line>& lines, float sigma) {
  std::ofstream(name) << flipping_test::Ratio_File("Flipping ratios of a model density", lines, sigma);
}

// Fills the four placeholders of the template, so both runs differ only in where the iron starts.
// The codes 11.00 and 21.00 tie x to parameter 1 and y to parameter 2, in the order of the limits
// lines X_Fe3 and Y_Fe3.
std::string pcr_of(const std::string& x, const std::string& y) {
  std::string text = flipping_pcr;
  const std::map<std::string, std::string> keys = {{"x_fe", x}, {"y_fe", y}, {"c_x", "11.00"}, {"c_y", "21.00"}};
  // The added 2 covers the braces: {x_fe} is 4 + 2 = 6 characters. Only the first occurrence is
  // replaced, and a placeholder absent from the template makes replace throw std::out_of_range.
  for (const auto& [key, value] : keys) text.replace(text.find("{" + key + "}"), key.size() + 2, value);
  return text;
}

// Two engine runs in sequence: the first calculates ratios with the iron at (0.12, 0.23), the
// second searches for that position with those ratios as its observations. obs.int must therefore
// be written between them.
TEST(SimulatedAnnealing, FindsThePositionOfAMagneticAtomFromFlippingRatios) {
  Scratch_Directory dir;
  const std::vector<Ratio_Line> wanted = flipping_test::Ratio_Reflections();
  ASSERT_GT(wanted.size(), 80u);
  // The ratios written here never reach the search, as each is overwritten in observed below.
  write_ratio_file("dummy.int", wanted, 0.01f);
  // The ratios of the true structure, as the set-up's simulation leaves them.
  std::vector<Ratio_Line> observed = wanted;
  {
    // The inner scope destroys this state before the one for the search is constructed.
    test_support::Engine_Test_State state;
    Read_And_Set_Up("truth", "dummy", pcr_of("0.12000", "0.23000"));
    std::array<float, 16> ratio{};
    Simulate_Flipping_Ratios(1, ratio);
    const detail::Integrated_Block b = detail::Integrated_Block_Of(1, 1);
    // The copy below pairs reflections by position alone, so a different count would misalign them
    // or index past the end of observed.
    ASSERT_EQ(b.last - b.first + 1, static_cast<int>(wanted.size()));
    double spread = 0.0;
    for (int j = b.last, k = 0; j >= b.first; --j, ++k) {
      observed[static_cast<std::size_t>(k)].ratio = Reflection_Arrays.FF(j, 1);
      spread = std::max(spread, std::fabs(Reflection_Arrays.FF(j, 1) - 1.0));
    }
    // A ratio of 1 means no difference between the two polarisations. At least one ratio must lie
    // below 0.8 or above 1.2, or the data would say little about the magnetic atom.
    ASSERT_GT(spread, 0.2) << "a real magnetic signal";
    Close_Run_Units();
  }
  write_ratio_file("obs.int", observed, 0.0005f);

  test_support::Engine_Test_State state;
  // These values lie 0.42 and 0.43 from the true ones under the periodic limits, so a search that
  // left them unchanged would fail.
  Read_And_Set_Up("search", "obs", pcr_of("0.70000", "0.80000"));
  ASSERT_EQ(Run_Flags.Nre, 2);
  Simulated_Annealing(1, Run_Flags.Nre);
  // Distance around the unit cell: 0.98 against 0.12 differs by 0.86, which counts as 0.14. It
  // needs both values within 0 to 1, as the limits lines give, since a difference above 1 would
  // turn negative and pass.
  const auto distance = [](float x, float x0) {
    const float d = std::fabs(x - x0);
    return std::min(d, 1.0f - d);
  };
  // The oxygen is not refined and so pins the origin; an iron shifted to an equivalent origin
  // would not fit.
  EXPECT_LT(distance(Atom_Parameters.Atom_Value(1, 1), 0.12f), 0.01f) << Atom_Parameters.Atom_Value(1, 1);
  EXPECT_LT(distance(Atom_Parameters.Atom_Value(1, 2), 0.23f), 0.01f) << Atom_Parameters.Atom_Value(1, 2);
  EXPECT_LT(at1(Kept_Cost, 1), 1.0f);
  // The temperature lines carry the flipping-ratio label.
  const auto& screen = test_support::Recorded_Messages.screen;
  EXPECT_NE(std::find_if(screen.begin(), screen.end(),
                         [](const std::string& l) {
                           // Searching backwards from position 0 matches only at the start of the
                           // line, here the first temperature.
                           return l.rfind(" => NT:   1 ", 0) == 0 && l.find("  <R-factor(Flip):") != std::string::npos;
                         }),
            screen.end());
  // The scratch directory was constructed first and is destroyed last, so it still exists while
  // the units close.
  Close_Run_Units();
}

}  // namespace
}  // namespace tlvr::engine
