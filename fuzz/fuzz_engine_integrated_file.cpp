// The engine's reader of integrated-intensity files: the bytes as the file
// of a phase with a cubic 5 angstrom cell and at most 20 reflection slots.
// The first byte chooses the phase: '0' X-ray data in P 1, '1' a phase with
// two propagation vectors, '2' time-of-flight data with Becker-Coppens
// extinction, '3' X-ray data in P m -3 m of a magnetic phase type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_one_based.h"

namespace engine = tlvr::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int variant = tlvr::fuzz::take_choice(text, 4);
  // The reader opens <code><phase>.hkl.
  const tlvr::fuzz::Scratch_File file(text, "1.hkl");
  const std::string name = file.name();
  engine::test_support::Engine_Test_State state;
  engine::Dimension_Limits = engine::Dimension_Limits_Type{1, 40, 20, 10, 10};
  engine::Allocate_Engine_Arrays();
  engine::Control_Code = name.substr(0, name.size() - 5);
  tlvr::crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, tlvr::at1(engine::Phase_Cell, 1));
  tlvr::crystallographic_symmetry::set_spacegroup(variant == 3 ? "P m -3 m" : "P 1",
                                                  tlvr::at1(engine::Phase_Space_Group, 1));
  engine::Phase_Pattern_Flags_Type& pp = engine::Phase_Pattern(1, 1);
  pp.Irf = variant == 3 ? -4 : 4;
  pp.Jtyp = variant == 2 ? -1 : 0;
  engine::Pattern_Slot(1).Int = true;
  engine::Phase_Flags_Type& flags = tlvr::at1(engine::Phase_Flags, 1);
  if (variant == 1) {
    flags.Nvk = 2;
    tlvr::at1(engine::Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.0f}};
  }
  if (variant == 2) flags.Ext_Model = 2;
  if (variant == 3) flags.Jbt = 10;
  engine::Run_Until_Stop([] { engine::Read_Integrated_Intensities(1, 1); });
  tlvr::fortran_io::close_unit(15);
  engine::Deallocate_Engine_Arrays();
  return 0;
}
