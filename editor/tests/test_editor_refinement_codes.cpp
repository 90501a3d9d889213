// Refinement-code cells: the engine's codeword rule, the states of codewords
// over the model, the cells that show them and the clicks on their boxes.
#include <cmath>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "morvet_refinement_codes.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorCodes = Editor_Test;

// A colour holds red in its lowest byte and blue in its third, so 255 * 65536 is pure blue. In the
// atom grid red marks a codeword whose number is shared, blue one refined alone, and black a fixed
// value.
constexpr int red = 255, blue = 255 * 65536, black = 0;

// A codeword packs a parameter number and a multiplier as 10 * number + |multiplier|, and the
// whole takes the multiplier's sign: number 3 with -0.5 gives -(30 + 0.5) = -30.5.
TEST_F(EditorCodes, TheCodewordRuleIsTheEnginesAndComposingASplitGivesTheCodewordBack) {
  EXPECT_FLOAT_EQ(ed::Make_Codeword(3, -0.5f), -30.5f);
  EXPECT_FLOAT_EQ(ed::Make_Codeword(2, 0.0f), 20.0f) << "a multiplier of 0 counts as positive";
  struct Case {
    float codeword;
    int number;
    float multiplier;
  };
  // The split takes the tens of the absolute value as the number and the rest, with the codeword's
  // sign, as the multiplier. So 19.6 is number 1 with 9.6, not number 2 with -0.4, and anything
  // below 10 in size has number 0.
  for (const Case& c : {Case{-30.5f, 3, -0.5f}, Case{21.0f, 2, 1.0f}, Case{21.5f, 2, 1.5f}, Case{19.6f, 1, 9.6f},
                        Case{-21.5f, 2, -1.5f}, Case{1.0f, 0, 1.0f}, Case{0.0f, 0, 0.0f}}) {
    const ed::Codeword_Parts parts = ed::Split_Codeword(c.codeword);
    EXPECT_EQ(parts.number, c.number) << c.codeword;
    EXPECT_NEAR(parts.multiplier, c.multiplier, 1e-5f) << c.codeword;
  }
  // 995.25 splits into 99 and 5.25. Floats near 1000 lie about 6e-5 apart, so the tolerance of
  // 1e-4 allows one rounding step and no more.
  for (float c : {-30.5f, 21.0f, 21.5f, 19.6f, 9.99f, 129.5f, -1.0f, 11.0f, 995.25f})
    EXPECT_NEAR(ed::Make_Codeword(ed::Split_Codeword(c).number, ed::Split_Codeword(c).multiplier), c, 1e-4f) << c;
}

TEST_F(EditorCodes, StatesAndSharingCountsOverTheModel) {
  std::vector<Phase_Spec> phases = two_phases();
  // 41 is number 4 and 51 is number 5, both with multiplier 1, so the two x codewords start out
  // unshared.
  phases[0].atoms[0].cx = 41.0f;
  phases[0].atoms[1].cx = 51.0f;
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // The count is of the other carriers: 0 means alone, and -1 means there is no number to count,
  // either because it is 0 or because the model lacks it.
  EXPECT_EQ(ed::Count_Shared_Codewords(41.0f), 0) << "a number nobody else carries";
  EXPECT_EQ(ed::Count_Shared_Codewords(1.0f), -1);
  EXPECT_EQ(ed::Count_Shared_Codewords(0.0f), -1);
  EXPECT_EQ(ed::Count_Shared_Codewords(5.0f), -1) << "number 0";
  EXPECT_EQ(ed::Count_Shared_Codewords(91.0f), -1) << "a number nobody carries";
  struct Case {
    float codeword;
    const char* state;
  };
  // Values within a small tolerance of 0 count as fixed. 5.0 has number 0 and a sharing count of
  // -1, yet it is refined, so -1 must not be read as fixed.
  for (const Case& c : {Case{0.0f, "fixed"}, Case{1.0f, "refin"}, Case{-1.0f, "refin"}, Case{0.0005f, "fixed"},
                        Case{1.0008f, "refin"}, Case{41.0f, "refin"}, Case{5.0f, "refin"}})
    EXPECT_EQ(ed::Codeword_State(c.codeword), c.state) << c.codeword;
  // Two x coordinates sharing number 4 are constrained.
  en::Atom_Parameters.Atom_Code(2, 1) = 41.0f;
  // The count follows the model as it stands, without reading the file again: atom 2 moved from
  // number 5 to 4, so 41 now has one other carrier.
  EXPECT_EQ(ed::Codeword_State(41.0f), "refco");
  EXPECT_EQ(ed::Count_Shared_Codewords(41.0f), 1);
}

// The atom grid shows the states by colour and box, and a reload follows
// the model: refco while two x share their number, refin after one is fixed.
TEST_F(EditorCodes, TheAtomGridShowsStatesByColourAndBox) {
  std::vector<Phase_Spec> phases = two_phases();
  phases[0].atoms[0].cx = 41.0f;
  phases[0].atoms[1].cx = 41.0f;
  // A bare 1 asks for refinement without giving a number. The reader assigns the next one, 5 after
  // the 4 used above, and the model then holds 51.
  phases[0].atoms[1].cb = 1.0f;
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::user_step([] {
    // Cells are given as column, then row, with the atom as the row. Parameter p has its value,
    // which carries the colour, in column 2p + 1 and its box in column 2p + 2: x in 3 and 4, y in
    // 5 and 6, the fourth in 9 and 10.
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 3, 1), red);
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 3, 2), red);
    EXPECT_EQ(drv::grid_cell_text(ed::atoms_dialog, 1353, 4, 1), "1");
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 5, 1), black);
    EXPECT_EQ(drv::grid_cell_text(ed::atoms_dialog, 1353, 6, 1), "0");
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 9, 2), blue) << "numbered by the reader, alone";
    EXPECT_EQ(drv::grid_cell_text(ed::atoms_dialog, 1353, 3, 1), "0.10000");
    drv::click_cell_check(ed::atoms_dialog, 1353, 4, 2);  // x of atom 2 off
    drv::push_button(ed::atoms_dialog, 1);
  });
  // The step queued above runs while this dialog is open, so it has to be queued before the call.
  ed::Nuclear_Atoms_Dialog(1);
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Code(2, 1), 0.0f) << "a cleared 41.0 stores 0";
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Code(1, 1), 41.0f) << "a checked 41.0 is kept";
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Code(2, 4), 51.0f) << "the reader numbered the 1 of the file";
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 3, 1), blue) << "alone with its number now";
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 3, 2), black);
    drv::push_button(ed::atoms_dialog, 2);
  });
  ed::Nuclear_Atoms_Dialog(1);
}

TEST_F(EditorCodes, ClicksOnBoxesFollowTheWorkingCodewordAndOkTurnsBoxesIntoCodewords) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::user_step([] {
    gk::WDialogSelect(ed::atoms_dialog);
    // Starting from an empty cell lets the empty state below prove that neither call touched it.
    ed::Working_Cell = {};
    // A move between two cells and a click on a value column do nothing.
    ed::Refine_Code_Get(1353, {4, 1}, {6, 1}, 2, "(f10.5)");
    EXPECT_EQ(ed::Working_Cell.state, "");
    ed::Refine_Code_Get(1353, {3, 1}, {3, 1}, 2, "(f10.5)");
    EXPECT_EQ(ed::Working_Cell.state, "");
    // Checking a box whose working codeword is 0 gives "refin", unchecking
    // "fixed", checking again "refin".
    drv::click_cell_check(ed::atoms_dialog, 1353, 6, 1);
  });
  // The click ends the previous step and its effect is checked in this one, after the dialog has
  // had its turn to handle it.
  drv::user_step([] {
    EXPECT_EQ(ed::Working_Cell.state, "refin");
    EXPECT_FLOAT_EQ(ed::Working_Cell.codeword, 1.0f);
    EXPECT_FLOAT_EQ(ed::Working_Cell.value, 0.2f);
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 5, 1), blue);
    drv::click_cell_check(ed::atoms_dialog, 1353, 6, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(ed::Working_Cell.state, "fixed");
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 5, 1), black);
    // This third click leaves the box checked, so that OK has a new codeword to store.
    drv::click_cell_check(ed::atoms_dialog, 1353, 6, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(ed::Working_Cell.state, "refin");
    drv::push_button(ed::atoms_dialog, 1);
  });
  ed::Nuclear_Atoms_Dialog(1);
  // The stored 1 still has number 0, since OK, unlike the reader, assigns no number.
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Code(1, 2), 1.0f) << "a newly checked value stores 1";
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Code(1, 1), 0.0f);
}

}  // namespace
