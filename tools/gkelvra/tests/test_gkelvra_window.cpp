// The window: start-up from its argument and the launcher's settings, New,
// the grids resized with their counts, the dialog's checks, Run with kelvra
// recorded and run end to end, the result files, the viewer and help.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "gkelvra_test_support.h"
#include "tlvr_fixed_text.h"

namespace gkelvra_test {
namespace {

using Gkelvra_Window = Gkelvra_Test;

TEST_F(Gkelvra_Window, StartUpFromTheArgument) {
  fs::create_directories(dir / "dir");
  write_file(dir / "dir" / "job.qzf", srtio3_job);
  write_file(dir / "job.qzf", {"Title another job", "Cell 5 5 5 90 90 90", "Spgr P 1", "Atom X O-2 0 0 0 0.5 1"});
  struct Case {
    std::string argument, stem, code;
  };
  const std::vector<Case> cases = {
      {"a.b.qzf", "a", "a"}, {"job", "", ""}, {"./job.qzf", "", ""}, {"dir/job.qzf", (dir / "dir" / "job").string(), "job"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    fs::current_path(dir);
    g::Reset_Gkelvra_State();
    g::Get_Code_From_Command_Line({c.argument});
    EXPECT_EQ(g::job.input_stem, c.stem);
    EXPECT_EQ(g::job.code, c.code);
  }
  // dir/job.qzf is the file read, from its own directory.
  fs::current_path(dir);
  g::Reset_Gkelvra_State();
  open({"dir/job.qzf"});
  EXPECT_EQ(g::job.title, "SrTiO3 perovskite");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "job");
  EXPECT_EQ(fs::current_path(), dir / "dir");
  EXPECT_EQ(drv::window_title(0), "Kelvra GU-Interface");
  EXPECT_EQ(drv::client_dialog(0), g::dialog_job);
  EXPECT_TRUE(drv::render_window_png(0, (dir / "window.png").string()));
  EXPECT_TRUE(fs::file_size(dir / "window.png") > 0);
  EXPECT_TRUE(drv::failures().empty());
}

// Escape on the form of the main window leaves it as it is: shown, with
// what the user typed, no chooser opened, and the program goes on.
TEST_F(Gkelvra_Window, EscapeLeavesTheMainWindowAsItIs) {
  write_file(dir / "job.qzf", srtio3_job);
  open({"job.qzf"});
  drv::type_into(g::dialog_job, g::field_title, "typed");
  drv::dialog_key(g::dialog_job, drv::KeyEscape);
  EXPECT_TRUE(serve_queued()) << "the program goes on";
  EXPECT_TRUE(drv::dialog_shown(g::dialog_job));
  EXPECT_EQ(drv::client_dialog(0), g::dialog_job);
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_title), "typed");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_cell), "3.905 3.905 3.905 90 90 90");
  EXPECT_TRUE(drv::prompts().empty()) << drv::prompts().front().title;
}

TEST_F(Gkelvra_Window, TheViewerPathFromTheSettings) {
  const fs::path set = dir / "tpx.set";
  struct Case {
    std::vector<std::string> lines;
    std::string path;
  };
  const std::vector<Case> cases = {
      {{"! settings", "", "   VESTA = /opt/view/bin/viewer", "VESTA = /second"}, "/opt/view/bin/viewer"},
      {{"vesta = /lower", "Vesta = /mixed"}, ""},
      {{"VESTA"}, "VESTA"},
      {{"EDITOR = /bin/ed"}, ""},
  };
  for (const auto& c : cases) {
    write_file(set, c.lines);
    EXPECT_EQ(g::Read_Viewer_Setting(set.string()), c.path);
  }
  EXPECT_EQ(g::Read_Viewer_Setting((dir / "none.set").string()), "");

  // The program reads HOME/.pxs/tpx.set.
  fs::create_directories(dir / "home" / ".pxs");
  write_file(dir / "home" / ".pxs" / "tpx.set", {"   VESTA = /opt/view/bin/viewer"});
  open();
  EXPECT_EQ(g::viewer_path, "/opt/view/bin/viewer");
}

TEST_F(Gkelvra_Window, NewShowsTheEmptyJobAndTheGridsFollowTheirCounts) {
  open();
  g::job.map_kind = 1;
  drv::type_into(g::dialog_job, g::field_title, "something");
  drv::select_menu(g::command_new);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_title), "");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_directory), dir.string());
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_dmax), "  3.200  0.000");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_tolerance), "   30.00");
  for (const int grid : {g::grid_atoms, g::grid_bvs, g::grid_pxt})
    EXPECT_EQ(drv::field_state(g::dialog_job, grid), gk::FieldDisabled);
  EXPECT_EQ(g::job.map_kind, 1) << "the map kind survives New";

  // Counts: 0 leaves 3 or 2 disabled rows; 2 to 4 keeps the first rows' texts.
  drv::type_into(g::dialog_job, g::field_natoms, "2");
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(drv::field_state(g::dialog_job, g::grid_atoms), gk::FieldEnabled);
  drv::edit_cell(g::dialog_job, g::grid_atoms, 1, 1, "Sr Sr+2 0.5 0.5 0.5 0.5 1");
  drv::edit_cell(g::dialog_job, g::grid_atoms, 1, 2, "Ti Ti+4 0 0 0 0.4 1");
  drv::type_into(g::dialog_job, g::field_natoms, "4");
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(gk::WInfoGrid(g::grid_atoms, gk::GridRows), 4);
  EXPECT_EQ(drv::grid_row_label(g::dialog_job, g::grid_atoms, 4), "Atom #4");
  EXPECT_FALSE(g::Check_Kelvra_Grids());
  ASSERT_EQ(g::job.atoms.size(), 4u);
  EXPECT_EQ(g::job.atoms[1], "Ti Ti+4 0 0 0 0.4 1");
  drv::type_into(g::dialog_job, g::field_natoms, "0");
  drv::type_into(g::dialog_job, g::field_nbvs, "0");
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(gk::WInfoGrid(g::grid_atoms, gk::GridRows), 3);
  EXPECT_EQ(drv::field_state(g::dialog_job, g::grid_atoms), gk::FieldDisabled);
  EXPECT_EQ(gk::WInfoGrid(g::grid_bvs, gk::GridRows), 2);
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Gkelvra_Window, TheChecksAndTheirBoxes) {
  open();
  drv::select_menu(g::command_new);
  ASSERT_TRUE(serve_queued());
  EXPECT_FALSE(g::Check_Kelvra_Grids()) << "empty code and space group pass";
  EXPECT_TRUE(error_messages().empty());

  // Counts beyond the grids' rows fail their reads, several boxes in one check.
  gk::WDialogSelect(g::dialog_job);
  gk::WDialogPutInteger(g::field_natoms, 5);
  gk::WDialogPutInteger(g::field_nbvs, 4);
  gk::WDialogPutInteger(g::field_npxt, 3);
  EXPECT_TRUE(g::Check_Kelvra_Grids());
  EXPECT_EQ(error_messages(), (std::vector<std::string>{
                                  "Maybe some cells of the Atom information lines are not defined",
                                  "Maybe some cells of the BVS parameters grids are not defined",
                                  "Maybe some cells of the PXT commands grids are not defined"}));

  // A working directory that cannot be entered fails the check (and nothing runs).
  gk::WDialogPutInteger(g::field_natoms, 0);
  gk::WDialogPutInteger(g::field_nbvs, 0);
  gk::WDialogPutInteger(g::field_npxt, 0);
  drv::type_into(g::dialog_job, g::field_code, "job");
  drv::type_into(g::dialog_job, g::field_directory, (dir / "nowhere").string());
  drv::select_menu(g::command_run);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(error_messages().back(), "The working directory " + (dir / "nowhere").string() + " cannot be entered");
  EXPECT_TRUE(drv::processes().empty());
  EXPECT_FALSE(fs::exists(dir / "job.qzf"));
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "job") << "the edits stay";
}

// The SrTiO3 job typed into the dialog after New.
void type_srtio3_job() {
  drv::select_menu(g::command_new);
  ASSERT_TRUE(serve_queued());
  drv::type_into(g::dialog_job, g::field_code, "job");
  drv::type_into(g::dialog_job, g::field_title, "SrTiO3 perovskite");
  drv::type_into(g::dialog_job, g::field_group, "P m -3 m");
  drv::type_into(g::dialog_job, g::field_cell, "3.905 3.905 3.905 90 90 90");
  drv::type_into(g::dialog_job, g::field_natoms, "3");
  ASSERT_TRUE(serve_queued());
  drv::edit_cell(g::dialog_job, g::grid_atoms, 1, 1, "Sr Sr+2 0.5 0.5 0.5 0.5 1.0");
  drv::edit_cell(g::dialog_job, g::grid_atoms, 1, 2, "Ti Ti+4 0.0 0.0 0.0 0.4 1.0");
  drv::edit_cell(g::dialog_job, g::grid_atoms, 1, 3, "O O-2 0.5 0.0 0.0 0.6 1.0");
  drv::click_check(g::dialog_job, g::radio_no_map);
  ASSERT_TRUE(serve_queued());
}

// The dialog at the window's default size: every control inside it and
// clear of the others, every text whole, and an atom typed with its spin and
// charge readable in its row.
TEST_F(Gkelvra_Window, TheDialogAndItsGridsShowWhole) {
  open();
  type_srtio3_job();
  const std::string atom = "La1 La 0.04820(17) 0.25000 0.54870(9) 0.51(3) 1.0 0.0 3.0";
  drv::edit_cell(g::dialog_job, g::grid_atoms, 1, 2, atom);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(drv::layout_faults(g::dialog_job), std::vector<std::string>{});
  const auto cell = drv::grid_cell_rect(g::dialog_job, g::grid_atoms, 1, 2);
  // The text fits its column (the layout check), and the column shows whole
  // in the grid: more than 8 pixels for each of its characters.
  EXPECT_GE(cell[2], static_cast<int>(atom.size()) * 8) << "the whole row with its charge shows";
  EXPECT_TRUE(drv::render_dialog_png(g::dialog_job, (dir / "gkelvra_dialog.png").string()));
}

// The window opens whole on a screen of 1280 x 1024, as it opens on a job
// and after Import CIF: its frame within the screen, the dialog inside the
// frame, and every atom row whole in its column, its charge included.
TEST_F(Gkelvra_Window, TheWindowOpensWholeOnAScreenOf1280By1024) {
  write_file(dir / "srtio3.qzf", srtio3_job);
  open({"srtio3.qzf"});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as the window opens" : "after Import CIF");
    if (pass == 1) {
      write_file(dir / "lamno3.cif",
                 {"data_lamno3", "_cell_length_a 5.7473(2)", "_cell_length_b 7.6929(3)", "_cell_length_c 5.5367(2)",
                  "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                  "_symmetry_space_group_name_H-M 'P n m a'", "loop_", "_atom_site_label", "_atom_site_type_symbol",
                  "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_B_iso_or_equiv",
                  "_atom_site_occupancy", "La1 La3+ 0.04820(17) 0.25000 0.99290(19) 0.51(3) 1.0",
                  "Mn1 Mn3+ 0.00000 0.00000 0.50000 0.33(4) 1.0"});
      drv::answer_file("Kelvra GU-Interface", (dir / "lamno3.cif").string());
      drv::select_menu(g::command_import_cif);
      ASSERT_TRUE(serve_queued());
      ASSERT_EQ(g::job.natoms, 2);
    }
    EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
  }
}

TEST_F(Gkelvra_Window, RunStartsKelvraHiddenAndWaitsThenShowsTheListing) {
  open();
  type_srtio3_job();
  write_file(dir / "job.bvs", {" listing of kelvra"});
  std::string status_during;
  bool dialog_during = false;
  drv::script_start(0);
  Editor_Seen seen;
  // Run again while the listing is shown: not carried out, and said.
  drv::answer_button("Information Message", 1);
  drv::user_step([] { drv::select_menu(g::command_run); });
  close_editor_when_shown(seen);
  drv::answer("Kelvra GU-Interface", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::select_menu(g::command_run);
  ASSERT_TRUE(serve_queued());
  ASSERT_FALSE(drv::prompts().empty());
  bool told = false;
  for (const auto& p : drv::prompts())
    told = told || p.message == "The window \"Kelvra Text Editor\" is open: close it first, then choose the command again";
  EXPECT_TRUE(told);
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"kelvra", "job"}));
  EXPECT_EQ(drv::processes()[0].flags, gk::ProcHide | gk::ProcBlocked);
  (void)status_during;
  (void)dialog_during;
  EXPECT_FALSE(drv::dialog_shown(g::dialog_running));
  EXPECT_EQ(drv::status_text(1), "");
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, "Kelvra Text Editor");
  EXPECT_NE(seen.text.find("listing of kelvra"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "job.qzf"));
  EXPECT_EQ(g::job.natoms, 3) << "job.qzf read back";
  EXPECT_TRUE(error_messages().empty());

  // kelvra that ends with status 1 gives the error box with its last lines,
  // which its hidden window shows nowhere else; one that cannot be started
  // its own.
  drv::script_start(1, "\n => The Atom La1   has not charge\n => PROGRAM KELVRA finished in error!\n\n");
  close_editor_when_shown(seen);
  drv::select_menu(g::command_run);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(error_messages(), std::vector<std::string>{"The program kelvra ended with the status 1:\n\n"
                                                       " => The Atom La1   has not charge\n"
                                                       " => PROGRAM KELVRA finished in error!"});
  drv::script_start_failure();
  close_editor_when_shown(seen);
  drv::select_menu(g::command_run);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(error_messages().back(), "The program kelvra could not be started");
}

TEST_F(Gkelvra_Window, RunWithABlankCodeHandsTheInputStem) {
  // A folder name long enough that the whole stem is well over 80 characters:
  // the stem reaches kelvra whole.
  const fs::path folder = dir / std::string(30, 'f');
  fs::create_directories(folder);
  write_file(folder / "job.qzf", srtio3_job);
  open({(folder / "job.qzf").string()});
  drv::type_into(g::dialog_job, g::field_code, "");
  drv::select_menu(g::command_run);
  ASSERT_TRUE(serve_queued());
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"kelvra", (folder / "job").string()}));
}

TEST_F(Gkelvra_Window, ResultFilesViewerAndHelp) {
  open();
  g::job.code = "job";
  struct Case {
    int command;
    std::string file;
  };
  const std::vector<Case> cases = {{g::command_bvs_files, "job.bvs"},
                                   {g::command_view_results, "job.bvs"},
                                   {g::command_tpcr_files, "TLVR_Restraints.tpcr"},
                                   {g::command_summary, "job_sum.bvs"},
                                   {g::command_edit_input, "job.qzf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(info_messages().size(), 0u);
    drv::select_menu(c.command);
    ASSERT_TRUE(serve_queued());
    ASSERT_EQ(info_messages().size(), 1u);
    EXPECT_EQ(info_messages()[0], "The file " + c.file + " does not exist!");
    write_file(dir / c.file, {"contents of " + c.file});
    Editor_Seen seen;
    close_editor_when_shown(seen);
    drv::select_menu(c.command);
    ASSERT_TRUE(serve_queued());
    EXPECT_NE(seen.text.find("contents of " + c.file), std::string::npos);
    fs::remove(dir / c.file);
    drv::clear_failures();
    drv::start();
    drv::answer_button("Information Message", 1, true);
    open();
    g::job.code = "job";
  }

  // The viewer: nothing without a path; without the scene its box; then started.
  drv::answer_button("Info_Message", 1, true);
  drv::select_menu(g::command_run_viewer);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(drv::prompts().empty());
  g::viewer_path = "\"/opt/my viewer/bin/viewer\"";
  drv::select_menu(g::command_run_viewer);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(box_messages("Info_Message"), std::vector<std::string>{"The file: job_str.vesta does not exist!"});
  EXPECT_TRUE(drv::processes().empty());
  write_file(dir / "job_str.vesta", {"#VESTA_FORMAT_VERSION 3"});
  drv::select_menu(g::command_run_viewer);
  ASSERT_TRUE(serve_queued());
  ASSERT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"/opt/my viewer/bin/viewer", "job_str.vesta"}));
  EXPECT_EQ(drv::processes()[0].flags, 0);

  // Help: nothing without PRADEX, then the two page names.
  drv::select_menu(g::command_help);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(drv::help_pages().empty());
  g::suite_directory = "/opt/px";
  drv::select_menu(g::command_help);
  ASSERT_TRUE(serve_queued());
  gk::Win_Message m;
  m.value1 = g::button_help;
  EXPECT_TRUE(g::Gkelvra_Dispatch(gk::PushButton, m));
  EXPECT_EQ(drv::help_pages(), (std::vector<std::string>{"/opt/px/Html/Kelvra.html", "/opt/px/Html/kelvra.html"}));
}

TEST_F(Gkelvra_Window, OpenSaveAsAndTheDirectoryPicker) {
  fs::create_directories(dir / "jobs");
  write_file(dir / "jobs" / "st.qzf", srtio3_job);
  open();
  drv::answer_file("Kelvra GU-Interface", (dir / "jobs" / "st.qzf").string());
  drv::select_menu(g::command_open);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(g::job.code, "st");
  EXPECT_EQ(g::job.input_stem, (dir / "jobs" / "st").string());
  EXPECT_EQ(g::job.natoms, 3);
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_directory), (dir / "jobs").string());

  // Save as with a cancelled picker writes under the current code.
  fs::remove(dir / "jobs" / "st.qzf");
  drv::answer("Kelvra GU-Interface", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::select_menu(g::command_save_as);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(file_lines(dir / "jobs" / "st.qzf").front(), "Title SrTiO3 perovskite");
  // ... and with a name, under the new one.
  drv::answer_file("Kelvra GU-Interface", (dir / "copy.qzf").string());
  drv::select_menu(g::command_save_as);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(fs::exists(dir / "copy.qzf"));
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "copy");

  // Browse...: a chosen directory becomes current; a cancel empties the field.
  drv::answer_file("Select Working Directory", (dir / "jobs").string());
  drv::push_button(g::dialog_job, g::button_browse);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(fs::current_path(), dir / "jobs");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_directory), (dir / "jobs").string());
  drv::answer("Select Working Directory", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::push_button(g::dialog_job, g::button_browse);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_directory), "");
  EXPECT_TRUE(drv::failures().empty());
}

// An Open of a file whose TOL line kelvra refuses says so and keeps the job
// open before it, its name and its directory: a save then writes that job
// where it came from.
TEST_F(Gkelvra_Window, ARefusedOpenKeepsTheJob) {
  fs::create_directories(dir / "jobs");
  fs::create_directories(dir / "other");
  write_file(dir / "jobs" / "st.qzf", srtio3_job);
  std::vector<std::string> bad = srtio3_job;
  bad[0] = "Title another job";
  bad.push_back("TOL abc");
  write_file(dir / "other" / "bad.qzf", bad);
  open();
  drv::answer_file("Kelvra GU-Interface", (dir / "jobs" / "st.qzf").string());
  drv::select_menu(g::command_open);
  ASSERT_TRUE(serve_queued());
  ASSERT_EQ(g::job.code, "st");
  ASSERT_TRUE(error_messages().empty());

  drv::answer_file("Kelvra GU-Interface", (dir / "other" / "bad.qzf").string());
  drv::select_menu(g::command_open);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(error_messages(),
            std::vector<std::string>{"TOL in line 9 of bad.qzf takes one number (the tolerance of the bond-length "
                                     "limits, in %): 'abc' is not a number: TOL abc"});
  EXPECT_EQ(g::job.code, "st");
  EXPECT_EQ(g::job.title, "SrTiO3 perovskite");
  EXPECT_EQ(g::job.natoms, 3);
  EXPECT_EQ(fs::current_path(), dir / "jobs");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "st");
  drv::select_menu(g::command_save);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(file_lines(dir / "jobs" / "st.qzf").front(), "Title SrTiO3 perovskite");
  EXPECT_EQ(file_lines(dir / "other" / "bad.qzf"), bad);
}

// A file named on the command line whose TOL line kelvra refuses is said
// and is not the job's: the window shows a new job without a name, a save
// asks for a name (cancelled, nothing is written) and never writes the new
// job over the file.
TEST_F(Gkelvra_Window, AFileRefusedAtTheStartIsNeverWrittenOver) {
  std::vector<std::string> bad = srtio3_job;
  bad.push_back("TOL abc");
  write_file(dir / "bad.qzf", bad);
  open({"bad.qzf"});
  EXPECT_EQ(error_messages().size(), 1u);
  EXPECT_EQ(g::job.code, "");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "");
  drv::answer_escape("Kelvra GU-Interface");
  drv::select_menu(g::command_save);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(file_lines(dir / "bad.qzf"), bad);
  EXPECT_FALSE(fs::exists(dir / ".qzf"));
  drv::answer_file("Kelvra GU-Interface", (dir / "new.qzf").string());
  drv::select_menu(g::command_save);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(fs::exists(dir / "new.qzf"));
  EXPECT_EQ(file_lines(dir / "bad.qzf"), bad);
}

#ifdef GKELVRA_KELVRA_DIR
// kelvra of the build first on the search path while the object lives, and
// the programs started meanwhile run.
class Kelvra_On_Path {
 public:
  Kelvra_On_Path() {
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (std::string(GKELVRA_KELVRA_DIR) + ":" + old_path_).c_str(), 1);
    drv::run_processes(true);
  }
  ~Kelvra_On_Path() { setenv("PATH", old_path_.c_str(), 1); }
  Kelvra_On_Path(const Kelvra_On_Path&) = delete;
  Kelvra_On_Path& operator=(const Kelvra_On_Path&) = delete;

 private:
  std::string old_path_;
};

// Run as the user chooses it, kelvra run for real: the listing the window
// shows after the run, which is to end without an error box.
Editor_Seen run_and_see_the_listing() {
  Editor_Seen seen;
  close_editor_when_shown(seen);
  drv::select_menu(g::command_run);
  EXPECT_TRUE(serve_queued());
  EXPECT_TRUE(error_messages().empty()) << (error_messages().empty() ? "" : error_messages()[0]);
  return seen;
}

// The dialog starts with "No Map": a structure imported from a CIF and run
// at once, without a button touched, keeps the DISTANCE and DMAX lines the
// import wrote and gives the listing of its distances.
TEST_F(Gkelvra_Window, AFirstRunAfterImportCifGivesTheDistanceListing) {
  Kelvra_On_Path kelvra;
  write_file(dir / "lanio3.cif",
             {"data_LaNiO3", "_cell_length_a 5.4573", "_cell_length_b 5.4573", "_cell_length_c 13.1462",
              "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 120",
              "_symmetry_space_group_name_H-M 'R -3 c'", "loop_", "_atom_site_label", "_atom_site_type_symbol",
              "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
              "La1 La 0.0000 0.0000 0.2500 0.0050", "Ni1 Ni 0.0000 0.0000 0.0000 0.0030",
              "O1 O 0.5476 0.0000 0.2500 0.0090"});
  open();
  EXPECT_EQ(drv::field_state(g::dialog_job, g::radio_no_map), gk::FieldEnabled);
  gk::WDialogSelect(g::dialog_job);
  int selected = 0;
  gk::WDialogGetRadioButton(g::radio_bvs_map, selected);
  EXPECT_EQ(selected, g::radio_no_map) << "the dialog starts with No Map";
  gk::WDialogGetRadioButton(g::radio_no_output, selected);
  EXPECT_EQ(selected, g::radio_no_output);
  drv::answer_file("Kelvra GU-Interface", (dir / "lanio3.cif").string());
  drv::select_menu(g::command_import_cif);
  ASSERT_TRUE(serve_queued());
  const Editor_Seen seen = run_and_see_the_listing();
  // The job file as the run wrote it: distances and the import's Dmax, no map.
  const std::vector<std::string> job_file = file_lines(dir / "lanio3_qzf.qzf");
  auto has_keyword = [&](const std::string& line) {
    return std::find_if(job_file.begin(), job_file.end(), [&](const std::string& l) {
             std::istringstream words(l);
             std::string word;
             std::getline(words, word);
             return std::string(tlvr::text::stripped(word)) == line;
           }) != job_file.end();
  };
  EXPECT_TRUE(has_keyword("DISTANCE"));
  EXPECT_TRUE(has_keyword("DMAX  3.200 0.000"));
  EXPECT_FALSE(has_keyword("SOFTBVS"));
  EXPECT_FALSE(has_keyword("MAP"));
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.text.find("has not charge"), std::string::npos) << seen.text.substr(0, 3000);
  for (const char* atom : {"La1", "Ni1", "O1 "})
    EXPECT_NE(seen.text.find(std::string("Distances less than  3.2000  to atom:  ") + atom), std::string::npos)
        << atom;
  EXPECT_NE(seen.text.find("Bond type: NI - O       Num:    6"), std::string::npos) << "six oxygens about nickel";
}

// Run saves the job and starts kelvra, found in its folder of the build tree
// with nothing on the PATH: the VDIST instruction the form does not show is
// saved with the job, and the listing gives the distortion it asks for.
TEST_F(Gkelvra_Window, RunKeepsTheInstructionsTheFormDoesNotShow) {
  const char* path = std::getenv("PATH");
  const std::string old_path = path ? path : "";
  setenv("PATH", (dir / "no programs here").c_str(), 1);
  drv::run_processes(true);
  std::vector<std::string> lines = srtio3_job;
  lines.push_back("VDIST");
  write_file(dir / "job.qzf", lines);
  open({"job.qzf"});
  const Editor_Seen seen = run_and_see_the_listing();
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_FALSE(drv::processes().empty());
  EXPECT_EQ(drv::processes().back().program, std::string(GKELVRA_KELVRA_DIR) + "/kelvra");
  const std::vector<std::string> saved = file_lines(dir / "job.qzf");
  EXPECT_NE(std::find(saved.begin(), saved.end(), "VDIST"), saved.end());
  ASSERT_TRUE(seen.shown);
  EXPECT_NE(seen.text.find("Distortion for Coordination Polyhedra"), std::string::npos) << seen.text.substr(0, 3000);
}

TEST_F(Gkelvra_Window, EndToEndKelvraRunsOnTheTypedJob) {
  Kelvra_On_Path kelvra;
  open();
  type_srtio3_job();
  drv::click_check(g::dialog_job, g::field_distances);
  ASSERT_TRUE(serve_queued());
  const Editor_Seen seen = run_and_see_the_listing();
  ASSERT_TRUE(seen.shown);
  EXPECT_NE(seen.text.find("Sr"), std::string::npos);
  EXPECT_NE(seen.text.find("Bond-Valence"), std::string::npos) << seen.text.substr(0, 2000);
  EXPECT_TRUE(fs::exists(dir / "job_sum.bvs"));
  Editor_Seen summary;
  close_editor_when_shown(summary);
  drv::select_menu(g::command_summary);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(summary.shown);
}
#endif

}  // namespace
}  // namespace gkelvra_test
