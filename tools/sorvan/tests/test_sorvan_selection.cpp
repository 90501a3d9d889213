// sorvan's selection and ranking, on reflection lists made here from the
// published reflection conditions of known groups, and the listing's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "sorvan.h"
#include "sorvan_test_support.h"
#include "tlvr_one_based.h"
#include "tlvr_symmetry_tables.h"
#include "tool_tests.h"

namespace {

using tlvr::sorvan::Box_Message;
using tlvr::sorvan::Selection_Conditions;
using tlvr::sorvan::Selection_Report;
using sorvan_tests::In_Scratch;
namespace st = tlvr::symmetry_tables;

// Fills the shared symmetry table on first use, so a test can look up a row before or after a run
// and in any test order. The row numbers in a report are positions in this table, not
// International Tables numbers; at1 takes them counted from one.
const st::Setting_Row_Type& row_of(int row) {
  if (st::spgr_info.empty()) st::set_spgr_info();
  return tlvr::at1(st::spgr_info, row);
}

// The head of a refinement program's CIF reflection file (F squared
// calculated, measured and its sigma, and a status flag), indented tags.
const char* const fcf_head =
    "#\n# h,k,l,Fc-squared,Fo-squared,sigma(Fo-squared) and status flag\n#\ndata_mono\n"
    "_shelx_refln_list_code          4\n_symmetry_cell_setting          monoclinic\n"
    "loop_\n _symmetry_equiv_pos_as_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n"
    "_cell_length_a     4.0000\n"
    "loop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
    " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n";

// A SHELX list of every h, k, l with |index| <= limit (0 0 0 left out):
// forbidden reflections 0 +- 1, allowed ones strong (seeded); with `fcf`
// the same reflections in a CIF reflection file. Returns the number of
// forbidden reflections.
int write_single_crystal(const In_Scratch& s, const std::string& name, int limit,
                         const std::function<bool(int, int, int)>& forbidden, bool fcf = false) {
  // The engine is seeded afresh on each call and a number is drawn for allowed reflections alone.
  // Two calls with the same limit and the same rule therefore give the same intensities, which
  // lets a test write one crystal both as a SHELX list and as a CIF reflection file.
  std::mt19937 random(14);
  std::uniform_real_distribution<float> strong(1000.0f, 9000.0f);
  std::ostringstream o;
  if (fcf) o << fcf_head;
  int n_forbidden = 0;
  // Both signs of each index are written, so a limit of 4 gives 9 * 9 * 9 - 1 = 728 reflections.
  // Each strong one draws its own intensity, so symmetry equivalents do not agree with each other;
  // what the list says about the group lies in its absences.
  for (int h = -limit; h <= limit; ++h)
    for (int k = -limit; k <= limit; ++k)
      for (int l = -limit; l <= limit; ++l) {
        // In a SHELX list the reflection 0 0 0 marks the end of the data, so writing it in the
        // middle of the loops would cut the list short.
        if (h == 0 && k == 0 && l == 0) continue;
        const bool f = forbidden(h, k, l);
        n_forbidden += f;
        char line[80];
        // An allowed reflection has at least 1000 / 10 = 100 sigmas and a forbidden one has 0 / 1,
        // so none lies near an observed or unobserved limit.
        const float intensity = f ? 0.0f : strong(random);
        const float sigma = f ? 1.0f : 10.0f;
        // The CIF row follows the order of the tags in fcf_head: indices, calculated, measured,
        // sigma, status. The calculated value is half the measured one, so the two columns can be
        // told apart. The SHELX row has fixed columns, three of width 4 and two of width 8;
        // 9000.00 takes seven characters, so neighbouring numbers keep a blank between them.
        if (fcf)
          std::snprintf(line, sizeof line, "%4d%4d%4d %10.2f%10.2f%10.2f o\n", h, k, l, 0.5f * intensity, intensity,
                        sigma);
        else
          std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, intensity, sigma);
        o << line;
      }
  s.write(name, o.str());
  return n_forbidden;
}

// Sets just what a single-crystal run needs here and leaves the other conditions at their
// defaults. The code names the output, so the listing of such a run is read back as run.spg.
Selection_Conditions single_crystal(const std::string& file, char system) {
  Selection_Conditions c;
  c.code = "run";
  c.hkl_file = file;
  c.crystal_system = system;
  return c;
}

// Compares with zero and not with one, because the remainder of a negative odd number is negative
// in C++: -3 % 2 is -1.
bool odd(int i) { return i % 2 != 0; }

// Checks one answer from end to end: the group in first place, the absences it explains, the other
// groups ranked, the printed row, and the effect of the centring switch on the rows tested.
TEST(SorvanSelection, MonoclinicP21cRanksFirst) {
  In_Scratch s("sel_p21c");
  // P 1 21/c 1: h0l with l odd, 0k0 with k odd.
  const int n_forbidden = write_single_crystal(s, "mono.hkl", 4, [](int h, int k, int l) {
    // With a limit of 4 there are four odd values, -3, -1, 1 and 3. The first condition forbids 9
    // * 4 = 36 reflections h0l and the second forbids 4 along 0k0. They do not overlap, since one
    // needs l odd and the other l = 0, so n_forbidden is 40.
    return (k == 0 && odd(l)) || (h == 0 && l == 0 && odd(k));
  });
  Selection_Conditions c = single_crystal("mono.hkl", 'M');
  const Selection_Report rep = tlvr::sorvan::check_space_groups(c);
  // Stops the test with the text of the message box, because the checks below index ranked[0] and
  // would have nothing to look at after a run that ended early.
  ASSERT_FALSE(rep.box) << rep.box.text;
  ASSERT_FALSE(rep.ranked.empty());
  const auto& first = row_of(rep.ranked[0].row);
  EXPECT_EQ(first.it_number, 14);
  // The table spells the symbol with a capital C, while the listing row checked further down has P
  // 1 21/c 1 with a small one.
  EXPECT_EQ(first.hm_symbol, "P 1 21/C 1");
  EXPECT_EQ(first.hall_symbol, "-P 2ybc");
  // The first group must account for all 40 absences. A group with fewer conditions, such as one
  // with the screw axis alone, explains just the 4 along 0k0.
  EXPECT_EQ(rep.ranked[0].absences, n_forbidden);
  std::set<int> numbers;
  for (const auto& a : rep.ranked) {
    // insert reports false in second when the number is already in the set, so a group that is
    // ranked again in another setting fails here.
    EXPECT_TRUE(numbers.insert(row_of(a.row).it_number).second) << "second setting of " << row_of(a.row).it_number;
    // Strong reflections of every parity are present, and a centred lattice would forbid many of
    // them, so no group with a centred symbol may be ranked.
    EXPECT_EQ(row_of(a.row).hm_symbol[0], 'P') << row_of(a.row).hm_symbol;
  }
  // Every IT number once: the range holds every row tested or skipped.
  EXPECT_EQ(rep.rows_in_range, 148);

  // The listing row, column by column.
  const auto lines = tool_tests::lines_of(s.read("run.spg"));
  char expected[128];
  // The widths are 10 for the number, 19 blanks, 12 for the symbol, 10 blanks, 16 for the Hall
  // symbol and 8 for the absences, 75 characters together. The empty strings stand for the blank
  // stretches.
  std::snprintf(expected, sizeof expected, "%10d%19s%-12s%10s%-16s%8d", 14, "", "P 1 21/c 1", "", "-P 2ybc",
                n_forbidden);
  EXPECT_TRUE(tool_tests::has_line(s.read("run.spg"), expected)) << expected;
  // The information lines must hold the same row as the listing. It ends in a digit, so the
  // removal of trailing blanks leaves it unchanged.
  EXPECT_NE(std::find(rep.info_lines.begin(), rep.info_lines.end(), std::string(expected)), rep.info_lines.end());

  // Centred lattices off: no row whose symbol does not begin with P is tested.
  c.centring = 'N';
  const Selection_Report off = tlvr::sorvan::check_space_groups(c);
  ASSERT_FALSE(off.tested_rows.empty());
  // tested_rows also holds rows that were tried and rejected, so this looks at what the run
  // considered and not just at what it ranked.
  for (int r : off.tested_rows) EXPECT_EQ(row_of(r).hm_symbol[0], 'P') << row_of(r).hm_symbol;
  c.centring = 'Y';
  const Selection_Report on = tlvr::sorvan::check_space_groups(c);
  // With centring switched on, the rows with centred symbols join the same primitive ones. The
  // count has to grow even though none of the added rows can fit this crystal.
  EXPECT_GT(on.tested_rows.size(), off.tested_rows.size());
}

// The same job from a CIF reflection file: every reflection read by the
// tags of its loop, and the same answer.
TEST(SorvanSelection, ACifReflectionFileGivesTheAnswerOfItsShelxList) {
  // Runs the SHELX list first and takes its report as the reference for the CIF run, so the two
  // ways of reading are compared with each other as well as with group 14.
  In_Scratch s("sel_p21c_fcf");
  const auto p21c = [](int h, int k, int l) { return (k == 0 && odd(l)) || (h == 0 && l == 0 && odd(k)); };
  const int n_forbidden = write_single_crystal(s, "mono.hkl", 4, p21c);
  // The same rule and limit as the SHELX list, and so the same reflections, intensities and
  // sigmas, in the same order.
  write_single_crystal(s, "mono.fcf", 4, p21c, true);
  Selection_Conditions shelx = single_crystal("mono.hkl", 'M');
  const Selection_Report from_shelx = tlvr::sorvan::check_space_groups(shelx);
  Selection_Conditions cif = single_crystal("mono.fcf", 'M');
  // The format number and the CIF mark are set together, as a run on a CIF reflection file expects
  // both.
  cif.hkl_format = 2;
  cif.cif_file = true;
  const Selection_Report from_cif = tlvr::sorvan::check_space_groups(cif);
  ASSERT_FALSE(from_cif.box) << from_cif.box.text;
  // Equal numbers of good reflections show that none was lost or added in reading, which the
  // ranking alone might not reveal.
  EXPECT_EQ(from_cif.n_good, from_shelx.n_good);
  ASSERT_FALSE(from_cif.ranked.empty());
  EXPECT_EQ(row_of(from_cif.ranked[0].row).it_number, 14);
  EXPECT_EQ(from_cif.ranked[0].absences, n_forbidden);
  // An assertion and not an expectation, because the loop below uses the index of one list in the
  // other. The loop then requires the same table row at each rank, so a changed order among equal
  // groups fails too.
  ASSERT_EQ(from_cif.ranked.size(), from_shelx.ranked.size());
  for (std::size_t i = 0; i < from_cif.ranked.size(); ++i) EXPECT_EQ(from_cif.ranked[i].row, from_shelx.ranked[i].row);
}

// The run says on the screen, and in its listing, where a line that does not
// read ended the reflections of a SHELX file.
TEST(SorvanSelection, TheRunShowsWhereTheReflectionsEnded) {
  // A line that does not read ends a SHELX list without ending the run: the reflections before it
  // are used, no box is raised, and the note tells the user where reading stopped.
  In_Scratch s("sel_end_note");
  const auto p21c = [](int h, int k, int l) { return (k == 0 && odd(l)) || (h == 0 && l == 0 && odd(k)); };
  write_single_crystal(s, "mono.hkl", 2, p21c);
  const std::string text = s.read("mono.hkl");
  // The first added line has a star where l belongs. The second is well formed but stands after
  // the end, and so is the one more line that the note counts as not read.
  s.write("mono.hkl", text + "   1   1   *    1.00    1.00\n   1   1   1    1.00    1.00\n");
  const std::size_t line = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  Selection_Conditions c = single_crystal("mono.hkl", 'M');
  const Selection_Report rep = tlvr::sorvan::check_space_groups(c);
  ASSERT_FALSE(rep.box) << rep.box.text;
  // The note quotes the line without its leading blanks and names the field both by position, 3,
  // and by index, l.
  const std::string note = " => The reflections of the file mono.hkl end at line " + std::to_string(line) +
                           ", whose field 3 (l) does not read: 1   1   *    1.00    1.00; 1 more line is not read";
  EXPECT_NE(std::find(rep.info_lines.begin(), rep.info_lines.end(), note), rep.info_lines.end());
  EXPECT_TRUE(tool_tests::has_line(s.read("run.spg"), note));
}

// A reflection file that is refused (a value that cannot be read at its
// line 40) ends the run with its message, and the listing of the earlier
// good run stays as it was, byte for byte.
TEST(SorvanSelection, ARefusedReflectionFileKeepsTheEarlierListing) {
  // Runs the same conditions twice, first on a good file and then on a damaged one, so both runs
  // would write the same run.spg.
  In_Scratch s("sel_refused_keeps");
  const auto p21c = [](int h, int k, int l) { return (k == 0 && odd(l)) || (h == 0 && l == 0 && odd(k)); };
  write_single_crystal(s, "mono.fcf", 4, p21c, true);
  Selection_Conditions c = single_crystal("mono.fcf", 'M');
  c.hkl_format = 2;
  c.cif_file = true;
  ASSERT_FALSE(tlvr::sorvan::check_space_groups(c).box);
  const std::string earlier = s.read("run.spg");
  // The listing must have real content; otherwise the comparison at the end would also hold
  // between two empty texts.
  ASSERT_GT(earlier.size(), 1000u);

  std::vector<std::string> lines = tool_tests::lines_of(s.read("mono.fcf"));
  ASSERT_GT(lines.size(), 40u);
  const std::string bad_line = "   1   0   2     12.5  abc      3.0 o";
  lines[39] = bad_line;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  s.write("mono.fcf", text);
  const Selection_Report refused = tlvr::sorvan::check_space_groups(c);
  EXPECT_EQ(refused.box.kind, Box_Message::Kind::error);
  // substr(3) drops the three leading blanks, because the message shows the line from its first
  // index on.
  EXPECT_EQ(refused.box.text, "The reflection of line 40 of the file mono.fcf cannot be read: " + bad_line.substr(3));
  // The old listing has to survive whole, so the run must not open run.spg for writing before the
  // reflections have been read.
  EXPECT_EQ(s.read("run.spg"), earlier);
}

// One row of the table test below. The name labels failures and the scratch directory, limit is
// the largest index written, and top holds International Tables numbers, not table rows.
struct Group_Case {
  const char* name;
  char system;
  int limit;
  std::function<bool(int, int, int)> forbidden;  // published reflection conditions
  std::set<int> top;                              // groups with exactly these conditions
};

TEST(SorvanSelection, TrueGroupAmongTopTable) {
  // Absences cannot separate groups that share their conditions, so each case lists the whole set
  // that must tie for first place. In P212121 the three axes give 3 * 4 = 12 absences, and just
  // one group fits them; the hexagonal case has 4 absences and three groups.
  const Group_Case cases[] = {
      {"P212121", 'O', 4,
       [](int h, int k, int l) {
         return (k == 0 && l == 0 && odd(h)) || (h == 0 && l == 0 && odd(k)) || (h == 0 && k == 0 && odd(l));
       },
       {19}},
      // P 63/m: 000l with l odd; P 63 and P 63 2 2 have the same conditions.
      {"P63m", 'H', 4, [](int h, int k, int l) { return h == 0 && k == 0 && odd(l); }, {173, 176, 182}},
      // F d -3 m: F centring; 0kl (any index zero): k + l = 4n; F d -3 shares them.
      {"Fd-3m", 'C', 5,
       [](int h, int k, int l) {
         // F centring keeps reflections whose indices are all odd or all even. For 1 0 0 the sum h
         // + k is 1, so it is forbidden; for 1 1 1 all three sums are 2 and it stays.
         if (odd(h + k) || odd(h + l) || odd(k + l)) return true;
         // On a plane with one index zero the other two must add up to a multiple of 4: 0 2 2
         // stays and 0 2 4, with 6 % 4 = 2, goes. Comparing with zero also works for negative
         // sums. An axis such as 0 0 2 falls under two of these lines.
         if (h == 0 && (k + l) % 4 != 0) return true;
         if (k == 0 && (h + l) % 4 != 0) return true;
         if (l == 0 && (h + k) % 4 != 0) return true;
         return false;
       },
       {203, 227}},
  };
  for (const auto& gc : cases) {
    SCOPED_TRACE(gc.name);
    // A scratch directory for each case, since all of them use the names g.hkl and run.spg.
    In_Scratch s(std::string("sel_") + gc.name);
    const int n_forbidden = write_single_crystal(s, "g.hkl", gc.limit, gc.forbidden);
    Selection_Conditions c = single_crystal("g.hkl", gc.system);
    const Selection_Report rep = tlvr::sorvan::check_space_groups(c);
    ASSERT_FALSE(rep.box) << rep.box.text;
    // Makes sure that ranked[0] exists, since each case expects at least one group; the loop and
    // the last check both depend on it.
    ASSERT_GE(rep.ranked.size(), gc.top.size());
    std::set<int> top;
    // Collects every group that ties with the first one in absences. Their order among themselves
    // is left open, as the data give no reason to prefer one.
    for (const auto& a : rep.ranked)
      if (a.absences == rep.ranked[0].absences) top.insert(row_of(a.row).it_number);
    EXPECT_EQ(top, gc.top);
    // The tie has to be at the full number of forbidden reflections; equal but incomplete
    // explanations would pass the comparison of sets alone.
    EXPECT_EQ(rep.ranked[0].absences, n_forbidden);
  }
}

// The eight reflections of an F-centred cubic cell, a = 4 A, at the Bragg
// angles for 1.5406 A.
std::string fcc_powder_file() {
  const int hkl[8][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}, {4, 0, 0}, {3, 3, 1}, {4, 2, 0}};
  std::ostringstream o;
  // The first line carries the title, wavelength and cell. The second begins with the number of
  // reflections, which must agree with the eight rows that follow.
  o << "Pattern of an F cubic cell Lambda: 1.5406 CELL: 4.0 4.0 4.0 90 90 90\n8 SPGr: F m -3 m <- test\n";
  for (const auto& r : hkl) {
    const double n = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    // Bragg's law for a cubic cell: sin(theta) = wavelength * sqrt(n) / (2a), with 2a = 8. For 1 1
    // 1, n = 3 gives 0.3336 and 2theta = 38.9687, the value ListingLayout expects. The last one, 4
    // 2 0, comes to about 118.9 and stays below the limit of 120.
    const double tt = 2.0 * std::asin(1.5406 * std::sqrt(n) / 8.0) * 180.0 / M_PI;
    char line[128];
    std::snprintf(line, sizeof line, "%4d%4d%4d   1 %12.4f %10.4f %10.4f %8.4f\n", r[0], r[1], r[2], 1000.0, 10.0, tt,
                  0.1);
    o << line;
  }
  return o.str();
}

// A complete and valid powder job for fcc.int. The tests that need a bad one change a single value
// of it, so the message they get can be traced to that value.
Selection_Conditions fcc_conditions() {
  Selection_Conditions c;
  c.code = "fcc";
  c.hkl_file = "fcc.int";
  c.crystal_system = 'C';
  c.powder = true;
  c.wavelength = 1.5406f;
  c.cell_lengths = {4.0f, 4.0f, 4.0f};
  c.cell_angles = {90.0f, 90.0f, 90.0f};
  c.max_angle = 120.0f;
  return c;
}

// In powder data reflections overlap, so groups are compared by the number of distinct peak
// positions they predict. This test works out those numbers on its own and then compares the merit
// in the report with them.
TEST(SorvanSelection, PowderRankingByPeakPositions) {
  In_Scratch s("sel_fcc");
  s.write("fcc.int", fcc_powder_file());
  // Positions h^2 + k^2 + l^2 up to 2theta = 120: all h, k, l, and all odd or all even.
  const double n_max = std::pow(2.0 * 4.0 * std::sin(60.0 * M_PI / 180.0) / 1.5406, 2);
  // Cubic reflections with equal h^2 + k^2 + l^2 fall on one peak, and the sets count them once: 3
  // 0 0 and 2 2 1 both give 9. Here n_max is about 20.2, so indices up to 5 reach beyond the last
  // position.
  std::set<int> all, fcc;
  for (int h = 0; h <= 5; ++h)
    for (int k = 0; k <= 5; ++k)
      for (int l = 0; l <= 5; ++l) {
        const int n = h * h + k * k + l * l;
        if (n == 0 || n > n_max) continue;
        all.insert(n);
        if ((h % 2 == k % 2) && (k % 2 == l % 2)) fcc.insert(n);
      }
  // Of the sums 1 to 20, 7 and 15 are not sums of three squares, which leaves 18. Those with
  // indices all odd or all even are 3, 4, 8, 11, 12, 16, 19 and 20.
  ASSERT_EQ(all.size(), 18u);
  ASSERT_EQ(fcc.size(), 8u);

  Selection_Conditions c = fcc_conditions();
  const Selection_Report rep = tlvr::sorvan::check_space_groups(c);
  ASSERT_FALSE(rep.box) << rep.box.text;
  // The file has eight reflections but seven are counted, because the last one is not taken into
  // the list.
  EXPECT_EQ(rep.n_good, 7);
  ASSERT_GE(rep.ranked.size(), 5u);
  std::set<int> first_five;
  for (int i = 0; i < 5; ++i) {
    first_five.insert(row_of(rep.ranked[static_cast<std::size_t>(i)].row).it_number);
    EXPECT_EQ(rep.ranked[static_cast<std::size_t>(i)].n_peaks, 8);
    // The merit is the 18 positions possible without any condition divided by the 8 that the group
    // predicts, 2.25. A group that predicts fewer unobserved peaks thus ranks higher.
    EXPECT_FLOAT_EQ(rep.ranked[static_cast<std::size_t>(i)].merit, 18.0f / 8.0f);
  }
  // These are the cubic groups with F centring and no further condition. They predict the same
  // peaks, so the first five places are compared as a set, whatever their order.
  EXPECT_EQ(first_five, (std::set<int>{196, 202, 209, 216, 225}));
  // Body centring needs h + k + l even, which the observed 1 1 1 and 3 1 1 contradict.
  for (const auto& a : rep.ranked) EXPECT_NE(row_of(a.row).hm_symbol[0], 'I') << row_of(a.row).hm_symbol;
  const std::string listing = s.read("fcc.spg");
  EXPECT_TRUE(tool_tests::has_line(listing, "    Number of Space Group tested:  59"));
  EXPECT_TRUE(tool_tests::has_line(
      listing, "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "));
}

// Fixes the listing line by line. Indices into lines count from zero, and a line added or removed
// near the top moves all those after it.
TEST(SorvanSelection, ListingLayout) {
  In_Scratch s("sel_layout");
  s.write("fcc.int", fcc_powder_file());
  Selection_Conditions c = fcc_conditions();
  const Selection_Report rep = tlvr::sorvan::check_space_groups(c);
  ASSERT_FALSE(rep.box);
  const auto lines = tool_tests::lines_of(s.read("fcc.spg"));
  // Three blanks, 71 dashes and one trailing blank, 75 characters, the same width as the rows of
  // the table of groups.
  const std::string rule = "   " + std::string(71, '-') + " ";
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1], "     PROGRAM SORVAN: attempt to select the possible space groups from ");
  EXPECT_EQ(lines[4], rule);
  EXPECT_EQ(lines[5].size(), 75u);
  EXPECT_NE(lines[5].find("0.01"), std::string::npos);
  EXPECT_NE(lines[5].find("Talvor"), std::string::npos);
  EXPECT_EQ(lines[6], rule);
  const std::vector<std::string> expected = {
      "    ",
      "   Conditions: ",
      "                Input hkl-file      : fcc.int",
      "                Crystal System      : Cubic       ",
      "                Check centred cells?: Y",
      "                Maximum angle       : 120.0000",
      "                Number of FWHMs     :   1.5000",
      "                Threshold in %      :     3.00",
      "    ",
      " => Title of the hkl file: Pattern of an F cubic cell Lambda: 1.5406 CELL: 4.0 4.0 4.0 90 90 90",
      "",
      " => List of read reflections:",
      "",
      "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?",
      "       1   1   1   1000.0000     10.0000     38.9687      0.1000   1",
  };
  // The conditions begin at index 7, after the title block. The fifteenth expected line, index 7 +
  // 14 = 21, is the first reflection, and the later checks count from there.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[7 + i], expected[i]) << i;
  // Seven reflections listed (the last never), then the summary.
  EXPECT_EQ(lines[7 + 14 + 6].substr(0, 16), "       3   3   1");
  EXPECT_EQ(lines[7 + 14 + 7], "");
  EXPECT_EQ(lines[7 + 14 + 8], " => Number of good reflections  :     7");
  EXPECT_EQ(lines[7 + 14 + 9], "    Maximum intensity           :    1000.0000");
  // The threshold is 3 % of the strongest intensity: 0.03 * 1000 = 30.
  EXPECT_EQ(lines[7 + 14 + 10], "    Minimum (for observed)      :      30.0000");
  EXPECT_EQ(lines[7 + 14 + 12], "");
  char list_line[96];
  std::snprintf(list_line, sizeof list_line, " => LIST OF POSSIBLE SPACE GROUPS, a total of %3zu groups are possible",
                rep.ranked.size());
  EXPECT_EQ(lines[7 + 14 + 13], list_line);
  EXPECT_EQ(lines[7 + 14 + 14], "     " + std::string(69, '-'));
  const std::string& row = lines[7 + 14 + 17];
  ASSERT_EQ(row.size(), 75u);
  // The columns before the merit take 10 + 19 + 12 + 10 + 16 = 67 characters, and the merit fills
  // the last 8. The value is 18 / 8.
  EXPECT_EQ(row.substr(67), "    2.25");
  // The information window: the same lines without trailing blanks.
  EXPECT_EQ(rep.info_lines[0], "   " + std::string(71, '-'));
  EXPECT_NE(std::find(rep.info_lines.begin(), rep.info_lines.end(), row), rep.info_lines.end());
  // The test sets no title in c. The run takes it from the first line of the reflection file and
  // leaves it in the conditions passed to it.
  EXPECT_NE(std::find(rep.info_lines.begin(), rep.info_lines.end(), " => Title of the hkl file: " + c.title),
            rep.info_lines.end());
}

// Covers both sides of the limit, four good reflections and five, and then the powder wording of
// the same stop.
TEST(SorvanSelection, TooFewGoodReflectionsStop) {
  In_Scratch s("sel_few");
  // Four reflections have 100 sigmas, while 1 1 1 has 10 / 10 = 1 and is listed with a 0 in the
  // last column.
  s.write("few.hkl",
          "   1   0   0 1000.00   10.00\n   0   1   0 1000.00   10.00\n   0   0   1 1000.00   10.00\n"
          "   1   1   0 1000.00   10.00\n   1   1   1   10.00   10.00\n");
  Selection_Conditions c = single_crystal("few.hkl", 'O');
  Selection_Report rep = tlvr::sorvan::check_space_groups(c);
  // This kind is stop and not error. Unlike a refused file, the run has already written its
  // listing as far as the reflections, so the user can see which ones failed.
  EXPECT_EQ(rep.box.kind, Box_Message::Kind::stop);
  EXPECT_EQ(rep.box.text, "Too few GOOD reflections! \r\nHumm..., re-measure your crystal! ");
  const std::string listing = s.read("run.spg");
  EXPECT_TRUE(tool_tests::has_line(listing, "       1   1   1     10.0000     10.0000   0"));
  EXPECT_EQ(listing.find("LIST OF POSSIBLE"), std::string::npos);

  // Exactly five good reflections proceed.
  s.write("five.hkl", s.read("few.hkl") + "   2   0   0 1000.00   10.00\n");
  c = single_crystal("five.hkl", 'O');
  rep = tlvr::sorvan::check_space_groups(c);
  EXPECT_FALSE(rep.box) << rep.box.text;
  EXPECT_EQ(rep.n_good, 5);

  // Powder: the DFW text; the reflections lie too close for 1.5 FWHMs.
  std::ostringstream o;
  o << "Pattern\n8\n";
  // The peaks are 0.1 degrees apart and 0.1 wide. With DFW = 1.5 a peak needs 1.5 * 0.1 = 0.15
  // degrees to its neighbour, so none stands clear.
  for (int i = 0; i < 8; ++i) o << "1 0 " << i << " 1 100 1 " << 20.0 + 0.1 * i << " 0.1\n";
  s.write("close.int", o.str());
  c = fcc_conditions();
  c.hkl_file = "close.int";
  rep = tlvr::sorvan::check_space_groups(c);
  EXPECT_EQ(rep.box.text, "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=   1.5000");
}

TEST(SorvanSelection, RunChecks) {
  In_Scratch s("sel_checks");
  s.write("fcc.int", fcc_powder_file());
  // Puts a marker where the listing would go. All the refusals below must leave it in place, so
  // the conditions have to be checked before the file is opened.
  s.write("fcc.spg", "old\n");
  Selection_Conditions c = fcc_conditions();
  c.crystal_system = ' ';
  EXPECT_EQ(tlvr::sorvan::check_space_groups(c).box.text, "Crystallographic system was undefined!");
  c = fcc_conditions();
  c.wavelength = 0.0f;
  EXPECT_EQ(tlvr::sorvan::check_space_groups(c).box.kind, Box_Message::Kind::error);
  c = fcc_conditions();
  c.cell_lengths = {0.0f, 4.0f, 4.0f};
  EXPECT_EQ(tlvr::sorvan::check_space_groups(c).box.kind, Box_Message::Kind::error);
  // Restores the lengths first, so that the angles are the sole cause of the next refusal.
  c.cell_lengths = {4.0f, 4.0f, 4.0f};
  // Each angle is possible by itself, but no cell has all three: gamma cannot exceed alpha + beta,
  // and 170 is more than 10 + 10.
  c.cell_angles = {10.0f, 10.0f, 170.0f};
  EXPECT_EQ(tlvr::sorvan::check_space_groups(c).box.kind, Box_Message::Kind::error);
  EXPECT_EQ(s.read("fcc.spg"), "old\n");  // nothing replaced before the run can go on
}

}  // namespace
