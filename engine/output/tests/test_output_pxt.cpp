// Scene files of the structure viewer: the exact lines of a nuclear phase,
// the view, background and cell texts, the magnetic block of a phase in its
// own file and appended to its host (read back by a parser of the grammar),
// basis-function atoms, and the symbols of magnetic operators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_pxt_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {
namespace {

namespace fio = tlvr::fortran_io;
using namespace test_support;
using namespace structure_test;

const std::string header = "!   FILE for Pradex Studio: generated automatically by Pradex ";
const std::string box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
const std::string cubic_cell = "CELL     4.300000    4.300000    4.300000  90.0000  90.0000  90.0000  ";

class SceneFile : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;

  static std::vector<std::string> write(int phase, int offset, int selector) {
    fio::open_unit(60, "s.pxt", fio::Open_Mode::write, fio::File_Status::replace);
    Write_Pxt_File(phase, offset, 60, selector);
    fio::close_unit(60);
    return file_lines("s.pxt");
  }
};

// What the viewer reads of a scene file, by the grammar: the cell, the
// atoms outside the block, and inside it the vectors, operators, magnetic
// atoms and their Fourier components.
struct Scene {
  std::vector<float> cell;
  std::vector<std::string> atoms;     // label and type
  std::vector<std::string> k_lines, symm, msym;
  std::vector<std::string> matoms;    // label
  std::vector<std::vector<float>> skp;  // k, set, Re, Im, phase
  int blocks = 0;
};

Scene parse(const std::vector<std::string>& lines) {
  Scene s;
  bool in_block = false;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (line[0] == '{') {
      in_block = true;
      ++s.blocks;
      continue;
    }
    if (line[0] == '}') {
      in_block = false;
      continue;
    }
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "CELL") {
      float v = 0.0f;
      for (int k = 0; k < 6 && in >> v; ++k) s.cell.push_back(v);
    } else if (key == "ATOM" && !in_block) {
      std::string label, type;
      in >> label >> type;
      s.atoms.push_back(label + " " + type);
    } else if (in_block && key == "K") {
      s.k_lines.push_back(line);
    } else if (in_block && key == "SYMM") {
      s.symm.push_back(line.substr(5));
    } else if (in_block && key == "MSYM") {
      s.msym.push_back(line.substr(5));
    } else if (in_block && key == "MATOM") {
      std::string label;
      in >> label;
      s.matoms.push_back(label);
    } else if (in_block && key == "SKP") {
      std::vector<float> v(9);
      for (float& x : v) in >> x;
      s.skp.push_back(v);
    }
  }
  return s;
}

void nuclear_phase(std::string_view name) {
  Set_Phase(1, "F m -3 m", {4.3f, 4.3f, 4.3f, 90.0f, 90.0f, 90.0f}, 2);
  at1(Phase_Commands, 1).Phase_Name = std::string(name);
  Set_Atom(1, "Fe1", "FE", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, "# RADIUS 0.4 COLOR RED BOND Fe O 0 2.2 POLY Fe");
  Set_Atom(2, "O1", "O", 0.25f, 0.25f, 0.25f);
}

TEST_F(SceneFile, NuclearPhaseLines) {
  nuclear_phase("iron oxide");
  const std::vector<std::string> expected = {
      header,
      "!Title: iron oxide" + std::string(154, ' '),
      "SPACEG F m -3 m            ",
      cubic_cell + " DISPLAY MULTIPLE",
      box,
      "ATOM Fe1     FE      0.00000  0.00000  0.00000   RADIUS 0.4 COLOR  1.00 0.00 0.00 1.00",
      "ATOM O1      O       0.25000  0.25000  0.25000  ",
      "BOND Fe O 0 2.2 POLY Fe",
      "POLY Fe",
  };
  EXPECT_EQ(write(1, 0, 0), expected);
}

// The numbers of the lines as a free-format reader takes them: the words
// from `from` on, as many as asked.
std::vector<float> numbers_of(const std::string& line, std::size_t from, std::size_t count) {
  std::istringstream in(line);
  std::string word;
  for (std::size_t k = 0; k < from; ++k) in >> word;
  std::vector<float> v;
  float x = 0.0f;
  while (v.size() < count && in >> x) v.push_back(x);
  return v;
}

// Values wider than their fixed fields, or negative ones that would run into
// the field before them, read back as themselves.
TEST_F(SceneFile, NumbersTooWideForTheirFieldsReadBack) {
  Set_Phase(1, "P 1", {4.3f, 4.3f, 99999999.0f, 90.0f, 90.0f, 90.0f}, 1);
  Set_Atom(1, "Fe1", "FE", 0.5f, -12.5f, -99999.0f);
  const std::vector<std::string> lines = write(1, 0, 0);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], "CELL     4.300000    4.300000       1e+08  90.0000  90.0000  90.0000   DISPLAY MULTIPLE")
      << "the float nearest to 99999999 is 1e8";
  EXPECT_EQ(numbers_of(lines[3], 1, 6), (std::vector<float>{4.3f, 4.3f, 99999999.0f, 90.0f, 90.0f, 90.0f}));
  EXPECT_EQ(numbers_of(lines[5], 3, 3), (std::vector<float>{0.5f, -12.5f, -99999.0f})) << lines[5];

  struct Case {
    std::string line;
    std::size_t from;
    std::vector<float> values;
  };
  const Case cases[] = {
      {scene::K_Line(0.5f, 0.5f, -99999.0f), 1, {0.5f, 0.5f, -99999.0f}},
      {scene::Matom_Line("Mn1", "MN", {-10.25f, 0.5f, 1.0e6f}, ""), 3, {-10.25f, 0.5f, 1.0e6f}},
      {scene::Skp_Line(1, 1, {-12.0f, 3.0f, -10.5f}, {0.0f, -100.0f, 0.0f}, -1000.0f, "", false), 1,
       {1.0f, 1.0f, -12.0f, 3.0f, -10.5f, 0.0f, -100.0f, 0.0f, -1000.0f}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers_of(c.line, c.from, c.values.size()), c.values) << c.line;
  EXPECT_EQ(scene::K_Line(0.5f, 0.5f, 0.0f), "K     0.50000   0.50000   0.00000") << "fields that fit stay as they were";
}

TEST_F(SceneFile, ViewBackgroundAndCellTexts) {
  struct Case {
    std::string name, cell_info;
    std::vector<std::string> after_title;  // the lines after SPACEG, before the atoms
  };
  const std::vector<Case> cases = {
      {"plain", "", {cubic_cell + " DISPLAY MULTIPLE", box}},
      {"x VIEW 1 0 0 BKG white", "", {cubic_cell + " DISPLAY MULTIPLE", box, "VIEW 1 0 0", "BKG  white"}},
      {"x VIEW 1 0 0 BKG WHITE", "", {cubic_cell + " DISPLAY MULTIPLE", box, "VIEW 1 0 0", "BKG  1.00 1.00 1.00 1.00"}},
      {"x SVIEW 1 1 0", "", {cubic_cell + " DISPLAY MULTIPLE", box, "SVIEW 1 1 0"}},
      {"x bkg gold", "", {cubic_cell + " DISPLAY MULTIPLE", box, "BKG  1.00 0.84 0.00 1.00"}},
      {"x", "# NODISPLAY", {cubic_cell + " NODISPLAY", box}},
      {"x", "# BOX -1 2 -1 2 -1 2", {cubic_cell + " ", "BOX -1 2 -1 2 -1 2"}},
  };
  for (const Case& c : cases) {
    nuclear_phase(c.name);
    at1(Phase_Flags, 1).Nat = 0;  // the file ends after these lines
    at1(Phase_Blocks, 1).Cell_Info = c.cell_info;
    const std::vector<std::string> lines = write(1, 0, 0);
    ASSERT_GE(lines.size(), 3u) << c.name;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.after_title) << c.name << c.cell_info;
  }
}

// A magnetic phase of type 1 with one propagation vector, user operators
// given by half of a centrosymmetric group, and two atoms on one site that
// carry the components of vectors 1 and 2.
void magnetic_phase(int ph, int first_atom) {
  Set_Phase(ph, "P -1", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 3);
  Phase_Flags_Type& f = at1(Phase_Flags, ph);
  f.Jbt = 1;
  f.Nvk = 1;
  at1(Phase_Blocks, ph).K_Vector = {{0.5f, 0.0f, 0.0f}};
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, ph);
  s.Sym_Text = {"SYMM x,y,z", "MSYM u,v,w,0.0", "SYMM -x,-y,z", "MSYM -u,-v,w,0.0"};
  s.Cen = 2;
  at1(Phase_Commands, ph).Phase_Name = "magnetic";
  Atom_Parameters_Type& a = Atom_Parameters;
  for (int k = 0; k < 3; ++k) {
    const int i = first_atom + k;
    Set_Atom(i, k == 2 ? "Mn2" : "Mn1", "MMN2", k == 2 ? 0.5f : 0.1f, 0.2f, 0.3f, 0.5f, 1.0f,
             k == 0 ? "# COLOR BLUE" : "");
    at1(a.Mag, i) = 1;
    at1(a.Vek, i) = k == 1 ? 2 : k == 0 ? 1 : 0;
    a.Atom_Value(i, 6) = 1.0f + static_cast<float>(k);  // Rx
    a.Atom_Value(i, 11) = 0.5f;                          // Iz
  }
}

TEST_F(SceneFile, MagneticPhaseInItsOwnFile) {
  magnetic_phase(1, 1);
  const std::vector<std::string> lines = write(1, 0, -1);
  // Head and block lines as written.
  const std::vector<std::string> block(lines.begin() + 5, lines.end());
  const std::vector<std::string> expected = {
      " ",
      "{",
      "LATTICE P",
      "K     0.50000   0.00000   0.00000",
      "SYMM x,y,z",
      "MSYM u,v,w,0.0",
      "SYMM -x,-y,z",
      "MSYM -u,-v,w,0.0",
      "SYMM -x,-y,-z",
      "MSYM u,v,w,0.0",
      "SYMM x,y,-z",
      "MSYM -u,-v,w,0.0",
      "MATOM Mn1     MN      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
      "SKP           1  1  1.00000  0.00000  0.00000    0.00000  0.00000  0.50000    0.00000   COLOR  0.00 0.00 1.00 1.00",
      "SKP           2  1  2.00000  0.00000  0.00000    0.00000  0.00000  0.50000    0.00000  ",
      "MATOM Mn2     MN      0.50000  0.20000  0.30000  SCALE 1.0 GROUP ",
      "SKP           1  1  3.00000  0.00000  0.00000    0.00000  0.00000  0.50000    0.00000  ",
      "}",
  };
  EXPECT_EQ(block, expected);
  EXPECT_EQ(lines[0], header);
  EXPECT_EQ(parse(lines).atoms.size(), 0u);
}

TEST_F(SceneFile, MagneticBlockAppendedToItsHostReadsBack) {
  nuclear_phase("host magph2 ");
  magnetic_phase(2, 3);
  at1(Phase_Flags, 2).Nvk = 0;
  at1(Phase_Symmetry, 2).Sym_Text.clear();
  fio::open_unit(60, "s.pxt", fio::Open_Mode::write, fio::File_Status::replace);
  Write_Pxt_File(1, 0, 60, 0);
  Write_Pxt_File(2, 2, 60, 1);
  fio::close_unit(60);
  const Scene s = parse(file_lines("s.pxt"));
  EXPECT_EQ(s.cell, (std::vector<float>{4.3f, 4.3f, 4.3f, 90.0f, 90.0f, 90.0f}));
  EXPECT_EQ(s.atoms, (std::vector<std::string>{"Fe1 FE", "O1 O"}));
  EXPECT_EQ(s.blocks, 1);
  EXPECT_EQ(s.k_lines, (std::vector<std::string>{"K     0.00000   0.00000   0.00000"}));
  EXPECT_EQ(s.symm, (std::vector<std::string>{" x,y,z"}));
  EXPECT_EQ(s.msym, (std::vector<std::string>{" u,v,w,0.0"}));
  EXPECT_EQ(s.matoms, (std::vector<std::string>{"Mn1", "Mn2"}));
  ASSERT_EQ(s.skp.size(), 3u);
  EXPECT_EQ(s.skp[1], (std::vector<float>{2, 1, 2, 0, 0, 0, 0, 0.5f, 0}));
}

// The GENR lines of a scene, and the group the library builds from them as
// the viewer does.
std::vector<std::string> generator_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> g;
  for (const std::string& line : lines)
    if (line.rfind("GENR ", 0) == 0) g.push_back(line.substr(5));
  return g;
}

int generated_multiplicity(const std::vector<std::string>& generators) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup(" ", g, generators, static_cast<int>(generators.size()), "GEN");
  const bool failed = cs::symm_error;
  cs::init_err_symm();
  return failed ? 0 : g.Multiplicity;
}

TEST_F(SceneFile, TypeTenPhaseHasItsAtomsAndItsBlock) {
  Set_Phase(1, "C 2/m", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}, 2);
  at1(Phase_Flags, 1).Jbt = 10;
  at1(Phase_Flags, 1).Isy = -1;
  at1(Phase_Symmetry, 1).Sym_Text = {"SYMM x,y,z", "MSYM u,v,w,0.0"};
  Set_Atom(1, "O1", "O", 0.0f, 0.0f, 0.0f);
  Set_Atom(2, "Fe1", "MFE3", 0.25f, 0.25f, 0.0f);
  at1(Atom_Parameters.N_t, 2) = 1;
  const std::vector<std::string> lines = write(1, 0, -10);
  EXPECT_EQ(lines[2], "GENR x,y,z");
  EXPECT_EQ(lines[3], "GENR -x,-y,-z");
  EXPECT_EQ(lines[4], "GENR x+1/2,y+1/2,z");
  EXPECT_EQ(generated_multiplicity(generator_lines(lines)), 4) << "C -1 from the identity, the centre and C";
  const Scene s = parse(lines);
  EXPECT_EQ(s.atoms, (std::vector<std::string>{"O1 O", "Fe1 FE"}));
  EXPECT_EQ(s.matoms, (std::vector<std::string>{"Fe1"}));
  EXPECT_EQ(s.msym, (std::vector<std::string>{"u,v,w,0.0", "u,v,w,0.0"})) << "the magnetic operators in the block";
}

// The user's operators of a type-10 phase give the space group's
// generators and nothing else: the magnetic, displacement and basis lines
// after each operator stay out of the GENR lines (they act on moments, and
// a generator u,v,w,0.0 would leave the viewer with P 1), and a Shubnikov
// line gives its operator without its time inversion.
TEST_F(SceneFile, TypeTenGeneratorsAreTheSpaceGroupsOperators) {
  struct Case {
    const char* what;
    int isy, cen;
    std::vector<std::string> lines;
    std::vector<std::string> generators;
    int multiplicity;
  };
  const Case cases[] = {
      {"P -1 with both operators and their magnetic parts", -1, 1,
       {"SYMM x,y,z", "MSYM u,v,w,0.0", "SYMM -x,-y,-z", "MSYM u,v,w,0.0"}, {"x,y,z", "-x,-y,-z"}, 2},
      {"P -1 as half of its operators and the centre", -1, 2, {"SYMM x,y,z", "MSYM  u,v,w,0.0"},
       {"x,y,z", "-x,-y,-z"}, 2},
      {"two magnetic sets, a displacement line, lower case", -1, 1,
       {"symm x,y,z", "msym u,v,w,0.0", "MSYM -u,-v,-w,0.5", "SYMM -x,y,-z", "DSYM u,v,w,0.0", "MSYM -u,v,-w,0.0"},
       {"x,y,z", "-x,y,-z"}, 2},
      {"basis-function lines", -1, 1, {"SYMM x,y,z", "BASR 1 0 0", "BASI 0 0 0", "SYMM -x,-y,z", "BASR 0 1 0"},
       {"x,y,z", "-x,-y,z"}, 2},
      {"Shubnikov operators with their time inversion", 2, 1,
       {"SHUB x,y,z,+1", "SHUB -x,-y,-z,-1 ! the centre, primed"}, {"x,y,z", "-x,-y,-z"}, 2},
      {"Shubnikov operators with a magnetic word", 2, 1, {"SHUB x,y,z +1", "SHUB -x,-y,-z -u,-v,-w"},
       {"x,y,z", "-x,-y,-z"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set_Phase(1, "P -1", {5.0f, 6.0f, 7.0f, 80.0f, 100.0f, 95.0f}, 1);
    at1(Phase_Flags, 1).Jbt = 10;
    at1(Phase_Flags, 1).Isy = c.isy;
    at1(Phase_Symmetry, 1).Cen = c.cen;
    at1(Phase_Symmetry, 1).Sym_Text = c.lines;
    Set_Atom(1, "Mn1", "MMN2", 0.1f, 0.2f, 0.3f);
    at1(Atom_Parameters.N_t, 1) = 1;
    const std::vector<std::string> lines = write(1, 0, -10);
    const std::vector<std::string> genr = generator_lines(lines);
    EXPECT_EQ(genr, c.generators);
    EXPECT_EQ(generated_multiplicity(genr), c.multiplicity);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SPACEG", 0) == 0; }));
  }
}

TEST_F(SceneFile, BasisFunctionAtomsOverTheOperators) {
  Set_Phase(1, "P 2 2 2", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
  at1(Phase_Flags, 1).Jbt = 1;
  at1(Phase_Flags, 1).Isy = -2;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.MagMat = 1;
  s.N_Bas = 2;
  s.Basis_Kind = {0, 1};
  for (int j = 1; j <= 4; ++j) {
    Basis_Functions.Basis_Real(1, 1, j) = {1.0f, 0.0f, 0.0f};
    Basis_Functions.Basis_Real(2, 1, j) = {0.0f, static_cast<float>(j), 0.0f};
  }
  Set_Atom(1, "Fe1", "MFE3", 0.1f, 0.2f, 0.3f);
  at1(Atom_Parameters.Mag, 1) = 1;
  at1(Atom_Parameters.N_t, 1) = 1;
  Atom_Parameters.Atom_Value(1, 6) = 2.0f;  // C1 real
  Atom_Parameters.Atom_Value(1, 7) = 1.0f;  // C2 imaginary
  const Scene sc = parse(write(1, 0, -1));
  EXPECT_EQ(sc.matoms, (std::vector<std::string>{"Fe1_1", "Fe1_2", "Fe1_3", "Fe1_4"}));
  ASSERT_EQ(sc.skp.size(), 4u);
  // S = 2 (1,0,0) + i (0,j,0): real (2,0,0), imaginary (0,j,0).
  EXPECT_EQ(sc.skp[2], (std::vector<float>{1, 1, 2, 0, 0, 0, 3, 0, 0}));
}

TEST_F(SceneFile, ConicalPhaseTakesItsConeFromTheFirstAtom) {
  Set_Phase(1, "P 1", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, 2);
  at1(Phase_Flags, 1).Jbt = 5;
  at1(Phase_Flags, 1).Nvk = 3;  // only vector 1 is written
  at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.25f}, {0.1f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}};
  Atom_Parameters_Type& a = Atom_Parameters;
  for (int i = 1; i <= 2; ++i) {
    Set_Atom(i, i == 1 ? "Co1" : "Co2", "MCO2", 0.0f, 0.0f, i == 1 ? 0.0f : 0.5f);
    a.Atom_Value(i, 6) = 2.0f;   // moment
    a.Atom_Value(i, 7) = 30.0f;  // cone angle psi
    a.Atom_Value(i, 9) = i == 1 ? 0.0f : 45.0f;  // phi and theta of the cone axis: the first atom's
    a.Atom_Value(i, 10) = 0.0f;
  }
  // Irf 0 in the first pattern: the zero vector and two components per atom.
  const Scene s = parse(write(1, 0, -1));
  EXPECT_EQ(s.k_lines, (std::vector<std::string>{"K     0.00000   0.00000   0.00000", "K     0.00000   0.00000   0.25000"}));
  EXPECT_EQ(s.symm, (std::vector<std::string>{" x,y,z"}));
  ASSERT_EQ(s.skp.size(), 4u);
  // Axis along c: C = m cos psi along c, R and I = m sin psi along a and b
  // (components along the cell axes); the phase of atom 2 is k.r = 0.125.
  const float c = 2.0f * std::cos(30.0f * static_cast<float>(M_PI) / 180.0f);
  EXPECT_EQ(s.skp[0][0], 1.0f);
  EXPECT_NEAR(s.skp[0][4], c, 1e-4f);
  EXPECT_EQ(s.skp[3][0], 2.0f);
  EXPECT_NEAR(s.skp[3][2], 1.0f, 1e-4f);
  EXPECT_NEAR(s.skp[3][6], 1.0f, 1e-4f);
  EXPECT_NEAR(s.skp[3][8], 0.125f, 1e-5f);
}

TEST_F(SceneFile, TypeTenOperatorsWithTheirTimeReversal) {
  Set_Phase(1, "P 2/m", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}, 1);
  at1(Phase_Flags, 1).Jbt = 10;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.Time_Reversal[0] = 1;
  s.Time_Reversal[1] = -1;  // the twofold is primed
  s.Time_Reversal[2] = 1;   // the centre
  Set_Atom(1, "Fe1", "MFE3", 0.0f, 0.0f, 0.0f);
  at1(Atom_Parameters.N_t, 1) = 1;
  const Scene sc = parse(write(1, 0, -10));
  // The reduced set (1 and the twofold), then its centrosymmetric half.
  ASSERT_EQ(sc.msym.size(), 4u);
  ASSERT_EQ(sc.symm.size(), 4u);
  EXPECT_EQ(sc.msym[0], "u,v,w,0.0");
  EXPECT_EQ(sc.msym[1], "u,-v,w,0.0");
  EXPECT_EQ(sc.msym[2], "u,v,w,0.0");
  EXPECT_EQ(sc.msym[3], "u,-v,w,0.0");
}

TEST_F(SceneFile, MagneticDomainFiles) {
  Control_Code = "abc";
  Set_Phase(1, "P 1", {3.0f, 3.0f, 3.0f, 90.0f, 90.0f, 90.0f}, 1);
  magnetic_phase(2, 2);
  at1(Phase_Flags, 2).Nat = 2;
  at1(Phase_Symmetry, 2).Sym_Text.clear();
  Atom_Parameters_Type& a = Atom_Parameters;
  at1(a.Atom_Remark, 2) = "# ENVELOP 0.5 RED";
  at1(a.Vek, 3) = 0;
  at1(Phase_Commands, 2).Domain_Set = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = 3;
  set.Translated = true;  // domain 3 is a full operator, domain 2 a rotation alone
  set.Domain_Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  set.Domain_Rotation[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  set.Domain_Rotation[2] = {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  set.Domain_Translation[2] = {0.5f, 0.0f, 0.0f};
  Write_Pxt_Domains(2);
  const std::vector<std::string> second = file_lines("abc_ph2_dom2.pxt");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0], "!   FILE for Pradex Studio: Magnetic Domain # 2");
  const Scene s = parse(second);
  EXPECT_EQ(s.symm, (std::vector<std::string>{" x,y,z"}));
  ASSERT_EQ(s.skp.size(), 2u);
  EXPECT_EQ(s.skp[0], (std::vector<float>{1, 1, -1, 0, 0, 0, 0, 0.5f, 0}));
  EXPECT_EQ(s.skp[1], (std::vector<float>{1, 1, -2, 0, 0, 0, 0, 0.5f, 0}));  // Vek 0 written as 1
  // The envelope of the first atom rides on the second; its display text is blank.
  EXPECT_TRUE(has_line(second, "MATOM Mn1     MN     -0.10000 -0.20000  0.30000  SCALE 1.0 GROUP ENVELOP 0.5 RED"));
  const std::vector<std::string> third = file_lines("abc_ph2_dom3.pxt");
  EXPECT_TRUE(has_line(third, "MATOM Mn1     MN      0.60000 -0.20000  0.30000  SCALE 1.0 GROUP ENVELOP 0.5 RED"));
  EXPECT_TRUE(std::filesystem::exists("abc_ph2_dom1.pxt"));
  // A set of twins gives no file.
  std::filesystem::remove("abc_ph2_dom1.pxt");
  set.Twin = true;
  Write_Pxt_Domains(2);
  EXPECT_FALSE(std::filesystem::exists("abc_ph2_dom1.pxt"));
}

// Basis functions: the atoms expanded over the operators with the identity
// lines whatever symmetry lines the phase keeps; phase and domain numbers of
// two digits in the file name.
TEST_F(SceneFile, MagneticDomainFilesOfABasisFunctionPhase) {
  Control_Code = "abc";
  Run_Flags.Nph = 10;
  Set_Phase(10, "P -1", {3.0f, 4.0f, 5.0f, 90.0f, 90.0f, 90.0f}, 1);
  Phase_Flags_Type& f = at1(Phase_Flags, 10);
  f.Jbt = 1;
  f.Isy = -2;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 10);
  s.Sym_Text = {"SYMM x,y,z", "BASR 1 0 0"};
  s.Nsym = 2;  // the operators of the magnetic-symmetry block: 1 and -1
  s.MagMat = 1;
  s.N_Bas = 1;
  Basis_Functions.Basis_Real(1, 1, 1) = {1.0f, 0.0f, 0.0f};
  Basis_Functions.Basis_Real(1, 1, 2) = {-1.0f, 0.0f, 0.0f};
  Set_Atom(1, "Fe1", "MFE3", 0.1f, 0.2f, 0.3f);
  at1(Atom_Parameters.N_t, 1) = 1;
  at1(Atom_Parameters.Mag, 1) = 1;
  Atom_Parameters.Atom_Value(1, 6) = 2.0f;
  at1(Phase_Commands, 10).Domain_Set = 2;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 2);
  set.Domain_Count = 12;
  for (auto& r : set.Domain_Rotation) r = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  set.Domain_Rotation[11] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Write_Pxt_Domains(10);
  const std::vector<std::string> lines = file_lines("abc_ph10_dom12.pxt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "!   FILE for Pradex Studio: Magnetic Domain #12");
  EXPECT_TRUE(has_line(lines, "SYMM  x,y,z"));
  EXPECT_TRUE(has_line(lines, "MSYM  u,v,w,0.0"));
  EXPECT_FALSE(has_line(lines, "BASR 1 0 0"));
  EXPECT_TRUE(has_line(lines, "MATOM Fe1_1       FE      0.10000  0.20000  0.30000  SCALE 1.0 GROUP "));
  EXPECT_TRUE(has_line(lines, "MATOM Fe1_2       FE     -0.10000 -0.20000 -0.30000  SCALE 1.0 GROUP "));
  // The moment of each copy turned by the domain's rotation (x to y).
  const Scene sc = parse(lines);
  ASSERT_EQ(sc.skp.size(), 2u);
  EXPECT_EQ(sc.skp[0], (std::vector<float>{1, 1, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sc.skp[1], (std::vector<float>{1, 1, 0, -2, 0, 0, 0, 0, 0}));
}

TEST(MagneticOperatorSymbol, AxialVectorActionAndTheShubnikovSymbol) {
  struct Case {
    math_3d::Mat3<int> r;
    int sign;
    std::string text;
  };
  const math_3d::Mat3<int> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const math_3d::Mat3<int> inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const math_3d::Mat3<int> twofold_z = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const math_3d::Mat3<int> mirror_z = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const std::vector<Case> cases = {
      {identity, 1, "u,v,w"}, {inversion, 1, "u,v,w"}, {identity, -1, "-u,-v,-w"},
      {twofold_z, -1, "u,v,-w"}, {mirror_z, 1, "-u,-v,w"},
  };
  for (const Case& c : cases) {
    const std::string text = Magnetic_Operator_Symbol(c.r, c.sign);
    EXPECT_EQ(text.size(), 20u);
    EXPECT_EQ(text.substr(0, text.find(' ')), c.text);
    // The moment part of the operator's symbol for the same moment rotation.
    const int d = math_3d::determ_a_i(c.r) < 0 ? -c.sign : c.sign;
    math_3d::Mat3<int> m = c.r;
    for (auto& row : m)
      for (int& e : row) e *= d;
    const std::string shubnikov = cs::get_shubnikov_operator_symbol(c.r, m, {0.0f, 0.0f, 0.0f});
    const std::size_t semi = shubnikov.find(';');
    ASSERT_NE(semi, std::string::npos) << shubnikov;
    EXPECT_EQ(shubnikov.substr(semi + 1, shubnikov.find(')') - semi - 1), c.text) << shubnikov;
  }
}

}  // namespace
}  // namespace tlvr::engine
