// Form 102: the record as the form shows it, the check before a save with
// its messages (one table), and the reactions of the twin box, the spin
// field of the domains and the Average K-domains box.
#include "gnorlen_test_support.h"

namespace gnorlen_test {
namespace {

using Form = Gnorlen_Test;
constexpr int form = gn::form_dialog;
namespace f = gn::field;

std::string shown(int field) { return drv::field_text(form, field); }

// The form's reaction to the next field-changed message the user caused
// (other messages, such as the layout's resizes, are passed over).
void react_to_change() {
  // A kind of 0 means that no message is left, and the assertion then leaves this helper, though
  // not the test that called it. One call handles one change, so each user action needs a call of
  // its own.
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessagePeek(kind, m);
    ASSERT_NE(kind, 0) << "no field-changed message";
    if (kind != gk::FieldChanged) continue;
    gn::Red_Field_Changed(m.value1, m.value2);
    return;
  }
}

TEST_F(Form, TheRecordIsShownWithTheFormatsOfItsFields) {
  open_form();
  gn::Red_Input_Type& r = gn::Red_Data;
  r.cell = {5.4f, 5.4f, 5.4f, 90.0f, 90.0f, 120.0f};
  r.has_cell = true;
  r.scale = 1.5f;
  r.has_scale = true;
  r.k_vector = {0.5f, 0.0f, 0.5f};
  r.has_k_vector = true;
  r.average_domains = true;
  r.transformation = gn::matrix_from_rows({0, 1, 0, 1, 0, 0, 0, 0, -1});
  r.has_transformation = true;
  r.hkl_format = 3;
  gn::Show_Red_Data();
  EXPECT_EQ(shown(f::cell), "    5.400000    5.400000    5.400000       90.0000     90.0000    120.0000");
  // The record has no wavelength yet, so this is the form's stand-by value and not one read from
  // Red_Data.
  EXPECT_EQ(shown(f::wavelength), "1.00000") << "(f12.5), 1.0 without a wavelength";
  EXPECT_EQ(shown(f::scale), "1.500");
  EXPECT_EQ(shown(f::k_vector), "    0.5000    0.0000    0.5000");
  // Two F12.4 numbers fill the first 24 characters: the 0 and the 1 that begin the first row.
  EXPECT_EQ(shown(f::transformation).substr(0, 24), "      0.0000      1.0000");
  int box = 0, entry = 0;
  gk::WDialogGetCheckBox(f::average_domains, box);
  EXPECT_EQ(box, 1);
  gk::WDialogGetMenu(f::hkl_format, entry);
  // Menu entries count from 1 and HKL_T from 0, so format 3 is entry 4.
  EXPECT_EQ(entry, 4);
  EXPECT_EQ(drv::field_state(form, f::twin_name), gk::FieldDisabled);
  // Three rows are the least the grid has, even with no domain in the record.
  EXPECT_EQ(gk::WInfoGrid(f::domains, gk::GridRows), 3);

  r.wavelength = 0.84f;
  r.has_wavelength = true;
  r.twin = true;
  r.twin_type = 2;
  r.n_domains = 2;
  // Index 1 is the second domain, shown in row 2 of the grid. Nine different numbers make an
  // exchange of rows and columns visible, which a symmetric matrix would hide.
  r.twin_matrices[1] = gn::matrix_from_rows({1, 2, 3, 4, 5, 6, 7, 8, 9});
  gn::Show_Red_Data();
  EXPECT_EQ(shown(f::wavelength), "0.84000");
  EXPECT_EQ(drv::field_state(form, f::twin_name), gk::FieldEnabled);
  EXPECT_EQ(shown(f::n_domains), "2");
  EXPECT_EQ(drv::grid_row_label(form, f::domains, 2), "Domain 2");
  EXPECT_EQ(drv::grid_row_label(form, f::domains, 3), "");
  // Row 3 is still there with two domains, but it has no label and takes no input.
  EXPECT_NE(drv::grid_cell_state(form, f::domains, 1, 3), gk::FieldEnabled);
  std::string cell;
  gk::WGridGetCellString(f::domains, 1, 2, cell);
  EXPECT_EQ(cell, "    1.0000    2.0000    3.0000    4.0000    5.0000    6.0000    7.0000    8.0000    9.0000");
}

// A form state typed by the user, and the message the check then gives.
struct Check_Case {
  const char* name;
  std::vector<std::pair<int, std::string>> fields;  // typed into the form
  bool twin;
  // Used when `twin` is true; left blank it passes as a zero matrix, so the check gets as far as
  // the UB fields.
  std::string domain_row;  // typed into the first row with one domain
  std::string error;
};

TEST_F(Form, TheCheckStopsAtItsFirstErrorWithoutAPickerOrAFile) {
  // The later cases need a valid cell, because the check stops at a bad one before it reaches the
  // field they are about.
  const std::pair<int, std::string> good_cell{f::cell, "5.4 5.4 5.4 90 90 90"};
  const Check_Case cases[] = {
      {"blank cell", {{f::cell, ""}}, false, "", "Bad Cell Parameters were introduced!"},
      {"five numbers", {{f::cell, "5 5 5 90 90"}}, false, "", "Bad Cell Parameters were introduced!"},
      {"eight of the transformation", {good_cell, {f::transformation, "1 0 0 0 1 0 0 0"}}, false, "",
       "Incorrect Transformation Matrix!"},
      {"two of the K-vector", {good_cell, {f::k_vector, "0.5 0"}}, false, "", "Incorrect Propagation Vector!"},
      {"domain of eight", {good_cell}, true, "1 0 0 0 1 0 0 0", "Bad TWIN Matrix parameters!"},
      {"UB of eight", {good_cell, {f::ub_matrix, "1 0 0 0 1 0 0 0"}}, true, "", "Bad UB Matrix parameters!"},
      {"UB transformation", {good_cell, {f::ub_transformation, "1 0"}}, true, "", "Bad UB-Tranf Vector parameters!"},
  };
  for (const auto& c : cases) {
    // The messages and prompts of the case before must be gone, as the expectations below compare
    // the whole list of errors.
    next_case();
    open_form();
    gk::WDialogPutString(f::code, "case1");
    for (const auto& [field, text] : c.fields) gk::WDialogPutString(field, text);
    if (c.twin) {
      gk::WDialogPutCheckBox(f::twin, 1);
      gk::WDialogPutInteger(f::n_domains, 1);
      gk::WGridPutCellString(f::domains, 1, 1, c.domain_row);
    }
    // The save runs through the command handler, so the test also covers that save_job gives up
    // before its file picker. No message loop runs here to set the status back, which is why the 1
    // can still be read.
    gn::Gnorlen_Command_Handler(gn::cmd_save);
    EXPECT_EQ(gn::Command_Status, 1) << c.name;
    EXPECT_EQ(errors(), (std::vector<std::string>{c.error})) << c.name;
    EXPECT_TRUE(prompts_of(drv::PromptFileSave).empty()) << c.name;
    EXPECT_TRUE(fs::is_empty(dir)) << c.name;
  }
}

TEST_F(Form, ABlankDomainRowIsAZeroMatrixAndABlankKVectorLeavesTheAverageOff) {
  open_form();
  gk::WDialogPutString(f::cell, "5.4 5.4 5.4 90 90 90");
  gk::WDialogPutString(f::wavelength, "");
  gk::WDialogPutCheckBox(f::average_domains, 1);
  gk::WDialogPutCheckBox(f::twin, 1);
  gk::WDialogPutInteger(f::n_domains, 2);
  gk::WGridPutCellString(f::domains, 1, 1, "1 0 0 0 1 0 0 0 1");
  gk::WGridPutCellString(f::domains, 1, 2, "");
  // An old matrix in the record shows that the blank row really writes zeros and does not merely
  // leave the element alone.
  gn::Red_Data.twin_matrices[1] = gn::matrix_from_rows({9, 9, 9, 9, 9, 9, 9, 9, 9});
  gn::Check_Red_Data();
  ASSERT_EQ(gn::Command_Status, 0) << (errors().empty() ? "" : errors().front());
  const gn::Red_Input_Type& r = gn::Red_Data;
  EXPECT_EQ(r.twin_matrices[1], gn::Matrix3{});
  EXPECT_EQ(r.n_domains, 2);
  EXPECT_TRUE(r.twin);
  EXPECT_FALSE(r.has_k_vector);
  EXPECT_FALSE(r.average_domains);
  EXPECT_FALSE(r.has_wavelength) << "no number: no WAVE line";
  EXPECT_TRUE(r.has_cell);
  // The Friedel box and the scale of 1.0 were not touched by this test: they are what open_form
  // left on the form, and the check takes them into the record.
  EXPECT_TRUE(r.friedel);
  EXPECT_TRUE(r.has_scale);
  EXPECT_FLOAT_EQ(r.scale, 1.0f);
  gn::Code = "case1";
  gn::File_Name = "case1.red";
  const auto lines = gn::Red_File_Lines();
  // rfind with position 0 can match at the start of the line and nowhere else, so this counts the
  // lines that begin with WAVE.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("WAVE", 0) == 0; }),
            0);
  // Each zero takes twelve columns, six blanks and "0.0000"; the blank after the keyword makes
  // seven before the first.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "TWIN_mat       0.0000      0.0000      0.0000      0.0000      0.0000      0.0000      0.0000"
                      "      0.0000      0.0000"),
            lines.end());
}

TEST_F(Form, TheTwinBoxAndTheDomainSpinChangeTheGrid) {
  open_form();
  EXPECT_EQ(drv::field_state(form, f::domains), gk::FieldDisabled);
  drv::click_check(form, f::twin);
  react_to_change();
  for (int field : gn::field::twin_fields) EXPECT_EQ(drv::field_state(form, field), gk::FieldEnabled) << field;
  EXPECT_EQ(drv::field_state(form, f::domains), gk::FieldEnabled);
  EXPECT_EQ(drv::field_state(form, f::ub_matrix), gk::FieldEnabled);
  EXPECT_EQ(gk::WMenuGetState(gn::cmd_save, gk::ItemEnabled), 1) << "any change enables Save and Run";
  EXPECT_EQ(gk::WMenuGetState(gn::cmd_run, gk::ItemEnabled), 1);
  EXPECT_EQ(gk::WMenuGetState(gn::cmd_print, gk::ItemEnabled), 1) << "Print is not the form's";

  // Typing the number causes one field change, which is handled at once, so the grid follows step
  // by step as with the spin arrows.
  auto step_to = [&](int n) {
    drv::type_into(form, f::n_domains, std::to_string(n));
    react_to_change();
  };
  for (int n : {1, 2, 3}) step_to(n);
  EXPECT_EQ(drv::grid_row_label(form, f::domains, 3), "Domain 3");
  EXPECT_EQ(drv::grid_cell_state(form, f::domains, 1, 3), gk::FieldEnabled);
  EXPECT_EQ(gk::WInfoGrid(f::domains, gk::GridRows), 3);
  // Above three domains the grid itself grows and shrinks. From three down to two it keeps its
  // rows, and row 3 loses its label and is disabled instead.
  step_to(4);
  EXPECT_EQ(gk::WInfoGrid(f::domains, gk::GridRows), 4);
  EXPECT_EQ(drv::grid_row_label(form, f::domains, 4), "Domain 4");
  step_to(3);
  EXPECT_EQ(gk::WInfoGrid(f::domains, gk::GridRows), 3) << "row 4 is deleted";
  step_to(2);
  EXPECT_EQ(gk::WInfoGrid(f::domains, gk::GridRows), 3);
  EXPECT_EQ(drv::grid_row_label(form, f::domains, 3), "");
  EXPECT_EQ(drv::grid_cell_state(form, f::domains, 1, 3), gk::FieldDisabled);
  // The reaction writes the count into the record straight away, without waiting for the check
  // before a save.
  EXPECT_EQ(gn::Red_Data.n_domains, 2);

  // The second click clears the box, and the twin fields go back to being disabled.
  drv::click_check(form, f::twin);
  react_to_change();
  for (int field : gn::field::twin_fields) EXPECT_EQ(drv::field_state(form, field), gk::FieldDisabled) << field;
  EXPECT_EQ(drv::field_state(form, f::domains), gk::FieldDisabled);
  EXPECT_EQ(drv::field_state(form, f::ub_transformation), gk::FieldDisabled);
}

TEST_F(Form, AverageKDomainsStaysOnOnlyWithAValidKVector) {
  open_form();
  // Returns the box as it stands after the form has reacted, which may differ from what the click
  // set.
  auto click_average = [&] {
    drv::click_check(form, f::average_domains);
    react_to_change();
    int box = 0;
    gk::WDialogGetCheckBox(f::average_domains, box);
    return box;
  };
  // The click sets the box and the reaction clears it again. That leaves it off, so the later
  // click, made with a valid vector, turns it on rather than off.
  EXPECT_EQ(click_average(), 0) << "a blank K-vector";
  drv::type_into(form, f::k_vector, "0.5 0 0.5");
  react_to_change();
  // The vector reaches the record on the field change itself, and the Average box relies on that
  // before any save.
  EXPECT_TRUE(gn::Red_Data.has_k_vector);
  // Show_Red_Data would give "    0.5000    0.0000    0.5000"; the reaction to typing must not
  // rewrite the field in that way.
  EXPECT_EQ(shown(f::k_vector), "0.5 0 0.5") << "the field keeps the user's text";
  EXPECT_EQ(click_average(), 1);
}

}  // namespace
}  // namespace gnorlen_test
