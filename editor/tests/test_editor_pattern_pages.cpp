// The data-file and geometry pages of the Patterns dialog on control files
// of our own: what they show, what OK stores (read back by the engine's
// reader from the saved file), the values no control can show kept, and a
// resolution file of our own read by the engine's Read_Resolution_File.
#include <functional>

#include <filesystem>
#include <fstream>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "morvet_patterns.h"
#include "parameter_dialog_fixtures.h"
#include "pattern_test_support.h"
#include "tlvr_engine_pattern_room.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorPatternPages = Editor_Test;

// Short names for the dialog ids, at namespace scope and constexpr, so that the steps can use them
// in lambdas without a capture.
constexpr int patterns = ed::patterns_dialog;
constexpr int data = ed::profile_data_dialog;
constexpr int geometry = ed::geometry_dialog;

// Makes the page current first, because the radio query names no dialog. The result is the id of
// the checked button, not its place in the group: the group that starts at 1100 gives 1145 when
// that button is on. It is 0 if the query sets nothing.
int radio_of(int page, int first) {
  gk::WDialogSelect(page);
  int radio = 0;
  gk::WDialogGetRadioButton(first, radio);
  return radio;
}

// Opens a page from the Patterns dialog, runs the steps on it, then OK of
// the Patterns dialog.
void through_patterns(int button, std::vector<std::function<void()>> steps) {
  // All steps are queued before Patterns_Dialog is called, and they are played while it runs. The
  // first one opens the page with the given button of the Patterns dialog.
  drv::user_step([button] { drv::push_button(patterns, button); });
  // The vector is taken by value, so moving the steps out of it leaves the caller's own list
  // usable.
  for (auto& step : steps) drv::user_step(std::move(step));
  // This last push is meant for the Patterns dialog itself, so the steps before it must have
  // closed their page. A test whose OK is refused therefore adds a step that pushes 2, Cancel, on
  // the page.
  drv::user_step([] { drv::push_button(patterns, 1); });
  ed::Patterns_Dialog();
}

TEST(EditorDataFileNames, SplitAtTheLastDotOfTheLastComponent) {
  struct Case {
    std::string text, name, extension;
    bool has;
  };
  // Only a dot after the last slash counts, so "d.1/scan" has no extension. The extension keeps
  // its dot and at most six characters in all: ".xrdml" just fits, while ".abcdefgh" is cut to
  // ".abcde".
  for (const Case& c : {Case{"a.b.dat", "a.b", ".dat", true}, Case{"scan3.xrdml", "scan3", ".xrdml", true},
                        Case{"../x/scan", "../x/scan", "", false}, Case{"d.1/scan", "d.1/scan", "", false},
                        Case{"long.abcdefgh", "long", ".abcde", true}}) {
    const ed::Data_File_Name n = ed::Split_Data_File_Name(c.text);
    EXPECT_EQ(n.name, c.name) << c.text;
    EXPECT_EQ(n.extension, c.extension) << c.text;
    EXPECT_EQ(n.has_extension, c.has) << c.text;
  }
  // The item is found by nearness, not equality. 1.54056 is 0.00003 away from 1.54059 and still
  // gives item 4; 1.5404 is 0.00019 away and falls back to item 1.
  EXPECT_EQ(ed::Anode_Item(1.54056f), 4) << "within 0.0001 of Cu";
  EXPECT_EQ(ed::Anode_Item(1.5404f), 1) << "User Defined";
  EXPECT_EQ(ed::Anode_Item(1.54059f), 4);
  EXPECT_EQ(ed::Anode_Item(0.70932f), 5);
}

TEST_F(EditorPatternPages, ValuesNoControlShowsSurviveAnOkWithoutAChange) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // These values are put straight into the engine's slot because the page has no control that
  // could produce them. The save and reread below then passes them through the file, so the page
  // starts from what the reader gives.
  en::Pattern_Slot(1).Ins = -1;
  en::Pattern_Slot(1).Job = -2;
  en::Pattern_Slot(1).Lambda_Weight[1] = 0.5f;
  en::Pattern_Slot(1).Lambda2_Uvw = true;  // a negative ratio in the file
  en::Pattern_Slot(1).Thmin = 20.123456f;
  save_and_reread();
  // Taken after a first save, so any rounding by the writer is already in this text and a later
  // difference can only come from the page.
  const std::string before = read("x.pcr");
  ASSERT_NE(before.find("-0.50000"), std::string::npos);
  through_patterns(1022, {[] {
    // Ins -1 and Job -2 each light a button that also stands for another value: clicking 1100 and
    // 1154 further down stores 1 and 1. An OK that stored the value of the lit button would
    // therefore lose the negative ones.
    EXPECT_EQ(radio_of(304, 1100), 1145) << "Free Format";
    EXPECT_EQ(radio_of(303, 1153), 1153) << "X-Ray";
    // The sign in the file carries Lambda2_Uvw, not a negative weight. The field shows 0.5000, so
    // OK has to keep the flag by itself for "-0.50000" to be written again.
    EXPECT_EQ(drv::field_text(303, 1161), "0.5000") << "the ratio without its sign";
    EXPECT_EQ(drv::field_text(303, 1159), "1.540560");
    drv::push_button(data, 1);
  }});
  save_and_reread();
  EXPECT_EQ(en::Pattern_Slot(1).Ins, -1);
  EXPECT_EQ(en::Pattern_Slot(1).Job, -2);
  // Comparing the whole text also catches changes to values that this test does not name.
  EXPECT_EQ(read("x.pcr"), before);
  // Choosing the buttons stores their values.
  through_patterns(1022, {[] { drv::click_check(304, 1100); },
                          [] { drv::choose_tab(data, 1441, 303); },
                          [] {
                            drv::click_check(303, 1154);
                            drv::push_button(data, 1);
                          }});
  EXPECT_EQ(en::Pattern_Slot(1).Ins, 1);
  EXPECT_EQ(en::Pattern_Slot(1).Job, 1);
}

TEST_F(EditorPatternPages, AnodesNamesAndTheScatteringVariable) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Room for two patterns is held before the copy is made, and only then is NPATT raised to 2. The
  // save and reread that follows gives the page a model that came through the reader.
  ASSERT_TRUE(en::Hold_Profile_Patterns(2));
  ASSERT_TRUE(en::Copy_Pattern(1));
  en::Dimension_Limits.NPATT = 2;
  en::Old_Layout = false;
  tlvr::at1(en::Data_Codes, 1) = "one";
  tlvr::at1(en::Data_Extensions, 1) = ".dat";
  tlvr::at1(en::Data_Codes, 2) = "two";
  save_and_reread();
  through_patterns(1022, {[] {
                            // The page joins the two stored parts, "one" and ".dat", into one
                            // text. OK splits it again, so "a.b.dat" comes back as "a.b" and
                            // ".dat".
                            EXPECT_EQ(drv::field_text(304, 1099), "one.dat");
                            EXPECT_EQ(drv::field_state(109, 1286), gk::FieldDisabled);
                            drv::type_into(304, 1099, "a.b.dat");
                            drv::choose_tab(data, 1441, 303);
                          },
                          [] { drv::choose_entry(303, 1207, 4); },
                          [] {
                            // Choosing entry 4 fills both wavelengths and the ratio on the page.
                            // The model gets them only with the OK below.
                            EXPECT_EQ(drv::field_text(303, 1159), "1.540590");
                            EXPECT_EQ(drv::field_text(303, 1160), "1.544310");
                            EXPECT_EQ(drv::field_text(303, 1161), "0.5000");
                            drv::push_button(data, 1);
                          }});
  save_and_reread();
  EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), "a.b");
  EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), ".dat");
  // The values have been through decimal text in the file, hence a tolerance instead of an exact
  // comparison.
  EXPECT_NEAR(en::Pattern_Slot(1).Lambda[0], 1.54059f, 1e-6);
  EXPECT_NEAR(en::Pattern_Slot(1).Lambda[1], 1.54431f, 1e-6);
  EXPECT_NEAR(en::Pattern_Slot(1).Lambda_Weight[1], 0.5f, 1e-6);
  through_patterns(1022, {[] {
    drv::type_into(304, 1099, "scan3.xrdml");
    drv::push_button(data, 1);
  }});
  EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), "scan3");
  EXPECT_EQ(tlvr::at1(en::Data_Extensions, 1), ".xrdml");

  // Time of flight to 2theta: the wavelengths are usable at once.
  en::Pattern_Slot(1).Uni = 1;
  // Uni was changed in the slot without a save, so this also shows that the page takes its state
  // from the engine's model when it opens.
  through_patterns(1022, {[] {
                            EXPECT_EQ(drv::field_state(303, 1159), gk::FieldDisabled);
                            EXPECT_EQ(drv::field_text(109, 1098), "TOF_min:");
                            EXPECT_EQ(drv::field_state(109, 1169), gk::FieldDisabled);
                            drv::choose_tab(data, 1441, 109);
                          },
                          [] { drv::click_check(109, 1162); },
                          [] {
                            // The click was made on page 109, yet the wavelength fields of page
                            // 303 are already enabled. The pages share this state while the dialog
                            // is open, with no OK in between.
                            EXPECT_EQ(drv::field_state(303, 1159), gk::FieldEnabled);
                            EXPECT_EQ(drv::field_state(109, 1169), gk::FieldEnabled);
                            EXPECT_EQ(drv::field_text(109, 1098), "Theta_min:");
                            drv::type_into(109, 1169, "2.5");
                            drv::choose_tab(data, 1441, 303);
                          },
                          [] {
                            drv::type_into(303, 1159, "1.2");
                            drv::type_into(303, 1160, "1.3");
                            drv::type_into(303, 1161, "0.4");
                            drv::push_button(data, 1);
                          }});
  // Read from the slot without a save in between, so this checks what OK stores, not what the file
  // keeps.
  EXPECT_EQ(en::Pattern_Slot(1).Uni, 0);
  EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Lambda[0], 1.2f);
  EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Lambda_Weight[1], 0.4f);
  EXPECT_FLOAT_EQ(en::Pattern_Slot(1).PSD, 2.5f);

  // With Cry not 0 the wavelengths and Wdt are left.
  en::Run_Flags.Cry = 1;
  // Copies, not references: a reference would follow a change made by OK and the comparison would
  // pass whatever happened.
  const std::array<float, 2> lambda = en::Pattern_Slot(1).Lambda;
  const float wdt = en::Pattern_Slot(1).Wdt;
  through_patterns(1022, {[] {
    EXPECT_EQ(drv::field_state(303, 1159), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(109, 1168), gk::FieldDisabled);
    drv::push_button(data, 1);
  }});
  EXPECT_EQ(en::Pattern_Slot(1).Lambda, lambda);
  EXPECT_EQ(en::Pattern_Slot(1).Wdt, wdt);
}

TEST_F(EditorPatternPages, EveryPeakShapeRoundTripsThroughTheMenuAndTheFile) {
  control_file(pcr_text(two_phases()));
  for (int item = 1; item <= 14; ++item) {
    SCOPED_TRACE(item);
    // Each round ends with y as the loaded model, so x is read again to start every item from the
    // same state.
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    through_patterns(1022, {[] { drv::choose_tab(data, 1441, 109); },
                            [item] { drv::choose_entry(109, 1107, item); },
                            [item] {
                              // Field 1286 belongs to item 5 alone, and it must follow the choice
                              // at once, before OK.
                              EXPECT_EQ(drv::field_state(109, 1286), item == 5 ? gk::FieldEnabled : gk::FieldDisabled);
                              drv::push_button(data, 1);
                            }});
    // Menu items count from 1 and the table from 0, so item 5 is found at index 4.
    const int npr = ed::peak_shape_of_item[static_cast<std::size_t>(item - 1)];
    EXPECT_EQ(en::Pattern_Slot(1).Npr, npr);
    ASSERT_TRUE(ed::Write_Pcr_Model("y.pcr"));
    ASSERT_EQ(ed::Read_Pcr_Model("y"), "");
    EXPECT_EQ(en::Pattern_Slot(1).Npr, npr);
    // The way back from Npr must give the same item. Two items with the same Npr would fail here,
    // as only one of them could be returned.
    EXPECT_EQ(ed::Peak_Shape_Item(npr), item);
  }
}

// A title, a line starting with "!", then six numbers in the order of that line. U is 0.0100 and
// Y, the fifth, is 0.0500; both are looked up in the engine's table later.
constexpr const char* irf_text =
    "Resolution of our own diffractometer\n"
    "! U V W X Y Z\n"
    "  0.0100 -0.0200 0.0300 0.0040 0.0500 0.0\n";

TEST_F(EditorPatternPages, GeometryResolutionFileAndCorrections) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Written into the test's own directory, so the page can name it as plain "inst.irf".
  tool_tests::write_file((dir / "inst.irf").string(), irf_text);
  // Answers the message boxes that the refused inputs below bring up, so that the queued steps can
  // go on.
  drv::answer_button("Error Message", 1, true);
  // Uni 0: the time-of-flight kinds cannot be chosen; the synchrotron
  // geometry is taken at once and stays after Cancel.
  through_patterns(1039, {[] {
                            EXPECT_EQ(drv::field_state(121, 1298), gk::FieldDisabled);
                            EXPECT_EQ(drv::field_state(121, 1299), gk::FieldDisabled);
                            EXPECT_EQ(drv::field_state(121, 1185), gk::FieldDisabled);
                            // The item number is not the stored value: entry 5 gives Ilo 3.
                            drv::choose_entry(geometry, 1114, 5);
                          },
                          [] { drv::choose_tab(geometry, 1487, 301); },
                          [] {
                            // The label follows the geometry chosen on the other tab. It is
                            // compared letter by letter with the program's own spelling.
                            EXPECT_EQ(drv::field_text(301, 1184), "Polarisation factor (Synchroton):");
                            drv::push_button(geometry, 2);
                          }});
  EXPECT_EQ(en::Pattern_Slot(1).Ilo, 3);
  // Cancel does not bring the old geometry back, so it is reset by hand before the next part.
  en::Pattern_Slot(1).Ilo = 0;

  // Res 3 without a name is refused.
  through_patterns(1039, {[] {
                            drv::click_check(121, 1296);
                            drv::push_button(geometry, 1);
                          },
                          [] {
                            // The refused OK leaves the page open with Res unchanged. Cancel must
                            // close it here, or the final OK would not reach the Patterns dialog.
                            EXPECT_TRUE(drv::dialog_shown(geometry));
                            drv::push_button(geometry, 2);
                          }});
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().message, "Filename for IRF is neccessary");
  EXPECT_EQ(en::Pattern_Slot(1).Res, 0);

  // A loaded file: only Res and the name are stored.
  const float u = en::Profile_Parameters.Profile_Value(1, 3, 1);
  // Guards the checks below: if this width were 0 from the start, "kept" and "cleared" could not
  // be told apart.
  ASSERT_NE(u, 0.0f);
  // Gives two steps, because the name field 1185 is disabled until a kind that needs a file is
  // chosen. The name is captured by value since the steps run after this lambda has returned.
  auto choose_file = [](const std::string& name) {
    return std::vector<std::function<void()>>{[] { drv::click_check(121, 1295); },
                                              [name] {
                                                drv::type_into(121, 1185, name);
                                                drv::push_button(geometry, 1);
                                              }};
  };
  through_patterns(1039, choose_file("inst.irf"));
  EXPECT_EQ(en::Pattern_Slot(1).Res, 1);
  EXPECT_EQ(tlvr::at1(en::Resolution_File_Names, 1), "inst.irf");
  EXPECT_EQ(en::Profile_Parameters.Profile_Value(1, 3, 1), u);
  // The file has 0.0100 for U, so a 0 here means that the reader was not run on it.
  EXPECT_EQ(en::Resolution_Table.U_inst(1, 1), 0.0f) << "nothing read";

  // A new control file: a missing file shows the reader's message and
  // zeroes nothing; the file of our own is read and the widths cleared.
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // This flag is the difference from the part before: with it set, OK reads the named file and
  // clears the widths, instead of storing only Res and the name.
  ed::Editor.Pcr_Is_New = true;
  std::vector<std::function<void()>> steps = choose_file("absent.irf");
  steps.push_back([] {
    EXPECT_TRUE(drv::dialog_shown(geometry)) << "the dialog stays open";
    drv::push_button(geometry, 2);
  });
  // The prompt about the missing name is still in the list, so only a growing count proves that a
  // new message came.
  const std::size_t prompts_before = drv::prompts().size();
  through_patterns(1039, steps);
  ASSERT_GT(drv::prompts().size(), prompts_before);
  EXPECT_NE(drv::prompts().back().message.find("absent.irf"), std::string::npos) << drv::prompts().back().message;
  EXPECT_EQ(en::Pattern_Slot(1).Res, 0);
  EXPECT_EQ(en::Profile_Parameters.Profile_Value(1, 3, 1), u);
  through_patterns(1039, choose_file("inst.irf"));
  EXPECT_EQ(en::Pattern_Slot(1).Res, 1);
  EXPECT_FLOAT_EQ(en::Resolution_Table.U_inst(1, 1), 0.01f) << "the engine's reader's values";
  EXPECT_FLOAT_EQ(en::Resolution_Table.Y_inst(1, 1), 0.05f);
  // Both phases are checked, as the resolution file belongs to the pattern they share. Slot 3 is
  // the width whose nonzero value was held in u.
  for (int phase = 1; phase <= 2; ++phase)
    for (int slot : {3, 4, 5, 15, 16, 14, 60}) {
      EXPECT_EQ(en::Profile_Parameters.Profile_Value(phase, slot, 1), 0.0f) << slot;
    }
  EXPECT_NE(en::Profile_Parameters.Profile_Value(1, 1, 1), 0.0f) << "the scale stays";
  // The flag is editor-wide state that was set by hand above, so it is also put back by hand.
  ed::Editor.Pcr_Is_New = false;
  save_and_reread();
  EXPECT_EQ(en::Pattern_Slot(1).Res, 1);
  EXPECT_EQ(tlvr::at1(en::Resolution_File_Names, 1), "inst.irf");
}

TEST_F(EditorPatternPages, PagesConfirmedWithoutAChangeLeaveTheFile) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  en::Pattern_Slot(1).Thmin = 20.123456f;
  en::Pattern_Slot(1).Cthm = 0.912345f;
  en::Pattern_Slot(1).Ilo = 7;  // a geometry the menu has no item for
  // The first save settles the rounding of these values, so the text taken next is a fair base for
  // the comparison.
  save_and_reread();
  const std::string before = read("x.pcr");
  // Both pages are opened and confirmed, one after the other, before the single save. Either one
  // would spoil the comparison if it stored a shortened number or replaced Ilo 7 by the value of
  // some menu item.
  through_patterns(1022, {[] { drv::push_button(data, 1); }});
  through_patterns(1039, {[] { drv::push_button(geometry, 1); }});
  save_and_reread();
  EXPECT_EQ(read("x.pcr"), before);
  EXPECT_EQ(en::Pattern_Slot(1).Ilo, 7);
}

TEST_F(EditorPatternPages, ScatteringSetsAnalyticAndTabulated) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::answer_button("Error Message", 1, true);
  constexpr int sets = ed::scattering_sets_dialog;
  // Nsc 0: both grids and spinners disabled, neither box ticked.
  through_patterns(1129, {[] {
                            for (int f : {1186, 1297, 1193, 1194}) {
                              EXPECT_EQ(drv::field_state(sets, f), gk::FieldDisabled) << f;
                            }
                            EXPECT_EQ(drv::field_text(sets, 1188), "0");
                            drv::click_check(sets, 1189);
                          },
                          [] {
                            // The count is typed in a step of its own, after the tick has enabled
                            // the spinner and before the grid cells are filled.
                            drv::type_into(sets, 1186, "3");
                          },
                          [] {
                            EXPECT_EQ(drv::field_state(sets, 1193), gk::FieldEnabled);
                            // Row 1: twelve cells; row 2: seven (refused); row 3: three.
                            drv::edit_cell(sets, 1193, 1, 1, "Zz");
                            // edit_cell takes the column before the row. Cell c holds c + 0.5, so
                            // each number tells its column: 2.5 must arrive in Value1 and 12.5,
                            // from column 12, in the last coefficient.
                            for (int c = 2; c <= 12; ++c) drv::edit_cell(sets, 1193, c, 1, std::to_string(c) + ".5");
                            drv::edit_cell(sets, 1193, 1, 2, "Yy");
                            for (int c = 2; c <= 7; ++c) drv::edit_cell(sets, 1193, c, 2, "1.0");
                            drv::edit_cell(sets, 1193, 1, 3, "Ww");
                            drv::edit_cell(sets, 1193, 2, 3, "0.25");
                            drv::edit_cell(sets, 1193, 3, 3, "0.125");
                            drv::push_button(sets, 1);
                          },
                          [] {
                            EXPECT_TRUE(drv::dialog_shown(sets)) << "the seven-cell row is refused";
                            // Row 1 is valid by itself, but one bad row stops the whole OK: the
                            // rows are stored together or not at all.
                            EXPECT_EQ(en::Pattern_Slot(1).Nsc, 0) << "and nothing is stored";
                            // Emptying cells 4 to 7 leaves a symbol and two values, the same
                            // accepted shape as row 3.
                            for (int c = 4; c <= 7; ++c) drv::edit_cell(sets, 1193, c, 2, "");
                            drv::push_button(sets, 1);
                          }});
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().message, "Format is incompatible");
  save_and_reread();
  ASSERT_EQ(en::Pattern_Slot(1).Nsc, 3);
  const en::Scattering_Factor_Entry_Type& a = en::Additional_Scattering.Entry(1, 1);
  EXPECT_EQ(a.Type, 0);
  EXPECT_FLOAT_EQ(a.Value1, 2.5f);
  EXPECT_FLOAT_EQ(a.Table_Y[8], 12.5f) << "nine coefficients";
  // The number of filled cells decides the type: twelve cells gave type 0 in row 1, and three
  // cells give type 2 here.
  EXPECT_EQ(en::Additional_Scattering.Entry(3, 1).Type, 2);

  // Two tabulated sets of 3 and 5 rows: Nsc -2, one end mark each.
  control_file(pcr_text(two_phases()));
  // A fresh control file brings Nsc back to 0, so the tabulated sets do not meet the three
  // analytic ones.
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  through_patterns(1129, {[] { drv::click_check(sets, 1192); },
                          [] { drv::type_into(sets, 1297, "2"); },
                          [] {
                            EXPECT_EQ(drv::field_state(sets, 1194), gk::FieldEnabled);
                            drv::edit_cell(sets, 1194, 1, 1, "Aa");
                            drv::edit_cell(sets, 1194, 2, 1, "0.1");
                            drv::edit_cell(sets, 1194, 3, 1, "0.2");
                            // A symbol in the first column starts a new set. With symbols in rows
                            // 1 and 4 of eight, the sets take rows 1 to 3 and 4 to 8.
                            drv::edit_cell(sets, 1194, 1, 4, "Bb");
                            drv::edit_cell(sets, 1194, 2, 4, "0.3");
                            drv::edit_cell(sets, 1194, 3, 4, "0.4");
                            for (int r = 1; r <= 8; ++r) {
                              drv::edit_cell(sets, 1194, 4, r, std::to_string(0.1 * r));
                              drv::edit_cell(sets, 1194, 5, r, std::to_string(10 - r));
                            }
                            drv::push_button(sets, 1);
                          }});
  EXPECT_EQ(en::Pattern_Slot(1).Nsc, -2);
  save_and_reread();
  ASSERT_EQ(en::Pattern_Slot(1).Nsc, -2);
  EXPECT_EQ(en::Additional_Scattering.Entry(1, 1).Count, 3);
  EXPECT_EQ(en::Additional_Scattering.Entry(2, 1).Count, 5);
  // Index 4 is the fifth row of the second set, which is grid row 8, where 10 - 8 = 2 was typed.
  EXPECT_FLOAT_EQ(en::Additional_Scattering.Entry(2, 1).Table_Y[4], 2.0f);
  // The first save wrote the symbols as typed. Saving once more writes them as the reader gave
  // them, so the text below no longer changes from save to save.
  save_and_reread();  // the reader gives the symbols of type 0 in lower case
  const std::string text = read("x.pcr");
  std::size_t marks = 0;
  for (std::size_t at = text.find("-100.0"); at != std::string::npos; at = text.find("-100.0", at + 1)) ++marks;
  EXPECT_EQ(marks, 2u);
  // Opened again without a change: the same file.
  through_patterns(1129, {[] {
    EXPECT_EQ(drv::grid_cell_text(sets, 1194, 1, 4), "bb") << "the reader's lower case of type 0";
    EXPECT_EQ(drv::grid_cell_text(sets, 1194, 4, 8), "0.80000");
    // The end mark stands in the file but not in the grid, so OK has to put it back for the text
    // to stay equal.
    EXPECT_EQ(drv::grid_cell_text(sets, 1194, 4, 9), "") << "no end mark shown";
    drv::push_button(sets, 1);
  }});
  save_and_reread();
  EXPECT_EQ(read("x.pcr"), text);
  // An analytic row with coefficients beside the tables is refused.
  through_patterns(1129, {[] { drv::click_check(sets, 1189); },
                          [] { drv::type_into(sets, 1186, "1"); },
                          [] {
                            drv::edit_cell(sets, 1193, 1, 1, "Cc");
                            for (int c = 2; c <= 10; ++c) drv::edit_cell(sets, 1193, c, 1, "1.5");
                            drv::push_button(sets, 1);
                          },
                          [] {
                            EXPECT_TRUE(drv::dialog_shown(sets));
                            drv::push_button(sets, 2);
                          }});
  // The refusal and the Cancel leave the two tabulated sets as they were.
  EXPECT_EQ(en::Pattern_Slot(1).Nsc, -2);
}

TEST_F(EditorPatternPages, ANeutronSetShowsItsScatteringLengthOnly) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // Type 0 means something else with this Job: the entry has only Value1 and no coefficients, so
  // its row has two filled cells, where the type 0 row of the test above had twelve.
  en::Pattern_Slot(1).Job = 1;
  en::Pattern_Slot(1).Nsc = 2;
  en::Scattering_Factor_Entry_Type& b = en::Additional_Scattering.Entry(1, 1);
  b.Symbol = "Vv";
  b.Value1 = 5.8f;
  b.Type = 0;
  en::Scattering_Factor_Entry_Type& x = en::Additional_Scattering.Entry(2, 1);
  x.Symbol = "Ww";
  x.Value1 = 1.25f;
  x.Value2 = 0.5f;
  x.Type = 2;
  save_and_reread();
  const std::string before = read("x.pcr");
  constexpr int sets = ed::scattering_sets_dialog;
  through_patterns(1129, {[] {
    EXPECT_EQ(drv::field_text(sets, 1188), "2");
    EXPECT_EQ(drv::grid_cell_text(sets, 1193, 1, 1), "Vv");
    EXPECT_EQ(drv::grid_cell_text(sets, 1193, 2, 1), "5.80000");
    EXPECT_EQ(drv::grid_cell_text(sets, 1193, 3, 1), "") << "a scattering length alone";
    EXPECT_EQ(drv::grid_cell_text(sets, 1193, 3, 2), "0.50000");
    EXPECT_EQ(drv::grid_cell_text(sets, 1193, 4, 2), "");
    EXPECT_EQ(drv::field_state(sets, 1194), gk::FieldDisabled);
    drv::push_button(sets, 1);
  }});
  save_and_reread();
  EXPECT_EQ(read("x.pcr"), before);
  // A row of a symbol and one number must be accepted by OK and stay type 0, not be refused as
  // incomplete or turned into type 2 like the row with two values.
  EXPECT_EQ(en::Additional_Scattering.Entry(1, 1).Type, 0);
  EXPECT_FLOAT_EQ(en::Additional_Scattering.Entry(1, 1).Value1, 5.8f);
}

}  // namespace
