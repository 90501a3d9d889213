// Element colours and radii: the built-in rows against a copy of the table
// kept as test data, and the exact, case-sensitive matching of the symbols.
#include <fstream>
#include <sstream>

#include "viewer_test_support.h"

namespace {

using namespace viewer_test;

// Rows are matched by position: the nth data line of the file must equal the nth entry of the
// table, so the order of both counts.
TEST(ViewerElements, EveryRowEqualsTheTableKeptAsTestData) {
  std::ifstream in(std::string(VIEWER_TEST_DATA_DIR) + "/element_defaults.txt");
  ASSERT_TRUE(in) << "the table of the test data";
  std::string line;
  std::size_t row = 0;
  while (std::getline(in, line)) {
    // Blank and # lines are skipped without advancing row.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string symbol;
    float r = 0, g = 0, b = 0, radius = 0;
    ASSERT_TRUE(words >> symbol >> r >> g >> b >> radius) << line;
    // Stops the test before the index runs past the table when the file has more rows than the
    // table.
    ASSERT_LT(row, vw::Element_Defaults.size());
    const vw::Element_Default& e = vw::Element_Defaults[row++];
    EXPECT_EQ(e.symbol, symbol);
    EXPECT_EQ(e.rgb[0], r) << symbol;
    EXPECT_EQ(e.rgb[1], g) << symbol;
    EXPECT_EQ(e.rgb[2], b) << symbol;
    EXPECT_EQ(e.radius, radius) << symbol;
  }
  // Catches a file that is too short, which the loop alone would pass, as it checks just the rows
  // it reads.
  EXPECT_EQ(row, 86u) << "hydrogen to radon";
}

TEST(ViewerElements, SymbolsMatchExactlyInTheirUsualFormOrInCapitals) {
  // Unmatched symbols get this grey with radius 1.00. Neither value alone shows a miss: Ne is grey
  // with its own radius 0.38, and Au has radius 1.00 with its own colour.
  const vw::Colour grey = {0.50f, 0.50f, 0.50f, 1.00f};
  struct Case {
    const char* symbol;
    vw::Colour colour;
    float radius;
  };
  // One trailing blank still matches, as in "H ", but a digit or sign in its place does not: "O2"
  // and "C+" fall back.
  for (const Case& c : {Case{"Fe", {0.62f, 0.31f, 0.01f, 1.0f}, 0.75f}, Case{"FE", {0.62f, 0.31f, 0.01f, 1.0f}, 0.75f},
                        Case{"fe", grey, 1.00f}, Case{"Rb", {0.55f, 0.05f, 0.59f, 1.0f}, 1.70f},
                        Case{"RB", {0.55f, 0.05f, 0.59f, 1.0f}, 1.70f}, Case{"Ne", grey, 0.38f},
                        Case{"Ar", grey, 0.71f}, Case{"Xx", grey, 1.00f}, Case{"Au", {0.55f, 0.45f, 0.59f, 1.0f}, 1.00f},
                        Case{"Hg", {0.45f, 0.45f, 0.59f, 1.0f}, 1.16f}, Case{"  ", grey, 1.00f},
                        Case{"H ", {0.80f, 0.80f, 0.80f, 1.0f}, 0.37f}, Case{"h ", grey, 1.00f},
                        Case{"O ", {0.80f, 0.10f, 0.10f, 1.0f}, 1.26f}, Case{"O2", grey, 1.00f},
                        Case{"C+", grey, 1.00f}}) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(vw::Default_Element_Colour(c.symbol), c.colour);
    EXPECT_EQ(vw::Default_Element_Radius(c.symbol), c.radius);
  }
}

}  // namespace
