// The Fourier job as an input file: the writer's lines, the reader's table of
// directives, the mends (names, the title and labels keep their case, atoms
// beyond 800 said, a file without atoms leaves none), and round trips, one
// through fourier itself.
#include <sstream>

#include "fourier.h"
#include "gorvex_test_support.h"

namespace gorvex_test {
namespace {

using Input_File = Gorvex_Test;

// The reader takes an open stream, so no file is needed; the name passed beside it is the one its
// messages quote.
void read_text(const std::string& text) {
  std::istringstream in(text);
  g::Read_Inp_Directives(in, "job.inp");
}

TEST_F(Input_File, TheWriterLinesAndTheirFormats) {
  auto& job = g::Fourier_Job;
  // The atoms come in through the reader because the second has no occupation, and the writer must
  // then leave that column out: Sil1 ends in 0.500, Oz ends after z.
  read_text("atom silicon 0.125 0.125 0.125 0.5\natom Oz 0.1 0.2 0.3\n");
  job.title = "silicon";
  job.cell = {5.43f, 5.43f, 5.43f, 90, 90, 90};
  job.group_symbol = "F D -3 M";
  ASSERT_EQ(job.atoms.natoms, 2);
  // The label field of an atom line is four characters wide, so "Sil123" is written as "Sil1".
  job.atoms.atom[0].label = "Sil123";  // six characters
  // Kind 6 is written as "aabb"; the reader gives the same 6 for "four user".
  job.synthesis = 6;
  job.grid = {16, 16, 24};
  job.f000 = 112.0f;
  job.n_peaks = 10;
  // Kind 3 asks for both lists, so a "List atom" and a "List dist" line are expected.
  job.list_kind = 3;
  job.distances = {1.0f, 2.5f, 3.0f};
  g::Reflection_File = "si.fou";
  const auto lines = g::Fourier_Input_Lines();
  // The title has 7 characters, and 73 blanks bring it to 80. The columns were not set, which
  // gives the standard form line ending in "phase", and without limits no "Reflec" line appears.
  const std::vector<std::string> expected = {
      " !---- Title ----!",
      " Title  silicon" + std::string(73, ' '),
      " ",
      " !---- Cell Parameters ----!",
      " Cell   5.4300  5.4300  5.4300   90.00   90.00   90.00",
      " ",
      " !---- Space Group ----!",
      " Spgr F D -3 M            ",
      " ",
      " !---- Atoms list ----!",
      " Atom  Sil1  0.1250  0.1250  0.1250   0.500",
      " Atom  Oz    0.1000  0.2000  0.3000",
      " ",
      " !---- Fourier Calculations ----!",
      " Fourier aabb",
      " Grid   16  16  24",
      " F000   112.0000    1.0000",
      " ",
      " !---- Files Information ----!",
      " File fou si.fou",
      " File bin ",
      " Form h k l fo fc phase",
      " ",
      " !---- Additional List ----!",
      " List atom",
      " List dist   1.000  2.500  3.000",
      " ",
      " !---- Search Peaks ----!",
      " Scan     10",
      " ",
      " !---- End of Directives ----!",
      " End "};
  EXPECT_EQ(lines, expected);
  // Names are listed by column number, and quantities with 0 are left out. Here si is 0, so ph in
  // column 7 follows fc directly. In the next list h is in column 3 and l in column 1, which gives
  // "l k h", then a and b from columns 4 and 5.
  job.columns = {1, 2, 3, 4, 5, 0, 7, 0, 0};
  EXPECT_EQ(g::form_column_list(job.columns), "h k l fo fc ph");
  job.columns = {3, 2, 1, 0, 0, 0, 0, 4, 5};
  EXPECT_EQ(g::form_column_list(job.columns), "l k h a b");
}

TEST_F(Input_File, SaveAsksForTheNamesAndACancelledReflectionChooserGivesFou) {
  g::Fourier_Job.title = "a job";
  // The name is given without an extension, and the writer is expected to add .inp.
  drv::answer_file("Save Input Data", (dir / "saved").string());
  drv::answer_button("Load Reflections File", gk::CommonCancel);
  g::Write_Inp_File();
  EXPECT_FALSE(g::Gorvex_Error);
  EXPECT_EQ(g::Input_File, (dir / "saved.inp").string());
  EXPECT_EQ(g::Reflection_File, ".fou");
  const auto lines = file_lines(dir / "saved.inp");
  EXPECT_NE(std::find(lines.begin(), lines.end(), " File fou .fou"), lines.end());

  // A cancelled save: nothing written, the job no longer counts as modified.
  g::Job_Modified = true;
  drv::answer_button("Save Input Data", gk::CommonCancel);
  g::Write_Inp_File();
  EXPECT_TRUE(g::Gorvex_Cancelled);
  EXPECT_FALSE(g::Job_Modified);
  // A file that cannot be made.
  drv::answer_file("Save Input Data", (dir / "no" / "such" / "dir.inp").string());
  g::Write_Inp_File();
  EXPECT_TRUE(g::Gorvex_Error);
  EXPECT_EQ(error_messages().back(), "Cannot open the input file");
}

TEST_F(Input_File, TheReaderDirectiveByDirective) {
  struct Case {
    std::string text;
    std::function<void()> check;
    bool error = false;
  };
  auto& job = g::Fourier_Job;
  // A refused text leaves the job as it was, so those cases check the values set by the reset:
  // "cell 1 2 3 90 90" keeps a at 0 and "grid 16 16" keeps the scan after it from counting. Limits
  // in the wrong order are sorted: "sran 0.5 0.1" gives 0.1 to 0.5 and "dist 3.0 1.0" gives 1 to
  // 3. A matrix takes three rows of three, on the directive's line or below it, and "end" stops
  // the reading.
  const std::vector<Case> cases = {
      {"TITL A Title With Capitals\n", [&] { EXPECT_EQ(job.title, "A Title With Capitals"); }},
      {"titl\n", [&] { EXPECT_EQ(job.title, " !****  Fourier Maps Calculations Program ****!"); }},
      {"spgr p 21/c\n", [&] { EXPECT_EQ(job.group_symbol, "P 21/C"); }},
      {"four user\n", [&] { EXPECT_EQ(job.synthesis, 6); }},
      {"four patt fcsq\n", [&] { EXPECT_EQ(job.synthesis, 5); }},
      {"four patt other\n", [&] { EXPECT_EQ(job.synthesis, 1); }, true},
      {"cell 1 2 3 90 90\n", [&] { EXPECT_EQ(job.cell[0], 0.0f); }, true},
      {"f000 12 0.5\n", [&] { EXPECT_EQ(job.f000, 12.0f); EXPECT_EQ(job.scale, 0.5f); }},
      {"refl sran 0.5 0.1\n", [&] { EXPECT_EQ(job.s_min, 0.1f); EXPECT_EQ(job.s_max, 0.5f); }},
      {"grid 16 16\nscan 5\n", [&] { EXPECT_EQ(job.n_peaks, 0); }, true},
      {"list atom\nlist dist 2.0\n", [&] { EXPECT_EQ(job.list_kind, 0); }, true},
      {"list dist 3.0 1.0\n", [&] { EXPECT_EQ(job.distances, (std::array<float, 3>{1, 3, 0})); }},
      {"list dist\n", [&] { EXPECT_EQ(job.distances, (std::array<float, 3>{1, 2.5f, 0})); }},
      {"file fou MyRefl.fou\nfile bin Out\nfile atoms Some.Atm\n",
       [&] {
         // Names keep their capitals although directives are read in either case. The map file
         // gains .bin, and naming it is enough to ask for the binary map.
         EXPECT_EQ(g::Reflection_File, "MyRefl.fou");
         EXPECT_EQ(g::Binary_Map_File, "Out.bin");
         EXPECT_EQ(g::Atoms_File, "Some.Atm");
         EXPECT_TRUE(job.binary_wanted);
       }},
      {"form h k l fo si ph\n", [&] { EXPECT_EQ(job.columns, (std::array<int, 9>{1, 2, 3, 4, 0, 5, 6, 0, 0})); }},
      {"form h k l fo si ph xx\n", [&] { EXPECT_EQ(job.columns, (std::array<int, 9>{})); }, true},
      {"form\n", [] {}, true},
      {"atom 12 0 0 0\n", [&] { EXPECT_EQ(job.atoms.natoms, 0); }, true},
      {"atom Fe1 0 0\n", [] {}, true},
      {"tran matr 1 0 0\n0 1 0\n0 0\n", [] {}, true},
      {"tran matr\n1 0 0\n0 1 0\n0 0 1\nscan 3\n", [&] { EXPECT_EQ(job.n_peaks, 3); }},
      {"end\nscan 3\n", [&] { EXPECT_EQ(job.n_peaks, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The reset matters to the checks too, since several expect the value a field has when its
    // directive is refused or not reached.
    g::Reset_Gorvex_Job();
    read_text(c.text);
    EXPECT_EQ(g::Gorvex_Error, c.error);
    c.check();
  }
}

// The messages of the boxes shown since the first `from` prompts, in order.
std::vector<std::string> boxes_since(std::size_t from) {
  // The log of prompts keeps growing, so a caller notes its size before an action and passes that
  // as the start. File choosers are in the same log and are skipped here.
  std::vector<std::string> out;
  const auto prompts = drv::prompts();
  for (std::size_t k = from; k < prompts.size(); ++k)
    if (prompts[k].kind == drv::PromptMessageBox) out.push_back(prompts[k].message);
  return out;
}

// Lines of an input file read by fourier itself (its command line, its
// files and its reader) and by gorvex: both take the same values, or both
// refuse the line with the same messages, which name the file, the line and
// the field; gorvex then keeps the job it had.
TEST_F(Input_File, FourierAndGorvexReadTheSameLinesAlike) {
  // Nothing here marks which lines are refused: fourier's own verdict is the reference and gorvex
  // has to match it.
  const std::vector<std::string> lines = {
      "cell 10 10 10 90 90 90",        "cell 10.0 10.0 10.0 90.0 90.0",   "cell 10 10 10 90 90 90 90",
      "cell 10 10 x 90 90 90",         "cell 10 10 1/2 90 90 90",         "cell 3e1 10 10 90 90 120",
      "grid 40 40 40",                 "grid 40 40",                      "grid 40 40 40 40",
      "grid 40 40 40.5",               "grid 40 40 1/2",                  "grid 4e1 40 40",
      "atom Fe1 0.1 0.2 0.3 0.5",      "atom Fe1 0.1 0.2",                "atom Fe1 0.1 0.2 0.3 0.5 1",
      "atom Fe1 0.1 y 0.3",            "atom Fe1 1/2 0 0",                "atom Fe1 0.1 0.2 0.3 5e-1",
      "f000 12 0.5",                   "f000 12 0.5 1",                   "f000 1/2",
      "scan 5",                        "scan 5.5",                        "scan 5 6",
      "refl smax 0.5",                 "refl sran 0.5",                   "refl smax abc",
  };
  const std::string file = (dir / "line.inp").string();
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    write_file(dir / "line.inp", {"titl a line", line});
    // fourier keeps its job in globals, so each line starts with a fresh initialisation, and its
    // files are closed again before gorvex opens the same one.
    fourier::Init_Fourier_Data();
    fourier::Get_Fourier_Command_Line({file});
    fourier::Open_Fourier_Files();
    ASSERT_FALSE(fourier::Fourier_Error);
    const std::size_t before_fourier = drv::prompts().size();
    fourier::Read_Fourier_Input();
    fourier::Close_Fourier_Files();
    const bool refused = fourier::Fourier_Error;
    const std::vector<std::string> fourier_says = boxes_since(before_fourier);
    const fourier::Fourier_Job_Type ran = fourier::Fourier_Job;

    g::Reset_Gorvex_Job();
    // Set after the reset, so the title tells the two outcomes apart: a refused line leaves it, an
    // accepted one replaces it with "a line".
    g::Fourier_Job.title = "the job before";
    const std::size_t before_gorvex = drv::prompts().size();
    std::ifstream in(file);
    g::Read_Inp_Directives(in, file);
    const auto& job = g::Fourier_Job;
    EXPECT_EQ(g::Gorvex_Error, refused);
    if (refused) {
      ASSERT_GE(fourier_says.size(), 2u);
      EXPECT_EQ(fourier_says.back(), "Line 2 of " + file + ": " + line);
      std::string joined;
      // fourier shows one box for each part of the complaint, while gorvex shows a single box with
      // the parts joined by line ends. For the cell of 5 values three boxes become one text of
      // three lines.
      for (const std::string& m : fourier_says) joined += (joined.empty() ? "" : "\n") + m;
      EXPECT_EQ(boxes_since(before_gorvex), std::vector<std::string>{joined});
      if (line == "cell 10.0 10.0 10.0 90.0 90.0") {
        EXPECT_EQ(joined, "Cell Parameters in Input File\nit holds 5 values, fewer than the 6 it takes\nLine 2 of " +
                              file + ": " + line);
      }
      EXPECT_EQ(job.title, "the job before");
      // After a refusal there are no agreed values to compare, so the field checks below are
      // skipped.
      continue;
    }
    // The text after << is evaluated only when the expectation fails, so [0] is not reached on an
    // empty list.
    EXPECT_TRUE(fourier_says.empty()) << fourier_says[0];
    EXPECT_TRUE(boxes_since(before_gorvex).empty());
    EXPECT_EQ(job.title, "a line");
    for (std::size_t k = 0; k < 3; ++k) {
      // gorvex holds the cell as six numbers in a row and fourier as two groups of three, so k = 1
      // compares b at index 1 and beta at index 4.
      EXPECT_EQ(job.cell[k], ran.cell.Lengths[k]);
      EXPECT_EQ(job.cell[k + 3], ran.cell.Angles[k]);
    }
    EXPECT_EQ(job.grid, ran.grid);
    EXPECT_EQ(job.f000, ran.f000);
    EXPECT_EQ(job.scale, ran.scale);
    EXPECT_EQ(job.n_peaks, ran.n_peaks);
    EXPECT_EQ(job.s_max, ran.s_max);
    ASSERT_EQ(job.atoms.natoms, ran.atoms.natoms);
    for (int a = 0; a < job.atoms.natoms; ++a) {
      const auto k = static_cast<std::size_t>(a);
      EXPECT_EQ(job.atoms.atom[k].x, ran.atoms.atom[k].x);
      EXPECT_EQ(job.atoms.atom[k].occ, ran.atoms.atom[k].occ);
    }
  }
}

TEST_F(Input_File, AtomsBeyond800AreSaidOnceAndAFileWithoutAtomsLeavesNone) {
  std::string text;
  // With the X added below, the text has 802 atoms, two past the limit, so a message for each
  // skipped atom would show up as two. The labels run from C1 to C9 and C0, and the chemical
  // symbol is found as "C" without the digit.
  for (int i = 1; i <= 801; ++i) text += "atom C" + std::to_string(i % 10) + " 0.1 0.2 0.3 1.0\n";
  text += "atom X 0 0 0\n";
  read_text(text);
  EXPECT_EQ(g::Fourier_Job.atoms.natoms, 800);
  EXPECT_EQ(info_messages(), (std::vector<std::string>{"You have exceeded the maximum number of atoms, skipping..."}));
  EXPECT_EQ(g::Fourier_Job.atoms.atom[0].chem_symbol, "C");
  EXPECT_EQ(g::Fourier_Job.atoms.atom[0].occ, 1.0f);
  // The 800 atoms of the first text are still in the job, so a second text without atoms has to
  // empty the list, and the writer then drops the heading as well.
  read_text("titl second\ncell 4 4 4 90 90 90\n");
  EXPECT_EQ(g::Fourier_Job.atoms.natoms, 0);
  const auto lines = g::Fourier_Input_Lines();
  EXPECT_EQ(std::find(lines.begin(), lines.end(), " !---- Atoms list ----!"), lines.end());
}

TEST_F(Input_File, WriteReadWriteGivesTheSameFile) {
  // The two written forms are compared, not the text typed here, because the writer changes
  // spelling and layout, such as "p 21/c" to capitals. The values fit the printed decimals, so
  // rounding does not alter them.
  read_text(
      "titl round trip\ncell 4.1 5.2 6.3 90 100.5 90\nspgr p 21/c\natom Fe1 0.1 0.2 0.3 0.5\natom O1 0.4 0.5 "
      "0.6\nfour diff\ngrid 8 8 16\nf000 10 2\nrefl sran 0.1 0.5\nrefl sigm 2\nfile fou Data.fou\nform h k l "
      "fo fc ph\nlist dist 1 3 2\nscan 7\nend\n");
  ASSERT_FALSE(g::Gorvex_Error);
  const auto first = g::Fourier_Input_Lines();
  std::string text;
  // The writer's lines have no line ends, and the reader needs them to tell one directive from the
  // next.
  for (const auto& l : first) text += l + "\n";
  read_text(text);
  ASSERT_FALSE(g::Gorvex_Error);
  EXPECT_EQ(g::Fourier_Input_Lines(), first);
}

}  // namespace
}  // namespace gorvex_test
