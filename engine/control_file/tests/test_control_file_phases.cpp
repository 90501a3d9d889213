// The phase blocks: the loop over the phases with the readers it calls in
// turn, the phase name and the commands block with its keywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// The flag line of a phase in the single-pattern layout with its atoms and
// type, and the space-group line P 1 after it.
std::vector<std::string> flags_and_group(int nat, int jbt) {
  // Both numbers go through (I4), which right-justifies them in four columns, so 2 and -2 take the
  // same width and the fields after Jbt stay where they are.
  return {"!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More",
          fio::fmt("(I4)", nat) + "   0   0  0.0  0.0  0.0" + fio::fmt("(I4)", jbt) + "   0   0   0   0  1.0   0   0   0",
          "P 1"};
}

// Stands in a block for the flag lines and space group of a phase of
// neither atoms nor restraints.
const std::string no_atom_flags = "<flag lines and space group>";

// The later readers of a phase, each recording its call and reading what a
// small block of the tests holds for it: one line per atom, one parameter
// line.
class PhaseBlocks : public Control_File_Test {
 protected:
  PhaseBlocks() {
    // With no override here the loop over the phases itself runs; the two readers replaced below
    // are the ones it calls for atoms and parameters.
    Read_Phase_Blocks_Override = nullptr;
    Read_Atom_Lines_Override = [this](int n, int atoms) {
      calls.push_back("atoms " + std::to_string(n) + " " + std::to_string(atoms));
      std::string line;
      for (int k = 0; k < atoms; ++k) detail::Read_Text_Line(line);
    };
    // The text of the line goes into the record, so "parameters 1 P1" also proves the reading
    // position: one line too many or too few consumed before this call would show a different
    // text.
    Read_Phase_Parameters_Override = [this](int n) {
      std::string line;
      detail::Read_Text_Line(line);
      calls.push_back("parameters " + std::to_string(n) + " " + line);
    };
  }

  // Reads a single-pattern file whose phase blocks are the lines given.
  int read_phases(int nph, const std::vector<std::string>& blocks) {
    // A test may read several files with one fixture, and the record must hold the calls of the
    // last reading alone.
    calls.clear();
    Single_File file;
    // The count has to agree with the phases written in blocks, except where a test wants the file
    // to run out of phases.
    file.flags.Nph = nph;
    file.rest = expanded(blocks);
    // The plot record closes the file, so lines still follow the last phase. Tests that need the
    // file to end inside or right after the blocks therefore build it themselves.
    append(file.rest, {"! Pattern to plot", "  5.0  60.0  1"});
    return read_control_file(file.lines());
  }

  // Replaces the marker by the three lines of flags_and_group(0, 0) and copies other lines
  // unchanged. The file thus has more lines than the list given, which matters when a line number
  // is worked out.
  static std::vector<std::string> expanded(const std::vector<std::string>& blocks) {
    std::vector<std::string> lines;
    for (const std::string& l : blocks) {
      if (l == no_atom_flags)
        append(lines, flags_and_group(0, 0));
      else
        lines.push_back(l);
    }
    return lines;
  }

  // Calls of the replaced readers in the order they were made, each with its phase number.
  std::vector<std::string> calls;
};

// Checks which readers are called for a given pair of Nat and Jbt, and that the next reader starts
// on the right line.
TEST_F(PhaseBlocks, EachPhaseReadsItsRecordsInTurn) {
  struct Case {
    std::string name;
    int nat, jbt;
    int atom_lines;  // in the file
    std::vector<std::string> calls;
  };
  // Jbt decides before Nat: with Jbt 3 an Nat of 5 still gives no atom call, and the file holds no
  // atom lines. With Jbt -2 the call depends on Nat, being made for 2 and left out for 0.
  const std::vector<Case> cases = {
      {"nuclear phase with atoms", 2, 0, 2, {"atoms 1 2", "parameters 1 P1"}},
      {"variable-scale profile matching reads no atom", 5, 3, 0, {"parameters 1 P1"}},
      {"fixed-scale profile matching without atoms", 0, -2, 0, {"parameters 1 P1"}},
      {"fixed-scale profile matching with atoms", 2, -2, 2, {"atoms 1 2", "parameters 1 P1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> block = {"!-------", "! Data for PHASE number:   1", "!-------", "Iron phase"};
    append(block, flags_and_group(c.nat, c.jbt));
    for (int k = 1; k <= c.atom_lines; ++k) block.push_back("Fe" + std::to_string(k));
    block.push_back("P1");
    // The streamed message is evaluated only when the assertion fails, so the first error line is
    // not indexed after a good reading.
    ASSERT_EQ(read_phases(1, block), 0) << error_lines()[0];
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(at1(Phase_Commands, 1).Phase_Name, "Iron phase");
    EXPECT_EQ(at1(Phase_Commands, 1).Command_Count, 0);
  }

  // Two phases follow one another.
  std::vector<std::string> two = {"First"};
  // Phase 1 has one atom and phase 2 is read with Jbt 3, so the expected record has a single atom
  // call. "P2" under phase 2 shows that the second block began at its own name.
  append(two, flags_and_group(1, 0));
  append(two, {"Fe1", "P1", "Second"});
  append(two, flags_and_group(0, 3));
  two.push_back("P2");
  ASSERT_EQ(read_phases(2, two), 0) << error_lines()[0];
  EXPECT_EQ(calls, (std::vector<std::string>{"atoms 1 1", "parameters 1 P1", "parameters 2 P2"}));
  EXPECT_EQ(at1(Phase_Commands, 2).Phase_Name, "Second");
}

TEST_F(PhaseBlocks, CommandsBlockAndItsKeywords) {
  // The opening keyword is accepted in lower case and after blanks, and "end of it" closes the
  // block. The six lines between them are stored as typed, leading blanks and the comment line
  // included.
  ASSERT_EQ(read_phases(1, {"Layered phase", "  commands", "CONTENT Fe 2  O 3", "! a comment is a command line",
                            "  layer_b 3 MAG_MERGE", "EFF_MOMENT", "SAVE_MAG_STRF", "vary xyz", "end of it", no_atom_flags,
                            "P1"}),
            0)
      << error_lines()[0];
  const Phase_Commands_Type& commands = at1(Phase_Commands, 1);
  EXPECT_EQ(commands.Command_Lines,
            (std::vector<std::string>{"CONTENT Fe 2  O 3", "! a comment is a command line", "  layer_b 3 MAG_MERGE",
                                      "EFF_MOMENT", "SAVE_MAG_STRF", "vary xyz"}));
  EXPECT_EQ(commands.Command_Count, 6);
  EXPECT_TRUE(commands.Content_Given);
  // "layer_b 3" sets both values: the keyword gives kind 2 and the number after it the order 3.
  EXPECT_EQ(commands.Layer_Kind, 2);
  EXPECT_EQ(commands.Supercell_Order, 3);
  EXPECT_FALSE(commands.Mag_Merge);  // the first keyword of the line acts alone
  EXPECT_TRUE(commands.Eff_Moment);
  EXPECT_TRUE(commands.Save_Mag_Strf);
  EXPECT_EQ(Cell_Content.Species_Count, 2);
  EXPECT_EQ(Cell_Content.Species_Symbol[0], "Fe");
  // Symbols are held two characters wide, so a one-letter element carries a trailing blank.
  EXPECT_EQ(Cell_Content.Species_Symbol[1], "O ");
  EXPECT_EQ(Cell_Content.Species_Z[0], 26);
  EXPECT_EQ(Cell_Content.Species_Z[1], 8);
  // With Jbt 0 the atom reader is called even for no atoms, with a count of 0, unlike the case of
  // Jbt -2.
  EXPECT_EQ(calls.front(), "atoms 1 0");

  // The first zero number ends the species; "COMMANDS" is compared over eight
  // columns.
  ASSERT_EQ(read_phases(1, {"Oxide", "COMMANDSXY", "CONTENT Fe 2  O 0  Mn 1", "END COMMANDS", no_atom_flags, "P1"}), 0)
      << error_lines()[0];
  // Fe 2 is counted, O 0 stops the scan, and Mn 1 after it is never taken, which leaves one
  // species.
  EXPECT_EQ(Cell_Content.Species_Count, 1);
  EXPECT_EQ(Cell_Content.Species_Z[0], 26);

  // A CONTENT line that cannot be read is passed over.
  ASSERT_EQ(read_phases(1, {"Oxide", "COMMANDS", "CONTENT Fe x", "END", no_atom_flags, "P1"}), 0) << error_lines()[0];
  EXPECT_FALSE(at1(Phase_Commands, 1).Content_Given);
  // The preceding reading left one species, so the 0 also shows that the content is reset between
  // readings. The refused line still counts as a command line.
  EXPECT_EQ(Cell_Content.Species_Count, 0);
  EXPECT_EQ(at1(Phase_Commands, 1).Command_Count, 1);
}

TEST_F(PhaseBlocks, MagneticDomainSetsTakenInPhaseOrder) {
  // The first domain before the set becomes chiral keeps one population.
  const auto block = [](const std::vector<std::string>& domains) {
    std::vector<std::string> b = {"Magnetic", "COMMANDS"};
    append(b, domains);
    append(b, {"END", no_atom_flags, "P1"});
    return b;
  };
  // Four numbers after the colon are two populations followed by their two codes: 0.3 and 0.2 with
  // 21.0 and -21.0 for the second domain.
  std::vector<std::string> blocks = block({"MAGDOM u,v,w,0.0 : 0.6 0.0", "magdom -u,-v,-w,0.5 : 0.3 0.2 21.0 -21.0",
                                           "MAGDOMT x+1/2,y,z TWIN : 0.1 0.2 0.0 0.0"});
  append(blocks, block({"MAGDOM -u,v,-w : 1.0 0.0"}));
  append(blocks, {"Nuclear", no_atom_flags, "P1"});
  append(blocks, block({"MAGDOM u,-v,w : 1.0 0.0"}));
  append(blocks, block({"MAGDOM u,v,w : 1.0 0.0"}));
  ASSERT_EQ(read_phases(5, blocks), 0) << error_lines()[0];
  std::vector<int> sets;
  for (int n = 1; n <= 5; ++n) sets.push_back(at1(Phase_Commands, n).Domain_Set);
  // Sets are numbered by the phases that have MAGDOM lines: phases 1, 2 and 4 take sets 1, 2 and
  // 3. Phase 3 has none and gets 0. Phase 5 also gets 0 because three sets are already taken, yet
  // the reading succeeds and leaves a screen message.
  EXPECT_EQ(sets, (std::vector<int>{1, 2, 0, 3, 0}));
  const Magnetic_Domain_Set_Type& chiral = at1(Magnetic_Domain_Sets, 1);
  EXPECT_EQ(chiral.Domain_Count, 3);
  EXPECT_TRUE(chiral.Chirality);
  EXPECT_TRUE(chiral.Twin);
  EXPECT_TRUE(chiral.Translated);
  EXPECT_EQ(chiral.Population[0], (std::array<float, 2>{0.6f, 0.0f}));
  EXPECT_EQ(chiral.Population[1], (std::array<float, 2>{0.3f, 0.2f}));
  EXPECT_EQ(chiral.Population_Code[1], (std::array<float, 2>{21.0f, -21.0f}));
  EXPECT_EQ(chiral.Domain_Rotation[1], (tlvr::crystallographic_symmetry::Mat3<int>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  // The third domain comes from the MAGDOMT line, where x+1/2 gives the translation 0.5 along the
  // first axis.
  EXPECT_EQ(chiral.Domain_Translation[2], (tlvr::crystallographic_symmetry::Vec3<float>{0.5f, 0.0f, 0.0f}));
  EXPECT_FALSE(at1(Magnetic_Domain_Sets, 2).Chirality);
  EXPECT_FLOAT_EQ(at1(Magnetic_Domain_Sets, 3).Population[0][0], 1.0f);
  EXPECT_EQ(Recorded_Messages.screen.back(),
            " => Three magnetic domain sets are taken: the MAGDOM lines of phase  5 are not used");

  // Populations that cannot be read, and a line without its colon.
  for (const std::string line : {"MAGDOM u,v,w : a b", "MAGDOM u,v,w 1.0 0.0"}) {
    SCOPED_TRACE(line);
    // Unreadable numbers and a missing colon end the reading with the same code and text.
    EXPECT_EQ(read_phases(1, block({line})), 100);
    EXPECT_EQ(error_lines()[0], " Error reading population of magnetic domains. Phase:   1");
  }
}

// A domain's operator reads as a line of magnetic operators does: an
// optional MSYM, three components and a phase (0 when absent), TWIN
// anywhere before the colon; what does not read so is refused with the
// operator and its line, where before it became a matrix of repeated or
// zero rows.
TEST_F(PhaseBlocks, MagneticDomainOperatorsReadByTheGrammarOfMagneticOperators) {
  using Mat = tlvr::crystallographic_symmetry::Mat3<int>;
  const auto block = [](const std::string& domain) {
    std::vector<std::string> b = {"Magnetic", "COMMANDS", domain, "END"};
    append(b, {no_atom_flags, "P1"});
    return b;
  };
  struct Read {
    std::string line;
    Mat rotation;
    bool chiral = false, twin = false;
  };
  const Mat identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Each component of the operator gives one row, so -u,v,-w has the rows (-1,0,0), (0,1,0) and
  // (0,0,-1).
  const Mat two_fold_b{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const std::vector<Read> read = {
      {"MAGDOM u,v,w : 1.0 0.0", identity},
      {"MAGDOM u,v,w,0.0 : 1.0 0.0", identity},
      {"MAGDOM MSYM u,v,w : 1.0 0.0", identity},
      {"MAGDOM  U, V, W : 1.0 0.0", identity},
      {"MAGDOM TWIN -u,v,-w : 0.3 0.0", two_fold_b, false, true},
      {"MAGDOM -u,v,-w TWIN : 0.3 0.0", two_fold_b, false, true},
      {"MAGDOM v,u,-w,0.5 : 0.3 0.2 0.0 0.0", {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, true},
  };
  for (const Read& c : read) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(read_phases(1, block(c.line)), 0) << error_lines()[0];
    const Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
    ASSERT_EQ(set.Domain_Count, 1);
    EXPECT_EQ(set.Domain_Rotation[0], c.rotation);
    EXPECT_EQ(set.Chirality, c.chiral);
    EXPECT_EQ(set.Twin, c.twin);
  }
  struct Refused {
    std::string line, reason;
  };
  // The block starts where the default file ends, and its name, COMMANDS and the domain line
  // follow in that order, hence the 3. A line added ahead of the domain in the block must be added
  // here too.
  const int domain_line = static_cast<int>(Single_File{}.lines().size()) + 3;
  // A wrong number of fields and an empty field are told apart: "u,v" is refused for its count,
  // "u,,w" for its blank field. A MAGDOMT operator with two components is reported as a blank
  // field instead. Repeated components such as u,u,w or x,x,z are refused as wrong.
  const std::vector<Refused> refused = {
      {"MAGDOM garbage : 0.3 0.0", "fields are given"},
      {"MAGDOM u,v : 0.3 0.0", "fields are given"},
      {"MAGDOM : 0.3 0.0", "fields are given"},
      {"MAGDOM u,v,w,0.5,1 : 0.3 0.0", "fields are given"},
      {"MAGDOM u,v,w,half : 0.3 0.0", "is not a number"},
      {"MAGDOM u,q,w : 0.3 0.0", "Invalid character"},
      {"MAGDOM u,u,w : 0.3 0.0", "wrong"},
      {"MAGDOM u,,w : 0.3 0.0", "Blank operator field"},
      {"MAGDOMT x+1/2,y : 0.3 0.0", "Blank operator field"},
      {"MAGDOMT x,x,z : 0.3 0.0", "operator is wrong"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(read_phases(1, block(c.line)), 100);
    const std::vector<std::string> lines = error_lines();
    // Two lines are needed before the checks below index lines[0] and lines[1].
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    // Cuts the operator out between the first blank and the colon. For "MAGDOM u,v : 0.3 0.0"
    // these stand at 6 and 11, giving the four characters "u,v ", trimmed before the comparison.
    // For "MAGDOM : 0.3 0.0" the length is 0 and the operator is empty.
    const std::size_t blank = c.line.find(' '), colon = c.line.find(':');
    const std::string op = c.line.substr(blank + 1, colon - blank - 1);
    EXPECT_NE(lines[1].find(" Operator of the magnetic domain"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(std::string(tlvr::text::trimmed(op)) + " of phase  1, line:"), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[1].find(", line: " + fio::fmt("(I6)", domain_line)), std::string::npos) << lines[1];
  }
}

// Takes the command block to its limit of 20 lines, then one past it, and checks the first error
// line for damaged names and blocks.
TEST_F(PhaseBlocks, BlockOfTwentyLinesAndTheErrorsOfNameAndBlock) {
  std::vector<std::string> twenty = {"Many", "COMMANDS"};
  for (int k = 1; k <= 20; ++k) twenty.push_back("FIX x_Fe" + std::to_string(k));
  twenty.push_back("END");
  append(twenty, {no_atom_flags, "P1"});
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
  // Position 2 lies after the name and COMMANDS, so the extra line falls inside the block and
  // makes 21.
  too_many.insert(too_many.begin() + 2, "FIX B_Fe1");
  // A file that ends right after the name fails on the command lines, not on the name, with the
  // same text as a block that never closes. Comments alone do not make a second phase name.
  const std::vector<Case> cases = {
      {"21 command lines", 1, too_many, false, " Too many command lines for Phase:   1 # limited to:  20"},
      {"no second phase", 2, {"First", no_atom_flags, "P1", "! only comments"}, true,
       " Error reading the phase name in PCR file. Phase:   2"},
      {"nothing after the name", 1, {"Alone"}, true, " Error reading the command lines of Phase:   1"},
      {"block without its end", 1, {"Open", "COMMANDS", "VARY xyz"}, true,
       " Error reading the command lines of Phase:   1"},
      {"unreadable supercell order", 1, {"Layers", "COMMANDS", "LAYER_A three", "END", no_atom_flags, "P1"}, false,
       " Error reading the order of the supercell in layered structure. Phase:   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file_ends) {
      // Built without read_phases, whose closing plot lines would otherwise give the reader
      // something more to read where the file should end.
      Single_File file;
      file.flags.Nph = c.nph;
      file.rest = expanded(c.blocks);
      EXPECT_EQ(read_control_file(file.lines()), 100);
    } else {
      EXPECT_EQ(read_phases(c.nph, c.blocks), 100);
    }
    ASSERT_FALSE(error_lines().empty());
    EXPECT_EQ(error_lines()[0], c.error);
  }
}

}  // namespace
