// The stacking-fault program's reader of its ".flts" input: the frame and
// every section, over the lines of the bytes.
#include <cstddef>
#include <cstdint>

#include "fendral.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlvr::fortran_io::Unit_Redirect console(6);
  fendral::Read_Flts_Lines(tlvr::fuzz::split_lines(tlvr::fuzz::as_text(data, size)));
  return 0;
}
