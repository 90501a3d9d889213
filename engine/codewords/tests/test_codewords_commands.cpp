// Constraint commands of a phase: the codewords that title and COMMANDS
// lines produce on a small phase of three atoms (Fe1, O1, Fe2), the DLIM
// limits, the SAME pairs, and the warnings of damaged commands.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;

struct Atom {
  // The default nt lets entries such as {"Fe1", "Fe"} leave it out; the anisotropic test sets it
  // to 2.
  std::string label, type;
  int nt = 0;
};

// One phase of the given atoms (all codewords 0, B 0.3) with its title and
// command lines.
void phase_with(const std::string& title, const std::vector<std::string>& lines, const std::vector<Atom>& atoms) {
  // The limits are set before the arrays are allocated, and the reset comes before any field is
  // filled, so that it cannot wipe the phase set up below.
  Dimension_Limits = {2, 40, 30, 500, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  Run_Flags.Aut = true;
  at1(Phase_Flags, 1).Nat = static_cast<int>(atoms.size());
  Phase_Commands_Type& c = at1(Phase_Commands, 1);
  c.Phase_Name = title;
  c.Command_Lines = lines;
  c.Command_Count = static_cast<int>(lines.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    // Engine arrays count from 1 while the vector counts from 0, so atoms[0] becomes atom 1.
    const int a = static_cast<int>(i) + 1;
    at1(Atom_Parameters.Atom_Label, a) = atoms[i].label;
    at1(Atom_Parameters.Atom_Type, a) = atoms[i].type;
    at1(Atom_Parameters.N_t, a) = atoms[i].nt;
    Atom_Parameters.Atom_Value(a, 4) = 0.3f;
  }
}

// The codewords of x, y, z, B and b11 of an atom after the requests.
std::array<float, 5> codes_of(int atom) {
  const auto& A = Atom_Parameters;
  return {A.Atom_Code(atom, 1), A.Atom_Code(atom, 2), A.Atom_Code(atom, 3), A.Atom_Code(atom, 4),
          A.Atom_Code(atom, 13)};
}

// lcode is passed by reference and carries on from atom to atom, so the atom order decides the
// numbers: starting at 10, varied B values of three atoms get 11, 12 and 13. For each atom the
// vary-b step runs before the atom requests.
void apply_all(const Constraint_Requests& r, int atoms, int& lcode) {
  for (int a = 1; a <= atoms; ++a) {
    Apply_Vary_B_Requests(r, a, lcode);
    Apply_Atom_Requests(r, a);
  }
}

// Fe1 and Fe2 share a type but not a label, which shows whether a command selects by type (FIX_,
// SAME) or by label (xyz_, b_).
const std::vector<Atom> three = {{"Fe1", "Fe"}, {"O1", "O"}, {"Fe2", "Fe"}};

// A B codeword is ten times the parameter number plus the multiplier: number 11 with multiplier 1
// gives 111. The x, y and z codes here hold the multiplier alone, 1 or 0.5, and use no number.
// Empty braces for codes mean all zeros.
struct Command_Case {
  const char* what;
  std::string title;
  std::vector<std::string> lines;
  std::array<std::array<float, 5>, 3> codes;  // x y z B b11 of Fe1, O1, Fe2
  int lcode_after;                            // starting from 10
};

TEST(ConstraintCommands, TitleAndCommandLinesGiveTheirCodewords) {
  const float h = 0.5f;
  // In the xyz_Fe1b case no atom has that label, so x, y and z stay 0, yet its b frees B of all
  // three atoms. In the case where FIX wins, B of Fe2 ends at 0 but lcode still reaches 13: a
  // fixed B uses up its number.
  const std::vector<Command_Case> cases = {
      {"VARY xyz with a multiplier", "", {"VARY xyz 0.5"}, {{{h, h, h, 0, 0}, {h, h, h, 0, 0}, {h, h, h, 0, 0}}}, 10},
      {"xyz_ label first, then xyz alone",
       "",
       {"VARY xyz_Fe1 xyz"},
       {{{1, 1, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
       10},
      {"x_, y_ and z_ labels", "", {"VARY x_O1 y_Fe2 z_Fe1"}, {{{0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}}, 10},
      {"a lower-case b inside a label sets vary-b",
       "",
       {"VARY xyz_Fe1b"},
       {{{0, 0, 0, 111, 0}, {0, 0, 0, 121, 0}, {0, 0, 0, 131, 0}}},
       13},
      {"b_ list only", "", {"VARY b_O1"}, {{{0, 0, 0, 0, 0}, {0, 0, 0, 111, 0}, {0, 0, 0, 0, 0}}}, 11},
      {"title VARY xyz b with FIX cell",
       "Fe2O3 VARY xyz b FIX cell",
       {},
       {{{1, 1, 1, 111, 0}, {1, 1, 1, 121, 0}, {1, 1, 1, 131, 0}}},
       13},
      {"title FIX before VARY: the VARY part is empty", "Fe2O3 FIX xyz VARY b", {}, {}, 10},
      {"FIX before VARY in the lines: FIX wins",
       "",
       {"FIX xyz_Fe1 b_Fe2", "VARY xyz b"},
       {{{0, 0, 0, 111, 0}, {1, 1, 1, 121, 0}, {1, 1, 1, 0, 0}}},
       13},
      {"two FIX_ lines: the second one holds",
       "VARY xyz",
       {"FIX_   Fe", "FIX_   O"},
       {{{1, 1, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}}},
       10},
      {"FIX xyz_ list entries are not FIX xyz", "VARY xyz", {"FIX xyz_O1"},
       {{{1, 1, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}}}, 10},
      {"lines with other keywords are passed over", "", {"CONTENT Fe 4 O 6", "vary xyz"}, {}, 10},
  };
  for (const Command_Case& c : cases) {
    // The state object is built anew for each case, before phase_with overwrites the engine's
    // globals.
    Engine_Test_State state;
    phase_with(c.title, c.lines, three);
    int lcode = 10;
    const Constraint_Requests r = Read_Constraint_Commands(1, lcode);
    apply_all(r, 3, lcode);
    // Exact comparison is sound here, since small whole numbers and 0.5 have exact float values.
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(codes_of(a), c.codes[a - 1]) << c.what << ", atom " << a;
    EXPECT_EQ(lcode, c.lcode_after) << c.what;
  }
}

TEST(ConstraintCommands, SixCharacterLabelsAndAnisotropicAtoms) {
  Engine_Test_State state;
  // A seventh character is cut off; a label one character short is another.
  phase_with("", {"VARY xyz_Fe1acdX b_Fe1acd"}, {{"Fe1acd", "Fe", 2}, {"Fe1ac", "Fe", 0}});
  int lcode = 0;
  // Both calls take lcode by reference, so apply_all continues from whatever count the reading
  // left, whichever argument is evaluated first.
  apply_all(Read_Constraint_Commands(1, lcode), 2, lcode);
  EXPECT_EQ(codes_of(1), (std::array<float, 5>{1, 1, 1, 0, 11}));
  // With nt 2 the b request goes to columns 13 to 18 and column 4 stays 0. The numbers run from 1
  // to 6, so column 14 holds 21 and column 18 holds 61.
  for (int k = 14; k <= 18; ++k) EXPECT_EQ(Atom_Parameters.Atom_Code(1, k), 10.0f * (k - 12) + 1.0f);
  EXPECT_EQ(codes_of(2), (std::array<float, 5>{}));
  EXPECT_EQ(lcode, 6);
}

TEST(ConstraintCommands, SamePairsTieBAndRewriteTheirLine) {
  Engine_Test_State state;
  phase_with("", {"SAME     Fe -0.5 O 0.8 Mn"}, three);
  int lcode = 7;
  const Constraint_Requests r = Read_Constraint_Commands(1, lcode);
  // The numbers are given out while reading, one per pair: 8 for Fe and 9 for O.
  EXPECT_EQ(lcode, 9);  // two pairs; the odd word has no partner
  apply_all(r, 3, lcode);
  // Both Fe atoms get 8 * 10 + 1 = 81, and this shared codeword ties their B values together.
  EXPECT_EQ(Atom_Parameters.Atom_Code(1, 4), 81.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Code(3, 4), 81.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Code(2, 4), 91.0f);
  // The negative number after Fe replaces the starting B of 0.3 by its absolute value, while the
  // positive one after O leaves B alone. In the stored line a blank takes the place of the minus
  // sign, so the line keeps its length.
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 4), 0.5f);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 4), 0.3f);
  EXPECT_EQ(at1(at1(Phase_Commands, 1).Command_Lines, 1), "SAME     Fe  0.5 O 0.8 Mn");
}

TEST(ConstraintCommands, DlimSetsTheLimitOrWarns) {
  Engine_Test_State state;
  phase_with("Phase DLIM 2 1.25 DLIM 1 0.8", {"DLIM x y", "DLIM 81 1.0", "DLIM 1 0.9 DLIM 0 2.0"}, three);
  Apply_Dlim_Requests(1, at1(Phase_Commands, 1).Phase_Name, false);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 2).dlim, 1.25f);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).dlim, 0.8f);
  // Clearing drops what the title pass recorded, so the indices below count only messages from the
  // command lines.
  Recorded_Messages.screen.clear();
  int lcode = 0;
  Read_Constraint_Commands(1, lcode);
  // The 0.9 replaces the 0.8 from the title and holds even though the second DLIM on the same line
  // is refused.
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).dlim, 0.9f);
  const std::vector<std::string>& s = Recorded_Messages.screen;
  // Three refused requests with two messages each and one accepted request with a single message
  // make 7. The assertion also stops the test before a short list is indexed.
  ASSERT_EQ(s.size(), 7u);
  for (int i : {1, 3, 6}) EXPECT_EQ(s[static_cast<std::size_t>(i)], " => W A R N I N G: Dlim not applied!") << i;
  EXPECT_EQ(s[4].substr(0, 30), " => Values of n_pat and dlim: ");
}

TEST(ConstraintCommands, OverfullListsKeepWhatFitsAndWarn) {
  Engine_Test_State state;
  // Both lists are two entries too long: 50 labels against 48 kept, and 12 types against 10 kept.
  std::string labels = "VARY";
  for (int i = 1; i <= 50; ++i) labels += " x_A" + std::to_string(i);
  std::string types = "FIX_   ";
  for (int i = 1; i <= 12; ++i) types += " T" + std::to_string(i);
  phase_with("", {labels, types}, three);
  int lcode = 0;
  const Constraint_Requests r = Read_Constraint_Commands(1, lcode);
  EXPECT_EQ(r.vary.x.size(), 48u);
  EXPECT_EQ(r.vary.x.back(), "A48");
  EXPECT_EQ(r.fix_types.size(), 10u);
  EXPECT_EQ(r.fix_types.back(), "T10");
  // Each list warns once, not once per dropped entry, and the warnings follow the order of the
  // lines.
  ASSERT_EQ(Recorded_Messages.screen.size(), 2u);
  EXPECT_NE(Recorded_Messages.screen[0].find("48 labels after \"x_\""), std::string::npos);
  EXPECT_NE(Recorded_Messages.screen[1].find("Dimension of DIRE exceeded"), std::string::npos);
}

}  // namespace
