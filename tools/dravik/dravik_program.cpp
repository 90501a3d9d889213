// The program shell of dravik: banner, names of the satellites file and of
// the listing, the reading and the search, the processor time, and the wait
// for Enter that ends every run.
#include <ctime>  // clock

#include "dravik.h"
#include "dravik_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // remove_earlier_results

namespace dravik {

namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;

namespace {

constexpr int keyboard_unit = 5;

// A prompt answered on its own line; an empty answer, or the end of the
// input, gives the default name.
std::string ask_name(std::string_view prompt, std::string_view default_name) {
  fio::write_text_no_advance(console_unit, prompt);
  fio::flush_unit(console_unit);
  std::string answer;
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  const std::string_view name = trimmed(answer);
  return std::string(name.empty() ? default_name : name);
}

// The end of every run: the user reads the console before it closes. The end
// of the input answers the prompt.
int wait_for_enter(int status) {
  fio::write_record(console_unit, "");
  fio::write_text_no_advance(console_unit, " => Press <enter> to finish ");
  fio::flush_unit(console_unit);
  std::string answer;
  fio::read_record(keyboard_unit, answer);
  return status;
}

void write_processor_time(int unit, float seconds) {
  fio::write_record(unit, "");
  fio::write_record(unit, "                  Total CPU-Time ");
  fio::write_record(unit, "");
  fio::write_formatted(unit, "(A,F14.2)", "             CPU-seconds: ", seconds);
  fio::write_formatted(unit, "(A,F14.2)", "             CPU-minutes: ", seconds / 60.0f);
  fio::write_formatted(unit, "(A,F14.2)", "             CPU-hours  : ", seconds / 3600.0f);
}

}  // namespace

File_Names names_from_argument(std::string_view argument) {
  const std::string name(trimmed(argument));
  // Only a dot of the file name itself separates an extension, not one of a
  // directory on the way to it.
  const std::size_t component = name.find_last_of("\\/");
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && (component == std::string::npos || dot > component))
    return {name, name.substr(0, dot) + ".kup"};
  return {name + ".sat", name + ".kup"};
}

int Dravik_Main(const std::vector<std::string>& args) {
  write_banner(console_unit, "   *******************************************", "   *            PROGRAM DRAVIK             *");

  File_Names names;
  if (!args.empty() && !tlvr::text::stripped(args.front()).empty()) {
    names = names_from_argument(args.front());
  } else {
    names.input = ask_name(" => Name of the  input file: ", "dravik.sat");
    names.listing = ask_name(" => Name of the output file: ", "dravik.kup");
  }
  Input_File_Name = names.input;
  const std::clock_t start = std::clock();
  fio::take_failed_writes();

  // The input is read before the listing is created: a refused input
  // writes nothing.
  int error = 0;
  Read_Sat_Input(error);
  if (error != 0) {
    fio::write_record(console_unit, " => Some errors have been found ");
    // An input that was read and refused leaves no listing of an earlier run
    // under the name as if it were this run's result; one that is not there
    // leaves the folder as it was.
    if (tlvr::system_helpers::input_file_state(names.input) == tlvr::system_helpers::Input_File_State::readable)
      tlvr::system_helpers::remove_earlier_results({names.listing});
    return wait_for_enter(1);
  }

  int unit = -1;
  tlvr::string_utilities::get_logunit(unit);
  if (unit < 1 ||
      fio::open_unit(unit, names.listing, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::init_err_fortran_io();
    fio::write_record(console_unit, " => The listing file " + names.listing + " cannot be created");
    return wait_for_enter(1);
  }
  Listing_Unit = unit;
  write_listing_header(unit);
  Search_Propagation_Vectors();

  const float seconds = static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC);
  write_processor_time(console_unit, seconds);
  write_processor_time(unit, seconds);
  fio::close_unit(unit);
  // A listing that was not written whole is no result.
  if (fio::report_failed_writes(console_unit)) return wait_for_enter(1);
  return wait_for_enter(0);
}

}  // namespace dravik
