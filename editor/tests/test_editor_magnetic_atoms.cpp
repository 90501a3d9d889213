// The atom grids of modulated, nuclear-and-magnetic, magnetic and conical
// phases on control files written by the engine's writer: the column titles
// by the phase type, the rows of the grids below the atoms, OK without a
// change giving the same file, an edit read back by the engine, and a failed
// OK storing nothing.
#include <functional>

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

// Phase 1 of the shared two-phase fixture stands for the phase under test. Tests keep the returned
// text and compare it with rendered_model() after an OK that should change nothing.
class EditorMagneticAtoms : public Editor_Test {
 protected:
  // The two-phase fixture with phase 1 of type `jbt`, changed by `change`.
  std::string writer_fixture(int jbt, const std::function<void()>& change) {
    // The type is set before `change` runs, so a change that depends on Jbt sees the new one. Both
    // edits are made inside written_fixture, so the text that comes back already holds them.
    return written_fixture(pcr_text(two_phases()), [&] {
      tlvr::at1(en::Phase_Flags, 1).Jbt = jbt;
      change();
    });
  }
};

// `slot` counts atoms and `k` is the parameter number, both from 1. The grids place parameters by
// column, so the tests below compare a cell with the parameter it must come from.
float value(int slot, int k) { return en::Atom_Parameters.Atom_Value(slot, k); }
float& value_ref(int slot, int k) { return en::Atom_Parameters.Atom_Value(slot, k); }
// An empty text stands for "no box was shown", so a missing message fails the comparison instead
// of calling back() on an empty list.
std::string last_message() { return drv::prompts().empty() ? std::string() : drv::prompts().back().message; }

constexpr int modulated = ed::modulated_atoms_dialog;

TEST_F(EditorMagneticAtoms, ModulatedAtomsWithTwoDisplacementVectors) {
  const std::string before = writer_fixture(15, [] {
    auto& A = en::Atom_Parameters;
    tlvr::at1(A.N_t, 1) = 1;  // Fe1: a moment and two displacement vectors
    // Parameters 6 to 12 get 0.1 to 0.7, all different, so that a value shown or stored in the
    // wrong column cannot pass unnoticed.
    for (int k = 6; k <= 12; ++k) value_ref(1, k) = 0.1f * static_cast<float>(k - 5);
    tlvr::at1(A.Nki, 1) = 2;
    // Each displacement vector takes seven parameters: 19 to 25 for the first and 26 to 32 for the
    // second. Parameter k holds 0.01 * (k - 18), so parameter 26 holds 0.08.
    for (int k = 19; k <= 32; ++k) value_ref(1, k) = 0.01f * static_cast<float>(k - 18);
    tlvr::at1(A.Dep, 1) = {1, 1, 0, 0, 0, 0};
    tlvr::at1(A.Dvek, 1) = {1, 1, 0, 0, 0, 0};
    tlvr::at1(A.Mag, 1) = 1;
    tlvr::at1(A.N_t, 2) = 0;
  });
  // The checks on the vector grid mean nothing unless both vectors are still there after the
  // fixture, so the test stops here if they are not.
  ASSERT_EQ(tlvr::at1(en::Atom_Parameters.Nki, 1), 2);
  // Steps are queued before the dialog is opened, because the call that opens it returns only
  // after they have closed it again. Each step sees the dialog as the step before left it.
  drv::user_step([] {
    EXPECT_EQ(drv::grid_column_title(modulated, 1366, 1), "Re[x]");
    EXPECT_EQ(drv::grid_column_title(modulated, 1366, 11), "Im[z]");
    EXPECT_EQ(drv::grid_column_title(modulated, 1366, 13), "MPhase");
    // The moment grid has one row for each atom with a moment. Fe1 has N_t 1 and O1 has N_t 0, so
    // one row is left.
    EXPECT_EQ(drv::grid_size(modulated, 1366)[0], 1);
    EXPECT_EQ(drv::field_state(modulated, 1367), gk::FieldDisabled) << "no anisotropic atom";
    // This grid has a row for each vector, not for each atom. Fe1 has two vectors, so the label
    // "Atom #  1" appears twice.
    EXPECT_EQ(drv::grid_size(modulated, 1368)[0], 2);
    EXPECT_EQ(drv::grid_row_label(modulated, 1368, 1), "Atom #  1");
    EXPECT_EQ(drv::grid_row_label(modulated, 1368, 2), "Atom #  1");
    // Cells are addressed by column, then row. Column 1 of row 2 is the first parameter of the
    // second vector, 19 + 7 = 26.
    EXPECT_EQ(drv::grid_cell_text(modulated, 1368, 1, 2), "0.08000") << "vector 2 from parameter 26";
    EXPECT_EQ(drv::grid_cell_text(modulated, 1365, 15, 1), "Magnetic");
    drv::push_button(modulated, 1);
  });
  ed::Modulated_Atoms_Dialog(1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // O1 made magnetic: its new moment row must be filled; a seventh vector
  // is refused; a modulation amplitude edited.
  drv::answer_button("Error Message", 1, true);
  // Column 15 holds the kind of the atom. Entry 2 for O1 ends up as N_t 1, which the check after
  // the read back confirms.
  drv::user_step([] { drv::choose_cell_entry(modulated, 1365, 15, 2, 2); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(modulated, 1366)[0], 2);
    EXPECT_EQ(drv::grid_row_label(modulated, 1366, 2), "Atom #  2");
    // The new row starts blank rather than with zeros, and this is what makes the OK below fail
    // until the user has filled it.
    EXPECT_EQ(drv::grid_cell_text(modulated, 1366, 1, 2), "");
    drv::push_button(modulated, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(modulated)) << "a failed OK keeps the dialog open";
    EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 2), 0) << "and stores nothing";
    // The moment values are in the odd columns, 1 to 13, for parameters 6 to 12: column 1 is
    // parameter 6 and column 13 is parameter 12. All seven are filled so that only the vector
    // count is left to refuse.
    for (int c = 1; c <= 13; c += 2) drv::edit_cell(modulated, 1366, c, 2, "0.5");
    drv::edit_cell(modulated, 1365, 16, 1, "7");
    drv::push_button(modulated, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(modulated)) << "seven vectors do not fit";
    // The count is put back in a step of its own, so that the vector grid has its two rows again
    // before the next step edits row 2.
    drv::edit_cell(modulated, 1365, 16, 1, "2");
  });
  drv::user_step([] {
    drv::edit_cell(modulated, 1368, 3, 2, "0.25");
    drv::push_button(modulated, 1);
  });
  ed::Modulated_Atoms_Dialog(1);
  // Two OKs were refused, first for the blank moment row and then for the count. The last box must
  // be the one about the count, with the typed 7 at its end.
  EXPECT_EQ(last_message(), "Ndvk of atom 1 (Fe1) of phase 1 must be a whole number from 0 to 6: 7");
  // From here on the checks look at what the engine read from the saved file, so a value that the
  // dialog stored but the writer dropped would fail.
  save_and_read_back();
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 2), 1);
  EXPECT_FLOAT_EQ(value(2, 6), 0.5f);
  EXPECT_FLOAT_EQ(value(1, 27), 0.25f) << "Dy of vector 2";
  // Dy, column 3 of row 2, is parameter 27. Its neighbour 26 must still hold 0.08, which shows
  // that the edit did not move to another column.
  EXPECT_FLOAT_EQ(value(1, 26), 0.08f);
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.Nki, 1), 2);
}

TEST_F(EditorMagneticAtoms, NegativeTypeTitlesSphericalComponents) {
  // The sign of Jbt picks the titles: 15 gives Re[x] to Im[z], and -15 gives Re[m] to Im[Thet].
  // Nothing else is changed in the fixture.
  writer_fixture(-15, [] {});
  drv::user_step([] {
    EXPECT_EQ(drv::grid_column_title(modulated, 1366, 1), "Re[m]");
    EXPECT_EQ(drv::grid_column_title(modulated, 1366, 11), "Im[Thet]");
    // No atom is given a moment here, so the grid is disabled, but its titles must follow the type
    // all the same.
    EXPECT_EQ(drv::field_state(modulated, 1366), gk::FieldDisabled);
    drv::push_button(modulated, 2);
  });
  ed::Modulated_Atoms_Dialog(1);
}

constexpr int nuclear_magnetic = ed::nuclear_magnetic_atoms_dialog;

TEST_F(EditorMagneticAtoms, NuclearAndMagneticAtomsAndAnUnsetChoice) {
  const std::string before = writer_fixture(10, [] {
    auto& A = en::Atom_Parameters;
    tlvr::at1(A.N_t, 1) = 3;  // moment and betas
    for (int k = 6; k <= 12; ++k) value_ref(1, k) = 0.5f;
    // The betas are parameters 13 to 18 with 0.001 to 0.006. Column 3 of the beta grid is the
    // second of them, parameter 14, hence "0.00200" below.
    for (int k = 13; k <= 18; ++k) value_ref(1, k) = 0.001f * static_cast<float>(k - 12);
  });
  ASSERT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 1), 3);
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(nuclear_magnetic, 1363)[0], 1);
    // The size is given as rows, then columns. Fe1 alone has betas, so there is one row.
    EXPECT_EQ(drv::grid_size(nuclear_magnetic, 1364), (std::array<int, 2>{1, 14}));
    EXPECT_EQ(drv::grid_column_title(nuclear_magnetic, 1364, 1), "B11");
    EXPECT_EQ(drv::grid_cell_text(nuclear_magnetic, 1364, 3, 1), "0.00200");
    drv::push_button(nuclear_magnetic, 1);
  });
  ed::Nuclear_Magnetic_Atoms_Dialog(1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // O1 to "Biso -> BAniso": N_t 5 with a row of betas.
  drv::user_step([] { drv::choose_cell_entry(nuclear_magnetic, 1362, 15, 2, 6); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(nuclear_magnetic, 1364)[0], 2);
    EXPECT_EQ(drv::grid_row_label(nuclear_magnetic, 1364, 2), "Atom #  2");
    // The six betas are in the odd columns 1 to 11. Each is filled, since the row of a newly
    // anisotropic atom has to be complete before OK.
    for (int c = 1; c <= 11; c += 2) drv::edit_cell(nuclear_magnetic, 1364, c, 2, "0.004");
    drv::push_button(nuclear_magnetic, 1);
  });
  ed::Nuclear_Magnetic_Atoms_Dialog(1);
  save_and_read_back();
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 2), 5);
  EXPECT_FLOAT_EQ(value(2, 13), 0.004f);

  // A kind the list does not hold keeps its N_t.
  tlvr::at1(en::Atom_Parameters.N_t, 2) = 9;
  drv::user_step([] {
    // No entry of the list stands for 9, so the cell is blank. OK must take this blank as "leave
    // it", not as a first entry or a zero.
    EXPECT_EQ(drv::grid_cell_text(nuclear_magnetic, 1362, 15, 2), "");
    drv::push_button(nuclear_magnetic, 1);
  });
  ed::Nuclear_Magnetic_Atoms_Dialog(1);
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.N_t, 2), 9);
}

constexpr int magnetic = ed::magnetic_atoms_dialog;

TEST_F(EditorMagneticAtoms, MagneticMomentsAndBasisFunctions) {
  const std::string before = writer_fixture(1, [] {
    // Parameter k holds 0.25 * (k - 5), so 12 holds 1.75 and 15 holds 2.5. Parameters 13 to 15 are
    // the betas in this layout and coefficients in the one with basis functions.
    for (int k = 6; k <= 15; ++k) value_ref(1, k) = 0.25f * static_cast<float>(k - 5);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_column_title(magnetic, 1358, 1), "Rx");
    EXPECT_EQ(drv::grid_column_title(magnetic, 1272, 1), "B11");
    // Columns 1, 3 and 5 show parameters 13 to 15. The next value column, 7, takes no input for
    // this type of phase.
    EXPECT_EQ(drv::grid_cell_state(magnetic, 1272, 7, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_text(magnetic, 1358, 13, 1), "1.75000") << "MPhase, parameter 12";
    EXPECT_EQ(drv::grid_cell_text(magnetic, 1272, 5, 1), "2.50000") << "parameter 15";
    drv::edit_cell(magnetic, 1358, 3, 2, "1.125");
    drv::push_button(magnetic, 1);
  });
  const std::string edited_before = before;
  ed::Magnetic_Atoms_Dialog(1);
  save_and_read_back();
  EXPECT_FLOAT_EQ(value(2, 7), 1.125f) << "Ry of O1";
  EXPECT_FLOAT_EQ(value(1, 15), 2.5f);

  // With basis functions: the coefficients below, the middle grid disabled.
  tlvr::at1(en::Phase_Flags, 1).Isy = -2;
  // Isy was changed in the model after the read back, so the dialog has to choose its layout from
  // the model when it opens.
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(magnetic, 1358), gk::FieldDisabled);
    EXPECT_EQ(drv::field_text(magnetic, 1397), "Basis Functions Coefficients");
    EXPECT_EQ(drv::grid_cell_text(magnetic, 1272, 1, 1), "0.25000") << "C1, parameter 6";
    // The coefficients are not one unbroken run of parameters. C1 to C6 are 6 to 11, then 12 is
    // skipped because it is MPhase, and C7 goes on at 13: 0.25 * (13 - 5) = 2.0. MPhase itself
    // comes last, in column 19.
    EXPECT_EQ(drv::grid_cell_text(magnetic, 1272, 13, 1), "2.00000") << "C7, parameter 13";
    EXPECT_EQ(drv::grid_cell_text(magnetic, 1272, 19, 1), "1.75000") << "MPhase, parameter 12";
    drv::push_button(magnetic, 2);
  });
  ed::Magnetic_Atoms_Dialog(1);
}

constexpr int conical = ed::conical_atoms_dialog;

TEST_F(EditorMagneticAtoms, ConicalAtomsKeepTheDialogOpenOnAnEmptyCell) {
  const std::string before = writer_fixture(5, [] {
    // Parameters 6 to 10 get 10 to 50, so column 9 shows parameter 10 as 50 and column 7, Cone
    // (Phi), shows parameter 9 as 40.
    for (int k = 6; k <= 10; ++k) value_ref(1, k) = 10.0f * static_cast<float>(k - 5);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_column_title(conical, 1440, 7), "Cone (Phi)");
    EXPECT_EQ(drv::grid_cell_text(conical, 1440, 9, 1), "50.00000");
    drv::push_button(conical, 1);
  });
  ed::Conical_Atoms_Dialog(1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  drv::answer_button("Error Message", 1, true);
  // Raising the count from 2 to 3 adds a blank third row, and it is this row that makes the next
  // OK fail.
  drv::user_step([] { drv::type_into(conical, 1356, "3"); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(conical, 1440)[0], 3);
    // This edit is valid, but it must not reach the model while another row is refused. It has to
    // stay in the grid through the refusal and be stored by the later OK.
    drv::edit_cell(conical, 1440, 9, 1, "35");
    drv::push_button(conical, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(conical));
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 2) << "nothing stored";
    // Going back to two atoms takes the blank row away, so OK can succeed without the third atom
    // ever being filled.
    drv::type_into(conical, 1356, "2");
  });
  drv::user_step([] { drv::push_button(conical, 1); });
  ed::Conical_Atoms_Dialog(1);
  save_and_read_back();
  EXPECT_FLOAT_EQ(value(1, 10), 35.0f) << "the cone angle theta";
  EXPECT_FLOAT_EQ(value(1, 9), 40.0f);
}

}  // namespace

namespace {

constexpr int modes = ed::mode_atoms_dialog;

// Phase 1 with two mode vectors (Fe1 and O1 of GM1+) and one amplitude,
// A_GM1+ = 0.125.
void put_modes_of_phase_1() {
    auto& S = en::Symmetry_Modes;
    S.Modes_Present = true;
    en::Mode_Vector_Type v1{1, "Fe1", "GM1+", 0.5f, 1.0f, 0.0f, 0.0f};
    en::Mode_Vector_Type v2{1, "O1", "GM1+", 0.5f, 0.0f, 1.0f, 0.0f};
    // The outer list has one entry for each phase, so phase 2 needs its own empty list.
    // N_vector_modes below must agree with the length of the first.
    S.Vector_Modes = {{v1, v2}, {}};
    en::Phase_Modes_Type& pm = tlvr::at1(S.Phase, 1);
    pm.N_vector_modes = 2;
    pm.N_Amplitudes = 1;
    pm.Amplitude_Flags[0] = 1;
    pm.Amplitude_Name = {"A_GM1+"};
    pm.Amplitude_value = {0.125f};
    pm.Refinement_code = {0.0f};
    tlvr::at1(en::Phase_Flags, 1).Furth = 1;
    // An amplitude is kept in two places, in the mode record and in the profile parameters from
    // slot 98 on. Value and name must be the same in both, and Furth counts the slots used.
    en::Profile_Parameters.Profile_Value(1, 98, 1) = 0.125f;
    en::Profile_Parameters.Profile_Parameter_Name(1, 98) = "A_GM1+";
}

TEST_F(EditorMagneticAtoms, SymmetryModesVectorsAndAmplitudes) {
  const std::string before = writer_fixture(6, put_modes_of_phase_1);
  ASSERT_EQ(tlvr::at1(en::Symmetry_Modes.Phase, 1).N_vector_modes, 2);
  // Phase 2 has no modes. Its value is noted before the edits, because adding a mode to phase 1
  // must not shift it.
  const int other_free_slot = tlvr::at1(en::Profile_Parameters.First_Free_Slot, 2);
  drv::user_step([] {
    EXPECT_EQ(drv::grid_row_label(modes, 1065, 2), "Vector #  2");
    EXPECT_EQ(drv::grid_cell_text(modes, 1065, 2, 2), "O1");
    EXPECT_EQ(drv::grid_cell_text(modes, 1065, 7, 1), "0.500000");
    EXPECT_EQ(drv::grid_row_label(modes, 1066, 1), "Mode #  1");
    EXPECT_EQ(drv::grid_cell_text(modes, 1066, 2, 1), "0.125000");
    EXPECT_EQ(drv::field_text(modes, 1061), "1");
    EXPECT_EQ(drv::grid_size(modes, 1028)[0], 2);
    drv::push_button(modes, 1);
  });
  ed::Symmetry_Mode_Atoms_Dialog(1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // A second mode: refused while its row is empty, then filled.
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] { drv::type_into(modes, 1061, "2"); });
  // OK is pushed in a step after the count was typed, when the second mode's row is there but
  // still blank.
  drv::user_step([] { drv::push_button(modes, 1); });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(modes));
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Furth, 1) << "nothing stored";
    // Column 3 is the refinement tick of the amplitude. It is set after the refused OK, which
    // shows that the dialog can still be used.
    drv::click_cell_check(modes, 1066, 3, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_colour(modes, 1066, 2, 1), ed::State_Colour("refin")) << "blue at once";
    drv::edit_cell(modes, 1066, 1, 2, "A_GM2");
    drv::edit_cell(modes, 1066, 2, 2, "0.3");
    drv::edit_cell(modes, 1066, 4, 2, "0");
    // Column 7 of the vector grid is the coefficient. Row 2 is the vector of O1, which is read
    // back as Coeff 0.75 below.
    drv::edit_cell(modes, 1065, 7, 2, "0.75");
    drv::push_button(modes, 1);
  });
  ed::Symmetry_Mode_Atoms_Dialog(1);
  EXPECT_EQ(last_message(), "The Label Amplitude of mode 2 of phase 1 is blank");
  EXPECT_EQ(tlvr::at1(en::Profile_Parameters.First_Free_Slot, 2), other_free_slot) << "the other phase's slots";
  save_and_read_back();
  const en::Phase_Modes_Type& pm = tlvr::at1(en::Symmetry_Modes.Phase, 1);
  // Furth, N_Amplitudes and the slots have to grow together: the first amplitude stays in slot 98
  // and the new one goes to 99.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Furth, 2);
  EXPECT_EQ(pm.N_Amplitudes, 2);
  EXPECT_EQ(tlvr::at1(pm.Amplitude_Name, 2), "A_GM2");
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 99, 1), 0.3f);
  // Only a code other than zero is asked for, because zero means not refined and the exact code
  // depends on the numbering of the refined parameters.
  EXPECT_NE(en::Profile_Parameters.Profile_Code(1, 98, 1), 0.0f) << "the ticked amplitude";
  EXPECT_FLOAT_EQ(tlvr::at1(tlvr::at1(en::Symmetry_Modes.Vector_Modes, 1), 2).Coeff, 0.75f);
  EXPECT_EQ(tlvr::at1(en::Profile_Parameters.First_Free_Slot, 1), 99);

  // No vectors: a count of 0 is stored.
  drv::user_step([] { drv::type_into(modes, 1062, "0"); });
  // The count of vectors goes to 0 while the two amplitudes stay as they are. The result is
  // checked in the model itself, without a read back.
  drv::user_step([] { drv::push_button(modes, 1); });
  ed::Symmetry_Mode_Atoms_Dialog(1);
  EXPECT_EQ(tlvr::at1(en::Symmetry_Modes.Phase, 1).N_vector_modes, 0);
}

}  // namespace

namespace {

constexpr int rigid = ed::rigid_atoms_dialog;

std::vector<std::string> labels_of(int phase) {
  std::vector<std::string> labels;
  // The atoms of all phases lie one after another in the same table, so atom i of a phase is in
  // slot Atoms_Before(phase) + i.
  const int first = ed::Atoms_Before(phase);
  for (int i = 1; i <= tlvr::at1(en::Phase_Flags, phase).Nat; ++i)
    labels.push_back(tlvr::at1(en::Atom_Parameters.Atom_Label, first + i));
  return labels;
}

class EditorRigidAtoms : public Editor_Test {
 protected:
  // Phase 1 of type 4 with these atoms.
  std::string rigid_fixture(const std::vector<std::string>& labels) {
    std::vector<Phase_Spec> phases = two_phases();
    phases[0].atoms.clear();
    float x = 0.1f;
    // The species is the first letter of the label. x is raised before it is used, so the first
    // atom is at 0.2, the second at 0.3, and no two atoms coincide.
    for (const std::string& l : labels) phases[0].atoms.push_back(atom(l, l.substr(0, 1), x += 0.1f, 0.2f, 0.3f));
    return written_fixture(pcr_text(phases), [] {
      tlvr::at1(en::Phase_Flags, 1).Jbt = 4;
      for (int s = 1; s <= tlvr::at1(en::Phase_Flags, 1).Nat; ++s) {
        const std::string label = tlvr::at1(en::Atom_Parameters.Atom_Label, s);
        // A label that ends in 1 marks the first atom of a block, and the values of the whole
        // block are kept on that atom. "O0", "O" and "N" do not match and stay without them. The
        // labels must not be empty, because back() needs a character.
        if (label.back() == '1') {
          en::Atom_Parameters.Atom_Value(s, 7) = 30.0f;  // Theta of the block
          en::Atom_Parameters.Atom_Value(s, 12) = 0.25f;
        }
        en::Atom_Parameters.Atom_Value(s, 9) = 1.5f;  // the distance from the block's origin
      }
    });
  }
};

TEST_F(EditorRigidAtoms, FreeAtomsFirstThenTheBlock) {
  const std::string before = rigid_fixture({"O0", "Ph1", "Ph2", "Ph3"});
  ASSERT_EQ(labels_of(1), (std::vector<std::string>{"O0", "Ph1", "Ph2", "Ph3"}));
  drv::user_step([] {
    // One free atom, O0, and one block. The block's name "Ph" is what its labels have in common
    // before the number.
    EXPECT_EQ(drv::field_text(rigid, 1411), "1");
    EXPECT_EQ(drv::field_text(rigid, 1409), "1");
    EXPECT_EQ(drv::grid_cell_text(rigid, 1407, 1, 1), "Ph");
    EXPECT_EQ(drv::grid_cell_text(rigid, 1407, 2, 1), "3");
    EXPECT_EQ(drv::grid_cell_text(rigid, 1407, 9, 1), "30.00000");
    EXPECT_EQ(drv::grid_size(rigid, 1408)[0], 3);
    // The rows of this grid are labelled by block, so the third atom of block 1 still reads "#
    // 1".
    EXPECT_EQ(drv::grid_row_label(rigid, 1408, 3), "#  1");
    drv::push_button(rigid, 1);
  });
  ed::Rigid_Body_Atoms_Dialog(1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // The block's Theta edited; one more atom in the block.
  drv::user_step([] {
    drv::edit_cell(rigid, 1407, 9, 1, "45");
    // The larger count adds the fourth row, which the next step can then fill.
    drv::edit_cell(rigid, 1407, 2, 1, "4");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(rigid, 1408)[0], 4);
    // No label is typed for the new atom. The block's name and the atom's place in it give "Ph4",
    // as the labels after the read back show.
    drv::edit_cell(rigid, 1408, 1, 4, "C");
    for (int c : {2, 4, 6, 8, 10}) drv::edit_cell(rigid, 1408, c, 4, c == 10 ? "1" : "0.5");
    drv::push_button(rigid, 1);
  });
  ed::Rigid_Body_Atoms_Dialog(1);
  save_and_read_back();
  EXPECT_EQ(labels_of(1), (std::vector<std::string>{"O0", "Ph1", "Ph2", "Ph3", "Ph4"}));
  // The free atom O0 takes slot 1, so the block starts at slot 2 and the new atom Ph4 is in slot
  // 5.
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Value(2, 7), 45.0f) << "Theta on the block's first atom";
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Value(5, 9), 0.5f);

  // The Z-matrix layout keeps B and Occ as stored.
  const float b = en::Atom_Parameters.Atom_Value(3, 4);
  drv::user_step([] { drv::click_check(rigid, 1311); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(rigid, 1408)[1], 10);
    EXPECT_EQ(drv::grid_column_title(rigid, 1408, 2), "Distance");
    EXPECT_EQ(drv::grid_column_title(rigid, 1408, 8), "N1");
    // In a Z-matrix the first atom has no earlier atom to refer to, so its N1 cannot be edited.
    EXPECT_EQ(drv::grid_cell_state(rigid, 1408, 8, 1), gk::FieldReadOnly);
    drv::push_button(rigid, 1);
  });
  ed::Rigid_Body_Atoms_Dialog(1);
  EXPECT_EQ(en::Atom_Parameters.Atom_Value(3, 4), b);
}

TEST_F(EditorRigidAtoms, TheLabelsGiveTheBlocksAndTheOrderChangesOnOk) {
  rigid_fixture({"Ph1", "Ph2", "Ph3", "O0"});
  // Nothing is edited, yet this OK does change the model: free atoms are stored before the blocks,
  // so O0 moves from the last place to the first.
  drv::user_step([] { drv::push_button(rigid, 1); });
  ed::Rigid_Body_Atoms_Dialog(1);
  EXPECT_EQ(labels_of(1), (std::vector<std::string>{"O0", "Ph1", "Ph2", "Ph3"}));
  save_and_read_back();
  EXPECT_EQ(labels_of(1), (std::vector<std::string>{"O0", "Ph1", "Ph2", "Ph3"}));

  // Two blocks whose names are in each other's labels: each atom once.
  rigid_fixture({"C1", "C2", "Ca1", "Ca2"});
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(rigid, 1409), "2");
    // "C" is also the start of "Ca1" and "Ca2". Matching by the start of the label alone would
    // give block C four rows and block Ca two, six in all; the right answer is two and two.
    EXPECT_EQ(drv::grid_size(rigid, 1408)[0], 4);
    EXPECT_EQ(drv::grid_row_label(rigid, 1408, 3), "#  2");
    EXPECT_EQ(drv::field_state(rigid, 1361), gk::FieldDisabled) << "no free atom";
    drv::push_button(rigid, 2);
  });
  ed::Rigid_Body_Atoms_Dialog(1);

  // Free atoms only: the block part disabled.
  rigid_fixture({"O", "N"});
  drv::user_step([] {
    // Labels without a number make no block, so both the block grid and the check for the Z-matrix
    // layout have nothing to act on.
    EXPECT_EQ(drv::field_state(rigid, 1407), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(rigid, 1311), gk::FieldDisabled);
    drv::push_button(rigid, 2);
  });
  ed::Rigid_Body_Atoms_Dialog(1);
}

}  // namespace

namespace {

// A cell that does not read in the atom grids of the moment, mode and
// rigid-body phases, in their multipole rows and in the user's symmetry
// operators keeps the dialog open with a box that names the cell by its
// column, its row (atom, vector, mode, block, operator) and its phase, what it
// takes and what was typed; Cancel then leaves the model as it was.
class EditorAtomGridCells : public EditorRigidAtoms {
 protected:
  // The two-phase fixture with phase 1 of type `jbt`, changed by `change`.
  void moment_fixture(int jbt, const std::function<void()>& change = [] {}) {
    // The same set-up as writer_fixture, but the text is dropped, since these tests do not compare
    // files.
    written_fixture(pcr_text(two_phases()), [&] {
      tlvr::at1(en::Phase_Flags, 1).Jbt = jbt;
      change();
    });
  }
};

TEST_F(EditorAtomGridCells, ACellThatDoesNotReadIsNamedWithWhatItTakes) {
  // One row of the table below: `load` builds the model, `open` shows the dialog, `type` makes the
  // entry, and `said` is the whole text of the box, compared with nothing left out.
  struct Case {
    const char* what;
    std::function<void()> load;
    int dialog;
    std::vector<std::function<void()>> type;  // the user's steps, OK pushed after the last
    std::function<void()> open;
    std::string said;
  };
  const auto moments = [this] {
    moment_fixture(1, [] {
      for (int k = 6; k <= 15; ++k) value_ref(1, k) = 0.25f;
    });
  };
  const auto modulated_fixture = [this] {
    moment_fixture(15, [] {
      tlvr::at1(en::Atom_Parameters.N_t, 1) = 1;
      tlvr::at1(en::Atom_Parameters.Nki, 1) = 2;
      tlvr::at1(en::Atom_Parameters.Dep, 1) = {1, 1, 0, 0, 0, 0};
      tlvr::at1(en::Atom_Parameters.Dvek, 1) = {1, 1, 0, 0, 0, 0};
    });
  };
  const auto mode_fixture = [this] { moment_fixture(6, put_modes_of_phase_1); };
  const auto rigid_block = [this] { rigid_fixture({"O0", "Ph1", "Ph2", "Ph3"}); };
  const auto user_operators = [this] {
    std::vector<Phase_Spec> phases = two_phases();
    phases[0].isy = -1;
    phases[0].jbt = 0;
    // The header announces three operators and no magnetic matrices. The first operator is the
    // identity, and grid 1237 starts after it, so its row 2 is operator 3. With no matrices in the
    // file, the last case has to add one before it can edit its cells.
    phases[0].symmetry_lines = {"!Nsym Cen Laue MagMat", "   3   1   1   0", "!", "SYMM x,y,z", "SYMM -x,-y,z",
                                "SYMM x+1/2,y,z", "!"};
    control_file(pcr_text(phases));
    // Read_Pcr_Model returns an error text, empty on success. A failed ASSERT leaves only this
    // lambda, not the test around it.
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  };
  // Many of the entries begin like a number: "1,5", "1..2", "2e", "0.1.2". A reader that stops at
  // the first character it cannot use would take "1,5" as 1, so the whole cell has to be read. The
  // counts are just outside their range, as 501 for 0 to 500.
  const Case cases[] = {
      {"a magnetic rotation", moments, magnetic, {[] { drv::edit_cell(magnetic, 1357, 3, 1, "x"); }},
       [] { ed::Magnetic_Atoms_Dialog(1); }, "Mag. Rot. of atom 1 (Fe1) of phase 1 must be a whole number from -999 to 999: x"},
      {"a moment", moments, magnetic, {[] { drv::edit_cell(magnetic, 1358, 5, 2, "1,5"); }},
       [] { ed::Magnetic_Atoms_Dialog(1); }, "Rz of atom 2 (O1) of phase 1 must be a number: 1,5"},
      {"a label", moments, magnetic, {[] { drv::edit_cell(magnetic, 1357, 1, 2, ""); }},
       [] { ed::Magnetic_Atoms_Dialog(1); }, "The Label of atom 2 of phase 1 is blank"},
      {"the number of atoms", moments, magnetic, {[] { drv::type_into(magnetic, 1356, "501"); }},
       [] { ed::Magnetic_Atoms_Dialog(1); }, "Number of atoms of phase 1 must be a whole number from 0 to 500: 501"},
      {"a cone angle", [this] { moment_fixture(5); }, conical,
       {[] { drv::edit_cell(conical, 1440, 7, 1, "1..2"); }}, [] { ed::Conical_Atoms_Dialog(1); },
       "Cone (Phi) of atom 1 (Fe1) of phase 1 must be a number: 1..2"},
      {"a displacement", modulated_fixture, modulated, {[] { drv::edit_cell(modulated, 1368, 3, 2, "y"); }},
       [] { ed::Modulated_Atoms_Dialog(1); }, "Dy of displacement vector 2 of atom 1 (Fe1) of phase 1 must be a number: y"},
      {"a modulated moment", modulated_fixture, modulated, {[] { drv::edit_cell(modulated, 1366, 1, 1, "m"); }},
       [] { ed::Modulated_Atoms_Dialog(1); }, "Re[x] of atom 1 (Fe1) of phase 1 must be a number: m"},
      {"a beta of a nuclear and magnetic atom",
       [this] { moment_fixture(10, [] { tlvr::at1(en::Atom_Parameters.N_t, 1) = 3; }); },
       nuclear_magnetic, {[] { drv::edit_cell(nuclear_magnetic, 1364, 3, 1, "2e"); }},
       [] { ed::Nuclear_Magnetic_Atoms_Dialog(1); }, "B22 of atom 1 (Fe1) of phase 1 must be a number: 2e"},
      {"a mode vector", mode_fixture, modes, {[] { drv::edit_cell(modes, 1065, 5, 1, "a"); }},
       [] { ed::Symmetry_Mode_Atoms_Dialog(1); }, "Vy of vector 1 of phase 1 must be a number: a"},
      {"a mode amplitude", mode_fixture, modes, {[] { drv::edit_cell(modes, 1066, 2, 1, "b"); }},
       [] { ed::Symmetry_Mode_Atoms_Dialog(1); }, "Amplitude of mode 1 (A_GM1+) of phase 1 must be a number: b"},
      {"a mode output", mode_fixture, modes, {[] { drv::edit_cell(modes, 1066, 4, 1, "3"); }},
       [] { ed::Symmetry_Mode_Atoms_Dialog(1); },
       "PXT Output of mode 1 (A_GM1+) of phase 1 must be a whole number from -1 to 2: 3"},
      {"a free atom", rigid_block, rigid, {[] { drv::edit_cell(rigid, 1361, 5, 1, "0.1.2"); }},
       [] { ed::Rigid_Body_Atoms_Dialog(1); }, "Y of free atom 1 (O0) of phase 1 must be a number: 0.1.2"},
      {"a block", rigid_block, rigid, {[] { drv::edit_cell(rigid, 1407, 9, 1, "t"); }},
       [] { ed::Rigid_Body_Atoms_Dialog(1); }, "Theta of block 1 (Ph) of phase 1 must be a number: t"},
      {"the count of a block", rigid_block, rigid, {[] { drv::edit_cell(rigid, 1407, 2, 1, "three"); }},
       [] { ed::Rigid_Body_Atoms_Dialog(1); }, "N. Atoms of block 1 (Ph) of phase 1 must be a whole number from 0 to 500: three"},
      {"an atom of a block", rigid_block, rigid, {[] { drv::edit_cell(rigid, 1408, 2, 2, "-"); }},
       [] { ed::Rigid_Body_Atoms_Dialog(1); }, "R of atom 2 of block 1 (Ph) of phase 1 must be a number: -"},
      {"a symmetry operator", user_operators, ed::symmetry_dialog, {[] { drv::edit_cell(145, 1237, 2, 2, ""); }},
       [] { ed::Symmetry_Operators_Dialog(1, 0); }, "Symmetry operator 3 of phase 1 is blank"},
      {"the phase of a magnetic matrix", user_operators, ed::symmetry_dialog,
       {[] { drv::choose_tab(ed::symmetry_dialog, 1216, 149); }, [] { drv::type_into(149, 1240, "1"); },
        [] {
          // The operator in column 2 is filled with a valid text, so that the phase in column 3 is
          // the only cell OK can object to.
          drv::edit_cell(149, 1241, 2, 1, "u,v,w");
          drv::edit_cell(149, 1241, 3, 1, "x");
        }},
       [] { ed::Symmetry_Operators_Dialog(1, 1); },
       "Phase of magnetic matrix 1 of operator 1 of phase 1 must be a number: x"},
  };
  for (const Case& c : cases) {
    // All cases share one test body, so the trace adds the name of the case to a failure.
    SCOPED_TRACE(c.what);
    c.load();
    // The fixture is loaded anew for each case, so nothing typed in one can reach the next.
    Expect_Ok_Refused(c.dialog, c.type, c.open, c.said);
  }
}

}  // namespace
