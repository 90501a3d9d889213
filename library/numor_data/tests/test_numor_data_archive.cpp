// The raw-data archive in temporary trees of our own: numors found by
// number, cycle by cycle, compressed ones extracted by a stub program of our
// own started with an argument vector, the directories set from the
// environment, and the directories of one instrument.
#include <gtest/gtest.h>

#include <sys/stat.h>  // chmod

#include <cstdlib>  // setenv, unsetenv
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
namespace fs = std::filesystem;

namespace {

// Each test builds a small directory tree, points the archive's program-wide settings at it, calls
// one lookup and compares the paths, flags and error text that come back. The settings are plain
// variables shared by the whole process, so the fixture resets them before a test and tests assign
// some of them directly. Most checks run over tables of cases whose first field labels a failure.
// Tables that change files need a fresh tree for each row, while others let state run on from row
// to row, so the order of rows and statements can matter.
constexpr char sep = static_cast<char>(fs::path::preferred_separator);

// Binary mode keeps line ends as they are on disk, so contents can be compared exactly. A file
// that cannot be opened reads as an empty string.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the folders above the file as well and replaces an existing file. The unnamed stream is
// closed at the end of its statement, so the text is on disk before the caller goes on.
void touch(const fs::path& path, const std::string& text = "numor\n") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every test starts with the directories unset, the walk at its start and
// the clock at 2015; the archive root is a folder of its own.
class Archive : public numor_test::Numor_Test {
 protected:
  void SetUp() override {
    Numor_Test::SetUp();
    Data_Directory_Set = Temp_Directory_Set = false;
    Data_Directory.clear();
    Temp_Directory.clear();
    Uncompress_Command.clear();
    Cycle_Year = Cycle_Number = 0;
    // A fixed year makes the search over the cycles independent of the machine's date: the newest
    // folder it can reach is 157, for year 15 and cycle 7.
    Calendar_Year_Clock = [] { return 2015; };
    Instrm_Directory.clear();
    Instrm_Directory_Set = false;
    scratch = numor_test::scratch_folder();
    // scratch_folder returns the same path throughout one test, so a repeated SetUp has to delete
    // what the previous round left there.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    root = scratch / "archive";
    fs::create_directories(root);
    fs::create_directories(scratch / "extracted");
  }
  void TearDown() override {
    // The clock is shared by the whole process; without this, later tests would still see 2015.
    Calendar_Year_Clock = nullptr;
    Numor_Test::TearDown();
  }
  // The archive root set and the extraction directory of the test in use.
  void use_archive(const fs::path& archive) {
    // Goes through the real setter, so the separator is added and the folder's existence tested.
    // The extraction directory below is assigned directly and therefore needs its separator added
    // by hand.
    Set_Data_Directory(archive.string());
    ASSERT_FALSE(err_numor) << err_numor_message;
    Temp_Directory = (scratch / "extracted").string() + sep;
    Temp_Directory_Set = true;
  }
  // A stub uncompress program: it notes each run, writes how many arguments
  // it had and the first, then the content of the file it names, and ends
  // with the status given.
  std::string stub(int status) {
    const fs::path program = scratch / ("stub_" + std::to_string(status));
    // The stream must be closed before the program is started, as a system may refuse to run a
    // file still open for writing; as a temporary it closes at the end of this statement. The
    // status is part of the file name, so stubs with different endings can exist side by side.
    std::ofstream(program) << "#!/bin/sh\n"
                           << "echo run >> '" << (scratch / "runs").string() << "'\n"
                           << "printf 'arguments %d: %s\\n' \"$#\" \"$1\"\n"
                           << "cat -- \"$1\"\n"
                           << "exit " << status << "\n";
    // The script is started directly and not handed to a shell, so it needs its execute
    // permission.
    chmod(program.c_str(), 0755);
    return program.string();
  }
  // The archive root lies below scratch, beside the extraction folder, the stubs and their run
  // log, so none of these can be mistaken for archive content.
  fs::path scratch, root;
};

}  // namespace

TEST_F(Archive, NumorsAreFoundByNumberYearAndCycle) {
  const std::string n = "004711";
  struct Case {
    const char* what;
    std::vector<std::string> files;  // below the root
    int numor;
    std::string instrument;
    std::optional<int> year, cycle;
    std::string found;  // below the root; "" for nothing
    bool extraction = false;  // an extraction directory and a program at hand
  };
  // The numor is padded to six digits and the group folder ends in the second of them: 004711 lies
  // in ku9_0, 123456 in kw3_2.
  const std::string ku9 = std::string("ku9") + sep + "ku9_0" + sep + n;
  const std::string p152 = std::string("152") + sep + ku9;
  // A cycle folder is the year's last two digits followed by the cycle, so 2015 and cycle 2 give
  // 152. Given both, that folder is searched before data; given a year alone, data is used
  // although 152 holds the file too. With neither, the newest cycle wins: 151 before 147, and 001
  // (year 2000) before 997 (1999). The search ends at 731, so 727 is not reached. A compressed
  // file in data is not taken even with a program at hand, and 1004711 is not cut down to 004711.
  const Case cases[] = {
      {"cycle given", {p152}, 4711, "KU9", 15, 2, p152},
      {"four-digit year", {p152}, 4711, "KU9", 2015, 2, p152},
      {"no group folder", {std::string("152") + sep + "kv5" + sep + n}, 4711, " KV5", 15, 2,
       std::string("152") + sep + "kv5" + sep + n},
      {"group of the second digit", {std::string("data") + sep + "kw3" + sep + "kw3_2" + sep + "123456"}, 123456,
       "kw3", {}, {}, std::string("data") + sep + "kw3" + sep + "kw3_2" + sep + "123456"},
      {"cycle folder first", {p152, std::string("data") + sep + ku9}, 4711, "KU9", 15, 2, p152},
      {"a year alone is no cycle", {p152, std::string("data") + sep + ku9}, 4711, "KU9", 15, {},
       std::string("data") + sep + ku9},
      {"data before data-1", {std::string("data-1") + sep + ku9, std::string("data") + sep + ku9}, 4711, "KU9", {}, {},
       std::string("data") + sep + ku9},
      {"data-1", {std::string("data-1") + sep + ku9}, 4711, "KU9", {}, {}, std::string("data-1") + sep + ku9},
      {"latest cycle first", {std::string("147") + sep + ku9, std::string("151") + sep + ku9}, 4711, "KU9", {}, {},
       std::string("151") + sep + ku9},
      {"back over the years", {std::string("001") + sep + ku9, std::string("997") + sep + ku9}, 4711, "KU9", {}, {},
       std::string("001") + sep + ku9},
      {"last year of the walk", {std::string("731") + sep + ku9}, 4711, "KU9", {}, {}, std::string("731") + sep + ku9},
      {"before the archive", {std::string("727") + sep + ku9}, 4711, "KU9", {}, {}, ""},
      {"after the clock's year", {std::string("161") + sep + ku9}, 4711, "KU9", {}, {}, ""},
      {"compressed in data", {std::string("data") + sep + ku9 + ".Z"}, 4711, "KU9", {}, {}, "", true},
      {"name leaving its folder", {std::string("data") + sep + ku9}, 4711, std::string("..") + sep + "ku9", {}, {}, ""},
      {"numor above six digits", {std::string("data") + sep + ku9}, 1004711, "KU9", {}, {}, ""},
  };
  for (const Case& c : cases) {
    // Run again for each row, because files left by earlier rows would be found by the rows that
    // expect nothing.
    SetUp();
    for (const std::string& f : c.files) touch(root / f);
    use_archive(root);
    // No extraction directory is needed for a numor stored uncompressed.
    Temp_Directory_Set = c.extraction;
    Uncompress_Command = stub(0);
    // The starting values show that a search without a hit empties both names and does not leave
    // them as they were.
    std::string file_name = "old", path_found = "old";
    Scan_File_Path(c.numor, c.instrument, file_name, c.year, c.cycle, &path_found);
    const std::string expected = c.found.empty() ? "" : (root / c.found).string();
    EXPECT_EQ(file_name, expected) << c.what;
    EXPECT_EQ(path_found, expected) << c.what;
    // Finding nothing is an ordinary result and not an error.
    EXPECT_FALSE(err_numor) << c.what;
  }
}

TEST_F(Archive, TheWalkOverTheCycles) {
  struct Case {
    int year, cycle;
    std::optional<bool> reset;
    std::string folder;
    int year_after, cycle_after;
  };
  // Without a reset value the walk steps back one cycle: 15/3 becomes 15/2, and 0/1 passes the
  // turn of the century to 99/7. From 73/1 the state still moves, to 72/7, but the folder comes
  // back empty, which marks the end. False names the current cycle without moving, and true starts
  // again at the clock's year with cycle 7, whatever the state was.
  const Case cases[] = {
      {0, 1, std::nullopt, "997", 99, 7},
      {73, 1, std::nullopt, "", 72, 7},
      {15, 3, std::nullopt, "152", 15, 2},
      {9, 4, false, "094", 9, 4},
      {40, 1, true, "157", 15, 7},
  };
  for (const Case& c : cases) {
    Cycle_Year = c.year;
    Cycle_Number = c.cycle;
    std::string folder = "old";
    Next_Cycle_Folder(folder, c.reset);
    EXPECT_EQ(folder, c.folder) << c.year << " " << c.cycle;
    EXPECT_EQ(Cycle_Year, c.year_after);
    EXPECT_EQ(Cycle_Number, c.cycle_after);
  }
}

TEST_F(Archive, CompressedNumorsAreExtractedByTheProgramWithItsPathAsOneArgument) {
  // A root whose name would do harm if a command interpreter saw it.
  const fs::path odd_root = scratch / "raw data; $(touch harmed) `touch harmed`";
  const fs::path compressed = odd_root / "152" / "kv5" / "004711.Z";
  touch(compressed, "compressed content\n");
  use_archive(odd_root);
  // The quotes keep a program path together should it contain blanks, and the blank at the end
  // must not become an argument: the stub has to count exactly one.
  Set_Uncompress_Command("\"" + stub(0) + "\" ");
  std::string file_name, path_found;
  Scan_File_Path(4711, "KV5", file_name, std::nullopt, std::nullopt, &path_found);
  ASSERT_FALSE(err_numor) << err_numor_message;
  const fs::path target = scratch / "extracted" / "004711";
  // The extracted copy loses the .Z ending, while path_found goes on naming the compressed
  // original.
  EXPECT_EQ(file_name, target.string());
  EXPECT_EQ(path_found, compressed.string());
  EXPECT_EQ(file_text(target), "arguments 1: " + compressed.string() + "\ncompressed content\n");
  // One line in the log means the program was started exactly once for the scan.
  EXPECT_EQ(file_text(scratch / "runs"), "run\n");
  EXPECT_FALSE(fs::exists(scratch / "harmed"));
  // A shell would have run touch in the current directory, so that place is checked besides the
  // scratch folder.
  EXPECT_FALSE(fs::exists(fs::current_path() / "harmed"));

  // A failing program leaves no copy, not even the one of the last run.
  struct Case {
    std::string command;
    std::string message;
  };
  // The first program writes its whole output and then ends with status 3, so output alone does
  // not count as success. The second cannot be started, and its message names the program without
  // the quotes and without the argument -x.
  const Case cases[] = {
      {stub(3), " The uncompress program ended with status 3 for the file: " + compressed.string()},
      {"\"" + (scratch / "no such program").string() + "\" -x",
       " The uncompress program '" + (scratch / "no such program").string() +
           "' could not be started for the file: " + compressed.string()},
  };
  for (const Case& c : cases) {
    fs::remove(target);
    Uncompress_Command = c.command;
    Init_Err_Numor();
    Scan_File_Path(4711, "KV5", file_name, std::nullopt, std::nullopt, &path_found);
    EXPECT_EQ(file_name, "") << c.command;
    EXPECT_EQ(path_found, compressed.string()) << c.command;
    EXPECT_TRUE(err_numor) << c.command;
    // Error messages hold at most 150 characters and the scratch paths can be long, so the
    // expected text is cut the same way.
    EXPECT_EQ(err_numor_message, c.message.substr(0, 150));
    EXPECT_FALSE(fs::exists(target)) << c.command;
    // The extraction folder must be entirely empty, which also rules out a partial file under
    // another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "extracted"), fs::directory_iterator()), 0);
  }

  // Without an extraction directory a compressed numor is not taken.
  Temp_Directory_Set = false;
  Init_Err_Numor();
  Scan_File_Path(4711, "KV5", file_name, std::nullopt, std::nullopt, &path_found);
  EXPECT_EQ(file_name, "");
  EXPECT_FALSE(err_numor);

  // A blank command is the default one.
  Uncompress_Command.clear();
  // Numor 1 is not in the tree, so the default command is filled in without any program being
  // started.
  Scan_File_Path(1, "KV5", file_name);
  EXPECT_EQ(Uncompress_Command, "7z e -y -so");
}

TEST_F(Archive, DirectoriesFromTheEnvironmentAndTheCaller) {
  const std::string with_sep = root.string() + sep;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> set;  // "" unsets
    std::string data, temp;
    bool data_exists, temp_exists;
  };
  // TMP serves when TEMP is unset, and USERPROFILE when both are. The first row expects the
  // built-in share not to exist on the machine running the test. Variables a row does not mention
  // keep the value they had before it.
  const Case cases[] = {
      {"no NRXDATA", {{"NRXDATA", ""}, {"TEMP", with_sep}}, Archive_Share_Setting + sep, with_sep, false, true},
      {"separator appended", {{"NRXDATA", root.string()}, {"TEMP", ""}, {"TMP", root.string()}}, with_sep, with_sep,
       true, true},
      {"separator kept", {{"NRXDATA", with_sep}, {"TEMP", ""}, {"TMP", ""}, {"USERPROFILE", root.string()}},
       with_sep, with_sep, true, true},
      {"no extraction directory", {{"NRXDATA", with_sep}, {"TEMP", ""}, {"TMP", ""}, {"USERPROFILE", ""}}, with_sep,
       "", true, false},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : c.set) {
      if (value.empty())
        unsetenv(name);
      else
        setenv(name, value.c_str(), 1);
    }
    // The flags are not reset between rows, so the last row also shows the call taking
    // Temp_Directory_Set back to false.
    Raw_Data_Directory();
    EXPECT_EQ(Data_Directory, c.data) << c.what;
    EXPECT_EQ(Temp_Directory, c.temp) << c.what;
    EXPECT_EQ(Data_Directory_Set, c.data_exists) << c.what;
    EXPECT_EQ(Temp_Directory_Set, c.temp_exists) << c.what;
  }
  // The environment belongs to the process, so the values set here are removed before other tests
  // can read them.
  for (const char* name : {"NRXDATA", "TEMP", "TMP", "USERPROFILE"}) unsetenv(name);

  Set_Data_Directory("   ");
  EXPECT_EQ(Data_Directory, "");
  // A blank name counts as a valid setting with an empty directory, whereas a missing folder,
  // below, lowers the flag but keeps its name with the separator.
  EXPECT_TRUE(Data_Directory_Set);
  EXPECT_FALSE(err_numor);
  const std::string missing = (scratch / "missing").string();
  Set_Data_Directory(missing);
  EXPECT_EQ(err_numor_message, "The NRX directory: '" + missing + sep + "' doesn't exist");
  EXPECT_FALSE(Data_Directory_Set);
  EXPECT_EQ(Data_Directory, missing + sep);
}

TEST_F(Archive, TheDirectoryOfAnInstrument) {
  const std::string r = root.string() + sep;
  // One instrument folder is in upper case and one in lower case, to cover a name found as given
  // and one found only by its lower-case form.
  fs::create_directories(root / "093" / "KS8");
  fs::create_directories(root / "data" / "KS8");
  fs::create_directories(root / "data" / "kv5");
  Set_Data_Directory(root.string());
  struct Case {
    const char* what;
    std::optional<std::string> working, instrument;
    std::optional<int> year, cycle;
    std::string directory, message;
  };
  const std::string working = (root / "data").string();
  const Case cases[] = {
      {"working directory", working, std::nullopt, {}, {}, working + sep, ""},
      {"cycle folder", std::nullopt, "KS8", 2009, 3, r + "093" + sep + "KS8" + sep, ""},
      {"data folder", std::nullopt, "KS8", {}, {}, r + "data" + sep + "KS8" + sep, ""},
      {"a year alone", std::nullopt, "KS8", 2009, {}, r + "data" + sep + "KS8" + sep, ""},
      {"lower-case folder", std::nullopt, "KV5", {}, {}, r + "data" + sep + "kv5" + sep, ""},
      {"missing", std::nullopt, "KS8", 2010, 1, "",
       "The INSTRM directory: '" + r + "101" + sep + "KS8" + sep + "' doesn't exist"},
      {"leaving the archive", std::nullopt, std::string("..") + sep + "archive" + sep + "data" + sep + "KS8", {}, {},
       "", "The INSTRM directory: '" + r + "data" + sep + ".." + sep + "archive" + sep + "data" + sep + "KS8" + sep +
               "' doesn't exist"},
      {"blank working directory", "   ", std::nullopt, {}, {}, "", "Provided working directory string is empty"},
      {"blank instrument", std::nullopt, "  ", {}, {}, "kept", "An instrument name must be at least provided"},
      {"nothing", std::nullopt, std::nullopt, {}, {}, "kept",
       "A working directory or an instrument name must be at least provided."},
  };
  for (const Case& c : cases) {
    // The marker separates two kinds of failure: a folder that does not exist or a blank working
    // directory empties the variable, while a blank or absent instrument name leaves it untouched.
    Instrm_Directory = "kept";
    Instrument_File_Directory(c.working, c.instrument, c.year, c.cycle);
    EXPECT_EQ(Instrm_Directory, c.directory) << c.what;
    EXPECT_EQ(err_numor_message, c.message) << c.what;
    if (c.message.empty()) {
      EXPECT_TRUE(Instrm_Directory_Set) << c.what;
    }
  }

  // Geometry files: no directory is the current one and keeps an earlier error.
  Instrument_Geometry_Directory();
  EXPECT_EQ(Instrm_Geometry_Directory, "");
  EXPECT_TRUE(Instrm_Geometry_Directory_Set);
  // This is the message left by the last row of the table, so the row without any input has to
  // stay last.
  EXPECT_EQ(err_numor_message, "A working directory or an instrument name must be at least provided.");
  Instrument_Geometry_Directory(root.string());
  EXPECT_EQ(Instrm_Geometry_Directory, r);
  EXPECT_TRUE(Instrm_Geometry_Directory_Set);
  // A directory that exists clears the error still standing from before.
  EXPECT_FALSE(err_numor);
  Instrument_Geometry_Directory((root / "none").string());
  // On failure the name is left empty, as for the current directory, and only the lowered flag and
  // the error tell the two apart.
  EXPECT_EQ(Instrm_Geometry_Directory, "");
  EXPECT_FALSE(Instrm_Geometry_Directory_Set);
  EXPECT_EQ(err_numor_message, "The INSTRM Geometry directory doesn't exist, current directory assumed");
}
