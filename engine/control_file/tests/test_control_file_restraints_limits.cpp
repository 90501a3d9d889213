// The restraints of a phase with their labels resolved to atom numbers, and
// the records after the phase blocks: limits, the controls of the searches
// and of single-crystal runs, and the linear restraints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

// A phase block of the single-pattern layout: name, flag line, P 1, then one
// line per atom (its label), then the lines given.
std::vector<std::string> phase(int nat, int dis, int third, int jbt, const std::vector<std::string>& after) {
  std::vector<std::string> l = {"Phase", ints({nat, dis, third}) + "  0.0  0.0  0.0" + ints({jbt, 0, 0, 0, 0}) +
                                             "  1.0" + ints({0, 0, 0}),
                                "P 1"};
  append(l, after);
  return l;
}

class RestraintsAndLimits : public Control_File_Test {
 protected:
  RestraintsAndLimits() {
    Read_Phase_Blocks_Override = nullptr;
    // Each atom line is its label.
    Read_Atom_Lines_Override = [](int n, int atoms) {
      int first = 1;
      for (int k = 1; k < n; ++k) first += at1(Phase_Flags, k).Nat;
      for (int j = 0; j < atoms; ++j) {
        std::string line;
        detail::Read_Text_Line(line);
        at1(Atom_Parameters.Atom_Label, first + j) = line;
      }
    };
  }
};

TEST_F(RestraintsAndLimits, RestraintLabelsBecomeAtomNumbers) {
  Single_File file;
  file.flags.Nph = 2;
  file.rest = phase(2, 0, 0, 0, {"Ba", "Ti"});
  append(file.rest, phase(3, 2, 1, 0,
                          {"Fe1", "O1", "O2", "!  At1   At2  ITnum  T1  T2  T3  Dist  Sig",
                           "O2    Fe1    1  0.0 0.0 0.0  2.0  0.0", "Fe1   Zn9   -2  1.0 0.0 0.0  3.0  1e-8",
                           "! angles", "O1 Fe1 O2  1  -1  0 0 0  0 0 0  90.0  0.0"}));
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  const Soft_Restraints_Type& r = at1(Soft_Restraints, 2);
  ASSERT_EQ(r.Distances.size(), 2u);
  EXPECT_EQ(r.Distances[0].Atom, (std::array<int, 2>{2 + 3, 2 + 1}));
  EXPECT_EQ(r.Distances[0].Sigma, 1.0e-5f);
  EXPECT_EQ(r.Distances[1].Atom, (std::array<int, 2>{2 + 1, 0}));  // no atom Zn9
  EXPECT_EQ(r.Distances[1].Code, -2);
  EXPECT_EQ(r.Distances[1].Sigma, 1.0e-8f);
  ASSERT_EQ(r.Angles.size(), 1u);
  EXPECT_EQ(r.Angles[0].Atom, (std::array<int, 3>{2 + 2, 2 + 1, 2 + 3}));
  EXPECT_EQ(r.Angles[0].Code, (std::array<int, 2>{1, -1}));
  EXPECT_EQ(r.Angles[0].Sigma, 1.0e-4f);
  EXPECT_TRUE(Run_Flags.Restraints_Present);

  // A magnetic phase's third flag counts moment restraints.
  file.flags.Nph = 1;
  file.rest = phase(1, 0, 1, -5, {"Fe1", "Fe  4.5  0.1"});
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  ASSERT_EQ(at1(Soft_Restraints, 1).Moments.size(), 1u);
  EXPECT_EQ(at1(Soft_Restraints, 1).Moments[0].Label, "Fe");
  EXPECT_FLOAT_EQ(at1(Soft_Restraints, 1).Moments[0].Moment, 4.5f);
  EXPECT_EQ(at1(Phase_Flags, 1).Ang, 0);

  // More than 500 of a kind are refused.
  file.rest = phase(0, 501, 0, 0, {});
  EXPECT_EQ(read_control_file(file.lines()), 100);
  EXPECT_EQ(error_lines()[0], " More than 500 distance restraints for phase   1");
  EXPECT_NE(error_lines().back().find("Please check your input file at line:"), std::string::npos);
}

TEST_F(RestraintsAndLimits, LimitsAnnealingAndTheProfilePoints) {
  // The profile points of pattern 1 (Ipr -1: the file is named after the
  // run), one point with two contributions; Num_Ref 0 takes its Neff.
  write_file("x.spr", {"! Npoi  Neff x-unit", "     1    12     0", "! N (i) NRef1 NRef2 ...", "! contributions",
                       "     1     7     1     2      10.000       2.000       9.000       1.000      20.000",
                       std::string(24, ' ') + "      0.5000      1.5000"});
  Single_File file;
  file.flags.Cry = 3;
  file.flags.Nre = 3;
  file.output.Ipr = -1;
  file.closing = std::vector<std::string>{};
  file.rest = phase(0, 0, 0, 0, {});
  append(file.rest, {"!  Limits for selected parameters", "  3  0.0  1.0  0.1  0  x_Fe1", "  7  -1.  1.  -0.5 1 Phi",
                     "  5  0.0  2.0  0.2  0  Biso", "!T_ini  Anneal Accept NumTemps NumThCyc InitConf",
                     "  12.0  0.9  -0.1  90  5  0", "!NCyclM  Nsolu  Num_Ref  Nscalef NAlgor", " 100  1  0  1  0",
                     "!ISwap  Var-Real/Imag", "  0  0", "! Pattern to plot", "  5.0  60.0  1"});
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  const Parameter_Vector_Type& pv = Parameter_Vector;
  EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 7);
  EXPECT_EQ(pv.ILI(2), 7);
  EXPECT_EQ(pv.DVX(2), 0.5f);
  EXPECT_EQ(pv.VX(2), 1.0f);
  EXPECT_EQ(pv.VX(1), 0.0f);
  EXPECT_EQ(pv.JPOUT(2), 1);
  EXPECT_EQ(pv.VLIM1(7), -1.0f);
  EXPECT_EQ(pv.NAMPAR(7), "Phi");
  EXPECT_EQ(pv.NUMPAR(5), 1);
  EXPECT_EQ(pv.NUMPAR(4), 0);
  EXPECT_FLOAT_EQ(Search_Control.Accept, 0.1f);
  EXPECT_TRUE(Search_Control.Accept_Negative);
  EXPECT_EQ(Search_Control.NumTemps, 90);
  EXPECT_EQ(Search_Control.Nconfg, 100);
  EXPECT_EQ(Search_Control.Seed, (std::array<int, 8>{}));  // no seed on the line
  EXPECT_EQ(Spr_File_Data.Spr_Npoi, 1);
  EXPECT_EQ(Spr_File_Data.Spr_Points.at(0).Contrib, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(Search_Control.Num_Ref, 12);

  // Without the file the reading ends with its name.
  std::filesystem::remove("x.spr");
  EXPECT_EQ(read_control_file(file.lines()), 100);
  EXPECT_EQ(error_lines(), std::vector<std::string>{" Error reading the profile intensity file: x.spr"});
  write_file("x.spr", {"! Npoi  Neff x-unit", "     0    12     0", "!", "!"});

  // A parameter number beyond MaxPARAM (30 here) is refused.
  file.rest[file.rest.size() - 11] = "  31  0.0  2.0  0.2  0  Biso";
  EXPECT_EQ(read_control_file(file.lines()), 100);
  EXPECT_EQ(error_lines()[0], " Parameter number 31 of a limit line outside 1..30 (MaxPARAM)");
}

// The cycles at each temperature of an annealing run are bounded at the
// read: a count beyond the bound would run for days and fill the disk with
// its .cfg log.
TEST_F(RestraintsAndLimits, AnnealingCycleCountsBeyondTheMaximumAreRefusedAtTheirLine) {
  struct Case {
    const char* count;
    bool read;
  };
  const Case cases[] = {{"100000", true}, {"0", true}, {"100001", false}, {"999999999", false}, {"-1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Single_File file;
    file.flags.Cry = 3;
    file.flags.Nre = 1;
    file.closing = std::vector<std::string>{};
    file.rest = phase(0, 0, 0, 0, {});
    append(file.rest, {"  3  0.0  1.0  0.1  0  x_Fe1", "!T_ini  Anneal Accept NumTemps NumThCyc InitConf",
                       "  12.0  0.9  0.1  90  5  0", "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor",
                       std::string("  ") + c.count + "  1  0  1  0", "!ISwap  Var-Real/Imag", "  0  0"});
    const std::vector<std::string> lines = file.lines();
    const int line = static_cast<int>(lines.size()) - 2;
    if (c.read) {
      ASSERT_EQ(read_control_file(lines), 0) << error_lines()[0];
      EXPECT_EQ(Search_Control.Nconfg, std::stoi(c.count));
      continue;
    }
    EXPECT_EQ(read_control_file(lines), 100);
    EXPECT_EQ(error_lines(), (std::vector<std::string>{
                                 std::string(" NCyclM (field 1: the cycles at each temperature) ") + c.count +
                                     " outside 0..100000",
                                 " => Please check your input file at line: " + fio::fmt("(I6)", line) + " !"}));
  }
}

TEST_F(RestraintsAndLimits, SingleCrystalControlsAndLinearRestraints) {
  Single_File file;
  file.flags.Cry = 4;
  file.flags.Job = 1;
  file.output.NLI = 1;
  file.closing = std::vector<std::string>{};
  file.rest = phase(0, 0, 0, 0, {});
  append(file.rest, {"!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat", "  0.8  1  0  0.0  0.0  1",
                     "  0.1 0.0 0.0", "  0.0 0.2 0.0", "  0.0 0.0 0.3", "! Linear restraints",
                     "Occ_sum  2  1.0  0.01", "  1.0  4  1.0  5", "! Pattern to plot", "  5.0  60.0  1"});
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  EXPECT_EQ(Pattern_Slot(1).Job, 3);
  EXPECT_TRUE(Run_Flags.Integrated_Mode);
  EXPECT_EQ(Phase_Pattern(1, 1).Irf, 4);  // pattern 1 carries integrated intensities
  EXPECT_TRUE(Single_Crystal_Control.UB_Given);
  EXPECT_FLOAT_EQ(Single_Crystal_Control.UB[1][1], 0.2f);
  EXPECT_FLOAT_EQ(Single_Crystal_Control.Lambda, 0.8f);
  ASSERT_EQ(Linear_Restraints.size(), 1u);
  EXPECT_EQ(Linear_Restraints[0].Identifier, "Occ_sum");
  EXPECT_EQ(Linear_Restraints[0].Parameter, (std::array<int, 10>{4, 5}));

  // A remark after the coefficients reads as on every other line.
  file.rest[file.rest.size() - 3] = "  1.0  4  1.0  5   ! the two occupancies";
  ASSERT_EQ(read_control_file(file.lines()), 0) << error_lines()[0];
  ASSERT_EQ(Linear_Restraints.size(), 1u);
  EXPECT_EQ(Linear_Restraints[0].Parameter, (std::array<int, 10>{4, 5}));
  EXPECT_EQ(Linear_Restraints[0].Coefficient, (std::array<float, 10>{1.0f, 1.0f}));

  // A damaged linear restraint stops the reading at its line.
  const int line = static_cast<int>(file.lines().size()) - 2;
  file.rest[file.rest.size() - 3] = "  1.0  4  one  5";
  EXPECT_GT(read_control_file(file.lines()), 0);
  EXPECT_EQ(error_lines().back(), " => Please check your input file at line: " + fio::fmt("(I6)", line) + " !");
}

}  // namespace
