// The microstructure lines of the updated control file: for every member of
// the peak-shift, size and strain model tables a control file of our own is
// read, written, read again and written again; both readings hold the same
// slots, codewords, axes and conditions, the two texts are the same, and the
// member's own lines stand in the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control_file_writer_test_files.h"
#include "typed_control_files.h"

namespace control_file_writer_tests {
namespace {

// A values line of n numbers and its codeword line; `seed` makes each group
// differ. Values and codewords are exact in binary and in the written forms.
std::vector<std::string> group(int n, int seed) {
  // Both lines are built in one pass, so the k-th codeword belongs to the k-th value and the two
  // lines have the same number of fields.
  std::string values, codes;
  for (int k = 1; k <= n; ++k) {
    // The first value is 0.125 * (seed + 1): group(2, 3) gives 0.5 and 0.625 with the codewords 41
    // and 51. Eighths need at most three decimals, so F10.4 drops no digit.
    values += fio::fmt("(F10.4)", 0.125f * static_cast<float>(seed + k));
    codes += fio::fmt("(F8.1)", static_cast<float>(10 * (seed + k) + 1));
  }
  return {values, codes};
}
// Values and codewords for several groups in reading order, two lines for each. The seed moves on
// by the size of each group, so the numbering runs through: groups({1, 2}, 2) gives 0.375 with 31,
// then 0.5 and 0.625 with 41 and 51. No two slots of one call hold the same number, so slots
// swapped on the way through the writer show up as a difference.
std::vector<std::string> groups(std::initializer_list<int> counts, int seed) {
  std::vector<std::string> l;
  for (int n : counts) {
    append(l, group(n, seed));
    seed += n;
  }
  return l;
}

// One row of the tables. The rows are filled by position, so the order of the members is part of
// every table: 1, 3, 30, 0, 0, 7 after the name means Str 1, Strain_Model 3, Size_Model 30, Sol 0,
// ModS 0, Npr 7. A member put in between would shift the numbers of all the rows without an error
// where the types still fit.
struct Case {
  const char* name;
  // control_file() places all of these but ModS in the file. ModS reaches the reader only through
  // the line shift_head() makes, so a shift case has to give the same number in both places.
  int Str = 0, Strain_Model = 0, Size_Model = 0, Sol = 0, ModS = 0, Npr = 7;
  std::vector<std::string> lines;  // after the shape pair, in reading order
  // Compared as whole strings, so blanks inside a line and at its end count. An empty list leaves
  // the case to the round trip alone.
  std::vector<std::string> expected;  // lines the written file holds
  int expected_count = 1;            // how often the first expected line stands
};

// The control file of one iron phase with the case's flags and lines.
std::vector<std::string> control_file(const Case& c) {
  Single_File f;
  f.title = "COMM iron with a microstructure model";
  f.flags.Npr = c.Npr;
  f.flags.Nba = 0;
  // Everything up to the shape pair is the same for all cases except the flags: Str and Npr go
  // into the phase's first flag line, Sol into the next, Strain_Model ends the line of the scale
  // and Size_Model the line of the widths. The flags decide which further lines the reader
  // expects, so they must agree with c.lines.
  std::vector<std::string> l = {"Iron",
                                "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
                                ints({2, 0, 0}) + " 0.0 0.0 1.0" + ints({0, 0, 0, c.Str, 0}) + "  0.0" +
                                    ints({0, c.Npr, 1}),
                                ints({0, 0, 0, c.Sol, 0, 0}) + "  1.0  0.0  0.0  0.0" + ints({0, 0, 0, 0}),
                                "I m -3 m",
                                "Fe1  Fe  0.00000 0.00000 0.00000 0.350 1.0 0 0 0 0",
                                "  0.0  0.0  0.0  71.0  0.0",
                                "Fe2  Fe  0.5 0.5 0.5 0.4 0.5 0 0 0 0",
                                "  0.0  0.0  0.0  81.0  0.0",
                                "  1.2345  0.0  0.0  0.0  0.0  0.0" + ints({c.Strain_Model}),
                                "  11.0  0.0  0.0  0.0  0.0  0.0",
                                "  0.0125  -0.0150  0.0080  0.0  0.0  0.0  0.0" + ints({c.Size_Model}),
                                "  31.0  41.0  51.0  0.0  0.0  0.0  0.0",
                                "  2.8665  2.8665  2.8665  90.0  90.0  90.0",
                                "  61.0  0.0  0.0  0.0  0.0  0.0"};
  // The shape pair has eight fields for profile 7 and six otherwise.
  if (c.Npr == 7)
    append(l, {"  0.0  0.0  0.01  0.02  0.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0"});
  else
    append(l, {"  0.0  0.0  0.01  0.02  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0  0.0"});
  // The case's own lines must come last, since the reader takes lines by position; a line too many
  // or too few would be read as something else.
  append(l, c.lines);
  f.rest = l;
  return f.lines();
}

// The line that carries ModS and its codeword line. The third shift keeps the codeword 0, so a
// value without a codeword goes through the round trip as well.
std::vector<std::string> shift_head(int mods) {
  return {"  0.0125  -0.0250  0.0375" + ints({mods}), "  201.0  211.0  0.0"};
}

// Sol is 1 in every case here and 0 in the size and strain tables, which have no shift lines.
std::vector<Case> shift_cases() {
  std::vector<Case> cases = {
      {"ModS 0: the shift line only", 0, 0, 0, 1, 0, 7, shift_head(0), {"!   Shift1    Shift2    Shift3    ModS"}},
      {"ModS 2: the shift line only", 0, 0, 0, 1, 2, 7, shift_head(2), {"!   Shift1    Shift2    Shift3    ModS"}},
      {"ModS 1: the axis", 0, 0, 0, 1, 1, 7, {}, {}},
      {"ModS -1: the axis", 0, 0, 0, 1, -1, 7, {}, {}},
      {"ModS -3: three conditions", 0, 0, 0, 1, -3, 7, {}, {}},
  };
  for (Case& c : cases) {
    // ModS 0 and 2 already have their lines from the table; only the axis and the selective member
    // are filled in here.
    if (std::abs(c.ModS) != 1 && c.ModS != -3) continue;
    c.lines = shift_head(c.ModS);
    if (std::abs(c.ModS) == 1) {
      c.lines.push_back("  1.0  1.0  0.0");
      c.expected = {"  1.0000  1.0000  0.0000             Shift-cos(1) or Shift-sin(-1) axis"};
    } else {
      // ModS -3 brings three condition lines, one for each unit of its size. The written line
      // holds the same numbers in wider fields: 0.0125 becomes 0.01250 and 301.0 becomes 301.000.
      append(c.lines, {"  1 0 0 2 0  0.0125  301.0", "  0 1 0 2 1  -0.0250  311.0", "  0 0 1 3 -1  0.5  0.0"});
      c.expected = {"! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ",
                    "                   1      0      0      2      0     0.01250   301.000"};
    }
  }
  // The quadratic and quartic forms: the counts of each group's slots.
  const struct {
    int mods;
    // The array behind each list lives as long as the table it is initialised in. A copy of the
    // list does not prolong that, so the counts may be used within this function but not handed
    // out of it.
    std::initializer_list<int> counts;
    const char* comment;
  } laue[] = {
      {101, {6, 5, 5, 5}, "!   D4_301      D4_130      D4_103      D4_013      D4_031"},
      {102, {4, 5, 4}, "!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) "},
      {-102, {4, 5, 4}, "!   D4_022      D4_112      D4_310      D4_130"},
      {103, {3, 6}, "!   D2_200      D2_020      D2_002    (Laue:mmm)"},
      {105, {2, 4}, "!   D2_200      D2_002     (Laue:4/mmm) "},
      {106, {2, 4}, "!   D4_400      D4_004      D4_112      D4_211"},
      {107, {2, 4}, "!   D4_400      D4_004      D4_112      D4_211"},
      {110, {2, 3}, "!   D2_200      D2_002     (Laue:-31m)"},
      {113, {1, 2}, "!   D2_200     (Laue: m3)"},
  };
  // The cases are appended in table order, and the row of 113 must stay the last one: cases.back()
  // below adds the expected value to it. That value is 0.125 * (2 + 1) = 0.375, from the seed 2
  // and a first group of one.
  for (const auto& m : laue) {
    // All rows share one name; the trace in check() tells them apart by ModS.
    Case c{"a Laue-class member", 0, 0, 0, 1, m.mods, 7, shift_head(m.mods), {m.comment}};
    append(c.lines, groups(m.counts, 2));
    cases.push_back(c);
  }
  // 113: one value and one codeword for the second-order group.
  cases.back().expected.push_back("     0.37500");
  return cases;
}

// The number of lines does not follow from the sign of Size_Model alone: -1 takes a vector, -4
// four conditions, -10 nothing and -16 two groups of harmonics.
std::vector<Case> size_cases() {
  std::vector<Case> cases = {
      {"Size-Model 1: the platelet vector", 0, 0, 1, 0, 0, 7, {"  0.0  0.0  1.0"},
       {"  0.0000  0.0000  1.0000             Platelet-Needle vector (Size)"}},
      {"Size-Model -1: the needle vector", 0, 0, -1, 0, 0, 7, {"  1.0  0.0  0.0"},
       {"  1.0000  0.0000  0.0000             Platelet-Needle vector (Size)"}},
      {"Size-Model -4: four conditions", 0, 0, -4, 0, 0, 7,
       {"  1 0 0  1.0 0.0 0.0 2.0 0.0  0.0125  401.0", "  0 1 0  0.0 1.0 0.0 2.0 1.0  0.0250  411.0",
        "  0 0 1  0.0 0.0 1.0 3.0 0.0  0.0375  0.0", "  1 1 0  1.0 1.0 0.0 2.0 0.0  0.0500  0.0"},
       {"! Selective Size-Broadening:", "  1  0  0       1.00   0.00   0.00   2.00   0.00     0.01250   401.000"}},
      {"Size-Model -10: nothing", 0, 0, -10, 0, 0, 7, {}, {}},
      {"Size-Model -16: the member of 16", 0, 0, -16, 0, 0, 7, groups({6, 1}, 3), {"!   Y66+ "}},
      {"Size-Model 15", 0, 0, 15, 0, 0, 7, groups({6, 3}, 3), {"!   Y42-       Y44+        Y44-"}},
      {"Size-Model 17: five cubic harmonics", 0, 0, 17, 0, 0, 7, groups({5}, 3),
       {"!   K00        K41         K61        K62         K81 "}},
      {"Size-Model 21", 0, 0, 21, 0, 0, 7, groups({6, 2}, 3), {"!   Y64+       Y64-+ "}},
      {"Size-Model 22", 0, 0, 22, 0, 0, 7, groups({6}, 3),
       {"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- "}},
      {"Size-Model 30 with Str 1: the long quadratic form before the member", 1, 3, 30, 0, 0, 7, {}, {}},
      {"Size-Model 30 with Str -1: the quadratic form twice", -1, 3, 30, 0, 0, 7, {}, {}},
  };
  for (Case& c : cases) {
    if (c.Size_Model != 30) continue;
    c.lines = groups({6}, 4);  // the long form
    // The second form repeats the seed 4 because it fills the same slots as the first; with equal
    // numbers the result does not depend on which of the two the reader keeps. The member's group
    // then goes on at 10 = 4 + 6.
    if (c.Str == -1) append(c.lines, groups({6}, 4));
    append(c.lines, groups({6}, 10));
    append(c.lines, {"  0.0625  501.0"});
    c.expected = {"! Generalised size parameters (quadratic form): ",
                  "!      S_400        S_040        S_004        S_220        S_202        S_022"};
  }
  return cases;
}

std::vector<Case> strain_cases() {
  const std::vector<std::string> lorentz = {"  0.0625  501.0"};
  // Takes the lines by value and returns them with the Lorentzian line at the end. In this table
  // that line is there exactly when Strain_Model is not 0 and the profile is 7.
  auto with_lorentz = [&](std::vector<std::string> l) {
    append(l, lorentz);
    return l;
  };
  std::vector<Case> cases = {
      {"Str 0, Strain-Model 7: the axis", 0, 7, 0, 0, 0, 7, with_lorentz({"  0.0  0.0  1.0"}),
       {"  0.0000  0.0000  1.0000             Axial vector for microstrains", "!  Lorentzian strain coeff.+ code "}},
      {"Str 0, Strain-Model 9: five additional parameters", 0, 9, 0, 0, 0, 7, with_lorentz(groups({5}, 1)),
       {"! 5 additional strain parameters (IstrainModel>8)"}},
      {"Str 1, Strain-Model 0: twelve general parameters", 1, 0, 0, 0, 0, 7, groups({6, 6}, 1),
       {"! 12 General strain parameters:"}},
      {"Str -1, Strain-Model 0: twelve general parameters", -1, 0, 0, 0, 0, 7, groups({6, 6}, 1),
       {"! 12 General strain parameters:"}},
      {"Str -1, Strain-Model 3: the short quadratic form and mmm", -1, 3, 0, 0, 0, 7,
       with_lorentz(groups({6, 6}, 1)), {"! Generalised size parameters (quadratic form):"}},
      {"Str 3, Strain-Model 0: quadratic form and twelve additional", 3, 0, 0, 0, 0, 7, groups({6, 6, 6}, 1),
       {"! 12 Additional strain parameters:"}},
      {"Str 2: the long quadratic form only", 2, 0, 0, 0, 0, 7, groups({6}, 1),
       {"!      h2           k2           l2          2hk          2hl          2kl"}},
      {"Str 4, Strain-Model -1: the Lorentzian line only", 4, -1, 0, 0, 0, 7, lorentz,
       {"!  Lorentzian strain coeff.+ code "}},
      {"Str 1, Strain-Model 4 with profile 5: no Lorentzian line", 1, 4, 0, 0, 0, 5, groups({4}, 1),
       {"!       S_400         S_004         S_220         S_202"}},
  };
  const struct {
    int str, model;
    // The expected heading names the slots of the last group: {5, 4} goes with four names, {4, 1}
    // with one.
    std::initializer_list<int> counts;
    const char* comment;
  } members[] = {
      {1, -2, {5, 4}, "!       S_022         S_112         S_310         S_130"},
      {1, 1, {5, 5, 5}, "!   S_301         S_130         S_103         S_013         S_031"},
      {1, 2, {5, 4}, "!       S_022         S_121         S_301         S_103"},
      {1, 6, {4}, "!       S_400         S_004         S_112         S_211"},
      {1, 10, {3}, "!       S_400         S_004         S_112"},
      {1, 14, {2}, "!       S_400         S_220"},
      {4, -2, {5, 4}, "!     Y42+          Y42-         Y44+          Y44-                (Strain)"},
      {4, 1, {5, 1}, "!     Y22-                                                         (Strain)"},
      {4, 3, {6}, "!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)"},
      {4, 4, {4, 4}, "!       Y44-          Y60           Y64+          Y64-  (Strain)"},
      {4, 5, {4, 2}, "!       Y60           Y64+                               (Strain)"},
      {4, 8, {4, 1}, "!       Y43-                                             (Strain)"},
      {4, 9, {4, 3}, "!       Y60           Y63-          Y66+                (Strain)"},
      {4, 11, {4, 2}, "!       Y66+          Y66-                                (Strain)"},
      {4, 12, {4, 1}, "!       Y66+                                               (Strain)"},
      {4, 13, {5}, "!         K00            K41           K61           K62           K81   (Strain)"},
      {4, 14, {4}, "!          K00           K41           K61           K81   (Strain)"},
  };
  for (const auto& m : members)
    cases.push_back({"a Laue-class strain member", m.str, m.model, 0, 0, 0, 7, with_lorentz(groups(m.counts, 1)),
                     {m.comment}});
  return cases;
}

class Microstructure_Lines : public Writer_Test {
 protected:
  // A failed ASSERT leaves this function, so a case that cannot be read ends the whole table; a
  // failed EXPECT lets the later cases run.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " Str " + std::to_string(c.Str) + " Strain-Model " +
                   std::to_string(c.Strain_Model) + " Size-Model " + std::to_string(c.Size_Model) + " ModS " +
                   std::to_string(c.ModS));
      const Round_Trip r = round_trip(control_file(c));
      ASSERT_EQ(r.first_status, 0) << one_per_line(error_lines()) << one_per_line(control_file(c));
      ASSERT_EQ(r.second_status, 0) << r.first_text;
      Engine_State_Snapshot second = r.second;
      // The line number belongs to the text that was read, and the typed file and the written one
      // are laid out differently. It is the one member excused from the comparison.
      second.findfmt_line_number = r.first.findfmt_line_number;
      const std::vector<std::string> d = differences(r.first, second);
      EXPECT_TRUE(d.empty()) << d.size() << " " << (d.empty() ? "" : d[0]) << "\n" << r.first_text;
      EXPECT_EQ(r.first_text, r.second_text);
      const std::vector<std::string> written = text_lines(r.first_text);
      for (const std::string& line : c.expected)
        EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << "no line \"" << line << "\"\n"
                                                                                  << r.first_text;
    }
  }
};

TEST_F(Microstructure_Lines, EveryShiftMemberComesBack) { check(shift_cases()); }
TEST_F(Microstructure_Lines, EverySizeMemberComesBack) { check(size_cases()); }
TEST_F(Microstructure_Lines, EveryStrainMemberComesBack) { check(strain_cases()); }

// The slots 51 that the width line and the harmonic member both carry, and
// the quadratic form written twice, stand as often as the reader reads them.
TEST_F(Microstructure_Lines, SlotsWrittenTwiceStandTwice) {
  const std::vector<Case> cases = size_cases();
  for (const Case& c : cases) {
    // Only the two members whose slots appear at two places of the file are looked at.
    if (c.Size_Model != -16 && !(c.Size_Model == 30 && c.Str == -1)) continue;
    ASSERT_EQ(read_control_file(control_file(c)), 0);
    const std::vector<std::string> written = text_lines(Updated_Control_File_Text());
    // The width line is typed with 0.0 in front of the -16. The first harmonic, 0.125 * (3 + 1) =
    // 0.5, is read later into the same slot, so 0.500000 on the written width line shows that both
    // places share it.
    if (c.Size_Model == -16) {
      // LorSiz on the width line is slot 51, the first harmonic as well.
      EXPECT_NE(std::find_if(written.begin(), written.end(),
                             [](const std::string& l) { return l.find("   0.500000  -16") != std::string::npos; }),
                written.end());
    } else {
      // Only the start of the heading is compared, as the tables above hold it both with and
      // without a blank at its end.
      EXPECT_EQ(std::count_if(written.begin(), written.end(),
                              [](const std::string& l) { return l.rfind("! Generalised size parameters", 0) == 0; }),
                2);
    }
  }
}

}  // namespace
}  // namespace control_file_writer_tests
