// The commands of the menu and toolbars as a user gives them, headless under
// the kit's test driver: Open, Save and Save As with their choosers, Close
// with its question, Reload of a good and of a damaged file, the editor
// window, Export Graphics, the listing of the moments, the manual, About,
// the colour pickers and the display switches.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tlvr_gui_kit.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_program.h"
#include "tlvr_viewer_writer.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace gk = tlvr::gui_kit;
namespace fs = std::filesystem;

using ViewerCommands = Viewer_Test;

// Leaves through the menu, so Exit's question about unsaved edits applies to the tests that end
// this way; one that ends with an open edit must have an answer for it ready.
void exit_program() { drv::select_menu(vw::Exit_Command); }

// The tests count on this content: five atoms in the order Ti, O, H, D, HO, one bond, one
// polyhedron and one magnetic atom. It is spelled differently from what the program writes (CELL
// 4.59 against CELL     4.5900, and no BKG line), so a saved file can be told from the untouched
// one.
const char* const scene_text =
    "CELL 4.59 4.59 2.96 90 90 90\nSPACEG P 42/m n m\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.305 0.305 0\n"
    "ATOM H1 H 0.1 0.1 0.1\nATOM D1 D 0.2 0.2 0.2\nATOM Ho1 HO 0.3 0.3 0.3\n"
    "BOND Ti1 O1 1.8 2.1\nPOLY Ti1 COLOR 0 0 1 0.5\n"
    "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Ti1 Ti 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n";

// A match must begin at the first character of a line, with the same spacing and case. ATOM
// therefore does not find a MATOM line, and the tests ask for the two separately.
bool has_line(const std::string& text, const std::string& start) {
  for (const auto& line : tool_tests::lines_of(text))
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

TEST_F(ViewerCommands, SaveWithoutANameGoesToSaveAsAndCancelWritesNothing) {
  const std::string chosen = (dir / "chosen.pxt").string();
  // Answers are kept under the title of the prompt and are used in the order given: the first Save
  // As is cancelled, the second gets the name.
  drv::answer_button("Save PxStudio files", gk::CommonCancel);
  drv::answer_file("Save PxStudio files", chosen);
  // A step is queued here and runs inside run_program, one after another. The lambdas hold
  // references to the locals of the test, which stay alive until run_program has returned.
  drv::user_step([&] {
    vw::Set_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
    drv::select_menu(40004);
  });
  drv::user_step([&] {
    EXPECT_TRUE(fs::is_empty(dir.path)) << "cancelled: nothing written";
    EXPECT_EQ(vw::run_state().scene_file_name, "");
    drv::select_menu(40119);  // the toolbar's Save, again without a name
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().scene_file_name, chosen);
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), chosen);
    // The four decimals and the wide gap are the writer's own format, so the line proves that the
    // file came from the save.
    EXPECT_TRUE(has_line(tool_tests::file_text(chosen), "CELL     4.0000"));
    exit_program();
  });
  run_program({});
  // Both Save commands reached the chooser. Once the name was set, Exit raised no question, since
  // the second save had taken up the edit.
  ASSERT_EQ(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[0].kind, drv::PromptFileSave);
  EXPECT_EQ(drv::prompts()[0].filter, "PxStudio Input File|*.pxt;*.qzf|");
}

TEST_F(ViewerCommands, CloseAsksAndCancelKeepsTheScene) {
  // Close without a file name asks nothing.
  drv::user_step([&] { drv::select_menu(40006); });
  drv::user_step([&] { exit_program(); });
  run_program({});
  EXPECT_TRUE(drv::prompts().empty()) << "no question without a file name";

  const std::string file = scene_file(scene_text);
  // The first Close below gets Cancel and the second No. The edit between them is needed, because
  // Close on an unchanged scene asks nothing.
  drv::answer_button("Save", 3);  // Cancel
  drv::answer_button("Save", 2);  // No
  drv::user_step([&] { drv::select_menu(40106); });  // an edit: the atoms hidden
  drv::user_step([&] { drv::select_menu(40006); });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().atoms.size(), 5u) << "Cancel keeps the scene";
    drv::select_menu(40006);
  });
  // Close without saving empties the atoms, bonds and magnetic atoms and sets group and box back
  // to their defaults. What it leaves in place is checked as well, so that a fuller clearing would
  // be noticed.
  drv::user_step([&] {
    const vw::Scene_Model& s = vw::scene();
    EXPECT_TRUE(s.atoms.empty());
    EXPECT_TRUE(vw::structure().bonds.empty());
    EXPECT_TRUE(vw::structure().magnetic_atoms.empty());
    EXPECT_EQ(s.group->HM_Symbol, "P 1");
    EXPECT_EQ(*s.box, vw::Default_Box_Limits);
    ASSERT_TRUE(s.cell.has_value());
    EXPECT_EQ(s.cell->a, 4.59f) << "the cell stays";
    EXPECT_EQ(vw::structure().polyhedra.size(), 1u) << "so do the polyhedra";
    EXPECT_EQ(vw::run_state().scene_file_name, file) << "and the name";
    // Saves the emptied scene under the name that was kept, so the file read at the end shows what
    // Close left behind.
    drv::select_menu(40004);
  });
  drv::user_step([&] { exit_program(); });
  run_program({file});
  // The two questions belong to the two Close commands. Exit adds no third, since the save before
  // it left no open edit.
  ASSERT_EQ(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[0].message, "Do you want to save the changes ?");
  EXPECT_EQ(drv::prompts()[0].default_button, 1) << "Yes is the default";
  const std::string saved = tool_tests::file_text(file);
  EXPECT_TRUE(has_line(saved, "CELL     4.5900"));
  EXPECT_TRUE(has_line(saved, "SPACEG P 1 "));
  EXPECT_FALSE(has_line(saved, "ATOM"));
  EXPECT_FALSE(has_line(saved, "BOND"));
  EXPECT_FALSE(has_line(saved, "MATOM"));
  EXPECT_TRUE(has_line(saved, "POLY Ti1"));
}

TEST_F(ViewerCommands, CloseWithYesSavesFirstAndAFailedSaveKeepsTheScene) {
  const std::string file = scene_file(scene_text);
  // The last argument makes an answer stand for repeated prompts: Save is asked at both Close
  // commands and gets Yes each time.
  drv::answer_button("Save", 1, true);
  drv::answer_button("Error Message", 1, true);
  drv::user_step([&] { drv::select_menu(40106); });  // an edit: the atoms hidden
  drv::user_step([&] { drv::select_menu(40121); });  // the editor holds the file: the save is refused
  // The answer is Yes, but the editor still holds the file, so the save fails. Close must then
  // stop before it empties the scene, or the edit would be lost.
  drv::user_step([&] { drv::select_menu(40006); });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().atoms.size(), 5u) << "the refused save keeps the scene";
    EXPECT_TRUE(vw::scene().save_error);
    drv::request_close(vw::run_state().editor_window);
  });
  drv::user_step([&] {
    EXPECT_FALSE(vw::run_state().editing_flag);
    // The file is overwritten with other text, so the ATOM line found at the end can have come
    // from the save of this second Close and from nothing before it.
    tool_tests::write_file(file, "old");
    drv::select_menu(40006);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::scene().atoms.empty());
    EXPECT_FALSE(vw::scene().save_error);
    exit_program();
  });
  run_program({file});
  EXPECT_TRUE(has_line(tool_tests::file_text(file), "ATOM Ti1")) << "saved before it was emptied";
}

// Every way out of a scene, as the user takes it: Exit, the main window's
// close box and Close, after the lattice parameters were set in their
// dialog (a = b = c = 6.5, Enter, the dialog closed) or without an edit.
// An edit is asked about ("Do you want to save the changes ?"): Yes saves
// and goes, No goes without saving, Cancel stays; without an edit nothing
// is asked. Turning the view is no edit.
TEST_F(ViewerCommands, EveryWayOutAsksOnlyWhenTheSceneChanged) {
  // Exit and the close box end the program, while Close leaves it running with an emptied scene.
  // This is why the steps after the way out differ below.
  enum Way { exit_menu, close_box, close_menu };
  struct Case {
    const char* what;
    Way way;
    bool edit;
    int answer;  // 1 Yes, 2 No, 3 Cancel; 0 none asked for
    // These are the expected results: whether the question came, whether the file holds the new
    // cell, and whether the scene was left.
    bool asked, saved, left;
  };
  const Case cases[] = {
      {"Exit without an edit", exit_menu, false, 0, false, false, true},
      {"Exit after an edit, Yes", exit_menu, true, 1, true, true, true},
      {"Exit after an edit, No", exit_menu, true, 2, true, false, true},
      {"Exit after an edit, Cancel", exit_menu, true, 3, true, false, false},
      {"the close box without an edit", close_box, false, 0, false, false, true},
      {"the close box after an edit, Yes", close_box, true, 1, true, true, true},
      {"the close box after an edit, Cancel", close_box, true, 3, true, false, false},
      {"Close without an edit", close_menu, false, 0, false, false, true},
      {"Close after an edit, No", close_menu, true, 2, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is a program run of its own. Restarting the driver and resetting the viewer keep
    // the prompts, answers and scene of one case out of the next, and the scene file is written
    // anew because a case with Yes changes it.
    drv::stop();
    drv::start();
    vw::Reset_Viewer_State();
    const std::string file = scene_file(scene_text);
    const std::string original = tool_tests::file_text(file);
    if (c.answer != 0) drv::answer_button("Save", c.answer);
    // Stays true unless a later step proves otherwise. After Cancel that step can run because the
    // program is still going; had the program ended, the step would be skipped and the value would
    // stay true.
    bool left = true;
    // All cases turn the view by a drag of 40 pixels and open the cell dialog. The cases without
    // an edit thereby show that neither of these counts as a change.
    drv::user_step([&] {
      const auto size = drv::field_size(vw::View_Panel, vw::View_Field);
      drv::mouse_in_field(gk::MouseButDown, vw::View_Panel, vw::View_Field, gk::LeftButton, size[0] / 2, size[1] / 2);
      drv::mouse_in_field(gk::MouseMove, vw::View_Panel, vw::View_Field, 0, size[0] / 2 + 40, size[1] / 2,
                          gk::StateLeft);
      drv::mouse_in_field(gk::MouseButUp, vw::View_Panel, vw::View_Field, gk::LeftButton, size[0] / 2 + 40,
                          size[1] / 2);
      drv::select_menu(40021);
    });
    if (c.edit) {
      // The three fields take a, b and c. The typed values are applied by the OK button in the
      // following step, and the dialog remains open after it.
      drv::user_step([&] {
        for (int field : {1029, 1031, 1033}) drv::type_into(vw::Cell_Dialog, field, "6.5");
      });
      drv::user_step([&] { drv::push_button(vw::Cell_Dialog, gk::IdOk); });
    }
    // Cancel closes the dialog here. It does not take back the cell applied before, as the
    // expected 6.5 in the file and in the scene shows.
    drv::user_step([&] { drv::push_button(vw::Cell_Dialog, gk::IdCancel); });
    drv::user_step([&] {
      if (c.way == exit_menu) drv::select_menu(vw::Exit_Command);
      if (c.way == close_box) drv::request_close(0);
      if (c.way == close_menu) drv::select_menu(40006);
    });
    if (c.way == close_menu) {
      // Close does not end the run, so the result is read from the emptied atoms and Exit follows.
      // That Exit asks nothing more: after a Close answered with No, one question is expected in
      // total.
      drv::user_step([&] {
        left = vw::scene().atoms.empty();
        drv::select_menu(vw::Exit_Command);
      });
    } else if (!c.left) {
      drv::user_step([&] {
        left = false;
        EXPECT_TRUE(vw::run_state().running) << "Cancel stays";
        EXPECT_EQ(vw::scene().cell->a, 6.5f) << "with the edit";
        // Cancel used up the first answer, and the edit is still open, so the final Exit asks
        // again. No lets the run end without touching the file.
        drv::answer_button("Save", 2);
        drv::select_menu(vw::Exit_Command);
      });
    }
    run_program({file});
    std::size_t questions = 0;
    for (const auto& p : drv::prompts())
      if (p.title == "Save" && p.message == "Do you want to save the changes ?") ++questions;
    // A case that stays has two questions, the cancelled one and that of the closing Exit. The
    // other cases with an edit have one, and those without have none.
    EXPECT_EQ(questions, c.asked ? (c.left ? 1u : 2u) : 0u);
    EXPECT_EQ(left, c.left);
    const std::string text = tool_tests::file_text(file);
    EXPECT_EQ(has_line(text, "CELL     6.5000"), c.saved) << text;
    if (!c.saved) {
      // Without a save the file must be equal character for character, not just lack the new cell.
      EXPECT_EQ(text, original);
    }
  }
}

TEST_F(ViewerCommands, TheEditorWindowHoldsTheFileAndBlocksSaving) {
  const std::string file = scene_file(scene_text);
  // One standing answer is enough for the refused save. Without an answer the message box would be
  // left waiting for the user.
  drv::answer_button("Error Message", 1, true);
  // Filled in by a later step and used by the ones after it, so it has to live outside the
  // lambdas.
  int editor = 0;
  drv::user_step([&] { drv::select_menu(40121); });
  drv::user_step([&] {
    editor = vw::run_state().editor_window;
    ASSERT_NE(editor, 0);
    EXPECT_EQ(drv::window_title(editor), "Edition of file: " + file);
    EXPECT_EQ(drv::editor_text(editor), scene_text);
    EXPECT_TRUE(vw::run_state().editing_flag);
    drv::select_menu(40121);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().editor_window, editor) << "a second Edit opens nothing";
    EXPECT_FALSE(drv::window_open(editor + 1));
    // The editor still holds the file, so this Save must be refused. The following step checks
    // that the file is unchanged before it closes the editor.
    drv::select_menu(40004);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::scene().save_error);
    EXPECT_EQ(vw::scene().save_status, " The file is being edited! Please close the file before saving!");
    EXPECT_EQ(tool_tests::file_text(file), scene_text) << "nothing written";
    drv::request_close(editor);
  });
  drv::user_step([&] {
    EXPECT_FALSE(vw::run_state().editing_flag);
    // The flag fell with the editor window, so the same command now goes through.
    drv::select_menu(40004);
  });
  drv::user_step([&] {
    EXPECT_FALSE(vw::scene().save_error) << "a good save lowers the flag";
    // The scene text has no BKG line, so finding one proves that the writer produced the file.
    EXPECT_TRUE(has_line(tool_tests::file_text(file), "BKG  0.900"));
    drv::select_menu(40121);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::run_state().editing_flag) << "the editor opens again";
    exit_program();
  });
  run_program({file});
  // The refused save gave the one message. Neither the second Edit nor Exit with the editor open
  // raised a prompt.
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message, " The file is being edited! Please close the file before saving!");
}

TEST_F(ViewerCommands, ReloadKeepsTheOrientationAndADamagedFileKeepsTheScene) {
  const std::string file = scene_file(scene_text);
  drv::answer_button("Error Message", 1, true);
  drv::user_step([&] {
    // This is half a turn about x, with the scalar part first. It differs both from the unrotated
    // view and from the quarter turn about z in the new file, so a Reload that took over either
    // would be caught.
    vw::view().view_quaternion = {0.0f, 1.0f, 0.0f, 0.0f};
    tool_tests::write_file(file, "CELL 5 5 5 90 90 90\nROTAX 90 0 0 1\nATOM Fe1 Fe 0 0 0\n");
    drv::select_menu(40118);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().atoms.size(), 1u);
    EXPECT_EQ(vw::view().view_quaternion, (vw::Quaternion{0.0f, 1.0f, 0.0f, 0.0f})) << "Reload keeps the orientation";
    EXPECT_TRUE(drv::prompts().empty());
    // Damaged: a zero byte, then a folder in the file's place, then no file.
    tool_tests::write_file(file, std::string("CELL 6 6 6 90 90 90\nATOM Co1 Co 0 0 0\n\0\0\x01junk\n", 43));
    // By now the file has two good lines of 20 and 18 characters and zero bytes on the third. Its
    // text was built with an explicit length, because a literal alone would end at the first zero.
    // The good lines must not be taken over either.
    drv::select_menu(40118);
  });
  // Holds the state of the good reload. The damaged text has a cell of 6 and an atom Co1, so a
  // reader that changed the scene before it had checked the whole file would fail here.
  auto unchanged = [] {
    EXPECT_EQ(vw::scene().atoms.size(), 1u);
    EXPECT_EQ(vw::scene().atoms[0].label, "Fe1       ");
    EXPECT_EQ(vw::scene().cell->a, 5.0f);
    EXPECT_EQ(vw::scene().group->HM_Symbol, "P 1");
  };
  drv::user_step([&] {
    unchanged();
    // The file has to go first, since a folder cannot be created under a name that is taken.
    fs::remove(file);
    fs::create_directory(file);
    drv::select_menu(40118);
  });
  drv::user_step([&] {
    unchanged();
    // The folder is empty, so a plain remove is enough; after it the name leads to nothing.
    fs::remove(file);
    drv::select_menu(40118);
  });
  drv::user_step([&] {
    unchanged();
    exit_program();
  });
  run_program({file});
  // Each refused Reload gives one message with its own reason. The good Reload before them gave
  // none.
  ASSERT_EQ(drv::prompts().size(), 3u);
  EXPECT_EQ(drv::prompts()[0].message, " The scene file " + file + " cannot be read: line 3 holds a zero byte, it is no text");
  EXPECT_EQ(drv::prompts()[1].message, " The scene file " + file + " cannot be read: it is a folder");
  EXPECT_EQ(drv::prompts()[2].message, " The scene file " + file + " cannot be read: it cannot be opened");
}

TEST_F(ViewerCommands, OpenReadsTheChosenFileWithItsView) {
  const std::string first = scene_file("ATOM Fe1 Fe 0 0 0\n", "first.pxt");
  const std::string second = scene_file("CELL 4 4 4 90 90 90\nROTAX 90 0 0 1\nATOM O1 O 0 0 0\nATOM O2 O 0.5 0 0\n",
                                        "second.pxt");
  // The first chooser returns the second file, and the next one is cancelled although it is opened
  // by another command, 40117.
  drv::answer_file("Open PxStudio files", second);
  drv::answer_button("Open PxStudio files", gk::CommonCancel);
  drv::user_step([&] { drv::select_menu(40003); });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().scene_file_name, second);
    EXPECT_EQ(vw::scene().atoms.size(), 2u);
    // A turn of 90 degrees about z has the z component sin 45, about 0.7071. The window draws from
    // the rotation matrix, so that has to follow the quaternion.
    EXPECT_NEAR(vw::view().view_quaternion[3], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(vw::view().rotation_matrix[1], 1.0f, 1e-5f) << "the rotation matrix follows";
    EXPECT_EQ(drv::field_text(vw::View_Panel, vw::File_Field), second);
    drv::select_menu(40117);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().scene_file_name, second) << "a cancelled chooser changes nothing";
    exit_program();
  });
  run_program({first});
  ASSERT_EQ(drv::prompts().size(), 2u);
  EXPECT_EQ(drv::prompts()[0].filter, "PxStudio Input File (*.pxt or *.qzf))|*.pxt;*.qzf|");
}

// Open over an applied edit asks first, as Exit and Close do: Yes saves the
// scene and opens, No opens without saving, Cancel and Escape keep the
// scene with its edit. A chooser cancelled and a file refused keep the scene
// and its edit, which Exit still asks about.
TEST_F(ViewerCommands, OpenAfterAnEditAsksFirstAndARefusedFileKeepsTheEdit) {
  // The chosen file and the answer to the question vary independently, so the table can pair a
  // refused file with No and a cancelled chooser with no question.
  enum Chosen { second_scene, damaged_scene, cancelled };
  struct Case {
    const char* what;
    bool edit;
    int answer;  // 1 Yes, 2 No, 3 Cancel, 4 Escape; 0 none
    Chosen chosen;
    // These are the expected results, with the question at Open kept apart from the one at Exit.
    bool asked_on_open, first_saved, opened, asked_on_exit;
  };
  // The cancelled chooser shows the order of the prompts: it raises no question, so the question
  // comes after a file is chosen. The damaged file after No shows that No does not drop the edit,
  // since Exit asks again.
  const Case cases[] = {
      {"no edit", false, 0, second_scene, false, false, true, false},
      {"an edit, Yes", true, 1, second_scene, true, true, true, false},
      {"an edit, No", true, 2, second_scene, true, false, true, false},
      {"an edit, Cancel", true, 3, second_scene, true, false, false, true},
      {"an edit, Escape", true, 4, second_scene, true, false, false, true},
      {"an edit, No, a damaged file", true, 2, damaged_scene, true, false, false, true},
      {"an edit, the chooser cancelled", true, 0, cancelled, false, false, false, true},
      {"no edit, a damaged file", false, 0, damaged_scene, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drv::stop();
    drv::start();
    vw::Reset_Viewer_State();
    const std::string first = scene_file(scene_text, "first.pxt");
    const std::string original = tool_tests::file_text(first);
    const std::string second = scene_file("CELL 4 4 4 90 90 90\nATOM O1 O 0 0 0\n", "second.pxt");
    // The last angle is a letter, so this file is refused as a whole, its good ATOM line included.
    const std::string damaged = scene_file("CELL 4 4 4 90 90 x\nATOM O1 O 0 0 0\n", "damaged.pxt");
    drv::answer_button("Error Message", 1, true);
    if (c.edit) drv::user_step([&] { drv::select_menu(40106); });  // the atoms hidden
    // The answers are given just before Open needs them. Escape has a call of its own, because it
    // closes the question without any button.
    drv::user_step([&] {
      if (c.chosen == cancelled) drv::answer_button("Open PxStudio files", gk::CommonCancel);
      else drv::answer_file("Open PxStudio files", c.chosen == second_scene ? second : damaged);
      if (c.answer == 4) drv::answer_escape("Save");
      else if (c.answer != 0) drv::answer_button("Save", c.answer);
      drv::select_menu(40003);
    });
    // Counted in the step right after Open, before Exit can add its own question. The total at the
    // end minus this number is what Exit asked.
    std::size_t asked_on_open = 0;
    drv::user_step([&] {
      for (const auto& p : drv::prompts()) asked_on_open += p.title == "Save";
      EXPECT_EQ(vw::run_state().scene_file_name, c.opened ? second : first);
      EXPECT_EQ(vw::scene().atoms.size(), c.opened ? 1u : 5u);
      if (!c.opened) {
        // Hiding the atoms was the edit, so the hidden flag tells whether the scene still carries
        // it. Without an edit the flag must be false.
        EXPECT_EQ(vw::scene().atoms[0].hidden, c.edit) << "the scene keeps its edit";
      }
      // Ready for Exit in the cases that kept the edit; where Exit asks nothing the answer is left
      // unused.
      drv::answer_button("Save", 2);
      exit_program();
    });
    run_program({first});
    std::size_t asked = 0;
    for (const auto& p : drv::prompts())
      if (p.title == "Save" && p.message == "Do you want to save the changes ?") ++asked;
    EXPECT_EQ(asked_on_open, c.asked_on_open ? 1u : 0u);
    EXPECT_EQ(asked - asked_on_open, c.asked_on_exit ? 1u : 0u);
    // The first file may change in one case alone, that of Yes. The file to be opened must stay as
    // it was in each case, so a save cannot have gone to the new name.
    EXPECT_EQ(tool_tests::file_text(first) != original, c.first_saved);
    EXPECT_EQ(tool_tests::file_text(second), "CELL 4 4 4 90 90 90\nATOM O1 O 0 0 0\n");
  }
}

// A scene opened after a scene of another kind holds what its own file
// gives and the defaults: after a magnetic scene with a cell, bonds and
// polyhedra, a file of one atom shows one atom and no cell, and is saved so.
TEST_F(ViewerCommands, ASceneOpenedAfterOneOfAnotherKindIsItsOwn) {
  // The first scene sets a cell, bonds, polyhedra and a magnetic block with LATTICE P. Each of the
  // other two files leaves out something that could be carried over from the scene before.
  const std::string first = scene_file(scene_text, "first.pxt");
  const std::string plain = scene_file("ATOM Fe1 Fe 0 0 0\n", "plain.pxt");
  const std::string magnetic = scene_file("CELL 5 5 5 90 90 90\n{\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                          "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
                                          "magnetic.pxt");
  drv::answer_file("Open PxStudio files", plain);
  drv::user_step([&] { drv::select_menu(40003); });
  // Open goes further than Close, which keeps the cell and the polyhedra: here both must be gone,
  // because the new file names neither.
  drv::user_step([&] {
    const vw::Scene_Model& s = vw::scene();
    EXPECT_EQ(s.atoms.size(), 1u);
    EXPECT_FALSE(s.cell.has_value()) << "no cell of the scene before";
    EXPECT_TRUE(vw::structure().bonds.empty());
    EXPECT_TRUE(vw::structure().polyhedra.empty());
    EXPECT_TRUE(vw::structure().magnetic_atoms.empty());
    EXPECT_EQ(s.group->HM_Symbol, "P 1");
    EXPECT_EQ(*s.box, vw::Default_Box_Limits);
    drv::select_menu(40004);  // Save
  });
  // Reads back the file that Save wrote. Something left over in memory but not shown would turn up
  // here as a line of its own.
  drv::user_step([&] {
    const std::string saved = tool_tests::file_text(plain);
    EXPECT_FALSE(has_line(saved, "CELL")) << saved;
    EXPECT_FALSE(has_line(saved, "BOND"));
    EXPECT_FALSE(has_line(saved, "POLY"));
    EXPECT_FALSE(has_line(saved, "MATOM"));
    drv::answer_file("Open PxStudio files", magnetic);
    drv::select_menu(40003);
  });
  drv::user_step([&] {
    // A magnetic block without a LATTICE line has none of the file before.
    const vw::Magnetic_Store& m = vw::Magnetic_Structure();
    // The P of the first scene must not show through. The message reads the lattice only when the
    // check fails, and that needs a lattice to be set.
    EXPECT_TRUE(!m.lattice || *m.lattice == ' ' || *m.lattice == '\0') << "lattice '" << *m.lattice << "'";
    ASSERT_TRUE(vw::scene().cell.has_value());
    EXPECT_EQ(vw::scene().cell->a, 5.0f);
    EXPECT_EQ(vw::structure().magnetic_atoms.size(), 1u);
    exit_program();
  });
  run_program({first});
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(ViewerCommands, ExportGivesA600By480PictureAndSaveStillWritesTheScene) {
  const std::string file = scene_file(scene_text);
  // The extension decides the format: the same command writes a PNG for one name and a BMP for the
  // other, although the chooser's filter offers BMP alone.
  const std::string picture = (dir / "a.png").string(), bitmap = (dir / "a.bmp").string();
  drv::answer_file("Save as Bitmap", picture);
  drv::answer_file("Save as Bitmap", bitmap);
  drv::user_step([&] { drv::select_menu(40028); });
  drv::user_step([&] { drv::select_menu(40028); });
  drv::user_step([&] {
    EXPECT_EQ(vw::run_state().scene_file_name, file);
    // The export draws at 600 by 480 in place of the view field. If that size stayed behind, the
    // window would be drawn with the wrong viewport.
    EXPECT_EQ(vw::view().viewport_width, drv::field_size(vw::View_Panel, vw::View_Field)[0])
        << "the view field is the target again";
    drv::select_menu(40004);
  });
  drv::user_step([&] { exit_program(); });
  run_program({file});
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png(picture, image, error)) << error;
  EXPECT_EQ(image.width, 600);
  EXPECT_EQ(image.height, 480);
  const std::string bmp = tool_tests::file_text(bitmap);
  ASSERT_GE(bmp.size(), 26u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // Puts four bytes together with the lowest first. The cast to unsigned char is needed because a
  // plain char may be negative and would spoil the higher bits.
  auto le32 = [&](std::size_t at) {
    return int(static_cast<unsigned char>(bmp[at])) | int(static_cast<unsigned char>(bmp[at + 1])) << 8 |
           int(static_cast<unsigned char>(bmp[at + 2])) << 16 | int(static_cast<unsigned char>(bmp[at + 3])) << 24;
  };
  EXPECT_EQ(le32(18), 600);
  // The height in a BMP header is negative when the rows run from the top, so its size alone is
  // compared.
  EXPECT_EQ(std::abs(le32(22)), 480);
  EXPECT_TRUE(has_line(tool_tests::file_text(file), "BKG  0.900")) << "Save wrote the scene file";
  EXPECT_EQ(drv::prompts().at(0).filter, "Bitmap file|*.bmp|");
}

TEST_F(ViewerCommands, TheListingOfMomentsIsShownFromAPrivateFolder) {
  const std::string file = scene_file(scene_text);
  const fs::path here = fs::current_path();
  // A file of the same name as the listing's own temp.dat is placed in the folder that becomes the
  // current one. A listing written there would overwrite it.
  tool_tests::write_file(dir / "temp.dat", "the user's own file\n");
  fs::current_path(dir.path);
  // Copied out during the run, because the folder is to be checked after the program has ended.
  std::string folder;
  drv::user_step([&] { drv::select_menu(40017); });
  drv::user_step([&] {
    const int window = vw::run_state().listing_window;
    ASSERT_NE(window, 0);
    EXPECT_EQ(drv::window_title(window), "Px-Studio Magnetic list");
    std::string expected;
    for (const auto& line : vw::Magnetic_Moment_Listing()) expected += line + "\n";
    EXPECT_EQ(drv::editor_text(window), expected);
    folder = vw::run_state().listing_folder;
    EXPECT_TRUE(fs::exists(fs::path(folder) / "temp.dat"));
    // The editor is opened beside the listing. Closing the listing in the next step must not be
    // taken for the end of the edit.
    drv::select_menu(40121);
  });
  drv::user_step([&] {
    drv::request_close(vw::run_state().listing_window);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::run_state().editing_flag) << "closing the listing leaves the editor's flag";
    exit_program();
  });
  run_program({file});
  // The current folder belongs to the whole process, so it is set back for the tests that follow.
  fs::current_path(here);
  EXPECT_EQ(tool_tests::file_text(dir / "temp.dat"), "the user's own file\n");
  EXPECT_FALSE(folder.empty());
  EXPECT_FALSE(fs::exists(folder)) << "the private folder goes at the end";
}

TEST_F(ViewerCommands, ColourPickersDivideBy256AndACancelChangesNothing) {
  const std::string file = scene_file(scene_text);
  // Answers with button 1 and one picked colour. The channels are divided by 256: 255 gives
  // 0.99609375 and 128 gives 0.5. Both are exact in a float, so the comparisons below can use
  // equality.
  const auto orange = [](const drv::Prompt_Info&) { return drv::Prompt_Reply(1, "", {gk::IRGB(255, 128, 0)}); };
  drv::answer("Background color", orange);
  drv::answer("Change cell color", orange);
  // Queued behind the orange answer for the same title, so it meets the second background picker.
  // The colour set by the first must survive it.
  drv::answer_button("Background color", gk::CommonCancel);
  drv::user_step([&] { drv::select_menu(40108); });
  drv::user_step([&] {
    EXPECT_EQ(vw::view().background_colour, (vw::Colour{255.0f / 256.0f, 128.0f / 256.0f, 0.0f, 1.0f}));
    drv::select_menu(40101);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::scene().cell->colour, (vw::Colour{255.0f / 256.0f, 128.0f / 256.0f, 0.0f, 1.0f}));
    drv::select_menu(40108);
  });
  drv::user_step([&] {
    EXPECT_EQ(vw::view().background_colour, (vw::Colour{255.0f / 256.0f, 128.0f / 256.0f, 0.0f, 1.0f}))
        << "cancelled";
    exit_program();
  });
  // Comes after the steps in the text but still before run_program, so it is in place when Exit
  // asks.
  drv::answer_button("Save", 2);  // the colours are edits: Exit asks; No
  run_program({file});
  // Three pickers, the cancelled one included, and then the question at Exit.
  ASSERT_EQ(drv::prompts().size(), 4u);
  EXPECT_EQ(drv::prompts()[3].message, "Do you want to save the changes ?");
}

TEST_F(ViewerCommands, DisplaySwitchesOfCellAxesAtomsBondsAndMoments) {
  const std::string file = scene_file(scene_text);
  // Several commands go into one step because none of them opens a window or a prompt; their
  // results are read together in the next step.
  drv::user_step([&] {
    drv::select_menu(40102);
    drv::select_menu(40107);
    drv::select_menu(40111);
    drv::select_menu(40109);
    drv::select_menu(40114);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::scene().cell->multiple);
    EXPECT_FALSE(vw::scene().cell->hidden);
    EXPECT_TRUE(vw::scene().axes->hidden);
    std::vector<bool> hidden;
    for (const auto& a : vw::scene().atoms) hidden.push_back(a.hidden);
    // The values follow the order of the scene text: Ti, O, H, D, HO.
    EXPECT_EQ(hidden, (std::vector<bool>{false, false, true, true, false})) << "H and D hidden, HO not";
    EXPECT_TRUE(vw::structure().bonds[0].hidden);
    EXPECT_TRUE(vw::structure().magnetic_atoms[0].hidden);
    // The second group turns the axes, bonds and moments back on and hides the cell and all the
    // atoms, so both directions of these switches are seen.
    drv::select_menu(40103);
    drv::select_menu(40105);
    drv::select_menu(40106);
    drv::select_menu(40112);
    drv::select_menu(40113);
  });
  drv::user_step([&] {
    EXPECT_TRUE(vw::scene().cell->hidden);
    EXPECT_FALSE(vw::scene().axes->hidden);
    for (const auto& a : vw::scene().atoms) EXPECT_TRUE(a.hidden);
    EXPECT_FALSE(vw::structure().bonds[0].hidden);
    EXPECT_FALSE(vw::structure().magnetic_atoms[0].hidden);
    drv::select_menu(40104);
    drv::select_menu(40110);
    // These commands are sent along to show that they raise no prompt and disturb nothing checked
    // below.
    for (int inert : {40002, 40115, 40018, 40020}) drv::select_menu(inert);
  });
  drv::user_step([&] {
    EXPECT_FALSE(vw::scene().cell->hidden);
    EXPECT_FALSE(vw::scene().cell->multiple);
    for (const auto& a : vw::scene().atoms) EXPECT_FALSE(a.hidden);
    exit_program();
  });
  run_program({file});
  // The hide flags are lowered again by the last step, and Exit asks nothing, although hiding the
  // atoms counts as an edit in the Close tests.
  EXPECT_TRUE(drv::prompts().empty());
}

TEST_F(ViewerCommands, ManualAndAbout) {
  // The manual is looked up below the folder named by this variable. No page is created there,
  // since the driver records the path it is asked to show.
  setenv("PRADEX", dir.path.c_str(), 1);
  drv::answer_button("About...", 1);
  drv::user_step([&] {
    drv::select_menu(40024);
    drv::select_menu(40009);
  });
  drv::user_step([&] { exit_program(); });
  run_program({});
  // The environment belongs to the process, so the variable has to go before the second run as
  // well as for later tests.
  unsetenv("PRADEX");
  ASSERT_EQ(drv::help_pages().size(), 1u);
  EXPECT_EQ(drv::help_pages()[0], (dir.path / "Html" / "px_studio.htm").string());
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].kind, drv::PromptDialog);
  EXPECT_EQ(drv::prompts()[0].dialog, vw::About_Dialog);

  // Without PRADEX the manual opens nothing.
  drv::user_step([&] { drv::select_menu(40024); });
  drv::user_step([&] { exit_program(); });
  run_program({});
  // The driver's record spans both runs: the one page is that of the first, and the second added
  // none.
  EXPECT_EQ(drv::help_pages().size(), 1u);
}

// ---- Pictures through OpenGL

// A BMP file of 24 or 32 bits a pixel as RGBA, rows from the top.
bool read_bmp(const std::string& file, gk::Rgba_Image& image) {
  // Returns false for a file that is too short, of another kind or of another depth. The image is
  // filled after these checks, so a refused file leaves it as it was.
  const std::string b = tool_tests::file_text(file);
  // The two fixed headers take 14 and 40 bytes. Checking for 54 keeps the reads of the header
  // fields below inside the string.
  if (b.size() < 54 || b.substr(0, 2) != "BM") return false;
  // Reads from the highest byte down, shifting what it has by 8 bits each time: the bytes 58 02 in
  // hexadecimal give 0x0258, which is 600.
  auto le = [&](std::size_t at, int bytes) {
    long v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const long offset = le(10, 4), width = le(18, 4), bits = le(28, 2);
  long height = le(22, 4);
  // The height is a signed number of 32 bits but was read as unsigned. 0xFFFFFE20 becomes -480,
  // which means that the rows run from the top.
  if (height > 0x7fffffff) height -= 0x100000000L;
  const bool bottom_up = height > 0;
  height = std::labs(height);
  if (bits != 24 && bits != 32) return false;
  // Rows are filled up to a multiple of four bytes. Five pixels of 24 bits take 15 bytes and
  // occupy (15 + 3) / 4 * 4 = 16; a row of 600 takes 1800 and needs no filling.
  const std::size_t row = static_cast<std::size_t>((width * bits / 8 + 3) / 4 * 4);
  if (b.size() < static_cast<std::size_t>(offset) + row * static_cast<std::size_t>(height)) return false;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Starting with 255 makes the pixels opaque. The loop writes three channels and leaves the
  // fourth alone, also for files of 32 bits.
  image.rgba.assign(static_cast<std::size_t>(width * height * 4), 255);
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      // In a file stored from the bottom, the top row of the picture is the last one: with 480
      // rows, y = 0 reads row 479.
      const std::size_t src = static_cast<std::size_t>(offset) + static_cast<std::size_t>(bottom_up ? height - 1 - y : y) * row +
                              static_cast<std::size_t>(x * bits / 8);
      const std::size_t dst = static_cast<std::size_t>((y * width + x) * 4);
      // The file stores blue, green, red, so the first and third bytes change places.
      image.rgba[dst] = static_cast<unsigned char>(b[src + 2]);
      image.rgba[dst + 1] = static_cast<unsigned char>(b[src + 1]);
      image.rgba[dst + 2] = static_cast<unsigned char>(b[src]);
    }
  return true;
}

// The largest difference of a colour channel between two pictures of one size.
int largest_difference(const gk::Rgba_Image& a, const gk::Rgba_Image& b) {
  // Each fourth byte is the alpha value and is passed over. The loop runs over the length of the
  // first picture, so the second must not be shorter.
  int worst = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

TEST_F(ViewerCommands, PictureExportedAsPngAndBmpEqualsADirectRendering) {
  const std::string file = scene_file(scene_text);
  const std::string png = (dir / "a.png").string(), bmp = (dir / "a.bmp").string();
  const std::string direct = (dir / "direct.png").string();
  drv::answer_file("Save as Bitmap", png);
  drv::answer_file("Save as Bitmap", bmp);
  // Set by the first step. Without OpenGL that step ends the program, and the test is marked as
  // skipped after the run, because a skip inside a lambda would leave just the lambda.
  bool gl = false;
  drv::user_step([&] {
    gl = gl_or_skip();
    if (!gl) return exit_program();
    drv::select_menu(40028);
    drv::select_menu(40028);
  });
  drv::user_step([&] {
    if (!gl) return;
    // Renders the same scene by a direct call, which gives the reference for the two files written
    // through the menu.
    vw::Export_Scene_Image(direct);
    exit_program();
  });
  run_program({file});
  if (!gl) GTEST_SKIP() << "no OpenGL here: " << gk::gl_context_failure();
  gk::Rgba_Image a, b, d;
  std::string error;
  ASSERT_TRUE(drv::read_png(png, a, error)) << error;
  ASSERT_TRUE(drv::read_png(direct, d, error)) << error;
  ASSERT_TRUE(read_bmp(bmp, b));
  for (const gk::Rgba_Image* image : {&a, &b, &d}) {
    EXPECT_EQ(image->width, 600);
    EXPECT_EQ(image->height, 480);
  }
  // A difference of 2 in 255 allows for rounding; anything more would mean that the menu drew
  // another picture.
  EXPECT_LE(largest_difference(a, d), 2);
  EXPECT_LE(largest_difference(b, d), 2);
  long drawn = 0;
  // The default background is 0.9, about 230 in the red channel. Pixels that differ by more than
  // 20 belong to the drawing, and over 1000 of the 288000 must do so, since two empty pictures
  // would also be equal.
  for (std::size_t i = 0; i < d.rgba.size(); i += 4) drawn += std::abs(int(d.rgba[i]) - 230) > 20;
  EXPECT_GT(drawn, 1000) << "the crystal is in the picture, not the background alone";
}

// The mean x of the brightest pixels of a picture.
double highlight_x(const gk::Rgba_Image& image) {
  // Works in two passes: the first finds the largest sum of the three channels, the second
  // averages x over the pixels that come within 6 of it. The margin takes in the whole spot and
  // not a single pixel. An empty picture gives -1.
  int best = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    best = std::max(best, int(image.rgba[i]) + image.rgba[i + 1] + image.rgba[i + 2]);
  double sum = 0.0;
  long n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * image.width + x) * 4);
      if (int(image.rgba[at]) + image.rgba[at + 1] + image.rgba[at + 2] >= best - 6) {
        sum += x;
        ++n;
      }
    }
  return n ? sum / static_cast<double>(n) : -1.0;
}

TEST_F(ViewerCommands, PictureOfTheHighlightMovedByTheLamp) {
  // One large dark sphere in the middle on a black background.
  const std::string file = scene_file("BKG 0 0 0 1\nCELL 4 4 4 90 90 90\nBOX 0.4 0.6 0.4 0.6 0.4 0.6\n"
                                      "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 0.2 0.2 0.6 1 RADIUS 2\n");
  const std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
  bool gl = false;
  drv::user_step([&] {
    gl = gl_or_skip();
    if (!gl) return exit_program();
    // Taken before the lamp dialog is touched, so this picture shows the default lamp.
    vw::Export_Scene_Image(before);
    drv::select_menu(40026);
  });
  drv::user_step([&] {
    if (!gl) return;
    // No button is pushed after the typing: the value must take effect at once, because the next
    // step already exports the picture.
    drv::type_into(vw::Lamp_Dialog, 1189, "30");
  });
  drv::user_step([&] {
    if (!gl) return;
    vw::Export_Scene_Image(after);
    exit_program();
  });
  run_program({file});
  if (!gl) GTEST_SKIP() << "no OpenGL here: " << gk::gl_context_failure();
  gk::Rgba_Image a, b;
  std::string error;
  ASSERT_TRUE(drv::read_png(before, a, error)) << error;
  ASSERT_TRUE(drv::read_png(after, b, error)) << error;
  // The picture is 600 wide, so its middle is at 300. The second picture is compared with the
  // first and not with a fixed place, as the shift depends on the shape of the sphere.
  EXPECT_NEAR(highlight_x(a), 300.0, 15.0) << "the lamp on the axis of view lights the middle";
  EXPECT_GT(highlight_x(b), highlight_x(a) + 30.0) << "a lamp from the right moves the highlight right";
}

}  // namespace

namespace {

// The picture of the scene as it is shown now (600 x 480).
gk::Rgba_Image exported(const std::string& file) {
  // Writes the picture through a file and reads it back. The read is checked with EXPECT, because
  // ASSERT cannot be used in a function that returns a value; a failed read gives back an image
  // the later comparisons would reject or misread.
  vw::Export_Scene_Image(file);
  gk::Rgba_Image image;
  std::string error;
  EXPECT_TRUE(drv::read_png(file, image, error)) << error;
  return image;
}

bool view_matrix_follows_the_quaternion() {
  // Exact equality is wanted: the matrix must be the one computed from the present quaternion, not
  // one close to it.
  return vw::view().rotation_matrix == vw::Quaternion_To_Matrix(vw::view().view_quaternion);
}

}  // namespace

// The view the file sets (named on the command line or opened) and the view
// the mouse turns are what the window draws and what Export Graphics writes;
// the export leaves the window as it was.
TEST_F(ViewerCommands, PictureOfTheViewTheFileAndTheMouseSetIsWhatTheWindowShowsAndExports) {
  const std::string file = scene_file(
      "CELL 4 4 4 90 90 90\nSPACEG P 1\nBOX -0.1 1.1 -0.1 1.1 -0.1 1.1\nROTAX 90 0 0 1\n"
      "ATOM Fe1 Fe 0.9 0.5 0.5 RADIUS 0.6\n");
  // The same scene without the ROTAX line. The atom sits off the middle at x = 0.9, so a quarter
  // turn about z moves it visibly.
  const std::string plain = scene_file("CELL 4 4 4 90 90 90\nSPACEG P 1\nBOX -0.1 1.1 -0.1 1.1 -0.1 1.1\n"
                                       "ATOM Fe1 Fe 0.9 0.5 0.5 RADIUS 0.6\n", "plain.pxt");
  drv::answer_file("Open PxStudio files", file);
  drv::answer_file("Save as Bitmap", (dir / "menu.png").string());
  bool gl = false;
  // Each step stores its pictures here, and they are compared after the run, when the whole series
  // exists.
  gk::Rgba_Image from_command_line, opened, unrotated, turned, turned_again, from_menu;
  vw::Quaternion after_drag{};
  drv::user_step([&] {
    gl = gl_or_skip();
    EXPECT_NEAR(vw::view().view_quaternion[3], std::sqrt(0.5f), 1e-5) << "the file's ROTAX";
    EXPECT_TRUE(view_matrix_follows_the_quaternion()) << "the window draws the file's view";
    if (!gl) return exit_program();
    from_command_line = exported((dir / "command_line.png").string());
    // Checked again after the export, which draws the scene itself and could leave another matrix
    // behind.
    EXPECT_TRUE(view_matrix_follows_the_quaternion()) << "the export leaves the view";
    drv::select_menu(40003);
  });
  drv::user_step([&] {
    if (!gl) return;
    opened = exported((dir / "opened.png").string());
    vw::Open_Scene_File(plain);
    // The file is opened by a direct call and not through the menu, so the test brings the matrix
    // into line with the new quaternion before it draws.
    vw::Rebuild_Rotation_Matrix();
    unrotated = exported((dir / "unrotated.png").string());
    vw::Open_Scene_File(file);
    vw::Rebuild_Rotation_Matrix();
    const auto size = drv::field_size(vw::View_Panel, vw::View_Field);
    drv::mouse_in_field(gk::MouseButDown, vw::View_Panel, vw::View_Field, gk::LeftButton, size[0] / 2, size[1] / 2);
    // Moves 60 pixels to the right and 30 down with the left button held, starting from the file's
    // rotated view, which was loaded again just before.
    drv::mouse_in_field(gk::MouseMove, vw::View_Panel, vw::View_Field, 0, size[0] / 2 + 60, size[1] / 2 + 30,
                        gk::StateLeft);
    drv::mouse_in_field(gk::MouseButUp, vw::View_Panel, vw::View_Field, gk::LeftButton, size[0] / 2 + 60,
                        size[1] / 2 + 30);
  });
  drv::user_step([&] {
    if (!gl) return;
    after_drag = vw::view().view_quaternion;
    turned = exported((dir / "turned.png").string());
    EXPECT_EQ(vw::view().view_quaternion, after_drag);
    EXPECT_TRUE(view_matrix_follows_the_quaternion()) << "no snap back to the unrotated view";
    // A second export without any action between shows whether the first one disturbed the view.
    turned_again = exported((dir / "turned_again.png").string());
    drv::select_menu(40028);
  });
  drv::user_step([&] {
    if (!gl) return;
    // Drawn after the export through the menu, so it shows what that command left in the window.
    from_menu = exported((dir / "after_menu.png").string());
    exit_program();
  });
  run_program({file});
  if (!gl) GTEST_SKIP() << "no OpenGL here: " << gk::gl_context_failure();
  EXPECT_LE(largest_difference(from_command_line, opened), 2) << "the command line draws what Open draws";
  // The limits work in pairs: at most 2 counts as the same picture, more than 100 as a different
  // one. This line gives the equalities their meaning, as they would also hold if ROTAX had no
  // effect.
  EXPECT_GT(largest_difference(from_command_line, unrotated), 100) << "ROTAX turns the picture";
  EXPECT_GT(largest_difference(turned, from_command_line), 100) << "the mouse turns it further";
  EXPECT_LE(largest_difference(turned, turned_again), 2) << "an export changes nothing";
  gk::Rgba_Image written;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "menu.png").string(), written, error)) << error;
  EXPECT_LE(largest_difference(turned, written), 2) << "Export Graphics writes the view the window shows";
  EXPECT_LE(largest_difference(turned, from_menu), 2) << "and leaves the window showing it";
}
