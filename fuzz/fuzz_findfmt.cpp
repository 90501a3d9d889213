// The free-format data-line reader: the first line holds the field codes,
// the rest the data lines, read one after the other from a unit; then the
// column count of a numeric format given by the first line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_string_utilities.h"

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [fields, rest] = tlvr::fuzz::split_first_line(tlvr::fuzz::as_text(data, size));
  constexpr int unit = 91;
  {
    fio::Unit_Redirect redirect(unit, std::string(rest));
    su::init_findfmt();
    for (int n = 0; n < 64; ++n) {
      std::string line;
      std::string format;
      su::findfmt(unit, line, fields, format);
      if (su::findfmt_status == -1) break;
    }
    for (const auto& line : tlvr::fuzz::split_lines(rest)) {
      std::string copy = line;
      std::string format;
      su::findfmt(0, copy, fields, format);
    }
  }
  int columns = 0;
  su::numcol_from_numfmt(fields, columns);
  fio::init_err_fortran_io();
  return 0;
}
