// Centring vectors completed from pure translations, and groups closed
// from generators: lattice, centre, reduced set and the limits of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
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

// Rotations that generate no finite group (a 4-fold with a 3-fold of the
// hexagonal axes) are refused naming the product that leaves every point
// group.
TEST(ClosureFromGenerators, InfiniteGroupsFail) {
  close_generators(std::vector<std::string>{"-y,x,z", "z,x,y", "x,-z,y", "-y,x-y,z"});
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(symm_error_text.rfind(" The operators do not close into a group: ", 0), 0u) << symm_error_text;
  EXPECT_NE(symm_error_text.find(" times "), std::string::npos) << symm_error_text;
  EXPECT_NE(symm_error_text.find(", beyond the 48 rotations of any point group"), std::string::npos)
      << symm_error_text;
}

namespace {

struct Generated_Group {
  std::string kind;
  int number = 0, order = 0, lattice_points = 0;
  bool centric = false;
  std::vector<std::string> generators;
};

// The generator sets and their groups written by the fixture generator.
std::vector<Generated_Group> read_generated_groups() {
  std::vector<Generated_Group> groups;
  std::ifstream in(std::string(TLVR_TEST_DATA_DIR) + "/space_group_generators.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Generated_Group g;
    std::istringstream head(line.substr(0, line.find(';')));
    int centric = 0;
    head >> g.kind >> g.number >> g.order >> g.lattice_points >> centric;
    g.centric = centric != 0;
    std::istringstream ops(line.substr(line.find(';') + 1));
    for (std::string op; std::getline(ops, op, ';');)
      if (op.find_first_not_of(' ') != std::string::npos) g.generators.push_back(op.substr(op.find_first_not_of(' ')));
    groups.push_back(g);
  }
  return groups;
}

}  // namespace

// Generators of the 230 groups, with their centring arising only as a
// product of them, and every operator of each group given as a list, close
// into the group a second implementation makes of them: its order, its
// lattice, whether it is centric, and every generator among its operators.
TEST(ClosureFromGenerators, EveryGroupOfItsGeneratorsWithItsCentring) {
  const std::vector<Generated_Group> groups = read_generated_groups();
  ASSERT_EQ(groups.size(), 460u);
  for (const Generated_Group& c : groups) {
    const std::string what = c.kind + " " + std::to_string(c.number);
    std::vector<std::string> gens = c.generators;
    if (gens.empty()) gens.push_back("x,y,z");
    Group_Symmetry_Type g;
    symm_error = false;
    set_spacegroup(" ", g, gens, static_cast<int>(gens.size()), "GEN");
    ASSERT_FALSE(symm_error) << what << ": " << symm_error_text;
    EXPECT_EQ(g.Multiplicity, c.order) << what;
    EXPECT_EQ(g.Num_Latt, c.lattice_points) << what;
    EXPECT_EQ(g.Centro_Code != 1, c.centric) << what;
    for (const std::string& text : c.generators) {
      const Seitz_Operator_Type op = operator_of(text);
      bool found = false;
      for (int j = 0; j < g.Multiplicity && !found; ++j)
        found = equiv_symop(op, g.SymOp[static_cast<std::size_t>(j)], "P");
      EXPECT_TRUE(found) << what << ": " << text << " is not among the operators";
    }
  }
}
