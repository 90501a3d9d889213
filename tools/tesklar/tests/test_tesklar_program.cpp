// The program tesklar run as users run it: names, the endings of the run,
// whole ".tpcr" files of two runs, and the blocks of a benzene molecule
// turned back into its positions in the crystal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tool_tests.h"
#include "tesklar.h"
#include "tesklar_testing.h"
#include "tlvr_math_3d.h"
#include "tlvr_molecular_crystals.h"

namespace {

namespace fs = std::filesystem;
namespace mc = tlvr::molecular_crystals;
using tool_tests::file_text;
using tool_tests::run_program;
using tool_tests::Scratch_Directory;
using tesklar::Vec3f;
using tesklar_testing::field;
using tesklar_testing::fixture;
using tool_tests::has_line;

constexpr const char* no_molecule = "  => No molecule is loaded!... program interrupted!";

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TesklarProgram, NamesOfTheFilesReadAndWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* input;
    const char* output;
  };
  for (const Case& c : std::vector<Case>{{{"benz"}, "benz.qzf", "benz.tpcr"},
                                         {{"benz.dat"}, "benz.dat", "benz.tpcr"},
                                         {{"benz", "out.txt"}, "benz.qzf", "out.tpcr"},
                                         {{"a.b.qzf"}, "a.b.qzf", "a.tpcr"},
                                         {{"x.y.z"}, "x.y.z", "x.tpcr"}}) {
    Scratch_Directory dir("tesklar_names");
    fs::copy_file(fixture("three_molecules.qzf"), dir / c.input);
    const auto run = run_program(TESKLAR_EXECUTABLE, c.args, "", dir.path);
    EXPECT_EQ(run.status, 0) << c.input << run.output;
    EXPECT_TRUE(fs::exists(dir / c.output)) << c.input;
    EXPECT_TRUE(has_line(run.output, std::string(" => Program finished ... see output file: ") + c.output));
  }
  // Without arguments the two prompts give the names.
  Scratch_Directory dir("tesklar_prompts");
  fs::copy_file(fixture("three_molecules.qzf"), dir / "benz.qzf");
  const auto run = run_program(TESKLAR_EXECUTABLE, {}, "benz\nresult\n", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind(" =>  Input Data File (.qzf ):  => Output Data File (.tpcr): ", 0), 0u);
  EXPECT_TRUE(fs::exists(dir / "result.tpcr"));
}

TEST(TesklarProgram, RunsThatOpenNoFile) {
  Scratch_Directory dir("tesklar_no_file");
  tool_tests::write_file(dir / "x.tpcr", "blocks of an earlier run\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;  // the script of answers
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"a", "b", "c"}, "", no_molecule},
           {{}, "", " =>  Input Data File (.qzf ):  => Output Data File (.tpcr): " + std::string(no_molecule)},
           {{"x.tpcr"}, "", " => The output file x.tpcr would replace the input file ... program interrupted!"},
           {{"none"}, "", " => The input file none.qzf cannot be opened"}}) {
    const auto run = run_program(TESKLAR_EXECUTABLE, c.args, c.input, dir.path);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_TRUE(has_line(run.output, c.message)) << run.output;
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"x.tpcr"})) << c.message;
    EXPECT_EQ(file_text(dir / "x.tpcr"), "blocks of an earlier run\n");
  }
  const auto no_dir = run_program(TESKLAR_EXECUTABLE, {fixture("three_molecules.qzf"), "no/such/out"}, "", dir.path);
  EXPECT_EQ(no_dir.status, 1);
  EXPECT_TRUE(has_line(no_dir.output, " => The output file no/such/out.tpcr cannot be created"));
}

TEST(TesklarProgram, NoMoleculeAndNoCell) {
  Scratch_Directory dir("tesklar_no_molecule");
  tool_tests::write_file(dir / "empty.qzf", "TITLE nothing\nCELL 5 5 5 90 90 90\n");
  auto run = run_program(TESKLAR_EXECUTABLE, {"empty"}, "", dir.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "  Error in read_molecule: Molecule not found in file! (at the end of empty.qzf)\n" +
                            std::string(no_molecule) + "\n");
  // A run that stops writes no output, not even an empty one.
  EXPECT_FALSE(fs::exists(dir / "empty.tpcr"));
  EXPECT_FALSE(fs::exists(dir / "empty.tpcr.partial"));

  // A frame needs the cell; a frameless molecule goes on without it.
  tool_tests::write_file(dir / "framed.qzf", "MOLE 1 A F\nA1 C 0 0 0\nXYZ_FRAME 0 0 0.1 0.1 0 0 0 0 0\n");
  run = run_program(TESKLAR_EXECUTABLE, {"framed"}, "", dir.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, " => No cell given! ... program interrupted!\n");
  EXPECT_FALSE(fs::exists(dir / "framed.tpcr"));

  tool_tests::write_file(dir / "frameless.qzf", "MOLE 2 Z2 Z\nA1 C 0 0 0\nA2 C 1.2 0 0 1 0 0\n");
  run = run_program(TESKLAR_EXECUTABLE, {"frameless"}, "", dir.path);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind(" => No cell given! ... program interrupted!\n", 0), 0u);
  EXPECT_TRUE(has_line(run.output, "  => Transformation from Z-matrix to cartesian of molecule #           1"));
  EXPECT_TRUE(has_line(file_text(dir / "frameless.tpcr"), "  Information about the unit cell and reference frames: "));
}

// A framed molecule that cannot be given its blocks stops the run: the
// error names it, and no output of an earlier run stays under its name.
TEST(TesklarProgram, AFailedMoleculeWritesNothing) {
  struct Case {
    std::string input;
    std::string line;  // on the console
  };
  for (const Case& c : std::vector<Case>{
           {"CELL 10 10 10 90 90 90\nMOLEX 3 LIN C\n0.5 0.5 0.5 0 0 0 P ---\n0 0 0 0 0 0\nN1 N 0 0 0\nN2 N 1.1 0 0\n"
            "N3 N 2.2 0 0\nXYZ_FRAME 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5\n",
            "    Molecule LIN: the Z-matrix form has a value that is not a finite number at the orientation matrix (two "
            "atoms at one place?)"},
           {"CELL 10 10 10 90 90 90\nMOLEX 4 TRI C\n0.5 0.5 0.5 0 0 0 P NNN\n0 0 0 0 0 0\nN1 N 0 0 0\nN1 N 0 0 0\n"
            "N2 N 1.1 0 0\nN3 N 0 1.1 0\nXYZ_FRAME 0.5 0.5 0.6 0.6 0.5 0.5 0.5 0.5 0.5\n",
            "    Molecule TRI: its atoms 1 (N1) and 2 (N1) lie at one place (is an atom line doubled?)"}}) {
    Scratch_Directory dir("tesklar_failed_molecule");
    tool_tests::write_file(dir / "m.qzf", c.input);
    tool_tests::write_file(dir / "m.tpcr", "blocks of an earlier run\n");
    const auto run = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, c.line)) << run.output;
    EXPECT_TRUE(has_line(run.output, " => Nothing has been written: program interrupted!"));
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"m.qzf"}));
  }
}

// Whole files of two runs: a benzene ring with its frame, and three
// molecules (framed fractional, framed pair without Z-matrix, Z-matrix
// without frame).
TEST(TesklarProgram, WholeFilesOfTwoRuns) {
  for (const char* code : {"benzene_frame", "three_molecules"}) {
    Scratch_Directory dir(std::string("tesklar_golden_") + code);
    fs::copy_file(fixture(std::string(code) + ".qzf"), dir / (std::string(code) + ".qzf"));
    const auto run = run_program(TESKLAR_EXECUTABLE, {code}, "", dir.path);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(file_text(dir / (std::string(code) + ".tpcr")), file_text(fixture(std::string(code) + ".tpcr"))) << code;
  }
}

// The carbons of the benzene fixture in the crystal (fractional), placed
// independently of the program from the ring's own coordinates and the polar
// angles (30, 50, 70) at (0.2, 0.3, 0.4).
const std::vector<Vec3f> benzene_positions = {
    {0.2000000f, 0.3000000f, 0.4000000f}, {0.3542413f, 0.3665501f, 0.5008065f},
    {0.3753603f, 0.5388192f, 0.5156255f}, {0.2422379f, 0.6445382f, 0.4296381f},
    {0.0879966f, 0.5779881f, 0.3288316f}, {0.0668777f, 0.4057190f, 0.3140126f}};

// A molecule placed in the crystal as a block describes it.
tesklar::Molecule molecule_of_block(const tesklar_testing::Block_Text& block, const char* kind) {
  tesklar::Molecule m;
  mc::Clear_Molecule(m, static_cast<int>(block.atoms.size()));
  m.coord_type = kind;
  m.in_crystal = true;
  m.rotation_kind = "P";
  const auto& first = block.atoms.front();
  m.angles = {field(first[0], 75, 83), field(first[0], 66, 74), field(first[2], 57, 65)};
  m.centre = {field(first[2], 30, 38), field(first[2], 39, 47), field(first[2], 48, 56)};
  for (std::size_t i = 0; i < block.atoms.size(); ++i) {
    const std::string& line3 = block.atoms[i][2];
    m.atom_coord[i] = {field(line3, 3, 11), field(line3, 12, 20), field(line3, 21, 29)};
    if (i > 0 && block.title.find("Z-matrix") != std::string::npos)
      m.atom_conn[i] = {static_cast<int>(field(block.atoms[i][0], 65, 68)),
                        static_cast<int>(field(block.atoms[i][0], 69, 72)),
                        static_cast<int>(field(block.atoms[i][0], 73, 76))};
  }
  m.has_connectivity = std::string(kind) == "Z";
  return m;
}

TEST(TesklarProgram, BenzeneBlocksGiveBackThePositionsInTheCrystal) {
  Scratch_Directory dir("tesklar_round_trip");
  fs::copy_file(fixture("benzene_frame.qzf"), dir / "benz.qzf");
  ASSERT_EQ(run_program(TESKLAR_EXECUTABLE, {"benz"}, "", dir.path).status, 0);
  const auto blocks = tesklar_testing::blocks_of(file_text(dir / "benz.tpcr"));
  ASSERT_EQ(blocks.size(), 3u);
  const auto cell = tesklar_testing::cell_of({7, 8, 9}, {90, 100, 90});
  const auto distance = [&](const Vec3f& a, const Vec3f& b) { return tesklar_testing::distance_in(cell, a, b); };
  struct Form {
    const char* kind;
    void (*to_fractional)(tesklar::Molecule&, const tlvr::crystal_metrics::Cell_Type&, tesklar::Molecule*);
  };
  const std::array<Form, 3> forms{{{"S", mc::Spherical_to_Fractional},
                                   {"C", mc::Cartesian_to_Fractional},
                                   {"Z", mc::Zmatrix_to_Fractional}}};
  for (std::size_t b = 0; b < 3; ++b) {
    ASSERT_EQ(blocks[b].atoms.size(), 6u) << blocks[b].title;
    tesklar::Molecule placed = molecule_of_block(blocks[b], forms[b].kind);
    tesklar::Molecule fractional;
    mc::Init_Err_Molec();
    forms[b].to_fractional(placed, cell, &fractional);
    ASSERT_FALSE(mc::mol_error) << blocks[b].title << ": " << mc::mol_error_message;
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_LT(distance(fractional.atom_coord[i], benzene_positions[i]), 1e-4) << blocks[b].title << ", atom " << i + 1;
      const std::string& line1 = blocks[b].atoms[i][0];
      const Vec3f written{field(line1, 12, 20), field(line1, 21, 29), field(line1, 30, 38)};
      EXPECT_LT(distance(written, benzene_positions[i]), 1e-4) << blocks[b].title << ", x y z of atom " << i + 1;
    }
  }
}

// A molecule block holds exactly the atoms it declares, each atom line
// whole: a blank or cut line, an atom the count leaves out and a frame line
// where an atom is expected are refused naming the line; the numbers read
// whole in any notation. A refused run after a good one leaves no blocks of
// the good one under the output's name.
TEST(TesklarProgram, AMoleculeBlockHoldsExactlyTheAtomsItDeclares) {
  const std::string good = file_text(fixture("benzene_frame.qzf"));
  const auto edited = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string c3 = "C3   C     1.203775   0.000000   2.085000   0 0 0   1.2  1.0\n";
  const std::string c4 = "C4   C     2.407551   0.000000   1.390000   0 0 0   1.2  1.0\n";
  const std::string c6 = "C6   C     1.203775   0.000000  -0.695000   0 0 0   1.2  1.0\n";
  struct Case {
    std::string what, input;
    std::string message;  // "" for a run that ends well
  };
  const std::string head = "  Error in read_molecule: Error reading the atoms in the molecule: BENZ, atom ";
  for (const Case& c : std::vector<Case>{
           {"the page's block", good, ""},
           {"exponents", edited(c3, "C3   C     1.203775e0 0.0E0 2085e-3   0 0 0   1.2  1.0\n"), ""},
           {"a blank line after C3", edited(c3, c3 + "\n"),
            head + "4: a blank line stands where the atom is expected (in line 14 of m.qzf)"},
           {"a cut line", edited(c4, "C4 C 0.2422379 0.6445382\n"),
            head + "C4: it holds 2 of the 3 coordinates it takes (in line 14 of m.qzf)"},
           {"a word that is no number", edited(c4, "C4   C     2.407551   0.0x   1.390000\n"),
            head + "C4: 0.0x is not a number (in line 14 of m.qzf)"},
           {"a reference atom that is no whole number", edited(c4, "C4   C     2.407551   0.0   1.39  1.5 0 0\n"),
            head + "C4: the reference atom '1.5' is not a whole number (in line 14 of m.qzf)"},
           {"a count written with an exponent", edited("MOLEX 6 BENZ C", "MOLEX 6e0 BENZ C"), ""},
           {"a count that is no whole number", edited("MOLEX 6 BENZ C", "MOLEX 6.5 BENZ C"),
            "  Error in read_molecule: Error reading the number of atoms in a molecule: MOLEX 6.5 BENZ C (in line 8 of "
            "m.qzf)"},
           {"MOLEX 5 over six atoms", edited("MOLEX 6 BENZ C", "MOLEX 5 BENZ C"),
            " => The molecule block of BENZ declares 5 atoms, but the line after them in line 16 of m.qzf is one more "
            "atom: " + std::string("C6   C     1.203775   0.000000  -0.695000   0 0 0   1.2  1.0")},
           {"MOLEX 7 over six atoms", edited("MOLEX 6 BENZ C", "MOLEX 7 BENZ C"),
            head + "XYZ_FRAME: the XYZ_FRAME line stands where the atom is expected (in line 17 of m.qzf)"}}) {
    SCOPED_TRACE(c.what);
    Scratch_Directory dir("tesklar_exact_atoms");
    tool_tests::write_file(dir / "m.qzf", good);
    ASSERT_EQ(run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path).status, 0);
    const std::string earlier = file_text(dir / "m.tpcr");
    tool_tests::write_file(dir / "m.qzf", c.input);
    const auto run = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(file_text(dir / "m.tpcr"), earlier) << "the same molecule in another notation";
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, c.message)) << run.output;
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"m.qzf"}));
  }
}

}  // namespace

namespace {

// A fault in any molecule block, the first or a later one, ends the run
// with status 1, naming the block's line, and writes nothing: no molecule
// of the file is lost to a run that says it finished. The faults are an
// atom line cut before its coordinates (a label and a species alone, which
// would stand at 0, 0, 0), cut after one of them, left blank, and a block
// declaring more atoms than it holds; each is tried in the first, the
// second and the third block of the three molecules.
TEST(TesklarProgram, AFaultInAnyBlockEndsTheRunAndWritesNothing) {
  const std::vector<std::string> sound = tool_tests::lines_of(file_text(fixture("three_molecules.qzf")));
  ASSERT_EQ(sound[6], "H1   H    0.19  0.10  0.10");
  ASSERT_EQ(sound[13], "N2   N    1.1 0.0 0.0");
  ASSERT_EQ(sound[15], "MOLE 4 ZM Z");
  ASSERT_EQ(sound[18], "C3 C  1.5  109.47   0.0     2 1 0");
  const std::string head = "  Error in read_molecule: Error reading the atoms in the molecule: ";
  struct Case {
    const char* what;
    int line;  // from 1
    std::string text;
    std::string said;
  };
  const Case cases[] = {
      {"first block, a label and a species", 7, "H1   H", head + "WAT, atom H1: it holds 0 of the 3 coordinates it "
                                                          "takes (in line 7 of m.qzf)"},
      {"first block, cut after x", 7, "H1   H    0.19", head + "WAT, atom H1: it holds 1 of the 3 coordinates it "
                                                             "takes (in line 7 of m.qzf)"},
      {"second block, a label and a species", 14, "N2   N", head + "PAIR, atom N2: it holds 0 of the 3 coordinates "
                                                            "it takes (in line 14 of m.qzf)"},
      {"second block, cut after y", 14, "N2 N 1.1 0.0", head + "PAIR, atom N2: it holds 2 of the 3 coordinates it "
                                                           "takes (in line 14 of m.qzf)"},
      {"second block, an atom line left blank", 14, "", head + "PAIR, atom 2: a blank line stands where the atom is "
                                                              "expected (in line 14 of m.qzf)"},
      {"third block, declaring five atoms", 16, "MOLE 5 ZM Z",
       "  Error in read_molecule: Error reading Molecule information! (at the end of m.qzf)"},
      {"third block, a Z-matrix atom cut after its distance", 19, "C3 C  1.5",
       head + "ZM, atom C3: it holds 1 of the 2 coordinates it takes (in line 19 of m.qzf)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Directory dir("tesklar_faulty_block");
    std::vector<std::string> lines = sound;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    tool_tests::write_file(dir / "m.qzf", text);
    const auto run = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has_line(run.output, c.said)) << run.output;
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Program finished"), std::string::npos) << run.output;
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"m.qzf"}));
  }
  // The page's Cartesian anisole with its atom C5 cut to its label and
  // species: refused at its line, not placed at the origin of the frame.
  Scratch_Directory dir("tesklar_cut_anisole");
  std::string anisole = file_text(fixture("anisole_cartesian.qzf"));
  const std::string c5 = "C5   C    -0.695000   -1.203775    0.000000   0 0 0   1.5  1.0";
  ASSERT_NE(anisole.find(c5), std::string::npos);
  anisole.replace(anisole.find(c5), c5.size(), "C5   C");
  tool_tests::write_file(dir / "m.qzf", anisole);
  const auto run = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(has_line(run.output, head + "ANIS, atom C5: it holds 0 of the 3 coordinates it takes (in line 12 of "
                                          "m.qzf)"))
      << run.output;
  EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"m.qzf"}));
}

}  // namespace

namespace {

// Every line of the blocks of the three molecules (the cell, the MOLE and
// MOLEX lines, the placement and codes lines, every atom line and every
// frame line) cut after each of its words: the run ends with status 1,
// naming the line, and writes nothing, unless the grammar lets the line end
// there (a Z-matrix's first atom gives no coordinate, its second its
// distance alone; the reference atoms of a third atom follow its distance
// and angle); then it reads and writes the blocks.
TEST(TesklarProgram, EveryBlockLineCutAfterEachWordIsRefusedOrReadAsItsGrammarSays) {
  const std::vector<std::string> sound = tool_tests::lines_of(file_text(fixture("three_molecules.qzf")));
  ASSERT_EQ(sound[2], "CELL 10.0 10.0 10.0 90.0 90.0 90.0");
  ASSERT_EQ(sound[16], "C1 C  0.0    0.0    0.0     0 0 0");
  // The cuts a line's grammar lets stand: by line (from 1), the numbers of
  // words kept that read.
  const auto reads = [](int line, std::size_t kept) {
    if (line == 17) return kept >= 2;   // atom 1 of the Z-matrix: its label and species
    if (line == 18) return kept >= 3;   // atom 2: and its distance
    if (line == 19) return kept == 7;   // atom 3: distance, angle, torsion and two reference atoms
    return false;
  };
  int refused = 0, read = 0;
  for (int line = 3; line <= 20; ++line) {
    if (line == 4) continue;  // the group line, which tesklar does not read
    std::istringstream in(sound[static_cast<std::size_t>(line - 1)]);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    for (std::size_t kept = 1; kept < words.size(); ++kept) {
      std::vector<std::string> lines = sound;
      std::string cut;
      for (std::size_t w = 0; w < kept; ++w) cut += (w == 0 ? "" : " ") + words[w];
      lines[static_cast<std::size_t>(line - 1)] = cut;
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      SCOPED_TRACE("line " + std::to_string(line) + " cut to '" + cut + "'");
      Scratch_Directory dir("tesklar_cut_block_line");
      tool_tests::write_file(dir / "m.qzf", text);
      const auto run = run_program(TESKLAR_EXECUTABLE, {"m"}, "", dir.path);
      if (reads(line, kept)) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(dir / "m.tpcr"));
        ++read;
        continue;
      }
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("line " + std::to_string(line) + " of m.qzf"), std::string::npos) << run.output;
      EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"m.qzf"}));
      ++refused;
    }
  }
  EXPECT_EQ(read, 6 + 5 + 1);
  EXPECT_GT(refused, 60);
}

}  // namespace
