// Molecular crystals in QZF files: molecule blocks written, read back and
// rejected, and molecular crystals read from any structure file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_geometry.h"
#include "tlvr_molecular_crystals.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
namespace mc = tlvr::molecular_crystals;
using structure_files_test::data_dir;
using structure_files_test::written_lines;

// The output unit shared by the writers and by written_lines, which collects what they write; both
// must be given the same number.
constexpr int unit = 78;

// A two-atom Cartesian molecule placed by Euler angles.
Rigid_Molecule_Type placed_pair() {
  // Angles, their letter E and the matrix belong together. The file holds the angles but no
  // matrix, and the round trip compares the matrix made on reading with this one, so a change to
  // the angles has to be made in both places.
  Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 2);
  m.mol_name = "Pair";
  m.coord_type = "C";
  m.rotation_kind = "E";
  m.centre = {0.25f, 0.5f, 0.125f};
  m.angles = {10.0f, 20.0f, 30.0f};
  // The codes are nonzero just at the first centre and the last angle, so the codes line reads 1 0
  // 0 0 0 2 and a swapped or shifted column would show.
  m.centre_code = {1, 0, 0};
  m.angles_code = {0, 0, 2};
  mc::Euler_Rotation_Matrix("E", 10.0f, 20.0f, 30.0f, m.orient_matrix);
  m.has_orient_matrix = true;
  m.atom_label = {"C1", "C2"};
  m.atom_species = {"C", "C"};
  m.atom_coord = {{0.0f, 0.0f, 0.0f}, {1.39f, 0.0f, 0.0f}};
  m.atom_conn = {{0, 0, 0}, {1, 0, 0}};
  m.atom_biso = {0.5f, 0.5f};
  m.atom_occ = {1.0f, 1.0f};
  return m;
}

TEST(QzfMoleculeWriter, MoleculeBlockLayout) {
  Molecular_Structure_Type crystal;
  crystal.n_molecules = 1;
  crystal.molecules = {placed_pair()};
  // The block opens with a blank line. Numbers of the placement line take 11 columns each and the
  // codes 10; the comparison is exact, so blanks count, even the one that ends the atom heading.
  const std::vector<std::string> expected = {
      "",
      "MOLEX    2  Pair  C",
      "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal",
      "    0.25000    0.50000    0.12500   10.00000   20.00000   30.00000      E          ---",
      "         1         0         0         0         0         2   ! Refinemencodes",
      "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
      "C1                    C        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000",
      "C2                    C        1.39000     0.00000     0.00000   1   0   0     0.50000     1.00000"};
  // Without free atoms the block follows at once; the atom table writer
  // still reports the missing atoms.
  EXPECT_EQ(written_lines(unit, [&] { write_qzf_mol_blocks(crystal, unit); }), expected);
  EXPECT_EQ(written_lines(unit, [&] { write_qzf_atom_arrays(crystal, unit); }), std::vector<std::string>{"!  No atoms ..."});

  // The whole file: the head of the crystal's own cell and group, then the block.
  tlvr::crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 100.0f, 90.0f}, crystal.cell);
  // Number and symbol are set by hand, with no symmetry worked out; the head of the file needs no
  // more than these two.
  crystal.space_group.Spg_Number = 14;
  crystal.space_group.HM_Symbol = "P 1 21/c 1";
  const auto file = written_lines(unit, [&] { write_qzf_mol_crystal(unit, crystal, "pair  "); });
  // Six head lines and the block leave no room for a "No atoms" line: the whole-file writer leaves
  // out the free-atom table when there are no free atoms.
  ASSERT_EQ(file.size(), 6 + expected.size());
  // The blanks after the title passed in are cut.
  EXPECT_EQ(file[0], "TITLE pair");
  EXPECT_EQ(file[4], "!     Space Group #  14");
  EXPECT_EQ(file[5], "Spgr  P 1 21/c 1          ");
  EXPECT_EQ(std::vector<std::string>(file.begin() + 6, file.end()), expected);
}

TEST(QzfMoleculeWriter, HeadingsNamesAndThermalWords) {
  struct Case {
    std::string coord_type, heading;
  };
  // The coordinate letter picks the heading in either case, as c and s show. A letter outside the
  // known ones, here Q, gets the neutral names Coor1 to Coor3 and no error.
  const std::vector<Case> cases = {
      {"c", "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "},
      {"F", "!Atom   Type        X           Y           Z     N1  N2  N3      Biso        Occ "},
      {"s", "!Atom   Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "},
      {"Z", "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "},
      {"Q", "!Atom   Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ "}};
  for (const Case& c : cases) {
    Molecular_Structure_Type crystal;
    crystal.n_molecules = 1;
    crystal.molecules = {placed_pair()};
    crystal.molecules[0].coord_type = c.coord_type;
    // Element 5 is the atom heading, after the blank line, the MOLEX line, the comment, the
    // placement and the codes. That holds as long as the molecule has no thermal tensors, whose
    // lines would come in between.
    EXPECT_EQ(written_lines(unit, [&] { write_qzf_mol_blocks(crystal, unit); })[5], c.heading) << c.coord_type;
  }

  // A name with blanks is quoted; unset angle and thermal letters are written
  // as words the molecule reader takes (polar angles, no tensor); the
  // tensors a thermal type announces follow the codes line.
  Molecular_Structure_Type crystal;
  crystal.n_molecules = 2;
  crystal.molecules = {placed_pair(), placed_pair()};
  crystal.molecules[0].mol_name = "Two atoms";
  crystal.molecules[0].rotation_kind = " ";
  crystal.molecules[1].thermal_kind = "T S";
  crystal.molecules[1].t_tensor = {0.01f, 0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
  crystal.molecules[1].s_tensor = {{{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}}};
  const auto lines = written_lines(unit, [&] { write_qzf_mol_blocks(crystal, unit); });
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[1], "MOLEX    2  \"Two atoms\"  C");
  // Six numbers of 11 columns fill the first 66, so the rest of the line is the two words.
  EXPECT_EQ(lines[3].substr(66), "      P          ---");
  // The blank inside "T S" is written as a hyphen, which keeps the thermal type one word on the
  // line.
  EXPECT_EQ(lines[11].substr(66), "      E          T-S");
  EXPECT_EQ(lines[13], "    0.01000    0.02000    0.03000    0.00000    0.00000    0.00000");
  // The first 44 columns are four values: the first row of S and the start of the second.
  EXPECT_EQ(lines[15].substr(0, 44), "    1.00000    0.00000    0.00000    0.00000");
  // S has nine elements, and so nine codes of 10 columns.
  std::string nine_zero_codes;
  for (int k = 0; k < 9; ++k) nine_zero_codes += "         0";
  EXPECT_EQ(lines[16], nine_zero_codes);
  EXPECT_EQ(lines[17].substr(0, 5), "!Atom");
}

TEST(QzfMoleculeWriter, HeadAndFreeAtomFieldsStartWithTheirNumbers) {
  // Each number fills its field from the left, the rest of the field blank,
  // and the information text keeps its 40 characters.
  Molecular_Structure_Type crystal;
  tlvr::crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 100.0f, 90.0f}, crystal.cell);
  // A deviation is written in units of the last decimal shown: 6 with 0.0012 becomes 6.0000(12),
  // and the coordinate 0.25 with 0.0034 becomes 0.2500(34). A deviation of zero leaves the plain
  // number with five decimals.
  crystal.cell.Lengths_Sig = {0.0012f, 0.0f, 0.0f};
  crystal.space_group.Spg_Number = 14;
  crystal.space_group.HM_Symbol = "P 1 21/c 1";
  crystal.n_free_atoms = 1;
  crystal.free_atoms.resize(1);
  auto& a = crystal.free_atoms[0];
  tlvr::atom_lists::Clear_Structure_Atom(a);
  a.label = "Fe12";
  a.chem_symbol = "Fe";
  a.x = {0.5f, 0.25f, 0.125f};
  a.x_std = {0.0f, 0.0034f, 0.0f};
  a.biso = 0.8f;
  a.occ = 1.0f;
  a.charge = 3.0f;
  // The text must not be longer than the width: the difference is unsigned and would wrap to a
  // huge length.
  const auto field = [](std::string_view text, std::size_t width) {
    return std::string(text) + std::string(width - text.size(), ' ');
  };
  const auto lines = written_lines(unit, [&] { write_qzf_mol_crystal(unit, crystal); });
  // Six head lines and one atom line; with no molecules no block follows, not even its blank line.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Cell " + field(" 6.0000(12)", 16) + field(" 7.00000", 16) + field(" 8.00000", 16) +
                          field(" 90.00000", 16) + field(" 100.00000", 16) + field(" 90.00000", 16));
  EXPECT_EQ(lines[6], "Atom    Fe12  Fe   " + field(" 0.50000", 14) + field(" 0.2500(34)", 14) + field(" 0.12500", 14) +
                          field(" 0.80000", 14) + field(" 1.00000", 14) + "    0.00    3.00   # " + field("None", 40));
}

// ---- Reading molecule blocks -------------------------------------------------

// A crystal of two free atoms, a placed Cartesian pair and a molecule read
// from a plain block (fractional atoms, no placement).
Molecular_Structure_Type two_molecule_crystal() {
  Molecular_Structure_Type crystal;
  tlvr::crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 100.0f, 90.0f}, crystal.cell);
  // The group is built in full from its symbol, because the round trip also compares the
  // multiplicity, which the reader has to work out from the symbol alone.
  tlvr::crystallographic_symmetry::set_spacegroup("P 1 21/c 1", crystal.space_group);
  crystal.n_free_atoms = 2;
  crystal.free_atoms.resize(2);
  const std::vector<std::string> labels = {"O1", "Fe12"}, symbols = {"O", "Fe"};
  for (std::size_t k = 0; k < 2; ++k) {
    auto& a = crystal.free_atoms[k];
    tlvr::atom_lists::Clear_Structure_Atom(a);
    a.label = labels[k];
    a.chem_symbol = symbols[k];
    // The first coordinate tells the atoms apart: 0.1 for O1 and 0.1 + 0.2 = 0.3 for Fe12.
    a.x = {0.1f + 0.2f * static_cast<float>(k), 0.2f, 0.35f};
    a.biso = 0.8f;
    a.occ = 1.0f;
  }
  // After label, species and coordinates come up to three connections, then Biso and occupancy,
  // and a line may stop early. H2 gives them all: connections 1 2 0, Biso 1.5, occupancy 0.5.
  const std::vector<std::string> plain = {"mole 3 Water F", "O2 O 0.5 0.5 0.5", "H1 H 0.6 0.5 0.5 1",
                                          "H2 H 0.5 0.6 0.5 1 2 0 1.5 0.5"};
  Rigid_Molecule_Type water;
  int start = 1;
  mc::Parse_Molecule_Lines(plain, start, static_cast<int>(plain.size()), water);
  // The molecule library keeps an error flag of its own, apart from structure_error. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  EXPECT_FALSE(mc::mol_error) << mc::mol_error_message;
  crystal.n_molecules = 2;
  crystal.molecules = {placed_pair(), water};
  return crystal;
}

void expect_same_atoms(const Rigid_Molecule_Type& got, const Rigid_Molecule_Type& want) {
  // The ASSERT leaves this helper alone; the calling test goes on. The comparisons below are
  // exact, so coordinates, Biso and occupancy must come back as the same floats.
  ASSERT_EQ(got.n_atoms, want.n_atoms);
  EXPECT_EQ(got.atom_label, want.atom_label);
  EXPECT_EQ(got.atom_species, want.atom_species);
  EXPECT_EQ(got.atom_conn, want.atom_conn);
  EXPECT_EQ(got.atom_coord, want.atom_coord);
  EXPECT_EQ(got.atom_biso, want.atom_biso);
  EXPECT_EQ(got.atom_occ, want.atom_occ);
}

void expect_near(const mc::Vec3<float>& got, const mc::Vec3<float>& want, float tol) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << k;
}

void expect_near(const mc::Mat3<float>& got, const mc::Mat3<float>& want, float tol) {
  // Each row goes through the vector overload, whose message gives the column but not the row.
  for (std::size_t k = 0; k < 3; ++k) expect_near(got[k], want[k], tol);
}

// The file read back from lines.
Molecular_Structure_Type read_back(const std::vector<std::string>& text) {
  File_Lines_Type lines;
  // The count is kept apart from the vector, so both have to be set.
  lines.nlines = static_cast<int>(text.size());
  lines.line = text;
  Molecular_Structure_Type crystal;
  // The text comes from the lines passed in, and the name serves as a label. It has no extension
  // to tell the kind of file, so "QZF" is given. The crystal is returned after an error too; the
  // caller has to look at structure_error.
  read_structure_file_mol("in memory", crystal, "QZF", std::nullopt, nullptr, &lines);
  return crystal;
}

TEST(QzfMolecules, WrittenCrystalReadsBackTheSame) {
  const Molecular_Structure_Type crystal = two_molecule_crystal();
  const auto text = written_lines(unit, [&] { write_qzf_mol_crystal(unit, crystal, "two molecules"); });
  const Molecular_Structure_Type back = read_back(text);
  ASSERT_FALSE(structure_error) << structure_error_message;

  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(back.cell.Lengths[k], crystal.cell.Lengths[k]);
    EXPECT_FLOAT_EQ(back.cell.Angles[k], crystal.cell.Angles[k]);
  }
  EXPECT_EQ(back.space_group.Spg_Number, 14);
  // The multiplicity is not in the file: equality shows that the symbol was read and the group
  // built from it.
  EXPECT_EQ(back.space_group.Multiplicity, crystal.space_group.Multiplicity);
  ASSERT_EQ(back.n_free_atoms, 2);
  ASSERT_EQ(back.free_atoms.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(back.free_atoms[k].label, crystal.free_atoms[k].label);
    EXPECT_EQ(back.free_atoms[k].chem_symbol, crystal.free_atoms[k].chem_symbol);
    expect_near(back.free_atoms[k].x, crystal.free_atoms[k].x, 1e-6f);
    EXPECT_FLOAT_EQ(back.free_atoms[k].biso, 0.8f);
    EXPECT_FLOAT_EQ(back.free_atoms[k].occ, 1.0f);
  }

  ASSERT_EQ(back.n_molecules, 2);
  ASSERT_EQ(back.molecules.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const Rigid_Molecule_Type &got = back.molecules[k], &want = crystal.molecules[k];
    EXPECT_EQ(got.mol_name, want.mol_name);
    EXPECT_EQ(got.coord_type, want.coord_type);
    expect_same_atoms(got, want);
    expect_near(got.centre, want.centre, 1e-6f);
    expect_near(got.angles, want.angles, 1e-5f);
    EXPECT_TRUE(got.in_crystal);  // a cell with positive lengths places every molecule
  }
  EXPECT_EQ(back.molecules[0].rotation_kind, "E");
  // The matrix is made anew from angles that went through text, hence a tolerance and not
  // equality.
  expect_near(back.molecules[0].orient_matrix, crystal.molecules[0].orient_matrix, 1e-6f);
  // The centre codes 1 0 0 of placed_pair come back as multipliers: 1 for the first coordinate, 0
  // for the fixed ones.
  EXPECT_EQ(back.molecules[0].centre_mult, (mc::Vec3<float>{1.0f, 0.0f, 0.0f}));
  // The plain block had no orientation; written with polar angles it comes
  // back with the matrix of its (zero) angles.
  EXPECT_EQ(back.molecules[1].rotation_kind, "P");
  expect_near(back.molecules[1].orient_matrix, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-7f);
}

// Values of every digit come back to the same float (they were written
// with five decimals, 0.1234567 as 0.12346), in the columns of the layout
// where five decimals give them back.
TEST(QzfMolecules, ValuesOfEveryDigitReadBack) {
  Molecular_Structure_Type crystal = two_molecule_crystal();
  Rigid_Molecule_Type& m = crystal.molecules[0];
  // With five decimals 1.0e-7 would be written as 0.00000 and -12.345678 as -12.34568. A float can
  // need nine significant digits to be told from its neighbours.
  m.centre = {0.1234567f, -12.345678f, 1.0e-7f};
  m.angles = {123.45679f, -0.000012345f, 359.99997f};
  m.atom_coord[1] = {1.3912345f, -0.0000004f, 2.5f};
  m.atom_biso[1] = 0.123456789f;
  m.atom_occ[1] = 1.0f / 3.0f;
  mc::Euler_Rotation_Matrix("E", m.angles[0], m.angles[1], m.angles[2], m.orient_matrix);
  const auto text = written_lines(unit, [&] { write_qzf_mol_crystal(unit, crystal, "digits"); });
  const Molecular_Structure_Type back = read_back(text);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(back.n_molecules, crystal.n_molecules);
  const Rigid_Molecule_Type& got = back.molecules[0];
  for (std::size_t k = 0; k < 3; ++k) {
    // EXPECT_EQ is meant here: EXPECT_FLOAT_EQ would let a difference of a few last bits pass.
    EXPECT_EQ(got.centre[k], m.centre[k]) << k;
    EXPECT_EQ(got.angles[k], m.angles[k]) << k;
    EXPECT_EQ(got.atom_coord[1][k], m.atom_coord[1][k]) << k;
  }
  EXPECT_EQ(got.atom_biso[1], m.atom_biso[1]);
  EXPECT_EQ(got.atom_occ[1], m.atom_occ[1]);
}

TEST(QzfMolecules, FrameLineOrientsTheMoleculeBeforeIt) {
  // Four blocks, one for each situation: A has both a placement and a frame line, B has neither, D
  // has a frame line in small letters, and E has a frame line with three numbers instead of nine.
  // E's line gives no frame and no error.
  const std::vector<std::string> lines = {
      "Cell 10 10 10 90 90 90",
      "Spgr P 1",
      "MOLEX 1 A C",
      "0.1 0.2 0.3  0 0 0  Euler none",
      "0 0 0 0 0 0",
      "C1 C 0 0 0",
      "  XYZ_FRAME 0.6 0.5 0.5  0.5 0.6 0.5  0.5 0.5 0.5",
      "MOLE 1 B C",
      "C2 C 0 0 0",
      "! the next frame is D's: B's lines end at D's instruction",
      "MOLE 1 D C",
      "C3 C 0 0 0",
      "xyz_frame 0.2 0.1 0.1  0.1 0.3 0.1  0.1 0.1 0.1",
      "MOLE 1 E C",
      "C4 C 0 0 0",
      "XYZ_FRAME 1 2 3"};
  Molecular_Structure_Type crystal;
  // The expected angles below are worked out with the matrix of this cell, so it has to be set
  // first and to agree with the Cell line of the text.
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, crystal.cell);
  init_err_structure_files();
  qzf_read_molecules(lines, static_cast<int>(lines.size()), crystal);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(crystal.n_molecules, 4);

  struct Case {
    std::size_t molecule;
    bool framed;
    mc::Vec3<float> p1, p2, p3;
  };
  const std::vector<Case> cases = {{0, true, {0.6f, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f}, {0.5f, 0.5f, 0.5f}},
                                   {1, false, {}, {}, {}},
                                   {2, true, {0.2f, 0.1f, 0.1f}, {0.1f, 0.3f, 0.1f}, {0.1f, 0.1f, 0.1f}},
                                   {3, false, {}, {}, {}}};
  for (const Case& c : cases) {
    const Rigid_Molecule_Type& m = crystal.molecules[c.molecule];
    SCOPED_TRACE(m.mol_name);
    EXPECT_EQ(m.in_crystal, c.framed || c.molecule == 0);  // MOLEX placement places A by itself
    EXPECT_EQ(m.has_orient_matrix, c.framed || c.molecule == 0);
    // B and E stay unplaced: their centre is still zero, and there are no angles to compare.
    if (!c.framed) {
      EXPECT_EQ(m.centre, (mc::Vec3<float>{}));
      continue;
    }
    float phi = 0, theta = 0, chi = 0;
    // The expected angles come from the library's own frame function. The test thus checks which
    // three points the reader passes on and in which order, not the geometry itself.
    tlvr::geometry::Get_Local_Frame(c.p1, c.p2, c.p3, crystal.cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
    // The third point becomes the centre. For A the frame line wins over the placement line: 0.5
    // 0.5 0.5 replaces 0.1 0.2 0.3.
    EXPECT_EQ(m.centre, c.p3);
    EXPECT_EQ(m.angles, (mc::Vec3<float>{phi, theta, chi}));
    mc::Mat3<float> r{};
    mc::Euler_Rotation_Matrix(m.rotation_kind, phi, theta, chi, r);
    // Equality is exact because both sides come from the same function with the same angles.
    EXPECT_EQ(m.orient_matrix, r);
  }
  // The word Euler on the placement line is kept as its letter E, and the frame line does not
  // change it.
  EXPECT_EQ(crystal.molecules[0].rotation_kind, "E");
}

TEST(QzfMolecules, RejectedBlockKeepsTheMoleculesBeforeIt) {
  // The coordinate letter X of B is unknown. Reading stops there, so C, though well formed, is not
  // read either.
  const std::vector<std::string> lines = {"Cell 6 7 8 90 90 90", "Spgr P 1", "Atom O9 O 0.1 0.2 0.3",
                                          "MOLE 1 A C",          "C1 C 0 0 0", "MOLE 1 B X",
                                          "C2 C 0 0 0",          "MOLE 1 C C", "C3 C 0 0 0"};
  Molecular_Structure_Type crystal;
  qzf_read_molecules(lines, static_cast<int>(lines.size()), crystal);
  ASSERT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, "Coordinates Type for Molecule Unknown!");
  ASSERT_EQ(crystal.n_molecules, 1);
  // The vector is cut to the count, so no half-read B is left behind the last valid molecule.
  ASSERT_EQ(crystal.molecules.size(), 1u);
  EXPECT_EQ(crystal.molecules[0].mol_name, "A");

  // Through the file reader: the reader's message naming the file, the
  // molecules before the rejected block, and no free atoms.
  const std::string file = data_dir + "/sf_molecules.qzf";
  // The crystal still holds molecule A from above; a count of 0 afterwards shows that the file
  // reader starts from an empty one.
  read_structure_file_mol(file, crystal, std::nullopt, 2);
  ASSERT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message.rfind("Error reading the position and angles of the molecule: WATER (file ", 0), 0u)
      << structure_error_message;
  EXPECT_NE(structure_error_message.find("sf_molecules.qzf)"), std::string::npos) << structure_error_message;
  EXPECT_EQ(crystal.n_molecules, 0);
  EXPECT_EQ(crystal.n_free_atoms, 0);
  // The cell was read before the molecules failed and stays in the crystal, so a caller can find a
  // partly filled record after an error.
  EXPECT_FLOAT_EQ(crystal.cell.Lengths[0], 7.0f);
}

TEST(QzfMolecules, CountingAndPlacementInTheCell) {
  // Only a line that begins with MOLE starts a block, and never one inside a
  // block: a title, a free-atom label or a molecule's atom label holding the
  // word adds no molecule.
  Molecular_Structure_Type crystal =
      read_back({"Title Two molecules", "Cell 6 7 8 90 90 90", "Spgr P 1", "Atom MOLE1 C 0.1 0.1 0.1",
                 "MOLE 2 A C", "C1 C 0 0 0", "MOLE2 C 1 0 0", "MOLE 1 B C", "MOLE3 C 0 0 0"});
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(crystal.n_free_atoms, 1);
  // Six lines hold the word in some case: the title, two block headers and three atom labels. Two
  // of them count.
  ASSERT_EQ(crystal.n_molecules, 2);
  ASSERT_EQ(crystal.molecules.size(), 2u);
  EXPECT_EQ(crystal.molecules[0].mol_name, "A");
  // Block A announces 2 atoms, so the two lines after its header are atoms whatever they begin
  // with; MOLE2 is the second.
  EXPECT_EQ(crystal.molecules[0].atom_label[1], "MOLE2");
  EXPECT_EQ(crystal.molecules[1].mol_name, "B");
  EXPECT_EQ(crystal.molecules[1].atom_label[0], "MOLE3");
  EXPECT_TRUE(crystal.molecules[1].in_crystal);

  // A zero cell length leaves the crystal flags of the molecules as read.
  crystal = read_back({"Cell 0 7 8 90 90 90", "Spgr P 1", "MOLE 1 A C", "C1 C 0 0 0"});
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(crystal.n_molecules, 1);
  // A block without a placement has nothing else to set the flag, so it stays false; with the
  // valid cell above, B has it set.
  EXPECT_FALSE(crystal.molecules[0].in_crystal);
}

}  // namespace
