// The input-data dialog headless, each step of the user scripted: a new
// job from empty pages to the input file it writes, the fields each page
// enables as others change, the space-group page on the table of settings,
// the atoms page, the message of each page's failing read, Cancel, the
// Edit commands on their pages, and every page whole on the screen.
#include <map>

#include "gorvex_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_symmetry_tables.h"

namespace gorvex_test {
namespace {

using Input_Dialog = Gorvex_Test;
namespace st = tlvr::symmetry_tables;

// The user brings a page to the front, as before working on it.
void on_page(int page) { drv::choose_tab(116, 1002, page); }

// Both calls act on shared state: WDialogSelect makes 116 the current dialog, and WDialogGetTab
// then asks its tab control 1002 for the id of the page in front. The selection stays changed
// afterwards, so a caller that goes on to raw gk calls must select its own page first.
int front_page() {
  int page = 0;
  gk::WDialogSelect(116);
  gk::WDialogGetTab(1002, page);
  return page;
}

// A job every page reads without a complaint.
void valid_job() {
  // The code name ends up in names derived from it: with 10 peaks asked for, the peaks page shows
  // xx.pks.
  g::Code_Name = "xx";
  g::Reflection_File = "xx.fou";
  g::Fourier_Job.title = "a job";
  // Lengths a, b, c, then the angles in degrees. Only beta differs from 90, which suits the
  // monoclinic symbol set next.
  g::Fourier_Job.cell = {5, 6, 7, 90, 100, 90};
  g::Fourier_Job.group_symbol = "P 1 21/c 1";
  // Each slot stands for one quantity, in the order h, k, l, fo, fc, si, ph, a, b, and holds the
  // number of its column in the reflection file. A 0 means the file has no such column, so this
  // job has seven columns and no a or b.
  g::Fourier_Job.columns = {1, 2, 3, 4, 5, 6, 7, 0, 0};
  g::Fourier_Job.atoms = atom_list({{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.4f, 0.5f, 0.6f}}, {"O2", {0.7f, 0.8f, 0.9f}}});
}

// The first row of a group's number in the table of settings.
int first_row(int number) {
  // The table is filled here because reading the space-group page leaves it empty. The result
  // counts rows from 1, as the list fields do, so indexing the table takes row - 1. A result of 0
  // says the number was not found, which callers must rule out before they subtract.
  st::set_spgr_info();
  for (std::size_t r = 0; r < st::spgr_info.size(); ++r)
    if (st::spgr_info[r].it_number == number) return static_cast<int>(r) + 1;
  return 0;
}

// The input-data dialog opens whole on a screen of 1280 x 1024 over the
// window, on each of its pages.
TEST_F(Input_Dialog, TheDialogOpensWholeOnAScreenOf1280By1024) {
  // The step is only queued here and runs while New_Input_File waits on the dialog, so the map it
  // fills by reference has to outlive that call.
  std::map<int, std::vector<std::string>> faults;
  drv::user_step([&] {
    for (int page : {102, 103, 104, 105, 106, 109, 115}) {
      on_page(page);
      faults[page] = drv::screen_faults();
    }
    drv::push_button(116, gk::IdCancel);
  });
  g::Gorvex_Init();
  g::New_Input_File();
  // Without this count a step that did not run would leave the map empty, and the loop below would
  // pass with nothing checked.
  ASSERT_EQ(faults.size(), 7u);
  for (const auto& [page, found] : faults) EXPECT_EQ(found, std::vector<std::string>{}) << "page " << page;
}

TEST_F(Input_Dialog, ANewJobFromEmptyPagesWritesItsInputFile) {
  // The steps are queued first and played one after another once New_Input_File has the dialog
  // open. A click that enables a field and the typing into that field are put in separate steps,
  // so that the dialog can react to the click in between.
  g::Gorvex_Init();
  // OK on empty pages: the first page complains, the dialog stays.
  drv::user_step([] {
    EXPECT_EQ(front_page(), 102);
    EXPECT_EQ(drv::field_state(106, 1025), gk::FieldDisabled);
    EXPECT_EQ(drv::field_state(115, 1130), gk::FieldDisabled);
    drv::push_button(116, gk::IdOk);
  });
  // A local copy lets the lambda capture the folder by value, without capturing the fixture.
  const fs::path folder = dir;
  drv::user_step([folder] {
    // The refused OK of the step before is judged here, once the dialog has dealt with it. A
    // complaint about a page leaves Gorvex_Error false and the dialog open for more typing.
    EXPECT_EQ(error_messages(), std::vector<std::string>{"Some fields are undefined on Data File Dialog"});
    EXPECT_TRUE(drv::dialog_shown(116));
    EXPECT_FALSE(g::Gorvex_Error);
    drv::type_into(116, 1147, "Magnetite at 300 K");
    drv::type_into(102, 1028, "xx");
    drv::type_into(102, 1078, folder.string());
    drv::type_into(102, 1049, "xx.fout");
    drv::click_check(102, 1063);
  });
  drv::user_step([] {
    on_page(103);
    const std::array<std::string, 6> cell{"8.3940", "8.3940", "8.3940", "90", "90", "90"};
    // The six cell fields have consecutive ids, 1008 to 1013, so k = 3 reaches 1011, the first
    // angle.
    for (int k = 0; k < 6; ++k) drv::type_into(103, 1008 + k, cell[static_cast<std::size_t>(k)]);
  });
  drv::user_step([] {
    on_page(104);
    drv::click_check(104, 1021);
  });
  // Typing the number picks the first row of that group in the table, so no symbol is typed. The
  // symbol the job receives is compared further down with the row found by first_row(227).
  drv::user_step([] { drv::type_into(104, 1020, "227"); });
  drv::user_step([] {
    on_page(106);
    // The third entry of the synthesis list is the one the writer puts out as "Fourier
    // difference".
    drv::choose_entry(106, 1016, 3);
    drv::type_into(106, 1014, "12.5");
    drv::click_check(106, 1024);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(106, 1025), gk::FieldEnabled);
    // The three grid divisions, 1025 to 1027, take text now that the click on 1024 in the step
    // before has switched the automatic grid off.
    for (int d = 0; d < 3; ++d) drv::type_into(106, 1025 + d, "48");
  });
  drv::user_step([] {
    on_page(118);
    // The three choices of this page are 1003 for no atoms, 1004 for atoms from a file and 1005
    // for atoms listed in the grid.
    drv::click_check(118, 1005);
  });
  drv::user_step([] { drv::type_into(118, 1268, "2"); });
  drv::user_step([] {
    // Two atoms give a grid of three rows, the third of which is read-only.
    EXPECT_EQ(drv::grid_size(118, 1007)[0], 3);
    EXPECT_EQ(drv::grid_cell_state(118, 1007, 1, 3), gk::FieldReadOnly);
    EXPECT_EQ(drv::grid_row_label(118, 1007, 2), "Atom 2");
    // The columns are label, x, y, z, occupation and B. The B values, 0.5 and 0.8, do not appear
    // in the atom lines of the written file.
    const std::array<std::array<std::string, 6>, 2> rows{{{"Fe1", "0.125", "0.125", "0.125", "1", "0.5"},
                                                          {"O1", "0.25", "0.25", "0.25", "1", "0.8"}}};
    // edit_cell takes the column before the row and counts both from 1, while the array is indexed
    // by row, then column, from 0. For r = 1 and c = 5 it writes "0.8" into column 6 of row 2.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 6; ++c)
        drv::edit_cell(118, 1007, c + 1, r + 1, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  });
  drv::user_step([] {
    // The limits and columns are there once a file is chosen.
    on_page(115);
    // The answer has to be waiting before the button is pushed, since the push is what opens the
    // chooser.
    drv::answer_file("Load Reflections File", "xx.fou");
    drv::push_button(115, 1271);
  });
  drv::user_step([] {
    // The first two fields are the lower and upper limits that give "Srange 0.0000 0.6000" in the
    // file. The 0 in the third adds no line of its own.
    drv::type_into(115, 1077, "0");
    drv::type_into(115, 1149, "0.6");
    drv::type_into(115, 1150, "0");
  });
  drv::user_step([] {
    on_page(109);
    drv::click_check(109, 1031);
  });
  drv::user_step([] {
    // The xx typed on page 102 has not reached this name yet: it still follows the code name held
    // before the dialog, and Code_Name is found to be xx only after the OK.
    EXPECT_EQ(drv::field_text(109, 1123), "codefil.pks");
    drv::type_into(109, 1030, "10");
  });
  drv::user_step([] {
    on_page(105);
    drv::click_check(105, 1064);
    // OK is pushed with the list page in front, yet it reads the other pages as well; the expected
    // file below draws on all of them.
    drv::push_button(116, gk::IdOk);
  });
  // The save chooser opens after the OK, inside New_Input_File, so its answer is queued before
  // that call.
  drv::answer_file("Save Input Data", (dir / "xx.inp").string());
  g::New_Input_File();
  EXPECT_TRUE(drv::failures().empty()) << (drv::failures().empty() ? "" : drv::failures()[0]);
  EXPECT_FALSE(g::Gorvex_Cancelled);
  // The single message is the one from the OK on empty pages. A second would mean that some page
  // refused the data typed into it.
  EXPECT_EQ(error_messages().size(), 1u) << error_messages().back();
  EXPECT_EQ(g::Code_Name, "xx");
  // first_row fills the table again, which the comparison below needs because the dialog's read
  // has released it.
  const int row227 = first_row(227);
  ASSERT_GT(row227, 0);
  EXPECT_EQ(g::Fourier_Job.group_symbol, st::spgr_info[static_cast<std::size_t>(row227 - 1)].hm_symbol);
  // The comparison is exact, blanks included: the title is padded to 80 characters and the
  // space-group symbol to 20. The symbol is taken from the job, checked just above against the
  // table. The scale of 1.0000 beside F000 was not typed, so it is the value the job already had.
  const std::vector<std::string> golden{
      " !---- Title ----!",
      " Title  " + tlvr::text::pad_to("Magnetite at 300 K", 80),
      " ",
      " !---- Cell Parameters ----!",
      " Cell   8.3940  8.3940  8.3940   90.00   90.00   90.00",
      " ",
      " !---- Space Group ----!",
      " Spgr " + tlvr::text::pad_to(g::Fourier_Job.group_symbol, 20),
      " ",
      " !---- Atoms list ----!",
      " Atom  Fe1   0.1250  0.1250  0.1250   1.000",
      " Atom  O1    0.2500  0.2500  0.2500   1.000",
      " ",
      " !---- Fourier Calculations ----!",
      " Fourier difference",
      " Grid   48  48  48",
      " F000    12.5000    1.0000",
      " Reflec Srange     0.0000    0.6000",
      " ",
      " !---- Files Information ----!",
      " File fou xx.fou",
      " File bin ",
      " Form h k l fo fc si ph",
      " ",
      " !---- Additional List ----!",
      " List atom",
      " ",
      " !---- Search Peaks ----!",
      " Scan     10",
      " ",
      " !---- End of Directives ----!",
      " End ",
  };
  EXPECT_EQ(file_lines(dir / "xx.inp"), golden);
  EXPECT_TRUE(g::Fourier_Job.binary_wanted);
  // B is checked in the job because the file does not carry it.
  EXPECT_NEAR(g::Fourier_Job.atoms.atom[1].biso, 0.8f, 1e-6f);
}

TEST_F(Input_Dialog, ThePagesEnableTheirFieldsAsOthersChange) {
  g::Gorvex_Init();
  valid_job();
  // These two values decide how the switches start: peak search on, distance list off. The clicks
  // below toggle, so another start would turn their meaning round.
  g::Fourier_Job.n_peaks = 10;
  g::Fourier_Job.list_kind = 0;
  drv::user_step([&] {
    // Written from a job of 10 peaks and code xx.
    EXPECT_EQ(drv::field_text(109, 1123), "xx.pks");
    EXPECT_EQ(drv::field_state(109, 1123), gk::FieldReadOnly);
    EXPECT_EQ(drv::field_state(106, 1025), gk::FieldDisabled);  // automatic grid
    EXPECT_EQ(drv::field_state(105, 1119), gk::FieldDisabled);
    drv::click_check(109, 1031);  // cleared
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(109, 1030), gk::FieldDisabled);
    // Accepts an empty field as well as one filled with blanks.
    EXPECT_EQ(drv::field_text(109, 1123).find_first_not_of(" "), std::string::npos);
    on_page(106);
    drv::click_check(106, 1024);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(106, 1026), gk::FieldEnabled);
    // Button 1019 goes back to the automatic grid, which disables the divisions that 1024 had
    // enabled.
    drv::click_check(106, 1019);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(106, 1027), gk::FieldDisabled);
    on_page(105);
    // The first click on 1118 opens the three distance fields and the second, one step later,
    // closes them again.
    drv::click_check(105, 1118);
  });
  drv::user_step([] {
    for (const int f : {1119, 1122, 1126}) EXPECT_EQ(drv::field_state(105, f), gk::FieldEnabled) << f;
    drv::click_check(105, 1118);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(105, 1126), gk::FieldDisabled);
    on_page(118);
    drv::click_check(118, 1004);
  });
  drv::user_step([] {
    // Atoms from a file need the name field 1006 but no count; choosing the list in the next step
    // opens the count 1268 and the grid 1007 instead.
    EXPECT_EQ(drv::field_state(118, 1006), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(118, 1268), gk::FieldDisabled);
    drv::click_check(118, 1005);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(118, 1268), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(118, 1007), gk::FieldEnabled);
    // A count of 0 leaves nothing to edit, so the grid is disabled although the list stays chosen.
    drv::type_into(118, 1268, "0");
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_state(118, 1007), gk::FieldDisabled);
    // The reflections page: Browse enables its twelve fields.
    drv::answer("Load Reflections File", [](const drv::Prompt_Info& info) {
      EXPECT_EQ(info.filter, "Fourier Reflections File|*.fou|");
      return drv::Prompt_Reply(gk::CommonOK, "other.fou");
    });
    on_page(115);
    drv::push_button(115, 1271);
  });
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(115, 1050), "other.fou");
    for (const int f : {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137, 1077, 1149, 1150})
      EXPECT_EQ(drv::field_state(115, f), gk::FieldEnabled) << f;
    drv::push_button(116, gk::IdCancel);
  });
  g::Edit_Input_Page(109);
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_TRUE(g::Gorvex_Cancelled);
  // Cancel drops what the steps changed: the page showed other.fou and the peak search was
  // switched off, yet the job still has xx.fou and 10 peaks.
  EXPECT_EQ(g::Reflection_File, "xx.fou");
  EXPECT_EQ(g::Fourier_Job.n_peaks, 10);
}

TEST_F(Input_Dialog, TheSpaceGroupPageWorksOnTheTableOfSettings) {
  g::Gorvex_Init();
  valid_job();
  const int row14 = first_row(14);
  ASSERT_GT(row14, 0);
  // Two rows below the first row of group 14, so the choice by Hall symbol has to move off the row
  // that typing 14 selects.
  const int hall_row = row14 + 2;
  drv::user_step([&] {
    EXPECT_EQ(front_page(), 104);
    // Written: the job's symbol found in the table.
    EXPECT_EQ(drv::field_text(104, 1020), "14");
    drv::click_check(104, 1021);
  });
  drv::user_step([] { drv::type_into(104, 1020, "14"); });
  drv::user_step([&] {
    EXPECT_EQ(drv::field_text(104, 1017), st::spgr_info[static_cast<std::size_t>(row14 - 1)].hm_symbol);
    EXPECT_EQ(drv::field_text(104, 1018), st::spgr_info[static_cast<std::size_t>(row14 - 1)].hall_symbol);
    drv::click_check(104, 1023);
  });
  drv::user_step([&] {
    // Clicking 1023 hands the choice to the Hall list and disables the symbol list, so just one of
    // the two can be changed at a time.
    EXPECT_EQ(drv::field_state(104, 1018), gk::FieldEnabled);
    EXPECT_EQ(drv::field_state(104, 1017), gk::FieldDisabled);
    drv::choose_entry(104, 1018, hall_row);
  });
  drv::user_step([] { drv::push_button(116, gk::IdOk); });
  st::set_spgr_info();
  // The symbol is copied before the dialog runs, because the table is empty once Edit_Input_Page
  // returns.
  const std::string expected = st::spgr_info[static_cast<std::size_t>(hall_row - 1)].hm_symbol;
  g::Edit_Input_Page(104);
  EXPECT_TRUE(drv::failures().empty());
  EXPECT_EQ(g::Fourier_Job.group_symbol, expected);
  EXPECT_TRUE(g::Job_Modified);
  EXPECT_TRUE(st::spgr_info.empty());  // released after the read

  // A symbol the table does not hold: the page says so when written.
  g::Fourier_Job.group_symbol = "Q 9";
  // The message comes while the page is being filled, before the user does anything. Cancel then
  // leaves the unknown symbol in the job.
  drv::user_step([] { drv::push_button(116, gk::IdCancel); });
  g::Edit_Input_Page(104);
  EXPECT_EQ(error_messages(), std::vector<std::string>{"Space Group undetermined"});
  EXPECT_EQ(g::Fourier_Job.group_symbol, "Q 9");
}

TEST_F(Input_Dialog, TheAtomsPageKeepsWhatItDoesNotShow) {
  g::Gorvex_Init();
  valid_job();
  // The page has no cell for the chemical symbol or the multiplicity, so these values show whether
  // an OK keeps the atoms' hidden fields or rebuilds the atoms from the grid.
  for (auto& a : g::Fourier_Job.atoms.atom) a.chem_symbol = "Fe", a.mult = 4;
  // Five rows for a job of three atoms: the three keep their other fields.
  drv::user_step([] {
    EXPECT_EQ(drv::field_text(118, 1268), "3");
    EXPECT_EQ(drv::grid_cell_text(118, 1007, 1, 2), "O1");
    drv::type_into(118, 1268, "5");
  });
  drv::user_step([] {
    for (int r = 4; r <= 5; ++r) {
      drv::edit_cell(118, 1007, 1, r, "N" + std::to_string(r));
      for (int c = 2; c <= 6; ++c) drv::edit_cell(118, 1007, c, r, "0.5");
    }
    // Changing x of the first atom shows that an edited row takes its new value and still keeps
    // its multiplicity of 4.
    drv::edit_cell(118, 1007, 2, 1, "0.15");
    drv::push_button(116, gk::IdOk);
  });
  g::Edit_Input_Page(118);
  EXPECT_TRUE(drv::failures().empty());
  ASSERT_EQ(g::Fourier_Job.atoms.natoms, 5);
  EXPECT_EQ(g::Fourier_Job.atoms.atom[0].mult, 4);
  EXPECT_EQ(g::Fourier_Job.atoms.atom[2].chem_symbol, "Fe");
  EXPECT_NEAR(g::Fourier_Job.atoms.atom[0].x[0], 0.15f, 1e-6f);
  EXPECT_EQ(g::Fourier_Job.atoms.atom[4].label, "N5");
  // A row added on the page starts with multiplicity 0 and does not inherit the 4 of the older
  // atoms.
  EXPECT_EQ(g::Fourier_Job.atoms.atom[4].mult, 0);

  // What the page shows, and what "Not using atoms" read gives.
  struct Case {
    bool atoms;
    std::string file;
    int shown;
  };
  // A file name wins over listed atoms: with both present the page opens on 1004. The list, 1005,
  // shows for atoms without a file, and 1003 when there is neither.
  for (const Case& c : std::vector<Case>{{false, "a.atm", 1004}, {true, "a.atm", 1004}, {true, "", 1005}, {false, "", 1003}}) {
    SCOPED_TRACE(c.shown);
    valid_job();
    if (!c.atoms) g::Fourier_Job.atoms = g::Atom_List{};
    g::Atoms_File = c.file;
    drv::user_step([&] {
      int selected = 0;
      // 1003 is the first button of the group; the call gives back the id of the one that is set.
      gk::WDialogSelect(118);
      gk::WDialogGetRadioButton(1003, selected);
      EXPECT_EQ(selected, c.shown);
      drv::push_button(116, gk::IdOk);
    });
    g::Edit_Input_Page(118);
    EXPECT_EQ(g::Atoms_File, c.file);  // an OK keeps what was shown
    EXPECT_EQ(g::Fourier_Job.atoms.natoms > 0, c.atoms);
  }
  valid_job();
  g::Atoms_File = "a.atm";
  // The job has both atoms and a file here, so choosing 1003 has two things to clear, and both are
  // checked after the OK.
  drv::user_step([] { drv::click_check(118, 1003); });
  drv::user_step([] { drv::push_button(116, gk::IdOk); });
  g::Edit_Input_Page(118);
  EXPECT_EQ(g::Fourier_Job.atoms.natoms, 0);
  EXPECT_TRUE(g::Atoms_File.empty());
  bool atoms_written = false;
  // The search minds case: it catches the heading "Atoms list" and the "Atom" lines but passes
  // over a " List atom" directive.
  for (const auto& line : g::Fourier_Input_Lines()) atoms_written = atoms_written || line.find("Atom") != std::string::npos;
  EXPECT_FALSE(atoms_written);
}

TEST_F(Input_Dialog, EachPageTellsItsFailingReadAndTheDialogStays) {
  struct Case {
    int page;
    std::function<void()> first, then;  // the user's steps: a choice, then the text typed
    std::string message;
  };
  const std::function<void()> none = [] {};
  // Where a field is disabled at first, the click that opens it is the first step and the bad text
  // the second. Bad input covers more than text that is no number: blanks for the code name, a
  // cell length of 250 and a space-group number of 0 are refused too.
  const std::vector<Case> cases{
      {102, [] { drv::type_into(102, 1028, "  "); }, none, "Some fields are undefined on Data File Dialog"},
      {103, [] { drv::type_into(103, 1011, "ninety"); }, none, "Some fields are undefined on Cell parameters"},
      {103, [] { drv::type_into(103, 1008, "250"); }, none, "Some fields are undefined on Cell parameters"},
      {104, [] { drv::click_check(104, 1021); }, [] { drv::type_into(104, 1020, "0"); },
       "The SpaceGroup Information is undefined"},
      {106, [] { drv::type_into(106, 1015, "x"); }, none, "Some fields on Fourier FFT are undefined"},
      {118, [] { drv::click_check(118, 1004); }, [] { drv::type_into(118, 1006, ""); },
       "Some fields on Atoms informations are undefined"},
      {118, [] { drv::edit_cell(118, 1007, 3, 2, "y"); }, none, "Some fields on Atoms informations are undefined"},
      {115, [] { drv::type_into(115, 1050, ""); }, none, "You need select a reflection file"},
      {115, [] { drv::type_into(115, 1077, "s"); }, none, "Some fields are undefined on Reflections Information"},
      {109, [] { drv::click_check(109, 1031); }, [] { drv::type_into(109, 1030, "many"); },
       "Some fields are undefined on Peaks Dialog"},
      {105, [] { drv::click_check(105, 1118); }, [] { drv::type_into(105, 1119, "d"); },
       "Some fields are undefined on List Information"},
  };
  g::Gorvex_Init();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // valid_job does not touch the peak count or the list kind. The clicks on 1031 and 1118 in the
    // cases above switch something on only while both are still off, which the Cancel ending each
    // case preserves.
    valid_job();
    const auto job = g::Fourier_Job;
    // Messages pile up over the whole loop, so each case compares with the count taken just before
    // it.
    const std::size_t before = error_messages().size();
    drv::user_step(c.first);
    drv::user_step(c.then);
    drv::user_step([] { drv::push_button(116, gk::IdOk); });
    // The step after the refused OK finds the dialog still open and must close it, or
    // Edit_Input_Page would not return.
    drv::user_step([&] {
      EXPECT_TRUE(drv::dialog_shown(116));
      EXPECT_FALSE(g::Gorvex_Error);
      drv::push_button(116, gk::IdCancel);
    });
    g::Edit_Input_Page(c.page);
    const auto messages = error_messages();
    // Exactly one new message: after the failing page no other page adds its own.
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), c.message);
    // Cancel gives the job back as it was, pages read before the failing one included.
    EXPECT_TRUE(g::Gorvex_Cancelled);
    EXPECT_FALSE(g::Job_Modified);
    EXPECT_EQ(g::Fourier_Job.cell, job.cell);
    EXPECT_EQ(g::Fourier_Job.group_symbol, job.group_symbol);
    EXPECT_EQ(g::Fourier_Job.atoms.natoms, job.atoms.natoms);
    EXPECT_EQ(g::Code_Name, "xx");
  }
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(Input_Dialog, TheEditCommandsOpenTheirPagesAndTitleKeepsEveryPage) {
  const std::vector<std::pair<int, int>> pages = {{g::cmd_title, 102},       {g::cmd_data_files, 102},
                                                  {g::cmd_cell, 103},        {g::cmd_space_group, 104},
                                                  {g::cmd_procedure, 106},   {g::cmd_reflections, 115},
                                                  {g::cmd_scan_peaks, 109},  {g::cmd_list, 105},
                                                  {g::cmd_atoms, 118}};
  g::Gorvex_Init();
  valid_job();
  const auto job = g::Fourier_Job;
  for (const auto& [command, page] : pages) {
    SCOPED_TRACE(command);
    // The plot command is enabled again before each pass, since the page before may have greyed
    // it.
    gk::WMenuSetState(g::cmd_plot, gk::ItemEnabled, 1);
    // The init-capture makes a plain copy, because C++17 does not let a lambda capture a
    // structured binding by name.
    drv::user_step([page = page] {
      EXPECT_EQ(front_page(), page);
      EXPECT_EQ(drv::field_text(116, 1147), "a job");
      drv::push_button(116, gk::IdOk);
    });
    g::Gorvex_Dispatch(gk::MenuSelect, gk::Win_Message{0, command});
    EXPECT_TRUE(g::Job_Modified);
    // Title and data files open the same page 102, so it is the command, not the page, that
    // decides whether the plot stays available.
    EXPECT_EQ(drv::menu_state(g::cmd_plot, gk::ItemEnabled), command == g::cmd_title) << "greyed for every page but the title";
    EXPECT_EQ(drv::menu_state(g::cmd_save, gk::ItemEnabled), 1);
    EXPECT_EQ(g::Fourier_Job.cell, job.cell);
    // The symbol comes back in capitals: valid_job set "P 1 21/c 1". From the second pass on the
    // page starts from the capital form and still finds it.
    EXPECT_EQ(g::Fourier_Job.group_symbol, "P 1 21/C 1");
    EXPECT_EQ(g::Fourier_Job.atoms.natoms, 3);
    EXPECT_EQ(g::Fourier_Job.columns, job.columns);
  }
  EXPECT_TRUE(drv::failures().empty());
  // A Cancel from the Edit menu leaves Job_Modified cleared.
  drv::user_step([] { drv::push_button(116, gk::IdCancel); });
  // The loop left Job_Modified true, so finding it false shows that the cancelled edit cleared it.
  g::Edit_Input_Page(103);
  EXPECT_FALSE(g::Job_Modified);
  drv::answer_button("", 2);
  EXPECT_TRUE(g::End_Of_Program());
  gk::WindowClose();
}

}  // namespace
}  // namespace gorvex_test
