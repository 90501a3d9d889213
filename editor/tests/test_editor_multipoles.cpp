// The multipole grid of the nuclear atom dialog: the records of the SASH
// atoms, shown three rows an atom, laid out again when an atom becomes one,
// read back on OK, and written and read back by the engine with the records
// numbered over all phases.
#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorMultipoles = Editor_Test;

// Grid 1355 of this dialog is the multipole grid. Cell calls take the column before the row, so
// (7, 3) is column 7 of row 3, and grid_size()[0] counts rows.
constexpr int atoms = ed::atoms_dialog;

// Atom 1 of phase 1 a cubic SASH atom (2 terms), atom 1 of phase 2 a
// spherical one (3 terms): records 1 and 2.
void sash_model() {
  en::Atom_Parameters_Type& A = en::Atom_Parameters;
  // The first atom of each phase: atom slots run on over the phases, so phase 2 starts one past
  // the atoms before it.
  const int slots[] = {1, ed::Atoms_Before(2) + 1};
  for (int k = 0; k < 2; ++k) {
    const int s = slots[k];
    tlvr::at1(A.Atom_Type, s) = "SASH";
    tlvr::at1(A.N_t, s) = 4;
    // Spc is the one-based place of the atom's record in Sash_Records, so these numbers must match
    // the order of the list set at the end.
    tlvr::at1(A.Spc, s) = k + 1;
    // Parameters 19 to 32 get 0.1 to 1.4, a different value for each.
    for (int p = 19; p <= 32; ++p) A.Atom_Value(s, p) = 0.1f * static_cast<float>(p - 18);
  }
  en::Sash_Record_Type cubic;
  cubic.Sash_Type = "klj";
  cubic.N_Terms = 2;
  cubic.Terms[0] = {4, 1, 0};
  cubic.Terms[1] = {6, 2, 0};
  cubic.Frame = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  en::Sash_Record_Type spherical;
  spherical.Sash_Type = "ylmp";
  spherical.N_Terms = 3;
  spherical.Terms[0] = {2, 0, 1};
  spherical.Terms[1] = {4, 1, 1};
  spherical.Terms[2] = {4, 2, -1};
  spherical.Frame = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  en::Sash_Records = {cubic, spherical};
}

// The same grid is shown for phase 1 and then for phase 2, each dialog closed with OK, so that
// both records pass through the grid before the comparison and the round trip through the file.
TEST_F(EditorMultipoles, RecordsShowTheirIndicesAndReadOnlyCellsAndAreReadBackByTheEngine) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  sash_model();
  const std::vector<en::Sash_Record_Type> records = en::Sash_Records;
  // Steps are queued before the dialog is called and run while it is open; the button pushed at
  // the end of the step closes it.
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(atoms, 1355), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_size(atoms, 1355)[0], 3);
    EXPECT_EQ(drv::grid_row_label(atoms, 1355, 1), "Atom #  1");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 1, 1), "Cubic");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 7, 1), "l");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 7, 2), "j");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 7, 3), "") << "no third row of a cubic record";
    EXPECT_EQ(drv::grid_cell_state(atoms, 1355, 8, 3), gk::FieldReadOnly);
    // Column 7 names the index of each row and the terms follow from column 8, so column 9 of row
    // 2 is the j of term 2, {6, 2, 0}.
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 9, 2), "2");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 6, 1), "2");
    drv::push_button(atoms, 1);
  });
  ed::Nuclear_Atoms_Dialog(1);
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 1, 1), "Spherical");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 7, 3), "m");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 10, 3), "-1");
    // Three terms fill columns 8 to 10; the columns after them take no input.
    for (int c = 11; c <= 19; ++c) EXPECT_EQ(drv::grid_cell_state(atoms, 1355, c, 1), gk::FieldReadOnly) << c;
    EXPECT_EQ(drv::grid_cell_state(atoms, 1355, 10, 1), gk::FieldEnabled);
    // The number of terms is typed in the first of an atom's three rows only.
    EXPECT_EQ(drv::grid_cell_state(atoms, 1355, 6, 2), gk::FieldReadOnly);
    drv::push_button(atoms, 1);
  });
  ed::Nuclear_Atoms_Dialog(2);
  EXPECT_EQ(en::Sash_Records, records) << "OK without a change";
  // Written and read back: each SASH atom with its own record.
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  ASSERT_EQ(en::Sash_Records.size(), 2u);
  EXPECT_EQ(en::Sash_Records[0].Sash_Type, "klj");
  EXPECT_EQ(en::Sash_Records[0].Terms[1], (std::array<int, 3>{6, 2, 0}));
  EXPECT_EQ(en::Sash_Records[1].Sash_Type, "ylmp");
  EXPECT_EQ(en::Sash_Records[1].Terms[2], (std::array<int, 3>{4, 2, -1}));
  // Still 2 and not 1: the numbering does not start again with each phase.
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.Spc, ed::Atoms_Before(2) + 1), 2);
}

TEST_F(EditorMultipoles, AnAtomTypedSashGetsThreeRowsThatMustBeFilled) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  sash_model();
  // Atom 2 of phase 1: a special form factor, typed SASH now.
  tlvr::at1(en::Atom_Parameters.N_t, 2) = 4;
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(atoms, 1355)[0], 3);
    drv::edit_cell(atoms, 1353, 2, 2, "SASH");
  });
  // The grid grows from 3 rows to 6 once the type is entered, so its new layout is looked at in a
  // step of its own; atom 2 owns rows 4 to 6.
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(atoms, 1355)[0], 6);
    EXPECT_EQ(drv::grid_row_label(atoms, 1355, 4), "Atom #  2");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1355, 3, 4), "") << "empty rows";
    drv::push_button(atoms, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(atoms));
    EXPECT_EQ(drv::prompts().back().message, "j=1 of row 1 of the frame of atom 2 (O1) of phase 1 must be a number: nothing typed");
    EXPECT_EQ(en::Sash_Records.size(), 2u) << "nothing stored";
    drv::choose_cell_entry(atoms, 1355, 1, 4, 1);
    // Writes the unit matrix into columns 3 to 5: at row 4, c - 2 == r - 3 holds for column 3
    // only, which gives 1 0 0.
    for (int r = 4; r <= 6; ++r)
      for (int c = 3; c <= 5; ++c) drv::edit_cell(atoms, 1355, c, r, c - 2 == r - 3 ? "1" : "0");
    drv::edit_cell(atoms, 1355, 6, 4, "1");
  });
  // With one term, column 8 is the only one to fill; read downwards, 2, 0, 1 becomes Terms[0].
  drv::user_step([] {
    drv::edit_cell(atoms, 1355, 8, 4, "2");
    drv::edit_cell(atoms, 1355, 8, 5, "0");
    drv::edit_cell(atoms, 1355, 8, 6, "1");
    drv::push_button(atoms, 1);
  });
  ed::Nuclear_Atoms_Dialog(1);
  ASSERT_EQ(en::Sash_Records.size(), 3u);
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.Spc, 2), 2) << "the new record stands second, in atom order";
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.Spc, ed::Atoms_Before(2) + 1), 3) << "phase 2's moves on";
  EXPECT_EQ(en::Sash_Records[1].Sash_Type, "ylmp");
  EXPECT_EQ(en::Sash_Records[1].N_Terms, 1);
  EXPECT_EQ(en::Sash_Records[1].Terms[0], (std::array<int, 3>{2, 0, 1}));
  // Both of the last two records are "ylmp", so the term count tells phase 2's record from the new
  // one.
  EXPECT_EQ(en::Sash_Records[2].N_Terms, 3);
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  ASSERT_EQ(en::Sash_Records.size(), 3u);
  EXPECT_EQ(en::Sash_Records[2].Terms[2], (std::array<int, 3>{4, 2, -1}));
}

}  // namespace
