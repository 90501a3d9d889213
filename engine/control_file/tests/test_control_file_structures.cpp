// The structure of every phase of a control file as the engine reads it,
// and the library's control-file phase reader against it over every
// control file of the checkout: one reading of a phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_one_based.h"
#include "tlvr_structure_files.h"

namespace tlvr::engine {
namespace {

namespace fs = std::filesystem;
namespace sf = tlvr::structure_files;

// The control files of the checkout (tests/data/ of this folder is four
// levels below its root); build trees are not the checkout's.
std::vector<fs::path> checkout_control_files() {
  const fs::path root = fs::weakly_canonical(fs::path(TLVR_TEST_DATA_DIR) / ".." / ".." / ".." / "..");
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() == ".pcr") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ControlFileStructures, RutileOfTheUsersGuide) {
  test_support::Engine_Test_State state;
  const fs::path rutile = fs::path(TLVR_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "docs" / "examples" / "rutile_pattern.pcr";
  std::vector<Control_File_Phase> phases;
  const fs::path before = fs::current_path();
  ASSERT_EQ(Read_Control_File_Phases(rutile.string(), phases), "");
  EXPECT_EQ(fs::current_path(), before);
  ASSERT_EQ(phases.size(), 1u);
  const Control_File_Phase& p = phases[0];
  EXPECT_EQ(p.name, "TiO2");
  EXPECT_FLOAT_EQ(p.cell.Lengths[0], 4.5937f);
  EXPECT_FLOAT_EQ(p.cell.Lengths[2], 2.9587f);
  EXPECT_EQ(p.group.Spg_Number, 136);
  ASSERT_EQ(p.atoms.natoms, 2);
  EXPECT_EQ(at1(p.atoms.atom, 1).label, "Ti");
  EXPECT_EQ(at1(p.atoms.atom, 2).chem_symbol, "O");
  EXPECT_FLOAT_EQ(at1(p.atoms.atom, 2).x[0], 0.3048f);
  EXPECT_FLOAT_EQ(at1(p.atoms.atom, 2).occ, 0.25f);
  EXPECT_EQ(at1(p.atoms.atom, 2).mult, 4);

  // A file that is not there, or no control file, is refused naming it.
  EXPECT_EQ(Read_Control_File_Phases("nowhere/none.pcr", phases).rfind("The control file nowhere/none.pcr", 0), 0u);
  EXPECT_TRUE(phases.empty());
}

// Every control file of the checkout the engine reads gives, phase by
// phase, the cell, the group and the atoms of the engine's reading through
// the library's reader too, or the library's refusal of a layout it leaves
// to the engine (magnetic atoms, a phase that lists its operators).
TEST(ControlFileStructures, TheLibraryReadsEveryPhaseAsTheEngine) {
  const std::vector<fs::path> files = checkout_control_files();
  ASSERT_GE(files.size(), 20u);
  int compared = 0, left_to_the_engine = 0;
  for (const fs::path& file : files) {
    test_support::Engine_Test_State state;
    std::vector<Control_File_Phase> phases;
    if (!Read_Control_File_Phases(file.string(), phases).empty()) continue;  // the engine does not run it
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const Control_File_Phase& e = phases[k];
      const std::string what = file.string() + " phase " + std::to_string(k + 1);
      crystal_metrics::Cell_Type cell;
      crystallographic_symmetry::Group_Symmetry_Type group;
      atom_lists::Structure_Atom_List_Type atoms;
      sf::read_structure_file(file.string(), cell, group, atoms, "pcr", static_cast<int>(k + 1));
      // A layout of atoms or symmetry the library's light reader leaves to
      // the engine is refused saying so, never read otherwise.
      if (sf::structure_error &&
          sf::structure_error_message.find("which only the engine's control-file reader reads") != std::string::npos) {
        ++left_to_the_engine;
        sf::init_err_structure_files();  // the module's state as the next test expects it
        continue;
      }
      ASSERT_FALSE(sf::structure_error) << what << ": " << sf::structure_error_message;
      ++compared;
      for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_FLOAT_EQ(cell.Lengths[j], e.cell.Lengths[j]) << what;
        EXPECT_FLOAT_EQ(cell.Angles[j], e.cell.Angles[j]) << what;
      }
      EXPECT_EQ(group.Multiplicity, e.group.Multiplicity) << what;
      EXPECT_TRUE(crystallographic_symmetry::spgr_equal(group, e.group)) << what;
      ASSERT_EQ(atoms.natoms, e.atoms.natoms) << what;
      for (int i = 1; i <= atoms.natoms; ++i) {
        const auto& a = at1(atoms.atom, i);
        const auto& b = at1(e.atoms.atom, i);
        EXPECT_EQ(a.label, b.label) << what;
        EXPECT_EQ(a.chem_symbol, b.chem_symbol) << what;
        for (std::size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(a.x[j], b.x[j]) << what << " " << a.label;
        EXPECT_FLOAT_EQ(a.biso, b.biso) << what << " " << a.label;
        EXPECT_FLOAT_EQ(a.occ, b.occ) << what << " " << a.label;
        EXPECT_EQ(a.mult, b.mult) << what << " " << a.label;
        ASSERT_EQ(a.thermal_kind, b.thermal_kind) << what << " " << a.label;
        if (a.thermal_kind == "aniso") {
          for (std::size_t j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(a.u[j], b.u[j]) << what << " " << a.label;
        }
      }
    }
  }
  EXPECT_GE(compared, 20);
  EXPECT_LE(left_to_the_engine, 2);
}

}  // namespace
}  // namespace tlvr::engine
