// The phase blocks: the loop over the phases with the readers it calls in
// turn, the phase name and the commands block with its keywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// The later readers of a phase, each recording its call and reading what a
// small block of the tests holds for it: the flag line "Nat Jbt", one line
// per atom, one parameter line; the restraints read nothing.
class PhaseBlocks : public Control_File_Test {
 protected:
  PhaseBlocks() {
    Read_Phase_Blocks_Stand_In = nullptr;
    Read_Phase_Flag_Lines_Stand_In = [this](int n) {
      calls.push_back("flags " + std::to_string(n));
      int nat = 0, jbt = 0;
      if (!detail::Read_Data_Record("ii", nat, jbt)) return;
      at1(Phase_Flags, n).Nat = nat;
      at1(Phase_Flags, n).Jbt = jbt;
    };
    Read_Atom_Lines_Stand_In = [this](int n, int atoms) {
      calls.push_back("atoms " + std::to_string(n) + " " + std::to_string(atoms));
      std::string line;
      for (int k = 0; k < atoms; ++k) detail::Read_Text_Line(line);
    };
    Read_Phase_Parameters_Stand_In = [this](int n) {
      std::string line;
      detail::Read_Text_Line(line);
      calls.push_back("parameters " + std::to_string(n) + " " + line);
    };
    Read_Soft_Constraints_Stand_In = [this](int n) { calls.push_back("restraints " + std::to_string(n)); };
  }

  // Reads a single-pattern file whose phase blocks are the lines given.
  int read_phases(int nph, const std::vector<std::string>& blocks) {
    calls.clear();
    Single_File file;
    file.flags.Nph = nph;
    file.rest = blocks;
    append(file.rest, {"! Pattern to plot", "  5.0  60.0  1"});
    return read_control_file(file.lines());
  }

  std::vector<std::string> calls;
};

TEST_F(PhaseBlocks, EachPhaseReadsItsRecordsInTurn) {
  struct Case {
    std::string name;
    std::string flag_line;  // Nat Jbt
    int atom_lines;         // in the file
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"nuclear phase with atoms", "  2  0", 2, {"flags 1", "atoms 1 2", "parameters 1 P1", "restraints 1"}},
      {"variable-scale profile matching reads no atom", "  5  3", 0, {"flags 1", "parameters 1 P1", "restraints 1"}},
      {"fixed-scale profile matching without atoms", "  0 -2", 0, {"flags 1", "parameters 1 P1", "restraints 1"}},
      {"fixed-scale profile matching with atoms", "  2 -2", 2,
       {"flags 1", "atoms 1 2", "parameters 1 P1", "restraints 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> block = {"!-------", "! Data for PHASE number:   1", "!-------", "Iron phase",
                                      "!Nat Jbt", c.flag_line};
    for (int k = 1; k <= c.atom_lines; ++k) block.push_back("Fe" + std::to_string(k));
    block.push_back("P1");
    ASSERT_EQ(read_phases(1, block), 0) << error_lines()[0];
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(at1(Phase_Commands, 1).Phase_Name, "Iron phase");
    EXPECT_EQ(at1(Phase_Commands, 1).Command_Count, 0);
  }

  // Two phases follow one another.
  ASSERT_EQ(read_phases(2, {"First", "  1  0", "Fe1", "P1", "Second", "  0  3", "P2"}), 0) << error_lines()[0];
  EXPECT_EQ(calls, (std::vector<std::string>{"flags 1", "atoms 1 1", "parameters 1 P1", "restraints 1", "flags 2",
                                             "parameters 2 P2", "restraints 2"}));
  EXPECT_EQ(at1(Phase_Commands, 2).Phase_Name, "Second");
}

TEST_F(PhaseBlocks, CommandsBlockAndItsKeywords) {
  ASSERT_EQ(read_phases(1, {"Layered phase", "  commands", "CONTENT Fe 2  O 3", "! a comment is a command line",
                            "  layer_b 3 MAG_MERGE", "EFF_MOMENT", "SAVE_MAG_STRF", "vary xyz", "end of it", "  0  0",
                            "P1"}),
            0)
      << error_lines()[0];
  const Phase_Commands_Type& commands = at1(Phase_Commands, 1);
  EXPECT_EQ(commands.Command_Lines,
            (std::vector<std::string>{"CONTENT Fe 2  O 3", "! a comment is a command line", "  layer_b 3 MAG_MERGE",
                                      "EFF_MOMENT", "SAVE_MAG_STRF", "vary xyz"}));
  EXPECT_EQ(commands.Command_Count, 6);
  EXPECT_TRUE(commands.Content_Given);
  EXPECT_EQ(commands.Layer_Kind, 2);
  EXPECT_EQ(commands.Supercell_Order, 3);
  EXPECT_FALSE(commands.Mag_Merge);  // the first keyword of the line acts alone
  EXPECT_TRUE(commands.Eff_Moment);
  EXPECT_TRUE(commands.Save_Mag_Strf);
  EXPECT_EQ(Cell_Content.Species_Count, 2);
  EXPECT_EQ(Cell_Content.Species_Symbol[0], "Fe");
  EXPECT_EQ(Cell_Content.Species_Symbol[1], "O ");
  EXPECT_EQ(Cell_Content.Species_Z[0], 26);
  EXPECT_EQ(Cell_Content.Species_Z[1], 8);
  EXPECT_EQ(calls.front(), "flags 1");

  // The first zero number ends the species; "COMMANDS" is compared over eight
  // columns.
  ASSERT_EQ(read_phases(1, {"Oxide", "COMMANDSXY", "CONTENT Fe 2  O 0  Mn 1", "END COMMANDS", "  0  0", "P1"}), 0)
      << error_lines()[0];
  EXPECT_EQ(Cell_Content.Species_Count, 1);
  EXPECT_EQ(Cell_Content.Species_Z[0], 26);

  // A CONTENT line that cannot be read is passed over.
  ASSERT_EQ(read_phases(1, {"Oxide", "COMMANDS", "CONTENT Fe x", "END", "  0  0", "P1"}), 0) << error_lines()[0];
  EXPECT_FALSE(at1(Phase_Commands, 1).Content_Given);
  EXPECT_EQ(Cell_Content.Species_Count, 0);
  EXPECT_EQ(at1(Phase_Commands, 1).Command_Count, 1);
}

TEST_F(PhaseBlocks, BlockOfTwentyLinesAndTheErrorsOfNameAndBlock) {
  std::vector<std::string> twenty = {"Many", "COMMANDS"};
  for (int k = 1; k <= 20; ++k) twenty.push_back("FIX x_Fe" + std::to_string(k));
  twenty.push_back("END");
  append(twenty, {"  0  0", "P1"});
  ASSERT_EQ(read_phases(1, twenty), 0) << error_lines()[0];
  EXPECT_EQ(at1(Phase_Commands, 1).Command_Count, 20);

  struct Case {
    std::string name;
    int nph;
    std::vector<std::string> blocks;
    bool file_ends = false;  // nothing follows the blocks
    std::string error;
  };
  std::vector<std::string> too_many = twenty;
  too_many.insert(too_many.begin() + 2, "FIX B_Fe1");
  const std::vector<Case> cases = {
      {"21 command lines", 1, too_many, false, " Too many command lines for Phase:   1 # limited to:  20"},
      {"no second phase", 2, {"First", "  0  0", "P1", "! only comments"}, true,
       " Error reading the phase name in PCR file. Phase:   2"},
      {"nothing after the name", 1, {"Alone"}, true, " Error reading the command lines of Phase:   1"},
      {"block without its end", 1, {"Open", "COMMANDS", "VARY xyz"}, true,
       " Error reading the command lines of Phase:   1"},
      {"unreadable supercell order", 1, {"Layers", "COMMANDS", "LAYER_A three", "END", "  0  0", "P1"}, false,
       " Error reading the order of the supercell in layered structure. Phase:   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file_ends) {
      Single_File file;
      file.flags.Nph = c.nph;
      file.rest = c.blocks;
      EXPECT_EQ(read_control_file(file.lines()), 100);
    } else {
      EXPECT_EQ(read_phases(c.nph, c.blocks), 100);
    }
    ASSERT_FALSE(error_lines().empty());
    EXPECT_EQ(error_lines()[0], c.error);
  }
}

}  // namespace
