// The engine's loading of data files: the bytes as the data file of two
// patterns that read on in it, with small point columns. The first byte
// chooses the thinning of the patterns (Ste 0 to 3), the second the layout:
// '0' the free format (Ins 0), '1' to '9' Ins 1, 2, 3, 4, -4, 5, 6, 7, 8,
// ':' Ins 11, ';' the GSAS file (Ins 12) of constant-wavelength patterns,
// '<' the same of time-of-flight patterns (Job -1), '=' the X, Y, sigma file
// (Ins 10), '>' the UXD file (Ins 9), '?' the JCAMP-DX scan of the
// PANalytical files (Ins 13, a file ending in .jcp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace engine = tlvr::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  struct Layout {
    int ins, job;
  };
  // Job 2 (the patterns' default) but for the time-of-flight GSAS patterns.
  constexpr std::array<Layout, 16> layouts = {{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {-4, 2}, {5, 2}, {6, 2},
                                               {7, 2}, {8, 2}, {11, 2}, {12, 2}, {12, -1}, {10, 2}, {9, 2}, {13, 2}}};
  const int ste = tlvr::fuzz::take_choice(text, 4);
  const Layout layout =
      layouts[static_cast<std::size_t>(tlvr::fuzz::take_choice(text, static_cast<int>(layouts.size())))];
  // The PANalytical reader is chosen by the extension (four characters, as ".dat").
  const std::string extension = layout.ins == 13 ? ".jcp" : ".dat";
  const tlvr::fuzz::Scratch_File file(text, extension);
  const std::string name = file.name();
  engine::test_support::Engine_Test_State state;
  tlvr::fortran_io::Unit_Redirect screen(6);
  engine::Dimension_Limits = engine::Dimension_Limits_Type{2, 500, 10, 10, 10};
  engine::Allocate_Engine_Arrays();
  for (int n = 1; n <= 2; ++n) {
    tlvr::at1(engine::Data_Codes, n) = name.substr(0, name.size() - 4);
    tlvr::at1(engine::Data_Extensions, n) = extension;
    engine::Pattern_Slot(n).Ste = ste;
    engine::Pattern_Slot(n).Ins = layout.ins;
    engine::Pattern_Slot(n).Job = layout.job;
  }
  for (int n = 1; n <= 2; ++n)
    if (engine::Run_Until_Stop([n] { engine::Load_Powder_Pattern_Data(n); }) != 0) break;
  tlvr::fortran_io::close_unit(4);
  engine::Deallocate_Engine_Arrays();
  return 0;
}
