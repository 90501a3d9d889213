// The keyword file: its reader (one table of lines and what they give), its
// writer (two golden files), the round trip, a large job, and the CIF import.
#include <algorithm>

#include "gkelvra_test_support.h"
#include "kelvra.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"

namespace gkelvra_test {
namespace {

// Runs the keyword file's reader, writer and CIF import on real files in the test's own directory,
// and checks the shared g::job, the dialog, the message boxes and the files written. Tests set
// input_stem and code to name the file to read, while code alone names the file a write makes. The
// window is opened before each test, since a read also fills the dialog. Boxes pile up over a
// whole test, so the counts of errors expected are running totals. kelvra's own keyword scan and
// the structure reader serve as independent measures of what a file means.
class Gkelvra_File : public Gkelvra_Test {
 protected:
  // The base set-up comes first: it changes to the scratch directory, sets HOME and starts the
  // test driver, all of which opening the window relies on.
  void SetUp() override {
    Gkelvra_Test::SetUp();
    // No argument, so no job is named and no error box comes up; FailedReadsLeaveTheJob compares
    // the whole list of errors and depends on that.
    open();
  }
  // Reads job.qzf of the test's directory: the SrTiO3 structure and the lines.
  void read_job(const std::vector<std::string>& extra) {
    auto lines = srtio3_job;
    // The extra lines follow the DISTANCE and DMAX 3.2 0.0 lines of srtio3_job, so a DMAX among
    // them is the second in the file, and the later one is expected to win.
    lines.insert(lines.end(), extra.begin(), extra.end());
    write_file(dir / "job.qzf", lines);
    g::job.input_stem = "job";
    g::job.code = "job";
    // The result is not checked here because some callers pass lines that must be refused; they
    // look at the job and the boxes instead.
    g::Read_Kelvra_Qzf();
  }
};

TEST_F(Gkelvra_File, KeywordLinesGiveTheJobsTexts) {
  struct Case {
    std::string line;
    // A pointer to the member under test, so that one loop can check different texts of the job.
    std::string g::Kelvra_Job::*text;
    std::string expected;
  };
  // The two DMAX numbers have three decimals in columns of six: 2.8 and 3.1 give " 2.800" and "
  // 3.100". A second value of 12.5 fills its six columns, so a blank is put before it, and 100,
  // too wide for six, gets a leading blank. A missing second value shows as 0.000. MAP and BVEL
  // share map_text, which keeps the words after the keyword.
  const std::vector<Case> cases = {
      {"DMAX 2.8", &g::Kelvra_Job::dmax_text, " 2.800 0.000"},
      {"DMAX 2.8 3.1", &g::Kelvra_Job::dmax_text, " 2.800 3.100"},
      {"DMAX 10 3.1", &g::Kelvra_Job::dmax_text, "10.000 3.100"},
      {"DMAX 100 3.1", &g::Kelvra_Job::dmax_text, " 100.000 3.100"},
      {"DMAX 3.1 12.5", &g::Kelvra_Job::dmax_text, " 3.100 12.500"},
      {"TOL 15", &g::Kelvra_Job::tolerance_text, "  15.000"},
      {"  MAP 50 50 70 Li+1 8.0 0.2", &g::Kelvra_Job::map_text, "50 50 70 Li+1 8.0 0.2"},
      {"BVEL 40 40 40 Li+1 6.0 0.5", &g::Kelvra_Job::map_text, "40 40 40 Li+1 6.0 0.5"},
      {"Cell 3.905 3.905 3.905 90 90 90", &g::Kelvra_Job::cell, "3.905 3.905 3.905 90 90 90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Without the reset a text left by the case before could pass for the result of this one.
    g::Reset_Gkelvra_State();
    read_job({c.line});
    EXPECT_EQ(g::job.*c.text, c.expected);
  }
  EXPECT_TRUE(error_messages().empty());
}

// The DMAX and TOL lines as kelvra and gkelvra read them agree: the same
// values, or the same refusal, which gkelvra names with the file's name and
// gives before the job changes.
TEST_F(Gkelvra_File, DmaxAndTolReadAsKelvraReadsThem) {
  struct Case {
    std::string line;
    // An empty text stands for a line that must be refused; the refusal branch below checks that
    // it is empty.
    std::string shown;  // the form's text when both take the line
  };
  // Zero is treated differently by the two keywords: TOL 0 is taken and shows as 30.000, while
  // DMAX 0 is refused. An exponent such as 3e1 is a number, a fraction such as 1/2 is not, and a
  // surplus value refuses the line.
  const std::vector<Case> cases = {
      {"DMAX 2.8 3.1", " 2.800 3.100"},  {"DMAX 2.8", " 2.800 0.000"}, {"DMAX", ""},
      {"DMAX 2.8 3.1 4", ""},            {"DMAX 3.2 x", ""},           {"DMAX abc", ""},
      {"DMAX 1/2", ""},                  {"DMAX 3e1", "30.000 0.000"}, {"DMAX 0", ""},
      {"TOL 15", "  15.000"},            {"TOL", ""},                  {"TOL 15 2", ""},
      {"TOL abc", ""},                   {"TOL 1/2", ""},              {"TOL 3e1", "  30.000"},
      {"TOL 0", "  30.000"},             {"tol 12.5", "  12.500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> text = srtio3_job;
    text.push_back(c.line);
    tlvr::structure_files::File_Lines_Type file;
    file.line = text;
    // The count is kept apart from the vector and has to be set to match it.
    file.nlines = static_cast<int>(text.size());
    // kelvra's flags are global, so they are put back to their initial values before each scan;
    // otherwise the refusal of one case could be taken for that of the next.
    kelvra::Run = kelvra::Kelvra_Run_Flags{};
    kelvra::Scan_Kelvra_Keywords(file);
    // This refers to the global flags themselves, so they must not be reset before the comparisons
    // below are done.
    const std::string& refusal = kelvra::Run.keyword_error;

    g::Reset_Gkelvra_State();
    // Marker values that differ from what the file gives: if a refused read changed the job before
    // it found the bad line, the title or the tolerance would show it.
    g::job.title = "the job before";
    g::job.tolerance_text = "  25.000";
    // The driver keeps the boxes of the earlier cases, so their number is noted here and that many
    // are cut from the front after the read.
    const std::size_t seen = error_messages().size();
    read_job({c.line});
    std::vector<std::string> errors = error_messages();
    errors.erase(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(seen));
    if (refusal.empty()) {
      EXPECT_TRUE(errors.empty());
      // The test for DMAX is case-sensitive: "tol 12.5" rightly falls to the tolerance, but a case
      // written "dmax" would be compared with the tolerance too.
      EXPECT_EQ(c.line.starts_with("DMAX") ? g::job.dmax_text : g::job.tolerance_text, c.shown);
      EXPECT_EQ(g::job.title, "SrTiO3 perovskite");
    } else {
      EXPECT_EQ(c.shown, "") << "kelvra refuses it: " << refusal;
      std::string named = refusal.substr(4);  // after " => "
      // The phrase replaced is 14 characters long. kelvra's refusal has to contain it, since
      // replace throws when find gives npos.
      named.replace(named.find("the input file"), 14, "job.qzf");
      EXPECT_EQ(errors, std::vector<std::string>{named});
      EXPECT_EQ(g::job.title, "the job before");
      EXPECT_EQ(g::job.tolerance_text, "  25.000");
    }
  }
}

TEST_F(Gkelvra_File, SwitchesRowsAndTheDialogAfterARead) {
  // GORV is the third word after OUTMAP here, so it has to be found wherever it stands on the
  // line. DISTANCE is already in srtio3_job.
  read_job({"OUTMAP x y GORV", "BVPARM Fe+3 O-2 1.759 0.37", "  PXT_CMD conn Si O 0.0 1.8", "MAP 50 50 70 Li+1 8.0 0.2",
            "RESTRAINTS", "SOFTBVS"});
  EXPECT_EQ(g::job.natoms, 3);
  EXPECT_EQ(g::job.atoms[0], "Sr  Sr+2  0.5 0.5 0.5 0.5 1.0");
  EXPECT_EQ(g::job.title, "SrTiO3 perovskite");
  EXPECT_EQ(g::job.space_group, "P m -3 m");
  EXPECT_EQ(g::job.map_output, 3);
  // Kind 1 is a MAP line, 2 a BVEL line and 3 no map, as the writer's golden files show.
  EXPECT_EQ(g::job.map_kind, 1);
  // The switches are 0 or 1, so a sum of 3 means that all three are on.
  EXPECT_EQ(g::job.distances + g::job.restraints + g::job.softbvs, 3);
  ASSERT_EQ(g::job.nbvs, 1);
  // The species of a BVPARM row come back in capitals, Fe+3 as FE+3, while a PXT_CMD row keeps its
  // case.
  EXPECT_EQ(g::job.bvs[0], "FE+3 O-2 1.759 0.37");
  ASSERT_EQ(g::job.npxt, 1);
  EXPECT_EQ(g::job.pxt[0], "conn Si O 0.0 1.8");
  // The dialog shows it.
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "job");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_map), "50 50 70 Li+1 8.0 0.2");
  int selected = 0;
  // The radio button calls name no dialog and act on the one selected, so the selection has to
  // come first.
  gk::WDialogSelect(g::dialog_job);
  gk::WDialogGetRadioButton(g::radio_bvs_map, selected);
  EXPECT_EQ(selected, g::radio_bvs_map);
  // The button passed in only picks out its group; what comes back is the button set there, here
  // the Gorvex one.
  gk::WDialogGetRadioButton(g::radio_no_output, selected);
  EXPECT_EQ(selected, g::radio_gorv_output);
  EXPECT_EQ(drv::grid_row_label(g::dialog_job, g::grid_atoms, 3), "Atom #3");
  EXPECT_EQ(drv::grid_row_label(g::dialog_job, g::grid_bvs, 1), "BVSpar #1");
  EXPECT_EQ(drv::field_state(g::dialog_job, g::grid_pxt), gk::FieldEnabled);

  g::Reset_Gkelvra_State();
  // OUTMAP without GORV gives 2. The reset before it keeps the 3 of the first read from hiding a
  // line that was not taken up.
  read_job({"OUTMAP"});
  EXPECT_EQ(g::job.map_output, 2);
}

TEST_F(Gkelvra_File, ShortAndSurplusKeywordLines) {
  // Keywords with nothing after them. The empty BVPARM and PXT_CMD still take a row each, and
  // BVEL, coming after MAP, decides the kind of map.
  std::vector<std::string> extra = {"BVPARM", "PXT_CMD", "TITLE", "MAP", "BVEL"};
  for (int i = 0; i < 20; ++i) extra.push_back("  BVPARM Fe+3 O-2 1.7" + std::to_string(i) + " 0.37");
  read_job(extra);
  EXPECT_EQ(g::job.nbvs, 15) << "no more rows than the spin field admits";
  EXPECT_EQ(g::job.bvs[0], "");
  // The empty BVPARM line has row 0, so i = 0 to 13 fill rows 1 to 14 and the last row holds 1.7
  // followed by 13; the six lines after it are dropped.
  EXPECT_EQ(g::job.bvs[14], "FE+3 O-2 1.713 0.37");
  EXPECT_EQ(g::job.npxt, 1);
  EXPECT_EQ(g::job.dmax_text, " 3.200 0.000");
  EXPECT_EQ(g::job.map_kind, 2);
  EXPECT_EQ(g::job.map_text, "");
  // False means that nothing was found to complain of, so empty rows do not stop a save.
  EXPECT_FALSE(g::Check_Kelvra_Grids());
  EXPECT_TRUE(g::Write_Kelvra_Qzf());
}

TEST_F(Gkelvra_File, FailedReadsLeaveTheJob) {
  g::job.input_stem = g::job.code = "missing";
  g::Read_Kelvra_Qzf();
  ASSERT_EQ(error_messages(), std::vector<std::string>{"Operation Cancelled: File does not exist (missing.qzf)"});

  read_job({});
  ASSERT_EQ(g::job.natoms, 3);
  // The title, cell and space group are good and come before the fault is known, so a reader that
  // filled the job as it went would leave this title behind.
  write_file(dir / "bad.qzf", {"Title no atoms", "Cell 3 3 3 90 90 90", "Spgr P 1"});
  g::job.input_stem = g::job.code = "bad";
  g::Read_Kelvra_Qzf();
  // Two in all: the missing file's box from above and one for this file.
  ASSERT_EQ(error_messages().size(), 2u);
  EXPECT_FALSE(error_messages()[1].empty());
  EXPECT_EQ(g::job.natoms, 3) << "the atom count stays as before the failed read";
  EXPECT_EQ(g::job.atoms.size(), 3u);
  EXPECT_EQ(g::job.title, "SrTiO3 perovskite");
}

TEST_F(Gkelvra_File, WriterGoldenFiles) {
  g::job.code = "gold";
  g::job.title = "SrTiO3";
  g::job.cell = "3.905 3.905 3.905 90 90 90";
  g::job.space_group = "P m -3 m";
  g::job.natoms = 1;
  g::job.atoms = {"Sr Sr+2 0.5 0.5 0.5 0.5 1.0"};
  g::job.distances = g::job.restraints = 1;
  // Kind 3 is no map and output 1 no map file. The map text is filled in all the same, to show
  // that it is not written without a map.
  g::job.map_kind = 3;
  g::job.map_output = 1;
  g::job.map_text = "50 50 70 Li+1 8.0 0.2";
  g::job.nbvs = 1;
  g::job.bvs = {"FE+3 O-2 1.759 0.37"};
  g::job.npxt = 1;
  g::job.pxt = {"conn Sr O 0.0 3.0"};
  ASSERT_TRUE(g::Write_Kelvra_Qzf());
  // The DMAX and TOL texts were not set by the test, so the lines show the form's initial 3.200,
  // 0.000 and 30.00. Both are padded with blanks to 130 columns, and the comparison counts those
  // blanks.
  const std::vector<std::string> no_map = {
      "Title SrTiO3",
      "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma",
      "Cell  3.905 3.905 3.905 90 90 90",
      "!     Space Group",
      "Spgr  P m -3 m",
      "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
      "Atom Sr Sr+2 0.5 0.5 0.5 0.5 1.0",
      "!   Kelvra instructions ",
      "DISTANCE ",
      "RESTRAINTS ",
      "BVPARM FE+3 O-2 1.759 0.37",
      "DMAX " + tlvr::text::pad_to("  3.200  0.000", 130),
      "TOL  " + tlvr::text::pad_to("   30.00", 130),
      "PXT_CMD conn Sr O 0.0 3.0",
  };
  EXPECT_EQ(file_lines(dir / "gold.qzf"), no_map);

  // With a map the DISTANCE, RESTRAINTS, DMAX and TOL lines go, although the switches for the
  // first two are still 1, and SOFTBVS is written without its switch being set.
  g::job.map_kind = 1;
  g::job.map_output = 2;
  // The row itself stays in atoms: the count decides what is written, and at 0 the heading of the
  // atoms goes as well.
  g::job.natoms = 0;
  ASSERT_TRUE(g::Write_Kelvra_Qzf());
  const std::vector<std::string> map = {
      "Title SrTiO3",
      "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma",
      "Cell  3.905 3.905 3.905 90 90 90",
      "!     Space Group",
      "Spgr  P m -3 m",
      "!   Kelvra instructions ",
      "SOFTBVS",
      "!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used for "
      "fractional volume estimation",
      "MAP 50 50 70 Li+1 8.0 0.2",
      "OUTMAP",
      "BVPARM FE+3 O-2 1.759 0.37",
      "PXT_CMD conn Sr O 0.0 3.0",
  };
  EXPECT_EQ(file_lines(dir / "gold.qzf"), map);

  // The energy map: SOFTBVS only with the switch; the Gorvex output.
  g::job.map_kind = 2;
  g::job.map_output = 3;
  for (const int soft : {0, 1}) {
    g::job.softbvs = soft;
    ASSERT_TRUE(g::Write_Kelvra_Qzf());
    const auto lines = file_lines(dir / "gold.qzf");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SOFTBVS"), soft);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BVEL 50 50 70 Li+1 8.0 0.2"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OUTMAP GORV"), lines.end());
  }

  // A file that cannot be created is named in an error box.
  g::job.code = "no_such_dir/gold";
  EXPECT_FALSE(g::Write_Kelvra_Qzf());
  // One box in the whole test, so none of the writes before this one raised an error.
  ASSERT_EQ(error_messages().size(), 1u);
  EXPECT_NE(error_messages()[0].find("no_such_dir/gold.qzf"), std::string::npos);
}

TEST_F(Gkelvra_File, WrittenAndReadBackTheJobIsUnchanged) {
  read_job({"RESTRAINTS", "TOL 12.5", "DMAX 2.9 3.3", "BVPARM Fe+3 O-2 1.759 0.37", "PXT_CMD Conn Sr O 0.0 3.0",
            "OUTMAP"});
  // Without a map the writer puts out the DISTANCE, RESTRAINTS, DMAX and TOL lines, which are
  // compared after the read.
  g::job.map_kind = 3;
  // A full copy, because the reset below clears the job before the file is read back.
  const g::Kelvra_Job before = g::job;
  g::job.code = "copy";
  ASSERT_TRUE(g::Write_Kelvra_Qzf());
  g::Reset_Gkelvra_State();
  g::job.map_kind = 3;
  g::job.input_stem = g::job.code = "copy";
  g::Read_Kelvra_Qzf();
  EXPECT_EQ(g::job.title, before.title);
  EXPECT_EQ(g::job.cell, tlvr::string_utilities::u_case(before.cell));
  EXPECT_EQ(g::job.space_group, before.space_group);
  EXPECT_EQ(g::job.atoms, before.atoms);
  EXPECT_EQ(g::job.bvs, before.bvs);
  EXPECT_EQ(g::job.pxt, before.pxt);
  // The first read already brought 2.9 and 3.3 into this form, and writing and reading must not
  // shift the columns again.
  EXPECT_EQ(g::job.dmax_text, " 2.900 3.300");
  EXPECT_EQ(g::job.tolerance_text, "  12.500");
  EXPECT_EQ(g::job.distances, 1);
  EXPECT_EQ(g::job.restraints, 1);
  EXPECT_EQ(g::job.map_output, 2);
}

// Every line of the file that the form does not show is written back where
// it stood: the instructions for kelvra after the form's heading of them, an
// atom's anisotropic line after its Atom line; read again, the file gives the
// same lines, and the structure reader the same atoms.
TEST_F(Gkelvra_File, LinesTheFormDoesNotShowAreWrittenBack) {
  const std::vector<std::string> file = {
      "Title SrTiO3 perovskite",
      "Cell  3.905 3.905 3.905 90 90 90",
      "Spgr  P m -3 m",
      "Atom  Sr  Sr+2  0.5 0.5 0.5 0.5 1.0",
      "Atom  Ti  Ti+4  0.0 0.0 0.0 0.4 1.0",
      "  U_ij  0.004 0.004 0.004 0.0 0.0 0.0",
      "Atom  O   O-2   0.5 0.0 0.0 0.6 1.0",
      "! a comment of the user's",
      "DISTANCE",
      "VDIST",
      "BVELPAR Ti+4 O-2 6.0 1.79 5.5 0.94 1.82 1.97",
      "DMAX 3.2 0.0",
      "Lambda 1.54056",
  };
  write_file(dir / "job.qzf", file);
  g::job.input_stem = g::job.code = "job";
  g::Read_Kelvra_Qzf();
  ASSERT_EQ(g::job.natoms, 3);
  // BVELPAR begins with the letters of BVEL, so the keyword has to be compared as a whole word.
  EXPECT_NE(g::job.map_kind, 2) << "a BVELPAR line is no energy map";
  // The kept lines are in file order. DISTANCE and DMAX have their own places in the form, and the
  // U_ij line is not among these because it belongs to its atom.
  EXPECT_EQ(g::job.kept_instructions,
            (std::vector<std::string>{"VDIST", "BVELPAR Ti+4 O-2 6.0 1.79 5.5 0.94 1.82 1.97", "Lambda 1.54056"}));
  // Another name, so that job.qzf stays as it was for the comparison of the structures at the end.
  g::job.code = "saved";
  ASSERT_TRUE(g::Write_Kelvra_Qzf());
  const std::vector<std::string> saved = file_lines(dir / "saved.qzf");
  const auto at = [&](const std::string& line) { return std::find(saved.begin(), saved.end(), line) - saved.begin(); };
  for (const char* line : {"VDIST", "BVELPAR Ti+4 O-2 6.0 1.79 5.5 0.94 1.82 1.97", "Lambda 1.54056"})
    EXPECT_GT(at(line), at("!   Kelvra instructions ")) << line;
  EXPECT_EQ(at("U_ij 0.004 0.004 0.004 0.0 0.0 0.0"), at("Atom Ti  Ti+4  0.0 0.0 0.0 0.4 1.0") + 1)
      << "kept as kelvra reads it: the run of blanks after its keyword one blank";
  EXPECT_EQ(std::count(saved.begin(), saved.end(), "! a comment of the user's"), 0) << "comments are the form's";

  // Read back: the same file again, and the same structure.
  g::Reset_Gkelvra_State();
  g::job.input_stem = g::job.code = "saved";
  g::Read_Kelvra_Qzf();
  g::job.code = "again";
  ASSERT_TRUE(g::Write_Kelvra_Qzf());
  // Saving a saved file must change nothing; otherwise each save would alter the user's file a
  // little more.
  EXPECT_EQ(file_lines(dir / "again.qzf"), saved);
  namespace sf = tlvr::structure_files;
  const auto atoms_of = [](const std::string& name) {
    tlvr::crystal_metrics::Cell_Type cell;
    tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
    tlvr::atom_lists::Structure_Atom_List_Type atoms;
    // The reader's error flag is global, so it is cleared before each read for the check below to
    // speak of this file alone.
    sf::init_err_structure_files();
    sf::read_structure_file(name, cell, group, atoms, "QZF");
    EXPECT_FALSE(sf::structure_error) << sf::structure_error_message;
    return atoms;
  };
  const auto original = atoms_of("job.qzf"), written = atoms_of("saved.qzf");
  // An assertion that ends the test, because atom[1] is used next.
  ASSERT_EQ(written.natoms, 3);
  // Equality alone would also hold if both reads had lost the anisotropic line, so its presence is
  // checked on its own. Index 1 is Ti, the second atom.
  EXPECT_NE(written.atom[1].aniso_kind, "none") << "Ti keeps its anisotropic line";
  EXPECT_TRUE(written == original);
}

TEST_F(Gkelvra_File, AJobOfTwelveThousandAtomsKeepsEveryRow) {
  std::vector<std::string> lines = {"Title big", "Cell 100 100 100 90 90 90", "Spgr P 1"};
  for (int i = 0; i < 12000; ++i) {
    // A grid of 100 by 120 gives each atom its own position: i = 100 starts the second row at x =
    // 0, y = 1/120, and i = 11999 ends at x = 0.99, y = 119/120.
    const double x = (i % 100) / 100.0, y = ((i / 100) % 120) / 120.0;
    lines.push_back("Atom O" + std::to_string(i + 1) + " O-2 " + std::to_string(x) + " " + std::to_string(y) +
                    " 0.25 0.5 1.0");
  }
  write_file(dir / "big.qzf", lines);
  g::job.input_stem = g::job.code = "big";
  g::Read_Kelvra_Qzf();
  ASSERT_EQ(g::job.natoms, 12000);
  EXPECT_EQ(gk::WInfoGrid(g::grid_atoms, gk::GridRows), 12000);
  EXPECT_FALSE(g::Check_Kelvra_Grids());
  ASSERT_TRUE(g::Write_Kelvra_Qzf());
  const auto written = file_lines(dir / "big.qzf");
  // The blank after Atom and the match at column 0 keep the "!  Atom-strings" heading out of the
  // count.
  EXPECT_EQ(std::count_if(written.begin(), written.end(), [](const std::string& l) { return l.rfind("Atom ", 0) == 0; }),
            12000);
  // The last row is found character for character, so rows are neither cut off at the end nor
  // reformatted.
  EXPECT_NE(std::find(written.begin(), written.end(), lines.back()), written.end());
}

const std::vector<std::string> quartz_cif = {
    "data_quartz",
    "_cell_length_a 4.9134",
    "_cell_length_b 4.9134",
    "_cell_length_c 5.4052",
    "_cell_angle_alpha 90",
    "_cell_angle_beta 90",
    "_cell_angle_gamma 120",
    "_symmetry_space_group_name_H-M 'P 32 2 1'",
    "loop_",
    "_atom_site_label",
    "_atom_site_type_symbol",
    "_atom_site_fract_x",
    "_atom_site_fract_y",
    "_atom_site_fract_z",
    "_atom_site_U_iso_or_equiv",
    "Si1 Si 0.4697 0.0000 0.0000 0.0066",
    "O1 O 0.4135 0.2669 0.1191 0.0120",
};

TEST_F(Gkelvra_File, ImportOfACifWritesAndLoadsTheNewJob) {
  fs::create_directories(dir / "cifs");
  write_file(dir / "cifs" / "quartz.cif", quartz_cif);
  // The second pass meets the file written by the first, which has to be replaced and not added
  // to.
  for (int pass = 0; pass < 2; ++pass) {
    // The answer is set up before the command is served, because the picker opens inside the
    // dispatch of the menu message.
    drv::answer_file("Kelvra GU-Interface", (dir / "cifs" / "quartz.cif").string());
    drv::select_menu(g::command_import_cif);
    ASSERT_TRUE(serve_queued());
  }
  const auto lines = file_lines(dir / "cifs" / "quartz_qzf.qzf");
  // Ends the test on a short file, before the lines are indexed from the end.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.front(), "Title   QZF-file imported from CIF-file:quartz.cif");
  EXPECT_EQ(lines[1], "!  Automatically generated QZF file (Write_QZF)");
  EXPECT_EQ(lines[lines.size() - 2], "DISTANCE");
  EXPECT_EQ(lines.back(), "DMAX   3.200  0.000");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DISTANCE"), 1) << "the second import replaced the file";
  EXPECT_EQ(g::job.code, "quartz_qzf");
  EXPECT_EQ(g::job.natoms, 2);
  EXPECT_EQ(g::job.distances, 1);
  EXPECT_EQ(g::job.title, "QZF-file imported from CIF-file:quartz.cif");
  EXPECT_EQ(drv::field_text(g::dialog_job, g::field_code), "quartz_qzf");
  EXPECT_TRUE(error_messages().empty());
}

// A dummy atom of the CIF, whose position the file does not give, is not
// imported, and a warning box says so.
TEST_F(Gkelvra_File, ImportPassesOverAnAtomWithoutPositionSayingSo) {
  auto lines = quartz_cif;
  lines.push_back("Du1 . . . . .");
  write_file(dir / "dummy.cif", lines);
  drv::answer_file("Kelvra GU-Interface", (dir / "dummy.cif").string());
  drv::select_menu(g::command_import_cif);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(error_messages().empty());
  EXPECT_EQ(box_messages("Warning Message"),
            std::vector<std::string>{"Atom Du1 (line 18) has no position (_atom_site_fract_x is '.'): it is not read"});
  EXPECT_EQ(g::job.natoms, 2);
}

TEST_F(Gkelvra_File, ImportFailuresAndNames) {
  // Several dots: the code keeps all but the last.
  write_file(dir / "a.b.cif", quartz_cif);
  // Only the last dot starts the extension: a.b.cif gives the stem a.b, to which _qzf is added.
  drv::answer_file("Kelvra GU-Interface", (dir / "a.b.cif").string());
  drv::select_menu(g::command_import_cif);
  ASSERT_TRUE(serve_queued());
  EXPECT_TRUE(fs::exists(dir / "a.b_qzf.qzf"));
  EXPECT_EQ(g::job.code, "a.b_qzf");

  // A CIF without atoms writes nothing; no QZF beside it: the file is missing.
  write_file(dir / "empty.cif", {quartz_cif.begin(), quartz_cif.begin() + 8});
  drv::answer_file("Kelvra GU-Interface", (dir / "empty.cif").string());
  drv::select_menu(g::command_import_cif);
  ASSERT_TRUE(serve_queued());
  EXPECT_FALSE(fs::exists(dir / "empty_qzf.qzf"));
  auto errors = error_messages();
  ASSERT_EQ(errors.size(), 2u);
  // The first error is the import's own. This second one names empty.qzf, not empty_qzf.qzf: when
  // the import writes nothing, the read falls back to the CIF's own stem, with its full path.
  EXPECT_EQ(errors[1], "Operation Cancelled: File does not exist (" + (dir / "empty.qzf").string() + ")");

  // ... with one beside it, that one is loaded.
  write_file(dir / "empty.qzf", srtio3_job);
  drv::answer_file("Kelvra GU-Interface", (dir / "empty.cif").string());
  drv::select_menu(g::command_import_cif);
  ASSERT_TRUE(serve_queued());
  // One more than before: the import fails again, but the read of empty.qzf now succeeds.
  EXPECT_EQ(error_messages().size(), 3u);
  EXPECT_EQ(g::job.natoms, 3);
  EXPECT_EQ(g::job.title, "SrTiO3 perovskite");

  // A cancelled picker reads and writes nothing, and the job shown stays.
  const auto files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  drv::answer("Kelvra GU-Interface", [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
  drv::select_menu(g::command_import_cif);
  ASSERT_TRUE(serve_queued());
  // The command clears the job before the picker opens, so these values are there only because the
  // job was put back after the cancel.
  EXPECT_EQ(g::job.code, "empty");
  EXPECT_EQ(g::job.title, "SrTiO3 perovskite");
  EXPECT_EQ(g::job.natoms, 3);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), files);
  EXPECT_EQ(error_messages().size(), 3u);
}

}  // namespace
}  // namespace gkelvra_test
