// The editor's round trip over the bytes as a control file: x.pcr read as
// the editor reads it, in a scratch directory of its own that holds a
// dimension file of small limits and the data and Laue files the seeds name;
// where the read succeeds, the model is saved as the editor saves it and read
// again, and the writer's text of the model read back must be the text that
// was saved. A save the writer refuses (a value it cannot write) must say
// why. The recording body of the engine's message routines stands in for the
// screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "morvet_shell.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace fio = tlvr::fortran_io;
namespace ed = tlvr::editor;

namespace {

[[noreturn]] void fault(std::string_view what, const std::string& first, const std::string& second) {
  std::cerr << what << "\n--- saved:\n" << first << "\n--- read back:\n" << second << "\n";
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (tlvr::fuzz::enter_engine_scratch_directory("editor"))
    for (const char* name : {"a.dat", "b.dat", "x.dat", "laue1.int", "laue2.int"}) std::ofstream(name) << "\n";
  tlvr::engine::test_support::Engine_Test_State state;
  fio::Unit_Redirect listing(6);
  const std::string_view text = tlvr::fuzz::as_text(data, size);
  std::ofstream("x.pcr", std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
  if (ed::Read_Pcr_Model("x").empty()) {
    std::string why_not;
    const std::string saved = ed::Render_Pcr_Model(why_not);
    if (saved.empty() && why_not.empty()) fault("a save gave no text and no reason", saved, "");
    if (why_not.empty()) {
      if (!tlvr::engine::Replace_File_Safely("x.pcr", saved)) fault("the save could not be written", saved, "");
      const std::string failure = ed::Read_Pcr_Model("x");
      if (!failure.empty()) fault("the saved file is refused: " + failure, saved, "");
      std::string again_why;
      const std::string again = ed::Render_Pcr_Model(again_why);
      if (again != saved) fault("the saved file reads back to another model", saved, again);
    }
  }
  for (int unit = 1; unit < 200; ++unit)
    if (unit != 6 && fio::is_unit_open(unit)) fio::close_unit(unit);
  tlvr::engine::Deallocate_Engine_Arrays();
  return 0;
}
