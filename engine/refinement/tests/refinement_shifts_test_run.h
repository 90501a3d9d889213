// The run the tests of the family updates work on: one pattern and one
// phase that contributes to it, arrays for a few refined parameters, all of
// them counted as refined.
#pragma once

#include "tlvr_engine_state.h"

namespace tlvr::engine::test_support {

inline constexpr int shift_test_parameters = 20;

inline void Shift_Test_Run() {
  Dimension_Limits = {1, 40, 30, shift_test_parameters, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  Run_Flags.Refined_Parameter_Count = shift_test_parameters;
  Phase_Pattern(1, 1).Contribution = 1;
}

}  // namespace tlvr::engine::test_support
