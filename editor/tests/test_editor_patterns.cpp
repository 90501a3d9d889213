// The Patterns dialog on control files of our own (one and three patterns,
// written by the engine's writer): walking, adding up to 7, removing a
// pattern as the engine's Delete_Pattern does, the weights, the background
// kind and the excluded regions. The truth of every edit is the engine's
// reader reading the saved file.
#include <filesystem>
#include <fstream>

#include <set>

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

using EditorPatterns = Editor_Test;

// Controls are addressed by this dialog number plus a control number. Button 1 confirms the dialog
// and button 2 cancels it.
constexpr int dlg = ed::patterns_dialog;
// These buttons need a current pattern: all five are disabled at 0/0 and enabled after the first
// Add. The tests open page 118 with 1133 and page 119 with 1134.
constexpr std::array<int, 5> page_buttons = {1022, 1133, 1134, 1039, 1129};
// From the steps below: 1136 goes back one pattern, 1140 forward one, 1141 to the last, and 1139
// removes the current one. Add is 1138 and stays out of this list because it must work with no
// pattern at all.
constexpr std::array<int, 5> move_buttons = {1136, 1137, 1139, 1140, 1141};

// Patterns 2..n made from pattern 1 by the engine's Copy_Pattern, each with
// values of its own in every kind of per-pattern data, saved as x.pcr in
// the multi-pattern layout and read back.
void make_patterns(int n) {
  // The copy is made while NPATT is still k - 1, and the count is raised after it succeeds. A
  // failed ASSERT returns from this helper alone, so the calling test carries on after it.
  for (int k = 2; k <= n; ++k) {
    ASSERT_TRUE(en::Copy_Pattern(1));
    en::Dimension_Limits.NPATT = k;
  }
  // The single-pattern layout is kept for n = 1, which lets a test cover both file layouts through
  // the same helper.
  en::Old_Layout = n == 1;
  for (int p = 1; p <= n; ++p) {
    tlvr::at1(en::Data_Codes, p) = "data" + std::to_string(p);
    tlvr::at1(en::Data_Extensions, p) = ".dat";
    en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
    s.W_PAT = 1.0f;
    // Pattern p gets p regions, so the number of regions alone tells patterns apart. Region k runs
    // from 10p + k to half a unit above it: region 1 of pattern 2 is 21 to 21.5.
    s.Nex = p;
    for (int k = 1; k <= p; ++k) {
      en::Background_Points.Excluded_Low(k, p) = 10.0f * p + k;
      en::Background_Points.Excluded_High(k, p) = 10.0f * p + k + 0.5f;
    }
    // Pattern p gets p + 1 background points, and the loop below must fill exactly that many.
    // Positions are alike in all patterns (30, 40, ...), while the heights differ: pattern 2 has
    // 201, 202 and 203.
    ed::Store_Background_Kind(p, p + 1);
    for (int k = 1; k <= p + 1; ++k) {
      en::Background_Points.Background_Position(k, p) = 20.0f + 10.0f * k;
      // Background heights share the global parameter table with other values: point k sits in
      // slot 13 + k, so the first point is slot 14.
      en::Global_Parameters.Global_Value(13 + k, p) = 100.0f * p + k;
    }
    s.Thmin = 10.0f + p;
    s.Lambda = {1.5f + 0.1f * p, 1.6f + 0.1f * p};
    // One scattering set is announced, so entry 1 filled below is the one that belongs to the
    // count.
    s.Nsc = 1;
    en::Scattering_Factor_Entry_Type& e = en::Additional_Scattering.Entry(1, p);
    e.Symbol = "Q" + std::to_string(p);
    e.Value1 = 0.5f * p;
    e.Value2 = 0.25f * p;
    e.Type = 2;
    for (int ph = 1; ph <= 2; ++ph) {
      // Both phase and pattern enter the value, so a swap of either index shows: phase 1 of
      // pattern 2 gets 0.021, phase 2 of pattern 1 gets 0.012.
      en::Profile_Parameters.Profile_Value(ph, 3, p) = 0.01f * p + 0.001f * ph;
      en::Phase_Pattern(ph, p).Contribution = 1;
    }
  }
  // Going through the file once means that later comparisons start from values the writer has
  // already formatted and the reader has accepted.
  save_and_reread();
  ASSERT_EQ(en::Dimension_Limits.NPATT, n);
}

// What the saved file holds of one pattern, as the engine read it.
struct Pattern_Seen {
  // Holds copies, not references, because the engine's tables are overwritten by the next read
  // while the snapshots are still needed.
  std::string data;
  int nex = 0, nba = 0, nsc = 0;
  std::vector<float> regions, points, profile;
  std::string symbol;
  float thmin = 0.0f;
  // Floats are compared exactly. That works because both snapshots in the removal test are taken
  // from files written in the same format.
  bool operator==(const Pattern_Seen&) const = default;
};
Pattern_Seen seen(int p) {
  Pattern_Seen s;
  const en::Pattern_Flags_Type& f = en::Pattern_Slot(p);
  s.data = tlvr::at1(en::Data_Codes, p) + tlvr::at1(en::Data_Extensions, p);
  s.nex = f.Nex;
  s.nba = f.Nba;
  s.nsc = f.Nsc;
  // The bounds go in as low, high pairs, so the vector's length also reflects Nex and a lost
  // region shows as a difference.
  for (int k = 1; k <= f.Nex; ++k) {
    s.regions.push_back(en::Background_Points.Excluded_Low(k, p));
    s.regions.push_back(en::Background_Points.Excluded_High(k, p));
  }
  // Nba can be negative for some background kinds, and its size is then still the number of
  // points; hence the absolute value.
  for (int k = 1; k <= std::abs(f.Nba); ++k) {
    s.points.push_back(en::Background_Points.Background_Position(k, p));
    s.points.push_back(en::Global_Parameters.Global_Value(13 + k, p));
  }
  // The bound is 2 because the fixture has two phases. Value and codeword are both kept, so a
  // removal that moved one without the other is noticed.
  for (int ph = 1; ph <= 2; ++ph) {
    s.profile.push_back(en::Profile_Parameters.Profile_Value(ph, 3, p));
    s.profile.push_back(en::Profile_Parameters.Profile_Code(ph, 3, p));
  }
  s.symbol = en::Additional_Scattering.Entry(1, p).Symbol;
  s.thmin = f.Thmin;
  return s;
}

TEST(EditorPatternTexts, TheIndicatorWritesEveryDigit) {
  EXPECT_EQ(ed::Pattern_Indicator(0, 0), "Pattern: 0/0");
  EXPECT_EQ(ed::Pattern_Indicator(2, 3), "Pattern: 2/3");
  // Two-digit numbers must come out whole, since a model can hold more patterns than the dialog
  // will add.
  EXPECT_EQ(ed::Pattern_Indicator(10, 12), "Pattern: 10/12");
  EXPECT_EQ(ed::Pattern_Label_2(3), "Pattern  3");
}

// The rows of the removal's table of per-pattern data, each a table that
// the engine's pattern administration moves with its pattern (one list of
// tables for the engine's Delete_Pattern and the editor's removal).
TEST(EditorPatternRemoval, EveryRowOfPerPatternDataIsATableTheEngineMoves) {
  // Tables are recognised by address, not by content. The visitor takes them by reference for that
  // reason; a copy would have an address that matches nothing.
  std::set<const void*> moved;
  en::For_Each_Pattern_Table([&](auto& table) { moved.insert(&table); });
  struct Row {
    // The row number is used in the failure message alone. Several rows may name the same table,
    // as 3, 4 and 27 do with Pattern_Flags, because different fields of one record are meant.
    int row;
    const void* table;
    const char* content;
  };
  const en::Background_Points_Type& b = en::Background_Points;
  const en::Global_Parameters_Type& g = en::Global_Parameters;
  const en::Profile_Parameters_Type& pp = en::Profile_Parameters;
  const en::Additional_Scattering_Type& sc = en::Additional_Scattering;
  for (const Row& r : std::vector<Row>{{1, &en::Resolution_File_Names, "resolution file"},
                                       {2, &en::Data_Codes, "data file"},
                                       {2, &en::Data_Extensions, "data file extension"},
                                       {3, &en::Pattern_Flags, "flags Job ... MORE"},
                                       {4, &en::Pattern_Flags, "W_PAT, Thmin, Step, Thmax"},
                                       {4, &g.Fourier_Window, "Fourier_Filter_Window"},
                                       {8, &b.Excluded_Low, "LowT"},
                                       {8, &b.Excluded_High, "HighT"},
                                       {9, &b.Background_Position, "background points"},
                                       {12, &en::Phase_Pattern_Flags, "per-phase values of the pattern"},
                                       {19, &sc.Entry, "scattering sets"},
                                       {23, &sc.Point_X, "points of the tabulated sets"},
                                       {23, &sc.Point_Y, "points of the tabulated sets"},
                                       {24, &g.Global_Value, "refinable parameters"},
                                       {24, &g.Global_Code, "their codewords"},
                                       {24, &g.Global_Number, "the third array"},
                                       {25, &pp.Profile_Value, "profile parameters"},
                                       {25, &pp.Profile_Code, "their codewords"},
                                       {25, &pp.Profile_Number, "the third array"},
                                       {27, &en::Pattern_Flags, "flag after NPATT"}})
    EXPECT_EQ(moved.count(r.table), 1u) << "row " << r.row << ": " << r.content;
  // Beside them the data the removal's table leaves out follow their
  // pattern too: the background-profile files and the resolution data.
  EXPECT_EQ(moved.count(&g.Background_Profile_Code), 1u);
  // One column stands for the resolution table here.
  EXPECT_EQ(moved.count(&en::Resolution_Table.U_inst), 1u);
}

TEST_F(EditorPatterns, AModelWithoutPatternsAddsUpToSevenAndNoMore) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // The fixture comes with one pattern, so the empty state is made by lowering the count after
  // reading.
  en::Dimension_Limits.NPATT = 0;
  // Steps are queued before the dialog is opened and run during the Patterns_Dialog call further
  // down. What a push changes is checked in the following step, once the dialog has handled it.
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 0/0");
    for (int b : move_buttons) {
      EXPECT_EQ(drv::field_state(dlg, b), gk::FieldDisabled) << b;
    }
    for (int b : page_buttons) {
      EXPECT_EQ(drv::field_state(dlg, b), gk::FieldDisabled) << b;
    }
    EXPECT_EQ(drv::field_state(dlg, 1132), gk::FieldDisabled);
    // With no pattern, Add is the one way forward and must stay enabled.
    EXPECT_EQ(drv::field_state(dlg, 1138), gk::FieldEnabled);
    drv::push_button(dlg, 1138);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 1/1");
    EXPECT_EQ(drv::field_text(dlg, 1132), "1.0000");
    for (int b : page_buttons) {
      EXPECT_EQ(drv::field_state(dlg, b), gk::FieldEnabled) << b;
    }
    // A single pattern may be removed, since the dialog can also stand at 0/0, but there is none
    // after it to go to.
    EXPECT_EQ(drv::field_state(dlg, 1139), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(dlg, 1140), gk::FieldDisabled);
    // One pattern exists already, so six of these pushes lead to 7/7 and the seventh, the eighth
    // Add in all, meets the limit.
    for (int k = 0; k < 7; ++k) drv::push_button(dlg, 1138);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 7/7") << "the eighth Add changes nothing";
    EXPECT_EQ(drv::field_state(dlg, 1137), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(dlg, 1141), gk::FieldDisabled);
    // The weight is typed and Add is pushed in the same step with the dialog already full. The
    // next step can then tell whether the field is stored before the limit is tested.
    drv::type_into(dlg, 1132, "0.2500");
    drv::push_button(dlg, 1138);
  });
  drv::user_step([] {
    EXPECT_FLOAT_EQ(en::Pattern_Slot(7).W_PAT, 0.25f) << "the weight field was stored before the refused Add";
    drv::push_button(dlg, 1);
  });
  ed::Patterns_Dialog();
  EXPECT_EQ(en::Dimension_Limits.NPATT, 7);
  EXPECT_FALSE(en::Old_Layout);
  // A model read with more patterns than the editor holds keeps them all.
  en::Dimension_Limits.NPATT = 9;
  // Room for nine patterns must be there before the dialog is asked to walk to the ninth.
  ASSERT_TRUE(en::Hold_Profile_Patterns(9));
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 1/9");
    // The jump goes to pattern 9, beyond the editor's own limit of 7. Add then neither adds a
    // tenth nor cuts the count back to 7.
    drv::push_button(dlg, 1141);
    drv::push_button(dlg, 1138);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 9/9");
    drv::push_button(dlg, 2);
  });
  ed::Patterns_Dialog();
  EXPECT_EQ(en::Dimension_Limits.NPATT, 9);
}

TEST_F(EditorPatterns, ASecondPatternMakesTheFileMultiPattern) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  // The rest of the test is about leaving the single-pattern layout, so it has to start in it.
  ASSERT_TRUE(en::Old_Layout);
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 1/1");
    EXPECT_EQ(drv::field_state(dlg, 1132), gk::FieldDisabled) << "the single-pattern layout holds no weight";
    drv::push_button(dlg, 1138);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 2/2");
    EXPECT_EQ(drv::field_state(dlg, 1132), gk::FieldEnabled);
    drv::type_into(dlg, 1132, "0.4");
    // Going back must store the weight of pattern 2 before pattern 1 is shown. The file read at
    // the end proves it with 0.4.
    drv::push_button(dlg, 1136);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(dlg, 1035), "Pattern: 1/2");
    EXPECT_EQ(drv::field_text(dlg, 1132), "1.0000");
    EXPECT_EQ(drv::field_state(dlg, 1136), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(dlg, 1141), gk::FieldEnabled);
    drv::type_into(dlg, 1132, "0.6");
    drv::push_button(dlg, 1);
  });
  ed::Patterns_Dialog();
  EXPECT_FALSE(en::Old_Layout);
  // What the new pattern needs to run: its data file, a wavelength and the
  // phases in it with their cells and peak widths.
  tlvr::at1(en::Data_Codes, 2) = "second";
  en::Pattern_Slot(2).Lambda = {1.54056f, 1.54056f};
  auto& P = en::Profile_Parameters;
  for (int ph = 1; ph <= 2; ++ph) {
    en::Phase_Pattern(ph, 2).Contribution = 1;
    // The cell is copied component by component from pattern 1, because the fixture filled it for
    // that pattern.
    for (int k = 1; k <= 6; ++k) P.Phase_Pattern_Cell(ph, k, 2) = P.Phase_Pattern_Cell(ph, k, 1);
    for (int slot : {1, 3, 4, 5}) P.Profile_Value(ph, slot, 2) = P.Profile_Value(ph, slot, 1);
  }
  save_and_reread();
  EXPECT_EQ(en::Dimension_Limits.NPATT, 2);
  EXPECT_FALSE(en::Old_Layout);
  // The weights have passed through text and back, so they are compared with a small tolerance.
  EXPECT_NEAR(en::Pattern_Slot(1).W_PAT, 0.6f, 1e-6);
  EXPECT_NEAR(en::Pattern_Slot(2).W_PAT, 0.4f, 1e-6);
  // The raw text is searched as well, which shows that the multi-pattern headings are really in
  // the file and not just in the engine's state.
  const std::string text = read("x.pcr");
  EXPECT_NE(text.find("NPATT "), std::string::npos);
  EXPECT_NE(text.find("W_PAT "), std::string::npos);
}

TEST_F(EditorPatterns, RemovalIsTheEnginesDeletePattern) {
  struct Case {
    // The pattern number stays when a later pattern moves into the gap, and drops by one when the
    // last is removed. Removing 2 of 3 shows 2/2, which is the former pattern 3; removing 3 of 3
    // shows 2/2 as well, now the old neighbour.
    int patterns, removed, current_after;
    std::string indicator;
  };
  for (const Case& c : {Case{3, 2, 2, "Pattern: 2/2"}, Case{3, 3, 2, "Pattern: 2/2"}, Case{2, 1, 1, "Pattern: 1/1"}}) {
    SCOPED_TRACE(std::to_string(c.removed) + " of " + std::to_string(c.patterns));
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    make_patterns(c.patterns);
    std::vector<Pattern_Seen> before;
    // The snapshots must be taken before the engine's own removal below changes the tables.
    for (int p = 1; p <= c.patterns; ++p) before.push_back(seen(p));
    // The engine's own removal of the same pattern, rendered.
    if (c.removed < c.patterns) {
      // Deleting moves later patterns down. For the last pattern there is nothing to move, and
      // lowering the count is enough.
      ASSERT_TRUE(en::Delete_Pattern(c.removed));
    }
    // The count is set here for both ways, so the expected text is rendered with the right number
    // of patterns.
    en::Dimension_Limits.NPATT = c.patterns - 1;
    const std::string expected = model_text();
    // Reading x again brings back the full set of patterns after the direct removal, so the dialog
    // starts from the same model as the engine did.
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    drv::user_step([c] {
      // The dialog opens on pattern 1, so removed - 1 steps forward reach the target: two for
      // pattern 3, none for pattern 1.
      for (int k = 1; k < c.removed; ++k) drv::push_button(dlg, 1140);
      drv::push_button(dlg, 1139);
    });
    drv::user_step([c] {
      EXPECT_EQ(drv::field_text(dlg, 1035), c.indicator);
      // In all three cases the pattern shown after the removal is the last one, so there is no
      // next.
      EXPECT_EQ(drv::field_state(dlg, 1140), gk::FieldDisabled);
      drv::push_button(dlg, 1);
    });
    ed::Patterns_Dialog();
    // The models are compared before saving, which covers anything the writer prints and not just
    // the fields of Pattern_Seen.
    EXPECT_EQ(model_text(), expected);
    save_and_reread();
    ASSERT_EQ(en::Dimension_Limits.NPATT, c.patterns - 1);
    std::vector<Pattern_Seen> after;
    for (int p = 1; p <= c.patterns - 1; ++p) after.push_back(seen(p));
    std::vector<Pattern_Seen> kept = before;
    // Patterns count from 1 and the vector from 0, hence removed - 1.
    kept.erase(kept.begin() + (c.removed - 1));
    EXPECT_EQ(after, kept) << "the later patterns moved down in every field";
  }
}

TEST_F(EditorPatterns, ARefusedRemovalChangesNothingAndSaysSo) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  make_patterns(2);
  // The engine refuses pattern numbers outside 1..NPATT.
  ed::Engine_Screen_Lines.clear();
  // Two patterns exist, so 3 is the first number above the range.
  EXPECT_FALSE(en::Delete_Pattern(3));
  // back() on an empty container is undefined, so the test stops here if the engine said nothing.
  ASSERT_FALSE(ed::Engine_Screen_Lines.empty());
  EXPECT_EQ(ed::Engine_Screen_Lines.back(), " => Error deleting the Pattern. There is no pattern number 3");
  // With one pattern the engine's Decrease_Patterns refuses and keeps its text.
  en::Dimension_Limits.NPATT = 1;
  ed::Engine_Screen_Lines.clear();
  // One pattern has to remain, which leaves 0 to delete, as the message says. The lines were
  // cleared just before so that an older message cannot pass for this one.
  EXPECT_FALSE(en::Decrease_Patterns(1));
  EXPECT_EQ(ed::Engine_Screen_Lines.back(),
            " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
}

TEST_F(EditorPatterns, TheBackgroundKindByItsButton) {
  struct Case {
    // The kind before, the button clicked, the text for the window field (empty for none) and the
    // Nba expected in the file. Choosing the kind already present keeps its point count (6 stays
    // 6, -15 stays -15). Too few points, or none, become 10: -4 gives -10 and 0 gives 10.
    int nba;
    int radio;
    std::string window;
    int stored;
  };
  for (const Case& c : {Case{-4, 1175, "", -10}, Case{-15, 1175, "", -15}, Case{6, 1173, "", 6}, Case{0, 1173, "", 10},
                        Case{0, 1174, "25.5", -2}, Case{10, 1171, "", 0}, Case{0, 1172, "", 1}, Case{0, 1177, "", -1}}) {
    SCOPED_TRACE(std::to_string(c.nba) + " radio " + std::to_string(c.radio));
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    ed::Store_Background_Kind(1, c.nba);
    // Fifteen positions are filled because the largest case has that many points; they rise from
    // 11 to 25.
    for (int k = 1; k <= 15; ++k) en::Background_Points.Background_Position(k, 1) = 10.0f + k;
    drv::answer_button("Information Message", 1, true);  // what the new kind starts from
    drv::user_step([] { drv::push_button(dlg, 1133); });
    drv::user_step([c] {
      EXPECT_EQ(drv::field_state(118, 1112), c.nba == -2 ? gk::FieldEnabled : gk::FieldDisabled);
      EXPECT_EQ(drv::field_text(118, 1180), "70.000");
      drv::click_check(118, c.radio);
    });
    drv::user_step([c] {
      // The window field follows button 1174 and field 1105 follows 1172. Both must switch on the
      // click itself, before the page is confirmed.
      EXPECT_EQ(drv::field_state(118, 1112), c.radio == 1174 ? gk::FieldEnabled : gk::FieldDisabled);
      EXPECT_EQ(drv::field_state(118, 1105), c.radio == 1172 ? gk::FieldEnabled : gk::FieldDisabled);
      if (!c.window.empty()) drv::type_into(118, 1112, c.window);
      drv::push_button(118, 1);
    });
    // The page has its own OK, and the dialog behind it must be confirmed too before the call
    // returns.
    drv::user_step([] { drv::push_button(dlg, 1); });
    ed::Patterns_Dialog();
    save_and_reread();
    EXPECT_EQ(en::Pattern_Slot(1).Nba, c.stored);
    EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Bkpos, 70.0f);
    if (!c.window.empty()) {
      // The window is stored apart from Nba, so it is checked where it was typed.
      EXPECT_FLOAT_EQ(tlvr::at1(en::Global_Parameters.Fourier_Window, 1), 25.5f);
    }
  }
}

TEST_F(EditorPatterns, ExcludedRegionsNeedEveryCell) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::answer_button("Error Message", 1, true);
  const std::string before = model_text();
  drv::user_step([] { drv::push_button(dlg, 1134); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(119, 1182), gk::FieldDisabled);
    // The typed count decides the number of grid rows. The cells are filled in the next step, when
    // the rows exist.
    drv::type_into(119, 1181, "3");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(119, 1182), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_size(119, 1182)[0], 3);
    EXPECT_EQ(drv::grid_row_label(119, 1182, 3), "Region 3");
    for (int r = 1; r <= 3; ++r) {
      // The cell is given as column, then row: column 1 is the low bound and column 2 the high
      // one. Row 2 is left without its high bound on purpose.
      drv::edit_cell(119, 1182, 1, r, std::to_string(10 * r));
      if (r != 2) drv::edit_cell(119, 1182, 2, r, std::to_string(10 * r + 5));
    }
    drv::push_button(119, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(119)) << "an empty High bound keeps the page open";
    // Regions 1 and 3 are complete, yet not even they may be stored: the page is checked as a
    // whole before anything is written.
    EXPECT_EQ(en::Pattern_Slot(1).Nex, 0) << "and stores nothing";
    drv::edit_cell(119, 1182, 2, 2, "25");
    drv::push_button(119, 1);
  });
  drv::user_step([] { drv::push_button(dlg, 1); });
  ed::Patterns_Dialog();
  ASSERT_FALSE(drv::prompts().empty());
  // An empty cell is reported by region and pattern, with "nothing typed" in place of the text.
  EXPECT_EQ(drv::prompts()[0].message, "The end of excluded region 2 of pattern 1 must be a number: nothing typed");
  EXPECT_NE(model_text(), before);
  save_and_reread();
  ASSERT_EQ(en::Pattern_Slot(1).Nex, 3);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_FLOAT_EQ(en::Background_Points.Excluded_Low(r, 1), 10.0f * r);
    EXPECT_FLOAT_EQ(en::Background_Points.Excluded_High(r, 1), 10.0f * r + 5.0f);
  }
}

// Every page of the Patterns dialog confirmed without a change leaves the
// saved file as it was, on a one- and a three-pattern file.
TEST_F(EditorPatterns, PagesConfirmedWithoutAChangeLeaveTheFile) {
  for (int n : {1, 3}) {
    SCOPED_TRACE(n);
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    make_patterns(n);
    // The field shows three decimals, so writing its text back would turn this into 70.123. OK
    // must therefore leave an untouched value alone.
    en::Pattern_Slot(1).Bkpos = 70.1234f;  // more decimals than the field shows
    en::Background_Points.Excluded_Low(1, 1) = 11.123f;
    // The text to compare with is taken after a save and read, so both sides are output of the
    // same writer for values it has already rounded.
    save_and_reread();
    const std::string before = read("x.pcr");
    // Both pages are opened and confirmed in turn inside one dialog session, so their effects
    // would add up in the one file compared below.
    drv::user_step([] { drv::push_button(dlg, 1133); });
    drv::user_step([] { drv::push_button(118, 1); });
    drv::user_step([] { drv::push_button(dlg, 1134); });
    drv::user_step([] { drv::push_button(119, 1); });
    drv::user_step([] { drv::push_button(dlg, 1); });
    ed::Patterns_Dialog();
    save_and_reread();
    EXPECT_EQ(read("x.pcr"), before);
  }
}

}  // namespace
