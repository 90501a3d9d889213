// The listing of one operator: number, element symbol, label, triplet,
// Seitz symbol and the moment line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "symmetry_test_operators.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"

using namespace tlvr::crystallographic_symmetry;
using symmetry_test_operators::Axes_Guard;
using symmetry_test_operators::rotation_of;

// Runs write_sym for single operators with unit 6 redirected into a string and compares the whole
// listing, blanks and line ends included. Axes_Guard chooses cubic or hexagonal axes for its scope
// and must stand before the call, since the table searched for the rotation depends on it.
TEST(OperatorListing, LinesOfOneOperator) {
  struct Case {
    bool hexagonal;
    const char* op;
    Vec3<float> t;
    bool moment;
    const char* expected;
  } cases[] = {
      {false, "-x,-y,-z", {0.0f, 0.0f, 0.0f}, true,
       "   3 ::  -1 :: h25 :: -x,-y,-z :: {-x,-y,-z|  0   0   0 }\n"
       "      ( 3): (-Mx,-My,-Mz) MPhas:       0.2500\n"},
      {false, "-x,-y,z", {0.0f, 0.0f, 0.5f}, false, "   3 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}\n"},
      {true, "x-y,x,z", {0.0f, 0.0f, 1.0f / 6.0f}, true,
       "   3 ::  6+ ( 0, 0, z) ::  h2 :: x-y,x,z+1/6 :: { x-y, x  , z|  0   0  1/6}\n"
       "      ( 3): ( Mx-My, Mx   , Mz) MPhas:       0.2500\n"},
  };
  for (const Case& c : cases) {
    Axes_Guard axes(c.hexagonal);
    // A new redirection for each case keeps the text of the previous operator out of the
    // comparison.
    tlvr::fortran_io::Unit_Redirect out(6);
    // The 3 is the operator's number, printed on both lines, and 0.25 the phase printed after
    // MPhas.
    write_sym(6, 3, rotation_of(c.op), c.t, 0.25f, c.moment);
    EXPECT_FALSE(symm_error) << c.op;
    EXPECT_EQ(out.output(), c.expected) << c.op;
  }
}

TEST(OperatorListing, ARotationOutsideTheTableOfTheAxesWritesNothing) {
  // A hexagonal rotation with cubic axes: the error, and nothing written.
  Axes_Guard axes(false);
  tlvr::fortran_io::Unit_Redirect out(6);
  write_sym(6, 1, rotation_of("-y,x-y,z"), {0.0f, 0.0f, 0.0f}, 0.0f, true);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  // The rotation has to be looked up before the first field is printed, or half a line would
  // remain here.
  EXPECT_EQ(out.output(), "");
}
