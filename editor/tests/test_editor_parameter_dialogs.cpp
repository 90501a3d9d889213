// The parameter dialogs one by one on control files of our own: what they
// show for the stored values, what OK stores and what a failed OK or Cancel
// leaves (the model as it was), the atom slots of the later phases, and
// OK without a change leaving the saved file byte for byte as it was.
#include <functional>

#include "editor_test_support.h"
#include "morvet_background.h"
#include "morvet_dialogs.h"
#include "morvet_patterns.h"
#include "morvet_refinement_codes.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorParameterDialogs = Editor_Test;

// A namespace-scope constant can be read inside lambdas that capture nothing, which is how the
// steps below use it without listing it.
constexpr int atoms = ed::atoms_dialog;

// Two states of the model are compared through this text, so a difference shows only where the
// rendering writes it. The reason for a failed rendering is dropped here.
std::string model_text() {
  std::string why_not;
  return ed::Render_Pcr_Model(why_not);
}

// The atoms of a phase as the engine holds them: label, type and values.
struct Atom_Seen {
  std::string label, type;
  // Both hold 32 numbers an atom, index k - 1 for the engine's parameter k.
  std::vector<float> values, codes;
  int nt = 0;
  // The defaulted comparison goes member by member and compares the floats exactly, so an atom
  // that was moved or saved and read back must have the same values, not merely close ones.
  bool operator==(const Atom_Seen&) const = default;
};
// The atoms of all phases stand in one run of 1-based slots. A phase's atom i is in slot
// Atoms_Before(phase) + i: with 4 atoms in phase 1, the first atom of phase 2 is in slot 5. A
// phase with Nat 0 gives an empty list.
std::vector<Atom_Seen> atoms_of(int phase) {
  std::vector<Atom_Seen> seen;
  const int first = ed::Atoms_Before(phase);
  for (int i = 1; i <= tlvr::at1(en::Phase_Flags, phase).Nat; ++i) {
    const int s = first + i;
    // The braces fill the members in the order they are declared, so the two empty pairs are
    // values and codes, which the loop below appends.
    Atom_Seen a{tlvr::at1(en::Atom_Parameters.Atom_Label, s), tlvr::at1(en::Atom_Parameters.Atom_Type, s), {}, {},
                tlvr::at1(en::Atom_Parameters.N_t, s)};
    for (int k = 1; k <= 32; ++k) {
      a.values.push_back(en::Atom_Parameters.Atom_Value(s, k));
      a.codes.push_back(en::Atom_Parameters.Atom_Code(s, k));
    }
    seen.push_back(a);
  }
  return seen;
}

// Phase 1 is opened with no atoms and given a row that OK must refuse; phase 2 then shows how an
// anisotropic atom is split between the two grids and survives an unchanged OK.
TEST_F(EditorParameterDialogs, AtomsWithoutAtomsAnAddedRowAndTheAnisotropicB) {
  std::vector<Phase_Spec> phases = two_phases();
  phases[0].atoms.clear();
  Atom_Spec aniso = atom("O2", "O", 0.25f, 0.25f, 0.25f);
  aniso.nt = 2;
  aniso.b = 0.0f;
  // These six numbers appear in the second grid as value and code pairs: number n is in column 2n
  // - 1, its code in column 2n. The second one, 0.002, is therefore looked for in column 3 below.
  aniso.further = {0.001f, 0.002f, 0.003f, 0.0f, 0.0f, 0.0f};
  phases[1].atoms.push_back(aniso);
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // The answer to the error box is registered before the dialog opens, because the refused OK
  // raises the box while the steps are running.
  drv::answer_button("Error Message", 1, true);
  // Steps are queued here and run in order once Nuclear_Atoms_Dialog below has opened the dialog.
  // That call comes back only when a step closes it, so the last step has to push a button that
  // does.
  drv::user_step([] {
    for (int grid : {1353, 1354, 1355}) EXPECT_EQ(drv::field_state(atoms, grid), gk::FieldDisabled) << grid;
    EXPECT_EQ(drv::field_text(atoms, 1356), "0");
    drv::type_into(atoms, 1356, "1");
  });
  // What the typed count does to the grids is looked at in a step of its own, after the dialog has
  // reacted to the entry.
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(atoms, 1353), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_size(atoms, 1353)[0], 1);
    EXPECT_EQ(drv::grid_row_label(atoms, 1353, 1), "Atom #  1");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1353, 3, 1), "");
    drv::push_button(atoms, 1);  // the new row is empty: refused
  });
  // The refused OK leaves the dialog running, so this further step must exist and end in Cancel,
  // or the call below would not return.
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(atoms)) << "a failed OK keeps the dialog open";
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 0) << "and stores nothing";
    drv::push_button(atoms, 2);
  });
  ed::Nuclear_Atoms_Dialog(1);
  // Asserted, not merely expected, because back() on an empty list is undefined behaviour.
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().message, "The label of atom 1 of phase 1 is blank");
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 0);

  // Taken after the Cancel on phase 1, so it also serves as the state the unchanged OK on phase 2
  // has to reproduce.
  const std::string before = model_text();
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(atoms, 1353, 9, 2), "0.00000") << "the anisotropic atom's B";
    // Columns 9 and 10 are B and its code. For this atom both are closed, the anisotropic values
    // being edited in grid 1354 instead.
    EXPECT_EQ(drv::grid_cell_state(atoms, 1353, 9, 2), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_state(atoms, 1353, 10, 2), gk::FieldReadOnly);
    // One row, as only one atom of the phase has further values, and 14 columns, which make seven
    // pairs. The atom supplies six values, so the seventh pair, from column 13 on, is read-only.
    EXPECT_EQ(drv::grid_size(atoms, 1354), (std::array<int, 2>{1, 14}));
    EXPECT_EQ(drv::grid_column_title(atoms, 1354, 1), "B11");
    EXPECT_EQ(drv::grid_cell_state(atoms, 1354, 13, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_text(atoms, 1354, 3, 1), "0.00200");
    drv::push_button(atoms, 1);
  });
  ed::Nuclear_Atoms_Dialog(2);
  EXPECT_EQ(model_text(), before) << "OK without a change";
}

// Phase 1 gets four atoms in slots 1 to 4: the two it starts with, an anisotropic one in slot 3
// and another in slot 4. Giving slots 1 and 4 other kinds puts rows of different length into one
// grid and leaves one atom with a kind that has no menu entry.
TEST_F(EditorParameterDialogs, AMixOfKindsAndAKindTheListDoesNotHold) {
  std::vector<Phase_Spec> phases = two_phases();
  Atom_Spec aniso = atom("O2", "O", 0.25f, 0.25f, 0.25f);
  aniso.nt = 2;
  aniso.b = 0.0f;
  aniso.further = {0.001f, 0.002f, 0.003f, 0.0f, 0.0f, 0.0f};
  phases[0].atoms.push_back(aniso);
  phases[0].atoms.push_back(atom("Fe2", "FE", 0.3f, 0.3f, 0.3f));
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // The kinds are set in the engine after reading, so the control file itself still describes
  // ordinary atoms.
  tlvr::at1(en::Atom_Parameters.N_t, 1) = 3;  // a kind of further lines the list has no entry for
  tlvr::at1(en::Atom_Parameters.N_t, 4) = 4;  // a special form factor with its 14 parameters
  // The 14 parameters are the last of the atom's 32 values, 19 to 32.
  for (int k = 19; k <= 32; ++k) en::Atom_Parameters.Atom_Value(4, k) = 0.5f;
  drv::user_step([] {
    // Two rows, for atoms 3 and 4; atom 1 with its kind 3 gets none. The longest row sets the
    // width: 14 parameters with their codes make 28 columns.
    EXPECT_EQ(drv::grid_size(atoms, 1354), (std::array<int, 2>{2, 28}));
    // The column serves both kinds of row, B11 for the anisotropic atom and F1 for the form
    // factor, so its title names both.
    EXPECT_EQ(drv::grid_column_title(atoms, 1354, 1), "B11/F1");
    EXPECT_EQ(drv::grid_column_title(atoms, 1354, 27), "F14");
    // Column 15 is the eighth value, past the anisotropic atom's own values but still within the
    // form factor's 14. The same column is therefore closed in row 1 and open in row 2.
    EXPECT_EQ(drv::grid_cell_state(atoms, 1354, 15, 1), gk::FieldReadOnly) << "the anisotropic row";
    EXPECT_EQ(drv::grid_cell_state(atoms, 1354, 28, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_state(atoms, 1354, 15, 2), gk::FieldEnabled) << "the form-factor row";
    // The label carries the atom's number in the phase, not the row's number in this grid.
    EXPECT_EQ(drv::grid_row_label(atoms, 1354, 2), "Atom #  4");
    // Column 13 shows the kind of further values. It stays blank for atom 1, and OK must then
    // leave N_t alone instead of storing a kind for the blank.
    EXPECT_EQ(drv::grid_cell_text(atoms, 1353, 13, 1), "");
    drv::push_button(atoms, 1);
  });
  ed::Nuclear_Atoms_Dialog(1);
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 1), 3) << "kept while its row shows no choice";
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 3), 2);
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 4), 4);

  // The four buttons: positions and B refined, then Fix All; Cancel keeps the model.
  const std::string before = model_text();
  // All three refine buttons are pushed before anything is checked, so the next step sees their
  // effects together.
  drv::user_step([] {
    drv::push_button(atoms, 1269);
    drv::push_button(atoms, 1509);
    drv::push_button(atoms, 1510);
  });
  drv::user_step([] {
    // In grid 1353 the even columns from 4 to 12 are the codes of x, y, z, B and occupancy, each
    // just right of its value.
    for (int c : {4, 6, 8}) EXPECT_EQ(drv::grid_cell_text(atoms, 1353, c, 2), "1") << c;
    EXPECT_EQ(drv::grid_cell_text(atoms, 1353, 10, 2), "1") << "B of an isotropic atom";
    EXPECT_EQ(drv::grid_cell_text(atoms, 1353, 10, 3), "0") << "not of the anisotropic one";
    EXPECT_EQ(drv::grid_cell_text(atoms, 1354, 2, 1), "1");
    // Column 28 is the code of the fourteenth parameter, the far end of the longer row, so the
    // whole width must have been marked.
    EXPECT_EQ(drv::grid_cell_text(atoms, 1354, 28, 2), "1");
    EXPECT_EQ(drv::grid_cell_text(atoms, 1353, 12, 2), "0") << "occupancies are not touched";
    drv::push_button(atoms, 1343);
  });
  drv::user_step([] {
    for (int c : {4, 6, 8, 10, 12}) EXPECT_EQ(drv::grid_cell_text(atoms, 1353, c, 2), "0") << c;
    EXPECT_EQ(drv::grid_cell_text(atoms, 1354, 2, 1), "0");
    // A button is pushed once more after Fix All, so that Cancel does not come directly after the
    // cells were cleared.
    drv::push_button(atoms, 1269);
  });
  drv::user_step([] { drv::push_button(atoms, 2); });
  ed::Nuclear_Atoms_Dialog(1);
  EXPECT_EQ(model_text(), before) << "Cancel";
}

// With two atoms in each of three phases the slots are 1-2, 3-4 and 5-6. Raising phase 1 to four
// atoms moves the third phase to slots 7-8, and cutting phase 2 to one moves it back to 6-7. Its
// atoms must come through both moves unchanged.
TEST_F(EditorParameterDialogs, AtomCountsMoveTheLaterPhasesAtomsAndTheLimitIsRefused) {
  std::vector<Phase_Spec> phases = two_phases();
  phases[1].atoms.push_back(atom("Cu2", "CU", 0.5f, 0.5f, 0.0f));
  Phase_Spec third;
  third.name = "Third";
  third.atoms = {atom("Ni", "NI", 0.1f, 0.1f, 0.1f), atom("Al", "AL", 0.2f, 0.7f, 0.9f)};
  phases.push_back(third);
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Copies taken before any edit. They hold the atoms themselves and not slot numbers, so they can
  // be compared wherever the atoms end up.
  const auto phase1 = atoms_of(1), phase2 = atoms_of(2), phase3 = atoms_of(3);
  drv::user_step([] { drv::type_into(atoms, 1356, "4"); });
  // The two new rows start empty, and OK refuses an atom with a blank label, so label, type and
  // the five values are filled in first. The code columns are left as they are.
  drv::user_step([] {
    for (int row : {3, 4}) {
      drv::edit_cell(atoms, 1353, 1, row, "N" + std::to_string(row));
      drv::edit_cell(atoms, 1353, 2, row, "N");
      for (int c : {3, 5, 7, 9, 11}) drv::edit_cell(atoms, 1353, c, row, "0.5");
    }
    drv::push_button(atoms, 1);
  });
  ed::Nuclear_Atoms_Dialog(1);
  // Lowering the count drops atoms from the end of the phase: the first one stays and Cu2 goes.
  drv::user_step([] { drv::type_into(atoms, 1356, "1"); });
  drv::user_step([] { drv::push_button(atoms, 1); });
  ed::Nuclear_Atoms_Dialog(2);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 4);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Nat, 1);
  const auto now1 = atoms_of(1);
  // Stops the test here if the count is wrong, since the lines below take the first two elements
  // and index 3.
  ASSERT_EQ(now1.size(), 4u);
  EXPECT_EQ(std::vector<Atom_Seen>(now1.begin(), now1.begin() + 2), phase1);
  EXPECT_EQ(now1[3].label, "N4");
  EXPECT_EQ(atoms_of(2), std::vector<Atom_Seen>(phase2.begin(), phase2.begin() + 1));
  EXPECT_EQ(atoms_of(3), phase3) << "the last phase's atoms moved with their codes";
  // Saved and read back by the engine: the same atoms.
  ASSERT_TRUE(ed::Write_Pcr_Model("y.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("y"), "");
  // The equality is exact, so the saved text must carry each value and code of these atoms without
  // loss.
  EXPECT_EQ(atoms_of(3), phase3);
  EXPECT_EQ(atoms_of(1)[2].label, "N3");

  // 831 atoms in all: refused, nothing stored.
  tlvr::at1(en::Phase_Flags, 3).Nat = 2;
  tlvr::at1(en::Phase_Flags, 2).Nat = 1;
  // The four atoms of phase 1 and the one of phase 2.
  const int others = 4 + 1;
  // Only the count is raised and no atom is filled in. The total is then 4 + 1 + 825 = 830, and a
  // second atom in phase 2 would make 831.
  tlvr::at1(en::Phase_Flags, 3).Nat = en::Max_Atoms - others;  // the model holds 830 atoms
  const std::string before = model_text();
  drv::answer_button("Error Message", 1);
  drv::user_step([] { drv::type_into(atoms, 1356, "2"); });
  // The new row is completed, so that a blank cell cannot be the cause of the refusal; what
  // remains is the total.
  drv::user_step([] {
    drv::edit_cell(atoms, 1353, 1, 2, "Cu3");
    drv::edit_cell(atoms, 1353, 2, 2, "CU");
    for (int c : {3, 5, 7, 9, 11}) drv::edit_cell(atoms, 1353, c, 2, "0.5");
    drv::push_button(atoms, 1);
  });
  drv::user_step([] { drv::push_button(atoms, 2); });
  ed::Nuclear_Atoms_Dialog(2);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Nat, 1);
  ASSERT_FALSE(drv::prompts().empty());
  // Only the limit is looked for in the message, not its full wording.
  EXPECT_NE(drv::prompts().back().message.find("830"), std::string::npos) << drv::prompts().back().message;
  EXPECT_EQ(model_text(), before);
}

// Several runs of the phases dialog on one model: storing the shown phase alone, keeping kinds
// that have no menu item, deleting down to no phase at all, and adding at the limit. Each part
// sets the engine's values it needs and starts from what the part before left.
TEST_F(EditorParameterDialogs, PhasesShowsTypesCoefficientsAndKeepsWhatNoControlShows) {
  std::vector<Phase_Spec> phases = two_phases();
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // A value too small for the field's two decimals, shown as 0.00. If phase 1 were stored from its
  // controls, the value would turn into 0, which tells whether phase 1 was stored.
  tlvr::at1(en::Phase_Flags, 1).ATZ = 0.0005f;
  tlvr::at1(en::Phase_Flags, 2).Jbt = -15;
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(ed::phases_dialog, 1268), "0.00");
    EXPECT_EQ(drv::field_state(ed::phases_dialog, 1268), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(ed::phases_dialog, 1201), gk::FieldDisabled);
    // From here phase 2 is the one shown, and it stays so until OK.
    drv::push_button(ed::phases_dialog, 1204);  // Last
  });
  drv::user_step([] {
    gk::WDialogSelect(ed::phases_dialog);
    int item = 0;
    // The menu is read by its item number, which is not the Jbt value: -15 is item 13, and item 11
    // chosen below stores -10.
    gk::WDialogGetMenu(1270, item);
    EXPECT_EQ(item, 13);
    drv::choose_entry(ed::phases_dialog, 1270, 11);
    drv::push_button(ed::phases_dialog, 1);
  });
  ed::Phases_Dialog();
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Jbt, -10);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ATZ, 0.0005f) << "only the phase shown is stored";

  // Jbt 6 and Irf -4 have no item: an OK without a change keeps them.
  tlvr::at1(en::Phase_Flags, 1).Jbt = 6;
  en::Phase_Pattern(1, 1).Irf = -4;
  en::Phase_Pattern(1, 1).Contribution = 1;
  // The button opens the contribution dialog on top of this one. The next queued step therefore
  // acts on the inner dialog, and the one after it on the phases dialog again, once the inner OK
  // has closed.
  drv::user_step([] { drv::push_button(ed::phases_dialog, 1210); });
  drv::user_step([] {
    gk::WDialogSelect(216);
    int item = 0;
    gk::WDialogGetMenu(1308, item);
    EXPECT_EQ(item, 6) << "Irf -4 shows Integrated Intensities";
    drv::push_button(ed::contribution_dialog, 1);
  });
  drv::user_step([] { drv::push_button(ed::phases_dialog, 1); });
  ed::Phases_Dialog();
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Jbt, 6);
  EXPECT_EQ(en::Phase_Pattern(1, 1).Irf, -4);
  // This time phase 1 was the phase shown at OK, so the 0.0005 it kept in the run before is
  // replaced.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ATZ, 0.0f) << "calculated automatically: stored 0";

  // Deleting the last of three lowers Nph alone; deleting phase 1 moves the others down.
  en::Run_Flags.Nph = 3;
  tlvr::at1(en::Phase_Commands, 3).Phase_Name = "Third";
  tlvr::at1(en::Phase_Flags, 3).Nat = 0;
  drv::user_step([] {
    drv::push_button(ed::phases_dialog, 1204);
    drv::push_button(ed::phases_dialog, 1208);
  });
  drv::user_step([] {
    // Deleting works on the engine at once and does not wait for OK, so the count can be checked
    // while the dialog is still open.
    EXPECT_EQ(en::Run_Flags.Nph, 2);
    EXPECT_EQ(tlvr::at1(en::Phase_Commands, 3).Phase_Name, "Third") << "the slot is not moved";
    // Back to the first phase, so that this deletion has a phase behind it to move down.
    drv::push_button(ed::phases_dialog, 1201);
    drv::push_button(ed::phases_dialog, 1208);
  });
  drv::user_step([] {
    EXPECT_EQ(en::Run_Flags.Nph, 1);
    // Phase 2's name now stands in slot 1, and with one phase left there is no next one to go to.
    EXPECT_EQ(drv::field_text(ed::phases_dialog, 1239), "Copper");
    EXPECT_EQ(drv::field_state(ed::phases_dialog, 1203), gk::FieldDisabled);
    drv::push_button(ed::phases_dialog, 1208);
  });
  drv::user_step([] {
    EXPECT_EQ(en::Run_Flags.Nph, 0);
    // With no phase left, the controls that show or act on a phase are closed, while Add Phase, OK
    // and Cancel stay usable so the user can start again or leave.
    for (int field : {1201, 1202, 1203, 1204, 1208, 1210, 1211, 1239, 1270})
      EXPECT_EQ(drv::field_state(ed::phases_dialog, field), gk::FieldDisabled) << field;
    for (int field : {1207, 1, 2, 9, 1205, 1206})
      EXPECT_EQ(drv::field_state(ed::phases_dialog, field), gk::FieldEnabled) << field;
    drv::push_button(ed::phases_dialog, 1207);  // Add Phase
  });
  drv::user_step([] {
    EXPECT_EQ(en::Run_Flags.Nph, 1);
    for (int field : {1210, 1211, 1239, 1270}) EXPECT_EQ(drv::field_state(ed::phases_dialog, field), gk::FieldEnabled);
    drv::push_button(ed::phases_dialog, 2);
  });
  ed::Phases_Dialog();

  // Add Phase with 16 phases shows phase 16 and changes nothing.
  en::Run_Flags.Nph = 16;
  tlvr::at1(en::Phase_Flags, 16).Jbt = 4;
  tlvr::at1(en::Phase_Commands, 16).Phase_Name = "Last";
  drv::user_step([] { drv::push_button(ed::phases_dialog, 1207); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(ed::phases_dialog, 1239), "Last");
    drv::push_button(ed::phases_dialog, 1);
  });
  ed::Phases_Dialog();
  EXPECT_EQ(en::Run_Flags.Nph, 16);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 16).Jbt, 4);
}

// Phase 1 goes through lists of user operators, phase 2 through space group symbols. The second
// argument of Symmetry_Operators_Dialog is the kind of phase to open it for, passed apart from the
// Jbt the model holds.
TEST_F(EditorParameterDialogs, SymmetryFromASymbolFromUserOperatorsAndAnUnknownSymbol) {
  std::vector<Phase_Spec> phases = two_phases();
  phases[0].isy = -1;
  phases[0].jbt = 0;
  phases[0].symmetry_lines = {"!Nsym Cen Laue MagMat", "   3   1   1   0", "!", "SYMM x,y,z", "SYMM -x,-y,z",
                              "SYMM x+1/2,y,z", "!"};
  phases[1].jbt = 2;
  phases[1].symbol = "P 1";
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  const std::string original = model_text();
  drv::user_step([] {
    // The grid has two operators in a row: operator i is in row (i + 1) / 2, with its text in
    // column 2 when i is odd and in column 5 when it is even. Three operators need two rows, and
    // operator 3 is in row 2, column 2.
    EXPECT_EQ(drv::grid_size(ed::symmetry_dialog, 1237)[0], 2);
    EXPECT_EQ(drv::grid_cell_text(ed::symmetry_dialog, 1237, 2, 2), "x+1/2,y,z");
    EXPECT_EQ(drv::grid_cell_text(ed::symmetry_dialog, 1237, 4, 1), "2");
    drv::push_button(ed::symmetry_dialog, 1);
  });
  ed::Symmetry_Operators_Dialog(1, 0);
  EXPECT_EQ(model_text(), original) << "OK without a change";
  const auto& s = tlvr::at1(en::Phase_Symmetry, 1);
  EXPECT_EQ(s.Sym_Text, (std::vector<std::string>{"SYMM x,y,z", "SYMM -x,-y,z", "SYMM x+1/2,y,z"}));

  // Two operators with one magnetic matrix each: SYMM and MSYM alternate.
  drv::user_step([] {
    // Lowering the count to 2 drops the third operator, so the stored list below has no x+1/2,y,z.
    drv::type_into(145, 1234, "2");
    drv::choose_tab(ed::symmetry_dialog, 1216, 149);
  });
  // One matrix for each operator. The two rows this gives the grid are filled in the next step.
  drv::user_step([] { drv::type_into(149, 1240, "1"); });
  drv::user_step([] {
    for (int row : {1, 2}) {
      drv::edit_cell(149, 1241, 2, row, "u,v,w");
      drv::edit_cell(149, 1241, 3, row, "0.25");
    }
    drv::push_button(ed::symmetry_dialog, 1);
  });
  ed::Symmetry_Operators_Dialog(1, 1);
  // Each operator is followed by its own matrix, and the typed 0.25 is written with three
  // decimals.
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Sym_Text,
            (std::vector<std::string>{"SYMM x,y,z", "MSYM u,v,w, 0.250", "SYMM -x,-y,z", "MSYM u,v,w, 0.250"}));

  // A profile-matching phase: P 1 to p 1 keeps Irf, P 1 to P -1 clears it.
  en::Phase_Pattern(2, 1).Irf = 2;
  // The symbols are compared without regard to case: typing p 1 over P 1 is no change and Irf
  // stays 2, while P -1 is another group and Irf goes to 0.
  for (const auto& [symbol, irf] : {std::pair<std::string, int>{"p 1", 2}, {"P -1", 0}}) {
    drv::user_step([symbol] {
      drv::type_into(ed::symmetry_dialog, 1233, symbol);
      drv::push_button(ed::symmetry_dialog, 1);
    });
    ed::Symmetry_Operators_Dialog(2, 2);
    EXPECT_EQ(en::Phase_Pattern(2, 1).Irf, irf) << symbol;
    // The first pass may leave the symbol as typed, so it is put back and both passes start from P
    // 1.
    tlvr::at1(en::Phase_Symmetry, 2).Space_Group_Symbol = "P 1";
  }
  // An unknown symbol: the library's message, the dialog open, nothing stored.
  const std::string before = model_text();
  drv::answer_button("Error Message", 1);
  drv::user_step([] {
    drv::type_into(ed::symmetry_dialog, 1233, "Q 9 z");
    drv::push_button(ed::symmetry_dialog, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::symmetry_dialog));
    drv::push_button(ed::symmetry_dialog, 2);
  });
  ed::Symmetry_Operators_Dialog(2, 2);
  EXPECT_EQ(model_text(), before);
  ASSERT_FALSE(drv::prompts().empty());
  // The wording belongs to the library, so only the presence of a message is checked.
  EXPECT_FALSE(drv::prompts().back().message.empty());
}

// Walks from the refinement dialog into the dialogs its pages open. Each inner dialog is closed by
// Cancel, which returns the steps to the refinement dialog, so the order of the steps has to match
// the nesting.
TEST_F(EditorParameterDialogs, RefinementPagesFollowTheModel) {
  std::vector<Phase_Spec> phases = two_phases();
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Both values are set in the engine only: phase 2 becomes a profile-matching phase, and Dum 3 is
  // the value the check box 1059 stands for.
  tlvr::at1(en::Phase_Flags, 2).Jbt = 3;
  en::Run_Flags.Dum = 3;
  const std::string before = model_text();
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(ed::refinement_dialog, 1041), gk::FieldDisabled);
    gk::WDialogSelect(ed::refinement_dialog);
    int checked = 0;
    gk::WDialogGetCheckBox(1059, checked);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(drv::field_state(124, 1126), gk::FieldEnabled) << "X-rays (Job 0) with Ilo 0";
    // Page 262 is that of phase 2, and the buttons pushed on it below open the dialogs of that
    // phase.
    drv::choose_tab(ed::refinement_dialog, 1093, 262);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(262, 1034), gk::FieldDisabled) << "Atoms of a profile-matching phase";
    EXPECT_EQ(drv::field_state(262, 1191), gk::FieldDisabled) << "pattern 2 does not exist";
    drv::push_button(262, 1271);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::profile_dialog)) << "Profile of phase 2 in pattern 1";
    drv::push_button(ed::profile_dialog, 2);
  });
  drv::user_step([] { drv::push_button(262, 1346); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::size_strain_dialog)) << "Micro-Structure of phase 2 in pattern 1";
    drv::push_button(ed::size_strain_dialog, 2);
  });
  drv::user_step([] { drv::push_button(124, 1125); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(128)) << "the background model of Nba 0";
    drv::push_button(128, 2);
  });
  drv::user_step([] { drv::push_button(ed::refinement_dialog, 2); });
  ed::Refinement_Dialog();
  EXPECT_EQ(model_text(), before) << "Cancel";
  // While box 1059 is checked the menu 1041 is disabled, so it is cleared in one step and an entry
  // is chosen in the next. Entry 3 stores Dum 2, one less than its position.
  drv::user_step([] {
    drv::click_check(ed::refinement_dialog, 1059);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(ed::refinement_dialog, 1041), gk::FieldEnabled);
    drv::choose_entry(ed::refinement_dialog, 1041, 3);
    drv::push_button(ed::refinement_dialog, 1);
  });
  ed::Refinement_Dialog();
  EXPECT_EQ(en::Run_Flags.Dum, 2);
}

// Every cycle count the dialog takes, up to its last, is saved whole and
// reads back: the counts of four to six digits too wide for the field.
TEST_F(EditorParameterDialogs, EveryCycleCountTheDialogTakesIsSavedAndReadBack) {
  // 999 is the last count of three digits and 1000 the first of four, so the two lie on either
  // side of the field's width; 100000 is the largest count accepted.
  for (const char* typed : {"1", "999", "1000", "12345", "100000"}) {
    SCOPED_TRACE(typed);
    // The file is written anew for each count, because the round before has saved its own model
    // over x.pcr.
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    drv::user_step([typed] {
      drv::type_into(ed::refinement_dialog, 1045, typed);
      drv::push_button(ed::refinement_dialog, 1);
    });
    ed::Refinement_Dialog();
    // Checked before saving, so that a count the dialog cut short is told apart from one lost in
    // the file.
    ASSERT_EQ(en::Refinement_Control.NCY, std::stoi(typed));
    const std::string shown = model_text();
    ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
    EXPECT_EQ(en::Refinement_Control.NCY, std::stoi(typed)) << read("x.pcr");
    // Compares the whole model, so a wide count that upset the values around it would also show.
    EXPECT_EQ(model_text(), shown);
  }
}

// Every dialog of the road, opened on each control file and closed by OK
// without a change, leaves the saved file as it was, byte for byte.
TEST_F(EditorParameterDialogs, OkWithoutAChangeLeavesTheFileAsItWas) {
  // The first file is the plain one. The second adds values that are easily lost on the way
  // through a control: an ATZ with four decimals, a phase of another kind, an anisotropic atom and
  // a changed cx.
  std::vector<std::vector<Phase_Spec>> files = {two_phases()};
  {
    std::vector<Phase_Spec> phases = two_phases();
    phases[0].atz = 12.3456f;
    phases[0].jbt = 2;
    Atom_Spec aniso = atom("O2", "O", 0.25f, 0.25f, 0.25f);
    aniso.nt = 2;
    aniso.b = 0.0f;
    aniso.further = {0.001f, 0.002f, 0.003f, 0.0f, 0.0f, 0.0f};
    phases[1].atoms.push_back(aniso);
    phases[1].atoms[0].cx = 41.0f;
    files.push_back(phases);
  }
  struct Dialog {
    const char* name;
    int dialog;
    // Run only after the file has been read, so an argument worked out inside it, such as phase
    // 2's Jbt for the symmetry dialog, comes from the model then loaded.
    std::function<void()> open;
  };
  const std::vector<Dialog> dialogs = {
      {"phases", ed::phases_dialog, [] { ed::Phases_Dialog(); }},
      {"contribution", ed::contribution_dialog, [] { ed::Pattern_Contribution_Dialog(1); }},
      {"symmetry", ed::symmetry_dialog, [] { ed::Symmetry_Operators_Dialog(2, tlvr::at1(en::Phase_Flags, 2).Jbt); }},
      {"refinement", ed::refinement_dialog, [] { ed::Refinement_Dialog(); }},
      {"atoms", ed::atoms_dialog, [] { ed::Nuclear_Atoms_Dialog(2); }},
      {"profile", ed::profile_dialog, [] { ed::Profile_Parameters_Dialog(1, 1); }},
      {"instrument", ed::instrument_dialog, [] { ed::Instrument_Parameters_Dialog(1); }},
  };
  for (std::size_t f = 0; f < files.size(); ++f) {
    control_file(pcr_text(files[f]));
    for (const Dialog& d : dialogs) {
      // The model is read again for each dialog, so a change made by one cannot be blamed on the
      // next.
      ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
      // The comparison is with the bytes of the file itself, not with a first rendering. The
      // control file must therefore already be in the form the renderer writes.
      const std::string before = read("x.pcr");
      drv::user_step([d] {
        EXPECT_TRUE(drv::dialog_shown(d.dialog)) << d.name;
        drv::push_button(d.dialog, 1);
      });
      d.open();
      EXPECT_EQ(model_text(), before) << d.name << " on file " << f;
    }
  }
}

}  // namespace

namespace {

// Opens the profile dialog once for each combination of pattern kind and peak shape, checks which
// columns, titles and grids it offers, and cancels. The second half does the same for the
// preferred orientation page.
TEST_F(EditorParameterDialogs, ProfileLayoutsByKindOfPatternAndPeakShape) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  struct Case {
    int uni, npr;
    int width_columns;
    const char* width_title;
    const char* shape_title;
    int shape_read_only;  // a read-only column of grid 1380, 0 none
    const char* second_tab;
    bool decay_grid;
    const char* fourth_asymmetry;
  };
  for (const Case& c : {Case{0, 0, 8, "U", " ", 1, "Asymmetry Parameters", false, "Asym4"},
                        Case{0, 7, 8, "U", "X", 7, "Asymmetry Parameters", false, "Asym4"},
                        Case{0, 11, 18, "Ul", "Eta_0l", 0, "Asymmetry Parameters", false, "Asym4"},
                        Case{1, 9, 18, "Sig_2", "Extinc", 7, "Exponential Decay Parameters", false, "Beta1"},
                        Case{1, 10, 18, "Sig_2", "Extinc", 8, "Exponential Decay Parameters", true, "Beta1"},
                        Case{1, 13, 18, "Sig_2", "Extinc", 7, "Exponential Decay Parameters", false, "kappa"},
                        Case{2, 5, 8, "U", "Eta_0", 5, "Exponential Decay Parameters", false, "Beta1"}}) {
    en::Pattern_Slot(1).Uni = c.uni;
    en::Pattern_Slot(1).Npr = c.npr;  // a phase of Npr 0 has the pattern's
    en::Phase_Pattern(1, 1).Npr = c.npr;
    drv::user_step([c] {
      const std::string at = std::to_string(c.uni) + "/" + std::to_string(c.npr);
      EXPECT_EQ(drv::grid_size(143, 1381)[1], c.width_columns) << at;
      EXPECT_EQ(drv::grid_column_title(143, 1381, 1), c.width_title) << at;
      EXPECT_EQ(drv::grid_column_title(143, 1380, 1), c.shape_title) << at;
      // A case without a read-only column still tests something: for 0 the check falls on column
      // 8, which must then be editable.
      const int column = c.shape_read_only > 0 ? c.shape_read_only : 8;
      EXPECT_EQ(drv::grid_cell_state(143, 1380, column, 1), c.shape_read_only > 0 ? gk::FieldReadOnly : gk::FieldEnabled)
          << at;
      EXPECT_EQ(drv::tab_text(ed::profile_dialog, 1441, 266), c.second_tab) << at;
      EXPECT_EQ(drv::field_state(266, 1384), c.decay_grid ? gk::FieldEnabled : gk::FieldDisabled) << at;
      EXPECT_EQ(drv::grid_column_title(266, 1382, 7), c.fourth_asymmetry) << at;
      EXPECT_EQ(drv::field_state(143, 1104), c.uni == 1 ? gk::FieldDisabled : gk::FieldEnabled) << at;
      drv::push_button(ed::profile_dialog, 2);
    });
    ed::Profile_Parameters_Dialog(1, 1);
  }
  // Preferred orientation: March-Dollase-Wright with two axes, and a single direction.
  en::Pattern_Slot(1).Uni = 0;
  en::Phase_Pattern(1, 1).Npr = 5;
  drv::answer_button("Error Message", 1);
  en::Pattern_Slot(1).Nor = 3;
  en::Phase_Pattern(1, 1).N_Pref_Axes = 2;
  en::Phase_Pattern(1, 1).N_Int_steps = 7;
  // The page is brought up in a step of its own before its fields are read.
  drv::user_step([] { drv::choose_tab(ed::profile_dialog, 1441, 287); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(287, 1512), "7");
    EXPECT_EQ(drv::grid_cell_state(287, 1069, 7, 1), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_cell_state(287, 1069, 7, 2), gk::FieldReadOnly) << "the last axis's fraction box";
    // Row 3 lies beyond the two axes in use and is closed.
    EXPECT_EQ(drv::grid_cell_state(287, 1069, 1, 3), gk::FieldReadOnly);
    drv::type_into(287, 1511, "3");
  });
  // With three axes, row 2 is no longer the last, so its fraction box opens, and so does row 3.
  // Nothing has been entered there, which makes the OK fail on its first component, h.
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_state(287, 1069, 7, 2), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_cell_state(287, 1069, 1, 3), gk::FieldEnabled);
    drv::push_button(ed::profile_dialog, 1);  // row 3 empty
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::profile_dialog));
    EXPECT_EQ(en::Phase_Pattern(1, 1).N_Pref_Axes, 2) << "nothing stored";
    drv::push_button(ed::profile_dialog, 2);
  });
  ed::Profile_Parameters_Dialog(1, 1);
  EXPECT_EQ(drv::prompts().back().message,
            "Preferred orientation 3, component h of phase 1 in pattern 1 must be a number: nothing typed");
  // With Nor 0 there is a single direction. The model still has the two axes left by the cancelled
  // edit, but the field shows 1 and cannot be changed.
  en::Pattern_Slot(1).Nor = 0;
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(287, 1511), "1");
    EXPECT_EQ(drv::field_state(287, 1511), gk::FieldDisabled);
    EXPECT_EQ(drv::grid_cell_text(287, 1069, 3, 1), "1.000000") << "Pr3";
    EXPECT_EQ(drv::grid_cell_state(287, 1069, 4, 1), gk::FieldReadOnly);
    drv::push_button(ed::profile_dialog, 2);
  });
  ed::Profile_Parameters_Dialog(1, 1);
}

// One run of the dialog with two OKs: the first fails on an empty cell angle, the second succeeds
// after the angle is typed again. The edits made before the failure must wait for the second OK.
TEST_F(EditorParameterDialogs, ProfileEditsAreReadBackByTheEngineAndAFailedOkStoresNothing) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Six decimals, so that rewriting the cell with fewer when its box is toggled would show.
  en::Profile_Parameters.Profile_Value(1, 3, 1) = 0.004133f;
  // A toggled box keeps the value's decimals; an empty angle fails.
  drv::answer_button("Error Message", 1);
  drv::user_step([] {
    // Column 2 is the code of U, whose value is in column 1. In this grid the value in column 2n -
    // 1 belongs to parameter n + 2, so U is parameter 3 and W, in column 5, is parameter 5.
    drv::click_cell_check(143, 1381, 2, 1);
    drv::edit_cell(ed::profile_dialog, 1378, 7, 1, "");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(143, 1381, 1, 1), "0.004133");
    // The scale is a valid edit made alongside the bad angle. Finding the old 0.004 in the engine
    // afterwards proves that OK checks everything before it stores anything.
    drv::edit_cell(ed::profile_dialog, 1266, 1, 1, "0.0055");
    drv::push_button(ed::profile_dialog, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::profile_dialog));
    EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 1, 1), 0.004f) << "the scale is not stored either";
    drv::edit_cell(ed::profile_dialog, 1378, 7, 1, "90.0");
    drv::edit_cell(ed::profile_dialog, 1378, 1, 1, "5.1234");
    drv::edit_cell(143, 1381, 5, 1, "0.0205");
    drv::push_button(ed::profile_dialog, 1);
  });
  ed::Profile_Parameters_Dialog(1, 1);
  EXPECT_EQ(drv::prompts().back().message, "Cell alpha of phase 1 in pattern 1 must be a number: nothing typed");
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 3, 1), 0.004133f);
  // OK stores a plain 1.0 for a refined value. The parameter's number comes only with saving and
  // reading back, after which the code splits into number 4.
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Code(1, 3, 1), 1.0f);
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  EXPECT_EQ(en::Profile_Parameters.Phase_Pattern_Cell(1, 1, 1), 5.1234f);
  EXPECT_EQ(en::Profile_Parameters.Profile_Value(1, 5, 1), 0.0205f) << "W";
  EXPECT_EQ(en::Profile_Parameters.Profile_Value(1, 1, 1), 0.0055f) << "Scale";
  EXPECT_EQ(ed::Split_Codeword(en::Profile_Parameters.Profile_Code(1, 3, 1)).number, 4) << "U refined, numbered next";
}

// The first half checks captions for each kind of pattern, the second that the columns of both
// grids reach the right engine slots.
TEST_F(EditorParameterDialogs, InstrumentCaptionsByKindOfPatternAndTheCrossoverTerms) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  struct Case {
    int uni, npr;
    const char* caption;
    const char* second_title;
    bool crossover;
  };
  for (const Case& c : {Case{0, 5, "2_Theta", "Displacement", false},
                        Case{1, 9, "T.O.F. (TOF vs D_Spacing -> quadratic)", "Dtt1", false},
                        Case{1, 10, "T.O.F. thermal-epithermal crossover (TOF vs D_Spacing)", "Dtt1-epithermal", true},
                        Case{2, 5, "Energy", "Energy Pos.1", false}}) {
    en::Pattern_Slot(1).Uni = c.uni;
    en::Pattern_Slot(1).Npr = c.npr;
    drv::user_step([c] {
      EXPECT_EQ(drv::field_text(ed::instrument_dialog, 1345), c.caption);
      EXPECT_EQ(drv::grid_column_title(ed::instrument_dialog, 1415, 3), c.second_title);
      // The second grid is hidden, not merely disabled, when the crossover does not apply.
      EXPECT_EQ(drv::field_state(ed::instrument_dialog, 1416), c.crossover ? gk::FieldEnabled : gk::FieldHidden);
      // Outside constant wavelength, column 7 holds the bank angle. It cannot be refined, so the
      // code column beside it is closed.
      if (c.uni != 0) {
        EXPECT_EQ(drv::grid_column_title(ed::instrument_dialog, 1415, 7), "2Theta(\u00ba)");
        EXPECT_EQ(drv::grid_cell_state(ed::instrument_dialog, 1415, 8, 1), gk::FieldReadOnly);
      }
      drv::push_button(ed::instrument_dialog, 2);
    });
    ed::Instrument_Parameters_Dialog(1);
  }
  // The crossover terms: eight values with their codes and the bank angle.
  en::Pattern_Slot(1).Uni = 1;
  en::Pattern_Slot(1).Npr = 10;
  drv::user_step([] {
    // Fills the value columns 1, 3, 5 and 7 with 1.5 to 4.5. The first three go to slots 1 to 3;
    // the fourth is the bank angle, kept apart from them.
    for (int k = 0; k < 4; ++k) drv::edit_cell(ed::instrument_dialog, 1415, 2 * k + 1, 1, std::to_string(k + 1) + ".5");
    // Fills columns 1 to 9 of the second grid with 10.25 to 14.25, which go to slots 4 to 8. The
    // last, 14.25, is thus expected in slot 8.
    for (int k = 0; k < 5; ++k) drv::edit_cell(ed::instrument_dialog, 1416, 2 * k + 1, 1, std::to_string(k + 10) + ".25");
    drv::push_button(ed::instrument_dialog, 1342);  // Refine All
  });
  drv::user_step([] { drv::push_button(ed::instrument_dialog, 1); });
  ed::Instrument_Parameters_Dialog(1);
  for (int slot = 1; slot <= 8; ++slot) EXPECT_NE(en::Global_Parameters.Global_Code(slot, 1), 0.0f) << slot;
  EXPECT_FLOAT_EQ(en::Global_Parameters.Global_Value(3, 1), 3.5f);
  EXPECT_FLOAT_EQ(en::Global_Parameters.Global_Value(8, 1), 14.25f);
  EXPECT_FLOAT_EQ(tlvr::at1(en::Global_Parameters.Bank_Angle, 1), 4.5f);
  EXPECT_FLOAT_EQ(en::Global_Parameters.Global_Code(9, 1), 0.0f) << "the bank angle has no codeword";

  // Constant wavelength: the edit read back by the engine.
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::user_step([] {
    // For constant wavelength the same column 7 is the wavelength, stored in slot 9.
    drv::edit_cell(ed::instrument_dialog, 1415, 7, 1, "1.540600");
    drv::click_cell_check(ed::instrument_dialog, 1415, 4, 1);
    drv::push_button(ed::instrument_dialog, 1);
  });
  ed::Instrument_Parameters_Dialog(1);
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  EXPECT_EQ(en::Global_Parameters.Global_Value(9, 1), 1.5406f);
  EXPECT_EQ(ed::Split_Codeword(en::Global_Parameters.Global_Code(2, 1)).number, 4) << "SyCos refined";
}

}  // namespace

namespace {

// Three patterns and eight phases are made by raising the counts in the engine, with each pattern
// and the two phases given different settings, so that every page has to follow its own.
TEST_F(EditorParameterDialogs, RefinementPagesOfThreePatternsAndOfPhaseEight) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  en::Dimension_Limits.NPATT = 3;
  en::Run_Flags.Nph = 8;
  // Phase 1 contributes to pattern 3 alone and phase 8 to all three, which decides the pattern
  // buttons on their pages.
  for (int p = 1; p <= 3; ++p) {
    en::Phase_Pattern(1, p).Contribution = p == 3 ? 1 : 0;
    en::Phase_Pattern(8, p).Contribution = 1;
  }
  en::Phase_Pattern(8, 1).Irf = -4;
  en::Pattern_Slot(2).Nba = -2;
  en::Pattern_Slot(3).Job = 1;
  drv::user_step([] {
    gk::WDialogSelect(263);
    int radio = 0;
    gk::WDialogGetRadioButton(1190, radio);
    // The radio buttons are numbered from 1190 for pattern 1, so pattern 3 is 1190 + 2 = 1192.
    EXPECT_EQ(radio, 1192) << "pattern 3, the only one phase 1 contributes to";
    for (int k : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(drv::field_state(263, 1190 + k), gk::FieldDisabled) << k + 1;
    EXPECT_EQ(drv::field_state(263, 1192), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(125, 1125), gk::FieldDisabled) << "Background of Nba -2";
    EXPECT_EQ(drv::field_state(151, 1126), gk::FieldDisabled) << "Micro-Absorption of Job 1";
    EXPECT_EQ(drv::field_state(124, 1126), gk::FieldEnabled);
    drv::choose_tab(ed::refinement_dialog, 1093, 322);
  });
  drv::user_step([] {
    // The button that opens the profile for other phases takes another caption here and leads to
    // the intensities dialog.
    EXPECT_EQ(drv::field_text(322, 1271), "Intensities");
    EXPECT_EQ(drv::field_state(322, 1346), gk::FieldDisabled);
    drv::push_button(322, 1271);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::intensity_dialog)) << "Intensities of Irf -4";
    drv::push_button(ed::intensity_dialog, 2);
  });
  drv::user_step([] { drv::push_button(322, 1383); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::hkl_shifts_dialog));
    drv::push_button(ed::hkl_shifts_dialog, 2);
  });
  drv::user_step([] { drv::push_button(322, 1396); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::further_dialog));
    drv::push_button(ed::further_dialog, 2);
  });
  drv::user_step([] { drv::push_button(322, 1273); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::vector_dialog));
    drv::push_button(ed::vector_dialog, 2);
  });
  // Two tab controls are in play: 1093 holds the pages of the phases and 1051 those of the
  // patterns, where 151 is the page of pattern 3.
  drv::user_step([] { drv::choose_tab(ed::refinement_dialog, 1051, 151); });
  drv::user_step([] { drv::push_button(151, 1125); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(128)) << "the background model of pattern 3";
    drv::push_button(128, 2);
  });
  drv::user_step([] { drv::push_button(ed::refinement_dialog, 2); });
  ed::Refinement_Dialog();
  // A search job: the three buttons of every pattern page are disabled.
  en::Run_Flags.Cry = 3;
  drv::user_step([] {
    for (int page : {124, 125, 151})
      for (int button : {1125, 1126, 1127}) EXPECT_EQ(drv::field_state(page, button), gk::FieldDisabled) << page;
    drv::push_button(ed::refinement_dialog, 2);
  });
  ed::Refinement_Dialog();
}

}  // namespace

namespace {

// Starts with user operators saved to a file, then switches the same phase to operators with basis
// functions, which are checked in the engine only.
TEST_F(EditorParameterDialogs, SymmetryOperatorsWithBasisFunctionsAndUserOperatorsReadBackByTheEngine) {
  std::vector<Phase_Spec> phases = two_phases();
  phases[0].isy = -1;
  phases[0].symmetry_lines = {"!Nsym Cen Laue MagMat", "   2   1   1   0", "!", "SYMM x,y,z", "SYMM -x,-y,z", "!"};
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // A user operator changed, saved and read back by the engine as given.
  drv::user_step([] {
    // Column 5 of row 1 is the second operator.
    drv::edit_cell(145, 1237, 5, 1, "-x,y,-z");
    drv::push_button(ed::symmetry_dialog, 1);
  });
  ed::Symmetry_Operators_Dialog(1, 0);
  ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Sym_Text, (std::vector<std::string>{"SYMM x,y,z", "SYMM -x,y,-z"}));
  // The multiplicity shows that the engine worked from the two operators read back, not only that
  // their text was kept.
  EXPECT_EQ(tlvr::at1(en::Phase_Space_Group, 1).Multiplicity, 2);

  // A magnetic phase with four operators and two representations: 20 lines
  // with complex basis functions, 12 with real ones.
  tlvr::at1(en::Phase_Flags, 1).Jbt = 1;
  tlvr::at1(en::Phase_Flags, 1).Isy = -2;
  // The second round starts from what the first one stored, so the order matters: the single click
  // on the complex box sets it in the first round and clears it in the second.
  for (const bool complex : {true, false}) {
    drv::user_step([] {
      drv::choose_entry(ed::symmetry_dialog, 1236, 3);
    });
    drv::user_step([] {
      drv::type_into(145, 1234, "4");
    });
    drv::user_step([] {
      // Puts operators 1 and 2 in row 1 and operators 3 and 4 in row 2, the odd ones in column 2
      // and the even ones in column 5.
      for (int i = 1; i <= 4; ++i)
        drv::edit_cell(145, 1237, i % 2 == 1 ? 2 : 5, (i + 1) / 2, i <= 2 ? "x,y,z" : "-x,-y,-z");
      drv::choose_tab(ed::symmetry_dialog, 1216, 150);
    });
    drv::user_step([] {
      drv::type_into(150, 1250, "2");
      drv::click_check(150, 1252);  // set the first time, cleared the second
    });
    drv::user_step([] {
      // Four operators times two representations times a real and an imaginary part give 16 rows.
      // The grid has them in both rounds; odd rows are the real parts, even rows the imaginary
      // ones.
      EXPECT_EQ(drv::grid_size(150, 1243)[0], 16);
      for (int row = 1; row <= 16; ++row) drv::edit_cell(150, 1243, 2, row, row % 2 == 1 ? "1 0 0" : "0 1 0");
      drv::push_button(ed::symmetry_dialog, 1);
    });
    ed::Symmetry_Operators_Dialog(1, 1);
    const auto& s = tlvr::at1(en::Phase_Symmetry, 1);
    EXPECT_EQ(s.Nsym, 4);
    // Each operator writes its SYMM line and, for each representation, one BASR line, with a BASI
    // line after it when complex: 4 x (1 + 2 x 2) = 20, or 4 x (1 + 2) = 12.
    EXPECT_EQ(s.Sym_Text_Count, complex ? 20 : 12);
    // The sign tells complex from real, the size is the number of representations.
    EXPECT_EQ(s.MagMat, complex ? -2 : 2);
    ASSERT_GE(s.Sym_Text.size(), 3u);
    EXPECT_EQ(s.Sym_Text[1], "BASR 1 0 0");
    // With real functions the even rows are skipped, so the line after the first BASR comes from
    // row 3 and not from row 2.
    EXPECT_EQ(s.Sym_Text[2], complex ? "BASI 0 1 0" : "BASR 1 0 0");
  }
}

}  // namespace

namespace {

// Changes are made on pattern 2's page, then the tab is switched and the dialog cancelled. Cancel
// does not take back what the tab change has stored.
TEST_F(EditorParameterDialogs, ContributionPagesFollowTheirChoicesAndATabChangeStoresThePageLeft) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  en::Dimension_Limits.NPATT = 2;
  en::Phase_Pattern(1, 1).Contribution = 0;
  en::Phase_Pattern(1, 2).Contribution = 1;
  en::Phase_Pattern(1, 2).Npr = 7;
  en::Phase_Pattern(1, 2).Jtyp = -2;  // no button stands for it
  tlvr::at1(en::Phase_Flags, 1).More = 1;
  en::Phase_Pattern(1, 2).Brind = 0.125f;
  drv::answer_button("Information Message", 1);
  drv::user_step([] {
    gk::WDialogSelect(ed::contribution_dialog);
    int page = 0;
    gk::WDialogGetTab(1170, page);
    EXPECT_EQ(page, 217) << "the first pattern the phase contributes to";
    EXPECT_EQ(drv::field_state(ed::contribution_dialog, 1170), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(216, 1301), gk::FieldDisabled) << "pattern 1: no contribution";
    EXPECT_EQ(drv::field_text(217, 1309), "0.125");
    EXPECT_EQ(drv::field_state(217, 1313), gk::FieldDisabled) << "RMua only for integrated intensities";
    EXPECT_EQ(drv::field_state(217, 1286), gk::FieldDisabled);
    drv::choose_entry(217, 1307, 5);  // Numerical profile
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(217, 1286), gk::FieldEnabled);
    // The entry's position is not the Npr it stands for: entry 7 is stored as Npr 5.
    drv::choose_entry(217, 1307, 7);
    drv::click_check(217, 1568);  // More off: the information box
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(217, 1309), gk::FieldDisabled);
    EXPECT_EQ(drv::prompts().back().message, "Disabling this option could be affect other options. See the manual");
    // More is switched on again before the page is left, and the tab change in the same step then
    // stores the page.
    drv::click_check(217, 1568);
    drv::choose_tab(ed::contribution_dialog, 1170, 216);  // stores pattern 2's page
  });
  drv::user_step([] {
    EXPECT_EQ(en::Phase_Pattern(1, 2).Jtyp, -2) << "untouched, the kind no button stands for stays";
    EXPECT_EQ(en::Phase_Pattern(1, 2).Npr, 5) << "the page left is stored";
    drv::push_button(ed::contribution_dialog, 2);
  });
  ed::Pattern_Contribution_Dialog(1);
  EXPECT_EQ(en::Phase_Pattern(1, 2).Npr, 5) << "a page left by a tab change stays stored after Cancel";
  EXPECT_EQ(en::Phase_Pattern(1, 1).Contribution, 0);
}

TEST_F(EditorParameterDialogs, TimeReversalOfANuclearAndMagneticPhase) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Phase 1 as a nuclear and magnetic phase with its magnetic operators
  // switched on, in P -1: one reduced operator, then the centre's time reversal.
  auto& s = tlvr::at1(en::Phase_Symmetry, 1);
  tlvr::at1(en::Phase_Flags, 1).Jbt = 10;
  s.Mag_Below = 1;
  s.Space_Group_Symbol = "P -1";
  s.Nsym = 1;
  s.Cen = 2;
  tlvr::at1(s.Time_Reversal, 1) = 1;
  // The centre's time reversal follows those of the operators; with one reduced operator it is
  // element 2.
  tlvr::at1(s.Time_Reversal, 2) = -1;
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(145, 1248), gk::FieldEnabled);
    gk::WDialogSelect(145);
    int checked = 0;
    gk::WDialogGetCheckBox(1248, checked);
    EXPECT_EQ(checked, 1) << "the centre's time reversal -1";
    EXPECT_EQ(drv::grid_cell_state(145, 1237, 3, 1), gk::FieldEnabled);
    drv::click_cell_check(145, 1237, 3, 1);  // operator 1: -1
    drv::click_check(145, 1248);             // the centre: +1
    drv::push_button(ed::symmetry_dialog, 1);
  });
  ed::Symmetry_Operators_Dialog(1, 10);
  // Both signs have been turned round, which shows that the box in the grid and the one for the
  // centre each reach their own element.
  EXPECT_EQ(tlvr::at1(s.Time_Reversal, 1), -1);
  EXPECT_EQ(tlvr::at1(s.Time_Reversal, 2), 1);
  EXPECT_EQ(s.Nsym, 1) << "the reduced operators of P -1";
  EXPECT_EQ(s.Cen, 2);
}

// A number that does not read, or lies outside what its field takes, keeps
// the dialog open with a box that names the value (and where it stands:
// phase, pattern, row), what it takes and what was typed; Cancel then leaves
// the model as it was. One row for each dialog that reads numbers.
TEST_F(EditorParameterDialogs, ARefusedNumberIsNamedWithWhatItTakes) {
  struct Case {
    const char* what;
    // Brings the model into the state the row needs, such as one propagation vector for phase 2;
    // it is empty where the control file will do.
    std::function<void()> change;  // the model before the dialog opens
    int dialog;
    // A field on another page takes two steps, the tab first and the typing after it.
    std::vector<std::function<void()>> type;  // the user's steps, OK pushed after the last
    std::function<void()> open;
    std::string said;
  };
  // The messages differ with the rule broken: a whole number with its range, a number with its
  // range, or a number alone. Text such as 1/8 or 1,5 does not count as a number, 2.5 is refused
  // where a whole number is wanted, and an empty field is reported as nothing typed. The 500 atoms
  // here are the limit for one phase, apart from the 830 for all phases.
  const Case cases[] = {
      {"cycles", [] {}, ed::refinement_dialog, {[] { drv::type_into(ed::refinement_dialog, 1045, "-3"); }},
       [] { ed::Refinement_Dialog(); }, "Cycles of refinement (NCY) must be a whole number from 0 to 100000: -3"},
      {"cycles, a fraction", [] {}, ed::refinement_dialog,
       {[] { drv::type_into(ed::refinement_dialog, 1045, "2.5"); }}, [] { ed::Refinement_Dialog(); },
       "Cycles of refinement (NCY) must be a whole number from 0 to 100000: 2.5"},
      {"Eps", [] {}, ed::refinement_dialog, {[] { drv::type_into(ed::refinement_dialog, 1049, "abc"); }},
       [] { ed::Refinement_Dialog(); }, "Forced termination when shifts are below (Eps) must be a number: abc"},
      {"a relaxation factor left empty", [] {}, ed::refinement_dialog,
       {[] { drv::type_into(ed::refinement_dialog, 1053, ""); }}, [] { ed::Refinement_Dialog(); },
       "Relaxation factor of the profile parameters (R_pr) must be a number: nothing typed"},
      {"the reduction of pattern 1", [] {}, ed::refinement_dialog, {[] { drv::type_into(124, 1094, "5000"); }},
       [] { ed::Refinement_Dialog(); },
       "Reduction factor of the data points (Ste) of pattern 1 must be a whole number from 0 to 1000: 5000"},
      {"ATZ", [] { tlvr::at1(en::Phase_Flags, 1).ATZ = 5.0f; }, ed::phases_dialog,
       {[] { drv::type_into(ed::phases_dialog, 1268, "-5"); }},
       [] { ed::Phases_Dialog(); }, "ATZ of phase 1 must be a number from 0 to 1e+15: -5"},
      {"propagation vectors", [] { tlvr::at1(en::Phase_Flags, 2).Nvk = 1; }, ed::vector_dialog,
       {[] { drv::type_into(ed::vector_dialog, 1347, "60"); }}, [] { ed::Propagation_Vectors_Dialog(2); },
       "Number of propagation vectors of phase 2 must be a whole number from 0 to 50: 60"},
      {"a cell length", [] {}, ed::profile_dialog, {[] { drv::edit_cell(ed::profile_dialog, 1378, 3, 1, "b"); }},
       [] { ed::Profile_Parameters_Dialog(1, 1); }, "Cell b of phase 1 in pattern 1 must be a number: b"},
      {"a width", [] {}, ed::profile_dialog, {[] { drv::edit_cell(143, 1381, 3, 1, "1,5"); }},
       [] { ed::Profile_Parameters_Dialog(1, 1); }, "V-Cagl_ph1_pat1 must be a number: 1,5"},
      {"the zero", [] {}, ed::instrument_dialog, {[] { drv::edit_cell(ed::instrument_dialog, 1415, 1, 1, "0..1"); }},
       [] { ed::Instrument_Parameters_Dialog(1); }, "Zero_pat1 must be a number: 0..1"},
      {"a background coefficient", [] { ed::Store_Background_Kind(1, 0); }, ed::background_model_dialog,
       {[] { drv::edit_cell(ed::background_model_dialog, 1042, 3, 1, "x"); }}, [] { ed::Background_Model_Dialog(1); },
       "Bck_1_pat1 must be a number: x"},
      {"the step", [] {}, ed::profile_data_dialog, {[] { drv::choose_tab(ed::profile_data_dialog, 1441, 109); }, [] { drv::type_into(109, 1167, "400"); }},
       [] { ed::Profile_Data_Dialog(1); }, "Step of pattern 1 must be a number from 0 to 360: 400"},
      {"Cthm", [] {}, ed::geometry_dialog, {[] { drv::choose_tab(ed::geometry_dialog, 1487, 301); }, [] { drv::type_into(301, 1096, "0.8.1"); }}, [] { ed::Geometry_Dialog(1); },
       "Cthm of pattern 1 must be a number: 0.8.1"},
      {"the number of atoms", [] {}, ed::atoms_dialog, {[] { drv::type_into(ed::atoms_dialog, 1356, "501"); }},
       [] { ed::Nuclear_Atoms_Dialog(1); }, "Number of atoms of phase 1 must be a whole number from 0 to 500: 501"},
      {"a coordinate", [] {}, ed::atoms_dialog, {[] { drv::edit_cell(ed::atoms_dialog, 1353, 5, 1, "1/8"); }},
       [] { ed::Nuclear_Atoms_Dialog(1); }, "y of atom 1 (Fe1) of phase 1 must be a number: 1/8"},
      {"the origin of the background", [] {}, ed::background_type_dialog,
       {[] { drv::type_into(ed::background_type_dialog, 1180, "forty"); }}, [] { ed::Background_Type_Dialog(1); },
       "Origin of the background (Bkpos) of pattern 1 must be a number: forty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a fresh file and model, so the change made for one row does not reach the
    // next.
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    c.change();
    Expect_Ok_Refused(c.dialog, c.type, c.open, c.said);
  }
}

}  // namespace
