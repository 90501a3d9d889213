// The constraint relations of control files of our own (one table of
// counts per session, the texts column-exact, a number shared across tabs,
// a number shared by too many items) and the Constraints dialog's
// operations through the driver: the codewords they store, the renumbering
// after a deletion, Cancel, and OK with the engine's reading of the saved
// file.
#include "editor_test_support.h"
#include "morvet_constraints.h"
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
using ed::Category;

using EditorConstraints = Editor_Test;

constexpr int dialog = ed::constraints_dialog;
constexpr int pick = ed::parameters_dialog;
constexpr int atom_page = 285, atom_tree = 1448;

std::string relation(const std::string& name, const std::string& factor) {
  return tlvr::text::pad_to(name, 29) + "Factor:" + factor;
}
std::string dependent(const std::string& name, const std::string& factor) {
  return tlvr::text::pad_to(name, 27) + "Factor:" + factor;
}

// Phase 1 of the fixture with the atom codewords given (x, y, z, B of each
// atom); the zero shift carries 21, the first background term 11 and the
// scale of phase 1 31.
std::string with_codes(std::vector<std::array<float, 4>> fe_o, std::array<float, 4> cu = {}) {
  std::vector<Phase_Spec> phases = two_phases();
  for (std::size_t i = 0; i < 2; ++i) {
    Atom_Spec& a = phases[0].atoms[i];
    a.cx = fe_o[i][0], a.cy = fe_o[i][1], a.cz = fe_o[i][2], a.cb = fe_o[i][3];
  }
  phases[1].symbol = "P 1";  // Cu free to move
  Atom_Spec& c = phases[1].atoms[0];
  c.cx = cu[0], c.cy = cu[1], c.cz = cu[2], c.cb = cu[3];
  return pcr_text(phases);
}

float code(int atom, int slot) { return en::Atom_Parameters.Atom_Code(atom, slot); }

TEST_F(EditorConstraints, RelationsOfSharedNumbersWithTheirTextsColumnExact) {
  control_file(with_codes({{{41.0f, 40.5f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 0.0f, 30.5f}}}));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  ed::Constraint_Session s;
  ASSERT_EQ(s.N(), 4);
  for (Category c : ed::categories) s.Build_Relations(c);
  EXPECT_TRUE(s.relations(Category::global).empty()) << "numbers of one item have no relation";
  const auto& atoms = s.relations(Category::atom);
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_EQ(atoms[0].identifier, 1);
  EXPECT_EQ(atoms[0].text, relation("X_Fe1_ph1", "      1.0000"));
  ASSERT_EQ(atoms[0].count, 1);
  EXPECT_EQ(atoms[0].dependent_ids[0], 1001);
  EXPECT_EQ(atoms[0].dependent_texts[0], dependent("Y_Fe1_ph1", "      0.5000"));
  // Number 3: the O1 B and the scale, a relation in both tabs, each with the
  // table name and the multiplier of its own tab's item.
  EXPECT_EQ(atoms[1].text, relation("Biso_O1_ph1", "      0.5000"));
  EXPECT_EQ(atoms[1].dependent_texts[0], dependent("Scale_ph1_pat1", "      1.0000"));
  const auto& profile = s.relations(Category::profile);
  ASSERT_EQ(profile.size(), 1u);
  EXPECT_EQ(profile[0].text, relation("Biso_O1_ph1", "      1.0000"));
  EXPECT_EQ(profile[0].dependent_texts[0], dependent("Scale_ph1_pat1", "      1.0000"));
  EXPECT_EQ(s.names().of(Category::atom), (std::vector<std::string>{"X_Fe1_ph1", "Y_Fe1_ph1", "Biso_O1_ph1"}));
  EXPECT_EQ(s.names().of(Category::global), (std::vector<std::string>{"Zero_pat1", "Bck_0_pat1"}));
}

TEST_F(EditorConstraints, AGlobalAndAProfileItemOfOneNumberAndNumbersOfTooManyItems) {
  std::string text = with_codes({{{0, 0, 0, 0}}, {{0, 0, 0, 0}}});
  text.replace(text.find("    31.00000"), 12, "    21.00000");
  control_file(text);
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  {
    ed::Constraint_Session s;
    for (Category c : ed::categories) s.Build_Relations(c);
    ASSERT_EQ(s.relations(Category::global).size(), 1u);
    ASSERT_EQ(s.relations(Category::profile).size(), 1u);
    // The table name is the first item of the number the names meet (the
    // phases' items before the patterns').
    EXPECT_EQ(s.relations(Category::global)[0].text, relation("Scale_ph1_pat1", "      1.0000"));
    EXPECT_EQ(s.relations(Category::global)[0].dependent_texts[0], dependent("Zero_pat1", "      1.0000"));
    EXPECT_EQ(s.relations(Category::profile)[0].text, relation("Scale_ph1_pat1", "      1.0000"));
    EXPECT_EQ(s.relations(Category::profile)[0].dependent_texts[0], dependent("Zero_pat1", "      1.0000"));
  }
  // 51 items of one number: 50 dependents; 52: no relation.
  for (int items : {51, 52}) {
    std::vector<Phase_Spec> phases = two_phases();
    phases[0].atoms.clear();
    for (int i = 0; i < 13; ++i) {
      Atom_Spec a = atom("C" + std::to_string(i), "C", 0.01f * i, 0.2f, 0.3f);
      a.cx = a.cy = a.cz = a.cb = 41.0f;
      if (i == 12 && items == 51) a.cb = 0.0f;
      phases[0].atoms.push_back(a);
    }
    control_file(pcr_text(phases));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    ed::Constraint_Session s;
    s.Build_Relations(Category::atom);
    if (items == 51) {
      ASSERT_EQ(s.relations(Category::atom).size(), 1u);
      EXPECT_EQ(s.relations(Category::atom)[0].count, 50);
    } else {
      EXPECT_TRUE(s.relations(Category::atom).empty());
    }
  }
}

TEST_F(EditorConstraints, AFileWithoutRefinedParametersOpensNoDialog) {
  std::string text = with_codes({{{0, 0, 0, 0}}, {{0, 0, 0, 0}}});
  for (const char* refined : {"   21.0", "     11.00", "    31.00000"}) {
    const std::size_t at = text.find(refined);
    text.replace(at, std::string(refined).size(), std::string(std::string(refined).size() - 4, ' ') + "0.00");
  }
  control_file(text);
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::answer_button("Error Message", 1);
  ed::Constraints_Dialog();
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message, "Nor refinable parameters were found!");
  EXPECT_FALSE(drv::dialog_shown(dialog));
}

// Modify a dependent's factor, add a dependent to number 3, New with a
// typed factor: the codewords follow at once.
TEST_F(EditorConstraints, ModifyAddAndNewStoreTheirCodewords) {
  control_file(with_codes({{{41.0f, 40.5f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 0.0f, 30.5f}}}));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::user_step([] {
    drv::choose_tab(dialog, 1443, atom_page);
    drv::click_tree_item(atom_page, atom_tree, 1001);
    drv::push_button(dialog, 1453);  // Modify
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(pick, 1046), gk::FieldDisabled);
    EXPECT_EQ(drv::field_text(pick, 1046), "Y_Fe1_ph1");
    drv::type_into(pick, 1444, "2");
    drv::push_button(pick, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(code(1, 2), 42.0f);
    EXPECT_EQ(ed::Open_Constraint_Session->relations(Category::atom)[0].dependent_texts[0],
              tlvr::text::pad_to("Y_Fe1_ph1", 27) + "Factor:       2.0000");
    drv::click_tree_item(atom_page, atom_tree, 2);  // number 3
    drv::push_button(dialog, 1454);                 // Add
  });
  drv::user_step([] { drv::choose_entry(pick, 1046, 1); });  // X_Fe1_ph1: its multiplier shown
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(pick, 1444), "1.0000");
    drv::type_into(pick, 1444, "-0.5");
    drv::push_button(pick, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(code(1, 1), -30.5f);
    const auto& r = ed::Open_Constraint_Session->relations(Category::atom)[1];
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.dependent_ids[1], 2002);
    drv::push_button(dialog, 1449);  // New
  });
  drv::user_step([] { drv::choose_entry(pick, 1046, 2); });  // Y_Fe1_ph1
  drv::user_step([] {
    drv::type_into(pick, 1444, "0.75");
    drv::push_button(pick, 1);
  });
  drv::user_step([] {
    EXPECT_EQ(code(1, 2), 40.75f) << "New stores the typed factor";
    EXPECT_EQ(ed::Open_Constraint_Session->relations(Category::atom).size(), 3u);
    drv::push_button(dialog, 2);
  });
  ed::Constraints_Dialog();
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

// Deleting the only dependent of relation 2 of 3 renumbers relation 3;
// deleting one of three dependents keeps the others in order; Cancel gives
// every codeword back as the dialog opened on it; OK refines the deleted
// items under numbers of their own, as the engine reads the saved file.
TEST_F(EditorConstraints, DeleteRenumbersAndTheDeletedItemIsRefinedOnItsOwn) {
  const std::string text = with_codes({{{41.0f, 41.0f, 0.0f, 0.0f}}, {{51.0f, 51.0f, 0.0f, 0.0f}}},
                                      {61.0f, 61.0f, 61.0f, 61.0f});
  control_file(text);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    const std::string before = rendered_model();
    const float o1_y_before = code(2, 2), cu_z_before = code(ed::Atoms_Before(2) + 1, 3);
    drv::user_step([] {
      const auto& list = ed::Open_Constraint_Session->relations(Category::atom);
      ASSERT_EQ(list.size(), 3u);
      drv::choose_tab(dialog, 1443, atom_page);
      drv::click_tree_item(atom_page, atom_tree, 2001);
      drv::push_button(dialog, 1455);
    });
    drv::user_step([] {
      const auto& list = ed::Open_Constraint_Session->relations(Category::atom);
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(list[1].identifier, 2);
      EXPECT_EQ(list[1].text.substr(0, 7), "X_Cu_ph");
      ASSERT_EQ(list[1].count, 3);
      EXPECT_EQ((std::vector<int>(list[1].dependent_ids.begin(), list[1].dependent_ids.begin() + 4)),
                (std::vector<int>{2001, 2002, 2003, 0}));
      drv::click_tree_item(atom_page, atom_tree, 2002);  // Z of Cu
      drv::push_button(dialog, 1455);
    });
    drv::user_step([ok] {
      const auto& r = ed::Open_Constraint_Session->relations(Category::atom)[1];
      ASSERT_EQ(r.count, 2);
      EXPECT_EQ(r.dependent_texts[0].substr(0, 7), "Y_Cu_ph");
      EXPECT_EQ(r.dependent_texts[1].substr(0, 10), "Biso_Cu_ph");
      EXPECT_EQ(r.dependent_ids[2], 0);
      drv::push_button(dialog, ok ? 1 : 2);
    });
    ed::Constraints_Dialog();
    const int cu = ed::Atoms_Before(2) + 1;
    if (!ok) {
      EXPECT_EQ(code(2, 2), o1_y_before) << "Cancel gives back the codeword of the deleted O1 y";
      EXPECT_EQ(code(cu, 3), cu_z_before);
      EXPECT_NE(o1_y_before, 1.0f);
      EXPECT_EQ(rendered_model(), before);
      continue;
    }
    // After OK the deleted items carry numbers of their own.
    const ed::Codeword_Counts counts;
    for (float c : {code(2, 2), code(cu, 3)}) {
      const int n = ed::Split_Codeword(c).number;
      EXPECT_GT(n, 0);
      EXPECT_EQ(counts.count(n), 1) << c;
    }
    drv::answer_file("Pradex Files (PCR)", (dir / "y.pcr").string());
    ASSERT_TRUE(ed::Write_Pcr_Model((dir / "y.pcr").string()));
    std::string failure;
    ASSERT_FALSE(rendering_of((dir / "y").string(), &failure).empty()) << failure;
    const int o1_y = ed::Split_Codeword(code(2, 2)).number;
    EXPECT_GT(o1_y, 0);
    EXPECT_NE(o1_y, ed::Split_Codeword(code(2, 1)).number) << "no longer tied to O1 x";
    EXPECT_NE(ed::Split_Codeword(code(cu, 3)).number, ed::Split_Codeword(code(cu, 1)).number);
  }
  EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
}

// Through the main window, on a file numbered by hand (Aut 0): a
// constraint deleted and the dialog cancelled leaves the file as it was,
// its numbering mode included, and Exit has nothing to ask. One row per
// page of the dialog.
TEST_F(EditorConstraints, ACancelledDialogLeavesTheFileAsItWas) {
  // Numbers 1 to 4 by hand: the background 1, the zero and the scale 2, O1 x
  // 3, Fe x and y 4; each page holds one relation.
  std::string text = with_codes({{{41.0f, 41.0f, 0.0f, 0.0f}}, {{31.0f, 0.0f, 0.0f, 0.0f}}});
  text.replace(text.find("    31.00000"), 12, "    21.00000");
  const std::string numbered_by_hand = "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n";
  const std::size_t aut = text.find(numbered_by_hand);
  ASSERT_NE(aut, std::string::npos);
  text.replace(aut + numbered_by_hand.size() - 2, 1, "0");
  text.replace(text.find("      3    !Number of refined parameters"), 10, "      4   ");
  struct Case {
    int page, tree, item;
  };
  for (const Case& c : {Case{284, 1447, 1}, Case{atom_page, atom_tree, 1}, Case{279, 1446, 1}}) {
    SCOPED_TRACE(c.page);
    const std::string file = control_file(text);
    const std::string original = read("x.pcr");
    ASSERT_NE(original.find("Opt Aut"), std::string::npos);
    drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_constraints); });
    drv::user_step([c] {
      drv::choose_tab(dialog, 1443, c.page);
      drv::click_tree_item(c.page, c.tree, c.item);
      drv::push_button(dialog, 1455);
    });
    drv::user_step([] { drv::push_button(dialog, 2); });
    drv::user_step([] { drv::select_menu(ed::cmd_exit); });
    drv::answer_button("Save", 2, true);  // were it asked: No, so that the program ends
    run_program({"x"});
    for (const auto& p : drv::prompts()) EXPECT_NE(p.title, "Save") << "Exit asked: " << p.message;
    EXPECT_EQ(read("x.pcr"), original);
    EXPECT_FALSE(en::Run_Flags.Aut) << "the numbering by hand stays";
  }
}

// A model without propagation vectors: their page cannot be chosen.
TEST_F(EditorConstraints, WithoutPropagationVectorsTheirPageIsDisabled) {
  control_file(with_codes({{{41.0f, 40.5f, 0.0f, 0.0f}}, {{0.0f, 0.0f, 0.0f, 0.0f}}}));
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  drv::user_step([] {
    drv::choose_tab(dialog, 1443, 281);
    ASSERT_EQ(drv::failures().size(), 1u);
    EXPECT_NE(drv::failures()[0].find("page 281 cannot be chosen"), std::string::npos);
    drv::clear_failures();
    drv::choose_tab(dialog, 1443, 284);
    drv::push_button(dialog, 1);
  });
  const std::string before = [] {
    std::string why_not;
    return ed::Render_Pcr_Model(why_not);
  }();
  ed::Constraints_Dialog();
  std::string why_not;
  EXPECT_EQ(ed::Render_Pcr_Model(why_not), before) << "OK without an operation changes nothing";
}

}  // namespace
