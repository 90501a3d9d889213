// Lattices: the current lattice set from a symbol, lattice recognition from
// centring vectors and from fixed operator lists, lattice translations and
// the reduction of translations into the cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"

using namespace tlvr::crystallographic_symmetry;

namespace {

// Checks how the current lattice is set, how lattices are recognised from vectors or operators,
// and how translations are tested and reduced. latsym leaves its result in Lat_Symb, Lat_Type,
// Lat_Num and Lat_Tr, which outlive the call and the test. lattice_trans with the letter "Z"
// answers from that state, so a test using it has to set the lattice first. Lat_Num counts the
// zero translation along with the centring vectors.
constexpr float third = 1.0f / 3.0f;

TEST(CurrentLattice, LetterOfTheSymbolSetsItsTranslations) {
  struct Case {
    const char* symbol;
    char letter;
    int type, points;
  } cases[] = {
      {"-F 4 2 3", 'F', 7, 4}, {"r", 'R', 6, 3}, {"P", 'P', 1, 1}, {" c", 'C', 4, 2},
      {"I 41/a m d", 'I', 5, 2}, {"-P 2ac 2n", 'P', 1, 1}, {"b", 'B', 3, 2}, {"A 1", 'A', 2, 2},
  };
  for (const Case& c : cases) {
    latsym(c.symbol);
    EXPECT_FALSE(symm_error) << c.symbol;
    EXPECT_EQ(Lat_Symb, c.letter) << c.symbol;
    EXPECT_EQ(Lat_Type, c.type) << c.symbol;
    EXPECT_EQ(Lat_Num, c.points) << c.symbol;
    // Entry 0 is the zero translation, so F with its 4 points has three centring vectors, in
    // entries 1 to 3.
    EXPECT_EQ(Lat_Tr[0], (Vec3<float>{0, 0, 0}));
    // Every centring vector is a lattice translation of its own letter.
    for (int k = 2; k <= Lat_Num; ++k) EXPECT_TRUE(lattice_trans(Lat_Tr[k - 1], std::string(1, c.letter)));
  }
  latsym("R");
  // The comparison is exact and the order counts: (2/3, 1/3, 1/3) comes first, each value being
  // the float nearest to its fraction.
  EXPECT_EQ(Lat_Tr[1], (Vec3<float>{0.6666667f, 0.33333334f, 0.33333334f}));
  EXPECT_EQ(Lat_Tr[2], (Vec3<float>{0.33333334f, 0.6666667f, 0.6666667f}));
}

TEST(CurrentLattice, UserLatticesAndBadLetters) {
  // Two vectors and the zero translation make the 3 points expected below. The letter X becomes Z
  // because vectors come with it.
  const std::vector<Vec3<float>> two = {{0.5f, 0, 0}, {0, 0.5f, 0}};
  latsym("X", 2, two);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(Lat_Symb, 'Z');
  EXPECT_EQ(Lat_Type, 8);
  EXPECT_EQ(Lat_Num, 3);
  // (1/2, 1, 0) is the first vector plus a whole cell along the second axis, so it belongs to the
  // lattice. Z has to be a capital here, while "c" and "r" are taken in lower case.
  EXPECT_TRUE(lattice_trans({0.5f, 1.0f, 0}, "Z"));
  EXPECT_FALSE(lattice_trans({0.5f, 1.0f, 0}, "z"));
  // A count of 0 is accepted for Z and drops the two earlier vectors, so (1/2, 0, 0) no longer
  // belongs.
  latsym("Z", 0, {});
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(Lat_Num, 1);
  EXPECT_FALSE(lattice_trans({0.5f, 0, 0}, "Z"));

  // Without the count and vectors the same letter is an error, even though a Z lattice was set
  // just before.
  latsym("Z");
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(Lat_Num, 1);
  latsym("Q 2");
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text, "Wrong Lattice Symbol Q");
  // The refused letter is still recorded, but the lattice falls back to its single zero
  // translation.
  EXPECT_EQ(Lat_Symb, 'Q');
  EXPECT_EQ(Lat_Num, 1);
  // A symbol without any letter does not keep the previous lattice.
  latsym("F");
  // F has just set 4 points, so the 1 below shows that the failed call reset them.
  latsym(" - - ");
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(Lat_Num, 1);
  // More vectors than given, or than the lattice holds, are refused.
  latsym("Z", 3, two);
  EXPECT_TRUE(symm_error);
  // The lattice holds 192 points with the zero translation: 191 vectors fill it, and 192 would
  // need 193 places. Equal vectors are counted as given, not merged.
  std::vector<Vec3<float>> many(192, Vec3<float>{0.5f, 0, 0});
  latsym("Z", 192, many);
  EXPECT_TRUE(symm_error);
  latsym("Z", 191, many);
  EXPECT_FALSE(symm_error);
  EXPECT_EQ(Lat_Num, 192);
}

TEST(LatticeRecognition, LettersFromCentringVectors) {
  // One vector is enough for R and two for F, whose third is their sum less a whole cell. Where
  // the answers differ, type is 'Z' and conventional names a lattice contained in the set: the
  // three F vectors with (1/2, 1/2, 1/2) give 'Z' and 'F'.
  struct Case {
    std::vector<Vec3<float>> vectors;
    char type, conventional;
  } cases[] = {
      {{}, 'P', 'P'},
      {{{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}}, 'F', 'F'},
      {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0}}, 'I', 'I'},
      {{{-0.5f, 0.5f, 0}}, 'Z', 'P'},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, 'Z', 'F'},
      {{{2 * third, third, third}}, 'R', 'R'},
      {{{0, 0.5f, 0.5f}}, 'A', 'A'},
      {{{0.5f, 0.5f, 0.5f}, {0, 0.5f, 0.5f}}, 'I', 'I'},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.vectors.size());
    EXPECT_EQ(get_lattice_type(n, c.vectors), c.type) << n;
    EXPECT_EQ(max_conv_lattice_type(n, c.vectors), c.conventional) << n;
  }
  // A count beyond the vectors given never reads past them.
  EXPECT_EQ(get_lattice_type(2, std::vector<Vec3<float>>{{0.5f, 0.5f, 0}}), 'Z');
}

TEST(LatticeRecognition, FixedOperatorLists) {
  // P -1 with the inversion centre at (1/4, 1/4, 1/4).
  const std::vector<Mat3<int>> r = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}};
  // The centre is the point the inversion maps to itself: x = -x + 1/2 gives x = 1/4, half the
  // translation.
  const std::vector<Vec3<float>> t = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  // A blank leaves the letter to be recognised, and a given 'p' has to come back as the capital
  // 'P' with the same results.
  for (char given : {' ', 'p'}) {
    int system = 0, centring = 0, index = 0;
    std::string symbol;
    Vec3<float> centre{};
    char letter = '?';
    get_so_from_fix(system, centring, index, 2, r, t, symbol, centre, letter, given);
    EXPECT_FALSE(symm_error);
    // 0 stands for an inversion away from the origin, which is why the centre is needed as well.
    EXPECT_EQ(centring, 0);
    EXPECT_EQ(centre, (Vec3<float>{0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(letter, 'P');
    EXPECT_EQ(index, 1);
    EXPECT_EQ(symbol, "aP");
    EXPECT_EQ(system, 1);
  }
  // C 2/m written out with its centring copies.
  const std::vector<Mat3<int>> rc = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                                     {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}};
  // The third operator is the identity with (1/2, 1/2, 0), a pure translation, and it alone
  // reveals the C lattice.
  const std::vector<Vec3<float>> tc = {{0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}};
  int system = 0, centring = 0, index = 0;
  std::string symbol;
  Vec3<float> centre{};
  char letter = '?';
  // The count of 3 leaves out the fourth operator, the inversion, so centring is 1 although the
  // list holds one.
  get_so_from_fix(system, centring, index, 3, rc, tc, symbol, centre, letter);
  EXPECT_EQ(letter, 'C');
  EXPECT_EQ(index, 4);
  EXPECT_EQ(symbol, "mC");
  EXPECT_EQ(centring, 1);
  EXPECT_EQ(Lat_Num, 2);
  // Nine operators are asked of lists of four, which is refused.
  get_so_from_fix(system, centring, index, 9, rc, tc, symbol, centre, letter);
  EXPECT_TRUE(symm_error);
}

TEST(LatticeTranslations, VectorsOfEachLattice) {
  // The last case asks about "Z", whose answer depends on the current lattice. With P set there is
  // no centring vector for (1/2, 1/2, 1/2) to match.
  latsym("P");
  struct Case {
    Vec3<float> v;
    const char* letter;
    bool expected;
  } cases[] = {
      {{1, -2, 0}, "P", true},
      {{0.5f, 0.5f, 0}, "P", false},
      {{0.5f, 0.5f, 0}, "c", true},
      {{1.5f, 0.5f, -1}, "C", true},
      {{0.5f, 0.5f, 0}, "A", false},
      {{0.5f, 0.5f, 0.5f}, "z", false},
      {{2 * third, third, third}, "R", true},
      {{third, 2 * third, 2 * third}, "r", true},
      {{0.5f, 0, 0.5f}, "F", true},
      {{0.5f, 0.5f, 0.5f}, "F", false},
      {{0.5f, 0.5f, 0.5f}, "I  ", true},
      {{0.5f, 0.5f, 0}, "CC", false},
      {{1.000001f, 0, 0}, "P", true},
      {{0.5f, 0.5f, 0.5f}, "Z", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lattice_trans(c.v, c.letter), c.expected) << c.letter;
}

TEST(LatticeTranslations, ReductionIntoTheCell) {
  std::vector<Vec3<float>> t = {{-0.25f, 1.5f, 0}, {2.0f, -3.75f, 0.5f}};
  int code = 0;
  mod_trans(2, 0, t, code);
  EXPECT_EQ(code, 2);
  // -0.25 goes up by one cell and 1.5 down by one, and below -3.75 becomes 0.25. These values are
  // exact in binary, so equality is enough.
  EXPECT_EQ(t[0], (Vec3<float>{0.75f, 0.5f, 0}));
  EXPECT_EQ(t[1], (Vec3<float>{0, 0.25f, 0.5f}));
  mod_trans(0, 1, t, code);
  EXPECT_EQ(code, 1);
  // A count beyond the vectors given stops at their end.
  mod_trans(5, 1, t);
  EXPECT_EQ(t[1], (Vec3<float>{0, 0.25f, 0.5f}));
}

TEST(LatticeCentringRecords, AllocationResetsTheRecord) {
  Centring_Vectors_Type record;
  allocate_lattice_centring(record, 3, true);
  EXPECT_EQ(record.Num_Vectors, 3);
  EXPECT_FALSE(record.Is_Set);
  ASSERT_EQ(record.LTr.size(), 3u);
  EXPECT_EQ(record.LTr[0].size(), 4u);
  // Set by hand, so that the second allocation is seen to clear it.
  record.Is_Set = true;
  allocate_lattice_centring(record, -2);
  // A negative count is kept as given while the storage is emptied, so Num_Vectors is not always
  // the size of LTr.
  EXPECT_EQ(record.Num_Vectors, -2);
  EXPECT_TRUE(record.LTr.empty());
  EXPECT_FALSE(record.Is_Set);
}

}  // namespace
