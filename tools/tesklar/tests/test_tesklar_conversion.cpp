// The conversion of framed and frameless molecules: the frame and its angles,
// the four forms, the failures and the blocks written or left out.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tesklar.h"
#include "tesklar_internal.h"
#include "tesklar_testing.h"
#include "tlvr_one_based.h"

namespace {

using tesklar::Vec3f;
using tesklar_testing::count_lines;
using tesklar_testing::Frame;
using tool_tests::has_line;
using tlvr::at1;

const std::string three_atoms_cartesian =
    "MOLEX 3 TRI C\n0 0 0 0 0 0 P ---\n0 0 0 0 0 0\n"
    "A1 C 0.0 0.0 0.0\nA2 C 1.5 0.0 0.0\nA3 C 0.0 1.5 0.0\n";
const std::string two_atoms_cartesian = "MOLEX 2 PAIR C\n0 0 0 0 0 0 P ---\n0 0 0 0 0 0\nN1 N 0 0 0\nN2 N 1.1 0 0\n";

tlvr::crystal_metrics::Cell_Type cubic_cell() { return tesklar_testing::cell_of({10, 10, 10}, {90, 90, 90}); }

std::vector<std::string> block_titles(const std::string& text) {
  std::vector<std::string> titles;
  for (const auto& b : tesklar_testing::blocks_of(text)) titles.push_back(b.title);
  return titles;
}

const std::string spherical_title = " => Spherical internal coordinates r,the,phi";
const std::string cartesian_title = " => Cartesian internal coordinates xc,yc,zc";
const std::string zmatrix_title = " => Z-matrix type: distance - bond angle - torsion angle";

TEST(TesklarFrames, AnglesAndMatrixOfTheFrame) {
  struct Case {
    const char* what;
    Frame frame;
    Vec3f angles;  // phi, theta, chi
    tesklar::Mat3f axes;
  };
  const std::vector<Case> cases = {
      {"z along c, x along a: the identity", {{0, 0, 0.1f}, {0.1f, 0, 0}, {0, 0, 0}}, {0, 0, 0},
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"z along a, x along b, y along c", {{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0}}, {0, 90, 90},
       {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
      {"z along -c: chi is arccos(-m11)", {{0.2f, 0.2f, 0.1f}, {0.3f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}}, {0, 180, 180},
       {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
  };
  const auto cell = cubic_cell();
  for (const Case& c : cases) {
    tesklar_testing::set_molecules({{three_atoms_cartesian, c.frame}}, &cell);
    const auto run = tesklar_testing::convert();
    const auto& mol = at1(tesklar::Molecules, 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mol.angles[k], c.angles[k], 1e-3) << c.what << ", angle " << k + 1;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(mol.orient_matrix[i][j], c.axes[i][j], 1e-5) << c.what << ", element " << i + 1 << j + 1;
    EXPECT_EQ(mol.centre, c.frame.p3) << c.what << ": the centre is P3 as read";
    EXPECT_TRUE(mol.has_orient_matrix);
    EXPECT_TRUE(has_line(run.output, " => INPUT MOLECULE # 1")) << c.what;
    EXPECT_EQ(tesklar::Failed_Form, tesklar::no_failure) << c.what;
    EXPECT_EQ(block_titles(run.output), (std::vector<std::string>{spherical_title, cartesian_title, zmatrix_title}))
        << c.what;
  }
}

TEST(TesklarFrames, TheFrameListingShowsAxesPointsAndCell) {
  const auto cell = cubic_cell();
  tesklar_testing::set_molecules({{three_atoms_cartesian, Frame{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0}}}}, &cell);
  const auto run = tesklar_testing::convert();
  EXPECT_TRUE(has_line(run.output, "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3"));
  EXPECT_TRUE(has_line(run.output, "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame "));
  EXPECT_TRUE(has_line(run.output, " => Euler Matrix (get_euler_from_fract)                      Input Points     "
                                   "                 Fractional to Cartesian"));
  EXPECT_TRUE(has_line(run.output, "             0.00000   0.00000   1.00000             0.10000   0.00000   0.00000"
                                   "            10.00000   0.00000   0.00000"));
}

TEST(TesklarFrames, DegenerateFramesAreRefusedAndTheOthersGoOn) {
  struct Case {
    Frame frame;
    const char* message;
  };
  const auto cell = cubic_cell();
  for (const Case& c : std::vector<Case>{
           {{{0.1f, 0.1f, 0.1f}, {0.2f, 0, 0}, {0.1f, 0.1f, 0.1f}}, "The frame points P1 and P3 coincide: no frame for this molecule"},
           {{{0, 0, 0.1f}, {0, 0, 0}, {0, 0, 0}}, "The frame points P2 and P3 coincide: no frame for this molecule"},
           {{{0, 0, 0.1f}, {0, 0, 0.3f}, {0, 0, 0}},
            "The frame points P1, P2 and P3 lie on one line: no frame for this molecule"},
           {{{NAN, 0, 0.1f}, {0.1f, 0, 0}, {0, 0, 0}}, "The frame points P1 and P3 coincide: no frame for this molecule"},
       }) {
    tesklar_testing::set_molecules(
        {{three_atoms_cartesian, c.frame}, {three_atoms_cartesian, Frame{{0, 0, 0.1f}, {0.1f, 0, 0}, {0, 0, 0}}}}, &cell);
    const auto run = tesklar_testing::convert();
    const std::string file_lines = "\n => ERROR for Molecule # 1\n   " + std::string(c.message) + "\n\n";
    EXPECT_NE(run.output.find(file_lines), std::string::npos) << c.message;
    EXPECT_EQ(run.console, "\n => ERROR for Molecule # 1\n    " + std::string(c.message) + "\n\n");
    EXPECT_FALSE(has_line(run.output, " => INPUT MOLECULE # 1"));
    EXPECT_TRUE(has_line(run.output, " => INPUT MOLECULE # 2"));
    EXPECT_EQ(block_titles(run.output).size(), 3u) << "molecule 2 has its three blocks";
  }
}

TEST(TesklarConversion, TwoAtomsHaveNoZmatrixAndTheNextMoleculeIsUntouched) {
  const auto cell = cubic_cell();
  const Frame frame{{0.5f, 0.5f, 0.6f}, {0.6f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  tesklar_testing::set_molecules({{two_atoms_cartesian, frame}, {three_atoms_cartesian, frame}}, &cell);
  const auto run = tesklar_testing::convert();
  EXPECT_EQ(run.console,
            "\n => ERROR for Molecule # 1\n    Error in Cartesian_to_Zmatrix: You need at least three atoms\n\n");
  EXPECT_NE(run.output.find("\n => ERROR for Molecule # 1\n   Error in Cartesian_to_Zmatrix: You need at least "
                            "three atoms\n\n"),
            std::string::npos);
  // Between the two OUTPUT headings: the spherical, fractional and Cartesian
  // listings of molecule 1 and no Z-matrix; then its two blocks.
  const std::size_t out1 = run.output.find(" => OUTPUT MOLECULE # 1");
  const std::size_t in2 = run.output.find(" => INPUT MOLECULE # 2");
  ASSERT_NE(out1, std::string::npos);
  ASSERT_NE(in2, std::string::npos);
  const std::string listing1 = run.output.substr(out1, in2 - out1);
  for (const char* kind : {"SPHERICAL COORDINATES", "FRACTIONAL COORDINATES", "CARTESIAN COORDINATES"})
    EXPECT_NE(listing1.find(kind), std::string::npos) << kind;
  EXPECT_EQ(listing1.find("Z-MATRIX"), std::string::npos);
  EXPECT_EQ(block_titles(listing1), (std::vector<std::string>{spherical_title, cartesian_title}));
  // Molecule 2 converts in full.
  EXPECT_EQ(tesklar::Failed_Form, tesklar::no_failure);
  EXPECT_EQ(block_titles(run.output.substr(in2)),
            (std::vector<std::string>{spherical_title, cartesian_title, zmatrix_title}));
  EXPECT_EQ(run.output.find("ERROR for Molecule # 2"), std::string::npos);
}

// The frame places a molecule in the crystal whatever its block: the atoms of
// a MOLE block (no placement of its own) in Cartesian or Z-matrix
// coordinates are taken in the frame, and every block takes its positions
// from the fractional form so made. Here the frame is the crystal's axes at
// the origin of a cubic cell of 10 angstrom: each atom's fractional
// position is its coordinates in the molecule's frame divided by 10 (for
// the Z-matrix water, O1 at the origin, H1 on x and H2 at 104.5 degrees
// from it in the xy plane).
TEST(TesklarConversion, AFramedMoleBlockIsPlacedByItsFrame) {
  const auto cell = cubic_cell();
  const Frame frame{{0, 0, 0.1f}, {0.1f, 0, 0}, {0, 0, 0}};
  const float c = std::cos(104.5f * std::numbers::pi_v<float> / 180.0f), s = std::sin(104.5f * std::numbers::pi_v<float> / 180.0f);
  struct Case {
    std::string block;
    int failed_form;
    std::vector<std::string> titles;
    std::vector<Vec3f> positions;
  };
  for (const Case& k : std::vector<Case>{
           {"MOLE 3 T C\nA C 0 0 0\nB C 1.5 0 0\nC C 0 1.5 0\n", tesklar::no_failure,
            {spherical_title, cartesian_title, zmatrix_title}, {{0, 0, 0}, {0.15f, 0, 0}, {0, 0.15f, 0}}},
           {"MOLE 2 P C\nA C 0 0 0\nB C 1.5 0 0\n", tesklar::zmatrix_form, {spherical_title, cartesian_title},
            {{0, 0, 0}, {0.15f, 0, 0}}},
           {"MOLE 3 W Z\nO1 O 0 0 0\nH1 H 0.96 0 0 1 0 0\nH2 H 0.96 104.5 0 1 2 0\n", tesklar::no_failure,
            {spherical_title, cartesian_title, zmatrix_title}, {{0, 0, 0}, {0.096f, 0, 0}, {0.096f * c, 0.096f * s, 0}}}}) {
    SCOPED_TRACE(k.block);
    tesklar_testing::set_molecules({{k.block, frame}, {three_atoms_cartesian, frame}}, &cell);
    const auto run = tesklar_testing::convert();
    EXPECT_TRUE(run.converted);
    EXPECT_EQ(run.console.find("fractional coordinates cannot be made"), std::string::npos) << run.console;
    const std::size_t in2 = run.output.find(" => INPUT MOLECULE # 2");
    ASSERT_NE(in2, std::string::npos);
    EXPECT_EQ(block_titles(run.output.substr(0, in2)), k.titles);
    // The fractional form of molecule 1 was made from its frame; the blocks
    // list those positions.
    const auto blocks = tesklar_testing::blocks_of(run.output.substr(0, in2));
    for (const auto& block : blocks)
      for (std::size_t i = 0; i < k.positions.size(); ++i) {
        const std::string& line1 = block.atoms.at(i)[0];
        for (int x = 0; x < 3; ++x)
          EXPECT_NEAR(tesklar_testing::field(line1, 12 + 9 * static_cast<std::size_t>(x), 20 + 9 * static_cast<std::size_t>(x)),
                      k.positions[i][static_cast<std::size_t>(x)], 2e-5)
              << block.title << ", atom " << i + 1;
      }
  }
}

// Before the blocks are written each form is placed as the engine places a
// rigid body and its atoms matched to the input's: a form that puts an atom
// where the input has none loses its block, with the error lines naming the
// form and the atom; a form that lists the atoms in another order keeps its
// block, whose atom lines then carry each atom's own position.
TEST(TesklarConversion, ABlockThatPutsAnAtomElsewhereIsLeftOut) {
  namespace mc = tlvr::molecular_crystals;
  const auto cell = cubic_cell();
  tesklar::Cell = cell;
  tesklar::Cell_Given = true;
  tesklar::Molecule mol = tesklar_testing::molecule_from(
      "MOLEX 3 TRI C\n0.5 0.5 0.5 0 0 0 P ---\n0 0 0 0 0 0\nC1 C 0.0 0.0 0.0\nN2 N 1.5 0.0 0.0\nO3 O 0.0 1.5 0.0\n");
  const auto make_forms = [&] {
    mc::Init_Err_Molec();
    tesklar::Mol_Cartesian = mol;
    mc::Cartesian_to_Fractional(mol, cell, &tesklar::Mol_Fractional);
    mc::Cartesian_to_Spherical(mol, &tesklar::Mol_Spherical);
    tesklar::Molecule copy = mol;
    mc::Cartesian_to_Zmatrix(copy, &tesklar::Mol_Zmatrix, &cell);
    ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  };
  const auto check = [&] {
    tlvr::fortran_io::Unit_Redirect console(6);
    tlvr::fortran_io::Unit_Redirect output(tesklar_testing::output_unit);
    tesklar::Output_Unit = tesklar_testing::output_unit;
    tesklar::leave_out_misplacing_blocks(1, tesklar::no_failure);
    tesklar::Output_Unit = 0;
    return console.output();
  };

  make_forms();
  EXPECT_EQ(check(), "");
  for (const auto* atoms : {&tesklar::Spherical_Input_Atoms, &tesklar::Cartesian_Input_Atoms,
                            &tesklar::Zmatrix_Input_Atoms})
    EXPECT_EQ(*atoms, (std::vector<int>{0, 1, 2}));

  // The Z-matrix form turned by 90 degrees about its z axis.
  make_forms();
  tesklar::Mol_Zmatrix.angles[0] += 90.0f;
  mc::Euler_Rotation_Matrix("P", tesklar::Mol_Zmatrix.angles[0], tesklar::Mol_Zmatrix.angles[1],
                            tesklar::Mol_Zmatrix.angles[2], tesklar::Mol_Zmatrix.orient_matrix);
  EXPECT_EQ(check(), "\n => ERROR for Molecule # 1\n    The Z-MATRIX form does not place the molecule as the input "
                     "does: it puts atom 2 (N2) where the input has no atom of its species; no block of this form\n\n");
  EXPECT_EQ(tesklar::Mol_Zmatrix.n_atoms, 0);
  EXPECT_TRUE(tesklar::Zmatrix_Input_Atoms.empty());
  EXPECT_EQ(tesklar::Mol_Spherical.n_atoms, 3);

  // The Cartesian form with its atoms 2 and 3 exchanged: each atom line of
  // its block lists the position of its own atom.
  make_forms();
  mc::swap_molecule_atoms(tesklar::Mol_Cartesian, 2, 3);
  EXPECT_EQ(check(), "");
  EXPECT_EQ(tesklar::Cartesian_Input_Atoms, (std::vector<int>{0, 2, 1}));
  tlvr::fortran_io::Unit_Redirect output(tesklar_testing::output_unit);
  tesklar::Output_Unit = tesklar_testing::output_unit;
  tesklar::Write_Tpcr_Molecule(tesklar::no_failure);
  tesklar::Output_Unit = 0;
  for (const auto& block : tesklar_testing::blocks_of(output.output())) {
    if (block.title != cartesian_title) continue;
    ASSERT_EQ(block.atoms.size(), 3u);
    EXPECT_EQ(block.atoms[1][0].substr(0, 56), "O3   O       0.50000  0.65000  0.50000  0.50000  1.00000");
    EXPECT_EQ(block.atoms[2][0].substr(0, 56), "N2   N       0.65000  0.50000  0.50000  0.50000  1.00000");
  }
}

// Two atoms at one place (a doubled atom line) leave the molecule without a
// frame of its first atoms: its Z-matrix form holds NaN, and the molecule is
// refused with the two atoms named instead of written.
TEST(TesklarConversion, TwoAtomsAtOnePlaceStopTheRun) {
  const auto cell = cubic_cell();
  const Frame frame{{0.5f, 0.5f, 0.6f}, {0.6f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
  const std::string doubled =
      "MOLEX 3 TRI C\n0.5 0.5 0.5 0 0 0 P NNN\n0 0 0 0 0 0\nN1 N 0 0 0\nN1 N 0 0 0\nN2 N 1.1 0 0\n";
  tesklar_testing::set_molecules({{doubled, frame}}, &cell);
  const auto run = tesklar_testing::convert();
  EXPECT_FALSE(run.converted);
  EXPECT_TRUE(block_titles(run.output).empty());
  EXPECT_TRUE(has_line(run.console, "    Molecule TRI: its atoms 1 (N1) and 2 (N1) lie at one place (is an atom line "
                                    "doubled?)"))
      << run.console;
}

TEST(TesklarConversion, FramelessMoleculesAreConvertedAndListedOnly) {
  const auto cell = cubic_cell();
  const std::string fractional = "MOLE 3 W F\nO1 O 0.1 0.1 0.1\nH1 H 0.19 0.1 0.1\nH2 H 0.08 0.19 0.1\n";
  tesklar_testing::set_molecules({{fractional, std::nullopt}}, &cell);
  auto run = tesklar_testing::convert();
  // Why the molecule has no block is said on the console and in the file.
  const std::string why =
      "    Molecule W has no rigid-body block: an XYZ_FRAME line (P1 P2 P3, fractional) after its block places it "
      "in the crystal";
  EXPECT_EQ(run.console,
            "  => No XYZ_Frame instruction has been given for molecule #           1\n" + why + "\n"
            "  => Transformation to Z-matrix of molecule #           1\n");
  EXPECT_NE(run.output.find("\n => No rigid-body block for molecule # 1\n" + why + "\n"), std::string::npos);
  EXPECT_EQ(tesklar::Mol_Fractional, at1(tesklar::Molecules, 1));
  EXPECT_EQ(tesklar::Mol_Cartesian.coord_type, "C");
  EXPECT_EQ(tesklar::Mol_Zmatrix.coord_type, "Z");
  EXPECT_TRUE(block_titles(run.output).empty());
  EXPECT_EQ(run.output.find("INPUT MOLECULE"), std::string::npos);
  EXPECT_NE(run.output.find("Metric information"), std::string::npos) << "the cell listing comes first";

  // Without a cell the molecule is taken as a Z-matrix; a fractional one then
  // lists two empty records, without a message.
  tesklar_testing::set_molecules({{fractional, std::nullopt}}, nullptr);
  run = tesklar_testing::convert();
  EXPECT_EQ(run.console,
            "  => No XYZ_Frame instruction has been given for molecule #           1\n" + why + "\n"
            "  => Transformation from Z-matrix to cartesian of molecule #           1\n");
  EXPECT_EQ(count_lines(run.output, "            Type of Molecular description: UNKNOWN "), 2);
  EXPECT_EQ(run.output.find("Metric information"), std::string::npos);
}

}  // namespace
