// Generators given by users: their check and the Hall symbols of the groups
// they generate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;

TEST(Generators, CheckedAndNamed) {
  struct Case {
    std::string text;
    bool ok;
    std::string kind;
  };
  const Case cases[] = {
      {"x+1/2,-y,z", true, "m or g  [undet. loc.]"},
      {"-x,-y,z+1/2", true, "2 or 21  [undet. loc.]"},
      {"-y,x-y,z+1/3", true, "3 or 31/32  [undet. loc.]"},
      {"-x,-y,-z", true, "-1  [undet. loc.]"},
      {"1/2-x,-y,z", true, "2 or 21  [undet. loc.]"},
      {"1/2+x,y,z", true, "1  [undet. loc.]"},
      {"x,2y,z", false, "  [undet. loc.]"},
  };
  for (const auto& c : cases) {
    bool ok = !c.ok;
    std::string kind;
    check_generator(c.text, ok, kind);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(symm_error, !c.ok) << c.text;
  }
}

// Refused generators: the rotation is read as every operator text is read
// (coefficients of a letter add up), and it must be of a crystallographic
// kind, not merely of determinant 1 or -1.
TEST(Generators, RotationsOfNoCrystallographicKindAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::string wrong_det =
      "The matrix corresponding to a generator has a determinant with absolute value different of 1.0";
  const std::string no_order = "The matrix corresponding to a generator is no rotation of order 1, 2, 3, 4 or 6";
  const Case cases[] = {
      {"x,y+y,z", wrong_det.c_str()},     // determinant 2 as read_xsym builds it
      {"xy,x,z", no_order.c_str()},       // determinant -1, powers grow like the Fibonacci numbers
      {"z,x,y+2z", no_order.c_str()},     // determinant 1 and the trace of a six-fold axis
      {"x+y,y,z", no_order.c_str()},      // a shear: trace 3 and determinant 1, no finite order
      {"x,y,q", " Invalid character... q in operator string"},
  };
  for (const auto& c : cases) {
    bool ok = true;
    check_generator(c.text, ok);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_TRUE(symm_error) << c.text;
    EXPECT_EQ(symm_error_text, c.message) << c.text;
  }
  // A generator of each crystallographic kind passes, also in a setting whose
  // matrix has entries beyond 1.
  for (const char* text : {"-x+y,-x,z", "x-y,x,-z", "-y,x,-z", "-x,2x+y,z"}) {
    bool ok = false;
    check_generator(text, ok);
    EXPECT_TRUE(ok) << text << symm_error_text;
  }
}

TEST(Generators, HallSymbolsOfGroups) {
  struct Case {
    std::vector<std::string> gens;
    std::string hall;
    int number;
  };
  const Case cases[] = {
      {{"x,y,z"}, " P 1", 1},
      {{"-x,-y,-z"}, "-P 1", 2},
      {{"-x,y,-z+1/2", "-x,-y,-z"}, "-P 2yc", 13},
      {{"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "-P 2ybc", 14},
      {{"-x,-y,z", "-x,y,z"}, " P 2 -2", 25},
      {{"-x+1/2,y+1/2,-z", "x+1/2,y+1/2,z"}, " C 2y", 5},
      // Four-fold along x: no tabulated setting, so no table row labels it.
      {{"x,-z,y"}, " P 2x", 0},
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, c.gens, static_cast<int>(c.gens.size()), "GEN");
    ASSERT_FALSE(symm_error) << c.gens[0] << symm_error_text;
    EXPECT_EQ(g.Hall_Symbol, c.hall) << c.gens[0];
    EXPECT_EQ(g.Spg_Number, c.number) << c.gens[0];
    if (c.number == 0) {
      EXPECT_EQ(g.HM_Symbol, "Unknown");
      EXPECT_EQ(g.Setting_Choice, "User-");
    }
  }
}
