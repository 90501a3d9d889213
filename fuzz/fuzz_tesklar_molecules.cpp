// tesklar over the bytes as its molecule file: the whole program with a
// scratch input and output, so the molecules, their frames and the cell are
// read, converted to the four forms and written as rigid-body blocks.
#include <cstddef>
#include <cstdint>

#include "tesklar.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlvr::fortran_io::Unit_Redirect console(6);
  const tlvr::fuzz::Scratch_File input(tlvr::fuzz::as_text(data, size), ".qzf");
  const tlvr::fuzz::Scratch_File output("", ".tpcr");
  tesklar::Tesklar_Main({input.name(), output.name()});
  return 0;
}
