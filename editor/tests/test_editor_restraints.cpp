// The Box/Restraints dialog on models of our own: empty pages, the range
// limits with their Variable entries (a name that another contains finds
// its own), the linear restraints with the cells of their terms, the
// per-phase pages with the rotation menu, translations and their refusals,
// the phases chosen through the "Phase:" field read back by the engine, and
// Cancel leaving the model as it was.
#include <functional>

#include "editor_test_support.h"
#include "morvet_constraints.h"
#include "morvet_dialogs.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorRestraints = Editor_Test;

// The tabs (control 1508) and the buttons 1 for OK and 2 for Cancel belong to this window. The
// numbers below are its pages: a tab is chosen by its page number, and a field or grid is
// addressed through the page it lies on.
constexpr int dialog = ed::restraints_dialog;
constexpr int range = 294, linear = 296, distance = 297, angle = 311, moment = 312;

// The model as the writer's text, so that one string comparison covers everything the writer puts
// into it. The reason for a refusal is dropped.
std::string model_text() {
  std::string why_not;
  return ed::Render_Pcr_Model(why_not);
}

// Keeps the order in which the boxes came up and clears nothing. A test that opens the dialog
// several times therefore counts the boxes beforehand and expects one more.
std::vector<std::string> info_boxes() {
  std::vector<std::string> boxes;
  for (const auto& p : drv::prompts())
    if (p.title == "Information Message") boxes.push_back(p.message);
  return boxes;
}

// The two-phase fixture with one distance and one angle restraint in phase
// 1 (codes -14 and 25), phase 2 magnetic (Jbt -1) when asked.
void restraints_model(int phase2_jbt = 0) {
  // ASSERT_EQ returns from the function it stands in, so this helper has to be void. The read
  // comes first, because the records below are laid over the model it loads.
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  en::Soft_Restraints_Type& s = tlvr::at1(en::Soft_Restraints, 1);
  en::Distance_Restraint_Type d;
  d.Label = {"Fe1", "O1"};
  // The number is the rotation and the sign is kept apart from it: -14 is shown as (-y,-x,-z),
  // operator 14, with "1" in column 4 of the distance grid.
  d.Code = -14;
  d.Translation = {0.5f, 0.0f, 0.0f};
  d.Distance = 1.95f;
  d.Sigma = 0.01f;
  s.Distances = {d};
  en::Angle_Restraint_Type a;
  a.Label = {"O1", "Fe1", "O1"};
  // One code each for the second and the third atom; the first atom has none.
  a.Code = {25, 1};
  a.Angle = 90.0f;
  a.Sigma = 0.5f;
  s.Angles = {a};
  // The counts are held apart from the lists, so they are set to match the one distance and the
  // one angle stored above.
  tlvr::at1(en::Phase_Flags, 1).Dis = 1;
  tlvr::at1(en::Phase_Flags, 1).Ang = 1;
  tlvr::at1(en::Phase_Flags, 2).Jbt = phase2_jbt;
}

TEST_F(EditorRestraints, EmptyPagesAndCancelAfterEditsChangeNothing) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  const std::string before = model_text();
  // Steps are queued here and run while Restraints_Dialog below is open. A change made in one step
  // is checked in the next, after the dialog has handled it.
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(range, 1214), "0");
    // With a count of 0 there is no row to edit, so the grid is disabled until a count is typed.
    EXPECT_EQ(drv::field_state(range, 1215), gk::FieldDisabled);
    drv::choose_tab(dialog, 1508, linear);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(linear, 1371), "0");
    EXPECT_EQ(drv::field_state(linear, 1427), gk::FieldDisabled);
    drv::type_into(linear, 1371, "1");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_row_label(linear, 1427, 1), "Relation # 1");
    drv::edit_cell(linear, 1427, 1, 1, "sum");
    drv::choose_tab(dialog, 1508, distance);
  });
  drv::user_step([] { drv::type_into(distance, 1256, "1"); });
  drv::user_step([] {
    drv::edit_cell(distance, 1320, 1, 1, "Fe1");
    // The edits lie on two pages and the distance names only one of its atoms. Cancel drops both
    // without a complaint about the unfinished row.
    drv::push_button(dialog, 2);
  });
  ed::Restraints_Dialog();
  EXPECT_EQ(model_text(), before);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

TEST_F(EditorRestraints, RangeLimitsFindTheirOwnEntryAndAnUnrefinedOneIsUndefined) {
  std::vector<Phase_Spec> phases = two_phases();
  // "X_O1_ph1" stands inside "Y_AX_O1_ph1": the entry equal to the name wins.
  phases[0].atoms = {atom("AX_O1", "O", 0.1f, 0.2f, 0.3f), atom("O1", "O", 0.4f, 0.5f, 0.6f)};
  // A codeword carries the parameter number and its multiplier together: 41 is parameter 4 with
  // multiplier 1, and 51 is parameter 5. Only parameters with a codeword get an entry in the
  // Variable list.
  phases[0].atoms[0].cy = 41.0f;
  phases[0].atoms[1].cx = 51.0f;
  phases.resize(1);
  control_file(pcr_text(phases));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  en::Parameter_Vector_Type& pv = en::Parameter_Vector;
  // The numbers are taken from the model as read instead of from the codewords typed above. Here
  // o1 is x of the second atom and o1_ph1 is y of the first.
  const int o1 = ed::Split_Codeword(en::Atom_Parameters.Atom_Code(2, 1)).number;
  const int o1_ph1 = ed::Split_Codeword(en::Atom_Parameters.Atom_Code(1, 2)).number;
  en::Run_Flags.Nre = 2;
  // ILI is indexed by the row of the limit, VLIM1 and VLIM2 by the parameter number it holds. A
  // row that changes its parameter must therefore take its limits along to another index.
  pv.ILI(1) = o1;
  pv.VLIM1(o1) = 0.1f;
  pv.VLIM2(o1) = 0.9f;
  pv.ILI(2) = o1_ph1;
  pv.VLIM1(o1_ph1) = -1.0f;
  pv.VLIM2(o1_ph1) = 1.0f;
  drv::answer_button("Information Message", 1, true);
  drv::user_step([] {
    // A search for a part of the name would stop at the first atom's entry, which comes earlier in
    // the list, and show Y_AX_O1_ph1 in both rows.
    EXPECT_EQ(drv::grid_cell_text(range, 1215, 1, 1), "X_O1_ph1");
    EXPECT_EQ(drv::grid_cell_text(range, 1215, 1, 2), "Y_AX_O1_ph1");
    EXPECT_EQ(drv::grid_cell_text(range, 1215, 2, 1), "0.10000");
    EXPECT_EQ(drv::grid_row_label(range, 1215, 2), "Relation # 2");
    drv::type_into(range, 1214, "3");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_size(range, 1215)[0], 3);
    EXPECT_EQ(drv::grid_row_label(range, 1215, 3), "Relation # 3");
    EXPECT_EQ(tlvr::text::trimmed(drv::grid_cell_text(range, 1215, 1, 1)), "") << "the Variables start blank again";
    EXPECT_EQ(drv::grid_cell_text(range, 1215, 2, 1), "0.10000") << "the limits stay";
    // OK is pushed while all three Variables are blank, to get the refusal. The box names the
    // first such row only.
    drv::push_button(dialog, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(dialog));
    // Entries count from 1 with the blank one included, so 4 is Y_AX_O1_ph1 and 5 is X_O1_ph1.
    // Rows 1 and 2 thus swap the parameters they had at the start.
    drv::choose_cell_entry(range, 1215, 1, 1, 4);  // entries: blank, Zero, Bck_0, Y_AX_O1_ph1, X_O1_ph1, Scale
    drv::choose_cell_entry(range, 1215, 1, 2, 5);
    drv::choose_cell_entry(range, 1215, 1, 3, 6);
    // Row 3 is new and has no earlier limits to keep, so its number columns are typed.
    for (int c = 2; c <= 4; ++c) drv::edit_cell(range, 1215, c, 3, "0.5");
    drv::push_button(dialog, 1);
  });
  ed::Restraints_Dialog();
  // A single box in the whole run shows that the second OK was accepted.
  EXPECT_EQ(info_boxes(), (std::vector<std::string>{"Range limit 1 has no parameter chosen"}));
  EXPECT_EQ(en::Run_Flags.Nre, 3);
  EXPECT_EQ(pv.ILI(1), o1_ph1);
  EXPECT_EQ(pv.ILI(2), o1);
  EXPECT_EQ(pv.ILI(3), ed::Split_Codeword(en::Profile_Parameters.Profile_Code(1, 1, 1)).number);
  EXPECT_FLOAT_EQ(pv.VLIM1(o1_ph1), 0.1f) << "the limits of row 1 with the parameter chosen there";
  EXPECT_FLOAT_EQ(pv.VLIM2(o1_ph1), 0.9f);
  // Row 2 kept its lower limit of -1 and now holds o1, so the 0.1 that o1 had before is
  // overwritten.
  EXPECT_FLOAT_EQ(pv.VLIM1(o1), -1.0f);
}

// One linear restraint "sum" of two terms: 1 x parameter 1 + 1 x parameter 2
// = 1.0 (0.01).
void one_linear_restraint() {
  en::Linear_Restraint_Type r;
  r.Identifier = "sum";
  r.N_Terms = 2;
  r.Value = 1.0f;
  r.Sigma = 0.01f;
  r.Coefficient = {1.0f, 1.0f};
  r.Parameter = {1, 2};
  // Replaces the whole list, and NLI is set with it because the count is stored separately.
  en::Linear_Restraints = {r};
  en::Run_Flags.NLI = 1;
}

TEST_F(EditorRestraints, LinearTermsBeyondTheirNumberAreReadOnlyUntilItIsRaised) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  one_linear_restraint();
  drv::user_step([] {
    drv::choose_tab(dialog, 1508, linear);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(linear, 1371), "1");
    EXPECT_EQ(drv::grid_cell_text(linear, 1427, 6, 1), "Bck_0_pat1");
    EXPECT_EQ(drv::grid_cell_text(linear, 1427, 8, 1), "Zero_pat1");
    // Term t has its coefficient in column 3 + 2t and its parameter in column 4 + 2t. Two terms
    // end at column 8, so 9 to 24 belong to the unused terms 3 to 10.
    for (int c = 9; c <= 24; ++c) EXPECT_EQ(drv::grid_cell_state(linear, 1427, c, 1), gk::FieldReadOnly) << c;
    EXPECT_EQ(drv::grid_cell_state(linear, 1427, 8, 1), gk::FieldEnabled);
    // Raising the number of terms to 3 should release columns 9 and 10 and nothing beyond them,
    // which the next step checks.
    drv::edit_cell(linear, 1427, 2, 1, "3");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::grid_cell_state(linear, 1427, 9, 1), gk::FieldEnabled) << "released for the new term";
    EXPECT_EQ(drv::grid_cell_state(linear, 1427, 10, 1), gk::FieldEnabled);
    EXPECT_EQ(drv::grid_cell_state(linear, 1427, 11, 1), gk::FieldReadOnly);
    drv::edit_cell(linear, 1427, 9, 1, "-2");
    drv::choose_cell_entry(linear, 1427, 10, 1, 4);  // Scale_ph1_pat1
    drv::push_button(dialog, 1);
  });
  ed::Restraints_Dialog();
  ASSERT_EQ(en::Linear_Restraints.size(), 1u);
  const en::Linear_Restraint_Type& back = en::Linear_Restraints[0];
  EXPECT_EQ(back.N_Terms, 3);
  EXPECT_FLOAT_EQ(back.Coefficient[2], -2.0f);
  // The stored value is the number of the parameter, not its place in the list: the entry chosen
  // was the fourth and the parameter is 3.
  EXPECT_EQ(back.Parameter[2], 3);
  EXPECT_EQ(back.Parameter[0], 1);
}

// A linear restraint whose cell does not read keeps the dialog open with a
// box naming the cell, its restraint and what it takes; nothing is stored.
TEST_F(EditorRestraints, ALinearRestraintCellThatDoesNotReadIsNamed) {
  struct Case {
    int column;
    const char* typed;
    std::string said;
  };
  // One case for each kind of cell: a whole number just above its upper bound, a word where a
  // number belongs, and a blank, which the box reports as "nothing typed".
  const Case cases[] = {
      {2, "11", "The number of terms of linear restraint 1 must be a whole number from 0 to 10: 11"},
      {3, "one", "The value of linear restraint 1 must be a number: one"},
      {5, "", "The coefficient of term 1 of linear restraint 1 must be a number: nothing typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // File and model are set up afresh in each round, so no case sees the edits of the one before.
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    one_linear_restraint();
    const std::string before = rendered_model();
    const std::size_t shown = info_boxes().size();
    drv::answer_button("Information Message", 1);
    drv::user_step([] { drv::choose_tab(dialog, 1508, linear); });
    // The step holds c by reference. It runs inside Restraints_Dialog below, within the same round
    // of the loop, while c still exists.
    drv::user_step([&c] {
      drv::edit_cell(linear, 1427, c.column, 1, c.typed);
      drv::push_button(dialog, 1);
    });
    // The refused OK leaves the dialog open, so Cancel has to end it before Restraints_Dialog can
    // return.
    drv::user_step([] {
      EXPECT_TRUE(drv::dialog_shown(dialog));
      drv::push_button(dialog, 2);
    });
    ed::Restraints_Dialog();
    const std::vector<std::string> boxes = info_boxes();
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back(), c.said);
    EXPECT_EQ(rendered_model(), before) << "nothing stored";
  }
}

// A value or translation of a distance, angle or moment restraint that does not read keeps
// the dialog open with a box naming it, its restraint and phase, and what
// was typed, also when the user went to another phase before OK; Cancel
// then leaves the model as it was.
TEST_F(EditorRestraints, ASoftRestraintValueThatDoesNotReadIsNamed) {
  struct Case {
    const char* what;
    // A case is a list because a page or phase has to be chosen, and handled by the dialog, before
    // its cells can be edited.
    std::vector<std::function<void()>> steps;  // OK pushed after the last
    std::string said;
  };
  // The texts probe different faults: a letter, a blank, two numbers out of three, an exponent
  // without digits and a decimal comma. The phase named is the one the value was typed for, so
  // "1e" is reported for phase 1 although phase 2 is showing.
  const Case cases[] = {
      {"a distance",
       {[] { drv::choose_tab(dialog, 1508, distance); }, [] { drv::edit_cell(distance, 1320, 6, 1, "x"); }},
       "The distance of distance restraint 1 of phase 1 must be a number: x"},
      {"the sigma of an angle",
       {[] { drv::choose_tab(dialog, 1508, angle); }, [] { drv::edit_cell(angle, 1319, 11, 1, ""); }},
       "The sigma of angle restraint 1 of phase 1 must be a number: nothing typed"},
      {"the translation of an angle's third atom",
       {[] { drv::choose_tab(dialog, 1508, angle); }, [] { drv::edit_cell(angle, 1319, 9, 1, "1 2"); }},
       "The translation of atom 3 of angle restraint 1 of phase 1 must be three numbers: 1 2"},
      {"a distance left for phase 2",
       {[] { drv::choose_tab(dialog, 1508, distance); }, [] { drv::edit_cell(distance, 1320, 7, 1, "1e"); },
        [] { drv::type_into(distance, 1507, "2"); }},
       "The sigma of distance restraint 1 of phase 1 must be a number: 1e"},
      {"a moment of phase 2",
       {[] { drv::choose_tab(dialog, 1508, distance); }, [] { drv::type_into(distance, 1507, "2"); },
        [] { drv::choose_tab(dialog, 1508, moment); }, [] { drv::type_into(moment, 1258, "1"); },
        [] {
          drv::edit_cell(moment, 1261, 1, 1, "Cu");
          drv::edit_cell(moment, 1261, 2, 1, "0,6");
          drv::edit_cell(moment, 1261, 3, 1, "0.05");
        }},
       "The moment of moment restraint 1 of phase 2 must be a number: 0,6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_file(pcr_text(two_phases()));
    // Phase 2 is made magnetic for the last case, which needs its moment page.
    restraints_model(-1);
    const std::string before = rendered_model();
    const std::size_t shown = info_boxes().size();
    drv::answer_button("Information Message", 1);
    // All steps but the last are queued alone; the last one shares its step with OK below.
    for (std::size_t k = 0; k + 1 < c.steps.size(); ++k) drv::user_step(c.steps[k]);
    drv::user_step([&c] {
      c.steps.back()();
      drv::push_button(dialog, 1);
    });
    drv::user_step([] {
      EXPECT_TRUE(drv::dialog_shown(dialog)) << "the dialog stays open";
      drv::push_button(dialog, 2);
    });
    ed::Restraints_Dialog();
    const std::vector<std::string> boxes = info_boxes();
    ASSERT_EQ(boxes.size(), shown + 1);
    EXPECT_EQ(boxes.back(), c.said);
    EXPECT_EQ(rendered_model(), before) << "nothing stored";
  }
}

TEST_F(EditorRestraints, RotationCodesTranslationsAndTheirRefusals) {
  control_file(pcr_text(two_phases()));
  restraints_model();
  // This one answer, given with true, serves both boxes the test expects.
  drv::answer_button("Information Message", 1, true);
  drv::user_step([] { drv::choose_tab(dialog, 1508, distance); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(distance, 1254), "Iron oxide");
    EXPECT_EQ(drv::grid_cell_text(distance, 1320, 3, 1), "(-y,-x,-z)");
    EXPECT_EQ(drv::grid_cell_text(distance, 1320, 4, 1), "1");
    EXPECT_EQ(drv::grid_cell_text(distance, 1320, 5, 1), "   0.5000   0.0000   0.0000");
    EXPECT_EQ(drv::grid_cell_text(angle, 1319, 4, 1), "( x,    y, z)");
    // Two numbers instead of three give the first refusal. The next step corrects them, so that
    // its OK gets as far as the rotation.
    drv::edit_cell(distance, 1320, 5, 1, "0.5 0");
    drv::push_button(dialog, 1);
  });
  drv::user_step([] {
    drv::edit_cell(distance, 1320, 5, 1, "0.5 0 0.5");
    // Code 1 is entry 3 and code 14 is entry 16, two further on. Entry 27 is a heading within the
    // list and stands for no operator, so OK must refuse it.
    drv::choose_cell_entry(distance, 1320, 3, 1, 27);  // "Hexagonal Frames"
    drv::push_button(dialog, 1);
  });
  drv::user_step([] {
    drv::choose_cell_entry(distance, 1320, 3, 1, 16);  // (-y,-x,-z): 14
    drv::choose_tab(dialog, 1508, angle);
  });
  drv::user_step([] {
    // A blank translation is accepted and read as three zeros, unlike a blank sigma or
    // coefficient, which is refused.
    drv::edit_cell(angle, 1319, 8, 1, "");
    drv::push_button(dialog, 1);
  });
  ed::Restraints_Dialog();
  EXPECT_EQ(info_boxes(),
            (std::vector<std::string>{
                "The translation of distance restraint 1 of phase 1 must be three numbers: 0.5 0",
                "The rotation of distance restraint 1 of phase 1 is no operator: choose one of the list, not a heading"}));
  const en::Soft_Restraints_Type& s = tlvr::at1(en::Soft_Restraints, 1);
  ASSERT_EQ(s.Distances.size(), 1u);
  // Only operator 14 was chosen again. The minus sign comes from column 4, which was left at "1".
  EXPECT_EQ(s.Distances[0].Code, -14) << "stored again with its C";
  EXPECT_EQ(s.Distances[0].Translation, (std::array<float, 3>{0.5f, 0.0f, 0.5f}));
  ASSERT_EQ(s.Angles.size(), 1u);
  EXPECT_EQ(s.Angles[0].Code[0], 25);
  EXPECT_EQ(s.Angles[0].Translation[0], (std::array<float, 3>{0.0f, 0.0f, 0.0f})) << "a blank translation";
}

// Restraints typed for phase 2 through the "Phase:" field: stored for phase
// 2 (a magnetic one, its moment page), phase 1 as it was, as the engine
// reads the written file.
TEST_F(EditorRestraints, RestraintsOfTheSecondPhaseAreStoredForIt) {
  control_file(pcr_text(two_phases()));
  restraints_model(-1);
  drv::user_step([] { drv::choose_tab(dialog, 1508, distance); });
  // The phase field switches the other pages too: the next step reads the count on the angle page
  // without opening it.
  drv::user_step([] { drv::type_into(distance, 1507, "2"); });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(distance, 1254), "Copper");
    EXPECT_EQ(drv::field_text(distance, 1256), "0");
    EXPECT_EQ(drv::field_text(angle, 1257), "0") << "a magnetic phase has no angle restraints";
    drv::type_into(distance, 1256, "1");
  });
  drv::user_step([] {
    drv::edit_cell(distance, 1320, 1, 1, "Cu");
    drv::edit_cell(distance, 1320, 2, 1, "Cu");
    drv::choose_cell_entry(distance, 1320, 3, 1, 3);  // (x, y, z): 1
    drv::edit_cell(distance, 1320, 5, 1, "1 0 0");
    drv::edit_cell(distance, 1320, 6, 1, "3.6");
    drv::edit_cell(distance, 1320, 7, 1, "0.02");
    // Phase 2 stays chosen when the page changes, so the moment is entered for it without typing
    // the phase again.
    drv::choose_tab(dialog, 1508, moment);
  });
  drv::user_step([] { drv::type_into(moment, 1258, "1"); });
  drv::user_step([] {
    drv::edit_cell(moment, 1261, 1, 1, "Cu");
    drv::edit_cell(moment, 1261, 2, 1, "0.6");
    drv::edit_cell(moment, 1261, 3, 1, "0.05");
    drv::push_button(dialog, 1);
  });
  ed::Restraints_Dialog();
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  ASSERT_TRUE(ed::Write_Pcr_Model((dir / "y.pcr").string()));
  std::string failure;
  // Reading the written file back refills the engine's records. The checks below thus see what the
  // file holds, not what the dialog left in memory.
  ASSERT_FALSE(rendering_of((dir / "y").string(), &failure).empty()) << failure;
  const en::Soft_Restraints_Type& s1 = tlvr::at1(en::Soft_Restraints, 1);
  ASSERT_EQ(s1.Distances.size(), 1u);
  EXPECT_EQ(s1.Distances[0].Code, -14);
  // The values have passed through text in the file, hence a tolerance instead of equality.
  EXPECT_NEAR(s1.Distances[0].Distance, 1.95f, 1e-4f);
  const en::Soft_Restraints_Type& s2 = tlvr::at1(en::Soft_Restraints, 2);
  ASSERT_EQ(s2.Distances.size(), 1u);
  EXPECT_EQ(s2.Distances[0].Label[0], "Cu");
  EXPECT_EQ(s2.Distances[0].Code, 1);
  EXPECT_NEAR(s2.Distances[0].Distance, 3.6f, 1e-4f);
  EXPECT_NEAR(s2.Distances[0].Translation[0], 1.0f, 1e-5f);
  ASSERT_EQ(s2.Moments.size(), 1u);
  EXPECT_NEAR(s2.Moments[0].Moment, 0.6f, 1e-4f);
  // The setup gave phase 2 no moment count, so this 1 comes from the count typed on the page.
  EXPECT_EQ(tlvr::at1(en::Phase_Flags, 2).Mom, 1);
}

// The pages a phase has: a magnetic phase its moment page, not the angle
// page; a model without phases none of the three.
TEST_F(EditorRestraints, ThePagesOfAPhaseFollowItsTypeAndAModelWithoutPhasesHasNone) {
  control_file(pcr_text(two_phases()));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  tlvr::at1(en::Phase_Flags, 1).Jbt = -1;
  drv::user_step([] {
    drv::choose_tab(dialog, 1508, angle);
    // The driver notes a tab it cannot choose as a failure. The expected one is counted and
    // cleared, so the empty list checked after the dialog proves that the moment page could be
    // chosen.
    ASSERT_EQ(drv::failures().size(), 1u);
    drv::clear_failures();
    drv::choose_tab(dialog, 1508, moment);
    drv::push_button(dialog, 2);
  });
  ed::Restraints_Dialog();
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  // Only the count is set to 0 and the phase records stay filled, so the pages must follow Nph.
  en::Run_Flags.Nph = 0;
  drv::user_step([] {
    for (int page : {distance, angle, moment}) drv::choose_tab(dialog, 1508, page);
    EXPECT_EQ(drv::failures().size(), 3u);
    drv::clear_failures();
    drv::push_button(dialog, 2);
  });
  ed::Restraints_Dialog();
}

}  // namespace
