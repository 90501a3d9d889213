// The listing of the crystallographic components of spherical moments that
// the annealing prints after a phase of negative Jbt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_test_run.h"
#include "tlvr_engine_magnetic.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::Scratch_Directory;

TEST(MomentListing, SphericalMomentsInCrystalComponents) {
  Scratch_Directory dir;
  Calculate_Intensities();
  Search_Run run({{"closing", monte_carlo_records(1, 1, 0, 0)}});
  Atom_Parameters_Type& A = Atom_Parameters;
  // Fe: Rm 2 along phi 90, theta 90 (the b axis, unique in P 21/c); O1: Rm 0
  // whatever its angles; MagPh as stored.
  const float fe[] = {2.0f, 90.0f, 90.0f, 0.0f, 0.0f, 0.0f, 0.25f};
  const float o1[] = {0.0f, 33.0f, 47.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int s = 0; s < 7; ++s) {
    A.Atom_Value(1, 6 + s) = fe[s];
    A.Atom_Value(2, 6 + s) = o1[s];
  }
  fortran_io::connect_unit_to_string(7);
  Write_Moment_Fourier_Components(1, 1, 0);
  const std::vector<std::string> lines = split_lines(fortran_io::unit_output(7));
  fortran_io::close_unit(7);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "     Fe        0.0000    2.0000    0.0000    0.0000    0.0000    0.0000    0.2500");
  EXPECT_EQ(lines[6], "     O1        0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000");
}

}  // namespace
}  // namespace tlvr::engine
