// The updated control file of a rigid-body phase: the first atoms of the
// bodies, their further atoms and the free atoms, read back to the same data
// after the run's turn of the angles into radians, and the angles written in
// degrees once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control_file_writer_test_files.h"

namespace control_file_writer_tests {
namespace {

constexpr double degree = 0.017453292519943295;

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// What the run set-up does to the read data: the angles of the atoms of
// bodies given in degrees turned into radians.
void angles_to_radians() {
  auto& A = Atom_Parameters;
  for (int n = 1; n <= at1(Phase_Flags, 1).Nat; ++n) {
    const std::size_t i = tlvr::zero_based(n);
    if (A.Vek[i] < 1) continue;
    std::vector<int> slots;
    if (Label_Number_Is_One(A.Atom_Label[i])) slots = {7, 8, 15};
    if (A.Mag[i] == 0 || A.Mag[i] == 3) slots.insert(slots.end(), {10, 11});
    if (A.Mag[i] == 2) slots.push_back(10);
    for (int s : slots) A.Atom_Value(n, s) = static_cast<float>(A.Atom_Value(n, s) * degree);
  }
}

class Molecule_Lines : public Writer_Test {};

TEST_F(Molecule_Lines, ReadRadiansWriteReadGivesTheSameData) {
  ASSERT_EQ(read_control_file(molecule_file().lines()), 0) << joined_lines(error_lines());
  const Engine_State_Snapshot first = engine_state_snapshot();
  angles_to_radians();
  const std::string text = Updated_Control_File_Text();
  ASSERT_EQ(read_control_file(text_lines(text)), 0) << joined_lines(error_lines()) << "\n" << text;
  Engine_State_Snapshot second = engine_state_snapshot();
  second.findfmt_line_number = first.findfmt_line_number;
  const std::vector<std::string> d = differences(first, second);
  EXPECT_TRUE(d.empty()) << joined_lines(d) << "\n" << text;
  // A second run on the data read again writes the same degrees.
  angles_to_radians();
  EXPECT_EQ(Updated_Control_File_Text(), text);
}

TEST_F(Molecule_Lines, LinesOfTheThreeRoles) {
  ASSERT_EQ(read_control_file(molecule_file({"LAYER_B 1"}).lines()), 0) << joined_lines(error_lines());
  angles_to_radians();
  at1(Phase_Commands, 1).Layer_Coordinates_Fractional = true;
  at1(Phase_Cell, 1).Lengths = {5.0f, 10.0f, 6.0f};
  Atom_Parameters.Atom_Value(5, 7) = 2.5f;
  const std::vector<std::string> l = text_lines(Updated_Control_File_Text());
  const auto at = std::find(l.begin(), l.end(),
                            "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  ASSERT_NE(at, l.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 15),
            (std::vector<std::string>{
                "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
                // A free atom's y is written in angstroms along the layer axis.
                "O      O       0.10000  2.00000  0.30000  0.50000  1.00000                      0  0  0  0  # free",
                "                 11.00    21.00    31.00     0.00     0.00",
                "C1     C       0.25000  0.25000  0.25000  1.00000  1.00000  0.00000   30.000   45.000  0  ",
                "                  0.00     0.00     0.00    41.00     0.00     0.00    51.00    61.00",
                "      0.00000    0.000    0.000  0.10000  2.00000  0.30000   15.000    0.000     1     0",
                "         0.00     0.00     0.00     0.00     0.00     0.00    71.00",
                // A further atom of a body: no factor, slots 6-8 as integers.
                "C2     C       0.00000  0.00000  0.00000  1.00000  1.00000           1   2   3         0  ",
                "                  0.00     0.00     0.00     0.00     0.00",
                "      1.40000  109.500  120.000",
                "        81.00     0.00     0.00",
                // The first atom of a cylindrical body: slot 10 of pi/2 in degrees.
                "N1     N       0.50000  0.50000  0.50000  1.00000  1.00000  0.00000   10.000   20.000  0  ",
                "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
                "      0.00000   90.000  0.00000  0.00000  0.00000  0.00000    5.000    0.000     1     2"}));
  // A further atom of the cylindrical body: its one angle in degrees, a
  // slot 7 of 2.5 written 3.
  EXPECT_TRUE(has_line(l, "N2     N       0.00000  0.00000  0.00000  1.00000  1.00000           1   3   3         0  "));
  EXPECT_TRUE(has_line(l, "      1.20000   90.000  0.50000"));
}

TEST_F(Molecule_Lines, DistanceCommentAndAngleLimitsOnce) {
  ASSERT_EQ(read_control_file(molecule_file().lines()), 0) << joined_lines(error_lines());
  angles_to_radians();
  Atom_Parameters.Atom_Value(1, 6) = -4.2f;
  EXPECT_TRUE(has_line(text_lines(Updated_Control_File_Text()),
                       "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND"));

  // The limits the set-up turned into radians come back in degrees, once
  // for the two bodies, after an annealing or a Monte Carlo search; with
  // Cry 0 they are left.
  for (const int cry : {3, -3, 2, 0}) {
    SCOPED_TRACE(cry);
    ASSERT_EQ(read_control_file(molecule_file().lines()), 0) << joined_lines(error_lines());
    angles_to_radians();
    Run_Flags.Cry = cry;
    Run_Flags.Nre = 1;
    Parameter_Vector_Type& pv = Parameter_Vector;
    pv.ILI(1) = 1;
    pv.NAMPAR(1) = "ThRGB1";
    pv.VL_Ch(1) = true;
    pv.VLIM1(1) = 0.5f;
    pv.DVX(1) = 0.01f;
    Updated_Control_File_Text();
    EXPECT_NEAR(pv.VLIM1(1), cry == 0 ? 0.5 : 0.5 / degree, 1e-4);
    EXPECT_NEAR(pv.DVX(1), cry == 0 ? 0.01 : 0.01 / degree, 1e-5);
    EXPECT_EQ(pv.VL_Ch(1), cry == 0);
  }
}

}  // namespace
}  // namespace control_file_writer_tests
