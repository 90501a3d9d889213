// The rigid-body blocks of the ".tpcr" file: their lines, columns and number
// fields, and the blocks left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tesklar.h"
#include "tesklar_internal.h"
#include "tesklar_testing.h"

namespace {

using tesklar::Molecule;
using tool_tests::lines_of;

// A work record of n atoms in the given form, its values set by the test.
Molecule record(const char* kind, int n) {
  Molecule m;
  tlvr::molecular_crystals::Clear_Molecule(m, n);
  m.coord_type = kind;
  return m;
}

std::string write_blocks(int failed_form) {
  // The records are the test's own: their atoms stand in the input's order.
  tesklar::Spherical_Input_Atoms.clear();
  tesklar::Cartesian_Input_Atoms.clear();
  tesklar::Zmatrix_Input_Atoms.clear();
  tlvr::fortran_io::Unit_Redirect output(tesklar_testing::output_unit);
  tesklar::Output_Unit = tesklar_testing::output_unit;
  tesklar::Write_Tpcr_Molecule(failed_form);
  tesklar::Output_Unit = 0;
  return output.output();
}

void set_one_atom_forms() {
  tesklar::Mol_Fractional = record("F", 1);
  tesklar::Mol_Fractional.atom_label[0] = "CARBON";
  tesklar::Mol_Fractional.atom_species[0] = "C";
  tesklar::Mol_Fractional.atom_coord[0] = {0.5f, 0.25f, -0.125f};
  tesklar::Mol_Fractional.atom_biso[0] = 1.5f;
  tesklar::Mol_Fractional.atom_occ[0] = 1.0f;
  for (Molecule* m : {&tesklar::Mol_Spherical, &tesklar::Mol_Cartesian, &tesklar::Mol_Zmatrix}) {
    const std::string kind = m == &tesklar::Mol_Spherical ? "S" : m == &tesklar::Mol_Cartesian ? "C" : "Z";
    *m = tesklar::Mol_Fractional;
    m->coord_type = kind;
    m->atom_coord[0] = {0.0f, 0.0f, 0.0f};
    m->centre = {0.5f, 0.25f, -0.125f};
    m->angles = {-120.0f, 45.0f, 0.5f};  // phi, theta, chi
  }
}

// The labels a block gives its atoms so that the control file reads one body:
// labels numbered on from 1 stay; labels that restart per element, carry no
// number or leave no number after four columns make the block number every
// atom after a common stem.
TEST(TpcrBlocks, LabelsNumberTheAtomsOfOneBody) {
  struct Case {
    std::string name, molecule;
    std::vector<std::string> labels, breaking, written;
  };
  const std::vector<Case> cases = {
      {"numbered on", "BENZ", {"C1", "C2", "C3", "N4", "Cl5"}, {}, {"C1", "C2", "C3", "N4", "Cl5"}},
      {"numbered per element", "Pyrazine", {"C1", "C2", "N1", "C3", "N2", "O1"}, {"N1", "O1"},
       {"Py1", "Py2", "Py3", "Py4", "Py5", "Py6"}},
      {"without numbers", "WAT", {"O", "H", "H"}, {"O", "H", "H"}, {"WA1", "WA2", "WA3"}},
      {"a first label not numbered 1", "X", {"C2", "C3"}, {"C2"}, {"X1", "X2"}},
      {"a number that four columns cut", "Long", {"C1", "Carb12"}, {"Carb"}, {"Lo1", "Lo2"}},
      {"a name without letters", "12", {"Ca1", "Ca1"}, {"Ca1"}, {"Ca1", "Ca2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Molecule m = record("F", static_cast<int>(c.labels.size()));
    m.mol_name = c.molecule;
    for (std::size_t i = 0; i < c.labels.size(); ++i) m.atom_label[i] = c.labels[i];
    const tesklar::Body_Labels b = tesklar::body_labels(m);
    EXPECT_EQ(b.breaking, c.breaking);
    EXPECT_EQ(b.labels, c.written);
    EXPECT_EQ(b.renamed, !c.breaking.empty());
  }
  // A hundred atoms leave room for a stem of one letter.
  Molecule m = record("F", 100);
  m.mol_name = "Big";
  for (int i = 0; i < 100; ++i) m.atom_label[static_cast<std::size_t>(i)] = i < 50 ? "C" + std::to_string(i + 1) : "H" + std::to_string(i - 49);
  const tesklar::Body_Labels b = tesklar::body_labels(m);
  EXPECT_EQ(b.breaking, std::vector<std::string>{"H1"});
  EXPECT_EQ(b.labels.front(), "B1");
  EXPECT_EQ(b.labels.back(), "B100");
}

TEST(TpcrBlocks, OneAtomMoleculeGivesTheHeadingAndTheFirstAtomGroup) {
  set_one_atom_forms();
  // The label CARBON, cut to CARB, has no number and would be read as a free
  // atom: the body's one atom is named CA1, which opens a body.
  const std::string text = write_blocks(tesklar::no_failure);
  const std::string expected =
      "\n"
      " => Spherical internal coordinates r,the,phi\n"
      "\n"
      "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
      "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n"
      "CA1  C       0.50000  0.25000 -0.12500  1.50000  1.00000  1.00000   45.000 -120.000  0\n"
      "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "    0.00000    0.000    0.000  0.50000  0.25000 -0.12500    0.500    0.000     1     0\n"
      "       0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "\n"
      " => Cartesian internal coordinates xc,yc,zc\n"
      "\n"
      "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
      "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n"
      "CA1  C       0.50000  0.25000 -0.12500  1.50000  1.00000  1.00000   45.000 -120.000  0\n"
      "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "    0.00000    0.000    0.000  0.50000  0.25000 -0.12500    0.500    0.000     1     1\n"
      "       0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "\n"
      " => Z-matrix type: distance - bond angle - torsion angle\n"
      "\n"
      "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
      "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND\n"
      "CA1  C       0.50000  0.25000 -0.12500  1.50000  1.00000  4.00000   45.000 -120.000  0\n"
      "                0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "    0.00000    0.000    0.000  0.50000  0.25000 -0.12500    0.500    0.000     1     3\n"
      "       0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  EXPECT_EQ(text, expected);
  // Each line ends on its last field.
  for (const std::string& line : lines_of(text)) EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
}

TEST(TpcrBlocks, FurtherAtomsNamesConnectivityAndNumberFields) {
  tesklar::Mol_Fractional = record("F", 2);
  tesklar::Mol_Fractional.atom_coord = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.0f, 1000.0f}};
  // The names of the molecule, which every block gives its atoms.
  tesklar::Mol_Fractional.atom_label = {"O1", "N12345"};
  tesklar::Mol_Fractional.atom_species = {"O", "N"};
  tesklar::Mol_Zmatrix = record("Z", 2);
  auto& z = tesklar::Mol_Zmatrix;
  z.atom_label = {"O1", "N12345"};
  z.atom_species = {"O", "N"};
  z.atom_coord = {{0.0f, 0.0f, 0.0f}, {1000.0f, 109.5f, -120.0f}};
  z.atom_biso = {0.5f, 123456.7f};
  z.atom_occ = {1.0f, 0.5f};
  z.atom_conn = {{0, 0, 0}, {1, 23, 456}};
  tesklar::Mol_Spherical = tesklar::Molecule{};
  tesklar::Mol_Cartesian = tesklar::Molecule{};
  const std::vector<std::string> lines = lines_of(write_blocks(tesklar::no_failure));
  ASSERT_EQ(lines.size(), 5u + 8u) << "only the Z-matrix block: the other records are empty";
  EXPECT_EQ(lines[1], " => Z-matrix type: distance - bond angle - torsion angle");
  EXPECT_EQ(lines[5].substr(0, 11), "O1   O     ");
  // Atom 2: the name cut to four, the fractional x, y, z, its own B and Occ,
  // the connectivity in columns 65-76 and Spc in 84-86. A value too wide for
  // its field (z 1000, B 123456.7, the distance 1000) is written whole in it
  // after a blank, never as stars.
  EXPECT_EQ(lines[9], "N123 N       0.50000  0.00000     1000 123456.7  0.50000           1  23 456         0");
  EXPECT_EQ(lines[9].substr(64, 12), "   1  23 456");
  EXPECT_EQ(lines[10], "                0.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(lines[11], "       1000  109.500 -120.000");
  EXPECT_EQ(lines[12], "       0.00     0.00     0.00");
}

TEST(TpcrBlocks, FailedAndEmptyFormsAreLeftOut) {
  struct Case {
    int failed_form;
    bool empty_spherical;
    std::vector<std::string> titles;
  };
  const std::string s = " => Spherical internal coordinates r,the,phi";
  const std::string c = " => Cartesian internal coordinates xc,yc,zc";
  const std::string z = " => Z-matrix type: distance - bond angle - torsion angle";
  for (const Case& k : std::vector<Case>{{tesklar::no_failure, false, {s, c, z}},
                                         {tesklar::fractional_form, false, {s, c, z}},
                                         {tesklar::spherical_form, false, {c, z}},
                                         {tesklar::cartesian_form, false, {s, z}},
                                         {tesklar::zmatrix_form, false, {s, c}},
                                         {tesklar::zmatrix_form, true, {c}}}) {
    set_one_atom_forms();
    if (k.empty_spherical) tesklar::Mol_Spherical = tesklar::Molecule{};
    std::vector<std::string> titles;
    for (const auto& block : tesklar_testing::blocks_of(write_blocks(k.failed_form))) titles.push_back(block.title);
    EXPECT_EQ(titles, k.titles) << "failed form " << k.failed_form;
  }
  // Without the fractional positions no block can be written.
  set_one_atom_forms();
  tesklar::Mol_Fractional = tesklar::Molecule{};
  EXPECT_EQ(write_blocks(tesklar::no_failure), "");
}

}  // namespace
