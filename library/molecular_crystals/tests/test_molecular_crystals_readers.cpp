// Molecule blocks and free-atom lines of the keyword format: what is stored,
// the defaults, the faults and where the reader stops.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "structure_files_test_lines.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;
namespace fio = tlvr::fortran_io;
using structure_files_test::split_lines;

namespace {

// Exercises the molecule reader over an array of lines, its counterpart over a Fortran-style unit,
// and the free-atom reader over a unit. The readers report through shared globals (mol_error,
// mol_error_message, mol_error_line), so a test must look at these before the next reader call.
// parse_lines runs the in-memory reader and copies the record, the stop line and the first two
// globals into this struct, which lets later code compare them at leisure. Tests of the unit
// readers give the text to one common unit number and keep its connections from overlapping.
struct Parsed {
  mc::Rigid_Molecule_Type molecule;
  // Counted from 1. It goes in as the line where the search begins and comes out as the line where
  // reading stopped: the last line used on success, the faulty line or one past the end on
  // failure.
  int i_start = 0;
  bool error = false;
  std::string message;
};

// Reads a block from the lines of `text`, from line `start` to `end` (the
// last line when end is 0).
Parsed parse_lines(const std::string& text, int start = 1, int end = 0) {
  const std::vector<std::string> lines = split_lines(text);
  Parsed p;
  // The stale name and the raised error flag are planted on purpose: a reader that did not reset
  // both would fail the tests that expect an empty record or no error.
  p.molecule.mol_name = "left over";
  p.i_start = start;
  mc::mol_error = true;
  // The bound is inclusive and counted from 1, so the number of lines is itself the last line.
  mc::Parse_Molecule_Lines(lines, p.i_start, end == 0 ? static_cast<int>(lines.size()) : end, p.molecule);
  // The globals are copied here because the next reader call overwrites them. mol_error_line is
  // not copied; a test that needs it reads the global straight after this function returns.
  p.error = mc::mol_error;
  p.message = mc::mol_error_message;
  return p;
}

// Shared by every test that reads from a unit, so one connection has to end before the next
// begins: either a Unit_Redirect goes out of scope or close_unit is called.
constexpr int test_unit = 71;

// An extended block with every kind of line, and the values it holds.
const std::string extended_block =
    "title line, not part of the block\n"
    "  MolEx 3 \"Benzoic acid\" Cartesian  ! centre and angles follow\n"
    "0.25 0.5 0.75  10 20 30  euler  TLS\n"
    "! a comment line is skipped\n"
    "1 0 0  0 1 0\n"
    "1 2 3 4 5 6\n"
    "0 0 0 0 0 1\n"
    "0.1 0.2 0.3 0.4 0.5 0.6\n"
    "1 1 1 0 0 0\n"
    "1 2 3 4 5 6 7 8 9\n"
    "0 0 0 0 0 0 0 0 1\n"
    "C1 C 0.0 0.0 0.0 0 0 0 2.5 0.5 vary\n"
    "1 1 0\n"
    "C2   C 1.4 0.0 0.0 1 0 0 3.0   Vary  ! codes follow\n"
    "1 0 0 1 1\n"
    "O1 O 2.0 1.0 0.0 2 1 0\n"
    "next line after the block\n";

}  // namespace

TEST(MoleculeReaders, ExtendedBlockStoresPlacementTensorsAtomsAndCodes) {
  const Parsed p = parse_lines(extended_block);
  ASSERT_FALSE(p.error) << p.message;
  const mc::Rigid_Molecule_Type& m = p.molecule;
  EXPECT_EQ(p.i_start, 16);  // the last atom line
  // Quotes let a name hold a blank; without them the second word would be taken for the coordinate
  // type.
  EXPECT_EQ(m.mol_name, "Benzoic acid");
  EXPECT_EQ(m.n_atoms, 3);
  EXPECT_EQ(m.coord_type, "C");
  EXPECT_TRUE(m.in_crystal);
  EXPECT_EQ(m.rotation_kind, "E");
  EXPECT_EQ(m.thermal_kind, "TLS");
  EXPECT_EQ(m.centre, (mc::Vec3<float>{0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(m.angles, (mc::Vec3<float>{10, 20, 30}));
  // One line carries the codes of both: of 1 0 0 0 1 0 the first three belong to the centre and
  // the last three to the angles.
  EXPECT_EQ(m.centre_mult, (mc::Vec3<float>{1, 0, 0}));
  EXPECT_EQ(m.angles_mult, (mc::Vec3<float>{0, 1, 0}));
  EXPECT_EQ(m.t_tensor, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m.t_tensor_mult, (std::array<float, 6>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(m.l_tensor, (std::array<float, 6>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(m.l_tensor_mult, (std::array<float, 6>{1, 1, 1, 0, 0, 0}));
  // The nine numbers fill the matrix row by row, so 1 2 3 is row 0 and the ninth code, the single
  // 1 of its line, lands in [2][2].
  EXPECT_EQ(m.s_tensor[0], (mc::Vec3<float>{1, 2, 3}));
  EXPECT_EQ(m.s_tensor[1], (mc::Vec3<float>{4, 5, 6}));
  EXPECT_EQ(m.s_tensor[2], (mc::Vec3<float>{7, 8, 9}));
  EXPECT_EQ(m.s_tensor_mult[2][2], 1.0f);

  mc::Mat3<float> expected{};
  // The expected matrix comes from the library's own function, so this checks that the reader
  // passes on the right letter and angles, not the rotation convention itself.
  mc::Euler_Rotation_Matrix("E", 10, 20, 30, expected);
  EXPECT_TRUE(m.has_orient_matrix);
  EXPECT_EQ(m.orient_matrix, expected);

  // Atom 1 needs no reference, atom 2 needs one and atom 3 two. The lines give 0 0 0, 1 0 0 and 2
  // 1 0, which is enough for the flag.
  EXPECT_TRUE(m.has_connectivity);
  EXPECT_EQ(m.atom_label, (std::vector<std::string>{"C1", "C2", "O1"}));
  EXPECT_EQ(m.atom_species, (std::vector<std::string>{"C", "C", "O"}));
  EXPECT_EQ(m.atom_coord[1], (mc::Vec3<float>{1.4f, 0, 0}));
  EXPECT_EQ(m.atom_conn[2], (mc::Vec3<int>{2, 1, 0}));
  // Numbers on an atom line are taken by position: three coordinates, three references, B,
  // occupancy. O1 stops after six and keeps the default B of 0.5; C2 stops after seven and keeps
  // the default occupancy of 1.
  EXPECT_EQ(m.atom_biso, (std::vector<float>{2.5f, 3.0f, 0.5f}));
  EXPECT_EQ(m.atom_occ, (std::vector<float>{0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(m.atom_coord_mult[0], (mc::Vec3<float>{1, 1, 0}));
  // The fourth and fifth codes are for B and occupancy. C2 gives 1 0 0 1 1 and gets both; C1 gives
  // three codes and O1 none, so theirs stay 0.
  EXPECT_EQ(m.atom_biso_mult, (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(m.atom_occ_mult, (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(m.atom_coord_code[0], (mc::Vec3<int>{0, 0, 0}));  // codes stay in the _mult fields
}

// Header words are matched without regard to case, and the first letter of the coordinate word
// decides the kind stored.
TEST(MoleculeReaders, PlainBlockDefaultsAndCoordinateLetters) {
  struct Case {
    const char* word;
    const char* letter;
  };
  for (const Case c : {Case{"cart", "C"}, Case{"Frac", "F"}, Case{"s", "S"}, Case{"ZMATRIX", "Z"}}) {
    // The first atom of a Z-matrix has no coordinate to give; an atom of
    // every other kind gives its three.
    const bool zmatrix = std::string_view(c.letter) == "Z";
    const Parsed p = parse_lines(std::string("molecule 2 \"a name longer than twenty\" ") + c.word +
                                 "\n" + (zmatrix ? "A1 Xx\n" : "A1 Xx 0 0 0\n") +
                                 "A2 Yy 1 2 3 1 0 0 4.5\n");
    ASSERT_FALSE(p.error) << c.word << ": " << p.message;
    const mc::Rigid_Molecule_Type& m = p.molecule;
    EXPECT_EQ(m.coord_type, c.letter);
    // Names are cut to 20 characters: the t that begins "twenty" is the twentieth.
    EXPECT_EQ(m.mol_name, "a name longer than t");
    // Without the extended header there is no placement: the rotation and thermal letters stay
    // empty and the orientation matrix is all zeros, not the identity.
    EXPECT_FALSE(m.in_crystal);
    EXPECT_FALSE(m.has_orient_matrix);
    EXPECT_TRUE(m.rotation_kind.empty());
    EXPECT_TRUE(m.thermal_kind.empty());
    EXPECT_EQ(m.orient_matrix, mc::Mat3<float>{});
    // Coordinates only (or none, for a Z-matrix's first atom): every other
    // default; seven numbers: B from the seventh.
    EXPECT_EQ(m.atom_coord[0], (mc::Vec3<float>{0, 0, 0}));
    EXPECT_EQ(m.atom_biso[0], 0.5f);
    EXPECT_EQ(m.atom_occ[0], 1.0f);
    EXPECT_EQ(m.atom_coord[1], (mc::Vec3<float>{1, 2, 3}));
    EXPECT_EQ(m.atom_biso[1], 4.5f);
    EXPECT_EQ(m.atom_occ[1], 1.0f);
    EXPECT_EQ(m.atom_conn[0], (mc::Vec3<int>{0, 0, 0}));
    EXPECT_EQ(m.atom_conn[1], (mc::Vec3<int>{1, 0, 0}));
    EXPECT_TRUE(m.has_connectivity);
    EXPECT_EQ(p.i_start, 3);
  }
}

// An atom line cut before its coordinates, a label and a species alone, is
// no atom at 0, 0, 0: refused naming the atom, in both readers; a Z-matrix
// atom gives as many coordinates as it has reference atoms before it.
TEST(MoleculeReaders, AnAtomLineCutBeforeItsCoordinatesIsRefused) {
  // Each block goes through both readers, which must agree on success and on the exact message.
  struct Case {
    std::string block;
    std::string message;  // "" for a block that reads
  };
  const std::string refused = "Error reading the atoms in the molecule: m, atom ";
  // In kinds C, F and S every atom takes three coordinates. In a Z-matrix the k-th atom takes k -
  // 1 of them, up to three: A none, B a distance, C a distance and an angle, so "C C 1.5" holds 1
  // of 2. Zeros that are written out count as coordinates, which is why the last block reads.
  const Case cases[] = {
      {"MOLE 2 m C\nA C 1 2 3\nB C\n", refused + "B: it holds 0 of the 3 coordinates it takes"},
      {"MOLE 1 m F\nA C\n", refused + "A: it holds 0 of the 3 coordinates it takes"},
      {"MOLE 1 m S\nA C  ! a comment\n", refused + "A: it holds 0 of the 3 coordinates it takes"},
      {"MOLE 2 m C\nA C 1 2 3\nB C 1 2\n", refused + "B: it holds 2 of the 3 coordinates it takes"},
      {"MOLE 2 m Z\nA C\nB C\n", refused + "B: it holds 0 of the 1 coordinate it takes"},
      {"MOLE 3 m Z\nA C\nB C 1.5\nC C 1.5\n", refused + "C: it holds 1 of the 2 coordinates it takes"},
      {"MOLE 3 m Z\nA C\nB C 1.5\nC C 1.5 109.5 0 2 1\n", ""},
      {"MOLE 1 m Z\nA\n", refused + "A: its line holds no species after the label"},
      {"MOLE 2 m C\nA C 1 2 3\nB\n", refused + "B: its line holds no species after the label"},
      {"MOLE 1 m C\nA C 0 0 0\n", ""},
  };
  for (const Case& c : cases) {
    const Parsed p = parse_lines(c.block);
    EXPECT_EQ(p.error, !c.message.empty()) << c.block << p.message;
    if (!c.message.empty()) {
      // Trimmed so that blank padding at the ends does not decide the comparison.
      EXPECT_EQ(std::string(tlvr::text::trimmed(p.message)), c.message) << c.block;
    }
    fio::Unit_Redirect in(test_unit, c.block);
    mc::Rigid_Molecule_Type m;
    mc::Parse_Molecule_File(test_unit, m);
    EXPECT_EQ(mc::mol_error, !c.message.empty()) << c.block << mc::mol_error_message;
    if (!c.message.empty()) {
      EXPECT_EQ(std::string(tlvr::text::trimmed(mc::mol_error_message)), c.message) << c.block;
    }
  }
}

TEST(MoleculeReaders, PartialConnectivityAndBlankAtomLines) {
  // Numbers 4 to m give the reference atoms, completed with zeros.
  Parsed p = parse_lines("MOLE 3 m cart\nA C 1 2 3 0\n! skipped\nB C 1 2 3 1 0\nC C 1 2 3 2\n");
  ASSERT_FALSE(p.error) << p.message;
  EXPECT_EQ(p.molecule.atom_label[1], "B");
  EXPECT_EQ(p.molecule.atom_conn[1], (mc::Vec3<int>{1, 0, 0}));
  EXPECT_EQ(p.i_start, 5);
  // The third atom lacks N2: not a Z-matrix, so reading goes on without connectivity.
  EXPECT_FALSE(p.molecule.has_connectivity);

  // A blank line stands where an atom is expected: no atom at defaults is
  // made of it (the block would lose its last atom), the block is refused.
  p = parse_lines("MOLE 3 m cart\nA C 1 2 3 0\n! skipped\n\nB C 1 2 3 1 0\nC C 1 2 3 2 1\n");
  EXPECT_TRUE(p.error);
  EXPECT_EQ(std::string(tlvr::text::trimmed(p.message)),
            "Error reading the atoms in the molecule: m, atom 2: a blank line stands where the atom is expected");

  // No reference numbers are given, yet the molecule counts as connected: the one atom that atom 2
  // could refer to is atom 1.
  p = parse_lines("MOLE 2 m cart\nA C 1 2 3\nB C 1 2 3\n");
  EXPECT_TRUE(p.molecule.has_connectivity);
}

TEST(MoleculeReaders, AngleKindsAndTensorWords) {
  struct Case {
    const char* angle_word;
    const char* tensor_word;
    const char* rotation_kind;
    // Two lines for each tensor asked for, its values and then its codes, so TLS takes 6 and T-S
    // takes 4.
    int tensor_lines;  // lines after the placement codes
    bool t, l, s;
  };
  // The letters T, L and S count only in the first, second and third place of the word. In "TS"
  // the S stands where L belongs, so T alone is read; "-L" gives L alone, and "none" matches in no
  // place. The angle word "xyz" ends up as P.
  const Case cases[] = {
      {"euler", "tls", "E", 6, true, true, true},  {"Polar", "T-S", "P", 4, true, false, true},
      {"xyz", "TS", "P", 2, true, false, false},   {"E", "none", "E", 0, false, false, false},
      {"p", "-L", "P", 2, false, true, false},
  };
  // Each tensor has its own pair of numbers, odd for values and even for codes, so a line stored
  // in the wrong tensor or in the wrong half shows up in the checks below.
  const std::string t = "1 1 1 1 1 1\n2 2 2 2 2 2\n";
  const std::string l = "3 3 3 3 3 3\n4 4 4 4 4 4\n";
  const std::string s = "5 5 5 5 5 5 5 5 5\n6 6 6 6 6 6 6 6 6\n";
  for (const Case& c : cases) {
    std::string text = std::string("molex 1 m frac\n0 0 0 0 90 0 ") + c.angle_word + " " + c.tensor_word +
                       "\n0 0 0 0 0 0\n";
    // The tensor lines bear no label, so they must follow in the order T, L, S for the reader to
    // assign them.
    if (c.t) text += t;
    if (c.l) text += l;
    if (c.s) text += s;
    text += "A1 C 0 0 0\n";
    const Parsed p = parse_lines(text);
    ASSERT_FALSE(p.error) << c.tensor_word << ": " << p.message;
    EXPECT_EQ(p.molecule.rotation_kind, c.rotation_kind);
    EXPECT_EQ(p.i_start, 4 + c.tensor_lines);
    EXPECT_EQ(p.molecule.t_tensor[0], c.t ? 1.0f : 0.0f);
    EXPECT_EQ(p.molecule.l_tensor_mult[5], c.l ? 4.0f : 0.0f);
    EXPECT_EQ(p.molecule.s_tensor_mult[1][1], c.s ? 6.0f : 0.0f);
    mc::Mat3<float> expected{};
    mc::Euler_Rotation_Matrix(c.rotation_kind, 0, 90, 0, expected);
    EXPECT_EQ(p.molecule.orient_matrix, expected);
  }
}

TEST(MoleculeReaders, ZmatrixConnectivityAndTorsions) {
  const std::string head = "MOLE 4 zm Z\n";
  Parsed p = parse_lines(head + "A C\nB C 1.5\nC C 1.5 109.5 0 2 1\nD C 1.5 109.5 200 3 2 1\n");
  ASSERT_FALSE(p.error) << p.message;
  EXPECT_EQ(p.molecule.atom_conn[1], (mc::Vec3<int>{1, 0, 0}));  // atom 2 hangs on atom 1
  EXPECT_EQ(p.molecule.atom_coord[3][2], 200.0f);                // stored as read in memory
  EXPECT_TRUE(p.molecule.has_connectivity);

  struct Case {
    std::string atoms;
    int failing_line;
    const char* rest;
  };
  // Each case breaks one rule of the links: atom 1 may have none, atom 3 needs two, atom 4 needs
  // three, an atom may not refer to itself, and a reference may not be negative. The message
  // repeats the numbers of the atom line without label, species or a closing VARY.
  const Case bad[] = {
      {"A C 0 0 0 1\n", 2, "0 0 0 1"},
      {"A C\nB C 1.5\nC C 1.5 109.5 0 2\n", 4, "1.5 109.5 0 2"},
      {"A C\nB C 1.5\nC C 1.5 109.5 0 2 1\nD C 1.5 109.5 60 3 2 VARY\n", 5, "1.5 109.5 60 3 2"},
      {"A C\nB C 1.5 0 0 2\n", 3, "1.5 0 0 2"},
      {"A C\nB C 1.5\nC C 1.5 109.5 0 2 -1\n", 4, "1.5 109.5 0 2 -1"},
  };
  for (const Case& c : bad) {
    p = parse_lines(head + c.atoms);
    EXPECT_TRUE(p.error) << c.atoms;
    EXPECT_EQ(p.message, std::string("The Z-matrix connectivity is wrong:") + (*c.rest ? " " : "") + c.rest);
    EXPECT_EQ(p.i_start, c.failing_line);
  }
  // A blank line where atom 3 is expected is no atom at defaults.
  p = parse_lines(head + "A C\nB C 1.5\n\n");
  EXPECT_TRUE(p.error);
  EXPECT_EQ(std::string(tlvr::text::trimmed(p.message)),
            "Error reading the atoms in the molecule: zm, atom 3: a blank line stands where the atom is expected");
  EXPECT_EQ(p.i_start, 4);

  // The file reader brings torsions into -180..180, one turn each way.
  fio::Unit_Redirect in(test_unit, head + "A C\nB C 1.5\nC C 1.5 109.5 540 2 1\nD C 1.5 109.5 200 3 2 1\n");
  mc::Rigid_Molecule_Type m;
  mc::Parse_Molecule_File(test_unit, m);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  // The upper end belongs to the range: 540 - 360 = 180 is kept as it is, while 200 - 360 gives
  // -160. The in-memory reader above left the same 200 unchanged.
  EXPECT_EQ(m.atom_coord[2][2], 180.0f);
  EXPECT_EQ(m.atom_coord[3][2], -160.0f);
}

TEST(MoleculeReaders, FaultsNameTheirMessageAndLine) {
  struct Case {
    std::string text;
    std::string message;
    int i_start;  // where the reader stops
  };
  const std::string mx = "MOLEX 1 m C\n";
  const std::string place = "0 0 0 0 0 0 E TLS\n0 0 0 0 0 0\n";
  const std::string six = "1 1 1 1 1 1\n";
  const std::string nine = "1 1 1 1 1 1 1 1 1\n";
  // Faulty content stops the reader on its own line, missing content one past the last line: mx
  // alone stops at 2, and a VARY without its codes line at 3. Counts are exact, so nine numbers
  // where six belong are refused like five, and an atom line takes at most eight. A ! starts a
  // comment even inside quotes, which is why the header with "a ! b" loses its coordinate type.
  const Case cases[] = {
      {"no block here\n", "Not found Molecule", 2},
      {"MOLE 1 m\n", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!", 1},
      {"MOLE 1 \"a ! b\" C\n", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!", 1},
      {"MOLE 0 m C\n", "Error reading the number of atoms in a molecule: MOLE 0 m C", 1},
      {"  mole two m C  ! comment\n", "Error reading the number of atoms in a molecule: mole two m C", 1},
      {"MOLE 1.5 m C\n", "Error reading the number of atoms in a molecule: MOLE 1.5 m C", 1},
      {"MOLE 2 m Xyz\n", "Coordinates Type for Molecule Unknown!", 1},
      {mx, "Error reading Molecule information!", 2},
      {mx + "0 0 0 0 0 E TLS\n", "Error reading the position and angles of the molecule: m", 2},
      {mx + "0 0 a 0 0 0 E TLS\n", "Error reading the position and angles of the molecule: m", 2},
      {mx + "0 0 0 0 0 0 E TLS\n", "Error reading Molecule information!", 3},
      {mx + "0 0 0 0 0 0 E TLS\n0 0 0 0 0\n", "Error reading the position and angles of the molecule: m", 3},
      {mx + place + "1 1 1 1 1\n", "Error reading the tensor T of the molecule: m", 4},
      {mx + place + six + nine, "Error reading the codes of tensor T of the molecule: m", 5},
      {mx + place + six + six, "Error reading Molecule information!", 6},
      {mx + place + six + six + "1\n", "Error reading the tensor L of the molecule: m", 6},
      {mx + place + six + six + six + "x\n", "Error reading the codes of the tensor L of the molecule: m", 7},
      {mx + place + six + six + six + six + six, "Error reading the tensor S of the molecule: m", 8},
      {mx + place + six + six + six + six + nine + six,
       "Error reading the code of tensor S of the molecule: m", 9},
      {"MOLE 2 m C\nA C 0 0 0\n", "Error reading Molecule information!", 3},
      {"MOLE 1 m C\nA C Vary\n", "Error reading Molecule information (II)!", 2},
      {"MOLE 1 m C\nA C 1 2 3 4 5 6 7 8 9\n", "Error reading the atoms in the molecule: m", 2},
      {"MOLE 1 m C\nA C 1 2 3 VARY\n", "Error reading the refinement codes of atoms in the molecule: m", 3},
      {"MOLE 1 m C\nA C 1 2 3 VARY\n1 1 1 1\n",
       "Error reading the refinement codes of atoms in the molecule: m", 3},
  };
  for (const Case& c : cases) {
    const Parsed p = parse_lines(c.text);
    EXPECT_TRUE(p.error) << c.text;
    EXPECT_EQ(p.message, c.message) << c.text;
    EXPECT_EQ(p.i_start, c.i_start) << c.text;
  }
  // Before the count is known the record stays empty; after it the name is
  // there, and atoms only as their lines are read: nothing is allocated from
  // the count itself.
  Parsed p = parse_lines("MOLE 0 m C\n");
  // Equality with a fresh record also proves that the name planted by parse_lines was erased.
  EXPECT_EQ(p.molecule, mc::Rigid_Molecule_Type{});
  p = parse_lines("MOLE 2 water Xyz\n");
  // The coordinate type is refused after the name is stored but before any atom is read, so the
  // count stays 0 although the header says 2.
  EXPECT_EQ(p.molecule.n_atoms, 0);
  EXPECT_TRUE(p.molecule.atom_label.empty());
  EXPECT_EQ(p.molecule.mol_name, "water");
  EXPECT_TRUE(p.molecule.coord_type.empty());
  p = parse_lines("MOLE 3 water C\nO O 0 0 0\nH H 0.9 0 0\n");
  EXPECT_EQ(p.message, "Error reading Molecule information!");
  // n_atoms follows the atoms actually read, 2 of the 3 announced, and so agrees with the length
  // of the atom arrays even after a failure.
  EXPECT_EQ(p.molecule.n_atoms, 2);
  EXPECT_EQ(p.molecule.atom_label, (std::vector<std::string>{"O", "H"}));
}

// The line of every fault, and the values an atom line could be misread
// with: a word that is no number, or a value beyond the finite numbers.
TEST(MoleculeReaders, FaultsNameTheLineAndTheField) {
  struct Case {
    std::string text;
    std::string message;
    long long line;
  };
  const Case cases[] = {
      {"title\nMOLE 2 m C\nA C 0 0 0\nB C abc 0 0\n",
       "Error reading the atoms in the molecule: m, atom B: abc is not a number", 4},
      {"MOLE 1 m C\nA C 0 0 1e999\n", "Error reading the atoms in the molecule: m, atom A: a value is not finite", 2},
      {"MOLE 1 m C\nA C 0 0 0 0 0 0 0.5 nan\n",
       "Error reading the atoms in the molecule: m, atom A: nan is not a number", 2},
      {"MOLEX 1 m C\n0 0 0 0 0 1e99 E ---\n0 0 0 0 0 0\n",
       "Error reading the position and angles of the molecule: m", 2},
      {"MOLE 2 m C\nA C 0 0 0\n", "Error reading Molecule information!", 3},
      {"x\ny\n", "Not found Molecule", 3},
      {"MOLE 2 m Q\n", "Coordinates Type for Molecule Unknown!", 1},
  };
  for (const Case& c : cases) {
    const Parsed p = parse_lines(c.text);
    EXPECT_TRUE(p.error) << c.text;
    EXPECT_EQ(p.message, c.message) << c.text;
    EXPECT_EQ(mc::mol_error_line, c.line) << c.text;
  }
  // The file reader counts the lines of the file, wherever it started.
  fio::connect_unit_to_string(test_unit, "a\nb\nMOLE 1 m C\nA C 0 0 0\nMOLE 1 n C\nB C 1 x 0\n");
  mc::Rigid_Molecule_Type m;
  mc::Parse_Molecule_File(test_unit, m);
  EXPECT_FALSE(mc::mol_error) << mc::mol_error_message;
  mc::Parse_Molecule_File(test_unit, m);
  EXPECT_EQ(mc::mol_error_message, "Error reading the atoms in the molecule: n, atom B: x is not a number");
  EXPECT_EQ(mc::mol_error_line, 6);
  mc::Parse_Molecule_File(test_unit, m);
  EXPECT_EQ(mc::mol_error_message, "Molecule not found in file!");
  EXPECT_EQ(mc::mol_error_line, 7) << "one past the last line: the file ended";
  // The unit was connected by hand, not through a Unit_Redirect, so it has to be closed before
  // another test uses the number.
  fio::close_unit(test_unit);
  mc::Init_Err_Molec();
  EXPECT_EQ(mc::mol_error_line, 0);
}

// A count far beyond what the input holds costs only the lines there are.
TEST(MoleculeReaders, AHugeAtomCountAllocatesOnlyTheAtomsRead) {
  // One extended and one plain header, the second with the largest 32-bit int, so that arithmetic
  // on the count is put to the test as well.
  for (const std::string head : {"MOLEX 99999999 big C\n0 0 0 0 0 0 P ---\n0 0 0 0 0 0\n", "MOLE 2147483647 big Z\n"}) {
    const Parsed p = parse_lines(head + "A C 0 0 0\nB C 1.5 0 0 1 0 0\n");
    EXPECT_EQ(p.message, "Error reading Molecule information!") << head;
    EXPECT_EQ(p.molecule.n_atoms, 2) << head;
    // Capacity is checked because a reserve from the announced count would not show in the size.
    // The margin up to 16 leaves room for the normal growth of a vector holding two labels.
    EXPECT_LE(p.molecule.atom_label.capacity(), 16u) << head;
    fio::connect_unit_to_string(test_unit, head + "A C 0 0 0\n");
    mc::Rigid_Molecule_Type m;
    mc::Parse_Molecule_File(test_unit, m);
    EXPECT_EQ(mc::mol_error_message, "Error reading Molecule information!") << head;
    EXPECT_EQ(m.n_atoms, 1);
    fio::close_unit(test_unit);
  }
}

TEST(MoleculeReaders, TruncatedAndGarbledBlocksFailCleanly) {
  const std::vector<std::string> lines = split_lines(extended_block);
  // Every block cut short before its last atom line fails within the bound.
  for (int end = 1; end < 16; ++end) {
    int i_start = 1;
    mc::Rigid_Molecule_Type m;
    mc::Parse_Molecule_Lines(lines, i_start, end, m);
    EXPECT_TRUE(mc::mol_error) << end;
    EXPECT_LE(i_start, end + 1);
  }
  // An end beyond the array reads no line that is not there.
  int i_start = 1;
  mc::Rigid_Molecule_Type m;
  mc::Parse_Molecule_Lines(std::span(lines).first(10), i_start, 100, m);
  EXPECT_EQ(mc::mol_error_message, "Error reading Molecule information!");
  EXPECT_EQ(i_start, 11);
  // Garbled lines: unbalanced quotes, tabs, overlong lines and words.
  const std::string garbled[] = {
      "MOLE 2 \"open quote C\nA C\nB C\n",
      "MOLE\t2 m C\nA C\nB C\n",
      "MOLEX 1 m C\n\"0 0 0 0 0 0 E TLS\n",
      "MOLE 1 m C\n" + std::string(400, 'x') + " 1 2 3\n",
      "MOLE 1 m C\nA C 1e40 -- 1.2.3 9999999999999 VARY\n1 1 1\n",
  };
  for (const std::string& text : garbled) {
    const Parsed p = parse_lines(text);
    // Whether a garbled block reads or fails is left open; what must hold is that a success leaves
    // the count equal to the number of labels and that the stop line is a valid line number.
    if (!p.error) {
      EXPECT_EQ(p.molecule.n_atoms, static_cast<int>(p.molecule.atom_label.size()));
    }
    EXPECT_GE(p.i_start, 1);
  }
}

TEST(MoleculeReaders, SuccessiveBlocksAndTheEndOfTheLines) {
  const std::string text = "MOLE 1 first C\nA C 1 2 3 VARY\n1 1 1\n! between\nMOLE 1 second F\nB O 0 0 0\n";
  const std::vector<std::string> lines = split_lines(text);
  int i_start = 1;
  mc::Rigid_Molecule_Type m;
  mc::Parse_Molecule_Lines(lines, i_start, 6, m);
  EXPECT_EQ(m.mol_name, "first");
  EXPECT_EQ(i_start, 3);  // the codes line of the last atom
  ++i_start;
  mc::Parse_Molecule_Lines(lines, i_start, 6, m);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(m.mol_name, "second");
  EXPECT_EQ(i_start, 6);

  // A start beyond the bound reads nothing: i_start stays 7, and the record, which still held the
  // second molecule, is emptied.
  i_start = 7;
  mc::Parse_Molecule_Lines(lines, i_start, 6, m);
  EXPECT_EQ(mc::mol_error_message, "Not found Molecule");
  EXPECT_EQ(i_start, 7);
  EXPECT_EQ(m.n_atoms, 0);

  // The file reader goes on from where it stopped and reports the end.
  fio::Unit_Redirect in(test_unit, text);
  mc::Parse_Molecule_File(test_unit, m);
  EXPECT_EQ(m.atom_coord_mult[0], (mc::Vec3<float>{1, 1, 1}));
  mc::Parse_Molecule_File(test_unit, m);
  EXPECT_EQ(m.mol_name, "second");
  EXPECT_EQ(m.coord_type, "F");
  mc::Parse_Molecule_File(test_unit, m);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(mc::mol_error_message, "Molecule not found in file!");
}

TEST(MoleculeReaders, FileReaderOwnMessagesAndLineWidth) {
  {
    // The braces end this redirection before the same unit number is redirected again below.
    fio::Unit_Redirect in(test_unit, "MOLE 1 m\n");
    mc::Rigid_Molecule_Type m;
    mc::Parse_Molecule_File(test_unit, m);
    EXPECT_EQ(mc::mol_error_message,
              "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!");
  }
  // The file reader cuts a record to 150 characters before left-adjusting
  // it; the in-memory reader after.
  const std::string atom = std::string(144, ' ') + "A C 1 2 3 4 5";
  const std::string text = "MOLE 1 m C\n" + atom + "\n";
  fio::Unit_Redirect in(test_unit, text);
  mc::Rigid_Molecule_Type m;
  mc::Parse_Molecule_File(test_unit, m);
  // The line cut at column 150 holds one coordinate of three: refused, not
  // read as (1, 0, 0).
  ASSERT_TRUE(mc::mol_error);
  EXPECT_EQ(std::string(tlvr::text::trimmed(mc::mol_error_message)),
            "Error reading the atoms in the molecule: m, atom A: it holds 1 of the 3 coordinates it takes");
  const Parsed p = parse_lines(text);
  EXPECT_EQ(p.molecule.atom_coord[0], (mc::Vec3<float>{1, 2, 3}));
  // The fourth and fifth numbers are references, completed with a zero. In a Cartesian block they
  // are stored as given, even though atoms 4 and 5 do not exist here.
  EXPECT_EQ(p.molecule.atom_conn[0], (mc::Vec3<int>{4, 5, 0}));
}

// ---- Free atoms ----------------------------------------------------------------

TEST(FreeAtomReader, AtomsDefaultsAndCodes) {
  // Free atoms have no reference numbers: B and occupancy follow the coordinates directly, and a
  // sixth number such as 9.9 is ignored. Labels are cut to six characters and symbols to two. With
  // fewer than three numbers, as for O1, no coordinate is taken.
  const std::string text =
      "Title\n"
      "  atoms  4   ! free atoms follow\n"
      "Carbon12 CA+2 0.1 0.2 0.3 1.5 0.5 9.9\n"
      "O1 O 0.1 0.2\n"
      "N1 N 0.5 0.5 0.5 2.0 vary\n"
      "! comment before the codes\n"
      "1 1 0\n"
      "H1 H 0.1 0.2 0.3 VARY\n"
      "1 0 0 1 1\n"
      "after\n";
  fio::Unit_Redirect in(test_unit, text);
  // One element more than the four atoms announced, to see that the reader leaves the rest of the
  // array alone.
  std::vector<tlvr::atom_lists::Structure_Atom_Type> atoms(5);
  for (auto& a : atoms) tlvr::atom_lists::Clear_Structure_Atom(a);
  atoms[2].biso_mult = 7.0f;  // left as the caller set it
  int n = -1;
  mc::Parse_Free_Atoms(test_unit, atoms, n);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  EXPECT_EQ(n, 4);
  EXPECT_EQ(atoms[0].label, "Carbon");
  EXPECT_EQ(atoms[0].chem_symbol, "CA");
  EXPECT_EQ(atoms[0].x, (tlvr::atom_lists::Vec3f{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(atoms[0].biso, 1.5f);
  EXPECT_EQ(atoms[0].occ, 0.5f);
  EXPECT_EQ(atoms[1].x, (tlvr::atom_lists::Vec3f{0, 0, 0}));
  EXPECT_EQ(atoms[1].biso, 0.0f);
  EXPECT_EQ(atoms[1].occ, 1.0f);
  EXPECT_EQ(atoms[2].biso, 2.0f);
  EXPECT_EQ(atoms[2].occ, 1.0f);
  EXPECT_EQ(atoms[2].x_mult, (tlvr::atom_lists::Vec3f{1, 1, 0}));
  EXPECT_EQ(atoms[2].biso_mult, 7.0f);
  EXPECT_EQ(atoms[3].x_mult, (tlvr::atom_lists::Vec3f{1, 0, 0}));
  EXPECT_EQ(atoms[3].biso_mult, 1.0f);
  EXPECT_EQ(atoms[3].occ_mult, 1.0f);
  EXPECT_EQ(atoms[4].label, "");
  std::string next;
  // Reading ends with the codes line of the last atom, so the next record is the line right after
  // it.
  EXPECT_EQ(fio::read_record(test_unit, next), 0);
  EXPECT_EQ(next, "after");
}

TEST(FreeAtomReader, CountsAndFaults) {
  struct Case {
    std::string text;
    std::string message;  // empty: no fault
    int n;
    int atoms_read;
  };
  // Zero and negative counts are no fault and come back as given. Unlike the molecule reader, a
  // comment line in place of an atom is taken as one, so "ATOM 5" ends with three entries filled
  // while n keeps the announced 5. A count above the array size is refused before any atom is
  // stored, and a codes line holds at most five numbers.
  const Case cases[] = {
      {"ATOM 0\n", "", 0, 0},
      {"ATOM -2\n", "", -2, 0},
      {"nothing\n", "Atoms Information not found in file!", 0, 0},
      {"ATOM\n", "Number of Free atoms not found in file!", 0, 0},
      {"ATOM 2 3\n", "Number of Free atoms not found in file!", 0, 0},
      {"ATOM 5\nA C 0 0 0\n! comment read as an atom\nB C 0 0 0\n", "Free atoms Information was incomplete", 5, 3},
      {"ATOM 1\nA C 0 0 0 VARY\n", "Error reading the refinement codes of free atoms", 1, 1},
      {"ATOM 1\nA C 0 0 0 VARY\n1 1 1 1 1 1\n", "Error reading the refinement codes of free atoms", 1, 1},
      {"ATOM 9\n", "Number of Free atoms larger than the space given for them!", 9, 0},
  };
  for (const Case& c : cases) {
    fio::Unit_Redirect in(test_unit, c.text);
    std::vector<tlvr::atom_lists::Structure_Atom_Type> atoms(5);
    // The odd starting value makes sure that n is set in the failing cases too.
    int n = 99;
    mc::Parse_Free_Atoms(test_unit, atoms, n);
    EXPECT_EQ(mc::mol_error, !c.message.empty()) << c.text;
    EXPECT_EQ(mc::mol_error_message, c.message) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
    // Exactly the first atoms_read entries may have a label. An atom whose codes line is missing
    // or wrong is already stored, so it counts.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(atoms[static_cast<std::size_t>(i)].label.empty(), i >= c.atoms_read) << c.text;
  }
}
