// The road of one edit, end to end through the program: open a control file,
// change phases, symmetry and atoms in the dialogs, save, and read the saved
// file back with the engine's reader, an independent reader of what the
// editor wrote.
#include <sstream>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "morvet_refinement_codes.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorRoad = Editor_Test;

// A newline at the end of the text adds no empty last line, so texts that differ only there give
// the same list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `after` that differ from those of `before` (same count).
std::vector<std::string> changed_lines(const std::string& before, const std::string& after) {
  const auto a = lines_of(before), b = lines_of(after);
  // EXPECT_EQ lets the comparison go on after a different count, and the loop stops at the shorter
  // text. Lines are paired by position, so one inserted line would make those after it count as
  // changed.
  EXPECT_EQ(a.size(), b.size());
  std::vector<std::string> changed;
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
    if (a[k] != b[k]) changed.push_back(b[k]);
  return changed;
}

// This only queues the two menu choices; run_program carries them out. It therefore has to come
// after the steps that edit and before the run.
void save_and_exit() {
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  drv::user_step([] { drv::select_menu(ed::cmd_exit); });
}

TEST_F(EditorRoad, TickXOfAtomOneAndChangeBOfAtomTwoThenSaveAndReadBack) {
  control_file(pcr_text(two_phases()));
  const std::string original = read("x.pcr");
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_refinement); });
  drv::user_step([] {
    // The button that opens the atoms dialog lies on page 263, so its tab is chosen first.
    drv::choose_tab(ed::refinement_dialog, 1093, 263);
    drv::push_button(263, 1034);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_row_label(ed::atoms_dialog, 1353, 1), "Atom #  1");
    EXPECT_EQ(drv::grid_cell_text(ed::atoms_dialog, 1353, 1, 1), "Fe1");
    // Value k of an atom is in column 2k + 1: x in 3 with its tick in 4, and B, the fourth value,
    // in 9.
    drv::click_cell_check(ed::atoms_dialog, 1353, 4, 1);
    drv::edit_cell(ed::atoms_dialog, 1353, 9, 2, "0.75");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_colour(ed::atoms_dialog, 1353, 3, 1), 255 * 65536) << "refin";
    drv::push_button(ed::atoms_dialog, 1);
  });
  // The atoms dialog was opened from this one, so both are closed with OK, the inner one first,
  // before the save.
  drv::user_step([] { drv::push_button(ed::refinement_dialog, 1); });
  save_and_exit();
  run_program({"x"});
  const std::string saved = read("x.pcr");
  std::string failure;
  // Besides returning the text, this fills the engine's records from the saved file, which the
  // checks below rely on.
  const std::string reread = rendering_of("x", &failure);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(reread, saved) << "the engine reads the saved file as written";
  // The engine refines x of atom 1 as the next free parameter, multiplier 1.
  const ed::Codeword_Parts x = ed::Split_Codeword(en::Atom_Parameters.Atom_Code(1, 1));
  // The fixture already refines three parameters, so the new one is number 4. With multiplier 1
  // its codeword is 10 x 4 + 1 = 41.00, the text looked for in the changed line.
  EXPECT_EQ(x.number, 4);
  EXPECT_FLOAT_EQ(x.multiplier, 1.0f);
  EXPECT_EQ(en::Atom_Parameters.Atom_Value(2, 4), 0.75f);
  EXPECT_EQ(en::Run_Flags.Refined_Parameter_Count, 4);
  const std::vector<std::string> changed = changed_lines(original, saved);
  // Exactly three lines may differ: the parameter count, the codes of atom 1 and the values of
  // atom 2. A fourth would mean that the save altered something nobody edited.
  ASSERT_EQ(changed.size(), 3u) << saved;
  EXPECT_NE(changed[0].find("!Number of refined parameters"), std::string::npos) << changed[0];
  EXPECT_NE(changed[1].find("41.00"), std::string::npos) << "atom 1's codes line: " << changed[1];
  EXPECT_NE(changed[2].find("0.75000"), std::string::npos) << "atom 2's values line: " << changed[2];
}

TEST_F(EditorRoad, NameTypeAndSymmetryOfAPhaseThenDeleteThePhaseBeforeIt) {
  control_file(pcr_text(two_phases()));
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_phases); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(ed::phases_dialog, 1239), "Iron oxide");
    drv::push_button(ed::phases_dialog, 1203);  // Next
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(ed::phases_dialog, 1239), "Copper");
    drv::type_into(ed::phases_dialog, 1239, "Copper metal");
    drv::choose_entry(ed::phases_dialog, 1270, 4);  // profile matching, constant scale
    drv::push_button(ed::phases_dialog, 1211);      // Symmetry
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(ed::symmetry_dialog, 1233), "F m -3 m");
    EXPECT_EQ(drv::grid_size(ed::symmetry_dialog, 1237)[0], 96) << "192 operators, two a row";
    drv::type_into(ed::symmetry_dialog, 1233, "I m -3 m");
    drv::push_button(ed::symmetry_dialog, 1246);  // the operators of the symbol typed
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(ed::symmetry_dialog, 1237)[0], 48);
    drv::push_button(ed::symmetry_dialog, 1);
  });
  drv::user_step([] { drv::push_button(ed::phases_dialog, 1); });
  save_and_exit();
  run_program({"x"});
  std::string failure;
  rendering_of("x", &failure);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(en::Run_Flags.Nph, 2);
  EXPECT_EQ(tlvr::at1(en::Phase_Commands, 2).Phase_Name, "Copper metal");
  // The entry chosen was the fourth in the list, while the value stored for it is 2.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Jbt, 2);
  EXPECT_EQ(std::string(tlvr::text::trimmed(tlvr::at1(en::Phase_Symmetry, 2).Space_Group_Symbol)), "I m -3 m");
  EXPECT_EQ(tlvr::at1(en::Phase_Space_Group, 2).Multiplicity, 96);

  // Deleting phase 1 of two leaves the copper phase alone, its atom first.
  drv::start();
  // The second run happens in the same process, so the editor's state from the first is cleared
  // before the saved file is opened again.
  ed::Reset_Editor_State();
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_phases); });
  drv::user_step([] { drv::push_button(ed::phases_dialog, 1208); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(ed::phases_dialog, 1239), "Copper metal");
    // With one phase left there is no next one to go to.
    EXPECT_EQ(drv::field_state(ed::phases_dialog, 1203), gk::FieldDisabled);
    drv::push_button(ed::phases_dialog, 1);
  });
  save_and_exit();
  run_program({"x"});
  rendering_of("x", &failure);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(en::Run_Flags.Nph, 1);
  EXPECT_EQ(tlvr::at1(en::Phase_Commands, 1).Phase_Name, "Copper metal");
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Nat, 1);
  // Atoms of all phases share one list. The iron oxide atoms must leave it with their phase, or
  // index 1 would still hold one of them.
  EXPECT_EQ(tlvr::at1(en::Atom_Parameters.Atom_Label, 1), "Cu");
}

}  // namespace
