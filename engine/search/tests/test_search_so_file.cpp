// The solution files: one file per kept solution (at most nine), one block
// per phase carrying the file's RF2, the searched atom parameters at the
// solution's values, the codewords as the control file writes them, the
// flag and commands lines, a block that reads back through the control-file
// reader, the model left as it was, and a file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "search_test_run.h"

namespace tlvr::engine {
namespace {

using namespace search_test;
using test_support::file_lines;
using test_support::Recorded_Messages;
using test_support::Scratch_Directory;

class SolutionFiles : public ::testing::Test {
 protected:
  SolutionFiles() {
    Calculate_Intensities();
    run_ = std::make_unique<Search_Run>(std::map<std::string, std::string>{{"closing", monte_carlo_records(10, 3, 0, 0)}});
  }
  // Kept solution k: RF2 k + 0.25, O1 x 0.1 k, O2 y 0.05 k.
  static void solutions(int n) {
    Search_Control.Nsolu = n;
    for (int k = 1; k <= std::min(n, Max_Solutions); ++k) {
      at1(Kept_Cost, k) = static_cast<float>(k) + 0.25f;
      Parameter_Vector.SOLUC(1, k) = 0.1f * static_cast<float>(k);
      Parameter_Vector.SOLUC(2, k) = 0.05f * static_cast<float>(k);
    }
  }
  static std::vector<std::string> lines_with(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) found.push_back(l);
    return found;
  }
  // The line after the one that starts with the header.
  static std::string line_after(const std::vector<std::string>& lines, const std::string& header) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].rfind(header, 0) == 0) return lines[i + 1];
    return {};
  }

  Scratch_Directory dir_;
  std::unique_ptr<Search_Run> run_;
};

TEST_F(SolutionFiles, NineFilesAtMostEachWithItsSolution) {
  solutions(10);
  Write_So_File(1);
  for (int k = 1; k <= 9; ++k) {
    const std::string name = "search.so" + std::to_string(k);
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    const std::vector<std::string> lines = file_lines(name);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], fortran_io::fmt("(A,I3,A,F8.2)", "!  Data for PHASE number: ", 1, "  ==> Current R_Bragg: ",
                                        static_cast<float>(k) + 0.25f));
    const std::vector<std::string> o1 = lines_with(lines, "O1     O   ");
    ASSERT_EQ(o1.size(), 1u);
    EXPECT_EQ(o1[0].substr(13, 9), fortran_io::fmt("(F9.5)", 0.1f * static_cast<float>(k)));
  }
  EXPECT_FALSE(std::filesystem::exists("search.so10"));
  // The model ends with solution 1, the last file written.
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 1), 0.1f);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(3, 2), 0.05f);
}

TEST_F(SolutionFiles, EveryPhaseHasItsBlockInEveryFile) {
  solutions(3);
  Run_Flags.Nph = 2;  // a second phase without atoms
  at1(Phase_Commands, 2).Phase_Name = "Second phase";
  Write_So_File(1);
  for (int k = 1; k <= 3; ++k) {
    const std::vector<std::string> lines = file_lines("search.so" + std::to_string(k));
    const std::vector<std::string> heads = lines_with(lines, "!  Data for PHASE number: ");
    ASSERT_EQ(heads.size(), 2u);
    for (int ph = 1; ph <= 2; ++ph)
      EXPECT_EQ(heads[static_cast<std::size_t>(ph - 1)],
                fortran_io::fmt("(A,I3,A,F8.2)", "!  Data for PHASE number: ", ph, "  ==> Current R_Bragg: ",
                                static_cast<float>(k) + 0.25f));
    EXPECT_EQ(lines_with(lines, "Second phase").size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists("search.so4"));
}

TEST_F(SolutionFiles, FlagLineCommandsAndCodewords) {
  solutions(1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  // A phase that gave Nvk -1: one vector and its opposite.
  f.Nvk = 2;
  f.Nvk_Minus = "Y";
  f.K_Pairs_Completed = true;
  // Two MAGDOM lines of a set of two domains without chirality.
  Phase_Commands_Type& pc = at1(Phase_Commands, 1);
  pc.Command_Lines = {"MAGDOM  -1  0  0  0 -1  0  0  0  1 : 0.6 41.0", "magdom   1  0  0  0  1  0  0  0  1 : 0.4 0.0",
                      "DLIM 1 0.5"};
  pc.Command_Count = 3;
  pc.Domain_Set = 1;
  Magnetic_Domain_Set_Type& set = at1(Magnetic_Domain_Sets, 1);
  set.Domain_Count = 2;
  set.Population[0] = {0.6f, 0.0f};
  set.Population[1] = {0.4f, 0.0f};
  set.Population_Number[0][0] = 4;
  set.Population_Code[0][0] = 1.0f;
  // Multiplier -1 of parameter 12 on Fe's Biso, a multiplier of 12 on its
  // occupancy.
  Atom_Parameters.Atom_Number(1, 4) = 12;
  Atom_Parameters.Atom_Code(1, 4) = -1.0f;
  Atom_Parameters.Atom_Number(1, 5) = 3;
  Atom_Parameters.Atom_Code(1, 5) = 12.0f;
  Write_So_File(1);
  const std::vector<std::string> lines = file_lines("search.so1");
  const std::string flags = line_after(lines, "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt");
  ASSERT_GE(flags.size(), 60u);
  EXPECT_EQ(flags.substr(56, 4), "  -1");
  const auto begin = std::find(lines.begin(), lines.end(), "COMMANDS");
  ASSERT_NE(begin, lines.end());
  EXPECT_EQ(*(begin + 1), "MAGDOM  -1  0  0  0 -1  0  0  0  1 :" + fortran_io::fmt("(F10.5,F8.2)", 0.6f, 41.0f));
  EXPECT_EQ(*(begin + 2), "magdom   1  0  0  0  1  0  0  0  1 :" + fortran_io::fmt("(F10.5,F8.2)", 0.4f, 0.0f));
  EXPECT_EQ(*(begin + 3), "DLIM 1 0.5");
  EXPECT_EQ(*(begin + 4), "END COMMANDS");
  const std::string fe_codes = line_after(lines, "Fe     FE  ");
  EXPECT_EQ(fe_codes, "                  0.00     0.00     0.00  -121.00    42.00");
  // The model keeps its numbers and multipliers.
  EXPECT_EQ(Atom_Parameters.Atom_Number(1, 4), 12);
  EXPECT_EQ(Atom_Parameters.Atom_Code(1, 4), -1.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Number(1, 5), 3);
  EXPECT_EQ(Atom_Parameters.Atom_Code(1, 5), 12.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Number(2, 1), 1);
  EXPECT_EQ(Atom_Parameters.Atom_Code(2, 1), 1.0f);
}

TEST_F(SolutionFiles, MagneticAtomsWriteTheirMomentCodes) {
  solutions(1);
  at1(Phase_Flags, 1).Jbt = 1;
  Atom_Parameters.Atom_Number(1, 12) = 12;
  Atom_Parameters.Atom_Code(1, 12) = -1.0f;
  Write_So_File(1);
  const std::vector<std::string> lines = file_lines("search.so1");
  const auto fe = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Fe     FE", 0) == 0; });
  ASSERT_NE(fe, lines.end());
  ASSERT_LT(fe + 3, lines.end());
  // The fourth line: the codewords of slots 9, 10, 11, 13, 14, 15 and 12.
  EXPECT_EQ(*(fe + 3), "      0.00    0.00    0.00    0.00    0.00    0.00 -121.00");
}

// The control file of the search with its phase block, from the name line
// to the last atom, taken from the solution file.
std::vector<std::string> control_file_with_block(const std::vector<std::string>& so) {
  const std::vector<std::string> pcr = file_lines("search.pcr");
  const auto name = std::find(pcr.begin(), pcr.end(), "P21/c phase");
  const auto profile =
      std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("!   Scale1", 0) == 0; });
  std::vector<std::string> out(pcr.begin(), name);
  out.insert(out.end(), so.begin() + 2, so.end());  // after "!" and the R_Bragg line
  out.insert(out.end(), profile, pcr.end());
  return out;
}

TEST_F(SolutionFiles, BlockReadsBackAsThePhaseOfTheSolution) {
  solutions(2);
  Write_So_File(1);
  const std::vector<std::string> so2 = file_lines("search.so2");
  test_support::Engine_Test_State fresh;
  Close_Run_Units();
  std::vector<std::string> pcr = control_file_with_block(so2);
  test_support::write_file("back.pcr", pcr);
  Control_Code = "back";
  Open_Run_File(2, 0, 0);
  Open_Run_File(1, 0, 0);
  Read_Control_File(Symmetry_Constraints);
  ASSERT_EQ(string_utilities::findfmt_status, 0)
      << (string_utilities::findfmt_messages.count > 0 ? string_utilities::findfmt_messages.lines[0] : "");
  ASSERT_EQ(at1(Phase_Flags, 1).Nat, 3);
  const Atom_Parameters_Type& A = Atom_Parameters;
  EXPECT_EQ(A.Atom_Label[0], "Fe");
  EXPECT_EQ(A.Atom_Label[2], "O2");
  EXPECT_FLOAT_EQ(A.Atom_Value(2, 1), 0.2f);
  EXPECT_FLOAT_EQ(A.Atom_Value(3, 2), 0.1f);
  EXPECT_FLOAT_EQ(A.Atom_Value(1, 13), 0.005f);
  EXPECT_FLOAT_EQ(A.Atom_Value(3, 4), 0.9f);
  EXPECT_EQ(A.Atom_Code(2, 1), 11.0f);
  EXPECT_EQ(A.Atom_Code(3, 2), 21.0f);
  EXPECT_EQ(at1(Phase_Symmetry, 1).Space_Group_Symbol, "P 1 21/c 1");
  Close_Run_Units();
}

TEST_F(SolutionFiles, FileThatCannotBeWrittenIsNamedAndTheOthersAreWritten) {
  solutions(3);
  std::filesystem::create_directory("search.so2");
  Write_So_File(1);
  EXPECT_TRUE(std::filesystem::exists("search.so1"));
  EXPECT_TRUE(std::filesystem::is_regular_file("search.so3"));
  EXPECT_TRUE(std::any_of(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(), [](const std::string& l) {
    return l.find("search.so2") != std::string::npos && l.find("Error") != std::string::npos;
  }));
}

TEST_F(SolutionFiles, OrbitListingNamesTheAtomsTheFirstTimeOnly) {
  fortran_io::open_unit(60, "orbits.txt", fortran_io::Open_Mode::write);
  Write_Phase_Orbits(1, 0, 60);
  Write_Phase_Orbits(1, 0, 60);
  fortran_io::close_unit(60);
  const std::vector<std::string> lines = file_lines("orbits.txt");
  // A blank line, then four positions of each of the three atoms.
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "   ");
  EXPECT_EQ(lines[1], fortran_io::fmt("(3F14.8,10X,A)", 0.12f, 0.23f, 0.34f, "FE    Fe        "));
  EXPECT_EQ(lines[5].substr(52), "O     O1        ");
  EXPECT_EQ(lines[14], fortran_io::fmt("(3F14.8,10X,A)", 0.12f, 0.23f, 0.34f, std::string(16, ' ')));
}

}  // namespace
}  // namespace tlvr::engine
