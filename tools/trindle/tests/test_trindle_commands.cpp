// The commands as the user gives them through the window: what acts at
// start, Pattern Calculation with the start of the plotting program, View
// Results, Close, the cancelled pickers, Exit, and the window as a picture.
#include "trindle_test_support.h"

#include <algorithm>

namespace trindle_test {
namespace {

using TrindleCommands = Trindle_Window_Test;
namespace t = trindle;

// Puts a complete job on the form the way a user does. The answer to the file picker is laid ready
// first, because the picker opens while serve_queued handles the menu command that select_menu has
// only queued. Afterwards dir holds SrTiO3_Template.qzf and the form is filled. A failed assertion
// leaves this helper only, not the calling test.
void write_template_through_the_menu(const fs::path& dir) {
  drv::answer_file("Saving Template for Powder Pattern Calculation", (dir / "SrTiO3_Template.qzf").string());
  drv::select_menu(t::command_template);
  ASSERT_TRUE(serve_queued());
  ASSERT_EQ(t::command_state, 0);
}

// Checks the state before any job exists: commands that need a job are off, those that can bring
// one in or need none are on, and the fields of the empty form cannot be edited.
TEST_F(TrindleCommands, AtStartOnlyNewTemplateOpenViewResultsExitAndHelpAct) {
  EXPECT_EQ(drv::window_title(0), "Powder Pattern Calculator");
  EXPECT_EQ(drv::client_dialog(0), t::dialog_job);
  for (const int c : {t::command_close, t::command_save, t::command_save_as, t::command_print, t::command_calculate})
    EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), 0) << c;
  for (const int c : {t::command_new, t::command_template, t::command_open, t::command_view_results, t::command_exit,
                      t::command_about, t::command_manual})
    EXPECT_EQ(drv::menu_state(c, gk::ItemEnabled), 1) << c;
  for (const int f : {t::field_title, t::field_cell, t::field_natoms, t::field_atoms, t::field_lambda, t::field_browse})
    EXPECT_EQ(drv::field_state(t::dialog_job, f), gk::FieldDisabled) << f;
  std::vector<int> toolbar;
  // The whole sequence is compared, so the order of the buttons and the places of the zeros
  // between the groups count as well as the commands.
  for (const auto& b : drv::toolbar_buttons(0, gk::ToolbarMain)) toolbar.push_back(b.command);
  EXPECT_EQ(toolbar, (std::vector<int>{t::command_new, t::command_open, t::command_close, t::command_save,
                                       t::command_print, 0, t::command_calculate, 0, t::command_manual, 0,
                                       t::command_exit}));
  EXPECT_EQ(drv::menu_titles(0), (std::vector<std::string>{"File", "Pattern Calculation", "View Results", "Help"}));
}

TEST_F(TrindleCommands, PatternCalculationOfTheTemplateWritesBothFilesAndStartsThePlottingProgram) {
  write_template_through_the_menu(dir);
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), "Powder diffraction pattern calculation for SrTiO3");
  // The same command was disabled at start; loading the template is what enables it.
  EXPECT_EQ(drv::menu_state(t::command_calculate, gk::ItemEnabled), 1);
  drv::select_menu(t::command_calculate);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(error_messages().empty());
  EXPECT_TRUE(fs::exists(dir / "SrTiO3_Template_trindle.dat"));
  EXPECT_TRUE(fs::exists(dir / "SrTiO3_Template.powder"));
  // A single start for a single calculation; the later steps compare with this count to show that
  // nothing else was started.
  ASSERT_EQ(drv::processes().size(), 1u);
  // The pattern file is passed by its bare name, so the plotting program finds it only when
  // started in the job's folder.
  EXPECT_EQ(drv::processes()[0].argv, (std::vector<std::string>{"vantor-2006", "SrTiO3_Template_trindle.dat"}));
  EXPECT_EQ(drv::processes()[0].program, VANTOR2006_PROGRAM) << "vantor-2006 found in its folder of the build tree";
  EXPECT_EQ(drv::processes()[0].flags, 0);

  // A pattern file that is not there.
  fs::remove(dir / "SrTiO3_Template_trindle.dat");
  // Called directly and not through the menu, since Pattern Calculation would write the removed
  // file again before plotting it.
  t::Plot_Pattern_File();
  EXPECT_EQ(error_messages().back(), "Sorry, the file SrTiO3_Template_trindle.dat was not found");
  EXPECT_EQ(drv::processes().size(), 1u);

  // A failing field: only its message, no calculation, no start.
  gk::WDialogSelect(t::dialog_job);
  // The grid call acts on the dialog selected just before. One emptied cell is enough to make
  // reading the form fail, which has to stop the command before it calculates anything.
  gk::WGridClearCell(t::field_uvwx, 1, 1);
  drv::select_menu(t::command_calculate);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(error_messages().back(), "Problem reading UVW, X parameters!");
  // The pattern file was removed above, so its absence shows that the failed command did not reach
  // the writing of the file.
  EXPECT_FALSE(fs::exists(dir / "SrTiO3_Template_trindle.dat"));
  EXPECT_EQ(drv::processes().size(), 1u);
  EXPECT_EQ(t::command_state, 0) << "the loop sets a failed command back";
}

TEST_F(TrindleCommands, ViewResultsShowsTheListingOrSaysItIsMissing) {
  // No job has been opened yet, so the name in front of the extension is empty and the message
  // speaks of a bare .powder.
  drv::select_menu(t::command_view_results);
  ASSERT_TRUE(serve_queued());
  ASSERT_FALSE(info_messages().empty());
  EXPECT_EQ(info_messages().back(), "The file .powder does not exist!");

  write_template_through_the_menu(dir);
  drv::select_menu(t::command_calculate);
  ASSERT_TRUE(serve_queued());
  std::string title, text;
  // This step runs while the editor window is open, so it must be set before the command is
  // served. Title and text are read inside it because window 1 is gone once serve_queued returns,
  // and its close request is what lets the command finish.
  drv::user_step([&] {
    title = drv::window_title(1);
    text = drv::editor_text(1);
    drv::request_close(1);
  });
  drv::select_menu(t::command_view_results);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(title, "Trindle Text Editor");
  EXPECT_NE(text.find(" => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"), std::string::npos);
  // Closing the editor must end that window alone, not the main window or the program.
  EXPECT_FALSE(drv::window_open(1)) << "closed on the request";
  EXPECT_TRUE(drv::window_open(0));
}

TEST_F(TrindleCommands, CloseOfAJobWithoutCodeAsksForANameAndACancelStillClearsTheForm) {
  write_template_through_the_menu(dir);
  // Without a code Close has no file name to save under and must ask for one.
  t::job.job_code.clear();
  // Stands for a user who cancels the picker. Close then saves nothing but still goes on to empty
  // the form.
  drv::answer("Powder Pattern Calculation", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  // The files are counted before and after, so a file written under any name would show, not only
  // one under an expected name.
  const auto files_before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  drv::select_menu(t::command_close);
  ASSERT_TRUE(serve_queued());
  // The recorded prompts prove that the picker did appear; without this the test would also pass
  // if Close had skipped the question.
  EXPECT_TRUE(std::any_of(drv::prompts().begin(), drv::prompts().end(), [](const drv::Prompt_Info& p) {
    return p.kind == drv::PromptFileSave && p.title == "Powder Pattern Calculation";
  }));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), files_before) << "nothing written";
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), "");
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_title), gk::FieldDisabled);
  EXPECT_EQ(drv::menu_state(t::command_save, gk::ItemEnabled), 0);
}

TEST_F(TrindleCommands, SaveAsTakesTheChosenNameAsTheCode) {
  write_template_through_the_menu(dir);
  // Save As is given a full path, yet the job's code becomes only the file name without folder and
  // extension: copy.qzf gives "copy".
  drv::answer_file("Powder Pattern Calculation", (dir / "copy.qzf").string());
  drv::select_menu(t::command_save_as);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(fs::exists(dir / "copy.qzf"));
  EXPECT_EQ(t::job.job_code, "copy");
  // No answer to a picker is laid ready for this Save: the job now has a code, so it goes straight
  // to copy.qzf.
  drv::select_menu(t::command_save);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(file_lines(dir / "copy.qzf")[0], "Title Powder diffraction pattern calculation for SrTiO3");
}

// Save As keeps the name of the pattern file the job was given (the
// template's, or one typed as long as the field takes): opened again, the
// saved job gives the same name, and saved again the same file.
TEST_F(TrindleCommands, SaveAsKeepsTheNameOfThePatternFile) {
  // The suffix has 12 characters and 68 + 12 = 80, so a name cut by even one character on the way
  // through form and file would show.
  const std::string long_name = std::string(68, 'p') + "_trindle.dat";  // the 80 characters of the field
  for (const std::string& pattern : {std::string("SrTiO3_Template_trindle.dat"), long_name}) {
    SCOPED_TRACE(pattern);
    write_template_through_the_menu(dir);
    gk::WDialogSelect(t::dialog_job);
    // The name is typed into the form and not set in the job, so Save As has to read the form
    // before it writes.
    gk::WDialogPutString(t::field_output_name, pattern);
    drv::answer_file("Powder Pattern Calculation", (dir / "copy.qzf").string());
    drv::select_menu(t::command_save_as);
    ASSERT_TRUE(serve_queued());
    const std::vector<std::string> saved = file_lines(dir / "copy.qzf");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "POWfile " + pattern), saved.end());
    // With the job's name emptied first, the name found after Open cannot simply be the old value
    // left in the job.
    t::job.output_data_name.clear();
    drv::answer_file("Powder Pattern Calculation", (dir / "copy.qzf").string());
    drv::select_menu(t::command_open);
    ASSERT_TRUE(serve_queued());
    EXPECT_EQ(t::job.output_data_name, pattern);
    EXPECT_EQ(drv::field_text(t::dialog_job, t::field_output_name), pattern);
    drv::select_menu(t::command_save);
    ASSERT_TRUE(serve_queued());
    // A second save of the reopened job must give the same lines, so nothing is lost or changed in
    // one round of saving and opening.
    EXPECT_EQ(file_lines(dir / "copy.qzf"), saved);
  }
}

// Two jobs opened one after the other through the window, the second
// without a POWfile line (or a CIF file): each pattern goes to the job's own
// file, the first job's pattern is not written over, and Save names the
// second job's own file. A file refused on Open leaves the job shown with
// its own name.
TEST_F(TrindleCommands, EachJobWritesItsPatternUnderItsOwnName) {
  // The POWfile line must stay the seventh: the end of the test reads it by its index, 6.
  write_file(dir / "rutile.qzf", {"Title  Rutile", "Cell 4.5937 4.5937 2.9587 90 90 90", "Spgr P 42/m n m",
                                  "Jobtype   X-rays", "Lambda 1.5406", "Pattern 20.0 0.05 60.0",
                                  "POWfile rutile_trindle.dat", "Atom Ti Ti 0 0 0 0.5",
                                  "Atom O O 0.3048 0.3048 0 0.5"});
  // Without a POWfile line the pattern name has to come from the job's own file name, not from the
  // rutile job opened before it.
  write_file(dir / "zno.qzf", {"Title  ZnO", "Cell 3.2498 3.2498 5.2066 90 90 120", "Spgr P 63 m c",
                               "Jobtype   X-rays", "Lambda 1.5406", "Pattern 20.0 0.05 60.0",
                               "Atom Zn1 Zn 0.333333 0.666667 0.0 0.5", "Atom O1 O 0.333333 0.666667 0.3819 0.5"});
  write_file(dir / "nacl.cif", {"data_nacl", "_cell_length_a 5.6402", "_cell_length_b 5.6402",
                                "_cell_length_c 5.6402", "_cell_angle_alpha 90", "_cell_angle_beta 90",
                                "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'F m -3 m'", "loop_",
                                "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                                "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                                "Na1 Na 0 0 0 0.01", "Cl1 Cl 0.5 0.5 0.5 0.01"});
  // Broken in several places: a cell of two lengths, a space group that does not exist and
  // coordinates that are not numbers. Open must refuse it and leave the shown job alone.
  write_file(dir / "damaged.qzf", {"Title  x", "Cell 3.9 3.9", "Spgr P q q q", "Atom Sr Sr a b c"});
  // Lays the picker's answer ready, queues Open and serves it. It does not ask for success,
  // because the same steps are used for the damaged file; the callers judge the result.
  const auto open = [&](const std::string& name) {
    drv::answer_file("Powder Pattern Calculation", (dir / name).string());
    drv::select_menu(t::command_open);
    ASSERT_TRUE(serve_queued());
  };
  const auto calculate = [] {
    drv::select_menu(t::command_calculate);
    ASSERT_TRUE(serve_queued());
  };
  open("rutile.qzf");
  calculate();
  ASSERT_TRUE(fs::exists(dir / "rutile_trindle.dat"));
  // The contents are kept, since the file's mere existence would not show whether a later job had
  // written over it.
  const std::vector<std::string> rutile = file_lines(dir / "rutile_trindle.dat");
  struct Case {
    std::string job, code, pattern;
  };
  for (const Case& c : {Case{"zno.qzf", "zno", "zno_trindle.dat"}, Case{"nacl.cif", "nacl", "nacl_trindle.dat"}}) {
    SCOPED_TRACE(c.job);
    // Counted anew for each job, because the refused file of the round before has already added
    // its message.
    const std::size_t errors = error_messages().size();
    open(c.job);
    // The name is the code with _trindle.dat added, for example zno.qzf to zno_trindle.dat; the
    // CIF file follows the same rule.
    EXPECT_EQ(drv::field_text(t::dialog_job, t::field_output_name), c.pattern);
    calculate();
    EXPECT_EQ(error_messages().size(), errors);
    EXPECT_TRUE(fs::exists(dir / c.pattern));
    EXPECT_EQ(file_lines(dir / "rutile_trindle.dat"), rutile) << "the first job's pattern is not written over";
    // The plotting program must be given the second job's file, so the name has to be right at the
    // start of the process as well as on disk.
    EXPECT_EQ(drv::processes().back().argv, (std::vector<std::string>{"vantor-2006", c.pattern}));
    // A refused file: the job shown keeps its name, code and pattern file.
    open("damaged.qzf");
    EXPECT_EQ(error_messages().size(), errors + 1);
    // Open must not take over the name or code of a file before it has been read successfully, or
    // the Save below would write the shown job under the damaged file's name.
    EXPECT_EQ(t::job.job_code, c.code);
    drv::select_menu(t::command_save);
    ASSERT_TRUE(serve_queued());
    // A job that came from a CIF file is saved as a .qzf too, so nacl.cif leads to a new nacl.qzf.
    EXPECT_TRUE(fs::exists(dir / (c.code + ".qzf")));
    const std::vector<std::string> saved = file_lines(dir / (c.code + ".qzf"));
    EXPECT_NE(std::find(saved.begin(), saved.end(), "POWfile " + c.pattern), saved.end());
    EXPECT_EQ(std::find(saved.begin(), saved.end(), "POWfile rutile_trindle.dat"), saved.end());
    // Saving the second job must not have touched the first job's file.
    EXPECT_EQ(file_lines(dir / "rutile.qzf")[6], "POWfile rutile_trindle.dat");
  }
}

// A job opened and saved through the window keeps every value as its file
// gave it, whatever digits the form's cells show (x/a in F10.4, the cell in
// F14.5, the wavelength in F12.5, the widths in F10.5, the background in
// F12.3): opened again, the saved job holds the same values, the occupancy
// computed for a site of 2 in 12 (1/6) among them.
TEST_F(TrindleCommands, OpenAndSaveThroughTheWindowKeepEveryValueAsTheFileGaveIt) {
  // The values carry more digits than the form shows: 0.381912 appears as 0.3819 in F10.4. Had
  // Save taken the numbers from the cells, the digits after that would be lost.
  write_file(dir / "zno.qzf", {"Title  ZnO", "Cell 3.249856 3.249856 5.206613 90 90 120", "Spgr P 63 m c",
                               "Jobtype   X-rays", "Lambda 1.540598", "UVWX 0.0123456 -0.00987654 0.0054321 0.000123456",
                               "Pattern 10.125 0.0125 120.0625", "Backgd 12.3456", "Size_LG 1234.567 987.654",
                               "Atom Zn1 Zn 0.333333 0.666667 0.0 0.5",
                               "Atom O1 O 0.333333 0.666667 0.381912 0.456789 0.1234567"});
  const auto open = [&] {
    drv::answer_file("Powder Pattern Calculation", (dir / "zno.qzf").string());
    drv::select_menu(t::command_open);
    ASSERT_TRUE(serve_queued());
    ASSERT_EQ(t::command_state, 0);
  };
  // Flattens the job in a fixed order: 11 job values, 6 for the cell, then x, y, z, B and
  // occupancy for each atom. The length of 27 and the index 21 used below rest on this order.
  const auto values = [] {
    std::vector<float> v = {t::job.lambda, t::job.u,      t::job.v,          t::job.w,      t::job.x,
                            t::job.thmin,  t::job.step,   t::job.thmax,      t::job.background,
                            t::job.size_l, t::job.size_g};
    for (float f : t::job.cell.Lengths) v.push_back(f);
    for (float f : t::job.cell.Angles) v.push_back(f);
    for (int i = 0; i < t::job.atoms.natoms; ++i) {
      const auto& a = t::job.atoms.atom[static_cast<std::size_t>(i)];
      for (float f : {a.x[0], a.x[1], a.x[2], a.biso, a.occ}) v.push_back(f);
    }
    return v;
  };
  open();
  const std::vector<float> read = values();
  ASSERT_EQ(read.size(), 17u + 10u);
  // Index 21 is 17 + 4, the fifth value of the first atom. The file gives Zn1 no occupancy, so the
  // program fills in 2 / 12 from the multiplicity of its site.
  EXPECT_NEAR(read[21], 1.0f / 6.0f, 1e-7f) << "the occupancy of Zn1 on its site of 2 in 12";
  drv::select_menu(t::command_save);
  ASSERT_TRUE(serve_queued());
  const std::vector<std::string> saved = file_lines(dir / "zno.qzf");
  // 0.3333 followed by a blank is x as the form shows it; the full 0.333333 has another digit
  // there and does not match.
  for (const std::string& line : saved) EXPECT_EQ(line.find("0.3333 "), std::string::npos) << line;
  open();
  const std::vector<float> back = values();
  ASSERT_EQ(back.size(), read.size());
  // The tolerance is relative, so a value of 0, such as the z of Zn1, must come back exactly.
  for (std::size_t k = 0; k < read.size(); ++k)
    EXPECT_NEAR(back[k], read[k], 1.0e-6f * std::fabs(read[k])) << "value " << k;
  // Saved again unchanged, the file is the same.
  drv::select_menu(t::command_save);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(file_lines(dir / "zno.qzf"), saved);
}

// Escape on the job form of the main window leaves it as it is.
TEST_F(TrindleCommands, EscapeLeavesTheMainWindowAsItIs) {
  write_template_through_the_menu(dir);
  // The typed text makes the form differ from the job, so a dialog that was closed or refilled on
  // Escape would show in the last check.
  drv::type_into(t::dialog_job, t::field_title, "typed");
  drv::dialog_key(t::dialog_job, drv::KeyEscape);
  ASSERT_TRUE(serve_queued()) << "the program goes on";
  EXPECT_TRUE(drv::dialog_shown(t::dialog_job));
  EXPECT_EQ(drv::client_dialog(0), t::dialog_job);
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), "typed");
}

TEST_F(TrindleCommands, CancelledPickersKeepTheJobAndTheProgramGoesOn) {
  write_template_through_the_menu(dir);
  gk::WDialogSelect(t::dialog_job);
  // An edit not yet saved is put on the form, so that a cancelled command which reloaded or
  // cleared it would be noticed.
  gk::WDialogPutString(t::field_title, "Unsaved edit");
  // The cancel is laid ready before Open is queued. A cancel must count as nothing chosen, not as
  // a failure or as Exit.
  drv::answer("Powder Pattern Calculation", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::select_menu(t::command_open);
  EXPECT_TRUE(serve_queued()) << "a cancelled Open does not end the program";
  drv::answer("Saving Template for Powder Pattern Calculation",
              [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::select_menu(t::command_template);
  EXPECT_TRUE(serve_queued()) << "nor does a cancelled Template";
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), "Unsaved edit") << "and the edits stay";
  // The job's file name must survive as well, or a later Save would go to the wrong place.
  EXPECT_EQ(t::job.job_file_name, "SrTiO3_Template.qzf");

  // Open of a job by its picker: the folder of the file becomes the working directory.
  fs::create_directory(dir / "jobs");
  // Copied from the file on disk, which still has the template's title; that title on the form at
  // the end shows that the file was read and the edit dropped.
  fs::copy_file(dir / "SrTiO3_Template.qzf", dir / "jobs" / "other.qzf");
  drv::answer_file("Powder Pattern Calculation", (dir / "jobs" / "other.qzf").string());
  drv::answer_button("Save", 2);  // the edit is not to be saved
  drv::select_menu(t::command_open);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(t::job.job_code, "other");
  // Files are named relative to the working directory, so it has to follow the opened job for its
  // pattern and listing to land beside it.
  EXPECT_EQ(fs::current_path(), dir / "jobs");
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), "Powder diffraction pattern calculation for SrTiO3");
}

TEST_F(TrindleCommands, ExitEndsTheProgramAndTheWindowRendersToPng) {
  write_template_through_the_menu(dir);
  // The picture is written and read back, so a file that is not a readable PNG fails here, and one
  // of a few pixels fails at the size checks.
  ASSERT_TRUE(drv::render_window_png(0, (dir / "trindle.png").string()));
  gk::Rgba_Image image;
  std::string error;
  ASSERT_TRUE(drv::read_png((dir / "trindle.png").string(), image, error)) << error;
  EXPECT_GT(image.width, 300);
  EXPECT_GT(image.height, 300);
  // If the environment variable is set, the picture is also copied to the path it holds, for
  // looking at the window; otherwise nothing is kept here.
  if (const char* keep = std::getenv("TRINDLE_KEEP_PNG")) fs::copy_file(dir / "trindle.png", keep, fs::copy_options::overwrite_existing);
  drv::select_menu(t::command_new);
  drv::select_menu(t::command_exit);
  // Queued behind Exit on purpose: serving must stop at Exit and report false, and command_state
  // must still be -1 and not the result of this command.
  drv::select_menu(t::command_new);
  EXPECT_FALSE(serve_queued());
  EXPECT_EQ(t::command_state, -1);
  // The whole loop: Exit ends it and closes the window.
  drv::select_menu(t::command_exit);
  // The handler runs the loop itself until Exit, so Exit must be queued before the call; with no
  // such command waiting the loop would have nothing to end it.
  t::Trindle_Command_Handler();
  EXPECT_FALSE(drv::window_open(0));
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
}  // namespace trindle_test
