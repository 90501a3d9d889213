// Unit numbers: files opened and closed by unit, inquiries, records, and the
// in-memory connections tests use in place of the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"

namespace fio = tlvr::fortran_io;

namespace {

// Treats a unit number as a connection to a file, a standard stream or text in memory, and checks
// the status its calls return: 0 for success, above 0 for an error, below 0 at the end of the
// input. A test opens a unit, moves records through it, and then looks at the records, the file or
// fortran_io_error_message. The connections and the error state are shared by the whole process.
// SetUp therefore clears the error and makes a directory named after the running test, and
// TearDown closes units 10 to 12 and then removes that directory.
class FortranUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::init_err_fortran_io();
    dir_ = std::filesystem::temp_directory_path() /
           ("tlvr_units_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  // Units are closed before the directory goes, since some systems refuse to delete a file that is
  // still open. A test may leave 10, 11 or 12 open or closed, because closing a closed unit
  // returns 0; a test that uses another number has to release it itself.
  void TearDown() override {
    for (int u : {10, 11, 12}) fio::close_unit(u);
    std::filesystem::remove_all(dir_);
    fio::init_err_fortran_io();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(FortranUnits, StandardUnitsArePreconnected) {
  EXPECT_TRUE(fio::is_unit_open(5));
  EXPECT_TRUE(fio::is_unit_open(6));
  EXPECT_TRUE(fio::is_unit_open(0));
  EXPECT_FALSE(fio::is_unit_open(1));
  // A preconnected unit counts as open but has no file name, so an empty name does not mean that
  // the unit is closed.
  EXPECT_EQ(fio::file_of_unit(6), "");
}

TEST_F(FortranUnits, WriteThenReadBackAFile) {
  const std::string f = path("lines.txt");
  ASSERT_EQ(fio::open_unit(10, f, fio::Open_Mode::write, fio::File_Status::replace), 0);
  EXPECT_TRUE(fio::is_unit_open(10));
  EXPECT_EQ(fio::unit_of_file(f), 10);
  EXPECT_EQ(fio::file_of_unit(10), f);
  EXPECT_EQ(fio::write_record(10, "first"), 0);
  EXPECT_EQ(fio::write_formatted(10, "(I3,F6.2)", 7, 1.25f), 0);
  std::string unused;
  // The refusal is above 0, which keeps it apart from an end of file. The error it raises is not
  // cleared here, and the calls after it still return 0: a status speaks for its own call only.
  EXPECT_GT(fio::read_record(10, unused), 0);  // not open for reading
  ASSERT_EQ(fio::close_unit(10), 0);
  EXPECT_FALSE(fio::is_unit_open(10));
  EXPECT_EQ(fio::unit_of_file(f), -1);

  ASSERT_EQ(fio::open_unit(10, f, fio::Open_Mode::append), 0);
  EXPECT_EQ(fio::write_record(10, "third"), 0);
  fio::close_unit(10);

  ASSERT_EQ(fio::open_unit(11, f, fio::Open_Mode::read, fio::File_Status::old), 0);
  std::string line;
  // The middle record is I3 of 7, two blanks and the digit, followed by F6.2 of 1.25, two blanks
  // and four characters.
  const char* expected[] = {"first", "  7  1.25", "third"};
  for (const char* e : expected) {
    ASSERT_EQ(fio::read_record(11, line), 0);
    EXPECT_EQ(line, e);
  }
  // At the end the status is negative and the target is emptied, so a caller that ignores the
  // status does not see the last record twice.
  EXPECT_LT(fio::read_record(11, line), 0);
  EXPECT_EQ(line, "");
  EXPECT_EQ(fio::rewind_unit(11), 0);
  ASSERT_EQ(fio::read_record(11, line), 0);
  EXPECT_EQ(line, "first");
  ASSERT_EQ(fio::read_record(11, line), 0);
  // Two records have been read, so one step back puts the unit before the second, and the next
  // read gives that one and not the first.
  EXPECT_EQ(fio::backspace_unit(11), 0);
  ASSERT_EQ(fio::read_record(11, line), 0);
  EXPECT_EQ(line, "  7  1.25");
}

TEST_F(FortranUnits, LastLineWithoutNewlineAndCarriageReturns) {
  // The file is written in binary mode so that its bytes stay as given on every platform. They
  // hold three records: "a", an empty one between the two CR LF pairs, and "last", which counts
  // although no line end follows it.
  const std::string f = path("crlf.txt");
  { std::ofstream(f, std::ios::binary) << "a\r\n\r\nlast"; }
  ASSERT_EQ(fio::open_unit(12, f), 0);
  std::string line;
  const char* expected[] = {"a", "", "last"};
  for (const char* e : expected) {
    ASSERT_EQ(fio::read_record(12, line), 0);
    EXPECT_EQ(line, e);
  }
  EXPECT_LT(fio::read_record(12, line), 0);
}

// A record read, stepped back over, reads again, after any number of records,
// whatever their line ends (LF, CR LF, none at the end) and lengths, also
// after a rewind and through a string-connected unit.
TEST_F(FortranUnits, EveryRecordReadsAgainAfterABackspace) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
  };
  // A line of 5000 characters makes the step back cover far more than a short record does, and its
  // neighbours end in different ways, so neither a fixed length nor a fixed line end would find
  // its start.
  std::string long_line(5000, 'x');
  const std::vector<Case> cases = {
      {"line feeds", "one\ntwo\n\nfour\n", {"one", "two", "", "four"}},
      {"carriage returns", "a\r\n\r\nthird line\r\n", {"a", "", "third line"}},
      {"no line end at the end", "first\nlast", {"first", "last"}},
      {"mixed and long", "x\r\n" + long_line + "\n\r\ny", {"x", long_line, "", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string f = path("records.txt");
    { std::ofstream(f, std::ios::binary) << c.text; }
    // Both kinds of connection must give the same records from the same text. The unit is closed
    // at the end of each turn, because the next one connects number 13 again and the next case
    // writes the same file anew.
    for (const bool memory : {false, true}) {
      if (memory)
        fio::connect_unit_to_string(13, c.text);
      else
        ASSERT_EQ(fio::open_unit(13, f), 0);
      std::string line;
      // The second pass starts from a rewind made after the end was met, so it also shows that
      // reaching the end leaves nothing behind that would stop the unit from reading again.
      for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < c.records.size(); ++k) {
          ASSERT_EQ(fio::read_record(13, line), 0);
          EXPECT_EQ(line, c.records[k]);
          ASSERT_EQ(fio::backspace_unit(13), 0);
          ASSERT_EQ(fio::read_record(13, line), 0);
          EXPECT_EQ(line, c.records[k]) << "record " << k + 1 << " read again";
          // The number tells where the unit stands, not how many reads were made: the third
          // record, read, stepped over and read again, is still number 3.
          EXPECT_EQ(fio::record_number(13), static_cast<long long>(k) + 1);
        }
        EXPECT_LT(fio::read_record(13, line), 0);
        EXPECT_EQ(fio::rewind_unit(13), 0);
      }
      fio::close_unit(13);
    }
  }
}

// A UTF-8 byte-order mark before the first record is dropped from it, also
// when the record is read again after a rewind or a backspace; the same
// bytes later in the file are text of their line.
TEST_F(FortranUnits, ByteOrderMarkBeforeTheFirstRecordIsDropped) {
  const std::string f = path("bom.txt");
  { std::ofstream(f, std::ios::binary) << "\xEF\xBB\xBF" "10.0 100\r\n\xEF\xBB\xBF" "x\n"; }
  ASSERT_EQ(fio::open_unit(12, f), 0);
  std::string line;
  ASSERT_EQ(fio::read_record(12, line), 0);
  EXPECT_EQ(line, "10.0 100");
  ASSERT_EQ(fio::read_record(12, line), 0);
  EXPECT_EQ(line, "\xEF\xBB\xBF" "x");
  ASSERT_EQ(fio::rewind_unit(12), 0);
  ASSERT_EQ(fio::read_record(12, line), 0);
  EXPECT_EQ(line, "10.0 100");
  ASSERT_EQ(fio::backspace_unit(12), 0);
  ASSERT_EQ(fio::read_record(12, line), 0);
  EXPECT_EQ(line, "10.0 100");
  // The literal is in two pieces because a hex escape takes in every hex digit that follows it:
  // written in one piece, the 1 would become part of the last escape.
  fio::Unit_Redirect text(11, "\xEF\xBB\xBF" "1 2\n");
  ASSERT_EQ(fio::read_record(11, line), 0);
  EXPECT_EQ(line, "1 2");
}

TEST_F(FortranUnits, OpenFailuresAreReportedNotFatal) {
  const std::string missing = path("missing.txt");
  EXPECT_GT(fio::open_unit(10, missing), 0);
  EXPECT_NE(fio::fortran_io_error_message.find("file not found"), std::string::npos);
  EXPECT_FALSE(fio::is_unit_open(10));
  // The message is cleared between the parts, so that a check further down cannot be met by the
  // text of an earlier failure.
  fio::init_err_fortran_io();

  const std::string f = path("present.txt");
  { std::ofstream(f) << "x\n"; }
  EXPECT_GT(fio::open_unit(10, f, fio::Open_Mode::write, fio::File_Status::new_file), 0);
  EXPECT_NE(fio::fortran_io_error_message.find("already exists"), std::string::npos);
  fio::init_err_fortran_io();

  ASSERT_EQ(fio::open_unit(10, f), 0);
  EXPECT_GT(fio::open_unit(11, f), 0);  // one file, one unit
  EXPECT_NE(fio::fortran_io_error_message.find("already connected to unit 10"), std::string::npos);
  fio::init_err_fortran_io();

  EXPECT_GT(fio::open_unit(12, dir_.string()), 0);
  EXPECT_NE(fio::fortran_io_error_message.find("it is a directory"), std::string::npos);
  EXPECT_FALSE(fio::is_unit_open(12));
  fio::init_err_fortran_io();

  std::string line;
  EXPECT_GT(fio::read_record(77, line), 0);
  EXPECT_GT(fio::write_record(77, "x"), 0);
  EXPECT_NE(fio::fortran_io_error_message.find("Unit 77 is not connected"), std::string::npos);
  EXPECT_GT(fio::open_unit(-1, f), 0);
  EXPECT_EQ(fio::close_unit(77), 0);  // closing a closed unit is harmless
}

TEST_F(FortranUnits, CloseCanDeleteTheFile) {
  const std::string f = path("scratch.txt");
  // With new_file the open itself creates the file, so it exists before anything is written; the
  // second argument of close_unit then removes it.
  ASSERT_EQ(fio::open_unit(10, f, fio::Open_Mode::write, fio::File_Status::new_file), 0);
  EXPECT_TRUE(std::filesystem::exists(f));
  EXPECT_EQ(fio::close_unit(10, true), 0);
  EXPECT_FALSE(std::filesystem::exists(f));
}

TEST_F(FortranUnits, CloseReportsWhatCouldNotBeWritten) {
  // The device accepts the open and refuses every byte.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ASSERT_EQ(fio::open_unit(10, "/dev/full", fio::Open_Mode::write, fio::File_Status::unknown), 0);
  // The record only reaches a buffer here, so the write reports success. The failure shows when
  // close_unit flushes, which is why the status of a close matters; the unit is released all the
  // same.
  EXPECT_EQ(fio::write_record(10, "buffered"), 0);
  EXPECT_GT(fio::close_unit(10), 0);
  EXPECT_FALSE(fio::is_unit_open(10));
  EXPECT_NE(fio::fortran_io_error_message.find("Write error on unit 10"), std::string::npos);
}

TEST_F(FortranUnits, FailedWritesAreNotedWithTheirFileOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  // The list of failed writes outlives a test, so it is emptied first and what is found below
  // comes from this test alone.
  fio::take_failed_writes();
  // A file behind a link to the full device: what the program names is noted.
  const std::string full = path("full.out");
  std::filesystem::create_symlink("/dev/full", full);
  ASSERT_EQ(fio::open_unit(10, full, fio::Open_Mode::write, fio::File_Status::unknown), 0);
  ASSERT_EQ(fio::open_unit(11, path("fine.out"), fio::Open_Mode::write, fio::File_Status::replace), 0);
  // Three records of 70000 characters, 210000 in all, give the write more than one chance to fail,
  // in these calls or at the close, and the file must still be listed once.
  for (int i = 0; i < 3; ++i) fio::write_record(10, std::string(70000, 'x'));
  fio::write_record(11, "kept");
  fio::close_unit(10);
  EXPECT_EQ(fio::close_unit(11), 0);
  // Asked without taking them, they stay for the one who takes them.
  EXPECT_EQ(fio::failed_writes_so_far(), std::vector<std::string>{full});
  EXPECT_EQ(fio::take_failed_writes(), std::vector<std::string>{full});
  EXPECT_TRUE(fio::take_failed_writes().empty());
  // In-memory units are never noted.
  fio::Unit_Redirect memory(12);
  fio::write_record(12, "in memory");
  EXPECT_TRUE(fio::take_failed_writes().empty());
}

TEST_F(FortranUnits, FilesKeptFromWritingOpenOnlyForReading) {
  const std::string input = path("data.dat");
  std::ofstream(input) << "1 2 3\n";
  const std::string link = path("link.out");
  std::filesystem::create_symlink(input, link);
  // A hard link is a second name for the same file, with no target to resolve. Comparing resolved
  // paths would miss it; the files themselves have to be compared.
  const std::string hard = path("hard.out");
  std::filesystem::create_hard_link(input, hard);
  fio::keep_from_writing(input);
  struct Case {
    std::string name;
    fio::Open_Mode mode;
  };
  const Case refused[] = {{input, fio::Open_Mode::write},
                          {input, fio::Open_Mode::append},
                          {link, fio::Open_Mode::write},
                          {hard, fio::Open_Mode::write},
                          {(dir_ / "." / "data.dat").string(), fio::Open_Mode::write}};
  for (const Case& c : refused) {
    fio::init_err_fortran_io();
    // With the status unknown an existing file is acceptable, so the refusal can only come from
    // the file being kept from writing.
    EXPECT_GT(fio::open_unit(10, c.name, c.mode, fio::File_Status::unknown), 0) << c.name;
    EXPECT_NE(fio::fortran_io_error_message.find("kept from writing"), std::string::npos);
  }
  std::ifstream in(input);
  // The refusal has to come before the file is opened for output, since opening it in write mode
  // would already have emptied it.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1 2 3\n");
  EXPECT_EQ(fio::open_unit(10, input, fio::Open_Mode::read, fio::File_Status::old), 0);
  fio::close_unit(10);
  EXPECT_EQ(fio::open_unit(11, path("other.out"), fio::Open_Mode::write, fio::File_Status::replace), 0);
  fio::close_unit(11);
  // The protection belongs to the process and not to a unit, so it is lifted here; the same name
  // then opens for appending, and TearDown closes that unit.
  fio::allow_writing_all();
  EXPECT_FALSE(fio::is_kept_from_writing(input));
  EXPECT_EQ(fio::open_unit(10, input, fio::Open_Mode::append, fio::File_Status::unknown), 0);
}

TEST_F(FortranUnits, RedirectCapturesAndRestoresStandardUnits) {
  {
    fio::Unit_Redirect out(6);
    fio::Unit_Redirect in(5, "12 3\nsecond\n");
    std::string line;
    ASSERT_EQ(fio::read_record(5, line), 0);
    EXPECT_EQ(line, "12 3");
    // This text ends no record, so the next record written continues the line: the prompt and "12
    // 3" come out as one line with one line end.
    fio::write_text_no_advance(6, "Give a value: ");
    fio::write_record(6, line);
    ASSERT_EQ(fio::read_record(5, line), 0);
    EXPECT_EQ(line, "second");
    EXPECT_LT(fio::read_record(5, line), 0);
    EXPECT_EQ(out.output(), "Give a value: 12 3\n");
    {
      // Redirections of one unit nest. The inner one takes the output while it lives, and its end
      // brings back the outer one with the text captured so far, to which "outer" is then added.
      fio::Unit_Redirect nested(6);
      fio::write_record(6, "inner");
      EXPECT_EQ(nested.output(), "inner\n");
    }
    fio::write_record(6, "outer");
    EXPECT_EQ(out.output(), "Give a value: 12 3\nouter\n");
  }
  EXPECT_TRUE(fio::is_unit_open(6));
  EXPECT_EQ(fio::unit_output(6), "");  // back on standard output

  {
    fio::Unit_Redirect scratch(40);
    EXPECT_TRUE(fio::is_unit_open(40));
  }
  EXPECT_FALSE(fio::is_unit_open(40));  // it was closed before, and is again
}

TEST_F(FortranUnits, StringUnitWithoutRestoring) {
  // No object restores this connection, so it lasts until close_unit. Input and output are kept
  // apart: the record written between two reads lands in unit_output and leaves the input as it
  // was, so the rewind finds "a" again.
  fio::connect_unit_to_string(30, "a\nb");
  std::string line;
  EXPECT_EQ(fio::read_record(30, line), 0);
  EXPECT_EQ(fio::write_record(30, "out"), 0);
  EXPECT_EQ(fio::unit_output(30), "out\n");
  EXPECT_EQ(fio::rewind_unit(30), 0);
  EXPECT_EQ(fio::read_record(30, line), 0);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(fio::close_unit(30), 0);
  EXPECT_FALSE(fio::is_unit_open(30));
}

}  // namespace
