// The listing of the current magnetic structure of an annealed phase on the
// snapshot file: the operators once per phase, the multiplicity of every
// listing, positions reduced into the cell with the phase of the moment
// carried along, coinciding positions listed once, and the moments turned
// by the magnetic matrices of the operators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {
namespace {

namespace fio = tlvr::fortran_io;
using namespace test_support;
using namespace structure_test;

constexpr int listing_unit = 61;

class AnnealingMagnetic : public ::testing::Test {
 protected:
  Engine_Test_State state;

  void SetUp() override { Annealing_Magnetic_Header_Written.fill(false); }
  void TearDown() override { Annealing_Magnetic_Header_Written.fill(false); }

  // A phase of type 1 with the propagation vector (1/2, 0, 0) and one
  // magnetic atom with the real part (1, 2, 0), imaginary part (0, 0, 0.5)
  // and phase 0.1.
  static void magnetic_phase(std::string_view group, float x, float y, float z) {
    Set_Phase(1, group, {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = 1;
    f.Nvk = 1;
    at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.0f}};
    Atom_Parameters_Type& a = Atom_Parameters;
    Set_Atom(1, "Mn1", "MMN2", x, y, z);
    at1(a.N_t, 1) = 1;
    at1(a.Vek, 1) = 1;
    at1(a.Mag, 1) = 0;
    a.Atom_Value(1, 6) = 1.0f;
    a.Atom_Value(1, 7) = 2.0f;
    a.Atom_Value(1, 11) = 0.5f;
    a.Atom_Value(1, 12) = 0.1f;
  }

  static std::string text_of_first_operator() {
    std::string t = at1(at1(Phase_Space_Group, 1).SymopSymb, 1);
    t.resize(50, ' ');
    return t;
  }

  static std::vector<std::string> listing() {
    fio::connect_unit_to_string(listing_unit);
    Write_Annealing_Magnetic(1, 0, listing_unit);
    std::vector<std::string> lines;
    const std::string text = fio::unit_output(listing_unit);
    fio::close_unit(listing_unit);
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find('\n', from);
      lines.push_back(text.substr(from, end - from));
      from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }
};

TEST_F(AnnealingMagnetic, PositionReducedIntoTheCellRaisesThePhaseByK) {
  magnetic_phase("P 1", -0.25f, 0.2f, 0.3f);
  const std::string symm = "SYMM " + text_of_first_operator();
  const std::vector<std::string> expected = {
      "MULT   1  1",
      symm,
      "     1",
      "ATOM Mn1         0.75000     0.20000     0.30000     MMN2",
      "Sk_j           1.00000     2.00000     0.00000     0.00000     0.00000     0.50000  0.60000",
  };
  EXPECT_EQ(listing(), expected);
  // Later listings of the phase repeat the multiplicity, not the operators.
  const std::vector<std::string> again = listing();
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0], "     1");
}

TEST_F(AnnealingMagnetic, CoincidingPositionsAreListedOnceAndInvertedOperatorsTakeTheMatrices) {
  // The inversion of P -1 sends 0.5001 to 0.4999: within 0.0003, one line.
  magnetic_phase("P -1", 0.5001f, 0.5f, 0.5f);
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.Mag_Index(1, 1) = 1;
  s.Mag_Index(1, 2) = 7;
  const std::vector<std::string> lines = listing();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "MULT   2  1");
  EXPECT_EQ(lines[2], "     2");
  EXPECT_EQ(lines[3].substr(0, 24), "ATOM Mn1         0.50010");
  EXPECT_EQ(s.Mag_Index(1, 2), 1);  // the inverted operator takes the identity's entry

  // Away from the centre both positions are listed.
  Atom_Parameters.Atom_Value(1, 1) = 0.6f;
  const std::vector<std::string> two = listing();
  ASSERT_EQ(two.size(), 5u);
  EXPECT_EQ(two[1], "ATOM Mn1         0.60000     0.50000     0.50000     MMN2");
  EXPECT_EQ(two[3], "ATOM Mn1         0.40000     0.50000     0.50000     MMN2");
}

TEST_F(AnnealingMagnetic, MatrixEntryZeroGivesZeroMoments) {
  magnetic_phase("P 1", 0.1f, 0.2f, 0.3f);
  at1(Atom_Parameters.Mag, 1) = 1;
  at1(Phase_Symmetry, 1).Mag_Index(1, 1) = 0;
  at1(Phase_Symmetry, 1).Mag_Phase(1, 1) = 0.25f;
  const std::vector<std::string> lines = listing();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "Sk_j           0.00000     0.00000     0.00000     0.00000     0.00000     0.00000  0.35000");
  // The identity's matrix keeps the moment.
  at1(Phase_Symmetry, 1).Mag_Index(1, 1) = 1;
  EXPECT_EQ(listing()[2],
            "Sk_j           1.00000     2.00000     0.00000     0.00000     0.00000     0.50000  0.35000");
}

}  // namespace
}  // namespace tlvr::engine
