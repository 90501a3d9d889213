// Restraint-help file and CIF geometry loops: the loops read back by a small
// CIF tokenizer and their site codes rebuilt into the neighbours, duplicate
// distances, an unwritable restraint file and an empty search.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"

namespace geo = tlvr::geometry;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace al = tlvr::atom_lists;
namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
using geo::Vec3f;

namespace {

// The unit given to Unit_Redirect must be the one passed to the routine under test, otherwise the
// captured text stays empty.
constexpr int cif_unit = 75;
constexpr int restraint_unit = 76;

struct Structure {
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  al::Structure_Atom_List_Type atoms;
};

// Monoclinic cell with deviations on the lengths and on beta only, as the other two angles are
// fixed at 90 by symmetry. The second label is long on purpose: it shows whether the CIF loops cut
// names short.
Structure monoclinic() {
  Structure s;
  cm::set_crystal_cell({5.1f, 7.3f, 6.2f}, {90, 104.5f, 90}, s.cell, std::nullopt, Vec3f{0.001f, 0.002f, 0.001f},
                       Vec3f{0, 0.05f, 0});
  cs::set_spacegroup("P 1 21/c 1", s.group);
  al::Allocate_Atom_List(3, s.atoms);
  const char* labels[] = {"Fe1", "O1_long_label", "O2"};
  const Vec3f xs[] = {{0.11f, 0.23f, 0.37f}, {0.71f, 0.05f, 0.88f}, {0.0f, 0.5f, 0.5f}};
  for (std::size_t k = 0; k < 3; ++k) {
    s.atoms.atom[k].label = labels[k];
    s.atoms.atom[k].x = xs[k];
    s.atoms.atom[k].x_std = {0.0002f, 0.0003f, 0.0002f};
  }
  return s;
}

// A CIF loop as rows of tokens ('quoted' tokens kept whole).
struct Loop {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

// Works line by line as a small state machine. A line starting with loop_ opens a loop, the name
// lines after it fix the number of columns, and the values that follow are cut into rows of that
// width.
std::vector<Loop> cif_loops(const std::string& text) {
  std::vector<Loop> loops;
  std::istringstream in(text);
  Loop* current = nullptr;
  // Values wait here until a row is complete, so a row spread over several lines is put together
  // again.
  std::vector<std::string> pending;
  bool in_names = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("loop_", 0) == 0) {
      loops.emplace_back();
      // The pointer is taken again after each emplace_back because growing the vector can move the
      // loops already stored.
      current = &loops.back();
      in_names = true;
      continue;
    }
    std::istringstream words(line);
    std::string w;
    std::vector<std::string> tokens;
    while (words >> w) {
      // A word starting with # makes the rest of the line a comment.
      if (w[0] == '#') break;
      tokens.push_back(w);
    }
    if (tokens.empty()) {
      // A blank line ends a loop only once values have been read; between the names it is skipped.
      if (current != nullptr && !in_names) current = nullptr;
      continue;
    }
    if (current == nullptr) continue;
    if (in_names && tokens[0][0] == '_') {
      current->names.push_back(tokens[0]);
      continue;
    }
    in_names = false;
    // A name that comes after values belongs to a new single item, so the loop is over.
    if (tokens[0][0] == '_' || tokens[0][0] == '#') {
      current = nullptr;
      continue;
    }
    for (const auto& t : tokens) pending.push_back(t);
    // With five names and seven waiting values, one row is taken and two values stay for the next
    // line.
    while (pending.size() >= current->names.size()) {
      current->rows.emplace_back(pending.begin(), pending.begin() + static_cast<long>(current->names.size()));
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(current->names.size()));
    }
  }
  return loops;
}

// Drops the deviation: "2.8200(15)" gives 2.82. Without a parenthesis find returns npos, and
// substr then keeps the whole text.
float number_of(const std::string& value) { return std::stof(value.substr(0, value.find('('))); }

// Half a unit of the last digit printed: the rounding of a value(sigma) text.
float printed_rounding(const std::string& value) {
  // For "2.8200(15)" the number has six characters with the dot at index 1, which makes 6 - 1 - 1
  // = 4 decimals. The result is 0.00005 plus 0.00002 of slack for single precision.
  const std::string number = value.substr(0, value.find('('));
  const std::size_t dot = number.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
  return 0.5f * std::pow(10.0f, static_cast<float>(-decimals)) + 2e-5f;
}

TEST(GeometryRestraints, CifLoopsReadBackAndTheirSiteCodesGiveTheNeighbours) {
  const Structure s = monoclinic();
  std::string cif;
  {
    // The text is taken from the redirect inside this block, while the object that captures the
    // unit still exists.
    fio::Unit_Redirect out(cif_unit);
    geo::Distances_Angles_With_Sigmas(3.2f, 3.2f, s.cell, s.group, s.atoms, 0, std::nullopt, cif_unit);
    cif = out.output();
  }
  ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
  const std::vector<Loop> loops = cif_loops(cif);
  // The three loops are expected in a fixed order: symmetry operators, bonds, angles. The indices
  // used below rely on it.
  ASSERT_EQ(loops.size(), 3u) << cif;
  ASSERT_EQ(loops[0].names, (std::vector<std::string>{"_symmetry_equiv_pos_as_xyz"}));
  EXPECT_EQ(static_cast<int>(loops[0].rows.size()), s.group.Multiplicity);
  const Loop& bonds = loops[1];
  ASSERT_EQ(bonds.names.size(), 5u);
  EXPECT_EQ(bonds.names[2], "_geom_bond_distance");
  // Maps each label back to its 0-based atom, which works because the three labels differ.
  std::map<std::string, int> index;
  for (int k = 0; k < 3; ++k) index[s.atoms.atom[static_cast<std::size_t>(k)].label] = k;
  int total = 0;
  for (int i = 1; i <= 3; ++i) total += geo::Neighbour_Table.neighbour_count[static_cast<std::size_t>(i - 1)];
  // Each table slot gives its own row, so a contact between two atoms appears once from either
  // end.
  ASSERT_EQ(static_cast<int>(bonds.rows.size()), total);
  for (const auto& row : bonds.rows) {
    // Labels are the atom-site labels in full.
    ASSERT_TRUE(index.count(row[0]) && index.count(row[1])) << row[0] << " " << row[1];
    const std::string& code = row[3];
    // The code is an operator number, an underscore and three digits. "1_555" has five characters,
    // and each further digit of the operator number adds one: "12_565" has 5 + (2 - 1) = 6.
    ASSERT_EQ(code.size(), std::string("1_555").size() + (code.find('_') - 1)) << code;
    const int op = std::stoi(code.substr(0, code.find('_')));
    const std::string digits = code.substr(code.find('_') + 1);
    ASSERT_GE(op, 1);
    ASSERT_LE(op, s.group.Multiplicity);
    // The operator is applied first and the cell shift added afterwards; the other order would
    // give a different point whenever the operator rotates the shift.
    Vec3f x = cs::applyso(s.group.SymOp[static_cast<std::size_t>(op - 1)], s.atoms.atom[static_cast<std::size_t>(index[row[1]])].x);
    // A digit of 5 means no shift along that axis, so '6' - '5' = +1 and '4' - '5' = -1.
    for (int l = 0; l < 3; ++l) x[static_cast<std::size_t>(l)] += static_cast<float>(digits[static_cast<std::size_t>(l)] - '5');
    const float d = geo::Metric_Distance_Fract(s.atoms.atom[static_cast<std::size_t>(index[row[0]])].x, x, s.cell);
    // The distance from the rebuilt neighbour is exact while the one in the loop is rounded, so
    // the tolerance comes from the number of decimals printed.
    EXPECT_NEAR(d, number_of(row[2]), printed_rounding(row[2])) << row[0] << " " << row[1] << " " << code;
    // A value with its deviation is whole: its parenthesis is closed.
    if (row[2].find('(') != std::string::npos) {
      EXPECT_EQ(row[2].back(), ')') << row[2];
    }
  }
  const Loop& angles = loops[2];
  ASSERT_EQ(angles.names.size(), 7u);
  EXPECT_FALSE(angles.rows.empty());
  for (const auto& row : angles.rows) {
    EXPECT_TRUE(index.count(row[0]) && index.count(row[1]) && index.count(row[2]));
    EXPECT_GT(number_of(row[3]), 45.0f);
    if (row[3].find('(') != std::string::npos) {
      EXPECT_EQ(row[3].back(), ')') << row[3];
    }
  }
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// Rock salt has a single Na-Cl distance, seen from both atoms. The test checks that the restraint
// file merges the two views into one line.
TEST(GeometryRestraints, RestraintFileKeepsOneLinePerIndependentDistance) {
  const fs::path dir = fs::temp_directory_path() / "tlvr_geometry_restraints";
  fs::create_directories(dir);
  const fs::path file = dir / "rock_salt.tpcr";
  Structure s;
  cm::set_crystal_cell({5.64f, 5.64f, 5.64f}, {90, 90, 90}, s.cell, std::nullopt, Vec3f{0.001f, 0.001f, 0.001f},
                       Vec3f{0, 0, 0});
  cs::set_spacegroup("F m -3 m", s.group);
  al::Allocate_Atom_List(2, s.atoms);
  s.atoms.atom[0].label = "Na";
  s.atoms.atom[1].label = "Cl";
  s.atoms.atom[1].x = {0.5f, 0.5f, 0.5f};
  // Here the restraint unit is given and the CIF unit is nullopt, the reverse of the CIF tests;
  // the last argument names the file to write.
  geo::Distances_Angles_With_Sigmas(3.0f, 3.0f, s.cell, s.group, s.atoms, 0, restraint_unit, std::nullopt,
                                    file.string());
  ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
  // The file is read back below, so the unit has to be closed first for all its text to be on
  // disk.
  EXPECT_FALSE(fio::is_unit_open(restraint_unit));
  const std::string text = read_file(file);
  // A result of 0 from rfind with start position 0 means the text begins with this line.
  EXPECT_EQ(text.rfind(" FILE with lines for soft distance and angle constraints (restraints).\n", 0), 0u);
  EXPECT_NE(text.find("=> Help for possible angle restraints around atom Na                  \n"), std::string::npos);
  // Na-Cl and Cl-Na at one printed distance: one independent distance.
  EXPECT_NE(text.find("=> Total number of independent distances:     1\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("=> Total number of independent distance restraints:     1\n"), std::string::npos);
  // The distance is 5.64 / 2 = 2.82 and its deviation follows the cell length: 2.82 * 0.001 / 5.64
  // = 0.0005.
  EXPECT_NE(text.find("\nDFIX   2.82000  0.00050  Na  Cl"), std::string::npos);
  EXPECT_NE(text.find("\nAFIX "), std::string::npos);
  fs::remove_all(dir);
}

TEST(GeometryRestraints, UnwritableRestraintFileIsReportedAndTheSearchGoesOn) {
  const Structure s = monoclinic();
  // The parent directories do not exist, so opening the file for writing fails.
  const fs::path file = fs::temp_directory_path() / "tlvr_no_such_directory" / "x" / "r.tpcr";
  geo::Distances_Angles_With_Sigmas(3.2f, 3.2f, s.cell, s.group, s.atoms, 0, restraint_unit, std::nullopt,
                                    file.string());
  EXPECT_TRUE(geo::err_geometry);
  EXPECT_NE(geo::err_geometry_text.find("restraint file"), std::string::npos);
  // The failed file must not stop the search: the table is filled all the same.
  EXPECT_GT(geo::Neighbour_Table.neighbour_count[0], 0);
  EXPECT_FALSE(fio::is_unit_open(restraint_unit));
  // The error flag and its text are global, so they are cleared here to keep them out of later
  // tests.
  geo::init_err_geometry();
}

// The nearest images of the single atom are 10 away and the cutoff is 3, so the table stays empty.
// The space group name and its operators must still be written, without a bond loop.
TEST(GeometryRestraints, NoNeighboursGiveOnlyTheCifHeader) {
  Structure s;
  cm::set_crystal_cell({10, 10, 10}, {90, 90, 90}, s.cell);
  cs::set_spacegroup("P 1", s.group);
  al::Allocate_Atom_List(1, s.atoms);
  s.atoms.atom[0].label = "X";
  std::string cif;
  {
    fio::Unit_Redirect out(cif_unit);
    geo::Distances_Angles_With_Sigmas(3.0f, 3.0f, s.cell, s.group, s.atoms, 0, std::nullopt, cif_unit);
    cif = out.output();
  }
  EXPECT_EQ(cif.find("_geom_bond"), std::string::npos);
  EXPECT_NE(cif.find("_symmetry_space_group_name_H-M       'P 1'\n"), std::string::npos);
  EXPECT_NE(cif.find("'x,y,z'\n"), std::string::npos);
  EXPECT_EQ(geo::Neighbour_Table.neighbour_count[0], 0);
}

TEST(GeometryRestraints, ShiftsBeyondOneDigitGiveAnUnknownSiteCode) {
  Structure s;
  cm::set_crystal_cell({1, 1, 1}, {90, 90, 90}, s.cell);
  cs::set_spacegroup("P 1", s.group);
  al::Allocate_Atom_List(1, s.atoms);
  s.atoms.atom[0].label = "X";
  std::string cif;
  {
    fio::Unit_Redirect out(cif_unit);
    geo::Distances_Angles_With_Sigmas(5.2f, 0.0f, s.cell, s.group, s.atoms, 0, std::nullopt, cif_unit);
    cif = out.output();
  }
  ASSERT_FALSE(geo::err_geometry) << geo::err_geometry_text;
  const std::vector<Loop> loops = cif_loops(cif);
  // The angle cutoff is 0, so there is no angle loop and only the operators and the bonds remain.
  ASSERT_EQ(loops.size(), 2u);
  int unknown = 0;
  for (const auto& row : loops[1].rows) {
    const std::string& code = row[3];
    if (code == "?") {
      ++unknown;
      continue;
    }
    // Fortran-style output fills a field with asterisks when a number does not fit; none of that
    // may reach the code.
    EXPECT_EQ(code.find('*'), std::string::npos) << code;
    const std::string digits = code.substr(code.find('_') + 1);
    ASSERT_EQ(digits.size(), 3u) << code;
  }
  // Shift +5 along one axis only (the three points at 5 A), plus the other
  // points whose shifts reach +5.
  EXPECT_GE(unknown, 3);
  int expected_unknown = 0;
  for (int s1 = 1; s1 <= geo::Neighbour_Table.neighbour_count[0]; ++s1) {
    const Vec3f t = geo::neighbour_translation(s1, 1);
    // The limits lie between whole numbers, so rounding in the translation does not matter: +5 is
    // counted, while -5 is not because it still fits as the digit 0.
    if (t[0] > 4.5f || t[1] > 4.5f || t[2] > 4.5f || t[0] < -5.5f || t[1] < -5.5f || t[2] < -5.5f) ++expected_unknown;
  }
  EXPECT_EQ(unknown, expected_unknown);
}

}  // namespace
