// The job dialog: one table of reads (what each failing field group shows
// and what it leaves read), the job shown in the dialog, and the grid of
// atoms as the number of atoms changes.
#include "trindle_test_support.h"

#include <functional>

namespace trindle_test {
namespace {

using TrindleDialog = Trindle_Window_Test;
namespace t = trindle;

// Each case starts from the template shown in the dialog, makes its edits, reads the dialog once
// and then looks at both the error box and the job. The cases that fail check what the job still
// holds, since a read that stops part way must not leave the earlier fields in it.
TEST_F(TrindleDialog, OneTableOfReads) {
  struct Case {
    std::string what;
    // The edits and checks are functions rather than values because they must run in the loop
    // below, after the dialog has been filled again for their case.
    std::function<void()> edit;       // the user's edits of the shown template
    std::string message;              // the error box, "" for none
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a failing cell grid leaves the title and group read before it out of the job",
       [] {
         // Title and group are both valid edits. Only the cleared cell in column 2 of the cell
         // grid fails, so a changed title or group in the job could come only from storing fields
         // before the whole form was read.
         gk::WDialogPutString(t::field_title, "New title");
         gk::WDialogPutString(t::field_group, "P 1");
         gk::WGridClearCell(t::field_cell, 2, 1);
       },
       "Problems reading cell parameters!",
       [] {
         EXPECT_EQ(t::job.title, "Powder diffraction pattern calculation for SrTiO3");
         EXPECT_EQ(t::job.group.Spg_Number, 221);
       }},
      {"a failing atom row after the group and the cell leaves the whole job as it was",
       [] {
         gk::WDialogPutString(t::field_group, "P 1");
         gk::WGridPutCellReal(t::field_cell, 1, 1, 4.5f);
         gk::WDialogPutInteger(t::field_natoms, 2);
         // Grid calls take the column first and the row second. Row 1 stays readable with its new
         // label Ba, and the text in column 3 of row 2 fails, so the reader has passed one good
         // atom when it stops. The check for three atoms, the first labelled Sr, shows that
         // neither the new count nor the new label reached the job.
         gk::WGridPutCellString(t::field_atoms, 1, 1, "Ba");
         gk::WGridPutCellString(t::field_atoms, 3, 2, "x/a");
       },
       "Problem reading atoms parameters!",
       [] {
         EXPECT_EQ(t::job.group.Spg_Number, 221);
         EXPECT_FLOAT_EQ(t::job.cell.Lengths[0], 3.9f);
         ASSERT_EQ(t::job.atoms.natoms, 3) << "no half-read atom list";
         EXPECT_EQ(t::job.atoms.atom[0].label, "Sr");
       }},
      {"no atoms and no wavelength read",
       [] {
         // The wavelength of 2.5 is itself valid. The count of zero refuses the form, so the job
         // must still hold the template's 1.56.
         gk::WDialogPutInteger(t::field_natoms, 0);
         gk::WDialogPutReal(t::field_lambda, 2.5f);
       },
       "No atoms was defined!", [] { EXPECT_FLOAT_EQ(t::job.lambda, 1.56f); }},
      {"an invalid symbol gives the library's message",
       [] { gk::WDialogPutString(t::field_group, "Q 9 x"); }, "*",
       [] { EXPECT_EQ(t::job.group.Spg_Number, 221) << "the group stays"; }},
      {"a name without .dat", [] { gk::WDialogPutString(t::field_output_name, "mypat"); }, "",
       [] { EXPECT_EQ(t::job.output_data_name, "mypat.dat"); }},
      {"the test for .dat is case-sensitive", [] { gk::WDialogPutString(t::field_output_name, "mypat.DAT"); }, "",
       [] { EXPECT_EQ(t::job.output_data_name, "mypat.DAT.dat"); }},
      {"a blank name gives the code's", [] { gk::WDialogClearField(t::field_output_name); }, "",
       [] { EXPECT_EQ(t::job.output_data_name, "SrTiO3_Template_trindle.dat"); }},
      {"with 1037 clear the supercell fields are not read",
       [] {
         // Both edits would spoil a supercell read: one blanks the B and the other a repetition.
         // No error box may appear, which shows that the clear check box keeps these fields out of
         // the read.
         gk::WDialogClearField(t::field_random_b);
         gk::WGridClearCell(t::field_supercell_n, 1, 1);
       },
       "", [] { EXPECT_FALSE(t::job.supercell_on); }},
      {"with 1037 checked they are",
       [] {
         gk::WDialogPutCheckBox(t::field_supercell_on, 1);
         gk::WDialogPutReal(t::field_random_b, 0.2f);
         // Only the first repetition is typed. The other two keep the 1 they were given by the
         // defaults, so the job reads 3, 1, 1.
         gk::WGridPutCellInteger(t::field_supercell_n, 1, 1, 3);
         gk::WDialogPutCheckBox(t::field_save_all_atoms, 1);
       },
       "",
       [] {
         EXPECT_TRUE(t::job.supercell_on);
         EXPECT_FLOAT_EQ(t::job.random_b, 0.2f);
         EXPECT_EQ(t::job.supercell_n, (std::array<int, 3>{3, 1, 1}));
         EXPECT_TRUE(t::job.save_all_atoms);
       }},
      {"a failing supercell grid",
       [] {
         gk::WDialogPutCheckBox(t::field_supercell_on, 1);
         // A valid B is entered too, so the cleared second repetition is the one fault planted in
         // the supercell fields.
         gk::WDialogPutReal(t::field_random_b, 0.2f);
         gk::WGridClearCell(t::field_supercell_n, 2, 1);
       },
       "Problem reading the SuperCell dimensions!", [] {}},
      {"a failing atom row", [] { gk::WGridPutCellString(t::field_atoms, 4, 2, "abc"); },
       "Problem reading atoms parameters!", [] {}},
      {"a failing range", [] { gk::WGridClearCell(t::field_range, 2, 1); },
       "Problem reading Thmin, Step, Thmax parameters!", [] {}},
      {"a work directory that cannot be entered",
       [] { gk::WDialogPutString(t::field_work_directory, "/no/such/folder"); },
       "The work directory /no/such/folder cannot be entered", [] {}},
      {"everything read",
       [] {
         gk::WDialogPutRadioButton(t::field_xrays);
         // Column 3 of this grid is the third width, so the value must arrive in w and not in one
         // of its neighbours.
         gk::WGridPutCellReal(t::field_uvwx, 3, 1, 0.5f);
         gk::WDialogPutReal(t::field_background, 7.0f);
         gk::WDialogPutCheckBox(t::field_save_reflections, 1);
       },
       "",
       [] {
         EXPECT_EQ(t::job.job_type, 0);
         EXPECT_FLOAT_EQ(t::job.w, 0.5f);
         EXPECT_FLOAT_EQ(t::job.background, 7.0f);
         EXPECT_TRUE(t::job.save_reflections);
         EXPECT_EQ(t::job.atoms.natoms, 3);
         EXPECT_EQ(t::job.atoms.atom[2].label, "O");
         EXPECT_FLOAT_EQ(t::job.atoms.atom[2].occ, 3.0f);
         // The limit follows from the last angle and the wavelength: (140 + 10) / 2 = 75 degrees,
         // and sin 75 / 1.56 = 0.96593 / 1.56 = 0.61918.
         EXPECT_NEAR(t::job.s_max, 0.61918f, 5e-6f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the reset and the defaults remove what the case before left, the template
    // then fills the job, and showing it fills the fields that the edits change. Edits made before
    // the dialog is shown would be overwritten by the template's values.
    t::Reset_Trindle_State();
    t::Default_Pattern_Data();  // the form of New: 1037 clear, the multipliers 1
    load_template(dir);
    t::Show_Pattern_Dialog();
    gk::WDialogSelect(t::dialog_job);
    c.edit();
    // The count is taken after the edits and just before the read, so messages of earlier cases do
    // not count towards this one.
    const std::size_t before = error_messages().size();
    t::Load_Powder_Pattern_Dialog();
    if (c.message.empty()) {
      EXPECT_EQ(t::command_state, 0);
      EXPECT_EQ(error_messages().size(), before);
    } else {
      EXPECT_EQ(t::command_state, 1);
      // Exactly one box is wanted, so a failing field may not be followed by further messages from
      // the fields after it. The assertion also ensures that there is a last message to compare.
      ASSERT_EQ(error_messages().size(), before + 1);
      // A star stands for a message whose text is not compared; that one box was shown is still
      // checked above.
      if (c.message != "*") {
        EXPECT_EQ(error_messages().back(), c.message);
      }
    }
    c.check();
  }
}

TEST_F(TrindleDialog, AGroupGivenByNumberShowsItsSymbolAndTheAtomGridItsRows) {
  write_file(dir / "num.qzf", {"Title  By number", "Cell 3.9 3.9 3.9 90 90 90", "Spgr 221",
                               "Atom Sr Sr 0.5 0.5 0.5 0.44 1.0"});
  // The bare file name works because the current directory is the test's own folder. The code
  // given here, num, is what the pattern file's name is built from, as the file has no POWfile
  // line.
  t::Load_Powder_Pattern_Qzf("num.qzf", "num");
  ASSERT_EQ(t::command_state, 0);
  t::Show_Pattern_Dialog();
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_group), "P m -3 m");
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_output_name), "num_trindle.dat");
  gk::WDialogSelect(t::dialog_job);
  EXPECT_EQ(gk::WInfoGrid(t::field_atoms, gk::GridRows), 5);
  EXPECT_EQ(drv::grid_cell_state(t::dialog_job, t::field_atoms, 1, 1), gk::FieldEnabled);
  // With one atom the grid still has five rows. Rows 2 to 5 are spare, and all seven of their
  // columns must have the state that sets them apart from the enabled row 1.
  for (int r = 2; r <= 5; ++r)
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(drv::grid_cell_state(t::dialog_job, t::field_atoms, c, r), 2) << r << c;
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_random_b), gk::FieldDisabled);
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_title), gk::FieldEnabled);

  // The user sets three atoms: nine rows, rows 4 to 9 hold none and are never read.
  drv::type_into(t::dialog_job, t::field_natoms, "3");
  // Typing only queues the event. The grid gets its new rows when the queue is served, so the row
  // count may not be checked before this.
  ASSERT_TRUE(serve_queued());
  gk::WDialogSelect(t::dialog_job);
  EXPECT_EQ(gk::WInfoGrid(t::field_atoms, gk::GridRows), 9);
  EXPECT_EQ(drv::grid_cell_state(t::dialog_job, t::field_atoms, 7, 3), gk::FieldEnabled);
  EXPECT_EQ(drv::grid_cell_state(t::dialog_job, t::field_atoms, 1, 9), 2);
  // Row 1 still holds the atom from the file. The two new rows need a label, a type and five
  // readable numbers, or the read below would be refused.
  for (int r = 2; r <= 3; ++r) {
    gk::WGridPutCellString(t::field_atoms, 1, r, "Ti" + std::to_string(r));
    gk::WGridPutCellString(t::field_atoms, 2, r, "Ti");
    for (int c = 3; c <= 7; ++c) gk::WGridPutCellReal(t::field_atoms, c, r, 0.0f);
  }
  // Row 5 lies past the three atoms. The same kind of text within the first three rows would give
  // the atoms error, so a read without error shows that the reader stops at the atom count.
  gk::WGridPutCellString(t::field_atoms, 3, 5, "not an atom");
  t::Load_Powder_Pattern_Dialog();
  EXPECT_EQ(t::command_state, 0);
  EXPECT_EQ(t::job.atoms.natoms, 3);

  // The option box is the form's until the form is read whole.
  drv::click_check(t::dialog_job, t::field_save_reflections);
  ASSERT_TRUE(serve_queued());
  EXPECT_FALSE(t::job.save_reflections) << "not taken at once";
  t::Load_Powder_Pattern_Dialog();
  EXPECT_TRUE(t::job.save_reflections);

  // Twelve atoms: twelve rows.
  drv::type_into(t::dialog_job, t::field_natoms, "12");
  ASSERT_TRUE(serve_queued());
  gk::WDialogSelect(t::dialog_job);
  EXPECT_EQ(gk::WInfoGrid(t::field_atoms, gk::GridRows), 12);
  EXPECT_EQ(drv::grid_cell_state(t::dialog_job, t::field_atoms, 1, 12), gk::FieldEnabled);

  // The supercell box enables its fields.
  drv::click_check(t::dialog_job, t::field_supercell_on);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_random_b), gk::FieldEnabled);
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_supercell_n), gk::FieldEnabled);
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_save_all_atoms), gk::FieldEnabled);
  EXPECT_TRUE(drv::failures().empty());
}

// Right after New the form and the job differ: the form shows X-rays while the job holds neutrons.
// Code that needs the radiation the user sees must therefore read the dialog first.
TEST_F(TrindleDialog, NewClearsTheFormWithXRaysSelectedAndBrowseFillsTheWorkDirectory) {
  load_template(dir);
  t::Show_Pattern_Dialog();
  t::Default_Pattern_Data();
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_title), "");
  gk::WDialogSelect(t::dialog_job);
  int selected = 0;
  // The call returns the identifier of the selected button of the group, not a yes or no, hence
  // the comparison with the X-ray button itself.
  gk::WDialogGetRadioButton(t::field_xrays, selected);
  EXPECT_EQ(selected, t::field_xrays);
  EXPECT_EQ(t::job.job_type, 1) << "while the job holds the neutron defaults";
  EXPECT_EQ(drv::field_state(t::dialog_job, t::field_atoms), gk::FieldDisabled);
  EXPECT_EQ(drv::menu_state(t::command_calculate, gk::ItemEnabled), 1);

  fs::create_directory(dir / "sub");
  // The answer is registered before the button is pushed, because the folder prompt opens while
  // the queue is being served.
  drv::answer("Selecting Work Directory for PowderPattern",
              [&](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonOK, (dir / "sub").string()); });
  drv::push_button(t::dialog_job, t::field_browse);
  ASSERT_TRUE(serve_queued());
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_work_directory), (dir / "sub").string());
  EXPECT_EQ(fs::current_path(), dir) << "the directory changes when the dialog is read";
  drv::answer("Selecting Work Directory for PowderPattern",
              [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::push_button(t::dialog_job, t::field_browse);
  ASSERT_TRUE(serve_queued());
  // A cancel does not keep the folder chosen before: the field goes from the sub folder back to
  // the current directory, which is still the test's folder.
  EXPECT_EQ(drv::field_text(t::dialog_job, t::field_work_directory), fs::current_path().string());
}

// The window opens whole on a screen of 1280 x 1024: its frame within it,
// the dialog inside the frame, every control whole and every value whole in
// its column.
TEST_F(TrindleDialog, TheWindowOpensWholeOnAScreenOf1280By1024) {
  load_template(dir);
  t::Show_Pattern_Dialog();
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // faults found.
  EXPECT_EQ(drv::screen_faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace trindle_test
