// The binary copy of the data base: text -> tables -> copy -> tables gives
// the same tables and reports, its bytes are laid out without framing, and a
// missing, short or damaged copy is refused without touching the tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kesmag_testing.h"
#include "little_endian_words.h"
#include "magnetic_database.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
namespace mdb = magnetic_database;
using kesmag_testing::Working_Directory;
using tlvr::test_support::int_at;
using tool_tests::file_text;
using tool_tests::Scratch_Directory;

constexpr std::size_t row_bytes = 4 + 8 + 10 + 36;

// Reads the generated data base into the module data.
void read_generated_database(const Scratch_Directory& dir) {
  kesmag_testing::install_database(dir.path, kesmag_testing::database_text(kesmag_testing::fixture_groups()).whole());
  kesmag_testing::Pradex_Setting pradex(dir.path.string());
  bool ok = false;
  std::string message;
  mdb::Read_Magnetic_Database(ok, message);
  ASSERT_TRUE(ok) << message;
}

// Every full report of the module data, in both layouts.
std::string all_reports() {
  std::string text;
  for (const bool hexagonal : {false, true}) {
    tlvr::crystallographic_symmetry::Hexa_Axes = hexagonal;
    fio::Unit_Redirect console(fio::stdout_unit);
    fio::connect_unit_to_string(77);
    for (int k = 1; k <= mdb::group_count; ++k) {
      mdb::Write_Magnetic_Group(k);
      mdb::Write_Magnetic_Group(k, 77);
    }
    text += console.output() + fio::unit_output(77);
    fio::close_unit(77);
  }
  tlvr::crystallographic_symmetry::Hexa_Axes = false;
  return text;
}

// The length of the copy from the counts alone: rows of 58 bytes, and per
// group its header, counts and integers.
std::size_t expected_length(const std::vector<mdb::Magnetic_Group_Entry_Type>& groups) {
  std::size_t bytes = 72 * row_bytes;
  for (const mdb::Magnetic_Group_Entry_Type& g : groups) {
    const bool type4 = g.magnetic_type == 4;
    const std::size_t settings = type4 ? 2 : 1;
    bytes += 4 * 5 + 2 * 12 + 2 * 14 + 4;        // numbers, labels, symbols, type
    if (type4) bytes += 4 * 13;                   // transformation
    bytes += settings * (4 + 24 * g.operator_count);
    bytes += 4 + 16 * g.bns_lattice_count;
    if (type4) bytes += 4 + 16 * g.og_lattice_count;
    bytes += settings * 4;
    for (const mdb::Wyckoff_Site_Entry_Type& s : g.sites) bytes += settings * (9 + 88 * s.position_count);
  }
  return bytes;
}

TEST(MagneticDatabaseBinary, TheCopyGivesBackTheTablesAndTheReports) {
  Scratch_Directory dir("kesmag_binary_round_trip");
  Working_Directory here(dir.path);
  read_generated_database(dir);
  const auto nonhexagonal = mdb::Nonhexagonal_Point_Operators;
  const auto hexagonal = mdb::Hexagonal_Point_Operators;
  const auto groups = mdb::Magnetic_Groups;
  const std::string reports = all_reports();

  mdb::Write_Magnetic_Database_Bin();
  ASSERT_FALSE(mdb::magdb_error) << mdb::magdb_error_message;
  const std::string bytes = file_text("magnetic_data.bin");
  EXPECT_EQ(bytes.size(), expected_length(groups));

  kesmag_testing::clear_module_data();
  mdb::Read_Magnetic_Database_Bin();
  ASSERT_FALSE(mdb::magdb_error) << mdb::magdb_error_message;
  EXPECT_EQ(mdb::Nonhexagonal_Point_Operators, nonhexagonal);
  EXPECT_EQ(mdb::Hexagonal_Point_Operators, hexagonal);
  EXPECT_EQ(mdb::Magnetic_Groups, groups);
  EXPECT_EQ(all_reports(), reports);
}

TEST(MagneticDatabaseBinary, RowsAreStoredWithTheirPositionsAndGroupsInFileOrder) {
  Scratch_Directory dir("kesmag_binary_layout");
  Working_Directory here(dir.path);
  read_generated_database(dir);
  // Numbers held in the tables are not what is written: the positions are.
  for (auto& row : mdb::Nonhexagonal_Point_Operators) row.number = 1000;
  for (auto& row : mdb::Hexagonal_Point_Operators) row.number = -5;
  mdb::Write_Magnetic_Database_Bin();
  const std::string bytes = file_text("magnetic_data.bin");
  for (int k = 1; k <= 72; ++k)
    EXPECT_EQ(int_at(bytes, static_cast<std::size_t>(k - 1) * row_bytes), k <= 48 ? k : k - 48) << k;
  // Row 2: name and symbol blank-padded, the matrix column after column.
  EXPECT_EQ(bytes.substr(row_bytes + 4, 18), "4x      -x,-y,z   ");
  EXPECT_EQ(int_at(bytes, row_bytes + 22), -1);
  EXPECT_EQ(int_at(bytes, row_bytes + 22 + 4 * 4), -1);
  EXPECT_EQ(int_at(bytes, row_bytes + 22 + 8 * 4), 1);
  // The first group follows at once: BNS number, label, symbol, OG number.
  const std::size_t first = 72 * row_bytes;
  EXPECT_EQ(int_at(bytes, first), 1);
  EXPECT_EQ(int_at(bytes, first + 4), 1);
  EXPECT_EQ(bytes.substr(first + 8, 26), "1.1         B1            ");
  EXPECT_EQ(int_at(bytes, first + 34), 1);
  EXPECT_EQ(int_at(bytes, first + 38), 2);
  EXPECT_EQ(int_at(bytes, first + 42), 2);
  EXPECT_EQ(bytes.substr(first + 46, 26), "1.2.2       O1            ");
  EXPECT_EQ(int_at(bytes, first + 72), 2);

  mdb::Read_Magnetic_Database_Bin();
  ASSERT_FALSE(mdb::magdb_error) << mdb::magdb_error_message;
  EXPECT_EQ(mdb::Nonhexagonal_Point_Operators[47].number, 48);
  EXPECT_EQ(mdb::Hexagonal_Point_Operators[23].number, 24);
}

TEST(MagneticDatabaseBinary, AMissingShortOrDamagedCopyIsRefused) {
  Scratch_Directory dir("kesmag_binary_damaged");
  Working_Directory here(dir.path);
  read_generated_database(dir);
  const auto groups = mdb::Magnetic_Groups;

  fs::remove("magnetic_data.bin");
  mdb::Read_Magnetic_Database_Bin();
  EXPECT_TRUE(mdb::magdb_error);
  EXPECT_EQ(mdb::magdb_error_message, "The binary copy magnetic_data.bin cannot be opened");

  mdb::Write_Magnetic_Database_Bin();
  const std::string good = file_text("magnetic_data.bin");
  struct Case {
    std::string bytes;
    std::string message;  // "" when any refusal will do
  };
  std::string count_too_large = good;
  // Group 1 (type 2, two operators): its operator count stands after the
  // 76 bytes of its header, the denominator of its first lattice vector
  // after the two operators, the lattice count and three numerators.
  tlvr::test_support::put_word_at(count_too_large, 72 * row_bytes + 76, 97);
  std::string zero_denominator = good;
  tlvr::test_support::put_word_at(zero_denominator, 72 * row_bytes + 76 + 4 + 2 * 24 + 4 + 12, 0);
  std::vector<Case> cases = {
      {"", "The binary copy magnetic_data.bin is short or damaged in non-hexagonal point operator 1"},
      {good.substr(0, good.size() - 1), ""},
      {good.substr(0, 72 * row_bytes + 10), "The binary copy magnetic_data.bin is short or damaged in group 1, header"},
      {count_too_large, "The binary copy magnetic_data.bin is short or damaged in group 1, operators"},
      {zero_denominator,
       "The binary copy magnetic_data.bin is short or damaged in group 1: a translation with the denominator 0"},
  };
  std::mt19937 random(1651);
  for (int round = 0; round < 20; ++round) cases.push_back({tool_tests::damaged_copy(good, 3, random), ""});
  for (const Case& c : cases) {
    tool_tests::write_file("magnetic_data.bin", c.bytes);
    mdb::Read_Magnetic_Database_Bin();
    EXPECT_TRUE(mdb::magdb_error) << c.bytes.size();
    if (!c.message.empty()) {
      EXPECT_EQ(mdb::magdb_error_message, c.message);
    }
    EXPECT_EQ(mdb::Magnetic_Groups, groups);
  }
}

TEST(MagneticDatabaseBinary, NothingIsWrittenBeforeADataBaseIsRead) {
  Scratch_Directory dir("kesmag_binary_empty");
  Working_Directory here(dir.path);
  kesmag_testing::clear_module_data();
  mdb::Write_Magnetic_Database_Bin();
  EXPECT_TRUE(mdb::magdb_error);
  EXPECT_FALSE(fs::exists("magnetic_data.bin"));
}

}  // namespace
