// QZF files written from structure records and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "space_groups.h"
#include "structure_files_tests.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::read_structure;
using structure_files_test::written_lines;
namespace cm = tlvr::crystal_metrics;

constexpr int unit = 77;

TEST(QzfWriter, AtomTableLayout) {
  Cell_Type cell;
  tlvr::crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  Structure_Atom_List_Type atoms;
  atoms.natoms = 2;
  atoms.atom.resize(2);
  atoms.atom[0].label = "O1";
  atoms.atom[0].chem_symbol = "O";
  atoms.atom[1].label = "Fe12";
  atoms.atom[1].chem_symbol = "Fe";
  atoms.atom[1].x = {0.5f, 0.25f, 0.125f};
  atoms.atom[1].occ = 1.0f;
  const auto lines = written_lines(unit, [&] { write_qzf_atom_lines(atoms, unit, cell); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 11), "!      Atom");
  EXPECT_EQ(lines[2].substr(0, 19), "Atom    Fe12  Fe   ");

  Structure_Atom_List_Type none;
  EXPECT_EQ(written_lines(unit, [&] { write_qzf_atom_lines(none, unit, cell); }),
            std::vector<std::string>{"!  No atoms ..."});
}

TEST(QzfWriter, WrittenFileReadsBackTheSameStructure) {
  auto [cell, group, atoms] = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // A B tensor is written as such and comes back as betas.
  Structure_Atom_Type extra = atoms.atom[2];
  extra.label = "Na2";
  extra.thermal_kind = "aniso";
  extra.aniso_kind = "b_ij";
  extra.u = {1.0f, 1.2f, 1.4f, 0.1f, 0.2f, 0.0f};
  atoms.atom.push_back(extra);
  atoms.natoms = 4;

  const auto lines = written_lines(unit, [&] { Write_QZF(unit, cell, group, atoms, "written back"); });

  Cell_Type cell2;
  Group_Symmetry_Type group2;
  Structure_Atom_List_Type atoms2;
  init_err_structure_files();
  read_structure_qzf(lines, static_cast<int>(lines.size()), cell2, group2, atoms2);
  ASSERT_FALSE(structure_error) << structure_error_message;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(cell2.Lengths[k], cell.Lengths[k]);
    EXPECT_FLOAT_EQ(cell2.Angles[k], cell.Angles[k]);
    EXPECT_NEAR(cell2.Lengths_Sig[k], cell.Lengths_Sig[k], 1e-7f);
  }
  EXPECT_EQ(group2.Spg_Number, 14);
  EXPECT_EQ(group2.Multiplicity, group.Multiplicity);
  ASSERT_EQ(atoms2.natoms, 4);
  const auto betas = tlvr::crystal_metrics::convert_b_betas(extra.u, cell);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& a = atoms.atom[i];
    const auto& b = atoms2.atom[i];
    EXPECT_EQ(b.label, a.label);
    EXPECT_EQ(b.chem_symbol, a.chem_symbol);
    EXPECT_EQ(b.mult, a.mult);
    EXPECT_NEAR(b.occ, a.occ, 1e-4f) << a.label;
    EXPECT_NEAR(b.biso, a.biso, std::max(1e-5f, a.biso_std)) << a.label;  // rounded to its su
    EXPECT_EQ(b.thermal_kind, a.thermal_kind) << a.label;
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(b.x[j], a.x[j], std::max(1e-5f, a.x_std[j])) << a.label;
    if (a.thermal_kind == "aniso") {
      EXPECT_EQ(b.aniso_kind, "beta");
      for (std::size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(b.u[j], i == 3 ? betas[j] : a.u[j], std::max(2e-6f, a.u_std[j])) << a.label << j;
    }
  }
}

// ---- Round trips: every structure written reads back -----------------------

namespace cs = tlvr::crystallographic_symmetry;

// Every operator of one group is one of the other, translations compared
// modulo whole cells.
bool same_operators(const Group_Symmetry_Type& a, const Group_Symmetry_Type& b) {
  if (a.Multiplicity != b.Multiplicity || a.Multiplicity <= 0) return false;
  for (int i = 0; i < a.Multiplicity; ++i) {
    bool found = false;
    for (int j = 0; j < b.Multiplicity && !found; ++j)
      found = cs::equiv_symop(a.SymOp[static_cast<std::size_t>(i)], b.SymOp[static_cast<std::size_t>(j)], "P");
    if (!found) return false;
  }
  return true;
}


// The structure as Write_QZF writes it and the QZF reader reads it back.
Structure_Atom_List_Type written_and_read(const Cell_Type& cell, const Group_Symmetry_Type& group,
                                         const Structure_Atom_List_Type& atoms, Cell_Type& cell2,
                                         Group_Symmetry_Type& group2, std::vector<std::string>& lines) {
  lines = written_lines(unit, [&] { Write_QZF(unit, cell, group, atoms, "round trip"); });
  Structure_Atom_List_Type atoms2;
  init_err_structure_files();
  read_structure_qzf(lines, static_cast<int>(lines.size()), cell2, group2, atoms2);
  return atoms2;
}

// Read back gives the same cell, group and atoms: labels whole,
// anisotropic values as betas, every value and its standard deviation to
// the last bit (none rounded to the digits of its deviation).
void expect_same_structure(const std::string& what, const Cell_Type& cell, const Group_Symmetry_Type& group,
                           const Structure_Atom_List_Type& atoms) {
  Cell_Type cell2;
  Group_Symmetry_Type group2;
  std::vector<std::string> lines;
  const Structure_Atom_List_Type atoms2 = written_and_read(cell, group, atoms, cell2, group2, lines);
  std::string file;
  for (const std::string& l : lines) file += l + "\n";
  ASSERT_FALSE(structure_error) << what << ": " << structure_error_message << "\n" << file;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(cell2.Lengths[k], cell.Lengths[k]) << what;
    EXPECT_EQ(cell2.Angles[k], cell.Angles[k]) << what;
    EXPECT_EQ(cell2.Lengths_Sig[k], cell.Lengths_Sig[k]) << what;
    EXPECT_EQ(cell2.Angles_Sig[k], cell.Angles_Sig[k]) << what;
  }
  EXPECT_TRUE(same_operators(group, group2)) << what << ": " << group.Multiplicity << " operators written, "
                                              << group2.Multiplicity << " read\n" << file;
  ASSERT_EQ(atoms2.natoms, atoms.natoms) << what << "\n" << file;
  for (int i = 0; i < atoms.natoms; ++i) {
    const Structure_Atom_Type& a = atoms.atom[static_cast<std::size_t>(i)];
    const Structure_Atom_Type& b = atoms2.atom[static_cast<std::size_t>(i)];
    const std::string at = what + " " + a.label;
    EXPECT_EQ(b.label, a.label) << at;
    EXPECT_EQ(b.chem_symbol, a.chem_symbol) << at;
    EXPECT_EQ(b.mult, a.mult) << at;
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(b.x[j], a.x[j]) << at;
      EXPECT_EQ(b.x_std[j], a.x_std[j]) << at;
    }
    EXPECT_EQ(b.biso, a.biso) << at;
    EXPECT_EQ(b.biso_std, a.biso_std) << at;
    EXPECT_EQ(b.occ, a.occ) << at;
    EXPECT_EQ(b.occ_std, a.occ_std) << at;
    // Moments and charges are written with the digits that give them back.
    EXPECT_EQ(b.moment, a.moment) << at;
    EXPECT_EQ(b.charge, a.charge) << at;
    EXPECT_EQ(b.thermal_kind, a.thermal_kind) << at;
    if (a.thermal_kind != "aniso") continue;
    EXPECT_EQ(b.aniso_kind, "beta") << at;
    const bool betas = a.aniso_kind == "beta";
    const auto u = betas ? a.u : cm::convert_u_betas(a.u, cell);
    const auto s = betas ? a.u_std : cm::convert_u_betas(a.u_std, cell);
    for (std::size_t j = 0; j < 6; ++j) {
      EXPECT_EQ(b.u[j], u[j]) << at << " " << j;
      EXPECT_EQ(b.u_std[j], s[j]) << at << " " << j;
    }
  }
}

// Every data block of every CIF of the library's fixtures reads back from
// the QZF file written of it, in whatever group it is given: by symbol, by
// Hall symbol, in a setting of origin 2 or on hexagonal axes, by operators
// alone on rhombohedral axes; labels with blanks and quotes; anisotropic
// atoms with standard deviations.
TEST(QzfWriter, EveryFixtureCifReadsBackFromItsQzfFile) {
  int compared = 0;
  bool compared_u = false;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir)) {
    if (entry.path().extension() != ".cif") continue;
    const std::string path = entry.path().string();
    std::array<std::string, 20> names;
    std::array<Phase_Line_Range, 20> ranges{};
    int blocks = 0;
    count_phases_in_cif(path, blocks, names, ranges);
    for (int b = 1; b <= std::max(blocks, 1); ++b) {
      Cell_Type cell;
      Group_Symmetry_Type group;
      Structure_Atom_List_Type atoms;
      init_err_structure_files();
      read_structure_file(path, cell, group, atoms, "cif", b);
      if (structure_error || atoms.natoms == 0) continue;  // a block of no structure: nothing to write
      expect_same_structure(entry.path().filename().string() + " block " + std::to_string(b), cell, group, atoms);
      ++compared;
      // The values of the CIF itself, through the betas of the QZF file.
      if (entry.path().filename() == "sf_i42d_aniso_deviations.cif") {
        Cell_Type cell2;
        Group_Symmetry_Type group2;
        std::vector<std::string> lines;
        const Structure_Atom_List_Type back = written_and_read(cell, group, atoms, cell2, group2, lines);
        ASSERT_EQ(back.natoms, 3);
        const auto u_cu = cm::convert_betas_u(back.atom[0].u, cell2);
        const auto su_cu = cm::convert_betas_u(back.atom[0].u_std, cell2);
        EXPECT_FLOAT_EQ(u_cu[0], 0.0124f);
        EXPECT_FLOAT_EQ(su_cu[0], 0.0010f);
        EXPECT_FLOAT_EQ(u_cu[2], 0.0145f);
        EXPECT_EQ(back.atom[2].x[0], 0.1991f);
        EXPECT_EQ(back.atom[2].x_std[0], 0.0049f);
        compared_u = true;
      }
    }
  }
  EXPECT_GE(compared, 15);
  EXPECT_TRUE(compared_u);
}

// The operators of the group moved to another origin: a setting that no
// symbol names.
std::vector<std::string> shifted_operators(const Group_Symmetry_Type& group, const cs::Vec3<float>& origin) {
  std::vector<std::string> ops;
  for (int k = 0; k < group.Multiplicity; ++k) {
    const auto& op = group.SymOp[static_cast<std::size_t>(k)];
    cs::Vec3<float> t{};
    for (std::size_t i = 0; i < 3; ++i) {
      float r = 0.0f;
      for (std::size_t j = 0; j < 3; ++j) r += static_cast<float>(op.Rotation[i][j]) * origin[j];
      t[i] = op.Translation[i] + r - origin[i];
    }
    ops.push_back(cs::get_symsymbi(op.Rotation, tlvr::math_general::modulo_lat(t)));
  }
  return ops;
}

// Structures that hold what the fixtures do not: a group given by its
// operators in a setting no symbol names (the written file would else say
// "Unknown"), betas with standard deviations that fill their fields and a
// negative value after them, values too wide for their fields, labels with
// a blank or a "#" and labels longer than the reader keeps.
TEST(QzfWriter, GroupsByOperatorsWideValuesAndLabelsWithBlanksReadBack) {
  auto [cell, group, atoms] = read_structure(data_dir + "/sf_p21c.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  Structure_Atom_Type base = atoms.atom[0];
  base.thermal_kind = "isotr";
  base.aniso_kind = "u_ij";

  std::vector<Structure_Atom_Type> extra;
  Structure_Atom_Type betas = base;
  betas.label = "W1";
  betas.chem_symbol = "W";
  betas.thermal_kind = "aniso";
  betas.aniso_kind = "beta";
  betas.u = {0.0003110f, -0.000030f, 0.0004567f, -0.0000123f, 0.0001234f, -0.0002345f};
  betas.u_std = {0.0000017f, 0.000002f, 0.0000013f, 0.0000011f, 0.0000019f, 0.0000021f};
  extra.push_back(betas);
  Structure_Atom_Type wide = base;
  wide.label = "Na 1";
  wide.chem_symbol = "Na";
  wide.x = {-1234.5679f, 0.1234567f, 1.2345678f};
  wide.x_std = {0.0001f, 0.0000003f, 0.0000013f};
  wide.biso = -0.52f;
  wide.biso_std = 0.03f;
  wide.occ = 0.1234568f;
  wide.occ_std = 0.0000002f;
  wide.moment = -12345.678f;
  wide.charge = 1.0e6f;
  extra.push_back(wide);
  Structure_Atom_Type hash = base;
  hash.label = "O #5";
  hash.chem_symbol = "O";
  hash.biso = 123456.789f;
  hash.biso_std = 0.001f;
  hash.moment = 1.2345f;  // once written 1.23
  hash.charge = -11.999998f;
  extra.push_back(hash);
  Structure_Atom_Type longer = base;
  longer.label = "O12345678901";
  longer.chem_symbol = "O";
  extra.push_back(longer);
  extra[1].mult = group.Multiplicity;  // moved to a general position
  atoms.atom.insert(atoms.atom.end(), extra.begin(), extra.end());
  atoms.natoms = static_cast<int>(atoms.atom.size());
  expect_same_structure("P 1 21/c 1 with wide values", cell, group, atoms);

  // The atoms written, one line each, whatever their values: the betas kept
  // apart, the wide values whole.
  Cell_Type cell2;
  Group_Symmetry_Type group2;
  std::vector<std::string> lines;
  written_and_read(cell, group, atoms, cell2, group2, lines);
  const auto w1 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" W1  W ") != std::string::npos; });
  ASSERT_NE(w1, lines.end());
  ASSERT_NE(w1 + 1, lines.end());
  EXPECT_EQ((w1 + 1)->rfind("Beta    0.0003110(17) -0.0000300(20)  0.0004567(13)", 0), 0u) << *(w1 + 1);

  // Every cut of the written file, also inside a quoted label, reads or
  // fails with a message, never more atoms than were written.
  for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
    std::vector<std::string> part(lines.begin(), lines.begin() + static_cast<long>(cut));
    if (cut > 0) part.back() = part.back().substr(0, part.back().size() / 2);
    Cell_Type c;
    Group_Symmetry_Type g;
    Structure_Atom_List_Type a;
    init_err_structure_files();
    read_structure_qzf(part, static_cast<int>(part.size()), c, g, a);
    if (structure_error) {
      EXPECT_FALSE(structure_error_message.empty());
    }
    EXPECT_LE(a.natoms, atoms.natoms) << cut;
    EXPECT_EQ(static_cast<std::size_t>(a.natoms), a.atom.size()) << cut;
  }

  // Groups of operators moved off the origins of their symbols, so that no
  // symbol names them; they are written by their operators.
  for (const char* symbol : {"P 42/m m c", "P 1 21/c 1", "F m -3 m", "R -3 m"}) {
    const Group_Symmetry_Type tabulated = tlvr::test_support::group_of(symbol);
    const std::vector<std::string> ops = shifted_operators(tabulated, {0.25f, 0.25f, 0.25f});
    // A cell the group allows: cubic for the cubic group.
    std::string text = "data_shifted\n_cell_length_a 5.1\n_cell_length_b 5.1\n_cell_length_c " +
                       std::string(symbol[0] == 'F' ? "5.1" : "7.3") + "\n_cell_angle_gamma " +
                       std::string(symbol[0] == 'R' ? "120" : "90") +
                       "\nloop_\n_space_group_symop_operation_xyz\n";
    for (const std::string& op : ops) text += "'" + op + "'\n";
    text += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
            "_atom_site_U_iso_or_equiv\nPd1 0.1 0.25 0.125 0.01\nO1 0.3 0.2 0.1 0.02\n";
    const auto s = structure_files_test::read_lines(structure_files_test::split_lines(text), "shifted.cif", "cif");
    ASSERT_FALSE(structure_error) << symbol << ": " << structure_error_message;
    ASSERT_EQ(s.group.Multiplicity, tabulated.Multiplicity) << symbol;
    expect_same_structure(std::string("shifted ") + symbol, s.cell, s.group, s.atoms);
    std::vector<std::string> written;
    written_and_read(s.cell, s.group, s.atoms, cell2, group2, written);
    EXPECT_EQ(std::count_if(written.begin(), written.end(), [](const std::string& l) { return l.starts_with("SYMM  "); }),
              tabulated.Multiplicity)
        << symbol;
    EXPECT_EQ(std::count_if(written.begin(), written.end(), [](const std::string& l) { return l.starts_with("Spgr"); }),
              0)
        << symbol;
  }
}

}  // namespace
