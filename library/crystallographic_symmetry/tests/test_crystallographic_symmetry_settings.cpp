// Names of single operators: element symbols and labels, Seitz symbols,
// magnetic operator texts and symbols, and the one-operator listing.
#include <gtest/gtest.h>

#include <string>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

Mat3<int> rotation_of(std::string_view text) {
  Mat3<int> r{};
  read_xsym(text, 1, r);
  return r;
}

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

struct Axes_Guard {
  bool saved = Hexa_Axes;
  explicit Axes_Guard(bool hexagonal) { Hexa_Axes = hexagonal; }
  ~Axes_Guard() { Hexa_Axes = saved; }
};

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

TEST(MagneticTexts, ReadMsymm) {
  using Rows = Mat3<int>;
  struct Case {
    const char* text;
    bool check_det;
    Rows rows;
    float value;
    const char* error;  // nullptr: no error
  } cases[] = {
      {"MSYM -u,-v,w,0.5", false, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 0.5f, nullptr},
      {"  dsym u,v,w,-0.25", false, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, -0.25f, nullptr},
      {"-v+u,w,u,0", false, {{{1, -1, 0}, {0, 0, 1}, {1, 0, 0}}}, 0.0f, nullptr},
      {"U,-W,v,1", false, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, 1.0f, nullptr},
      {"u*v*w,0", false, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 0.0f, nullptr},
      // The last comma is the one before w: the value cannot be read and the
      // second component, which ends the text, stands for the third row too.
      {"msym  u, v, w", false, {{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}, 0.0f, nullptr},
      {"msym  u, v, w", true, {{{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}}, 0.0f, " The above operator is wrong msym  u, v, w"},
      {"u,0", false, {{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}}, 0.0f, nullptr},
      {"u,u,w,0", false, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, 0.0f, nullptr},
      {"u,u,w,0", true, {{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, 0.0f, " The above operator is wrong u,u,w,0"},
      {"u,x,w,0", false, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 0.0f, " Invalid character... x in Sym. Op."},
      {"u,2v,w,0", false, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 0.0f, " Invalid character... 2 in Sym. Op."},
      {"u,,w,0", false, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 0.0f, " Blank operator field u,,w,0"},
      {"u v w", false, {}, 0.0f, " Blank operator field u v w"},
      {"msym ,0.5", false, {}, 0.5f, " Blank operator field msym ,0.5"},
  };
  for (const Case& c : cases) {
    Mat3<int> r{};
    float value = -9.0f;
    read_msymm(c.text, r, value, c.check_det);
    EXPECT_EQ(r, c.rows) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(symm_error, c.error != nullptr) << c.text;
    if (c.error) {
      EXPECT_EQ(symm_error_text, c.error) << c.text;
    }
  }
}

TEST(MagneticTexts, ShubnikovSymbols) {
  struct Case {
    const char* op;
    const char* moment;  // moment rotation as a triplet in x, y, z
    Vec3<float> t;
    const char* first;
    const char* second;
  } cases[] = {
      {"-x,-y,z", "-x,-y,z", {0.0f, 0.0f, 0.5f}, "(-x,-y,z+1/2;-u,-v,w)", "-x,-y,z+1/2 -mx,-my,mz +1"},
      // Three-fold with time reversal: the moment turns with minus the rotation.
      {"-y,x-y,z", "y,-x+y,-z", {0.0f, 0.0f, 0.0f}, "(-y,x-y,z;v,-u+v,-w)", "-y,x-y,z my,-mx+my,-mz -1"},
      // The inversion leaves an axial vector alone: det(R) R is the identity.
      {"-x,-y,-z", "x,y,z", {0.5f, 0.0f, 0.0f}, "(-x+1/2,-y,-z;u,v,w)", "-x+1/2,-y,-z mx,my,mz +1"},
      {"-x,-y,-z", "-x,-y,-z", {0.0f, 0.0f, 0.0f}, "(-x,-y,-z;-u,-v,-w)", "-x,-y,-z -mx,-my,-mz -1"},
  };
  for (const Case& c : cases) {
    const Mat3<int> r = rotation_of(c.op);
    const Mat3<int> m = rotation_of(c.moment);
    EXPECT_EQ(get_shubnikov_operator_symbol(r, m, c.t), c.first) << c.op;
    EXPECT_EQ(get_shubnikov_operator_symbol(r, m, c.t, true), c.second) << c.op;
  }
  // Empty components of a degenerate moment rotation are written as 0.
  const Mat3<int> zero{};
  EXPECT_EQ(get_shubnikov_operator_symbol(rotation_of("x,y,z"), zero, {0.0f, 0.0f, 0.0f}), "(x,y,z;0,0,0)");
  Mat3<int> middle{};
  middle[0][0] = 1;
  middle[2][2] = 1;
  EXPECT_EQ(get_shubnikov_operator_symbol(rotation_of("x,y,z"), middle, {0.0f, 0.0f, 0.0f}), "(x,y,z;u,0,w)");
}

TEST(MagneticTexts, MomentTransformations) {
  struct Case {
    bool hexagonal;
    const char* op;
    const char* expected;
  } cases[] = {
      {false, "-x,-y,-z", "(-Mx,-My,-Mz)      "},
      {false, "-y,x,z", "(-My, Mx, Mz)      "},
      {true, "x,y,z", "( Mx, My, Mz)      "},  // cubic entries come first
      {true, "x-y,x,z", "( Mx-My, Mx   , Mz)"},
      {true, "-x+y,-x,-z", "(-Mx+My,-Mx   ,-Mz)"},
      {false, "-y,x-y,z", "(   -My, Mx-My, Mz)"},
  };
  for (const Case& c : cases) {
    Axes_Guard axes(c.hexagonal);
    EXPECT_EQ(decodmatmag(rotation_of(c.op)), c.expected) << c.op;
    EXPECT_FALSE(symm_error) << c.op;
  }
  EXPECT_EQ(decodmatmag(rotation_of("x+z,y,z")), std::string(19, ' '));
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m or P "
            "6/m m m");
}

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
    tlvr::fortran_io::Unit_Redirect out(6);
    write_sym(6, 3, rotation_of(c.op), c.t, 0.25f, c.moment);
    EXPECT_FALSE(symm_error) << c.op;
    EXPECT_EQ(out.output(), c.expected) << c.op;
  }
  // A hexagonal rotation with cubic axes: the error, and nothing written.
  Axes_Guard axes(false);
  tlvr::fortran_io::Unit_Redirect out(6);
  write_sym(6, 1, rotation_of("-y,x-y,z"), {0.0f, 0.0f, 0.0f}, 0.0f, true);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  EXPECT_EQ(out.output(), "");
}

}  // namespace
