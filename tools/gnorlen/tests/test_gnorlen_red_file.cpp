// The .red file: the lines the writer gives for a bare and a full record
// (golden file), the reader's keys and twin items with their errors, and
// read-and-save cycles that keep the file as it was.
#include "gnorlen_test_support.h"

namespace gnorlen_test {
namespace {

using Red_File = Gnorlen_Test;

// Only read here: the round trip below works on a copy in dir, so the writer does not touch the
// reference it is compared with.
const fs::path golden = fs::path(GNORLEN_TEST_DATA_DIR) / "full.red";

// The record of the golden file.
void full_record() {
  // The record is a global that earlier steps may have filled, so it is cleared first. Code and
  // File_Name stand outside it and are set by hand, since the writer takes the OUTFIL name from
  // Code.
  gn::Clear_Red_Data();
  gn::Code = "full";
  gn::File_Name = "full.red";
  gn::Red_Input_Type& r = gn::Red_Data;
  r.title = "Full case";
  r.input_file = "case1.hkl";
  r.cell = {5.4f, 5.4f, 5.4f, 90.0f, 90.0f, 90.0f};
  // A value and its has_ flag go together. A cleared record gives no CELL, WAVE or SCALE line at
  // all, so an optional value set without its flag would not be a full case.
  r.has_cell = true;
  r.space_group = "F m -3 m";
  r.wavelength = 0.84f;
  r.has_wavelength = true;
  r.hkl_format = 3;
  // Each matrix in this record is symmetric, so swapped rows and columns would not show in the
  // golden file. The test with the numbers 1 to 9 and the third domain of the twin case are what
  // pin the order.
  r.transformation = gn::matrix_from_rows({0, 1, 0, 1, 0, 0, 0, 0, -1});
  r.has_transformation = true;
  // The flag is the reverse of the line: false is what gives NFRDL, and reading NFRDL sets it to
  // false.
  r.friedel = false;
  r.scale = 1.5f;
  r.has_scale = true;
  r.powder = true;
  r.epsilon = 0.05f;
  r.has_epsilon = true;
  r.warn_level = 2.5f;
  r.has_warn_level = true;
  r.k_vector = {0.5f, 0.0f, 0.5f};
  r.has_k_vector = true;
  r.average_domains = true;
  r.twin = true;
  r.twin_name = "Twin by merohedry";
  r.twin_type = 2;
  r.twin_transformation = gn::matrix_from_rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  r.has_twin_transformation = true;
  // The count has to match the matrices filled in below, at indices 0 and 1.
  r.n_domains = 2;
  r.twin_matrices[0] = gn::matrix_from_rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  r.twin_matrices[1] = gn::matrix_from_rows({0, 1, 0, 1, 0, 0, 0, 0, -1});
  r.ub_matrix = gn::matrix_from_rows({0.1f, 0, 0, 0, 0.2f, 0, 0, 0, 0.3f});
  r.has_ub_matrix = true;
  r.diffractometer = "D9";
  r.twin_space_group = "P 4/m m m";
  r.has_twin_space_group = true;
}

// Element (row, column), counted from 1, is at index (row - 1) + 3 * (column - 1): (2, 1) is at 1
// and holds 4, (1, 2) is at 3 and holds 2. The nine numbers all differ, so a transposed matrix
// cannot pass.
TEST_F(Red_File, MatricesAreHeldByColumnsAndListedByRows) {
  const gn::Matrix3 m = gn::matrix_from_rows({1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(m[1], 4.0f) << "element (2, 1) is the second of the first column";
  EXPECT_EQ(m[3], 2.0f);
  EXPECT_EQ(gn::matrix_by_rows(m), (std::array<float, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Lines of optional values are left out of a bare record, but HKL_T is written even at its cleared
// value 0.
TEST_F(Red_File, ARecordWithATitleAloneGivesFourLines) {
  gn::Clear_Red_Data();
  gn::Code = "case1";
  gn::File_Name = "case1.red";
  gn::Red_Data.title = "Case one";
  gn::Red_Data.input_file = "case1.hkl";
  ASSERT_TRUE(gn::Write_Red_File());
  EXPECT_EQ(file_lines(dir / "case1.red"),
            (std::vector<std::string>{"TITLE Case one", "INPFIL case1.hkl", "OUTFIL case1", "HKL_T    0"}));
  // Nothing in this test sets output_code: the writer takes the name from Code and also stores it
  // in the record.
  EXPECT_EQ(gn::Red_Data.output_code, "case1");
}

TEST_F(Red_File, AFullRecordGivesEveryLineInItsOrder) {
  full_record();
  ASSERT_TRUE(gn::Write_Red_File());
  const auto lines = file_lines(dir / "full.red");
  EXPECT_EQ(lines, file_lines(golden));
  // The golden file already covers these lines. Spelled out here, they hold the column widths, the
  // decimals and the trailing blank of the keys without a value, even if the golden file is
  // replaced.
  for (const std::string line :
       {"CELL     5.400000    5.400000    5.400000     90.0000     90.0000     90.0000", "WAVE      0.84000",
        "KVEC       0.5000      0.0000      0.5000", "NFRDL ", "EPSIL       0.0500", "WARN       2.5000", "DOMAIN ",
        "TWIN ", "TWIN_end "})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  // The golden file read back and written again is the same file.
  fs::copy_file(golden, dir / "again.red");
  // The copy is made before this call and read after it, so next_case has to leave the files in
  // dir alone.
  next_case();
  gn::File_Name = "again.red";
  // Code stays "full" although the file is again.red: OUTFIL is written from Code, and "again"
  // would make the text differ from the golden file.
  gn::Code = "full";
  gn::Read_Red_File();
  ASSERT_EQ(gn::Command_Status, 0);
  EXPECT_EQ(gn::Red_Data.n_domains, 2);
  EXPECT_EQ(gn::Red_Data.transformation, gn::matrix_from_rows({0, 1, 0, 1, 0, 0, 0, 0, -1}));
  ASSERT_TRUE(gn::Write_Red_File());
  // The whole text is compared here, not the list of lines as above.
  EXPECT_EQ(file_text(dir / "again.red"), file_text(golden));
}

// One file read: what the record then holds, or the error shown.
struct Read_Case {
  // Either check or error is used: with a blank error the record goes to check, otherwise check
  // stays null and the one error box is compared.
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const gn::Red_Input_Type&)> check;
  std::string error;  // the error box expected (blank: none)
};

TEST_F(Red_File, TheReaderTakesKeysOnFiveLettersAndTwinItemsOnEight) {
  const Read_Case cases[] = {
      {"keys",
       {"  title  A title ! with a mark", "TRANSFORM 1 0 0 0 1 0 0 0 1", "DOMAINS", "KVEC0.5 0 0", "kvec 0.5 0 0.25",
        "! a comment", "", "INPFIL   data.hkl  ", "OUTFIL out1", "spgr P 21/c"},
       [](const gn::Red_Input_Type& r) {
         EXPECT_EQ(r.title, "A title ! with a mark");
         // TRANSFORM counts as TRANS and DOMAINS as DOMAI, as five letters decide. Case and
         // leading blanks do not matter, as the title line shows.
         EXPECT_TRUE(r.has_transformation);
         EXPECT_TRUE(r.average_domains);
         EXPECT_TRUE(r.has_k_vector);
         // The later kvec line would hide a wrongly read KVEC0.5, since it overwrites the vector.
         // The next case therefore gives that line alone and expects no vector.
         EXPECT_EQ(r.k_vector, (std::array<float, 3>{0.5f, 0.0f, 0.25f})) << "KVEC0.5 is no KVEC line";
         EXPECT_EQ(r.input_file, "data.hkl");
         EXPECT_EQ(r.output_code, "out1");
         EXPECT_EQ(r.space_group, "P 21/c");
       },
       ""},
      {"KVEC alone", {"KVEC0.5 0 0"}, [](const gn::Red_Input_Type& r) { EXPECT_FALSE(r.has_k_vector); }, ""},
      {"EPSIL and WARN kept",
       {"EPSIL 0.05", "WARN 2.5", "NFRDL", "POWDER", "SCALE 2", "WAVE 0.84", "HKL_T 7"},
       [](const gn::Red_Input_Type& r) {
         EXPECT_TRUE(r.has_epsilon);
         EXPECT_FLOAT_EQ(r.epsilon, 0.05f);
         EXPECT_TRUE(r.has_warn_level);
         EXPECT_FLOAT_EQ(r.warn_level, 2.5f);
         EXPECT_FALSE(r.friedel);
         EXPECT_TRUE(r.powder);
         EXPECT_FLOAT_EQ(r.scale, 2.0f);
         EXPECT_FLOAT_EQ(r.wavelength, 0.84f);
         EXPECT_EQ(r.hkl_format, 7);
       },
       ""},
      {"unreadable KVEC", {"TITLE t", "KVEC 0.5 x 0"}, nullptr, "Error reading the propagation vector!"},
      {"three domains",
       {"TWIN", "  TWIN_nam  Name ! kept", "TWIN_typ 2", "# comment", "TWIN_mat 1 0 0 0 1 0 0 0 1",
        "TWIN_mat 0 1 0 1 0 0 0 0 1 ! a comment", "TWIN_mat 1 2 3 4 5 6 7 8 9", "TWIN_mac   D9  ",
        "TWIN_spg P 4/m", "twin_ubm 1 1 1 1 1 1 1 1 1", "TWIN_end", "DOMAINS"},
       [](const gn::Red_Input_Type& r) {
         EXPECT_TRUE(r.twin);
         EXPECT_EQ(r.n_domains, 3);
         EXPECT_EQ(r.twin_name, "Name ! kept");
         EXPECT_EQ(r.twin_type, 2);
         // Domains are stored in the order of their TWIN_mat lines, so the third line is at index
         // 2. The line before it ends in a comment after its nine numbers and still counts.
         EXPECT_EQ(gn::matrix_by_rows(r.twin_matrices[2]), (std::array<float, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
         EXPECT_EQ(r.diffractometer, "D9");
         EXPECT_EQ(r.twin_space_group, "P 4/m");
         EXPECT_FALSE(r.has_ub_matrix) << "twin items are matched with their case";
         EXPECT_TRUE(r.average_domains) << "the reading goes on after TWIN_end";
       },
       ""},
      {"TWIN_typ 4", {"TWIN", "TWIN_typ 4", "TWIN_end"}, nullptr, "Illegal TWIN_typ: It should be 1,2 or 3!"},
      {"TWIN_typ unreadable", {"TWIN", "TWIN_typ x"}, nullptr, "Error reading the TWIN law file, item: TWIN_typ"},
      {"eight numbers", {"TWIN", "TWIN_mat 1 0 0 0 1 0 0 0"}, nullptr,
       "Error reading the TWIN law file, item: TWIN_mat"},
      {"UB of eight", {"TWIN", "TWIN_ubm 1 0 0 0 1 0 0 0"}, nullptr,
       "Error reading the TWIN law file, item: TWIN_ubm"},
      {"trf of eight", {"TWIN", "TWIN_trf 1 0 0 0 1 0 0 0"}, nullptr,
       "Error reading the TWIN law file, item: TWIN_trf"},
      {"unreadable CELL", {"TITLE t", "CELL 5.4 5.4 x 90 90 90"}, nullptr,
       "Error in line 2 of the file case1.red: the CELL line needs 6 numbers!"},
      {"short CELL", {"CELL 5.4 5.4"}, nullptr, "Error in line 1 of the file case1.red: the CELL line needs 6 numbers!"},
      {"TRANS", {"TRANS 1 0 0"}, nullptr, "Error in line 1 of the file case1.red: the TRANS line needs 9 numbers!"},
      {"SCALE", {"SCALE"}, nullptr, "Error in line 1 of the file case1.red: the SCALE line needs 1 number!"},
      {"EPSIL", {"EPSIL x"}, nullptr, "Error in line 1 of the file case1.red: the EPSIL line needs 1 number!"},
      {"WAVE", {"WAVE x"}, nullptr, "Error in line 1 of the file case1.red: the WAVE line needs 1 number!"},
      {"WARN", {"WARN"}, nullptr, "Error in line 1 of the file case1.red: the WARN line needs 1 number!"},
      {"HKL_T", {"HKL_T a"}, nullptr, "Error in line 1 of the file case1.red: the HKL_T line needs 1 number!"},
      {"HKL_T 10", {"HKL_T 10"}, nullptr, "Error in line 1 of the file case1.red: HKL_T should be 0 to 9!"},
  };
  for (const auto& c : cases) {
    // The full list of errors is compared below, so each case has to start with none left from the
    // case before.
    next_case();
    write_file(dir / "case1.red", c.lines);
    gn::File_Name = "case1.red";
    gn::Read_Red_File();
    if (c.error.empty()) {
      EXPECT_EQ(gn::Command_Status, 0) << c.name;
      EXPECT_TRUE(errors().empty()) << c.name << ": " << (errors().empty() ? "" : errors().front());
      if (c.check) c.check(gn::Red_Data);
    } else {
      EXPECT_EQ(gn::Command_Status, -1) << c.name;
      // Exactly one box is expected: reading stops at the first bad line, even where the block has
      // no TWIN_end.
      EXPECT_EQ(errors(), (std::vector<std::string>{c.error})) << c.name;
    }
  }
}

TEST_F(Red_File, ATwentyFifthDomainIsRefusedNamingTheLimit) {
  std::vector<std::string> lines{"TITLE t", "TWIN"};
  for (int i = 0; i < 25; ++i) lines.push_back("TWIN_mat 1 0 0 0 1 0 0 0 1");
  write_file(dir / "case1.red", lines);
  gn::File_Name = "case1.red";
  // A mark to recognise the old record by: TITLE t is read before the error, and must not replace
  // it.
  gn::Red_Data.title = "the job before";
  gn::Read_Red_File();
  EXPECT_EQ(gn::Command_Status, -1);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error in line 27 of the file case1.red: more than 24 TWIN_mat lines!"}));
  // The refused file leaves the record as it was, no domain of it read.
  EXPECT_EQ(gn::Red_Data.n_domains, 0);
  EXPECT_EQ(gn::Red_Data.title, "the job before");
}

TEST_F(Red_File, AMissingFileIsReported) {
  gn::File_Name = "missing.red";
  gn::Read_Red_File();
  EXPECT_EQ(gn::Command_Status, -1);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Cannot Found the Input Norlen File! (missing.red)"}));
}

TEST_F(Red_File, NamesAndWarnLevelsStayTheSameOverReadAndSaveCycles) {
  write_file(dir / "case1.red", {"TITLE t", "OUTFIL out1", "WARN 2.5", "TWIN", "TWIN_nam   Twin ! name", "TWIN_typ 1",
                                 "TWIN_mac  D9 diffractometer", "TWIN_end"});
  // The first cycle reads the hand-written lines and the second what the writer made of them, so a
  // name that gains blanks or is cut at its mark on each save would show.
  for (int cycle = 0; cycle < 2; ++cycle) {
    next_case();
    gn::File_Name = "case1.red";
    // This differs from the OUTFIL out1 in the file on purpose: the write replaces out1 with
    // case1.
    gn::Code = "case1";
    gn::Read_Red_File();
    ASSERT_EQ(gn::Command_Status, 0);
    EXPECT_EQ(gn::Red_Data.twin_name, "Twin ! name") << cycle;
    EXPECT_EQ(gn::Red_Data.diffractometer, "D9 diffractometer") << cycle;
    ASSERT_TRUE(gn::Write_Red_File());
  }
  const auto lines = file_lines(dir / "case1.red");
  EXPECT_EQ(lines, (std::vector<std::string>{"TITLE t", "INPFIL ", "OUTFIL case1", "HKL_T    0", "WARN       2.5000",
                                             "TWIN ", "TWIN_nam Twin ! name", "TWIN_typ    1",
                                             "TWIN_mac D9 diffractometer", "TWIN_end "}));
  EXPECT_EQ(gn::Red_Data.output_code, "case1") << "the outputs are named after the OUTFIL line written";
}

TEST_F(Red_File, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  fs::create_directories(dir / "case1.red");  // a folder where the file should go
  // With a file in it the folder is not empty, so a plain remove cannot clear the way for the new
  // file either.
  write_file(dir / "case1.red" / "inside", {"kept"});
  gn::File_Name = "case1.red";
  gn::Code = "case1";
  EXPECT_FALSE(gn::Write_Red_File());
  EXPECT_EQ(errors(), (std::vector<std::string>{"Save procedure was impossible for the Input Norlen File!"}));
  EXPECT_EQ(file_lines(dir / "case1.red" / "inside"), (std::vector<std::string>{"kept"}));
  // The one entry left is the case1.red folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file is left";
  // A failed write is told by the false it returns and by its box, unlike a refused read, which
  // sets the status to -1.
  EXPECT_EQ(gn::Command_Status, 0) << "the program goes on";
}

}  // namespace
}  // namespace gnorlen_test
