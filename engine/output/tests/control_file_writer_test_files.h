// Phase blocks of small control files for the tests of the updated control
// file, on top of the reader's test files, and the round trip through the
// writer and the reader.
#pragma once

#include <string>
#include <vector>

#include "../../control_file/tests/control_file_test_files.h"
#include "tlvr_engine_output.h"

namespace control_file_writer_tests {

using namespace control_file_tests;

// The profile lines of a phase in one pattern: constant wavelength (and
// energy) with profile 5 or 7, or time of flight with profile 9.
// With `ph_shift` the phase-zero lines follow the asymmetry lines, with
// `lambda2` the widths of the second wavelength.
inline std::vector<std::string> profile_records(int uni, int npr, const std::string& cell, bool ph_shift = false,
                                                bool lambda2 = false) {
  std::vector<std::string> l;
  if (uni == 1) {
    append(l, {"  0.02345  0.0  0.0  0.0  0.0  0.0  0", "  11.0  0.0  0.0  0.0  0.0  0.0",
               "  0.0  15.5  2.25  0.0  0.0  0.0  0.0  0", "  0.0  21.0  0.0  0.0  0.0  0.0  0.0",
               "  0.0  0.0  1.5  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0", cell, "  0.0  0.0  0.0  0.0  0.0  0.0",
               "  0.0  0.0  0.2  0.03  0.4  0.05", "  0.0  0.0  0.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0"});
    return l;
  }
  append(l, {"  1.2345  0.0  0.0  0.0  0.0  0.0  0", "  11.0  0.0  0.0  0.0  0.0  0.0",
             "  0.0125  -0.0150  0.0080  0.0  0.0  0.0  0.0  0", "  31.0  41.0  51.0  0.0  0.0  0.0  0.0", cell,
             "  61.0  0.0  0.0  0.0  0.0  0.0"});
  if (npr == 7)
    append(l, {"  0.0  0.0  0.01  0.02  0.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0"});
  else
    append(l, {"  0.0  0.0  0.01  0.02  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0  0.0"});
  if (ph_shift) append(l, {"  0.012  -0.003  0.0", "  101.0  0.0  0.0"});
  if (lambda2) append(l, {"  0.02  -0.01  0.005", "  0.0  0.0  0.0"});
  if (npr == 4 || npr > 7) l.push_back("  0.25  0.0  0.5  0.0");
  return l;
}

// One phase of a control file.
struct Phase_File_Block {
  std::string name = "Iron";
  int Nat = 2, Dis = 0, Ang = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0, Nvk = 0, More = 0;
  std::string ATZ = "0.0";
  std::string symbol = "I m -3 m";
  std::string cell = "  2.8665  2.8665  2.8665  90.0  90.0  90.0";
  std::vector<std::string> commands;
  std::vector<std::string> atoms = {"Fe1  Fe  0.00000 0.00000 0.00000 0.350 1.0 0 0 0 0  # corner",
                                    "  0.0  0.0  0.0  71.0  0.0", "Fe2  Fe  0.5 0.5 0.5 0.4 0.5 0 0 0 0",
                                    "  0.0  0.0  0.0  81.0  0.0"};
  std::vector<std::string> after_profiles;  // vectors and soft constraints
  struct In_Pattern {
    int uni = 0;
    int npr = 5;
    int contributes = 1;
    int ph_shift = 0;
    bool lambda2 = false;
  };
  std::vector<std::string> more;             // the second flag line (More 1)
  std::vector<std::string> before_symmetry;  // the bond-valence lines
  std::vector<In_Pattern> patterns = {In_Pattern{}};
  // Irf in every pattern, and the parameter lines of every pattern in place
  // of the profile records when given.
  int Irf = 0;
  std::vector<std::string> parameters;

  std::vector<std::string> lines(bool old_layout) const {
    std::vector<std::string> l = {name};
    if (!commands.empty()) {
      l.push_back("COMMANDS");
      append(l, commands);
      l.push_back("END COMMANDS");
    }
    if (old_layout) {
      l.push_back("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
      l.push_back(ints({Nat, Dis, Ang}) + " 0.0 0.0 1.0" + ints({Jbt, 0, Isy, Str, Furth}) + "  " + ATZ +
                  ints({Nvk, patterns[0].npr, More}));
    } else {
      l.push_back("!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More");
      l.push_back(ints({Nat, Dis, Ang, Jbt, Isy, Str, Furth}) + "  " + ATZ + ints({Nvk, More}));
      append(l, more);
      std::string flags;
      for (const In_Pattern& p : patterns) flags += fio::fmt("(I2)", p.contributes);
      append(l, {"!Contributions", flags});
      for (const In_Pattern& p : patterns) {
        if (p.contributes == 0) continue;
        append(l, {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift", ints({Irf, p.npr, 0, 0, p.ph_shift}),
                   "! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc",
                   "  0.0  0.0  1.0  1.0  0.0  0.0  0.0"});
      }
    }
    append(l, before_symmetry);
    l.push_back(symbol);
    append(l, atoms);
    for (const In_Pattern& p : patterns)
      if (p.contributes != 0)
        append(l, parameters.empty() ? profile_records(p.uni, p.npr, cell, p.ph_shift != 0, p.lambda2) : parameters);
    append(l, after_profiles);
    return l;
  }
};

inline std::vector<std::string> phase_lines(const std::vector<Phase_File_Block>& phases, bool old_layout) {
  std::vector<std::string> l;
  for (const Phase_File_Block& ph : phases) append(l, ph.lines(old_layout));
  return l;
}

// The instrument lines of a time-of-flight pattern with the bank at 145
// degrees: zero line and the coefficients of the background model.
inline std::vector<std::string> tof_instrument_records(std::vector<std::string> background) {
  std::vector<std::string> l = {"!  Zero  Code  Dtt1  Code  Dtt2  Code  2ThetaBank", "  -3.5  0.0  7000.125  0.0  -1.5  0.0  145.0"};
  append(l, background);
  return l;
}
inline std::vector<std::string> coefficient_pairs(int n) {
  std::vector<std::string> l;
  for (int k = 0; k < n; ++k) append(l, {"  10.5  -2.25  0.125  0.0  0.0  0.0", "  91.0  0.0  0.0  0.0  0.0  0.0"});
  return l;
}

// Reads the lines, writes the updated text, reads that back and writes it
// again: the two readings and the two texts.
struct Round_Trip {
  Engine_State_Snapshot first, second;
  std::string first_text, second_text;
  int first_status = 0, second_status = 0;
};
inline Round_Trip round_trip(const std::vector<std::string>& lines) {
  Round_Trip r;
  r.first_status = read_control_file(lines);
  r.first = engine_state_snapshot();
  r.first_text = Updated_Control_File_Text();
  r.second_status = read_control_file(text_lines(r.first_text));
  r.second = engine_state_snapshot();
  r.second_text = Updated_Control_File_Text();
  return r;
}

// A phase of two bodies (spherical and cylindrical internal coordinates)
// and two free atoms, one with betas; with a layer axis b when asked.
inline Multi_File molecule_file(const std::vector<std::string>& commands = {}) {
  Phase_File_Block p;
  p.name = "Molecules";
  p.Jbt = 4;
  p.Nat = 6;
  p.symbol = "P 21/c";
  p.cell = "  5.0  10.0  6.0  90.0  100.0  90.0";
  p.commands = commands;
  p.atoms = {"O    O   0.1 0.2 0.3 0.5 1.0 0 0 0 0  # free",
             " 11 21 31 0 0",
             "C1   C   0.25 0.25 0.25 1.0 1.0 0.0 30.0 45.0 0",
             " 0 0 0 41 0 0 51 61",
             " 0.0 0.0 0.0 0.1 0.2 0.3 15.0 0.0 1 0",
             " 0 0 0 0 0 0 71",
             "C2   C   0 0 0 1.0 1.0 1 2 3 0",
             " 0 0 0 0 0 0 0 0",
             " 1.4 109.5 120.0",
             " 81 0 0",
             "N1   N   0.5 0.5 0.5 1.0 1.0 0.0 10.0 20.0 0",
             " 0 0 0 0 0 0 0 0",
             " 0.0 90.0 0.0 0.0 0.0 0.0 5.0 0.0 1 2",
             " 0 0 0 0 0 0 0",
             "N2   N   0 0 0 1.0 1.0 1 2 3 0",
             " 0 0 0 0 0 0 0 0",
             " 1.2 90.0 0.5",
             " 0 0 0",
             "OW   O   0.4 0.3 0.2 0.5 1.0 2 0 0 0",
             " 0 0 0 0 0",
             " 0.01 0.02 0.03 0.0 0.0 0.0",
             " 0 0 0 0 0 0"};
  Multi_File f;
  f.title = "Rigid bodies";
  f.weights = "W_PAT  1.0";
  f.rest = phase_lines({p}, false);
  return f;
}

class Writer_Test : public Control_File_Test {
 protected:
  // The phase blocks, atoms and parameter lines are read by the reader.
  Writer_Test() {
    Read_Phase_Blocks_Override = nullptr;
    Read_Atom_Lines_Override = nullptr;
    Read_Phase_Parameters_Override = nullptr;
    write_file("a.dat");
    write_file("b.dat");
    write_file("c.dat");
  }
};

}  // namespace control_file_writer_tests
