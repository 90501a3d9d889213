// The line of symbols of user generators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;

// The line is compared whole, so blanks and the order of symbols count. An inversion at the origin
// becomes the minus of "-P 2", while -x+1/2,-y,-z keeps its own symbol with the centre at half its
// translation, 1/4,0,0.
TEST(GeneratorSymbols, LinesOfElementSymbols) {
  struct Case {
    std::vector<std::string> gens;
    std::string line;
  };
  const Case cases[] = {
      {{"-C"}, "-C"},
      {{"x,y,z", "x+1/2,y+1/2,z"}, "C"},
      {{"-x,-y,z", "x,y,-z"}, "P 2 m"},
      {{"-x,-y,-z", "-x,-y,z"}, "-P 2"},
      {{"P", "-x,-y,z", "-x+1/2,-y,-z"}, "P 2 -1(1/4,0,0)"},
      // A first text that is an operator is never a lattice symbol.
      {{"X,Y,Z", "-x,-y,z"}, "P 2"},
      {{"-x,-y,z+1/2", "-y,x,z+1/4"}, "P 2(0,0,1/2) 4(0,0,1/4)"},
  };
  for (const auto& c : cases) {
    std::string line;
    get_gensymb_from_gener(c.gens, static_cast<int>(c.gens.size()), line);
    EXPECT_EQ(line, c.line) << c.gens[0];
  }
}

TEST(GeneratorSymbols, SetSpacegroupWritesThemForUserGenerators) {
  Group_Symmetry_Type g;
  const std::vector<std::string> gens = {"-x,y+1/2,-z+1/2", "-x,-y,-z"};
  // Of the translation (0,1/2,1/2) the symbol shows just 1/2 along the y axis, the screw part.
  set_spacegroup(" ", g, gens, 2, "GEN");
  EXPECT_EQ(g.Gen_Symbols, "-P 2(0,1/2,0)");
}
