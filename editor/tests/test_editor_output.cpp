// The Output dialog on control files written by the engine's writer: the
// pattern and phase columns, the boxes that exclude each other, OK without a
// change keeping the file, the values no tick can show kept, the title's
// COMM, and the phase page's switches read back by the engine.
#include "editor_test_support.h"
#include "morvet_shell.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorOutput = Editor_Test;

// Buttons, tabs and single boxes are driven on this dialog, while a grid is addressed by the page
// that holds it, such as 1520 on page 141. Cells are named column first, then row.
constexpr int output = ed::output_dialog;

// The check-box call names no dialog and reads from the selected one, so the dialog is selected
// first and stays selected afterwards.
bool box(int dialog, int field) {
  gk::WDialogSelect(dialog);
  int checked = 0;
  gk::WDialogGetCheckBox(field, checked);
  return checked != 0;
}

TEST_F(EditorOutput, UnchangedOkKeepsTheFileAndWhatNoTickShows) {
  // The values are chosen so that a plain tick cannot carry them, such as the sign of Prf -3; an
  // OK that rebuilt them from the ticks would change the text.
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    en::Pattern_Slot(1).Prf = -3;
    en::Pattern_Slot(1).Hkl = -2;
    en::Pattern_Slot(1).Fou = 2;
    en::Run_Flags.Rpa = -2;
    en::Run_Flags.Mat = 5;
  });
  // Checked before the dialog opens: had the fixture lost these values, an unchanged text after OK
  // would prove nothing.
  ASSERT_EQ(en::Pattern_Slot(1).Prf, -3);
  ASSERT_EQ(en::Run_Flags.Rpa, -2);
  drv::user_step([] {
    EXPECT_EQ(drv::grid_column_title(141, 1520, 1), "1");
    // The model has one pattern, so the columns from 2 on are headed "-" and take no input.
    EXPECT_EQ(drv::grid_column_title(141, 1520, 2), "-");
    EXPECT_EQ(drv::grid_cell_state(141, 1520, 7, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_text(141, 1520, 1, 1), "1") << "Prf -3 on row 1";
    EXPECT_EQ(drv::grid_cell_text(157, 1519, 1, 2), "1") << "Hkl -2 on row 2";
    EXPECT_TRUE(box(output, 1020)) << "Rpa below 0";
    EXPECT_TRUE(box(output, 1299)) << "the classical layout of one pattern";
    drv::push_button(output, 1);
  });
  ed::Output_Dialog();
  EXPECT_EQ(rendered_model(), before) << "OK without a change";
  EXPECT_EQ(en::Pattern_Slot(1).Prf, -3);
  EXPECT_EQ(en::Pattern_Slot(1).Hkl, -2);
  EXPECT_EQ(en::Run_Flags.Mat, 5);

  // RPA and CIF exclude each other; no tick in grid 1518 stores Fou 0; the
  // general page's Ipr stays when grid 1521 has no tick.
  drv::user_step([] { drv::click_check(output, 1019); });
  drv::user_step([] {
    EXPECT_FALSE(box(output, 1020));
    drv::choose_tab(output, 1552, 288);
  });
  drv::user_step([] {
    // Fou is 2 here, so this click takes the tick of row 2 away and leaves the column empty.
    drv::click_cell_check(288, 1518, 1, 2);
    drv::click_cell_check(332, 1514, 1, 4);
    drv::click_cell_check(332, 1514, 1, 6);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(332, 1514, 1, 5), "1") << "row 6 implies row 5";
    drv::push_button(output, 1);
  });
  ed::Output_Dialog();
  // The checks below look at what the engine reads from the saved file, not at what the dialog
  // left in memory.
  save_and_read_back();
  EXPECT_EQ(en::Run_Flags.Rpa, 1);
  EXPECT_EQ(en::Pattern_Slot(1).Fou, 0);
  EXPECT_EQ(en::Pattern_Slot(1).Ipr, 1);
  EXPECT_EQ(en::Pattern_Slot(1).Ioc, 2);
}

TEST_F(EditorOutput, TheClassicalLayoutAndTheTitlesComm) {
  struct Case {
    const char* title;
    bool classical_after;
    const char* expected;
  };
  // Leaving the classical layout drops a leading "COMM " and keeps the letters elsewhere, as in
  // "My COMMent". Entering it puts "COMM " in front unless the title already begins with those
  // four letters: "Big COMMA" gets it, "COMMA title" does not.
  const Case cases[] = {
      {"COMM Edited title", false, "Edited title"},
      {"My COMMent", false, "My COMMent"},
      {"Big COMMA", true, "COMM Big COMMA"},
      {"COMMA title", true, "COMMA title"},
  };
  control_file(pcr_text(two_phases()));
  for (const Case& c : cases) {
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    en::Pcr_Title = c.title;
    // The layout starts as the opposite of the expected one, because the single click on box 1299
    // turns it over. Title and layout are set after the reading, which would otherwise replace
    // them.
    en::Old_Layout = !c.classical_after;
    drv::user_step([] { drv::click_check(output, 1299); });
    drv::user_step([] { drv::push_button(output, 1); });
    ed::Output_Dialog();
    EXPECT_EQ(en::Pcr_Title, c.expected) << c.title;
    EXPECT_EQ(en::Old_Layout, c.classical_after) << c.title;
  }
}

TEST_F(EditorOutput, TwoPatternsAndTheListOfReflections) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // The second pattern exists in memory only; this test ends at the dialog's OK and writes no
  // file.
  en::Dimension_Limits.NPATT = 2;
  en::Run_Flags.Rpa = 0;
  en::Pattern_Slot(2).Plot_Range = {10.0f, 90.0f};
  drv::user_step([] {
    // The box of the classical layout cannot be used with two patterns.
    EXPECT_EQ(drv::field_state(output, 1299), gk::FieldDisabled);
    EXPECT_EQ(drv::grid_column_title(288, 1518, 2), "2");
    EXPECT_EQ(drv::grid_column_title(288, 1518, 3), "-");
    EXPECT_EQ(drv::grid_row_label(315, 1525, 2), "Pattern 2");
    EXPECT_EQ(drv::grid_size(315, 1525)[0], 4);
    // Here the rows stand for patterns, and row 3 has none behind it.
    EXPECT_EQ(drv::grid_cell_state(315, 1525, 1, 3), gk::FieldDisabled);
    drv::choose_tab(output, 1552, 315);
  });
  drv::user_step([] { drv::click_cell_check(315, 1525, 1, 1); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(315, 1525, 1, 2), "1") << "every pattern at once";
    drv::edit_cell(315, 1525, 2, 2, "15");
    drv::edit_cell(315, 1525, 3, 2, "95");
    drv::edit_cell(315, 1525, 2, 1, "5");
    drv::edit_cell(315, 1525, 3, 1, "100");
    drv::push_button(output, 1);
  });
  ed::Output_Dialog();
  // Rpa was 0 before the dialog, so the 2 comes from the list of reflections ticked above.
  EXPECT_EQ(en::Run_Flags.Rpa, 2);
  // The typed 15 to 95 replaces the 10 to 90 set before the dialog.
  EXPECT_EQ(en::Pattern_Slot(2).Plot_Range, (std::array<float, 2>{15.0f, 95.0f}));
}

TEST_F(EditorOutput, PhasePageSwitchesAreReadBackByTheEngine) {
  std::vector<Phase_Spec> phases = two_phases();
  // The third phase is a copy of the second, taken before jbt is changed below, so only phase 2
  // has jbt 2.
  phases.push_back(phases[1]);
  phases[2].name = "Copper again";
  phases[1].jbt = 2;
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::user_step([] {
    EXPECT_EQ(drv::grid_column_title(350, 1523, 3), "3");
    EXPECT_EQ(drv::grid_column_title(350, 1523, 4), "-");
    EXPECT_EQ(drv::grid_cell_state(350, 1523, 16, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_size(317, 1522)[1], 10);
    EXPECT_EQ(drv::grid_row_label(318, 1524, 3), "Phase 3");
    // Both boxes of phase 1 ticked (as the kit's cells are set, past the rule
    // of one tick) give no SCHAKAL or STRUPLO file.
    gk::WDialogSelect(350);
    gk::WGridPutCellCheckBox(1523, 1, 1, 1);
    gk::WGridPutCellCheckBox(1523, 1, 2, 1);
    // Gives phase 2 a tick on this page that competes with the one on page 250 in the next step;
    // the result is checked as Jvi 11.
    drv::click_cell_check(350, 1523, 2, 1);
    drv::choose_tab(output, 1553, 250);
  });
  drv::user_step([] {
    drv::click_cell_check(250, 1513, 2, 1);
    drv::choose_tab(output, 1553, 318);
  });
  drv::user_step([] {
    drv::click_cell_check(318, 1524, 4, 1);  // BVS without GC
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_state(318, 1524, 5, 1), gk::FieldEnabled);
    // A negative distance is accepted in the cell but stored as 0, while the 3.2 beside it is kept
    // as typed.
    drv::edit_cell(318, 1524, 2, 1, "-1.5");
    drv::edit_cell(318, 1524, 3, 1, "3.2");
    drv::edit_cell(318, 1524, 5, 1, "1");
  });
  // Columns 5 and 6 hold how many cations and anions there are; the grid gains a name column for
  // each, so 1 and 1 give columns 8 and 9 after column 7.
  drv::user_step([] { drv::edit_cell(318, 1524, 6, 1, "1"); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(318, 1524)[1], 9);
    EXPECT_EQ(drv::grid_column_title(318, 1524, 8), "Cation 1");
    EXPECT_EQ(drv::grid_column_title(318, 1524, 9), "Anion 1");
    drv::edit_cell(318, 1524, 7, 1, "5");
    drv::edit_cell(318, 1524, 8, 1, "FE+3");
    drv::edit_cell(318, 1524, 9, 1, "O-2");
    drv::choose_tab(output, 1553, 317);
  });
  drv::user_step([] {
    // Column 3 is phase 3 and row 3 the kind of atom file, which comes back as Jdi 2 for that
    // phase.
    drv::click_cell_check(317, 1522, 3, 3);
    drv::push_button(output, 1);
  });
  ed::Output_Dialog();
  save_and_read_back();
  const auto& f = en::Phase_Flags;
  EXPECT_EQ(tlvr::at1(f, 1).Jvi, 0) << "both boxes";
  EXPECT_EQ(tlvr::at1(f, 2).Jvi, 11) << "overlapped peaks over STRUPLO";
  EXPECT_EQ(tlvr::at1(f, 1).Jdi, 4);
  EXPECT_EQ(tlvr::at1(en::Bond_Valence, 1).Bvs_Calc, "BVS");
  EXPECT_EQ(tlvr::at1(en::Bond_Valence, 1).Max_dst, 0.0f) << "a negative distance";
  EXPECT_FLOAT_EQ(tlvr::at1(en::Bond_Valence, 1).Max_ang, 3.2f);
  EXPECT_EQ(tlvr::at1(en::Bond_Valence, 1).Cation_Names[0], "FE+3");
  EXPECT_EQ(tlvr::at1(en::Bond_Valence, 1).Anion_Names[0], "O-2");
  EXPECT_EQ(tlvr::at1(f, 3).Jdi, 2) << "row 3 of the atom files";
  // Phase 2 had no tick among the atom files, so the choices made for phases 1 and 3 must not
  // reach it.
  EXPECT_EQ(tlvr::at1(f, 2).Jdi, 0);
  EXPECT_EQ(tlvr::at1(f, 1).More, 1);
}

}  // namespace
