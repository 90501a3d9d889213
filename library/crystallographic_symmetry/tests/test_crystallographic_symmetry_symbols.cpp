// Geometric symbols of symmetry operators: element, sense, intrinsic
// translation and location, as the symmetry-operation listings write them.
#include <gtest/gtest.h>

#include <string>

#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

TEST(OperatorSymbols, SymbolsOfTheListings) {
  struct Case {
    const char* op;
    // Translations count as written, not reduced into the cell: x+1/2,y,-z is an a glide, but
    // x-1/2,y,-z is g (-1/2,0,0). The location solves for the fixed points: for y+1/2,-x,z+1/4, x
    // = y+1/2 and y = -x give x = 1/4, y = -1/4.
    const char* symbol;
  } cases[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"x+1,y,z", "t (1,0,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z+1/2", "-1 1/4,0,1/4"},
      {"-x+1,-y,-z", "-1 1/2,0,0"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x+1/2,-y,z+1/2", "2 (0,0,1/2) 1/4,0,z"},
      {"-x+1/2,y+1/2,-z", "2 (0,1/2,0) 1/4,y,0"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"-y,x,z+3/4", "4+ (0,0,3/4) 0,0,z"},
      {"y+1/2,-x,z+1/4", "4- (0,0,1/4) 1/4,-1/4,z"},
      {"-y,x-y,z", "3+ 0,0,z"},
      {"-y,x-y,z+2/3", "3+ (0,0,2/3) 0,0,z"},
      {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
      {"y,-x+y,z+5/6", "6- (0,0,5/6) 0,0,z"},
      {"x,y,-z", "m x,y,0"},
      {"x,y,-z+1/2", "m x,y,1/4"},
      {"-x,y,z", "m 0,y,z"},
      {"x+1/2,y,-z", "a x,y,0"},
      {"-x,y+1/2,z", "b 0,y,z"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"-x+1/2,y,z+1/2", "c 1/4,y,z"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"-x+1/2,y+1/2,z+1/2", "n (0,1/2,1/2) 1/4,y,z"},
      {"x+1/4,-y+1/4,z+1/4", "d (1/4,0,1/4) x,1/8,z"},
      {"x+3/4,y+1/4,-z", "g (3/4,1/4,0) x,y,0"},
      {"x-1/2,y,-z", "g (-1/2,0,0) x,y,0"},
      {"-y,x,-z", "-4- 0,0,z; 0,0,0"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"y,-x+y,-z", "-3+ 0,0,z; 0,0,0"},
      {"x-y,x,-z", "-3- 0,0,z; 0,0,0"},
      {"-x,-y+1/2,z", "2 0,1/4,z"},
      {"x-1/2,y+1/2,-z", "g (-1/2,1/2,0) x,y,0"},
      {"z,x,y", "3+ x,x,x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(symmetry_symbol_xyz(c.op), c.symbol) << c.op;
    EXPECT_FALSE(symm_error) << c.op;
  }
}

TEST(OperatorSymbols, TolerancesSensesAndFieldWidths) {
  const Mat3<int> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Components up to 0.0002 count as zero, so this is still the identity; 0.0003 in the next check
  // is already a translation.
  EXPECT_EQ(symmetry_symbol_str(identity, {0.0001f, 0.0002f, 0.0002f}), "1");
  EXPECT_EQ(symmetry_symbol_str(identity, {0.0003f, 0.0003f, 0.0003f}), "t (0.0003,0.0003,0.0003)");
  // The width cuts the finished text: five characters of "2 (0,0,1/2) 0,0,z" remain.
  EXPECT_EQ(symmetry_symbol_xyz("-x,-y,z+1/2", 5), "2 (0,");
  EXPECT_EQ(symmetry_symbol_op({{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5f, 0}}), "2 (0,1/2,0) 0,y,0");
  // Each rotation and its inverse turn in opposite senses.
  for (const char* text : {"-y,x,z", "z,x,y", "-y,x-y,z", "x-y,x,z", "y,-x,-z", "-z,-x,-y"}) {
    Mat3<int> r{}, ri{};
    Vec3<float> t{}, ti{};
    read_xsym(text, 1, r, t);
    inverse_symm(r, t, ri, ti);
    const std::string a = symmetry_symbol_str(r, t), b = symmetry_symbol_str(ri, ti);
    // The search starts at index 1 because an improper symbol such as "-4+ 0,0,z; 0,0,0" begins
    // with a minus that is no sense. The sense follows the digit directly, so it is found before
    // any sign in the location.
    const std::size_t sa = a.find_first_of("+-", 1), sb = b.find_first_of("+-", 1);
    // These must be assertions: they end the test before npos is used as an index below.
    ASSERT_NE(sa, std::string::npos) << a;
    ASSERT_NE(sb, std::string::npos) << b;
    EXPECT_NE(a[sa], b[sb]) << a << " / " << b;
  }
}

TEST(OperatorSymbols, NonCrystallographicAndUnreadableOperators) {
  // A shear has the trace and determinant of the identity but no element.
  EXPECT_EQ(symmetry_symbol_str({{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "");
  // Determinant 2 belongs to no crystallographic rotation.
  EXPECT_EQ(symmetry_symbol_str({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "");
  // The reading error stays visible.
  EXPECT_EQ(symmetry_symbol_xyz("x,y,q"), "");
  // A blank symbol also stands for a non-crystallographic rotation, so the flag is what marks a
  // text that could not be read. The next readable operator clears it.
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, " Invalid character... q in operator string");
  EXPECT_EQ(symmetry_symbol_xyz("x,y,z"), "1");
  EXPECT_FALSE(symm_error);
}

TEST(OperatorSymbols, LocationTexts) {
  struct Case {
    Vec3<float> particular, coefficients;
    // An index of 0 makes the coordinate a constant, the particular value; 1 to 3 name the free
    // parameter x, y or z. In the second case both coordinates hang on parameter 1 with
    // coefficients 0.5 and 1; the first is written x, so the second becomes 2x.
    Vec3<int> indices;
    const char* text;
  } cases[] = {
      {{0, 0, 0.25f}, {1, -1, 0}, {1, 1, 0}, "x,-x,1/4"},
      {{0, 0, 0.25f}, {0.5f, 1, 0}, {1, 1, 0}, "x,2x,1/4"},
      {{0.5f, 0, -0.25f}, {0, 0, 0}, {0, 0, 0}, "1/2,0,-1/4"},
      {{0, 0.5f, 0}, {1, -1, 1}, {1, 1, 3}, "x,-x+1/2,z"},
  };
  for (const Case& c : cases) EXPECT_EQ(get_string_resolv(c.particular, c.coefficients, c.indices), c.text);
}

}  // namespace
