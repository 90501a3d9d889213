// Input files that can or cannot be read; a text file replaced whole or not
// at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // geteuid

#include "tlvr_fortran_io.h"
#include "tlvr_system_helpers.h"

namespace {

namespace fs = std::filesystem;
using tlvr::system_helpers::write_lines_whole;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SystemHelpersFiles, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path dir = fs::path(::testing::TempDir()) / "whole_lines";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "list.buf";
  std::ofstream(file) << "old contents\nsecond\n";
  ASSERT_TRUE(write_lines_whole(file.string(), {"a", "", "b c"}));
  EXPECT_EQ(text_of(file), "a\n\nb c\n");
  ASSERT_TRUE(write_lines_whole(file.string(), {}));
  EXPECT_EQ(text_of(file), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(SystemHelpersFiles, AFailedWriteKeepsTheOldFile) {
  const fs::path dir = fs::path(::testing::TempDir()) / "whole_lines_fail";
  fs::remove_all(dir);
  fs::create_directories(dir / "target_is_a_folder");
  // The target names a folder with a file in it: the rename fails.
  std::ofstream(dir / "target_is_a_folder" / "kept") << "kept\n";
  EXPECT_FALSE(write_lines_whole((dir / "target_is_a_folder").string(), {"x"}));
  EXPECT_EQ(text_of(dir / "target_is_a_folder" / "kept"), "kept\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A folder that does not exist: nothing is written anywhere.
  EXPECT_FALSE(write_lines_whole((dir / "missing" / "f.txt").string(), {"x"}));
  fs::remove_all(dir);
}

using tlvr::system_helpers::input_file_state;
using tlvr::system_helpers::Input_File_State;
using tlvr::system_helpers::unreadable_input_message;

struct Input_Case {
  fs::path name;
  Input_File_State state;
  std::string reason;  // of an input that cannot be read
};

void expect_input_states(const std::vector<Input_Case>& cases) {
  for (const Input_Case& c : cases) {
    SCOPED_TRACE(c.name.string());
    std::string reason = "untouched";
    EXPECT_EQ(input_file_state(c.name.string(), &reason), c.state);
    const std::string message = unreadable_input_message(c.name.string());
    if (c.state == Input_File_State::unreadable) {
      EXPECT_EQ(reason, c.reason);
      EXPECT_EQ(message, "The file " + c.name.string() + " cannot be read: " + c.reason);
    } else {
      EXPECT_EQ(reason, "untouched");
      EXPECT_EQ(message, "");
    }
  }
}

// What stands behind an input's name: a file that can be read, nothing (also
// below a folder that is not there or below a file), or a directory, which
// cannot be read whoever runs the program.
TEST(SystemHelpersFiles, InputsThatCanBeReadAndOneThatIsADirectory) {
  const fs::path dir = fs::path(::testing::TempDir()) / "input_files";
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.qzf");
  std::ofstream(dir / "good.qzf") << "Title t\n";
  expect_input_states({{dir / "good.qzf", Input_File_State::readable, ""},
                       {dir / "absent.qzf", Input_File_State::missing, ""},
                       {dir / "absent" / "x.qzf", Input_File_State::missing, ""},
                       {dir / "good.qzf" / "x.qzf", Input_File_State::missing, ""},
                       {"", Input_File_State::missing, ""},
                       {dir / "folder.qzf", Input_File_State::unreadable, "it is a directory"}});
  fs::remove_all(dir);
}

// A device, a pipe and a link to a device are no files of data: one such as
// /dev/zero would be read without end. They are refused with their kind, by
// the state of an input and by the opening of a unit for reading; a link to
// a file is that file.
TEST(SystemHelpersFiles, DevicesAndPipesAreNoInputs) {
  const fs::path dir = fs::path(::testing::TempDir()) / "input_devices";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "good.qzf") << "Title t\n";
  fs::create_symlink("/dev/zero", dir / "zero.qzf");
  fs::create_symlink(dir / "good.qzf", dir / "link.qzf");
  ASSERT_EQ(::mkfifo((dir / "pipe.qzf").c_str(), 0600), 0);
  const std::string device = "it is a device, not a regular file";
  expect_input_states({{"/dev/zero", Input_File_State::unreadable, device},
                       {"/dev/null", Input_File_State::unreadable, device},
                       {dir / "zero.qzf", Input_File_State::unreadable, device},
                       {dir / "pipe.qzf", Input_File_State::unreadable, "it is a pipe, not a regular file"},
                       {dir / "link.qzf", Input_File_State::readable, ""}});
  namespace fio = tlvr::fortran_io;
  for (const fs::path& name : {fs::path("/dev/zero"), dir / "zero.qzf", dir / "pipe.qzf"}) {
    EXPECT_NE(fio::open_unit(77, name.string(), fio::Open_Mode::read, fio::File_Status::old), 0) << name;
    fio::init_err_fortran_io();
  }
  EXPECT_EQ(fio::open_unit(77, (dir / "link.qzf").string(), fio::Open_Mode::read, fio::File_Status::old), 0);
  fio::close_unit(77);
  // A device is still a place to write to.
  EXPECT_EQ(fio::open_unit(77, "/dev/null", fio::Open_Mode::write, fio::File_Status::unknown), 0);
  fio::close_unit(77);
  fs::remove_all(dir);
}

// A file without read permission (mode 000) and a file in a folder that
// cannot be entered. Root reads them all the same: the test is skipped there.
TEST(SystemHelpersFiles, InputsWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root: permissions do not stop reading";
  const fs::path dir = fs::path(::testing::TempDir()) / "input_permissions";
  fs::remove_all(dir);
  fs::create_directories(dir / "closed");
  std::ofstream(dir / "locked.qzf") << "Title t\n";
  std::ofstream(dir / "closed" / "inside.qzf") << "Title t\n";
  fs::permissions(dir / "locked.qzf", fs::perms::none);
  fs::permissions(dir / "closed", fs::perms::none);
  expect_input_states({{dir / "locked.qzf", Input_File_State::unreadable, "no read permission"},
                       {dir / "closed" / "inside.qzf", Input_File_State::unreadable,
                        "no permission to enter its folder"}});
  fs::permissions(dir / "closed", fs::perms::owner_all);
  fs::remove_all(dir);
}

}  // namespace
