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
      // Without any line that marks where the phase starts.
      {1, "PHASE\n!Nat\n<--Space", " Locating Phases failed in this PCR. Please, check it!"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const auto& l : f.line) {
      bool dropped = false;
      for (std::size_t at = 0; !c.drop.empty() && at != std::string::npos;) {
        const std::size_t end = c.drop.find('\n', at);
        const std::string part = c.drop.substr(at, end == std::string::npos ? std::string::npos : end - at);
        dropped = dropped || l.find(part) != std::string::npos;
        at = end == std::string::npos ? end : end + 1;
      }
      if (!dropped) lines.push_back(l);
    }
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

// A phase is found by the file's own layout as well as by the comment
// "Data for PHASE": without it, before the flag line or the space-group
// line; the structure read is the same.
TEST(ControlFile, PhasesFoundWithoutTheirDataForPhaseComment) {
  File_Lines_Type f;
  file_to_lines(data_dir + "/sf_p21c.pcr", f);
  const auto read = [](const std::vector<std::string>& lines) {
    structure_files_test::Structure s;
    init_err_structure_files();
    read_structure_pcr(lines, static_cast<int>(lines.size()), s.cell, s.group, s.atoms);
    return s;
  };
  const auto whole = read(f.line);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(whole.atoms.natoms, 3);
  for (const std::string drop : {"Data for PHASE", "!Nat"}) {
    std::vector<std::string> lines;
    for (const auto& l : f.line)
      if (l.find("Data for PHASE") == std::string::npos && l.find(drop) == std::string::npos) lines.push_back(l);
    const auto s = read(lines);
    ASSERT_FALSE(structure_error) << drop << ": " << structure_error_message;
    EXPECT_EQ(s.atoms, whole.atoms) << drop;
    EXPECT_EQ(s.group.Multiplicity, whole.group.Multiplicity) << drop;
    EXPECT_EQ(s.cell.Lengths, whole.cell.Lengths) << drop;
  }
}

}  // namespace
