// The tables of the cubic and hexagonal operations, the element symbols and
// labels written from them, and Seitz symbols.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "symmetry_test_operators.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using symmetry_test_operators::Axes_Guard;
using symmetry_test_operators::rotation_of;

namespace {

// The triplet of a table entry without parentheses and blanks: "( x  ,   y, z)" -> "x,y,z".
std::string bare(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '(' && c != ')') r += c;
  return r;
}

// Kind of rotation an element text names: " 3+ ..." 3, "-4- ..." -4, "  m ..." -2.
int kind_named(std::string_view element) {
  const std::string head = bare(element.substr(0, 3));
  if (head == "m") return -2;
  int k = 0;
  for (char c : head)
    if (c >= '0' && c <= '9') k = c - '0';
  return head[0] == '-' ? -k : k;
}

}  // namespace

// Every entry of both tables: its triplet read back gives a rotation whose
// element text is the entry's own, and whose kind (from trace and
// determinant) is the one the element text names.
TEST(OperationTables, EveryEntryNamesItsOwnRotation) {
  for (bool hexagonal : {false, true}) {
    Axes_Guard axes(hexagonal);
    const std::size_t n = hexagonal ? 24 : 48;
    for (std::size_t k = 0; k < n; ++k) {
      const std::string_view triplet = hexagonal ? xyz_hex[k] : xyz_cub[k];
      const std::string_view element = hexagonal ? symel_hex[k] : symel_cub[k];
      const std::string_view label = hexagonal ? kov_hex[k] : kov_cub[k];
      const Mat3<int> r = rotation_of(bare(triplet));
      ASSERT_FALSE(symm_error) << triplet;
      EXPECT_EQ(get_symel(r), element) << triplet;
      EXPECT_FALSE(symm_error) << triplet;
      EXPECT_EQ(get_symkov(r), std::string(element) + " -> " + std::string(label)) << triplet;
      EXPECT_EQ(axes_rotation(r), kind_named(element)) << triplet;
      // A cubic moment text is the triplet with M before each letter.
      if (!hexagonal) {
        std::string expected;
        for (char c : triplet) {
          if (c == 'x' || c == 'y' || c == 'z') expected += 'M';
          expected += c;
        }
        expected.resize(19, ' ');
        EXPECT_EQ(mag_cub[k], expected) << triplet;
      }
    }
  }
}

TEST(ElementSymbols, PublishedTextsAndErrors) {
  struct Case {
    bool hexagonal;
    const char* op;
    const char* symel;
    const char* symkov;
    const char* error;  // nullptr: no error
  } cases[] = {
      {false, "x,y,z", "  1           ", "  1            ->  h1", nullptr},
      {false, "-x,-y,-z", " -1           ", " -1            -> h25", nullptr},
      {false, "-x,-y,z", "  2 ( 0, 0, z)", "  2 ( 0, 0, z) ->  h4", nullptr},
      {false, "-y,x,z", " 4+ ( 0, 0, z)", " 4+ ( 0, 0, z) -> h14", nullptr},
      {true, "x-y,x,z", " 6+ ( 0, 0, z)", " 6+ ( 0, 0, z) ->  h2", nullptr},
      {true, "-x,-y,-z", " -1           ", " -1            -> h13", nullptr},
      {false, "x-y,x,z", "              ", "                     ",
       " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m"},
      {true, "z,x,y", "              ", "                     ",
       " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m"},
  };
  for (const Case& c : cases) {
    Axes_Guard axes(c.hexagonal);
    const Mat3<int> r = rotation_of(c.op);
    EXPECT_EQ(get_symel(r), c.symel) << c.op;
    EXPECT_EQ(get_symkov(r), c.symkov) << c.op;
    EXPECT_EQ(symm_error, c.error != nullptr) << c.op;
    if (c.error) {
      EXPECT_EQ(symm_error_text, c.error) << c.op;
    }
  }
}

TEST(SeitzSymbols, TripletAndFractionForms) {
  struct Case {
    bool hexagonal;
    int n;
    Vec3<float> t;
    const char* expected;
  } cases[] = {
      {false, 2, {0.0f, 0.0f, 0.5f}, "{-x,-y, z|  0   0  1/2}"},
      {false, 1, {-0.25f, 0.0f, 0.0f}, "{ x, y, z|-1/4  0   0 }"},
      {false, 1, {0.1f, 0.0f, 1.0f}, "{ x, y, z|  0  1  }"},  // 0.1 is no fraction of the table
      {false, 48, {2.0f / 3.0f, -5.0f / 6.0f, 0.875f}, "{ z, y, x| 2/3-5/6 7/8}"},
      {true, 6, {0.0f, 0.0f, 1.0f / 6.0f}, "{ x-y, x  , z|  0   0  1/6}"},
      {false, 0, {0.0f, 0.0f, 0.0f}, ""},
      {true, 25, {0.0f, 0.0f, 0.0f}, ""},
  };
  for (const Case& c : cases) {
    Axes_Guard axes(c.hexagonal);
    EXPECT_EQ(get_seitz(c.n, c.t), c.expected) << c.n;
  }
  struct Symbol_Case {
    bool hexagonal;
    int n;
    int time_flag;
    Vec3<float> t;
    const char* expected;
  } symbols[] = {
      {false, 10, 1, {0.0f, 0.0f, 0.5f}, "(2z|0,0,1/2)"},
      {false, 10, -1, {0.0f, 0.0f, 0.5f}, "(2z|0,0,1/2)'"},
      {false, 8, 1, {-0.25f, 0.0f, 0.0f}, "(2x|-1/4,0,0)"},
      {false, 48, 1, {0.5f, 0.5f, 0.5f}, "(-3xy-z-1|1/2,1/2,1/2)"},
      {true, 2, 1, {0.0f, 0.0f, 1.0f / 6.0f}, "(6z|0,0,1/6)"},
      {true, 24, -1, {0.0f, 0.0f, 0.0f}, "(m3|0,0,0)'"},
      {false, 49, 1, {0.0f, 0.0f, 0.0f}, ""},
  };
  for (const Symbol_Case& c : symbols) {
    Axes_Guard axes(c.hexagonal);
    EXPECT_EQ(get_seitz_symbol(c.n, c.time_flag, c.t), c.expected) << c.n;
  }
}
