// The modeless dialogs beside the 3-D view driven headless: the dynamic cell
// (its fields by crystal system, the constraints, the group typed in, the
// sliders and "Fine", a cell the library refuses) and the reciprocal cells
// (drawn and moving cells, lattice ranges, Exit).
#include <cmath>
#include <cstdio>

#include "quorin_test_support.h"

namespace quorin_test {
namespace {

using Modeless_Test = Quorin_Test;

constexpr int dlg = 115;

// A tilt series of two planes about a* of the first cell, enough to open
// the 3-D view.
void open_3d(const fs::path& dir, const std::vector<std::string>& cells, const std::string& group) {
  write_text(dir / "t.eld", "reciprocal_bases\n0.2 0.1428571 90 0 P ! one\n0.2 0.1111111 90 90 P ! two\n");
  std::vector<std::string> lines = cells;
  lines.push_back("SPGR " + group);
  lines.push_back("ELDFIL t.eld");
  lines.push_back("D_MIN 2.5");
  write_file(dir / "t.qzf", lines);
  open_session(dir / "t.qzf");
}

void run(const std::function<void()>& user) {
  user();
  q::EVENT_LOOP();
}

std::array<float, 6> cell1() {
  const auto& c = q::model.cells[0];
  return {c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]};
}

float field_value(int field) { return std::stof(drv::field_text(dlg, field)); }

void expect_cell(const std::array<float, 6>& want, const char* what) {
  const auto got = cell1();
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 2e-4f) << what << " " << i;
}

TEST_F(Modeless_Test, DynamicCellFillsItsFieldsAndFollowsTheCrystalSystem) {
  open_3d(dir, {"CELL 5 6 7 80 85 95"}, "P 1");
  ASSERT_EQ(q::model.input_error, 0);
  ASSERT_TRUE(q::model.view_3d);
  run([] { drv::select_menu(40024); });
  ASSERT_TRUE(drv::dialog_shown(dlg));
  EXPECT_EQ(drv::field_text(dlg, 1050), "P 1");
  EXPECT_EQ(drv::field_text(dlg, 1051), "5.0000");  // F12.4, as the field shows it
  EXPECT_EQ(drv::field_text(dlg, 1056), "95.000");  // F10.3
  for (int label : {1513, 1514, 1516, 1515, 1518, 1517}) EXPECT_EQ(drv::field_text(dlg, label), "-100%") << label;
  for (int label : {1524, 1523, 1522, 1521, 1520, 1519}) EXPECT_EQ(drv::field_text(dlg, label), "+100%") << label;
  for (int f = 1051; f <= 1062; ++f) EXPECT_EQ(drv::field_state(dlg, f), gk::FieldEnabled) << f;
  for (float v : q::dyn.base) EXPECT_GT(v, 0.0f);
  EXPECT_FLOAT_EQ(q::dyn.range[4], 100.0f);

  // The group typed in: each system forces its values, whatever the fields
  // hold, and enables the free parameters only; back in P 1 the fields give
  // the triclinic cell again.
  struct Case {
    const char* symbol;
    const char* system;
    std::array<float, 6> cell;
    std::array<bool, 6> free;
  };
  const Case cases[] = {
      {"P 1 2/m 1", "Monoclinic", {5, 6, 7, 90, 85, 90}, {true, true, true, false, true, false}},
      {"P m m m", "Orthorhombic", {5, 6, 7, 90, 90, 90}, {true, true, true, false, false, false}},
      {"P 4/m m m", "Tetragonal", {5, 5, 7, 90, 90, 90}, {true, false, true, false, false, false}},
      {"P -3", "Trigonal", {5, 5, 7, 90, 90, 120}, {true, false, true, false, false, false}},
      {"P 6/m m m", "Hexagonal", {5, 5, 7, 90, 90, 120}, {true, false, true, false, false, false}},
      {"P m -3 m", "Cubic", {5, 5, 5, 90, 90, 90}, {true, false, false, false, false, false}},
      {"P 1", "Triclinic", {5, 6, 7, 80, 85, 95}, {true, true, true, true, true, true}},
  };
  const int sliders[6] = {1057, 1058, 1059, 1060, 1061, 1062};
  const int fine[6] = {1507, 1508, 1510, 1509, 1511, 1512};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    run([&] { drv::type_into(dlg, 1050, c.symbol); });
    EXPECT_TRUE(error_messages().empty());
    EXPECT_EQ(q::dyn.system, c.system);
    expect_cell(c.cell, c.symbol);
    EXPECT_EQ(drv::status_text(4), c.symbol);
    for (int p = 0; p < 6; ++p) {
      EXPECT_EQ(drv::field_state(dlg, 1051 + p), c.free[p] ? gk::FieldEnabled : gk::FieldReadOnly) << p;
      EXPECT_EQ(drv::field_state(dlg, sliders[p]), c.free[p] ? gk::FieldEnabled : gk::FieldDisabled) << p;
      EXPECT_EQ(drv::field_state(dlg, fine[p]), c.free[p] ? gk::FieldEnabled : gk::FieldReadOnly) << p;
    }
  }
  // The status bar shows the cell of the fields.
  EXPECT_NE(drv::status_text(2).find("95.00"), std::string::npos);
}

TEST_F(Modeless_Test, DynamicCellKeepsTheGroupForItsOwnBlankOrUnknownSymbol) {
  open_3d(dir, {"CELL 4 4 6 90 90 90"}, "P 4/m m m");
  run([] { drv::select_menu(40024); });
  ASSERT_EQ(q::dyn.system, "Tetragonal");
  q::model.space_group.Setting_Choice = "kept";  // a group built anew would lose this
  // The group's own symbol with trailing blanks, and a blank field.
  for (const char* text : {"P 4/m m m   ", "   "}) {
    run([&] { drv::type_into(dlg, 1050, text); });
    EXPECT_EQ(q::model.space_group.Setting_Choice, "kept") << text;
  }
  // An unknown symbol: the library's message, the group kept, the cell
  // still read under the tetragonal constraints.
  gk::WDialogSelect(dlg);
  gk::WDialogPutReal(1052, 9.0f);
  run([] { drv::type_into(dlg, 1050, "Q 9 z"); });
  const auto boxes = error_messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());
  EXPECT_EQ(q::model.space_group.Setting_Choice, "kept");
  EXPECT_EQ(drv::field_text(dlg, 1050), "P 4/m m m");
  expect_cell({4, 4, 6, 90, 90, 90}, "tetragonal");
}

// A cubic cell: slider a moves b and c with it, slider c does nothing;
// "Fine" takes the current value as the base and recentres the slider.
TEST_F(Modeless_Test, DynamicCellSlidersAndFine) {
  open_3d(dir, {"CELL 5 5 5 90 90 90"}, "P m -3 m");
  run([] { drv::select_menu(40024); });
  ASSERT_EQ(q::dyn.system, "Cubic");
  run([] { drv::move_trackbar(dlg, 1057, 10); });
  expect_cell({5.5f, 5.5f, 5.5f, 90, 90, 90}, "slider a");
  int s = 0;
  gk::WDialogSelect(dlg);
  gk::WDialogGetTrackbar(1058, s);
  EXPECT_EQ(s, 10);
  gk::WDialogGetTrackbar(1059, s);
  EXPECT_EQ(s, 10);
  EXPECT_NEAR(field_value(1052), 5.5f, 1e-4f);
  EXPECT_NEAR(field_value(1053), 5.5f, 1e-4f);

  // Slider c is disabled here; a change of it that arrives all the same
  // changes nothing.
  EXPECT_EQ(drv::field_state(dlg, 1059), gk::FieldDisabled);
  gk::WDialogPutTrackbar(1059, 40);
  q::EVENTO_FIELDCHANGED(dlg, 1059, 1059);
  expect_cell({5.5f, 5.5f, 5.5f, 90, 90, 90}, "slider c");

  // Slider a at +50 moves a by half its base; "Fine" then makes that the
  // base and +50 a step of 5 %.
  run([] { drv::move_trackbar(dlg, 1057, 50); });
  EXPECT_NEAR(cell1()[0], 7.5f, 1e-4f);
  run([] { drv::click_check(dlg, 1507); });
  EXPECT_FLOAT_EQ(q::dyn.base[0], q::dyn.value[0]);
  EXPECT_FLOAT_EQ(q::dyn.range[0], 1000.0f);
  gk::WDialogSelect(dlg);
  gk::WDialogGetTrackbar(1057, s);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(drv::field_text(dlg, 1513), "-10%");
  EXPECT_EQ(drv::field_text(dlg, 1524), "+10%");
  run([] { drv::move_trackbar(dlg, 1057, 50); });
  expect_cell({7.875f, 7.875f, 7.875f, 90, 90, 90}, "fine");
  // Clearing "Fine" restores the divisor 100 and the labels.
  run([] { drv::click_check(dlg, 1507); });
  EXPECT_FLOAT_EQ(q::dyn.range[0], 100.0f);
  EXPECT_FLOAT_EQ(q::dyn.base[0], 7.875f);
  EXPECT_EQ(drv::field_text(dlg, 1513), "-100%");
  // "Close" unloads the dialog.
  run([] { drv::push_button(dlg, 2); });
  EXPECT_FALSE(drv::dialog_shown(dlg));
}

// A "Fine" angle in a monoclinic cell: divisor 200 and the labels of 20 %.
TEST_F(Modeless_Test, DynamicCellFineAngle) {
  open_3d(dir, {"CELL 5 6 7 90 100 90"}, "P 1 2/m 1");
  run([] { drv::select_menu(40024); });
  run([] { drv::click_check(dlg, 1511); });
  EXPECT_FLOAT_EQ(q::dyn.range[4], 200.0f);
  EXPECT_EQ(drv::field_text(dlg, 1518), "-20%");
  EXPECT_EQ(drv::field_text(dlg, 1520), "+20%");
  run([] { drv::move_trackbar(dlg, 1061, -20); });
  expect_cell({5, 6, 7, 90, 90, 90}, "beta");
  // Alpha is not free here: its slider cannot be used.
  EXPECT_EQ(drv::field_state(dlg, 1060), gk::FieldDisabled);
}

// A typed value is read with the next slider move or group. A cell the
// library refuses keeps cell 1 as it was, with the library's message (the
// status bar and the drawing never see it); a length below the field's
// range is not read at all.
TEST_F(Modeless_Test, DynamicCellRefusedKeepsTheCell) {
  open_3d(dir, {"CELL 5 6 7 80 85 95"}, "P 1");
  run([] { drv::select_menu(40024); });
  const auto vectors = q::model.cell_vectors[0];
  run([] { drv::type_into(dlg, 1056, "170"); });  // alpha + beta < gamma: no cell
  expect_cell({5, 6, 7, 80, 85, 95}, "typed alone");
  EXPECT_TRUE(error_messages().empty());
  run([] { drv::move_trackbar(dlg, 1058, 1); });
  const auto boxes = error_messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("cell"), std::string::npos) << boxes[0];
  expect_cell({5, 6, 7, 80, 85, 95}, "refused");
  EXPECT_FLOAT_EQ(q::dyn.value[5], 95.0f);
  EXPECT_EQ(q::model.cell_vectors[0], vectors);
  EXPECT_NE(drv::status_text(2).find("95.00"), std::string::npos);
  run([] {
    drv::type_into(dlg, 1056, "95");
    drv::type_into(dlg, 1051, "0");
    drv::move_trackbar(dlg, 1058, 2);
  });
  EXPECT_EQ(error_messages().size(), 1u);
  expect_cell({5, 6.12f, 7, 80, 85, 95}, "length 0");
  run([] {
    drv::type_into(dlg, 1051, "5.25");
    drv::move_trackbar(dlg, 1058, 0);
  });
  expect_cell({5.25f, 6, 7, 80, 85, 95}, "typed");
  EXPECT_NE(q::model.cell_vectors[0], vectors);
}

// A length of 0 that reaches the library (the slider of a cell 1 whose a
// is 0) is refused with its message and cell 1 stays.
TEST_F(Modeless_Test, DynamicCellLengthZeroKeepsTheCell) {
  open_3d(dir, {"CELL 5 6 7 90 90 90"}, "P m m m");
  q::model.cells[0].Lengths[0] = 0.0f;
  const auto kept = cell1();
  run([] { drv::select_menu(40024); });
  run([] { drv::move_trackbar(dlg, 1057, 20); });
  const auto boxes = error_messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());
  expect_cell(kept, "length 0");
  EXPECT_FLOAT_EQ(q::dyn.value[0], 0.0f);
}

// The cell keeps the orientation of the turned scene: the new a* of cell 1
// points where the old one pointed.
TEST_F(Modeless_Test, DynamicCellKeepsTheOrientationOfTheScene) {
  open_3d(dir, {"CELL 5 6 7 90 90 90"}, "P m m m");
  run([] { drv::select_menu(40024); });
  // Turn the drawn cell by 90 degrees about z, as the mouse would.
  for (auto& v : q::model.cell_vectors[0]) v = {-v[1], v[0], v[2]};
  q::DRAW_PLOT_3D();
  const auto before = q::model.cell_vectors[0][1];
  run([] {
    drv::type_into(dlg, 1051, "4");
    drv::move_trackbar(dlg, 1059, 1);
  });
  const auto after = q::model.cell_vectors[0][1];
  const float lb = std::hypot(before[0], before[1], before[2]), la = std::hypot(after[0], after[1], after[2]);
  ASSERT_GT(la, 0.0f);
  EXPECT_NEAR((before[0] * after[0] + before[1] * after[1] + before[2] * after[2]) / (lb * la), 1.0f, 1e-4f);
  EXPECT_NEAR(la / lb, 5.0f / 4.0f, 1e-3f);  // a* = 1/a
  EXPECT_EQ(q::model.cell_vectors_ref[0], q::model.cell_vectors[0]);
}

// The reciprocal cells: the drawn and moving cells, the ranges read back
// (a cell that is no number or out of range keeps its value), and Exit.
TEST_F(Modeless_Test, ReciprocalCellsDialog) {
  constexpr int rc = 106;
  open_3d(dir, {"CELL 5 6 7 90 90 90", "CELL 4 4 4 90 90 90"}, "P 1");
  ASSERT_EQ(q::model.n_cells, 2);
  run([] { drv::select_menu(40109); });
  ASSERT_TRUE(drv::dialog_shown(rc));
  EXPECT_TRUE(q::model.reccell_dialog_open);
  EXPECT_TRUE(q::model.show_cell_grid);
  EXPECT_EQ(drv::grid_cell_text(rc, 1035, 1, 1), "1");
  EXPECT_EQ(drv::grid_cell_text(rc, 1035, 2, 1), "0");
  EXPECT_EQ(drv::grid_cell_text(rc, 1036, 2, 1), "1");
  EXPECT_EQ(drv::grid_cell_text(rc, 1046, 1, 3), "-3");
  EXPECT_EQ(drv::grid_cell_text(rc, 1046, 3, 4), "3");

  run([] { drv::click_cell_check(rc, 1035, 2, 1); });
  EXPECT_TRUE(q::model.cell_plotted[1]);
  run([] { drv::click_cell_check(rc, 1036, 2, 1); });
  EXPECT_FALSE(q::model.cell_moves[1]);
  EXPECT_TRUE(q::model.cell_moves[0]);
  run([] { drv::edit_cell(rc, 1046, 1, 3, "-5"); });
  EXPECT_EQ(q::model.cell_ranges[1][0][0], -5);
  run([] { drv::edit_cell(rc, 1046, 2, 4, "7"); });
  EXPECT_EQ(q::model.cell_ranges[1][1][1], 7);
  run([] { drv::edit_cell(rc, 1046, 2, 4, "abc"); });
  EXPECT_EQ(q::model.cell_ranges[1][1][1], 7);
  run([] { drv::edit_cell(rc, 1046, 2, 4, "40"); });  // beyond 25
  EXPECT_EQ(q::model.cell_ranges[1][1][1], 7);
  run([] { drv::edit_cell(rc, 1046, 1, 5, "-9"); });  // a row of cell 3, which is not there
  EXPECT_EQ(q::model.cell_ranges[2][0][0], -3);

  // Exit: every cell moving again, the item unmarked, no cell grid.
  run([] { drv::push_button(rc, 1037); });
  EXPECT_FALSE(drv::dialog_shown(rc));
  EXPECT_FALSE(q::model.reccell_dialog_open);
  EXPECT_FALSE(q::model.show_cell_grid);
  EXPECT_EQ(drv::menu_state(40109, gk::ItemChecked), 0);
  EXPECT_TRUE(q::model.cell_moves[1]);
}

}  // namespace
}  // namespace quorin_test
