// The propagation vectors, the integrated-intensity parameters and the
// further parameters of a phase, each on a control file written by the
// engine's writer: OK without a change gives the same file, an edit is read
// back by the engine exactly, a failed OK stores nothing.
#include <functional>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorPhaseParameters = Editor_Test;

// Returns an empty text when no prompt came up, because back() on an empty list is undefined. A
// test that expects a message then fails on the comparison.
std::string last_message() { return drv::prompts().empty() ? std::string() : drv::prompts().back().message; }

// A constant at namespace scope can be used in the step lambdas without capturing it.
constexpr int vectors = ed::vector_dialog;

TEST_F(EditorPhaseParameters, PropagationVectorsWithTheMinusKSwitch) {
  // The change is applied to the model before it is written, and the text returned is what an
  // unchanged OK must reproduce.
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, 2);
    f.Nvk = 1;
    f.Nvk_Minus = "Y";
    f.K_Pairs_Completed = false;
    // The third component has more decimals than the grid shows, which makes it a probe for
    // rounding: the cell reads 0.12346 while the model must keep 0.1234567.
    tlvr::at1(en::Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.1234567f}};
    tlvr::at1(en::Phase_Blocks, 2).K_Vector_Code = {{0.0f, 0.0f, 0.0f}};
  });
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 2).Nvk, 2) << "the reader counts k and -k";
  drv::user_step([] {
    // The field shows the vectors the user enters, not Nvk. With -k on, Nvk 2 is displayed as 1.
    EXPECT_EQ(drv::field_text(vectors, 1347), "1");
    // WDialogGetCheckBox reads from the currently selected dialog, so the selection must come
    // first.
    gk::WDialogSelect(vectors);
    int ticked = 0;
    gk::WDialogGetCheckBox(1348, ticked);
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(drv::grid_size(vectors, 1349)[0], 1);
    EXPECT_EQ(drv::grid_row_label(vectors, 1349, 1), "Vec #  1");
    EXPECT_EQ(drv::grid_cell_text(vectors, 1349, 5, 1), "0.12346");
    // Ticks the code of the first component. The next step ticks it back, so the model should end
    // up unchanged although the grid was touched.
    drv::click_cell_check(vectors, 1349, 2, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_text(vectors, 1349, 5, 1), "0.12346") << "a click rounds nothing";
    drv::click_cell_check(vectors, 1349, 2, 1);
    drv::push_button(vectors, 1);
  });
  ed::Propagation_Vectors_Dialog(2);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // Three vectors: the new rows must be filled; then -k off and on again.
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] { drv::type_into(vectors, 1347, "3"); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(vectors, 1349)[0], 3);
    EXPECT_EQ(drv::grid_row_label(vectors, 1349, 3), "Vec #  3");
    // An added row starts empty and not with zeros, so OK can tell a vector that was never entered
    // from a zero vector.
    EXPECT_EQ(drv::grid_cell_text(vectors, 1349, 1, 2), "");
    drv::push_button(vectors, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(vectors)) << "a failed OK keeps the dialog open";
    // Nvk is still the old 2 and not 6, although the count field already says 3.
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Nvk, 2) << "and stores nothing";
    for (int r = 2; r <= 3; ++r)
      for (int c = 1; c <= 5; c += 2) drv::edit_cell(vectors, 1349, c, r, r == 2 ? "0.25" : "0");
    // Columns 1, 3 and 5 are the components and the even ones their codes. Changing the first
    // component must not round the third one beside it.
    drv::edit_cell(vectors, 1349, 1, 1, "0.3");
    drv::push_button(vectors, 1);
  });
  ed::Propagation_Vectors_Dialog(2);
  // The first empty cell is the one named: component x of vector 2.
  EXPECT_EQ(last_message(), "Kx_2_ph2 must be a number: nothing typed");
  // Three vectors entered with -k on are counted as six.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Nvk, 6);
  save_and_read_back();
  // The file has seven decimals, and the untouched third component still carries all of them.
  EXPECT_NE(read("x.pcr").find("   0.3000000   0.0000000   0.1234567"), std::string::npos) << read("x.pcr");
  // The reference is used again after later reads of the file, so it depends on the flags of phase
  // 2 staying at the same address.
  en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, 2);
  EXPECT_EQ(f.Nvk_Minus, "Y");
  EXPECT_EQ(f.Nvk, 6);
  const auto& k = tlvr::at1(en::Phase_Blocks, 2).K_Vector;
  ASSERT_EQ(k.size(), 6u);
  // The list holds the three entered vectors first and their negatives after them in the same
  // order. k[1] is the second vector and k[3] is minus the first. In the comparison -0.0 equals
  // 0.0.
  EXPECT_EQ(k[1], (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(k[3], (std::array<float, 3>{-0.3f, -0.0f, -0.1234567f}));

  // The switch off and the count lowered: Nvk 1, marker N, the other
  // vectors kept beyond the count; a count typed beyond 50 is refused.
  drv::user_step([] {
    // The -k box is cleared and a count above the limit typed in one step; the box must still be
    // cleared when the count has been corrected.
    drv::click_check(vectors, 1348);
    drv::type_into(vectors, 1347, "51");
  });
  drv::user_step([] {
    drv::push_button(vectors, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(vectors));
    drv::type_into(vectors, 1347, "1");
  });
  drv::user_step([] { drv::push_button(vectors, 1); });
  ed::Propagation_Vectors_Dialog(2);
  EXPECT_EQ(f.Nvk, 1);
  EXPECT_EQ(f.Nvk_Minus, "N");
  // Lowering the count does not shorten the list in the model. This is checked before saving.
  EXPECT_EQ(tlvr::at1(en::Phase_Blocks, 2).K_Vector.size(), 6u);
  save_and_read_back();
  EXPECT_EQ(f.Nvk, 1);
  // After the count has gone from 6 to 1, the vector left is the first one as edited, still
  // unrounded.
  EXPECT_EQ(tlvr::at1(en::Phase_Blocks, 2).K_Vector[0], (std::array<float, 3>{0.3f, 0.0f, 0.1234567f}));

  // No vectors: the grid and the box disabled; Cancel keeps the model.
  f.Nvk = 0;
  const std::string none = rendered_model();
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(vectors, 1349), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(vectors, 1348), gk::FieldDisabled);
    drv::type_into(vectors, 1347, "2");
  });
  drv::user_step([] {
    // Typing a count above zero enables the grid and the box at once, without an OK.
    EXPECT_EQ(drv::field_state(vectors, 1349), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(vectors, 1348), gk::FieldEnabled);
    drv::push_button(vectors, 2);
  });
  ed::Propagation_Vectors_Dialog(2);
  // The typed count of 2 must leave no trace after Cancel.
  EXPECT_EQ(rendered_model(), none);
}

constexpr int intensities = ed::intensity_dialog;

TEST_F(EditorPhaseParameters, IntegratedIntensitiesInThreeStages) {
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    en::Phase_Pattern(1, 1).Irf = 4;
    auto& P = en::Profile_Parameters;
    // Each slot gets a different value, so a grid column bound to the wrong slot changes the file.
    // Slot 3 holds 0.003 and slot 12 holds 0.012.
    for (int s : {2, 3, 4, 5, 12}) P.Profile_Value(1, s, 1) = 0.001f * static_cast<float>(s);
    for (int s = 13; s <= 19; ++s) {
      P.Profile_Value(1, s, 1) = 0.01f * static_cast<float>(s - 12);
      // One code is set and the other six are zero, so both states of a code cell are seen in grid
      // 1369.
      P.Profile_Code(1, s, 1) = s == 13 ? 1.0f : 0.0f;
    }
  });
  // The test needs the magnitude of Irf, whatever its sign after reading.
  ASSERT_EQ(std::abs(en::Phase_Pattern(1, 1).Irf), 4);
  // Slot 6 belongs to the cell. Its codeword is kept to show later that Fix All does not reach
  // beyond the intensity parameters.
  const float cell_code = en::Profile_Parameters.Profile_Code(1, 6, 1);
  drv::user_step([] {
    EXPECT_EQ(drv::grid_row_label(intensities, 1359, 1), "Coefficients");
    // Grid 1267 holds the cell: lengths with five decimals and, from column 4, angles with two.
    EXPECT_EQ(drv::grid_cell_text(intensities, 1267, 1, 1), "5.00000");
    EXPECT_EQ(drv::grid_cell_text(intensities, 1267, 4, 1), "90.00");
    EXPECT_EQ(drv::grid_cell_text(intensities, 1359, 2, 1), "1") << "the scale refined by code 31";
    EXPECT_EQ(drv::grid_cell_text(intensities, 1369, 2, 1), "1");
    EXPECT_EQ(drv::grid_cell_text(intensities, 1369, 4, 1), "0");
    drv::push_button(intensities, 1);
  });
  ed::Integrated_Intensity_Dialog(1, 1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // An empty angle: nothing stored; then Fix All and a new scale factor.
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] {
    // Column 5 is beta. It is emptied before the other edits so that the first OK fails while
    // valid changes are pending.
    drv::edit_cell(intensities, 1267, 5, 1, "");
    // Button 1343 is Fix All: it clears the code columns of both grids.
    drv::push_button(intensities, 1343);
    // Odd columns are values and even ones codes. Column 11 is the sixth value, which lies in slot
    // 12, not 6, since the cell starts there.
    drv::edit_cell(intensities, 1359, 11, 1, "0.0625");
    drv::push_button(intensities, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(intensities));
    // The cleared codes stay in the grids after the failed OK, so the user does not lose the work.
    // Six codes here and seven in the next grid make the thirteen slots checked after reading.
    for (int c = 2; c <= 12; c += 2) EXPECT_EQ(drv::grid_cell_text(intensities, 1359, c, 1), "0") << c;
    for (int c = 2; c <= 14; c += 2) EXPECT_EQ(drv::grid_cell_text(intensities, 1369, c, 1), "0") << c;
    drv::edit_cell(intensities, 1267, 5, 1, "90");
    drv::push_button(intensities, 1);
  });
  const std::string unchanged = rendered_model();
  ed::Integrated_Intensity_Dialog(1, 1);
  // The empty angle is reported with its permitted range, 0 to 180, which an ordinary number cell
  // does not have.
  EXPECT_EQ(last_message(), "Cell beta of phase 1 in pattern 1 must be a number from 0 to 180: nothing typed");
  save_and_read_back();
  auto& P = en::Profile_Parameters;
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 12, 1), 0.0625f) << "Sc6";
  for (int s : {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(P.Profile_Code(1, s, 1), 0.0f) << s;
  EXPECT_EQ(P.Profile_Code(1, 6, 1), cell_code) << "the cell's codewords untouched";
  // Fix All changes codes alone; the value in slot 19, 0.01 times 7, has to survive.
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 19, 1), 0.07f);
}

constexpr int further = ed::further_dialog;

TEST_F(EditorPhaseParameters, FurtherParametersNamedAndCounted) {
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    tlvr::at1(en::Phase_Flags, 2).Jbt = 4;
    tlvr::at1(en::Phase_Flags, 2).Furth = 2;
    auto& P = en::Profile_Parameters;
    // Further parameters begin at slot 98, so parameter n is slot 97 + n and the third one, added
    // below, is slot 100.
    P.Profile_Parameter_Name(2, 98) = "TLS1";
    // Seven characters are longer than the dialog lets a user type. An untouched name must still
    // come through whole.
    P.Profile_Parameter_Name(2, 99) = "LongNam";
    // Six decimals against the four shown: OK without a change must not write 0.1235 back.
    P.Profile_Value(2, 98, 1) = 0.123456f;
    P.Profile_Value(2, 99, 1) = -2.5f;
    P.Profile_Code(2, 99, 1) = 1.0f;
  });
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 2).Furth, 2);
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(further, 1274), "2");
    EXPECT_EQ(drv::grid_size(further, 1350)[0], 2);
    EXPECT_EQ(drv::grid_row_label(further, 1350, 2), "Parameter #2");
    EXPECT_EQ(drv::grid_cell_text(further, 1350, 1, 2), "LongNam");
    EXPECT_EQ(drv::grid_cell_text(further, 1350, 2, 1), "0.1235");
    EXPECT_EQ(drv::grid_cell_text(further, 1350, 3, 2), "1");
    drv::push_button(further, 1);
  });
  ed::Further_Parameters_Dialog(2, 1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // A third row: empty, refused with nothing stored; then named in four
  // characters at most.
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] { drv::type_into(further, 1274, "3"); });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_row_label(further, 1350, 3), "Parameter #3");
    // The new row has neither name nor value. The refusal concerns the value, as the message
    // checked below shows.
    drv::push_button(further, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(further));
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Furth, 2) << "nothing stored";
    drv::edit_cell(further, 1350, 1, 3, "Rotx1");
  });
  drv::user_step([] {
    // The typed name is cut to four characters in the cell itself, so the user sees what will be
    // stored.
    EXPECT_EQ(drv::grid_cell_text(further, 1350, 1, 3), "Rotx");
    drv::edit_cell(further, 1350, 2, 3, "1.5");
    drv::push_button(further, 1);
  });
  ed::Further_Parameters_Dialog(2, 1);
  EXPECT_EQ(last_message(), "Further parameter 3 must be a number: nothing typed");
  auto& P = en::Profile_Parameters;
  // The model holds the name with trailing blanks at this point. After the file has been read back
  // it is plain "Rotx".
  EXPECT_EQ(P.Profile_Parameter_Name(2, 100), "Rotx          ");
  save_and_read_back();
  // The leading line break ties the name to the start of a line, and the blanks fix the column of
  // the value.
  EXPECT_NE(read("x.pcr").find("\nRotx                1.500000"), std::string::npos) << read("x.pcr");
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Furth, 3);
  EXPECT_EQ(P.Profile_Parameter_Name(2, 100), "Rotx");
  // Renaming row 3 must not shorten the long name in row 2. Trailing blanks are removed because
  // they do not matter here.
  EXPECT_EQ(tlvr::text::trimmed(P.Profile_Parameter_Name(2, 99)), "LongNam");
  EXPECT_FLOAT_EQ(P.Profile_Value(2, 100, 1), 1.5f);
  EXPECT_FLOAT_EQ(P.Profile_Value(2, 99, 1), -2.5f);

  // Lowered to 1: the count hides parameters 2 and 3, which stay in the model.
  drv::user_step([] { drv::type_into(further, 1274, "1"); });
  drv::user_step([] { drv::push_button(further, 1); });
  ed::Further_Parameters_Dialog(2, 1);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Furth, 1);
  // The hidden value is looked up in the model directly, with no save and read since the count was
  // lowered.
  EXPECT_FLOAT_EQ(P.Profile_Value(2, 100, 1), 1.5f);
}

}  // namespace

namespace {

// The dialog owns the OK button and the common grid. Each model has a page with its own number:
// 130 for the axis, 207 for the rules and 261 for the general formulation.
constexpr int shifts = ed::hkl_shifts_dialog;

TEST_F(EditorPhaseParameters, HklShiftsByAxisRulesAndLaueClass) {
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, 1);
    f.More = 1;  // Sol stands on the second flag line
    f.Sol = 1;
    f.ModS = 1;  // the axis model the writer calls "Shift-cos"
    tlvr::at1(en::Phase_Blocks, 1).Shift_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
    // Slots 38 to 40 get 0.01, 0.02 and 0.03. The second of them is the 0.02000 expected in column
    // 3, as code columns lie between the values.
    for (int s = 38; s <= 40; ++s) en::Profile_Parameters.Profile_Value(1, s, 1) = 0.01f * static_cast<float>(s - 37);
  });
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 1).ModS, 1);
  drv::user_step([] {
    gk::WDialogSelect(shifts);
    int page = 0;
    gk::WDialogGetTab(1204, page);
    // The tab control reports the dialog number of the page in front, which shows the model the
    // dialog derived from ModS.
    EXPECT_EQ(page, 130);
    EXPECT_EQ(drv::grid_cell_text(shifts, 1259, 3, 1), "0.02000");
    EXPECT_EQ(drv::grid_cell_text(130, 1260, 3, 1), "1.0000");
    drv::push_button(shifts, 1);
  });
  ed::Hkl_Shifts_Dialog(1, 1);
  // The axis page also serves ModS -1, so OK must not replace one code by the other.
  EXPECT_EQ(rendered_model(), before) << "ModS 1 kept by an unchanged OK";

  // Rules: one complete row is too few, three are stored as ModS -3.
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] { drv::choose_tab(shifts, 1204, 207); });
  drv::user_step([] {
    // Bringing a page to the front selects its model: its grid becomes enabled and that of the
    // axis page disabled.
    EXPECT_EQ(drv::field_state(207, 1277), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(130, 1260), gk::FieldDisabled);
    // A rule is five integers in columns 1 to 5, its value in column 6 and its code tick in column
    // 7. This row is 1 1 1 2 1.
    for (int c = 1; c <= 5; ++c) drv::edit_cell(207, 1277, c, 1, c == 4 ? "2" : "1");
    drv::edit_cell(207, 1277, 6, 1, "0.5");
    drv::push_button(shifts, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(shifts));
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ModS, 1) << "nothing stored";
    for (int r = 2; r <= 3; ++r) {
      // Row 2 becomes 1 1 1 1 1 and row 3 becomes 2 2 2 2 2, so the rules can be told apart after
      // reading.
      for (int c = 1; c <= 5; ++c) drv::edit_cell(207, 1277, c, r, std::to_string(r - 1));
      drv::edit_cell(207, 1277, 6, r, "0.25");
    }
    // The code is ticked in row 3 alone, which is what makes the codeword check below specific to
    // the third rule.
    drv::click_cell_check(207, 1277, 7, 3);
    drv::push_button(shifts, 1);
  });
  ed::Hkl_Shifts_Dialog(1, 1);
  EXPECT_EQ(last_message(), "Insufficient number of relations");
  save_and_read_back();
  // Rules are stored as minus their number, so three rules give -3.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ModS, -3);
  EXPECT_EQ(tlvr::at1(tlvr::at1(en::Phase_Blocks, 1).Shift_Condition, 2), (std::array<int, 5>{1, 1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 66, 1), 0.25f);
  // The codeword is compared with zero and not with 1, since the test needs to know just that the
  // parameter is refined. Slot 66 is the third rule, counted from 64.
  EXPECT_NE(en::Profile_Parameters.Profile_Code(1, 66, 1), 0.0f);

  // The general formulation: "mmm" shows nine terms, D4_400 in slot 7.
  drv::user_step([] { drv::choose_tab(shifts, 1204, 261); });
  drv::user_step([] { drv::choose_entry(261, 1284, 1); });
  drv::user_step([] {
    // Element 1 of the size is the number of columns. There are two for each term, value and code,
    // so 42 means 21 terms.
    EXPECT_EQ(drv::grid_size(261, 1412)[1], 42);
    drv::choose_entry(261, 1284, 15);
  });
  drv::user_step([] {
    // This class has three terms, which would need six columns, but the grid has eight. The spare
    // pair has a blank title and is read-only.
    EXPECT_EQ(drv::grid_size(261, 1412)[1], 8);
    EXPECT_EQ(drv::grid_column_title(261, 1412, 5), "D4_220");
    EXPECT_EQ(drv::grid_column_title(261, 1412, 7), " ");
    EXPECT_EQ(drv::grid_cell_state(261, 1412, 7, 1), gk::FieldReadOnly);
    drv::choose_entry(261, 1284, 4);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(261, 1412)[1], 18);
    EXPECT_EQ(drv::grid_column_title(261, 1412, 7), "D4_400");
    // Term t goes to column 2t - 1 with the value t.5, so the slot found after reading tells which
    // term it came from.
    for (int t = 1; t <= 9; ++t) drv::edit_cell(261, 1412, 2 * t - 1, 1, std::to_string(t) + ".5");
    drv::push_button(shifts, 1);
  });
  ed::Hkl_Shifts_Dialog(1, 1);
  save_and_read_back();
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ModS, 103);
  // Coefficient n lies in slot 63 + n. Terms are not packed: the fourth term shown, 4.5, belongs
  // to coefficient 7 and lands in slot 70, and the ninth lands in slot 75.
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 70, 1), 4.5f) << "D4_400 in slot 7";
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 75, 1), 9.5f);

  // "1 1 2/m": thirteen terms, the last in coefficient 15, and -102.
  drv::user_step([] { drv::choose_entry(261, 1284, 3); });
  drv::user_step([] {
    // 26 columns are the thirteen terms, two columns each.
    EXPECT_EQ(drv::grid_size(261, 1412)[1], 26);
    for (int t = 1; t <= 13; ++t) drv::edit_cell(261, 1412, 2 * t - 1, 1, "0.125");
    drv::push_button(shifts, 1);
  });
  ed::Hkl_Shifts_Dialog(1, 1);
  save_and_read_back();
  // The stored code can be negative even in the general formulation, so the sign alone does not
  // mean rules.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ModS, -102);
  EXPECT_FLOAT_EQ(en::Profile_Parameters.Profile_Value(1, 78, 1), 0.125f);

  // The box cleared: Sol 0, the model and its values as they were.
  drv::user_step([] { drv::click_check(shifts, 1386); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(shifts, 1259), gk::FieldDisabled);
    drv::push_button(shifts, 1);
  });
  ed::Hkl_Shifts_Dialog(1, 1);
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Sol, 0);
  // Switching the shifts off changes Sol and nothing else, so the chosen class is still there if
  // they are switched on again.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).ModS, -102);
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(shifts, 1259), gk::FieldDisabled);
    // On reopening, the box must be usable although everything it governs is disabled; otherwise
    // the shifts could not be switched back on.
    EXPECT_EQ(drv::field_state(shifts, 1386), gk::FieldEnabled);
    drv::push_button(shifts, 2);
  });
  ed::Hkl_Shifts_Dialog(1, 1);
}

}  // namespace

namespace {

constexpr int microstructure = ed::size_strain_dialog;

int front_page(int tab) {
  // WDialogGetTab works on the selected dialog, so it must be selected first. The result is the
  // number of the page in front, or 0 if the call sets nothing.
  gk::WDialogSelect(microstructure);
  int page = 0;
  gk::WDialogGetTab(tab, page);
  return page;
}

TEST_F(EditorPhaseParameters, SizeAndStainModelsOfTheSelectedFormulation) {
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, 1);
    f.Str = 0;
    // Str 0 together with Strain_Model 7 selects the axial vector, and the dialog has to open on
    // that page by itself.
    f.Strain_Model = 7;
    tlvr::at1(en::Phase_Blocks, 1).Strain_Axis = {0.0f, 0.0f, 1.0f, 0.0f};
  });
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 1).Strain_Model, 7);
  auto& P = en::Profile_Parameters;
  drv::user_step([] {
    EXPECT_EQ(front_page(1410), 169) << "the axial vector";
    EXPECT_EQ(drv::field_text(210, 1310), "Axial Vector");
    EXPECT_EQ(drv::grid_cell_text(169, 1247, 3, 1), "1.0000");
    EXPECT_EQ(drv::field_state(210, 1414), gk::FieldDisabled) << "Npr 5: no Lorentzian mixing";
    drv::push_button(microstructure, 1);
  });
  ed::Size_Strain_Dialog(1, 1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // Additional strain parameters: Strain-Model 9 with parameters 21 to 25.
  drv::user_step([] { drv::choose_entry(210, 1310, 3); });
  drv::user_step([] {
    EXPECT_EQ(front_page(1410), 244);
    // Parameter k gets 0.01 times k in column 2k - 1; the fifth, 0.05, is expected in slot 25.
    for (int k = 1; k <= 5; ++k) drv::edit_cell(244, 1398, 2 * k - 1, 1, "0.0" + std::to_string(k));
    drv::push_button(microstructure, 1);
  });
  ed::Size_Strain_Dialog(1, 1);
  save_and_read_back();
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Strain_Model, 9);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 25, 1), 0.05f);

  // Size rules: one complete row is refused, three are stored as -3.
  drv::answer_button("Error Message", 1, true);
  drv::user_step([] { drv::choose_tab(microstructure, 1208, 134); });
  // The page for the size model has to be in front before an entry of its list is chosen, so the
  // two actions are separate steps.
  drv::user_step([] { drv::choose_entry(134, 1255, 3); });
  drv::user_step([] {
    EXPECT_EQ(front_page(1290), 265);
    for (int c = 1; c <= 5; ++c) drv::edit_cell(265, 1387, c, 1, "1");
    drv::edit_cell(265, 1387, 6, 1, "0.5");
    drv::push_button(microstructure, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(microstructure));
    // Size_Model still has its old value 0 after the refusal.
    EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Size_Model, 0) << "nothing stored";
    for (int r = 2; r <= 3; ++r) {
      // Rows 2 and 3 are 0 0 0 2 0. The non-zero entry in column 4 is found again as v[3], which
      // counts from 0.
      for (int c = 1; c <= 5; ++c) drv::edit_cell(265, 1387, c, r, c == 4 ? "2" : "0");
      drv::edit_cell(265, 1387, 6, r, "0.75");
    }
    drv::push_button(microstructure, 1);
  });
  ed::Size_Strain_Dialog(1, 1);
  EXPECT_EQ(last_message(), "Incorrect number of rules");
  save_and_read_back();
  // As with the shift rules, the code is minus the number of rules. Their values start in slot 51,
  // so the third one is in slot 53.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Size_Model, -3);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 53, 1), 0.75f);
  EXPECT_FLOAT_EQ(tlvr::at1(tlvr::at1(en::Phase_Blocks, 1).Size_Condition, 2).v[3], 2.0f);

  // Harmonics of "m3m": Size-Model 17 with K00 .. K81 in 51 .. 55.
  drv::user_step([] { drv::choose_tab(microstructure, 1208, 134); });
  drv::user_step([] { drv::choose_entry(134, 1255, 4); });
  // The harmonics have a page of their own, and the class list used in the next step is on it.
  drv::user_step([] { drv::choose_tab(microstructure, 1290, 280); });
  drv::user_step([] { drv::choose_entry(280, 1393, 5); });
  drv::user_step([] {
    // Five terms with a code column each give ten columns, and column 9 is the value of the fifth.
    EXPECT_EQ(drv::grid_size(280, 1391)[1], 10);
    EXPECT_EQ(drv::grid_column_title(280, 1391, 9), "K81");
    for (int t = 1; t <= 5; ++t) drv::edit_cell(280, 1391, 2 * t - 1, 1, "0.00" + std::to_string(t));
    drv::push_button(microstructure, 1);
  });
  ed::Size_Strain_Dialog(1, 1);
  save_and_read_back();
  // The harmonics of this class reuse the slots the rules had, from 51 on, so Size_Model decides
  // how those slots are to be read.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Size_Model, 17);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 55, 1), 0.005f);
  drv::user_step([] {
    // Code 17 serves both "m3" and "m3m", so the class that was chosen cannot be recovered from
    // the file and the list shows the first one.
    EXPECT_EQ(drv::field_text(280, 1393), "m3") << "the first class of the code";
    drv::push_button(microstructure, 2);
  });
  ed::Size_Strain_Dialog(1, 1);
}

TEST_F(EditorPhaseParameters, GeneralStrainParametersAndTheQuarticForm) {
  const std::string before = written_fixture(pcr_text(two_phases()), [] {
    en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, 1);
    f.Str = 1;
    f.Strain_Model = 0;
    // Each of the fifteen slots holds its own number divided by 1000, so a cell's text tells its
    // slot: 0.03200 is slot 32 and 0.01800 is slot 18.
    for (int s = 18; s <= 32; ++s) en::Profile_Parameters.Profile_Value(1, s, 1) = 0.001f * static_cast<float>(s);
  });
  ASSERT_EQ(tlvr::at1(en::Phase_Flags, 1).Str, 1);
  auto& P = en::Profile_Parameters;
  drv::user_step([] {
    EXPECT_EQ(drv::tab_text(microstructure, 1410, 244), "General Parameters");
    // Twelve parameters with their codes fill 24 columns. They are slots 21 to 32; slots 18 to 20
    // appear in grid 1385 on the page in front.
    EXPECT_EQ(drv::grid_size(244, 1398)[1], 24);
    EXPECT_EQ(drv::grid_column_title(244, 1398, 23), "Str12");
    EXPECT_EQ(drv::grid_cell_text(244, 1398, 23, 1), "0.03200");
    EXPECT_EQ(drv::grid_cell_text(210, 1385, 1, 1), "0.01800");
    drv::push_button(microstructure, 1);
  });
  ed::Size_Strain_Dialog(1, 1);
  EXPECT_EQ(rendered_model(), before) << "OK without a change";

  // The quartic form: class "-3" shows three terms; "mmm" stores six.
  drv::user_step([] { drv::choose_entry(210, 1310, 4); });
  drv::user_step([] { drv::choose_entry(269, 1392, 9); });
  drv::user_step([] {
    // Three terms again stand in a grid of eight columns, with the last pair blocked.
    EXPECT_EQ(drv::grid_size(269, 1402)[1], 8);
    EXPECT_EQ(drv::grid_column_title(269, 1402, 5), "S_112");
    EXPECT_EQ(drv::grid_cell_state(269, 1402, 7, 1), gk::FieldReadOnly);
    drv::choose_entry(269, 1392, 4);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(269, 1402)[1], 12);
    for (int t = 1; t <= 6; ++t) drv::edit_cell(269, 1402, 2 * t - 1, 1, "1." + std::to_string(t));
    // This cell and the first quartic term share slot 18. Typing 9.0 here shows which of the two
    // is stored when the quartic form is chosen: the term, 1.1.
    drv::edit_cell(210, 1385, 1, 1, "9.0");
    drv::push_button(microstructure, 1);
  });
  ed::Size_Strain_Dialog(1, 1);
  save_and_read_back();
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 1).Strain_Model, 3);
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 18, 1), 1.1f) << "the quartic term, not Str1";
  // The six terms fill slots 18 to 23 without gaps, so the last, 1.6, is in slot 23.
  EXPECT_FLOAT_EQ(P.Profile_Value(1, 23, 1), 1.6f);
}

}  // namespace

namespace {

// Text in a number cell is refused with the dialog's message: the dialog
// stays open and the model is as it was.
TEST_F(EditorPhaseParameters, TextInANumberCellIsRefusedAndNothingIsStored) {
  struct Case {
    const char* name;
    std::function<void()> change;  // the model before the writer
    // The dialog owns the OK and Cancel buttons, while the page holds the grid. For dialogs
    // without pages the two numbers are the same.
    int dialog, page, grid, column, row;
    // The dialogs take different arguments, so each case brings its own call. That call is also
    // what runs the queued steps.
    std::function<void()> open;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"vectors", [] {
         // One vector is enough: column 3 of its row is the y component, which the message calls
         // Ky_1_ph2.
         tlvr::at1(en::Phase_Flags, 2).Nvk = 1;
         tlvr::at1(en::Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.0f}};
         tlvr::at1(en::Phase_Blocks, 2).K_Vector_Code = {{0.0f, 0.0f, 0.0f}};
       },
       ed::vector_dialog, ed::vector_dialog, 1349, 3, 1, [] { ed::Propagation_Vectors_Dialog(2); },
       "Ky_1_ph2 must be a number: 1/2 x"},
      {"intensities", [] { en::Phase_Pattern(1, 1).Irf = 4; }, ed::intensity_dialog, ed::intensity_dialog, 1369, 5, 1,
       [] { ed::Integrated_Intensity_Dialog(1, 1); }, "Ext3_ph1_pat1 must be a number: 1/2 x"},
      {"further", [] {
         tlvr::at1(en::Phase_Flags, 2).Jbt = 4;
         tlvr::at1(en::Phase_Flags, 2).Furth = 1;
         // The name has to be set because the message repeats it in brackets after the parameter's
         // number.
         en::Profile_Parameters.Profile_Parameter_Name(2, 98) = "T1";
       },
       ed::further_dialog, ed::further_dialog, 1350, 2, 1, [] { ed::Further_Parameters_Dialog(2, 1); },
       "Further parameter 1 (T1) must be a number: 1/2 x"},
      {"shift axis", [] {
         // These flags make the axis page the active one, so its grid can be edited without
         // choosing a tab.
         tlvr::at1(en::Phase_Flags, 1).More = 1;
         tlvr::at1(en::Phase_Flags, 1).Sol = 1;
         tlvr::at1(en::Phase_Flags, 1).ModS = -1;
       },
       ed::hkl_shifts_dialog, 130, 1260, 2, 1, [] { ed::Hkl_Shifts_Dialog(1, 1); },
       "Shift axis, component k of phase 1 must be a number: 1/2 x"},
      {"strain", [] {}, ed::size_strain_dialog, 210, 1385, 3, 1, [] { ed::Size_Strain_Dialog(1, 1); },
       "Strain2_ph1_pat1 must be a number: 1/2 x"},
  };
  for (const Case& c : cases) {
    // A new fixture is written for each case, so the model of one case does not reach the next.
    const std::string before = written_fixture(pcr_text(two_phases()), c.change);
    drv::answer_button("Error Message", 1);
    // The case is captured by reference, which holds because the steps run inside c.open() in the
    // same turn of the loop.
    drv::user_step([&c] {
      drv::edit_cell(c.page, c.grid, c.column, c.row, "1/2 x");
      drv::push_button(c.dialog, 1);
    });
    drv::user_step([&c] {
      EXPECT_TRUE(drv::dialog_shown(c.dialog)) << c.name;
      // OK has been refused, so Cancel is needed to end the dialog; without it c.open() would not
      // return.
      drv::push_button(c.dialog, 2);
    });
    c.open();
    ASSERT_FALSE(drv::prompts().empty()) << c.name;
    // The message must name the cell and quote the typed text unchanged. back() picks the latest
    // prompt, the one this case caused.
    EXPECT_EQ(drv::prompts().back().message, c.message) << c.name;
    EXPECT_EQ(rendered_model(), before) << c.name;
  }
}

}  // namespace
