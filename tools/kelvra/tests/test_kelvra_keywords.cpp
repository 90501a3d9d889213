// The keyword scan of the QZF file: matching on prefixes of the upper-cased,
// left-adjusted line, the values read, their defaults and the map lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kelvra.h"
#include "kelvra_testing.h"
#include "tool_tests.h"

namespace kelvra {
namespace {

using testing::Kelvra_Test;

// Feeds input lines to Scan_Kelvra_Keywords and checks what they leave in the global run state.
// scan() wraps the lines as a file, and each case pairs its lines with a check that reads
// kelvra::Run afterwards. The state has to be reset before each scan, or values and list entries
// of one case would reach the next. One test goes through the keywords and their faulty values,
// the next repeats the keywords with other separators, and the last looks at argument names
// without a scan.
void scan(const std::vector<std::string>& lines) {
  tlvr::structure_files::File_Lines_Type file;
  file.line = lines;
  file.nlines = static_cast<int>(lines.size());
  Scan_Kelvra_Keywords(file);
}

// The check takes no arguments and reads the global state, so it is only meaningful right after
// the scan of its own lines. An ASSERT that fails inside it leaves the check alone, and the cases
// after it still run.
struct Case {
  std::string name;
  std::vector<std::string> lines;
  std::function<void()> check;
};

class Keywords : public Kelvra_Test {};

// Two channels are told apart here: keyword_error is for a line that cannot be used, keyword_notes
// for a value that is replaced by the default while keyword_error stays empty.
TEST_F(Keywords, EachLineSetsItsMembers) {
  const std::vector<Case> cases = {
      {"dmax alone is the distance limit", {"DMAX 3.5"},
       [] {
         // A dangle of 0 stands for no angles, which is what a DMAX line with a single number
         // gives.
         EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.5f);
         EXPECT_FLOAT_EQ(kelvra::Run.dangle, 0.0f);
         EXPECT_EQ(kelvra::Run.keyword_error, "");
       }},
      {"a later dmax alone gives no angles", {"DMAX 3.5 2.5", "DMAX 3.0"},
       [] { EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.0f); EXPECT_FLOAT_EQ(kelvra::Run.dangle, 0.0f); }},
      {"dmax in lower case with a comma", {"dmax 3.5, 2.5"},
       [] { EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.5f); EXPECT_FLOAT_EQ(kelvra::Run.dangle, 2.5f); }},
      {"dmax with a blank", {"  Dmax 2.8 3.1"},
       [] { EXPECT_FLOAT_EQ(kelvra::Run.dmax, 2.8f); EXPECT_FLOAT_EQ(kelvra::Run.dangle, 3.1f); }},
      {"a dmax line without numbers is named", {"DISTANCE", "DMAX 3.5 2.5", "DMAX abc"},
       [] {
         EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.5f);
         EXPECT_EQ(kelvra::Run.keyword_error,
                   " => Line 3 of the input file, \"DMAX abc\": the distance and angle limits of DMAX cannot be read");
       }},
      {"a dmax line with a number then text is named", {"DMAX 3.0 abc"},
       [] {
         // One good number does not save the line: text in the second place is an error and is not
         // taken as a missing angle limit.
         EXPECT_EQ(kelvra::Run.keyword_error, " => Line 1 of the input file, \"DMAX 3.0 abc\": the distance and "
                                              "angle limits of DMAX cannot be read");
       }},
      {"tol read", {"TOL 15"}, [] { EXPECT_FLOAT_EQ(kelvra::Run.tol, 15.0f); }},
      {"tol too small", {"TOL 0.0005"},
       [] {
         // 0.0005 is under the 0.001 % limit, so the default of 30 comes back, and the note quotes
         // both the line number and the line.
         EXPECT_FLOAT_EQ(kelvra::Run.tol, 30.0f);
         EXPECT_EQ(kelvra::Run.keyword_notes,
                   std::vector<std::string>{"TOL in line 1 of the input file, \"TOL 0.0005\": a tolerance below "
                                            "0.001 % is none; the default of 30 % is taken"});
       }},
      {"tol 0", {"TOL 0"}, [] { EXPECT_FLOAT_EQ(kelvra::Run.tol, 30.0f); EXPECT_EQ(kelvra::Run.keyword_notes.size(), 1u); }},
      {"tol -5", {"DMAX 3", "TOL -5"},
       [] {
         EXPECT_FLOAT_EQ(kelvra::Run.tol, 30.0f);
         ASSERT_EQ(kelvra::Run.keyword_notes.size(), 1u);
         EXPECT_NE(kelvra::Run.keyword_notes[0].find("line 2"), std::string::npos);
         EXPECT_TRUE(kelvra::Run.keyword_error.empty());
       }},
      {"tol not a number", {"TOL 12", "TOL abc"},
       [] {
         EXPECT_FLOAT_EQ(kelvra::Run.tol, 12.0f);
         EXPECT_EQ(kelvra::Run.keyword_error,
                   " => TOL in line 2 of the input file takes one number (the tolerance of the bond-length limits, "
                   "in %): 'abc' is not a number: TOL abc");
       }},
      {"tolerance reads the rest of the word", {"TOLERANCE 25"}, [] { EXPECT_FLOAT_EQ(kelvra::Run.tol, 30.0f); }},
      {"bvpar upper-cased", {"   bvparm Fe+3 O-2 1.759 0.37"},
       [] { ASSERT_EQ(kelvra::Run.bvpar.size(), 1u); EXPECT_EQ(kelvra::Run.bvpar[0], "FE+3 O-2 1.759 0.37"); }},
      {"bvelpar upper-cased, not a map line", {"BVELPAR Li+1 O-2 4.0 1.17 5.5 0.98 1.94 1.97"},
       [] {
         // The size is asserted first, since reading element 0 of an empty list would be
         // undefined.
         ASSERT_EQ(kelvra::Run.bvelpar.size(), 1u);
         EXPECT_EQ(kelvra::Run.bvelpar[0], "LI+1 O-2 4.0 1.17 5.5 0.98 1.94 1.97");
         // BVELPAR begins with the letters of BVEL, so a match on the bare prefix would start an
         // energy map from a parameter line.
         EXPECT_FALSE(kelvra::Run.energy_map);
       }},
      {"pxt_cmd keeps its case", {"PXT_CMD conn Si O 0.0 1.8"},
       [] { ASSERT_EQ(kelvra::Run.pxt_cmd.size(), 1u); EXPECT_EQ(kelvra::Run.pxt_cmd[0], "conn Si O 0.0 1.8"); }},
      {"every list line is kept", std::vector<std::string>(20, "PXT_CMD POLY Si"),
       [] { EXPECT_EQ(kelvra::Run.pxt_cmd.size(), 20u); }},
      {"title from the sixth character", {"Title My structure"}, [] { EXPECT_EQ(kelvra::Run.title, " MY STRUCTURE"); }},
      {"switches", {"DISTANCE", "RESTRAINTS", "softbvs", "VDIST"},
       [] {
         // Each of the four lines sets a flag of its own, and the lower-case softbvs shows that
         // case does not matter.
         EXPECT_TRUE(kelvra::Run.distances);
         EXPECT_TRUE(kelvra::Run.restraints);
         EXPECT_TRUE(kelvra::Run.softbvs);
         EXPECT_TRUE(kelvra::Run.distortion);
       }},
      {"one restraints line holding distan", {"RESTR DISTAN"},
       [] { EXPECT_TRUE(kelvra::Run.restraints); EXPECT_FALSE(kelvra::Run.distances); }},
      {"outmap with gorv", {"OUTMAP GORV"}, [] { EXPECT_TRUE(kelvra::Run.map_output); EXPECT_TRUE(kelvra::Run.map_gorv); }},
      {"outmap alone", {"OutMap"}, [] { EXPECT_TRUE(kelvra::Run.map_output); EXPECT_FALSE(kelvra::Run.map_gorv); }},
      {"a full map line", {"MAP 50 50 70 Li+1 8.0 0.2"},
       [] {
         // The six items are three grid numbers, ion, cutoff and delta. The ion is upper-cased and
         // also split, so LI+1 gives the symbol LI and the valence 1.
         EXPECT_TRUE(kelvra::Run.sum_map);
         EXPECT_FALSE(kelvra::Run.energy_map);
         EXPECT_EQ(kelvra::Run.na, 50);
         EXPECT_EQ(kelvra::Run.nb, 50);
         EXPECT_EQ(kelvra::Run.nc, 70);
         EXPECT_EQ(kelvra::Run.Test_Ion, "LI+1");
         EXPECT_EQ(kelvra::Run.test_ion_symbol, "LI");
         EXPECT_FLOAT_EQ(kelvra::Run.test_ion_valence, 1.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.drmax, 8.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.delta, 0.2f);
       }},
      // Every number whole in any notation; the test ion in every notation of
      // the atom lines, named as the species table names it.
      {"a map line of exponents", {"MAP 5e1 5.0E1 7e1 O2- 8e0 2E-1"},
       [] {
         // 5e1 and 5.0E1 are both 50 and 7e1 is 70, so a grid number is whole by its value and not
         // by its notation.
         EXPECT_EQ(kelvra::Run.na, 50);
         EXPECT_EQ(kelvra::Run.nb, 50);
         EXPECT_EQ(kelvra::Run.nc, 70);
         // O2- is turned into sign before number and filled with a blank to four characters, so a
         // comparison without that blank would fail.
         EXPECT_EQ(kelvra::Run.Test_Ion, "O-2 ");
         EXPECT_FLOAT_EQ(kelvra::Run.test_ion_valence, -2.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.drmax, 8.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.delta, 0.2f);
       }},
      {"a test ion with its charge after the sign", {"MAP 8 8 8 Li1+ 3"},
       [] {
         // Li1+ has the number before the sign and is stored in the same form as Li+1.
         EXPECT_EQ(kelvra::Run.Test_Ion, "LI+1");
         EXPECT_FLOAT_EQ(kelvra::Run.test_ion_valence, 1.0f);
       }},
      {"a test ion with a sign alone", {"BVEL 8 8 8 Na+ 3"}, [] { EXPECT_EQ(kelvra::Run.Test_Ion, "NA+1"); }},
      {"a map grid beyond the integers", {"MAP 2147483648 8 8 Li+1 3"},
       [] {
         // 2147483648 is one more than a 32-bit int can hold; the line is refused whole, so no map
         // is started.
         EXPECT_FALSE(kelvra::Run.sum_map);
         EXPECT_NE(kelvra::Run.keyword_error.find(": '2147483648' is beyond the largest whole number, 2147483647: MAP "
                                                  "2147483648 8 8 Li+1 3"),
                   std::string::npos)
             << kelvra::Run.keyword_error;
       }},
      {"tol and dmax of exponents", {"TOL 1.5e1", "DMAX 3e0 1.2E2"},
       [] {
         // 1.5e1 is 15 and 1.2E2 is 120, so exponents work outside the map lines too.
         EXPECT_FLOAT_EQ(kelvra::Run.tol, 15.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.dangle, 120.0f);
       }},
      {"a tol of a value too many", {"TOL 15 2"},
       [] {
         // An extra value is an error and is not dropped silently; the message gives the number
         // found and the number allowed.
         EXPECT_EQ(kelvra::Run.keyword_error,
                   " => TOL in line 1 of the input file takes one number (the tolerance of the bond-length limits, in "
                   "%): it holds 2 values, more than the 1 it takes: TOL 15 2");
       }},
      {"a map line without delta", {"MAP 50 50 70 Li+1 8.0"},
       [] { EXPECT_FLOAT_EQ(kelvra::Run.drmax, 8.0f); EXPECT_FLOAT_EQ(kelvra::Run.delta, 0.0f); }},
      // A map line that does not read stops the run naming it, with no map.
      {"a map line of three integers", {"MAP 50 50 70"},
       [] {
         // Grid, ion and cutoff make five items and delta the sixth. The count is reported here,
         // with the flag left false.
         EXPECT_FALSE(kelvra::Run.sum_map);
         EXPECT_EQ(kelvra::Run.keyword_error,
                   " => MAP in line 1 of the input file takes three whole numbers (the grid), the test ion, the "
                   "distance cutoff and, when given, delta: it holds 3 items, not the 5 or 6 it takes: MAP 50 50 70");
       }},
      {"a map line whose grid is no whole number", {"BVEL 40 40.5 40 O-2 6.0"},
       [] {
         // 40.5 is a good number but not a whole one, so it is neither rounded nor cut to 40.
         EXPECT_FALSE(kelvra::Run.energy_map);
         EXPECT_NE(kelvra::Run.keyword_error.find("'40.5' is not a whole number: BVEL 40 40.5 40 O-2 6.0"),
                   std::string::npos)
             << kelvra::Run.keyword_error;
       }},
      // A grid, cutoff or delta the map cannot use stops the run naming the line.
      {"a map grid of no point", {"MAP 0 0 0 LI+1 3.0"},
       [] {
         // The message names the value that was refused, here 0, after the description of what the
         // line takes.
         EXPECT_FALSE(kelvra::Run.sum_map);
         EXPECT_EQ(kelvra::Run.keyword_error,
                   " => MAP in line 1 of the input file takes three whole numbers (the grid), the test ion, the "
                   "distance cutoff and, when given, delta: the grid takes at least 1 point along each axis, not 0: "
                   "MAP 0 0 0 LI+1 3.0");
       }},
      {"a map grid of -4 points", {"MAP -4 4 4 Li+1 3.0"},
       [] { EXPECT_NE(kelvra::Run.keyword_error.find("each axis, not -4: MAP -4 4 4 Li+1 3.0"), std::string::npos); }},
      {"an energy map grid of no point", {"TOL 20", "BVEL 4 4 0 O-2 6.0"},
       [] {
         EXPECT_FALSE(kelvra::Run.energy_map);
         // Only the third axis is 0 here, which shows that one bad axis is enough to refuse the
         // grid. The line number counts the TOL line before it.
         EXPECT_NE(kelvra::Run.keyword_error.find("BVEL in line 2"), std::string::npos);
         EXPECT_NE(kelvra::Run.keyword_error.find("each axis, not 0"), std::string::npos);
       }},
      {"a map cutoff of 0", {"MAP 8 8 8 Li+1 0"},
       [] {
         // Zero itself is refused as a cutoff, because a sum over neighbours up to 0 would have
         // none to add.
         EXPECT_NE(kelvra::Run.keyword_error.find(
                       ": the distance cutoff must be above 0 (it sums the neighbours up to it), not 0: MAP 8 8 8 Li+1 0"),
                   std::string::npos)
             << kelvra::Run.keyword_error;
       }},
      {"an energy map cutoff of -1", {"BVEL 8 8 8 O-2 -1 0.5"},
       [] { EXPECT_NE(kelvra::Run.keyword_error.find("above 0 (it sums the neighbours up to it), not -1"), std::string::npos); }},
      {"a negative delta", {"MAP 8 8 8 Li+1 4.0 -0.2"},
       [] {
         // Delta may be 0, the value it also has when the line gives none, so only values below 0
         // are refused.
         EXPECT_NE(kelvra::Run.keyword_error.find(": delta must be 0 or above (a window), not -0.2: MAP 8 8 8 Li+1 4.0 -0.2"),
                   std::string::npos)
             << kelvra::Run.keyword_error;
       }},
      {"a map line with an item too many", {"MAP 8 8 8 Li+1 4.0 0.2 7"},
       [] { EXPECT_NE(kelvra::Run.keyword_error.find("it holds 7 items"), std::string::npos); }},
      {"an energy map of an anion", {"BVEL 40 40 40 O-2 6.0"},
       [] {
         // BVEL sets the energy flag alone. The ion is filled up to four characters and the symbol
         // to two, hence the blanks in "O-2 " and "O ".
         EXPECT_TRUE(kelvra::Run.energy_map);
         EXPECT_FALSE(kelvra::Run.sum_map);
         EXPECT_EQ(kelvra::Run.Test_Ion, "O-2 ");
         EXPECT_EQ(kelvra::Run.test_ion_symbol, "O ");
         EXPECT_FLOAT_EQ(kelvra::Run.test_ion_valence, -2.0f);
       }},
      {"an ion without sign has valence 0", {"BVEL 8 8 8 Li 6.0"},
       [] { EXPECT_EQ(kelvra::Run.Test_Ion, "LI  "); EXPECT_FLOAT_EQ(kelvra::Run.test_ion_valence, 0.0f); }},
      {"a longer ion is cut", {"MAP 8 8 8 Li+1x 6.0"}, [] { EXPECT_EQ(kelvra::Run.Test_Ion, "LI+1"); }},
      // A later map line is the map whole: its kind, grid, ion, cutoff and
      // delta (0 when it gives none), in either order.
      {"a bvel line after a map line", {"MAP 50 50 70 Li+1 8.0 0.2", "BVEL 40 40 40 O-2 6.0"},
       [] {
         // The later line has to clear the flag of the earlier one as well as set its own.
         // Write_Kelvra_Vesta looks at sum_map first, so a flag left over would name the wrong
         // grid in the scene file.
         EXPECT_FALSE(kelvra::Run.sum_map);
         EXPECT_TRUE(kelvra::Run.energy_map);
         EXPECT_EQ(kelvra::Run.na, 40);
         EXPECT_EQ(kelvra::Run.Test_Ion, "O-2 ");
         EXPECT_FLOAT_EQ(kelvra::Run.drmax, 6.0f);
         // The BVEL line gives no delta, so the 0.2 of the MAP line must not survive.
         EXPECT_FLOAT_EQ(kelvra::Run.delta, 0.0f);
       }},
      {"a map line after a bvel line", {"BVEL 40 40 40 O-2 6.0 0.3", "MAP 50 50 70 Li+1 8.0"},
       [] {
         // The same rule in the other order: the 0.3 of the BVEL line is gone and delta is back at
         // 0.
         EXPECT_TRUE(kelvra::Run.sum_map);
         EXPECT_FALSE(kelvra::Run.energy_map);
         EXPECT_EQ(kelvra::Run.nc, 70);
         EXPECT_EQ(kelvra::Run.Test_Ion, "LI+1");
         EXPECT_FLOAT_EQ(kelvra::Run.drmax, 8.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.delta, 0.0f);
       }},
      {"maps is no map line", {"MAPS 10 10 10 Li+1 4.0"}, [] { EXPECT_FALSE(kelvra::Run.sum_map); }},
      {"vdist on a map line is no delta", {"MAP 8 8 8 Li+1 4.0 VDIST"},
       [] {
         // VDIST stands in the sixth place and is read as delta, which fails. It is not found as a
         // keyword inside another line, so distortion stays false too.
         EXPECT_FALSE(kelvra::Run.sum_map);
         EXPECT_FALSE(kelvra::Run.distortion);
         EXPECT_NE(kelvra::Run.keyword_error.find("'VDIST' is not a number"), std::string::npos);
       }},
      {"comments and structure lines are ignored", {"! DMAX 3.5 2.5", "Cell 3 3 3 90 90 90", "Atom O O2- 0 0 0", ""},
       [] {
         // 3.2 is the default, so the DMAX behind the exclamation mark was not read. The empty
         // line last in the list must pass without effect.
         EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.2f);
         EXPECT_FALSE(kelvra::Run.distances);
         EXPECT_EQ(kelvra::Run.title, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test and not for each case, so the reset has to be repeated
    // here.
    kelvra::Run = Kelvra_Run_Flags{};
    scan(c.lines);
    c.check();
  }
}

// Every keyword ends at a blank, a tab or a comma alike, and the run of
// them after it is one separator: each line read with any run of one to
// three of them after its keyword (and between its values) sets what the
// line with blanks sets.
TEST_F(Keywords, EveryKeywordEndsAtABlankATabOrAComma) {
  struct Keyword_Case {
    // The values are empty for keywords that are plain switches.
    std::string keyword, values;
    bool values_separated;  // the separator also stands between the values
    std::function<void()> check;
  };
  // TITLE and PXT_CMD take free text, so their inner blanks are left as they are and only the gap
  // after the keyword varies. The title is expected with one leading blank however long that gap
  // is.
  const std::vector<Keyword_Case> cases = {
      {"TITLE", "My structure", false, [] { EXPECT_EQ(kelvra::Run.title, " MY STRUCTURE"); }},
      {"BVPAR", "Fe+3 O-2 1.759 0.37", true,
       [] { ASSERT_EQ(kelvra::Run.bvpar.size(), 1u); EXPECT_EQ(kelvra::Run.bvpar[0], "FE+3 O-2 1.759 0.37"); }},
      {"BVELPAR", "Li+1 O-2 4.0 1.17 5.5 0.98 1.94 1.97", true,
       [] {
         ASSERT_EQ(kelvra::Run.bvelpar.size(), 1u);
         // The stored entry has single blanks whichever separators the line had, so code that
         // reads the list later need not know about tabs or commas.
         EXPECT_EQ(kelvra::Run.bvelpar[0], "LI+1 O-2 4.0 1.17 5.5 0.98 1.94 1.97");
       }},
      {"PXT_CMD", "conn Si O 0.0 1.8", false,
       [] { ASSERT_EQ(kelvra::Run.pxt_cmd.size(), 1u); EXPECT_EQ(kelvra::Run.pxt_cmd[0], "conn Si O 0.0 1.8"); }},
      {"DMAX", "3.5 2.5", true, [] { EXPECT_FLOAT_EQ(kelvra::Run.dmax, 3.5f); EXPECT_FLOAT_EQ(kelvra::Run.dangle, 2.5f); }},
      {"TOL", "15", true, [] { EXPECT_FLOAT_EQ(kelvra::Run.tol, 15.0f); }},
      {"SOFTBVS", "", false, [] { EXPECT_TRUE(kelvra::Run.softbvs); }},
      {"DISTANCE", "", false, [] { EXPECT_TRUE(kelvra::Run.distances); }},
      {"RESTRAINTS", "", false, [] { EXPECT_TRUE(kelvra::Run.restraints); }},
      {"OUTMAP", "GORV", false, [] { EXPECT_TRUE(kelvra::Run.map_output); EXPECT_TRUE(kelvra::Run.map_gorv); }},
      {"VDIST", "", false, [] { EXPECT_TRUE(kelvra::Run.distortion); }},
      {"MAP", "10 10 10 LI+1 3.0 0.1", true,
       [] {
         EXPECT_TRUE(kelvra::Run.sum_map);
         EXPECT_EQ(kelvra::Run.na, 10);
         EXPECT_EQ(kelvra::Run.Test_Ion, "LI+1");
         EXPECT_FLOAT_EQ(kelvra::Run.drmax, 3.0f);
         EXPECT_FLOAT_EQ(kelvra::Run.delta, 0.1f);
       }},
      {"BVEL", "6 6 6 NA+1 2.5 0.1", true,
       [] {
         EXPECT_TRUE(kelvra::Run.energy_map);
         EXPECT_EQ(kelvra::Run.nb, 6);
         EXPECT_EQ(kelvra::Run.Test_Ion, "NA+1");
         EXPECT_FLOAT_EQ(kelvra::Run.drmax, 2.5f);
       }},
  };
  // Every separator run is tried with every keyword, and each pair is scanned twice, without and
  // with a tab in front.
  for (const std::string& separator : tool_tests::separator_runs()) {
    for (const Keyword_Case& c : cases) {
      // With a comma as the separator the MAP case becomes "MAP,10,10,10,LI+1,3.0,0.1".
      const std::string values = c.values_separated ? tool_tests::blanks_as(c.values, separator) : c.values;
      // A switch gets no separator after it, so its line is the bare keyword in every round.
      const std::string line = c.keyword + (values.empty() ? "" : separator + values);
      SCOPED_TRACE(c.keyword + tool_tests::shown_run(separator) + values);
      kelvra::Run = Kelvra_Run_Flags{};
      scan({line});
      // Checked apart from the values, since a case looks only at the members its own keyword
      // sets.
      EXPECT_EQ(kelvra::Run.keyword_error, "");
      c.check();
      // A tab before the keyword is passed over as blanks are.
      kelvra::Run = Kelvra_Run_Flags{};
      // The reset just before matters: without it the lists would hold two entries, and the
      // switches would pass on what the first scan had set.
      scan({"\t" + line});
      c.check();
    }
  }
}

// The folder part stays in the result, a name without an extension is returned unchanged, and
// "a.qzf.cif" loses both endings, not just the last.
TEST_F(Keywords, AnArgumentLosesItsExtension) {
  EXPECT_EQ(code_of_argument("abc.qzf"), "abc");
  EXPECT_EQ(code_of_argument("abc.cif"), "abc");
  EXPECT_EQ(code_of_argument("dir/abc"), "dir/abc");
  EXPECT_EQ(code_of_argument("a.qzf.cif"), "a");
}

}  // namespace
}  // namespace kelvra
