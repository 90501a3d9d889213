// SHELX, control-file and QZF readers, the single QZF items, the file
// dispatch, and one structure written in the four formats.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "structure_files_test_lines.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;

// The directory comes from a macro that the build must define as a string; without it this file
// does not compile.
const std::string data_dir = TLVR_TEST_DATA_DIR;

using structure_files_test::split_lines;

// Feeds atom lines straight to the reader, without a file, to cover the coded numbers of SHELX.
// Adding 10 to a value fixes it, so 10.5 is read as 0.5. A larger tens part names a free variable,
// and a negative U refers back to an earlier atom.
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
  // With the second free variable at 0.6, code 21.0 gives 1.0 * 0.6 = 0.6 and -21.0 gives 1 - 0.6
  // = 0.4. Code 20.0 multiplies 0.6 by zero, hence the occupancy of 0 for C4.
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
  // A U of -1.2 means 1.2 times that of the last atom that is not a hydrogen: 1.2 * 0.04 = 0.048.
  // H5 then gives 1.5 * 0.04 = 0.06, which shows that it refers to C4 and not to H4, as that would
  // give 0.072.
  const std::vector<Case> expected = {{0.6f, 0.04f}, {0.4f, 0.04f}, {0.5f, 0.04f}, {0.0f, 0.04f},
                                      {1.0f, 0.048f}, {1.0f, 0.06f}, {1.0f, 0.02f}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(atoms.atom[k].occ, expected[k].occ, 1e-6f) << k;
    EXPECT_NEAR(atoms.atom[k].ueq, expected[k].ueq, 1e-6f) << k;
  }
  EXPECT_FLOAT_EQ(atoms.atom[2].x[0], 0.5f);
  EXPECT_FLOAT_EQ(atoms.atom[2].x[1], 0.25f);
  EXPECT_FLOAT_EQ(atoms.atom[2].x[2], 0.0f);
  // 9.9 is kept as it stands, while 10.0 on the atom before became 0. This pins where the decoding
  // of fixed coordinates begins.
  EXPECT_FLOAT_EQ(atoms.atom[3].x[0], 9.9f);
  // Type numbers count from one, so type 2 is the second entry of types. The type 7 of X7 lies
  // beyond the two entries, and that line is passed over without raising an error.
  EXPECT_EQ(atoms.atom[4].chem_symbol, "H");
  EXPECT_EQ(atoms.atom[6].label, "C123");

  // A free variable the file does not define is reported with its line.
  const auto undefined = split_lines("C1 1 0.1 0.2 0.3 31.0 0.04\n");
  init_err_structure_files();
  // Code 31 asks for free variable 3, but fvar holds two values. The reader has to report this
  // instead of reading past the end of the vector.
  shx_read_atoms(undefined, 1, 1, 2, fvar, types, cell, atoms);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, " Free variable 3 of the atom on line 1 is not defined by FVAR");
}

// Calls the single-item readers on one SHELX file, with the line range passed as one-based first
// and last numbers.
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
  // Z and the standard deviations stand on the ZERR line of a SHELX file, the wavelength and the
  // cell on the CELL line, so this call gathers values from two lines.
  EXPECT_EQ(z, 2);
  int latt = 0;
  shx_read_latt(f.line, start, n, latt);
  EXPECT_EQ(latt, 1);
  std::vector<std::string> ops(4);
  int nops = 0;
  shx_read_symm(f.line, start, n, nops, ops);
  // One operator is enough for a group of order 4: the identity is not listed in a SHELX file, and
  // a positive lattice number adds the inversion, so 2 * 2 = 4.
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
  // The title stands before the cell in a SHELX file. Setting start back to 1 puts that line in
  // the searched range whatever the earlier calls did with the variable.
  start = 1;
  shx_read_titl(f.line, start, n, title);
  EXPECT_EQ(title, "p21c in P2(1)/c");
}

TEST(ControlFile, PhaseNumberAndMissingLinesAreErrors) {
  File_Lines_Type f;
  file_to_lines(data_dir + "/sf_p21c.pcr", f);
  struct Case {
    int phase;
    std::string drop;  // a line holding this text is removed
    std::string message;
  };
  // The first case removes nothing and asks for a phase the file does not have. The others each
  // remove one marker line, so the reader must name the item it could not find.
  const std::vector<Case> cases = {
      {2, "", " => Phase 2 is not in this PCR file (it holds 1)"},
      {1, "<--Space", " => Problems reading Space group on PCR file"},
      {1, "#Cell Info", " => Problems reading Cell Parameters on PCR file"},
      {1, "Data for PHASE", " Locating Phases failed in this PCR. Please, check it!"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    // The empty text is tested first because find("") succeeds at position 0 of any string, and
    // without that test the first case would drop all the lines.
    for (const auto& l : f.line)
      if (c.drop.empty() || l.find(c.drop) == std::string::npos) lines.push_back(l);
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_pcr(lines, static_cast<int>(lines.size()), cell, group, atoms, std::nullopt, c.phase);
    EXPECT_TRUE(structure_error) << c.message;
    EXPECT_EQ(structure_error_message, c.message);
    // After a failure the atom list must be empty, so a caller cannot take a partly read phase for
    // a structure.
    EXPECT_EQ(atoms.natoms, 0);
  }
}

TEST(QzfAtoms, AtomLinesChargesAndAnisotropicLines) {
  struct Case {
    std::string line;
    std::string label;
    std::string chem;
    std::string scatterer;
    float charge;
    float occ;
  };
  // The charge comes from the end of the scatterer symbol: "3+" and "+3" both give 3, and a bare
  // sign counts as 1. On the Mn1 line the seventh number, 2.0, takes precedence over the 3+ of its
  // symbol. A line without an occupancy leaves it at 0, and Label77 is cut to five characters.
  const std::vector<Case> cases = {
      {"Atom Fe1 Fe3+ 0.1 0.2 0.3 0.5 1.0", "Fe1", "Fe", "Fe3+", 3.0f, 1.0f},
      {"atom O1 O2- 0.1 0.2 0.3", "O1", "O", "O2-", -2.0f, 0.0f},
      {"ATOM Fe2 Fe+3 0.1 0.2 0.3", "Fe2", "Fe", "Fe+3", 3.0f, 0.0f},
      {"Atom Na1 Na+ 0.1 0.2 0.3", "Na1", "Na", "Na+", 1.0f, 0.0f},
      {"Atom Cl1 Cl- 0.1 0.2 0.3", "Cl1", "Cl", "Cl-", -1.0f, 0.0f},
      {"Atom Mn1 Mn3+ 0.1 0.2 0.3 0.5 1.0 4.0 2.0", "Mn1", "Mn", "Mn3+", 2.0f, 1.0f},
      {"Atom Label77 C 0.1 0.2 0.3 # note", "Label", "C", "C", 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    Structure_Atom_Type atom;
    qzf_read_atom_line(c.line, atom);
    ASSERT_FALSE(structure_error) << c.line;
    EXPECT_EQ(atom.label, c.label) << c.line;
    EXPECT_EQ(atom.chem_symbol, c.chem) << c.line;
    EXPECT_EQ(atom.scatterer_symbol, c.scatterer) << c.line;
    EXPECT_FLOAT_EQ(atom.charge, c.charge) << c.line;
    EXPECT_FLOAT_EQ(atom.occ, c.occ) << c.line;
  }
  Structure_Atom_Type atom;
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3 # on the mirror", atom);
  EXPECT_EQ(atom.info, "on the mirror");
  // Two numbers are too few for a position, while a word that is no number fails at an earlier
  // stage with another message. Both messages name C1, so the label has to be read before the
  // numbers.
  qzf_read_atom_line("Atom C1 C 0.1 0.2", atom);
  EXPECT_EQ(structure_error_message, "Error reading Coordinates of atom:C1");
  qzf_read_atom_line("Atom C1 C x", atom);
  EXPECT_EQ(structure_error_message, "Error reading parameters of atom:C1");
  qzf_read_atom_line("Site C1 C 0.1 0.2 0.3", atom);
  EXPECT_EQ(structure_error_message, " Error reading the ATOM keyword");
  // A good atom is read again first, so that the label in the next message comes from a valid
  // atom. The U_ij line then has five values where six are needed.
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3", atom);
  qzf_read_aniso_line("U_ij 0.01 0.02 0.03 0.001 0.002", atom, "u_ij");
  EXPECT_EQ(structure_error_message, "  Error reading the anisotropic thermal parameters of atom:C1");

  // Indented atom lines are read; a failed atom stays reported after the
  // next one is read.
  const auto lines = split_lines(
      "Atom C1 C 0.1 0.2 0.3\n"
      "   Atom C2 C 0.4 0.5 0.6\n"
      "BETA 0.001 0.002 0.003 0 0 0\n"
      "Atom C3 C 0.7\n"
      "Atom C4 C 0.7 0.8 0.9\n");
  Structure_Atom_List_Type list;
  // The caller sizes the list before the call; natoms, not the size of the vector, tells how many
  // entries were read.
  list.atom.resize(10);
  qzf_read_atom_list(lines, 1, static_cast<int>(lines.size()), list);
  // C3 has one coordinate and is not counted, so C4 takes the third place. The BETA line applies
  // to the atom before it, which makes C2 anisotropic.
  ASSERT_EQ(list.natoms, 3);
  EXPECT_EQ(list.atom[1].label, "C2");
  EXPECT_EQ(list.atom[1].thermal_kind, "aniso");
  EXPECT_EQ(list.atom[2].label, "C4");
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, "Error reading Coordinates of atom:C3 (line 4)");
}

TEST(QzfItems, KeywordsOnlyAsTheFirstWord) {
  // The word cell also occurs inside the title and after the comment sign. If either were taken as
  // the keyword, the lengths checked below would be wrong or missing.
  const auto lines = split_lines(
      "Title  the cell of quartz\n"
      "! cell 1 1 1 90 90 90\n"
      "Cell 4.9134(2) 4.9134(2) 5.4052(3) 90 90 120\n"
      "wave 1.5406 1.5444\n"
      "rngsl 0.6\n"
      "spgr P 32 2 1\n"
      "trans a-b,a+b,c;0,0,1/2\n");
  const int n = static_cast<int>(lines.size());
  Cell_Type cell;
  init_err_structure_files();
  qzf_read_cell(lines, 1, n, cell);
  ASSERT_FALSE(structure_error);
  EXPECT_FLOAT_EQ(cell.Lengths[2], 5.4052f);
  EXPECT_FLOAT_EQ(cell.Angles[2], 120.0f);
  Cell_Type full;
  qzf_read_cell_sigmas(lines, 1, n, full);
  ASSERT_FALSE(structure_error);
  // The digits in parentheses count in units of the last decimal place: 5.4052(3) means a
  // deviation of 0.0003.
  EXPECT_NEAR(full.Lengths_Sig[2], 0.0003f, 1e-7f);
  // The cell volume is 4.9134^2 * 5.4052 * sin(120), about 113, so a value above 100 shows that
  // the derived quantities were calculated as well.
  EXPECT_GT(full.Dir_Vol, 100.0f);

  float l1 = 0, l2 = 0, ratio = 0, lo = 0, hi = 0;
  qzf_read_wave(lines, 1, n, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l2, 1.5444f);
  // The wave line gives two wavelengths and no ratio, so the ratio falls back to 0.5. In the same
  // way a single number after rngsl is the upper limit, with 0 as the lower.
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  qzf_read_rngsl(lines, 1, n, lo, hi);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 0.6f);
  // The range covers just the title line, so no rngsl is found and the upper limit is the default
  // 1 instead of the 0.6 left in the variable by the call before.
  qzf_read_rngsl(lines, 1, 1, lo, hi);
  EXPECT_FLOAT_EQ(hi, 1.0f);
  std::string symbol;
  qzf_read_spacegroup(lines, 1, n, symbol);
  EXPECT_EQ(symbol, "P 32 2 1");
  qzf_read_spacegroup(lines, 1, n, symbol, true);
  EXPECT_EQ(structure_error_message, " Problems reading the Space Group symbol/number");
  std::array<std::array<float, 3>, 3> m{};
  std::array<float, 3> origin{};
  qzf_read_trans(lines, 1, n, m, origin);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_FLOAT_EQ(m[0][0], 1.0f);
  // Each expression fills one row: a-b gives the first row 1, -1, 0. Filled by columns, this
  // element would be +1 from a+b.
  EXPECT_FLOAT_EQ(m[0][1], -1.0f);
  EXPECT_FLOAT_EQ(origin[2], 0.5f);
  // The trans line may also hold plain numbers: nine for the matrix, then three for the origin, so
  // 0.25 is the tenth.
  const auto numbers = split_lines("trans 0 1 0 1 0 0 0 0 -1 0.25 0 0");
  qzf_read_trans(numbers, 1, 1, m, origin);
  EXPECT_FLOAT_EQ(m[1][0], 1.0f);
  EXPECT_FLOAT_EQ(origin[0], 0.25f);
  const auto bad = split_lines("trans a+q,b,c");
  qzf_read_trans(bad, 1, 1, m, origin);
  EXPECT_TRUE(structure_error);
  // rfind with position 0 can match just at the start of the message, so this tests the prefix and
  // leaves the detail after the arrow free.
  EXPECT_EQ(structure_error_message.rfind(" Bad matrix/origin setting in string: a+q,b,c -> ", 0), 0u)
      << structure_error_message;

  std::string line = "cells 5 5 5 90 90 90";
  qzf_read_cell_line(line, cell);
  // The word cells is not the keyword cell, so the line is ignored without an error. The flag was
  // raised by the trans line above and nothing in the test resets it, so the reader has to clear
  // it on entry.
  EXPECT_FALSE(structure_error);
  line = "cell 5 5 5 90 90";
  qzf_read_cell_line(line, cell);
  EXPECT_EQ(structure_error_message, " Error reading the Cell Parameters");
}

TEST(QzfJob, DefaultPatternAndPatternLines) {
  Job_Header_Type job;
  const std::vector<std::string> none;
  // The range from 1 to 0 is empty, so the values checked below are defaults and not read from a
  // line.
  qzf_read_job_header(none, 1, 0, job);
  EXPECT_EQ(job.title, " General Job: Talvor");
  EXPECT_EQ(job.num_phases, 1);
  ASSERT_EQ(job.num_patterns, 1);
  EXPECT_EQ(job.pattern_kind[0], "XRAY_2THE");
  // The three ranges describe one limit in different units. From 0.56217 for sin(theta)/lambda
  // follow Q = 4 * pi * 0.56217 = 7.064 and d = 1 / (2 * 0.56217) = 0.8894. The largest
  // sin(theta)/lambda belongs to the smallest d, and a lower limit of 0 makes the largest d
  // infinite.
  EXPECT_NEAR(job.stl_range[0][1], 0.56217f, 1e-5f);
  EXPECT_NEAR(job.q_range[0][1], 7.0645f, 1e-3f);
  EXPECT_NEAR(job.d_range[0][0], 0.88941f, 1e-5f);
  EXPECT_TRUE(std::isinf(job.d_range[0][1]));
  EXPECT_TRUE(job.command_line.empty());

  const auto lines = split_lines(
      "TITLE my job\n"
      "NPATT 3\n"
      "PATT_1 XRAY_2THE 1.5406 1.5444 0.5 20 10\n"
      "PATT_2 NEUT_TOF  0 0 5000 1000 0\n"
      "PHASE_1 Quartz low\n"
      "CMDL   run fast\n");
  qzf_read_job_header(lines, 1, static_cast<int>(lines.size()), job);
  EXPECT_EQ(job.title, "MY JOB");
  // NPATT announces three patterns but two pattern lines follow, and the count reported is that of
  // the lines found.
  ASSERT_EQ(job.num_patterns, 2);
  EXPECT_FLOAT_EQ(job.wavelength_ratio[0], 0.5f);
  // The pattern line ends in 20 and 10, a falling pair, and the upper limit kept is 120 instead of
  // either number.
  EXPECT_FLOAT_EQ(job.two_theta_range[0][1], 120.0f);
  EXPECT_FLOAT_EQ(job.dtt1[1], 1000.0f);
  EXPECT_FLOAT_EQ(job.tof_range[1][1], 10000.0f);
  // For time of flight, d is the time divided by dtt1: 5000 / 1000 = 5.
  EXPECT_NEAR(job.d_range[1][0], 5.0f, 1e-5f);
  // The phase name keeps its case and the blank after the keyword, while the title is turned to
  // capitals and the command text loses its leading blanks.
  EXPECT_EQ(job.phase_name[0], " Quartz low");
  ASSERT_EQ(job.num_commands, 1);
  EXPECT_EQ(job.command_line[0], "run fast");

  // A pattern line whose numbers cannot be read is an error naming the line.
  const auto bad = split_lines("PATT_1 XRAY_2THE 1.5406 x 0.5 20 10");
  init_err_structure_files();
  qzf_read_job_header(bad, 1, 1, job);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message.rfind(" Error reading the pattern line 1: ", 0), 0u) << structure_error_message;
}

TEST(StructureFile, MissingFileLongLinesAndCallerLines) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  read_structure_file(data_dir + "/no_such_file.qzf", cell, group, atoms);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, "The file " + data_dir + "/no_such_file.qzf contains nothing");

  File_Lines_Type lines;
  lines.nlines = 2;
  // The second line has 5 + 140 = 145 characters, over the limit of 132. The first is a valid
  // cell, so the zero length checked below also shows that the line lengths are tested before any
  // content is stored.
  lines.line = {"Cell 5 6 7 90 90 90", "Spgr " + std::string(140, 'x')};
  // Lines handed in by the caller replace the file, and the name serves just for messages. It has
  // no extension, so the format has to be given explicitly.
  read_structure_file("not read", cell, group, atoms, "QZF", std::nullopt, nullptr, &lines);
  EXPECT_EQ(structure_error_message, "The line 2 of not read is longer than 132 characters");
  EXPECT_EQ(cell.Lengths[0], 0.0f);  // no cell of an earlier call survives

  // A symbol the group builder rejects is this reader's error, not a group
  // without operators.
  lines.line = {"Cell 5 6 7 90 90 90", "Spgr Q 9 9", "Atom C1 C 0 0 0"};
  lines.nlines = 3;
  read_structure_file("not read", cell, group, atoms, "QZF", std::nullopt, nullptr, &lines);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message.rfind(" => Problems with the space group 'Q 9 9'", 0), 0u) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 0);

  File_Lines_Type received;
  // Here the same argument works the other way: an empty list is passed in, the file is read, and
  // its ten lines are handed back to the caller.
  read_structure_file(data_dir + "/sf_p21c.qzf", cell, group, atoms, std::nullopt, std::nullopt, nullptr, &received);
  EXPECT_EQ(received.nlines, 10);
  EXPECT_FLOAT_EQ(cell.Lengths[1], 6.2f);
}

// One structure written by hand as CIF, SHELX, control and QZF files.
TEST(StructureFile, OneStructureInFourFormats) {
  struct Format {
    std::string file;
    std::string mode;
  };
  // The format names are given in mixed case, and the .res file is read under the name shx, so the
  // given format and not the extension decides the reader.
  const std::vector<Format> formats = {
      {"sf_p21c.cif", "CIF"}, {"sf_p21c.res", "shx"}, {"sf_p21c.pcr", "pcr"}, {"sf_p21c.qzf", "qzf"}};
  // Occupancy factors (chemical occupancy times m/M), Biso of the isotropic
  // atoms and betas of O1 computed by hand from U in this cell.
  const std::vector<std::string> labels = {"Fe1", "O1", "Na1"};
  const std::vector<std::array<float, 3>> x = {{0, 0, 0}, {0.25f, 0.12f, 0.34f}, {0.6f, 0.3f, 0.1f}};
  // Fe1 and Na1 share the value 0.5 for different reasons: Fe1 fills a site of multiplicity 2 in a
  // group of 4, while Na1 has the full multiplicity 4 and is half occupied.
  const std::vector<float> occ = {0.5f, 1.0f, 0.5f};
  const std::vector<int> mult = {2, 4, 4};
  // Biso is 8 * pi^2 * U, so 0.7895683 belongs to U = 0.01 and 1.5791366 to U = 0.02. The 0 for O1
  // merely keeps the index aligned; that atom is checked by its betas instead.
  const std::vector<float> biso = {0.7895683f, 0.0f, 1.5791366f};
  // The order is 11, 22, 33, 12, 13, 23. As an example, b is the unique axis, so b* = 1/6.2 and
  // beta22 = 2 * pi^2 * 0.015 / 6.2^2 = 0.0077026.
  const std::array<float, 6> betas = {0.0094839f, 0.0077026f, 0.0069434f, 0.0006371f, 0.0011043f, -0.0002225f};
  for (const auto& f : formats) {
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    read_structure_file(data_dir + "/" + f.file, cell, group, atoms, f.mode);
    ASSERT_FALSE(structure_error) << f.file << ": " << structure_error_message;
    EXPECT_FLOAT_EQ(cell.Lengths[0], 5.1f) << f.file;
    EXPECT_FLOAT_EQ(cell.Angles[1], 101.5f) << f.file;
    EXPECT_EQ(group.Multiplicity, 4) << f.file;
    EXPECT_EQ(group.Spg_Number, 14) << f.file;
    ASSERT_EQ(atoms.natoms, 3) << f.file;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& a = atoms.atom[k];
      EXPECT_EQ(a.label, labels[k]) << f.file;
      for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(a.x[j], x[k][j], 1e-6f) << f.file;
      EXPECT_NEAR(a.occ, occ[k], 1e-5f) << f.file << " " << a.label;
      EXPECT_EQ(a.mult, mult[k]) << f.file << " " << a.label;
      if (k == 1) {
        EXPECT_EQ(a.thermal_kind, "aniso") << f.file;
        EXPECT_EQ(a.aniso_kind, "beta") << f.file;
        // The tolerance is far below that of the other values because the smallest beta is about
        // 0.0002; with 1e-4 a wrong cross term could pass.
        for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(a.u[j], betas[j], 2e-7f) << f.file << " beta " << j;
      } else {
        EXPECT_EQ(a.thermal_kind, "isotr") << f.file;
        EXPECT_NEAR(a.biso, biso[k], 2e-5f) << f.file << " " << a.label;
      }
    }
  }
}

}  // namespace
