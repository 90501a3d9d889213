// The engine's control-file reader over the bytes as the control file on
// unit 1, in a scratch directory of its own that holds a dimension file of
// small limits. The bytes after a line "#IRF" are the file inst.irf there, so
// that a control file naming it reads a resolution file of the fuzzer's too;
// other files a control file names are not found. The recording body of the
// message routines stands in for the screen: nothing is asked, every answer
// is blank.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace fio = tlvr::fortran_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlvr::fuzz::enter_engine_scratch_directory("engine");
  tlvr::engine::test_support::Engine_Test_State state;
  tlvr::engine::Control_Code = "fuzz";
  fio::Unit_Redirect listing(6);
  std::string_view control_text = tlvr::fuzz::as_text(data, size);
  std::string_view resolution_text;
  if (const std::size_t mark = control_text.find("\n#IRF\n"); mark != std::string_view::npos) {
    resolution_text = control_text.substr(mark + 6);
    control_text = control_text.substr(0, mark + 1);
  }
  std::ofstream("inst.irf", std::ios::binary | std::ios::trunc)
      .write(resolution_text.data(), static_cast<std::streamsize>(resolution_text.size()));
  tlvr::engine::Run_Until_Stop([&] {
    fio::Unit_Redirect control_file(1, std::string(control_text));
    tlvr::engine::Read_Control_File(tlvr::engine::Symmetry_Constraints);
  });
  for (int unit = 2; unit < 200; ++unit)
    if (unit != 6 && fio::is_unit_open(unit)) fio::close_unit(unit);
  tlvr::engine::Deallocate_Engine_Arrays();
  return 0;
}
