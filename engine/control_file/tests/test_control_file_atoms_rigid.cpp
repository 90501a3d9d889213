// The atom lines of a rigid-body phase: the label tests that classify them,
// the lines each kind of atom reads, the conversions of KIND and DEG, and
// the damaged blocks that stop the reading.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control_file_test_files.h"
#include "tlvr_engine_control_file_internal.h"

namespace {

using namespace control_file_tests;

class RigidBodyAtomLines : public ::testing::Test {
 protected:
  int read(const std::vector<std::string>& lines, int atoms) {
    at1(Phase_Flags, 1).Jbt = 4;
    return read_atom_block(lines, 1, atoms);
  }
  Engine_Test_State state;
  Scratch_Directory dir;
};

constexpr float degree = 0.017453292519943295f;

TEST(RigidBodyLabels, BothTestsClassifyTheLabelsAlike) {
  struct Case {
    const char* label;
    bool no_digit;
    bool one;
  };
  const Case cases[] = {{"C", true, false},     {"C0", true, false},    {"C1", false, true},
                        {"Ca1", false, true},   {"C01", false, true},   {"C10", false, false},
                        {"C1a", false, false},  {"Cab1", false, false}, {"1C", false, false},
                        {"      ", true, false}, {"", true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Has_No_Digit(c.label), c.no_digit) << c.label;
    EXPECT_EQ(Label_Number_Is_One(c.label), c.one) << c.label;
  }
}

TEST_F(RigidBodyAtomLines, EachKindOfAtomReadsItsLines) {
  const std::vector<std::string> lines = {
      // a free atom with P6 = 1.5: N_t 2 and its beta lines
      "O    O   0.1 0.2 0.3 0.5 1.0 1.5 0 0 0  # water",
      "  11 21 31 41 51 61",
      "  0.01 0.02 0.03 0.004 0.005 0.006",
      "  61 71 81 91 101 111",
      // a free atom with P6 = -4.5: N_t -5, form-factor lines, no betas
      "S0   SPHE 0 0 0 0.2 1.0 -4.5 0 0 0",
      "  0 0 0 0 0 0",
      " 0.1 0.2 0.3 0.4 0.5 0.6 0.7",
      " 11 21 31 41 51 61 71",
      " 0.1 0.2 0.3 0.4 0.5 0.6 0.7",
      " 11 21 31 41 51 61 71",
      // a body given in degrees with KIND 0
      "C1   C   0.0 0.0 0.0 1.0 1.0 1.0 90 45 0",
      "  0 0 0 0 0 71 81 0",
      "  1.5 90 30 0.25 0.5 0.75 60 0 1 0",
      "  0 0 0 0 0 91 0",
      "C2   C   0 0 0 1.1 1.0 0 0 0 0",
      "  0 0 0 0 0 0 0 0",
      "  1.4 60 120 9 9 9 9 9",
      "  101 111 121 9 9 9 9",
  };
  ASSERT_EQ(read(lines, 4), 0) << error_lines()[0];
  EXPECT_EQ(next_control_line(), "NEXT");
  const auto& A = Atom_Parameters;
  EXPECT_EQ(at1(A.N_t, 1), 2);
  EXPECT_FLOAT_EQ(atom_value(1, 16), 0.004f);
  EXPECT_FLOAT_EQ(atom_code(1, 18), 111.0f);
  EXPECT_EQ(atom_code(1, 6), 0.0f);  // the sixth codeword of a free atom is not kept
  EXPECT_EQ(at1(A.Atom_Remark, 1), "# water");
  EXPECT_EQ(at1(A.N_t, 2), -5);
  EXPECT_FLOAT_EQ(atom_value(2, 32), 0.7f);
  EXPECT_EQ(atom_value(2, 13), 0.0f);
  // The first atom of the body: P6..PHI, its codewords 1..8, the body line
  // and its seven codewords; DEG and KIND in Vek and Mag.
  EXPECT_EQ(at1(A.N_t, 3), 0);
  EXPECT_FLOAT_EQ(atom_value(3, 7), 90.0f);
  EXPECT_FLOAT_EQ(atom_code(3, 7), 81.0f);
  EXPECT_FLOAT_EQ(atom_value(3, 9), 1.5f);
  EXPECT_FLOAT_EQ(atom_value(3, 14), 0.75f);
  EXPECT_FLOAT_EQ(atom_value(3, 15), 60.0f);
  EXPECT_FLOAT_EQ(atom_code(3, 14), 91.0f);
  EXPECT_EQ(at1(A.Vek, 3), 1);
  EXPECT_EQ(at1(A.Mag, 3), 0);
  // The further atom keeps three values of its two lines of eight and of
  // its line of seven codewords, and takes DEG and KIND of the body.
  EXPECT_FLOAT_EQ(atom_value(4, 11), 120.0f);
  EXPECT_EQ(atom_value(4, 12), 0.0f);
  EXPECT_FLOAT_EQ(atom_code(4, 11), 121.0f);
  EXPECT_EQ(atom_code(4, 12), 0.0f);
  EXPECT_EQ(at1(A.Vek, 4), 1);
  EXPECT_EQ(at1(A.Mag, 4), 0);
}

// One body of two atoms with the given DEG and KIND and internal
// coordinates (r or x, theta or y, phi or z) on both atoms.
std::vector<std::string> body(int deg, int kind, const std::string& coordinates, const std::string& angles) {
  return {"C1   C   0 0 0 1.0 1.0 1.0 " + angles,
          "  0 0 0 0 0 0 0 0",
          "  " + coordinates + " 0.1 0.2 0.3 0.5 0 " + std::to_string(deg) + " " + std::to_string(kind),
          "  0 0 0 0 0 0 0",
          "C2   C   0 0 0 1.0 1.0 0 0 0 0",
          "  0 0 0 0 0 0 0 0",
          "  " + coordinates + " 0 0 0 0 0",
          "  0 0 0 0 0 0 0"};
}

// A body given as a Z-matrix (KIND 3) reads as the molecule its P6 of 4 or
// -4 makes it, its kind kept for the placement.
TEST_F(RigidBodyAtomLines, AZMatrixBodyReadsAsAMolecule) {
  for (const char* p6 : {"4.0", "-4.0"}) {
    SCOPED_TRACE(p6);
    Engine_Test_State fresh;
    std::vector<std::string> lines = body(1, 3, "1.5 109.5 120", "0 0 0");
    lines[0] = std::string("C1   C   0 0 0 1.0 1.0 ") + p6 + " 0 0 0";
    ASSERT_EQ(read(lines, 2), 0) << error_lines()[0];
    EXPECT_EQ(at1(Atom_Parameters.Mag, 1), 3);
  }
}

TEST_F(RigidBodyAtomLines, NegativeKindsAndDegConvertOnEveryAtomOfTheBody) {
  struct Case {
    const char* name;
    int deg, kind;
    std::string coordinates;
    float x9, x10, x11;  // slots 9..11 after the reading, on both atoms
    int deg_after, kind_after;
    float theta;  // slot 7 of the first atom after the reading
  };
  const float r = 2.0f;
  const Case cases[] = {
      {"spherical to Cartesian in degrees", 1, -1, "2 90 30", r * std::cos(30 * degree), r * std::sin(30 * degree),
       0.0f, 1, 1, 0.5f},
      {"spherical to Cartesian in radians", 0, -1, "2 1.5707963 0.5235988", r * std::cos(30 * degree),
       r * std::sin(30 * degree), 0.0f, 0, 1, 0.5f},
      {"radians to degrees", -1, 0, "2 0.5 0.25", 2.0f, 0.5f / degree, 0.25f / degree, 1, 0, 0.5f / degree},
      {"Cartesian to spherical, radians to degrees", -1, -10, "0 0 3", 3.0f, 0.0f, 0.0f, 1, 0, 0.5f / degree},
      {"Cartesian to cylindrical in degrees", 1, -12, "0 2 1", 2.0f, 90.0f, 1.0f, 1, 2, 0.5f},
      {"spherical to cylindrical in degrees", 1, -2, "2 90 90", 2.0f, 90.0f, 0.0f, 1, 2, 0.5f},
      {"cylindrical to Cartesian in degrees", 1, -21, "2 90 1", 0.0f, 2.0f, 1.0f, 1, 1, 0.5f},
      {"cylindrical to spherical in degrees", 1, -20, "2 0 2", std::sqrt(8.0f), 45.0f, 0.0f, 1, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    ASSERT_EQ(read(body(c.deg, c.kind, c.coordinates, "0.5 0.25 0"), 2), 0) << error_lines()[0];
    for (int atom : {1, 2}) {
      EXPECT_NEAR(atom_value(atom, 9), c.x9, 2e-4f) << atom;
      EXPECT_NEAR(atom_value(atom, 10), c.x10, 2e-3f) << atom;
      EXPECT_NEAR(atom_value(atom, 11), c.x11, 2e-3f) << atom;
      EXPECT_EQ(at1(Atom_Parameters.Vek, atom), c.deg_after);
      EXPECT_EQ(at1(Atom_Parameters.Mag, atom), c.kind_after);
    }
    EXPECT_NEAR(atom_value(1, 7), c.theta, 1e-3f);
  }
  // DEG -1: CHI (slot 15) of the first atom is turned too, P6 is not.
  Engine_Test_State fresh;
  std::vector<std::string> lines = body(-1, 0, "2 0.5 0.25", "0.5 0.25 0");
  lines[2] = "  2 0.5 0.25 0.1 0.2 0.3 1.0 0 -1 0";
  ASSERT_EQ(read(lines, 2), 0);
  EXPECT_NEAR(atom_value(1, 15), 57.29578f, 1e-3f);
  EXPECT_FLOAT_EQ(atom_value(1, 6), 1.0f);
}

// A body whose labels restart at 1 in the middle (C1, C2, N1, as labels
// numbered per element give): N1 opens a new body, and its line, that of the
// internal coordinates of a further atom, holds no centre and orientation.
// The reading stops there, naming the atom and the line; a body line that
// gives CHI and leaves out the rest is cut short (DEG left out would take
// the angles in radians) and refused, naming what it lacks.
TEST_F(RigidBodyAtomLines, ABodySplitByItsLabelsStopsNamingTheLine) {
  std::vector<std::string> lines = body(1, 0, "1.5 90 0", "10 20 30");
  for (const std::string& l : std::vector<std::string>{"N1   N   0 0 0 1.0 1.0 0 0 0 0", "  0 0 0 0 0 0 0 0",
                                                       "  1.4 60 120", "  0 0 0 0 0 0 0"})
    lines.push_back(l);
  EXPECT_EQ(read(lines, 3), 100);
  EXPECT_EQ(error_lines(),
            (std::vector<std::string>{
                " Atom N1: a label numbered 1 opens a new rigid body; its body line holds 3 of the 7 values c1 c2 c3 X0 "
                "Y0 Z0 CHI",
                " The atoms of one body are numbered on from its first atom (number 1); a further atom of it needs "
                "another number",
                " => Please check your input file at line:     11 !"}));

  Engine_Test_State fresh;
  lines.resize(8);
  lines[2] = "  1.5 90 0 0.1 0.2 0.3 45";
  EXPECT_EQ(read(lines, 2), 100);
  ASSERT_FALSE(error_lines().empty());
  EXPECT_EQ(error_lines()[0],
            " Line 3 ends after 7 values, where the body line holds 10 values (c1 c2 c3 X0 Y0 Z0 CHI Connectiv DEG KIND): "
            "Connectiv, DEG and");
  EXPECT_EQ(error_lines()[1], "    KIND are missing");

  Engine_Test_State whole;
  lines[2] = "  1.5 90 0 0.1 0.2 0.3 45 0 0 0";
  ASSERT_EQ(read(lines, 2), 0) << error_lines()[0];
  EXPECT_FLOAT_EQ(atom_value(1, 15), 45.0f);
  EXPECT_EQ(at1(Atom_Parameters.Vek, 1), 0);
}

TEST_F(RigidBodyAtomLines, DamagedBlocksStopNamingTheAtomOrLine) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int atoms;
    int code;
    std::string first_error;  // the start of the first error line
  };
  const std::vector<std::string> whole = body(1, 0, "1 90 0", "0 0 0");
  std::vector<std::string> bad_body = whole;
  bad_body[2] = "  1 90 x 0 0 0 0 0 1 0";
  std::vector<std::string> cut = whole;
  cut.resize(6);
  const std::vector<Case> cases = {
      {"a further atom before any first atom",
       {"C2   C   0 0 0 1.0 1.0 0 0 0 0", "  0 0 0 0 0 0 0 0", "  1 2 3 0 0 0 0 0", "  0 0 0 0 0 0 0"},
       1,
       100,
       " Atom C2: a further atom of a rigid body before the first atom"},
      {"a text in the body line", bad_body, 2, 0, ""},
      // An atom line cut short after its label would read its position as 0.
      {"a first atom's line cut after its label", {"C1"}, 1, 100,
       " Atom C1 of phase  1: its line gives 0 of the 5 numbers x, y, z, Biso and Occ after the label and the type"},
      {"a free atom's line cut after y", {"O    O   0.1 0.2"}, 1, 100,
       " Atom O of phase  1: its line gives 2 of the 5 numbers x, y, z, Biso and Occ after the label and the type"},
      {"the file ends inside a further atom", cut, 2, 0, ""},
      // Kinds the engine does not place are refused at their body line, not
      // placed as if spherical.
      {"a body of P6 1 given as a Z-matrix (KIND 3)", body(1, 3, "1.5 109.5 120", "0 0 0"), 2, 100,
       " Atom C1: its rigid body is a Z-matrix (KIND 3), which the engine places only for a molecule (P6 4)"},
      {"a kind that is none", body(1, -7, "1 2 3", "0 0 0"), 2, 100,
       " Atom C1: KIND -7 of its rigid body is none the engine places"},
      {"a kind above the last", body(1, 4, "1 2 3", "0 0 0"), 2, 100,
       " Atom C1: KIND 4 of its rigid body is none the engine places"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_Test_State fresh;
    const int code = read(c.lines, c.atoms);
    EXPECT_NE(code, 0);
    if (c.code != 0) {
      EXPECT_EQ(code, c.code);
    }
    ASSERT_FALSE(error_lines().empty());
    if (!c.first_error.empty()) {
      EXPECT_EQ(error_lines()[0].substr(0, c.first_error.size()), c.first_error);
    }
    if (c.code == 100) {
      ASSERT_GE(error_lines().size(), 2u);
      EXPECT_NE(error_lines().back().find("Please check your input file at line:"), std::string::npos);
    }
  }
}

}  // namespace
