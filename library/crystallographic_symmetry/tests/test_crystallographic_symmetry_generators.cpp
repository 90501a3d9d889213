// Generators given by users: their check and the Hall symbols of the groups
// they generate.
#include <gtest/gtest.h>

#include <optional>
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
      {"x+y,x,z", no_order.c_str()},      // determinant -1, powers grow like the Fibonacci numbers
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

// Every Hall symbol given rebuilds the group's operators when it is decoded
// again; a group that no Hall symbol of the decoder writes (a centring that no
// lattice letter names, a rotation that no element gives, translations in
// eighths) is built with its Hall symbol blank, and the routine that derives
// the symbol says " The group has no Hall symbol on these axes" and leaves
// the group as it is. The generators of the settings that the table does
// not hold are those that cctbx gives for the group in that setting, the
// multiplicities its.
TEST(Generators, HallSymbolsOfGroups) {
  struct Case {
    std::vector<std::string> gens;
    std::string hall;  // empty: no Hall symbol
    int number;
    int multiplicity;
  };
  const Case cases[] = {
      {{"x,y,z"}, " P 1", 1, 1},
      {{"-x,-y,-z"}, "-P 1", 2, 2},
      {{"-x,y,-z+1/2", "-x,-y,-z"}, "-P 2yc", 13, 4},
      {{"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "-P 2ybc", 14, 4},
      {{"-x,-y,z", "-x,y,z"}, " P 2 -2", 25, 4},
      {{"-x+1/2,y+1/2,-z", "x+1/2,y+1/2,z"}, " C 2y", 5, 4},
      // Four-fold along x: no tabulated setting, so no table row labels it.
      {{"x,-z,y"}, " P 4x", 0, 4},
      {{"x+1/2,-y+1/2,-z", "x+3/4,z+3/4,-y+3/4"}, " P 4xbd", 0, 4},
      // P 63 2 2 and P -3 1 m with the origin at (1/3,0,0).
      {{"x-y,x+1/3,z+1/2", "-y+2/3,-x+2/3,-z+1/2"}, " P 6bc 2n (2 0 0)", 0, 12},
      {{"-x+1/3,-y,-z", "-y+2/3,x-y+1/3,z", "-y+2/3,-x+2/3,-z"}, "-P 3 2 (-4 0 0)", 0, 12},
      // F d -3 m (origin 1) on the axes b, c, a is its tabulated setting.
      {{"-x+1/4,-y+1/4,-z+1/4", "z,x,y", "z+1/4,y+1/4,-x+1/4", "x+1/2,y+1/2,z", "x,y+1/2,z+1/2"},
       " F 4d 2 3 -1d", 227, 192},
      {{"x+1/3,y,z", "-x,-y,z"}, "", 0, 6},
      {{"x,x-y,-z", "x,x-y,z"}, "", 0, 4},   // m m 2 of P -6 m 2 on hexagonal axes
      {{"-y+7/8,x+1/8,z"}, "", 0, 4},        // P 4 with the origin at (1/8,0,0)
      // P 61 2 2 on the axes b, c, a: its two-folds lie on the face
      // diagonals of y, which readers of Hall symbols take otherwise.
      {{"z,y+1/6,-x+z", "-z,-y+5/6,-x"}, "", 0, 12},
      {{"x-y,x+1/8,z"}, "", 0, 6},           // P 6 with the origin at (1/8,0,0)
  };
  for (const auto& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(" ", g, c.gens, static_cast<int>(c.gens.size()), "GEN");
    EXPECT_EQ(g.Multiplicity, c.multiplicity) << c.gens[0];
    if (c.hall.empty()) {
      EXPECT_FALSE(symm_error) << c.gens[0] << symm_error_text;
      EXPECT_EQ(g.Hall_Symbol, "") << c.gens[0];
      EXPECT_EQ(g.HM_Symbol, "Unknown") << c.gens[0];
      const Group_Symmetry_Type built = g;
      std::string hall = "kept";
      get_hallsymb_from_gener(g, hall);
      EXPECT_TRUE(symm_error) << c.gens[0];
      EXPECT_EQ(symm_error_text, " The group has no Hall symbol on these axes") << c.gens[0];
      EXPECT_EQ(hall, "kept") << c.gens[0];
      EXPECT_EQ(g, built) << c.gens[0];
      continue;
    }
    ASSERT_FALSE(symm_error) << c.gens[0] << symm_error_text;
    EXPECT_EQ(g.Hall_Symbol, c.hall) << c.gens[0];
    EXPECT_EQ(g.Spg_Number, c.number) << c.gens[0];
    if (c.number == 0) {
      EXPECT_EQ(g.HM_Symbol, "Unknown");
      EXPECT_EQ(g.Setting_Choice, "User-");
    }
    Group_Symmetry_Type again;
    set_spacegroup(g.Hall_Symbol, again, {}, std::nullopt, "HAL");
    ASSERT_FALSE(symm_error) << g.Hall_Symbol << symm_error_text;
    EXPECT_TRUE(spgr_equal(g, again)) << g.Hall_Symbol;
  }
}
