// Formatted and list-directed input: the first line is the format, the rest
// the records. The targets are integers, reals, logicals and texts, scalars
// and a vector.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace fio = tlvr::fortran_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const bool list_directed = tlvr::fuzz::take_choice(text, 2) == 1;
  int i = 0;
  long long l = 0;
  float x = 0;
  double d = 0;
  bool b = false;
  std::string s;
  std::vector<float> v(4);
  fio::init_err_fortran_io();
  if (list_directed) {
    (void)fio::read_list(text, i, x, d, b, s, l, v);
  } else {
    const auto [format, records] = tlvr::fuzz::split_first_line(text);
    (void)fio::read_formatted(records, format, i, x, d, b, s, l, v);
  }
  fio::init_err_fortran_io();
  return 0;
}
