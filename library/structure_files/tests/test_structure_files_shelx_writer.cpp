// SHELX instruction files written from structure records and read back:
// every group, labels the format holds, occupancies and displacements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::read_structure;
using structure_files_test::Structure;

// The structure written as an instruction file (refinement mode) and read
// back by the SHELX reader.
Structure through_shelx(const Structure& s, const std::string& name) {
  const std::string file = ::testing::TempDir() + name + ".ins";
  write_shx_ins_file(file, 2, name, 0.71073f, 4, s.cell, s.group, s.atoms);
  EXPECT_FALSE(structure_error) << name << ": " << structure_error_message;
  return read_structure(file, "shx");
}

tlvr::crystal_metrics::Tensor6 u_of(const Structure_Atom_Type& a, const Cell_Type& cell) {
  return a.aniso_kind == "beta" ? tlvr::crystal_metrics::convert_betas_u(a.u, cell) : a.u;
}

// The same cell, group (the same operators), and atom for atom the labels
// the format holds, elements, positions, occupancies and displacements.
void expect_same_structure(const Structure& back, const Structure& s, const std::string& what) {
  ASSERT_FALSE(structure_error) << what << ": " << structure_error_message;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(back.cell.Lengths[k], s.cell.Lengths[k]) << what;
    EXPECT_FLOAT_EQ(back.cell.Angles[k], s.cell.Angles[k]) << what;
  }
  EXPECT_EQ(back.group.Multiplicity, s.group.Multiplicity) << what;
  EXPECT_TRUE(detail::holds_operators(back.group, s.group)) << what;
  EXPECT_TRUE(detail::holds_operators(s.group, back.group)) << what;
  const std::vector<std::string> labels =
      shx_atom_labels(std::span(s.atoms.atom).first(static_cast<std::size_t>(s.atoms.natoms)), nullptr);
  ASSERT_EQ(back.atoms.natoms, s.atoms.natoms) << what;
  for (int i = 0; i < s.atoms.natoms; ++i) {
    const Structure_Atom_Type& a = s.atoms.atom[static_cast<std::size_t>(i)];
    const Structure_Atom_Type& b = back.atoms.atom[static_cast<std::size_t>(i)];
    const std::string at = what + ", atom '" + a.label + "'";
    EXPECT_EQ(b.label, labels[static_cast<std::size_t>(i)]) << at;
    // A symbol made of a label that names no element (Ow of a water oxygen)
    // comes back as the element written, that of its first letter.
    const bool no_element = a.chem_symbol == "Ow" || a.chem_symbol == "Hw" || a.chem_symbol == "Dw";
    EXPECT_EQ(b.chem_symbol, no_element ? a.chem_symbol.substr(0, 1) : a.chem_symbol) << at;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(b.x[k], a.x[k]) << at;
    EXPECT_FLOAT_EQ(b.occ, a.occ) << at;
    ASSERT_EQ(b.thermal_kind, a.thermal_kind) << at;
    if (a.thermal_kind == "aniso") {
      const auto ua = u_of(a, s.cell), ub = u_of(b, back.cell);
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(ub[k], ua[k], 1e-6f * std::max(1e-3f, std::fabs(ua[k]))) << at;
    } else {
      EXPECT_NEAR(b.biso, a.biso, 1e-6f * std::max(1.0f, std::fabs(a.biso))) << at;
    }
  }
}

// Every structure fixture that reads goes through the writer and the
// reader unchanged.
TEST(ShelxWriter, EveryFixtureReadsBackTheSameStructure) {
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir)) {
    const std::string path = entry.path().string();
    const std::string ext = entry.path().extension().string();
    const std::string mode = ext == ".cif" ? "cif" : ext == ".res" ? "shx" : ext == ".qzf" ? "qzf" : "";
    if (mode.empty()) continue;
    for (int block = 1; block <= 4; ++block) {
      init_err_structure_files();
      const Structure s = read_structure(path, mode, block);
      if (structure_error || s.atoms.natoms == 0) break;
      const std::string what = entry.path().filename().string() + " block " + std::to_string(block);
      expect_same_structure(through_shelx(s, "fixture"), s, what);
      ++compared;
      if (mode != "cif") break;
    }
  }
  EXPECT_GE(compared, 20);
}

// Every group is written: with the inversion at the origin, off it (F d -3
// m in its first origin choice, which has no positive LATT), without one,
// each centring the LATT codes name and one they do not (the reverse
// rhombohedral setting, given by its operators).
TEST(ShelxWriter, EveryGroupIsWrittenAndReadBack) {
  struct Case {
    std::string symbol;
    std::vector<std::string> generators;  // when the symbol is empty
    std::string latt;
    std::array<float, 6> cell;  // one the group allows
  };
  constexpr std::array<float, 6> cubic = {5, 5, 5, 90, 90, 90}, tetragonal = {5, 5, 7, 90, 90, 90},
                                 hexagonal = {5, 5, 7, 90, 90, 120}, rhombohedral = {5, 5, 5, 70, 70, 70},
                                 orthorhombic = {5, 6, 7, 90, 90, 90}, b_unique = {5, 6, 7, 90, 100, 90},
                                 c_unique = {5, 6, 7, 90, 90, 100}, triclinic = {5, 6, 7, 80, 95, 100};
  const std::vector<Case> cases = {
      {"P -1", {}, "LATT 1", triclinic},           {"P 1", {}, "LATT -1", triclinic},
      {"P 21/c", {}, "LATT 1", b_unique},          {"F m -3 m", {}, "LATT 4", cubic},
      {"F d -3 m:1", {}, "LATT -4", cubic},        {"F d -3 m:2", {}, "LATT 4", cubic},
      {"I 41/a m d:1", {}, "LATT -2", tetragonal}, {"I 41/a m d:2", {}, "LATT 2", tetragonal},
      {"R -3 m", {}, "LATT 3", hexagonal},         {"R -3 m:R", {}, "LATT 1", rhombohedral},
      {"C 2/c", {}, "LATT 7", b_unique},           {"A b a 2", {}, "LATT -5", orthorhombic},
      {"P 63/m m c", {}, "LATT 1", hexagonal},     {"P 43 21 2", {}, "LATT -1", tetragonal},
      {"B 1 1 2/b", {}, "LATT 6", c_unique},
      {"", {"x+1/3,y+2/3,z+1/3", "-y,x-y,z", "-x,-y,-z"}, "LATT -1", hexagonal},
  };
  const Structure base = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  for (const Case& c : cases) {
    Structure s = base;
    tlvr::crystal_metrics::set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]},
                                            s.cell);
    std::string reason;
    ASSERT_TRUE(detail::try_group(c.symbol, s.group, c.generators, c.symbol.empty() ? "GEN" : "", reason))
        << c.symbol << ": " << reason;
    for (auto& a : s.atoms.atom) a.mult = detail::place_on_site(a, s.group);
    const std::vector<std::string> lines = shx_symmetry_lines(s.group);
    EXPECT_EQ(lines.front(), c.latt) << c.symbol;
    const Structure back = through_shelx(s, "group");
    ASSERT_FALSE(structure_error) << c.symbol << ": " << structure_error_message;
    EXPECT_EQ(back.group.Multiplicity, s.group.Multiplicity) << c.symbol;
    EXPECT_TRUE(detail::holds_operators(back.group, s.group)) << c.symbol;
  }
}

// Labels the format holds: four letters and digits opening with a letter,
// no instruction, none twice (case ignored); those changed are said.
TEST(ShelxWriter, LabelsTheFormatHoldsDistinctAndSaidWhenChanged) {
  struct Case {
    std::string label, symbol, written;
  };
  const std::vector<Case> cases = {
      {"O1", "O", "O1"},          {"Mo (1)", "Mo", "Mo1"},  {"Te2_1_445", "Te", "Te21"},
      {"Te2_1_455", "Te", "Te1"}, {"o1", "O", "O2"},        {"CELL", "C", "C1"},
      {"1Fe", "Fe", "Fe2"},       {"Fe1", "Fe", "Fe1"},     {"ABCDEFGHIJKLMNOPQRST_1", "C", "ABCD"},
      {"ABCDEFGHIJKLMNOPQRST_2", "C", "C2"},                {"O\" 2", "O", "O3"},
      {"", "", "X1"},             {"HKLF", "H", "H1"},
  };
  std::vector<Structure_Atom_Type> atoms(cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    atoms[k].label = cases[k].label;
    atoms[k].chem_symbol = cases[k].symbol;
  }
  std::vector<std::string> notes;
  init_err_structure_files();
  const std::vector<std::string> labels = shx_atom_labels(atoms, &notes);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(labels.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(labels[k], cases[k].written) << cases[k].label;
  // Each changed label is said once, in the notes.
  EXPECT_EQ(notes.size(), 11u);
  EXPECT_EQ(notes[0].rfind("The atom 'Mo (1)' is written as Mo1: a SHELX label holds at most four", 0), 0u) << notes[0];

  // Through a file: the notes and a REM line say so, and the labels read back.
  Structure s = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  s.atoms.atom[0].label = "Fe (1)";
  s.atoms.atom[1].label = "Fe(1)";
  const std::string file = ::testing::TempDir() + "sf_labels.ins";
  write_shx_ins_file(file, 2, "labels", 0.71073f, 2, s.cell, s.group, s.atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(structure_notes.size(), 2u);
  const auto lines = structure_files_test::file_lines(file);
  EXPECT_EQ(lines[1].rfind("REM The atom 'Fe (1)' is written as Fe1", 0), 0u) << lines[1];
  const Structure back = read_structure(file, "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(back.atoms.atom[0].label, "Fe1");
  EXPECT_EQ(back.atoms.atom[1].label, "O1");
}

// Fixed occupancies come back to the last bit: 0 (a vacant site, not ten
// full sites), -0.00002 (not 9.99998 read as a value), 1/12, tiny ones,
// and values up to the edge of the format; what the format cannot hold is
// refused before anything is written.
TEST(ShelxWriter, OccupanciesFixedToTheLastBitAndValuesBeyondTheFormatRefused) {
  for (const float p : {0.0f, -2e-5f, 1.0f / 12.0f, 0.5f, 1.0f, 1e-20f, -1e-20f, 4.999999f, -4.999999f,
                        1.0e-7f, 0.3333333f, 2.5e-3f, -0.5f, 3.0e-38f}) {
    const std::string t = detail::shelx_fixed_text(p);
    double q = 0.0, value = 0.0;
    int m = 0;
    ASSERT_EQ(detail::read_number(t, q), detail::Number_Reading::read) << t;
    ASSERT_TRUE(detail::shelx_decode(q, 1, std::vector<float>{1.0f}, value, m)) << t;
    EXPECT_EQ(static_cast<float>(value), p) << t;
  }
  EXPECT_EQ(detail::shelx_fixed_text(0.0f), "10");
  EXPECT_EQ(detail::shelx_fixed_text(0.5f), "10.5");
  EXPECT_EQ(detail::shelx_fixed_text(-2e-5f), "9.99998");

  Structure s = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  const std::string file = ::testing::TempDir() + "sf_refused.ins";
  for (const auto& [occ, biso] : std::vector<std::pair<float, float>>{{7.0f, 1.0f}, {1.0f, -50.0f}, {1.0f, 500.0f}}) {
    std::filesystem::remove(file);
    Structure bad = s;
    bad.atoms.atom[0].occ = occ;
    bad.atoms.atom[0].biso = biso;
    bad.atoms.atom[0].thermal_kind = "isotr";
    init_err_structure_files();
    write_shx_ins_file(file, 2, "refused", 0.71073f, 2, bad.cell, bad.group, bad.atoms);
    EXPECT_TRUE(structure_error) << occ << " " << biso;
    EXPECT_EQ(structure_error_message.rfind(" => The atom Fe1 cannot be written in a SHELX file", 0), 0u)
        << structure_error_message;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// SFAC names elements: a symbol made of a label that names none (OW of a
// water oxygen, DW, HW, WA) is written as the element of its first letter,
// and the notes and a REM line say so; a symbol of no element, or a
// structure of no atom (empty SFAC and UNIT lines), is refused before
// anything is written.
TEST(ShelxWriter, ScatteringTypesAreElementsAndAStructureOfNoAtomIsRefused) {
  struct Case {
    std::string symbol;   // the atom's chemical symbol
    std::string element;  // the SFAC type written, "" when refused
    bool said = false;    // the notes say the element is not the symbol's
  };
  const std::vector<Case> cases = {
      {"Ow", "O", true},   {"Dw", "D", true}, {"Hw", "H", true}, {"Wa", "W", true},
      {"Fe3+", "FE"},      {"O2-", "O"},      {"D", "D"},        {"Cf", "CF"},
      {"Bs", "B", true},  // the table's boron-11 is no element of SFAC
      {"Ze", ""},          {"Q", ""},         {"", ""},
  };
  const Structure s = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  const std::string file = ::testing::TempDir() + "sf_elements.ins";
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    Structure one = s;
    one.atoms.atom.resize(1);
    one.atoms.natoms = 1;
    one.atoms.atom[0].chem_symbol = c.symbol;
    init_err_structure_files();
    write_shx_ins_file(file, 2, "elements", 0.71073f, 2, one.cell, one.group, one.atoms);
    if (c.element.empty()) {
      EXPECT_TRUE(structure_error) << c.symbol;
      EXPECT_EQ(structure_error_message, " => The atom Fe1 cannot be written in a SHELX file: its chemical symbol '" +
                                             c.symbol + "' names no element (SFAC); nothing is written")
          << c.symbol;
      EXPECT_FALSE(std::filesystem::exists(file)) << c.symbol;
      continue;
    }
    ASSERT_FALSE(structure_error) << c.symbol << ": " << structure_error_message;
    const auto lines = structure_files_test::file_lines(file);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SFAC " + c.element), lines.end()) << c.symbol;
    EXPECT_EQ(lines[1].rfind("REM The atom 'Fe1' is written of the element " + c.element, 0) == 0, c.said)
        << lines[1];
    EXPECT_EQ(structure_notes.size(), c.said ? 1u : 0u) << c.symbol;
    const Structure back = read_structure(file, "shx");
    ASSERT_FALSE(structure_error) << structure_error_message;
    EXPECT_EQ(tlvr::string_utilities::u_case(back.atoms.atom[0].chem_symbol), c.element) << c.symbol;
  }

  Structure none = s;
  none.atoms = Structure_Atom_List_Type{};
  for (const int mode : {0, 1, 2}) {
    std::filesystem::remove(file);
    init_err_structure_files();
    write_shx_ins_file(file, mode, "no atoms", 0.71073f, 2, none.cell, none.group, none.atoms);
    EXPECT_TRUE(structure_error) << mode;
    EXPECT_EQ(structure_error_message.rfind(" => The structure has no atom: a SHELX file names the elements", 0), 0u)
        << structure_error_message;
    EXPECT_FALSE(std::filesystem::exists(file)) << mode;
  }
}

}  // namespace
