// SHELX readers: atom lines with their free variables, and the single
// instructions of a result file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_structure_files_internal.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fixed_text.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::split_lines;

TEST(ShelxAtoms, OccupancyCodesEndAndTypeRange) {
  const auto lines = split_lines(
      "C1  1 0.1 0.2 0.3 21.0 0.04\n"
      "C2  1 0.1 0.2 0.3 -21.0 0.04\n"
      "C3  1 10.5 10.25 10.0 10.5 0.04\n"
      "C4  1 9.9 0.2 0.3 20.0 0.04\n"
      "H4  2 0.1 0.2 0.3 11.0 -1.2\n"
      "H5  2 0.1 0.2 0.3 11.0 -1.5\n"
      "C123456 1 0.1 0.2 0.3 11.0 0.02 0.5\n"
      "END\n"
      "Q1  1 0.1 0.2 0.3 11.0 0.05 1.2\n");
  const std::vector<float> fvar = {1.0f, 0.6f};
  const std::vector<std::string> types = {"C", "H"};
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
  Structure_Atom_List_Type atoms;
  init_err_structure_files();
  shx_read_atoms(lines, 1, static_cast<int>(lines.size()), 2, fvar, types, cell, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(atoms.natoms, 7);  // Q1 stands after END
  struct Case {
    float occ;
    float ueq;
  };
  const std::vector<Case> expected = {{0.6f, 0.04f}, {0.4f, 0.04f}, {0.5f, 0.04f}, {0.0f, 0.04f},
                                      {1.0f, 0.048f}, {1.0f, 0.06f}, {1.0f, 0.02f}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(atoms.atom[k].occ, expected[k].occ, 1e-6f) << k;
    EXPECT_NEAR(atoms.atom[k].ueq, expected[k].ueq, 1e-6f) << k;
  }
  EXPECT_FLOAT_EQ(atoms.atom[2].x[0], 0.5f);
  EXPECT_FLOAT_EQ(atoms.atom[2].x[1], 0.25f);
  EXPECT_FLOAT_EQ(atoms.atom[2].x[2], 0.0f);
  // 9.9 is 10 - 0.1: the coordinate fixed at -0.1, as cctbx reads it.
  EXPECT_NEAR(atoms.atom[3].x[0], -0.1f, 1e-6f);
  EXPECT_EQ(atoms.atom[4].chem_symbol, "H");
  // A label is kept as the file writes it: cut, distinct atoms would merge.
  EXPECT_EQ(atoms.atom[6].label, "C123456");

  // A free variable the file does not define is reported with its line.
  const auto undefined = split_lines("C1 1 0.1 0.2 0.3 31.0 0.04\n");
  init_err_structure_files();
  shx_read_atoms(undefined, 1, 1, 2, fvar, types, cell, atoms);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, " Free variable 3 of the atom on line 1 is not defined by FVAR");

  // A type number the SFAC types do not give is an error naming the line,
  // not a line passed over.
  for (const char* line : {"X7  7 0.1 0.2 0.3 11.0 0.04\n", "X0  0 0.1 0.2 0.3 11.0 0.04\n"}) {
    const auto typed = split_lines(std::string("C1 1 0.1 0.2 0.3\n") + line);
    init_err_structure_files();
    shx_read_atoms(typed, 1, 2, 2, fvar, types, cell, atoms);
    EXPECT_TRUE(structure_error) << line;
    EXPECT_EQ(structure_error_message.rfind(" => Atom X", 0), 0u) << structure_error_message;
    EXPECT_NE(structure_error_message.find("on line 2: the type number"), std::string::npos) << structure_error_message;
    EXPECT_NE(structure_error_message.find("names no SFAC type (the SFAC lines give 2)"), std::string::npos)
        << structure_error_message;
    EXPECT_EQ(atoms.natoms, 0);
  }
}

TEST(ShelxItems, CellLatticeOperatorsTypesAndFreeVariables) {
  File_Lines_Type f;
  file_to_lines(data_dir + "/sf_p21c.res", f);
  const int n = f.nlines;
  std::array<float, 6> par{}, sd{};
  float wavelength = 0.0f;
  int z = 0, start = 1;
  shx_read_cell(f.line, start, n, par, &sd, &wavelength, &z);
  EXPECT_FLOAT_EQ(wavelength, 0.71073f);
  EXPECT_FLOAT_EQ(par[4], 101.5f);
  EXPECT_FLOAT_EQ(sd[4], 0.02f);
  EXPECT_EQ(z, 2);
  int latt = 0;
  shx_read_latt(f.line, start, n, latt);
  EXPECT_EQ(latt, 1);
  std::vector<std::string> ops(4);
  int nops = 0;
  shx_read_symm(f.line, start, n, nops, ops);
  ASSERT_EQ(nops, 1);
  EXPECT_EQ(ops[0], "-X, 1/2+Y, 1/2-Z");
  std::vector<std::string> types(15);
  std::vector<float> counts(15);
  int ntypes = 0;
  shx_read_sfac_unit(f.line, start, n, ntypes, types, counts);
  ASSERT_EQ(ntypes, 3);
  EXPECT_EQ(types[1], "NA");
  EXPECT_FLOAT_EQ(counts[2], 4.0f);
  std::vector<float> fv(10);
  int nfv = 0;
  shx_read_fvar(f.line, start, n, nfv, fv);
  EXPECT_EQ(nfv, 1);
  EXPECT_FLOAT_EQ(fv[0], 1.0f);
  std::string title;
  start = 1;
  shx_read_titl(f.line, start, n, title);
  EXPECT_EQ(title, "p21c in P2(1)/c");
}

// A result file of our own: instructions among the atoms (with residue
// suffixes, continuation lines and comments), an anisotropic atom on one
// line, U values coded with free variables, riding hydrogens and a line
// whose words are separated by tabs.
const std::string coded_res =
    "TITL coded\n"
    "CELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\n"
    "LATT -1\n"
    "SFAC C H O\n"
    "UNIT 4 4 4\n"
    "FVAR 1.0 0.6 0.02\n"
    "DFIX_CCF3 1.54 C1 C2 =\n"
    "   C3 C4 C5 C6 C7 C8\n"
    "SADI C1 C2 C3 C4 C5\n"
    "PART 1\n"
    "C1  1 0.1 0.2 0.3 21.0 31.0 ! U is fv(3)\n"
    "H1  2 0.1 0.2 0.3 21.0 -1.5\n"
    "PART 2\n"
    "C2  1 0.1 0.2 0.3 -21.0 10.04\n"
    "H2  2 0.1 0.2 0.3 -21.0 -1.2\n"
    "PART 0\n"
    "O1  3 0.5 0.5 0.5 11.0 0.02 0.03 0.04 0.0 0.0 0.0\n"
    "O2  3 0.5 0.5 0.5 11.0 31.0 0.03 =\n"
    "    0.04 10.0 10.0 10.0\n"
    "H3\t2\t0.1\t0.2 0.3 11.0 -1.5\n"
    "HKLF 4\n"
    "END\n";

// A file typed with tabs after its instructions, or with a PART line
// continued by "=", reads as the plain one (CELL followed by a tab was not
// found, and a continued PART refused).
TEST(ShelxTyping, TabsAndContinuedLinesReadAsThePlainFile) {
  const std::string plain =
      "TITL t\nCELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nZERR 4 0.001 0.001 0.001 0 0 0\nLATT -1\n"
      "SFAC C O\nUNIT 4 4\nFVAR 1.0 0.6\nPART 1 21\nC1 1 0.1 0.2 0.3 11.0 0.02\nPART 0\n"
      "O1 2 0.5 0.5 0.5 11.0 0.03\nHKLF 4\n";
  const auto reference = structure_files_test::read_lines(split_lines(plain), "plain.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(reference.atoms.natoms, 2);
  EXPECT_FLOAT_EQ(reference.atoms.atom[0].occ, 0.6f);
  const std::vector<std::pair<std::string, std::string>> retypings = {
      {"CELL 0.71073", "CELL\t0.71073"},  {"ZERR 4", "ZERR\t4"},      {"LATT -1", "LATT\t-1"},
      {"SFAC C O", "SFAC\tC\tO"},        {"FVAR 1.0", "FVAR\t1.0"},   {"PART 1 21", "PART 1 =\n 21"},
      {"PART 1 21", "PART\t1\t21"},      {"HKLF 4", "HKLF\t4"},
  };
  for (const auto& [from, to] : retypings) {
    std::string text = plain;
    text.replace(text.find(from), from.size(), to);
    const auto s = structure_files_test::read_lines(split_lines(text), "typed.res", "shx");
    ASSERT_FALSE(structure_error) << to << ": " << structure_error_message;
    EXPECT_EQ(s.cell.Lengths, reference.cell.Lengths) << to;
    EXPECT_EQ(s.cell.Lengths_Sig, reference.cell.Lengths_Sig) << to;
    EXPECT_EQ(s.group.Multiplicity, reference.group.Multiplicity) << to;
    EXPECT_EQ(s.atoms, reference.atoms) << to;
  }
}

TEST(ShelxAtoms, CodedAndRidingUAmongInstructions) {
  auto [cell, group, atoms] = structure_files_test::read_lines(split_lines(coded_res), "coded.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  struct Case {
    std::string label;
    float occ;
    float ueq;  // by hand: fv(2) = 0.6, fv(3) = 0.02; riding on the atom before
  };
  const std::vector<Case> expected = {
      {"C1", 0.6f, 0.02f},  {"H1", 0.6f, 0.03f},  {"C2", 0.4f, 0.04f},
      {"O1", 1.0f, 0.03f},  {"O2", 1.0f, 0.03f},  {"H3", 1.0f, 0.045f},
  };
  ASSERT_EQ(atoms.natoms, 7);
  const std::vector<std::size_t> at = {0, 1, 2, 4, 5, 6};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& a = atoms.atom[at[k]];
    EXPECT_EQ(a.label, expected[k].label);
    EXPECT_NEAR(a.occ, expected[k].occ, 1e-6f) << a.label;
    EXPECT_NEAR(a.ueq, expected[k].ueq, 1e-6f) << a.label;
    EXPECT_NEAR(a.biso, expected[k].ueq * 78.956835f, 1e-4f) << a.label;
  }
  EXPECT_NEAR(atoms.atom[3].ueq, 0.048f, 1e-6f);  // H2 rides on C2
  EXPECT_EQ(atoms.atom[4].thermal_kind, "aniso");
  EXPECT_EQ(atoms.atom[5].thermal_kind, "aniso");

  // The values survive the CIF writer and reader.
  const std::string file = ::testing::TempDir() + "sf_coded.cif";
  write_cif_submission_form(file, 2, "coded", cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  auto back = structure_files_test::read_structure(file, "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(back.atoms.natoms, atoms.natoms);
  for (int k = 0; k < atoms.natoms; ++k)
    EXPECT_NEAR(back.atoms.atom[k].ueq, atoms.atom[k].ueq, 5e-5f) << atoms.atom[k].label;
}

// Damage is an error naming the file and the line; nothing is read.
TEST(ShelxDamage, DamagedFilesNameFileAndLine) {
  const std::string head = "TITL d\nCELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nSFAC C O\nFVAR 1.0\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {head + "C1 1 0.1 0.2x 0.3 11.0 0.02\n", " => Atom C1 on line 5: the y value '0.2x' is not a number"},
      {head + "C1 C 0.1 0.2 0.3 11.0 0.02\n", " => Atom C1 on line 5: the type value 'C' is not a number"},
      {head + "C1 1 0.1 0.2 0.3 11.0 0.02 0.5 0.7\n", " => Atom C1 on line 5: 8 values after the label"},
      {head + "C1 1 0.1 0.2\n", " => Atom C1 on line 5: 3 values after the label"},
      {head + "O1 2 0.1 0.2 0.3 11.0 0.02 0.03 =\n", " => Atom O1 on line 5 goes on with '=' past the end of the file"},
      {head + "O1 2 0.1 0.2 0.3 11.0 0.02 0.03 =\n   0.04 0.001\n", " => Atom O1 on line 5: 9 values after the label"},
      {head + "O1 2 0.1 0.2 0.3 11.0 0.02 0.03 =\n\nC1 1 0 0 0\n",
       " => Atom O1 on line 5 goes on with '=' onto an empty line"},
      {head + "O1 2 0.1 0.2 0.3 11.0 0.02 0.03 =\n   0.04 0.001 0.002 0.0x3\n",
       " => Atom O1 on line 5: the U12 value '0.0x3' is not a number"},
      {"TITL d\nSFAC C\nC1 1 0.1 0.2 0.3\n", " => No CELL line in this file"},
      {"TITL d\nCELL 0.71073 10.0 10.0 90.0 90.0 90.0\nC1 1 0.1 0.2 0.3\n",
       " => The CELL line 2 gives 6 numbers where the wavelength and six cell parameters are read"},
      {"CELL 0.71073 0.0 10.0 10.0 90.0 90.0 90.0\nC1 1 0.1 0.2 0.3\n", " => CELL line 1: the cell value 0 of a"},
      {"CELL 0.71073 5.0 5.0 5.0 60.0 60.0 150.0\nC1 1 0.1 0.2 0.3\n", " => The cell of the CELL line 1 is no cell"},
      {"garbage\n\x01\x02 more garbage\n", " => No CELL line in this file"},
      {head + "HKLF 4\nEND\n", " => No atom lines in this file"},
      // Values beyond every code: no free variable is named.
      {"TITL d\nCELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nSFAC O\nO1 1 0.25 0.12 0.34 11.0 1e38\n",
       " => The U value 1e+38 of the atom on line 4 lies beyond the codes of every free variable"},
      {head + "O1 2 0.25 0.12 0.34 -1e38 0.02\n",
       " => The occupancy -1e+38 of the atom on line 5 lies beyond the codes of every free variable"},
      {"CELL 0.71073 5.0 5.0 5.0 90.0 90.0 90.0\nLATT -2147483648\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => LATT -2147483648 on line 2: the lattice code is an integer from 1 to 7 or -1 to -7"},
      {"CELL 0.71073 5.0 5.0 5.0 90.0 90.0 90.0\nLATT 1e38\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => LATT 1e38 on line 2: the lattice code is an integer from 1 to 7 or -1 to -7"},
      {"CELL 0.71073 5.0 5.0 5.0 90.0 90.0 90.0\nLATT 8\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => LATT 8 on line 2: the lattice code is an integer from 1 to 7 or -1 to -7"},
      // Numbers no real holds, never stored as infinity; cells no file may give.
      {head + "C1 1 1e39 0.2 0.3 11.0 0.02\n", " => Atom C1 on line 5: the x value '1e39' is too large a number"},
      {head + "C1 1 0.1 0.2 0.3 11.0 1e39\n", " => Atom C1 on line 5: the U value '1e39' is too large a number"},
      {"CELL 0.71073 1e39 10.0 10.0 90.0 90.0 90.0\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => CELL line 1: the a value '1e39' is too large a number"},
      // Lines cut short: each was read as if whole.
      {"CELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nZERR\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => The ZERR line 2 gives 0 numbers where Z and the six standard deviations of the cell are read"},
      {"CELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nZERR 4 0.001 0.001\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => The ZERR line 2 gives 3 numbers where Z and the six standard deviations of the cell are read"},
      {"CELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nSFAC C\nFVAR\nC1 1 0.1 0.2 0.3\n",
       " => FVAR line 3 gives no value"},
      {head + "PART\nC1 1 0.1 0.2 0.3 11.0 0.02\n", " => PART line 5 gives no part number"},
      {head + "O1 2 0.25 0.12 0.34 11.0 0.01 0.02\n    0.03 0.0 0.0 0.0\n",
       " => Line 6 holds numbers but goes on from no line (the line before does not end with '=')"},
      {"CELL 0.71073 -5.0 10.0 10.0 90.0 90.0 90.0\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => CELL line 1: the cell value -5 of a is not a cell length (above 0 and below "
       "10000 angstrom)"},
      {"CELL 0.71073 5.0 20000 10.0 90.0 90.0 90.0\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => CELL line 1: the cell value 20000 of b is not a cell length"},
      {"CELL 0.71073 5.0 5.0 10.0 -60.0 90.0 90.0\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => CELL line 1: the cell value -60 of alpha is not a cell angle (above 0 and "
       "below 180 degrees)"},
      {"CELL 0.71073 5.0 5.0 10.0 90.0 90.0 180.0\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => CELL line 1: the cell value 180 of gamma is not a cell angle"},
      {"CELL 0.71073 5.0 5.0 10.0 90.0 90.0 90.0\nZERR 2 1e39 0 0 0 0 0\nSFAC C\nC1 1 0.1 0.2 0.3\n",
       " => ZERR line 2: a standard deviation is too large a number"},
      {"CELL 0.71073 5.0 5.0 10.0 90.0 90.0 90.0\nSFAC C\nFVAR 1e39\nC1 1 0.1 0.2 0.3\n",
       " => FVAR line 3: a value is too large a number"},
      // A riding U with no atom before it whose Ueq it could take (it was
      // read as the negative U -1.2).
      {"CELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nSFAC C H\nH1 2 0.21 0.22 0.33 11.0 -1.2\n",
       " => Atom H1 on line 3: the riding U -1.2 (1.2 times the Ueq of the atom before it) follows no atom whose "
       "Ueq it could take"},
      {"CELL 0.71073 10.0 10.0 10.0 90.0 90.0 90.0\nSFAC C H\nFVAR 1.0\nH1 2 0.21 0.22 0.33 11.0 0.03\n"
       "H2 2 0.31 0.22 0.33 11.0 -1.5\n",
       " => Atom H2 on line 5: the riding U -1.5 (1.5 times the Ueq of the atom before it) follows no atom that is "
       "no hydrogen whose Ueq it could take"},
      // The numbers of the UNIT line, by the rule of every instruction.
      {head + "UNIT 4 4x\nC1 1 0.1 0.2 0.3\n", " => UNIT line 5: the value 2 '4x' is not a number"},
      {head + "UNIT 4 1e39\nC1 1 0.1 0.2 0.3\n", " => UNIT line 5: the value '1e39' is too large a number"},
      // A type number beyond the SFAC types.
      {head + "C1 3 0.1 0.2 0.3 11.0 0.02\n",
       " => Atom C1 on line 5: the type number 3 names no SFAC type (the SFAC lines give 2)"},
  };
  for (const auto& c : cases) {
    const auto atoms = structure_files_test::read_lines(split_lines(c.text), "damaged.res", "shx").atoms;
    EXPECT_TRUE(structure_error) << c.text;
    EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << c.text << "\n" << structure_error_message;
    EXPECT_NE(structure_error_message.find("(file damaged.res)"), std::string::npos) << structure_error_message;
    EXPECT_EQ(atoms.natoms, 0) << c.text;
  }
}

// Nothing after HKLF (nor END) is an instruction or an atom: lines that
// would be atoms, lines that are no atoms, a second CELL or SFAC line. The
// atoms are those cctbx reads from the fixture (the outside-reader check
// compares them): occupancies and U coded with free variables, a riding
// hydrogen, an anisotropic atom.
TEST(ShelxAtoms, NothingAfterHklfIsAnInstructionOrAnAtom) {
  const auto fixture = structure_files_test::fixture_lines("sf_shelx_after_hklf.res");
  struct Expected {
    std::string label, symbol;
    float occ, ueq;
  };
  const std::vector<Expected> expected = {{"O1", "O", 1.0f, 0.0238749f}, {"N1", "N", 1.0f, 0.022f},
                                          {"C1", "C", 0.65f, 0.03f},     {"C2", "C", 0.35f, 0.031f},
                                          {"H1", "H", 0.35f, 0.0372f}};
  const auto hklf = std::find(fixture.begin(), fixture.end(), "HKLF 4");
  ASSERT_NE(hklf, fixture.end());
  const std::vector<std::string> after = {
      "L1    2    0.700000    0.700000    0.700000   ! a line after HKLF",
      "x12 A 0.1 0.2 0.3",
      "FE2   5    0.100000    0.200000    0.300000    11.00000    0.02000",
      "CELL 0.71073 9.0 9.0 9.0 90.0 90.0 90.0",
      "SFAC FE",
      "C9 1 0.1 0.2 0.3 11.0 0.02 0.03 =",
  };
  // The lines of a fragment (FRAG to FEND) are its geometry, not atoms.
  {
    std::vector<std::string> text = fixture;
    text.insert(text.begin() + (hklf - fixture.begin()),
                {"FRAG 17 1.0 1.0 1.0 90 90 90", "C11 1 1.2 0.0 0.0", "C12 1 -0.6 1.03 0.0", "FEND"});
    const auto s = structure_files_test::read_lines(text, "frag.res", "shx");
    ASSERT_FALSE(structure_error) << structure_error_message;
    EXPECT_EQ(s.atoms.natoms, static_cast<int>(expected.size()));
  }
  for (std::size_t k = 0; k <= after.size(); ++k) {
    std::vector<std::string> text = fixture;
    if (k < after.size()) text.insert(text.begin() + (hklf - fixture.begin()) + 1, after[k]);
    const auto s = structure_files_test::read_lines(text, "after.res", "shx");
    ASSERT_FALSE(structure_error) << (k < after.size() ? after[k] : "fixture") << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(s.cell.Lengths[0], 7.1234f);
    EXPECT_EQ(s.group.Multiplicity, 4);
    ASSERT_EQ(s.atoms.natoms, static_cast<int>(expected.size())) << (k < after.size() ? after[k] : "fixture");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const auto& a = s.atoms.atom[i];
      EXPECT_EQ(a.label, expected[i].label);
      EXPECT_EQ(a.chem_symbol, expected[i].symbol) << a.label;
      EXPECT_NEAR(a.occ, expected[i].occ, 1e-6f) << a.label;
      EXPECT_NEAR(a.ueq, expected[i].ueq, 1e-6f) << a.label;
    }
  }
}

// Several SFAC lines, in the short form (a type a word) and the long form
// (a type and its coefficients, over continuation lines), number the types
// on from one line to the next: the atoms read as with one SFAC line of all
// the types.
TEST(ShelxAtoms, SeveralSfacLinesNumberTheTypesOn) {
  struct Case {
    std::string sfac;                  // the SFAC lines
    std::vector<std::string> symbols;  // the chemical symbols of types 1, 2, ...
  };
  const std::string fe_long =
      "SFAC FE 11.7695 4.7611 7.3573 0.3072 3.5222 15.3535 2.3045 76.8805 1.0369 =\n"
      "     0.3463 0.8444 0.5 0.0 55.85\n";
  const std::vector<Case> cases = {
      {"SFAC C H\nSFAC Fe\n", {"C", "H", "Fe"}},
      {"SFAC C H\n" + fe_long, {"C", "H", "Fe"}},
      {fe_long + "SFAC C H\n", {"Fe", "C", "H"}},
      {"SFAC C H N =\n   O S\nSFAC CL\n", {"C", "H", "N", "O", "S", "Cl"}},
      {"SFAC H HE LI BE B C N O F NE NA MG AL SI P\nSFAC S\n",
       {"H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S"}},
  };
  const std::string head = "TITL s\nCELL 0.71073 10.0 11.0 12.0 90.0 100.0 90.0\nLATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n";
  for (const Case& c : cases) {
    std::string atoms, one_line = "SFAC";
    for (std::size_t k = 0; k < c.symbols.size(); ++k) {
      atoms += "A" + std::to_string(k + 1) + " " + std::to_string(k + 1) + " 0.1 0.2 " +
               std::to_string(0.01 * static_cast<double>(k + 1)) + " 11.0 0.02\n";
      one_line += " " + c.symbols[k];
    }
    const auto s = structure_files_test::read_lines(split_lines(head + c.sfac + "FVAR 1.0\n" + atoms + "HKLF 4\nEND\n"),
                                                    "sfac.res", "shx");
    ASSERT_FALSE(structure_error) << c.sfac << ": " << structure_error_message;
    ASSERT_EQ(s.atoms.natoms, static_cast<int>(c.symbols.size())) << c.sfac;
    const auto one = structure_files_test::read_lines(
        split_lines(head + one_line + "\nFVAR 1.0\n" + atoms + "HKLF 4\nEND\n"), "one.res", "shx");
    ASSERT_FALSE(structure_error) << one_line << ": " << structure_error_message;
    ASSERT_EQ(one.atoms.natoms, s.atoms.natoms);
    for (std::size_t k = 0; k < c.symbols.size(); ++k) {
      EXPECT_EQ(s.atoms.atom[k].chem_symbol, c.symbols[k]) << c.sfac << " type " << k + 1;
      EXPECT_EQ(s.atoms.atom[k], one.atoms.atom[k]) << c.sfac << " type " << k + 1;
    }
    // One type more than the lines give is an error naming the atom's line.
    const std::string beyond = "Z9 " + std::to_string(c.symbols.size() + 1) + " 0.1 0.2 0.3 11.0 0.02\n";
    const auto refused = structure_files_test::read_lines(
        split_lines(head + c.sfac + "FVAR 1.0\n" + atoms + beyond + "HKLF 4\n"), "beyond.res", "shx");
    EXPECT_TRUE(structure_error) << c.sfac;
    EXPECT_NE(structure_error_message.find("the type number " + std::to_string(c.symbols.size() + 1) +
                                           " names no SFAC type (the SFAC lines give " +
                                           std::to_string(c.symbols.size()) + ")"),
              std::string::npos)
        << structure_error_message;
    EXPECT_EQ(refused.atoms.natoms, 0);
  }

  // The item reader takes every SFAC line and the UNIT counts of all types.
  const auto lines = split_lines(head + "SFAC C H\n" + fe_long + "UNIT 8 16 1\nFVAR 1.0\n");
  std::vector<std::string> types(15);
  std::vector<float> counts(15);
  int n = 0, first = 1;
  shx_read_sfac_unit(lines, first, static_cast<int>(lines.size()), n, types, counts);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(types[2], "FE");
  EXPECT_EQ(first, 8);  // the UNIT line
  first = 1;
  shx_read_sfac_unit(lines, first, static_cast<int>(lines.size()), n, types);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(first, 6);  // the last SFAC line
  EXPECT_FLOAT_EQ(counts[1], 16.0f);
  EXPECT_FLOAT_EQ(counts[2], 1.0f);
}

// Every truncation of a result file, also inside a line, fails with a
// message and no structure, or reads at most the atoms of the whole file.
TEST(ShelxDamage, EveryTruncationFailsCleanlyOrReads) {
  for (const auto& [name, most] : std::vector<std::pair<std::string, int>>{{"sf_p21c.res", 3},
                                                                         {"sf_shelx_after_hklf.res", 5}}) {
    const auto lines = structure_files_test::fixture_lines(name);
    for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
      std::vector<std::string> part(lines.begin(), lines.begin() + static_cast<long>(cut));
      if (cut > 0) part.back() = part.back().substr(0, part.back().size() / 2);
      const auto [cell, group, atoms] = structure_files_test::read_lines(part, "cut.res", "shx");
      if (structure_error) {
        EXPECT_NE(structure_error_message.find("cut.res"), std::string::npos) << cut;
        EXPECT_EQ(atoms.natoms, 0) << cut;
        EXPECT_EQ(group.Multiplicity, 0) << cut;
      } else {
        EXPECT_GT(cell.Lengths[0], 0.0f) << cut;
        EXPECT_GE(atoms.natoms, 1) << cut;
      }
      EXPECT_LE(atoms.natoms, most) << name << " " << cut;
      EXPECT_EQ(static_cast<std::size_t>(atoms.natoms), atoms.atom.size()) << cut;
    }
  }
}

// Free variables come from every FVAR line, in order, as many as they
// give (twelve here, over two lines), and the sof of a PART line replaces
// the occupancy of the atoms after it up to the next PART line, coded as
// occupancies are: the values cctbx reads of the same file.
TEST(ShelxFreeVariables, EveryFvarLineAndThePartOccupancy) {
  const auto s = structure_files_test::read_structure(data_dir + "/sf_shelx_fvar_part.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  struct Expected {
    std::string label;
    float occ;
  };
  // FVAR 0.5231 0.70 0.556 0.45 0.60 0.35 0.80 / 0.25 0.65 0.40 0.30 0.20.
  const std::vector<Expected> expected = {
      {"CU1", 1.0f},         {"N1", 0.7f},          {"O1", 0.3f},  {"C1", 0.45f},
      {"C2", 0.2f},          {"C3", 1.0f - 0.3f},   {"C5", 0.556f}, {"H5", 0.556f},
      {"C6", 0.556f},        {"C7", 1.0f - 0.556f}, {"O2", 1.0f}};
  ASSERT_EQ(s.atoms.natoms, static_cast<int>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(s.atoms.atom[k].label, expected[k].label);
    EXPECT_NEAR(s.atoms.atom[k].occ, expected[k].occ, 1e-6f) << expected[k].label;
  }
  // The hydrogen rides on C5 (U 1.2 times 0.03).
  EXPECT_NEAR(s.atoms.atom[7].ueq, 0.036f, 1e-7f);

  // Damaged FVAR and PART lines are errors naming the line; a code beyond
  // the free variables given names the one missing.
  struct Damaged {
    std::string lines;
    std::string message;
  };
  const std::string head = "CELL 0.71 5 5 5 90 90 90\nSFAC C\n";
  const std::vector<Damaged> damaged = {
      {head + "FVAR 1.0 0.5\nFVAR 0.2 0.3x\nC1 1 0.1 0.2 0.3 21.0 0.02\n",
       " => FVAR line 4: the value '0.3x' is not a number"},
      {head + "FVAR 1.0 0.5\nPART 1 2x1\nC1 1 0.1 0.2 0.3 11.0 0.02\n",
       " => PART line 4: the sof value '2x1' is not a number"},
      {head + "FVAR 1.0 0.5\nFVAR 0.25\nC1 1 0.1 0.2 0.3 41.0 0.02\n",
       " Free variable 4 of the atom on line 5 is not defined by FVAR"},
      {head + "FVAR 1.0 0.5\nPART 1 -501\nC1 1 0.1 0.2 0.3 11.0 0.02\n",
       " Free variable 50 of the atom on line 5 is not defined by FVAR"},
  };
  for (const Damaged& d : damaged) {
    const auto bad = structure_files_test::read_lines(split_lines(d.lines), "d.res", "shx");
    EXPECT_EQ(structure_error_message, d.message + " (file d.res)") << d.lines;
    EXPECT_EQ(bad.atoms.natoms, 0) << d.lines;
  }
  // Fifty free variables over eight lines decode -501.0 as (1 - fv 50).
  std::string fifty = head;
  for (int line = 0; line < 8; ++line) {
    fifty += "FVAR";
    for (int k = 1; k <= 7 && 7 * line + k <= 50; ++k) fifty += " " + std::to_string(0.01 * (7 * line + k));
    fifty += "\n";
  }
  fifty += "C1 1 0.1 0.2 0.3 -501.0 0.02\n";
  const auto many = structure_files_test::read_lines(split_lines(fifty), "fifty.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_NEAR(many.atoms.atom[0].occ, 0.5f, 1e-6f);
}

// Every parameter of an atom line decodes 10m + p: coordinates,
// occupancies, isotropic U and each U_ij, fixed (m = 1, also below 10:
// 9.99998 is -0.00002), tied to a free variable (m >= 2) or to one minus it
// (negative codes), a riding U. The values cctbx reads of the fixture:
//   /usr/bin/python3 -c "import cctbx.xray; from cctbx import adptbx;
//     xs = cctbx.xray.structure.from_shelx(file=open('sf_shelx_codes.res'));
//     [print(sc.label, sc.site, sc.occupancy, sc.u_iso_or_equiv(xs.unit_cell()),
//            adptbx.u_star_as_u_cif(xs.unit_cell(), sc.u_star)) for sc in xs.scatterers()]"
TEST(ShelxFreeVariables, EveryParameterOfAnAtomLineDecodesItsCode) {
  const auto s = structure_files_test::read_structure(data_dir + "/sf_shelx_codes.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  struct Expected {
    std::string label;
    std::array<float, 3> x;
    float occ, ueq;
  };
  const std::vector<Expected> expected = {
      {"C1", {0.15f, 0.6f, 0.25f}, 1.0f, 0.02f},   {"C2", {0.1f, 0.2f, 0.3f}, 0.0f, 0.02f},
      {"C3", {0.1f, 0.2f, 0.3f}, -2e-5f, 0.02f},   {"C4", {0.1f, 0.2f, 0.3f}, -0.5f, 0.02f},
      {"C5", {0.35f, 0.4f, 0.25f}, 0.7f, 0.02f},   {"C6", {-0.1f, 0.75f, 0.3f}, 0.0f, 0.02f},
      {"C7", {0.1f, 0.2f, 0.3f}, -4.5f, 0.02f},    {"O1", {0.1f, 0.2f, 0.3f}, 1.0f, 0.05f},
      {"O2", {0.1f, 0.2f, 0.3f}, 1.0f, 0.015f},    {"O3", {0.1f, 0.2f, 0.3f}, 1.0f, 0.4f},
      {"O4", {-1.35f, 0.2f, 0.3f}, 1.0f, 0.02f},   {"O5", {4.9f, -4.9f, 0.3f}, 4.9f, 0.02f},
      {"O6", {0.1f, 0.2f, 0.3f}, 0.6f, 0.06f},     {"H6", {0.15f, 0.25f, 0.35f}, 1.0f, 0.072f},
  };
  ASSERT_EQ(s.atoms.natoms, static_cast<int>(expected.size()));
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& a = s.atoms.atom[k];
    EXPECT_EQ(a.label, expected[k].label);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(a.x[j], expected[k].x[j], 1e-6f) << a.label << " x" << j;
    // The code's digits are kept: -0.00002 is not -0.0000200272 (9.99998 in
    // single precision, less 10).
    EXPECT_NEAR(a.occ, expected[k].occ, 1e-6f * std::max(1.0f, std::abs(expected[k].occ))) << a.label;
    EXPECT_NEAR(a.ueq, expected[k].ueq, 1e-6f) << a.label;
  }
  EXPECT_FLOAT_EQ(s.atoms.atom[2].occ, -2e-5f);
  const auto u = tlvr::crystal_metrics::convert_betas_u(s.atoms.atom[12].u, s.cell);
  const std::array<float, 6> u_cctbx = {0.05f, 0.06f, 0.07f, -0.01f, 0.2f, 0.15f};  // 11 22 33 12 13 23
  for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(u[j], u_cctbx[j], 1e-6f) << "U" << j;
}

// The decoding over its whole range: for every m from 1 to 5 and p over
// -4.99 to 4.99, q = 10m + p gives p fixed (m = 1) or p fv(m), and -q
// gives 0 or p (1 - fv(m)); |q| <= 5 is the value itself.
TEST(ShelxFreeVariables, DecodingOverEveryCodeAndValue) {
  const std::vector<float> fvar = {1.0f, 0.3f, 0.6f, 0.02f, 0.9f};
  for (int m = 0; m <= 5; ++m)
    for (int step = -499; step <= 499; ++step) {
      const double p = step / 100.0;
      const double q = 10.0 * m + p;
      const double fv = m >= 2 ? fvar[static_cast<std::size_t>(m - 1)] : 1.0;
      double value = 0.0;
      int code = 0;
      ASSERT_TRUE(detail::shelx_decode(q, 5, fvar, value, code)) << q;
      EXPECT_NEAR(value, m == 0 ? p : p * fv, 1e-12) << q;
      ASSERT_TRUE(detail::shelx_decode(-q, 5, fvar, value, code)) << -q;
      EXPECT_NEAR(value, m == 0 ? -p : p * (1.0 - fv), 1e-12) << -q;
    }
  double value = 0.0;
  int code = 0;
  EXPECT_FALSE(detail::shelx_decode(61.0, 5, fvar, value, code));
  EXPECT_EQ(code, 6);
  EXPECT_FALSE(detail::shelx_decode(2.0e6, 5, fvar, value, code));
  EXPECT_EQ(code, -1);
}

// Every number of every instruction the reader reads follows one rule: a
// word that is no number as a whole ("3..5", "1e", ".", "1,5", "+-1", "0x1")
// is refused, naming the line and the value, wherever it stands.
TEST(ShelxDamage, EveryNumberOfEveryInstructionFollowsOneRule) {
  struct Slot {
    std::string before, after;  // the file's text around the word
    std::string message;        // how the refusal begins, the line and the field
  };
  const std::string cell = "CELL 0.71073 5 5 5 90 90 90\n";
  const std::string tail = "SFAC C O\nFVAR 1.0 0.5\nC1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\n";
  const std::vector<Slot> slots = {
      {"CELL 0.71073 5 5 ", " 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3\n", " => CELL line 1: the c value '"},
      {"CELL ", " 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3\n", " => CELL line 1: the wavelength value '"},
      {"CELL 0.71073 5 5 5 90 90 ", "\nSFAC C\nC1 1 0.1 0.2 0.3\n", " => CELL line 1: the gamma value '"},
      {cell + "ZERR 4 0.001 ", " 0.001 0 0 0\n" + tail, " => ZERR line 2: the b value '"},
      {cell + "ZERR ", " 0.001 0.001 0.001 0 0 0\n" + tail, " => ZERR line 2: the Z value '"},
      {cell + "LATT ", "\n" + tail, " => LATT line 2: the lattice code value '"},
      {cell + "SFAC C\nSFAC O 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.867 32.9089 ",
       " 0.0 0.0 0.0 1.0 16.0\nFVAR 1.0\nC1 1 0.1 0.2 0.3\n", " => SFAC line 3: the coefficient 9 of O '"},
      {cell + "SFAC C O\nFVAR 1.0 ", "\nC1 1 0.1 0.2 0.3\n", " => FVAR line 3: the value '"},
      {cell + "SFAC C O\nFVAR 1.0\nPART 1 ", "\nC1 1 0.1 0.2 0.3\n", " => PART line 4: the sof value '"},
      {cell + "SFAC C O\nFVAR 1.0\nC1 1 ", " 0.2 0.3\n", " => Atom C1 on line 4: the x value '"},
      {cell + "SFAC C O\nFVAR 1.0\nC1 1 0.1 0.2 ", "\n", " => Atom C1 on line 4: the z value '"},
      {cell + "SFAC C O\nFVAR 1.0\nC1 1 0.1 0.2 0.3 ", " 0.02\n", " => Atom C1 on line 4: the occupancy value '"},
      {cell + "SFAC C O\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 ", "\n", " => Atom C1 on line 4: the U value '"},
      {cell + "SFAC C O\nFVAR 1.0\nO1 2 0.1 0.2 0.3 11.0 0.02 0.03 =\n 0.04 0.0 ", " 0.0\n",
       " => Atom O1 on line 4: the U13 value '"},
      {cell + "SFAC C O\nFVAR 1.0\nC1 ", " 0.1 0.2 0.3\n", " => Atom C1 on line 4: the type value '"},
      {cell + "SFAC C O\nUNIT 4 ", "\nFVAR 1.0\nC1 1 0.1 0.2 0.3\n", " => UNIT line 3: the value 2 '"},
  };
  for (const std::string word : {"3..5", "1e", ".", "1,5", "+-1", "0x1", "1e5e", "5..", "--2", "1.5.", "e5"}) {
    for (const Slot& slot : slots) {
      const std::string text = slot.before + word + slot.after;
      const auto s = structure_files_test::read_lines(split_lines(text), "n.res", "shx");
      EXPECT_TRUE(structure_error) << text;
      EXPECT_EQ(structure_error_message.rfind(slot.message + word + "' is not a number", 0), 0u)
          << text << "\n" << structure_error_message;
      EXPECT_EQ(s.atoms.natoms, 0) << text;
      EXPECT_EQ(s.group.Multiplicity, 0) << text;
    }
  }
  // A type number is a whole number.
  const auto typed = structure_files_test::read_lines(split_lines(cell + "SFAC C O\nC1 1.5 0.1 0.2 0.3\n"), "t.res",
                                                      "shx");
  EXPECT_EQ(structure_error_message.rfind(" => Atom C1 on line 3: the type value '1.5' is not a whole number", 0), 0u)
      << structure_error_message;
  EXPECT_EQ(typed.atoms.natoms, 0);
}

// Every instruction the reader reads, and every atom line, cut after each
// of its values: the line is refused naming it (or the line its cut leaves
// at fault: the UNIT line of fewer SFAC types, the atom of a free variable
// FVAR no longer defines), unless the grammar lets the line end there (an
// atom without its sof and U, a PART without its sof). The whole file is
// the one cctbx reads as we do (the outside-reader check compares them).
TEST(ShelxDamage, EveryInstructionCutAfterEachValueIsRefusedOrReadAsItsGrammarSays) {
  const std::vector<std::string> sound = structure_files_test::fixture_lines("sf_pbcn_instructions.res");
  ASSERT_EQ(sound[4], "SYMM 0.5-X, 0.5-Y, 0.5+Z");
  ASSERT_EQ(sound[12].substr(0, 2), "O1");
  {
    const auto whole = structure_files_test::read_lines(sound, "pbcn.res", "shx");
    ASSERT_FALSE(structure_error) << structure_error_message;
    ASSERT_EQ(whole.atoms.natoms, 5);
    ASSERT_EQ(whole.group.Multiplicity, 8);
  }
  // The values of a line (the words after its keyword or label, the
  // components of a SYMM operator) and the line cut after k of them.
  struct Line {
    int number;  // from 1
    std::string keyword;
    std::vector<std::string> values;
    std::string separator;
  };
  const auto words_of = [](const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
      if (w != "=") words.push_back(w);
    return words;
  };
  const auto line_of = [&](int number) {
    const std::string& text = sound[static_cast<std::size_t>(number - 1)];
    std::vector<std::string> words = words_of(text + (text.back() == '=' ? " " + sound[static_cast<std::size_t>(number)] : ""));
    Line line{number, words.front(), {words.begin() + 1, words.end()}, " "};
    if (line.keyword == "SYMM") {
      line.values.clear();
      std::string rest = text.substr(5);
      for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest = rest.substr(comma + 1))
        line.values.push_back(std::string(tlvr::text::stripped(rest.substr(0, comma))));
      line.values.push_back(std::string(tlvr::text::stripped(rest)));
      line.separator = ", ";
    }
    return line;
  };
  // What a cut after k values gives: "" when it reads.
  const auto expected = [](const Line& l, std::size_t k) -> std::string {
    const std::string n = std::to_string(l.number), count = std::to_string(k);
    if (l.keyword == "CELL")
      return " => The CELL line " + n + " gives " + count + " numbers where the wavelength and six cell parameters";
    if (l.keyword == "ZERR")
      return " => The ZERR line " + n + " gives " + count + " numbers where Z and the six standard deviations";
    if (l.keyword == "LATT") return " => LATT line " + n + " gives no lattice code (an integer from 1 to 7 or -1 to -7)";
    if (l.keyword == "SYMM")
      return k == 0 ? " => SYMM line " + n + " gives no operator (SYMM x, y, z is read)"
                    : " => Problems building the group of LATT and SYMM -> operator '";
    if (l.keyword == "SFAC")
      return k == 0 ? " => SFAC line " + n + " names no scattering type"
                    : " => The UNIT line 9 gives 4 numbers where the SFAC lines give " + count + " types, one number each";
    if (l.keyword == "UNIT")
      return " => The UNIT line " + n + " gives " + count + " numbers where the SFAC lines give 4 types, one number each";
    if (l.keyword == "FVAR") {
      if (k == 0) return " => FVAR line " + n + " gives no value";
      return k == 1 ? " Free variable 2 of the atom on line 15 is not defined by FVAR"
                    : " Free variable 3 of the atom on line 17 is not defined by FVAR";
    }
    if (l.keyword == "PART") return k == 0 ? " => PART line " + n + " gives no part number" : "";
    // An atom: its type and x, y, z at least; sof, U and a peak height may
    // follow; eleven values give the anisotropic atom.
    if (k >= 4 && k <= 7) return "";
    return " => Atom " + l.keyword + " on line " + n + ": " + count + " values after the label";
  };
  int cases = 0;
  for (const int number : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19}) {
    const Line line = line_of(number);
    for (std::size_t k = 0; k < line.values.size(); ++k) {
      std::vector<std::string> cut = sound;
      std::string text = line.keyword;
      for (std::size_t v = 0; v < k; ++v) text += (v == 0 ? " " : line.separator) + line.values[v];
      cut[static_cast<std::size_t>(number - 1)] = text;
      if (sound[static_cast<std::size_t>(number - 1)].back() == '=') cut[static_cast<std::size_t>(number)] = "";
      const std::string want = expected(line, k);
      const auto s = structure_files_test::read_lines(cut, "cut.res", "shx");
      ++cases;
      if (want.empty()) {
        EXPECT_FALSE(structure_error) << text << "\n" << structure_error_message;
        EXPECT_EQ(s.atoms.natoms, 5) << text;
        continue;
      }
      EXPECT_TRUE(structure_error) << text;
      EXPECT_EQ(structure_error_message.rfind(want, 0), 0u) << text << "\n" << structure_error_message;
      EXPECT_NE(structure_error_message.find("(file cut.res)"), std::string::npos) << structure_error_message;
      EXPECT_EQ(s.atoms.natoms, 0) << text;
      EXPECT_EQ(s.group.Multiplicity, 0) << text;
    }
  }
  EXPECT_EQ(cases, 7 + 7 + 1 + 3 * 3 + 4 + 4 + 3 + 6 + 11 + 6 + 2 + 6 + 6);
}

// The other forms of what the lines name: the long form of SFAC holds its
// type and fourteen numbers (cut after the type it is the short form of the
// same type), the short form names types and no numbers, a UNIT line holds
// one number per type and a PART line its part number and sof, no more.
TEST(ShelxDamage, SfacUnitAndPartHoldWhatTheirFormsName) {
  const std::string head = "CELL 0.71073 7.1 8.2 9.3 90 90 90\nLATT 1\n";
  const std::string atoms = "FVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.02\nFE1 2 0.3 0.2 0.1 11.0 0.02\nHKLF 4\n";
  const std::string part_atoms = "FVAR 1.0\nPART 1 11 3\nC1 1 0.1 0.2 0.3 11.0 0.02\nFE1 2 0.3 0.2 0.1 11.0 0.02\n";
  const std::vector<std::string> numbers = {"11.7695", "4.7611", "7.3573", "0.3072", "3.5222", "15.3535", "2.3045",
                                            "76.8805", "1.0369",  "0.3463", "0.8444", "0.5",    "0.0",     "55.85"};
  for (std::size_t k = 0; k <= numbers.size(); ++k) {
    std::string sfac = "SFAC FE";
    for (std::size_t v = 0; v < k; ++v) sfac += " " + numbers[v];
    const auto s = structure_files_test::read_lines(split_lines(head + "SFAC C\n" + sfac + "\nUNIT 4 1\n" + atoms),
                                                    "long.res", "shx");
    if (k == 0 || k == numbers.size()) {
      EXPECT_FALSE(structure_error) << sfac << "\n" << structure_error_message;
      ASSERT_EQ(s.atoms.natoms, 2) << sfac;
      EXPECT_EQ(s.atoms.atom[1].chem_symbol, "Fe") << sfac;
      continue;
    }
    EXPECT_TRUE(structure_error) << sfac;
    EXPECT_EQ(structure_error_message.rfind(" => SFAC line 4 gives " + std::to_string(k) +
                                                " numbers for FE, where the long form gives 14 (a1 b1 a2 b2 a3 b3 a4 "
                                                "b4 c f' f\" mu r wt)",
                                            0),
              0u)
        << structure_error_message;
    EXPECT_EQ(s.atoms.natoms, 0);
  }
  struct Case {
    std::string lines;  // between the head and the atoms
    std::string message;
  };
  const Case cases[] = {
      {"SFAC\nSFAC C FE\n", " => SFAC line 3 names no scattering type"},
      {"SFAC C FE\nSFAC\n", " => SFAC line 4 names no scattering type"},
      {"SFAC C FE 12\n", " => SFAC line 3: '12' is a number among the types (the long form names one type and its 14 "
                         "numbers)"},
      {"SFAC 12 C FE\n", " => SFAC line 3: '12' is a number, where a scattering type is named"},
      {"SFAC C FE\nUNIT 4 1 2\n", " => The UNIT line 4 gives 3 numbers where the SFAC lines give 2 types, one number "
                                  "each"},
      {"SFAC C FE\nUNIT 4\n", " => The UNIT line 4 gives 1 numbers where the SFAC lines give 2 types"},
  };
  for (const Case& c : cases) {
    const auto s = structure_files_test::read_lines(split_lines(head + c.lines + atoms), "forms.res", "shx");
    EXPECT_TRUE(structure_error) << c.lines;
    EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << c.lines << "\n" << structure_error_message;
    EXPECT_EQ(s.atoms.natoms, 0) << c.lines;
  }
  const auto part = structure_files_test::read_lines(split_lines(head + "SFAC C FE\n" + part_atoms), "part.res", "shx");
  EXPECT_EQ(structure_error_message.rfind(" => PART line 5 gives a value after its part number and sof: '3'", 0), 0u)
      << structure_error_message;
  EXPECT_EQ(part.atoms.natoms, 0);
}

}  // namespace
