// The background points (typed and imported from .bgr files), the
// analytic background models and the micro-absorption of a pattern, each
// read back by the engine's reader from the saved file.
#include <filesystem>
#include <cstdio>
#include <fstream>

#include "editor_test_support.h"
#include "morvet_background.h"
#include "morvet_dialogs.h"
#include "morvet_patterns.h"
#include "parameter_dialog_fixtures.h"
#include "pattern_test_support.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorBackground = Editor_Test;

// Drives the background-point, background-model and micro-absorption dialogs of pattern 1 through
// scripted user steps and checks what they store. A test writes the two-phase fixture, changes the
// engine's global tables, saves and rereads them, scripts the answers and steps, and only then
// opens the dialog, which plays the steps in order. The tables are shared state: value and code
// reach into them directly, so a check made before the next reread sees what the dialog stored,
// and one made after it sees what survived the file.
constexpr int points = ed::background_points_dialog;
constexpr int models = ed::background_model_dialog;
constexpr int micro = ed::microabsorption_dialog;

// Returns a reference, so tests assign through it. In these tests slots 10 to 12 hold the
// micro-absorption coefficients, slots from 14 the background heights or coefficients, 26 to 37
// the additional coefficients, and 291 a background-profile value.
float& value(int slot) { return en::Global_Parameters.Global_Value(slot, 1); }
// The codeword of the same slot: 41.0 is parameter number 4 with multiplier 1, 0 is fixed, and a
// bare 1 is refined without a number yet.
float& code(int slot) { return en::Global_Parameters.Global_Code(slot, 1); }

// The fixture (written before) with the background kind and, for point kinds, |nba| points
// at 20, 30, ... with heights 101, 102, ...; saved and read back.
void set_background(int nba) {
  // Needs x.pcr from control_file. A failed assertion leaves only this helper; the calling test
  // goes on.
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  ed::Store_Background_Kind(1, nba);
  // The sign of nba selects the kind and its size the number of points: -7 fills positions 20 to
  // 80 and slots 14 to 20, while 0 fills nothing.
  for (int k = 1; k <= std::abs(nba); ++k) {
    en::Background_Points.Background_Position(k, 1) = 10.0f + 10.0f * k;
    value(13 + k) = 100.0f + k;
    code(13 + k) = 0.0f;
  }
  save_and_reread();
}

// Three decimals, as the point grid shows its positions: 30.5 becomes 30.500.
std::string fortran_io_f3(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

// The name is relative to the scratch directory. The temporary stream closes at the end of the
// statement, so the whole text is on disk before a dialog opens the file.
void write_text(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

TEST_F(EditorBackground, SplinePointsBecomeLinearAndTheMinimumIsKept) {
  control_file(pcr_text(two_phases()));
  set_background(-7);
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] {
    gk::WDialogSelect(points);
    int radio = 0;
    // The radio group is asked for by its first button, 1198 (linear); the answer 1199 means
    // spline. In spline mode the refinement cells and Refine All cannot be used.
    gk::WDialogGetRadioButton(1198, radio);
    EXPECT_EQ(radio, 1199);
    EXPECT_EQ(drv::grid_size(points, 1201)[0], 7);
    EXPECT_EQ(drv::grid_cell_state(points, 1201, 3, 4), gk::FieldReadOnly);
    EXPECT_EQ(drv::field_state(points, 1342), gk::FieldDisabled);
    EXPECT_EQ(drv::grid_cell_text(points, 1201, 1, 2), "30.000");
    drv::click_check(points, 1198);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_state(points, 1201, 3, 4), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(points, 1342), gk::FieldEnabled);
    drv::push_button(points, 1);
  });
  ed::Background_Points_Dialog(1);
  save_and_reread();
  // Only the sign of Nba changes. The seventh point is still 10 + 70 = 80 with height 107 in slot
  // 13 + 7 = 20.
  EXPECT_EQ(en::Pattern_Slot(1).Nba, 7);
  EXPECT_FLOAT_EQ(en::Background_Points.Background_Position(7, 1), 80.0f);
  EXPECT_FLOAT_EQ(value(20), 107.0f);

  // Four points in spline mode are refused at OK with the kind's message.
  control_file(pcr_text(two_phases()));
  // Four points are allowed as linear but are one short of the spline minimum, so Nba must still
  // be 4 after the Cancel.
  set_background(4);
  drv::user_step([] {
    drv::click_check(points, 1199);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_state(points, 1201, 3, 1), gk::FieldEnabled) << "the boxes stay usable";
    drv::push_button(points, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(points));
    drv::push_button(points, 2);
  });
  ed::Background_Points_Dialog(1);
  EXPECT_EQ(en::Pattern_Slot(1).Nba, 4);
  // Must stop the test when there are fewer than two prompts, because the unsigned size() - 2
  // below would wrap round.
  ASSERT_GE(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[drv::prompts().size() - 2].message, "You need 5 points as minimum");
  EXPECT_EQ(drv::prompts().back().message, "You need 5 points as minimum");
}

TEST_F(EditorBackground, CodewordsOfThePointsFollowTheRefinementCells) {
  control_file(pcr_text(two_phases()));
  set_background(3);
  // Set after the save and reread, so that the dialog opens on exactly 41.0; a further reading
  // could give the parameter another number.
  code(14) = 41.0f;  // a constrained height
  code(15) = 0.0f;
  code(16) = 0.0f;
  const std::string typed = "123.456";
  drv::user_step([&] {
    EXPECT_EQ(drv::grid_cell_text(points, 1201, 3, 1), "1");
    drv::click_cell_check(points, 1201, 3, 2);  // 0 becomes 1
    drv::edit_cell(points, 1201, 2, 3, typed);
    // Refine All checks row 3 as well, which is why the click in the next step clears it and slot
    // 16 ends at 0.
    drv::push_button(points, 1342);  // Refine All keeps the typed value
  });
  drv::user_step([&] {
    EXPECT_EQ(drv::grid_cell_text(points, 1201, 2, 3), "123.456");
    drv::click_cell_check(points, 1201, 3, 3);  // cleared again
    drv::push_button(points, 1);
  });
  ed::Background_Points_Dialog(1);
  EXPECT_FLOAT_EQ(code(14), 41.0f) << "a checked codeword with a number stays";
  EXPECT_FLOAT_EQ(code(15), 1.0f);
  EXPECT_FLOAT_EQ(code(16), 0.0f);
  save_and_reread();
  EXPECT_NEAR(value(16), 123.456f, 1e-3);
  // After the reread only refined or fixed is compared, since the parameter's number may have
  // changed.
  EXPECT_NE(code(14), 0.0f);
}

TEST_F(EditorBackground, ImportsOfBackgroundFiles) {
  control_file(pcr_text(two_phases()));
  set_background(6);
  write_text("four.bgr", "! a comment\n 25.0 300.0\n30.5 410.25 21.0\n40.0 500.0\n");
  write_text("two.bgr", "20 100\n30 110\n40 120\n");
  std::string many;
  // 300 points against room for 277, so the message has to report 300 - 277 = 23 left out.
  for (int k = 1; k <= 300; ++k) many += std::to_string(k) + ".0 " + std::to_string(1000 + k) + ".0\n";
  write_text("many.bgr", many);
  // Only the last two lines are expected as points. Text, a 400-digit number, four numbers and a
  // line starting with a tab each give none.
  write_text("damaged.bgr", "20 abc\n" + std::string(400, '7') + " 1\nx y z\n1 2 3 4\n\t5 6\n31 301\n32 302\n");
  write_text("empty.bgr", "");
  // Empty positions mean that the grid is not checked, and message is compared as a prefix of the
  // last prompt.
  struct Case {
    std::string file;
    bool spline;
    std::vector<float> positions, heights, codes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"four.bgr", true, {30.5f, 40.0f}, {410.25f, 500.0f}, {21.0f, 0.0f}, ""},
      {"two.bgr", false, {20, 30, 40}, {100, 110, 120}, {0, 0, 0}, ""},
      {"damaged.bgr", false, {31, 32}, {301, 302}, {0, 0}, ""},
      {"many.bgr", false, {}, {}, {}, "The model holds 277 background points: 23 points of many.bgr were left out"},
      {"empty.bgr", false, {}, {}, {}, "The background file empty.bgr holds no background points (lines of two or three numbers)"},
      {"absent.bgr", false, {}, {}, {}, "The background file absent.bgr cannot be opened"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The cases are not independent: a linear import is saved to x.pcr below, so the next case
    // starts from its points. The text to compare with is therefore taken anew each time.
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    const std::string before = model_text();
    drv::answer_file("Importing Background File", c.file);
    drv::answer_button("Information Message", 1);
    drv::answer_button("Error Message", 1);
    drv::user_step([] { drv::push_button(points, 1506); });
    drv::user_step([&] {
      EXPECT_EQ(model_text(), before) << "an import fills the grid, not the model";
      if (!c.positions.empty()) {
        gk::WDialogSelect(points);
        int radio = 0;
        gk::WDialogGetRadioButton(1198, radio);
        // The expected kind follows the file: four.bgr has a line with a third number, a codeword,
        // and is shown as spline; two.bgr has none and is shown as linear.
        EXPECT_EQ(radio, c.spline ? 1199 : 1198);
        EXPECT_EQ(drv::grid_size(points, 1201)[0], static_cast<int>(c.positions.size()));
        if (!c.spline) {
          EXPECT_EQ(drv::grid_cell_text(points, 1201, 3, 1), "0");
        }
        EXPECT_EQ(drv::grid_cell_text(points, 1201, 1, 1), fortran_io_f3(c.positions[0]));
      }
      // Two spline points are too few for OK: the file's points are only shown.
      drv::push_button(points, c.spline ? 2 : 1);
    });
    ed::Background_Points_Dialog(1);
    if (!c.message.empty()) {
      ASSERT_FALSE(drv::prompts().empty());
      EXPECT_EQ(drv::prompts().back().message.substr(0, c.message.size()), c.message);
    }
    if (c.file == "empty.bgr" || c.file == "absent.bgr" || c.spline) {
      EXPECT_EQ(model_text(), before) << "a file without points, or Cancel, changes nothing";
      continue;
    }
    save_and_reread();
    const en::Pattern_Flags_Type& s = en::Pattern_Slot(1);
    if (c.file == "many.bgr") {
      EXPECT_EQ(s.Nba, 277);
      // The last point kept lies in slot 290, directly below slot 291, which the micro-absorption
      // test uses for the background profile.
      EXPECT_FLOAT_EQ(value(13 + 277), 1277.0f);
      continue;
    }
    ASSERT_EQ(s.Nba, static_cast<int>(c.positions.size()) * (c.spline ? -1 : 1));
    for (std::size_t k = 0; k < c.positions.size(); ++k) {
      const int slot = 14 + static_cast<int>(k);
      EXPECT_FLOAT_EQ(en::Background_Points.Background_Position(static_cast<int>(k) + 1, 1), c.positions[k]);
      EXPECT_FLOAT_EQ(value(slot), c.heights[k]);
      if (!c.spline) {
        EXPECT_FLOAT_EQ(code(slot), c.codes[k]);
      }
    }
  }
  // Spline points keep the codewords of their file.
  write_text("five.bgr", "10 1 21.0\n20 2\n30 3 31.0\n40 4\n50 5\n");
  control_file(pcr_text(two_phases()));
  set_background(6);
  drv::answer_file("Importing Background File", "five.bgr");
  drv::user_step([] { drv::push_button(points, 1506); });
  drv::user_step([] { drv::push_button(points, 1); });
  ed::Background_Points_Dialog(1);
  // Five points just reach the spline minimum. The codewords are compared before any save, while
  // they still have the numbers of the file.
  EXPECT_EQ(en::Pattern_Slot(1).Nba, -5);
  EXPECT_FLOAT_EQ(code(14), 21.0f);
  EXPECT_FLOAT_EQ(code(15), 0.0f);
  EXPECT_FLOAT_EQ(code(16), 31.0f);
  // Cancel after an import leaves the model as it was.
  control_file(pcr_text(two_phases()));
  set_background(6);
  const std::string before = model_text();
  drv::answer_file("Importing Background File", "two.bgr");
  drv::user_step([] { drv::push_button(points, 1506); });
  drv::user_step([] { drv::push_button(points, 2); });
  ed::Background_Points_Dialog(1);
  EXPECT_EQ(model_text(), before);
}

TEST_F(EditorBackground, ModelsShowTheirCoefficientsByKind) {
  // Nba 1: four pairs below, the last two read-only; OK writes 1 to 4 only.
  control_file(pcr_text(two_phases()));
  set_background(1);
  for (int k = 14; k <= 19; ++k) value(k) = static_cast<float>(k);
  save_and_reread();
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(models, 1106), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(models, 1197), gk::FieldDisabled);
    // Each coefficient takes two rows, value then refinement, so number n has its value in row 2n
    // - 1. Rows 9 and 12 belong to the fifth and sixth, which Nba 1 does not have; row 7 is the
    // fourth, slot 17.
    EXPECT_EQ(drv::grid_cell_state(models, 1042, 9, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_state(models, 1042, 12, 1), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_cell_text(models, 1042, 9, 1), "");
    drv::edit_cell(models, 1042, 7, 1, "7.5");
    drv::push_button(models, 1);
  });
  ed::Background_Model_Dialog(1);
  save_and_reread();
  EXPECT_FLOAT_EQ(value(17), 7.5f);
  EXPECT_FLOAT_EQ(value(18), 0.0f) << "the file of Nba 1 holds four coefficients";

  // Nba -1: the twelve additional coefficients above, the six below.
  control_file(pcr_text(two_phases()));
  set_background(-1);
  // Each value is its slot plus 0.5, so a cell's text tells which slot it shows: 26.500 opens grid
  // 1106 and 37.500 closes grid 1197.
  for (int k = 14; k <= 37; ++k) value(k) = static_cast<float>(k) + 0.5f;
  save_and_reread();
  // These codewords are set after the reread, so they reach the dialog unchanged. Slots 1 and 26
  // share number 5, which is what colours the cell red.
  code(15) = 0.0f;
  code(26) = 51.0f;  // shared with the zero shift's number
  code(1) = 51.0f;
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(models, 1106, 1, 1), "26.500");
    EXPECT_EQ(drv::grid_cell_text(models, 1197, 11, 1), "37.500");
    EXPECT_EQ(drv::grid_cell_text(models, 1042, 1, 1), "14.500");
    EXPECT_EQ(drv::grid_cell_colour(models, 1106, 1, 1), gk::IRGB(255, 0, 0)) << "refco";
    drv::edit_cell(models, 1042, 3, 1, "99.25");
    drv::push_button(models, 1343);  // Fix All keeps the typed value
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(models, 1042, 3, 1), "99.250");
    // Row 4 is the refinement row of the second coefficient, slot 15. The click comes after Fix
    // All, so this codeword ends at 1 while slot 26 stays at 0.
    drv::click_cell_check(models, 1042, 4, 1);  // a 0 codeword checked becomes 1
    drv::push_button(models, 1);
  });
  ed::Background_Model_Dialog(1);
  EXPECT_FLOAT_EQ(code(26), 0.0f) << "Fix All then OK";
  EXPECT_FLOAT_EQ(code(15), 1.0f);
  save_and_reread();
  EXPECT_FLOAT_EQ(value(15), 99.25f);
  EXPECT_FLOAT_EQ(value(37), 37.5f);
}

TEST_F(EditorBackground, MicroAbsorptionByMore) {
  struct Case {
    int more;
    bool click;        // the box toggled
    bool empty_first;  // OK first with empty cells: refused
    int stored;
  };
  // In these rows micro-absorption counts 1 and the background profile 2 in MORE: clearing the box
  // takes 3 to 2 and 1 to 0. Opened on 2 without a click, the dialog stores 3 once the cells are
  // filled.
  for (const Case& c : {Case{0, false, false, 0}, Case{0, true, true, 1}, Case{1, true, false, 0},
                        Case{2, false, true, 3}, Case{3, true, false, 2}, Case{1, false, false, 1}}) {
    SCOPED_TRACE(std::to_string(c.more) + (c.click ? " clicked" : ""));
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    en::Pattern_Slot(1).MORE = c.more;
    value(10) = 0.5f;
    value(11) = 0.25f;
    value(12) = 0.125f;
    code(11) = 1.0f;
    if (c.more >= 2) {
      // MORE 2 and 3 include background-profile lines, so the model gets one, with its value in
      // slot 291.
      tlvr::at1(en::Global_Parameters.Background_Profile_Count, 1) = 1;
      value(291) = 2.5f;
    }
    save_and_reread();
    // Taken after the reread, because the coefficient the dialog opens on is the one the reader
    // left, not necessarily the 0.5 set above.
    const float p0 = value(10);
    drv::answer_button("Error Message", 1, true);
    drv::user_step([c] {
      EXPECT_EQ(drv::field_state(micro, 1103), c.more == 0 ? gk::FieldDisabled : gk::FieldEnabled);
      if (c.more == 1 || c.more == 3) {
        EXPECT_EQ(drv::grid_cell_text(micro, 1103, 1, 1), "0.50000");
      }
      if (c.click) drv::click_check(micro, 1344);
    });
    drv::user_step([c] {
      if (c.empty_first) {
        EXPECT_EQ(drv::field_state(micro, 1103), gk::FieldEnabled);
        for (int k = 0; k < 3; ++k) drv::edit_cell(micro, 1103, 2 * k + 1, 1, "");
      }
      drv::push_button(micro, 1);
    });
    // The extra step is scripted only where the first OK is refused; it fills the value rows 1, 3
    // and 5 with 1, 2 and 3 and confirms again.
    if (c.empty_first) {
      drv::user_step([] {
        EXPECT_TRUE(drv::dialog_shown(micro)) << "Some fields are undefined";
        for (int k = 0; k < 3; ++k) drv::edit_cell(micro, 1103, 2 * k + 1, 1, std::to_string(k + 1));
        drv::push_button(micro, 1);
      });
    }
    ed::Microabsorption_Dialog(1);
    EXPECT_EQ(en::Pattern_Slot(1).MORE, c.stored);
    if (!c.empty_first) {
      EXPECT_FLOAT_EQ(value(10), p0) << "a cleared box keeps the coefficients";
    }
    save_and_reread();
    EXPECT_EQ(en::Pattern_Slot(1).MORE, c.stored);
    // Of the six rows only the last, MORE 1 left alone, has micro-absorption both before and
    // after, so its codeword and third coefficient must come through the file.
    if ((c.stored == 1 || c.stored == 3) && (c.more == 1 || c.more == 3)) {
      EXPECT_NE(code(11), 0.0f);
      EXPECT_FLOAT_EQ(value(12), c.empty_first ? 3.0f : 0.125f);
    }
    if (c.more >= 2) {
      EXPECT_FLOAT_EQ(value(291), 2.5f) << "the background-profile lines stay";
    }
  }
}

TEST_F(EditorBackground, DialogsConfirmedWithoutAChangeLeaveTheFile) {
  struct Case {
    int nba;
    int more;
  };
  for (const Case& c : {Case{-7, 1}, Case{5, 0}, Case{-1, 1}, Case{0, 0}, Case{1, 1}, Case{-3, 0}, Case{-4, 0}}) {
    SCOPED_TRACE(c.nba);
    control_file(pcr_text(two_phases()));
  set_background(c.nba);
    // Values with more decimals than the grids show, so that a number stored back from its cell
    // text could differ from the untouched one.
    for (int k = 14; k <= 37; ++k) value(k) = 1.23456789f * k;
    en::Background_Points.Background_Position(1, 1) = 12.34567f;
    en::Pattern_Slot(1).MORE = c.more;
    value(10) = 0.1234567f;
    save_and_reread();
    // Compared as file text: reading, confirming both dialogs and writing again must give back the
    // same characters.
    const std::string before = read("x.pcr");
    // Point lists are the kinds from 2 up and from -5 down; -4 to 1 open the model dialog, so here
    // only -7 and 5 go to the points.
    const bool point_kind = c.nba >= 2 || c.nba <= -5;
    const int dialog = point_kind ? points : models;
    drv::user_step([dialog] { drv::push_button(dialog, 1); });
    if (point_kind)
      ed::Background_Points_Dialog(1);
    else
      ed::Background_Model_Dialog(1);
    // Scripted after the first dialog has returned, so that this step is played in the
    // micro-absorption dialog.
    drv::user_step([] { drv::push_button(micro, 1); });
    ed::Microabsorption_Dialog(1);
    save_and_reread();
    EXPECT_EQ(read("x.pcr"), before);
  }
}

}  // namespace
