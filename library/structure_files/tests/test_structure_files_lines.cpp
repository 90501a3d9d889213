// Text files held as lines, and the phase listings of CIF and control files.
#include <gtest/gtest.h>
#include <unistd.h>  // getpid: scratch names of parallel test runs never meet

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_structure_files.h"

namespace sf = tlvr::structure_files;

namespace {

// The build defines the directory as a macro. The tests append "/" and a file name to it.
const std::string data_dir = TLVR_TEST_DATA_DIR;

// A scratch file of the test, removed at the end of the test.
class Scratch_File {
 public:
  // The stream is a temporary that closes at the end of its statement, so the contents are on disk
  // before a reader opens the file. They are written by length, so a NUL byte does not end them.
  Scratch_File(const std::string& name, const std::string& contents)
      : path_(std::filesystem::path(::testing::TempDir()) /
              (std::to_string(::getpid()) + "_" + name)) {
    std::ofstream(path_) << contents;
  }
  // Removal in the destructor also covers a test that a failed ASSERT leaves early. The object has
  // to live until the reader has run.
  ~Scratch_File() { std::filesystem::remove(path_); }
  std::string name() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// An expected entry of a listing; first and last are line numbers counted from 1, both included.
struct Phase {
  std::string name;
  int first;
  int last;
};

TEST(FileToLines, ReadsEveryLineAndEmptiesTheRecordFirst) {
  sf::init_err_structure_files();
  sf::File_Lines_Type f;
  sf::file_to_lines(data_dir + "/three_phases.cif", f);
  ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
  ASSERT_EQ(f.nlines, 18);
  ASSERT_EQ(f.line.size(), 18u);
  EXPECT_EQ(f.line[0], "# Three phases of a mixture, one data block each");
  EXPECT_EQ(f.line[9], "  data_corundum");
  EXPECT_EQ(f.line[17], "_cell_length_c 2.959");

  // Lines are kept whole, however long.
  const Scratch_File wide("wide.txt", std::string(3000, 'x') + "\nshort   \n");
  // The record still holds the 18 lines of the first file; a count of 2 shows that they were
  // dropped and not added to.
  sf::file_to_lines(wide.name(), f);
  ASSERT_EQ(f.nlines, 2);
  EXPECT_EQ(f.line[0], std::string(3000, 'x'));
  // Trailing blanks are cut, unlike leading ones.
  EXPECT_EQ(f.line[1], "short");
}

TEST(FileToLines, LineEndsOfEveryKind) {
  struct Case {
    std::string contents;
    std::vector<std::string> lines;
  };
  // A line end closes a line and opens no new one: "\n" is one blank line, and a last "c" without
  // an end still counts. The length 5 keeps the text after the NUL byte, where a plain literal
  // would stop. The byte-order mark is a literal of its own because the d and a of data_a would be
  // read as further hex digits of its last escape.
  const Case cases[] = {
      {"a\r\nb  \r\n\r\nc", {"a", "b", "", "c"}},  // CR LF ends, a blank line, no last end
      {"\n", {""}},
      {"x\ry\n\n\n", {"x\ry", "", ""}},  // a lone CR stays within its line
      {std::string("n\0ul\n", 5), {std::string("n\0ul", 4)}},
      // A byte-order mark opening the file is no text of its first line
      // (data_a stays a block header); one further on is kept.
      {"\xEF\xBB\xBF" "data_a\r\n\xEF\xBB\xBFx", {"data_a", "\xEF\xBB\xBFx"}},
  };
  for (const Case& c : cases) {
    // The file is made and removed within each turn, so all cases can share one name.
    const Scratch_File file("ends.txt", c.contents);
    sf::init_err_structure_files();
    sf::File_Lines_Type f;
    sf::file_to_lines(file.name(), f);
    ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
    EXPECT_EQ(f.nlines, static_cast<int>(c.lines.size()));
    EXPECT_EQ(f.line, c.lines);
  }
}

TEST(FileToLines, EmptyOrMissingFileLeavesTheRecordEmpty) {
  const Scratch_File empty("empty.txt", "");
  for (const std::string& name : {empty.name(), data_dir + "/no_such_file.txt"}) {
    sf::init_err_structure_files();
    sf::File_Lines_Type f;
    f.nlines = 1;
    f.line = {"stale"};
    // The blanks after the name are not part of it: the message below quotes the name without
    // them. A missing file and an empty one give the same message.
    sf::file_to_lines(name + "   ", f);
    EXPECT_TRUE(sf::structure_error);
    EXPECT_EQ(sf::structure_error_message, "The file " + name + " contains nothing");
    EXPECT_EQ(f.nlines, 0);
    EXPECT_TRUE(f.line.empty());
  }
}

TEST(PhaseListings, PhasesOfCifAndControlFiles) {
  const Scratch_File mixed_case("mixture.Cif", "data_a\n_cell_length_a 5\n");
  const Scratch_File global("global.cif",
                            "data_global\n_journal x\ndata_a\n_cell_length_a 5\n"
                            "data_b   \n_cell_length_a 6\nDATA_c\n_cell_length_a 7\nGlobal_\n_journal y\n"
                            "Data_Global\n_journal z\n\tData_d\n_cell_length_a 8\n");
  const Scratch_File one_block("one_block.pcr",
                               "COMM\n 0 5 2 0 0 0\n!  Data for PHASE number: 1\n!\nNaCl\n"
                               "F m -3 m\n");
  const Scratch_File no_data("no_data.cif", "# nothing but comments\n\n");
  // A header line inside a text field is the field's text.
  const Scratch_File text_field("text_field.cif",
                                "data_a\n_publ_section_comment\n;\ndata_other\n;\n_cell_length_a 5\ndata_b\n");
  struct Case {
    std::string file;
    std::vector<Phase> phases;
    std::string error;
  };
  const std::vector<Case> cases = {
      {data_dir + "/three_phases.cif", {{"quartz", 5, 9}, {"corundum", 10, 15}, {"rutile", 16, 18}}, ""},
      {mixed_case.name(), {{"a", 1, 2}}, ""},
      // Headers in any case, global ones not counted.
      {global.name(), {{"a", 3, 4}, {"b", 5, 6}, {"c", 7, 8}, {"d", 13, 14}}, ""},
      {no_data.name(), {}, ""},
      {text_field.name(), {{"a", 1, 6}, {"b", 7, 7}}, ""},
      {data_dir + "/two_phases.pcr", {{"Silicon standard", 15, 26}, {"Corundum", 27, 34}}, ""},
      {data_dir + "/multi_pattern.pcr", {{"Hematite", 9, 13}, {"Magnetite", 14, 15}}, ""},
      {one_block.name(), {{"NaCl", 5, 6}}, " Locating Phases failed in this PCR. Please, check it!"},
      {"phases.txt", {}, "Extension for this file not valid!"},
      {"phases.ci", {}, "Extension for this file not valid!"},
      {"phases", {}, "No extension was found in the name of the file!"},
      {data_dir + "/missing.cif", {}, "No lines were readen for " + data_dir + "/missing.cif !!"},
      {data_dir + "/missing.pcr", {}, "No lines were readen for " + data_dir + "/missing.pcr !!"},
  };
  for (const Case& c : cases) {
    std::array<std::string, 5> names;
    // Names, ranges and count start with values that no listing gives, so whatever the call leaves
    // untouched shows up below.
    names.fill("stale");
    std::array<sf::Phase_Line_Range, 5> ranges;
    ranges.fill({-1, -1});
    int n = -1;
    sf::count_phases_in_file(c.file, n, names, ranges);
    // The flag has to be set exactly when a message is expected. Nothing is reset between the
    // cases, so each call must replace the message of the one before.
    EXPECT_EQ(sf::structure_error, !c.error.empty()) << c.file;
    EXPECT_EQ(sf::structure_error_message, c.error) << c.file;
    ASSERT_EQ(n, static_cast<int>(c.phases.size())) << c.file;
    for (std::size_t k = 0; k < c.phases.size(); ++k) {
      EXPECT_EQ(names[k], c.phases[k].name) << c.file;
      EXPECT_EQ(ranges[k][0], c.phases[k].first) << c.file << " phase " << k + 1;
      EXPECT_EQ(ranges[k][1], c.phases[k].last) << c.file << " phase " << k + 1;
    }
    for (std::size_t k = c.phases.size(); k < names.size(); ++k)
      EXPECT_EQ(names[k], "") << c.file;  // the outputs were cleared
  }
}

TEST(PhaseListings, ControlFileWithoutPhaseCountKeepsWholeFileRanges) {
  const Scratch_File no_count("no_count.pcr", "COMM nothing\n! only comments\n!\n");
  std::array<std::string, 2> names;
  std::array<sf::Phase_Line_Range, 2> ranges{};
  int n = -1;
  sf::count_phases_in_pcr(no_count.name(), n, names, ranges);
  EXPECT_TRUE(sf::structure_error);
  EXPECT_EQ(sf::structure_error_message,
            " No Phase information was found in this PCR file. Please, check it!");
  EXPECT_EQ(n, 0);
  // With no phase found every range spans the three lines of the file, so a filled range does not
  // mean a phase; the count decides.
  for (const auto& r : ranges) EXPECT_EQ(r, (sf::Phase_Line_Range{1, 3}));
}

TEST(PhaseListings, ListingsStopAtTheCallersCapacity) {
  {
    std::array<std::string, 2> names;
    std::array<sf::Phase_Line_Range, 2> ranges{};
    int n = 0;
    // Three phases meet room for two. The listing stops without an error, and n is the number
    // listed, not the number in the file.
    sf::count_phases_in_cif(data_dir + "/three_phases.cif", n, names, ranges);
    EXPECT_FALSE(sf::structure_error);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(names[1], "corundum");
    EXPECT_EQ(ranges[1], (sf::Phase_Line_Range{10, 15}));  // ends where the next block starts
  }
  {
    std::array<std::string, 1> names;
    std::array<sf::Phase_Line_Range, 3> ranges{};  // the smaller array is the capacity
    int n = 0;
    sf::count_phases_in_pcr(data_dir + "/two_phases.pcr", n, names, ranges);
    EXPECT_FALSE(sf::structure_error);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(names[0], "Silicon standard");
    EXPECT_EQ(ranges[0][0], 15);
  }
  {
    int n = -1;
    // No room at all is a valid call: n is set to 0 and nothing is stored.
    sf::count_phases_in_cif(data_dir + "/three_phases.cif", n, {}, {});
    EXPECT_EQ(n, 0);
  }
}

}  // namespace
