// The reports on one group: the full report in its two layouts, the compact
// listing and the record sequence.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kesmag_testing.h"
#include "little_endian_words.h"
#include "magnetic_database.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fio = tlvr::fortran_io;
namespace mdb = magnetic_database;
using tool_tests::lines_of;

// unit_text connects this unit to a string, hands it to a writer and closes it again, so one
// number serves the file layout and the listing in turn. Its calls must not be nested, because
// they would share the unit.
constexpr int file_unit = 78;

// Spells out the padding in the expected texts. "(1|0,0,0)" has 9 characters and gets 16 blanks,
// "(-1|1/2,0,0)" has 12 and gets 13: operators are set flush right in 25 columns. By the same
// count positions take 35 and console translations 20.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A type-1 group small enough to write out by hand: -1 with a centre at the
// origin and one at (1/4, 0, 0).
mdb::Magnetic_Group_Entry_Type small_group() {
  mdb::Magnetic_Group_Entry_Type g;
  g.bns_number = {2, 4};
  g.bns_label = "2.4";
  g.bns_symbol = "P-1";
  g.og_number = {2, 1, 4};
  g.og_label = "2.1.4";
  g.og_symbol = "P-1";
  g.magnetic_type = 1;
  // The counts are stored apart from the vectors, so a changed list needs its count changed with
  // it.
  g.operator_count = 2;
  // An operator holds its point operator number, a translation as numerators over one denominator,
  // and the time reversal sign. The second one, number 25 with {1, 0, 0} over 2, is printed as
  // "(-1|1/2,0,0)".
  g.bns_operators = {{1, {{0, 0, 0}, 1}, 1}, {25, {{1, 0, 0}, 2}, 1}};
  g.bns_lattice_count = 1;
  g.bns_lattice = {{{0, 0, 0}, 1}};
  g.site_count = 1;
  const mdb::Mat3<int> identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const mdb::Mat3<int> inversion = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  // A position holds a translation, the matrix for the coordinates and the matrix for the moments.
  // The second one inverts x, y, z but keeps the moment matrix at identity, since a magnetic
  // moment is an axial vector: hence "(-x+1/2,-y,-z;u,v,w)". The last list, the OG positions,
  // stays empty because a type-1 group has one common description.
  g.sites = {{2, 2, "i", {{{{0, 0, 0}, 1}, identity, identity}, {{{1, 0, 0}, 2}, inversion, identity}}, {}}};
  return g;
}

// The module data with the generated groups, entry 1 replaced.
void use_groups_with_first(const mdb::Magnetic_Group_Entry_Type& first) {
  kesmag_testing::clear_module_data();
  mdb::Magnetic_Groups = kesmag_testing::fixture_groups();
  // The vector counts from 0 and the writers from 1, so this entry is the one that report number 1
  // shows.
  mdb::Magnetic_Groups[0] = first;
}

std::string console_report(int number) {
  fio::Unit_Redirect console(fio::stdout_unit);
  // Without a unit argument the report goes to standard output in the console layout. The
  // redirection has to exist before this call, and its text is taken while it is still in place.
  mdb::Write_Magnetic_Group(number);
  return console.output();
}

// What a writer puts on an in-memory unit.
template <class Writer>
std::string unit_text(Writer write) {
  fio::connect_unit_to_string(file_unit);
  write(file_unit);
  // The text is copied out while the unit is still connected; closing comes last so that the next
  // call can connect the same number again.
  std::string text = fio::unit_output(file_unit);
  fio::close_unit(file_unit);
  return text;
}

std::string file_report(int number) {
  // Naming a unit selects the file layout, which adds matrices and decimal translations to the
  // position lines.
  return unit_text([&](int unit) { mdb::Write_Magnetic_Group(number, unit); });
}

std::string listing(int number) {
  return unit_text([&](int unit) { mdb::Write_Magnetic_Group_Listing(number, unit); });
}

std::string records(int number) {
  std::ostringstream out;
  // The records are binary, with integers among the texts. The string stream keeps zero bytes, so
  // the result must be handled by its size and not as a C string.
  mdb::Write_Magnetic_Group_Records(number, out);
  return out.str();
}

// Both halves are 34 characters wide: a 4-character tag, the label padded to 13 and the symbol
// padded to 17. The record sequence stores its two symbol blocks with the same width.
const std::string symbols_line = "      Magnetic Group Symbols: BNS:2.4          P-1" + blanks(14) +
                                 " OG:2.1.4        P-1" + blanks(14);

TEST(MagneticGroupReports, TheFullReportOfASmallGroupInBothLayouts) {
  use_groups_with_first(small_group());
  // The part common to both layouts runs through the lattice count; the layouts part ways at the
  // translation after it.
  const std::string head = " \n\n Group Ordering Number (BNS):    1\n         Magnetic Group type:    1\n" + symbols_line +
                           "\n\n   ------------------------- \n   Common BNS-OG Description \n"
                           "   ------------------------- \n\n   Number of operators:   2\n"
                           "   #  1: " + blanks(16) + "(1|0,0,0)   #  2: " + blanks(13) + "(-1|1/2,0,0)  \n"
                           "  Number of lattice translations:   1\n";
  const std::string site = "  Number of Wyckoff positions:   1\n  \n   Wyckoff site #  1:    2   2i\n";
  // On the console both positions share one line, which closes with two blanks.
  EXPECT_EQ(console_report(1), head + "   #  1: " + blanks(13) + "(0,0,0)  \n" + site + "   #  1: " + blanks(22) +
                                   "(x,y,z;u,v,w)   #  2: " + blanks(15) + "(-x+1/2,-y,-z;u,v,w)  \n");
  // In the file a position has its own line with both matrices and the translation in decimals, so
  // 1/2 appears as 0.5000.
  EXPECT_EQ(file_report(1),
            head + "   #  1: " + blanks(13) + "(0,0,0)" + blanks(4) + "  0.0000  0.0000  0.0000\n  \n" + site +
                "   #  1: " + blanks(22) +
                "(x,y,z;u,v,w)   Cryst:  1  0  0  0  1  0  0  0  1  Mag:  1  0  0  0  1  0  0  0  1"
                "  Tr:  0.0000  0.0000  0.0000\n"
                "   #  2: " + blanks(15) +
                "(-x+1/2,-y,-z;u,v,w)   Cryst: -1  0  0  0 -1  0  0  0 -1  Mag:  1  0  0  0  1  0  0  0  1"
                "  Tr:  0.5000  0.0000  0.0000\n");
}

// The operator lines of a full report: between the operator count and the
// lattice count.
std::vector<std::string> operator_lines(const std::string& report) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : lines_of(report)) {
    // The order of the three tests matters: the lattice heading ends the loop before it can be
    // stored, and the operator heading sets the flag after the storing step, so neither heading is
    // returned.
    if (line.find("lattice translations:") != std::string::npos) break;
    if (inside) lines.push_back(line);
    if (line.find("Number of operators:") != std::string::npos) inside = true;
  }
  return lines;
}

int entries_on(const std::string& line) {
  int n = 0;
  // The pattern holds a single '#', so resuming one character further on cannot count an entry
  // twice.
  for (std::size_t at = line.find("   #"); at != std::string::npos; at = line.find("   #", at + 1)) ++n;
  return n;
}

TEST(MagneticGroupReports, OperatorsStandFourToALine) {
  struct Case {
    int operators;
    std::vector<int> entries_per_line;
  };
  // A line is ended after its fourth entry and the closing blanks are written in any case. With 8
  // operators that gives two full lines and one without entries, {4, 4, 0}; with 7 the closing
  // falls on the second line, {4, 3}.
  for (const Case& c : std::vector<Case>{{8, {4, 4, 0}}, {7, {4, 3}}, {4, {4, 0}}, {1, {1}}, {5, {4, 1}}}) {
    mdb::Magnetic_Group_Entry_Type g = small_group();
    g.operator_count = c.operators;
    g.bns_operators.assign(static_cast<std::size_t>(c.operators), g.bns_operators[1]);
    use_groups_with_first(g);
    const std::vector<std::string> lines = operator_lines(console_report(1));
    // The loop below indexes both vectors with k, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(lines.size(), c.entries_per_line.size()) << c.operators;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(entries_on(lines[k]), c.entries_per_line[k]) << c.operators << " line " << k;
      EXPECT_TRUE(lines[k].ends_with("  ")) << lines[k];
    }
    // The length is pinned for counts divisible by four, where the last line is nothing but the
    // two closing blanks. In the other cases the line is compared with its own size.
    EXPECT_EQ(lines.back().size(), c.entries_per_line.back() == 0 ? 2u : lines.back().size());
  }
}

// Lines that are neither entries nor closings: the headings.
std::vector<std::string> headings(const std::string& report) {
  std::vector<std::string> lines;
  // Site headers begin with "   Wyckoff site #" and so pass the filter, although they contain a
  // '#'. Dropping entries and closings removes what the layouts may arrange differently.
  for (const std::string& line : lines_of(report))
    if (!line.starts_with("   #") && line != "  ") lines.push_back(line);
  return lines;
}

TEST(MagneticGroupReports, TheLayoutsDifferOnlyInLatticeAndPositionLines) {
  kesmag_testing::clear_module_data();
  mdb::Magnetic_Groups = kesmag_testing::fixture_groups();
  for (int k : {1, 2, 3, 4, 7, 11, 12}) {
    const std::string console = console_report(k);
    const std::string file = file_report(k);
    const std::size_t lattice = console.find("lattice translations:");
    // Operators come before the lattice heading and must agree character for character, line
    // breaks included.
    EXPECT_EQ(console.substr(0, lattice), file.substr(0, lattice)) << k;
    EXPECT_EQ(headings(console), headings(file)) << k;
    // In the file every lattice translation and position has a line.
    int positions = 0;
    for (const auto& site : mdb::Magnetic_Groups[static_cast<std::size_t>(k - 1)].sites)
      positions += site.position_count * (mdb::Magnetic_Groups[static_cast<std::size_t>(k - 1)].magnetic_type == 4 ? 2 : 1);
    int numbered = 0;
    // The comparison adds 0 or 1. "  Tr:" ends the position lines of the file layout, so the sum
    // counts positions; a type-4 group lists them once for each setting, hence the factor 2 above.
    for (const std::string& line : lines_of(file)) numbered += line.find("  Tr:") != std::string::npos;
    EXPECT_EQ(numbered, positions) << k;
  }
}

TEST(MagneticGroupReports, TheMomentNotationChangesOnlyThePositionSymbols) {
  mdb::Magnetic_Group_Entry_Type g = kesmag_testing::fixture_group(3);
  ASSERT_EQ(g.magnetic_type, 4);
  use_groups_with_first(g);
  // All four texts are taken before the switch is turned on; they are the reference for what may
  // change and what must not.
  const std::string console = console_report(1);
  const std::string file = file_report(1);
  const std::string plain_listing = listing(1);
  const std::string plain_records = records(1);
  mdb::Mxmymz_Operators = true;
  const std::vector<std::string> plain = lines_of(console);
  const std::vector<std::string> moments = lines_of(console_report(1));
  ASSERT_EQ(plain.size(), moments.size());
  int changed = 0;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    if (plain[k] == moments[k]) continue;
    ++changed;
    // A changed line must have had the ";u,v,w" form before and the "mx" form after, which ties
    // the changes to the position lines.
    EXPECT_NE(plain[k].find(';'), std::string::npos) << plain[k];
    EXPECT_EQ(moments[k].find(';'), std::string::npos) << moments[k];
    EXPECT_NE(moments[k].find("mx"), std::string::npos) << moments[k];
  }
  EXPECT_EQ(changed, 4);  // two lines of positions in each setting
  EXPECT_NE(file_report(1), file);
  // The listing and the records keep the "u,v,w" form whatever the switch says.
  EXPECT_EQ(listing(1), plain_listing);
  EXPECT_EQ(records(1), plain_records);

  use_groups_with_first(small_group());
  // Set again after the module data were reloaded, so the check does not depend on what the reload
  // does to the switch.
  mdb::Mxmymz_Operators = true;
  // The new symbol has 24 characters and 11 blanks before it, so the field keeps its 35 columns.
  EXPECT_NE(console_report(1).find("   #  2: " + blanks(11) + "-x+1/2,-y,-z mx,my,mz +1  "), std::string::npos);
  // The switch belongs to the module and would otherwise stay on for tests that run later in the
  // same process.
  mdb::Mxmymz_Operators = false;
}

TEST(MagneticGroupReports, TimeReversalIsPrimedAndTypeFourHasBothSections) {
  mdb::Magnetic_Group_Entry_Type g = small_group();
  g.bns_operators[1] = {4, {{0, 0, 1}, 2}, -1};  // point operator 4 of the data base, the twofold axis along z
  use_groups_with_first(g);
  const std::string type1 = console_report(1);
  EXPECT_NE(type1.find("   #  2: " + blanks(12) + "(2z|0,0,1/2)'"), std::string::npos) << type1;
  EXPECT_EQ(type1.find("OG-BNS transformation"), std::string::npos);
  EXPECT_TRUE(tool_tests::has_line(type1, "   Common BNS-OG Description "));
  // Equal first and last finds mean that the word occurs once; the line before has shown that it
  // occurs at all.
  EXPECT_EQ(type1.find("Description"), type1.rfind("Description"));

  mdb::Magnetic_Groups[0] = kesmag_testing::fixture_group(3);
  const std::string type4 = console_report(1);
  const std::vector<std::string> lines = lines_of(type4);
  // For type 4 the transformation takes the place of the empty line that follows the symbols in a
  // type-1 report.
  EXPECT_EQ(lines[5], "       OG-BNS transformation: (0,0,1/4; a,b,2c)");
  for (const char* line : {"   Belov-Neronova-Smirnova Description ", "   Number of BNS operators:   4",
                           "  Number of BNS lattice translations:   1", "  Number of BNS Wyckoff positions:   1",
                           "   Opechowski-Guccione Description ", "   Number of OG operators:   4",
                           "  Number of OG lattice translations:   2", "  Number of OG Wyckoff positions:   1"})
    EXPECT_TRUE(tool_tests::has_line(type4, line)) << line;
  EXPECT_EQ(type4.find("Common"), std::string::npos);
  // One site header serves both settings.
  int site_lines = 0;
  for (const std::string& line : lines) site_lines += line == "   Wyckoff site #  1:    4   4a";
  EXPECT_EQ(site_lines, 2);
  EXPECT_TRUE(lines.back().ends_with(")  ")) << lines.back();
}

TEST(MagneticGroupReports, TheListingOneItemALine) {
  use_groups_with_first(small_group());
  // One item a line and no padding: a symbol starts in the first column here, unlike in the full
  // report.
  EXPECT_EQ(listing(1),
            "Group Number:    1 BNS:2.4 P-1  OG:2.1.4 P-1\nGroup Type:    1\n# Operators:   2\n(1|0,0,0)\n"
            "(-1|1/2,0,0)\n# Lattice vectors:   1\n(0,0,0)\n# Wyckoff sites:   1\nWyckoff site #  1:    2   2i\n"
            "(x,y,z;u,v,w)\n(-x+1/2,-y,-z;u,v,w)\n");
  mdb::Magnetic_Groups[0] = kesmag_testing::fixture_group(3);
  const std::string type4 = listing(1);
  for (const char* line : {"(0,0,1/4; a,b,2c)", "# Operators (OG) :   4", "# Lattice vectors (OG):   2",
                           "# Wyckoff sites (OG):   1"})
    EXPECT_TRUE(tool_tests::has_line(type4, line)) << line;
}

TEST(MagneticGroupReports, TheRecordsAreLengthPrefixedBlocks) {
  use_groups_with_first(small_group());
  const std::string bytes = records(1);
  std::vector<std::string> blocks;
  // Each block is a 4-byte length followed by that many bytes, so the position advances by 4 + n.
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const auto n = static_cast<std::size_t>(tlvr::test_support::int_at(bytes, at));
    ASSERT_LE(at + 4 + n, bytes.size());
    blocks.push_back(bytes.substr(at + 4, n));
    at += 4 + n;
  }
  const std::vector<std::size_t> sizes = {4, 4, 34, 34, 4, 30, 30, 4, 30, 4, 9, 35, 35};
  ASSERT_EQ(blocks.size(), sizes.size());
  for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(blocks[k].size(), sizes[k]) << k;
  EXPECT_EQ(tlvr::test_support::int_at(blocks[0], 0), 1);
  EXPECT_EQ(blocks[2], "BNS:2.4          P-1" + blanks(14));
  // Records are padded on the right: 12 characters and 18 blanks make 30. The full report pads the
  // same symbol on the left.
  EXPECT_EQ(blocks[6], "(-1|1/2,0,0)" + blanks(18));
  EXPECT_EQ(tlvr::test_support::int_at(blocks[10], 0), 2);
  EXPECT_EQ(blocks[10].substr(8), "i");
  EXPECT_EQ(blocks[12], "(-x+1/2,-y,-z;u,v,w)" + blanks(15));
}

}  // namespace
