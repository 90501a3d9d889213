// Stand-ins for the writers that the reflection analysis calls for each
// reflection until they are built: each runs Reflection_Output_Stand_In when
// one is set, with its own name.
#include "tlvr_engine_output.h"

namespace tlvr::engine {

namespace {

void record(std::string_view writer, const Analysed_Reflection* r, int phase, int pattern) {
  if (Reflection_Output_Stand_In) Reflection_Output_Stand_In(writer, r, phase, pattern);
}

}  // namespace

void Write_Tof_Irf_Row(const Analysed_Reflection& r) { record("Write_Tof_Irf_Row", &r, r.Phase, r.Pattern); }

}  // namespace tlvr::engine
