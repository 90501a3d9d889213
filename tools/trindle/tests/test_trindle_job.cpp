// The job file: the template's lines, the writer's lines of a job with a
// supercell and a reflection list, the reader's keyword rules, the title
// written by Save read back, and the defaults.
#include "trindle_test_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace trindle_test {
namespace {

using TrindleJobFile = Trindle_Test;
namespace t = trindle;

// The lines are compared as whole text, so a changed blank, width or number of decimals fails here
// even if the reader would take the file just the same.
TEST_F(TrindleJobFile, TheTemplateHoldsExactlyItsLines) {
  load_template(dir);
  const std::vector<std::string> expected = {
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
      "Lambda      1.56000",
      "UVWX         0.02000       -0.02000        0.12000        0.00150",
      "Pattern         1.00        0.05      140.00",
      "Backgd       20.000",
      "Size_LG    4900.00   4900.00",
      "POWfile SrTiO3_Template_trindle.dat",
      "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
      "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
      "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000",
  };
  EXPECT_EQ(file_lines(dir / "SrTiO3_Template.qzf"), expected);
  EXPECT_EQ(t::job.job_file_name, "SrTiO3_Template.qzf");
  EXPECT_EQ(t::job.job_code, "SrTiO3_Template");
  // The name follows from the code: SrTiO3_Template with _trindle.dat after it. The POWfile line
  // of the template gives the same name.
  EXPECT_EQ(t::job.output_data_name, "SrTiO3_Template_trindle.dat");
  // Read back: the title, the structure and the job type.
  EXPECT_EQ(t::job.title, "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_EQ(t::job.job_type, 1);
  EXPECT_EQ(t::job.atoms.natoms, 3);
  EXPECT_FLOAT_EQ(t::job.cell.Lengths[0], 3.9f);
  EXPECT_EQ(t::job.group.Spg_Number, 221);
}

TEST_F(TrindleJobFile, TheWriterOfAJobWithSupercellAndReflectionList) {
  load_template(dir);
  // Two decimals, as the template's Pattern line has them, cannot hold 0.025. The expected line
  // shows the writer taking a third decimal for this value while 1.00 and 140.00 keep two.
  t::job.step = 0.025f;
  t::job.supercell_on = true;
  t::job.supercell_n = {2, 2, 2};
  // This flag becomes the letter that ends the SupCel line: Y here, after the three repetitions.
  t::job.save_all_atoms = true;
  t::job.random_b = 0.5f;
  t::job.save_reflections = true;
  // The label has ten characters and its column eight, so the file gets Strontiu. The cut keeps
  // the columns after it in place, but the full label cannot be read back.
  t::job.atoms.atom[0].label = "Strontium1";
  const std::vector<std::string> expected = {
      "Title Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.9000    3.9000    3.9000     90.00     90.00     90.00",
      "Spgr P m -3 m",
      "Jobtype   Neutrons",
      "Lambda      1.56000",
      "UVWX         0.02000       -0.02000        0.12000        0.00150",
      "Pattern         1.00       0.025      140.00",  // the digits that read back
      "Backgd       20.000",
      "Size_LG    4900.00   4900.00",
      "Reflist ",
      "SupCel    2   2   2    Y",
      "RandomB        0.500",
      "POWfile SrTiO3_Template_trindle.dat",  // the template's name stays with the job
      "Atom Strontiu  Sr        0.5000        0.5000        0.5000      0.4400      1.0000",
      "Atom Ti        Ti        0.0000        0.0000        0.0000      0.3400      1.0000",
      "Atom O          O        0.5000        0.0000        0.0000      0.5300      3.0000",
  };
  // The job's code is not blank, so no name is asked for and the template's file is replaced by
  // the saved job.
  t::Write_Pattern_Qzf();
  EXPECT_EQ(file_lines(dir / "SrTiO3_Template.qzf"), expected);

  // Read back: the step of 0.025 comes back as it was, the title written by
  // Save (one blank after the keyword) is read, and the supercell is on.
  t::Reset_Trindle_State();
  // The state was reset just before, so the values checked below can only have come from the file
  // and not from the job that wrote it.
  t::Load_Powder_Pattern_Qzf("SrTiO3_Template.qzf", "SrTiO3_Template");
  EXPECT_EQ(t::command_state, 0);
  // The comparison is exact, not within a tolerance: the digits written must give back the same
  // float.
  EXPECT_EQ(t::job.step, 0.025f);
  EXPECT_EQ(t::job.title, "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_TRUE(t::job.supercell_on);
  EXPECT_EQ(t::job.supercell_n, (std::array<int, 3>{2, 2, 2}));
  EXPECT_TRUE(t::job.save_all_atoms);
  EXPECT_TRUE(t::job.save_reflections);
  EXPECT_FLOAT_EQ(t::job.random_b, 0.5f);
}

// A job saved and read again holds every value it had, whatever digits
// the fields show: coordinates of 1/3 and 2/3, a B and an occupancy of six
// digits, a cell edge of five decimals, a wavelength, widths and range with
// more decimals than their fields. The keyword values come back exactly;
// the cell and the atoms, which the library's structure reader takes (it
// sums the digits in single precision), within its rounding: a part in a
// million, where four decimals lost a part in ten thousand of 1/3.
TEST_F(TrindleJobFile, ASavedJobReadsBackEveryValueItHeld) {
  load_template(dir);
  // Five decimals are one more than the Cell line normally shows, so the edge survives only if the
  // writer adds digits when they are needed.
  t::job.cell.Lengths = {5.43102f, 5.43102f, 5.43102f};
  t::job.lambda = 1.540598f;
  t::job.u = 0.0123456f;
  t::job.v = -0.00987654f;
  t::job.w = 0.0054321f;
  t::job.x = 0.000123456f;
  t::job.thmin = 10.125f;
  t::job.step = 0.0125f;
  t::job.thmax = 120.0625f;
  t::job.background = 12.3456f;
  t::job.size_l = 1234.567f;
  t::job.size_g = 987.654f;
  // The writer gives the RandomB line for a job with a supercell, as the test above shows, so the
  // box is set to let random_b take part in the comparison.
  t::job.supercell_on = true;
  t::job.random_b = 0.12345f;
  auto& atoms = t::job.atoms.atom;
  // A third has no finite decimal form, which makes it a good probe: written as 0.3333 it would
  // come back wrong by about 0.00003.
  atoms[0].x = {1.0f / 3.0f, 2.0f / 3.0f, 0.123456f};
  atoms[0].biso = 0.123456f;
  atoms[0].occ = 0.0416667f;
  // The second coordinate would become 0.0000 in a field of four decimals. Because the tolerance
  // below is relative, a zero read back for it would fail.
  atoms[2].x = {0.87654321f, 1.0e-7f, -0.25f};
  // These are copies, taken before the save. The job itself is reset and filled again below, so it
  // cannot serve as its own reference.
  const auto before = std::make_tuple(t::job.lambda, t::job.u, t::job.v, t::job.w, t::job.x, t::job.thmin,
                                      t::job.step, t::job.thmax, t::job.background, t::job.size_l, t::job.size_g,
                                      t::job.random_b);
  const std::array<float, 3> cell_before = t::job.cell.Lengths;
  std::vector<std::array<float, 5>> atoms_before;
  for (int i = 0; i < t::job.atoms.natoms; ++i) {
    const auto& a = atoms[static_cast<std::size_t>(i)];
    atoms_before.push_back({a.x[0], a.x[1], a.x[2], a.biso, a.occ});
  }
  t::Write_Pattern_Qzf();
  t::Reset_Trindle_State();
  t::Load_Powder_Pattern_Qzf("SrTiO3_Template.qzf", "SrTiO3_Template");
  ASSERT_EQ(t::command_state, 0);
  // Tuples of floats compare element by element and exactly. One wrong last bit in any of the
  // twelve values fails the test.
  EXPECT_EQ(std::make_tuple(t::job.lambda, t::job.u, t::job.v, t::job.w, t::job.x, t::job.thmin, t::job.step,
                            t::job.thmax, t::job.background, t::job.size_l, t::job.size_g, t::job.random_b),
            before);
  // The allowance scales with the value: about 0.00000033 for a coordinate of 1/3, and nothing for
  // zero, so a coordinate of 0 must come back as 0.
  const auto close = [](float back, float value) { return std::fabs(back - value) <= 1.0e-6f * std::fabs(value); };
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(close(t::job.cell.Lengths[k], cell_before[k])) << t::job.cell.Lengths[k];
  }
  // The loop below uses the new atom count to index the saved values, so the counts must agree
  // before it starts.
  ASSERT_EQ(t::job.atoms.natoms, static_cast<int>(atoms_before.size()));
  for (int i = 0; i < t::job.atoms.natoms; ++i) {
    const auto& a = t::job.atoms.atom[static_cast<std::size_t>(i)];
    const std::array<float, 5> back = {a.x[0], a.x[1], a.x[2], a.biso, a.occ};
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_TRUE(close(back[k], atoms_before[static_cast<std::size_t>(i)][k]))
          << "atom " << i + 1 << ", value " << k + 1 << ": " << back[k];
    }
  }
  // A value of the field's decimals keeps the field's text.
  const std::vector<std::string> lines = file_lines(dir / "SrTiO3_Template.qzf");
  // Extra digits are written only where a value needs them. The Ti atom was not changed, and its
  // 0.34 fits four decimals, so its line must look just as it does in an ordinary save.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Atom Ti        Ti        0.0000        0.0000        0.0000      0.3400      1.0000"),
            lines.end());
}

// A save with a code writes to that code's file without asking. Only the blank code brings up the
// prompt, and the file name chosen there then sets both the job file name and the code.
TEST_F(TrindleJobFile, SaveWithABlankCodeAsksForTheNameAndTheCodeFollowsIt) {
  load_template(dir);
  t::job.job_code.clear();
  drv::answer("Powder Pattern Calculation", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  t::Write_Pattern_Qzf();
  EXPECT_TRUE(t::job.job_code.empty()) << "a cancel changes nothing";
  // The one entry in the folder is the template file written by the load at the start.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "and writes nothing";
  drv::answer_file("Powder Pattern Calculation", (dir / "my.job.qzf").string());
  // The cancel left the code blank, so this second save asks again and finds the new answer.
  t::Write_Pattern_Qzf();
  EXPECT_TRUE(fs::exists(dir / "my.job.qzf"));
  EXPECT_EQ(t::job.job_file_name, "my.job.qzf");
  // Only the last extension is removed, so my.job.qzf gives my.job and the dot inside the name
  // stays.
  EXPECT_EQ(t::job.job_code, "my.job");
  // A file that cannot be created is reported.
  t::job.job_code = "no_such_folder/x";
  // A code that is not blank is used as it stands with .qzf added. Its folder does not exist, so
  // the file cannot be created, and the message names the path that was tried.
  t::Write_Pattern_Qzf();
  ASSERT_FALSE(error_messages().empty());
  EXPECT_EQ(error_messages().back(), "The file no_such_folder/x.qzf cannot be written");
  EXPECT_EQ(t::command_state, 1);
}

// A job file of the template with one line changed or added before the atoms.
std::vector<std::string> template_with(const std::vector<std::string>& extra) {
  std::vector<std::string> lines = {"Title  base", "Cell 3.9 3.9 3.9 90 90 90", "Spgr P m -3 m"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  // The atom must stay last, because the reader takes no keywords after the first atom.
  lines.push_back("Atom Sr Sr 0.5 0.5 0.5 0.44 1.0");
  return lines;
}

TEST_F(TrindleJobFile, TheReaderOneTable) {
  // This structure file stays in the folder for the whole table. Its edge of 5.0, against 3.9 in
  // the job files, tells which of the two was read when only a code is given.
  write_file(dir / "job.cif", {"data_job", "_cell_length_a 5.0", "_cell_length_b 5.0", "_cell_length_c 5.0",
                               "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                               "_symmetry_space_group_name_H-M 'P m -3 m'", "loop_", "_atom_site_label",
                               "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                               "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "Fe1 Fe 0 0 0 0.01"});
  struct Case {
    std::string what;
    std::string file;                  // the job file name given
    std::vector<std::string> lines;    // written as that file (none: not written)
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"an upper-case extension is a QZF file", "job.QZF", template_with({"Lambda 2.5"}),
       [] {
         EXPECT_EQ(t::command_state, 0);
         EXPECT_FLOAT_EQ(t::job.lambda, 2.5f);
       }},
      {"an unknown extension", "job.txt", template_with({}),
       [] {
         EXPECT_EQ(t::command_state, 1);
         EXPECT_EQ(error_messages().back(), "Extention file unknown!");
       }},
      {"a code alone takes the CIF first", "job", template_with({}),
       [] {
         // A plain code is completed by the reader: the job file name comes back with the
         // extension of the file that was found.
         EXPECT_EQ(t::command_state, 0);
         EXPECT_EQ(t::job.job_file_name, "job.cif");
         EXPECT_FLOAT_EQ(t::job.cell.Lengths[0], 5.0f);
         EXPECT_EQ(t::job.output_data_name, "job_trindle.dat") << "a structure file names no pattern file";
       }},
      {"a code with neither file", "nojob", {},
       [] { EXPECT_EQ(error_messages().back(), "Extention file unknown!"); }},
      {"a keyword glued to its value", "glued.qzf", template_with({"LAMBDA1.56", "LAMBDA 3.0"}),
       [] { EXPECT_FLOAT_EQ(t::job.lambda, 3.0f) << "LAMBDA1.56 is not recognised"; }},
      {"keyword lines typed with single blanks and tabs", "typed.qzf",
       template_with({"UVWX 0.02 -0.03 0.12 0.01", "Pattern\t5 0.02 90", "  Lambda\t1.54", "Size_LG 800 900"}),
       [] {
         // Besides single blanks, these lines have a tab after the keyword and blanks before it.
         // Each value is checked separately so that a shift by one position shows up.
         EXPECT_EQ(t::command_state, 0);
         EXPECT_FLOAT_EQ(t::job.u, 0.02f);
         EXPECT_FLOAT_EQ(t::job.v, -0.03f);
         EXPECT_FLOAT_EQ(t::job.w, 0.12f);
         EXPECT_FLOAT_EQ(t::job.x, 0.01f);
         EXPECT_FLOAT_EQ(t::job.thmin, 5.0f);
         EXPECT_FLOAT_EQ(t::job.step, 0.02f);
         EXPECT_FLOAT_EQ(t::job.thmax, 90.0f);
         EXPECT_FLOAT_EQ(t::job.lambda, 1.54f);
         EXPECT_FLOAT_EQ(t::job.size_l, 800.0f);
         EXPECT_FLOAT_EQ(t::job.size_g, 900.0f);
       }},
      {"keyword lines with a comma after the keyword and between the values", "commas.qzf",
       template_with({"UVWX,0.02,-0.03,0.12,0.01", "Pattern,5,0.02,90", "Lambda,1.54", "Size_LG,800,900"}),
       [] {
         // A comma separates like a blank, so the last value of each line is the telling one: it
         // is right only if all the values before it were split correctly.
         EXPECT_EQ(t::command_state, 0);
         EXPECT_FLOAT_EQ(t::job.v, -0.03f);
         EXPECT_FLOAT_EQ(t::job.thmax, 90.0f);
         EXPECT_FLOAT_EQ(t::job.lambda, 1.54f);
         EXPECT_FLOAT_EQ(t::job.size_g, 900.0f);
       }},
      {"keywords after the first atom are not read", "after.qzf",
       [] {
         // The Lambda line is added behind the atom, so 7.0 must be ignored and the wavelength
         // stays at the default of 1.56.
         auto l = template_with({});
         l.push_back("Lambda 7.0");
         return l;
       }(),
       [] { EXPECT_FLOAT_EQ(t::job.lambda, 1.56f); }},
      {"keywords ended by a comma as by a blank", "commas.qzf",
       template_with({"Lambda,2.5", "SupCel,2,3,4,Y", "Jobtype,x-rays", "Title,Commas", "POWfile,commas.dat"}),
       [] {
         EXPECT_EQ(t::command_state, 0);
         EXPECT_FLOAT_EQ(t::job.lambda, 2.5f);
         EXPECT_TRUE(t::job.supercell_on);
         EXPECT_EQ(t::job.supercell_n, (std::array<int, 3>{2, 3, 4}));
         EXPECT_TRUE(t::job.save_all_atoms);
         EXPECT_EQ(t::job.job_type, 0);
         EXPECT_EQ(t::job.title, "Commas");
         EXPECT_EQ(t::job.output_data_name, "commas.dat");
       }},
      {"a title after a tab", "tab.qzf",
       [] {
         auto l = template_with({});
         l[0] = "Title\tTabbed";
         return l;
       }(),
       [] { EXPECT_EQ(t::job.title, "Tabbed"); }},
      {"a blank title, as the writer writes one", "blank.qzf",
       [] {
         // A Title line with no text still counts as given: the title becomes empty and does not
         // fall back to the default title.
         auto l = template_with({});
         l[0] = "Title ";
         return l;
       }(),
       [] {
         EXPECT_EQ(t::command_state, 0);
         EXPECT_EQ(t::job.title, "");
       }},
      {"SupCel with its letter", "sup2.qzf", template_with({"SupCel 2 3 4 N"}),
       [] {
         // The letter N turns off only the saving of all atoms. The supercell itself is on because
         // the line is there.
         EXPECT_TRUE(t::job.supercell_on);
         EXPECT_EQ(t::job.supercell_n, (std::array<int, 3>{2, 3, 4}));
         EXPECT_FALSE(t::job.save_all_atoms);
       }},
      {"a job type of x gives X-rays", "xr.qzf", template_with({"JOBTYPE   x-rays"}),
       [] { EXPECT_EQ(t::job.job_type, 0); }},
      {"a job type of neutrons", "nu.qzf", template_with({"Jobtype   neutrons"}),
       [] { EXPECT_EQ(t::job.job_type, 1); }},
      {"no POWfile: the job's pattern file is its own, not the previous job's", "nopow.qzf", template_with({}),
       [] { EXPECT_EQ(t::job.output_data_name, "nopow_trindle.dat"); }},
      {"a blank POWfile gives the code's name", "blankpow.qzf", template_with({"POWfile"}),
       [] { EXPECT_EQ(t::job.output_data_name, "blankpow_trindle.dat"); }},
      {"the title written by Save", "title.qzf",
       [] {
         auto l = template_with({});
         l[0] = "Title My job";
         return l;
       }(),
       [] { EXPECT_EQ(t::job.title, "My job"); }},
      {"an empty file", "empty.qzf", {""},
       [] {
         EXPECT_EQ(t::command_state, 1);
         // The single atom is the one put in before the read, so the refused file has not emptied
         // the structure.
         EXPECT_EQ(t::job.atoms.natoms, 1);
       }},
      {"a file of bytes", "bytes.qzf", {std::string("\x01\xff\x00\x7f Cell \xfe", 12), "Atom \x80 \x81 1e999 nan"},
       [] {
         EXPECT_EQ(t::command_state, 1);
         EXPECT_EQ(t::job.atoms.natoms, 1);
       }},
      {"a damaged structure keeps the structure in memory", "damaged.qzf",
       {"Title  x", "Cell 3.9 3.9", "Spgr P q q q", "Atom Sr Sr a b c"},
       [] {
         // Cell, group and atom are all unreadable here. What counts is that the refusal comes
         // before anything is stored, neither the structure nor the pattern file's name.
         EXPECT_EQ(t::command_state, 1);
         EXPECT_FALSE(error_messages().empty());
         EXPECT_EQ(t::job.atoms.natoms, 1) << "the structure read before";
         EXPECT_EQ(t::job.output_data_name, "previous.dat") << "and its pattern file";
       }},
      {"a group that is a lattice letter alone is refused at its line", "letter.qzf",
       {"Title  x", "Cell 3.9 3.9 3.9 90 90 90", "Spgr F", "Atom Sr Sr 0 0 0"},
       [] {
         EXPECT_EQ(t::command_state, 1);
         ASSERT_FALSE(error_messages().empty());
         const std::string said = error_messages().back();
         EXPECT_NE(said.find("The symbol 'F' is no group number, table symbol or Hall symbol: a lattice letter alone "
                             "names no group (group 1 is P 1) (line 3)"),
                   std::string::npos)
             << said;
         EXPECT_EQ(t::job.atoms.natoms, 1) << "the structure read before";
       }},
      // A group line of blanks, with nothing else to give the group, is
      // refused naming its line, as every refused key line is.
      {"a group line of blanks is refused at its line", "blanks.qzf",
       {"Title  x", "Cell 3.9 3.9 3.9 90 90 90", "Spgr     ", "Atom Sr Sr 0 0 0"},
       [] {
         EXPECT_EQ(t::command_state, 1);
         ASSERT_FALSE(error_messages().empty());
         const std::string said = error_messages().back();
         EXPECT_NE(said.find("Problems reading the Space Group symbol/number: the Spgr line gives no symbol (line 3)"),
                   std::string::npos)
             << said;
         EXPECT_EQ(t::job.atoms.natoms, 1) << "the structure read before";
       }},
      // A word after the symbol is refused with it at its line.
      {"a group with a remark after it is refused at its line", "remark.qzf",
       {"Title  x", "Cell 3.9 3.9 3.9 90 90 90", "Spgr  P m -3 m ! cubic", "Atom Sr Sr 0 0 0"},
       [] {
         EXPECT_EQ(t::command_state, 1);
         ASSERT_FALSE(error_messages().empty());
         EXPECT_NE(error_messages().back().find("(line 3)"), std::string::npos) << error_messages().back();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t::Reset_Trindle_State();
    // A small job is planted before each read: one atom and a pattern file name of its own. Cases
    // that are refused check that it is still there, and cases that succeed check that it has been
    // replaced.
    t::job.atoms.natoms = 1;
    t::job.atoms.atom.resize(1);
    t::job.output_data_name = "previous.dat";
    // The file is written only when the case gives lines, which lets a case ask for a file that
    // does not exist.
    if (!c.lines.empty()) write_file(dir / c.file, c.lines);
    t::Load_Powder_Pattern_Qzf(c.file, t::Code_Of_Name(c.file));
    c.check();
    // This rule holds after each case, whether the file was read or refused: s_max must match the
    // thmax and lambda the job then has. For thmax 90 and lambda 1.54 it is sin 50 / 1.54 =
    // 0.4974. Half the angle is capped at 90 degrees, so a thmax of 180 gives 1 / lambda and not
    // the smaller sine of 95 degrees.
    EXPECT_NEAR(t::job.s_max, std::sin(std::min((t::job.thmax + 10.0) / 2.0, 90.0) * M_PI / 180.0) / t::job.lambda,
                1e-6);
  }
}

// Every keyword of a job file ends at a blank, a tab or a comma alike, and
// the run of them after it is one separator: each keyword followed by any
// run of one to three of them reads what it reads after one blank.
TEST_F(TrindleJobFile, EveryKeywordEndsAtABlankATabOrAComma) {
  for (const std::string& run : tool_tests::separator_runs()) {
    SCOPED_TRACE(tool_tests::shown_run(run));
    std::vector<std::string> lines;
    for (const std::string keyword_line :
         {"Title My job", "Jobtype Neutrons", "Lambda 2.5", "UVWX 0.02 -0.03 0.12 0.01", "Pattern 5 0.02 90",
          "Backgd 20", "Size_LG 800 900", "SupCel 2 3 4 Y", "RandomB 0.5", "POWfile p.dat"}) {
      // Only the first blank, the one that ends the keyword, is replaced by the run. The blanks
      // between the values stay, so a failure points to the keyword's end.
      const std::size_t blank = keyword_line.find(' ');
      lines.push_back(keyword_line.substr(0, blank) + run + keyword_line.substr(blank + 1));
    }
    std::vector<std::string> file = template_with(lines);
    // The lines above bring their own title, written with the run under test. With the template's
    // title left in, the file would have two.
    file.erase(file.begin());  // the template's own title
    write_file(dir / "runs.qzf", file);
    // Without the reset, values read in the previous round could satisfy the checks of a round
    // that read nothing.
    t::Reset_Trindle_State();
    t::Load_Powder_Pattern_Qzf("runs.qzf", t::Code_Of_Name("runs.qzf"));
    // A refused file ends the test at once, with the last error message shown next to the run that
    // caused it.
    ASSERT_EQ(t::command_state, 0) << (error_messages().empty() ? "" : error_messages().back());
    EXPECT_EQ(t::job.title, "My job");
    EXPECT_EQ(t::job.job_type, 1);
    EXPECT_FLOAT_EQ(t::job.lambda, 2.5f);
    EXPECT_FLOAT_EQ(t::job.x, 0.01f);
    EXPECT_FLOAT_EQ(t::job.thmax, 90.0f);
    EXPECT_FLOAT_EQ(t::job.background, 20.0f);
    EXPECT_FLOAT_EQ(t::job.size_g, 900.0f);
    EXPECT_EQ(t::job.supercell_n, (std::array<int, 3>{2, 3, 4}));
    EXPECT_TRUE(t::job.save_all_atoms);
    EXPECT_FLOAT_EQ(t::job.random_b, 0.5f);
    EXPECT_EQ(t::job.output_data_name, "p.dat");
  }
}

// A keyword line whose values do not read as the numbers it takes refuses
// the job, naming the line, what the keyword takes and what it holds; the job
// and the structure in memory stay as they were.
TEST_F(TrindleJobFile, KeywordsWhoseValuesDoNotReadRefuseTheJob) {
  struct Case {
    std::string line, message;
  };
  const std::string place = " in line 4 of bad.qzf takes ";
  const std::vector<Case> cases = {
      {"UVWX a b c d", "UVWX" + place + "four numbers (the widths U, V, W and the Lorentzian X): 'a' is not a number"},
      {"UVWX 0.02 -0.02 0.12", "UVWX" + place + "four numbers (the widths U, V, W and the Lorentzian X): it holds 3 "
                               "values, fewer than the 4 it takes"},
      {"Pattern x", "PATTERN" + place + "three numbers (the first 2theta, the step and the last 2theta): 'x' is not "
                    "a number"},
      {"Size_LG q", "SIZE_LG" + place + "two numbers (the Lorentzian and Gaussian sizes, in angstrom): 'q' is not a "
                    "number"},
      {"RandomB z", "RANDOMB" + place + "one number (the B of the random displacements): 'z' is not a number"},
      {"Backgd w", "BACKGD" + place + "one number (the background): 'w' is not a number"},
      {"Lambda 1,54", "LAMBDA" + place + "one number (the wavelength, in angstrom): it holds 2 values, more than the 1 "
                      "it takes (a decimal comma separates two values: write 1.54)"},
      {"SupCel 2 x 2 N", "SUPCEL" + place + "three whole numbers and Y or N (the repetitions of the cell and whether "
                         "all atoms are saved): 'x' is not a whole number"},
      {"SupCel 2 2 2", "SUPCEL" + place + "three whole numbers and Y or N (the repetitions of the cell and whether "
                       "all atoms are saved): it holds the three repetitions without Y or N"},
      {"SupCel", "SUPCEL" + place + "three whole numbers and Y or N (the repetitions of the cell and whether "
                 "all atoms are saved): it holds 0 of the three repetitions"},
      // A job type without its value is no X-ray job: a file without the
      // line is one of neutrons.
      {"Jobtype", "JOBTYPE" + place + "the radiation (X-rays or Neutrons): it holds no value"},
      {"Jobtype   ! neutrons", "JOBTYPE" + place + "the radiation (X-rays or Neutrons): it holds no value"},
      {"Lambda", "LAMBDA" + place + "one number (the wavelength, in angstrom): it holds no value, fewer than the 1 it "
                 "takes"},
      {"Backgd\t", "BACKGD" + place + "one number (the background): it holds no value, fewer than the 1 it takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    t::Reset_Trindle_State();
    t::job.atoms.natoms = 1;
    t::job.atoms.atom.resize(1);
    // The wavelength is kept from before the read because the file also holds a valid Lambda of
    // 2.5 ahead of the bad line. Finding 2.5 afterwards would mean that keywords were stored
    // before the whole file had been accepted.
    const float lambda = t::job.lambda;
    write_file(dir / "bad.qzf", template_with({"Lambda 2.5", c.line}));
    // The line of the fault is the fifth: the structure lines and Lambda first.
    std::string message = c.message;
    message.replace(message.find(" in line 4 "), 11, " in line 5 ");
    t::Load_Powder_Pattern_Qzf("bad.qzf", t::Code_Of_Name("bad.qzf"));
    EXPECT_EQ(t::command_state, 1);
    ASSERT_FALSE(error_messages().empty());
    // The message ends with the line as it was typed, so Backgd w gives the keyword in capitals at
    // the start and in its own spelling at the end.
    EXPECT_EQ(error_messages().back(), message + ": " + c.line);
    EXPECT_FLOAT_EQ(t::job.lambda, lambda) << "the job stays as it was";
    EXPECT_EQ(t::job.atoms.natoms, 1) << "the structure read before";
  }
}

// The defaults are a whole job: a job begun with them (New, a fresh window,
// a file that gives nothing else) holds nothing of the job before.
TEST_F(TrindleJobFile, TheDefaults) {
  // Values unlike the defaults are planted first, in plain numbers, text, flags and the atom list,
  // so that something left over from any of these kinds would show.
  t::job.lambda = 3.0f;
  t::job.job_code = "x";
  t::job.supercell_on = true;
  t::job.save_reflections = true;
  t::job.atoms.natoms = 1;
  t::job.atoms.atom.resize(1);
  // The whole job is assigned at once. A field missing from the defaults' function would therefore
  // take its initial value, not keep the one from the job before.
  t::job = t::Default_Pattern_Job();
  EXPECT_EQ(t::job.title, "Default Powder Pattern (neutrons)");
  EXPECT_EQ(t::job.job_type, 1);
  EXPECT_FLOAT_EQ(t::job.lambda, 1.56f);
  EXPECT_NEAR(t::job.s_max, 0.61918f, 5e-6f);
  EXPECT_TRUE(t::job.job_code.empty());
  EXPECT_FALSE(t::job.supercell_on);
  EXPECT_FALSE(t::job.save_reflections);
  EXPECT_EQ(t::job.supercell_n, (std::array<int, 3>{1, 1, 1}));
  // The planted atom is gone as well: the defaults bring an empty structure, so a job begun with
  // them has no atoms until some are read or typed.
  EXPECT_EQ(t::job.atoms.natoms, 0);
}

}  // namespace
}  // namespace trindle_test
