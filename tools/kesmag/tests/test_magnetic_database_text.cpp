// The reader of the text data base: where it looks, what the free-format
// records give, the OG part of type-4 groups, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>  // count
#include <random>
#include <string>
#include <vector>

#include "kesmag_testing.h"
#include "magnetic_database.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace mdb = magnetic_database;
using kesmag_testing::clear_module_data;
using kesmag_testing::database_text;
using kesmag_testing::fixture_groups;
using kesmag_testing::install_database;
using kesmag_testing::Pradex_Setting;
using tool_tests::Scratch_Directory;

// The path type's character is wchar_t on Windows, hence the cast; '/' and '\\' both fit into a
// char.
constexpr char sep = static_cast<char>(fs::path::preferred_separator);

// Everything a caller can observe of one read apart from the tables: the two output arguments of
// the reader and what it wrote to standard output. ok starts as false, so a result that was never
// filled in counts as a failure.
struct Read_Result {
  bool ok = false;
  std::string message;
  std::string console;
};

Read_Result read_from_pradex(std::optional<std::string> pradex) {
  // An empty optional stands for an undefined variable, which is different from a defined but
  // blank one. The setting is a local object made before the read, so it is in place while the
  // reader looks for the file.
  Pradex_Setting setting(std::move(pradex));
  Read_Result r;
  fio::Unit_Redirect out(fio::stdout_unit);
  // As a program that stands where nothing else holds a data base: only
  // PRADEX names one.
  mdb::Read_Magnetic_Database_Of("", r.ok, r.message);
  // Taken while the redirection still exists, after the reader has returned.
  r.console = out.output();
  return r;
}

Read_Result read_text(const Scratch_Directory& dir, const std::string& text) {
  // The text goes through a real file in the directory. Tests call this repeatedly with one
  // directory, so the new text has to replace the earlier one.
  install_database(dir.path, text);
  return read_from_pradex(dir.path.string());
}

// A group of the generated data base with n operators.
mdb::Magnetic_Group_Entry_Type fixture_group_with_operators(int n) {
  // Group 9 is also the block that the damaged-file test replaces. That test asks for 97
  // operators, one more than the reader accepts.
  mdb::Magnetic_Group_Entry_Type g = kesmag_testing::fixture_group(9);
  g.operator_count = n;
  g.bns_operators.assign(static_cast<std::size_t>(n), g.bns_operators.front());
  return g;
}

TEST(MagneticDatabaseText, TheGeneratedDataBaseIsReadAsWritten) {
  Scratch_Directory dir("kesmag_text_whole");
  clear_module_data();
  const std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  // The extra line shows that reading stops after the last block and does not treat what follows
  // as an error.
  const Read_Result r = read_text(dir, database_text(groups).whole() + "text after the last block\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "");
  // A successful read is silent on the console.
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(mdb::Nonhexagonal_Point_Operators, kesmag_testing::nonhexagonal_rows());
  EXPECT_EQ(mdb::Hexagonal_Point_Operators, kesmag_testing::hexagonal_rows());
  ASSERT_EQ(mdb::Magnetic_Groups.size(), groups.size());
  // An ASSERT and not an EXPECT, so the first differing entry ends the test instead of a message
  // for each of several hundred groups.
  for (std::size_t k = 0; k < groups.size(); ++k) ASSERT_EQ(mdb::Magnetic_Groups[k], groups[k]) << "entry " << k + 1;
}

// The line (from 1) on which the first occurrence of `what` stands.
int line_of(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST(MagneticDatabaseText, QuotedTextsAndMatricesByColumns) {
  Scratch_Directory dir("kesmag_text_values");
  const Read_Result r = read_text(dir, database_text(fixture_groups()).whole());
  ASSERT_TRUE(r.ok) << r.message;
  // Row 5 is written "0 1 0 0 0 1 1 0 0" on a line of its own.
  const mdb::Mat3<int> expected = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  // The nine numbers are three columns, (0,1,0), (0,0,1) and (1,0,0), which makes the first row 0
  // 0 1 and the symbol z,x,y. Taken as rows they would give y,z,x.
  EXPECT_EQ(mdb::Nonhexagonal_Point_Operators[4].matrix, expected);
  EXPECT_EQ(mdb::Nonhexagonal_Point_Operators[4].symbol, "z,x,y");
  // Quoted texts with commas, slashes and apostrophes are read whole.
  EXPECT_EQ(mdb::Magnetic_Groups[10].og_symbol, "O11,c");
  // In Fortran list-directed input an unquoted comma separates values and a slash ends the input,
  // so such symbols survive only if the quotes are honoured.
  EXPECT_EQ(mdb::Magnetic_Groups[6].bns_symbol, "B7/m'");
  EXPECT_EQ(mdb::Magnetic_Groups[13].bns_symbol, "B14/m'");
}

TEST(MagneticDatabaseText, PradexWithOrWithoutItsSeparatorFindsTheSameFile) {
  Scratch_Directory dir("kesmag_text_pradex");
  const std::string plain = dir.path.string();
  const std::string expected = plain + sep + "Docs" + sep + "magnetic_data.txt";
  // Trailing blanks must go before the separator is looked for: in the last value the separator is
  // hidden behind two blanks, and testing first would double it.
  for (const std::string& value : {plain, plain + sep, plain + "   ", plain + sep + "  "})
    EXPECT_EQ(mdb::database_path(value), expected) << value;
  install_database(dir.path, database_text(fixture_groups()).whole());
  // The check above compares names only; here the file is really opened through the variable.
  EXPECT_TRUE(read_from_pradex(plain).ok);
  EXPECT_TRUE(read_from_pradex(plain + sep).ok);
}

TEST(MagneticDatabaseText, WithoutPradexTheConsoleSaysWhere) {
  const std::string lines =
      " => The PRADEX environment variable is not defined!\n"
      "    This is needed for localizing the data base: magnetic_data.txt\n"
      "    that should be within the " + mdb::database_folder_hint() + " directory\n";
  // An undefined variable and one of three blanks must give the same report.
  for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("   ")}) {
    // Emptied first, so that the empty table checked below shows that the failed read stored
    // nothing.
    clear_module_data();
    const Read_Result r = read_from_pradex(value);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.console, lines);
    EXPECT_EQ(r.message,
              "The environment variable PRADEX, pointing to the directory where the Pradex Suite is installed, needs "
              "to be defined");
    EXPECT_TRUE(mdb::Magnetic_Groups.empty());
  }
  // Now the variable names an existing directory into which no data base was installed. The
  // message gives the full path tried and the folder where the file belongs.
  Scratch_Directory dir("kesmag_text_missing");
  const Read_Result missing = read_from_pradex(dir.path.string());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "     Error opening the data base: " + mdb::database_path(dir.path.string()) +
                                 " (the file magnetic_data.txt of the tables of the magnetic space groups belongs in " +
                                 mdb::database_folder_hint() + ")");
}

// The folder is named as this system writes it: with its own separator and
// its shells' form of the variable.
TEST(MagneticDatabaseText, TheFolderIsNamedWithTheSystemsSeparators) {
  const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  const std::string hint = mdb::database_folder_hint();
  EXPECT_EQ(hint, sep == '/' ? std::string("$PRADEX/Docs") : std::string("%PRADEX%\\Docs"));
  // The path is put together as text; the directory does not have to exist.
  EXPECT_EQ(mdb::database_path("/opt/suite"), std::string("/opt/suite") + sep + "Docs" + sep + "magnetic_data.txt");
}

// A type-4 group whose OG part gives other site letters and multiplicities
// and more operators than its BNS part: the OG values hold for both.
TEST(MagneticDatabaseText, TheOgPartOfATypeFourGroupGivesTheSharedCountsAndHeaders) {
  Scratch_Directory dir("kesmag_text_og_part");
  std::vector<mdb::Magnetic_Group_Entry_Type> groups = fixture_groups();
  const int k = 3;
  // A reference into groups, whereas bns below is a copy. The changes to the copy therefore leave
  // the values that the reader is expected to return untouched.
  mdb::Magnetic_Group_Entry_Type& og = groups[k - 1];
  ASSERT_EQ(og.magnetic_type, 4);
  ASSERT_EQ(og.operator_count, 4);
  mdb::Magnetic_Group_Entry_Type bns = og;
  // The BNS part is written with two operators and the OG part with four, so the two parts
  // disagree on the count as well as on the letter and the multiplicity.
  bns.bns_operators.resize(2);
  bns.sites[0].letter = "q";
  bns.sites[0].multiplicity = 99;
  kesmag_testing::Database_Text text = database_text(groups);
  // The block is written anew with its BNS part taken from the altered copy; the other blocks stay
  // as generated.
  text.blocks[k - 1] = kesmag_testing::block_text(og, k, &bns);
  const Read_Result r = read_text(dir, text.whole());
  ASSERT_TRUE(r.ok) << r.message;
  const mdb::Magnetic_Group_Entry_Type& read = mdb::Magnetic_Groups[k - 1];
  EXPECT_EQ(read.operator_count, 4);
  ASSERT_EQ(read.bns_operators.size(), 4u);
  EXPECT_EQ(read.bns_operators[1], og.bns_operators[1]);
  // The shared count of 4 sizes the BNS list too. Its part supplied two operators, so the third
  // entry keeps its default value.
  EXPECT_EQ(read.bns_operators[2], mdb::Magnetic_Operator_Type{});
  EXPECT_EQ(read.og_operators, og.og_operators);
  // "a" comes from the OG part and replaces the "q" of the BNS part, while the positions of both
  // settings are kept separately.
  EXPECT_EQ(read.sites[0].letter, "a");
  EXPECT_EQ(read.sites[0].multiplicity, og.sites[0].multiplicity);
  EXPECT_EQ(read.sites[0].bns_positions, og.sites[0].bns_positions);
  EXPECT_EQ(read.sites[0].og_positions, og.sites[0].og_positions);
}

// Damaged files: the message names what it must, and the tables read before
// stay as they were.
TEST(MagneticDatabaseText, DamagedFilesAreReportedAndChangeNothing) {
  Scratch_Directory dir("kesmag_text_damaged");
  const kesmag_testing::Database_Text good = database_text(fixture_groups());
  // A good read comes first, so that the later comparisons are made against filled tables and not
  // empty ones.
  ASSERT_TRUE(read_text(dir, good.whole()).ok);
  const auto groups_before = mdb::Magnetic_Groups;
  const std::string path = mdb::database_path(dir.path.string());

  // Starts from a fresh copy of the good text each time, so the damages do not add up. Blocks are
  // numbered from 1.
  auto with_block = [&](int k, const std::string& block) {
    kesmag_testing::Database_Text t = good;
    t.blocks[static_cast<std::size_t>(k - 1)] = block;
    return t.whole();
  };
  auto replaced_once = [](std::string text, const std::string& from, const std::string& to) {
    // `from` must occur in the text: with a failed find, replace would throw std::out_of_range.
    return text.replace(text.find(from), from.size(), to);
  };
  // Block 800 cut after its third line.
  std::string cut = good.rows;
  for (int k = 1; k < 800; ++k) cut += good.blocks[static_cast<std::size_t>(k - 1)];
  const std::string& block800 = good.blocks[799];
  std::size_t third_line_end = 0;
  // Each pass moves just behind the next newline, so after three passes the offset is the length
  // of the first three lines, final newline included.
  for (int n = 0; n < 3; ++n) third_line_end = block800.find('\n', third_line_end) + 1;
  cut += block800.substr(0, third_line_end);
  // The cut text ends with a newline, so the number of newlines is also the number of its last
  // line, the one the message names.
  const int cut_lines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n'));

  // The line "6" is followed by the operator records; putting "x " before the first of them makes
  // item 1 at column 1 unreadable as an integer.
  std::string bad_value = with_block(5, replaced_once(good.blocks[4], "\n6\n", "\n6\nx "));
  std::string rows_renumbered = replaced_once(good.whole(), "\n7 ", "\n8 ");
  std::string hexagonal_renumbered = good.whole();
  // Row number 3 occurs in both tables of point operators. Searching from row 48 of the first
  // table skips its row 3 and finds the hexagonal one. The offset is taken from the rows alone and
  // holds in the whole text because the rows come first.
  hexagonal_renumbered.replace(hexagonal_renumbered.find("\n3 ", good.rows.find("\n48 ")), 3, "\n4 ");
  mdb::Magnetic_Group_Entry_Type too_many = fixture_group_with_operators(97);
  mdb::Magnetic_Group_Entry_Type zero_denominator = kesmag_testing::fixture_group(9);
  // The zero is well-formed as a number, so the block can be read and is refused for its meaning.
  zero_denominator.bns_lattice[0].denominator = 0;

  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // An empty message marks the case that is checked for a part of its text, without path and line
  // number. The added 1 in the line numbers is there because those patterns start with the newline
  // of the line before.
  const std::vector<Case> cases = {
      {"point operator out of its numbering", rows_renumbered, "Error in numbering of nonhexagonal point operators"},
      {"hexagonal row out of its numbering", hexagonal_renumbered, "Error in numbering of hexagonal point operators"},
      {"file cut inside block 800", cut,
       "Error in the data base " + path + " at line " + std::to_string(cut_lines) +
           " (group block 800, operator count): the file ends before this record"},
      {"letter for a number", bad_value,
       "Error in the data base " + path + " at line " + std::to_string(line_of(bad_value, "\nx ") + 1) +
           " (group block 5, operator record): Bad integer 'x' for item 1 at column 1 of list input"},
      {"count above the capacity", with_block(9, kesmag_testing::block_text(too_many, 9)),
       "Error in the data base " + path + " at line " +
           std::to_string(line_of(with_block(9, kesmag_testing::block_text(too_many, 9)), "\n97\n") + 1) +
           " (group block 9, operator count): the count 97 is outside 0 to 96"},
      {"denominator 0", with_block(9, kesmag_testing::block_text(zero_denominator, 9)), ""},
  };
  for (const Case& c : cases) {
    const Read_Result r = read_text(dir, c.text);
    EXPECT_FALSE(r.ok) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(r.message, c.message) << c.what;
    } else {
      EXPECT_NE(r.message.find("(group block 9, the block): a translation with the denominator 0"), std::string::npos)
          << r.message;
    }
    // Checked after each case, so a failed read that had already stored some groups would show up
    // with the damage that caused it.
    EXPECT_EQ(mdb::Magnetic_Groups, groups_before) << c.what;
  }
}

TEST(MagneticDatabaseText, RandomDamageNeverCrashesAndChangesNothingWhenItFails) {
  Scratch_Directory dir("kesmag_text_random");
  const std::string good = database_text(fixture_groups()).whole();
  ASSERT_TRUE(read_text(dir, good).ok);
  const auto groups_before = mdb::Magnetic_Groups;
  // A fixed seed: std::mt19937 yields the same sequence everywhere, so a failing round can be
  // repeated.
  std::mt19937 random(86);
  for (int round = 0; round < 30; ++round) {
    // The round modulo 4 passes the kinds 0 to 3 in turn. Each copy is made from the good text,
    // not from the previous damaged one.
    const Read_Result r = read_text(dir, tool_tests::damaged_copy(good, round % 4, random));
    if (!r.ok) {
      EXPECT_NE(r.message, "") << round;
      EXPECT_EQ(mdb::Magnetic_Groups, groups_before) << round;
    }
    // A successful read of damaged text stays within the capacities.
    for (const mdb::Magnetic_Group_Entry_Type& g : mdb::Magnetic_Groups) {
      // These limits are checked after failed rounds too, on whatever tables are then in place.
      ASSERT_LE(g.operator_count, mdb::max_operators);
      ASSERT_LE(g.site_count, mdb::max_sites);
    }
  }
}

}  // namespace
