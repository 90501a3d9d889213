// The engine's reader of profile-intensity (.spr) files: the bytes as the
// file of pattern 1. The first byte chooses the reflection limit Num_Ref
// (0, which takes the file's Neff, or 5, 50, 5000).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fuzz_input.h"

namespace engine = tlvr::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::array<int, 4> limits = {0, 5, 50, 5000};
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int limit = limits[static_cast<std::size_t>(tlvr::fuzz::take_choice(text, static_cast<int>(limits.size())))];
  const tlvr::fuzz::Scratch_File file(text, ".spr");
  engine::test_support::Engine_Test_State state;
  engine::Dimension_Limits.MaxREFLX = 100;
  engine::Search_Control.Num_Ref = limit;
  tlvr::at1(engine::Spr_File_Names, 1) = file.name();
  // A failed reading ends the run as the run driver ends it.
  if (engine::Read_Spr_File(1) != 0) engine::Write_Screen_Line(" Program interrupted");
  return 0;
}
