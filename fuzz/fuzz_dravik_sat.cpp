// dravik's reader of the satellite file (keywords, the cell, the k range and
// the observed satellites) over the lines of the bytes.
#include <cstddef>
#include <cstdint>

#include "dravik.h"
#include "tlvr_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = tlvr::fuzz::split_lines(tlvr::fuzz::as_text(data, size));
  for (std::string& line : lines)
    if (line.size() > 132) line.resize(132);
  dravik::read_sat_lines(lines, "fuzz.sat");
  return 0;
}
