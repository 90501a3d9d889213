// odrin's directive file and option parser: the bytes as a directive file
// read command by command, each command parsed as the program parses it
// (the settings every parse resets are reset, the others carry over).
#include <cstddef>
#include <cstdint>
#include <string>

#include "odrin.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace fio = tlvr::fortran_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int directive_unit = 31;
  fio::Unit_Redirect console(odrin::console_unit);
  fio::Unit_Redirect directives(directive_unit, std::string(tlvr::fuzz::as_text(data, size)));
  odrin::Directive_Reader reader;
  reader.unit = directive_unit;
  std::string command;
  odrin::Run_Settings settings;
  for (int commands = 0; commands < 64; ++commands) {
    if (odrin::Next_Directive(reader, command) != odrin::Directive_Result::command) break;
    odrin::Reset_Run_Settings(settings);
    odrin::Parse_Odrin_Arguments(command, settings);
  }
  fio::init_err_fortran_io();
  return 0;
}
