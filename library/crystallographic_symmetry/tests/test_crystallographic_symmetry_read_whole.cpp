// Symbols read whole or refused, and operator lists read as whole lists:
// every symbol of the table with a word, a remark or a "!" appended; every
// operator list of the table with one operator damaged in its translation
// and in its rotation, and with one operator left out.
#include <gtest/gtest.h>

#include <algorithm>  // none_of
#include <string>
#include <vector>

#include "appended_symbols.h"
#include "space_groups.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_symmetry_tables.h"

using namespace tlvr::crystallographic_symmetry;
using tlvr::test_support::appended_symbols;
using tlvr::test_support::operator_texts;

namespace {

// The group builder has no remarks: a text with a word, a remark or a "!"
// after a symbol is refused, unless the whole text is itself a symbol of the
// table, which it then builds.
TEST(SymbolsReadWhole, EverySymbolOfTheTableWithAWordAppendedIsRefused) {
  int refused = 0;
  for (const auto& c : appended_symbols()) {
    Group_Symmetry_Type g;
    set_spacegroup(c.text, g);
    if (c.whole_is_a_symbol) {
      EXPECT_FALSE(symm_error) << c.text << ": " << symm_error_text;
      continue;
    }
    EXPECT_TRUE(symm_error) << "'" << c.text << "' read as " << g.Hall_Symbol;
    EXPECT_EQ(g.Multiplicity, 0) << c.text;
    refused += symm_error ? 1 : 0;
  }
  EXPECT_GT(refused, 6000);
}

// The cases of the Hall decoder: the inversion's translation is the letters
// of its own word, and a word after an inversion off the origin is refused
// with the word named; an origin shift may follow it.
TEST(SymbolsReadWhole, TheInversionOfAHallSymbolIsItsWordAlone) {
  struct Case {
    std::string hall;
    std::string message;  // "" when the symbol builds
  };
  const std::vector<Case> cases = {
      {"P -1 remark", "no space-group symbol has the character 'k'"},
      {"P -1 dark", "no space-group symbol has the character 'k'"},
      {"C -1 d", "an element is no rotation 1, 2, 3, 4 or 6"},
      {"P 2 2 -1n a", "as a Hall symbol only an origin shift may follow -1N, not 'A'"},
      {"P -1n d", "as a Hall symbol only an origin shift may follow -1N, not 'D'"},
      {"P -1nx", "the character 'X' is not understood"},
      {"P -1 ! triclinic", "no space-group symbol has the characters '!tl'"},
      {"P 2 2 -1n", ""},
      {"P 2 2 -1n (1 0 0)", ""},
      {"P -1n", ""},
  };
  for (const Case& c : cases) {
    Group_Symmetry_Type g;
    set_spacegroup(c.hall, g);
    if (c.message.empty()) {
      EXPECT_FALSE(symm_error) << c.hall << ": " << symm_error_text;
      continue;
    }
    EXPECT_TRUE(symm_error) << c.hall;
    EXPECT_NE(symm_error_text.find(c.message), std::string::npos) << c.hall << ": " << symm_error_text;
  }
  // The inversion of P 2 2 -1n lies at (1/4,1/4,1/4), its letters alone.
  Group_Symmetry_Type g;
  set_spacegroup("P 2 2 -1n", g);
  EXPECT_EQ(operator_texts(g).count("-x+1/2,-y+1/2,-z+1/2"), 1u);
}


// The operator with a third of c added to its translation.
std::string translation_damaged(const std::string& op) {
  const std::size_t comma = op.rfind(',');
  return op.substr(0, comma + 1) + op.substr(comma + 1) + "+1/3";
}

// The operator with the sign of the first letter of its last component
// turned (-z for z, z+1/2 for -z+1/2).
std::string rotation_damaged(const std::string& op) {
  const std::size_t comma = op.rfind(',');
  std::string last = op.substr(comma + 1);
  const std::size_t letter = last.find_first_of("xyz");
  if (letter > 0 && last[letter - 1] == '-')
    last.erase(letter - 1, 1);
  else if (letter > 0 && last[letter - 1] == '+')
    last[letter - 1] = '-';
  else
    last.insert(letter, "-");
  return op.substr(0, comma + 1) + last;
}

// Every operator list of the table, one operator damaged in its
// translation and once in its rotation: a list whose damaged form is itself
// no group's whole list is refused naming the operator damaged (the group of
// the table deciding between operators that tie), and the group is left
// empty.
TEST(OperatorLists, EveryListOfTheTableWithADamagedOperatorIsRefusedNamingIt) {
  if (tlvr::symmetry_tables::spgr_info.empty()) tlvr::symmetry_tables::set_spgr_info();
  int refused = 0, whole = 0;
  for (const auto& row : tlvr::symmetry_tables::spgr_info) {
    const std::string hall(tlvr::text::stripped(row.hall_symbol));
    const std::vector<std::string> ops = tlvr::test_support::whole_operator_list(hall);
    ASSERT_FALSE(ops.empty()) << hall;
    Group_Symmetry_Type named;
    set_spacegroup(hall, named, {}, std::nullopt, "HAL");
    for (const bool in_translation : {true, false}) {
      // The operator damaged: one from the middle of the list on, whose
      // damaged rotation is none of the group's (a sign turned in a group
      // of mirrors gives one of its own operators, of which the list then
      // misses one).
      std::size_t k = ops.size() / 2;
      bool found = in_translation;
      for (std::size_t step = 0; step < ops.size() && !found; ++step) {
        k = (ops.size() / 2 + step) % ops.size();
        Mat3<int> r{};
        read_xsym(rotation_damaged(ops[k]), 1, r);
        found = std::none_of(named.SymOp.begin(), named.SymOp.end(),
                             [&](const Seitz_Operator_Type& op) { return op.Rotation == r; });
      }
      // A group that holds every rotation a sign makes (m -3 m) has the
      // rotation of its middle operator sheared instead (z+x for z), which
      // is no crystallographic rotation.
      if (!found) k = ops.size() / 2;
      std::vector<std::string> damaged = ops;
      damaged[k] = in_translation ? translation_damaged(ops[k]) : found ? rotation_damaged(ops[k]) : ops[k] + "+x";
      Group_Symmetry_Type g;
      Listed_Group_Completion completion;
      set_spacegroup_from_list(damaged, g, completion, &named);
      // A damaged operator may give another group's whole list (x,y,z and
      // x,y,-z+1/3 are a mirror of P m), or one of the group's own operators
      // (the list then misses the one it replaced); it is then no damage to
      // find.
      if (!symm_error && (completion.added.empty() || operator_texts(g) == operator_texts(named))) {
        ++whole;
        continue;
      }
      ASSERT_TRUE(symm_error) << hall << ": " << damaged[k];
      EXPECT_EQ(g.Multiplicity, 0) << hall;
      ++refused;
      // An operator that is none is refused as the closure refuses it (the
      // readers of files name it and its line).
      bool operator_read = false;
      check_generator(damaged[k], operator_read);
      if (!operator_read) continue;
      set_spacegroup_from_list(damaged, g, completion, &named);
      EXPECT_EQ(completion.refused_operator, static_cast<int>(k) + 1)
          << hall << " " << damaged[k] << ": " << symm_error_text;
      EXPECT_NE(symm_error_text.find("The operator '" + damaged[k] + "'"), std::string::npos) << symm_error_text;
    }
  }
  // The lists of two operators (P 2, P m, P -1 and their centred kin) make
  // another group's whole list.
  EXPECT_LT(whole, 60);
  EXPECT_EQ(refused + whole, 2 * 612);
}

// The published case: P 21 21 21 whose fourth operator has a third of c in
// place of nothing. The list closes only into a group of 12 operators with
// the centring (0,0,1/3); refused naming the operator and what it adds, in
// the rotation alike.
TEST(OperatorLists, DamagedOperatorsOfP212121) {
  const std::vector<std::string> translation = {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z+1/3"};
  Group_Symmetry_Type named, g;
  set_spacegroup("P 21 21 21", named);
  Listed_Group_Completion completion;
  set_spacegroup_from_list(translation, g, completion, &named);
  EXPECT_EQ(symm_error_text,
            " The operator 'x+1/2,-y+1/2,-z+1/3' (4 of the list) closes the list into a group of 12 operators, of "
            "which the list holds 4: it adds the translation (0,0,1/3)");
  EXPECT_EQ(completion.refused_operator, 4);
  const std::vector<std::string> rotation = {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,z"};
  set_spacegroup_from_list(rotation, g, completion, &named);
  EXPECT_EQ(symm_error_text,
            " The operator 'x+1/2,-y+1/2,z' (4 of the list) closes the list into a group of 8 operators, of which "
            "the list holds 4: it adds 4 rotations the others do not give");
  // Without a group named, of the two-folds that tie the latest is named.
  set_spacegroup_from_list(translation, g, completion);
  EXPECT_EQ(completion.refused_operator, 4);
  // An operator that is none is refused as the closure refuses it.
  set_spacegroup_from_list(std::vector<std::string>{"x,y,z", "-x,2y,-z"}, g, completion);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(completion.refused_operator, 0);
  EXPECT_NE(symm_error_text.find("determinant"), std::string::npos) << symm_error_text;
}

// A list of more than half of its group's operators is that group's list
// with operators missing: completed, each added operator named. Every list
// of the table with one operator left out (of at least three).
TEST(OperatorLists, AListMissingAnOperatorIsCompletedNamingWhatWasAdded) {
  if (tlvr::symmetry_tables::spgr_info.empty()) tlvr::symmetry_tables::set_spgr_info();
  for (const auto& row : tlvr::symmetry_tables::spgr_info) {
    const std::string hall(tlvr::text::stripped(row.hall_symbol));
    std::vector<std::string> ops = tlvr::test_support::whole_operator_list(hall);
    if (ops.size() < 3) continue;
    const std::string left_out = ops[ops.size() / 2];
    ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(ops.size() / 2));
    Group_Symmetry_Type g;
    Listed_Group_Completion completion;
    set_spacegroup_from_list(ops, g, completion);
    ASSERT_FALSE(symm_error) << hall << ": " << symm_error_text;
    EXPECT_EQ(operator_texts(g), operator_texts(tlvr::test_support::group_of_hall(hall))) << hall;
    // The operator left out is added, unless the centring or the inversion
    // the list gives stands for it (-x,-y,-z and -x,-y+1/2,-z+1/2 give
    // x,y+1/2,z+1/2 of A -1).
    if (!completion.added.empty()) {
      EXPECT_EQ(completion.added, std::vector<std::string>{left_out}) << hall;
    }
    EXPECT_EQ(completion.held + static_cast<int>(completion.added.size()), g.Multiplicity) << hall;
  }
  // Half of a group's list is refused: it might be a smaller group's whole
  // list with one operator damaged.
  Group_Symmetry_Type g;
  Listed_Group_Completion completion;
  set_spacegroup_from_list(std::vector<std::string>{"x,y,z", "-x,-y,z"}, g, completion);
  EXPECT_FALSE(symm_error) << symm_error_text;
  set_spacegroup_from_list(std::vector<std::string>{"x,y,z", "-y,x,z"}, g, completion);
  EXPECT_TRUE(symm_error);
  EXPECT_EQ(completion.refused_operator, 2);
}

}  // namespace
