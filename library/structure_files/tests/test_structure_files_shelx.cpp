// SHELX readers: atom lines with their free variables, and the single
// instructions of a result file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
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
      "X7  7 0.1 0.2 0.3 11.0 0.04\n"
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
  ASSERT_EQ(atoms.natoms, 7);  // X7 has no type, Q1 stands after END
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
  EXPECT_FLOAT_EQ(atoms.atom[3].x[0], 9.9f);
  EXPECT_EQ(atoms.atom[4].chem_symbol, "H");
  EXPECT_EQ(atoms.atom[6].label, "C123");

  // A free variable the file does not define is reported with its line.
  const auto undefined = split_lines("C1 1 0.1 0.2 0.3 31.0 0.04\n");
  init_err_structure_files();
  shx_read_atoms(undefined, 1, 1, 2, fvar, types, cell, atoms);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, " Free variable 3 of the atom on line 1 is not defined by FVAR");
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

}  // namespace
