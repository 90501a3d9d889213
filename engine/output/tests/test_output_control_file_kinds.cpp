// The updated control file of the other phase kinds: symmetry modes,
// magnetic atoms in every layout, multipolar and orbital model atoms, and the
// scale, domain and extinction lines of integrated data. The fixed point of
// reading and writing over a corpus of our own control files, and the lines
// of a few layouts.
#include <gtest/gtest.h>

#include <algorithm>  // find, find_if
#include <array>
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "control_file_writer_test_files.h"

namespace control_file_writer_tests {
namespace {

// Ends each line with a newline, so an empty list gives an empty string. The tests stream the
// result after a failed read or comparison, to show the reader's errors or the differing fields
// with the failure.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The records the common snapshot leaves out that these phases fill.
struct Kind_Records {
  // The member initialisers copy the engine's global records, so declaring an object is what takes
  // the snapshot. The place of the declaration matters: it has to stand after the read it records
  // and before the next read, which overwrites the globals.
  Symmetry_Modes_Type modes = Symmetry_Modes;
  std::vector<Multipole_Record_Type> multipoles = Multipole_Records;
  std::array<Magnetic_Domain_Set_Type, Max_Domain_Sets> domains = Magnetic_Domain_Sets;
  std::array<Phase_Symmetry_Type, Max_Phases> symmetry = Phase_Symmetry;
  bool operator==(const Kind_Records&) const = default;
};

// Used both for the cell in a phase's header and for the cell line among the integrated
// parameters, so the two agree in a phase built here.
const std::string cubic_cell = "  4.0  4.0  4.0  90.0  90.0  90.0";

// The scale lines, extinction, cell and the pair after it of the
// integrated layout.
std::vector<std::string> integrated_parameters(const std::vector<std::string>& scale) {
  // The scale lines come first, in whatever number the caller gives, then three pairs of values
  // and codewords: extinction (0.125, codeword 21), the cell with none of its values refined, and
  // the pair whose first value, 0.5, is x-Lambda/2. A caller that passes too few or too many scale
  // lines shifts everything after them.
  std::vector<std::string> l = scale;
  append(l, {" 0.125 0.0 0.0 0.0 0.0 0.0 0.0  1", " 21.0 0 0 0 0 0 0", cubic_cell, " 0 0 0 0 0 0",
             " 0.5 0.0 0.0 0.0 0.0", " 0 0 0 0 0"});
  return l;
}

// The phase count is taken from the list, so it can't disagree with the phases written. A cry
// other than 0 sets the file's Cry; the corpus uses 4 to reach the integrated layout in a phase
// whose Irf is 0.
Multi_File file_of(const std::string& title, const std::vector<Phase_File_Block>& phases, int cry = 0) {
  Multi_File f;
  f.title = title;
  f.weights = "W_PAT  1.0";
  f.Cry = cry;
  f.Nph = static_cast<int>(phases.size());
  f.rest = phase_lines(phases, false);
  return f;
}

// A phase of the given type with a cubic cell, its parameters in pattern 1
// those of a constant-wavelength powder pattern.
Phase_File_Block phase_of(const std::string& name, int jbt, int nat) {
  // Nat is taken as given and not counted from the atom lines, which the caller adds later.
  // Whoever adds or removes an atom in one of the phases below must change the number passed here
  // too, or the reader will take the wrong lines as atoms.
  Phase_File_Block p;
  p.name = name;
  p.Jbt = jbt;
  p.Nat = nat;
  p.symbol = "P m -3 m";
  p.cell = cubic_cell;
  return p;
}

// Seven values and the codewords that refine them. A codeword 10 p + 1 refines its value as
// parameter p, so 11 to 71 stand for parameters 1 to 7, and 0 leaves a value fixed. The values all
// differ, so a writer that swapped two columns would be noticed.
const std::string seven = " 0.1 0.2 0.3 0.4 0.5 0.6 0.7";
const std::string seven_codes = " 11 21 31 41 51 61 71";
// Serves as a line of values and as a line of codewords alike: the second atom of the compact
// layout uses it for both.
const std::string zeros7 = " 0 0 0 0 0 0 0";

// --------------------------------------------------------------- corpus

Phase_File_Block modes_phase(int jbt) {
  // Two atoms carry three mode lines, since O1 moves in two modes. The A_MODES line announces 5
  // amplitudes and then a list of 4 signed numbers: +1 and +3 are refined (codewords 31 and 41
  // below), -2 and -5 are named but fixed, and 4 is not named. The reader turns this into the
  // flags 1, 0, 1, -1, 0.
  Phase_File_Block p = phase_of("Modes FIX xyz", jbt, 2);
  p.atoms = {"Ti1  TI  0.5 0.5 0.5 0.3 1.0 0 0 0 0", " 0 0 0 0 0", "O1   O   0.5 0.5 0.0 0.5 1.0 0 0 0 0",
             " 0 0 0 0 0",
             "V_MODES   3",
             "   1  Ti1  GM4-  0.0 0.0 1.0  0.5",
             "   2  O1   GM4-  0.0 0.0 -1.0  0.25",
             "   3  O1   GM5-  1.0 0.0 0.0  0.125",
             "A_MODES    5        4    1   -2    3   -5",
             "Max_Amplitude   1.5",
             "      A1_GM4-   0.0125  31.0",
             "      A2_GM4-   -0.25  0.0",
             "      A3_GM5-   0.5  41.0",
             "      A4_GM5-   0.0  0.0",
             "      A5_X1     0.0  0.0"};
  return p;
}

// Nuclear-and-magnetic atoms of every kind after the codes line.
Phase_File_Block nuclear_and_magnetic_phase(int jbt, const std::vector<std::string>& more) {
  // Eight atoms, each with a different run of lines after its codes. The form-factor name and the
  // integer before the last on the atom line (N_t) decide that run: 3 on Fe1 brings a moment pair
  // and a beta pair, -1 on Co1 brings nothing. O2, with 5, ends on a beta pair, while O1, with -5,
  // has none. A line too many or too few would put all later atoms out of step.
  Phase_File_Block p = phase_of("Nuclear and magnetic", jbt, 8);
  p.more = more;
  // The flag has to follow the lines: More at 1 announces the extra line, and at 0 the reader must
  // not find one.
  p.More = more.empty() ? 0 : 1;
  // The two domain fractions add up to 1, 0.6 and 0.4. They fill the domain records that
  // Kind_Records compares.
  p.commands = {"MAGDOM  u,v,w : 0.6 0.0", "MAGDOM -u,-v,-w : 0.4 0.0"};
  // The beta codewords of Fe1 are given with a seventh number, 0, which the writer does not
  // repeat: it writes six. The S1 atom ends on a ylmp line that begins with its number of terms,
  // 2, and an index line with three integers a term, (1 0 1) and (2 2 -1).
  p.atoms = {
      "Fe1  FE   1  0  0.1 0.2 0.3 0.3 1.0  3 0  # moment",
      " 0 0 0 61 0",
      seven,
      seven_codes,
      " 0.01 0.02 0.03 0.004 0.005 0.006",
      " 1 2 3 4 5 6 0",
      "Co1  CO   0  0  0.5 0.5 0.5 0.3 1.0  -1 0",
      " 0 0 0 0 0",
      "Ni1  MULT 1  0  0.25 0.25 0.25 0.3 1.0  4 0",
      " 0 0 0 0 0",
      seven, seven_codes, seven, seven_codes, seven, seven_codes, seven, seven_codes,
      " 1.1 1.2 1.3 1.4", " 11 21 31 41",
      " 1 2 3 4 5 6",
      " 90.0 0 0 1",
      "O1   QUAD 0  0  0.1 0.1 0.1 0.3 1.0  -5 0",
      " 0 0 0 0 0",
      seven, seven_codes, " 0.1 0.2 0.3 0.4", " 11 21 31 41",
      " 4 1",
      "  3 1 O1 O2 O3 O4  ",
      "O2   DIPO 0  0  0.2 0.1 0.1 0.3 1.0  5 0",
      " 0 0 0 0 0",
      seven, seven_codes, seven, seven_codes,
      " 2 1",
      " 45.0 1 0 0",
      " 0.01 0.02 0.03 0.0 0.0 0.0",
      " 1 2 3 0 0 0",
      "O3   HXAP 0  0  0.3 0.1 0.1 0.3 1.0  4 0",
      " 0 0 0 0 0",
      seven, seven_codes, seven, seven_codes, " 1.5", " 11",
      " 3 2",
      " 30.0 0 1 0",
      "O4   DISP 0  0  0.4 0.1 0.1 0.3 1.0  4 0",
      " 0 0 0 0 0",
      seven, seven_codes, " 0.1 0.2 0.3", " 11 21 31",
      " 2 2 1",
      "  1 2 Fe1 Co1 Ni1 O1",
      "S1   SASH 0  0  0.5 0.1 0.1 0.3 1.0  4 0",
      " 0 0 0 0 0",
      seven, seven_codes, seven, seven_codes,
      "ylmp  2  1 0 0  0 1 0  0 0 1",
      "  1 0 1  2 2 -1",
  };
  return p;
}

Phase_File_Block moment_set_phase(int jbt) {
  // Mn1 ends its line with 1 and 2: N_t is 1, which brings the moment pair, and the 2 asks for two
  // further pairs, each with two integers of its own after the seven values. Mn2 (N_t 2) has betas
  // and no moment, Mn3 (5) has two pairs of seven and then betas, and Mn4 (0) has nothing after
  // its codes.
  Phase_File_Block p = phase_of("Further moment sets", jbt, 5);
  p.Nvk = 2;
  p.atoms = {"Mn1  MN   1  1  0.1 0.2 0.3 0.5 1.0  1 2",
             " 0 0 0 0 0",
             " 1 2 3 4 5 0.5 0.25",
             seven_codes,
             " 1.1 1.2 1.3 1.4 1.5 1.6 1.7  1 2",
             seven_codes,
             " 2.1 2.2 2.3 2.4 2.5 2.6 2.7  0 1",
             " 1 2 3 4 5 6 7",
             "Mn2  MN   0  0  0.5 0.5 0.5 0.5 1.0  2 0",
             " 0 0 0 0 0",
             " 0.01 0.02 0.03 0.0 0.0 0.0",
             " 1 2 3 0 0 0",
             "Mn3  MN   0  0  0.2 0.5 0.5 0.5 1.0  5 0",
             " 0 0 0 0 0",
             seven, seven_codes, seven, seven_codes,
             " 0.01 0.02 0.03 0.0 0.0 0.0",
             " 1 2 3 0 0 0",
             "Mn4  MN   0  0  0.3 0.5 0.5 0.5 1.0  0 0",
             " 0 0 0 0 0",
             // A negative form-factor kind reads the moment lines.
             "Mn5  MN   1  2  0.4 0.5 0.5 0.5 1.0  -4 0",
             " 0 0 0 0 0",
             seven,
             seven_codes};
  // A line of vector components and a line of codewords for each of the two vectors that Nvk
  // announces, so Nvk and this list have to change together.
  p.after_profiles = {"  0.5  0.0  0.0", "  0.0  0.0  0.0", "  0.0  0.5  0.0", "  0.0  0.0  0.0"};
  return p;
}

Phase_File_Block compact_phase(int jbt, int isy, const std::vector<std::string>& more,
                               const std::vector<std::string>& symmetry = {}) {
  // Four lines an atom: eight values (x, y, z, B, occupation and three moment components) with
  // eight codewords, then seven values with seven codewords. Mn1 numbers its parameters 1 to 15
  // straight through, codewords 11 to 151, so a codeword written in the wrong column can't pass
  // for its neighbour. Mn2 is all zeros apart from position, B and occupation.
  Phase_File_Block p = phase_of("Compact moments", jbt, 2);
  p.Isy = isy;
  p.more = more;
  p.More = more.empty() ? 0 : 1;
  // Symmetry lines given by the caller stand before the atoms, hence the start of p.atoms with
  // them and the append afterwards. The symbol changes as well, as P -1 fits the two operators of
  // basis_symmetry, the identity and the inversion.
  if (!symmetry.empty()) p.symbol = "P -1";
  p.atoms = symmetry;
  append(p.atoms, {"Mn1  MN   1  0  0.1 0.2 0.3 0.5 1.0  3.0 0.0 20.0  # moment",
             " 11 21 31 41 51 61 71 81",
             " 0.5 0.6 0.7 0.01 0.02 0.03 0.25",
             " 91 101 111 121 131 141 151",
             "Mn2  MN   0  0  0.5 0.5 0.5 0.5 1.0  0 0 0",
             " 0 0 0 0 0 0 0 0",
             zeros7,
             zeros7});
  return p;
}

// Two operators, and after each SYMM line two BASR and BASI pairs. N_Bas is 3, so a BASR or BASI
// line holds nine numbers, three vectors of three components, and the indicator line holds three
// values. The counts in the second line must match the lines that follow. The second operator has
// the signs of the first reversed, so mixing up the two changes the data.
const std::vector<std::string> basis_symmetry = {
    "! Nsym   Cen  Laue Ireps N_Bas", "   2   1   1  -2   3", "! Real(0)-Imaginary(1) indicator for Ci", "   0   0   1",
    "SYMM x,y,z",   "BASR  1 0 0  0 1 0  0 0 1",   "BASI  0 0 0  0 0 0  0 0 0",   "BASR  2 0 0  0 2 0  0 0 2",
    "BASI  0 0 0  0 0 0  0 0 0.5",   "SYMM -x,-y,-z", "BASR -1 0 0  0 -1 0  0 0 -1", "BASI  0 0 0  0 0 0  0 0 0",
    "BASR -2 0 0  0 -2 0  0 0 -2", "BASI  0 0 0  0 0 0  0 0 -0.5"};

Phase_File_Block integrated_phase(int irf, int domains, const std::vector<std::string>& scale) {
  Phase_File_Block p = phase_of("Integrated", 0, 1);
  // The number of domains is the seventh integer of the extra line, after the six common ones and
  // in a field of seven characters. Without domains there is no extra line and More keeps its
  // default.
  if (domains != 0) {
    p.More = 1;
    p.more = {ints({0, 0, 0, 0, 0, 0}) + fio::fmt("(I7)", domains)};
  }
  p.atoms = {"Fe1  Fe  0.0 0.0 0.0 0.35 1.0 0 0 0 0", "  0.0  0.0  0.0  71.0  0.0"};
  p.Irf = irf;
  p.parameters = integrated_parameters(scale);
  return p;
}

// Twenty-four scale factors, Sc_j = j / 10 refined as parameter j; the pair
// after the cell holds zeros where the writer repeats Sc22 to Sc24, as a
// file written by hand does.
Phase_File_Block twenty_four_scales_phase() {
  // Starts from the integrated phase with no scale lines and replaces the parameters once the
  // lines are built, since they have to stand before the extinction and cell lines.
  Phase_File_Block p = integrated_phase(4, 0, {});
  std::vector<std::string> scale;
  // Four rounds with first at 1, 7, 13 and 19, each giving a line of six values and a line of six
  // codewords. For j = 24 these are 2.400 and 241.00, which leave blanks in their fields of eight,
  // so the columns stay apart.
  for (int first = 1; first <= 24; first += 6) {
    std::string values, codes;
    for (int j = first; j < first + 6; ++j) {
      values += fio::fmt("(F8.3)", 0.1f * static_cast<float>(j));
      codes += fio::fmt("(F8.2)", 10.0f * static_cast<float>(j) + 1.0f);
    }
    // Just the first line of values ends with the count, 24, which tells the reader how many scale
    // lines follow.
    scale.push_back(first == 1 ? values + "  24" : values);
    scale.push_back(codes);
  }
  p.parameters = integrated_parameters(scale);
  return p;
}

// The same phase with a SASH form factor of no terms (its index line
// holds zeros, which the reader does not use).
Phase_File_Block sash_without_terms_phase() {
  Phase_File_Block p = nuclear_and_magnetic_phase(10, {});
  // The bound i + 1 leaves room for the index line that follows a ylmp line, as both are replaced.
  // The number of terms goes from 2 to 0, the axes stay as they are, and the index line stays in
  // place with zeros, so the count of lines does not change.
  for (std::size_t i = 0; i + 1 < p.atoms.size(); ++i)
    if (p.atoms[i].rfind("ylmp", 0) == 0) {
      p.atoms[i] = "ylmp  0  1 0 0  0 1 0  0 0 1";
      p.atoms[i + 1] = "  0 0 0";
    }
  return p;
}

// A control file as the reader takes it, and a name that tells the cases apart in failure
// messages. One test also looks a case up by that name, so renaming a case may need a change
// there.
struct Corpus_Case {
  const char* name;
  std::vector<std::string> lines;
};

// Tests below take cases 2, 5, 7, 12, 13 and 14 by their place, counted from 0: type 10, type 15,
// compact type 1, seven scale factors, three domains and eight domains. A new case therefore
// belongs at the end; one put in further up would make those tests read another file.
std::vector<Corpus_Case> corpus() {
  // The third integer, 2, asks for helices, and the last field, seven characters wide as in
  // integrated_phase, gives no domains.
  const std::vector<std::string> helix = {ints({0, 0, 2, 0, 0, 0}) + "      0"};
  // A second phase with the same atoms, under its own name and without the domain commands. Both
  // phases fill the same tables of form-factor records, so the second one's records must be stored
  // after those of the first and be written back with the right atoms.
  Phase_File_Block second_model_phase = nuclear_and_magnetic_phase(10, {});
  second_model_phase.name = "Second model phase";
  second_model_phase.commands.clear();
  return {
      {"symmetry modes, type 6", file_of("Modes", {modes_phase(6)}).lines()},
      {"symmetry modes, type -6", file_of("Modes", {modes_phase(-6)}).lines()},
      {"nuclear and magnetic, type 10", file_of("Type 10", {nuclear_and_magnetic_phase(10, {})}).lines()},
      {"type -10 with helices",
       file_of("Type -10", {nuclear_and_magnetic_phase(-10, helix)}).lines()},
      {"two model phases share the record counters",
       file_of("Two model phases", {nuclear_and_magnetic_phase(10, {}), second_model_phase}).lines()},
      {"further moment sets, type 15", file_of("Type 15", {moment_set_phase(15)}).lines()},
      {"further moment sets, type -15", file_of("Type -15", {moment_set_phase(-15)}).lines()},
      {"compact, type 1", file_of("Type 1", {compact_phase(1, 0, {})}).lines()},
      {"compact, type -1 with helices", file_of("Type -1", {compact_phase(-1, 0, helix)}).lines()},
      {"compact, type 1 with basis functions",
       file_of("Basis functions", {compact_phase(1, -2, {}, basis_symmetry)}).lines()},
      {"compact, type 5", file_of("Type 5", {compact_phase(5, 0, {})}).lines()},
      {"compact, type -5", file_of("Type -5", {compact_phase(-5, 0, {})}).lines()},
      {"integrated, seven scale factors",
       file_of("Irf 4", {integrated_phase(4, 0,
                                          {" 1.5 0.1 0.2 0.3 0.4 0.5  7", " 11 0 0 0 0 0", " 0.7 0.8 0.9 1.0 1.1 1.2",
                                           " 0 0 0 0 0 0"})})
           .lines()},
      {"integrated, three domains",
       file_of("Irf -4", {integrated_phase(-4, 3, {" 1.5 0.2 0.3 0.5 0 0", " 11 21 0 0 0 0"})}).lines()},
      {"integrated, eight domains",
       file_of("Irf 4", {integrated_phase(4, 8, {" 1.5 0.1 0.1 0.1 0.1 0.1", " 11 0 0 0 0 31", " 0.1 0.1 0.3",
                                                 " 41 0 0 0 0 0"})})
           .lines()},
      {"integrated by Cry 4",
       file_of("Cry 4", {integrated_phase(0, 0, {" 1.5 0 0 0 0 0  0", " 11 0 0 0 0 0"})}, 4).lines()},
      {"integrated, twenty-four scale factors", file_of("Irf 4", {twenty_four_scales_phase()}).lines()},
      // Last, as the edge-line tests take cases by their place.
      {"a SASH form factor of no terms", file_of("No SASH terms", {sash_without_terms_phase()}).lines()},
  };
}

class Kinds_Fixed_Point : public Writer_Test {};

// The written text is not compared with the hand-made lines, whose spacing differs from the
// writer's. What has to hold is that the data survive a rewrite and that a second rewrite gives
// the same text as the first. Comparing data alone would miss text that keeps changing, and
// comparing text alone would miss a value that both writings lose.
TEST_F(Kinds_Fixed_Point, ReadWriteReadGivesTheSameDataAndWriteAgainTheSameFile) {
  for (const Corpus_Case& c : corpus()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read_control_file(c.lines), 0) << joined_lines(error_lines());
    // The state, the extra records and the text all have to be taken before the next read, which
    // replaces the engine's data.
    const Engine_State_Snapshot first = engine_state_snapshot();
    const Kind_Records first_records;
    const std::string first_text = Updated_Control_File_Text();
    ASSERT_EQ(read_control_file(text_lines(first_text)), 0) << joined_lines(error_lines()) << "\n" << first_text;
    Engine_State_Snapshot second = engine_state_snapshot();
    const Kind_Records second_records;
    // The line number belongs to the file that was read, not to the model, and the two files need
    // not agree in it. Making the two equal keeps it out of the differences.
    second.findfmt_line_number = first.findfmt_line_number;
    const std::vector<std::string> d = differences(first, second);
    EXPECT_TRUE(d.empty()) << joined_lines(d) << "\n" << first_text;
    // Compared record by record and not as a whole, so that a failure tells which of them changed;
    // the written file is printed in place of the records.
    EXPECT_TRUE(first_records.modes == second_records.modes) << first_text;
    EXPECT_TRUE(first_records.multipoles == second_records.multipoles) << first_text;
    EXPECT_TRUE(first_records.domains == second_records.domains) << first_text;
    EXPECT_TRUE(first_records.symmetry == second_records.symmetry) << first_text;
    EXPECT_EQ(Updated_Control_File_Text(), first_text);
  }
}

// ------------------------------------------------------------ edge lines

class Kind_Lines : public Writer_Test {
 protected:
  // Composes the text afresh on each call, so a test sees the changes it has made to the engine's
  // data since the last read.
  std::vector<std::string> written() { return text_lines(Updated_Control_File_Text()); }
  // The n lines after the first line equal to `line`.
  std::vector<std::string> after(const std::string& line, int n) {
    // A local copy is needed because the iterators below must belong to one vector, and each call
    // of written() returns a new one.
    const std::vector<std::string> l = written();
    const auto at = std::find(l.begin(), l.end(), line);
    // The distance to the end counts the matched line itself, so n lines after it need a distance
    // of at least n + 1. On a failure the single returned line names the line looked for, which
    // then shows up in the comparison.
    if (at == l.end() || l.end() - at <= n) return {"(no line " + line + ")"};
    return std::vector<std::string>(at + 1, at + 1 + n);
  }
};

// One count on the line can mean several things, so the writer has to choose a form that the
// reader can't take for another. With 12 amplitudes, 12 refines them all and -12 fixes them all;
// -3 says that none is named, and other counts begin a signed list. Where the count would clash,
// the flags are written out: with 3 amplitudes -3 would fix them all, and with 2 a count of 2
// would be the special flag.
TEST_F(Kind_Lines, AmplitudeLineReadsBackToTheSameFlags) {
  struct Case {
    const char* what;
    int nam;
    std::vector<int> flags;
    std::string line;  // the beginning of the line
  };
  const std::vector<int> ones(12, 1), zeros(12, 0);
  std::vector<int> many(500, 0);
  for (std::size_t k = 0; k < many.size(); k += 2) many[k] = 1;
  const Case cases[] = {
      {"all refined", 12, ones, "A_MODES   12       12"},
      {"none refined", 12, zeros, "A_MODES   12      -12"},
      {"a list", 5, {1, 0, 1, -1, 0}, "A_MODES    5        4    1   -2    3   -5"},
      {"none named", 5, {-1, -1, -1, -1, -1}, "A_MODES    5    -3"},
      {"none named of three: -3 would fix them all", 3, {-1, -1, -1}, "A_MODES    3     -1 -1 -1"},
      {"the special flag", 5, {2}, "A_MODES    5     2"},
      {"two refined: a count of 2 reads as a flag", 2, {1, 1}, "A_MODES    2      1  1"},
      {"one named of many", 10, {1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "A_MODES   10      1 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
      {"no amplitudes", 0, {}, "A_MODES    0        0"},
      {"500 flags on one line", 500, many, "A_MODES  500     1 0 1 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read again for each case, so that flags and names set by the case before do not carry over.
    ASSERT_EQ(read_control_file(file_of("Modes", {modes_phase(6)}).lines()), 0) << joined_lines(error_lines());
    Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, 1);
    // The number of amplitudes is held in the modes record and in the phase's Furth, and both have
    // to change together for the writer and the later reading to agree.
    modes.N_Amplitudes = c.nam;
    at1(Phase_Flags, 1).Furth = c.nam;
    // Every amplitude written has its name, which its line needs.
    for (int k = static_cast<int>(modes.Amplitude_Name.size()) + 1; k <= c.nam; ++k)
      modes.Amplitude_Name.push_back("A" + std::to_string(k));
    // Clears the whole table first, since a case gives fewer flags than the table holds and those
    // read from the file would otherwise remain behind it. The special-flag case gives one value,
    // 2, and relies on zeros after it.
    modes.Amplitude_Flags.fill(0);
    std::copy(c.flags.begin(), c.flags.end(), modes.Amplitude_Flags.begin());
    if (c.nam == 0) modes.Amplitude_Flags[0] = -3;  // as the reader leaves an empty line
    // A copy, as the read below overwrites the table that modes refers to.
    const std::array<int, Max_Amplitude_Flags> flags = modes.Amplitude_Flags;
    const std::vector<std::string> line = after("! Amplitudes of Symmetry Modes  ", 2);
    // Just the beginning is compared, which keeps the case of 500 flags short in the table; the
    // reading below checks the rest.
    EXPECT_EQ(line[0].substr(0, c.line.size()), c.line);
    // One line: the largest amplitude follows it.
    EXPECT_EQ(line[1], "Max_Amplitude    1.5000");
    ASSERT_EQ(read_control_file(written()), 0) << joined_lines(error_lines());
    // The reader takes the first 100 flags a line gives.
    std::array<int, Max_Amplitude_Flags> taken = flags;
    // For 500 amplitudes the line holds 500 flags, but flags 101 to 500 come back as 0, so the
    // expected table is cut in the same way.
    if (c.nam > 100) std::fill(taken.begin() + 100, taken.end(), 0);
    EXPECT_EQ(at1(Symmetry_Modes.Phase, 1).Amplitude_Flags, taken);
  }
}

TEST_F(Kind_Lines, ModeLinesCarryTheRefinedAmplitudes) {
  ASSERT_EQ(read_control_file(file_of("Modes", {modes_phase(-6)}).lines()), 0) << joined_lines(error_lines());
  // The refinement changes the amplitude in the phase's slot of pattern 1.
  Profile_Parameters.Profile_Value(1, 98, 1) = 0.75f;
  // The file gave 0.0125 for the first amplitude, and the slot now holds 0.75. The line expected
  // further down shows 0.750000 with its codeword still 31, so the writer takes the amplitude from
  // the profile slot and not from what was read with the modes.
  EXPECT_EQ(after("! Polarisation Vectors of Symmetry Modes for each atom ", 3),
            (std::vector<std::string>{"V_MODES    3",
                                      "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff",
                                      "   1  Ti1     GM4-            0.000000  0.000000  1.000000    0.500000"}));
  EXPECT_EQ(after("Max_Amplitude    1.5000", 2),
            (std::vector<std::string>{"      A1_GM4-             0.750000     31.000000",
                                      "      A2_GM4-            -0.250000      0.000000"}));
}

TEST_F(Kind_Lines, DomainFractions) {
  ASSERT_EQ(read_control_file(corpus()[13].lines), 0) << joined_lines(error_lines());
  // There are four values but three codewords: 11 for the scale, 21 for domain 1 and 0 for domain
  // 2. The last fraction has none, because it is what the others leave: 1 - 0.2 - 0.3 = 0.5.
  EXPECT_EQ(after("!  Scale Factor + Domain Fractions ", 3),
            (std::vector<std::string>{"!    Scale           Dom1        Dom2        Dom3",
                                      " " + fio::fmt("(G12.4)", 1.5f) + "    0.200000    0.300000    0.500000",
                                      "        11.00       21.00        0.00"}));
  // Fraction 3 is computed each time, not stored.
  Profile_Parameters.Profile_Value(1, 4, 1) = 0.0f;
  EXPECT_EQ(after("!  Scale Factor + Domain Fractions ", 2)[1],
            " " + fio::fmt("(G12.4)", 1.5f) + "    0.200000    0.300000    0.500000");
  // The writer puts the computed fraction in the text and leaves the slot as it was, so writing
  // the file does not alter the model.
  EXPECT_EQ(Profile_Parameters.Profile_Value(1, 4, 1), 0.0f);

  ASSERT_EQ(read_control_file(corpus()[14].lines), 0) << joined_lines(error_lines());
  // With eight domains five fractions share the first line with the scale, and the other three go
  // to a second pair of lines, the last being 1 - 7 x 0.1 = 0.3. Asking for seven lines takes in
  // the extinction heading, which proves that nothing else is written between.
  EXPECT_EQ(after("!  Scale Factor + Domain Fractions ", 7),
            (std::vector<std::string>{"!    Scale           Dom1        Dom2        Dom3        Dom4        Dom5",
                                      " " + fio::fmt("(G12.4)", 1.5f) +
                                          "    0.100000    0.100000    0.100000    0.100000    0.100000",
                                      "        11.00        0.00        0.00        0.00        0.00       31.00",
                                      "!       Dom 6       Dom 7       Dom 8",
                                      "     0.100000    0.100000    0.300000", "        41.00        0.00",
                                      "!  Extinction Parameters "}));

  // A count beyond the table writes no fraction line; the reader refuses it.
  at1(Phase_Flags, 1).N_Domains = 25;
  EXPECT_EQ(after("!  Scale Factor + Domain Fractions ", 1)[0], "!  Extinction Parameters ");
  EXPECT_NE(read_control_file(written()), 0);
}

TEST_F(Kind_Lines, ScaleFactorsAndExtinction) {
  ASSERT_EQ(read_control_file(corpus()[12].lines), 0) << joined_lines(error_lines());
  const std::string g = fio::fmt("(G12.4)", 1.5f);
  // Eleven lines are taken so that one comparison of places covers both blocks: 2 holds the scale
  // values with the count 7 at the end, 4 the heading of the second scale line, and 9 and 10 the
  // extinction values and codewords.
  std::vector<std::string> l = after("!-------> Scale, Extinction and  Cell Parameters for Pattern #  1", 11);
  EXPECT_EQ(l[2], g + fio::fmt("(5G12.4)", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f) + "     7");
  EXPECT_EQ(l[4], "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
  EXPECT_EQ(l[9], fio::fmt("(7G11.4)", 0.125f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) + "   1");
  EXPECT_EQ(l[10], "      21.00       0.00       0.00       0.00       0.00       0.00       0.00");
  EXPECT_TRUE(has_line(written(), "! x-Lambda/2  +          Not yet used parameters"));
  // A count of -1 is still written at the end of the first line, but brings no second pair: the
  // extinction heading follows the first codewords directly.
  Phase_Pattern(1, 1).Num_ScaleFact = -1;
  l = after("!  Scale Factors ", 4);
  EXPECT_EQ(l[1], g + fio::fmt("(5G12.4)", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f) + "    -1");
  EXPECT_EQ(l[3], "!  Extinction Parameters ");
}

// Sc22 to Sc24 (slots 36 to 38) are read from their scale line, not from the
// zeros of the pair after the cell; the writer repeats them on that pair, and
// the file reads back to the same 24 factors and codewords.
TEST_F(Kind_Lines, TwentyFourScaleFactorsKeepTheirLastThree) {
  // Kept in a variable because the iterator found below points into it; searching a temporary
  // would leave the iterator dangling.
  const std::vector<Corpus_Case> files = corpus();
  const auto it = std::find_if(files.begin(), files.end(), [](const Corpus_Case& c) {
    return std::string(c.name) == "integrated, twenty-four scale factors";
  });
  ASSERT_NE(it, files.end());
  // Slot of each scale factor, in order. The numbering has gaps: Sc1 to Sc5 take slots 1 to 5, Sc6
  // takes 12, Sc7 to Sc21 take 20 to 34, and Sc22 goes on at 36, because 35 holds x-Lambda/2.
  const std::array<int, 24> slots = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                     32, 33, 34, 36, 37, 38};
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass == 1 ? "as written by hand" : "as the writer wrote it");
    // On the second pass the file is composed from the data the first pass read, so the order of
    // the passes matters.
    const std::vector<std::string> lines = pass == 1 ? it->lines : written();
    ASSERT_EQ(read_control_file(lines), 0) << joined_lines(error_lines());
    ASSERT_EQ(Phase_Pattern(1, 1).Num_ScaleFact, 24);
    for (int j = 1; j <= 24; ++j) {
      const int slot = slots[static_cast<std::size_t>(j - 1)];
      // Compared as nearly equal floats, since 0.1f times j can differ in its last bits from the
      // value read from the decimal text.
      EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, slot, 1), 0.1f * static_cast<float>(j)) << "Sc" << j;
      EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Code(1, slot, 1), 10.0f * static_cast<float>(j) + 1.0f) << "Sc" << j;
    }
    EXPECT_FLOAT_EQ(Profile_Parameters.Profile_Value(1, 35, 1), 0.5f) << "x-Lambda/2";
  }
  EXPECT_EQ(after("! x-Lambda/2  +          Not yet used parameters", 2),
            (std::vector<std::string>{fio::fmt("(5F12.5)", 0.5f, 2.2f, 2.3f, 2.4f, 0.0f),
                                      fio::fmt("(5F12.2)", 0.0f, 221.0f, 231.0f, 241.0f, 0.0f)}));
}

// Negative coordinates, moments and codewords that fill their fields are
// written with a blank before them in every atom layout, so that the file
// reads back to the same values: an ordinary phase, a rigid-body phase and
// every phase kind of the corpus, every atom with x, y, z of -0.23980,
// -0.66667, -0.12345 and, where the layout gives it a moment, components of
// -2.655 .. -7.655 (slots 6 to 11), all with codewords below -1000.
TEST_F(Kind_Lines, NegativeCoordinatesAndMomentsOfEveryAtomKindReadBack) {
  std::vector<Corpus_Case> files = corpus();
  Phase_File_Block ordinary = phase_of("Ordinary atoms", 0, 2);
  ordinary.atoms = {"Fe1  FE  0.1 0.2 0.3 0.35 1.0 0 0 2 0", " 11 21 31 41 0", " 0.01 0.02 0.03 0.001 0.002 0.003",
                    " 0 0 0 0 0 0", "O1   O   0.5 0.5 0.5 0.5 1.0 0 0 0 0", " 0 0 0 0 0"};
  files.push_back({"ordinary atoms, one with betas", file_of("Ordinary", {ordinary}).lines()});
  files.push_back({"rigid bodies and free atoms", molecule_file().lines()});
  const std::array<float, 3> xyz = {-0.23980f, -0.66667f, -0.12345f};
  for (const Corpus_Case& c : files) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read_control_file(c.lines), 0) << joined_lines(error_lines());
    // A reference to the engine's own record, so has_moment sees the flags and atom kinds of the
    // latest reading, also after the rewritten file has been read back. The number of atoms below
    // is a plain copy.
    const Phase_Flags_Type& f = at1(Phase_Flags, 1);
    // The atoms whose moment lines the layout has: every atom of the
    // compact layout (types 1 and 5), those of N_t 1 or 3 in type 10, those
    // of N_t other than 0, 2, 4 and 5 in type 15.
    const auto has_moment = [&](int n) {
      const int jbt = std::abs(f.Jbt), nt = at1(Atom_Parameters.N_t, n);
      if (jbt == 1 || jbt == 5) return true;
      if (jbt == 10) return nt == 1 || nt == 3;
      return jbt == 15 && nt != 0 && nt != 2 && nt != 4 && nt != 5;
    };
    const int atoms = f.Nat;
    ASSERT_GT(atoms, 0);
    Atom_Parameters_Type& A = Atom_Parameters;
    for (int n = 1; n <= atoms; ++n) {
      for (int k = 1; k <= 3; ++k) {
        A.Atom_Value(n, k) = xyz[static_cast<std::size_t>(k - 1)];
        // The term 3 n + k differs for each atom and coordinate, so no two codewords are equal.
        // Atom 1 gets -1041, -1051 and -1061, atom 2 goes on with -1071. A codeword written into
        // the wrong field therefore shows.
        A.Atom_Code(n, k) = -(1000.0f + 10.0f * static_cast<float>(n * 3 + k)) - 1.0f;
      }
      if (has_moment(n))
        for (int k = 6; k <= 11; ++k) A.Atom_Value(n, k) = -0.655f - static_cast<float>(k - 4);
    }
    // A is a reference to the engine's table, which the next read overwrites; this copy holds the
    // values to compare with.
    const Atom_Parameters_Type set = A;
    const Updated_Control_File composed = Compose_Updated_Control_File();
    // The composed file also reports what could not be read back; the test wants that to be empty
    // before it reads the text itself.
    EXPECT_TRUE(composed.unreadable.empty()) << composed.unreadable << "\n" << composed.text;
    ASSERT_EQ(read_control_file(text_lines(composed.text)), 0) << joined_lines(error_lines()) << "\n" << composed.text;
    for (int n = 1; n <= atoms; ++n) {
      for (int k = 1; k <= 3; ++k) {
        EXPECT_FLOAT_EQ(A.Atom_Value(n, k), set.Atom_Value(n, k)) << "atom " << n << ", coordinate " << k;
        EXPECT_FLOAT_EQ(A.Atom_Code(n, k), set.Atom_Code(n, k)) << "atom " << n << ", codeword " << k;
      }
      if (has_moment(n)) {
        // The tolerance is half a unit of the third decimal, as the compact layout writes moment
        // components with three decimals.
        for (int k = 6; k <= 11; ++k)
          EXPECT_NEAR(A.Atom_Value(n, k), set.Atom_Value(n, k), 5.0e-4) << "atom " << n << ", slot " << k;
      }
    }
    // Written again, the file is the same (but for a rigid-body phase,
    // whose writer turns the angles of its bodies into degrees in the
    // engine's data, which the run's set-up turns back into radians).
    if (std::abs(f.Jbt) != 4) {
      EXPECT_EQ(Updated_Control_File_Text(), composed.text);
    }
  }
}

// Spherical moments that the run does not refine keep every digit (a phi
// of -123.4567 in an F8.3 field), and a B too wide for its field is written
// whole: the rewrite reads back to the same model, every field, and
// written again gives the same text.
TEST_F(Kind_Lines, MomentAnglesNotRefinedKeepEveryDigit) {
  ASSERT_EQ(read_control_file(corpus()[7].lines), 0) << joined_lines(error_lines());
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  // A negative type with Isy and Hel at 0 makes the three moment columns Rm, Rphi and Rtheta, the
  // spherical form, although the file read was of type 1.
  f.Jbt = -1, f.Isy = 0, f.Hel = 0;
  Atom_Parameters_Type& A = Atom_Parameters;
  const std::array<float, 3> moment = {2.0f, -123.4567f, 12.345678f};  // Rm, Rphi, Rtheta
  // Zero codewords mark the components as not refined, the condition under which all digits must
  // be kept. In F8.3 the phi of -123.4567 would become -123.457 and the model would change with a
  // rewrite.
  for (int k = 6; k <= 8; ++k) {
    A.Atom_Value(1, k) = moment[static_cast<std::size_t>(k - 6)];
    A.Atom_Code(1, k) = 0.0f;
  }
  A.Atom_Value(1, 4) = 123456.78f;  // B
  A.Atom_Code(1, 4) = 0.0f;
  const std::string first_text = Updated_Control_File_Text();
  ASSERT_EQ(read_control_file(text_lines(first_text)), 0) << joined_lines(error_lines()) << "\n" << first_text;
  // Taken after the written file was read back, so both snapshots compared below come from files
  // the writer made.
  const Engine_State_Snapshot first = engine_state_snapshot();
  // Exact equality on purpose: a tolerance would hide a lost digit.
  for (int k = 6; k <= 8; ++k)
    EXPECT_EQ(A.Atom_Value(1, k), moment[static_cast<std::size_t>(k - 6)]) << "slot " << k << "\n" << first_text;
  EXPECT_EQ(A.Atom_Value(1, 4), 123456.78f) << first_text;
  const std::string second_text = Updated_Control_File_Text();
  EXPECT_EQ(second_text, first_text);
  ASSERT_EQ(read_control_file(text_lines(second_text)), 0) << joined_lines(error_lines());
  Engine_State_Snapshot second = engine_state_snapshot();
  second.findfmt_line_number = first.findfmt_line_number;
  const std::vector<std::string> d = differences(first, second);
  EXPECT_TRUE(d.empty()) << joined_lines(d);
}

TEST_F(Kind_Lines, NuclearAndMagneticAtomLines) {
  ASSERT_EQ(read_control_file(corpus()[2].lines), 0) << joined_lines(error_lines());
  // A layer axis does not change the coordinates of this layout.
  at1(Phase_Commands, 1).Layer_Kind = 1;
  at1(Phase_Commands, 1).Layer_Coordinates_Fractional = true;
  // If the layer axis were applied here, the x of Fe1 would be written as 0.1 x 10 = 1.0; the line
  // expected below keeps 0.10000. The compact layout behaves differently, as CompactLayout shows.
  at1(Phase_Cell, 1).Lengths = {10.0f, 10.0f, 10.0f};
  const std::string fe = "Fe1    FE        1  0    0.10000   0.20000   0.30000   0.30000   1.00000    3    0  # moment";
  EXPECT_EQ(after("!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes", 8),
            (std::vector<std::string>{
                fe, "                            0.00      0.00      0.00     61.00      0.00",
                "     0.10000   0.20000   0.30000   0.40000   0.50000   0.60000   0.70000 <-MagPar",
                "       11.00     21.00     31.00     41.00     51.00     61.00     71.00",
                "     0.01000   0.02000   0.03000   0.00400   0.00500   0.00600 <-Betas",
                "        1.00      2.00      3.00      4.00      5.00      6.00",
                "Co1    CO        0  0    0.50000   0.50000   0.50000   0.30000   1.00000   -1    0  ",
                "                            0.00      0.00      0.00      0.00      0.00"}));
  const std::vector<std::string> l = written();
  EXPECT_TRUE(has_line(l, "  4  1"));  // the exponents of the QUAD atom
  EXPECT_TRUE(has_line(l, "3 1 O1 O2 O3 O4"));
  EXPECT_TRUE(has_line(l, " 45.0000    1.0000  0.0000  0.0000"));
  EXPECT_TRUE(has_line(l, "! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)"));
}

TEST_F(Kind_Lines, MomentCommentsByDescription) {
  struct Case {
    int corpus_case;
    int jbt, isy, hel;
    std::string comment;
  };
  // The first number is a place in corpus(), the next three replace the flags after the read. For
  // the positive types tried, Isy -2 gives the coefficients C1, C2, ... and Isy 0 the components
  // Rx, Ry, ... even with Hel 2. For the negative types with Isy 0, Hel 2 gives Mr, Mi and Chi,
  // and Hel 0 the spherical names.
  const Case cases[] = {
      {2, -10, 0, 2, "!       Mr       Mi        Chi        Phi      Theta   unused      MagPh  / Line below:Codes"},
      {2, -10, 0, 0, "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  / Line below:Codes"},
      {2, 10, -2, 0, "!       C1       C2        C3        C4        C5        C6      MagPh  / Line below:Codes"},
      {2, 10, 0, 2, "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes"},
      {7, 1, -2, 0, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      C1      C2      C3"},
      {7, 1, 0, 2, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz"},
      {7, -1, 0, 2, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Mr       Mi     Chi"},
      {7, -1, 0, 0, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rm      Rphi  Rtheta"},
      {7, -5, -2, 2, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Mom     Phic   Phase"},
      {5, -15, 0, 0, "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  Dvek"},
  };
  const std::vector<Corpus_Case> files = corpus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    ASSERT_EQ(read_control_file(files[static_cast<std::size_t>(c.corpus_case)].lines), 0);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = c.jbt, f.Isy = c.isy, f.Hel = c.hel;
    EXPECT_TRUE(has_line(written(), c.comment));
  }
}

TEST_F(Kind_Lines, CompactLayout) {
  ASSERT_EQ(read_control_file(corpus()[7].lines), 0) << joined_lines(error_lines());
  // The compact layout writes y along a layer axis b in angstroms, of the
  // cell the phase holds in its pattern.
  at1(Phase_Commands, 1).Layer_Kind = 2;
  at1(Phase_Commands, 1).Layer_Coordinates_Fractional = true;
  // Lengths 5, 10 and 5, so a scaling by the wrong axis shows. The y values become 0.2 x 10 =
  // 2.00000 and 0.5 x 10 = 5.00000, while x and z stay fractional.
  for (int k = 1; k <= 3; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = k == 2 ? 10.0f : 5.0f;
  at1(Atom_Parameters.Mag, 2) = 1000;
  EXPECT_EQ(after("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh", 8),
            (std::vector<std::string>{
                "Mn1    MN    1  0  0.10000 2.00000 0.30000 0.50000  1.00000   3.000   0.000  20.000  # moment",
                "                     11.00   21.00   31.00   41.00    51.00   61.00   71.00   81.00",
                "     0.500   0.600   0.700   0.010   0.020   0.030  0.25000",
                "     91.00  101.00  111.00  121.00  131.00  141.00   151.00",
                // A Mag too wide for its field is written whole, never as stars.
                "Mn2    MN   1000  0  0.50000 5.00000 0.50000 0.50000  1.00000   0.000   0.000   0.000  ",
                "                      0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00",
                "     0.000   0.000   0.000   0.000   0.000   0.000  0.00000",
                "      0.00    0.00    0.00    0.00    0.00    0.00     0.00"}));
}

TEST_F(Kind_Lines, FurtherMomentSets) {
  ASSERT_EQ(read_control_file(corpus()[5].lines), 0) << joined_lines(error_lines());
  // The two integers after a further set must stay on the line of its values, 1 2 for the first
  // and 0 1 for the second. The seven codewords follow on a line of their own, as they do for the
  // first moment.
  EXPECT_EQ(after("!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes", 8),
            (std::vector<std::string>{
                "Mn1    MN        1  1    0.10000   0.20000   0.30000   0.50000   1.00000    1    2  ",
                "                            0.00      0.00      0.00      0.00      0.00",
                "   1.00000   2.00000   3.00000   4.00000   5.00000   0.50000   0.25000 <-MagPar",
                "     11.00     21.00     31.00     41.00     51.00     61.00     71.00",
                "   1.10000   1.20000   1.30000   1.40000   1.50000   1.60000   1.70000    1    2 <-DepPar",
                "     11.00     21.00     31.00     41.00     51.00     61.00     71.00",
                "   2.10000   2.20000   2.30000   2.40000   2.50000   2.60000   2.70000    0    1 <-DepPar",
                "      1.00      2.00      3.00      4.00      5.00      6.00      7.00"}));
}

}  // namespace
}  // namespace control_file_writer_tests
