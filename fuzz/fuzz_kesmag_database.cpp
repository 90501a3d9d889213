// kesmag's readers of the magnetic space-group data base: the first byte
// chooses the text data base ('0') or its binary copy ('1'). Tables that a
// damaged copy still gives are put through the reports of a group.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>  // getpid

#include "magnetic_database.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace mdb = magnetic_database;

namespace {

// The binary copy is read from the working directory: a folder of this
// process for the length of one input.
class Scratch_Working_Directory {
 public:
  Scratch_Working_Directory()
      : saved_(std::filesystem::current_path()),
        directory_(std::filesystem::temp_directory_path() / ("tlvr_fuzz_kesmag_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }
  ~Scratch_Working_Directory() {
    std::filesystem::current_path(saved_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  Scratch_Working_Directory(const Scratch_Working_Directory&) = delete;
  Scratch_Working_Directory& operator=(const Scratch_Working_Directory&) = delete;

 private:
  std::filesystem::path saved_;
  std::filesystem::path directory_;
};

void report_first_group() {
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect file(20);
  std::ostringstream records;
  mdb::Write_Magnetic_Group(1);
  mdb::Write_Magnetic_Group(1, 20);
  mdb::Write_Magnetic_Group_Listing(1, 20);
  mdb::Write_Magnetic_Group_Records(1, records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  mdb::Magnetic_Groups.clear();
  if (tlvr::fuzz::take_choice(text, 2) == 0) {
    const tlvr::fuzz::Scratch_File input(text, ".txt");
    bool ok = false;
    std::string message;
    mdb::read_magnetic_database_file(input.name(), ok, message);
  } else {
    const Scratch_Working_Directory here;
    std::ofstream(std::string(mdb::binary_file_name), std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    mdb::Read_Magnetic_Database_Bin();
  }
  if (!mdb::Magnetic_Groups.empty()) report_first_group();
  return 0;
}
