// Control-file phase reader: the phase asked for and the lines it needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;

TEST(ControlFile, PhaseNumberAndMissingLinesAreErrors) {
  File_Lines_Type f;
  file_to_lines(data_dir + "/sf_p21c.pcr", f);
  struct Case {
    int phase;
    std::string drop;  // a line holding this text is removed
    std::string message;
  };
  const std::vector<Case> cases = {
      {2, "", " => Phase 2 is not in this PCR file (it holds 1)"},
      {1, "<--Space", " => Problems reading Space group on PCR file"},
      {1, "#Cell Info", " => Problems reading Cell Parameters on PCR file"},
      {1, "Data for PHASE", " Locating Phases failed in this PCR. Please, check it!"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const auto& l : f.line)
      if (c.drop.empty() || l.find(c.drop) == std::string::npos) lines.push_back(l);
    Cell_Type cell;
    Group_Symmetry_Type group;
    Structure_Atom_List_Type atoms;
    init_err_structure_files();
    read_structure_pcr(lines, static_cast<int>(lines.size()), cell, group, atoms, std::nullopt, c.phase);
    EXPECT_TRUE(structure_error) << c.message;
    EXPECT_EQ(structure_error_message, c.message);
    EXPECT_EQ(atoms.natoms, 0);
  }
}

}  // namespace
