// The engine's state as at program start, scratch directories and small file
// helpers of the engine's tests.
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>  // getpid

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::test_support {

namespace fs = std::filesystem;

namespace {

// The run's units that a test may leave open.
constexpr std::array<int, 26> run_units = {1,  2,  3,  4,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29, 31, 32};

void reset_engine_state() {
  for (int unit : run_units) fortran_io::close_unit(unit);
  fortran_io::init_err_fortran_io();
  Control_Code.clear();
  Data_Codes = {};
  Data_Extensions = {};
  Resolution_File_Names = {};
  Reflections_In_Data_File = {};
  Working_Directory.clear();
  Install_Directory.clear();
  Sequential_Mode = 0;
  Multi_Pattern_Run = false;
  Pattern_Suffix_On = false;
  Open_File_Name.clear();
  Open_File_Unit = 0;
  Message_Unit = screen_unit;
  Error_Flag = false;
  Error_Message.clear();
  Date_Time_Values = {};
  Date_Time_Text.clear();
  Run_Flags = {};
  Refinement_Control = {};
  Extinction_Warning_Flag = false;
  Extinction_Warning_Text.clear();
  OS_Code = "WIN";
  Numfile = 0;
  string_utilities::findfmt_status = 0;
  string_utilities::init_findfmt();

  Read_Control_File_Stand_In = nullptr;
  Setup_Run_Stand_In = nullptr;
  Run_Lsq_Cycles_Stand_In = nullptr;
  Simulated_Annealing_Stand_In = nullptr;
  Monte_Carlo_Search_Stand_In = nullptr;
  Final_Output_Stand_In = nullptr;
  Local_Date_Time_Source = [] { return test_date_time; };
  Monotonic_Clock_Source = [] { return 0.0; };
  Recorded_Messages = {};
}

}  // namespace

Engine_Test_State::Engine_Test_State() { reset_engine_state(); }
Engine_Test_State::~Engine_Test_State() {
  reset_engine_state();
  Local_Date_Time_Source = nullptr;
  Monotonic_Clock_Source = nullptr;
}

Scratch_Directory::Scratch_Directory() : previous_(fs::current_path()) {
  static int made = 0;
  path_ = fs::temp_directory_path() /
          ("tlvr_engine_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
  fs::remove_all(path_);
  fs::create_directories(path_);
  fs::current_path(path_);
}

Scratch_Directory::~Scratch_Directory() {
  for (int unit : run_units) fortran_io::close_unit(unit);
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

std::vector<std::string> file_lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void write_file(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

}  // namespace tlvr::engine::test_support
