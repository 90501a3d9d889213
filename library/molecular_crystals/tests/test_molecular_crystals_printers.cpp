// Listings of free atoms, molecules and molecular crystals, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;
namespace fio = tlvr::fortran_io;

namespace {

// The redirect and the printers must use the same unit, or the listing is not caught.
constexpr int test_unit = 72;

// A water molecule placed in a crystal, its third atom a "ZE" site.
mc::Rigid_Molecule_Type placed_water() {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 3);
  m.mol_name = "water";
  m.coord_type = "C";
  m.in_crystal = true;
  m.rotation_kind = "E";
  // The letters count by position: T in the first place and S in the third each switch on their
  // tensor block, and the blank between them adds no listing.
  m.thermal_kind = "T S";
  m.centre = {0.25f, 0.5f, -0.125f};
  m.centre_mult = {1, 0, 0};
  m.angles = {0, 180, 90};
  // Six different values, so that a change in the printed order T11, T22, T33, T12, T13, T23 is
  // noticed.
  m.t_tensor = {1, 2, 3, 4, 5, 6};
  m.s_tensor = {{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  // The only nonzero tensor code. In the listing it stands to the right of the first S row, which
  // proves that codes are paired with the right row.
  m.s_tensor_mult[0][0] = 1;
  m.orient_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.atom_label = {"O1", "H1", "H2"};
  m.atom_species = {"O", "H", "ZE"};
  m.atom_coord = {{{0, 0, 0}}, {{0.9572f, 0, 0}}, {{-0.24f, 0.927f, 0}}};
  m.atom_conn = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 2, 0}}};
  m.atom_biso = {1, 2, 2};
  m.atom_occ = {1, 0.5f, 1};
  m.atom_coord_mult[1] = {0.00002f, 0, 0};  // just above the threshold: a code line
  m.atom_biso_mult[2] = 1.0e-5f;            // at the threshold: none
  return m;
}

// Spells out long runs of spaces as counts, since the listings are compared byte for byte.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The orientation-matrix tail of the water listings.
const std::string unit_matrix_listing = "  => Euler Matrix of molecule ( water ):\n" + blanks(28) +
                                        "   1.00000   0.00000   0.00000\n" + blanks(28) +
                                        "   0.00000   1.00000   0.00000\n" + blanks(28) +
                                        "   0.00000   0.00000   1.00000\n";

// Runs any callable that prints to test_unit and returns the text it wrote.
template <class Print>
std::string captured(Print print) {
  // The redirect must exist before print() runs and lasts until the function returns. The text is
  // fetched while it is still active, and each call starts with its own redirect, so listings do
  // not run together.
  fio::Unit_Redirect out(test_unit);
  print();
  return out.output();
}

}  // namespace

TEST(MoleculePrinters, MoleculeInACrystal) {
  // A zero in a field 11 characters wide with five decimals, as used for the refinement codes.
  const std::string z5 = "    0.00000";
  // Values to trace: the angles 180 and 90 are repeated in radians as 3.14159 and 1.57080. H1
  // alone has a second line with codes, as its 0.00002 exceeds the threshold. The ZE atom stays
  // out of the centre sum in a crystal, so x is 0.9572 / 3 = 0.31907 and y is 0, without the 0.927
  // of H2.
  const std::string expected =
      "\n\n"
      " =>  MOLECULE of name :  water\n"
      "            Type of Molecular description: CARTESIAN COORDINATES\n"
      "                          Number of atoms:   3\n"
      "         Fractional coordinates of centre:     0.25000    0.50000   -0.12500\n"
      "                         Refinement codes:     1.00000    0.00000    0.00000\n"
      "   Orientation EULER angles (alp,bet,gam):     0.00000  180.00000   90.00000 (radians:  0.00000  3.14159  "
      "1.57080)\n"
      "                         Refinement codes: " + z5 + z5 + z5 + "\n"
      "       T-tensor (T11,T22,T33,T12,T13,T23):     1.00000    2.00000    3.00000    4.00000    5.00000    6.00000\n"
      "                         Refinement codes: " + z5 + z5 + z5 + z5 + z5 + z5 + "\n"
      "       S-tensor             (S11,S12,S13):     0.10000    0.00000    0.00000         1.00000    0.00000    0.00000\n"
      "     + Refinement codes     (S21,S22,S23):     0.00000    0.10000    0.00000" + blanks(5) + z5 + z5 + z5 + "\n"
      "                            (S31,S32,S33):     0.00000    0.00000    0.10000" + blanks(5) + z5 + z5 + z5 + "\n" +
      blanks(28) + "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ \n" +
      blanks(28) + "O1" + blanks(20) + "O        0.00000     0.00000     0.00000   0   0   0     1.00000     1.00000\n" +
      blanks(28) + "H1" + blanks(20) + "H        0.95720     0.00000     0.00000   1   0   0     2.00000     0.50000\n" +
      blanks(40) + "     0.00002     0.00000     0.00000" + blanks(12) + "     0.00000     0.00000\n" +
      blanks(28) + "H2" + blanks(20) + "ZE      -0.24000     0.92700     0.00000   1   2   0     2.00000     1.00000\n"
      "\n\n"
      "  => Geometrical centre of molecule ( water ):   0.31907   0.00000   0.00000\n"
      "\n" + unit_matrix_listing;
  EXPECT_EQ(captured([] { mc::Print_Molecule(placed_water(), test_unit); }), expected);

  // A centre too wide for its field is written whole after a blank, not as stars.
  mc::Rigid_Molecule_Type wide = placed_water();
  // With five decimals this number needs 14 characters. It is below 2^24, so a float holds it
  // exactly and the expected digits are certain.
  wide.centre[0] = 12345678.0f;
  EXPECT_NE(captured([&] { mc::Print_Molecule(wide, test_unit); })
                .find("         Fractional coordinates of centre:    12345678    0.50000   -0.12500\n"),
            std::string::npos);
}

TEST(MoleculePrinters, MoleculeOutsideACrystalAndLetterCases) {
  mc::Rigid_Molecule_Type m = placed_water();
  // Outside a crystal the lines for centre, orientation and tensors disappear, and so do the Biso
  // and Occ columns with their code lines. The matrix at the end is still listed.
  m.in_crystal = false;
  m.coord_type = "f";
  m.atom_species = {"O", "DU", "ZE"};  // DU stays out of the centre here, ZE counts
  // The centre now takes in the ZE atom and skips DU: x = -0.24 / 3 = -0.08000 and y = 0.927 / 3 =
  // 0.30900. The lower-case "f" still gives the fractional title.
  const std::string expected =
      "\n\n"
      " =>  MOLECULE of name :  water\n"
      "            Type of Molecular description: FRACTIONAL COORDINATES\n"
      "                          Number of atoms:   3\n" +
      blanks(28) + "Atom    Type        X           Y           Z     N1  N2  N3 \n" +
      blanks(28) + "O1" + blanks(20) + "O        0.00000     0.00000     0.00000   0   0   0\n" +
      blanks(28) + "H1" + blanks(20) + "DU       0.95720     0.00000     0.00000   1   0   0\n" +
      blanks(28) + "H2" + blanks(20) + "ZE      -0.24000     0.92700     0.00000   1   2   0\n"
      "\n\n"
      "  => Geometrical centre of molecule ( water ):  -0.08000   0.30900   0.00000\n"
      "\n" + unit_matrix_listing;
  EXPECT_EQ(captured([&] { mc::Print_Molecule(m, test_unit); }), expected);

  // Lower-case rotation letters give the polar title; lower-case tensor
  // letters and letters out of place give no tensor line; an unknown
  // coordinate letter and no atoms give the general titles and no centre.
  m = placed_water();
  m.rotation_kind = "e";
  m.thermal_kind = "tS";
  m.coord_type = "X";
  // The arrays keep their three atoms; only the count changes. The listing must go by the count,
  // which the search for "O1" further down confirms.
  m.n_atoms = 0;
  const std::string text = captured([&] { mc::Print_Molecule(m, test_unit); });
  EXPECT_NE(text.find("   Orientation POLAR angles (PHI,THE,CHI): "), std::string::npos);
  EXPECT_EQ(text.find("tensor"), std::string::npos);
  EXPECT_NE(text.find("            Type of Molecular description: UNKNOWN \n"), std::string::npos);
  EXPECT_NE(text.find(blanks(28) + "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ \n"
                                   "\n  => Euler"),
            std::string::npos);
  EXPECT_EQ(text.find("Geometrical"), std::string::npos);
  EXPECT_EQ(text.find("O1"), std::string::npos);

  // A Cartesian molecule without atoms: zero sums written as they are.
  m.coord_type = "C";
  // Dividing the sums by a count of zero would print something other than zeros, so this fixes
  // what an empty molecule shows.
  EXPECT_NE(captured([&] { mc::Print_Molecule(m, test_unit); })
                .find("  => Geometrical centre of molecule ( water ):   0.00000   0.00000   0.00000\n"),
            std::string::npos);
}

TEST(MoleculePrinters, FreeAtoms) {
  std::vector<tlvr::atom_lists::Structure_Atom_Type> atoms(2);
  // Occupation and Biso of the second atom are never set below; the zeros expected in its row come
  // from this call.
  for (auto& a : atoms) tlvr::atom_lists::Clear_Structure_Atom(a);
  // Longer than its column on purpose. The symbol is written over places 12 and 13 of the label,
  // so "na" gives way to "Fe" and the row reads "Label_long_Feme1".
  atoms[0].label = "Label_long_name1";
  atoms[0].chem_symbol = "Fe";
  atoms[0].x = {0.1f, 0.2f, 0.3f};
  atoms[0].occ = 1.0f;
  atoms[0].biso = 0.5f;
  atoms[1].label = "O2";
  atoms[1].chem_symbol = "O";
  // With four decimals 12345678 takes 13 characters, more than the 11 of its column.
  atoms[1].x = {-0.5f, 12345678.0f, 0};
  const std::string head =
      " \n"
      " => Number of Free Atoms: ";
  const std::string titles =
      " \n"
      "     Atom      Chem        x/a        y/b        z/c       Occ     Biso\n"
      "    " + std::string(68, '=') + "\n";
  // A y too wide for its field is written whole after a blank, not as stars.
  EXPECT_EQ(captured([&] { mc::Print_Free_Atoms(atoms, 2, test_unit); }),
            head + "   2\n" + titles +
                "    Label_long_Feme1     0.1000     0.2000     0.3000     1.0000     0.5000\n"
                "    O2" + blanks(9) + "O" + blanks(4) + "    -0.5000   12345678     0.0000     0.0000     0.0000\n");
  // With a count of zero the column titles are still printed, just without rows.
  EXPECT_EQ(captured([&] { mc::Print_Free_Atoms(atoms, 0, test_unit); }), head + "   0\n" + titles);
  // A count beyond the records lists the records there are.
  EXPECT_EQ(captured([&] { mc::Print_Free_Atoms(std::span(atoms).first(1), 3, test_unit); }),
            head + "   3\n" + titles +
                "    Label_long_Feme1     0.1000     0.2000     0.3000     1.0000     0.5000\n");
}

TEST(MoleculePrinters, MolecularCrystal) {
  mc::Molecular_Structure_Type crystal;
  // One free atom and one molecule, so that the elements with index 0 filled below exist.
  mc::Clear_Molecular_Structure(crystal, 1, 1);
  tlvr::crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, crystal.cell);
  tlvr::crystallographic_symmetry::set_spacegroup("P 21/c", crystal.space_group);
  crystal.free_atoms[0].label = "Na1";
  crystal.free_atoms[0].chem_symbol = "Na";
  crystal.molecules[0] = placed_water();

  // The expected parts come from the separate printers, so this test checks only their order and
  // the blank lines between them. What the free atom and molecule listings contain is covered by
  // the tests above.
  const std::string cell = captured([&] { tlvr::crystal_metrics::write_crystal_cell(crystal.cell, test_unit); });
  const std::string group =
      captured([&] { tlvr::crystallographic_symmetry::write_spacegroup(crystal.space_group, test_unit); });
  const std::string free = captured([&] { mc::Print_Free_Atoms(crystal.free_atoms, 1, test_unit); });
  const std::string molecule = captured([&] { mc::Print_Molecule(crystal.molecules[0], test_unit); });
  const std::string head =
      "\n\n"
      "      Molecular Crystal Information  \n"
      "      ----------------------------- \n"
      " \n";
  // An empty cell or group listing would drop out of both sides of the comparison unnoticed, so
  // both must have text first.
  ASSERT_FALSE(cell.empty());
  ASSERT_FALSE(group.empty());
  EXPECT_EQ(captured([&] { mc::Print_Molecular_Structure(crystal, test_unit); }),
            head + cell + " \n \n" + group + " \n" + " \n" + free + " \n" + " \n" + molecule + " \n");

  // The records stay in place and only the counts fall to zero. Both sections must vanish whole,
  // including the "Number of Free Atoms" heading that Print_Free_Atoms writes even for a count of
  // zero.
  crystal.n_free_atoms = 0;
  crystal.n_molecules = 0;
  EXPECT_EQ(captured([&] { mc::Print_Molecular_Structure(crystal, test_unit); }),
            head + cell + " \n \n" + group + " \n");
}
