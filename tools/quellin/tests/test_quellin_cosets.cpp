// The extension of an operator list in coset order, and the translational
// coset representatives of real space groups checked against point groups
// closed independently.
#include <gtest/gtest.h>

#include <set>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace {

namespace cs = tlvr::crystallographic_symmetry;
using quellin::Seitz_List;
using quellin::Seitz_Matrix;
using quellin_testing::closure;
using quellin_testing::Rotation;

// Turns a symbol such as "-y,x,z+1/4" into the integer form that the extension works on, with
// translations in units of 1/24, so the 1/4 becomes 6.
Seitz_Matrix op(std::string_view text) {
  Rotation r{};
  quellin::Vec3f t{};
  cs::read_xsym(text, 1, r, t);
  return quellin::seitz_of(r, t);
}

TEST(QuellinCosetExtension, TranslationsInUnitsOf24AreRoundedHalfAwayFromZero) {
  struct Case {
    float t;
    int expected;
  };
  // The cases of 1/48 lie exactly halfway: 24/48 = 0.5 must become 1 and -0.5 must become -1,
  // where rounding to even would give 0 for both. The others are whole, such as 2/3 giving 16.
  for (const Case& c : {Case{1.0f / 3, 8}, {1.0f / 6, 4}, {0.5f, 12}, {-1.0f / 3, -8}, {2.0f / 3, 16}, {0.75f, 18},
                        {1.0f / 48, 1}, {-1.0f / 48, -1}}) {
    const Seitz_Matrix m = quellin::seitz_of(quellin::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {c.t, 0.0f, c.t});
    EXPECT_EQ(m[0][3], c.expected) << c.t;
    EXPECT_EQ(m[2][3], c.expected) << c.t;
    // The last row stays 0 0 0 1, which lets the matrix product carry the translations along.
    EXPECT_EQ(m[3], (std::array<int, 4>{0, 0, 0, 1}));
  }
}

// Here the generator waits in slot 2, which is also the first free slot, and source and target are
// the same list, so the extension must cope with both. For the order 4 it adds g, g^2 and g^3 in
// slots 2 to 4 and leaves next at 5; g^4 is a pure translation and is not added.
TEST(QuellinCosetExtension, PowersOfOneGeneratorFromTheTrivialGroup) {
  struct Case {
    const char* generator;
    int order;
  };
  for (const Case& c : {Case{"-y,x,z+1/4", 4}, {"-y,x-y,z+1/3", 3}, {"x-y,x,z+1/6", 6}, {"-x,-y,-z", 2},
                        {"x+1/2,y,z", 1}}) {
    Seitz_List list{};
    list[1] = quellin::identity_seitz();
    list[2] = op(c.generator);
    int next = 2;
    ASSERT_TRUE(quellin::Extend_Group_By_Generator(list, 2, list, next, 2));
    if (c.order == 1) {  // a pure translation: its rotation is already in H
      EXPECT_EQ(next, 2) << c.generator;
      continue;
    }
    EXPECT_EQ(next, c.order + 1) << c.generator;
    Seitz_Matrix power = quellin::identity_seitz();
    for (int s = 1; s < c.order; ++s) {
      power = quellin::seitz_product(op(c.generator), power);
      EXPECT_EQ(list[static_cast<std::size_t>(s + 1)], power) << c.generator << " power " << s;
    }
  }
}

// Membership is decided by the rotation alone. The second operator has the rotation of slot 2 but
// other translations, so the call succeeds, next stays at 3 and the stored translations are not
// replaced.
TEST(QuellinCosetExtension, AGeneratorWhoseRotationIsInHChangesNothing) {
  Seitz_List list{};
  list[1] = quellin::identity_seitz();
  list[2] = op("-x,y+1/2,-z");
  int next = 2;
  ASSERT_TRUE(quellin::Extend_Group_By_Generator(list, 2, list, next, 2));
  ASSERT_EQ(next, 3);
  const Seitz_List before = list;
  Seitz_List source{};
  source[7] = op("-x+1/2,y,-z+1/2");  // the same rotation with another translation
  ASSERT_TRUE(quellin::Extend_Group_By_Generator(source, 7, list, next, 3));
  EXPECT_EQ(next, 3);
  for (int s = 1; s < 3; ++s) EXPECT_EQ(list[static_cast<std::size_t>(s)], before[static_cast<std::size_t>(s)]);
}

TEST(QuellinCosetExtension, CosetsFollowHInItsOrderWithUnreducedTranslations) {
  // H = {1, 2_z}, then the screw axis 4_2 along z: g^s h_j in slot s|H| + j.
  Seitz_List list{};
  list[1] = quellin::identity_seitz();
  list[2] = op("-x,-y,z");
  const Seitz_Matrix g = op("-y,x,z+1/2");
  Seitz_List source{};
  source[5] = g;
  int next = 3;
  ASSERT_TRUE(quellin::Extend_Group_By_Generator(source, 5, list, next, 3));
  ASSERT_EQ(next, 5);  // index 2: the coset g H
  // The new representative stands on the left of the product: slot 3 holds g times the identity
  // and slot 4 holds g times 2_z. Swapping the factors could change the translations.
  EXPECT_EQ(list[3], g);
  EXPECT_EQ(list[4], quellin::seitz_product(g, list[2]));
  // The screw axis squared is 2_z with the lattice translation (0,0,1) kept.
  const Seitz_Matrix square = quellin::seitz_product(g, g);
  // 12 + 12 = 24 is a full lattice step and is not brought back to 0. The rotation of the square
  // is already in H, which is why the extension ends after one coset.
  EXPECT_EQ(square[2][3], 24);
  EXPECT_TRUE(quellin::same_rotation(square, list[2]));
}

TEST(QuellinCosetExtension, AGroupBeyond48ElementsIsRefused) {
  // The 48 rotations of m-3m fill the list; an extra generator of another
  // rotation (a six-fold axis) would need more slots.
  Seitz_List list{};
  list[1] = quellin::identity_seitz();
  int next = 2;
  // The group grows from 1 to 2, 4, 12, 24 and then 48 elements, so the list is exactly full and
  // next is 49.
  for (const char* g : {"-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z", "-x,-y,-z"}) {
    Seitz_List source{};
    source[1] = op(g);
    // next is changed by the call, so its value before the call is passed separately.
    const int start = next;
    ASSERT_TRUE(quellin::Extend_Group_By_Generator(source, 1, list, next, start));
  }
  ASSERT_EQ(next, 49);
  Seitz_List source{};
  source[1] = op("x-y,x,z");
  const int start = next;
  EXPECT_FALSE(quellin::Extend_Group_By_Generator(source, 1, list, next, start));
}

// ------------------------------------------------ coset representatives

struct Coset_Run {
  std::string listing;
};

// Starts from fresh data and returns the listing only. The representatives, generators and counts
// stay in the program data, where the tests read them. The console is captured just to keep it out
// of the test output.
Coset_Run cosets_of(const std::string& text, bool gen_list, const std::string& std_symbol = "") {
  quellin::reset_quellin_data();
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
  quellin::Coset_Representatives(quellin::listing_unit, text, gen_list, std_symbol);
  return {listing.output()};
}

// Operators that differ only in their translation, as in a centred lattice, fall together in the
// set, so its size is the order of the point group.
std::set<Rotation> rotations_of_space_group() {
  std::set<Rotation> rotations;
  for (const cs::Seitz_Operator_Type& o : quellin::space_group.SymOp) rotations.insert(o.Rotation);
  return rotations;
}

TEST(QuellinCosetRepresentatives, OnePerOperationOfThePointGroupInCosetOrder) {
  struct Case {
    const char* symbol;
    int order;
  };
  for (const Case& c : {Case{"P 1", 1}, {"P -1", 2}, {"P 21/c", 4}, {"P n m a", 8}, {"P 4/m m m", 16},
                        {"R -3 m", 12}, {"P 6/m m m", 24}, {"F m -3 m", 48}, {"I a -3 d", 48}}) {
    cosets_of(c.symbol, false, c.symbol);
    ASSERT_EQ(quellin::gen_error, 0) << c.symbol;
    ASSERT_EQ(quellin::n_cosets, c.order) << c.symbol;
    // The rotations are exactly those of the space group's operators.
    std::set<Rotation> listed;
    for (int m = 1; m <= quellin::n_cosets; ++m) listed.insert(quellin::rotation_of(quellin::coset_seitz[m]));
    EXPECT_EQ(listed, rotations_of_space_group()) << c.symbol;
    // Coset order: after generator i the list begins with the group H_i the
    // first i generators close to, and the elements of H_i beyond H_(i-1)
    // stand as g^s h_j in slot s |H_(i-1)| + j.
    std::vector<Rotation> generators;
    // h is the order of the group before the current generator, starting with the identity alone.
    std::size_t h = 1;
    for (int i = 1; i <= quellin::n_sg_gen; ++i) {
      generators.push_back(quellin::rotation_of(quellin::sg_gen_seitz(i)));
      // The expected group is closed from the bare rotations by brute force and does not use the
      // extension under test.
      const std::set<Rotation> group = closure(generators);
      std::set<Rotation> prefix;
      for (std::size_t s = 1; s <= group.size(); ++s) prefix.insert(quellin::rotation_of(quellin::coset_seitz[s]));
      EXPECT_EQ(prefix, group) << c.symbol << " generator " << i;
      for (std::size_t slot = h + 1; slot <= group.size(); ++slot) {
        // Splits a slot into the first slot of its coset and a position within H. With h = 2, slot
        // 4 gives the representative 3 and j = 2, so slot 4 must equal slot 3 times slot 2.
        const std::size_t representative = ((slot - 1) / h) * h + 1;
        const std::size_t j = (slot - 1) % h + 1;
        EXPECT_EQ(quellin::coset_seitz[slot],
                  quellin::seitz_product(quellin::coset_seitz[representative], quellin::coset_seitz[j]))
            << c.symbol << " slot " << slot;
      }
      // If a generator adds nothing, the group still has h elements and the loop over the slots
      // does not run.
      h = group.size();
    }
    EXPECT_EQ(h, static_cast<std::size_t>(c.order)) << c.symbol;
  }
}

TEST(QuellinCosetRepresentatives, TheInversionIsTheLastGenerator) {
  // At the origin (code 2) it has no translation; off the origin (code 0) it
  // keeps the translation of the group's own inversion, in units of 1/24.
  cosets_of("P 21/c", false, "P 21/c");
  ASSERT_EQ(quellin::space_group.Centro_Code, 2);
  EXPECT_EQ(quellin::sg_gen_seitz(quellin::n_sg_gen), quellin::seitz_of({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {}));

  // The centre of this group lies at 1/4, 1/4, 1/4, so its inversion moves by 1/2 along each axis,
  // which is 12 in units of 1/24. The two twofold axes generate 4 elements and the inversion
  // doubles them to 8.
  const Coset_Run run = cosets_of("-x,-y,z; -x,y,-z; -x+1/2,-y+1/2,-z+1/2", true);
  ASSERT_EQ(quellin::space_group.Centro_Code, 0);
  ASSERT_EQ(quellin::n_sg_gen, 3);
  const Seitz_Matrix inversion = quellin::sg_gen_seitz(3);
  EXPECT_EQ(quellin::rotation_of(inversion), (Rotation{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(inversion[0][3], 12);
  EXPECT_EQ(inversion[1][3], 12);
  EXPECT_EQ(inversion[2][3], 12);
  EXPECT_EQ(quellin::n_cosets, 8);
  EXPECT_TRUE(tool_tests::has_line(run.listing, " => Number of generators of space group:   3"));
  EXPECT_TRUE(tool_tests::has_line(run.listing, " GEN(3): " + tlvr::text::pad_to("-x+1/2,-y+1/2,-z+1/2", 50)));
}

TEST(QuellinCosetRepresentatives, GeneratorListsAreCutAtTheirSemicolons) {
  struct Case {
    const char* list;
    std::vector<std::string> pieces;
  };
  for (const Case& c : {Case{"-x,y+1/2,-z", {"-x,y+1/2,-z"}}, {"-x,-y,z;  -x,y,-z", {"-x,-y,z", "-x,y,-z"}}}) {
    // The list is padded to 120 characters to imitate a text of fixed length; the blanks at its
    // end must not create another piece.
    cosets_of(tlvr::text::pad_to(c.list, 120), true);
    ASSERT_EQ(quellin::sg_gen_texts.size(), c.pieces.size()) << c.list;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(quellin::sg_gen_texts[i].size(), 30u);
      EXPECT_EQ(tlvr::text::trimmed(quellin::sg_gen_texts[i]), c.pieces[i]) << c.list;
    }
  }
}

TEST(QuellinCosetRepresentatives, TheListingOfP1) {
  const Coset_Run run = cosets_of("P 1", false, "P 1");
  EXPECT_EQ(quellin::n_cosets, 1);
  const std::vector<std::string> lines = tool_tests::lines_of(run.listing);
  const auto head = std::find(lines.begin(), lines.end(),
                              "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: P 1");
  ASSERT_NE(head, lines.end()) << run.listing;
  // Makes sure that the five lines after the heading exist before they are read through the
  // iterator.
  ASSERT_GE(lines.end() - head, 6);
  EXPECT_EQ(head[1], "");
  EXPECT_EQ(head[2], "  Num          Symmetry-Element                  Eqv. Positions ");
  EXPECT_EQ(head[3], " -------------------------------------------------------------- ");
  // The number takes three columns between the brackets. The symbol "1" is padded to 40
  // characters, hence the 39 blanks before the position.
  EXPECT_EQ(head[4], " (  1)   1" + std::string(39, ' ') + "x,y,z");
  EXPECT_EQ(head[5], "");
}

}  // namespace
