// A job of the editor begins from its own file and ends keeping the user's
// model, through the window as a user drives it: imports refused or
// cancelled (the chooser, the template's Cancel and Escape), a file that
// fails to open, the question before an edited model is replaced (Open,
// New, the template's OK), a job opened after another of a different kind,
// the data file of a control file looked for beside it, the species of CIF
// atoms without a type symbol, the neutron template's beam, and a deletion
// in the Constraints dialog that the model's constraints undo.
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

#include "editor_test_support.h"
#include "morvet_constraints.h"
#include "morvet_dialogs.h"
#include "morvet_imports.h"
#include "morvet_templates.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_gui_test_views.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

constexpr int tpl = ed::template_dialog;
constexpr int general = ed::general_dialog;
constexpr int title_field = 1023;

void exit_program() { drv::select_menu(ed::cmd_exit); }

// The user's edit of the open model: a title typed into the General dialog.
void edit_title(const std::string& title) {
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_general); });
  drv::user_step([title] {
    drv::type_into(general, title_field, title);
    drv::push_button(general, 1);
  });
}

std::string cif_of(const std::string& symmetry, const std::string& atoms, const std::string& title = "A test") {
  return "data_t\n_publ_section_title '" + title +
         "'\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
         "_cell_angle_gamma 90\n" +
         symmetry +
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n_atom_site_occupancy\n" +
         atoms;
}

const std::string cubic_atoms = "Ti1 Ti 0 0 0 0.5 1\nO1 O 0.5 0.5 0 0.7 1\n";

class EditorJobs : public Editor_Test {
 protected:
  // The jobs the tests take up one after another: the three example control
  // files (time of flight, neutrons of one wavelength, X-ray Bragg-Brentano),
  // the two-phase x.pcr and a cubic CIF, s.cif.
  void write_jobs_of_other_kinds() const {
    const fs::path examples = fs::path(EDITOR_SOURCE_DIR) / ".." / "engine" / "console" / "examples";
    for (const char* name : {"time_of_flight.pcr", "neutron_constant_wavelength.pcr", "xray_bragg_brentano.pcr"})
      fs::copy_file(examples / name, dir / name);
    control_file(two_phase_text);
    tool_tests::write_file(dir / "s.cif",
                           cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", cubic_atoms, "Second job"));
  }
};

// The names of the boxes shown so far with that title.
std::vector<std::string> boxes(const std::string& title) {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.title == title) out.push_back(p.message);
  return out;
}

// Every import that reads no structure (a chooser cancelled, a file
// refused: a lattice without a letter, no symmetry at all, a symbol no
// group has, an atom of no element) opens no template and leaves the open
// model, with its unsaved edit, and its file as they were: Save writes the
// model the user edited, under its own name. The same for the template's
// own Cif button, whose dialog keeps showing what it showed.
TEST_F(EditorJobs, AnImportThatReadsNothingLeavesTheModelAndItsFile) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  fs::create_directories(dir / "cifs");
  struct Case {
    const char* what;
    std::string text;  // empty: the chooser is cancelled
    const char* said;  // a part of the error box
  };
  const Case cases[] = {
      {"a chooser cancelled", "", ""},
      {"a lattice without a letter",
       cif_of("_symmetry_space_group_name_H-M ?\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nx+1/3,y,z\nx+2/3,y,z\n",
              cubic_atoms),
       "nothing was imported"},
      {"no symmetry", cif_of("", cubic_atoms), "no.cif"},
      {"a symbol no group has", cif_of("_symmetry_space_group_name_H-M 'P 7 q'\n", cubic_atoms), "no.cif"},
      {"an atom of no element", cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", "Q1 . 0 0 0 0.5 1\n"),
       "the atom Q1 is of no element"},
  };
  for (const Case& c : cases) {
    for (const bool from_template : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (from_template ? ", the template's Cif button" : ", CIF -> PCR"));
      tool_tests::write_file(dir / "x.pcr", original);
      drv::start();
      ed::Reset_Editor_State();
      if (!c.text.empty()) tool_tests::write_file(dir / "cifs" / "no.cif", c.text);
      drv::answer_button("Error Message", 1, true);
      edit_title("Edited before the import");
      std::string before;
      drv::user_step([&] {
        before = rendered_model();
        if (c.text.empty())
          drv::answer_button("Pradex Editor Files", 2);
        else
          drv::answer_file("Pradex Editor Files", (dir / "cifs" / "no.cif").string());
        if (from_template) {
          drv::select_menu(ed::cmd_template);
        } else {
          drv::select_menu(ed::cmd_cif_import);
        }
      });
      if (from_template) {
        drv::user_step([] { drv::push_button(tpl, 1452); });
        drv::user_step([] {
          EXPECT_TRUE(drv::dialog_shown(tpl)) << "the template stays";
          EXPECT_EQ(drv::grid_size(ed::template_atoms_page, 1374)[0], 0) << "and shows no structure";
          drv::push_button(tpl, 2);
        });
      }
      drv::user_step([&] {
        EXPECT_FALSE(drv::dialog_shown(tpl)) << "no template opens";
        EXPECT_EQ(rendered_model(), before) << "the model as it was";
        EXPECT_EQ(ed::Editor.Pcr_File_Stem, "x");
        EXPECT_EQ(drv::status_text(1), "x");
        EXPECT_EQ(fs::current_path(), fs::canonical(dir.path)) << "the working directory stays";
        drv::press_accelerator(gk::MainWindow, "Ctrl+S");
      });
      drv::user_step(exit_program);
      run_program({"x"});
      const std::vector<std::string> errors = boxes("Error Message");
      if (*c.said == '\0') {
        EXPECT_TRUE(errors.empty());
      } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
      }
      EXPECT_TRUE(boxes("Save").empty()) << "saved: Exit has nothing to ask";
      EXPECT_EQ(rendering_of("x"), [&] {
        std::string expected = original;
        expected.replace(0, expected.find('\n'), "COMM Edited before the import");
        return expected;
      }()) << "the file holds the model the user edited";
      EXPECT_FALSE(fs::exists(dir / "cifs" / "no.pcr"));
    }
  }
}

// A structure read and shown in the template is taken only by OK: Cancel
// and Escape (the close box answers as they do) after the warning on an
// atom a hair off its element leave the stem, the status bar, the model
// with its edit and its file as they were; OK takes the structure.
TEST_F(EditorJobs, ACancelledTemplateChangesNothing) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  tool_tests::write_file(dir / "hair.cif",
                         cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", "Ti1 Ti 0 0 0 0.5 1\nO1 O 0.5 0.5 0.001 0.7 1\n",
                                "Perovskite hair"));
  struct Way {
    const char* what;
    std::function<void()> leave;
    bool taken;
  };
  const Way ways[] = {{"Cancel", [] { drv::push_button(tpl, 2); }, false},
                      {"Escape", [] { drv::dialog_key(tpl, drv::KeyEscape); }, false},
                      {"OK", [] { drv::push_button(tpl, 1); }, true}};
  for (const Way& w : ways) {
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(std::string(w.what) + (edited ? " with an unsaved edit" : ""));
      tool_tests::write_file(dir / "x.pcr", original);
      drv::start();
      ed::Reset_Editor_State();
      if (edited) edit_title("Edited before the import");
      std::string before;
      drv::user_step([&] {
        before = rendered_model();
        drv::answer_button("Warning Message", 1);
        drv::answer_file("Pradex Editor Files", (dir / "hair.cif").string());
        drv::select_menu(ed::cmd_cif_import);
      });
      drv::user_step([&] {
        ASSERT_TRUE(drv::dialog_shown(tpl));
        EXPECT_EQ(drv::field_text(ed::template_cell_page, 1373), "P m -3 m") << "the structure read is shown";
        EXPECT_EQ(drv::grid_size(ed::template_atoms_page, 1374)[0], 2);
        EXPECT_EQ(rendered_model(), before) << "and not yet taken";
        // The question on the open model's edit, when OK replaces it: No.
        if (edited && w.taken) drv::answer_button("Save", 2);
        w.leave();
      });
      drv::user_step([&] {
        EXPECT_FALSE(drv::dialog_shown(tpl));
        if (w.taken) {
          EXPECT_EQ(ed::Editor.Pcr_File_Stem, (dir / "hair").string());
          EXPECT_EQ(en::Pcr_Title, "COMM Perovskite hair");
          return;
        }
        EXPECT_EQ(rendered_model(), before);
        EXPECT_EQ(ed::Editor.Pcr_File_Stem, "x");
        EXPECT_EQ(drv::status_text(1), "x");
      });
      if (!w.taken) {
        drv::user_step([] { drv::select_menu(ed::cmd_save); });
        drv::user_step([] { EXPECT_TRUE(boxes("Pradex Files (PCR)").empty()) << "no chooser: x.pcr is saved"; });
      }
      drv::answer_button("Save", 2);  // Exit after an OK: the import is not saved
      drv::user_step(exit_program);
      run_program({"x"});
      EXPECT_EQ(boxes("Warning Message").size(), 1u);
      EXPECT_FALSE(fs::exists(dir / "hair.pcr"));
      if (w.taken) {
        EXPECT_EQ(boxes("Save").size(), edited ? 2u : 1u) << "the edit of x, then the import, asked about";
        EXPECT_EQ(read("x.pcr"), original);
      } else {
        EXPECT_TRUE(boxes("Save").empty());
        EXPECT_EQ(en::Pcr_Title, edited ? "COMM Edited before the import" : "COMM Two phases for the editor");
        if (!edited) {
          EXPECT_EQ(read("x.pcr"), original);
        }
        EXPECT_NE(read("x.pcr").find("Cu"), std::string::npos) << "x.pcr holds x's phases";
      }
    }
  }
}

// An OK of the template whose resolution file does not read keeps the
// dialog open and gives back the model it had begun to replace: the open
// file with its edit, or a new model of no pattern (one its own control-file
// text would not read back); Cancel then leaves it so.
TEST_F(EditorJobs, ATemplateOkRefusedForItsResolutionFileGivesTheModelBack) {
  control_file(two_phase_text);
  tool_tests::write_file(dir / "bad.irf", "A damaged file ireso 1\nWAVE  1.54 x.yz 0.5\nUVW 0.1 0.2\n");
  for (const bool from_new : {false, true}) {
    SCOPED_TRACE(from_new ? "a new model" : "x.pcr, edited");
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button("Error Message", 1);
    drv::answer_button("Save", 2, true);
    if (from_new)
      drv::user_step([] { drv::select_menu(ed::cmd_new); });
    else
      edit_title("Edited before the template");
    std::string before;
    std::string stem;
    drv::user_step([&] {
      before = rendered_model();
      stem = ed::Editor.Pcr_File_Stem;
      drv::select_menu(ed::cmd_template);
    });
    drv::user_step([] { drv::click_check(tpl, 1450); });  // IRF File
    drv::user_step([&] {
      drv::type_into(tpl, 1370, (dir / "bad.irf").string());
      drv::push_button(tpl, 1);
    });
    drv::user_step([&] {
      EXPECT_TRUE(drv::dialog_shown(tpl)) << "the dialog stays open";
      EXPECT_EQ(rendered_model(), before) << "the model it began to replace, back";
      EXPECT_EQ(ed::Editor.Pcr_File_Stem, stem);
      drv::push_button(tpl, 2);
    });
    drv::user_step([&] {
      EXPECT_EQ(rendered_model(), before);
      EXPECT_EQ(drv::status_text(3), from_new ? "Phases: 0" : "Phases: 2");
      exit_program();
    });
    run_program(from_new ? std::vector<std::string>{} : std::vector<std::string>{"x"});
    const std::vector<std::string> errors = boxes("Error Message");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad.irf"), std::string::npos) << errors[0];
  }
}

// A file that fails to open (a record that does not read, a file cut
// short, a reader's stop on its group, a data file that is not there) is
// said naming it, and the open model with its unsaved edit, its stem and
// its file stay: the buttons stay on, Exit asks about the edit.
TEST_F(EditorJobs, AnOpenThatFailsKeepsTheOpenModel) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  std::string bad_record = original;
  bad_record.replace(bad_record.find(" 20  0.10"), 9, " 2x  0.10");
  fs::create_directories(dir / "other");
  // A calculation of the multi-pattern layout whose pattern reads a data
  // file that is not beside it.
  tool_tests::write_file(dir / "other" / "s.cif", cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", cubic_atoms));
  ed::Editor.Pcr_File_Stem = (dir / "other" / "s").string();
  ASSERT_TRUE(ed::Import_Cif_File());
  en::Pattern_Slot(1).Job = 0;
  tlvr::at1(en::Data_Codes, 1) = "absent";
  tlvr::at1(en::Data_Extensions, 1) = ".dat";
  std::string why_not;
  const std::string no_data = ed::Render_Pcr_Model(why_not);
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const Case cases[] = {{"record", bad_record, "record.pcr"},
                        {"cut", original.substr(0, original.size() / 2), "cut.pcr"},
                        {"stop", bad_group_text, " when checking space group"},
                        {"nodata", no_data, "The data file: absent.dat does not exist!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool_tests::write_file(dir / "x.pcr", original);
    tool_tests::write_file(dir / "other" / (std::string(c.name) + ".pcr"), c.text);
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button("Error Message", 1);
    edit_title("Kept through a failed open");
    std::string before;
    drv::user_step([&] {
      before = rendered_model();
      drv::answer_button("Save", 2);  // the question before the edit is given up: No
      drv::answer_file("Pradex Files (PCR)", (dir / "other" / (std::string(c.name) + ".pcr")).string());
      drv::select_menu(ed::cmd_open);
    });
    drv::user_step([&] {
      EXPECT_EQ(rendered_model(), before) << "the open model, its edit with it";
      EXPECT_EQ(ed::Editor.Pcr_File_Stem, "x");
      EXPECT_EQ(drv::status_text(1), "x");
      EXPECT_EQ(drv::status_text(3), "Phases: 2");
      EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldEnabled);
      EXPECT_EQ(drv::menu_state(ed::cmd_save, gk::ItemEnabled), 1);
      drv::answer_button("Save", 2);
      exit_program();
    });
    run_program({"x"});
    const std::vector<std::string> errors = boxes("Error Message");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("The model open in the editor is kept (x.pcr)."), std::string::npos) << errors[0];
    EXPECT_EQ(boxes("Save").size(), 2u) << "asked before the open, and at Exit: the edit was kept";
    EXPECT_EQ(read("x.pcr"), original);
    EXPECT_EQ(read("other/" + std::string(c.name) + ".pcr"), c.text);
  }
}

// Open, New and the template's OK ask before an edited model is replaced:
// Yes saves it first, No gives it up, Cancel and Escape keep it (and open
// nothing); an unedited model is replaced without a question.
TEST_F(EditorJobs, ReplacingAnEditedModelAsksFirst) {
  control_file(two_phase_text);
  const std::string original = read("x.pcr");
  fs::create_directories(dir / "d");
  std::string other = two_phase_text;
  other.replace(0, other.find('\n'), "COMM Another job");
  control_file(other, "y");
  fs::rename(dir / "y.pcr", dir / "d" / "y.pcr");
  struct Way {
    const char* what;
    std::function<void()> answer;
    bool replaced, saved;
  };
  const Way ways[] = {{"Yes", [] { drv::answer_button("Save", 1); }, true, true},
                      {"No", [] { drv::answer_button("Save", 2); }, true, false},
                      {"Cancel", [] { drv::answer_button("Save", 3); }, false, false},
                      {"Escape", [] { drv::answer_escape("Save"); }, false, false},
                      {"nothing to ask", [] {}, true, false}};
  struct Replacement {
    const char* what;
    std::function<void()> start;
    std::function<void()> finish;  // after the question, when the command goes on
    std::string stem_after;
  };
  const Replacement replacements[] = {
      {"Open",
       [&] {
         drv::answer_file("Pradex Files (PCR)", (dir / "d" / "y.pcr").string());
         drv::select_menu(ed::cmd_open);
       },
       [] {}, (dir / "d" / "y").string()},
      {"New", [] { drv::select_menu(ed::cmd_new); }, [] {}, ""},
      {"the template's OK", [] { drv::select_menu(ed::cmd_template); }, [] {}, ""},
  };
  for (const Replacement& r : replacements)
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(r.what) + ", " + w.what);
      const bool edited = std::string(w.what) != "nothing to ask";
      tool_tests::write_file(dir / "x.pcr", original);
      drv::start();
      ed::Reset_Editor_State();
      if (edited) edit_title("Edited");
      std::string before;
      drv::user_step([&] {
        before = rendered_model();
        w.answer();
        r.start();
      });
      const bool in_template = std::string(r.what) == "the template's OK";
      if (in_template) drv::user_step([] { drv::push_button(tpl, 1); });
      drv::user_step([&] {
        if (in_template && !w.replaced) {
          EXPECT_TRUE(drv::dialog_shown(tpl)) << "the dialog stays, its OK refused";
          drv::push_button(tpl, 2);
        }
      });
      drv::user_step([&] {
        if (w.replaced) {
          EXPECT_EQ(ed::Editor.Pcr_File_Stem, r.stem_after);
          EXPECT_NE(rendered_model(), before);
        } else {
          EXPECT_EQ(rendered_model(), before) << "the model and its edit stay";
          EXPECT_EQ(ed::Editor.Pcr_File_Stem, "x");
        }
        drv::answer_button("Save", 2);
        exit_program();
      });
      run_program({"x"});
      const std::vector<std::string> asked = boxes("Save");
      if (edited) {
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], "Do you want to save the changes ?");
      } else if (std::string(r.what) != "the template's OK") {
        EXPECT_TRUE(asked.empty()) << "an unedited model is replaced without a question";
      }
      if (w.saved)
        EXPECT_EQ(read("x.pcr").substr(0, 11), "COMM Edited") << "Yes saves x first";
      else
        EXPECT_EQ(read("x.pcr"), original);
    }
}

// A job opened after another of a different kind holds what its own file
// gives and the defaults for the rest, whatever came before: the model read
// by File > Open, or made by an import and its template, is the one a fresh
// editor makes of it, field for field as the writer writes them.
TEST_F(EditorJobs, AJobOpenedAfterAnotherOfADifferentKindIsItsOwn) {
  write_jobs_of_other_kinds();
  // A second job made by the window's steps: a file opened, or the CIF
  // imported as a neutron calculation.
  struct Second {
    const char* what;
    std::function<void()> steps;
  };
  const Second seconds[] = {
      {"time of flight opened",
       [&] {
         drv::answer_file("Pradex Files (PCR)", (dir / "time_of_flight.pcr").string());
         drv::user_step([] { drv::select_menu(ed::cmd_open); });
       }},
      {"constant-wavelength neutrons opened",
       [&] {
         drv::answer_file("Pradex Files (PCR)", (dir / "neutron_constant_wavelength.pcr").string());
         drv::user_step([] { drv::select_menu(ed::cmd_open); });
       }},
      {"a CIF imported for neutrons",
       [&] {
         drv::answer_file("Pradex Editor Files", (dir / "s.cif").string());
         drv::user_step([] { drv::select_menu(ed::cmd_cif_import); });
         drv::user_step([] {
           drv::click_check(tpl, 1379);
           drv::push_button(tpl, 1);
         });
       }},
      {"the default calculation", [] { drv::user_step([] { drv::select_menu(ed::cmd_template); }); drv::user_step([] { drv::push_button(tpl, 1); }); }},
  };
  const std::vector<std::string> firsts = {"x", "xray_bragg_brentano", "time_of_flight", ""};
  for (const Second& second : seconds) {
    // The second job in a fresh editor.
    drv::start();
    ed::Reset_Editor_State();
    std::string fresh;
    drv::answer_button("Save", 2, true);
    second.steps();
    drv::user_step([&] {
      fresh = rendered_model();
      exit_program();
    });
    run_program({});
    ASSERT_FALSE(fresh.empty()) << second.what;
    for (const std::string& first : firsts) {
      SCOPED_TRACE(std::string(second.what) + " after " + (first.empty() ? "nothing" : first));
      drv::start();
      ed::Reset_Editor_State();
      // Something of the first job changed too: its title.
      if (!first.empty()) edit_title("First job, edited");
      drv::answer_button("Save", 2, true);
      second.steps();
      drv::user_step([&] {
        EXPECT_EQ(rendered_model(), fresh);
        exit_program();
      });
      run_program(first.empty() ? std::vector<std::string>{} : std::vector<std::string>{first});
    }
  }
}

// Every dialog of the program that is loaded now but the main window's, as
// the user sees it.
std::vector<std::vector<std::string>> loaded_dialogs() {
  std::vector<std::vector<std::string>> views;
  for (const auto& d : gk::program_resources().dialogs) {
    if (d.id == ed::main_dialog) continue;
    std::vector<std::string> view = drv::dialog_view(d.id);
    if (view.size() > 1) views.push_back(std::move(view));
  }
  return views;
}

// Every field of a job comes from its file or the defaults: each way a job
// is taken up (Open of a control file of one kind and of another, a CIF and
// a SHELX file imported through the template, the template's default
// calculation, New), after a control file of two phases whose every dialog
// was opened (the Phases dialog on its last phase, with its Symmetry
// dialog) and its title edited, after one of time of flight, and after
// nothing, shows the main window and each dialog of its buttons as it opens
// (every page loaded with it, the Symmetry dialog of the Phases dialog's
// phase), the template as it opens, and the model the writer writes, as
// the same job in a fresh window.
TEST_F(EditorJobs, EveryFieldOfAJobTakenUpAfterAnotherIsAsInAFreshWindow) {
  write_jobs_of_other_kinds();
  tool_tests::write_file(dir / "m.ins", R"(TITL A monoclinic test
CELL 0.71073 5.1000 6.2000 7.3000 90.000 101.500 90.000
ZERR 2 0.001 0.001 0.001 0 0.01 0
LATT 1
SYMM -X,1/2+Y,1/2-Z
SFAC C O
UNIT 4 8
FVAR 1.0
C1 1 0.1000 0.2000 0.3000 11.0 0.0200
O1 2 0.4000 0.2500 0.1000 11.0 0.0100 0.0200 0.0300 0.0000 0.0010 0.0000
END
)");
  using Steps = std::vector<std::function<void()>>;
  struct Outcome {
    std::vector<std::vector<std::string>> views;
  };
  const std::vector<int> commands = {ed::cmd_new,    ed::cmd_open,   ed::cmd_save,  ed::cmd_save_as, ed::cmd_reload,
                                     ed::cmd_close,  ed::cmd_print,  ed::cmd_run_engine, 40023, 40025, 40029, 40010};
  // The template as it opens, then its OK (the responses of `choose`
  // first): a step inside it.
  const auto template_ok = [](std::shared_ptr<Outcome> o, const std::function<void()>& choose) {
    return [o, choose] {
      if (o) {
        for (auto& view : loaded_dialogs()) o->views.push_back(std::move(view));
      }
      if (choose) choose();
      drv::push_button(tpl, 1);
    };
  };
  struct Way {
    std::string what;
    std::function<Steps(std::shared_ptr<Outcome>)> steps;  // the outcome given notes the template
  };
  const auto open_of = [](const std::string& name) {
    return [name](std::shared_ptr<Outcome>) -> Steps {
      return {[name] {
        drv::answer_file("Pradex Files (PCR)", name);
        drv::select_menu(ed::cmd_open);
      }};
    };
  };
  const std::vector<Way> ways = {
      {"Open of a control file of time of flight", open_of((dir / "time_of_flight.pcr").string())},
      {"Open of a control file of X-rays", open_of((dir / "xray_bragg_brentano.pcr").string())},
      {"a CIF imported for neutrons",
       [&](std::shared_ptr<Outcome> o) -> Steps {
         return {[this] {
                   drv::answer_file("Pradex Editor Files", (dir / "s.cif").string());
                   drv::select_menu(ed::cmd_cif_import);
                 },
                 template_ok(o, [] { drv::click_check(tpl, 1379); })};
       }},
      {"a SHELX file imported",
       [&](std::shared_ptr<Outcome> o) -> Steps {
         return {[this] {
                   drv::answer_file("Pradex Editor Files", (dir / "m.ins").string());
                   drv::select_menu(ed::cmd_shelx_import);
                 },
                 template_ok(o, nullptr)};
       }},
      {"the template's default calculation",
       [&](std::shared_ptr<Outcome> o) -> Steps {
         return {[] { drv::select_menu(ed::cmd_template); }, template_ok(o, nullptr)};
       }},
      {"New", [](std::shared_ptr<Outcome>) -> Steps { return {[] { drv::select_menu(ed::cmd_new); }}; }},
  };
  // Each dialog of a button of the main window as it opens, every page
  // loaded with it, then closed by Escape; in the Phases dialog the
  // Symmetry dialog of its phase too, and before it the last phase chosen
  // (`visit`). The steps to script.
  const auto look_at_dialogs = [](std::shared_ptr<Outcome> o, bool visit) {
    // The dialog shown over the main window and over `under`, 0 for none.
    const auto shown_over = [](int under) {
      for (const auto& d : gk::program_resources().dialogs)
        if (d.id != ed::main_dialog && d.id != under && drv::dialog_shown(d.id)) return d.id;
      return 0;
    };
    const auto look = [o] {
      if (o) {
        for (auto& view : loaded_dialogs()) o->views.push_back(std::move(view));
      }
    };
    Steps s;
    for (const int button : ed::main_buttons) {
      s.push_back([button] { drv::push_button(ed::main_dialog, button); });
      if (button == ed::button_phases) {
        s.push_back([look, visit] {
          look();
          if (visit) drv::push_button(ed::phases_dialog, 1204);  // the last phase
        });
        s.push_back([] {
          // "Symmetry", when the dialog has a phase to show it of.
          if (drv::field_state(ed::phases_dialog, 1211) == gk::FieldEnabled) drv::push_button(ed::phases_dialog, 1211);
        });
        s.push_back([look, shown_over] {
          look();
          if (const int symmetry = shown_over(ed::phases_dialog)) drv::dialog_key(symmetry, drv::KeyEscape);
        });
        s.push_back([] { drv::dialog_key(ed::phases_dialog, drv::KeyEscape); });
        continue;
      }
      s.push_back([look, shown_over] {
        const int shown = shown_over(0);
        look();
        if (shown != 0) drv::dialog_key(shown, drv::KeyEscape);
      });
    }
    return s;
  };
  struct Before {
    std::string what;
    std::vector<std::string> arguments;  // the file named on the command line
    bool visit;                          // every dialog opened and the title edited
  };
  const std::vector<Before> befores = {{"a control file of two phases, every dialog opened", {"x"}, true},
                                       {"a control file of time of flight", {"time_of_flight"}, false},
                                       {"nothing", {}, false}};
  const auto outcome_of = [&](const Before* before, const Way& way) {
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button("Save", 2, true);
    drv::answer_button("Warning Message", 1, true);
    drv::answer_button("Error Message", 1, true);  // a job without refined parameters has no constraints
    auto o = std::make_shared<Outcome>();
    if (before && before->visit) {
      for (auto& step : look_at_dialogs(nullptr, true)) drv::user_step(std::move(step));
      edit_title("First job, edited");
    }
    for (auto& step : way.steps(o)) drv::user_step(std::move(step));
    drv::user_step([o, commands] {
      o->views.push_back(drv::window_view(0, 3, commands));
      o->views.push_back(drv::dialog_view(ed::main_dialog));
    });
    for (auto& step : look_at_dialogs(o, false)) drv::user_step(std::move(step));
    drv::user_step([o] {
      o->views.push_back({rendered_model()});
      exit_program();
    });
    run_program(before ? before->arguments : std::vector<std::string>{});
    o->views.push_back(boxes("Error Message"));
    return o;
  };
  for (const Way& way : ways) {
    const auto fresh = outcome_of(nullptr, way);
    ASSERT_GT(fresh->views.size(), 10u) << way.what;
    for (const Before& before : befores) {
      SCOPED_TRACE(way.what + " after " + before.what);
      const auto got = outcome_of(&before, way);
      ASSERT_EQ(got->views.size(), fresh->views.size());
      for (std::size_t v = 0; v < got->views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got->views[v], fresh->views[v]), std::vector<std::string>{}) << "view " << v;
    }
  }
}

// A control file's data file named without a folder is the one beside the
// control file, as the engine run in its folder finds it: the editor
// started in another folder on the file's path reads it, and so does File >
// Open after an import chosen in a third folder; Save writes the name back
// as the file gave it.
TEST_F(EditorJobs, TheDataFileIsLookedForBesideTheControlFile) {
  for (const char* folder : {"reopen", "elsewhere", "imports"}) fs::create_directories(dir / folder);
  tool_tests::write_file(dir / "reopen" / "cosio.cif",
                         cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", cubic_atoms, "Cosio"));
  tool_tests::write_file(dir / "imports" / "t.cif",
                         cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", cubic_atoms, "Another folder"));
  // A refinement of the multi-pattern layout that reads cosio.dat.
  ed::Editor.Pcr_File_Stem = (dir / "reopen" / "cosio").string();
  ASSERT_TRUE(ed::Import_Cif_File());
  en::Pattern_Slot(1).Job = 0;
  tlvr::at1(en::Data_Codes, 1) = "cosio";
  tlvr::at1(en::Data_Extensions, 1) = ".dat";
  tool_tests::write_file(dir / "reopen" / "cosio.dat", "    10.0 0.05 20.0\n");
  ASSERT_TRUE(ed::Write_Pcr_Model((dir / "reopen" / "cosio.pcr").string()));
  // The file as the engine's reader and writer give it back.
  const std::string written = rendering_of((dir / "reopen" / "cosio").string());
  tool_tests::write_file(dir / "reopen" / "cosio.pcr", written);
  ASSERT_NE(written.find("\ncosio.dat"), std::string::npos) << written;
  fs::current_path(dir / "elsewhere");
  drv::start();
  ed::Reset_Editor_State();
  drv::answer_button("Error Message", 1, true);
  const std::string stem = (dir / "reopen" / "cosio").string();
  drv::user_step([&] {
    EXPECT_EQ(drv::status_text(1), stem);
    EXPECT_EQ(drv::field_state(ed::main_dialog, ed::button_general), gk::FieldEnabled);
    drv::answer_file("Pradex Editor Files", (dir / "imports" / "t.cif").string());
    drv::select_menu(ed::cmd_cif_import);
  });
  drv::user_step([] { drv::push_button(tpl, 1); });
  drv::user_step([&] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, (dir / "imports" / "t").string());
    drv::answer_button("Save", 2);
    drv::answer_file("Pradex Files (PCR)", stem + ".pcr");
    drv::select_menu(ed::cmd_open);
  });
  drv::user_step([&] {
    EXPECT_EQ(ed::Editor.Pcr_File_Stem, stem);
    EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), "cosio");
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "elsewhere")) << "the working directory stays";
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step(exit_program);
  run_program({stem + ".pcr"});
  EXPECT_TRUE(boxes("Error Message").empty()) << boxes("Error Message").front();
  EXPECT_EQ(read("reopen/cosio.pcr"), written);
}

// A CIF whose atoms have no type symbol (labels only: Ow and Wat for water
// oxygens) is imported with the element each label begins with, as the
// library's SHELX writer takes it, each said in the warning box; the control
// file written runs in px2k, for X-rays and for neutrons.
TEST_F(EditorJobs, CifAtomsWithoutTypeSymbolsTakeTheElementOfTheirLabel) {
  const std::string cif =
      "data_labels\n_publ_section_title 'Labels only'\n_cell_length_a 7.5\n_cell_length_b 7.5\n"
      "_cell_length_c 7.5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_B_iso_or_equiv\nAl1 0 0 0 0.5\nP1 0.5 0.5 0.5 0.6\n"
      "O1 0.2 0 0 0.8\nOw 0.5 0.5 0.2 1.5\nWat 0.3 0.3 0.3 2.0\n";
  struct Case {
    const char* what;
    int radio;
  };
  for (const Case& c : {Case{"X-rays", 1377}, Case{"neutrons", 1379}}) {
    SCOPED_TRACE(c.what);
    const fs::path run = dir / c.what;
    fs::create_directories(run);
    tool_tests::write_file(run / "labels.cif", cif);
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button("Warning Message", 1);
    drv::answer_file("Pradex Editor Files", (run / "labels.cif").string());
    drv::answer_file("Pradex Files (PCR)", (run / "labels.pcr").string());
    drv::user_step([] { drv::select_menu(ed::cmd_cif_import); });
    drv::user_step([&] {
      EXPECT_EQ(drv::grid_cell_text(ed::template_atoms_page, 1374, 2, 5), "W");
      drv::click_check(tpl, c.radio);
      drv::push_button(tpl, 1);
    });
    drv::user_step([] { drv::select_menu(ed::cmd_save); });
    drv::user_step(exit_program);
    run_program({});
    const std::vector<std::string> warnings = boxes("Warning Message");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("The atom Ow is taken as O, the element its species 'Ow' begins with"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("The atom Wat is taken as W"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("Al1"), std::string::npos) << "a label that names its element is not said";
    std::string failure;
    ASSERT_FALSE(rendering_of((run / "labels").string(), &failure).empty()) << failure;
    std::vector<std::string> types;
    for (int i = 1; i <= tlvr::at1(en::Phase_Flags, 1).Nat; ++i)
      types.push_back(std::string(tlvr::text::trimmed(tlvr::at1(en::Atom_Parameters.Atom_Type, i))));
    EXPECT_EQ(types, (std::vector<std::string>{"Al", "P", "O", "O", "W"}));
    const tool_tests::Program_Run done = tool_tests::run_program(PX2K_PROGRAM, {"labels"}, "", run);
    EXPECT_EQ(done.status, 0) << done.output;
    EXPECT_NE(done.output.find("Normal end"), std::string::npos) << done.output;
  }
}

// "Neutron" in the template writes the beam of the engine's neutron
// template: one wavelength (Lambda2 = Lambda1, the ratio 0) and no
// monochromator polarisation (Cthm 0); the wavelength 1.594 of that
// template, or the SHELX file's own. "Xray" keeps the copper doublet.
TEST_F(EditorJobs, ANeutronCalculationHasOneWavelengthAndNoPolarisation) {
  const std::string shelx = "TITL Shelx neutrons\nCELL 0.71073 4.0 4.0 4.0 90 90 90\nLATT 1\nSFAC TI O\nUNIT 1 3\n"
                            "TI1 1 0.0 0.0 0.0 11.0 0.01\nO1 2 0.5 0.5 0.0 11.0 0.01\nEND\n";
  struct Case {
    const char* what;
    const char* file;
    int command, radio;
    int job;
    std::array<float, 3> beam;  // Lambda1, Lambda2, ratio
    float cthm;
    const char* line;  // the wavelength line as written
  };
  const Case cases[] = {
      {"CIF, neutrons", "n.cif", ed::cmd_cif_import, 1379, 3, {1.594f, 1.594f, 0.0f}, 0.0f,
       " 1.594000 1.594000  0.00000"},
      {"SHELX, neutrons", "n.ins", ed::cmd_shelx_import, 1379, 3, {0.71073f, 0.71073f, 0.0f}, 0.0f,
       " 0.710730 0.710730  0.00000"},
      {"CIF, X-rays", "n.cif", ed::cmd_cif_import, 1377, 2, {1.54056f, 1.54439f, 0.5f}, 0.91f,
       " 1.540560 1.544390  0.50000"},
  };
  tool_tests::write_file(dir / "n.cif", cif_of("_symmetry_space_group_name_H-M 'P m -3 m'\n", cubic_atoms));
  tool_tests::write_file(dir / "n.ins", shelx);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "n.pcr");
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_file("Pradex Editor Files", (dir / c.file).string());
    drv::answer_file("Pradex Files (PCR)", (dir / "n.pcr").string());
    drv::user_step([&] { drv::select_menu(c.command); });
    drv::user_step([&] {
      drv::click_check(tpl, c.radio);
      drv::push_button(tpl, 1);
    });
    drv::user_step([] { drv::select_menu(ed::cmd_save); });
    drv::user_step(exit_program);
    run_program({});
    const std::string text = read("n.pcr");
    const std::size_t heading = text.find("! Lambda1  Lambda2    Ratio");
    ASSERT_NE(heading, std::string::npos) << text;
    const std::size_t line = text.find('\n', heading) + 1;
    EXPECT_EQ(text.substr(line, std::string(c.line).size()), c.line);
    std::string failure;
    ASSERT_FALSE(rendering_of((dir / "n").string(), &failure).empty()) << failure;
    const en::Pattern_Flags_Type& p = en::Pattern_Slot(1);
    EXPECT_EQ(p.Job, c.job);
    EXPECT_FLOAT_EQ(p.Lambda[0], c.beam[0]);
    EXPECT_FLOAT_EQ(p.Lambda[1], c.beam[1]);
    EXPECT_FLOAT_EQ(p.Lambda_Weight[1], c.beam[2]);
    EXPECT_FLOAT_EQ(p.Cthm, c.cthm);
  }
}

// A parameter deleted from its relation in the Constraints dialog does what
// the dialog shows, or the dialog says why it cannot: the c of a cubic
// cell, which the engine reads tied to a whatever the codes say, stays in
// its relation with a box naming both (nothing changes, with Aut 0 or 1); a
// free parameter of a file numbered by hand (Aut 0) is refined on its own
// under a number of its own, the numbering kept by hand.
TEST_F(EditorJobs, ADeletedConstraintIsDoneOrSaidWhyNot) {
  std::string text = two_phase_text;
  const std::string cell_codes = "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  const std::size_t cell = text.find(cell_codes, text.find("#Cell Info"));
  ASSERT_NE(cell, std::string::npos);
  text.replace(cell, cell_codes.size(), "   51.00000   51.00000   51.00000    0.00000    0.00000    0.00000\n");
  text.replace(text.find("      4    !Number of refined parameters"), 10, "      5   ");
  // Cu's x and y refined as one parameter, 6, in a file numbered by hand
  // (the automatic constraints would fix them at the origin).
  std::string with_cu = text;
  const std::string cu_codes = "                0.00     0.00     0.00     0.00      0.00\n";
  const std::size_t cu = with_cu.find(cu_codes, with_cu.find("\nCu     CU"));
  ASSERT_NE(cu, std::string::npos);
  with_cu.replace(cu, cu_codes.size(), "               61.00    61.00     0.00     0.00      0.00\n");
  with_cu.replace(with_cu.find("      5    !Number of refined parameters"), 10, "      6   ");
  const std::string job_line = "   0   5   2  -3   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n";
  ASSERT_NE(text.find(job_line), std::string::npos);
  // Cu on x, x, x of F m -3 m with x, y and z refined: the automatic
  // constraints refine them as one parameter.
  std::string on_xxx = text;
  const std::string cu_atom = "Cu     CU     0.00000  0.00000  0.00000";
  ASSERT_NE(on_xxx.find(cu_atom), std::string::npos);
  on_xxx.replace(on_xxx.find(cu_atom), cu_atom.size(), "Cu     CU     0.30000  0.30000  0.30000");
  const std::size_t cu_xxx = on_xxx.find(cu_codes, on_xxx.find("\nCu     CU"));
  on_xxx.replace(cu_xxx, cu_codes.size(), "               61.00    71.00    81.00     0.00      0.00\n");
  on_xxx.replace(on_xxx.find("      5    !Number of refined parameters"), 10, "      8   ");
  struct Case {
    const char* what;
    bool by_hand;
    int page, tree;
    ed::Category category;
    const char* relation;  // its item's name
    const char* deleted;
    std::vector<int> numbers;  // of a, b, c, Cu x, Cu y after the save
    int refined;
    const char* said;  // the start of the box, "" for none
    const char* box = "Error Message";
    const std::string* fixture = nullptr;  // the file numbered by hand, or the plain one
  };
  const Case cases[] = {
      {"cubic c, Aut 0", true, 284, 1447, ed::Category::profile, "Cell_A_ph1_pat1", "Cell_C_ph1_pat1",
       {5, 5, 5, 6, 6}, 6, "Cell_C_ph1_pat1 stays refined with Cell_A_ph1_pat1: the Laue class of its phase ties them"},
      {"cubic c, Aut 1", false, 284, 1447, ed::Category::profile, "Cell_A_ph1_pat1", "Cell_C_ph1_pat1",
       {5, 5, 5, 0, 0}, 5, "Cell_C_ph1_pat1 stays refined with Cell_A_ph1_pat1: the Laue class of its phase ties them"},
      {"Cu y, Aut 0", true, 285, 1448, ed::Category::atom, "X_Cu_ph2", "Y_Cu_ph2", {5, 5, 5, 6, 7}, 7, ""},
      {"Cu y on x, x, x, Aut 1", false, 285, 1448, ed::Category::atom, "X_Cu_ph2", "Y_Cu_ph2", {5, 5, 5, 6, 6}, 6,
       "Y_Cu_ph2 stays refined with X_Cu_ph2 as parameter 6: the constraints of its phase (its symmetry, its "
       "constraint commands) tie them",
       "Information Message", &on_xxx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = c.fixture ? *c.fixture : c.by_hand ? with_cu : text;
    if (c.by_hand) file.replace(file.find(job_line) + job_line.size() - 2, 1, "0");
    control_file(file);
    drv::start();
    ed::Reset_Editor_State();
    drv::answer_button(c.box, 1);
    drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_constraints); });
    drv::user_step([&] {
      drv::choose_tab(ed::constraints_dialog, 1443, c.page);
      int item = 0;
      for (const ed::Constraint_Relation& r : ed::Open_Constraint_Session->relations(c.category)) {
        if (r.text.rfind(c.relation, 0) != 0) continue;
        for (int j = 0; j < r.count; ++j)
          if (r.dependent_texts[static_cast<std::size_t>(j)].rfind(c.deleted, 0) == 0) item = 1000 * r.identifier + j + 1;
      }
      ASSERT_NE(item, 0);
      drv::click_tree_item(c.page, c.tree, item);
      drv::push_button(ed::constraints_dialog, 1455);
    });
    drv::user_step([] { drv::push_button(ed::constraints_dialog, 1); });
    drv::user_step([] { drv::select_menu(ed::cmd_save); });
    drv::user_step(exit_program);
    run_program({"x"});
    const std::vector<std::string> errors = boxes(c.box);
    if (*c.said == '\0') {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].rfind(c.said, 0), 0u) << errors[0];
    }
    std::string failure;
    ASSERT_FALSE(rendering_of("x", &failure).empty()) << failure;
    const auto number = [](float code) { return static_cast<int>(std::fabs(code)) / 10; };
    const int atom = ed::Atoms_Before(2) + 1;
    const std::vector<int> numbers = {number(en::Profile_Parameters.Profile_Code(1, 6, 1)),
                                      number(en::Profile_Parameters.Profile_Code(1, 7, 1)),
                                      number(en::Profile_Parameters.Profile_Code(1, 8, 1)),
                                      number(en::Atom_Parameters.Atom_Code(atom, 1)),
                                      number(en::Atom_Parameters.Atom_Code(atom, 2))};
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(en::Run_Flags.Refined_Parameter_Count, c.refined);
    EXPECT_EQ(en::Run_Flags.Aut, !c.by_hand) << "the numbering as the file gave it";
  }
}

}  // namespace
