// Symmetry operators: reading and writing "x,y,z" texts, inverses, rotation
// kinds, the reference rotations and the crystal system of rotation sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

using Rows = Mat3<int>;
// Checks symmetry operators as texts and as matrices. read_xsym turns a text into an integer
// rotation and a translation, get_symsymbi writes them back, and the round trips tie the two
// together, so a change to the grammar of one has to suit the other. Rotations read this way then
// feed the tests of inverses, rotation kinds, reference rotations and crystal systems. Failures
// are told through symm_error and symm_error_text, which the next call may overwrite, so they are
// checked right after the call they belong to.
const Rows identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// start counts characters from 1: in "SYMM x,y,z" the x is character 6. Row i of rotation holds
// the coefficients of x, y and z in component i, so "-y,x-y,z+2/3" has the rows (0,-1,0), (1,-1,0)
// and (0,0,1).
struct Read_Case {
  const char* text;
  int start;
  Rows rotation;
  Vec3<float> translation;
};

TEST(OperatorTexts, ReadsRotationsAndTranslations) {
  const Read_Case cases[] = {
      {"x,y,z", 1, identity, {0, 0, 0}},
      {"X,Y,Z", 1, identity, {0, 0, 0}},
      {"-x+1/2, y ,-z", 1, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0.5f, 0, 0}},
      {"x+0.25,y,z", 1, identity, {0.25f, 0, 0}},
      {"1/2-x,y,z", 1, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}},
      {"2x,y,z", 1, {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
      {"SYMM x,y,z", 6, identity, {0, 0, 0}},
      {"-y,x-y,z+2/3", 1, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 2.0f / 3.0f}},
      {"x*y*z-1/4", 1, identity, {0, 0, -0.25f}},
      // Two-digit denominators, repeated letters and coefficients after a
      // translation are read as written.
      {"x+1/12,y,z", 1, identity, {1.0f / 12.0f, 0, 0}},
      {"x+x,y,z", 1, {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
      {"1/2-2x,y,z", 1, {{{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}},
      // Terms add up, blanks count for nothing, decimals may begin with
      // their point and a denominator has as many digits as it is written with.
      {"x+1/2+1/4,y-0.25+1,z", 1, identity, {0.75f, 0.75f, 0}},
      {" - x + 1 / 2 , .5+y , 2 z ", 1, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, {0.5f, 0.5f, 0}},
      {"x,y,z+11/12", 1, identity, {0, 0, 11.0f / 12.0f}},
      // Coefficients of any number of digits, as the writer writes those of
      // a group in a setting of its own, and a coefficient joined to its
      // letter by "*", as other programs write them.
      {"-x+6y-12z+1/4,-3y+4z+5/6,-2y+3z+1/6", 1, {{{-1, 6, -12}, {0, -3, 4}, {0, -2, 3}}}, {0.25f, 5.0f / 6.0f, 1.0f / 6.0f}},
      {"x-2*y+2*z+1/2,2*x-3*y+2*z+1/2,2*x-2*y+z", 1, {{{1, -2, 2}, {2, -3, 2}, {2, -2, 1}}}, {0.5f, 0.5f, 0}},
      {"12 * z,x,y", 1, {{{0, 0, 12}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 0}},
      {"999x,y,z", 1, {{{999, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
  };
  for (const Read_Case& c : cases) {
    Rows r{};
    Vec3<float> t{};
    read_xsym(c.text, c.start, r, t);
    EXPECT_FALSE(symm_error) << c.text << ": " << symm_error_text;
    EXPECT_EQ(r, c.rotation) << c.text;
    // Thirds, sixths and twelfths have no exact float, and sums of terms may round, so
    // translations are compared within a tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], c.translation[i], 1e-6f) << c.text;
  }
}

TEST(OperatorTexts, ReportsBadTexts) {
  // The trailing blanks are there to be dropped: the message ends at the z.
  const std::string wrong = "x,x,z     ";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"x,y,", " Blank operator field"},
      {"x,y", " Blank operator field"},
      {"x,,z", " Blank operator field"},
      {"", " Blank operator field"},
      {"x;y;z", " Invalid character... ; in operator string"},
      {wrong, " The above operator is wrong: x,x,z"},
      // Every malformed form is refused, saying why.
      {"-x,y+1/2,-z+1/0", " The operator '-x,y+1/2,-z+1/0' has a fraction whose denominator is 0"},
      {"-x,y+1/2,-z,x", " The operator '-x,y+1/2,-z,x' has more than three components"},
      {"x,y,z,1", " The operator 'x,y,z,1' has more than three components"},
      {"x,y,z,", " The operator 'x,y,z,' has more than three components"},
      {"-x,y+1/2,-z*1", " The operator '-x,y+1/2,-z*1' has more than three components"},
      {"-x,y+1/2,-z+", " The operator '-x,y+1/2,-z+' ends a component with a sign"},
      {"-x,y+1/2,+-z", " The operator '-x,y+1/2,+-z' has two signs one after the other"},
      {"-x,y++1/2,-z", " The operator '-x,y++1/2,-z' has two signs one after the other"},
      {"-x,y+1//2,-z", " The operator '-x,y+1//2,-z' has a fraction without its denominator"},
      {"-x,y+1/,-z", " The operator '-x,y+1/,-z' has a fraction without its denominator"},
      {"-x,y+/2,-z", " The operator '-x,y+/2,-z' has a fraction without its numerator"},
      {"-x,y+1/2/3,-z", " The operator '-x,y+1/2/3,-z' has a fraction whose denominator is no whole number"},
      {"-x,y+0.5/2,-z", " The operator '-x,y+0.5/2,-z' has a fraction whose numerator is a decimal number"},
      {"-x,y+0.2.5,-z", " The operator '-x,y+0.2.5,-z' has a number with two decimal points"},
      {"-x,y+.,-z", " The operator '-x,y+.,-z' has a decimal point without digits"},
      {"-x,y 1/2,-z", " The operator '-x,y 1/2,-z' has two terms not joined by a sign"},
      {"xy,y,z", " The operator 'xy,y,z' has two terms not joined by a sign"},
      {"-x,y+1/2,-z!", " Invalid character... ! in operator string"},
      // A coefficient that is no whole number, or one too large for the
      // products of three that a determinant takes.
      {"-x,y+1/2x,-z", " Coefficient 1/2 of x in operator string: the rotation part of an operator is made of whole numbers"},
      {"-x,0.5*x+y,-z", " Coefficient 0.5 of x in operator string: the rotation part of an operator is made of whole numbers"},
      {"1000x,y,z", " Coefficient 1000 of x in operator string: a rotation coefficient is at most 999"},
      // A "*" that joins no coefficient to its letter separates.
      {"x*2,y,z", " The operator 'x*2,y,z' has more than three components"},
  };
  for (const Case& c : cases) {
    Rows r{};
    // No translation is asked for, yet its text is still checked: "-z+1/0" is refused in this form
    // of the call too.
    read_xsym(c.text, 1, r);
    EXPECT_TRUE(symm_error) << c.text;
    EXPECT_EQ(symm_error_text, c.message) << c.text;
  }
  Rows r{};
  // The false switches off the check of the determinant. Rows one and two are equal, so it is 0,
  // and the same operator was refused in the table above.
  read_xsym("x,x,z", 1, r, false);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(r, (Rows{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}));
  // A good call clears the state of a failed one.
  read_xsym("x,y,z", 1, r);
  EXPECT_FALSE(symm_error);
  EXPECT_TRUE(symm_error_text.empty());
}

// The texts show when a translation is a fraction, a decimal or nothing: 2/3 is written "+2/3",
// 0.123 becomes "+0.1230", and 0.0002 is dropped while 0.00021 is kept. Values are not brought
// into the cell, so 1.5 is written "+3/2". A row of zeros without translation gives an empty
// component, which read_xsym refuses as blank.
struct Write_Case {
  Rows rotation;
  Vec3<float> translation;
  const char* text;
};

TEST(OperatorTexts, WritesIntegerOperators) {
  const Write_Case cases[] = {
      {identity, {0, 0.5f, 0}, "x,y+1/2,z"},
      {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5f, 0}, "-x,y+1/2,-z"},
      {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5f, 0, 0.5f}, "-x+1/2,-y,z+1/2"},
      {{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 2.0f / 3.0f}, "-y,x-y,z+2/3"},
      {{{{0, 1, 0}, {-1, 1, 0}, {0, 0, 3}}}, {0, 0, 0}, "y,-x+y,3z"},
      {{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.123f, 0, 1.0f}, "2x+0.1230,y,z+1"},
      {identity, {0.0001f, 0, 0}, "x,y,z"},
      {identity, {0.0002f, 0, 0}, "x,y,z"},
      {identity, {0.00021f, 0, 0}, "x+0.0002,y,z"},
      {{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,,z"},
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, "1/2,y,z"},
      {identity, {-0.5f, 1.5f, 0.1f}, "x-1/2,y+3/2,z+1/10"},
      // Coefficients of any width are written whole.
      {{{{1000, 0, 0}, {0, -100, 0}, {0, 0, 1}}}, {0, 0, 0}, "1000x,-100y,z"},
  };
  for (const Write_Case& c : cases) EXPECT_EQ(get_symsymbi(c.rotation, c.translation), c.text);
  // The third argument limits the length: "x,y+1/2,z" is cut to its first five characters, even
  // inside a fraction.
  EXPECT_EQ(get_symsymbi(identity, {0, 0.5f, 0}, 5), "x,y+1");
}

// Every operator the writer writes of an integer rotation is read back as
// that rotation and translation: coefficients of several digits, and
// translations in twelfths of either sign.
TEST(OperatorTexts, WrittenOperatorsReadBack) {
  // A fixed seed gives the same 2000 operators in every run, so a failure can be repeated.
  std::uint32_t seed = 12345u;
  const auto next = [&](int n) {
    // The product is meant to wrap modulo 2^32, which unsigned arithmetic defines; a signed seed
    // would overflow.
    seed = seed * 1664525u + 1013904223u;
    // Gives a number from 0 to n - 1. The low eight bits are shifted out because in a generator of
    // this kind they repeat after short periods.
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int k = 0; k < 2000; ++k) {
    Rows r{};
    Vec3<float> t{};
    for (int i = 0; i < 3; ++i) {
      // About a third of the coefficients are forced to 0, so that components with missing letters
      // occur often. The others run from -20 to 20, which brings in two-digit numbers of both
      // signs.
      for (int j = 0; j < 3; ++j) r[i][j] = next(3) == 0 ? 0 : next(41) - 20;
      // Three zeros in a row can happen, and with no translation the writer would leave that
      // component empty, which the reader refuses.
      if (r[i] == Vec3<int>{0, 0, 0}) r[i][i] = 1;  // no component without a letter
      // Runs from -12/12 to 11/12: a draw of 7 gives -5/12, and a draw of 0 gives a whole cell,
      // -1.
      t[i] = static_cast<float>(next(24) - 12) / 12.0f;
    }
    const std::string text = get_symsymbi(r, t);
    Rows back{};
    Vec3<float> tb{};
    // Random rows may be dependent, so the determinant check is off; with it, a correctly written
    // operator could be refused.
    read_xsym(text, 1, back, tb, false);
    ASSERT_FALSE(symm_error) << text << ": " << symm_error_text;
    EXPECT_EQ(back, r) << text;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(tb[i], t[i], 1e-6f) << text;
  }
}

TEST(OperatorTexts, WritesRealOperators) {
  // Real coefficients may be fractions, with the denominator after the letter: -0.5 gives "-x/2"
  // and 2/3 gives "2y/3". An empty component is written as 0 here, where get_symsymbi writes
  // nothing.
  struct Case {
    Mat3<float> rotation;
    Vec3<float> translation;
    const char* text;
  } cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,y,z"},
      {{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 1.0f / 6.0f}, "x-y,x,z+1/6"},
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0.5f, 0, 0}, "1/2,y,0"},
      {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0.5f, 0}, "-x,-y+1/2,-z"},
      {{{{-0.5f, 0, 0}, {0, 2.0f / 3.0f, 0}, {0, 0, 2}}}, {0, 0, 0}, "-x/2,2y/3,2z"},
  };
  for (const auto& c : cases) EXPECT_EQ(get_symsymbr(c.rotation, c.translation), c.text);
}

// The texts of a value follow the integrality tolerance of the moment, also
// when the same value was written under another one just before.
TEST(OperatorTexts, FractionsFollowTheTolerance) {
  // 0.3333 misses 1/3 by about 0.00003, near enough to count as the fraction under the tolerance
  // of 0.001 set below but not under the default one.
  const Vec3<float> t{0.3333f, 0, 0};
  const Mat3<float> real_identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(get_symsymbi(identity, t), "x+0.3333,y,z");
  EXPECT_EQ(get_symsymbr(real_identity, t), "x+0.3333,y,z");
  tlvr::math_general::set_epsg(1.0e-3f);
  EXPECT_EQ(get_symsymbi(identity, t), "x+1/3,y,z");
  EXPECT_EQ(get_symsymbr(real_identity, t), "x+1/3,y,z");
  // The tolerance is shared by the whole process, so it has to be put back before the test ends.
  // The last check also shows that the text "1/3" is not kept from the call before.
  tlvr::math_general::set_epsg_default();
  EXPECT_EQ(get_symsymbi(identity, t), "x+0.3333,y,z");
}

// Every operator of a few groups survives writing and reading back.
TEST(OperatorTexts, WriterAndReaderAgree) {
  // These symbols bring in screw axes, several lattices and an origin shift, so the translations
  // vary. Just the n operators of the reduced set are tried, without centring copies.
  for (const char* hall : {"-P 4 2 3", "-P 6c 2c", "-F 4vw 2vw 3", "-I 4bd 2c 3", "P 61 2 (0 0 -1)"}) {
    int system = 0, centring = 0, lattice = 0, n = 0, ngen = 0;
    Decoded_Rotations r{};
    Decoded_Translations t{};
    std::string symbol;
    Vec3<float> centre{};
    get_so_from_hall(system, centring, lattice, n, r, t, symbol, centre, ngen, hall);
    ASSERT_FALSE(symm_error) << hall;
    for (int k = 0; k < n; ++k) {
      const std::string text = get_symsymbi(r[k], t[k]);
      Rows back{};
      Vec3<float> tb{};
      // The determinant check stays on here, unlike in the random round trip, since rotations of a
      // group are never singular.
      read_xsym(text, 1, back, tb);
      EXPECT_FALSE(symm_error) << text;
      EXPECT_EQ(back, r[k]) << text;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(tb[i], t[k][i], 1e-6f) << text;
    }
  }
}

TEST(InverseOperators, InverseUndoesTheOperator) {
  const char* texts[] = {"-x,y+1/2,-z", "-y,x-y,z+1/3", "y+1/4,-x+3/4,-z+1/4", "x+1/2,y+1/2,z+1/2", "z,x,y"};
  for (const char* text : texts) {
    Rows r{}, ri{};
    Vec3<float> t{}, ti{};
    read_xsym(text, 1, r, t);
    inverse_symm(r, t, ri, ti);
    ASSERT_FALSE(symm_error) << text;
    for (int i = 0; i < 3; ++i) {
      // Builds the translation of the inverse applied after the operator, ri * t + ti, which has
      // to vanish. For "-x,y+1/2,-z" the second component is -1/2 + 1/2 = 0.
      float back = ti[i];
      for (int j = 0; j < 3; ++j) {
        int e = 0;
        // e is one element of the product ri * r, which has to be the identity exactly, as the
        // arithmetic is in integers.
        for (int k = 0; k < 3; ++k) e += ri[i][k] * r[k][j];
        EXPECT_EQ(e, identity[i][j]) << text;
        back += ri[i][j] * t[j];
      }
      EXPECT_NEAR(back, 0.0f, 1e-6f) << text;
    }
  }
  Rows r{}, ri{};
  Vec3<float> t{}, ti{};
  read_xsym("-x,y+1/2,-z", 1, r, t);
  inverse_symm(r, t, ri, ti);
  // The inverse translation is left as computed: -1/2 is not turned into the equivalent +1/2.
  EXPECT_EQ(get_symsymbi(ri, ti), "-x,y-1/2,-z");
}

TEST(InverseOperators, RefusesSingularAndNonUnimodularRotations) {
  Rows ri{};
  Vec3<float> ti{};
  inverse_symm(Rows{}, {0.5f, 0, 0}, ri, ti);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, "Inversion Matrix Failed");
  // A refused rotation gives zeros for both results, although the translation passed in was not
  // zero.
  EXPECT_EQ(ri, Rows{});
  EXPECT_EQ(ti, (Vec3<float>{0, 0, 0}));
  // The determinant is 2, so the inverse would need the coefficient 1/2, which an integer matrix
  // cannot hold.
  inverse_symm({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, ri, ti);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(ri, Rows{});
  // Follows two failures, so it also shows that a good call clears the error.
  inverse_symm(identity, {0.5f, 0.5f, 0.5f}, ri, ti);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(get_symsymbi(ri, ti), "x-1/2,y-1/2,z-1/2");
}

TEST(RotationKinds, KindFromTraceAndDeterminant) {
  // The determinant gives the sign and the trace the order: "-y,x-y,z" has determinant 1 and trace
  // 0 and is a 3, while "y,-x,-z" has determinant -1 and trace -1 and is a -4. "2x,y,z" has
  // determinant 2 and is no kind at all, hence 0.
  struct Case {
    const char* text;
    int kind;
  } cases[] = {
      {"x,y,z", 1}, {"-x,-y,-z", -1}, {"-x,y,z", -2}, {"-y,x-y,z", 3}, {"y,-x+y,-z", -3},
      {"x-y,x,z", 6}, {"y,-x,-z", -4}, {"-y,x,z", 4}, {"-x,-y,z", 2}, {"-x+y,y,z", -2},
      {"2x,y,z", 0},  {"y,x,z", -2},
  };
  for (const Case& c : cases) {
    Rows r{};
    read_xsym(c.text, 1, r, false);
    EXPECT_EQ(axes_rotation(r), c.kind) << c.text;
  }
}

TEST(RotationKinds, ReferenceRotationsAreFoundWithTheirSign) {
  // first and last are places counted from 1, both included. A negative index means that minus the
  // rotation stands there: "-x,y,z" is found as -4 through "x,-y,-z" at place 4. The identity
  // stands at both 1 and 25, so "-x,-y,-z" gives -1 or -25 depending on the range.
  struct Case {
    const char* text;
    int first, last, index;
  } cases[] = {
      {"-x,y,z", 1, 24, -4}, {"y,x,z", 25, 36, -34}, {"y,x,-z", 1, 24, 13}, {"y,x,-z", 25, 36, 31},
      {"-x,-y,-z", 1, 36, -1}, {"-x,-y,-z", 25, 36, -25}, {"z,x,y", 1, 24, 5},
  };
  for (const Case& c : cases) {
    Rows r{};
    read_xsym(c.text, 1, r);
    int index = 0;
    searchop(r, c.first, c.last, index);
    EXPECT_FALSE(symm_error) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
  // Every reference rotation is a proper rotation found at its own place.
  for (int k = 1; k <= 36; ++k) {
    EXPECT_EQ(tlvr::math_3d::determ_a_i(reference_rotations[k - 1]), 1) << k;
    int index = 0;
    // The range has to be that of the rotation's own table. Searched from 1, the identity at place
    // 25 would be found at place 1.
    searchop(reference_rotations[k - 1], k <= 24 ? 1 : 25, k <= 24 ? 24 : 36, index);
    EXPECT_EQ(index, k);
  }
}

TEST(RotationKinds, SearchFailuresNameTheRange) {
  const std::string head = " Try to re-write your S.O. using a rotational part";
  Rows r{};
  read_xsym("-y,x-y,z", 1, r);
  // Starts at a value other than 0, so the 0 below is seen to come from the failed search.
  int index = 7;
  searchop(r, 1, 24, index);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(symm_error_text, head + " identical to a S.O. of the space group P m -3 m");
  read_xsym("z,x,y", 1, r);
  searchop(r, 25, 36, index);
  EXPECT_EQ(symm_error_text, head + " identical to a S.O. of the space group P 6/m m m");
  // The range from 3 to 2 is empty, so index keeps the value it came with, and that value decides
  // the verdict: 5 passes as found, while 0 is reported as a failure, with both groups named.
  index = 5;
  searchop(r, 3, 2, index);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(index, 5);
  index = 0;
  searchop(r, 3, 2, index);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, head + " identical to a S.O. of the space group P m -3 m or P 6/m m m");
}

// Reads the rotations in the order given. The result of each read is not looked at, so the texts
// have to be valid operators.
std::vector<Rows> rotations_of(std::initializer_list<const char*> texts) {
  std::vector<Rows> rs;
  for (const char* t : texts) {
    Rows r{};
    read_xsym(t, 1, r);
    rs.push_back(r);
  }
  return rs;
}

TEST(CrystalSystems, CountsRotationsOfEachOrder) {
  struct Case {
    // Axes with inversion count like plain ones: the second set of code 6 has no sixfold rotation,
    // just "-y,x-y,-z", a -6. The letter h is shared by codes 5 and 6, so it does not tell them
    // apart. An empty set gives the lowest system.
    std::vector<Rows> rotations;
    int code;
    char letter;
  } cases[] = {
      {{}, 1, 'a'},
      {rotations_of({"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z", "y,x,-z", "x-y,-y,-z",
                     "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}),
       6, 'h'},
      {rotations_of({"x,y,z", "-x+y,-x,-z", "-y,x-y,z", "x,y,-z", "-x+y,-x,z", "-y,x-y,-z"}), 6, 'h'},
      {rotations_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}), 5, 'h'},
      {rotations_of({"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z", "-x,y,-z", "x,-y,-z", "y,x,-z", "-y,-x,-z"}), 4, 't'},
      {rotations_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,-z", "-x,y,-z", "-y,-x,z", "y,x,z"}), 4, 't'},
      {rotations_of({"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}), 3, 'o'},
      {rotations_of({"x,y,z", "-x,y,-z"}), 2, 'm'},
      {rotations_of({"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}), 1, 'a'},
  };
  for (const auto& c : cases) {
    int code = 0;
    char letter = ' ';
    get_crystal_system_r_op(c.rotations, code, letter);
    EXPECT_FALSE(symm_error);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(letter, c.letter);
  }
}

TEST(CrystalSystems, RefusesSingularRotationsAndClearsOldErrors) {
  // Neither value is a valid answer, so finding both unchanged shows that a failure leaves the
  // results alone.
  int code = 9;
  char letter = '?';
  get_crystal_system_r_op(std::vector<Rows>{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}}, code, letter);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, " Axes rotation wrong");
  EXPECT_EQ(code, 9);
  EXPECT_EQ(letter, '?');
  get_crystal_system_r_op(rotations_of({"x,y,z"}), code, letter);
  EXPECT_FALSE(symm_error);
  const std::vector<std::string> texts = {"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"};
  // The same question asked with operator texts: the identity and three twofold axes give the
  // orthorhombic code 3.
  get_crystal_system_r_st(texts, code, letter);
  EXPECT_EQ(code, 3);
}

}  // namespace
