// quellin's input reader over the bytes as its .smb or .qzf file: every
// keyword, the blocks of operators and irreps, the propagation vector with
// the little group and its irreps, and the sites, with the listing and the
// console kept in memory. A stop of the program on damaged input is an
// answer; anything else that leaves the reader is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quellin.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(tlvr::fuzz::as_text(data, size));
  quellin::reset_quellin_data();
  tlvr::fortran_io::Unit_Redirect input(quellin::input_unit, text);
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  tlvr::fortran_io::Unit_Redirect console(quellin::console_unit);
  try {
    quellin::Read_Irreps_Input(static_cast<int>(tlvr::fuzz::split_lines(text).size()));
  } catch (const quellin::Program_Stop&) {
  }
  return 0;
}
