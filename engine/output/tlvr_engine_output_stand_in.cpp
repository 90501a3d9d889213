// Stand-in for the final output until it is built.
#include "tlvr_engine_output.h"

namespace tlvr::engine {

void Final_Output(int phase_slots) {
  if (Final_Output_Stand_In) Final_Output_Stand_In(phase_slots);
}

}  // namespace tlvr::engine
