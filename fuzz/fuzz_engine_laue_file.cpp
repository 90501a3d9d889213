// The engine's reader of Laue reflection files: the bytes as the one file of
// a Laue pattern over the wavelengths 0.5 to 2.0 angstrom, with at most 20
// reflection slots, then the matching of what it kept to the unique
// reflections (in a scratch folder, which gets the histogram file). The
// first byte chooses the phases: '0' one phase in P 1, '1' one phase with a
// propagation vector (the nvk column), '2' a multiphase file of two phases
// in I m -3 m.
#include <cstddef>
#include <cstdint>
#include <filesystem>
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
  const int variant = tlvr::fuzz::take_choice(text, 3);
  const tlvr::fuzz::Scratch_File file(text, ".laue");
  engine::test_support::Engine_Test_State state;
  engine::test_support::Scratch_Directory folder;
  engine::Dimension_Limits = engine::Dimension_Limits_Type{1, 40, 20, 10, 10};
  engine::Allocate_Engine_Arrays();
  engine::Control_Code = "x";
  const int phases = variant == 2 ? 2 : 1;
  engine::Run_Flags.Nph = phases;
  engine::Pattern_Flags_Type& pattern = engine::Pattern_Slot(1);
  pattern.Uni = 10;
  pattern.Int = true;
  pattern.Thmin = 0.05f;
  pattern.Thmax = 0.3f;
  engine::Laue_Pattern_Type& laue = tlvr::at1(engine::Laue_Patterns, 1);
  laue.Laue_Sets = 1;
  laue.File_Names = {file.name()};
  laue.Lambda_min = 0.5f;
  laue.Lambda_max = 2.0f;
  laue.Lambda_norm = 1.0f;
  laue.Multiphase = variant == 2;
  for (int ph = 1; ph <= phases; ++ph) {
    tlvr::crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f},
                                           tlvr::at1(engine::Phase_Cell, ph));
    tlvr::crystallographic_symmetry::set_spacegroup(variant == 2 ? "I m -3 m" : "P 1",
                                                    tlvr::at1(engine::Phase_Space_Group, ph));
    engine::Phase_Pattern(ph, 1).Irf = 4;
    engine::Phase_Pattern(ph, 1).Contribution = 1;
  }
  if (variant == 1) {
    tlvr::at1(engine::Phase_Flags, 1).Nvk = 1;
    tlvr::at1(engine::Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.5f}};
  }
  engine::Run_Until_Stop([&] {
    for (int ph = 1; ph <= phases; ++ph) engine::Read_Laue_Raw_Data(1, ph);
    engine::Setup_Laue_Reflection_Matching();
  });
  tlvr::fortran_io::close_unit(15);
  engine::Deallocate_Engine_Arrays();
  return 0;
}
