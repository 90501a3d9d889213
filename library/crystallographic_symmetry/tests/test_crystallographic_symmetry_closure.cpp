// Centring vectors completed from pure translations, and groups closed
// from generators: lattice, centre, reduced set and the limits of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symmetry_test_operators.h"
#include "tlvr_crystallographic_symmetry.h"

using namespace tlvr::crystallographic_symmetry;
using symmetry_test_operators::identity_rotation;
using symmetry_test_operators::operator_of;

namespace {

// The outputs of get_so_from_gener for generators given as operator texts,
// with the module's error flag lowered first.
struct Closure {
  std::vector<Mat3<int>> r;
  std::vector<Vec3<float>> t;
  int system = 0, code = 0, index = 0, n = 0, ngen = 0;
  std::string lsym;
  Vec3<float> centre{};
  char letter = ' ';
};

template <class Texts>
Closure close_generators(const Texts& generators) {
  Closure c;
  for (const auto& g : generators) {
    const auto op = operator_of(g);
    c.r.push_back(op.Rotation);
    c.t.push_back(op.Translation);
  }
  c.n = static_cast<int>(c.r.size());
  symm_error = false;
  get_so_from_gener(c.system, c.code, c.index, c.n, c.r, c.t, c.lsym, c.centre, c.ngen, c.letter);
  return c;
}

}  // namespace

TEST(CentringVectors, CompletedAndNamed) {
  struct Case {
    std::vector<Vec3<float>> given;
    int count;
    char letter;
  };
  const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  const Case cases[] = {
      {{}, 0, 'P'},
      {{{tt, t, t}}, 2, 'R'},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, 3, 'F'},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}}, 1, 'C'},
      {{{0.5f, 0, 0}}, 1, 'Z'},
      // A whole-cell part is no centring: (1/2,1/2,1) is C.
      {{{0.5f, 0.5f, 1.0f}}, 1, 'C'},
      {{{0.5f, 0.5f, 0.5f}}, 1, 'I'},
      {{{0.25f, 0.25f, 0.25f}}, 3, 'Z'},
  };
  for (const auto& c : cases) {
    auto v = c.given;
    int n = static_cast<int>(v.size());
    char letter = ' ';
    get_centring_vectors(n, v, letter);
    EXPECT_EQ(n, c.count) << c.given.size();
    EXPECT_EQ(letter, c.letter) << c.given.size();
    for (int k = 0; k < n; ++k)
      for (float x : v[k]) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
      }
  }
}

TEST(ClosureFromGenerators, LatticeCentreAndReducedSet) {
  struct Case {
    std::vector<std::string> gens;
    int n;
    int centring_code;
    Vec3<float> centre;
    char letter;
    int lattice_index;
  };
  const Case cases[] = {
      {{"x,y,z"}, 1, 1, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "x+1/2,y+1/2,z"}, 2, 1, {0, 0, 0}, 'C', 4},
      {{"-x,-y,z", "-x,-y,-z"}, 2, 2, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "-x+1/2,-y+1/2,-z+1/2"}, 2, 0, {0.25f, 0.25f, 0.25f}, 'P', 1},
      {{"-x,-y,z", "x,y,-z"}, 2, 2, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "-x+1/2,-y+1/2,z"}, 2, 1, {0, 0, 0}, 'C', 4},
      {{"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}, 1, 1, {0, 0, 0}, 'F', 7},
      // C and I together hold (0,0,1/2) as well: no conventional lattice.
      {{"x+1/2,y+1/2,z", "x+1/2,y+1/2,z+1/2"}, 1, 1, {0, 0, 0}, 'Z', 8},
      {{"x+1/3,y,z"}, 1, 1, {0, 0, 0}, 'Z', 8},
      // A whole-cell translation is no centring, and an inversion shifted
      // by a whole cell is still at the origin.
      {{"x+1,y,z", "-x+1,-y,-z"}, 1, 2, {0, 0, 0}, 'P', 1},
      {{"-x,-y,z", "-x,-y,z", "x,y,z"}, 2, 1, {0, 0, 0}, 'P', 1},
      // The cubic group from mirrors alone: the inversion appears among the
      // products and the reduced set is the proper half.
      {{"x,y,-z", "z,x,y", "y,x,z", "-x,y,z"}, 24, 2, {0, 0, 0}, 'P', 1},
  };
  for (const auto& c : cases) {
    const Closure got = close_generators(c.gens);
    const std::string what = c.gens.front() + " ...";
    ASSERT_FALSE(symm_error) << what << symm_error_text;
    EXPECT_EQ(got.n, c.n) << what;
    EXPECT_EQ(got.code, c.centring_code) << what;
    EXPECT_EQ(got.centre, c.centre) << what;
    EXPECT_EQ(got.letter, c.letter) << what;
    EXPECT_EQ(got.index, c.lattice_index) << what;
    EXPECT_EQ(got.r[0], identity_rotation) << what;
    EXPECT_EQ(got.lsym.size(), 2u) << what;
    EXPECT_EQ(got.lsym[1], c.letter) << what;
  }
}

TEST(ClosureFromGenerators, TheLatticeFoundBecomesTheCurrentLattice) {
  std::vector<Mat3<int>> r = {operator_of("-x,-y,z").Rotation, identity_rotation};
  std::vector<Vec3<float>> t = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  int system = 0, code = 0, index = 0, n = 2, ngen = 0;
  std::string lsym;
  Vec3<float> centre{};
  char letter = ' ';
  get_so_from_gener(system, code, index, n, r, t, lsym, centre, ngen, letter);
  EXPECT_EQ(Lat_Num, 2);
  EXPECT_EQ(lsym, "mC");
  EXPECT_EQ(ngen, 1);
}

// A generator whose powers grow without end (no crystallographic rotation)
// fails with the module's error instead of overflowing the integers.
TEST(ClosureFromGenerators, GeneratorOfNoFiniteOrderFails) {
  for (const char* text : {"x+y,x,z", "z,x,y+2z", "x+9y,y,z"}) {
    const Closure got = close_generators(std::vector<std::string>{text});
    EXPECT_TRUE(symm_error) << text;
    EXPECT_EQ(got.system, 0) << text;
  }
}

TEST(ClosureFromGenerators, InfiniteGroupsFail) {
  close_generators(std::vector<std::string>{"-y,x,z", "z,x,y", "x,-z,y", "-y,x-y,z"});
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text.rfind(" Dimension of Table exceeded (II): ", 0), 0u) << symm_error_text;
}
