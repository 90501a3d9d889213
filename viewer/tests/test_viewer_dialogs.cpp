// The modeless dialogs as a user works them, headless under the kit's test
// driver: the symmetry, box and cell dialogs, the atoms and bonds with their
// tab pages, the propagation vectors, graphics, lamp and moment arrows; and a
// picture of the atoms dialog.
#include <filesystem>

#include "tlvr_gui_kit.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_program.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace gk = tlvr::gui_kit;

using ViewerDialogs = Viewer_Test;

// Picks the Exit command. A test that has edited the scene also queues an answer to the Save
// question before the program starts.
void exit_program() { drv::select_menu(vw::Exit_Command); }

// The selected entry of a list as the user sees it.
std::string selected(int dialog, int list) { return trimmed(drv::field_text(dialog, list)); }

// Each user_step only queues its lambda; the steps run in order once run_program is called at the
// end. An input is therefore made in one step and its effect is mostly checked in the next, after
// the program has handled it. The lambdas capture by reference, so locals such as file must live
// until run_program returns.
TEST_F(ViewerDialogs, SymmetryDialogAppliesASymbolInEitherMode) {
  const std::string file = scene_file("CELL 5 6 7 90 100 90\nSPACEG P 1\nATOM Fe1 Fe 0.1 0.2 0.3\n");
  drv::user_step([&] { drv::select_menu(40013); });
  drv::user_step([&] {
    EXPECT_TRUE(drv::dialog_shown(vw::Symmetry_Dialog));
    drv::type_into(vw::Symmetry_Dialog, 1008, "P 21/c");
    drv::click_check(vw::Symmetry_Dialog, 1010);  // generators mode
  });
  // The click on 1010 has swapped the usable fields by now: the symbol field is disabled and the
  // generators grid enabled. The symbol typed before the click is still in its disabled field when
  // OK is pushed.
  drv::user_step([&] {
    EXPECT_EQ(drv::field_state(vw::Symmetry_Dialog, 1008), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(vw::Symmetry_Dialog, 1012), gk::FieldEnabled);
    drv::push_button(vw::Symmetry_Dialog, gk::IdOk);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().group->HM_Symbol, "P 21/c") << "applied in generators mode too";
    // WInfoGrid takes no dialog argument and reads the current dialog, so the dialog has to be
    // selected first.
    gk::WDialogSelect(vw::Symmetry_Dialog);
    // P 21/c has four general positions, one per grid row. The row labels are numbers
    // right-aligned to three characters.
    EXPECT_EQ(gk::WInfoGrid(1012, gk::GridRows), 4);
    EXPECT_EQ(drv::grid_row_label(vw::Symmetry_Dialog, 1012, 4), "  4");
    EXPECT_EQ(trimmed(drv::field_text(vw::Symmetry_Dialog, 1059)), "Monoclinic");
    // The atom at 0.1 0.2 0.3 lies on no symmetry element, so it takes the full multiplicity of
    // the group: 1 in the file's P 1, 4 in P 21/c.
    EXPECT_EQ(vw::scene().atoms[0].multiplicity, 4) << "the positions follow the group at the redraw";
    // A group without a symbol shows its Hall symbol.
    vw::scene().group->HM_Symbol = "";
    // The symbol was cleared in the model directly, so the dialog has to be refilled by hand to
    // show the change.
    vw::Fill_Symmetry_Dialog();
    EXPECT_EQ(trimmed(drv::field_text(vw::Symmetry_Dialog, 1008)), "-P 2ybc");
    drv::push_button(vw::Symmetry_Dialog, gk::IdCancel);
  });
  drv::user_step([&] {
    EXPECT_FALSE(drv::dialog_shown(vw::Symmetry_Dialog));
    exit_program();
  });
  drv::answer_button("Save", 2);  // the scene was edited: Exit asks; No
  run_program({file});
}

TEST_F(ViewerDialogs, TheBoxAppliesAtOnceTheCellOnlyWithEnter) {
  const std::string file = scene_file("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\n");
  // Shared by two steps: one stores the count before the edit, the next compares with it. It is
  // declared outside them so that it outlives both.
  long compiled = 0;
  drv::user_step([&] { drv::select_menu(40025); });
  drv::user_step([&] {
    EXPECT_EQ(drv::field_text(vw::Box_Dialog, 1017), "1.15");
    compiled = vw::scene().atoms[0].compilations;
    drv::type_into(vw::Box_Dialog, 1017, "2.15");
  });
  drv::user_step([&] {
    // The box holds a lower and an upper limit for each axis in turn, so index 1 is the upper x
    // limit, 3 the upper y and 5 the upper z.
    EXPECT_EQ((*vw::scene().box)[1], 2.15f);
    EXPECT_GT(vw::scene().atoms[0].compilations, compiled) << "redrawn at once";
    // The atom sits on the cell corner. With x up to 2.15 it appears at x = 0, 1 and 2, and with y
    // and z up to 1.15 at 0 and 1 on each, giving 3 x 2 x 2 = 12 spheres.
    EXPECT_EQ(vw::scene().atoms[0].spheres.size(), 12u) << "three corners along x";
    // The spinner's steps: 0.1 and 0.5.
    drv::step_spinner(vw::Box_Dialog, 1021, 2, false);
    // The last argument chooses the large step: one step of 0.5 takes z from 1.15 to 1.65, while
    // the two small steps above take y from 1.15 to 1.35.
    drv::step_spinner(vw::Box_Dialog, 1025, 1, true);
  });
  drv::user_step([&] {
    // Compared with a tolerance, since steps such as 0.1 have no exact float value and the sums
    // may differ in the last digits.
    EXPECT_NEAR((*vw::scene().box)[3], 1.35f, 1e-6f);
    EXPECT_NEAR((*vw::scene().box)[5], 1.65f, 1e-6f);
    drv::select_menu(40021);
  });
  drv::user_step([&] {
    // No button is pushed in this step, so the next one can tell typing apart from applying.
    drv::type_into(vw::Cell_Dialog, 1029, "8");
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().cell->a, 4.0f) << "a cell field alone changes nothing";
    drv::push_button(vw::Cell_Dialog, gk::IdOk);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().cell->a, 8.0f) << "Enter applies the cell";
    drv::type_into(vw::Cell_Dialog, 1031, "9");
    drv::push_button(vw::Cell_Dialog, gk::IdCancel);  // Escape
  });
  drv::user_step([&] {
    EXPECT_FALSE(drv::dialog_shown(vw::Cell_Dialog));
    EXPECT_EQ(vw::scene().cell->b, 4.0f) << "Escape hides the dialog without applying";
    exit_program();
  });
  drv::answer_button("Save", 2);  // the scene was edited: Exit asks; No
  run_program({file});
}

TEST_F(ViewerDialogs, AtomsAreInsertedModifiedAndDeleted) {
  // The atoms have distinct labels, so each deletion shows which one went. The magnetic phase
  // brings two propagation vectors, which must survive when an atom is deleted from the display
  // page.
  const std::string file = scene_file(
      "CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0 0\nATOM O2 O 0 0.5 0\n"
      "{\nLATTICE P\nK 0 0 0.5\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  drv::user_step([&] { drv::select_menu(40015); });
  drv::user_step([&] {
    EXPECT_EQ(selected(vw::Atoms_Dialog, vw::Atom_List), "-New atom-");
    EXPECT_EQ(trimmed(drv::field_text(vw::Atom_General_Page, 1080)), "???");
    // A new hidden atom.
    drv::type_into(vw::Atom_General_Page, 1080, "Cu1");
    drv::type_into(vw::Atom_General_Page, 1081, "Cu");
    drv::type_into(vw::Atom_General_Page, 1082, "0.25");
    drv::type_into(vw::Atom_General_Page, 1083, "0.25");
    drv::type_into(vw::Atom_General_Page, 1084, "0.25");
    drv::choose_tab(vw::Atoms_Dialog, 1072, vw::Atom_Display_Page);
    drv::click_check(vw::Atom_Display_Page, 1101);
    drv::type_into(vw::Atom_Display_Page, 1103, "0.1");
    // One large step on the 0.1 just typed gives 0.1 + 0.5 = 0.6, the radius expected after the
    // insertion.
    drv::step_spinner(vw::Atom_Display_Page, 1103, 1, true);  // 0.5 up
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().atoms.size(), 3u) << "fields of the new entry change nothing yet";
    drv::push_button(vw::Atoms_Dialog, 1070);
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::scene().atoms.size(), 4u);
    const vw::Scene_Atom& cu = vw::scene().atoms[3];
    // Labels are stored padded with blanks to ten characters, so the comparison has to include
    // them.
    EXPECT_EQ(cu.label, "Cu1       ");
    EXPECT_TRUE(cu.hidden) << "Show atom was not ticked";
    EXPECT_EQ(cu.radius, 0.6f);
    EXPECT_TRUE(cu.default_colour);
    // The atom is listed all the same; pick it and give it a colour of its own.
    drv::choose_entry(vw::Atoms_Dialog, vw::Atom_List, 4);
  });
  drv::user_step([&] {
    EXPECT_EQ(selected(vw::Atoms_Dialog, vw::Atom_List), "Cu Cu1");
    EXPECT_EQ(drv::field_state(vw::Atom_Display_Page, 1124), gk::FieldDisabled) << "colour from the table";
    // Switches the atom from the table's colour to its own, which enables the colour sliders; 1107
    // switches back.
    drv::click_check(vw::Atom_Display_Page, 1108);
  });
  drv::user_step([&] {
    EXPECT_EQ(drv::field_state(vw::Atom_Display_Page, 1124), gk::FieldEnabled);
    drv::move_trackbar(vw::Atom_Display_Page, 1124, 90);
  });
  drv::user_step([&] {
    EXPECT_FALSE(vw::scene().atoms[3].default_colour);
    // The slider counts hundredths: 90 becomes a red component of 0.9.
    EXPECT_EQ(vw::scene().atoms[3].colour[0], 0.9f);
    drv::click_check(vw::Atom_Display_Page, 1107);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::scene().atoms[3].default_colour) << "back to the table's colour";
    // Delete atom 2 of the first three with "Delete".
    drv::choose_entry(vw::Atoms_Dialog, vw::Atom_List, 2);
    // List entries count from 1 and the vector from 0: entry 2 is atoms[1], here O1, so O2 moves
    // up into its place.
    drv::push_button(vw::Atoms_Dialog, 1071);
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::scene().atoms.size(), 3u);
    EXPECT_EQ(vw::scene().atoms[1].label, "O2        ");
    // Three atoms are left, but Cu1 is hidden, so only Fe1 and O2 have entries.
    EXPECT_EQ(vw::scene().atom_master_entries.size(), 2u) << "the master list calls the shown atoms left";
    // The page's own "Delete" deletes the selected atom, not a propagation vector.
    drv::choose_entry(vw::Atoms_Dialog, vw::Atom_List, 1);
    // The propagation vector dialog uses the same number, 1112, for its own Delete button, so the
    // program has to go by the dialog as well as the number.
    drv::push_button(vw::Atom_Display_Page, 1112);
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::scene().atoms.size(), 2u);
    EXPECT_EQ(vw::scene().atoms[0].label, "O2        ");
    EXPECT_EQ(vw::Magnetic_Structure().k_vectors->size(), 2u) << "the k vectors stay";
    // Delete with "-New atom-" selected does nothing.
    drv::choose_entry(vw::Atoms_Dialog, vw::Atom_List, 3);
    // With two atoms left, "-New atom-" is entry 3, behind the last atom.
    drv::push_button(vw::Atoms_Dialog, 1071);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().atoms.size(), 2u);
    const std::string picture = (dir / "atoms.png").string();
    // ASSERT leaves only this lambda, not the test. It is used here because the size checks mean
    // nothing unless the picture was written and read back.
    ASSERT_TRUE(drv::render_dialog_png(vw::Atoms_Dialog, picture));
    gk::Rgba_Image image;
    std::string error;
    ASSERT_TRUE(drv::read_png(picture, image, error)) << error;
    EXPECT_GT(image.width, 150);
    EXPECT_GT(image.height, 150);
    exit_program();
  });
  drv::answer_button("Save", 2);  // the scene was edited: Exit asks; No
  run_program({file});
}

TEST_F(ViewerDialogs, BondsAreInsertedFromTheNewEntryOnly) {
  const std::string file = scene_file("CELL 4 4 4 90 90 90\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.5 0 0\n"
                                      "BOND Ti1 O1 1.9 2.1 COLOR 1 0 0 1\n");
  drv::user_step([&] { drv::select_menu(40016); });
  drv::user_step([&] {
    EXPECT_EQ(selected(vw::Bonds_Dialog, vw::Bond_List), "-New bond-");
    EXPECT_EQ(drv::field_state(vw::Bond_Display_Page, 1163), gk::FieldDisabled) << "a new bond: from atoms";
    drv::choose_entry(vw::Bonds_Dialog, vw::Bond_List, 1);
  });
  drv::user_step([&] {
    EXPECT_EQ(trimmed(drv::field_text(vw::Bond_General_Page, 1168)), "Ti1");
    EXPECT_EQ(drv::field_state(vw::Bond_Display_Page, 1163), gk::FieldEnabled) << "its own colour: user defined";
    EXPECT_EQ(drv::field_text(vw::Bond_General_Page, 1150), "2.1000");
    drv::push_button(vw::Bonds_Dialog, 1142);  // Insert on an existing bond: nothing
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::structure().bonds.size(), 1u);
    // One bond exists, so entry 2 is the new one; only from there does the Insert button add a
    // bond.
    drv::choose_entry(vw::Bonds_Dialog, vw::Bond_List, 2);
  });
  drv::user_step([&] {
    drv::click_check(vw::Bond_General_Page, 1144);  // by element symbols
    drv::type_into(vw::Bond_General_Page, 1168, "Ti");
    drv::type_into(vw::Bond_General_Page, 1169, "O");
    // The limits enclose the Ti-O distance of 0.5 x 4 = 2, so the new bond must find segments to
    // draw.
    drv::type_into(vw::Bond_General_Page, 1149, "1.5");
    drv::type_into(vw::Bond_General_Page, 1150, "2.5");
    drv::push_button(vw::Bonds_Dialog, 1142);
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::structure().bonds.size(), 2u);
    const vw::Bond_Record& b = vw::structure().bonds[1];
    EXPECT_TRUE(b.is_conn);
    EXPECT_EQ(trimmed(b.name1), "Ti");
    EXPECT_EQ(b.dmax, 2.5f);
    EXPECT_FALSE(b.has_colour);
    EXPECT_FALSE(b.segments.empty()) << "Ti-O at 2 A found";
    drv::choose_entry(vw::Bonds_Dialog, vw::Bond_List, 1);
    drv::push_button(vw::Bonds_Dialog, 1140);
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::structure().bonds.size(), 1u);
    // The remaining bond is the one by element symbols, which proves that entry 1, the bond from
    // the file, was deleted.
    EXPECT_TRUE(vw::structure().bonds[0].is_conn);
    exit_program();
  });
  drv::answer_button("Save", 2);  // the scene was edited: Exit asks; No
  run_program({file});
}

TEST_F(ViewerDialogs, PropagationVectorsAreInsertedReplacedAndDeleted) {
  drv::user_step([&] { drv::select_menu(40012); });
  drv::user_step([&] {
    EXPECT_EQ(selected(vw::Kvector_Dialog, vw::Kvector_List), "-New k vector-");
    drv::push_button(vw::Kvector_Dialog, 1112);  // Delete on the new entry: nothing
  });
  drv::user_step([&] {
    // The list of vectors is optional and does not exist yet; the refused Delete must not create
    // it.
    EXPECT_FALSE(vw::Magnetic_Structure().k_vectors.has_value());
    drv::type_into(vw::Kvector_Dialog, 1117, "0.5");
    drv::type_into(vw::Kvector_Dialog, 1118, "0");
    drv::type_into(vw::Kvector_Dialog, 1119, "0.5");
    drv::push_button(vw::Kvector_Dialog, 1120);
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::Magnetic_Structure().k_vectors->size(), 1u);
    drv::choose_entry(vw::Kvector_Dialog, vw::Kvector_List, 1);
  });
  drv::user_step([&] {
    // The entry is 25 characters of text padded to 80, compared untrimmed to pin the column
    // layout.
    EXPECT_EQ(drv::field_text(vw::Kvector_Dialog, vw::Kvector_List), " 1-   0.500  0.000  0.500" + std::string(55, ' '));
    EXPECT_EQ(drv::field_text(vw::Kvector_Dialog, 1119), "0.5");
    drv::type_into(vw::Kvector_Dialog, 1119, "0.25");
    drv::push_button(vw::Kvector_Dialog, 1120);  // replaces vector 1
  });
  drv::user_step([&] {
    ASSERT_EQ(vw::Magnetic_Structure().k_vectors->size(), 1u);
    EXPECT_EQ((*vw::Magnetic_Structure().k_vectors)[0][2], 0.25f);
    drv::choose_entry(vw::Kvector_Dialog, vw::Kvector_List, 1);
    drv::push_button(vw::Kvector_Dialog, 1112);
  });
  drv::user_step([&] {
    // Deleting the last vector leaves an empty list, not an absent one as at the start.
    EXPECT_TRUE(vw::Magnetic_Structure().k_vectors->empty());
    exit_program();
  });
  run_program({});
}

TEST_F(ViewerDialogs, GraphicsLampAndMomentArrows) {
  drv::user_step([&] {
    drv::select_menu(40029);
    drv::select_menu(40026);
    drv::select_menu(40014);
  });
  drv::user_step([&] {
    EXPECT_EQ(trimmed(drv::field_text(vw::Lamp_Dialog, 1191)), "50");
    drv::move_trackbar(vw::Graphics_Dialog, 1171, 5);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::glyphs().sphere_slices, 20) << "quality 5 is refused";
    // Calls the setter directly, without the slider, to test a value above the accepted range.
    vw::Set_Glyph_Quality(61);
    EXPECT_EQ(vw::glyphs().sphere_slices, 20) << "and so is 61";
    drv::move_trackbar(vw::Graphics_Dialog, 1171, 8);
    drv::move_trackbar(vw::Graphics_Dialog, 1175, 30);
    drv::move_trackbar(vw::Graphics_Dialog, 1182, 50);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::glyphs().sphere_slices, 8);
    EXPECT_EQ(vw::view().material_shininess, 30);
    // Specular, like the lamp's diffuse light below, is set in hundredths: 50 gives 0.5. Shininess
    // is taken as it stands.
    EXPECT_EQ(vw::view().material_specular[1], 0.5f);
    drv::type_into(vw::Lamp_Dialog, 1189, "30");
    drv::move_trackbar(vw::Lamp_Dialog, 1197, 40);
    drv::move_trackbar(vw::Moment_Dialog, 1202, 40);
  });
  drv::user_step([&] {
    // A fourth component of 0 makes an OpenGL light directional, so editing x must leave it at 0;
    // z keeps its initial 50.
    EXPECT_EQ(vw::view().lamp_position, (vw::Colour{30.0f, 0.0f, 50.0f, 0.0f})) << "the lamp stays directional";
    EXPECT_EQ(vw::view().light_diffuse[1], 0.4f);
    // The slider sets the head's share of the arrow and the shaft gets the rest: 1 - 40 / 100 =
    // 0.6.
    EXPECT_DOUBLE_EQ(vw::glyphs().arrow_shaft_length, 0.6);
    drv::move_trackbar(vw::Moment_Dialog, 1203, 4);  // narrower than the accepted range: nothing
  });
  drv::user_step([&] {
    // The radius is still its initial 0.27, because the slider value 4 was refused.
    EXPECT_DOUBLE_EQ(vw::glyphs().arrow_head_radius, 0.27);
    exit_program();
  });
  run_program({});
}

// No menu command opens these dialogs here: their sliders must already hold the model's values
// when the first step runs.
TEST_F(ViewerDialogs, OptionDialogsAreFilledFromTheModel) {
  drv::user_step([&] {
    // The trackbar calls name only a field, so they read from whichever dialog was selected last.
    gk::WDialogSelect(vw::Moment_Dialog);
    int value = 0;
    gk::WDialogGetTrackbar(1202, value);
    EXPECT_EQ(value, 30) << "(1 - 0.7) x 100";
    gk::WDialogGetTrackbar(1203, value);
    EXPECT_EQ(value, 27);
    gk::WDialogGetTrackbar(1207, value);
    EXPECT_EQ(value, 7);
    gk::WDialogSelect(vw::Graphics_Dialog);
    gk::WDialogGetTrackbar(1171, value);
    EXPECT_EQ(value, 20);
    gk::WDialogGetTrackbar(1175, value);
    EXPECT_EQ(value, 80);
    gk::WDialogSelect(vw::Lamp_Dialog);
    gk::WDialogGetTrackbar(1196, value);
    EXPECT_EQ(value, 90);
    exit_program();
  });
  run_program({});
}

}  // namespace
