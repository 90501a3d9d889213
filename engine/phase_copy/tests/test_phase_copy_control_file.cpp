// Copy and removal of a phase seen through the writer of the updated control
// file: a file of three phases over two patterns (a nuclear phase with soft
// distance and angle restraints and a bond-valence block, a magnetic phase
// with its magnetic operators, domains and commands, a third phase) without
// one of its phases writes the file that holds only the other two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../output/tests/control_file_writer_test_files.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_phase_copy.h"

namespace {

using namespace control_file_writer_tests;
using namespace tlvr::engine;
using tlvr::at1;

std::string joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

const std::vector<Phase_File_Block::In_Pattern> both = {{0, 5, 1}, {0, 5, 1}};

Phase_File_Block nuclear_phase() {
  Phase_File_Block p;
  p.name = "Iron oxide";
  p.Dis = 1;
  p.Ang = 1;
  p.More = 1;
  p.more = {"   0   3   0   0   0   0      0"};
  p.before_symmetry = {"  3.0  2.5  BVS", "  1  1  5.0", "FE+3", "O-2"};
  p.patterns = both;
  p.after_profiles = {"Fe1  Fe2   1  0.0  0.0  0.0  2.48  0.01", "Fe1  Fe2  Fe1   1  -1  0 0 0  0 0 0  90.0  0.5"};
  return p;
}

Phase_File_Block magnetic_phase() {
  Phase_File_Block p;
  p.name = "Iron spins";
  p.Jbt = 1;
  p.Isy = -1;
  p.Nat = 1;
  p.Nvk = 1;
  p.symbol = "P 1";
  p.cell = "  4.2  4.2  3.8  90.0  90.0  90.0";
  p.commands = {"MAGDOM  u,v,w : 0.6 0.0", "MAGDOM -u,-v,-w : 0.4 0.0"};
  p.atoms = {"!Nsym Cen Laue MagMat",
             "   1   1   1   1",
             "!",
             "SYMM x,y,z",
             "MSYM u,v,w,0.0",
             "Fe    MFE3  1   0  0.00000 0.00000 0.00000 0.40000 1.00000 3.00000 0.00000 2.00000",
             "               0.00    0.00    0.00    0.00    0.00  21.00    0.00   31.00",
             "            0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000",
             "               0.00    0.00    0.00    0.00    0.00    0.00    0.00"};
  p.patterns = both;
  p.after_profiles = {"   0.5000000   0.0000000   0.0000000          Propagation Vector  1",
                      "    0.000000    0.000000    0.000000"};
  return p;
}

Phase_File_Block third_phase() {
  Phase_File_Block p;
  p.name = "Copper";
  p.symbol = "F m -3 m";
  p.cell = "  3.6150  3.6150  3.6150  90.0  90.0  90.0";
  p.Nat = 1;
  p.atoms = {"Cu  Cu  0.0 0.0 0.0 0.5 1.0 0 0 0 0", "  0.0  0.0  0.0  0.0  0.0"};
  p.patterns = both;
  return p;
}

std::vector<std::string> file_of(const std::vector<Phase_File_Block>& phases) {
  Multi_File f;
  f.title = "Two patterns, phases to remove";
  Pattern_Lines second;
  second.data_file = "b.dat";
  f.patterns = {Pattern_Lines{}, second};
  f.Nph = static_cast<int>(phases.size());
  f.rest = phase_lines(phases, false);
  return f.lines();
}

// The updated text of a file read as it stands.
std::string written(const std::vector<std::string>& lines) {
  EXPECT_EQ(read_control_file(lines), 0) << joined(error_lines());
  return Updated_Control_File_Text();
}

class PhaseRemoval : public Writer_Test {};

TEST_F(PhaseRemoval, DeletingAPhaseWritesTheFileWithoutIt) {
  const Phase_File_Block a = nuclear_phase(), b = magnetic_phase(), c = third_phase();
  // What the file holds, written back: the restraints, the bond-valence
  // block, the magnetic operators, domains and vector.
  const std::string whole = written(file_of({a, b, c}));
  for (const char* part : {"Fe1  Fe2", "BVS", "MSYM u,v,w,0.0", "MAGDOM", "Iron spins", "Copper", "0.50000"})
    EXPECT_NE(whole.find(part), std::string::npos) << part << "\n" << whole;
  struct Case {
    int n;
    std::vector<Phase_File_Block> rest;
  };
  for (const Case& k : {Case{2, {a, c}}, Case{3, {a, b}}, Case{1, {b, c}}}) {
    SCOPED_TRACE(k.n);
    const std::string expected = written(file_of(k.rest));
    for (const Phase_File_Block& p : k.rest) EXPECT_NE(expected.find(p.name), std::string::npos) << p.name;
    ASSERT_EQ(read_control_file(file_of({a, b, c})), 0) << joined(error_lines());
    ASSERT_EQ(Delete_Phase(k.n), Phase_Edit_Status::done);
    --Run_Flags.Nph;
    EXPECT_EQ(Updated_Control_File_Text(), expected);
  }
}

// A copy written out is the phase once more; deleting the copy gives the
// file back.
TEST_F(PhaseRemoval, ACopyOfAPhaseAndItsDelete) {
  const Phase_File_Block a = nuclear_phase(), b = magnetic_phase(), c = third_phase();
  for (int n : {1, 3}) {
    SCOPED_TRACE(n);
    const std::string original = written(file_of({a, b, c}));
    ASSERT_EQ(Copy_Phase(n), Phase_Edit_Status::done);
    ++Run_Flags.Nph;
    const std::string copied = Updated_Control_File_Text();
    EXPECT_EQ(copied, written(file_of({a, b, c, n == 1 ? a : c})));
    ASSERT_EQ(read_control_file(file_of({a, b, c})), 0);
    ASSERT_EQ(Copy_Phase(n), Phase_Edit_Status::done);
    ++Run_Flags.Nph;
    ASSERT_EQ(Delete_Phase(4), Phase_Edit_Status::done);
    --Run_Flags.Nph;
    EXPECT_EQ(Updated_Control_File_Text(), original);
  }
}


// Phases whose SASH atoms keep their form-factor records in one list: the
// file without the first phase, or with a copy of the second, writes each
// atom with its own record.
Phase_File_Block sash_phase(const std::string& name, const std::string& record) {
  const std::string seven = " 0.1 0.2 0.3 0.4 0.5 0.6 0.7", codes = " 0 0 0 0 0 0 0";
  Phase_File_Block p = third_phase();
  p.name = name;
  // Two terms: l, m, p each for ylmp, l and j for klj.
  const std::string terms = record.rfind("klj", 0) == 0 ? " 1 0  2 1" : " 1 0 1  2 1 -1";
  p.atoms = {"S1  SASH 0 0 0 0.5 1.0 0 0 4 0", " 0 0 0 0 0", seven, codes, seven, codes, record, terms};
  return p;
}

TEST_F(PhaseRemoval, FormFactorRecordsOfSashAtomsFollowTheirPhase) {
  const Phase_File_Block first = sash_phase("First", "ylmp 2  1 0 0 0 1 0 0 0 1"),
                         second = sash_phase("Second", "klj 2  0 1 0 1 0 0 0 0 1");
  const std::string expected = written(file_of({second}));
  EXPECT_NE(expected.find("klj"), std::string::npos) << expected;
  ASSERT_EQ(read_control_file(file_of({first, second})), 0) << joined(error_lines());
  ASSERT_EQ(Delete_Phase(1), Phase_Edit_Status::done);
  --Run_Flags.Nph;
  EXPECT_EQ(Updated_Control_File_Text(), expected);

  const std::string doubled = written(file_of({first, second, second}));
  ASSERT_EQ(read_control_file(file_of({first, second})), 0);
  ASSERT_EQ(Copy_Phase(2), Phase_Edit_Status::done);
  ++Run_Flags.Nph;
  EXPECT_EQ(Updated_Control_File_Text(), doubled);
}

}  // namespace
